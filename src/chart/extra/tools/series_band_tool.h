// A band between two series (an upper and a lower limit line, say) filled
// with a brush, a gradient or a translucent colour, behind or over them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_series.h"
#include "chart/core/engine_tools.h"

// Fills the area between Series and Series2: the first's points in order,
// back along the second's, clipped to the chart area.
class TSeriesBandTool : public TGrafCustomToolSeries {
  ZV_CLASS(TSeriesBandTool)
public:
  // Starts with a white brush and a hidden pen.
  explicit TSeriesBandTool(TComponent* AOwner = nullptr);
  ~TSeriesBandTool() override;

  std::string EditorFormClassName() const override { return "TSeriesBandToolEdit"; }
  // "Series Band".
  std::string ToolTypeName() const override;
  // Starts each paint with neither series drawn.
  void HandleChartEvent(int Code) override;
  // The first series (the band's one edge); the tool takes over its
  // before- and after-drawing events.
  void SetSeries(TChartSeries* Value) override;
  // ---- New virtual operations, in slot order ----
  // The second series (the other edge), taken over in the same way.
  virtual void SetSeries2(TChartSeries* Value);
  // Builds the outline and fills it (nothing unless both series have visible points).
  virtual void DrawBand();

  // The band goes under both series (before the first of them draws), or over
  // both (after the second).
  bool DrawBehindSeries() const { return FDrawBehindSeries; }
  void SetDrawBehindSeries(bool Value) { ChangeBool(FDrawBehindSeries, Value); }
  // Fills the band instead of the brush when visible and the canvas can clip.
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TGrafGradient* Value) { FGradient->Assign(Value); }
  // The band's other edge (set with SetSeries2).
  TChartSeries* Series2() const { return FSeries2; }
  // The band's transparency, percent.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { ChangeInteger(FTransparency, Value); }

  // The band's outline as the last DrawBand built it.
  const std::vector<TPoint>& Polygon() const { return FPolygon; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void Hook(TChartSeries* Series);
  static void Unhook(TChartSeries* Series);
  void SeriesBeforeDraw(TObject* Sender);
  void SeriesAfterDraw(TObject* Sender);

  bool FDrawBehindSeries = true;
  std::unique_ptr<TGrafGradient> FGradient;
  TChartSeries* FSeries2 = nullptr;
  int FTransparency = 0;
  bool FDrawn1 = false;
  bool FDrawn2 = false;
  std::vector<TPoint> FPolygon;
};
