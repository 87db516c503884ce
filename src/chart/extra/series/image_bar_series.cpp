// The image bar series: each bar filled with a picture, stretched or tiled.
#include "chart/extra/series/image_bar_series.h"

#include <algorithm>
#include <cstdint>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "platform/gfx/resources.h"

bool LoadPictureResource(TPicture* Picture, const std::string& Name) {
  std::unique_ptr<TBitmap> bitmap = LoadResourceBitmap(Name);
  if (!bitmap) {
    Picture->SetGraphic(nullptr);
    return false;
  }
  Picture->SetGraphic(bitmap.get());
  return true;
}

ZV_CLASS_IMPL(TImageBarSeries, TBarSeries)

void TImageBarSeries::DeclareProperties(TClassInfo& c) {
  using S = TImageBarSeries;
  c.Object<S, TPicture>("Image", &S::Image, &S::SetImage);
  c.Boolean<S>("ImageTiled", &S::ImageTiled, &S::SetImageTiled, false);
}

TImageBarSeries::TImageBarSeries(TComponent* AOwner) : TBarSeries(AOwner) {
  FImage = std::make_unique<TPicture>();
  LoadPictureResource(FImage.get(), "GrafMoney");
  FImage->OnChange = [this](TObject*) { RequestRedraw(); };
}

TImageBarSeries::~TImageBarSeries() { FImage->OnChange = nullptr; }

TRect TImageBarSeries::PictureRect(int Top, int Bottom) const {
  TRect r = Rect(CurrentBarRect.Left, Top, CurrentBarRect.Right, Bottom);
  if (Pen()->Visible()) {
    int w = Pen()->Width();
    if (w >= 2 && w % 2 == 0) --w;
    r.Left += w;
    r.Top += w;
    if (!FParentChart || !FParentChart->View3D()) {
      --r.Right;
      --r.Bottom;
    }
  }
  return r;
}

void TImageBarSeries::PaintBarShape(int Index, int Top, int Bottom) {
  TBarSeries::PaintBarShape(Index, Top, Bottom);
  TGraphic* graphic = FImage->Graphic();
  if (!graphic || graphic->Empty() || graphic->Width() == 0 || !FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TRect r = PictureRect(Top, Bottom);
  const bool is3D = FParentChart->View3D();
  if (is3D && !FParentChart->View3DOptions()->Orthogonal()) {
    const TFourPoints face = canvas->ProjectRectToQuad(r, StartZ);
    if (PolygonFacesAway(face.data(), 4)) return;
    canvas->DrawGraphicAtDepth(r, graphic, StartZ);
    return;
  }
  if (is3D) r = canvas->ProjectRectAtDepth(r, StartZ);
  if (!FImageTiled) {
    canvas->StretchDraw(r, graphic);
    return;
  }
  const int w = graphic->Width(), h = graphic->Height();
  if (w <= 0 || h <= 0) return;
  canvas->ClipToRect(r);
  // Only the tiles that meet what is visible: a bar far taller than the
  // window, or a tiny picture, must not cost a draw per unseen tile.
  TRect seen = r;
  if (TCanvas* device = canvas->BoundCanvas()) IntersectRect(seen, r, device->ClipRect());
  else if (!canvas->PassBounds().IsEmpty()) IntersectRect(seen, r, canvas->PassBounds());
  // Rows run from the bar's base: down from the top edge when the bar hangs
  // below its origin, else up from the bottom edge.
  const bool downward = CurrentBarRect.Bottom < CurrentBarRect.Top;
  const int64_t width = int64_t(r.Right) - r.Left, height = int64_t(r.Bottom) - r.Top;
  if (!seen.IsEmpty()) {
    // Tile k of a row covers [Left + k*w, Left + (k+1)*w).
    const int64_t col0 = std::max<int64_t>(0, (int64_t(seen.Left) - r.Left) / w);
    const int64_t col1 = std::min<int64_t>((width + w - 1) / w, (int64_t(seen.Right) - r.Left + w - 1) / w);
    // Row k covers [Top + k*h, ...) downward, [Bottom - (k+1)*h, Bottom - k*h) upward.
    const int64_t fromBase0 = downward ? int64_t(seen.Top) - r.Top : int64_t(r.Bottom) - seen.Bottom;
    const int64_t fromBase1 = downward ? int64_t(seen.Bottom) - r.Top : int64_t(r.Bottom) - seen.Top;
    const int64_t row0 = std::max<int64_t>(0, fromBase0 / h);
    const int64_t row1 = std::min<int64_t>((height + h - 1) / h, (fromBase1 + h - 1) / h);
    for (int64_t k = row0; k < row1; ++k) {
      const int64_t y = downward ? r.Top + k * h : r.Bottom - (k + 1) * h;
      for (int64_t c = col0; c < col1; ++c)
        canvas->DrawGraphic(static_cast<int>(r.Left + c * w), static_cast<int>(y), graphic);
    }
  }
  canvas->RemoveClipRegion();
}

void TImageBarSeries::SetupGalleryPreview(bool Enabled) {
  TBarSeries::SetupGalleryPreview(Enabled);
  if (FParentChart) FParentChart->View3DOptions()->SetOrthogonal(true);
  LoadDemoData(2);
}
