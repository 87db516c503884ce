// The custom function editor's form: start, step and number of points, shown and stored on close.
#include "chart/editor/function_editors/custom_function_editor.h"

#include "chart/core/chart.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/pages/function_source_page.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits the start, step and number of points of a TCustomGrafFunction, driven by form events
// instead of the load and apply methods of a function editor base. Showing the form reads the
// function from Tag, typing enables the page's Apply button, and the close query checks and stores
// the numbers. When no function came in, the close query makes one for the page's series and
// assigns it.
ZV_CLASS_IMPL_NOPROPS(TCustomFunctionEditor, TForm)

TCustomFunctionEditor::TCustomFunctionEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(250);
  SetClientHeight(110);
  SetAlign(alClient);
  FLoading = true;
  EStart = Make<TEdit>(this, this, "EStart", 90, 8, 90, 21);
  EStart->SetText("0");
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Start X:", EStart);
  EStep = Make<TEdit>(this, this, "EStep", 90, 36, 90, 21);
  EStep->SetText("1");
  Label2 = MakeLabel(this, this, "Label2", 8, 40, "S&tep:", EStep);
  ENum = Make<TEdit>(this, this, "ENum", 90, 64, 90, 21);
  ENum->SetText("100");
  Label3 = MakeLabel(this, this, "Label3", 8, 68, "&Num. points:", ENum);
  FLoading = false;
  // Wired after the starting texts are in, and one handler serves all three boxes because each
  // edit has the same effect.
  for (TEdit* e : {EStart, EStep, ENum}) e->OnChange = [this](TObject* s) { EStartChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
}

void TCustomFunctionEditor::FormShow(TObject*) {
  // Tag carries the pointer as an integer and must have been made from a TObject*, the type it is
  // turned back into. The dynamic_cast then gives null for a function of another class.
  FFunction = dynamic_cast<TCustomGrafFunction*>(reinterpret_cast<TObject*>(Tag()));
  // With no function the texts "0", "1" and "100" from the constructor stay, and become the new
  // function's values if accepted.
  if (!FFunction) return;
  FLoading = true;
  EStart->ShowNumber(FFunction->StartX(), FloatToStr(FFunction->StartX()));
  // The step is kept in the function's Period.
  EStep->ShowNumber(FFunction->Period(), FloatToStr(FFunction->Period()));
  ENum->SetText(IntToStr(FFunction->NumPoints()));
  FLoading = false;
}

void TCustomFunctionEditor::EStartChange(TObject*) {
  if (FLoading) return;
  // Nothing happens when the form's owner is not the function source page.
  if (auto* page = dynamic_cast<TGrafFuncEditor*>(Owner())) page->ApplyButton()->SetEnabled(true);
}

void TCustomFunctionEditor::FormCloseQuery(TObject*, bool& CanClose) {
  // The three numbers are read before anything changes; a refused one is
  // said by its box's name, and the editor stays.
  TTypedNumbers read;
  const double start = read.Double(EStart), step = read.Double(EStep);
  const int points = read.Int(ENum);
  if (!read.Check()) {
    CanClose = false;
    return;
  }
  auto* page = dynamic_cast<TGrafFuncEditor*>(Owner());
  // The page's series comes first; without a page, the function's own parent is used, and with
  // neither it stays null.
  TChartSeries* series = page ? page->TheSeries : (FFunction ? FFunction->ParentSeries() : nullptr);
  // The result is kept in FFunction, so a later close query updates that function and does not
  // make another.
  if (!FFunction && series)
    FFunction = dynamic_cast<TCustomGrafFunction*>(CreateSeriesFunction(series, &TCustomGrafFunction::StaticClass()));
  if (FFunction) {
    FFunction->SetStartX(start);
    FFunction->SetPeriod(step);
    FFunction->SetNumPoints(points);
    // Comes after the three values are set, so the series receives a function already filled in. A
    // series that has a function is left as it is.
    if (series && !series->FunctionType()) series->AssignFunction(FFunction);
  }
  CanClose = true;
}

void RegisterCustomFunctionEditorClasses() { RegisterClasses({&TCustomFunctionEditor::StaticClass()}); }
