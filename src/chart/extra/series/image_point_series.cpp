// Image point and delta point series.
#include "chart/extra/series/image_point_series.h"

#include "chart/core/chart.h"
#include "chart/extra/series/image_bar_series.h"
#include "platform/ui/application/enumnames.h"

// ============================================================================
// TCustomImagePointSeries

ZV_CLASS_IMPL_NOPROPS(TCustomImagePointSeries, TPointSeries)

TCustomImagePointSeries::TCustomImagePointSeries(TComponent* AOwner) : TPointSeries(AOwner) {
  FImagePoint = std::make_unique<TPicture>();
  // Any change to the picture repaints the series, so code that alters it in place needs no redraw
  // call of its own.
  FImagePoint->OnChange = [this](TObject*) { RequestRedraw(); };
}

// The picture is destroyed only after this body, so the handler is cleared first; otherwise a late
// change notice could call RequestRedraw on a series already being torn down.
TCustomImagePointSeries::~TCustomImagePointSeries() { FImagePoint->OnChange = nullptr; }

// Width and height are tested separately, so an empty picture leaves the pointer at its former
// size and the plain pointer still has one to draw with.
void TCustomImagePointSeries::SizePointerToPicture() {
  if (FImagePoint->Width() > 0) FPointer->StoreHorizSize(FImagePoint->Width());
  if (FImagePoint->Height() > 0) FPointer->StoreVertSize(FImagePoint->Height());
}

// Sizing must follow the copy because it reads FImagePoint, not Value.
void TCustomImagePointSeries::SetImagePoint(TPicture* Value) {
  FImagePoint->Assign(Value);
  SizePointerToPicture();
  RequestRedraw();
}

void TCustomImagePointSeries::PaintPointer(int X, int Y, int Index, TColor Color) {
  TGraphic* graphic = FImagePoint->Graphic();
  if (!FParentChart || !graphic || graphic->Empty()) {
    TPointSeries::PaintPointer(X, Y, Index, Color);
    return;
  }
  // The handler receives FImagePoint itself, so a picture it sets stays for later points until
  // something replaces it. The pointer is not resized afterwards: the new picture is fitted to the
  // size already stored.
  if (OnGetImage) OnGetImage(this, Index, FImagePoint.get());
  // Fetched again because the handler may have replaced or removed the graphic, which would leave
  // the earlier pointer stale.
  graphic = FImagePoint->Graphic();
  if (!graphic) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int h = FPointer->HorizSize(), v = FPointer->VertSize();
  // Halves are whole-number divisions: with X = 100, a width of 32 spans 84 to 116, and a width of
  // 15 spans 93 to 108.
  TRect r = Bounds(X - h / 2, Y - v / 2, h, v);
  graphic->SetTransparent(FImageTransparent);
  r = canvas->ProjectRectAtDepth(r, StartZ);
  // Compared after projection, since that can change the size; a rectangle still at the picture's
  // own size is drawn without scaling.
  if (r.Right - r.Left == graphic->Width() && r.Bottom - r.Top == graphic->Height())
    canvas->DrawGraphic(r.Left, r.Top, graphic);
  else canvas->StretchDraw(r, graphic);
}

void TCustomImagePointSeries::SetupGalleryPreview(bool Enabled) {
  TPointSeries::SetupGalleryPreview(Enabled);
  if (FParentChart) FParentChart->View3DOptions()->SetOrthogonal(true);
}

// ============================================================================
// TImagePointSeries

ZV_CLASS_IMPL(TImagePointSeries, TCustomImagePointSeries)

void TImagePointSeries::DeclareProperties(TClassInfo& c) {
  using S = TImagePointSeries;
  c.Object<S, TPicture>("ImagePoint", &S::ImagePoint, &S::SetImagePoint);
  c.Boolean<S>("ImageTransparent", &S::ImageTransparent, &S::SetImageTransparent, true);
  c.Method<S, TGetImageEvent>(
      "OnGetImage", [](S* s) { return s->OnGetImage; }, [](S* s, const TGetImageEvent& e) { s->OnGetImage = e; });
}

TImagePointSeries::TImagePointSeries(TComponent* AOwner) : TCustomImagePointSeries(AOwner) {
  // If the resource is not found the picture stays empty, the pointer keeps its size, and
  // PaintPointer falls back to the plain pointer.
  LoadPictureResource(FImagePoint.get(), "GrafDefaultImage");
  // The base class starts with false; this must agree with the default of true declared for
  // ImageTransparent above.
  FImageTransparent = true;
  SizePointerToPicture();
}

// The picture is copied into the new series, so the caller keeps its own.
TImagePointSeries* TImagePointSeries::CreateWithPicture(TComponent* AOwner, TPicture* Picture) {
  auto* s = new TImagePointSeries(AOwner);
  s->SetImagePoint(Picture);
  return s;
}

// ============================================================================
// TDeltaPointSeries

const TEnumInfo& DeltaImageStyleEnumInfo() { return EnumNamesOf<TDeltaImageStyle>(); }

ZV_CLASS_IMPL(TDeltaPointSeries, TCustomImagePointSeries)

void TDeltaPointSeries::DeclareProperties(TClassInfo& c) {
  using S = TDeltaPointSeries;
  c.Object<S, TPicture>("EqualImage", &S::EqualImage, &S::SetEqualImage);
  c.Object<S, TPicture>("GreaterImage", &S::GreaterImage, &S::SetGreaterImage);
  c.Enum<S>("ImageStyle", DeltaImageStyleEnumInfo(), &S::ImageStyle, &S::SetImageStyle, disSmiles);
  c.Boolean<S>("ImageTransparent", &S::ImageTransparent, &S::SetImageTransparent, false);
  c.Object<S, TPicture>("LowerImage", &S::LowerImage, &S::SetLowerImage);
  c.Method<S, TGetImageEvent>(
      "OnGetImage", [](S* s) { return s->OnGetImage; }, [](S* s, const TGetImageEvent& e) { s->OnGetImage = e; });
}

TDeltaPointSeries::TDeltaPointSeries(TComponent* AOwner) : TCustomImagePointSeries(AOwner) {
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FEqualImage = std::make_unique<TPicture>();
  FGreaterImage = std::make_unique<TPicture>();
  FLowerImage = std::make_unique<TPicture>();
  // Set to the other style first, because SetImageStyle returns early when the style is unchanged
  // and the three pictures would then never be loaded.
  FImageStyle = disHands;
  SetImageStyle(disSmiles);
  // Attached after the first load, so loading the built-in pictures does not fire these handlers.
  for (TPicture* p : {FEqualImage.get(), FGreaterImage.get(), FLowerImage.get()}) p->OnChange = repaint;
}

// Changing the style overwrites all three pictures, including any assigned through the setters;
// setting the current style again leaves them alone.
void TDeltaPointSeries::SetImageStyle(TDeltaImageStyle Value) {
  if (FImageStyle == Value) return;
  FImageStyle = Value;
  // The suffix completes the resource names: disHands loads GrafEqualHand, GrafGreaterHand and
  // GrafLowerHand.
  const std::string kind = Value == disHands ? "Hand" : "Smile";
  LoadPictureResource(FEqualImage.get(), "GrafEqual" + kind);
  LoadPictureResource(FGreaterImage.get(), "GrafGreater" + kind);
  LoadPictureResource(FLowerImage.get(), "GrafLower" + kind);
  RequestRedraw();
}

// Values 5, 8, 8, 3 give equal, greater, equal, lower: the first point has nothing before it, and
// the comparison is exact, with no tolerance.
TPicture* TDeltaPointSeries::DeltaPicture(int Index) const {
  if (Index <= 0) return FEqualImage.get();
  const double v = ValueAt(MainList(), Index), prev = ValueAt(MainList(), Index - 1);
  if (v > prev) return FGreaterImage.get();
  if (v == prev) return FEqualImage.get();
  return FLowerImage.get();
}

void TDeltaPointSeries::PaintPointer(int X, int Y, int Index, TColor Color) {
  // The base class paints from FImagePoint, so the chosen picture is copied there for each point;
  // an OnGetImage handler then changes that copy and not the three originals. Sizing is repeated
  // because the three may differ in size.
  FImagePoint->Assign(DeltaPicture(Index));
  SizePointerToPicture();
  TCustomImagePointSeries::PaintPointer(X, Y, Index, Color);
}
