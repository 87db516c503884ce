// What the refinement's pattern plot shows of its histogram (the excluded
// regions, the background points) is what is saved. Every edit of the plot
// (each item of its pop-up menu that changes the model, used as a user
// uses it: the item, then the clicks it arms) is tried while a run of the
// model is open, then saved by the run's Finish with its updated model,
// and again once the run is finished, then saved by File > Save: the file
// holds what the plot showed after the edit. An armed removal asks first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/text/macrowindow.h"
#include "mainwindowtest.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/fileutils.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/testremoval.h"

using namespace mainwindowtest;

namespace {

// A histogram's regions and background points, as the plot draws them or a file holds them.
using TShown = std::pair<std::vector<std::pair<float, float>>, std::vector<std::pair<float, float>>>;

TShown ShownOf(const THistogram& h) {
  TShown s;
  for (int i = 0; i < h.Excluded.Count(); ++i)
    s.first.emplace_back(h.Excluded.Regions.GetX(i), h.Excluded.Regions.GetY(i));
  for (int i = 0; i < h.Background.PointCount(); ++i)
    s.second.emplace_back(h.Background.Points.GetX(i), h.Background.Points.GetY(i));
  return s;
}

// In x order, as the file keeps them.
std::string ShownText(TShown s) {
  std::sort(s.first.begin(), s.first.end());
  std::sort(s.second.begin(), s.second.end());
  // To the file's precision.
  auto number = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::string(text);
  };
  std::string t = "regions";
  for (const auto& [a, b] : s.first) t += " " + number(a) + "-" + number(b);
  t += "; points";
  for (const auto& [x, y] : s.second) t += " " + number(x) + "," + number(y);
  return t;
}

// A histogram as the file holds it.
TShown Saved(const std::string& file) {
  TDialogResponder quiet;
  TRietveld m;
  if (!m.ReadInputFile(file) || m.HistogramCount() < 1) return {};
  return ShownOf(*m.Histogram(THistogramNo(1)));
}

class PlotEditsTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Input = Dir.File("xray-cw.inp");
    Here = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  }
  void TearDown() override {
    SetCurrentDir(Here);
    MainWindowTest::TearDown();
  }

  // A fresh program on the example, its histogram with two background
  // points and two excluded regions, refined one cycle from the refinement
  // window with Dynamic Plotting and Update: the plot shows histogram 1.
  void RefineUntilThePlotShows() {
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
    {
      TDialogResponder quiet;
      TRietveld m;
      ASSERT_TRUE(m.ReadInputFile(Input));
      THistogram& h = *m.Histogram(THistogramNo(1));
      h.Background.Kind = bkUserPoints;
      h.Background.ClearPoints(TTestRemoval::Consent());
      // Three points: a delete leaves the two a file's background of points needs.
      h.Background.AddPoint(static_cast<float>(h.Start.Value()), 100);
      h.Background.AddPoint(static_cast<float>(h.Start.Value() + 0.3 * (h.Stop.Value() - h.Start.Value())), 110);
      h.Background.AddPoint(static_cast<float>(h.Stop.Value()), 120);
      h.Excluded.Clear(TTestRemoval::Consent());
      const float a = h.Start.Value(), b = h.Stop.Value(), w = (b - a) / 10;
      h.Excluded.AddRegion(THistogramX(a + w), THistogramX(a + 2 * w));
      h.Excluded.AddRegion(THistogramX(a + 6 * w), THistogramX(a + 7 * w));
      ASSERT_TRUE(m.WriteInputFile(Input));
    }
    Create();
    RefineForm.StandIn(new TRefineForm(nullptr));
    FormMacro.StandIn(new TFormMacro(nullptr));
    Form->LinkMacroWindow();
    TempRefine = true;
    AssignDatafile = true;
    RunOptions.RDPlot = true;
    RunOptions.RDUpdate = true;
    Form->ProcessFile(Input);
    ASSERT_TRUE(Model && Model->Loaded);
    Form->actRefine->Execute();
    RefineForm->CheckBoxAutoUpdate->SetChecked(true);
    RefineForm->ButtonStartClick(nullptr);
    ASSERT_EQ(Refinement->State(), rsStarted) << (Dialogs.Count() ? Dialogs.Last().Text : "");
    RefineForm->SpinEditStep->SetValue(1);
    RefineForm->ButtonStepClick(nullptr);
    ASSERT_NE(RefinePlotWindow, nullptr);
    ASSERT_EQ(RefinePlotData->HistogramRef(), Model->Histogram(THistogramNo(1)));
  }
  // Lays the plot out, so that a pixel is a value.
  static void Layout(TPlotForm* plot) {
    plot->SetBounds(0, 0, 700, 460);
    TBitmap image(plot->Chart1->Width(), plot->Chart1->Height());
    plot->Chart1->DrawOnCanvas(image.Canvas(), Rect(0, 0, plot->Chart1->Width(), plot->Chart1->Height()));
  }
  // The pixel of an x value, halfway up the plot.
  static TPoint At(TPlotForm* plot, double x) {
    return {plot->Chart1->BottomAxis()->ValueToPixel(x),
            (plot->Chart1->ChartArea.Top + plot->Chart1->ChartArea.Bottom) / 2};
  }
  static void ClickAt(TPlotForm* plot, TPoint p) {
    guitest::MouseDown(plot->Chart1, mbLeft, p.X, p.Y);
    guitest::MouseUp(plot->Chart1, mbLeft, p.X, p.Y);
    guitest::ProcessEvents();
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
  std::string Input, Here;
};

TEST_F(PlotEditsTest, WhatThePlotShowsIsWhatIsSavedDuringARunAndAfter) {
  // How a user uses each edit item: the item, then the clicks it arms.
  const std::vector<std::pair<std::string, std::function<void(TPlotForm*)>>> uses = {
      {"Insert Background",
       [](TPlotForm* p) {
         const THistogram& h = *RefinePlotData->HistogramRef();
         p->InsertBackground1->Click();
         ClickAt(p, At(p, (h.Start.Value() + h.Stop.Value()) / 2));
         if (p->InsertBackground1->Checked()) p->InsertBackground1->Click();
       }},
      {"Delete Background",
       [](TPlotForm* p) {
         p->DeleteBackground1->Click();
         ClickAt(p, {p->BackGroundSeries->PointXPixel(1), p->BackGroundSeries->PointYPixel(1)});
         if (p->DeleteBackground1->Checked()) p->DeleteBackground1->Click();
       }},
      {"Clear All Background", [](TPlotForm* p) { p->ClearAllBackground1->Click(); }},
      {"Insert Excluded",
       [](TPlotForm* p) {
         const THistogram& h = *RefinePlotData->HistogramRef();
         const float a = h.Start.Value(), w = (h.Stop.Value() - a) / 10;
         p->InsertExcluded1->Click();
         ClickAt(p, At(p, a + 4 * w));
         ClickAt(p, At(p, a + 5 * w));
       }},
      {"Delete Excluded",
       [](TPlotForm* p) {
         const THistogram& h = *RefinePlotData->HistogramRef();
         const float a = h.Start.Value(), w = (h.Stop.Value() - a) / 10;
         p->DeleteExcluded1->Click();
         ClickAt(p, At(p, a + 6.5 * w));
       }},
  };
  // Every item of the pop-up menu that edits the model has its use above.
  {
    TPlotForm probe(nullptr);
    size_t edits = 0;
    for (int i = 0; i < probe.PopupMenu1->Items()->Count(); ++i) {
      const std::string caption = probe.PopupMenu1->Items()->Items(i)->Caption();
      if (caption.find("Background") == std::string::npos && caption.find("Excluded") == std::string::npos) continue;
      if (caption.rfind("Semi-Auto", 0) == 0) continue;  // a way of inserting, not an edit
      ++edits;
      EXPECT_TRUE(std::any_of(uses.begin(), uses.end(), [&](const auto& u) { return u.first == caption; }))
          << caption << " has no row";
    }
    EXPECT_EQ(edits, uses.size());
  }
  for (const auto& [name, use] : uses) {
    SCOPED_TRACE(name);
    RefineUntilThePlotShows();
    if (HasFatalFailure()) return;
    TPlotForm* plot = RefinePlotWindow;
    // While the run is open: whatever the plot shows after the edit, Finish saves.
    Dialogs.Clear();
    Dialogs.OnRequest = [](const TDialogRequest& r) {
      return TDialogAnswer{mrYes, "", r.Kind != TDialogRequest::dkShowMessage};
    };
    const TShown before = ShownOf(*RefinePlotData->HistogramRef());
    plot->PopupMenu1Popup(nullptr);
    Layout(plot);
    use(plot);
    const TShown duringRun = ShownOf(*RefinePlotData->HistogramRef());
    EXPECT_EQ(ShownText(duringRun), ShownText(before)) << "the run's Finish would bring the model back over the edit";
    EXPECT_TRUE(Dialogs.Saw("a refinement of it is open")) << ::testing::PrintToString(Dialogs.Texts());
    guitest::Click(RefineForm->ButtonFinish, 5, 5);
    ASSERT_EQ(Refinement->State(), rsIdle);
    ASSERT_NE(RefinePlotData->HistogramRef(), nullptr);
    EXPECT_EQ(ShownText(ShownOf(*RefinePlotData->HistogramRef())), ShownText(duringRun)) << "the plot after Finish";
    EXPECT_EQ(ShownText(Saved(Input)), ShownText(duringRun)) << "the file Finish wrote";
    // The run finished, the plot edits the model; a removal asks first.
    Dialogs.Clear();
    plot->PopupMenu1Popup(nullptr);
    Layout(plot);
    use(plot);
    const TShown afterRun = ShownOf(*RefinePlotData->HistogramRef());
    EXPECT_NE(ShownText(afterRun), ShownText(duringRun)) << "the edit was made";
    EXPECT_FALSE(Dialogs.Saw("a refinement of it is open"));
    if (name.rfind("Delete", 0) == 0 || name.rfind("Clear", 0) == 0) {
      EXPECT_TRUE(Dialogs.Saw("Are you sure you want to delete ")) << ::testing::PrintToString(Dialogs.Texts());
    }
    Form->actSave->Execute();
    EXPECT_EQ(ShownText(Saved(Input)), ShownText(afterRun)) << "the file File > Save wrote";
    Dialogs.OnRequest = nullptr;
    EndProgram();
  }
}

}  // namespace
