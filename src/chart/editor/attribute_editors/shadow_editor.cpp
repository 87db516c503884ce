// The shadow editor's form: sizes, transparency, colour and smoothing of one shadow, as a page or a dialog.
#include "chart/editor/attribute_editors/shadow_editor.h"

#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Edits one shadow live: the handlers write each change straight to the bound shadow, and no
// backup is kept. The constructor builds the controls and ends by raising FLoading, which CanEdit
// tests, so the handlers write nothing until FormShow has loaded the values and lowered it.
// RunShadowEditor shows the form as a modal dialog, while EmbedShadowEditor places it in a page
// without its OK button and leaves the binding to the caller.
ZV_CLASS_IMPL_NOPROPS(TGrafShadowEditor, TForm)

TGrafShadowEditor::TGrafShadowEditor(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Shadow editor");
  SetClientWidth(186);
  SetClientHeight(193);
  // Makes one box with its arrows: the box is 49 wide from 96, so the arrows start at 145. The
  // limits are set before the position, and edit and ud are references, so the members themselves
  // are filled.
  auto sized = [this](const char* editName, const char* udName, int top, int min, int max, TEdit*& edit, TUpDown*& ud) {
    edit = Make<TEdit>(this, this, editName, 96, top, 49, 21);
    edit->SetText("0");
    ud = Make<TUpDown>(this, this, udName, 145, top, 15, 21);
    ud->SetMin(min);
    ud->SetMax(max);
    ud->SetAssociate(edit);
    ud->SetPosition(0);
  };
  sized("Edit1", "UDShadowSize", 8, -1000, 1000, Edit1, UDShadowSize);
  sized("EVertSize", "UDShaVert", 36, -1000, 1000, EVertSize, UDShaVert);
  sized("EShadowTransp", "UDShadowTransp", 64, 0, 100, EShadowTransp, UDShadowTransp);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Horiz. Size:", Edit1);
  Label5 = MakeLabel(this, this, "Label5", 8, 40, "&Vert. Size:", EVertSize);
  LTransp = MakeLabel(this, this, "LTransp", 8, 68, "&Transparency:", EShadowTransp);
  BShadowColor = Make<TButtonColor>(this, this, "BShadowColor", 96, 96, 75, 25, "&Color...");
  CBSmooth = Make<TCheckBox>(this, this, "CBSmooth", 8, 130, 97, 17, "&Smooth");
  CBSmooth->SetChecked(true);
  BOK = Make<TButton>(this, this, "BOK", 96, 160, 75, 25, "OK");
  BOK->SetModalResult(mrOk);
  BOK->SetDefault(true);

  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  EVertSize->OnChange = [this](TObject* s) { EVertSizeChange(s); };
  EShadowTransp->OnChange = [this](TObject* s) { EShadowTranspChange(s); };
  CBSmooth->OnClick = [this](TObject* s) { CBSmoothClick(s); };
  BOK->OnClick = [this](TObject* s) { BOKClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Called directly, as the last step. A virtual call in a constructor runs this class's own
  // version, not an override in a derived form.
  FormCreate(this);
}

void TGrafShadowEditor::FormCreate(TObject*) {
  SetBorderStyle(bsDialog);
  FLoading = true;
}

void TGrafShadowEditor::FormShow(TObject*) {
  // Loads again from the shadow; on the first showing FLoading is still raised, so the change
  // handlers ignore the new values.
  if (FShadow) BindShadow(FShadow);
  InvokeControlHook(this);
  FLoading = false;
}

void TGrafShadowEditor::ShowOkButton(bool Show) { BOK->SetVisible(Show); }

void TGrafShadowEditor::BindShadow(TGrafShadow* Shadow) {
  // Stored before the nil test, so binding nil detaches the editor: CanEdit turns false while the
  // controls keep their last values.
  FShadow = Shadow;
  if (!Shadow) return;
  UDShadowSize->SetPosition(Shadow->HorizSize());
  UDShaVert->SetPosition(Shadow->VertSize());
  UDShadowTransp->SetPosition(Shadow->Transparency());
  CBSmooth->SetChecked(Shadow->Smooth());
  // Colour has no handler in this form; the linked button works on the shadow's property itself.
  BShadowColor->LinkProperty(Shadow, "Color");
}

void TGrafShadowEditor::Edit1Change(TObject*) {
  if (CanEdit()) FShadow->SetHorizSize(UDShadowSize->Position());
}

void TGrafShadowEditor::EVertSizeChange(TObject*) {
  if (CanEdit()) FShadow->SetVertSize(UDShaVert->Position());
}

void TGrafShadowEditor::EShadowTranspChange(TObject*) {
  if (CanEdit()) FShadow->SetTransparency(UDShadowTransp->Position());
}

void TGrafShadowEditor::CBSmoothClick(TObject*) {
  if (CanEdit()) FShadow->SetSmooth(CBSmooth->Checked());
}

void TGrafShadowEditor::BOKClick(TObject*) { Close(); }

void RunShadowEditor(TComponent* Owner, TGrafShadow* Shadow) {
  // The dialog is freed on leaving, also when ShowModal throws; the shadow stays the caller's.
  std::unique_ptr<TGrafShadowEditor> editor(CreateEditorDialog<TGrafShadowEditor>(Owner));
  editor->BindShadow(Shadow);
  editor->ShowOkButton(true);
  editor->ShowModal();
}

TGrafShadowEditor* EmbedShadowEditor(TWinControl* Sheet) {
  auto* editor = new TGrafShadowEditor(Sheet->Owner());
  // Done before embedding, because EmbedFormInSheet shows the form.
  editor->ShowOkButton(false);
  EmbedFormInSheet(editor, Sheet);
  return editor;
}

void RegisterShadowEditorClasses() { RegisterClasses({&TGrafShadowEditor::StaticClass()}); }
