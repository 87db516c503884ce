// Points drawn as pointers at their X, Y and Z position, optionally linked
// point to point and dropped to the axis by a base line; and the bubble
// variant sized by a radius per point.
#pragma once

#include <functional>
#include <memory>

#include "chart/series/surface_series.h"

class TPoint3DSeries;

// A click on a point's pointer.
using TPoint3DClickPointerEvent = std::function<void(TPoint3DSeries* Sender, int ValueIndex, int X, int Y)>;
// The pointer shape of one point.
using TPoint3DGetPointerStyle = std::function<TSeriesPointerStyle(TChartSeries* Sender, int ValueIndex)>;

// Points as pointers at their X, Y and Z, optionally joined point to point
// and dropped to the axis by a base line.
class TPoint3DSeries : public TCustom3DSeries {
  ZV_CLASS(TPoint3DSeries)
public:
  explicit TPoint3DSeries(TComponent* AOwner = nullptr);
  ~TPoint3DSeries() override;

  // Copies pointer, base line and depth size, then the series'.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TPoint3DSeriesEditor"; }
  // The pointer follows the series onto its chart.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Room for half a pointer.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // The gallery's variants (pointer shapes when HasPointerStyleGallery).
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // The pointer (with a line when the line pen shows), else a box.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // Marks at the point's depth.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // The line from the previous point, the base line and the pointer.
  void DrawPoint(int Index) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The largest Z plus the points' depth size.
  double LargestZ() override;
  // The point whose pointer lies under the pixel (fires OnClickPointer).
  int IndexAtPoint(int X, int Y) override;
  // A point's front, middle and back depth.
  virtual void CalcZPositions(int Index);
  // Half a point's thickness in depth, pixels.
  virtual int DepthHalfSize(int Index);
  // Whether the gallery lists the pointer shapes.
  virtual bool HasPointerStyleGallery() { return true; }
  // Random sample points.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // A line from each point down to the axis (hidden by default).
  TChartHiddenPen* BaseLine() const { return FBaseLine.get(); }
  void SetBaseLine(TChartPen* Value) { FBaseLine->Assign(Value); }
  // Each point's thickness in depth, Z units.
  double DepthSize() const { return FDepthSize; }
  void SetDepthSize(double Value) { ChangeDouble(FDepthSize, Value); }
  // The line from point to point (the element's pen).
  TChartPen* LinePen() const { return Pen(); }
  void SetLinePen(TChartPen* Value) { SetPen(Value); }
  // The marker of each point.
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }

  // A click on a pointer, and the per-point pointer shape.
  TPoint3DClickPointerEvent OnClickPointer;
  TPoint3DGetPointerStyle OnGetPointerStyle;
  // Random integers below a range for sample points; the core's generator
  // unless a caller (a test) puts a seeded one here.
  std::function<int(int Range)> SampleRandom;

protected:
  // A random integer below Range: SampleRandom's, else the library's.
  int NextRandom(int Range) { return SampleRandom ? SampleRandom(Range) : RandomInteger(Range); }

  // Backing of the properties above; base line and pointer are owned.
  std::unique_ptr<TChartHiddenPen> FBaseLine;
  double FDepthSize = 0;
  std::unique_ptr<TSeriesPointer> FPointer;
  // The previous point drawn in this pass.
  bool FHasPrevious = false;
  int FPrevX = 0;
  int FPrevY = 0;
  int FPrevZ = 0;
};

// 3D points drawn as circles sized by a radius per point.
class TBubble3DSeries : public TPoint3DSeries {
  ZV_CLASS(TBubble3DSeries)
public:
  explicit TBubble3DSeries(TComponent* AOwner = nullptr);

  // One bubble at its depth.
  void DrawPoint(int Index) override;
  // The extremes reach out by each point's radius.
  double LargestY() override;
  double LargestZ() override;
  double SmallestY() override;
  double SmallestZ() override;
  // The bubble's depth from its radius.
  void CalcZPositions(int Index) override;
  int DepthHalfSize(int Index) override;
  // Bubbles have no pointer shapes to choose.
  bool HasPointerStyleGallery() override { return false; }
  // Random sample bubbles.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  void SetupGalleryPreview(bool Enabled) override;
  // Only bubble series copy to and feed a bubble series.
  bool CanCopyPointsFrom(TChartSeries* Source) override { return dynamic_cast<TBubble3DSeries*>(Source); }
  bool AcceptsSeriesAsSource(TChartSeries* Series) override { return dynamic_cast<TBubble3DSeries*>(Series); }

  // Adds a bubble; returns its index.
  int AddBubble(double X, double Y, double Z, double Radius, const std::string& Label = "", TColor Color = clDefault);
  // The radii, in Y units (the list "Radius"); setting copies a list's settings.
  TChartValueList* RadiusValues() const { return FRadiusValues; }
  void SetRadiusValues(TChartValueList* Value) { ReplaceValueList(FRadiusValues, Value); }
  // ColorEachPoint under the name bubbles publish it (on by default).
  bool ColorEachPointValue() const { return FColorEachPoint; }
  void SetColorEachPointValue(bool Value) { SetColorEachPoint(Value); }

private:
  double ExtremeWithRadius(TChartValueList* List, bool Largest, double Start);
  TChartValueList* FRadiusValues = nullptr;
};

// Registers (and drops) the two types on the gallery's 3D page.
void RegisterPoint3DSeriesTypes();
void UnregisterPoint3DSeriesTypes();
