// The function data-source page: function choice, source series and the function's own options form.
#include "chart/editor/pages/function_source_page.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

namespace {

// Lets the user pick the function that calculates a series, its source series and the function's
// options. The constructor fills the function list from the type registry; showing the page binds
// the series from Tag, starts listening to its chart and fills the source lists. A change of
// function rebuilds the options form and picks between the single-source panel and the selection
// list, and the visibility of that panel then decides how sources are read back. Apply runs the
// options form's close query first, then stores sources and function with the series' updates
// suspended.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// Resumes a series' updates however the scope is left.
class TUpdatesResumed {
public:
  // Suspends on construction and resumes in the destructor, so the two calls stay paired even when
  // an exception leaves the scope. A null series is accepted and does nothing.
  explicit TUpdatesResumed(TChartSeries* Series) : FSeries(Series) {
    if (FSeries) FSeries->SuspendUpdates();
  }
  ~TUpdatesResumed() {
    if (FSeries) FSeries->ResumeUpdates();
  }
  // A copy would resume the same series a second time, so copying is disabled.
  TUpdatesResumed(const TUpdatesResumed&) = delete;
  TUpdatesResumed& operator=(const TUpdatesResumed&) = delete;

private:
  TChartSeries* FSeries;
};

}  // namespace

TClass SelectedFunctionClass(TGrafFuncEditor* Page) {
  if (!Page) return nullptr;
  const int i = Page->CBSources->ItemIndex();
  if (i < 0) return nullptr;
  // The object slot of each function item holds a class pointer rather than an object, stored by
  // FormCreate; it must only be cast back to TClass, never used as a TObject.
  return reinterpret_cast<TClass>(Page->CBSources->Items()->Objects(i));
}

ZV_CLASS_IMPL_NOPROPS(TGrafFuncEditor, TBaseSourceEditor)

// Builds the function data-source page: the function chooser on the shared
// top row, and the Source Series and Options tabs.
TGrafFuncEditor::TGrafFuncEditor(TComponent* AOwner) : TBaseSourceEditor(AOwner) {
  LLabel->SetCaption("&Functions:");
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 33, 312, 180);
  PageControl1->SetAlign(alClient);
  PageControl1->SetHotTrack(true);
  TabSource = new TTabSheet(this);
  TabSource->SetName("TabSource");
  TabSource->SetCaption("Source Series");
  TabSource->SetPageControl(PageControl1);
  TabOptions = new TTabSheet(this);
  TabOptions->SetName("TabOptions");
  TabOptions->SetCaption("Options");
  TabOptions->SetPageControl(PageControl1);

  PanSingle = Make<TPanel>(this, TabSource, "PanSingle", 0, 0, 300, 80);
  PanSingle->SetAlign(alTop);
  PanSingle->SetBevelOuter(bvNone);
  CBSingle = Make<TComboFlat>(this, PanSingle, "CBSingle", 64, 8, 150, 21);
  Label1 = MakeLabel(this, PanSingle, "Label1", 8, 12, "&Series:", CBSingle);
  CBValues = Make<TComboFlat>(this, PanSingle, "CBValues", 64, 40, 150, 21);
  CBValues->SetEnabled(false);
  LValues = MakeLabel(this, PanSingle, "LValues", 8, 44, "&Values:", CBValues);
  BNone = Make<TButton>(this, PanSingle, "BNone", 222, 6, 65, 25, "&None");
  BNone->SetEnabled(false);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(1);
  // Fires once: the handler turns the timer off, then switches the tab. Going through a timer
  // delays the switch until the handler that started it has returned to the message loop.
  Timer1->SetOnTimer([this](TObject*) {
    Timer1->SetEnabled(false);
    PageControl1->SetActivePage(TabOptions);
  });
  Timer2 = new TTimer(this);
  Timer2->SetName("Timer2");
  Timer2->SetEnabled(false);
  Timer2->SetInterval(1);
  Timer2->SetOnTimer([this](TObject*) {
    Timer2->SetEnabled(false);
    PageControl1->SetActivePage(TabSource);
  });

  CBSingle->OnChange = [this](TObject* s) { CBSingleChange(s); };
  BNone->OnClick = [this](TObject* s) { BNoneClick(s); };
  CBValues->OnChange = [this](TObject* s) { CBValuesChange(s); };
  BApply->OnClick = [this](TObject* s) { BApplyClick(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  FormCreate(this);
}

TGrafFuncEditor::~TGrafFuncEditor() {
  // Fired here, while this class's members still exist, because the handler uses them. FormDestroy
  // clears FListenedChart, so the removal below runs only if the handler did not do it.
  FireOnDestroy(this);
  if (FListenedChart) FListenedChart->RemoveListener(this);
  FListenedChart = nullptr;
}

void TGrafFuncEditor::FormCreate(TObject* Sender) {
  TBaseSourceEditor::FormCreate(Sender);
  // Sorting means "Copy" has no fixed position, which is why FormShow looks up its index by text.
  CBSources->SetSorted(true);
  CBSources->Items()->Clear();
  CBSources->Items()->Add("Copy");
  TGrafSeriesTypes* types = SeriesTypeRegistry();
  for (int i = 0; i < types->Count(); ++i) {
    const TGrafSeriesType* t = types->TypeAt(i);
    // Only entries that are a function alone are offered; one that also names a series class is
    // skipped.
    if (!t->FunctionClass || t->SeriesClass) continue;
    const std::string text = OneLine(t->Description ? *t->Description : t->FunctionClass->Name());
    // When two entries give the same text, the first one registered keeps the item and later ones
    // are dropped.
    if (CBSources->Items()->IndexOf(text) < 0)
      CBSources->Items()->AddObject(text, reinterpret_cast<TObject*>(const_cast<TClassInfo*>(t->FunctionClass)));
  }
}

void TGrafFuncEditor::FormDestroy(TObject*) {
  if (FListenedChart) FListenedChart->RemoveListener(this);
  FListenedChart = nullptr;
}

TChartSeries* TGrafFuncEditor::ChosenSingle() const {
  const int i = CBSingle->ItemIndex();
  return i < 0 ? nullptr : dynamic_cast<TChartSeries*>(CBSingle->Items()->Objects(i));
}

void TGrafFuncEditor::FormShow(TObject* Sender) {
  TBaseSourceEditor::FormShow(Sender);
  PageControl1->SetActivePage(TabSource);
  // The null check on FListenedChart keeps a page that is shown again from registering as a
  // listener twice.
  if (TheSeries && TheSeries->ParentChart() && !FListenedChart) {
    FListenedChart = TheSeries->ParentChart();
    FListenedChart->Listeners()->AddListener(this);
  }
  // The selection list is made on the first show and reused afterwards; its change event goes
  // through CBSourcesChange, so moving a series also enables Apply.
  if (!FSelectList) {
    FSelectList = new TSelectListForm(this);
    FSelectList->Available()->SetHeight(FSelectList->Available()->Height() - 5);
    FSelectList->Selection()->SetHeight(FSelectList->Selection()->Height() - 5);
    FSelectList->SetHeight(FSelectList->Height() - 8);
    FSelectList->SetAlign(alClient);
    FSelectList->OnChange = [this](TObject* s) { CBSourcesChange(s); };
    EmbedFormInSheetWithTag(FSelectList, TabSource, TheSeries);
    InvokeControlHook(FSelectList);
  }
  if (TheSeries) {
    // This must be set before FillSources, which reads the panel's visibility through
    // SingleSourceMode.
    PanSingle->SetVisible(TheSeries->FunctionType() && TheSeries->FunctionType()->SingleSource &&
                          !TheSeries->FunctionType()->NoSourceRequired);
    FillSources();
    int item = 0;
    if (TGrafFunction* f = TheSeries->FunctionType()) {
      const int found =
          CBSources->Items()->IndexOfObject(reinterpret_cast<TObject*>(const_cast<TClassInfo*>(f->ClassType())));
      if (found >= 0) item = found;
    } else {
      item = CBSources->Items()->IndexOf("Copy");
    }
    CBSources->SetItemIndex(item);
    // Brings the tabs, panels and options form in line with the chosen item. It also changes the
    // Apply button, so the button's starting state has to be set after it: enabled only for a
    // series with neither a function nor a data source.
    CBSourcesChange(CBSources);
    BApply->SetEnabled(!TheSeries->FunctionType() && !TheSeries->DataSource());
  }
  FSelectList->EnableButtons();
}

void TGrafFuncEditor::FillSources() {
  CBSingle->Items()->Clear();
  if (!FSelectList || !TheSeries) return;
  TStrings* available = FSelectList->Available()->Items();
  TStrings* selected = FSelectList->Selection()->Items();
  available->Clear();
  selected->Clear();
  TCustomAxisPanel* chart = TheSeries->ParentChart();
  TComponent* owner = TheSeries->Owner();
  if (owner && chart) {
    // Candidates are the series that share this series' owner, less the series itself and those
    // the chart does not accept as its source. Each goes into the single-source combo, but into
    // the available list only if it is not already a source.
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      auto* candidate = dynamic_cast<TChartSeries*>(owner->Components(i));
      if (!candidate || candidate == TheSeries || !chart->AcceptsDataSource(TheSeries, candidate)) continue;
      const std::string text = SeriesDisplayName(candidate);
      CBSingle->Items()->AddObject(text, candidate);
      if (TheSeries->DataSources()->IndexOf(candidate) < 0) available->AddObject(text, candidate);
    }
  }
  for (int i = 0; i < TheSeries->DataSources()->Count(); ++i)
    if (auto* source = dynamic_cast<TChartSeries*>(TheSeries->DataSources()->Items(i))) {
      selected->AddObject(SeriesDisplayName(source), source);
      const int at = available->IndexOfObject(source);
      if (at >= 0) available->Delete(at);
    }
  if (SingleSourceMode()) {
    auto* source = dynamic_cast<TChartSeries*>(TheSeries->DataSource());
    const int at = source ? CBSingle->Items()->IndexOfObject(source) : -1;
    if (at >= 0) {
      // The handler is called only when the selection really changes, with FLoading set so that
      // filling the combo does not enable Apply. The flag is cleared on the exception path too.
      if (at != CBSingle->ItemIndex()) {
        FLoading = true;
        CBSingle->SetItemIndex(at);
        try {
          CBSingleChange(CBSingle);
        } catch (...) {
          FLoading = false;
          throw;
        }
        FLoading = false;
      }
      const std::string& valueSource = TheSeries->MainList()->ValueSource();
      // Must follow CBSingleChange, which rebuilds CBValues. With three names listed, an empty
      // value source gives 0, the third name gives 2, and an unknown name gives -1, which max
      // raises to 0. With no names the index is -1.
      const int v = valueSource.empty() ? 0 : CBValues->Items()->IndexOf(valueSource);
      CBValues->SetItemIndex(CBValues->Items()->Count() > 0 ? std::max(v, 0) : -1);
    } else {
      CBSingle->SetItemIndex(-1);
    }
  }
}

void TGrafFuncEditor::RecreateOptionsEditor(const std::string& ClassName) {
  // The old form goes first, and FOptions is cleared so that no early return below leaves it
  // pointing at a deleted form.
  delete FOptions;
  FOptions = nullptr;
  TClass cls = ClassName.empty() ? nullptr : GetClass(ClassName);
  if (!cls || !cls->InheritsFrom(&TCustomForm::StaticClass())) {
    TabOptions->SetTabVisible(false);
    return;
  }
  FOptions = dynamic_cast<TForm*>(CreateComponentOfClass(cls, this));
  if (!FOptions) {
    TabOptions->SetTabVisible(false);
    return;
  }
  InvokeControlHook(FOptions);
  // The function travels in the form's Tag, where TBaseFunctionEditor::FormShow picks it up; it is
  // null while the series has no function.
  EmbedFormInSheetWithTag(FOptions, TabOptions, TheSeries ? TheSeries->FunctionType() : nullptr);
}

void TGrafFuncEditor::ApplyFunctionChoice(TClass FunctionClass) {
  if (!TheSeries) return;
  TGrafFunction* current = TheSeries->FunctionType();
  if (!FunctionClass) {
    if (current) TheSeries->AssignFunction(nullptr);
    return;
  }
  // The comparison is for the exact class, so a function of a derived class is replaced as well.
  // If the class already matches, the existing function and its settings are kept.
  if (!current || current->ClassType() != FunctionClass) {
    if (current) TheSeries->AssignFunction(nullptr);
    CreateSeriesFunction(TheSeries, FunctionClass);
  }
}

void TGrafFuncEditor::CBSourcesChange(TObject*) {
  BApply->SetEnabled(true);
  TClass cls = SelectedFunctionClass(this);
  TabOptions->SetTabVisible(cls != nullptr);
  if (cls) {
    // A class that differs from the series' current function is attached at once, without waiting
    // for Apply, so that the options form made below can be given the new function.
    if (TheSeries && (!TheSeries->FunctionType() || TheSeries->FunctionType()->ClassType() != cls)) {
      ApplyFunctionChoice(cls);
      BApply->SetEnabled(false);
    }
    // A temporary instance without an owner, made only to read the function's source flags and
    // editor name; the unique_ptr frees it when the block ends.
    std::unique_ptr<TComponent> probe(CreateComponentOfClass(cls, nullptr));
    auto* function = dynamic_cast<TGrafFunction*>(probe.get());
    const bool noSource = function && function->NoSourceRequired;
    PanSingle->SetVisible(function && !noSource && function->SingleSource);
    const bool values = !function || !function->HideSourceList;
    LValues->SetVisible(values);
    CBValues->SetVisible(values);
    RecreateOptionsEditor(function ? function->EditorFormClassName() : std::string());
    if (noSource) {
      TabOptions->SetTabVisible(true);
      // The options tab is brought forward before the source tab is hidden, so the hidden tab is
      // not the active one.
      PageControl1->SetActivePage(TabOptions);
      TabSource->SetTabVisible(false);
    } else {
      TabSource->SetTabVisible(true);
    }
    if ((noSource || (TheSeries && TheSeries->DataSource())) && FOptions) Timer1->SetEnabled(true);
  } else {
    TabSource->SetTabVisible(true);
    PanSingle->SetVisible(false);
  }
  if (FSelectList) {
    // The list and the single-source panel are alternatives on the same tab, so one shows exactly
    // when the other is hidden.
    FSelectList->SetVisible(!PanSingle->Visible());
    if (FSelectList->Visible()) Timer2->SetEnabled(true);
  }
}

void TGrafFuncEditor::CBSingleChange(TObject*) {
  if (!FLoading) BApply->SetEnabled(true);
  CBValues->Items()->Clear();
  TChartSeries* chosen = ChosenSingle();
  CBValues->SetEnabled(chosen != nullptr);
  BNone->SetEnabled(chosen != nullptr);
  if (!chosen) return;
  TChartValueLists* lists = chosen->ValuesList();
  // Starts at 1, so the chosen series' first value list is not offered: with lists 0, 1 and 2, the
  // combo gets the names of 1 and 2.
  for (int i = 1; i < lists->Count(); ++i) CBValues->Items()->Add(lists->ListAt(i)->Name());
  CBValues->SetItemIndex(CBValues->Items()->Count() > 0 ? 0 : -1);
}

void TGrafFuncEditor::BNoneClick(TObject* Sender) {
  // The handler is called directly after clearing the selection; finding no chosen series, it
  // empties and disables the value combo and this button.
  CBSingle->SetItemIndex(-1);
  CBSingleChange(Sender);
}

void TGrafFuncEditor::CBValuesChange(TObject*) { BApply->SetEnabled(true); }

void TGrafFuncEditor::BApplyClick(TObject*) {
  if (FOptions && FOptions->OnCloseQuery) {
    // Options that refuse what was typed (said by the editor) apply nothing.
    bool canClose = true;
    // The options form stores its controls through its close query, though it is not being closed.
    // A refusal returns before the sources are touched and leaves Apply enabled.
    FOptions->OnCloseQuery(FOptions, canClose);
    if (!canClose) return;
  }
  if (!TheSeries) return;
  {
    // Whatever happens below (a circular source refused), the series takes
    // updates again; the error then shows.
    TUpdatesResumed resumed(TheSeries);
    if (SingleSourceMode()) {
      TChartSeries* chosen = ChosenSingle();
      TheSeries->SetDataSource(chosen);
      const int v = CBValues->ItemIndex();
      // With no series chosen or no value list selected, the value source is cleared instead of
      // keeping the earlier name.
      TheSeries->MainList()->SetValueSource(chosen && v >= 0 ? CBValues->Items()->Strings(v) : std::string());
    } else {
      std::vector<TChartSeries*> sources;
      TStrings* selected = FSelectList ? FSelectList->Selection()->Items() : nullptr;
      for (int i = 0; selected && i < selected->Count(); ++i)
        if (auto* s = dynamic_cast<TChartSeries*>(selected->Objects(i))) sources.push_back(s);
      if (!sources.empty()) {
        // Every source is checked before the list is touched.
        for (TChartSeries* s : sources) TheSeries->GuardCircularSource(s);
        TheSeries->DataSources()->Clear();
        for (TChartSeries* s : sources) TheSeries->AttachSource(s);
      } else {
        TheSeries->SetDataSource(nullptr);
      }
    }
    // Still inside the suspended scope, so sources and function change together. A null class, as
    // for "Copy", detaches the current function.
    ApplyFunctionChoice(SelectedFunctionClass(this));
  }
  // Runs after the scope has closed, when updates are resumed. An exception above skips this and
  // the next line, so Apply stays enabled.
  TheSeries->RefreshFromSource();
  BApply->SetEnabled(false);
}

void TGrafFuncEditor::HandlePanelEvent(TGrafEvent* Event) {
  if (ComponentState().Contains(csDestroying)) return;
  auto* e = dynamic_cast<TGrafSeriesEvent*>(Event);
  if (!e || (e->Event != seAdd && e->Event != seRemove && e->Event != seSwap)) return;
  // An event about the edited series itself only turns Apply off. One about another series
  // rebuilds the lists, since the set of possible sources may have changed.
  if (e->Series == TheSeries) BApply->SetEnabled(false);
  else FillSources();
}

void RegisterFunctionPageClasses() { RegisterClasses({&TGrafFuncEditor::StaticClass()}); }
