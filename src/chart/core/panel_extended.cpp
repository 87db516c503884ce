// The extended panel: zoom and panning settings, background gradient, back
// image and the panel background.
#include <cstdint>

#include "chart/core/panel.h"
#include "chart/core/utilities.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"
#include "platform/ui/exchange/streaming.h"

// Holds a chart panel's settings for zooming, panning, gradient and back image, publishes them for
// streaming, and paints the background with them. The zoom settings exist as long as the panel
// does, while the gradient, the back image and the zoom's pen and brush are made when first asked
// for. Setters copy into the panel's own objects, and changes to the gradient or back image come
// back through HandleChange. PaintBackground runs the painting: shadow, FillBackgroundRect,
// DrawBackImage, then border and bevels. DrawZoomFrame works apart from that and combines its
// frame with the pixels already there.
const TEnumInfo& GrafZoomDirectionEnumInfo() { return EnumNamesOf<TGrafZoomDirection>(); }

const TEnumInfo& PanningModeEnumInfo() { return EnumNamesOf<TPanningMode>(); }

const TEnumInfo& GrafBackImageModeEnumInfo() { return EnumNamesOf<TGrafBackImageMode>(); }

// ---- Zoom pen, brush and settings ----------------------------------------------

namespace {

// The zoom pen and brush stream as chart pen and brush with their own
// defaults (a white pen; a white, clear brush).
void RegisterZoomAttributeClasses() {
  // The initialiser of a function's static runs once, so each pen or brush constructor can call
  // this function and pay for the registration only the first time.
  static const bool done = [] {
    RegisterGrafAttributeClasses();
    // The samples must be of the base types. A TGrafZoomPen here would call this function again
    // from its constructor while done is still being initialised, which C++ leaves undefined.
    static const TChartPen pen;
    static const TChartBrush brush;
    RegisterForeignClass<TGrafZoomPen>("TGrafZoomPen", GetClassInfo(&pen), [](TClassInfo& c) {
      c.Integer<TChartPen>("Color", &TChartPen::Color, &TChartPen::SetColor)
          .WithIdents(&ColorIdents())
          .WithStored([](TObject* o) {
            // The colour is compared with the pen's own DefaultColor field, not with a constant
            // declared here as for the brush.
            auto* p = static_cast<TGrafZoomPen*>(o);
            return p->Color() != p->DefaultColor;
          });
    });
    RegisterForeignClass<TGrafZoomBrush>("TGrafZoomBrush", GetClassInfo(&brush), [](TClassInfo& c) {
      // These two defaults repeat what the TGrafZoomBrush constructor sets. Change them together,
      // or a brush left at its defaults may not read back as it was.
      c.Integer<TChartBrush>("Color", &TChartBrush::Color, &TChartBrush::SetColor, clWhite).WithIdents(&ColorIdents());
      c.Enum<TChartBrush>("Style", BrushStyleEnumInfo(), &TChartBrush::Style, &TChartBrush::SetStyle, bsClear);
    });
    return true;
  }();
  (void)done;
}

}  // namespace

TGrafZoomPen::TGrafZoomPen() {
  RegisterZoomAttributeClasses();
  SetColor(clWhite);
}

TGrafZoomBrush::TGrafZoomBrush() {
  RegisterZoomAttributeClasses();
  SetColor(clWhite);
  SetStyle(bsClear);
}

ZV_CLASS_IMPL(TGrafZoom, TZoomPanning)

void TGrafZoom::DeclareProperties(TClassInfo& c) {
  using Z = TGrafZoom;
  c.Boolean<Z>("Allow", &Z::Allow, &Z::SetAllow, true);
  c.Boolean<Z>("Animated", &Z::Animated, &Z::SetAnimated, false);
  c.Integer<Z>("AnimatedSteps", &Z::AnimatedSteps, &Z::SetAnimatedSteps, 8);
  // Pen and brush are made on first use; one never made keeps its defaults.
  c.Object<Z, TChartBrush>("Brush", &Z::Brush, &Z::SetBrush).WithStored([](TObject* o) {
    return static_cast<Z*>(o)->HasBrush();
  });
  c.Enum<Z>("Direction", GrafZoomDirectionEnumInfo(), &Z::Direction, &Z::SetDirection, tzdBoth);
  // The shift keys travel as the bits of the set; the default 0 is the empty set, meaning no key.
  c.Set<Z>(
      "KeyShift", ShiftStateEnumInfo(), [](Z* z) { return z->KeyShift().Bits(); },
      [](Z* z, uint64_t bits) { z->SetKeyShift(TShiftState::FromBits(bits)); }, 0);
  c.Integer<Z>("MinimumPixels", &Z::MinimumPixels, &Z::SetMinimumPixels, 16);
  c.Enum<Z>("MouseButton", MouseButtonEnumInfo(), &Z::MouseButton, &Z::SetMouseButton, mbLeft);
  c.Object<Z, TChartPen>("Pen", &Z::Pen, &Z::SetPen).WithStored([](TObject* o) {
    return static_cast<Z*>(o)->HasPen();
  });
  c.Boolean<Z>("UpLeftZooms", &Z::UpLeftZooms, &Z::SetUpLeftZooms, false);
}

TGrafZoom::~TGrafZoom() = default;

// A source that is null or not a TGrafZoom is ignored without an error, and so is the object
// itself.
void TGrafZoom::Assign(TPersistent* Source) {
  auto* z = dynamic_cast<TGrafZoom*>(Source);
  if (!z || z == this) return;
  FAllow = z->FAllow;
  FAnimated = z->FAnimated;
  FAnimatedSteps = z->FAnimatedSteps;
  // Passes the raw pointer instead of calling Brush(), which would make a brush in the source.
  // When the source has none, SetBrush gets null and drops ours, so both are back at the defaults.
  SetBrush(z->FBrush.get());
  FDirection = z->FDirection;
  FKeyShift = z->FKeyShift;
  FMouseButton = z->FMouseButton;
  SetPen(z->FPen.get());
}

// The zoom owns the brush. A pointer kept by a caller dangles once SetBrush(nullptr) has run,
// which also happens in an Assign from a zoom without a brush. To find out whether there is one,
// ask HasBrush, since this call makes it.
TGrafZoomBrush* TGrafZoom::Brush() {
  if (!FBrush) FBrush = std::make_unique<TGrafZoomBrush>();
  return FBrush.get();
}

// Null deletes the brush; another brush is copied into our own, made now if needed, and stays the
// caller's. Passing our own brush changes nothing.
void TGrafZoom::SetBrush(TChartBrush* Value) {
  if (!Value) FBrush.reset();
  else if (Value != FBrush.get()) Brush()->Assign(Value);
}

TGrafZoomPen* TGrafZoom::Pen() {
  if (!FPen) FPen = std::make_unique<TGrafZoomPen>();
  return FPen.get();
}

// Follows the same rules as SetBrush: null deletes, anything else is copied, and our own pen is
// left alone.
void TGrafZoom::SetPen(TChartPen* Value) {
  if (!Value) FPen.reset();
  else if (Value != FPen.get()) Pen()->Assign(Value);
}

// ---- Back image --------------------------------------------------------------------

namespace {

void RegisterBackImageClass() {
  static const bool done = [] {
    // A plain TPicture serves as the sample, because constructing a TBackImage here would come
    // back into this function before done is set.
    static const TPicture picture;
    RegisterForeignClass<TBackImage>("TBackImage", GetClassInfo(&picture), [](TClassInfo& c) {
      using B = TBackImage;
      c.Boolean<B>("Inside", &B::Inside, &B::SetInside, false);
      c.Integer<B>("Left", &B::Left, &B::SetLeft, 0);
      c.Enum<B>("Mode", GrafBackImageModeEnumInfo(), &B::Mode, &B::SetMode, pbmStretch);
      c.Integer<B>("Top", &B::Top, &B::SetTop, 0);
    });
    return true;
  }();
  (void)done;
}

}  // namespace

TBackImage::TBackImage() { RegisterBackImageClass(); }

// Placement is copied only from another back image. Given a plain picture, this one takes the new
// graphic and keeps its own Inside, Left, Mode and Top.
void TBackImage::Assign(const TPicture* Source) {
  if (Source == this) return;
  if (auto* b = dynamic_cast<const TBackImage*>(Source)) {
    // The fields are written directly, so SettingChanged does not run for each of them while the
    // old graphic is still in place.
    FInside = b->FInside;
    FLeft = b->FLeft;
    FMode = b->FMode;
    FTop = b->FTop;
  }
  TPicture::Assign(Source);
}

// Reports a changed placement through the picture's own OnChange, so the panel hears of a new Left
// or Mode the same way as of a new graphic.
void TBackImage::SettingChanged() {
  if (OnChange) OnChange(this);
}

// As in the three setters below, an equal value returns early and causes no change notice.
void TBackImage::SetInside(bool Value) {
  if (FInside == Value) return;
  FInside = Value;
  SettingChanged();
}

void TBackImage::SetLeft(int Value) {
  if (FLeft == Value) return;
  FLeft = Value;
  SettingChanged();
}

void TBackImage::SetMode(TGrafBackImageMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  SettingChanged();
}

void TBackImage::SetTop(int Value) {
  if (FTop == Value) return;
  FTop = Value;
  SettingChanged();
}

// ---- Extended panel ------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TCustomGrafPanelExtended, TCustomGrafPanel)

void TCustomGrafPanelExtended::PublishExtendedProperties(TClassInfo& c) {
  using P = TCustomGrafPanelExtended;
  c.Enum<P>("AllowPanning", PanningModeEnumInfo(), &P::AllowPanning, &P::SetAllowPanning, pmBoth);
  // The back image is made on first use; writing a panel makes none. It
  // comes before the three settings below, so that its picture is there
  // when they are read.
  auto hasBackImage = [](TObject* o) { return static_cast<P*>(o)->HasBackImage(); };
  c.Object<P, TPicture>("BackImage", &P::BackImage, &P::SetBackImage).WithStored(hasBackImage);
  c.Boolean<P>("BackImageInside", &P::BackImageInside, &P::SetBackImageInside, false);
  // The getter BackImageMode makes the back image, so HasBackImage is asked first; otherwise
  // writing a panel would leave it with an image it never had.
  c.Enum<P>("BackImageMode", GrafBackImageModeEnumInfo(), &P::BackImageMode, &P::SetBackImageMode, pbmStretch)
      .WithStored(hasBackImage);
  c.Boolean<P>("BackImageTransp", &P::BackImageTransp, &P::SetBackImageTransp, false);
  c.Object<P, TCustomGrafGradient>("Gradient", &P::Gradient, &P::SetGradient);
  c.Object<P, TGrafZoom>("Zoom", &P::Zoom, &P::SetZoom);
  // The member pointer is captured by value in both accessors, because they outlive this call; c
  // is captured by reference and used only during it.
  auto event = [&c](const char* name, TNotifyEvent P::*field) {
    c.Method<P, TNotifyEvent>(
        name, [field](P* p) { return p->*field; }, [field](P* p, const TNotifyEvent& e) { p->*field = e; });
  };
  event("OnAfterDraw", &P::OnAfterDraw);
  event("OnScroll", &P::OnScroll);
  event("OnUndoZoom", &P::OnUndoZoom);
  event("OnZoom", &P::OnZoom);
}

TCustomGrafPanelExtended::TCustomGrafPanelExtended(TComponent* AOwner)
    : TCustomGrafPanel(AOwner), FZoom(std::make_unique<TGrafZoom>()) {}

// Destroying comes first, so the panel is already marked as going away while its parts are freed.
TCustomGrafPanelExtended::~TCustomGrafPanelExtended() {
  Destroying();
  FZoom.reset();
  FGradient.reset();
  FBackImage.reset();
}

// The change callback captures this, which holds because the panel owns the gradient and frees it
// in its destructor.
TGrafGradient* TCustomGrafPanelExtended::Gradient() {
  if (!FGradient) FGradient = std::make_unique<TGrafGradient>([this](TObject* Sender) { HandleChange(Sender); });
  return FGradient.get();
}

// Null removes the gradient, and the repaint must be asked for here because no gradient is left to
// report the change. Another gradient is copied, and the caller keeps it.
void TCustomGrafPanelExtended::SetGradient(TCustomGrafGradient* Value) {
  if (!Value) {
    FGradient.reset();
    Invalidate();
  } else if (Value != FGradient.get()) {
    Gradient()->Assign(Value);
  }
}

// FZoom itself is not replaced, so pointers to it stay good for the panel's life. A null Value is
// ignored by TGrafZoom::Assign.
void TCustomGrafPanelExtended::SetZoom(TGrafZoom* Value) { FZoom->Assign(Value); }

// Makes the image on first use and connects it to the panel. Code that only wants to know whether
// a picture is there should use BackImageAssigned, which makes nothing.
TBackImage* TCustomGrafPanelExtended::BackImage() {
  if (!FBackImage) {
    FBackImage = std::make_unique<TBackImage>();
    FBackImage->OnChange = [this](TObject* Sender) { HandleChange(Sender); };
  }
  return FBackImage.get();
}

// Works as SetGradient does: null deletes and repaints, another picture is copied, and our own is
// left alone.
void TCustomGrafPanelExtended::SetBackImage(const TPicture* Value) {
  if (!Value) {
    FBackImage.reset();
    Invalidate();
  } else if (Value != FBackImage.get()) {
    BackImage()->Assign(Value);
  }
}

// True only for a graphic with content: the image object can exist without one, for instance after
// only its mode was set.
bool TCustomGrafPanelExtended::BackImageAssigned() const {
  return FBackImage && FBackImage->Graphic() && !FBackImage->Graphic()->Empty();
}

// Reports false while there is no picture, even if Inside was set on the image; the setting is
// kept and shows once a picture is assigned.
bool TCustomGrafPanelExtended::BackImageInside() const { return BackImageAssigned() && FBackImage->Inside(); }

void TCustomGrafPanelExtended::SetBackImageInside(bool Value) { BackImage()->SetInside(Value); }

TGrafBackImageMode TCustomGrafPanelExtended::BackImageMode() { return BackImage()->Mode(); }

void TCustomGrafPanelExtended::SetBackImageMode(TGrafBackImageMode Value) { BackImage()->SetMode(Value); }

bool TCustomGrafPanelExtended::BackImageTransp() const {
  return FBackImage && FBackImage->Graphic() && FBackImage->Graphic()->Transparent();
}

// Transparency belongs to the graphic, not to the back image, so without a graphic the value is
// dropped. Assign the picture first, then set this.
void TCustomGrafPanelExtended::SetBackImageTransp(bool Value) {
  if (!FBackImage || !FBackImage->Graphic()) return;
  if (FBackImage->Graphic()->Transparent() == Value) return;
  FBackImage->Graphic()->SetTransparent(Value);
  Invalidate();
}

// The handler runs before ZoomedIn is cleared, so it still sees the state being undone.
void TCustomGrafPanelExtended::RevertZoom() {
  if (OnUndoZoom) OnUndoZoom(this);
  Invalidate();
  ZoomedIn = false;
}

// ---- Background ----------------------------------------------------------------------

void TCustomGrafPanelExtended::FillBackgroundRect(const TRect& R) {
  TCanvas3D* canvas = PanelCanvas();
  canvas->SuspendRotation();
  // A visible gradient wins over the plain colour and is drawn on paper too; PrintPanelBackground
  // holds back only the plain colour. With clNone and no gradient nothing is painted, and what was
  // there stays.
  if (FGradient && FGradient->Visible()) {
    FGradient->DrawInRect(canvas, R, 0);
  } else if ((!IsPrinting || PrintPanelBackground) && Color() != clNone) {
    canvas->CanvasBrush()->SetColor(Color());
    canvas->CanvasBrush()->SetStyle(bsSolid);
    canvas->EraseBackground(R);
  }
  canvas->ResumeRotation();
}

void TCustomGrafPanelExtended::PaintBackground(const TRect& R) {
  TCanvas3D* canvas = PanelCanvas();
  // Rotation is off for the whole background. FillBackgroundRect suspends and resumes it again
  // inside this pair, so the calls nest.
  canvas->SuspendRotation();
  TRect r = R;
  if (Shadow()->LargerSize() > 0) {
    // The corner the shadow leaves uncovered shows the parent's colour.
    canvas->CanvasBrush()->SetColor(Parent() ? Parent()->Color() : Color());
    canvas->CanvasBrush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    // The panel proper gives up the room its shadow takes: with a shadow of 4 by 4, a rectangle
    // 200 by 100 leaves 196 by 96 for everything painted below.
    r.Right -= Shadow()->HorizSize();
    r.Bottom -= Shadow()->VertSize();
    Shadow()->DrawRectShadow(canvas, r);
  }
  FillBackgroundRect(r);
  // An image marked Inside is left out here. Border and bevels come after it, so it cannot cover
  // them.
  if (BackImageAssigned() && !FBackImage->Inside()) DrawBackImage(r, 0);
  PaintBorderAndBevels(r);
  canvas->ResumeRotation();
}

// Draws the picture over R at depth Z, where 0 is flat. Stretching returns early; tiling and the
// two placed modes share the clipping and the projected rectangle set up below.
void TCustomGrafPanelExtended::DrawBackImage(const TRect& R, int Z) {
  if (!BackImageAssigned()) return;
  TGraphic* graphic = FBackImage->Graphic();
  TCanvas3D* canvas = PanelCanvas();
  const bool orthogonal = !View3D() || View3DOptions()->Orthogonal();
  if (FBackImage->Mode() == pbmStretch) {
    // Under an orthogonal view a rectangle at depth is still a rectangle, so projecting R and
    // stretching into it is enough. Otherwise the canvas has to place the picture at its depth.
    if (Z < 1) canvas->StretchDraw(R, graphic);
    else if (orthogonal) canvas->StretchDraw(canvas->ProjectRectAtDepth(R, Z), graphic);
    else canvas->DrawGraphicAtDepth(R, graphic, Z);
    return;
  }
  const bool clip = ClippingAllowed();
  if (clip) {
    if (Z != 0) canvas->ClipCube(R, 0, DepthExtentX);
    else canvas->ClipToRect(R);
  }
  TRect r = R;
  if (Z > 0 && orthogonal) {
    r = canvas->ProjectRectAtDepth(R, Z);
    if (!View3D()) ++r.Top;
  }
  // Implies a 3D view, since a flat one counts as orthogonal above.
  const bool atDepth = Z > 0 && !orthogonal;
  const int w = r.Width(), h = r.Height();
  const int iw = graphic->Width(), ih = graphic->Height();
  if (FBackImage->Mode() == pbmTile) {
    // A tile without width or height would keep the loops below from advancing, and would divide
    // by zero.
    if (iw > 0 && ih > 0) {
      // Flat, only the tiles that meet the device: a picture tiled over far
      // more than the device costs no more than the device.
      int64_t x0 = 0, y0 = 0, x1 = w, y1 = h;
      TRect seen;
      if (TCanvas* device = canvas->BoundCanvas(); device && !atDepth) {
        if (!IntersectRect(seen, r, device->ClipRect())) x1 = y1 = 0;
        else {
          // Rounds down to a whole tile, so the pattern stays anchored at r.Left: with r.Left at
          // -1000, the visible part starting at 0 and tiles 300 wide, x0 is 900 and the first tile
          // lands at -100. The 64-bit arithmetic keeps the difference of far apart edges from
          // overflowing.
          x0 = (int64_t{seen.Left} - r.Left) / iw * iw;
          y0 = (int64_t{seen.Top} - r.Top) / ih * ih;
          x1 = int64_t{seen.Right} - r.Left;
          y1 = int64_t{seen.Bottom} - r.Top;
        }
      }
      for (int64_t y = y0; y < y1; y += ih)
        for (int64_t x = x0; x < x1; x += iw) {
          const int left = static_cast<int>(r.Left + x), top = static_cast<int>(r.Top + y);
          if (atDepth) canvas->DrawGraphicAtDepth(Bounds(left, top, iw, ih), graphic, Z);
          else canvas->DrawGraphic(left, top, graphic);
        }
    }
  } else {
    // The picture may cover only part of r, so the background is laid under it first.
    FillBackgroundRect(r);
    // Custom mode offsets the picture from the corner; the other centres it. In a width of 200, a
    // picture 100 wide inflates r by -50, which moves its left edge 50 inwards.
    if (FBackImage->Mode() == pbmCustom) r = Bounds(r.Left + FBackImage->Left(), r.Top + FBackImage->Top(), iw, ih);
    else InflateRect(r, (iw - w) / 2, (ih - h) / 2);
    if (atDepth) canvas->DrawGraphicAtDepth(r, graphic, Z);
    else canvas->DrawGraphic(r.Left, r.Top, graphic);
  }
  if (clip) canvas->RemoveClipRegion();
}

void TCustomGrafPanelExtended::DrawZoomFrame() {
  TCanvas3D* canvas = PanelCanvas();
  const TColor back = static_cast<TColor>(ColorToRGB(GetPanelColor()));
  // The complement of the panel colour, used to cancel that colour out of the pen mode below.
  const TColor invert = 0xFFFFFF - back;
  if (FZoom->HasBrush()) {
    TGrafZoomBrush* brush = FZoom->Brush();
    ApplyBrushColors(static_cast<TColor>(ColorToRGB(brush->Color())) ^ invert, brush, back);
  } else {
    canvas->CanvasBrush()->SetStyle(bsClear);
  }
  TGrafZoomPen* pen = FZoom->Pen();
  // This mode leaves the complement of pen xor pixel, so drawing the same frame a second time
  // restores the pixels.
  pen->SetMode(pmNotXor);
  TColor shown = static_cast<TColor>(ColorToRGB(pen->Color()));
  // A frame in the panel's own colour (the white pen on a white chart) would
  // leave every pixel as it was: it inverts what it crosses instead.
  if (shown == back) shown = invert;
  // Over the panel colour this gives exactly shown, as back xor invert is all ones. On white,
  // invert is 0, and a pen of 0x0000FF leaves 0x0000FF. When shown is invert the pen becomes 0,
  // which turns each pixel into its complement.
  canvas->ApplyPenWithColor(pen, shown ^ invert);
  if (!FZoom->HasBrush() || FZoom->Brush()->Style() == bsClear) canvas->SetBackgroundMode(TRANSPARENT);
  canvas->Rectangle(FZoom->StartX, FZoom->StartY, FZoom->EndX, FZoom->EndY);
}

// ---- Assignment and streaming -----------------------------------------------------------

void TCustomGrafPanelExtended::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TCustomGrafPanelExtended*>(Source)) {
    // Passes the raw pointers, so parts the source never made are not made by copying, and are
    // removed here. Assigning a panel to itself passes each setter its own object, which it
    // ignores.
    SetBackImage(p->FBackImage.get());
    SetGradient(p->FGradient.get());
    FAllowPanning = p->FAllowPanning;
    SetZoom(p->Zoom());
  }
  TCustomGrafPanel::Assign(Source);
}

void TCustomGrafPanelExtended::DefineProperties(TFiler* Filer) {
  // The three old names below have a reader but no writer, so they are accepted from a stream and
  // not written again.
  TCustomGrafPanel::DefineProperties(Filer);
  // Streams from before these settings moved into Zoom.
  Filer->DefineProperty(
      "AllowZoom", [this](TReader* R) { FZoom->SetAllow(R->ReadBoolean()); }, nullptr, false);
  Filer->DefineProperty(
      "AnimatedZoom", [this](TReader* R) { FZoom->SetAnimated(R->ReadBoolean()); }, nullptr, false);
  Filer->DefineProperty(
      "AnimatedZoomSteps", [this](TReader* R) { FZoom->SetAnimatedSteps(R->ReadInteger()); }, nullptr, false);
  const TRect standard{15, 15, 15, 15};
  Filer->DefineProperty(
      "PrintMargins",
      [this](TReader* R) {
        R->ReadListBegin();
        // Read into a local, so a failure halfway leaves PrintMargins untouched. The order left,
        // top, right, bottom must match the writer.
        TRect m;
        m.Left = R->ReadInteger();
        m.Top = R->ReadInteger();
        m.Right = R->ReadInteger();
        m.Bottom = R->ReadInteger();
        R->ReadListEnd();
        PrintMargins = m;
      },
      [this](TWriter* W) {
        W->WriteListBegin();
        W->WriteInteger(PrintMargins.Left);
        W->WriteInteger(PrintMargins.Top);
        W->WriteInteger(PrintMargins.Right);
        W->WriteInteger(PrintMargins.Bottom);
        W->WriteListEnd();
      },
      !(PrintMargins == standard));
}
