// The surface and water fall series: the grid's cells as shaded
// quadrilaterals (or wire frame, dots, hanging curtains), back to front.
#include <algorithm>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/series/color_grid_series.h"
#include "chart/series/contour_series.h"
#include "chart/series/surface_series.h"
#include "chart/series/vector_tower_series.h"

// Turns the points of an X/Z grid into pixels on the chart's canvas, finds the cell under a pixel,
// and registers the 3D series types. A paint sets pen and brush, caches the two axes, derives step
// directions and loop ranges from the view, then fetches, colours and draws cell after cell. DX,
// DZ, C0 to C3 and FPix are shared scratch state: ranges must be computed before cells are
// fetched, and axes cached before points are converted. Hit testing reuses the same ranges with
// the rows reversed. The curtain variant runs through the same code, switched by FWaterFall.
ZV_CLASS_IMPL(TSurfaceSeries, TCustom3DGridSeries)

void TSurfaceSeries::DeclareProperties(TClassInfo& c) {
  using S = TSurfaceSeries;
  // The defaults given here repeat the fields' initial values, so change both together. WaterFall
  // and WaterLines are published by the derived class only.
  c.Boolean<S>("WireFrame", &S::WireFrame, &S::SetWireFrame, false);
  c.Boolean<S>("DotFrame", &S::DotFrame, &S::SetDotFrame, false);
  c.Boolean<S>("SmoothPalette", &S::SmoothPalette, &S::SetSmoothPalette, false);
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
  c.Boolean<S>("FastBrush", &S::FastBrush, &S::SetFastBrush, false);
  c.Object<S, TChartBrush>("SideBrush", &S::SideBrush, &S::SetSideBrush);
  c.Object<S, TChartPen>("SideLines", &S::SideLines, &S::SetSideLines);
}

TSurfaceSeries::TSurfaceSeries(TComponent* AOwner) : TCustom3DGridSeries(AOwner) {
  DX = DZ = -1;
  // The brush and the side pen are owned by the series, so the captured pointer stays valid for as
  // long as they can call it.
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FSideBrush = std::make_unique<TChartBrush>(repaint);
  // A clear side brush makes HasSides depend on the side lines alone until a program gives the
  // walls a fill.
  FSideBrush->SetStyle(bsClear);
  FSideLines = std::make_unique<TChartHiddenPen>(repaint);
  FWaterLines = NewPen();
}

TSurfaceSeries::~TSurfaceSeries() {
  // Detaches from the chart in this body, while the brush and pens still exist; members are
  // destroyed only after it. The qualified call bypasses virtual dispatch.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TSurfaceSeries::SetWireFrame(bool Value) {
  // Outlines are all a wire frame shows, so switching it on also makes the pen visible. Switching
  // it off leaves the pen as it is.
  if (Value) {
    Pen()->SetVisible(true);
    FDotFrame = false;
  }
  ChangeBool(FWireFrame, Value);
}

void TSurfaceSeries::SetDotFrame(bool Value) {
  if (Value) {
    Pen()->SetVisible(true);
    // Clears the other flag directly, so after either setter the two frames are never on together.
    FWireFrame = false;
  }
  ChangeBool(FDotFrame, Value);
}

// Without a parent chart there is no canvas to ask, and the answer is false.
bool TSurfaceSeries::CanvasDrawsSurface() { return FParentChart && FParentChart->PanelCanvas()->RendersWithoutGdi(); }

bool TSurfaceSeries::HasSides() { return FSideBrush->Style() != bsClear || FSideLines->Visible(); }

// ---- Paint ----------------------------------------------------------------------------------------

void TSurfaceSeries::PrepareBrush() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyBrush(Brush(), SeriesColor(), Brush()->Color());
  // With a fixed colour the cells keep the brush set up here, and DrawCell skips the colouring by
  // value. An image brush counts as fixed even when a range or palette is on.
  FFixedColor = (!FUseColorRange && !FUsePalette) || Brush()->HasImage();
  // Must follow ApplyBrush, which sets up the canvas brush from the series' own; the clear style
  // then keeps frame cells unfilled.
  if (FWireFrame || FDotFrame) canvas->CanvasBrush()->SetStyle(bsClear);
  // Gaps in hatched brushes and dashed pens let the drawing behind show through.
  canvas->SetBackgroundMode(TRANSPARENT);
}

void TSurfaceSeries::PreparePenAndBrush() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The frame modes apply the pen even when it is hidden, since they would otherwise have no lines
  // to draw.
  if (Pen()->Visible() || FWireFrame || FDotFrame) canvas->ApplyPenWithColor(Pen(), Pen()->Color());
  else canvas->CanvasPen()->SetStyle(psClear);
  PrepareBrush();
}

// Must run before PointPixels, DrawSides or PaintCell's curtain branch, which use these pointers
// unchecked.
void TSurfaceSeries::CacheAxisConversions() {
  FHorizAxis = GetHorizAxis();
  FVertAxis = GetVertAxis();
}

// Gives X and Y before projection; the depth comes separately from ZPixel. Index must be a real
// point, so callers rule out the -1 of an empty cell first.
TPoint TSurfaceSeries::PointPixels(int Index) {
  return {FHorizAxis->ValueToPixelX(ValueAt(FXValues, Index)), FVertAxis->ValueToPixelY(ValueAt(FYValues, Index))};
}

// Sets DX and DZ as well as the ranges, so that the neighbour at X + DX, Z + DZ stays inside the
// grid. With 10 columns drawn ascending, DX is -1 and X runs 2 to 10, pairing with 1 to 9;
// otherwise DX is 1 and X runs 9 down to 1, pairing with 10 down to 2.
void TSurfaceSeries::CellLoopRanges(int& XFirst, int& XLast, int& ZFirst, int& ZLast) {
  // A curtain needs one row only, not a pair, so the range grows by one: with 10 rows it covers
  // all 10 where a surface has 9 strips.
  const int w = FWaterFall ? 1 : 0;
  if (DepthDrawsForward()) {
    DZ = 1;
    ZFirst = 1;
    ZLast = FNumZValues - 1 + w;
  } else {
    DZ = -1;
    ZFirst = FNumZValues;
    ZLast = 2 - w;
  }
  if (DrawsAscending()) {
    DX = -1;
    XFirst = 2;
    XLast = FNumXValues;
  } else {
    DX = 1;
    XFirst = FNumXValues - 1;
    XLast = 1;
  }
}

namespace {
// first..last in the direction from first to last; empty when they cross
// against the step the caller expects.
std::vector<int> RangeOf(int First, int Last, int Step) {
  // A grid of one column gives 2..1 upwards or 0..1 downwards; both come out empty, so nothing is
  // drawn.
  std::vector<int> r;
  if (Step > 0)
    for (int i = First; i <= Last; ++i) r.push_back(i);
  else
    for (int i = First; i >= Last; --i) r.push_back(i);
  return r;
}
}  // namespace

void TSurfaceSeries::DrawCells() {
  int xf, xl, zf, zl;
  CellLoopRanges(xf, xl, zf, zl);
  // Columns are walked against DX, while rows are walked along DZ.
  std::vector<int> columns = RangeOf(xf, xl, DX < 0 ? 1 : -1);
  const std::vector<int> rows = RangeOf(zf, zl, DZ);
  TView3DOptions* view = FParentChart->View3DOptions();
  // The remainder of a negative angle is negative in C++, so a full turn is added first: -180
  // becomes 180.
  const int rotation = ((view->Rotation() % 360) + 360) % 360;
  if (!FParentChart->PanelCanvas()->RendersWithoutGdi() && view->Perspective() >= 1 &&
      (rotation == 0 || rotation == 180)) {
    // Seen straight on: the outer columns first, meeting in the middle.
    std::vector<int> order;
    // Takes columns from both ends in turn: 2 3 4 5 6 becomes 2 6 3 5 4. The test on b keeps the
    // middle column of an odd count from being added twice.
    for (size_t a = 0, b = columns.size(); a < b; ++a) {
      order.push_back(columns[a]);
      if (a != --b) order.push_back(columns[b]);
    }
    columns = std::move(order);
  }
  for (int x : columns)
    for (int z : rows) DrawCell(x, z);
}

void TSurfaceSeries::SetCellColor(TColor Color) {
  TBrush* brush = FParentChart->PanelCanvas()->CanvasBrush();
  // A clear brush is left alone, so cells meant to be unfilled stay so.
  if (brush->Style() != bsClear) brush->SetColor(Color);
}

void TSurfaceSeries::DrawCell(int X, int Z) {
  if (FWaterFall) {
    // A curtain spans two neighbouring points of one row. The back corners repeat the front ones,
    // so the colour choice and the mean below work unchanged for both kinds of cell.
    C0 = GridIndex(X, Z);
    if (C0 < 0) return;
    C1 = GridIndex(X + DX, Z);
    if (C1 < 0) return;
    C3 = C0;
    C2 = C1;
    FPix[0] = FPix[3] = PointPixels(C0);
    FPix[1] = FPix[2] = PointPixels(C1);
  } else {
    // A cell with a missing corner is skipped, which leaves a hole in the surface.
    if (!FetchCell(X, Z)) return;
    FPix = {PointPixels(C0), PointPixels(C1), PointPixels(C2), PointPixels(C3)};
  }
  // The corner that gives the colour follows the step directions, so a curtain keeps its colour
  // when the view reverses them: columns 4 and 5 take the colour of column 4, as C0 or C3 with DX
  // = 1 and X = 4, or as C1 or C2 with DX = -1 and X = 5.
  int corner;
  if (DX > 0) corner = DZ > 0 ? C3 : C0;
  else corner = DZ > 0 ? C2 : C1;
  TColor color = PointColorAt(corner);
  // A point coloured clNone hides the whole cell, also when the colour would come from the mean.
  if (color == clNone) return;
  if (!FFixedColor) {
    if (FSmoothPalette) {
      // For corner values 1, 2, 3 and 6 the mean is 3, and the range or palette is asked for the
      // colour of 3. In a curtain both points count twice, which gives their plain mean.
      const double mean =
          (ValueAt(FYValues, C0) + ValueAt(FYValues, C1) + ValueAt(FYValues, C2) + ValueAt(FYValues, C3)) / 4;
      color = ColorOfValue(mean);
    }
    // A wire frame has no fill, so the value's colour goes to the pen.
    if (FWireFrame) FParentChart->PanelCanvas()->CanvasPen()->SetColor(color);
    else SetCellColor(color);
  }
  PaintCell();
}

void TSurfaceSeries::DrawCellDots() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The first two corners share one depth and the last two another, so two depth conversions serve
  // four dots.
  const int z0 = ZPixel(C0);
  canvas->WritePixel3D(FPix[0].X, FPix[0].Y, z0, PointColorAt(C0));
  canvas->WritePixel3D(FPix[1].X, FPix[1].Y, z0, PointColorAt(C1));
  // The other two corners of a curtain are the same points again.
  if (FWaterFall) return;
  const int z2 = ZPixel(C2);
  canvas->WritePixel3D(FPix[2].X, FPix[2].Y, z2, PointColorAt(C2));
  canvas->WritePixel3D(FPix[3].X, FPix[3].Y, z2, PointColorAt(C3));
}

void TSurfaceSeries::PaintCell() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int z0 = ZPixel(C0);
  // Dots stand for the surface or the curtain; a water fall keeps its
  // water lines under them.
  if (FDotFrame && !FWaterFall) {
    DrawCellDots();
    return;
  }
  // Takes corners already projected to the screen, because the capture works on their bounding
  // rectangle. The background must be captured before the polygon is drawn and mixed back in
  // afterwards; a canvas without GDI skips both steps.
  auto transparentPolygon = [&](std::array<TPoint, 4> p) {
    const bool gdi = !canvas->RendersWithoutGdi();
    if (gdi && FBlend) FBlend->CaptureRect(ExclusiveBoundsOfPoints(p.data(), 4));
    canvas->Polygon(p);
    if (gdi && FBlend) FBlend->ApplyTransparency(FTransparency);
  };
  if (!FWaterFall) {
    const int z2 = ZPixel(C2);
    if (FTransparency == 0) {
      canvas->PlaneFour3D(FPix, z0, z2);
    } else {
      transparentPolygon({canvas->ProjectPointAtDepth(FPix[0], z0), canvas->ProjectPointAtDepth(FPix[1], z0),
                          canvas->ProjectPointAtDepth(FPix[2], z2), canvas->ProjectPointAtDepth(FPix[3], z2)});
    }
    return;
  }
  // Curtains hang to the end pixel of the vertical axis, not to the smallest value as the side
  // walls do.
  const int bottom = FVertAxis->EndPixel;
  const TPoint p0 = FPix[0], p1 = FPix[1];
  if (!FDotFrame) {
    if (!FWireFrame) {
      // The fill is drawn without an outline, or the pen would also trace the curtain's bottom and
      // sides. The pen is applied again below for the top line.
      canvas->CanvasPen()->SetStyle(psClear);
      const TPoint f1{p1.X, bottom}, f0{p0.X, bottom};
      if (FTransparency == 0) {
        canvas->PlaneWithZ(p0, p1, f1, f0, z0);
      } else {
        transparentPolygon({canvas->ProjectPointAtDepth(p0, z0), canvas->ProjectPointAtDepth(p1, z0),
                            canvas->ProjectPointAtDepth(f1, z0), canvas->ProjectPointAtDepth(f0, z0)});
      }
    }
    canvas->ApplyPenWithColor(Pen(), Pen()->Color());
    canvas->LinePointsAtDepth(p0, p1, z0);
  }
  if (FWaterLines->Visible()) {
    canvas->ApplyPenWithColor(FWaterLines.get(), FWaterLines->Color());
    canvas->VerticalLine3D(p0.X, p0.Y, bottom, z0);
    canvas->VerticalLine3D(p1.X, p1.Y, bottom, z0);
  }
  if (FDotFrame) DrawCellDots();
}

// Fills only the first two corners, for columns X - 1 and X of row Z, and overwrites C0 and C1.
// The other two entries stay untouched, and so do the colours when the colour is fixed.
bool TSurfaceSeries::SurfaceCellCallback(int X, int Z, std::array<TPoint3D, 4>& Corners,
                                         std::array<TColor, 4>& Colors) {
  if (!FParentChart) return false;
  // Cached on each call, so the callback does not rely on an earlier step of the paint.
  CacheAxisConversions();
  C0 = GridIndex(X - 1, Z);
  C1 = GridIndex(X, Z);
  if (C0 < 0 || C1 < 0) return false;
  const int idx[2] = {C0, C1};
  for (int k = 0; k < 2; ++k) {
    const TPoint p = PointPixels(idx[k]);
    Corners[static_cast<size_t>(k)] = {p.X, p.Y, ZPixel(idx[k])};
    if (!FFixedColor) Colors[static_cast<size_t>(k)] = PointColorAt(idx[k]);
  }
  return true;
}

void TSurfaceSeries::DrawVisiblePoints() {
  if (PointCount() == 0 || !FParentChart || GridRefused()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  PreparePenAndBrush();
  CacheAxisConversions();
  const bool sides = HasSides();
  if (CanvasDrawsSurface()) {
    std::unique_ptr<TGrafBlend> blend;
    // Here one blend spans the whole surface, whereas the other branch blends polygon by polygon.
    if (FTransparency > 0) blend = canvas->BeginBlending(TRect(), FTransparency);
    // The wire style wins over dots, and a clear series brush also selects it.
    const TGrafCanvasSurfaceStyle style =
        FWireFrame || Brush()->Style() == bsClear ? tcsWire : (FDotFrame ? tcsDot : tcsSolid);
    canvas->Surface3D(style, FFixedColor, FNumXValues, FNumZValues,
                      [this](int x, int z, std::array<TPoint3D, 4>& c, std::array<TColor, 4>& k) {
                        return SurfaceCellCallback(x, z, c, k);
                      });
    if (blend) canvas->EndBlending(std::move(blend));
  } else {
    if (sides) {
      DrawSides(true);
      // Drawing the back walls leaves the side brush and side pen on the canvas, so the series'
      // own must be set again before the cells.
      PreparePenAndBrush();
    }
    // The member is set only while the cells are drawn; PaintCell captures a new rectangle for
    // each transparent polygon.
    if (FTransparency > 0) FBlend = canvas->BeginBlending(TRect(), FTransparency);
    try {
      DrawCells();
    } catch (...) {
      // Dropped on failure too, so that no blend of an aborted paint stays in the member.
      FBlend.reset();
      throw;
    }
    FBlend.reset();
  }
  if (sides) DrawSides(false);
}

// ---- Sides --------------------------------------------------------------------------------------

void TSurfaceSeries::DrawSideQuad(const TFourPoints& P, int Z0, int Z1) {
  FParentChart->PanelCanvas()->PlaneFour3D(P, Z0, Z1);
}

// Walks neighbouring row pairs of one column, so 10 rows give up to 9 pieces; a pair with an empty
// cell leaves a gap. The first two corners of each piece lie at the depth of row z, the last two
// at that of row z - 1, as DrawSideQuad expects.
void TSurfaceSeries::DrawSideAlongZ(int X, int YBase) {
  for (int z = FNumZValues; z >= 2; --z) {
    const int a = GridIndex(X, z), b = GridIndex(X, z - 1);
    if (a < 0 || b < 0) continue;
    const TPoint pa = PointPixels(a), pb = PointPixels(b);
    DrawSideQuad({pa, TPoint{pa.X, YBase}, TPoint{pb.X, YBase}, pb}, ZPixel(a), ZPixel(b));
  }
}

void TSurfaceSeries::DrawSideAlongX(int Z, int YBase) {
  for (int x = 2; x <= FNumXValues; ++x) {
    const int a = GridIndex(x, Z), b = GridIndex(x - 1, Z);
    if (a < 0 || b < 0) continue;
    const TPoint pa = PointPixels(a), pb = PointPixels(b);
    DrawSideQuad({pa, TPoint{pa.X, YBase}, TPoint{pb.X, YBase}, pb}, ZPixel(a), ZPixel(b));
  }
}

// Decides by the winding of three projected corners of the chart area at this depth: top right,
// bottom right, bottom left. The wall thickness extends the bottom edge, and counts as 0 for a
// chart that is not a TCustomChart.
bool TSurfaceSeries::PlaneFacesViewer(int Depth) {
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TRect& r = FParentChart->ChartArea;
  const int wall = chart ? chart->WallThickness(FParentChart->BottomAxis()) : 0;
  const TPoint p[3] = {canvas->ProjectXYZ(r.Right, r.Top, Depth), canvas->ProjectXYZ(r.Right, r.Bottom + wall, Depth),
                       canvas->ProjectXYZ(r.Left, r.Bottom + wall, Depth)};
  return !PolygonFacesAway(p, 3);
}

// Called with true before the cells and false after them. A left or right wall drawn after the
// series belongs to the second pass, otherwise to the first, so over both passes each is drawn
// once. Leaves the canvas pen and brush changed.
void TSurfaceSeries::DrawSides(bool Back) {
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  if (!chart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The walls end at the smallest Y value, or at the largest when the axis is inverted.
  const int yb = FVertAxis->ValueToPixelY(FVertAxis->Inverted() ? FYValues->MaxValue() : FYValues->MinValue());
  canvas->ApplyBrush(FSideBrush.get(), FSideBrush->Color(), FSideBrush->Color());
  canvas->ApplyPenWithColor(FSideLines.get(), FSideLines->Color());
  // An inverted axis swaps which column lies on the left, and likewise which row lies at the far
  // depth.
  const bool hInverted = FHorizAxis->Inverted();
  const bool dInverted = FParentChart->DepthAxis()->Inverted();
  if (chart->LeftWallAfterSeries() != Back) DrawSideAlongZ(hInverted ? FNumXValues : 1, yb);
  if (chart->RightWallAfterSeries() != Back) DrawSideAlongZ(hInverted ? 1 : FNumXValues, yb);
  const int farDepth = FParentChart->DepthAxis()->ValueToPixel(LargestZ());
  if (PlaneFacesViewer(farDepth) != Back) DrawSideAlongX(dInverted ? 1 : FNumZValues, yb);
  // The comparison is the reverse of the one for the far plane: when both planes give the same
  // answer, their walls fall into opposite passes.
  if (PlaneFacesViewer(0) == Back) {
    const int row = dInverted ? FNumZValues : 1;
    DrawSideAlongX(row, yb);
    // The pieces start from the row's first column; this closes the wall with a solid vertical
    // line at its last column, if that cell holds a point.
    const int last = GridIndex(FNumXValues, row);
    if (last >= 0) {
      canvas->CanvasPen()->SetStyle(psSolid);
      const TPoint p = PointPixels(last);
      canvas->VerticalLine3D(p.X, p.Y, yb, ZPixel(last));
    }
  }
}

// ---- Hit test -----------------------------------------------------------------------------------

bool TSurfaceSeries::FetchCellPixels(int X, int Z) {
  if (!FetchCell(X, Z)) return false;
  FPix = {PointPixels(C0), PointPixels(C1), PointPixels(C2), PointPixels(C3)};
  return true;
}

int TSurfaceSeries::IndexAtPoint(int X, int Y) {
  if (PointCount() == 0 || !FParentChart || GridRefused()) return -1;
  CacheAxisConversions();
  int xf, xl, zf, zl;
  // Also refreshes DX and DZ, so the cells tested match the current view even if it changed since
  // the last paint.
  CellLoopRanges(xf, xl, zf, zl);
  // The cells the paint draws, nearest row first: the nearer of two
  // overlapping cells wins.
  std::vector<int> rows = RangeOf(zf, zl, DZ);
  std::reverse(rows.begin(), rows.end());
  const std::vector<int> columns = RangeOf(xf, xl, DX < 0 ? 1 : -1);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  for (int z : rows)
    for (int x : columns) {
      if (!FetchCellPixels(x, z)) continue;
      const int z0 = ZPixel(C0), z2 = ZPixel(C2);
      const std::vector<TPoint> quad = {
          canvas->ProjectPointAtDepth(FPix[0], z0), canvas->ProjectPointAtDepth(FPix[1], z0),
          canvas->ProjectPointAtDepth(FPix[2], z2), canvas->ProjectPointAtDepth(FPix[3], z2)};
      // Returns the cell's first corner, which need not be the point closest to the pixel.
      if (PointInsidePolygon(TPoint{X, Y}, quad)) return C0;
    }
  return -1;
}

// ---- Gallery and copying ------------------------------------------------------------------------

void TSurfaceSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DGridSeries::EnumGalleryStyles(Proc);
  for (const std::string& t : {GrafMsgExWireframe, GrafMsgExDotFrame, GrafMsgSides, GrafMsgNoBorder}) Proc(t);
}

// Changes the series passed in, not this one, and ignores other types. The numbers follow the
// order of the names listed above, where the base's variants take 0 and 1, so a new name must keep
// both in step.
void TSurfaceSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TSurfaceSeries*>(Series);
  if (!s) return;
  switch (Index) {
    case 2: s->SetWireFrame(true); break;
    case 3: s->SetDotFrame(true); break;
    case 4: s->SideBrush()->SetStyle(bsSolid); break;
    case 5: s->Pen()->SetVisible(false); break;
    default: TCustom3DGridSeries::ApplyGalleryStyle(Series, Index); break;
  }
}

void TSurfaceSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DGridSeries::SetupGalleryPreview(Enabled);
  // Set whether or not Enabled is true, and before the grid is filled, because sample mode is one
  // of the conditions for a series to fill its own grid.
  SampleMode = true;
  CreateGridValues(10, 10);
}

void TSurfaceSeries::Assign(TPersistent* Source) {
  // Fields are copied directly, so the frame setters do not force the pen visible. Any other
  // source skips this block and still reaches the base.
  if (auto* s = dynamic_cast<TSurfaceSeries*>(Source)) {
    FDotFrame = s->FDotFrame;
    FSideBrush->Assign(s->FSideBrush.get());
    FSideLines->Assign(s->FSideLines.get());
    FSmoothPalette = s->FSmoothPalette;
    FTransparency = s->FTransparency;
    FWaterLines->Assign(s->FWaterLines.get());
    FWireFrame = s->FWireFrame;
  }
  // Cleared for any source, even a water fall; the derived class sets it again after this call.
  FWaterFall = false;
  TCustom3DGridSeries::Assign(Source);
}

// ============================================================================
// TWaterFallSeries

ZV_CLASS_IMPL(TWaterFallSeries, TSurfaceSeries)

void TWaterFallSeries::DeclareProperties(TClassInfo& c) {
  using S = TWaterFallSeries;
  c.Boolean<S>("WaterFall", &S::WaterFall, &S::SetWaterFall, true);
  c.Object<S, TChartPen>("WaterLines", &S::WaterLines, &S::SetWaterLines);
}

// The base leaves the flag off, so it is set once the base is built; the published default of true
// matches this.
TWaterFallSeries::TWaterFallSeries(TComponent* AOwner) : TSurfaceSeries(AOwner) { FWaterFall = true; }

void TWaterFallSeries::Assign(TPersistent* Source) {
  TSurfaceSeries::Assign(Source);
  // Must come after the base call, which has just cleared the flag.
  FWaterFall = true;
}

void TWaterFallSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TSurfaceSeries::EnumGalleryStyles(Proc);
  Proc(GrafMsgNoLines);
}

void TWaterFallSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TWaterFallSeries*>(Series);
  // The surface's variants end at 5, so 6 is the one name added here; other numbers, or a series
  // that is no water fall, go to the surface.
  if (s && Index == 6) s->WaterLines()->SetVisible(false);
  else TSurfaceSeries::ApplyGalleryStyle(Series, Index);
}

void TWaterFallSeries::ApplyGallery3D(bool Value) {
  TSurfaceSeries::ApplyGallery3D(Value);
  // Besides the base's view settings, the chart itself is switched between 2D and 3D.
  if (FParentChart) FParentChart->SetView3D(Value);
}

// ============================================================================

namespace {

// Also registers types drawn by other code, such as contours and towers. A series type added here
// needs its entry in EndGridSeries too.
void StartGridSeries() {
  RegisterSeriesType(&TSurfaceSeries::StaticClass(), &GrafMsgExSurface, &GrafMsgEx3D, 1);
  RegisterSeriesType(&TContourSeries::StaticClass(), &GrafMsgExContour, &GrafMsgEx3D, 1);
  RegisterSeriesType(&TWaterFallSeries::StaticClass(), &GrafMsgExWaterFall, &GrafMsgEx3D, 1);
  RegisterSeriesType(&TColorGridSeries::StaticClass(), &GrafMsgExColorGrid, &GrafMsgEx3D, 1);
  RegisterSeriesType(&TVector3DSeries::StaticClass(), &GrafMsgExVector3D, &GrafMsgEx3D, 1);
  RegisterSeriesType(&TTowerSeries::StaticClass(), &GrafMsgExTower, &GrafMsgEx3D, 1);
  RegisterClasses({&TContourLevel::StaticClass(), &TContourLevels::StaticClass()});
}

void EndGridSeries() {
  UnregisterSeriesTypes({&TSurfaceSeries::StaticClass(), &TContourSeries::StaticClass(),
                         &TWaterFallSeries::StaticClass(), &TColorGridSeries::StaticClass(),
                         &TVector3DSeries::StaticClass(), &TTowerSeries::StaticClass()});
}

TRegistrationUnit GridSeriesUnit(StartGridSeries, EndGridSeries);

}  // namespace

void RegisterGridSeriesTypes() { GridSeriesUnit.Start(); }

void UnregisterGridSeriesTypes() { GridSeriesUnit.End(); }
