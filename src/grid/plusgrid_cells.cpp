// Typed cell access, headers, disjunct selections, row marks and merging of
// equal cells in columns.
#include <algorithm>
#include <cmath>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

namespace {

// Takes an optional sign, then decimal digits, or hex digits after "$", "x" or "0x". Leading
// spaces are skipped, but a trailing space or other character fails the whole text, as does a
// prefix with no digit after it. The result is written only on success, so the caller's value
// survives a false return.
bool ParseWholeInt(const std::string& s, int& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Testing after each digit keeps v far from overflowing int64_t, however long the text is. The
    // bound is the full unsigned 32-bit range because hex may use the top bit; a decimal such as
    // 3000000000 passes here and fails the int range test below.
    if (v > int64_t(0xFFFFFFFF)) return false;
  }
  // Hex is read as a 32-bit pattern, so "$FFFFFFFF" gives -1. The sign is applied after that,
  // which makes "-$FFFFFFFF" come out as 1.
  if (base == 16) v = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// The whole text as a number with "." as the decimal point and an optional
// exponent; the locale plays no part.
bool ParseWholeFloat(const std::string& s, double& value) {
  // The separators are changed in a local copy, so the global settings that other conversions use
  // stay as they are.
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = '\0';
  return TryStrToFloat(s, value, fs);
}

// Shared by both float getters. The number is first cut out of the cell text by ExtractNumberText;
// nothing left, or a lone "-", counts as 0, and anything else that does not parse throws.
double FloatFromText(const std::string& Text) {
  std::string n = ExtractNumberText(Text);
  if (n.empty() || n == "-") return 0;
  double v = 0;
  if (!ParseWholeFloat(n, v)) throw EPlusGridError("Cell does not contain a float value");
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Typed access

void TPlusStringGrid::SetCellInt(TCellAt At, int Value) {
  SetCellText(At.Col.Index(), At.Row.Index(), std::to_string(Value));
}

// An empty cell and a lone "-" read as 0 and do not throw, so a caller can't tell them from a
// stored "0". Any other text must pass ParseWholeInt as a whole: "12 pcs" throws.
int TPlusStringGrid::GetCellInt(TCellAt At) {
  std::string s = GetCellText(At.Col.Index(), At.Row.Index());
  if (s.empty() || s == "-") return 0;
  int v = 0;
  if (!ParseWholeInt(s, v)) throw EPlusGridError("Cell does not contain integer value");
  return v;
}

// Only the formatted text is kept, so digits that FFloatFormat drops are gone when the value is
// read back.
void TPlusStringGrid::SetCellFloat(TCellAt At, double Value) {
  SetCellText(At.Col.Index(), At.Row.Index(), Format(FFloatFormat, {Value}));
}

double TPlusStringGrid::GetCellFloat(TCellAt At) { return FloatFromText(GetCellText(At.Col.Index(), At.Row.Index())); }

double TPlusStringGrid::GetCellFloatAll(TRealCellAt At) { return FloatFromText(GetAllCellText(At)); }

void TPlusStringGrid::SetCellDate(TCellAt At, TDateTime Value) {
  SetCellText(At.Col.Index(), At.Row.Index(), DateToStr(Value));
}

std::u16string TPlusStringGrid::GetWideCell(TCellAt At) {
  return DecodeWideCellText(GetCellText(At.Col.Index(), At.Row.Index()));
}

void TPlusStringGrid::SetWideCell(TCellAt At, const std::u16string& Value) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Stored in the cell itself, also when it is covered by a merged area.
  SetCellRaw(ACol, ARow, EncodeWideCellText(Value));
  // The raw store is followed by its own repaint, and by the last-row notice when a floating
  // footer shows that row.
  if (Parent()) RepaintCell(CellOfGrid(ACol, ARow));
  if (FloatingFooterRow() && ARow == RowCount() - 1) LastRowChanged();
}

bool TPlusStringGrid::IsWideTextCell(TCellAt At) {
  // The text as shown (a covered cell shows its base cell's).
  return GetCellTextKind(GetCellText(At.Col.Index(), At.Row.Index()), false) == ckUnicode;
}

// ---------------------------------------------------------------------------
// Current cell and ranges

void TPlusStringGrid::SetCurrentRow(int ARow) {
  SetRow(ARow);
  // The row is read back instead of trusting ARow, so the event reports where the grid really
  // ended up.
  int now = Row();
  if (now != FLastReportedRow && OnRowUpdate) {
    int old = FLastReportedRow;
    // Updated before the handler runs, so a handler that calls SetCurrentRow again compares with
    // the new row and does not get the same change twice.
    FLastReportedRow = now;
    OnRowUpdate(this, old, now);
  }
}

void TPlusStringGrid::SetSelection(const TGridRect& R) {
  // The base class makes the change; with FActiveCellShow on, row 0 and column 0 must follow, as
  // their look depends on the current cell.
  TCustomGrid::SetSelection(R);
  if (FActiveCellShow) {
    RepaintRow(0);
    RepaintCol(0);
  }
}

// This and the next five methods give the bounds of the working range. With FIncludeFixedCells it
// is the whole grid, otherwise the fixed cells on all four sides are left out: 10 columns with one
// fixed left and one fixed right give first 1, last 8 and a count of 8.
int TPlusStringGrid::GetFirstCol() const { return FIncludeFixedCells ? 0 : TCustomGrid::FixedCols(); }
int TPlusStringGrid::GetFirstRow() const { return FIncludeFixedCells ? 0 : TCustomGrid::FixedRows(); }
int TPlusStringGrid::GetLastCol() const {
  return FIncludeFixedCells ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
}
int TPlusStringGrid::GetLastRow() const { return FIncludeFixedCells ? RowCount() - 1 : RowCount() - FFixedFooters - 1; }
int TPlusStringGrid::GetColCountCovered() const {
  return FIncludeFixedCells ? ColCount() : ColCount() - TCustomGrid::FixedCols() - FFixedRightCols;
}
int TPlusStringGrid::GetRowCountCovered() const {
  return FIncludeFixedCells ? RowCount() : RowCount() - TCustomGrid::FixedRows() - FFixedFooters;
}

// ---------------------------------------------------------------------------
// Headers

void TPlusStringGrid::SetColumnHeaders(TStringList* v) {
  // Assigning the list to itself is ignored along with null.
  if (!v || v == FColumnHeaders.get()) return;
  auto keep = FColumnHeaders->OnChange;
  // The change handler is off during Assign, so that the headers are written once, by the call at
  // the end.
  FColumnHeaders->OnChange = nullptr;
  FColumnHeaders->Assign(*v);
  FColumnHeaders->OnChange = keep;
  // Row 0 is blanked first, since a shorter list writes fewer cells and the old texts would stay
  // in the columns past its end.
  if (TCustomGrid::FixedRows() > 0)
    for (int c = 0; c < ColCount(); ++c) SetCellText(c, 0, "");
  WriteColumnHeaders();
}

void TPlusStringGrid::SetRowHeaders(TStringList* v) {
  if (!v || v == FRowHeaders.get()) return;
  auto keep = FRowHeaders->OnChange;
  FRowHeaders->OnChange = nullptr;
  FRowHeaders->Assign(*v);
  FRowHeaders->OnChange = keep;
  // Only at design time is column 0 blanked; at run time rows past the end of the list keep their
  // text.
  if (Designing() && TCustomGrid::FixedCols() > 0)
    for (int r = 0; r < RowCount(); ++r) SetCellText(0, r, "");
  WriteRowHeaders();
}

void TPlusStringGrid::WriteColumnHeaders() {
  if (TCustomGrid::FixedRows() <= 0) return;
  // Surplus list entries are ignored, and columns beyond the list are left untouched.
  int n = std::min(FColumnHeaders->Count(), GetAllColCount());
  for (int i = 0; i < n; ++i) SetCellText(i, 0, UnescapeNewlines(FColumnHeaders->Strings(i)));
}

void TPlusStringGrid::WriteRowHeaders() {
  if (TCustomGrid::FixedCols() <= 0) return;
  int n = std::min(FRowHeaders->Count(), RowCount());
  for (int i = 0; i < n; ++i) SetCellText(0, i, UnescapeNewlines(FRowHeaders->Strings(i)));
}

// ---------------------------------------------------------------------------
// Disjunct selections and row marks

void TPlusStringGrid::CheckRealRow(int ARealRow) const {
  // Hidden rows count too, because a real row number runs over shown and hidden rows: with 10 rows
  // shown and 3 hidden, 12 is the last valid one.
  if (ARealRow < 0 || ARealRow >= RowCount() + NumHiddenRows()) throw EPlusGridError("Invalid row accessed");
}

// With disjunct selection the answer comes from the row's flag, and the flag list grows on demand,
// so a row never marked reads as false. Otherwise it is the span of the normal selection, whose
// ends may be in either order.
bool TPlusStringGrid::GetRowSelect(int ARealRow) {
  CheckRealRow(ARealRow);
  if (FMouseActions->DisjunctRowSelect()) {
    if (static_cast<int>(FRowSelectFlags.size()) <= ARealRow)
      FRowSelectFlags.resize(static_cast<size_t>(ARealRow + 1), false);
    return FRowSelectFlags[static_cast<size_t>(ARealRow)];
  }
  TGridRect s = Selection();
  return ARealRow >= std::min(s.Top, s.Bottom) && ARealRow <= std::max(s.Top, s.Bottom);
}

// Keeps two records in step: the flag per row, and FSelectedRows, which lists the rows in the
// order they were selected. The first event can veto the change, and then neither record moves;
// the second one follows each accepted call, even if the state was already so.
void TPlusStringGrid::SetRowSelect(int ARealRow, bool Value) {
  CheckRealRow(ARealRow);
  bool allow = true;
  if (OnRowDisjunctSelect) OnRowDisjunctSelect(this, ARealRow, Value, allow);
  if (!allow) return;
  if (static_cast<int>(FRowSelectFlags.size()) <= ARealRow)
    FRowSelectFlags.resize(static_cast<size_t>(ARealRow + 1), false);
  bool was = FRowSelectFlags[static_cast<size_t>(ARealRow)];
  if (Value) {
    if (!was) RepaintRow(DisplRowNumber(ARealRow));
    FRowSelectFlags[static_cast<size_t>(ARealRow)] = true;
    // Selecting a row twice must not list it twice.
    if (std::find(FSelectedRows.begin(), FSelectedRows.end(), ARealRow) == FSelectedRows.end())
      FSelectedRows.push_back(ARealRow);
  } else {
    if (was) RepaintRow(DisplRowNumber(ARealRow));
    FRowSelectFlags[static_cast<size_t>(ARealRow)] = false;
    FSelectedRows.erase(std::remove(FSelectedRows.begin(), FSelectedRows.end(), ARealRow), FSelectedRows.end());
  }
  if (OnRowDisjunctSelected) OnRowDisjunctSelected(this, ARealRow);
}

bool TPlusStringGrid::GetColSelect(int ACol) {
  if (ACol < 0 || ACol >= ColCount()) throw EPlusGridError("Invalid column accessed");
  if (static_cast<int>(FColSelectFlags.size()) <= ACol) FColSelectFlags.resize(static_cast<size_t>(ACol + 1), false);
  return FColSelectFlags[static_cast<size_t>(ACol)];
}

void TPlusStringGrid::SetColSelect(int ACol, bool Value) {
  if (ACol < 0 || ACol >= ColCount()) throw EPlusGridError("Invalid column accessed");
  if (static_cast<int>(FColSelectFlags.size()) <= ACol) FColSelectFlags.resize(static_cast<size_t>(ACol + 1), false);
  // Nothing to repaint when the flag already has this value.
  if (FColSelectFlags[static_cast<size_t>(ACol)] == Value) return;
  FColSelectFlags[static_cast<size_t>(ACol)] = Value;
  RepaintCol(ACol);
}

void TPlusStringGrid::ClearRowSelect() {
  // The repaint has to come before the flags are wiped, as they alone tell which rows looked
  // selected.
  for (size_t r = 0; r < FRowSelectFlags.size(); ++r)
    if (FRowSelectFlags[r]) RepaintRow(DisplRowNumber(static_cast<int>(r)));
  FRowSelectFlags.assign(FRowSelectFlags.size(), false);
  FSelectedRows.clear();
}

void TPlusStringGrid::ClearColSelect() {
  // The flag list can be longer than the present column count, so columns that no longer exist are
  // skipped.
  for (size_t c = 0; c < FColSelectFlags.size(); ++c)
    if (FColSelectFlags[c] && static_cast<int>(c) < ColCount()) RepaintCol(static_cast<int>(c));
  FColSelectFlags.assign(FColSelectFlags.size(), false);
}

// Copies the normal selection into the row flags. With All, rows outside it are cleared; without,
// they keep their flags and the selection is added. For a selection dragged from row 4 up to row
// 2, rows 2 to 4 are set, and All also clears row 1 and row 5.
void TPlusStringGrid::SelectToRowSelect(bool All) {
  TGridRect s = Selection();
  int top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
  for (int r = TCustomGrid::FixedRows(); r < RowCount(); ++r) {
    bool inside = r >= top && r <= bottom;
    if (!All && !inside) continue;
    // With persistent selection the flag is filed under the real row number, otherwise under the
    // displayed one.
    int idx = FMouseActions->RowSelectPersistent() ? RealRowNumber(r) : r;
    if (static_cast<int>(FRowSelectFlags.size()) <= idx) FRowSelectFlags.resize(static_cast<size_t>(idx + 1), false);
    FRowSelectFlags[static_cast<size_t>(idx)] = inside;
  }
}

void TPlusStringGrid::SelectToColSelect(bool All) {
  TGridRect s = Selection();
  int left = std::min(s.Left, s.Right), right = std::max(s.Left, s.Right);
  for (int c = TCustomGrid::FixedCols(); c < ColCount(); ++c) {
    bool inside = c >= left && c <= right;
    if (!All && !inside) continue;
    if (static_cast<int>(FColSelectFlags.size()) <= c) FColSelectFlags.resize(static_cast<size_t>(c + 1), false);
    FColSelectFlags[static_cast<size_t>(c)] = inside;
  }
}

// Counts the set flags, or the height of the normal selection: from row 4 up to row 2 gives 3.
int TPlusStringGrid::RowSelectCount() {
  if (FMouseActions->DisjunctRowSelect())
    return static_cast<int>(std::count(FRowSelectFlags.begin(), FRowSelectFlags.end(), true));
  TGridRect s = Selection();
  return std::abs(s.Bottom - s.Top) + 1;
}

// No row has number -1, so the next SetCurrentRow reports its row even if it is the one reported
// last.
void TPlusStringGrid::ForgetReportedRow(TGridSortingKey) { FLastReportedRow = -1; }

void TPlusStringGrid::ExchangeCellTexts(TGridSortingKey, TCellAt A, TCellAt B) {
  TStringGrid::ExchangeCellTexts(A.Col.Index(), A.Row.Index(), B.Col.Index(), B.Row.Index());
}

void TPlusStringGrid::SwapRowSelectFlags(TGridSortingKey, int ARealRow1, int ARealRow2) {
  const int need = std::max(ARealRow1, ARealRow2) + 1;
  // The list must be long enough before either element is taken: growing it later would invalidate
  // the references. The elements are packed bits, hence the swap of vector<bool> itself.
  if (static_cast<int>(FRowSelectFlags.size()) < need) FRowSelectFlags.resize(static_cast<size_t>(need), false);
  std::vector<bool>::swap(FRowSelectFlags[static_cast<size_t>(ARealRow1)],
                          FRowSelectFlags[static_cast<size_t>(ARealRow2)]);
}

void TPlusStringGrid::SwapRowModified(TGridSortingKey, int ARow1, int ARow2) {
  const int need = std::max(ARow1, ARow2) + 1;
  if (static_cast<int>(FRowModified.size()) < need) FRowModified.resize(static_cast<size_t>(need), false);
  std::vector<bool>::swap(FRowModified[static_cast<size_t>(ARow1)], FRowModified[static_cast<size_t>(ARow2)]);
}

// Rows outside the list, negative ones included, were never marked and read as unmodified.
bool TPlusStringGrid::GetRowModified(int ARow) const {
  return ARow >= 0 && ARow < static_cast<int>(FRowModified.size()) && FRowModified[static_cast<size_t>(ARow)];
}

void TPlusStringGrid::SetRowModified(int ARow, bool Value) {
  if (ARow < 0) return;
  if (static_cast<int>(FRowModified.size()) <= ARow) FRowModified.resize(static_cast<size_t>(ARow + 1), false);
  FRowModified[static_cast<size_t>(ARow)] = Value;
  RepaintCell(CellOfGrid(0, ARow));
}

// ---------------------------------------------------------------------------
// Repainting and mouse points

void TPlusStringGrid::RepaintCellHeaders(TCellAt A, TCellAt B) {
  const int fr = TCustomGrid::FixedRows(), fc = TCustomGrid::FixedCols();
  for (const TCellAt p : {A, B}) {
    // Each half checks only its own coordinate, so a point with -1 for the column still refreshes
    // its row header. Just the innermost fixed row and column are repainted.
    const int c = p.Col.Index(), r = p.Row.Index();
    if (fr > 0 && c >= 0 && c < ColCount()) RepaintCell(CellOfGrid(c, fr - 1));
    if (fc > 0 && r >= 0 && r < RowCount()) RepaintCell(CellOfGrid(fc - 1, r));
  }
}

void TPlusStringGrid::RepaintRect(const TGridRect& R) {
  TRect a = CellRect(R.Left, R.Top), b = CellRect(R.Right, R.Bottom);
  // If either corner cell has no rectangle, the whole grid is repainted instead of the single
  // cells.
  if (a.IsEmpty() || b.IsEmpty()) {
    Invalidate();
    return;
  }
  for (int r = R.Top; r <= R.Bottom; ++r)
    for (int c = R.Left; c <= R.Right; ++c) InvalidateCell(c, r);
}

// Indexes out of range are dropped here, so callers may pass a computed row unchecked.
void TPlusStringGrid::RepaintRow(int ARow) {
  if (ARow >= 0 && ARow < RowCount()) InvalidateRow(ARow);
}

void TPlusStringGrid::RepaintCol(int ACol) {
  if (ACol >= 0 && ACol < ColCount()) InvalidateCol(ACol);
}

void TPlusStringGrid::CellFromScreen(TPoint APoint, int& ACol, int& ARow) {
  TPoint p = ScreenToClient(APoint);
  MouseToCell(p.X, p.Y, ACol, ARow);
}

bool TPlusStringGrid::IsSizingEdge(int X, int Y) {
  int c = -1, r = -1;
  MouseToCell(X, Y, c, r);
  if (c < 0 || r < 0) return false;
  TRect m = GetMergedCellRect(c, r);
  TRect cr = CellRect(c, r);
  // The merged rectangle in client coordinates, from the cell's own place.
  TRect own = GetCellRect(c, r);
  // The merged rectangle and GetCellRect share one coordinate system, so the cell's offset between
  // that and the client area moves the whole merge. If the cell lies at 120 on screen and 20
  // there, a merge from 20 to 180 becomes 120 to 280.
  int dx = cr.Left - own.Left, dy = cr.Top - own.Top;
  m = TRect(m.Left + dx, m.Top + dy, m.Right + dx, m.Bottom + dy);
  // The first scrolling column is included because a point just right of the last fixed edge
  // already hits it; the row test below does the same.
  if (c <= TCustomGrid::FixedCols() && Options().Contains(goRowSizing))
    return std::abs(Y - m.Top) <= 3 || std::abs(Y - m.Bottom) <= 3;
  if (r <= TCustomGrid::FixedRows() && Options().Contains(goColSizing))
    return std::abs(X - m.Left) <= 3 || std::abs(X - m.Right) <= 3;
  return false;
}

// ---------------------------------------------------------------------------
// Merging equal cells of columns

void TPlusStringGrid::MergeColumns() {
  // Fixed footer rows never join a merge.
  int last = RowCount() - FFixedFooters - 1;
  // Old vertical merges are split in every column before any texts are compared: a covered cell
  // returns its base cell's text, so a stale merge would look like equal cells.
  for (int c = 0; c < ColCount(); ++c)
    for (int r = 0; r <= last - 1; ++r)
      if (IsBaseCell(c, r) && GetCellSpan(c, r).Y > 0) SplitCells(CellOfGrid(c, r));
  for (int i = 0; i < FMergedColumns->Count(); ++i) {
    int col = FMergedColumns->GetItem(i);
    if (col < 0 || col >= ColCount()) continue;
    int start = TCustomGrid::FixedRows();
    // Merges the run from start to endRow; a run of one row, or an empty one, is left alone.
    auto flush = [&](int endRow) {
      if (endRow > start) MergeCells(CellOfGrid(col, start), 1, endRow - start + 1);
    };
    // Each change of text closes a run. For rows 1 to 5 holding A, A, B, C, C, row 3 merges 1 to
    // 2, row 4 finds B alone, and the flush after the loop merges 4 to 5.
    for (int r = TCustomGrid::FixedRows() + 1; r <= last; ++r) {
      bool same = GetCellText(col, r) == GetCellText(col, r - 1);
      // Entries after the first in FMergedColumns must also pass this test for the two rows, so
      // the order of the list affects the result.
      if (same && i > 0) same = RowsShareMergedCells(r - 1, r);
      if (!same) {
        flush(r - 1);
        start = r;
      }
    }
    flush(last);
  }
}
