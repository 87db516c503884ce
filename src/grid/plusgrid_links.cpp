// Links and form controls in cell markup: following anchors and URL cells,
// jumps to other cells, toggling embedded check boxes, pressing embedded
// buttons and editing embedded edit, password, mask and combo controls in
// place. Links open only web and mail targets: a cell's text is data, and a
// local path or a program in it must never start anything.
#include "grid/plusgrid_links.h"

#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_celllinks.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/shell.h"

namespace {

// Changes only the letters A to Z, whatever the locale, so "HTTP" and "http" compare equal in
// IsOpenableLink. It works on its own copy of the string.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Null when the control's owner is no grid. The editors made by ControlEdit() and ControlCombo()
// have the grid as owner, which this lookup relies on.
TPlusStringGrid* GridOf(TControl* C) { return dynamic_cast<TPlusStringGrid*>(C->Owner()); }

// Enter and Tab of both control editors.
void ControlEditorKey(TWinControl* Editor, char& Key) {
  TPlusStringGrid* g = GridOf(Editor);
  if (!g || (Key != '\r' && Key != '\t')) return;
  const bool tab = Key == '\t';
  // A zero Key tells both KeyPress methods not to hand the character on to their base class.
  Key = 0;
  // Cell and ID are copied before the edit ends, because ending it runs the grid's
  // OnControlEditDone, which may open another control and replace both.
  const TPoint cell = g->ControlCell();
  const std::string id = g->ControlID();
  g->EndCellControlEdit();
  // With AdvanceAuto, Tab leaves the cell at once, even if it holds more editable controls; Force
  // makes the move independent of AdvanceOnEnter.
  if (tab && g->Navigation()->AdvanceAuto()) {
    g->AdvanceFromCell(g->CurrentCell(), true, false, true, false, true);
  } else if (tab) {
    // cell.X is a real column, the kind ShowNextCellControlEditor takes; the ID tells it which
    // control to continue after.
    g->ShowNextCellControlEditor(CellOfGrid(cell.X, cell.Y), id);
  } else if (g->CanFocus()) {
    g->SetFocus();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The control editors

ZV_CLASS_IMPL_NOPROPS(TControlEdit, TMaskEdit)

TControlEdit::TControlEdit(TComponent* AOwner) : TMaskEdit(AOwner) {
  SetAutoSize(false);  // placed over the control in the cell's markup
}

void TControlEdit::WMGetDlgCode(TMessage& M) {
  TMaskEdit::WMGetDlgCode(M);
  // Without DLGC_WANTTAB the dialog would use Tab to change the focus and KeyPress would not see
  // it. Dropping DLGC_WANTALLKEYS leaves the keys that no other flag asks for to the dialog.
  M.Result = (M.Result | DLGC_WANTTAB) & ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
}

void TControlEdit::KeyPress(char& Key) {
  ControlEditorKey(this, Key);
  if (Key) TMaskEdit::KeyPress(Key);
}

ZV_CLASS_IMPL_NOPROPS(TControlCombo, TASGComboBox)

TControlCombo::TControlCombo(TComponent* AOwner) : TASGComboBox(AOwner) {}

void TControlCombo::WMGetDlgCode(TMessage& M) {
  TASGComboBox::WMGetDlgCode(M);
  M.Result |= DLGC_WANTTAB;
}

void TControlCombo::KeyPress(char& Key) {
  ControlEditorKey(this, Key);
  if (Key) TASGComboBox::KeyPress(Key);
}

// ---------------------------------------------------------------------------
// The part

TPlusStringGrid& TGridLinks::Grid() { return static_cast<TPlusStringGrid&>(*this); }

TControlEdit* TGridLinks::ControlEdit() {
  // Made on first use and then kept for all later edits. The grid is owner and parent, so it
  // destroys the box, and the box is hidden before it gets its parent so that it doesn't show up
  // early. OnExit ends the edit when the focus goes elsewhere, which stores the typed value.
  if (!FControlEdit) {
    TPlusStringGrid& g = Grid();
    FControlEdit = new TControlEdit(&g);
    FControlEdit->SetVisible(false);
    FControlEdit->SetParent(&g);
    FControlEdit->OnExit = [this](TObject*) { EndCellControlEdit(); };
  }
  return FControlEdit;
}

TControlCombo* TGridLinks::ControlCombo() {
  if (!FControlCombo) {
    TPlusStringGrid& g = Grid();
    FControlCombo = new TControlCombo(&g);
    FControlCombo->SetVisible(false);
    FControlCombo->SetParent(&g);
    FControlCombo->OnExit = [this](TObject*) { EndCellControlEdit(); };
  }
  return FControlCombo;
}

bool TGridLinks::IsOpenableLink(const std::string& Anchor) {
  // No blanks or control characters around or inside the target.
  for (const char ch : Anchor) {
    // Taken as unsigned, since a plain char may be negative for bytes from 0x80 up and would then
    // count as a control character.
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  const size_t colon = Anchor.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string scheme = LowerAscii(Anchor.substr(0, colon));
  if (scheme == "mailto") return Anchor.size() > colon + 1;
  if (scheme != "http" && scheme != "https" && scheme != "ftp") return false;
  // A host must follow: "http:" alone or "http:/x" is no web address.
  return Anchor.compare(colon, 3, "://") == 0 && Anchor.size() > colon + 3 && Anchor[colon + 3] != '/';
}

void TGridLinks::FollowCellLink(const std::string& Anchor) {
  TPlusStringGrid& g = Grid();
  const size_t at = UpperCase(Anchor).find("CELL://");
  if (at != std::string::npos) {
    int c = 0, r = 0;
    if (!ParseRCCellRef(Anchor.substr(at + 7), c, r)) return;
    // A reference outside the grid is no place to go.
    if (c < 0 || r < 0 || c >= g.ColCount() || r >= g.RowCount()) return;
    g.SetCurrentRow(r);
    g.SetCol(c);
    g.ScrollInView(CellOfGrid(c, r));
    return;
  }
  if (IsOpenableLink(Anchor)) OpenURL(Anchor);
}

TRect TGridLinks::CellTextRect(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // The merged area in client coordinates, placed from the cell's own rectangle.
  const TRect own = g.GetCellRect(ACol, ARow), cr = g.CellRect(ACol, ARow);
  TRect m = g.GetMergedCellRect(ACol, ARow);
  // Shift from the grid's own coordinates to the client area. If the cell is at 100 in the first
  // and at 40 in the second, dx is -60 and a merged area from 100 to 260 becomes 40 to 200.
  const int dx = cr.Left - own.Left, dy = cr.Top - own.Top;
  m = TRect(m.Left + dx, m.Top + dy, m.Right + dx, m.Bottom + dy);
  // Where the painter starts the markup.
  m.Left += g.CellTextOffset().X - 1;
  m.Top += g.CellTextOffset().Y;
  if (g.HasCheckBox(CellOfGrid(ACol, ARow))) m.Left += g.ControlLook()->CheckSize();
  return m;
}

bool TGridLinks::CellLinkAt(TCellAt At, int X, int Y, TCellLinkHit& Hit) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Cleared first, so a caller never finds values of an earlier hit after a false result.
  Hit = TCellLinkHit{};
  if (ACol < 0 || ARow < 0 || ACol >= g.ColCount() || ARow >= g.RowCount()) return false;
  // At holds a displayed column, while the cell's text is read by real column.
  const int real = g.RealColIndex(ACol);
  const std::string text = g.GetCellText(real, ARow);
  const TCellTextKind kind = GetCellTextKind(text, g.EnableHTML());
  if (kind == ckHTML) {
    THTMLDrawOptions o;
    o.X = X;
    o.Y = Y;
    // DrawHTML serves as the hit test here, with X and Y as the point. Wrapping and images shift
    // the markup, so they are passed as well.
    o.CheckOnly = true;
    o.Images = g.GridImages();
    o.WordWrap = !g.EnhTextSize();
    o.PictureCache = g.PictureCache();
    o.PictureContainer = g.PictureContainer();
    const THTMLDrawResult res = DrawHTML(g.Canvas(), text, CellTextRect(At), o);
    if (!res.Hit) return false;
    Hit.Anchor = res.AnchorVal;
    Hit.ControlID = res.ControlID;
    // Upper-cased because CellLinkClick compares the type with "BUTTON" and "CHECK" exactly.
    Hit.ControlType = UpperCase(res.ControlType);
    Hit.ControlValue = res.ControlValue;
    Hit.ControlRect = res.ControlRect;
    return true;
  }
  // A plain URL cell is a link as a whole: X and Y aren't looked at.
  if (kind == ckPlain && g.URLShow() && IsURL(text)) {
    Hit.Anchor = text;
    return true;
  }
  return false;
}

bool TGridLinks::ClickCellLink(TCellAt At, int X, int Y) {
  TCellLinkHit hit;
  if (!CellLinkAt(At, X, Y, hit)) return false;
  CellLinkClick(At, hit);
  return true;
}

// A control that may be edited is handled entirely in the inner branch, which returns. A control
// refused by OnCanEditCell is still reported to OnAnchorClick, as "ctrl". For a real anchor, that
// handler can clear autoHandle to keep the link from being followed.
void TGridLinks::CellLinkClick(TCellAt At, const TCellLinkHit& Hit) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  bool autoHandle = true;
  const int real = g.RealColIndex(ACol);
  std::string anchor = Hit.Anchor;
  if (!Hit.ControlID.empty()) {
    bool allow = true;
    if (g.OnCanEditCell) g.OnCanEditCell(&g, ARow, ACol, allow);
    if (allow) {
      // Must come before the text is read: ending the open edit can write to this same cell, and a
      // copy taken earlier would put the old value back.
      if (FControlEditOpen) EndCellControlEdit();
      std::string text = g.GetCellText(real, ARow);
      if (Hit.ControlType == "BUTTON") {
        // Keeps the real column, which ReleaseControlButton turns back into a displayed one; the
        // repaint takes the displayed column.
        FControlCell = TPoint{real, ARow};
        FControlButtonDown = true;
        g.RepaintRect(TGridRect{ACol, ARow, ACol, ARow});
      } else if (Hit.ControlType == "CHECK") {
        // Any value other than exactly "TRUE" counts as unchecked and becomes "TRUE".
        SetHTMLControlValue(text, Hit.ControlID, Hit.ControlValue == "TRUE" ? "FALSE" : "TRUE");
        g.SetCellText(real, ARow, text);
      }
      // The handler gets the value from before the click, so for a check box the one before the
      // toggle.
      if (g.OnControlClick) g.OnControlClick(&g, ARow, ACol, Hit.ControlID, Hit.ControlType, Hit.ControlValue);
      // Does nothing for "BUTTON" and "CHECK"; only the edit types and the combo open an editor.
      ShowCellControlEditor(text, Hit.ControlType, {TGridCol::OfGrid(real), At.Row}, At.Col, Hit.ControlRect,
                            Hit.ControlValue, Hit.ControlID);
      return;
    }
    anchor = "ctrl";
  }
  if (g.OnAnchorClick) g.OnAnchorClick(&g, ARow, ACol, anchor, autoHandle);
  // A refused control is no link to follow.
  if (autoHandle && Hit.ControlID.empty() && !anchor.empty()) FollowCellLink(anchor);
}

void TGridLinks::ReleaseControlButton() {
  if (!FControlButtonDown) return;
  FControlButtonDown = false;
  TPlusStringGrid& g = Grid();
  const int c = g.DisplColIndex(FControlCell.X);
  // A negative index means that the column has no displayed place now, so there is nothing to
  // repaint.
  if (c >= 0 && FControlCell.Y >= 0) g.RepaintRect(TGridRect{c, FControlCell.Y, c, FControlCell.Y});
}

// At carries the real column, under which the value is stored later; ADisplayCol is only passed on
// to OnControlComboList. The fields set here are what EndCellControlEdit works from.
void TGridLinks::ShowCellControlEditor(const std::string& CellText, const std::string& CtrlType, TCellAt At,
                                       TGridCol ADisplayCol, const TRect& ControlRect, const std::string& CtrlValue,
                                       const std::string& CtrlID) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const std::string type = UpperCase(CtrlType);
  const TRect& r = ControlRect;
  if (type == "EDIT" || type == "PASSWORD" || type == "MASK") {
    FControlCell = TPoint{ACol, ARow};
    FControlID = CtrlID;
    FControlType = type;
    FControlEditOpen = true;
    TControlEdit* e = ControlEdit();
    e->SetWidth(0);
    // One box serves all three types, so password character and mask are set each time; otherwise
    // a plain edit after a password would still show stars.
    e->SetPasswordChar(type == "PASSWORD" ? '*' : '\0');
    e->SetEditMask(type == "MASK" ? GetHTMLControlProp(CellText, CtrlID) : std::string());
    e->SetText(CtrlValue);
    e->SetBorderStyle(bsNone);
    // A control from 10 to 110 gets a box at 11, 96 wide. The lower limit of 0 keeps tiny controls
    // from giving a negative size.
    e->SetBounds(r.Left + 1, r.Top + 4, std::max(0, r.Right - r.Left - 4), std::max(0, r.Bottom - r.Top - 4));
    e->SetVisible(true);
    e->BringToFront();
    if (e->CanFocus()) e->SetFocus();
  } else if (type == "COMBO") {
    FControlCell = TPoint{ACol, ARow};
    FControlID = CtrlID;
    FControlType = type;
    FControlValue = CtrlValue;
    FControlEditOpen = true;
    TControlCombo* c = ControlCombo();
    c->SetIsWinXP(g.IsThemed());
    c->Items()->Clear();
    bool edit = true;
    int dropCount = 8;
    // The handler fills the list and may change edit and dropCount. Without one the list is empty,
    // the combo takes free text and the count is 8.
    if (g.OnControlComboList) {
      TStringList values;
      g.OnControlComboList(&g, ARow, ADisplayCol.Index(), CtrlID, CtrlType, CtrlValue, &values, edit, dropCount);
      c->Items()->Assign(values);
    }
    c->SetStyle(edit ? csDropDown : csDropDownList);
    // A value that isn't in the list gives -1, which EndCellControlEdit checks for in a list-only
    // combo.
    c->SetItemIndex(c->Items()->IndexOf(CtrlValue));
    c->SetText(CtrlValue);
    c->SetDropDownCount(dropCount);
    // A combo's height includes its dropped list: with items 16 high and a count of 8 this gives
    // 160.
    c->SetBounds(r.Left + 1, r.Top + 4, std::max(0, r.Right - r.Left - 4), c->ItemHeight() * (dropCount + 2));
    c->SetVisible(true);
    if (c->CanFocus()) {
      c->SetDroppedDown(true);
      c->SetFocus();
    }
  }
}

// Reached from Enter and Tab, from the editors' OnExit and from a click on another control. The
// first call does the work and the others return at once.
void TGridLinks::EndCellControlEdit() {
  if (!FControlEditOpen) return;
  TPlusStringGrid& g = Grid();
  // Closed first: hiding the editor takes its focus, whose exit comes back here.
  FControlEditOpen = false;
  std::string value;
  // Local copies, since hiding the editor, storing the text and the event can all run code that
  // changes the fields.
  const TPoint cell = FControlCell;
  const std::string id = FControlID, type = FControlType;
  if (type == "COMBO") {
    // A list-only combo cannot show a value outside its list; nothing chosen
    // keeps the value the control had.
    const bool listOnly = FControlCombo->Style() == csDropDownList;
    value = listOnly && FControlCombo->ItemIndex() < 0 ? FControlValue : FControlCombo->Text();
    FControlCombo->SetVisible(false);
  } else {
    value = FControlEdit->Text();
    FControlEdit->SetVisible(false);
  }
  // The grid may have shrunk during the edit. X is a real column, hence the check against
  // GetAllColCount rather than ColCount.
  if (cell.X >= 0 && cell.Y >= 0 && cell.Y < g.RowCount() && cell.X < g.GetAllColCount()) {
    std::string text = g.GetCellText(cell.X, cell.Y);
    if (SetHTMLControlValue(text, id, value)) g.SetCellText(cell.X, cell.Y, text);
  }
  // Cleared before the event, so that an editor opened by the handler keeps its type. The event
  // comes even when nothing was stored, and its column is the real one.
  FControlType.clear();
  if (g.OnControlEditDone) g.OnControlEditDone(&g, cell.Y, cell.X, id, type, value);
}

void TGridLinks::ShowNextCellControlEditor(TCellAt At, const std::string& AfterID) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (ACol < 0 || ARow < 0 || ARow >= g.RowCount() || ACol >= g.GetAllColCount()) return;
  const std::string text = g.GetCellText(ACol, ARow);
  // Empty when no editable control follows AfterID; the focus then goes back to the grid.
  const std::string next = NextHTMLEditControlID(text, AfterID);
  if (next.empty()) {
    if (g.CanFocus()) g.SetFocus();
    return;
  }
  const TGridCol displ = TGridCol::OfGrid(g.DisplColIndex(ACol));
  THTMLDrawOptions o;
  o.CheckOnly = true;
  // No mouse point here: the control is named by its ID, and DrawHTML is run for its rectangle,
  // type and value.
  o.CalcOnly = true;
  o.ControlID = next;
  o.Images = g.GridImages();
  o.WordWrap = !g.EnhTextSize();
  o.PictureCache = g.PictureCache();
  o.PictureContainer = g.PictureContainer();
  const THTMLDrawResult res = DrawHTML(g.Canvas(), text, CellTextRect({displ, At.Row}), o);
  ShowCellControlEditor(text, res.ControlType, At, displ, res.ControlRect, res.ControlValue, next);
}
