// The common dialogs as components (open, save, colour, font, print, printer
// set-up, find, replace, folder selection). Execute asks the common-dialog handler: the
// program's handler shows the window system's dialogs (InstallPlatformDialogs,
// called by Application->Initialize), a test installs its own that fills in
// the dialog's fields and answers. With no handler, Execute writes a line to
// standard error and answers false, so nothing waits for a person.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/graphics.h"
#include "platform/rtl/filefilter.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/classes.h"

// Which standard dialog a TCommonDialog is (the test handler tells them apart by it).
enum TCommonDialogKind {
  cdOpen,
  cdSave,
  cdColor,
  cdFont,
  cdPrint,
  cdPrinterSetup,
  cdFind,
  cdReplace,
  cdSelectDirectory
};

// The base of the standard dialogs: Execute shows the dialog (or asks the
// test handler) and keeps what the user chose.
class TCommonDialog : public TComponent {
  ZV_CLASS(TCommonDialog)
public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  virtual TCommonDialogKind Kind() const = 0;
  // True when the user confirmed.
  virtual bool Execute();
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int v) { FHelpContext = v; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

protected:
  // The help topic the dialog's Help button shows (0: none).
  int FHelpContext = 0;
};

// Answers Execute; returns whether the dialog was confirmed.
using TCommonDialogHandler = std::function<bool(TCommonDialog* Dialog)>;
TCommonDialogHandler SetCommonDialogHandler(TCommonDialogHandler Handler);
// Installs the window system's dialogs behind the dialog service and the
// common dialogs, and the desktop's sound behind Beep, where no handler is
// installed yet.
void InstallPlatformDialogs();
// The extension a file dialog's filter gives a name typed without one: the
// first pattern that names one ("*.xml" but not "*.*") of the entry chosen
// (FilterIndex, 1-based); where that names none (any file), AnyFile (the
// filter's own, TFileFilter::AnyFileExtension) or else the first such
// pattern of the filter's entries. Empty when none is found.
std::string FilterExtension(const std::string& Filter, TFilterEntry FilterIndex,
                            const std::string& AnyFile = std::string());
// What a save dialog saves for the name typed into it: the file and the
// entry of the filter (1-based) that names its kind. The name is taken
// whole, completed by the chosen entry's extension alone, and only where it
// does not end with one of that entry's extensions (in any case): "data.v2"
// with "Comma (*.csv)" chosen is "data.v2.csv", "model." is "model.inp". A
// name that ends with the extension of another entry keeps it, and that
// entry is chosen ("other.xml" with "Comma" chosen is an XML file); with
// any file chosen a name with an extension is taken as typed and one
// without gets FilterExtension's. A folder (a name ending in "/") is taken as
// typed; ".hidden" has no extension.
struct TSaveDialogChoice {
  std::string FileName;
  TFilterEntry FilterIndex = 1;
};
TSaveDialogChoice SaveDialogChoice(const std::string& Typed, const std::string& Filter, TFilterEntry FilterIndex,
                                   const std::string& AnyFile = std::string());
// A file dialog's filter ("Name|*.a;*.b|...") as the window system's dialog
// is given it: "Name (*.a *.b);;...", the patterns in every name's
// parentheses being the ones the files are matched with.
std::string PlatformFileFilter(const std::string& Filter);

// Options of the file dialogs (TOpenDialog::Options). A save dialog always
// asks before its save replaces a file that is there: no option turns that off.
enum TOpenOption {
  ofReadOnly,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
using TOpenOptions = TEnumSet<TOpenOption>;

// Choosing a file (or several) to open: filter, start folder, options.
class TOpenDialog : public TCommonDialog {
  ZV_CLASS(TOpenDialog)
public:
  explicit TOpenDialog(TComponent* AOwner);
  TCommonDialogKind Kind() const override { return cdOpen; }
  bool Execute() override;
  std::string FileName;
  // The chosen files (several with ofAllowMultiSelect).
  TStringList* Files() { return &FFiles; }
  // "Text files (*.txt)|*.txt|All files (*.*)|*.*", made only by the tables
  // that know the files (filefilter.h).
  TFileFilter Filter;
  TFilterEntry FilterIndex = 1;
  // The extension a save gives a name typed without one, always the one
  // Filter and FilterIndex give (FilterExtension): it cannot be set apart.
  std::string DefaultExt() const;
  // A save dialog's FileName and FilterIndex, once it was confirmed, are what
  // SaveDialogChoice makes of the name typed and the entry chosen.
  std::string InitialDir;
  std::string Title;
  TOpenOptions Options = {ofHideReadOnly, ofEnableSizing};
  TNotifyEvent OnTypeChange;
  TNotifyEvent OnSelectionChange;

private:
  TStringList FFiles;
};

// Where a save dialog opens when its FileName names no folder and its
// InitialDir is empty: the folder of the work being saved, as the program
// says it (its model's); empty, or none set, the window system's choice.
// While such a dialog runs its InitialDir is that folder. Returns the
// previous one.
std::function<std::string()> SetSaveFolder(std::function<std::string()> Folder);

// Choosing a file name to save to.
class TSaveDialog : public TOpenDialog {
  ZV_CLASS(TSaveDialog)
public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  TCommonDialogKind Kind() const override { return cdSave; }
};

// Options of the colour dialog.
enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TEnumSet<TColorDialogOption>;

// Choosing a colour, with the user's custom colours.
class TColorDialog : public TCommonDialog {
  ZV_CLASS(TColorDialog)
public:
  explicit TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TCommonDialogKind Kind() const override { return cdColor; }
  TColor Color = clBlack;
  // Up to 16 entries "ColorA=RRGGBB" .. "ColorP=RRGGBB" (hexadecimal $BBGGRR
  // order as the class library writes them); kept when the user confirms.
  TStringList* CustomColors() { return &FCustomColors; }
  TColorDialogOptions Options;

private:
  TStringList FCustomColors;
};

// Options of the font dialog.
enum TFontDialogOption {
  fdAnsiOnly,
  fdTrueTypeOnly,
  fdEffects,
  fdFixedPitchOnly,
  fdForceFontExist,
  fdNoFaceSel,
  fdNoOEMFonts,
  fdNoSimulations,
  fdNoSizeSel,
  fdNoStyleSel,
  fdNoVectorFonts,
  fdShowHelp,
  fdWysiwyg,
  fdLimitSize,
  fdScalableOnly,
  fdApplyButton
};
using TFontDialogOptions = TEnumSet<TFontDialogOption>;

// Choosing a font: face, size, style and colour.
class TFontDialog : public TCommonDialog {
  ZV_CLASS(TFontDialog)
public:
  explicit TFontDialog(TComponent* AOwner);
  TCommonDialogKind Kind() const override { return cdFont; }
  TFont* Font() { return FFont.get(); }
  void SetFont(const TFont* v) { FFont->Assign(v); }
  TFontDialogOptions Options = {fdEffects};
  int MinFontSize = 0;
  int MaxFontSize = 0;
  TNotifyEvent OnApply;

private:
  std::unique_ptr<TFont> FFont;
};

// Which pages to print, and the print dialog's options.
enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
using TPrintDialogOptions = TEnumSet<TPrintDialogOption>;

// Choosing a printer, copies and pages before printing.
class TPrintDialog : public TCommonDialog {
  ZV_CLASS(TPrintDialog)
public:
  explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TCommonDialogKind Kind() const override { return cdPrint; }
  int Copies = 1;
  bool Collate = false;
  int FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
  TPrintRange PrintRange = prAllPages;
  bool PrintToFile = false;
  TPrintDialogOptions Options;
};

// The printer's own settings (paper, orientation).
class TPrinterSetupDialog : public TCommonDialog {
  ZV_CLASS(TPrinterSetupDialog)
public:
  explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TCommonDialogKind Kind() const override { return cdPrinterSetup; }
};

// Options of the find and replace dialogs: direction, case, whole words, what
// the dialog shows, and which button was pressed.
enum TFindOption {
  frDown,
  frFindNext,
  frHideMatchCase,
  frHideWholeWord,
  frHideUpDown,
  frMatchCase,
  frDisableMatchCase,
  frDisableUpDown,
  frDisableWholeWord,
  frReplace,
  frReplaceAll,
  frWholeWord,
  frShowHelp
};
using TFindOptions = TEnumSet<TFindOption>;

// A modeless dialog: Execute shows it and returns true; pressing its buttons
// fires OnFind (and OnReplace) with Options telling which button.
class TFindDialog : public TCommonDialog {
  ZV_CLASS(TFindDialog)
public:
  explicit TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  ~TFindDialog() override;
  TCommonDialogKind Kind() const override { return cdFind; }
  bool Execute() override;
  void CloseDialog();
  bool Showing() const { return FShowing; }
  std::string FindText;
  TFindOptions Options = {frDown};
  TNotifyEvent OnFind;
  // What the dialog's buttons do (the real dialog and tests call these).
  void FindNextPressed();

protected:
  // Whether the modeless dialog shows now.
  bool FShowing = false;
};

// The modeless find dialog with a replacement text.
class TReplaceDialog : public TFindDialog {
  ZV_CLASS(TReplaceDialog)
public:
  explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}
  TCommonDialogKind Kind() const override { return cdReplace; }
  std::string ReplaceText;
  TNotifyEvent OnReplace;
  void ReplacePressed(bool All);
};

// Options of the folder dialog: a folder typed may be made, is made, after asking.
enum TSelectDirOpt { sdAllowCreate, sdPerformCreate, sdPrompt };
using TSelectDirOpts = TEnumSet<TSelectDirOpt>;

// The folder-selection dialog behind SelectDirectory: Directory is the
// folder it starts in and, when confirmed, the one chosen. With
// sdAllowCreate among the options the user may make new folders in it and
// name a folder that does not exist yet.
class TSelectDirectoryDialog : public TCommonDialog {
  ZV_CLASS(TSelectDirectoryDialog)
public:
  explicit TSelectDirectoryDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  TCommonDialogKind Kind() const override { return cdSelectDirectory; }
  std::string Directory;
  TSelectDirOpts Options;
};

// Lets the user choose a folder, starting at Directory: true and the folder
// in Directory when confirmed, false (Directory unchanged) when cancelled.
// A chosen folder that does not exist is refused with a message unless
// sdAllowCreate is given; with sdAllowCreate and sdPerformCreate it is
// created, after the question "The specified directory does not exist.
// Create it?" when sdPrompt is given (No goes back to the dialog). A folder
// that cannot be created is reported and the dialog shown again.
bool SelectDirectory(std::string& Directory, TSelectDirOpts Options, int HelpCtx = 0);
