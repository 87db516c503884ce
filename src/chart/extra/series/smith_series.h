// The Smith chart: impedances normalised to the reference impedance, each a
// resistance and a reactance, drawn at their reflection coefficient inside
// the unit circle over constant-resistance circles and constant-reactance
// arcs. The chart's horizontal axis lends the resistance circles their pen,
// label switch and font, the vertical axis the reactance arcs.
#pragma once

#include <memory>
#include <string>

#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"

// Impedances on a Smith chart (see the top of this file).
class TSmithSeries : public TCircledSeries {
  ZV_CLASS(TSmithSeries)
public:
  explicit TSmithSeries(TComponent* AOwner = nullptr);
  ~TSmithSeries() override;

  std::string EditorFormClassName() const override { return "TSmithSeriesEdit"; }
  // The pointer follows the series onto its chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // The circle and, with the axes shown behind the series, its grid (drawn
  // by the chart's first Smith series).
  void BeginDrawValues() override;
  // The points joined by the pen, then their pointers.
  void DrawVisiblePoints() override;
  // The line from the previous point.
  void DrawPoint(int Index) override;

protected:
  // A point's place on the screen.
  int PointXPixelAt(int Index) override;
  int PointYPixelAt(int Index) override;

public:
  // The point whose pointer lies under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Sample impedances.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // ---- Properties ----
  // The reactance arcs' and the resistance circles' pens (the vertical and
  // horizontal axis' grid pens).
  TChartPen* CCirclePen() const;
  void SetCCirclePen(TChartPen* Value);
  TChartPen* RCirclePen() const;
  void SetRCirclePen(TChartPen* Value);
  // Whether the arcs and circles are labelled, and the labels' fonts (the
  // axes' label switches and fonts).
  bool CLabels() const;
  void SetCLabels(bool Value);
  bool RLabels() const;
  void SetRLabels(bool Value);
  TGrafFont* CLabelsFont() const;
  void SetCLabelsFont(TGrafFont* Value);
  TGrafFont* RLabelsFont() const;
  void SetRLabelsFont(TGrafFont* Value);
  // The outer circle.
  TChartPen* CirclePen() const { return FCirclePen.get(); }
  void SetCirclePen(TChartPen* Value) { FCirclePen->Assign(Value); }
  // Appended to reactance labels ("i").
  const std::string& ImagSymbol() const { return FImagSymbol; }
  void SetImagSymbol(const std::string& Value) { ChangeString(FImagSymbol, Value); }
  // The marker at each point.
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }
  // The resistances (the X list, unordered) and reactances (the Y list).
  TChartValueList* ResistanceValues() const { return XValues(); }
  void SetResistanceValues(TChartValueList* Value) { SetXValues(Value); }
  TChartValueList* ReactanceValues() const { return YValues(); }
  void SetReactanceValues(TChartValueList* Value) { SetYValues(Value); }
  // Per-point pointer shape.
  TOnGetPointerStyle OnGetPointerStyle;

  // The screen point of an impedance (its reflection coefficient).
  TPoint ImpedancePoint(double Resistance, double Reactance) const;
  // The grid: the reactance arcs and the resistance circles.
  void DrawReactanceArc(double Reactance, bool Labels);
  void DrawResistanceCircle(double Resistance, bool Labels);
  // Whether no active Smith series comes before this one (the first draws
  // the circle and its grid).
  bool FirstOfItsClass() const;

  // The previous point's screen place.
  TPoint LastPosition;

private:
  void DrawReactanceLabel(int X, int Y, double Value);

  std::unique_ptr<TChartPen> FCirclePen;
  std::string FImagSymbol = "i";
  std::unique_ptr<TSeriesPointer> FPointer;
};
