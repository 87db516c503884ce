// The canvas's paths: the bracket that collects figures, and what is done
// with a closed path (stroked, filled, widened, made a clip or a region).
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "platform/gfx/canvas_records.h"

// Figures gather in one path between BeginPath and EndPath, after which the path counts as done.
// Stroking, filling and turning it into a region use the path up, while widening and flattening
// replace it and leave it done for a further call. These calls return false or null unless a path
// is done.
bool TCanvas::BeginPath() {
  auto& I = *FImpl;
  I.PathOpen = true;
  I.PathDone = false;
  I.Path = QPainterPath();
  return true;
}
bool TCanvas::EndPath() {
  auto& I = *FImpl;
  if (!I.PathOpen) return false;
  I.PathOpen = false;
  I.PathDone = true;
  return true;
}
bool TCanvas::AbortPath() {
  auto& I = *FImpl;
  I.PathOpen = I.PathDone = false;
  I.Path = QPainterPath();
  return true;
}
bool TCanvas::CloseFigure() {
  auto& I = *FImpl;
  if (!I.PathOpen) return false;
  I.Path.closeSubpath();
  return true;
}
bool TCanvas::InPath() const { return FImpl->PathOpen; }

namespace {
void DrawPath(TCanvasImpl& I, const QPainterPath& path, int mode);

// The path is taken out and the state cleared before Route runs, so a path serves one call: a
// second StrokePath returns false until another path has been ended.
bool UsePath(TCanvasImpl& I, int mode) {  // 1 stroke, 2 fill, 3 both
  if (!I.PathDone) return false;
  QPainterPath path = I.Path;
  I.Path = QPainterPath();
  I.PathDone = false;
  I.Route(
      NoFigure, [&] { TMetaKind<moPath>::Write(I, path, mode); }, [&] { DrawPath(I, path, mode); });
  return true;
}

void DrawPath(TCanvasImpl& I, const QPainterPath& path, int mode) {
  // The modes are bits, so 3 takes both branches; the fill comes first and the stroke lies over
  // it.
  if (mode & 2) {
    QPainterPath f = path;
    f.setFillRule(I.S.PolyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // A path from WidenPath stays winding whatever PolyFill says, or overlapping parts of its
    // outline could turn into holes.
    if (path.fillRule() == Qt::WindingFill) f.setFillRule(Qt::WindingFill);
    I.FillShape(f);
  }
  if (mode & 1) {
    I.RealizePen();
    if (!I.RP.Null) {
      if (I.RP.Cosmetic && I.Kind == ckRaster) {
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
          std::vector<TPoint> pts;
          for (const QPointF& q : poly)
            pts.push_back({static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y()))});
          // A closed subpath repeats its first point at the end. CosmeticPolyline draws the
          // closing line itself, so a square's five points go on as four with closed set.
          bool closed = pts.size() > 2 && pts.front() == pts.back();
          if (closed) pts.pop_back();
          I.PatternPos = 0;
          I.CosmeticPolyline(pts, closed);
        }
      } else {
        I.StrokeShape(path.translated(I.RP.Cosmetic ? 0 : 0.5, I.RP.Cosmetic ? 0 : 0.5));
      }
    }
  }
}
}  // namespace

bool TCanvas::StrokePath() { return UsePath(*FImpl, 1); }
bool TCanvas::FillPath() { return UsePath(*FImpl, 2); }
bool TCanvas::StrokeAndFillPath() { return UsePath(*FImpl, 3); }

bool TCanvas::WidenPath() {
  auto& I = *FImpl;
  if (!I.PathDone) return false;
  I.RealizePen();
  QPainterPathStroker st;
  st.setWidth(std::max(1.0, I.RP.Width));
  st.setCapStyle(I.RP.QtPen.capStyle());
  st.setJoinStyle(I.RP.QtPen.joinStyle());
  QPainterPath w = st.createStroke(I.Path);
  w.setFillRule(Qt::WindingFill);
  I.Path = w.simplified();
  I.Path.setFillRule(Qt::WindingFill);
  return true;
}

bool TCanvas::FlattenPath() {
  auto& I = *FImpl;
  if (!I.PathDone) return false;
  QPainterPath flat;
  for (const QPolygonF& poly : I.Path.toSubpathPolygons()) flat.addPolygon(poly);
  I.Path = flat;
  return true;
}

// Xf takes the path to device pixels first. The caller owns the region returned.
HRGN TCanvas::PathToRegion() {
  auto& I = *FImpl;
  if (!I.PathDone) return nullptr;
  QPainterPath dev = I.Xf.map(I.Path);
  dev.setFillRule(I.S.PolyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  I.Path = QPainterPath();
  I.PathDone = false;
  auto* r = new TRegion();
  r->Data()->Region = GfxPathRegion(dev, I.RegionBox());
  return r;
}
