// The refinement window: starts, steps and stops engine runs, shows agreement factors and replots at a set pace.
#include "app/refine/refinewindow.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/common/savequestion.h"
#include "app/components/popupmenus.h"
#include "app/refine/patternplot.h"
#include "app/refine/watchwindow.h"
#include "app/state/programstate.h"
#include "app/text/texteditor.h"
#include "model/datafiles.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/sysinfo.h"
#include "refinement/refine.h"
#include "toolbar/items.h"
#include "toolbar/layout_store.h"
#include "toolbar/popup_menu.h"

TStartUpWindow<TRefineForm> RefineForm;

// While a run can go on, the windows it updates are repainted at most once
// in this many milliseconds: about 30 frames a second, as often as anyone
// can follow the changing figures, where a small pattern's cycles would
// otherwise repaint the plot, the watch list and this window hundreds of
// times a second and spend most of the run drawing. A repaint held back is
// done when its time is up; the run's end paints at once what still waits.
// The plot's data follow at the same pace.
int TRefineForm::RunPaintInterval = 33;

static double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ZV_CLASS_IMPL_NOPROPS(TRefineForm, TForm)

namespace {

// The tool windows' buttons are lower than the dialogs', and their check
// boxes with captions as wide as the column of the run's switches.
constexpr int kToolButtonHeight = 23;
constexpr int kToolCheckWidth = 130;

}  // namespace

// Builds the refinement window: a dock of tool windows (input file, data
// file, the run's buttons and switches, the status with agreement factors
// and progress), the timers that drive a run and refresh the plot, and the
// file dialogs.
TRefineForm::TRefineForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("RefineForm");
  SetCaption("Refine");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);
  SetClientWidth(358);
  // The docked tool windows (input, data, control, status) need all of it.
  SetMinWidth(358);
  SetMinHeight(234);
  SetClientHeight(234);
  SetKeyPreview(true);
  SetBorderIcons({biSystemMenu, biMinimize, biHelp});

  TBDockRefine = NewDock(this, this, "TBDockRefine");
  // Client widths leave room for each docked frame and drag handle (10
  // pixels): the rows, the third with two windows, fit the 358-pixel form.
  TBToolWindowInput = NewToolWindow(this, TBDockRefine, "TBToolWindowInput", "Input File input", 348, 26, 0, true);
  NewLabel(this, TBToolWindowInput, "Input:", 4, 6);
  EditInput = NewEdit(this, TBToolWindowInput, "", 44, 3, 240);
  // It shows the model the run will refine, which is opened with "Open" (or
  // any other command that opens one): a name typed here would be taken by
  // nothing.
  EditInput->SetReadOnly(true);
  ButtonInput = NewButton(this, TBToolWindowInput, "Open", 288, 2, 44, kToolButtonHeight);
  ButtonInputDrop = NewButton(this, TBToolWindowInput, "v", 332, 2, 16, kToolButtonHeight);
  RecentMenu = NewItemPopupMenu(this, [this](TObject* s) { RecentMenuPopup(s); });
  ButtonInputDrop->OnClick = [this](TObject*) {
    const TPoint p = ButtonInput->ClientToScreen(Point(0, ButtonInput->Height()));
    PopupMenuAt(RecentMenu, p.X, p.Y);
  };
  TBToolWindowData = NewToolWindow(this, TBDockRefine, "TBToolWindowData", "Data file input", 348, 26, 1, true);
  NewLabel(this, TBToolWindowData, "Data: ", 4, 6);
  EditData = NewEdit(this, TBToolWindowData, "", 44, 3, 240);
  // It shows the data file the run will read, which is chosen with "..."
  // (or comes with the model): a name typed here would be taken by nothing.
  EditData->SetReadOnly(true);
  ButtonData = NewButton(this, TBToolWindowData, "...", 288, 2, 30, kToolButtonHeight);

  TBToolWindowRefineControl =
      NewToolWindow(this, TBDockRefine, "TBToolWindowRefineControl", "Refinement Control", 134, 140, 2, false);
  ButtonStart = NewButton(this, TBToolWindowRefineControl, "&Start", 4, 4, 66, kToolButtonHeight,
                          "Push to start refinement (hotkey=F2)");
  ButtonStep = NewButton(this, TBToolWindowRefineControl, "S&tep", 4, 30, 66, kToolButtonHeight,
                         "Push to step through refinement (hotkey=F3)");
  ButtonStop = NewButton(this, TBToolWindowRefineControl, "Stop", 4, 30, 66, kToolButtonHeight);
  ButtonStop->SetVisible(false);
  ButtonFinish = NewButton(this, TBToolWindowRefineControl, "&Finish", 4, 56, 66, kToolButtonHeight,
                           "Push to finish refinement (hotkey=F4)");
  SpinEditStep = NewSpinEdit(this, TBToolWindowRefineControl, "", 76, 31, 50, 21, 0, 99);
  SpinEditStep->SetValue(1);
  SpinEditStep->SetEditorEnabled(false);
  SpinEditStep->SetHint("Enter number of steps for step refinement");
  CheckBoxAutoUpdate = NewCaptionedCheck(this, TBToolWindowRefineControl, "", "&Update", 4, 84, kToolCheckWidth,
                                         "Check to update values at the end of the refinement");
  CheckBoxWatch = NewCaptionedCheck(this, TBToolWindowRefineControl, "", "&Watch Values", 4, 102, kToolCheckWidth,
                                    "Check to see refinement parameters during the refinement");
  CheckBoxPlot = NewCaptionedCheck(this, TBToolWindowRefineControl, "", "Dynamic &Plotting", 4, 120, kToolCheckWidth,
                                   "Check for plotting");

  TBToolWindowStatus = NewToolWindow(this, TBDockRefine, "TBToolWindowStatus", "Status", 204, 140, 2, false);
  NewLabel(this, TBToolWindowStatus, "# of Histograms:", 4, 4);
  LabelHist = NewLabel(this, TBToolWindowStatus, "0", 100, 4);
  LabelHist->SetHint("Number of histograms in refinement");
  NewLabel(this, TBToolWindowStatus, "Cycle:", 4, 20);
  LabelCycle = NewLabel(this, TBToolWindowStatus, "0", 100, 20);
  LabelCycle->SetHint("Number of current refinement cycle");
  LabelNote = NewLabel(this, TBToolWindowStatus, "", 118, 20);
  NewLabel(this, TBToolWindowStatus, "Progress:", 4, 36);
  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->SetParent(TBToolWindowStatus);
  ProgressBar1->SetBounds(60, 38, 130, 14);
  ProgressBar1->SetHint("Progress of current refinement");
  FFactorLabels[0] = NewLabel(this, TBToolWindowStatus, "Rp:", 30, 56);
  FFactorLabels[1] = NewLabel(this, TBToolWindowStatus, "Rwp:", 70, 56);
  FFactorLabels[2] = NewLabel(this, TBToolWindowStatus, "c2:", 110, 56);
  CreateFactorGrid(TBToolWindowStatus);
  try {
    LoadToolbarPositionsFromRegistry(this, HKEY_CURRENT_USER, "Software\\Zelvora\\Toolbars");
  } catch (const Exception&) {
    // A store value of the wrong kind ends the restore; the windows keep
    // their designed places and the error is shown.
    if (Application) Application->HandleException(this);
  }

  // The plot follows a fast run at the pace of its repaints: fetching and
  // storing every point of the pattern on each cycle would be done mostly
  // for pictures nobody sees.
  FReplotTimer = new TTimer(this);
  FReplotTimer->SetEnabled(false);
  FReplotTimer->SetOnTimer([this](TObject*) { ReplotHeld(); });

  Timer1 = new TTimer(this);
  Timer1->SetInterval(1000);
  Timer1->SetEnabled(false);
  Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
  OpenDialog1 = new TOpenDialog(this);
  SaveDialog1 = new TSaveDialog(this);

  TBPopupMenu1 = NewDockPopupMenu(this, [this](TObject* s) { TBPopupMenu1Popup(s); });
  // Hidden only from the dock's menu, which also brings each one back.
  for (TTBToolWindow* w : {TBToolWindowInput, TBToolWindowData, TBToolWindowRefineControl, TBToolWindowStatus})
    w->SetCloseButton(false);
  TBItem1 = AddPopupItem(TBPopupMenu1, "Input box", [this](TObject*) { ToggleToolWindow(TBToolWindowInput); });
  TBItem2 = AddPopupItem(TBPopupMenu1, "Data box", [this](TObject*) { ToggleToolWindow(TBToolWindowData); });
  TBItem3 = AddPopupItem(TBPopupMenu1, "Refinement control",
                         [this](TObject*) { ToggleToolWindow(TBToolWindowRefineControl); });
  TBItem4 = AddPopupItem(TBPopupMenu1, "Status box", [this](TObject*) { ToggleToolWindow(TBToolWindowStatus); });
  TBDockRefine->SetPopupMenu(TBPopupMenu1);

  ButtonStart->OnClick = [this](TObject* s) { ButtonStartClick(s); };
  ButtonStep->OnClick = [this](TObject* s) { ButtonStepClick(s); };
  ButtonStop->OnClick = [this](TObject* s) { ButtonStopClick(s); };
  ButtonFinish->OnClick = [this](TObject* s) { ButtonFinishClick(s); };
  ButtonInput->OnClick = [this](TObject* s) { ButtonInputClick(s); };
  ButtonData->OnClick = [this](TObject* s) { ButtonDataClick(s); };
  CheckBoxPlot->OnClick = [this](TObject* s) { CheckBoxPlotClick(s); };
  CheckBoxWatch->OnClick = [this](TObject* s) { CheckBoxWatchClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  // However the window goes, the main window's commands follow at once.
  OnHide = [this](TObject*) { MainWindowHidden(this, rmRefinementWindow); };
  OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyUp(s, k, sh); };

  // Laid out for 96 pixels per inch (the factor columns start wider at 120).
  ScaleToScreen();
  // FormCreate: the toolbar layout is restored here once the tool windows can float.
}

TRefineForm::~TRefineForm() {
  try {
    SaveToolbarPositionsToRegistry(this, HKEY_CURRENT_USER, "Software\\Zelvora\\Toolbars");
  } catch (const Exception&) {
    // A settings store that cannot be written loses the layout, nothing else.
  }
  RefineForm.Forget(this);
  if (RefinePlotWindow && RefinePlotWindow->Owner() == this) RefinePlotWindow = nullptr;
  PaceRepaints(false);
}

void TRefineForm::PaceRepaints(bool On) {
  if (On == FPacing || !Application) return;
  FPacing = On;
  // A replot still held back is done where the run ends (ReplotHeld), before
  // this; anywhere else it is moot.
  if (!On && FReplotTimer) FReplotTimer->SetEnabled(false);
  Application->SetPaintInterval(On ? RunPaintInterval : 0);
}

void TRefineForm::ReplotCycle() {
  const double since = NowMs() - FReplotEnd;
  if (FPacing && since < RunPaintInterval) {
    if (!FReplotTimer->Enabled()) {
      FReplotTimer->SetInterval(static_cast<unsigned>(std::max(1.0, RunPaintInterval - since)));
      FReplotTimer->SetEnabled(true);
    }
    return;
  }
  FReplotTimer->SetEnabled(false);
  Replot();
  FReplotEnd = NowMs();
}

void TRefineForm::ReplotHeld() {
  if (!FReplotTimer || !FReplotTimer->Enabled()) return;
  FReplotTimer->SetEnabled(false);
  if (CheckBoxPlot->Checked()) Replot();
  FReplotEnd = NowMs();
}

bool TRefineForm::ProcessMessages() { return !Application || Application->ProcessMessages(TLoopHold{this}); }

std::string TRefineForm::WithoutExtension(const std::string& FileName) {
  // Only the name part's extension goes: a folder with a dot keeps its name.
  return ChangeFileExt(FileName, "");
}

void TRefineForm::UpdateAutoUpdateBox() {
  if (!Model) return;
  // The control flag that asks the engine for an updated input file.
  const bool canUpdate = Model->ControlFlag5 != 0;
  CheckBoxAutoUpdate->SetEnabled(canUpdate);
  if (!canUpdate) CheckBoxAutoUpdate->SetChecked(false);
}

bool TRefineForm::UpdateStatus(TRunButtons State) {
  SetButtons(State);
  return ProcessMessages();
}

void TRefineForm::SetButtons(TRunButtons State) {
  enum TBoxes { Disabled, Enabled, Unchanged };
  struct Row {
    TRunButtons State;
    TBoxes Boxes;
    bool Start, Step, Finish, Stop;
  };
  //                     state           boxes      Start  Step   Finish Stop (for Step)
  static const Row rows[] = {{TRunButtons::Ready, Enabled, true, false, false, false},
                             {TRunButtons::Started, Disabled, true, true, true, false},
                             {TRunButtons::CycleRunning, Disabled, false, false, false, true},
                             {TRunButtons::Stepped, Unchanged, true, true, true, false},
                             {TRunButtons::Waiting, Enabled, false, false, false, false},
                             {TRunButtons::Busy, Disabled, false, false, false, false},
                             {TRunButtons::Ended, Enabled, true, false, true, false}};
  const Row* found = std::find_if(std::begin(rows), std::end(rows), [State](const Row& r) { return r.State == State; });
  if (found == std::end(rows)) return;
  FStatus = State;
  const Row& r = *found;
  if (r.Boxes != Unchanged)
    for (TControl* c : std::initializer_list<TControl*>{EditInput, ButtonInput, ButtonInputDrop, EditData, ButtonData})
      c->SetEnabled(r.Boxes == Enabled);
  ButtonStart->SetEnabled(r.Start);
  ButtonStep->SetEnabled(r.Step);
  ButtonFinish->SetEnabled(r.Finish);
  ButtonStep->SetVisible(!r.Stop);
  ButtonStop->SetVisible(r.Stop);
  UpdateAutoUpdateBox();
}

void TRefineForm::ClearRunStatus() {
  LabelHist->SetCaption("0");
  LabelCycle->SetCaption("0");
  LabelNote->SetCaption("");
  ClearFactorGrid();
  FStatusOf = {};
}

TRefineForm::TFiguresOf TRefineForm::ModelNow() {
  return {InputFileName, Model ? Model->Serial() : 0, ModelChanged.Changes()};
}

void TRefineForm::ClearStaleRunStatus() {
  if (FFinished && !(FStatusOf == ModelNow())) ClearRunStatus();
}

void TRefineForm::ModelGoing() {
  // A run still open is of the model that goes: it ends, and nothing of it
  // stays shown. (Messages are not processed here: the model is in flux.)
  if (!FFinished && Refinement) Refinement->QuickClose();
  FFinished = true;
  FStepped = false;
  FRemaining = 0;
  PaceRepaints(false);
  ProgressBar1->SetPosition(0);
  ClearRunStatus();
  SetButtons(TrimText(InputFileName).empty() ? TRunButtons::Waiting : TRunButtons::Ready);
}

void TRefineForm::ShowModelFiles() {
  if (EditInput->Text() != InputFileName) EditInput->SetText(InputFileName);
  if (EditData->Text() != DataFileName) EditData->SetText(DataFileName);
  // With no run open, Start follows whether there is an input file.
  if (FStatus == TRunButtons::Ready || FStatus == TRunButtons::Waiting)
    SetButtons(TrimText(InputFileName).empty() ? TRunButtons::Waiting : TRunButtons::Ready);
}

void TRefineForm::CheckForm() {
  ClearStaleRunStatus();
  EditData->SetText(DataFileName);
  EditInput->SetText(InputFileName);
  if (!UpdateStatus(TrimText(EditInput->Text()).empty() ? TRunButtons::Waiting : TRunButtons::Ready)) return;
  MainUpdateForm();
}

void TRefineForm::FormShow(TObject*) {
  FFinished = true;
  CheckBoxPlot->SetChecked(RunOptions.RDPlot);
  CheckBoxWatch->SetChecked(RunOptions.RDWatch);
  CheckBoxAutoUpdate->SetChecked(true);
  RunMode = rmRefinementWindow;
  if (!Refinement) Refinement = new TRefine();
  Refinement->IDSZ = IDSZ;
  Refinement->IRS = IRS;
  Refinement->NIPOI = NIPOI;
  if (!Model) Model = new TRietveld();
  EditData->SetText(DataFileName);
  EditInput->SetText(InputFileName);
  CheckForm();
  SetFactorFirstColumnWidth(25);
  MainUpdateForm();
}

bool TRefineForm::RefuseDataFile(const std::string& FileName) {
  if (FileName.empty() || IsDataFile(FileName)) return false;
  const std::string ext = ExtractFileExt(FileName);
  ShowMessage(FileName + " is not read as a data file: the refinement reads " + DataExtensionsText() + " files, and " +
              (ext.empty() ? std::string("this file has no extension") : ext + " is none of them") + ".");
  return true;
}

void TRefineForm::ButtonStartClick(TObject*) {
  TProgramBusy busy;
  if (!Refinement || !Model) return;
  if (RefuseDataFile(DataFileName)) return;
  // The run refines the model as the model windows show it: what they hold
  // unconfirmed is asked about first, and goes into the model once a run of
  // it still open is closed.
  if (!MainHoldModelWindows()) return;
  FStepped = false;
  // A new run has made no progress yet.
  ProgressBar1->SetPosition(0);
  PaceRepaints(false);
  if (!FFinished) {
    Refinement->QuickClose();
    FFinished = true;
  }
  if (!MainPutHeldModelWindows() || !Model) {
    if (!UpdateStatus(TRunButtons::Ready)) return;
    return;
  }
  Refinement->Model = Model;
  // No data file chosen: "temp.dat". The engine looks for it in the
  // program's private work folder, never in whatever folder the program
  // runs in, where a stranger's file of that name could be.
  const std::string temp = KindFileName("temp", fkStandardData);
  const bool noneChosen = DataFileName.empty() || DataFileName == temp;
  if (DataFileName.empty()) {
    DataFileName = temp;
    EditData->SetText(DataFileName);
  }
  Refinement->DataFileName = DataFileName == temp ? zv_sysinfo::WorkFolder() + "temp" : WithoutExtension(DataFileName);
  Refinement->BaseName = TempRefine ? std::string() : WithoutExtension(InputFileName);
  if (!UpdateStatus(TRunButtons::Waiting)) return;
  Refinement->RunInputFile = InputFileName;
  // How the data file is chosen, said when the run cannot open it.
  const std::string tail = AssignDatafile ? std::string(".")
                                          : ", or tick \"Automatically assign datafile name\" in File > Preferences "
                                            "to take the data file beside the model, of the model's name.";
  Refinement->DataFileAdvice = (noneChosen ? "Choose one with the \"...\" button beside Data"
                                           : "Choose the data file with the \"...\" button beside Data") +
                               tail;
  Refinement->DataFileChosen = !noneChosen;
  Refinement->StartRefinement();
  Refinement->DataFileAdvice.clear();
  Refinement->DataFileChosen = true;
  // A failed start leaves no run open.
  FFinished = Refinement->State() != rsStarted;
  if (!UpdateStatus(Refinement->State() == rsStarted ? TRunButtons::Started : TRunButtons::Ready)) return;
  if (Refinement->LastError == reUnstable) return;
  const int n = Model->HistogramCount();
  LabelHist->SetCaption(std::to_string(n));
  LabelCycle->SetCaption("0");
  LabelNote->SetCaption("");
  FStatusOf = ModelNow();
  ResetFactorGrid(n);
  if (CheckBoxPlot->Checked()) Replot();
  if (StepOnStart && Refinement->State() == rsStarted) ButtonStepClick(this);
}

void TRefineForm::RunEngineCycle() { Refinement->RunCycle(); }

void TRefineForm::ButtonStepClick(TObject*) {
  TProgramBusy busy;
  if (!Refinement || !Model) return;
  FRemaining = SpinEditStep->Value();
  if (FRemaining <= 0) return;
  PaceRepaints(true);
  // A close asked for while the steps run (messages are processed between
  // and inside them) waits for their end: the window would otherwise close
  // the run under the loop, which would go on stepping it.
  // A window freed meanwhile (the steps end at once) is not written to.
  const TLoopHold held{this};
  struct TStepping {
    bool& Flag;
    const TLoopHold& Held;
    TStepping(bool& f, const TLoopHold& h) : Flag(f), Held(h) { Flag = true; }
    ~TStepping() {
      if (Held.Kept()) Flag = false;
    }
  };
  std::optional<TStepping> stepping(std::in_place, FStepping, held);
  bool done = false;
  while (!done) {
    Timer1->SetEnabled(true);
    if (!UpdateStatus(TRunButtons::CycleRunning)) return;
    if (FCloseAfterCycle || FFinished) {
      // A close asked for, or the run closed with its model, before this
      // cycle began: it does not run.
      Timer1->SetEnabled(false);
      if (!FFinished && !UpdateStatus(FStepped ? TRunButtons::Stepped : TRunButtons::Started)) return;
      break;
    }
    RunEngineCycle();
    Timer1->SetEnabled(false);
    // A failed cycle closed the run in the engine: nothing of it is left to
    // finish or keep.
    FFinished = Refinement->State() == rsIdle;
    FStepped = !FFinished;
    // A converged cycle still has its figures: they are the run's last.
    const bool converged = Refinement->State() == rsConverged;
    ProgressBar1->SetPosition(100);
    if (Refinement->LastError == 0) {
      const int n = Model->HistogramCount();
      for (int h = 1; h <= n; ++h) {
        // One engine call gives all three (asking for each recomputes them).
        float rp, rwp, chi2;
        Refinement->GetAgreement(h, rp, rwp, chi2);
        SetFactorRow(h, rp, rwp, chi2);
        if (!ProcessMessages()) return;
      }
      LabelCycle->SetCaption(std::to_string(Refinement->CycleCount()));
      // A window about to close shows no plot or watch it would leave behind.
      if (CheckBoxPlot->Checked() && !FCloseAfterCycle) ReplotCycle();
      if (CheckBoxWatch->Checked() && !FCloseAfterCycle) UpdateWatch();
    } else {
      done = true;
    }
    if (converged) {
      // Without a flagged parameter the engine has nothing to refine and
      // stops at once; that is not a refinement that converged.
      LabelNote->SetCaption(Model->RefinedCount() == 0 ? "nothing flagged" : "converged");
      if (!UpdateStatus(TRunButtons::Ended)) return;
      break;
    }
    if (!done) {
      if (BusyEndRequested()) FRemaining = 0;  // the program closes after the cycle
      --FRemaining;
      done = FRemaining <= 0;
    }
    if (done && !UpdateStatus(FRemaining > 0 ? TRunButtons::Ended : TRunButtons::Stepped)) return;
  }
  if (Refinement->State() == rsIdle && !UpdateStatus(TRunButtons::Ready)) return;
  Timer1->SetEnabled(false);
  // Steps can follow only in state 3; otherwise the run is over.
  if (FStatus != TRunButtons::Stepped) {
    ReplotHeld();
    PaceRepaints(false);
  }
  stepping.reset();
  if (FCloseAfterCycle) {
    FCloseAfterCycle = false;
    Close();
  }
}

void TRefineForm::ButtonStopClick(TObject*) { FRemaining = 0; }

void TRefineForm::ButtonFinishClick(TObject*) {
  TProgramBusy busy;
  if (!Refinement) return;
  // The refined model replaces the one the model windows show.
  // What the model windows hold typed is put over it once it is read.
  if (FStepped && CheckBoxAutoUpdate->Checked() && !MainHoldModelWindows()) return;
  ReplotHeld();  // the last cycle's pattern, while the engine still has it
  if (FStepped) {
    if (!UpdateStatus(TRunButtons::Waiting)) return;
    const bool update = CheckBoxAutoUpdate->Checked();
    // The binding sets its last error only on failure.
    Refinement->LastError = 0;
    Refinement->FinishRefinement(update);
    if (Refinement->State() == rsIdle) {
      if (!UpdateStatus(TRunButtons::Ready)) return;
      // The model is written back only from an updated model this close
      // wrote and that was read whole: a stale, missing or damaged one must
      // not replace the user's input file.
      const std::string updated = Refinement->BaseName + ".upd";
      if (update && Refinement->Model && Refinement->LastError == 0 && FileExists(updated)) {
        bool read = false;
        // The model is read anew in place: the editor windows let go of it.
        MainModelGoing(true);
        try {
          read = Refinement->Model->ReadInputFile(updated);
        } catch (const Exception& e) {
          ShowMessage(e.Message());
        }
        if (read) Refinement->UpdatedModelRead();
        MainPutHeldModelWindows();
        // The name may be asked for: the model it is for must still be there after.
        const TModelWatch watch;
        const std::string target = read ? UpdatedModelTarget() : std::string();
        if (read && !watch.Same()) {
          SayModelWent("the refined model was not written");
        } else if (read) {
          TModelFileDone written;
          if (!target.empty()) {
            try {
              written = WriteModelFile(target);
            } catch (const Exception& e) {
              ShowMessage(e.Message());
            }
          }
          if (written && target != InputFileName) {
            // From now on the model is this input file, not the import: the
            // run's files and its plot are this file's.
            Refinement->RunInputFile = target;
            if (RefinePlotWindow) RefinePlotWindow->SetText(target);
            EditInput->SetText(target);
            if (MainWindowLink().AddRecentFile) MainWindowLink().AddRecentFile(target);
          }
          // Written, the file holds the refined model; else the model holds
          // changes no file has, and it tells so itself.
          ModelIsFile(std::move(written));
        }
        // The plot edits, and shows the regions and points of, the histogram it plots, in the model read.
        if (RefinePlotData) {
          const int shown = RefinePlotData->Histogram();
          TRietveld* read = Refinement->Model;
          RefinePlotData->SetHistogramRef(
              read ? read->Histogram(THistogramNo::Of(shown >= 1 && shown <= read->HistogramCount() ? shown : 1))
                   : nullptr);
          if (RefinePlotWindow) {
            RefinePlotWindow->PlotBackGround();
            RefinePlotWindow->Chart1->Invalidate();
          }
        }
      }
    }
    if (!UpdateStatus(TRunButtons::Ready)) return;
  } else {
    Refinement->QuickClose();
    if (!UpdateStatus(TRunButtons::Ready)) return;
  }
  // Held values the model was not read anew for go into the model as it is.
  MainPutHeldModelWindows();
  ProgressBar1->SetPosition(0);
  FFinished = true;
  PaceRepaints(false);
  // The figures are the run's, and the model read back is what it made.
  FStatusOf = ModelNow();
}

std::string TRefineForm::UpdatedModelTarget() {
  if (InputFileName.empty()) return std::string();
  // Another program's file (or a data file) is never replaced by an input file.
  if (GetFileKind(InputFileName) == fkInput) return InputFileName;
  const std::string proposed = ChangeFileExt(InputFileName, "." + KindExtension(fkInput));
  if (!FileExists(proposed)) return proposed;
  SaveDialog1->Filter = KindFilter(fkInput);
  SaveDialog1->FileName = proposed;
  // The dialog gives the name the input files' extension.
  if (!SaveDialog1->Execute()) return std::string();
  return SaveDialog1->FileName;
}

void TRefineForm::Timer1Timer(TObject*) {
  if (Refinement) ProgressBar1->SetPosition(Refinement->GetProgress());
}

void TRefineForm::Replot() {
  TProgramBusy busy;
  if (!Refinement || Refinement->State() == rsNew || Refinement->State() == rsIdle || !Refinement->Model) return;
  if (!RefinePlotData) RefinePlotData = new TPlotData();
  if (!ProcessMessages()) return;
  if (!RefinePlotWindow) RefinePlotWindow = new TPlotForm(this);
  int h = static_cast<int>(RefinePlotWindow->Tag());
  if (h < 1 || h > Refinement->Model->HistogramCount()) h = 1;
  RefinePlotWindow->SetTag(h);
  RefinePlotData->SetHistogramRef(Refinement->Model->Histogram(THistogramNo::Of(h)));
  Refinement->GetPlot(*RefinePlotData, h);
  RefinePlotWindow->PlotData = RefinePlotData;
  // The caption names the model shown, whichever window plotted before.
  RefinePlotWindow->SetText(Refinement->RunInputFile.empty() ? std::string("Plot") : Refinement->RunInputFile);
  RefinePlotWindow->Plot();
  // The user goes on in this window (Step, Stop, their Alt keys): the plot
  // shows beside it.
  RefinePlotWindow->ShowWithoutFocus();
}

void TRefineForm::UpdateWatch() {
  if (!Refinement || !Refinement->Model) return;
  const TRietveld& model = *Refinement->Model;
  const int n = model.RefinedCount();
  FormWatch->SetParameterCount(n);
  FormWatch->SetWidth(FormWatch->GridWidth() + 3);
  FormWatch->ShowWithoutFocus();
  // A run of another model (or of this one before it was read anew) has
  // values that are not this model's.
  const bool values = Refinement->IsLoaded() && Refinement->RunIsOf(&model);
  for (int i = 1; i <= n; ++i) {
    const TParameter& p = *At(model.Parameters.Refined, i - 1);
    if (!values) {
      FormWatch->SetParameterName(i, model.RefinedParameterName(i));
      continue;
    }
    FormWatch->SetParameterRow(i, model.RefinedParameterName(i), Refinement->GetParameterValue(p.Address),
                               Refinement->GetParameterError(p.Address));
  }
}

void TRefineForm::CheckBoxPlotClick(TObject*) {
  if (!Refinement) return;
  if (CheckBoxPlot->Checked()) Replot();
  else if (RefinePlotWindow) RefinePlotWindow->Close();
}

void TRefineForm::CheckBoxWatchClick(TObject*) {
  if (!Refinement) return;
  if (CheckBoxWatch->Checked() && Refinement->State() != rsNew) UpdateWatch();
  else if (FormWatch.Made() && FormWatch->Visible()) FormWatch->Close();
}

void TRefineForm::ButtonInputClick(TObject*) {
  OpenDialog1->InitialDir = InputFileName.empty() && DataFileName.empty() ? StartUpDirectory : std::string();
  OpenDialog1->FileName = InputFileName;
  OpenDialog1->Filter = KindFilter(fkInput);
  if (!OpenDialog1->Execute()) return;
  // A script or a refinement running now holds the model the file would replace.
  if (ProgramBusy()) {
    ShowMessage("The model is in use by a running refinement or macro; open a file when that has ended.");
    return;
  }
  // Changes nobody saved go only after the question File > Open asks.
  if (!MayReplaceModel()) return;
  const std::string file = OpenDialog1->FileName;
  if (RefinePlotData) RefinePlotData->SetHistogramRef(nullptr);
  // Read aside first: a file that is refused leaves the open model, and the
  // name it is saved under, as they were.
  TModelFileDone read;
  try {
    read = ReadModelSafely(file);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
  if (read) {
    ModelIsFile(std::move(read));
    EditInput->SetText(file);
    DataFileFollowsModel(file, Model->ReadFormat);
    EditData->SetText(DataFileName);
    if (MainWindowLink().AddRecentFile) MainWindowLink().AddRecentFile(file);
  }
  CheckForm();
}

void TRefineForm::ButtonDataClick(TObject*) {
  if (InputFileName.empty() && DataFileName.empty()) OpenDialog1->InitialDir = StartUpDirectory;
  else if (DataFileName.empty()) OpenDialog1->InitialDir = ExtractFilePath(InputFileName);
  else OpenDialog1->InitialDir.clear();
  OpenDialog1->FileName = DataFileName;
  OpenDialog1->Filter = DataFilter();
  if (!OpenDialog1->Execute()) return;
  // A file of another kind would be looked for under the model's own data
  // extension: the user is told why the file picked is not taken.
  if (RefuseDataFile(TrimText(OpenDialog1->FileName))) return;
  EditData->SetText(OpenDialog1->FileName);
  DataFileName = TrimText(EditData->Text());
  if (Model) Model->ReadFormat = FormatForDataKind(GetFileKind(DataFileName), Model->ReadFormat);
  CheckForm();
}

void TRefineForm::FormKeyUp(TObject*, uint16_t& Key, TShiftState) {
  // A key does what its button does only while the button can be pressed,
  // so F2 never restarts the engine under a running cycle.
  switch (Key) {
    case VK_ESCAPE: Close(); break;
    case VK_F2:
      if (ButtonStart->Enabled()) ButtonStartClick(this);
      break;
    case VK_F3:
      if (ButtonStep->Enabled() && ButtonStep->Visible()) ButtonStepClick(this);
      break;
    case VK_F4:
      if (ButtonFinish->Enabled()) ButtonFinishClick(this);
      break;
    default: break;
  }
}

void TRefineForm::TBPopupMenu1Popup(TObject*) {
  TBItem1->SetChecked(TBToolWindowInput->Visible());
  TBItem2->SetChecked(TBToolWindowData->Visible());
  TBItem3->SetChecked(TBToolWindowRefineControl->Visible());
  TBItem4->SetChecked(TBToolWindowStatus->Visible());
}

void TRefineForm::RecentMenuPopup(TObject*) {
  RecentMenu->Items()->Clear();
  if (!MainWindowLink().RecentFiles) return;
  for (const std::string& file : MainWindowLink().RecentFiles())
    AddPopupItem(RecentMenu, file, [file](TObject*) {
      if (MainWindowLink().OpenRecentFile) MainWindowLink().OpenRecentFile(file);
    });
}

void TRefineForm::ToggleToolWindow(TTBToolWindow* Window) { Window->SetVisible(!Window->Visible()); }

void TRefineForm::FormActivate(TObject*) {
  ClearStaleRunStatus();
  UpdateAutoUpdateBox();
}

void TRefineForm::FormDeactivate(TObject*) {
  if (Visible()) LastActiveControl = ActiveControl();
}

void TRefineForm::FormCloseQuery(TObject*, bool& CanClose) {
  // The binding must not be closed under running steps: they end after the
  // cycle that runs, as with Stop, and the window closes then.
  if (FStepping) {
    FRemaining = 0;
    FCloseAfterCycle = true;
    CanClose = false;
    return;
  }
  CanClose = KeepRefinedValues();
}

bool TRefineForm::KeepRefinedValues() {
  if (FFinished || !FStepped || !Refinement || !Refinement->HoldsRefinedValues() || !CheckBoxAutoUpdate->Enabled() ||
      !CheckBoxAutoUpdate->Checked())
    return true;
  const int cycles = Refinement->CycleCount();
  switch (AskBeforeLoss("Keep the refined values of the open refinement (" + std::to_string(cycles) +
                        (cycles == 1 ? " cycle" : " cycles") +
                        ")? Yes finishes it and takes them into the model, No ends it without them.")) {
    case mrYes: ButtonFinishClick(this); return FFinished;
    case mrNo: ModelGoing(); return true;
    default: return false;
  }
}

void TRefineForm::FormClose(TObject*, TCloseAction& Action) {
  ReplotHeld();
  if (!FFinished && Refinement) {
    Refinement->QuickClose();
    FFinished = true;
  }
  PaceRepaints(false);
  if (TFormWatch* w = FormWatch.Made()) w->Hide();
  LastActiveControl = nullptr;
  Action = caHide;
}
