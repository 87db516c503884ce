// The arrow series editor's form: arrow outline and fill, head width, height and size, and colours.
#include "chart/extra/series_editors/arrow_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/series/arrow_series.h"
#include "platform/rtl/strutils.h"

using namespace editorbuild;

// Edits an arrow series live. The constructor builds the controls and attaches their handlers,
// FormShow takes the series from Tag and copies its values into the controls, and after that each
// handler writes its one setting straight back. Arrow and FLoading are the shared state: a handler
// writes only with a series present and no filling under way.
ZV_CLASS_IMPL_NOPROPS(TArrowSeriesEditor, TForm)

namespace {
// Puts a 15 pixel wide up-down flush against the right edge of Edit, so Edit must already have its
// bounds: a box at 164 that is 33 wide gives x = 197. The range is set before the position, so the
// starting value Min already lies within it.
TUpDown* ArrowediMakeUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit, int Min, int Max) {
  auto* ud = Make<TUpDown>(Owner, Parent, Name, Edit->Left() + Edit->Width(), Edit->Top(), 15, Edit->Height());
  ud->SetMin(Min);
  ud->SetMax(Max);
  ud->SetAssociate(Edit);
  ud->SetPosition(Min);
  return ud;
}
}  // namespace

TArrowSeriesEditor::TArrowSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(140);
  BPen = Make<TButtonPen>(this, this, "BPen", 8, 8, 85, 25, "&Border...");
  BBrush = Make<TButton>(this, this, "BBrush", 8, 40, 85, 25, "&Pattern...");
  SEArrowWidth = Make<TEdit>(this, this, "SEArrowWidth", 164, 8, 33, 21);
  UDArrowWidth = ArrowediMakeUpDown(this, this, "UDArrowWidth", SEArrowWidth, 1, 100);
  Label1 = MakeLabel(this, this, "Label1", 110, 12, "&Width:", SEArrowWidth);
  SEArrowHeight = Make<TEdit>(this, this, "SEArrowHeight", 164, 36, 33, 21);
  UDArrowHeight = ArrowediMakeUpDown(this, this, "UDArrowHeight", SEArrowHeight, 1, 100);
  Label2 = MakeLabel(this, this, "Label2", 110, 40, "&Height:", SEArrowHeight);
  SBPercent = Make<TScrollBar>(this, this, "SBPercent", 164, 68, 90, 17);
  SBPercent->SetParams(50, 0, 100);
  Label3 = MakeLabel(this, this, "Label3", 110, 70, "&Size:", SBPercent);
  LPercent = MakeLabel(this, this, "LPercent", 260, 70, "50%");
  GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1", 8, 72, 98, 64);
  CBColorEach = Make<TCheckBox>(this, GroupBox1, "CBColorEach", 6, 14, 86, 17, "Color &Each");
  BArrowColor = Make<TButtonColor>(this, GroupBox1, "BArrowColor", 6, 34, 85, 25, "&Color...");

  // Handlers are attached after the starting values above are set, so those values do not run
  // them.
  BBrush->OnClick = [this](TObject* s) { BBrushClick(s); };
  SEArrowWidth->OnChange = [this](TObject* s) { SEArrowWidthChange(s); };
  SEArrowHeight->OnChange = [this](TObject* s) { SEArrowHeightChange(s); };
  SBPercent->OnChange = [this](TObject* s) { SBPercentChange(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TArrowSeriesEditor::FormCreate(TObject*) { SetBorderStyle(bsDialog); }

void TArrowSeriesEditor::ShowPercent() { LPercent->SetCaption(IntToStr(SBPercent->Position()) + "%"); }

void TArrowSeriesEditor::FormShow(TObject*) {
  // Tag carries the series as a TObject pointer in an integer. A zero Tag or an object of another
  // class gives nil, and the handlers then write nothing.
  Arrow = dynamic_cast<TArrowSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Arrow) return;
  FLoading = true;
  CBColorEach->SetChecked(Arrow->ColorEachPoint());
  // The single colour can be chosen only while the points do not each have their own.
  BArrowColor->SetEnabled(!Arrow->ColorEachPoint());
  UDArrowWidth->SetPosition(Arrow->ArrowWidth());
  UDArrowHeight->SetPosition(Arrow->ArrowHeight());
  SBPercent->SetPosition(Arrow->ArrowPercent());
  // Called directly, so the label is right even if the position did not change.
  ShowPercent();
  BPen->LinkPen(Arrow->Pointer()->Pen());
  LinkSeriesColorButton(BArrowColor, Arrow);
  FLoading = false;
}

void TArrowSeriesEditor::BBrushClick(TObject*) {
  if (Arrow) RunBrushDialog(this, Arrow->Pointer()->Brush());
}

void TArrowSeriesEditor::SEArrowWidthChange(TObject*) {
  // The number comes from the up-down tied to the box, not from parsing its text.
  if (!FLoading && Arrow && FormShowing(this)) Arrow->SetArrowWidth(UDArrowWidth->Position());
}

void TArrowSeriesEditor::SEArrowHeightChange(TObject*) {
  if (!FLoading && Arrow && FormShowing(this)) Arrow->SetArrowHeight(UDArrowHeight->Position());
}

void TArrowSeriesEditor::SBPercentChange(TObject*) {
  // Runs before the guard, so the label follows the bar during loading too.
  ShowPercent();
  if (!FLoading && Arrow && FormShowing(this)) Arrow->SetArrowPercent(SBPercent->Position());
}

void TArrowSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Arrow) return;
  const bool each = CBColorEach->Checked();
  Arrow->SetColorEachPoint(each);
  BArrowColor->SetEnabled(!each);
  // Switching to a colour per point also resets the pointer's brush colour; switching back leaves
  // the brush as it is.
  if (each) Arrow->Pointer()->SetBrushColor(clDefault);
}
