// The macro window (editor and runner of macro scripts) and the main window's runner of start-up and menu scripts.
#include "app/text/macrowindow.h"

#include <chrono>
#include <malloc.h>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/common/savequestion.h"
#include "app/components/menubuilder.h"
#include "app/components/positionsaver.h"
#include "app/state/programstate.h"
#include "basic/typed_values.h"
#include "model/datafiles.h"
#include "model/filekinds.h"
#include "platform/dialogs.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/menus/shortcuts.h"

namespace {

const char* const kMacroFormKey = "Software\\Zelvora\\Configuration\\MacroForm";
const char* const kMacroCaption = "Reruzare Rurid";
// Shown in the status line while a script runs: a long run looks like a hang otherwise.
const char* const kRunningText = "Running the macro; press Esc to stop it.";

// A run's program and values go when it ends, and the memory they took goes
// back to the system.
void FreeRun(TSBasic& basic) {
  basic.Clear();
  ::malloc_trim(0);
}

// Lets the windows work while a script runs; the program's close, asked for
// meanwhile, stops the script, and so does the end of the window that runs
// it (Held): its host functions are the window's. The run keeps the
// interpreter itself to its end.
void PollWindows(TSBasic& basic, const TLoopHold& Held) {
  if ((Application && !Application->ProcessMessages(Held)) || BusyEndRequested()) basic.Stop();
}

// The save dialog's filter: macros, then any file, under which a name typed
// without an extension is saved as a .mac, the window's own kind.
TFileFilter MacroSaveFilter() {
  return DialogFilter(dfMacro, "Reruzare Rurid files") | AnyFileFilter("Any file", dfMacroSaved);
}

// The message of an error a host function raised, as the interpreter
// reports its own.
void ReportRaised(TSBasic& basic, const std::string& message) {
  if (TSBMessageSink* panel = basic.Message_Panel()) panel->SetCaption(basic.Headline() + ": " + message);
}

}  // namespace

TFileFilter MacroFilter(const std::string& name, const std::string& anyName) {
  TFileFilter filter = DialogFilter(dfMacro, name);
  if (!anyName.empty()) filter |= DialogFilter(dfAnyFile, anyName);
  return filter;
}

TStartUpWindow<TFormMacro> FormMacro;

ZV_CLASS_IMPL_NOPROPS(TFormMacro, TForm)

TAction* TFormMacro::MakeAction(const std::string& caption, const std::string& hint,
                                void (TFormMacro::*handler)(TObject*)) {
  auto* a = new TAction(this);
  a->SetCaption(caption);
  a->SetHint(hint);
  if (handler) a->SetOnExecute([this, handler](TObject* s) { (this->*handler)(s); });
  return a;
}

// Builds the macro window: the source memo above the output memo with a
// splitter between, the toolbars (CreateToolbars), and the file and print
// dialogs.
TFormMacro::TFormMacro(TComponent* AOwner) : TForm(AOwner), FBasic(std::make_shared<TSBasic>()) {
  SetBounds(0, 0, 605, 409);
  // The status line's panel (400 wide), the source at its least height and
  // some output below it.
  SetMinWidth(440);
  SetMinHeight(320);
  SetPosition(poDefaultPosOnly);
  SetText(kMacroCaption);
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);

  // The top dock comes first: among controls aligned to one edge the earlier
  // one is outermost, and the menu bar belongs above the source memo.
  TBDockTop = NewDock(this, this, "TBDockTop");

  Panel2 = new TPanel(this);
  Panel2->SetParent(this);
  Panel2->SetHeight(19);
  Panel2->SetAlign(alBottom);
  Panel2->SetAlignment(taLeftJustify);
  Panel1 = new TPanel(this);
  Panel1->SetParent(Panel2);
  Panel1->SetWidth(400);
  Panel1->SetAlign(alRight);
  // Messages start with what matters ("Error: ..."): a long one is cut at its end, not at both.
  Panel1->SetAlignment(taLeftJustify);
  MemoSource = new TMemo(this);
  MemoSource->SetName("MemoSource");
  MemoSource->SetParent(this);
  MemoSource->SetHeight(150);
  MemoSource->SetMinWidth(250);
  MemoSource->SetMinHeight(150);
  // A paste may make no larger a source than a macro file may be.
  MemoSource->SetMaxLength(static_cast<int>(MaxMacroFileSize));
  MemoSource->OnPasteRefused = [](TObject*, int64_t length) {
    ShowMessage("The text to paste is " + SizeText(static_cast<std::uint64_t>(length)) + ", more than the " +
                SizeText(MaxMacroFileSize) + " a macro may have; nothing was pasted.");
  };
  MemoSource->SetAlign(alTop);
  MemoSource->SetScrollBars(ssBoth);
  MemoSource->SetWordWrap(false);
  MemoSource->OnKeyUp = [this](TObject*, uint16_t&, TShiftState) { ShowPosition(); };
  MemoSource->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ShowPosition(); };
  Splitter1 = new TSplitter(this);
  Splitter1->SetName("Splitter1");
  Splitter1->SetTop(MemoSource->Top() + MemoSource->Height());
  Splitter1->SetParent(this);
  MemoWrite = new TMemo(this);
  MemoWrite->SetName("MemoWrite");
  MemoWrite->SetParent(this);
  MemoWrite->SetAlign(alClient);
  MemoWrite->SetScrollBars(ssBoth);
  MemoWrite->SetWordWrap(false);

  // Macros were saved as .mac by this window and as .rib elsewhere: both
  // dialogs list both kinds; a name typed without extension is a .rib with
  // the macros chosen, a .mac with any file.
  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Filter = MacroFilter("Reruzare Rurid files", "All files");
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->Filter = MacroSaveFilter();
  PrintDialog1 = new TPrintDialog(this);
  FileCopy1 = new TFileCopy(this);

  actNew = MakeAction("&New", "New Vorazadar macro", &TFormMacro::actNewExecute);
  actOpen = MakeAction("&Open", "Opens a file", &TFormMacro::actOpenExecute);
  actSave = MakeAction("&Save", "Saves a file", &TFormMacro::actSaveExecute);
  actSaveAS = MakeAction("Save &As", "Saves a file", &TFormMacro::actSaveASExecute);
  actPrint = MakeAction("&Print", "Prints the Source and Output windows", &TFormMacro::actPrintExecute);
  actExit = MakeAction("E&xit", "Exits", &TFormMacro::actExitExecute);
  EditCut1 = MakeAction("Cu&t", "", nullptr);
  EditCut1->SetShortCut(ShortCut('X', {ssCtrl}));
  EditCut1->SetOnExecute([this](TObject*) {
    if (TMemo* m = ActiveMemo()) m->CutToClipboard();
  });
  EditCopy1 = MakeAction("&Copy", "", nullptr);
  EditCopy1->SetShortCut(ShortCut('C', {ssCtrl}));
  EditCopy1->SetOnExecute([this](TObject*) {
    if (TMemo* m = ActiveMemo()) m->CopyToClipboard();
  });
  EditPaste1 = MakeAction("&Paste", "", nullptr);
  EditPaste1->SetShortCut(ShortCut('V', {ssCtrl}));
  EditPaste1->SetOnExecute([this](TObject*) {
    if (TMemo* m = ActiveMemo()) m->PasteFromClipboard();
  });
  actClear = MakeAction("Clear", "Clears the Source and Output windows", &TFormMacro::actClearExecute);
  actRun = MakeAction("&Run", "Runs the Vorazadar macro", &TFormMacro::actRunExecute);
  HelpContents1 = MakeAction("&Help Topics", "", nullptr);
  HelpContents1->SetVisible(false);  // no help file is installed

  CreateToolbars();

  FSource = std::make_unique<TMemoSource>(MemoSource);
  // The status line has room for a short message only: the output pane shows
  // it whole, after what the script wrote.
  FMessages = std::make_unique<TPanelMessages>(Panel1, [this](const std::string& message) {
    FlushOutput();
    MemoWrite->AddLines({message});
  });
  FBasic->SetHeadline("Error");
  FBasic->SetMax_Count(100000);
  FBasic->SetMax_Dimension(10000);
  FBasic->SetSource_Memo(FSource.get());
  FBasic->SetMessage_Panel(FMessages.get());
  FBasic->SetOnPoll([this] { PollWindows(*FBasic, TLoopHold{this}); });
  // Esc stops a running script before its next statement.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE && FBasic->Busy()) {
      FBasic->Stop();
      Key = 0;
    }
  };

  FHooks.WriteLine = [this](const std::string& line) {
    FPendingOutput.push_back(line);
    // The first lines show at once; a long output goes in by the hundred
    // and at least a few times a second.
    const auto now = std::chrono::steady_clock::now();
    if (FShownLines < 1000 || FPendingOutput.size() >= 500 || now - FLastFlush > std::chrono::milliseconds(250))
      FlushOutput();
  };
  FHooks.ClearOutput = [this] {
    FPendingOutput.clear();
    FShownLines = 0;
    MemoWrite->Clear();
  };
  FHooks.OpenDialog = OpenDialog1;
  FHooks.SaveDialog = SaveDialog1;
  FHooks.FileCopy = FileCopy1;
  RegisterMacroFunctions(*FBasic, FHooks, mhMacroWindow);
  FMacroFileName.clear();

  OnShow = [](TObject*) { RunMode = rmMacro; };
  OnClose = [](TObject*, TCloseAction&) { LastActiveControl = nullptr; };
  // However the window goes, the main window's model commands are back at once.
  OnHide = [this](TObject*) { MainWindowHidden(this, rmMacro); };
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    // A running script is stopped first; the close comes again after it.
    if (FBasic->Busy()) {
      FBasic->Stop();
      FCloseAfterRun = true;
      CanClose = false;
      return;
    }
    QueryClose(CanClose);
  };
  // A window that closes is deactivated after its close handler: it leaves
  // no control behind then.
  OnDeactivate = [this](TObject*) {
    if (Visible()) LastActiveControl = ActiveControl();
  };

  // Made after the window's own show and close handlers, which it chains.
  FormPosSaverMacroForm = new TFormPosSaver(this);
  FormPosSaverMacroForm->SetUseRegistry(true);
  FormPosSaverMacroForm->SetRegRootKey(_CURRENT_USER);
  FormPosSaverMacroForm->SetRegKey(kMacroFormKey);
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

void TFormMacro::CreateToolbars() {
  const TMenuBuilder menus(this);
  // Made after the status panel, which stays the bottom-most.
  TBDockBottom = NewDock(this, this, "TBDockBottom", dpBottom);

  MenuToolbar = NewToolbar(this, "MenuToolbar", "Macro Menu toolbar", TBDockTop, 0);
  MenuToolbar->SetMenuBar(true);
  TTBSubmenuItem* file = menus.Submenu("&File");
  AddItems(file, {menus.Item(actNew), menus.Item(actOpen), menus.Item(actSave), menus.Item(actSaveAS),
                  menus.Separator(), menus.Item(actPrint), menus.Separator(), menus.Item(actExit)});
  TTBSubmenuItem* edit = menus.Submenu("&Edit");
  AddItems(edit, {menus.Item(EditCut1), menus.Item(EditCopy1), menus.Item(EditPaste1), menus.Separator(),
                  menus.Item(actClear)});
  TTBSubmenuItem* help = menus.Submenu("&Help");
  AddItems(help, {menus.Item(HelpContents1)});
  help->SetVisible(false);  // it holds only Help Topics, hidden while no help is installed
  AddItems(MenuToolbar->Items(), {file, edit, menus.Item(actRun), help});

  TBMainToolbar = NewToolbar(this, "TBMainToolbar", "Macro Main toolbar", TBDockTop, 1);
  AddItems(TBMainToolbar->Items(), {menus.Item(actNew), menus.Item(actOpen), menus.Item(actSave), menus.Item(actPrint),
                                    menus.Separator(), menus.Item(actRun)});

  TBDockPopup = new TTBPopupMenu(this);
  TBPopupMainToolbar = new TTBItem(this);
  TBPopupMainToolbar->SetCaption("Main Toolbar");
  TBPopupMainToolbar->SetChecked(true);
  TBPopupMainToolbar->SetOnClick([this](TObject*) {
    TBMainToolbar->SetVisible(!TBMainToolbar->Visible());
    TBPopupMainToolbar->SetChecked(TBMainToolbar->Visible());
  });
  TBDockPopup->Items()->Add(TBPopupMainToolbar);
  TBDockTop->SetPopupMenu(TBDockPopup);
}

TFormMacro::~TFormMacro() {
  FormMacro.Forget(this);
  // A run under way ends at its next entry, polling no more: its host
  // functions and its poll are the window's.
  FBasic->Stop();
  // The interpreter keeps pointers to the memo source and the panel adapter.
  FBasic->SetSource_Memo(nullptr);
  FBasic->SetMessage_Panel(nullptr);
}

void TFormMacro::FlushOutput() {
  FShownLines += static_cast<int>(FPendingOutput.size());
  MemoWrite->AddLines(FPendingOutput);
  FPendingOutput.clear();
  FLastFlush = std::chrono::steady_clock::now();
}

TMemo* TFormMacro::ActiveMemo() const {
  TWinControl* c = ActiveControl();
  if (!c || (c->Name() != "MemoSource" && c->Name() != "MemoWrite")) return nullptr;
  return dynamic_cast<TMemo*>(c);
}

void TFormMacro::ShowPosition() {
  if (FBasic->Busy()) return;  // the running notice stays until the run ends
  Panel2->SetText("Line: " + std::to_string(MemoSource->CaretPos().Y + 1));
}

bool TFormMacro::SaveSource(const std::string& fileName) {
  try {
    MemoSource->SaveToFile(fileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return false;
  }
  MemoSource->SetModified(false);
  return true;
}

bool TFormMacro::SaveAs() {
  // A script's SAVEDIALOG may have left its own filter in the dialog.
  SaveDialog1->Filter = MacroSaveFilter();
  SaveDialog1->FilterIndex = 1;
  SaveDialog1->FileName = FMacroFileName;
  if (!SaveDialog1->Execute()) return false;
  const std::string file = SaveDialog1->FileName;
  if (!SaveSource(file)) return false;
  FMacroFileName = file;
  SetText(std::string(kMacroCaption) + ": " + file);
  return true;
}

bool TFormMacro::SaveOrSaveAs() { return FMacroFileName.empty() ? SaveAs() : SaveSource(FMacroFileName); }

void TFormMacro::QueryClose(bool& CanClose) {
  CanClose = true;
  if (!MemoSource->Modified()) return;
  const int answer = AskBeforeLoss("Save VoraZadar File?");
  if (answer == mrNo) return;
  // A save that did not happen keeps the window and the text.
  CanClose = answer == mrYes && SaveOrSaveAs();
}

void TFormMacro::actNewExecute(TObject*) {
  bool canGo = true;
  if (MemoSource->Modified()) QueryClose(canGo);
  if (!canGo) return;
  MemoSource->Clear();
  MemoWrite->Clear();
  FMacroFileName.clear();
}

void TFormMacro::actOpenExecute(TObject*) {
  // The source in the memo is not dropped without the save question.
  bool canGo = true;
  QueryClose(canGo);
  if (!canGo) return;
  // A script's OPENDIALOG may have left its own filter in the dialog.
  OpenDialog1->Filter = MacroFilter("Reruzare Rurid files", "All files");
  OpenDialog1->FilterIndex = 1;
  if (!OpenDialog1->Execute()) return;
  const std::string file = OpenDialog1->FileName;
  try {
    CheckFileSize(file, MaxMacroFileSize, "a macro");
    MemoSource->LoadFromFile(file);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  FMacroFileName = file;
  SetText(std::string(kMacroCaption) + ": " + file);
}

void TFormMacro::actSaveExecute(TObject*) { SaveOrSaveAs(); }

void TFormMacro::actSaveASExecute(TObject*) { SaveAs(); }

void TFormMacro::actPrintExecute(TObject*) {
  if (!PrintDialog1->Execute()) return;
  try {
    TPrinterText out;
    out.SetFont(MemoSource->Font());
    out.Open(FMacroFileName.empty() ? std::string(kMacroCaption) : FMacroFileName);
    out.WriteLn("********* Basic Source Listing *********");
    for (const std::string& line : MemoSource->Lines()) out.WriteLn(line);
    out.SetFont(MemoWrite->Font());
    out.WriteLn("************ Output Listing ************");
    for (const std::string& line : MemoWrite->Lines()) out.WriteLn(line);
    out.Close();
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  SayWherePrinted();
}

void TFormMacro::actExitExecute(TObject*) { Close(); }

void TFormMacro::actClearExecute(TObject*) {
  MemoSource->Clear();
  MemoWrite->Clear();
}

void TFormMacro::actRunExecute(TObject*) {
  // Run pressed again while a script's host call processes messages: the
  // running script and what it has written stay.
  if (FBasic->Busy()) {
    ReportRaised(*FBasic, "The macro interpreter is already running");
    return;
  }
  FPendingOutput.clear();
  FShownLines = 0;
  MemoWrite->Clear();
  Panel2->SetText("");
  FMessages->SetCaption("");
  if (!LibraryScript.empty()) FBasic->SetSource_Library(CutText(LibraryScript));
  FBasic->SetSource_Memo(FSource.get());
  {
    TProgramBusy busy;
    // The run lets the events through: the window may go before it ends.
    // The interpreter then outlives it to the run's end, and nothing of the
    // window is touched.
    const std::shared_ptr<TSBasic> basic = FBasic;
    const TLoopHold held{this};
    try {
      // A library file that cannot be read raises in the compile.
      if (basic->Compile() == 0) {
        Panel2->SetText(kRunningText);
        Panel2->Repaint();  // now: the run holds the event loop, and the notice would show only after it
        basic->Run();
      }
    } catch (const Exception& e) {
      if (held.Kept()) ReportRaised(*basic, e.Message());
    }
    if (!held.Kept()) {
      CloseMacroTextFile();
      FreeRun(*basic);
      return;
    }
    Panel2->SetText("");
    FlushOutput();
    CloseMacroTextFile();
    FreeRun(*FBasic);
  }
  if (FCloseAfterRun) {
    FCloseAfterRun = false;
    Close();
  }
}

TMainScript::TMainScript() : FBasic(std::make_unique<TSBasic>()) {
  // The limits of the macro window's interpreter: the same script runs in both.
  FBasic->SetMax_Count(100000);
  FBasic->SetMax_Dimension(10000);
  // The main window's script, freed with it after the runs.
  FBasic->SetOnPoll([this] { PollWindows(*FBasic, TLoopHold::Nothing()); });
}
TMainScript::~TMainScript() = default;

void TMainScript::SetUpScript(TMacroHooks& hooks) { RegisterMacroFunctions(*FBasic, hooks, mhMainWindow); }

void TMainScript::RunScript(const std::string& fileName) {
  if (fileName.empty()) return;
  // A folder, a pipe or a device is named for what it is, without waiting.
  try {
    CheckRegularFile(fileName);
  } catch (const EFileKind& e) {
    ShowMessage(e.Message());
    return;
  } catch (const Exception&) {
  }
  if (!FileReadable(fileName)) {
    ShowMessage("VoraZadar script " + fileName + " not found.");
    return;
  }
  FBasic->SetSource_Library(CutText(LibraryScript));
  FBasic->SetSource_File(CutText(fileName));
  int compiled = -1;
  try {
    compiled = FBasic->Compile();
  } catch (const Exception&) {
    compiled = -1;  // the library file could not be read
  }
  if (compiled != 0) {
    ShowMessage("Error processing VoraZadar file.");
    return;
  }
  TProgramBusy busy;
  // The main window's script: freed with it, after the runs.
  if (Application) (void)Application->ProcessMessages(TLoopHold::Nothing());
  try {
    // No panel shows the run's error: it comes as a message, in the words
    // the macro window's panel uses.
    if (!BusyEndRequested() && FBasic->Run() > 0) ShowMessage(FBasic->Code().ErrorReport());
  } catch (const EAbort&) {
    // Ended for the program's close: nothing to report.
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
  CloseMacroTextFile();
  FreeRun(*FBasic);
}
