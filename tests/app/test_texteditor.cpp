// Tests of the text editor window: modes, menus, caret read-out, search, fonts, opening and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "app/common/workfolder.h"
#include "app/state/programstate.h"
#include "app/text/texteditor.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// An input file the model reads: one histogram, one phase with one atom.
std::string WriteInput(const std::string& file, const std::string& title) {
  // The file is written from a model built on the spot, so its layout is what the model's own
  // writer produces. This local model is separate from the global Model, which a test loads from
  // the file afterwards.
  TRietveld m;
  m.Title = title;
  m.NewHistogram();
  m.NewPhase()->AddAtom(TAtom());
  m.Parameters.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 11);
  // EXPECT and not ASSERT: the function returns a value, and gtest's ASSERT macros return from the
  // function without one.
  EXPECT_TRUE(m.WriteInputFile(file));
  return file;
}

// A fresh editor window for each test, in a temporary folder that is also the current one, with
// the global Refinement bound to a fake engine. The window works on the program's globals (Model,
// Refinement, InputFileName, RunMode), so a test sets those first and then drives the window's
// actions. What the window would show elsewhere is caught by the three Views hooks and recorded in
// the members below.
class EditFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    // The current folder belongs to the whole process, so it is kept here and put back in
    // TearDown.
    savedDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    InputFileName.clear();
    RunMode = rmIdle;
    Refinement = new TRefine();
    // The binding loads the fake by this name, so a run started from the window reaches the engine
    // whose values a test sets with Set and reads with Get.
    Refinement->LibraryName = fake.Name();
    form = new TEditForm(nullptr);
    form->Views.PlotHistogram = [this] { return plotTag; };
    // Stands in for the plot window and notes what it was given. onCycle runs last, after the plot
    // is recorded, so a test can count plots inside it; without the Plot action ticked neither
    // happens.
    form->Views.ShowPlot = [this](TPlotData& data, int h, const std::string& caption) {
      plots.push_back(h);
      plotCaption = caption;
      plotPoints = data.PointCount();
      if (onCycle) onCycle();
    };
    form->Views.ShowWatch = [this] { ++watches; };
  }
  // The window goes first, while the globals it works on still exist. The pointers are nulled
  // after the delete, because the next test in the process starts from them.
  void TearDown() override {
    delete form;
    delete Refinement;
    Refinement = nullptr;
    delete Model;
    Model = nullptr;
    delete RefinePlotData;
    RefinePlotData = nullptr;
    InputFileName.clear();
    LastActiveControl = nullptr;
    // Leaves the temporary folder before the dir member is destroyed.
    SetCurrentDir(savedDir);
  }
  // The model loaded from a fresh input file, edited in the window (mode 0).
  std::string LoadModel(const std::string& name = "run.inp") {
    // The name is taken relative to the temporary folder and may contain a subfolder, which has to
    // exist already. Model must be null on entry, since the pointer is overwritten without a
    // delete.
    const std::string file = WriteInput(dir.File(name), "Edited");
    Model = new TRietveld();
    EXPECT_TRUE(Model->ReadInputFile(file));
    InputFileName = file;
    ModelChangedForTests = false;  // the model is its file, as after the program's read
    RunMode = rmManualEdit;
    form->EditModelInput();
    return file;
  }

  // Declared first and so destroyed last, after the dialog responder and the fake engine.
  TTempDir dir;
  std::string savedDir;
  // Takes the message boxes of a whole test, and a count of 0 at the end shows that nothing was
  // asked or reported. Tests that need particular answers put a second responder in an inner scope
  // and check that one instead.
  TDialogResponder dialogs;
  TFakeEngine fake;
  TEditForm* form = nullptr;
  // What the PlotHistogram hook returns: the histogram the window is told to plot during a run.
  int plotTag = 0;
  std::vector<int> plots;
  std::string plotCaption;
  // Stays -1 until a plot is shown, which tells no plot from a plot without points.
  int plotPoints = -1;
  int watches = 0;
  // Lets a test act in the middle of a run, between one engine cycle and the next. It is called
  // from the ShowPlot hook, so a test that sets it also executes actPlot first.
  std::function<void()> onCycle;
};

// One row per mode. A caption of "before" means the mode leaves the window's text alone, and
// takesInputName tells whether the window's file name becomes InputFileName.
TEST_F(EditFormTest, ModesSetCaptionCommandsAndProcessMenu) {
  struct Case {
    uint8_t mode;
    const char* caption;
    bool process, refine, stop, update, open, reload, saveAs;
    bool takesInputName;
  } cases[] = {
      {0, "Refine: in.inp", true, true, false, false, true, true, true, true},
      {1, "before", false, false, false, false, true, false, true, false},
      {2, "Refining: in.inp", true, false, true, false, false, true, true, true},
      {3, "before", false, false, false, false, false, false, false, false},
      {4, "Refined: in.inp", true, true, false, true, true, true, true, false},
  };
  InputFileName = "in.inp";
  for (const Case& c : cases) {
    // Caption, file name and the three actions are given known values first, so that a mode which
    // sets nothing can be told from one that sets them.
    form->SetText("before");
    form->SetFileName("other.txt");
    for (TAction* a : {form->actRefine, form->actStop, form->actUpdate}) a->SetEnabled(true);
    form->SetMode(c.mode);
    form->UpdateForm();
    SCOPED_TRACE(int(c.mode));
    EXPECT_EQ(form->Text(), c.caption);
    EXPECT_EQ(form->ProcessMenuVisible(), c.process);
    EXPECT_EQ(form->TBProcess1->Visible(), c.process);
    EXPECT_EQ(form->TBRefineToolbar->Visible(), c.process);
    EXPECT_EQ(form->TBPopupRefineToolbar->Visible(), c.process);
    EXPECT_EQ(form->TBItemSave->Enabled(), c.saveAs);
    for (TAction* a : {form->actRefine, form->actStop, form->actUpdate, form->actPlot})
      EXPECT_EQ(a->Visible(), c.process);
    if (c.mode != 3) {  // in mode 3 they are hidden and keep their state
      EXPECT_EQ(form->actRefine->Enabled(), c.refine);
      EXPECT_EQ(form->actStop->Enabled(), c.stop);
      EXPECT_EQ(form->actUpdate->Enabled(), c.update);
    }
    EXPECT_EQ(form->actOpen->Enabled(), c.open);
    EXPECT_EQ(form->actReload->Enabled(), c.reload);
    EXPECT_EQ(form->actSaveAS->Enabled(), c.saveAs);
    EXPECT_EQ(form->SaveButtonEnabled(), c.saveAs);
    // Mode 4 names the input file in its caption but keeps the window's file name; modes 0 and 2
    // change both.
    EXPECT_EQ(form->FileName(), c.takesInputName ? "in.inp" : "other.txt");
  }
}

TEST_F(EditFormTest, MenusAndDockPopup) {
  std::vector<std::string> top;
  for (int i = 0; i < form->TBToolbar1->Items()->Count(); ++i)
    top.push_back(form->TBToolbar1->Items()->Items(i)->Caption());
  EXPECT_EQ(top, (std::vector<std::string>{"&File", "&Edit", "&Process"}));
  EXPECT_TRUE(form->TBToolbar1->MenuBar());
  EXPECT_EQ(form->TBMenuToolbar->Text(), "Edit Menu Toolbar");
  // Show Hints is ticked at start and its menu item toggles it.
  EXPECT_TRUE(form->TBShowHints->Checked());
  // The menu item is clicked and the action looked at: the two share one tick, so both must have
  // changed.
  form->TBShowHints->Click();
  EXPECT_FALSE(form->actShowHints->Checked());
  EXPECT_FALSE(form->TBShowHints->Checked());
  // The dock pop-up hides and shows the toolbars; a hidden refine toolbar
  // stays hidden through a mode change.
  InputFileName = "in.inp";
  form->SetMode(TEditForm::emEditInput);
  form->UpdateForm();
  form->TBPopupRefineToolbar->Click();
  EXPECT_FALSE(form->TBRefineToolbar->Visible());
  // The second UpdateForm applies the mode again, which by itself would show the process toolbars;
  // the user's choice in the pop-up has to win.
  form->UpdateForm();
  EXPECT_FALSE(form->TBRefineToolbar->Visible());
  form->TBPopupRefineToolbar->Click();
  EXPECT_TRUE(form->TBRefineToolbar->Visible());
  form->TBPopupMenuToolbar->Click();
  EXPECT_FALSE(form->TBMenuToolbar->Visible());
  EXPECT_FALSE(form->TBPopupMenuToolbar->Checked());
  // The Save button saves.
  form->RichEdit1->SetText("saved text");
  // Save writes to the window's own file name, so the name is set before the button is clicked.
  form->SetFileName(dir.File("button.txt"));
  form->SetMode(TEditForm::emPlainText);
  form->UpdateForm();
  form->TBItemSave->Click();
  EXPECT_EQ(TTempDir::Read(dir.File("button.txt")), "saved text");
}

TEST_F(EditFormTest, InputLineHintFollowsTheLineGroups) {
  // Line 2 says 2 in columns 1-3, so N = 3.
  std::string text = "title\r\n  2\r\n";
  // Ten lines in all, one more than the groups cover with N = 3, so that a line past the last
  // group is tested too.
  for (int i = 3; i <= 10; ++i) text += "line " + std::to_string(i) + "\r\n";
  form->RichEdit1->SetText(text);
  RunMode = rmManualEdit;
  const std::string hint[] = {
      "", "Title", "nhist, nphase, ...", "Control Options,...", "Wavelengths,ratio,...", "Ncycle,damping,thetas,..."};
  const int group[] = {1, 2, 2, 2, 3, 4, 4, 4, 5, 0};
  int start = 0;
  const std::u16string wide = form->RichEdit1->WideText();
  for (int line = 1; line <= 10; ++line) {
    // One character into the line, which the read-out, counting from 1, gives as column 2.
    form->RichEdit1->SetSel(start + 1, 0);
    // Called by hand, because a caret moved by SetSel does not update the read-out.
    form->ShowPosition();
    EXPECT_EQ(form->StatusText(0), "Line: " + std::to_string(line));
    EXPECT_EQ(form->StatusText(1), "Col: 2");
    EXPECT_EQ(form->StatusText(2), hint[group[line - 1]]) << "line " << line;
    start = static_cast<int>(wide.find(u'\n', start)) + 1;
  }
  // Without hints, or outside manual edit, the panel is left alone.
  form->RichEdit1->SetSel(0, 0);
  form->actShowHints->Execute();
  EXPECT_FALSE(form->actShowHints->Checked());
  form->ShowPosition();
  EXPECT_EQ(form->StatusText(2), "");
}

TEST_F(EditFormTest, KeysInTheTextShowTheCaretPosition) {
  form->Show();
  form->RichEdit1->SetText("ab\r\ncd");
  form->RichEdit1->SetSel(4, 0);
  guitest::Key(form->RichEdit1, VK_RIGHT);
  EXPECT_EQ(form->StatusText(0), "Line: 2");
  EXPECT_EQ(form->StatusText(1), "Col: 3");
}

// The widget places the caret only after the press is handled; the read-out
// still shows where the click put it, not where the caret was before.
TEST_F(EditFormTest, AClickInTheTextShowsTheCaretWhereTheClickPutIt) {
  form->Show();
  form->RichEdit1->SetText("ab\r\ncd\r\nef");
  form->RichEdit1->SetSel(0, 0);
  // Below the last line: the caret goes to the end of the text.
  guitest::Click(form->RichEdit1, form->RichEdit1->ClientWidth() / 2, form->RichEdit1->ClientHeight() - 40);
  // CaretPos counts from 0 and the read-out from 1, so Y = 2 is "Line: 3", and the caret behind
  // the two letters of "ef" is at column 3.
  ASSERT_EQ(form->RichEdit1->CaretPos().Y, 2);
  EXPECT_EQ(form->StatusText(0), "Line: 3");
  EXPECT_EQ(form->StatusText(1), "Col: 3");
  // The caret moved by the program afterwards leaves the read-out alone.
  form->RichEdit1->SetSel(0, 0);
  EXPECT_EQ(form->StatusText(0), "Line: 3");
}

// Find and Replace move the caret to the match: the read-out follows.
TEST_F(EditFormTest, FindAndReplaceMoveTheLineAndColumnReadOut) {
  form->Show();
  form->RichEdit1->SetText("cell a\r\nthe cell b\r\ncell");
  form->RichEdit1->SetSel(0, 0);
  guitest::TCommonDialogResponder shown;
  // Lets Execute show the dialog without a user. The presses are then made on the dialog object
  // itself.
  shown.Do([](TCommonDialog*) { return true; });
  form->EditFind1->Execute();
  TFindDialog* find = form->SearchAndReplace1->FindDialog();
  find->FindText = "cell";
  find->Options = {frDown};
  find->FindNextPressed();
  find->FindNextPressed();
  EXPECT_EQ(form->StatusText(0), "Line: 2");
  EXPECT_EQ(form->StatusText(1), "Col: " + std::to_string(form->RichEdit1->CaretPos().X + 1));
  EXPECT_GT(form->RichEdit1->CaretPos().X, 3);
  find->CloseDialog();
  form->EditReplace1->Execute();
  TReplaceDialog* replace = form->SearchAndReplace1->ReplaceDialog();
  replace->FindText = "cell";
  replace->ReplaceText = "x";
  replace->Options = {frDown};
  // From the top: a press finds the first match; each further press
  // replaces the match and moves on to the next.
  form->RichEdit1->SetSel(0, 0);
  form->ShowPosition();
  for (const char* line : {"Line: 1", "Line: 2", "Line: 3"}) {
    replace->ReplacePressed(false);
    EXPECT_EQ(form->StatusText(0), line);
  }
  EXPECT_EQ(form->RichEdit1->Lines()[1], "the x b");
}

TEST_F(EditFormTest, StatusPanelsReadLineColumnStatusFromTheLeft) {
  form->Show();
  std::vector<std::pair<int, std::string>> panels;
  for (int i = 0; i < form->StatusBar1->ControlCount(); ++i) {
    auto* p = dynamic_cast<TPanel*>(form->StatusBar1->Controls(i));
    ASSERT_NE(p, nullptr);
    panels.emplace_back(p->Left(), p->Caption());
  }
  // The order of the controls need not be their order on screen, so the panels are sorted by their
  // left edge before they are compared.
  std::sort(panels.begin(), panels.end());
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0], std::make_pair(0, std::string("Line:")));
  EXPECT_EQ(panels[1], std::make_pair(100, std::string("Col:")));
  EXPECT_EQ(panels[2].first, 200);
}

TEST_F(EditFormTest, FontComesFromAFixedPitchDialog) {
  // Column-laid files line up before any font is chosen.
  EXPECT_EQ(form->RichEdit1->DefAttributes()->Pitch(), fpFixed);
  EXPECT_EQ(MapFontFamily(form->RichEdit1->DefAttributes()->Name()), "Liberation Mono");
  guitest::TCommonDialogResponder fonts;
  fonts.Do([](TCommonDialog* d) {
    auto* f = static_cast<TFontDialog*>(d);
    EXPECT_TRUE(f->Options.Contains(fdFixedPitchOnly));
    EXPECT_TRUE(f->Options.Contains(fdNoStyleSel));
    f->Font()->SetName("Courier New");
    f->Font()->SetSize(12);
    return true;
  });
  // The second answer changes the size and then cancels. The size must stay at the 12 of the
  // first, confirmed dialog.
  fonts.Do([](TCommonDialog* d) {
    static_cast<TFontDialog*>(d)->Font()->SetSize(30);
    return false;
  });
  form->actFont->Execute();
  form->actFont->Execute();
  EXPECT_EQ(form->RichEdit1->DefAttributes()->Name(), "Courier New");
  EXPECT_EQ(form->RichEdit1->DefAttributes()->Size(), 12);
}

TEST_F(EditFormTest, OpenByFileKind) {
  const std::string out = dir.Write("run.out", "engine output\r\n");
  const std::string dat = dir.Write("run.dat", "1 2 3\r\n");
  guitest::TCommonDialogResponder files;
  // The answers are used in the order they are queued: the first Open gets the output file, the
  // second the data file.
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = out;
    return true;
  });
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = dat;
    return true;
  });
  // Starts in manual edit so that the change to rmIdle below is the work of opening a plain file.
  RunMode = rmManualEdit;
  form->actOpen->Execute();
  EXPECT_EQ(form->Text(), "Viewing/Editing: " + out);
  EXPECT_FALSE(form->ProcessMenuVisible());
  EXPECT_EQ(form->Mode(), TEditForm::emPlainText);
  EXPECT_EQ(RunMode, rmIdle);
  EXPECT_EQ(form->FileName(), out);
  EXPECT_EQ(form->RichEdit1->Text(), "engine output\r\n");

  form->actOpen->Execute();
  EXPECT_EQ(form->RichEdit1->Text(), "engine output\r\n");  // a data file is not loaded
  EXPECT_EQ(form->FileName(), out);
  EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(EditFormTest, OpenInputEditsTheModelAndSavingItReadsItAgain) {
  const std::string file = WriteInput(dir.File("other.inp"), "Other");
  guitest::TCommonDialogResponder files;
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  // No model exists before this: opening an input file creates the global one, which TearDown
  // deletes.
  form->actOpen->Execute();
  ASSERT_NE(Model, nullptr);
  EXPECT_EQ(Model->Title, "Other");
  EXPECT_EQ(InputFileName, file);
  EXPECT_EQ(RunMode, rmManualEdit);
  EXPECT_EQ(form->Mode(), TEditForm::emEditInput);
  EXPECT_EQ(form->Text(), "Refine: " + file);
  EXPECT_EQ(form->FileName(), file);
  // Saved in mode 0, the edited title reaches the model.
  std::string text = form->RichEdit1->Text();
  // The title opens the file, so its first five characters are "Other".
  text.replace(0, 5, "Renamed");
  form->RichEdit1->SetText(text);
  form->actSave->Execute();
  EXPECT_EQ(Model->Title, "Renamed");
  EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(EditFormTest, OpenInputTheModelCannotReadKeepsTheModel) {
  const std::string good = LoadModel();
  // The second line should hold the counts of histograms and phases, so reading fails there.
  const std::string bad = dir.Write("bad.inp", "title\r\nnot a count\r\n");
  guitest::TCommonDialogResponder files;
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = bad;
    return true;
  });
  form->actOpen->Execute();
  EXPECT_GE(dialogs.Count(), 1u);  // the reader's message
  ASSERT_NE(Model, nullptr);
  EXPECT_TRUE(Model->Loaded);
  EXPECT_EQ(Model->Title, "Edited");
  EXPECT_EQ(InputFileName, good);
  // The unreadable file is still shown, but as plain text, so that saving it does not go through
  // the model.
  EXPECT_EQ(form->Mode(), TEditForm::emPlainText);
  EXPECT_EQ(form->Text(), "Viewing/Editing: " + bad);
}

TEST_F(EditFormTest, SaveQuestionAnswers) {
  // Whether the file there may be replaced is the save dialog's question
  // (the dialogs' own tables answer it): a dialog confirmed is a Yes to it.
  const std::string target = dir.Write("target.txt", "old contents");
  // Cancel stops the caller, No lets it go on without saving, and Yes lets it go on only if the
  // save dialog is confirmed as well.
  struct Case {
    int answer;     // to "Save the file?"
    bool dialogOk;  // the save dialog
    bool canContinue;
    const char* onDisk;
  } cases[] = {
      {mrCancel, false, false, "old contents"},
      {mrNo, false, true, "old contents"},
      {mrYes, false, false, "old contents"},
      {mrYes, true, true, "new text"},
  };
  for (const Case& c : cases) {
    dir.Write("target.txt", "old contents");
    form->SetMode(TEditForm::emPlainText);
    form->RichEdit1->SetText("new text");
    form->RichEdit1->SetModified(true);
    TDialogResponder answers;
    answers.Answer(c.answer);
    guitest::TCommonDialogResponder saveDialog;
    saveDialog.Do([&](TCommonDialog* d) {
      static_cast<TSaveDialog*>(d)->FileName = target;
      return c.dialogOk;
    });
    // Starts as the opposite of what is expected, so a call that leaves the variable untouched
    // fails the test.
    bool canContinue = !c.canContinue;
    form->SaveOpenFiles(canContinue);
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(canContinue, c.canContinue);
    EXPECT_EQ(answers.Requests().front().Text, "Save the file?");
    EXPECT_EQ(answers.Count(), 1u);
    EXPECT_EQ(TTempDir::Read(target), c.onDisk);
    // The text counts as modified until it has really been written, so declining or giving up the
    // save keeps the mark.
    EXPECT_EQ(form->RichEdit1->Modified(), std::string(c.onDisk) != "new text");
  }
  // Unmodified text asks nothing.
  form->RichEdit1->SetModified(false);
  TDialogResponder none;
  bool canContinue = false;
  form->SaveOpenFiles(canContinue);
  EXPECT_TRUE(canContinue);
  EXPECT_EQ(none.Count(), 0u);
}

// A read-only file is not offered for overwriting: Save As and the save
// question refuse it, saying why, and ask nothing about a save that cannot be.
TEST_F(EditFormTest, AReadOnlyFileIsRefusedBeforeTheOverwriteQuestion) {
  const std::string target = dir.Write("locked.txt", "old contents");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  // Both ways of saving run through the same checks. The save question must also report that the
  // caller cannot go on, or the text would be lost with the window.
  const std::pair<const char*, std::function<void()>> ways[] = {{"Save As", [&] { form->actSaveAS->Execute(); }},
                                                                {"the save question", [&] {
                                                                   bool canContinue = true;
                                                                   form->SaveOpenFiles(canContinue);
                                                                   EXPECT_FALSE(canContinue);
                                                                 }}};
  for (const auto& [name, save] : ways) {
    SCOPED_TRACE(name);
    form->SetMode(TEditForm::emPlainText);
    form->RichEdit1->SetText("new text");
    form->RichEdit1->SetModified(true);
    TDialogResponder answers;
    // Yes is the answer to "Save the file?"; with it the way leads on to the save dialog, where
    // the locked file is chosen.
    answers.Answer(mrYes);
    guitest::TCommonDialogResponder saveDialog;
    saveDialog.Do([&](TCommonDialog* d) {
      static_cast<TSaveDialog*>(d)->FileName = target;
      return true;
    });
    save();
    // Looks through the whole list of requests, since the overwrite question must not appear
    // before the refusal either.
    for (const TDialogRequest& r : answers.Requests()) EXPECT_EQ(r.Text.find("OK to overwrite"), std::string::npos);
    ASSERT_FALSE(answers.Requests().empty());
    EXPECT_NE(answers.Last().Text.find("Cannot save " + target + ": the file is read-only"), std::string::npos)
        << answers.Last().Text;
    EXPECT_EQ(TTempDir::Read(target), "old contents");
    EXPECT_TRUE(form->RichEdit1->Modified());
  }
}

TEST_F(EditFormTest, ManualRefineConvergesAndFinishesWithUpdate) {
  const std::string input = LoadModel();
  ASSERT_EQ(form->Mode(), TEditForm::emEditInput);
  EXPECT_EQ(form->Text(), "Refine: " + input);
  // The fake reports convergence at the third cycle, and the editor has to stop by itself: three
  // iterations, one close, and a close that asks for the updated file.
  fake.Set("convergeAt", 3);
  fake.Set("chi2", 1.23456);
  form->actRefine->Execute();
  EXPECT_EQ(fake.Get("iterations"), 3);
  EXPECT_EQ(fake.Get("closes"), 1);
  EXPECT_EQ(fake.Get("lastUpdate"), 1);
  EXPECT_EQ(form->Mode(), TEditForm::emRefined);
  EXPECT_EQ(form->Text(), "Refined: " + input);
  // A status line writes its numbers as the desktop's user writes them.
  EXPECT_EQ(form->StatusText(2), DesktopNumbersIn("Status: 3     Rp = 11    Rwp = 21  Chi^2 = 1.235"));
  // Plot and Watch unticked: only the status line.
  EXPECT_TRUE(plots.empty());
  EXPECT_EQ(watches, 0);
  // The work file is in the work folder, never the current one; the engine
  // works beside the input file.
  EXPECT_TRUE(FileExists(AppWorkFile("manual.inp")));
  EXPECT_FALSE(FileExists(dir.File("manual.inp")));
  // The engine gets the input file's path without its extension, "run" for "run.inp", and builds
  // its other file names from that.
  EXPECT_EQ(fake.Text("base"), dir.File("run"));
  EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(EditFormTest, PlotAndWatchPerCycleAndStopEndsTheRunAfterItsCycle) {
  const std::string input = LoadModel();
  form->actPlot->Execute();
  form->actWatch->Execute();
  plotTag = 7;  // beyond the histograms: histogram 1 is shown
  fake.Set("points", 4);
  // Stop is pressed from inside the second cycle's plot. That cycle is finished and no third is
  // begun, hence two iterations, two plots and two watch updates.
  onCycle = [this] {
    if (plots.size() == 2) form->actStop->Execute();
  };
  form->actRefine->Execute();
  EXPECT_EQ(fake.Get("iterations"), 2);
  EXPECT_EQ(plots, (std::vector<int>{1, 1}));
  EXPECT_EQ(plotCaption, input);
  EXPECT_EQ(plotPoints, 4);
  EXPECT_EQ(watches, 2);
  EXPECT_EQ(fake.Get("lastUpdate"), 1);  // no engine error: finished with update
  EXPECT_EQ(form->Mode(), TEditForm::emRefined);
}

TEST_F(EditFormTest, EngineErrorEndsTheRunWithoutUpdate) {
  LoadModel();
  form->actPlot->Execute();
  // The error is set while cycle 1 is being plotted, so it is cycle 2 that fails: two iterations
  // are counted but only one plot is shown.
  onCycle = [this] { fake.Set("iterationError", 5); };
  form->actRefine->Execute();
  EXPECT_EQ(fake.Get("iterations"), 2);
  EXPECT_EQ(fake.Get("lastUpdate"), 0);
  EXPECT_EQ(plots.size(), 1u);
  // Nothing refined to take over: the editor is the input to refine again.
  EXPECT_EQ(form->Mode(), TEditForm::emEditInput);
  EXPECT_FALSE(form->actUpdate->Enabled());
}

TEST_F(EditFormTest, FailedStartRunsNoCycle) {
  LoadModel();
  fake.Set("startError", 5);
  form->actRefine->Execute();
  // The start was tried once and failed, so the loop must not be entered at all.
  EXPECT_EQ(fake.Get("starts"), 1);
  EXPECT_EQ(fake.Get("iterations"), 0);
  EXPECT_EQ(form->Mode(), TEditForm::emEditInput);
}

TEST_F(EditFormTest, BrokenManualInputLeavesModelAndEditor) {
  LoadModel();
  form->RichEdit1->SetText("title only\r\nbroken\r\n");
  form->actRefine->Execute();
  EXPECT_GE(dialogs.Count(), 1u);
  EXPECT_TRUE(Model->Loaded);
  EXPECT_EQ(Model->Title, "Edited");
  // The edited text is read before the engine is started. When that fails, the loaded model stays
  // as it was and the text stays in the window to be corrected.
  EXPECT_EQ(fake.Get("starts"), 0);
  EXPECT_EQ(form->Mode(), TEditForm::emEditInput);
  EXPECT_EQ(form->RichEdit1->Text(), "title only\r\nbroken\r\n");
}

TEST_F(EditFormTest, FolderWithADotKeepsItsNameInTheEngineNames) {
  ASSERT_TRUE(ForceDirectories(dir.File("data.v2")));
  // The last dot of this path is in the folder's name. Cutting the extension at that dot would
  // turn "data.v2/run" into "data", so only a dot in the file name may count.
  LoadModel("data.v2/run");  // no extension at all
  fake.Set("convergeAt", 1);
  form->actRefine->Execute();
  EXPECT_EQ(fake.Text("base"), dir.File("data.v2/run"));
  EXPECT_EQ(fake.Text("data"), dir.File("data.v2/run"));
}

TEST_F(EditFormTest, UpdateTakesTheEnginesFileIntoTheInputFile) {
  const std::string input = LoadModel();
  fake.Set("convergeAt", 1);
  form->actRefine->Execute();
  ASSERT_TRUE(form->actUpdate->Enabled());
  const std::string upd = TTempDir::Read(dir.File("run.upd"));
  ASSERT_FALSE(upd.empty());
  // Overwrites the input file, so that equal contents afterwards can only come from the update.
  dir.Write("run.inp", "replaced by the update");
  form->actUpdate->Execute();
  EXPECT_EQ(TTempDir::Read(input), upd);
  EXPECT_EQ(form->Mode(), TEditForm::emEditInput);
  EXPECT_EQ(form->Text(), "Refine: " + input);
}

// The text the editor saves over the model's input file came from another
// file (Manual Edit edits the model as written to a work file, Update takes
// the engine's file): the input file keeps its own line ends all the same,
// whatever they are.
TEST_F(EditFormTest, SavingOverTheInputFileKeepsItsLineEnds) {
  // Brings the three kinds of line end to a single line feed, so that texts can be compared or
  // rebuilt whatever they came with.
  auto lf = [](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r') {
        out += text[i];
        continue;
      }
      out += '\n';
      // Skips the line feed of a CR LF pair, which counts as one line end: "a\r\nb" and "a\rb"
      // both become "a\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
  };
  // The way back: writes lineEnd for each line feed of a text that lf has normalised.
  auto with = [](const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
    return out;
  };
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Save after Manual Edit", [&] { form->actSave->Execute(); }},
      {"Update after a run",
       [&] {
         fake.Set("convergeAt", 1);
         form->actRefine->Execute();
         ASSERT_TRUE(form->actUpdate->Enabled());
         form->actUpdate->Execute();
       }},
  };
  for (const std::string lineEnd : {"\r\n", "\r", "\n"})
    for (const auto& [name, save] : ways) {
      SCOPED_TRACE(std::string(name) + (lineEnd == "\n" ? " LF" : lineEnd == "\r" ? " CR" : " CR LF"));
      const std::string input = dir.File("run.inp");
      // The input file is written by the model, read back, and rewritten with the line end under
      // test before the model is loaded from it.
      dir.Write("run.inp", with(lf(TTempDir::Read(WriteInput(input, "Edited"))), lineEnd));
      // The model of the round before; in the first round the pointer is null and the delete does
      // nothing.
      delete Model;
      Model = new TRietveld();
      ASSERT_TRUE(Model->ReadInputFile(input));
      InputFileName = input;
      RunMode = rmManualEdit;
      form->EditModelInput();
      ASSERT_FALSE(form->RichEdit1->Modified());
      save();
      const std::string saved = TTempDir::Read(input);
      EXPECT_NE(saved.find(lineEnd), std::string::npos);
      // Rebuilding the file with one kind of line end must change nothing. The search above is not
      // enough: a CR LF file contains a CR too, but would come back from here as CR only and
      // differ.
      EXPECT_EQ(saved, with(lf(saved), lineEnd));
      EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
    }
}

TEST_F(EditFormTest, UpdateAfterARunWithoutUpdatedFileLeavesTheInput) {
  const std::string input = LoadModel();
  // A file of the right name left by an earlier run. It must not be taken for the result of the
  // run that fails below.
  dir.Write("run.upd", "an older run's file");
  const std::string before = TTempDir::Read(input);
  form->actPlot->Execute();
  onCycle = [this] { fake.Set("iterationError", 5); };
  form->actRefine->Execute();
  // Update is off after the failed run; asked for all the same, it takes nothing.
  ASSERT_EQ(form->Mode(), TEditForm::emEditInput);
  EXPECT_FALSE(form->actUpdate->Enabled());
  // The handler is called directly, since the action is disabled and would not run it.
  form->actUpdateExecute(nullptr);
  EXPECT_EQ(TTempDir::Read(input), before);
  EXPECT_EQ(dialogs.Last().Text, "No updated input file from the last refinement.");
}

TEST_F(EditFormTest, ARunEndedMeanwhileStepsNoFurther) {
  LoadModel();
  form->actPlot->Execute();
  // Ends the run from inside the first cycle's plot. The editor's loop has to notice this when the
  // hook returns, and must neither step the closed engine nor close it a second time.
  onCycle = [] { Refinement->FinishRefinement(false); };  // as a script's ENDRIETVELD would
  form->actRefine->Execute();
  EXPECT_EQ(fake.Get("iterations"), 1);
  EXPECT_EQ(fake.Get("closes"), 1);
  // Closed without an updated model: there is nothing refined to take over.
  EXPECT_EQ(form->Mode(), TEditForm::emEditInput);
}

TEST_F(EditFormTest, PlaceIsKeptAndClosingEndsManualEdit) {
  constexpr const char* key = "Software\\Zelvora\\Configuration\\EditForm";
  {
    TRegistry reg;
    // The key is removed first, so the values read at the end were written by this window's
    // closing. The leading backslash makes the path count from the root key.
    reg.DeleteKey(std::string("\\") + key);
  }
  form->Show();
  EXPECT_EQ(form->StatusText(0), "Line:");
  form->SetBounds(21, 32, 500, 300);
  RunMode = rmManualEdit;
  // The control belongs to the window, so closing has to clear this pointer along with the run
  // mode.
  LastActiveControl = form->RichEdit1;
  form->Close();
  EXPECT_EQ(RunMode, rmIdle);
  EXPECT_EQ(LastActiveControl, nullptr);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  // SetBounds takes left before top, so 32 is the top and 21 the left edge.
  EXPECT_EQ(reg.ReadInteger("Top"), 32);
  EXPECT_EQ(reg.ReadInteger("Left"), 21);
}

TEST_F(EditFormTest, ClosingDuringTheRunClosesAfterTheCycle) {
  LoadModel();
  form->Show();
  form->actPlot->Execute();
  // Close comes while the window's own refinement loop is still running. The cycle is completed
  // first, then the loop ends and the window goes.
  onCycle = [this] { form->Close(); };
  form->actRefine->Execute();
  EXPECT_EQ(fake.Get("iterations"), 1);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(RunMode, rmIdle);
}

TEST_F(EditFormTest, PrintPrintsAsManyCopiesAsAskedAndNoneForZero) {
  form->RichEdit1->SetText("line one\nline two");
  // Prints to a file, whose existence then shows whether anything was printed.
  Printer()->SetOutputFileName(dir.File("text.pdf"));
  // Zero comes first: the file made by the run with two copies would otherwise already be there
  // when its absence is checked.
  for (int copies : {0, 2}) {
    guitest::TCommonDialogResponder answers;
    answers.Do([copies](TCommonDialog* d) {
      dynamic_cast<TPrintDialog*>(d)->Copies = copies;
      return true;
    });
    form->actPrint->Execute();
    EXPECT_EQ(answers.Count(), 1);
    EXPECT_EQ(FileExists(dir.File("text.pdf")), copies > 0) << copies;
  }
  // The printer object is shared, so the file name is taken off it again for later tests.
  Printer()->SetOutputFileName("");
}

}  // namespace

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/dynlib.h"

namespace {

// The editor's refinement against the project's own engine, on a copy of an
// example in a folder whose name has a dot.
TEST_F(EditFormTest, RefinesAnExampleWithTheStandInEngine) {
  // Only a check that the library can be loaded; it is freed at once, and the editor's own binding
  // loads it again for the run.
  HMODULE engine = LoadLibrary("zudezez.dll");
  if (engine == nullptr) GTEST_SKIP() << "the engine library is not built";
  FreeLibrary(engine);
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "ZELVORA_SOURCE_DIR is not set (ctest sets it)";
  const std::string examples = std::string(source) + "/examples/";
  ASSERT_TRUE(ForceDirectories(dir.File("data.v2")));
  const std::string input = dir.File("data.v2/xray-cw.inp");
  std::filesystem::copy_file(examples + "xray-cw.inp", input);
  // The data file goes beside the input file under the same name, since the engine works beside
  // the input file and takes its names from it.
  std::filesystem::copy_file(examples + "xray-cw.dat", dir.File("data.v2/xray-cw.dat"));
  Model = new TRietveld();
  ASSERT_TRUE(Model->ReadInputFile(input));
  InputFileName = input;
  RunMode = rmManualEdit;
  delete Refinement;
  Refinement = nullptr;  // the editor makes its own binding, on the stand-in engine
  form->EditModelInput();
  ASSERT_EQ(form->Mode(), TEditForm::emEditInput);
  form->actPlot->Execute();
  std::vector<int> points;
  // Replaces the fixture's hook, so plots and onCycle play no part here. It holds a reference to
  // the local points, so it must not be called after the test's body has ended.
  form->Views.ShowPlot = [&](TPlotData& data, int, const std::string&) { points.push_back(data.PointCount()); };
  form->actRefine->Execute();
  // Each message shown during the run becomes a failure with its text, which says more than a
  // count would.
  for (const std::string& t : dialogs.Texts()) ADD_FAILURE() << t;
  EXPECT_EQ(form->Mode(), TEditForm::emRefined);
  EXPECT_EQ(form->Text(), "Refined: " + input);
  // Only the start of the status line is compared, because the figures after it are the engine's
  // results.
  EXPECT_EQ(form->StatusText(2).rfind("Status: ", 0), 0u) << form->StatusText(2);
  ASSERT_FALSE(points.empty());
  EXPECT_GT(points.back(), 100);
  EXPECT_TRUE(FileExists(dir.File("data.v2/xray-cw.out")));
  EXPECT_TRUE(FileExists(dir.File("data.v2/xray-cw.upd")));
  form->actUpdate->Execute();
  EXPECT_EQ(TTempDir::Read(input), TTempDir::Read(dir.File("data.v2/xray-cw.upd")));
}

}  // namespace
