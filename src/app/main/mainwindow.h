// The main window: a strip of a menu bar and two toolbars from which every
// other window is opened. Its creation reads the program's settings from the
// registry stand-in (the instrument presets and the recent files with them)
// and sets up what every other window relies on; its close writes them back.
// The commands (file opening by type, saving, the model windows, the three
// ways to drive the engine, the views of the engine's files, the user menu)
// are in maincommands.cpp.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/common/refineviews.h"
#include "app/editors/typedvalues.h"
#include "app/state/programstate.h"
#include "app/text/macrofunctions.h"
#include "model/filekinds.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/menus/actions.h"

class TTBDock;
class TTBToolbar;
class TTBPopupMenu;
class TTBMRUList;
class TTBItem;
class TTBCustomItem;
class TTBSubmenuItem;
class TFormPosSaver;
class TExFile;
class TFileCopy;
class TMainScript;
class TEditForm;
class TRegistryBatch;
class TRegIniFile;

// The program's arguments after the program name (the main block sets them).
void SetProgramArguments(const std::vector<std::string>& args);
const std::vector<std::string>& ProgramArguments();

// The settings under HKEY_CURRENT_USER "Software\Zelvora" as the main window
// reads them at creation: every program-wide variable of the table, the
// instrument presets, and the recent files (most recent first, at most
// NumberRecent, trimmed, empty ones skipped). Writes Version 1 and the
// database paths when they are missing. Hints is the "Show Hints" tick.
// One stored value.
struct TSettingValue {
  // Its section, name, and text.
  std::string Section, Ident, Text;
};
// What ReadConfiguration gives (see above).
struct TMainSettings {
  // The "Show Hints" tick, and the recent files, most recent first.
  bool Hints = true;
  std::vector<std::string> RecentFiles;
  // Files taken off the list in this run because they were gone.
  std::vector<std::string> DroppedRecentFiles;
  // From ReadConfiguration: every value WriteConfiguration writes, with the
  // text the store held for it then (where it held none, the text the values
  // read give).
  std::vector<TSettingValue> Values;
};
TMainSettings ReadConfiguration();
// Writes them back in the order of the main window's close. With asRead
// (what ReadConfiguration gave at start) only the values that differ from
// it, or that the store lacks, are written, and recent files opened in this
// run are merged into the list as stored now: an instance that closed
// meanwhile loses neither its values nor its recent files.
void WriteConfiguration(const TMainSettings& settings, const TMainSettings* asRead = nullptr);
// A value of the settings table as a dialog names it: compared with the
// table's names as the store compares them, without regard to ASCII case.
struct TSettingKey {
  // The section and the value's name.
  std::string Section, Ident;
};
// The program's settings store (zv_settings::TRoot) as the program writes
// it: the one holder of its key that writes. A value of the settings table
// is written only through its row, with the table's text; the values the
// table does not hold through members of their own. The table's reader and
// its close reach the store itself.
class TMainSettingsStore {
public:
  // Opens the store's key (made when missing).
  TMainSettingsStore();
  ~TMainSettingsStore();
  TMainSettingsStore(const TMainSettingsStore&) = delete;
  TMainSettingsStore& operator=(const TMainSettingsStore&) = delete;

  // Writes each key's value with the text the table gives it (the close
  // writes the same), under the name as given, in the order given. A key
  // that names no value of the table (or the fixed History count) throws
  // std::logic_error before anything after it is written.
  void Write(const std::vector<TSettingKey>& keys);
  // The paths of the phase and atom databases, which the close never writes.
  void WriteDatabases(const std::string& phases, const std::string& atoms);

private:
  friend TMainSettings ReadConfiguration();
  friend void WriteConfiguration(const TMainSettings& settings, const TMainSettings* asRead);
  TRegIniFile& Ini() { return *FIni; }

  std::unique_ptr<TRegIniFile> FIni;
};
// The recent-file list to store: the files that went to the top of `now`
// since `atStart` was read, then the stored ones not among them and not
// dropped, at most count.
std::vector<std::string> MergeRecentFiles(const std::vector<std::string>& now, const std::vector<std::string>& atStart,
                                          const std::vector<std::string>& stored, int count,
                                          const std::vector<std::string>& dropped = {});
// What a preset holds where the settings store none of its values (no title:
// it is not set).
TInstrument DefaultInstrument();
// The preset that replaces preset 1 when no title was stored for it.
TInstrument BuiltInInstrument();
// The default folder of phases.db and atoms.db: Zelvora in the user's XDG data folder.
std::string DefaultDatabaseFolder();

// The commands UpdateForm switches that are enabled for a loaded model or
// not, a RunMode and the engine binding's state (none while there is no
// binding), by their action names. Every other command is always enabled.
enum TRunState : int;
std::set<std::string> EnabledMainCommands(bool loaded, TRunMode runMode, std::optional<TRunState> engineState);

// The main window: menus, toolbars, the macro hooks and the refinement views.
class TFormZelvora : public TForm {
  ZV_CLASS(TFormZelvora)
public:
  explicit TFormZelvora(TComponent* AOwner);
  ~TFormZelvora() override;

  // Enables and disables the commands from the model and RunMode.
  void UpdateForm();
  // Opens a file by its kind.
  void ProcessFile(const std::string& fileName);
  // The File Open dialog (with the save question for a changed model first);
  // false when that question was cancelled.
  bool OpenFile();
  // The save question for a changed model, then an open dialog with the
  // filter whose file goes to ProcessFile (File > Import, Quick Start).
  void OpenAFile(const TFileFilter& filter);
  // Save, and ModelChanged cleared when the file was written.
  void SaveInputFile();
  // The "Save Input File?" question (or another in its place) for a
  // changed model: false when the user cancelled or a Yes did not save. A
  // stepped run of the refinement window asks about its refined values
  // first, and the open model windows settle their edits.
  bool QuerySaveModel(const std::string& Question = "Save Input File?");
  // The one path between the model windows and the model for every command
  // that re-reads, refines, replaces, saves or closes the model: before it,
  // HoldModelWindows has each open model window holding changes not yet
  // confirmed ask its "Keep Changes?" (the general window, which has no
  // question, keeps its edits): Yes holds the window's changes, each by the
  // object it names (this atom's x, this histogram's zero), once every value
  // of the page reads; No drops them; Cancel, or a value that does not read,
  // stops the command (false) with nothing changed. Once the model the
  // command leaves is there (the refined one, or the same), PutHeldModelWindows
  // puts the held changes into it, and each window then shows the model;
  // false, with nothing changed, when the model may not change now (a run of
  // it is open) or a value kept does not read (a message names it).
  // SettleModelWindows is the two at once, for a command that keeps the
  // model it found.
  // With CheckNow false the values kept are read only when they are put
  // (after "Save Input File?", whose No drops them unread).
  bool HoldModelWindows(bool CheckNow = true);
  // Undone names what the command leaves undone when a run of the model
  // refuses the held changes (the refusal's message ends with it).
  bool PutHeldModelWindows(const std::string& Undone = "");
  bool SettleModelWindows(const std::string& Undone = "") { return HoldModelWindows() && PutHeldModelWindows(Undone); }
  // Whether what HoldModelWindows held keeps changes (Yes, or the general
  // window's edits).
  bool HoldsChanges() const;
  // Before the model is written: what the open general window shows and
  // its OK has not stored yet goes into the model (that window has no
  // question of its own); false when it refused a number.
  bool TakeGeneralWindow();
  // Before the program ends: each window holding text nobody saved (the
  // text editors, the macro window) asks its save question; false when one
  // was cancelled or its text was not saved.
  bool QueryUnsavedText();

  // The user menu that the macro functions ADDMENU and CLEARMENU build.
  void AddUserMenu(const std::string& menu, const std::string& item, const std::string& script);
  void ClearUserMenu();
  void UserItemClick(TObject* Sender);
  // The toolbar item of user-menu entry n (1-based), nil when none.
  TTBCustomItem* UserMenuToolbarItem(TUserMenuNo n) const { return FUserItems[n]; }
  // The recent files, most recent first.
  std::vector<std::string> RecentFiles() const;
  void AddRecentFile(const std::string& fileName);
  // Takes a file that is gone off the list, for good (the stored list too).
  void DropRecentFile(const std::string& fileName);
  void TBMRUList1Click(TObject* Sender, const std::string& fileName);

  // The windows this one opens and keeps (nil until first needed).
  TEditForm* ManualEditWindow = nullptr;
  TEditForm* ResultViewWindow = nullptr;
  TEditForm* InputViewWindow = nullptr;
  TEditForm* OutputViewWindow = nullptr;

  TTBDock* TBDockZelvora;
  TTBToolbar* TBToolbarMenu;
  TTBToolbar* TBToolbarMain;
  TTBToolbar* TBToolbarRietveld;
  TTBPopupMenu* TBPopupMenu1;
  TTBItem* TBMaintoolbar;
  TTBItem* TBRietveldtoolbar;
  TTBMRUList* TBMRUList1;
  TExFile* ExFileNoWait;
  TExFile* ExFileWait;
  TFileCopy* FileCopy1;
  TOpenDialog* OpenDialog1;
  TSaveDialog* SaveDialog1;
  TPrintDialog* PrintDialog1;
  TPrinterSetupDialog* PrinterSetupDialog1;
  TFormPosSaver* FormPosSaverZelvora;
  TMainScript* SBasicMacro() const { return FScript.get(); }
  TRefineViews& Views() { return FViews; }

  TAction* actNew;
  TAction* actopen;
  TAction* actSave;
  TAction* actSaveAS;
  TAction* actClose;
  TAction* actImportGSAS;
  TAction* actImportDWBS;
  TAction* actImportFULL;
  TAction* actImportShelx;
  TAction* actExportShelx;
  TAction* actExportSir;
  TAction* actPreferences;
  TAction* actPrint;
  TAction* actPrintPreview;
  TAction* actPageSetup;
  TAction* actExit;
  TAction* EditUndo1;
  TAction* EditRedo1;
  TAction* EditCut1;
  TAction* EditCopy1;
  TAction* EditPaste1;
  TAction* actGeneral;
  TAction* actPhases;
  TAction* actHistograms;
  TAction* actSample;
  TAction* actConstraints;
  TAction* actparameters;
  TAction* actRefine;
  TAction* actManualEdit;
  TAction* actBasic;
  TAction* actQuickStart;
  TAction* actViewInput;
  TAction* actViewOutput;
  TAction* actViewBVS;
  TAction* actViewDist;
  TAction* actViewFourier;
  TAction* actViewRDF;
  TAction* HelpContents1;
  TAction* actShowHints;
  TAction* actUpdate;
  TAction* actAbout;
  TAction* actScript;

  void actNewExecute(TObject* Sender);
  void actopenExecute(TObject* Sender);
  void actSaveExecute(TObject* Sender);
  void actSaveASExecute(TObject* Sender);
  void actCloseExecute(TObject* Sender);
  void actImportGSASExecute(TObject* Sender);
  void actImportDWBSExecute(TObject* Sender);
  void actImportFULLExecute(TObject* Sender);
  void actImportShelxExecute(TObject* Sender);
  void actExportShelxExecute(TObject* Sender);
  void actExportSirExecute(TObject* Sender);
  void actPrintExecute(TObject* Sender);
  void actPrintPreviewExecute(TObject* Sender);
  void actPageSetupExecute(TObject* Sender);
  void actExitExecute(TObject* Sender);
  void EditUndo1Execute(TObject* Sender);
  void EditCut1Execute(TObject* Sender);
  void EditCopy1Execute(TObject* Sender);
  void EditPaste1Execute(TObject* Sender);
  void actRefineExecute(TObject* Sender);
  void actHistogramsExecute(TObject* Sender);
  void actSampleExecute(TObject* Sender);
  void actPhasesExecute(TObject* Sender);
  void actManualEditExecute(TObject* Sender);
  void actBasicExecute(TObject* Sender);
  void actQuickStartExecute(TObject* Sender);
  void actViewInputExecute(TObject* Sender);
  void actViewOutputExecute(TObject* Sender);
  void actViewBVSExecute(TObject* Sender);
  void actViewDistExecute(TObject* Sender);
  void actShowHintsExecute(TObject* Sender);
  // Opens the update window on the stored mirror.
  void actUpdateExecute(TObject* Sender);
  void actPreferencesExecute(TObject* Sender);
  void actAboutExecute(TObject* Sender);
  void actViewFourierExecute(TObject* Sender);
  void actViewRDFExecute(TObject* Sender);
  // Runs the script of user-menu entry k, k being the sender's name from its
  // seventh character on.
  void actScriptExecute(TObject* Sender);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void TBDockZelvoraResize(TObject* Sender);
  void TBPopupMenu1Popup(TObject* Sender);

  // Gives the macro window the main window's user menu, launchers and plot
  // windows.
  void LinkMacroWindow();

  // Before the model is closed or read anew: the windows that show it close
  // without saving their pages into it.
  void ReleaseModelWindows(bool keepPlots = false);
  // A window that holds the model or its commands, or a text view, was
  // hidden: the mode it took, if any, is given back and the commands follow.
  void WindowHidden(TCustomForm* w);

  // The actions UpdateForm switches.
  std::vector<TAction*> SwitchedCommands() const;

  // Whether the first activation with a command-line file has happened.
  bool FirstActivationDone() const { return FFirstActivation; }

private:
  // The save dialogs' folder before this window gave them its own.
  std::function<std::string()> FOtherSaveFolder;
  TAction* MakeAction(const std::string& name, const std::string& caption, const std::string& hint,
                      void (TFormZelvora::*handler)(TObject*));
  void BuildMenus();
  // Writes the model to a file; true when it was written.
  TModelFileDone WriteModel(const std::string& fileName);
  // Runs the save dialog; true when the model was written.
  bool SaveAs();
  // An importer run on a model of its own first, so a file it cannot read
  // leaves the model as it was.
  void ImportModel(const std::string& fileName, TModelFileFunction importer);
  // A data file of that kind shown in the data plot window; a file its
  // reader refuses leaves the pattern shown before.
  void ShowDataFile(const std::string& fileName, TFileKind kind);
  TEditForm* ViewWindow(TEditForm*& window, const std::string& emptyCaption);
  // A view of a file of the engine's last run of this model; what names the
  // kind of file where there is none yet.
  void ShowEngineFile(TEditForm*& window, const std::string& emptyCaption, const std::string& extension,
                      const std::string& captionPrefix, const std::string& what);
  void ExportModel(const TFileFilter& filter, bool (*exporter)(TRietveld&, const std::string&));
  // Lets the events through; false when something Held was freed meanwhile.
  [[nodiscard]] bool ProcessPending(const TLoopHold& Held);
  // Manual Edit: false when a model window's question was cancelled.
  bool StartManualEdit();
  // Hides the model windows whose commands are off while the editor holds
  // the model.
  void HideModelWindows();
  void SetUpViews();
  // True, with a message, while a script or a refinement holds the model.
  bool RefuseOpenWhileBusy();
  // True, with a message naming the command, when no model is loaded: a
  // command that needs one never does nothing without a word.
  bool RefuseWithoutModel(const std::string& command);

  bool FFirstActivation = false;
  bool FShown = false;
  // The settings as read at creation, so that the close writes only changes.
  std::unique_ptr<TMainSettings> FSettingsAsRead;
  // From the accepted close to the window's end: the close writes each
  // settings file once.
  std::unique_ptr<TRegistryBatch> FClosing;
  bool FQuitQueued = false;
  // The first activation's work (Quick Start of the command-line file) runs.
  bool FFirstWork = false;
  TTimer* FQuitTimer = nullptr;
  // The unattended run's close, once no work runs.
  void QuitWhenIdle();
  std::unique_ptr<TMainScript> FScript;
  TMacroHooks FHooks;
  TRefineViews FViews;
  // What HoldModelWindows held: per window with changes, whether they are
  // kept (Yes) or dropped (No), and the changes kept.
  struct THeldWindow {
    // The window (borrowed), whether its changes are kept, and the changes.
    TCustomForm* Window = nullptr;
    bool Keep = false;
    TTypedValues Changes;
  };
  std::vector<THeldWindow> FHeld;
  std::vector<std::string> FDroppedRecent;
  std::unique_ptr<TMacroPlotTarget> FPlotTarget;
  TArray1<TUserMenuNo, TTBCustomItem*, MaxUserMenuItems> FUserItems;
  TTBSubmenuItem* FHelpMenu = nullptr;
};

// The main window, set when it is made at start (the application owns it); nil
// before and once it is freed.
extern TFormZelvora* FormZelvora;

// The windows of the start-up list after the main window become to be had:
// each is made on the application at its first need (startupwindow.h).
void CreateStartUpWindows();

// The main block: creates the main window, makes the other start-up windows
// to be had, runs the message loop and returns the exit code.
int RunZelvora(int argc, char** argv);
