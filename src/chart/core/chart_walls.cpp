// Walls and titles: the four walls around the plot area in 2D and 3D, which
// of them wait until the series are drawn, the room they take, and titles
// that lay themselves out and take their height off the chart rectangle.
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/utilities.h"
#include "platform/ui/exchange/streaming.h"

// ---- Walls -----------------------------------------------------------------------------------

namespace {
// Declares the properties the walls share, through the accessors of W itself. The derived walls
// declare again just those whose default differs.
template <class W>
void DeclareWallProperties(TClassInfo& c, TColor colorDefault, bool transparentDefault, bool visibleDefault) {
  c.template Boolean<W>("AutoHide", &W::AutoHide, &W::SetAutoHide, false);
  c.template Object<W, TChartBrush>("Brush", &W::Brush, &W::SetBrush);
  // Each wall has its own default colour, set by SetInitialColor, so the choice to store is made
  // against that wall and not against one constant.
  c.template Integer<W>("Color", &W::Color, &W::SetColor).WithIdents(&ColorIdents()).WithStored([](TObject* o) {
    auto* w = static_cast<W*>(o);
    return w->Color() != w->DefaultColor();
  });
  (void)colorDefault;
  c.template Boolean<W>("Dark3D", &W::Dark3D, &W::SetDark3D, true);
  c.template Object<W, TGrafGradient>("Gradient", &W::Gradient, [](W* w, TGrafGradient* g) {
     w->SetGradient(g);
   }).WithStored([](TObject* o) { return static_cast<W*>(o)->HasGradient(); });
  c.template Object<W, TChartPen>("Pen", &W::Pen, &W::SetPen);
  c.template Integer<W>("Size", &W::Size, &W::SetSize, 0);
  c.template Integer<W>("Transparency", &W::Transparency, &W::SetTransparency, 0);
  c.template Boolean<W>("Transparent", &W::Transparent, &W::SetTransparent, transparentDefault);
  c.template Boolean<W>("Visible", &W::Visible, &W::SetVisible, visibleDefault);
}
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TCustomChartWall, TGrafCustomShape)

TCustomChartWall::TCustomChartWall(TCustomChart* Chart) : TGrafCustomShape(Chart) {}

// Null when the parent is not a TCustomChart. ShouldPaint tests for that; ApplyToCanvas and
// PrepareWallFill need a chart.
TCustomChart* TCustomChartWall::Chart() const { return dynamic_cast<TCustomChart*>(ParentPanel()); }

void TCustomChartWall::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TCustomChartWall*>(Source)) {
    // FDefaultColor is left out on purpose of this list: it belongs to the wall's place, so a
    // colour taken from another wall is stored when it differs from the default here.
    FAutoHide = other->FAutoHide;
    FDark3D = other->FDark3D;
    FSize = other->FSize;
  }
  TGrafCustomShape::Assign(Source);
}

void TCustomChartWall::SetAutoHide(bool Value) {
  if (FAutoHide == Value) return;
  FAutoHide = Value;
  Repaint();
}

void TCustomChartWall::SetDark3D(bool Value) {
  if (FDark3D == Value) return;
  FDark3D = Value;
  Repaint();
}

void TCustomChartWall::SetSize(int Value) {
  if (FSize == Value) return;
  FSize = Value;
  Repaint();
}

// Colour and default move together, so a wall that keeps its first colour does not store it.
void TCustomChartWall::SetInitialColor(TColor Value) {
  SetColor(Value);
  FDefaultColor = Value;
}

bool TCustomChartWall::UsesDark3D() const {
  // Shading needs a plain filled face: a hollow brush or one with a picture turns it off.
  return FDark3D && Brush()->Style() != bsClear && !(Brush()->HasImage() && Brush()->Image()->Graphic());
}

bool TCustomChartWall::ShouldPaint() const {
  TCustomChart* chart = Chart();
  // Used for the walls painted after the series. A wall with AutoHide fails here, and PaintWalls
  // skips it too, so it is painted in neither pass.
  return chart && chart->View3DWalls() && Visible() && !FAutoHide;
}

bool TCustomChartWall::GradientShown() const {
  // Gradient() is not const, hence the cast; it is reached only when the wall has a gradient.
  return HasGradient() && const_cast<TCustomChartWall*>(this)->Gradient()->Visible();
}

// Sets the pen and brush for the shape that follows. It must come before PrepareWallFill, whose
// hollow brush it would otherwise overwrite.
void TCustomChartWall::ApplyToCanvas() {
  TCustomChart* chart = Chart();
  TCanvas3D* canvas = chart->PanelCanvas();
  canvas->ApplyPen(Pen());
  if (Transparent()) canvas->CanvasBrush()->SetStyle(bsClear);
  else chart->ApplyBrushColors(Color(), Brush(), Brush()->Color());
}

// Fills a side wall standing at X, from the front of the plot to its depth. The caller draws the
// wall's outline or cube next and must then end the blend returned; null means there is none to
// end.
std::unique_ptr<TGrafBlend> TCustomChartWall::PrepareWallFill(int X, int Bottom) {
  if (Transparent()) return nullptr;
  TCustomChart* chart = Chart();
  TCanvas3D* canvas = chart->PanelCanvas();
  const int top = chart->ChartArea.Top, depth = chart->DepthWidth();
  // The corners go round the wall: front top, back top, back bottom, front bottom. Another order
  // would cross the quad over itself.
  std::array<TPoint, 4> q{canvas->ProjectXYZ(X, top, 0), canvas->ProjectXYZ(X, top, depth),
                          canvas->ProjectXYZ(X, Bottom, depth), canvas->ProjectXYZ(X, Bottom, 0)};
  std::unique_ptr<TGrafBlend> blend;
  // Blending begins before the gradient, so that the gradient and the shape drawn by the caller
  // are blended together.
  if (Transparency() > 0) blend = canvas->BeginBlending(ExclusiveBoundsOfPoints(q.data(), 4), Transparency());
  if (GradientShown()) {
    Gradient()->DrawInQuad(canvas, q);
    // With the gradient already painted, a hollow brush lets the next shape add its border without
    // covering it.
    canvas->CanvasBrush()->SetStyle(bsClear);
  }
  return blend;
}

ZV_CLASS_IMPL(TChartWall, TCustomChartWall)

void TChartWall::DeclareProperties(TClassInfo& c) { DeclareWallProperties<TChartWall>(c, clDefault, false, true); }

ZV_CLASS_IMPL(TChartBackWall, TChartWall)

void TChartBackWall::DeclareProperties(TClassInfo& c) {
  // Replaces the shared default of false, in step with the constructor, so an untouched back wall
  // stores nothing here.
  c.Boolean<TChartBackWall>("Transparent", &TChartBackWall::Transparent, &TChartBackWall::SetTransparent, true);
}

TChartBackWall::TChartBackWall(TCustomChart* Chart) : TChartWall(Chart) {
  SetInitialColor(clSilver);
  // The default is changed along with the value; one without the other would make a fresh wall
  // count as altered.
  SetTransparentByDefault(true);
  SetTransparent(true);
}

ZV_CLASS_IMPL(TChartRightWall, TChartWall)

void TChartRightWall::DeclareProperties(TClassInfo& c) {
  c.Boolean<TChartRightWall>("Visible", &TChartRightWall::Visible, &TChartRightWall::SetVisible, false);
}

TChartRightWall::TChartRightWall(TCustomChart* Chart) : TChartWall(Chart) {
  SetInitialColor(clSilver);
  // Matches the declared default of false. The field is set directly, without going through the
  // setter.
  FVisible = false;
}

ZV_CLASS_IMPL(TChartWalls, TPersistent)

void TChartWalls::DeclareProperties(TClassInfo& c) {
  using W = TChartWalls;
  c.Object<W, TChartBackWall>("Back", &W::Back, &W::SetBack);
  c.Object<W, TChartWall>("Bottom", &W::Bottom, &W::SetBottom);
  c.Object<W, TChartWall>("Left", &W::Left, &W::SetLeft);
  c.Object<W, TChartRightWall>("Right", &W::Right, &W::SetRight);
  // The walls hold no flag of their own: this reads and writes the chart's View3DWalls. Without a
  // chart it reads true and writing has no effect.
  c.Boolean<W>("Visible", &W::Visible, &W::SetVisible, true);
}

TChartWalls::TChartWalls(TCustomChart* Chart) : FChart(Chart) {
  FBack = std::make_unique<TChartBackWall>(Chart);
  FBottom = std::make_unique<TChartWall>(Chart);
  FBottom->SetInitialColor(clWhite);
  FLeft = std::make_unique<TChartWall>(Chart);
  // A light yellow (colours are stored blue-green-red) sets the left wall off
  // from the white floor.
  FLeft->SetInitialColor(0x0080FFFF);
  FRight = std::make_unique<TChartRightWall>(Chart);
}

TChartWalls::~TChartWalls() = default;

void TChartWalls::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TChartWalls*>(Source)) {
    // Each wall is copied into the existing one, so pointers to this chart's walls stay valid.
    FBack->Assign(other->FBack.get());
    FBottom->Assign(other->FBottom.get());
    FLeft->Assign(other->FLeft.get());
    FRight->Assign(other->FRight.get());
    return;
  }
  TPersistent::Assign(Source);
}

bool TChartWalls::Visible() const { return FChart ? FChart->View3DWalls() : true; }

void TChartWalls::SetVisible(bool Value) {
  if (FChart) FChart->SetView3DWalls(Value);
}

void TChartWalls::SetSize(int Value) {
  FBack->SetSize(Value);
  FBottom->SetSize(Value);
  FLeft->SetSize(Value);
  FRight->SetSize(Value);
}

// ---- The chart's walls -------------------------------------------------------------------------

namespace {
// Tells whether any visible plot needs walls: one active series with axes is enough.
bool ActiveSeriesWithAxes(const TCustomAxisPanel* Chart) {
  for (TChartSeries* s : *Chart->SeriesList())
    if (s->Active() && s->HasAxes()) return true;
  return false;
}
}  // namespace

int TCustomChart::WallThickness(TChartAxis* Axis) {
  // Thickness counts only in 3D with the walls shown. The test of FWalls also lets this be asked
  // while the chart has no walls yet.
  if (!View3D() || !View3DWalls() || !FWalls) return 0;
  // The back wall answers for the top axis and for any axis that is not one of the chart's left,
  // bottom or right.
  TCustomChartWall* wall = FWalls->Back();
  if (Axis == LeftAxis()) wall = FWalls->Left();
  else if (Axis == BottomAxis()) wall = FWalls->Bottom();
  else if (Axis == RightAxis()) wall = FWalls->Right();
  return wall->Visible() ? wall->Size() : 0;
}

void TCustomChart::ComputeWallsRect() {
  // The depth must be worked out first, as the room taken below depends on it.
  Compute3DDepth();
  if (View3D() && View3DOptions()->Orthogonal() && !ChartAreaFixed) {
    // The back wall's size counts only if an active series has axes. The depths are made positive
    // because they may run either way.
    const int s = ActiveSeriesWithAxes(this) ? FWalls->Back()->Size() : 0;
    const int dw = std::abs(DepthWidth()), dh = std::abs(DepthHeight());
    // Up to 90 degrees the depth runs to the right, beyond that to the left:
    // the plot gives up room on that side for the depth and the back wall.
    if (View3DOptions()->OrthoAngle() <= 90) {
      // With a depth of 20, a back wall of 3 and a visible right wall of 4, the right edge moves
      // in by 23 and then by 5, 28 in all. The left branch does the same on its side.
      ChartArea.Right -= dw + s;
      if (FWalls->Right()->Visible()) ChartArea.Right -= FWalls->Right()->Size() + 1;
    } else {
      ChartArea.Left += dw + s;
      if (FWalls->Left()->Visible()) ChartArea.Left += FWalls->Left()->Size() + 1;
    }
    // The depth rises whichever way it leans, so the top gives up room in both cases.
    ChartArea.Top += dh + s;
    NormalizeChartRect();
  }
}

bool TCustomChart::RightWallAfterSeries() {
  TCanvas3D* canvas = PanelCanvas();
  // The GL canvas has a depth buffer and fixed order (right wall first, left
  // wall last); a flat canvas paints a wall after the series only when the
  // wall faces the viewer, else the series would be hidden behind it.
  if (canvas->RendersWithoutGdi()) return false;
  const int x = ChartArea.Right, b = ChartArea.Bottom + WallThickness(BottomAxis());
  // Three corners of the wall, front top, front bottom and back bottom, are enough to tell from
  // their turning direction on screen which side is seen. The bottom takes in the floor's
  // thickness.
  const TPoint p[3] = {canvas->ProjectXYZ(x, ChartArea.Top, 0), canvas->ProjectXYZ(x, b, 0),
                       canvas->ProjectXYZ(x, b, FWalls->Back()->Size() + DepthWidth())};
  return !PolygonFacesAway(p, 3);
}

bool TCustomChart::LeftWallAfterSeries() {
  TCanvas3D* canvas = PanelCanvas();
  if (canvas->RendersWithoutGdi()) return true;
  const int x = ChartArea.Left, b = ChartArea.Bottom + WallThickness(BottomAxis());
  // The corners come in the same order as for the right wall, but the plot lies on the other side
  // of this one, so the test is the opposite.
  const TPoint p[3] = {canvas->ProjectXYZ(x, ChartArea.Top, 0), canvas->ProjectXYZ(x, b, 0),
                       canvas->ProjectXYZ(x, b, FWalls->Back()->Size() + DepthWidth())};
  return PolygonFacesAway(p, 3);
}

void TCustomChart::PaintRightWall() {
  TChartRightWall* wall = FWalls->Right();
  // Checks its own conditions, unlike PaintLeftWall, which leaves the wall's visibility to its
  // callers.
  if (!wall->Visible() || !ActiveSeriesWithAxes(this) || !View3D() || !View3DWalls()) return;
  TCanvas3D* canvas = PanelCanvas();
  const int b = ChartArea.Bottom + WallThickness(BottomAxis());
  wall->ApplyToCanvas();
  std::unique_ptr<TGrafBlend> blend = wall->PrepareWallFill(ChartArea.Right, b);
  if (wall->Size() < 1) {
    canvas->RectangleZ(ChartArea.Right, ChartArea.Top, b, 0, DepthWidth() + 1);
  } else {
    // The cube grows outwards from the plot and runs on behind it by the back wall's size, closing
    // the corner between them: a depth of 30 and a back wall of 4 give 0 to 34.
    const int back = FWalls->Back()->Visible() ? FWalls->Back()->Size() : 0;
    canvas->Cube(ChartArea.Right, ChartArea.Right + wall->Size(), ChartArea.Top, b, 0, DepthWidth() + back,
                 wall->UsesDark3D());
  }
  // Ended only after the wall is drawn, so that the whole wall is blended.
  if (blend) canvas->EndBlending(std::move(blend));
}

void TCustomChart::PaintLeftWall() {
  TChartWall* wall = FWalls->Left();
  if (!View3D() || !View3DWalls()) return;
  TCanvas3D* canvas = PanelCanvas();
  const int b = ChartArea.Bottom + WallThickness(BottomAxis());
  wall->ApplyToCanvas();
  std::unique_ptr<TGrafBlend> blend = wall->PrepareWallFill(ChartArea.Left, b);
  // A thin wall is a flat face, a thick one a cube growing to the left. It stops at the plot's
  // depth because a thick back wall reaches across behind it.
  if (wall->Size() < 1) canvas->RectangleZ(ChartArea.Left, ChartArea.Top, b, 0, DepthWidth());
  else
    canvas->Cube(ChartArea.Left - wall->Size(), ChartArea.Left, ChartArea.Top, b, 0, DepthWidth(), wall->UsesDark3D());
  if (blend) canvas->EndBlending(std::move(blend));
}

void TCustomChart::PaintBackWall() {
  TChartBackWall* wall = FWalls->Back();
  TCanvas3D* canvas = PanelCanvas();
  const bool gdi = !canvas->RendersWithoutGdi();
  wall->ApplyToCanvas();
  std::unique_ptr<TGrafBlend> blend;
  const int dw = DepthWidth();
  TRect r;
  if (!View3D()) {
    // The canvas leaves out the right and bottom edge of a rectangle, so one more pixel puts the
    // border on the plot's own edge.
    r = Rect(ChartArea.Left, ChartArea.Top, ChartArea.Right + 1, ChartArea.Bottom + 1);
    if (wall->Transparency() > 0) blend = canvas->BeginBlending(r, wall->Transparency());
    if (!wall->Transparent() && wall->GradientShown()) {
      wall->Gradient()->DrawInRect(canvas, r);
      canvas->CanvasBrush()->SetStyle(bsClear);
    }
    canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
  } else {
    r = ChartArea;
    // A thick back wall spreads behind the left wall and the floor to close the corners: with a
    // left wall of 5, a left edge at 60 moves to 55. The right corner is closed by the right wall
    // instead.
    if (wall->Size() >= 1) {
      r.Left -= WallThickness(LeftAxis());
      r.Bottom += WallThickness(BottomAxis());
    }
    if (wall->Transparency() > 0)
      blend = canvas->BeginBlending(canvas->ProjectedRectBounds(r, dw), wall->Transparency());
    if (!wall->Transparent() && wall->GradientShown()) {
      // In orthogonal view the wall stays an upright rectangle on screen. Otherwise a canvas
      // without GDI draws the gradient at a set depth, put back to 0 afterwards, and a flat canvas
      // fills the projected quad.
      if (View3DOptions()->Orthogonal()) {
        wall->Gradient()->DrawInRect(canvas, canvas->ProjectRectAtDepth(r, dw));
      } else if (!gdi) {
        canvas->SetGradientDepth(dw);
        wall->Gradient()->DrawInRect(canvas, r);
        canvas->SetGradientDepth(0);
      } else {
        wall->Gradient()->DrawInQuad(canvas, canvas->ProjectRectToQuad(r, dw));
      }
      if (gdi) canvas->CanvasBrush()->SetStyle(bsClear);
    }
    if (wall->Size() < 1) {
      canvas->RectangleWithZ(r, dw);
    } else {
      // The thickness must grow away from the plot, so it takes the sign of the depth: a depth of
      // -40 with a size of 5 spans -40 to -45.
      const int size = dw < 0 ? -wall->Size() : wall->Size();
      canvas->Cube(r.Left, r.Right, r.Top, r.Bottom, dw, dw + size, wall->UsesDark3D());
    }
  }
  // Drawn after the wall, or the wall's fill would cover it, and before the blend ends, so it
  // fades along with the wall.
  if (BackImageInside()) {
    TRect inside = ChartArea;
    // One pixel on the left and top keeps the picture off the wall's border line.
    if (wall->Pen()->Visible()) {
      ++inside.Left;
      ++inside.Top;
    }
    DrawBackImage(inside, dw);
  }
  if (blend) canvas->EndBlending(std::move(blend));
}

void TCustomChart::PaintBottomWall() {
  TChartWall* wall = FWalls->Bottom();
  if (!View3D() || !View3DWalls()) return;
  TCanvas3D* canvas = PanelCanvas();
  const int dw = DepthWidth();
  // The floor lies one pixel lower on a canvas without GDI.
  const int y = ChartArea.Bottom + (canvas->RendersWithoutGdi() ? 1 : 0);
  int x0 = ChartArea.Left;
  const int x1 = ChartArea.Right;
  TChartWall* left = FWalls->Left();
  // A left wall that hides itself when facing the viewer leaves a gap at its foot, so the floor is
  // stretched to the left by that wall's thickness.
  if (left->Visible() && left->AutoHide() && LeftWallAfterSeries()) x0 -= WallThickness(LeftAxis());
  wall->ApplyToCanvas();
  std::unique_ptr<TGrafBlend> blend;
  // The same steps as in PrepareWallFill, for a level surface: the blend starts first, then the
  // gradient, then a hollow brush for the border.
  if (!wall->Transparent()) {
    std::array<TPoint, 4> q{canvas->ProjectXYZ(x0, y, 0), canvas->ProjectXYZ(x0, y, dw), canvas->ProjectXYZ(x1, y, dw),
                            canvas->ProjectXYZ(x1, y, 0)};
    if (wall->Transparency() > 0)
      blend = canvas->BeginBlending(ExclusiveBoundsOfPoints(q.data(), 4), wall->Transparency());
    if (wall->GradientShown()) {
      wall->Gradient()->DrawInQuad(canvas, q);
      canvas->CanvasBrush()->SetStyle(bsClear);
    }
  }
  if (wall->Size() < 1) canvas->RectangleY(x0, y, x1, 0, dw);
  else canvas->Cube(x0, x1, y, y + wall->Size(), 0, dw, wall->UsesDark3D());
  if (blend) canvas->EndBlending(std::move(blend));
}

// Paints the walls that lie behind the series. Those facing the viewer are left to
// PaintWallsAfterSeries, which asks the same questions, so the two must be changed together.
void TCustomChart::PaintWalls() {
  if (!SeriesUseAxes()) return;
  const int dw = DepthWidth();
  const bool is3D = View3D();
  if (is3D && View3DWalls() && FWalls->Right()->Visible() && !FWalls->Right()->AutoHide() && !RightWallAfterSeries())
    PaintRightWall();
  // The one wall that is also painted in 2D, still subject to View3DWalls. BackPlaneHidden puts it
  // off until after the series.
  if (View3DWalls() && FWalls->Back()->Visible() && !FWalls->Back()->AutoHide() && !BackPlaneHidden(dw))
    PaintBackWall();
  if (!is3D || !View3DWalls()) return;
  if (FWalls->Left()->Visible() && !FWalls->Left()->AutoHide() && !LeftWallAfterSeries()) PaintLeftWall();
  if (FWalls->Bottom()->Visible() && !FWalls->Bottom()->AutoHide()) PaintBottomWall();
  // With the front plane turned away, these two axes belong behind the series and are drawn before
  // them.
  if (BackPlaneHidden(0)) {
    if (TopAxis()->ShownNow) TopAxis()->DrawAxis(true);
    if (BottomAxis()->ShownNow) BottomAxis()->DrawAxis(true);
  }
}

// Second pass, for walls that stand between the viewer and the series. Their axes are drawn again
// along with them, even where the wall itself is not to be painted.
void TCustomChart::PaintWallsAfterSeries() {
  if (!View3D() || !SeriesUseAxes()) return;
  auto drawWithout = [](TChartAxis* axis, bool backGrid) {
    if (!axis->ShownNow) return;
    // The reference picks which grid is held back during this one drawing. Its old value returns
    // even if the drawing throws, so the axis is unchanged for the next paint.
    bool& flag = backGrid ? axis->SuppressBackGrid : axis->SuppressSideGrid;
    const bool old = flag;
    flag = true;
    try {
      axis->DrawAxis(true);
    } catch (...) {
      flag = old;
      throw;
    }
    flag = old;
  };
  if (RightWallAfterSeries()) {
    if (FWalls->Right()->ShouldPaint()) PaintRightWall();
    // Drawn after the wall, which would otherwise cover the axis.
    drawWithout(RightAxis(), true);
  }
  if (LeftWallAfterSeries()) {
    if (FWalls->Left()->ShouldPaint()) PaintLeftWall();
    drawWithout(LeftAxis(), true);
  }
  if (BackPlaneHidden(DepthWidth())) {
    // Here the axes come first and the back wall last, since with the view from behind it is the
    // nearest.
    drawWithout(TopAxis(), false);
    drawWithout(BottomAxis(), false);
    if (FWalls->Back()->ShouldPaint()) PaintBackWall();
  }
}

// ---- Titles --------------------------------------------------------------------------------------

ZV_CLASS_IMPL(TGrafCustomShapePosition, TGrafCustomShape)

void TGrafCustomShapePosition::DeclareProperties(TClassInfo& c) {
  using S = TGrafCustomShapePosition;
  // The usual state varies by shape, so there is no fixed default and DefaultCustom decides
  // whether the value is stored.
  c.Boolean<S>("CustomPosition", &S::CustomPosition, &S::SetCustomPosition, std::nullopt).WithStored([](TObject* o) {
    auto* s = static_cast<S*>(o);
    return s->CustomPosition() != s->DefaultCustom;
  });
  // An automatic position is worked out at each paint and need not be stored. Setting a stored
  // value turns CustomPosition on again.
  c.Integer<S>("Left", &S::Left, &S::SetLeft).WithStored([](TObject* o) {
    return static_cast<S*>(o)->CustomPosition();
  });
  c.Integer<S>("Top", &S::Top, &S::SetTop).WithStored([](TObject* o) { return static_cast<S*>(o)->CustomPosition(); });
}

void TGrafCustomShapePosition::SetCustomPosition(bool Value) {
  if (FCustomPosition == Value) return;
  FCustomPosition = Value;
  Repaint();
}

void TGrafCustomShapePosition::SetLeft(int Value) {
  // The box is moved, not resized: from 10 to 60, a left of 30 gives 30 to 80. Any call, even with
  // the old value, makes the position custom.
  const int w = ShapeBox.Right - ShapeBox.Left;
  ShapeBox.Left = Value;
  ShapeBox.Right = Value + w;
  FCustomPosition = true;
  Repaint();
}

void TGrafCustomShapePosition::SetTop(int Value) {
  // Height is kept in the same way as the width in SetLeft.
  const int h = ShapeBox.Bottom - ShapeBox.Top;
  ShapeBox.Top = Value;
  ShapeBox.Bottom = Value + h;
  FCustomPosition = true;
  Repaint();
}

ZV_CLASS_IMPL(TChartTitle, TGrafCustomShapePosition)

void TChartTitle::DeclareProperties(TClassInfo& c) {
  using T = TChartTitle;
  c.Boolean<T>("AdjustFrame", &T::AdjustFrame, &T::SetAdjustFrame, true);
  c.Enum<T>("Alignment", AlignmentEnumInfo(), &T::Alignment, &T::SetAlignment, taCenter);
  c.Enum<T>("Bevel", BevelCutEnumInfo(), &T::Bevel, &T::SetBevel, bvNone);
  c.Integer<T>("BevelWidth", &T::BevelWidth, &T::SetBevelWidth, 2);
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Integer<T>("Color", &T::Color, &T::SetColor, clWhite).WithIdents(&ColorIdents());
  c.Object<T, TGrafFont>("Font", &T::Font, &T::SetFont);
  c.Object<T, TChartPen>("Frame", &T::Pen, &T::SetPen);
  c.Object<T, TGrafGradient>("Gradient", &T::Gradient, [](T* t, TGrafGradient* g) {
     t->SetGradient(g);
   }).WithStored([](TObject* o) { return static_cast<T*>(o)->HasGradient(); });
  c.Object<T, TGrafShadow>("Shadow", &T::Shadow, &T::SetShadow);
  c.Enum<T>("ShapeStyle", ChartObjectShapeStyleEnumInfo(), &T::ShapeStyle, &T::SetShapeStyle, fosRectangle);
  c.Object<T, TStringList>("Text", &T::Text, &T::SetText);
  c.Enum<T>("TextFormat", TextFormatEnumInfo(), &T::TextFormat, &T::SetTextFormat, ttfNormal);
  c.Integer<T>("Transparency", &T::Transparency, &T::SetTransparency, 0);
  c.Boolean<T>("Transparent", &T::Transparent, &T::SetTransparent, true);
  c.Boolean<T>("Visible", &T::Visible, &T::SetVisible, true);
}

TChartTitle::TChartTitle(TCustomGrafPanel* Panel) : TGrafCustomShapePosition(Panel) {
  SetTransparentByDefault(true);
  SetTransparent(true);
  Font()->SetColor(clBlue);
  // Colour and default are set alike, so an untouched font does not count as changed.
  Font()->DefaultColor = clBlue;
  FText = std::make_unique<TStringList>();
  // Edits made straight to the list reach the panel without SetText. The handler holds this title,
  // which owns the list.
  FText->OnChange = [this](TObject*) {
    if (ParentPanel()) ParentPanel()->HandleChange(FText.get());
  };
}

TChartTitle::~TChartTitle() = default;

void TChartTitle::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TChartTitle*>(Source)) {
    FAdjustFrame = other->FAdjustFrame;
    FAlignment = other->FAlignment;
    FText->Assign(*other->FText);
    FCustomPosition = other->FCustomPosition;
    // Just the corner is taken over; PaintTitle works out the bottom from the lines, and the right
    // edge too when the frame is adjusted to a left-aligned or centred text.
    if (FCustomPosition) {
      ShapeBox.Left = other->ShapeBox.Left;
      ShapeBox.Top = other->ShapeBox.Top;
    }
  }
  TGrafCustomShapePosition::Assign(Source);
}

void TChartTitle::SetAdjustFrame(bool Value) {
  if (FAdjustFrame == Value) return;
  FAdjustFrame = Value;
  Repaint();
}

void TChartTitle::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Repaint();
}

void TChartTitle::SetText(TStringList* Value) {
  // The lines are copied into the title's own list, which keeps its change handler; null empties
  // it.
  if (Value) FText->Assign(*Value);
  else FText->Clear();
  Repaint();
}

bool TChartTitle::ContainsPoint(int X, int Y) const {
  // The edges count as inside. The box is the one left by the last paint or move.
  return Visible() && X >= ShapeBox.Left && X <= ShapeBox.Right && Y >= ShapeBox.Top && Y <= ShapeBox.Bottom;
}

void TChartTitle::PaintTitle() {
  // A title without lines is not drawn and takes no room from the plot.
  if (!Visible() || FText->Count() == 0) return;
  auto* chart = dynamic_cast<TCustomGrafPanel*>(ParentPanel());
  if (!chart) return;
  TCanvas3D* canvas = chart->PanelCanvas();
  // The width of the frame, which is kept free around the text. A bevel replaces the pen's width
  // instead of adding to it.
  int fw = (Pen()->Visible() && Pen()->Color() != clDefault) ? Pen()->Width() : 0;
  if (Bevel() != bvNone) fw = BevelWidth();
  if (!FCustomPosition) {
    // Starts from the room left by what was laid out before, so successive titles stack. A top
    // title moves down by its frame, and the later inflation brings the outer edge back to the
    // plot's top.
    ShapeBox = chart->ChartArea;
    if (FOnTop) ShapeBox.Top += fw;
  }
  canvas->ApplyFont(Font());
  canvas->SetTextAlignment(TA_LEFT | TA_TOP);
  const int h = canvas->TextHeight("W");
  const int lines = FText->Count();
  // The height is the line count times the height of "W". A top or custom title grows down from
  // its top, a foot title up from its bottom.
  if (FOnTop || FCustomPosition) ShapeBox.Bottom = ShapeBox.Top + lines * h;
  else ShapeBox.Top = ShapeBox.Bottom - lines * h;
  if (!FCustomPosition) InflateRect(ShapeBox, fw, fw);
  const int m = canvas->TextWidth("W");
  // However long a line, the title stays within the chart: a longer one is
  // cut at its end with "...", as the axis titles and the legend are.
  const int room =
      std::max(0, (FCustomPosition ? chart->DrawBounds.Right - ShapeBox.Left : ShapeBox.Width()) - m - 2 * fw);
  // The room must be measured before the frame is fitted: an inflated box of 300 with a "W" of 12
  // and a frame of 1 leaves 300 - 12 - 2 = 286 for a line.
  const auto shown = [&](int i) {
    return ElidedToWidth(FText->Strings(i), room, [canvas](const std::string& t) { return canvas->TextWidth(t); });
  };
  if (FAdjustFrame) {
    int widest = 0;
    // The lines are measured as they will be shown, already shortened, so the frame fits the
    // visible text.
    for (int i = 0; i < lines; ++i) widest = std::max(widest, canvas->TextWidth(shown(i)));
    const int a = m + fw + widest;
    if (FAlignment == taLeftJustify) {
      ShapeBox.Right = ShapeBox.Left + a;
    } else if (FAlignment == taRightJustify) {
      ShapeBox.Left = ShapeBox.Right - a;
    } else {
      // A custom title must keep its left edge, so the box first gets its new width from there;
      // centring then leaves it in place. Otherwise a box from 0 to 400 and a width of 113 give a
      // centre of 200 and a frame from 144 to 256.
      if (FCustomPosition) ShapeBox.Right = ShapeBox.Left + a;
      const int c = (ShapeBox.Left + ShapeBox.Right) / 2;
      ShapeBox.Left = c - a / 2;
      ShapeBox.Right = c + a / 2;
    }
  }
  PaintRotated(ShapeBox, 0, 0);
  // Set again after the frame, so that the text does not depend on what drawing the frame leaves
  // on the canvas.
  canvas->ApplyFont(Font());
  canvas->SetTextAlignment(TA_LEFT | TA_TOP);
  const int x0 = ShapeBox.Left + m / 2;
  canvas->SetBackgroundMode(TRANSPARENT);
  // A top title counts down from its top edge, a foot title up from its bottom, less one line for
  // the text's own height.
  auto yPos = [&](int p) { return FOnTop ? ShapeBox.Top + p : ShapeBox.Bottom - h - p; };
  if (TextFormat() != ttfNormal) {
    std::string all;
    for (int i = 0; i < lines; ++i) all += (i ? "\r\n" : "") + FText->Strings(i);
    canvas->TextOutMaybeHtml(x0, yPos(fw), true, all);
  } else {
    for (int i = 0; i < lines; ++i) {
      const std::string line = shown(i);
      const int lw = canvas->TextWidth(line);
      int x = x0;
      // Half a "W" stays free at either side. In a box from 144 to 256, with a "W" of 12 and a
      // line of 100, centring gives 200 - 50 = 150, the same as left alignment's 144 + 6.
      if (FAlignment == taRightJustify) x = ShapeBox.Right - lw - m / 2;
      else if (FAlignment == taCenter) x = (ShapeBox.Left + ShapeBox.Right) / 2 - lw / 2;
      canvas->TextOut(x, yPos(i * h + fw), line);
    }
  }
  if (!FCustomPosition) {
    // A title keeps 5 pixels and its frame clear of the plot.
    int v = 5 + fw;
    // A shadow below the box needs room too, but a transparent title is not given any for it.
    if (!Transparent() && Shadow()) v += Shadow()->VertSize();
    if (!chart->ChartAreaFixed) {
      // One line of 16 with a frame of 1, starting at 0, fills 0 to 18, so the plot begins at 18 +
      // 6 = 24. A fixed chart area is left alone, and so is the plot when the title has a custom
      // position.
      if (FOnTop) chart->ChartArea.Top = ShapeBox.Bottom + v;
      else chart->ChartArea.Bottom = ShapeBox.Bottom - v - lines * h;
    }
    chart->NormalizeChartRect();
  }
}

ZV_CLASS_IMPL_NOPROPS(TChartFootTitle, TChartTitle)

TChartFootTitle::TChartFootTitle(TCustomGrafPanel* Panel) : TChartTitle(Panel) {
  // The base constructor has already run, but FOnTop is read only when painting, so setting it
  // here is early enough to lay the title out at the bottom.
  FOnTop = false;
  Font()->SetColor(clRed);
  Font()->SetStyle({fsItalic});
  Font()->DefaultColor = clRed;
  Font()->DefaultStyle = {fsItalic};
}
