// No size a file holds or a user types makes a drawing allocate by it. Each
// row is a place where the drawing layers make pixels from a size (a shape
// turned into a clip, a picture stretched or made, a gradient, the bitmaps
// of series and tools, the chart's buffer, the OpenGL canvas, printing,
// metafiles, the grid's cells and a window's surface), given a size far
// beyond any device by a stored chart, picture or grid, or as a user types
// it. Drawn, each either draws what the device shows or refuses with a
// message naming the size, while the process's resident memory grows by no
// more than a bound (under the sanitizers, whose freed memory is held back
// for a while, an allocation beyond the bound is refused by the allocator
// itself: the test programs run with a limit on any one allocation).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/editor/export_print/print_preview_panel.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/gauge_series.h"
#include "chart/extra/tools/lighting_tool.h"
#include "chart/series/color_grid_series.h"
#include "chart/series/line_series.h"
#include "chart/series/opengl_component.h"
#include "chart/series/statistical_functions.h"
#include "chart/series/surface_series.h"
#include "grid/plusgrid.h"
#include "grid/support/grid_objects.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/metafile.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/imglist.h"
#include "platform/ui/exchange/streaming.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

// A namespace of its own: the folder's units are compiled in batches.
namespace drawingsizes {

// The centre the mutation driver gave a gauge (it crashed the program).
constexpr int kHuge = 91872074;
// What a row may add to the process's resident memory: a quarter of the
// largest picture the layer makes.
constexpr long long kDeviceBoundKB = kMaxSurfacePixels * 4 / 4 / 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long long StatusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
  return -1;
}

// The peak of resident memory starts again from what is resident now.
void RestartPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool Inked(TBitmap& b, TColor background = clWhite) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Canvas()->Pixels(x, y) != background) return true;
  return false;
}

// The chart as a file stores it, read back: what the rows draw.
std::unique_ptr<TChart> Stored(TChart& made) {
  TMemoryStream m;
  WriteComponentToStream(m, &made);
  m.SetPosition(0);
  auto read = std::make_unique<TChart>(nullptr);
  read->SetBounds(0, 0, 200, 150);
  ReadComponentFromStream(m, read.get());
  return read;
}

// A chart drawn flat and in 3D into pictures of 200 x 150: drawn, not blank.
void ExpectDrawn(TChart& chart) {
  for (bool view3D : {false, true}) {
    chart.SetView3D(view3D);
    std::unique_ptr<TBitmap> b;
    ASSERT_NO_THROW(b = chart.RenderBitmap(clWhite, Rect(0, 0, 200, 150), pf24bit)) << "3D " << view3D;
    EXPECT_TRUE(Inked(*b)) << "3D " << view3D;
  }
}

// The refusal names the size asked for.
void ExpectRefused(const std::function<void()>& draw, const std::string& size) {
  try {
    draw();
    ADD_FAILURE() << "drawn without a refusal";
  } catch (const EOutOfResources& e) {
    EXPECT_NE(e.Message().find(size), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("larger than can be made"), std::string::npos) << e.Message();
  }
}

std::unique_ptr<TChart> NewChart() {
  auto c = std::make_unique<TChart>(nullptr);
  c->SetBounds(0, 0, 200, 150);
  c->SetName("Chart1");
  return c;
}

TPointSeries* Points(TChart& c, TSeriesPointerStyle style) {
  auto* s = new TPointSeries(&c);
  s->SetName("Series1");
  s->SetParentChart(&c);
  for (int i = 0; i < 5; ++i) s->AddXYPoint(i, i % 3);
  s->Pointer()->SetStyle(style);
  s->Pointer()->Gradient()->SetVisible(true);
  s->Pointer()->SetHorizSize(kHuge);
  s->Pointer()->SetVertSize(kHuge);
  return s;
}

// A picture with some colour, for the rows that stretch one.
void Paint(TBitmap& b) {
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 0, b.Width(), b.Height()));
}

void GaugeCentre() {
  auto chart = NewChart();
  TextToComponent(
      "object Chart1: TChart\n"
      "  object Series1: TGaugeSeries\n"
      "    Center.HorizSize = 91872074\n"
      "  end\n"
      "end\n",
      chart.get());
  ExpectDrawn(*chart);
}

void CirclePointer() {
  auto made = NewChart();
  Points(*made, psCircle);
  ExpectDrawn(*Stored(*made));
}

void TrianglePointer() {
  auto made = NewChart();
  Points(*made, psTriangle);
  ExpectDrawn(*Stored(*made));
}

// A shape stored in pixels far off, its gradient from the centre.
void ShapeFarOff(const std::string& style) {
  auto chart = NewChart();
  const std::string huge = std::to_string(kHuge);
  TextToComponent(
      "object Chart1: TChart\n"
      "  object Series1: TChartShape\n"
      "    Gradient.Direction = gdFromCenter\n"
      "    Gradient.StartColor = clRed\n"
      "    Gradient.EndColor = clBlue\n"
      "    Gradient.Visible = True\n"
      "    Style = " +
          style +
          "\n"
          "    XYStyle = xysPixels\n"
          "    X0 = -" +
          huge +
          "\n"
          "    Y0 = -" +
          huge +
          "\n"
          "    X1 = " +
          huge +
          "\n"
          "    Y1 = " +
          huge +
          "\n"
          "  end\n"
          "end\n",
      chart.get());
  ExpectDrawn(*chart);
}

void EllipseShape() { ShapeFarOff("chasCircle"); }

void RectangleShape() { ShapeFarOff("chasRectangle"); }

// Shapes made for no device hold the pixels a device may have.
void FreeShapes() {
  const std::vector<TPoint> polygon{{-kHuge, -kHuge}, {kHuge, 0}, {0, kHuge}};
  for (HRGN r : {CreateEllipticRgn(-kHuge, -kHuge, kHuge, kHuge),
                 CreateRoundRectRgn(-kHuge, -kHuge, kHuge, kHuge, kHuge, kHuge), CreatePolygonRgn(polygon, WINDING)}) {
    EXPECT_TRUE(r->Contains(0, 0));
    EXPECT_TRUE(RectInRegion(r, Rect(0, 0, 200, 150)));
    DeleteObject(r);
  }
}

// The clip of a path (the outline of a text with a gradient) on a picture.
void PathClip() {
  TBitmap b(200, 150);
  TCanvas* c = b.Canvas();
  c->BeginPath();
  c->Ellipse(-kHuge, -kHuge, kHuge, kHuge);
  c->EndPath();
  c->SelectClipPath(RGN_COPY);
  c->Brush()->SetColor(clBlue);
  c->FillRect(Rect(0, 0, 200, 150));
  EXPECT_EQ(c->Pixels(100, 75), clBlue);
}

void StretchedPicture() {
  TBitmap b(200, 150), picture(4, 4);
  Paint(picture);
  b.Canvas()->StretchDraw(Rect(-kHuge, -kHuge, kHuge, kHuge), &picture);
  EXPECT_EQ(b.Canvas()->Pixels(100, 75), clRed);
}

void PatternFill() {
  TBitmap b(200, 150);
  b.Canvas()->Brush()->SetColor(clBlue);
  ASSERT_TRUE(b.Canvas()->PatBlt(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge, PATCOPY));
  EXPECT_EQ(b.Canvas()->Pixels(100, 75), clBlue);
}

// A metafile as a file holds it, its picture stretched far beyond the device.
void ReadMetafileStretched() {
  TMetafile recorded;
  recorded.SetWidth(40);
  recorded.SetHeight(30);
  {
    TMetafileCanvas c(&recorded);
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(0, 0, 40, 30));
  }
  TMemoryStream emf;
  recorded.SaveToStream(emf);
  emf.SetPosition(0);
  TMetafile read;
  read.LoadFromStream(emf);
  TBitmap b(200, 150);
  b.Canvas()->StretchDraw(Rect(-kHuge, -kHuge, kHuge, kHuge), &read);
  EXPECT_EQ(b.Canvas()->Pixels(100, 75), clRed);
}

void GradientFill() {
  TBitmap b(200, 150);
  TTriVertex v[2] = {{-kHuge, -kHuge, 0, 0, 0xFF00, 0}, {kHuge, kHuge, 0xFF00, 0, 0, 0}};
  TGradientRect r{0, 1};
  for (unsigned mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
    ASSERT_TRUE(b.Canvas()->GradientFill(v, 2, &r, 1, mode));
    EXPECT_NE(b.Canvas()->Pixels(100, 75), clWhite);
  }
}

// A metafile whose gradient reaches far past its frame, saved.
void MetafileGradient() {
  TMetafile m;
  m.SetWidth(200);
  m.SetHeight(150);
  {
    TMetafileCanvas c(&m);
    TTriVertex v[2] = {{-kHuge, -kHuge, 0, 0, 0xFF00, 0}, {kHuge, kHuge, 0xFF00, 0, 0, 0}};
    TGradientRect r{0, 1};
    c.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_H);
  }
  for (bool enhanced : {true, false}) {
    m.SetEnhanced(enhanced);
    TMemoryStream saved;
    ASSERT_NO_THROW(m.SaveToStream(saved));
    EXPECT_GT(saved.Size(), 0);
  }
}

// A size typed for a picture of the chart.
void TypedBitmapSize() {
  auto chart = NewChart();
  ExpectRefused([&] { chart->RenderBitmap(clWhite, Rect(0, 0, kHuge, 10), pf24bit); },
                std::to_string(kHuge) + " x 10 pixels");
  TBitmap b;
  ExpectRefused([&] { b.SetSize(kHuge, kHuge); }, std::to_string(kHuge) + " x " + std::to_string(kHuge));
  EXPECT_TRUE(b.Empty()) << "a refused size changes nothing";
}

// A metafile of a huge size made into a bitmap.
void MetafileAsBitmap() {
  TMetafile m;
  m.SetWidth(kHuge);
  m.SetHeight(kHuge);
  { TMetafileCanvas c(&m); }
  TBitmap b;
  ExpectRefused([&] { b.Assign(&m); }, std::to_string(kHuge) + " x " + std::to_string(kHuge));
}

// A colour grid zoomed far in (axis limits stored), its cells smoothed.
void SmoothedColourGrid() {
  auto made = NewChart();
  auto* grid = new TColorGridSeries(made.get());
  grid->SetName("Series1");
  grid->SetParentChart(made.get());
  for (int z = 1; z <= 4; ++z)
    for (int x = 1; x <= 4; ++x) grid->AddPoint3D(x, x * z, z);
  grid->SetSmoothBitmap(true);
  for (TChartAxis* axis : {made->BottomAxis(), made->LeftAxis()}) {
    axis->SetAutomatic(false);
    axis->SetMaximum(2 + 1e-6);
    axis->SetMinimum(2);
  }
  ExpectDrawn(*Stored(*made));
}

// A chart stored with a huge size (its own, not the picture's).
std::unique_ptr<TChart> HugeChart() {
  auto made = NewChart();
  auto* line = new TLineSeries(made.get());
  line->SetName("Series1");
  line->SetParentChart(made.get());
  for (int i = 0; i < 10; ++i) line->AddXYPoint(i, i * i);
  made->SetBounds(0, 0, kHuge, kHuge);
  TMemoryStream m;
  WriteComponentToStream(m, made.get());
  m.SetPosition(0);
  auto read = std::make_unique<TChart>(nullptr);
  ReadComponentFromStream(m, read.get());
  return read;
}

void LightingTool() {
  RegisterExtraToolTypes();
  auto chart = HugeChart();
  auto* light = new TLightTool(chart.get());
  chart->Tools()->AddTool(light);
  ExpectDrawn(*chart);
}

void PerimeterFunction() {
  auto chart = HugeChart();
  auto* hull = new TLineSeries(chart.get());
  hull->SetParentChart(chart.get());
  hull->SetFunctionType(new TPerimeterFunction);
  hull->AttachSource(chart->SeriesAt(0));
  ASSERT_NO_THROW(hull->RefreshFromSource());
  EXPECT_GT(hull->PointCount(), 2);
}

// The chart's buffer for a pass far larger than its target.
void ChartBuffer() {
  auto chart = HugeChart();
  TBitmap b(200, 150);
  ASSERT_NO_THROW(chart->DrawOnCanvas(b.Canvas(), Rect(0, 0, kHuge, kHuge)));
  EXPECT_TRUE(Inked(b));
}

// Through the OpenGL canvas: a pass far larger than a picture is drawn
// without it (a GL surface is a picture read back whole).
void OpenGLCanvas() {
  auto chart = HugeChart();
  TGrafOpenGL gl(nullptr);
  gl.SetActive(true);
  gl.SetGrafPanel(chart.get());
  TBitmap b(200, 150);
  EXPECT_NO_THROW(chart->DrawOnCanvas(b.Canvas(), Rect(0, 0, kHuge, kHuge)));
  gl.SetGrafPanel(nullptr);
}

// Stored print settings far out: margins and a resolution, previewed.
void PrintPreview() {
  auto made = NewChart();
  auto* line = new TLineSeries(made.get());
  line->SetName("Series1");
  line->SetParentChart(made.get());
  for (int i = 0; i < 10; ++i) line->AddXYPoint(i, i * i);
  made->PrintMargins = Rect(-kHuge / 100, -kHuge / 100, -kHuge / 100, -kHuge / 100);
  made->SetPrintResolution(-kHuge);
  auto chart = Stored(*made);
  chart->PrintMargins = made->PrintMargins;
  TGrafPreviewPanel preview(nullptr);
  preview.SetBounds(0, 0, 300, 200);
  preview.SetPanel(chart.get());
  preview.SetAsBitmap(true);
  for (bool smooth : {false, true}) {
    preview.SetSmoothBitmap(smooth);
    TBitmap b(300, 200);
    ASSERT_NO_THROW(preview.DrawOnCanvas(b.Canvas(), Rect(0, 0, 300, 200))) << smooth;
  }
  preview.SetPanel(nullptr);
}

void PrintedChart() {
  auto made = NewChart();
  made->SetPrintResolution(-kHuge);
  auto chart = Stored(*made);
  TTempDir dir;
  Printer()->SetOutputFileName(dir.File("huge.pdf"));
  EXPECT_NO_THROW(chart->PrintRectAsDocument(Rect(0, 0, 400, 300)));
  Printer()->SetOutputFileName("");
}

TForm* ShownForm() {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 300, 200);
  form->Show();
  guitest::ProcessEvents();
  return form;
}

// A grid cell far larger than the device holding a stretched picture, and
// a background picture tiled behind cells of that size.
void GridCells() {
  std::unique_ptr<TForm> form(ShownForm());
  auto* grid = new TPlusStringGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 300, 200);
  grid->SetColWidths(1, kHuge);
  grid->SetRowHeights(1, kHuge);
  TCellGraphic* g = grid->CreateCellGraphic({1, 1});
  g->CellType = ctPicture;
  auto* picture = new TPicture();
  TBitmap red(4, 4);
  Paint(red);
  picture->SetGraphic(&red);
  g->CellContent = picture;
  g->CellCreated = true;
  g->CellAngle = 2;
  TBitmap tile(1, 1);
  grid->BackGround()->SetBitmap(&tile);
  grid->BackGround()->SetDisplay(bdTile);
  grid->Repaint();
  guitest::ProcessEvents();
  TBitmap shown;
  ASSERT_TRUE(guitest::ControlPicture(grid, shown));
  EXPECT_TRUE(Inked(shown));
}

// A control stored with a huge size keeps a surface a picture may be.
void StoredControl() {
  std::unique_ptr<TForm> form(ShownForm());
  auto* chart = new TChart(form.get());
  chart->SetParent(form.get());
  chart->SetBounds(0, 0, kHuge, kHuge);
  chart->Repaint();
  guitest::ProcessEvents();
  const TSize held = guitest::RetainedSurfaceSize(chart);
  EXPECT_LE(static_cast<long long>(held.cx) * held.cy, kMaxSurfacePixels);
  EXPECT_GT(held.cx, 0);
}

// An image list stored with huge picture sizes, given a strip.
void ImageListSizes() {
  TImageList list(nullptr);
  list.SetWidth(kHuge);
  list.SetHeight(kHuge);
  TBitmap strip(16, 16);
  ExpectRefused([&] { list.Add(&strip, nullptr); }, std::to_string(kHuge) + " x " + std::to_string(kHuge));
}

struct TSizeRow {
  const char* Place;
  void (*Draw)();
  // What the row's drawing may add to resident memory: a device of 200 x
  // 150 pixels takes a few megabytes.
  long long BoundKB = kDeviceBoundKB;
};

const std::vector<TSizeRow>& Rows() {
  static const std::vector<TSizeRow> rows{
      {"region: a gauge's centre, clipped to an ellipse", GaugeCentre},
      {"region: a circle pointer with a gradient", CirclePointer},
      {"region: a triangle pointer with a gradient, clipped to a polygon", TrianglePointer},
      {"region: an ellipse shape far off, its gradient from the centre", EllipseShape},
      {"gradient: a rectangle shape far off, from the centre", RectangleShape},
      {"region: shapes made for no device", FreeShapes},
      {"region: a path made the clip", PathClip},
      {"picture: a bitmap stretched far beyond the device", StretchedPicture},
      {"picture: a pattern fill far beyond the device", PatternFill},
      {"picture: a metafile read from a file, stretched far beyond the device", ReadMetafileStretched},
      {"gradient: the canvas's gradient fill far beyond the device", GradientFill},
      {"metafile: a gradient far past the frame, saved", MetafileGradient},
      {"picture: a size typed for a picture of the chart", TypedBitmapSize},
      {"metafile: a metafile of a huge size made a bitmap", MetafileAsBitmap},
      {"series: a colour grid zoomed far in, smoothed", SmoothedColourGrid},
      {"tool: the lighting tool on a chart of a huge size", LightingTool},
      {"function: the perimeter of a chart of a huge size", PerimeterFunction},
      {"3D canvas: the buffer of a pass far larger than its target", ChartBuffer},
      // The GL driver's own start takes some tens of megabytes.
      {"OpenGL canvas: a pass far larger than a picture", OpenGLCanvas, kMaxSurfacePixels * 4 / 1024},
      {"printing: margins and a resolution far out, previewed", PrintPreview},
      {"printing: a resolution far out, printed", PrintedChart},
      {"grid: a picture and a background in cells of a huge size", GridCells},
      // The window keeps a surface the largest a picture may be, and the
      // chart its buffer of that size.
      {"window: a control of a huge size shown", StoredControl, 3 * kMaxSurfacePixels * 4 / 1024},
      {"window: an image list of huge picture sizes", ImageListSizes},
  };
  return rows;
}

constexpr int kSizeRows = 24;

class DrawingSizes : public ::testing::TestWithParam<int> {};

TEST(DrawingSizesTable, HasARowEachTest) { EXPECT_EQ(static_cast<int>(Rows().size()), kSizeRows); }

TEST_P(DrawingSizes, AHugeSizeDrawsWithinABoundOfMemory) {
  const TSizeRow& row = Rows().at(static_cast<size_t>(GetParam()));
  SCOPED_TRACE(row.Place);
  RegisterStandardSeriesClasses();
  RegisterGridSeriesTypes();
  RegisterExtraSeriesTypes();
  const long long before = StatusKB("VmRSS:");
  RestartPeak();
  row.Draw();
  // Under the sanitizers freed memory is held back and the allocator
  // refuses any one allocation beyond the bound itself.
  if (!kSanitized) {
    EXPECT_LT(StatusKB("VmHWM:") - before, row.BoundKB);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, DrawingSizes, ::testing::Range(0, kSizeRows));

}  // namespace drawingsizes
