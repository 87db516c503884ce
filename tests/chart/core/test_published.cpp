// What the chart core publishes: pens, brushes, fonts, shadows and gradients,
// the chart panel, the axes, the walls and the legend, each name with its
// type and default. A name missing here is lost when a chart is stored and
// read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/attributes.h"
#include "chart/core/chart.h"
#include "chart/core/published.h"

namespace {

using chartpublished::ExpectPublished;

// Drives one table through one check: a row says how to get an object and which names it should
// publish. An entry is a name, a colon and a type letter, with an equals sign and a value where a
// default is expected, so Width:i gives a type alone while Size:i=0 gives both. A dotted name such
// as Gradient.Visible belongs to the object behind the first name.
TEST(ChartCorePublished, EveryClassPublishesItsNamesWithTheirTypesAndDefaults) {
  // Owns the objects that rows create with new and frees them when the test ends. Parts taken from
  // a chart must not go in here: the chart owns them, and they would be deleted twice.
  std::vector<std::unique_ptr<TObject>> held;
  // Takes ownership and hands the same pointer back, which lets a row create, store and return its
  // object in one expression.
  auto hold = [&](TObject* o) {
    held.emplace_back(o);
    return o;
  };
  // Begins with a space, as does each text appended to it, so that joined lists stay separated.
  // Color, Width and Style carry no default here because the pens differ: TDottedGrayPen appends
  // Color:k=8421504, and its full list then has Color twice, first with the type and later with
  // the default.
  const std::string penBase = " Color:k Width:i Style:e Mode:e SmallDots:b=False SmallSpace:i=0 EndStyle:e=esRound";
  // Holds what the four walls have in common. Color, Transparent and Visible are left to the rows,
  // since their defaults differ from wall to wall.
  const std::string wall =
      " AutoHide:b=False Brush:o Dark3D:b=True Gradient:o Gradient.Visible:b=False Pen:o Size:i=0 Transparency:i=0";
  struct TCase {
    const char* Name;
    // Receives the row's chart so that a row can return one of its parts; rows that create an
    // object themselves ignore it. Some makers capture hold by reference, so they may be called
    // only while this test runs.
    std::function<TObject*(TChart&)> Make;
    // A std::string rather than a literal, because pen and wall rows are joined at run time.
    std::string Names;
  };
  const TCase cases[] = {
      // Pens, brushes, fonts and effects.
      {"TChartPen", [&](TChart&) { return hold(new TChartPen); }, penBase + " Visible:b=True Color:k=clBlack"},
      {"TChartHiddenPen", [&](TChart&) { return hold(new TChartHiddenPen); }, penBase + " Visible:b=False"},
      {"TDottedGrayPen", [&](TChart&) { return hold(new TDottedGrayPen); },
       penBase + " Visible:b=True Color:k=8421504 Style:e=psDot"},
      {"TDarkGrayPen", [&](TChart&) { return hold(new TDarkGrayPen); }, penBase + " Color:k=8421504"},
      {"TWhitePen", [&](TChart&) { return hold(new TWhitePen); }, penBase + " Color:k=16777215"},
      {"TChartBrush", [&](TChart&) { return hold(new TChartBrush); }, " Color:k=clDefault Image:o Style:e=bsSolid"},
      {"TGrafFont", [&](TChart&) { return hold(new TGrafFont); },
       " Charset:i=1 Color:k=clBlack Gradient:o Height:i InterCharSize:i=0 Name:s=Arial OutLine:o Shadow:o Style:t=0"
       " Gradient.Outline:b=False Gradient.Visible:b=False OutLine.Visible:b=False"},
      {"TGrafShadow", [&](TChart&) { return hold(new TGrafShadow); },
       " Color:k=12632256 HorizSize:i=0 Smooth:b=True Transparency:i=0 VertSize:i=0"},
      {"TGrafGradient", [&](TChart&) { return hold(new TGrafGradient); },
       " Balance:i=50 Direction:e=gdTopBottom EndColor:k=65535 MidColor:k=clNone RadialX:i=0 RadialY:i=0"
       " StartColor:k=16777215 Visible:b=False -Outline"},
      // The chart panel, through the chart control.
      {"TChart", [](TChart& c) { return &c; },
       " Border:o Border.Visible:b=False BorderRound:i=0 BufferedDisplay:b=True MarginLeft:i=3 MarginTop:i=4"
       " MarginRight:i=3 MarginBottom:i=4 MarginUnits:e=muPercent Monochrome:b=False PrintProportional:b=True"
       " PrintResolution:i=0 Shadow:o View3D:b=True View3DOptions:o OnBeforePrint:m -PrintMargins"},
      // An axis.
      {"TChartAxis", [](TChart& c) { return c.LeftAxis(); },
       " Automatic:b=True AutomaticMaximum:b=True AutomaticMinimum:b=True Increment:f=0 Maximum:f Minimum:f"
       " Logarithmic:b=False LogarithmicBase:f=10 MaximumOffset:i=0 MinimumOffset:i=0 Axis:o ZPosition:f=0 Title:o"
       " TitleSize:i=0 Grid:o LabelsAlign:e=alDefault LabelsAlternate:b=False LabelsAngle:i=0 LabelsOnAxis:b=True"
       " LabelsSeparation:i=10 LabelsSize:i=0 LabelStyle:e=talAuto LabelsExponent:b=False LabelsMultiLine:b=False"
       " AxisValuesFormat:s=#,##0.### DateTimeFormat:s= ExactDateTime:b=True RoundFirstLabel:b=True MinorGrid:o"
       " MinorGrid.Visible:b=False MinorTickCount:i=3 MinorTickLength:i=2 MinorTicks:o Ticks:o TicksInner:o"
       " TickInnerLength:i=0 TickLength:i=4 TickOnLabelsOnly:b=True Inverted:b=False Horizontal:b OtherSide:b"
       " Visible:b=True StartPosition:f=0 EndPosition:f=100 Labels:b=True LabelsFont:o Grid.Style:e=psDot"
       " Grid.Color:k=8421504 Ticks.Color:k=8421504 Axis.Width:i=2"},
      // The walls.
      {"left wall", [](TChart& c) { return c.LeftWall(); },
       wall + " Color:k=0x80FFFF Transparent:b=False Visible:b=True"},
      {"bottom wall", [](TChart& c) { return c.BottomWall(); },
       wall + " Color:k=0xFFFFFF Transparent:b=False Visible:b=True"},
      {"back wall", [](TChart& c) { return c.BackWall(); },
       wall + " Color:k=0xC0C0C0 Transparent:b=True Visible:b=True"},
      {"right wall", [](TChart& c) { return c.RightWall(); },
       wall + " Color:k=0xC0C0C0 Transparent:b=False Visible:b=False"},
      // The legend.
      {"TChartLegend", [](TChart& c) { return c.Legend(); },
       " Alignment:e=laRight CheckBoxes:b=False CheckBoxesStyle:e=cbsCheck CurrentPage:b=True DividingLines:o"
       " DividingLines.Visible:b=False FirstValue:i=0 FontSeriesColor:b=False HorizMargin:i=0 Inverted:b=False"
       " LeftPercent:i=0 LegendStyle:e=lsAuto MaxNumRows:i=10 PositionUnits:e=muPixels ResizeChart:b=True Symbol:o"
       " TextStyle:e=ltsLeftValue Title:o TopPos:i=10 TopPercent:i=0 VertMargin:i=0 VertSpacing:i=0 Bevel:e"
       " BevelWidth:i Brush:o Color:k=clWhite ColorWidth:i CustomPosition:b=False Font:o Frame:o Gradient:o Left:i"
       " Shadow:o ShapeStyle:e Top:i Transparency:i=0 Transparent:b=False Visible:b=True"
       " Gradient.Direction:e=gdRightLeft Gradient.EndColor:k=clWhite Gradient.StartColor:k=0xC0C0C0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new chart per row keeps one row from seeing what another did to it. It is declared before
    // the object is fetched and outlives the check, which a returned axis, wall or legend depends
    // on.
    TChart chart(nullptr);
    TObject* object = c.Make(chart);
    // A null result ends the whole test here, so the rows after it are not checked.
    ASSERT_NE(object, nullptr);
    ExpectPublished(object, c.Names);
  }
}

}  // namespace
