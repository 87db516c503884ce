// Copy, cut and paste: tab-separated text, the top-left cell's rich text and
// the cell stream; pasting text and filling series into a selection.
#include "grid/plusgrid_clipboard.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "grid/plusgrid.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/rtftext.h"
#include "platform/ui/exchange/clipboard.h"

namespace {

// A cell text with line breaks goes out as one field: its CRs dropped, in
// double quotes, as spreadsheets write a cell of several lines.
std::string CopiedField(std::string Text) {
  if (Text.find('\r') == std::string::npos) return Text;
  Text.erase(std::remove(Text.begin(), Text.end(), '\r'), Text.end());
  // The quotes matter most when a single row is copied: that text has no CR, so SplitPastedText
  // takes an LF as the end of a line, and only the leading quote keeps a cell such as "a LF b" in
  // one field.
  return "\"" + Text + "\"";
}

// A field holding a line feed is a cell of several lines: a leading quote
// goes, and a closing one when it is the first quote left and ends the
// field; line breaks that came as VT become CR LF.
std::string PastedField(std::string Field) {
  if (Field.find('\n') == std::string::npos) return Field;
  if (!Field.empty() && Field.front() == '"') Field.erase(0, 1);
  // Looks for the first quote left, not the last: a b" loses its closing quote, while a "b" c"
  // keeps all three, since the first one found does not end the field.
  const size_t q = Field.find('"');
  if (q != std::string::npos && q + 1 == Field.size()) Field.pop_back();
  std::string out;
  for (char c : Field) out += c == '\v' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Lines of TAB-separated fields. A line ends at CR (an LF right after it
// belongs to the break); an LF alone stays in its field. A text without any
// CR comes from a program that ends its lines with LF: there an LF ends the
// line too, except inside a field that starts with a quote, up to the quote
// that ends it (followed by TAB, LF or the end). A text ending in a line
// break has a last line of one empty field.
struct TPastedText {
  // Lines may differ in length; a line that was read holds at least one field, possibly empty.
  // Only an empty text gives no lines at all.
  std::vector<std::vector<std::string>> Lines;
  bool EndsWithBreak = false;
};

// Walks the text once, taking one field per turn of the loop and then looking at what stopped it:
// the end, a TAB or a line break. "a TAB b CR LF c" gives the lines {a, b} and {c}; with a further
// CR LF at the end a third line {""} follows and EndsWithBreak is set. PasteText and
// GetTextDimensions both rest on this split, so their counts agree on what a field is.
TPastedText SplitPastedText(const std::string& Text) {
  TPastedText out;
  if (Text.empty()) return out;
  // Decided once for the whole text: a single CR anywhere makes CR the line end and leaves lone
  // LFs inside their fields.
  const bool lfLines = Text.find('\r') == std::string::npos;
  const char lineEnd = lfLines ? '\n' : '\r';
  std::vector<std::string> line;
  const size_t n = Text.size();
  size_t i = 0;
  for (;;) {
    size_t j = i;
    if (lfLines && i < n && Text[i] == '"') {
      size_t q = i + 1;
      while (q < n && !(Text[q] == '"' && (q + 1 == n || Text[q + 1] == '\t' || Text[q + 1] == '\n'))) ++q;
      // Without a closing quote j stays at the start of the field, so the opening quote counts as
      // plain text and the field ends at the next TAB or LF.
      if (q < n) j = q + 1;
    }
    while (j < n && Text[j] != '\t' && Text[j] != lineEnd) ++j;
    line.push_back(PastedField(Text.substr(i, j - i)));
    i = j;
    // Tested after the field is stored, so a text ending in a TAB still gets its last, empty
    // field: "a TAB" is two fields.
    if (i >= n) {
      out.Lines.push_back(std::move(line));
      break;
    }
    if (Text[i] == '\t') {
      ++i;
      continue;
    }
    // A line break.
    if (Text[i] == '\r' && i + 1 < n && Text[i + 1] == '\n') ++i;
    ++i;
    out.Lines.push_back(std::move(line));
    line.clear();
    if (i >= n) {
      out.Lines.push_back({std::string()});
      out.EndsWithBreak = true;
      break;
    }
  }
  return out;
}

// True only if the whole text is one integer within the range of long long; empty text, trailing
// characters and overflow all fail. The plus sign is skipped by hand because from_chars does not
// accept one.
bool PlusgridClipboardParseInt(const std::string& s, long long& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && p == e && b != e;
}

// Reads with a point as decimal separator whatever the user's settings are, working on a copy so
// the global FormatSettings stays untouched. SmartFill writes its decimals with the same
// separator. Infinities and NaN are refused, as no series can be built on them.
bool ParseFloat(const std::string& s, double& v) {
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = '\0';
  return TryStrToFloat(s, v, fs) && std::isfinite(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Selection

TPlusStringGrid& TGridClipboard::Grid() { return static_cast<TPlusStringGrid&>(*this); }

// At is a display cell. Its column is turned into a real one only for the fixed-cell test, and
// fixed cells are not selected in any mode. Marked rows take precedence over marked columns, and
// the plain selection rectangle counts only when neither mode is on.
bool TGridClipboard::IsSelectedCell(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (ACol < 0 || ARow < 0 || g.IsFixedCell(CellOfGrid(g.RealColIndex(ACol), ARow))) return false;
  if (g.MouseActions()->DisjunctRowSelect()) {
    // With persistent row selection the marks are kept by real row, so the display row must be
    // translated first; otherwise they are kept by display row.
    const int idx = g.MouseActions()->RowSelectPersistent() ? g.RealRowIndex(TGridRow::OfGrid(ARow)).Index() : ARow;
    return g.RowMarked(TKey(), idx);
  }
  if (g.MouseActions()->DisjunctColSelect()) return g.ColMarked(TKey(), ACol);
  const TGridRect s = g.Selection();
  return ACol >= std::min(s.Left, s.Right) && ACol <= std::max(s.Left, s.Right) && ARow >= std::min(s.Top, s.Bottom) &&
         ARow <= std::max(s.Top, s.Bottom);
}

// Looks only at the top-left and bottom-right corners of the selection; a merge that crosses an
// edge elsewhere does not widen it.
void TGridClipboard::ExtendSelectionToMerges() {
  TPlusStringGrid& g = Grid();
  TGridRect s = g.Selection();
  if (g.IsMergedCell(s.Left, s.Top)) {
    const TPoint b = g.GetBaseCell(s.Left, s.Top);
    s.Left = std::min(s.Left, b.X);
    s.Top = std::min(s.Top, b.Y);
  }
  if (g.IsMergedCell(s.Right, s.Bottom)) {
    const TPoint b = g.GetBaseCell(s.Right, s.Bottom);
    const TPoint span = g.GetCellSpan(b.X, b.Y);
    // The span counts the cells beyond the base cell, so no 1 is taken off: base column 2 with a
    // span of 1 reaches to column 3.
    s.Right = std::max(s.Right, b.X + span.X);
    s.Bottom = std::max(s.Bottom, b.Y + span.Y);
  }
  g.SetSelection(s);
}

// X is the widest line in fields, Y the number of breaks. "a TAB b CR LF c CR LF" gives 2 and 2:
// the breaks after both lines count, while the empty last line adds nothing. An empty text gives 0
// and 0.
TPoint TGridClipboard::GetTextDimensions(const std::string& Text) {
  const TPastedText t = SplitPastedText(Text);
  int widest = 0, breaks = 0;
  for (size_t i = 0; i < t.Lines.size(); ++i) {
    widest = std::max(widest, static_cast<int>(t.Lines[i].size()));
    const bool empty = t.Lines[i].size() == 1 && t.Lines[i][0].empty();
    if (i + 1 < t.Lines.size() && !empty) ++breaks;
  }
  return TPoint{widest, breaks};
}

// ---------------------------------------------------------------------------
// Copy and cut

void TGridClipboard::CopyRangeToClipboard(const TGridRect& Rect, bool SelectedOnly) {
  TPlusStringGrid& g = Grid();
  TGridRect R = Rect;
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  R.Left = std::max(R.Left, 0);
  R.Top = std::max(R.Top, 0);
  R.Right = std::min(R.Right, g.ColCount() - 1);
  R.Bottom = std::min(R.Bottom, g.RowCount() - 1);
  // A range wholly outside the grid leaves here, before the copy origin, the last action or the
  // clipboard is touched.
  if (R.Left > R.Right || R.Top > R.Bottom) return;
  // Both values outlive the copy: later pastes hand them to AfterPaste, so it can tell where the
  // cells came from and whether they were copied or cut.
  FCopyOrigin = TPoint{R.Left, R.Top};
  FLastActionCopy = true;
  const bool disRow = g.MouseActions()->DisjunctRowSelect(), disCol = g.MouseActions()->DisjunctColSelect();
  const bool persistent = g.MouseActions()->RowSelectPersistent();
  auto rowSelected = [&](int r) {
    return g.RowMarked(TKey(), persistent ? g.RealRowIndex(TGridRow::OfGrid(r)).Index() : r);
  };
  auto colSelected = [&](int c) { return g.ColMarked(TKey(), c); };

  // The progress calls come in three phases: 0 at the start, 1 with the row for a row that is
  // copied, 2 at the end.
  g.NotifyProgress(0, -1);
  std::string text;
  for (int r = R.Top; r <= R.Bottom; ++r) {
    // With both disjunct modes on, rows are not filtered here and the marked columns alone decide.
    if (SelectedOnly && disRow && !disCol && !rowSelected(r)) continue;
    g.NotifyProgress(1, r);
    // A flag rather than a comparison with R.Left, because skipped columns would otherwise leave a
    // TAB before the first field copied.
    bool first = true;
    for (int c = R.Left; c <= R.Right; ++c) {
      if (SelectedOnly && disCol && !colSelected(c)) continue;
      const std::string saved = g.SaveCellText(CellOfGrid(c, r));
      std::string s = CopiedField(saved);
      // Pasted again on any desktop, the program's number reads one way.
      if (const TPoint b = g.GetBaseCell(c, r); g.CellNumber(b.X, b.Y)) s = CopiedNumberText(s);
      // Both conversions start from the saved text, not from s, and replace what was prepared
      // above. An end tag is what marks a text as HTML here, and "{\" is what marks it as RTF.
      if (!g.Navigation()->CopyHTMLTagsToClipboard() && saved.find("</") != std::string::npos)
        s = HTMLToPlainText(saved);
      else if (saved.find("{\\") != std::string::npos) s = RTFToPlainText(saved);
      if (!first) text += '\t';
      first = false;
      text += s;
    }
    // The last row gets its break too, while a range of one row gets none. SmartFill counts on
    // this: three cells copied from one column come back from PasteText as 4 fields, three cells
    // from one row as 3.
    if (R.Bottom > R.Top) text += "\r\n";
  }
  g.NotifyProgress(2, -1);

  // The clipboard stays open over all the formats, so that they go out together. It must be closed
  // on the failing path as well, or other programs could not open it.
  Clipboard()->Open();
  try {
    Clipboard()->SetAsText(text);
    if (g.Navigation()->AllowRTFClipboard()) g.CopyRTFToClipboard(R.Left, R.Top);
    if (g.Navigation()->AllowFmtClipboard()) g.CopyCellsToClipboard(R);
  } catch (...) {
    Clipboard()->Close();
    throw;
  }
  Clipboard()->Close();
}

void TGridClipboard::CopySelectionToClipboard() {
  TPlusStringGrid& g = Grid();
  ExtendSelectionToMerges();
  // Marked rows or columns may lie far apart, so the range offered is the one from GetFirstCol and
  // GetFirstRow to GetLastCol and GetLastRow, and the marks pick from it.
  if (g.MouseActions()->DisjunctRowSelect() || g.MouseActions()->DisjunctColSelect()) {
    CopyRangeToClipboard(TGridRect{g.GetFirstCol(), g.GetFirstRow(), g.GetLastCol(), g.GetLastRow()}, true);
    return;
  }
  CopyRangeToClipboard(g.Selection(), false);
}

void TGridClipboard::CopyGridToClipboard() {
  TPlusStringGrid& g = Grid();
  CopyRangeToClipboard(TGridRect{g.GetFirstCol(), g.GetFirstRow(), g.GetLastCol(), g.GetLastRow()}, false);
}

void TGridClipboard::CutSelectionToClipboard() {
  TPlusStringGrid& g = Grid();
  TStringGrid::TUserText user(&g);
  CopySelectionToClipboard();
  // Must follow the copy, which sets the flag to true; the next paste then reports a cut to
  // AfterPaste.
  FLastActionCopy = false;
  if (g.MouseActions()->DisjunctRowSelect()) {
    g.ClearSelection();
  } else if (g.MouseActions()->DisjunctColSelect()) {
    g.ClearSelection();
  } else {
    const TGridRect s = g.Selection();
    const bool always = g.Navigation()->AllowClipboardAlways();
    const bool formats = g.Navigation()->AllowFmtClipboard();
    for (int r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
      for (int c = std::min(s.Left, s.Right); c <= std::max(s.Left, s.Right); ++c) {
        // The selection is in display columns, while the calls that test, empty and free the cell
        // take real ones.
        const int rc = g.RealColIndex(c);
        // A cell that may not be edited keeps its text, though it has already gone to the
        // clipboard.
        if (!always && !g.CanEditCell(CellOfGrid(rc, r))) continue;
        g.SetCellText(rc, r, "");
        // The formatting leaves with the text, and only where the text did.
        if (formats) g.FreeCellObject(rc, r);
      }
    g.CellsChanged(TRect(g.RealColIndex(std::min(s.Left, s.Right)), std::min(s.Top, s.Bottom),
                         g.RealColIndex(std::max(s.Left, s.Right)), std::max(s.Top, s.Bottom)));
  }
  if (g.NumHiddenColumns() > 0) g.Invalidate();
}

// ---------------------------------------------------------------------------
// Paste

void TGridClipboard::SetPastedCell(TCellAt At, const std::string& Value) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const int rc = g.RealColIndex(ACol);
  // Any text other than the check-true one unchecks the box, so a paste cannot leave foreign text
  // in a check-box cell.
  if (g.HasCheckBox(CellOfGrid(rc, ARow))) {
    g.SetCellCheckState(CellOfGrid(rc, ARow), Value == g.GetCheckTrue(CellOfGrid(rc, ARow)));
    return;
  }
  g.SetCellText(rc, ARow, Value);
  if (rc != ACol) g.RepaintCell(CellOfGrid(ACol, ARow));
}

// Takes the richest format that is both allowed and present: the cell stream, then rich text, then
// plain text. Only one is used; a rich text that the target cell refuses does not fall back to
// plain text.
int TGridClipboard::PasteFromClipboardAt(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // What a paste lands in the cells is the user's.
  TStringGrid::TUserText user(&g);
  TClipboard* cb = Clipboard();
  const TClipboardFormat rtf = RegisterClipboardFormat("Rich Text Format");
  if (g.Navigation()->AllowFmtClipboard() && cb->HasFormat(PlusGridCellsFormat())) {
    g.BeforePaste();
    const std::vector<uint8_t> bytes = cb->GetBuffer(PlusGridCellsFormat());
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    g.LoadCellsFromStream(TPoint{ACol, ARow}, m);
    // The size of the block is known only after loading; it gives both the target rectangle and
    // the count returned.
    const TPlusStringGrid::TStreamRead read = g.LastStreamRead(TKey());
    const TGridRect target{ACol, ARow, ACol + read.Cols - 1, ARow + read.Rows - 1};
    // FCopyOrigin describes this grid's own last copy, so it is passed on only when the stream
    // carries this grid's ID; for any other writer the origin is -1, -1.
    g.AfterPaste(read.Writer == g.StreamID() ? FCopyOrigin : TPoint{-1, -1}, target, FLastActionCopy);
    g.AfterStreamPaste();
    return read.Cols * read.Rows;
  }
  if (g.Navigation()->AllowRTFClipboard() && cb->HasFormat(rtf)) {
    const std::vector<uint8_t> bytes = cb->GetBuffer(rtf);
    // Cut at the first zero byte, since a clipboard block can be longer than the text it holds.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    if (ACol >= 0 && ARow >= 0 && ACol < g.ColCount() && ARow < g.RowCount() &&
        g.CanEditCell(CellOfGrid(g.RealColIndex(ACol), ARow)))
      SetPastedCell(At, std::string(bytes.begin(), end));
    return 0;
  }
  if (cb->HasFormat(CF_TEXT)) return PasteText(At, cb->AsText());
  return 0;
}

int TGridClipboard::PasteText(TCellAt At, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TStringGrid::TUserText user(&g);
  if (ACol < 0 || ARow < 0) return 0;
  const bool always = g.Navigation()->AllowClipboardAlways();
  // Any one of the three is enough: an editable grid, AllowClipboardAlways or RangeSelectAndEdit.
  // The 0 returned tells OleDropText to take back the rows it inserted.
  if (!g.Options().Contains(goEditing) && !always && !g.MouseActions()->RangeSelectAndEdit()) return 0;
  const TPastedText t = SplitPastedText(Text);
  g.NotifyPasteProgress(0, ARow);
  // The grid grows once by what the text needs: the widest line and every
  // line with text, a floating footer staying last.
  const int lines = static_cast<int>(t.Lines.size()) - (t.EndsWithBreak ? 1 : 0);
  size_t widest = 0;
  for (const auto& l : t.Lines) widest = std::max(widest, l.size());
  // The sum is made in 64 bits and capped, so a large column plus a wide line cannot overflow int.
  if (g.Navigation()->AllowClipboardColGrow() &&
      static_cast<int64_t>(ACol) + static_cast<int64_t>(widest) > g.ColCount())
    g.SetColCount(
        static_cast<int>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(ACol) + static_cast<int64_t>(widest))));
  // With a floating footer the last row is no room for text. In a grid of 10 rows the limit is
  // then 9, and 4 lines pasted at row 7 need 7 + 4 - 9 = 2 more rows, inserted just above the
  // footer.
  const int limit = g.FloatingFooterRow() ? g.RowCount() - 1 : g.RowCount();
  if (g.Navigation()->AllowClipboardRowGrow() && lines > 0 && static_cast<int64_t>(ARow) + lines > limit) {
    // Capped so that the row count plus the added rows stays within int.
    const int add =
        static_cast<int>(std::min<int64_t>(INT32_MAX - g.RowCount(), static_cast<int64_t>(ARow) + lines - limit));
    if (g.FloatingFooterRow()) g.InsertRows(g.RowCount() - 1, add, true);
    else g.SetRowCount(g.RowCount() + add);
  }
  // count takes in refused fields, fields outside the grid and the empty one after a final break;
  // lastCol and lastRow follow only the cells accepted, starting from the anchor.
  int count = 0, row = ARow, lastCol = ACol, lastRow = ARow;
  for (size_t li = 0; li < t.Lines.size(); ++li) {
    const std::vector<std::string>& fields = t.Lines[li];
    // The empty field after a final break is counted but not written, or the cell below the pasted
    // block would be emptied.
    const bool finalEmpty = t.EndsWithBreak && li + 1 == t.Lines.size();
    int col = ACol;
    for (size_t fi = 0; fi < fields.size(); ++fi) {
      ++count;
      if (!finalEmpty && col < g.ColCount() && row < g.RowCount() &&
          (always || g.CanEditCell(CellOfGrid(g.RealColIndex(col), row)))) {
        std::string value = fields[fi];
        bool allow = true;
        // A text starting with "|\" is an encoded wide text: it is decoded for its own event and
        // encoded again afterwards, so a handler may change it. Other texts go to the plain event.
        if (value.rfind("|\\", 0) == 0) {
          std::u16string wide = DecodeWideCellText(value);
          if (g.OnClipboardBeforePasteWideCell) g.OnClipboardBeforePasteWideCell(&g, col, row, wide, allow);
          value = EncodeWideCellText(wide);
        } else if (g.OnClipboardBeforePasteCell) {
          g.OnClipboardBeforePasteCell(&g, col, row, value, allow);
        }
        if (allow) {
          SetPastedCell(CellOfGrid(col, row), value);
          lastCol = std::max(lastCol, col);
          lastRow = std::max(lastRow, row);
        }
      }
      ++col;
    }
    g.NotifyPasteProgress(1, row);
    ++row;
  }
  g.NotifyPasteProgress(2, -1);
  g.AfterPaste(FCopyOrigin, TGridRect{ACol, ARow, lastCol, lastRow}, FLastActionCopy);
  // Repaints and reports one rectangle from the anchor to the furthest cells accepted, in real
  // columns.
  g.CellsChanged(TRect(g.RealColIndex(ACol), ARow, g.RealColIndex(lastCol), lastRow));
  return count;
}

void TGridClipboard::PasteSelectionFromClipboard() {
  TPlusStringGrid& g = Grid();
  g.NotifyPasteProgress(0, -1);
  ExtendSelectionToMerges();
  TGridRect s = g.Selection();
  if (s.Left > s.Right) std::swap(s.Left, s.Right);
  if (s.Top > s.Bottom) std::swap(s.Top, s.Bottom);
  // With row selection the paste starts at the first column that is not fixed, wherever the
  // selection's left edge stands.
  const int left = g.Options().Contains(goRowSelect) ? g.TCustomGrid::FixedCols() : s.Left;
  const int n = PasteFromClipboardAt(CellOfGrid(left, s.Top));
  // s is the selection as it was before the paste, with its corners in order; n tells SmartFill
  // how much of it the paste has filled.
  if (g.Navigation()->AllowSmartClipboard()) SmartFill(s, n);
}

// N is the count returned by the paste. A single value is repeated over the selection; two or more
// along one row or column are continued as dates, integers, decimals or a repeated block, tried by
// the look of the first two cells. Those are read back from the grid, so the paste must come
// first.
void TGridClipboard::SmartFill(const TGridRect& Sel, int N) {
  TPlusStringGrid& g = Grid();
  TStringGrid::TUserText user(&g);
  const int rows = Sel.Bottom - Sel.Top + 1, cols = Sel.Right - Sel.Left + 1;
  const int total = rows * cols;
  // A copied column that fits exactly: three cells come with a final break as 4 fields, and a
  // selection of 3 cells has nothing left to fill.
  if (N == total + 1) return;
  const bool always = g.Navigation()->AllowClipboardAlways();
  auto editable = [&](int c, int r) { return always || g.CanEditCell(CellOfGrid(g.RealColIndex(c), r)); };
  auto paste = [&](int c, int r, const std::string& v) { SetPastedCell(CellOfGrid(c, r), v); };
  // Puts V into a cell unless the event refuses it.
  auto put = [&](int c, int r, std::string v) {
    bool allow = true;
    if (g.OnClipboardBeforePasteCell) g.OnClipboardBeforePasteCell(&g, c, r, v, allow);
    if (allow) paste(c, r, v);
  };
  g.BeforePaste();
  if (N == 1 && total > 1) {
    std::string v = g.GetCellText(Sel.Left, Sel.Top);
    bool state = false;
    // For a check box the value to repeat is the check text of its state, as SetPastedCell
    // compares against that text.
    if (g.HasCheckBox(CellOfGrid(g.RealColIndex(Sel.Left), Sel.Top)) &&
        g.GetCellCheckState(CellOfGrid(g.RealColIndex(Sel.Left), Sel.Top), state))
      v = state ? g.GetCheckTrue(CellOfGrid(Sel.Left, Sel.Top)) : g.GetCheckFalse(CellOfGrid(Sel.Left, Sel.Top));
    for (int c = Sel.Left; c <= Sel.Right; ++c)
      for (int r = Sel.Top; r <= Sel.Bottom; ++r) {
        // The first cell already holds the value and is not offered to the event again.
        if (c == Sel.Left && r == Sel.Top) continue;
        if (!editable(c, r)) continue;
        put(c, r, v);
        g.AfterPaste(FCopyOrigin, TGridRect{c, r, c, r}, FLastActionCopy);
      }
  }
  // Past this point the selection is one row or one column and at least two fields came in.
  if (N < 2 || (rows > 1 && cols > 1)) {
    g.AfterStreamPaste();
    g.AllCellsChanged();
    return;
  }
  const bool column = cols == 1;
  const std::string v1 = g.GetCellText(Sel.Left, Sel.Top);
  const std::string v2 = column ? g.GetCellText(Sel.Left, Sel.Top + 1) : g.GetCellText(Sel.Left + 1, Sel.Top);
  auto isDate = [](const std::string& s) {
    // A time separator is enough to make a text count as a date or time.
    return IsDateText(s) || s.find(FormatSettings.TimeSeparator) != std::string::npos;
  };
  // Every cell of the selection in order, column by column, top to bottom.
  auto each = [&](const std::function<bool(int c, int r, int k)>& fn) {
    // k also counts the cells that may not be edited, so the integer and decimal series keep their
    // pace across them: 1, 2, a locked cell, then 4.
    int k = 0;
    for (int c = Sel.Left; c <= Sel.Right; ++c)
      for (int r = Sel.Top; r <= Sel.Bottom; ++r, ++k)
        if (editable(c, r) && !fn(c, r, k)) return;
  };
  try {
    if (!isDate(v1) || !isDate(v2)) {
      const bool decimal = v1.find('.') != std::string::npos || v2.find('.') != std::string::npos;
      if (!decimal) {
        long long i1 = 0, i2 = 0;
        if (!PlusgridClipboardParseInt(v1, i1) || !PlusgridClipboardParseInt(v2, i2)) {
          // Not numbers: the pasted block repeats.
          if (column) {
            // N - 1 is the length of the block, as text copied from a column has one extra field
            // after its final break. With a, b pasted N is 3, so the third cell takes the first,
            // the fourth the second. Cells just filled serve as sources in turn, which is why the
            // order must run downwards.
            for (int r = Sel.Top + N - 1; r <= Sel.Bottom; ++r)
              if (r - (N - 1) >= Sel.Top && editable(Sel.Left, r))
                put(Sel.Left, r, g.GetCellText(Sel.Left, r - (N - 1)));
          } else {
            // A single row has no final break, so N itself is the length of the block here.
            for (int c = Sel.Left + N; c <= Sel.Right; ++c)
              if (editable(c, Sel.Top)) put(c, Sel.Top, g.GetCellText(c - N, Sel.Top));
          }
        } else {
          each([&](int c, int r, int k) {
            // Worked out from the first two values: 10 and 15 give 25 at k = 3. The 128-bit type
            // holds the step and the product even for values at the ends of the 64-bit range, so
            // the test below sees the true result.
            const __int128 v = static_cast<__int128>(i1) + static_cast<__int128>(k) * (static_cast<__int128>(i2) - i1);
            // A series that leaves the integers ends there.
            if (v > INT64_MAX || v < INT64_MIN) return false;
            const std::string text = std::to_string(static_cast<long long>(v));
            // The first cell is written without asking the event; the others, the second included,
            // go through it.
            if (c == Sel.Left && r == Sel.Top) paste(c, r, text);
            else put(c, r, text);
            return true;
          });
        }
      } else {
        double f1 = 0, f2 = 0;
        // If either text is no number, nothing is filled.
        if (ParseFloat(v1, f1) && ParseFloat(v2, f2)) {
          TFormatSettings fs = FormatSettings;
          fs.DecimalSeparator = '.';
          each([&](int c, int r, int k) {
            // Computed from f1 rather than from the previous cell, so rounding errors do not pile
            // up: 1.5 and 2.0 give 3.0 at k = 3.
            const double x = f1 + k * (f2 - f1);
            if (!std::isfinite(x)) return false;
            // The cells already pasted are rewritten too, which puts the whole series in the
            // grid's FloatFormat.
            const std::string v = Format(g.FloatFormat(), {x}, fs);
            if (c == Sel.Left && r == Sel.Top) paste(c, r, v);
            else put(c, r, v);
            return true;
          });
        }
      }
    } else {
      TDateTime d1 = 0, d2 = 0;
      if (TryStrToDateTime(v1, d1) && TryStrToDateTime(v2, d2)) {
        int y1, m1, day1, y2, m2, day2;
        DecodeDate(d1, y1, m1, day1);
        DecodeDate(d2, y2, m2, day2);
        // Only the first text decides whether the series is written as times or as dates.
        const bool timeOnly = v1.find(FormatSettings.DateSeparator) == std::string::npos;
        TDateTime d = d1;
        each([&](int c, int r, int k) {
          // The step is passed as separate year, month and day differences along with the plain
          // difference, so 15 January and 15 February differ by one month and no days, not just by
          // 31 days. It is applied to the previous date, not to d1.
          if (k > 0) d = StepDate(y2 - y1, m2 - m1, day2 - day1, d2 - d1, d);
          const std::string v = timeOnly ? TimeToStr(d) : DateToStr(d);
          if (c == Sel.Left && r == Sel.Top) paste(c, r, v);
          else put(c, r, v);
          return true;
        });
      }
    }
  } catch (const EConvertError&) {
    // A series that runs into a day the month lacks ends there.
  }
  // Reached by the series that ended early as well, so the cells written up to then are still
  // announced.
  g.AfterStreamPaste();
  g.AllCellsChanged();
}

// ---------------------------------------------------------------------------
// The grid's steps keyed to the part

bool TPlusStringGrid::RowMarked(TGridClipboard::TKey, int Index) const {
  // The flags may be fewer than the rows; an index beyond them, or a negative one, counts as not
  // marked.
  return Index >= 0 && Index < static_cast<int>(FRowSelectFlags.size()) && FRowSelectFlags[static_cast<size_t>(Index)];
}

bool TPlusStringGrid::ColMarked(TGridClipboard::TKey, int ACol) const {
  return ACol >= 0 && ACol < static_cast<int>(FColSelectFlags.size()) && FColSelectFlags[static_cast<size_t>(ACol)];
}
