// Mutation driver of stored charts holding the further series (the
// component stream that the chart file wraps): every series type of
// chart/extra with its own stored settings and points, pictures included.
//
// Targets:
//   binary  ReadComponentFromStream into a new chart
//   text    TextToComponent of the text form
// Rules: only the layer's exceptions come out; a chart that was read is
// drawn (flat and 3D) and writes a stream that reads again with the same
// number of points in each series.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../platform/fuzzdriver.h"
#include "chart/core/chart.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/arrow_series.h"
#include "chart/extra/series/bar_3d_series.h"
#include "chart/extra/series/bezier_series.h"
#include "chart/extra/series/box_plot_series.h"
#include "chart/extra/series/bubble_series.h"
#include "chart/extra/series/calendar_series.h"
#include "chart/extra/series/donut_series.h"
#include "chart/extra/series/error_bar_series.h"
#include "chart/extra/series/funnel_series.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/series/gauge_series.h"
#include "chart/extra/series/image_bar_series.h"
#include "chart/extra/series/image_point_series.h"
#include "chart/extra/series/line_point_series.h"
#include "chart/extra/series/polar_series.h"
#include "chart/extra/series/pyramid_series.h"
#include "chart/extra/series/rose_clock_series.h"
#include "chart/extra/series/shape_series.h"
#include "chart/extra/series/smith_series.h"
#include "chart/extra/series/volume_pipe_series.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"

// Builds charts filled with the extra series, stores them as binary or text seeds, and reads
// mutated copies into a new chart. Both forms then meet in Check, which draws the chart, writes it
// in the binary form, reads that into a second chart and compares series and point counts. Reading
// and checking happen inside one ExpectLayerErrors call, so exceptions from drawing or writing are
// judged like those from reading. Qt start-up and class registration come before the seeds are
// made.
void EnsureQtApplication();  // the drawing layer's Qt start-up

namespace {

// Copies by pointer and size, so zero bytes in the component stream are kept and the result
// outlives the stream.
std::string Bytes(TMemoryStream& m) {
  return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// One chart per group of series, each with settings away from the defaults.
std::vector<std::unique_ptr<TChart>> SeedCharts() {
  std::vector<std::unique_ptr<TChart>> charts;
  // Opens the next chart and hands back a plain pointer to it. The vector keeps ownership, and the
  // pointer stays good when the vector grows, since only the unique_ptr moves and not the chart.
  auto chart = [&] {
    charts.push_back(std::make_unique<TChart>(nullptr));
    charts.back()->SetName("Chart1");
    return charts.back().get();
  };
  // Counts on across the charts and is not reset: the first chart gets Series1 to Series3, so the
  // second starts at Series4.
  int names = 0;
  // Names the series, puts it into the chart and fills it before the caller changes any settings,
  // so those settings are applied on top of the demo data. It returns the base type; the callers'
  // static_cast is valid because each passes a newly made object of exactly the type it casts to.
  auto add = [&](TChart* c, TChartSeries* s) {
    s->SetName("Series" + std::to_string(++names));
    s->SetParentChart(c);
    // Set again for each series, so that random demo values do not depend on how many series came
    // before. BinarySeeds and TextSeeds each build the charts anew, and this keeps their demo
    // points alike.
    RandSeed = 99;
    s->LoadDemoData(6);
    // Asks for the points to go into the stream along with the settings. Check sets the same flag
    // on what it has read, for the same reason.
    s->ForceSaveData = true;
    return s;
  };
  {
    TChart* c = chart();
    auto* p = static_cast<TPolarSeries*>(add(c, new TPolarSeries(c)));
    p->SetCircleLabels(true);
    p->SetClockWiseLabels(true);
    p->SetTransparency(40);
    p->Brush()->SetStyle(bsSolid);
    p->SetCircleBackColor(clYellow);
    p->CircleGradient()->SetVisible(true);
    p->CircleLabelsFont()->SetSize(13);
    p->SetCircleLabelsRotated(true);
    p->CirclePen()->SetWidth(2);
    p->SetCloseCircle(false);
    p->SetRadiusIncrement(2.5);
    p->SetAngleIncrement(45);
    p->SetCircleLabelsInside(true);
    p->SetRotationAngle(30);
    p->Pointer()->SetStyle(psTriangle);
    p->Pen()->SetWidth(3);
    auto* r = static_cast<TRadarSeries*>(add(c, new TRadarSeries(c)));
    r->SetLabelsMargin(-20);
    add(c, new TPolarBarSeries(c));
  }
  {
    TChart* c = chart();
    auto* w = static_cast<TWindRoseSeries*>(add(c, new TWindRoseSeries(c)));
    w->SetMirrorLabels(true);
    w->SetAngleIncrement(10);
    w->SetRotationAngle(45);
    auto* k = static_cast<TClockSeries*>(add(c, new TClockSeries(c)));
    k->SetStyle(cssDecimal);
    k->PenHours()->SetWidth(4);
    k->PenMinutes()->SetColor(clRed);
    k->PenSeconds()->SetVisible(false);
    k->SetRotationAngle(0);
  }
  {
    TChart* c = chart();
    auto* s = static_cast<TSmithSeries*>(add(c, new TSmithSeries(c)));
    s->SetImagSymbol("j");
    s->CCirclePen()->SetWidth(2);
    s->RCirclePen()->SetColor(clRed);
    s->CirclePen()->SetStyle(psDash);
    s->SetCLabels(false);
    s->SetRLabels(false);
    s->CLabelsFont()->SetSize(12);
    s->RLabelsFont()->SetSize(5);
    s->SetCircleBackColor(clAqua);
  }
  {
    TChart* c = chart();
    auto* g = static_cast<TGaugeSeries*>(add(c, new TGaugeSeries(c)));
    g->SetMinimum(-50);
    g->SetMaximum(150);
    g->SetTotalAngle(270);
    g->SetHandStyle(hsTriangle);
    g->EndPoint()->SetVisible(true);
    g->Center()->SetHorizSize(9);
    g->SetHandDistance(5);
    g->SetLabelsInside(false);
    g->SetMinorTickDistance(3);
    g->SetFullRepaint(true);
    // Comes after the minimum and maximum, so 77 is set when the range is already -50 to 150. It
    // lies inside, 127 of 200 units or 63.5% of the way up.
    g->SetValue(77);
    g->SetRotationAngle(90);
    g->CircleGradient()->SetVisible(true);
  }
  {
    TChart* c = chart();
    static_cast<TBubbleSeries*>(add(c, new TBubbleSeries(c)))->SetSquared(false);
    static_cast<TArrowSeries*>(add(c, new TArrowSeries(c)))->SetArrowPercent(70);
    auto* g = static_cast<TGanttSeries*>(add(c, new TGanttSeries(c)));
    // Links task 0 to task 1, which needs two points to exist. With fewer the link is left out, as
    // index 1 would name no task.
    if (g->PointCount() > 1) g->NextTask()->SetValue(0, 1);
    g->ConnectingPen()->SetWidth(2);
  }
  {
    TChart* c = chart();
    auto* s = static_cast<TChartShape*>(add(c, new TChartShape(c)));
    s->SetStyle(chasPyramid);
    s->SetXYStyle(xysAxisOrigin);
    s->Text()->Add("text");
    s->SetVertAlign(vaBottom);
    s->SetAlignment(taRightJustify);
    s->Font()->SetSize(14);
    s->Gradient()->SetVisible(true);
    s->SetRoundRectangle(true);
    s->SetTransparent(true);
    s->SetX0(1.5);
    s->SetY1(7);
  }
  {
    TChart* c = chart();
    auto* f = static_cast<TFunnelSeries*>(add(c, new TFunnelSeries(c)));
    f->SetDifferenceLimit(12.5);
    f->SetAutoUpdate(false);
    f->LinesPen()->SetWidth(2);
    f->SetQuotesSorted(true);
    static_cast<TPyramidSeries*>(add(c, new TPyramidSeries(c)))->SetSizePercent(80);
  }
  {
    TChart* c = chart();
    static_cast<TDonutSeries*>(add(c, new TDonutSeries(c)))->SetDonutPercent(20);
  }
  {
    TChart* c = chart();
    auto* v = static_cast<TVolumePipeSeries*>(add(c, new TVolumePipeSeries(c)));
    v->SetConePercent(70);
    v->Gradient()->SetVisible(true);
    v->LinesPen()->SetWidth(3);
    auto* b = static_cast<TBezierSeries*>(add(c, new TBezierSeries(c)));
    b->SetBezierStyle(bsBezier4);
    b->SetNumBezierPoints(5);
    b->LinePen()->SetWidth(2);
  }
  {
    TChart* c = chart();
    auto* e = static_cast<TErrorSeries*>(add(c, new TErrorSeries(c)));
    e->SetErrorStyle(essLeftRight);
    // The units are chosen before the width, so the 7 that follows is already a width in pixels.
    e->SetErrorWidthUnits(ewuPixels);
    e->SetErrorWidth(7);
    e->ErrorPen()->SetWidth(2);
    auto* eb = static_cast<TErrorBarSeries*>(add(c, new TErrorBarSeries(c)));
    // Zero is the edge case of the width, next to the 7 pixels of the error series above.
    eb->SetErrorWidth(0);
    eb->ErrorPen()->SetColor(clGreen);
    auto* h = static_cast<THighLowSeries*>(add(c, new THighLowSeries(c)));
    h->SetTransparency(30);
    h->HighBrush()->SetStyle(bsSolid);
    h->LowBrush()->SetStyle(bsCross);
    h->HighPen()->SetWidth(2);
    h->LowPen()->SetColor(clRed);
    h->Pen()->SetVisible(false);
  }
  {
    TChart* c = chart();
    auto* b = static_cast<TBoxSeries*>(add(c, new TBoxSeries(c)));
    b->SetWhiskerLength(0.5);
    b->ExtrOut()->SetStyle(psDiamond);
    b->MildOut()->SetHorizSize(7);
    b->MedianPen()->SetWidth(3);
    b->WhiskerPen()->SetColor(clRed);
    auto* hb = static_cast<THorizBoxSeries*>(add(c, new THorizBoxSeries(c)));
    hb->SetPosition(3);
    hb->SetUseCustomValues(true);
  }
  {
    TChart* c = chart();
    auto* cal = static_cast<TCalendarSeries*>(add(c, new TCalendarSeries(c)));
    // The fraction puts a time of day into the stored date, so the seed holds more than a whole
    // day number.
    cal->SetDate(45500.5);
    cal->WeekDays()->SetUpperCase(true);
    cal->Trailing()->SetVisible(false);
    cal->Months()->SetFormat("mmm yy");
    cal->Days()->SetTransparency(20);
    cal->Sunday()->Pen()->SetWidth(2);
    cal->Today()->Brush()->SetStyle(bsCross);
    cal->SetNextButtonVisible(false);
    cal->SetPreviousButtonVisible(false);
    cal->Pen()->SetColor(clGreen);
  }
  {
    TChart* c = chart();
    static_cast<TMyPointSeries*>(add(c, new TMyPointSeries(c)))->LinesPen()->SetWidth(2);
    static_cast<TBarJoinSeries*>(add(c, new TBarJoinSeries(c)))->JoinPen()->SetColor(clBlue);
    add(c, new TBar3DSeries(c));
  }
  {
    TChart* c = chart();
    auto* bars = static_cast<TImageBarSeries*>(add(c, new TImageBarSeries(c)));
    // One picture of 3 by 2 pixels serves three series, which puts image data into this seed while
    // keeping it short. The text target's word Image.Data aims at such properties.
    TBitmap small(3, 2);
    TPicture picture;
    picture.SetGraphic(&small);
    bars->SetImage(&picture);
    bars->SetImageTiled(true);
    auto* points = static_cast<TImagePointSeries*>(add(c, new TImagePointSeries(c)));
    points->SetImageTransparent(false);
    points->SetImagePoint(&picture);
    auto* delta = static_cast<TDeltaPointSeries*>(add(c, new TDeltaPointSeries(c)));
    delta->SetImageStyle(disHands);
    delta->SetImageTransparent(true);
    delta->SetEqualImage(&picture);
  }
  return charts;
}

// Gives one seed per chart, 14 in all. The charts live until the loop ends, and what is kept is a
// copy of their bytes.
std::vector<std::string> BinarySeeds() {
  std::vector<std::string> seeds;
  for (auto& c : SeedCharts()) {
    TMemoryStream m;
    WriteComponentToStream(m, c.get());
    seeds.push_back(Bytes(m));
  }
  return seeds;
}

std::vector<std::string> TextSeeds() {
  std::vector<std::string> seeds;
  for (auto& c : SeedCharts()) seeds.push_back(ComponentToText(c.get()));
  return seeds;
}

// Takes a chart that was just read and changes it: it is left in 3D with ForceSaveData set on its
// series. The order matters: draw, set the flags, write, count, read back. Any exception passes up
// to the caller's guard.
void Check(TChart& chart) {
  // Both views are drawn from the same chart, flat first, so the chart is written afterwards with
  // the 3D view on.
  for (bool view3D : {false, true}) {
    chart.SetView3D(view3D);
    chart.RenderBitmap(clWhite, Rect(0, 0, 200, 150), pf24bit);
  }
  // The input may have left the flag off. Without it a series could be written without its points,
  // and the comparison below would report a difference that is no reading error.
  for (int i = 0; i < chart.NumberOfSeries(); ++i) chart.SeriesAt(i)->ForceSaveData = true;
  TMemoryStream again;
  WriteComponentToStream(again, &chart);
  // Counted after writing: an emptied gauge takes its point back when its
  // value is read.
  std::vector<int> counts;
  for (int i = 0; i < chart.NumberOfSeries(); ++i) counts.push_back(chart.SeriesAt(i)->PointCount());
  again.SetPosition(0);
  TChart back(nullptr);
  ReadComponentFromStream(again, &back);
  // The number of series is compared first because the loop below runs over the second chart and
  // uses its index in counts. With counts of 6 and 0, the second chart must hold two series, the
  // first with 6 points and the second empty.
  if (back.NumberOfSeries() != static_cast<int>(counts.size())) fuzzdriver::Fault("the series do not read back");
  for (int i = 0; i < back.NumberOfSeries(); ++i)
    if (back.SeriesAt(i)->PointCount() != counts[static_cast<size_t>(i)])
      fuzzdriver::Fault("a series' points do not read back");
}

// Empty input is passed on as an empty stream rather than skipped. The chart is local to the
// guarded body, so one left half read by an exception is destroyed before the next input.
void RunBinary(const std::string& bytes) {
  fuzzdriver::ExpectLayerErrors([&] {
    TMemoryStream m;
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    TChart chart(nullptr);
    // Gives the new chart a size before anything is read, the same 200 by 150 that Check draws at.
    chart.SetBounds(0, 0, 200, 150);
    ReadComponentFromStream(m, &chart);
    Check(chart);
  });
}

// The text goes to the parser as it is, with no stream between. From Check on, the path is that of
// the binary target, so a chart read from text is also tested for its binary form.
void RunText(const std::string& text) {
  fuzzdriver::ExpectLayerErrors([&] {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 200, 150);
    TextToComponent(text, &chart);
    Check(chart);
  });
}

}  // namespace

int main(int argc, char** argv) {
  EnsureQtApplication();
  // The chart class and the extra series are registered before any component is read, because a
  // component stream names its classes and the reader has to find them by name.
  RegisterClasses({&TChart::StaticClass()});
  RegisterExtraSeriesTypes();
  std::vector<fuzzdriver::TTarget> targets;
  // Explicit lengths keep the zero bytes, which would end a plain literal early. These byte
  // patterns go with the binary target only.
  const std::vector<std::string> numbers{std::string("\x00\x00\x00\x00", 4), std::string("\xFF\xFF\xFF\x7F", 4),
                                         std::string("\x00\x00\x00\x80", 4), std::string("\xFF", 1),
                                         std::string("\x00\x00\xF0\x7F", 4), std::string("\x07\x06", 2)};
  // Property names and values for the text form. 1E308 is still a finite double, but ten times it
  // overflows; "= 0" and "= -1" replace a setting with zero or a negative number.
  const std::vector<std::string> words{
      "Style",  "Data", "Value",  "Date", "Image.Data", "NumBezierPoints", "AngleIncrement", "1E308",
      "-1E308", "NaN",  "clNone", "= 0",  "= -1"};
  targets.push_back({"binary", BinarySeeds(), RunBinary, numbers});
  targets.push_back({"text", TextSeeds(), RunText, words});
  return fuzzdriver::Main(argc, argv, "fuzz-extracharts", targets);
}
