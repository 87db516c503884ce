// The base function options form: binds its function and creates, stores and attaches it on apply.
#include "chart/editor/pages/base_function_editor.h"

#include "chart/core/chart.h"
#include "chart/editor/pages/function_source_page.h"

// Gives function options forms a shared life cycle around TheFunction. Showing the form takes the
// pointer from Tag and calls LoadFunction; the close query doubles as the apply step and calls
// ApplyChanges, so a derived form supplies only those two. Under a hosting TGrafFuncEditor, the
// close query can also create the function from the class chosen there.
ZV_CLASS_IMPL_NOPROPS(TBaseFunctionEditor, TForm)

TBaseFunctionEditor::TBaseFunctionEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(312);
  SetClientHeight(213);
  SetAlign(alClient);
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
}

TGrafFuncEditor* TBaseFunctionEditor::HostPage() const { return dynamic_cast<TGrafFuncEditor*>(Owner()); }

void TBaseFunctionEditor::MarkChanged() {
  if (TGrafFuncEditor* page = HostPage()) page->ApplyButton()->SetEnabled(true);
}

void TBaseFunctionEditor::FillSeriesList(TStrings* List) {
  TChartSeries* series = TheFunction ? TheFunction->ParentSeries() : nullptr;
  if (series && series->ParentChart()) FillSeriesNameList(List, series->ParentChart()->SeriesList(), true);
}

void TBaseFunctionEditor::FormShow(TObject*) {
  FLoading = true;
  TheFunction = reinterpret_cast<TGrafFunction*>(Tag());
  if (TheFunction) LoadFunction();
  FLoading = false;
}

void TBaseFunctionEditor::FormCloseQuery(TObject*, bool& CanClose) {
  TGrafFuncEditor* page = HostPage();
  TChartSeries* series = page ? page->TheSeries : (TheFunction ? TheFunction->ParentSeries() : nullptr);
  // Without a bound function, one is made from the host page's choice; a null class, as for
  // "Copy", creates nothing.
  if (!TheFunction && page && series)
    if (TClass cls = SelectedFunctionClass(page)) TheFunction = CreateSeriesFunction(series, cls);
  if (TheFunction) {
    // Recalculation is held while ApplyChanges stores its values, and both the normal and the
    // exception path resume it.
    TheFunction->SuspendRecalc();
    try {
      ApplyChanges();
    } catch (...) {
      TheFunction->ResumeRecalc();
      throw;
    }
    TheFunction->ResumeRecalc();
    if (series && !series->FunctionType()) series->AssignFunction(TheFunction);
  }
  CanClose = true;
}

void RegisterBaseFunctionEditorClasses() { RegisterClasses({&TBaseFunctionEditor::StaticClass()}); }
