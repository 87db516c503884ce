// Controls painted on their parent: the paint box, shape, image and bevel.
#include "platform/ui/controls/graphicctrls.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application/enumnames.h"

// ---------------------------------------------------------------------------
// TPaintBox

ZV_CLASS_IMPL(TPaintBox, TGraphicControl)

void TPaintBox::DeclareProperties(TClassInfo& c) {
  c.Method<TPaintBox, TNotifyEvent>(
      "OnPaint", [](TPaintBox* o) { return static_cast<bool>(o->OnPaint); },
      [](TPaintBox* o, TNotifyEvent e) { o->OnPaint = std::move(e); });
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
}

// Font and brush colour are set at each paint, so whatever the handler changed last time does not
// carry over. Without a handler nothing is drawn. OnPaint is a plain field, so assigning it does
// not repaint by itself.
void TPaintBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(FFont.get());
  canvas->Brush()->SetColor(FColor);
  if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------
// TShape

ZV_CLASS_IMPL(TShape, TGraphicControl)

void TShape::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& shapes = EnumNamesOf<TShapeType>();
  c.Enum<TShape>("Shape", shapes, &TShape::Shape, &TShape::SetShape, stRectangle);
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 65;
  // SetPen and SetBrush merely assign into these owned objects and rely on the change events for
  // the repaint.
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
  // Cut first, so that no change event reaches the shape while it is being torn down.
  FPen->OnChange = nullptr;
  FBrush->OnChange = nullptr;
}

void TShape::SetShape(TShapeType v) {
  if (FShape == v) return;
  FShape = v;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetPen(FPen.get());
  canvas->SetBrush(FBrush.get());
  // The pen's width stays inside the control: a line of width w is centred
  // on the outline, so the outline sits w/2 in.
  const int pw = FPen->Width();
  // The right and bottom edges passed on are exclusive. With a width of 65 and a pen of 3, x is 1
  // and w is 63, so the right edge is 64: the last outline column is 63 and the pen covers 62 to
  // 64, the control's last three columns.
  int x = pw / 2, y = x;
  int w = FWidth - pw + 1, h = FHeight - pw + 1;
  // A pen of width 0 still draws one pixel. Without this step w would be one more than the
  // control's width; with it the figure equals that of width 1.
  if (pw == 0) {
    --w;
    --h;
  }
  const int s = std::min(w, h);
  // The square kinds take the shorter side and are centred along the longer one: 100 by 60 with a
  // pen of 1 gives s = 60, x = 20, y = 0.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: canvas->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    // The corners follow the shorter side for the oblong kind too: s = 60 gives corner ellipses of
    // 15 by 15.
    case stRoundSquare: canvas->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: canvas->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------------------
// TImage

ZV_CLASS_IMPL(TImage, TGraphicControl)

void TImage::DeclareProperties(TClassInfo& c) {
  c.Boolean<TImage>("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false);
  c.Boolean<TImage>("Center", &TImage::Center, &TImage::SetCenter, false);
  c.Boolean<TImage>("Proportional", &TImage::Proportional, &TImage::SetProportional, false);
  c.Boolean<TImage>("Stretch", &TImage::Stretch, &TImage::SetStretch, false);
  c.Boolean<TImage>("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
  c.Object<TImage, TPicture>("Picture", &TImage::Picture, &TImage::SetPicture);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
  FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() {
  Destroying();
  FPicture->OnChange = nullptr;
  // The handler that Canvas() installs captures this, so it is removed as well. HasCanvas is asked
  // first, so the bitmap's canvas is fetched only if there is one.
  if (auto* b = dynamic_cast<TBitmap*>(FPicture->Graphic()); b && b->HasCanvas()) b->Canvas()->OnChange = nullptr;
}

TCanvas* TImage::Canvas() {
  // Only a picture without any graphic gets a bitmap of the control's size; an existing one keeps
  // its own. The graphic is read again below because the picture has one by then.
  if (!FPicture->Graphic()) {
    // An empty image draws on a bitmap of its own size.
    TBitmap* b = FPicture->Bitmap();
    b->SetSize(FWidth, FHeight);
  }
  auto* bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic());
  if (!bitmap) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  TCanvas* canvas = bitmap->Canvas();
  // Drawing on the bitmap shows on the control.
  if (!canvas->OnChange)
    canvas->OnChange = [this](TObject*) {
      // Paint sets FDrawing, so a change event raised by the painting itself does not ask for yet
      // another paint.
      if (!FDrawing) Invalidate();
    };
  return canvas;
}

TRect TImage::DestRect() const {
  int w = FPicture->Width(), h = FPicture->Height();
  const TRect client = ClientRect();
  const int cw = client.Width(), ch = client.Height();
  // Proportional alone only shrinks: a 50 by 20 picture in a 100 by 100 client keeps its size.
  if (FStretch || (FProportional && (w > cw || h > ch))) {
    // Fits the longer side first and falls back to the other if the result overflows. A 400 by 200
    // picture in a 100 by 40 client becomes 100 by 50, which is too high, so it ends as 80 by 40.
    // The test for positive sizes avoids a division by zero.
    if (FProportional && w > 0 && h > 0) {
      const double aspect = static_cast<double>(w) / h;
      if (w > h) {
        w = cw;
        h = static_cast<int>(cw / aspect);
        if (h > ch) {
          h = ch;
          w = static_cast<int>(ch * aspect);
        }
      } else {
        h = ch;
        w = static_cast<int>(ch * aspect);
        if (w > cw) {
          w = cw;
          h = static_cast<int>(cw / aspect);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  // Offsets turn negative for a picture larger than the client: 150 in 100 starts at -25, so both
  // sides are cropped alike.
  if (FCenter) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  // The bitmap's own canvas may be open on it; drawing it tells nothing.
  FDrawing = true;
  // Clears the flag even if drawing throws. Left set, later drawing on the bitmap's canvas would
  // no longer repaint the control.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FDrawing};
  // The qualified call is needed: TImage::Canvas would return the canvas of the picture's bitmap,
  // not the one the control paints on.
  TGraphicControl::Canvas()->StretchDraw(DestRect(), g);
}

void TImage::PictureChanged() {
  TGraphic* g = FPicture->Graphic();
  // A newly assigned graphic may carry another setting, so the control's own is pushed onto it.
  // The comparison ends the recursion, since on the second entry both agree.
  if (g && g->Transparent() != FTransparent) g->SetTransparent(FTransparent);  // comes back here once
  if (FAutoSize && g && !g->Empty() && (g->Width() != FWidth || g->Height() != FHeight))
    SetBounds(FLeft, FTop, g->Width(), g->Height());
  // Needed even when the size stays the same, since the content may have changed.
  Invalidate();
}

void TImage::SetStretch(bool v) {
  if (FStretch == v) return;
  FStretch = v;
  Invalidate();
}

void TImage::SetCenter(bool v) {
  if (FCenter == v) return;
  FCenter = v;
  Invalidate();
}

void TImage::SetProportional(bool v) {
  if (FProportional == v) return;
  FProportional = v;
  Invalidate();
}

void TImage::SetTransparent(bool v) {
  if (FTransparent == v) return;
  FTransparent = v;
  // Goes through PictureChanged, not just Invalidate, so that the flag also reaches the graphic.
  PictureChanged();
}

void TImage::SetAutoSize(bool v) {
  if (FAutoSize == v) return;
  FAutoSize = v;
  // Switching on resizes to the present picture at once; switching off leaves the size as it is.
  PictureChanged();
}

// ---------------------------------------------------------------------------
// TBevel

ZV_CLASS_IMPL(TBevel, TGraphicControl)

void TBevel::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& shapes = EnumNamesOf<TBevelShape>();
  const TEnumInfo& styles = EnumNamesOf<TBevelStyle>();
  c.Enum<TBevel>("Shape", shapes, &TBevel::Shape, &TBevel::SetShape, bsBox);
  c.Enum<TBevel>("Style", styles, &TBevel::Style, &TBevel::SetStyle, bsLowered);
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 50;
  FHeight = 50;
}

void TBevel::SetShape(TBevelShape v) {
  if (FShape == v) return;
  FShape = v;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  if (FStyle == v) return;
  FStyle = v;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  // Lowered: shadow on the top-left edges, highlight on the bottom-right.
  TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  auto line = [canvas](TColor color, int x1, int y1, int x2, int y2) {
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  // Top-left edges in one colour, bottom-right in the other; the corner
  // points are included.
  auto box = [&](const TRect& r, TColor topLeft, TColor bottomRight) {
    canvas->Pen()->SetColor(topLeft);
    canvas->Polyline({Point(r.Left, r.Bottom), Point(r.Left, r.Top), Point(r.Right, r.Top)});
    canvas->Pen()->SetColor(bottomRight);
    canvas->Polyline({Point(r.Right, r.Top), Point(r.Right, r.Bottom), Point(r.Left, r.Bottom)});
  };
  const int w = FWidth, h = FHeight;
  switch (FShape) {
    // The box draws on its right and bottom coordinates themselves, hence the - 1: a width of 50
    // uses columns 0 to 49.
    case bsBox: box(Rect(0, 0, w - 1, h - 1), first, second); break;
    case bsFrame:
      // Two boxes one pixel apart: an etched line round the control.
      box(Rect(1, 1, w - 1, h - 1), second, second);
      // Drawn last so that the first colour wins where the two boxes cross. At 50 by 50 this one
      // spans 0 to 48 and the other 1 to 49.
      box(Rect(0, 0, w - 2, h - 2), first, first);
      break;
    case bsTopLine:
      // Ending at w, one past the last column, carries the line across the full width.
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case bsBottomLine:
      // The pair fills the last two rows: 48 and 49 for a height of 50.
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    // Paints nothing; the control merely takes up its space.
    case bsSpacer: break;
  }
}
