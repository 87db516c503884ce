// The series gallery dialogs and their entry points: new series, changed
// series types, the chart's 3D setting and the alternate dialog's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/gallery/alternate_gallery.h"
#include "chart/editor/gallery/series_gallery.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/series/bar_series.h"
#include "chart/series/contour_series.h"
#include "chart/series/functions.h"
#include "chart/series/line_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/surface_series.h"
#include "dialogtest.h"
#include "platform/rtl/registry.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Runs the series gallery as a modal dialog and checks what its callers get back: a new series, a
// changed type, or null after Cancel. The call blocks while the dialog is open, so each test first
// hands a lambda to TModalResponder; it works the controls and returns the result that ends the
// dialog. Which dialog appears depends on GalleryMode in the registry, so the fixture writes 0
// before and after each test, and the tests of the alternate dialog write 1 before opening it.
void WriteEditorOptionInt(const std::string& Name, int Value) {
  TRegistry reg;
  // The second argument allows the key to be created when it does not exist yet.
  ASSERT_TRUE(reg.OpenKey(EditorOptionsKey, true));
  reg.WriteInteger(Name, Value);
}

// Owner holds the chart and is also passed as the owner of each new series, so resetting it in
// TearDown frees them together.
class GalleryDialogsTest : public dialogtest::EditorDialogTest {
protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    // The mouse pointer is moved far away so that no miniature reacts to it.
    SetCursorPos(5000, 5000);
    // The registry outlives a test, so the mode is set here instead of relying on what an earlier
    // run left.
    WriteEditorOptionInt("GalleryMode", 0);
    Owner = std::make_unique<TForm>(nullptr);
    Chart = new TChart(Owner.get());
    Chart->SetParent(Owner.get());
  }
  void TearDown() override {
    // The forms go before the base class takes its own environment down; Chart must not be used
    // after this.
    Owner.reset();
    WriteEditorOptionInt("GalleryMode", 0);
    EditorDialogTest::TearDown();
  }
  // Calls the change handler by hand after setting the index, so that the dialog reacts as it
  // would to a user's click on the tab. A missing page ends only this helper, not the test.
  static void ShowPage(TCustomForm* f, const std::string& Page) {
    auto* pages = Find<TTabControl>(f, "TabPages");
    const int i = pages->Tabs()->IndexOf(Page);
    ASSERT_GE(i, 0) << Page;
    pages->SetTabIndex(i);
    pages->OnChange(pages);
  }
  // Returns the first miniature on the panel's current page whose first series has exactly this
  // class, or null if there is none. With no FunctionClass only miniatures without a function
  // match. Function miniatures are line series as well, so Add is found by TLineSeries together
  // with TAddGrafFunction.
  static TGalleryChart* Miniature(TChartGalleryPanel* Panel, TClass SeriesClass, TClass FunctionClass = nullptr) {
    for (int i = 0; i < Panel->Charts.Count(); ++i) {
      TGalleryChart* c = Panel->ChartAt(i);
      // A chart without series gives null here and is skipped, so SeriesAt(0) is never asked of an
      // empty one.
      TChartSeries* s = c->NumberOfSeries() ? c->SeriesAt(0) : nullptr;
      if (!s || s->ClassType() != SeriesClass) continue;
      TClass f = s->FunctionType() ? s->FunctionType()->ClassType() : nullptr;
      if (f == FunctionClass) return c;
    }
    return nullptr;
  }
  std::unique_ptr<TForm> Owner;
  TChart* Chart = nullptr;
};

TEST_F(GalleryDialogsTest, NewSeriesFromTheClassicGallery) {
  ASSERT_TRUE(NewSeriesGalleryHook);
  // The answer must be in place before the gallery is opened below, because that call returns only
  // when the dialog has closed.
  guitest::TModalResponder modal;
  modal.Do([](TCustomForm* f) {
    EXPECT_NE(dynamic_cast<TGrafGallery*>(f), nullptr);
    auto* types = Find<TTabControl>(f, "TabTypes");
    EXPECT_EQ(types->Tabs()->Count(), 2);  // creating: the functions too
    EXPECT_EQ(types->TabIndex(), 0);
    EXPECT_EQ(types->Tabs()->Strings(0), "Series");
    EXPECT_EQ(Find<TTabControl>(f, "TabPages")->Tabs()->Strings(0), GrafMsgStandard);
    auto* panel = Find<TChartGalleryPanel>(f, "ChartGalleryPanel1");
    TGalleryChart* bar = Miniature(panel, &TBarSeries::StaticClass());
    EXPECT_NE(bar, nullptr);
    panel->SelectChart(bar);
    uint16_t enter = VK_RETURN;
    panel->KeyDown(enter, {});  // chooses and closes
    // Hands back what the Enter key set, not a fixed mrOk, so a key that chooses nothing makes the
    // test fail.
    return f->ModalResult();
  });
  TChartSeries* created = NewSeriesGalleryHook(Owner.get(), Chart, nullptr);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->ClassType(), &TBarSeries::StaticClass());
  EXPECT_EQ(created->ParentChart(), Chart);
  EXPECT_EQ(created->Owner(), Owner.get());
  EXPECT_EQ(NewSeriesGalleryHook(Owner.get(), nullptr, nullptr), nullptr);  // no chart: nothing asked
  // The count is still 1, which proves that the call without a chart opened no dialog.
  EXPECT_EQ(modal.Count(), 1);
}

TEST_F(GalleryDialogsTest, ChoosingAFunctionTypeGivesASeriesWithIt) {
  guitest::TModalResponder modal;
  modal.Do([](TCustomForm* f) {
    auto* types = Find<TTabControl>(f, "TabTypes");
    // Tab 1 holds the functions; its handler is what has to put the panel into FunctionsMode.
    types->SetTabIndex(1);
    types->OnChange(types);
    auto* panel = Find<TChartGalleryPanel>(f, "ChartGalleryPanel1");
    EXPECT_TRUE(panel->FunctionsMode);
    TGalleryChart* add = Miniature(panel, &TLineSeries::StaticClass(), &TAddGrafFunction::StaticClass());
    EXPECT_NE(add, nullptr);
    panel->SelectChart(add);
    return mrOk;
  });
  int sub = 0;
  TChartSeries* created = CreateSeriesFromGallery(Owner.get(), nullptr, Chart, true, false, sub);
  ASSERT_NE(created, nullptr);
  ASSERT_NE(created->FunctionType(), nullptr);
  EXPECT_EQ(created->FunctionType()->ClassType(), &TAddGrafFunction::StaticClass());
  // The variable started at 0, so the call itself must have written -1. A picked line style gives
  // its index instead, as the last test shows.
  EXPECT_EQ(sub, -1);
}

TEST_F(GalleryDialogsTest, ThreeDSettingChangesOnlyOnOk) {
  Chart->SetView3D(true);
  guitest::TModalResponder modal;
  modal.Do([](TCustomForm* f) {
    // The miniatures follow the box at once, while the chart itself must wait for OK.
    Find<TCheckBox>(f, "CB3D")->SetChecked(false);
    EXPECT_FALSE(Find<TChartGalleryPanel>(f, "ChartGalleryPanel1")->View3D());
    return mrCancel;
  });
  int sub = 0;
  EXPECT_EQ(CreateSeriesFromGallery(Owner.get(), nullptr, Chart, true, false, sub), nullptr);
  EXPECT_TRUE(Chart->View3D());
  // The first answer was used up by the first dialog, so the second one needs its own.
  modal.Do([](TCustomForm* f) {
    Find<TCheckBox>(f, "CB3D")->SetChecked(false);
    return mrOk;  // the first standard type stays selected
  });
  EXPECT_NE(CreateSeriesFromGallery(Owner.get(), nullptr, Chart, true, false, sub), nullptr);
  EXPECT_FALSE(Chart->View3D());
}

TEST_F(GalleryDialogsTest, ChangingATypeOffersOnlyCompatibleTypes) {
  TChartSeries* surface = CreateChartSeries(Owner.get(), Chart, &TSurfaceSeries::StaticClass());
  surface->SetTitle("Heights");
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    EXPECT_EQ(Find<TTabControl>(f, "TabTypes")->Tabs()->Count(), 1);  // no functions
    auto* panel = Find<TChartGalleryPanel>(f, "ChartGalleryPanel1");
    EXPECT_TRUE(panel->OnlyCompatible);
    // Miniature searches only the page on show, so the page has to be changed first.
    ShowPage(f, GrafMsgEx3D);
    TGalleryChart* own = Miniature(panel, &TSurfaceSeries::StaticClass());
    EXPECT_EQ(panel->SelectedChart, own);  // the series' own type preselected
    // The cursor tells whether a type can be chosen: a hand for a compatible one, the no sign for
    // the others.
    EXPECT_EQ(Miniature(panel, &TContourSeries::StaticClass())->Cursor(), crHandPoint);
    EXPECT_EQ(Miniature(panel, &TBubble3DSeries::StaticClass())->Cursor(), crNo);
    return mrOk;  // the same type, no sub-style
  });
  // The call below may put another series into the variable passed to it, so surface keeps the old
  // address. After the change of type that address is only compared, never followed.
  TChartSeries* series = surface;
  EXPECT_EQ(ChangeSeriesTypeFromGallery(Owner.get(), series), &TSurfaceSeries::StaticClass());
  EXPECT_EQ(series, surface);  // nothing changed

  modal.Do([&](TCustomForm* f) {
    ShowPage(f, GrafMsgEx3D);
    auto* panel = Find<TChartGalleryPanel>(f, "ChartGalleryPanel1");
    panel->SelectChart(Miniature(panel, &TContourSeries::StaticClass()));
    return mrOk;
  });
  EXPECT_EQ(ChangeSeriesTypeFromGallery(Owner.get(), series), &TContourSeries::StaticClass());
  EXPECT_NE(series, surface);
  EXPECT_EQ(series->Title(), "Heights");
  // One series in the chart means that the new one took the old one's place instead of joining it.
  EXPECT_EQ(Chart->NumberOfSeries(), 1);
  EXPECT_EQ(Chart->SeriesAt(0), series);
}

// The alternate dialog's type list is the series list box: one row per
// type, drawn with the type's icon beside its title, for picking only.
TEST_F(GalleryDialogsTest, AlternateGalleryListsTheTypesWithTheirIcons) {
  WriteEditorOptionInt("GalleryMode", 1);
  guitest::TModalResponder modal;
  modal.Do([](TCustomForm* f) {
    auto* list = Find<TChartListBox>(f, "ChartListBox1");
    auto* form = dynamic_cast<TGrafGalleryForm*>(f);
    EXPECT_NE(form, nullptr);
    // The fatal ASSERT macros cannot be used in a lambda that returns a value, so a missing form
    // is answered with Cancel by hand.
    if (!form) return mrCancel;
    // The rows belong to a chart of the dialog's own, not to the chart that gets the new series.
    EXPECT_EQ(list->Chart(), form->TypesChart());
    EXPECT_EQ(list->ItemHeight(), 24);
    EXPECT_TRUE(list->Sorted());
    EXPECT_FALSE(list->MultiSelect());
    EXPECT_TRUE(list->ShowSeriesIcon());
    EXPECT_TRUE(list->ShowSeriesTitle());
    EXPECT_FALSE(list->ShowActiveCheck());
    EXPECT_FALSE(list->ShowSeriesColor());
    EXPECT_FALSE(list->AllowAddSeries);
    EXPECT_FALSE(list->AllowDeleteSeries);
    EXPECT_FALSE(list->EnableDragSeries);
    EXPECT_FALSE(list->EnableChangeType);
    // Every row holds a series of a listed type's class.
    EXPECT_GT(list->Items()->Count(), 2);
    for (int i = 0; i < list->Items()->Count(); ++i) {
      auto* series = dynamic_cast<TChartSeries*>(list->Items()->Objects(i));
      EXPECT_NE(series, nullptr) << i;
      if (series) {
        EXPECT_EQ(series->ParentChart(), form->TypesChart());
      }
    }
    // The icon section of each visible row shows the class bitmap.
    guitest::ProcessEvents();
    TBitmap shown;
    EXPECT_TRUE(guitest::ControlPicture(list, shown));
    // Counts the rows that fit whole, after taking 6 pixels off the height for the frame: a
    // picture 246 high gives 240 / 24 = 10 rows, one of 245 only 9. A shorter list limits the
    // count to its own rows.
    const int rows = std::min(list->Items()->Count(), (shown.Height() - 6) / 24);
    EXPECT_GE(rows, 2);
    for (int row = 0; row < rows; ++row) {
      SCOPED_TRACE(list->Items()->Strings(row));
      TBitmap icon;
      icon.SetSize(26, 24);
      // A control's colour may be a system colour constant, which has to be turned into its RGB
      // value before it can be compared with pixels.
      const TColor paper = ColorToRGB(list->Color());
      icon.Canvas()->Brush()->SetColor(paper);
      icon.Canvas()->FillRect(Rect(0, 0, 26, 24));
      DrawClassBitmap(icon.Canvas(), list->Items()->Objects(row), 0, 0);
      // Makes sure that the expected icon is not blank, as an empty row would otherwise match an
      // empty icon.
      int inked = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
          if (icon.Canvas()->Pixels(x, y) != paper) ++inked;
      EXPECT_GT(inked, 0);
      // The picture holds the list's frame: the rows start a few pixels in.
      int fewest = 24 * 24;
      for (int dy = 0; dy <= 3; ++dy)
        for (int dx = 0; dx <= 3; ++dx) {
          int differing = 0;
          for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
              if (shown.Canvas()->Pixels(dx + x, dy + row * 24 + y) != icon.Canvas()->Pixels(x, y)) ++differing;
          fewest = std::min(fewest, differing);
        }
      EXPECT_EQ(fewest, 0);
    }
    return mrCancel;
  });
  int sub = 0;
  TChartSeries* none = CreateSeriesFromGallery(Owner.get(), nullptr, Chart, true, false, sub);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(modal.Count(), 1);
}

TEST_F(GalleryDialogsTest, AlternateGalleryListsEveryTypeOnce) {
  WriteEditorOptionInt("GalleryMode", 1);
  guitest::TModalResponder modal;
  modal.Do([](TCustomForm* f) {
    auto* form = dynamic_cast<TGrafGalleryForm*>(f);
    EXPECT_NE(form, nullptr);
    if (!form) return mrCancel;
    auto* page = Find<TComboBox>(f, "CBPage");
    EXPECT_EQ(page->Items()->Strings(0), "(all)");
    EXPECT_EQ(page->Items()->Strings(page->ItemIndex()), GrafMsgStandard);
    page->UserSelected(0);
    auto* list = Find<TChartListBox>(f, "ChartListBox1");
    // The expected number is counted from the registry, taking entries that have a series class
    // and no function, so registering another type does not break the test.
    int types = 0;
    TGrafSeriesTypes* registry = SeriesTypeRegistry();
    for (int i = 0; i < registry->Count(); ++i)
      if (!registry->TypeAt(i)->FunctionClass && registry->TypeAt(i)->SeriesClass) ++types;
    EXPECT_EQ(list->Items()->Count(), types);
    std::set<std::string> names;
    for (int i = 0; i < list->Items()->Count(); ++i) names.insert(list->Items()->Strings(i));
    // A set drops repeated names, so an equal size means that no type is listed twice.
    EXPECT_EQ(static_cast<int>(names.size()), types);
    EXPECT_TRUE(names.count("Horizontal Bar"));  // "Horizontal\rBar" on one line
    // Picking a type shows its sub-styles.
    const int line = list->Items()->IndexOf("Line");
    // Selecting by code is followed by a direct call of the click handler, which has to fill the
    // panel with the styles.
    list->SetItemIndex(line);
    list->OnClick(list);
    auto* panel = form->GalleryPanel();
    // A line series without owner or chart serves only to count the styles its class reports.
    TLineSeries probe(nullptr);
    int styles = 0;
    probe.EnumGalleryStyles([&](const std::string&) { ++styles; });
    EXPECT_EQ(panel->Charts.Count(), styles);
    EXPECT_EQ(panel->SelectedChart, panel->ChartAt(0));
    panel->SelectChart(panel->ChartAt(1));
    return mrOk;
  });
  int sub = 0;
  TChartSeries* created = CreateSeriesFromGallery(Owner.get(), nullptr, Chart, true, false, sub);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->ClassType(), &TLineSeries::StaticClass());
  // The second miniature was selected, index 1, and that index comes back as the sub-style.
  EXPECT_EQ(sub, 1);
}

}  // namespace
