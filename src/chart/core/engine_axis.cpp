// The axis object and its scale: range (automatic, logarithmic, inverted),
// placement on the chart rectangle, and the conversions between values and
// pixels everything else relies on.
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Rounds to the nearest integer, halves to even (the rounding mode in force),
// within the pixel limit: a stored position far out stays a pixel.
inline int RoundPixel(double v) { return ClampAxisPixel(v); }

// Gives null both for a missing collection and for one whose owner is not an axis panel, so
// callers test a single result.
TCustomAxisPanel* ChartOf(TCollection* Collection) {
  return Collection ? dynamic_cast<TCustomAxisPanel*>(Collection->GetOwner()) : nullptr;
}

// A custom axis joins the collection; the six standard axes stay outside it.
TCollection* CollectionToJoin(TCollection* Collection) {
  // While the chart's axes list holds fewer than six entries the answer is null, so an axis built
  // then gets no collection. Init still adds it to the axes list, which is how the standard axes
  // are reached.
  TCustomAxisPanel* chart = ChartOf(Collection);
  return chart && chart->AxesList() && chart->AxesList()->Count() >= 6 ? Collection : nullptr;
}

// Shared body of the plain setters. The comparison comes first so that storing an equal value asks
// for no repaint, and an axis without a chart still keeps its value.
template <class T>
void StoreAndRepaint(TCustomAxisPanel* Chart, T& Field, T Value) {
  if (Field == Value) return;
  Field = Value;
  if (Chart) Chart->Invalidate();
}

}  // namespace

// ---- Title and pen ---------------------------------------------------------------------------

ZV_CLASS_IMPL(TChartAxisTitle, TGrafCustomShape)

void TChartAxisTitle::DeclareProperties(TClassInfo& c) {
  using T = TChartAxisTitle;
  // The stored test compares with the title's own DefaultAngle rather than a constant, because
  // titles may start at different angles.
  c.Integer<T>("Angle", &T::Angle, &T::SetAngle).WithStored([](TObject* o) {
    auto* t = static_cast<T*>(o);
    return t->Angle() != t->DefaultAngle;
  });
  c.String<T>("Caption", &T::Caption, &T::SetCaption);
  c.Object<T, TGrafFont>("Font", &T::Font, &T::SetFont);
  c.Boolean<T>("Visible", &T::Visible, &T::SetVisible, true);
}

TChartAxisTitle::TChartAxisTitle(TCustomGrafPanel* Panel) : TGrafCustomShape(Panel) {}

// Brings any angle into 0 to 359. The remainder of a negative number is negative in C++, hence the
// added 360: -90 gives -90, then 270, and 450 gives 90.
void TChartAxisTitle::SetAngle(int Value) {
  const int v = ((Value % 360) + 360) % 360;
  if (ParentPanel()) ParentPanel()->ChangeInteger(FAngle, v);
  else FAngle = v;
}

void TChartAxisTitle::SetCaption(const std::string& Value) {
  if (ParentPanel()) ParentPanel()->ChangeString(FCaption, Value);
  else FCaption = Value;
}

// A source of another class contributes only what the base Assign takes from it; the angle and
// caption then stay as they were.
void TChartAxisTitle::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TChartAxisTitle*>(Source)) {
    FAngle = other->FAngle;
    FCaption = other->FCaption;
  }
  TGrafCustomShape::Assign(Source);
}

TChartAxisPen::TChartAxisPen(TNotifyEvent OnChange) : TChartPen(std::move(OnChange)) {
  RegisterEngineAttributeClasses();
  SetWidth(2);
}

// The line mode goes straight into the field, past SetLineMode, so this copy does not itself call
// Changed for it.
void TChartAxisPen::Assign(const TGraphicsObject* Source) {
  if (auto* other = dynamic_cast<const TChartAxisPen*>(Source)) FLineMode = other->FLineMode;
  TChartPen::Assign(Source);
}

void TChartAxisPen::SetLineMode(TPenLineMode Value) {
  if (FLineMode == Value) return;
  FLineMode = Value;
  Changed();
}

// ---- The axis ---------------------------------------------------------------------------------

ZV_CLASS_IMPL(TChartAxis, TCollectionItem)

void TChartAxis::DeclareProperties(TClassInfo& c) {
  using A = TChartAxis;
  // A minimum is worth storing only when neither flag is on, because ComputeAutoMinMax overwrites
  // it from the series if either one is. The maximum follows the same rule below.
  auto notAutoMin = [](TObject* o) {
    auto* a = static_cast<A*>(o);
    return !a->Automatic() && !a->AutomaticMinimum();
  };
  auto notAutoMax = [](TObject* o) {
    auto* a = static_cast<A*>(o);
    return !a->Automatic() && !a->AutomaticMaximum();
  };
  // Horizontal and OtherSide are stored only for axes that come after the six standard ones in the
  // chart's list.
  auto custom = [](TObject* o) { return static_cast<A*>(o)->IsCustomAxis(); };
  c.Boolean<A>("Automatic", &A::Automatic, &A::SetAutomatic, true);
  c.Boolean<A>("AutomaticMaximum", &A::AutomaticMaximum, &A::SetAutomaticMaximum, true);
  c.Boolean<A>("AutomaticMinimum", &A::AutomaticMinimum, &A::SetAutomaticMinimum, true);
  c.Object<A, TChartPen>("Axis", &A::Axis, &A::SetAxis);
  c.String<A>("AxisValuesFormat", &A::AxisValuesFormat, &A::SetAxisValuesFormat).WithStored([](TObject* o) {
    return static_cast<A*>(o)->AxisValuesFormat() != GrafMsgDefaultValueFormat;
  });
  c.String<A>("DateTimeFormat", &A::DateTimeFormat, &A::SetDateTimeFormat);
  c.Float<A>("EndPosition", ftDouble, &A::EndPosition, &A::SetEndPosition, 100.0L);
  c.Boolean<A>("ExactDateTime", &A::ExactDateTime, &A::SetExactDateTime, true);
  c.Object<A, TChartPen>("Grid", &A::Grid, &A::SetGrid);
  c.Boolean<A>("GridCentered", &A::GridCentered, &A::SetGridCentered, false);
  c.Boolean<A>("Horizontal", &A::Horizontal, &A::SetHorizontal, false).WithStored(custom);
  c.Float<A>("Increment", ftDouble, &A::Increment, &A::SetIncrement);
  c.Boolean<A>("Inverted", &A::Inverted, &A::SetInverted, false);
  c.Boolean<A>("Labels", &A::Labels, &A::SetLabels, true);
  c.Enum<A>("LabelsAlign", AxisLabelAlignEnumInfo(), &A::LabelsAlign, &A::SetLabelsAlign, alDefault);
  c.Boolean<A>("LabelsAlternate", &A::LabelsAlternate, &A::SetLabelsAlternate, false);
  c.Integer<A>("LabelsAngle", &A::LabelsAngle, &A::SetLabelsAngle, 0);
  c.Boolean<A>("LabelsExponent", &A::LabelsExponent, &A::SetLabelsExponent, false);
  c.Object<A, TGrafFont>("LabelsFont", &A::LabelsFont, &A::SetLabelsFont);
  c.Boolean<A>("LabelsMultiLine", &A::LabelsMultiLine, &A::SetLabelsMultiLine, false);
  c.Boolean<A>("LabelsOnAxis", &A::LabelsOnAxis, &A::SetLabelsOnAxis, true);
  c.Integer<A>("LabelsSeparation", &A::LabelsSeparation, &A::SetLabelsSeparation, 10);
  c.Integer<A>("LabelsSize", &A::LabelsSize, &A::SetLabelsSize, 0);
  c.Enum<A>("LabelStyle", AxisLabelStyleEnumInfo(), &A::LabelStyle, &A::SetLabelStyle, talAuto);
  c.Boolean<A>("Logarithmic", &A::Logarithmic, &A::SetLogarithmic, false);
  c.Float<A>("LogarithmicBase", ftDouble, &A::LogarithmicBase, &A::SetLogarithmicBase, 10.0L);
  c.Float<A>("Maximum", ftDouble, &A::Maximum, &A::SetMaximum).WithStored(notAutoMax);
  c.Integer<A>("MaximumOffset", &A::MaximumOffset, &A::SetMaximumOffset, 0);
  c.Float<A>("Minimum", ftDouble, &A::Minimum, &A::SetMinimum).WithStored(notAutoMin);
  c.Integer<A>("MinimumOffset", &A::MinimumOffset, &A::SetMinimumOffset, 0);
  c.Object<A, TChartPen>("MinorGrid", &A::MinorGrid, &A::SetMinorGrid);
  c.Integer<A>("MinorTickCount", &A::MinorTickCount, &A::SetMinorTickCount, 3);
  c.Integer<A>("MinorTickLength", &A::MinorTickLength, &A::SetMinorTickLength, 2);
  c.Object<A, TChartPen>("MinorTicks", &A::MinorTicks, &A::SetMinorTicks);
  c.Boolean<A>("OtherSide", &A::OtherSide, &A::SetOtherSide, false).WithStored(custom);
  c.Float<A>("PositionPercent", ftDouble, &A::PositionPercent, &A::SetPositionPercent, 0.0L);
  c.Enum<A>("PositionUnits", GrafUnitsEnumInfo(), &A::PositionUnits, &A::SetPositionUnits, muPercent);
  c.Boolean<A>("RoundFirstLabel", &A::RoundFirstLabel, &A::SetRoundFirstLabel, true);
  c.Float<A>("StartPosition", ftDouble, &A::StartPosition, &A::SetStartPosition, 0.0L);
  c.Integer<A>("TickInnerLength", &A::TickInnerLength, &A::SetTickInnerLength, 0);
  c.Integer<A>("TickLength", &A::TickLength, &A::SetTickLength, 4);
  c.Boolean<A>("TickOnLabelsOnly", &A::TickOnLabelsOnly, &A::SetTickOnLabelsOnly, true);
  c.Object<A, TChartPen>("Ticks", &A::Ticks, &A::SetTicks);
  c.Object<A, TChartPen>("TicksInner", &A::TicksInner, &A::SetTicksInner);
  c.Object<A, TChartAxisTitle>("Title", &A::Title, &A::SetTitle);
  c.Integer<A>("TitleSize", &A::TitleSize, &A::SetTitleSize, 0);
  c.Boolean<A>("Visible", &A::Visible, &A::SetVisible, true);
  // The value left unstored depends on the side: 100 on the other side, otherwise anything up to
  // 0.011. SetZPosition turns 0 into 0.01, so the test leaves a little room above that: 0.01 is
  // skipped, 5 is stored. A depth axis never stores it.
  c.Float<A>("ZPosition", ftDouble, &A::ZPosition, &A::SetZPosition).WithStored([](TObject* o) {
    auto* a = static_cast<A*>(o);
    if (a->IsDepthAxis()) return false;
    if (a->OtherSide()) return a->ZPosition() != 100;
    return a->ZPosition() > 0.011;
  });
  c.Method<A, TAxisDrawLabelEvent>(
      "OnDrawLabel", [](A* a) { return a->OnDrawLabel; },
      [](A* a, const TAxisDrawLabelEvent& e) { a->OnDrawLabel = e; });
}

TChartAxis::TChartAxis(TCollection* Collection) : TCollectionItem(CollectionToJoin(Collection)) {
  Init(ChartOf(Collection));
}

// The unnamed bool only tells this constructor apart from the other one. The axis belongs to no
// collection but still enters the chart's axes list through Init.
TChartAxis::TChartAxis(TCustomAxisPanel* Chart, bool) : TCollectionItem(nullptr) { Init(Chart); }

// Common part of both constructors. The order matters: the parent is set before the mapping is
// chosen, which reads the chart's FastCalc, and the axis joins the list last, when its pens, title
// and label items exist.
void TChartAxis::Init(TCustomAxisPanel* Chart) {
  EngineUnitStartup();
  FParentChart = Chart;
  ChooseMappingFunctions();
  LabelSeries = std::make_unique<TCustomSeriesList>(Chart);
  FLabelItems = std::make_unique<TAxisItems>(this);
  TNotifyEvent change;
  // The pens keep this callback with a bare pointer to the chart, so the chart has to outlive
  // them. Without a chart the callback stays empty.
  if (Chart) change = [Chart](TObject* Sender) { Chart->HandleChange(Sender); };
  FAxisPen = std::make_unique<TChartAxisPen>(change);
  FTitle = std::make_unique<TChartAxisTitle>(Chart);
  FGrid = std::make_unique<TAxisGridPen>(change);
  FMinorGrid = std::make_unique<TChartHiddenPen>(change);
  FMinorTicks = std::make_unique<TDarkGrayPen>(change);
  FTicks = std::make_unique<TDarkGrayPen>(change);
  FTicksInner = std::make_unique<TDarkGrayPen>(change);
  FAxisValuesFormat = GrafMsgDefaultValueFormat;
  if (Chart && Chart->AxesList()) Chart->AxesList()->Add(this);
}

// Before the axis goes, whatever still points at it is made to let go: series that use it as a
// custom axis, tools attached to it, and axes that have it as master. Otherwise they would keep a
// dangling pointer.
TChartAxis::~TChartAxis() {
  FAxisPen.reset();
  FTitle.reset();
  FLabelItems.reset();
  if (FParentChart) {
    for (TChartSeries* s : *FParentChart->SeriesList()) {
      if (s->CustomHorizAxis() == this) s->SetCustomHorizAxis(nullptr);
      if (s->CustomVertAxis() == this) s->SetCustomVertAxis(nullptr);
    }
    // Tools and axes that lean on this one (the axis page deletes custom axes) let go.
    if (FParentChart->Tools())
      for (TGrafCustomTool* t : *FParentChart->Tools())
        if (auto* axisTool = dynamic_cast<TGrafCustomToolAxis*>(t); axisTool && axisTool->Axis() == this)
          axisTool->ClearAxisReference();
    if (FParentChart->AxesList())
      for (TChartAxis* a : *FParentChart->AxesList())
        if (a != this && a->MasterAxis() == this) a->SetMasterAxis(nullptr);
    // Removal waits until the loop over the same list has ended, so the list does not lose this
    // entry while it is being walked.
    if (FParentChart->AxesList()) FParentChart->AxesList()->Remove(this);
  }
  LabelSeries.reset();
  TickPositions.clear();
}

TCanvas3D* TChartAxis::Canvas() const { return FParentChart ? FParentChart->PanelCanvas() : nullptr; }

// Only asks for a repaint. The working range and pixel scale stay as they are until UpdateMinMax
// or RecalcRange runs.
void TChartAxis::Changed() {
  if (FParentChart) FParentChart->Invalidate();
}

std::string TChartAxis::DisplayName() const {
  if (!FTitle->Caption().empty()) return FTitle->Caption();
  return TCollectionItem::DisplayName();
}

// ---- Setters ------------------------------------------------------------------------------------

void TChartAxis::SetAutomatic(bool Value) {
  StoreAndRepaint(FParentChart, FAutomatic, Value);
  // During loading the two flags for the single ends are properties in their own right, so this
  // one must not overwrite them. At other times it sets both.
  if (!FParentChart || !FParentChart->ComponentState().Contains(csLoading)) {
    FAutomaticMinimum = Value;
    FAutomaticMaximum = Value;
  }
}

// Keeps the combined flag in step: fixing one end switches Automatic off, and it comes back on
// only once both ends are automatic. SetAutomaticMaximum mirrors this.
void TChartAxis::SetAutomaticMinimum(bool Value) {
  StoreAndRepaint(FParentChart, FAutomaticMinimum, Value);
  if (!Value) FAutomatic = false;
  else if (FAutomaticMaximum) FAutomatic = true;
}

void TChartAxis::SetAutomaticMaximum(bool Value) {
  StoreAndRepaint(FParentChart, FAutomaticMaximum, Value);
  if (!Value) FAutomatic = false;
  else if (FAutomaticMinimum) FAutomatic = true;
}

namespace {
// While a chart is being read its properties arrive one by one, so a new minimum may briefly lie
// above the old maximum. SetMinimum and SetMaximum skip their order check for that time.
bool ChartIsReading(TCustomAxisPanel* Chart) {
  return Chart && (Chart->ComponentState().Contains(csReading) || Chart->ComponentState().Contains(csLoading));
}
}  // namespace

// Throws before anything is written, so a refused value leaves the old one. Equal ends are
// accepted and give a zero range. The automatic flags are not touched: on a chart with Automatic
// on, the next UpdateMinMax replaces the value.
void TChartAxis::SetMinimum(double Value) {
  if (!ChartIsReading(FParentChart) && Value > FMaximum) throw AxisException(GrafMsgAxisMinimumValueMustBeMaximum);
  if (FParentChart) FParentChart->ChangeDouble(FMinimum, Value);
  else FMinimum = Value;
}

void TChartAxis::SetMaximum(double Value) {
  if (!ChartIsReading(FParentChart) && Value < FMinimum) throw AxisException(GrafMsgAxisMaximumValueMustBeMinimum);
  if (FParentChart) FParentChart->ChangeDouble(FMaximum, Value);
  else FMaximum = Value;
}

// Fixes both ends at once, in either order of arguments, and turns all automatic flags off so that
// UpdateMinMax keeps them.
void TChartAxis::SetRange(double AMin, double AMax) {
  FAutomatic = FAutomaticMinimum = FAutomaticMaximum = false;
  double lo = std::min(AMin, AMax), hi = std::max(AMin, AMax);
  // Keeps a minimum width so that equal ends do not ask for an empty range: 5 and 5 become 5 and
  // 5.0000000001.
  if (hi - lo < 1e-10) hi = lo + 1e-10;
  FMinimum = lo;
  FMaximum = hi;
  Changed();
  // Axes that follow this one as their master take over the new range at once.
  if (FParentChart && FParentChart->CustomAxes()) FParentChart->CustomAxes()->CopyScalesFromMaster(this);
}

// Puts back a saved state exactly as given. Unlike SetRange it neither sorts nor widens the ends,
// and it does not pass the range on to axes that follow this one.
void TChartAxis::RestoreScale(bool Auto, bool AutoMin, bool AutoMax, double AMin, double AMax) {
  FAutomatic = Auto;
  FAutomaticMinimum = AutoMin;
  FAutomaticMaximum = AutoMax;
  FMinimum = AMin;
  FMaximum = AMax;
  Changed();
}

void TChartAxis::SetIncrement(double Value) {
  if (Value < 0) throw AxisException(GrafMsgAxisIncrementMustBe0);
  // The text is thrown away, so the call matters only through a failure it may raise, which would
  // leave the old increment in place.
  if (IsDateTimeAxis) (void)DateTimeToStr(Value);
  if (FParentChart) FParentChart->ChangeDouble(FIncrement, Value);
  else FIncrement = Value;
}

void TChartAxis::SetLogarithmic(bool Value) {
  if (Value == FLogarithmic) return;
  if (Value) {
    if (IsDateTimeAxis || ShowsDateTime()) throw AxisException(GrafMsgDateTimeAxisCannotBeLogarithmic);
    // Automatic ends are brought up to date first, so that the test below looks at the current
    // data and not at an older range.
    UpdateMinMax();
    // Only negative ends are refused. Zero passes, and RecalcRange then uses 0 for its logarithm.
    if (WorkMinimum < 0 || WorkMaximum < 0) throw AxisException(GrafMsgLogarithmicAxisMinAndMaxValuesShouldBe0);
  }
  // The flag has to be set before the two calls below, since both read it: one picks the
  // logarithmic conversions, the other fills the Ln fields, which RecalcRange leaves alone on a
  // linear axis.
  FLogarithmic = Value;
  Changed();
  ChooseMappingFunctions();
  RecalcRange();
}

void TChartAxis::SetLogarithmicBase(double Value) {
  // Written as a negated comparison so that a NaN is refused too. A base of 1 has a zero logarithm
  // and cannot divide a scale into steps. The pixel conversions use natural logarithms, so
  // changing the base moves no point.
  if (!(Value > 0) || Value == 1) throw AxisException(GrafMsgAxisLogarithmicBaseShouldBe1And0);
  if (FParentChart) FParentChart->ChangeDouble(FLogarithmicBase, Value);
  else FLogarithmicBase = Value;
}

void TChartAxis::SetLabelsSeparation(int Value) {
  if (Value < 0) throw AxisException(GrafMsgLabelsSeparationMustBeGreaterThan0);
  StoreAndRepaint(FParentChart, FLabelsSeparation, Value);
}

// StartPixel and EndPixel still belong to the old direction until ComputeEndPixels runs again,
// because the direction decides which side of the chart area they are taken from.
void TChartAxis::SetHorizontal(bool Value) {
  StoreAndRepaint(FParentChart, FHorizontal, Value);
  ChooseMappingFunctions();
}

// The conversion functions read the flag on each call, so they need not be chosen again.
void TChartAxis::SetInverted(bool Value) { StoreAndRepaint(FParentChart, FInverted, Value); }

// A position of exactly 0 is stored as 0.01, and the stored test of the ZPosition property counts
// on that. DepthPixel follows at the next RecalcRange.
void TChartAxis::SetZPosition(double Value) {
  const double v = Value == 0 ? 0.01 : Value;
  if (FParentChart) FParentChart->ChangeDouble(FZPosition, v);
  else FZPosition = v;
}

// Unlike the title's angle, the sign is kept: -90 stays -90, while 450 becomes 90.
void TChartAxis::SetLabelsAngle(int Value) { StoreAndRepaint(FParentChart, FLabelsAngle, Value % 360); }

void TChartAxis::SetMaximumOffset(int Value) { StoreAndRepaint(FParentChart, FMaximumOffset, Value); }
void TChartAxis::SetMinimumOffset(int Value) { StoreAndRepaint(FParentChart, FMinimumOffset, Value); }
void TChartAxis::SetTitleSize(int Value) { StoreAndRepaint(FParentChart, FTitleSize, Value); }
void TChartAxis::SetLabelsAlign(TAxisLabelAlign Value) { StoreAndRepaint(FParentChart, FLabelsAlign, Value); }
void TChartAxis::SetLabelsAlternate(bool Value) { StoreAndRepaint(FParentChart, FLabelsAlternate, Value); }
void TChartAxis::SetLabelsOnAxis(bool Value) { StoreAndRepaint(FParentChart, FLabelsOnAxis, Value); }
void TChartAxis::SetLabelsSize(int Value) { StoreAndRepaint(FParentChart, FLabelsSize, Value); }
void TChartAxis::SetLabelStyle(TAxisLabelStyle Value) { StoreAndRepaint(FParentChart, FLabelStyle, Value); }
void TChartAxis::SetLabelsExponent(bool Value) { StoreAndRepaint(FParentChart, FLabelsExponent, Value); }
void TChartAxis::SetLabelsMultiLine(bool Value) { StoreAndRepaint(FParentChart, FLabelsMultiLine, Value); }
void TChartAxis::SetAxisValuesFormat(const std::string& Value) {
  StoreAndRepaint(FParentChart, FAxisValuesFormat, Value);
}
void TChartAxis::SetDateTimeFormat(const std::string& Value) { StoreAndRepaint(FParentChart, FDateTimeFormat, Value); }
void TChartAxis::SetExactDateTime(bool Value) { StoreAndRepaint(FParentChart, FExactDateTime, Value); }
void TChartAxis::SetRoundFirstLabel(bool Value) { StoreAndRepaint(FParentChart, FRoundFirstLabel, Value); }
void TChartAxis::SetMinorTickCount(int Value) { StoreAndRepaint(FParentChart, FMinorTickCount, Value); }
void TChartAxis::SetMinorTickLength(int Value) { StoreAndRepaint(FParentChart, FMinorTickLength, Value); }
void TChartAxis::SetTickInnerLength(int Value) { StoreAndRepaint(FParentChart, FTickInnerLength, Value); }
void TChartAxis::SetTickLength(int Value) { StoreAndRepaint(FParentChart, FTickLength, Value); }
void TChartAxis::SetTickOnLabelsOnly(bool Value) { StoreAndRepaint(FParentChart, FTickOnLabelsOnly, Value); }
void TChartAxis::SetOtherSide(bool Value) { StoreAndRepaint(FParentChart, FOtherSide, Value); }
void TChartAxis::SetVisible(bool Value) { StoreAndRepaint(FParentChart, FVisible, Value); }
void TChartAxis::SetPositionUnits(TGrafUnits Value) { StoreAndRepaint(FParentChart, FPositionUnits, Value); }

// Start and end are percentages along the chart area. The pixels follow only when ComputeEndPixels
// next runs.
void TChartAxis::SetStartPosition(double Value) {
  if (FParentChart) FParentChart->ChangeDouble(FStartPosition, Value);
  else FStartPosition = Value;
}

void TChartAxis::SetEndPosition(double Value) {
  if (FParentChart) FParentChart->ChangeDouble(FEndPosition, Value);
  else FEndPosition = Value;
}

void TChartAxis::SetPositionPercent(double Value) {
  if (FParentChart) FParentChart->ChangeDouble(FPositionPercent, Value);
  else FPositionPercent = Value;
}

// Visibility and font of the labels live in the format of the label items, not in the axis, so
// these four accessors need FLabelItems, which Init creates.
bool TChartAxis::Labels() const { return FLabelItems->Format()->Visible(); }
void TChartAxis::SetLabels(bool Value) { FLabelItems->Format()->SetVisible(Value); }
TGrafFont* TChartAxis::LabelsFont() const { return FLabelItems->Format()->Font(); }
void TChartAxis::SetLabelsFont(TGrafFont* Value) { FLabelItems->Format()->SetFont(Value); }

// ---- Mapping ------------------------------------------------------------------------------------

void TChartAxis::ChooseMappingFunctions() {
  // The order of the tests is the precedence: a depth axis maps linearly even if its logarithmic
  // flag is set, and FastCalc counts only for a linear axis. The choice is kept in the two
  // pointers, so it must be made again after a change to any of these inputs.
  if (RunsAlongDepth) {
    FPosX = FPosY = &TChartAxis::DepthPos;
  } else if (FLogarithmic) {
    FPosX = &TChartAxis::LogXPos;
    FPosY = &TChartAxis::LogYPos;
  } else if (FParentChart && FParentChart->AxesList() && FParentChart->AxesList()->FastCalc) {
    FPosX = &TChartAxis::FastLinearXPos;
    FPosY = &TChartAxis::FastLinearYPos;
  } else {
    FPosX = &TChartAxis::LinearXPos;
    FPosY = &TChartAxis::LinearYPos;
  }
  // True only for the plain linear mapping. ValuesToPixels and PixelSpanOf rely on it, as their
  // arithmetic does not match the logarithmic, depth or fast versions.
  FLinearMap = FPosX == &TChartAxis::LinearXPos;
}

namespace {
inline int ClampPixel(double p) { return ClampAxisPixel(p); }
inline int ToIntPixel(double d) {
  // A NaN becomes 0 and everything else is limited before the cast, because converting a double
  // that does not fit an int is undefined.
  if (!(d == d)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(d, -2147483647.0, 2147483647.0)));
}
}  // namespace

// Maps a whole array with the same results as ValueToPixel for each value. Pixels must have room
// for Count entries.
void TChartAxis::ValuesToPixels(const double* Values, int Count, int* Pixels) const {
  if (!FLinearMap) {
    for (int i = 0; i < Count; ++i) Pixels[i] = ValueToPixel(Values[i]);
    return;
  }
  // With a zero range PixelsPerUnit is 0, so the formula below would put every value at one end of
  // the axis instead of in its middle.
  if (RangeIsZero) {
    std::fill(Pixels, Pixels + Count, CenterPixel);
    return;
  }
  // ClampAxisPixel of StartPixel + d or EndPixel - d, spelt out for a loop.
  const bool fromEnd = FHorizontal ? FInverted : !FInverted;
  // One formula for both directions. A vertical axis from pixel 0 to 200 with the range 0 to 10
  // has 20 pixels per unit and counts back from its end: 3 gives 200 - 60 = 140. Inverted, it
  // counts from the start and gives 60.
  const double base = fromEnd ? EndPixel : StartPixel, sign = fromEnd ? -1.0 : 1.0;
  const double wmin = WorkMinimum, ppu = PixelsPerUnit, limit = AxisPixelLimit;
  // 1.5 * 2^52: adding and taking it away rounds a double to the nearest
  // integer, ties to even, as nearbyint does in ValueToPixel; the vector and
  // scalar loops below both use it so every pixel comes out the same.
  constexpr double kRound = 6755399441055744.0;
  // Both loops share the index: the paired loop stops when fewer than two values are left, and the
  // scalar one takes over there. Five values make two pairs and one single.
  int i = 0;
#if defined(__SSE2__)
  // Two values at a time, in the same operations as below (a plot maps its
  // whole pattern, every series on both axes, on each paint).
  const __m128d vBase = _mm_set1_pd(base), vSign = _mm_set1_pd(sign), vMin = _mm_set1_pd(wmin), vPpu = _mm_set1_pd(ppu),
                vHi = _mm_set1_pd(limit), vLo = _mm_set1_pd(-limit), vRound = _mm_set1_pd(kRound);
  for (; i + 2 <= Count; i += 2) {
    // The unaligned load lets Values start at any address a double may have.
    __m128d p = _mm_add_pd(vBase, _mm_mul_pd(vSign, _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(Values + i), vMin), vPpu)));
    p = _mm_andnot_pd(_mm_cmpunord_pd(p, p), p);  // NaN: 0
    // A NaN must be gone by now: _mm_max_pd returns its second operand for one, which would yield
    // the lower limit instead of 0. The limits also keep the sum on the next line in the range
    // where the rounding works.
    p = _mm_min_pd(_mm_max_pd(p, vLo), vHi);
    p = _mm_sub_pd(_mm_add_pd(p, vRound), vRound);
    // The conversion leaves two 32-bit integers in the lower half of the register, and this store
    // writes just those eight bytes.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Pixels + i), _mm_cvttpd_epi32(p));
  }
#endif
  for (; i < Count; ++i) {
    // base - d equals base + (-d) exactly, so one expression serves both ends.
    double p = base + sign * ((Values[i] - wmin) * ppu);
    p = p == p ? p : 0.0;
    p = p < -limit ? -limit : (p > limit ? limit : p);
    // With the sum rounded to a whole number, 2.5 gives 2 and 3.5 gives 4. The parentheses matter:
    // in a build that may regroup floating-point sums the two steps would cancel out.
    Pixels[i] = static_cast<int>((p + kRound) - kRound);
  }
}

// Finds the lowest and highest pixel of an array by mapping only its smallest and largest value.
// It returns false, with Lo and Hi untouched, when the mapping is not plain linear, the array is
// empty or a NaN occurs.
bool TChartAxis::PixelSpanOf(const double* Values, int Count, int& Lo, int& Hi) const {
  if (!FLinearMap || Count <= 0) return false;
  // The linear scale maps a larger value to a pixel on the same side every
  // time (rounding and the clamp keep the order), so the extremes of the
  // values give the extremes of the pixels; a NaN (pixel 0) would not.
  double lo = Values[0], hi = Values[0];
  int i = 0;
  bool nan = false;
#if defined(__SSE2__)
  // Eight values are needed to fill the four starting pairs. Shorter arrays go through the scalar
  // loop alone, from index 0.
  if (Count >= 8) {
    // Four pairs of extremes kept apart, so that the comparisons of one
    // pass do not wait for each other; a NaN in either of a pair shows in
    // one unordered comparison of the two.
    __m128d mn0 = _mm_loadu_pd(Values), mn1 = _mm_loadu_pd(Values + 2), mn2 = _mm_loadu_pd(Values + 4),
            mn3 = _mm_loadu_pd(Values + 6);
    __m128d mx0 = mn0, mx1 = mn1, mx2 = mn2, mx3 = mn3;
    __m128d bad = _mm_or_pd(_mm_cmpunord_pd(mn0, mn1), _mm_cmpunord_pd(mn2, mn3));
    // Takes only full groups of eight and leaves i at the first value not yet seen. With 20
    // values, 0 to 7 are the start, 8 to 15 make one pass, and the scalar loop does 16 to 19.
    for (i = 8; i + 8 <= Count; i += 8) {
      const __m128d a = _mm_loadu_pd(Values + i), b = _mm_loadu_pd(Values + i + 2), c = _mm_loadu_pd(Values + i + 4),
                    d = _mm_loadu_pd(Values + i + 6);
      mn0 = _mm_min_pd(mn0, a);
      mx0 = _mm_max_pd(mx0, a);
      mn1 = _mm_min_pd(mn1, b);
      mx1 = _mm_max_pd(mx1, b);
      mn2 = _mm_min_pd(mn2, c);
      mx2 = _mm_max_pd(mx2, c);
      mn3 = _mm_min_pd(mn3, d);
      mx3 = _mm_max_pd(mx3, d);
      // The minimum and maximum instructions can lose a NaN along the way, so it is gathered
      // separately and looked at once after the loop.
      bad = _mm_or_pd(bad, _mm_or_pd(_mm_cmpunord_pd(a, b), _mm_cmpunord_pd(c, d)));
    }
    nan = _mm_movemask_pd(bad) != 0;
    // Folds the four pairs into one, and the two halves of that into single numbers, so the scalar
    // loop can carry on from lo and hi.
    const __m128d mn = _mm_min_pd(_mm_min_pd(mn0, mn1), _mm_min_pd(mn2, mn3)),
                  mx = _mm_max_pd(_mm_max_pd(mx0, mx1), _mm_max_pd(mx2, mx3));
    double m[2], x[2];
    _mm_storeu_pd(m, mn);
    _mm_storeu_pd(x, mx);
    lo = std::min(m[0], m[1]);
    hi = std::max(x[0], x[1]);
  }
#endif
  for (; i < Count; ++i) {
    const double v = Values[i];
    nan |= v != v;
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  if (nan) return false;
  // The two extremes go through the normal mapping, so direction, zero range and limits are
  // treated alike. On an axis counted from its end the larger value has the smaller pixel, hence
  // the minimum and maximum afterwards.
  const double ends[2] = {lo, hi};
  int pixels[2];
  ValuesToPixels(ends, 2, pixels);
  Lo = std::min(pixels[0], pixels[1]);
  Hi = std::max(pixels[0], pixels[1]);
  return true;
}

// Adds the distance to the end pixel first and rounds afterwards. From pixel 50 to 250 with the
// range 0 to 10, 2.5 lies 50 pixels in: pixel 100, or 200 when inverted.
int TChartAxis::LinearXPos(double Value) const {
  if (RangeIsZero) return CenterPixel;
  const double d = (Value - WorkMinimum) * PixelsPerUnit;
  return ClampPixel(FInverted ? EndPixel - d : StartPixel + d);
}

// Pixels grow downwards, so the minimum sits at EndPixel, the bottom, unless the axis is inverted.
int TChartAxis::LinearYPos(double Value) const {
  if (RangeIsZero) return CenterPixel;
  const double d = (Value - WorkMinimum) * PixelsPerUnit;
  return ClampPixel(FInverted ? StartPixel + d : EndPixel - d);
}

// Rounds the distance before adding the whole start pixel, so a result may differ by one from
// LinearXPos: start 51 and distance 2.5 give 53 here, but 54 there.
int TChartAxis::FastLinearXPos(double Value) const {
  if (RangeIsZero) return CenterPixel;
  const int d = ToIntPixel((Value - WorkMinimum) * PixelsPerUnit);
  return FInverted ? EndPixel - d : StartPixel + d;
}

int TChartAxis::FastLinearYPos(double Value) const {
  if (RangeIsZero) return CenterPixel;
  const int d = ToIntPixel((Value - WorkMinimum) * PixelsPerUnit);
  return FInverted ? StartPixel + d : EndPixel - d;
}

// Equal ratios take equal distances. With the range 1 to 1000 on pixels 0 to 300, each factor of
// ten takes 100 pixels, so 100 falls on 200, or on 100 when inverted.
int TChartAxis::LogXPos(double Value) const {
  if (LnRange == 0) return CenterPixel;
  // Zero and negative values have no logarithm and are drawn at the low end of the axis.
  if (Value <= 0) return FInverted ? EndPixel : StartPixel;
  if (FInverted) return ToIntPixel((LnMaximum - std::log(Value)) * PixelsPerLnUnit) + StartPixel;
  return ToIntPixel((std::log(Value) - LnMinimum) * PixelsPerLnUnit) + StartPixel;
}

// The vertical counterpart counts back from EndPixel, so larger values lie higher, and a value
// without a logarithm goes to the bottom, or to the top when inverted.
int TChartAxis::LogYPos(double Value) const {
  if (LnRange == 0) return CenterPixel;
  if (Value <= 0) return FInverted ? StartPixel : EndPixel;
  if (FInverted) return EndPixel - ToIntPixel((LnMaximum - std::log(Value)) * PixelsPerLnUnit);
  return EndPixel - ToIntPixel((std::log(Value) - LnMinimum) * PixelsPerLnUnit);
}

// Inverting measures from the maximum instead of the minimum, so the two ends of the range change
// places.
int TChartAxis::DepthPos(double Value) const {
  if (RangeIsZero) return CenterPixel;
  if (FInverted) return ToIntPixel(PixelsPerUnit * (WorkMaximum - Value));
  return ToIntPixel((Value - WorkMinimum) * PixelsPerUnit);
}

// The value at StartPixel, which is the left or top end. The minimum is there on a horizontal axis
// or on an inverted vertical one, but not on an inverted horizontal one. EndValue gives the
// opposite end.
double TChartAxis::StartValue() const {
  const bool minFirst = FHorizontal != FInverted;
  return minFirst ? WorkMinimum : WorkMaximum;
}

double TChartAxis::EndValue() const {
  const bool minFirst = FHorizontal != FInverted;
  return minFirst ? WorkMaximum : WorkMinimum;
}

// The reverse of the linear and logarithmic mappings. On a vertical axis from pixel 0 to 200 with
// the range 0 to 10, pixel 140 is 7 units below the maximum, which gives 3.
double TChartAxis::PixelToValue(int Pixel) const {
  if (FLogarithmic) {
    // The ends return the stored limits themselves, because going through log and exp could miss
    // them by a rounding error.
    if (Pixel == StartPixel) return StartValue();
    if (Pixel == EndPixel) return EndValue();
    if (LnRange == 0 || AxisLength == 0) return WorkMinimum;
    const double c = (FInverted ? EndPixel - Pixel : Pixel - StartPixel) * LnRange / AxisLength;
    return FHorizontal ? std::exp(LnMinimum + c) : std::exp(LnMaximum - c);
  }
  // Also covers ends that have met or crossed, and keeps the division below away from zero.
  if (AxisLength < 1) return 0.0;
  const double a = static_cast<double>(FInverted ? EndPixel - Pixel : Pixel - StartPixel) * WorkRange / AxisLength;
  return FHorizontal ? WorkMinimum + a : WorkMaximum - a;
}

int TChartAxis::SizeToPixels(double Span) const {
  if (Span <= 0) return 0;
  // On a logarithmic axis the span acts as a ratio: with the range 1 to 1000 over 300 pixels, 10
  // gives 100 pixels. A ratio below 1 has a negative logarithm and gives a negative size.
  if (FLogarithmic) return LnRange != 0 ? ToIntPixel(std::log(Span) * PixelsPerLnUnit) : 0;
  return WorkRange != 0 ? ToIntPixel(Span * PixelsPerUnit) : 0;
}

// ---- Range and positions -------------------------------------------------------------------------

void TChartAxis::ComputeAutoMinMax(double& AMin, double& AMax) {
  if (!FParentChart) return;
  // Each end is replaced only if its own flag or the common one is on, so one end can stay fixed
  // while the other follows the series. The second argument asks for the minimum when true.
  if (FAutomatic || FAutomaticMaximum) AMax = FParentChart->AxisValueExtreme(this, false, FHorizontal);
  if (FAutomatic || FAutomaticMinimum) AMin = FParentChart->AxisValueExtreme(this, true, FHorizontal);
}

// FMinimum and FMaximum are the axis's settings, while WorkMinimum and WorkMaximum are the copies
// the conversions use. This starts the copies afresh, which drops any widening by
// ReserveEndInsets.
void TChartAxis::UpdateMinMax() {
  ComputeAutoMinMax(FMinimum, FMaximum);
  WorkMinimum = FMinimum;
  WorkMaximum = FMaximum;
  RecalcRange();
}

// Derives the scale factors from the working range and AxisLength, so it must run after a change
// to either. A zero range gets factor 0 instead of a division by zero, and the conversions then
// answer with CenterPixel.
void TChartAxis::RecalcRange() {
  WorkRange = WorkMaximum - WorkMinimum;
  RangeIsZero = WorkRange == 0;
  PixelsPerUnit = RangeIsZero ? 0 : AxisLength / WorkRange;
  if (FLogarithmic) {
    // A limit of zero or below gets the logarithm 0, as if it were 1: the range 0 to 100 is then
    // spread like 1 to 100.
    LnMinimum = WorkMinimum > 0 ? std::log(WorkMinimum) : 0;
    LnMaximum = WorkMaximum > 0 ? std::log(WorkMaximum) : 0;
    LnRange = LnMaximum - LnMinimum;
    PixelsPerLnUnit = LnRange != 0 ? AxisLength / LnRange : 0;
  }
  DepthPixel = DepthPixelOf();
}

// Sets the pixel ends from the chart area and the two percentages, then refreshes everything
// derived from them. Without a chart both ends are 0.
void TChartAxis::ComputeEndPixels() {
  int origin = 0, size = 0;
  if (FParentChart) {
    if (RunsAlongDepth) {
      origin = 0;
      size = FParentChart->DepthExtentX;
    } else if (FHorizontal) {
      origin = FParentChart->ChartArea.Left;
      size = FParentChart->ChartAreaWidth;
    } else {
      origin = FParentChart->ChartArea.Top;
      size = FParentChart->ChartAreaHeight;
    }
  }
  // With an area starting at 40 and 400 pixels wide, positions 25 and 75 give the ends 140 and
  // 340.
  StartPixel = origin + RoundPixel(size * 0.01 * FStartPosition);
  EndPixel = origin + RoundPixel(size * 0.01 * FEndPosition);
  RecalcSizeAndCenter();
}

// To be called whenever StartPixel or EndPixel has changed. It goes on to RecalcRange, because the
// pixels per unit depend on the length.
void TChartAxis::RecalcSizeAndCenter() {
  AxisLength = EndPixel - StartPixel;
  CenterPixel = (StartPixel + EndPixel) / 2;
  RecalcRange();
}

// Makes room at both ends by widening the range, not by shortening the axis. It narrows the ends
// for a moment and asks which values then fall on the old ones. With 0 to 100 on pixels 0 to 200
// and insets of 10, the range becomes about -5.56 to 105.56, and 0 is drawn at pixel 10.
void TChartAxis::ReserveEndInsets(const TRect& Insets) {
  const int oldStart = StartPixel, oldEnd = EndPixel;
  if (FHorizontal) {
    StartPixel += Insets.Left;
    EndPixel -= Insets.Right;
  } else {
    StartPixel += Insets.Top;
    EndPixel -= Insets.Bottom;
  }
  // PixelToValue works from the length and the range, not from PixelsPerUnit, so no full
  // recalculation is needed for these two lookups.
  AxisLength = EndPixel - StartPixel;
  const double atStart = PixelToValue(oldStart);
  const double atEnd = PixelToValue(oldEnd);
  // The real ends come back before the test below, so leaving early keeps both pixels and range as
  // they were.
  ComputeEndPixels();
  // The room kept for the points' margins lies beyond their values: near the
  // largest numbers no number is there, and the axis keeps the values' range.
  if (!std::isfinite(atEnd - atStart)) return;
  WorkMaximum = atEnd;
  WorkMinimum = atStart;
  // On a vertical or an inverted horizontal axis the start can hold the larger value.
  if (WorkMinimum > WorkMaximum) std::swap(WorkMinimum, WorkMaximum);
  RecalcRange();
}

// Moves the axis inwards from its edge by a share of the rectangle's other dimension, or by plain
// pixels. For a height of 200 and 25 percent, a bottom axis at 300 moves up to 250, and a top axis
// at 100 moves down to 150.
int TChartAxis::ShiftByPosition(int Pos, const TRect& R) const {
  if (FPositionPercent == 0) return Pos;
  const int size = FHorizontal ? R.Height() : R.Width();
  int a = FPositionUnits == muPixels ? RoundPixel(FPositionPercent) : RoundPixel(FPositionPercent * 0.01 * size);
  if (FOtherSide) a = -a;
  return FHorizontal ? Pos - a : Pos + a;
}

int TChartAxis::EdgeOfRect(const TRect& R) const {
  if (FHorizontal) return FOtherSide ? R.Top : R.Bottom;
  return FOtherSide ? R.Right : R.Left;
}

// With Check on, the range moves only while the data reach beyond the edge it moves towards. For 0
// to 10, a largest value of 12 and steps of 5, the first step gives 5 to 15 and the next one is
// refused.
void TChartAxis::ShiftRange(bool Check, double Delta) {
  if (Delta == 0) return;
  if (Check && FParentChart) {
    // The negated comparison also refuses the move when the extreme is a NaN.
    if (Delta > 0 && !(FParentChart->AxisValueExtreme(this, false, FHorizontal) > FMaximum)) return;
    if (Delta < 0 && !(FParentChart->AxisValueExtreme(this, true, FHorizontal) < FMinimum)) return;
  }
  // The range has to become fixed, or the next UpdateMinMax would undo the move. Both ends are
  // then written directly, as the setters could refuse the first one for passing the other.
  FAutomatic = FAutomaticMinimum = FAutomaticMaximum = false;
  FMaximum += Delta;
  FMinimum += Delta;
  Changed();
}

// ZPosition is a percentage of the chart's depth, or of the area's height for a depth axis. The
// 0.01 that stands in for zero rounds to pixel 0 at ordinary sizes: 300 gives 0.03.
int TChartAxis::DepthPixelOf() const {
  if (!FParentChart) return 0;
  const int size = RunsAlongDepth ? FParentChart->ChartAreaHeight : FParentChart->DepthExtentX;
  return RoundPixel(FZPosition * 0.01 * size);
}

// TA_RIGHT makes text end at its reference point, so it lies to the left of it; TA_LEFT makes it
// run to the right.
unsigned TChartAxis::DepthAxisAlignment() const { return FOtherSide ? TA_LEFT : TA_RIGHT; }

// Uses DepthPixel as last set by RecalcRange and measures it inwards, from the bottom on the other
// side and from the top otherwise.
int TChartAxis::DepthAxisLinePos() const {
  if (!FParentChart) return 0;
  return FOtherSide ? FParentChart->ChartArea.Bottom - DepthPixel : FParentChart->ChartArea.Top + DepthPixel;
}

bool TChartAxis::IsCustomAxis() const {
  // The axes list holds the six standard axes first (bottom, top, left,
  // right, depth, depth top); every later one is custom.
  return FParentChart && FParentChart->AxesList() && FParentChart->AxesList()->IndexOf(this) > 5;
}

// The first active series that has a value list for this axis decides; later ones are not asked.
bool TChartAxis::ShowsDateTime() {
  if (!FParentChart) return false;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (!s->Active()) continue;
    if (TChartValueList* list = s->ValuesForAxis(this)) return list->DateTime();
  }
  return false;
}

// Copies the settings but not the working range or the pixel ends, so UpdateMinMax and
// ComputeEndPixels have to run before this axis converts values by its new settings.
void TChartAxis::Assign(TPersistent* Source) {
  auto* a = dynamic_cast<TChartAxis*>(Source);
  if (!a) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (a == this) return;
  FAxisPen->Assign(a->FAxisPen.get());
  FLabelItems->CopyItemsFrom(a->FLabelItems.get());
  FLabelsAlign = a->FLabelsAlign;
  FLabelsAlternate = a->FLabelsAlternate;
  FLabelsAngle = a->FLabelsAngle;
  FLabelsExponent = a->FLabelsExponent;
  FLabelsMultiLine = a->FLabelsMultiLine;
  FLabelsSeparation = a->FLabelsSeparation;
  FLabelsSize = a->FLabelsSize;
  FLabelStyle = a->FLabelStyle;
  FLabelsOnAxis = a->FLabelsOnAxis;
  FTicks->Assign(a->FTicks.get());
  FTicksInner->Assign(a->FTicksInner.get());
  FTitleSize = a->FTitleSize;
  FGrid->Assign(a->FGrid.get());
  FMinorTicks->Assign(a->FMinorTicks.get());
  FMinorGrid->Assign(a->FMinorGrid.get());
  FTickLength = a->FTickLength;
  FMinorTickLength = a->FMinorTickLength;
  FMinorTickCount = a->FMinorTickCount;
  FTickInnerLength = a->FTickInnerLength;
  FAxisValuesFormat = a->FAxisValuesFormat;
  FIncrement = a->FIncrement;
  // Written directly rather than through the setters, whose order check could throw while one end
  // is new and the other still old.
  FMaximum = a->FMaximum;
  FMaximumOffset = a->FMaximumOffset;
  FMinimum = a->FMinimum;
  FMinimumOffset = a->FMinimumOffset;
  FAutomatic = a->FAutomatic;
  FAutomaticMinimum = a->FAutomaticMinimum;
  FAutomaticMaximum = a->FAutomaticMaximum;
  FTitle->Assign(a->FTitle.get());
  FDateTimeFormat = a->FDateTimeFormat;
  FLogarithmic = a->FLogarithmic;
  FLogarithmicBase = a->FLogarithmicBase;
  FInverted = a->FInverted;
  FExactDateTime = a->FExactDateTime;
  FRoundFirstLabel = a->FRoundFirstLabel;
  FTickOnLabelsOnly = a->FTickOnLabelsOnly;
  RunsAlongDepth = a->RunsAlongDepth;
  FStartPosition = a->FStartPosition;
  FEndPosition = a->FEndPosition;
  FPositionPercent = a->FPositionPercent;
  FPositionUnits = a->FPositionUnits;
  FVisible = a->FVisible;
  FHorizontal = a->FHorizontal;
  FOtherSide = a->FOtherSide;
  // Needed because the logarithmic and depth flags have just been replaced, and the stored
  // function pointers may still suit the old ones.
  ChooseMappingFunctions();
}

// ---- Depth axes ------------------------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TChartDepthAxis, TChartAxis)

TChartDepthAxis::TChartDepthAxis(TCollection* Collection) : TChartAxis(Collection) {}

// Shows values as soon as one active series has a depth of its own or spans more than one Z
// position. If each lies in a single plane, or there is no chart, it falls back to text.
TAxisLabelStyle TChartDepthAxis::ResolveLabelStyle() {
  if (!ParentChart()) return talText;
  for (TChartSeries* s : *ParentChart()->SeriesList()) {
    if (!s->Active()) continue;
    if (s->OwnDepth || s->LargestZ() != s->SmallestZ()) return talValue;
  }
  return talText;
}

// The two depth axes share one direction, so a change to either is passed on to its partner.
void TChartDepthAxis::SetInverted(bool Value) {
  TChartAxis::SetInverted(Value);
  TCustomAxisPanel* chart = ParentChart();
  if (!chart) return;
  TChartAxis* other = this == chart->DepthAxis() ? static_cast<TChartAxis*>(chart->DepthTopAxis())
                                                 : static_cast<TChartAxis*>(chart->DepthAxis());
  // Uses StoreInverted because SetInverted on the partner would come back here, and the two would
  // call each other without end. The partner may be null, and then only this axis changes.
  if (other && other != this) other->StoreInverted(Value);
}
