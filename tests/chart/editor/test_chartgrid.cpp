// The chart data grid: its columns and rows, editing cells with the keys
// (null points, Esc, the empty last row, refused texts), deleting rows, the
// XYZ matrix and the navigator bound to it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/chart_editor.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/series/point_3d_series.h"
#include "dialogtest.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/pastedclips.h"

namespace {

using editortest::AddLine;

class ChartGridTest : public dialogtest::EditorDialogTest {
protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(40, 40, 500, 400);
    Chart = new TChart(Form.get());
    Chart->SetParent(Form.get());
    Chart->SetBounds(0, 0, 10, 10);
    Grid = new TChartGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 20, 480, 300);
    Form->Show();
  }
  void TearDown() override {
    Form.reset();
    EditorDialogTest::TearDown();
  }
  // Types a text into cell (col, row) and leaves it with Enter.
  void TypeInto(int col, TGridRow row, const std::string& text) {
    Grid->SetCol(col);
    Grid->SetRow(row);
    Grid->SetFocus();
    guitest::Key(Grid, VK_F2);
    ASSERT_TRUE(Grid->EditorShown());
    Grid->InplaceEditor()->SetText(text);
    guitest::Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  }
  std::unique_ptr<TForm> Form;
  TChart* Chart = nullptr;
  TChartGrid* Grid = nullptr;
};

TEST_F(ChartGridTest, ColumnsAndRowsFollowWhatIsShown) {
  // Nothing bound: the index column and one data row.
  EXPECT_EQ(Grid->ColCount(), 1);
  EXPECT_EQ(Grid->RowCount(), TGridRow(3));
  EXPECT_EQ(Grid->FixedRows(), TGridRow(2));
  // A chart without series: the labels column, then the colours column too.
  Grid->SetChart(Chart);
  EXPECT_EQ(Grid->ColCount(), 2);
  Grid->SetShowColors(true);
  EXPECT_EQ(Grid->ColCount(), 3);
  EXPECT_EQ(Grid->ColWidths(1), 40);
  Grid->SetShowColors(false);

  AddLine(*Chart, "A", {1, 2, 3});
  auto* b = AddLine(*Chart, "B", {4, 5, 6, 7, 8});
  // The series came with their points added after them.
  b->NotifyDataChanged();
  // Index, labels, then the Y lists only: X holds 0, 1, 2 ...
  EXPECT_EQ(Grid->ColCount(), 4);
  EXPECT_EQ(Grid->RowCount(), TGridRow(2 + 5));
  EXPECT_EQ(Grid->CellText(0, 1), "#");
  EXPECT_EQ(Grid->CellText(1, 1), "Text");
  EXPECT_EQ(Grid->CellText(2, 1), "Y");
  EXPECT_EQ(Grid->CellText(2, 0), "A");
  EXPECT_EQ(Grid->CellText(0, 6), "4");
  EXPECT_EQ(Grid->CellText(3, 6), "8");
  EXPECT_EQ(Grid->CellText(2, 6), "");  // beyond A's points

  // One X value off the sequence shows that series' X column.
  b->XValues()->SetValue(4, 10.5);
  Grid->RecalcLayout();
  EXPECT_EQ(Grid->ColCount(), 5);
  EXPECT_EQ(Grid->CellText(3, 1), "X");
  EXPECT_EQ(Grid->CellText(3, 6), "10.5");
  Grid->SetShowXValues(cgsYes);
  EXPECT_EQ(Grid->ColCount(), 6);
  Grid->SetShowXValues(cgsNo);
  EXPECT_EQ(Grid->ColCount(), 4);

  // One header row: "#" moves up and the data start at row 1.
  Grid->SetSecondHeaderRow(false);
  EXPECT_EQ(Grid->FixedRows(), TGridRow(1));
  EXPECT_EQ(Grid->CellText(0, 0), "#");
  EXPECT_EQ(Grid->CellText(3, 1), "4");
}

TEST_F(ChartGridTest, ShowXFlagsHoldAsManySeriesAsTheChartHas) {
  // More series than any fixed table would hold; the last with its own X.
  constexpr int n = 1200;
  TLineSeries* last = nullptr;
  for (int i = 0; i < n; ++i) last = AddLine(*Chart, "S", {1});
  last->XValues()->SetValue(0, 5);
  Grid->SetShowLabels(false);
  Grid->SetChart(Chart);
  EXPECT_EQ(Grid->ColCount(), 1 + n + 1);
  EXPECT_TRUE(Grid->SeriesShowsX(n - 1));
  EXPECT_FALSE(Grid->SeriesShowsX(n - 2));
  EXPECT_FALSE(Grid->SeriesShowsX(n));
  EXPECT_EQ(Grid->CellText(n, 2), "5");
  EXPECT_EQ(Grid->CellText(n + 1, 2), "1");
}

TEST_F(ChartGridTest, TypedValuesGoIntoTheSeries) {
  auto* a = AddLine(*Chart, "A", {1, 2});
  AddLine(*Chart, "B", {4, 5, 6, 7, 8});
  Grid->SetShowColors(true);
  Grid->SetChart(Chart);
  int edits = 0;
  Grid->OnSetEditText = [&](TObject*, int, TGridRow, const std::string&) { ++edits; };
  // Beyond A's points: null points fill the gap, the typed one is real.
  TypeInto(3, 2 + 4, "7.25");
  ASSERT_EQ(a->Count(), 5);
  EXPECT_TRUE(a->PointIsNull(2));
  EXPECT_TRUE(a->PointIsNull(3));
  EXPECT_FALSE(a->PointIsNull(4));
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(4), 7.25);
  EXPECT_TRUE(a->ManualData());
  EXPECT_GE(edits, 1);

  // Clearing a cell and leaving it makes a null point, shown in the grid colour.
  TypeInto(3, 2 + 1, "");
  EXPECT_TRUE(a->PointIsNull(1));
  Grid->Repaint();
  const TRect colours = Grid->CellRect(1, 2 + 1);
  EXPECT_EQ(guitest::SurfacePixel(Grid, colours.Left + 5, colours.Top + 5), ColorToRGB(Grid->Color()));
  // A value typed into a null point makes it real again.
  TypeInto(3, 2 + 1, "3");
  EXPECT_FALSE(a->PointIsNull(1));

  // Labels go to every series shown.
  TypeInto(2, 2 + 0, "first");
  EXPECT_EQ(a->PointLabel(0), "first");
  EXPECT_EQ(Grid->CellText(2, 2), "first");
}

// A label typed into the Text column names the points of its row in every
// series shown: each is given null points up to the row, as for a value, an
// empty series too, and a label cleared is cleared in each. A grid of one
// series gives its label to that series alone.
TEST_F(ChartGridTest, ALabelNamesItsRowInEverySeriesShown) {
  const struct {
    const char* What;
    std::vector<int> Points;  // of series A, B and C
    bool OneSeries;           // the grid shows C alone
    int Row;
    std::string Typed;
    std::vector<int> CountsAfter;
    std::vector<std::string> LabelsAfter;  // of each series at the row, "-" where it has no point there
  } cases[] = {
      {"a row of A and B", {5, 2, 0}, false, 0, "peak", {5, 2, 1}, {"peak", "peak", "peak"}},
      {"a row past B's points", {5, 2, 0}, false, 3, "peak", {5, 4, 4}, {"peak", "peak", "peak"}},
      {"a label cleared", {5, 2, 0}, false, 3, "", {5, 4, 4}, {"", "", ""}},
      {"the row of empty series", {0, 0, 0}, false, 0, "peak", {1, 1, 1}, {"peak", "peak", "peak"}},
      {"the row of one empty series", {5, 2, 0}, true, 0, "peak", {5, 2, 1}, {"", "", "peak"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<TChartSeries*> series;
    for (size_t i = 0; i < c.Points.size(); ++i) {
      series.push_back(AddLine(*Chart, std::string(1, static_cast<char>('A' + i)), {}));
      series.back()->SetName(series.back()->Title());
      for (int p = 0; p < c.Points[i]; ++p) series.back()->AddSingleValue(p + 1.0);
      if (c.Points[i] > 3) series.back()->SetPointLabel(TPointIndex::OfSeries(3), "old");
    }
    if (c.OneSeries) Grid->SetSeries(series[2]);
    else Grid->SetChart(Chart);
    TypeInto(1, Grid->FixedRows() + c.Row, c.Typed);
    for (size_t i = 0; i < series.size(); ++i) {
      SCOPED_TRACE(series[i]->Name());
      EXPECT_EQ(series[i]->Count(), c.CountsAfter[i]);
      const bool has = c.Row < series[i]->Count();
      EXPECT_EQ(has ? series[i]->PointLabel(TPointIndex::OfSeries(c.Row)) : "-", c.LabelsAfter[i]);
      // The points made for the label are null: no value in the grid, none drawn.
      for (int p = c.Points[i]; p < series[i]->Count(); ++p) {
        EXPECT_TRUE(series[i]->PointIsNull(TPointIndex::OfSeries(p))) << p;
        if (!c.OneSeries) {
          EXPECT_EQ(Grid->CellText(2 + static_cast<int>(i), Grid->FixedRows() + p), "") << p;
        }
      }
    }
    EXPECT_EQ(Grid->CellText(1, Grid->FixedRows() + c.Row), c.Typed);
    Grid->SetSeries(nullptr);
    Grid->SetChart(nullptr);
    for (TChartSeries* s : series) delete s;
  }
}

TEST_F(ChartGridTest, EscRestoresTheOldValueAndLeavesANewRowNull) {
  auto* a = AddLine(*Chart, "A", {1, 2, 3});
  Grid->SetSeries(a);
  Grid->SetFocus();
  Grid->SetCol(2);
  Grid->SetRow(2 + 1);
  guitest::Key(Grid, VK_F2);
  Grid->InplaceEditor()->SetText("99");
  guitest::Key(Grid->InplaceEditor(), VK_ESCAPE);
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(1), 2);
  EXPECT_FALSE(a->PointIsNull(1));

  // Down on the last row appends a null point; Esc there keeps it null.
  Grid->SetRow(Grid->RowCount() - 1);
  guitest::Key(Grid, VK_DOWN);
  ASSERT_EQ(a->Count(), 4);
  EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1);
  guitest::Key(Grid, VK_F2);
  Grid->InplaceEditor()->SetText("5");
  guitest::Key(Grid->InplaceEditor(), VK_ESCAPE);
  ASSERT_EQ(a->Count(), 4);
  EXPECT_TRUE(a->PointIsNull(3));
  // Up from that empty last row takes the row and its point away again.
  guitest::Key(Grid, VK_UP);
  EXPECT_EQ(a->Count(), 3);
  EXPECT_EQ(Grid->RowCount(), TGridRow(2 + 3));
  // A last row that holds a value stays.
  guitest::Key(Grid, VK_UP);
  EXPECT_EQ(a->Count(), 3);
  EXPECT_EQ(Grid->Row(), TGridRow(2 + 1));
}

// Delete opens the cell's editor on its value and takes nothing away: the
// point keeps its value when the editor is left untouched.
TEST_F(ChartGridTest, DeleteOpensTheEditorWithoutClearingTheCell) {
  auto* a = AddLine(*Chart, "A", {1, 2, 3});
  Grid->SetSeries(a);
  Grid->SetFocus();
  Grid->SetCol(2);
  Grid->SetRow(2 + 1);
  guitest::Key(Grid, VK_DELETE);
  EXPECT_TRUE(Grid->EditorMode());
  ASSERT_TRUE(Grid->EditorShown());
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "2");
  guitest::Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(1), 2);
  EXPECT_FALSE(a->PointIsNull(1));
}

TEST_F(ChartGridTest, ATextThatIsNoNumberIsRefusedWithAMessage) {
  auto* a = AddLine(*Chart, "A", {1, 2, 3});
  Grid->SetSeries(a);
  TDialogResponder answers;
  TypeInto(2, 2 + 1, "abc");
  ASSERT_EQ(answers.Count(), 1u);
  EXPECT_EQ(answers.Last().Text, "\"abc\" in Y of A, row 1 is not a number.");
  EXPECT_EQ(answers.Last().DlgType, mtError);
  EXPECT_EQ(a->Count(), 3);
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(1), 2);
  EXPECT_FALSE(a->PointIsNull(1));
  // Beyond the points nothing is appended for a refused text.
  Grid->SetRow(Grid->RowCount() - 1);
  guitest::Key(Grid, VK_DOWN);
  const int count = a->Count();
  TypeInto(2, Grid->RowCount() - 1, "1,2,3");
  EXPECT_EQ(a->Count(), count);
  EXPECT_EQ(answers.Count(), 2u);

  // Pasted text goes through the same check.
  Clipboard()->SetAsText("x7");
  Grid->SetCol(2);
  Grid->SetRow(2);
  guitest::Key(Grid, VK_F2);
  guitest::Key(Grid->InplaceEditor(), 'V', "", {ssCtrl});
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "x7");
  guitest::Key(Grid->InplaceEditor(), VK_DOWN);
  EXPECT_EQ(answers.Count(), 3u);
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(0), 1);

  // A value the cell shows but cannot read back (thousands separators) is
  // left alone without a word.
  a->YValues()->SetValue(0, 12345);
  TypeInto(2, 2, Grid->CellText(2, 2));
  EXPECT_EQ(Grid->CellText(2, 2), "12,345");
  EXPECT_EQ(answers.Count(), 3u);
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(0), 12345);
}

TEST_F(ChartGridTest, RowsAreAppendedAndDeleted) {
  auto* a = AddLine(*Chart, "A", {10, 20, 30, 40});
  auto* b = AddLine(*Chart, "B", {1, 2});
  Grid->SetChart(Chart);
  // Insert: a null point at X = count in every series.
  guitest::Key(Grid, VK_INSERT);
  ASSERT_EQ(a->Count(), 5);
  ASSERT_EQ(b->Count(), 3);
  EXPECT_TRUE(a->PointIsNull(4));
  EXPECT_DOUBLE_EQ(b->XValues()->GetValue(2), 2);
  EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1);

  // Deleting row 1 of series without an X column renumbers X from 0 (Yes
  // to each question; No is its default).
  TDialogResponder yes;
  yes.OnRequest = [](const TDialogRequest&) { return TDialogAnswer{mrYes, "", true}; };
  Grid->SetRow(2 + 1);
  Grid->DeleteRow();
  ASSERT_EQ(a->Count(), 4);
  ASSERT_EQ(b->Count(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(a->XValues()->GetValue(TPointIndex::OfSeries(i)), i);
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(1), 30);
  EXPECT_DOUBLE_EQ(b->XValues()->GetValue(1), 1);

  // With the X column shown the X values stay as they are.
  Grid->SetShowXValues(cgsYes);
  Grid->SetRow(2);
  Grid->DeleteRow();
  EXPECT_DOUBLE_EQ(a->XValues()->GetValue(0), 1);
}

// Insert alone appends a row; the clipboard's keys on Insert (Shift+Insert
// pastes, Ctrl+Insert copies), which this grid does not take, leave no
// empty point behind.
TEST_F(ChartGridTest, OnlyInsertAloneAppendsARow) {
  struct Case {
    const char* Name;
    TShiftState Shift;
    int Added;
  };
  const Case cases[] = {
      {"Insert", {}, 1},
      {"Shift+Insert", {ssShift}, 0},
      {"Ctrl+Insert", {ssCtrl}, 0},
  };
  auto* a = AddLine(*Chart, "A", {10, 20, 30});
  Grid->SetChart(Chart);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int points = a->Count();
    const auto rows = Grid->RowCount();
    Grid->SetFocus();
    guitest::Key(Grid, VK_INSERT, "", c.Shift);
    EXPECT_EQ(a->Count(), points + c.Added);
    EXPECT_EQ(Grid->RowCount(), rows + c.Added);
  }
}

// A paste goes into a cell being edited as the clipboard's first cell, at
// the caret, whichever key or message pastes and whatever line ends the
// clipboard's rows have; with no cell being edited the grid takes no paste,
// and a paste key leaves the points, the rows and the editor as they were.
TEST_F(ChartGridTest, APasteTakesTheFirstCellAndWithoutAnEditLeavesAllAsItWas) {
  auto* a = AddLine(*Chart, "A", {10, 20, 30});
  Grid->SetShowColors(true);
  Grid->SetChart(Chart);
  for (const pastedclips::TPasteWay& w : pastedclips::kPasteWays)
    for (const pastedclips::TClip& c : pastedclips::kClips)
      for (bool editing : {true, false}) {
        SCOPED_TRACE(std::string(w.Name) + ", " + c.Name + (editing ? ", a cell being edited" : ", no edit"));
        TypeInto(3, 2 + 1, "3");
        const int points = a->Count();
        const auto rows = Grid->RowCount();
        Grid->SetFocus();
        TWinControl* to = Grid;
        if (editing) {
          guitest::Key(Grid, VK_F2);
          ASSERT_TRUE(Grid->EditorShown());
          TInplaceEdit* e = Grid->InplaceEditor();
          e->SetSelStart(static_cast<int>(e->Text().size()));
          e->SetSelLength(0);
          to = e;
        }
        Clipboard()->SetAsText(c.Text);
        if (w.Vk) guitest::Key(to, w.Vk, w.Text, w.Shift);
        else to->Perform(WM_PASTE, 0, 0);
        if (editing) {
          EXPECT_EQ(Grid->InplaceEditor()->Text(), "35");
          guitest::Key(Grid->InplaceEditor(), VK_RETURN, "\r");
          EXPECT_DOUBLE_EQ(a->YValues()->GetValue(1), 35);
        } else {
          EXPECT_FALSE(Grid->EditorShown());
          EXPECT_DOUBLE_EQ(a->YValues()->GetValue(1), 3);
        }
        EXPECT_EQ(a->Count(), points);
        EXPECT_EQ(Grid->RowCount(), rows);
      }
}

// The labels and colours columns name themselves in the last header row,
// however the grid is bound and however many header rows it has.
TEST_F(ChartGridTest, TheTextAndColoursColumnsAreNamedWithOneHeaderRowOrTwo) {
  auto* a = AddLine(*Chart, "A", {1, 2, 3});
  Grid->SetShowColors(true);
  // Dark pixels (text) inside a cell, its lines left out.
  auto ink = [&](int col, TGridRow row) {
    TBitmap picture;
    EXPECT_TRUE(guitest::ControlPicture(Grid, picture));
    const TRect r = Grid->CellRect(col, row);
    int dark = 0;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (int x = r.Left + 1; x < r.Right - 1; ++x) {
        const TColor c = picture.Canvas()->Pixels(x, y);
        dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
      }
    return dark;
  };
  for (bool bySeries : {false, true})
    for (bool second : {true, false}) {
      SCOPED_TRACE(std::string(bySeries ? "one series" : "the chart") + (second ? ", two header rows" : ", one"));
      if (bySeries) Grid->SetSeries(a);
      else Grid->SetChart(Chart);
      Grid->SetSecondHeaderRow(second);
      const TGridRow last = Grid->FixedRows() - 1;
      EXPECT_EQ(Grid->CellText(1, last), "Colors");
      EXPECT_EQ(Grid->CellText(2, last), "Text");
      EXPECT_GT(ink(1, last), 10);
      EXPECT_GT(ink(2, last), 10);
    }
}

// A click of any button on a value column's header selects its data rows.
TEST_F(ChartGridTest, AHeaderClickOfAnyButtonSelectsTheColumn) {
  AddLine(*Chart, "A", {1, 2, 3});
  AddLine(*Chart, "B", {4, 5, 6});
  Grid->SetChart(Chart);
  for (TMouseButton button : {mbLeft, mbRight, mbMiddle}) {
    SCOPED_TRACE(button);
    Grid->SetSelection({1, 2, 1, 2});
    const TRect header = Grid->CellRect(3, 0);
    guitest::MouseDown(Grid, button, header.Left + 5, header.Top + 5);
    guitest::MouseUp(Grid, button, header.Left + 5, header.Top + 5);
    const TGridRect selected = Grid->Selection();
    EXPECT_EQ(selected.Left, 3);
    EXPECT_EQ(selected.Right, 3);
    EXPECT_EQ(selected.Top, 2);
    EXPECT_EQ(selected.Bottom, (Grid->RowCount() - 1).Index());
  }
}

// A null point has no values: its cells are empty in every value column,
// as the chart draws nothing there and the exports write no values.
TEST_F(ChartGridTest, ANullPointShowsNoValues) {
  auto* a = AddLine(*Chart, "A", {});
  a->AddXYPoint(0.5, 3);
  a->AddBlankXY(1.5, 7);
  a->AddXYPoint(2.5, 4, "", clNone);
  Grid->SetShowXValues(cgsYes);
  Grid->SetSeries(a);
  // Index, labels, X, Y.
  ASSERT_EQ(Grid->ColCount(), 4);
  EXPECT_EQ(Grid->CellText(2, 2), "0.5");
  EXPECT_EQ(Grid->CellText(3, 2), "3");
  for (TGridRow row : {TGridRow(2 + 1), TGridRow(2 + 2)})
    for (int col : {2, 3}) EXPECT_EQ(Grid->CellText(col, row), "") << col << ", " << row.Index();
  // A row appended with Insert is empty until a value is typed.
  guitest::Key(Grid, VK_INSERT);
  EXPECT_EQ(Grid->CellText(2, 2 + 3), "");
  EXPECT_EQ(Grid->CellText(3, 2 + 3), "");
  TypeInto(3, 2 + 3, "9");
  EXPECT_EQ(Grid->CellText(3, 2 + 3), "9");
  EXPECT_EQ(Grid->CellText(2, 2 + 3), "3");
}

TEST_F(ChartGridTest, XYZModeShowsTheSeriesAsAMatrix) {
  auto* s = new TPoint3DSeries(Chart);
  s->SetParentChart(Chart);
  s->SetTitle("Surface");
  // X 1..3 across, Z 1..2 down.
  for (int z = 1; z <= 2; ++z)
    for (int x = 1; x <= 3; ++x) s->AddPoint3D(x, 10 * z + x, z);
  Grid->SetShowColors(true);
  Grid->SetChart(Chart);
  Grid->SetGrid3D(true);
  EXPECT_EQ(Grid->ColCount(), 4);
  EXPECT_EQ(Grid->RowCount(), TGridRow(4));
  EXPECT_FALSE(Grid->ShowLabels());
  EXPECT_FALSE(Grid->ShowColors());
  EXPECT_EQ(Grid->CellText(3, 2), "13");
  EXPECT_EQ(Grid->CellText(1, 3), "21");
  EXPECT_EQ(Grid->CellText(0, 3), "2");
  EXPECT_EQ(Grid->CellText(2, 1), "2");
  EXPECT_EQ(Grid->CellText(1, 0), "Surface");
  TypeInto(2, 3, "-4");
  EXPECT_DOUBLE_EQ(s->YValues()->GetValue(4), -4);
}

TEST_F(ChartGridTest, TheGridFollowsTheChart) {
  auto* a = AddLine(*Chart, "A", {1});
  Grid->SetChart(Chart);
  EXPECT_EQ(Grid->ColCount(), 3);
  auto* b = AddLine(*Chart, "B", {1, 2, 3});
  EXPECT_EQ(Grid->ColCount(), 4);
  b->AddSingleValue(4);
  b->NotifyDataChanged();
  EXPECT_EQ(Grid->RowCount(), TGridRow(2 + 4));
  delete b;
  EXPECT_EQ(Grid->ColCount(), 3);
  EXPECT_EQ(Grid->RowCount(), TGridRow(2 + 1));
  // A grid bound to one series forgets it when it goes, and the chart too.
  Grid->SetSeries(a);
  EXPECT_EQ(Grid->Chart(), nullptr);
  delete a;
  EXPECT_EQ(Grid->Series(), nullptr);
  EXPECT_EQ(Grid->ColCount(), 1);
  Grid->SetChart(Chart);
  delete Chart;
  Chart = nullptr;
  EXPECT_EQ(Grid->Chart(), nullptr);
}

TEST_F(ChartGridTest, TheNavigatorMovesAndEditsThroughTheGrid) {
  auto* a = AddLine(*Chart, "A", {1, 2, 3});
  Grid->SetChart(Chart);
  auto* nav = new TChartGridNavigator(Form.get());
  nav->SetParent(Form.get());
  nav->SetGrid(Grid);
  Grid->SetCol(2);
  Grid->SetRow(2);
  nav->EnableButtons();
  struct TState {
    TGrafNavigateBtn Button;
    bool Enabled;
  };
  auto expect = [&](std::initializer_list<TState> states, const char* when) {
    for (const TState& s : states) EXPECT_EQ(nav->Buttons(s.Button)->Enabled(), s.Enabled) << when << " " << s.Button;
  };
  expect({{nbFirst, false},
          {nbPrior, false},
          {nbNext, true},
          {nbLast, true},
          {nbInsert, true},
          {nbDelete, true},
          {nbEdit, true},
          {nbPost, false},
          {nbCancel, false}},
         "first row");
  nav->Buttons(nbLast)->Click();
  EXPECT_EQ(Grid->Row(), TGridRow(4));
  expect({{nbFirst, true}, {nbNext, false}}, "last row");
  nav->Buttons(nbEdit)->Click();
  EXPECT_TRUE(Grid->EditorMode());
  expect({{nbPost, true}, {nbCancel, true}, {nbInsert, false}}, "editing");
  Grid->InplaceEditor()->SetText("8");
  nav->Buttons(nbPost)->Click();
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(2), 8);
  expect({{nbPost, false}, {nbInsert, true}}, "posted");
  // An edit begun by typing and ended with Enter keeps the buttons in step.
  Grid->SetFocus();
  guitest::Key(Grid, '5', "5");
  ASSERT_TRUE(Grid->EditorShown());
  expect({{nbPost, true}, {nbCancel, true}}, "typing");
  guitest::Key(Grid->InplaceEditor(), VK_RETURN, "\r");
  expect({{nbPost, false}, {nbCancel, false}, {nbInsert, true}}, "entered");
  EXPECT_DOUBLE_EQ(a->YValues()->GetValue(2), 5);
  {
    TDialogResponder yes;
    yes.Answer(mrYes);
    nav->Buttons(nbDelete)->Click();
  }
  EXPECT_EQ(a->Count(), 2);
  // Freeing the grid leaves the navigator without one.
  delete Grid;
  Grid = nullptr;
  EXPECT_EQ(nav->Grid(), nullptr);
  expect({{nbInsert, false}, {nbNext, false}}, "no grid");
}

// Every door to the grid's deleting of a row (the navigator's button, the
// chart editor's Delete row) asks first, naming the row as its first column
// shows it: Yes takes that row's point, No keeps every point.
TEST_F(ChartGridTest, EveryDoorToDeleteRowAsksAndOnlyYesTakesThePoint) {
  struct TDoor {
    const char* Name;
    // The grid the door deletes from, with the second point's row current, and the door used.
    std::function<TChartGrid*()> Prepare;
    std::function<void()> Use;
  };
  std::unique_ptr<TChartEditForm> editor;
  TChartGridNavigator* nav = nullptr;
  const TDoor doors[] = {
      {"the navigator's Delete",
       [&] {
         Grid->SetChart(Chart);
         nav = new TChartGridNavigator(Form.get());
         nav->SetParent(Form.get());
         nav->SetGrid(Grid);
         Grid->SetRow(Grid->FixedRows() + 1);
         nav->EnableButtons();
         return Grid;
       },
       [&] { nav->Buttons(nbDelete)->Click(); }},
      {"the chart editor's Delete row",
       [&] {
         editor = std::make_unique<TChartEditForm>(nullptr);
         editor->SetEditedChart(Chart);
         editor->MainPage->SetActivePage(editor->TabData);
         editor->MainPageChange(editor->MainPage);
         editor->ChartGrid1->SetRow(editor->ChartGrid1->FixedRows() + 1);
         return editor->ChartGrid1;
       },
       [&] { editor->Deleterow1->Click(); }},
  };
  for (const TDoor& door : doors) {
    // A failed step ends its row only.
    auto tryAnswer = [&](int answer) {
      while (Chart->NumberOfSeries() > 0) delete Chart->SeriesAt(0);
      auto* a = AddLine(*Chart, "A", {10, 20, 30});
      TChartGrid* grid = door.Prepare();
      const std::string row = grid->CellText(0, grid->Row());
      TDialogResponder dialogs;
      dialogs.Answer(answer);
      door.Use();
      ASSERT_EQ(dialogs.Count(), 1u);
      EXPECT_EQ(dialogs.Last().Text, "Delete the point of row " + row + " ?");
      std::vector<double> ys;
      for (int i = 0; i < a->Count(); ++i) ys.push_back(a->YValues()->GetValue(TPointIndex::OfSeries(i)));
      const std::vector<double> left = answer == mrYes ? std::vector<double>{10, 30} : std::vector<double>{10, 20, 30};
      EXPECT_EQ(ys, left);
    };
    for (const int answer : {mrNo, mrYes}) {
      SCOPED_TRACE(std::string(door.Name) + (answer == mrYes ? ", Yes" : ", No"));
      tryAnswer(answer);
      editor.reset();
      delete nav;
      nav = nullptr;
    }
  }
}

}  // namespace
