// The chart data grid: the points of one series, or of every series of a
// chart, as a table the user edits in place (one row per point index, one
// column per value list, optional label and colour columns), and the
// navigator bar bound to it.
//
// The grid's rows are TGridRow and the series' points TPointIndex: a row
// turns into the point it shows only through RowPoint, since a series sorts
// the points it is given by X and a row number is no point index.
//
// Edits go straight into the series. A text that does not convert to a
// number (or a date for a date-time list) is refused when the cell is left:
// a message says so and the point keeps its value.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/editor/common/navigator.h"
#include "platform/ui/lists/grids.h"

// Whether the grid shows the X values: when a series has X values of its own, never, or always.
enum TChartGridShow : int { cgsAuto, cgsNo, cgsYes };

class TCustomChartGrid;
class TChartGridNavigator;
class TCustom3DSeries;

using TEditingCellEvent = std::function<void(TCustomChartGrid* Sender, int ACol, TGridRow ARow, bool& Allow)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, TGridRow ARow, const std::string& Value)>;

// The chart data grid (see the top of this file). Set Chart, or Series for one series.
class TCustomChartGrid : public TCustomGrid, public IPanelEventListener {
  ZV_CLASS(TCustomChartGrid)
public:
  // Empty until Chart or Series is set.
  explicit TCustomChartGrid(TComponent* AOwner);
  ~TCustomChartGrid() override;

  // ---- The shown data ----
  TCustomChart* Chart() const { return FChart; }
  void SetChart(TCustomChart* Value);
  // Takes precedence over Chart (setting it clears Chart).
  TChartSeries* Series() const { return FSeries; }
  void SetSeries(TChartSeries* Value);
  bool ShowLabels() const { return FShowLabels; }
  void SetShowLabels(bool Value);
  bool ShowColors() const { return FShowColors; }
  void SetShowColors(bool Value);
  TChartGridShow ShowXValues() const { return FShowXValues; }
  void SetShowXValues(TChartGridShow Value);
  bool SecondHeaderRow() const { return FSecondHeaderRow; }
  void SetSecondHeaderRow(bool Value);
  bool Grid3D() const { return FGrid3D; }
  void SetGrid3D(bool Value);
  // The header rows (2 with the second header row, else 1).
  int HeaderRows() const { return FSecondHeaderRow ? 2 : 1; }
  // The row below them.
  TGridRow HeaderEnd() const { return TGridRow::OfGrid(HeaderRows()); }
  // The first row that shows a point (the 3D grid has two header rows always).
  TGridRow FirstDataRow() const { return TGridRow::OfGrid(FGrid3D ? 2 : HeaderRows()); }

  // ---- Rows, typed: the grid layer's numbers hidden behind TGridRow ----
  TGridRow Row() const { return TGridRow::OfGrid(TCustomGrid::Row()); }
  void SetRow(TGridRow Value) { TCustomGrid::SetRow(Value.Index()); }
  // The row past the last: RowCount() - 1 is the last row.
  TGridRow RowCount() const { return TGridRow::OfGrid(TCustomGrid::RowCount()); }
  void SetRowCount(TGridRow Value) { TCustomGrid::SetRowCount(Value.Index()); }
  // The first row below the fixed rows.
  TGridRow FixedRows() const { return TGridRow::OfGrid(TCustomGrid::FixedRows()); }
  TGridRow TopRow() const { return TGridRow::OfGrid(TCustomGrid::TopRow()); }
  void SetTopRow(TGridRow Value) { TCustomGrid::SetTopRow(Value.Index()); }
  TGridRow MaxTopRow() const { return TGridRow::OfGrid(TCustomGrid::MaxTopRow()); }
  TRect CellRect(int ACol, TGridRow ARow) const { return TCustomGrid::CellRect(ACol, ARow.Index()); }
  void InvalidateCell(int ACol, TGridRow ARow) { TCustomGrid::InvalidateCell(ACol, ARow.Index()); }
  // The cell at a client point; column and row -1 off the cells.
  TGridCell MouseCoord(int X, int Y) const;

  // Told after the user changed a point's colour; asked before an edit starts (Allow false refuses it); told
  // of every text stored.
  TNotifyEvent OnChangeColor;
  TEditingCellEvent OnEditingCell;
  TSetEditEvent OnSetEditText;

  // ---- Operations ----
  void RecalcLayout();
  void AppendRow();
  void DeleteRow();
  void AppendCurrentSeriesPoint();
  void StartEditing();
  void StopEditing(bool Cancel);
  // The series of the current colours cell and the point's colour; nil
  // when the current cell is no colours cell of an existing point.
  TChartSeries* CurrentCellColor(TColor& Color);
  void SetCurrentColor(TColor Color);
  void EditCurrentColor();
  bool CanEditGrid() const { return FOptions.Contains(goEditing); }
  // The text a cell shows (and the editor starts with).
  std::string CellText(int ACol, TGridRow ARow);
  // The field a data cell is, as the grid shows it: "Y of Series1, row 3"
  // (a 3D grid: "Y at X 3, Z 2").
  std::string CellField(int ACol, TGridRow ARow);
  // Whether series number Index (in shown order) shows its X column, as the
  // last layout decided.
  bool SeriesShowsX(int Index) const;
  // The series shown, in order.
  std::vector<TChartSeries*> ShownSeries() const;
  // Data rows painted by the last paint (a speed check of the scrolling).
  int PaintedDataRows() const { return FPaintedRows; }

  // ---- Navigator hooks ----
  std::function<void()> ChangedHook;
  std::function<void()> CellSelectedHook;
  void SetNavigator(TChartGridNavigator* Value);
  TChartGridNavigator* Navigator() const { return FNavigator; }

  void HandlePanelEvent(TGrafEvent* Event) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  // The text a cell's editor starts with, and an edit stored (a refused text is reported, not stored).
  std::string GetEditText(int ACol, TGridRow ARow) { return CellText(ACol, ARow); }
  void SetEditText(int ACol, TGridRow ARow, const std::string& Value);

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool CanEditShow() override;
  // The typed forms of the grid layer's hooks: draw and select by row, never by point index.
  void DrawCell(int ACol, TGridRow ARow, TRect ARect, TGridDrawState AState);
  bool SelectCell(int ACol, TGridRow ARow);
  void Paint() override;

  // The series and value list of a column; false for column 0, the label
  // and colour columns and columns past the series.
  bool ColumnValues(int ACol, TChartSeries*& Series, TChartValueList*& List, bool* First = nullptr);
  // The series of a column (the next column for the colours column).
  TChartSeries* ColumnSeries(int ACol);
  int LabelsColumn() const;
  int ColorsColumn() const { return FShowColors ? 1 : -1; }
  bool HasData() const;
  TCustom3DSeries* Series3D() const;
  // XYZ mode: the point shown in a cell, none when none.
  std::optional<TPointIndex> PointOfCell3D(int ACol, TGridRow ARow);
  // The data row ARow is, counted from 0 below the header rows (negative
  // for a header row): the number the row column shows.
  int DataRow(TGridRow ARow) const;
  // The point of Series that data row ARow shows (rows list the points in
  // their order), none when it shows none. With Create, a row past the last
  // point gets null points appended up to it, and the index of the one it
  // then shows. Every read and write of a row's point goes through here.
  std::optional<TPointIndex> RowPoint(TChartSeries* Series, TGridRow ARow, bool Create = false);
  // A null point after the series' last point, as a blank value or (XIsIndex)
  // with X its index and Y 0; none when the series refused it.
  std::optional<TPointIndex> AppendNullPoint(TChartSeries* Series, bool XIsIndex = false);
  void ListenTo(TCustomAxisPanel* Panel);
  void FireChanged();
  void RecalcAndGoHome();
  std::string ValueText(TChartSeries* Series, TChartValueList* List, TPointIndex Point) const;
  // Stores one edit; false when the text did not convert (nothing stored).
  bool ApplyEdit(int ACol, TGridRow ARow, const std::string& Value, std::string& Error);

  // What the grid shows and listens to (borrowed), and the column switches behind the properties above.
  TCustomChart* FChart = nullptr;
  TChartSeries* FSeries = nullptr;
  TCustomAxisPanel* FListened = nullptr;
  // A series the chart announces as removed (still in its list).
  TChartSeries* FLeaving = nullptr;
  TChartGridNavigator* FNavigator = nullptr;
  bool FShowLabels = true;
  bool FShowColors = false;
  TChartGridShow FShowXValues = cgsAuto;
  bool FSecondHeaderRow = true;
  bool FGrid3D = false;
  // One flag per shown series, sized at every layout.
  std::vector<bool> FShowX;
  // Hiding the editor without applying its text (a cancelled edit).
  bool FSkipApply = false;
  // The last refused text, so one refusal is reported once.
  struct TRefused {
    // Column and row of the cell; the text refused there.
    int Col = -1;
    TGridRow Row = -1;
    std::string Text;
  } FRefused;
  // XYZ mode: the distinct X and Z values in order of first appearance.
  std::vector<double> FXs, FZs;
  int FPaintedRows = 0;

private:
  // The cell as numbers: MouseCoord gives it typed.
  using TCustomGrid::MouseToCell;
  // The grid layer's hooks, which hand over a cell: each goes on with the
  // member of the same name, which takes the column and the row apart.
  std::string GetEditText(TGridCell At) final { return GetEditText(At.Col.Index(), At.Row); }
  void SetEditText(TGridCell At, const std::string& Value) final { SetEditText(At.Col.Index(), At.Row, Value); }
  void DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) final {
    DrawCell(At.Col.Index(), At.Row, ARect, AState);
  }
  bool SelectCell(TGridCell At) final { return SelectCell(At.Col.Index(), At.Row); }
};

// The data grid as a component a window places.
class TChartGrid : public TCustomChartGrid {
  ZV_CLASS(TChartGrid)
public:
  // Empty until Chart or Series is set.
  explicit TChartGrid(TComponent* AOwner) : TCustomChartGrid(AOwner) {}
};

// The navigator bar bound to a data grid: moves between rows, inserts and deletes points.
class TChartGridNavigator : public TCustomGrafNavigator {
  ZV_CLASS(TChartGridNavigator)
public:
  // Bound to no grid until Grid is set.
  explicit TChartGridNavigator(TComponent* AOwner);
  ~TChartGridNavigator() override;
  // The grid the buttons move through (forgotten when freed).
  TCustomChartGrid* Grid() const { return FGrid; }
  void SetGrid(TCustomChartGrid* Value);
  void EnableButtons() override;
  void BtnClick(int Index) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool InsertAllowed() const;
  TCustomChartGrid* FGrid = nullptr;
};

void RegisterChartGridClasses();
