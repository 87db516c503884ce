// Chart files as pictures, the save-chart dialog's formats, and the chart
// actions' choice of target.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "chart/editor/chart_actions.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/editortest.h"
#include "chart/editor/export_print/chart_image.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// Stores a small chart through the chart-file writer and the save dialog, then loads the results
// back as a picture, as a chart or as raw bytes. The remaining tests check which charts an action
// accepts and whether actions survive a trip through a form's stream. Tests hand raw pointers to
// the fixture's chart around, so a holder must neither free it nor keep it once it is gone. The
// helper here copies four bytes in the machine's own byte order and gives 0 for a string too
// short, so an empty file cannot match a nonzero magic number.
uint32_t ChartimageU32(const std::string& s, size_t at) {
  uint32_t v = 0;
  if (s.size() >= at + 4) std::memcpy(&v, s.data() + at, 4);
  return v;
}

class ChartImage : public ::testing::Test {
protected:
  // The tests expect 321 by 187, one series and five points back, so these values and those checks
  // change together.
  void SetUp() override {
    editortest::EnsureEditor();
    chart = std::make_unique<TChart>(nullptr);
    chart->SetName("Stored");
    chart->SetBounds(0, 0, 321, 187);
    chart->SetColor(clYellow);
    editortest::AddLine(*chart, "Line", {1, 4, 2, 5, 3});
  }
  std::unique_ptr<TChart> chart;
};

TEST_F(ChartImage, AChartFileLoadsAsAPictureOfTheStoredChartsSize) {
  TTempDir dir;
  const std::string file = dir.File("stored.grf");
  WriteChartFile(chart.get(), file, true, false);
  TPicture picture;
  picture.LoadFromFile(file);
  // The picture chose the graphic class itself. The cast gives null for any other class, and the
  // assertion then stops the test before image is used.
  auto* image = dynamic_cast<TChartImage*>(picture.Graphic());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(picture.Width(), 321);
  EXPECT_EQ(picture.Height(), 187);
  ASSERT_EQ(image->Chart()->NumberOfSeries(), 1);
  EXPECT_EQ(image->Chart()->SeriesAt(0)->Count(), 5);

  // Drawn: white first, then the chart (clear background here) over it.
  image->Chart()->SetColor(clNone);
  TBitmap b(321, 187, pf24bit);
  // Red shows up anything left undrawn: if Draw skipped the pixel at (2, 2), it would read red and
  // not white.
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 0, 321, 187));
  b.Canvas()->Draw(0, 0, image);
  EXPECT_EQ(ColorToRGB(b.Canvas()->Pixels(2, 2)), ColorToRGB(clWhite));
}

// The chart is the image's published property: set from outside it is held,
// not owned, and outlives the image.
TEST_F(ChartImage, TheImagePublishesItsChart) {
  auto image = std::make_unique<TChartImage>();
  ASSERT_TRUE(IsPublishedProp(image.get(), "Chart"));
  EXPECT_EQ(PropType(image.get(), "Chart"), tkClass);
  EXPECT_EQ(GetObjectProp(image.get(), "Chart"), image->Chart());
  SetObjectProp(image.get(), "Chart", chart.get());
  EXPECT_EQ(image->Chart(), chart.get());
  EXPECT_EQ(image->Width(), 321);
  // The image goes first while the fixture still owns the chart. Had the image freed it, the next
  // line would read freed memory and the fixture would free it a second time.
  image.reset();
  EXPECT_EQ(chart->NumberOfSeries(), 1);  // still there
}

TEST_F(ChartImage, ADamagedChartFileIsRefusedAndThePictureKept) {
  TTempDir dir;
  const std::string empty = dir.Write("empty.grf", "");
  TPicture picture;
  EXPECT_THROW(picture.LoadFromFile(empty), Exception);
  EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST_F(ChartImage, TheSaveDialogWritesTheChosenFormat) {
  TTempDir dir;
  struct TCase {
    int FilterIndex;
    const char* Name;
    // The file's first four bytes, compared only for the two metafiles. The chart file is checked
    // by reading it back, so its 0 is not used.
    uint32_t Magic;
  };
  // 1 the chart file, 2 "Enhanced Metafiles (*.emf)", 3 "Metafiles (*.wmf)".
  for (const TCase& c : {TCase{1, "chart.grf", 0}, TCase{2, "chart.emf", 1u}, TCase{3, "chart.wmf", 0x9AC6CDD7u}}) {
    std::string filter;
    guitest::TCommonDialogResponder answer;
    // Answers the dialog in the user's place: true accepts it, false cancels it. The filter is
    // copied out because it is checked after the dialog has closed.
    answer.Do([&](TCommonDialog* d) {
      auto* save = dynamic_cast<TSaveDialog*>(d);
      if (!save) return false;
      filter = save->Filter.Text();
      save->FilterIndex = TFilterEntry::OfNumber(c.FilterIndex);
      save->FileName = dir.File(c.Name);
      return true;
    });
    std::string chosen;
    SaveChartDialog(chart.get(), chosen);
    EXPECT_EQ(chosen, dir.File(c.Name));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and further formats may follow these three.
    EXPECT_EQ(
        filter.rfind("GrafChart Pro files (*.grf)|*.grf|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf", 0),
        0u)
        << filter;
    const std::string bytes = TTempDir::Read(dir.File(c.Name));
    if (c.FilterIndex == 1) {
      TChart back(nullptr);
      TMemoryStream s;
      s.LoadFromFile(dir.File(c.Name));
      ReadChartStreamWithData(&back, s);
      EXPECT_EQ(back.NumberOfSeries(), 1);
    } else {
      EXPECT_EQ(ChartimageU32(bytes, 0), c.Magic) << c.Name;
    }
  }
  // Cancelled: no name, no file.
  guitest::TCommonDialogResponder cancel;
  cancel.Do([](TCommonDialog*) { return false; });
  // Starting from a nonempty name shows that cancelling clears it and does not just leave it
  // alone.
  std::string chosen = "old";
  SaveChartDialog(chart.get(), chosen);
  EXPECT_EQ(chosen, "");
}

TEST_F(ChartImage, AnActionWithAChartActsOnlyOnIt) {
  TChart other(nullptr);
  TChartActionCopy copy(nullptr);
  EXPECT_EQ(copy.Caption(), "&Copy");
  EXPECT_EQ(copy.Hint(), "Copy to Clipboard");
  // With no chart set, the action accepts every chart offered here but not null.
  EXPECT_TRUE(copy.HandlesTarget(chart.get()));
  EXPECT_TRUE(copy.HandlesTarget(&other));
  EXPECT_FALSE(copy.HandlesTarget(nullptr));
  copy.SetChart(chart.get());
  EXPECT_TRUE(copy.HandlesTarget(chart.get()));
  EXPECT_FALSE(copy.HandlesTarget(&other));
  // The action outlives the chart here, so without the notification it would keep a dangling
  // pointer.
  chart.reset();  // its free notification clears the action's chart
  EXPECT_EQ(copy.Chart(), nullptr);
}

TEST_F(ChartImage, TheFourActionsNameThemselves) {
  TChartActionEdit edit(nullptr);
  TChartActionCopy copy(nullptr);
  TChartActionPrint print(nullptr);
  TChartActionSave save(nullptr);
  const struct {
    TChartAction* Action;
    const char* Caption;
    const char* Hint;
  } cases[] = {{&edit, "&Edit...", "Edit Chart"},
               {&copy, "&Copy", "Copy to Clipboard"},
               {&print, "&Print...", "Print preview Chart"},
               {&save, "&Save...", "Save Chart"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.Action->Caption(), c.Caption);
    EXPECT_EQ(c.Action->Hint(), c.Hint);
  }
}

// A window stores its chart actions with their settings; read back, each
// action targets the window's own chart again.
TEST_F(ChartImage, AWindowReadsItsChartActionsBackWithTheirChart) {
  // Reading a stream creates components from their class names, so the action classes must be
  // registered before the form is read back.
  RegisterChartActionClasses();
  TForm form(nullptr);
  form.SetName("Host");
  auto* shown = new TChart(&form);
  shown->SetName("Shown");
  shown->SetParent(&form);
  auto* save = new TChartActionSave(&form);
  save->SetName("SaveAction");
  // The stream stores this reference by component name, which is why the chart needs one.
  save->SetChart(shown);
  // The caption changes but the hint does not, so the checks at the end cover both a stored value
  // and one left at its default.
  save->SetCaption("&Keep...");
  save->SetEnabled(false);
  save->SetImageIndex(4);
  save->SetHelpContext(17);
  auto* edit = new TChartActionEdit(&form);  // no chart: whichever has the focus
  edit->SetName("EditAction");
  const struct {
    const char* Name;
    TTypeKind Kind;
  } published[] = {{"Chart", tkClass},         {"Caption", tkString},      {"Checked", tkEnumeration},
                   {"Enabled", tkEnumeration}, {"HelpContext", tkInteger}, {"Hint", tkString},
                   {"ImageIndex", tkInteger},  {"ShortCut", tkInteger},    {"Visible", tkEnumeration},
                   {"OnExecute", tkMethod},    {"OnHint", tkMethod},       {"OnUpdate", tkMethod}};
  for (const auto& p : published) {
    const TPropInfo* info = GetPropInfo(save, p.Name);
    ASSERT_NE(info, nullptr) << p.Name;
    EXPECT_EQ(info->Kind, p.Kind) << p.Name;
  }
  EXPECT_EQ(GetPropInfo(save, "Chart")->PropClass()->Name(), "TCustomChart");

  TMemoryStream stream;
  WriteComponentToStream(stream, &form);
  // Writing leaves the position at the end; without the rewind there would be nothing to read.
  stream.SetPosition(0);
  TForm back(nullptr);
  ReadComponentFromStream(stream, &back);
  // This local hides the fixture's chart. It is the copy read into the second form, and the save
  // action must point to it and not to the original.
  auto* chart = dynamic_cast<TChart*>(back.FindComponent("Shown"));
  auto* saveBack = dynamic_cast<TChartActionSave*>(back.FindComponent("SaveAction"));
  auto* editBack = dynamic_cast<TChartActionEdit*>(back.FindComponent("EditAction"));
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(saveBack, nullptr);
  ASSERT_NE(editBack, nullptr);
  EXPECT_EQ(saveBack->Chart(), chart);
  EXPECT_EQ(saveBack->Caption(), "&Keep...");
  EXPECT_EQ(saveBack->Hint(), "Save Chart");
  EXPECT_FALSE(saveBack->Enabled());
  EXPECT_EQ(saveBack->ImageIndex(), 4);
  EXPECT_EQ(saveBack->HelpContext(), 17);
  EXPECT_EQ(editBack->Chart(), nullptr);
  EXPECT_EQ(editBack->Caption(), "&Edit...");
}

}  // namespace
