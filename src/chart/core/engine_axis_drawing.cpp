// Drawing one axis: title, labels (values, logarithmic powers, values from an
// event, series marks or point labels, series titles on a depth axis, custom
// items), the axis line, ticks, grid and minor marks in 2D and 3D.
#include <algorithm>
#include <cmath>
#include <set>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"

namespace {
// Bounds the label loops so that none runs on without end. DrawDefaultLabels refuses a range of
// 10000 steps or more, so at steps of Inc the bound cuts off none of the labels it accepts.
constexpr int kMaxLabels = 10001;

// Splits text at LineSeparator and yields at least one line: an empty text gives one empty line.
// Empty lines in the middle are kept, but a separator at the very end adds none, so "a" followed
// by a separator is one line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == LineSeparator) {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() || lines.empty()) lines.push_back(cur);
  return lines;
}
}  // namespace

// Calendar stepping is asked for only from dtHalfMonth to dtOneYear, the steps whose length in
// days varies. For other indexes, or when ExactDateTime is off, StepDateTime is told to work
// without it.
void TChartAxis::StepByIncrement(bool Forward, double& T, int StepIndex, double Inc) {
  const bool exact = FExactDateTime && IsDateTimeAxis && StepIndex >= dtHalfMonth && StepIndex <= dtOneYear;
  StepDateTime(exact, Forward, T, StepIndex, Inc);
}

// ---- The whole axis ---------------------------------------------------------------------------

void TChartAxis::DrawAxis(bool PlaceLine) {
  TCanvas3D* canvas = Canvas();
  if (!canvas || !FParentChart) return;
  IsDateTimeAxis = ShowsDateTime();
  // DrawCustomRange passes PlaceLine false because it has already put AxisLinePos where it wants
  // the line.
  if (PlaceLine) AxisLinePos = ShiftByPosition(EdgeOfRect(FParentChart->ChartArea), FParentChart->ChartArea);
  PlaceTitle();
  // The label methods refill TickPositions, and DrawLineTicksGrid then reads it for ticks, grid
  // and minor marks. So it must be emptied before the labels, and the labels must come before the
  // line.
  TickPositions.clear();
  FAlternateRow = 0;
  if (FLabelItems->Count() > 0) {
    DrawItemLabels();
  } else {
    const TAxisLabelStyle style = EffectiveLabelStyle();
    if (style != talNone) {
      canvas->ApplyFont(LabelsFont());
      const double inc = ComputeLabelStep();
      int index = dtNone;
      // Starts from the calendar step nearest to Increment and climbs the table to the first step
      // no smaller than inc, or to dtOneYear. Without this, a crowded axis would step by the
      // user's small increment although ComputeLabelStep asked for a wider one.
      if (IsDateTimeAxis && FExactDateTime && FIncrement != 0) {
        index = NearestDateTimeStepIndex(FIncrement);
        if (index != dtNone)
          while (inc > DateTimeStep[static_cast<size_t>(index)] && index < dtOneYear) ++index;
      }
      // A calendar index lets the switch run even when inc is not above 0. A NaN at either end of
      // the Work range fails the comparison, and the axis is then drawn without labels.
      if ((inc > 0 || (index >= dtHalfMonth && index <= dtOneYear)) && WorkMaximum >= WorkMinimum) {
        switch (style) {
          case talValue:
            // The program's own label values come first. Powers of the base are used only while
            // Increment is 0; a logarithmic axis with an increment set gets evenly stepped values
            // like a linear one.
            if (FParentChart->OnGetNextAxisLabel) DrawCustomLabels(inc, index);
            else if (FLogarithmic && FIncrement == 0) DrawLogLabels();
            else DrawDefaultLabels(inc, index);
            break;
          case talMark: DrawSeriesLabels(talMark); break;
          case talText:
            if (RunsAlongDepth) DrawDepthLabels();
            else DrawSeriesLabels(talText);
            break;
          default: break;
        }
      }
    }
  }
  // Runs with or without labels. When nothing was put in TickPositions, the axis line is still
  // drawn, but no ticks or grid lines are.
  DrawLineTicksGrid();
}

// ---- Labels ------------------------------------------------------------------------------------

void TChartAxis::DrawValueLabel(double Value) {
  const int p = ValueToPixel(Value);
  // With LabelsOnAxis off, a label exactly on the start or end pixel is dropped together with its
  // tick, since the test is strict on both sides.
  if (!FLabelsOnAxis && !(StartPixel < p && p < EndPixel)) return;
  // A tick is recorded either here or in PlaceLabel, depending on TickOnLabelsOnly, so one label
  // never gives two. With TickOnLabelsOnly set and the labels hidden, neither place records one,
  // and the grid line goes as well.
  if (!FTickOnLabelsOnly) TickPositions.push_back(p);
  if (Labels()) PlaceLabel(p, FormatLabelValue(Value), nullptr);
}

// Finds the first label value at or below the maximum, then walks down to the minimum one step at
// a time. TickPositions is therefore filled from the highest value to the lowest.
void TChartAxis::DrawDefaultLabels(double Inc, int StepIndex) {
  // Written as a negation so that a NaN step is refused along with 0 and negative ones.
  if (!(Inc > 0) || std::fabs(WorkRange / Inc) >= 10000) return;
  const double m = WorkMaximum / Inc;
  double t;
  // Steps of a day or more start at the maximum rounded to that calendar step. Shorter date-time
  // steps use the multiples of Inc below.
  if (IsDateTimeAxis && FExactDateTime && StepIndex >= dtOneDay && StepIndex < dtNone) {
    t = RoundDateToStep(StepIndex, WorkMaximum);
  } else if (!FRoundFirstLabel || LabelTextFor(WorkMinimum, false) == LabelTextFor(WorkMaximum, false) ||
             !(std::fabs(m) < 9e18)) {
    t = WorkMaximum;
  } else {
    // The multiple of Inc next to the maximum, towards zero: a maximum of 97 with a step of 10
    // gives 9.7, cut to 9, so the labels start at 90.
    t = static_cast<double>(Trunc(m)) * Inc;
  }
  // Cutting towards zero lands above a negative maximum: -3 with a step of 10 gives 0, which this
  // loop takes back to -10. It also ends when a step is too small to change t.
  for (int guard = 0; t > WorkMaximum && guard < kMaxLabels; ++guard) {
    const double before = t;
    StepByIncrement(false, t, StepIndex, Inc);
    if (t == before) break;
  }
  // One label is enough when the range is empty or so narrow that two neighbouring labels would
  // show the same text.
  if (RangeIsZero || std::fabs(WorkMaximum - WorkMinimum) < 1e-10 ||
      LabelTextFor(t, false) == LabelTextFor(t - Inc, false)) {
    DrawValueLabel(t);
    return;
  }
  // A hair below a positive minimum, so that a label computed with rounding
  // error just under it is still drawn.
  const double limit = WorkMinimum >= 0 ? (WorkMinimum - 1e-12) / (1 + 1e-12) : WorkMinimum;
  for (int count = 0; t >= limit && count < kMaxLabels; ++count) {
    // The steps' rounding leaves a remainder where zero is meant, a number
    // far longer than the labels measured (2.0E292 on an axis up to 1.7E308).
    DrawValueLabel(std::fabs(t) < Inc * 1e-9 ? 0.0 : t);
    const double before = t;
    StepByIncrement(false, t, StepIndex, Inc);
    // A step below the resolution of t would never end.
    if (t == before) break;
  }
}

// Counts the labels that fit and the powers to show, and divides the two, rounding up. On 300
// pixels, labels of 40 with a separation of 10 percent take 44 each, so 6 fit; the 13 powers from
// 1 to 1E12 then need a stride of 3.
int TChartAxis::LogLabelStride(double Base, double First) {
  // LabelExtent measures in the canvas's current font, so the labels' font has to be set first.
  if (TCanvas3D* canvas = Canvas()) canvas->ApplyFont(LabelsFont());
  const int s = std::max({LabelExtent(WorkMinimum), LabelExtent(WorkMaximum), LabelExtent(First)});
  if (s <= 0 || AxisLength <= 0 || !(WorkMaximum > First)) return 1;
  const int gap = FLabelsSeparation > 0 ? static_cast<int>(Round(FLabelsSeparation * 0.01 * s)) : 0;
  const double fit = std::max(1.0, std::floor(static_cast<double>(AxisLength) / (s + gap)));
  // The small addition keeps a quotient such as 11.9999999999, meant to be 12, from losing a power
  // when it is rounded down.
  const double powers = std::floor(LogN(Base, WorkMaximum) - LogN(Base, First) + 1e-9) + 1;
  return std::max(1, static_cast<int>(std::ceil(powers / fit)));
}

void TChartAxis::DrawLogLabels() {
  if (WorkMinimum == WorkMaximum) return;
  const double base = FLogarithmicBase;
  if (base <= 1) return;
  double s;
  if (WorkMinimum > 0) {
    // The power nearest to the minimum by its logarithm, on either side of it: 30 gives 10 and 40
    // gives 100 for base 10. A start below the minimum is skipped by the loop further down.
    s = std::pow(base, static_cast<double>(Round(LogN(base, WorkMinimum))));
  } else {
    // A logarithm needs a value above 0. A minimum of 0 becomes 0.1, and a negative one the power
    // of the base nearest to 1E-10. The new WorkMinimum is kept in the axis, where DrawMinorMarks
    // reads it later.
    WorkMinimum = WorkMinimum == 0 ? 0.1 : std::pow(base, static_cast<double>(Round(LogN(base, 1e-10))));
    s = WorkMinimum;
  }
  // Adds a position below the minimum, so that DrawMinorMarks has a power to divide between the
  // axis start and the first label. DrawLineTicksGrid draws no grid line there, as it lies outside
  // the axis pixels.
  const bool minorGrid = FMinorGrid->Visible();
  if (minorGrid) {
    const double v = s < WorkMinimum ? s : std::pow(base, LogN(base, WorkMinimum) - 1);
    if (v < WorkMinimum) TickPositions.push_back(ValueToPixel(v));
  }
  bool drew = false;
  int count = 0;
  // A label a power of the base; when they do not all fit along the axis
  // (hundreds of decades), every k-th, at the powers whose exponent k
  // divides, so that no two are drawn over each other.
  const int k = LogLabelStride(base, s);
  const long long first = Round(LogN(base, s));
  // Rounds the first exponent up to a multiple of k, for either sign: with k 3, 1 becomes 3 and -4
  // becomes -3. The integer division cuts towards zero, which is why negative exponents need their
  // own form.
  const long long start = first >= 0 ? (first + k - 1) / k * k : -(-first / k * k);
  const double stride = std::pow(base, static_cast<double>(k));
  for (double v = k == 1 ? s : std::pow(base, static_cast<double>(start)); v <= WorkMaximum && count < kMaxLabels;
       v *= stride, ++count) {
    if (v >= WorkMinimum) {
      DrawValueLabel(v);
      drew = true;
    }
  }
  // No power of the base lies on the axis, so it is labelled in steps of s divided by the base.
  // From 20 to 80 in base 10, s is 10 and the step 1, which gives 20, 21 and so on up to 80.
  if (!drew) {
    const double d = std::pow(base, LogN(base, s) - 1);
    count = 0;
    for (double v = s; v <= WorkMaximum && d > 0 && count < kMaxLabels; v += d, ++count)
      if (v >= WorkMinimum) DrawValueLabel(v);
  }
  // s may have been rounded past the maximum, as 40 to 80 gives 100. Its position closes the last
  // interval for the minor grid.
  if (minorGrid && s > WorkMaximum) TickPositions.push_back(ValueToPixel(s));
}

// Asks the handler for one value after another. v is handed back as the previous call left it,
// starting at the minimum, so a handler can simply add its step.
void TChartAxis::DrawCustomLabels(double Inc, int StepIndex) {
  double v = WorkMinimum;
  // Starts as true, so a handler that does not touch it on the first call gets the computed labels
  // instead. It is not set again between calls: once the handler has made it false, it stays so
  // until the handler ends the labels.
  bool stop = true;
  // A handler that never sets stop must not hang the paint: 2001 labels is
  // more than any axis can show.
  for (int index = 0; index <= 2000; ++index) {
    FParentChart->OnGetNextAxisLabel(this, index, v, stop);
    if (stop) {
      if (index == 0) {
        if (FLogarithmic && FIncrement == 0) DrawLogLabels();
        else DrawDefaultLabels(Inc, StepIndex);
      }
      return;
    }
    // The handler's values end at the first one off the axis (with a small
    // tolerance for values computed by adding increments).
    if (v < WorkMinimum - 1e-7 || v > WorkMaximum + 1e-7) return;
    DrawValueLabel(v);
  }
}

// Labels point indexes rather than values: it walks all indexes visible in some series, and for
// each takes the first series that has a text. LabelSeries only holds the candidates while this
// runs and is emptied on the way out.
void TChartAxis::DrawSeriesLabels(TAxisLabelStyle Style) {
  LabelSeries->Clear();
  int first = -1, last = -1;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (!s->Active() || !s->IsOnAxis(this)) continue;
    LabelSeries->Add(s);
    // FirstVisible and LastVisible are read right after this call, because it brings them up to
    // date. A negative FirstVisible marks a series with nothing in view and is left out of the
    // span.
    s->FindVisibleRange();
    if (s->FirstVisible >= 0 && (first < 0 || s->FirstVisible < first)) first = s->FirstVisible;
    last = std::max(last, s->LastVisible);
  }
  if (first < 0 || last < 0) {
    LabelSeries->Clear();
    return;
  }
  TCanvas3D* canvas = Canvas();
  // True when the text runs across the axis, so that its height, not its width, takes up room
  // along it.
  const bool across =
      FHorizontal ? (FLabelsAngle == 90 || FLabelsAngle == 270) : !(FLabelsAngle == 90 || FLabelsAngle == 270);
  bool haveLast = false;
  int lastPos = 0, lastHalf = 0;
  for (int index = first; index <= last; ++index) {
    TChartSeries* series = nullptr;
    std::string text;
    for (TChartSeries* s : *LabelSeries) {
      if (s->FirstVisible < 0 || index < s->FirstVisible || index > s->LastVisible) continue;
      text = Style == talMark ? s->BuildMarkText(index) : s->PointLabel(TPointIndex::OfSeries(index));
      // The handler may change the text before it is tested. Emptying it passes the index on to
      // the next series, and leaves the index without a label if no series has a text.
      if (FParentChart->OnGetAxisLabel) FParentChart->OnGetAxisLabel(this, s, index, text);
      if (!text.empty()) {
        series = s;
        break;
      }
    }
    if (!series) continue;
    const double value =
        FHorizontal ? series->XValue(TPointIndex::OfSeries(index)) : series->YValue(TPointIndex::OfSeries(index));
    if (value < WorkMinimum || value > WorkMaximum) continue;
    const int p = ValueToPixel(value);
    if (!FTickOnLabelsOnly) TickPositions.push_back(p);
    if (!Labels()) continue;
    canvas->ApplyFont(LabelsFont());
    int lines = 0;
    const int width = FParentChart->WidestLineWidth(text, lines);
    int w = across ? FontHeight() * lines : width;
    // Compares with the last label drawn, on both sides, as positions may rise or fall. With a
    // separation of 10 and labels 50 wide, a first label at 100 reaches to 125; the next counts 30
    // to each side and so needs position 155 or more. A separation of 0 draws them all.
    if (FLabelsSeparation > 0 && haveLast) {
      // The separation is a percentage of the label's size: half the label plus
      // its share of the gap on each side must stay clear of the last label.
      w = (w + static_cast<int>(Trunc(w * 0.02 * FLabelsSeparation))) / 2;
      if (p - w >= lastPos + lastHalf || p + w <= lastPos - lastHalf) {
        PlaceLabel(p, text, nullptr);
        lastPos = p;
        lastHalf = w;
      }
    } else {
      PlaceLabel(p, text, nullptr);
      lastPos = p;
      lastHalf = w / 2;
      haveLast = true;
    }
  }
  LabelSeries->Clear();
}

void TChartAxis::DrawDepthLabels() {
  if (FParentChart->ActiveSeriesCount() == 0) return;
  // Keeps the ends within what an int can hold for the casts below, and turns away NaN, which
  // fails both comparisons.
  if (!(std::fabs(WorkMinimum) < 1e9 && std::fabs(WorkMaximum) < 1e9)) return;
  const int from = static_cast<int>(Trunc(WorkMinimum)), to = static_cast<int>(Trunc(WorkMaximum));
  for (int k = from; k <= to; ++k) {
    // Takes the middle of the k-th unit counted back from the maximum, so a higher series index
    // means a lower value. For a range of -0.5 to 2.5, indexes 0, 1 and 2 fall on the values 2, 1
    // and 0.
    const int p = ValueToPixelY(WorkMaximum - k - 0.5);
    if (!FTickOnLabelsOnly) TickPositions.push_back(p);
    if (!Labels()) continue;
    std::string text = FParentChart->LegendSeriesTitle(k, true);
    if (FParentChart->OnGetAxisLabel) FParentChart->OnGetAxisLabel(this, nullptr, k, text);
    PlaceLabel(p, text, nullptr);
  }
}

void TChartAxis::DrawItemLabels() {
  for (int i = 0; i < FLabelItems->Count(); ++i) {
    TAxisItem* item = FLabelItems->ItemAt(i);
    const double v = item->Value();
    if (v < FMinimum || v > FMaximum) continue;
    const int p = ValueToPixel(v);
    if (!FTickOnLabelsOnly) TickPositions.push_back(p);
    // A hidden item has already left its tick above unless ticks are tied to labels, in which case
    // it leaves nothing.
    if (!item->Visible()) continue;
    // The item is handed on as its own format, so it brings its own font and frame. An empty text
    // stands for the formatted value.
    PlaceLabel(p, item->Text().empty() ? FormatLabelValue(v) : item->Text(), item);
  }
}

// The common end of the label methods. P is the pixel along the axis, which on a depth axis is a
// depth. Without a Format of its own, the label takes the font and frame shared through
// LabelItems.
void TChartAxis::PlaceLabel(int P, const std::string& Text, TGrafCustomShape* Format) {
  TCanvas3D* canvas = Canvas();
  if (FTickOnLabelsOnly) TickPositions.push_back(P);
  TGrafCustomShape* shape = Format ? Format : FLabelItems->Format();
  canvas->ApplyFont(shape->Font());
  canvas->CanvasBrush()->SetStyle(bsClear);
  if (RunsAlongDepth) {
    // Whatever filled last (a wall, a legend symbol) may have left the
    // background opaque: the labels would be boxes of its colour.
    canvas->SetBackgroundMode(TRANSPARENT);
    canvas->SetTextAlignment(DepthAxisAlignment());
    TView3DOptions* view = FParentChart->View3DOptions();
    if (view->Orthogonal() || view->Rotation() == 360) P += FontHeight() / 2;
    // Half a character and 2 pixels clear of the depth axis line.
    const int x = FOtherSide ? LabelsPos : LabelsPos - canvas->TextWidth("W") / 2 - 2;
    canvas->TextOut3D(x, DepthAxisLinePos(), P, Text);
    canvas->SetTextAlignment(TA_LEFT);
    return;
  }
  int c = LabelsPos;
  // FAlternateRow counts the labels drawn since DrawAxis set it to 0. On a horizontal axis the
  // second, fourth and so on move to the outer row; on a vertical one the first, third and so on
  // do, by the widest label's width.
  if (FLabelsAlternate) {
    const bool outer = FHorizontal ? (FAlternateRow % 2 == 1) : (FAlternateRow % 2 == 0);
    if (outer) {
      if (FHorizontal) c += FOtherSide ? -FontHeight() : FontHeight();
      else c += FOtherSide ? WidestLabelWidth() : -WidestLabelWidth();
    }
    ++FAlternateRow;
  }
  // A label measured wider than the room the layout keeps is cut to it;
  // one of a size set by LabelsSize is the user's own.
  const std::string shown = FLabelsSize == 0 ? FittedText(Text, FLabelsAngle, false) : Text;
  if (FHorizontal) DrawLabelText(P, c, FLabelsAngle, shown, shape);
  else DrawLabelText(c, P, FLabelsAngle, shown, shape);
}

// X and Y are the point the label hangs from, beside the axis. The method picks the alignment for
// side and angle, shifts the start for several lines, paints the frame, lets OnDrawLabel change
// the result and then writes line by line. Titles come through here too.
void TChartAxis::DrawLabelText(int X, int Y, int Angle, const std::string& Text, TGrafCustomShape* Format) {
  TCanvas3D* canvas = Canvas();
  if (!canvas) return;
  const int fh = FontHeight();
  const int h = fh / 2;
  const bool other = FOtherSide;
  unsigned align = TA_LEFT;
  const int angle = Angle == 360 ? 0 : Angle;
  if (FHorizontal) {
    switch (angle) {
      case 0: align = TA_CENTER | (other ? TA_BOTTOM : TA_TOP); break;
      case 45:
        align = TA_LEFT;
        if (!other) {
          // Text at 45 degrees climbs to the right, so under a bottom axis its start is moved back
          // and down until its end meets the label's point. A text 100 wide moves by 71 pixels
          // both ways.
          const int d = static_cast<int>(Round(canvas->TextWidth(Text) * std::sin(M_PI / 4)));
          X -= d;
          Y += d;
        } else {
          const int d = canvas->TextWidth("Wj");
          X -= d;
          Y -= d;
        }
        break;
      case 90:
        align = other ? TA_LEFT : TA_RIGHT;
        X -= h;
        break;
      case 180: align = TA_CENTER | (other ? TA_TOP : TA_BOTTOM); break;
      case 270:
        align = other ? TA_RIGHT : TA_LEFT;
        X += h;
        break;
      default: align = TA_LEFT; break;
    }
  } else {
    switch (angle) {
      case 0:
        Y -= h;
        // Moves the anchor across the whole label area and turns the alignment round, so that the
        // texts line up at the far edge instead of at the axis line.
        if (FLabelsAlign == alOpposite) {
          if (other) {
            align = TA_RIGHT;
            X += LabelsAreaWidth();
          } else {
            align = TA_LEFT;
            X -= LabelsAreaWidth();
          }
        } else {
          align = other ? TA_LEFT : TA_RIGHT;
        }
        break;
      case 45: align = TA_LEFT; break;
      case 90: align = other ? TA_CENTER : (TA_CENTER | TA_BOTTOM); break;
      case 180:
        align = other ? TA_RIGHT : TA_LEFT;
        Y += h;
        break;
      case 270: align = other ? (TA_CENTER | TA_BOTTOM) : TA_CENTER; break;
      default: align = TA_LEFT; break;
    }
  }
  int n = TextLineCount(Text);
  // The advance from one line to the next. It is negative at 180 and 270 degrees, where the lines
  // follow each other in the opposite direction.
  const int d = (angle == 180 || angle == 270) ? -fh : fh;
  if (FHorizontal) {
    // The drawing loop advances before each line, so the start is set back first. Below the axis
    // one step is enough; above it all n are needed: two lines of 12 start at Y - 24 and are
    // written at Y - 12 and Y, with the last one resting on the label's point.
    if (angle == 0) Y -= other ? n * d : d;
    else if (angle == 90 || angle == 270) X -= static_cast<int>(Round(d / 2.0 * (n + 1)));
    else if (angle == 180) Y -= other ? d : n * d;
  } else {
    if (angle == 0 || angle == 180) Y -= static_cast<int>(Round(d / 2.0 * (n + 1)));
    else if (angle == 90) X -= other ? d : n * d;
    else if (angle == 270) X -= other ? n * d : d;
  }
  const int z = DepthPixel;
  if (Format && !Format->Transparent()) {
    int widest = 0;
    for (const std::string& line : LinesOf(Text)) widest = std::max(widest, canvas->TextWidth(line));
    TRect r;
    r.Left = X;
    // The first line is written one advance after Y, so the frame begins there as well.
    r.Top = Y + d;
    const int height = d * std::max(n, 1);
    if (align & TA_BOTTOM) r.Top -= height;
    r.Bottom = r.Top + height;
    // TA_CENTER contains the bit of TA_RIGHT, so centring must be tested first and against the
    // full mask. A plain bit test would take right-aligned text for centred.
    if ((align & TA_CENTER) == TA_CENTER) r.Left = X - widest / 2;
    else if (align & TA_RIGHT) r.Left = X - widest;
    r.Right = r.Left + widest;
    const int half = canvas->TextWidth("W") / 2;
    r.Left -= half;
    r.Right += half;
    // At 180 and 270 degrees d is negative and the height with it, which leaves the rectangle
    // upside down.
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    if (z != 0) r = canvas->ProjectRectAtDepth(r, z);
    // The text keeps the font it came with (a title frames itself with the
    // labels' format but is written in its own font).
    TFont font;
    font.Assign(canvas->CanvasFont());
    Format->PaintRotated(r, FLabelsAngle, z);
    canvas->CanvasFont()->Assign(&font);
  }
  canvas->SetTextAlignment(align);
  canvas->SetBackgroundMode(TRANSPARENT);
  int x = X, y = Y, zz = z;
  std::string text = Text;
  // The handler works on copies, so its changes last for this label only. At 0, 90, 180 and 270
  // degrees the position it sees is one line advance before the first line. Refusing the label
  // still has to put the alignment back.
  if (OnDrawLabel) {
    bool draw = true;
    OnDrawLabel(this, x, y, zz, text, draw);
    if (!draw) {
      canvas->SetTextAlignment(TA_LEFT);
      return;
    }
    n = TextLineCount(text);
  }
  for (const std::string& line : LinesOf(text)) {
    if (angle == 0) {
      y += d;
      // Exponents are raised only in upright text, and FExponentOff keeps a title containing the
      // letter e from being split.
      if (FLabelsExponent && !FExponentOff) DrawExponentText(x, y, zz, line);
      else canvas->TextOut3D(x, y, zz, line);
    } else {
      if (angle == 90 || angle == 270) x += d;
      else if (angle == 180) y += d;
      canvas->RotateLabel3D(x, y, zz, line, angle);
    }
  }
  canvas->SetTextAlignment(TA_LEFT);
}

// Splits at the first E or e: "2.5E-3" becomes "2.5" with a raised "-3". A text without that
// letter is drawn whole.
void TChartAxis::DrawExponentText(int X, int Y, int Z, const std::string& Text) {
  TCanvas3D* canvas = Canvas();
  size_t e = std::string::npos;
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == 'E' || Text[i] == 'e') {
      e = i;
      break;
    }
  if (e == std::string::npos) {
    canvas->TextOut3D(X, Y, Z, Text);
    return;
  }
  const std::string mantissa = Text.substr(0, e), exponent = Text.substr(e + 1);
  const unsigned align = canvas->GetTextAlignment();
  // The exponent of "1E5" style labels is drawn raised half a line at three
  // quarters of the size, as a superscript.
  const int raised = Y - (FontHeight() - 1) / 2 + 2;
  TFont* font = canvas->CanvasFont();
  const int size = font->Size();
  // Left alignment has none of the TA_CENTER bits, so right-aligned and centred text both take the
  // other branch.
  const bool leftAligned = (align & TA_CENTER) == 0;
  if (leftAligned) {
    canvas->TextOut3D(X, Y, Z, mantissa);
    // The mantissa must be measured before the font shrinks, because its full-size width places
    // the exponent.
    const int mw = canvas->TextWidth(mantissa);
    font->SetSize(size - size / 4);
    canvas->TextOut3D(X + mw + 1, raised, Z, exponent);
  } else {
    // Right-aligned or centred text is built from its end: the exponent goes at X, and the
    // mantissa is set left of it by the exponent's width in the small font. Size 12 shrinks to 9.
    font->SetSize(size - size / 4);
    const int ew = canvas->TextWidth(exponent);
    canvas->TextOut3D(X, raised, Z, exponent);
    font->SetSize(size);
    canvas->TextOut3D(X - ew - 1, Y, Z, mantissa);
  }
  // The canvas font is shared with the labels that follow, which would otherwise be drawn and
  // measured at the smaller size.
  font->SetSize(size);
}

void TChartAxis::PlaceTitle() {
  if (!FTitle->Visible() || FTitle->Caption().empty()) return;
  TCanvas3D* canvas = Canvas();
  canvas->ApplyFont(FTitle->Font());
  canvas->CanvasBrush()->SetStyle(bsClear);
  if (RunsAlongDepth) {
    // Whatever filled last (a wall, a legend symbol) may have left the
    // background opaque: the labels would be boxes of its colour.
    canvas->SetBackgroundMode(TRANSPARENT);
    canvas->SetTextAlignment(DepthAxisAlignment());
    canvas->TextOut3D(TitlePos, DepthAxisLinePos(), FParentChart->DepthExtentX / 2, FTitle->Caption());
    canvas->SetTextAlignment(TA_LEFT);
    return;
  }
  // Must be cleared on every way out, including an exception thrown while drawing, or the labels
  // of later paints would lose their raised exponents.
  FExponentOff = true;
  try {
    TGrafCustomShape* format = FLabelItems->Format();
    // The caption is cut only when its room is measured; a TitleSize set by the user keeps it
    // whole.
    const std::string caption =
        FTitleSize == 0 ? FittedText(FTitle->Caption(), FTitle->Angle(), true) : FTitle->Caption();
    if (FHorizontal) DrawLabelText(CenterPixel, TitlePos, FTitle->Angle(), caption, format);
    else DrawLabelText(TitlePos, CenterPixel, FTitle->Angle(), caption, format);
  } catch (...) {
    FExponentOff = false;
    throw;
  }
  FExponentOff = false;
}

// Draws the caption uncut at a place the caller picks, without asking whether the title is
// visible.
void TChartAxis::DrawTitleText(int X, int Y) {
  TCanvas3D* canvas = Canvas();
  if (!canvas) return;
  canvas->ApplyFont(FTitle->Font());
  FExponentOff = true;
  DrawLabelText(X, Y, FTitle->Angle(), FTitle->Caption(), FLabelItems->Format());
  FExponentOff = false;
}

// ---- Line, ticks and grid ------------------------------------------------------------------------

void TChartAxis::DrawTick(int Pos, int Offset, int Length, int WallOffset) {
  // Positive Offset and Length lead away from the chart. DrawLineTicksGrid passes both as negative
  // for the inner ticks, which turns the same code towards the plot. Pos is the pixel along the
  // axis, or the depth on a depth axis.
  TCanvas3D* canvas = Canvas();
  if (RunsAlongDepth) {
    const int y = DepthAxisLinePos();
    if (FOtherSide) canvas->LineAtDepth(AxisLinePos + Offset, y, AxisLinePos + Offset + Length, y, Pos);
    else canvas->LineAtDepth(AxisLinePos - Offset, y, AxisLinePos - Offset - Length, y, Pos);
    return;
  }
  const int z = DepthPixel;
  if (FHorizontal) {
    if (FOtherSide) canvas->LineAtDepth(Pos, AxisLinePos - Offset, Pos, AxisLinePos - Offset - Length, z);
    else
      canvas->LineAtDepth(Pos, AxisLinePos + WallOffset + Offset, Pos, AxisLinePos + WallOffset + Offset + Length, z);
  } else if (FOtherSide) {
    canvas->LineAtDepth(AxisLinePos + WallOffset + Offset, Pos, AxisLinePos + WallOffset + Offset + Length, Pos, z);
  } else {
    canvas->LineAtDepth(AxisLinePos - WallOffset - Offset, Pos, AxisLinePos - WallOffset - Offset - Length, Pos, z);
  }
}

void TChartAxis::DrawGridLine(int Pos) {
  TCanvas3D* canvas = Canvas();
  const TRect& r = FParentChart->ChartArea;
  const int depth = FParentChart->DepthExtentX;
  // A line at one depth shows on two walls: upright along the left side and level along the
  // bottom.
  if (RunsAlongDepth) {
    canvas->VerticalLine3D(r.Left, r.Top, r.Bottom, Pos);
    canvas->HorizontalLine3D(r.Left, r.Right, r.Bottom, Pos);
    return;
  }
  if (FParentChart->View3D()) {
    // With the axes behind the series, a grid line has two parts: one on the back wall, and one
    // running forward from it at the axis line.
    if (FParentChart->AxisBehind()) {
      if (!SuppressBackGrid) {
        if (FHorizontal) canvas->VerticalLine3D(Pos, r.Top, r.Bottom, depth);
        else canvas->HorizontalLine3D(r.Left, r.Right, Pos, depth);
      }
      if (!SuppressSideGrid) {
        // How far forward the second part comes. With a depth of 200 and a ZPosition of 25 it runs
        // from 200 to 50; at 100 it would have no length and is left out.
        const int b = static_cast<int>(Round(depth * FGrid->ZPosition() * 0.01));
        if (b != depth) {
          if (FHorizontal) canvas->DepthLine3D(Pos, AxisLinePos, depth, b);
          else canvas->DepthLine3D(AxisLinePos, Pos, depth, b);
        }
      }
    } else if (FHorizontal) {
      canvas->VerticalLine3D(Pos, r.Top, r.Bottom, 0);
    } else {
      canvas->HorizontalLine3D(r.Left, r.Right, Pos, 0);
    }
    return;
  }
  if (FHorizontal) canvas->VerticalLine(Pos, r.Top + 1, r.Bottom);
  else canvas->HorizontalLine(r.Left + 1, r.Right, Pos);
}

// Draws the minor ticks or, with Grid, the minor grid lines, with the pen the caller has set.
// Positions come from TickPositions, so the labels must have been placed before.
void TChartAxis::DrawMinorMarks(bool Grid) {
  const int count = FMinorTickCount;
  if (count <= 0 || TickPositions.empty()) return;
  const int wall = FParentChart->WallThickness(this);
  auto mark = [&](int p) {
    if (!(StartPixel < p && p < EndPixel)) return;
    if (Grid) DrawGridLine(p);
    else DrawTick(p, 1, FMinorTickLength, (FHorizontal && FOtherSide) || RunsAlongDepth ? 0 : wall);
  };
  // A gap of n pixels holds at most n - 1 distinct marks; a larger stored
  // count would cost work without drawing anything more.
  auto marksIn = [count](double gapPixels) {
    const double room = std::floor(std::abs(gapPixels)) - 1;
    return room <= 0 ? 0 : static_cast<int>(std::min<double>(count, room));
  };
  if (!FLogarithmic) {
    // The spacing comes from the distance between two ticks, so a single tick gives no minor marks
    // on a linear axis.
    if (TickPositions.size() < 2) return;
    const std::vector<int>& t = TickPositions;
    const size_t last = t.size() - 1;
    // Carries the first gap's spacing on beyond both outermost ticks, up to the axis ends, where
    // mark drops the rest. With ticks at 100 and 140 and 3 marks, the step is 10: 90, 80 and 70 on
    // one side, 150, 160 and 170 on the other.
    const int outer = marksIn(t[1] - t[0]);
    const double s = (t[1] - t[0]) / (outer + 1.0);
    for (int j = 1; j <= outer; ++j) {
      mark(t[0] - static_cast<int>(Round(j * s)));
      mark(t[last] + static_cast<int>(Round(j * s)));
    }
    for (size_t i = 1; i <= last; ++i) {
      const int n = marksIn(t[i] - t[i - 1]);
      for (int j = 1; j <= n; ++j) mark(t[i] - static_cast<int>(Round(j * (t[i] - t[i - 1]) / (n + 1.0))));
    }
    return;
  }
  // Marks are evenly spaced in value, not in pixels, between a tick's value and base times that
  // value. In base 10 with 8 marks, the tick at 10 gives 20, 30 and so on up to 90; with 3 marks
  // it gives 32.5, 55 and 77.5.
  const double base = FLogarithmicBase;
  std::vector<double> values;
  const double lastValue = PixelToValue(TickPositions.back());
  // Adds the value one power below the last tick and, after the loop, the one above it, so that
  // the stretches of the axis beyond the ticks are filled too.
  values.push_back(lastValue / base);
  for (int p : TickPositions) values.push_back(PixelToValue(p));
  values.push_back(lastValue * base);
  // Every step of the base spans the same number of pixels on a log scale.
  const double logRange = std::abs(std::log(WorkMaximum) - std::log(WorkMinimum));
  // On 300 pixels covering three powers, each takes 100, which caps the marks in it at 99. An
  // empty range has no finite answer, and the stored count is then used.
  const double stepPixels = std::abs(double(EndPixel) - StartPixel) * std::log(base) / logRange;
  const int n = std::isfinite(stepPixels) ? marksIn(stepPixels) : count;
  const double f = 1.0 / (n + 1.0);
  std::set<double> seen;
  for (double v : values) {
    // Two ticks on one pixel, or an added neighbour that equals a tick, would otherwise draw the
    // same marks twice.
    if (!seen.insert(v).second) continue;
    const double step = (v * base - v) * f;
    if (!(step > 0) || !std::isfinite(step)) continue;
    // Only the marks that fall inside the axis.
    const double first = std::max(1.0, std::ceil((WorkMinimum - v) / step));
    const double stop = std::min(double(n), std::floor((WorkMaximum - v) / step));
    for (double k = first; k <= stop; ++k) {
      const double m = v + k * (v * base - v) * f;
      // Rounding in the bounds above can let through a mark that lies just outside the range.
      if (m > WorkMaximum || m < WorkMinimum) continue;
      mark(ValueToPixel(m));
    }
  }
}

void TChartAxis::DrawLineTicksGrid() {
  TCanvas3D* canvas = Canvas();
  const int w = FParentChart->WallThickness(this);
  const TRect& area = FParentChart->ChartArea;
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->SetBackgroundMode(TRANSPARENT);
  if (FAxisPen->Visible()) {
    if (FAxisPen->LineMode() != lmLine) {
      // Cylinders and bars are filled bodies, so they take the pen's colour through the brush and
      // are drawn without an outline.
      canvas->CanvasPen()->SetStyle(psClear);
      canvas->CanvasBrush()->SetStyle(bsSolid);
      canvas->CanvasBrush()->SetColor(FAxisPen->Color());
    } else {
      canvas->ApplyPen(FAxisPen.get());
    }
    if (RunsAlongDepth) {
      const int y = FOtherSide ? area.Bottom + FParentChart->WallThickness(FParentChart->BottomAxis()) - DepthPixel
                               : area.Top - DepthPixel;
      canvas->DepthLine3D(AxisLinePos, y, StartPixel, EndPixel);
    } else {
      int start = StartPixel, end = EndPixel, pos = AxisLinePos;
      // Lengthens the line by the thickness of the walls it meets and moves it outwards by its own
      // wall, so that it follows the outer edge of the walls and not the chart area.
      if (FHorizontal && !FOtherSide) {
        start -= FParentChart->WallThickness(FParentChart->LeftAxis());
        end += FParentChart->WallThickness(FParentChart->RightAxis());
        pos += w;
      } else if (!FHorizontal) {
        pos += FOtherSide ? w : -w;
        end += FParentChart->WallThickness(FParentChart->BottomAxis());
      }
      const int z = DepthPixel;
      const int pw = FAxisPen->Width();
      switch (FAxisPen->LineMode()) {
        case lmLine:
          if (FHorizontal) canvas->HorizontalLine3D(start, end, pos, z);
          else canvas->VerticalLine3D(pos, start, end, z);
          break;
        case lmCylinder:
          if (FHorizontal) canvas->Cylinder(false, start, pos - pw, end, pos + pw, z - pw, z + pw, true);
          else canvas->Cylinder(true, pos - pw, start, pos + pw, end, z - pw, z + pw, true);
          break;
        case lmRectangle:
          if (FHorizontal) canvas->Cube(start, end, pos - pw, pos + pw, z - pw, z + pw, true);
          else canvas->Cube(pos - pw, pos + pw, start, end, z - pw, z + pw, true);
          break;
      }
    }
  }
  canvas->CanvasBrush()->SetStyle(bsClear);
  // Top and depth axes are drawn without a wall offset, so their ticks start at the axis line
  // itself.
  const int tickWall = (FHorizontal && FOtherSide) || RunsAlongDepth ? 0 : w;
  if (FTicks->Visible()) {
    canvas->ApplyPen(FTicks.get());
    for (int t : TickPositions) DrawTick(t, 1, FTickLength, tickWall);
  }
  // Called before the grid so that the lines stay visible on top of the stripes, and after the
  // labels, since TickPositions is complete by now.
  if (GridBandHook) GridBandHook(this);
  if (FGrid->Visible()) {
    const TColor color = FGrid->Color() == clDefault ? clGray : FGrid->Color();
    canvas->ApplyPenWithColor(FGrid.get(), color);
    // Centred lines need two neighbouring ticks: 100 and 140 give a line at 120. The stretches
    // outside the outermost ticks get none.
    if (FGrid->BetweenTicks()) {
      for (size_t i = 1; i < TickPositions.size(); ++i) {
        const int p = static_cast<int>(Round((TickPositions[i] + TickPositions[i - 1]) * 0.5));
        if (StartPixel < p && p < EndPixel) DrawGridLine(p);
      }
    } else {
      for (int p : TickPositions)
        if (StartPixel < p && p < EndPixel) DrawGridLine(p);
    }
  }
  if (FTicksInner->Visible()) {
    canvas->ApplyPen(FTicksInner.get());
    for (int t : TickPositions) DrawTick(t, -1, -FTickInnerLength, tickWall);
  }
  if (!TickPositions.empty()) {
    if (FMinorTicks->Visible()) {
      canvas->ApplyPen(FMinorTicks.get());
      DrawMinorMarks(false);
    }
    if (FMinorGrid->Visible()) {
      canvas->ApplyPen(FMinorGrid.get());
      DrawMinorMarks(true);
    }
  }
  canvas->SetBackgroundMode(OPAQUE);
}

// ---- Bounds, hit test and one-off ranges -----------------------------------------------------

TRect TChartAxis::GetBoundsRect() const {
  const int a0 = std::min(StartPixel, EndPixel), a1 = std::max(StartPixel, EndPixel);
  int c0, c1;
  // Across: from the labels to the axis line, three pixels beyond the line.
  const bool labelsAfterLine = FHorizontal ? !FOtherSide : FOtherSide;
  // Labels lie at higher pixels than the line on bottom and right axes, at lower ones on top and
  // left axes. A left axis with its line at 60 and labels at 40 covers 40 to 63.
  if (labelsAfterLine) {
    c0 = AxisLinePos - 3;
    c1 = LabelsPos;
  } else {
    c0 = LabelsPos;
    c1 = AxisLinePos + 3;
  }
  if (c0 > c1) std::swap(c0, c1);
  return FHorizontal ? Rect(a0, c0, a1, c1) : Rect(c0, a0, c1, a1);
}

bool TChartAxis::ContainsPoint(int X, int Y) {
  if (!FParentChart || !FParentChart->AxisShown(this)) return false;
  TRect r = GetBoundsRect();
  if (FParentChart->View3D())
    r = FParentChart->PanelCanvas()->ProjectRectAtDepth(r, FOtherSide ? FParentChart->DepthExtentX : 0);
  // Projection may exchange the corners, and the comparisons below need them in order. All four
  // edges count as inside.
  r = NormalizeRect(r);
  return X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom;
}

void TChartAxis::DrawCustomRange(double AMin, double AMax, double AIncrement, int AStartPixel, int AEndPixel,
                                 int AAxisLinePos, int ALabelsPos, int ATitlePos, bool GridVisible) {
  const double oldMin = FMinimum, oldMax = FMaximum, oldInc = FIncrement;
  const bool oldAuto = FAutomatic;
  const double oldWorkMin = WorkMinimum, oldWorkMax = WorkMaximum;
  // Shared by the normal and the exception path. The scale's factors depend on the Work range, so
  // RecalcRange has to come after the old ends are back.
  auto restore = [&] {
    FMinimum = oldMin;
    FMaximum = oldMax;
    FIncrement = oldInc;
    FAutomatic = oldAuto;
    WorkMinimum = oldWorkMin;
    WorkMaximum = oldWorkMax;
    RecalcRange();
  };
  // The fields are written directly because SetRange would also move the axes that have this one
  // as their master.
  FAutomatic = false;
  FMinimum = AMin;
  FMaximum = AMax;
  FIncrement = AIncrement;
  WorkMinimum = AMin;
  WorkMaximum = AMax;
  LabelsPos = ALabelsPos;
  TitlePos = ATitlePos;
  AxisLinePos = AAxisLinePos;
  StartPixel = AStartPixel;
  EndPixel = AEndPixel;
  RecalcSizeAndCenter();
  const bool oldVisible = FGrid->Visible();
  TNotifyEvent oldChange = FGrid->OnChange;
  // Detached while the grid's visibility is switched for this one drawing, so that neither the
  // change nor its undoing is reported. The handler goes back after the old visibility is set.
  FGrid->OnChange = nullptr;
  FGrid->SetVisible(GridVisible);
  try {
    // False keeps the line position given by the caller instead of taking one from the chart area.
    DrawAxis(false);
  } catch (...) {
    FGrid->SetVisible(oldVisible);
    FGrid->OnChange = oldChange;
    restore();
    throw;
  }
  FGrid->SetVisible(oldVisible);
  FGrid->OnChange = oldChange;
  restore();
}
