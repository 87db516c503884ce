// The canvas unit's shared routines: point and rectangle geometry, colour arithmetic, resampling and start-up.
#include "chart/core/canvas_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chart/core/attributes.h"
#include "chart/core/texts.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/controls/controls.h"

// Gives the canvases integer geometry, colour arithmetic and two-pass bitmap resampling, and holds
// the switches and default font they share. The geometry and colour functions work purely on their
// arguments. The stretch functions funnel into SmoothStretchPart, which turns a filter into
// integer weight lists and applies them to rows, then to columns. A file-level object at the
// bottom runs the start-up, which fills the texts before deriving the default font from them, and
// runs the shutdown when the program ends.
int CylinderSideCount = CylinderSides;
TFontQuality FontOutputQuality = fqAntialiased;

bool UseExtendedPens = false;
bool CanAlphaBlend = false;
std::string DefaultFontName;
int DefaultFontSize = 8;
bool HasDCColorFunctions = false;

namespace {

// Nearest integer, halves to even, for values that are known to be finite and small.
int RoundInt(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// ---- Geometry ----

bool PointsFaceAway(TPoint p0, TPoint p1, TPoint p2) {
  // The sign of a cross product taken at p1. With y growing downwards, (0,0), (10,0), (10,10)
  // gives -10 * 10 - 0 = -100, so a clockwise turn on screen faces away. Collinear or coinciding
  // points give 0 and count as facing the viewer. The 64-bit casts keep the products of large
  // coordinates from overflowing.
  return static_cast<int64_t>(p0.X - p1.X) * (p2.Y - p1.Y) - static_cast<int64_t>(p2.X - p1.X) * (p0.Y - p1.Y) < 0;
}

bool PolygonFacesAway(const TPoint* points, int count) {
  return count >= 3 && PointsFaceAway(points[0], points[1], points[2]);
}

TRect NormalizeRect(const TRect& r) {
  TRect n = r;
  if (n.Left > n.Right) std::swap(n.Left, n.Right);
  if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
  return n;
}

void RectMidPoint(const TRect& r, int& x, int& y) {
  x = (r.Left + r.Right) / 2;
  y = (r.Top + r.Bottom) / 2;
}

TRect BoundsOfPoints(const TPoint* points, int highIndex) {
  // Must precede the read of points[0]; ExclusiveBoundsOfPoints relies on it when it passes -1 for
  // an empty list.
  if (highIndex < 0) return {};
  TRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (int i = 1; i <= highIndex; ++i) {
    r.Left = std::min(r.Left, points[i].X);
    r.Right = std::max(r.Right, points[i].X);
    r.Top = std::min(r.Top, points[i].Y);
    r.Bottom = std::max(r.Bottom, points[i].Y);
  }
  return r;
}

TRect ExclusiveBoundsOfPoints(const TPoint* points, int count) {
  TRect r = BoundsOfPoints(points, count - 1);
  // An empty list keeps (0, 0, 0, 0) rather than growing into a one-pixel rectangle.
  if (count > 0) {
    ++r.Right;
    ++r.Bottom;
  }
  return r;
}

void SwapIntegers(int& a, int& b) { std::swap(a, b); }

TPoint PointShortOfEnd(TPoint p0, TPoint p1, double distance) {
  // Vertical lines move along y alone, without trigonometry. Coinciding points also come here and
  // yield a point `distance` above p1.
  if (p0.X == p1.X) {
    int y = p1.Y < p0.Y ? p1.Y + RoundInt(distance) : p1.Y - RoundInt(distance);
    return {p1.X, y};
  }
  // For p0 (0,0), p1 (30,40) and distance 10, the cosine is 0.6 and the sine 0.8, giving (24,32).
  // A distance longer than the line goes past p0.
  double a = std::atan2(static_cast<double>(p1.Y - p0.Y), static_cast<double>(p1.X - p0.X));
  return {p1.X - RoundInt(distance * std::cos(a)), p1.Y - RoundInt(distance * std::sin(a))};
}

double VectorLength(double a, double b) { return std::sqrt(a * a + b * b); }

void PieAnglesFromRadials(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, double& startAngle,
                          double& endAngle) {
  // Halving the extent instead of the sum rounds the centre towards (x1, y1), wherever the
  // rectangle lies relative to the origin.
  const int cx = x1 + (x2 - x1) / 2;
  const int cy = y1 + (y2 - y1) / 2;
  auto angle = [&](int x, int y) {
    // Subtracting y from cy turns the downward axis over, so angles grow counter-clockwise: in a
    // 0..100 square, the point (50,0) gives 90 degrees.
    double a = std::atan2(static_cast<double>(cy - y), static_cast<double>(x - cx)) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    return a;
  };
  startAngle = angle(x3, y3);
  endAngle = angle(x4, y4);
  // Keeps a pie ending on the 3 o'clock ray from ending below its start: 270 to 0 becomes 270 to
  // 360. With both radials on that ray the result is 0 to 360.
  if (endAngle == 0.0) endAngle = 360.0;
}

// ---- Colours ----

void SplitColorRgb(TColor color, uint8_t& blue, uint8_t& green, uint8_t& red) {
  TColorRef c = ColorToRGB(color);
  red = static_cast<uint8_t>(GetRValue(c));
  green = static_cast<uint8_t>(GetGValue(c));
  blue = static_cast<uint8_t>(GetBValue(c));
}

TColor ColorDarker(TColor color, int amount) {
  TColorRef c = ColorToRGB(color);
  auto d = [amount](int v) { return amount >= v ? 0 : v - amount; };
  return static_cast<TColor>(RGB(d(GetRValue(c)), d(GetGValue(c)), d(GetBValue(c))));
}

TColor ColorBrighter(TColor color, int amount) {
  TColorRef c = ColorToRGB(color);
  // Clamped at both ends, so a negative amount darkens and stops at 0.
  auto b = [amount](int v) { return v + amount >= 256 ? 255 : std::max(0, v + amount); };
  return static_cast<TColor>(RGB(b(GetRValue(c)), b(GetGValue(c)), b(GetBValue(c))));
}

// ---- Resampling ----

float Lanczos3Weight(float x) {
  // The formula below would divide 0 by 0 here; 1 is its limit.
  if (x == 0.0f) return 1.0f;
  if (std::fabs(x) >= 3.0f) return 0.0f;
  const float pi = static_cast<float>(M_PI);
  float px = pi * x;
  float px3 = px / 3.0f;
  return (std::sin(px) / px) * (std::sin(px3) / px3);
}

float TriangleWeight(float x) {
  x = std::fabs(x);
  return x < 1.0f ? 1.0f - x : 0.0f;
}

namespace {

// One source pixel's share in a destination pixel, with the weight in 1024ths so that the pixel
// loops need integers only.
struct TContribution {
  int Index;
  int Weight;
};
using TContributions = std::vector<std::vector<TContribution>>;

// The contributions to destination pixels from .. from + destSize - 1.
TContributions ComputeContributions(int from, int destSize, int sourceSize, double scale, float (*weightFn)(float),
                                    double radius) {
  TContributions list(static_cast<size_t>(destSize));
  // Reflects positions beyond the edges back into the source. For 10 pixels, -2 becomes 2, 10
  // becomes 9 and 11 becomes 8.
  auto mirror = [sourceSize](int j) {
    if (j < 0) j = -j;
    if (j >= sourceSize) j = 2 * sourceSize - j - 1;
    // A radius wider than a tiny source can still land outside after one mirroring.
    return std::clamp(j, 0, sourceSize - 1);
  };
  for (int i = 0; i < destSize; ++i) {
    // The destination pixel's position in source coordinates, usually fractional.
    const double centre = (static_cast<double>(from) + i) / scale;
    if (scale >= 1.0) {
      // Enlarging keeps the filter at source pixel spacing. With the triangle filter, a centre of
      // 1.5 gives pixels 1 and 2 a weight of 512 each; pixels 0 and 3 get 0 and are dropped.
      const int lo = static_cast<int>(std::floor(centre - radius));
      const int hi = static_cast<int>(std::ceil(centre + radius));
      for (int j = lo; j <= hi; ++j) {
        int w = RoundInt(weightFn(static_cast<float>(centre - j)) * 1024.0);
        if (w != 0) list[static_cast<size_t>(i)].push_back({mirror(j), w});
      }
    } else {
      // Shrinking widens the filter so that skipped source pixels still count, and multiplying by
      // scale keeps the sum near 1024. At scale 0.5 with the triangle filter, centre 4 gives
      // pixels 3, 4 and 5 the weights 256, 512 and 256.
      const double width = radius / scale;
      const int lo = static_cast<int>(std::floor(centre - width));
      const int hi = static_cast<int>(std::ceil(centre + width));
      for (int j = lo; j <= hi; ++j) {
        int w = RoundInt(weightFn(static_cast<float>(scale * (centre - j))) * scale * 1024.0);
        if (w != 0) list[static_cast<size_t>(i)].push_back({mirror(j), w});
      }
    }
  }
  return list;
}

uint8_t ClampChannel(int32_t sum) {
  // Lanczos weights can be negative, so a sum may fall below 0 or exceed 255 * 1024 near sharp
  // edges; both are clamped. The shift by 10 removes the 1024 factor.
  if (sum < 0) return 0;
  sum >>= 10;
  return static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

}  // namespace

void SmoothStretch(TBitmap* source, TBitmap* destination) { SmoothStretchQuality(source, destination, 0); }

void SmoothStretchQuality(TBitmap* source, TBitmap* destination, int quality) {
  if (!source || !destination) return;
  SmoothStretchPart(source, destination, quality, {destination->Width(), destination->Height()}, {0, 0});
}

void SmoothStretchPart(TBitmap* source, TBitmap* destination, int quality, TSize whole, TPoint from) {
  if (!source || !destination) return;
  // The scales below divide by the source size minus one, and a whole size of 1 would make a scale
  // of 0 that ComputeContributions divides by. Checking before the format changes leaves both
  // bitmaps untouched on failure.
  if (source->Width() < 2 || source->Height() < 2) throw ESmoothStretch("SmoothStretch: Source bitmap too small");
  if (whole.cx < 2 || whole.cy < 2) throw ESmoothStretch("SmoothStretch: Destination bitmap too small");

  float (*weightFn)(float) = quality == 0 ? &Lanczos3Weight : &TriangleWeight;
  const double radius = quality == 0 ? 3.0 : 1.0;

  // The loops address three bytes per pixel, blue first. The caller's source bitmap is converted
  // too, not a copy.
  source->SetPixelFormat(pf24bit);
  destination->SetPixelFormat(pf24bit);
  const int sw = source->Width(), sh = source->Height();
  const int dw = destination->Width(), dh = destination->Height();
  // Already as wide as the destination but still as tall as the source, since the first pass
  // resamples horizontally.
  TBitmap work(dw, sh, pf24bit);

  // Measured from `whole`, not from the destination, so separately drawn parts line up.
  // Subtracting one maps the first and last pixels onto each other: 5 pixels stretched to 9 give
  // scale 2, and pixel 8 falls on source pixel 4.
  const double sx = static_cast<double>(whole.cx - 1) / (sw - 1);
  const double sy = static_cast<double>(whole.cy - 1) / (sh - 1);

  // Rows first: every source row into the work bitmap.
  TContributions cols = ComputeContributions(from.X, dw, sw, sx, weightFn, radius);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* src = source->ScanLine(y);
    uint8_t* dst = work.ScanLine(y);
    for (int i = 0; i < dw; ++i) {
      int32_t b = 0, g = 0, r = 0;
      for (const TContribution& c : cols[static_cast<size_t>(i)]) {
        const uint8_t* p = src + 3 * c.Index;
        b += p[0] * c.Weight;
        g += p[1] * c.Weight;
        r += p[2] * c.Weight;
      }
      dst[3 * i] = ClampChannel(b);
      dst[3 * i + 1] = ClampChannel(g);
      dst[3 * i + 2] = ClampChannel(r);
    }
  }

  // Then columns: every work column into the destination.
  TContributions rows = ComputeContributions(from.Y, dh, sh, sy, weightFn, radius);
  // Row pointers are fetched once, because the column pass reads several work rows for every
  // pixel.
  std::vector<const uint8_t*> workRows(static_cast<size_t>(sh));
  for (int y = 0; y < sh; ++y) workRows[static_cast<size_t>(y)] = work.ScanLine(y);
  for (int i = 0; i < dh; ++i) {
    uint8_t* dst = destination->ScanLine(i);
    for (int x = 0; x < dw; ++x) {
      int32_t b = 0, g = 0, r = 0;
      for (const TContribution& c : rows[static_cast<size_t>(i)]) {
        const uint8_t* p = workRows[static_cast<size_t>(c.Index)] + 3 * x;
        b += p[0] * c.Weight;
        g += p[1] * c.Weight;
        r += p[2] * c.Weight;
      }
      dst[3 * x] = ClampChannel(b);
      dst[3 * x + 1] = ClampChannel(g);
      dst[3 * x + 2] = ClampChannel(r);
    }
  }
  destination->SetModified(true);
}

// ---- Platform binding ----

void* LoadLibrarySafely(const std::string& fileName) { return LoadLibrary(fileName); }

void FreeLibrarySafely(void* handle) {
  if (handle) FreeLibrary(handle);
}

bool LoadAlphaBlend() { return true; }

void LoadDCColorFunctions() { HasDCColorFunctions = true; }

namespace {

bool UserLanguageIsJapanese() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first variable that is set and not empty decides, so LC_ALL=en_US wins over LANG=ja_JP.
    if (v && *v) return std::strncmp(v, "ja", 2) == 0;
  }
  return false;
}

}  // namespace

void LoadDefaultFontSettings() {
  // Empty or non-numeric text gives 0 here, which the next line replaces with 8.
  int size = std::atoi(GrafMsgDefaultFontSize.c_str());
  DefaultFontSize = size > 0 ? size : 8;
  DefaultFontName = GrafMsgDefaultFontName.empty() ? "Arial" : GrafMsgDefaultFontName;
  if (UserLanguageIsJapanese()) {
    // The platform's user-interface font: 9 points of the mapped sans family.
    if (DefaultFontSize == 8) DefaultFontSize = 9;
    if (DefaultFontName == "Arial") DefaultFontName = "MS UI Gothic";
  }
}

// ---- Start-up ----

namespace {
bool GUnitStarted = false;
}  // namespace

void GrafCanvasUnitStartup() {
  if (GUnitStarted) return;
  // Set before the work, so a call made again during start-up returns at once.
  GUnitStarted = true;
  SetLibraryTexts();
  UseExtendedPens = true;
  CanAlphaBlend = LoadAlphaBlend();
  LoadDefaultFontSettings();
  ActivateClassGroup(&TControl::StaticClass());
  LoadDCColorFunctions();
  RegisterGrafAttributeClasses();
}

void GrafCanvasUnitShutdown() {
  if (!GUnitStarted) return;
  // Clearing the flag lets a later start-up run in full again. UseExtendedPens and DefaultFontSize
  // keep their values.
  GUnitStarted = false;
  HasDCColorFunctions = false;
  CanAlphaBlend = false;
  DefaultFontName.clear();
}

namespace {
// Its object must stay below the variables of this file: they are then constructed before start-up
// assigns them and destroyed after shutdown clears them.
struct TCanvasUnitLifetime {
  TCanvasUnitLifetime() { GrafCanvasUnitStartup(); }
  ~TCanvasUnitLifetime() { GrafCanvasUnitShutdown(); }
} GCanvasUnitLifetime;
}  // namespace
