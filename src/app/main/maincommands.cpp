// The main window's commands: enabling, file opening by kind, saving,
// import and export, the engine's drivers and the views of its files, the
// clipboard and print commands on the last active control, the user menu.
#include <charconv>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>

#include "app/analysis/fourierwindow.h"
#include "app/analysis/rdfwindow.h"
#include "app/common/mainlink.h"
#include "app/common/savequestion.h"
#include "app/common/workfolder.h"
#include "app/components/launcher.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/pagefields.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/main/aboutbox.h"
#include "app/main/mainwindow.h"
#include "app/main/preferences.h"
#include "app/main/updatewindow.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/state/programstate.h"
#include "app/text/macroplot.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "chart/core/chart.h"
#include "chart/series/line_series.h"
#include "model/datafiles.h"
#include "model/directmethods.h"
#include "model/filekinds.h"
#include "model/filereports.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "model/shelx.h"
#include "platform/dialogs.h"
#include "platform/dialogscope.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/lists/grids.h"
#include "refinement/refine.h"
#include "toolbar/items.h"
#include "toolbar/recent_files.h"
#include "toolbar/toolbar.h"

namespace {

// What ProcessFile opens, from the kinds' table, as its refusal of another
// file says: "Zelvora opens model files (.inp, ...) and data files (.dat, ...)".
std::string OpenedKindsText() {
  std::string models, data;
  for (const TFileKindInfo& row : FileKindRows()) {
    std::string& list = row.ReadModel ? models : data;
    if (!row.ReadModel && !row.ReadData) continue;
    for (const char* ext : row.Extensions)
      if (ext) list += (list.empty() ? "" : ", ") + LowerCase(ext);
  }
  return "Zelvora opens model files (" + models + ") and data files (" + data + ")";
}

bool ModelLoaded() { return Model && Model->Loaded; }

// The macro plot window as PLOT draws into it.
class TGraphTarget : public TMacroPlotTarget {
public:
  void Plot(const std::vector<double>& X, const std::vector<double>& Y, int N) override {
    if (FormGraph) FormGraph->PlotPoints(X, Y, N);
  }
};

}  // namespace

void TFormZelvora::SetUpViews() {
  FViews.PlotHistogram = [] { return RefinePlotWindow ? static_cast<int>(RefinePlotWindow->Tag()) : 0; };
  FViews.ShowPlot = [this](TPlotData& data, int histogram, const std::string& caption) {
    if (!RefinePlotWindow)
      RefinePlotWindow = new TPlotForm(ManualEditWindow ? static_cast<TComponent*>(ManualEditWindow) : this);
    RefinePlotWindow->SetTag(histogram);
    RefinePlotWindow->PlotData = &data;
    if (!caption.empty()) RefinePlotWindow->SetText(caption);
    RefinePlotWindow->Plot();
    // A run's plot: the window that runs it keeps the focus.
    RefinePlotWindow->ShowWithoutFocus();
  };
  FViews.ShowWatch = [] {
    if (TRefineForm* r = RefineForm.Made()) r->UpdateWatch();
  };
  FPlotTarget = std::make_unique<TGraphTarget>();
  FHooks.AddUserMenu = [this](const std::string& m, const std::string& i, const std::string& s) {
    AddUserMenu(m, i, s);
  };
  FHooks.ClearUserMenu = [this] { ClearUserMenu(); };
  FHooks.ExFileNoWait = ExFileNoWait;
  FHooks.ExFileWait = ExFileWait;
  // Start-up and user-menu scripts ask for files and copy them with the
  // main window's own dialogs and copier.
  FHooks.OpenDialog = OpenDialog1;
  FHooks.SaveDialog = SaveDialog1;
  FHooks.FileCopy = FileCopy1;
  FHooks.Views = &FViews;
  FHooks.Plot = FPlotTarget.get();
}

void TFormZelvora::LinkMacroWindow() {
  // One made later is linked as it is made.
  TFormMacro* macro = FormMacro.Made();
  if (!macro) return;
  TMacroHooks& h = macro->Hooks();
  h.AddUserMenu = FHooks.AddUserMenu;
  h.ClearUserMenu = FHooks.ClearUserMenu;
  h.ExFileNoWait = ExFileNoWait;
  h.ExFileWait = ExFileWait;
  h.Views = &FViews;
  h.Plot = FPlotTarget.get();
}

// ---- Enabling --------------------------------------------------------------

std::set<std::string> EnabledMainCommands(bool loaded, TRunMode runMode, std::optional<TRunState> engineState) {
  std::set<std::string> on{"actNew"};
  if (loaded) {
    on.insert({"actGeneral", "actPhases", "actHistograms", "actSample", "actConstraints", "actparameters",
               "actViewInput", "actViewDist", "actViewOutput", "actViewBVS", "actSaveAS", "actSave", "actViewFourier",
               "actClose"});
  }
  // Manual edit and macros own the model: only Parameters stays.
  if (runMode < rmRefinementWindow)
    for (const char* n : {"actGeneral", "actHistograms", "actPhases", "actConstraints", "actSample"}) on.erase(n);
  switch (runMode) {
    case rmManualEdit: on.insert("actManualEdit"); break;
    case rmMacro: on.insert("actBasic"); break;
    case rmRefinementWindow:
      on.insert("actRefine");
      on.erase("actClose");
      on.erase("actNew");
      break;
    case rmIdle: on.insert({"actBasic", "actManualEdit", "actRefine", "actQuickStart"}); break;
    default: break;
  }
  // The engine's result files are read only while no run is open.
  if (engineState == rsNew || engineState == rsStarted || engineState == rsCycleDone || engineState == rsInEngineCall)
    for (const char* n : {"actViewBVS", "actViewOutput", "actViewDist"}) on.erase(n);
  return on;
}

std::vector<TAction*> TFormZelvora::SwitchedCommands() const {
  return {actGeneral,  actPhases,     actHistograms, actSample,      actConstraints, actparameters, actViewInput,
          actViewDist, actViewOutput, actViewBVS,    actViewFourier, actQuickStart,  actSaveAS,     actSave,
          actClose,    actNew,        actBasic,      actManualEdit,  actRefine};
}

void TFormZelvora::UpdateForm() {
  SetText(InputFileName.empty() ? std::string("Zelvora") : "Zelvora: " + InputFileName);
  const std::set<std::string> on =
      EnabledMainCommands(ModelLoaded(), RunMode, Refinement ? std::optional(Refinement->State()) : std::nullopt);
  for (TAction* a : SwitchedCommands()) a->SetEnabled(on.count(a->Name()) > 0);
  // Whatever command ran, the refinement window names the files a run uses.
  // A window made later shows them as it shows.
  if (TRefineForm* r = RefineForm.Made()) r->ShowModelFiles();
}

// ---- Files -----------------------------------------------------------------

void TFormZelvora::ImportModel(const std::string& fileName, TModelFileFunction importer) {
  // A file the importer cannot read leaves the model the user had.
  try {
    TRietveld trial;
    if (!importer(trial, fileName)) return;
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  ReleaseModelWindows();
  InputFileName = fileName;
  TModelFileDone read;
  TDialogScope quiet;  // the file read cleanly once: its notes are not shown again
  try {
    read = ReadModelWith(importer, fileName);
  } catch (const Exception&) {
    // Read cleanly a moment ago; a file changed since is reported by the next open.
  }
  if (!Model) Model = new TRietveld();
  DataFileFollowsModel(fileName, Model->ReadFormat);
  // The model is now what the file holds (one changed since is not marked so).
  ModelIsFile(std::move(read));
}

void TFormZelvora::ProcessFile(const std::string& fileName) {
  if (RefuseOpenWhileBusy()) return;
  // A folder, a pipe or a device given a file's name is named for what it
  // is (a missing file is left to the reader of its kind to report).
  try {
    CheckRegularFile(fileName);
  } catch (const EFileKind& e) {
    ShowMessage(e.Message());
    return;
  } catch (const Exception&) {
  }
  const TFileKindInfo& row = FileKindRow(GetFileKind(fileName));
  if (row.Kind == fkInput) {
    if (TModelFileDone read = ReadModelSafely(fileName)) {
      ModelIsFile(std::move(read));
      DataFileFollowsModel(fileName, Model->ReadFormat);
      TBMRUList1->AddFile(fileName);
    }
  } else if (row.ReadModel) {
    ImportModel(fileName, row.ReadModel);
  } else if (row.ReadData) {
    ShowDataFile(fileName, row.Kind);
  } else {
    // The fixed text first, as it always read; then which file and what the program opens.
    ShowMessage(FileReportText(fileName, "Unknown File type. Please check the file extension. " +
                                             ExtractFileName(fileName) + " was not opened: " + OpenedKindsText() +
                                             "."));
  }
  UpdateForm();
}

void TFormZelvora::ShowDataFile(const std::string& fileName, TFileKind kind) {
  // Read aside first: a file the reader refuses (it said why) leaves the
  // pattern shown before as it was.
  {
    TPlotData trial;
    trial.ReadDataFile(fileName, 1, kind);
    if (trial.Status() != psObserved) return;
  }
  if (!LoadedData) LoadedData = new TPlotData();
  {
    TDialogScope quiet;
    LoadedData->ReadDataFile(fileName, 1, kind);
  }
  if (LoadedData->Status() != psObserved) return;
  DataFileName = fileName;
  if (!DataPlotWindow) DataPlotWindow = new TPlotForm(this);
  DataPlotWindow->SetTag(1);
  DataPlotWindow->PlotData = LoadedData;
  DataPlotWindow->Plot();
  DataPlotWindow->Show();
}

bool TFormZelvora::QuerySaveModel(const std::string& Question) {
  // A refinement stepped and not finished holds refined values no model has
  // yet; the model going would end it.
  if (RefineForm.Made() && !RefineForm->KeepRefinedValues()) return false;
  // What the windows keep is part of the model the question is about; it
  // goes into the model only when that is saved, so that a Cancel leaves
  // the model and the windows as they were, and a No drops it with the
  // model (a value that does not read then stops no one).
  if (!HoldModelWindows(false)) return false;
  if (!ModelChanged && !HoldsChanges()) return PutHeldModelWindows();
  switch (AskBeforeLoss(Question)) {
    case mrYes:
      if (!PutHeldModelWindows("The input file was not saved, and the model stays.")) return false;
      SaveInputFile();
      // A save that did not happen keeps the window and the model.
      return !ModelChanged;
    case mrNo: FHeld.clear(); return true;
    default: FHeld.clear(); return false;  // Cancel
  }
}

bool TFormZelvora::OpenFile() {
  if (RefuseOpenWhileBusy()) return false;
  if (!QuerySaveModel()) return false;
  if (InputFileName.empty() && DataFileName.empty()) OpenDialog1->InitialDir = StartUpDirectory;
  OpenDialog1->Filter = OpenFilter();
  if (OpenDialog1->Execute()) {
    const std::string file = OpenDialog1->FileName;
    OpenDialog1->InitialDir = ExtractFilePath(file);
    ProcessFile(file);
    if (TRefineForm* r = RefineForm.Made()) {
      if (IsDataFile(file)) {
        r->EditData->SetText(file);
        r->CheckForm();
      } else if (GetFileKind(file) == fkInput) {
        r->EditInput->SetText(file);
        r->CheckForm();
      }
    }
  }
  UpdateForm();
  return true;
}

void TFormZelvora::OpenAFile(const TFileFilter& filter) {
  // The file chosen replaces the model: its changes are saved or dropped
  // first, as File > Open does.
  if (RefuseOpenWhileBusy() || !QuerySaveModel()) return;
  if (OpenDialog1->InitialDir.empty()) OpenDialog1->InitialDir = StartUpDirectory;
  OpenDialog1->Filter = filter;
  if (OpenDialog1->Execute()) ProcessFile(OpenDialog1->FileName);
  if (!OpenDialog1->FileName.empty()) OpenDialog1->InitialDir = ExtractFilePath(OpenDialog1->FileName);
  UpdateForm();
}

TModelFileDone TFormZelvora::WriteModel(const std::string& fileName) {
  try {
    return WriteModelFile(fileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return {};
  }
}

void TFormZelvora::SaveInputFile() {
  if (!Model) return;
  // An imported file is never overwritten with an input file of another
  // format: Save then asks for a name.
  if (InputFileName.empty() || GetFileKind(InputFileName) != fkInput) {
    SaveAs();
    return;
  }
  if (!TakeGeneralWindow()) return;
  ModelIsFile(WriteModel(InputFileName));
}

void TFormZelvora::actSaveExecute(TObject*) {
  // The file holds what the model windows show.
  if (SettleModelWindows("The input file was not saved.")) SaveInputFile();
}

bool TFormZelvora::TakeGeneralWindow() { return !GeneralForm.Made() || GeneralForm->TakeEdits(); }

bool TFormZelvora::SaveAs() {
  if (!Model) return false;
  SaveDialog1->Filter = KindFilter(fkInput);
  const std::string dotted = "." + SaveDialog1->DefaultExt();
  // A new model has no name to offer.
  SaveDialog1->FileName = InputFileName.empty()                   ? std::string()
                          : GetFileKind(InputFileName) == fkInput ? InputFileName
                                                                  : ChangeFileExt(InputFileName, dotted);
  bool saved = false;
  const TModelWatch watch;
  if (SaveDialog1->Execute()) {
    // The dialog gave the name the input files' extension: another program's
    // file or a data file is never replaced by an input file.
    const std::string file = SaveDialog1->FileName;
    if (!watch.Same() || !Model) {
      SayModelWent(file + " was not written");
    } else if (TModelFileDone written = TakeGeneralWindow() ? WriteModel(file) : TModelFileDone()) {
      saved = true;
      ModelIsFile(std::move(written));
      // The model is that file now: File's recent list offers it, as after an Open.
      TBMRUList1->AddFile(file);
      if (AssignDatafile) {
        const std::string data = DataFileForInput(file, Model->ReadFormat);
        if (!data.empty()) DataFileName = data;
      }
      if (RefineForm.Made() && RefineForm->Visible()) RefineForm->CheckForm();
    }
  }
  UpdateForm();
  return saved;
}

void TFormZelvora::actSaveASExecute(TObject*) {
  if (SettleModelWindows("Save As wrote no file.")) SaveAs();
}

void TFormZelvora::actopenExecute(TObject*) { OpenFile(); }

bool TFormZelvora::RefuseOpenWhileBusy() {
  // A script or a refinement running now holds the model a file would replace.
  if (!ProgramBusy()) return false;
  ShowMessage("The model is in use by a running refinement or macro; open a file when that has ended.");
  return true;
}

void TFormZelvora::actNewExecute(TObject*) {
  // A script or a refinement running now holds the model the wizard resets.
  if (ProgramBusy()) {
    ShowMessage("The model is in use by a running refinement or macro; start a new one when that has ended.");
    return;
  }
  if (!FormNewInput || !QuerySaveModel()) return;
  if (FormNewInput->ShowModal() != mrOk) return;
  // The data file chosen for the model before is not the new model's.
  DataFileName.clear();
  UpdateForm();
  SaveAs();
}

void TFormZelvora::actCloseExecute(TObject*) {
  // A script or a refinement running now holds the model.
  if (ProgramBusy()) {
    ShowMessage("The model is in use by a running refinement or macro; close it when that has ended.");
    return;
  }
  if (!QuerySaveModel()) return;
  ReleaseModelWindows();
  delete Model;
  Model = nullptr;
  if (Refinement) Refinement->Model = nullptr;
  InputFileName.clear();
  if (DataPlotWindow) DataPlotWindow->Close();
  UpdateForm();
  actClose->SetEnabled(false);
}

void TFormZelvora::actImportGSASExecute(TObject*) { OpenAFile(KindFilter(fkGSASExperiment)); }
void TFormZelvora::actImportDWBSExecute(TObject*) { OpenAFile(KindFilter(fkDWBS)); }
void TFormZelvora::actImportFULLExecute(TObject*) { OpenAFile(KindFilter(fkFullprof)); }
void TFormZelvora::actImportShelxExecute(TObject*) { OpenAFile(KindFilter(fkShelx)); }

bool TFormZelvora::RefuseWithoutModel(const std::string& command) {
  if (ModelLoaded()) return false;
  ShowMessage("There is no model: " + command +
              " needs one. Open an input file (File > Open) or make one (File > New) first.");
  return true;
}

void TFormZelvora::ExportModel(const TFileFilter& filter, bool (*exporter)(TRietveld&, const std::string&)) {
  // The file holds what the model windows show, as a save's does.
  if (!SettleModelWindows("Nothing was exported.")) return;
  SaveDialog1->Filter = filter;
  SaveDialog1->FileName.clear();
  const TModelWatch watch;
  if (Model && !InputFileName.empty() && SaveDialog1->Execute()) {
    if (!watch.Same() || !Model) {
      SayModelWent(SaveDialog1->FileName + " was not written");
    } else {
      try {
        exporter(*Model, SaveDialog1->FileName);
      } catch (const Exception& e) {
        ShowMessage(e.Message());
      }
    }
  }
  UpdateForm();
}

void TFormZelvora::actExportShelxExecute(TObject*) {
  if (!RefuseWithoutModel("Export > Shelx file")) ExportModel(KindFilter(fkShelx), &ExportShelx);
}

void TFormZelvora::actExportSirExecute(TObject*) {
  if (!RefuseWithoutModel("Export > SIRPOW97 file")) ExportModel(DialogFilter(dfSirpowJob), &ExportSir);
}

void TFormZelvora::TBMRUList1Click(TObject*, const std::string& fileName) {
  if (RefuseOpenWhileBusy()) return;
  // A file gone since it was listed replaces nothing: it goes from the list,
  // and nothing is asked.
  if (!FileExists(fileName) && !DirectoryExists(fileName)) {
    DropRecentFile(fileName);
    ShowMessage(fileName + " does not exist: it was not opened, and it was taken off the recent files.");
    return;
  }
  // As File > Open asks, in the list's own words.
  if (!QuerySaveModel("Save Current Input File?")) return;
  ProcessFile(fileName);
  if (RefineForm.Made() && RefineForm->Visible()) RefineForm->CheckForm();
}

void TFormZelvora::actExitExecute(TObject*) { Close(); }

void TFormZelvora::actHistogramsExecute(TObject*) {
  if (HistogramForm) HistogramForm->Show();
}

void TFormZelvora::actSampleExecute(TObject*) {
  if (!FormSample || RefuseWithoutModel("Sample")) return;
  if (!Model->Histogram(THistogramNo(1))) {
    ShowMessage(
        "The model has no histogram: Sample edits the values of a histogram and a phase. Add a histogram "
        "in the Histograms window first.");
    return;
  }
  FormSample->ShowFor(*Model->Histogram(THistogramNo(1)));
}

void TFormZelvora::actUpdateExecute(TObject*) {
  try {
    TFormUpdate form(this);
    form.cbSites->SetItemIndex(UpdateSite);
    form.ShowModal();
  } catch (const Exception& e) {
    // Something in the update is broken: the command stays off for this run.
    actUpdate->SetEnabled(false);
    ShowMessage(e.Message());
  }
}

void TFormZelvora::actPreferencesExecute(TObject*) {
  if (OptionsDlg && !OptionsDlg->Visible()) OptionsDlg->ShowModal();
}

void TFormZelvora::actAboutExecute(TObject*) {
  if (AboutBox && !AboutBox->Visible()) AboutBox->ShowModal();
}

void TFormZelvora::actViewFourierExecute(TObject*) {
  auto fourier = std::make_unique<TFormPlotFourier>(this);
  fourier->ShowModal();
}

void TFormZelvora::actViewRDFExecute(TObject*) {
  ScreenCursor().SetCursor(crDefault);
  if (!FormRDF || RefuseWithoutModel("Plot RDF")) return;
  // The curves are the engine's: it has them once a refinement of the model started.
  if (!RunToAnalyse("The radial distribution")) return;
  FormRDF->FillPhases(Model->PhaseCount());
  FormRDF->Show();
}

// ---- The last active control ----------------------------------------------

namespace {

// The control when it still shows in its window. A key (Ctrl+C on a chart,
// say) typed in another of the program's windows reaches these commands too, and is
// that window's: only the control it has in front (its chart, its text) is
// a target then, never one left in it or in a third window before. A box
// serves its own Cut, Copy and Paste keys: they never come here from one.
TControl* ActiveTarget(const TCustomForm* Main) {
  TControl* c = LastActiveControl;
  const TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  if (active && active != Main && active->Visible()) {
    const TWinControl* focused = active->ActiveControl();
    if (!c || c->Owner() != active || dynamic_cast<TEdit*>(c) || (focused && focused != c)) return nullptr;
  }
  if (!c) return nullptr;
  auto* form = dynamic_cast<TCustomForm*>(c->Owner());
  if (form && !form->Visible()) return nullptr;
  return c;
}

void FocusControl(TControl* c) {
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->CanFocus()) w->SetFocus();
}

}  // namespace

void TFormZelvora::actPrintExecute(TObject*) {
  TControl* c = ActiveTarget(this);
  if (auto* chart = dynamic_cast<TCustomGrafPanel*>(c)) {
    chart->PrintRectAsDocument(chart->CalcPrintRect());
    SayWherePrinted();
    FocusControl(chart);
  } else if (auto* rich = dynamic_cast<TRichEdit*>(c)) {
    rich->Print("Zelvora");
    SayWherePrinted();
    FocusControl(rich);
  } else {
    ShowMessage(
        "There is nothing to print: Print prints the chart or the text of the window used last (a plot, "
        "a view of a file). Click in one, then choose Print.");
  }
}

void TFormZelvora::actPrintPreviewExecute(TObject*) {
  // No preview is opened from here: the chart used last comes to the front,
  // where its window's own File menu previews the page.
  if (auto* chart = dynamic_cast<TCustomGrafPanel*>(ActiveTarget(this))) {
    if (TCustomForm* window = chart->GetParentForm()) window->Show();
    FocusControl(chart);
    return;
  }
  ShowMessage(
      "There is no chart to bring to the front: Print Preview here brings the chart of the plot window used "
      "last to the front, and that window's own File menu previews its page. Open a plot (a data file, the "
      "refinement's plot, Plot Fourier or Plot RDF) and preview it from its File menu.");
}

void TFormZelvora::actPageSetupExecute(TObject*) { PrinterSetupDialog1->Execute(); }

void TFormZelvora::EditUndo1Execute(TObject*) {
  if (auto* memo = dynamic_cast<TMemo*>(ActiveTarget(this))) memo->Undo();
}

void TFormZelvora::EditCut1Execute(TObject*) {
  TControl* c = ActiveTarget(this);
  if (auto* memo = dynamic_cast<TMemo*>(c)) {
    memo->CutToClipboard();
    FocusControl(memo);
  } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
    if (!edit->SelText().empty()) {
      Clipboard()->SetAsText(edit->SelText());
      if (!edit->ReadOnly()) edit->SetSelText("");
    }
    FocusControl(edit);
  } else if (auto* chart = dynamic_cast<TCustomGrafPanel*>(c)) {
    chart->CopyBitmapToClipboard();
    FocusControl(chart);
  }
}

void TFormZelvora::EditCopy1Execute(TObject*) {
  TControl* c = ActiveTarget(this);
  if (auto* memo = dynamic_cast<TMemo*>(c)) {
    memo->CopyToClipboard();
    FocusControl(memo);
  } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
    if (!edit->SelText().empty()) Clipboard()->SetAsText(edit->SelText());
    FocusControl(edit);
  } else if (auto* spin = dynamic_cast<TSpinEdit*>(c)) {
    Clipboard()->SetAsText(spin->Text());
    FocusControl(spin);
  } else if (auto* chart = dynamic_cast<TCustomGrafPanel*>(c)) {
    chart->CopyBitmapToClipboard();
    FocusControl(chart);
  }
}

void TFormZelvora::EditPaste1Execute(TObject*) {
  TControl* c = ActiveTarget(this);
  if (auto* memo = dynamic_cast<TMemo*>(c)) {
    memo->PasteFromClipboard();
    FocusControl(memo);
  } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
    // A grid's cell editor pastes as its keys do: one cell's text.
    if (dynamic_cast<TCustomGrid*>(edit->Parent())) edit->Perform(WM_PASTE, 0, 0);
    // Only text goes into an edit box; anything else is nothing to paste.
    else if (!edit->ReadOnly() && Clipboard()->HasFormat(CF_TEXT)) edit->SetSelText(Clipboard()->AsText());
    FocusControl(edit);
  } else if (auto* spin = dynamic_cast<TSpinEdit*>(c)) {
    // Taken as typed text, read whole when its window stores it.
    spin->PasteFromClipboard();
    FocusControl(spin);
  }
}

// ---- The engine's drivers --------------------------------------------------

void TFormZelvora::actRefineExecute(TObject*) {
  RunMode = rmRefinementWindow;
  UpdateForm();
  if (!RefineForm) return;
  RefineForm->SetFormStyle(RunOptions.RDOnTop ? fsStayOnTop : fsNormal);
  RefineForm->Show();
}

void TFormZelvora::actPhasesExecute(TObject*) {
  if (PhaseForm) PhaseForm->Show();
}

void TFormZelvora::actBasicExecute(TObject*) {
  RunMode = rmMacro;
  UpdateForm();
  if (FormMacro) FormMacro->Show();
}

void TFormZelvora::actManualEditExecute(TObject*) { StartManualEdit(); }

void TFormZelvora::HideModelWindows() {
  // Hidden, not closed: a close would store the page into the model.
  for (TCustomForm* w : std::initializer_list<TCustomForm*>{GeneralForm.Made(), PhaseForm.Made(), HistogramForm.Made(),
                                                            FormSample.Made(), ConstraintForm.Made()})
    if (w && w->Visible()) w->Hide();
}

bool TFormZelvora::StartManualEdit() {
  // The editor edits the model as the model windows show it, and their
  // commands are off while it does: what they hold is settled first, and
  // they close.
  if (!SettleModelWindows("The editor was not opened.") || !TakeGeneralWindow()) return false;
  HideModelWindows();
  RunMode = rmManualEdit;
  UpdateForm();
  if (!ManualEditWindow) {
    ManualEditWindow = new TEditForm(this);
    ManualEditWindow->Views = FViews;
  }
  ManualEditWindow->Show();
  ManualEditWindow->SetMode(TEditForm::emPlainText);
  // Writes the model to the work file and edits it (the editor's caption and
  // commands follow its mode).
  ManualEditWindow->EditModelInput();
  UpdateForm();
  ManualEditWindow->actOpen->SetEnabled(true);
  return true;
}

void TFormZelvora::actQuickStartExecute(TObject*) {
  if (InputFileName.empty()) OpenAFile(KindFilter(fkInput, "Input File"));
  if (InputFileName.empty()) return;
  // Messages go through between the steps: a close of the program on the
  // way (its Exit command during the refinement) frees the editor, and the
  // steps after it are left out.
  if (!ProcessPending(TLoopHold{this}) || FClosing) return;
  if (!StartManualEdit()) return;
  const TLoopHold held{this, ManualEditWindow};
  ManualEditWindow->actPlot->SetChecked(RunOptions.QSPlot);
  ManualEditWindow->actWatch->SetChecked(RunOptions.QSWatch);
  if (!ProcessPending(held) || FClosing) return;
  ManualEditWindow->actRefine->Execute();
  if (!ProcessPending(held) || FClosing) return;
  if (RunOptions.QSUpdate) ManualEditWindow->actUpdate->Execute();
}

TEditForm* TFormZelvora::ViewWindow(TEditForm*& window, const std::string& emptyCaption) {
  if (!window) {
    window = new TEditForm(this);
    window->Views = FViews;
  }
  window->SetText(emptyCaption);
  return window;
}

void TFormZelvora::actViewInputExecute(TObject*) {
  TEditForm* w = ViewWindow(InputViewWindow, "View Inputfile");
  if (Model) {
    const std::string work = AppWorkFile(KindFileName("temp", fkInput));
    if (WriteModel(work) && w->LoadFile(work)) {
      w->SetMode(TEditForm::emViewing);
      w->SetFileName(work);
    }
  }
  w->SetText("View Inputfile");
  w->UpdateForm();
  w->Show();
}

void TFormZelvora::ShowEngineFile(TEditForm*& window, const std::string& emptyCaption, const std::string& extension,
                                  const std::string& captionPrefix, const std::string& what) {
  TEditForm* w = ViewWindow(window, emptyCaption);
  w->SetMode(TEditForm::emPlainText);
  // Only the files of the model open now: those of its run, else those an
  // earlier refinement of its file left, in an earlier session too; another
  // model's run, left from before, is not this one's.
  const std::string file = RunFileOf(Refinement, InputFileName, extension);
  if (!file.empty() && w->LoadFile(file)) {
    w->SetMode(TEditForm::emViewing);
    w->SetText(captionPrefix + file);
  } else {
    w->RichEdit1->SetText("There is no " + what + " of " +
                          (InputFileName.empty() ? std::string("this model") : InputFileName) +
                          " yet: a refinement writes it.");
    w->RichEdit1->SetModified(false);
  }
  w->SetFileName(file);
  w->UpdateForm();
  w->Show();
}

void TFormZelvora::actViewOutputExecute(TObject*) {
  ShowEngineFile(OutputViewWindow, "View File", ".out", "View Output: ", "output file");
}

void TFormZelvora::actViewBVSExecute(TObject*) {
  ShowEngineFile(ResultViewWindow, "View Bond Valence", ".dst", "View Bonds: ", "bond valence and summary file");
}

void TFormZelvora::actViewDistExecute(TObject*) {
  ShowEngineFile(ResultViewWindow, "View Distance/Angles", ".ang", "View Bonds: ", "distance and angle file");
}

// ---- The user menu ---------------------------------------------------------

void TFormZelvora::AddUserMenu(const std::string& menuText, const std::string& itemText,
                               const std::string& scriptText) {
  if (UserMenuCount >= MaxUserMenuItems) return;
  const std::string menu = Trim(menuText), item = Trim(itemText), script = Trim(scriptText);
  const TUserMenuNo n = TUserMenuNo::OfIndex(UserMenuCount++);
  TUserMenuItem& e = UserMenuItems[n];
  e.MenuCaption = menu;
  e.ItemCaption = item;
  e.MacroFile = script;
  e.MenuTag = 0;  // the kind: 0 item, 1 separator, 2 menu
  FUserItems[n] = nullptr;

  TTBCustomItem* bar = TBToolbarMenu->Items();
  TTBCustomItem* found = nullptr;
  for (int i = 0; i < bar->Count(); ++i) {
    std::string caption = bar->Items(i)->Caption();
    if (const auto amp = caption.find('&'); amp != std::string::npos) caption.erase(amp, 1);
    if (caption == menu) found = bar->Items(i);
  }
  const int beforeLast = bar->Count() > 0 ? bar->Count() - 1 : 0;
  if (item.empty()) {
    if (found) return;
    auto* sub = new TTBSubmenuItem(this);
    sub->SetCaption(menu);
    bar->Insert(beforeLast, sub);
    e.MenuTag = 2;
    FUserItems[n] = sub;
  } else if (item != "-") {
    auto* it = new TTBItem(this);
    it->SetCaption(item);
    it->SetTag(n.Value());
    if (!script.empty()) it->SetOnClick([this](TObject* s) { UserItemClick(s); });
    if (found) found->Add(it);
    else bar->Insert(beforeLast, it);
    FUserItems[n] = it;
  } else {
    auto* sep = new TTBSeparatorItem(this);
    (found ? found : bar)->Add(sep);
    e.MenuTag = 1;
    FUserItems[n] = sep;
  }
}

void TFormZelvora::ClearUserMenu() {
  // Items inside a new submenu go before the submenu.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TUserMenuNo n : NumbersUpTo<TUserMenuNo>(UserMenuCount)) {
      TTBCustomItem*& item = FUserItems[n];
      const bool submenu = UserMenuItems[n].MenuTag == 2;
      if (!item || submenu != (pass == 1)) continue;
      delete item;
      item = nullptr;
    }
  }
  UserMenuCount = 0;
}

void TFormZelvora::actScriptExecute(TObject* Sender) {
  auto* component = dynamic_cast<TComponent*>(Sender);
  if (!component || component->Name().size() <= 6) return;
  int k = 0;
  const std::string digits = component->Name().substr(6);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
  if (error != std::errc() || end != digits.data() + digits.size() || k > UserMenuCount) return;
  const std::optional<TUserMenuNo> entry = UserMenuItems.NumberOf(k);
  if (!entry) return;
  FScript->RunScript(UserMenuItems[*entry].MacroFile);
  CloseMacroTextFile();
}

void TFormZelvora::UserItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TTBCustomItem*>(Sender);
  if (!item) return;
  const int n = static_cast<int>(item->Tag());
  const std::optional<TUserMenuNo> entry = UserMenuItems.NumberOf(n);
  if (!entry || n > UserMenuCount) return;
  FScript->RunScript(UserMenuItems[*entry].MacroFile);
  CloseMacroTextFile();
}
