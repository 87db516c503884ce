// Sorting, the part TGridSorting of the grid: the sort settings, comparing
// cells by sort style, the quicksort over the grid's own rows, indexed and
// node-wise sorts, the unsorted order, the header click, and splitting and
// re-merging runs of equal cells.
#include "grid/plusgrid_sort.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "grid/plusgrid.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"

namespace {

const TEnumInfo& BlankPosInfo() { return EnumNamesOf<TSortBlankPosition>(); }
const TEnumInfo& SortDirectionInfo() { return EnumNamesOf<TSortDirection>(); }

// A value that is not a number is neither smaller nor greater and so compares as equal to
// anything.
int CompareValues(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number in a text with "." as the decimal point; false when the text is
// no number, with Value the digits read before the first other character.
bool TextToFloat(const std::string& Text, double& Value) {
  size_t b = 0, e = Text.size();
  while (b < e && Text[b] == ' ') ++b;
  while (e > b && Text[e - 1] == ' ') --e;
  size_t start = b;
  // from_chars takes a leading minus but no plus, so the plus is skipped by hand.
  if (start < e && Text[start] == '+') ++start;
  // Only digits make a number: no spelled-out infinity or not-a-number.
  const size_t lead = start < e && Text[start] == '-' ? start + 1 : start;
  const bool numeric = lead < e && (IsDigit(Text[lead]) || Text[lead] == '.');
  const char* first = Text.data() + start;
  const char* last = Text.data() + e;
  auto [ptr, ec] = std::from_chars(first, last, Value);
  // The whole trimmed text has to be used up; a number followed by anything else goes on to the
  // digits below.
  if (numeric && ec == std::errc() && ptr == last) return true;
  Value = 0;
  // Starts at the first character that is no blank, so "12abc" yields 12 and "1.5kg" yields 1,
  // while "-5x" yields 0 because the sign already ends the digits.
  for (size_t i = b; i < e && IsDigit(Text[i]); ++i) Value = Value * 10 + (Text[i] - '0');
  return false;
}

// Takes out the first occurrence wherever it stands, not just at the start. When prefix and suffix
// are the same text, the second call therefore finds the one the first call left.
void RemoveFirst(std::string& Text, const std::string& Part) {
  if (Part.empty()) return;
  size_t p = Text.find(Part);
  if (p != std::string::npos) Text.erase(p, Part.size());
}

bool IsNumberCode(int Code) { return Code == 0 || Code == 1 || Code == 5; }

// Where a separator may stand in a short date or time ("1/2/..", "12:30"):
// 1 at position 2 or 3 with digits around it, 0 not there, -1 there with a
// non-digit beside it.
int SeparatorAt(const std::string& s, char Sep) {
  // Only the first separator counts: "1/2/24" gives 1, "a/b" gives -1, and "2024-01-05" with "-"
  // gives 0 because position 5 is too far in. ColumnSortStyle relies on -1 being nonzero, as it
  // tests the result as a condition before looking at its sign.
  size_t p = s.find(Sep);
  if (p == std::string::npos || (p != 1 && p != 2) || p + 1 >= s.size()) return 0;
  return IsDigit(s[p - 1]) && IsDigit(s[p + 1]) ? 1 : -1;
}

template <class F>
double DateValue(const std::string& s, F Convert) {
  // An empty text gets the same 0 as a refused date, so the two compare as equal unless
  // IgnoreBlanks decides.
  if (s.empty()) return 0;
  try {
    return Convert(s);
  } catch (...) {
    // A date the parsers refuse sorts as 0.
    return 0;
  }
}

// Restores the grid after a sort, also when an event handler raised.
struct TSortScope {
  // Runs in a destructor, so no exception may leave it: that would end the program.
  std::function<void()> Done;
  ~TSortScope() { Done(); }
};

}  // namespace

// ---------------------------------------------------------------------------
// TSortSettings

ZV_CLASS_IMPL(TSortSettings, TPersistent)

void TSortSettings::DeclareProperties(TClassInfo& c) {
  using T = TSortSettings;
  // A setting declared here also has to be copied in Assign, which lists the fields one by one.
  c.Boolean<T>("AutoSortForGrouping", &T::AutoSortForGrouping, &T::SetAutoSortForGrouping, true);
  c.Boolean<T>("AutoColumnMerge", &T::AutoColumnMerge, &T::SetAutoColumnMerge, false);
  c.Integer<T>("Column", &T::Column, &T::SetColumn, 0);
  c.Boolean<T>("Show", &T::Show, &T::SetShow, false);
  c.Boolean<T>("IndexShow", &T::IndexShow, &T::SetIndexShow, false);
  c.Integer<T>("IndexColor", &T::IndexColor, &T::SetIndexColor, 0x0000FFFF).WithIdents(&ColorIdents());
  c.Boolean<T>("Full", &T::Full, &T::SetFull, true);
  c.Boolean<T>("SingleColumn", &T::SingleColumn, &T::SetSingleColumn, false);
  c.Boolean<T>("IgnoreBlanks", &T::IgnoreBlanks, &T::SetIgnoreBlanks, false);
  c.Enum<T>("BlankPos", BlankPosInfo(), &T::BlankPos, &T::SetBlankPos, blFirst);
  c.Boolean<T>("AutoFormat", &T::AutoFormat, &T::SetAutoFormat, true);
  c.Enum<T>("Direction", SortDirectionInfo(), &T::Direction, &T::SetDirection, sdAscending);
  c.Object<T, TBitmap>("UpGlyph", &T::UpGlyph, &T::SetUpGlyph);
  c.Object<T, TBitmap>("DownGlyph", &T::DownGlyph, &T::SetDownGlyph);
  c.Object<T, TBitmap>("IndexUpGlyph", &T::IndexUpGlyph, &T::SetIndexUpGlyph);
  c.Object<T, TBitmap>("IndexDownGlyph", &T::IndexDownGlyph, &T::SetIndexDownGlyph);
  c.Enum<T>("InitSortDirection", SortDirectionInfo(), &T::InitSortDirection, &T::SetInitSortDirection, sdAscending);
  c.Boolean<T>("FixedCols", &T::FixedCols, &T::SetFixedCols, false);
  c.Boolean<T>("NormalCellsOnly", &T::NormalCellsOnly, &T::SetNormalCellsOnly, false);
  c.Integer<T>("Row", &T::Row, &T::SetRow, 0);
  c.Boolean<T>("UndoSort", &T::UndoSort, &T::SetUndoSort, false);
}

// The grid may be null, which the setters check for. The four bitmaps exist from the start, so the
// glyph setters and Assign can copy into them without a test.
TSortSettings::TSortSettings(TPlusStringGrid* AGrid)
    : FGrid(AGrid),
      FUpGlyph(std::make_unique<TBitmap>()),
      FDownGlyph(std::make_unique<TBitmap>()),
      FIndexUpGlyph(std::make_unique<TBitmap>()),
      FIndexDownGlyph(std::make_unique<TBitmap>()) {}

TSortSettings::~TSortSettings() = default;

void TSortSettings::SetShow(bool v) {
  FShow = v;
  if (FGrid) FGrid->Invalidate();
}

void TSortSettings::SetRow(int v) {
  // Checked before the store, so a refused row leaves the old one in place. Settings without a
  // grid skip the check.
  if (FGrid && v > FGrid->FixedRows()) throw Exception("Sort row should be smaller than number of fixed rows");
  FRow = v;
}

void TSortSettings::SetUpGlyph(TBitmap* v) {
  // The picture is copied and the caller keeps its own bitmap. Null and the bitmap already held
  // here change nothing, and the same goes for the three other glyphs.
  if (v && v != FUpGlyph.get()) FUpGlyph->Assign(v);
}
void TSortSettings::SetDownGlyph(TBitmap* v) {
  if (v && v != FDownGlyph.get()) FDownGlyph->Assign(v);
}
void TSortSettings::SetIndexUpGlyph(TBitmap* v) {
  if (v && v != FIndexUpGlyph.get()) FIndexUpGlyph->Assign(v);
}
void TSortSettings::SetIndexDownGlyph(TBitmap* v) {
  if (v && v != FIndexDownGlyph.get()) FIndexDownGlyph->Assign(v);
}

void TSortSettings::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSortSettings*>(Source);
  // A source of another type is passed over without an error. The fields are then written
  // directly, not through the setters, so there is no repaint and no check of the row; FGrid stays
  // that of this object.
  if (!s || s == this) return;
  FAutoSortForGrouping = s->FAutoSortForGrouping;
  FAutoColumnMerge = s->FAutoColumnMerge;
  FColumn = s->FColumn;
  FShow = s->FShow;
  FIndexShow = s->FIndexShow;
  FIndexColor = s->FIndexColor;
  FFull = s->FFull;
  FSingleColumn = s->FSingleColumn;
  FIgnoreBlanks = s->FIgnoreBlanks;
  FBlankPos = s->FBlankPos;
  FAutoFormat = s->FAutoFormat;
  FDirection = s->FDirection;
  FInitSortDirection = s->FInitSortDirection;
  FFixedCols = s->FFixedCols;
  FNormalCellsOnly = s->FNormalCellsOnly;
  FRow = s->FRow;
  FUndoSort = s->FUndoSort;
  FUpGlyph->Assign(s->FUpGlyph.get());
  FDownGlyph->Assign(s->FDownGlyph.get());
  FIndexUpGlyph->Assign(s->FIndexUpGlyph.get());
  FIndexDownGlyph->Assign(s->FIndexDownGlyph.get());
}

// ---------------------------------------------------------------------------
// The part

TGridSorting::TGridSorting(TGridOwnerPass, TPlusStringGrid& Grid)
    : FGrid(Grid),
      FSortSettings(std::make_unique<TSortSettings>(&Grid)),
      FSortIndexes(std::make_unique<TSortIndexList>()),
      FUnsortedRows(std::make_unique<TIntList>(-1, -1)) {}

TGridSorting::~TGridSorting() = default;

// Copies the values, so pointers to the settings object held elsewhere stay valid; null is
// ignored.
void TGridSorting::SetSortSettings(TSortSettings* v) {
  if (v) FSortSettings->Assign(v);
}

// ---------------------------------------------------------------------------
// Comparing

void TPlusStringGrid::GetCellFormatType(int ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix) {
  if (OnGetFormat) OnGetFormat(this, ACol, AStyle, APrefix, ASuffix);
}

TSortStyle TGridSorting::ColumnSortStyle(TGridCol ACol, TGridRow ARow1, const std::string& S1, const std::string& S2,
                                         std::string& APrefix, std::string& ASuffix) {
  // The style the event starts from: with AutoFormat off it stays alphabetic unless the handler
  // chooses another one.
  TSortStyle style = FSortSettings->AutoFormat() ? ssAutomatic : ssAlphabetic;
  // Emptied first, so that without a handler no prefix or suffix of the caller is stripped from
  // the numbers.
  APrefix.clear();
  ASuffix.clear();
  Grid().GetCellFormatType(ACol.Index(), style, APrefix, ASuffix);
  // Also reached when the handler itself asks for ssAutomatic. The style is read from the first
  // row's cell alone, and the order of the tests matters: check box, number, date, then time.
  if (style == ssAutomatic) {
    TCellType t = Grid().GetCellType({ACol, ARow1});
    const std::string& s = S1;
    if (t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox) {
      style = ssCheckBox;
    } else if (IsNumberCode(ClassifyNumberText(s))) {
      style = ssNumeric;
    } else if (int d = SeparatorAt(s, FormatSettings.DateSeparator)) {
      // With "/" and ":" as separators, "1/2/2024" becomes ssDate, "1/2/2024 10:30" becomes
      // ssDateTime, and "a/b" stays alphabetic.
      if (d < 0) style = ssAlphabetic;
      else style = s.find(FormatSettings.TimeSeparator) == std::string::npos ? ssDate : ssDateTime;
    } else if (int tm = SeparatorAt(s, FormatSettings.TimeSeparator)) {
      style = tm < 0 ? ssAlphabetic : ssTime;
    } else {
      style = ssAlphabetic;
    }
  }
  // Decided for each pair of texts: "10" and "9" compare as numbers, "10" and "9a" as text if the
  // latter is not classified as a number. What is returned is a plain style, never one of these
  // two.
  if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase) {
    bool both = IsNumberCode(ClassifyNumberText(S1)) && IsNumberCode(ClassifyNumberText(S2));
    style = both ? ssNumeric : style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
  }
  return style;
}

// The result is in ascending order, 1 when the first row goes after the second. Descending does
// not turn it round; it only prepares blank cells for the caller, who does the turning.
int TGridSorting::CompareRowCells(TGridCol ACol, TGridRow ARow1, TGridRow ARow2, bool Descending) {
  TPlusStringGrid& grid = Grid();
  const std::string s1 = grid.GetCellText(ACol.Index(), ARow1.Index()),
                    s2 = grid.GetCellText(ACol.Index(), ARow2.Index());
  std::string prefix, suffix;
  const TSortStyle style = ColumnSortStyle(ACol, ARow1, s1, s2, prefix, suffix);
  int res = 0;
  switch (style) {
    case ssAutomatic:
    case ssAlphabetic:
    case ssAlphaCase:
    case ssAlphaNumeric: res = Sign(s1.compare(s2)); break;
    case ssAlphaNoCase:
    case ssAlphaNumericNoCase:
      // The exact comparison breaks the tie, so "ABC" goes before "abc" and only identical texts
      // come out as 0, the result that lets a full sort look at further columns.
      res = Sign(UpperCase(s1).compare(UpperCase(s2)));
      if (res == 0) res = Sign(s1.compare(s2));
      break;
    case ssNumeric:
    case ssFinancial: {
      // Makes a text readable for TextToFloat, which knows only "." as the decimal point. The
      // prefix and suffix from the format event go first.
      auto prepare = [&](std::string s) {
        RemoveFirst(s, prefix);
        RemoveFirst(s, suffix);
        // Has to come before the decimal separator is replaced. With "." for thousands and "," for
        // decimals, "1.234,56" becomes "1234,56" and then "1234.56"; the other way round the new
        // point would be erased as well.
        if (style == ssFinancial) s.erase(std::remove(s.begin(), s.end(), FormatSettings.ThousandSeparator), s.end());
        size_t p = s.find(FormatSettings.DecimalSeparator);
        if (p != std::string::npos) s[p] = '.';
        return s;
      };
      std::string t1 = prepare(s1), t2 = prepare(s2);
      double v1 = 0, v2 = 0;
      // An empty text counts as the number 0. A text that is no number leaves its leading digits
      // in the value.
      bool ok1 = t1.empty() || TextToFloat(t1, v1);
      bool ok2 = t2.empty() || TextToFloat(t2, v2);
      // Two texts that are both no numbers are equal, whatever their digits. If only one is, its
      // leading digits are compared: "12abc" goes before "15".
      res = !ok1 && !ok2 ? 0 : CompareValues(v1, v2);
      break;
    }
    case ssDate:
    case ssDateTime:
    case ssTime: {
      // A text that cannot be converted counts as 0, the earliest place among later dates and
      // times.
      auto conv = [style](const std::string& s) {
        TDateTime d = 0;
        bool ok = style == ssTime ? TryStrToTime(s, d) : TryStrToDateTime(s, d);
        return ok ? static_cast<double>(d) : 0.0;
      };
      res = CompareValues(DateValue(s1, conv), DateValue(s2, conv));
      break;
    }
    case ssShortDateEU:
    case ssShortDateUS: {
      auto conv = [style](const std::string& s) {
        // These two parsers report no success flag here; if one raises, DateValue turns that into
        // 0.
        return static_cast<double>(style == ssShortDateEU ? ParseDMYDate(s) : ParseMDYDate(s));
      };
      res = CompareValues(DateValue(s1, conv), DateValue(s2, conv));
      break;
    }
    case ssCustom:
      // Without a handler res stays 0 and the rows are equal in this column.
      if (grid.OnCustomCompare) grid.OnCustomCompare(&grid, s1, s2, res);
      break;
    case ssAnsiAlphaCase: res = Sign(AnsiCompareStr(s1, s2)); break;
    case ssAnsiAlphaNoCase: res = Sign(AnsiCompareText(s1, s2)); break;
    case ssRaw:
      // The handler gets the cell positions and not the texts. One of the rows can be the scratch
      // row that holds the pivot.
      if (grid.OnRawCompare) grid.OnRawCompare(&grid, ACol.Index(), ARow1.Index(), ARow2.Index(), res);
      break;
    case ssHTML: res = Sign(StripHTMLTags(s1).compare(StripHTMLTags(s2))); break;
    case ssImages: {
      // Cells of an image list are ordered by image index. Other pictures count as 0, level with
      // the first image of a list, and a cell without a picture gets -1 and goes before them.
      auto key = [&](TGridRow r) {
        TCellGraphic* g = grid.GetCellGraphic({ACol, r});
        if (!g) return -1;
        switch (g->CellType) {
          case ctImageList: return g->CellIndex;
          case ctBitmap:
          case ctIcon:
          case ctPicture:
          case ctFilePicture:
          case ctDataImage:
          case ctImages: return 0;
          default: return -1;
        }
      };
      res = Sign(key(ARow1) - key(ARow2));
      break;
    }
    case ssCheckBox: {
      bool c1 = false, c2 = false;
      grid.GetCellCheckState({ACol, ARow1}, c1);
      grid.GetCellCheckState({ACol, ARow2}, c2);
      // Unchecked goes before checked; both flags start as false.
      res = static_cast<int>(c1) - static_cast<int>(c2);
      break;
    }
    case ssUnicode: {
      // The decoded text in UTF-8 (plain texts already are).
      std::u16string w1 = DecodeWideCellText(s1), w2 = DecodeWideCellText(s2);
      res = Sign(AnsiCompareText(Utf16ToUtf8(w1), Utf16ToUtf8(w2)));
      break;
    }
  }
  // Handlers may return any number, but QuickSortRowRange tests for exactly 1, so a 5 left as it
  // is would count as not greater.
  res = Sign(res);
  // Overrides the style when just one of the texts is empty. Two blanks keep the result of the
  // style.
  if (FSortSettings->IgnoreBlanks() && s1.empty() != s2.empty()) {
    const bool last = FSortSettings->BlankPos() == blLast;
    res = s1.empty() ? (last ? 1 : -1) : (last ? -1 : 1);
    // The callers negate the result when sorting downwards, so it is negated here beforehand and
    // blanks keep their end. With blLast and an empty first text, 1 becomes -1 here and 1 again in
    // the caller.
    if (Descending) res = -res;
  }
  return res;
}

int TGridSorting::CompareRows(TGridCol ACol, TGridRow ARow1, TGridRow ARow2) {
  // Passed on for the blank cells only. The result itself stays ascending, and QuickSortRows
  // applies the direction.
  const bool desc = FSortSettings->Direction() == sdDescending;
  const TGridCol last = TGridCol::OfGrid(Grid().ColCount() - 1);
  int res = CompareRowCells(ACol, ARow1, ARow2, desc);
  // A full sort settles ties by the columns to the right, up to the last one; columns left of the
  // sort column are not consulted.
  while (res == 0 && FSortSettings->Full() && ACol < last) {
    ++ACol;
    res = CompareRowCells(ACol, ARow1, ARow2, desc);
  }
  return res;
}

int TGridSorting::CompareRowsIndexed(int AIndex, int ARow1, int ARow2) {
  const int n = FSortIndexes->Count();
  int res = 0;
  for (int i = AIndex; i < n; ++i) {
    const bool asc = FSortIndexes->Ascending(i);
    res = CompareRowCells(TGridCol::OfGrid(FSortIndexes->GetSortColumn(i)), TGridRow::OfGrid(ARow1),
                          TGridRow::OfGrid(ARow2), !asc);
    // Each index has its own direction, so the turning happens here and QuickSortRowsIndexed uses
    // the result as it is.
    if (!asc) res = -res;
    // Without Full the first index alone decides, even on a tie.
    if (res != 0 || !FSortSettings->Full()) break;
  }
  return res;
}

// ---------------------------------------------------------------------------
// Row exchange and the quicksort

void TGridSorting::ResetUnsortedOrder() {
  // Entry r holds the place that the row now at r had before sorting. Filling it with r itself
  // makes the current order the one UnSort returns to.
  FUnsortedRows->Clear();
  for (int r = 0; r < Grid().RowCount(); ++r) FUnsortedRows->InsertValue(r, r);
}

void TGridSorting::SwapSortRows(int ARow1, int ARow2) {
  if (ARow1 == ARow2) return;
  TPlusStringGrid& grid = Grid();
  // Every exchange is recorded, also in a single-column sort, because UnSort finds its way back
  // through this list. Rows beyond its end, such as the scratch rows, are not tracked.
  if (ARow1 < FUnsortedRows->Count() && ARow2 < FUnsortedRows->Count()) {
    int a = FUnsortedRows->GetItem(ARow1);
    FUnsortedRows->SetItem(ARow1, FUnsortedRows->GetItem(ARow2));
    FUnsortedRows->SetItem(ARow2, a);
  }
  // Cell properties store the row they belong to, so after an exchange that number has to be set
  // again in both rows.
  auto owners = [&grid](int ARow) {
    for (int c = 0; c < grid.ColCount(); ++c)
      if (auto* p = dynamic_cast<TCellProperties*>(grid.GetCellObject(c, ARow))) p->SetOwnerRow(ARow);
  };
  // Only the cells of the sort column move. Heights, selection, modified marks and the tracked row
  // belong to the whole row and stay where they are, hence the early return.
  if (FSortSettings->SingleColumn()) {
    const int c = FSortSettings->Column();
    // Kept aside, as the first SetCellObject overwrites it.
    TObject* o = grid.GetCellObject(c, ARow1);
    grid.ExchangeCellTexts(TKey(), CellOfGrid(c, ARow1), CellOfGrid(c, ARow2));
    grid.SetCellObject(c, ARow1, grid.GetCellObject(c, ARow2));
    grid.SetCellObject(c, ARow2, o);
    if (auto* p = dynamic_cast<TCellProperties*>(grid.GetCellObject(c, ARow1))) p->SetOwnerRow(ARow1);
    if (auto* p = dynamic_cast<TCellProperties*>(grid.GetCellObject(c, ARow2))) p->SetOwnerRow(ARow2);
    return;
  }
  grid.ExchangeRowCells(ARow1, ARow2);
  owners(ARow1);
  owners(ARow2);
  const int h1 = grid.RowHeights(ARow1), h2 = grid.RowHeights(ARow2);
  if (h1 != h2) {
    grid.SetRowHeights(ARow1, h2);
    grid.SetRowHeights(ARow2, h1);
  }
  if (grid.MouseActions()->DisjunctRowSelect() && grid.Navigation()->MoveRowOnSort()) {
    // The selection flags are kept by real row, so with hidden rows the display indexes have to be
    // converted first.
    const int r1 = grid.NumHiddenRows() ? grid.RealRowIndex(TGridRow::OfGrid(ARow1)).Index() : ARow1;
    const int r2 = grid.NumHiddenRows() ? grid.RealRowIndex(TGridRow::OfGrid(ARow2)).Index() : ARow2;
    grid.SwapRowSelectFlags(TKey(), r1, r2);
  }
  if (grid.ShowModified()->Enabled()) grid.SwapRowModified(TKey(), ARow1, ARow2);
  // Follows the row that was current before the sort through all exchanges; SortFrame makes it
  // current again at its end.
  if (FSortTrackedRow == ARow1) FSortTrackedRow = ARow2;
  else if (FSortTrackedRow == ARow2) FSortTrackedRow = ARow1;
}

// The pivot lives in a scratch row, so comparisons read it like any row;
// it shares the records of the row it was copied from.
void TGridSorting::CopySortPivot(int From) {
  TPlusStringGrid& grid = Grid();
  const int p = FSortPivotRow;
  // With this event the shown text can differ from the stored one, so the shown text is what the
  // pivot keeps.
  const bool displ = static_cast<bool>(grid.OnGetDisplText);
  for (int c = 0; c < grid.ColCount(); ++c) {
    grid.SetCellRaw(c, p, displ ? grid.GetCellText(c, From) : grid.GetCellRaw(c, From));
    // Shared and not copied, so the owner row of the record is left alone. SortFrame empties the
    // scratch rows before it drops them.
    grid.SetCellObject(c, p, grid.GetCellObject(c, From));
  }
}

// Rows From..To in the order of Compare (1 when the first row goes after the
// second). KeepEqual leaves two equal rows that meet where they are.
template <class TCompare>
void TGridSorting::QuickSortRowRange(int From, int To, const TCompare& Compare, bool KeepEqual) {
  // The smaller part recursively, the larger in the loop: the stack stays
  // logarithmic whatever the data.
  while (From < To) {
    // A copy is needed because the exchanges below may move the middle row itself. The larger
    // index sum of a range only picks its middle; any row of the range would do as pivot.
    CopySortPivot((From + To) / 2);
    const int p = FSortPivotRow;
    int i = From, j = To;
    do {
      while (Compare(p, i) == 1 && i < To) ++i;
      while (Compare(j, p) == 1 && j > From) --j;
      if (i <= j) {
        // Both scans also stop at rows equal to the pivot, so equal rows can meet here. KeepEqual
        // saves exchanging them, which does not make the sort stable: rows can still pass each
        // other when swapped with others.
        if (i != j && !(KeepEqual && Compare(i, j) == 0)) SwapSortRows(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    // With rows 1 to 100 split at j = 30 and i = 31, the left part (29) is smaller than the right
    // (69): rows 1 to 30 are sorted recursively and the loop goes on with 31 to 100. The recursion
    // may overwrite the pivot row, as this pass no longer needs it.
    if (j - From < To - i) {
      if (From < j) QuickSortRowRange(From, j, Compare, KeepEqual);
      From = i;
    } else {
      if (i < To) QuickSortRowRange(i, To, Compare, KeepEqual);
      To = j;
    }
  }
}

void TGridSorting::QuickSortRows(int ACol, int From, int To) {
  // CompareRows answers in ascending order, so the factor -1 turns it for a descending sort.
  const int dir = FSortSettings->Direction() == sdAscending ? 1 : -1;
  QuickSortRowRange(
      From, To,
      [&](int a, int b) { return dir * CompareRows(TGridCol::OfGrid(ACol), TGridRow::OfGrid(a), TGridRow::OfGrid(b)); },
      true);
}

void TGridSorting::QuickSortRowsIndexed(int From, int To) {
  // No factor for the direction, as CompareRowsIndexed has applied that of each index.
  QuickSortRowRange(
      From, To, [&](int a, int b) { return CompareRowsIndexed(0, a, b); }, false);
}

// ---------------------------------------------------------------------------
// The sort frame

namespace {
enum { skColumn, skIndexed, skGroup, skGroupIndexed };
}

void TGridSorting::SortFrame(int Kind) {
  // Event handlers run during the comparisons; a sort started from one of them ends here at once.
  if (FSorting) return;
  TPlusStringGrid& grid = Grid();
  // No column to sort on (-1 after an undone sort): nothing moves.
  const int col = FSortSettings->Column();
  if ((Kind == skColumn || Kind == skGroup) && (col < 0 || col >= grid.ColCount())) return;
  // When rows were added or removed since the order was recorded, it no longer fits, and the
  // current order becomes the one to return to.
  if (FUnsortedRows->Count() != grid.RowCount()) ResetUnsortedOrder();
  // Whole rows are exchanged, column 0 included. To keep that column in place its texts and
  // objects are saved here and written back after the sort.
  const bool keepCol0 = FSortSettings->NormalCellsOnly() && grid.FixedCols() > 0;
  const int oldRows = grid.RowCount();
  std::vector<std::pair<std::string, TObject*>> col0;
  if (keepCol0)
    for (int r = 0; r < oldRows; ++r) col0.emplace_back(grid.GetCellRaw(0, r), grid.GetCellObject(0, r));

  FSorting = true;
  grid.BeginUpdate();
  const int oldDispl = grid.DisplRowCount();
  const int oldCurrent = grid.Row();
  const bool moveRow = grid.Navigation()->MoveRowOnSort();
  // Three scratch rows are added below the real ones. With 10 rows they are 10 to 12: the current
  // row is parked at 10 and the pivot lives in 11. The displayed row count is put back to its old
  // value straight after.
  grid.TCustomGrid::SetRowCount(oldRows + 3);
  grid.SetDisplRowCount(oldDispl);
  FSortPivotRow = oldRows + 1;
  FSortTrackedRow = oldCurrent;
  if (moveRow) grid.SetRow(oldRows);

  // The scratch rows go before the current row is reported; column 0 comes
  // back and the lock drops after it, also when a handler raised.
  bool rowsBack = false;
  auto restoreRows = [&, this] {
    // Called on the normal way out and again by the scope below; the flag makes the second call do
    // nothing.
    if (rowsBack) return;
    rowsBack = true;
    for (int r = oldRows; r < oldRows + 3 && r < grid.RowCount(); ++r)
      for (int c = 0; c < grid.ColCount(); ++c) {
        // The objects still belong to real rows, so the references are dropped before the rows go.
        grid.SetCellObject(c, r, nullptr);
        grid.SetCellRaw(c, r, "");
      }
    grid.TCustomGrid::SetRowCount(oldRows);
    grid.SetDisplRowCount(oldDispl);
    FSortPivotRow = -1;
    if (moveRow) {
      // The current row goes to wherever its old content was moved.
      if (FSortTrackedRow >= 0 && FSortTrackedRow < oldRows) grid.SetRow(FSortTrackedRow);
      grid.ForgetReportedRow(TKey());
    } else if (grid.Row() != oldCurrent && oldCurrent < oldRows) {
      // Without MoveRowOnSort the current row keeps its index, whatever content is there now.
      grid.SetRow(oldCurrent);
    }
  };
  // Declared after everything it uses, so it runs before those are destroyed. The update lock is
  // released last but for the repaint, when rows and column 0 are in place again.
  TSortScope scope{[&, this] {
    restoreRows();
    if (keepCol0)
      for (int r = 0; r < oldRows; ++r) {
        grid.SetCellRaw(0, r, col0[static_cast<size_t>(r)].first);
        grid.SetCellObject(0, r, col0[static_cast<size_t>(r)].second);
        // The exchanges gave these records other owner rows, so each gets the row it is back in.
        if (auto* p = dynamic_cast<TCellProperties*>(col0[static_cast<size_t>(r)].second)) p->SetOwnerRow(r);
      }
    FSorting = false;
    grid.EndUpdate();
    grid.Invalidate();
  }};

  // Fixed rows and footers take no part: 12 rows with 1 fixed and 1 footer row sort rows 1 to 10.
  const int first = grid.FixedRows(), last = oldRows - grid.FixedFooters() - 1;
  switch (Kind) {
    case skColumn:
      if (first < last) QuickSortRows(FSortSettings->Column(), first, last);
      break;
    case skIndexed:
      if (first < last) QuickSortRowsIndexed(first, last);
      break;
    case skGroup:
    case skGroupIndexed:
      for (int r = first; r <= last; ++r) {
        // Each node whose state flag is not set has the rows under it sorted on their own.
        if (!grid.IsNode(r) || grid.GetNodeState(r)) continue;
        const int span = grid.GetNodeSpan(r);
        // The span includes the node row, so with 2 there is a single row below and nothing to
        // order.
        if (span <= 2) continue;
        // The node row itself stays put: a node at row 5 with span 4 sorts rows 6 to 8.
        const int to = std::min(r + span - 1, last);
        if (Kind == skGroup) QuickSortRows(FSortSettings->Column(), r + 1, to);
        else QuickSortRowsIndexed(r + 1, to);
      }
      break;
  }
  restoreRows();
  // Gets the old current row and the place its content moved to. The scope is still open, so the
  // grid is still locked and a sort started by the handler returns at once.
  if (Kind == skColumn && !moveRow && grid.OnRowUpdate) grid.OnRowUpdate(&grid, oldCurrent, FSortTrackedRow);
}

void TGridSorting::QSort() {
  // Drops the indexes of an earlier indexed sort, so that IsSortColumn then answers for the Column
  // setting alone.
  FSortIndexes->Clear();
  SortFrame(skColumn);
}

void TGridSorting::QSortIndexed() {
  // Raised before the grid is touched, so nothing has to be restored.
  if (FSortIndexes->Count() == 0) throw EPlusGridError("No indexes specified for indexed sort");
  SortFrame(skIndexed);
}

void TGridSorting::QSortGroup() { SortFrame(skGroup); }

void TGridSorting::QSortGroupIndexed() {
  if (FSortIndexes->Count() == 0) throw EPlusGridError("No indexes specified for indexed sort");
  SortFrame(skGroupIndexed);
}

void TGridSorting::UnSort() {
  if (FSorting) return;
  TPlusStringGrid& grid = Grid();
  const int n = grid.RowCount();
  // The recorded order fits only a grid with the same number of rows; otherwise nothing moves.
  if (FUnsortedRows->Count() != n) return;
  // Only a true permutation can be put back.
  std::vector<char> seen(static_cast<size_t>(n), 0);
  // The loop at the end follows these entries and would not finish on a duplicate. SwapSortRows
  // updates the list with each exchange: from 2, 0, 1 the exchange of rows 0 and 2 gives 1, 0, 2,
  // and that of rows 0 and 1 gives 0, 1, 2.
  for (int k = 0; k < n; ++k) {
    int v = FUnsortedRows->GetItem(k);
    if (v < 0 || v >= n || seen[static_cast<size_t>(v)]) return;
    seen[static_cast<size_t>(v)] = 1;
  }
  const bool keepCol0 = FSortSettings->NormalCellsOnly() && grid.FixedCols() > 0;
  std::vector<std::pair<std::string, TObject*>> col0;
  if (keepCol0)
    for (int r = 0; r < n; ++r) col0.emplace_back(grid.GetCellRaw(0, r), grid.GetCellObject(0, r));
  FSorting = true;
  grid.BeginUpdate();
  FSortTrackedRow = grid.Row();
  TSortScope scope{[&, this] {
    if (keepCol0)
      for (int r = 0; r < n; ++r) {
        grid.SetCellRaw(0, r, col0[static_cast<size_t>(r)].first);
        grid.SetCellObject(0, r, col0[static_cast<size_t>(r)].second);
        if (auto* p = dynamic_cast<TCellProperties*>(col0[static_cast<size_t>(r)].second)) p->SetOwnerRow(r);
      }
    FSorting = false;
    grid.EndUpdate();
    grid.Invalidate();
  }};
  // Each exchange puts one row at its place for good: at most n - 1 of them.
  for (int k = 0; k < n; ++k)
    while (FUnsortedRows->GetItem(k) != k) SwapSortRows(k, FUnsortedRows->GetItem(k));
}

// ---------------------------------------------------------------------------
// Header click

void TGridSorting::SortColumnClick(int ACol, TShiftState Shift) {
  TPlusStringGrid& grid = Grid();
  bool doSort = true;
  // The handler can refuse the sort. Then only the header cell is painted again and settings and
  // indexes stay as they were.
  if (grid.OnCanSort) grid.OnCanSort(&grid, ACol, doSort);
  if (!doSort) {
    grid.RepaintCell(CellOfGrid(ACol, FSortSettings->Row()));
    return;
  }
  if (FUnsortedRows->Count() != grid.RowCount()) ResetUnsortedOrder();
  const bool merge = FSortSettings->AutoColumnMerge();
  // Merged cells cover several rows that the sort would pull apart, so all columns are split first
  // and the listed ones merged again at the end.
  if (merge)
    for (int c = 0; c < grid.ColCount(); ++c) SplitColumnCells(TGridCol::OfGrid(c));
  const int left = grid.LeftCol();
  TSortSettings* ss = FSortSettings.get();
  if (ss->IndexShow()) {
    const bool asc = ss->InitSortDirection() == sdAscending;
    // Shift adds the column as a further index or turns the one it has. A plain click turns the
    // column if it is the only index, and otherwise starts over with this column alone.
    if (Shift.Contains(ssShift)) {
      if (FSortIndexes->FindIndex(ACol) < 0) FSortIndexes->AddIndex(ACol, asc);
      else FSortIndexes->ToggleDirection(ACol);
    } else if (FSortIndexes->Count() == 1 && FSortIndexes->GetSortColumn(0) == ACol) {
      FSortIndexes->ToggleDirection(ACol);
    } else {
      FSortIndexes->Clear();
      FSortIndexes->AddIndex(ACol, asc);
    }
    if (grid.HasNodes()) QSortGroupIndexed();
    else QSortIndexed();
    // Column follows the first index, so code that reads the setting sees the leading sort column.
    ss->SetColumn(FSortIndexes->Count() ? FSortIndexes->GetSortColumn(0) : -1);
  } else {
    bool undo = false;
    if (ACol == ss->Column()) {
      // Worked out before the direction is turned. With an ascending initial direction and
      // UndoSort, the first click sorts up, the second down, and the third finds the direction
      // changed and restores the unsorted order.
      undo = ss->Direction() != ss->InitSortDirection() && ss->UndoSort();
      ss->SetDirection(ss->Direction() == sdAscending ? sdDescending : sdAscending);
    } else {
      ss->SetColumn(ACol);
      ss->SetDirection(ss->InitSortDirection());
    }
    // Comes before the undo test: a grid with nodes is sorted within its groups and is not put
    // back in the old order.
    if (grid.HasNodes()) {
      QSortGroup();
    } else if (undo) {
      UnSort();
      // No column counts as sorted now, so the next click on any column starts with the initial
      // direction.
      ss->SetColumn(-1);
    } else {
      QSort();
    }
  }
  // Puts back the horizontal position from before the sort, held at the last possible left column.
  grid.SetLeftCol(std::min(left, std::max(grid.FixedCols(), grid.MaxLeftCol())));
  if (merge) {
    // The order of the list matters: the first column merges all equal neighbours, and each later
    // one only inside areas that other columns have already merged.
    TIntList* merged = grid.MergedColumns();
    for (int i = 0; i < merged->Count(); ++i) MergeColumnCells(TGridCol::OfGrid(merged->GetItem(i)), i == 0);
  }
  // After an undone sort the handler receives -1.
  if (grid.OnClickSort) grid.OnClickSort(&grid, ss->Column());
}

// A moved column takes its place in the sort state with it (real indexes).
void TGridSorting::FollowColumnMove(TGridOwnerPass, int From, int To) {
  TSortSettings* ss = FSortSettings.get();
  // With -1 there is no sort column that could follow the move.
  if (ss->Column() >= 0) ss->SetColumn(TCustomGrid::FollowMove(ss->Column(), From, To));
  if (ss->IndexShow())
    for (int i = 0; i < FSortIndexes->Count(); ++i) {
      const int v = FSortIndexes->GetItem(i);
      // The low 16 bits of an entry hold the column; the upper bits are kept as they are when the
      // new column is written back.
      const int col = v & 0xFFFF;
      FSortIndexes->SetItem(i, (v & ~0xFFFF) | TCustomGrid::FollowMove(col, From, To));
    }
}

// ---------------------------------------------------------------------------
// The sort indicator's cells

bool TGridSorting::IsSortColumn(int ACol) const {
  return ACol == FSortSettings->Column() || FSortIndexes->FindIndex(ACol) >= 0;
}

bool TGridSorting::SortIndicatorCell(TCellAt At) const {
  const TPlusStringGrid& grid = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TSortSettings* ss = FSortSettings.get();
  // Both fixed counts are asked from TCustomGrid explicitly. The indicator needs a fixed row to
  // stand in, and a fixed column shows it only with the FixedCols setting.
  return ss->Show() && ARow == ss->Row() && grid.RowCount() > 2 && IsSortColumn(ACol) &&
         grid.TCustomGrid::FixedRows() > 0 && (ACol >= grid.TCustomGrid::FixedCols() || ss->FixedCols());
}

bool TGridSorting::SortIndicatorShown(int ACol) const {
  // Without the numbered look only the first sort column shows its direction.
  return FSortIndexes->FindIndex(ACol) < 1 || FSortSettings->IndexShow();
}

// ---------------------------------------------------------------------------
// Splitting and merging runs of a column

void TGridSorting::SplitColumnCells(TGridCol Column) {
  TPlusStringGrid& grid = Grid();
  const int ACol = Column.Index();
  const int last = grid.RowCount() - grid.FixedFooters() - 1;
  // Starts at row 0, so merged header cells of the column are split as well, unlike in
  // MergeColumnCells, which begins below the fixed rows.
  int r = 0;
  while (r <= last) {
    if (grid.HasCellProperties(ACol, r) && grid.IsBaseCell(ACol, r) && grid.IsMergedCell(ACol, r)) {
      // Read before the split, which takes the merge away. The span counts the rows beyond the
      // base cell: a base at row 3 with span 2 covers rows 3 to 5, and the walk goes on at 6.
      const int span = grid.GetCellSpan(ACol, r).Y;
      grid.SplitCells(CellOfGrid(ACol, r));
      r += std::max(1, span + 1);
    } else {
      ++r;
    }
  }
}

void TGridSorting::MergeColumnCells(TGridCol Column, bool FirstColumn) {
  TPlusStringGrid& grid = Grid();
  const int ACol = Column.Index();
  // Fixed rows and footers are never merged.
  const int first = grid.FixedRows(), last = grid.RowCount() - grid.FixedFooters() - 1;
  // A row joins the run above when, in every other column where both lie in
  // vertical merges, they lie in the same one (and such a column exists).
  auto sameAreas = [&](int r) {
    bool any = false;
    for (int c = 0; c < grid.ColCount(); ++c) {
      if (c == ACol) continue;
      if (!grid.IsVertMerged(c, r) || !grid.IsVertMerged(c, r - 1)) continue;
      any = true;
      // With another column merged over rows 2 to 5 and 6 to 8, equal texts in rows 5 and 6 are
      // not joined, because the base cells differ.
      if (grid.GetBaseCell(c, r) != grid.GetBaseCell(c, r - 1)) return false;
    }
    return any;
  };
  int start = first;
  while (start <= last) {
    // Each further row is compared with the first text of the run. Empty texts are equal too and
    // form runs of their own.
    const std::string v = grid.GetCellText(ACol, start);
    int end = start;
    while (end + 1 <= last && grid.GetCellText(ACol, end + 1) == v && (FirstColumn || sameAreas(end + 1))) ++end;
    // A single row is left unmerged. The last argument is a number of rows: start 4 and end 6
    // merge 3.
    if (end > start) grid.MergeCells(CellOfGrid(ACol, start), 1, end - start + 1);
    start = end + 1;
  }
}
