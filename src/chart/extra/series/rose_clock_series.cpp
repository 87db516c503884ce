// Wind rose and clock series.
#include "chart/extra/series/rose_clock_series.h"

#include <cmath>

#include "chart/core/chart.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Labels polar charts as a compass rose or a clock dial and draws the clock's hands. Polar angles
// grow counterclockwise and both series rotate them by 90 degrees so that 0 points up; clockwise
// readings are therefore taken as 360 minus an angle. The clock's timer asks for a redraw, and the
// paint then fetches ClockTime, turns it into angles and gets the hands' ends from HandPoint.
// While it sits on a chart the clock hides the axes and keeps their former state in
// FOldAxesVisible.
int RoseNearest(double v) { return ClampAxisPixel(v); }

// Radians in one degree.
constexpr double kRoseDegree = M_PI / 180.0;

}  // namespace

std::vector<std::string>& ClockRomanNumerals() {
  // Starts empty and is filled by TClockSeries::CircleLabelText when needed, so the list may be
  // emptied at any time and comes back with the next Roman label.
  static std::vector<std::string> numerals;
  return numerals;
}

const TEnumInfo& ClockSeriesStyleEnumInfo() { return EnumNamesOf<TClockSeriesStyle>(); }

// ============================================================================
// TCustom2DPolarSeries

ZV_CLASS_IMPL_NOPROPS(TCustom2DPolarSeries, TCustomPolarSeries)

void TCustom2DPolarSeries::ApplyGallery3D(bool Value) {
  TCustomPolarSeries::ApplyGallery3D(Value);
  // Comes after the inherited call, so the chart ends up flat whatever that call did with Value.
  if (FParentChart) FParentChart->SetView3D(false);
}

void TCustom2DPolarSeries::SetupGalleryPreview(bool Enabled) {
  TCustomPolarSeries::SetupGalleryPreview(Enabled);
  FCircleLabelsFont->SetSize(6);
  FPointer->SetHorizSize(2);
  FPointer->SetVertSize(2);
}

// ============================================================================
// TWindRoseSeries

ZV_CLASS_IMPL(TWindRoseSeries, TCustom2DPolarSeries)

void TWindRoseSeries::DeclareProperties(TClassInfo& c) {
  using S = TWindRoseSeries;
  // What the series reads without an increment of the axis: stored only
  // when the axis has another, so that reading a chart sets none.
  c.Float<S>("AngleIncrement", ftDouble, &S::AngleIncrement, &S::SetAngleIncrement, 10.0L);
  c.Object<S, TChartValueList>("AngleValues", &S::AngleValues, &S::SetAngleValues);
  // Labels are on from construction, so a rose without them must be stored.
  c.Boolean<S>("CircleLabels", &S::CircleLabels, &S::SetCircleLabels, true);
  c.Boolean<S>("CircleLabelsInside", &S::CircleLabelsInside, &S::SetCircleLabelsInside, false);
  c.Boolean<S>("MirrorLabels", &S::MirrorLabels, &S::SetMirrorLabels, false);
  c.Integer<S>("RotationAngle", &S::RotationAngle, &S::SetRotationAngle, 90);
}

TWindRoseSeries::TWindRoseSeries(TComponent* AOwner) : TCustom2DPolarSeries(AOwner) {
  FCircleLabels = true;
  SetRotationAngle(90);
}

std::string TWindRoseSeries::CircleLabelText(int, double Angle) {
  static const char* const names[24] = {"N",   "NNNW", "NNW", "NW",   "NWW", "NWWW", "W",   "SWWW",
                                        "SWW", "SW",   "SSW", "SSSW", "S",   "SSSE", "SSE", "SE",
                                        "SEE", "SEEE", "E",   "NEEE", "NEE", "NE",   "NNE", "NNNE"};
  // The names run counterclockwise in steps of 15 degrees: 90 is entry 6, "W". Mirrored, 90
  // becomes 270, entry 18, "E".
  const double a = FMirrorLabels ? 360 - Angle : Angle;
  if (!std::isfinite(a)) return "";
  const int degrees = RoseNearest(a);
  // A full turn is north again; 360 / 15 = 24 would lie past the end of the table.
  if (degrees == 360) return names[0];
  // Angles between the 15-degree steps get no label: with an increment of 10, 30 and 60 are named
  // but 10 and 20 are not.
  if (degrees < 0 || degrees > 360 || degrees % 15 != 0) return "";
  return names[degrees / 15];
}

void TWindRoseSeries::SetupGalleryPreview(bool Enabled) {
  TCustom2DPolarSeries::SetupGalleryPreview(Enabled);
  // Eight directions, all of them multiples of 15 and so all named.
  SetAngleIncrement(45);
}

// ============================================================================
// TClockSeries

ZV_CLASS_IMPL(TClockSeries, TCustom2DPolarSeries)

void TClockSeries::DeclareProperties(TClassInfo& c) {
  using S = TClockSeries;
  c.Boolean<S>("Circled", &S::Circled, &S::SetCircled, true);
  c.Boolean<S>("CircleLabels", &S::CircleLabels, &S::SetCircleLabels, true);
  c.Boolean<S>("CircleLabelsInside", &S::CircleLabelsInside, &S::SetCircleLabelsInside, false);
  c.Object<S, TChartPen>("PenHours", &S::PenHours, &S::SetPenHours);
  c.Object<S, TChartPen>("PenMinutes", &S::PenMinutes, &S::SetPenMinutes);
  c.Object<S, TChartPen>("PenSeconds", &S::PenSeconds, &S::SetPenSeconds);
  c.Integer<S>("RotationAngle", &S::RotationAngle, &S::SetRotationAngle, 90);
  // Declared off while the clock starts in the legend: it is always written.
  c.Boolean<S>("ShowInLegend", &S::ShowInLegend, &S::SetShowInLegend, false);
  c.Enum<S>("Style", ClockSeriesStyleEnumInfo(), &S::Style, &S::SetStyle, cssRoman);
  c.Method<S, TClockSeriesGetTimeEvent>(
      "OnGetTime", [](S* s) { return s->OnGetTime; },
      [](S* s, const TClockSeriesGetTimeEvent& e) { s->OnGetTime = e; });
}

TClockSeries::TClockSeries(TComponent* AOwner) : TCustom2DPolarSeries(AOwner) {
  FPointer->SetVisible(false);
  // The default moves along with the value, so that a hidden pointer counts as the clock's normal
  // state.
  FPointer->VisibleDefault = false;
  Brush()->SetStyle(bsSolid);
  Brush()->StyleDefault = bsSolid;
  FCircleLabels = true;
  SetRotationAngle(90);
  FCircled = true;
  AddSingleValue(0, "", clDefault);
  FPenHours = NewPen();
  FPenMinutes = NewPen();
  FPenSeconds = NewPen();
  // The timer has no owner component; FTimer alone keeps it alive.
  FTimer = std::make_unique<TTimer>(nullptr);
  FTimer->SetInterval(1000);
  FTimer->SetOnTimer([this](TObject*) {
    // Stopped while the redraw is requested, so that no further tick arrives in the middle of it.
    FTimer->SetEnabled(false);
    RequestRedraw();
    FTimer->SetEnabled(true);
  });
}

TClockSeries::~TClockSeries() {
  // The timer goes first because its handler uses this object.
  FTimer.reset();
  if (FParentChart) {
    FParentChart->SetAxisVisible(FOldAxesVisible);
    SwitchChart3D(true);
    // The qualified call passes by this class's SetParentChart, which is why the axes are given
    // back above.
    TChartSeries::SetParentChart(nullptr);
  }
}

void TClockSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TClockSeries*>(Source)) {
    FPenHours->Assign(s->FPenHours.get());
    FPenMinutes->Assign(s->FPenMinutes.get());
    FPenSeconds->Assign(s->FPenSeconds.get());
    // Set directly, without the redraw SetStyle would ask for. OnGetTime is not copied: a handler
    // stays with its own clock.
    FStyle = s->FStyle;
  }
  TCustom2DPolarSeries::Assign(Source);
}

void TClockSeries::SetStyle(TClockSeriesStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RequestRedraw();
}

void TClockSeries::SetParentChart(TCustomAxisPanel* Value) {
  // Setting the same chart again must not reach the code below: it would save the axes as hidden,
  // and their real state would be lost.
  if (Value == FParentChart) {
    TCustom2DPolarSeries::SetParentChart(Value);
    return;
  }
  // FOldAxesVisible still belongs to the old chart here, so it is given back before the new
  // chart's state replaces it. A chart being destroyed is left alone.
  if (FParentChart && !FParentChart->ComponentState().Contains(csDestroying))
    FParentChart->SetAxisVisible(FOldAxesVisible);
  TCustom2DPolarSeries::SetParentChart(Value);
  if (!FParentChart) return;
  // 360 / 30 gives the twelve hour labels.
  SetAngleIncrement(30);
  FOldAxesVisible = FParentChart->AxisVisible();
  FParentChart->SetAxisVisible(false);
}

TDateTime TClockSeries::ClockTime() {
  TDateTime t = Now();
  // The handler gets the time by reference and may replace it. The hands and the legend each call
  // this method, so it can run more than once in a paint.
  if (OnGetTime) OnGetTime(this, t);
  return t;
}

TPoint TClockSeries::HandPoint(double Angle, double Factor) const {
  // Factor counts half radii: 2 would reach the ring, and the second hand's 1.8 ends at 90 percent
  // of the radius.
  return PointOnCircle(Angle * kRoseDegree, Factor * RadiusX / 2, Factor * RadiusY / 2);
}

void TClockSeries::BeginDrawValues() {
  if (!FParentChart || FTransparency <= 0) {
    TCustom2DPolarSeries::BeginDrawValues();
    return;
  }
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  auto blend = canvas->BeginBlending(FParentChart->ChartArea, FTransparency);
  try {
    TCustom2DPolarSeries::BeginDrawValues();
  } catch (...) {
    // The blend is ended on failure too, so that each BeginBlending has its EndBlending before the
    // exception goes on.
    canvas->EndBlending(std::move(blend));
    throw;
  }
  canvas->EndBlending(std::move(blend));
}

void TClockSeries::DrawVisiblePoints() {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  int hours, minutes, seconds, msec;
  DecodeTime(ClockTime(), hours, minutes, seconds, msec);
  canvas->ApplyBrush(Brush(), GetSeriesColor(), Brush()->Color());
  const TPoint centre = Point(RingCenterX, RingCenterY);
  if (FPenHours->Visible()) {
    canvas->ApplyPen(FPenHours.get());
    // Twelve hours are 720 minutes, half a degree each. 3:30 is 210 minutes, so 360 - 105 = 255;
    // 15:00 gives -90, the same direction as 270 for 3:00.
    const double a = 360 - (hours * 60 + minutes) * 360.0 / 720;
    canvas->DefaultArrow(true, centre, HandPoint(a, 1.3), 20, 14, EndZ);
  }
  if (FPenMinutes->Visible()) {
    canvas->ApplyPen(FPenMinutes.get());
    const double a = 360 - minutes * 360.0 / 60;
    canvas->DefaultArrow(true, centre, HandPoint(a, 1.7), 16, 10, EndZ);
  }
  // Milliseconds count, so the hand points between the second marks. The tip is worked out even
  // with the pen hidden, because the pointer below is drawn there as well.
  const double a = 360 - (seconds + msec / 1000.0) * 360.0 / 60;
  const TPoint tip = HandPoint(a, 1.8);
  if (FPenSeconds->Visible()) {
    canvas->ApplyPen(FPenSeconds.get());
    canvas->LinePointsAtDepth(centre, tip, EndZ);
  }
  if (FPointer->Visible()) {
    FPointer->SetupCanvas(canvas, FPointer->BrushColor());
    FPointer->DrawStyled(tip.X, tip.Y, FPointer->Style(), FPointer->BrushColor());
  }
}

std::string TClockSeries::ComposeLegendText(int, TLegendTextStyle) {
  return FormatDateTime(FormatSettings.LongTimeFormat, ClockTime());
}

std::string TClockSeries::CircleLabelText(int, double Angle) {
  // Turns the angle back into an hour: 270 gives 3, and 0 gives 12.
  const double h = (360 - Angle) / 30;
  if (!std::isfinite(h)) return "";
  int n = RoseNearest(h);
  if (FStyle == cssRoman) {
    std::vector<std::string>& roman = ClockRomanNumerals();
    if (roman.empty()) roman = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    // An angle of 360 comes out as hour 0, which a Roman dial shows as XII.
    if (n == 0) n = 12;
    if (n < 1 || n > 12) return "";
    return roman[static_cast<size_t>(n - 1)];
  }
  return IntToStr(n);
}

void TClockSeries::DefineProperties(TFiler* Filer) {
  // Defined ahead of the inherited properties, so this reader meets the name "Style" first. An
  // identifier sets the dial's numerals; a number goes to the series flags, cut to its low six
  // bits. There is no writer here.
  Filer->DefineProperty(
      "Style",
      [this](TReader* r) {
        if (r->NextValue() != vaIdent) {
          TCustomChartSeries::SetStyle(TChartSeriesStyle::FromBits(static_cast<uint64_t>(r->ReadInteger()) & 0x3F));
          return;
        }
        int64_t v;
        if (!ClockSeriesStyleEnumInfo().ValueOf(r->ReadIdent(), v) || v < 0) throw EReadError("Invalid property value");
        SetStyle(static_cast<TClockSeriesStyle>(v));
      },
      nullptr, false);
  TCustom2DPolarSeries::DefineProperties(Filer);
}
