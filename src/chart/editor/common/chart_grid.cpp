// The chart data grid that edits the points of one or all series in place, and its navigator.
#include "chart/editor/common/chart_grid.h"

#include <algorithm>
#include <cmath>

#include "chart/core/editor_controls.h"
#include "chart/editor/common/delete_question.h"
#include "chart/editor/common/published_controls.h"
#include "chart/series/surface_series.h"
#include "platform/dialogs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/typednumbers.h"

namespace {

// A series' title in one line: the line and column separators as blanks.
std::string OneLineTitle(TChartSeries* Series) {
  std::string s = SeriesDisplayName(Series);
  for (char& c : s)
    if (c == '\r' || c == '\x06') c = ' ';
  return s;
}

bool ChartgridIsGoing(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }

int IndexOfExact(const std::vector<double>& Values, double V) {
  for (size_t i = 0; i < Values.size(); ++i)
    if (Values[i] == V) return static_cast<int>(i);
  return -1;
}

}  // namespace

ZV_CLASS_IMPL_NOPROPS(TCustomChartGrid, TCustomGrid)
ZV_CLASS_IMPL(TChartGrid, TCustomChartGrid)
ZV_CLASS_IMPL(TChartGridNavigator, TCustomGrafNavigator)

void TChartGrid::DeclareProperties(TClassInfo& c) {
  using G = TChartGrid;
  const TEnumInfo& shows = EnumNamesOf<TChartGridShow>();
  const TEnumInfo& options = EnumNamesOf<TGridOption>();
  const TEnumInfo& scrollBars = EnumNamesOf<TScrollStyle>();
  c.Object<G, TCustomChart>("Chart", &G::Chart, &G::SetChart);
  c.Object<G, TChartSeries>("Series", &G::Series, &G::SetSeries);
  c.Boolean<G>("ShowLabels", &G::ShowLabels, &G::SetShowLabels, true);
  c.Boolean<G>("ShowColors", &G::ShowColors, &G::SetShowColors, false);
  c.Enum<G>("ShowXValues", shows, &G::ShowXValues, &G::SetShowXValues, cgsAuto);
  PublishMemberEvent<G>(c, "OnChangeColor", &G::OnChangeColor);
  PublishMemberEvent<G>(c, "OnEditingCell", &G::OnEditingCell);
  PublishMemberEvent<G>(c, "OnSetEditText", &G::OnSetEditText);
  // The standard grid's, with the defaults the chart grid starts with.
  c.Set<G>(
      "Options", options, [](G* g) { return g->Options().Bits(); },
      [](G* g, uint64_t v) { g->SetOptions(TGridOptions::FromBits(v)); },
      static_cast<int64_t>(TGridOptions{goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
                                        goColSizing, goEditing, goTabs, goThumbTracking}
                               .Bits()));
  c.Integer<G>("DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth, 64);
  c.Integer<G>("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight, 16);
  c.Integer<G>("FixedColor", &G::FixedColor, &G::SetFixedColor, clBtnFace).WithIdents(&ColorIdents());
  c.Integer<G>("GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth, 1);
  c.Enum<G>("ScrollBars", scrollBars, &G::ScrollBars, &G::SetScrollBars, ssBoth);
  PublishMenuAndDrag<G>(c);
}

void TChartGridNavigator::DeclareProperties(TClassInfo& c) {
  using N = TChartGridNavigator;
  c.Object<N, TCustomChartGrid>("Grid", &N::Grid, &N::SetGrid);
}

// ---- Construction ------------------------------------------------------------------

TCustomChartGrid::TCustomChartGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
  SetGridLineWidth(1);
  SetDefaultRowHeight(16);
  SetFixedCols(1);
  SetOptions({goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing, goColSizing, goEditing, goTabs,
              goThumbTracking});
  SetColCount(1);
  TCustomGrid::SetRowCount(HeaderRows() + 1);
  SetFixedRows(HeaderRows());
  SetColWidths(0, 30);
  SetRowHeights(0, 20);
}

TCustomChartGrid::~TCustomChartGrid() {
  SetNavigator(nullptr);
  FSeries = nullptr;
  FChart = nullptr;
  ListenTo(nullptr);
}

void TCustomChartGrid::Loaded() {
  TCustomGrid::Loaded();
  SetRowHeights(0, 20);
}

// ---- What is shown -----------------------------------------------------------------

std::vector<TChartSeries*> TCustomChartGrid::ShownSeries() const {
  std::vector<TChartSeries*> out;
  if (FSeries) {
    if (!ChartgridIsGoing(FSeries)) out.push_back(FSeries);
  } else if (FChart) {
    for (TChartSeries* s : *FChart->SeriesList())
      // A series being destroyed (or leaving the chart right now) is skipped: the
      // grid is told of the change before the chart's list is updated.
      if (!ChartgridIsGoing(s) && s != FLeaving) out.push_back(s);
  }
  return out;
}

bool TCustomChartGrid::HasData() const { return FSeries || (FChart && FChart->NumberOfSeries() > 0); }

bool TCustomChartGrid::SeriesShowsX(int Index) const {
  return Index >= 0 && Index < static_cast<int>(FShowX.size()) && FShowX[static_cast<size_t>(Index)];
}

int TCustomChartGrid::LabelsColumn() const {
  if (!FShowLabels) return -1;
  return FShowColors ? 2 : 1;
}

TCustom3DSeries* TCustomChartGrid::Series3D() const {
  if (FSeries) return dynamic_cast<TCustom3DSeries*>(FSeries);
  if (FChart)
    for (TChartSeries* s : *FChart->SeriesList())
      if (auto* s3 = dynamic_cast<TCustom3DSeries*>(s); s3 && !ChartgridIsGoing(s3)) return s3;
  return nullptr;
}

bool TCustomChartGrid::ColumnValues(int ACol, TChartSeries*& Series, TChartValueList*& List, bool* First) {
  Series = nullptr;
  List = nullptr;
  if (FGrid3D) {
    TCustom3DSeries* s3 = Series3D();
    if (!s3 || ACol < 1) return false;
    Series = s3;
    List = s3->YValues();
    if (First) *First = ACol == 1;
    return true;
  }
  int col = 1;
  if (FShowColors) ++col;
  if (FShowLabels) ++col;
  if (ACol < col) return false;
  const std::vector<TChartSeries*> shown = ShownSeries();
  for (size_t i = 0; i < shown.size(); ++i) {
    TChartSeries* s = shown[i];
    const bool showX = SeriesShowsX(static_cast<int>(i));
    const int lists = s->ValuesList()->Count();
    const int n = lists - 1 + (showX ? 1 : 0);
    if (ACol < col + n) {
      const int k = ACol - col + 1;  // 1-based offset within the series
      // The series' lists in order, less its positions (X, or Y of a
      // horizontal series such as a gantt's rows) when they are hidden:
      // every other list, a gantt's links included, has its column.
      const int hidden = showX ? lists : s->ValuesList()->IndexOf(s->OtherList());
      const int list = k - 1 < hidden ? k - 1 : k;
      if (list < 0 || list >= lists) return false;
      Series = s;
      List = s->ValuesList()->ListAt(list);
      if (First) *First = k == 1;
      return true;
    }
    col += n;
  }
  return false;
}

TChartSeries* TCustomChartGrid::ColumnSeries(int ACol) {
  if (ACol == ColorsColumn()) ++ACol;
  TChartSeries* s = nullptr;
  TChartValueList* l = nullptr;
  if (ColumnValues(ACol, s, l)) return s;
  // The labels column (and the colours column before it) goes with the
  // first series shown, whose labels it lists first.
  if (ACol >= 1 && ACol == LabelsColumn()) {
    const std::vector<TChartSeries*> shown = ShownSeries();
    if (!shown.empty()) return shown.front();
  }
  return nullptr;
}

// ---- Rows and points ---------------------------------------------------------------

int TCustomChartGrid::DataRow(TGridRow ARow) const { return ARow - FirstDataRow(); }

std::optional<TPointIndex> TCustomChartGrid::RowPoint(TChartSeries* Series, TGridRow ARow, bool Create) {
  const int index = DataRow(ARow);
  if (!Series || index < 0) return std::nullopt;
  if (index < Series->Count()) return TPointIndex::OfSeries(index);
  if (!Create) return std::nullopt;
  std::optional<TPointIndex> point;
  while (Series->Count() <= index) {
    point = AppendNullPoint(Series);
    if (!point) return std::nullopt;  // the series' OnBeforeAdd refused it
  }
  return point;
}

std::optional<TPointIndex> TCustomChartGrid::AppendNullPoint(TChartSeries* Series, bool XIsIndex) {
  // As a blank value (the other coordinate is the point's index), or with X
  // the index for an appended row. An ordered X list would sort that in
  // among the points (a gantt's start dates), so the row typed in would show
  // an old point and the edit land on it: the X value is kept from going
  // before the last point instead.
  const int n = Series->Count();
  const bool xIsIndex = XIsIndex || Series->IsVertical();
  double x = xIsIndex ? n : 0;
  const double y = xIsIndex ? 0 : n;
  if (n > 0) {
    TChartValueList* xs = Series->XValues();
    const double last = xs->GetValue(TPointIndex::OfSeries(n - 1));
    if (!std::isnan(last) && ((xs->Order() == loAscending && x < last) || (xs->Order() == loDescending && x > last)))
      x = last;
  }
  const int added = Series->AddBlankXY(x, y);
  if (added < 0) return std::nullopt;
  return TPointIndex::OfSeries(added);
}

// ---- Binding -----------------------------------------------------------------------

void TCustomChartGrid::ListenTo(TCustomAxisPanel* Panel) {
  if (Panel == FListened) return;
  if (FListened) {
    if (!ChartgridIsGoing(FListened)) {
      FListened->RemoveListener(this);
      FListened->RemoveFreeNotification(this);
    }
  }
  FListened = Panel;
  if (FListened) {
    FListened->FreeNotification(this);
    FListened->Listeners()->AddListener(this);
  }
}

void TCustomChartGrid::RecalcAndGoHome() {
  RecalcLayout();
  if (ColCount() > 1) SetCol(1);
  SetRow(HeaderEnd());
  Invalidate();
}

void TCustomChartGrid::SetChart(TCustomChart* Value) {
  if (FChart && FChart != Value && !ChartgridIsGoing(FChart)) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart) FChart->FreeNotification(this);
  ListenTo(FSeries ? FSeries->ParentChart() : FChart);
  RecalcAndGoHome();
}

void TCustomChartGrid::SetSeries(TChartSeries* Value) {
  if (FSeries && FSeries != Value && !ChartgridIsGoing(FSeries)) FSeries->RemoveFreeNotification(this);
  FSeries = Value;
  if (FSeries) {
    FSeries->FreeNotification(this);
    if (FChart) {
      if (!ChartgridIsGoing(FChart)) FChart->RemoveFreeNotification(this);
      FChart = nullptr;
    }
  }
  ListenTo(FSeries ? FSeries->ParentChart() : FChart);
  RecalcAndGoHome();
}

void TCustomChartGrid::SetShowLabels(bool Value) {
  if (FShowLabels == Value) return;
  FShowLabels = Value;
  RecalcLayout();
  Invalidate();
}

void TCustomChartGrid::SetShowColors(bool Value) {
  if (FShowColors == Value) return;
  FShowColors = Value;
  RecalcLayout();
  Invalidate();
}

void TCustomChartGrid::SetShowXValues(TChartGridShow Value) {
  FShowXValues = Value;
  RecalcLayout();
  Invalidate();
}

void TCustomChartGrid::SetSecondHeaderRow(bool Value) {
  if (FSecondHeaderRow == Value) return;
  FSecondHeaderRow = Value;
  RecalcLayout();
  Invalidate();
  if (Row() < HeaderEnd()) SetRow(HeaderEnd());
}

void TCustomChartGrid::SetGrid3D(bool Value) {
  FGrid3D = Value;
  RecalcAndGoHome();
}

void TCustomChartGrid::SetNavigator(TChartGridNavigator* Value) {
  if (FNavigator == Value) return;
  if (FNavigator) FNavigator->RemoveFreeNotification(this);
  FNavigator = Value;
  if (FNavigator) FNavigator->FreeNotification(this);
}

void TCustomChartGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FNavigator) FNavigator = nullptr;
  if (AComponent == FListened) FListened = nullptr;
  if (AComponent == FSeries) {
    FSeries = nullptr;
    if (FListened && !ChartgridIsGoing(FListened)) ListenTo(FChart);
    if (!ChartgridIsGoing(this)) RecalcAndGoHome();
  }
  if (AComponent == FChart) {
    FChart = nullptr;
    if (!ChartgridIsGoing(this)) RecalcAndGoHome();
  }
}

void TCustomChartGrid::FireChanged() {
  if (ChangedHook) ChangedHook();
}

// ---- Layout ------------------------------------------------------------------------

void TCustomChartGrid::RecalcLayout() {
  const TGridRow oldFixedRows = FixedRows();
  if (FGrid3D) {
    FShowLabels = false;
    FShowColors = false;
    FXs.clear();
    FZs.clear();
    FShowX.clear();
    if (TCustom3DSeries* s3 = Series3D()) {
      for (int i = 0; i < s3->Count(); ++i) {
        if (IndexOfExact(FXs, s3->XValues()->GetValue(TPointIndex::OfSeries(i))) < 0)
          FXs.push_back(s3->XValues()->GetValue(TPointIndex::OfSeries(i)));
        if (IndexOfExact(FZs, s3->ZValues()->GetValue(TPointIndex::OfSeries(i))) < 0)
          FZs.push_back(s3->ZValues()->GetValue(TPointIndex::OfSeries(i)));
      }
    }
    SetColCount(1 + static_cast<int>(FXs.size()));
    // The 3D grid: two header rows (title, X values), then a row for each Z,
    // at least one data row so that the two fixed rows fit.
    TCustomGrid::SetRowCount(std::max(3, 2 + static_cast<int>(FZs.size())));
    if (oldFixedRows != 2 || FixedRows() != 2) SetFixedRows(2);
  } else {
    const int h = HeaderRows();
    const std::vector<TChartSeries*> shown = ShownSeries();
    FShowX.assign(shown.size(), false);
    int cols = 1;
    int largest = 0;
    if (FSeries || FChart) {
      for (size_t i = 0; i < shown.size(); ++i) {
        TChartSeries* s = shown[i];
        bool showX = false;
        switch (FShowXValues) {
          case cgsYes: showX = true; break;
          case cgsNo: showX = false; break;
          case cgsAuto: showX = HasExplicitXValues(s); break;
        }
        FShowX[i] = showX;
        cols += s->ValuesList()->Count() - 1 + (showX ? 1 : 0);
        largest = std::max(largest, s->Count());
      }
      if (FShowLabels) ++cols;
      if (FShowColors) ++cols;
    }
    // The row count before the fixed rows, so that fixed rows always fit.
    TCustomGrid::SetRowCount(h + std::max(1, largest));
    SetColCount(cols);
    if (TCustomGrid::FixedRows() != h) SetFixedRows(h);
  }
  // Narrow fixed columns: the row number, and the colour swatch.
  SetColWidths(0, 30);
  if (FShowColors && ColCount() >= 2) SetColWidths(1, 40);
  if (Col() == 0 && ColCount() >= 2) SetCol(1);
  FireChanged();
}

// ---- Cell texts --------------------------------------------------------------------

std::string TCustomChartGrid::ValueText(TChartSeries* Series, TChartValueList* List, TPointIndex Point) const {
  const double v = List->GetValue(Point);
  // A date-time below 1 has no date part (day 0): only the time is shown.
  if (List->DateTime()) return v >= 1 ? DateTimeToStr(v) : TimeToStr(v);
  return FormatFloat(Series->ValueFormat(), v);
}

std::optional<TPointIndex> TCustomChartGrid::PointOfCell3D(int ACol, TGridRow ARow) {
  TCustom3DSeries* s3 = Series3D();
  if (!s3 || ACol < 1 || DataRow(ARow) < 0) return std::nullopt;
  // The 3D grid puts X = column and Z = data row + 1 (rows 0 and 1 are headers).
  const double x = ACol, z = DataRow(ARow) + 1;
  for (int i = 0; i < s3->Count(); ++i)
    if (s3->XValues()->GetValue(TPointIndex::OfSeries(i)) == x &&
        s3->ZValues()->GetValue(TPointIndex::OfSeries(i)) == z)
      return TPointIndex::OfSeries(i);
  return std::nullopt;
}

std::string TCustomChartGrid::CellText(int ACol, TGridRow ARow) {
  if (FGrid3D) {
    TCustom3DSeries* s3 = Series3D();
    if (!s3) return "";
    if (ACol == 0) {
      if (DataRow(ARow) < 0 || FZs.empty()) return "";
      const double zmin = *std::min_element(FZs.begin(), FZs.end());
      return IntToStr(Round(zmin) + DataRow(ARow));
    }
    if (ARow == 1) {
      if (FXs.empty()) return "";
      const double xmin = *std::min_element(FXs.begin(), FXs.end());
      return IntToStr(Round(xmin) + ACol - 1);
    }
    if (ARow == 0) return ACol == 1 ? OneLineTitle(s3) : "";
    const std::optional<TPointIndex> p = PointOfCell3D(ACol, ARow);
    return !p || s3->PointIsNull(*p) ? "" : FormatFloat(s3->ValueFormat(), s3->YValues()->GetValue(*p));
  }
  const TGridRow h = HeaderEnd();
  if (ACol == 0) {
    if (ARow >= h) return IntToStr(DataRow(ARow));
    return ARow == h - 1 ? "#" : "";
  }
  if (ARow < h) {
    if (ACol == LabelsColumn()) return ARow == h - 1 ? "Text" : "";
    if (ACol == ColorsColumn()) return ARow == h - 1 ? "Colors" : "";
    TChartSeries* s;
    TChartValueList* list;
    bool first = false;
    if (!ColumnValues(ACol, s, list, &first)) return "";
    if (ARow == h - 1 && FSecondHeaderRow) return list->Name();
    if (ARow == 0) {
      if (FSeries && HeaderRows() == 1) return list->Name();
      if (FSeries || first) return OneLineTitle(s);
    }
    return "";
  }
  if (ACol == ColorsColumn()) return "";
  // A null point has no values: the chart draws none and the exports write
  // none of them, so its cells are empty.
  if (ACol == LabelsColumn()) {
    for (TChartSeries* s : ShownSeries())
      if (const std::optional<TPointIndex> p = RowPoint(s, ARow); p && p->Within(s->Labels()->Count()))
        return s->PointLabel(*p);
    return "";
  }
  TChartSeries* s;
  TChartValueList* list;
  if (!ColumnValues(ACol, s, list)) return "";
  const std::optional<TPointIndex> p = RowPoint(s, ARow);
  return !p || s->PointIsNull(*p) ? "" : ValueText(s, list, *p);
}

std::string TCustomChartGrid::CellField(int ACol, TGridRow ARow) {
  if (FGrid3D) {
    TCustom3DSeries* s3 = Series3D();
    return s3 ? s3->YValues()->Name() + " at X " + CellText(ACol, 1) + ", Z " + CellText(0, ARow) : std::string();
  }
  TChartSeries* s;
  TChartValueList* list;
  if (!ColumnValues(ACol, s, list)) return "";
  return list->Name() + " of " + OneLineTitle(s) + ", row " + CellText(0, ARow);
}

// ---- Drawing -----------------------------------------------------------------------

void TCustomChartGrid::Paint() {
  FPaintedRows = 0;
  TCustomGrid::Paint();
}

void TCustomChartGrid::DrawCell(int ACol, TGridRow ARow, TRect ARect, TGridDrawState /*AState*/) {
  TCanvas* canvas = Canvas();
  const TGridRow h = FirstDataRow();
  if (ACol == 0 && ARow >= h) ++FPaintedRows;
  if (ACol == 0 || (ARow == 1 && h == 2)) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FixedColor());
    canvas->FillRect(ARect);
  }
  canvas->Brush()->SetStyle(bsClear);
  // The colours column: the point's colour.
  if (!FGrid3D && ACol == ColorsColumn() && ARow >= h) {
    TColor c = Color();
    TChartSeries* s = ColumnSeries(ACol);
    if (const std::optional<TPointIndex> p = RowPoint(s, ARow)) {
      const TColor pc = s->PointColor(*p);
      if (pc != clNone) c = pc;
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(c);
    canvas->FillRect(ARect);
    return;
  }
  // The first header row of a value column: series symbol and title (the
  // labels and colours columns name themselves below).
  if (ARow == 0 && ACol >= 1 && (FGrid3D || h == 2 || !FSeries) && ACol != LabelsColumn() && ACol != ColorsColumn()) {
    TChartSeries* s = nullptr;
    TChartValueList* list = nullptr;
    bool first = false;
    const bool values = ColumnValues(ACol, s, list, &first);
    if (values && (FGrid3D ? ACol == 1 : (FSeries || first))) {
      // A 12-pixel symbol 4 pixels in, the title after it.
      DrawSeriesSymbolOn(s, canvas, Rect(ARect.Left + 4, ARect.Top + 4, ARect.Left + 16, ARect.Top + 16));
      canvas->Brush()->SetStyle(bsClear);
      canvas->TextOut(ARect.Left + 18, ARect.Top + 4, OneLineTitle(s));
    }
    return;
  }
  if (ARow == 0 && h == 1 && FSeries && ACol >= 1) {
    const std::string t = CellText(ACol, ARow);
    if (ACol == LabelsColumn() || ACol == ColorsColumn()) canvas->TextOut(ARect.Left + 2, ARect.Top + 2, t);
    else canvas->TextOut(ARect.Left + 18, ARect.Top + 4, t);
    return;
  }
  const std::string text = CellText(ACol, ARow);
  if (text.empty()) return;
  const bool value = ARow >= h && ACol >= 1 && ACol != LabelsColumn();
  // Numbers are right-aligned so their digits line up; texts left-aligned.
  if (value) canvas->TextOut(ARect.Right - 2 - canvas->TextWidth(text), ARect.Top + 2, text);
  else canvas->TextOut(ARect.Left + 2, ARect.Top + 2, text);
}

// ---- Editing -----------------------------------------------------------------------

bool TCustomChartGrid::CanEditShow() {
  if (!TCustomGrid::CanEditShow()) return false;
  bool allow = true;
  if (OnEditingCell) OnEditingCell(this, Col(), Row(), allow);
  if (!allow) return false;
  if (!FGrid3D && Col() == ColorsColumn()) return false;
  if (!EditorShown()) {
    FRefused = {};
    FireChanged();
  }
  return true;
}

void TCustomChartGrid::StartEditing() {
  if (!CanEditGrid() || EditorMode() || Col() == 0) return;
  TChartSeries* s = ColumnSeries(Col());
  if (!s || s->QueryDataSource()) return;
  SetEditorMode(true);
  FireChanged();
}

void TCustomChartGrid::StopEditing(bool Cancel) {
  if (!EditorMode()) return;
  if (Cancel) {
    // The edit is applied only when the editor goes: dropping its text keeps
    // what the cell held, a value, a label or, in a new cell, nothing (no
    // point is made for it, nor is another series' label there emptied).
    FSkipApply = true;
    try {
      HideEditor();
    } catch (...) {
      FSkipApply = false;
      throw;
    }
    FSkipApply = false;
    Invalidate();
  } else {
    HideEditor();
  }
  FireChanged();
}

bool TCustomChartGrid::ApplyEdit(int ACol, TGridRow ARow, const std::string& Value, std::string& Error) {
  if (!HasData()) return true;
  if (DataRow(ARow) < 0 || ACol < 1) return true;
  const std::vector<TChartSeries*> shown = ShownSeries();
  if (!FGrid3D && ACol == LabelsColumn()) {
    // Edited data is the user's: a series marked so is no longer refilled with
    // sample values, and its points are saved with the chart.
    for (TChartSeries* s : shown) s->SetManualData(true);
    // A label names the points of its row in every series shown: each gets
    // null points up to the row (drawn nowhere, their cells empty), as for a
    // value typed there, and the label at the row.
    for (TChartSeries* s : shown) {
      if (const std::optional<TPointIndex> p = RowPoint(s, ARow, true)) s->SetPointLabel(*p, Value);
      s->NotifyDataChanged();
      s->RequestRedraw();
    }
    if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
    return true;
  }
  if (!FGrid3D && ACol == ColorsColumn()) return true;
  TChartSeries* s;
  TChartValueList* list;
  if (!ColumnValues(ACol, s, list)) return true;
  if (FGrid3D && !PointOfCell3D(ACol, ARow)) return true;
  const std::string text = Trim(Value);
  double v = 0;
  if (!text.empty()) {
    // Converted before anything changes: a refused text leaves the series
    // as it was. A number is read as every typed number is.
    // A date and time is read as the desktop writes it, and refused as a
    // number is, naming its cell.
    TTypedNumbers read;
    const TNumberPlace cell{this, ACol, ARow.Index()};
    v = list->DateTime() ? read.DateTime(text, CellField(ACol, ARow), cell)
                         : read.Read(text, CellField(ACol, ARow), cell, TNumberRule::Double());
    if (!read.Ok()) {
      Error = read.Message();
      return false;
    }
  }
  for (TChartSeries* each : shown) each->SetManualData(true);
  const std::optional<TPointIndex> found = FGrid3D ? PointOfCell3D(ACol, ARow) : RowPoint(s, ARow, true);
  if (!found) return true;
  const TPointIndex point = *found;
  if (!text.empty()) {
    list->SetValue(point, v);
    if (s->PointIsNull(point)) {
      s->SetPointColor(point, clDefault);
      if (FShowColors) Invalidate();
    }
    // An emptied cell makes the point null (no colour) once the editor is gone;
    // while typing, an empty text is only a step on the way.
  } else if (!EditorMode()) {
    s->SetPointColor(point, clNone);
    Invalidate();
  }
  s->NotifyDataChanged();
  s->RequestRedraw();
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
  return true;
}

void TCustomChartGrid::SetEditText(int ACol, TGridRow ARow, const std::string& Value) {
  TCustomGrid::SetEditText({TGridCol::OfGrid(ACol), ARow}, Value);
  // The editor hands its text over as it goes: the navigator follows.
  if (!EditorMode()) FireChanged();
  if (FSkipApply) return;
  // The editor hands its text back whenever it moves or goes, typed into or
  // not. The text the cell shows is no edit: stored again it would give the
  // first series' label to every series, round a value to its shown digits
  // and pad shorter series with null points.
  if (Value == CellText(ACol, ARow)) {
    FRefused = {};
    return;
  }
  std::string error;
  if (ApplyEdit(ACol, ARow, Value, error)) {
    FRefused = {};
    return;
  }
  // Nor is that text give or take blanks (a formatted value that does not
  // read back, such as one with thousands separators).
  if (Trim(Value) == Trim(CellText(ACol, ARow))) return;
  // The editor hands its text over more than once as the cell is left.
  if (FRefused.Col == ACol && FRefused.Row == ARow && FRefused.Text == Value) return;
  FRefused = {ACol, ARow, Value};
  MessageDlg(error, mtError, {mbOK});
}

// ---- Rows --------------------------------------------------------------------------

void TCustomChartGrid::AppendRow() {
  if (!CanEditGrid()) return;
  bool hadPoints = false;
  for (TChartSeries* s : ShownSeries()) {
    // The first point of an empty chart takes the row the grid always shows.
    hadPoints = s->Count() > 0;
    AppendNullPoint(s, true);
  }
  if (hadPoints) SetRowCount(RowCount() + 1);
  SetRow(RowCount() - 1);
  FireChanged();
}

void TCustomChartGrid::AppendCurrentSeriesPoint() {
  if (!CanEditGrid() || FGrid3D) return;
  TChartSeries* s = ColumnSeries(Col());
  if (!s) return;
  AppendNullPoint(s);
  SetRowCount(RowCount() + 1);
  SetRow(RowCount() - 1);
  FireChanged();
}

void TCustomChartGrid::DeleteRow() {
  if (!CanEditGrid()) return;
  if (EditorMode()) StopEditing(true);
  if (DataRow(Row()) < 0) return;
  const std::vector<TChartSeries*> shown = ShownSeries();
  // Every door (the navigator's button, the editor's menu) asks here, naming what the row shows.
  int points = 0;
  for (TChartSeries* s : shown) points += RowPoint(s, Row()) ? 1 : 0;
  if (points > 0 &&
      !AskDeleteConfirmation(
          (points == 1 ? "the point of row " : "the points of row ") + std::to_string(DataRow(Row())), this))
    return;
  for (size_t i = 0; i < shown.size(); ++i) {
    TChartSeries* s = shown[i];
    const std::optional<TPointIndex> p = RowPoint(s, Row());
    if (!p) continue;
    s->RemovePoint(*p);
    // Positions not shown are the point indexes (X, or a horizontal series'
    // Y): they are renumbered to close the gap.
    if (!SeriesShowsX(static_cast<int>(i))) s->OtherList()->FillWithIndices();
  }
  if (RowCount() - HeaderEnd() > 1) SetRowCount(RowCount() - 1);
  Invalidate();
  FireChanged();
}

// ---- Colours -----------------------------------------------------------------------

TChartSeries* TCustomChartGrid::CurrentCellColor(TColor& Color) {
  if (FGrid3D || Col() != ColorsColumn()) return nullptr;
  TChartSeries* s = ColumnSeries(Col());
  const std::optional<TPointIndex> p = RowPoint(s, Row());
  if (!p) return nullptr;
  Color = s->PointColor(*p);
  return s;
}

void TCustomChartGrid::SetCurrentColor(TColor Color) {
  TColor old;
  TChartSeries* s = CurrentCellColor(old);
  if (!s) return;
  s->SetPointColor(*RowPoint(s, Row()), Color);
  s->SetManualData(true);
  s->RequestRedraw();
  InvalidateCell(Col(), Row());
  if (OnChangeColor) OnChangeColor(this);
}

void TCustomChartGrid::EditCurrentColor() {
  TColor c;
  TChartSeries* s = CurrentCellColor(c);
  if (!s) return;
  const TColor old = c;
  if (EditColorValue(this, c) && c != old) SetCurrentColor(c);
}

// ---- Chart events ------------------------------------------------------------------

void TCustomChartGrid::HandlePanelEvent(TGrafEvent* Event) {
  if (ChartgridIsGoing(this)) return;
  auto* e = dynamic_cast<TGrafSeriesEvent*>(Event);
  if (!e) return;
  switch (e->Event) {
    case seChangeTitle:
    case seChangeColor:
    case seChangeActive: Invalidate(); break;
    case seRemove: {
      // The series still stands in the chart's list while it is announced.
      FLeaving = e->Series;
      try {
        RecalcLayout();
      } catch (...) {
        FLeaving = nullptr;
        throw;
      }
      FLeaving = nullptr;
      Invalidate();
      break;
    }
    default:
      RecalcLayout();
      Invalidate();
      break;
  }
}

// ---- Input -------------------------------------------------------------------------

void TCustomChartGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (!Shift.Contains(ssCtrl)) {
    const bool colours = !FGrid3D && Col() == ColorsColumn();
    const bool lastRow = Row() == RowCount() - 1;
    switch (Key) {
      case VK_RETURN:
      case VK_SPACE:
        if (colours) {
          EditCurrentColor();
          Key = 0;
          return;
        }
        break;
      case VK_F2:
        if (colours) EditCurrentColor();
        else StartEditing();
        Key = 0;
        return;
      case VK_ESCAPE:
        StopEditing(true);
        Key = 0;
        return;
      case VK_UP:
        // Up from an untouched last row (null, no label) takes back the row Down added.
        if (lastRow && !FGrid3D) {
          TChartSeries* s = ColumnSeries(Col());
          const std::optional<TPointIndex> p = RowPoint(s, Row());
          if (p && s->PointIsNull(*p) && s->PointLabel(*p).empty()) {
            if (EditorMode()) StopEditing(true);
            SetRowCount(RowCount() - 1);
            s->RemovePoint(*p);
            Invalidate();
            FireChanged();
            Key = 0;
            return;
          }
        }
        break;
      case VK_DOWN:
        if (lastRow) {
          AppendCurrentSeriesPoint();
          Key = 0;
          return;
        }
        break;
      case VK_INSERT:
        // Insert alone: Shift+Insert and Ctrl+Insert are the clipboard's
        // keys, which this grid does not take, and add no row.
        if (Shift * TShiftState{ssShift, ssAlt, ssCtrl} != TShiftState{}) break;
        AppendRow();
        Key = 0;
        return;
      case VK_DELETE:
        // Opens the editor on the cell's text; the key itself clears nothing.
        if (!EditorMode()) SetEditorMode(true);
        break;
      default: break;
    }
  }
  TCustomGrid::KeyDown(Key, Shift);
}

void TCustomChartGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomGrid::MouseDown(Button, Shift, X, Y);
  if (GridState() == gsNormal) {
    const TGridCell cell = MouseCoord(X, Y);
    // A click of any button on a column's header selects the whole column.
    const int col = cell.Col.Index();
    if (cell.Row >= 0 && cell.Row < FixedRows() && col > FixedCols())
      SetSelection({col, FixedRows().Index(), col, (RowCount() - 1).Index()});
  }
  if (FNavigator) FNavigator->EnableButtons();
}

void TCustomChartGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomGrid::MouseMove(Shift, X, Y);
  if (!FShowColors || !CanEditGrid() || FGrid3D) return;
  const TGridCell cell = MouseCoord(X, Y);
  TCursor cursor = crDefault;
  if (cell.Col.Index() == ColorsColumn() && cell.Row >= HeaderEnd()) {
    if (RowPoint(ColumnSeries(cell.Col.Index()), cell.Row)) cursor = crHandPoint;
  }
  if (Cursor() != cursor) SetCursor(cursor);
}

void TCustomChartGrid::DblClick() {
  if (!FGrid3D && CanEditGrid() && Col() == ColorsColumn()) {
    EditCurrentColor();
    return;
  }
  TCustomGrid::DblClick();
}

TGridCell TCustomChartGrid::MouseCoord(int X, int Y) const {
  const TGridCoord cell = TCustomGrid::MouseCoord(X, Y);
  return {TGridCol::OfGrid(cell.X), TGridRow::OfGrid(cell.Y)};
}

bool TCustomChartGrid::SelectCell(int ACol, TGridRow ARow) {
  const bool allowed = ACol >= 1 && ARow >= FirstDataRow();
  if (allowed && CellSelectedHook) CellSelectedHook();
  return allowed;
}

// ---- The navigator -----------------------------------------------------------------

TChartGridNavigator::TChartGridNavigator(TComponent* AOwner) : TCustomGrafNavigator(AOwner) {
  for (int i = nbInsert; i <= nbCancel; ++i) Buttons(static_cast<TGrafNavigateBtn>(i))->SetVisible(true);
  SetBounds(Left(), Top(), Width(), Height());
}

TChartGridNavigator::~TChartGridNavigator() { SetGrid(nullptr); }

void TChartGridNavigator::SetGrid(TCustomChartGrid* Value) {
  if (FGrid == Value) return;
  if (FGrid) {
    if (!FGrid->ComponentState().Contains(csDestroying)) {
      FGrid->ChangedHook = nullptr;
      FGrid->CellSelectedHook = nullptr;
      FGrid->SetNavigator(nullptr);
    }
    FGrid->RemoveFreeNotification(this);
  }
  FGrid = Value;
  if (FGrid) {
    FGrid->FreeNotification(this);
    FGrid->ChangedHook = [this] { EnableButtons(); };
    FGrid->CellSelectedHook = [this] { EnableButtons(); };
    FGrid->SetNavigator(this);
  }
  EnableButtons();
}

void TChartGridNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrafNavigator::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FGrid) {
    FGrid = nullptr;
    EnableButtons();
  }
}

bool TChartGridNavigator::InsertAllowed() const {
  if (!FGrid) return false;
  if (FGrid->Series()) return true;
  return FGrid->CanEditGrid() && !FGrid->EditorMode() && FGrid->Chart() && FGrid->Chart()->NumberOfSeries() > 0;
}

void TChartGridNavigator::EnableButtons() {
  if (ComponentState().Contains(csDestroying)) return;
  const bool has = FGrid != nullptr && Enabled();
  const TGridRow first = has ? FGrid->FixedRows() : 0;
  const bool above = has && FGrid->Row() > first;
  const bool below = has && FGrid->Row() < FGrid->RowCount() - 1;
  const bool insert = has && InsertAllowed();
  bool points = false;
  if (has)
    for (TChartSeries* s : FGrid->ShownSeries())
      if (s->Count() > 0) points = true;
  Buttons(nbFirst)->SetEnabled(above);
  Buttons(nbPrior)->SetEnabled(above);
  Buttons(nbNext)->SetEnabled(below);
  Buttons(nbLast)->SetEnabled(below);
  Buttons(nbInsert)->SetEnabled(insert);
  Buttons(nbDelete)->SetEnabled(has && FGrid->RowCount() > 1 && insert && points);
  Buttons(nbEdit)->SetEnabled(insert);
  Buttons(nbPost)->SetEnabled(has && FGrid->EditorMode());
  Buttons(nbCancel)->SetEnabled(has && FGrid->EditorMode());
}

void TChartGridNavigator::BtnClick(int Index) {
  if (FGrid) {
    const TGridRow first = FGrid->FixedRows();
    switch (Index) {
      case nbFirst: FGrid->SetRow(first); break;
      case nbPrior: FGrid->SetRow(FGrid->Row() - 1); break;
      case nbNext: FGrid->SetRow(FGrid->Row() + 1); break;
      case nbLast: FGrid->SetRow(FGrid->RowCount() - 1); break;
      case nbInsert: FGrid->AppendRow(); break;
      case nbDelete: FGrid->DeleteRow(); break;
      case nbEdit:
        if (FGrid->CanFocus()) FGrid->SetFocus();
        FGrid->StartEditing();
        break;
      case nbPost: FGrid->StopEditing(false); break;
      case nbCancel: FGrid->StopEditing(true); break;
      default: break;
    }
  }
  TCustomGrafNavigator::BtnClick(Index);
}

void RegisterChartGridClasses() {
  RegisterClasses({&TCustomChartGrid::StaticClass(), &TChartGrid::StaticClass(), &TChartGridNavigator::StaticClass()});
}
