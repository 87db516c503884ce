// The bar series base (layout of the bar series of a chart, stacked starts,
// axis ranges, depth, common drawing operations, gallery) and the vertical
// and horizontal bar series.
#include "chart/series/bar_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/gfx/colors.h"
#include "platform/ui/application/enumnames.h"

const TEnumInfo& MultiBarEnumInfo() { return EnumNamesOf<TMultiBar>(); }

const TEnumInfo& BarStyleEnumInfo() { return EnumNamesOf<TBarStyle>(); }

namespace {

// To the nearest integer, halves to the even one.
int Nearest(double v) { return ClampAxisPixel(v); }

// The three styles that paint as a plain box. PaintTickLine draws full-width tick lines and depth
// lines for these alone, since the other shapes have no flat side faces to carry them.
bool IsBoxStyle(TBarStyle s) { return s == bsRectangle || s == bsRectGradient || s == bsBevel; }

// Restores the canvas' cylinder side count after a slant cube.
// A slant cube is drawn as a four-sided cylinder turned 45 degrees: the
// global side count is changed around that one call.
class TSideCount {
public:
  // The initializer saves the global before the body overwrites it. The destructor puts it back on
  // leaving the scope, so the object must be a named local that lives across the Cylinder call.
  explicit TSideCount(int Count) : FOld(CylinderSideCount) { CylinderSideCount = Count; }
  ~TSideCount() { CylinderSideCount = FOld; }
  // A copy would restore the global a second time, possibly after someone else had changed it.
  TSideCount(const TSideCount&) = delete;
  TSideCount& operator=(const TSideCount&) = delete;

private:
  int FOld;
};

}  // namespace

// ============================================================================
// TBarSeriesGradient

ZV_CLASS_IMPL(TBarSeriesGradient, TCustomGrafGradient)

void TBarSeriesGradient::DeclareProperties(TClassInfo& c) {
  using S = TBarSeriesGradient;
  // The end colour is each bar's own; the rest is the gradient's.
  c.Integer<S>("Balance", &S::Balance, &S::SetBalance, 50);
  // The direction counts as stored when it differs from DirectionDefault, which is held per
  // object: THorizBarSeries moves it to gdLeftRight, so no single constant would do here.
  c.Enum<S>("Direction", GradientDirectionEnumInfo(), &S::Direction, &S::SetDirection).WithStored([](TObject* o) {
    auto* g = static_cast<S*>(o);
    return g->Direction() != g->DirectionDefault;
  });
  // clNone stands for no middle colour and is left out of storage.
  c.Integer<S>("MidColor", &S::MidColor, &S::SetMidColor).WithIdents(&ColorIdents()).WithStored([](TObject* o) {
    return static_cast<S*>(o)->MidColor() != clNone;
  });
  c.Integer<S>("StartColor", &S::StartColor, &S::SetStartColor, clWhite).WithIdents(&ColorIdents());
  // There is no fixed default to declare, so the stored test compares with the object's own
  // VisibleDefault.
  c.Boolean<S>("Visible", &S::Visible, &S::SetVisible, std::nullopt).WithStored([](TObject* o) {
    auto* g = static_cast<S*>(o);
    return g->Visible() != g->VisibleDefault;
  });
  c.Boolean<S>("Relative", &S::Relative, &S::SetRelative, false);
}

TBarSeriesGradient::TBarSeriesGradient(TNotifyEvent OnChange) : TCustomGrafGradient(std::move(OnChange)) {}

// Relative is taken over only from another bar gradient. Any other source still goes through the
// base, which leaves FRelative as it was.
void TBarSeriesGradient::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TBarSeriesGradient*>(Source)) FRelative = s->FRelative;
  TCustomGrafGradient::Assign(Source);
}

// An unchanged value returns before Changed(), so it causes no notification.
void TBarSeriesGradient::SetRelative(bool Value) {
  if (FRelative == Value) return;
  FRelative = Value;
  Changed();
}

// ============================================================================
// TCustomBarSeries

ZV_CLASS_IMPL(TCustomBarSeries, TChartSeries)

void TCustomBarSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustomBarSeries;
  // The defaults given in this list have to agree with the values a new series starts with,
  // because they describe the untouched state of each property.
  c.Boolean<S>("AutoBarSize", &S::AutoBarSize, &S::SetAutoBarSize, false);
  c.Boolean<S>("AutoMarkPosition", &S::AutoMarkPosition, &S::SetAutoMarkPosition, true);
  c.Object<S, TChartBrush>("BarBrush", &S::BarBrush, &S::SetBarBrush);
  c.Object<S, TChartPen>("BarPen", &S::BarPen, &S::SetBarPen);
  c.Enum<S>("BarStyle", BarStyleEnumInfo(), &S::BarStyle, &S::SetBarStyle, bsRectangle);
  c.Integer<S>("BarWidthPercent", &S::BarWidthPercent, &S::SetBarWidthPercent, 70);
  c.Integer<S>("BevelSize", &S::BevelSize, &S::SetBevelSize, 1);
  c.Boolean<S>("Dark3D", &S::Dark3D, &S::SetDark3D, true);
  c.Integer<S>("DepthPercent", &S::DepthPercent, &S::SetDepthPercent, 100);
  c.Object<S, TBarSeriesGradient>("Gradient", &S::Gradient, &S::SetGradient);
  c.Enum<S>("MultiBar", MultiBarEnumInfo(), &S::MultiBar, &S::SetMultiBar, mbSide);
  c.Integer<S>("OffsetPercent", &S::OffsetPercent, &S::SetOffsetPercent, 0);
  c.Boolean<S>("SideMargins", &S::SideMargins, &S::SetSideMargins, true);
  c.Integer<S>("StackGroup", &S::StackGroup, &S::SetStackGroup, 0);
  // A lambda serves as the getter here because TickLines() has to be converted to the declared
  // TChartPen*.
  c.Object<S, TChartPen>(
      "TickLines", [](S* s) -> TChartPen* { return s->TickLines(); }, &S::SetTickLines);
  c.Boolean<S>("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin, true);
  c.Float<S>("YOrigin", ftDouble, &S::YOrigin, &S::SetYOrigin, 0.0L);
  c.Method<S, TGetBarStyleEvent>(
      "OnGetBarStyle", [](S* s) { return s->OnGetBarStyle; },
      [](S* s, const TGetBarStyleEvent& e) { s->OnGetBarStyle = e; });
}

// The repaint callback captures this. It is handed to the gradient and the tick pen, both owned by
// the series through unique_ptr, so neither keeps it past the series' life. The brush starts at
// clDefault, which PrepareBarCanvas and AdjustLegendCanvas replace with the chart's colour. For
// the marks, each changed value is paired with its default so the two stay equal.
TCustomBarSeries::TCustomBarSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FGradient = std::make_unique<TBarSeriesGradient>(repaint);
  FGradient->SetVisible(true);
  FTickLines = std::make_unique<TChartHiddenPen>(repaint);
  Brush()->SetColor(clDefault);
  FMarks->SetVisible(true);
  FMarks->VisibleDefault = true;
  FMarks->Callout()->SetLength(20);
  FMarks->Callout()->LengthDefault = 20;
}

// The qualified call detaches the series without passing through this class's override, whose
// SyncMultiBar step is of no use to a series that is going away.
TCustomBarSeries::~TCustomBarSeries() {
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

// The bar settings are copied only when the source is a bar series; the base call runs for any
// source. The fields are written directly, without the setters, so copying FMultiBar or
// FSideMargins does not push them to the other series of the chart. The gradient and tick pen are
// copied by content, and each series keeps its own objects.
void TCustomBarSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustomBarSeries*>(Source)) {
    FAutoMarkPosition = s->FAutoMarkPosition;
    FBarWidthPercent = s->FBarWidthPercent;
    FBarStyle = s->FBarStyle;
    FBevelSize = s->FBevelSize;
    FCustomBarSize = s->FCustomBarSize;
    FDark3D = s->FDark3D;
    FDepthPercent = s->FDepthPercent;
    FGradient->Assign(s->FGradient.get());
    FMultiBar = s->FMultiBar;
    FOffsetPercent = s->FOffsetPercent;
    FYOrigin = s->FYOrigin;
    FSideMargins = s->FSideMargins;
    FStackGroup = s->FStackGroup;
    FTickLines->Assign(s->FTickLines.get());
    FTransparency = s->FTransparency;
    FUseYOrigin = s->FUseYOrigin;
  }
  TChartSeries::Assign(Source);
}

void TCustomBarSeries::SetBarStyle(TBarStyle Value) {
  if (FBarStyle == Value) return;
  FBarStyle = Value;
  RequestRedraw();
}

// SyncMultiBar(true) walks the whole series list, this series included, so it also brings this
// series' CalcVisibleRange in line with the new mode before the redraw.
void TCustomBarSeries::SetMultiBar(TMultiBar Value) {
  if (FMultiBar == Value) return;
  FMultiBar = Value;
  SyncMultiBar(true);
  RequestRedraw();
}

void TCustomBarSeries::SetSideMargins(bool Value) {
  ChangeBool(FSideMargins, Value);
  SyncMultiBar(true);
}

// With ToAll false the series takes the shared settings and stops at the first compatible bar
// series; with ToAll true it hands its own to every compatible one. The walk does not leave out
// this series: if it is itself the first match, the copy changes nothing. Without a chart there is
// nobody to share with.
void TCustomBarSeries::SyncMultiBar(bool ToAll) {
  if (!FParentChart) return;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    auto* b = dynamic_cast<TCustomBarSeries*>(s);
    if (!b || !ClassCompatible(b)) continue;
    // Bar series of one chart share their stacking and margins: a series
    // joining a chart takes them from the first compatible one, and a change
    // made to one is copied to all.
    if (!ToAll) {
      FMultiBar = b->FMultiBar;
      FSideMargins = b->FSideMargins;
      return;
    }
    b->FMultiBar = FMultiBar;
    b->FSideMargins = FSideMargins;
    // Self-stacked points all stand in one column, so there is no range of categories to narrow
    // them by; FindVisibleRange takes all of them in that mode.
    b->CalcVisibleRange = FMultiBar != mbSelfStack;
  }
}

// The base call comes first because SyncMultiBar reads FParentChart. A null Value makes the sync
// return at once.
void TCustomBarSeries::SetParentChart(TCustomAxisPanel* Value) {
  TChartSeries::SetParentChart(Value);
  SyncMultiBar(false);
}

// The handler gets the series' own style in s and may replace it. The result is not limited to the
// known styles, so the painting methods check it against bsInvCone.
TBarStyle TCustomBarSeries::BarStyleAt(int Index) {
  TBarStyle s = FBarStyle;
  if (OnGetBarStyle) OnGetBarStyle(this, Index, s);
  return s;
}

// Self-stacked series use this index as their category, which gives each series one column.
// Without a chart it is 0.
int TCustomBarSeries::ListIndexOfSeries() const { return FParentChart ? FParentChart->SeriesList()->IndexOf(this) : 0; }

// ---- Layout ----------------------------------------------------------------------------

void TCustomBarSeries::PrepareChartDraw() {
  // Works out the layout values that ComputeBarWidth, GroupMargin, CategoryEdgePixel and
  // CategoryLargest read later, so it has to run before them and again whenever the series list
  // changes. They are reset first, which leaves -1 slots and hence a bar width of 0 when there is
  // no chart.
  SidePosition = 1;
  PointsBefore = 0;
  SideBySideCount = 0;
  SlotPointCount = -1;
  if (!FParentChart) return;
  // Stack groups in the order they first appear among the active series; that order is also their
  // order from side to side.
  std::vector<int> groups;
  bool seenSelf = false;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    auto* b = dynamic_cast<TCustomBarSeries*>(s);
    if (!b || !b->Active() || !ClassCompatible(b)) continue;
    // Set before the counting below, so the series does not count itself in SidePosition or
    // PointsBefore. With three active mbSide series and this one second, SidePosition goes from 1
    // to 2 and stays there, while SideBySideCount reaches 3.
    if (b == this) seenSelf = true;
    const int n = b->PointCount();
    // Side margins keep half a slot free at either end: one slot more than
    // points.
    if (SlotPointCount == -1 || SlotPointCount < n) SlotPointCount = FSideMargins && n > 0 ? n + 1 : n;
    switch (FMultiBar) {
      case mbNone:
      // Bars of all series share one place, so the count is set to 1 instead of being raised.
      case mbSelfStack: SideBySideCount = 1; break;
      case mbStacked:
      case mbStacked100:
        // Only the first series of a group adds a place; the later ones stand on top of it.
        if (std::find(groups.begin(), groups.end(), b->FStackGroup) == groups.end()) {
          groups.push_back(b->FStackGroup);
          ++SideBySideCount;
          if (!seenSelf) ++SidePosition;
        }
        break;
      case mbSide:
      case mbSideAll:
        ++SideBySideCount;
        if (!seenSelf) ++SidePosition;
        break;
    }
    // Under mbSideAll the points of all series are numbered in one run, and this sum is where this
    // series' numbers begin. After series of 4 and 3 points it is 7.
    if (!seenSelf) PointsBefore += n;
  }
  const auto own = std::find(groups.begin(), groups.end(), FStackGroup);
  // Stacked series sit in the place of their stack group, not of their own
  // position in the list.
  if (own != groups.end()) SidePosition = static_cast<int>(own - groups.begin()) + 1;
  // With paging the axis shows a fixed number of points, so the page size replaces the counted
  // slots. A self-stacked series without paging needs no slot per point and uses SideBySideCount,
  // which is 1 in that mode.
  const int perPage = FParentChart->MaxPointsPerPage();
  if (FMultiBar == mbSelfStack) SlotPointCount = perPage != 0 ? perPage : SideBySideCount;
  else if (perPage > 0) SlotPointCount = perPage;
}

// Sets BarWidthPixels, the bar's thickness along the category axis. A custom size wins and is used
// exactly as given, without the percentage, the division among neighbours or the rounding to even.
void TCustomBarSeries::ComputeBarWidth() {
  if (FCustomBarSize != 0) {
    BarWidthPixels = FCustomBarSize;
    return;
  }
  TChartAxis* axis = CategoryAxis();
  // Covers both an empty layout and a missing axis, and protects the division by SlotPointCount
  // below.
  if (SlotPointCount <= 0 || !axis) {
    BarWidthPixels = 0;
    return;
  }
  int slot;
  if (FAutoBarSize) {
    // Auto size fits the bars to the axis's range of categories, plus one
    // slot's margin at either end.
    const double span = axis->Maximum() + 2 - axis->Minimum();
    // For categories 0 to 4 the span is 4 + 2 - 0 = 6, so an axis of 600 pixels gives slots of
    // 100.
    slot = span != 0 ? Nearest(axis->AxisLength / span) : 0;
  } else {
    slot = axis->AxisLength / SlotPointCount;
  }
  // The percentage is taken of the whole slot, and the result is then shared among the
  // side-by-side bars. A slot of 100 at 70% with two bars gives 70 / 2 = 35, which the next step
  // raises to 36. The lower limit of 1 guards against dividing by a count of 0.
  BarWidthPixels = Nearest(FBarWidthPercent * 0.01 * slot) / std::max(1, SideBySideCount);
  // An even width centres a bar exactly on its category's pixel.
  if (BarWidthPixels > 0 && BarWidthPixels % 2 == 1) ++BarWidthPixels;
}

// The room kept free at either end of the category axis. Two bars of 36 side by side need 72 with
// side margins and 36 without; under mbSideAll the figures are 36 and 18.
int TCustomBarSeries::GroupMargin() const {
  // Side-by-side-all gives every point of every series its own slot: one
  // bar's width is the margin there.
  const int m = BarWidthPixels * (FMultiBar == mbSideAll ? 1 : SideBySideCount);
  return FSideMargins ? m : m / 2;
}

// The width is computed first because GroupMargin depends on it and the axis may ask for margins
// before any bar is drawn. The result is added to what the base class already put into A and B.
void TCustomBarSeries::WidenCategoryMargins(int& A, int& B) {
  ComputeBarWidth();
  const int m = GroupMargin();
  A += m;
  B += m;
}

// Shifts a bar along the category axis by a percentage of its own thickness: 50% of a 36-pixel bar
// is 18 pixels. A negative percentage shifts it the other way.
int TCustomBarSeries::ApplyOffset(int Position) const {
  if (FOffsetPercent == 0) return Position;
  return Position + Nearest(FOffsetPercent * BarWidthPixels * 0.01);
}

// Adds up the values at Index in this series' stack group. With All false it stops at this series
// and gives the value the bar starts from; with All true it gives the total of the group. For
// group values of 3, -2 and 4, the third series starts at 3 and its total is 7, as the -2 belongs
// to the negative stack. An own value of 0 counts as positive.
double TCustomBarSeries::StackGroupSum(int Index, bool All) {
  if (!FParentChart) return 0;
  const bool positive = MainValueAt(Index) >= 0;
  double sum = 0;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (!All && s == this) break;
    auto* b = dynamic_cast<TCustomBarSeries*>(s);
    // Series too short to have a point at Index add nothing, which also keeps the read below
    // within their points.
    if (!b || !b->Active() || !ClassCompatible(b) || b->PointCount() <= Index || b->FStackGroup != FStackGroup)
      continue;
    const double v = b->StartValue(TPointIndex::OfSeries(Index));
    // Positive values stack upward from 0 and negative ones downward, each on
    // their own kind only.
    if (positive ? v > 0 : v < 0) sum += v;
  }
  return sum;
}

// The value at which the bar begins, before any conversion to percent. Self-stacking adds up the
// series' own earlier points and ignores All: for values 2, 5 and 3 the third bar starts at 7.
// That sum is redone on each call, so a loop over all points costs quadratic time.
double TCustomBarSeries::StackedStart(int Index, bool All) {
  switch (FMultiBar) {
    case mbStacked:
    case mbStacked100: return StackGroupSum(Index, All);
    case mbSelfStack: {
      double sum = 0;
      for (int i = 0; i < Index; ++i) sum += MainValueAt(i);
      return sum;
    }
    default: return FYOrigin;
  }
}

// False only under mbStacked100 when the group's sum at Index is 0, where no percentage can be
// formed.
bool TCustomBarSeries::HasStackTotal(int Index) { return FMultiBar != mbStacked100 || StackedStart(Index, true) != 0; }

// The pixel of the bar's base on the value axis. DefaultPixel is used only by the unstacked modes
// with UseYOrigin off, when the bars grow from an end of the axis, which the derived class
// supplies.
int TCustomBarSeries::BarStartPixel(int Index, int DefaultPixel) {
  const double s = StackedStart(Index, false);
  switch (FMultiBar) {
    case mbStacked100: {
      // A category adding up to 0 has no height: its bars lie flat at the
      // value 0 (not at the panel's edge, outside the plot).
      const double total = StackedStart(Index, true);
      // A start of 3 in a total of 12 lies at 25 percent.
      return ValueAxisPixelOf(total == 0 ? 0 : s * 100 / total);
    }
    case mbStacked:
    case mbSelfStack: return ValueAxisPixelOf(s);
    default: return FUseYOrigin ? ValueAxisPixelOf(s) : DefaultPixel;
  }
}

// The pixel of the bar's far end, the counterpart of BarStartPixel. Both must use the same sum and
// total, or stacked bars would overlap or leave gaps. With a start of 3, a value of 6 and a total
// of 12 the bar runs from 25 to 75 percent, and the next one starts at 75.
int TCustomBarSeries::BarValuePixel(int Index) {
  const double value = MainValueAt(Index);
  switch (FMultiBar) {
    case mbStacked:
    case mbStacked100:
    case mbSelfStack: {
      double v = StackedStart(Index, false) + value;
      if (FMultiBar == mbStacked100) {
        const double total = StackedStart(Index, true);
        v = total == 0 ? 0 : v * 100 / total;
      }
      return ValueAxisPixelOf(v);
    }
    default: return ValueAxisPixelOf(value);
  }
}

// Extends the largest value given by the caller so that the axis has room for whole stacks and not
// just single values. When UseYOrigin is on, the origin is included as well, since the bars' base
// would otherwise fall outside the axis.
double TCustomBarSeries::StackedLargest(double Value) {
  double r = Value;
  switch (FMultiBar) {
    case mbStacked100: r = 100; break;
    case mbStacked:
      for (int i = 0; i < PointCount(); ++i) r = std::max(r, StackedStart(i, false) + MainValueAt(i));
      break;
    case mbSelfStack: r = FMainList->Total(); break;
    default: break;
  }
  return FUseYOrigin ? std::max(r, FYOrigin) : r;
}

// The lower counterpart: stacked ends are checked point by point because negative values can take
// a stack below the smallest single value. With UseYOrigin the result is never above the origin.
double TCustomBarSeries::StackedSmallest(double Value) {
  double r = Value;
  switch (FMultiBar) {
    case mbStacked100: r = 0; break;
    case mbStacked:
    case mbSelfStack:
      for (int i = 0; i < PointCount(); ++i) r = std::min(r, StackedStart(i, false) + MainValueAt(i));
      break;
    default: break;
  }
  return FUseYOrigin ? std::min(r, FYOrigin) : r;
}

// Under mbSideAll categories are running point numbers counted from 0: 5 points after 7 earlier
// ones end at 5 + 7 - 1 = 11. A self-stacked series has one category, its list index, so
// CategorySmallest returns the same number.
double TCustomBarSeries::CategoryLargest(double Base) {
  if (FMultiBar == mbSideAll) return PointCount() + PointsBefore - 1;
  if (FMultiBar == mbSelfStack) return ListIndexOfSeries();
  return Base;
}

double TCustomBarSeries::CategorySmallest(double Base) {
  if (FMultiBar == mbSelfStack) return ListIndexOfSeries();
  return Base;
}

// The left or top edge of the bar on the category axis. Three modes centre a single bar on its
// category; the others centre the whole group and pick this series' place in it.
int TCustomBarSeries::CategoryEdgePixel(int Index) {
  int p;
  switch (FMultiBar) {
    case mbSideAll: p = CategoryPixelOf(Index + PointsBefore) - BarWidthPixels / 2; break;
    case mbSelfStack: p = CategoryPixelOf(ListIndexOfSeries()) - BarWidthPixels / 2; break;
    case mbNone: p = CategoryPixelOf(CategoryValueAt(Index)) - BarWidthPixels / 2; break;
    default:
      // For three bars of 20 pixels the factors are -1.5, -0.5 and 0.5, so the bars begin at -30,
      // -10 and 10 from the category and the group spans -30 to 30.
      p = CategoryPixelOf(CategoryValueAt(Index)) +
          Nearest((SidePosition - SideBySideCount * 0.5 - 1) * BarWidthPixels);
      break;
  }
  return ApplyOffset(p);
}

// Sets FirstVisible and LastVisible, with -1 for nothing visible, which IndexAtPoint tests before
// it starts searching.
void TCustomBarSeries::FindVisibleRange() {
  if (FMultiBar == mbSelfStack) {
    FirstVisible = PointCount() > 0 ? 0 : -1;
    LastVisible = PointCount() - 1;
    return;
  }
  // One point a page: the page number picks the point, whatever its X value.
  if (FParentChart && FParentChart->MaxPointsPerPage() == 1) {
    // Pages count from 1 and points from 0. A page beyond the last point of a shorter series shows
    // none of its points.
    const int i = FParentChart->Page() - 1;
    FirstVisible = LastVisible = i < PointCount() ? i : -1;
    return;
  }
  TChartSeries::FindVisibleRange();
}

void TCustomBarSeries::AssignZOrder() {
  // Grouped bars (side by side, stacked) share the depth slot of the first
  // bar series, so they stand in one row instead of one behind the other.
  if (FMultiBar != mbNone && FParentChart && FZOrder < 0) {
    for (TChartSeries* s : *FParentChart->SeriesList()) {
      if (s == this) break;
      if (s->Active() && ClassCompatible(s)) {
        AutoZOrder = s->CurrentDepthIndex();
        return;
      }
    }
  }
  TChartSeries::AssignZOrder();
}

// The base sets StartZ and EndZ, which are then narrowed in place. A percentage of 0 is treated as
// no change, so the bar keeps its full depth.
void TCustomBarSeries::PlaceInDepth() {
  TChartSeries::PlaceInDepth();
  if (FDepthPercent == 0) return;
  // A depth below 100% shrinks the bar evenly from front and back.
  const int d = Nearest((100 - FDepthPercent) * (EndZ - StartZ) * 0.005);
  StartZ += d;
  EndZ -= d;
}

// Tests the visible points in index order and returns the first hit, so where bars overlap the
// lower index wins. The check against PointCount() guards against a visible range older than the
// current points.
int TCustomBarSeries::IndexAtPoint(int X, int Y) {
  if (FirstVisible < 0 || LastVisible < 0) return -1;
  for (int i = FirstVisible; i <= LastVisible && i < PointCount(); ++i)
    if (BarContainsPoint(i, Point(X, Y))) return i;
  return -1;
}

// ---- Legend, gallery, samples ----------------------------------------------------------

void TCustomBarSeries::AdjustLegendCanvas(int, TColor& BackColor, TBrushStyle& BrushStyle) {
  // Gives the legend symbol the bars' own outline and brush. A brush colour of clDefault is
  // replaced by the chart's colour, as PrepareBarCanvas does for the bars.
  if (!FParentChart) return;
  FParentChart->PanelCanvas()->ApplyPen(Pen());
  BrushStyle = Brush()->Style();
  BackColor = Brush()->Color() == clDefault ? FParentChart->Color() : Brush()->Color();
}

void TCustomBarSeries::PaintLegendSymbol(int Row, const TRect& R) {
  if (!FParentChart) return;
  // A picture brush has to be put on the canvas with this row's colour before the base paints the
  // symbol; other brushes are left to the base.
  if (Brush()->HasImage() && Brush()->Image()->Graphic()) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    canvas->ApplyBrush(Brush(), LegendSymbolColor(Row), canvas->CanvasBrush()->Color());
  }
  TChartSeries::PaintLegendSymbol(Row, R);
}

// The order of these names is a contract with ApplyGalleryStyle, whose cases 1 to 10 follow it. A
// name inserted or moved here needs the same change there and in the step of three for series
// without stacking.
void TCustomBarSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TChartSeries::EnumGalleryStyles(Proc);
  for (const std::string& t : {GrafMsgColors, GrafMsgPyramid, GrafMsgEllipse, GrafMsgInvPyramid, GrafMsgGradient})
    Proc(t);
  if (OffersStackStyles())
    for (const std::string& t : {GrafMsgStack, GrafMsgStack100, GrafMsgSelfStacked}) Proc(t);
  Proc(GrafMsgSides);
  Proc(GrafMsgSideAll);
}

// The style is applied to Series, while OffersStackStyles() is asked of the object the call is
// made on. A Series that is not a bar series is left alone.
void TCustomBarSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TCustomBarSeries*>(Series);
  if (!s) return;
  // Gallery styles from 6 on are the stacking ones, absent for series that
  // cannot stack; their indexes then skip the three. A stacking style on a
  // chart with one series shows better with a second one: it is added.
  if (Index >= 6 && !OffersStackStyles()) Index += 3;
  // Holds for the two side-by-side styles as well as the three stacking ones: they too need a
  // second series to show anything.
  if (Index >= 6) {
    TCustomAxisPanel* chart = s->ParentChart();
    if (chart && chart->NumberOfSeries() == 1) {
      s->LoadDemoData(2);
      // The second series is created from s's own class and with the same owner, so it is
      // compatible and both can share a MultiBar mode. Both get 2 sample points, so their bars
      // pair up.
      auto* other = dynamic_cast<TCustomBarSeries*>(s->ClassType()->CreateComponent(s->Owner()));
      if (other) {
        other->SetName(UniqueSeriesName(s->Owner()));
        other->SetParentChart(chart);
        other->SetTitle("");
        other->LoadDemoData(2);
        other->Marks()->SetVisible(false);
        other->SetBarWidthPercent(s->BarWidthPercent());
        s->Marks()->SetVisible(false);
        // The other series already belongs to the chart at this point, so the count of series is
        // no longer 1 and the nested call does not add another.
        ApplyGalleryStyle(other, Index);
      }
    }
  }
  switch (Index) {
    case 1: s->SetColorEachPoint(true); break;
    case 2: s->SetBarStyle(bsPyramid); break;
    case 3: s->SetBarStyle(bsEllipse); break;
    case 4: s->SetBarStyle(bsInvPyramid); break;
    case 5: s->SetBarStyle(bsRectGradient); break;
    case 6: s->SetMultiBar(mbStacked); break;
    case 7: s->SetMultiBar(mbStacked100); break;
    case 8: s->SetMultiBar(mbSelfStack); break;
    case 9: s->SetMultiBar(mbSide); break;
    case 10: s->SetMultiBar(mbSideAll); break;
    default: break;
  }
}

// The fields are set directly, whatever Enabled says; only the base uses that flag. MultiBar goes
// through its setter, so a change also reaches the compatible series and asks for a redraw.
void TCustomBarSeries::SetupGalleryPreview(bool Enabled) {
  TChartSeries::SetupGalleryPreview(Enabled);
  FBarWidthPercent = 85;
  FBarStyle = bsRectGradient;
  FGradient->SetVisible(true);
  SetMultiBar(mbNone);
}

int TCustomBarSeries::DefaultSampleCount() {
  // A second bar series gets as many samples as the first, so the bars pair up.
  if (!FParentChart || FParentChart->NumberOfSeries() <= 1) return 6;
  // The first other bar series that has points decides the count; empty ones are passed over.
  for (TChartSeries* s : *FParentChart->SeriesList())
    if (s != this && dynamic_cast<TCustomBarSeries*>(s) && s->PointCount() > 0) return s->PointCount();
  return 6;
}

// The caller's MainValuesOnly is respected only if another compatible series in the chart has
// explicit X values. Otherwise it is forced to true, so that bars of different series meet at the
// same categories.
void TCustomBarSeries::GenerateRandomPoints(int Count, bool MainValuesOnly) {
  bool explicitX = false;
  if (FParentChart)
    for (TChartSeries* s : *FParentChart->SeriesList())
      if (s != this && ClassCompatible(s) && HasExplicitXValues(s)) explicitX = true;
  TChartSeries::GenerateRandomPoints(Count, explicitX ? MainValuesOnly : true);
}

// ---- Drawing ---------------------------------------------------------------------------

void TCustomBarSeries::PrepareBarCanvas(TColor Color) {
  // Sets the canvas pen and brush for one bar. PaintBarRect reads them back and may change them,
  // so this has to run again before each bar is painted.
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPen(Pen());
  const TColor back = Brush()->Color() == clDefault ? FParentChart->Color() : Brush()->Color();
  FParentChart->ApplyBrushColors(Color, Brush(), back);
}

// Draws the flat rectangle and sees to it that very small bars stay visible. The special cases
// apply only to a solid brush, whose single colour can be given to the pen.
void TCustomBarSeries::PaintBarRect(int Left, int Top, int Right, int Bottom) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (canvas->CanvasBrush()->Style() == bsSolid) {
    TPen* pen = canvas->CanvasPen();
    const TColor fill = canvas->CanvasBrush()->Color();
    // Changes the canvas pen for the current bar; PrepareBarCanvas applies the series' pen again
    // for the next one. A clear pen is made solid, or nothing of the bar would show.
    auto penInFill = [&] {
      pen->SetColor(fill);
      if (pen->Style() == psClear) pen->SetStyle(psSolid);
    };
    // A value equal to the bar's start gives a rectangle without area. The line keeps it visible
    // in the bar's own colour.
    if (Right - Left == 0 || Bottom - Top == 0) {
      penInFill();
      canvas->LineFromTo(Left, Top, Right, Bottom);
    } else if (std::abs(Right - Left) < pen->Width() || std::abs(Bottom - Top) < pen->Width()) {
      // Too thin for its pen: the outline in the fill colour is the bar.
      penInFill();
      canvas->CanvasBrush()->SetStyle(bsClear);
    }
  }
  canvas->Rectangle(Left, Top, Right, Bottom);
}

// Settles the gradient's end colour for one bar. Without Relative it is simply the bar's colour.
// With Relative it lies between the start colour and the bar's colour according to the value's
// share of the range, so low bars show only the beginning of the gradient.
void TCustomBarSeries::SetGradientColors(int Index) {
  if (!FGradient->Relative()) {
    FGradient->SetEndColor(CurrentBarColor);
    return;
  }
  // Without UseYOrigin the smallest value serves as the lower end of the range.
  const double origin = FUseYOrigin ? FYOrigin : FMainList->MinValue();
  const double largest = FMainList->MaxValue();
  // With nothing above the origin every bar takes the full colour.
  double t = largest == origin ? 1 : (MainValueAt(Index) - origin) / (largest - origin);
  // Values below the origin would give a negative share. They are held at 0, the plain start
  // colour, and the mixed channels stay within 0 to 255.
  t = std::clamp(t, 0.0, 1.0);
  const TColorRef a = ColorToRGB(FGradient->StartColor()), b = ColorToRGB(CurrentBarColor);
  // Each channel is mixed on its own: from 255 to 55 with t = 0.25 gives 255 - 50 = 205.
  auto mix = [t](int from, int to) { return from + Nearest(t * (to - from)); };
  FGradient->SetEndColor(static_cast<TColor>(
      RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)))));
}

// Paints the gradient over the face of a shape already drawn, inset so that the outline stays
// visible. The three paths differ in how the bar's face appears on screen: a free quadrilateral in
// non-orthogonal 3D, a shifted rectangle in orthogonal 3D, and the rectangle itself in 2D.
void TCustomBarSeries::PaintGradientBar(int Index, const TRect& R) {
  SetGradientColors(Index);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool pen = Pen()->Visible();
  // A hidden pen counts as width 0, whatever width it has set.
  const int pw = pen ? Pen()->Width() : 0;
  if (FParentChart->View3D()) {
    if (!FParentChart->View3DOptions()->Orthogonal()) {
      TRect r = R;
      if (pen) r = Rect(r.Left + pw, r.Top + pw, r.Right - pw, r.Bottom - pw);
      FGradient->DrawInQuad(canvas, canvas->ProjectRectToQuad(r, StartZ));
      return;
    }
    // With a pen of 3 pixels the rectangle loses 1 pixel at the left and top and 2 at the right
    // and bottom. The 2D path below takes off the full 3 there.
    TRect r = R;
    // The gradient goes inside the outline: the pen covers pw pixels at the
    // right and bottom edges and one at the left and top.
    if (pen) r = Rect(r.Left + 1, r.Top + 1, r.Right - (pw - 1), r.Bottom - (pw - 1));
    FGradient->DrawInRect(canvas, canvas->ProjectRectAtDepth(r, StartZ));
    return;
  }
  TRect r = R;
  if (pen) r = Rect(r.Left + 1, r.Top + 1, r.Right - pw, r.Bottom - pw);
  FGradient->DrawInRect(canvas, r);
}

// Draws the frame inside the outline of CurrentBarRect, after the bar itself has been painted.
void TCustomBarSeries::PaintBevel() {
  const bool is3D = FParentChart->View3D();
  if (is3D && !FParentChart->View3DOptions()->Orthogonal()) return;
  TRect r = CurrentBarRect;
  if (Pen()->Visible()) {
    const int pw = Pen()->Width();
    r = Rect(r.Left + pw, r.Top + pw, r.Right - pw, r.Bottom - pw);
    if (is3D) {
      // One pixel more at the right and bottom in orthogonal 3D, in step with the smaller inset
      // PaintGradientBar uses there.
      ++r.Right;
      ++r.Bottom;
    }
  }
  // A bevel is lit from the top left: a brighter frame there, darker at the
  // bottom right. Not drawn under perspective, where it would not line up.
  FParentChart->PanelCanvas()->DrawFrame3D(r, ColorBrighter(CurrentBarColor, 128), ColorDarker(CurrentBarColor, 64),
                                           FBevelSize);
}

// Starts translucent painting over the screen area the bar will cover. The caller has to hand the
// returned object to EndBlending after painting. The rectangle is normalized because a bar may run
// from its start in either direction.
std::unique_ptr<TGrafBlend> TCustomBarSeries::BeginBarBlending() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TRect r = NormalizeRect(CurrentBarRect);
  if (FParentChart->View3D()) {
    // In 3D the front and back faces project to different places, so the area is the smallest
    // rectangle that holds both. Using the front face alone would cut off the bar's sides.
    const TRect a = NormalizeRect(canvas->ProjectedRectBounds(r, StartZ));
    const TRect b = NormalizeRect(canvas->ProjectedRectBounds(r, EndZ));
    r = Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
             std::max(a.Bottom, b.Bottom));
  }
  return canvas->BeginBlending(r, FTransparency);
}

// Crosses the bar with a line at each axis tick strictly between From and To; a tick exactly on an
// end would fall on the bar's edge. The caller must pass From as the smaller pixel, or no tick
// qualifies.
void TCustomBarSeries::PaintTickLines(int From, int To, TBarStyle Style) {
  TChartAxis* axis = ValueAxis();
  if (!FTickLines->Visible() || !axis) return;
  FParentChart->PanelCanvas()->ApplyPen(FTickLines.get());
  for (int t : axis->TickPositions)
    if (From < t && t < To) PaintTickLine(t, Style);
}

// The room the marks need beyond the bars' ends, or 0 if none are shown. The font is applied first
// because MarksLineHeight measures with the canvas' current font. A size of 13, a callout of 20
// and a visible 1-pixel pen add up to 35. Index is passed on to MarksLineHeight, where its meaning
// depends on the orientation.
int TCustomBarSeries::MarksExtent(int Index) {
  if (PointCount() == 0 || !FMarks->Visible() || !FParentChart) return 0;
  FParentChart->PanelCanvas()->ApplyFont(FMarks->Font());
  int m = MarksLineHeight(Index) + FMarks->Callout()->Length();
  if (FMarks->Pen()->Visible()) m += 2 * FMarks->Pen()->Width();
  return m;
}

// Draws one bar in a fixed order: the colour and the rectangle go into CurrentBarColor and
// CurrentBarRect, which the painting methods read, so both must be set before PaintShape. A colour
// of clNone skips the point altogether.
void TCustomBarSeries::DrawBar(int Index) {
  CurrentBarColor = PointColorAt(Index);
  if (CurrentBarColor == clNone) return;
  ComputeBarRect(Index);
  std::unique_ptr<TGrafBlend> blend;
  if (FTransparency > 0) blend = BeginBarBlending();
  const TRect& r = CurrentBarRect;
  // A bar may run from its start in either direction, so the two ends are sorted here. The shape
  // methods and PaintTickLines rely on the smaller pixel coming first.
  if (FVertical) PaintShape(Index, std::min(r.Top, r.Bottom), std::max(r.Top, r.Bottom));
  else PaintShape(Index, std::min(r.Left, r.Right), std::max(r.Left, r.Right));
  // Blending ends only after the whole bar, with its gradient, bevel and tick lines, is painted;
  // the blend object is given up here.
  if (blend) FParentChart->PanelCanvas()->EndBlending(std::move(blend));
}

// ============================================================================
// TBarSeries

ZV_CLASS_IMPL(TBarSeries, TCustomBarSeries)

void TBarSeries::DeclareProperties(TClassInfo& c) {
  using S = TBarSeries;
  c.Integer<S>("CustomBarWidth", &S::CustomBarWidth, &S::SetCustomBarWidth, 0);
}

TBarSeries::TBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner) {
  FGradient->SetDirection(gdTopBottom);
  YValues()->SetName(GrafMsgBar);
}

// With UseYOrigin off, unstacked bars stand on the vertical axis's end pixel. Without an axis the
// fallback is 0.
int TBarSeries::BarStartPixel(int Index) {
  TChartAxis* v = GetVertAxis();
  return TCustomBarSeries::BarStartPixel(Index, v ? v->EndPixel : 0);
}

// Fills CurrentBarRect: the horizontal extent from the category, the vertical one from the value
// and the bar's start. Top may lie below Bottom for bars that grow downward, and the callers sort
// the two when they need to.
void TBarSeries::ComputeBarRect(int Index) {
  TRect& r = CurrentBarRect;
  r.Left = PointXPixelAt(Index);
  // At 100% the bars fill their slots exactly: each one ends where the next
  // begins (less half the pen), so rounding leaves no gaps between them.
  if (FBarWidthPercent != 100 || FCustomBarSize != 0 || FMultiBar == mbSelfStack) {
    // A custom size, a percentage other than 100 or self-stacking leaves no neighbour to join up
    // with, so the bar simply takes its computed width.
    r.Right = r.Left + BarWidthPixels + 1;
  } else {
    const int w = Pen()->Visible() ? std::max(1, Pen()->Width()) : 0;
    TChartAxis* h = GetHorizAxis();
    // On an inverted axis the neighbour on the right is the previous point, and point 0 has none.
    // On a normal axis it is the next point, and the last one has none. A bar without a neighbour
    // falls back on its own width. With a 1-pixel pen, w / 2 is 0 and the bar ends one pixel past
    // the next one's left edge.
    if (h && h->Inverted()) r.Right = Index == 0 ? r.Left + BarWidthPixels + w : PointXPixelAt(Index - 1);
    else if (Index < PointCount() - 1) r.Right = PointXPixelAt(Index + 1) + 1 - w / 2;
    else r.Right = r.Left + BarWidthPixels + 1 - w / 2;
  }
  r.Top = PointYPixelAt(Index);
  r.Bottom = BarStartPixel(Index);
  if (!Pen()->Visible()) {
    // Without an outline a rectangle's fill stops a pixel short on the right
    // and bottom: the box is widened to cover the same pixels as with a pen.
    if (r.Top > r.Bottom) ++r.Top;
    else ++r.Bottom;
    ++r.Right;
  }
}

// Paints one bar between its sorted ends. The canvas is prepared first, then the shape is drawn in
// 3D or flat, then the gradient or bevel goes over it and the tick lines come last so that they
// stay on top. BarContainsPoint has to match the shapes drawn here.
void TBarSeries::PaintBarShape(int Index, int Top, int Bottom) {
  PrepareBarCanvas(CurrentBarColor);
  const TBarStyle style = BarStyleAt(Index);
  // A style from an OnGetBarStyle handler beyond the last known one draws nothing.
  if (style > bsInvCone) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // t is the upper end whichever way the bar grows. The inverted styles are made by passing b and
  // t in exchanged places to the same canvas call.
  const int L = CurrentBarRect.Left, R = CurrentBarRect.Right, t = Top, b = Bottom, xm = (L + R) / 2;
  const int z0 = StartZ, zm = MiddleZ, z1 = EndZ;
  const TPoint diamond[4] = {Point(xm, t), Point(R, (t + b) / 2), Point(xm, b), Point(L, (t + b) / 2)};
  const int head = R - L;
  if (FParentChart->View3D()) {
    switch (style) {
      case bsPyramid: canvas->Pyramid(true, L, t, R, b, z0, z1, FDark3D); break;
      case bsInvPyramid: canvas->Pyramid(true, L, b, R, t, z0, z1, FDark3D); break;
      case bsCilinder: canvas->Cylinder(true, L, t, R, b, z0, z1, FDark3D); break;
      // The ellipse, the arrows and the diamond have no depth of their own; they are drawn flat at
      // the middle of the bar's depth.
      case bsEllipse: canvas->EllipseWithZ(L, t, R, b, zm); break;
      case bsArrow: canvas->DefaultArrow(true, Point(xm, b), Point(xm, t), head, head / 2, zm); break;
      case bsInvArrow: canvas->DefaultArrow(true, Point(xm, t), Point(xm, b), head, head / 2, zm); break;
      case bsCone: canvas->Cone(true, L, t, R, b, z0, z1, FDark3D, ConeTopPercent()); break;
      case bsInvCone: canvas->Cone(true, L, b, R, t, z0, z1, FDark3D, ConeTopPercent()); break;
      case bsSlantCube: {
        // The braces of this case end the guard's life right after the cylinder, so later round
        // bars get their usual side count back.
        TSideCount four(4);
        canvas->Cylinder(true, L, t, R, b, z0, z1, FDark3D);
        break;
      }
      case bsDiamond: canvas->PolygonWithZ(diamond, zm); break;
      // Rectangle, gradient and bevel all start as a cube; the last two are finished by the
      // overlay after the switch.
      default: canvas->Cube(L, R, t, b, z0, z1, FDark3D); break;
    }
  } else {
    switch (style) {
      case bsPyramid:
      // Seen flat, a cone and a pyramid have the same outline, a triangle with its point at the
      // top.
      case bsCone: {
        const TPoint p[3] = {Point(L, b), Point(xm, t), Point(R, b)};
        canvas->Polygon(p);
        break;
      }
      case bsInvPyramid:
      case bsInvCone: {
        const TPoint p[3] = {Point(L, t), Point(xm, b), Point(R, t)};
        canvas->Polygon(p);
        break;
      }
      case bsEllipse: canvas->Ellipse(L, t, R, b); break;
      case bsArrow: canvas->DefaultArrow(true, Point(xm, b), Point(xm, t), head, head / 2, zm); break;
      case bsInvArrow: canvas->DefaultArrow(true, Point(xm, t), Point(xm, b), head, head / 2, zm); break;
      // Seen from the front, the turned cube shows an edge down its middle, which the vertical
      // line stands for.
      case bsSlantCube:
        PaintBarRect(L, t, R, b);
        canvas->VerticalLine(xm, t, b);
        break;
      case bsDiamond: canvas->Polygon(diamond); break;
      default: PaintBarRect(L, t, R, b); break;
    }
  }
  if (style == bsRectGradient) PaintGradientBar(Index, Rect(L, t, R, b));
  else if (style == bsBevel) PaintBevel();
  PaintTickLines(t, b, style);
}

// Draws one tick line across the front of a box and, in 3D, carries it on along the side face that
// can be seen.
void TBarSeries::PaintTickLine(int Y, TBarStyle Style) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int L = CurrentBarRect.Left, R = CurrentBarRect.Right;
  const int t = std::min(CurrentBarRect.Top, CurrentBarRect.Bottom),
            b = std::max(CurrentBarRect.Top, CurrentBarRect.Bottom);
  if (IsBoxStyle(Style)) {
    canvas->HorizontalLine3D(L, R, Y, StartZ);
    if (FParentChart->View3D()) {
      auto p = [&](int x, int y, int z) { return canvas->ProjectXYZ(x, y, z); };
      // The right side is tried first. The left side's corners are listed in the same order
      // although it faces the other way, so the test is reversed for it. At most one of the two
      // sides gets a line.
      if (!PointsFaceAway(p(R, b, StartZ), p(R, b, EndZ), p(R, t, EndZ))) canvas->DepthLine3D(R, Y, StartZ, EndZ);
      else if (PointsFaceAway(p(L, b, StartZ), p(L, b, EndZ), p(L, t, EndZ))) canvas->DepthLine3D(L, Y, StartZ, EndZ);
    }
  } else if (Style == bsArrow) {
    // Only the middle half of the width is crossed: for a bar from 0 to 40 the line runs from 10
    // to 30.
    canvas->HorizontalLine3D(L + (R - L) / 4, R - (R - L) / 4, Y, MiddleZ);
  }
}

// Moves the default position of the mark off the end of the bar and then lets the base draw it.
// Pixel Y grows downward, so a start above the arrow's origin means that the bar grows down.
void TBarSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  TMarksCallout* c = FMarks->Callout();
  const int h = BarWidthPixels / 2;
  // The mark stands its callout's length and distance off the bar's end,
  // centred over the bar (half its width to the right of its left edge).
  int l = c->Length() + c->Distance();
  if (BarStartPixel(Index) < Position.ArrowFrom.Y) {
    // A bar growing downward: the mark goes below its end.
    Position.ArrowFrom.Y += c->Distance();
    // The mark's own height is added because LeftTop is its upper corner. With a callout of 20, no
    // distance and a height of 15, a mark above moves up by 20 and one below moves down by 35.
    l = -l - Position.Height;
  } else {
    Position.ArrowFrom.Y -= c->Distance();
  }
  Position.LeftTop.X += h;
  Position.LeftTop.Y -= l;
  Position.ArrowTo.X += h;
  Position.ArrowTo.Y -= l;
  Position.ArrowFrom.X += h;
  // Has to come after all the shifts, since it works on the final position, and before the base
  // call that draws it.
  if (FAutoMarkPosition) FMarks->AvoidOverlap(FirstVisible, Index, Position);
  TChartSeries::DrawPointMark(Index, Text, Position);
}

void TBarSeries::GetHorizMargins(int& Left, int& Right) {
  TChartSeries::GetHorizMargins(Left, Right);
  WidenCategoryMargins(Left, Right);
}

// Makes room for marks above and below. The side below the origin gets it only if some value lies
// under the origin; the side above gets it unless every value is at or below it. With the origin
// at 0 and values from -3 to 5, both sides are widened. An inverted axis exchanges the sides.
void TBarSeries::GetVertMargins(int& Top, int& Bottom) {
  TChartSeries::GetVertMargins(Top, Bottom);
  const int m = MarksExtent(0);
  if (m <= 0) return;
  const bool inverted = GetVertAxis() && GetVertAxis()->Inverted();
  if (FUseYOrigin && YValues()->MinValue() < FYOrigin) (inverted ? Top : Bottom) += m + 1;
  if (!(FUseYOrigin && YValues()->MaxValue() <= FYOrigin)) (inverted ? Bottom : Top) += m + 1;
}

// Marks of vertical bars are stacked on their ends, so one line's height is what counts and the
// index plays no part. MarksExtent applies the font beforehand.
int TBarSeries::MarksLineHeight(int) { return FParentChart ? FParentChart->PanelCanvas()->FontHeight() : 0; }

// Tests a screen point against one bar. In 2D the point can be compared with the bar's sides at
// once; in 3D it must first be brought back to the plane of the front face.
bool TBarSeries::BarContainsPoint(int Index, TPoint P) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  const int l = PointXPixelAt(Index), w = BarWidthPixels;
  if (!is3D && (P.X < l || P.X > l + w)) return false;
  int t = PointYPixelAt(Index), b = BarStartPixel(Index);
  if (t > b) std::swap(t, b);
  const TBarStyle style = BarStyleAt(Index);
  // Exchanges point and base so that one triangle test serves both the upright and the inverted
  // styles.
  if (style == bsInvPyramid || style == bsInvCone) std::swap(t, b);
  if (style == bsPyramid || style == bsCone || style == bsInvPyramid || style == bsInvCone) {
    // Inverted styles swapped t and b above, so the triangle's apex is at t.
    if (!is3D) return PointInsideUprightTriangle(P, l, l + w, b, t);
    // In 3D the triangle is projected to the screen and compared with the point as it came in, so
    // this must stay ahead of UnprojectPoint, which changes P. The tip lies at the middle depth
    // and the base corners at the front.
    const TPoint tri[3] = {canvas->ProjectXYZ(l, b, StartZ), canvas->ProjectXYZ(l + w / 2, t, MiddleZ),
                           canvas->ProjectXYZ(l + w, b, StartZ)};
    return PointInsidePolygon(P, tri, 2);
  }
  if (is3D) {
    // P now holds coordinates in the plane of the front face, so the check of the sides skipped
    // above for 3D can be made.
    canvas->UnprojectPoint(P.X, P.Y, StartZ);
    if (P.X < l || P.X > l + w) return false;
  }
  if (style == bsEllipse) return PointInsideEllipse(P, l, t, l + w, b);
  // The remaining styles, arrows and diamonds included, are tested as the rectangle around them.
  return t <= P.Y && P.Y <= b;
}

// For stacked and self-stacked bars the direction follows the value's side of the origin, and an
// inverted axis flips it: a value at or above the origin gives true on a normal axis and false on
// an inverted one. Under mbStacked100 only the axis counts.
bool TBarSeries::DrawForwardAt(int Index) {
  const bool inverted = GetVertAxis() && GetVertAxis()->Inverted();
  switch (FMultiBar) {
    case mbStacked:
    case mbSelfStack: return (MainValueAt(Index) >= FYOrigin) != inverted;
    case mbStacked100: return !inverted;
    default: return TCustomBarSeries::DrawForwardAt(Index);
  }
}

// Under mbSideAll every point has a slot of its own, so the series do not share a place in depth.
bool TBarSeries::SharesZOrder() { return FMultiBar == mbSideAll ? false : TCustomBarSeries::SharesZOrder(); }

// ============================================================================
// THorizBarSeries

ZV_CLASS_IMPL(THorizBarSeries, TCustomBarSeries)

void THorizBarSeries::DeclareProperties(TClassInfo& c) {
  using S = THorizBarSeries;
  c.Integer<S>("CustomBarHeight", &S::CustomBarHeight, &S::SetCustomBarHeight, 0);
}

// In a horizontal series the X list holds the bar values and the Y list the categories. The
// ordering therefore moves to Y, and X stays unsorted so that the values keep their points.
// DirectionDefault changes along with the direction, so the left-to-right gradient is not counted
// as a stored change.
THorizBarSeries::THorizBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner) {
  SetHorizontalOrientation();
  XValues()->SetOrder(loNone);
  YValues()->SetOrder(loAscending);
  FGradient->SetDirection(gdLeftRight);
  FGradient->DirectionDefault = gdLeftRight;
  XValues()->SetName(GrafMsgBar);
}

// With UseYOrigin off, unstacked bars begin at the horizontal axis's start pixel, or at 0 without
// an axis.
int THorizBarSeries::BarStartPixel(int Index) {
  TChartAxis* h = GetHorizAxis();
  return TCustomBarSeries::BarStartPixel(Index, h ? h->StartPixel : 0);
}

// The horizontal form of TBarSeries::ComputeBarRect: the category gives Top and Bottom, the value
// and the start give Right and Left. Left may exceed Right when the bar grows to the left.
void THorizBarSeries::ComputeBarRect(int Index) {
  TRect& r = CurrentBarRect;
  r.Top = PointYPixelAt(Index);
  if (FBarWidthPercent != 100 || FCustomBarSize != 0 || FMultiBar == mbSelfStack) {
    r.Bottom = r.Top + BarWidthPixels - 1;
  } else {
    const int w = Pen()->Visible() ? Pen()->Width() : 0;
    TChartAxis* v = GetVertAxis();
    // Pixels grow downward while a normal vertical axis grows upward, so the neighbour below is
    // the previous point; on an inverted axis it is the next one. The bar at the lower end has no
    // neighbour and uses its own width.
    if (v && v->Inverted()) r.Bottom = Index < PointCount() - 1 ? PointYPixelAt(Index + 1) : r.Top + BarWidthPixels - w;
    else r.Bottom = Index == 0 ? r.Top + BarWidthPixels - w : PointYPixelAt(Index - 1);
  }
  r.Right = PointXPixelAt(Index);
  r.Left = BarStartPixel(Index);
  if (!Pen()->Visible()) {
    // Without a pen the extra pixel depends on which way the bar runs, as Left and Right are not
    // sorted here.
    if (r.Left < r.Right) {
      ++r.Right;
    } else {
      ++r.Left;
      --r.Right;
    }
    ++r.Bottom;
  }
}

// The same steps as in TBarSeries::PaintBarShape with the axes exchanged; the first argument false
// lays pyramids, cylinders and cones on their side. The arrows get their direction from the order
// of their two points.
void THorizBarSeries::PaintBarShape(int Index, int Left, int Right) {
  PrepareBarCanvas(CurrentBarColor);
  const TBarStyle style = BarStyleAt(Index);
  if (style > bsInvCone) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The small letters are the sorted ends along the value axis, the capitals the bar's edges
  // across it.
  const int l = Left, r = Right, T = CurrentBarRect.Top, B = CurrentBarRect.Bottom, ym = (T + B) / 2, xm = (l + r) / 2;
  const int z0 = StartZ, zm = MiddleZ, z1 = EndZ;
  const TPoint diamond[4] = {Point(l, ym), Point(xm, T), Point(r, ym), Point(xm, B)};
  const int head = B - T;
  if (FParentChart->View3D()) {
    switch (style) {
      case bsPyramid: canvas->Pyramid(false, l, T, r, B, z0, z1, FDark3D); break;
      case bsInvPyramid: canvas->Pyramid(false, r, T, l, B, z0, z1, FDark3D); break;
      case bsCilinder: canvas->Cylinder(false, l, T, r, B, z0, z1, FDark3D); break;
      case bsEllipse: canvas->EllipseWithZ(l, T, r, B, zm); break;
      case bsArrow: canvas->DefaultArrow(true, Point(l, ym), Point(r, ym), head, head / 2, zm); break;
      case bsInvArrow: canvas->DefaultArrow(true, Point(r, ym), Point(l, ym), head, head / 2, zm); break;
      case bsCone: canvas->Cone(false, l, T, r, B, z0, z1, FDark3D, ConeTopPercent()); break;
      case bsInvCone: canvas->Cone(false, r, T, l, B, z0, z1, FDark3D, ConeTopPercent()); break;
      case bsSlantCube: {
        // The changed side count is limited to this case by its braces, as in the vertical series.
        TSideCount four(4);
        canvas->Cylinder(false, l, T, r, B, z0, z1, FDark3D);
        break;
      }
      case bsDiamond: canvas->PolygonWithZ(diamond, zm); break;
      default: canvas->Cube(l, r, T, B, z0, z1, FDark3D); break;
    }
  } else {
    switch (style) {
      case bsPyramid:
      case bsCone: {
        const TPoint p[3] = {Point(l, T), Point(r, ym), Point(l, B)};
        canvas->Polygon(p);
        break;
      }
      case bsInvPyramid:
      case bsInvCone: {
        const TPoint p[3] = {Point(r, T), Point(l, ym), Point(r, B)};
        canvas->Polygon(p);
        break;
      }
      case bsEllipse: canvas->Ellipse(l, T, r, B); break;
      case bsArrow: canvas->DefaultArrow(true, Point(l, ym), Point(r, ym), head, head / 2, zm); break;
      case bsInvArrow: canvas->DefaultArrow(true, Point(r, ym), Point(l, ym), head, head / 2, zm); break;
      case bsSlantCube:
        PaintBarRect(l, T, r, B);
        canvas->HorizontalLine(l, r, ym);
        break;
      case bsDiamond: canvas->Polygon(diamond); break;
      default: PaintBarRect(l, T, r, B); break;
    }
  }
  if (style == bsRectGradient) PaintGradientBar(Index, Rect(l, T, r, B));
  else if (style == bsBevel) PaintBevel();
  PaintTickLines(l, r, style);
}

// Crosses the front of a box from top to bottom and, in 3D, carries the line on along the top
// face, or along the bottom face if the top one is turned away.
void THorizBarSeries::PaintTickLine(int X, TBarStyle Style) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int T = CurrentBarRect.Top, B = CurrentBarRect.Bottom;
  const int l = std::min(CurrentBarRect.Left, CurrentBarRect.Right),
            r = std::max(CurrentBarRect.Left, CurrentBarRect.Right);
  if (IsBoxStyle(Style)) {
    canvas->VerticalLine3D(X, T, B, StartZ);
    if (FParentChart->View3D()) {
      auto p = [&](int x, int y, int z) { return canvas->ProjectXYZ(x, y, z); };
      if (!PointsFaceAway(p(l, T, StartZ), p(l, T, EndZ), p(r, T, EndZ))) canvas->DepthLine3D(X, T, StartZ, EndZ);
      else if (PointsFaceAway(p(l, B, StartZ), p(l, B, EndZ), p(r, B, EndZ))) canvas->DepthLine3D(X, B, StartZ, EndZ);
    }
  } else if (Style == bsArrow) {
    canvas->VerticalLine3D(X, T + (B - T) / 4, B - (B - T) / 4, MiddleZ);
  }
}

// Moves the mark off the bar's end sideways and centres it on the bar's thickness. A start to the
// right of the arrow's origin means that the bar grows to the left.
void THorizBarSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  TMarksCallout* c = FMarks->Callout();
  const int h = BarWidthPixels / 2;
  int l = c->Length() + c->Distance();
  const bool toLeft = Position.ArrowFrom.X < BarStartPixel(Index);
  // To the left the mark's own width has to be cleared too: a callout of 20 without distance and a
  // width of 30 give -50.
  if (toLeft) l = -l - Position.Width;
  Position.LeftTop.X += l + Position.Width / 2;
  Position.LeftTop.Y += h + Position.Height / 2;
  Position.ArrowTo.X += l;
  Position.ArrowTo.Y += h;
  Position.ArrowFrom.Y += h;
  Position.ArrowFrom.X += toLeft ? -c->Distance() : c->Distance();
  TChartSeries::DrawPointMark(Index, Text, Position);
}

// The categories run along the vertical axis here, so the room for bar thickness goes to the top
// and bottom.
void THorizBarSeries::GetVertMargins(int& Top, int& Bottom) {
  TChartSeries::GetVertMargins(Top, Bottom);
  WidenCategoryMargins(Top, Bottom);
}

void THorizBarSeries::GetHorizMargins(int& Left, int& Right) {
  TChartSeries::GetHorizMargins(Left, Right);
  // The index -1 asks MarksLineHeight for the widest visible mark, because one margin has to serve
  // all the bars.
  int m = MarksExtent(-1);
  if (m > 0) ++m;
  const bool inverted = GetHorizAxis() && GetHorizAxis()->Inverted();
  if (FUseYOrigin && XValues()->MinValue() < FYOrigin) Left += m;
  if (!(FUseYOrigin && XValues()->MaxValue() <= FYOrigin)) (inverted ? Left : Right) += m;
}

// Marks stand beside horizontal bars, so the size that matters along the value axis is the text's
// width, not its height.
int THorizBarSeries::MarksLineHeight(int Index) {
  if (!FParentChart) return 0;
  if (Index == -1) return WidestVisibleMark();
  return FParentChart->PanelCanvas()->TextWidth(BuildMarkText(Index));
}

// Follows TBarSeries::BarContainsPoint with the axes exchanged: the 2D check is on the bar's
// thickness, and the tip of a triangle lies at r, which the swap for inverted styles moves to the
// left end.
bool THorizBarSeries::BarContainsPoint(int Index, TPoint P) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  const int t = PointYPixelAt(Index), w = BarWidthPixels;
  if (!is3D && (P.Y < t || P.Y > t + w)) return false;
  int r = PointXPixelAt(Index), l = BarStartPixel(Index);
  if (l > r) std::swap(l, r);
  const TBarStyle style = BarStyleAt(Index);
  if (style == bsInvPyramid || style == bsInvCone) std::swap(l, r);
  if (style == bsPyramid || style == bsCone || style == bsInvPyramid || style == bsInvCone) {
    if (!is3D) return PointInsideSidewaysTriangle(P, t, t + w, l, r);
    // Compared in screen coordinates, so it has to come before UnprojectPoint changes P.
    const TPoint tri[3] = {canvas->ProjectXYZ(l, t, StartZ), canvas->ProjectXYZ(r, t + w / 2, MiddleZ),
                           canvas->ProjectXYZ(l, t + w, StartZ)};
    return PointInsidePolygon(P, tri, 2);
  }
  if (is3D) {
    canvas->UnprojectPoint(P.X, P.Y, StartZ);
    if (P.Y < t || P.Y > t + w) return false;
  }
  if (style == bsEllipse) return PointInsideEllipse(P, l, t, r, t + w);
  return l <= P.X && P.X <= r;
}

// Side-by-side modes give false whatever the value or axis. Stacked and self-stacked bars go by
// the sign of the value, measured from 0, and by the axis direction; mbStacked100 goes by the axis
// alone.
bool THorizBarSeries::DrawForwardAt(int Index) {
  const bool inverted = GetHorizAxis() && GetHorizAxis()->Inverted();
  switch (FMultiBar) {
    case mbNone: return TCustomBarSeries::DrawForwardAt(Index);
    case mbSide:
    case mbSideAll: return false;
    case mbStacked:
    case mbSelfStack: return (MainValueAt(Index) >= 0) != inverted;
    default: return !inverted;
  }
}
