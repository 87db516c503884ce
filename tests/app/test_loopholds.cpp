// Every loop that lets the events through while it holds something (a form,
// a tool, a series, a chart, a window, an update) survives that being freed
// under it: a handler run by the loop frees it, the loop ends without
// touching it (the sanitizer build checks every access), and what started
// the loop goes on or ends as the rest of the program expects. The rows
// name the functions whose loop each drives; the loop_holds check finds
// every function of the program that runs such a loop and asks for a row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/main/updatewindow.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/state/programstate.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "chart/core/chart.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/editor/registration.h"
#include "chart/extra/registration.h"
#include "chart/extra/tool_editors/series_animation_tool_editor.h"
#include "chart/series/line_series.h"
#include "chart/series/tools.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/mailto.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/application/loophold.h"
#include "platform/ui/application/modality.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/buttons.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/exchange/dragdrop.h"
#include "platform/ui/lists/lists.h"
#include "platform/ui/menus/menuloop.h"
#include "platform/ui/menus/popupmenus.h"
#include "programtest.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "support/loopbackservers.h"
#include "support/tempdir.h"
#include "toolbar/dock.h"
#include "toolbar/edit_item.h"
#include "toolbar/floating_window.h"
#include "toolbar/menu_loop.h"
#include "toolbar/popup_menu.h"

namespace {

// Frees what a loop holds once the loop lets the events through (the first
// queued call that finds Ready true), and tells when it did.
struct TFreeWhen {
  std::function<bool()> Ready = [] { return true; };
  std::function<void()> Free;
  bool Freed = false;
  void Queue() {
    WhenThen(Ready, [this] {
      Freed = true;
      Free();
    });
  }
};

// The window system's own dialogs and message boxes answer while it lives,
// as in the program.
class TPlatformDialogs {
public:
  TPlatformDialogs() : FSaved(SetDialogHandler({})), FCommon(SetCommonDialogHandler(nullptr)) {
    InstallPlatformDialogs();
  }
  ~TPlatformDialogs() {
    SetDialogHandler(std::move(FSaved));
    SetCommonDialogHandler(std::move(FCommon));
  }
  TPlatformDialogs(const TPlatformDialogs&) = delete;
  TPlatformDialogs& operator=(const TPlatformDialogs&) = delete;

private:
  TDialogHandler FSaved;
  TCommonDialogHandler FCommon;
};

// A shown, active window for a loop to run on.
TForm* ShownWindow() {
  auto* form = new TForm(nullptr);
  form->SetBounds(40, 40, 400, 300);
  form->Show();
  EXPECT_TRUE(guitest::ActivateWindow(form));
  return form;
}

// ---- The platform's loops ----------------------------------------------------------------

void ModalFormFreed() {
  auto* form = new TForm(nullptr);
  TFreeWhen free{.Free = [form] { delete form; }};
  free.Queue();
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_TRUE(free.Freed);
  EXPECT_EQ(ModalWindowsRunning(), 0);
}

void NestedLoopsWindowFreed() {
  TForm* form = ShownWindow();
  TNestedEventLoop loop;
  TFreeWhen free{.Free = [form] { delete form; }};
  free.Queue();
  int seen = 0;
  EXPECT_FALSE(loop.Run(
      [&](const TInputEvent&) {
        ++seen;
        return irPass;
      },
      TLoopHold{form}));
  EXPECT_TRUE(free.Freed);
  EXPECT_FALSE(loop.Running());
}

// The window a dialog of the window system was opened from is freed while
// the dialog runs, and with it the dialog component it owns.
void SaveDialogsWindowFreed() {
  TPlatformDialogs platform;
  TForm* form = ShownWindow();
  auto* dialog = new TSaveDialog(form);
  TFreeWhen free{.Ready = [] { return ModalWindowsRunning() > 0; }, .Free = [form] { delete form; }};
  free.Queue();
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(free.Freed);
}

void MessageBoxsWindowFreed() {
  TPlatformDialogs platform;
  TForm* form = ShownWindow();
  TFreeWhen free{.Ready = [] { return ModalWindowsRunning() > 0; }, .Free = [form] { delete form; }};
  free.Queue();
  MessageDlg("The window that asks goes.", mtConfirmation, {mbYes, mbNo});
  EXPECT_TRUE(free.Freed);
}

void DragSourceFreed() {
  TForm* form = ShownWindow();
  auto* source = new TEdit(form);
  source->SetParent(form);
  guitest::ProcessEvents();
  TFreeWhen free{.Free = [form] { delete form; }};
  free.Queue();
  TDragPayload data;
  data.Text = "dragged";
  EXPECT_EQ(DoDragDrop(source, data, DROPEFFECT_COPY), DROPEFFECT_NONE);
  guitest::ProcessEvents();
  EXPECT_TRUE(free.Freed);
}

// A pop-up menu of the window system asked for by a window that goes while
// it shows: nothing is chosen, and nothing is sent to the window.
void PopupMenusWindowFreed() {
  TForm* form = ShownWindow();
  const HWND owner = form->Handle();
  const HMENU menu = CreatePopupMenu();
  AppendMenu(menu, 0, 7, "Item");
  TFreeWhen free{.Ready = [] { return guitest::PopupShowing(); },
                 .Free =
                     [form] {
                       delete form;
                       guitest::CloseActivePopup();
                     }};
  free.Queue();
  EXPECT_EQ(TrackPopupMenu(menu, 0, 60, 60, owner), 0);
  DestroyMenu(menu);
  EXPECT_TRUE(free.Freed);
}

// ---- The toolbar library's loops ---------------------------------------------------------------

class TLoopBar : public TTBCustomDockableWindow {
public:
  using TTBCustomDockableWindow::TTBCustomDockableWindow;
  TPoint BaseSize() override { return {50, 20}; }
};

// A press on a toolbar's part that runs a loop (its drag handle, its close
// button, its floating window's close button or edge), then the toolbar
// freed, a move and the release.
void ToolbarFreedInItsLoop(bool floating, TPoint press, int hit) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 300);
  auto* dock = new TTBDock(form.get());
  dock->SetParent(form.get());
  auto* bar = new TLoopBar(form.get());
  bar->DockRow = 0;
  bar->SetCurrentDock(dock);
  form->Show();
  TWinControl* target = bar;
  if (floating) {
    bar->MakeFloating(true);
    ASSERT_NE(bar->FloatingParent(), nullptr);
    bar->FloatingParent()->Show();
    target = bar->FloatingParent();
  } else if (hit == kTBHitCloseButton) {
    bar->SetCloseButtonWhenDocked(true);
  }
  ASSERT_EQ(floating ? bar->FloatingParent()->HitTest(press) : bar->NCHitTest(press), hit);
  int closed = 0;
  bar->OnClose = [&](TObject*) { ++closed; };
  const TPoint away = form->ScreenToClient(target->ClientToScreen({press.X + 30, press.Y + 40}));
  TForm* window = form.get();
  guitest::PostMouseButton(target, true, mbLeft, press.X, press.Y);
  guitest::PostInSequence({[window, away] { guitest::MouseMove(window, away.X, away.Y); }, [bar] { delete bar; },
                           [window, away] { guitest::MouseMove(window, away.X + 5, away.Y + 5); },
                           [window, away] { guitest::MouseUp(window, mbLeft, away.X + 5, away.Y + 5); }});
  guitest::ProcessEvents();
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(dock->VisibleList().empty());
}

// A pop-up menu of the toolbar library whose window is freed while it shows
// (and, with Edit, while its box is being typed into).
void ToolbarMenusWindowFreed(bool edit) {
  TTBPopupMenu menu(nullptr);
  auto* box = new TTBEditItem(nullptr);
  box->SetEditCaption("Input:");
  box->SetText("old");
  menu.Items()->Add(box);
  auto* item = new TTBItem(nullptr);
  item->SetCaption("Next");
  menu.Items()->Add(item);
  bool freed = false;
  QueueCall([&] {
    TTBModalHandler* running = TTBModalHandler::Active();
    ASSERT_NE(running, nullptr);
    auto free = [&freed] {
      TTBModalHandler* h = TTBModalHandler::Active();
      if (!h || !h->PopupWindow) return;
      freed = true;
      delete h->PopupWindow;
    };
    if (!edit) {
      free();
      return;
    }
    TWinControl* w = running->RootView()->Window();
    guitest::PostKey(w, VK_DOWN);
    guitest::PostKey(w, VK_RETURN);
    WhenThen([] { return TTBEditItemViewer::Editing() != nullptr; }, free);
  });
  EXPECT_EQ(menu.TrackPopup(100, 100, false), nullptr);
  EXPECT_TRUE(freed);
  EXPECT_EQ(TTBModalHandler::Active(), nullptr);
  EXPECT_EQ(box->Text(), "old");
}

// ---- The chart library's loops ------------------------------------------------------------------

// A chart of a line series with a series animation tool that runs until
// something ends it, in a window with the chart editor.
struct TAnimatedChart {
  TAnimatedChart() {
    RegisterChartEditorUnits();
    RegisterExtraToolTypes();
    Window = std::make_unique<TForm>(nullptr);
    Window->SetBounds(20, 20, 420, 320);
    Chart = new TChart(Window.get());
    Chart->SetParent(Window.get());
    Chart->SetAlign(alClient);
    Series = new TLineSeries(Window.get());
    Series->SetParentChart(Chart);
    for (int i = 0; i < 20; ++i) Series->AddXYPoint(i, 10 + (i * 7) % 13);
    Tool = new TSeriesAnimationTool(Window.get());
    Tool->SetParentChart(Chart);
    Tool->SetSeries(Series);
    Tool->SetLoop(salCircular);
    Editor = new TChartEditor(Window.get());
    Editor->SetChart(Chart);
    Window->Show();
  }
  // The chart editor shown as the program shows it; on its Tools page the
  // tool's editor runs the animation, and Free ends it as a user or the
  // program does. Answers whether the run ended and the editor's window went.
  void RunAndEnd(const std::function<void(TChartEditForm*)>& Free, bool EditorStays = false) {
    TChartEditForm* shown = nullptr;
    bool ran = false, freed = false;
    Editor->OnShow = [&](TObject* Sender) {
      shown = static_cast<TChartEditForm*>(Sender);
      QueueCall([&] {
        TChartEditForm* f = shown;
        f->MainPage->SetActivePage(f->TabTools);
        f->MainPageChange(f->MainPage);
        TFormGrafTools* page = f->ToolsPage();
        ASSERT_NE(page, nullptr);
        page->LBTools->SetItemIndex(0);
        page->LBToolsClick(page->LBTools);
        auto* editor = dynamic_cast<TSeriesAnimToolEditor*>(page->ToolEditor());
        ASSERT_NE(editor, nullptr);
        WhenThen([this] { return Tool && Tool->IsAnimating(); },
                 [&] {
                   freed = true;
                   Free(f);
                 });
        ran = true;
        editor->Button1->Click();
        // Ended: the editor's window closes, unless the way closed it.
        if (EditorStays) f->BClose->Click();
      });
    };
    Editor->ShowEditor();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(freed);
  }
  std::unique_ptr<TForm> Window;
  TChart* Chart;
  TLineSeries* Series;
  TSeriesAnimationTool* Tool;
  TChartEditor* Editor;
};

void AnimationsToolDeletedOnTheToolsPage() {
  TAnimatedChart a;
  TDialogResponder answers;
  answers.Answer(mrYes);
  a.RunAndEnd(
      [&](TChartEditForm* f) {
        a.Tool = nullptr;
        f->ToolsPage()->BDelete->Click();
      },
      true);
  EXPECT_EQ(a.Chart->Tools()->Count(), 0);
  EXPECT_EQ(a.Series->UpdateCount(), 0);
}

void AnimationsEditorClosed(bool byCloseBox) {
  TAnimatedChart a;
  a.RunAndEnd([byCloseBox](TChartEditForm* f) {
    if (byCloseBox) guitest::CloseFromTitleBar(f);
    else f->BClose->Click();
  });
  EXPECT_FALSE(a.Tool->IsAnimating());
  EXPECT_EQ(a.Series->UpdateCount(), 0);
}

void AnimationsSeriesFreed() {
  TAnimatedChart a;
  a.RunAndEnd([&](TChartEditForm*) { delete a.Series; }, true);
  EXPECT_FALSE(a.Tool->IsAnimating());
  EXPECT_EQ(a.Tool->Series(), nullptr);
}

void AnimationsToolFreed() {
  TAnimatedChart a;
  a.RunAndEnd(
      [&](TChartEditForm*) {
        TSeriesAnimationTool* tool = a.Tool;
        a.Tool = nullptr;
        delete tool;
      },
      true);
  EXPECT_EQ(a.Series->UpdateCount(), 0);
}

// A program on the path that mails as the desktop's does: it waits until
// the test lets it end.
class TWaitingMailer {
public:
  TWaitingMailer() : FSavedPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    const std::string program = FDir.File("xdg-email");
    FDir.Write("xdg-email", "#!/bin/sh\nwhile [ ! -e '" + FDir.File("go") + "' ]; do sleep 0.02; done\n");
    chmod(program.c_str(), 0755);
    ::setenv("PATH", (FDir.Path() + ":" + FSavedPath).c_str(), 1);
    FHandler = SetMailHandler({});
  }
  ~TWaitingMailer() {
    SetMailHandler(std::move(FHandler));
    ::setenv("PATH", FSavedPath.c_str(), 1);
  }
  void LetEnd() { FDir.Write("go", ""); }

private:
  TTempDir FDir;
  std::string FSavedPath;
  TMailHandler FHandler;
};

void MailedExportsDialogFreed() {
  TWaitingMailer mailer;
  auto chart = std::make_unique<TChart>(nullptr);
  auto* s = new TLineSeries(chart.get());
  s->SetParentChart(chart.get());
  s->AddXYPoint(1, 2);
  auto* dialog = new TGrafExportForm(nullptr);
  dialog->SetTag(reinterpret_cast<intptr_t>(chart.get()));
  dialog->Show();
  dialog->PageControl1->SetActivePage(dialog->TabData);
  TFreeWhen free{.Free = [&] {
    delete dialog;
    mailer.LetEnd();
  }};
  free.Queue();
  dialog->BSend->Click();
  EXPECT_TRUE(free.Freed);
}

// ---- The web update's loops ----------------------------------------------------------------------

void UpdateFreedDuringATransfer() {
  TTrickleServer mirror(10, 4000);
  auto* form = new TFormUpdate(nullptr);
  form->MirrorHost = [&](int) { return mirror.Url(""); };
  form->MirrorPath = [](int) { return std::string("/u/"); };
  TFreeWhen free{.Free = [form] { delete form; }};
  const TNetUpdateCancelEvent window = form->NetUpdate1->OnProgressCancel;
  bool queued = false;
  form->NetUpdate1->OnProgressCancel = [&, window](TObject* s, bool& cancel) {
    window(s, cancel);
    if (!queued) free.Queue();
    queued = true;
  };
  // The run ends as an event handler's does: the silent exception goes to
  // the event loop, which says nothing.
  EXPECT_THROW(form->btUpdateClick(form->btUpdate), EAbort);
  EXPECT_TRUE(free.Freed);
}

void UpdateFreedWhileAHelperRuns() {
  auto* owner = new TForm(nullptr);
  auto* update = new TNetUpdate(owner);
  TFreeWhen free{.Free = [owner] { delete owner; }};
  free.Queue();
  EXPECT_THROW(update->RunAndWait({"sleep", "1"}, false, "Working", "Update", false, ""), EAbort);
  EXPECT_TRUE(free.Freed);
}

// ---- The program's windows' loops ----------------------------------------------------------------

// The model and engine of a window's run: the example, run by the fake engine.
struct TRunOfExample {
  TRunOfExample() {
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      EXPECT_TRUE(CopyFile(mainwindowtest::Examples() + name, Dir.File(name), false)) << name;
    InputFileName = Dir.File("xray-cw.inp");
    Model = new TRietveld();
    EXPECT_TRUE(Model->ReadInputFile(InputFileName));
    Model->Loaded = true;
    ModelChangedForTests = false;
    Refinement = new TRefine();
    Refinement->LibraryName = Fake.Name();
    Fake.Set("convergeAt", 1000);
  }
  ~TRunOfExample() {
    delete Refinement;
    Refinement = nullptr;
    delete RefinePlotData;
    RefinePlotData = nullptr;
    delete Model;
    Model = nullptr;
    InputFileName.clear();
    RunMode = rmIdle;
    LastActiveControl = nullptr;
  }
  TTempDir Dir;
  TFakeEngine Fake;
  TDialogResponder Dialogs;
};

void ManualEditorFreedDuringItsRun() {
  TRunOfExample run;
  auto* form = new TEditForm(nullptr);
  RunMode = rmManualEdit;
  form->EditModelInput();
  form->actPlot->SetChecked(true);
  form->Views.ShowPlot = [](TPlotData&, int, const std::string&) {};
  TFreeWhen free{.Ready = [] { return Refinement->CycleCount() >= 1; }, .Free = [form] { delete form; }};
  free.Queue();
  form->actRefineExecute(form->actRefine);
  EXPECT_TRUE(free.Freed);
}

void RefineWindowFreedDuringItsSteps() {
  TRunOfExample run;
  TempRefine = true;
  StepOnStart = false;
  RunOptions = {};
  auto* form = new TRefineForm(nullptr);
  form->Show();
  form->ButtonStartClick(nullptr);
  ASSERT_EQ(Refinement->State(), rsStarted);
  form->SpinEditStep->SetValue(50);
  TFreeWhen free{.Ready = [] { return Refinement->CycleCount() >= 2; }, .Free = [form] { delete form; }};
  free.Queue();
  form->ButtonStepClick(nullptr);
  EXPECT_TRUE(free.Freed);
  Refinement->QuickClose();
}

void PatternPlotFreedWhileItPlots() {
  auto* plot = new TPlotForm(nullptr);
  TPlotData data;
  plot->PlotData = &data;
  TFreeWhen free{.Free = [plot] { delete plot; }};
  free.Queue();
  plot->Plot();
  EXPECT_TRUE(free.Freed);
}

void MacroWindowFreedDuringItsRun() {
  TDialogResponder dialogs;
  auto* form = new TFormMacro(nullptr);
  form->MemoSource->SetText(
      "INTEGER J, K, I\r\nFOR J = 1 TO 90000\r\n FOR K = 1 TO 90000\r\n  FOR I = 1 TO 90000\r\n  NEXT I\r\n"
      " NEXT K\r\nNEXT J");
  form->SBasic1().SetPollInterval(0);
  TFreeWhen free{.Free = [form] { delete form; }};
  free.Queue();
  form->actRun->Execute();
  EXPECT_TRUE(free.Freed);
}

// The example's Fourier map window, its map computed unless told otherwise.
TFormPlotFourier* FourierWindowOfTheExample(TRunOfExample& run, bool computed = true) {
  Refinement->LibraryName = "zudezez.dll";
  Refinement->Model = Model;
  Refinement->DataFileName = run.Dir.File("xray-cw.dat");
  Refinement->BaseName = run.Dir.File("run");
  Refinement->Messages = false;
  Refinement->StartRefinement();
  EXPECT_EQ(Refinement->State(), rsStarted);
  Refinement->RunCycle();
  auto* form = new TFormPlotFourier(nullptr);
  form->Show();
  form->cbType->UserSelected(2);
  if (computed) form->btCalculate->Click();
  return form;
}

void FourierWindowFreedWhileItComputes() {
  TRunOfExample run;
  TFormPlotFourier* form = FourierWindowOfTheExample(run, false);
  TFreeWhen free{.Free = [form] { delete form; }};
  free.Queue();
  form->btCalculate->Click();
  EXPECT_TRUE(free.Freed);
  Refinement->QuickClose();
}

void FourierWindowFreedWhileItAnimates() {
  TRunOfExample run;
  TFormPlotFourier* form = FourierWindowOfTheExample(run);
  ASSERT_TRUE(form->btAnimate->Enabled());
  int turns = 0;
  TFreeWhen free{.Ready = [&] { return ++turns >= 3; }, .Free = [form] { delete form; }};
  free.Queue();
  form->btAnimate->Click();
  EXPECT_TRUE(free.Freed);
  Refinement->QuickClose();
}

// ---- The table -------------------------------------------------------------------------------

class LoopHolds : public StartedProgramTest, public ::testing::WithParamInterface<int> {
public:
  // Quick Start's steps let the events through holding the main window and
  // the manual editor: the program's close between them frees the editor.
  void QuickStartsEditorFreed() {
    TTempDir dir;
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(mainwindowtest::Examples() + name, dir.File(name), false)) << name;
    TDialogResponder dialogs;
    Create();
    Form->Show();
    Form->ProcessFile(dir.File("xray-cw.inp"));
    ASSERT_TRUE(Model && Model->Loaded);
    TFreeWhen free{.Ready = [this] { return Form->ManualEditWindow != nullptr; }, .Free = [this] { Close(); }};
    free.Queue();
    Form->actQuickStart->Execute();
    EXPECT_TRUE(free.Freed);
    EXPECT_EQ(Form->ManualEditWindow, nullptr);
  }
};

struct TLoopRow {
  const char* Loops;  // the functions whose loop the row drives
  const char* Freed;  // what is freed under it
  std::function<void(LoopHolds&)> Run;
};

const std::vector<TLoopRow>& Rows() {
  static const std::vector<TLoopRow> rows = {
      {"TCustomForm::ShowModal", "the modal form", [](LoopHolds&) { ModalFormFreed(); }},
      {"TNestedEventLoop::Run", "the window it holds", [](LoopHolds&) { NestedLoopsWindowFreed(); }},
      {"RunPlatformDialog RunSaveDialog", "the window it was opened from, with the dialog",
       [](LoopHolds&) { SaveDialogsWindowFreed(); }},
      {"PlatformMessage", "the window it asks from", [](LoopHolds&) { MessageBoxsWindowFreed(); }},
      {"DoDragDrop", "the control dragged from", [](LoopHolds&) { DragSourceFreed(); }},
      {"ShowMenu", "the window it was asked for", [](LoopHolds&) { PopupMenusWindowFreed(); }},
      {"TTBDragLoop::Run", "the toolbar dragged by its handle",
       [](LoopHolds&) {
         ToolbarFreedInItsLoop(false, {3, 10}, kTBHitDragArea);
       }},
      {"TrackNCButton", "the toolbar whose close button is held",
       [](LoopHolds&) {
         ToolbarFreedInItsLoop(false, {5, 5}, kTBHitCloseButton);
       }},
      {"TrackNCButton", "the toolbar whose floating close button is held",
       [](LoopHolds&) {
         ToolbarFreedInItsLoop(true, {50, 8}, kTBHitCloseButton);
       }},
      {"TTBSizeLoop::Run", "the toolbar sized by its floating window's edge",
       [](LoopHolds&) {
         ToolbarFreedInItsLoop(true, {56, 22}, HTRIGHT);
       }},
      {"TTBModalHandler::Loop", "the menu's pop-up window", [](LoopHolds&) { ToolbarMenusWindowFreed(false); }},
      {"TTBEditItemViewer::RunEditControl", "the menu's pop-up window, its box being typed into",
       [](LoopHolds&) { ToolbarMenusWindowFreed(true); }},
      {"TSeriesAnimationTool::Redraw", "the tool, deleted on the chart editor's Tools page",
       [](LoopHolds&) { AnimationsToolDeletedOnTheToolsPage(); }},
      {"TSeriesAnimationTool::Redraw", "the tool's editor, its window closed by its Close button",
       [](LoopHolds&) { AnimationsEditorClosed(false); }},
      {"TSeriesAnimationTool::Redraw", "the tool's editor, its window closed by its close box",
       [](LoopHolds&) { AnimationsEditorClosed(true); }},
      {"TSeriesAnimationTool::Redraw", "the series", [](LoopHolds&) { AnimationsSeriesFreed(); }},
      {"TSeriesAnimationTool::Redraw", "the tool, by another handler", [](LoopHolds&) { AnimationsToolFreed(); }},
      {"MailFile", "the export dialog that mails", [](LoopHolds&) { MailedExportsDialogFreed(); }},
      {"ServeWindowsHolding", "the update, with its window, during a transfer",
       [](LoopHolds&) { UpdateFreedDuringATransfer(); }},
      {"ServeWindowsHolding", "the update, with its owner, while a helper program runs",
       [](LoopHolds&) { UpdateFreedWhileAHelperRuns(); }},
      {"TEditForm::actRefineExecute TEditForm::PlotForm", "the manual editor",
       [](LoopHolds&) { ManualEditorFreedDuringItsRun(); }},
      {"TRefineForm::ProcessMessages", "the refinement window", [](LoopHolds&) { RefineWindowFreedDuringItsSteps(); }},
      {"TPlotForm::Plot", "the pattern plot", [](LoopHolds&) { PatternPlotFreedWhileItPlots(); }},
      {"PollWindows", "the macro window", [](LoopHolds&) { MacroWindowFreedDuringItsRun(); }},
      {"TFormPlotFourier::btCalculateClick", "the Fourier map window",
       [](LoopHolds&) { FourierWindowFreedWhileItComputes(); }},
      {"TFormPlotFourier::btPlotClick TFormPlotFourier::seSliceChange", "the Fourier map window, animating",
       [](LoopHolds&) { FourierWindowFreedWhileItAnimates(); }},
      {"TFormZelvora::ProcessPending", "the manual editor, by the program's close during Quick Start",
       [](LoopHolds& t) { t.QuickStartsEditorFreed(); }},
  };
  return rows;
}

constexpr int kLoopRows = 27;

TEST(LoopHoldsTable, HasARowEachTest) { EXPECT_EQ(static_cast<int>(Rows().size()), kLoopRows); }

TEST_P(LoopHolds, ALoopSurvivesWhatItHoldsFreedUnderIt) {
  const TLoopRow& row = Rows().at(static_cast<size_t>(GetParam()));
  SCOPED_TRACE(std::string(row.Loops) + ": " + row.Freed);
  row.Run(*this);
  guitest::ProcessEvents();
  EXPECT_EQ(ModalWindowsRunning(), 0);
  EXPECT_FALSE(NestedLoopRunning());
}

INSTANTIATE_TEST_SUITE_P(EveryLoop, LoopHolds, ::testing::Range(0, kLoopRows));

}  // namespace
