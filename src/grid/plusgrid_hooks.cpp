// Overridable hooks: selection changes, rows added and deleted by the
// keyboard, the texts of cells as written out and read in, the date picker's
// change and the texts of cell balloons.
#include <algorithm>

#include "grid/plusgrid.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/controls/rtftext.h"

namespace {

// Each cut leaves room for the three dots: 1021 + 3 = 1024 here, 97 + 3 = 100 for titles.
constexpr size_t kBalloonTextMax = 1024, kBalloonTextCut = 1021;
constexpr size_t kBalloonTitleMax = 100, kBalloonTitleCut = 97;

// Cuts by characters, never inside a UTF-8 sequence.
std::string CutText(const std::string& Text, size_t Max, size_t Cut) {
  std::vector<uint32_t> cps = Utf8CodePoints(Text);
  // A text of exactly Max characters stays whole. The loop below does not check its index, so Cut
  // must not exceed Max.
  if (cps.size() <= Max) return Text;
  std::string out;
  for (size_t i = 0; i < Cut; ++i) AppendUtf8(out, cps[i]);
  return out + "...";
}

// Strips tabs and line breaks only at the front, up to the first other character, which may be a
// space. Inner line breaks stay and inner tabs become spaces: "\r\n\tA\tB" gives "A B".
std::string BalloonBody(std::string Text) {
  size_t start = Text.find_first_not_of("\t\r\n");
  Text = start == std::string::npos ? std::string() : Text.substr(start);
  std::replace(Text.begin(), Text.end(), '\t', ' ');
  return CutText(Text, kBalloonTextMax, kBalloonTextCut);
}

}  // namespace

void TPlusStringGrid::SelectionChanged(int ALeft, int ATop, int ARight, int ABottom) {
  if (OnSelectionChanged) OnSelectionChanged(this, ALeft, ATop, ARight, ABottom);
}

void TPlusStringGrid::AutoInsertRow(int ARow) {
  // Without nodes the grid row is used as it is; the node calls take the real row. A negative
  // parent means a top-level row.
  if (!HasNodes()) InsertRows(ARow, 1, true);
  else if (GetParentNode(ARow) < 0) InsertRowAt(RealRowOf(ARow));
  else InsertChildRow(RealRowOf(ARow), 0);
  if (OnAutoInsertRow) OnAutoInsertRow(this, ARow);
}

void TPlusStringGrid::AutoDeleteRow(int ARow) {
  if (!HasNodes()) {
    const int normal = RowCount() - TCustomGrid::FixedRows() - FFixedFooters;
    // The last normal row is cleared instead of removed unless FFixedRowAlways allows a grid
    // without one. With 3 rows, 1 fixed and 1 footer, normal is 1.
    if (normal == 1 && !FFixedRowAlways) ClearRows(ARow, 1);
    else RemoveRows(ARow, 1);
  } else if (GetParentNode(ARow) < 0) {
    DeleteRowAt(RealRowOf(ARow));
  } else {
    DeleteChildRow(RealRowOf(ARow));
  }
  if (OnAutoDeleteRow) OnAutoDeleteRow(this, ARow);
}

std::string TPlusStringGrid::SaveCellText(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  std::string s = FSaveShownText ? GetFormattedCellText(At) : GetCellRaw(ACol, ARow);
  // A number the program shows as its user writes it leaves with the point.
  if (const TPoint b = GetBaseCell(ACol, ARow); CellNumber(b.X, b.Y)) s = ProgramNumberText(s);
  // An empty check box cell is written as the text for its state, so the state is not lost in the
  // output.
  if (s.empty() && GetCellType(At) == ctCheckBox) {
    bool state = false;
    GetCellCheckState(At, state);
    s = state ? GetCheckTrue(At) : GetCheckFalse(At);
  }
  // Passes true rather than FEnableHTML, so markup is stripped even where the grid does not render
  // it.
  if (!FSaveKeepHTML && GetCellTextKind(s, true) == ckHTML) s = HTMLToPlainText(s);
  // The handler comes last and sees the text after all conversions.
  if (OnSaveCell) OnSaveCell(this, ACol, ARow, s);
  return s;
}

void TPlusStringGrid::LoadCellText(TCellAt At, std::string Value) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Runs before the cell is written, so the handler sees the incoming text while the cell still
  // holds the old one.
  if (OnLoadCell) OnLoadCell(this, ACol, ARow, Value);
  SetCellRaw(ACol, ARow, std::move(Value));
}

void TPlusStringGrid::DateTimeChanged(TDateTime Value) {
  if (OnDateTimeChange) OnDateTimeChange(this, Col(), Row(), Value);
}

// Outside the cells the text is empty, but OnCellBalloon is still asked and may supply one.
void TPlusStringGrid::GetBalloonText(int ACol, int ARow, std::string& ATitle, std::string& AText, int& AIcon) {
  std::string text;
  if (ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount()) {
    text = GetCellText(ACol, ARow);
    switch (GetCellTextKind(text, FEnableHTML)) {
      case ckHTML: text = HTMLToPlainText(text); break;
      case ckRTF: text = RTFToPlainText(text); break;
      case ckUnicode: text = Utf16ToUtf8(DecodeWideCellText(text)); break;
      default: break;
    }
  }
  AText = BalloonBody(text);
  AIcon = 1;
  ATitle = " ";
  if (OnCellBalloon) {
    OnCellBalloon(this, ACol, ARow, ATitle, AText, AIcon);
    // The handler's text is held to the same length.
    AText = CutText(AText, kBalloonTextMax, kBalloonTextCut);
  }
  // Cut after the handler, so one cut covers both the default title and the handler's.
  ATitle = CutText(ATitle, kBalloonTitleMax, kBalloonTitleCut);
  FBalloonCell = TPoint{ACol, ARow};
}
