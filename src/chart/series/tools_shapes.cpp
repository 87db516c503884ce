// Annotation and rectangle tools.
#include <algorithm>
#include <cmath>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/series/tools.h"
#include "platform/ui/application/enumnames.h"

// Places a block of text in a shape over the chart, optionally with a callout arrow, and builds on
// that a rectangle the user can drag and resize with the mouse. CalcLayout turns text, font, units
// and placement into one box, and both painting and hit testing call it, so they agree on where
// the tool is. The shape's ShapeBox is the shared state: painting borrows it and puts its position
// back, while mouse dragging edits it for good. A chart must be attached before layout or
// painting, because both measure on its canvas.
const TEnumInfo& AnnotationPositionEnumInfo() { return EnumNamesOf<TAnnotationPosition>(); }

ZV_CLASS_IMPL(TGrafShapePosition, TGrafCustomShapePosition)

void TGrafShapePosition::DeclareProperties(TClassInfo& c) {
  using T = TGrafShapePosition;
  c.Enum<T>("Bevel", BevelCutEnumInfo(), &T::Bevel, &T::SetBevel, bvNone);
  c.Integer<T>("BevelWidth", &T::BevelWidth, &T::SetBevelWidth, 2);
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Integer<T>("Color", &T::Color, &T::SetColor, clWhite).WithIdents(&ColorIdents());
  // No fixed default is declared, because it differs per object: TRectangleTool sets
  // CustomPositionDefault to true. The stored test therefore compares with the object's own field.
  c.Boolean<T>("CustomPosition", &T::CustomPosition, &T::SetCustomPosition, std::nullopt).WithStored([](TObject* o) {
    auto* t = static_cast<T*>(o);
    return t->CustomPosition() != t->CustomPositionDefault;
  });
  c.Object<T, TGrafFont>("Font", &T::Font, &T::SetFont);
  c.Object<T, TChartPen>("Frame", &T::Pen, &T::SetPen);
  c.Object<T, TGrafGradient>("Gradient", &T::Gradient, [](T* t, TGrafGradient* g) {
     t->SetGradient(g);
   }).WithStored([](TObject* o) { return static_cast<T*>(o)->HasGradient(); });
  c.Object<T, TGrafShadow>("Shadow", &T::Shadow, &T::SetShadow);
  c.Enum<T>("ShapeStyle", ChartObjectShapeStyleEnumInfo(), &T::ShapeStyle, &T::SetShapeStyle, fosRectangle);
  c.Integer<T>("Transparency", &T::Transparency, &T::SetTransparency).WithStored([](TObject* o) {
    auto* t = static_cast<T*>(o);
    return t->Transparency() != t->TransparencyDefault;
  });
  c.Boolean<T>("Transparent", &T::Transparent, &T::SetTransparent, std::nullopt).WithStored([](TObject* o) {
    auto* t = static_cast<T*>(o);
    return t->Transparent() != t->TransparentByDefault();
  });
  c.Boolean<T>("Visible", &T::Visible, &T::SetVisible, true);
  // Left and Top matter only for a custom position; otherwise CalcLayout derives the place from
  // the chosen corner, so there is nothing to store.
  c.Integer<T>("Left", &T::Left, &T::SetLeft).WithStored([](TObject* o) {
    return static_cast<T*>(o)->CustomPosition();
  });
  c.Integer<T>("Top", &T::Top, &T::SetTop).WithStored([](TObject* o) { return static_cast<T*>(o)->CustomPosition(); });
}

// ---- Callout ----------------------------------------------------------------------------------

ZV_CLASS_IMPL(TAnnotationCallout, TCallout)

void TAnnotationCallout::DeclareProperties(TClassInfo& c) {
  using T = TAnnotationCallout;
  c.Integer<T>("XPosition", &T::XPosition, &T::SetXPosition, 0);
  c.Integer<T>("YPosition", &T::YPosition, &T::SetYPosition, 0);
  c.Integer<T>("ZPosition", &T::ZPosition, &T::SetZPosition, 0);
  c.Boolean<T>("Visible", &T::Visible, &T::SetVisible, false);
}

TAnnotationCallout::TAnnotationCallout(TChartSeries* Series) : TCallout(Series) {
  // Hidden at first: a shown callout or arrow is what gets written.
  Arrow()->SetVisible(false);
  Arrow()->VisibleDefault = false;
  SetVisible(false);
}

// The coordinates go straight into the fields, which avoids one Repaint per setter. A source of
// another type skips them but still reaches the base Assign.
void TAnnotationCallout::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TAnnotationCallout*>(Source)) {
    FX = c->FX;
    FY = c->FY;
    FZ = c->FZ;
  }
  TCallout::Assign(Source);
}

void TAnnotationCallout::SetXPosition(int Value) {
  if (FX == Value) return;
  FX = Value;
  Repaint();
}

void TAnnotationCallout::SetYPosition(int Value) {
  if (FY == Value) return;
  FY = Value;
  Repaint();
}

void TAnnotationCallout::SetZPosition(int Value) {
  if (FZ == Value) return;
  FZ = Value;
  Repaint();
}

// Each axis is settled separately: a target beyond the box takes the nearer edge, one within its
// span takes the middle. For a box of 10,10 to 110,50, target (200,30) gives (110,30), (200,80)
// gives the corner (110,50), and a target inside gives the centre (60,30).
TPoint AnnotationCalloutAnchor(const TRect& R, TPoint P) {
  TPoint a;
  a.X = P.X > R.Right ? R.Right : P.X < R.Left ? R.Left : (R.Left + R.Right) / 2;
  a.Y = P.Y > R.Bottom ? R.Bottom : P.Y < R.Top ? R.Top : (R.Top + R.Bottom) / 2;
  return a;
}

// ---- Annotation ---------------------------------------------------------------------------------

ZV_CLASS_IMPL(TAnnotationTool, TGrafCustomTool)

void TAnnotationTool::DeclareProperties(TClassInfo& c) {
  using T = TAnnotationTool;
  c.Boolean<T>("AutoSize", &T::AutoSize, &T::SetAutoSize, true);
  c.Object<T, TAnnotationCallout>("Callout", &T::Callout, &T::SetCallout);
  c.Integer<T>("Cursor", &T::Cursor, &T::SetCursor, crDefault);
  // With AutoSize on, the size follows from the text at each layout, so only a fixed size is worth
  // storing. Width follows the same rule.
  c.Integer<T>("Height", &T::Height, &T::SetHeight).WithStored([](TObject* o) {
    return !static_cast<T*>(o)->AutoSize();
  });
  c.Enum<T>("Position", AnnotationPositionEnumInfo(), &T::Position, &T::SetPosition, ppLeftTop);
  c.Enum<T>("PositionUnits", GrafUnitsEnumInfo(), &T::PositionUnits, &T::SetPositionUnits, muPixels);
  c.Object<T, TGrafShapePosition>("Shape", &T::Shape, &T::SetShape);
  c.String<T>("Text", &T::Text, &T::SetText, std::string());
  c.Enum<T>("TextAlignment", AlignmentEnumInfo(), &T::TextAlignment, &T::SetTextAlignment, taLeftJustify);
  c.Integer<T>("Width", &T::Width, &T::SetWidth).WithStored([](TObject* o) { return !static_cast<T*>(o)->AutoSize(); });
  // The shape stores its own Left and Top.
  c.Integer<T>("Left", &T::Left, &T::SetLeft).WithStored([](TObject*) { return false; });
  c.Integer<T>("Top", &T::Top, &T::SetTop).WithStored([](TObject*) { return false; });
  PublishToolEvent(c, "OnClick", &T::OnClick);
}

TAnnotationTool::TAnnotationTool(TComponent* AOwner) : TGrafCustomTool(AOwner) {
  FShape = std::make_unique<TGrafShapePosition>(nullptr);
  FCallout = std::make_unique<TAnnotationCallout>(nullptr);
}

TAnnotationTool::~TAnnotationTool() {
  // Detaches while FShape and FCallout still exist. Inside a destructor the call resolves to this
  // class's SetParentChart, not to an override further down.
  if (FParentChart) SetParentChart(nullptr);
}

std::string TAnnotationTool::ToolTypeName() const { return GrafMsgExAnnotation; }

void TAnnotationTool::SetParentChart(TCustomAxisPanel* Value) {
  TGrafCustomTool::SetParentChart(Value);
  // During destruction only the base class handles the change; shape and callout are no longer
  // attached to anything.
  if (ComponentState().Contains(csDestroying)) return;
  FShape->AttachToPanel(Value);
  FCallout->AttachToPanel(Value);
  if (Value) Value->Invalidate();
}

// There is no early return for an unchanged value: choosing the current corner again must still
// cancel a custom position and bring the annotation back to that corner.
void TAnnotationTool::SetPosition(TAnnotationPosition Value) {
  FPosition = Value;
  FShape->SetCustomPosition(false);
  RequestRedraw();
}

void TAnnotationTool::SetPositionUnits(TGrafUnits Value) {
  if (FPositionUnits == Value) return;
  FPositionUnits = Value;
  RequestRedraw();
}

void TAnnotationTool::SetTextAlignment(TAlignment Value) {
  if (FTextAlignment == Value) return;
  FTextAlignment = Value;
  RequestRedraw();
}

void TAnnotationTool::SetWidth(int Value) {
  if (Width() == Value) return;
  // CalcLayout ignores the shape's own bounds while AutoSize is on, so an explicit width has to
  // switch it off. Asking for the width already in force returns earlier and leaves AutoSize as it
  // was.
  FAutoSize = false;
  FShape->SetBoundsWidth(Value);
  RequestRedraw();
}

void TAnnotationTool::SetHeight(int Value) {
  if (Height() == Value) return;
  FAutoSize = false;
  FShape->SetBoundsHeight(Value);
  RequestRedraw();
}

void TAnnotationTool::SetLeft(int Value) {
  // The width is saved and put back so that the box moves as a whole instead of having just its
  // left edge shifted. SetTop does the same with the height.
  const int w = FShape->BoundsWidth();
  FShape->SetLeft(Value);
  FShape->SetBoundsWidth(w);
}

void TAnnotationTool::SetTop(int Value) {
  const int h = FShape->BoundsHeight();
  FShape->SetTop(Value);
  FShape->SetBoundsHeight(h);
}

// Yields the number of lines, the text origin X, Y and the box around it, which starts 4 left of
// and 2 above the text. It uses FParentChart unchecked, so callers test it first, and it leaves
// the shape's font applied to the canvas.
void TAnnotationTool::CalcLayout(int& Lines, int& X, int& Y, TRect& Box) {
  std::string text = GetText();
  // One blank: an empty annotation keeps a line's height. (Appended, not
  // assigned: GCC 12 warns falsely about the copy of a literal here.)
  if (text.empty()) text.push_back(' ');
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(FShape->Font());
  int textW = 0, textH = 0;
  const bool custom = FShape->CustomPosition();
  // A custom position with a fixed size needs only the line count. In the other cases the text
  // size is used for the box, for the right and bottom corners, or for both.
  if (!custom || FAutoSize) {
    const int lineH = canvas->TextHeight("W");
    textW = FParentChart->WidestLineWidth(text, Lines);
    textH = Lines * lineH;
  } else {
    FParentChart->WidestLineWidth(text, Lines);
  }
  if (custom) {
    // In pixels the added 4 and 2 cancel against the box margins, so the box starts exactly at
    // Left, Top. In the other units Left and Top are percentages of the chart size and place the
    // text origin: Left 25 on a width of 400 gives X 100 and a box starting at 96.
    if (FPositionUnits == muPixels) {
      X = FShape->Left() + 4;
      Y = FShape->Top() + 2;
    } else {
      X = static_cast<int>(std::nearbyint(FShape->Left() * FParentChart->Width() * 0.01));
      Y = static_cast<int>(std::nearbyint(FShape->Top() * FParentChart->Height() * 0.01));
    }
  } else {
    // Text 60 wide and 30 high on a 400 by 300 chart gives rx 332 and by 262; with AutoSize the
    // box then ends at 394 and 294, 6 short of the chart's edges.
    const int rx = FParentChart->Width() - textW - 8, by = FParentChart->Height() - textH - 8;
    X = FPosition == ppRightTop || FPosition == ppRightBottom ? rx : 10;
    Y = FPosition == ppLeftBottom || FPosition == ppRightBottom ? by : 10;
  }
  // The automatic size adds the margins: 4 left and 2 right, 2 above and 2 below. Text of 60 by 30
  // at 10,10 gives the box 6,8 to 72,42.
  const int w = FAutoSize ? textW + 6 : FShape->BoundsWidth();
  const int h = FAutoSize ? textH + 4 : FShape->BoundsHeight();
  Box = {X - 4, Y - 2, X - 4 + w, Y - 2 + h};
}

// Lays the text out afresh at each call, so the answer follows the current text, font and chart
// size. All four edges count as inside, and the shape's Visible plays no part.
bool TAnnotationTool::ContainsPoint(int X, int Y) {
  if (!FParentChart) return false;
  int lines, x, y;
  TRect box;
  CalcLayout(lines, x, y, box);
  return X >= box.Left && X <= box.Right && Y >= box.Top && Y <= box.Bottom;
}

void TAnnotationTool::PaintAnnotation() {
  // The shape paints from ShapeBox, so the computed box is lent to it and the old one restored at
  // the end. Keeping the computed box would break percentages: Left 25 would become 96 and be read
  // as 96 percent at the next paint.
  const TRect kept = FShape->ShapeBox;
  int lines, x, y;
  TRect box;
  CalcLayout(lines, x, y, box);
  FShape->ShapeBox = box;
  // Only the shape depends on Visible; text and callout are drawn even when it is hidden.
  if (FShape->Visible()) FShape->PaintAtBounds();
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(FShape->Font());
  canvas->SetBackgroundMode(TRANSPARENT);
  int tx = x;
  if (FTextAlignment == taCenter) {
    tx = (box.Left + box.Right) / 2 + 2;
    canvas->SetTextAlignment(TA_CENTER);
  } else if (FTextAlignment == taRightJustify) {
    // With AutoSize this is where the widest line ends: for the box 6 to 72 it gives 70, which is
    // X 10 plus the text width 60.
    tx = box.Right - 2;
    canvas->SetTextAlignment(TA_RIGHT);
  } else {
    canvas->SetTextAlignment(TA_LEFT);
  }
  // Must be the same measure as in CalcLayout, or the lines would drift out of the box computed
  // there.
  const int lineH = canvas->TextHeight("W");
  const std::string text = GetText();
  for (int k = 1; k <= lines; ++k)
    canvas->TextOut(tx, y + (k - 1) * lineH, SeparatedItemAt(text, k, std::string(1, LineSeparator)));
  if (FCallout->Visible() || FCallout->Arrow()->Visible()) {
    TPoint p{FCallout->XPosition(), FCallout->YPosition()};
    // The anchor is chosen from the original target, before a non-zero Distance replaces that
    // target.
    const TPoint a = AnnotationCalloutAnchor(box, p);
    if (FCallout->Distance() != 0) p = PointShortOfEnd(a, p, FCallout->Distance());
    FCallout->PaintArrow(FCallout->Brush()->Color(), p, FCallout->ZPosition(), a);
  }
  if (FAutoSize) {
    // The stored corner stays, but the measured size is adopted: kept at 0,0 with a box of 6,8 to
    // 72,42 it becomes 0,0 to 66,34.
    FShape->ShapeBox = {kept.Left, kept.Top, kept.Left + box.Right - box.Left, kept.Top + box.Bottom - box.Top};
  } else {
    FShape->ShapeBox = kept;
  }
}

void TAnnotationTool::HandleChartEvent(int Code) {
  TGrafCustomTool::HandleChartEvent(Code);
  // Painting waits for the after-draw event, so the annotation lies over what the chart has drawn
  // by then.
  if (Code == cteAfterDraw && FParentChart) PaintAnnotation();
}

void TAnnotationTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomTool::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!FParentChart) return;
  if (Kind == cmeMove) {
    // With the default cursor the test stops at once, which spares measuring the text on each
    // mouse move.
    if (FCursor != crDefault && ContainsPoint(X, Y)) {
      FParentChart->SetCursor(FCursor);
      FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeDown) {
    if (OnClick && ContainsPoint(X, Y)) OnClick(this, Button, Shift, X, Y);
  }
}

// ---- Rectangle ----------------------------------------------------------------------------------

ZV_CLASS_IMPL(TRectangleTool, TAnnotationTool)

void TRectangleTool::DeclareProperties(TClassInfo& c) {
  using T = TRectangleTool;
  // A rectangle starts with a fixed size and the hand cursor: those are its
  // defaults, so an automatic size or another cursor is what gets written.
  c.Boolean<T>("AutoSize", &T::AutoSize, &T::SetAutoSize, false);
  c.Integer<T>("Cursor", &T::Cursor, &T::SetCursor, crHandPoint);
  PublishToolEvent(c, "OnDragged", &T::OnDragged);
  PublishToolEvent(c, "OnDragging", &T::OnDragging);
  PublishToolEvent(c, "OnResized", &T::OnResized);
  PublishToolEvent(c, "OnResizing", &T::OnResizing);
}

TRectangleTool::TRectangleTool(TComponent* AOwner) : TAnnotationTool(AOwner) {
  FAutoSize = false;
  // Dragging writes Left and Top, and CalcLayout reads those only for a custom position. This
  // value and the ones below are paired with their default fields, so an untouched rectangle
  // doesn't count as changed.
  FShape->SetCustomPosition(true);
  FShape->CustomPositionDefault = true;
  if (FShape->Shadow()) {
    FShape->Shadow()->SetUniformSize(0);
    FShape->Shadow()->SizeDefault = 0;
  }
  FShape->SetTransparency(75);
  FShape->TransparencyDefault = 75;
  FShape->ShapeBox = {10, 10, 10 + 50 - 1, 10 + 50 - 1};
  FPositionUnits = muPixels;
  FCursor = crHandPoint;
}

std::string TRectangleTool::ToolTypeName() const { return GrafMsgExRectangle; }

// Returns 0 for left, 1 for top, 2 for right, 3 for bottom and -1 for none. The grip reaches 3
// pixels inwards, and the first match wins at corners: in a box of 10,10 to 59,59 the point
// (12,12) is left and (58,12) is top.
int TRectangleTool::EdgeAt(int X, int Y) {
  if (!ContainsPoint(X, Y)) return -1;
  const TRect& b = FShape->ShapeBox;
  if (std::abs(X - b.Left) < 4) return 0;
  if (std::abs(Y - b.Top) < 4) return 1;
  if (std::abs(X - b.Right) < 4) return 2;
  if (std::abs(Y - b.Bottom) < 4) return 3;
  return -1;
}

// A press sets FEdge or FMoving, moves act on whichever is set, and a release reports and clears
// both. The inherited handler runs first, so the cursor chosen here replaces the one it set.
void TRectangleTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TAnnotationTool::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (!Active() || !FParentChart) return;
  // A reference to the live box: SetLeft and SetTop below can change what b shows, hence the
  // copies taken before those calls.
  TRect& b = FShape->ShapeBox;
  if (Kind == cmeDown) {
    if (Button != mbLeft) return;
    FEdge = EdgeAt(X, Y);
    if (FEdge != -1) {
      // Remembers how far from the edge the press landed, so the edge doesn't jump to the pointer.
      // Pressing at 57 on a right edge of 59 stores -2, and moving to 80 puts the edge at 82.
      FOffset = {X - (FEdge == 2 ? b.Right : b.Left), Y - (FEdge == 3 ? b.Bottom : b.Top)};
    } else if (ContainsPoint(X, Y)) {
      FOffset = {X - b.Left, Y - b.Top};
      FMoving = true;
    } else {
      return;
    }
    FParentChart->MouseCancelled = true;
  } else if (Kind == cmeMove) {
    if (FMoving) {
      const int nx = X - FOffset.X, ny = Y - FOffset.Y;
      // Without real movement there is neither a redraw nor an OnDragging call.
      if (nx == b.Left && ny == b.Top) return;
      const int w = FShape->BoundsWidth(), h = FShape->BoundsHeight();
      FShape->SetLeft(nx);
      FShape->SetTop(ny);
      FShape->SetBoundsWidth(w);
      FShape->SetBoundsHeight(h);
      RequestRedraw();
      if (OnDragging) OnDragging(this);
    } else if (FEdge != -1) {
      switch (FEdge) {
        case 0: {
          const int right = b.Right;
          // Keeps the box at least 3 wide, so it can't turn inside out: with the right edge at 59,
          // the left one stops at 56. The other three edges are limited likewise.
          FShape->SetLeft(std::min(b.Right - 3, X - FOffset.X));
          b.Right = right;
          break;
        }
        case 1: {
          const int bottom = b.Bottom;
          FShape->SetTop(std::min(b.Bottom - 3, Y - FOffset.Y));
          b.Bottom = bottom;
          break;
        }
        case 2: b.Right = std::max(b.Left + 3, X - FOffset.X); break;
        default: b.Bottom = std::max(b.Top + 3, Y - FOffset.Y); break;
      }
      RequestRedraw();
      if (OnResizing) OnResizing(this);
    } else {
      const int edge = EdgeAt(X, Y);
      bool set = true;
      if (edge == 0 || edge == 2) FParentChart->SetCursor(crSizeWE);
      else if (edge == 1 || edge == 3) FParentChart->SetCursor(crSizeNS);
      else if (FCursor != crDefault && ContainsPoint(X, Y)) FParentChart->SetCursor(FCursor);
      else set = false;
      if (set) FParentChart->MouseCancelled = true;
    }
  } else if (Kind == cmeUp) {
    // The event fires while FMoving is still set, and also when the pointer never moved between
    // press and release.
    if (FMoving && OnDragged) OnDragged(this);
    FMoving = false;
    if (FEdge != -1 && OnResized) OnResized(this);
    FEdge = -1;
  }
}
