// The data table tool: the series' values as a table beside the axis along
// which the points are spread, with an optional legend column. With
// AutoPosition it claims room beside that axis through the chart's axis
// size hook.
#pragma once

#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "chart/core/engine_axis_panel.h"

// The data table's legend column: each series' title and symbol (its font,
// symbol and side).
class TTableLegend : public TGrafCustomShape {
  ZV_CLASS(TTableLegend)
public:
  explicit TTableLegend(TCustomGrafPanel* Panel = nullptr);
  ~TTableLegend() override;
  // Copies the shape's settings, then FontSeriesColor and the symbol.
  void Assign(TPersistent* Source) override;

  // Each title in its series' colour.
  bool FontSeriesColor() const { return FFontSeriesColor; }
  void SetFontSeriesColor(bool Value);
  // The legend column stands at the table's other end.
  bool OtherSide() const { return FOtherSide; }
  void SetOtherSide(bool Value);
  // How the symbols are drawn; setting copies one.
  TLegendSymbol* Symbol() const { return FSymbol.get(); }
  void SetSymbol(TLegendSymbol* Value) { FSymbol->Assign(Value); }
  // The chart the legend and its symbol draw on.
  void SetParent(TCustomGrafPanel* Panel);
  // The symbol's own width (its squared size hook).
  int SymbolWidth() const { return FSymbol->Width(); }

private:
  bool FFontSeriesColor = false;
  bool FOtherSide = false;
  std::unique_ptr<TLegendSymbol> FSymbol;
};

// The series' values as a table beside the axis the points spread along: a
// row per series, a column per label, grid lines, an optional legend column.
class TDataTableTool : public TGrafCustomTool {
  ZV_CLASS(TDataTableTool)
public:
  explicit TDataTableTool(TComponent* AOwner = nullptr);
  ~TDataTableTool() override;
  std::string EditorFormClassName() const override { return "TDataTableEditor"; }
  // Takes room beside the axes of the new chart (and gives it back on the old).
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Draws the table after the chart.
  void HandleChartEvent(int Code) override;
  // "Data Table".
  std::string ToolTypeName() const override;

  // The table places itself beside the axis and the chart makes room for it
  // (else it sits at Left, Top).
  bool AutoPosition() const { return FAutoPosition; }
  void SetAutoPosition(bool Value) { ChangeBool(FAutoPosition, Value); }
  // Kept for stored charts; the table does not read it.
  bool ClipText() const { return FClipText; }
  void SetClipText(bool Value) { ChangeBool(FClipText, Value); }
  // The table's vertical lines.
  TChartPen* ColumnPen() const { return FColumnPen.get(); }
  void SetColumnPen(TChartPen* Value) { FColumnPen->Assign(Value); }
  // The value cells' font.
  TGrafFont* Font() const { return FFont.get(); }
  void SetFont(TGrafFont* Value) { FFont->Assign(Value); }
  // The series' rows in reverse order.
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value) { ChangeBool(FInverted, Value); }
  // Written at every automatic paint: a repaint only on a change.
  int Left() const { return FLeft; }
  void SetLeft(int Value) { ChangeInteger(FLeft, Value); }
  int Top() const { return FTop; }
  void SetTop(int Value) { ChangeInteger(FTop, Value); }
  // The legend column; setting copies one.
  TTableLegend* Legend() const { return FLegend.get(); }
  void SetLegend(TTableLegend* Value) { FLegend->Assign(Value); }
  // The table's horizontal lines (the element's pen).
  TChartPen* RowPen() const { return Pen(); }
  void SetRowPen(TChartPen* Value) { SetPen(Value); }

  // The room the chart keeps beside an axis.
  int AxisSpace(TChartAxis* Axis, int Size);
  // The series listed (the active ones without Z values).
  int TableSeriesCount();
  // The most points of a listed series.
  int MaxPointCount();
  // The axis the table stands beside.
  TChartAxis* TableAxis();
  // Pixels the table takes across that axis.
  int TableSize();
  // The pixel of row N's edge.
  int RowPosition(int N);
  // The legend column's width and its symbols' width.
  void LegendWidth(int& W, int& SymbolW);

private:
  bool Listed(TChartSeries* S) const;
  bool HorizontalTable();
  int CellSize();
  void PlaceTable();
  int RowOfSeries(int N);
  void PaintTable();
  void PaintColumnLine(int P);
  void PaintCell(int Tick, int Index, int N);
  void PaintLegend(int A, int B);
  void PaintLegendRow(int N, int A, int B, int W, int SW);

  bool FAutoPosition = true;
  bool FClipText = true;
  std::unique_ptr<TChartPen> FColumnPen;
  std::unique_ptr<TGrafFont> FFont;
  bool FInverted = false;
  int FLeft = 0;
  int FTop = 0;
  std::unique_ptr<TTableLegend> FLegend;
  // Paint state.
  int FBase = 0;
  int FOffset = 0;
  int FCell = 0;
};
