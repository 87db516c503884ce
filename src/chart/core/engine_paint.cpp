// The paint cycle: background, hooks, series preparation, titles and legend,
// depth slots, walls rectangle, axis layout, projection, walls, axes, series
// and marks, the parts in front, the zoom rectangle and the closing hooks.
#include <cmath>
#include <cstdint>

#include "chart/core/engine_axis_panel.h"
#include "platform/rtl/mathutils.h"

// Runs one paint of the chart. PaintChart drives the other methods in an order that matters: depth
// indices, then the walls rectangle, axis fitting and series margins, then the projection, and
// then the drawing of walls, axes and series. ChartArea is the shared state that the layout steps
// shrink and the drawing steps read. FClipped records whether the chart box clip is set, so clip
// and unclip calls pair up on the exception paths too. Series are drawn one at a time, or in 3D
// point by point as a group when they share a depth.
void TCustomAxisPanel::UpdateRotationFlag() {
  TView3DOptions* v = View3DOptions();
  // The limit depends on the projection: an orthogonal angle of 120 sets the flag and one of 45
  // does not, while in perspective a rotation of 120 sets it and one of 200 does not.
  InvertedRotation =
      View3D() && ((v->Orthogonal() && v->OrthoAngle() > 90) || (!v->Orthogonal() && v->Rotation() < 180));
}

// Judges by the winding of the projected corners. A canvas that renders without GDI gets false at
// once, so PaintAxes then keeps the bottom axis and PaintAllSeries orders by the depth axis alone.
bool TCustomAxisPanel::BackPlaneHidden(int Z) {
  TCanvas3D* canvas = PanelCanvas();
  if (canvas->RendersWithoutGdi()) return false;
  const TFourPoints q = canvas->ProjectRectToQuad(ChartArea, Z);
  return !PolygonFacesAway(q.data(), 4);
}

void TCustomAxisPanel::Compute3DDepth() {
  if (!View3D()) {
    SeriesWidth3D = SeriesHeight3D = 0;
    DepthExtentX = DepthExtentY = 0;
    return;
  }
  TView3DOptions* v = View3DOptions();
  // With 15 percent and an area 400 pixels wide, f is 0.015 and one slot is 6 pixels deep; without
  // the orthogonal projection f doubles and the slot is 12.
  double f = FChart3DPercent * 0.001;
  if (!v->Orthogonal()) f *= 2;
  int width = static_cast<int>(Round(ChartAreaWidth * f));
  const double r = v->OrthoRatio();
  // The larger of the two depths keeps the computed size: from 6, a ratio of 2 gives width 3 and
  // height 6, a ratio of 0.5 gives width 6 and height 3.
  if (r > 1) width = static_cast<int>(Round(width / r));
  SeriesWidth3D = width;
  SeriesHeight3D = static_cast<int>(Round(width * r));
  // MaxZOrder is the highest index, so 2 means three slots. It can be -1 when there is no active
  // series, and the max then still leaves one slot.
  const int slots = UseZOrder ? std::max(MaxZOrder + 1, 1) : 1;
  DepthExtentX = slots * SeriesWidth3D;
  DepthExtentY = slots * SeriesHeight3D;
}

void TCustomAxisPanel::FitAxes() {
  for (TChartAxis* axis : *FAxes) {
    axis->ShownNow = ComputeAxisVisibility(axis);
    axis->UpdateMinMax();
  }
  // A first pass from the unfitted area; it is repeated at the end because ChartArea may have
  // shrunk in between.
  for (TChartAxis* axis : *FAxes) axis->ComputeEndPixels();
  TRect r = ChartArea;
  std::vector<TChartAxis*> axes(FAxes->begin(), FAxes->end());
  for (size_t i = 0; i < axes.size(); ++i) {
    TChartAxis* axis = axes[i];
    if (axis->ShownNow) {
      // Each axis is fitted into what the axes before it left over. Intersecting with r means an
      // axis can take room but not give any back, and a result that misses r altogether is
      // ignored.
      TRect copy = r;
      axis->FitIntoRect(copy, i < 5);
      TRect common;
      if (IntersectRect(common, copy, r)) r = common;
    } else if (FAxes->AxisSizeCallback) {
      // A tool keeps the room of a hidden axis.
      const int size = FAxes->AxisSizeCallback(axis, 0);
      if (axis->Horizontal()) {
        if (axis->OtherSide()) r.Top += size;
        else r.Bottom -= size;
      } else if (axis->OtherSide()) {
        r.Right -= size;
      } else {
        r.Left += size;
      }
    }
  }
  // With a fixed area the fitted rectangle is dropped, though the axes have been through
  // FitIntoRect all the same.
  if (!ChartAreaFixed) ChartArea = r;
  NormalizeChartRect();
  for (TChartAxis* axis : *FAxes) axis->ComputeEndPixels();
}

void TCustomAxisPanel::ReserveSeriesMargins() {
  for (TChartAxis* axis : *FAxes) {
    int left = 0, top = 0, right = 0, bottom = 0;
    for (TChartSeries* s : *FSeriesList) {
      if (!s->Active() || !s->IsOnAxis(axis)) continue;
      int a = 0, b = 0;
      if (axis->Horizontal()) {
        s->GetHorizMargins(a, b);
        // Series margins count only at an automatic end of the axis, and the largest one wins:
        // margins of 5 and 8 reserve 8.
        if (axis->AutomaticMinimum()) left = std::max(left, a);
        if (axis->AutomaticMaximum()) right = std::max(right, b);
      } else {
        s->GetVertMargins(a, b);
        if (axis->AutomaticMaximum()) top = std::max(top, a);
        if (axis->AutomaticMinimum()) bottom = std::max(bottom, b);
      }
    }
    const bool offsets = axis->MinimumOffset() != 0 || axis->MaximumOffset() != 0;
    if (offsets) {
      // Offsets are added to the series margins and apply to fixed ends as well. On an inverted
      // axis the minimum lies at the other end, hence the swap.
      int minOffset = axis->MinimumOffset(), maxOffset = axis->MaximumOffset();
      if (axis->Inverted()) std::swap(minOffset, maxOffset);
      if (axis->Horizontal()) {
        left += minOffset;
        right += maxOffset;
      } else {
        bottom += minOffset;
        top += maxOffset;
      }
    }
    if (left != 0 || top != 0 || right != 0 || bottom != 0) axis->ReserveEndInsets(Rect(left, top, right, bottom));
    // The title moves to the far side of the labels: with LabelsPos 300 and a room of 20, a bottom
    // axis title goes to 320.
    if (offsets && axis->ShownNow && !axis->IsDepthAxis()) {
      const int room = axis->LabelsAreaWidth();
      if (axis->Horizontal()) axis->TitlePos = axis->OtherSide() ? axis->LabelsPos - room : axis->LabelsPos + room;
      else axis->TitlePos = axis->OtherSide() ? axis->LabelsPos + room : axis->LabelsPos - room;
    }
  }
}

void TCustomAxisPanel::PaintAxes() {
  if (!FAxisVisible) return;
  FireBeforeDrawAxes();
  const bool skipBottom = BackPlaneHidden(0);
  std::vector<TChartAxis*> axes(FAxes->begin(), FAxes->end());
  for (TChartAxis* axis : axes) {
    if (!axis->ShownNow) continue;
    if (axis == FBottomAxis && skipBottom) continue;
    axis->DrawAxis(true);
  }
}

void TCustomAxisPanel::ClipToChartBox() {
  // A second call while the clip is set does nothing, so there is one region to remove.
  if (FClipped || !ClippingAllowed()) return;
  TRect r = ChartArea;
  ++r.Bottom;
  PanelCanvas()->ClipCube(r, 0, DepthWidth());
  FClipped = true;
}

void TCustomAxisPanel::UnclipChartBox() {
  // Harmless when no clip was set, so callers need not know whether ClipToChartBox was refused.
  if (!FClipped) return;
  PanelCanvas()->RemoveClipRegion();
  FClipped = false;
}

void TCustomAxisPanel::PaintSeriesMarks(TChartSeries* Series) {
  // Both callers have already removed the clip used for the points, so marks without Clip may
  // reach outside the chart box.
  if (Series->PointCount() == 0 || !Series->Marks()->Visible()) return;
  const bool clip = Series->Marks()->Clip();
  if (clip) ClipToChartBox();
  try {
    Series->DrawVisibleMarks();
  } catch (...) {
    if (clip) UnclipChartBox();
    throw;
  }
  if (clip) UnclipChartBox();
}

void TCustomAxisPanel::PaintOneSeries(TChartSeries* Series) {
  Series->FindVisibleRange();
  // Leaving here skips BeginDrawValues and EndDrawValues together, so the pair stays balanced.
  if (Series->FirstVisible == -1) return;
  Series->BeginDrawValues();
  if (Series->HasAxes() && FClipPoints) ClipToChartBox();
  try {
    Series->DrawVisiblePoints();
  } catch (...) {
    UnclipChartBox();
    throw;
  }
  UnclipChartBox();
  PaintSeriesMarks(Series);
  Series->EndDrawValues();
}

void TCustomAxisPanel::PaintSharedSeries(TChartSeries* Lead, int ListIndex) {
  const int depth = Lead->CurrentDepthIndex();
  std::vector<TChartSeries*> group;
  for (int i = ListIndex; i < FSeriesList->Count(); ++i) {
    TChartSeries* s = FSeriesList->ItemAt(i);
    if (s->Active() && s->CurrentDepthIndex() == depth) group.push_back(s);
  }
  int first = -1, last = -1;
  bool any = false;
  for (TChartSeries* s : group) {
    s->FindVisibleRange();
    if (s->FirstVisible < 0) continue;
    any = true;
    s->BeginDrawValues();
    first = std::max(first, s->FirstVisible);
    last = std::max(last, s->LastVisible);
  }
  if (!any) return;
  if (FClipPoints) ClipToChartBox();
  try {
    const bool ascending = Lead->DrawsAscending();
    auto drawIndex = [&](int index) {
      // An index past the end of the lead series goes forwards, so DrawForwardAt is not asked
      // about a point that does not exist.
      const bool backwards = index < Lead->PointCount() && !Lead->DrawForwardAt(index);
      auto visit = [&](TChartSeries* s) {
        if (s->Active() && s->CurrentDepthIndex() == depth && s->PointCount() > index) s->DrawPoint(index);
      };
      if (backwards) {
        for (auto it = group.rbegin(); it != group.rend(); ++it) visit(*it);
      } else {
        for (TChartSeries* s : group) visit(s);
      }
    };
    // The index is the outer loop: point 0 of each series in the group is drawn before point 1 of
    // any, or the other way round when descending.
    if (ascending) {
      for (int i = first; i <= last; ++i) drawIndex(i);
    } else {
      for (int i = last; i >= first; --i) drawIndex(i);
    }
  } catch (...) {
    UnclipChartBox();
    throw;
  }
  UnclipChartBox();
  // Marks wait until the whole group is drawn, so that no point of a later series covers them.
  for (TChartSeries* s : group) {
    if (s->FirstVisible < 0) continue;
    PaintSeriesMarks(s);
    s->EndDrawValues();
  }
}

void TCustomAxisPanel::PaintAllSeries() {
  // The two conditions cancel out: an inverted depth axis seen with its back plane hidden is drawn
  // in list order again.
  const bool reverse = FDepthAxis->Inverted() != BackPlaneHidden(DepthWidth());
  std::vector<TChartSeries*> items(FSeriesList->begin(), FSeriesList->end());
  const int n = static_cast<int>(items.size());
  for (int k = 0; k < n; ++k) {
    const int i = reverse ? n - 1 - k : k;
    TChartSeries* s = items[static_cast<size_t>(i)];
    if (!s->Active()) continue;
    if (View3D() && s->SharesZOrder()) {
      // The other members of the group are drawn by the leader's call.
      if (!s->LeadsDepthGroup()) continue;
      PaintSharedSeries(s, FSeriesList->IndexOf(s));
    } else {
      PaintOneSeries(s);
    }
  }
}

bool TCustomAxisPanel::PictureInputs(std::vector<unsigned long long>& Inputs) {
  if (!TCustomGrafPanelExtended::PictureInputs(Inputs)) return false;
  if (FTools->Count() > 0 || Zoom()->Active || PanningState.Active) return false;
  // The values as the fast line's kept moves take them: stored in place or
  // cut, a list's stamp moves; appended, its count grows.
  for (TChartSeries* s : *FSeriesList) {
    // The series pointer goes in ahead of its lists, so replacing or reordering series changes the
    // sequence too.
    Inputs.push_back(reinterpret_cast<std::uintptr_t>(s));
    for (TChartValueList* l : *s->ValuesList()) {
      Inputs.push_back(l->Changes());
      Inputs.push_back(static_cast<unsigned long long>(l->Count()));
    }
  }
  return true;
}

void TCustomAxisPanel::PaintChart(const TRect& Bounds) {
  // What the chart shows is filled: memory kept for fills to come that did
  // not come goes back (arrays of deleted series, room a refill left unused).
  GiveBackKeptValues(this);
  for (TChartSeries* s : *FSeriesList)
    for (TChartValueList* l : *s->ValuesList()) l->TrimValues();
  const bool oldRepaint = RepaintOnChange;
  // Changes made while painting must not ask for another paint; the old value comes back on both
  // ways out.
  RepaintOnChange = false;
  TCanvas3D* canvas = PanelCanvas();
  try {
    UpdateRotationFlag();
    const bool gdi = !canvas->RendersWithoutGdi();
    if (gdi) PaintBackground(Bounds);
    NotifyTools(cteBeforeDraw);
    FireBeforeDrawChart();
    std::vector<TChartSeries*> items(FSeriesList->begin(), FSeriesList->end());
    for (TChartSeries* s : items)
      if (s->Active()) s->PrepareChartDraw();
    if (gdi) PlaceTitlesAndLegend(true);

    const bool zOrder = UseZOrder && View3D();
    MaxZOrder = 0;
    if (zOrder) {
      MaxZOrder = -1;
      for (TChartSeries* s : items)
        if (s->Active()) s->AssignZOrder();
    }
    // Needs the final MaxZOrder, hence a loop of its own. With a maximum of 2, indices 0, 1, 2
    // become 2, 1, 0.
    for (TChartSeries* s : items) {
      if (!s->Active()) continue;
      if (!zOrder) s->AutoZOrder = 0;
      else if (!FDepthAxis->Inverted()) s->AutoZOrder = MaxZOrder - s->CurrentDepthIndex();
    }

    ComputeWallsRect();
    // Kept before FitAxes shrinks ChartArea; the canvas without GDI needs it again below.
    const TRect wallsRect = ChartArea;
    FitAxes();
    for (TChartSeries* s : items)
      if (s->Active()) s->PlaceInDepth();
    ReserveSeriesMargins();
    // Must follow the fitting and the margins, as it takes the final ChartArea.
    canvas->SetupProjection(DepthWidth(), ChartArea);
    if (!gdi) {
      // Without GDI the background and titles are drawn only once the projection is set up. They
      // are laid out against the walls rectangle, after which the fitted area is put back for the
      // walls, axes and series.
      const TRect kept = ChartArea;
      ChartArea = wallsRect;
      NormalizeChartRect();
      PaintBackground(Bounds);
      PlaceTitlesAndLegend(true);
      ChartArea = kept;
      NormalizeChartRect();
    }
    PaintWalls();
    if (FAxisBehind) {
      NotifyTools(cteBeforeDrawAxes);
      PaintAxes();
    }
    NotifyTools(cteBeforeDrawSeries);
    FireBeforeDrawSeries();
    PaintAllSeries();
    NotifyTools(cteAfterDrawSeries);
    if (!FAxisBehind) {
      NotifyTools(cteBeforeDrawAxes);
      PaintAxes();
    }
    PlaceTitlesAndLegend(false);
    if (Zoom()->Active) DrawZoomFrame();
    NotifyTools(cteAfterDraw);
    canvas->ResetState();
    FireAfterDraw();
  } catch (...) {
    UnclipChartBox();
    RepaintOnChange = oldRepaint;
    throw;
  }
  RepaintOnChange = oldRepaint;
}
