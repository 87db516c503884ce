// The chart-wide pages of the chart editor: 3D, paging, walls, titles and
// panel. Each is embedded as the editor window does it; what its controls
// change is read back from the chart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/page_number_class.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/pages/axis_page.h"
#include "chart/editor/pages/legend_page.h"
#include "chart/editor/pages/paging_page.h"
#include "chart/editor/pages/panel_page.h"
#include "chart/editor/pages/titles_page.h"
#include "chart/editor/pages/view_3d_page.h"
#include "chart/editor/pages/walls_page.h"
#include "chart/series/pie_series.h"
#include "chart/series/tools.h"
#include "dialogtest.h"
#include "platform/rtl/streams.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using dialogtest::Find;
using editortest::AddLine;

namespace {

// A canvas that draws without the device interface, as the OpenGL one does.
class TNoGdiCanvas : public TGrafCanvas3D {
public:
  // The 3D page's enabling depends on this answer: true opens the orthogonal, elevation and
  // rotation controls that a GDI canvas may lock.
  bool RendersWithoutGdi() override { return true; }
};

class ChartPagesTest : public editorhost::TEditorHostTest {
protected:
  // The sheet starts at 220, where the chart ends, and reaches 220 + 410 = 630, inside the form's
  // width of 640.
  ChartPagesTest()
      : TEditorHostTest({.Form = {20, 20, 640, 320},
                         .Chart = {0, 0, 220, 220},
                         .Sheet = {220, 0, 410, 260},
                         .ChartName = "Chart1"}) {}
  // Returns the page with its own type, so a test can create, embed and keep it in one expression.
  template <class T>
  T* Embed(T* Page) {
    EmbedFormInSheet(Page, Sheet);
    return Page;
  }
  // Acts as a user's click on a tab would: the sheet is made active, then the change handler runs
  // if there is one. Pages do work in that handler, so activating the sheet alone would not be
  // enough.
  static void ShowSheet(TPageControl* Pages, TTabSheet* Sheet) {
    Pages->SetActivePage(Sheet);
    if (Pages->OnChange) Pages->OnChange(Pages);
  }
};

// ---- 3D -------------------------------------------------------------------------

TEST_F(ChartPagesTest, ThreeDControlsReachTheViewOptions) {
  // On a GDI canvas an orthogonal view locks rotation and elevation, so it is switched off before
  // the page is built.
  Chart->View3DOptions()->SetOrthogonal(false);
  TFormGraf3D* page = Embed(new TFormGraf3D(Host.get(), Chart));
  Find<TEdit>(page, "SE3d")->SetText("40");
  EXPECT_EQ(Chart->Chart3DPercent(), 40);
  Find<TTrackBar>(page, "SBZoom")->SetPosition(150);
  EXPECT_EQ(Chart->View3DOptions()->Zoom(), 150);
  EXPECT_EQ(Find<TLabel>(page, "LZoom")->Caption(), "150%");
  Find<TTrackBar>(page, "SBRotation")->SetPosition(300);
  EXPECT_EQ(Chart->View3DOptions()->Rotation(), 300);
  // On a GDI canvas this bar starts at 270, so 280 lies within its range.
  Find<TTrackBar>(page, "SBElevation")->SetPosition(280);
  EXPECT_EQ(Chart->View3DOptions()->Elevation(), 280);
  Find<TTrackBar>(page, "SBPerspec")->SetPosition(60);
  EXPECT_EQ(Chart->View3DOptions()->Perspective(), 60);
  Find<TEdit>(page, "ETextSize")->SetText("120");
  EXPECT_EQ(Chart->View3DOptions()->FontZoom(), 120);
  Find<TCheckBox>(page, "CBClipPoints")->SetChecked(false);
  EXPECT_FALSE(Chart->ClipPoints());
  // Comes last because leaving 3D disables controls that the steps above use.
  Find<TCheckBox>(page, "CBView3d")->SetChecked(false);
  EXPECT_FALSE(Chart->View3D());
  EXPECT_FALSE(Find<TControl>(page, "CBOrthogonal")->Enabled());
  EXPECT_FALSE(Find<TControl>(page, "SBElevation")->Enabled());
}

TEST_F(ChartPagesTest, ThreeDEnablingFollowsTheCanvasAndThePie) {
  const struct {
    bool Pie;
    bool Orthogonal;
    bool NoGdi;
    // The enabled state expected of each control; OrthoBox also stands for the angle edit beside
    // the box.
    bool OrthoBox, Elevation, Rotation;
  } cases[] = {
      {true, false, false, false, true, false},  // a pie on GDI: no orthogonal view
      {false, true, false, true, false, false},  // orthogonal on GDI: looks from the front
      {false, true, true, true, true, true},     // the OpenGL canvas turns freely
      {true, false, true, true, true, true},
  };
  for (const auto& c : cases) {
    TChart chart(Host.get());
    chart.SetParent(Host.get());
    if (c.Pie) {
      auto* pie = new TPieSeries(&chart);
      pie->SetParentChart(&chart);
    }
    // The series, the view and the canvas are all in place before the page is built, because the
    // page sets its controls from what it finds then.
    chart.View3DOptions()->SetOrthogonal(c.Orthogonal);
    if (c.NoGdi) chart.ReplaceCanvas(std::make_unique<TNoGdiCanvas>());
    auto* page = Embed(new TFormGraf3D(Host.get(), &chart));
    EXPECT_EQ(Find<TControl>(page, "CBOrthogonal")->Enabled(), c.OrthoBox) << c.Pie << c.NoGdi;
    EXPECT_EQ(Find<TControl>(page, "EOrthoAngle")->Enabled(), c.OrthoBox) << c.Pie << c.NoGdi;
    EXPECT_EQ(Find<TControl>(page, "SBElevation")->Enabled(), c.Elevation) << c.Pie << c.NoGdi;
    EXPECT_EQ(Find<TControl>(page, "SBRotation")->Enabled(), c.Rotation) << c.Pie << c.NoGdi;
    // A GDI canvas limits elevation to 270 and above, while the other canvas lets the bar start at
    // 0.
    EXPECT_EQ(Find<TTrackBar>(page, "SBElevation")->Min(), c.NoGdi ? 0 : 270);
    // The page points to a chart that lives only for this pass of the loop, so it must go before
    // the chart does.
    delete page;
  }
}

TEST_F(ChartPagesTest, ThreeDWideOffsetsWidenTheirBar) {
  // 2000 lies beyond 1500, where the untouched vertical bar still ends. The horizontal bar must
  // therefore widen before it takes the position, or it would clamp the value and could write the
  // smaller one back to the chart.
  Chart->View3DOptions()->SetHorizOffset(2000);
  TFormGraf3D* page = Embed(new TFormGraf3D(Host.get(), Chart));
  auto* bar = Find<TTrackBar>(page, "SBHOffset");
  EXPECT_EQ(bar->Min(), -3000);
  EXPECT_EQ(bar->Max(), 3000);
  EXPECT_EQ(bar->Position(), 2000);
  EXPECT_EQ(Find<TTrackBar>(page, "SBVOffset")->Max(), 1500);
  // Building the page must not change the chart: the offset is still the 2000 set at the start.
  EXPECT_EQ(Chart->View3DOptions()->HorizOffset(), 2000);
}

TEST_F(ChartPagesTest, ThreeDViewsCopyTheirProjection) {
  AddLine(*Chart, "Line", {1, 2});
  Chart->View3DOptions()->SetRotation(10);  // no view has this
  TFormGraf3D* page = Embed(new TFormGraf3D(Host.get(), Chart));
  auto* pages = Find<TPageControl>(page, "PageControl1");
  auto* gallery = Find<TChartGalleryPanel>(page, "ChartGalleryPanel1");
  ShowSheet(pages, Find<TTabSheet>(page, "TabViews"));
  ASSERT_EQ(gallery->Charts.Count(), 6);
  // A rotation of 10 matches none of the six miniatures, so nothing is marked as chosen.
  EXPECT_EQ(gallery->SelectedChart, nullptr);
  EXPECT_EQ(gallery->ChartAt(4)->Title()->Text()->Strings(0), "3D Right");
  // Selecting a miniature copies its view into the chart. Number 4 replaces the rotation of 10
  // with 300 and turns the orthogonal view off.
  gallery->SelectChart(gallery->ChartAt(4));
  TView3DOptions* v = Chart->View3DOptions();
  EXPECT_TRUE(Chart->View3D());
  EXPECT_FALSE(v->Orthogonal());
  EXPECT_EQ(v->Rotation(), 300);
  EXPECT_EQ(v->Elevation(), 360);
  EXPECT_EQ(v->OrthoAngle(), 45);
  // This view differs from the last in both flag and angle, 135 against 45, so a partial copy
  // would be noticed.
  gallery->SelectChart(gallery->ChartAt(2));
  EXPECT_TRUE(v->Orthogonal());
  EXPECT_EQ(v->OrthoAngle(), 135);
  // Back on the views, the chart's own view is found again.
  ShowSheet(pages, Find<TTabSheet>(page, "Tab3D"));
  ShowSheet(pages, Find<TTabSheet>(page, "TabViews"));
  EXPECT_EQ(gallery->SelectedChart, gallery->ChartAt(2));
  // The editor window's enabling always brings "Options" back.
  page->ApplyEnabling();
  EXPECT_EQ(pages->ActivePage(), Find<TTabSheet>(page, "Tab3D"));
}

TEST_F(ChartPagesTest, ThreeDViewsSelectNothingForAnUnmatchedViewAndStayReachable) {
  AddLine(*Chart, "Line", {1, 2});
  TFormGraf3D* page = Embed(new TFormGraf3D(Host.get(), Chart));
  auto* pages = Find<TPageControl>(page, "PageControl1");
  auto* gallery = Find<TChartGalleryPanel>(page, "ChartGalleryPanel1");
  ShowSheet(pages, Find<TTabSheet>(page, "TabViews"));
  ASSERT_EQ(gallery->Charts.Count(), 6);
  TView3DOptions* v = Chart->View3DOptions();
  // Views that no miniature has, reached after one was picked.
  const struct {
    const char* What;
    // Takes the chart away from the view just picked. Each entry spoils a different part of the
    // match, so a comparison that ignored one part would fail only there.
    std::function<void()> Change;
  } unmatched[] = {
      {"rotation", [&] { v->SetRotation(10); }},
      {"elevation", [&] { v->SetElevation(300); }},
      {"orthogonal angle",
       [&] {
         // The angle counts only in an orthogonal view, so the flag is set along with it; 60 is
         // neither the 45 nor the 135 seen in the test above.
         v->SetOrthogonal(true);
         v->SetOrthoAngle(60);
       }},
      {"2D view rotated",
       [&] {
         // Being flat is not enough to match the "2D" miniature: with a rotation of 20 the view
         // must count as unmatched.
         Chart->SetView3D(false);
         v->SetRotation(20);
       }},
  };
  for (const auto& c : unmatched) {
    // Four changes after each of six picks give 24 runs. Every run starts from a known selection,
    // so the null expected later cannot be left over from an earlier one.
    for (int pick = 0; pick < 6; ++pick) {
      SCOPED_TRACE(std::string(c.What) + " after view " + std::to_string(pick));
      gallery->SelectChart(gallery->ChartAt(pick));
      ASSERT_EQ(gallery->SelectedChart, gallery->ChartAt(pick));
      c.Change();
      // The gallery looks for the matching view when its tab is shown, so the test leaves the tab
      // and comes back.
      ShowSheet(pages, Find<TTabSheet>(page, "Tab3D"));
      ShowSheet(pages, Find<TTabSheet>(page, "TabViews"));
      EXPECT_EQ(gallery->SelectedChart, nullptr);
      // The visible gradient marks the chosen miniature. It must go along with the selection, or
      // the gallery would still show a choice it no longer holds.
      for (int i = 0; i < 6; ++i) EXPECT_FALSE(gallery->ChartAt(i)->Gradient()->Visible()) << i;
      // "2D" is never the one already chosen, so picking it copies its view.
      gallery->SelectChart(gallery->ChartAt(0));
      EXPECT_EQ(gallery->SelectedChart, gallery->ChartAt(0));
      EXPECT_FALSE(Chart->View3D());
      EXPECT_TRUE(gallery->ChartAt(0)->Gradient()->Visible());
    }
  }
}

// ---- Paging ----------------------------------------------------------------------

TEST_F(ChartPagesTest, PagingPageSetsPointsPerPageAndCountsPages) {
  // Seven points at three to a page make 3 + 3 + 1, so the last page is only partly filled and the
  // count rounds up to 3.
  AddLine(*Chart, "Line", {1, 2, 3, 4, 5, 6, 7});
  TFormGrafPage* page = Embed(new TFormGrafPage(Host.get(), Chart));
  auto* points = Find<TEdit>(page, "SEPointsPerPage");
  auto* label = Find<TLabel>(page, "LabelPages");
  EXPECT_EQ(label->Caption(), "Page 1 of 1");
  points->SetText("3");
  EXPECT_EQ(Chart->MaxPointsPerPage(), 3);
  EXPECT_EQ(label->Caption(), "Page 1 of 3");
  // Moving by the navigator changes the chart's page, and the label must follow without being
  // asked.
  Find<TChartPageNavigator>(page, "ChartPageNavigator1")->BtnClick(nbLast);
  EXPECT_EQ(Chart->Page(), 3);
  EXPECT_EQ(label->Caption(), "Page 3 of 3");
  // An emptied edit counts as 0 points per page and does not keep the earlier 3.
  points->SetText("");
  EXPECT_EQ(Chart->MaxPointsPerPage(), 0);
  Find<TCheckBox>(page, "CBScaleLast")->SetChecked(false);
  EXPECT_FALSE(Chart->ScaleLastPage());
  Find<TCheckBox>(page, "CBPageLegend")->SetChecked(false);
  EXPECT_FALSE(Chart->Legend()->CurrentPage());
  // Without the page-number tool class there is no page-number box.
  EXPECT_FALSE(Find<TControl>(page, "CBPageNum")->Visible());
}

TEST_F(ChartPagesTest, PageNumberBoxCreatesTheToolOnce) {
  // This class pointer is shared by all tests. While it is null the page hides the box, as the
  // test above expects, so it is set before the page is built and cleared at the end.
  PageNumToolClass = &TMarksTipTool::StaticClass();
  // Takes the first name, so the new tool has to move on to "ChartTool2"; two components of one
  // owner cannot share a name.
  auto* taken = new TComponent(Host.get());
  taken->SetName("ChartTool1");
  TFormGrafPage* page = Embed(new TFormGrafPage(Host.get(), Chart));
  auto* box = Find<TCheckBox>(page, "CBPageNum");
  EXPECT_TRUE(box->Visible());
  EXPECT_FALSE(box->Checked());
  box->SetChecked(true);
  ASSERT_EQ(Chart->Tools()->Count(), 1);
  TGrafCustomTool* tool = Chart->Tools()->ToolAt(0);
  EXPECT_EQ(tool->Name(), "ChartTool2");
  EXPECT_EQ(tool->Owner(), Host.get());
  EXPECT_TRUE(tool->Active());
  // Unticking switches the tool off but keeps it in the list, so the count stays 1.
  box->SetChecked(false);
  EXPECT_EQ(Chart->Tools()->Count(), 1);
  EXPECT_FALSE(tool->Active());
  PageNumToolClass = nullptr;
}

// "Show Page Number" is ticked when any page-number tool of the chart is
// active, not only the first.
TEST_F(ChartPagesTest, PageNumberBoxShowsWhetherAnyPageNumberToolIsActive) {
  PageNumToolClass = &TMarksTipTool::StaticClass();
  struct Case {
    std::vector<bool> Tools;  // page-number tools in list order, active or not
    bool Ticked;
  };
  // The fourth case decides: the first tool is inactive and the second active, so looking at the
  // first alone would leave the box unticked.
  const Case cases[] = {{{}, false}, {{true}, true}, {{false}, false}, {{false, true}, true}, {{false, false}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Tools.size() << " tools");
    // Tools of the previous case would otherwise still count. After {true}, for example, the case
    // {false} would find an active tool and tick the box.
    Chart->Tools()->Clear();
    for (bool active : c.Tools) {
      auto* tool = new TMarksTipTool(Host.get());
      tool->SetActive(active);
      Chart->Tools()->AddTool(tool);
    }
    // Built after the tools are in place, because the box is checked here without any further
    // event.
    TFormGrafPage* page = Embed(new TFormGrafPage(Host.get(), Chart));
    EXPECT_EQ(Find<TCheckBox>(page, "CBPageNum")->Checked(), c.Ticked);
    delete page;
  }
  // Leaves neither tools nor the shared class behind for whatever runs next.
  Chart->Tools()->Clear();
  PageNumToolClass = nullptr;
}

// ---- Walls ----------------------------------------------------------------------

TEST_F(ChartPagesTest, WallPageEditsOneWallAtATime) {
  // The wall passed in decides which tab is chosen first: the bottom wall is tab 2, the left one 0
  // and the back one 3.
  TFormGrafWall* page = Embed(new TFormGrafWall(Host.get(), Chart->BottomWall()));
  auto* tabs = Find<TTabControl>(page, "TabSubWalls");
  // Changes the tab as a click would, including the handler that moves the page on to the other
  // wall.
  auto choose = [](TTabControl* t, int i) {
    t->SetTabIndex(i);
    if (t->OnChange) t->OnChange(t);
  };
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_FALSE(Find<TControl>(page, "CBAutoHide")->Visible());
  EXPECT_FALSE(Find<TControl>(page, "CBDark3D")->Enabled());  // size 0
  // A size above 0 gives the wall sides to shade, so the dark 3D box becomes available at once.
  Find<TEdit>(page, "SEWallSize")->SetText("4");
  EXPECT_EQ(Chart->BottomWall()->Size(), 4);
  EXPECT_TRUE(Find<TControl>(page, "CBDark3D")->Enabled());
  // Unlike SEWallSize, this edit writes to all four walls and not only to the chosen one.
  Find<TEdit>(page, "EAllSize")->SetText("10");
  for (TCustomChartWall* w : std::initializer_list<TCustomChartWall*>{Chart->LeftWall(), Chart->RightWall(),
                                                                      Chart->BottomWall(), Chart->BackWall()})
    EXPECT_EQ(w->Size(), 10);
  choose(tabs, 0);
  EXPECT_EQ(page->CurrentWall, Chart->LeftWall());
  // Changing the tab must reload the edits from the new wall; a stale edit could later write one
  // wall's value into another.
  EXPECT_EQ(Find<TEdit>(page, "SEWallSize")->Text(), "10");
  EXPECT_TRUE(Find<TControl>(page, "CBAutoHide")->Visible());
  Find<TCheckBox>(page, "CBAutoHide")->SetChecked(true);
  EXPECT_TRUE(Chart->LeftWall()->AutoHide());
  choose(tabs, 3);
  EXPECT_EQ(page->CurrentWall, Chart->BackWall());
  Find<TEdit>(page, "Edit1")->SetText("30");
  EXPECT_EQ(Chart->BackWall()->Transparency(), 30);
  Find<TCheckBox>(page, "CBView3dWalls")->SetChecked(false);
  EXPECT_FALSE(Chart->View3DWalls());
  // The pen button must follow the tab too. Still linked to the bottom wall, it would edit a pen
  // the user is not looking at.
  EXPECT_EQ(Find<TButtonPen>(page, "BWallPen")->LinkedPen(), Chart->BackWall()->Pen());
}

// ---- Titles ---------------------------------------------------------------------

TEST_F(ChartPagesTest, TitlesPageEditsTheChosenTitle) {
  TFormGrafTitle* page = Embed(new TFormGrafTitle(Host.get(), Chart->Title(), Chart));
  auto* titles = Find<TComboBox>(page, "CBTitles");
  auto* memo = Find<TMemo>(page, "MText");
  EXPECT_EQ(titles->ItemIndex(), 0);
  // The subtitle is last on purpose to this table's order: the checks after the loop all expect it
  // to be the chosen title.
  const struct {
    int Item;
    TChartTitle* Title;
  } cases[] = {{3, Chart->Foot()}, {2, Chart->SubFoot()}, {1, Chart->SubTitle()}};
  for (const auto& c : cases) {
    titles->UserSelected(c.Item);
    EXPECT_EQ(page->CurrentTitle, c.Title) << c.Item;
    // The line break splits the text in two, so the title must hold exactly two strings and not
    // one with a break inside.
    memo->SetText(std::string("Line ") + std::to_string(c.Item) + "\r\nsecond");
    ASSERT_EQ(c.Title->Text()->Count(), 2) << c.Item;
    EXPECT_EQ(c.Title->Text()->Strings(0), "Line " + std::to_string(c.Item));
  }
  // The page opened on this title and nothing was typed for it, so moving to another title must
  // not have written the memo's text here.
  EXPECT_EQ(Chart->Title()->Text()->Count(), 0);
  Find<TComboBox>(page, "CBAlign")->UserSelected(0);
  EXPECT_EQ(Chart->SubTitle()->Alignment(), taLeftJustify);
  Find<TCheckBox>(page, "CBAdjust")->SetChecked(false);
  EXPECT_FALSE(Chart->SubTitle()->AdjustFrame());
  // The shape editor's tabs joined the page and follow the chosen title.
  EXPECT_EQ(Find<TPageControl>(page, "PageControlTitle")->PageCount(), 6);
  EXPECT_EQ(page->TitleShapeEditor->Shape(), Chart->SubTitle());
}

TEST_F(ChartPagesTest, TitlePositionIsTypedOnlyWhenCustom) {
  Chart->Title()->Text()->Add("Pattern");
  // The position is given while custom placing is on, then custom placing is switched off, so the
  // page opens with its position edits disabled.
  Chart->Title()->SetCustomPosition(true);
  Chart->Title()->SetLeft(42);
  Chart->Title()->SetTop(7);
  Chart->Title()->SetCustomPosition(false);
  TFormGrafTitle* page = Embed(new TFormGrafTitle(Host.get(), Chart->Title(), Chart));
  auto* left = Find<TEdit>(page, "ECustLeft");
  EXPECT_FALSE(left->Enabled());
  // The disabled edges still show where the title stands.
  EXPECT_EQ(left->Text(), std::to_string(Chart->Title()->Left()));
  EXPECT_EQ(Find<TEdit>(page, "ECustTop")->Text(), std::to_string(Chart->Title()->Top()));
  // Without this, the comparison above would also pass if both sides were simply 0.
  EXPECT_NE(left->Text(), "0");
  EXPECT_FALSE(Find<TControl>(page, "UDTop")->Enabled());
  // Text set from code reaches even a disabled edit, so the page itself must ignore it: the title
  // neither moves to 35 nor turns custom.
  left->SetText("35");
  EXPECT_FALSE(Chart->Title()->CustomPosition());
  EXPECT_NE(Chart->Title()->Left(), 35);
  Find<TCheckBox>(page, "CBCustPos")->SetChecked(true);
  EXPECT_TRUE(Chart->Title()->CustomPosition());
  EXPECT_TRUE(left->Enabled());
  // The same value that was ignored above is now written to the title, because the box is ticked.
  left->SetText("35");
  Find<TEdit>(page, "ECustTop")->SetText("15");
  EXPECT_EQ(Chart->Title()->Left(), 35);
  EXPECT_EQ(Chart->Title()->Top(), 15);
}

// ---- Panel ----------------------------------------------------------------------

TEST_F(ChartPagesTest, PanelDefaultColourAndBorders) {
  // White is not the panel's default colour, so the box starts unticked and can be used.
  Chart->SetColor(clWhite);
  TFormGrafPanel* page = Embed(new TFormGrafPanel(Host.get(), Chart));
  auto* def = Find<TCheckBox>(page, "CBColorDef");
  EXPECT_FALSE(def->Checked());
  EXPECT_TRUE(def->Enabled());
  guitest::TCommonDialogResponder colours;
  // Picks the default colour by hand, so the page has to notice that the result equals the default
  // however it was reached.
  colours.Do([](TCommonDialog* d) {
    static_cast<TColorDialog*>(d)->Color = clBtnFace;
    return true;
  });
  Find<TButtonColor>(page, "BPanelColor")->Click();
  EXPECT_EQ(Chart->Color(), clBtnFace);
  EXPECT_TRUE(def->Checked());
  // With the default colour already in place the box has nothing left to restore.
  EXPECT_FALSE(def->Enabled());

  Find<TEdit>(page, "SEPanelBor")->SetText("6");
  EXPECT_EQ(Chart->BorderWidth(), 6);
  Find<TEdit>(page, "SEPanelWi")->SetText("3");
  EXPECT_EQ(Chart->BevelWidth(), 3);
  Find<TEdit>(page, "ERound")->SetText("12");
  EXPECT_EQ(Chart->BorderRound(), 12);
  // The item's position selects the bevel: 1 is lowered, and 0 in the outer box below is none.
  Find<TComboBox>(page, "CBInner")->UserSelected(1);
  EXPECT_EQ(Chart->BevelInner(), bvLowered);
  Find<TComboBox>(page, "CBOuter")->UserSelected(0);
  EXPECT_EQ(Chart->BevelOuter(), bvNone);
  // The same object and not a copy, so edits in the embedded gradient editor reach the chart
  // directly.
  EXPECT_EQ(page->GradientEditor->TheGradient, Chart->Gradient());
}

TEST_F(ChartPagesTest, PanelBackImageControlsFollowThePicture) {
  TFormGrafPanel* page = Embed(new TFormGrafPanel(Host.get(), Chart));
  auto* browse = Find<TButton>(page, "BBrowseImage");
  // These follow whether a picture is set, unlike the position edits, which depend on the style.
  const char* pictureControls[] = {"RGBitmap", "CBImageInside", "CBTransp"};
  EXPECT_EQ(browse->Caption(), "B&rowse...");
  for (const char* c : pictureControls) EXPECT_FALSE(Find<TControl>(page, c)->Enabled()) << c;
  TTempDir dir;
  const std::string file = dir.File("back.png");
  {
    // A real picture file is needed, since the page loads whatever name the dialog returns. The
    // directory object stays alive until the test ends, so the file is still there when the button
    // is clicked.
    TBitmap b(8, 6);
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect(Rect(0, 0, 8, 6));
    TPngImage png;
    png.Assign(&b);
    png.SaveToFile(file);
  }
  guitest::TCommonDialogResponder files;
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  // One button has two jobs: without a picture it browses for one, with a picture it clears it.
  // The caption tells which comes next.
  browse->Click();
  ASSERT_TRUE(Chart->BackImageAssigned());
  EXPECT_EQ(browse->Caption(), "Clea&r");
  for (const char* c : pictureControls) EXPECT_TRUE(Find<TControl>(page, c)->Enabled()) << c;
  EXPECT_FALSE(Find<TControl>(page, "ELeft")->Enabled());
  // Item 3 is the custom style, the one that uses a position, so only now can the left edge be
  // typed. Item 1 further down locks the edits again.
  Find<TRadioGroup>(page, "RGBitmap")->SetItemIndex(3);
  EXPECT_EQ(Chart->BackImageMode(), pbmCustom);
  EXPECT_TRUE(Find<TControl>(page, "ELeft")->Enabled());
  Find<TEdit>(page, "ELeft")->SetText("20");
  EXPECT_EQ(Chart->BackImage()->Left(), 20);
  Find<TRadioGroup>(page, "RGBitmap")->SetItemIndex(1);
  EXPECT_FALSE(Find<TControl>(page, "ETop")->Enabled());
  browse->Click();
  EXPECT_FALSE(Chart->BackImageAssigned());
  EXPECT_EQ(browse->Caption(), "B&rowse...");
  // The position edits follow the style alone, with or without a picture.
  Chart->SetBackImageMode(pbmCustom);
  // The first page went through the button; this one is built with the custom style set and no
  // picture, so its opening state is checked as well.
  TFormGrafPanel* again = Embed(new TFormGrafPanel(Host.get(), Chart));
  EXPECT_FALSE(Find<TControl>(again, "RGBitmap")->Enabled());
  EXPECT_TRUE(Find<TControl>(again, "ELeft")->Enabled());
  EXPECT_TRUE(Find<TControl>(again, "UDTop")->Enabled());
}

// Every page is registered by name and paints each of its tabs.
TEST_F(ChartPagesTest, EveryPageRendersEveryTab) {
  AddLine(*Chart, "Line", {1, 4, 2});
  // The lookup goes by text, so renaming a page class without its registration shows up here.
  for (const char* name : {"TFormGrafAxis", "TAxisMaxMin", "TFormGrafLegend", "TFormGraf3D", "TFormGrafPage",
                           "TFormGrafWall", "TFormGrafTitle", "TFormGrafPanel"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  std::vector<TForm*> pages = {new TFormGrafAxis(Host.get(), Chart->LeftAxis()),
                               TFormGrafLegend::CreateForLegend(Host.get(), Chart->Legend()),
                               new TFormGraf3D(Host.get(), Chart),
                               new TFormGrafPage(Host.get(), Chart),
                               new TFormGrafWall(Host.get(), Chart->BackWall()),
                               new TFormGrafTitle(Host.get(), Chart->Title(), Chart),
                               new TFormGrafPanel(Host.get(), Chart)};
  for (TForm* page : pages) {
    Embed(page);
    // Collected before any tab is shown, so the walk over the page's components is over by the
    // time the handlers run.
    std::vector<TPageControl*> controls;
    for (int i = 0; i < page->ComponentCount(); ++i)
      if (auto* pc = dynamic_cast<TPageControl*>(page->Components(i))) controls.push_back(pc);
    for (TPageControl* pc : controls) {
      for (int t = 0; t < pc->PageCount(); ++t) {
        // The whole step sits inside the check, so an exception is reported with the page and tab
        // it came from, and the remaining tabs are still tried.
        EXPECT_NO_THROW({
          ShowSheet(pc, pc->Pages(t));
          TBitmap picture;
          EXPECT_TRUE(guitest::ControlPicture(page, picture));
          EXPECT_EQ(picture.Width(), page->Width());
        }) << page->ClassName()
           << " " << pc->Pages(t)->Caption();
      }
    }
    // Empties the sheet before the next page is embedded in it.
    delete page;
  }
}

// The walls, titles and 3D view written through the pages, as the chart
// file keeps them.
TEST_F(ChartPagesTest, EditedPagesInTheChartFile) {
  // Each page is deleted before the next is made and nothing confirms the edits, so they must have
  // reached the chart as they were typed.
  TFormGraf3D* view = Embed(new TFormGraf3D(Host.get(), Chart));
  Find<TCheckBox>(view, "CBOrthogonal")->SetChecked(false);
  Find<TTrackBar>(view, "SBRotation")->SetPosition(320);
  Find<TEdit>(view, "SE3d")->SetText("25");
  delete view;
  TFormGrafWall* walls = Embed(new TFormGrafWall(Host.get(), Chart->LeftWall()));
  // Written to all walls, although the page was opened on the left one; the dark 3D setting is
  // changed once the size is above 0.
  Find<TEdit>(walls, "EAllSize")->SetText("6");
  Find<TCheckBox>(walls, "CBDark3D")->SetChecked(false);
  delete walls;
  TFormGrafTitle* titles = Embed(new TFormGrafTitle(Host.get(), Chart->Title(), Chart));
  Find<TMemo>(titles, "MText")->SetText("Observed\r\nand calculated");
  Find<TComboBox>(titles, "CBAlign")->UserSelected(2);
  delete titles;
  TStringStream s;
  WriteChartStream(Chart, s, false, true);
  // The stored text holds the values set above, so changing any of them means renewing that file
  // as well.
  EXPECT_TRUE(editortest::MatchesGolden("chart-pages.txt", s.DataString()));
}

}  // namespace
