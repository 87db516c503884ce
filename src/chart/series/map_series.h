// The map series: filled polygons, each coloured through the palette by its
// value Z. A polygon's outline lives in a private series of its own; its
// value, text and colour are the map series' point at the polygon's index,
// so polygon i always belongs to point i.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "chart/series/surface_series.h"

class TGrafPolygon;
class TMapSeries;

// Holds a polygon's points; never placed on a chart.
class TPolygonSeries : public TChartSeries {
  ZV_CLASS(TPolygonSeries)
public:
  explicit TPolygonSeries(TComponent* AOwner = nullptr);
  ~TPolygonSeries() override;

  // The map repaints with any change of the polygon's points or look.
  void SetActive(bool Value) override;
  // The polygon's gradient (when visible), else a box.
  void PaintLegendSymbol(int Row, const TRect& R) override;
  void NotifyDependentSeries(int Code, int Index) override;
  // The legend brush in the polygon's colour.
  void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) override;
  // Also stores the colour for the map's point of the polygon.
  void SetSeriesColor(TColor Value) override;
  // A polygon gets no sample data.
  void LoadDemoData(int) override {}

  // The polygon whose points these are.
  TGrafPolygon* Polygon() const { return FPolygon; }

private:
  friend class TGrafPolygon;
  TGrafPolygon* FPolygon = nullptr;
};

// One polygon of a map: its outline in a series of its own, its value, text
// and colour in the map's point at its index (made with it).
class TGrafPolygon : public TCollectionItem {
  ZV_CLASS(TGrafPolygon)
public:
  explicit TGrafPolygon(TCollection* Collection);
  ~TGrafPolygon() override;
  // Copies the polygon's settings, Z, text and colour.
  void Assign(TPersistent* Source) override;
  // Streams the points as "Data" (with the map's data saved).
  void DefineProperties(TFiler* Filer) override;

  // Appends an outline point (axis values).
  void AddPoint(double X, double Y);
  // The outline in chart pixels, and its bounds.
  void CalcScreenPoints(std::vector<TPoint>& Points);
  TRect ScreenBounds();
  // Whether its bounds meet the chart area (always, when the chart does not clip).
  bool IsVisibleInChart();
  // Fills (or, open, draws) the polygon in its colour at its Z depth.
  void Draw(TCanvas3D* Canvas, int ValueIndex);

  // The polygon's own fill (used unless ParentBrush).
  TChartBrush* Brush() const { return FSeries->Brush(); }
  void SetBrush(TChartBrush* Value) { FSeries->Brush()->Assign(Value); }
  // A filled polygon (false: an open line).
  bool Closed() const { return FClosed; }
  void SetClosed(bool Value);
  // Its colour: a stored one, else the map's range or palette colour of Z.
  TColor Color() const;
  void SetColor(TColor Value) { FSeries->SetSeriesColor(Value); }
  // Created on first use.
  TGrafGradient* Gradient();
  void SetGradient(TGrafGradient* Value);
  bool HasGradient() const { return FGradient != nullptr; }
  // Drawn with the map's brush and pen instead of its own.
  bool ParentBrush() const { return FParentBrush; }
  void SetParentBrush(bool Value);
  bool ParentPen() const { return FParentPen; }
  void SetParentPen(bool Value);
  // The polygon's own outline (used unless ParentPen).
  TChartPen* Pen() const { return FSeries->Pen(); }
  void SetPen(TChartPen* Value) { FSeries->Pen()->Assign(Value); }
  // The polygon's label (the map point's).
  std::string Text() const;
  void SetText(const std::string& Value);
  // Percent the chart shows through the polygon.
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value);
  // The polygon's value: its colour and, in 3D, its depth.
  double Z() const;
  void SetZ(double Value);

  // The series holding the outline, and the map the polygon belongs to.
  TPolygonSeries* Points() const { return FSeries; }
  TMapSeries* MapSeries() const { return FMap; }

private:
  void Repaint();

  bool FClosed = true;
  std::unique_ptr<TGrafGradient> FGradient;
  bool FParentBrush = true;
  bool FParentPen = true;
  TPolygonSeries* FSeries = nullptr;
  int FTransparency = 0;
  std::vector<TPoint> FCache;
  TMapSeries* FMap = nullptr;
};

// A map's polygons.
class TGrafPolygonList : public TOwnedCollection {
  ZV_CLASS(TGrafPolygonList)
public:
  explicit TGrafPolygonList(TPersistent* Owner = nullptr);
  // The polygon at a position.
  TGrafPolygon* Polygon(int Index) const { return static_cast<TGrafPolygon*>(Items(Index)); }
  // A new polygon (and its point in the map).
  TGrafPolygon* AddPolygon();
  // Frees Count polygons from Index.
  void DeletePolygons(int Index, int Count);
  // The map the list belongs to.
  TMapSeries* MapSeries() const;

protected:
  // A polygon leaving the list by any road (the reader's or Assign's Clear
  // too) takes its point with it, so points and polygons stay paired.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
};

// A map: filled polygons coloured through the palette by their Z, drawn back
// to front in 3D.
class TMapSeries : public TCustom3DPaletteSeries {
  ZV_CLASS(TMapSeries)
public:
  explicit TMapSeries(TComponent* AOwner = nullptr);
  ~TMapSeries() override;

  // Only the shapes are stored (the points are made with them).
  void DefineProperties(TFiler* Filer) override;
  // Settings, then one polygon per source polygon with its own point, whose
  // Z, text and colour come from the source: exactly one point per polygon.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TMapSeriesEditor"; }
  // Room for the outline's pen.
  void GetHorizMargins(int& Left, int& Right) override;
  void GetVertMargins(int& Top, int& Bottom) override;
  // The gallery's variants: colour range, colours.
  void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) override;
  // The polygons by depth in 3D, else in order.
  void DrawVisiblePoints() override;
  // Marks centred on their polygon.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // One polygon.
  void DrawPoint(int Index) override;
  void ApplyGalleryStyle(TChartSeries* Series, int Index) override;
  // Points and polygons go together.
  void RemoveAllPoints() override;
  void RemovePointRange(TPointIndex First, int Number, bool Renumber = false) override;
  // The extremes of the polygons' outlines.
  double LargestX() override;
  double LargestY() override;
  double SmallestX() override;
  double SmallestY() override;
  // The polygon under the pixel.
  int IndexAtPoint(int X, int Y) override;
  // Sample shapes.
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A few shapes for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // A miniature flat, or in the palette series' 3D view.
  void ApplyGallery3D(bool Value) override;
  // Twelve sample shapes.
  int DefaultSampleCount() override { return 12; }
  // The polygons; setting copies a collection.
  TGrafPolygonList* Shapes() const { return FShapes.get(); }
  // The point of a polygon leaving the shapes goes too, unless the series is
  // removing both itself.
  void PolygonLeaving(int Index);
  void SetShapes(TGrafPolygonList* Value);

  // Random integers below a range for sample shapes; the core's generator
  // unless a caller (a test) puts a seeded one here.
  std::function<int(int Range)> SampleRandom;

protected:
  // Points and polygons go together.
  void RemovePointAt(int Index) override;
  // The polygons swap with their points.
  void ExchangePointsAt(int A, int B) override;

private:
  int NextRandom(int Range) { return SampleRandom ? SampleRandom(Range) : RandomInteger(Range); }
  void AddSampleShape(int Shape);
  void CopyPolygons(TMapSeries* Source);
  void DrawByDepth();
  bool PolygonInClipRect(TGrafPolygon* P);
  double Extreme(bool X, bool Largest);

  std::unique_ptr<TGrafPolygonList> FShapes;
  int FPairedRemoval = 0;
};

// Registers (and drops) the map on the gallery's "Extended" page.
void RegisterMapSeriesType();
void UnregisterMapSeriesType();
