// The chart's framed shapes: a rectangle filled, framed, shadowed, bevelled and rotated on the 3D canvas.
#include "chart/core/shapes.h"

#include <algorithm>
#include <cmath>

#include "chart/core/utilities.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/exchange/streaming.h"

// Paints a rectangle, upright or turned, in layers on the panel's 3D canvas: shadow, gradient or
// brush fill, outline, bevel, with the whole blended when the shape has a transparency. A changed
// setting leads to a repaint of the panel, either directly through Repaint, through the panel's
// own change methods, or through the handler that ChangeHandler gives to the owned parts. Without
// a panel the settings are still kept, but nothing is repainted or drawn. PaintRotated leads the
// drawing, and RotatedCorners gives the outline, the gradient and the blended area the same four
// points. Shadow and gradient may be absent, so painting tests both first.
const TEnumInfo& ChartObjectShapeStyleEnumInfo() { return EnumNamesOf<TChartObjectShapeStyle>(); }

const TEnumInfo& TextFormatEnumInfo() { return EnumNamesOf<TTextFormat>(); }

// ---- Brush and pen ------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TGrafCustomShapeBrushPen, TPersistent)

TGrafCustomShapeBrushPen::TGrafCustomShapeBrushPen(TCustomGrafPanel* Panel)
    : TGrafCustomShapeBrushPen(Panel, nullptr) {}

// The panel comes first so that a change reported while the parts are being set up already finds
// it. AttachToPanel is virtual, but during construction this class's own version runs, not a
// descendant's override. A null Brush gives a plain TChartBrush; a given one is taken over and its
// OnChange replaced.
TGrafCustomShapeBrushPen::TGrafCustomShapeBrushPen(TCustomGrafPanel* Panel, std::unique_ptr<TChartBrush> Brush) {
  AttachToPanel(Panel);
  FBrush = Brush ? std::move(Brush) : std::make_unique<TChartBrush>();
  FBrush->OnChange = ChangeHandler();
  FPen = std::make_unique<TChartPen>(ChangeHandler());
}

TGrafCustomShapeBrushPen::~TGrafCustomShapeBrushPen() = default;

// The handler captures the bare this pointer, so it must not be called once the shape is gone. It
// goes through the virtual ShapeChanged, which lets a descendant react to its parts in its own
// way.
TNotifyEvent TGrafCustomShapeBrushPen::ChangeHandler() {
  return [this](TObject* Sender) { ShapeChanged(Sender); };
}

void TGrafCustomShapeBrushPen::ShapeChanged(TObject*) { Repaint(); }

void TGrafCustomShapeBrushPen::Repaint() {
  if (FParentPanel) FParentPanel->Invalidate();
}

void TGrafCustomShapeBrushPen::SetBrush(TChartBrush* Value) { FBrush->Assign(Value); }
void TGrafCustomShapeBrushPen::SetPen(TChartPen* Value) { FPen->Assign(Value); }

// With a panel, storing the value is left wholly to ChangeBoolean, since nothing here writes
// FVisible afterwards. Without one the field is set directly.
void TGrafCustomShapeBrushPen::SetVisible(bool Value) {
  if (FParentPanel) FParentPanel->ChangeBoolean(FVisible, Value);
  else FVisible = Value;
}

void TGrafCustomShapeBrushPen::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TGrafCustomShapeBrushPen*>(Source);
  // A null Source also fails the cast and ends up in TPersistent::Assign.
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  if (s == this) return;
  SetBrush(s->Brush());
  SetPen(s->Pen());
  SetVisible(s->Visible());
}

// ---- Shapes ---------------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TGrafCustomShape, TGrafCustomShapeBrushPen)

TGrafCustomShape::TGrafCustomShape(TCustomGrafPanel* Panel) : TGrafCustomShapeBrushPen(Panel) {
  FShadow = std::make_unique<TGrafShadow>(ChangeHandler());
  SetShadowDefaults(FShadow.get());
  FFont = std::make_unique<TGrafFont>(ChangeHandler());
}

// Shadow, font and gradient go in this order; left to the language, the reverse order of
// declaration would free the gradient first. The brush and pen of the base class outlive them.
TGrafCustomShape::~TGrafCustomShape() {
  FShadow.reset();
  FFont.reset();
  FGradient.reset();
}

void TGrafCustomShape::SetShadowDefaults(TGrafShadow* AShadow) {
  if (!AShadow) return;
  AShadow->SetColor(clBlack);
  AShadow->SetUniformSize(3);
  // Value and default are set in pairs. Changing only one of them would make a fresh shadow differ
  // from its own default.
  AShadow->ColorDefault = clBlack;
  AShadow->SizeDefault = 3;
}

std::unique_ptr<TGrafGradient> TGrafCustomShape::CreateGradient() { return std::make_unique<TGrafGradient>(); }

// Asking for the gradient creates it, so use HasGradient to test for one. CreateGradient attaches
// no handler; that happens here, also for a descendant's gradient class.
TGrafGradient* TGrafCustomShape::Gradient() {
  if (!FGradient) {
    FGradient = CreateGradient();
    FGradient->OnChange = ChangeHandler();
  }
  return FGradient.get();
}

// Nil repaints only if there was a gradient to free, and passing the shape's own gradient does
// nothing. When copying, Gradient() first makes a missing object with its handler attached, so
// changes made by Assign can be reported.
void TGrafCustomShape::SetGradient(TCustomGrafGradient* Value) {
  if (!Value) {
    if (!FGradient) return;
    FGradient.reset();
    Repaint();
  } else if (Value != FGradient.get()) {
    Gradient()->Assign(Value);
  }
}

void TGrafCustomShape::SetShadow(TGrafShadow* Value) {
  if (!Value) {
    if (!FShadow) return;
    FShadow.reset();
    Repaint();
    return;
  }
  if (Value == FShadow.get()) return;
  // A shadow removed earlier is made again with the defaults before the copy. Outside construction
  // the virtual call reaches a descendant's SetShadowDefaults.
  if (!FShadow) {
    FShadow = std::make_unique<TGrafShadow>(ChangeHandler());
    SetShadowDefaults(FShadow.get());
  }
  FShadow->Assign(Value);
}

void TGrafCustomShape::SetFont(TGrafFont* Value) { FFont->Assign(Value); }

void TGrafCustomShape::SetBevel(TBevelCut Value) {
  // An unchanged value returns before Repaint, so writing a setting back does not invalidate the
  // panel.
  if (FBevel == Value) return;
  FBevel = Value;
  Repaint();
}

void TGrafCustomShape::SetBevelWidth(int Value) {
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Repaint();
}

void TGrafCustomShape::SetColor(TColor Value) {
  if (FParentPanel) FParentPanel->ChangeColor(FColor, Value);
  else FColor = Value;
}

void TGrafCustomShape::SetShapeStyle(TChartObjectShapeStyle Value) {
  if (FShapeStyle == Value) return;
  FShapeStyle = Value;
  Repaint();
}

void TGrafCustomShape::SetTextFormat(TTextFormat Value) {
  if (FTextFormat == Value) return;
  FTextFormat = Value;
  Repaint();
}

void TGrafCustomShape::SetTransparent(bool Value) {
  if (FParentPanel) FParentPanel->ChangeBoolean(FTransparent, Value);
  else FTransparent = Value;
}

void TGrafCustomShape::SetTransparency(TGrafTransparency Value) {
  if (FTransparency == Value) return;
  FTransparency = Value;
  Repaint();
}

// The base copies brush, pen and Visible and deals with foreign sources, so a source that is no
// TGrafCustomShape needs nothing more here. ShapeBox and FTransparentByDefault are not copied.
void TGrafCustomShape::Assign(TPersistent* Source) {
  TGrafCustomShapeBrushPen::Assign(Source);
  auto* s = dynamic_cast<TGrafCustomShape*>(Source);
  if (!s || s == this) return;
  SetBevel(s->FBevel);
  SetBevelWidth(s->FBevelWidth);
  SetColor(s->FColor);
  SetFont(s->FFont.get());
  // Reads the field rather than Gradient(), which would create a gradient in the source. A source
  // without one passes nil, and this shape's gradient is freed too.
  SetGradient(s->FGradient.get());
  SetShapeStyle(s->FShapeStyle);
  SetShadow(s->FShadow.get());
  SetTextFormat(s->FTextFormat);
  SetTransparent(s->FTransparent);
  SetTransparency(s->FTransparency);
}

void TGrafCustomShape::DefineProperties(TFiler* Filer) {
  TGrafCustomShapeBrushPen::DefineProperties(Filer);
  // Streams from before the shadow became an object.
  Filer->DefineProperty(
      "ShadowColor",
      [this](TReader* R) {
        // Black stays in force when the stream holds a colour name that ColorIdents does not know.
        // Names and plain numbers are both accepted.
        TColor color = clBlack;
        if (R->NextValue() == vaIdent) {
          int64_t v = 0;
          const std::string ident = R->ReadIdent();
          if (ColorIdents().FromIdent && ColorIdents().FromIdent(ident, v)) color = static_cast<TColor>(v);
        } else {
          color = R->ReadInteger();
        }
        if (!FShadow) FShadow = std::make_unique<TGrafShadow>(ChangeHandler());
        FShadow->SetColor(color);
      },
      nullptr, false);
  Filer->DefineProperty(
      "ShadowSize",
      [this](TReader* R) {
        const int size = R->ReadInteger();
        if (!FShadow) FShadow = std::make_unique<TGrafShadow>(ChangeHandler());
        FShadow->SetUniformSize(size);
      },
      nullptr, false);
}

// The centre is in whole pixels, halves cut off. For the rectangle (0, 0, 100, 40) it is (50, 20);
// at 90 degrees the left-top corner has dx -50 and dy -20 and lands on (30, 70), and the right-top
// corner lands on (30, -30).
std::array<TPoint, 4> TGrafCustomShape::RotatedCorners(const TRect& R, int Angle) {
  const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  const double a = Angle * 0.017453292519943295;
  const double s = std::sin(a), c = std::cos(a);
  const TPoint corners[4] = {{R.Left, R.Top}, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}};
  std::array<TPoint, 4> result;
  for (int i = 0; i < 4; ++i) {
    const double dx = corners[i].X - cx, dy = corners[i].Y - cy;
    // With Y growing downwards, these signs turn the corner counter-clockwise. Only the offset is
    // rounded, the whole-number centre being added afterwards.
    result[static_cast<size_t>(i)] = {static_cast<int>(Round(dx * c + dy * s)) + cx,
                                      static_cast<int>(Round(-dx * s + dy * c)) + cy};
  }
  return result;
}

// Uses the pen and brush currently set on the canvas, so the caller must apply them first. Rounded
// corners appear only upright on a GDI canvas; a turned shape is a polygon of four straight sides.
void TGrafCustomShape::DrawShapeOutline(TCanvas3D* Canvas, const TRect& R, int Angle, int Z) {
  if (Angle < 1) {
    if (Canvas->RendersWithoutGdi()) Canvas->RectangleWithZ(R, Z);
    else if (FShapeStyle == fosRoundRectangle) Canvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 16, 16);
    else Canvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  } else {
    const std::array<TPoint, 4> p = RotatedCorners(R, Angle);
    Canvas->Polygon(p);
  }
}

void TGrafCustomShape::DrawShadow(TCanvas3D* Canvas, const TRect& R, int Angle, int Z, bool& Reblend) {
  if (Angle == 0 && FShapeStyle == fosRectangle) {
    const bool gdi = !Canvas->RendersWithoutGdi();
    // Suspending and resuming rotation belong together and must stay under the same condition.
    if (gdi) Canvas->SuspendRotation();
    FShadow->DrawRectShadowAtDepth(Canvas, R, Z);
    if (gdi) Canvas->ResumeRotation();
  }
  if (FTransparency <= 0) return;
  int h = FShadow->HorizSize(), v = FShadow->VertSize();
  // A visible frame pushes the shadow out by its pen width: size 3 with a pen of width 1 gives an
  // offset of 4 in both directions. When neither size is positive, the offset stays as it is.
  if (std::max(h, v) > 0 && FPen->Visible()) {
    h += FPen->Width();
    v += FPen->Width();
  }
  // The shadow is a fill without a frame. This overwrites the canvas's pen and brush, so
  // PaintRotated must set both again after the shadow.
  Canvas->CanvasPen()->SetStyle(psClear);
  Canvas->CanvasBrush()->SetColor(FShadow->Color());
  Canvas->CanvasBrush()->SetStyle(bsSolid);
  TRect r = R;
  OffsetRect(r, h, v);
  std::unique_ptr<TGrafBlend> blend;
  if (FShadow->Transparency() > 0) {
    blend = Canvas->BeginBlending(r, FShadow->Transparency());
    // Tells PaintRotated that the canvas now remembers the shadow's transparency instead of the
    // shape's.
    Reblend = true;
  }
  DrawShapeOutline(Canvas, r, Angle, Z);
  if (blend) Canvas->EndBlending(std::move(blend));
}

// Needs a panel and a shape that is not Transparent. Visible is not tested here, so a caller that
// honours it checks it beforehand.
void TGrafCustomShape::PaintRotated(const TRect& R, int Angle, int Z) {
  if (FTransparent || !FParentPanel) return;
  TCanvas3D* canvas = FParentPanel->PanelCanvas();
  std::unique_ptr<TGrafBlend> blend;
  if (FTransparency > 0) {
    // A turned shape reaches outside R, so the blended area is taken from its corners. The
    // temporary array lives until the whole expression ends, which keeps data() valid during the
    // call.
    const TRect area = Angle == 0 ? R : ExclusiveBoundsOfPoints(RotatedCorners(R, Angle).data(), 4);
    blend = canvas->BeginBlending(area, FTransparency);
  }
  bool reblend = false;
  // A clear brush leaves the inside see-through, and then no shadow is drawn.
  if (FShadow && FShadow->LargerSize() != 0 && FBrush->Style() != bsClear) DrawShadow(canvas, R, Angle, Z, reblend);
  if (FGradient && FGradient->Visible()) {
    if (Angle > 0) {
      const std::array<TPoint, 4> p = RotatedCorners(R, Angle);
      if (canvas->RendersWithoutGdi()) FGradient->DrawInQuad3D(canvas, p, Z);
      else FGradient->DrawInQuad(canvas, p);
    } else if (canvas->RendersWithoutGdi()) {
      // The depth holds for this one gradient and is put back to 0 so that later ones do not
      // inherit it.
      canvas->SetGradientDepth(Z);
      FGradient->DrawInRect(canvas, R, 0);
      canvas->SetGradientDepth(0);
    } else {
      // The 16 matches the corner size passed to RoundRect in DrawShapeOutline; change both
      // together, or the fill and the frame no longer follow the same curve.
      FGradient->DrawInRect(canvas, R, FShapeStyle == fosRoundRectangle ? 16 : 0);
    }
    canvas->CanvasBrush()->SetStyle(bsClear);  // the outline only frames now
  } else {
    canvas->ApplyBrush(FBrush.get(), FColor, FBrush->Color());
  }
  // Must come after DrawShadow, which leaves the canvas pen clear.
  canvas->ApplyPenWithColor(FPen.get(), FPen->Color());
  DrawShapeOutline(canvas, R, Angle, Z);
  if (Angle == 0) {
    // PaintBevel works on a copy, so R stays as the caller passed it. Turned shapes get no bevel.
    TRect r = R;
    PaintBevel(canvas, FBevel, r, 0, FBevelWidth);
  }
  if (blend) {
    // A transparent shadow blended on its own in between: the canvas
    // remembers one transparency, so give it the shape's back.
    if (reblend) canvas->BeginBlending(TRect{}, FTransparency).reset();
    canvas->EndBlending(std::move(blend));
  }
}

// ---- The published shape ------------------------------------------------------------------

ZV_CLASS_IMPL(TGrafShape, TGrafCustomShape)

void TGrafShape::DeclareProperties(TClassInfo& c) {
  using S = TGrafShape;
  // The defaults given here equal the initialisers of the fields in the class; change them in both
  // places. TextFormat and Transparency are not declared as properties.
  c.Enum<S>("Bevel", BevelCutEnumInfo(), &S::Bevel, &S::SetBevel, bvNone);
  c.Integer<S>("BevelWidth", &S::BevelWidth, &S::SetBevelWidth, 2);
  c.Integer<S>("Color", &S::Color, &S::SetColor, clWhite).WithIdents(&ColorIdents());
  c.Object<S, TGrafFont>("Font", &S::Font, &S::SetFont);
  // The getter creates a missing gradient, so merely reading this property gives the shape one.
  c.Object<S, TCustomGrafGradient>("Gradient", &S::Gradient, &S::SetGradient);
  c.Object<S, TGrafShadow>("Shadow", &S::Shadow, &S::SetShadow);
  c.Enum<S>("ShapeStyle", ChartObjectShapeStyleEnumInfo(), &S::ShapeStyle, &S::SetShapeStyle, fosRectangle);
  // No fixed default fits, because owners may start a shape transparent. After
  // SetTransparentByDefault(true), a Transparent of true is left out and false is stored.
  c.Boolean<S>("Transparent", &S::Transparent, &S::SetTransparent, std::nullopt).WithStored([](TObject* o) {
    auto* s = static_cast<S*>(o);
    return s->Transparent() != s->TransparentByDefault();
  });
}
