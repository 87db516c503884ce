// The refinement plot after its model is re-read or closed: every road that
// replaces or frees the model's histograms leaves the open plot window with
// no histogram of the old model, so that a click, a move, the pop-up menu,
// an excluded region or a repaint never reach freed memory (the sanitizer
// build shows that), and an edit lands in no histogram of the new model.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/refine/refinewindow.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "mainwindowtest.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/fileutils.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using namespace mainwindowtest;

namespace {

class RefinePlotModelTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    const char* source = std::getenv("ZELVORA_SOURCE_DIR");
    ASSERT_TRUE(CopyFile(std::string(source ? source : "../..") + "/tests/model/import/quartz.dwb",
                         Dir.File("quartz.dwb"), false));
    Input = Dir.File("xray-cw.inp");
    Here = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Dir.Path()));
    ResetMacroState();
  }
  void TearDown() override {
    SetCurrentDir(Here);
    MainWindowTest::TearDown();
  }

  // A fresh program that has refined the example one cycle from the
  // refinement window with Dynamic Plotting: the plot window shows
  // histogram 1 of the model.
  void RefineUntilThePlotShows() {
    Create();
    RefineForm.StandIn(new TRefineForm(nullptr));
    FormMacro.StandIn(new TFormMacro(nullptr));
    Form->LinkMacroWindow();
    TempRefine = true;
    AssignDatafile = true;
    RunOptions.RDPlot = true;
    Form->ProcessFile(Input);
    ASSERT_TRUE(Model && Model->Loaded);
    Form->actRefine->Execute();
    RefineForm->ButtonStartClick(nullptr);
    ASSERT_EQ(Refinement->State(), 2) << (Dialogs.Count() ? Dialogs.Last().Text : "");
    RefineForm->SpinEditStep->SetValue(1);
    RefineForm->ButtonStepClick(nullptr);
    ASSERT_NE(RefinePlotWindow, nullptr);
    ASSERT_EQ(RefinePlotData->HistogramRef(), Model->Histogram(THistogramNo(1)));
  }

  void RunMacro(const std::string& source) {
    FormMacro->MemoSource->SetText(source);
    FormMacro->actRun->Execute();
    EXPECT_EQ(FormMacro->Panel1->Text(), "") << source;
  }

  // Whether the histogram belongs to the model the program has now.
  static bool OfTheModel(const THistogram* h) {
    if (!Model) return false;
    for (const THistogramNo i : Model->HistogramNumbers())
      if (Model->Histogram(i) == h) return true;
    return false;
  }

  // Clicks, moves, the pop-up menu, an excluded region, background points,
  // d spacings and repaints on the open plot window.
  void DrivePlot(const std::string& road) {
    TPlotForm* plot = RefinePlotWindow;
    ASSERT_NE(plot, nullptr) << road;
    THistogram* ref = RefinePlotData->HistogramRef();
    EXPECT_TRUE(ref == nullptr || OfTheModel(ref)) << road << ": the plot still holds the old model's histogram";
    std::vector<int> regions, points;
    for (const THistogramNo i : Model ? Model->HistogramNumbers() : NumbersUpTo<THistogramNo>(0)) {
      regions.push_back(Model->Histogram(i)->Excluded.Count());
      points.push_back(Model->Histogram(i)->Background.PointCount());
    }
    TChart* chart = plot->Chart1;
    const int w = chart->Width(), h = chart->Height();
    guitest::MouseMove(chart, w / 3, h / 2);
    guitest::Click(chart, w / 3, h / 2);
    plot->PopupMenu1Popup(nullptr);
    plot->InsertExcluded1Click(nullptr);
    guitest::Click(chart, w / 3, h / 2);
    guitest::MouseMove(chart, w / 2, h / 2);
    guitest::Click(chart, w / 2, h / 2);
    plot->InsertBackground1Click(nullptr);
    guitest::Click(chart, w / 2, h / 3);
    plot->InsertBackground1Click(nullptr);
    // In d spacings the pattern still shows, whatever became of the model.
    plot->actSetd->Execute();
    EXPECT_GT(plot->PointSeries1->Count(), 0) << road;
    TBitmap picture;
    EXPECT_TRUE(guitest::ControlPicture(chart, picture)) << road;
    plot->actSetd->Execute();
    EXPECT_TRUE(guitest::ControlPicture(chart, picture)) << road;
    EXPECT_EQ(Dialogs.Count(), DialogsBefore) << road << ": " << (Dialogs.Count() ? Dialogs.Last().Text : "");
    // An edit went to the histogram the plot holds, if any, never elsewhere.
    for (const THistogramNo i : Model ? Model->HistogramNumbers() : NumbersUpTo<THistogramNo>(0)) {
      if (Model->Histogram(i) == RefinePlotData->HistogramRef()) continue;
      EXPECT_EQ(Model->Histogram(i)->Excluded.Count(), regions[static_cast<size_t>(i.Index())]) << road;
      EXPECT_EQ(Model->Histogram(i)->Background.PointCount(), points[static_cast<size_t>(i.Index())]) << road;
    }
  }

  void EndProgram() {
    delete RefineForm.Made();
    Close();
    delete FormMacro.Made();
    Form.reset();
    Closed = false;
    ResetProgramState();
  }

  TTempDir Dir;
  TDialogResponder Dialogs;
  size_t DialogsBefore = 0;
  std::string Input, Here;
};

TEST_F(RefinePlotModelTest, EveryRoadThatReplacesTheModelLeavesThePlotNoFreedHistogram) {
  struct TRoad {
    const char* Name;
    std::function<void()> Go;
  };
  const std::string dir = IncludeTrailingPathDelimiter(Dir.Path());
  const TRoad roads[] = {
      {"the main window's Open", [&] { Form->ProcessFile(Input); }},
      {"the main window's Close",
       [&] {
         RefineForm->Close();
         Form->actClose->Execute();
         ASSERT_EQ(Model, nullptr);
       }},
      {"an import", [&] { Form->ProcessFile(dir + "quartz.dwb"); }},
      {"the text editor's Open",
       [&] {
         RefineForm->Close();
         Form->actManualEdit->Execute();
         ASSERT_NE(Form->ManualEditWindow, nullptr);
         guitest::TCommonDialogResponder files;
         files.Do([&](TCommonDialog* d) {
           dynamic_cast<TOpenDialog*>(d)->FileName = Input;
           return true;
         });
         Form->ManualEditWindow->actOpen->Execute();
       }},
      {"OPENRIETVELD", [&] { RunMacro("R = OPENRIETVELD(\"" + dir + "xray-cw\")"); }},
      {"REFINEFILE", [&] { RunMacro("R = REFINEFILE(\"" + dir + "xray-cw\")"); }},
      {"UPDATE after Finish",
       [&] {
         RefineForm->ButtonFinishClick(nullptr);
         RunMacro("R = UPDATE()");
       }},
  };
  for (const TRoad& road : roads) {
    RefineUntilThePlotShows();
    if (HasFatalFailure()) return;
    road.Go();
    DialogsBefore = Dialogs.Count();
    DrivePlot(road.Name);
    EndProgram();
  }
}

}  // namespace
