// The toolbar library's small services: caption accelerators, menu settings, monitors and outlines.
#include "toolbar/common.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/controls/textcase.h"

std::string RemoveAmpersands(const std::string& S) {
  std::string r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '&') {
      // The character after the mark is copied without being tested itself, which is how "&&"
      // leaves one "&": "A&&B&C" gives "A&BC".
      ++i;
      // A final "&" has nothing after it and is dropped; without this check the read below would
      // go past the text.
      if (i >= S.size()) break;
    }
    r += S[i];
  }
  return r;
}

// RemoveAmpersands undoes this: "R&D" becomes "R&&D" and comes back as "R&D". The four extra bytes
// reserved are only a guess, and more ampersands simply make the string grow.
std::string DoubleAmpersands(const std::string& S) {
  std::string r;
  r.reserve(S.size() + 4);
  for (char c : S) {
    r += c;
    if (c == '&') r += '&';
  }
  return r;
}

std::string TrimTrailingColonOrEllipsis(const std::string& S) {
  // At most one ending goes, the colon being tried first: "Wait...:" becomes "Wait...", not
  // "Wait".
  if (S.size() > 1 && S.back() == ':') return S.substr(0, S.size() - 1);
  // A lone ":" is kept: it is the caption, not its punctuation.
  if (S.size() > 3 && S.compare(S.size() - 3, 3, "...") == 0) return S.substr(0, S.size() - 3);
  return S;
}

namespace {

// The bytes of the UTF-8 character that starts at S[At] and its code point;
// a byte that starts none is one character of its own, U+FFFD.
size_t CharacterAt(const std::string& S, size_t At, char32_t& C) {
  // Unsigned, because a plain char may be negative for bytes from 0x80 up and the comparison with
  // 0x80 would then take them for ASCII.
  const unsigned char lead = static_cast<unsigned char>(S[At]);
  const size_t n = lead < 0x80             ? 1
                   : (lead & 0xE0) == 0xC0 ? 2
                   : (lead & 0xF0) == 0xE0 ? 3
                   : (lead & 0xF8) == 0xF0 ? 4
                                           : 0;
  // The length is checked first because substr would silently shorten a sequence cut off by the
  // end of the text.
  const std::vector<uint32_t> points =
      n && At + n <= S.size() ? Utf8CodePoints(S.substr(At, n)) : std::vector<uint32_t>{};
  // Anything that does not decode to exactly one character counts as one byte, so the result is
  // never 0 and a scan always moves on.
  if (points.size() != 1 || points[0] == 0xFFFD) {
    C = 0xFFFD;
    return 1;
  }
  C = points[0];
  return n;
}

}  // namespace

// "&File && E&xit" gives Shown "File & Exit", Char 'x', At 8 and Length 1: each later mark
// overwrites the earlier one, while "&&" leaves the accelerator alone.
TCaptionAccelerator CaptionAccelerator(const std::string& S) {
  TCaptionAccelerator r;
  r.Shown.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '&') {
      r.Shown += S[i];
      continue;
    }
    ++i;
    if (i >= S.size()) break;
    if (S[i] == '&') {
      r.Shown += '&';
      continue;
    }
    const size_t n = CharacterAt(S, i, r.Char);
    // Taken before the append, so it is the byte offset where the character starts in Shown, not
    // in S.
    r.At = r.Shown.size();
    r.Length = n;
    r.Shown.append(S, i, n);
    // The loop's own ++i takes the last byte of the character.
    i += n - 1;
  }
  return r;
}

char32_t AcceleratorOf(const std::string& S) { return CaptionAccelerator(S).Char; }

// Ampersands are not skipped here: "&File" gives '&'. An empty text gives 0.
char32_t FirstCharacterOf(const std::string& S) {
  char32_t c = 0;
  if (!S.empty()) CharacterAt(S, 0, c);
  return c;
}

char32_t LowerCaseLetter(char32_t C) {
  // ASCII letters bypass the locale, so 'I' is 'i' in every language.
  if (C < 0x80) return static_cast<char32_t>(C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C);
  const std::vector<uint32_t> lower = Utf8CodePoints(LocaleLowerCase(CharacterText(C)));
  // A lower case form of several code points does not fit the result, so the character is returned
  // unchanged.
  return lower.size() == 1 ? lower[0] : C;
}

std::string CharacterText(char32_t C) {
  std::string s;
  AppendUtf8(s, C);
  return s;
}

int TextWidthOf(TCanvas* Canvas, const std::string& S, bool RemovePrefix) {
  return Canvas->TextWidth(RemovePrefix ? RemoveAmpersands(S) : S);
}

int TextHeightOf(TCanvas* Canvas) {
  TTextMetric tm;
  Canvas->GetTextMetrics(tm);
  return tm.tmHeight;
}

int MenuShowDelay() { return std::max(0, SystemSettings().MenuShowDelay); }
bool FlatMenusOn() { return SystemSettings().FlatMenus; }
bool KeyboardCuesOn() { return SystemSettings().KeyboardCues; }

bool SeveralMonitorsInUse() { return Monitors().size() > 1; }

// Left and Top can be negative: monitors spanning 0 to 1920 and -1280 to 0 give -1280 to 1920. The
// monitor list must not be empty.
TRect VirtualScreenRect() {
  const auto ms = Monitors();
  TRect r = ms.front().BoundsRect;
  for (const TMonitorInfo& m : ms) {
    r.Left = std::min(r.Left, m.BoundsRect.Left);
    r.Top = std::min(r.Top, m.BoundsRect.Top);
    r.Right = std::max(r.Right, m.BoundsRect.Right);
    r.Bottom = std::max(r.Bottom, m.BoundsRect.Bottom);
  }
  return r;
}

// Answers for the first monitor in the list, whatever the others are.
TRect ScreenOrWorkAreaRect(bool WorkArea) {
  auto m = Monitors();
  return WorkArea ? m.front().WorkareaRect : m.front().BoundsRect;
}

namespace {
// Squared distance from a point to a rectangle (0 inside).
int64_t Distance2(const TRect& r, TPoint p) {
  // Right and Bottom lie just outside the rectangle, hence the + 1: with Right 100, X = 99 is
  // inside and X = 100 is one pixel away.
  int64_t dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
  int64_t dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}

int64_t Overlap(const TRect& a, const TRect& b) {
  int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  // Both sides are tested because two negative ones would multiply to a positive area.
  return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

TRect MonitorRectForPoint(const TPoint& P, bool WorkArea) {
  auto ms = Monitors();
  const TMonitorInfo* best = &ms.front();
  int64_t bestD = std::numeric_limits<int64_t>::max();
  for (const auto& m : ms) {
    int64_t d = Distance2(m.BoundsRect, P);
    // On a tie the monitor listed first stays.
    if (d < bestD) {
      bestD = d;
      best = &m;
    }
  }
  return WorkArea ? best->WorkareaRect : best->BoundsRect;
}

TRect MonitorRectForRect(const TRect& R, bool WorkArea) {
  auto ms = Monitors();
  const TMonitorInfo* best = nullptr;
  // Starting from 0, a monitor that merely touches the rectangle does not count, and an empty
  // rectangle overlaps none; best then stays null and the centre decides.
  int64_t bestArea = 0;
  for (const auto& m : ms) {
    int64_t a = Overlap(m.BoundsRect, R);
    if (a > bestArea) {
      bestArea = a;
      best = &m;
    }
  }
  // Off every monitor: the one nearest the rectangle's centre.
  if (!best) return MonitorRectForPoint(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2), WorkArea);
  return WorkArea ? best->WorkareaRect : best->BoundsRect;
}

TRegion FrameRegion(const TRect& R, TPoint Thickness) {
  TRegion result;
  if (R.Right <= R.Left || R.Bottom <= R.Top) return result;
  HRGN outer = CreateRectRgnIndirect(R);
  TRect inner(R.Left + Thickness.X, R.Top + Thickness.Y, R.Right - Thickness.X, R.Bottom - Thickness.Y);
  // A rectangle too small for a hole stays solid: 6 pixels high with a thickness of 4, the inner
  // top is 4 and the bottom 2.
  if (inner.Right > inner.Left && inner.Bottom > inner.Top) {
    HRGN in = CreateRectRgnIndirect(inner);
    CombineRgn(outer, outer, in, RGN_DIFF);
    DeleteObject(in);
  }
  // The region is copied out before its handle is deleted.
  result = *outer;
  DeleteObject(outer);
  return result;
}

namespace {
// A checkerboard of single pixels in two colours.
std::unique_ptr<TBrush> NewCheckerBrush(TColor Set, TColor Clear) {
  // The even size lets the pattern repeat without a seam.
  TBitmap pattern(8, 8, pf32bit);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.Canvas()->SetPixels(x, y, (x + y) % 2 == 1 ? Set : Clear);
  auto brush = std::make_unique<TBrush>();
  brush->SetBitmap(&pattern);
  return brush;
}
}  // namespace

// Black and white: the drag outline XORed with it shows over any background
// and comes off again when drawn twice.
std::unique_ptr<TBrush> NewHalftoneBrush() { return NewCheckerBrush(clWhite, clBlack); }

// The system colours are resolved when the brush is made, so a brush kept across a change of
// colours still shows the old ones.
std::unique_ptr<TBrush> NewCheckedBrush() {
  return NewCheckerBrush(static_cast<TColor>(ColorToRGB(clBtnHighlight)), static_cast<TColor>(ColorToRGB(clBtnFace)));
}

void InvertFrameDifferenceHalftone(TCanvas* Canvas, const TRect& NewRect, const TRect& OldRect, TPoint OldThickness,
                                   TPoint NewThickness) {
  TRegion a = FrameRegion(OldRect, OldThickness);
  TRegion b = FrameRegion(NewRect, NewThickness);
  HRGN x = CreateRectRgn(0, 0, 0, 0);
  // Pixels in both frames are left out, as they are already inverted and a second pass would erase
  // them. An empty OldRect therefore draws the whole new frame, and an empty NewRect removes the
  // old one.
  CombineRgn(x, &a, &b, RGN_XOR);
  int saved = Canvas->SaveDC();
  Canvas->SelectClipRgn(x);
  auto brush = NewHalftoneBrush();
  Canvas->Brush()->Assign(brush.get());
  TRect box;
  Canvas->GetClipBox(box);
  // Fills the bounding box of the clip, but the clip region confines the inversion to the
  // difference itself.
  Canvas->PatBlt(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top, PATINVERT);
  // Takes the clip region off the canvas again before the region is deleted.
  Canvas->RestoreDC(saved);
  DeleteObject(x);
}
