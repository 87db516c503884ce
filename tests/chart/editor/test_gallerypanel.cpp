// The gallery panel: pages of miniatures, the grid's growth, compatibility
// with a reference series, keyboard moves, sub-galleries, smoothing and the
// look of a page (a reviewed picture).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/golden.h"
#include "chart/core/texts.h"
#include "chart/editor/common/gallery_panel.h"
#include "chart/series/bar_series.h"
#include "chart/series/financial.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/surface_series.h"
#include "dialogtest.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/messages.h"
#include "support/gui/guitest.h"

namespace {

// Types registered on pages of the test's own, removed again afterwards.
class TestPages {
public:
  // Matches entries by the address of their page string, not its text, so a registered type of
  // another page with an equal name would stay. The body runs before the members are destroyed, so
  // the strings the entries point to still exist while they are removed.
  ~TestPages() {
    SeriesTypeRegistry()->RemoveIf([this](const TGrafSeriesType& t) {
      for (const auto& p : FPages)
        if (t.GalleryPage == p.get()) return true;
      return false;
    });
  }
  // Registers a type whose page and description are pointers into this object. A page name used
  // before gets the same string again, so all types of one page share one address.
  void Add(const std::string& Page, TClass SeriesClass, const std::string& Description) {
    const std::string* page = nullptr;
    for (const auto& p : FPages)
      if (*p == Page) page = p.get();
    if (!page) {
      FPages.push_back(std::make_unique<std::string>(Page));
      page = FPages.back().get();
    }
    // Each text has its own heap allocation, so its address holds when the vector grows and moves
    // its elements.
    FTexts.push_back(std::make_unique<std::string>(Description));
    auto entry = std::make_unique<TGrafSeriesType>();
    entry->SeriesClass = SeriesClass;
    entry->Description = FTexts.back().get();
    entry->GalleryPage = page;
    // The registry takes over the entry, but the strings stay owned here.
    SeriesTypeRegistry()->Add(std::move(entry));
  }

private:
  std::vector<std::unique_ptr<std::string>> FPages;
  std::vector<std::unique_ptr<std::string>> FTexts;
};

class GalleryPanelTest : public dialogtest::EditorDialogTest {
protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    // The pointer far from any miniature's sub-style arrow.
    SetCursorPos(5000, 5000);
    // The form has no owner and is held by the fixture; the panel belongs to the form and goes
    // with it.
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(50, 50, 420, 330);
    Panel = new TChartGalleryPanel(Form.get());
    Panel->SetParent(Form.get());
    // The cell sizes and rectangles expected in the grid test follow from these 400 by 300 pixels.
    Panel->SetBounds(0, 0, 400, 300);
    // Removes the bevel's look, yet its width of 1 still counts in the layout, which leaves 399 by
    // 299 for the cells.
    Panel->SetBevelOuter(bvNone);
  }
  void TearDown() override {
    Form.reset();
    EditorDialogTest::TearDown();
  }

  std::unique_ptr<TForm> Form;
  TChartGalleryPanel* Panel = nullptr;
};

TEST_F(GalleryPanelTest, GridGrowsForALongPageAndShrinksBack) {
  TestPages pages;
  // Four columns by three rows hold 12 miniatures, so 14 need a fourth row.
  for (int i = 0; i < 14; ++i) pages.Add("Fourteen", &TLineSeries::StaticClass(), "Line " + std::to_string(i));
  for (int i = 0; i < 5; ++i) pages.Add("Five", &TBarSeries::StaticClass(), "Bar " + std::to_string(i));
  Panel->CreateGalleryPage("Fourteen");
  EXPECT_EQ(Panel->Charts.Count(), 14);
  EXPECT_EQ(Panel->NumRows(), 4);
  // The cells share the panel less its bevel width (1) and border width (0).
  EXPECT_EQ(Panel->CellHeight(), 299 / 4);
  EXPECT_EQ(Panel->CellWidth(), 399 / 4);
  // The last miniature: column 1 of row 3.
  EXPECT_EQ(Panel->ChartAt(13)->BoundsRect(), Rect(1 + 99, 1 + 3 * 74, 1 + 2 * 99, 1 + 4 * 74));
  Panel->CreateGalleryPage("Five");
  EXPECT_EQ(Panel->Charts.Count(), 5);
  // Five miniatures would fit in two rows, but the grid returns to three, so a cell is 299 / 3 =
  // 99 high.
  EXPECT_EQ(Panel->NumRows(), 3);
  // Index 4 is the first cell of the second row, so it starts again at x 1, with y at 100.
  EXPECT_EQ(Panel->ChartAt(4)->BoundsRect(), Rect(1, 1 + 99, 1 + 99, 1 + 2 * 99));
}

TEST_F(GalleryPanelTest, MiniaturesShowTheirTypeAndTheReferencePreselects) {
  TestPages pages;
  // The carriage return in a description splits the miniature's title into two lines.
  pages.Add("Titles", &TBarSeries::StaticClass(), "Vertical\rBar");
  pages.Add("Titles", &THorizBarSeries::StaticClass(), "Horizontal\rBar");
  TChart chart(nullptr);
  THorizBarSeries reference(nullptr);
  // Set before the page is created, because creating it is what preselects the matching type. The
  // reference is the second type, so the result cannot be mistaken for the default, which is the
  // first.
  Panel->ReferenceSeries = &reference;
  Panel->CreateGalleryPage("Titles");
  TGalleryChart* second = Panel->ChartAt(1);
  ASSERT_EQ(second->Title()->Text()->Count(), 2);
  EXPECT_EQ(second->Title()->Text()->Strings(0), "Horizontal");
  EXPECT_EQ(second->Title()->Text()->Strings(1), "Bar");
  EXPECT_EQ(Panel->SelectedChart, second);
  EXPECT_EQ(second->NumberOfSeries(), 1);
  EXPECT_GT(second->SeriesAt(0)->PointCount(), 0);  // sample points of its own
  EXPECT_TRUE(second->Gradient()->Visible());       // the highlight
  EXPECT_EQ(second->Title()->Font()->Color(), clBlack);
  // HasGradient is asked first, so a miniature that has no gradient at all also counts as not
  // highlighted.
  EXPECT_FALSE(Panel->ChartAt(0)->HasGradient() && Panel->ChartAt(0)->Gradient()->Visible());
  TClass seriesClass = nullptr, functionClass = nullptr;
  // Starts at a value other than the expected 0, so the call must really have written it.
  int sub = -1;
  ASSERT_TRUE(Panel->GetSelectedType(seriesClass, functionClass, sub));
  EXPECT_EQ(seriesClass, &THorizBarSeries::StaticClass());
  EXPECT_EQ(functionClass, nullptr);
  EXPECT_EQ(sub, 0);
}

TEST_F(GalleryPanelTest, OnlyCompatibleDisablesTypesOfTheirOwnKind) {
  TLineSeries line(nullptr);
  TSurfaceSeries surface(nullptr);
  Panel->OnlyCompatible = true;
  // The page alone does not decide: for a line, Point 3D is enabled and Bubble 3D is not, though
  // both are on the same page. The surface rows test the other direction, where Surface and
  // Contour open up and Bubble 3D stays disabled.
  const struct {
    TChartSeries* Reference;
    const std::string* Page;
    const char* Title;
    bool Enabled;
  } cases[] = {
      {&line, &GrafMsgEx3D, "Surface", false},       {&line, &GrafMsgEx3D, "Contour", false},
      {&line, &GrafMsgEx3D, "Tower", false},         {&line, &GrafMsgEx3D, "Vector 3D", false},
      {&line, &GrafMsgEx3D, "Bubble 3D", false},     {&line, &GrafMsgEx3D, "Point 3D", true},
      {&line, &GrafMsgExFinancial, "Candle", false}, {&line, &GrafMsgExFinancial, "Volume", true},
      {&line, &GrafMsgStandard, "Line", true},       {&line, &GrafMsgStandard, "Pie", true},
      {&surface, &GrafMsgEx3D, "Surface", true},     {&surface, &GrafMsgEx3D, "Contour", true},
      {&surface, &GrafMsgEx3D, "Bubble 3D", false},
  };
  for (const auto& c : cases) {
    // The reference is set first and the page then built again for each case, so the miniature is
    // searched afresh every time.
    Panel->ReferenceSeries = c.Reference;
    Panel->CreateGalleryPage(*c.Page);
    TGalleryChart* found = nullptr;
    for (int i = 0; i < Panel->Charts.Count(); ++i) {
      // Joins the title's lines with a space, so "Bubble" above "3D" is compared as "Bubble 3D".
      std::string title;
      for (int l = 0; l < Panel->ChartAt(i)->Title()->Text()->Count(); ++l)
        title += (l ? " " : "") + Panel->ChartAt(i)->Title()->Text()->Strings(l);
      if (title == c.Title) found = Panel->ChartAt(i);
    }
    ASSERT_NE(found, nullptr) << c.Title;
    EXPECT_EQ(found->Cursor(), c.Enabled ? crHandPoint : crNo) << c.Title;
    if (!c.Enabled) {
      EXPECT_EQ(found->Title()->Font()->Color(), clGray) << c.Title;
      EXPECT_NE(Panel->SelectedChart, found) << c.Title;
      // Neither mouse nor focus can choose it.
      EXPECT_FALSE(found->OnClick || found->OnDblClick || found->OnEnter) << c.Title;
    }
  }
}

TEST_F(GalleryPanelTest, ArrowKeysMoveWithinTheGridOnly) {
  TestPages pages;
  // Six miniatures fill the first row with 0 to 3 and put 4 and 5 below 0 and 1.
  for (int i = 0; i < 6; ++i) pages.Add("Six", &TLineSeries::StaticClass(), "Line " + std::to_string(i));
  Panel->CreateGalleryPage("Six");
  ASSERT_EQ(Panel->SelectedChart, Panel->ChartAt(0));  // the first enabled one without a reference
  // Left and right move by one within the row, up and down by four, and a move with no target
  // changes nothing. From 1, down reaches 5; from 3 it would be 7, which does not exist, so 3
  // stays.
  const struct {
    uint16_t Key;
    int Expected;  // list index selected afterwards
  } moves[] = {{VK_LEFT, 0},
               {VK_UP, 0},
               {VK_RIGHT, 1},
               {VK_RIGHT, 2},
               {VK_RIGHT, 3},
               {VK_RIGHT, 3} /* last column: nothing new */,
               {VK_DOWN, 3} /* no miniature there */,
               {VK_LEFT, 2},
               {VK_DOWN, 2} /* none below either */,
               {VK_LEFT, 1},
               {VK_DOWN, 5},
               {VK_UP, 1}};
  // Each move starts where the last one ended, so adding or removing a row changes what the later
  // rows must expect.
  for (const auto& m : moves) {
    // KeyDown takes the key by reference, so each call gets a fresh copy to change.
    uint16_t key = m.Key;
    Panel->KeyDown(key, {});
    EXPECT_EQ(Panel->Charts.IndexOf(Panel->SelectedChart), m.Expected) << m.Key;
  }
  int chosen = 0;
  // Connected after the moves, so only the Enter below is counted.
  Panel->OnSelectedChart = [&](TObject*) { ++chosen; };
  uint16_t enter = VK_RETURN;
  Panel->KeyDown(enter, {});
  EXPECT_EQ(chosen, 1);
  // A miniature's keys reach the panel.
  uint16_t left = VK_LEFT;
  // The last move ended on 1, so a left key arriving through the miniature must select 0.
  Panel->ChartAt(1)->OnKeyDown(Panel->ChartAt(1), left, {});
  EXPECT_EQ(Panel->Charts.IndexOf(Panel->SelectedChart), 0);
  // This answer tells the Windows dialog code to leave the arrow keys to the panel instead of
  // moving the focus with them.
  EXPECT_EQ(Panel->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(GalleryPanelTest, AltDownOpensTheSubGalleryOfTheType) {
  TestPages pages;
  pages.Add("Subs", &TOHLCSeries::StaticClass(), "Prices");
  pages.Add("Subs", &TLineSeries::StaticClass(), "Line");
  Panel->CreateGalleryPage("Subs");
  int subSelected = 0;
  Panel->OnSubSelected = [&](TObject*) { ++subSelected; };

  // A class with only its base style: one miniature.
  guitest::TModalResponder modal;
  // The pop-up and its panel are looked at inside the answer because they last only while it is
  // open; afterwards SubGalleryForm is null again.
  modal.Do([&](TCustomForm* f) {
    EXPECT_EQ(Panel->SubGalleryForm(), f);
    EXPECT_EQ(Panel->SubPanel->Charts.Count(), 1);
    EXPECT_EQ(Panel->SubPanel->ChartAt(0)->Title()->Text()->Strings(0), "Normal");
    return mrCancel;
  });
  // Set anew before each call, since the call may change the key.
  uint16_t key = VK_DOWN;
  Panel->KeyDown(key, {ssAlt});
  EXPECT_EQ(modal.Count(), 1);
  EXPECT_EQ(subSelected, 0);
  EXPECT_EQ(Panel->SubGalleryForm(), nullptr);

  // The line's styles; the third one chosen with the keys.
  Panel->SelectChart(Panel->ChartAt(1));
  TLineSeries probe(nullptr);
  int styles = 0;
  probe.EnumGalleryStyles([&](const std::string&) { ++styles; });
  // The keys below go to the third style, so at least three must exist.
  ASSERT_GT(styles, 2);
  modal.Do([&](TCustomForm* f) {
    TChartGalleryPanel* sub = Panel->SubPanel;
    EXPECT_EQ(sub->Charts.Count(), styles);
    // Rounds up to full rows of four: 4 styles give 1 row, 5 give 2. The pop-up's grid has no
    // minimum of three rows.
    EXPECT_EQ(sub->NumRows(), (styles + 3) / 4);
    // The rows are as high as the main panel's cells, plus 8 pixels for the whole form.
    EXPECT_EQ(f->Height(), sub->NumRows() * Panel->CellHeight() + 8);
    EXPECT_EQ(sub->SelectedChart, sub->ChartAt(0));
    // Two steps to the right lead from index 0 to 2, and Enter then chooses that style and closes
    // the pop-up.
    uint16_t k = VK_RIGHT;
    f->OnKeyDown(f, k, {});
    k = VK_RIGHT;
    f->OnKeyDown(f, k, {});
    k = VK_RETURN;
    f->OnKeyDown(f, k, {});
    return f->ModalResult();
  });
  key = VK_DOWN;
  Panel->KeyDown(key, {ssAlt});
  EXPECT_EQ(subSelected, 1);
  // The chosen style is kept in the Tag of the main panel's miniature, and GetSelectedType reports
  // the same 2 as the sub-style.
  EXPECT_EQ(Panel->SelectedChart->Tag(), 2);
  TClass seriesClass = nullptr, functionClass = nullptr;
  int sub = -1;
  ASSERT_TRUE(Panel->GetSelectedType(seriesClass, functionClass, sub));
  EXPECT_EQ(sub, 2);
  EXPECT_TRUE(Panel->SelectedChart->Gradient()->Visible());  // highlighted again

  // Escape closes the pop-up without a choice.
  modal.Do([&](TCustomForm* f) {
    uint16_t k = VK_ESCAPE;
    f->OnKeyDown(f, k, {});
    return f->ModalResult();
  });
  key = VK_DOWN;
  Panel->KeyDown(key, {ssAlt});
  // Still 1 from the choice before, so Escape raised no event.
  EXPECT_EQ(subSelected, 1);
}

TEST_F(GalleryPanelTest, SmoothRepaintsKeepTheLabelFonts) {
  TestPages pages;
  pages.Add("Smooth", &TLineSeries::StaticClass(), "Line");
  // Set before the page exists, so new miniatures must take it over; the end of the test switches
  // it off on one already made.
  Panel->SetSmooth(true);
  Panel->CreateGalleryPage("Smooth");
  Form->Show();
  TGalleryChart* chart = Panel->ChartAt(0);
  ASSERT_TRUE(chart->Smooth());
  const int size = chart->LeftAxis()->LabelsFont()->Size();
  // An enlarged font that was not put back would grow again with each paint, so several paints are
  // compared with the first size.
  for (int i = 0; i < 3; ++i) {
    // Marks the chart as out of date, so that PaintNow really draws instead of showing an earlier
    // result.
    chart->Invalidate();
    chart->PaintNow();
    EXPECT_EQ(chart->LeftAxis()->LabelsFont()->Size(), size);
    EXPECT_EQ(chart->BottomAxis()->LabelsFont()->Size(), size);
    EXPECT_FALSE(chart->Busy());
    EXPECT_FALSE(chart->LeftAxis()->Labels());
  }
  Panel->SetSmooth(false);
  EXPECT_FALSE(chart->Smooth());
}

// In the smoothing path the title stays out of the enlarged picture (the
// larger top margin keeps its room free) and is drawn afterwards at its own
// size and place: it looks as on a plain paint.
TEST_F(GalleryPanelTest, SmoothPaintingDrawsTheTitleAfterTheEnlargedPicture) {
  TestPages pages;
  pages.Add("Smooth", &TLineSeries::StaticClass(), "Line");
  pages.Add("Smooth", &TBarSeries::StaticClass(), "Bars");
  Panel->SetSmooth(false);
  Panel->CreateGalleryPage("Smooth");
  Form->Show();
  // The second miniature keeps the plain look (one colour behind the title).
  TGalleryChart* chart = Panel->ChartAt(1);
  ASSERT_NE(Panel->SelectedChart, chart);
  const int titleSize = chart->Title()->Font()->Size();
  const int marginTop = chart->MarginTop();
  // The plain picture is taken before smoothing is switched on and serves as the model for both
  // passes below.
  chart->Invalidate();
  chart->PaintNow();
  TBitmap plain;
  ASSERT_TRUE(guitest::ControlPicture(chart, plain));
  const TRect titleRect = chart->Title()->ShapeRect();
  // An empty or very flat title would leave nothing worth comparing.
  ASSERT_GT(titleRect.Bottom - titleRect.Top, 4);

  struct TSeen {
    bool TitleVisible;
    int MarginTop;
    int TitleSize;
  };
  std::vector<TSeen> seen;
  // The title and margin differ only in the middle of a smoothed paint, so they are recorded from
  // this event. Busy singles out the draw into the enlarged picture.
  chart->OnBeforeDrawSeries = [&](TObject*) {
    if (chart->Busy()) seen.push_back({chart->Title()->Visible(), chart->MarginTop(), chart->Title()->Font()->Size()});
  };
  Panel->SetSmooth(true);
  // The second pass shows that the first one put everything back: it must find the same starting
  // values.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    seen.clear();
    chart->Invalidate();
    chart->PaintNow();
    // A paint must draw the enlarged picture exactly once, and seen[0] may be read only if it did.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].TitleVisible);
    EXPECT_EQ(seen[0].MarginTop, 30);
    EXPECT_EQ(seen[0].TitleSize, titleSize);
    EXPECT_TRUE(chart->Title()->Visible());
    EXPECT_EQ(chart->MarginTop(), marginTop);
    EXPECT_EQ(chart->Title()->Font()->Size(), titleSize);
    EXPECT_EQ(chart->Title()->ShapeRect(), titleRect);
    TBitmap smooth;
    ASSERT_TRUE(guitest::ControlPicture(chart, smooth));
    // The title's ink, against each picture's own background (the reduced
    // picture's may be a shade off the panel's colour).
    auto ink = [&](TBitmap& b, int x, int y) {
      // The corner of the title's rectangle serves as the background, so no letter may cover that
      // pixel.
      const TColor paper = b.Canvas()->Pixels(titleRect.Left, titleRect.Top);
      const TColor c = b.Canvas()->Pixels(x, y);
      // Compares the three colour bytes one by one; a difference above 40 in one of them makes the
      // pixel ink, while a slight change of shade does not.
      for (int shift : {0, 8, 16})
        if (std::abs(((c >> shift) & 0xFF) - ((paper >> shift) & 0xFF)) > 40) return true;
      return false;
    };
    int inked = 0, differing = 0;
    for (int y = titleRect.Top; y < titleRect.Bottom; ++y)
      for (int x = titleRect.Left; x < titleRect.Right; ++x) {
        if (ink(plain, x, y)) ++inked;
        if (ink(smooth, x, y) != ink(plain, x, y)) ++differing;
      }
    // Without ink in the plain picture two blank areas would match and prove nothing.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differing, 0);
  }
}

// The sub-style arrow's corner: in from the left by 4 and the border, up
// from the bottom by the border and the shadow; the smoothing path halves
// the border's share of x and the whole of y.
TEST_F(GalleryPanelTest, SubStyleArrowCornerFollowsBorderShadowAndSmoothing) {
  TestPages pages;
  pages.Add("Arrow", &TLineSeries::StaticClass(), "Line");
  Panel->SetSmooth(false);
  Panel->CreateGalleryPage("Arrow");
  TGalleryChart* chart = Panel->ChartAt(0);
  const int h = chart->Height();
  // Keeps the corners and the points tried around them inside the chart, even where y is halved.
  ASSERT_GT(h, 40);
  // With a pen of 3 and a shadow of 4 the plain corner is 4 + 3 = 7 and h - 7. Smoothed it is 4 +
  // 3 / 2 = 5 and (h - 7) / 2. A hidden border counts as 0 whatever its pen, so the first row
  // stays at 4 and h.
  const struct {
    bool Smooth;
    bool Border;
    int Pen, Shadow;
    TPoint Corner;
  } cases[] = {
      {false, false, 3, 0, {4, h}},         {false, true, 3, 0, {7, h - 3}},      {false, true, 3, 4, {7, h - 7}},
      {true, false, 3, 0, {4, h / 2}},      {true, true, 3, 0, {5, (h - 3) / 2}}, {true, true, 3, 4, {5, (h - 7) / 2}},
      {true, true, 4, 5, {6, (h - 9) / 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Smooth) + " " + std::to_string(c.Border) + " " + std::to_string(c.Pen) + " " +
                 std::to_string(c.Shadow));
    // Every case sets all four properties, so nothing carries over from the one before.
    chart->SetSmooth(c.Smooth);
    chart->Border()->SetVisible(c.Border);
    chart->Border()->SetWidth(c.Pen);
    chart->Shadow()->SetUniformSize(c.Shadow);
    EXPECT_EQ(chart->SubArrowCorner(), c.Corner);
    // The arrow lies up and to the right of its corner: a point 6 pixels above is on it, one just
    // below is not.
    EXPECT_TRUE(chart->OverSubArrow({c.Corner.X + 3, c.Corner.Y - 6}));
    EXPECT_FALSE(chart->OverSubArrow({c.Corner.X + 3, c.Corner.Y + 1}));
  }
}

TEST_F(GalleryPanelTest, StandardPageLooksAsReviewed) {
  // A fixed seed makes random sample values repeat, so it must be set before the page creates its
  // miniatures.
  RandSeed = 4711;
  Panel->CreateGalleryPage(GrafMsgStandard);
  Form->Show();
  TBitmap picture;
  ASSERT_TRUE(guitest::ControlPicture(Panel, picture));
  // Compares with a stored picture, so an intended change to the look of this page also needs a
  // new picture.
  ExpectMatchesGoldenIn("tests/chart/editor/golden", picture, "gallery_standard.png");
}

}  // namespace
