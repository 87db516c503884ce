// Where an axis' labels go and what they say: the label increment, the label
// style, the label texts, the widest label and the room beside the chart.
#include <cmath>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"

namespace {
// Floor under the value steps, so that dividing a range by a step never meets zero.
constexpr double kMinValueStep = 1e-12;

// Only these exact angles count; a slanted text, say at 45, is treated as standing off the axis.
inline bool RunsAlongAxis(bool Horizontal, int Angle) {
  return Horizontal ? (Angle == 0 || Angle == 180) : (Angle == 90 || Angle == 270);
}
}  // namespace

// A trailing separator ends the last line and opens no new one: "a", separator, "b" gives 2, with
// or without a separator after the "b".
int TChartAxis::TextLineCount(const std::string& Text) {
  if (Text.empty()) return 0;
  int n = 0;
  for (char c : Text)
    if (c == LineSeparator) ++n;
  if (Text.back() != LineSeparator) ++n;
  return n;
}

// Scales X into 1 to 10 by recursion and picks the next of 2, 5, 10 there: 30 becomes 3, then 5,
// and returns 50; 0.3 gives 0.5. An X already on a nice step moves on, 5 to 10, so loops that call
// this make progress. Zero, negative and non-finite input gives 1, which also keeps the recursion
// finite.
double TChartAxis::NextNiceStep(double X) {
  if (!std::isfinite(X) || X <= 0) return 1;
  if (X >= 10) return 10 * NextNiceStep(X / 10);
  if (X < 1) return NextNiceStep(X * 10) / 10;
  if (X < 2) return 2;
  if (X < 5) return 5;
  return 10;
}

// Measures with whatever font the canvas holds, so callers apply the labels' font first.
int TChartAxis::FontHeight() {
  TCanvas3D* canvas = Canvas();
  return canvas ? canvas->TextHeight("W") : 0;
}

// Switches the label event on or off for one call, whatever its state before. The old state is put
// back on both ways out, because the handler may throw.
std::string TChartAxis::LabelTextFor(double Value, bool WithEvent) {
  const bool old = FDetachLabelEvent;
  FDetachLabelEvent = !WithEvent;
  std::string text;
  try {
    text = FormatLabelValue(Value);
  } catch (...) {
    FDetachLabelEvent = old;
    throw;
  }
  FDetachLabelEvent = old;
  return text;
}

std::string TChartAxis::FormatLabelValue(double Value) {
  std::string text;
  if (!IsDateTimeAxis) {
    text = FormatFloat(FAxisValuesFormat, Value);
  } else if (Value >= 0) {
    // Without a format of its own the axis derives one from the visible range. A negative date
    // skips this and leaves the text empty for the handler to fill.
    const std::string format = FDateTimeFormat.empty() ? DefaultDateTimeFormatFor(WorkRange) : FDateTimeFormat;
    text = FormatDateTime(format, Value);
  }
  if (!FDetachLabelEvent && FParentChart && FParentChart->OnGetAxisLabel)
    FParentChart->OnGetAxisLabel(this, nullptr, -1, text);
  // Runs after the handler, so spaces in the text it supplies break lines too.
  if (FLabelsMultiLine)
    for (char& c : text)
      if (c == ' ') c = LineSeparator;
  return text;
}

// Pixels one label takes up along the axis: its lines stacked when the text stands across the
// axis, its full width at other angles, slanted ones included.
int TChartAxis::LabelExtent(double Value) {
  if (!FParentChart) return 0;
  int lines = 0;
  const int width = FParentChart->WidestLineWidth(FormatLabelValue(Value), lines);
  const bool across =
      FHorizontal ? (FLabelsAngle == 90 || FLabelsAngle == 270) : (FLabelsAngle == 0 || FLabelsAngle == 180);
  return across ? FontHeight() * lines : width;
}

double TChartAxis::ComputeLabelStep() {
  if (TCanvas3D* canvas = Canvas()) canvas->ApplyFont(LabelsFont());
  int s = std::max(LabelExtent(WorkMinimum), LabelExtent(WorkMaximum));
  // The ends alone may be short, as 0 and 1 are beside 0.5, so labels further in are sampled too:
  // the middle, or one increment in from each end.
  if (FIncrement == 0) {
    s = std::max(s, LabelExtent((WorkMinimum + WorkMaximum) * 0.5));
  } else {
    s = std::max(s, LabelExtent(WorkMinimum + FIncrement));
    s = std::max(s, LabelExtent(WorkMaximum - FIncrement));
  }
  int n = 1;
  if (s > 0) {
    // The separation is a percentage of the label's size. With a 40 pixel label, 10 percent and an
    // axis of 440, the gap is 4 and n is 440 / 44 = 10.
    const int gap = FLabelsSeparation > 0 ? static_cast<int>(Round(FLabelsSeparation * 0.01 * s)) : 0;
    n = static_cast<int>(Round(static_cast<double>(AxisLength) / (s + gap)));
  }
  double step = LabelStepForCount(n);
  // Alternating labels use two rows, so neighbours may stand closer together.
  if (FLabelsAlternate) step = FLogarithmic ? step / FLogarithmicBase : step * 0.5;
  return step;
}

double TChartAxis::LabelStepForCount(int Count) {
  // Stops here so that the step searches get a Count of at least 1; at -1 ValueStepFor would
  // divide by zero.
  if (Count < 1) return IsDateTimeAxis ? DateTimeStep[dtOneMicroSecond] : kMinValueStep;
  return IsDateTimeAxis ? DateTimeStepFor(Count) : ValueStepFor(Count);
}

double TChartAxis::DateTimeStepFor(int Count) {
  const double micro = DateTimeStep[dtOneMicroSecond];
  double step = FIncrement > micro ? FIncrement : micro;
  const double range = std::fabs(WorkRange);
  // Starts with at most a million steps in the range; growing up from a microsecond would take
  // many more rounds.
  if (range / step > 1000000) step = range / 1000000;
  while (std::isfinite(step) && step > 0 && Round(range / step) > Count) {
    // From a year on the step doubles; between a second and a year it follows the date steps, and
    // below a second the nice decimal ones.
    if (step >= DateTimeStep[dtOneYear]) step *= 2;
    else if (step >= DateTimeStep[dtOneSecond]) step = NextDateTimeStepValue(step);
    else step = NextNiceStep(step);
  }
  return std::max(step, micro);
}

// Asks about series whose point positions, not their values, lie along this axis. Exactly Count
// points still qualifies.
bool TChartAxis::SomeSeriesHasFewPoints(int Count) {
  if (!FParentChart) return false;
  for (TChartSeries* s : *FParentChart->SeriesList())
    if (s->Active() && s->IsVertical() == FHorizontal && s->IsOnAxis(this) && s->PointCount() <= Count) return true;
  return false;
}

double TChartAxis::ValueStepFor(int Count) {
  double step;
  if (FIncrement > 0) {
    step = FIncrement;
  } else if (WorkRange == 0) {
    step = 1.0;
  } else {
    // A start slightly too fine, which the loop below coarsens. For a range of 100 and Count 10 it
    // is 9.09, giving 11 steps; the next nice step, 10, gives 10 and ends the search.
    step = std::fabs(WorkRange) / (Count + 1);
    if (FLogarithmic && FLogarithmicBase > 0 && FLogarithmicBase != 1)
      step = std::pow(FLogarithmicBase, static_cast<double>(Round(LogN(FLogarithmicBase, step))));
    // When there is room for a label at each point, fractions between points are left out: range 4
    // with Count 10 starts at 0.36 and is raised to 1.
    if (WorkRange >= 1 && SomeSeriesHasFewPoints(Count)) step = std::max(step, 1.0);
  }
  if (FLabelsSeparation > 0 && step > 0) {
    // A base below one would shrink the step: grow by nice steps then.
    auto grow = [this](double x) {
      return FLogarithmic && FLogarithmicBase > 1 ? x * FLogarithmicBase : NextNiceStep(x);
    };
    // Starts above Count and keeps its last value when the quotient is too large to round, so such
    // a round cannot end the loop as if the labels fitted.
    int64_t k = Count + 1;
    bool stuck = false;
    do {
      const double c = WorkRange / step;
      if (std::fabs(c) < 2147483647.0) k = Round(c);
      if (!(std::fabs(c) < 2147483647.0) || k > Count) {
        // Steps of a range near the smallest numbers may not grow at all.
        const double grown = grow(step);
        stuck = !(grown > step);
        step = stuck ? std::fabs(WorkRange) : grown;
      }
    } while (!(stuck || k <= Count || step > WorkRange || std::isinf(step)));
  }
  if (std::isinf(step)) return WorkRange;
  return std::max(step, kMinValueStep);
}

TAxisLabelStyle TChartAxis::EffectiveLabelStyle() { return FLabelStyle == talAuto ? ResolveLabelStyle() : FLabelStyle; }

// One non-empty point label is enough for talText. Otherwise any active series on the axis gives
// talValue, and none gives talNone.
TAxisLabelStyle TChartAxis::ResolveLabelStyle() {
  if (!FParentChart) return talNone;
  bool any = false;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (!s->Active() || !s->IsOnAxis(this)) continue;
    any = true;
    if (!s->OwnDepth && s->IsVertical() == FHorizontal) {
      for (int i = 0; i < s->Labels()->Count(); ++i)
        if (!s->PointLabel(TPointIndex::OfSeries(i)).empty()) return talText;
    }
  }
  return any ? talValue : talNone;
}

int TChartAxis::WidestLabelWidth() {
  TCanvas3D* canvas = Canvas();
  if (!canvas || !FParentChart) return 0;
  if (FLabelItems->Count() > 0) {
    int widest = 0;
    for (int i = 0; i < FLabelItems->Count(); ++i) {
      TAxisItem* item = FLabelItems->ItemAt(i);
      canvas->ApplyFont(item->Font());
      const std::string text = item->Text().empty() ? FormatLabelValue(item->Value()) : item->Text();
      int lines = 0;
      widest = std::max(widest, FParentChart->WidestLineWidth(text, lines));
    }
    // The items were measured in their own fonts; callers go on measuring with the labels' font.
    canvas->ApplyFont(LabelsFont());
    return widest;
  }
  switch (EffectiveLabelStyle()) {
    case talValue: {
      double first = WorkMinimum, last = WorkMaximum;
      // Ends that read the same are drawn as they are, not rounded to the
      // step (a flat curve's one label would be measured as "0").
      const bool oneLabel = LabelTextFor(WorkMinimum, false) == LabelTextFor(WorkMaximum, false);
      // Measures the ends as multiples of the step: with step 20, a range of 13 to 97 is measured
      // at 0 and 80.
      if (((IsDateTimeAxis && FExactDateTime) || FRoundFirstLabel) && !oneLabel) {
        const double step = ComputeLabelStep();
        // Trunc needs a quotient that fits a 64-bit integer; beyond that the plain ends are
        // measured.
        if (step > 0 && std::isfinite(WorkMinimum / step) && std::fabs(WorkMinimum / step) < 9e18 &&
            std::fabs(WorkMaximum / step) < 9e18) {
          first = static_cast<double>(Trunc(WorkMinimum / step)) * step;
          last = static_cast<double>(Trunc(WorkMaximum / step)) * step;
        }
      }
      int lines = 0;
      const int a = FParentChart->WidestLineWidth(LabelTextFor(first, false), lines);
      const int b = FParentChart->WidestLineWidth(LabelTextFor(last, false), lines);
      return canvas->TextWidth(" ") + std::max(a, b);
    }
    case talMark: return FParentChart->WidestSeriesMark();
    case talText: return FParentChart->WidestLabelWidth();
    default: return 0;
  }
}

// A fixed size wins over measuring, and is doubled for alternating labels just the same.
int TChartAxis::LabelsAreaWidth() {
  int result = FLabelsSize;
  if (result == 0) {
    TCanvas3D* canvas = Canvas();
    if (canvas) canvas->ApplyFont(LabelsFont());
    result = RunsAlongAxis(FHorizontal, FLabelsAngle) ? FontHeight() : std::min(WidestLabelWidth(), TextRoom());
  }
  return FLabelsAlternate ? 2 * result : result;
}

// A quarter of the chart's size across the axis: 100 pixels for a vertical axis in a chart 400
// wide.
int TChartAxis::TextRoom() const {
  if (!FParentChart) return 0;
  const TRect& drawn = FParentChart->DrawBounds;
  return (FHorizontal ? drawn.Height() : drawn.Width()) / 4;
}

// Measures with the canvas' current font, so the font the text is drawn in must be applied before
// the call.
std::string TChartAxis::FittedText(const std::string& Text, int Angle, bool Title) {
  TCanvas3D* canvas = Canvas();
  if (!canvas || !FParentChart || RunsAlongDepth) return Text;
  int room = TextRoom();
  if (RunsAlongAxis(FHorizontal, Angle)) {
    if (!Title) return Text;
    // Centred on the axis, a title as long as it stays in the chart.
    room = std::abs(AxisLength);
  }
  return ElidedToWidth(Text, room, [canvas](const std::string& t) { return canvas->TextWidth(t); });
}

// Minor ticks share the strip with the pen and the major ticks, so they widen it only when longer
// than both together: pen width 1 and ticks of 4 take 6, and minor ticks of 2 add nothing.
int TChartAxis::TicksAreaWidth() const {
  int result = 0;
  if (FAxisPen->Visible()) result += FAxisPen->Width() + 1;
  if (FTicks->Visible()) result += FTickLength;
  if (FMinorTicks->Visible()) result = std::max(result, FMinorTickLength);
  return result;
}

// Works in two directions. Without Inflate, R is left alone and the positions are laid outward
// from its edge. With Inflate, R is cut from the outside in, title first, then labels, then wall
// and ticks: a bottom edge at 300 with sizes 20, 15 and 6 moves to 280, 265 and 259.
void TChartAxis::FitIntoRect(TRect& R, bool Inflate) {
  // Comes first, since label formatting and the step search below both depend on it.
  IsDateTimeAxis = ShowsDateTime();
  // Outward: up for a top axis, down for a bottom one, left / right for the sides.
  auto outward = [this](int pos, int by) {
    if (FHorizontal) return FOtherSide ? pos - by : pos + by;
    return FOtherSide ? pos + by : pos - by;
  };
  auto shrink = [this, &R](int by) {
    if (FHorizontal) {
      if (FOtherSide) R.Top += by;
      else R.Bottom -= by;
    } else {
      if (FOtherSide) R.Right -= by;
      else R.Left += by;
    }
    return EdgeOfRect(R);
  };
  if (!Inflate) {
    AxisLinePos = ShiftByPosition(EdgeOfRect(R), R);
    LabelsPos = outward(AxisLinePos, TicksAreaWidth());
    TitlePos = outward(LabelsPos, LabelsAreaWidth());
    return;
  }
  if (RunsAlongDepth) {
    TitlePos = FOtherSide ? R.Right : R.Left;
  } else if (FTitle->Visible() && !FTitle->Caption().empty()) {
    int size = FTitleSize;
    if (size == 0) {
      if (TCanvas3D* canvas = Canvas()) {
        canvas->ApplyFont(FTitle->Font());
        size = RunsAlongAxis(FHorizontal, FTitle->Angle()) ? canvas->TextHeight("W")
                                                           : std::min(canvas->TextWidth(FTitle->Caption()), TextRoom());
      }
    }
    TitlePos = shrink(size);
  }
  if (Labels()) {
    int size = LabelsAreaWidth();
    // The callback receives the measured size, and its answer replaces it.
    if (FParentChart && FParentChart->AxesList()->AxisSizeCallback)
      size = FParentChart->AxesList()->AxisSizeCallback(this, size);
    LabelsPos = shrink(size);
  }
  const int rest = (FParentChart ? FParentChart->WallThickness(this) : 0) + TicksAreaWidth();
  if (rest > 0) shrink(rest);
  // Shifted only now, because the shift is worked out from R, which has its final size only after
  // the last cut.
  TitlePos = ShiftByPosition(TitlePos, R);
  LabelsPos = ShiftByPosition(LabelsPos, R);
}
