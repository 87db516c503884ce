// Pens, brushes and fonts: plain property holders that report real changes.
#include <cctype>
#include <cmath>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/mathutils.h"

// Holds the state of pens, brushes and fonts and tells an owner through OnChange when it is
// altered. Apart from TBrush::SetBitmap, the setters compare first, so a value that alters nothing
// stays silent; otherwise they store it and call Changed. Assign takes over a whole object of the
// same class and throws for another class or null. Handle and SetHandle turn a pen into a
// TPenHandle and back, while CreatePen and ExtCreatePen build such handles from raw style bits.
// MapFontFamily stands apart and picks a substitute family for a font name.
void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// Throws on every call. The Assign methods rely on that: they use the cast pointer right after
// calling this for a failed cast.
void TGraphicsObject::AssignError(const TGraphicsObject* source) const {
  std::string src = source ? source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + src + " to a " + ClassName());
}

// The base class accepts no source at all; a class that can be assigned overrides this.
void TGraphicsObject::Assign(const TGraphicsObject* source) { AssignError(source); }

int PenModeToROP2(TPenMode mode) {
  static constexpr int map[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  static_assert(FollowsEnum<TPenMode>(map), "a code for each pen mode, in their order");
  const int m = static_cast<int>(mode);
  // A mode outside the table falls back to R2_COPYPEN, which simply draws in the pen's colour.
  return (m >= 0 && m < static_cast<int>(std::size(map))) ? map[m] : R2_COPYPEN;
}

TPenHandle CreatePen(unsigned style, int width, TColor color) {
  TPenHandle h;
  // Bits for end cap, join and pen type are dropped here, so a pen made this way carries a line
  // style and nothing more.
  h.Style = style & PS_STYLE_MASK;
  h.Width = width;
  h.Color = color;
  return h;
}

TPenHandle ExtCreatePen(unsigned style, int width, const TLogBrush& brush, std::vector<uint32_t> userStyle) {
  TPenHandle h;
  h.Style = style;
  h.Width = width;
  h.Color = brush.lbStyle == BS_NULL ? clNone : brush.lbColor;
  // A null brush makes an invisible pen: the line style becomes PS_NULL while the cap, join and
  // type bits stay as given.
  if (brush.lbStyle == BS_NULL) h.Style = (h.Style & ~PS_STYLE_MASK) | PS_NULL;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) h.UserStyle = std::move(userStyle);
  return h;
}

// ---- TPen ----

void TPen::Assign(const TGraphicsObject* source) {
  // The cast gives null both for a null source and for an object of another class, so one test
  // covers both.
  auto* p = dynamic_cast<const TPen*>(source);
  if (!p) AssignError(source);
  if (p == this) return;
  // The comparison has to come before the copying, which would make the two pens equal.
  bool changed = FColor != p->FColor || FWidth != p->FWidth || FStyle != p->FStyle || FMode != p->FMode ||
                 FGeometric != p->FGeometric || FEndCap != p->FEndCap || FJoin != p->FJoin ||
                 FUserStyle != p->FUserStyle;
  FColor = p->FColor;
  FWidth = p->FWidth;
  FStyle = p->FStyle;
  FMode = p->FMode;
  FGeometric = p->FGeometric;
  FEndCap = p->FEndCap;
  FJoin = p->FJoin;
  FUserStyle = p->FUserStyle;
  if (changed) Changed();
}

void TPen::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  Changed();
}

void TPen::SetWidth(int value) {
  if (value < 0) value = 0;
  // The same width on a geometric pen is still a change, because setting a width turns the pen
  // back into a cosmetic one with round caps and joins.
  if (FWidth == value && !FGeometric) return;
  FWidth = value;
  FGeometric = false;
  FEndCap = PS_ENDCAP_ROUND;
  FJoin = PS_JOIN_ROUND;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (FStyle == value && !FGeometric) return;
  FStyle = value;
  FGeometric = false;
  FEndCap = PS_ENDCAP_ROUND;
  FJoin = PS_JOIN_ROUND;
  // A dash pattern belongs to psUserStyle alone, so a pattern left from before is dropped with any
  // other style.
  if (value != psUserStyle) FUserStyle.clear();
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (FMode == value) return;
  FMode = value;
  Changed();
}

TPenHandle TPen::Handle() const {
  TPenHandle h;
  static constexpr unsigned styles[] = {PS_SOLID, PS_DASH,        PS_DOT,       PS_DASHDOT,  PS_DASHDOTDOT,
                                        PS_NULL,  PS_INSIDEFRAME, PS_USERSTYLE, PS_ALTERNATE};
  static_assert(FollowsEnum<TPenStyle>(styles), "a style for each pen style, in their order");
  // FStyle is the index into the table, so the table must follow the order of TPenStyle. Cap and
  // join are kept as ready-made bits and are simply merged in.
  h.Style = styles[FStyle] | FEndCap | FJoin | (FGeometric ? PS_GEOMETRIC : PS_COSMETIC);
  h.Width = FWidth;
  h.Color = FColor;
  h.UserStyle = FUserStyle;
  return h;
}

// Builds a complete pen from the handle and hands it to Assign, so a handle that changes several
// properties raises one notification, and an equal one raises none.
void TPen::SetHandle(const TPenHandle& handle) {
  static const TPenStyle styles[] = {psSolid, psDash,        psDot,       psDashDot,  psDashDotDot,
                                     psClear, psInsideFrame, psUserStyle, psAlternate};
  unsigned s = handle.Style & PS_STYLE_MASK;
  TPen n;
  n.FColor = handle.Color;
  n.FWidth = std::max(0, handle.Width);
  // A line style beyond PS_ALTERNATE has no entry in the table and becomes a solid line.
  n.FStyle = s <= PS_ALTERNATE ? styles[s] : psSolid;
  // A handle carries no pen mode; without this line Assign would reset the mode to that of a new
  // pen.
  n.FMode = FMode;
  n.FGeometric = (handle.Style & PS_TYPE_MASK) == PS_GEOMETRIC;
  n.FEndCap = handle.Style & PS_ENDCAP_MASK;
  n.FJoin = handle.Style & PS_JOIN_MASK;
  n.FUserStyle = handle.UserStyle;
  Assign(&n);
}

// ---- TBrush ----

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(const TGraphicsObject* source) {
  auto* b = dynamic_cast<const TBrush*>(source);
  if (!b) AssignError(source);
  // Needed for more than speed: on self-assignment the new, empty bitmap below would replace the
  // source bitmap before it was read.
  if (b == this) return;
  FColor = b->FColor;
  FStyle = b->FStyle;
  if (b->FBitmap) {
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(b->FBitmap.get());
  } else {
    FBitmap.reset();
  }
  Changed();
}

void TBrush::SetColor(TColor value) {
  // Setting a colour makes a clear brush solid, so even an equal colour counts as a change there:
  // a clear white brush set to white becomes solid white.
  if (FColor == value && FStyle != bsClear) return;
  FColor = value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  // Choosing a style also removes the bitmap, so the same style is still a change while a bitmap
  // is set.
  if (FStyle == value && !FBitmap) return;
  FStyle = value;
  FBitmap.reset();
  Changed();
}

// The brush keeps a bitmap object of its own and does not take over value. Null or an empty bitmap
// removes the present one.
void TBrush::SetBitmap(const TBitmap* value) {
  if (value && !value->Empty()) {
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(value);
  } else {
    FBitmap.reset();
  }
  Changed();
}

// ---- TFont ----

TFont::TFont() = default;

void TFont::Assign(const TGraphicsObject* source) {
  auto* f = dynamic_cast<const TFont*>(source);
  if (!f) AssignError(source);
  if (f == this) return;
  FName = f->FName;
  // Between different resolutions the point size is kept, not the pixel height: -16 at 96 pixels
  // per inch is 12 points, which becomes -20 at 120.
  if (f->FPixelsPerInch == FPixelsPerInch) FHeight = f->FHeight;
  else FHeight = -MulDiv(f->Size(), FPixelsPerInch, 72);
  FStyle = f->FStyle;
  FColor = f->FColor;
  FCharset = f->FCharset;
  FPitch = f->FPitch;
  FOrientation = f->FOrientation;
  FQuality = f->FQuality;
  Changed();
}

void TFont::SetName(const std::string& value) {
  if (FName == value || value.empty()) return;
  FName = value;
  Changed();
}

// The result is never negative, whatever the sign of the height: -16 and 16 both give 12 points at
// 96 pixels per inch.
int TFont::Size() const {
  if (FHeight < 0) return -MulDiv(FHeight, 72, FPixelsPerInch);
  return MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int value) {
  if (FHeight == value) return;
  FHeight = value;
  Changed();
}

void TFont::SetPixelsPerInch(int value) {
  if (value <= 0 || value == FPixelsPerInch) return;
  // The size must be read before FPixelsPerInch changes, as Size divides by it. Whole points are
  // carried over, so a height may shift a little: -15 at 96 is 11 points, which is -29 at 192.
  int size = Size();
  FPixelsPerInch = value;
  FHeight = -MulDiv(size, value, 72);
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (FStyle == value) return;
  FStyle = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  Changed();
}

void TFont::SetCharset(TFontCharset value) {
  if (FCharset == value) return;
  FCharset = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (FPitch == value) return;
  FPitch = value;
  Changed();
}

void TFont::SetOrientation(int value) {
  if (FOrientation == value) return;
  FOrientation = value;
  Changed();
}

void TFont::SetQuality(TFontQuality value) {
  if (FQuality == value) return;
  FQuality = value;
  Changed();
}

std::string MapFontFamily(const std::string& name) {
  std::string n;
  // The cast to unsigned char matters, since tolower is undefined for the negative values that
  // bytes of UTF-8 text may have as char.
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* From;
    const char* To;
  } map[] = {{"arial", "Liberation Sans"},
             {"helvetica", "Liberation Sans"},
             {"ms sans serif", "Liberation Sans"},
             {"microsoft sans serif", "Liberation Sans"},
             {"tahoma", "Liberation Sans"},
             {"segoe ui", "Liberation Sans"},
             {"ms shell dlg", "Liberation Sans"},
             {"ms shell dlg 2", "Liberation Sans"},
             {"system", "Liberation Sans"},
             {"small fonts", "Liberation Sans"},
             {"verdana", "DejaVu Sans"},
             {"arial narrow", "Liberation Sans Narrow"},
             {"times new roman", "Liberation Serif"},
             {"times", "Liberation Serif"},
             {"ms serif", "Liberation Serif"},
             {"georgia", "Liberation Serif"},
             {"courier new", "Liberation Mono"},
             {"courier", "Liberation Mono"},
             {"lucida console", "Liberation Mono"},
             {"consolas", "Liberation Mono"},
             {"fixedsys", "Liberation Mono"},
             {"terminal", "Liberation Mono"},
             {"symbol", "DejaVu Sans"},
             {"wingdings", "DejaVu Sans"}};
  // The whole name must match, so "Arial Black" is not caught by the entry for "arial" and ends at
  // the fallback below.
  for (const auto& m : map)
    if (n == m.From) return m.To;
  // Families that are already substitutes pass through with the caller's own spelling, not the
  // lowercase copy.
  if (n.rfind("liberation", 0) == 0 || n.rfind("dejavu", 0) == 0) return name;
  return "DejaVu Sans";
}
