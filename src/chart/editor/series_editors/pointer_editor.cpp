// The series pointer editor's form, and the one place where element editors add a tab to the series page.
#include "chart/editor/series_editors/pointer_editor.h"

#include <memory>

#include "chart/core/canvas.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/pages/series_page.h"
#include "chart/series/line_series.h"
#include "chart/series/point_3d_series.h"
#include "platform/dialogs.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

using namespace editorbuild;

// Edits one TSeriesPointer live, and supplies the helpers with which other editors add forms to
// the series page. FormShow finds the pointer from Tag, so Tag must be set before the form shows;
// it fills the controls under FLoading, and the handlers then write straight to FPointer, except
// that Color Each goes to the series. RunPointerEditor runs the form as a modal window, while
// AddPointerEditorPage places it as a tab through CreateSeriesEditorTab. TEditorTabs keeps such
// added forms and clears the editor's references when they are freed.
ZV_CLASS_IMPL_NOPROPS(TSeriesPointerEditor, TForm)

TSeriesPointerEditor::TSeriesPointerEditor(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Pointer");
  SetClientWidth(304);
  SetClientHeight(211);
  SetBorderIcons({biSystemMenu});

  GPPoint = Make<TGroupBox>(this, this, "GPPoint", 4, 2, 296, 205);
  CBDrawPoint = Make<TCheckBox>(this, GPPoint, "CBDrawPoint", 8, 16, 97, 17, "&Visible");
  CB3dPoint = Make<TCheckBox>(this, GPPoint, "CB3dPoint", 8, 36, 97, 17, "&3D");
  CBPoDark = Make<TCheckBox>(this, GPPoint, "CBPoDark", 8, 56, 97, 17, "Dar&k 3D");
  CBInflate = Make<TCheckBox>(this, GPPoint, "CBInflate", 8, 76, 120, 17, "Inflate &Margins");
  SEPointHorizSize = Make<TEdit>(this, GPPoint, "SEPointHorizSize", 64, 100, 41, 21);
  SEPointHorizSize->SetText("1");
  UDPointHorizSize = Make<TUpDown>(this, GPPoint, "UDPointHorizSize", 105, 100, 15, 21);
  UDPointHorizSize->SetMin(1);
  UDPointHorizSize->SetMax(1000);
  UDPointHorizSize->SetAssociate(SEPointHorizSize);
  UDPointHorizSize->SetPosition(1);
  Label1 = MakeLabel(this, GPPoint, "Label1", 8, 104, "&Width:", SEPointHorizSize);
  SEPointVertSize = Make<TEdit>(this, GPPoint, "SEPointVertSize", 64, 128, 41, 21);
  SEPointVertSize->SetText("1");
  UDPointVertSize = Make<TUpDown>(this, GPPoint, "UDPointVertSize", 105, 128, 15, 21);
  UDPointVertSize->SetMin(1);
  UDPointVertSize->SetMax(1000);
  UDPointVertSize->SetAssociate(SEPointVertSize);
  UDPointVertSize->SetPosition(1);
  Label2 = MakeLabel(this, GPPoint, "Label2", 8, 132, "&Height:", SEPointVertSize);
  CBStyle = Make<TComboFlat>(this, GPPoint, "CBStyle", 64, 160, 121, 22);
  CBStyle->SetStyle(csOwnerDrawFixed);
  CBStyle->SetItemHeight(16);
  CBStyle->SetDropDownCount(12);
  // The order must match TSeriesPointerStyle, because the item index is cast to the style and back
  // without a table. Inserting or sorting names here would make the list set the wrong shapes.
  for (const char* s : {"Square", "Circle", "Triangle", "Down Triangle", "Cross", "Diagonal Cross", "Star", "Diamond",
                        "Small Dot", "Nothing", "Left Triangle", "Right Triangle"})
    CBStyle->Items()->Add(s);
  Label3 = MakeLabel(this, GPPoint, "Label3", 8, 164, "&Style:", CBStyle);

  // Below the frame's top edge, and tall enough for the Gradient button.
  GroupBox1 = Make<TGroupBox>(this, GPPoint, "GroupBox1", 148, 14, 140, 150);
  BPointFillColor = Make<TButton>(this, GroupBox1, "BPointFillColor", 8, 14, 85, 25, "&Pattern...");
  CBDefBrushColor = Make<TCheckBox>(this, GroupBox1, "CBDefBrushColor", 8, 44, 120, 17, "&Default");
  BPoinPenCol = Make<TButtonPen>(this, GroupBox1, "BPoinPenCol", 8, 66, 85, 25, "B&order...");
  CBColorEach = Make<TCheckBox>(this, GroupBox1, "CBColorEach", 8, 96, 120, 17, "&Color Each ");
  BGradient = Make<TButton>(this, GroupBox1, "BGradient", 8, 114, 85, 25, "&Gradient...");

  PanelBottom = Make<TPanel>(this, this, "PanelBottom", 0, 211, 304, 33);
  PanelBottom->SetAlign(alBottom);
  PanelBottom->SetBevelOuter(bvNone);
  // Hidden by default, as a tab needs no Close button; RunPointerEditor shows the panel and makes
  // the window taller for it.
  PanelBottom->SetVisible(false);
  Button1 = Make<TButton>(this, PanelBottom, "Button1", 220, 4, 75, 25, "Close");
  SetActiveControl(CBDrawPoint);

  // Handlers are assigned only after the controls have their starting values, so building the form
  // runs none of them.
  CBDrawPoint->OnClick = [this](TObject* s) { CBDrawPointClick(s); };
  CB3dPoint->OnClick = [this](TObject* s) { CB3dPointClick(s); };
  CBPoDark->OnClick = [this](TObject* s) { CBPoDarkClick(s); };
  CBInflate->OnClick = [this](TObject* s) { CBInflateClick(s); };
  SEPointHorizSize->OnChange = [this](TObject* s) { SEPointHorizSizeChange(s); };
  SEPointVertSize->OnChange = [this](TObject* s) { SEPointVertSizeChange(s); };
  CBStyle->OnChange = [this](TObject* s) { CBStyleChange(s); };
  CBStyle->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState st) {
    CBStyleDrawItem(c, i, r, st);
  };
  BPointFillColor->OnClick = [this](TObject* s) { BPointFillColorClick(s); };
  BPoinPenCol->OnClick = [this](TObject* s) { BPoinPenColClick(s); };
  CBDefBrushColor->OnClick = [this](TObject* s) { CBDefBrushColorClick(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  BGradient->OnClick = [this](TObject* s) { BGradientClick(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Called from the constructor, where virtual dispatch stops at this class: an override of
  // FormCreate in a derived class would not run here.
  FormCreate(this);
}

void TSeriesPointerEditor::FormCreate(TObject*) { SetAlign(alClient); }

TChartSeries* TSeriesPointerEditor::TaggedSeries() const {
  return dynamic_cast<TChartSeries*>(reinterpret_cast<TObject*>(Tag()));
}

// The two series classes are tested separately since each offers its own Pointer(). A nil argument
// fails both casts and gives nil.
TSeriesPointer* SeriesPointerOf(TObject* Series) {
  if (auto* s = dynamic_cast<TCustomSeries*>(Series)) return s->Pointer();
  if (auto* s = dynamic_cast<TPoint3DSeries*>(Series)) return s->Pointer();
  return nullptr;
}

void TSeriesPointerEditor::HideSizeControls() {
  SetControlsVisible(false, {Label1, SEPointHorizSize, UDPointHorizSize, Label2, SEPointVertSize, UDPointVertSize});
}

void TSeriesPointerEditor::FormShow(TObject*) {
  if (!Tag()) return;
  auto* tagged = reinterpret_cast<TObject*>(Tag());
  TChartSeries* series = nullptr;
  // A Tag that is itself a pointer is taken as it is and leaves series nil; otherwise the pointer
  // is fetched from the tagged series. An object that is neither ends the show with FPointer and
  // the controls unchanged.
  if (auto* pointer = dynamic_cast<TSeriesPointer*>(tagged)) {
    FPointer = pointer;
  } else if (TSeriesPointer* own = SeriesPointerOf(tagged)) {
    FPointer = own;
    series = TaggedSeries();
  } else {
    return;
  }
  FLoading = true;
  // Colouring each point is a setting of the series, so the box is offered only when Tag names
  // one, not when it names a bare pointer.
  if (series) {
    CBColorEach->SetEnabled(true);
    CBColorEach->Show();
    CBColorEach->SetChecked(series->ColorEachPoint());
  } else {
    CBColorEach->SetEnabled(false);
    CBColorEach->Hide();
  }
  ApplyVisibility(FPointer->Visible());
  CBDrawPoint->SetChecked(FPointer->Visible());
  CB3dPoint->SetChecked(FPointer->Draw3D());
  Apply3DRule();
  UDPointHorizSize->SetPosition(FPointer->HorizSize());
  UDPointVertSize->SetPosition(FPointer->VertSize());
  CBStyle->SetItemIndex(FPointer->Style());
  CBInflate->SetChecked(FPointer->InflateMargins());
  CBPoDark->SetChecked(FPointer->Dark3D());
  ApplyDefaultColorRule();
  BPoinPenCol->LinkPen(FPointer->Pen());
  if (!FPointer->AllowChangeSize) HideSizeControls();
  FLoading = false;
}

// Serves both loading and the Visible box. During loading it is given the pointer's own state, so
// SetVisible changes nothing and only the enabling of the controls matters.
void TSeriesPointerEditor::ApplyVisibility(bool Visible) {
  if (!FPointer) return;
  FPointer->SetVisible(Visible);
  if (Visible) {
    Apply3DRule();
  } else {
    CB3dPoint->SetEnabled(false);
    CBPoDark->SetEnabled(false);
  }
  for (TControl* c :
       std::initializer_list<TControl*>{CBInflate, SEPointHorizSize, UDPointHorizSize, SEPointVertSize, UDPointVertSize,
                                        BPointFillColor, CBStyle, BPoinPenCol, CBDefBrushColor})
    c->SetEnabled(Visible);
}

// Only enables or disables the two 3D boxes; the pointer's Draw3D and Dark3D values are left
// alone. The chart of the pointer's series is preferred, with the pointer's own panel as the
// substitute, and without either both boxes are disabled. For example, a triangle on a 3D chart
// enables the 3D box, while a cross on the same chart does not.
void TSeriesPointerEditor::Apply3DRule() {
  if (!FPointer) return;
  TChartSeries* series = FPointer->Series();
  TCustomGrafPanel* panel = series && series->ParentChart() ? series->ParentChart() : FPointer->ParentPanel();
  bool enabled = false;
  if (panel && panel->View3D()) {
    switch (FPointer->Style()) {
      case psRectangle:
      case psTriangle:
      case psDownTriangle: enabled = true; break;
      // A circle qualifies only when the panel has a canvas and that canvas renders without GDI.
      case psCircle: enabled = panel->PanelCanvas() && panel->PanelCanvas()->RendersWithoutGdi(); break;
      default: break;
    }
  }
  CB3dPoint->SetEnabled(enabled);
  // Dark 3D also depends on the 3D box being checked, so that box must hold its final state before
  // this runs.
  CBPoDark->SetEnabled(enabled && CB3dPoint->Checked());
}

void TSeriesPointerEditor::ApplyDefaultColorRule() {
  // The old flag is put back rather than cleared, because FormShow calls this while it is still
  // loading and needs the guard to last. Raising it here keeps the check box's click handler from
  // writing colours when only the display is being updated.
  const bool was = FLoading;
  FLoading = true;
  // Both colours must be clDefault: a default brush with a black pen leaves the box unchecked.
  CBDefBrushColor->SetChecked(FPointer->Brush()->Color() == clDefault && FPointer->Pen()->Color() == clDefault);
  FLoading = was;
}

void TSeriesPointerEditor::CBDrawPointClick(TObject*) {
  if (!FLoading) ApplyVisibility(CBDrawPoint->Checked());
}

void TSeriesPointerEditor::CB3dPointClick(TObject*) {
  if (FLoading || !FPointer) return;
  FPointer->SetDraw3D(CB3dPoint->Checked());
  // The box was just clicked, so the chart and style conditions of Apply3DRule are not tested
  // again.
  CBPoDark->SetEnabled(CB3dPoint->Checked());
}

void TSeriesPointerEditor::CBPoDarkClick(TObject*) {
  if (!FLoading && FPointer) FPointer->SetDark3D(CBPoDark->Checked());
}

void TSeriesPointerEditor::CBInflateClick(TObject*) {
  if (!FLoading && FPointer) FPointer->SetInflateMargins(CBInflate->Checked());
}

void TSeriesPointerEditor::SEPointHorizSizeChange(TObject*) {
  if (!FLoading && FPointer && FormShowing(this)) FPointer->SetHorizSize(UDPointHorizSize->Position());
}

void TSeriesPointerEditor::SEPointVertSizeChange(TObject*) {
  if (!FLoading && FPointer && FormShowing(this)) FPointer->SetVertSize(UDPointVertSize->Position());
}

void TSeriesPointerEditor::CBStyleChange(TObject*) {
  // ItemIndex is -1 when nothing is selected, which must not be cast to a style.
  if (!FPointer || CBStyle->ItemIndex() < 0) return;
  FPointer->SetStyle(static_cast<TSeriesPointerStyle>(CBStyle->ItemIndex()));
  // The new style may gain or lose the 3D look: going from Square to Star disables both 3D boxes.
  Apply3DRule();
}

void TSeriesPointerEditor::BPointFillColorClick(TObject*) {
  if (!FPointer) return;
  RunBrushDialog(this, FPointer->Brush());
  // The dialog may have changed the brush colour, so the Default box is worked out again and the
  // list repainted, its samples being drawn with that brush.
  ApplyDefaultColorRule();
  CBStyle->Invalidate();
}

void TSeriesPointerEditor::BPoinPenColClick(TObject*) {
  if (!FPointer) return;
  // The pen is not edited here, as FormShow linked it to the button; this only brings the Default
  // box and the style samples into line with it.
  ApplyDefaultColorRule();
  CBStyle->Invalidate();
}

void TSeriesPointerEditor::CBDefBrushColorClick(TObject*) {
  if (FLoading || !FPointer) return;
  if (CBDefBrushColor->Checked()) {
    FPointer->Brush()->SetColor(clDefault);
    FPointer->Pen()->SetColor(clDefault);
  } else if (FPointer->Pen()->Color() == clDefault) {
    FPointer->Pen()->SetColor(clBlack);
  }
  BPoinPenCol->Invalidate();
  CBStyle->Invalidate();
}

void TSeriesPointerEditor::CBColorEachClick(TObject*) {
  if (FLoading) return;
  if (TChartSeries* series = TaggedSeries()) series->SetColorEachPoint(CBColorEach->Checked());
}

void TSeriesPointerEditor::BGradientClick(TObject*) {
  if (FPointer) RunGradientEditor(this, FPointer->Gradient(), !FPointer->FullGradient, false);
}

void TSeriesPointerEditor::Button1Click(TObject*) {
  // In a modal window the result ends ShowModal; shown any other way, the form is simply closed.
  if (FormState().Contains(fsModal)) SetModalResult(mrOk);
  else Close();
}

void TSeriesPointerEditor::CBStyleDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
  TCanvas* canvas = CBStyle->Canvas();
  // The row's own brush colour is saved before the sample is drawn with the pointer's settings,
  // and put back before the text.
  const TColor oldBrush = canvas->Brush()->Color();
  canvas->FillRect(Rect);
  // With no item to draw, the cleared background is all that is painted.
  if (Index < 0) return;
  if (FPointer) {
    TColor color = FPointer->Brush()->Color();
    // A default brush colour is shown as the series' colour. A pointer without a series has none
    // to borrow, so clDefault is passed on.
    if (color == clDefault && FPointer->Series()) color = FPointer->Series()->SeriesColor();
    {
      // The temporary canvas wraps the list's own canvas, and the block ends its life before the
      // brush is restored and the text written.
      TGrafCanvas3D temp;
      temp.AttachCanvas(canvas);
      FPointer->SetupCanvas(&temp, color);
      const auto style = static_cast<TSeriesPointerStyle>(Index);
      // These shapes are lines only: without a border they would not show.
      // Line shapes are drawn with the pen alone: with the pointer's pen hidden
      // the sample would be blank, so a plain pen in the colour is used.
      if ((style == psCross || style == psDiagCross || style == psStar || style == psSmallDot) &&
          !FPointer->Pen()->Visible()) {
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetColor(color);
      }
      // The style comes from the row, not from the pointer, so each row shows its own shape in the
      // pointer's colours. For a row at left 0, top 32, the sample is placed at (6, 40), halfway
      // down the 16-pixel row, and the text starts at (14, 34).
      FPointer->DrawShapeAt(&temp, false, Rect.Left + 6, Rect.Top + 8, 4, 4, color, style);
    }
  }
  canvas->Brush()->SetStyle(bsClear);
  canvas->Brush()->SetColor(oldBrush);
  canvas->TextOut(Rect.Left + 14, Rect.Top + 2, CBStyle->Items()->Strings(Index));
}

bool RunPointerEditor(TComponent* Owner, TSeriesPointer* Pointer) {
  std::unique_ptr<TSeriesPointerEditor> form(CreateEditorDialog<TSeriesPointerEditor>(Owner));
  form->SetCaption("Pointer");
  // Must come before ShowModal, since FormShow reads Tag to find the pointer.
  form->SetTag(reinterpret_cast<intptr_t>(Pointer));
  form->CBInflate->Hide();
  form->CBColorEach->Hide();
  form->PanelBottom->Show();
  // With the constructor's sizes this gives 211 + 33 = 244, so the button panel does not cover the
  // group box.
  form->SetClientHeight(form->ClientHeight() + form->PanelBottom->Height());
  InvokeControlHook(form.get());
  // The edits are live on the pointer; however the window is closed they stay.
  form->ShowModal();
  return true;
}

TCustomForm* CreateSeriesEditorTab(TWinControl* Parent, TClass FormClass, int TabIndex, const std::string& Caption,
                                   TObject* Element) {
  // This is nil when Element is a pointer, so the page is then created without a series and Tag is
  // set below.
  auto* series = dynamic_cast<TChartSeries*>(Element);
  TCustomForm* form = TFormGrafSeries::CreateSeriesEditorPage(Parent, FormClass, TabIndex, Caption, series);
  // A tab for a part of the series (one of its pointers) takes that part
  // and loads it again.
  if (form && Element && Element != series) {
    form->SetTag(reinterpret_cast<intptr_t>(Element));
    // A visible form has already run FormShow with its earlier Tag, and only a new show reads Tag
    // again. A form not yet visible will read it on its first show.
    if (form->Visible()) {
      form->Hide();
      form->Show();
    }
  }
  return form;
}

// Gives nil when no form was created, which Keep accepts: it stores the nil and registers nothing.
TSeriesPointerEditor* AddPointerEditorPage(TWinControl* Parent, TObject* Element, const std::string& Caption) {
  return dynamic_cast<TSeriesPointerEditor*>(
      CreateSeriesEditorTab(Parent, &TSeriesPointerEditor::StaticClass(), 1, Caption, Element));
}

TEditorTabs::~TEditorTabs() { FreeAll(); }

void TEditorTabs::Add(TComponent* Form, std::function<void()> Forget) {
  // Asks the form to report its destruction, which is how Notification learns that someone else
  // freed it.
  Form->FreeNotification(this);
  FItems.emplace_back(Form, std::move(Forget));
}

// Forget callbacks write to fields of the editor form, so editors call this from FormDestroy while
// those fields still exist. The later call from the destructor then finds an empty list.
void TEditorTabs::FreeAll() {
  // The list is emptied before anything is deleted, so a notification arriving meanwhile finds no
  // entry to forget or erase a second time.
  auto items = std::move(FItems);
  FItems.clear();
  for (auto& [form, forget] : items) {
    forget();
    // Each form is forgotten and unregistered before its deletion, so no reference to it is left
    // and it does not report back here.
    form->RemoveFreeNotification(this);
    delete form;
  }
}

void TEditorTabs::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if (it->first == AComponent) {
      // The callback runs before erase, which destroys it. Erasing also invalidates the iterator,
      // hence the immediate return.
      it->second();
      FItems.erase(it);
      return;
    }
}

void LinkSeriesColorButton(TButtonColor* Button, TChartSeries* Series) {
  // The colour is looked up at each call, so a later change of the series' colour is picked up.
  // The function holds a bare pointer, so the series must outlive its use by the button; a nil
  // series gets an empty function instead.
  Button->OnGetColor =
      Series ? std::function<TColor()>([Series] { return static_cast<TColor>(ColorToRGB(Series->SeriesColor())); })
             : std::function<TColor()>();
  Button->LinkProperty(Series, "SeriesColor");
}

void RegisterPointerEditorClasses() { RegisterClasses({&TSeriesPointerEditor::StaticClass()}); }
