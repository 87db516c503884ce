// The colour grid series: a regular grid as one image with a pixel per cell
// stretched over the cells, an irregular grid as one rectangle per cell.
#include "chart/series/color_grid_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/colors.h"
#include "platform/gfx/graphics.h"

// Draws a grid of coloured cells, finds the cell under a pixel and fills the grid from a picture.
// DrawVisiblePoints runs a paint: cells first, then grid lines, then the frame, so that the lines
// stay on top. A regular grid puts its visible cells into FBitmap, one pixel each, which is
// stretched, smoothed if asked, over their rectangle; an irregular one paints rectangles straight
// from the points' values. FBitmap is scratch space that each regular paint rebuilds. IndexAtPoint
// repeats the drawing's cell arithmetic in reverse, so a change to one needs the same change in
// the other.
ZV_CLASS_IMPL(TColorGridSeries, TCustom3DGridSeries)

void TColorGridSeries::DeclareProperties(TClassInfo& c) {
  using S = TColorGridSeries;
  c.Boolean<S>("CenteredPoints", &S::CenteredPoints, &S::SetCenteredPoints, false);
  c.Integer<S>("XGridEvery", &S::XGridEvery, &S::SetXGridEvery, 1);
  c.Integer<S>("ZGridEvery", &S::ZGridEvery, &S::SetZGridEvery, 1);
  c.Boolean<S>("SmoothBitmap", &S::SmoothBitmap, &S::SetSmoothBitmap, false);
  c.Object<S, TChartPen>("Frame", &S::Frame, &S::SetFrame);
}

TColorGridSeries::TColorGridSeries(TComponent* AOwner) : TCustom3DGridSeries(AOwner) {
  FFrame = std::make_unique<TChartHiddenPen>([this](TObject*) { RequestRedraw(); });
  FBitmap = std::make_unique<TBitmap>();
  FMarks->Callout()->SetLength(0);
}

TColorGridSeries::~TColorGridSeries() {
  // Leaves the chart here because the frame and the bitmap are destroyed only after this body has
  // run. The qualified call runs the base version, not an override.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

// The far edge of the cell at V. For V = 10 it is 10.5 when centred, 11 in a regular grid and 10
// in an irregular one, whose last value only closes the cell before it.
double TColorGridSeries::HighEdge(double V) const {
  if (FCenteredPoints) return V + 0.5;
  return FIrregularGrid ? V : V + 1;
}

// The extremes are cell edges rather than point values, so the outer cells fit on the axes whole.
// VisibleExtent and FramePixels limit themselves to the same edges.
double TColorGridSeries::SmallestX() { return LowEdge(FXValues->MinValue()); }
double TColorGridSeries::LargestX() { return HighEdge(FXValues->MaxValue()); }
double TColorGridSeries::SmallestZ() { return LowEdge(FZValues->MinValue()); }
double TColorGridSeries::LargestZ() { return HighEdge(FZValues->MaxValue()); }

// The low edge of grid column (row) 1 of a regular grid, whose index
// starts at the rounded smallest value.
double TColorGridSeries::GridSmallest(TChartValueList* List) { return LowEdge(std::nearbyint(List->MinValue())); }

// The part of the data within both axes, in values. The axis ends are ordered by min and max
// because an inverted axis gives them the other way round. False when nothing overlaps, even if
// the two only touch.
bool TColorGridSeries::VisibleExtent(double& X0, double& X1, double& Z0, double& Z1) {
  TChartAxis* h = GetHorizAxis();
  TChartAxis* v = GetVertAxis();
  const double ha = h->PixelToValue(h->StartPixel), hb = h->PixelToValue(h->EndPixel);
  const double va = v->PixelToValue(v->StartPixel), vb = v->PixelToValue(v->EndPixel);
  X0 = std::max(SmallestX(), std::min(ha, hb));
  X1 = std::min(LargestX(), std::max(ha, hb));
  Z0 = std::max(SmallestZ(), std::min(va, vb));
  Z1 = std::min(LargestZ(), std::max(va, vb));
  return X0 < X1 && Z0 < Z1;
}

// Not normalised: the top holds the pixel of Z0, the left that of X0.
TRect TColorGridSeries::ValueRectPixels(double X0, double X1, double Z0, double Z1) {
  TChartAxis* h = GetHorizAxis();
  TChartAxis* v = GetVertAxis();
  return TRect(h->ValueToPixel(X0), v->ValueToPixel(Z0), h->ValueToPixel(X1), v->ValueToPixel(Z1));
}

// Whole cells out to the data's edge: where the view is zoomed into the grid
// the frame and the grid lines run on past the plot's edge, under its clip,
// rather than drawing a border along it. A regular grid's run on to its last
// column and row.
TRect TColorGridSeries::FramePixels() {
  auto span = [this](TChartAxis* axis, double smallest, double largest, double& low, double& high) {
    const double a = axis->PixelToValue(axis->StartPixel), b = axis->PixelToValue(axis->EndPixel);
    // One cell more than the view shows: with the axis at 3.4 to 7.2 the low side starts from cell
    // 2, unless the data begins later.
    low = std::max(smallest, LowEdge(std::floor(std::min(a, b)) - 1));
    high = FIrregularGrid ? std::min(largest, HighEdge(std::floor(std::max(a, b)) + 1)) : largest;
  };
  double x0, x1, z0, z1;
  span(GetHorizAxis(), SmallestX(), LargestX(), x0, x1);
  span(GetVertAxis(), SmallestZ(), LargestZ(), z0, z1);
  return ValueRectPixels(x0, x1, z0, z1);
}

namespace {
// The device copies a bitmap without its alpha; cells of alpha 0 are keyed
// out instead, by a colour no opaque pixel has (a grid holds fewer cells
// than there are colours, so one is always free).
void KeyOutTransparentPixels(TBitmap* Bitmap) {
  const int w = Bitmap->Width(), h = Bitmap->Height();
  std::vector<uint64_t> used;
  bool any = false;
  // Looks for a missing cell first, so a fully opaque image skips the colour table and is drawn
  // without a key.
  for (int y = 0; y < h && !any; ++y) {
    const uint8_t* line = Bitmap->ScanLine(y);
    for (int x = 0; x < w; ++x) any = any || line[4 * x + 3] == 0;
  }
  Bitmap->SetTransparent(false);
  if (!any) return;
  // One bit for each of the 2^24 colours, 2 MB in all.
  used.assign((1u << 24) / 64, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* line = Bitmap->ScanLine(y);
    for (int x = 0; x < w; ++x)
      if (line[4 * x + 3] != 0) {
        // Pixels lie in memory as blue, green, red, alpha, while a TColor has red in its low byte.
        // The key is written back below in the same swapped order.
        const uint32_t c = line[4 * x + 2] | (line[4 * x + 1] << 8) | (static_cast<uint32_t>(line[4 * x]) << 16);
        used[c / 64] |= uint64_t{1} << (c % 64);
      }
  }
  // The lowest colour not in use: if 0 and 1 occur in opaque cells, the key is 2. The bound is
  // tested first so that the table is not read past its end.
  uint32_t key = 0;
  while (key < (1u << 24) && (used[key / 64] >> (key % 64)) & 1) ++key;
  for (int y = 0; y < h; ++y) {
    uint8_t* line = Bitmap->ScanLine(y);
    for (int x = 0; x < w; ++x)
      if (line[4 * x + 3] == 0) {
        line[4 * x + 2] = static_cast<uint8_t>(key & 0xFF);
        line[4 * x + 1] = static_cast<uint8_t>((key >> 8) & 0xFF);
        line[4 * x] = static_cast<uint8_t>(key >> 16);
      }
  }
  Bitmap->SetTransparentMode(tmFixed);
  Bitmap->SetTransparentColor(static_cast<TColor>(key));
  Bitmap->SetTransparent(true);
}
}  // namespace

// Finds the part of R worth smoothing, relative to R's top left corner; false means the cells are
// drawn unsmoothed. This keeps the smoothed bitmap no larger than the device however far the view
// is zoomed in. On a device 800 wide, an R 2000 wide projected to start at -500 gives a Part from
// 500 to 1300.
bool TColorGridSeries::SmoothedPart(const TRect& R, TRect& Part) {
  Part = Rect(0, 0, R.Right - R.Left, R.Bottom - R.Top);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TCanvas* device = canvas->BoundCanvas();
  if (!device || device->DeviceWidth() <= 0 || device->DeviceHeight() <= 0) return true;
  if (Part.Right <= device->DeviceWidth() && Part.Bottom <= device->DeviceHeight()) return true;
  // Larger than the device: smoothed where the device shows it when the
  // picture is drawn flat at its own size, else not at all.
  if (FParentChart->View3D() && !FParentChart->View3DOptions()->Orthogonal()) return false;
  const TRect at = canvas->ProjectRectAtDepth(R, MiddleZ);
  // Part is measured in R's pixels, so it fits the device only if the projection moves R without
  // resizing it.
  if (at.Right - at.Left != Part.Right || at.Bottom - at.Top != Part.Bottom) return false;
  TRect shown;
  if (!IntersectRect(shown, at, Rect(0, 0, device->DeviceWidth(), device->DeviceHeight()))) return false;
  Part = Rect(shown.Left - at.Left, shown.Top - at.Top, shown.Right - at.Left, shown.Bottom - at.Top);
  return true;
}

void TColorGridSeries::DrawBitmapAt(const TRect& R, TBitmap* Bitmap) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // Done last, on the bitmap actually drawn: it overwrites the colour of the transparent pixels,
  // and smoothing afterwards would blend the key into the cells around them.
  KeyOutTransparentPixels(Bitmap);
  if (FParentChart->View3D() && !FParentChart->View3DOptions()->Orthogonal())
    canvas->DrawGraphicAtDepth(R, Bitmap, MiddleZ);
  else canvas->StretchDraw(canvas->ProjectRectAtDepth(R, MiddleZ), Bitmap);
}

void TColorGridSeries::DrawRegularGrid(double X0, double X1, double Z0, double Z1) {
  // Visible columns and rows, from 1; column c covers [base + c - 1, base + c).
  const double bx = GridSmallest(FXValues), bz = GridSmallest(FZValues);
  // With base 0 and a view from 3.4 to 7.2, first gives floor(3.4) + 1 = 4 and last gives
  // ceil(7.2) = 8, so partly visible cells are included. Clamping comes before the cast, as a
  // double outside int's range can't be converted.
  auto first = [](double v, double base) { return static_cast<int>(std::clamp(std::floor(v - base), 0.0, 1e9)) + 1; };
  auto last = [](double v, double base, int n) {
    return static_cast<int>(std::clamp(std::ceil(v - base), 0.0, static_cast<double>(n)));
  };
  const int c0 = first(X0, bx), c1 = last(X1, bx, FNumXValues);
  const int r0 = first(Z0, bz), r1 = last(Z1, bz, FNumZValues);
  FBitmap->FreeImage();
  if (c1 < c0 || r1 < r0) return;
  if (Brush()->Style() == bsClear) return;  // nothing but lines and frame
  const int w = c1 - c0 + 1, h = r1 - r0 + 1;
  // The outer edges of whole cells, which may lie beyond the view; cutting them at the view would
  // stretch the outer cells wrongly.
  TRect R = ValueRectPixels(bx + c0 - 1, bx + c1, bz + r0 - 1, bz + r1);
  // The image's first row and column go where the normalised rectangle starts.
  const bool flipH = R.Left > R.Right, flipV = R.Top > R.Bottom;
  R = NormalizeRect(R);
  FBitmap->SetPixelFormat(pf32bit);
  FBitmap->SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* line = FBitmap->ScanLine(y);
    // Pixel rows run downwards, so on an upright axis the first one takes the highest grid row:
    // with rows 1 to 4, y = 0 reads row 4.
    const int row = flipV ? r1 - y : r0 + y;
    for (int x = 0; x < w; ++x) {
      const int column = flipH ? c1 - x : c0 + x;
      const int p = GridIndex(column, row);
      uint8_t* px = line + 4 * x;
      const TColor color = p < 0 ? clNone : PointColorAt(p);
      if (color == clNone) {
        // White with alpha 0. The smoother ignores alpha, so it is this white that blends into the
        // neighbours of a missing cell.
        px[0] = px[1] = px[2] = 0xFF;
        px[3] = 0;
      } else {
        const TColorRef rgb = ColorToRGB(color);
        px[0] = static_cast<uint8_t>(GetBValue(rgb));
        px[1] = static_cast<uint8_t>(GetGValue(rgb));
        px[2] = static_cast<uint8_t>(GetRValue(rgb));
        px[3] = 0xFF;
      }
    }
  }
  const int rw = R.Right - R.Left, rh = R.Bottom - R.Top;
  TRect part;
  if (FSmoothBitmap && (w > 1 && h > 1) && rw > 1 && rh > 1 && SmoothedPart(R, part)) {
    // The resampler works on 24 bits: the alpha comes back from the
    // nearest cell so that missing cells stay transparent.
    TBitmap source;
    // The resampler gets a copy, because FBitmap's alpha is read again below and its cells are the
    // fallback if smoothing fails.
    source.Assign(FBitmap.get());
    TBitmap smooth(part.Width(), part.Height(), pf24bit);
    try {
      SmoothStretchPart(&source, &smooth, 0, {rw, rh}, part.TopLeft());
      smooth.SetPixelFormat(pf32bit);
      for (int y = 0; y < part.Height(); ++y) {
        uint8_t* line = smooth.ScanLine(y);
        // Maps a smoothed row back to its cell: with 4 rows over 200 pixels, pixel 120 gives 120 *
        // 4 / 200 = row 2. The 64-bit product can't overflow on a strongly zoomed grid.
        const uint8_t* cells = FBitmap->ScanLine(
            static_cast<int>(std::min<int64_t>(h - 1, (static_cast<int64_t>(part.Top) + y) * h / rh)));
        for (int x = 0; x < part.Width(); ++x)
          line[4 * x + 3] = cells[4 * std::min<int64_t>(w - 1, (static_cast<int64_t>(part.Left) + x) * w / rw) + 3];
      }
      DrawBitmapAt(Rect(R.Left + part.Left, R.Top + part.Top, R.Left + part.Right, R.Top + part.Bottom), &smooth);
      return;
    } catch (const ESmoothStretch&) {
      // Too small to resample after all: the cells unsmoothed.
    }
  }
  DrawBitmapAt(R, FBitmap.get());
}

// Each cell runs from its own point to the next column's and next row's, so n columns give n - 1
// cells. A cell is left out when its point or either neighbour is missing, or its colour is
// clNone.
void TColorGridSeries::DrawIrregularGrid() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->CanvasPen()->SetStyle(psClear);
  canvas->CanvasBrush()->SetStyle(bsSolid);
  TChartAxis* h = GetHorizAxis();
  TChartAxis* v = GetVertAxis();
  for (int z = 1; z < FNumZValues; ++z)
    for (int x = 1; x < FNumXValues; ++x) {
      const int p = GridIndex(x, z);
      if (p < 0) continue;
      const TColor color = PointColorAt(p);
      if (color == clNone) continue;
      const int right = GridIndex(x + 1, z), up = GridIndex(x, z + 1);
      if (right < 0 || up < 0) continue;
      canvas->CanvasBrush()->SetColor(color);
      canvas->RectangleWithZ(TRect(h->ValueToPixel(ValueAt(FXValues, p)), v->ValueToPixel(ValueAt(FZValues, p)),
                                   h->ValueToPixel(ValueAt(FXValues, right)), v->ValueToPixel(ValueAt(FZValues, up))),
                             MiddleZ);
    }
}

void TColorGridSeries::DrawGridLines(const TRect& R) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->SetBackgroundMode(TRANSPARENT);
  canvas->ApplyPen(Pen());
  const double h = FCenteredPoints ? 0.5 : 0;
  // The last row and column of an uncentred irregular grid lie on the frame, so they get no line
  // of their own.
  const int t = FIrregularGrid && !FCenteredPoints ? 1 : 0;
  const bool is3D = FParentChart->View3D();
  // Starts after the first row, whose edge is the frame's. Ten regular rows with a line every 3
  // give (10 - 1) / 3 = 3 lines, at rows 4, 7 and 10. The height is read from column 1, so a row
  // without a point there gets no line.
  for (int i = 1; i <= (FNumZValues - t - 1) / FZGridEvery; ++i) {
    const int p = GridIndex(1, i * FZGridEvery + 1);
    if (p < 0) continue;
    const int y = GetVertAxis()->ValueToPixel(ValueAt(FZValues, p) - h);
    if (is3D) canvas->HorizontalLine3D(R.Left, R.Right, y, MiddleZ);
    else canvas->HorizontalLine(R.Left, R.Right, y);
  }
  for (int i = 1; i <= (FNumXValues - t - 1) / FXGridEvery; ++i) {
    const int p = GridIndex(i * FXGridEvery + 1, 1);
    if (p < 0) continue;
    const int x = GetHorizAxis()->ValueToPixel(ValueAt(FXValues, p) - h);
    if (is3D) canvas->VerticalLine3D(x, R.Top, R.Bottom, MiddleZ);
    else canvas->VerticalLine(x, R.Top, R.Bottom);
  }
}

void TColorGridSeries::DrawVisiblePoints() {
  if (PointCount() == 0 || !FParentChart || GridRefused()) return;
  double x0, x1, z0, z1;
  if (!VisibleExtent(x0, x1, z0, z1)) return;
  if (FIrregularGrid) DrawIrregularGrid();
  else DrawRegularGrid(x0, x1, z0, z1);
  const TRect R = NormalizeRect(FramePixels());
  if (Pen()->Visible()) DrawGridLines(R);
  if (FFrame->Visible()) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    canvas->SetBackgroundMode(TRANSPARENT);
    canvas->ApplyPen(FFrame.get());
    // A clear brush keeps the frame's rectangle from painting over the cells.
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->RectangleWithZ(R, MiddleZ);
  }
}

void TColorGridSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // An uncentred regular cell begins at its value, so its middle is half a unit on. In the other
  // cases the mark is centred on the point itself.
  const double h = !FIrregularGrid && !FCenteredPoints ? 0.5 : 0;
  const int cx = GetHorizAxis()->ValueToPixel(ValueAt(FXValues, Index) + h);
  const int cy = GetVertAxis()->ValueToPixel(ValueAt(FZValues, Index) + h);
  const int w = Position.Width, ht = Position.Height;
  Position.LeftTop = TPoint{cx - w / 2, cy - ht / 2};
  TCustom3DGridSeries::DrawPointMark(Index, Text, Position);
}

int TColorGridSeries::IndexAtPoint(int X, int Y) {
  if (PointCount() == 0 || !FParentChart || GridRefused()) return -1;
  const double vx = GetHorizAxis()->PixelToValue(X), vz = GetVertAxis()->PixelToValue(Y);
  if (!FIrregularGrid) {
    const double h = FCenteredPoints ? 0.5 : 0;
    // Centred with a smallest value of 1, a hit at 2.6 gives floor(2.6 + 0.5 - 1) = 2, so column
    // 3, which covers 2.5 to 3.5. The range is tested while still in doubles, before the casts.
    const double row = std::floor(vz + h - std::nearbyint(FZValues->MinValue()));
    const double column = std::floor(vx + h - std::nearbyint(FXValues->MinValue()));
    if (row < 0 || column < 0 || row >= FNumZValues || column >= FNumXValues) return -1;
    return GridIndex(static_cast<int>(column) + 1, static_cast<int>(row) + 1);
  }
  // Irregular: the cell between this column's X and the next one's, and
  // likewise for rows, as drawn.
  std::vector<double> xs, zs;
  for (int i = 0, n = PointCount(); i < n; ++i) {
    xs.push_back(ValueAt(FXValues, i));
    zs.push_back(ValueAt(FZValues, i));
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
  // The number of values not above the hit is the 1-based column: in 0, 2, 5 a hit at 3 gives
  // column 2, the cell from 2 to 5. Left of the first value, or at or beyond the last, there is no
  // cell.
  const auto cx = std::upper_bound(xs.begin(), xs.end(), vx);
  const auto cz = std::upper_bound(zs.begin(), zs.end(), vz);
  if (cx == xs.begin() || cx == xs.end() || cz == zs.begin() || cz == zs.end()) return -1;
  const int column = static_cast<int>(cx - xs.begin()), row = static_cast<int>(cz - zs.begin());
  const int p = GridIndex(column, row);
  if (p < 0 || GridIndex(column + 1, row) < 0 || GridIndex(column, row + 1) < 0) return -1;
  return p;
}

void TColorGridSeries::LoadBitmap(TPicture* Picture) {
  if (!Picture || !Picture->Graphic()) return;
  const int64_t w = Picture->Width(), h = Picture->Height();
  // Checked before anything is cleared, so a refused picture leaves the present points alone. The
  // 64-bit sizes keep the product from overflowing.
  if (w * h > MaxGridCells) throw EInvalidGraphic("Picture too large for a colour grid");
  TBitmap pixels;
  pixels.Assign(Picture->Graphic());
  pixels.SetPixelFormat(pf32bit);
  FBitmap->Assign(&pixels);
  SuspendUpdates();
  try {
    RemoveAllPoints();
    FCenteredPoints = true;
    SetNumXValues(static_cast<int>(w));
    SetNumZValues(static_cast<int>(h));
    for (int i = 0; i < w; ++i)
      for (int j = 0; j < h; ++j) {
        const uint8_t* px = pixels.ScanLine(j) + 4 * i;
        const TColor c = static_cast<TColor>(RGB(px[2], px[1], px[0]));
        // Pixel (0, 0) becomes the point X 1, Z 1. The colour serves both as the point's value and
        // as its own colour: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is
        // not carried over.
        AddLabeledPoint3D(i + 1, static_cast<double>(c), j + 1, "", c);
      }
  } catch (...) {
    // Updates must be resumed on this path too, or the suspension would outlast the failed load.
    ResumeUpdates();
    throw;
  }
  ResumeUpdates();
  RequestRedraw();
}

void TColorGridSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DGridSeries::EnumGalleryStyles(Proc);
  Proc(GrafMsgExNoGrid);
}

void TColorGridSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  // Index 2 is the entry EnumGalleryStyles appends, which holds only while the base class lists
  // exactly two before it.
  if (Index == 2) Series->Pen()->SetVisible(false);
  else TCustom3DGridSeries::ApplyGalleryStyle(Series, Index);
}

void TColorGridSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DGridSeries::SetupGalleryPreview(Enabled);
  SampleMode = true;
  // The 8 by 4 sample is made whatever Enabled says; that flag only reaches the base class.
  CreateGridValues(8, 4);
}

void TColorGridSeries::ApplyGallery3D(bool Value) {
  TCustom3DGridSeries::ApplyGallery3D(Value);
  if (!FParentChart) return;
  FParentChart->SetView3D(Value);
  // Cells, grid lines and frame may run past the plot's edge when zoomed, and clipping is what
  // cuts them off there.
  FParentChart->SetClipPoints(true);
}

// A source of another type skips this class's settings and goes straight to the base. The bitmap
// is not copied, since painting rebuilds it.
void TColorGridSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TColorGridSeries*>(Source)) {
    FCenteredPoints = s->FCenteredPoints;
    FSmoothBitmap = s->FSmoothBitmap;
    FFrame->Assign(s->FFrame.get());
  }
  TCustom3DGridSeries::Assign(Source);
}
