// What each class of the chart series library publishes: every name is
// declared with its type, a new object holds the default, and a new object
// does not write it (whether the default is the declared one or the value
// the object starts with). A name missing here is lost when a chart is
// stored and read back.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/published.h"
#include "chart/series/bar_series.h"
#include "chart/series/color_grid_series.h"
#include "chart/series/contour_series.h"
#include "chart/series/data_table_tool.h"
#include "chart/series/financial.h"
#include "chart/series/functions.h"
#include "chart/series/histogram_series.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/opengl_component.h"
#include "chart/series/pie_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/spline.h"
#include "chart/series/statistical_functions.h"
#include "chart/series/surface_nearest_tool.h"
#include "chart/series/surface_series.h"
#include "chart/series/tools.h"
#include "chart/series/triangle_surface_series.h"
#include "chart/series/vector_tower_series.h"
#include "platform/ui/controls/uitypes.h"

using chartpublished::ExpectPublished;

namespace {

// A class, how a test makes one, and its published names (chartpublished::ExpectPublished).
struct TClassCase {
  // Checks a table of chart classes against the names, types and defaults each is expected to
  // publish. A TClassCase pairs a class name with a factory and a list of entries; the factory
  // puts a new object on a chart and ExpectPublished compares that object with the list. The
  // Series, Tool and Function templates supply the factories, and the string constants hold
  // entries that several classes have in common. The main test walks the table with a fresh chart
  // for each row. The OpenGL component needs no chart, so it has a test of its own.
  const char* Name;
  // Returns the object to check, which is not always the only one created: the Function factory
  // also makes a series to carry the function. The test never deletes the returned pointer.
  std::function<TObject*(TChart&)> Make;
  // Entries are separated by spaces. Each has a name, a colon with a type letter and, where a
  // default is expected, an equals sign and its value, as in Depth:i=-1. A dotted name reaches
  // into an object property: Marks:o names the object and Marks.Visible:b=True a property inside
  // it. Some entries use further marks, such as a leading minus or a trailing exclamation mark, so
  // keep those when moving an entry.
  std::string Names;
};

// The series is put on the chart before it is returned, so its defaults are checked in the state
// it has once attached, not straight after construction. No points are added.
template <class T>
std::function<TObject*(TChart&)> Series() {
  return [](TChart& c) -> TObject* {
    auto* s = new T(&c);
    s->SetParentChart(&c);
    return s;
  };
}

// A tool joins the chart through its tool list, where a series uses SetParentChart. No series is
// assigned to the tool, so tools with a Series entry are checked while unattached to one.
template <class T>
std::function<TObject*(TChart&)> Tool() {
  return [](TChart& c) -> TObject* {
    auto* t = new T(&c);
    c.Tools()->AddTool(t);
    return t;
  };
}

// A function is set on a series, so a plain line series is created first and given the function.
// The function is what gets returned and checked; the line series is only its host and has its own
// row in the table.
template <class T>
std::function<TObject*(TChart&)> Function() {
  return [](TChart& c) -> TObject* {
    auto* s = new TLineSeries(&c);
    s->SetParentChart(&c);
    auto* f = new T(&c);
    s->SetFunctionType(f);
    return f;
  };
}

// What every series publishes.
const std::string Common =
    " Active:b=True ColorEachPoint:b=False Cursor:i=0 Depth:i=-1 HorizAxis:e=aBottomAxis VertAxis:e=aLeftAxis"
    " Marks:o DataSource:o SeriesColor:k Title:s ShowInLegend:b=True XValues:o YValues:o ValueFormat:s"
    " PercentFormat:s AfterDrawValues:m BeforeDrawValues:m OnAfterAdd:m OnBeforeAdd:m OnClearValues:m OnClick:m"
    " OnDblClick:m OnGetMarkText:m OnMouseEnter:m OnMouseLeave:m";
// Shared by the vertical and horizontal line series only. Point and area series spell out their
// entries because they differ: a point series expects ClickableLine to be False, and both list
// OnClickPointer:m, which this group carries with a leading minus. Changing a value here changes
// what is expected of both line classes.
const std::string LineFamily =
    " ColorEachLine:b=True Shadow:o Stacked:e=cssNone Brush:o Dark3D:b=True InvertedStairs:b=False"
    " LineBrush:e=bsSolid LineHeight:i=0 LinePen:o OutLine:o Pointer:o Stairs:b=False OnGetPointerStyle:m"
    " ClickableLine:b=True -OnClickPointer";
// Holds what vertical and horizontal bars have in common. Entries that depend on the orientation
// stay in the two rows: the gradient runs gdTopBottom for TBarSeries and gdLeftRight for
// THorizBarSeries, and each row gives a default for its own custom size while marking the other
// one with a minus.
const std::string BarBase =
    " AutoBarSize:b=False AutoMarkPosition:b=True BarStyle:e=bsRectangle BarWidthPercent:i=70 BevelSize:i=1"
    " Dark3D:b=True DepthPercent:i=100 Gradient:o MultiBar:e=mbSide OffsetPercent:i=0 SideMargins:b=True"
    " StackGroup:i=0 TickLines:o TickLines.Visible:b=False UseYOrigin:b=True YOrigin:f=0 BarBrush:o BarPen:o"
    " OnGetBarStyle:m Marks.Visible:b=True Gradient.Visible:b=True Gradient.StartColor:k=clWhite"
    " Gradient.Balance:i=50 Gradient.MidColor:k=clNone Gradient.Relative:b=False";
// Like the other groups, this begins with a space so that it can be appended to any string without
// running into the entry before it. A group added without that space would merge two entries into
// one.
const std::string Base3D = " TimesZOrder:i=3 ZValues:o";
// Used by the series that also take Base3D, and by TMapSeries, which takes the palette entries
// without the depth ones. That is why the two groups are kept apart.
const std::string Palette =
    " StartColor:k=0x800000 MidColor:k=clNone EndColor:k=0xFFFFFF UseColorRange:b=True UsePalette:b=False"
    " PaletteSteps:i=32 PaletteStyle:e=psPale PaletteMin:f=0 PaletteStep:f=0 UsePaletteMin:b=False"
    " LegendEvery:i=1 OnGetColor:m";
// Added for the surface, waterfall, contour, colour grid and tower series. TVector3DSeries and
// TTriSurfaceSeries take the palette but not these entries, so the grid cannot be folded into the
// palette group.
const std::string Grid = " NumXValues:i=10 NumZValues:i=10 IrregularGrid:b=False OnGetYValue:m";
// Serves TSurfaceSeries and TWaterFallSeries, whose row only adds the waterfall entries. The tower
// and triangle surface series repeat a few of these names, such as Transparency, in their own rows
// because they do not have the whole set.
const std::string Surface =
    " WireFrame:b=False DotFrame:b=False SmoothPalette:b=False Transparency:i=0 FastBrush:b=False SideBrush:o"
    " SideLines:o SideLines.Visible:b=False";
// Every tool row starts with this group, so a tool whose Active or ShowInEditor started out
// different could not use it unchanged.
const std::string ToolBase = " Active:b=True ShowInEditor:b=True";
// Many entries here give a type but no default, so only rows that care about a value state it: the
// annotation row appends Shape.CustomPosition:b=False after the bare entry in this group.
// TRectangleTool does not use the group, because it expects AutoSize to be False and Cursor to be
// -21, against True and 0 here.
const std::string Annotation =
    " AutoSize:b=True Callout:o Cursor:i=0 Position:e=ppLeftTop PositionUnits:e=muPixels Shape:o Text:s="
    " TextAlignment:e=taLeftJustify Height:i Width:i Left:i Top:i OnClick:m Callout.Visible:b=False"
    " Callout.XPosition:i=0 Callout.YPosition:i=0 Callout.ZPosition:i=0 Callout.Arrow:o Callout.ArrowHead:e"
    " Callout.ArrowHeadSize:i Callout.Distance:i Callout.Draw3D:b Callout.InflateMargins:b Callout.Style:e"
    " Shape.Bevel:e Shape.BevelWidth:i Shape.Brush:o Shape.Color:k Shape.CustomPosition:b Shape.Font:o"
    " Shape.Frame:o Shape.Gradient:o Shape.Left:i Shape.Shadow:o Shape.ShapeStyle:e Shape.Top:i"
    " Shape.Transparency:i Shape.Transparent:b Shape.Visible:b";
// Period carries no default in this group. TMACDFunction, which expects 26, does not use the group
// and writes its own Period entry. Functions with other settings, such as TSmoothingFunction, list
// just their own names.
const std::string FunctionBase = " Period:f PeriodStyle:e=psNumPoints PeriodAlign:e=paCenter";

TEST(SeriesLibraryPublished, EveryClassPublishesItsNamesWithTheirTypesAndDefaults) {
  // A group fixes its defaults, so a class that starts with another value has to leave the group
  // out. Pie and contour series expect ColorEachPoint to be True, while Common says False, so
  // neither row includes Common. A row need not list everything a class has: TBubble3DSeries can
  // be used as a TPoint3DSeries, yet its row names only RadiusValues and the changed
  // ColorEachPoint. To cover a new class, add a row with its exact class name, a matching factory
  // and its entries.
  const TClassCase cases[] = {
      // Line family.
      {"TLineSeries", Series<TLineSeries>(), Common + LineFamily},
      {"THorizLineSeries", Series<THorizLineSeries>(), Common + LineFamily},
      // A point series starts without clickable lines (stored against that).
      {"TPointSeries", Series<TPointSeries>(),
       Common + " Stacked:e=cssNone ClickableLine:b=False Pointer:o Transparency:i=0 OnClickPointer:m"
                " OnGetPointerStyle:m Pointer.Visible:b=True Pointer.Style:e=psRectangle Pointer.HorizSize:i=4"
                " Pointer.VertSize:i=4"},
      {"TFastLineSeries", Series<TFastLineSeries>(),
       Common + " AutoRepaint:b=True DrawAllPoints:b=True IgnoreNulls:b=True InvertedStairs:b=False"
                " Stairs:b=False LinePen:o"},
      // An area series starts with its area drawn (stored against that).
      {"TAreaSeries", Series<TAreaSeries>(),
       Common + " AreaChartBrush:o AreaBrush:e=bsSolid AreaColor:k=clDefault AreaLinesPen:o ClickableLine:b=True"
                " ColorEachLine:b=True Dark3D:b=True DrawArea:b=True InvertedStairs:b=False LinePen:o Pointer:o"
                " Stairs:b=False Transparency:i=0 Gradient:o OnClickPointer:m OnGetPointerStyle:m"
                " MultiArea:e=maNone UseYOrigin:b=False YOrigin:f=0 Gradient.Visible:b=False"
                " Gradient.Direction:e=gdTopBottom Pointer.Visible:b=False"},
      {"THorizAreaSeries", Series<THorizAreaSeries>(),
       Common + " MultiArea:e=maNone UseYOrigin:b=False YOrigin:f=0 Gradient.Direction:e=gdRightLeft"},
      // Bars.
      {"TBarSeries", Series<TBarSeries>(),
       Common + BarBase + " CustomBarWidth:i=0 -CustomBarHeight Gradient.Direction:e=gdTopBottom"},
      {"THorizBarSeries", Series<THorizBarSeries>(),
       Common + BarBase + " CustomBarHeight:i=0 -CustomBarWidth Gradient.Direction:e=gdLeftRight"},
      // Pie.
      {"TPieSeries", Series<TPieSeries>(),
       " Active:b=True AngleSize:i=360 AutoMarkPosition:b=True CircleBackColor:k=clDefault"
       " ColorEachPoint:b=True Dark3D:b=True DarkPen:i=0 ExplodeBiggest:i=0 Gradient:o MultiPie:e=mpAutomatic"
       " OtherSlice:o PiePen:o PieValues:o RotationAngle:i=0 Shadow:o UsePatterns:b=False Circled:b=False"
       " CustomXRadius:i=0 CustomYRadius:i=0 Marks.Visible:b=True Gradient.Visible:b=False"
       " Gradient.StartColor:k=clWhite Gradient.Direction:e=gdRadial Shadow.Color:k=10526880"
       " OtherSlice.Color:k=clDefault OtherSlice.Style:e=poNone OtherSlice.Text:s= OtherSlice.Value:f=0"
       " OtherSlice.Legend:o OtherSlice.Legend.Visible:b=False"},
      // 3D, palette and grid series.
      {"TSurfaceSeries", Series<TSurfaceSeries>(), Common + Base3D + Palette + Grid + Surface},
      {"TWaterFallSeries", Series<TWaterFallSeries>(),
       Common + Base3D + Palette + Grid + Surface + " WaterFall:b=True WaterLines:o WaterLines.Visible:b=True"},
      {"TContourSeries", Series<TContourSeries>(),
       Base3D + Palette + Grid +
           " NumLevels:i=10 AutomaticLevels:b=True Levels:o YPosition:f=0 YPositionLevel:b=False Smoothing:o"
           " ColorEachPoint:b=True OnBeforeDrawLevel:m OnGetLevel:m Smoothing.Active:b=False"
           " Smoothing.Interpolate:b=False"},
      {"TColorGridSeries", Series<TColorGridSeries>(),
       Common + Base3D + Palette + Grid +
           " CenteredPoints:b=False XGridEvery:i=1 ZGridEvery:i=1 SmoothBitmap:b=False Frame:o Frame.Visible:b=False"},
      {"TVector3DSeries", Series<TVector3DSeries>(),
       Common + Base3D + Palette +
           " EndXValues:o EndYValues:o EndZValues:o ArrowWidth:i=4 ArrowHeight:i=4 StartArrow:o EndArrow:o"
           " StartArrow.Visible:b=False StartArrow.Color:k=clDefault EndArrow.Visible:b=True"
           " EndArrow.Color:k=clDefault"},
      {"TTowerSeries", Series<TTowerSeries>(),
       Common + Base3D + Palette + Grid +
           " TowerStyle:e=tsCube PercentWidth:i=100 PercentDepth:i=100 Origin:f=0 UseOrigin:b=False Dark3D:b=True"
           " Transparency:i=0"},
      {"TTriSurfaceSeries", Series<TTriSurfaceSeries>(),
       Common + Base3D + Palette +
           " HideTriangles:b=True Transparency:i=0 FastBrush:b=False Border:o Border.Visible:b=False"
           " Border.Color:k=0xFFFFFF"},
      {"TPoint3DSeries", Series<TPoint3DSeries>(),
       Common + " BaseLine:o BaseLine.Visible:b=False DepthSize:f=0 LinePen:o Pointer:o TimesZOrder:i=3 ZValues:o"
                " OnClickPointer:m OnGetPointerStyle:m"},
      {"TBubble3DSeries", Series<TBubble3DSeries>(), " RadiusValues:o ColorEachPoint:b=True"},
      // Financial series.
      {"TCandleSeries", Series<TCandleSeries>(),
       Common + " DateValues:o CloseValues:o HighValues:o LowValues:o OpenValues:o OnGetPointerStyle:m"
                " CandleStyle:e=csCandleStick CandleWidth:i=4 ColorStyle:e=cssRelativeToOpen"
                " UpCloseColor:k=clWhite DownCloseColor:k=clRed UpCloseGradient:o DownCloseGradient:o"
                " UpCloseGradient.Visible:b=False HighLowPen:o HighLowPen.Color:k=clDefault ShowOpenTick:b=True"
                " ShowCloseTick:b=True Draw3D:b=False Dark3D:b=True Pen:o"},
      {"TBigCandleSeries", Series<TBigCandleSeries>(),
       " HorizGap:i=none VertGap:i=none Marks.Visible:b=True CandleWidth:i=4"},
      {"TVolumeSeries", Series<TVolumeSeries>(),
       Common + " VolumeValues:o UseYOrigin:b=False YOrigin:f=0 LinePen:o OnGetPointerStyle:m"},
      {"TPointFigureSeries", Series<TPointFigureSeries>(),
       Common + " BoxSize:f=1 ReversalAmount:f=3 UpSymbol:o DownSymbol:o UpSymbol.Style:e=psDiagCross"
                " DownSymbol.Style:e=psCircle DateValues:o HighValues:o LowValues:o"},
      {"THistogramSeries", Series<THistogramSeries>(),
       Common + " Pen:o Brush:o LinesPen:o LinesPen.Visible:b=False Transparency:i=0"},
      {"TMapSeries", Series<TMapSeries>(), Common + Palette + " Shapes:o Brush:o Pen:o"},
      // Tools.
      {"TCursorTool", Tool<TCursorTool>(),
       ToolBase + " ClickTolerance:i=3 FollowMouse:b=False Pen:o Series:o Snap:b=False Style:e=cssBoth"
                  " UseSeriesZ:b=False OnChange:m OnSnapChange:m"},
      {"TNearestTool", Tool<TNearestTool>(),
       ToolBase + " Brush:o Brush.Style:e=bsClear DrawLine:b=True FullRepaint:b=True LinePen:o Pen:o"
                  " Pen.Style:e=psDot Pen.Color:k=clWhite Series:o Size:i=20 Style:e=hsCircle OnChange:m"},
      {"TMarksTipTool", Tool<TMarksTipTool>(),
       ToolBase + " MouseAction:e=mtmMove MouseDelay:i=500 Series:o Style:e=smsLabel OnCancelHint:m OnGetText:m"},
      {"TColorLineTool", Tool<TColorLineTool>(),
       ToolBase + " AllowDrag:b=True DragRepaint:b=False Draw3D:b=True DrawBehind:b=False NoLimitDrag:b=False"
                  " Pen:o Style:e=clCustom Value:f=0 OnBeginDragLine:m OnDragLine:m OnEndDragLine:m -Axis"},
      {"TColorBandTool", Tool<TColorBandTool>(),
       ToolBase + " Brush:o Color:k=clWhite Cursor:i=0 DrawBehind:b=True DrawBehindAxes:b=False EndLinePen:o"
                  " EndValue:f=0 Gradient:o Gradient.Visible:b=False Pen:o ResizeEnd:b=False ResizeStart:b=False"
                  " StartLinePen:o StartValue:f=0 Transparency:i=0 OnClick:m"},
      {"TGridBandTool", Tool<TGridBandTool>(),
       ToolBase + " Band1:o Band2:o Band1.BackColor:k=clNone Band1.Transparency:i=0 Band1.Gradient:o"
                  " Band2.BackColor:k=clNone Band2.Transparency:i=0 Band2.Gradient:o"},
      {"TAnnotationTool", Tool<TAnnotationTool>(), ToolBase + Annotation + " Shape.CustomPosition:b=False"},
      // A rectangle starts with a fixed size, the hand cursor and its own
      // place (stored against those).
      {"TRectangleTool", Tool<TRectangleTool>(),
       ToolBase + " AutoSize:b=False Cursor:i=-21 Shape.CustomPosition:b=True Shape.Transparency:i=75"
                  " OnDragged:m OnDragging:m OnResized:m OnResizing:m Text:s= Callout:o Shape:o"},
      {"TDrawLineTool", Tool<TDrawLineTool>(),
       ToolBase + " Button:e=mbLeft ClickTolerance:i=0 EnableDraw:b=True EnableSelect:b=True Lines:o"
                  " SelectNewLines:b=True Pen:o Series:o OnDraggedLine:m OnDragLine:m OnNewLine:m OnSelect:m"
                  " OnSelecting:m"},
      {"TDragMarksTool", Tool<TDragMarksTool>(), ToolBase + " Series:o"},
      {"TDragPointTool", Tool<TDragPointTool>(), ToolBase + " DragStyle:e=dsBoth Series:o OnDragPoint:m"},
      {"TAxisArrowTool", Tool<TAxisArrowTool>(),
       ToolBase + " Position:e=aaBoth Brush:o HeadWidth:i=8 Length:i=16 Pen:o ScrollInverted:b=False"
                  " ScrollPercent:i=10 SizePercent:i=50 OnClick:m"},
      {"TAxisScrollTool", Tool<TAxisScrollTool>(), ToolBase + " ScrollInverted:b=False"},
      {"TRotateTool", Tool<TRotateTool>(),
       ToolBase + " Button:e=mbLeft Inverted:b=False Pen:o Style:e=rsAll OnRotate:m Pen.Visible:b=False"
                  " Pen.Mode:e=pmXor Pen.Color:k=clWhite"},
      {"TChartImageTool", Tool<TChartImageTool>(), ToolBase + " Picture:o Series:o"},
      {"TClipSeriesTool", Tool<TClipSeriesTool>(), ToolBase + " Series:o"},
      {"TSeriesAnimationTool", Tool<TSeriesAnimationTool>(),
       ToolBase + " DrawEvery:i=0 Loop:e=salNo Series:o StartAtMin:b=True StartValue:f=0 Steps:i=100 OnStep:m"},
      {"TDataTableTool", Tool<TDataTableTool>(),
       ToolBase + " AutoPosition:b=True Brush:o ClipText:b=True ColumnPen:o Font:o Inverted:b=False Left:i=0"
                  " Legend:o RowPen:o Top:i=0 Legend.Font:o Legend.FontSeriesColor:b=False"
                  " Legend.OtherSide:b=False Legend.Symbol:o Legend.Transparent:b=True Legend.Visible:b=True"},
      {"TSurfaceNearestTool", Tool<TSurfaceNearestTool>(),
       ToolBase + " CellColor:k=255 RowColor:k=0xFF0000 ColumnColor:k=0x8000 Series:o OnSelectCell:m"},
      // Functions.
      {"TAddGrafFunction", Function<TAddGrafFunction>(), FunctionBase},
      {"TAverageGrafFunction", Function<TAverageGrafFunction>(), FunctionBase + " IncludeNulls:b=True"},
      {"TCustomGrafFunction", Function<TCustomGrafFunction>(), " NumPoints:i=none StartX:f=0 OnCalculate:m"},
      {"TMedianGrafFunction", Function<TMedianGrafFunction>(), FunctionBase + " IncludeNulls:b=True"},
      {"TModeGrafFunction", Function<TModeGrafFunction>(), FunctionBase + " IncludeNulls:b=True"},
      {"TMovingAverageFunction", Function<TMovingAverageFunction>(),
       FunctionBase + " Weighted:b=False WeightedIndex:b=False"},
      {"TExpAverageFunction", Function<TExpAverageFunction>(), FunctionBase + " Weight:f=0.2"},
      {"TRMSFunction", Function<TRMSFunction>(), FunctionBase + " Complete:b=False"},
      {"TStdDeviationFunction", Function<TStdDeviationFunction>(), FunctionBase + " Complete:b=False"},
      {"TBollingerFunction", Function<TBollingerFunction>(),
       " Exponential:b=True Deviation:f=2! UpperBandPen:o LowBandPen:o"},
      {"TCurveFittingFunction", Function<TCurveFittingFunction>(),
       " PolyDegree:i=5 TypeFitting:e=cfPolynomial FirstPoint:i=-1 LastPoint:i=-1 FirstCalcPoint:i=-1"
       " LastCalcPoint:i=-1 Factor:i=1"},
      {"TSmoothingFunction", Function<TSmoothingFunction>(), " Interpolate:b=True Factor:i=4"},
      {"TDownSamplingFunction", Function<TDownSamplingFunction>(), " DownSampleMethod:e=dsDouglas Tolerance:f=1!"},
      {"TCompressFunction", Function<TCompressFunction>(), " Compress:e=ocWeek OnGetDate:m"},
      {"TRSIFunction", Function<TRSIFunction>(), " Style:e=rsiOpenClose"},
      {"TADXFunction", Function<TADXFunction>(), " UpLinePen:o DownLinePen:o"},
      {"TMACDFunction", Function<TMACDFunction>(),
       " Period:f=26! Period2:f=12 Period3:i=9 MACDPen:o MACDExpPen:o HistogramPen:o"},
      {"TPVOFunction", Function<TPVOFunction>(), " Percentage:b=True Period2:i=26"},
      {"TCCIFunction", Function<TCCIFunction>(), " Constant:f=0.015"},
      {"TOBVFunction", Function<TOBVFunction>(), " Volume:o"},
      {"TCLVFunction", Function<TCLVFunction>(), " Volume:o Accumulate:b=True"},
  };
  // Registration happens once, ahead of the loop, so it is already done when the first object is
  // created.
  RegisterChartToolClasses();
  for (const TClassCase& c : cases) {
    // All rows share one test body, so the class name is attached to each failure; without it a
    // message would not tell which row it came from.
    SCOPED_TRACE(c.Name);
    // A new chart for each row keeps an earlier series or tool from affecting the defaults of the
    // next object. It is declared before the object is made and lives until the end of the
    // iteration, so it is still there while the object is checked.
    TChart chart(nullptr);
    TObject* object = c.Make(chart);
    // A null object ends the whole test, so the rows after it are not checked. The checks below
    // dereference the pointer and could not run without it.
    ASSERT_NE(object, nullptr);
    // Guards against a row whose factory makes a different class from the one it names, which
    // could otherwise pass when the two share the listed entries.
    EXPECT_EQ(object->ClassName(), c.Name);
    ExpectPublished(object, c.Names);
  }
}

// The OpenGL component publishes its switches and lights.
TEST(SeriesLibraryPublished, OpenGLComponentPublishesItsSwitchesAndLights) {
  // This object is a local variable without an owner, whereas the table's factories return heap
  // objects made for a chart. The class name is not checked here, and the dotted entries look
  // inside two of the three lights: Light for its visibility, colour and position, Light1 for its
  // visibility only.
  TGrafOpenGL gl(nullptr);
  ExpectPublished(&gl,
                  " Active:b=False AmbientLight:i=none Antialias:b=False DrawStyle:e=tcsSolid FontExtrusion:i=0"
                  " FontOutlines:b=False Light:o Light1:o Light2:o ShadeQuality:b=True Shininess:f GrafPanel:o"
                  " OnInit:m OnRepaint:m Light.Visible:b=none Light1.Visible:b=none Light.Color:k"
                  " Light.Position:o");
}

}  // namespace
