// The axis panel: a panel with series, axes and tools, with its paint cycle,
// and the events it tells its listeners.
//
// Series and axes depend on each other (a series converts values through its
// axes, an axis asks the chart's series for its range), and so do the axis
// panel and the paint cycle: this header brings the whole engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_function.h"
#include "chart/core/engine_lists.h"
#include "chart/core/engine_tools.h"
#include "chart/core/panel.h"

// Series events sent to the chart's listeners.
enum TChartSeriesEventCode {
  seAdd = 0,
  seRemove = 1,
  seChangeTitle = 2,
  seChangeColor = 3,
  seSwap = 4,
  seChangeActive = 5,
  seDataChanged = 6
};

// Told to the chart's listeners when a series is added, removed, changed
// in colour, title or activity, or moved.
class TGrafSeriesEvent : public TGrafEvent {
public:
  std::string ClassName() const override { return "TGrafSeriesEvent"; }
  // A TChartSeriesEventCode, and the series it concerns.
  int Event = 0;
  TChartSeries* Series = nullptr;
};

// A series group is going: whoever holds it lets go.
class TGrafSeriesGroupRemoved : public TGrafEvent {
public:
  std::string ClassName() const override { return "TGrafSeriesGroupRemoved"; }
  // The group that goes.
  TSeriesGroup* Group = nullptr;
};

// Told to the chart's listeners when the shown page changes.
class TChartChangePage : public TGrafEvent {
public:
  std::string ClassName() const override { return "TChartChangePage"; }
};

// The chart editor's hook into a chart; owned and freed by the chart.
class TChartDesignerLink : public TObject {
public:
  std::string ClassName() const override { return "TChartDesignerLink"; }
  // The chart changed under the editor.
  virtual void Modified() {}
};

// A panel with axes: series, axes, tools, paging and the order in which a
// chart is drawn; TCustomChart adds titles, walls and legend.
class TCustomAxisPanel : public TCustomGrafPanelExtended {
  ZV_CLASS(TCustomAxisPanel)
public:
  explicit TCustomAxisPanel(TComponent* AOwner);
  ~TCustomAxisPanel() override;

  // ---- New virtual operations, in slot order ----
  // Takes the walls' thickness out of the chart area.
  virtual void ComputeWallsRect() = 0;
  // Pixels of the wall beside an axis.
  virtual int WallThickness(TChartAxis* Axis) = 0;
  // Fire the chart's paint events (OnAfterDraw, OnBeforeDrawAxes ...).
  virtual void FireAfterDraw();
  virtual void FireBeforeDrawAxes();
  virtual void FireBeforeDrawChart();
  virtual void FireBeforeDrawSeries();
  // Places (and, after the series, draws) titles and legend, shrinking the chart area.
  virtual void PlaceTitlesAndLegend(bool BeforeSeries) = 0;
  // Tests the chart area's plane at depth Z against the view: true unless it
  // is turned away from the viewer (false on a canvas that draws without GDI).
  virtual bool BackPlaneHidden(int Z);
  // Draws a legend symbol's box with the canvas' pen and brush, outlined when
  // it would vanish into the legend.
  virtual void PaintLegendBox(const TRect& R);
  // Draws the back, left and bottom walls.
  virtual void PaintWalls() = 0;
  // Refills a series from its source, its function, or sample data.
  virtual void RefreshSeriesData(TChartSeries* Series);
  // The legend text of a point (the legend's style); empty without a legend.
  virtual std::string ValueLegendText(TChartSeries* Series, int Index);
  // Whether no other series has Color (nor, with CheckBackground, the background).
  virtual bool ColorIsFree(TColor Color, bool CheckBackground, TChartSeries* Series) = 0;

  // ---- Dynamic operations ----
  // The pages MaxPointsPerPage makes of the longest series (1 without paging).
  virtual int PageCount();
  // A source left a series: a source component lets go of it.
  virtual void DataSourceRemoved(TChartSeries* Series, TComponent* Source);
  // Whether Source may feed Series (another series, or an available source component).
  virtual bool AcceptsDataSource(TChartSeries* Series, TComponent* Source);

  // ---- Series list ----
  // The chart's series, in drawing order; SeriesAt and NumberOfSeries read it.
  TChartSeriesList* SeriesList() const { return FSeriesList.get(); }
  TChartSeries* SeriesAt(int Index) const { return FSeriesList->ItemAt(Index); }
  int NumberOfSeries() const { return FSeriesList->Count(); }
  // The series that are shown.
  int ActiveSeriesCount() const;
  // Makes the chart the series' parent; the series stays owned by its component
  // owner. Returns Series.
  TChartSeries* AttachSeries(TChartSeries* Series);
  // A new series of the class, owned by the chart's owner; nullptr for a class
  // that is no series.
  TChartSeries* CreateAndAttachSeries(TClass SeriesClass);
  // Appends a series to the list and tells the listeners (the series' chart is set).
  void RegisterSeries(TChartSeries* Series);
  // Takes the series out of the chart and its groups without freeing it.
  void DetachSeries(TChartSeries* Series);
  // The same by position.
  void DetachSeriesAt(int Index);
  // Frees every series of a class (nil: every series).
  void DestroySeriesOfClass(TClass SeriesClass);
  // Swaps two series in the drawing order; the listeners are told.
  void ExchangeSeriesAt(int A, int B);
  void ExchangeSeries(TChartSeries* A, TChartSeries* B);
  // Tells the chart's listeners (editor, legend tools) of a series event
  // (TChartSeriesEventCode), unless NoBroadcast.
  void AnnounceSeriesEvent(TChartSeries* Series, int Code);

  // ---- Queries of axes, tools and series ----
  // Some active series is on the axis; Default when no series is active, false
  // when one has no axes at all.
  bool AxisInUse(TChartAxis* Axis, bool Default);
  // No active series is on the axis.
  bool AxisUnused(TChartAxis* Axis);
  // Whether the axis is drawn this paint: visible, and in use (depth axes: in 3D).
  bool ComputeAxisVisibility(TChartAxis* Axis);
  // Whether the axis was drawn in the last paint.
  bool AxisShown(TChartAxis* Axis) const;
  // The first series on the axis, active ones first; nil when none is on it.
  TChartSeries* FirstSeriesOnAxis(TChartAxis* Axis);
  // The series on the axis with the most points (active ones, when any are).
  TChartSeries* BiggestSeriesOnAxis(TChartAxis* Axis);
  // The series' extremes along the axis (as AxisValueExtreme).
  double SmallestXOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, true, true); }
  double LargestXOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, false, true); }
  double SmallestYOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, true, false); }
  double LargestYOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, false, false); }
  // The smallest (largest) X or Y value of the active series on the axis.
  double AxisValueExtreme(TChartAxis* Axis, bool Smallest, bool Horizontal);
  // The most points of an active series.
  int LargestPointCount() const;
  // Pixels of the widest visible mark of the active series.
  int WidestSeriesMark();
  // Pixels of the widest point label of any series.
  int WidestLabelWidth();
  // Pixels of the widest line of Text in the current font; LineCount its lines.
  int WidestLineWidth(const std::string& Text, int& LineCount);
  // The series shown in legend row Row (0-based); nullptr past the last.
  TChartSeries* LegendSeriesAt(int Row, bool OnlyActive);
  TChartSeries* ActiveLegendSeriesAt(int Row) { return LegendSeriesAt(Row, true); }
  // The title (else the name) of the series in a legend row.
  std::string LegendSeriesTitle(int Row, bool OnlyActive);
  // Tells every active series where the mouse is; true when one is under it.
  bool CheckMouseOverSeries(int X, int Y);
  // Tells every active tool of a chart event (TChartToolEvent).
  void NotifyTools(int Code);

  // ---- Colours ----
  // The chart's palette (or the default one), repeating past its end.
  TColor PaletteColor(int Index) const;
  // The first palette colour no other series uses; the last one when all are
  // taken.
  TColor NextFreeColor(bool CheckBackground, TChartSeries* Series);
  // Gives each series without a colour of its own the next free palette colour.
  void RecolorAutoSeries();
  // The chart's own palette; empty: the library's.
  std::vector<TColor>& ColorPalette() { return FColorPalette; }

  // ---- Paging and output ----
  // 1-based; SetPage keeps it within 1 .. PageCount().
  int Page() const { return FPage; }
  void SetPage(int Value);
  // 0 shows every point on one page.
  int MaxPointsPerPage() const { return FMaxPointsPerPage; }
  void SetMaxPointsPerPage(int Value);
  // Pages FromPage .. ToPage to the printer, one sheet each; 0 the first (last).
  void PrintPages(int FromPage = 0, int ToPage = 0);

  // ---- Data sources ----
  // Raises ChartException when Source is fed, directly or not, by Destination.
  void RejectCircularSource(TChartSeries* Destination, TChartSeries* Source);

  // ---- Paint cycle ----
  // The whole paint cycle into Bounds: background, titles and legend, walls,
  // axes, series, marks and tools, with their events.
  void PaintChart(const TRect& Bounds);
  void DrawChartContents(const TRect& Bounds) override { PaintChart(Bounds); }
  // The depth of the chart and of each series slot from Chart3DPercent and the view.
  void Compute3DDepth();
  // Sets InvertedRotation from the view.
  void UpdateRotationFlag();

  // ---- Properties ----
  // The chart's depth in 3D, percent of its size.
  int Chart3DPercent() const { return FChart3DPercent; }
  void SetChart3DPercent(int Value);
  // Every axis, standard and custom.
  TChartAxes* AxesList() const { return FAxes.get(); }
  // Axes and grid drawn behind the series (else over them).
  bool AxisBehind() const { return FAxisBehind; }
  void SetAxisBehind(bool Value);
  // Hides every axis at once when false.
  bool AxisVisible() const { return FAxisVisible; }
  void SetAxisVisible(bool Value);
  // Series are cut at the chart area.
  bool ClipPoints() const { return FClipPoints; }
  void SetClipPoints(bool Value);
  // Further axes the program or the user added; setting copies a collection.
  TChartCustomAxes* CustomAxes() const { return FCustomAxes.get(); }
  void SetCustomAxes(TChartCustomAxes* Value) { FCustomAxes->Assign(Value); }
  // The six standard axes; the setters copy an axis' settings.
  TChartDepthAxis* DepthAxis() const { return FDepthAxis; }
  TChartDepthAxis* DepthTopAxis() const { return FDepthTopAxis; }
  TChartAxis* TopAxis() const { return FTopAxis; }
  TChartAxis* BottomAxis() const { return FBottomAxis; }
  TChartAxis* LeftAxis() const { return FLeftAxis; }
  TChartAxis* RightAxis() const { return FRightAxis; }
  void SetTopAxis(TChartAxis* Value) { FTopAxis->Assign(Value); }
  void SetBottomAxis(TChartAxis* Value) { FBottomAxis->Assign(Value); }
  void SetLeftAxis(TChartAxis* Value) { FLeftAxis->Assign(Value); }
  void SetRightAxis(TChartAxis* Value) { FRightAxis->Assign(Value); }
  void SetDepthAxis(TChartAxis* Value) { FDepthAxis->Assign(Value); }
  void SetDepthTopAxis(TChartAxis* Value) { FDepthTopAxis->Assign(Value); }
  // Walls drawn in 3D.
  bool View3DWalls() const { return FView3DWalls; }
  void SetView3DWalls(bool Value);
  // A short last page spreads its points over the axis (false: the scale of a full page).
  bool ScaleLastPage() const { return FScaleLastPage; }
  void SetScaleLastPage(bool Value);
  // The chart's tools.
  TChartTools* Tools() const { return FTools.get(); }
  // The chart's depth in pixels along X and Y this paint.
  int DepthWidth() const { return DepthExtentX; }
  int DepthHeight() const { return DepthExtentY; }

  // The axes' label events (see the types), and the paint steps.
  TAxisOnGetLabel OnGetAxisLabel;
  TAxisOnGetNextLabel OnGetNextAxisLabel;
  TNotifyEvent OnPageChange;
  TNotifyEvent OnBeforeDrawChart;
  TNotifyEvent OnBeforeDrawAxes;
  TNotifyEvent OnBeforeDrawSeries;

  // ---- Paint state ----
  // The highest depth slot this paint, and one slot's width and height.
  int MaxZOrder = 0;
  int SeriesWidth3D = 0;
  int SeriesHeight3D = 0;
  // The 3D view shows the chart from behind: points are drawn back to front.
  bool InvertedRotation = false;
  // While set, series events are not told to the listeners.
  bool NoBroadcast = false;
  // The legend's colour and symbol pen while it draws (nil pen: the series').
  TColor LegendColor = clWhite;
  TChartPen* LegendPen = nullptr;
  // The editor's hook, when one edits the chart.
  std::unique_ptr<TChartDesignerLink> DesignerLink;

  // Copies settings and axes (not the series).
  void Assign(TPersistent* Source) override;
  // Streams the series and tools with the chart.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // The series groups stream as "SeriesGroups"; their members are found
  // once the chart's series have been read.
  void DefineProperties(TFiler* Filer) override;
  // Reads the chart, then finds the groups' series.
  void ReadState(TReader* Reader) override;

protected:
  void CMMouseLeave(TMessage& M) override;
  // The series' values besides; none kept while a tool draws (tools draw
  // from the mouse) or a zoom or pan is dragged.
  bool PictureInputs(std::vector<unsigned long long>& Inputs) override;
  // Fits the axes into the chart rectangle (step 10 of the paint cycle).
  void FitAxes();
  void ReserveSeriesMargins();
  void PaintAxes();
  void PaintAllSeries();
  void PaintOneSeries(TChartSeries* Series);
  void PaintSharedSeries(TChartSeries* Series, int ListIndex);
  void PaintSeriesMarks(TChartSeries* Series);
  void ClipToChartBox();
  void UnclipChartBox();

  // Backing of the properties above; the chart owns its lists, axes and tools.
  int FChart3DPercent = 15;
  std::unique_ptr<TChartAxes> FAxes;
  bool FAxisBehind = true;
  bool FAxisVisible = true;
  bool FClipPoints = true;
  std::unique_ptr<TChartCustomAxes> FCustomAxes;
  std::unique_ptr<TChartSeriesList> FSeriesList;
  TChartDepthAxis* FDepthAxis = nullptr;
  TChartDepthAxis* FDepthTopAxis = nullptr;
  TChartAxis* FTopAxis = nullptr;
  TChartAxis* FBottomAxis = nullptr;
  TChartAxis* FLeftAxis = nullptr;
  TChartAxis* FRightAxis = nullptr;
  bool FView3DWalls = true;
  int FPage = 1;
  int FMaxPointsPerPage = 0;
  bool FScaleLastPage = true;
  std::unique_ptr<TChartTools> FTools;
  std::vector<TColor> FColorPalette;
  bool FClipped = false;
  // Groups read from a stream, waiting for the series they refer to.
  std::unique_ptr<TSeriesGroups> FStoredGroups;
};
