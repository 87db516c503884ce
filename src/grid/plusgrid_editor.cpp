// The grid's default in-place editor: per-type character filter, length limit, paste filter and validation.
#include "grid/plusgrid_editor.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "grid/editordoor.h"
#include "grid/plusgrid.h"
#include "grid/support/grid_utilities.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/textcase.h"
#include "platform/ui/exchange/clipboard.h"

namespace {
// The vertical text margin of a cell.
constexpr int kEditorTextMarginY = 2;

// The blank character of an edit mask: after its second ';', "_" when none.
char MaskBlank(const std::string& Mask) {
  int fields = 0;
  for (size_t i = 0; i < Mask.size(); ++i) {
    if (Mask[i] == '\\' && fields == 0) ++i;
    else if (Mask[i] == ';' && ++fields == 2) return i + 1 < Mask.size() ? Mask[i + 1] : '_';
  }
  return '_';
}
}  // namespace

bool TPlusInplaceEdit::MaskFilled() const {
  const std::string text = Text();
  // An empty position shows the blank where the text holds a space; spaces
  // the mask puts in as literals stay spaces in both. A mask whose blank is
  // a space shows no difference: then no space may be left.
  if (MaskBlank(EditMask()) == ' ') return text.find(' ') == std::string::npos;
  return EditText() == text;
}

ZV_CLASS_IMPL(TPlusInplaceEdit, TInplaceEdit)

void TPlusInplaceEdit::DeclareProperties(TClassInfo& c) {
  using E = TPlusInplaceEdit;
  c.Integer<E>("LengthLimit", &E::LengthLimit, &E::SetLengthLimit);
  c.Boolean<E>("VAlign", &E::VAlign, &E::SetVAlign, std::nullopt);
  c.Boolean<E>("WordWrap", &E::WordWrap, &E::SetWordWrap, std::nullopt);
}

TPlusInplaceEdit::TPlusInplaceEdit(TComponent* AOwner)
    : TInplaceEdit(AOwner), FPlusGrid(dynamic_cast<TPlusStringGrid*>(AOwner)) {
  if (FPlusGrid) FLengthLimit = static_cast<int16_t>(FPlusGrid->MaxEditLength());
}

void TPlusInplaceEdit::SetVAlign(bool v) {
  FVAlign = v;
  SetAlignment(v ? taRightJustify : taLeftJustify);
}

void TPlusInplaceEdit::UpdateContents() {
  TInplaceEdit::UpdateContents();
  if (!FPlusGrid) return;
  const TEditorType t = FPlusGrid->CurrentEditorType();
  SetPasswordChar(t == edPassword ? FPlusGrid->PasswordChar() : '\0');
  FLengthLimit = static_cast<int16_t>(FPlusGrid->MaxEditLength());
  SetMaxLength(std::max(0, static_cast<int>(FLengthLimit)));
  SetWordWrap(FPlusGrid->WordWrap());
  FCompletion = true;
  TBrush brush;
  TFont font;
  brush.SetColor(FPlusGrid->Color());
  font.Assign(FPlusGrid->Font());
  FPlusGrid->DoGetCellColor(FPlusGrid->CurrentCell(), {gdFocused}, &brush, &font);
  SetColor(brush.Color());
  Font()->Assign(&font);
  FEditCol = FPlusGrid->Col();
  FEditRow = FPlusGrid->Row();
  SelectForEdit();
}

void TPlusInplaceEdit::Move(const TRect& R) {
  if (!FPlusGrid) {
    TInplaceEdit::Move(R);
    return;
  }
  TRect m = FPlusGrid->GetMergedCellRect(FPlusGrid->Col(), FPlusGrid->Row());
  // The merged area may start outside the view; the layer's rectangle wins then.
  if (m.IsEmpty()) m = R;
  // Right to left the cell's grid line lies on its left.
  const int shift = FPlusGrid->UseRightToLeftAlignment() ? 1 : 0;
  SetBounds(m.Left + shift, m.Top, m.Right - m.Left - 1, m.Bottom - m.Top - 1);
  SetVisible(true);
  SetRect(Rect(2, 2, m.Right - m.Left - 2, m.Bottom - m.Top));
}

void TPlusInplaceEdit::SelectForEdit() {
  if (!FPlusGrid || FPlusGrid->Navigation()->EditSelectAll()) SelectAll();
  else {
    SetSelStart(static_cast<int>(Text().size()));
    SetSelLength(0);
  }
}

void TPlusInplaceEdit::Change() {
  TInplaceEdit::Change();
  if (FPlusGrid) FPlusGrid->DefaultEditorChanged(Text());
}

// ---- characters

bool IsFloatTextPrefix(const std::string& Text) {
  const char ds = FormatSettings.DecimalSeparator;
  size_t i = 0;
  const size_t n = Text.size();
  const auto digits = [&] {
    size_t k = 0;
    while (i < n && Text[i] >= '0' && Text[i] <= '9') ++i, ++k;
    return k;
  };
  // Blanks around the number, as a cell written with a field width has them.
  while (i < n && Text[i] == ' ') ++i;
  if (i < n && (Text[i] == '-' || Text[i] == '+')) ++i;
  size_t mantissa = digits();
  if (i < n && Text[i] == ds) {
    ++i;
    mantissa += digits();
  }
  if (i < n && (Text[i] == 'e' || Text[i] == 'E') && mantissa > 0) {
    ++i;
    if (i < n && (Text[i] == '-' || Text[i] == '+')) ++i;
    digits();
  }
  while (i < n && Text[i] == ' ') ++i;
  return i == n;
}

bool IsStorableEditorText(TEditorType AType, const std::string& Text) {
  const std::string t = Trim(Text);
  if (t.empty()) return true;
  switch (AType) {
    case edFloat:
    case edFloatEditBtn:
    case edFloatSpinEdit: {
      double v = 0;
      return TryStrToFloat(t, v);
    }
    case edNumeric:
    case edNumericEditBtn:
    case edSpinEdit: {
      int v = 0;
      return TryStrToInt(t, v) && t[0] != '+';
    }
    case edPositiveNumeric: {
      int v = 0;
      return TryStrToInt(t, v) && t[0] >= '0' && t[0] <= '9';
    }
    default: return true;
  }
}

namespace {

// A character in the other case where that case is one character too.
uint32_t CaseOfChar(uint32_t Ch, bool Upper) {
  std::string s;
  AppendUtf8(s, Ch);
  const std::vector<uint32_t> mapped = Utf8CodePoints(Upper ? LocaleUpperCase(s) : LocaleLowerCase(s));
  return mapped.size() == 1 ? mapped[0] : Ch;
}

}  // namespace

uint32_t FilterEditorChar(TEditorType AType, uint32_t Ch, bool Ctrl, const std::string& Text, int SelStart,
                          int SelLength) {
  if (Ch < 32) return Ch;
  const bool isDigit = Ch >= '0' && Ch <= '9';
  switch (AType) {
    case edNumeric:
    case edNumericEditBtn:
      if (isDigit) return Ch;
      if (Ch == '-' && Text.find('-') == std::string::npos && SelStart == 0) return Ch;
      MessageBeep(0);
      return 0;
    case edPositiveNumeric:
      if (isDigit) return Ch;
      MessageBeep(0);
      return 0;
    case edFloat:
    case edFloatEditBtn: {
      // The text as it would be: whatever cannot become a number is refused
      // audibly, never dropped silently (a letter dropped from 1e400 would
      // leave 1400, another number).
      const std::u16string text = Utf8ToUtf16(Text);
      const size_t start = std::min(text.size(), static_cast<size_t>(std::max(0, SelStart)));
      const size_t end = std::min(text.size(), start + static_cast<size_t>(std::max(0, SelLength)));
      std::string result = Utf16ToUtf8(text.substr(0, start));
      AppendUtf8(result, Ch);
      result += Utf16ToUtf8(text.substr(end));
      if (IsFloatTextPrefix(result)) return Ch;
      // Shortcuts with Ctrl are no typed characters.
      if (Ctrl && !isDigit && Ch != '-' && Ch != '+') return Ch;
      MessageBeep(0);
      return 0;
    }
    case edCapital:
    case edUpperCase: return CaseOfChar(Ch, true);
    case edLowerCase: return CaseOfChar(Ch, false);
    default: return Ch;
  }
}

std::string EditorCaseText(TEditorType AType, const std::string& Text) {
  if (AType == edMixedCase) return CapitalizeName(Text);
  if (AType != edUpperCase && AType != edLowerCase) return Text;
  std::string r;
  for (uint32_t c : Utf8CodePoints(Text)) AppendUtf8(r, CaseOfChar(c, AType == edUpperCase));
  return r;
}

void TPlusInplaceEdit::WMChar(TMessage& M) {
  if (!FPlusGrid) {
    TInplaceEdit::WMChar(M);
    return;
  }
  uint32_t ch = static_cast<uint32_t>(M.WParam);
  const bool ctrl = GetKeyState(VK_CONTROL) < 0 || KeyDataToShiftState(M.LParam).Contains(ssCtrl);
  TNavigation* nav = FPlusGrid->Navigation();
  const TEditorType t = FPlusGrid->CurrentEditorType();
  // The numeric keypad's decimal key types the decimal separator.
  if (FPlusGrid->ExcelStyleDecimalSeparator() && ch == '.' && (M.LParam & (LPARAM(1) << 22)))
    ch = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
  if (ch == '\n' && ctrl && !nav->AllowCtrlEnter()) {
    M.Result = 1;
    return;
  }
  // A full text takes no more characters. The control characters go on to
  // the edit: Backspace, Escape and Enter, and its own commands (Ctrl+A,
  // Ctrl+Z), which a full cell must keep; the edit's maximum length keeps
  // out those that would type something (Tab, a line feed).
  const int len = static_cast<int>(EditLength(Text()));
  if (FLengthLimit > 0 && len >= FLengthLimit && SelLength() == 0 && ch >= 32) return;
  if (ch == '\r' && nav->LineFeedOnEnter() &&
      (t == edNormal || t == edCapital || t == edMixedCase || t == edLowerCase || t == edUpperCase)) {
    // The edit's own handling: a line break, and the edit goes on.
    if (!ReadOnly()) SetSelText("\r\n");
    return;
  }
  ch = FilterEditorChar(t, ch, ctrl, Text(), SelStart(), SelLength());
  if (ch == 0) {
    M.Result = 1;
    return;
  }
  const int caret = SelStart();
  M.WParam = ch;
  TInplaceEdit::WMChar(M);
  if (t == edMixedCase && ch >= 32) {
    const std::string capped = CapitalizeName(Text());
    if (capped != Text()) {
      SetText(capped);
      SetSelStart(std::min(caret + 1, static_cast<int>(capped.size())));
      SetSelLength(0);
    }
  }
}

// ---- keys

void TPlusInplaceEdit::WMKeyDown(TMessage& M) {
  if (!FPlusGrid) {
    TInplaceEdit::WMKeyDown(M);
    return;
  }
  TPlusStringGrid* g = FPlusGrid;
  TNavigation* nav = g->Navigation();
  const uint16_t key = static_cast<uint16_t>(M.WParam);
  const TShiftState shift = KeyDataToShiftState(M.LParam);
  const bool ctrl = shift.Contains(ssCtrl);
  bool leftCell = false;
  if (key == VK_ESCAPE) {
    // Ending the edit selects the cell again, which takes its text anew.
    const std::string before = g->EscapeText();
    const TStringGrid::TCellMark mark = g->EscapeMark();
    SetText(before);
    g->EndCellEdit();
    TGridEditorDoor::KeepEscapedMark(*g, before, mark);
  }
  if (key == VK_RETURN && ctrl && !nav->AllowCtrlEnter()) return;
  if (key == VK_TAB && g->Options().Contains(goTabs)) {
    if (!g->ValidateCell(Text())) {
      SetText(g->GetCurrentCellText());
      SelectForEdit();
    }
    g->EndCellEdit();
    g->TabToCell(shift.Contains(ssShift));
    return;
  }
  // Up from the first line, Down from the last leave the cell.
  if ((key == VK_UP && CaretOnFirstLine()) || (key == VK_DOWN && CaretOnLastLine())) {
    TGridEditorDoor::SetValidating(*g, true);
    g->SetCurrentCellText(Text());
    TGridEditorDoor::SetValidating(*g, false);
    if (!g->ValidateCell(Text())) {
      // What the rejection settled on: the handler's own value, or the
      // starting text.
      SetText(g->GetCurrentCellText());
      SelectForEdit();
      Invalidate();
      return;
    }
    SetText(g->LastEditValue());
    leftCell = true;
  } else if (key == VK_RETURN && !nav->LineFeedOnEnter() && !ctrl) {
    if (!g->ValidateCell(Text())) {
      // What the rejection settled on: the handler's own value, or the
      // starting text (as after Tab).
      SetText(g->GetCurrentCellText());
      SelectForEdit();
      return;
    }
    SetText(g->GetCurrentCellText());
  }
  if ((key == VK_HOME || key == VK_END) && !ctrl && !shift.Contains(ssShift)) {
    SetSelStart(key == VK_HOME ? 0 : static_cast<int>(Text().size()));
    SetSelLength(0);
  }
  if (key == VK_RETURN && ctrl && nav->LineFeedOnEnter()) {
    // Ctrl+Enter ends the edit as Enter does without LineFeedOnEnter.
    char typed = '\r';
    KeyPress(typed);
    return;
  }
  const int fromCol = g->Col(), fromRow = g->Row();
  TInplaceEdit::WMKeyDown(M);
  if (leftCell && Visible() && g->EditorShowing() && g->Col() == fromCol && g->Row() == fromRow) {
    // No row to go to (the first or the last): the edit goes on from the
    // value just stored, and what is typed next is validated and stored too.
    TGridEditorDoor::SetValidatePending(*g, true);
    leftCell = false;
  }
  if (leftCell && g->MouseActions()->DisjunctRowSelect()) {
    g->ClearRowSelect();
    g->SetRowSelect(g->RealRowIndex(TGridRow::OfGrid(g->Row())).Index(), true);
  }
}

void TPlusInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  FCaretAtKeyDown = SelStart();
  if (FPlusGrid) {
    // Up and Down move between the lines of the text until its first or last.
    if ((Key == VK_UP && !CaretOnFirstLine()) || (Key == VK_DOWN && !CaretOnLastLine())) return;
    if (Key == VK_BACK || Key == VK_DELETE) FCompletion = false;
    else if (Key == VK_RETURN) {
      if (!FPlusGrid->Navigation()->AllowCtrlEnter()) TGridEditorDoor::SetValidatePending(*FPlusGrid, false);
      if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) GrowRowForLine();
    } else if (Key != VK_UP && Key != VK_DOWN) FCompletion = true;
  }
  TInplaceEdit::KeyDown(Key, Shift);
}

void TPlusInplaceEdit::GrowRowForLine() {
  TPlusStringGrid* g = FPlusGrid;
  if (!g->SizeWhileTyping()->Height() || !g->Multilinecells()) return;
  const int lines = CountTextLines(Text(), true) + 1;
  const int row = g->Row();
  if (g->GetRowLineCount(row) >= lines) g->SizeRowToContent(row, false);
  else g->SetRowHeightByLines(row, lines, 2 * kEditorTextMarginY);
  if (g->OnEndRowSize) g->OnEndRowSize(g, row);
}

void TPlusInplaceEdit::KeyPress(char& Key) {
  if (FPlusGrid && Key == '\r' && !FPlusGrid->Navigation()->LineFeedOnEnter()) {
    if (!FPlusGrid->ValidateCell(Text())) {
      SetText(FPlusGrid->GetCurrentCellText());
      Key = 0;
      return;
    }
  }
  const bool typed = static_cast<unsigned char>(Key) >= 32;
  TInplaceEdit::KeyPress(Key);
  // A filled mask has no room left: the grid moves on as after Enter.
  if (FPlusGrid && typed && FPlusGrid->Navigation()->AdvanceAuto() && IsMasked() && MaskFilled() &&
      SelStart() == static_cast<int>(Text().size())) {
    char enter = '\r';
    TGridEditorDoor::KeyPress(*FPlusGrid, enter);
  }
}

void TPlusInplaceEdit::WMKeyUp(TMessage& M) {
  TInplaceEdit::WMKeyUp(M);
  if (!FPlusGrid || !Visible()) return;
  const int caret = SelStart();
  if (caret != 0) CaretMoved(Text(), TPoint{0, 0}, caret);
  FormulaStarted(!Text().empty() && Text()[0] == '=');
}

void TPlusInplaceEdit::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (!FPlusGrid) {
    TInplaceEdit::KeyUp(Key, Shift);
    return;
  }
  TPlusStringGrid* g = FPlusGrid;
  TNavigation* nav = g->Navigation();
  const int len = static_cast<int>(Text().size());
  const bool walk = nav->CursorWalkEditor() && SelLength() == 0 && !Shift.Contains(ssShift);
  auto advance = [&](bool forward, bool showEditor) {
    const TAdvanceDirection dir = nav->AdvanceDirection();
    nav->SetAdvanceDirection(adLeftRight);
    g->AdvanceFromCell(g->CurrentCell(), showEditor, false, forward, true, true);
    nav->SetAdvanceDirection(dir);
  };
  if (Key == VK_LEFT && walk && SelStart() == 0 && FCaretAtKeyDown == 0) {
    Key = 0;
    const int left = g->Col() - 1;
    if (left >= g->FixedCols() && g->HasCellControl(CellOfGrid(g->RealColIndex(left), g->Row()))) {
      if (g->ValidateCell(Text())) {
        g->EndCellEdit();
        g->SetCol(left);
      }
    } else {
      if (g->ValidateCell(Text())) g->EndCellEdit();
      advance(false, false);
    }
    return;
  }
  if (Key == VK_RIGHT && walk && SelStart() == len) {
    Key = 0;
    const TPoint span = g->GetCellSpan(g->Col(), g->Row());
    const int next = g->Col() + span.X + 1;
    if (next < g->ColCount() - 1 && g->HasCellControl(CellOfGrid(g->RealColIndex(next), g->Row()))) {
      if (g->ValidateCell(Text())) {
        g->EndCellEdit();
        g->SetCol(next);
      }
    } else advance(true, true);
    return;
  }
  TInplaceEdit::KeyUp(Key, Shift);
  Complete();
  // The cell follows each key, so the column and row can follow the cell.
  if (g->SizeWhileTyping()->Width()) g->SizeColToContent(g->Col(), true);
  if (g->SizeWhileTyping()->Height() && g->WordWrap()) {
    g->SizeRowToContent(g->Row(), false);
    if (g->OnEndRowSize) g->OnEndRowSize(g, g->Row());
  }
}

void TPlusInplaceEdit::Complete() {
  if (!FCompletion || SelLength() != 0 || !FPlusGrid->Lookup()) return;
  TStringList* items = FPlusGrid->LookupItems();
  if (!items || items->Count() == 0) return;
  const bool cs = FPlusGrid->LookupCaseSensitive();
  const std::string typed = Text().substr(0, static_cast<size_t>(SelStart()));
  if (typed.empty()) return;
  const std::string prefix = cs ? typed : AnsiUpperCase(typed);
  for (int i = 0; i < items->Count(); ++i) {
    const std::string item = items->Strings(i);
    const std::string cmp = cs ? item : AnsiUpperCase(item);
    if (cmp.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = item.substr(prefix.size(), 255);
    SetText(typed + rest);
    SetSelStart(static_cast<int>(typed.size()));
    SetSelLength(static_cast<int>(rest.size()));
    return;
  }
}

// ---- clipboard, double click

void TPlusInplaceEdit::Dispatch(TMessage& M) {
  if (!FPlusGrid) {
    TInplaceEdit::Dispatch(M);
    return;
  }
  switch (M.Msg) {
    case WM_COPY:
    case WM_CUT: {
      bool allow = true;
      const TClipboardEvent& ev = M.Msg == WM_COPY ? FPlusGrid->OnClipboardCopy : FPlusGrid->OnClipboardCut;
      if (ev) ev(this, allow);
      if (allow) TInplaceEdit::Dispatch(M);
      return;
    }
    case WM_PASTE: Paste(); return;
    case WM_LBUTTONDBLCLK:
      TInplaceEdit::Dispatch(M);
      if (FPlusGrid->OnDblClickCell) FPlusGrid->OnDblClickCell(FPlusGrid, FPlusGrid->Row(), FPlusGrid->Col());
      return;
    default: TInplaceEdit::Dispatch(M);
  }
}

void TPlusInplaceEdit::Paste() {
  const std::optional<std::string> cell = FPlusGrid->PastedCellText();
  if (!cell) return;
  std::string value = *cell;
  bool allow = true;
  if (FPlusGrid->OnClipboardPaste) FPlusGrid->OnClipboardPaste(this, allow);
  if (FPlusGrid->OnClipboardBeforePasteCell)
    FPlusGrid->OnClipboardBeforePasteCell(this, FPlusGrid->Col(), FPlusGrid->Row(), value, allow);
  const auto fits = [&](size_t n) { return FLengthLimit <= 0 || static_cast<size_t>(FLengthLimit) >= n; };
  // The limit and the selection count characters as the edit does (UTF-16 units), not bytes.
  const std::u16string pasted = Utf8ToUtf16(value);
  if (allow && fits(pasted.size())) {
    const std::u16string text = Utf8ToUtf16(Text());
    const size_t start = std::min(text.size(), static_cast<size_t>(std::max(0, SelStart())));
    const size_t len = std::min(text.size() - start, static_cast<size_t>(std::max(0, SelLength())));
    const std::u16string joined = text.substr(0, start) + pasted + text.substr(start + len);
    const std::string result = Utf16ToUtf8(joined);
    if (fits(joined.size())) {
      const int kind = ClassifyNumberText(result);
      bool take = true;
      switch (FPlusGrid->CurrentEditorType()) {
        case edNumeric:
        case edPositiveNumeric: take = kind == 0; break;
        case edFloat: take = kind == 0 || kind == 1 || kind == 5; break;
        default: break;
      }
      if (take) {
        SetText(EditorCaseText(FPlusGrid->CurrentEditorType(), result));
        if (len > 0) {
          SetSelStart(static_cast<int>(start));
          SetSelLength(static_cast<int>(pasted.size()));
        } else {
          SetSelStart(static_cast<int>(start + pasted.size()));
          SetSelLength(0);
        }
      }
    }
  }
  FPlusGrid->SetCurrentCellEditText(Text());
}

// ---- focus

void TPlusInplaceEdit::WMSetFocus(TMessage& M) {
  TInplaceEdit::WMSetFocus(M);
  if (!FPlusGrid) return;
  TGridEditorDoor::SetSuppressEditChange(*FPlusGrid, false);
  if (IsMasked() && FPlusGrid->Navigation()->ImproveMaskSel() && !FPlusGrid->CaretToMouse()) {
    // Typing starts in the first position of the mask.
    SetSelStart(0);
    SetSelLength(1);
    return;
  }
  if (!FPlusGrid->Navigation()->EditSelectAll()) {
    SetSelStart(static_cast<int>(Text().size()));
    SetSelLength(0);
  }
  if (FPlusGrid->CaretToMouse()) {
    // The click that opened the editor puts the caret where it was.
    TPoint screen{};
    GetCursorPos(screen);
    const TPoint p = ScreenToClient(screen);
    if (p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height()) {
      const int at = CharFromPos(p);
      if (at >= 0) {
        SetSelStart(at);
        SetSelLength(0);
      }
    }
    FPlusGrid->SetCaretToMouse(false);
  }
}

void TPlusInplaceEdit::WMKillFocus(TMessage& M) {
  // A grid being freed has no edit to end.
  if (!FPlusGrid || FPlusGrid->ComponentState().Contains(csDestroying) || ComponentState().Contains(csDestroying)) {
    TInplaceEdit::WMKillFocus(M);
    return;
  }
  TPlusStringGrid* g = FPlusGrid;
  g->SetPendingChar(0);
  if (g->LookupHistory() && g->LookupItems()->IndexOf(Text()) < 0) g->LookupItems()->Add(Text());
  FormulaStarted(false);
  TInplaceEdit::WMKillFocus(M);
  TWinControl* to = FindControl(static_cast<HWND>(M.WParam));
  TCustomForm* form = ::GetParentForm(g);
  if (!to || ::GetParentForm(to) != form) {
    // Another window has the focus: the selection that follows validates.
    g->EndCellEdit();
    CaretMoved("", TPoint{-1, -1}, -1);
    g->NotifyEditingDone(g->CurrentCell());
    return;
  }
  if (to != g && to != this) {
    if (g->ValidateCell(Text())) SetText(g->GetCurrentCellText());
    else SetText(g->GetCurrentCellText());
    g->EndCellEdit();
    TGridEditorDoor::SetValidatePending(*g, false);
    g->SetEditorShowing(false);
    TGridEditorDoor::SelectCell(*g, g->CurrentCell());
  } else {
    // The edit is over for this editor once the grid has the focus again.
    g->SetEditorShowing(false);
  }
  TGridEditorDoor::SetSuppressEditChange(*g, true);
  SetText(g->GetCurrentCellText());
  TGridEditorDoor::SetSuppressEditChange(*g, false);
  CaretMoved("", TPoint{-1, -1}, -1);
  g->NotifyEditingDone(CellOfGrid(FEditCol, FEditRow));
}

// ---------------------------------------------------------------------------
// TGridTransEdit

ZV_CLASS_IMPL(TGridTransEdit, TCustomEdit)

void TGridTransEdit::DeclareProperties(TClassInfo& c) {
  c.Integer<TGridTransEdit>("Col", &TGridTransEdit::Col, &TGridTransEdit::SetCol, NoDefault);
  c.Integer<TGridTransEdit>("Row", &TGridTransEdit::Row, &TGridTransEdit::SetRow, NoDefault);
}

TGridTransEdit::TGridTransEdit(TComponent* AOwner)
    : TCustomEdit(AOwner),
      FGrid(dynamic_cast<TPlusStringGrid*>(AOwner)),
      FAlive(std::make_shared<TGridTransEdit*>(this)) {
  SetAutoSize(false);  // the header cell gives the size
  SetBorderStyle(bsNone);
  SetVisible(false);
  if (FGrid) SetParent(FGrid);
}

TGridTransEdit::~TGridTransEdit() { *FAlive = nullptr; }

bool TGridTransEdit::FinishEdit() {
  if (!FGrid) {
    SetVisible(false);
    return true;
  }
  std::string value = Text();
  bool valid = true;
  if (FGrid->OnCellValidate) FGrid->OnCellValidate(FGrid, FCol, FRow, value, valid);
  if (!valid) {
    TGridEditorDoor::MoveCurrentCell(
        *FGrid, CellOfGrid(std::max(FCol, FGrid->FixedCols()), std::max(FRow, FGrid->FixedRows())));
    // The edit stays open on its cell and keeps the focus: a focus on its
    // way elsewhere is taken back once it has arrived.
    std::shared_ptr<TGridTransEdit*> alive = FAlive;
    QueueCall([alive] {
      TGridTransEdit* e = *alive;
      if (e && e->Visible() && e->CanFocus() && !e->Focused()) e->SetFocus();
    });
    return false;
  }
  if (FGrid->OnEditingDone) FGrid->OnEditingDone(FGrid);
  FGrid->SetCellText(FCol, FRow, value);
  SetVisible(false);
  return true;
}

void TGridTransEdit::CMExit(TMessage& M) {
  TCustomEdit::CMExit(M);
  if (Visible()) FinishEdit();
}

void TGridTransEdit::KeyPress(char& Key) {
  // The edit ends when the focus leaves, not on Enter.
  if (Key == '\r') Key = 0;
  TCustomEdit::KeyPress(Key);
}
