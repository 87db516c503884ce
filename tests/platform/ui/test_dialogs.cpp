// Common dialogs, the clipboard and the shell opener, all answered by tests.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/dialogs.h"
#include "platform/dialogscope.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/application/shell.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/dialogs/extdlgs.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using namespace guitest;

TEST(CommonDialogs, TheResponderFillsInTheDialogAndAnswers) {
  TOpenDialog open(nullptr);
  open.Filter = TPicture::GraphicFilter();
  {
    TCommonDialogResponder responder;
    responder
        .Do([](TCommonDialog* d) {
          EXPECT_EQ(d->Kind(), cdOpen);
          static_cast<TOpenDialog*>(d)->FileName = "/data/x.inp";
          return true;
        })
        .Do([](TCommonDialog*) { return false; });
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, "/data/x.inp");
    EXPECT_EQ(open.Files()->Count(), 1);
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(responder.Count(), 2);
  }
  // Without a handler nothing waits: the dialog is cancelled.
  TCommonDialogScope noCommonDialogs(nullptr);
  EXPECT_FALSE(open.Execute());
}

// The window system's dialog matches files with the space-separated patterns
// in each name's last parentheses, whatever the name shows.
TEST(CommonDialogs, PlatformFiltersCarryTheFiltersOwnPatterns) {
  const struct {
    const char* Filter;
    const char* Expected;
  } cases[] = {
      {"Input Files (*.inp)|*.inp", "Input Files (*.inp)"},
      {"All Data Files (*.dat,*.gs,*.xy,*.cpi)|*.dat;*.gs;*.xy;*.cpi|XY Data files (*.xy)|*.xy",
       "All Data Files (*.dat *.gs *.xy *.cpi);;XY Data files (*.xy)"},
      {"KORV Files (*.inp,*.out,*.dst)|*.inp;*.out;*.dst", "KORV Files (*.inp *.out *.dst)"},
      {"Text|*.txt;*.log", "Text (*.txt *.log)"},
      {"Plot (tab separated)|*.txt", "Plot (tab separated) (*.txt)"},
      {"Wrong (*.bmp)|*.png", "Wrong (*.png)"},
      {"Any file (*.*)|*.*", "Any file (*.*)"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlatformFileFilter(c.Filter), c.Expected) << c.Filter;
}

TEST(CommonDialogs, ColourFontFindAndReplace) {
  TCommonDialogResponder responder;
  TColorDialog colour(nullptr);
  colour.CustomColors()->Add("ColorA=FFFFFF");
  responder.Do([](TCommonDialog* d) {
    auto* c = static_cast<TColorDialog*>(d);
    EXPECT_EQ(c->CustomColors()->Strings(0), "ColorA=FFFFFF");
    c->Color = clRed;
    return true;
  });
  EXPECT_TRUE(colour.Execute());
  EXPECT_EQ(colour.Color, clRed);

  TFontDialog font(nullptr);
  responder.Do([](TCommonDialog* d) {
    static_cast<TFontDialog*>(d)->Font()->SetName("Courier New");
    return true;
  });
  EXPECT_TRUE(font.Execute());
  EXPECT_EQ(font.Font()->Name(), "Courier New");

  TReplaceDialog replace(nullptr);
  std::vector<std::string> log;
  replace.OnFind = [&](TObject*) { log.push_back("find " + replace.FindText); };
  replace.OnReplace = [&](TObject*) {
    log.push_back(std::string(replace.Options.Contains(frReplaceAll) ? "all " : "one ") + replace.ReplaceText);
  };
  responder.Do([](TCommonDialog* d) {
    auto* r = static_cast<TReplaceDialog*>(d);
    r->FindText = "Cycles";
    r->ReplaceText = "30";
    r->FindNextPressed();
    r->ReplacePressed(false);
    r->ReplacePressed(true);
    return true;
  });
  EXPECT_TRUE(replace.Execute());
  EXPECT_TRUE(replace.Showing());
  EXPECT_EQ(log, (std::vector<std::string>{"find Cycles", "one 30", "all 30"}));
  replace.CloseDialog();
  EXPECT_FALSE(replace.Showing());
}

// The window system's find and replace windows stay up while their buttons
// are pressed, so Find Next can be pressed again; their boxes set the
// options and Cancel closes them.
TEST(CommonDialogs, PlatformFindAndReplaceWindowsStayUpAndPressTheButtons) {
  EnsureGui();
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  {
    TFindDialog find(nullptr);
    std::vector<std::string> log;
    find.OnFind = [&](TObject*) {
      log.push_back(find.FindText + (find.Options.Contains(frDown) ? " down" : " up") +
                    (find.Options.Contains(frMatchCase) ? " case" : "") +
                    (find.Options.Contains(frWholeWord) ? " word" : ""));
    };
    find.FindText = "Cell";
    find.Options = {frDown, frMatchCase};
    EXPECT_TRUE(find.Execute());
    ProcessEvents();
    ASSERT_TRUE(WindowShowing("Find"));
    EXPECT_TRUE(PressWindowButton("Find", "Find Next"));
    EXPECT_TRUE(PressWindowButton("Find", "Find Next"));
    EXPECT_TRUE(SetWindowText("Find", "Find what:", "B1"));
    EXPECT_TRUE(SetWindowCheck("Find", "Match case", false));
    EXPECT_TRUE(SetWindowCheck("Find", "Match whole word only", true));
    EXPECT_TRUE(SetWindowCheck("Find", "Up", true));
    EXPECT_TRUE(PressWindowButton("Find", "Find Next"));
    EXPECT_EQ(log, (std::vector<std::string>{"Cell down case", "Cell down case", "B1 up word"}));
    EXPECT_TRUE(find.Showing());
    EXPECT_TRUE(SetWindowText("Find", "Find what:", ""));
    EXPECT_FALSE(PressWindowButton("Find", "Find Next")) << "nothing to find";
    EXPECT_TRUE(PressWindowButton("Find", "Cancel"));
    EXPECT_FALSE(find.Showing());
    EXPECT_FALSE(WindowShowing("Find"));
    // Shown again: the options the component holds now.
    find.FindText = "a";
    find.Options = {frDown, frHideMatchCase};
    find.Execute();
    EXPECT_FALSE(SetWindowCheck("Find", "Match case", true)) << "hidden";
    find.CloseDialog();
    EXPECT_FALSE(WindowShowing("Find"));
  }
  {
    TReplaceDialog replace(nullptr);
    std::vector<std::string> log;
    replace.Execute();
    EXPECT_FALSE(PressWindowButton("Replace", "Find Next")) << "shown without a text";
    replace.CloseDialog();
    replace.OnFind = [&](TObject*) { log.push_back("find " + replace.FindText); };
    replace.OnReplace = [&](TObject*) {
      log.push_back(std::string(replace.Options.Contains(frReplaceAll) ? "all " : "one ") + replace.FindText + ">" +
                    replace.ReplaceText);
    };
    replace.Execute();
    EXPECT_TRUE(SetWindowText("Replace", "Find what:", "Cycles"));
    EXPECT_TRUE(SetWindowText("Replace", "Replace with:", "30"));
    EXPECT_TRUE(PressWindowButton("Replace", "Find Next"));
    EXPECT_TRUE(PressWindowButton("Replace", "Replace"));
    EXPECT_TRUE(PressWindowButton("Replace", "Replace All"));
    EXPECT_EQ(log, (std::vector<std::string>{"find Cycles", "one Cycles>30", "all Cycles>30"}));
    EXPECT_TRUE(replace.Showing());
  }
  // The component took its window with it.
  EXPECT_FALSE(WindowShowing("Replace"));
}

// The window system's save dialog turns Save off for a name longer than the
// folder takes: a line under its boxes says why, and goes when the name fits.
TEST(CommonDialogs, PlatformSaveDialogSaysWhyANameTooLongCannotBeSaved) {
  EnsureGui();
  TTempDir dir;
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  TSaveDialog dialog(nullptr);
  dialog.Title = "Save the pattern";
  dialog.FileName = dir.File("pattern.txt");
  std::string tooLong, fits;
  bool saveOff = false;
  QueueCall([&] {
    EXPECT_TRUE(SetWindowText("Save the pattern", "File name:", std::string(300, 'x') + ".txt"));
    tooLong = ShownWindowMessage("Save the pattern");
    saveOff = !PressWindowButton("Save the pattern", "Save");
    EXPECT_TRUE(SetWindowText("Save the pattern", "File name:", "short.txt"));
    fits = ShownWindowMessage("Save the pattern");
    EXPECT_TRUE(PressWindowButton("Save the pattern", "Cancel"));
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(saveOff);
  EXPECT_EQ(tooLong,
            "The name is too long to save: the folder takes names of at most 255 characters, and this one has 304. "
            "Shorten it.");
  EXPECT_EQ(fits.find("too long"), std::string::npos) << fits;
}

// The save dialog refuses a read-only file, saying why, before it asks
// whether to replace it; it stays up for another name.
TEST(CommonDialogs, PlatformSaveDialogRefusesAReadOnlyFileBeforeAskingToReplaceIt) {
  EnsureGui();
  TTempDir dir;
  const std::string locked = dir.Write("locked.txt", "kept");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  TDialogResponder said;
  TSaveDialog dialog(nullptr);
  dialog.Title = "Save the text";
  dialog.FileName = dir.File("new.txt");
  bool stayed = false;
  QueueCall([&] {
    EXPECT_TRUE(SetWindowText("Save the text", "File name:", locked));
    EXPECT_TRUE(PressWindowButton("Save the text", "Save"));
    stayed = WindowShowing("Save the text");
    EXPECT_TRUE(PressWindowButton("Save the text", "Cancel"));
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(stayed);
  ASSERT_EQ(said.Count(), 1u);
  EXPECT_NE(said.Last().Text.find("Cannot save " + locked + ": the file is read-only"), std::string::npos)
      << said.Last().Text;
  EXPECT_EQ(TTempDir::Read(locked), "kept");
}

// A name typed without an extension is completed with the chosen kind's
// before the dialog asks whether to replace a file: the file the save would
// replace is asked about, and No keeps it.
TEST(CommonDialogs, PlatformSaveDialogAsksBeforeReplacingTheFileATypedNameCompletesTo) {
  EnsureGui();
  TTempDir dir;
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  TSavePictureDialog dialog(nullptr);
  dialog.Title = "Save the picture";
  dialog.FilterIndex = 1;
  const std::string ext = FilterExtension(dialog.Filter.Text(), 1);
  ASSERT_FALSE(ext.empty());
  const std::string kept = dir.Write("plot." + ext, "kept");
  dialog.FileName = dir.File("new." + ext);
  std::string asked;
  bool stayed = false;
  QueueCall([&] {
    EXPECT_TRUE(SetWindowText("Save the picture", "File name:", dir.File("plot")));
    // The question comes up inside the press: it is answered from the queue.
    QueueCall([&] {
      asked = ShownWindowMessage("Save the picture");
      EXPECT_TRUE(PressWindowButton("Save the picture", "No"));
    });
    PressWindowButton("Save the picture", "Save");
    stayed = WindowShowing("Save the picture");
    EXPECT_TRUE(PressWindowButton("Save the picture", "Cancel"));
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(stayed);
  EXPECT_NE(asked.find("plot." + ext), std::string::npos) << asked;
  EXPECT_EQ(TTempDir::Read(kept), "kept");
}

// The file saved is the name in the name box, completed by the chosen
// kind's extension, whatever the dialog's list has selected meanwhile (as
// the list does, while a folder is read, for the start of a name typed with
// the extension): "plotsq" with plot.bmp selected is plotsq.bmp, nothing is
// asked and plot.bmp is left alone.
TEST(CommonDialogs, PlatformSaveDialogSavesTheNameInItsBoxWhateverItsListSelects) {
  EnsureGui();
  TTempDir dir;
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  TDialogResponder said;
  TSavePictureDialog dialog(nullptr);
  dialog.Title = "Save the plot";
  dialog.FilterIndex = 1;
  const std::string ext = FilterExtension(dialog.Filter.Text(), 1);
  ASSERT_FALSE(ext.empty());
  const std::string near = dir.Write("plot." + ext, "kept");
  dialog.FileName = dir.File("new." + ext);
  bool selected = false;
  QueueCall([&] {
    // The list shows the folder once it is read.
    for (int i = 0; i < 100000 && !selected; ++i) {
      selected = SelectWindowListItem("Save the plot", "plot." + ext);
      if (!selected) ProcessEvents();
    }
    EXPECT_TRUE(SetWindowText("Save the plot", "File name:", "plotsq"));
    EXPECT_EQ(WindowText("Save the plot", "File name:"), "plotsq");
    EXPECT_TRUE(PressWindowButton("Save the plot", "Save"));
    if (WindowShowing("Save the plot")) {
      EXPECT_TRUE(PressWindowButton("Save the plot", "Cancel"));
    }
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(selected);
  EXPECT_EQ(dialog.FileName, dir.File("plotsq." + ext));
  EXPECT_EQ(said.Count(), 0u);
  EXPECT_EQ(TTempDir::Read(near), "kept");
}

// Without a printer the print dialog names a file: the print goes to the
// file it shows (a later print without the dialog beside it), and the dialog
// offers that file again next time.
TEST(CommonDialogs, PlatformPrintDialogSendsThePrintToTheFileItNames) {
  EnsureGui();
  TTempDir dir;
  if (!Printer()->PrintsToPdf()) GTEST_SKIP() << "a printer is installed";
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  const std::string file = dir.File("chosen.pdf");
  std::string offered;
  TPrintDialog dialog(nullptr);
  QueueCall([&] {
    EXPECT_TRUE(SetWindowText("Print", "Output file:", file));
    EXPECT_TRUE(PressWindowButton("Print", "Print"));
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(Printer()->OutputFileName(), file);
  Printer()->SetTitle("Some document");
  Printer()->BeginDoc();
  Printer()->Canvas()->TextOut(10, 10, "x");
  Printer()->EndDoc();
  EXPECT_TRUE(FileExists(file));
  // Named for that print: a print without the dialog goes beside it.
  const std::string first = TTempDir::Read(file);
  Printer()->BeginDoc();
  Printer()->Canvas()->TextOut(10, 10, "y");
  Printer()->EndDoc();
  EXPECT_EQ(Printer()->PrintedFile(), dir.File("chosen (2).pdf"));
  EXPECT_EQ(TTempDir::Read(file), first);

  QueueCall([&] {
    offered = WindowText("Print", "Output file:");
    EXPECT_TRUE(PressWindowButton("Print", "Cancel"));
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(offered, file);
  Printer()->SetOutputFileName("");
}

// The print dialog starts on the page range and the orientation given and
// hands back what it showed; the picture dialogs list every picture format.
TEST(CommonDialogs, PlatformPrintDialogKeepsThePageRangeAndOrientation) {
  EnsureGui();
  TTempDir dir;
  if (!Printer()->PrintsToPdf()) GTEST_SKIP() << "a printer is installed";
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  Printer()->SetOutputFileName(dir.File("range.pdf"));
  Printer()->SetOrientation(poLandscape);
  TPrintDialog dialog(nullptr);
  dialog.Options = {poPageNums};
  dialog.MinPage = 1;
  dialog.MaxPage = 9;
  dialog.FromPage = 3;
  dialog.ToPage = 5;
  dialog.PrintRange = prPageNums;
  QueueCall([&] { EXPECT_TRUE(PressWindowButton("Print", "Print")); });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.PrintRange, prPageNums);
  EXPECT_EQ(dialog.FromPage, 3);
  EXPECT_EQ(dialog.ToPage, 5);
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  Printer()->SetOrientation(poPortrait);
  Printer()->SetOutputFileName("");
}

TEST(CommonDialogs, PictureDialogsListEveryPictureFormat) {
  TOpenPictureDialog open(nullptr);
  TSavePictureDialog save(nullptr);
  EXPECT_EQ(open.Kind(), cdOpen);
  EXPECT_EQ(save.Kind(), cdSave);
  EXPECT_EQ(open.Filter.Text().rfind("All (*.bmp;*.png;", 0), 0u) << open.Filter.Text();
  for (const char* ext : {"*.bmp", "*.png", "*.jpg", "*.emf"})
    EXPECT_NE(save.Filter.Text().find(ext), std::string::npos);
  // A scripted answer picks a file and a filter entry, as the user would.
  guitest::TCommonDialogResponder answer;
  answer.Do([](TCommonDialog* d) {
    auto* o = static_cast<TOpenDialog*>(d);
    o->FileName = "/tmp/picture.png";
    o->FilterIndex = 3;
    return true;
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FilterIndex.Number(), 3);
  EXPECT_EQ(save.FileName, "/tmp/picture.png");
}

// Page set-up is its own dialog, not the print dialog: it sets the page's
// orientation and prints nothing.
TEST(CommonDialogs, PlatformPageSetupDialogSetsThePage) {
  EnsureGui();
  if (!Printer()->PrintsToPdf()) GTEST_SKIP() << "a printer is installed";
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  TPrinterSetupDialog dialog(nullptr);
  bool pageSetup = false;
  QueueCall([&] {
    pageSetup = WindowShowing("Page Setup");
    if (pageSetup) {
      EXPECT_TRUE(PressWindowButton("Page Setup", "Landscape"));
      EXPECT_TRUE(PressWindowButton("Page Setup", "OK"));
    } else {
      PressWindowButton("Print", "Cancel");
    }
  });
  const bool accepted = dialog.Execute();
  EXPECT_TRUE(pageSetup) << "the print dialog came instead";
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  Printer()->SetOrientation(poPortrait);
}

// A message without a caption of its own is captioned with the program's title.
TEST(Dialogs, AMessageIsCaptionedWithTheProgramsTitle) {
  EnsureGui();
  const std::string saved = Application->Title();
  Application->SetTitle("Zelvora");
  std::vector<std::string> captions;
  {
    TDialogScope captionsSeen([&](const TDialogRequest& r) {
      captions.push_back(r.Caption);
      TDialogAnswer a;
      a.Result = r.DefaultResult;
      return a;
    });
    ShowMessage("text");
    MessageDlg("text", mtCustom, {mbOK});
    MessageBox("text", "", MB_OK);
    MessageDlg("text", mtConfirmation, {mbYes, mbNo});
  }
  Application->SetTitle(saved);
  EXPECT_EQ(captions, (std::vector<std::string>{"Zelvora", "Zelvora", "Zelvora", "Confirm"}));
}

// The window system's question boxes: Escape and the title bar's close box
// answer Cancel where there is one, No where there is none, OK for a lone
// OK; a box with none of these stays up until one of its buttons is pressed.
TEST(Dialogs, EscapeAndTheCloseBoxAnswerCancelElseNoElseOk) {
  EnsureGui();
  TDialogScope noDialogs(nullptr);
  InstallPlatformDialogs();
  struct TCase {
    const char* What;
    std::function<int()> Ask;
    int Answer;
  };
  const TCase cases[] = {
      {"Yes/No/Cancel",
       [] {
         return MessageDlg("Save Input File?", mtConfirmation, {mbYes, mbNo, mbCancel});
       },
       mrCancel},
      {"Yes/No",
       [] {
         return MessageDlg("Keep Changes?", mtConfirmation, {mbYes, mbNo});
       },
       mrNo},
      {"OK/Cancel",
       [] {
         return MessageDlg("Go on?", mtConfirmation, {mbOK, mbCancel});
       },
       mrCancel},
      {"OK", [] { return MessageDlg("Done.", mtConfirmation, {mbOK}); }, mrOk},
      {"box Yes/No/Cancel", [] { return MessageBox("Save?", "Confirm", MB_YESNOCANCEL); }, IDCANCEL},
      {"box Yes/No", [] { return MessageBox("Save?", "Confirm", MB_YESNO); }, IDNO},
  };
  for (const TCase& c : cases)
    for (const bool byKey : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (byKey ? ", Escape" : ", close box"));
      bool done = false;
      QueueCall([&] {
        done = byKey ? WindowKey("Confirm", "", VK_ESCAPE) : CloseWindowFromTitleBar("Confirm");
        // A box that stayed up would hold the test: its first button ends it.
        if (WindowShowing("Confirm")) PressWindowButton("Confirm", "Yes") || PressWindowButton("Confirm", "OK");
      });
      EXPECT_EQ(c.Ask(), c.Answer);
      EXPECT_TRUE(done);
    }
  // No Cancel, No or OK: Escape leaves the question standing.
  bool stayed = false;
  QueueCall([&] {
    WindowKey("Confirm", "", VK_ESCAPE);
    CloseWindowFromTitleBar("Confirm");
    stayed = WindowShowing("Confirm");
    PressWindowButton("Confirm", "Retry");
  });
  EXPECT_EQ(MessageDlg("Try again?", mtConfirmation, {mbAbort, mbRetry, mbIgnore}), mrRetry);
  EXPECT_TRUE(stayed);
  // The answer the boxes above gave, as the program's code and tests learn it.
  const std::pair<TMsgDlgButtons, int> answers[] = {{{mbYes, mbNo, mbCancel}, mrCancel},
                                                    {{mbYes, mbNo}, mrNo},
                                                    {{mbOK, mbCancel}, mrCancel},
                                                    {{mbOK}, mrOk},
                                                    {{mbAbort, mbRetry, mbIgnore}, mrNone}};
  for (const auto& [buttons, answer] : answers) EXPECT_EQ(EscapeAnswer(buttons), answer) << buttons.Bits();
}

// No message box is taller than the screen: a text too long for it keeps
// its beginning and its end, with an ellipsis between, and the box stays on
// the screen with its button reachable; a text that fits is shown whole.
TEST(Dialogs, AMessageBoxIsNeverTallerThanTheScreen) {
  EnsureGui();
  TDialogScope noDialogs(nullptr);
  InstallPlatformDialogs();
  const std::string saved = Application->Title();
  Application->SetTitle("Zelvora");
  std::string page;
  for (int i = 0; i < 2000; ++i) page += "line " + std::to_string(i) + " of a long message\n";
  page += "the end of it";
  struct TCase {
    const char* What;
    std::function<void()> Show;
    std::string Text;
    bool Whole;
  };
  const TCase cases[] = {
      {"ShowMessage of 2000 lines", [&] { ShowMessage(page); }, page, false},
      {"MessageDlg of 2000 lines", [&] { MessageDlg(page, mtCustom, {mbOK}); }, page, false},
      {"MessageBox of 2000 lines", [&] { MessageBox(page, "Zelvora", MB_OK); }, page, false},
      {"a box placed low on the screen", [&] { MessageDlgPos(page, mtCustom, {mbOK}, 0, 10, 5000); }, page, false},
      {"a short message", [] { ShowMessage("Nothing was saved."); }, "Nothing was saved.", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRect frame, screen;
    std::string shown;
    QueueCall([&] {
      frame = ShownWindowFrame("Zelvora");
      screen = ShownWindowScreen("Zelvora");
      shown = ShownWindowMessage("Zelvora");
      PressWindowButton("Zelvora", "OK");
    });
    c.Show();
    EXPECT_FALSE(WindowShowing("Zelvora")) << "OK was within reach";
    ASSERT_GT(screen.Height(), 0);
    EXPECT_LE(frame.Height(), screen.Height());
    EXPECT_GE(frame.Top, screen.Top);
    EXPECT_LE(frame.Bottom, screen.Bottom);
    if (c.Whole) {
      EXPECT_EQ(shown, c.Text);
    } else {
      EXPECT_EQ(shown.rfind("line 0 of a long message\nline 1 of a long message\n", 0), 0u) << "the beginning";
      EXPECT_NE(shown.find("\n...\n"), std::string::npos);
      EXPECT_EQ(shown.substr(shown.size() - 13), "the end of it");
      EXPECT_LT(shown.size(), c.Text.size());
    }
  }
  Application->SetTitle(saved);
}

TEST(Clipboard, TextBitmapAndPrivateFormats) {
  EnsureGui();
  Clipboard()->SetAsText("Rwp 12.5");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->AsText(), "Rwp 12.5");

  const TClipboardFormat cells = RegisterClipboardFormat("Zelvora Grid Cells");
  EXPECT_EQ(RegisterClipboardFormat("zelvora grid cells"), cells);
  EXPECT_GE(cells, 0xC000u);
  Clipboard()->Open();
  Clipboard()->SetAsText("a\tb");
  Clipboard()->SetBuffer(cells, {1, 2, 3});
  Clipboard()->Close();
  EXPECT_TRUE(Clipboard()->HasFormat(cells));
  EXPECT_EQ(Clipboard()->GetBuffer(cells), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Clipboard()->AsText(), "a\tb");

  TBitmap bmp(4, 3);
  bmp.Canvas()->SetPixels(1, 1, clRed);
  Clipboard()->Assign(&bmp);
  EXPECT_FALSE(Clipboard()->HasFormat(cells));
  TBitmap back;
  ASSERT_TRUE(Clipboard()->GetBitmap(&back));
  EXPECT_EQ(back.Width(), 4);
  EXPECT_EQ(back.Canvas()->Pixels(1, 1), clRed);
}

TEST(Clipboard, OneFormatJoinsTheOthersAndFormatsTravelAsTheirTypes) {
  Clipboard()->SetAsText("kept");
  const TClipboardFormat own = RegisterClipboardFormat("Zelvora Test Cells", "application/x-zelvora-test-cells");
  Clipboard()->SetBuffer(own, {7, 8});
  EXPECT_EQ(Clipboard()->AsText(), "kept") << "setting a format without emptying keeps the text";
  // Two names for one type see the same data.
  const TClipboardFormat alias = RegisterClipboardFormat("Zelvora Test Alias", "application/x-zelvora-test-cells");
  EXPECT_NE(alias, own);
  EXPECT_EQ(Clipboard()->GetBuffer(alias), (std::vector<uint8_t>{7, 8}));
  const TClipboardFormat rtf = RegisterClipboardFormat("Rich Text Format");
  Clipboard()->SetBuffer(rtf, {'{', '}'});
  EXPECT_TRUE(Clipboard()->HasFormat(RegisterClipboardFormat("Zelvora Test Rtf", "text/rtf")));
  Clipboard()->SetAsText("new");
  EXPECT_FALSE(Clipboard()->HasFormat(own));
}

TEST(Clipboard, MetafilesComeBackAsMetafilesAndAsPictures) {
  EnsureGui();
  TMetafile mf;
  mf.SetWidth(40);
  mf.SetHeight(20);
  {
    TMetafileCanvas canvas(&mf, nullptr);
    canvas.Brush()->SetColor(clBlue);
    canvas.FillRect(Rect(0, 0, 40, 20));
  }
  Clipboard()->Assign(&mf);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  TMetafile back;
  ASSERT_TRUE(Clipboard()->GetMetafile(&back));
  EXPECT_EQ(back.Width(), 40);
  EXPECT_EQ(back.RecordCount(), mf.RecordCount());
  TBitmap picture;
  ASSERT_TRUE(Clipboard()->GetBitmap(&picture));
  EXPECT_EQ(picture.Canvas()->Pixels(10, 10), clBlue);
  Clipboard()->SetAsText("no picture");
  EXPECT_FALSE(Clipboard()->GetMetafile(&back));
}

TEST(Shell, OpeningGoesThroughTheHook) {
  std::vector<std::string> opened;
  TShellOpenHandler previous =
      SetShellOpenHandler([&](const std::string& op, const std::string& target, const std::string& params) {
        opened.push_back(op + "|" + target + "|" + params);
        return target != "missing.pdf";
      });
  EXPECT_TRUE(OpenURL("https://example.org/zelvora"));
  EXPECT_GT(ShellExecute(0, "open", "manual.pdf", "", "", SW_SHOWNORMAL), 32);
  EXPECT_LE(ShellExecute(0, "open", "missing.pdf", "", "", SW_SHOWNORMAL), 32);
  EXPECT_EQ(opened.front(), "open|https://example.org/zelvora|");
  EXPECT_EQ(opened.size(), 3u);
  SetShellOpenHandler(previous);
  EXPECT_EQ(ShellExecute(0, "open", "", "", "", SW_SHOWNORMAL), SE_ERR_FNF);
}

// An allocation that fails at the event boundary reaches the user as a plain
// message, never under the library's name for it.
TEST(ApplicationErrors, OutOfMemoryIsReportedInPlainWords) {
  EnsureGui();
  TDialogResponder dialogs;
  try {
    throw std::bad_alloc();
  } catch (...) {
    Application->HandleException(nullptr);
  }
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(dialogs.Last().Text, "There is not enough memory to finish this.");
}
