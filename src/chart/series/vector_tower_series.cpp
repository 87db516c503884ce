// The vector series (3D lines with arrow heads) and the tower series (a 3D block per grid point).
#include "chart/series/vector_tower_series.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/ui/application/enumnames.h"

// ============================================================================
// TVector3DSeries

ZV_CLASS_IMPL(TVector3DSeries, TCustom3DPaletteSeries)

void TVector3DSeries::DeclareProperties(TClassInfo& c) {
  using S = TVector3DSeries;
  c.Object<S, TChartValueList>("EndXValues", &S::EndXValues, &S::SetEndXValues);
  c.Object<S, TChartValueList>("EndYValues", &S::EndYValues, &S::SetEndYValues);
  c.Object<S, TChartValueList>("EndZValues", &S::EndZValues, &S::SetEndZValues);
  // The defaults given here repeat the initialisers of FArrowWidth and FArrowHeight in the header,
  // so the two places must change together.
  c.Integer<S>("ArrowWidth", &S::ArrowWidth, &S::SetArrowWidth, 4);
  c.Integer<S>("ArrowHeight", &S::ArrowHeight, &S::SetArrowHeight, 4);
  c.Object<S, TChartPen>("StartArrow", &S::StartArrow, &S::SetStartArrow);
  c.Object<S, TChartPen>("EndArrow", &S::EndArrow, &S::SetEndArrow);
}

TVector3DSeries::TVector3DSeries(TComponent* AOwner) : TCustom3DPaletteSeries(AOwner) {
  CalcVisibleRange = false;
  FXValues->SetDefaultDateTime(false);
  FEndXValues = new TChartValueList(this, "EndX");
  FEndYValues = new TChartValueList(this, "EndY");
  FEndZValues = new TChartValueList(this, "EndZ");
  // Both pens share this handler, so a change to either arrow's pen asks for a repaint.
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FStartArrow = std::make_unique<TChartHiddenPen>(repaint);
  // clDefault is a marker rather than a colour to paint with: DrawArrowHead replaces it with the
  // vector's own colour.
  FStartArrow->SetColor(clDefault);
  FStartArrow->ColorDefault = clDefault;
  FEndArrow = std::make_unique<TChartPen>(repaint);
  FEndArrow->SetColor(clDefault);
  FEndArrow->ColorDefault = clDefault;
}

TVector3DSeries::~TVector3DSeries() {
  // Leaves the chart while the pens still exist, since members are destroyed only after this body
  // ends. The qualified call names the base version directly.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

int TVector3DSeries::AddVector(double X0, double Y0, double Z0, double X1, double Y1, double Z1,
                               const std::string& Label, TColor Color) {
  // The ends are parked in their lists first because the add call below takes only the start
  // coordinates. Setting them after it would be too late for this point.
  FEndXValues->SetTempValue(X1);
  FEndYValues->SetTempValue(Y1);
  FEndZValues->SetTempValue(Z1);
  return AddLabeledPoint3D(X0, Y0, Z0, Label, Color);
}

// Both lists count because a vector may point either way: one from X 5 to X 2 has its smallest X
// in the end list and its largest in the start list.
double TVector3DSeries::LargestX() { return std::max(FXValues->MaxValue(), FEndXValues->MaxValue()); }
double TVector3DSeries::LargestY() { return std::max(FYValues->MaxValue(), FEndYValues->MaxValue()); }
double TVector3DSeries::LargestZ() { return std::max(FZValues->MaxValue(), FEndZValues->MaxValue()); }
double TVector3DSeries::SmallestX() { return std::min(FXValues->MinValue(), FEndXValues->MinValue()); }
double TVector3DSeries::SmallestY() { return std::min(FYValues->MinValue(), FEndYValues->MinValue()); }
double TVector3DSeries::SmallestZ() { return std::min(FZValues->MinValue(), FEndZValues->MinValue()); }

// Draws an open V whose tip is P, flat at depth Z. S and K are the sine and cosine of the vector's
// angle on screen; FArrowWidth is the distance back along the line and FArrowHeight the spread to
// each side. With both at 4 and a vector pointing right (S 0, K 1), the strokes run from (-4, -4)
// to the tip and on to (-4, +4).
void TVector3DSeries::DrawArrowHead(TChartPen* ArrowPen, TColor PointColor, TPoint P, int Z, double S, double K) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPenWithColor(ArrowPen, ArrowPen->Color() == clDefault ? PointColor : ArrowPen->Color());
  const double w = FArrowWidth, h = FArrowHeight;
  canvas->MoveTo3D(P.X + static_cast<int>(std::nearbyint(-w * K - h * S)),
                   P.Y + static_cast<int>(std::nearbyint(w * S - h * K)), Z);
  canvas->LineTo3D(P.X, P.Y, Z);
  canvas->LineTo3D(P.X + static_cast<int>(std::nearbyint(-w * K + h * S)),
                   P.Y + static_cast<int>(std::nearbyint(w * S + h * K)), Z);
}

void TVector3DSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->SetBackgroundMode(TRANSPARENT);
  const TColor c = PointColorAt(Index);
  canvas->ApplyPenWithColor(Pen(), c);
  const TPoint s{PointXPixelAt(Index), PointYPixelAt(Index)};
  const int z0 = ZPixel(Index);
  canvas->MoveTo3D(s.X, s.Y, z0);
  const TPoint e{GetHorizAxis()->ValueToPixelX(ValueAt(FEndXValues, Index)),
                 GetVertAxis()->ValueToPixelY(ValueAt(FEndYValues, Index))};
  const int z1 = FParentChart->DepthAxis()->ValueToPixel(ValueAt(FEndZValues, Index));
  canvas->LineTo3D(e.X, e.Y, z1);
  // With both heads hidden the line is complete, and the projection and angle below are not
  // needed.
  if (!FStartArrow->Visible() && !FEndArrow->Visible()) return;
  // The angle comes from the projected points, so the heads follow the line as it appears after
  // rotation. The Y difference is reversed because pixel Y grows downwards. When both ends project
  // to the same pixel, atan2(0, 0) gives 0 and the heads point right.
  const TPoint ps = canvas->ProjectPointAtDepth(s, z0), pe = canvas->ProjectPointAtDepth(e, z1);
  const double a = std::atan2(static_cast<double>(ps.Y - pe.Y), static_cast<double>(pe.X - ps.X));
  const double sa = std::sin(a), ka = std::cos(a);
  // Both heads get the same angle, so the one at the start also points towards the end.
  if (FStartArrow->Visible()) DrawArrowHead(FStartArrow.get(), c, s, z0, sa, ka);
  if (FEndArrow->Visible()) DrawArrowHead(FEndArrow.get(), c, e, z1, sa, ka);
}

void TVector3DSeries::GenerateRandomPoints(int Count, bool) {
  for (int i = 0; i < Count; ++i) {
    // The angle makes four full turns over Count points. With Count 200, point 25 has angle pi, so
    // its vector runs from about (25, 25, -1) to (25, 25, -26). A Count of 0 never reaches the
    // division.
    const double c = i * 8 * std::numbers::pi / Count, sc = std::sin(c), cc = std::cos(c);
    AddVector(i + sc, i, cc, i + 2 * sc, i + 0.6 * Count * sc * cc, (i + 1) * cc);
  }
}

void TVector3DSeries::Assign(TPersistent* Source) {
  // Another kind of source, or null, fails the cast and goes straight to the base class. Pens are
  // copied by content, so each series keeps its own pen objects.
  if (auto* s = dynamic_cast<TVector3DSeries*>(Source)) {
    FArrowHeight = s->FArrowHeight;
    FArrowWidth = s->FArrowWidth;
    FEndArrow->Assign(s->FEndArrow.get());
    FStartArrow->Assign(s->FStartArrow.get());
  }
  TCustom3DPaletteSeries::Assign(Source);
}

// ============================================================================
// TTowerSeries

const TEnumInfo& TowerStyleEnumInfo() { return EnumNamesOf<TTowerStyle>(); }

ZV_CLASS_IMPL(TTowerSeries, TCustom3DGridSeries)

void TTowerSeries::DeclareProperties(TClassInfo& c) {
  using S = TTowerSeries;
  // The defaults in this list match the field initialisers in the header and have to be kept in
  // step with them.
  c.Enum<S>("TowerStyle", TowerStyleEnumInfo(), &S::TowerStyle, &S::SetTowerStyle, tsCube);
  c.Integer<S>("PercentWidth", &S::PercentWidth, &S::SetPercentWidth, 100);
  c.Integer<S>("PercentDepth", &S::PercentDepth, &S::SetPercentDepth, 100);
  c.Float<S>("Origin", ftDouble, &S::Origin, &S::SetOrigin, 0.0L);
  c.Boolean<S>("UseOrigin", &S::UseOrigin, &S::SetUseOrigin, false);
  c.Boolean<S>("Dark3D", &S::Dark3D, &S::SetDark3D, true);
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
}

TTowerSeries::TTowerSeries(TComponent* AOwner) : TCustom3DGridSeries(AOwner) {}

TTowerSeries::~TTowerSeries() {
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TTowerSeries::SetTowerStyle(TTowerStyle Value) {
  if (FTowerStyle == Value) return;
  FTowerStyle = Value;
  RequestRedraw();
}

// Relies on FHalfWidth and FHalfDepth, which the caller must have set from the percentages. With a
// half width of 0.5, a tower at X 3 spans 2.5 to 3.5 on the axis.
TTowerSeries::TTowerBox TTowerSeries::TowerGeometry(int P) {
  TTowerBox b;
  TChartAxis* h = GetHorizAxis();
  const double x = ValueAt(FXValues, P), z = ValueAt(FZValues, P);
  b.Left = h->ValueToPixelX(x - FHalfWidth);
  b.Right = h->ValueToPixelX(x + FHalfWidth);
  b.Value = PointYPixelAt(P);
  // Without UseOrigin the base is the smallest Y, so the lowest point gets a tower of no height.
  b.OriginY = GetVertAxis()->ValueToPixelY(FUseOrigin ? FOrigin : FYValues->MinValue());
  // Top and Bottom are sorted for shapes that need an upright box, while Value and OriginY keep
  // their direction. A value at pixel 300 with its origin at 200 gives Top 200 and Bottom 300.
  b.Top = std::min(b.Value, b.OriginY);
  b.Bottom = std::max(b.Value, b.OriginY);
  b.Front = FParentChart->DepthAxis()->ValueToPixel(z - FHalfDepth);
  b.Back = FParentChart->DepthAxis()->ValueToPixel(z + FHalfDepth);
  return b;
}

void TTowerSeries::DrawTower(int X, int Z) {
  const int p = GridIndex(X, Z);
  // A negative index means the grid cell has no point; a point coloured clNone is left undrawn as
  // well.
  if (p < 0) return;
  const TColor color = PointColorAt(p);
  if (color == clNone) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (Brush()->Style() != bsClear) canvas->ApplyBrush(Brush(), color);
  const TTowerBox b = TowerGeometry(p);
  const bool gdi = !canvas->RendersWithoutGdi();
  // On a GDI canvas each tower is blended separately: the background it will cover is captured
  // here, before drawing, and mixed back in after the switch. Other canvases use one blend for the
  // whole paint, ended in DrawVisiblePoints.
  if (FBlend && gdi) {
    TRect area;
    if (FTowerStyle == tsCover) {
      const TPoint q[4] = {canvas->ProjectXYZ(b.Left, b.Value, b.Front), canvas->ProjectXYZ(b.Right, b.Value, b.Front),
                           canvas->ProjectXYZ(b.Right, b.Value, b.Back), canvas->ProjectXYZ(b.Left, b.Value, b.Back)};
      area = ExclusiveBoundsOfPoints(q, 4);
    } else {
      const TRect r(b.Left, b.Top, b.Right, b.Bottom);
      // The area must hold the whole block, so it is the union of the projected front and back
      // faces.
      const TRect f = canvas->ProjectedRectBounds(r, b.Front), k = canvas->ProjectedRectBounds(r, b.Back);
      area = TRect(std::min(f.Left, k.Left), std::min(f.Top, k.Top), std::max(f.Right, k.Right),
                   std::max(f.Bottom, k.Bottom));
    }
    FBlend->CaptureRect(area);
  }
  switch (FTowerStyle) {
    case tsCube: canvas->CubeOfRect(TRect(b.Left, b.Top, b.Right, b.Bottom), b.Front, b.Back, FDark3D); break;
    case tsRectangle: canvas->RectangleWithZ(TRect(b.Left, b.Top, b.Right, b.Bottom), (b.Front + b.Back) / 2); break;
    case tsCover: canvas->RectangleY(b.Left, b.Value, b.Right, b.Front, b.Back); break;
    case tsCylinder: canvas->Cylinder(true, b.Left, b.Top, b.Right, b.Bottom, b.Front, b.Back, FDark3D); break;
    case tsArrow: {
      // The arrow runs from the origin to the value, so it points down for values below the
      // origin. Left 100 and Right 140 give centre 120 and the sizes 40 and 20, at the middle
      // depth.
      const int centre = (b.Left + b.Right) / 2;
      canvas->DefaultArrow(true, TPoint{centre, b.OriginY}, TPoint{centre, b.Value}, b.Right - b.Left,
                           (b.Right - b.Left) / 2, (b.Front + b.Back) / 2);
      break;
    }
    // Cone and pyramid take Value and OriginY instead of the sorted Top and Bottom, which keeps
    // their direction for towers below the origin.
    case tsCone: canvas->Cone(true, b.Left, b.Value, b.Right, b.OriginY, b.Front, b.Back, FDark3D, 0); break;
    case tsPyramid: canvas->Pyramid(true, b.Left, b.Value, b.Right, b.OriginY, b.Front, b.Back, FDark3D); break;
    case tsSlantCube: {
      // A cylinder with four sides makes the slanted cube. The side count is not local to this
      // method, so it is put back on both the normal and the exception path; otherwise later
      // cylinders would have four sides too.
      const int old = CylinderSideCount;
      CylinderSideCount = 4;
      try {
        canvas->Cylinder(true, b.Left, b.Top, b.Right, b.Bottom, b.Front, b.Back, FDark3D);
      } catch (...) {
        CylinderSideCount = old;
        throw;
      }
      CylinderSideCount = old;
      break;
    }
  }
  if (FBlend && gdi) FBlend->ApplyTransparency(FTransparency);
}

void TTowerSeries::DrawVisiblePoints() {
  if (PointCount() == 0 || !FParentChart || GridRefused()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPen(Pen());
  canvas->ApplyBrush(Brush(), SeriesColor());
  // Half of one percent per unit: 100 percent gives 0.5 and 50 percent gives 0.25 on either side
  // of the point. Computed on each paint because the setters change only the percentages.
  FHalfWidth = FPercentWidth * 0.005;
  FHalfDepth = FPercentDepth * 0.005;
  // At transparency 0 FBlend stays null, which makes DrawTower skip its capture and blend steps.
  // The rectangle is empty because DrawTower supplies each tower's own area.
  if (FTransparency > 0) FBlend = canvas->BeginBlending(TRect(), FTransparency);
  // Later towers paint over earlier ones, so both loops follow the view direction. With five X
  // values and a descending order, i = 1 draws column 5 first.
  const bool ascending = DrawsAscending(), forward = DepthDrawsForward();
  try {
    for (int i = 1; i <= FNumXValues; ++i) {
      const int x = ascending ? i : FNumXValues + 1 - i;
      for (int j = 1; j <= FNumZValues; ++j) DrawTower(x, forward ? j : FNumZValues + 1 - j);
    }
  } catch (...) {
    // A failed paint must not leave its blend behind, as DrawTower would use it in the next one.
    FBlend.reset();
    throw;
  }
  // Without GDI the blend is handed over here to finish the whole paint. With GDI every tower has
  // already been blended, so the object is just released.
  if (FBlend && canvas->RendersWithoutGdi()) canvas->EndBlending(std::move(FBlend));
  FBlend.reset();
}

void TTowerSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  FMarks->ApplyCalloutLength(Position);
  TCustom3DGridSeries::DrawPointMark(Index, Text, Position);
}

int TTowerSeries::IndexAtPoint(int X, int Y) {
  if (PointCount() == 0 || !FParentChart || GridRefused() || FTowerStyle != tsCover) return -1;
  // The half sizes are worked out again because a hit test may come before the first paint or
  // after a percentage has changed.
  FHalfWidth = FPercentWidth * 0.005;
  FHalfDepth = FPercentDepth * 0.005;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  for (int x = 1; x <= FNumXValues; ++x)
    for (int z = 1; z <= FNumZValues; ++z) {
      const int p = GridIndex(x, z);
      // Skips the same cells as DrawTower, so a tower that is not drawn cannot be hit.
      if (p < 0 || PointColorAt(p) == clNone) continue;
      const TTowerBox b = TowerGeometry(p);
      // The corners go round the outline in order, front left to back left, as the polygon test
      // needs.
      const std::vector<TPoint> q = {
          canvas->ProjectXYZ(b.Left, b.Value, b.Front), canvas->ProjectXYZ(b.Right, b.Value, b.Front),
          canvas->ProjectXYZ(b.Right, b.Value, b.Back), canvas->ProjectXYZ(b.Left, b.Value, b.Back)};
      if (PointInsidePolygon(TPoint{X, Y}, q)) return p;
    }
  return -1;
}

void TTowerSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DGridSeries::EnumGalleryStyles(Proc);
  // The order is tied to the case numbers in ApplyGalleryStyle: these ten names are cases 2 to 11,
  // which counts on the base class listing two before them.
  for (const std::string& t : {GrafMsgNoBorder, GrafMsgExSingleColor, GrafMsgMarks, GrafMsgHollow, GrafMsgExRectangle,
                               GrafMsgExCover, GrafMsgCircle, GrafMsgArrow, GrafMsgExCone, GrafMsgExPyramid})
    Proc(t);
}

void TTowerSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TTowerSeries*>(Series);
  if (!s) return;
  // Indexed by the gallery number less 6, so 8 selects tsCylinder. The entries must stay in the
  // order of the shape names in EnumGalleryStyles.
  static const TTowerStyle styles[] = {tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid};
  switch (Index) {
    case 2: s->Pen()->SetVisible(false); break;
    case 3: s->SetUsePalette(false); break;
    case 4: s->Marks()->SetVisible(true); break;
    case 5: s->Brush()->SetStyle(bsClear); break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: s->SetTowerStyle(styles[Index - 6]); break;
    default: TCustom3DGridSeries::ApplyGalleryStyle(Series, Index); break;
  }
}

void TTowerSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DGridSeries::SetupGalleryPreview(Enabled);
  SampleMode = true;
  CreateGridValues(5, 5);
}

void TTowerSeries::Assign(TPersistent* Source) {
  // The half sizes are not copied because painting and hit testing derive them from the
  // percentages.
  if (auto* s = dynamic_cast<TTowerSeries*>(Source)) {
    FDark3D = s->FDark3D;
    FOrigin = s->FOrigin;
    FPercentDepth = s->FPercentDepth;
    FPercentWidth = s->FPercentWidth;
    FTowerStyle = s->FTowerStyle;
    FTransparency = s->FTransparency;
    FUseOrigin = s->FUseOrigin;
  }
  TCustom3DGridSeries::Assign(Source);
}
