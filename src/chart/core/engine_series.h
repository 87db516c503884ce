// The series base: its value lists, colours and labels, data sources and
// dependents, axes, marks, and the drawing of its points; and a list of series.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_element.h"
#include "chart/core/engine_marks.h"
#include "chart/core/engine_source.h"
#include "chart/core/engine_value_list.h"

// A list of series that does not own them.
// Indexes are 0-based.
class TCustomSeriesList : public TObject {
public:
  // Owner: the chart the series belong to, or nil.
  explicit TCustomSeriesList(TCustomAxisPanel* Owner = nullptr) : FOwner(Owner) {}
  std::string ClassName() const override { return "TCustomSeriesList"; }

  // The series held, by position.
  int Count() const { return static_cast<int>(FItems.size()); }
  TChartSeries* ItemAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TChartSeries* operator[](int Index) const { return ItemAt(Index); }
  // -1 when the series is not in the list.
  int IndexOf(const TChartSeries* Series) const;
  // Appends or inserts a series, removes one by position or by pointer
  // (Remove returns where it was, -1 when absent), swaps two.
  int Add(TChartSeries* Series);
  void Insert(int Index, TChartSeries* Series);
  void Delete(int Index);
  int Remove(TChartSeries* Series);
  void Exchange(int A, int B);
  // Empties the list; the series stay.
  void Clear() { FItems.clear(); }
  // Puts another series in a place.
  void SetItemAt(int Index, TChartSeries* Series) { FItems[static_cast<size_t>(Index)] = Series; }
  // Whether every series is active; setting shows or hides them all.
  bool AllSeriesActive() const;
  void SetAllSeriesActive(bool Value);
  // The chart whose series these are.
  TCustomAxisPanel* Owner() const { return FOwner; }
  void SetOwner(TCustomAxisPanel* Value) { FOwner = Value; }
  // Walks the series in order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

protected:
  // The chart the list belongs to, and its series (not owned).
  TCustomAxisPanel* FOwner;
  std::vector<TChartSeries*> FItems;
};

// The label of a point added without one: a default argument that builds
// no string at each call.
inline const std::string NoPointLabel;

// A series: its value lists, colours and labels, data sources and
// dependents, axes, marks, and the drawing of its points.
class TChartSeries : public TCustomChartSeries {
  ZV_CLASS(TChartSeries)
public:
  explicit TChartSeries(TComponent* AOwner);
  ~TChartSeries() override;

  // ---- Virtual operations, in slot order ----
  // Source's point Index added (X and Y swapped between a vertical and a horizontal
  // series); returns its index here.
  virtual int AddCopiedValues(TChartSeries* Source, int Index);
  virtual void AddCopiedPoint(TChartSeries* Source, int Index);
  // Replaces the points by Source's (through the function, when the series has one).
  virtual void CopyValuesFrom(TChartSeries* Source);
  // Sets FirstVisible and LastVisible to the points inside the horizontal (or,
  // for a horizontal series, vertical) axis' range; all points when they are
  // not in order along it.
  virtual void FindVisibleRange();
  // Gives the series its depth slot for this paint (3D charts).
  virtual void AssignZOrder();
  // Sets StartZ, MiddleZ and EndZ from the depth slot and Depth.
  virtual void PlaceInDepth();
  // Clears values, colours, labels and marks without telling anyone.
  virtual void EmptyAllLists();
  // Names, one call each, the variants the series gallery offers for the type.
  virtual void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc);
  // A point of the source series went: removes its copy, or copies anew.
  virtual void SourcePointDeleted(TChartSeries* Source, int Index);
  // Around the drawing of the points: fire AfterDrawValues and BeforeDrawValues
  // (types set up and restore their canvas here).
  virtual void EndDrawValues();
  virtual void BeginDrawValues();
  // Draws points FirstVisible .. LastVisible in the order the view needs.
  virtual void DrawVisiblePoints();
  // Draws the small picture of legend row Row (a point, or -1 the series) in R.
  virtual void PaintLegendSymbol(int Row, const TRect& R);
  // Draws one mark with its arrow.
  virtual void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position);
  // Draws one point; every drawing type overrides it.
  virtual void DrawPoint(int) {}

protected:
  // A point's X and Y by the bare position the series' own walks use
  // (XValue and YValue outside).
  virtual double XValueAt(int Index) { return FXValues->ValueAt(Index); }
  virtual double YValueAt(int Index) { return FYValues->ValueAt(Index); }

public:
  // After a point went in: fires OnAfterAdd, tells the dependents, repaints.
  virtual void PointAdded(TChartSeries* Sender, int Index);
  // Tells the series fed by this one of a change (TSeriesChangeCode) at Index;
  // nothing while updates are suspended.
  virtual void NotifyDependentSeries(int Code, int Index);
  // Another active series sits in the same depth slot.
  virtual bool SharesZOrder();
  // Lets a type change the fill of a legend symbol before it is drawn.
  virtual void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle);
  // Each point drawn in a colour of the chart's palette instead of the series colour.
  virtual void SetColorEachPoint(bool Value);
  // The colour of every point without one of its own; tells the chart's listeners.
  virtual void SetSeriesColor(TColor Value);
  // Sets the series up as gallery variant n (as named by EnumGalleryStyles).
  virtual void ApplyGalleryStyle(TChartSeries*, int) {}
  // X values for a horizontal axis, Y for a vertical one; nullptr when the series
  // is not on Axis.
  virtual TChartValueList* ValuesForAxis(TChartAxis* Axis);
  // A point whose other coordinate is its index; returns the new point's index.
  virtual int AddSingleValue(double Value, const std::string& Label = NoPointLabel, TColor Color = clDefault);
  // A null point (colour clNone), drawn as a gap; returns its index.
  virtual int AddBlankValue(const std::string& Label = "");
  // The same at X, Y (the place a gap sits in ordered lists).
  virtual int AddBlankXY(double X, double Y, const std::string& Label = "");
  // Adds every point that AddXYPoint does not store itself. A type that
  // overrides it keeps a further value list, since a plain X/Y series has
  // its in-order points stored without this call.
  virtual int InsertXYPoint(double X, double Y, const std::string& Label, TColor Color);
  // Adds Count points as AddXYPoint does (no labels, default colour) with
  // updates suspended, and tells once that the data changed. Points that
  // extend the lists at their end (the usual case: X in the lists' order)
  // are stored in bulk.
  virtual void AddArray(const double* X, const double* Y, int Count);
  // Whether the series is drawn against Axis.
  virtual bool IsOnAxis(TChartAxis* Axis);
  // Every point goes; fires OnClearValues, tells the dependents, repaints.
  virtual void RemoveAllPoints();
  // The rows the series takes in a legend that lists points (or levels).
  virtual int LegendEntryCount() { return PointCount(); }
  // Points First .. First + Number - 1; a range outside the points raises
  // EAssertionFailed.
  virtual void RemovePointRange(TPointIndex First, int Number, bool Renumber = false);
  // The point shown in legend row Index (a type that orders its legend otherwise maps it).
  virtual int MapValueIndex(int Index) { return Index; }
  // The colour of legend row Row's symbol.
  virtual TColor LegendSymbolColor(int Row) { return PointColorAt(Row); }
  // The legend text of point Index in Style, its columns split by LegendColumnSeparator.
  virtual std::string ComposeLegendText(int Index, TLegendTextStyle Style);
  // The extremes of the values, which the axes' automatic ranges take in.
  virtual double LargestX() { return FXValues->MaxValue(); }
  virtual double LargestY() { return FYValues->MaxValue(); }
  virtual double LargestZ() { return CurrentDepthIndex(); }
  virtual double SmallestX() { return FXValues->MinValue(); }
  virtual double SmallestY() { return FYValues->MinValue(); }
  virtual double SmallestZ() { return CurrentDepthIndex(); }
  // A further list by name (any letter case); the Y values when none has it.
  virtual TChartValueList* ValueListByName(const std::string& Name);
  // The point under chart pixel (X, Y); -1 when none.
  virtual int IndexAtPoint(int, int) { return -1; }

protected:
  // PointXPixel and PointYPixel by the bare position the series' own walks use.
  virtual int PointXPixelAt(int Index);
  virtual int PointYPixelAt(int Index);
  // Where point Index starts on the value axis (a stacked bar's base).
  virtual double StartValueAt(int Index) { return MainValueAt(Index); }
  // The value on the value axis (Y, or X for a horizontal series); MainValue outside.
  virtual double MainValueAt(int Index) { return FMainList->ValueAt(Index); }

public:
  // Whether the points are drawn first to last (else back to front, for an
  // inverted axis or a turned 3D view).
  virtual bool DrawsAscending();
  // Whether a point's parts are drawn front to back in the current 3D view.
  virtual bool DrawForwardAt(int Index);
  // Draws legend row Row's symbol (a point, or -1 the series) in R with the
  // series' pen and fill.
  virtual void PaintLegendItem(int Row, const TRect& R);
  // False for types drawn without axes (pie, gauge ...).
  virtual bool HasAxes() { return true; }
  // Makes the series the result of Function (nil: none), freeing the old one,
  // and computes it from the sources.
  virtual void AssignFunction(TGrafFunction* Function);

  // ---- Dynamic operations ----
  // Joining a chart: an automatic colour, the axes, the points from the
  // source. Leaving it: the cursor back, the sources and axes let go.
  void SeriesAdded() override;
  void SeriesRemoved() override;
  // Adds Count random sample points (a random walk); MainValuesOnly: by index.
  virtual void GenerateRandomPoints(int Count, bool MainValuesOnly);
  // A few sample points and small marks for a gallery miniature; grey when
  // the type is not Enabled.
  virtual void SetupGalleryPreview(bool Enabled);
  // Writes the points (values, colours, labels, mark places) into a chart
  // file; LoadPointData reads them back.
  virtual void SavePointData(TStream* Stream);
  // Sorts the points by the main list's order after they were filled.
  virtual void ResortIfOrdered();
  // Replaces the points by NumValues sample points (0: SampleCount, else the
  // type's default), repeatable from the shared random seed.
  virtual void LoadDemoData(int NumValues = 0);
  // Whether this series may copy Series' points.
  virtual bool CanSourceFor(TChartSeries* Series) { return Series != this; }
  // Whether Series may feed this one (its function may refuse it).
  virtual bool AcceptsSeriesAsSource(TChartSeries* Series);
  // Sample points a type shows when none were asked for.
  virtual int DefaultSampleCount() { return 25; }

  // Moves the series onto a chart: its lists, axes and marks follow.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Streams the series' function with it.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

  // ---- Points ----
  // The one insertion path: X at its ordered place, Y and the pending value
  // of every further list at the same index, colour and label, then the
  // notification unless updates are suspended. A point with nothing but its
  // values that goes after the last one while the series is open to the
  // short way (FDirectTop) is stored here by its two values and the counts:
  // the general way would do nothing else with it.
  int AddXYPoint(double X, double Y, const std::string& Label = NoPointLabel, TColor Color = clDefault) {
    // The count is read at a fixed place of the series, whose address stays
    // in one register over a fill: a processor that renames memory by its
    // base register and offset then carries it from point to point without
    // a store and a reload in between.
    const int n = FDirectCount;
    TChartValueList* const xs = FXValues;
    if (Color == clDefault && (&Label == &NoPointLabel || Label.empty()) && static_cast<unsigned>(n - 1) < FDirectTop &&
        X >= xs->ValueAt(n - 1)) {
      FDirectCount = n + 1;
      xs->StorePairAtEnd(n, X, FYValues, Y);
      return n;
    }
    return InsertXYPoint(X, Y, Label, Color);
  }
  // The number of points.
  int PointCount() const { return FXValues->Count(); }
  int Count() const { return PointCount(); }
  // A point's X, Y and value on the value axis (Y, or X for a horizontal series).
  double XValue(TPointIndex Point) { return XValueAt(Point.Index()); }
  double YValue(TPointIndex Point) { return YValueAt(Point.Index()); }
  double MainValue(TPointIndex Point) { return MainValueAt(Point.Index()); }
  // Where a point starts on the value axis (a stacked bar's base).
  double StartValue(TPointIndex Point) { return StartValueAt(Point.Index()); }
  // The point's position in chart pixels on the axes it uses (0 without one).
  int PointXPixel(TPointIndex Point) { return PointXPixelAt(Point.Index()); }
  int PointYPixel(TPointIndex Point) { return PointYPixelAt(Point.Index()); }
  // Changes a point's X or Y and repaints.
  void SetXValue(TPointIndex Point, double Value);
  void SetYValue(TPointIndex Point, double Value);
  // The colour stored for the point; clDefault when it has none.
  TColor RawPointColor(int Index) const;
  // One colour per point, all clDefault.
  void CreateColorList();
  // Whether any point has a colour of its own.
  bool HasColorList() const { return FColors != nullptr; }
  // The series colour: the one set, else the chart's automatic one.
  TColor GetSeriesColor() const;
  TColor SeriesColor() const { return GetSeriesColor(); }
  // Tells the chart's listeners (legend, editor lists) the colour changed.
  void BroadcastColorChange();
  // The chart's automatic colour, set when the series colour is clDefault.
  void SetAutomaticColor(TColor Value) { FAutoColor = Value; }
  // The colour set by the user; clDefault when the chart chooses.
  TColor StoredColor() const { return FColor; }
  // Every point's label.
  TLabelsList* Labels() const { return FLabels.get(); }
  // A point by its index (TPointIndex: a literal, or what the series gave
  // made one with OfSeries; the data grid maps its rows to them). The series
  // types reach the same by the bare positions they draw (PointColorAt ...).
  // A null point is a gap: lines break there and no symbol is drawn.
  bool PointIsNull(TPointIndex Point) { return PointIsNullAt(Point.Index()); }
  // The point's own colour, else the series colour, else (ColorEachPoint) the
  // palette's; clNone marks a null point.
  TColor PointColor(TPointIndex Point) { return PointColorAt(Point.Index()); }
  // Gives the point a colour of its own (clNone: a null point); repaints.
  void SetPointColor(TPointIndex Point, TColor Value) { SetPointColorAt(Point.Index(), Value); }
  // A point's label, shown by marks, legend and label-style axes; empty for none.
  std::string PointLabel(TPointIndex Point) const { return PointLabelAt(Point.Index()); }
  void SetPointLabel(TPointIndex Point, const std::string& Text) { SetPointLabelAt(Point.Index(), Text); }
  // Takes out one point with its colour, label and mark; one out of range
  // raises ChartException.
  void RemovePoint(TPointIndex Point) { RemovePointAt(Point.Index()); }
  // Swaps two points with their colours and labels.
  void ExchangePoints(TPointIndex A, TPointIndex B) { ExchangePointsAt(A.Index(), B.Index()); }
  // Nested; while suspended, added points neither repaint nor tell the
  // dependents; the last ResumeUpdates tells them and the chart's listeners once.
  void SuspendUpdates();
  void ResumeUpdates();
  // How deep the suspension is (0: not suspended).
  int UpdateCount() const { return FUpdateCount; }
  // Tells the dependents and the chart's listeners that the points changed
  // after they were stored by other ways than the adds.
  void NotifyDataChanged();
  // The mouse's place now, as values of the series' axes (0 without an axis).
  void MousePosToValues(double& X, double& Y);
  // Mouse enter / leave events and cursor for chart pixel (X, Y); true while the
  // point under it is one of this series'.
  bool TrackMouse(int X, int Y);
  // Replaces the points by Source's.
  void LoadValuesFrom(TChartSeries* Source) { CopyValuesFrom(Source); }
  // Copies everything but the points: lists' settings, marks, colours, formats, axes.
  void CopyFormatFrom(TChartSeries* Source);
  // Makes X the value list (horizontal bars and lines).
  void SetHorizontalOrientation();
  // A random number below Range from the library's repeatable generator.
  static int RandomInteger(int Range);
  // Whether a series without data shows sample points (in design, or when
  // RandomSampleDataAtRunTime is set).
  bool SampleDataAllowed() const;
  // Minimum X, X step, minimum Y, Y span and the first Y of sample points.
  void PrepareSampleRange(int Count, double& MinX, double& StepX, double& MinY, double& SpanY, double& FirstY);

  // ---- Drawing helpers ----
  // The first point drawn this paint.
  int FirstDrawnIndex() { return DrawsAscending() ? FirstVisible : LastVisible; }
  // The depth slot: ZOrder when set, else the one given this paint.
  int CurrentDepthIndex() const { return FZOrder >= 0 ? FZOrder : AutoZOrder; }
  // The series is the first active one of its depth slot.
  bool LeadsDepthGroup();
  // The pixel of a value on the horizontal, the vertical or the value axis.
  int HorizPixelOf(double Value);
  int VertPixelOf(double Value);
  int ValueAxisPixelOf(double Value);
  // The axis the main values are drawn against.
  TChartAxis* ValueAxis() const { return FVertical ? FVertAxisInUse : FHorizAxisInUse; }
  // The points of the chart's current page (all of them without paging); -1, -1
  // for no points.
  void PageIndexRange(int& First, int& Last);
  // Pixels of the widest line of a visible mark.
  int WidestVisibleMark();

  // ---- Marks ----
  // The text of point Index's mark: its item's own text, or as Style says.
  std::string BuildMarkText(int Index);
  // The point's share of the total, in PercentFormat (with the total: "x of y").
  std::string PercentMarkText(int Index, bool WithTotal);
  // Draws the marks of the visible points (every DrawEvery-th), keeping them apart.
  virtual void DrawVisibleMarks();

  // ---- Sources ----
  // The first source: a series, or a source component; nil for data added by code.
  TComponent* QueryDataSource() const { return FDataSources->Count() > 0 ? FDataSources->Items(0) : nullptr; }
  TComponent* DataSource() const { return QueryDataSource(); }
  // Makes Value the only source (nil: detaches the first one).
  void SetDataSource(TComponent* Value);
  // Every source, in order (a function may take several).
  TDataSourcesList* DataSources() const { return FDataSources.get(); }
  // Adds Source (Replace: in place of the others) and refills from it; returns
  // its index, -1 for nil or a source already there. A source the chart refuses
  // raises ChartException. Sources are borrowed.
  int ReplaceSources(TComponent* Source, bool Replace);
  // Appends without the checks of ReplaceSources; -1 for nil.
  int AttachSource(TComponent* Source);
  // Lets go of a source and refills from the others.
  void DetachSource(TComponent* Source);
  // Whether Source is another series this one takes points from.
  bool AcceptsAsSource(TComponent* Source);
  // Raises ChartException when Source is fed, directly or not, by this series.
  void GuardCircularSource(TChartSeries* Source);
  // Leaves the dependents of every source series.
  void UnlinkAllDependents();
  // Refills the points from the sources (not while updates are suspended).
  void RefreshFromSource();
  // The series this one feeds: told of every change of the points.
  void AddDependent(TChartSeries* Series);
  void RemoveDependent(TChartSeries* Series);
  TCustomSeriesList* Dependents() const { return FDependents.get(); }
  // Reads the points SavePointData wrote.
  void LoadPointData(TStream* Stream);

  // ---- Properties ----
  // Whether each point takes a palette colour (see SetColorEachPoint).
  bool ColorEachPoint() const { return FColorEachPoint; }
  // The source's field giving each point its colour (ColorSource) or its
  // label (XLabelsSource); setting either refills from the source.
  const std::string& ColorSource() const { return FColorSource; }
  void SetColorSource(const std::string& Value);
  // The mouse cursor over the series' points.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  // Pixels the series is deep in a 3D chart; -1: its share of the chart's depth.
  int Depth() const { return FDepth; }
  void SetDepth(int Value) { ChangeInteger(FDepth, Value); }
  // Which axes the series is drawn against; setting repaints.
  THorizAxis HorizAxis() const { return FHorizAxis; }
  void SetHorizAxis(THorizAxis Value);
  TVertAxis VertAxis() const { return FVertAxis; }
  void SetVertAxis(TVertAxis Value);
  // The custom axes used with aCustomHorizAxis and aCustomVertAxis.
  TChartAxis* CustomHorizAxis() const { return FCustomHorizAxis; }
  void SetCustomHorizAxis(TChartAxis* Value);
  TChartAxis* CustomVertAxis() const { return FCustomVertAxis; }
  void SetCustomVertAxis(TChartAxis* Value);
  // The axes in use.
  TChartAxis* GetHorizAxis() const { return FHorizAxisInUse; }
  TChartAxis* GetVertAxis() const { return FVertAxisInUse; }
  // Sets the axes in use from HorizAxis, VertAxis and the custom axes.
  void ResolveAxes();
  // The labels beside the points.
  TSeriesMarks* Marks() const { return FMarks.get(); }
  void SetMarks(TSeriesMarks* Value) { FMarks->Assign(Value); }
  // Number formats of the percentages and the values in marks and legend.
  const std::string& PercentFormat() const { return FPercentFormat; }
  void SetPercentFormat(const std::string& Value) { ChangeString(FPercentFormat, Value); }
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& Value) { ChangeString(FValueFormat, Value); }
  const std::string& XLabelsSource() const { return FXLabelsSource; }
  void SetXLabelsSource(const std::string& Value);
  // Every value list of the series; X and Y are the first two.
  TChartValueLists* ValuesList() const { return FValueLists.get(); }
  // The X and Y values; setting copies a list's settings, not its values.
  TChartValueList* XValues() const { return FXValues; }
  void SetXValues(TChartValueList* Value) { ReplaceValueList(FXValues, Value); }
  TChartValueList* YValues() const { return FYValues; }
  void SetYValues(TChartValueList* Value) { ReplaceValueList(FYValues, Value); }
  // The value list (Y, or X for a horizontal series) and the position list
  // (the other one).
  TChartValueList* MainList() const { return FMainList; }
  TChartValueList* OtherList() const { return FOtherList; }
  // Whether the values run up the vertical axis (false: horizontal bars and lines).
  bool IsVertical() const { return FVertical; }
  // The series' depth slot in a 3D chart; -1: the chart assigns one.
  int ZOrder() const { return FZOrder; }
  void SetZOrder(int Value) { ChangeInteger(FZOrder, Value); }
  // Which changes of a source make this series follow at once.
  TSeriesRecalcOptions RecalcOptions() const { return FRecalcOptions; }
  void SetRecalcOptions(TSeriesRecalcOptions Value) { FRecalcOptions = Value; }
  // The function that computes the points from the sources; nil: none.
  TGrafFunction* FunctionType() const { return FFunction; }
  void SetFunctionType(TGrafFunction* Value) { AssignFunction(Value); }
  // Forgets the function without freeing it (the function moved away).
  void ForgetFunction(TGrafFunction* Function);

  // ---- Events ----
  // Before and after the points are drawn.
  TNotifyEvent AfterDrawValues;
  TNotifyEvent BeforeDrawValues;
  // See the event types above. OnBeforeAdd, asked about every point added
  // by code, reads it in the X and Y lists' pending values (TempValue).
  TSeriesOnAfterAdd OnAfterAdd;
  const TSeriesOnBeforeAdd& OnBeforeAdd() const { return FOnBeforeAdd; }
  void SetOnBeforeAdd(TSeriesOnBeforeAdd Value);
  TSeriesOnClear OnClearValues;
  TSeriesClick OnClick;
  TSeriesClick OnDblClick;
  TSeriesOnGetMarkText OnGetMarkText;
  // The mouse came onto or left the series' points.
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // ---- Plain state ----
  // A chart file leaves the points out (DontSaveData) or keeps them even for a
  // series with a source (ForceSaveData).
  bool DontSaveData = false;
  bool ForceSaveData = false;
  // The points were added by code or typed in, not made by a source or a
  // function: clearing the sources keeps them and no sample data replaces them.
  bool ManualData() const { return FManualData; }
  void SetManualData(bool Value);
  // The points inside the axes this paint (see FindVisibleRange); -1 none.
  int FirstVisible = -1;
  int LastVisible = -1;
  // Sample points LoadDemoData makes; 0: the type's default.
  int SampleCount = 0;
  // The type draws in one series colour (pies draw each slice in its own).
  bool SingleColor = true;
  // The X values carry meaning (pies' do not): exports write them.
  bool XValuesMeaningful = true;
  // The depth slot the chart gave this paint.
  int AutoZOrder = 0;
  // A legend that makes the series' legend texts itself (nil: the chart's).
  TCustomChartLegend* LegendLink = nullptr;
  // Whether FindVisibleRange may skip the points outside the axes.
  bool CalcVisibleRange = true;
  // The first point past the axes is still drawn (a line leaving the chart).
  bool IncludePointAfterRange = false;
  // A function computed over the whole source gives one point (false: a
  // line across the source's range).
  bool SinglePointResults = true;
  // The series' front, middle and back depth this paint, in pixels.
  int StartZ = 0;
  int MiddleZ = 0;
  int EndZ = 0;
  // 3D series types place points in depth themselves and never share a slot.
  bool OwnDepth = false;
  // The mouse is over one of the series' points (for OnMouseEnter, OnMouseLeave).
  bool MouseInside = false;
  // The chart's cursor before this series changed it.
  TCursor ChartCursorBefore = crDefault;

protected:
  // The point functions above by a bare position, for the series types'
  // own walks over their points (a type changes what they do here).
  virtual TColor PointColorAt(int Index);
  virtual void RemovePointAt(int Index);
  virtual void ExchangePointsAt(int A, int B);
  bool PointIsNullAt(int Index) { return PointColorAt(Index) == clNone; }
  // A value of one of the lists by a bare position (TChartValueList::GetValue outside).
  static double ValueAt(const TChartValueList* List, int Index) { return List->ValueAt(Index); }
  void SetPointColorAt(int Index, TColor Value);
  std::string PointLabelAt(int Index) const { return FLabels->LabelAt(Index); }
  void SetPointLabelAt(int Index, const std::string& Text) { FLabels->SetLabelAt(Index, Text); }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // While stored points are read (the series loading, or its point data read
  // after the chart, as older files have them): each point's further values
  // are the stored ones, not those a type gives a point added by code.
  bool ReadingStoredPoints() const { return FReadingPoints || ComponentState().Contains(csLoading); }
  void ReplaceValueList(TChartValueList* Own, TChartValueList* Value);
  void SetMainAndOther(TChartValueList* Main, TChartValueList* Other, bool Vertical);
  void ReadDataSources(TReader* Reader);
  void WriteDataSources(TWriter* Writer);

  // Backing of the series' properties above: values, labels, marks and
  // sources are owned; axes, function and value list pointers are borrowed.
  TColor FColor = clDefault;
  bool FColorEachPoint = false;
  std::unique_ptr<std::vector<TColor>> FColors;
  std::string FColorSource;
  TCursor FCursor = 0;
  std::unique_ptr<TDataSourcesList> FDataSources;
  int FDepth = -1;
  TChartAxis* FHorizAxisInUse = nullptr;
  TChartAxis* FVertAxisInUse = nullptr;
  std::string FXLabelsSource;
  std::unique_ptr<TCustomSeriesList> FDependents;
  std::unique_ptr<TSeriesMarks> FMarks;
  std::string FPercentFormat;
  std::unique_ptr<std::vector<std::string>> FPendingSourceNames;
  std::string FValueFormat;
  std::unique_ptr<TChartValueLists> FValueLists;
  TChartValueList* FXValues = nullptr;
  std::unique_ptr<TLabelsList> FLabels;
  TChartValueList* FYValues = nullptr;
  THorizAxis FHorizAxis = aBottomAxis;
  TChartAxis* FCustomHorizAxis = nullptr;
  TChartAxis* FCustomVertAxis = nullptr;
  int FZOrder = -1;
  TVertAxis FVertAxis = aLeftAxis;
  TSeriesRecalcOptions FRecalcOptions = {rOnDelete, rOnModify, rOnInsert, rOnClear};
  TGrafFunction* FFunction = nullptr;
  TColor FAutoColor = clDefault;
  int FUpdateCount = 0;
  TChartValueList* FMainList = nullptr;
  TChartValueList* FOtherList = nullptr;
  bool FVertical = true;
  bool FDestroyingSeries = false;
  bool FReadingPoints = false;
  // AddXYPoint's short way: points 1 .. FDirectTop may go to the end
  // there, the lists holding FDirectCount points. Opened by AllowDirectAdds
  // alone, where the general way would do no more than store the values: the
  // updates suspended, X and Y the only lists (Y a plain one in no order, X
  // kept ascending) with as many points, no colour or label of a point, the
  // points the series' own and no OnBeforeAdd. Whatever changes any of that,
  // a list's count, storage or order among it, closes it (StopDirectAdds),
  // so it may be closed while all that holds, never open otherwise.
  unsigned FDirectTop = 0;
  int FDirectCount = 0;
  void StopDirectAdds() { FDirectTop = 0; }
  void AllowDirectAdds();
  // X and Y are the only lists, and Y a plain one.
  bool PlainLists() const;
  bool FManualData = false;
  TSeriesOnBeforeAdd FOnBeforeAdd;

  friend class TDataSourcesList;
  friend class TGrafFunction;
  friend class TLabelsList;
  friend class TChartValueList;
};

// Content tests of the point stream and the data exporters. A quick look
// (for a display) reads the first points only; EveryPoint reads them all,
// as whatever writes the points must, or a label, colour or X value past
// the first ones is not written.
bool HasExplicitXValues(TChartSeries* Series, bool EveryPoint = false);
bool HasOwnPointColors(TChartSeries* Series, bool EveryPoint = false);
bool HasPointLabels(TChartSeries* Series, bool EveryPoint = false);
// 1 explicit X values, 2 own colours, 4 labels, 8 custom mark positions.
int SeriesDataContents(TChartSeries* Series, bool EveryPoint = false);
