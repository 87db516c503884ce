// Flat members of the polar family: the wind rose, whose angle labels are
// compass directions, and the analogue clock, which draws hour, minute and
// second hands for the current time and repaints itself every second.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/extra/series/polar_series.h"
#include "platform/rtl/datetime.h"

class TTimer;

// Keeps the chart flat in the gallery.
class TCustom2DPolarSeries : public TCustomPolarSeries {
  ZV_CLASS(TCustom2DPolarSeries)
public:
  explicit TCustom2DPolarSeries(TComponent* AOwner) : TCustomPolarSeries(AOwner) {}
  // The chart stays flat, whatever is asked.
  void ApplyGallery3D(bool Value) override;
  // Small labels and pointers for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
};

// A polar series labelled with compass directions, 0 degrees pointing up.
class TWindRoseSeries : public TCustom2DPolarSeries {
  ZV_CLASS(TWindRoseSeries)
public:
  explicit TWindRoseSeries(TComponent* AOwner = nullptr);
  std::string EditorFormClassName() const override { return "TWindRoseEditor"; }
  // The compass direction of an angle.
  std::string CircleLabelText(int LabelIndex, double Angle) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // The directions run the other way round.
  bool MirrorLabels() const { return FMirrorLabels; }
  void SetMirrorLabels(bool Value) { ChangeBool(FMirrorLabels, Value); }

private:
  bool FMirrorLabels = false;
};

// The dial's numerals: 1 .. 12, or I .. XII.
enum TClockSeriesStyle : int { cssDecimal, cssRoman };
const TEnumInfo& ClockSeriesStyleEnumInfo();

class TClockSeries;
// Lets the program show another time.
using TClockSeriesGetTimeEvent = std::function<void(TClockSeries* Sender, TDateTime& Time)>;

// An analogue clock of the current time, repainting itself every second.
class TClockSeries : public TCustom2DPolarSeries {
  ZV_CLASS(TClockSeries)
public:
  explicit TClockSeries(TComponent* AOwner = nullptr);
  ~TClockSeries() override;

  // Copies the hands' pens and the style, then the polar settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TClockEditor"; }
  // Hides the chart's axes while the clock is on it (and gives them back);
  // labels every 30 degrees.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // The dial (blended with Transparency).
  void BeginDrawValues() override;
  // The three hands for ClockTime.
  void DrawVisiblePoints() override;
  // The legend shows the time, without a symbol.
  int LegendEntryCount() override { return 1; }
  TColor LegendSymbolColor(int) override { return clNone; }
  std::string ComposeLegendText(int Index, TLegendTextStyle Style) override;
  // The dial's numeral at an angle.
  std::string CircleLabelText(int LabelIndex, double Angle) override;
  // One point (the clock draws no data).
  int DefaultSampleCount() override { return 1; }
  // The series' stored style flags share the name "Style" with the
  // clock's style: a stored identifier is the clock's, a number the flags.
  void DefineProperties(TFiler* Filer) override;

  // The hour and minute hands' outlines and the second hand's line.
  TChartPen* PenHours() const { return FPenHours.get(); }
  void SetPenHours(TChartPen* Value) { FPenHours->Assign(Value); }
  TChartPen* PenMinutes() const { return FPenMinutes.get(); }
  void SetPenMinutes(TChartPen* Value) { FPenMinutes->Assign(Value); }
  TChartPen* PenSeconds() const { return FPenSeconds.get(); }
  void SetPenSeconds(TChartPen* Value) { FPenSeconds->Assign(Value); }
  // The dial's numerals.
  TClockSeriesStyle Style() const { return FStyle; }
  void SetStyle(TClockSeriesStyle Value);
  // Replaces the time shown.
  TClockSeriesGetTimeEvent OnGetTime;

  // The time shown: now, as OnGetTime may change it.
  TDateTime ClockTime();
  // The end of a hand: the point on the circle at Factor half radii, at
  // Angle degrees (the rotation added).
  TPoint HandPoint(double Angle, double Factor) const;
  // The timer that repaints the clock once a second.
  TTimer* Timer() const { return FTimer.get(); }

private:
  std::unique_ptr<TChartPen> FPenHours;
  std::unique_ptr<TChartPen> FPenMinutes;
  std::unique_ptr<TChartPen> FPenSeconds;
  TClockSeriesStyle FStyle = cssRoman;
  bool FOldAxesVisible = true;
  std::unique_ptr<TTimer> FTimer;
};

// The dial's Roman numerals I .. XII; emptied by UnregisterExtraSeriesTypes.
std::vector<std::string>& ClockRomanNumerals();
