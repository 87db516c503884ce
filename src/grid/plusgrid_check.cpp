// Cell graphics of the string grid: lookup, creation and removal, check
// boxes, radio groups, buttons and the placement of rotated text.
#include <cmath>
#include <cstdlib>

#include "grid/plusgrid.h"
#include "platform/rtl/mathutils.h"

namespace {

bool PlusgridCheckIsCheckKind(TCellType t) {
  return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox;
}

// Anything but centre and bottom falls to the top.
TCellVAlign CheckVAlign(TVAlignment v) {
  if (v == vtaCenter) return vaCenter;
  if (v == vtaBottom) return vaBottom;
  return vaTop;
}

}  // namespace

// Takes a real column. While HotmailRowSelect is on, column 0 yields one shared graphic, refilled
// on every call: use the result before asking for another row, and don't write to it to change the
// selection, as its CellBoolean is only a copy. Otherwise the cell's stored graphic is returned,
// or null.
TCellGraphic* TPlusStringGrid::GetCellGraphic(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (ACol < 0 || ARow < 0) return nullptr;
  if (ACol == 0 && FMouseActions->HotmailRowSelect()) {
    FRowCheckGraphic->CellType = ctRowCheckBox;
    FRowCheckGraphic->CellTransparent = FControlLook->ControlStyle() == csFlat;
    FRowCheckGraphic->CellBoolean = GetRowSelect(ARow);
    return FRowCheckGraphic.get();
  }
  if (!HasCellProperties(ACol, ARow)) return nullptr;
  return GetCellProperties(ACol, ARow)->CellGraphic();
}

// Follows the same choices as GetCellGraphic but leaves the shared graphic alone and does not call
// GetRowSelect, which throws for an invalid row.
TCellType TPlusStringGrid::GetCellType(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (ACol < 0 || ARow < 0) return ctEmpty;
  if (ACol == 0 && FMouseActions->HotmailRowSelect()) return ctRowCheckBox;
  if (!HasCellProperties(ACol, ARow)) return ctEmpty;
  TCellGraphic* g = GetCellProperties(ACol, ARow)->CellGraphic();
  return g ? g->CellType : ctEmpty;
}

// The new graphic is attached to the cell before the caller fills it in, so a caller that sets its
// type or state has to repaint afterwards, as AddCellCheckBox does.
TCellGraphic* TPlusStringGrid::CreateCellGraphic(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  auto* g = new TCellGraphic();
  SetCellGraphic(ACol, ARow, g);
  // ACol is a real column; with hidden columns it may show at another place, and that is the cell
  // to repaint.
  if (NumHiddenColumns() > 0) RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
  return g;
}

bool TPlusStringGrid::RemoveCellGraphic(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // The shared row check box is never stored, so only a stored graphic goes.
  if (!HasCellProperties(ACol, ARow) || !GetCellProperties(ACol, ARow)->CellGraphic()) return false;
  GetCellProperties(ACol, ARow)->SetCellGraphic(nullptr);
  RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
  return true;
}

bool TPlusStringGrid::RemoveCellGraphicOfType(TCellAt At, TCellType AType) {
  if (GetCellType(At) != AType) return false;
  return RemoveCellGraphic(At);
}

void TPlusStringGrid::AddCellCheckBox(TCellAt At, bool State, bool Data) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = CreateCellGraphic(At);
  g->SetCheckBox(State, Data, CheckVAlign(FVAlignment), haBeforeText, true);
  RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
}

// The state has three sources: the graphic's own flag, the cell text, or the row selection. State
// is left untouched when the result is false.
bool TPlusStringGrid::GetCellCheckState(TCellAt At, bool& State) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = GetCellGraphic(At);
  if (!g) return false;
  switch (g->CellType) {
    case ctCheckBox: State = g->CellBoolean; return true;
    case ctDataCheckBox:
    // Only an exact match with the true text is checked; an empty cell or any third value reads as
    // unchecked.
    case ctVirtCheckBox: State = GetCellText(ACol, ARow) == GetCheckTrue(At); return true;
    case ctRowCheckBox:
      if (ACol != 0) return false;
      State = GetRowSelect(ARow);
      return true;
    default: return false;
  }
}

// Writes to the same three places that GetCellCheckState reads. Unlike ToggleCheck, it adds no
// undo record itself and does not ask whether the cell can be edited.
bool TPlusStringGrid::SetCellCheckState(TCellAt At, bool State) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = GetCellGraphic(At);
  if (!g) return false;
  switch (g->CellType) {
    case ctCheckBox:
      g->CellBoolean = State;
      RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
      return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: SetCellText(ACol, ARow, State ? GetCheckTrue(At) : GetCheckFalse(At)); return true;
    case ctRowCheckBox:
      if (ACol != 0) return false;
      SetRowSelect(ARow, State);
      return true;
    default: return false;
  }
}

bool TPlusStringGrid::ToggleCheck(TCellAt At, bool CheckAllowed) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = GetCellGraphic(At);
  if (!g || !PlusgridCheckIsCheckKind(g->CellType)) return false;
  // CheckAllowed asks for the permission test, which CheckAlwaysActive overrides; without it the
  // box is toggled even in a cell that can't be edited.
  if (CheckAllowed && !FControlLook->CheckAlwaysActive() && !CanEditCell(At)) return false;
  const std::string on = GetCheckTrue(At), off = GetCheckFalse(At);
  std::string before, after;
  if (g->CellType == ctCheckBox) {
    // This kind keeps no text, so the true and false texts stand in for its state in the undo
    // record.
    before = g->CellBoolean ? on : off;
    g->CellBoolean = !g->CellBoolean;
    after = g->CellBoolean ? on : off;
  } else {
    before = GetCellText(ACol, ARow);
    // Any text other than the true text turns on: with "Y" and "N", an empty cell becomes "Y",
    // then "N".
    after = before != on ? on : off;
    SetCellText(ACol, ARow, after);
  }
  RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
  // The record holds what the cell showed before and after, whatever it held.
  if (UndoRedo()) UndoRedo()->AddChange(CellOfGrid(ACol, ARow), before, after);
  return true;
}

void TPlusStringGrid::CheckAll(int ACol) {
  // Cells without a check box are passed over, as SetCellCheckState just returns false for them.
  for (int r = TCustomGrid::FixedRows(); r < RowCount(); ++r) SetCellCheckState(CellOfGrid(ACol, r), true);
}

void TPlusStringGrid::UnCheckAll(int ACol) {
  for (int r = TCustomGrid::FixedRows(); r < RowCount(); ++r) SetCellCheckState(CellOfGrid(ACol, r), false);
}

// In a merged area the graphic belongs to the base cell, so a covered cell is answered from there.
// Methods that call GetCellGraphic directly look at the given cell only.
TCellGraphic* TPlusStringGrid::BaseCellGraphic(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TPoint b = GetBaseCell(ACol, ARow);
  return GetCellGraphic(CellOfGrid(b.X, b.Y));
}

bool TPlusStringGrid::HasCheckBox(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TPoint b = GetBaseCell(ACol, ARow);
  return PlusgridCheckIsCheckKind(GetCellType(CellOfGrid(b.X, b.Y)));
}

bool TPlusStringGrid::IsInCheckBox(TCellAt At, int X, int Y) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = GetCellGraphic(At);
  if (!g || !PlusgridCheckIsCheckKind(g->CellType)) return false;
  // Without the precise option a click anywhere in the cell counts as a hit on the box.
  if (!FMouseActions->PreciseCheckBoxCheck()) return true;
  const TRect r = CellRect(DisplColIndex(ACol), ARow);
  const int c = FControlLook->CheckSize();
  // Two pixels of margin at the top or bottom edge. Centred, a box of 15 in a cell 20 high starts
  // at 2, as (20 - 15) / 2 rounds down. The vertical place comes from the graphic, the horizontal
  // one from the cell's alignment.
  int top = r.Top + 2;
  if (g->CellVAlign == vaBottom) top = r.Bottom - c - 2;
  if (g->CellVAlign == vaCenter) top = r.Top + (r.Bottom - r.Top - c) / 2;
  TAlignment ha;
  TVAlignment va;
  GetCellAlignment(At, ha, va);
  int left = r.Left + 2;
  if (ha == taRightJustify) left = r.Right - c - 2;
  if (ha == taCenter) left = r.Left + (r.Right - r.Left - c) / 2;
  return X >= left && X < left + c && Y >= top && Y < top + c;
}

// Moves to the next choice and back to the first after the last: with three strings, index 2
// becomes 3 and wraps to 0.
void TPlusStringGrid::ToggleRadio(TCellAt At, bool CheckAllowed) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = GetCellGraphic(At);
  if (!g || g->CellType != ctRadio) return;
  if (CheckAllowed && !FControlLook->RadioAlwaysActive() && !CanEditCell(At)) return;
  auto* list = dynamic_cast<TStrings*>(g->CellContent);
  const int count = list ? list->Count() : 0;
  int next;
  // A CellIndex of 0 or more is itself the choice. A negative one means the choice is found from
  // the cell text, and it stays negative; text not in the list gives -1 + 1, the first entry.
  if (g->CellIndex >= 0) {
    next = g->CellIndex + 1;
  } else {
    next = (list ? list->IndexOf(GetCellText(ACol, ARow)) : -1) + 1;
  }
  if (next >= count) next = 0;
  if (g->CellIndex >= 0) g->CellIndex = next;
  g->CellVariant = next;
  // With an empty or absent list next is 0 but there is no string for it, so the cell text stays.
  if (list && next < count) SetCellText(ACol, ARow, list->Strings(next));
  RepaintCell(CellOfGrid(DisplColIndex(ACol), ARow));
}

bool TPlusStringGrid::GetRadioIdx(TCellAt At, int& Idx) {
  TCellGraphic* g = GetCellGraphic(At);
  if (!g) return false;
  // Idx is set for any graphic, so it means something only when the result is true. For a radio
  // group that follows the cell text it is negative, not the position.
  Idx = g->CellIndex;
  return g->CellType == ctRadio;
}

// Returns the list held by the graphic, not a copy, so changes to it change the cell's choices.
TStrings* TPlusStringGrid::GetRadioStrings(TCellAt At) {
  TCellGraphic* g = BaseCellGraphic(At);
  if (!g || g->CellType != ctRadio) return nullptr;
  return dynamic_cast<TStrings*>(g->CellContent);
}

bool TPlusStringGrid::IsRadio(TCellAt At) {
  TCellGraphic* g = BaseCellGraphic(At);
  return g && g->CellType == ctRadio;
}

bool TPlusStringGrid::HasCellControl(TCellAt At) {
  TCellGraphic* g = BaseCellGraphic(At);
  if (!g) return false;
  switch (g->CellType) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadio:
    case ctButton:
    case ctVirtCheckBox:
    case ctRowCheckBox: return true;
    default: return false;
  }
}

bool TPlusStringGrid::IsButtonCell(TCellAt At) {
  TCellGraphic* g = BaseCellGraphic(At);
  return g && (g->CellType == ctButton || g->CellType == ctBitButton);
}

// Here the column is the displayed one: CellRect takes it as it is, and only the graphic lookup
// needs the real column. R is left unchanged when the cell has no graphic.
void TPlusStringGrid::GetButtonRect(TCellAt At, TRect& R) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = GetCellGraphic(CellOfGrid(RealColIndex(ACol), ARow));
  if (!g) return;
  const TRect cell = CellRect(ACol, ARow);
  // Two numbers are packed in each field, low 16 bits first: CellValue holds the x and y offset,
  // CellIndex the width and height. A CellValue of 196612 (3 * 65536 + 4) puts the button 4 right
  // and 3 down; a CellIndex of 1310770 makes it 50 wide and 20 high.
  const int64_t v = Round(g->CellValue);
  R.Left = cell.Left + static_cast<int>(v & 0xFFFF);
  R.Top = cell.Top + static_cast<int>(v >> 16);
  R.Right = R.Left + (g->CellIndex & 0xFFFF);
  R.Bottom = R.Top + (g->CellIndex >> 16);
  // Full alignment overrides the packed place and size in that direction.
  if (g->CellVAlign == vaFull) {
    R.Top = cell.Top;
    R.Bottom = cell.Bottom;
  }
  if (g->CellHAlign == haFull) {
    R.Left = cell.Left;
    R.Right = cell.Right;
  }
}

// Like GetButtonRect, this takes a displayed column, so the repaint uses it unconverted.
void TPlusStringGrid::SetButtonDown(TCellAt At, bool Down) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCellGraphic* g = GetCellGraphic(CellOfGrid(RealColIndex(ACol), ARow));
  if (!g) return;
  g->CellBoolean = Down;
  RepaintCell(CellOfGrid(ACol, ARow));
}

bool TPlusStringGrid::GetCellComment(TCellAt At, std::string& Comment) {
  TCellGraphic* g = GetCellGraphic(At);
  if (!g || g->CellType != ctComment) return false;
  Comment = g->CellText;
  return true;
}

void TPlusStringGrid::GetCellErrorRange(TCellAt At, int& ErrFrom, int& ErrLen) {
  // Zeroed first, so a cell without a graphic reports an empty range.
  ErrFrom = 0;
  ErrLen = 0;
  if (TCellGraphic* g = GetCellGraphic(At)) {
    ErrFrom = g->CellErrFrom;
    ErrLen = g->CellErrLen;
  }
}

// Finds where to start drawing text turned by Angle degrees, so that its bounding box is aligned
// in R. Only R.Left and R.Top carry the result; the other two edges are just inset by 2. Angle is
// expected within 0 to 360, as values outside fall into the first or last quadrant.
void TPlusStringGrid::CalcRotatedTextOrigin(TRect& R, int Angle, const std::string& Text, TAlignment HAlign,
                                            TVAlignment VAlign) {
  // The extra letter adds some room to the measured width.
  const TSize sz = Canvas()->TextExtent(Text + "w");
  const int cx = sz.cx, cy = sz.cy;
  R = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
  const int W = R.Right - R.Left, H = R.Bottom - R.Top;
  const double a = Angle * M_PI / 180.0;
  auto nn = [](double v) { return std::abs(static_cast<int>(Round(v))); };
  // The turned text fills a box P + Q wide and Rr + S high. Sine and cosine go negative past the
  // first quadrant, hence the absolute values.
  const int P = nn(std::cos(a) * cx), Q = nn(std::sin(a) * cy), Rr = nn(std::sin(a) * cx), S = nn(std::cos(a) * cy);
  const int quadrant = Angle <= 90 ? 1 : Angle <= 180 ? 2 : Angle <= 270 ? 3 : 4;
  int left = R.Left, top = R.Top;
  // Half of what the box exceeds the height by, negative when it fits. At 90 degrees, text 40 by
  // 10 in a height of 100 gives (40 + 0 - 100) / 2 = -30, so the centred start is 40 + 30 = 70
  // down and the text runs up to 30.
  const int vc = (Rr + S - H) / 2;
  // The start point is a different corner of the box in each quadrant. At 180 degrees the text
  // runs leftwards, so even left-aligned text 40 wide must start 40 to the right of the edge.
  switch (quadrant) {
    case 1:
      left = HAlign == taLeftJustify ? R.Left : HAlign == taRightJustify ? R.Right - Q - P : R.Left + (W - Q - P) / 2;
      top = VAlign == vtaTop ? R.Top + Rr : VAlign == vtaCenter ? R.Top + Rr - vc : R.Bottom - S;
      break;
    case 2:
      left = HAlign == taLeftJustify ? R.Left + P : HAlign == taRightJustify ? R.Right - Q : R.Right - (W + Q - P) / 2;
      top = VAlign == vtaTop ? R.Top + Rr + S : VAlign == vtaCenter ? R.Top + Rr + S - vc : R.Bottom;
      break;
    case 3:
      left = HAlign == taLeftJustify ? R.Left + Q + P : HAlign == taRightJustify ? R.Right : R.Right - (W - Q - P) / 2;
      top = VAlign == vtaTop ? R.Top + S : VAlign == vtaCenter ? R.Top + S - vc : R.Bottom - Rr;
      break;
    default:
      left = HAlign == taLeftJustify ? R.Left + Q : HAlign == taRightJustify ? R.Right - P : R.Left + (W + Q - P) / 2;
      top = VAlign == vtaTop ? R.Top : VAlign == vtaCenter ? R.Top - vc : R.Bottom - S - Rr;
      break;
  }
  R.Left = left;
  R.Top = top;
}
