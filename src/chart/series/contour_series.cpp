// Contour series: levels, the triangle cases of a cell, joining segments
// into lines, drawing and hit testing.
#include "chart/series/contour_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/series/spline.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"

namespace {

// Tolerance in axis value units, not pixels. It absorbs the rounding left when two neighbouring
// triangles or cells compute the same crossing point separately.
constexpr double kSameEnd = 0.001;

// Compares each axis on its own, while Distance adds both. A point 0.0008 away in X and in Z is
// the same here, yet its Distance of 0.0016 is over the limit AddLevelSegment applies.
bool SamePoint(TContourPoint a, TContourPoint b) {
  return std::fabs(a.X - b.X) <= kSameEnd && std::fabs(a.Z - b.Z) <= kSameEnd;
}
double Distance(TContourPoint a, TContourPoint b) { return std::fabs(a.X - b.X) + std::fabs(a.Z - b.Z); }

// Case of a triangle (m, 0, m') by the signs of its three vertices.
constexpr int kCases[3][3][3] = {
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}}, {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}}, {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

// Changes of the levels made by the series itself must not repaint.
class TContourNoRepaint {
public:
  explicit TContourNoRepaint(TCustomAxisPanel* Chart) : FChart(Chart) {
    // A series may have no chart, in which case the guard does nothing. Otherwise the old flag is
    // put back on leaving the scope, so a chart that already had repainting off keeps it off.
    if (FChart) {
      FOld = FChart->RepaintOnChange;
      FChart->RepaintOnChange = false;
    }
  }
  ~TContourNoRepaint() {
    if (FChart) FChart->RepaintOnChange = FOld;
  }
  TContourNoRepaint(const TContourNoRepaint&) = delete;
  TContourNoRepaint& operator=(const TContourNoRepaint&) = delete;

private:
  TCustomAxisPanel* FChart;
  bool FOld = true;
};

// Raises the flag for a scope and restores the previous value instead of false, so guards can
// nest: an inner one ending does not reopen the outer scope. While the flag is up, creating,
// changing or destroying a level does not count as a manual change.
class TCreatingLevels {
public:
  explicit TCreatingLevels(bool& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
  ~TCreatingLevels() { FFlag = FOld; }
  TCreatingLevels(const TCreatingLevels&) = delete;
  TCreatingLevels& operator=(const TCreatingLevels&) = delete;

private:
  bool& FFlag;
  bool FOld;
};

}  // namespace

// ============================================================================
// TContourLevel

ZV_CLASS_IMPL(TContourLevel, TCollectionItem)

void TContourLevel::DeclareProperties(TClassInfo& c) {
  using L = TContourLevel;
  c.Float<L>("UpToValue", ftDouble, &L::UpToValue, &L::SetUpToValue);
  c.Integer<L>("Color", &L::Color, &L::SetColor);
  c.Object<L, TChartPen>(
       "Pen", [](L* l) { return l->Pen(); }, &L::SetPen)
      .WithStored([](TObject* o) { return static_cast<L*>(o)->HasOwnPen(); });
}

TContourLevel::TContourLevel(TCollection* Collection) : TCollectionItem(Collection) {
  // Stays null when there is no collection or its owner is not a contour series; the other methods
  // therefore test FSeries before using it.
  FSeries = Collection ? dynamic_cast<TContourSeries*>(Collection->GetOwner()) : nullptr;
  // Creating a level outside a TCreatingLevels scope already switches the series to manual levels.
  ManualChange();
}

TContourLevel::~TContourLevel() {
  // Deleting a level by hand also makes the levels manual, otherwise the next refresh would bring
  // it back. With the flag up the series is left alone, which matters when it is itself being
  // destroyed.
  if (FSeries && !FSeries->FCreatingLevels) {
    ManualChange();
    if (!FSeries->AutomaticLevels()) FSeries->RequestRedraw();
  }
}

// Turns automatic mode off by writing the field directly. SetAutomaticLevels is not used here, and
// the levels that exist stay as they are, ready for editing.
void TContourLevel::ManualChange() {
  if (FSeries && !FSeries->FCreatingLevels) FSeries->FAutomaticLevels = false;
}

void TContourLevel::SetUpToValue(double Value) {
  if (FUpToValue == Value) return;
  if (FSeries) FSeries->ChangeDouble(FUpToValue, Value);
  else FUpToValue = Value;
  ManualChange();
}

void TContourLevel::SetColor(TColor Value) {
  if (FColor == Value) return;
  if (FSeries) FSeries->ChangeColor(FColor, Value);
  else FColor = Value;
  // An own pen carries its own copy of the colour, and CreateAutoLevels reads the colour back from
  // that pen, so the two must stay equal.
  if (FPen) FPen->SetColor(Value);
  ManualChange();
}

// Creates the own pen on first use, starting from the level's colour. Merely calling this detaches
// the level from the series' pen, so code that only wants to draw should use EffectivePen.
TChartPen* TContourLevel::Pen() {
  if (!FPen) {
    FPen = FSeries ? FSeries->NewPen() : std::make_unique<TChartPen>();
    FPen->SetColor(FColor);
  }
  return FPen.get();
}

void TContourLevel::SetPen(TChartPen* Value) {
  if (Value) {
    Pen()->Assign(Value);
  } else {
    // Null means no own pen: EffectivePen falls back to the series' pen from here on.
    FPen.reset();
    if (FSeries) FSeries->RequestRedraw();
  }
}

// Never creates a pen. The result is null when the level has neither an own pen nor a series, and
// the pointer is not owned by the caller.
TChartPen* TContourLevel::EffectivePen() { return FPen ? FPen.get() : (FSeries ? FSeries->Pen() : nullptr); }

void TContourLevel::Assign(TPersistent* Source) {
  auto* l = dynamic_cast<TContourLevel*>(Source);
  if (!l) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The fields are written directly, so copying a level's colour and value does not go through
  // ManualChange. The colour comes first because Pen() may create a pen from it before the
  // source's pen is copied over.
  FColor = l->FColor;
  FUpToValue = l->FUpToValue;
  if (l->FPen) Pen()->Assign(l->FPen.get());
  else FPen.reset();
}

// Converts one traced line to pixels with the current axis scales. The result is empty without a
// series or chart; a line number out of range throws from at().
std::vector<TPoint> TContourLevel::LinePixels(int Line) {
  std::vector<TPoint> r;
  if (!FSeries || !FSeries->ParentChart()) return r;
  TChartAxis* h = FSeries->GetHorizAxis();
  TChartAxis* v = FSeries->LevelAxis();
  for (const TContourPoint& p : Lines.at(static_cast<size_t>(Line)))
    r.push_back({h->ValueToPixelX(p.X), v->ValueToPixel(p.Z)});
  return r;
}

bool TContourLevel::LineAtPoint(int Line, TPoint P) {
  const std::vector<TPoint> pts = LinePixels(Line);
  // Tests each pair of neighbouring points as a segment, so an empty result from LinePixels
  // matches nothing.
  for (size_t i = 1; i < pts.size(); ++i)
    if (PointNearSegmentPoints(P, pts[i - 1], pts[i], 0)) return true;
  return false;
}

// ============================================================================
// TContourLevels

ZV_CLASS_IMPL_NOPROPS(TContourLevels, TOwnedCollection)

TContourLevels::TContourLevels(TPersistent* Owner) : TOwnedCollection(Owner, &TContourLevel::StaticClass()) {}

// Add() runs the level's constructor, so a call outside a TCreatingLevels scope turns automatic
// levels off. Colour and value are then set without the setters and their change handling.
TContourLevel* TContourLevels::AddLevel(TColor Color, double Value) {
  auto* l = static_cast<TContourLevel*>(Add());
  l->FColor = Color;
  l->FUpToValue = Value;
  return l;
}

int TContourLevels::LevelAtPoint(int X, int Y) {
  for (int i = 0; i < Count(); ++i) {
    TContourLevel* l = GetLevel(i);
    // The point is taken afresh for each level because the unprojection works on p itself; reusing
    // it would apply the conversion repeatedly.
    TPoint p{X, Y};
    TContourSeries* s = l->Series();
    if (s && s->ParentChart()) s->ParentChart()->PanelCanvas()->UnprojectPoint(p.X, p.Y, s->MiddleZ);
    // The first hit ends the search, so where lines of several levels meet, the lowest level index
    // is returned.
    for (int k = 0; k < l->LineCount(); ++k)
      if (l->LineAtPoint(k, p)) return i;
  }
  return -1;
}

// ============================================================================
// TSmoothPoints

ZV_CLASS_IMPL(TSmoothPoints, TPersistent)

void TSmoothPoints::DeclareProperties(TClassInfo& c) {
  using S = TSmoothPoints;
  c.Boolean<S>("Active", &S::Active, &S::SetActive, false);
  c.Boolean<S>("Interpolate", &S::Interpolate, &S::SetInterpolate, false);
}

void TSmoothPoints::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSmoothPoints*>(Source)) FActive = s->FActive;
  else TPersistent::Assign(Source);
}

void TSmoothPoints::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (FOwner) FOwner->RequestRedraw();
}

void TSmoothPoints::SetInterpolate(bool Value) {
  if (FInterpolate == Value) return;
  FInterpolate = Value;
  if (FOwner) FOwner->RequestRedraw();
}

std::vector<TPoint> TSmoothPoints::SmoothPolyline(const std::vector<TPoint>& Points) const {
  // A curve needs two points; shorter input is returned unchanged.
  if (Points.size() < 2) return Points;
  TBSpline spline;
  for (const TPoint& p : Points) spline.AddPoint(p.X, p.Y);
  spline.SetInterpolated(FInterpolate);
  // Computed in 64 bits so that a very long line cannot overflow before the limit is applied.
  const int64_t wanted = static_cast<int64_t>(Points.size()) * Factor;
  spline.SetFragments(static_cast<int>(std::min<int64_t>(wanted, TBSpline::MaxFragments)));
  // The count is read back from the spline so that the steps below match what it really holds.
  const int n = spline.Fragments();
  std::vector<TPoint> r;
  r.reserve(static_cast<size_t>(n) + 1);
  // Both ends are included, giving n + 1 points: with n = 100 the parameter runs 0, 0.01, up to 1.
  // Coordinates are rounded to the nearest pixel, not truncated.
  for (int k = 0; k <= n; ++k) {
    const TSplinePoint p = spline.ValueAt(static_cast<double>(k) / n);
    r.push_back({static_cast<int>(std::nearbyint(p.X)), static_cast<int>(std::nearbyint(p.Y))});
  }
  return r;
}

// ============================================================================
// TContourSeries

ZV_CLASS_IMPL(TContourSeries, TCustom3DGridSeries)

void TContourSeries::DeclareProperties(TClassInfo& c) {
  using S = TContourSeries;
  c.Integer<S>("NumLevels", &S::NumLevels, &S::SetNumLevels, 10);
  c.Boolean<S>("AutomaticLevels", &S::AutomaticLevels, &S::SetAutomaticLevels, true);
  // Automatic levels are recomputed from the values, so only manual ones need to be stored.
  c.Object<S, TContourLevels>("Levels", &S::Levels, &S::SetLevels).WithStored([](TObject* o) {
    return !static_cast<S*>(o)->AutomaticLevels();
  });
  c.Float<S>("YPosition", ftDouble, &S::YPosition, &S::SetYPosition, 0.0L);
  c.Boolean<S>("YPositionLevel", &S::YPositionLevel, &S::SetYPositionLevel, false);
  c.Object<S, TSmoothPoints>("Smoothing", &S::Smoothing, &S::SetSmoothing);
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint, true);
  c.Method<S, TOnBeforeDrawLevelEvent>(
      "OnBeforeDrawLevel", [](S* s) { return s->OnBeforeDrawLevel; },
      [](S* s, const TOnBeforeDrawLevelEvent& e) { s->OnBeforeDrawLevel = e; });
  c.Method<S, TOnGetLevelEvent>(
      "OnGetLevel", [](S* s) { return s->OnGetLevel; }, [](S* s, const TOnGetLevelEvent& e) { s->OnGetLevel = e; });
}

TContourSeries::TContourSeries(TComponent* AOwner) : TCustom3DGridSeries(AOwner) {
  FLevels = std::make_unique<TContourLevels>(this);
  FSmoothing = std::make_unique<TSmoothPoints>(this);
  FColorEachPoint = true;
}

TContourSeries::~TContourSeries() {
  // Raised for good, not through a guard. The levels' destructors then leave the series alone, and
  // any RefreshAutoLevels reached afterwards returns before it can touch the released FLevels.
  FCreatingLevels = true;
  FLevels.reset();
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

// In automatic mode this is the number wanted, which can differ from the levels present, for
// instance just after ClearLevels. In manual mode it is the number that exists.
int TContourSeries::NumLevels() const { return FAutomaticLevels ? FNumLevels : FLevels->Count(); }

void TContourSeries::SetNumLevels(int Value) {
  if (FNumLevels != Value) {
    FNumLevels = Value;
    RequestRedraw();
  }
  // Done even when the number is unchanged, so setting it again discards the levels together with
  // their own pens. In manual mode the number is only remembered for a later return to automatic.
  if (FAutomaticLevels) ClearLevels();
}

void TContourSeries::SetAutomaticLevels(bool Value) {
  ChangeBool(FAutomaticLevels, Value);
  // Turning automatic on drops the existing levels, to be rebuilt at the next refresh. Turning it
  // off keeps them as a starting point.
  if (FAutomaticLevels) ClearLevels();
}

void TContourSeries::ClearLevels() {
  // Without the guard, the destructor of each level would switch automatic mode off while the list
  // is being cleared.
  TCreatingLevels creating(FCreatingLevels);
  FLevels->Clear();
}

// Z is shown on the depth axis in a 3D view and on the vertical axis in a flat one. LargestY and
// SmallestY make the same choice, so the vertical axis spans Z values when the chart is flat.
TChartAxis* TContourSeries::LevelAxis() {
  if (FParentChart && FParentChart->View3D()) return FParentChart->DepthAxis();
  return GetVertAxis();
}

double TContourSeries::LargestY() {
  if (FParentChart && !FParentChart->View3D()) return FZValues->MaxValue();
  return FYValues->MaxValue();
}

double TContourSeries::SmallestY() {
  if (FParentChart && !FParentChart->View3D()) return FZValues->MinValue();
  return FYValues->MinValue();
}

// Spreads the levels evenly from the smallest Y value upwards. Existing level objects are reused
// when their number is right, so own pens survive a refresh; otherwise all are rebuilt.
void TContourSeries::CreateAutoLevels() {
  const int n = FNumLevels;
  if (!FAutomaticLevels || n <= 0) return;
  TCreatingLevels creating(FCreatingLevels);
  TContourNoRepaint quiet(FParentChart);
  if (FLevels->Count() != n) FLevels->Clear();
  const bool keep = FLevels->Count() == n;
  const double lo = FYValues->MinValue(), hi = FYValues->MaxValue();
  for (int i = 0; i < n; ++i) {
    // The largest value never gets a level when the values differ: for 0 to 100 and 10 levels this
    // gives 0, 10, up to 90. If all values are equal, every level falls on that value.
    double value = lo + i * (hi - lo) / n;
    TColor color;
    // With ColorEachPoint, level i borrows the colour of point i if that point has one. Otherwise
    // clDefault is kept, and DrawVisiblePoints replaces it with palette colour i.
    if (FColorEachPoint) color = i < PointCount() && RawPointColor(i) != clDefault ? PointColorAt(i) : clDefault;
    else color = ColorOfValue(value);
    TContourLevel* level;
    if (keep) {
      level = FLevels->GetLevel(i);
      // A level with its own pen keeps that pen's colour instead of the computed one, so a colour
      // chosen on the pen is not lost at every refresh.
      level->FColor = level->FPen ? level->FPen->Color() : color;
      level->FUpToValue = value;
    } else {
      level = FLevels->AddLevel(color, value);
    }
    // The handler is called at every refresh, for kept levels too, and its results are written
    // straight to the fields. The own pen must follow, as the next refresh takes the colour from
    // it.
    if (OnGetLevel) {
      value = level->FUpToValue;
      color = level->FColor;
      OnGetLevel(this, i, value, color);
      level->FUpToValue = value;
      level->FColor = color;
      if (level->FPen) level->FPen->SetColor(color);
    }
  }
}

void TContourSeries::RefreshAutoLevels() {
  // The flag also stops recursion: an OnGetLevel handler that causes another refresh ends here
  // instead of starting CreateAutoLevels inside itself.
  if (!FCreatingLevels && FAutomaticLevels && FNumLevels > 0) CreateAutoLevels();
}

void TContourSeries::PrepareChartDraw() {
  TCustom3DGridSeries::PrepareChartDraw();
  // At run time the levels are refreshed before every paint. At design time NotifyDependentSeries
  // and GenerateRandomPoints do it instead.
  if (!ComponentState().Contains(csDesigning)) RefreshAutoLevels();
}

void TContourSeries::NotifyDependentSeries(int Code, int Index) {
  if (ComponentState().Contains(csDesigning) && !ComponentState().Contains(csDestroying) &&
      (Code == scCleared || Code == scRefresh))
    RefreshAutoLevels();
  TCustom3DGridSeries::NotifyDependentSeries(Code, Index);
}

void TContourSeries::GenerateRandomPoints(int Count, bool MainValuesOnly) {
  TCustom3DGridSeries::GenerateRandomPoints(Count, MainValuesOnly);
  // Puts the plane of the lines halfway up the new values: for 20 to 80 it lies at 50.
  FYPosition = (FYValues->MinValue() + FYValues->MaxValue()) / 2;
  if (ComponentState().Contains(csDesigning)) RefreshAutoLevels();
}

// ---- Lines ----------------------------------------------------------------------------------------

void TContourSeries::ContourCell(int Level, const double (&H)[5], const double (&X)[5], const double (&Z)[5]) {
  int s[5];
  // H holds heights relative to the level, with index 0 the centre and 1 to 4 the corners in order
  // around the cell. Sign must give exactly -1, 0 or 1, since one is added to it to index kCases.
  for (int j = 0; j < 5; ++j) s[j] = Sign(H[j]);
  auto vertex = [&](int a) { return TContourPoint{X[a], Z[a]}; };
  auto edge = [&](int a, int b) {
    // Linear interpolation to height zero. With heights -1 at X = 0 and 3 at X = 4, d is 4 and X
    // is (3 * 0 + 1 * 4) / 4 = 1. The table selects an edge only when its ends have opposite
    // signs, so d is never zero.
    const double d = H[b] - H[a];
    return TContourPoint{(H[b] * X[a] - H[a] * X[b]) / d, (H[b] * Z[a] - H[a] * Z[b]) / d};
  };
  // Each triangle joins corner m, the centre and the next corner, with 4 wrapping to 1. For
  // corners 0, 10, 0, 10 and level 3 the heights are -3, 7, -3, 7 and the centre is 2: triangle 1
  // gets case 9, a segment cutting off corner 1. The centre thus decides how a saddle is split.
  for (int m = 1; m <= 4; ++m) {
    const int m2 = m == 4 ? 1 : m + 1;
    const int c = kCases[s[m] + 1][s[0] + 1][s[m2] + 1];
    TContourPoint a, b;
    switch (c) {
      case 1: a = vertex(m), b = vertex(0); break;
      case 2: a = vertex(0), b = vertex(m2); break;
      case 3: a = vertex(m2), b = vertex(m); break;
      case 4: a = vertex(m), b = edge(0, m2); break;
      case 5: a = vertex(0), b = edge(m2, m); break;
      case 6: a = vertex(m2), b = edge(m, 0); break;
      case 7: a = edge(m, 0), b = edge(0, m2); break;
      case 8: a = edge(0, m2), b = edge(m2, m); break;
      case 9: a = edge(m2, m), b = edge(m, 0); break;
      // Case 0: the level misses the triangle or touches it at a single vertex, so there is no
      // segment.
      default: continue;
    }
    AddLevelSegment(Level, a, b);
  }
}

// Extends the first line that has an end within kSameEnd of A or B by the segment's other point,
// or starts a new line. The freshly added point may in turn touch another line, which
// JoinLevelLines then checks.
void TContourSeries::AddLevelSegment(int Level, TContourPoint A, TContourPoint B) {
  std::vector<TContourLine>& lines = FLevels->GetLevel(Level)->Lines;
  enum { kNone, kStartA, kStartB, kEndA, kEndB };
  for (size_t i = 0; i < lines.size(); ++i) {
    TContourLine& line = lines[i];
    const TContourPoint f = line.front(), l = line.back();
    const double d0 = Distance(A, f), d2 = Distance(B, f), d1 = Distance(A, l), d3 = Distance(B, l);
    const double d[4] = {d0, d2, d1, d3};
    const int kinds[4] = {kStartA, kStartB, kEndA, kEndB};
    int match = kNone;
    for (int k = 0; k < 4; ++k) {
      bool smallest = d[k] <= kSameEnd;
      // An end must be the closest of the four pairings as well as near enough. On a tie the later
      // pairing wins.
      for (int o = 0; o < 4 && smallest; ++o) smallest = d[k] <= d[o];
      if (smallest) match = kinds[k];
    }
    if (match == kNone) continue;
    switch (match) {
      case kStartA:
        line.insert(line.begin(), B);
        JoinLevelLines(Level, i, false, B);
        break;
      case kStartB:
        line.insert(line.begin(), A);
        JoinLevelLines(Level, i, false, A);
        break;
      case kEndA:
        line.push_back(B);
        JoinLevelLines(Level, i, true, B);
        break;
      default:
        line.push_back(A);
        JoinLevelLines(Level, i, true, A);
        break;
    }
    // JoinLevelLines may have erased an element of the vector, which leaves the reference and
    // index used above invalid, so the loop must not go on.
    return;
  }
  // Every line starts with two points and only grows, so front, back and the first point read when
  // drawing always exist.
  lines.push_back({A, B});
}

// P is the point just added to the line, at its end if AtEnd, else at its start. The first other
// line with an end at P is merged in and erased.
void TContourSeries::JoinLevelLines(int Level, size_t Line, bool AtEnd, TContourPoint P) {
  std::vector<TContourLine>& lines = FLevels->GetLevel(Level)->Lines;
  if (lines.size() < 2) return;
  for (size_t j = 0; j < lines.size(); ++j) {
    if (j == Line) continue;
    const TContourLine& other = lines[j];
    const bool atFirst = SamePoint(other.front(), P);
    if (!atFirst && !SamePoint(other.back(), P)) continue;
    TContourLine& line = lines[Line];
    // The shared point is kept once, and the other line is reversed when needed. Appending P, Q, R
    // to a line ending in P adds Q, R; putting it before a line starting with P inserts R, Q.
    if (AtEnd && atFirst) line.insert(line.end(), other.begin() + 1, other.end());
    else if (AtEnd) line.insert(line.end(), other.rbegin() + 1, other.rend());
    else if (atFirst) line.insert(line.begin(), other.rbegin(), other.rend() - 1);
    else line.insert(line.begin(), other.begin(), other.end() - 1);
    // Erasing shifts the later lines, so the index Line may no longer be right; the function
    // returns at once.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
    return;
  }
}

void TContourSeries::DrawVisiblePoints() {
  if (PointCount() == 0 || NumLevels() <= 0 || !FParentChart || GridRefused()) return;
  // The table is rebuilt for each paint and runs parallel to FLevels: entry i belongs to level i.
  // Its pens are borrowed pointers.
  FTable.clear();
  double lowest = 0, highest = 0;
  for (int i = 0; i < FLevels->Count(); ++i) {
    TContourLevel* l = FLevels->GetLevel(i);
    l->Lines.clear();
    const TColor color = l->FColor == clDefault ? FParentChart->PaletteColor(i) : l->FColor;
    FTable.push_back({l->FUpToValue, color, l->EffectivePen()});
    // The levels need not be sorted, because manual values and OnGetLevel can put them in any
    // order, so the range is searched for.
    if (i == 0 || l->FUpToValue < lowest) lowest = l->FUpToValue;
    if (i == 0 || l->FUpToValue > highest) highest = l->FUpToValue;
  }
  if (FTable.empty()) return;
  DX = DZ = 1;
  for (int z = 1; z <= FNumZValues - 1; ++z)
    for (int x = 1; x <= FNumXValues - 1; ++x) {
      if (!FetchCell(x, z)) continue;
      const double x0 = ValueAt(FXValues, C0), x1 = ValueAt(FXValues, C1);
      const double z0 = ValueAt(FZValues, C0), z1 = ValueAt(FZValues, C3);
      const double v[4] = {ValueAt(FYValues, C0), ValueAt(FYValues, C1), ValueAt(FYValues, C2), ValueAt(FYValues, C3)};
      const double dmin = std::min({v[0], v[1], v[2], v[3]}), dmax = std::max({v[0], v[1], v[2], v[3]});
      // Quick rejection by the smallest and largest level, whatever their order.
      if (dmin > highest || dmax < lowest) continue;
      // Index 0 is the centre, with the mean height of the corners; 1 to 4 go around the cell, as
      // ContourCell expects. Changing the order would make its triangles overlap.
      const double xs[5] = {(x0 + x1) / 2, x0, x1, x1, x0};
      const double zs[5] = {(z0 + z1) / 2, z0, z0, z1, z1};
      const double ys[5] = {(v[0] + v[1] + v[2] + v[3]) / 4, v[0], v[1], v[2], v[3]};
      for (size_t k = 0; k < FTable.size(); ++k) {
        const double level = FTable[k].Value;
        // A level equal to the cell's lowest or highest value is still traced. A flat cell with
        // all corners at 5 and level 5 has only zero heights, and its four triangles then give the
        // cell's outline.
        if (level < dmin || level > dmax) continue;
        double h[5];
        for (int j = 0; j < 5; ++j) h[j] = ys[j] - level;
        ContourCell(static_cast<int>(k), h, xs, zs);
      }
    }
  DrawLevelLines();
}

void TContourSeries::DrawLevelLines() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TChartAxis* vert = GetVertAxis();
  TChartAxis* horiz = GetHorizAxis();
  // One height for all lines, unless YPositionLevel replaces it below with the height of each
  // level's own value. Only the 3D branch uses it.
  int height = vert->ValueToPixelY(FYPosition);
  canvas->SetBackgroundMode(TRANSPARENT);
  const bool is3D = FParentChart->View3D();
  for (size_t i = 0; i < FTable.size(); ++i) {
    TContourLevel* level = FLevels->GetLevel(static_cast<int>(i));
    if (FTable[i].Pen) canvas->ApplyPenWithColor(FTable[i].Pen, FTable[i].Color);
    if (FYPositionLevel) height = vert->ValueToPixelY(FTable[i].Value);
    // Called after the pen is applied, so a handler can still change the canvas for this level. It
    // must not add or remove levels, as the table and FLevels are read by the same index.
    if (OnBeforeDrawLevel) OnBeforeDrawLevel(this, static_cast<int>(i));
    for (int k = 0; k < level->LineCount(); ++k) {
      if (is3D) {
        const TContourLine& line = level->Lines[static_cast<size_t>(k)];
        TChartAxis* depth = FParentChart->DepthAxis();
        canvas->MoveTo3D(horiz->ValueToPixelX(line[0].X), height, depth->ValueToPixel(line[0].Z));
        for (size_t p = 1; p < line.size(); ++p)
          canvas->LineTo3D(horiz->ValueToPixelX(line[p].X), height, depth->ValueToPixel(line[p].Z));
      } else {
        std::vector<TPoint> pts = level->LinePixels(k);
        // Smoothing works on pixels and only in the flat view; the 3D branch draws the traced
        // points directly.
        if (FSmoothing->Active()) pts = FSmoothing->SmoothPolyline(pts);
        canvas->Polyline(pts);
      }
    }
  }
}

// A level index, not a point index: the lines of the last paint are what
// the mouse can touch.
int TContourSeries::IndexAtPoint(int X, int Y) { return LevelAtPoint(X, Y); }

// ---- Legend, gallery, copying ---------------------------------------------------------------------

int TContourSeries::LegendEntryCount() { return FLevels->Count(); }

std::string TContourSeries::ComposeLegendText(int Index, TLegendTextStyle) {
  // The legend runs from the last level to the first: with 10 levels, row 0 shows level 9.
  // LegendSymbolColor uses the same reversal, so text and symbol belong together.
  const int l = FLevels->Count() - Index - 1;
  if (l < 0 || l >= FLevels->Count()) return "";
  return FormatFloat(FValueFormat, FLevels->GetLevel(l)->FUpToValue);
}

TColor TContourSeries::LegendSymbolColor(int Row) {
  const int l = FLevels->Count() - Row - 1;
  if (l < 0 || l >= FLevels->Count()) return SeriesColor();
  const TColor c = FLevels->GetLevel(l)->FColor;
  if (c != clDefault) return c;
  // A level left at clDefault shows the colour of the point with the same index, or the series'
  // colour when there are fewer points.
  return l < PointCount() ? PointColorAt(l) : SeriesColor();
}

void TContourSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DGridSeries::EnumGalleryStyles(Proc);
  Proc(GrafMsgColors);
  Proc(GrafMsgExPositions);
}

void TContourSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TContourSeries*>(Series);
  // Indexes 2 and 3 stand for the two entries EnumGalleryStyles appends after the inherited ones,
  // so both methods must change together.
  if (s && Index == 2) s->SetColorEachPoint(true);
  else if (s && Index == 3) s->SetYPositionLevel(true);
  else TCustom3DGridSeries::ApplyGalleryStyle(Series, Index);
}

void TContourSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DGridSeries::SetupGalleryPreview(Enabled);
  if (!Enabled) SetSeriesColor(static_cast<TColor>(0x808080));
}

void TContourSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TContourSeries*>(Source)) {
    // Copying the levels creates new ones here, and their constructors would otherwise switch off
    // the automatic mode copied just above.
    TCreatingLevels creating(FCreatingLevels);
    FAutomaticLevels = s->FAutomaticLevels;
    FLevels->Assign(s->FLevels.get());
    FNumLevels = s->FNumLevels;
    FYPosition = s->FYPosition;
    FYPositionLevel = s->FYPositionLevel;
  }
  TCustom3DGridSeries::Assign(Source);
}
