// The grid's own-control editors: combo, spin, button and Unicode edits, check box and push button wrappers.
#include "grid/plusgrid_wrappers.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <type_traits>

#include "grid/plusgrid.h"
#include "grid/plusgrid_editor.h"
#include "grid/support/publish_helpers.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/exchange/clipboard.h"

namespace {

// Adapts combos, spins, button and Unicode edits, a memo, a date picker, a check box and a push
// button to work as cell editors. TGridEditorWrapper handles paste, character filtering and dialog
// keys before the control does, and ends the grid's edit when focus leaves. The KeyDown methods
// pick out the keys that leave: text editors write and validate their text first, stay open if it
// is refused, and otherwise hand the key to the grid. The Unicode editors also leave their last
// text with the grid before the edit ends. Without a grid as owner, FGrid is null and the controls
// mostly act on their own.
bool IsOneOf(uint16_t Key, std::initializer_list<uint16_t> Keys) {
  return std::find(Keys.begin(), Keys.end(), Key) != Keys.end();
}

// The four arrow codes are consecutive, Left, Up, Right, Down, so a range test covers them.
bool IsArrow(uint16_t Key) { return Key >= VK_LEFT && Key <= VK_DOWN; }

// Caret positions count UTF-16 units.
int CharCount(const std::string& Text) { return static_cast<int>(Utf8ToUtf16(Text).size()); }

// A memo's end: its line breaks are one character there.
int MemoEnd(const std::u16string& Text) {
  int n = static_cast<int>(Text.size());
  // The text a, CR, LF, b has four units and one pair, so the end is 3. Testing i + 1 against the
  // size keeps an empty text out of the loop, where size minus one would wrap around.
  for (size_t i = 0; i + 1 < Text.size(); ++i)
    if (Text[i] == u'\r' && Text[i + 1] == u'\n') --n;
  return n;
}

void FocusGrid(TPlusStringGrid* G) {
  if (G->CanFocus()) G->SetFocus();
}

// The leave rule's write and validation for an editor of 8-bit text: the
// text goes into the cell and is validated; a rejected text gives way to
// what the cell holds again and the editor stays. True when it may leave.
template <class E>
bool CommitText(TPlusStringGrid* G, E* Editor) {
  const std::string text = Editor->Text();
  // Writing first does not hide the change from ValidateCell, which compares with the start text
  // remembered when the edit was marked, not with the cell.
  G->SetCurrentCellText(text);
  if (!G->ValidateCell(text)) {
    Editor->SetText(G->GetCurrentCellText());
    Editor->SetSelStart(CharCount(Editor->Text()));
    Editor->Invalidate();
    return false;
  }
  // The text is read back because the checker or the handler may have replaced the typed value,
  // and the editor must show what was stored.
  Editor->SetText(G->GetCurrentCellText());
  return true;
}

// The same for the Unicode editors; WriteFirst puts the text into the cell
// before it is validated.
template <class E>
bool CommitWideText(TPlusStringGrid* G, E* Editor, bool WriteFirst) {
  const std::u16string text = Editor->Text();
  // Without WriteFirst the cell keeps its old text until ValidateCellWide accepts the new one and
  // stores it itself.
  if (WriteFirst) G->SetCurrentCellWideText(text);
  if (!G->ValidateCellWide(text)) {
    Editor->SetText(G->GetCurrentCellWideText());
    Editor->SetSelStart(static_cast<int>(Editor->Text().size()));
    Editor->Invalidate();
    return false;
  }
  if (WriteFirst) Editor->SetText(G->GetCurrentCellWideText());
  return true;
}

// The end of the leave rule: Tab with goTabs ends the edit and tabs on,
// every other key leaves the editor through the grid.
void LeaveWithKey(TPlusStringGrid* G, uint16_t& Key, TShiftState Shift) {
  // The key is copied and then zeroed, which tells the control that it has been dealt with; the
  // copy decides what the grid does.
  const uint16_t key = Key;
  Key = 0;
  if (key == VK_TAB && G->Options().Contains(goTabs)) {
    // The edit ends before the focus returns to the grid and the current cell moves, so the text
    // is settled while its own cell is still current.
    G->EndCellEdit();
    FocusGrid(G);
    G->TabToCell(Shift.Contains(ssShift));
    return;
  }
  G->LeaveEditorByKey(key, Shift);
}

// Tab and Enter type nothing in the one-line editors that leave with them.
bool DropTabAndEnter(TMessage& M) {
  // A key down for Tab or Enter can still be followed by its character message. Answering it here
  // keeps it from the edit control, which would beep or insert it.
  if (M.WParam != '\t' && M.WParam != '\r') return false;
  M.Result = 0;
  return true;
}

// The leave keys of the Unicode one-line editors; false for any other key.
// WriteFirst puts the text into the cell before it is validated.
template <class E>
bool LeaveWideEditor(TPlusStringGrid* G, E* Editor, uint16_t& Key, TShiftState Shift, bool WriteFirst) {
  // False means the caller must hand the key to its base control. True means it was handled here,
  // even when the text was refused and the editor stays.
  if (!G || !IsOneOf(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN})) return false;
  // Escape takes back the cell's text and skips validation; the other leave keys must pass it
  // first.
  if (Key == VK_ESCAPE) Editor->SetText(G->GetCurrentCellWideText());
  else if (!CommitWideText(G, Editor, WriteFirst)) {
    Key = 0;
    return true;
  }
  LeaveWithKey(G, Key, Shift);
  return true;
}

// Enter is always wanted; Tab while the grid tabs between cells.
void WantKeys(TPlusStringGrid* G, TMessage& M) {
  // The bits are added to what the control already asked for, so its own wishes survive.
  M.Result |= DLGC_WANTALLKEYS | DLGC_WANTARROWS;
  if (G && G->Options().Contains(goTabs)) M.Result |= DLGC_WANTTAB;
}

// A combo's item as the grid's events take it.
std::string ItemUtf8(const std::string& Item) { return Item; }
// Together with the overload above this lets the templates below serve the 8-bit and the Unicode
// combo with the same code.
std::string ItemUtf8(const std::u16string& Item) { return Utf16ToUtf8(Item); }

// The choice of a combo's item Index (-1 none) as the grid reports it; the
// item's object is read after the first event.
template <class TItems>
void ReportComboChoice(TPlusStringGrid* G, TItems* Items, int Index, const std::string& Item) {
  // The handlers get the real column, which can differ from the display column.
  const int c = G->RealColIndex(G->Col());
  if (G->OnComboChange) G->OnComboChange(G, c, G->Row(), Index, Item);
  if (G->OnComboObjectChange)
    G->OnComboObjectChange(G, c, G->Row(), Index, Item, Index >= 0 ? Items->Objects(Index) : nullptr);
}

// The first item of Items whose text starts with the typed prefix, -1 when none.
template <class GetItem>
int FindCompletion(const std::string& Typed, bool CaseSensitive, int Count, GetItem Item) {
  // The prefix is folded once and each item as it is reached: typed be becomes BE and matches Beta
  // as BETA. An empty prefix would match the first item, so the callers return before that.
  const std::string prefix = CaseSensitive ? Typed : AnsiUpperCase(Typed);
  for (int i = 0; i < Count; ++i) {
    const std::string item = CaseSensitive ? Item(i) : AnsiUpperCase(Item(i));
    if (item.compare(0, prefix.size(), prefix) == 0) return i;
  }
  return -1;
}

// The drop-down width that shows the widest of the texts.
int DropWidthFor(int Width, int DropDownCount, TCanvas* Canvas, const std::vector<std::string>& Texts) {
  // The result is never narrower than the control. Width 100 with a text of 90 stays 100 in a
  // short list, but a list that scrolls needs more room: 100 - 25 is less than 90, so it becomes
  // 115.
  int w = Width;
  const bool scrolls = static_cast<int>(Texts.size()) > DropDownCount;
  for (const std::string& t : Texts) {
    const int tw = Canvas->TextWidth(t);
    if (scrolls) {
      if (w - 25 < tw) w = tw + 25;
    } else if (w - 5 < tw) {
      w = tw + 8;
    }
  }
  return w;
}

// The combos' leave keys: Tab, Enter and Escape always; Left and Right in a
// list or while the list is open; else the keys that move between rows.
bool IsComboLeaveKey(uint16_t Key, TShiftState Shift, bool ListKeys) {
  // Alt+Down must be tested first: it stays with the combo, although Down alone would leave an
  // editable one.
  if (Key == VK_DOWN && Shift.Contains(ssAlt)) return false;
  // Up and Down are missing here on purpose of the list itself, which uses them to move between
  // its items; in the other case Left and Right stay with the caret.
  if (ListKeys) return IsOneOf(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RIGHT});
  return IsOneOf(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_UP, VK_DOWN});
}

// After the combo's own steps: a list (or an open one) ends the edit and
// passes Left and Right to the grid, then the key leaves the editor.
void LeaveCombo(TPlusStringGrid* G, bool ListKeys, uint16_t& Key, TShiftState Shift) {
  // For Left in a list the edit ends, the grid gets Left through EditorKeyDown, and Key becomes 0,
  // so LeaveEditorByKey below receives 0 and the arrow is not used twice. Enter keeps its code and
  // is handled by that last call.
  if (ListKeys) {
    G->EndCellEdit();
    if (Key == VK_LEFT || Key == VK_RIGHT) {
      // EditorKeyDown may change the key it is given, so it works on a copy and the tests below
      // still see the original.
      uint16_t k = Key;
      G->EditorKeyDown(k, Shift);
    }
    if (IsArrow(Key) || Key == VK_PRIOR || Key == VK_NEXT) Key = 0;
  }
  const uint16_t k = Key;
  Key = 0;
  G->LeaveEditorByKey(k, Shift);
}

// The caret goes to the character under the mouse after a click that asked
// for it.
template <class C>
void CaretToMouse(TPlusStringGrid* G, C* Control) {
  if (!G || !G->CaretToMouse()) return;
  TPoint screen{};
  GetCursorPos(screen);
  const TPoint p = Control->ScreenToClient(screen);
  // The far edges are excluded: in a control 80 wide, x runs from 0 to 79. Outside it the caret
  // stays where it is.
  if (p.X >= 0 && p.Y >= 0 && p.X < Control->Width() && p.Y < Control->Height()) {
    const int at = Control->CharFromPos(p);
    if (at >= 0) {
      Control->SetSelStart(at);
      Control->SetSelLength(0);
    }
  }
  // The request serves one focus change and is cleared even when the mouse was outside the
  // control.
  G->SetCaretToMouse(false);
}

// The 8-bit text of TControl is named explicitly because the Unicode edits have a Text of their
// own; its length is converted to UTF-16 units for the caret.
void CaretToEndUnlessSelectAll(TPlusStringGrid* G, TCustomEdit* E) {
  if (!G) return;
  if (G->Navigation()->EditSelectAll()) E->SelectAll();
  else {
    E->SetSelStart(CharCount(E->TControl::Text()));
    E->SetSelLength(0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TGridEditorWrapper

template <class TBase, TEditorDialogKeys Keys>
TGridEditorWrapper<TBase, Keys>::TGridEditorWrapper(TComponent* AOwner)
    : TBase(AOwner), FGrid(dynamic_cast<TPlusStringGrid*>(AOwner)) {
  // The cell gives the size, whatever the font.
  if constexpr (std::is_base_of_v<TCustomEdit, TBase>) this->SetAutoSize(false);
}

// A control that edits text: a paste there is the cell's.
template <class TBase>
concept TakesPastedText = requires(TBase& b, const std::string& s) {
  b.SetSelText(s);
};

// Takes the text from the grid, lets two events refuse it, and then replaces the editor's
// selection. Without text from the grid nothing happens and no event is raised. The cell itself is
// not written here.
template <class TBase, TEditorDialogKeys Keys>
void TGridEditorWrapper<TBase, Keys>::PasteCell() {
  std::optional<std::string> value = FGrid->PastedCellText();
  if (!value) return;
  bool allow = true;
  // Both events share one flag, and the second is raised even after the first refused, so the
  // decision is read after both.
  if (FGrid->OnClipboardPaste) FGrid->OnClipboardPaste(this, allow);
  if (FGrid->OnClipboardBeforePasteCell)
    FGrid->OnClipboardBeforePasteCell(this, FGrid->Col(), FGrid->Row(), *value, allow);
  if (!allow || !this->Enabled()) return;
  // The test is made at compile time: controls without ReadOnly or EditorEnabled skip the check
  // instead of failing to compile.
  if constexpr (requires(TBase & b) { b.ReadOnly(); }) {
    if (this->ReadOnly()) return;
  }
  if constexpr (requires(TBase & b) { b.EditorEnabled(); }) {
    if (!this->EditorEnabled()) return;
  }
  if constexpr (TakesPastedText<TBase>) this->SetSelText(*value);
}

// Runs before the control sees a message. Pastes go to PasteCell, typed characters through
// FilterEditorChar, and the rest straight to the base.
template <class TBase, TEditorDialogKeys Keys>
void TGridEditorWrapper<TBase, Keys>::WndProc(TMessage& Message) {
  if constexpr (TakesPastedText<TBase>) {
    if (FGrid && ((Message.Msg == WM_KEYDOWN &&
                   IsPasteKey(static_cast<uint16_t>(Message.WParam), KeyDataToShiftState(Message.LParam))) ||
                  Message.Msg == WM_PASTE)) {
      // Returning without the base call keeps the control from pasting the clipboard a second
      // time.
      PasteCell();
      Message.Result = 1;
      return;
    }
  }
  if (Message.Msg == WM_CHAR && FGrid) {
    // Controls without a selection, such as buttons, hand the filter an empty text and zero
    // positions.
    std::string text;
    int selStart = 0, selLength = 0;
    if constexpr (requires(TBase & b) {
                    b.SelStart();
                    b.SelLength();
                  }) {
      text = this->TControl::Text();
      selStart = this->SelStart();
      selLength = this->SelLength();
    }
    const bool ctrl = GetKeyState(VK_CONTROL) < 0 || KeyDataToShiftState(Message.LParam).Contains(ssCtrl);
    const uint32_t ch = FilterEditorChar(FGrid->CurrentEditorType(), static_cast<uint32_t>(Message.WParam), ctrl, text,
                                         selStart, selLength);
    // Zero drops the character; any other result replaces the typed one before the control
    // receives it.
    if (ch == 0) {
      Message.Result = 1;
      return;
    }
    Message.WParam = ch;
  }
  TBase::WndProc(Message);
}

// The Keys parameter picks how much is claimed: dkLeave asks for arrows and other keys, plus Tab
// under goTabs; dkNoTab leaves out the Tab request; otherwise just Tab under goTabs is added. The
// base runs first because the bits are added to its result.
template <class TBase, TEditorDialogKeys Keys>
void TGridEditorWrapper<TBase, Keys>::WMGetDlgCode(TMessage& M) {
  TBase::WMGetDlgCode(M);
  if constexpr (Keys == TEditorDialogKeys::dkLeave) {
    WantKeys(FGrid, M);
  } else if constexpr (Keys == TEditorDialogKeys::dkNoTab) {
    M.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
  } else {
    if (FGrid && FGrid->Options().Contains(goTabs)) M.Result |= DLGC_WANTTAB;
  }
}

// The edit is ended while the control still holds its text, before its own exit handling runs.
template <class TBase, TEditorDialogKeys Keys>
void TGridEditorWrapper<TBase, Keys>::CMExit(TMessage& M) {
  if (FGrid) FGrid->EndCellEdit();
  TBase::CMExit(M);
}

// The member templates are defined in this source file, so each base used by a wrapper class needs
// its instantiation here or the link fails. The memo and the push button name their key mode; the
// others take the default.
template class TGridEditorWrapper<TASGCustomCombo>;
template class TGridEditorWrapper<TASGUniCustomCombo>;
template class TGridEditorWrapper<TPsgSpinEdit>;
template class TGridEditorWrapper<TPsgEditBtn>;
template class TGridEditorWrapper<TPsgUnitEditBtn>;
template class TGridEditorWrapper<TCustomUNIEdit>;
template class TGridEditorWrapper<TPsgUniEditBtn>;
template class TGridEditorWrapper<TPsgUniMemo, TEditorDialogKeys::dkTabsOnly>;
template class TGridEditorWrapper<TDateTimePicker>;
template class TGridEditorWrapper<TCheckBox>;
template class TGridEditorWrapper<TButton, TEditorDialogKeys::dkNoTab>;

// ---------------------------------------------------------------------------
// TGridComboWrapper

template <class TBase>
TGridComboWrapper<TBase>::TGridComboWrapper(TComponent* AOwner) : TGridEditorWrapper<TBase>(AOwner) {
  this->SetButtonWidth(16);
}

template <class TBase>
void TGridComboWrapper<TBase>::WndProc(TMessage& Message) {
  TPlusStringGrid* g = this->FGrid;
  if (g && Message.Msg == WM_MOUSEWHEEL) {
    // The wheel steps through the items; the grid does not scroll.
    const int delta = static_cast<int16_t>(HIWORD(Message.WParam));
    const int i = this->ItemIndex(), n = this->Items()->Count();
    // One message moves one item, however large the delta, and stops at either end. From no
    // selection, index -1, a step down picks item 0 if there is one.
    if (delta < 0) {
      if (i + 1 < n) this->SetItemIndex(i + 1);
    } else if (i > 0) {
      this->SetItemIndex(i - 1);
    }
    const int now = this->ItemIndex();
    const std::string item = now >= 0 ? ItemUtf8(this->Items()->Strings(now)) : std::string();
    ReportComboChoice(g, this->Items(), now, item);
    Message.Result = 0;
    return;
  }
  TGridEditorWrapper<TBase>::WndProc(Message);
}

// A pure drop-down list has no text caret to place, so the mouse position matters just for the
// other styles.
template <class TBase>
void TGridComboWrapper<TBase>::WMSetFocus(TMessage& M) {
  TBase::WMSetFocus(M);
  if (this->Style() != csDropDownList) CaretToMouse(this->FGrid, this);
}

template <class TBase>
void TGridComboWrapper<TBase>::KeyPress(char& Key) {
  if (Key == '\r' || Key == '\t') {
    Key = 0;
    return;
  }
  // The index is compared before and after the base call, since a typed character can select
  // another item; an unchanged index raises no event.
  const int before = this->ItemIndex();
  TBase::KeyPress(Key);
  TPlusStringGrid* g = this->FGrid;
  if (g && this->ItemIndex() != before && g->OnComboChange)
    g->OnComboChange(this, g->RealColIndex(g->Col()), g->Row(), this->ItemIndex(), ItemUtf8(this->Text()));
}

// The items are measured with the given canvas, so it must carry the font the list is drawn with.
template <class TBase>
void TGridComboWrapper<TBase>::SizeDropDownToItems(TCanvas* Canvas) {
  std::vector<std::string> texts;
  for (int i = 0; i < this->Items()->Count(); ++i) texts.push_back(ItemUtf8(this->Items()->Strings(i)));
  this->Perform(CB_SETDROPPEDWIDTH,
                static_cast<WPARAM>(DropWidthFor(this->Width(), this->DropDownCount(), Canvas, texts)), 0);
}

template class TGridComboWrapper<TASGCustomCombo>;
template class TGridComboWrapper<TASGUniCustomCombo>;

// ---------------------------------------------------------------------------
// TGridCombo

ZV_CLASS_IMPL(TGridCombo, TASGCustomCombo)

void TGridCombo::DeclareProperties(TClassInfo& c) {
  PublishEvent<TGridCombo>(c, "OnReturnKey", &TGridCombo::OnReturnKey);
}

TGridCombo::TGridCombo(TComponent* AOwner) : TGridComboWrapper(AOwner) {}

// With LookupHistory a new, non-empty text joins the items, once, since IndexOf is asked first.
// This happens before the base ends the edit, while the text is still the typed one.
void TGridCombo::CMExit(TMessage& M) {
  if (FGrid && FGrid->LookupHistory() && !Text().empty() && Items()->IndexOf(Text()) < 0) Items()->Add(Text());
  TGridEditorWrapper::CMExit(M);
}

// Sorts each key into one of two ways: keys that do not leave go to the combo, the others commit
// or restore the text and go to the grid. Enter, Tab, Up and Down need a successful commit first.
void TGridCombo::KeyDown(uint16_t& Key, TShiftState Shift) {
  // KeyUp completes the text afterwards; without this flag, Backspace or Delete would have the
  // removed letters put straight back.
  FCompletion = Key != VK_BACK && Key != VK_DELETE;
  // Settled once up front, because the later steps can close the list and the key must be treated
  // by the state it was pressed in.
  const bool listKeys = Style() == csDropDownList || DroppedDown();
  if (!FGrid || !IsComboLeaveKey(Key, Shift, listKeys)) {
    TASGCustomCombo::KeyDown(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FGrid;
  // No character follows a key that leaves, so Enter is reported here.
  if (Key == VK_RETURN && OnReturnKey) OnReturnKey(this);
  if (Key == VK_ESCAPE) {
    // The matching item is selected if there is one. An editable combo also gets the text itself,
    // since the cell may hold something that is not in the list.
    const std::string cell = g->GetCurrentCellText();
    const int i = Items()->IndexOf(cell);
    if (i >= 0) SetItemIndex(i);
    if (Style() != csDropDownList) SetText(cell);
  }
  if (IsOneOf(Key, {VK_RETURN, VK_TAB, VK_UP, VK_DOWN}) && !CommitText(g, this)) {
    Key = 0;
    return;
  }
  // Tab under goTabs leaves through LeaveWithKey, which moves by TabToCell; the other leave keys
  // go on to LeaveCombo.
  if (Key == VK_TAB && g->Options().Contains(goTabs)) {
    LeaveWithKey(g, Key, Shift);
    return;
  }
  LeaveCombo(g, listKeys, Key, Shift);
}

// Completion waits for the key release, when the typed character is already in the text.
void TGridCombo::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (Key != VK_RETURN) TASGCustomCombo::KeyUp(Key, Shift);
  Complete();
}

// Offers the rest of an item that starts with the text before the caret. The combo's own items are
// searched first, then the grid's LookupItems; a match there sets the text but no item index.
void TGridCombo::Complete() {
  if (!FCompletion || !FGrid || !FGrid->Lookup() || Style() == csDropDownList) return;
  const std::u16string text = Utf8ToUtf16(Text());
  // SelStart counts UTF-16 units, so the text is cut in that form and converted back. The part
  // after the caret, such as an earlier completion, is ignored.
  const std::string typed = Utf16ToUtf8(text.substr(0, std::min(text.size(), static_cast<size_t>(SelStart()))));
  if (typed.empty()) return;
  const bool cs = FGrid->LookupCaseSensitive();
  auto complete = [&](const std::string& item) {
    // The typed letters keep their case and the added ones end up selected: be with item Beta
    // gives beta with ta selected, so the next typed letter replaces it. At most 255 units are
    // added.
    const std::string rest = Utf16ToUtf8(Utf8ToUtf16(item.substr(typed.size())).substr(0, 255));
    SetText(typed + rest);
    SetSelStart(CharCount(typed));
    SetSelLength(CharCount(rest));
  };
  const int i = FindCompletion(typed, cs, Items()->Count(), [&](int k) { return Items()->Strings(k); });
  if (i >= 0) {
    // The index is set before the text, so that the typed letters and the selection made by
    // complete have the last word.
    SetItemIndex(i);
    complete(Items()->Strings(i));
    return;
  }
  TStringList* lookup = FGrid->LookupItems();
  const int j = FindCompletion(typed, cs, lookup->Count(), [&](int k) { return lookup->Strings(k); });
  if (j >= 0) complete(lookup->Strings(j));
}

void TGridCombo::Change() {
  TASGCustomCombo::Change();
  // While the grid itself fills the editor, nothing is reported as a user's change.
  if (!FGrid || FGrid->FillingEditor()) return;
  FGrid->OwnEditorChanged(Text());
  // An edit of the text is reported as a change of the choice as well.
  const int i = ItemIndex();
  ReportComboChoice(FGrid, Items(), i, i >= 0 ? Items()->Strings(i) : std::string());
  if (FGrid->OnComboChange) FGrid->OnComboChange(FGrid, FGrid->Col(), FGrid->Row(), -1, Text());
}

// Under a grid the base method is not called: the grid's events come first, then OnSelect, or
// OnChange when OnSelect has no handler.
void TGridCombo::Select() {
  if (!FGrid) {
    TASGCustomCombo::Select();
    return;
  }
  const int i = ItemIndex();
  ReportComboChoice(FGrid, Items(), i, i >= 0 ? Items()->Strings(i) : std::string());
  if (OnSelect) OnSelect(this);
  else if (OnChange) OnChange(this);
  FGrid->OwnEditorChanged(Text());
}

// ---------------------------------------------------------------------------
// TGridUniCombo

ZV_CLASS_IMPL(TGridUniCombo, TASGUniCustomCombo)

void TGridUniCombo::DeclareProperties(TClassInfo& c) {
  PublishEvent<TGridUniCombo>(c, "OnReturnKey", &TGridUniCombo::OnReturnKey);
}

TGridUniCombo::TGridUniCombo(TComponent* AOwner) : TGridComboWrapper(AOwner) {}

void TGridUniCombo::CMExit(TMessage& M) {
  if (FGrid) {
    // Must precede the base call: ending the edit can lead to SelectCell, which validates a wide
    // cell by this kept text.
    FGrid->SetLastWideEditorText(Text());
    if (FGrid->LookupHistory() && !Text().empty() && Items()->IndexOf(Text()) < 0) Items()->Add(Text());
  }
  TGridEditorWrapper::CMExit(M);
}

// Follows TGridCombo::KeyDown but has no commit step, so Enter and Tab are not held back here by a
// refused value.
void TGridUniCombo::KeyDown(uint16_t& Key, TShiftState Shift) {
  FCompletion = Key != VK_BACK && Key != VK_DELETE;
  const bool listKeys = Style() == csDropDownList || DroppedDown();
  if (!FGrid || !IsComboLeaveKey(Key, Shift, listKeys)) {
    TASGUniCustomCombo::KeyDown(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FGrid;
  if (Key == VK_RETURN && OnReturnKey) OnReturnKey(this);
  // The cell's own text goes back first, so the end of the edit finds the old value in the editor.
  if (Key == VK_ESCAPE) {
    const std::u16string cell = g->GetCurrentCellWideText();
    const int i = Items()->IndexOf(cell);
    if (i >= 0) SetItemIndex(i);
    if (Style() != csDropDownList) SetText(cell);
  }
  // The value is stored and validated by the end of the edit.
  LeaveCombo(g, listKeys, Key, Shift);
}

void TGridUniCombo::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (Key != VK_RETURN) TASGUniCustomCombo::KeyUp(Key, Shift);
  Complete();
}

// Positions and lengths stay in UTF-16 units here; UTF-8 serves just the comparison in
// FindCompletion. Unlike the 8-bit combo, no further list is tried after the items.
void TGridUniCombo::Complete() {
  if (!FCompletion || !FGrid || !FGrid->Lookup() || Style() == csDropDownList) return;
  const std::u16string text = Text();
  const std::u16string typed = text.substr(0, std::min(text.size(), static_cast<size_t>(SelStart())));
  if (typed.empty()) return;
  const int i = FindCompletion(Utf16ToUtf8(typed), FGrid->LookupCaseSensitive(), Items()->Count(),
                               [&](int k) { return Utf16ToUtf8(Items()->Strings(k)); });
  if (i < 0) return;
  const std::u16string item = Items()->Strings(i);
  // substr throws when its start lies past the end, so an item no longer than the typed text gives
  // an empty rest.
  const std::u16string rest = item.size() > typed.size() ? item.substr(typed.size(), 255) : std::u16string();
  SetItemIndex(i);
  SetText(typed + rest);
  SetSelStart(static_cast<int>(typed.size()));
  SetSelLength(static_cast<int>(rest.size()));
}

// The base method runs first, so the handler finds the combo's own selection handling finished.
void TGridUniCombo::Select() {
  TASGUniCustomCombo::Select();
  if (!FGrid || !FGrid->OnComboChange) return;
  const int i = ItemIndex();
  FGrid->OnComboChange(FGrid, FGrid->RealColIndex(FGrid->Col()), FGrid->Row(), i,
                       i >= 0 ? Utf16ToUtf8(Items()->Strings(i)) : std::string());
}

// ---------------------------------------------------------------------------
// TGridSpin

ZV_CLASS_IMPL_NOPROPS(TGridSpin, TPsgSpinEdit)

TGridSpin::TGridSpin(TComponent* AOwner) : TGridEditorWrapper(AOwner) {
  SetMaxValue(100);
  SetMinValue(0);
  SetIncrement(1);
  SetBorderStyle(bsNone);
}

// KeyDown has already acted on Tab and Enter, so their characters end here.
void TGridSpin::WMChar(TMessage& M) {
  if (!DropTabAndEnter(M)) TPsgSpinEdit::WMChar(M);
}

void TGridSpin::WMKeyDown(TMessage& M) {
  // The spin steps with these keys before its key events run: the editor's
  // own handling comes first.
  if (FGrid && IsOneOf(static_cast<uint16_t>(M.WParam), {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT})) {
    // True means that KeyDown used the key up. Up then leaves the cell without also changing the
    // value on its way out.
    if (DoKeyDown(M)) return;
  }
  TPsgSpinEdit::WMKeyDown(M);
}

// Tab, Enter, Escape, Up and Down leave the editor; Page Up, Page Down, Home and End change the
// value and stay.
void TGridSpin::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (!FGrid) {
    TPsgSpinEdit::KeyDown(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FGrid;
  if (IsOneOf(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN})) {
    if (Key == VK_ESCAPE) {
      // Escape goes back to the text the grid noted for the cell and skips the commit below.
      SetText(g->EscapeText());
      if (SpinType() == sptNormal) SetValue(Value());
      else if (SpinType() == sptFloat) SetFloatValue(FloatValue());
    }
    if (Key != VK_ESCAPE && !CommitText(g, this)) {
      Key = 0;
      return;
    }
    LeaveWithKey(g, Key, Shift);
    return;
  }
  if (IsOneOf(Key, {VK_PRIOR, VK_NEXT, VK_HOME, VK_END})) {
    // Home goes to the maximum and End to the minimum, so Home counts as a step up in the event.
    const bool up = Key == VK_PRIOR || Key == VK_HOME;
    if (SpinType() == sptNormal) {
      // A step that would pass a limit is dropped, not shortened: at 98 with increment 5 and
      // maximum 100 the value stays 98.
      const int v = Value(), step = Key == VK_PRIOR ? Increment() : -Increment();
      if (Key == VK_END) SetValue(MinValue());
      else if (Key == VK_HOME) SetValue(MaxValue());
      else if (v + step <= MaxValue() && v + step >= MinValue()) SetValue(v + step);
    } else if (SpinType() == sptFloat) {
      const double v = FloatValue(), step = Key == VK_PRIOR ? IncrementFloat() : -IncrementFloat();
      if (Key == VK_END) SetFloatValue(MinFloatValue());
      else if (Key == VK_HOME) SetFloatValue(MaxFloatValue());
      else if (v + step <= MaxFloatValue() && v + step >= MinFloatValue()) SetFloatValue(v + step);
    }
    if (g->OnSpinClick) g->OnSpinClick(g, g->Col(), g->Row(), Value(), up);
    // Numbers are stepped here only; dates and times step or move the caret
    // as the spin edit does.
    if (SpinType() == sptNormal || SpinType() == sptFloat) Key = 0;
  }
  TPsgSpinEdit::KeyDown(Key, Shift);
}

void TGridSpin::KeyPress(char& Key) {
  if (Key == '\r') return;
  TPsgSpinEdit::KeyPress(Key);
}

// The base steps the value first, so the event reports the new one.
void TGridSpin::SpinUp(TObject* Sender) {
  TPsgSpinEdit::SpinUp(Sender);
  SpinClicked(true);
}

void TGridSpin::SpinDown(TObject* Sender) {
  TPsgSpinEdit::SpinDown(Sender);
  SpinClicked(false);
}

// Each spin type has its own event, which carries the value in that type; the keyboard steps in
// KeyDown report through OnSpinClick.
void TGridSpin::SpinClicked(bool Up) {
  TPlusStringGrid* g = FGrid;
  if (!g) return;
  switch (SpinType()) {
    case sptNormal:
      if (g->OnSpinClick) g->OnSpinClick(g, g->Col(), g->Row(), Value(), Up);
      break;
    case sptFloat:
      if (g->OnFloatSpinClick) g->OnFloatSpinClick(g, g->Col(), g->Row(), FloatValue(), Up);
      break;
    case sptDate:
      if (g->OnDateSpinClick) g->OnDateSpinClick(g, g->Col(), g->Row(), DateValue(), Up);
      break;
    case sptTime:
      if (g->OnTimeSpinClick) g->OnTimeSpinClick(g, g->Col(), g->Row(), TimeValue(), Up);
      break;
  }
}

void TGridSpin::Change() {
  TPsgSpinEdit::Change();
  if (FGrid) FGrid->OwnEditorChanged(Text());
}

// ---------------------------------------------------------------------------
// TGridEditBtn

ZV_CLASS_IMPL_NOPROPS(TGridEditBtn, TPsgEditBtn)

TGridEditBtn::TGridEditBtn(TComponent* AOwner) : TGridEditorWrapper(AOwner) {
  SetBorderStyle(bsNone);
  SetButtonCaption("...");
  // The wrapper occupies the button's click event to route it to the grid.
  OnClickBtn = [this](TObject*) { ButtonClicked(); };
}

// The grid gets the present text and returns the one to show. The cell is not written here; the
// text reaches it when the edit is committed.
void TGridEditBtn::ButtonClicked() {
  if (!FGrid) return;
  SetText(FGrid->EllipsClick(Text()));
  SelectAll();
  Invalidate();
}

void TGridEditBtn::WMChar(TMessage& M) {
  // Enter is a leave key, handled in KeyDown, and must not arrive as a typed character.
  if (M.WParam == '\r') return;
  TPsgEditBtn::WMChar(M);
}

void TGridEditBtn::KeyDown(uint16_t& Key, TShiftState Shift) {
  // Noted before the key moves the caret, for KeyUp. Left pressed at position 1 ends at 0 but
  // started at 1, so the editor stays; the next Left starts at 0 and walks to the neighbouring
  // cell.
  FCaretAtKeyDown = SelStart();
  const bool leave = IsOneOf(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN});
  // With Ctrl held every key is the edit's own.
  if (!FGrid || !leave || Shift.Contains(ssCtrl)) {
    TPsgEditBtn::KeyDown(Key, Shift);
    return;
  }
  // The base KeyDown is skipped for leave keys, so the event is raised here. A handler that sets
  // the key to 0 keeps the editor open.
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  if (Key == 0) return;
  TPlusStringGrid* g = FGrid;
  if (Key == VK_ESCAPE) SetText(g->EscapeText());
  // Page Up and Page Down leave without this commit, and Escape has just restored its text.
  if (IsOneOf(Key, {VK_RETURN, VK_TAB, VK_UP, VK_DOWN}) && !CommitText(g, this)) {
    Key = 0;
    return;
  }
  LeaveWithKey(g, Key, Shift);
}

// With CursorWalkEditor on, Left at the start or Right at the end of the text moves to the next
// cell. A selection or a held Shift keeps the arrow for the edit.
void TGridEditBtn::KeyUp(uint16_t& Key, TShiftState Shift) {
  TPlusStringGrid* g = FGrid;
  const bool walk = g && g->Navigation()->CursorWalkEditor() && SelLength() == 0 && !Shift.Contains(ssShift);
  const bool right = walk && Key == VK_RIGHT && SelStart() == static_cast<int>(Text().size());
  const bool left = walk && Key == VK_LEFT && SelStart() == 0 && FCaretAtKeyDown == 0;
  if (right || left) {
    Key = 0;
    int next = g->Col() - 1;
    // The step right skips the cells the current one spans: from column 3 a span X of 1 leads to
    // 5, a span of 0 to 4.
    if (right) next = g->Col() + g->GetCellSpan(g->RealColIndex(g->Col()), g->Row()).X + 1;
    const bool inside = right ? next < g->ColCount() - 1 : next >= g->FixedCols();
    if (inside && g->HasCellControl(CellOfGrid(g->RealColIndex(next), g->Row()))) {
      // A neighbour with its own control is entered by SetCol, but only once the text has passed
      // validation; a refusal leaves the current column unchanged.
      if (g->ValidateCell(Text())) {
        g->EndCellEdit();
        g->SetCol(next);
      }
      return;
    }
    FocusGrid(g);
    TNavigation* nav = g->Navigation();
    // The advance direction is borrowed for this one step, so a grid set to advance another way
    // still walks sideways, and is then put back.
    const TAdvanceDirection dir = nav->AdvanceDirection();
    nav->SetAdvanceDirection(adLeftRight);
    g->AdvanceFromCell(g->CurrentCell(), true, false, right, true, true);
    nav->SetAdvanceDirection(dir);
    return;
  }
  if (Key != VK_RETURN) TPsgEditBtn::KeyUp(Key, Shift);
}

void TGridEditBtn::Change() {
  TPsgEditBtn::Change();
  if (FGrid) FGrid->OwnEditorChanged(Text());
}

// ---------------------------------------------------------------------------
// TGridUnitEditBtn

ZV_CLASS_IMPL_NOPROPS(TGridUnitEditBtn, TPsgUnitEditBtn)

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* AOwner) : TGridEditorWrapper(AOwner) {
  SetBorderStyle(bsNone);
  SetButtonCaption("...");
}

void TGridUnitEditBtn::WMChar(TMessage& M) {
  if (M.WParam == '\r') return;
  TPsgUnitEditBtn::WMChar(M);
}

// Value and unit are edited apart but share one cell text. The leave keys store and check the
// value alone, and a refusal has to split the cell's text again.
void TGridUnitEditBtn::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (!FGrid || !IsOneOf(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN})) {
    TPsgUnitEditBtn::KeyDown(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FGrid;
  if (Key == VK_ESCAPE) {
    // The editor receives the cell's whole text here, so the separate unit is emptied.
    SetText(g->GetCurrentCellText());
    SetUnitID("");
  }
  if (IsOneOf(Key, {VK_RETURN, VK_TAB, VK_UP, VK_DOWN})) {
    // The value alone is validated; the unit joins it when the edit ends.
    const std::string value = Text();
    g->SetCurrentCellText(value);
    if (!g->ValidateCell(value)) {
      // The cell holds value and unit again: both go back to their places.
      std::string v, u;
      TPlusStringGrid::SplitValueAndUnit(g->GetCurrentCellText(), v, u);
      SetText(v);
      SetUnitID(u);
      Invalidate();
      Key = 0;
      return;
    }
    // Read back because validation may have stored another value than the one typed.
    SetText(g->GetCurrentCellText());
  }
  LeaveWithKey(g, Key, Shift);
}

// ---------------------------------------------------------------------------
// TGridWideEdit, TGridUniEdit, TGridUniEditBtn

template <class TBase, bool WriteFirst>
TGridWideEdit<TBase, WriteFirst>::TGridWideEdit(TComponent* AOwner) : TGridEditorWrapper<TBase>(AOwner) {}

template <class TBase, bool WriteFirst>
void TGridWideEdit<TBase, WriteFirst>::WMChar(TMessage& M) {
  if (!DropTabAndEnter(M)) TBase::WMChar(M);
}

template <class TBase, bool WriteFirst>
void TGridWideEdit<TBase, WriteFirst>::WMSetFocus(TMessage& M) {
  TBase::WMSetFocus(M);
  // Placed after the base call, so that the selection or caret set here is the final one.
  CaretToEndUnlessSelectAll(this->FGrid, this);
}

template <class TBase, bool WriteFirst>
void TGridWideEdit<TBase, WriteFirst>::KeyPress(char& Key) {
  if (Key == '\r') return;
  TBase::KeyPress(Key);
}

template <class TBase, bool WriteFirst>
void TGridWideEdit<TBase, WriteFirst>::KeyDown(uint16_t& Key, TShiftState Shift) {
  // WriteFirst travels from the class to the commit: it decides whether the cell is written before
  // or by the validation.
  if (!LeaveWideEditor(this->FGrid, this, Key, Shift, WriteFirst)) TBase::KeyDown(Key, Shift);
}

template <class TBase, bool WriteFirst>
void TGridWideEdit<TBase, WriteFirst>::CMExit(TMessage& M) {
  // The text is kept for the validation of a wide cell.
  if (this->FGrid) this->FGrid->SetLastWideEditorText(this->Text());
  TGridEditorWrapper<TBase>::CMExit(M);
}

// The plain Unicode edit leaves storing to the validation; the one with a button writes the cell
// first and reads it back.
template class TGridWideEdit<TCustomUNIEdit, false>;
template class TGridWideEdit<TPsgUniEditBtn, true>;

ZV_CLASS_IMPL_NOPROPS(TGridUniEdit, TCustomUNIEdit)

TGridUniEdit::TGridUniEdit(TComponent* AOwner) : TGridWideEdit(AOwner) { SetBorderStyle(bsNone); }

ZV_CLASS_IMPL_NOPROPS(TGridUniEditBtn, TPsgUniEditBtn)

TGridUniEditBtn::TGridUniEditBtn(TComponent* AOwner) : TGridWideEdit(AOwner) { SetButtonCaption("..."); }

// ---------------------------------------------------------------------------
// TGridUniMemo

ZV_CLASS_IMPL_NOPROPS(TGridUniMemo, TPsgUniMemo)

TGridUniMemo::TGridUniMemo(TComponent* AOwner) : TGridEditorWrapper(AOwner) {
  // Enter starts a new line of the cell.
  SetWantReturns(true);
}

void TGridUniMemo::WMChar(TMessage& M) {
  // A Tab character would otherwise be typed into the memo, although KeyDown treats Tab as the key
  // that leaves.
  if (M.WParam == '\t') {
    M.Result = 0;
    return;
  }
  TPsgUniMemo::WMChar(M);
}

// The caret goes after the last character, with each line break counted once as MemoEnd does.
void TGridUniMemo::WMSetFocus(TMessage& M) {
  TPsgUniMemo::WMSetFocus(M);
  if (!FGrid) return;
  if (FGrid->Navigation()->EditSelectAll()) SelectAll();
  else SetSelStart(MemoEnd(Text()));
}

// Just Tab and Escape leave: Enter and the arrows are needed for moving and writing within several
// lines.
void TGridUniMemo::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (!FGrid || (Key != VK_TAB && Key != VK_ESCAPE)) {
    TPsgUniMemo::KeyDown(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FGrid;
  if (Key == VK_ESCAPE) {
    SetText(g->GetCurrentCellWideText());
    LeaveWithKey(g, Key, Shift);
    return;
  }
  const std::u16string text = Text();
  // The same steps as CommitWideText with writing first, kept separate because the caret after a
  // refusal must come from MemoEnd; the plain text size would count each CR LF pair twice.
  g->SetCurrentCellWideText(text);
  if (!g->ValidateCellWide(text)) {
    SetText(g->GetCurrentCellWideText());
    SetSelStart(MemoEnd(Text()));
    Invalidate();
    Key = 0;
    return;
  }
  SetText(g->GetCurrentCellWideText());
  // Ended through the grid, the edit counts as open until it is stored.
  if (g->Options().Contains(goTabs)) g->SetEditorShowing(true);
  LeaveWithKey(g, Key, Shift);
}

void TGridUniMemo::CMExit(TMessage& M) {
  // As in the other Unicode editors, the text is kept before the base ends the edit.
  if (FGrid) FGrid->SetLastWideEditorText(Text());
  TGridEditorWrapper::CMExit(M);
}

// ---------------------------------------------------------------------------
// TGridDatePicker

ZV_CLASS_IMPL(TGridDatePicker, TDateTimePicker)

void TGridDatePicker::DeclareProperties(TClassInfo& c) { PublishCaptionAsText<TGridDatePicker>(c); }

TGridDatePicker::TGridDatePicker(TComponent* AOwner) : TGridEditorWrapper(AOwner) {
  OnCloseUp = [this](TObject*) {
    // This event takes the row before the column, the reverse of the combo and spin events.
    if (FGrid && FGrid->OnDatePickerCloseUp) FGrid->OnDatePickerCloseUp(this, FGrid->Row(), FGrid->Col());
  };
}

void TGridDatePicker::WMNCPaint(TMessage& M) {
  TDateTimePicker::WMNCPaint(M);
  TCanvas* c = NCCanvas();
  if (!c) return;
  // Two frames in the window colour over the border: the picker looks flat.
  c->Brush()->SetColor(clWindow);
  c->Brush()->SetStyle(bsSolid);
  // At width 100 the first frame spans 0 to 100 and the second 1 to 99, which together cover a
  // border two pixels thick.
  TRect r = Rect(0, 0, Width(), Height());
  c->FrameRect(r);
  r = Rect(1, 1, Width() - 1, Height() - 1);
  c->FrameRect(r);
}

// The text is parsed as a time or a date according to Kind. An empty or unreadable cell fails the
// parse, and the picker then shows the present moment.
void TGridDatePicker::RestoreFromCell() {
  const std::string text = FGrid->GetCurrentCellText();
  TDateTime v = 0;
  if (Kind() == dtkTime && TryStrToTime(text, v)) SetTime(v);
  else if (Kind() == dtkDate && TryStrToDate(text, v)) SetDate(v);
  else SetDateTime(Now());
}

void TGridDatePicker::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (!FGrid || !IsOneOf(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END})) {
    TDateTimePicker::KeyDown(Key, Shift);
    return;
  }
  // Done before the test for an open calendar, so Escape restores the value in both cases; with
  // the calendar open the key then still goes to the picker.
  if (Key == VK_ESCAPE) RestoreFromCell();
  // The open calendar keeps its keys (Enter takes its day); only Tab leaves.
  if (DroppedDown() && Key != VK_TAB) {
    TDateTimePicker::KeyDown(Key, Shift);
    return;
  }
  // Set before leaving, since the edit ends inside the next call; any other leave key clears it
  // again.
  FEscaped = Key == VK_ESCAPE;
  LeaveWithKey(FGrid, Key, Shift);
}

void TGridDatePicker::Change() {
  TDateTimePicker::Change();
  // The grid receives the date and time as a value, not as the picker's text.
  if (FGrid) FGrid->DateTimeChanged(DateTime());
}

// ---------------------------------------------------------------------------
// TGridCheckBox

ZV_CLASS_IMPL_NOPROPS(TGridCheckBox, TCheckBox)

TGridCheckBox::TGridCheckBox(TComponent* AOwner) : TGridEditorWrapper(AOwner) {}

void TGridCheckBox::WMLButtonDown(TMessage& M) {
  // The press toggles the box; the window system, seeing no press, toggles
  // nothing more on the release.
  if (!FGrid) {
    TCheckBox::WMLButtonDown(M);
    return;
  }
  SetChecked(!Checked());
  // The base handler is skipped, so taking the focus has to be done here as well.
  if (CanFocus() && !Focused()) SetFocus();
}

// Space toggles and stays; Enter, the arrows, Page Up, Page Down and End finish the edit. There is
// no text to commit, so EndCellEdit settles the value.
void TGridCheckBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (!FGrid) {
    TCheckBox::KeyDown(Key, Shift);
    return;
  }
  if (Key == VK_SPACE) {
    SetChecked(!Checked());
    Key = 0;
    return;
  }
  // Tab, which the box asks for while the grid tabs between cells, is no
  // leave key: taken here, it moves the focus nowhere.
  if (Key == VK_TAB && FGrid->Options().Contains(goTabs)) {
    Key = 0;
    return;
  }
  if (!IsOneOf(Key, {VK_RETURN, VK_PRIOR, VK_NEXT, VK_END, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})) {
    TCheckBox::KeyDown(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FGrid;
  const uint16_t key = Key;
  Key = 0;
  // The edit ends and the grid gets the focus before the current cell moves. Enter then advances,
  // Up and Down are passed on as grid keys, and the remaining keys stop here with the cell
  // unchanged.
  g->EndCellEdit();
  FocusGrid(g);
  if (key == VK_RETURN) g->AdvanceFromCell(g->CurrentCell(), true, false, true, true, false);
  if (key == VK_UP || key == VK_DOWN) {
    uint16_t k = key;
    g->EditorKeyDown(k, Shift);
  }
}

// ---------------------------------------------------------------------------
// TGridButton

ZV_CLASS_IMPL(TGridButton, TButton)

void TGridButton::DeclareProperties(TClassInfo& c) { PublishCaptionAsText<TGridButton>(c); }

TGridButton::TGridButton(TComponent* AOwner) : TGridEditorWrapper(AOwner) {}

// The caption plays the part of the cell's text: the grid's answer becomes the new caption and
// goes straight into the cell.
void TGridButton::Clicked() {
  if (!FGrid) return;
  const std::string s = FGrid->EllipsClick(Caption());
  SetCaption(s);
  FGrid->SetCurrentCellText(s);
}

void TGridButton::WMLButtonUp(TMessage& M) {
  TButton::WMLButtonUp(M);
  const int x = M.XPos(), y = M.YPos();
  // A press that is dragged off the button and released outside does not count as a click.
  if (x >= 0 && y >= 0 && x < Width() && y < Height()) Clicked();
}

void TGridButton::WMKeyUp(TMessage& M) {
  TButton::WMKeyUp(M);
  // Releasing Space counts as a click, but not once the button has been hidden, as HideForKey
  // does.
  if (M.WParam == VK_SPACE && Visible()) {
    Clicked();
    Invalidate();
  }
}

// The button is hidden and disabled, not freed, and the grid is told that no editor shows before
// it takes the focus. FGrid must not be null, which KeyDown checks first.
void TGridButton::HideForKey() {
  SetVisible(false);
  SetEnabled(false);
  FGrid->SetEditorShowing(false);
  FocusGrid(FGrid);
}

void TGridButton::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (!FGrid || !(IsArrow(Key) || Key == VK_ESCAPE)) {
    TButton::KeyDown(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FGrid;
  const uint16_t key = Key;
  Key = 0;
  if (key == VK_ESCAPE) {
    HideForKey();
    // The button is hidden before the cell is restored, and the grid receives Escape last, when no
    // editor shows any more.
    g->RestoreEditedCell();
    g->PassEditorKey(WM_KEYDOWN, VK_ESCAPE);
    return;
  }
  // The grid gets the press before the button hides and the release afterwards, so it sees a
  // complete keystroke.
  g->PassEditorKey(WM_KEYDOWN, key);
  HideForKey();
  g->PassEditorKey(WM_KEYUP, key);
}
