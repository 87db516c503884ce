// Every arrangement of one to six cells, with repeated values and blanks,
// sorted in every sort style, both directions and each blank rule, with and
// without the further columns deciding ties: the rows come out in order, as
// whole rows (the same cells, graphics included), the fixed row and the
// footer stay, and UnSort gives the arrangement back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "support/gui/guitest.h"

namespace {

// A cell of the sorted column: its text or graphic, and its place in the
// style's order (blanks included: a blank is 0 for numbers and dates, the
// empty text for texts).
struct TSortAllValue {
  std::string Text;
  int Image = -2;  // ssImages: an image-list index, -1 for no graphic
  int Check = -1;  // ssCheckBox: 0 / 1 a box in that state, 2 a data box, -1 no box
  int Rank = 0;
};

struct TSortAllStyle {
  const char* Name;
  TSortStyle Style;
  // Index 0 is the blank; the other three are distinct values.
  std::vector<TSortAllValue> Pool;
};

std::string SortAllDate(int y, int m, int d) { return DateToStr(EncodeDate(y, m, d)); }
std::string SortAllDateTime(int y, int m, int d, int h) {
  return DateTimeToStr(EncodeDate(y, m, d) + EncodeTime(h, 30, 0, 0));
}
std::string SortAllTime(int h, int m) { return TimeToStr(EncodeTime(h, m, 0, 0)); }

std::vector<TSortAllStyle> SortAllStyles() {
  const std::string th(1, FormatSettings.ThousandSeparator);
  const std::string dec(1, FormatSettings.DecimalSeparator);
  auto texts = [](std::vector<std::pair<std::string, int>> v) {
    std::vector<TSortAllValue> p;
    for (auto& [t, r] : v) p.push_back(TSortAllValue{t, -2, -1, r});
    return p;
  };
  const auto alpha = texts({{"", 0}, {"b", 3}, {"B", 1}, {"ab", 2}});
  const auto numbers = texts({{"", 0}, {"100", 3}, {"9", 1}, {"10", 2}});
  const auto byLength = texts({{"", 0}, {"yy", 2}, {"zzz", 3}, {"x", 1}});
  return {
      {"Automatic", ssAutomatic, numbers},
      {"Alphabetic", ssAlphabetic, alpha},
      {"Numeric", ssNumeric, texts({{"", 1}, {"10", 3}, {"-1" + dec + "5", 0}, {"2", 2}})},
      {"Date", ssDate,
       texts({{"", 0}, {SortAllDate(2021, 3, 5), 3}, {SortAllDate(2019, 12, 31), 1}, {SortAllDate(2020, 1, 2), 2}})},
      {"AlphaNoCase", ssAlphaNoCase, texts({{"", 0}, {"b", 3}, {"B", 2}, {"a", 1}})},
      {"AlphaCase", ssAlphaCase, alpha},
      {"ShortDateEU", ssShortDateEU, texts({{"", 0}, {"02/01/2020", 3}, {"01/02/2019", 1}, {"31/12/2019", 2}})},
      {"ShortDateUS", ssShortDateUS, texts({{"", 0}, {"12/01/2020", 3}, {"06/15/2019", 1}, {"01/12/2020", 2}})},
      {"Custom", ssCustom, byLength},
      {"Financial", ssFinancial, texts({{"", 1}, {"1" + th + "200", 3}, {"-5", 0}, {"900", 2}})},
      {"AnsiAlphaCase", ssAnsiAlphaCase, texts({{"", 0}, {"c", 3}, {"a", 1}, {"b", 2}})},
      {"AnsiAlphaNoCase", ssAnsiAlphaNoCase, texts({{"", 0}, {"c", 3}, {"a", 1}, {"B", 2}})},
      {"Raw", ssRaw, byLength},
      {"HTML", ssHTML, texts({{"", 0}, {"<b>b</b>", 2}, {"a", 1}, {"<i>c</i>", 3}})},
      {"Images", ssImages, {{"", -1, -1, 0}, {"", 5, -1, 3}, {"", 0, -1, 1}, {"", 2, -1, 2}}},
      // A data check box reads its state from its text: "Y" is checked.
      {"CheckBox", ssCheckBox, {{"", -2, -1, 0}, {"", -2, 1, 1}, {"", -2, 0, 0}, {"Y", -2, 2, 1}}},
      {"Unicode", ssUnicode, texts({{"", 0}, {"C", 3}, {"a", 1}, {EncodeWideCellText(u"b"), 2}})},
      {"DateTime", ssDateTime,
       texts({{"", 0},
              {SortAllDateTime(2020, 1, 2, 14), 3},
              {SortAllDateTime(2020, 1, 2, 9), 1},
              {SortAllDateTime(2020, 1, 2, 11), 2}})},
      {"Time", ssTime, texts({{"", 0}, {SortAllTime(12, 30), 3}, {SortAllTime(9, 15), 1}, {SortAllTime(10, 0), 2}})},
      {"AlphaNumeric", ssAlphaNumeric, numbers},
      {"AlphaNumericNoCase", ssAlphaNumericNoCase, numbers},
  };
}

// The arrangements of N cells: blanks, a repeated value and single ones,
// as pool indexes (0 the blank).
std::vector<int> SortAllMultiset(int N) {
  static const int kOrder[] = {0, 1, 1, 3, 2, 0};
  std::vector<int> v(kOrder, kOrder + N);
  std::sort(v.begin(), v.end());
  return v;
}

struct TSortAllConfig {
  bool Descending, IgnoreBlanks, Full;
  TSortBlankPosition BlankPos;
};

class TSortAllGrid {
public:
  TSortAllGrid(const TSortAllStyle& S, const TSortAllConfig& C, int N) : FStyle(S), FN(N) {
    G.SetColCount(4);
    G.SetRowCount(N + 2);
    G.SetFixedFooters(1);
    G.Sorting().SortSettings()->SetColumn(1);
    G.Sorting().SortSettings()->SetDirection(C.Descending ? sdDescending : sdAscending);
    G.Sorting().SortSettings()->SetIgnoreBlanks(C.IgnoreBlanks);
    G.Sorting().SortSettings()->SetBlankPos(C.BlankPos);
    G.Sorting().SortSettings()->SetFull(C.Full);
    for (int c = 0; c < 4; ++c) {
      G.SetCells(c, 0, "head" + std::to_string(c));
      G.SetCells(c, N + 1, "foot" + std::to_string(c));
    }
    const TSortStyle style = S.Style;
    G.OnGetFormat = [style](TObject*, int ACol, TSortStyle& AStyle, std::string&, std::string&) {
      if (ACol == 1) AStyle = style;
    };
    auto byLength = [](const std::string& a, const std::string& b) {
      return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    };
    G.OnCustomCompare = [byLength](TObject*, const std::string& a, const std::string& b, int& Res) {
      Res = byLength(a, b);
    };
    G.OnRawCompare = [this, byLength](TObject*, int ACol, int R1, int R2, int& Res) {
      Res = byLength(G.Cells(ACol, R1), G.Cells(ACol, R2));
    };
  }

  // Writes the arrangement: row k + 1 holds pool value Order[k] in column 1
  // and the tag "t<k>" in columns 2 and 3.
  void Fill(const std::vector<int>& Order) {
    for (int k = 0; k < FN; ++k) {
      const int r = k + 1;
      const TSortAllValue& v = FStyle.Pool[Order[k]];
      G.RemoveCellGraphic(CellOfGrid(1, r));
      G.SetCells(1, r, v.Text);
      if (v.Image >= 0) {
        TCellGraphic* g = G.CreateCellGraphic(CellOfGrid(1, r));
        g->CellType = ctImageList;
        g->CellIndex = v.Image;
      }
      if (v.Check >= 0) G.AddCellCheckBox(CellOfGrid(1, r), v.Check == 1, v.Check == 2);
      G.SetCells(2, r, "t" + std::to_string(k));
      G.SetCells(3, r, "t" + std::to_string(k));
    }
  }

  // The pool entry a row shows now, read back from the grid.
  int ValueAt(int r) {
    TCellGraphic* g = G.GetCellGraphic(CellOfGrid(1, r));
    for (size_t i = 0; i < FStyle.Pool.size(); ++i) {
      const TSortAllValue& v = FStyle.Pool[i];
      if (v.Text != G.Cells(1, r)) continue;
      const int image = g && g->CellType == ctImageList ? g->CellIndex : -1;
      const int check = !g                              ? -1
                        : g->CellType == ctCheckBox     ? (g->CellBoolean ? 1 : 0)
                        : g->CellType == ctDataCheckBox ? 2
                                                        : -1;
      if (FStyle.Style == ssImages && v.Image != image) continue;
      if (FStyle.Style == ssCheckBox && v.Check != check) continue;
      return static_cast<int>(i);
    }
    return -1;
  }

  TPlusStringGrid G{nullptr};

private:
  const TSortAllStyle& FStyle;
  int FN;
};

// Where a row must stand: blanks at their end when blanks are set apart,
// then the style's order in the sort's direction, then (with Full) the tag.
std::tuple<int, int, int> SortAllKey(const TSortAllValue& V, int Tag, const TSortAllConfig& C, bool AllBlank) {
  const bool blank = V.Text.empty();
  int group = 0;
  // With every cell blank no pair has exactly one blank: the rule never applies.
  if (C.IgnoreBlanks && !AllBlank) group = (blank == (C.BlankPos == blLast)) ? 1 : 0;
  const int sign = C.Descending ? -1 : 1;
  return {group, sign * V.Rank, C.Full ? sign * Tag : 0};
}

TEST(GridSortAll, EveryArrangementInEveryStyle) {
  const std::vector<TSortAllConfig> configs = [] {
    std::vector<TSortAllConfig> v;
    for (bool desc : {false, true})
      for (bool full : {false, true}) {
        v.push_back({desc, false, full, blFirst});
        v.push_back({desc, true, full, blFirst});
        v.push_back({desc, true, full, blLast});
      }
    return v;
  }();
  int sorts = 0;
  for (const TSortAllStyle& s : SortAllStyles()) {
    for (const TSortAllConfig& c : configs) {
      for (int n = 1; n <= 6; ++n) {
        TSortAllGrid grid(s, c, n);
        std::vector<int> order = SortAllMultiset(n);
        do {
          grid.Fill(order);
          grid.G.Sorting().QSort();
          ++sorts;
          auto trace = [&] {
            std::string t = std::string(s.Name) + (c.Descending ? " desc" : " asc") +
                            (c.IgnoreBlanks ? (c.BlankPos == blLast ? " blanks last" : " blanks first") : "") +
                            (c.Full ? " full" : "") + " in:";
            for (int i : order) t += " " + std::to_string(i);
            return t;
          };
          bool allBlank = true;
          for (int i : order) allBlank = allBlank && s.Pool[i].Text.empty();
          // The same rows: each tag with the value it was written with.
          std::vector<std::pair<int, int>> before, after;
          for (int k = 0; k < n; ++k) before.emplace_back(k, order[k]);
          bool whole = true;
          std::vector<std::tuple<int, int, int>> keys;
          for (int r = 1; r <= n; ++r) {
            const std::string tag = grid.G.Cells(2, r);
            whole = whole && tag == grid.G.Cells(3, r) && tag.size() > 1;
            const int k = whole ? std::stoi(tag.substr(1)) : -1;
            const int v = grid.ValueAt(r);
            after.emplace_back(k, v);
            if (v >= 0) keys.push_back(SortAllKey(s.Pool[v], k, c, allBlank));
          }
          std::sort(after.begin(), after.end());
          ASSERT_TRUE(whole) << trace() << ": rows move whole";
          ASSERT_EQ(after, before) << trace() << ": the same cells";
          ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end())) << trace();
          for (int col = 0; col < 4; ++col) {
            ASSERT_EQ(grid.G.Cells(col, 0), "head" + std::to_string(col)) << trace();
            ASSERT_EQ(grid.G.Cells(col, n + 1), "foot" + std::to_string(col)) << trace();
          }
          grid.G.Sorting().UnSort();
          for (int k = 0; k < n; ++k) {
            ASSERT_EQ(grid.G.Cells(2, k + 1), "t" + std::to_string(k)) << trace() << ": unsorted again";
            ASSERT_EQ(grid.ValueAt(k + 1), order[k]) << trace() << ": unsorted again";
          }
        } while (std::next_permutation(order.begin(), order.end()));
      }
    }
  }
  EXPECT_GT(sorts, 60000);
}

}  // namespace
