// The chart font editor's form: colour, font, spacing, outline and shadow pages, bound to one font.
#include "chart/editor/attribute_editors/font_editor.h"

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/shadow_editor.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Edits one chart font directly, with no backup and no OK or Cancel of its own. BindFont stores
// the font and loads the controls from it; the outline and gradient buttons are linked to the
// font's own parts, while the other handlers write to the font themselves. The handlers do nothing
// until a font is bound. The form can be shown alone or embedded in a tab sheet.
ZV_CLASS_IMPL_NOPROPS(TGrafFontEditor, TForm)

TGrafFontEditor::TGrafFontEditor(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("GrafFont Editor");
  SetClientWidth(258);
  SetClientHeight(136);
  SetPosition(poScreenCenter);
  SHText = Make<TShape>(this, this, "SHText", 8, 10, 21, 21);
  // The shape shows the font's colour and also works as a button for changing it, hence the hand
  // cursor.
  SHText->SetCursor(crHandPoint);
  Button3 = Make<TButton>(this, this, "Button3", 36, 8, 75, 25, "&Font...");
  Edit2 = Make<TEdit>(this, this, "Edit2", 132, 44, 41, 21);
  Edit2->SetText("0");
  UDInter = Make<TUpDown>(this, this, "UDInter", 173, 44, 15, 21);
  UDInter->SetMin(-100);
  UDInter->SetMax(100);
  // Ties the arrows to the edit box, so a new position appears as text and reaches the font
  // through Edit2Change.
  UDInter->SetAssociate(Edit2);
  UDInter->SetPosition(0);
  Label2 = MakeLabel(this, this, "Label2", 8, 48, "&Inter-char spacing:", Edit2);
  BOutline = Make<TButtonPen>(this, this, "BOutline", 8, 76, 85, 25, "&Outline...");
  CBOutGrad = Make<TCheckBox>(this, this, "CBOutGrad", 104, 80, 120, 17, "O&utline gradient");
  BGradient = Make<TButtonGradient>(this, this, "BGradient", 8, 106, 85, 25, "&Gradient...");
  BShadow = Make<TButton>(this, this, "BShadow", 104, 106, 75, 25, "&Shadow...");

  Button3->OnClick = [this](TObject* s) { BFontClick(s); };
  SHText->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) {
    SHTextMouseUp(s, b, st, x, y);
  };
  Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
  BShadow->OnClick = [this](TObject* s) { BShadowClick(s); };
  CBOutGrad->OnClick = [this](TObject* s) { CBOutGradClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TGrafFontEditor::FormShow(TObject*) {
  // Loads the controls again, so a font bound before the form was shown appears with its present
  // values.
  if (FFont) BindFont(FFont);
  InvokeControlHook(this);
}

void TGrafFontEditor::BindFont(TGrafFont* Font) {
  // Stored before the controls are filled, so a handler set off by the filling writes to the new
  // font and not to the one bound before. A null font just turns the handlers off.
  FFont = Font;
  if (!Font) return;
  SHText->Brush()->SetColor(Font->Color());
  UDInter->SetPosition(Font->InterCharSize());
  BOutline->LinkPen(Font->OutLine());
  CBOutGrad->SetChecked(Font->Gradient()->Outline());
  BGradient->LinkGradient(Font->Gradient());
}

void TGrafFontEditor::BFontClick(TObject*) {
  if (!FFont) return;
  RunFontDialog(this, FFont);
  // The font dialog can change the colour too, so the swatch is read again. After a cancel this
  // changes nothing.
  SHText->Brush()->SetColor(FFont->Color());
}

void TGrafFontEditor::SHTextMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (!FFont) return;
  // A local copy is edited, and the font is touched only when the colour dialog reports success.
  TColor color = FFont->Color();
  if (EditColorValue(this, color)) {
    FFont->SetColor(color);
    SHText->Brush()->SetColor(color);
  }
}

void TGrafFontEditor::Edit2Change(TObject*) {
  // Text changes made before the form shows come from setting up, not from the user, and are not
  // written. The number is taken from UDInter rather than parsed from the text.
  if (FormShowing(this) && FFont) FFont->SetInterCharSize(UDInter->Position());
}

void TGrafFontEditor::BShadowClick(TObject*) {
  if (FFont) RunShadowEditor(Owner(), FFont->Shadow());
}

void TGrafFontEditor::CBOutGradClick(TObject*) {
  if (FFont) FFont->Gradient()->SetOutline(CBOutGrad->Checked());
}

// The editor comes back without a font, so the caller has to call BindFont. The sheet's owner
// frees it.
TGrafFontEditor* EmbedFontEditor(TWinControl* Sheet) {
  auto* editor = new TGrafFontEditor(Sheet->Owner());
  EmbedFormInSheet(editor, Sheet);
  return editor;
}

void RegisterFontEditorClasses() { RegisterClasses({&TGrafFontEditor::StaticClass()}); }
