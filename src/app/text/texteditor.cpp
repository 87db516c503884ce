// The text editor window: loads, edits, searches, prints and saves the engine's text files, and refines from one.
#include "app/text/texteditor.h"

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/common/savequestion.h"
#include "app/common/workfolder.h"
#include "app/components/menubuilder.h"
#include "app/components/positionsaver.h"
#include "app/state/programstate.h"
#include "model/datafiles.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/textfile.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/loophold.h"
#include "refinement/refine.h"

namespace {

const char* const kEditFormKey = "Software\\Zelvora\\Configuration\\EditForm";

std::string GeneralNumber(double v) { return FloatToStrF(v, ffGeneral, 4, 2); }

// The line group of the engine input file that holds line L (1-based), when
// line 2 says N - 1 in columns 1-3.
int InputLineGroup(int N, int L) {
  int group = 0;
  if (L == 1) group = 1;
  if (L >= 2 && L <= N + 1) group = 2;
  if (L == N + 2) group = 3;
  if (L >= N + 3 && L <= 2 * N + 2) group = 4;
  if (L == 2 * N + 3) group = 5;
  return group;
}

// The first line break of a file as it is; empty when it has none, or is
// no regular file (a pipe could keep the read waiting).
std::string LineBreakOf(const std::string& fileName) {
  try {
    TReadFile in(fileName);
    // The input files' lines are short: a file without a break early on has none to keep.
    std::string head(std::size_t{1} << 20, '\0');
    std::size_t have = 0;
    for (std::size_t n = 1; n > 0 && have < head.size(); have += n) n = in.Read(head.data() + have, head.size() - have);
    head.resize(have);
    const std::size_t at = head.find_first_of("\r\n");
    if (at == std::string::npos) return {};
    if (head[at] == '\n') return "\n";
    return at + 1 < head.size() && head[at + 1] == '\n' ? "\r\n" : "\r";
  } catch (const Exception&) {
    return {};
  }
}

}  // namespace

ZV_CLASS_IMPL_NOPROPS(TEditForm, TForm)

TAction* TEditForm::MakeAction(const std::string& caption, const std::string& hint,
                               void (TEditForm::*handler)(TObject*)) {
  auto* a = new TAction(this);
  a->SetCaption(caption);
  a->SetHint(hint);
  if (handler) a->SetOnExecute([this, handler](TObject* s) { (this->*handler)(s); });
  return a;
}

// Builds the text editor: the rich edit in a fixed-pitch font, the status
// panels (line, column, status), the file, font and print dialogs, search
// and replace, and the toolbars (CreateToolbars).
TEditForm::TEditForm(TComponent* AOwner) : TForm(AOwner) {
  SetBounds(0, 0, 559, 453);
  // The status line's panels and a few lines of text.
  SetMinWidth(320);
  SetMinHeight(200);
  SetPosition(poDefaultPosOnly);
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);

  StatusBar1 = new TPanel(this);
  StatusBar1->SetParent(this);
  StatusBar1->SetHeight(19);
  StatusBar1->SetAlign(alBottom);
  StatusBar1->SetBevelOuter(bvNone);
  // Made from left to right: among panels aligned to the left the earlier
  // one is outermost.
  const int widths[3] = {100, 100, 50};
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPanel(this);
    p->SetParent(StatusBar1);
    p->SetWidth(widths[i]);
    p->SetAlign(i == 2 ? alClient : alLeft);
    p->SetBevelOuter(bvLowered);
    p->SetAlignment(taLeftJustify);
    At(FPanels, i) = p;
  }
  FPanels[0]->SetText("Line:");
  FPanels[1]->SetText("Column:");
  FPanels[2]->SetText("Status:");

  RichEdit1 = new TRichEdit(this);
  RichEdit1->SetParent(this);
  RichEdit1->SetAlign(alClient);
  RichEdit1->SetScrollBars(ssBoth);
  RichEdit1->SetWordWrap(false);
  RichEdit1->SetWantTabs(true);
  // The engine's files are laid out in columns: they read in a fixed-pitch
  // font until another is chosen.
  RichEdit1->Font()->SetName("Courier New");
  RichEdit1->Font()->SetPitch(fpFixed);
  RichEdit1->OnKeyUp = [this](TObject*, uint16_t&, TShiftState) { ShowPosition(); };
  RichEdit1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
    FMouseDownInText = true;
    ShowPosition();
  };
  RichEdit1->OnSelectionChange = [this](TObject*) {
    if (FMouseDownInText) ShowPosition();
  };
  RichEdit1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { FMouseDownInText = false; };

  SearchAndReplace1 = new TSearchAndReplace(this);
  SearchAndReplace1->SetMemo(RichEdit1);
  SearchAndReplace1->SetNotFound("\"%s\" was not found in text");
  SearchAndReplace1->OnMoved = [this](TObject*) { ShowPosition(); };
  FontDialog1 = new TFontDialog(this);
  FontDialog1->Options = {fdFixedPitchOnly, fdNoStyleSel};
  OpenDialog1 = new TOpenDialog(this);
  SaveDialog1 = new TSaveDialog(this);
  PrintDialog1 = new TPrintDialog(this);

  actOpen = MakeAction("&Open", "", &TEditForm::actOpenExecute);
  actSave = MakeAction("&Save", "", &TEditForm::actSaveExecute);
  actSaveAS = MakeAction("Save &As", "", &TEditForm::actSaveASExecute);
  actPrint = MakeAction("&Print", "", &TEditForm::actPrintExecute);
  actReload = MakeAction("&Reload", "", &TEditForm::actReloadExecute);
  actExit = MakeAction("&Exit", "", &TEditForm::actExitExecute);
  EditUndo1 = MakeAction("&Undo", "", nullptr);
  EditUndo1->SetOnExecute([this](TObject*) { RichEdit1->Undo(); });
  EditUndo1->SetShortCut(ShortCut(VK_BACK, {ssAlt}));
  EditCut1 = MakeAction("Cu&t", "", nullptr);
  EditCut1->SetOnExecute([this](TObject*) { RichEdit1->CutToClipboard(); });
  EditCut1->SetShortCut(ShortCut('X', {ssCtrl}));
  EditCopy1 = MakeAction("&Copy", "", nullptr);
  EditCopy1->SetOnExecute([this](TObject*) { RichEdit1->CopyToClipboard(); });
  EditCopy1->SetShortCut(ShortCut('C', {ssCtrl}));
  EditPaste1 = MakeAction("&Paste", "", nullptr);
  EditPaste1->SetOnExecute([this](TObject*) { RichEdit1->PasteFromClipboard(); });
  EditPaste1->SetShortCut(ShortCut('V', {ssCtrl}));
  EditFind1 = MakeAction("&Find", "", nullptr);
  EditFind1->SetOnExecute([this](TObject*) { SearchAndReplace1->Find(); });
  EditReplace1 = MakeAction("&Replace", "", nullptr);
  EditReplace1->SetOnExecute([this](TObject*) { SearchAndReplace1->Replace(); });
  actShowHints = MakeAction("&Show Hints", "", nullptr);
  actShowHints->SetAutoCheck(true);
  actShowHints->SetChecked(true);
  actRefine = MakeAction("&Refine", "Start Refine", &TEditForm::actRefineExecute);
  actStop = MakeAction("&Stop", "Stop refine", &TEditForm::actStopExecute);
  actUpdate = MakeAction("&Update", "", &TEditForm::actUpdateExecute);
  actPlot = MakeAction("&Plot", "", nullptr);
  actPlot->SetAutoCheck(true);
  actWatch = MakeAction("&Watch", "", nullptr);
  actWatch->SetAutoCheck(true);
  actFont = MakeAction("Font", "Change Font", &TEditForm::actFontExecute);

  CreateToolbars();

  // The selection stays visible while another window has the focus.
  RichEdit1->SetHideSelection(false);

  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnHide = [this](TObject* s) { FormHide(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };

  // Made after the window's own show and close handlers, which it chains.
  FormPosSaverEditForm = new TFormPosSaver(this);
  FormPosSaverEditForm->SetUseRegistry(true);
  FormPosSaverEditForm->SetRegRootKey(_CURRENT_USER);
  FormPosSaverEditForm->SetRegKey(kEditFormKey);
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

void TEditForm::CreateToolbars() {
  const TMenuBuilder menus(this);
  TBDockTop = NewDock(this, this, "TBDockTop");

  TBToolbar1 = NewToolbar(this, "TBToolbar1", "Edit File Toolbar", nullptr, 0);
  TBToolbar1->SetMenuBar(true);
  TTBSubmenuItem* file = menus.Submenu("&File");
  AddItems(file,
           {menus.Item(actOpen), menus.Item(actSave), menus.Item(actSaveAS), menus.Separator(), menus.Item(actPrint),
            menus.Separator(), menus.Item(actReload), menus.Separator(), menus.Item(actExit)});
  TTBSubmenuItem* edit = menus.Submenu("&Edit");
  TBShowHints = menus.Item(actShowHints);
  AddItems(edit, {menus.Item(EditUndo1), menus.Separator(), menus.Item(EditCut1), menus.Item(EditCopy1),
                  menus.Item(EditPaste1), menus.Separator(), menus.Item(actFont), menus.Separator(),
                  menus.Item(EditFind1), menus.Item(EditReplace1), menus.Separator(), TBShowHints});
  TBProcess1 = menus.Submenu("&Process");
  AddItems(TBProcess1, {menus.Item(actRefine), menus.Item(actStop), menus.Item(actUpdate), menus.Separator(),
                        menus.Item(actPlot), menus.Item(actWatch)});
  AddItems(TBToolbar1->Items(), {file, edit, TBProcess1});
  TBToolbar1->SetCurrentDock(TBDockTop);

  TBMenuToolbar = NewToolbar(this, "TBMenuToolbar", "Edit Menu Toolbar", TBDockTop, 1);
  // The Save button follows Save As (it is enabled where a save is possible).
  TBItemSave = new TTBItem(this);
  TBItemSave->SetCaption(actSave->Caption());
  TBItemSave->SetOnClick([this](TObject*) { actSave->Execute(); });
  AddItems(TBMenuToolbar->Items(), {menus.Item(actOpen), TBItemSave, menus.Item(actExit), menus.Item(actReload),
                                    menus.Separator(), menus.Item(actPrint), menus.Separator(), menus.Item(EditCut1),
                                    menus.Item(EditCopy1), menus.Item(EditPaste1), menus.Separator(),
                                    menus.Item(EditUndo1), menus.Item(EditFind1), menus.Item(EditReplace1)});
  TBRefineToolbar = NewToolbar(this, "TBRefineToolbar", "Edit Refine Toolbar", TBDockTop, 1);
  AddItems(TBRefineToolbar->Items(), {menus.Item(actRefine), menus.Item(actStop)});

  TBDockPopup = new TTBPopupMenu(this);
  TBPopupMenuToolbar = new TTBItem(this);
  TBPopupMenuToolbar->SetCaption("Menu Toolbar");
  TBPopupMenuToolbar->SetChecked(true);
  TBPopupMenuToolbar->SetOnClick([this](TObject*) {
    TBMenuToolbar->SetVisible(!TBMenuToolbar->Visible());
    TBPopupMenuToolbar->SetChecked(TBMenuToolbar->Visible());
  });
  TBPopupRefineToolbar = new TTBItem(this);
  TBPopupRefineToolbar->SetCaption("Refine Toolbar");
  TBPopupRefineToolbar->SetChecked(true);
  TBPopupRefineToolbar->SetOnClick([this](TObject*) {
    TBRefineToolbar->SetVisible(!TBRefineToolbar->Visible());
    TBPopupRefineToolbar->SetChecked(TBRefineToolbar->Visible());
  });
  AddItems(TBDockPopup->Items(), {TBPopupMenuToolbar, TBPopupRefineToolbar});
  TBDockTop->SetPopupMenu(TBDockPopup);
}

std::string TEditForm::StatusText(int panel) const {
  return panel >= 0 && panel < 3 ? At(FPanels, panel)->Text() : std::string();
}

void TEditForm::SetStatus(int panel, const std::string& text) {
  // The status line's numbers as the desktop's user writes them, as a status bar shows them.
  At(FPanels, panel)->SetText(DesktopNumbersIn(text));
}

void TEditForm::UpdateForm() {
  actSaveAS->SetEnabled(true);
  const bool processShown = FMode == emEditInput || FMode == emRefining || FMode == emRefined;
  switch (FMode) {
    case emEditInput:
      SetText("Refine: " + InputFileName);
      actRefine->SetEnabled(true);
      actStop->SetEnabled(false);
      actUpdate->SetEnabled(false);
      actOpen->SetEnabled(true);
      actReload->SetEnabled(true);
      FFileName = InputFileName;
      break;
    case emPlainText:
      actRefine->SetEnabled(false);
      actStop->SetEnabled(false);
      actUpdate->SetEnabled(false);
      actOpen->SetEnabled(true);
      actReload->SetEnabled(false);
      break;
    case emRefining:
      SetText("Refining: " + InputFileName);
      actRefine->SetEnabled(false);
      actStop->SetEnabled(true);
      actUpdate->SetEnabled(false);
      // Another file opened under a running refinement would take the
      // run's results when it ends.
      actOpen->SetEnabled(false);
      actReload->SetEnabled(true);
      FFileName = InputFileName;
      break;
    case emViewing:
      actOpen->SetEnabled(false);
      actReload->SetEnabled(false);
      actSaveAS->SetEnabled(false);
      break;
    case emRefined:
      SetText("Refined: " + InputFileName);
      actRefine->SetEnabled(true);
      actStop->SetEnabled(false);
      actUpdate->SetEnabled(true);
      actOpen->SetEnabled(true);
      actReload->SetEnabled(true);
      break;
    default: break;
  }
  FProcessVisible = processShown;
  for (TAction* a : {actRefine, actStop, actUpdate, actPlot}) a->SetVisible(processShown);
  TBProcess1->SetVisible(processShown);
  TBRefineToolbar->SetVisible(processShown && TBPopupRefineToolbar->Checked());
  TBPopupRefineToolbar->SetVisible(processShown);
  FSaveButtonEnabled = actSaveAS->Enabled();
  TBItemSave->SetEnabled(FSaveButtonEnabled);
}

void TEditForm::ShowPosition() {
  const TPoint caret = RichEdit1->CaretPos();
  SetStatus(0, "Line: " + std::to_string(caret.Y + 1));
  SetStatus(1, "Col: " + std::to_string(caret.X + 1));
  if (!actShowHints->Checked() || RunMode != rmManualEdit) return;
  const std::vector<std::string> lines = RichEdit1->Lines();
  if (lines.size() <= 2) return;
  const int N = ColumnsToInt(lines[1], 1, 3) + 1;
  SetStatus(2, InputLineHint(InputLineGroup(N, caret.Y + 1), caret.X + 1));
}

void TEditForm::FormShow(TObject*) {
  RichEdit1->SetModified(false);
  UpdateForm();
  SetStatus(0, "Line:");
  SetStatus(1, "Col:");
  SetStatus(2, "");
}

void TEditForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (FMode == emRefining) {
    // The run ends after its cycle; the window closes then.
    FStop = true;
    FStoppedByUser = true;
    FCloseAfterRun = true;
    CanClose = false;
    return;
  }
  SaveOpenFiles(CanClose);
}

void TEditForm::FormClose(TObject*, TCloseAction&) { LastActiveControl = nullptr; }

void TEditForm::FormHide(TObject*) {
  // However the window goes, the main window's model commands are back at
  // once, not at its next activation.
  MainWindowHidden(this, rmManualEdit);
}

// A window that closes is deactivated after its close handler: it leaves
// no control behind then.
void TEditForm::FormDeactivate(TObject*) {
  if (Visible()) LastActiveControl = RichEdit1;
}

bool TEditForm::LoadFile(const std::string& fileName) {
  try {
    RichEdit1->LoadFromFile(fileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return false;
  }
  FFileName = fileName;
  return true;
}

void TEditForm::EditModelInput() {
  FMode = emPlainText;
  SetText("Manual Edit/Refine");
  if (Model && Model->Loaded) {
    const std::string work = AppWorkFile(KindFileName("tempedit", fkInput));
    bool written = false;
    try {
      written = Model->WriteInputFile(work);
    } catch (const Exception& e) {
      ShowMessage(e.Message());
    }
    if (written && LoadFile(work)) FMode = emEditInput;
  }
  UpdateForm();
}

bool TEditForm::SaveText(const std::string& fileName) {
  RichEdit1->SetPlainText(true);
  // A file saved over keeps its line ends, whatever file the text was read from.
  if (const std::string lineBreak = LineBreakOf(fileName); !lineBreak.empty()) RichEdit1->SetLineBreak(lineBreak);
  try {
    RichEdit1->SaveToFile(fileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return false;
  }
  RichEdit1->SetModified(false);
  return true;
}

bool TEditForm::ModelMayBeReadAgain() { return FMode != emEditInput || MainSettleModelWindows(); }

void TEditForm::ModelTakesSavedFile(const std::string& fileName) {
  if (FMode != emEditInput) return;
  ModelIsFile(ReadModelSafely(fileName));
  SetText("Refine: " + fileName);
}

void TEditForm::SaveOpenFiles(bool& CanContinue) {
  CanContinue = true;
  if (!RichEdit1->Modified()) return;
  const int answer = AskBeforeLoss("Save the file?");
  if (answer == mrCancel) {
    CanContinue = false;
    return;
  }
  if (answer == mrNo) return;
  if (!ModelMayBeReadAgain()) {
    CanContinue = false;
    return;
  }
  SaveDialog1->FileName = FFileName;
  if (!SaveDialog1->Execute()) {
    CanContinue = false;
    return;
  }
  // The dialog asked before a file that is there is replaced.
  const std::string file = SaveDialog1->FileName;
  // A save that did not happen lets nothing go on that would drop the text.
  if (!SaveText(file)) {
    CanContinue = false;
    return;
  }
  ModelTakesSavedFile(file);
  // The text now lives in that file (in mode 0 it is also the input file).
  FFileName = file;
}

void TEditForm::actOpenExecute(TObject*) {
  bool canContinue = true;
  SaveOpenFiles(canContinue);
  if (!canContinue) return;
  // The input file, and the listing and bond file a run writes beside it.
  OpenDialog1->Filter = DialogFilter(dfRunFiles);
  if (!OpenDialog1->Execute()) return;
  const std::string file = OpenDialog1->FileName;
  const TFileKind kind = GetFileKind(file);
  if (kind == fkInput) {
    // The model's changes nobody saved go only after the question File > Open asks.
    if (!MayReplaceModel()) return;
    if (!LoadFile(file)) return;
    // A file the model cannot read is edited as plain text, so that the
    // model and the input file name stay together.
    if (TModelFileDone read = ReadModelSafely(file)) {
      ModelIsFile(std::move(read));
      DataFileFollowsModel(file, Model->ReadFormat);
      FMode = emEditInput;
      RunMode = rmManualEdit;
    } else {
      FMode = emPlainText;
      SetText("Viewing/Editing: " + file);
    }
    UpdateForm();
  } else if (kind == fkUnknown) {
    if (!LoadFile(file)) return;
    FMode = emPlainText;
    RunMode = rmIdle;
    SetText("Viewing/Editing: " + file);
    UpdateForm();
    FFileName = file;
  }
  RichEdit1->SetModified(false);
}

void TEditForm::actSaveExecute(TObject*) {
  if (FFileName.empty() || !ModelMayBeReadAgain()) return;
  if (!SaveText(FFileName)) return;
  ModelTakesSavedFile(FFileName);
}

void TEditForm::actSaveASExecute(TObject*) {
  if (!ModelMayBeReadAgain()) return;
  std::string caption = Text();
  const size_t colon = caption.find(": ");
  if (colon != std::string::npos) caption = caption.substr(colon + 2);
  const std::string proposed = ExtractFileName(caption);
  const std::string ext = ExtractFileExt(proposed);
  SaveDialog1->FileName = proposed;
  SaveDialog1->Filter = ExtensionFilter("Current file type", ext) | DialogFilter(dfAnyFile);
  if (!SaveDialog1->Execute()) return;
  const std::string file = SaveDialog1->FileName;
  if (!SaveText(file)) return;
  ModelTakesSavedFile(file);
  FFileName = file;
}

void TEditForm::actPrintExecute(TObject*) {
  if (!PrintDialog1->Execute()) return;
  try {
    // As many times as asked: none for 0.
    for (int i = 0; i < PrintDialog1->Copies; ++i) RichEdit1->Print(FFileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  SayWherePrinted();
}

void TEditForm::actReloadExecute(TObject*) {
  if (Trim(FFileName).empty()) return;
  // The text read again replaces the edits: the save question Open and the
  // close ask comes first.
  bool canContinue = true;
  SaveOpenFiles(canContinue);
  if (!canContinue) return;
  LoadFile(FFileName);
}

// The close sets RunMode: a close the save question cancelled leaves it.
void TEditForm::actExitExecute(TObject*) { Close(); }

void TEditForm::actFontExecute(TObject*) {
  FontDialog1->SetFont(RichEdit1->DefAttributes());
  if (FontDialog1->Execute()) RichEdit1->SetDefAttributes(FontDialog1->Font());
}

void TEditForm::ShowCycleStatus() {
  SetStatus(2, "Status: " + std::to_string(Refinement->CycleCount()) + "     Rp = " +
                   GeneralNumber(Refinement->GetRp(1)) + "    Rwp = " + GeneralNumber(Refinement->GetRwp(1)) +
                   "  Chi^2 = " + GeneralNumber(Refinement->GetChi2(1)));
}

void TEditForm::actRefineExecute(TObject*) {
  // The run reads the model anew from the text.
  if (!MainSettleModelWindows()) return;
  FStoppedByUser = false;
  UpdateForm();
  RichEdit1->SetPlainText(true);
  const std::string manual = AppWorkFile(KindFileName("manual", fkInput));
  try {
    RichEdit1->SaveToFile(manual);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
    return;
  }
  FStop = false;
  FUpdateFile.clear();
  TProgramBusy busy;
  if (!Refinement) Refinement = new TRefine();
  Refinement->IDSZ = IDSZ;
  Refinement->IRS = IRS;
  Refinement->NIPOI = NIPOI;
  if (!ReadModelSafely(manual)) return;

  FMode = emRefining;
  // Only the extension of the file-name part goes: a folder with a dot
  // keeps its name.
  Refinement->BaseName = WithoutExtension(InputFileName);
  Refinement->RunInputFile = InputFileName;
  Refinement->Model = Model;
  Refinement->DataFileName = WithoutExtension(InputFileName);
  Refinement->StartRefinement();
  UpdateForm();

  // Cycles only follow a start that left no error: the engine has no run
  // to step otherwise.
  if (Refinement->LastError == 0 && Refinement->State() == rsStarted) {
    const TLoopHold held{this};
    while (!FStop && !BusyEndRequested() && Refinement->CycleCount() < Model->Cycles) {
      // A script run while messages were processed may have ended or
      // restarted the engine's run; no cycle is stepped on that.
      if (Refinement->State() != rsStarted && Refinement->State() != rsCycleDone) break;
      Refinement->RunCycle();
      if (FStop || Refinement->LastError == 0) {
        ShowCycleStatus();
        if (actPlot->Checked() && !PlotForm()) return;
        if (actWatch->Checked()) WatchForm();
        if (Application && !Application->ProcessMessages(held)) return;
      } else {
        FStop = true;
      }
      if (Refinement->State() == rsConverged) FStop = true;
    }
    if (Refinement->LastError == 0 && Refinement->State() >= rsStarted && Refinement->State() <= rsConverged) {
      Refinement->FinishRefinement(true);
      if (Refinement->LastError == 0) FUpdateFile = Refinement->BaseName + ".upd";
    }
  }
  // Only a run that ended with an updated model is "Refined"; after a failed
  // one the editor is again the input to refine.
  FMode = FUpdateFile.empty() ? emEditInput : emRefined;
  UpdateForm();
  if (FCloseAfterRun) {
    FCloseAfterRun = false;
    Close();
  }
}

void TEditForm::actStopExecute(TObject*) {
  FStop = true;
  FStoppedByUser = true;
}

void TEditForm::actUpdateExecute(TObject*) {
  // Only the file the last run wrote replaces the input: an older one left
  // beside it would undo the edits made since.
  if (FUpdateFile.empty()) {
    ShowMessage("No updated input file from the last refinement.");
    return;
  }
  RichEdit1->SetPlainText(true);
  if (!LoadFile(FUpdateFile)) return;
  std::string target = InputFileName;
  if (!target.empty() && GetFileKind(target) != fkInput) {
    // An imported file is never replaced by an input file: the model gets
    // one of its own, of the imported name when that is free.
    target = ChangeFileExt(target, "." + KindExtension(fkInput));
    if (FileExists(target)) {
      SaveDialog1->Filter = KindFilter(fkInput);
      SaveDialog1->FileName = target;
      // The dialog gives the name the input files' extension.
      if (!SaveDialog1->Execute()) return;
      target = SaveDialog1->FileName;
    }
  }
  if (!target.empty() && !SaveText(target)) return;
  // The model is the refined one the file now holds: it is read from it
  // (the run's plot stays, of the model read), so that a later save writes
  // the refined values, not those before.
  TModelFileDone read = target.empty() ? TModelFileDone() : ReadModelSafely(target, true);
  if (read) {
    if (Refinement) Refinement->UpdatedModelRead();
    if (RefinePlotData) {
      const int tag = Views.PlotHistogram ? Views.PlotHistogram() : 0;
      RefinePlotData->SetHistogramRef(
          Model->Histogram(THistogramNo::Of(tag >= 1 && tag <= Model->HistogramCount() ? tag : 1)));
    }
    ModelIsFile(std::move(read));
  } else {
    InputFileName = target;
  }
  FFileName = InputFileName;
  FMode = emEditInput;
  UpdateForm();
}

bool TEditForm::PlotForm() {
  if (!Refinement || !Model) return true;
  if (!RefinePlotData) RefinePlotData = new TPlotData();
  if (Application && !Application->ProcessMessages(TLoopHold{this})) return false;
  const int tag = Views.PlotHistogram ? Views.PlotHistogram() : 0;
  const int histogram = tag >= 1 && tag <= Model->HistogramCount() ? tag : 1;
  Refinement->GetPlot(*RefinePlotData, histogram);
  RefinePlotData->SetHistogramRef(Model->HistogramCount() >= histogram ? Model->Histogram(THistogramNo::Of(histogram))
                                                                       : nullptr);
  if (Views.ShowPlot) Views.ShowPlot(*RefinePlotData, histogram, InputFileName);
  return true;
}

void TEditForm::WatchForm() {
  if (Views.ShowWatch) Views.ShowWatch();
}
