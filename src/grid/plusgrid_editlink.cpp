// The custom editor link: an application's control placed over the cell or in a pop-up form.
#include "grid/plusgrid_editlink.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "grid/editordoor.h"
#include "grid/plusgrid.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"

namespace {

const TEnumInfo& EditStyleInfo() { return EnumNamesOf<TEditStyle>(); }

}  // namespace

// ---------------------------------------------------------------------------
// TEditLink

ZV_CLASS_IMPL(TEditLink, TComponent)

void TEditLink::DeclareProperties(TClassInfo& c) {
  c.Boolean<TEditLink>("WantKeyLeftRight", &TEditLink::WantKeyLeftRight, &TEditLink::SetWantKeyLeftRight, false);
  c.Boolean<TEditLink>("WantKeyUpDown", &TEditLink::WantKeyUpDown, &TEditLink::SetWantKeyUpDown, false);
  c.Boolean<TEditLink>("WantKeyHomeEnd", &TEditLink::WantKeyHomeEnd, &TEditLink::SetWantKeyHomeEnd, false);
  c.Boolean<TEditLink>("WantKeyPriorNext", &TEditLink::WantKeyPriorNext, &TEditLink::SetWantKeyPriorNext, false);
  c.Boolean<TEditLink>("WantKeyReturn", &TEditLink::WantKeyReturn, &TEditLink::SetWantKeyReturn, false);
  c.Boolean<TEditLink>("WantKeyEscape", &TEditLink::WantKeyEscape, &TEditLink::SetWantKeyEscape, false);
  c.Enum<TEditLink>("EditStyle", EditStyleInfo(), &TEditLink::EditStyle, &TEditLink::SetEditStyle, esInplace);
  c.Integer<TEditLink>("PopupWidth", &TEditLink::PopupWidth, &TEditLink::SetPopupWidth, 0);
  c.Integer<TEditLink>("PopupHeight", &TEditLink::PopupHeight, &TEditLink::SetPopupHeight, 0);
  c.Boolean<TEditLink>("AutoPopupWidth", &TEditLink::AutoPopupWidth, &TEditLink::SetAutoPopupWidth, false);
  // -1 stands for "no position set": ShowCustomEditor then opens the pop-up at the cell's top left
  // corner on the screen. One of the two at -1 is enough for both to be taken from the cell.
  c.Integer<TEditLink>("PopupLeft", &TEditLink::PopupLeft, &TEditLink::SetPopupLeft, -1);
  c.Integer<TEditLink>("PopupTop", &TEditLink::PopupTop, &TEditLink::SetPopupTop, -1);
}

TEditLink::TEditLink(TComponent* AOwner) : TComponent(AOwner) {}

// Both directions of the tie are undone here: the grid drops its pointer to this link, if it still
// holds this one, and the link withdraws the notice it asked of the grid in SetGrid.
TEditLink::~TEditLink() {
  Destroying();
  if (FGrid) {
    if (FGrid->CellEditLink() == this) FGrid->SetCellEditLink(nullptr);
    FGrid->RemoveFreeNotification(this);
  }
}

// The link serves one grid at a time. The free notification moves along with the pointer, so that
// Notification can clear FGrid when that grid is freed first.
void TEditLink::SetGrid(TPlusStringGrid* v) {
  if (v == FGrid) return;
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FGrid = v;
  if (v) v->FreeNotification(this);
}

void TEditLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FGrid) FGrid = nullptr;
  if (AComponent == FPopupForm) FPopupForm = nullptr;
}

// Made at the first pop-up edit and kept for later ones. EndPopupEdit only hides it, and the link
// owns it.
TForm* TEditLink::NeedPopupForm() {
  if (!FPopupForm) {
    // The link's own form: no other window is looked up or freed for it.
    FPopupForm = new TForm(this);
    FPopupForm->SetBorderStyle(bsNone);
    FPopupForm->OnDeactivate = [this](TObject*) { PopupDeactivated(); };
  }
  return FPopupForm;
}

// With Value true the control is made visible and enabled first, because CanFocus refuses a hidden
// or disabled control; HandleEditorKey may have left it disabled after the last edit. The hook is
// set in both cases, and Value false hands the focus to the grid instead.
void TEditLink::ActivateEditor(bool Value) {
  TWinControl* c = EditorControl();
  if (!c || !FGrid) return;
  if (Value) {
    if (!c->Visible()) c->SetVisible(true);
    if (!c->Enabled()) c->SetEnabled(true);
  }
  TGridEditorDoor::HookEditLinkControl(*FGrid, c);
  if (Value) {
    if (c->CanFocus()) c->SetFocus();
  } else if (FGrid->CanFocus()) {
    FGrid->SetFocus();
  }
}

void TEditLink::PlaceEditor(TRect R) {
  TWinControl* c = EditorControl();
  if (!c) return;
  const int line = FGrid ? FGrid->GridLineWidth() : 0;
  // The grid line at the right and bottom stays uncovered: a cell from 10 to 110 with a line width
  // of 1 gives a control 99 wide.
  c->SetBounds(R.Left, R.Top, R.Right - R.Left - line, R.Bottom - R.Top - line);
}

void TEditLink::ShowEditorControl(bool Value) {
  if (TWinControl* c = EditorControl()) c->SetVisible(Value);
}

void TEditLink::HideEditorControl() {
  TWinControl* c = EditorControl();
  if (!c) return;
  // The control gets its own window procedure back before it is hidden, so its later messages no
  // longer pass through the grid.
  if (FGrid) TGridEditorDoor::UnhookEditLinkControl(*FGrid, c);
  c->SetVisible(false);
}

void TEditLink::WriteValueToCell() {
  if (!FGrid) return;
  // Col() counts the displayed columns while the cell is stored under its real column, hence the
  // conversion.
  FGrid->SetCellFromEditor(CellOfGrid(FGrid->RealColIndex(FGrid->Col()), FGrid->Row()), ReadEditorValue());
}

// The value is read and written while the control still exists; only then does the edit end. For a
// pop-up, ReleaseEditor runs before the form is hidden.
void TEditLink::EndPopupEdit() {
  if (!FGrid) return;
  WriteValueToCell();
  FGrid->EndCellEdit();
  HideEditorControl();
  if (FEditStyle == esPopup && FPopupForm) {
    ReleaseEditor();
    FPopupForm->Hide();
  }
}

void TEditLink::PopupDeactivated() {
  if (!FGrid || !FGrid->EditorShowing()) return;
  // The default editor holds the link's value too, for whatever reads it next.
  if (TInplaceEdit* e = FGrid->InplaceEditor()) e->SetText(ReadEditorValue());
  // The form lost the activation because FocusGridForced moved the focus to the grid.
  // HandleEditorKey is still at work and ends the edit itself, so only the value is written here.
  if (FForcedExit) {
    WriteValueToCell();
    return;
  }
  EndPopupEdit();
  TGridEditorDoor::NotePopupClosed(*FGrid);
}

// The flag is set around SetFocus because PopupDeactivated may run inside that call. The former
// value is put back, not false, so that a nested call leaves the outer one's setting alone.
void TEditLink::FocusGridForced() {
  const bool was = FForcedExit;
  FForcedExit = true;
  if (FGrid->CanFocus()) FGrid->SetFocus();
  FForcedExit = was;
}

void TEditLink::HandleEditorKey(TObject*, uint16_t& Key, TShiftState Shift) {
  TPlusStringGrid* g = FGrid;
  if (!g) return;
  auto is = [&](std::initializer_list<uint16_t> keys) {
    return std::find(keys.begin(), keys.end(), Key) != keys.end();
  };
  bool leave = is({VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN});
  // A key the link wants for its own control does not leave the edit; the handler returns with Key
  // untouched and the control acts on it.
  if ((FWantKeyUpDown && is({VK_UP, VK_DOWN})) || (FWantKeyLeftRight && is({VK_LEFT, VK_RIGHT})) ||
      (FWantKeyHomeEnd && Key == VK_END) || (FWantKeyPriorNext && is({VK_PRIOR, VK_NEXT})) ||
      (FWantKeyReturn && Key == VK_RETURN) || (FWantKeyEscape && Key == VK_ESCAPE))
    leave = false;
  if (!leave) return;
  // Escape goes the same way as the other keys: the old text is put into the control, and the
  // store below writes it back to the cell.
  if (Key == VK_ESCAPE) WriteEditorValue(g->EscapeText());
  {
    // The grid's own entering step would store and validate as well: the
    // value is stored and validated once, here.
    const bool leaving = TGridEditorDoor::SetLeavingByKey(*g, true);
    // The former setting must come back after an exception too; otherwise the grid's entering step
    // would go on neither storing nor validating.
    try {
      FocusGridForced();
      g->StoreCellEditorValue(g->CurrentCell());
      g->SetEditorShowing(false);
      TGridEditorDoor::SelectCell(*g, g->CurrentCell());
    } catch (...) {
      TGridEditorDoor::SetLeavingByKey(*g, leaving);
      throw;
    }
    TGridEditorDoor::SetLeavingByKey(*g, leaving);
  }
  // Return moves on only when the value was accepted. A refused Return falls to the next branch
  // and reopens the editor, and an accepted Escape matches no branch, so the current cell stays.
  if (Key == VK_RETURN && g->LastValidationPassed()) {
    g->AdvanceFromCell(g->CurrentCell(), true, false, !Shift.Contains(ssShift), true, false);
    Key = 0;
  } else if (!g->LastValidationPassed()) {
    // Rejected: the link opens again on the cell (unless validation did).
    TGridEditorDoor::ForgetRefusedValue(*g);
    if (!g->EditorShowing()) {
      const TPoint b = g->GetBaseCell(g->Col(), g->Row());
      g->ShowCellEditor(CellOfGrid(b.X, b.Y));
    }
  } else if (Key != VK_ESCAPE) {
    // The four arrow codes are consecutive (left, up, right, down), so the range covers exactly
    // these. The grid gets a copy of the key, as EditorKeyDown may change its argument.
    if (Key == VK_TAB || (Key >= VK_LEFT && Key <= VK_DOWN)) {
      uint16_t k = Key;
      g->EditorKeyDown(k, Shift);
    }
    // A disabled control cannot take the focus back; ActivateEditor enables it again for the next
    // edit.
    if (TWinControl* c = EditorControl()) c->SetEnabled(false);
    FocusGridForced();
  }
  // The key has done its work; the window system must not act on it again
  // (a Tab would move the focus on from the grid).
  Key = 0;
}

// ---------------------------------------------------------------------------
// The grid's side of the link

void TGridEditing::ForgetEditLink(const TComponent* C) {
  if (C == FCellEditLink) FCellEditLink = nullptr;
  // The control is being freed, so its window procedure is not put back, only forgotten.
  if (C == FEditLinkControl) {
    FEditLinkControl = nullptr;
    FEditLinkOldProc = nullptr;
  }
}

bool TGridEditing::ExchangeLeavingByKey(bool Leaving) { return std::exchange(FLeavingByKey, Leaving); }

void TGridEditing::SetCellEditLink(TEditLink* v) {
  TPlusStringGrid& g = Grid();
  if (v == FCellEditLink) return;
  if (FCellEditLink) FCellEditLink->RemoveFreeNotification(&g);
  FCellEditLink = v;
  if (v) v->FreeNotification(&g);
}

void TGridEditing::HookEditLinkControl(TWinControl* Control) {
  TPlusStringGrid& g = Grid();
  // Hooking the same control twice would save our own procedure as the old one, and
  // EditLinkWindowProc would then call itself without end.
  if (!Control || Control == FEditLinkControl) return;
  if (FEditLinkControl) UnhookEditLinkControl(FEditLinkControl);
  FEditLinkControl = Control;
  FEditLinkOldProc = Control->WindowProc;
  Control->FreeNotification(&g);
  Control->WindowProc = [this](TMessage& M) { EditLinkWindowProc(M); };
}

void TGridEditing::UnhookEditLinkControl(TWinControl* Control) {
  TPlusStringGrid& g = Grid();
  if (!Control || Control != FEditLinkControl) return;
  Control->WindowProc = FEditLinkOldProc;
  Control->RemoveFreeNotification(&g);
  FEditLinkControl = nullptr;
  FEditLinkOldProc = nullptr;
}

void TGridEditing::EditLinkWindowProc(TMessage& M) {
  TPlusStringGrid& g = Grid();
  if (M.Msg == WM_GETDLGCODE && g.Options().Contains(goTabs)) {
    M.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
    return;
  }
  // The control may be unhooked while the message is handled.
  const std::function<void(TMessage&)> proc = FEditLinkOldProc;
  if (proc) proc(M);
}

// The order matters: the parent must be known before the control is built, and the control must
// exist before it is placed, given its look and filled. OnGetEditorProp comes after the grid's
// settings, so the application can override them, but before the value is written. The pending
// character is posted last, once the control has the focus and the cell's text.
void TGridEditing::ShowCustomEditor(const TRect& R, int C, int ARow, TColor AColor, TFont* AFont) {
  TPlusStringGrid& g = Grid();
  TEditLink* link = FCellEditLink;
  if (!link) return;
  FEditorShowing = true;
  link->SetGrid(&g);
  link->SetEditCell(CellOfGrid(C, ARow));
  TWinControl* parent = &g;
  TRect place = R;
  if (link->EditStyle() == esPopup) {
    if (link->AutoPopupWidth()) link->SetPopupWidth(R.Right - R.Left);
    TForm* form = link->NeedPopupForm();
    TPoint at{link->PopupLeft(), link->PopupTop()};
    if (at.X == -1 || at.Y == -1) at = g.ClientToScreen(TPoint{R.Left, R.Top});
    form->SetBounds(at.X, at.Y, link->PopupWidth(), link->PopupHeight());
    form->Show();
    form->SetBounds(at.X, at.Y, link->PopupWidth(), link->PopupHeight());
    parent = form;
    // Inside the pop-up the control is placed in the form's own coordinates, which start at 0, not
    // in the grid's.
    place = Rect(0, 0, link->PopupWidth(), link->PopupHeight());
  }
  link->BuildEditor(parent);
  link->PlaceEditor(place);
  link->ShowEditorControl(true);
  link->ApplyCellLook(AColor, AFont);
  link->ApplyEditorSettings();
  if (g.OnGetEditorProp) g.OnGetEditorProp(&g, C, ARow, link);
  // C is a real column, while GetEditText is asked with the displayed one.
  link->WriteEditorValue(g.GetEditText(CellOfGrid(g.DisplColIndex(C), ARow)));
  link->ActivateEditor(true);
  TWinControl* control = link->EditorControl();
  PostPendingChar(control);
  FActiveEditorControl = control;
}

void TGridEditing::StoreCustomEditor(int C, int ARow) {
  TEditLink* link = FCellEditLink;
  // The value is read before the control is hidden and unhooked.
  SetCellFromEditor(CellOfGrid(C, ARow), link->ReadEditorValue());
  if (link->EditStyle() != esPopup) link->ShowEditorControl(false);
  link->HideEditorControl();
  FEditorShowing = false;
}

// ---------------------------------------------------------------------------
// TPlusRichEdit

ZV_CLASS_IMPL(TPlusRichEdit, TRichEdit)

void TPlusRichEdit::DeclareProperties(TClassInfo& c) {
  // The size the text asked for at its last resize request; read only.
  c.Integer<TPlusRichEdit>("ReqHeight", &TPlusRichEdit::ReqHeight, nullptr);
  c.Integer<TPlusRichEdit>("ReqWidth", &TPlusRichEdit::ReqWidth, nullptr);
}

// With an owner other than a grid FGrid is null, and the control behaves as a plain rich edit.
TPlusRichEdit::TPlusRichEdit(TComponent* AOwner) : TRichEdit(AOwner), FGrid(dynamic_cast<TPlusStringGrid*>(AOwner)) {}

void TPlusRichEdit::Dispatch(TMessage& M) {
  if (M.Msg == CN_NOTIFY && M.LParam) {
    const auto* request = reinterpret_cast<const TReqResize*>(M.LParam);
    if (request->nmhdr.code == EN_REQUESTRESIZE) ResizeRequested(request->rc);
  }
  // A cell's paste, by any key or command: the clipboard's first cell.
  if (M.Msg == WM_PASTE && FGrid && this == FGrid->RichEditor()) {
    // The paste is used up here even when there is no cell text or the editor is read only; the
    // inherited paste never runs for the cell editor.
    if (const std::optional<std::string> cell = FGrid->PastedCellText(); cell && !ReadOnly()) SetSelText(*cell);
    return;
  }
  TRichEdit::Dispatch(M);
}

void TPlusRichEdit::ResizeRequested(const TRect& R) {
  TPlusStringGrid* g = FGrid;
  if (!g) return;
  const int h = R.Bottom - R.Top;
  // The renderer only measures: the size is kept for ReqWidth and ReqHeight, and no row changes.
  if (this == g->RichRenderer()) {
    FReqWidth = R.Right - R.Left;
    FReqHeight = h;
    return;
  }
  if (this != g->RichEditor() || !g->SizeWhileTyping()->Height() || FLocked) return;
  const int row = g->Row();
  const TRect cell = g->CellRect(g->Col(), row);
  // The row grows with the text as long as it stays inside the grid.
  if (h > g->RowHeights(row) && cell.Top + h < g->ClientHeight()) {
    SetHeight(h + 4);
    g->SetRowHeights(row, h + 5);
    if (g->OnEndRowSize) g->OnEndRowSize(g, row);
  }
}

void TPlusRichEdit::WMKillFocus(TMessage& M) {
  // The focus goes elsewhere: the edit ends with the text stored, unless a
  // pop-up edit has just closed.
  if (FGrid && !FGrid->PopupClosed() && FGrid->EditorShowing() && FGrid->CurrentEditorType() == edRichEdit && Visible())
    FGrid->EndCellEdit();
  TRichEdit::WMKillFocus(M);
}

void TPlusRichEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  // The inherited step comes first, so a key handler that sets Key to 0 keeps the paste and the
  // row move from happening.
  TRichEdit::KeyDown(Key, Shift);
  TPlusStringGrid* g = FGrid;
  if (g && this == g->RichEditor() && IsPasteKey(Key, Shift)) {
    Perform(WM_PASTE, 0, 0);
    Key = 0;
    return;
  }
  if (!g || (Key != VK_UP && Key != VK_DOWN) || g->WordWrap() || g->Multilinecells()) return;
  // One line per cell: Up and Down move to the neighbouring row.
  uint16_t k = Key;
  Key = 0;
  // Taking the focus away runs WMKillFocus, which stores the text and ends the edit before the
  // grid handles the arrow on its current row.
  if (g->CanFocus()) g->SetFocus();
  g->EditorKeyDown(k, Shift);
}

void TPlusRichEdit::SelectionChange() {
  TRichEdit::SelectionChange();
  // The renderer's selection changes are not reported, only those of the cell editor.
  if (FGrid && this == FGrid->RichEditor() && FGrid->OnRichEditSelectionChange) FGrid->OnRichEditSelectionChange(FGrid);
}
