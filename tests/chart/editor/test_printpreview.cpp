// The print preview dialog: what it offers without a printer, the margin
// edits and their refusal, Reset, and printing the previewed chart to a PDF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/editortest.h"
#include "chart/editor/export_print/print_preview_dialog.h"
#include "chart/editor/pages/general_page.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/fileutils.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

using editortest::TNoPrinter;

// Opens the print preview dialog on a prepared chart and follows values between its controls, its
// preview panel, the chart's print settings and the printer. Show, used by all tests but the last,
// hands over the chart, runs the script during ShowModal and insists that it ran once. The
// printing test goes on to turn the PDF into pixels and looks for the chart between the margins.
// The printer is shared by the whole process, so its orientation is put back after every test.
class PrintPreview : public ::testing::Test {
protected:
  void SetUp() override {
    editortest::EnsureEditor();
    chart = editortest::PreviewedChart();
  }
  void TearDown() override { Printer()->SetOrientation(poPortrait); }
  // The dialog on the chart, shown: the script runs while it is up.
  void Show(const std::function<void(TChartPreview*)>& Check) {
    TChartPreview preview(nullptr);
    // The dialog gets its chart as a pointer stored in Tag, so this has to come before ShowModal.
    // The fixture owns the chart and keeps it alive past the run.
    preview.SetTag(reinterpret_cast<intptr_t>(chart.get()));
    guitest::TModalResponder answer;
    answer.Do([&](TCustomForm* f) {
      Check(static_cast<TChartPreview*>(f));
      return mrOk;
    });
    preview.ShowModal();
    // Without this, a script that was not run would skip its checks and the test would still pass.
    EXPECT_EQ(answer.Count(), 1);
  }
  std::unique_ptr<TChart> chart;
};

TEST_F(PrintPreview, WithoutAPrinterThePaperHasTheScreensProportions) {
  // Stands for a system without a printer as long as it is in scope, so it is declared ahead of
  // Show.
  TNoPrinter none;
  Show([&](TChartPreview* p) {
    EXPECT_FALSE(p->BPrint->Enabled());
    EXPECT_FALSE(p->BSetupPrinter->Enabled());
    EXPECT_FALSE(p->Orientation->Enabled());
    EXPECT_EQ(p->CBPrinters->Items()->Count(), 0);
    const TRect paper = p->GrafPreviewPanel1->CalcPaperRect();
    const double screen = double(Screen->Width()) / Screen->Height();
    // The tolerance leaves room for the paper being rounded to whole pixels.
    EXPECT_NEAR(double(paper.Width()) / paper.Height(), screen, 0.02);
  });
}

TEST_F(PrintPreview, OpensOnThePanelsSettings) {
  chart->SetPrintResolution(-30);
  Show([&](TChartPreview* p) {
    EXPECT_EQ(p->GrafPreviewPanel1->Panel(), chart.get());
    EXPECT_TRUE(p->BPrint->Enabled());
    EXPECT_FALSE(p->CBProp->Checked());
    // The control shows 100 plus the chart's value: -30 gives 70. The way back subtracts 100, so
    // the 90 set below is stored as -10.
    EXPECT_EQ(p->Resolution->Position(), 70);
    EXPECT_EQ(p->UDLeftMa->Position(), 10);
    EXPECT_EQ(p->UDTopMa->Position(), 20);
    EXPECT_EQ(p->UDRightMa->Position(), 30);
    EXPECT_EQ(p->UDBotMa->Position(), 15);
    EXPECT_FALSE(p->BReset->Enabled());
    // The library prints landscape by default.
    EXPECT_EQ(p->Orientation->ItemIndex(), 1);
    // Opening the dialog is enough to turn the printer, which is why TearDown turns it back.
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    p->Resolution->SetPosition(90);
    EXPECT_EQ(chart->PrintResolution(), -10);
  });
}

TEST_F(PrintPreview, AMarginThatMeetsTheOppositeOneIsRefused) {
  chart->PrintMargins = Rect(10, 20, 40, 15);
  Show([&](TChartPreview* p) {
    p->SELeftMa->SetText("60");  // 60 + 40 reaches 100
    // A refused value must leave the chart alone and also return the up-down and the text to the
    // old margin, and it must not count as a change to reset.
    EXPECT_EQ(chart->PrintMargins.Left, 10);
    EXPECT_EQ(p->UDLeftMa->Position(), 10);
    EXPECT_EQ(p->SELeftMa->Text(), "10");
    EXPECT_FALSE(p->BReset->Enabled());

    p->SELeftMa->SetText("55");  // 95: taken
    EXPECT_EQ(chart->PrintMargins.Left, 55);
    EXPECT_TRUE(p->BReset->Enabled());
    EXPECT_FALSE(p->CBProp->Checked());
    // Reaches 100 again, this time vertically, and is refused, while the 55 accepted before stays.
    p->SEBotMa->SetText("80");  // 80 + 20 on the top
    EXPECT_EQ(chart->PrintMargins.Bottom, 15);

    // Goes back to the margins the dialog was opened with, not to some default: the 40 on the
    // right is the value set at the top of this test.
    p->BReset->Click();
    EXPECT_EQ(chart->PrintMargins, Rect(10, 20, 40, 15));
    EXPECT_EQ(p->UDLeftMa->Position(), 10);
    EXPECT_FALSE(p->BReset->Enabled());
  });
}

TEST_F(PrintPreview, DraggingAMarginShowsItInTheEditsAndEndsProportionalMargins) {
  chart->SetPrintProportional(true);
  Show([&](TChartPreview* p) {
    // Opened with proportional margins: those shown, and nothing to reset.
    EXPECT_TRUE(p->CBProp->Checked());
    EXPECT_FALSE(p->BReset->Enabled());
    TGrafPreviewPanel* panel = p->GrafPreviewPanel1;
    TBitmap drawn(panel->Width(), panel->Height(), pf24bit);
    // The picture itself is not looked at. The pass is made so that the panel has laid out its
    // margins before MarginsRect is read and the mouse is used.
    panel->DrawOnCanvas(drawn.Canvas(), Rect(0, 0, panel->Width(), panel->Height()));
    const TRect m = panel->MarginsRect();
    // Half way down the left line, away from the corners, where a drag would take hold of two
    // margins.
    const int y = (m.Top + m.Bottom) / 2;
    guitest::MouseDown(panel, mbLeft, m.Left, y);
    guitest::MouseMove(panel, m.Left + 20, y);
    guitest::MouseUp(panel, mbLeft, m.Left + 20, y);
    EXPECT_FALSE(chart->PrintProportional());
    EXPECT_FALSE(p->CBProp->Checked());
    // Compared with the chart and not with a fixed number, because the percentage for 20 pixels
    // depends on the width of the paper.
    EXPECT_EQ(p->UDLeftMa->Position(), chart->PrintMargins.Left);
    EXPECT_TRUE(p->BReset->Enabled());
  });
}

// Print on the dialog: one page, the chart inside its margins.
TEST_F(PrintPreview, PrintsThePreviewedChartToAPdfPage) {
  // A colour that is easy to recognise in the printed page. It is printed only with
  // PrintPanelBackground on, a global that is saved here and restored after the run.
  chart->SetColor(clYellow);
  const bool background = PrintPanelBackground;
  PrintPanelBackground = true;
  TTempDir dir;
  const std::string pdf = dir.File("dialog.pdf");
  Printer()->SetOutputFileName(pdf);
  Show([&](TChartPreview* p) {
    // Has to be chosen in the dialog, as opening it selects landscape.
    p->Orientation->SetItemIndex(0);  // portrait
    p->BPrint->Click();
  });
  // Cleared so that later jobs do not go to this file.
  Printer()->SetOutputFileName("");
  PrintPanelBackground = background;
  ASSERT_TRUE(FileExists(pdf));
  const std::string info = dir.File("info.txt");
  // The test needs the command line tools pdfinfo and pdftoppm. Error output goes into the same
  // file as the facts.
  ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>&1").c_str()), 0);
  const std::string facts = TTempDir::Read(info);
  ASSERT_NE(facts.find("Pages:"), std::string::npos) << facts;
  // The 6 skips the length of "Pages:"; atoi then passes over the blanks before the number.
  EXPECT_EQ(std::atoi(facts.c_str() + facts.find("Pages:") + 6), 1) << facts;
  ASSERT_EQ(std::system(("pdftoppm -r 20 -png -singlefile '" + pdf + "' '" + dir.File("page") + "'").c_str()), 0);
  TPicture picture;
  picture.LoadFromFile(dir.File("page.png"));
  TBitmap page;
  page.Assign(picture.Graphic());
  page.SetPixelFormat(pf24bit);
  const int w = page.Width(), h = page.Height();
  ASSERT_LT(w, h);  // portrait
  // The margins in percent, drawn in by 2 pixels to stay clear of blurred edges. For a page of 165
  // by 234 this gives left 18, top 48, right 114 and bottom 197.
  const TRect inside = Rect(w * 10 / 100 + 2, h * 20 / 100 + 2, w - w * 30 / 100 - 2, h - h * 15 / 100 - 2);
  int yellow = 0, outsideInk = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColorRef c = ColorToRGB(page.Canvas()->Pixels(x, y));
      const bool white = GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240;
      // Pixels in the narrow band around the rectangle are counted in neither sum, since the edge
      // of the chart may be smeared there.
      if (inside.Contains(Point(x, y))) yellow += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 80;
      else if (x < inside.Left - 4 || x > inside.Right + 4 || y < inside.Top - 4 || y > inside.Bottom + 4)
        outsideInk += !white;
    }
  // A third is enough, as title, axes and line cover part of the yellow.
  EXPECT_GT(yellow, inside.Width() * inside.Height() / 3);
  EXPECT_EQ(outsideInk, 0);
}

// The general page's entry finds the dialog by its class name and gives it
// the chart's page navigator.
TEST_F(PrintPreview, TheLibrarysPreviewEntryOpensTheDialogWithAPageNavigator) {
  guitest::TModalResponder answer;
  // Filled in by the script and checked after the call, so no check has to touch the dialog once
  // it has closed.
  std::string caption;
  TCustomGrafPanel* shown = nullptr;
  bool navigator = false;
  answer.Do([&](TCustomForm* f) {
    caption = f->Caption();
    // If another form came up, the cast gives null, and the checks at the end fail without a
    // crash.
    auto* p = dynamic_cast<TChartPreview*>(f);
    if (p) {
      shown = p->GrafPreviewPanel1->Panel();
      navigator = p->PageNavigator() && p->PageNavigator()->ClassName() == "TChartPageNavigator" &&
                  p->PageNavigator()->Panel() == chart.get();
    }
    return mrOk;
  });
  ShowChartPrintPreview(nullptr, chart.get());
  EXPECT_EQ(caption, "GrafChart Print Preview");
  EXPECT_EQ(shown, chart.get());
  EXPECT_TRUE(navigator);
}

}  // namespace
