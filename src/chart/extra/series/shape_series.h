// The shape series: one geometric shape with optional lines of text, placed
// by two corners given in axis units, in pixels, or as an axis origin plus a
// size in pixels.
#pragma once

#include <memory>
#include <string>

#include "chart/core/engine_series.h"
#include "platform/rtl/stringlist.h"

// The geometric shape drawn.
enum TChartShapeStyle : int {
  chasRectangle,
  chasCircle,
  chasVertLine,
  chasHorizLine,
  chasTriangle,
  chasInvertTriangle,
  chasLine,
  chasDiamond,
  chasCube,
  chasCross,
  chasDiagCross,
  chasStar,
  chasPyramid,
  chasInvertPyramid
};
// The corners in pixels, in axis values, or the first in axis values and
// the second as a size in pixels.
enum TChartShapeXYStyle : int { xysPixels, xysAxis, xysAxisOrigin };
// Where a text sits up and down.
enum TGrafVertAlign : int { vaTop, vaCenter, vaBottom };
const TEnumInfo& ChartShapeStyleEnumInfo();
const TEnumInfo& ChartShapeXYStyleEnumInfo();
const TEnumInfo& GrafVertAlignEnumInfo();

// A shape with text (see the top of this file); its two points are its corners.
class TChartShape : public TChartSeries {
  ZV_CLASS(TChartShape)
public:
  explicit TChartShape(TComponent* AOwner = nullptr);
  ~TChartShape() override;

  // Copies the shape's settings, then the series'.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TChartShapeEditor"; }
  // A depth slot only when drawn against the axes.
  void AssignZOrder() override;
  // The gallery's variants: the shapes, and hollow.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // The shape drawn flat in the symbol's box.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  // The shape and its text (once, for point 0).
  void DrawPoint(int Index) override;
  // A shape shares no depth slot.
  bool SharesZOrder() override { return false; }
  // Also the fill's colour.
  void SetSeriesColor(TColor Value) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // 0 when the pixel lies in the shape; -1 else.
  int IndexAtPoint(int X, int Y) override;
  // Drawn against the axes unless placed in pixels.
  bool HasAxes() override { return FXYStyle != xysPixels; }
  // The corner rectangle as given (not normalised).
  virtual TRect ShapeBounds();
  // The lines of text; setting copies them.
  virtual void SetText(TStringList* Value);
  // Sample corners.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small shape for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // Only shape series feed a shape.
  bool AcceptsSeriesAsSource(TChartSeries* Series) override;
  // The series' stored style flags share the name "Style" with the
  // shape's style: a stored identifier is the shape's, a number the flags.
  void DefineProperties(TFiler* Filer) override;

  // ---- Properties ----
  // Where the text sits across.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // The text's font.
  TGrafFont* Font() const { return FFont.get(); }
  void SetFont(TGrafFont* Value) { FFont->Assign(Value); }
  // A gradient fill (when visible).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TGrafGradient* Value) { FGradient->Assign(Value); }
  // Rounded corners of a flat rectangle.
  bool RoundRectangle() const { return FRoundRectangle; }
  void SetRoundRectangle(bool Value) { ChangeBool(FRoundRectangle, Value); }
  // The shape.
  TChartShapeStyle Style() const { return FStyle; }
  void SetStyle(TChartShapeStyle Value);
  // The text's lines.
  TStringList* Text() const { return FText.get(); }
  // No fill.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { ChangeBool(FTransparent, Value); }
  // Where the text sits up and down.
  TGrafVertAlign VertAlign() const { return FVertAlign; }
  void SetVertAlign(TGrafVertAlign Value);
  // What the corners are given in.
  TChartShapeXYStyle XYStyle() const { return FXYStyle; }
  void SetXYStyle(TChartShapeXYStyle Value);
  // The two corners (points 0 and 1); setting one keeps it with the chart's data.
  double X0() const { return Corner(0, true); }
  void SetX0(double Value) { SetCorner(0, true, Value); }
  double Y0() const { return Corner(0, false); }
  void SetY0(double Value) { SetCorner(0, false, Value); }
  double X1() const { return Corner(1, true); }
  void SetX1(double Value) { SetCorner(1, true, Value); }
  double Y1() const { return Corner(1, false); }
  void SetY1(double Value) { SetCorner(1, false, Value); }

  // ShapeBounds with Left <= Right and Top <= Bottom, at least one pixel.
  TRect NormalizedBounds();
  // Draws the shape (and its text) in a rectangle.
  void DrawShape(bool Is3D, const TRect& Bounds, bool WithText);

private:
  double Corner(int Point, bool X) const;
  void SetCorner(int Point, bool X, double Value);
  void DrawText(bool Is3D, const TRect& Bounds);

  TAlignment FAlignment = taCenter;
  std::unique_ptr<TGrafFont> FFont;
  std::unique_ptr<TGrafGradient> FGradient;
  bool FRoundRectangle = false;
  TChartShapeStyle FStyle = chasCircle;
  std::unique_ptr<TStringList> FText;
  bool FTransparent = false;
  TGrafVertAlign FVertAlign = vaCenter;
  TChartShapeXYStyle FXYStyle = xysAxis;
};
