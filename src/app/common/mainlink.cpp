// The hooks the main window sets for the other windows, and the calls through them that do nothing while unset.
#include "app/common/mainlink.h"

#include "app/state/programstate.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/dialogscope.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/controls.h"
#include "refinement/refine.h"

TMainWindowLink& MainWindowLink() {
  static TMainWindowLink link;
  return link;
}

namespace {
int BusyCount = 0;
bool EndRequested = false;
}  // namespace

TProgramBusy::TProgramBusy() { ++BusyCount; }

TProgramBusy::~TProgramBusy() {
  // Busy scopes nest (a script runs a refinement): a close asked for meanwhile waits for the outermost to end.
  if (--BusyCount > 0 || !EndRequested) return;
  EndRequested = false;
  if (MainWindowLink().BusyEnded) MainWindowLink().BusyEnded();
}

bool ProgramBusy() { return BusyCount > 0; }

void RequestBusyEnd() { EndRequested = BusyCount > 0; }

bool BusyEndRequested() { return EndRequested; }

void MainUpdateForm() {
  if (MainWindowLink().UpdateForm) MainWindowLink().UpdateForm();
}

void MainWindowHidden(TCustomForm* Window, TRunMode Taken) {
  if (MainWindowLink().WindowHidden) {
    MainWindowLink().WindowHidden(Window);
    return;
  }
  if (RunMode == Taken) RunMode = rmIdle;
}

void MainModelGoing(bool keepPlots) {
  if (MainWindowLink().ModelGoing) MainWindowLink().ModelGoing(keepPlots);
}

bool MayReplaceModel() {
  if (!Model || !Model->Loaded) return true;
  // Nobody can be asked (no dialog handler): a changed model is kept rather than dropped unasked.
  if (!DialogsAnswered() || !MainWindowLink().QuerySaveModel) return !ModelChanged;
  // Asked also of an unchanged model: a window may hold edits not yet in it.
  return MainWindowLink().QuerySaveModel();
}

bool RefuseModelEditDuringRun(const std::string& Undone) {
  if (!Refinement || !Model) return false;
  const int state = Refinement->State();
  const bool open = state == rsStarted || state == rsCycleDone || state == rsConverged || state == rsInEngineCall;
  if (!open || !Refinement->RunIsOf(Model)) return false;
  ShowMessage(
      "The model was not changed: a refinement of it is open, and its Finish would bring back the model "
      "it started from over this change. Finish the refinement (or close the Refine window), then make "
      "the change." +
      (Undone.empty() ? std::string() : " " + Undone));
  return true;
}

TRefine* RunToAnalyse(const std::string& What) {
  if (Refinement && Refinement->IsLoaded() && Refinement->State() != rsNew && Refinement->RunIsOf(Model))
    return Refinement;
  const std::string model =
      Model && Model->Loaded && !InputFileName.empty() ? ExtractFileName(InputFileName) : std::string("the model");
  ShowMessage(What + " comes from the refinement engine's run of the open model, and " + model +
              " has none since it was read: refine it first (Rietveld > Refine, Start).");
  return nullptr;
}

bool MainSettleModelWindows() { return !MainWindowLink().SettleModelWindows || MainWindowLink().SettleModelWindows(); }

bool MainHoldModelWindows() { return !MainWindowLink().HoldModelWindows || MainWindowLink().HoldModelWindows(); }

bool MainPutHeldModelWindows() {
  return !MainWindowLink().PutHeldModelWindows || MainWindowLink().PutHeldModelWindows();
}

TModelFileDone::TModelFileDone(bool done, const std::string& fileName, bool holdsTheModel)
    : FSerial(done && Model ? Model->Serial() : 0),
      FFileName(done ? fileName : std::string()),
      FImage(done && Model && holdsTheModel ? Model->FileImage() : std::nullopt),
      FHoldsTheModel(holdsTheModel) {}

void ModelIsFile(TModelFileDone&& done) {
  const TModelFileDone taken = std::move(done);
  if (!taken || !Model || Model->Serial() != taken.FSerial) return;
  InputFileName = taken.FFileName;
  if (taken.FHoldsTheModel) ModelChanged.SetSaved(taken.FImage);
  else ModelChanged.SetNoFile();
  MainUpdateForm();
}

void ModelHasNoFile() {
  InputFileName.clear();
  ModelChanged.SetNoFile();
  MainUpdateForm();
}

TModelFileDone ReadModelSafely(const std::string& fileName, bool keepPlots) {
  // A trial read first: a file that fails must leave the current model and its windows untouched.
  try {
    TRietveld trial;
    if (!trial.ReadInputFile(fileName)) return {};
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return {};
  }
  // The model is read anew in place: no window goes on showing the old one.
  MainModelGoing(keepPlots);
  if (!Model) Model = new TRietveld();
  // The file read cleanly once; its notes are not shown a second time.
  TDialogScope quiet;
  return TModelFileDone(Model->ReadInputFile(fileName), fileName, true);
}

TModelFileDone ReadModelWith(bool (*reader)(TRietveld& model, const std::string& fileName),
                             const std::string& fileName) {
  if (!Model) Model = new TRietveld();
  return TModelFileDone(reader(*Model, fileName), fileName, false);
}

TModelFileDone WriteModelFile(const std::string& fileName) {
  return TModelFileDone(Model && Model->WriteInputFile(fileName), fileName, true);
}

TModelWatch::TModelWatch() : FModel(Model), FSerial(Model ? Model->Serial() : 0) {}

bool TModelWatch::Same() const { return Model == FModel && (!Model || Model->Serial() == FSerial); }

void SayModelWent(const std::string& outcome) {
  ShowMessage("The model was closed or replaced while the dialog was open: " + outcome + ".");
}

namespace {
// Hears of the last active control's end through the layer's free
// notification and makes LastActiveControl forget it.
class TLastActiveWatcher : public TComponent {
public:
  TLastActiveWatcher() : TComponent(nullptr) {}

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == static_cast<TControl*>(LastActiveControl)) LastActiveControl.Forget();
  }
};

TLastActiveWatcher* Watcher() {
  // Never freed: controls may end after static destructors have run.
  static auto* watcher = new TLastActiveWatcher();
  return watcher;
}

void WatchLastActive(TControl* Old, TControl* New) {
  if (Old) Old->RemoveFreeNotification(Watcher());
  if (New) New->FreeNotification(Watcher());
}

const bool WatchInstalled = (LastActiveControlWatch = &WatchLastActive, true);
}  // namespace

void SetLastActiveControl(TControl* Control) {
  (void)WatchInstalled;  // used here so that the watch's installer is never dropped from the program
  LastActiveControl = Control;
}

TControl* GetLastActiveControl() { return LastActiveControl; }

void SayWherePrinted() {
  const std::string& file = Printer()->PrintedFile();
  if (!file.empty()) ShowMessage("There is no printer: the document was written to " + file + ".");
}
