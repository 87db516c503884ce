// What the element editors do beyond storing a value: their enabling rules,
// the tabs they add once, the shapes of the map editor and the pictures too
// big for a colour grid (numbers typed into their boxes: the further series'
// editor tests, with the volume pipe's).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "chart/editor/pages/series_page.h"
#include "chart/editor/series_editors/bar_series_editor.h"
#include "chart/editor/series_editors/candle_series_editor.h"
#include "chart/editor/series_editors/circled_series_editor.h"
#include "chart/editor/series_editors/color_grid_series_editor.h"
#include "chart/editor/series_editors/contour_series_editor.h"
#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/editor/series_editors/line_series_editor.h"
#include "chart/editor/series_editors/map_series_editor.h"
#include "chart/editor/series_editors/pie_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/editor/series_editors/surface_series_editor.h"
#include "chart/editor/tool_editors/series_tool_editor.h"
#include "chart/series/bar_series.h"
#include "chart/series/color_grid_series.h"
#include "chart/series/contour_series.h"
#include "chart/series/financial.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/tools.h"
#include "platform/gfx/bitmap.h"
#include "support/dialogresponder.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using editorhost::Find;

namespace {

// The tests lean on the inherited host: Add puts a series on Chart, Open builds an editor for it,
// and Find fetches a control by its name. A test that needs a second series names it "S2".
class EditorPartsTest : public editorhost::TEditorHostTest {};

// Walks the style combo through four styles and checks the series and the enabled state of the
// controls after each. It then opens the gradient editor from the last style, the pyramid.
TEST_F(EditorPartsTest, BarStyleSwitchesGradientAndBevelControls) {
  auto* bar = Add<TBarSeries>();
  auto* form = Open<TBarSeriesEditor>(bar);
  auto* style = Find<TComboBox>(form, "CBBarStyle");
  struct Case {
    TBarStyle Style;
    bool Gradient, Bevel;
  };
  // A bevelled bar enables just the bevel controls, the two rectangles just the gradient button,
  // and a pyramid neither. The pyramid must stay last, since the gradient check below starts from
  // it.
  for (const Case& c : {Case{bsBevel, false, true}, Case{bsRectGradient, true, false}, Case{bsRectangle, true, false},
                        Case{bsPyramid, false, false}}) {
    // The enum value is passed as the combo's index, so the combo's items have to stand in the
    // order of TBarStyle.
    style->UserSelected(c.Style);
    EXPECT_EQ(bar->BarStyle(), c.Style);
    EXPECT_EQ(Find<TControl>(form, "BGradient")->Enabled(), c.Gradient) << c.Style;
    EXPECT_EQ(Find<TControl>(form, "EBevel")->Enabled(), c.Bevel) << c.Style;
    EXPECT_EQ(Find<TControl>(form, "UDBevel")->Enabled(), c.Bevel) << c.Style;
  }
  // "Gradient..." on a pyramid makes it a gradient rectangle before the editor opens.
  TBarStyle seen = bsPyramid;
  // The responder must exist before the click, because the click opens a modal form. Its callback
  // runs while that form is up, notes the bar's style at that moment, and closes the form with
  // mrCancel.
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm*) {
    seen = bar->BarStyle();
    return mrCancel;
  });
  // The pyramid case left this button disabled, so it is enabled by hand to reach its click
  // handler from that style.
  Find<TButton>(form, "BGradient")->SetEnabled(true);
  Find<TButton>(form, "BGradient")->Click();
  // The variable started as bsPyramid, so this also fails if the callback never ran. The combo
  // must follow the change as well, though the user did not choose the style there.
  EXPECT_EQ(seen, bsRectGradient);
  EXPECT_EQ(style->ItemIndex(), bsRectGradient);
}

TEST_F(EditorPartsTest, ExtraTabsAreMadeOnceAndTheSurfaceTabIsReloaded) {
  auto* bar = Add<TBarSeries>();
  auto* barForm = Open<TBarSeriesEditor>(bar);
  TStackBarSeriesEditor* stack = barForm->StackTab();
  ASSERT_NE(stack, nullptr);
  // Hiding and showing runs the form's show handling a second time. An unchanged pointer proves
  // that the tab was reused and not built again.
  barForm->Hide();
  barForm->Show();
  EXPECT_EQ(barForm->StackTab(), stack);
  EXPECT_EQ(stack->Caption(), "Stack");

  auto* surface = Add<TSurfaceSeries>("S2");
  auto* surfForm = Open<TSurfaceSeriesEditor>(surface);
  TGrid3DSeriesEditor* grid = surfForm->GridTab();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Caption(), "Grid 3D");
  // The steps are changed on the series behind the editor's back, so 33 can reach the UDPalette
  // box only if showing the form again reloads the tab.
  surface->SetPaletteSteps(33);
  surfForm->Hide();
  surfForm->Show();
  EXPECT_EQ(surfForm->GridTab(), grid);
  EXPECT_EQ(Find<TUpDown>(grid, "UDPalette")->Position(), 33);

  // A tab form freed by its host leaves no dangling reference behind.
  delete grid;
  EXPECT_EQ(surfForm->GridTab(), nullptr);
  // The tab is already gone here, so the editor's own teardown has to cope without it. Deleting in
  // this order is part of the test.
  delete surfForm;
}

TEST_F(EditorPartsTest, LineEditorShowsLineControlsOnlyForLineSeries) {
  // Controls that make sense for a line but not for the other custom series sharing this editor.
  // They exist in both cases, so Find succeeds and only their visibility differs.
  const char* lineOnly[] = {"BBrush", "BOutline", "GBStair", "CBDark3D", "LHeight", "EHeight", "UDHeight"};
  auto* line = Add<TLineSeries>();
  auto* lineForm = Open<TCustomSeriesEditor>(line);
  for (const char* name : lineOnly) EXPECT_TRUE(Find<TControl>(lineForm, name)->Visible()) << name;
  // The colour button shows the colour the series is drawn in, its own or not.
  EXPECT_EQ(Find<TButtonColor>(lineForm, "BLineColor")->GetLinkedColor(), ColorToRGB(line->SeriesColor()));
  ASSERT_NE(lineForm->PointerTab(), nullptr);
  EXPECT_EQ(lineForm->PointerTab()->Caption(), "Point");

  auto* volume = Add<TVolumeSeries>("S2");  // a custom series that is no line
  // Built and embedded by hand, with the volume series as the object to edit, in the same Sheet.
  // The form belongs to Host.
  auto* otherForm = new TCustomSeriesEditor(Host.get());
  EmbedEditorForm(otherForm, Sheet, volume);
  for (const char* name : lineOnly) EXPECT_FALSE(Find<TControl>(otherForm, name)->Visible()) << name;
}

// A custom radius of 0 means automatic, so the check box and the number box are two views of one
// value and each has to update the other.
TEST_F(EditorPartsTest, CircledRadiusAndAutoBoxesFollowEachOther) {
  auto* pie = Add<TPieSeries>();
  // Set before the editor opens, so the X box must load unchecked while the untouched Y radius
  // still loads as automatic.
  pie->SetCustomXRadius(120);
  auto* form = Open<TCircledSeriesEditor>(pie);
  auto* autoX = Find<TCheckBox>(form, "CBAutoXR");
  EXPECT_FALSE(autoX->Checked());
  EXPECT_TRUE(Find<TCheckBox>(form, "CBAutoYR")->Checked());
  autoX->SetChecked(true);
  EXPECT_EQ(pie->CustomXRadius(), 0);
  // Typing 80 stores the radius and clears the automatic box. Typing 0 below ticks it again,
  // without the box being clicked.
  Find<TEdit>(form, "Edit2")->SetText("80");
  EXPECT_EQ(pie->CustomXRadius(), 80);
  EXPECT_FALSE(autoX->Checked());
  Find<TEdit>(form, "Edit2")->SetText("0");
  EXPECT_TRUE(autoX->Checked());
}

TEST_F(EditorPartsTest, GridEditorColouringTabsSwapAndNoMiddle) {
  auto* surface = Add<TSurfaceSeries>();
  // Three different colours, so that a swap of start and end can be told from a change to the
  // middle one.
  surface->SetStartColor(clRed);
  surface->SetEndColor(clBlue);
  surface->SetMidColor(clGreen);
  auto* form = Open<TGrid3DSeriesEditor>(surface);
  auto* pages = Find<TPageControl>(form, "PageControl1");
  // Sets the page first and then calls the change handler directly. The handler turns the chosen
  // tab into the series' colouring flags, so the page must already be active.
  auto choose = [&](const char* tab) {
    pages->SetActivePage(Find<TTabSheet>(form, tab));
    pages->OnChange(pages);
  };
  choose("TabRange");
  EXPECT_TRUE(surface->UseColorRange());
  // The colouring modes exclude each other: choosing the palette has to clear the range flag set
  // just before, and the single colour clears both.
  choose("TabPalette");
  EXPECT_TRUE(surface->UsePalette());
  EXPECT_FALSE(surface->UseColorRange());
  choose("TabSingle");
  EXPECT_FALSE(surface->UsePalette());
  EXPECT_FALSE(surface->UseColorRange());

  Find<TButton>(form, "Button1")->Click();
  EXPECT_EQ(surface->StartColor(), clBlue);
  EXPECT_EQ(surface->EndColor(), clRed);
  auto* noMiddle = Find<TCheckBox>(form, "CheckBox1");
  EXPECT_TRUE(noMiddle->Enabled());
  // Ticking the box sets the middle colour to clNone and then disables the box, so it cannot be
  // unticked to bring the green back.
  noMiddle->SetChecked(true);
  EXPECT_EQ(surface->MidColor(), clNone);
  EXPECT_FALSE(noMiddle->Enabled());

  // A series that cannot make its own values keeps its grid size.
  EXPECT_FALSE(surface->CanCreateValues());
  EXPECT_FALSE(Find<TControl>(form, "SEXGrid")->Enabled());
  EXPECT_FALSE(Find<TControl>(form, "UDZGrid")->Enabled());
}

TEST_F(EditorPartsTest, ContourLevelControlsFollowTheLevels) {
  auto* contour = Add<TContourSeries>();
  // Automatic levels are turned off before any are added, so the two levels below are the ones the
  // editor finds.
  contour->SetAutomaticLevels(false);
  contour->Levels()->AddLevel(clDefault, 1);
  contour->Levels()->AddLevel(clRed, 2);
  auto* form = Open<TContourSeriesEditor>(contour);
  // The number of levels and the colour-each box apply to automatic levels, so both are disabled
  // while the levels are the user's own.
  EXPECT_FALSE(Find<TControl>(form, "SENum")->Enabled());
  EXPECT_FALSE(Find<TControl>(form, "CBColorEach")->Enabled());
  // A level of default colour shows the chart's palette colour for its index.
  EXPECT_EQ(Find<TShape>(form, "SHColor")->Brush()->Color(), Chart->PaletteColor(0));
  EXPECT_EQ(Find<TEdit>(form, "EValue")->Text(), "1");

  // Ticked means that the level has no pen of its own. Unticking creates one and enables the pen
  // button, and ticking again drops it.
  auto* defaultPen = Find<TCheckBox>(form, "cbDefaultPen");
  EXPECT_TRUE(defaultPen->Checked());
  defaultPen->SetChecked(false);
  EXPECT_TRUE(contour->Levels()->GetLevel(0)->HasOwnPen());
  EXPECT_TRUE(Find<TControl>(form, "bLevelPen")->Enabled());
  defaultPen->SetChecked(true);
  EXPECT_FALSE(contour->Levels()->GetLevel(0)->HasOwnPen());

  Find<TCheckBox>(form, "CBAutoLevels")->SetChecked(true);
  EXPECT_TRUE(contour->AutomaticLevels());
  EXPECT_TRUE(Find<TControl>(form, "SENum")->Enabled());
}

// A level's value is read strictly at every change of its box: a text that
// is no number raises the conversion error (the application shows it) and
// leaves the level as it was.
TEST_F(EditorPartsTest, ContourLevelValueIsReadStrictly) {
  auto* contour = Add<TContourSeries>();
  contour->SetAutomaticLevels(false);
  contour->Levels()->AddLevel(clRed, 6);
  auto* form = Open<TContourSeriesEditor>(contour);
  auto* value = Find<TEdit>(form, "EValue");
  struct Case {
    const char* Text;
    bool Raises;
    double Level;
  };
  // The order matters: the three bad texts are tried while the level is still 6, then -2.5 and 1e3
  // are stored in turn. The last leaves 1000, which the typed check after the loop relies on.
  const Case cases[] = {{"-", true, 6}, {"", true, 6}, {"1.2.3", true, 6}, {"-2.5", false, -2.5}, {"1e3", false, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Setting the text runs the box's change handler within the call, so the conversion error
    // comes straight out of SetText.
    if (c.Raises) EXPECT_THROW(value->SetText(c.Text), EConvertError);
    else EXPECT_NO_THROW(value->SetText(c.Text));
    EXPECT_EQ(contour->Levels()->GetLevel(0)->UpToValue(), c.Level);
  }
  // Typed, the error reaches the user as a message; the level stays.
  TDialogResponder dialogs;
  // The box needs the focus before keys are sent to it. An "x" added to "1e3" makes a text that is
  // no number.
  value->SetFocus();
  guitest::TypeText(value, "x");
  EXPECT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(contour->Levels()->GetLevel(0)->UpToValue(), 1000);
}

// Opening the editor shows the series' levels as they are: automatic levels
// not yet made by a paint are not made by the editor either.
TEST_F(EditorPartsTest, ContourEditorMakesNoLevelsOfItsOwn) {
  auto* contour = Add<TContourSeries>();
  ASSERT_TRUE(contour->AutomaticLevels());
  // Emptied explicitly, so that a count of 0 after opening can only mean that the editor added
  // nothing.
  contour->Levels()->Clear();
  auto* form = Open<TContourSeriesEditor>(contour);
  EXPECT_EQ(contour->Levels()->Count(), 0);
  // With no level to show, the controls that edit a single level have nothing to work on and must
  // be disabled.
  for (const char* name : {"EValue", "ELevel", "SHColor", "cbDefaultPen"})
    EXPECT_FALSE(Find<TControl>(form, name)->Enabled()) << name;
  // Asking for another number of levels makes them.
  Find<TEdit>(form, "SENum")->SetText("4");
  EXPECT_EQ(contour->Levels()->Count(), 4);
  EXPECT_TRUE(Find<TControl>(form, "EValue")->Enabled());
}

TEST_F(EditorPartsTest, ColourGridTakesAPictureAndRefusesOneTooBigForItsGrid) {
  auto* grid = Add<TColorGridSeries>();
  auto* form = Open<TColorGridEditor>(grid);
  TTempDir dir;
  TBitmap small;
  // Three columns by two rows give one grid cell for each pixel, hence the 6 points expected
  // below.
  small.SetSize(3, 2);
  small.Canvas()->SetPixels(0, 0, clRed);
  small.SaveToFile(dir.File("small.bmp"));
  form->LoadPictureFile(dir.File("small.bmp"));
  ASSERT_EQ(grid->PointCount(), 6);
  // The limits start far outside the grid, so the first point replaces all four of them.
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
  for (int i = 0; i < 6; ++i) {
    minX = std::min(minX, grid->XValues()->GetValue(TPointIndex::OfSeries(i)));
    maxX = std::max(maxX, grid->XValues()->GetValue(TPointIndex::OfSeries(i)));
    minZ = std::min(minZ, grid->ZValues()->GetValue(TPointIndex::OfSeries(i)));
    maxZ = std::max(maxZ, grid->ZValues()->GetValue(TPointIndex::OfSeries(i)));
  }
  // Cells are numbered from 1: X runs over the picture's columns, 1 to 3, and Z over its rows, 1
  // to 2.
  EXPECT_EQ(minX, 1);
  EXPECT_EQ(maxX, 3);
  EXPECT_EQ(minZ, 1);
  EXPECT_EQ(maxZ, 2);

  TBitmap wide;
  // One pixel more than the limit in width alone, so a single side is enough for a refusal.
  wide.SetSize(TColorGridEditor::MaxPictureSide + 1, 2);
  wide.SaveToFile(dir.File("wide.bmp"));
  TDialogResponder dialogs;
  form->LoadPictureFile(dir.File("wide.bmp"));
  EXPECT_EQ(dialogs.Count(), 1u);
  EXPECT_TRUE(dialogs.Saw("too large"));
  // A refused picture must leave the grid loaded before it in place, still with its 6 points.
  EXPECT_EQ(grid->PointCount(), 6);
}

TEST_F(EditorPartsTest, SeriesToolComboListsNoneAndTheChartSeries) {
  auto* tool = new TDragPointTool(Host.get());
  Chart->Tools()->AddTool(tool);
  // The chart has no series yet, so the combo holds just "(none)", selected but disabled as there
  // is nothing to choose.
  auto* empty = Open<TSeriesToolEditor>(tool);
  auto* combo = Find<TComboBox>(empty, "CBSeries");
  EXPECT_FALSE(combo->Enabled());
  ASSERT_EQ(combo->Items()->Count(), 1);
  EXPECT_EQ(combo->Items()->Strings(0), "(none)");
  EXPECT_EQ(combo->ItemIndex(), 0);
  // The combo pointer dies with this form, which is why it is looked up again in the editor opened
  // after the line is added.
  delete empty;

  auto* line = Add<TLineSeries>();
  line->SetTitle("Observed");
  auto* form = Open<TSeriesToolEditor>(tool);
  combo = Find<TComboBox>(form, "CBSeries");
  EXPECT_TRUE(combo->Enabled());
  ASSERT_EQ(combo->Items()->Count(), 2);
  EXPECT_EQ(combo->Items()->Strings(1), "Observed");
  // Item 0 is "(none)", so the chart's series start at item 1. Choosing item 0 again clears the
  // tool's series.
  combo->UserSelected(1);
  EXPECT_EQ(tool->Series(), line);
  combo->UserSelected(0);
  EXPECT_EQ(tool->Series(), nullptr);
}

TEST_F(EditorPartsTest, CandleStyleEnablesItsControls) {
  auto* candle = Add<TCandleSeries>();
  auto* form = Open<TCandleEditor>(candle);
  auto* style = Find<TRadioGroup>(form, "RGStyle");
  // Drawn as a line, a candle has no body, so its width, 3D and open and close controls are all
  // disabled.
  style->SetItemIndex(csLine);
  for (const char* name : {"SEWidth", "CBDraw3D", "CBDark3D", "CBShowOpen", "CBShowClose"})
    EXPECT_FALSE(Find<TControl>(form, name)->Enabled()) << name;
  // An open-high-low-close bar gets back its width and its open and close marks, but the 3D box
  // stays disabled.
  style->SetItemIndex(csCandleBar);
  EXPECT_TRUE(Find<TControl>(form, "CBShowOpen")->Enabled());
  EXPECT_TRUE(Find<TControl>(form, "SEWidth")->Enabled());
  EXPECT_FALSE(Find<TControl>(form, "CBDraw3D")->Enabled());
}

class MapEditorTest : public EditorPartsTest {
protected:
  // The map starts without shapes. Tests that need some add them before opening the editor, which
  // fills its list from them.
  TMapSeries* Map() {
    auto* map = Add<TMapSeries>();
    return map;
  }
  static TChartListBox* List(TMapSeriesEditor* Form) { return Find<TChartListBox>(Form, "ChartListBox1"); }
};

TEST_F(MapEditorTest, AddingTheFirstShapeNamesItAndEnablesTheShapeTabs) {
  TMapSeries* map = Map();
  auto* form = Open<TMapSeriesEditor>(map);
  EXPECT_FALSE(Find<TControl>(form, "EText")->Enabled());
  EXPECT_FALSE(Find<TControl>(form, "CBClosed")->Enabled());
  EXPECT_FALSE(Find<TControl>(form, "SBDelete")->Enabled());
  Find<TSpeedButton>(form, "SBAdd")->Click();
  ASSERT_EQ(map->Shapes()->Count(), 1);
  // The new shape is labelled with its number counted from 1, while its place in the list is 0.
  EXPECT_EQ(map->Shapes()->Polygon(0)->Text(), "1");
  EXPECT_EQ(List(form)->Items()->Strings(0), "1");
  EXPECT_EQ(List(form)->ItemIndex(), 0);
  EXPECT_TRUE(Find<TControl>(form, "EText")->Enabled());
  EXPECT_TRUE(Find<TControl>(form, "SBDelete")->Enabled());
  // The point grid has to be tied to the new shape's own points, so that editing there changes
  // this shape.
  EXPECT_EQ(Find<TChartGrid>(form, "ChartGrid1")->Series(), map->Shapes()->Polygon(0)->Points());
}

TEST_F(MapEditorTest, DeletingKeepsTheIndexOrTakesTheNewLast) {
  TMapSeries* map = Map();
  for (const char* t : {"a", "b", "c"}) map->Shapes()->AddPolygon()->SetText(t);
  auto* form = Open<TMapSeriesEditor>(map);
  ASSERT_EQ(List(form)->Items()->Count(), 3);
  // The handler is called by hand after the index is set, so that the editor takes "c" as its
  // current shape before the delete button is pressed.
  List(form)->SetItemIndex(2);
  List(form)->OnClick(List(form));
  {
    // Asked first: No keeps the shape the question names.
    TDialogResponder answers;
    answers.Answer(mrNo);
    Find<TSpeedButton>(form, "SBDelete")->Click();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().Text, "Delete \"c\" ?");
    EXPECT_EQ(map->Shapes()->Count(), 3);
  }
  // Yes to each question after it (No is its default).
  TDialogResponder yes;
  // A callback in place of a single queued answer, because this responder has to serve two
  // deletions.
  yes.OnRequest = [](const TDialogRequest&) { return TDialogAnswer{mrYes, "", true}; };
  Find<TSpeedButton>(form, "SBDelete")->Click();
  ASSERT_EQ(map->Shapes()->Count(), 2);
  // Index 2 no longer exists once "c" is gone, so the selection falls back to the new last shape,
  // "b" at index 1.
  EXPECT_EQ(List(form)->ItemIndex(), 1);
  EXPECT_EQ(Find<TEdit>(form, "EText")->Text(), "b");

  map->Shapes()->AddPolygon()->SetText("d");
  Find<TPageControl>(form, "PageControl2")->OnChange(nullptr);  // the list follows the shapes
  ASSERT_EQ(List(form)->Items()->Count(), 3);
  List(form)->SetItemIndex(1);
  List(form)->OnClick(List(form));
  Find<TSpeedButton>(form, "SBDelete")->Click();
  // The shapes were a, b, d with index 1 selected. Deleting "b" leaves a, d, so index 1 stays
  // valid and now means "d", and the text box must be reloaded to match.
  EXPECT_EQ(List(form)->ItemIndex(), 1);
  EXPECT_EQ(Find<TEdit>(form, "EText")->Text(), "d");
}

TEST_F(MapEditorTest, TextRenamesTheItemAndZIsStored) {
  TMapSeries* map = Map();
  map->Shapes()->AddPolygon()->SetText("first");
  map->Shapes()->AddPolygon();
  auto* form = Open<TMapSeriesEditor>(map);
  EXPECT_EQ(List(form)->Items()->Strings(1), "1");  // an empty label shows the index
  // The editor opens on the first shape, so the edits below go to polygon 0. The list item must
  // change along with the shape's text.
  Find<TEdit>(form, "EText")->SetText("Crete");
  EXPECT_EQ(map->Shapes()->Polygon(0)->Text(), "Crete");
  EXPECT_EQ(List(form)->Items()->Strings(0), "Crete");
  Find<TEdit>(form, "EditZ")->SetText("7.25");
  EXPECT_EQ(map->Shapes()->Polygon(0)->Z(), 7.25);
  // The height is read as strictly as a contour level: a lone minus sign raises the error and the
  // stored 7.25 stays.
  EXPECT_THROW(Find<TEdit>(form, "EditZ")->SetText("-"), EConvertError);
  EXPECT_EQ(map->Shapes()->Polygon(0)->Z(), 7.25);
}

}  // namespace

namespace {

// The element editors as the series page hosts them: the series' editor in
// "Format", and the tabs it adds beside the page's own.
class HostedEditorTest : public EditorPartsTest {};

// Opens the page once for each series class and checks which editor it hosts and which tabs come
// with it.
TEST_F(HostedEditorTest, EditorsSitInFormatAndAddTheirTabs) {
  struct Case {
    TClass Series;
    const char* Editor;
    std::vector<std::string> Extra;
  };
  const Case cases[] = {
      {&TLineSeries::StaticClass(), "TCustomSeriesEditor", {"Point"}},
      {&TBarSeries::StaticClass(), "TBarSeriesEditor", {"Stack"}},
      {&TPieSeries::StaticClass(), "TPieSeriesEditor", {"Circled"}},
      {&TAreaSeries::StaticClass(), "TAreaSeriesEditor", {"Point", "Gradient"}},
      {&TSurfaceSeries::StaticClass(), "TSurfaceSeriesEditor", {"Grid 3D"}},
      {&TContourSeries::StaticClass(), "TContourSeriesEditor", {"Grid 3D"}},
      {&TMapSeries::StaticClass(), "TMapSeriesEditor", {"Grid 3D"}},
      {&TPointFigureSeries::StaticClass(), "TPointFigureEditor", {"Up", "Down"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Series->Name());
    auto* s = dynamic_cast<TChartSeries*>(CreateComponentOfClass(c.Series, Host.get()));
    // The series needs its chart before the page opens on it.
    s->SetParentChart(Chart);
    OpenPage(s);
    ASSERT_NE(Page->SeriesEditorForm(), nullptr);
    EXPECT_EQ(Page->SeriesEditorForm()->ClassName(), c.Editor);
    EXPECT_TRUE(Page->TheTabSheet->TabVisible());
    const std::vector<std::string> tabs = Tabs();
    // Looks just for the presence of the expected tabs, as the list also holds the page's own. A
    // missing one is named in the message.
    for (const std::string& extra : c.Extra) EXPECT_NE(std::find(tabs.begin(), tabs.end(), extra), tabs.end()) << extra;
    // The page is closed before the series is deleted, so no editor is left holding a freed series
    // when the next case starts.
    ClosePage();
    delete s;
  }
}

TEST_F(HostedEditorTest, PointerTabsEditThePartsTheyWereMadeFor) {
  auto* line = Add<TLineSeries>();
  OpenPage(line);
  auto* point = TabForm<TSeriesPointerEditor>("Point");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->Pointer(), line->Pointer());
  // The change must arrive in the line's own pointer, which shows that the tab edits that object
  // and not a copy.
  Find<TComboBox>(point, "CBStyle")->UserSelected(psStar);
  EXPECT_EQ(line->Pointer()->Style(), psStar);
  ClosePage();

  auto* figure = Add<TPointFigureSeries>("S2");
  OpenPage(figure);
  // Both tabs use the same editor class, so the caption tells them apart. Each must be bound to
  // its own symbol, or a change to "Up" would alter the wrong one.
  auto* up = TabForm<TSeriesPointerEditor>("Up");
  auto* down = TabForm<TSeriesPointerEditor>("Down");
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(up->Pointer(), figure->UpSymbol());
  EXPECT_EQ(down->Pointer(), figure->DownSymbol());
  // Choosing another series drops the tabs; the editor keeps no stale one.
  Page->CurrentSeries = line;
  // Assigning CurrentSeries is followed by this call, which makes the page switch its editors. The
  // up and down pointers must not be used after it, because their tabs are dropped here.
  Page->SelectCurrentSeries();
  const std::vector<std::string> tabs = Tabs();
  EXPECT_EQ(std::find(tabs.begin(), tabs.end(), "Up"), tabs.end());
}

}  // namespace
