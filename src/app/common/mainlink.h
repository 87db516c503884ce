// What the other windows call on the main window, kept behind hooks so that
// they stand without it: the main window sets them when it is created and
// clears them when it goes. An unset hook does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TCustomForm;
enum TRunMode : int;

// What the other windows may call of the main window; the main window fills it.
// An empty function does nothing.
struct TMainWindowLink {
  // Enables the main window's commands from the model and RunMode.
  std::function<void()> UpdateForm;
  // Puts a file at the top of the recent-file list.
  std::function<void(const std::string&)> AddRecentFile;
  // The recent-file list, most recent first.
  std::function<std::vector<std::string>()> RecentFiles;
  // What a click on an entry of the recent-file list does.
  std::function<void(const std::string&)> OpenRecentFile;
  // Called when the last busy piece of work ends after the program's close
  // was asked for during it.
  std::function<void()> BusyEnded;
  // The model is about to be closed or read anew in place: the windows that
  // show it close, so that none of them works on a model that is gone.
  std::function<void(bool keepPlots)> ModelGoing;
  // The question File > Open asks about a changed model ("Save Input
  // File?"): false when it was cancelled or a Yes did not save.
  std::function<bool()> QuerySaveModel;
  // The main window's one path between the model windows and the model
  // (HoldModelWindows, PutHeldModelWindows, SettleModelWindows of
  // mainwindow.h).
  std::function<bool()> SettleModelWindows;
  std::function<bool()> HoldModelWindows;
  std::function<bool()> PutHeldModelWindows;
  // A window that holds the model or its commands for a while (the manual
  // editor, the macro window, the refinement window) or one shown beside
  // them (a text view) was hidden.
  std::function<void(TCustomForm*)> WindowHidden;
};

// Work that processes messages while it holds the model, the engine binding
// or a window of the main window (a script, a refinement's cycles, a plot)
// counts itself for its lifetime, so that the program's close, which frees
// them all, waits for its end.
class TProgramBusy {
public:
  // Counts the work for the object's lifetime; scopes nest.
  TProgramBusy();
  ~TProgramBusy();
  TProgramBusy(const TProgramBusy&) = delete;
  TProgramBusy& operator=(const TProgramBusy&) = delete;
};
// Whether some work is counted now.
bool ProgramBusy();
// Asked for by the program's close while work goes on: loops end at their
// next chance, and the last piece of work to end calls BusyEnded.
void RequestBusyEnd();
bool BusyEndRequested();

// The program's one link.
TMainWindowLink& MainWindowLink();

// Calls the main window's UpdateForm when it is linked.
void MainUpdateForm();
// Every such window calls it when it is hidden, however it was closed (its
// own command, the close box, a key, or a Hide of the program's): the main
// window takes back the RunMode the window took, if it took one, and its
// model commands follow. Without the main window, a window that took mode
// gives it back.
void MainWindowHidden(TCustomForm* Window, TRunMode Taken);
// Calls the main window's ModelGoing when it is linked.
void MainModelGoing(bool keepPlots = false);
// Before other than the main window's own commands (a macro, the
// refinement window, the editor) read another model over one with changes
// nobody saved: the question File > Open asks. True when the model may go.
// When nobody answers dialogs (an unattended run) the changes are kept and
// the answer is false; so it is without the main window, which saves.
bool MayReplaceModel();
// Before other than the main window's own commands hide the model windows
// or read the model anew (the editor's refine and save, a macro's UPDATE, the
// refinement window's Finish): the open model windows settle the edits they
// hold. False when one was cancelled, and the command then stops; true
// without the main window.
bool MainSettleModelWindows();
// Before a command reads the refined model of a run over the one the model
// windows show (the refinement window's Finish with Update, a macro's
// UPDATE) or starts a run: each window holding changes asks its "Keep
// Changes?"; the changes a Yes keeps are held, each by the object it names
// (false when one was cancelled or a value does not read, and the command
// then stops with nothing changed). MainPutHeldModelWindows, once the model
// the command leaves is there, puts them into it, over the refined values of
// only what the user changed; false, with nothing changed, while a run of the
// model is open.
bool MainHoldModelWindows();
bool MainPutHeldModelWindows();
class TRietveld;
class TModelFileDone;
// Reads an input file into Model (created when missing) only when it can be
// read: the file is tried on a model of its own first, so a file with errors
// leaves the model as it was (the reader reports the errors). True when
// Model holds the file. With keepPlots the refinement's plot and watch stay
// (their owner binds them to the model read).
TModelFileDone ReadModelSafely(const std::string& fileName, bool keepPlots = false);
// Model read from a file by another program's reader (an import), or
// written as an input file; the reader's or writer's exceptions pass. A
// model of a command's own (a trial read, a scratch copy) is read or written
// by its own calls, which give no TModelFileDone.
TModelFileDone ReadModelWith(bool (*reader)(TRietveld& model, const std::string& fileName),
                             const std::string& fileName);
TModelFileDone WriteModelFile(const std::string& fileName);
// A read of Model from a file or a write of it that was done, tied to that
// model and that file: only the reads and writes above make one, and it is
// what ModelIsFile takes, so that no command marks the model as a file it
// neither read nor wrote (a default one is a failure), nor as the file of
// another model's write. It holds what the file holds, the model's text as
// read or written, so that one kept past an edit marks the model as that
// file with the edit still unsaved. It is moved, never copied: ModelIsFile
// takes it whole, and what was moved from marks nothing.
class TModelFileDone {
public:
  TModelFileDone() = default;
  TModelFileDone(TModelFileDone&& other) noexcept { *this = std::move(other); }
  TModelFileDone& operator=(TModelFileDone&& other) noexcept {
    FSerial = std::exchange(other.FSerial, 0);
    FFileName = std::move(other.FFileName);
    FImage = std::exchange(other.FImage, std::nullopt);
    FHoldsTheModel = other.FHoldsTheModel;
    return *this;
  }
  TModelFileDone(const TModelFileDone&) = delete;
  TModelFileDone& operator=(const TModelFileDone&) = delete;
  // Whether the read or write succeeded.
  explicit operator bool() const { return FSerial != 0; }
  const std::string& FileName() const { return FFileName; }

private:
  TModelFileDone(bool done, const std::string& fileName, bool holdsTheModel);
  friend TModelFileDone ReadModelSafely(const std::string& fileName, bool keepPlots);
  friend TModelFileDone ReadModelWith(bool (*reader)(TRietveld& model, const std::string& fileName),
                                      const std::string& fileName);
  friend TModelFileDone WriteModelFile(const std::string& fileName);
  friend void ModelIsFile(TModelFileDone&& done);

  // The Serial of the model read or written (0: none), which a model read
  // or made since has not.
  uint64_t FSerial = 0;
  std::string FFileName;
  // The input file the model was read from or written as (FileImage then).
  std::optional<std::string> FImage;
  // Whether the file holds the model as a save of it would: an input file
  // read or written. Another program's file the model was imported from
  // does not: the import is work no file of the model's own holds yet.
  bool FHoldsTheModel = false;
};
// The one way the model's changes are counted from: whoever reads the
// model from a file the program then names, or writes it to one, gives
// ModelIsFile what the read or write returned (nothing happens for a failed
// one, nor for one of a model the program has replaced since). The model
// becomes that file, the one the program names; read from or written to an
// input file it counts as changed from what the file held then (an edit
// made since the read or write stays unsaved), imported from another
// program's file it counts as changed until it is saved, as a new model
// does (ModelHasNoFile), so that nothing lets it go without the question.
void ModelIsFile(TModelFileDone&& done);
void ModelHasNoFile();

// An edit of the model while a refinement of it is open (started and not
// finished) is refused with a message: the run refines the model as it was
// at its start, and Finish brings that model back. True when refused; the
// window that asked keeps what was typed. Undone, when given, ends the
// message with what the command that asked therefore left undone ("The
// input file was not saved.").
bool RefuseModelEditDuringRun(const std::string& Undone = "");

class TRefine;
// The engine's run of the model open now, which the analyses (the Fourier
// map, the radial distribution) are computed from. Without one (the model
// was not refined since it was read, or the run is another model's) the
// analysis (What: "The Fourier map") is refused with a message that says so
// and what to do: nullptr then.
TRefine* RunToAnalyse(const std::string& What);

// The model as a command found it before it showed a dialog: work that runs
// meanwhile (a queued close, a script) may free the model or read another
// into it, and what the dialog was asked for is then not for the model there
// is now.
class TModelWatch {
public:
  // Notes the model now (none included).
  TModelWatch();
  // Whether Model is still the model it was: neither freed nor replaced.
  bool Same() const;

private:
  TRietveld* FModel;
  uint64_t FSerial;
};
// Tells the user that a command found its model gone after its dialog, and
// what it therefore left undone ("a.inp was not written").
void SayModelWent(const std::string& outcome);

class TControl;
// LastActiveControl for the windows whose units do not read the model's
// headers.
void SetLastActiveControl(TControl* Control);
TControl* GetLastActiveControl();

// After a print command: when the document went to a file (there is no
// printer), the user is told which.
void SayWherePrinted();
