// The chart data grid edits the point its row shows, for every registered
// series type and whatever order the series keeps its X values in: a value
// typed in an existing or a new row, a label, a colour, an appended row. A
// series sorts a point it is given among the others by X, so a point the
// grid adds for a new row must not go in before the points already shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/series/line_series.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/controls/editctrls.h"
#include "support/dialogresponder.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"

namespace {

// Every cell text of the data rows, row by row.
using TCells = std::vector<std::vector<std::string>>;

enum TGridEdit { geValue, geNewRowValue, geLabel, geNewRowLabel, geColor, geInsertRow, geDownThenValue };

const char* const kEditNames[] = {"value",        "value in a new row",         "label", "label in a new row", "colour",
                                  "appended row", "value in the row Down added"};

const TChartListOrder kOrders[] = {loNone, loAscending, loDescending};
const char* const kOrderNames[] = {"loNone", "loAscending", "loDescending"};

// Three points whose X values keep the order, none of them a point index.
const double kXs[][3] = {{200, 100, 300}, {100, 200, 300}, {300, 200, 100}};

class DataGridEdits : public editorhost::TEditorTest {
protected:
  void RegisterTypes() override { RegisterExtraSeriesTypes(); }

  void SetUp() override {
    TEditorTest::SetUp();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(40, 40, 900, 400);
    Chart = new TChart(Form.get());
    Chart->SetParent(Form.get());
    Chart->SetBounds(0, 0, 10, 10);
    // Unpainted: some series renumber or sort their points as they draw.
    Chart->SetVisible(false);
    Grid = new TChartGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 20, 880, 300);
    Form->Show();
  }
  void TearDown() override {
    Form.reset();
    TEditorTest::TearDown();
  }

  // The series under test with three labelled points in Order, every further
  // list holding values of its own; with Longer, a line series of five points
  // after it, so that the grid shows rows past the series' points.
  void Fill(TClass SeriesClass, TChartListOrder Order, bool Longer) {
    Series = CreateChartSeries(Form.get(), Chart, SeriesClass);
    Series->RemoveAllPoints();
    Series->XValues()->SetOrder(Order);
    const double* xs = kXs[Order];
    for (int i = 0; i < 3; ++i) Series->AddXYPoint(xs[i], 5 + i, std::string(1, static_cast<char>('a' + i)));
    TChartValueLists* lists = Series->ValuesList();
    for (int k = 0; k < lists->Count(); ++k) {
      TChartValueList* list = lists->ListAt(k);
      if (list == Series->XValues() || list == Series->YValues()) continue;
      for (int i = 0; i < Series->Count(); ++i) list->SetValue(TPointIndex::OfSeries(i), 10 * (k + 1) + i);
    }
    if (Longer) {
      auto* line = new TLineSeries(Form.get());
      line->SetParentChart(Chart);
      for (int i = 0; i < 5; ++i) line->AddXYPoint(i, 50 + i);
    }
    Series->NotifyDataChanged();
    Grid->SetShowColors(false);
    Grid->SetShowXValues(cgsYes);
    if (Longer) Grid->SetChart(Chart);
    else Grid->SetSeries(Series);
  }

  TCells Cells() {
    TCells out;
    for (TGridRow r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < Grid->ColCount(); ++c) row.push_back(Grid->CellText(c, r));
      out.push_back(row);
    }
    return out;
  }
  TGridRow GridRow(int DataRow) const { return Grid->FixedRows() + DataRow; }
  // The series' value columns: after the labels column, one per list.
  int FirstValueColumn() const { return 2; }
  int ValueColumns() const { return Series->ValuesList()->Count(); }

  void TypeInto(int Col, TGridRow Row, const std::string& Text) {
    Grid->SetCol(Col);
    Grid->SetRow(Row);
    Grid->SetFocus();
    guitest::Key(Grid, VK_F2);
    ASSERT_TRUE(Grid->EditorShown());
    Grid->InplaceEditor()->SetText(Text);
    guitest::Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  }

  // Every cell but the ones Changed names shows what it showed before.
  void ExpectKept(const TCells& Before, const TCells& After, const std::vector<std::pair<int, int>>& Changed,
                  int DataRows) {
    for (int r = 0; r < DataRows && r < static_cast<int>(Before.size()); ++r)
      for (size_t c = 0; c < Before[static_cast<size_t>(r)].size(); ++c) {
        bool changes = false;
        for (const auto& [cc, rr] : Changed) changes |= cc == static_cast<int>(c) && rr == r;
        if (changes) continue;
        ASSERT_LT(static_cast<size_t>(r), After.size());
        EXPECT_EQ(After[static_cast<size_t>(r)][c], Before[static_cast<size_t>(r)][c])
            << "row " << r << ", column " << c;
      }
  }

  void Run(TClass SeriesClass, TChartListOrder Order, TGridEdit Edit, int Column) {
    const bool longer = Edit == geNewRowValue || Edit == geNewRowLabel || Edit == geInsertRow;
    Fill(SeriesClass, Order, longer);
    if (Edit == geColor) Grid->SetShowColors(true);
    const TCells before = Cells();
    // A gauge shows one value, its first point's: a point added hands its
    // value there, the gauge's own way of taking a new value.
    std::vector<std::pair<int, int>> own;
    if (SeriesClass->Name() == "TGaugeSeries" && Edit != geValue && Edit != geLabel && Edit != geColor)
      own.push_back({FirstValueColumn() + Series->ValuesList()->IndexOf(Series->YValues()), 0});
    const int labels = Grid->ShowColors() ? 2 : 1;
    switch (Edit) {
      case geValue: {
        // Row 1 takes the text row 2 shows in that column.
        const std::string text = before[2][static_cast<size_t>(Column)];
        TypeInto(Column, GridRow(1), text);
        const TCells after = Cells();
        EXPECT_EQ(after[1][static_cast<size_t>(Column)], text);
        ExpectKept(before, after, {{Column, 1}}, 3);
        EXPECT_EQ(Series->Count(), 3);
        break;
      }
      case geNewRowValue: {
        // Row 4, two past the series' last point, takes the text of row 0.
        const std::string text = before[0][static_cast<size_t>(Column)];
        TypeInto(Column, GridRow(4), text);
        const TCells after = Cells();
        EXPECT_EQ(Series->Count(), 5);
        EXPECT_EQ(after[4][static_cast<size_t>(Column)], text);
        EXPECT_FALSE(Series->PointIsNull(4));
        EXPECT_TRUE(Series->PointIsNull(3));
        ExpectKept(before, after, own, 3);
        break;
      }
      case geLabel: {
        TypeInto(labels, GridRow(1), "typed");
        const TCells after = Cells();
        EXPECT_EQ(Series->PointLabel(1), "typed");
        ExpectKept(before, after, {{labels, 1}}, 3);
        break;
      }
      case geNewRowLabel: {
        TypeInto(labels, GridRow(4), "typed");
        const TCells after = Cells();
        ASSERT_EQ(Series->Count(), 5);
        EXPECT_EQ(Series->PointLabel(4), "typed");
        EXPECT_EQ(after[4][static_cast<size_t>(labels)], "typed");
        ExpectKept(before, after, own, 3);
        break;
      }
      case geColor: {
        Grid->SetCol(1);
        Grid->SetRow(GridRow(1));
        TColor old = clNone;
        ASSERT_EQ(Grid->CurrentCellColor(old), Series);
        Grid->SetCurrentColor(clFuchsia);
        EXPECT_EQ(Series->PointColor(1), clFuchsia);
        EXPECT_NE(Series->PointColor(0), clFuchsia);
        EXPECT_NE(Series->PointColor(2), clFuchsia);
        ExpectKept(before, Cells(), {}, 3);
        break;
      }
      case geInsertRow: {
        Grid->SetFocus();
        guitest::Key(Grid, VK_INSERT);
        ASSERT_EQ(Series->Count(), 4);
        EXPECT_TRUE(Series->PointIsNull(3));
        ExpectKept(before, Cells(), own, 3);
        break;
      }
      case geDownThenValue: {
        // The grid shows the series alone: Down on its last row adds a row
        // for a new point, and the value typed there goes to that point.
        Grid->SetCol(Column);
        Grid->SetRow(GridRow(2));
        Grid->SetFocus();
        guitest::Key(Grid, VK_DOWN);
        ASSERT_EQ(Series->Count(), 4);
        ASSERT_EQ(Grid->Row(), GridRow(3));
        const std::string text = before[0][static_cast<size_t>(Column)];
        TypeInto(Column, GridRow(3), text);
        const TCells after = Cells();
        EXPECT_EQ(after[3][static_cast<size_t>(Column)], text);
        EXPECT_FALSE(Series->PointIsNull(3));
        ExpectKept(before, after, own, 3);
        break;
      }
    }
  }

  std::unique_ptr<TForm> Form;
  TChart* Chart = nullptr;
  TChartGrid* Grid = nullptr;
  TChartSeries* Series = nullptr;
};

std::vector<TClass> RegisteredSeriesClasses() {
  std::vector<TClass> out;
  TGrafSeriesTypes* registry = SeriesTypeRegistry();
  for (int i = 0; i < registry->Count(); ++i) {
    const TGrafSeriesType* e = registry->TypeAt(i);
    if (!e->SeriesClass || e->FunctionClass) continue;
    bool seen = false;
    for (TClass c : out) seen |= c == e->SeriesClass;
    if (!seen) out.push_back(e->SeriesClass);
  }
  return out;
}

TEST_F(DataGridEdits, EveryEditLandsOnThePointItsRowShows) {
  const std::vector<TClass> classes = RegisteredSeriesClasses();
  // The library's own and the further types are all there.
  ASSERT_GT(classes.size(), 40u);
  TDialogResponder answers;
  for (TClass cls : classes)
    for (TChartListOrder order : kOrders)
      for (int e = geValue; e <= geDownThenValue; ++e) {
        const auto edit = static_cast<TGridEdit>(e);
        // The value edits go to each of the series' columns.
        const bool perColumn = edit == geValue || edit == geNewRowValue || edit == geDownThenValue;
        // Measured on a fresh series: every case starts from the same points.
        Fill(cls, order, false);
        const int columns = perColumn ? ValueColumns() : 1;
        delete Series;
        for (int k = 0; k < columns; ++k) {
          SCOPED_TRACE(cls->Name() + ", " + kOrderNames[order] + ", " + kEditNames[e] + ", column " +
                       std::to_string(FirstValueColumn() + k));
          // Each case on a chart of its own.
          while (Chart->NumberOfSeries() > 0) delete Chart->SeriesAt(0);
          Run(cls, order, edit, FirstValueColumn() + k);
          while (Chart->NumberOfSeries() > 0) delete Chart->SeriesAt(0);
          if (HasFatalFailure()) return;
        }
      }
  EXPECT_EQ(answers.Count(), 0u) << (answers.Count() ? answers.Last().Text : "");
}

// The case the table stands for, as a user meets it: a gantt of two linked
// tasks, Down on its last row, a start date typed there. The new task is the
// third, the two tasks keep their dates and the link still joins them.
TEST_F(DataGridEdits, AGanttTaskTypedInANewRowIsANewTask) {
  auto* gantt = new TGanttSeries(Form.get());
  gantt->SetParentChart(Chart);
  gantt->AddGanttTask(40000, 40005, 0, "design");
  gantt->AddGanttTask(40006, 40010, 1, "build");
  gantt->NextTask()->SetValue(0, 1);
  Grid->SetSeries(gantt);
  Grid->SetShowXValues(cgsYes);
  // Columns: index, labels, Start, Y, End, NextTask.
  const std::string start = Grid->CellText(2, Grid->FixedRows());
  Grid->SetCol(2);
  Grid->SetRow(Grid->FixedRows() + 1);
  Grid->SetFocus();
  guitest::Key(Grid, VK_DOWN);
  TypeInto(2, Grid->FixedRows() + 2, start);
  ASSERT_EQ(gantt->Count(), 3);
  EXPECT_EQ(gantt->PointLabel(0), "design");
  EXPECT_EQ(gantt->PointLabel(1), "build");
  EXPECT_DOUBLE_EQ(gantt->StartValues()->GetValue(0), 40000);
  EXPECT_DOUBLE_EQ(gantt->StartValues()->GetValue(1), 40006);
  EXPECT_DOUBLE_EQ(gantt->StartValues()->GetValue(2), 40000);
  EXPECT_FALSE(gantt->PointIsNull(2));
  EXPECT_DOUBLE_EQ(gantt->NextTask()->GetValue(0), 1);
  // A label typed in a new row leaves the tasks where they are too.
  TypeInto(1, Grid->FixedRows() + 2, "test");
  EXPECT_EQ(gantt->PointLabel(2), "test");
  EXPECT_EQ(gantt->PointLabel(0), "design");
}

// As a user meets it: a task's start typed in the grid puts it after the
// next task in time, and its link names that task. Saved as a chart file
// and read back, the tasks are in the rows they were typed in and the link
// still names the task it named.
TEST_F(DataGridEdits, TasksTypedOutOfTimeOrderComeBackFromAChartFileAsTyped) {
  auto* gantt = new TGanttSeries(Form.get());
  gantt->SetName("Plan");
  gantt->SetParentChart(Chart);
  gantt->AddGanttTask(40000, 40005, 0, "design");
  gantt->AddGanttTask(40006, 40010, 1, "build");
  Grid->SetSeries(gantt);
  const TGridRow first = Grid->FixedRows();
  // Index, labels, Start, End, NextTask.
  ASSERT_EQ(Grid->CellText(4, first - 1), "NextTask");
  TypeInto(2, first, Grid->CellText(2, first + 1));
  TypeInto(2, first + 1, Grid->CellText(3, first));
  TypeInto(4, first, "1");
  const double start0 = gantt->StartValues()->GetValue(0), start1 = gantt->StartValues()->GetValue(1);
  ASSERT_GT(start0, start1);

  TStringStream file;
  WriteChartStream(Chart, file, true, false);
  TChart read(nullptr);
  file.SetPosition(0);
  ReadChartStream(&read, file);
  ASSERT_EQ(read.NumberOfSeries(), 1);
  auto* back = dynamic_cast<TGanttSeries*>(read.SeriesAt(0));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->PointLabel(0), "design");
  EXPECT_DOUBLE_EQ(back->StartValues()->GetValue(0), start0);
  EXPECT_DOUBLE_EQ(back->StartValues()->GetValue(1), start1);
  EXPECT_DOUBLE_EQ(back->NextTask()->GetValue(0), 1);
  EXPECT_EQ(back->PointLabel(1), "build");
}

// A gantt whose rows are 0, 1, 2 ... shows its start, end and link columns
// (its rows are the hidden positions). Deleting a task there keeps every
// other task's dates, renumbers the rows and the links that point past it,
// and drops the links to it; removing tasks by code does the same.
TEST_F(DataGridEdits, DeletingATaskKeepsTheOthersDatesAndLinks) {
  auto* gantt = new TGanttSeries(Form.get());
  gantt->SetParentChart(Chart);
  gantt->AddGanttTask(40000, 40005, 0, "design");
  gantt->AddGanttTask(40006, 40010, 1, "build");
  gantt->AddGanttTask(40011, 40015, 2, "ship");
  gantt->NextTask()->SetValue(0, 2);
  gantt->NextTask()->SetValue(1, 2);
  Grid->SetSeries(gantt);
  const TGridRow first = Grid->FixedRows();
  // Index, labels, Start, End, NextTask.
  ASSERT_EQ(Grid->ColCount(), 5);
  EXPECT_EQ(Grid->CellText(4, first - 1), "NextTask");
  EXPECT_EQ(Grid->CellText(4, first), "2");
  TypeInto(4, first + 2, "0");
  EXPECT_DOUBLE_EQ(gantt->NextTask()->GetValue(2), 0);
  gantt->NextTask()->SetValue(2, -1);

  Grid->SetRow(first + 1);
  {
    // The question keeps the task by default; the user lets it go.
    TDialogResponder answers;
    answers.Answer(mrYes);
    Grid->DeleteRow();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_TRUE(answers.Last().KeepsByDefault);
  }
  ASSERT_EQ(gantt->Count(), 2);
  EXPECT_EQ(gantt->PointLabel(1), "ship");
  EXPECT_DOUBLE_EQ(gantt->StartValues()->GetValue(0), 40000);
  EXPECT_DOUBLE_EQ(gantt->StartValues()->GetValue(1), 40011);
  EXPECT_DOUBLE_EQ(gantt->EndValues()->GetValue(1), 40015);
  EXPECT_DOUBLE_EQ(gantt->YValues()->GetValue(1), 1);
  EXPECT_DOUBLE_EQ(gantt->NextTask()->GetValue(0), 1);
  EXPECT_DOUBLE_EQ(gantt->NextTask()->GetValue(1), -1);

  TGanttSeries plan(nullptr);
  for (int i = 0; i < 5; ++i) plan.AddGanttTask(i, i + 1, i);
  const double links[] = {4, 2, 3, 0, -1};
  for (int i = 0; i < 5; ++i) plan.NextTask()->SetValue(TPointIndex::OfSeries(i), links[i]);
  plan.RemovePointRange(1, 2);
  const double left[] = {2, 0, -1};
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(plan.NextTask()->GetValue(TPointIndex::OfSeries(i)), left[i]) << i;
}

}  // namespace
