// The recording canvas: each drawing call logged with its arguments and the pen, brush and font state.
#include "chart/core/recordingcanvas.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

// ---- TCanvasCall ----

std::string TCanvasCall::ToString() const {
  // The line holds the operation, then its numbers, points, 3D points and text in that order,
  // whatever the order of the operation's own parameters. A call with none of them reads
  // MarkDirty().
  std::ostringstream s;
  s.imbue(std::locale::classic());  // the log reads the same under any locale
  s << Op;
  // A call that has nothing but points gets square brackets, as in Polygon[(0,0),(10,0),(10,5)].
  // An empty point list does not count, so a polygon of no points reads Polygon().
  const bool pointsOnly = Args.empty() && Text.empty() && (!Points.empty() || !Points3D.empty());
  s << (pointsOnly ? "[" : "(");
  bool first = true;
  // Puts a comma before an item unless it is the first of its group.
  auto sep = [&] {
    if (!first) s << ",";
    first = false;
  };
  for (double a : Args) {
    sep();
    // Whole numbers print without fraction or exponent. The 1e15 bound keeps the cast within long
    // long and sends infinity to the other branch; NaN lands there too, as it does not equal its
    // own floor.
    if (a == std::floor(a) && std::fabs(a) < 1e15) {
      s << static_cast<long long>(a);
    } else {
      char buf[32];
      // Six significant digits, so 3.14159265 reads 3.14159 and 2500000.5 reads 2.5e+06. to_chars
      // ignores the locale and writes no terminating zero, hence the string built from buf up to
      // res.ptr.
      const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::general, 6);
      s << std::string(buf, res.ptr);
    }
  }
  // A semicolon parts the numbers from the points, and setting first again keeps a comma from
  // following it: PolygonWithZ(5;(0,0),(10,0),(10,5)).
  if (!Points.empty() && !pointsOnly) s << (first ? "" : ";");
  if (!Points.empty()) first = true;
  for (const TPoint& p : Points) {
    sep();
    s << "(" << p.X << "," << p.Y << ")";
  }
  // These get no semicolon of their own; after numbers they follow a plain comma, as in
  // Triangle3D(1,2,3,(0,0,0),(4,0,0),(0,4,0)).
  for (const TPoint3D& p : Points3D) {
    sep();
    s << "(" << p.X << "," << p.Y << "," << p.Z << ")";
  }
  // The text goes in as it stands, without escaping quotes inside it. An empty text leaves no
  // trace, so drawing an empty string at 5,6 reads TextOut(5,6).
  if (!Text.empty()) {
    sep();
    s << "\"" << Text << "\"";
  }
  s << (pointsOnly ? "]" : ")");
  return s.str();
}

namespace {
// Gives at least six digits: 255 becomes $0000FF. A negative colour turns into a large unsigned
// value and takes eight, so -1 becomes $FFFFFFFF; buf has room for that with the dollar and the
// terminating zero.
std::string RecordingcanvasHex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%06X", static_cast<unsigned>(c));
  return buf;
}
// The value of the style is the index, so the names must stay in the order of TPenStyle, and a new
// style needs its entry here before it can be shown.
const char* PenStyleName(TPenStyle s) {
  static const char* names[] = {"psSolid", "psDash",        "psDot",       "psDashDot",  "psDashDotDot",
                                "psClear", "psInsideFrame", "psUserStyle", "psAlternate"};
  return names[s];
}
// The same rule as for PenStyleName: the position in the table is the value of the TBrushStyle,
// from 0 for bsSolid to 7 for bsDiagCross.
const char* BrushStyleName(TBrushStyle s) {
  static const char* names[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
  return names[s];
}
}  // namespace

// Shows part of the state stored with the call, for example pen=$000000,1,psSolid
// brush=$FFFFFF,bsClear,pattern followed by the font. Pen mode, font style, background and text
// alignment are not in the string, so a test of those has to read the fields.
std::string TCanvasCall::StateString() const {
  return "pen=" + RecordingcanvasHex(PenColor) + "," + std::to_string(PenWidth) + "," + PenStyleName(PenStyle) +
         " brush=" + RecordingcanvasHex(BrushColor) + "," + BrushStyleName(BrushStyle) +
         (BrushPattern ? ",pattern" : "") + " font=" + FontName + "," + std::to_string(FontSize) + "," +
         RecordingcanvasHex(FontColor);
}

// ---- TRecordingCanvas ----

TRecordingCanvas::TRecordingCanvas(int width, int height) : FSurface(width, height) {
  SetBufferedDisplay(false);
  BindSurface();
  // SetBufferedDisplay() above is the logging override, so the log is emptied here and a new
  // canvas starts without entries.
  Calls.clear();
}

TRecordingCanvas::~TRecordingCanvas() = default;

TColor TRecordingCanvas::SurfacePixel(int x, int y) {
  // Outside the surface the answer is -1, a value RGB() does not produce, so a test can tell it
  // from black.
  if (x < 0 || y < 0 || x >= FSurface.Width() || y >= FSurface.Height()) return -1;
  // Reading the scan line directly leaves no entry in the log, unlike ReadPixel(), which opens a
  // scope.
  const uint8_t* p = FSurface.ScanLine(y) + 4 * x;  // blue, green, red, alpha
  // RGB() takes red first while the bytes start with blue, hence the falling indices.
  return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

void TRecordingCanvas::BindSurface() {
  // Ties the inherited drawing code to FSurface, the same bitmap SurfacePixel() reads, with the
  // whole of it as the bounds.
  AttachCanvas(FSurface.Canvas());
  SetPassBounds(Rect(0, 0, FSurface.Width(), FSurface.Height()));
}

void TRecordingCanvas::StartPass(TView3DOptions* options, bool is3D, const TRect& chartRect, int depth) {
  // This call and the next go through the logging overrides, so a pass begins with a
  // PrepareDrawing and a SetupProjection entry. A test that wants just its own drawing has to
  // clear Calls after StartPass().
  PrepareDrawing(FSurface.Canvas(), options, clWhite, is3D, Rect(0, 0, FSurface.Width(), FSurface.Height()));
  SetupProjection(depth, chartRect);
}

std::vector<TCanvasCall> TRecordingCanvas::CallsAt(int maxDepth) const {
  // Depth 0 is a call made from outside any logged operation, 1 is one made while such a call is
  // carried out, and so on, so CallsAt(0) gives the outer calls alone. The entries are copies;
  // later drawing does not change the result.
  std::vector<TCanvasCall> r;
  for (const TCanvasCall& c : Calls)
    if (c.Depth <= maxDepth) r.push_back(c);
  return r;
}

std::vector<TCanvasCall> TRecordingCanvas::CallsOf(const std::string& op, int maxDepth) const {
  // The name must match exactly, case included, and the entries keep their drawing order. A
  // misspelt name gives an empty list, not an error.
  std::vector<TCanvasCall> r;
  for (const TCanvasCall& c : Calls)
    if (c.Op == op && c.Depth <= maxDepth) r.push_back(c);
  return r;
}

int TRecordingCanvas::Count(const std::string& op, int maxDepth) const {
  // Goes through CallsOf() so that both filter alike, at the price of copying the matching
  // entries.
  return static_cast<int>(CallsOf(op, maxDepth).size());
}

std::vector<std::string> TRecordingCanvas::Log(int maxDepth) const {
  // The lines leave out depth and the pen, brush and font state, so two logs compare equal when
  // the operations and their logged arguments agree, even if they were drawn in other colours.
  std::vector<std::string> r;
  for (const TCanvasCall& c : Calls)
    if (c.Depth <= maxDepth) r.push_back(c.ToString());
  return r;
}

std::string TRecordingCanvas::Dump(int maxDepth) const {
  // Indents by two spaces a level: an entry at depth 2 starts after four spaces, under the
  // operation that caused it.
  std::string r;
  for (const TCanvasCall& c : Calls)
    if (c.Depth <= maxDepth) r += std::string(2 * static_cast<size_t>(c.Depth), ' ') + c.ToString() + "\n";
  return r;
}

// Opens one level of the log. The entry is written before the base class does its work, so an
// operation stands ahead of the calls it makes and carries the pen, brush and font it was entered
// with. Changes made during the operation show up in later entries.
TRecordingCanvas::TScope::TScope(TRecordingCanvas* owner, bool query, std::string op, std::vector<double> args,
                                 std::vector<TPoint> points, std::string text)
    : FOwner(owner) {
  // Queries are left out unless LogQueries is set, which keeps measuring and reading from crowding
  // the drawing calls.
  if (!query || owner->LogQueries) {
    TCanvasCall c;
    c.Op = std::move(op);
    c.Args = std::move(args);
    c.Points = std::move(points);
    c.Text = std::move(text);
    // Taken before the depth is raised below, so the calls made inside this operation get a value
    // one higher than its own.
    c.Depth = owner->FDepth;
    TPen* pen = owner->CanvasPen();
    TBrush* brush = owner->CanvasBrush();
    TFont* font = owner->CanvasFont();
    // The background and text alignment are read from the bound canvas itself. This class's
    // GetDrawingDC(), GetBackgroundColor(), GetBackgroundMode() and GetTextAlignment() open scopes
    // of their own, and with LogQueries set, calling them here would recurse without end.
    TCanvas* dc = owner->BoundCanvas();
    c.PenColor = pen->Color();
    c.PenWidth = pen->Width();
    c.PenStyle = pen->Style();
    c.PenMode = pen->Mode();
    c.BrushColor = brush->Color();
    c.BrushStyle = brush->Style();
    // Keeps whether the brush has a bitmap, not which one, so the entry does not depend on how
    // long the bitmap lives.
    c.BrushPattern = brush->Bitmap() != nullptr;
    c.FontName = font->Name();
    c.FontSize = font->Size();
    c.FontColor = font->Color();
    c.FontStyle = font->Style();
    c.BackColor = dc->GetBkColor();
    c.BackMode = dc->GetBkMode();
    c.TextAlign = dc->GetTextAlign();
    owner->Calls.push_back(std::move(c));
    // Kept as an index and not as a pointer, because nested calls append to Calls and may move its
    // storage.
    FIndex = static_cast<long>(owner->Calls.size()) - 1;
  }
  // Raised for an unlogged query as well, so a call made inside one has depth 1 or more although
  // no parent stands above it in the log.
  ++owner->FDepth;
}

// Runs when the operation returns and also when it throws, so the depth comes back either way. The
// scope must be a named local: a temporary would end before the base call, and nested calls would
// land on the same level.
TRecordingCanvas::TScope::~TScope() { --FOwner->FDepth; }

// ---- Logged operations ----

TColor TRecordingCanvas::GetBackgroundColor() {
  // The overrides from here on share one shape: open a scope, then call the same operation of
  // TGrafCanvas3D. The qualified name is needed, since a plain call would come back to the
  // override. The flag true marks a query.
  TScope s(this, true, "GetBackgroundColor", {}, {});
  return TGrafCanvas3D::GetBackgroundColor();
}

int TRecordingCanvas::GetBackgroundMode() {
  TScope s(this, true, "GetBackgroundMode", {}, {});
  return TGrafCanvas3D::GetBackgroundMode();
}

TCanvas* TRecordingCanvas::GetDrawingDC() {
  // What a caller draws straight on the returned canvas passes through no override here and so
  // leaves no entry.
  TScope s(this, true, "GetDrawingDC", {}, {});
  return TGrafCanvas3D::GetDrawingDC();
}

bool TRecordingCanvas::GetMonochrome() {
  TScope s(this, true, "GetMonochrome", {}, {});
  return TGrafCanvas3D::GetMonochrome();
}

TColor TRecordingCanvas::ReadPixel(int x, int y) {
  // The position is logged but not the colour found, since the entry is finished before the base
  // class answers.
  TScope s(this, true, "ReadPixel", {static_cast<double>(x), static_cast<double>(y)}, {});
  return TGrafCanvas3D::ReadPixel(x, y);
}

bool TRecordingCanvas::RendersWithoutGdi() {
  TScope s(this, true, "RendersWithoutGdi", {}, {});
  return TGrafCanvas3D::RendersWithoutGdi();
}

unsigned TRecordingCanvas::GetTextAlignment() {
  TScope s(this, true, "GetTextAlignment", {}, {});
  return TGrafCanvas3D::GetTextAlignment();
}

bool TRecordingCanvas::GetBufferedDisplay() {
  TScope s(this, true, "GetBufferedDisplay", {}, {});
  return TGrafCanvas3D::GetBufferedDisplay();
}

void TRecordingCanvas::SetBackgroundColor(TColor color) {
  // The flag false has the call logged whatever LogQueries says. Colours among the numbers read in
  // decimal, so 255 here is what StateString() shows as $0000FF.
  TScope s(this, false, "SetBackgroundColor", {static_cast<double>(color)}, {});
  TGrafCanvas3D::SetBackgroundColor(color);
}

void TRecordingCanvas::SetBackgroundMode(int mode) {
  TScope s(this, false, "SetBackgroundMode", {static_cast<double>(mode)}, {});
  TGrafCanvas3D::SetBackgroundMode(mode);
}

void TRecordingCanvas::SetMonochrome(bool value) {
  // Booleans turn into 1 and 0, so switching it on reads SetMonochrome(1).
  TScope s(this, false, "SetMonochrome", {static_cast<double>(value)}, {});
  TGrafCanvas3D::SetMonochrome(value);
}

void TRecordingCanvas::WritePixel(int x, int y, TColor color) {
  TScope s(this, false, "WritePixel", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(color)}, {});
  TGrafCanvas3D::WritePixel(x, y, color);
}

void TRecordingCanvas::SetTextAlignment(unsigned flags) {
  // The flags are logged as one decimal number, not split into their bits.
  TScope s(this, false, "SetTextAlignment", {static_cast<double>(flags)}, {});
  TGrafCanvas3D::SetTextAlignment(flags);
}

void TRecordingCanvas::SetBufferedDisplay(bool value) {
  TScope s(this, false, "SetBufferedDisplay", {static_cast<double>(value)}, {});
  TGrafCanvas3D::SetBufferedDisplay(value);
}

void TRecordingCanvas::ApplyPenWithColor(TPen* pen, TColor color) {
  // A null pen is logged as clNone, so the entry can be built without touching it; the base class
  // still gets the pointer as it came.
  TScope s(this, false, "ApplyPenWithColor",
           {static_cast<double>(pen ? pen->Color() : clNone), static_cast<double>(color)}, {});
  TGrafCanvas3D::ApplyPenWithColor(pen, color);
}

std::unique_ptr<TGrafBlend> TRecordingCanvas::BeginBlending(const TRect& rect, TGrafTransparency transparency) {
  // The scope ends with this call, so whatever is drawn before EndBlending() is logged beside the
  // two entries at their depth, not beneath them.
  TScope s(this, false, "BeginBlending",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(transparency)},
           {});
  return TGrafCanvas3D::BeginBlending(rect, transparency);
}

void TRecordingCanvas::EndBlending(std::unique_ptr<TGrafBlend> blend) {
  // The entry does not say which blend ends; with several open, their order in the log has to
  // tell.
  TScope s(this, false, "EndBlending", {}, {});
  TGrafCanvas3D::EndBlending(std::move(blend));
}

void TRecordingCanvas::Arc2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  // The eight coordinates stay in the number list in parameter order and do not become Points, so
  // the entry has no semicolon.
  TScope s(this, false, "Arc2D",
           {static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2),
            static_cast<double>(x3), static_cast<double>(y3), static_cast<double>(x4), static_cast<double>(y4)},
           {});
  TGrafCanvas3D::Arc2D(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TRecordingCanvas::Donut(int xCenter, int yCenter, int xRadius, int yRadius, double startAngle, double endAngle,
                             double donutPercent) {
  // The angles are logged as they are passed, but the text form rounds them: an end angle of pi
  // reads 3.14159. A test that needs more digits has to read Args.
  TScope s(this, false, "Donut",
           {static_cast<double>(xCenter), static_cast<double>(yCenter), static_cast<double>(xRadius),
            static_cast<double>(yRadius), static_cast<double>(startAngle), static_cast<double>(endAngle),
            static_cast<double>(donutPercent)},
           {});
  TGrafCanvas3D::Donut(xCenter, yCenter, xRadius, yRadius, startAngle, endAngle, donutPercent);
}

void TRecordingCanvas::DrawGraphic(int x, int y, TGraphic* graphic) {
  // Just the size of the graphic is logged, 0 by 0 for a null one, so two pictures of the same
  // size at the same place log alike.
  TScope s(this, false, "DrawGraphic",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(graphic ? graphic->Width() : 0),
            static_cast<double>(graphic ? graphic->Height() : 0)},
           {});
  TGrafCanvas3D::DrawGraphic(x, y, graphic);
}

void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  TScope s(this, false, "Ellipse",
           {static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2)}, {});
  TGrafCanvas3D::Ellipse(x1, y1, x2, y2);
}

void TRecordingCanvas::FillRect(const TRect& rect) {
  // A rectangle takes four numbers, left, top, right and bottom, here and in the other logged
  // operations that get a TRect.
  TScope s(this, false, "FillRect",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom)},
           {});
  TGrafCanvas3D::FillRect(rect);
}

void TRecordingCanvas::DrawFrame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width) {
  TScope s(this, false, "DrawFrame3D",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(topLeft), static_cast<double>(bottomRight),
            static_cast<double>(width)},
           {});
  TGrafCanvas3D::DrawFrame3D(rect, topLeft, bottomRight, width);
  // The rectangle is passed by reference, so Args hold it as it came in and Points as the base
  // class left it. If it comes back as 2,2 to 98,48, the line ends in ;(2,2),(98,48)). The entry
  // is fetched after the base call because nested calls may have moved the storage of Calls.
  if (auto* c = s.Call()) c->Points = {rect.TopLeft(), rect.BottomRight()};
}

void TRecordingCanvas::LineTo(int x, int y) {
  // Holds the end point alone; where the line starts has to be read from earlier entries such as
  // MovePenTo.
  TScope s(this, false, "LineTo", {static_cast<double>(x), static_cast<double>(y)}, {});
  TGrafCanvas3D::LineTo(x, y);
}

void TRecordingCanvas::MovePenTo(int x, int y) {
  TScope s(this, false, "MovePenTo", {static_cast<double>(x), static_cast<double>(y)}, {});
  TGrafCanvas3D::MovePenTo(x, y);
}

void TRecordingCanvas::Pie2D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  TScope s(this, false, "Pie2D",
           {static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2),
            static_cast<double>(x3), static_cast<double>(y3), static_cast<double>(x4), static_cast<double>(y4)},
           {});
  TGrafCanvas3D::Pie2D(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TRecordingCanvas::Rectangle(int x0, int y0, int x1, int y1) {
  TScope s(this, false, "Rectangle",
           {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1)}, {});
  TGrafCanvas3D::Rectangle(x0, y0, x1, y1);
}

void TRecordingCanvas::RoundRect(int x0, int y0, int x1, int y1, int cornerWidth, int cornerHeight) {
  // The corner width and height come after the four edges: RoundRect(0,0,40,20,8,6) has corners 8
  // wide and 6 high.
  TScope s(this, false, "RoundRect",
           {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1),
            static_cast<double>(cornerWidth), static_cast<double>(cornerHeight)},
           {});
  TGrafCanvas3D::RoundRect(x0, y0, x1, y1, cornerWidth, cornerHeight);
}

void TRecordingCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  // The target comes first, then the graphic's own size: StretchDraw(0,0,40,20,10,5) puts a 10 by
  // 5 graphic into 40 by 20.
  TScope s(this, false, "StretchDraw",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(graphic ? graphic->Width() : 0),
            static_cast<double>(graphic ? graphic->Height() : 0)},
           {});
  TGrafCanvas3D::StretchDraw(rect, graphic);
}

void TRecordingCanvas::TextOut(int x, int y, const std::string& text) {
  // The text goes in as the last argument of the scope, apart from the numbers, so the line reads
  // TextOut(5,6,"abc").
  TScope s(this, false, "TextOut", {static_cast<double>(x), static_cast<double>(y)}, {}, text);
  TGrafCanvas3D::TextOut(x, y, text);
}

int TRecordingCanvas::TextWidth(const std::string& text) {
  // Measuring is a query. With LogQueries set the entry shows the text that was measured, not the
  // width found.
  TScope s(this, true, "TextWidth", {}, {}, text);
  return TGrafCanvas3D::TextWidth(text);
}

int TRecordingCanvas::TextHeight(const std::string& text) {
  TScope s(this, true, "TextHeight", {}, {}, text);
  return TGrafCanvas3D::TextHeight(text);
}

int TRecordingCanvas::WideTextWidth(const std::wstring& text) {
  // The log holds narrow text, so each wide character is cut to one char and those beyond its
  // range are not recognisable in the entry. The base class measures the text as it came.
  TScope s(this, true, "WideTextWidth", {}, {}, std::string(text.begin(), text.end()));
  return TGrafCanvas3D::WideTextWidth(text);
}

int TRecordingCanvas::WideTextHeight(const std::wstring& text) {
  // Cut down in the same way as in WideTextWidth(), for the log only.
  TScope s(this, true, "WideTextHeight", {}, {}, std::string(text.begin(), text.end()));
  return TGrafCanvas3D::WideTextHeight(text);
}

void TRecordingCanvas::ClipToRect(const TRect& rect) {
  TScope s(this, false, "ClipToRect",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom)},
           {});
  TGrafCanvas3D::ClipToRect(rect);
}

void TRecordingCanvas::ClipToRoundRect(const TRect& rect, int cornerSize) {
  TScope s(this, false, "ClipToRoundRect",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(cornerSize)},
           {});
  TGrafCanvas3D::ClipToRoundRect(rect, cornerSize);
}

void TRecordingCanvas::ClipToEllipse(const TRect& rect, bool cutOut) {
  // The cutOut flag closes the entry as 1 or 0, so the two ways of clipping to the same rectangle
  // stay distinct in the log.
  TScope s(this, false, "ClipToEllipse",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(cutOut)},
           {});
  TGrafCanvas3D::ClipToEllipse(rect, cutOut);
}

void TRecordingCanvas::ClipToPolygon(std::span<const TPoint> points) {
  // The points are copied, since a span just refers to the caller's array while the entry outlives
  // this call.
  TScope s(this, false, "ClipToPolygon", {}, std::vector<TPoint>(points.begin(), points.end()));
  TGrafCanvas3D::ClipToPolygon(points);
}

void TRecordingCanvas::HorizontalLine(int x0, int x1, int y) {
  // Both x values come before y: HorizontalLine(0,100,20) runs from 0,20 to 100,20.
  TScope s(this, false, "HorizontalLine", {static_cast<double>(x0), static_cast<double>(x1), static_cast<double>(y)},
           {});
  TGrafCanvas3D::HorizontalLine(x0, x1, y);
}

void TRecordingCanvas::VerticalLine(int x, int y0, int y1) {
  // Here x comes first, then the two y values, so VerticalLine(20,0,100) runs from 20,0 to 20,100.
  TScope s(this, false, "VerticalLine", {static_cast<double>(x), static_cast<double>(y0), static_cast<double>(y1)}, {});
  TGrafCanvas3D::VerticalLine(x, y0, y1);
}

void TRecordingCanvas::EraseBackground(const TRect& rect) {
  TScope s(this, false, "EraseBackground",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom)},
           {});
  TGrafCanvas3D::EraseBackground(rect);
}

void TRecordingCanvas::GradientFill(const TRect& rect, TColor startColor, TColor endColor, TGradientDirection direction,
                                    int balance) {
  // The direction is logged as the number of its enumeration value, so reordering
  // TGradientDirection would change logs that tests compare.
  TScope s(this, false, "GradientFill",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(startColor), static_cast<double>(endColor),
            static_cast<double>(direction), static_cast<double>(balance)},
           {});
  TGrafCanvas3D::GradientFill(rect, startColor, endColor, direction, balance);
}

void TRecordingCanvas::MarkDirty() {
  TScope s(this, false, "MarkDirty", {}, {});
  TGrafCanvas3D::MarkDirty();
}

void TRecordingCanvas::LineFromTo(int x0, int y0, int x1, int y1) {
  // Carries both ends, so this entry can be read alone, unlike LineTo.
  TScope s(this, false, "LineFromTo",
           {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1)}, {});
  TGrafCanvas3D::LineFromTo(x0, y0, x1, y1);
}

void TRecordingCanvas::Polyline(std::span<const TPoint> points) {
  // With no numbers the line takes the bracket form, Polyline[(0,0),(10,5)], and shows the points
  // just as they were passed.
  TScope s(this, false, "Polyline", {}, std::vector<TPoint>(points.begin(), points.end()));
  TGrafCanvas3D::Polyline(points);
}

void TRecordingCanvas::Polygon(std::span<const TPoint> points) {
  // The points are logged as given: a first point that is not repeated at the end is not added
  // here.
  TScope s(this, false, "Polygon", {}, std::vector<TPoint>(points.begin(), points.end()));
  TGrafCanvas3D::Polygon(points);
}

void TRecordingCanvas::RotateLabel(int x, int y, const std::string& text, double angle) {
  // The text is the third parameter but comes last in the log, after the angle:
  // RotateLabel(10,20,90,"abc").
  TScope s(this, false, "RotateLabel", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(angle)}, {},
           text);
  TGrafCanvas3D::RotateLabel(x, y, text, angle);
}

void TRecordingCanvas::RemoveClipRegion() {
  TScope s(this, false, "RemoveClipRegion", {}, {});
  TGrafCanvas3D::RemoveClipRegion();
}

TColor TRecordingCanvas::ReadPixel3D(int x, int y, int z) {
  // A query like ReadPixel(), so neither of them shows in a plain drawing log.
  TScope s(this, true, "ReadPixel3D", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)}, {});
  return TGrafCanvas3D::ReadPixel3D(x, y, z);
}

bool TRecordingCanvas::FullRotationSupported() {
  TScope s(this, true, "FullRotationSupported", {}, {});
  return TGrafCanvas3D::FullRotationSupported();
}

void TRecordingCanvas::WritePixel3D(int x, int y, int z, TColor color) {
  // Position first and colour last, in decimal: a write of 255 at 1,2,3 reads
  // WritePixel3D(1,2,3,255).
  TScope s(this, false, "WritePixel3D",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), static_cast<double>(color)}, {});
  TGrafCanvas3D::WritePixel3D(x, y, z, color);
}

void TRecordingCanvas::UnprojectPoint(int& x, int& y, int z) {
  // The base call may change x and y, which are references. The scope comes first, so the entry
  // shows the values that came in; the results are not logged, unlike the rectangle of
  // DrawFrame3D().
  TScope s(this, true, "UnprojectPoint", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)});
  TGrafCanvas3D::UnprojectPoint(x, y, z);
}

TPoint TRecordingCanvas::ProjectXYZ(int x, int y, int z) {
  // Shows the point before projection; the projected one goes to the caller alone.
  TScope s(this, true, "ProjectXYZ", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)}, {});
  return TGrafCanvas3D::ProjectXYZ(x, y, z);
}

TRect TRecordingCanvas::PrepareDrawing(TCanvas* target, TView3DOptions* options, TColor panelColor, bool is3D,
                                       const TRect& rect) {
  // The target and the options are not logged, so passes that differ just in their options give
  // the same entry and have to be told apart by the drawing that follows.
  TScope s(this, false, "PrepareDrawing",
           {static_cast<double>(panelColor), static_cast<double>(is3D), static_cast<double>(rect.Left),
            static_cast<double>(rect.Top), static_cast<double>(rect.Right), static_cast<double>(rect.Bottom)},
           {});
  return TGrafCanvas3D::PrepareDrawing(target, options, panelColor, is3D, rect);
}

void TRecordingCanvas::InheritSettings(TCanvas3D* other) {
  // The other canvas is not identified in the entry; what was taken over can be seen in the state
  // of the entries after it.
  TScope s(this, false, "InheritSettings", {}, {});
  TGrafCanvas3D::InheritSettings(other);
}

void TRecordingCanvas::SetupProjection(int depth, const TRect& chartRect) {
  // The depth stands before the rectangle: a depth of 30 over 0,0 to 200,100 reads
  // SetupProjection(30,0,0,200,100).
  TScope s(this, false, "SetupProjection",
           {static_cast<double>(depth), static_cast<double>(chartRect.Left), static_cast<double>(chartRect.Top),
            static_cast<double>(chartRect.Right), static_cast<double>(chartRect.Bottom)},
           {});
  TGrafCanvas3D::SetupProjection(depth, chartRect);
}

void TRecordingCanvas::FinishDrawing(TCanvas* target, TCanvas* rebind, const TRect& rect) {
  // Neither canvas is logged, just the rectangle, so the entry is the same whatever the drawing is
  // copied to.
  TScope s(this, false, "FinishDrawing",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom)},
           {});
  TGrafCanvas3D::FinishDrawing(target, rebind, rect);
}

bool TRecordingCanvas::RepaintFromBuffer() {
  // Counts as a query, so it shows up when LogQueries is set, and then without its answer.
  TScope s(this, true, "RepaintFromBuffer", {}, {});
  return TGrafCanvas3D::RepaintFromBuffer();
}

void TRecordingCanvas::Arrow(bool filled, TPoint from, TPoint to, int headWidth, int headHeight, int z,
                             double arrowPercent) {
  // The two points are spread into the number list after the filled flag, so an arrow from 0,0 to
  // 50,20 starts Arrow(1,0,0,50,20 when filled and Arrow(0,0,0,50,20 when not.
  TScope s(this, false, "Arrow",
           {static_cast<double>(filled), static_cast<double>(from.X), static_cast<double>(from.Y),
            static_cast<double>(to.X), static_cast<double>(to.Y), static_cast<double>(headWidth),
            static_cast<double>(headHeight), static_cast<double>(z), static_cast<double>(arrowPercent)},
           {});
  TGrafCanvas3D::Arrow(filled, from, to, headWidth, headHeight, z, arrowPercent);
}

void TRecordingCanvas::ClipCube(const TRect& rect, int z0, int z1) {
  // The depth range z0, z1 follows the rectangle, as it does in TruncatedPyramid().
  TScope s(this, false, "ClipCube",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(z0), static_cast<double>(z1)},
           {});
  TGrafCanvas3D::ClipCube(rect, z0, z1);
}

void TRecordingCanvas::Cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darkSides,
                            int conePercent) {
  // The edges run left, top, right, bottom after the vertical flag; darkSides and conePercent
  // close the entry.
  TScope s(this, false, "Cone",
           {static_cast<double>(vertical), static_cast<double>(left), static_cast<double>(top),
            static_cast<double>(right), static_cast<double>(bottom), static_cast<double>(z0), static_cast<double>(z1),
            static_cast<double>(darkSides), static_cast<double>(conePercent)},
           {});
  TGrafCanvas3D::Cone(vertical, left, top, right, bottom, z0, z1, darkSides, conePercent);
}

void TRecordingCanvas::Cube(int left, int right, int top, int bottom, int z0, int z1, bool darkSides) {
  // The edges run left, right, top, bottom, unlike Cone, Cylinder and Pyramid, which put top
  // second. A box from 0,5 to 10,25 therefore starts Cube(0,10,5,25. The parameters are plain int,
  // so the compiler will not notice a swap.
  TScope s(
      this, false, "Cube",
      {static_cast<double>(left), static_cast<double>(right), static_cast<double>(top), static_cast<double>(bottom),
       static_cast<double>(z0), static_cast<double>(z1), static_cast<double>(darkSides)},
      {});
  TGrafCanvas3D::Cube(left, right, top, bottom, z0, z1, darkSides);
}

void TRecordingCanvas::Cylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1,
                                bool darkSides) {
  // Has the order of Cone without the closing percentage: the vertical flag, four edges, two
  // depths and darkSides.
  TScope s(
      this, false, "Cylinder",
      {static_cast<double>(vertical), static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
       static_cast<double>(bottom), static_cast<double>(z0), static_cast<double>(z1), static_cast<double>(darkSides)},
      {});
  TGrafCanvas3D::Cylinder(vertical, left, top, right, bottom, z0, z1, darkSides);
}

void TRecordingCanvas::DisableRotation() {
  // The entry marks a place in the log. Its scope closes at once, so drawing that follows stays at
  // the same depth and is not indented under it.
  TScope s(this, false, "DisableRotation", {}, {});
  TGrafCanvas3D::DisableRotation();
}

void TRecordingCanvas::EllipseWithZ(int x1, int y1, int x2, int y2, int z) {
  // The depth comes after the four coordinates, which makes it the number to compare when the same
  // ellipse is drawn at several depths.
  TScope s(this, false, "EllipseWithZ",
           {static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2),
            static_cast<double>(z)},
           {});
  TGrafCanvas3D::EllipseWithZ(x1, y1, x2, y2, z);
}

void TRecordingCanvas::EnableRotation() {
  TScope s(this, false, "EnableRotation", {}, {});
  TGrafCanvas3D::EnableRotation();
}

void TRecordingCanvas::HorizontalLine3D(int left, int right, int y, int z) {
  // Order is left, right, y, z, so the two ends along x stand side by side.
  TScope s(this, false, "HorizontalLine3D",
           {static_cast<double>(left), static_cast<double>(right), static_cast<double>(y), static_cast<double>(z)}, {});
  TGrafCanvas3D::HorizontalLine3D(left, right, y, z);
}

void TRecordingCanvas::VerticalLine3D(int x, int top, int bottom, int z) {
  // Order is x, top, bottom, z; the varying pair sits second and third here, not first as in
  // HorizontalLine3D().
  TScope s(this, false, "VerticalLine3D",
           {static_cast<double>(x), static_cast<double>(top), static_cast<double>(bottom), static_cast<double>(z)}, {});
  TGrafCanvas3D::VerticalLine3D(x, top, bottom, z);
}

void TRecordingCanvas::DepthLine3D(int x, int y, int z0, int z1) {
  // Here the depths are the varying pair and come last, after the fixed x and y.
  TScope s(this, false, "DepthLine3D",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z0), static_cast<double>(z1)}, {});
  TGrafCanvas3D::DepthLine3D(x, y, z0, z1);
}

void TRecordingCanvas::SuspendRotation() {
  // Logged under a name of its own, so a test can tell suspending from DisableRotation().
  TScope s(this, false, "SuspendRotation", {}, {});
  TGrafCanvas3D::SuspendRotation();
}

void TRecordingCanvas::ResumeRotation() {
  TScope s(this, false, "ResumeRotation", {}, {});
  TGrafCanvas3D::ResumeRotation();
}

void TRecordingCanvas::LineAtDepth(int x0, int y0, int x1, int y1, int z) {
  // One depth serves both ends: LineAtDepth(0,0,10,5,3) runs from 0,0,3 to 10,5,3.
  TScope s(this, false, "LineAtDepth",
           {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1),
            static_cast<double>(z)},
           {});
  TGrafCanvas3D::LineAtDepth(x0, y0, x1, y1, z);
}

void TRecordingCanvas::MoveTo3D(int x, int y, int z) {
  // Logged although it only sets a position, because a later LineTo3D entry does not repeat where
  // it starts.
  TScope s(this, false, "MoveTo3D", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)}, {});
  TGrafCanvas3D::MoveTo3D(x, y, z);
}

void TRecordingCanvas::LineTo3D(int x, int y, int z) {
  // Like LineTo, this has the end point alone; an earlier entry gives the start.
  TScope s(this, false, "LineTo3D", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)}, {});
  TGrafCanvas3D::LineTo3D(x, y, z);
}

void TRecordingCanvas::Pie3D(int xCenter, int yCenter, int xRadius, int yRadius, int z0, int z1, double startAngle,
                             double endAngle, bool darkSides, bool drawSides, int donutPercent,
                             TCustomGrafGradient* gradient) {
  // The last number says whether a gradient was passed, 1 or 0; its colours are not logged. The
  // angles are doubles and may read with a fraction, while donutPercent is an int here, not a
  // double as in Donut().
  TScope s(
      this, false, "Pie3D",
      {static_cast<double>(xCenter), static_cast<double>(yCenter), static_cast<double>(xRadius),
       static_cast<double>(yRadius), static_cast<double>(z0), static_cast<double>(z1), static_cast<double>(startAngle),
       static_cast<double>(endAngle), static_cast<double>(darkSides), static_cast<double>(drawSides),
       static_cast<double>(donutPercent), static_cast<double>(gradient != nullptr)},
      {});
  TGrafCanvas3D::Pie3D(xCenter, yCenter, xRadius, yRadius, z0, z1, startAngle, endAngle, darkSides, drawSides,
                       donutPercent, gradient);
}

void TRecordingCanvas::Plane3D(TPoint p1, TPoint p2, int z0, int z1) {
  // The two corners are spread into numbers, so a plane from 0,0 to 10,5 between depths 0 and 8
  // reads Plane3D(0,0,10,5,0,8).
  TScope s(this, false, "Plane3D",
           {static_cast<double>(p1.X), static_cast<double>(p1.Y), static_cast<double>(p2.X), static_cast<double>(p2.Y),
            static_cast<double>(z0), static_cast<double>(z1)},
           {});
  TGrafCanvas3D::Plane3D(p1, p2, z0, z1);
}

void TRecordingCanvas::PlaneWithZ(TPoint p1, TPoint p2, TPoint p3, TPoint p4, int z) {
  // Nine numbers: four x, y pairs in the order given and then the shared depth. The order of the
  // corners is kept, so the same plane started at another corner logs differently.
  TScope s(this, false, "PlaneWithZ",
           {static_cast<double>(p1.X), static_cast<double>(p1.Y), static_cast<double>(p2.X), static_cast<double>(p2.Y),
            static_cast<double>(p3.X), static_cast<double>(p3.Y), static_cast<double>(p4.X), static_cast<double>(p4.Y),
            static_cast<double>(z)},
           {});
  TGrafCanvas3D::PlaneWithZ(p1, p2, p3, p4, z);
}

void TRecordingCanvas::PlaneFour3D(const TFourPoints& points, int z0, int z1) {
  // The corners go to Points here, unlike in PlaneWithZ, so the depths come first in the text:
  // PlaneFour3D(0,8;(0,0),(10,0),(10,5),(0,5)).
  TScope s(this, false, "PlaneFour3D", {static_cast<double>(z0), static_cast<double>(z1)},
           std::vector<TPoint>(points.begin(), points.end()));
  TGrafCanvas3D::PlaneFour3D(points, z0, z1);
}

void TRecordingCanvas::Polygon3D(std::span<const TPoint3D> points) {
  TScope s(this, false, "Polygon3D", {}, {});
  // The scope takes flat points only, so 3D points are put into the entry afterwards, and before
  // the base call so that the entry is complete when nested calls are logged. An unlogged call has
  // no entry to fill, hence the test.
  if (auto* c = s.Call()) c->Points3D.assign(points.begin(), points.end());
  TGrafCanvas3D::Polygon3D(points);
}

void TRecordingCanvas::PolygonWithZ(std::span<const TPoint> points, int z) {
  // The depth is the only number and so comes first in the text although it is the last parameter.
  TScope s(this, false, "PolygonWithZ", {static_cast<double>(z)}, std::vector<TPoint>(points.begin(), points.end()));
  TGrafCanvas3D::PolygonWithZ(points, z);
}

void TRecordingCanvas::PolylineWithZ(std::span<const TPoint> points, int z) {
  // Same layout as PolygonWithZ; the name of the operation is what tells an open line from a
  // closed shape in the log.
  TScope s(this, false, "PolylineWithZ", {static_cast<double>(z)}, std::vector<TPoint>(points.begin(), points.end()));
  TGrafCanvas3D::PolylineWithZ(points, z);
}

void TRecordingCanvas::Pyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1,
                               bool darkSides) {
  // The arguments match those of Cylinder one for one, so the two entries differ in the name alone
  // for the same box.
  TScope s(
      this, false, "Pyramid",
      {static_cast<double>(vertical), static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
       static_cast<double>(bottom), static_cast<double>(z0), static_cast<double>(z1), static_cast<double>(darkSides)},
      {});
  TGrafCanvas3D::Pyramid(vertical, left, top, right, bottom, z0, z1, darkSides);
}

void TRecordingCanvas::TruncatedPyramid(const TRect& rect, int z0, int z1, int topHalfWidth, int topHalfDepth) {
  // The half width and half depth of the top follow the box: TruncatedPyramid(0,0,40,30,0,20,10,5)
  // has a top with half sizes 10 and 5.
  TScope s(this, false, "TruncatedPyramid",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(z0), static_cast<double>(z1),
            static_cast<double>(topHalfWidth), static_cast<double>(topHalfDepth)},
           {});
  TGrafCanvas3D::TruncatedPyramid(rect, z0, z1, topHalfWidth, topHalfDepth);
}

void TRecordingCanvas::RectangleWithZ(const TRect& rect, int z) {
  // Five numbers, the depth last, where Rectangle() has just the four edges.
  TScope s(this, false, "RectangleWithZ",
           {static_cast<double>(rect.Left), static_cast<double>(rect.Top), static_cast<double>(rect.Right),
            static_cast<double>(rect.Bottom), static_cast<double>(z)},
           {});
  TGrafCanvas3D::RectangleWithZ(rect, z);
}

void TRecordingCanvas::RectangleY(int left, int y, int right, int z0, int z1) {
  // The single y stands between left and right, as in the parameters: RectangleY(0,20,100,0,8)
  // spans x 0 to 100 and z 0 to 8 at y 20.
  TScope s(this, false, "RectangleY",
           {static_cast<double>(left), static_cast<double>(y), static_cast<double>(right), static_cast<double>(z0),
            static_cast<double>(z1)},
           {});
  TGrafCanvas3D::RectangleY(left, y, right, z0, z1);
}

void TRecordingCanvas::RectangleZ(int x, int top, int bottom, int z0, int z1) {
  // Fixed x, then top and bottom, then the two depths: RectangleZ(20,0,100,0,8) spans y 0 to 100
  // and z 0 to 8 at x 20.
  TScope s(this, false, "RectangleZ",
           {static_cast<double>(x), static_cast<double>(top), static_cast<double>(bottom), static_cast<double>(z0),
            static_cast<double>(z1)},
           {});
  TGrafCanvas3D::RectangleZ(x, top, bottom, z0, z1);
}

void TRecordingCanvas::RotateLabel3D(int x, int y, int z, const std::string& text, double angle) {
  // As in RotateLabel, the angle moves ahead of the text in the log:
  // RotateLabel3D(1,2,3,45,"abc").
  TScope s(this, false, "RotateLabel3D",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), static_cast<double>(angle)}, {},
           text);
  TGrafCanvas3D::RotateLabel3D(x, y, z, text, angle);
}

void TRecordingCanvas::Sphere(int x, int y, int z, double radius) {
  // The radius is a double; 2.5 reads 2.5, while a whole 3.0 reads 3 like the coordinates.
  TScope s(this, false, "Sphere",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), static_cast<double>(radius)}, {});
  TGrafCanvas3D::Sphere(x, y, z, radius);
}

void TRecordingCanvas::Surface3D(TGrafCanvasSurfaceStyle style, bool sameBrush, int numX, int numZ,
                                 const TGrafSurfaceCellProc& getCell) {
  // The cell callback cannot be written as a number, so surfaces with the same style and grid size
  // log alike; their cells have to be checked through the nested entries or the pixels.
  TScope s(this, false, "Surface3D",
           {static_cast<double>(style), static_cast<double>(sameBrush), static_cast<double>(numX),
            static_cast<double>(numZ)},
           {});
  TGrafCanvas3D::Surface3D(style, sameBrush, numX, numZ, getCell);
}

void TRecordingCanvas::TextOut3D(int x, int y, int z, const std::string& text) {
  // The three coordinates come before the text, as in TextOut3D(1,2,3,"abc").
  TScope s(this, false, "TextOut3D", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)}, {},
           text);
  TGrafCanvas3D::TextOut3D(x, y, z, text);
}

void TRecordingCanvas::Triangle3D(const std::array<TPoint3D, 3>& points, const std::array<TColor, 3>& colors) {
  // The corner colours fill the number list, in the order of the corners, and the corners
  // themselves go to Points3D below.
  TScope s(this, false, "Triangle3D",
           {static_cast<double>(colors[0]), static_cast<double>(colors[1]), static_cast<double>(colors[2])}, {});
  if (auto* c = s.Call()) c->Points3D.assign(points.begin(), points.end());
  TGrafCanvas3D::Triangle3D(points, colors);
}

void TRecordingCanvas::TriangleAtDepth(TPoint p1, TPoint p2, TPoint p3, int z) {
  // The flat corners are spread into numbers before the depth, so Points stays empty and a test
  // has to look in Args, not in Points as for PolygonWithZ.
  TScope s(this, false, "TriangleAtDepth",
           {static_cast<double>(p1.X), static_cast<double>(p1.Y), static_cast<double>(p2.X), static_cast<double>(p2.Y),
            static_cast<double>(p3.X), static_cast<double>(p3.Y), static_cast<double>(z)},
           {});
  TGrafCanvas3D::TriangleAtDepth(p1, p2, p3, z);
}

void TRecordingCanvas::DrawStoredQuad() {
  // The operation has no parameters, so the entry copies the StoredQuad member it works from, as
  // it stands before the base call. Without that, entries for different quads would be the same.
  TScope s(this, false, "DrawStoredQuad", {}, std::vector<TPoint>(StoredQuad.begin(), StoredQuad.end()));
  TGrafCanvas3D::DrawStoredQuad();
}

void TRecordingCanvas::FreeBufferBitmap() {
  TScope s(this, false, "FreeBufferBitmap", {}, {});
  TGrafCanvas3D::FreeBufferBitmap();
}

void TRecordingCanvas::CopyBufferTo(int x, int y, TCanvas* target) {
  // Gives the position alone; the target canvas is not named in the entry.
  TScope s(this, false, "CopyBufferTo", {static_cast<double>(x), static_cast<double>(y)}, {});
  TGrafCanvas3D::CopyBufferTo(x, y, target);
}
