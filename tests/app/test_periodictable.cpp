// The periodic table window: every element once, where the table of the
// elements has it, and picking an element by its symbol.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/editors/periodictable.h"
#include "support/gui/guitest.h"

namespace {

TEST(PeriodicTable, EveryElementOnceWhereTheTableHasIt) {
  std::set<std::string> seen;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 18; ++c) {
      const std::string s = PeriodicTableSymbol(c, r);
      if (!s.empty()) {
        // The set alone would hide a repeat, since its size counts distinct symbols; insert's
        // second is false for one already seen, so the failure names it.
        EXPECT_TRUE(seen.insert(s).second) << s << " twice";
      }
    }
  // Elements 1 (H) to 103 (Lr), with La and Ac in the main rows and the other lanthanides and
  // actinides in rows 8 and 9.
  EXPECT_EQ(seen.size(), 103u);
  // Column comes before row, both from 0. The last four places expect an empty symbol: row 7 is
  // blank at column 2, and a column of -1 or 18 or a row of 10 lies just outside the grid.
  const struct {
    const char* Symbol;
    int Col, Row;
  } places[] = {{"H", 0, 0},  {"He", 17, 0}, {"Li", 0, 1}, {"Be", 1, 1}, {"B", 12, 1}, {"Ne", 17, 1},
                {"Fe", 7, 3}, {"Kr", 17, 3}, {"La", 2, 5}, {"Ac", 2, 6}, {"Ce", 3, 8}, {"Lu", 16, 8},
                {"U", 5, 9},  {"Lr", 16, 9}, {"", 2, 7},   {"", -1, 0},  {"", 18, 0},  {"", 0, 10}};
  for (const auto& p : places) EXPECT_EQ(PeriodicTableSymbol(p.Col, p.Row), p.Symbol) << p.Col << ", " << p.Row;
}

TEST(PeriodicTable, ShowingFillsTheGridAndAnElementIsPickedByItsSymbol) {
  guitest::EnsureGui();
  TFormPeriodicTable table(nullptr);
  EXPECT_EQ(table.Caption(), "Periodic Table");
  table.FormShow(&table);
  EXPECT_EQ(table.CellText(0, 0), "H");
  EXPECT_EQ(table.CellText(17, 0), "He");
  EXPECT_EQ(table.CellText(12, 1), "B");
  EXPECT_EQ(table.CellText(1, 0), "");
  // Case is ignored in the search, but the pick is reported in the table's own spelling.
  EXPECT_TRUE(table.SelectElement("fe"));
  EXPECT_EQ(table.SelectedElement(), "Fe");
  // Blank cells hold empty text, yet an empty symbol must not pick one; Fe2 shows that a matching
  // beginning is not enough.
  for (const char* unknown : {"", "Xx", "Fe2"}) {
    EXPECT_FALSE(table.SelectElement(unknown)) << unknown;
    EXPECT_EQ(table.SelectedElement(), "Fe") << "a refused symbol keeps the pick";
  }
}

}  // namespace
