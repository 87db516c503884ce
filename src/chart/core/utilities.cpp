// The chart library's shared routines: hit tests, date steps, sorting, palette, text helpers and painters.
#include "chart/core/utilities.h"

#include <cmath>
#include <cstdlib>

#include "chart/core/canvas.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/controls.h"

namespace {
constexpr double OneSecond = 1.0 / 86400.0;
constexpr double OneMinute = 60.0 * OneSecond;
constexpr double OneHour = 60.0 * OneMinute;
}  // namespace

namespace {
// A row for each standard step, in their order.
constexpr auto StepDays = std::to_array<double>({OneSecond / 1000000.0,
                                                 OneSecond / 1000.0,
                                                 OneSecond,
                                                 5 * OneSecond,
                                                 10 * OneSecond,
                                                 15 * OneSecond,
                                                 30 * OneSecond,
                                                 OneMinute,
                                                 5 * OneMinute,
                                                 10 * OneMinute,
                                                 15 * OneMinute,
                                                 30 * OneMinute,
                                                 OneHour,
                                                 2 * OneHour,
                                                 6 * OneHour,
                                                 12 * OneHour,
                                                 1,
                                                 2,
                                                 3,
                                                 7,
                                                 15,
                                                 30,
                                                 60,
                                                 90,
                                                 120,
                                                 182,
                                                 365});
// The rows are read by enumerator value, so a new TDateTimeStep needs its length inserted at the
// same position. The assertion ties the row count to dtNone, the enumerator that follows the last
// real step.
static_assert(FollowsEnum<TDateTimeStep>(StepDays, dtNone), "a length for each standard step, in their order");
}  // namespace

const std::array<double, DateTimeStepCount> DateTimeStep = StepDays;

const std::array<TColor, 20> DefaultColorPalette = {
    clRed,  clGreen, clYellow, clBlue,   clWhite, clGray,  clFuchsia,    clTeal,    clNavy,  clMaroon,
    clLime, clOlive, clPurple, clSilver, clAqua,  clBlack, clMoneyGreen, clSkyBlue, clCream, clMedGray};

// The palette in use, which callers may replace. It is built from DefaultColorPalette, so that
// array has to stay above it: within one source file, globals are initialised from top to bottom.
std::vector<TColor> ColorPalette(DefaultColorPalette.begin(), DefaultColorPalette.end());
// PaintBevel reads index 0 as the light colour and index 1 as the dark one.
TColor PanelBevelColors[2] = {clBtnHighlight, clBtnShadow};
// Shared by the one-argument item functions below; TSeparatorScope swaps it for the length of a
// call. An empty value means that text is not split at all.
std::string ItemSeparator = ";";
TDateTime MinimumRoundingDate = 2.0;  // 1900-01-01
TFormCustomizeHook FormCustomizeHook;
bool ClipOnPrinter = true;
bool ClipInMetafile = true;
bool EraseBackgroundSwitch = false;
bool PrintPanelBackground = false;

namespace {
// Being a local static, the list is created on first use, so a loader may be registered from
// another file's static initialiser whatever order those run in.
std::vector<TBitmapResourceLoader>& ResourceLoaders() {
  static std::vector<TBitmapResourceLoader> loaders;
  return loaders;
}
}  // namespace

namespace {
// The library's hand cursor: a pointing hand, black outline on white, the
// rest transparent (the bottom-left pixel's colour), hot spot at the finger tip.
void RegisterHandCursor() {
  // Each row needs at least one '#', because the loop below takes its first and last outline pixel
  // from find and rfind without testing for npos.
  static const char* const Rows[16] = {
      "....##..........", "...#..#.........", "...#..#.........", "...#..#.........",
      "...#..###.......", "...#..#..##.....", "...#..#..#.##...", ".###..#..#.#.#..",
      "#..#.......#.#..", "#..#.........#..", ".#...........#..", ".#...........#..",
      "..#.........#...", "..#.........#...", "...#.......#....", "...#########....",
  };
  TBitmap image(16, 16);
  TCanvas* c = image.Canvas();
  const TColor transparent = clFuchsia;
  c->Brush()->SetColor(transparent);
  c->FillRect(Rect(0, 0, 16, 16));
  for (int y = 0; y < 16; ++y) {
    const std::string row = Rows[y];
    const size_t first = row.find('#'), last = row.rfind('#');
    // Only the span between the outermost outline pixels is painted, so dots inside the hand turn
    // white and dots outside keep the transparent fill. Row 1 runs from x = 3 to 6: black, white,
    // white, black.
    for (size_t x = first; x <= last; ++x) c->SetPixels(static_cast<int>(x), y, row[x] == '#' ? clBlack : clWhite);
  }
  image.SetTransparentColor(transparent);
  image.SetTransparent(true);
  // The hot spot (5, 0) is one of the two outline pixels in the top row. Without a Screen object
  // there is nowhere to register the cursor, so the step is skipped.
  if (Screen) Screen->SetCursors(crGrafHand, &image, 5, 0);
}
}  // namespace

void ChartUtilsStartup() {
  // Repeated calls must do nothing: a second run would throw away a palette, separator or rounding
  // limit that was set after the first.
  static bool done = false;
  if (done) return;
  done = true;
  RestoreDefaultPalette();
  ItemSeparator = ";";
  MinimumRoundingDate = EncodeDate(1900, 1, 1);
  RegisterHandCursor();
}

void ChartUtilsShutdown() {
  // An empty palette is a valid state: DefaultPaletteColor then reads the constant default table
  // instead.
  ColorPalette.clear();
  if (Screen) Screen->RemoveCursor(crGrafHand);
  // With an empty separator the item functions still work and treat any non-empty text as a single
  // item.
  ItemSeparator.clear();
}

// ---- Numbers and text --------------------------------------------------------

std::string ElidedToWidth(const std::string& text, int Width, const std::function<int(const std::string&)>& Measure) {
  if (Measure(text) <= Width) return text;
  // The most characters that fit with the dots, found by halving.
  int fit = 0, over = Utf8Length(text);
  // fit is a length known to fit, or 0, and over is one taken not to fit; the loop ends when they
  // are neighbours. With 8 characters, every character and dot 10 wide and Width 70, mid goes 4
  // (70, fits), 6 (90), 5 (80), which leaves 4 characters and the dots.
  while (over - fit > 1) {
    const int mid = fit + (over - fit) / 2;
    if (Measure(Utf8Truncate(text, mid) + "...") <= Width) fit = mid;
    else over = mid;
  }
  // A fit of 0 was never measured, so when not even one character fits the result is the bare
  // dots, even if they are wider than Width.
  return Utf8Truncate(text, fit) + "...";
}

std::string IntToText(int value) { return IntToStr(value); }

std::string DefaultDateTimeFormatFor(double span) {
  // The span is in days, and a span of exactly one day still gets the time format.
  return span > 1.0 ? FormatSettings.ShortDateFormat : FormatSettings.ShortTimeFormat;
}

namespace {
// Replaces the two characters at once, so that exchanging them works.
std::string SwapSeparators(const std::string& text, char from1, char to1, char from2, char to2) {
  std::string result = text;
  for (char& c : result) {
    // The else keeps a character that was just replaced from being replaced back. Exchanging ','
    // and '.' turns "1,234.5" into "1.234,5"; two separate passes would leave just one kind of
    // separator.
    if (c == from1) c = to1;
    else if (c == from2) c = to2;
  }
  return result;
}
}  // namespace

// Formats are held with ',' for thousands and '.' for decimals. Where the locale has these the
// other way round, "#,##0.00" becomes "#.##0,00".
std::string LocalizeNumberFormat(const std::string& format) {
  const char thousand = FormatSettings.ThousandSeparator, decimal = FormatSettings.DecimalSeparator;
  // If both separators are the same character, the two roles could not be told apart again
  // afterwards, so the text stays as it is. DelocalizeNumberFormat makes the same test, which
  // keeps the pair symmetrical.
  if (thousand == decimal) return format;
  return SwapSeparators(format, ',', thousand, '.', decimal);
}

std::string DelocalizeNumberFormat(const std::string& text) {
  const char thousand = FormatSettings.ThousandSeparator, decimal = FormatSettings.DecimalSeparator;
  if (thousand == decimal) return text;
  return SwapSeparators(text, thousand, ',', decimal, '.');
}

// A replacement of '\0' deletes the character instead of writing a zero byte. The comparison goes
// byte by byte, so c should be an ASCII character when the text is UTF-8.
std::string SubstituteChar(const std::string& text, char c, char replacement) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text) {
    if (ch != c) result += ch;
    else if (replacement != '\0') result += replacement;
  }
  return result;
}

namespace {
// Puts a separator in place of the library's for one call, also on an exception.
class TSeparatorScope {
public:
  // FSaved is filled in the initialiser list, before the body overwrites the global. Scopes can be
  // nested, since they are destroyed in reverse order and each puts back what it found.
  explicit TSeparatorScope(const std::string& separator) : FSaved(ItemSeparator) { ItemSeparator = separator; }
  ~TSeparatorScope() { ItemSeparator = FSaved; }
  // A copy would restore the separator a second time, at a moment of its own, so copying is ruled
  // out.
  TSeparatorScope(const TSeparatorScope&) = delete;
  TSeparatorScope& operator=(const TSeparatorScope&) = delete;

private:
  std::string FSaved;
};
}  // namespace

// Counts separators and adds one, so empty items count too: with ";" the text "a;;b" has three
// items and "a;" has two. Only an empty text has none.
int CountSeparatedItems(const std::string& text) {
  if (text.empty()) return 0;
  if (ItemSeparator.empty()) return 1;
  int count = 1;
  // The search resumes after the whole separator, so matches do not overlap when it is longer than
  // one character.
  for (size_t p = text.find(ItemSeparator); p != std::string::npos;
       p = text.find(ItemSeparator, p + ItemSeparator.size()))
    ++count;
  return count;
}

int CountSeparatedItems(const std::string& text, const std::string& separator) {
  // The scope changes the global separator during the call, so this overload is not suited to use
  // from several threads at once.
  TSeparatorScope scope(separator);
  return CountSeparatedItems(text);
}

// Items are numbered from 1, and an index below 1 gives an empty string. For "a;b;c" and index 2,
// one pass of the loop moves start to 2, the next separator is at 3, and the result is "b".
std::string SeparatedItemAt(const std::string& text, int index) {
  if (text.empty() || index < 1) return "";
  if (ItemSeparator.empty()) return text;
  size_t start = 0;
  for (int i = 1; i < index; ++i) {
    size_t p = text.find(ItemSeparator, start);
    if (p == std::string::npos) break;  // past the last item: the last one
    start = p + ItemSeparator.size();
  }
  size_t end = text.find(ItemSeparator, start);
  // The last item has no separator after it, so it takes the rest of the text.
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string SeparatedItemAt(const std::string& text, int index, const std::string& separator) {
  TSeparatorScope scope(separator);
  return SeparatedItemAt(text, index);
}

// Tries baseName1, baseName2 and so on until the owner has no component of that name, so gaps left
// by deleted components are used again. The name is not reserved: it stays free until a component
// takes it.
std::string UniqueComponentName(const TComponent* owner, const std::string& baseName) {
  if (!owner) return baseName + "1";
  for (int n = 1;; ++n) {
    std::string name = baseName + IntToStr(n);
    if (!owner->FindComponent(name)) return name;
  }
}

// ---- Dates -------------------------------------------------------------------

int DaysOfMonth(int year, int month) { return DaysInAMonth(year, month); }

double NextDateTimeStepValue(double step) {
  // Looks from the longest step down for the first one not above the given value and returns its
  // successor: 20 seconds matches the 15-second row and gives 30 seconds. Starting at dtSixMonths
  // keeps i + 1 within the table, so a year or more gives one year.
  for (int i = dtSixMonths; i >= 0; --i)
    if (step >= DateTimeStep[static_cast<size_t>(i)]) return DateTimeStep[static_cast<size_t>(i + 1)];
  return DateTimeStep[dtOneYear];
}

// Despite the name, this finds a match and not the closest step: a value further than the
// tolerance from every row gives dtNone. The tolerance absorbs rounding, as in an hour computed by
// some other division than the table's.
int NearestDateTimeStepIndex(double step) {
  const double tolerance = DateTimeStep[dtOneMicroSecond];
  // The comparison is strict, so a step of 0, which is exactly one tolerance away from the
  // microsecond row, gives dtNone.
  for (int i = dtOneYear; i >= 0; --i)
    if (std::fabs(step - DateTimeStep[static_cast<size_t>(i)]) < tolerance) return i;
  return dtNone;
}

namespace {
// The time of day of a TDateTime (days before the origin keep counting their
// fraction forward from midnight: -1.25 is 06:00).
TDateTime TimePart(TDateTime value) { return std::fabs(value - std::trunc(value)); }
// Undoes TimePart for dates before the origin, where the fraction grows away from zero: day -1 at
// 06:00 is -1 - 0.25 = -1.25. Adding would give -0.75, which is another day.
TDateTime Combine(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

// Expects month in 1 to 12 and accepts a negative count. The month is made zero-based first, so
// that division and remainder give years and months.
void AddMonths(int& year, int& month, int months) {
  int m = month - 1 + months;
  // C++ division rounds towards zero, so negative values need their own formula to round down.
  // January minus one month gives m = -1, so the year changes by -(12 / 12) = -1 and the month
  // becomes 11 + 1 = 12.
  year += m >= 0 ? m / 12 : -((11 - m) / 12);
  month = ((m % 12) + 12) % 12 + 1;
}
}  // namespace

TDateTime RoundDateToStep(int stepIndex, TDateTime value) {
  // Written as a negated comparison so that a NaN is also returned unchanged; value <=
  // MinimumRoundingDate would let it through to DecodeDate.
  if (!(value > MinimumRoundingDate)) return value;
  int year, month, day;
  DecodeDate(value, year, month, day);
  if (year == 0) return value;  // beyond the calendar: nothing to round to
  switch (stepIndex) {
    case dtHalfMonth: day = day >= 15 ? 15 : 1; break;
    // Every step of whole months below a year goes to the first of the value's own month; May is
    // not moved back to April for a two-month or three-month step.
    case dtOneMonth:
    case dtTwoMonths:
    case dtThreeMonths:
    case dtFourMonths:
    case dtSixMonths: day = 1; break;
    case dtOneYear:
      day = 1;
      month = 1;
      break;
    default: break;
  }
  // The date is rebuilt without its fraction, so the time of day is dropped for every step index,
  // including those that leave the day alone.
  return EncodeDate(year, month, day);
}

// Moves value by one step in place. The exact mode follows the calendar for half a month and
// longer; everything else adds step, a length in days. The value of step still matters in exact
// mode, as the fallback where the calendar ends.
void StepDateTime(bool exact, bool forward, TDateTime& value, int stepIndex, double step) {
  if (!exact || stepIndex < dtHalfMonth || stepIndex > dtOneYear) {
    value += forward ? step : -step;
    return;
  }
  int year, month, day;
  DecodeDate(value, year, month, day);
  if (year == 0) {  // outside the calendar: plain arithmetic is all that is left
    value += forward ? step : -step;
    return;
  }
  // A step that would leave the calendar (before year 1, after 9999) moves
  // by the plain number of days instead.
  TDateTime date;
  if (stepIndex == dtOneYear) {
    year += forward ? 1 : -1;
    // From 29 February to a year without one: the last day of February.
    day = std::min(day, DaysOfMonth(year, month));
    if (!TryEncodeDate(year, month, day, date)) value += forward ? step : -step;
    else value = Combine(date, TimePart(value));
    return;
  }
  if (stepIndex == dtHalfMonth) {
    // Forward, 20 March goes to 1 April. Backward, 20 March goes to the 15th, the 15th to the 1st,
    // and the 1st to 15 February, so repeated steps visit the same boundaries in both directions.
    if (forward) {
      // The next half-month boundary: the 15th, or the 1st of the next month.
      if (day < 15) day = 15;
      else {
        day = 1;
        AddMonths(year, month, 1);
      }
    } else if (day > 15) {
      day = 15;
    } else if (day >= 2) {
      day = 1;
    } else {
      day = 15;
      AddMonths(year, month, -1);
    }
  } else {
    // Indexed by the distance from dtOneMonth, so the month steps must stay consecutive in the
    // enumeration; the assertion below catches one added without its month count.
    static constexpr int Months[] = {1, 2, 3, 4, 6};
    static_assert(std::size(Months) == static_cast<std::size_t>(dtOneYear - dtOneMonth),
                  "the months of each step from one month on");
    AddMonths(year, month, forward ? Months[stepIndex - dtOneMonth] : -Months[stepIndex - dtOneMonth]);
    // Landing on the first avoids days that the target month lacks: 31 January plus one month is 1
    // February. A backward step counts from the value's own month, so 20 March goes to 1 February.
    day = 1;
  }
  if (!TryEncodeDate(year, month, day, date)) value += forward ? step : -step;
  else value = date;
}

// ---- Geometry ----------------------------------------------------------------

bool PointNearSegment(TPoint p, TPoint a, TPoint b, int tolerance) {
  if (p == a || p == b) return true;
  const double px = p.X, py = p.Y, ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
  double dx, dy;
  // A segment of no length has no direction, and the projection below would divide by zero, so the
  // distance to its single point is used.
  if (a == b) {
    dx = px - ax;
    dy = py - ay;
  } else {
    const double ux = bx - ax, uy = by - ay;
    // t is where the point projects onto the line, 0 at a and 1 at b. Outside that range the
    // nearest place on the segment is an end point, which the next branches choose.
    const double t = ((px - ax) * ux + (py - ay) * uy) / (ux * ux + uy * uy);
    if (t < 0) {
      dx = px - ax;
      dy = py - ay;
    } else if (t > 1) {
      dx = px - bx;
      dy = py - by;
    } else {
      dx = px - (ax + t * ux);
      dy = py - (ay + t * uy);
    }
  }
  // One pixel is added to the tolerance, so even 0 accepts neighbours: for (5, 1) and a segment
  // from (0, 0) to (10, 0), t is 0.5 and the distance 1, which is a hit.
  return std::sqrt(dx * dx + dy * dy) <= tolerance + 1;
}

bool PointNearSegmentPoints(TPoint p, TPoint a, TPoint b, int tolerance) {
  return PointNearSegment(p, a, b, tolerance);
}

bool PointNearSegmentCoords(TPoint p, int x0, int y0, int x1, int y1, int tolerance) {
  return PointNearSegment(p, Point(x0, y0), Point(x1, y1), tolerance);
}

bool PointOnSegment(TPoint p, TPoint a, TPoint b) { return PointNearSegment(p, a, b, 0); }

bool PointOnSegmentCoords(TPoint p, int x0, int y0, int x1, int y1) {
  return PointNearSegment(p, Point(x0, y0), Point(x1, y1), 0);
}

// Counts the edges crossed by a ray running right from the point; an odd number means inside. high
// is the last index, not the count, and the polygon closes itself because j starts at the last
// point.
bool PointInsidePolygon(TPoint p, const TPoint* points, int high) {
  bool inside = false;
  if (high < 0 || !points) return false;
  for (int i = 0, j = high; i <= high; j = i++) {
    const TPoint& pi = points[i];
    const TPoint& pj = points[j];
    // Each edge includes its upper end and excludes its lower one, so a ray through a shared
    // corner is not counted twice for one crossing. Horizontal edges never pass this test, which
    // also keeps the division below from dividing by zero.
    if (((p.Y >= pi.Y && p.Y < pj.Y) || (p.Y >= pj.Y && p.Y < pi.Y)) &&
        p.X < static_cast<double>(pj.X - pi.X) * (p.Y - pi.Y) / (pj.Y - pi.Y) + pi.X)
      inside = !inside;
  }
  return inside;
}

bool PointInsidePolygon(TPoint p, const std::vector<TPoint>& points) {
  // An empty vector gives a high of -1, which the other overload answers with false.
  return PointInsidePolygon(p, points.data(), static_cast<int>(points.size()) - 1);
}

bool PointInsideUprightTriangle(TPoint p, int x0, int x1, int y0, int y1) {
  // The base lies on y0 and the tip on y1, halfway between x0 and x1; the triangle points up or
  // down depending on which y is larger.
  const TPoint tri[3] = {{x0, y0}, {(x0 + x1) / 2, y1}, {x1, y0}};
  return PointInsidePolygon(p, tri, 2);
}

bool PointInsideSidewaysTriangle(TPoint p, int y0, int y1, int x0, int x1) {
  // The same shape turned on its side: the base lies on x0 and the tip on x1.
  const TPoint tri[3] = {{x0, y0}, {x1, (y0 + y1) / 2}, {x0, y1}};
  return PointInsidePolygon(p, tri, 2);
}

bool PointInsideEllipse(TPoint p, int left, int top, int right, int bottom) {
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double a2 = static_cast<double>(cx - left) * (cx - left);
  const double b2 = static_cast<double>(cy - top) * (cy - top);
  // A box with no width or height has a zero radius, which would be a division by zero below; such
  // an ellipse contains no point.
  if (a2 == 0 || b2 == 0) return false;
  const double dx = p.X - cx, dy = p.Y - cy;
  return dx * dx / a2 + dy * dy / b2 <= 1;
}

bool PointInsideEllipseRect(TPoint p, const TRect& rect) {
  return PointInsideEllipse(p, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

namespace {
// Which side of the line through a and b the point lies on: -1, 0 or 1.
int SideOf(TPoint a, TPoint b, TPoint p) {
  const long long cross =
      static_cast<long long>(b.X - a.X) * (p.Y - a.Y) - static_cast<long long>(b.Y - a.Y) * (p.X - a.X);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}
}  // namespace

// x and y describe the crossing of the endless lines and are set even when the result is false;
// the result tells whether the segments themselves cross. For (0,0)-(10,10) and (0,10)-(10,0), the
// slopes are 1 and -1, the offsets 0 and 10, and the crossing is (5, 5).
bool IntersectLines(TPoint a0, TPoint a1, TPoint b0, TPoint b1, double& x, double& y) {
  const bool verticalA = a0.X == a1.X, verticalB = b0.X == b1.X;
  const double m1 = verticalA ? 0 : static_cast<double>(a1.Y - a0.Y) / (a1.X - a0.X);
  const double m2 = verticalB ? 0 : static_cast<double>(b1.Y - b0.Y) / (b1.X - b0.X);
  const double c1 = a1.Y - m1 * a1.X, c2 = b1.Y - m2 * b1.X;
  if (verticalA && verticalB) {
    x = b0.X;
    y = b0.Y;
  } else if (verticalA) {
    // A vertical line has no slope: the crossing is at its x on the other line.
    x = a0.X;
    y = m2 * x + c2;
  } else if (verticalB) {
    x = b0.X;
    y = m1 * x + c1;
  } else if (std::fabs(m1 - m2) <= 1e-15) {
    x = b0.X;
    y = b0.Y;
  } else {
    x = (c2 - c1) / (m1 - m2);
    y = m2 * x + c2;
  }
  // Each segment's ends must lie strictly on opposite sides of the other line. Segments that only
  // touch at an end, or lie on one line, give a product of 0 and so do not count as crossing.
  return SideOf(a0, a1, b0) * SideOf(a0, a1, b1) < 0 && SideOf(b0, b1, a0) * SideOf(b0, b1, a1) < 0;
}

// ---- Drawing and controls -------------------------------------------------

void DrawCheckBoxAt(int x, int y, TCanvas* canvas, bool ticked, TColor /*color*/, bool checkBox) {
  if (!canvas) return;
  constexpr int Size = 13;
  TPen savedPen;
  // The settings are copied because the canvas's own pen and brush are changed in place; the last
  // two lines copy them back, so callers find their drawing state as it was.
  savedPen.Assign(canvas->Pen());
  TBrush savedBrush;
  savedBrush.Assign(canvas->Brush());
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetMode(pmCopy);
  if (checkBox) {
    // A sunken two-pixel frame around a white square.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWindow);
    // FillRect leaves out the right and bottom edges, so this covers offsets 2 to 10 and leaves a
    // two-pixel ring for the frame.
    canvas->FillRect(Rect(x + 2, y + 2, x + Size - 2, y + Size - 2));
    auto line = [&](TColor c, int x0, int y0, int x1, int y1) {
      canvas->Pen()->SetColor(c);
      canvas->MoveTo(x0, y0);
      canvas->LineTo(x1, y1);
    };
    line(clBtnShadow, x, y + Size - 1, x, y);
    line(clBtnShadow, x, y, x + Size - 1, y);
    line(cl3DDkShadow, x + 1, y + Size - 2, x + 1, y + 1);
    line(cl3DDkShadow, x + 1, y + 1, x + Size - 2, y + 1);
    line(clBtnHighlight, x + Size - 1, y, x + Size - 1, y + Size - 1);
    // LineTo does not draw its end point, so the line runs to x - 1 to include the corner pixel at
    // x.
    line(clBtnHighlight, x + Size - 1, y + Size - 1, x - 1, y + Size - 1);
    line(cl3DLight, x + Size - 2, y + 1, x + Size - 2, y + Size - 2);
    line(cl3DLight, x + Size - 2, y + Size - 2, x, y + Size - 2);
    if (ticked) {
      // The tick: seven columns of three pixels, down to the 5th column, then up.
      canvas->Pen()->SetColor(clWindowText);
      for (int i = 0; i < 7; ++i) {
        // The column tops are at offsets 5, 6, 7, 6, 5, 4 and 3 from y, which keeps the whole tick
        // within the white square.
        const int top = y + (i <= 2 ? 5 + i : 7 - (i - 2));
        canvas->MoveTo(x + 3 + i, top);
        canvas->LineTo(x + 3 + i, top + 3);
      }
    }
  } else {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWindow);
    canvas->Pen()->SetColor(clBtnShadow);
    canvas->Ellipse(x, y, x + Size - 1, y + Size - 1);
    if (ticked) {
      canvas->Brush()->SetColor(clWindowText);
      canvas->Pen()->SetColor(clWindowText);
      canvas->Ellipse(x + 4, y + 4, x + 8, y + 8);
    }
  }
  canvas->Pen()->Assign(&savedPen);
  canvas->Brush()->Assign(&savedBrush);
}

void EnableEditControls(bool enabled, const std::vector<TControl*>& controls) {
  for (TControl* c : controls)
    if (c) c->SetEnabled(enabled);
}

void RegisterBitmapResources(TBitmapResourceLoader loader) {
  // Empty loaders are dropped here, so the search can call each entry without testing it. The
  // order of registration is the order of the search.
  if (loader) ResourceLoaders().push_back(std::move(loader));
}

bool LoadBitmapResource(TBitmap* bitmap, const std::string& name, const std::string& secondName) {
  if (!bitmap) return false;
  auto tryLoad = [bitmap](const TBitmapResourceLoader& loader, const std::string& resource) {
    if (resource.empty()) return false;
    try {
      return loader(resource, bitmap);
    } catch (const std::exception&) {
      return false;  // a resource that cannot be read does not end the search
    }
  };
  for (const TBitmapResourceLoader& loader : ResourceLoaders())
    if (tryLoad(loader, name) || tryLoad(loader, secondName)) return true;
  return false;
}

bool LoadClassBitmap(const TObject* object, TBitmap* bitmap) {
  if (!object) return false;
  std::string parentName;
  // The parent's name serves as the second choice, so a class without a bitmap of its own can show
  // its parent's. Only the direct parent is considered, and only for objects derived from
  // TPersistent.
  if (auto* persistent = dynamic_cast<const TPersistent*>(object))
    if (TClass parent = persistent->ClassType()->Parent()) parentName = parent->Name();
  return LoadBitmapResource(bitmap, object->ClassName(), parentName);
}

void InvokeFormHook(TControl* form, const std::vector<TControl*>& controls) {
  if (FormCustomizeHook) FormCustomizeHook(form, controls);
}

void InvokeControlHook(TControl* control) { InvokeFormHook(control, {}); }

// ---- Palette and sorting -----------------------------------------------------

TColor DefaultPaletteColor(int index) {
  // Adding the size before the second remainder brings negative indices into range, as C++ keeps
  // the sign: -1 gives (-1 + 20) % 20 = 19, the last colour. Indices past the end start again at
  // the first.
  if (ColorPalette.empty()) return DefaultColorPalette[static_cast<size_t>(((index % 20) + 20) % 20)];
  const int n = static_cast<int>(ColorPalette.size());
  return ColorPalette[static_cast<size_t>(((index % n) + n) % n)];
}

void RestoreDefaultPalette() { ColorPalette.assign(DefaultColorPalette.begin(), DefaultColorPalette.end()); }

void SetColorPalette(const TColor* colors, int high) {
  // high is the last index, so a usable palette has at least two colours; a single colour, an
  // empty list or a null pointer brings back the default.
  if (high <= 0 || !colors) {
    RestoreDefaultPalette();
    return;
  }
  ColorPalette.assign(colors, colors + high + 1);
}

void SetColorPalette(const std::vector<TColor>& colors) {
  SetColorPalette(colors.data(), static_cast<int>(colors.size()) - 1);
}

// A quicksort that knows only positions: compare and swap take indices and work on the caller's
// data, so several parallel arrays can be sorted together. Equal items may change their order.
void SortWithCallbacks(int first, int last, const TSortCompare& compare, const TSortSwap& swap) {
  int i = first, j = last, pivot = (first + last) / 2;
  // The scans have no bounds test and rely on the pivot to stop them, so compare must return 0 for
  // an item against itself and be consistent for the others.
  while (j > i) {
    while (compare(i, pivot) < 0) ++i;
    while (compare(pivot, j) < 0) --j;
    if (j > i) {
      swap(i, j);
      // The pivot item moved with the swap; follow it.
      if (pivot == i) pivot = j;
      else if (pivot == j) pivot = i;
    }
    // Both indices also move on when they meet, so the two remaining parts are smaller than the
    // range and the recursion ends.
    if (j >= i) {
      ++i;
      --j;
    }
  }
  // Parts with fewer than two items are skipped, which also makes an empty range, with last below
  // first, harmless.
  if (j > first) SortWithCallbacks(first, j, compare, swap);
  if (i < last) SortWithCallbacks(i, last, compare, swap);
}

// ---- Editor options (registry) -------------------------------------------------

bool ReadEditorOptionBool(const std::string& name, bool defaultValue) {
  try {
    TRegistry reg(KEY_READ);
    // The key is opened read-only, so asking for an option does not create it. A missing key or
    // value gives the caller's default, as a registry error does.
    if (!reg.OpenKeyReadOnly(EditorOptionsKey) || !reg.ValueExists(name)) return defaultValue;
    return reg.ReadBool(name);
  } catch (const ERegistryException&) {
    return defaultValue;
  }
}

void WriteEditorOptionBool(const std::string& name, bool value) {
  try {
    TRegistry reg;
    // Passing true creates the key if it does not exist, so the first option written needs no
    // preparation.
    if (reg.OpenKey(EditorOptionsKey, true)) reg.WriteBool(name, value);
  } catch (const ERegistryException&) {
    // An option that cannot be remembered is not worth an error.
  }
}

int ReadEditorOptionInt(const std::string& name, int defaultValue) {
  try {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(EditorOptionsKey) || !reg.ValueExists(name)) return defaultValue;
    return reg.ReadInteger(name);
  } catch (const ERegistryException&) {
    return defaultValue;
  }
}

// ---- Bevels ------------------------------------------------------------------------

void PaintBevel(TGrafCanvas* canvas, TBevelCut kind, TRect& rect, int corner, int width) {
  if (!canvas || kind == bvNone) return;
  const TColor light = PanelBevelColors[0], dark = PanelBevelColors[1];
  // Light is taken to fall from the top left: a raised bevel is light there and dark opposite, a
  // lowered one the reverse. Any other kind gets the light colour on both sides.
  const TColor topLeft = kind == bvLowered ? dark : light;
  const TColor bottomRight = kind == bvRaised ? dark : light;
  if (corner < 1) {
    canvas->DrawFrame3D(rect, topLeft, bottomRight, width);
    return;
  }
  // The rounded form is one outline in one pen colour, so bottomRight plays no part in it.
  canvas->CanvasPen()->SetColor(topLeft);
  canvas->RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, corner, corner);
  // Takes the bevel off by hand after RoundRect, which gets only the coordinates: (0, 0, 100, 50)
  // with a width of 2 becomes (2, 2, 98, 48).
  InflateRect(rect, -width, -width);
}
