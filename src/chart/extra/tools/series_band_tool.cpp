// The series band tool: the area between two series filled with a brush, gradient or translucent colour.
#include "chart/extra/tools/series_band_tool.h"

#include <algorithm>

#include "chart/core/texts.h"
#include "chart/series/tools.h"

// Fills the area between two series as part of the chart's own painting. The tool puts its
// handlers on both series' draw events, and two flags, reset before the series are drawn, tell
// which of them has been reached. From these the band is painted once per paint, either before the
// first series or after the second. The painting joins the visible points of both into one polygon
// and fills it with a gradient or a brush, blended when Transparency is above 0.
ZV_CLASS_IMPL(TSeriesBandTool, TGrafCustomToolSeries)

void TSeriesBandTool::DeclareProperties(TClassInfo& c) {
  using T = TSeriesBandTool;
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Boolean<T>("DrawBehindSeries", &T::DrawBehindSeries, &T::SetDrawBehindSeries, true);
  c.Object<T, TGrafGradient>("Gradient", &T::Gradient, &T::SetGradient);
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Object<T, TChartSeries>("Series2", &T::Series2, &T::SetSeries2);
  c.Integer<T>("Transparency", &T::Transparency, &T::SetTransparency, 0);
}

TSeriesBandTool::TSeriesBandTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {
  FGradient = std::make_unique<TGrafGradient>([this](TObject* Sender) { PartChanged(Sender); });
  // Colour and default are set together, as are the pen's below, so that a white brush and a
  // hidden pen count as unchanged.
  Brush()->SetColor(clWhite);
  Brush()->ColorDefault = clWhite;
  Pen()->SetVisible(false);
  Pen()->VisibleDefault = false;
}

// The handlers hold a pointer to this tool, so they must come off both series before it is gone.
TSeriesBandTool::~TSeriesBandTool() {
  Unhook(FSeries);
  Unhook(FSeries2);
  if (FSeries2) FSeries2->RemoveFreeNotification(this);
  FSeries2 = nullptr;
  if (FParentChart) SetParentChart(nullptr);
}

std::string TSeriesBandTool::ToolTypeName() const { return GrafMsgExSeriesBand; }

void TSeriesBandTool::Hook(TChartSeries* Series) {
  if (!Series) return;
  Series->BeforeDrawValues = [this](TObject* Sender) { SeriesBeforeDraw(Sender); };
  Series->AfterDrawValues = [this](TObject* Sender) { SeriesAfterDraw(Sender); };
}

void TSeriesBandTool::Unhook(TChartSeries* Series) {
  if (!Series) return;
  Series->BeforeDrawValues = nullptr;
  Series->AfterDrawValues = nullptr;
}

// The order matters: the old series is unhooked while FSeries still points to it, and the new one
// is hooked once the base class has stored it.
void TSeriesBandTool::SetSeries(TChartSeries* Value) {
  if (Value == FSeries) return;
  Unhook(FSeries);
  TGrafCustomToolSeries::SetSeries(Value);
  Hook(FSeries);
  RequestRedraw();
}

void TSeriesBandTool::SetSeries2(TChartSeries* Value) {
  if (Value == FSeries2) return;
  Unhook(FSeries2);
  // The free notification moves along with the pointer, so Notification can clear FSeries2 when
  // that series is freed.
  if (FSeries2) FSeries2->RemoveFreeNotification(this);
  FSeries2 = Value;
  if (FSeries2) FSeries2->FreeNotification(this);
  Hook(FSeries2);
  RequestRedraw();
}

void TSeriesBandTool::Notification(TComponent* AComponent, TOperation Operation) {
  // The series is past its own destructor here: its events are gone with it.
  if (Operation == opRemove) {
    if (AComponent == FSeries) FSeries = nullptr;
    if (AComponent == FSeries2) FSeries2 = nullptr;
  }
  TGrafCustomToolSeries::Notification(AComponent, Operation);
}

void TSeriesBandTool::HandleChartEvent(int Code) {
  TGrafCustomToolSeries::HandleChartEvent(Code);
  // Without this reset both flags would stay true after the first paint, and a band behind the
  // series would not be drawn again.
  if (Code == cteBeforeDrawSeries) FDrawn1 = FDrawn2 = false;
}

void TSeriesBandTool::SeriesBeforeDraw(TObject* Sender) {
  if (!FDrawBehindSeries) return;
  if (Sender == FSeries) FDrawn1 = true;
  if (Sender == FSeries2) FDrawn2 = true;
  // Under both: drawn before whichever of the two comes first.
  if (FDrawn1 != FDrawn2) DrawBand();
}

// The first series to finish sets one flag and draws nothing; the second makes both true and the
// band goes over the two.
void TSeriesBandTool::SeriesAfterDraw(TObject* Sender) {
  if (FDrawBehindSeries) return;
  if (Sender == FSeries) FDrawn1 = true;
  if (Sender == FSeries2) FDrawn2 = true;
  if (FDrawn1 && FDrawn2) DrawBand();
}

// Draws nothing unless the tool is active and both series have a visible range.
void TSeriesBandTool::DrawBand() {
  if (!Active() || !FParentChart || !FSeries || !FSeries2) return;
  int first1, last1, first2, last2;
  if (!SeriesVisibleRange(FSeries, first1, last1) || !SeriesVisibleRange(FSeries2, first2, last2)) return;
  if (first1 < 0 || first2 < 0 || last1 < first1 || last2 < first2) return;
  FPolygon.clear();
  FPolygon.reserve(static_cast<size_t>(last1 - first1 + 1 + last2 - first2 + 1));
  for (int i = first1; i <= last1; ++i) {
    const TPointIndex p = TPointIndex::OfSeries(i);
    FPolygon.push_back({FSeries->PointXPixel(p), FSeries->PointYPixel(p)});
  }
  // The second series is walked backwards so the outline closes without crossing itself between
  // the two ends. Ranges 0 to 2 and 0 to 3 give 3 + 4 = 7 points, in the order 0, 1, 2, then 3, 2,
  // 1, 0.
  for (int i = last2; i >= first2; --i) {
    const TPointIndex p = TPointIndex::OfSeries(i);
    FPolygon.push_back({FSeries2->PointXPixel(p), FSeries2->PointYPixel(p)});
  }

  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The whole band lies flat at one depth, the larger of the two starts: 0 and 10 give 10.
  const int z = std::max(FSeries->StartZ, FSeries2->StartZ);
  const bool is3D = FParentChart->View3D();
  std::unique_ptr<TGrafBlend> blend;
  if (FTransparency > 0) {
    // Starts from the first point, which exists because both ranges were checked above, and grows
    // to the box around the polygon.
    TRect r{FPolygon[0].X, FPolygon[0].Y, FPolygon[0].X, FPolygon[0].Y};
    for (const TPoint& p : FPolygon) {
      r.Left = std::min(r.Left, p.X);
      r.Top = std::min(r.Top, p.Y);
      r.Right = std::max(r.Right, p.X);
      r.Bottom = std::max(r.Bottom, p.Y);
    }
    const TPoint a = canvas->ProjectXYZ(r.Left, r.Top, z), b = canvas->ProjectXYZ(r.Right, r.Bottom, z);
    // Blending must begin before the fill and cover its projected box; it is ended after either
    // way of filling.
    blend = canvas->BeginBlending(Rect(a.X, a.Y, b.X, b.Y), FTransparency);
  }
  // A gradient needs the polygon as a clip; without clipping the brush fills it.
  if (FGradient->Visible() && FParentChart->ClippingAllowed()) {
    FGradient->DrawInPolygon(canvas, FPolygon, is3D, z);
    canvas->CanvasBrush()->SetStyle(bsClear);
  } else {
    const TRect& area = FParentChart->ChartArea;
    const TPoint a = canvas->ProjectXYZ(area.Left, area.Top, z), b = canvas->ProjectXYZ(area.Right, area.Bottom, z);
    // Keeps the band inside the chart area. The clip is removed after the fill, or it would also
    // cut what is drawn later.
    canvas->ClipToRect(Rect(a.X, a.Y, b.X, b.Y));
    canvas->ApplyBrush(Brush(), Brush()->Color(), clBlack);
    canvas->ApplyPen(Pen());
    if (is3D) canvas->PolygonWithZ(FPolygon, z);
    else canvas->Polygon(FPolygon);
    canvas->RemoveClipRegion();
  }
  // Null when Transparency is 0, and the band is then painted directly.
  if (blend) canvas->EndBlending(std::move(blend));
}
