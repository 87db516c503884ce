// Contour lines of a grid series at automatic or given levels: each cell is
// split into four triangles around its centre, each triangle gives at most
// one segment per level, and the segments of a level are joined into lines.
#pragma once

#include <memory>
#include <vector>

#include "chart/series/surface_series.h"

class TContourSeries;

// A point of a contour line in X and Z values.
struct TContourPoint {
  // Axis values.
  double X = 0;
  double Z = 0;
};
// One joined contour line.
using TContourLine = std::vector<TContourPoint>;

// One contour level: its value, colour, pen, and the lines of the last paint.
// Adding or editing a level switches the series to manual levels.
class TContourLevel : public TCollectionItem {
  ZV_CLASS(TContourLevel)
public:
  explicit TContourLevel(TCollection* Collection);
  ~TContourLevel() override;
  // Copies colour, value and pen.
  void Assign(TPersistent* Source) override;

  // The Y value the level's lines follow.
  double UpToValue() const { return FUpToValue; }
  void SetUpToValue(double Value);
  // The lines' colour; clDefault: the palette's colour of the level.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Reading creates the level's own pen.
  TChartPen* Pen();
  // None frees the own pen.
  void SetPen(TChartPen* Value);
  bool HasOwnPen() const { return FPen != nullptr; }
  // The level's own pen, else the series' pen (UsesSeriesPen).
  TChartPen* EffectivePen();
  bool UsesSeriesPen() const { return !FPen; }

  // The lines of the last paint, one in screen pixels, and whether a pixel
  // lies on one.
  int LineCount() const { return static_cast<int>(Lines.size()); }
  std::vector<TPoint> LinePixels(int Line);
  bool LineAtPoint(int Line, TPoint P);
  // The series the level belongs to.
  TContourSeries* Series() const { return FSeries; }

  // Computed by the last paint.
  std::vector<TContourLine> Lines;

private:
  friend class TContourSeries;
  friend class TContourLevels;
  void ManualChange();

  TContourSeries* FSeries = nullptr;
  double FUpToValue = 0;
  TColor FColor = clDefault;
  std::unique_ptr<TChartPen> FPen;
};

// A contour series' levels.
class TContourLevels : public TOwnedCollection {
  ZV_CLASS(TContourLevels)
public:
  explicit TContourLevels(TPersistent* Owner = nullptr);
  // The level at a position.
  TContourLevel* GetLevel(int Index) const { return static_cast<TContourLevel*>(Items(Index)); }
  // A new level of that colour and value.
  TContourLevel* AddLevel(TColor Color, double Value);
  // The first level (in collection order) with a line through the screen
  // point, -1 when none.
  int LevelAtPoint(int X, int Y);
};

// Smoothing of contour lines in 2D by a B-spline.
class TSmoothPoints : public TPersistent {
  ZV_CLASS(TSmoothPoints)
public:
  explicit TSmoothPoints(TChartSeries* Owner = nullptr) : FOwner(Owner) {}
  // Copies Active.
  void Assign(TPersistent* Source) override;
  // Lines are smoothed; with Interpolate, through the points rather than near them.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool Interpolate() const { return FInterpolate; }
  void SetInterpolate(bool Value);
  // The smoothed line through a polyline.
  std::vector<TPoint> SmoothPolyline(const std::vector<TPoint>& Points) const;
  // Curve points per line point.
  int Factor = 4;

private:
  TChartSeries* FOwner;
  bool FActive = false;
  bool FInterpolate = false;
};

// Before a level's lines are drawn; while automatic levels are made, each
// level's value and colour may be changed.
using TOnBeforeDrawLevelEvent = std::function<void(TContourSeries* Sender, int LevelIndex)>;
using TOnGetLevelEvent = std::function<void(TContourSeries* Sender, int LevelIndex, double& Value, TColor& Color)>;

// Contour lines of a grid's Y values at automatic or given levels, flat in
// 2D (X across, Z up) or in a plane of the 3D chart.
class TContourSeries : public TCustom3DGridSeries {
  ZV_CLASS(TContourSeries)
public:
  explicit TContourSeries(TComponent* AOwner = nullptr);
  ~TContourSeries() override;

  // Copies levels and positions, then the grid's settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TContourSeriesEditor"; }
  // Before each paint: automatic levels made anew.
  void PrepareChartDraw() override;
  // The gallery's variants: colour range, colours, positions.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // Finds every level's lines in the grid's cells and draws them.
  void DrawVisiblePoints() override;
  // In design, new data makes the automatic levels anew.
  void NotifyDependentSeries(int Code, int Index) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // The legend lists the levels, highest first, with value and colour.
  int LegendEntryCount() override;
  TColor LegendSymbolColor(int Row) override;
  std::string ComposeLegendText(int Index, TLegendTextStyle Style) override;
  // Y in 3D, Z in 2D (the vertical axis shows Z there).
  double LargestY() override;
  double SmallestY() override;
  // The index of the level with a line under the screen point, or -1.
  int IndexAtPoint(int X, int Y) override;
  // The same.
  int LevelAtPoint(int X, int Y) { return FLevels->LevelAtPoint(X, Y); }
  // A sample grid, the lines halfway up.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // Grey when the type is not enabled.
  void SetupGalleryPreview(bool Enabled) override;

  // NumLevels levels evenly over the Y range in the palette's colours
  // (RefreshAutoLevels: only with AutomaticLevels).
  void CreateAutoLevels();
  void RefreshAutoLevels();
  // Removes every level.
  void ClearLevels();
  // The axis Z is drawn on: the depth axis in 3D, the vertical one in 2D.
  TChartAxis* LevelAxis();

  // The number of levels (automatic: the number asked for); setting it with
  // AutomaticLevels makes them anew.
  int NumLevels() const;
  int GetNumLevels() const { return NumLevels(); }
  void SetNumLevels(int Value);
  // Levels made from the data before each paint (else the program's).
  bool AutomaticLevels() const { return FAutomaticLevels; }
  void SetAutomaticLevels(bool Value);
  // The levels; setting copies a collection.
  TContourLevels* Levels() const { return FLevels.get(); }
  void SetLevels(TContourLevels* Value) { FLevels->Assign(Value); }
  // The height the lines lie at in 3D; with YPositionLevel each level lies
  // at its own value.
  double YPosition() const { return FYPosition; }
  void SetYPosition(double Value) { ChangeDouble(FYPosition, Value); }
  bool YPositionLevel() const { return FYPositionLevel; }
  void SetYPositionLevel(bool Value) { ChangeBool(FYPositionLevel, Value); }
  // Smoothing of the 2D lines.
  TSmoothPoints* Smoothing() const { return FSmoothing.get(); }
  void SetSmoothing(TSmoothPoints* Value) { FSmoothing->Assign(Value); }
  // The series itself is making or clearing levels.
  bool CreatingLevels() const { return FCreatingLevels; }

  // Called before each level's lines are drawn (its index, the pen applied); and for each level made
  // automatically, to change its value and colour.
  TOnBeforeDrawLevelEvent OnBeforeDrawLevel;
  TOnGetLevelEvent OnGetLevel;

private:
  friend class TContourLevel;
  // A level as a paint uses it.
  struct TLevelEntry {
    // Its value, colour and pen (the pen owned by the level).
    double Value;
    TColor Color;
    TChartPen* Pen;
  };
  void ContourCell(int Level, const double (&H)[5], const double (&X)[5], const double (&Z)[5]);
  void AddLevelSegment(int Level, TContourPoint A, TContourPoint B);
  void JoinLevelLines(int Level, size_t Line, bool AtEnd, TContourPoint P);
  void DrawLevelLines();

  bool FAutomaticLevels = true;
  int FNumLevels = 10;
  std::unique_ptr<TContourLevels> FLevels;
  double FYPosition = 0;
  bool FYPositionLevel = false;
  std::unique_ptr<TSmoothPoints> FSmoothing;
  bool FCreatingLevels = false;
  std::vector<TLevelEntry> FTable;
};
