// The further series and tools publish the properties and events a stored
// chart, a form file or a setting by name can reach, with their kinds and
// defaults (a stored chart writes only what differs from the default).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/extra/series/arrow_series.h"
#include "chart/extra/series/box_plot_series.h"
#include "chart/extra/series/bubble_series.h"
#include "chart/extra/series/donut_series.h"
#include "chart/extra/series/error_bar_series.h"
#include "chart/extra/series/funnel_series.h"
#include "chart/extra/series/gauge_series.h"
#include "chart/extra/series/polar_series.h"
#include "chart/extra/series/pyramid_series.h"
#include "chart/extra/series/rose_clock_series.h"
#include "chart/extra/series/shape_series.h"
#include "chart/extra/series/smith_series.h"
#include "chart/extra/tools/grid_transpose_tool.h"
#include "chart/extra/tools/legend_scroll_bar_tool.h"
#include "chart/extra/tools/page_number_tool.h"
#include "chart/extra/tools/selector_tool.h"
#include "platform/rtl/format.h"

namespace {

// One row of the name-only check: a class and the property names that must be found from it. A row
// makes no claim about names it leaves out: the TErrorBarSeries row, for instance, does not list
// ErrorStyle, and nothing fails if that class has it.
struct TPublished {
  const TClassInfo* Class;
  std::vector<std::string> Names;
};

// One row of the stricter check, for a single property: it must exist, be of this kind and, if a
// default is given, have that default.
struct TPublishedKind {
  const TClassInfo* Class;
  std::string Name;
  TTypeKind Kind;
  // The default as text: ordinals as numbers (booleans 0/1, enumerations
  // their index), floats in their shortest form, strings as they are; empty
  // when the property has none to check.
  std::string Default;
};

// Brings the default of a property into the text form used in the table, so that one column serves
// ordinals, floats and strings. An ordinal default of 250 gives "250", a float of 1.5 gives "1.5".
// An empty result is ambiguous: it comes from a missing default, from an empty string default and
// from the kinds not handled here, so only a non-empty expectation can be compared with it.
std::string DefaultText(const TPropInfo* p) {
  switch (p->Kind) {
    // The float default is optional and tested before it is read. Expected texts must be written
    // as FloatToStr gives them: "90", not "90.0".
    case tkFloat: return p->FloatDefault ? FloatToStr(static_cast<double>(*p->FloatDefault)) : "";
    case tkString: return p->StrDefault ? *p->StrDefault : "";
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    // NoDefault is a marker kept in the same field as real defaults, so it has to be sorted out
    // first; otherwise the marker's own number would be printed as if it were a default.
    case tkInt64: return p->Default == NoDefault ? "" : std::to_string(p->Default);
    // Kinds such as tkMethod have no default that could be written as text.
    default: return "";
  }
}

}  // namespace

// Asks each class for each listed name through FindProperty, the lookup by name, and leaves kinds
// and defaults to the next test. Renaming a published property makes this fail, even if all C++
// callers were renamed with it.
TEST(ExtraPublished, EverySeriesAndToolPublishesTheNamesItsUsersSetByName) {
  // Built inside the test, so the StaticClass() calls run when the test does and not during static
  // initialisation.
  const std::vector<TPublished> table = {
      {&TPolarSeries::StaticClass(),
       {"Active",
        "ColorEachPoint",
        "HorizAxis",
        "SeriesColor",
        "VertAxis",
        "AngleIncrement",
        "AngleValues",
        "Brush",
        "CircleBackColor",
        "CircleGradient",
        "CircleLabels",
        "CircleLabelsFont",
        "CircleLabelsInside",
        "CircleLabelsRotated",
        "CirclePen",
        "ClockWiseLabels",
        "CloseCircle",
        "LabelsMargin",
        "Pen",
        "Pointer",
        "RadiusIncrement",
        "RadiusValues",
        "RotationAngle",
        "Transparency",
        "OnGetPointerStyle"}},
      {&TPolarBarSeries::StaticClass(), {"AngleIncrement", "ClockWiseLabels", "RotationAngle", "OnGetPointerStyle"}},
      {&TRadarSeries::StaticClass(),
       {"Brush", "CircleLabels", "CircleLabelsFont", "CircleLabelsRotated", "CirclePen", "CloseCircle", "LabelsMargin",
        "Pen", "Pointer", "RadiusIncrement", "RadiusValues", "Transparency", "OnGetPointerStyle"}},
      {&TWindRoseSeries::StaticClass(),
       {"AngleIncrement", "AngleValues", "CircleLabels", "CircleLabelsInside", "MirrorLabels", "RotationAngle"}},
      {&TClockSeries::StaticClass(),
       {"Brush", "Circled", "CircleLabels", "CircleLabelsInside", "CirclePen", "PenHours", "PenMinutes", "PenSeconds",
        "RotationAngle", "ShowInLegend", "Style", "Transparency", "OnGetTime"}},
      {&TSmithSeries::StaticClass(),
       {"Active", "CCirclePen", "CircleBackColor", "CircleGradient", "CirclePen", "CLabels", "CLabelsFont",
        "ColorEachPoint", "ImagSymbol", "ResistanceValues", "ReactanceValues", "Pen", "Pointer", "RCirclePen",
        "RLabels", "RLabelsFont", "OnGetPointerStyle"}},
      {&TGaugeSeries::StaticClass(),
       {"Center", "Circled", "CircleGradient", "EndPoint", "FullRepaint", "Maximum", "Minimum", "MinorTickDistance",
        "HandDistance", "HandStyle", "LabelsInside", "Pen", "RotationAngle", "ShowInLegend", "TotalAngle", "Value",
        "OnChange"}},
      {&TBubbleSeries::StaticClass(), {"ColorEachPoint", "RadiusValues", "Squared"}},
      {&TArrowSeries::StaticClass(),
       {"ArrowHeight",    "ArrowWidth",   "ArrowPercent", "EndXValues",  "EndYValues", "StartXValues", "StartYValues",
        "ColorEachPoint", "ColorSource",  "Cursor",       "HorizAxis",   "Marks",      "DataSource",   "PercentFormat",
        "SeriesColor",    "ShowInLegend", "Title",        "ValueFormat", "VertAxis",   "XLabelsSource"}},
      {&TChartShape::StaticClass(),
       {"Alignment",
        "Brush",
        "Font",
        "Gradient",
        "Pen",
        "RoundRectangle",
        "Style",
        "Text",
        "Transparent",
        "VertAlign",
        "XYStyle",
        "X0",
        "Y0",
        "X1",
        "Y1",
        "Active",
        "Cursor",
        "Depth",
        "HorizAxis",
        "Marks",
        "SeriesColor",
        "ShowInLegend",
        "Title",
        "VertAxis",
        "XValues",
        "YValues",
        "AfterDrawValues",
        "BeforeDrawValues",
        "OnClick",
        "OnDblClick"}},
      {&TFunnelSeries::StaticClass(),
       {"QuoteValues", "OpportunityValues", "AboveColor", "WithinColor", "BelowColor", "DifferenceLimit", "AutoUpdate",
        "QuotesSorted", "LinesPen", "Brush", "Pen"}},
      {&TPyramidSeries::StaticClass(), {"Active",        "Brush",       "ColorEachPoint", "ColorSource", "Cursor",
                                        "Depth",         "HorizAxis",   "Marks",          "DataSource",  "Pen",
                                        "PercentFormat", "SeriesColor", "ShowInLegend",   "SizePercent", "Title",
                                        "ValueFormat",   "VertAxis",    "XLabelsSource",  "XValues",     "YValues"}},
      {&TDonutSeries::StaticClass(), {"DonutPercent"}},
      {&TErrorSeries::StaticClass(), {"ErrorPen", "ErrorStyle", "ErrorValues", "ErrorWidth", "ErrorWidthUnits"}},
      {&TErrorBarSeries::StaticClass(), {"ErrorPen", "ErrorValues", "ErrorWidth", "ErrorWidthUnits"}},
      {&THighLowSeries::StaticClass(),
       {"HighValues", "LowValues", "HighPen", "LowPen", "HighBrush", "LowBrush", "Transparency", "Pen",
        "ColorEachPoint", "XValues"}},
      {&TBoxSeries::StaticClass(),
       {"ExtrOut", "MedianPen", "MildOut", "Position", "SampleValues", "WhiskerLength", "WhiskerPen",
        "UseCustomValues"}},
      {&THorizBoxSeries::StaticClass(), {"SampleValues", "Position"}},
      {&TLegendScrollBar::StaticClass(),
       {"Active", "ArrowBrush", "AutoRepeat", "BackColor", "Bevel", "Brush", "DrawStyle", "Gradient", "InitialDelay",
        "MinThumbSize", "Pen", "Size", "ThumbBrush", "OnChangeSize", "OnScrolled", "OnSetPosition"}},
      {&TSelectorTool::StaticClass(),
       {"Active", "AllowDrag", "AllowResizeChart", "Brush", "HandleSize", "Pen", "OnDragged", "OnDragging", "OnResized",
        "OnResizing", "OnSelected"}},
      {&TGridTransposeTool::StaticClass(), {"Active", "Series"}},
      {&TPageNumTool::StaticClass(), {"Format"}},
  };
  // EXPECT and not ASSERT: a missing name does not end the loop, so one run reports all of them,
  // each as "Class.Name".
  for (const TPublished& row : table)
    for (const std::string& name : row.Names)
      EXPECT_NE(row.Class->FindProperty(name), nullptr) << row.Class->Name() << "." << name;
}

// Looks up each row's property, then compares its kind and, where one is given, its default. A
// changed default matters beyond this test, since a stored chart omits values equal to it and
// would then load with the new one.
TEST(ExtraPublished, TheNamesHaveTheirKindsAndDefaults) {
  // Booleans and enumerations share tkEnumeration and are told apart only by meaning: "1" for
  // AllowDrag is true, "2" for Bevel is the value with index 2. Rows with an empty default check
  // the kind alone.
  const std::vector<TPublishedKind> table = {
      {&TLegendScrollBar::StaticClass(), "OnChangeSize", tkMethod, ""},
      {&TLegendScrollBar::StaticClass(), "OnScrolled", tkMethod, ""},
      {&TLegendScrollBar::StaticClass(), "OnSetPosition", tkMethod, ""},
      {&TLegendScrollBar::StaticClass(), "AutoRepeat", tkEnumeration, "1"},
      {&TLegendScrollBar::StaticClass(), "Bevel", tkEnumeration, "2"},
      {&TLegendScrollBar::StaticClass(), "InitialDelay", tkInteger, "250"},
      {&TLegendScrollBar::StaticClass(), "MinThumbSize", tkInteger, "4"},
      {&TLegendScrollBar::StaticClass(), "Size", tkInteger, "18"},
      {&TSelectorTool::StaticClass(), "OnDragged", tkMethod, ""},
      {&TSelectorTool::StaticClass(), "OnDragging", tkMethod, ""},
      {&TSelectorTool::StaticClass(), "OnResized", tkMethod, ""},
      {&TSelectorTool::StaticClass(), "OnResizing", tkMethod, ""},
      {&TSelectorTool::StaticClass(), "OnSelected", tkMethod, ""},
      {&TSelectorTool::StaticClass(), "AllowDrag", tkEnumeration, "1"},
      {&TSelectorTool::StaticClass(), "AllowResizeChart", tkEnumeration, "0"},
      {&TSelectorTool::StaticClass(), "HandleSize", tkInteger, "3"},
      {&TPageNumTool::StaticClass(), "Format", tkString, "Page %d of %d"},
      {&TGaugeSeries::StaticClass(), "TotalAngle", tkFloat, "90"},
      {&TGaugeSeries::StaticClass(), "HandDistance", tkInteger, "30"},
      {&TGaugeSeries::StaticClass(), "RotationAngle", tkInteger, "135"},
      {&TGaugeSeries::StaticClass(), "OnChange", tkMethod, ""},
      {&TPolarSeries::StaticClass(), "LabelsMargin", tkInteger, "3"},
      {&TPolarSeries::StaticClass(), "CloseCircle", tkEnumeration, "1"},
      {&TPolarSeries::StaticClass(), "OnGetPointerStyle", tkMethod, ""},
      {&TSmithSeries::StaticClass(), "ImagSymbol", tkString, "i"},
      {&TBubbleSeries::StaticClass(), "Squared", tkEnumeration, "1"},
      {&TArrowSeries::StaticClass(), "ArrowPercent", tkInteger, "50"},
      {&TFunnelSeries::StaticClass(), "DifferenceLimit", tkFloat, "30"},
      {&TPyramidSeries::StaticClass(), "SizePercent", tkInteger, "50"},
      {&TDonutSeries::StaticClass(), "DonutPercent", tkInteger, "50"},
      {&TErrorSeries::StaticClass(), "ErrorWidth", tkInteger, "100"},
      {&TBoxSeries::StaticClass(), "WhiskerLength", tkFloat, "1.5"},
      {&TBoxSeries::StaticClass(), "UseCustomValues", tkEnumeration, "0"},
  };
  for (const TPublishedKind& row : table) {
    const TPropInfo* p = row.Class->FindProperty(row.Name);
    // The pointer is read just below, so a missing property has to end the test here; the rows
    // after it are then not checked.
    ASSERT_NE(p, nullptr) << row.Class->Name() << "." << row.Name;
    EXPECT_EQ(p->Kind, row.Kind) << row.Class->Name() << "." << row.Name;
    // An empty expectation skips the comparison. It does not prove that the property has no
    // default.
    if (!row.Default.empty()) {
      EXPECT_EQ(DefaultText(p), row.Default) << row.Class->Name() << "." << row.Name;
    }
  }
}

// Sets events and values through the property records and then looks at the objects through their
// typed members, which shows that a published name is connected to the real member and not merely
// listed.
TEST(ExtraPublished, WhatIsSetByNameReachesTheSeriesAndTools) {
  TLegendScrollBar bar;
  int sized = 0;
  TClass barClass = bar.ClassType();
  const TPropInfo* changeSize = barClass->FindProperty("OnChangeSize");
  const TPropInfo* setPosition = barClass->FindProperty("OnSetPosition");
  ASSERT_NE(changeSize, nullptr);
  ASSERT_NE(setPosition, nullptr);
  // std::any keeps the exact type put into it, so the lambda is first turned into a TNotifyEvent;
  // passed bare, the any would hold the lambda's own closure type instead.
  changeSize->SetMethod(&bar, std::any(TNotifyEvent([&](TObject*) { ++sized; })));
  // A step from the present size is a change whatever the size was; from 18 it would go to 20. The
  // handler has to run exactly once for it.
  bar.SetSize(bar.Size() + 2);
  EXPECT_EQ(sized, 1);
  // Starts at a value the test never sets, so a handler that is not called shows up as -1 instead
  // of 7.
  int position = -1;
  setPosition->SetMethod(&bar, std::any(TSetPositionEvent([&](TGrafScrollBar*, int Value) { position = Value; })));
  // The qualified name calls this SetPosition directly, without virtual dispatch. The handler must
  // receive the new position as its second argument.
  bar.TGrafScrollBar::SetPosition(7);
  EXPECT_EQ(position, 7);

  // An arrow's head size is set by name on the pointer, which stores it.
  TArrowSeries arrow;
  const TPropInfo* height = arrow.ClassType()->FindProperty("ArrowHeight");
  const TPropInfo* width = arrow.ClassType()->FindProperty("ArrowWidth");
  ASSERT_NE(height, nullptr);
  ASSERT_NE(width, nullptr);
  // Two different numbers, so that a mix-up of height and width cannot pass: height 14 must arrive
  // as the pointer's vertical size, width 9 as its horizontal size.
  height->SetOrd(&arrow, 14);
  width->SetOrd(&arrow, 9);
  EXPECT_EQ(arrow.Pointer()->VertSize(), 14);
  EXPECT_EQ(arrow.Pointer()->HorizSize(), 9);
  EXPECT_EQ(height->GetOrd(&arrow), 14);
  // Both stay unstored even after being set: the pointer holds the sizes, and a second copy under
  // the arrow's own names would be written beside them.
  EXPECT_FALSE(height->IsStored(&arrow));
  EXPECT_FALSE(width->IsStored(&arrow));

  TSelectorTool selector;
  const TPropInfo* selected = selector.ClassType()->FindProperty("OnSelected");
  ASSERT_NE(selected, nullptr);
  // Checked before the set as well, so that the later true is known to come from SetMethod.
  EXPECT_FALSE(selected->HasMethod(&selector));
  selected->SetMethod(&selector, std::any(TNotifyEvent([](TObject*) {})));
  EXPECT_TRUE(selected->HasMethod(&selector));
  // The event member itself must now hold a handler; HasMethod alone would only show that the
  // property agrees with itself.
  EXPECT_TRUE(static_cast<bool>(selector.OnSelected));
}
