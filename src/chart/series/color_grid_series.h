// The colour grid series: a grid series shown flat, X along the horizontal
// axis and Z along the vertical one, each cell in its point's colour.
#pragma once

#include <memory>

#include "chart/series/surface_series.h"

class TBitmap;
class TPicture;

// A grid shown flat as coloured cells (X across, Z up), one bitmap pixel
// per cell of a regular grid, with optional grid lines and frame.
class TColorGridSeries : public TCustom3DGridSeries {
  ZV_CLASS(TColorGridSeries)
public:
  explicit TColorGridSeries(TComponent* AOwner = nullptr);
  ~TColorGridSeries() override;

  // Copies centring, smoothing and frame, then the grid's settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TColorGridEditor"; }
  // The gallery's variants: colour range, no grid.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // The visible cells (one stretched bitmap, or a rectangle each for an
  // irregular grid), then grid lines and frame.
  void DrawVisiblePoints() override;
  // Marks centred on their cell.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The axes span the cells' edges; the vertical axis shows Z.
  double LargestX() override;
  double LargestY() override { return LargestZ(); }
  double LargestZ() override;
  double SmallestX() override;
  double SmallestY() override { return SmallestZ(); }
  double SmallestZ() override;
  // The point of the cell under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // A gallery miniature's view, clipped to the chart.
  void ApplyGallery3D(bool Value) override;
  // An 8 by 4 sample grid.
  void SetupGalleryPreview(bool Enabled) override;

  // One point per pixel: X the column from 1, Z the row from 1 (top row
  // first), Y and the colour the pixel's colour. A picture of more pixels
  // than a grid may hold raises EInvalidGraphic and changes nothing.
  void LoadBitmap(TPicture* Picture);

  // Cell edges in value units.
  double LowEdge(double V) const { return FCenteredPoints ? V - 0.5 : V; }
  // The far edge of a cell (V + 1, V + 0.5 centred, V itself in an irregular grid).
  double HighEdge(double V) const;

  // The cell image of the last paint of a regular grid: 32 bits with alpha,
  // only missing and null cells transparent, row 1 at the bottom.
  TBitmap* CellBitmap() const { return FBitmap.get(); }

  // Each cell is centred on its point (edges half a unit either side).
  bool CenteredPoints() const { return FCenteredPoints; }
  void SetCenteredPoints(bool Value) { ChangeBool(FCenteredPoints, Value); }
  // Grid lines every so many columns and rows (at least 1).
  int XGridEvery() const { return FXGridEvery; }
  void SetXGridEvery(int Value) { ChangeInteger(FXGridEvery, std::max(1, Value)); }
  int ZGridEvery() const { return FZGridEvery; }
  void SetZGridEvery(int Value) { ChangeInteger(FZGridEvery, std::max(1, Value)); }
  // The cell bitmap is resampled smoothly when stretched.
  bool SmoothBitmap() const { return FSmoothBitmap; }
  void SetSmoothBitmap(bool Value) { ChangeBool(FSmoothBitmap, Value); }
  // A line around the cells (hidden by default).
  TChartHiddenPen* Frame() const { return FFrame.get(); }
  void SetFrame(TChartPen* Value) { FFrame->Assign(Value); }

protected:
  // Value extents of the visible cells: false when nothing is visible.
  bool VisibleExtent(double& X0, double& X1, double& Z0, double& Z1);
  TRect ValueRectPixels(double X0, double X1, double Z0, double Z1);
  // Pixels of what the grid lines and the frame span (not normalised).
  TRect FramePixels();
  void DrawRegularGrid(double X0, double X1, double Z0, double Z1);
  void DrawIrregularGrid();
  void DrawGridLines(const TRect& R);
  void DrawBitmapAt(const TRect& R, TBitmap* Bitmap);
  // The part of the grid's picture in R (from R's top left) that is smoothed:
  // all of it, or only what the device shows of a picture larger than it;
  // false: drawn unsmoothed.
  bool SmoothedPart(const TRect& R, TRect& Part);
  double GridSmallest(TChartValueList* List);

  // Backing of the grid properties above, and the bitmap the cells are drawn into (owned).
  bool FCenteredPoints = false;
  int FXGridEvery = 1;
  int FZGridEvery = 1;
  bool FSmoothBitmap = false;
  std::unique_ptr<TChartHiddenPen> FFrame;
  std::unique_ptr<TBitmap> FBitmap;
};
