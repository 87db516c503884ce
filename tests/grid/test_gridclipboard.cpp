// Copy, cut and paste through the clipboard: tab-separated text that comes
// back exactly, rich text, the cell stream, growing the grid and series
// filled into a selection.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/support/grid_utilities.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/gui/guitest.h"

namespace {

// Row 0 and column 0 are the fixed ones, so tests work from cell 1,1. goEditing is switched on
// because a grid without it refuses a paste: PasteText then returns 0.
std::unique_ptr<TPlusStringGrid> GridclipboardNewGrid(int cols = 5, int rows = 6) {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(cols);
  g->SetRowCount(rows);
  TGridOptions o = g->Options();
  o.Include(goEditing);
  g->SetOptions(o);
  return g;
}

// Both bounds count, so 1 to 3 gives three strings. Expected lists therefore need an empty string
// for a row the paste must leave alone.
std::vector<std::string> GridclipboardColumn(TPlusStringGrid& g, int c, int from, int to) {
  std::vector<std::string> v;
  for (int r = from; r <= to; ++r) v.push_back(g.Cells(c, r));
  return v;
}

// Records the after-paste hook.
struct THookGrid : TPlusStringGrid {
  using TPlusStringGrid::TPlusStringGrid;
  // One entry per call of the hook, the origin first and the pasted block second, so the size
  // tells how often the hook ran.
  std::vector<std::pair<TPoint, TGridRect>> Pastes;
  // Replaces the inherited hook without calling it. The last argument is dropped because no test
  // looks at it.
  void AfterPaste(TPoint Origin, const TGridRect& Target, bool) override { Pastes.emplace_back(Origin, Target); }
};

// Checks the two line-end rules against each other: the whole-grid copy closes its last row with
// CR LF, while a range of a single row goes out bare.
TEST(GridClipboard, WholeGridAsTabSeparatedLines) {
  auto g = GridclipboardNewGrid(2, 2);
  g->SetCells(0, 0, "a");
  g->SetCells(1, 0, "b");
  g->SetCells(0, 1, "c");
  g->SetCells(1, 1, "d");
  g->CopyGridToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), "a\tb\r\nc\td\r\n");

  // A TGridRect lists left, top, right, bottom, so this is columns 0 to 1 of row 0.
  g->CopyRangeToClipboard(TGridRect{0, 0, 1, 0}, false);
  EXPECT_EQ(Clipboard()->AsText(), "a\tb") << "one row has no line end";
}

TEST(GridClipboard, CellTextsThroughCopyAndPaste) {
  // What each cell text gives back after copying the grid and pasting it,
  // with the next two cells of its row: a cell of several lines goes out
  // in quotes without its CRs and comes back with LF line breaks; a TAB
  // in a cell separates fields like any other.
  struct Case {
    std::string text;
    // The four cells expected in the target row. The fourth is filled only where a TAB in the text
    // split one cell into two fields.
    std::vector<std::string> row;
  };
  const Case cases[] = {
      {"plain", {"plain", "", "end", ""}},
      {"two\nlines", {"two\nlines", "", "end", ""}},
      {"crlf\r\nlines", {"crlf\nlines", "", "end", ""}},
      {"trailing\n", {"trailing\n", "", "end", ""}},
      {"say \"hi\"", {"say \"hi\"", "", "end", ""}},
      {"\"quoted\"", {"\"quoted\"", "", "end", ""}},
      {"\"", {"\"", "", "end", ""}},
      {"", {"", "", "end", ""}},
      {"1,5", {"1,5", "", "end", ""}},
      {"|\\0041", {"|\\0041", "", "end", ""}},
      {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9", "", "end", ""}},
      {"tab\there", {"tab", "here", "", "end"}},
      {"\tlead", {"", "lead", "", "end"}},
  };
  const int rows = static_cast<int>(std::size(cases));
  auto a = GridclipboardNewGrid(3, rows);
  int fields = 1;  // the empty one after the last line break
  for (int i = 0; i < rows; ++i) {
    a->SetCells(0, i, cases[i].text);
    a->SetCells(2, i, "end");
    // Eleven texts keep their row at three fields and the two with a TAB make it four, so the
    // expected total is 1 + 11 * 3 + 2 * 4 = 42.
    fields += cases[i].row.back().empty() ? 3 : 4;
  }
  a->CopyGridToClipboard();
  // Shows which cells get quotes: the text with a bare LF goes out as it is, while the one with CR
  // LF loses its CR and is quoted. Comparing a prefix is enough, as the paste below covers the
  // other rows.
  const std::string start = "plain\t\tend\r\ntwo\nlines\t\tend\r\n\"crlf\nlines\"\t\tend\r\n";
  EXPECT_EQ(Clipboard()->AsText().substr(0, start.size()), start);
  // The target is deliberately too small. Pasting must add eleven rows and one column, and the
  // empty field after the last line break must not add a fourteenth row.
  auto b = GridclipboardNewGrid(3, 2);
  EXPECT_EQ(b->PasteFromClipboardAt({0, 0}), fields);
  // Both sizes are asserted, not just expected, because the loop below reads cells up to these
  // bounds.
  ASSERT_EQ(b->RowCount(), rows);
  ASSERT_EQ(b->ColCount(), 4);
  for (int i = 0; i < rows; ++i)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(b->Cells(c, i), cases[i].row[static_cast<size_t>(c)]) << i << "," << c;
}

TEST(GridClipboard, TextFromOtherPrograms) {
  struct Case {
    const char* what;
    std::string text;
    // Rows 1 to 3 of grid columns 1 and 2 after a paste at cell 1,1.
    std::vector<std::string> col1, col2;
    // What PasteText must return. A closing line break adds an empty field: two lines of two
    // fields give 5 with the break and 4 without it.
    int fields;
  };
  // The meaning of an LF depends on the rest of the text. Beside CR LF line ends it is part of a
  // field, so "x\ny" stays one cell; in a text without any CR it ends the line, unless it stands
  // inside a quoted cell. Quotes are taken off only around a field that holds a line feed, which
  // is why "q" keeps its own, and a VT inside such a field becomes CR LF.
  const Case cases[] = {
      {"lines ended by CR LF", "x\ty\r\nz\tw\r\n", {"x", "z", ""}, {"y", "w", ""}, 5},
      {"lines ended by CR alone", "x\ty\rz\tw", {"x", "z", ""}, {"y", "w", ""}, 4},
      {"an LF inside a line stays in its field", "x\ny\tz\r\nw", {"x\ny", "w", ""}, {"z", "", ""}, 3},
      {"quoted line break with VT", "\"one\ntwo\vthree\"\tb\r\n", {"one\ntwo\r\nthree", "", ""}, {"b", "", ""}, 3},
      {"only the first quote left may close", "\"a\"b\nc\"\tx\r\n", {"a\"b\nc\"", "", ""}, {"x", "", ""}, 3},
      {"doubled quotes stay doubled", "\"say \"\"hi\"\"\n\"\tx\r\n", {"say \"\"hi\"\"\n\"", "", ""}, {"x", "", ""}, 3},
      {"quotes without a line feed stay", "\"q\"\t5\" disk\r\n", {"\"q\"", "", ""}, {"5\" disk", "", ""}, 3},
      {"unbalanced quote is text", "\"open\tb", {"\"open", "", ""}, {"b", "", ""}, 2},
      {"no line end", "only", {"only", "", ""}, {"", "", ""}, 1},
      // Programs that end their lines with LF alone.
      {"lines ended by LF", "x\ty\nz\tw\n", {"x", "z", ""}, {"y", "w", ""}, 5},
      {"LF lines with a quoted cell of two lines", "\"a\nb\"\ty\nz\n", {"a\nb", "z", ""}, {"y", "", ""}, 4},
  };
  for (const Case& c : cases) {
    // A new grid for each case, so that a cell expected to be empty cannot hold text from the case
    // before.
    auto g = GridclipboardNewGrid(4, 4);
    EXPECT_EQ(g->PasteText({1, 1}, c.text), c.fields) << c.what;
    EXPECT_EQ(GridclipboardColumn(*g, 1, 1, 3), c.col1) << c.what;
    EXPECT_EQ(GridclipboardColumn(*g, 2, 1, 3), c.col2) << c.what;
  }
}

TEST(GridClipboard, PasteGrowsRowsAndColumnsOnlyAsNeeded) {
  auto g = GridclipboardNewGrid(3, 4);  // rows 1..3; row 3 is the last
  // The lines land in rows 3, 4 and 5, so the grid grows from 4 rows to 6. The fourth field is the
  // empty one after the closing break and gets no row.
  EXPECT_EQ(g->PasteText({1, 3}, "a\r\nb\r\nc\r\n"), 4);
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(GridclipboardColumn(*g, 1, 3, 5), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(g->ColCount(), 3);
  // Three fields from column 2 need columns 2 to 4, so the column count goes from 3 to 5.
  g->PasteText({2, 1}, "p\tq\tr");
  EXPECT_EQ(g->ColCount(), 5);
  EXPECT_EQ(g->Cells(4, 1), "r");

  // A floating footer stays the last row.
  auto f = GridclipboardNewGrid(3, 4);
  f->SetCells(1, 3, "sum");
  // With the footer showing, row 3 is no longer free for pasted data. The paste overwrites row 2
  // and needs two more rows, which must come in above "sum" and push it from row 3 to row 5.
  f->FloatingFooter()->SetVisible(true);
  f->PasteText({1, 2}, "a\r\nb\r\nc\r\n");
  EXPECT_EQ(GridclipboardColumn(*f, 1, 2, 5), (std::vector<std::string>{"a", "b", "c", "sum"}));

  auto h = GridclipboardNewGrid(3, 4);
  h->Navigation()->SetAllowClipboardRowGrow(false);
  h->Navigation()->SetAllowClipboardColGrow(false);
  // Only "a" and "x" fit in the last row. "y" would need a fourth column and "b" and "c" more
  // rows, yet the result is 5, so the return value is the number of fields read and not of cells
  // written.
  EXPECT_EQ(h->PasteText({1, 3}, "a\tx\ty\r\nb\r\nc"), 5) << "fields beyond the grid still count";
  EXPECT_EQ(h->RowCount(), 4);
  EXPECT_EQ(h->ColCount(), 3);
  EXPECT_EQ(h->Cells(1, 3), "a");
  EXPECT_EQ(h->Cells(2, 3), "x");
}

TEST(GridClipboard, PasteNeedsAnEditableGridAndCells) {
  auto g = GridclipboardNewGrid(4, 4);
  // An empty option set has no goEditing, which is enough to turn the paste away.
  g->SetOptions(TGridOptions{});
  EXPECT_EQ(g->PasteText({1, 1}, "a"), 0);
  EXPECT_EQ(g->Cells(1, 1), "");
  EXPECT_EQ(g->PasteText({-1, 1}, "a"), 0);

  auto h = GridclipboardNewGrid(4, 4);
  h->GetCellProperties(2, 1)->SetReadOnly(true);
  // The read-only cell swallows its field: "b" is counted but not written, and "c" still goes to
  // its own column instead of moving up into the gap.
  EXPECT_EQ(h->PasteText({1, 1}, "a\tb\tc"), 3);
  EXPECT_EQ(h->Cells(2, 1), "");
  EXPECT_EQ(h->Cells(3, 1), "c");
  // This setting overrides the read-only mark of a cell, so the same paste now writes "b".
  h->Navigation()->SetAllowClipboardAlways(true);
  h->PasteText({1, 1}, "a\tb\tc");
  EXPECT_EQ(h->Cells(2, 1), "b");
}

TEST(GridClipboard, PastedCellEventsAndCheckBoxes) {
  auto g = GridclipboardNewGrid(4, 4);
  g->AddCellCheckBox({1, 1}, false, false);
  g->AddCellCheckBox({2, 1}, true, false);
  std::vector<std::string> narrow;
  std::vector<std::u16string> wide;
  // The handler runs before the cell is written and gets the text by reference. The text is
  // recorded ahead of the veto, so a refused cell appears in the log as well.
  g->OnClipboardBeforePasteCell = [&](TObject*, int, int, std::string& v, bool& allow) {
    narrow.push_back(v);
    if (v == "veto") allow = false;
  };
  // Changing the text here changes what is stored, hence the exclamation mark expected in the
  // cell.
  g->OnClipboardBeforePasteWideCell = [&](TObject*, int, int, std::u16string& v, bool&) {
    wide.push_back(v);
    v += u"!";
  };
  // One row with four kinds of field: two for cells with check boxes, one wide text in its encoded
  // cell form and one that the handler refuses.
  g->PasteText({1, 1}, "Y\tyes\t" + EncodeWideCellText(u"\u00E9t\u00E9") + "\tveto");
  bool state = false;
  EXPECT_TRUE(g->GetCellCheckState({1, 1}, state));
  EXPECT_TRUE(state) << "\"Y\" checks";
  EXPECT_TRUE(g->GetCellCheckState({2, 1}, state));
  EXPECT_FALSE(state) << "any other text unchecks";
  EXPECT_EQ(g->GetWideCell({3, 1}), u"\u00E9t\u00E9!");
  // Texts meant for check boxes pass through the narrow event too. The wide text is missing here
  // because it is announced through the wide event alone, already decoded.
  EXPECT_EQ(narrow, (std::vector<std::string>{"Y", "yes", "veto"}));
  EXPECT_EQ(wide, (std::vector<std::u16string>{u"\u00E9t\u00E9"}));
}

TEST(GridClipboard, SmartPasteFillsSeries) {
  struct Case {
    std::string clip;
    std::vector<std::string> column;
  };
  // Two numbers give the step: 10 and 7 make -3, so 4, 1 and -2 follow. Numbers with a fraction
  // come out with two decimals, the pasted ones included. A single value is repeated, and texts
  // that are no numbers are repeated in turn. A closing line break must not count as a further
  // value, so "1, 3" is tried with and without it.
  const Case cases[] = {
      {"1\r\n3\r\n", {"1", "3", "5", "7", "9"}},
      {"1\r\n3", {"1", "3", "5", "7", "9"}},
      {"10\r\n7\r\n", {"10", "7", "4", "1", "-2"}},
      {"1.5\r\n2.0\r\n", {"1.50", "2.00", "2.50", "3.00", "3.50"}},
      {"5", {"5", "5", "5", "5", "5"}},
      {"a\r\nb\r\n", {"a", "b", "a", "b", "a"}},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n", {"1", "2", "3", "4", "5"}},
      // A series that would leave the numbers stops where it would.
      {"9223372036854775806\r\n9223372036854775807\r\n", {"9223372036854775806", "9223372036854775807", "", "", ""}},
  };
  for (const Case& c : cases) {
    auto g = GridclipboardNewGrid(3, 8);
    g->Navigation()->SetAllowSmartClipboard(true);
    // Five rows in one column. Row 6 lies just below and is checked afterwards to show that the
    // series ends with the selection.
    g->SetSelection(TGridRect{1, 1, 1, 5});
    Clipboard()->SetAsText(c.clip);
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(GridclipboardColumn(*g, 1, 1, 5), c.column) << c.clip;
    EXPECT_EQ(g->Cells(1, 6), "") << c.clip;
  }

  auto big = GridclipboardNewGrid(3, 8);
  big->Navigation()->SetAllowSmartClipboard(true);
  big->SetSelection(TGridRect{1, 1, 1, 5});
  // The step is 0.5e308, so the next value would be 2.0e308, beyond the largest double of about
  // 1.8e308. The series has to stop there and leave the cells empty.
  Clipboard()->SetAsText("1.0e308\r\n1.5e308\r\n");
  big->PasteSelectionFromClipboard();
  EXPECT_EQ(GridclipboardColumn(*big, 1, 3, 5), (std::vector<std::string>{"", "", ""})) << "no infinite values";

  // Along a row.
  auto r = GridclipboardNewGrid(6, 3);
  r->Navigation()->SetAllowSmartClipboard(true);
  r->SetSelection(TGridRect{1, 1, 5, 1});
  // A TAB instead of line breaks makes the block one row high, so the step of 2 runs across
  // columns 1 to 5.
  Clipboard()->SetAsText("2\t4");
  r->PasteSelectionFromClipboard();
  EXPECT_EQ((std::vector<std::string>{r->Cells(1, 1), r->Cells(2, 1), r->Cells(3, 1), r->Cells(4, 1), r->Cells(5, 1)}),
            (std::vector<std::string>{"2", "4", "6", "8", "10"}));

  // Without the setting only the pasted block lands.
  auto p = GridclipboardNewGrid(3, 8);
  p->SetSelection(TGridRect{1, 1, 1, 5});
  Clipboard()->SetAsText("1\r\n3\r\n");
  p->PasteSelectionFromClipboard();
  EXPECT_EQ(GridclipboardColumn(*p, 1, 1, 5), (std::vector<std::string>{"1", "3", "", "", ""}));
}

TEST(GridClipboard, SmartPasteStepsDatesByMonths) {
  auto g = GridclipboardNewGrid(3, 8);
  g->Navigation()->SetAllowSmartClipboard(true);
  g->SetSelection(TGridRect{1, 1, 1, 4});
  // The two dates are 30 days apart. A step counted in days would give 14 January next, so
  // expecting the 15th proves that the step is one month, also across the end of the year.
  const TDateTime d1 = EncodeDate(2026, 11, 15), d2 = EncodeDate(2026, 12, 15);
  // The same DateToStr makes the clipboard text and the expected cells, so the test does not
  // depend on the date format in use.
  Clipboard()->SetAsText(DateToStr(d1) + "\r\n" + DateToStr(d2) + "\r\n");
  g->PasteSelectionFromClipboard();
  EXPECT_EQ(GridclipboardColumn(*g, 1, 1, 4),
            (std::vector<std::string>{DateToStr(d1), DateToStr(d2), DateToStr(EncodeDate(2027, 1, 15)),
                                      DateToStr(EncodeDate(2027, 2, 15))}));
}

TEST(GridClipboard, CutFreesOnlyTheRecordsOfClearedCells) {
  auto g = GridclipboardNewGrid(4, 4);
  // Needed for the last part of the test: with it the clipboard carries the formatting of the
  // cells beside their text.
  g->Navigation()->SetAllowFmtClipboard(true);
  for (int c = 1; c <= 2; ++c) {
    g->SetCells(c, 1, "t" + std::to_string(c));
    g->GetCellProperties(c, 1)->SetBrushColor(clRed);
  }
  // Set after text and colour, so the cell has something to lose when the cut passes over it.
  g->GetCellProperties(2, 1)->SetReadOnly(true);
  g->SetCells(3, 1, "outside");
  g->GetCellProperties(3, 1)->SetBrushColor(clBlue);
  g->SetSelection(TGridRect{1, 1, 2, 1});
  g->CutSelectionToClipboard();
  // The read-only cell is copied like the other one; only the clearing skips it.
  EXPECT_EQ(Clipboard()->AsText(), "t1\tt2");
  EXPECT_EQ(g->Cells(1, 1), "");
  // Asked through HasCellProperties because GetCellProperties also serves cells that had no record
  // before, as the set-up above relies on, and so could not show that the record is gone.
  EXPECT_FALSE(g->HasCellProperties(1, 1));
  EXPECT_EQ(g->Cells(2, 1), "t2") << "a read-only cell stays";
  ASSERT_TRUE(g->HasCellProperties(2, 1));
  EXPECT_EQ(g->GetCellProperties(2, 1)->BrushColor(), clRed);
  EXPECT_EQ(g->GetCellProperties(3, 1)->BrushColor(), clBlue);

  // The cut cells, formatting included, paste back.
  g->PasteFromClipboardAt({1, 2});
  EXPECT_EQ(g->Cells(1, 2), "t1");
  // The red colour comes from the clipboard, since the record of the source cell was freed by the
  // cut.
  EXPECT_EQ(g->GetCellProperties(1, 2)->BrushColor(), clRed);
}

TEST(GridClipboard, CellStreamPasteTellsItsOrigin) {
  THookGrid a(nullptr), b(nullptr);
  for (THookGrid* g : {&a, &b}) {
    g->SetColCount(6);
    g->SetRowCount(6);
    g->Navigation()->SetAllowFmtClipboard(true);
  }
  a.SetCells(2, 2, "x");
  a.GetCellProperties(3, 3)->SetFontColor(clGreen);
  a.SetSelection(TGridRect{2, 2, 3, 3});
  // The selection is two by two cells, with text in its first cell and a font colour in its last.
  // Both have to arrive at the matching offset.
  a.CopySelectionToClipboard();

  // The stream counts cells, empty ones included, so two by two gives 4, without the extra field
  // that a closing line break adds to pasted text.
  EXPECT_EQ(a.PasteFromClipboardAt({4, 4}), 4);
  ASSERT_EQ(a.Pastes.size(), 1u);
  // Pasting into the grid the cells came from reports the top left cell of the copied block, here
  // 2,2, so the hook can tell how far the cells have moved.
  EXPECT_EQ(a.Pastes[0].first.X, 2);
  EXPECT_EQ(a.Pastes[0].first.Y, 2);
  EXPECT_EQ(a.Pastes[0].second, (TGridRect{4, 4, 5, 5}));
  EXPECT_EQ(a.Cells(4, 4), "x");
  // Source cell 3,3 is one right and one down from the origin, so it lands at 4 + 1, 4 + 1.
  EXPECT_EQ(a.GetCellProperties(5, 5)->FontColor(), clGreen);

  EXPECT_EQ(b.PasteFromClipboardAt({0, 0}), 4);
  ASSERT_EQ(b.Pastes.size(), 1u);
  // The contents still paste into the other grid; just the origin is given as -1, because a cell
  // of the first grid means nothing in this one.
  EXPECT_EQ(b.Pastes[0].first.X, -1) << "another grid's stream has no origin here";
  EXPECT_EQ(b.Cells(0, 0), "x");
}

TEST(GridClipboard, DamagedStreamOnTheClipboardIsRefused) {
  auto g = GridclipboardNewGrid(4, 4);
  g->Navigation()->SetAllowFmtClipboard(true);
  g->SetCells(1, 1, "mine");
  Clipboard()->SetAsText("text");
  Clipboard()->SetBuffer(PlusGridCellsFormat(), {'P', 'G', 'C', 'S', 1, 0, 1, 2});
  // The paste must throw instead of falling back to the plain text set above. The unchanged cell
  // shows that nothing was written before the damage was noticed.
  EXPECT_THROW(g->PasteFromClipboardAt({1, 1}), EPlusGridError);
  EXPECT_EQ(g->Cells(1, 1), "mine");
}

TEST(GridClipboard, RichTextAndMarkup) {
  auto g = GridclipboardNewGrid(4, 4);
  g->SetCells(1, 1, "{\\rtf1 rich\\par text}");
  g->SetCells(2, 1, "<b>bold</b>");
  g->Navigation()->SetAllowRTFClipboard(true);
  g->CopyRangeToClipboard(TGridRect{1, 1, 2, 1}, false);
  EXPECT_EQ(Clipboard()->AsText(), "rich\r\ntext\t<b>bold</b>") << "a rich text goes out as its plain text";
  // The rich text travels in a clipboard format of its own, with its codes intact, next to the
  // plain text checked above.
  const std::vector<uint8_t> rtf = Clipboard()->GetBuffer(RegisterClipboardFormat("Rich Text Format"));
  EXPECT_EQ(std::string(rtf.begin(), rtf.end()), "{\\rtf1 rich\\par text}");
  // With this off the markup is stripped on the way out, and the cell itself keeps its tags.
  g->Navigation()->SetCopyHTMLTagsToClipboard(false);
  g->CopyRangeToClipboard(TGridRect{2, 1, 2, 1}, false);
  EXPECT_EQ(Clipboard()->AsText(), "bold");

  // Rich text on the clipboard goes whole into one cell.
  g->CopyRangeToClipboard(TGridRect{1, 1, 1, 1}, false);
  // The result counts fields of split text, so it is 0 here although the cell is filled. The \par
  // in the text does not start a second row.
  EXPECT_EQ(g->PasteFromClipboardAt({3, 2}), 0);
  EXPECT_EQ(g->Cells(3, 2), "{\\rtf1 rich\\par text}");
}

TEST(GridClipboard, SelectedCellsAndTextDimensions) {
  auto g = GridclipboardNewGrid(5, 6);
  g->SetSelection(TGridRect{1, 2, 3, 3});
  EXPECT_TRUE(g->IsSelectedCell({2, 3}));
  EXPECT_FALSE(g->IsSelectedCell({2, 4}));
  EXPECT_FALSE(g->IsSelectedCell({0, 2})) << "fixed cells never";
  // Three footer rows in a grid of six are rows 3 to 5. Row 3 thus stops counting as selected
  // although the selection rectangle still covers it.
  g->SetFixedFooters(3);
  EXPECT_FALSE(g->IsSelectedCell({2, 3})) << "nor footer rows";
  g->SetFixedFooters(0);
  // From here the row marks decide and the rectangle does not: marked row 4 counts as selected,
  // while row 2 inside the rectangle no longer does.
  g->MouseActions()->SetDisjunctRowSelect(true);
  g->SetRowSelect(4, true);
  EXPECT_TRUE(g->IsSelectedCell({1, 4}));
  EXPECT_FALSE(g->IsSelectedCell({1, 2}));

  // Disjunct rows copy only the marked rows of the grid.
  g->SetCells(1, 4, "marked");
  g->CopySelectionToClipboard();
  // A marked row is copied over its full width from column 0, so the text stands between one TAB
  // for the fixed column and three for the empty columns 2 to 4.
  EXPECT_EQ(Clipboard()->AsText(), "\tmarked\t\t\t\r\n");

  // The width is 3 and the height 2, as the closing line break adds no line.
  EXPECT_EQ(g->GetTextDimensions("a\tb\tc\r\nd\r\n"), (TPoint{3, 2}));
  // The measuring ends at the first empty line, so "b" after it does not count.
  EXPECT_EQ(g->GetTextDimensions("a\r\n\r\nb"), (TPoint{1, 1}));
}

TEST(GridClipboard, MergedSelectionCopiesTheWholeArea) {
  auto g = GridclipboardNewGrid(5, 5);
  g->MergeCells({1, 1}, 2, 2);
  g->SetCells(1, 1, "m");
  g->SetCells(3, 3, "z");
  // The merged area covers columns and rows 1 to 2, so this selection cuts through it at cell 2,2.
  // It has to widen to 1,1 in order not to copy part of a merged cell.
  g->SetSelection(TGridRect{2, 2, 3, 3});
  g->CopySelectionToClipboard();
  const TGridRect s = g->Selection();
  EXPECT_EQ(s, (TGridRect{1, 1, 3, 3}));
  // Each cell of the merged area gives the text of the whole, so "m" appears four times and the
  // block keeps its three by three shape.
  EXPECT_EQ(Clipboard()->AsText(), "m\tm\t\r\nm\tm\t\r\n\t\tz\r\n");
}

}  // namespace
