// Tests of the macro window: runs with their output and errors, stopping, the library script, saving.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/common/mainlink.h"
#include "app/state/programstate.h"
#include "app/text/macrowindow.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "support/tempdir.h"

namespace {

// Gives each test a new form inside its own temporary folder, which is also the current directory,
// so a script's relative names such as out.txt land there. The globals the form works with
// (LibraryScript, RunMode, LastActiveControl) outlive a test and are put back in TearDown.
class MacroFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    savedDir = GetCurrentDir();
    // If this fails, the fixture stops before the form is made. TearDown still runs then, and
    // deleting the null form does nothing.
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    ResetMacroState();
    LibraryScript.clear();
    form = new TFormMacro(nullptr);
  }
  // The form goes first, while the folder is still the current directory. LastActiveControl is
  // cleared because it may point at a control of the deleted form.
  void TearDown() override {
    delete form;
    LibraryScript.clear();
    LastActiveControl = nullptr;
    RunMode = rmIdle;
    // Leaves the temporary folder before the dir member is destroyed, which happens only after
    // TearDown returns.
    SetCurrentDir(savedDir);
  }
  std::vector<std::string> Output() const { return form->MemoWrite->Lines(); }

  TTempDir dir;
  std::string savedDir;
  TDialogResponder dialogs;
  TFormMacro* form = nullptr;
};

// The macro window's and the preferences' dialogs list the same macro files.
TEST(MacroFilter, ListsBothKindsAndAnyFileWhenNamed) {
  // The patterns appear twice for each kind: once in brackets as part of the visible text, and
  // once after the bar as the filter itself. A second argument adds a further pair for *.*.
  EXPECT_EQ(MacroFilter("VoraZadar Files").Text(), "VoraZadar Files (*.rib;*.mac)|*.rib;*.mac");
  EXPECT_EQ(MacroFilter("Reruzare Rurid files", "Any file").Text(),
            "Reruzare Rurid files (*.rib;*.mac)|*.rib;*.mac|Any file (*.*)|*.*");
}

TEST_F(MacroFormTest, RunShowsOutputAndErrors) {
  EXPECT_EQ(form->Text(), "Reruzare Rurid");
  form->MemoWrite->SetText("old output");
  form->MemoSource->SetText("WRITE(1)\r\nWRITE(\"two\")\r\nA = OPENFILE(\"out.txt\")\r\nA = WRITEFILE(\"kept\")");
  // An error from an earlier run is put here so that the empty text and hint checked below show
  // that the run itself cleared them.
  form->Panel1->SetText("Error: before");
  form->Panel1->SetHint("Error: before");
  form->actRun->Execute();
  EXPECT_EQ(Output(), (std::vector<std::string>{"1", "two"}));
  EXPECT_EQ(form->Panel1->Text(), "");
  EXPECT_EQ(form->Panel1->Hint(), "");
  // The text file the script left open is written when the run ends.
  EXPECT_EQ(TTempDir::Read(dir.File("out.txt")), "kept\n");

  form->MemoSource->SetText("WRITE(1\r\n");
  form->actRun->Execute();
  // The closing bracket is missing, so the script does not compile and nothing is written. The
  // message is then the only output line, and the earlier output is gone.
  EXPECT_EQ(Output(), std::vector<std::string>{form->Panel1->Text()});
  // rfind with position 0 can match only at the start of the text, so this checks a prefix.
  EXPECT_EQ(form->Panel1->Text().rfind("Error: ", 0), 0u) << form->Panel1->Text();

  // An error a host function raises ends the run and is reported the same way, with its reason.
  form->MemoSource->SetText("WRITE(1)\r\nA = RENAMEFILE(\"none.txt\", \"b.txt\")\r\nWRITE(2)");
  form->actRun->Execute();
  // WRITE(1) ran before the failing call and its line stays. WRITE(2) comes after the failing call
  // and leaves no line.
  EXPECT_EQ(Output(), (std::vector<std::string>{"1", "Error: Cannot rename none.txt to b.txt: it does not exist."}));
  EXPECT_EQ(form->Panel1->Text(), "Error: Cannot rename none.txt to b.txt: it does not exist.");
  EXPECT_EQ(form->Panel1->Hint(), form->Panel1->Text());
  EXPECT_EQ(dialogs.Count(), 0u);
}

// The status line has room for the start of a message only: every message of
// a run, however long, also ends the output pane whole, after what the script
// wrote.
TEST_F(MacroFormTest, AMessageTooLongForTheStatusLineIsWholeInTheOutput) {
  // The name is passed to RENAMEFILE and comes back in its message, which is therefore more than
  // 160 characters long.
  const std::string name(160, 'n');
  const struct {
    const char* What;
    std::string Source;
    std::vector<std::string> Written;  // before the message
    std::string Names;                 // what the message names
  } cases[] = {
      {"a compile error", "WRITE(1)\r\nWRITE(1\r\n", {}, ""},
      {"an error a function raised",
       "WRITE(1)\r\nA = RENAMEFILE(\"" + name + ".txt\", \"b.txt\")\r\nWRITE(2)",
       {"1"},
       name},
      {"a run-time error", "INTEGER A[2]\r\nINTEGER I\r\nWRITE(1)\r\nI = 5\r\nA[I] = 1\r\nWRITE(2)", {"1"}, ""},
  };
  form->SetBounds(0, 0, 1280, 600);
  form->Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    form->MemoSource->SetText(c.Source);
    form->actRun->Execute();
    // The expected message is read from the hint and then looked for in the output pane, so both
    // places must hold the same full text.
    const std::string message = form->Panel1->Hint();
    ASSERT_FALSE(message.empty());
    // An empty Names is found at position 0 in any string, so only the case with the long file
    // name is really tested here.
    EXPECT_NE(message.find(c.Names), std::string::npos) << message;
    // For the compile error Written is empty although the source begins with a correct WRITE(1):
    // no statement runs before the whole script compiles.
    std::vector<std::string> expected = c.Written;
    expected.push_back(message);
    EXPECT_EQ(Output(), expected);
  }
}

TEST_F(MacroFormTest, LongOutputArrivesWholeAndInOrder) {
  form->MemoSource->SetText("INTEGER I\r\nFOR I = 1 TO 1234\r\n WRITE(I)\r\nNEXT I");
  form->actRun->Execute();
  const std::vector<std::string> out = Output();
  ASSERT_EQ(out.size(), 1234u) << form->Panel1->Text();
  EXPECT_EQ(out.front(), "1");
  // Indexes start at 0 and the script counts from 1, so entry 600 is the 601st line. A lost or
  // doubled block before it would shift this value.
  EXPECT_EQ(out[600], "601");
  EXPECT_EQ(out.back(), "1234");
}

TEST_F(MacroFormTest, RunPressedDuringARunKeepsTheRunAndItsOutput) {
  // Gives FINDFILES exactly one match for *.dat, which the script then writes from S[0].
  dir.Write("a.dat", "");
  form->MemoSource->SetText("STRING S[2]\r\nWRITE(1)\r\nA = FINDFILES(\"*.dat\", S)\r\nWRITE(S[0])");
  // FINDFILES lets messages through: a second Run arrives in the middle.
  bool pressed = false;
  // Has to be queued before Execute, which returns only when the run is over. The call is then
  // delivered from within the run.
  QueueCall([&] {
    pressed = true;
    form->actRun->Execute();
  });
  form->actRun->Execute();
  EXPECT_TRUE(pressed);
  // The order shows what happened: the first run wrote 1, the second Run was refused during
  // FINDFILES, and the first run then went on to write a.dat.
  EXPECT_EQ(Output(), (std::vector<std::string>{"1", "Error: The macro interpreter is already running", "a.dat"}));
  // The first run ends without an error, yet the refusal stays in the status line, as the text is
  // not cleared at the end of a run.
  EXPECT_EQ(form->Panel1->Text(), "Error: The macro interpreter is already running");
}

// Nested loops through a function: about 10^12 steps, within every counter.
const char* const kEndlessMacro =
    "FUNCTION INNER(N AS INTEGER) AS INTEGER\r\n"
    " INTEGER I\r\n"
    " FOR I = 1 TO N\r\n"
    "  INNER = INNER + 1\r\n"
    " NEXT I\r\n"
    "END FUNCTION\r\n"
    "INTEGER J, K\r\n"
    "WRITE(\"started\")\r\n"
    "FOR J = 1 TO 90000\r\n"
    " FOR K = 1 TO 90000\r\n"
    "  INNER(90000)\r\n"
    " NEXT K\r\n"
    "NEXT J";

TEST_F(MacroFormTest, EscStopsARunningMacroAndItsMemoryIsFreed) {
  form->Show();
  form->MemoSource->SetText(kEndlessMacro);
  // The run lets the window's messages through: the Esc arrives there.
  form->SBasic1().SetPollInterval(0);
  // The key is posted ahead of the run, since the script would not end by itself and the test gets
  // no control back before it does.
  guitest::PostKey(form->MemoSource, VK_ESCAPE);
  form->actRun->Execute();
  // The line written before the loops is kept, and the stop message follows it as the last line,
  // just as an error would.
  EXPECT_EQ(Output(), (std::vector<std::string>{"started", form->Panel1->Text()}));
  EXPECT_NE(form->Panel1->Text().find("Stopped"), std::string::npos) << form->Panel1->Text();
  EXPECT_EQ(form->SBasic1().MemoryUsed(), 0);
  EXPECT_FALSE(form->SBasic1().Busy());
  // Esc without a run is the memo's own key again.
  form->MemoSource->SetText("WRITE(1)");
  // A run after the stopped one has to start and finish normally, so the stop must not carry over
  // into it.
  form->actRun->Execute();
  EXPECT_EQ(Output(), std::vector<std::string>{"1"});
}

TEST_F(MacroFormTest, TheStatusLineSaysAMacroRunsAndHowToStopIt) {
  form->Show();
  form->MemoSource->SetText(kEndlessMacro);
  form->SBasic1().SetPollInterval(0);
  std::string during;
  // Runs in the middle of the script. It takes the status text twice, before and after
  // ShowPosition, and then stops the script, without which Execute would not return.
  QueueCall([&] {
    during = form->Panel2->Text();
    // A key in the source memo meanwhile does not put the line number back.
    form->ShowPosition();
    during += "|" + form->Panel2->Text();
    form->SBasic1().Stop();
  });
  form->actRun->Execute();
  // The two texts are joined by a bar. Equal halves mean that ShowPosition left the running
  // message alone.
  EXPECT_EQ(during, "Running the macro; press Esc to stop it.|Running the macro; press Esc to stop it.");
  EXPECT_EQ(form->Panel2->Text(), "");
}

TEST_F(MacroFormTest, ClosingTheWindowStopsTheRunFirst) {
  form->Show();
  form->MemoSource->SetText(kEndlessMacro);
  // With unsaved changes the close would ask whether to save. Unmodified, it must go through with
  // no dialog, which the count at the end confirms.
  form->MemoSource->SetModified(false);
  form->SBasic1().SetPollInterval(0);
  QueueCall([&] { form->Close(); });
  form->actRun->Execute();
  EXPECT_FALSE(form->Visible());
  EXPECT_NE(form->Panel1->Text().find("Stopped"), std::string::npos) << form->Panel1->Text();
  EXPECT_EQ(dialogs.Count(), 0u);
}

// Three states of LibraryScript are run in turn: empty, which leaves the interpreter's own library
// in place, a readable file, which replaces it, and a missing file, which ends the run with a
// message.
TEST_F(MacroFormTest, LibraryScriptReplacesTheLibraryOnlyWhenSet) {
  const std::string kept = dir.Write("kept.rib", "\n");
  form->SBasic1().SetSource_Library(kept);
  form->MemoSource->SetText("WRITE(1)");
  form->actRun->Execute();
  EXPECT_EQ(form->SBasic1().Source_Library(), kept);
  LibraryScript = dir.Write("lib.rib", "FUNCTION TWICE(X AS INTEGER) AS INTEGER\nTWICE = X * 2\nEND FUNCTION\n");
  form->MemoSource->SetText("WRITE(TWICE(21))");
  form->actRun->Execute();
  EXPECT_EQ(form->SBasic1().Source_Library(), LibraryScript);
  // TWICE exists only in the library file, so 42 from TWICE(21) shows that the library was really
  // compiled in and not just named.
  EXPECT_EQ(Output(), std::vector<std::string>{"42"}) << form->Panel1->Text();
  // A library that cannot be read is reported, not raised.
  LibraryScript = dir.File("gone.rib");
  // The source still calls TWICE(21), but the output holds only the message about the library: the
  // script did not run with the library loaded before.
  form->actRun->Execute();
  EXPECT_EQ(Output(), std::vector<std::string>{form->Panel1->Text()});
  EXPECT_NE(form->Panel1->Text().find("gone.rib"), std::string::npos) << form->Panel1->Text();
}

TEST_F(MacroFormTest, SaveQuestionOnClose) {
  struct Case {
    bool modified;
    // 0 stands for no question expected. No answer is prepared then, and the count of questions
    // must stay 0.
    int answer;
    bool named;
    // Matters only where the answer is Yes and the macro has no file name yet, as Save As is
    // needed only then.
    bool saveAsOk;
    bool canClose;
    bool stillModified;
  } cases[] = {
      {false, 0, false, false, true, false},    {true, mrCancel, true, false, false, true},
      {true, mrNo, true, false, true, true},    {true, mrYes, true, false, true, false},
      {true, mrYes, false, false, false, true},  // Save As cancelled: the close is cancelled too
      {true, mrYes, false, true, true, false},
  };
  const std::string file = dir.File("script.rib");
  for (const Case& c : cases) {
    // The case before may have left the memo modified, and Open or New would then ask a save
    // question of its own.
    form->MemoSource->SetModified(false);
    // Together with the empty file written for named cases, this makes the file read as empty
    // unless the case itself saves into it.
    DeleteFile(file);
    if (c.named) {
      dir.Write("script.rib", "");
      guitest::TCommonDialogResponder open;
      open.Do([&](TCommonDialog* d) {
        static_cast<TOpenDialog*>(d)->FileName = file;
        return true;
      });
      form->actOpen->Execute();
      ASSERT_EQ(form->MacroFileName(), file);
    } else {
      form->actNew->Execute();
    }
    form->MemoSource->SetText("WRITE(3)");
    // Set after SetText, so the flag has the value of the case whatever SetText does to it.
    form->MemoSource->SetModified(c.modified);
    TDialogResponder answers;
    if (c.answer) answers.Answer(c.answer);
    guitest::TCommonDialogResponder saveAs;
    saveAs.Do([&](TCommonDialog* d) {
      static_cast<TSaveDialog*>(d)->FileName = file;
      return c.saveAsOk;
    });
    // Starts as the opposite of the expected value, so QueryClose has to set it for the check
    // below to pass.
    bool canClose = !c.canClose;
    form->QueryClose(canClose);
    SCOPED_TRACE(std::to_string(c.answer) + (c.named ? " named" : " unnamed"));
    EXPECT_EQ(canClose, c.canClose);
    EXPECT_EQ(answers.Count(), c.modified ? 1u : 0u);
    if (c.modified) {
      EXPECT_EQ(answers.Last().Text, "Save VoraZadar File?");
    }
    // Answering No lets the window close but leaves the memo modified; only a save that succeeded
    // clears the flag.
    EXPECT_EQ(form->MemoSource->Modified(), c.stillModified);
    EXPECT_EQ(form->MemoSource->Text(), "WRITE(3)");
    // Yes alone is not enough: an unnamed macro whose Save As is cancelled writes nothing, and the
    // close is refused.
    const bool saved = c.answer == mrYes && (c.named || c.saveAsOk);
    EXPECT_EQ(TTempDir::Read(file), saved ? "WRITE(3)" : "");
    if (saved && !c.named) {
      EXPECT_EQ(form->Text(), "Reruzare Rurid: " + file);
    }
  }
}

// The desktop's question box: the window's close box asks, and Escape or
// the question's own close box answer Cancel: the window and the edits stay.
TEST_F(MacroFormTest, EscapeOrTheCloseBoxOfTheSaveQuestionKeepsTheWindow) {
  // Takes out the current handler so that the real question box is shown. It is put back at the
  // end of the test.
  const TDialogHandler saved = SetDialogHandler(nullptr);
  InstallPlatformDialogs();
  form->Show();
  form->MemoSource->SetText("WRITE(3)");
  form->MemoSource->SetModified(true);
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Escape" : "close box");
    bool asked = false;
    // Queued first because the question holds CloseFromTitleBar until it is answered. The flag
    // records that the box was really up, so a close that never asked cannot pass.
    QueueCall([&] {
      asked = guitest::WindowShowing("Confirm");
      if (byKey) guitest::WindowKey("Confirm", "", VK_ESCAPE);
      else guitest::CloseWindowFromTitleBar("Confirm");
      // Answered otherwise, the question would hold the test: No ends it.
      guitest::PressWindowButton("Confirm", "No");
    });
    guitest::CloseFromTitleBar(form);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->MemoSource->Modified());
    EXPECT_EQ(form->MemoSource->Text(), "WRITE(3)");
  }
  SetDialogHandler(saved);
  form->MemoSource->SetModified(false);
}

TEST_F(MacroFormTest, NewAndClear) {
  form->MemoSource->SetText("A = 1");
  form->MemoWrite->SetText("out");
  // SetText on the source alone does not count as an edit by the user, so New clears both memos at
  // once.
  form->actNew->Execute();  // not modified: no question
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_EQ(form->MemoSource->Text(), "");
  EXPECT_EQ(form->MemoWrite->Text(), "");

  form->MemoSource->SetText("A = 2");
  form->MemoSource->SetModified(true);
  dialogs.Answer(mrCancel);
  form->actNew->Execute();
  // Cancel at the save question stops New before it touches the source.
  EXPECT_EQ(form->MemoSource->Text(), "A = 2");

  form->MemoWrite->SetText("out");
  form->actClear->Execute();
  EXPECT_EQ(form->MemoSource->Text(), "");
  EXPECT_EQ(form->MemoWrite->Text(), "");
}

TEST_F(MacroFormTest, OpenLoadsOrKeepsTheSource) {
  const std::string file = dir.Write("m.rib", "WRITE(5)\n");
  guitest::TCommonDialogResponder open;
  open.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  // The two answers are used in the order given: the first Open gets the good file, the second the
  // missing one.
  open.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = dir.File("missing.rib");
    return true;
  });
  form->actOpen->Execute();
  EXPECT_EQ(form->Text(), "Reruzare Rurid: " + file);
  EXPECT_EQ(form->MemoSource->Lines(), std::vector<std::string>{"WRITE(5)"});
  form->actOpen->Execute();
  EXPECT_EQ(dialogs.Count(), 1u);  // the file error
  // A failed Open changes neither the name nor the source, so a later save still goes to the file
  // that was loaded.
  EXPECT_EQ(form->MacroFileName(), file);
  EXPECT_EQ(form->MemoSource->Lines(), std::vector<std::string>{"WRITE(5)"});
}

TEST_F(MacroFormTest, AMacroFileThatIsNoneOrTooLargeIsNamedForWhatItIs) {
  const std::string big = dir.Write("big.rib", "");
  // Sets the length without writing any data. 2 << 30 is 2147483648 bytes, one more than a 32-bit
  // int holds, so the shift is done in off_t.
  ASSERT_EQ(::truncate(big.c_str(), off_t{2} << 30), 0);
  const std::string fifo = dir.File("pipe.rib");
  // Nothing ever writes to this pipe, and a plain open for reading would wait for a writer. That
  // the test goes on at all shows the kind of file is checked first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string File;
    const char* Says;
  } cases[] = {{big, "it holds 2 GB, more than the 16 MB a macro may have."},
               {fifo, "it is a named pipe."},
               {dir.Path(), "it is a folder."}};
  form->MemoSource->SetText("WRITE(5)");
  form->MemoSource->SetModified(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    guitest::TCommonDialogResponder open;
    open.Do([&](TCommonDialog* d) {
      static_cast<TOpenDialog*>(d)->FileName = c.File;
      return true;
    });
    // The responder is shared by all cases, so the new dialog is counted from here.
    const std::size_t before = dialogs.Count();
    form->actOpen->Execute();
    ASSERT_EQ(dialogs.Count(), before + 1);
    EXPECT_NE(dialogs.Last().Text.find(c.Says), std::string::npos) << dialogs.Last().Text;
    EXPECT_EQ(form->MemoSource->Lines(), std::vector<std::string>{"WRITE(5)"});
  }
  // The main window's scripts: a start-up script naming a pipe does not wait for it.
  TMacroHooks hooks;
  TMainScript main;
  main.SetUpScript(hooks);
  main.RunScript(fifo);
  EXPECT_NE(dialogs.Last().Text.find("it is a named pipe."), std::string::npos) << dialogs.Last().Text;
}

TEST_F(MacroFormTest, RunModeWhileShownAndPrintingBothListings) {
  form->Show();
  EXPECT_EQ(RunMode, rmMacro);
  TPrinter printer;
  printer.SetOutputFileName(dir.File("listing.pdf"));
  // The global printer now points at a local object, so the previous one has to be put back before
  // this test returns.
  TPrinter* previous = SetPrinter(&printer);
  guitest::TCommonDialogResponder print;
  print.Do([](TCommonDialog*) { return true; });
  form->MemoSource->SetText("WRITE(1)");
  form->actRun->Execute();
  form->actPrint->Execute();
  SetPrinter(previous);
  // A PDF file starts with these five characters. The check shows that a listing was printed to
  // the file, not what it contains.
  EXPECT_EQ(TTempDir::Read(dir.File("listing.pdf")).substr(0, 5), "%PDF-");
  form->Close();
  EXPECT_EQ(RunMode, rmIdle);
  EXPECT_FALSE(form->HelpContents1->Visible());
}

TEST_F(MacroFormTest, MenusToolbarAndDockPopup) {
  std::vector<std::string> top;
  for (int i = 0; i < form->MenuToolbar->Items()->Count(); ++i)
    top.push_back(form->MenuToolbar->Items()->Items(i)->Caption());
  EXPECT_EQ(top, (std::vector<std::string>{"&File", "&Edit", "&Run", "&Help"}));
  // Item 3 is Help, which is part of the menu but hidden.
  EXPECT_FALSE(form->MenuToolbar->Items()->Items(3)->Visible());
  // Run on the menu bar runs the script.
  form->MemoSource->SetText("WRITE(9)");
  form->MenuToolbar->Items()->Items(2)->Click();
  EXPECT_EQ(Output(), std::vector<std::string>{"9"});
  EXPECT_EQ(form->TBMainToolbar->Items()->Count(), 6);
  // Each click on the popup entry switches the toolbar over: the first hides it, the second shows
  // it again.
  form->TBPopupMainToolbar->Click();
  EXPECT_FALSE(form->TBMainToolbar->Visible());
  form->TBPopupMainToolbar->Click();
  EXPECT_TRUE(form->TBMainToolbar->Visible());
}

TEST_F(MacroFormTest, SplitterBetweenTheMemos) {
  form->Show();
  EXPECT_EQ(form->MemoSource->Height(), 150);
  EXPECT_EQ(form->Splitter1->ResizeControl(), form->MemoSource);
  EXPECT_EQ(form->Splitter1->Top(), form->MemoSource->Top() + 150);
  form->Splitter1->MoveBy(40);
  // The drag of 40 goes to the source memo, 150 + 40 = 190, and the output memo below must still
  // start right at the splitter's lower edge.
  EXPECT_EQ(form->MemoSource->Height(), 190);
  EXPECT_EQ(form->MemoWrite->Top(), form->Splitter1->Top() + form->Splitter1->Height());
}

TEST_F(MacroFormTest, TheSourceMemoKeepsItsLeastSize) {
  form->Show();
  // Without a limit the memo would shrink to 150 - 100 = 50. It stays at 150, the height it starts
  // with.
  form->Splitter1->MoveBy(-100);
  EXPECT_EQ(form->MemoSource->Height(), 150);
  EXPECT_EQ(form->MemoSource->MinWidth(), 250);
}

TEST_F(MacroFormTest, MenuBarOnTopThenSourceSplitterAndOutput) {
  // From the top: the dock with the menu bar and main toolbar, the source
  // memo, the splitter, the output memo; the status panel at the bottom.
  form->Show();
  const TControl* column[] = {form->TBDockTop, form->MemoSource, form->Splitter1, form->MemoWrite, form->Panel2};
  EXPECT_EQ(form->TBDockTop->Top(), 0);
  EXPECT_GT(form->TBDockTop->Height(), 0);
  // Each control has to begin where the one above it ends, so a gap, an overlap or a changed order
  // fails, and the failing control is named.
  for (size_t i = 1; i < std::size(column); ++i)
    EXPECT_EQ(column[i]->Top(), column[i - 1]->Top() + column[i - 1]->Height()) << column[i]->Name();
  EXPECT_EQ(form->Panel2->Top() + form->Panel2->Height(), form->ClientHeight());
}

TEST_F(MacroFormTest, PlaceIsKeptAndRunModeFollowsTheWindow) {
  constexpr const char* key = "Software\\Zelvora\\Configuration\\MacroForm";
  {
    TRegistry reg;
    // Removes a place kept by an earlier run, so the values read at the end can only come from
    // this Close.
    reg.DeleteKey(std::string("\\") + key);
  }
  form->Show();
  EXPECT_EQ(RunMode, rmMacro);
  form->SetBounds(33, 44, 500, 300);
  // Points into the window on purpose: closing has to clear it.
  LastActiveControl = form->MemoSource;
  form->Close();
  EXPECT_EQ(RunMode, rmIdle);
  EXPECT_EQ(LastActiveControl, nullptr);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_EQ(reg.ReadInteger("Top"), 44);
  EXPECT_EQ(reg.ReadInteger("Left"), 33);
}

TEST(MainScriptTest, RunScriptReportsMissingAndBrokenScripts) {
  guitest::EnsureGui();
  TTempDir dir;
  TDialogResponder dialogs;
  TMacroHooks hooks;
  std::vector<std::string> menu;
  // Records each menu entry as menu/item/script, so one string shows all three arguments and their
  // order.
  hooks.AddUserMenu = [&](const std::string& m, const std::string& i, const std::string& s) {
    menu.push_back(m + "/" + i + "/" + s);
  };
  TMainScript main;
  main.SetUpScript(hooks);
  // An empty name means there is no script to run and is passed over silently, unlike a name whose
  // file is missing.
  main.RunScript("");
  EXPECT_EQ(dialogs.Count(), 0u);
  main.RunScript(dir.File("none.rib"));
  EXPECT_EQ(dialogs.Last().Text, "VoraZadar script " + dir.File("none.rib") + " not found.");
  main.RunScript(dir.Write("bad.rib", "A = (\n"));
  EXPECT_EQ(dialogs.Last().Text, "Error processing VoraZadar file.");
  main.RunScript(dir.Write("good.rib", "A = ADDMENU(\"Tools\", \"Run\", \"x.rib\")\nA = WRITE(1)\n"));
  // Still the two dialogs from the missing and the broken script: neither ADDMENU nor WRITE in the
  // good one shows any.
  EXPECT_EQ(dialogs.Count(), 2u);
  EXPECT_EQ(menu, std::vector<std::string>{"Tools/Run/x.rib"});

  // A run-time error is shown as the macro window shows it, what the script
  // did before it done.
  const struct {
    const char* Source;
    const char* Report;
  } errors[] = {
      {"INTEGER I\nA = ADDMENU(\"Tools\", \"Loop\", \"y.rib\")\nFOR I = 1 TO 200000\nNEXT I\n",
       "Line:0003.  Too many cycles"},
      {"INTEGER V[2]\nINTEGER K\nK = 5\nV[K] = 1\n", "Range check error"},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.Source);
    const std::size_t before = dialogs.Count();
    main.RunScript(dir.Write("run.rib", e.Source));
    ASSERT_EQ(dialogs.Count(), before + 1);
    EXPECT_NE(dialogs.Last().Text.find(e.Report), std::string::npos) << dialogs.Last().Text;
  }
  // The second script adds no menu entry, so the last one is still that of the first: ADDMENU took
  // effect although the loop after it failed.
  EXPECT_EQ(menu.back(), "Tools/Loop/y.rib");
}

TEST(MainScriptTest, TheProgramsCloseStopsAnEndlessScript) {
  guitest::EnsureGui();
  TTempDir dir;
  TDialogResponder dialogs;
  TMacroHooks hooks;
  TMainScript main;
  main.SetUpScript(hooks);
  main.SBasicMacro().SetPollInterval(0);
  std::string script = kEndlessMacro;
  // The macro is written with CR LF for the memo; this leaves plain LF line ends for the file.
  // After each erase the search goes on from the same place.
  for (std::size_t at = script.find('\r'); at != std::string::npos; at = script.find('\r', at)) script.erase(at, 1);
  // The main window's close while the script runs asks the busy work to end.
  QueueCall([] { RequestBusyEnd(); });
  main.RunScript(dir.Write("endless.rib", script));
  // The request must be used up by the run it ended, or it would also end the next busy work.
  EXPECT_FALSE(BusyEndRequested());
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_EQ(main.SBasicMacro().MemoryUsed(), 0);
}

// BEEP sounds the desktop's bell, through the event sounds the toolbars'
// menus use, once the program has its desktop dialogs.
TEST(MainScriptTest, BeepSoundsTheDesktopsBell) {
  guitest::EnsureGui();
  TTempDir dir;
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder answers;
  // The old handler is kept and an empty one set, so the sound heard below can only come through
  // what InstallPlatformDialogs sets up.
  const TBeepHandler oldBeep = SetBeepHandler({});
  InstallPlatformDialogs();
  std::vector<std::string> heard;
  const TSoundHook oldSound = SetSoundHook([&](const std::string& e) { heard.push_back(e); });
  TMacroHooks hooks;
  TMainScript main;
  main.SetUpScript(hooks);
  main.RunScript(dir.Write("beep.rib", "A = BEEP()\n"));
  // The hook refers to the local list heard, so it has to be taken out before the test returns.
  SetSoundHook(oldSound);
  SetBeepHandler(oldBeep);
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_EQ(heard, std::vector<std::string>{"Beep"});
}

}  // namespace
