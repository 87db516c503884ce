// The editing cycle of the string grid: choosing the editor of a cell,
// opening it, writing its value back, ending the edit and reporting it, and
// the hand-over of edit texts between editors and cells.
#include <algorithm>

#include "grid/plusgrid.h"
#include "grid/plusgrid_editlink.h"
#include "grid/plusgrid_editor.h"
#include "grid/plusgrid_find.h"
#include "grid/plusgrid_wrappers.h"
#include "grid/support/mini_html.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/forms.h"

namespace {

// The ranges rest on the order of the TEditorType enumerators: a type inserted between edNumeric
// and edPassword counts as a default editor too. CanEditShowSteps uses the answer to choose
// between the layer's in-place editor and an own control.
bool IsDefaultEditorType(TEditorType t) {
  return t == edNormal || (t >= edNumeric && t <= edPassword) || t == edLowerCase || t == edUpperCase;
}

// The value of a text's leading integer ("-12abc" gives -12); 0 when none.
int LeadingInteger(const std::string& Text) {
  // Results are held to the int range: "99999999999" gives 2147483647, and with a leading minus
  // -2147483648. The check after each digit also stops the loop long before the long long could
  // overflow.
  size_t i = 0;
  const bool neg = !Text.empty() && Text[0] == '-';
  if (neg) i = 1;
  long long v = 0;
  for (; i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i) {
    v = v * 10 + (Text[i] - '0');
    if (v > 2147483647LL) return neg ? -2147483647 - 1 : 2147483647;
  }
  return static_cast<int>(neg ? -v : v);
}

// The numeric part of a text as a number, whatever the locale; 0 when none.
double NumberPartOf(const std::string& Text) {
  // A local copy is changed, so the program's own format settings stay as they are. With '.' as
  // decimal separator and no thousand separator the result no longer depends on the locale.
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = '\0';
  double v = 0;
  return TryStrToFloat(ExtractNumberText(Text), v, fs) ? v : 0;
}

}  // namespace

// DetachEditors and GetEditText find this editor again by a dynamic_cast to TPlusInplaceEdit; an
// editor of an unrelated class made here would go without their steps.
TInplaceEdit* TPlusStringGrid::CreateEditor() { return new TPlusInplaceEdit(this); }

// The cast is unchecked: it holds only as long as a TGridEditing is made solely as a base of
// TPlusStringGrid.
TPlusStringGrid& TGridEditing::Grid() { return static_cast<TPlusStringGrid&>(*this); }

// At design time none of these controls is made and their fields stay unset, which is why the code
// that closes and detaches them tests for null.
void TGridEditing::CreateEditorControls() {
  TPlusStringGrid& g = Grid();
  if (g.ComponentState().Contains(csDesigning)) return;
  // Each made with the grid as owner and parent, hidden and disabled.
  auto make = [&g]<class T>(T*& Field) {
    // Field is a reference to the member pointer, so the new control lands in the grid's own
    // field. The grid owns the control and frees it; nothing here deletes one.
    Field = new T(&g);
    Field->SetParent(&g);
    Field->SetVisible(false);
    Field->SetEnabled(false);
    // The requires test is settled at compile time for each control class. It works only because
    // the lambda is a template: a control without SetIsWinXP simply drops the line.
    if constexpr (requires { Field->SetIsWinXP(true); }) Field->SetIsWinXP(g.IsThemed());
  };
  make(FGridCombo);
  FGridCombo->OnCloseUp = [this](TObject*) {
    TPlusStringGrid& g = Grid();
    if (g.OnComboCloseUp) g.OnComboCloseUp(&g, g.Row(), g.RealColIndex(g.Col()));
  };
  make(FGridSpin);
  make(FGridUniEdit);
  make(FGridUniMemo);
  make(FGridUniEditBtn);
  make(FGridUniCombo);
  make(FGridCheckBox);
  make(FGridEditBtn);
  make(FGridUnitEditBtn);
  make(FGridButton);
  // The date and time pickers are part of this platform's controls: they
  // are always there.
  make(FGridDatePicker);
}

void TGridEditing::CreateRichEdits() {
  TPlusStringGrid& g = Grid();
  // Both are children of the grid: the renderer stays hidden, the editor
  // shows over a cell while it edits.
  FRichRenderer = new TPlusRichEdit(&g);
  FRichEditor = new TPlusRichEdit(&g);
  for (TPlusRichEdit* r : {FRichRenderer, FRichEditor}) {
    r->SetBorderStyle(bsNone);
    r->SetVisible(false);
    r->SetParent(&g);
  }
  FRichRenderer->SetBounds(0, 0, 0, 0);
  FRichEditor->SetEnabled(false);
  // The editor asks for a new size as its content grows; OpenRichEditor holds these requests back
  // with Lock while it loads.
  FRichEditor->SetRequestResizeEvents(true);
}

// The column is a real one, as GetCellText takes it. The cell's text goes through a memory stream
// byte for byte, so it must hold what the rich edit's loader reads.
void TGridEditing::LoadRTFEditor(TCellAt At, TRichEdit* Editor) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const std::string s = g.GetCellText(ACol, ARow);
  if (s.empty()) {
    Editor->SetText("");
    return;
  }
  TMemoryStream ms;
  ms.Write(s.data(), static_cast<int64_t>(s.size()));
  // Writing leaves the position at the end of the stream; without the step back the editor would
  // load nothing.
  ms.SetPosition(0);
  Editor->LoadFromStream(&ms);
}

void TGridEditing::SaveRTFEditor(TRichEdit* Editor, std::string& S) {
  TMemoryStream ms;
  Editor->SaveToStream(&ms);
  // The length comes from the stream's size, not from a terminating zero, which the stream does
  // not add.
  S.assign(reinterpret_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
}

// Cuts the link from each editor to the grid, so that none calls back into it afterwards. Each
// pointer is tested, since a control may never have been made.
void TGridEditing::DetachEditors() {
  TPlusStringGrid& g = Grid();
  if (FRichEditor) FRichEditor->DetachGrid();
  if (FRichRenderer) FRichRenderer->DetachGrid();
  if (auto* e = dynamic_cast<TPlusInplaceEdit*>(g.InplaceEditor())) e->DetachGrid();
  if (FFixedEditor) FFixedEditor->DetachGrid();
  if (FGridCombo) FGridCombo->DetachGrid();
  if (FGridUniCombo) FGridUniCombo->DetachGrid();
  if (FGridSpin) FGridSpin->DetachGrid();
  if (FGridEditBtn) FGridEditBtn->DetachGrid();
  if (FGridUnitEditBtn) FGridUnitEditBtn->DetachGrid();
  if (FGridUniEdit) FGridUniEdit->DetachGrid();
  if (FGridUniEditBtn) FGridUniEditBtn->DetachGrid();
  if (FGridUniMemo) FGridUniMemo->DetachGrid();
  if (FGridCheckBox) FGridCheckBox->DetachGrid();
  if (FGridButton) FGridButton->DetachGrid();
  if (FGridDatePicker) FGridDatePicker->DetachGrid();
  // The control is unhooked while its link is still set; SetCellEditLink(nullptr) then drops the
  // link.
  if (FEditLinkControl) UnhookEditLinkControl(FEditLinkControl);
  SetCellEditLink(nullptr);
}

// Gives null for the default editor types, for edNone and for edCustom, whose control comes from
// the cell's edit link. Types that share a control are set apart again by FCurrentEditorType when
// it is opened and stored.
TWinControl* TGridEditing::EditorControl(TEditorType AType) {
  switch (AType) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: return FGridSpin;
    case edComboEdit:
    case edComboList: return FGridCombo;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn: return FGridEditBtn;
    case edCheckBox: return FGridCheckBox;
    case edButton: return FGridButton;
    case edUnitEditBtn: return FGridUnitEditBtn;
    case edUniEdit: return FGridUniEdit;
    case edUniComboEdit:
    case edUniComboList: return FGridUniCombo;
    case edUniEditBtn: return FGridUniEditBtn;
    case edUniMemo: return FGridUniMemo;
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit: return FGridDatePicker;
    case edRichEdit: return FRichEditor;
    default: return nullptr;
  }
}

// Tells whether a key message belongs to the own control that edits the cell and has the focus.
// While PassEditorKey is at work the answer is false, so that a key handed on to the grid is not
// claimed for the control again.
bool TGridEditing::KeyOfEditorControl(unsigned Msg) const {
  if (Msg != WM_KEYDOWN && Msg != WM_KEYUP && Msg != WM_CHAR && Msg != WM_SYSKEYDOWN && Msg != WM_SYSKEYUP &&
      Msg != WM_SYSCHAR)
    return false;
  return !FPassingEditorKey && FEditorShowing && FActiveEditorControl && FActiveEditorControl->Focused();
}

void TGridEditing::PassEditorKey(unsigned Msg, uint16_t Key) {
  TPlusStringGrid& g = Grid();
  // The earlier value is put back rather than false, so that a nested call does not end the state
  // of the outer one. The catch block does the same when a handler throws.
  const bool was = FPassingEditorKey;
  FPassingEditorKey = true;
  try {
    g.Perform(Msg, Key, 0);
  } catch (...) {
    FPassingEditorKey = was;
    throw;
  }
  FPassingEditorKey = was;
}

void TGridEditing::OwnEditorChanged(const std::string& Text) {
  TPlusStringGrid& g = Grid();
  // ShowCellEditor sets FFillingEditor while it puts the cell's text into the control; without
  // this test, opening an editor would be reported as a change by the user.
  if (FFillingEditor) return;
  if (g.OnEditChange) g.OnEditChange(&g, g.Col(), g.Row(), Text);
  const TEditorType t = FCurrentEditorType;
  // Only these types write to the cell while the user types. Others, such as the date pickers,
  // reach it when StoreCellEditorValue runs. The range again rests on the order of the
  // enumerators.
  const bool follows = t == edSpinEdit || (t >= edFloatSpinEdit && t <= edFloatEditBtn) || t == edEditBtn;
  if (follows && FDefaultEditorUsed && FEditorShowing && !g.HandlingMouse(TKey()))
    g.SetEditText(CellOfGrid(g.Col(), g.Row()), Text);
}

std::u16string TGridEditing::GetCurrentCellWideText() {
  TPlusStringGrid& g = Grid();
  // The selected column is a display index, so it is turned into the real one first; GetBaseCell
  // then leads from a cell inside a merged block to the cell that holds the block's text.
  const TPoint b = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  return g.GetWideCell(CellOfGrid(b.X, b.Y));
}

void TGridEditing::SetCurrentCellWideText(const std::u16string& Value) {
  TPlusStringGrid& g = Grid();
  const TPoint b = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  g.SetWideCell(CellOfGrid(b.X, b.Y), Value);
}

// Sorts the characters one by one into two strings, each keeping its order. "-12.5 kg" gives the
// value "-12.5" and the unit " kg", with the space going to the unit.
void TGridEditing::SplitValueAndUnit(const std::string& Text, std::string& Value, std::string& Unit) {
  Value.clear();
  Unit.clear();
  for (char ch : Text) {
    if (ch == ',' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9')) Value += ch;
    else Unit += ch;
  }
}

void TGridEditing::GetEditorLook(TCellAt At, TColor& AColor, TFont* AFont) {
  TPlusStringGrid& g = Grid();
  TBrush brush;
  // Brush and font start from the grid's own look, so whatever DoGetCellColor leaves alone keeps
  // the grid's colour and font. The cell is asked for as focused, not as selected.
  brush.SetColor(g.Color());
  AFont->Assign(g.Font());
  g.DoGetCellColor(At, {gdFocused}, &brush, AFont);
  AColor = brush.Color();
}

void TGridEditing::ShowEditorControl(TWinControl* Control, TColor AColor, bool SetColor) {
  // Showing and enabling come before the focus: CanFocus answers false for a hidden or disabled
  // control, and CreateEditorControls leaves the controls both.
  Control->SetVisible(true);
  Control->SetEnabled(true);
  if (SetColor) Control->SetColor(AColor);
  if (Control->CanFocus()) Control->SetFocus();
}

void TGridEditing::PostPendingChar(TWinControl* Control) {
  // The character that started the edit is posted, not sent, so it arrives as ordinary typing once
  // the control is filled and focused. The cast to unsigned char keeps characters from 0x80 up
  // from turning into negative values.
  if (FPendingChar && Control && Control->HandleAllocated())
    PostMessage(Control->Handle(), WM_CHAR, static_cast<unsigned char>(FPendingChar), 0);
}

void TGridEditing::HideOwnControl(TWinControl* Control) {
  if (!Control) return;
  Control->SetEnabled(false);
  Control->SetVisible(false);
}

// Expects a real column. One of three things must allow editing at all: goEditing, a restored
// edit, or the range-select-and-edit mouse setting. After that the merged block's base cell
// decides, and the fixed-cell test needs its column turned back into a display index.
bool TGridEditing::IsCellEditable(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (!g.Options().Contains(goEditing) && !FEditingRestored && !g.MouseActions()->RangeSelectAndEdit()) return false;
  const TPoint b = g.GetBaseCell(ACol, ARow);
  if (!g.CanEditCell(CellOfGrid(b.X, b.Y))) return false;
  return !g.IsFixedCell(CellOfGrid(g.DisplColIndex(b.X), b.Y));
}

bool TPlusStringGrid::CanEditShow() {
  // While a validation runs no editor may open, and the layer is not even asked.
  if (Validating()) return false;
  return CanEditShowSteps(TBaseGrid::CanEditShow());
}

// When the layer refuses, nothing is recorded and false goes back. When it agrees and no edit is
// open, the start of the edit is noted, the editor type chosen and an own control opened if the
// type needs one. An answer of true lets the layer show its default editor.
bool TGridEditing::CanEditShowSteps(bool LayerAnswer) {
  TPlusStringGrid& g = Grid();
  const bool answer = LayerAnswer;
  if (g.ComponentState().Contains(csDesigning)) return answer;
  const TPoint b = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  if (answer && !FEditorShowing && g.HasCellControl(CellOfGrid(b.X, b.Y))) return false;
  // An own control edits the cell already: the default editor stays away.
  if (answer && FEditorShowing && !IsDefaultEditorType(FCurrentEditorType)) return false;
  // A cell that cannot be edited never gets an editor, also before the
  // first selection has switched goEditing for it.
  if (answer && !FEditorShowing && !IsCellEditable(CellOfGrid(b.X, b.Y))) return false;
  if (answer && !FEditorShowing) {
    // Filling the default editor would otherwise raise OnEditChange through DefaultEditorChanged.
    FSuppressEditChange = true;
    // Raw text and mark are kept before the OnGetEditorType handler or an editor can change the
    // cell; RestoreEditedCell puts both back.
    FEscapeText = GetCurrentCellText();
    {
      const TPoint base = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
      FEscapeMark = g.CellMark(base.X, base.Y);
    }
    // The edit starts from what the cell holds now.
    if (!g.ValidatePending()) g.MarkEditStart(g.CurrentCell());
    // The handler gets the grid's default type and may replace it. With edNone the method leaves
    // before FEditorShowing is set, so there is no edit to end later.
    FCurrentEditorType = g.DefaultEditor();
    if (g.OnGetEditorType) g.OnGetEditorType(&g, b.X, b.Y, FCurrentEditorType);
    if (FCurrentEditorType == edNone) return false;
    // Set before the control opens: opening moves the focus, and a call of this method in the
    // meantime must find the edit already open instead of starting a second one.
    FEditorShowing = true;
    if (!IsDefaultEditorType(FCurrentEditorType)) {
      const TPoint db = g.GetBaseCell(g.Col(), g.Row());
      ShowCellEditor(CellOfGrid(db.X, db.Y));
      FEditorJustShown = true;
      // False although an editor is open: it keeps the layer from laying its default editor over
      // the own control.
      return false;
    }
    FDefaultEditorUsed = true;
  }
  if (answer) {
    FEditorJustShown = true;
    g.PendValidation(TKey());
  }
  return answer;
}

// Takes a display column, which the cell's rectangle and GetEditText need, and derives the real
// column C for the methods that open the editors. FSpecialEditorOpen, set here, lets
// StoreCellEditorValue report the end of this edit once.
void TGridEditing::ShowCellEditor(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  g.PendValidation(TKey());
  FSpecialEditorOpen = true;
  const TRect r = g.GetMergedCellRect(ACol, ARow);
  const int C = g.RealColIndex(ACol);
  TColor color = clWindow;
  TFont font;
  GetEditorLook(At, color, &font);
  FActiveEditorControl = nullptr;
  if (FCurrentEditorType != edCustom) g.ClearRefusal(TKey());
  TWinControl* control = EditorControl(FCurrentEditorType);
  if (FCurrentEditorType == edCustom) {
    ShowCustomEditor(r, C, ARow, color, &font);
    FPendingChar = 0;
    return;
  }
  if (!control) {
    // No control for this type: the edit closes on the next selection.
    FPendingChar = 0;
    return;
  }
  // The place leaves out the cell's grid lines. A cell from 100 to 180 across and 20 to 42 down
  // gives L 100, T 20, W 79 and H 21; right to left it gives L 101 and W 78.
  TEditorPlace at;
  at.Cell = r;
  // Right to left the cell's grid line lies on its left.
  at.L = r.Left + (g.UseRightToLeftAlignment() ? 1 : 0);
  at.T = r.Top;
  at.W = r.Right - at.L - 1;
  at.H = r.Bottom - r.Top - 1;
  at.Col = C;
  at.Row = ARow;
  at.Color = color;
  // This is the text for editing, without its HTML tags unless FEditWithTags is set. The rich and
  // Unicode editors do not use it but read the cell themselves.
  const std::string text = g.GetEditText(CellOfGrid(ACol, ARow));
  // The editor is filled before it is shown; filling is no edit.
  FFillingEditor = true;
  try {
    switch (FCurrentEditorType) {
      case edSpinEdit:
      case edFloatSpinEdit:
      case edTimeSpinEdit:
      case edDateSpinEdit: OpenSpinEditor(at, text); break;
      case edComboEdit:
      case edComboList: OpenComboEditor(at, text); break;
      case edEditBtn:
      case edNumericEditBtn:
      case edFloatEditBtn: OpenEditBtnEditor(at, text); break;
      case edDateEdit:
      case edDateEditUpDown:
      case edTimeEdit: OpenDatePicker(at, text); break;
      case edRichEdit: OpenRichEditor(at); break;
      case edCheckBox: {
        TGridCheckBox* cb = FGridCheckBox;
        cb->SetBounds(at.L, at.T, at.W, at.H);
        cb->SetCaption(text);
        cb->SetChecked(false);
        ShowEditorControl(cb, color, false);
        break;
      }
      case edButton: {
        TGridButton* b = FGridButton;
        // One pixel larger on each side than the place, so the button covers the grid lines too: L
        // 100 and W 79 become 99 and 81.
        b->SetBounds(at.L - 1, at.T - 1, at.W + 2, at.H + 2);
        b->SetCaption(text);
        ShowEditorControl(b, color, false);
        break;
      }
      case edUnitEditBtn: OpenUnitEditor(at, text); break;
      case edUniEdit:
      case edUniMemo:
      case edUniEditBtn: OpenWideEditor(at, control); break;
      case edUniComboEdit:
      case edUniComboList: OpenUniComboEditor(at); break;
      default: break;
    }
  } catch (...) {
    // Left set after a failure, the flag would silence OwnEditorChanged for later edits.
    FFillingEditor = false;
    throw;
  }
  FFillingEditor = false;
  // The check box is not noted as the active control, so KeyOfEditorControl never claims keys for
  // it and ReopenEditor does not give it the focus back.
  if (FCurrentEditorType != edCheckBox) FActiveEditorControl = control;
  FPendingChar = 0;
}

// The combos: closed, styled and placed before they are filled.
template <class TCombo>
void TGridEditing::PlaceComboEditor(TCombo* Combo, const TEditorPlace& At, bool List) {
  // The combo is shared by the cells, so a list still open from an earlier one is closed before
  // style and place change.
  if (Combo->DroppedDown()) Combo->SetDroppedDown(false);
  Combo->SetStyle(List ? csDropDownList : csDropDown);
  Combo->SetBounds(At.L, At.T, At.W, At.H);
}

// Then shown, flat in the soft looks, with their list as wide as asked.
template <class TCombo>
void TGridEditing::ShowComboEditor(TCombo* Combo, const TEditorPlace& At) {
  TPlusStringGrid& g = Grid();
  const bool flat = g.Look() == glSoft || g.Look() == glQRB || g.Look() == glXP || g.Look() == glListView;
  Combo->SetVisible(true);
  Combo->SetEnabled(true);
  Combo->SetColor(At.Color);
  Combo->SetFlat(flat);
  Combo->SetEtched(flat);
  // Fitting the list to its items wins over a fixed DropWidth; with neither, the list keeps the
  // width it has.
  if (g.Navigation()->AutoComboDropSize()) Combo->SizeDropDownToItems(g.Canvas());
  else if (Combo->DropWidth() > 0) Combo->Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(Combo->DropWidth()), 0);
  if (Combo->CanFocus()) Combo->SetFocus();
}

// The spin edit of the integer, float, time and date spin cells.
void TGridEditing::OpenSpinEditor(const TEditorPlace& At, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  TGridSpin* sp = FGridSpin;
  sp->SetBounds(At.L, At.T, At.W, At.H);
  sp->SetExcelStyleDecimalSeparator(g.ExcelStyleDecimalSeparator());
  if (FCurrentEditorType == edSpinEdit) {
    sp->SetSpinType(sptNormal);
    sp->SetValue(LeadingInteger(Text));
  } else if (FCurrentEditorType == edFloatSpinEdit) {
    sp->SetSpinType(sptFloat);
    sp->SetFloatValue(NumberPartOf(Text));
  } else if (FCurrentEditorType == edTimeSpinEdit) {
    sp->SetSpinType(sptTime);
    sp->SetText(Text);
  } else {
    sp->SetSpinType(sptDate);
    TDateTime d = 0;
    // An empty or unreadable text opens with the present day, so storing the editor unchanged
    // writes that date into the cell.
    sp->SetDateValue(!Text.empty() && TryStrToDate(Text, d) ? d : Now());
  }
  ShowEditorControl(sp, At.Color, true);
  PostPendingChar(sp);
}

// The combo of edComboEdit and edComboList cells; a list missing the cell's text reports its first item.
void TGridEditing::OpenComboEditor(const TEditorPlace& At, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  TGridCombo* cb = FGridCombo;
  const bool list = FCurrentEditorType == edComboList;
  PlaceComboEditor(cb, At, list);
  if (list) {
    int i = cb->Items()->IndexOf(g.GetCellText(At.Col, At.Row));
    if (i < 0) {
      i = 0;
      // The list is about to show its first item instead of the cell's text, a change the user did
      // not make; both handlers hear of it as choice 0. An empty list has nothing to report.
      if (cb->Items()->Count() > 0) {
        const std::string first = cb->Items()->Strings(0);
        if (g.OnComboChange) g.OnComboChange(&g, At.Col, At.Row, 0, first);
        if (g.OnComboObjectChange) g.OnComboObjectChange(&g, At.Col, At.Row, 0, first, cb->Items()->Objects(0));
      }
    }
    cb->SetItemIndex(i);
    // A list shows only its items: a text that is none keeps the choice.
    if (cb->Items()->IndexOf(Text) >= 0) cb->SetText(Text);
  } else {
    cb->SetText(Text);
  }
  ShowComboEditor(cb, At);
  if (g.Navigation()->EditSelectAll()) cb->SelectAll();
  else cb->SetSelStart(static_cast<int>(Utf8ToUtf16(cb->Text()).size()));
  if (g.MouseActions()->DirectComboDrop()) cb->SetDroppedDown(true);
  PostPendingChar(cb);
}

// The edit with a button of edEditBtn, edNumericEditBtn and edFloatEditBtn cells.
void TGridEditing::OpenEditBtnEditor(const TEditorPlace& At, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  TGridEditBtn* eb = FGridEditBtn;
  eb->SetBounds(At.L, At.T, At.W, eb->Height());
  eb->SetText(Text);
  eb->SetMaxLength(g.MaxEditLength());
  ShowEditorControl(eb, At.Color, true);
  eb->SetHeight(At.H);
  PostPendingChar(eb);
}

// The date and time picker; a text that is no date or time opens with now.
void TGridEditing::OpenDatePicker(const TEditorPlace& At, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  TGridDatePicker* dp = FGridDatePicker;
  // A leftover from an earlier edit would make StoreCellEditorValue write FEscapeText in place of
  // the picked date.
  dp->SetEscaped(false);
  // The picker never gets lower than its own height: in a row with H 18 a picker of 24 stays 24
  // and reaches beyond the cell.
  dp->SetBounds(At.L, At.T, At.W, dp->Height() < At.H ? At.H : dp->Height());
  TDateTime v = 0;
  if (FCurrentEditorType == edTimeEdit) {
    dp->SetKind(dtkTime);
    if (!Text.empty() && TryStrToTime(Text, v)) dp->SetTime(v);
    else dp->SetDateTime(Now());
  } else {
    dp->SetKind(dtkDate);
    dp->SetDateMode(FCurrentEditorType == edDateEditUpDown ? dmUpDown : dmComboBox);
    dp->SetDateTime(!Text.empty() && TryStrToDateTime(Text, v) ? v : Now());
  }
  ShowEditorControl(dp, At.Color, true);
  // F4 is the key that drops down a date picker's calendar; it is sent once the picker is visible.
  // A time picker has no calendar to drop.
  if (FCurrentEditorType != edTimeEdit && g.MouseActions()->DirectDateDrop()) dp->Perform(WM_KEYDOWN, VK_F4, 0);
}

// The rich edit, loaded with the cell's formatted text.
void TGridEditing::OpenRichEditor(const TEditorPlace& At) {
  TPlusStringGrid& g = Grid();
  TPlusRichEdit* re = FRichEditor;
  re->SetParent(&g);
  re->SetBorderStyle(bsNone);
  re->SetHideSelection(false);
  re->SetBounds(At.L, At.T, At.W, At.H);
  // Loading asks for sizes the row must not follow.
  re->Lock();
  LoadRTFEditor(CellOfGrid(At.Col, At.Row), re);
  if (g.Navigation()->EditSelectAll()) re->SelectAll();
  ShowEditorControl(re, At.Color, true);
  // The rectangle is relative to the editor, not to the grid: for a cell 80 wide and 22 high it is
  // (2, 2, 78, 20), a margin of two pixels around the text.
  re->SetFormattingRect(Rect(2, 2, At.Cell.Right - At.Cell.Left - 2, At.Cell.Bottom - At.Cell.Top - 2));
  PostPendingChar(re);
  re->Unlock();
}

// The value-and-unit editor: the value in the edit, the unit apart.
void TGridEditing::OpenUnitEditor(const TEditorPlace& At, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  TGridUnitEditBtn* ub = FGridUnitEditBtn;
  ub->SetBounds(At.L, At.T, At.W, ub->Height());
  ub->SetMaxLength(g.MaxEditLength());
  std::string value, unit;
  // The unit is kept as it was split off, a leading space included, because StoreCellEditorValue
  // joins value and unit with nothing between: "-12.5" and " kg" become "-12.5 kg" again.
  SplitValueAndUnit(Text, value, unit);
  ub->SetUnitID(unit);
  ub->SetText(value);
  ShowEditorControl(ub, At.Color, true);
  ub->SetHeight(At.H);
  PostPendingChar(ub);
}

// The Unicode edit, memo and edit with a button, with the wide text OnGetEditWideText gives.
void TGridEditing::OpenWideEditor(const TEditorPlace& At, TWinControl* Control) {
  TPlusStringGrid& g = Grid();
  std::u16string value = g.GetWideCell(CellOfGrid(At.Col, At.Row));
  // The handler may replace the text the editor shows; the cell itself stays unchanged until the
  // edit is stored.
  if (g.OnGetEditWideText) g.OnGetEditWideText(&g, At.Col, At.Row, value);
  if (FCurrentEditorType == edUniEditBtn) {
    FGridUniEditBtn->SetBounds(At.L, At.T, At.W, At.H);
    FGridUniEditBtn->SetText(value);
  } else {
    // Inside the cell's margins.
    constexpr int mx = 2, my = 2;
    // With L 100, T 20, W 79 and H 21 the control gets left 104, top 24, width 73 and height 15.
    Control->SetBounds(At.L + mx + 2, At.T + my + 2, At.W - 2 * mx - 2, At.H - 2 * my - 2);
    Control->Font()->Assign(g.Font());
    if (FCurrentEditorType == edUniEdit) FGridUniEdit->SetText(value);
    else FGridUniMemo->SetText(value);
  }
  ShowEditorControl(Control, At.Color, true);
  PostPendingChar(Control);
}

// The Unicode combo of edUniComboEdit and edUniComboList cells.
void TGridEditing::OpenUniComboEditor(const TEditorPlace& At) {
  TPlusStringGrid& g = Grid();
  TGridUniCombo* cb = FGridUniCombo;
  const bool list = FCurrentEditorType == edUniComboList;
  PlaceComboEditor(cb, At, list);
  std::u16string value = g.GetWideCell(CellOfGrid(At.Col, At.Row));
  if (g.OnGetEditWideText) g.OnGetEditWideText(&g, At.Col, At.Row, value);
  if (list) {
    int i = cb->Items()->IndexOf(value);
    // A list always shows one of its items.
    if (i < 0 && cb->Items()->Count() > 0) i = 0;
    cb->SetItemIndex(i);
  } else {
    // An editable combo keeps the cell's text even when no item has it.
    cb->SetText(value);
  }
  cb->Font()->Assign(g.Font());
  ShowComboEditor(cb, At);
  if (g.MouseActions()->DirectComboDrop()) cb->SetDroppedDown(true);
}

// Writes the open editor's value to the cell, hides the control and reports the end of the edit.
// At has a display column; c is the real one the setters take. In most branches FEditorShowing is
// cleared before the cell is written, so that EndCellEdit, if reached from a handler, returns at
// once.
void TGridEditing::StoreCellEditorValue(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // What an editor hands the cell is the user's.
  TStringGrid::TUserText user(&g);
  FStoringEditor = true;
  FPendingChar = 0;
  const int c = g.RealColIndex(ACol);
  switch (FCurrentEditorType) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: {
      FEditorShowing = false;
      TGridSpin* sp = FGridSpin;
      if (!sp) break;
      std::string v;
      if (FCurrentEditorType == edSpinEdit) v = IntToStr(sp->Value());
      else if (FCurrentEditorType == edFloatSpinEdit) v = Format(g.FloatFormat(), {sp->FloatValue()});
      else if (FCurrentEditorType == edTimeSpinEdit) v = sp->Text();
      else {
        const TDateTime d = sp->DateValue();
        // A date of zero or below leaves the cell empty unless FShowZeroDates asks for it to be
        // written out.
        if (d > 0 || FShowZeroDates) v = FormatDateTime(FormatSettings.ShortDateFormat, d);
      }
      SetCellFromEditor(CellOfGrid(c, ARow), v);
      HideOwnControl(sp);
      break;
    }
    case edComboEdit:
    case edComboList:
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn: {
      TWinControl* ctl = EditorControl(FCurrentEditorType);
      // These editors are stored only while the edit is open; a second call leaves the cell alone.
      if (FEditorShowing && ctl) {
        FEditorShowing = false;
        SetCellFromEditor(CellOfGrid(c, ARow), ctl->Text());
        HideOwnControl(ctl);
      }
      break;
    }
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit:
      if (FGridDatePicker) {
        // The picker's own display format: the program's time format stays.
        TGridDatePicker* dp = FGridDatePicker;
        // Three outcomes: after Escape the text from before the edit, with the picker's check mark
        // off an empty cell, else the text as the picker displays it.
        SetCellFromEditor(CellOfGrid(c, ARow), dp->Escaped()   ? FEscapeText
                                               : dp->Checked() ? dp->Text()
                                                               : std::string());
        FEditorShowing = false;
        HideOwnControl(dp);
      }
      FEditorShowing = false;
      break;
    case edRichEdit:
      if (FRichEditor) {
        FEditorShowing = false;
        std::string rtf;
        SaveRTFEditor(FRichEditor, rtf);
        SetCellFromEditor(CellOfGrid(c, ARow), rtf);
        HideOwnControl(FRichEditor);
      }
      FEditorShowing = false;
      break;
    case edCheckBox:
    case edButton:
      // Neither control has a value to store here; they are only put away.
      HideOwnControl(EditorControl(FCurrentEditorType));
      FEditorShowing = false;
      break;
    case edUnitEditBtn:
      if (FGridUnitEditBtn) {
        FEditorShowing = false;
        SetCellFromEditor(CellOfGrid(c, ARow), FGridUnitEditBtn->Text() + FGridUnitEditBtn->UnitID());
        HideOwnControl(FGridUnitEditBtn);
      }
      FEditorShowing = false;
      break;
    case edCustom:
      if (FCellEditLink) StoreCustomEditor(c, ARow);
      break;
    case edUniEdit:
    case edUniComboEdit:
    case edUniComboList:
    case edUniEditBtn:
    case edUniMemo: {
      FEditorShowing = false;
      TWinControl* ctl = EditorControl(FCurrentEditorType);
      if (!ctl) break;
      std::u16string value = GetWideText(ctl);
      // The validation that follows the store checks what was stored.
      FLastWideEditorText = value;
      if (g.OnSetEditWideText) g.OnSetEditWideText(&g, c, ARow, value);
      g.SetWideCell(CellOfGrid(c, ARow), value);
      HideOwnControl(ctl);
      break;
    }
    default: break;
  }
  // Reported after the cell has its new value, so handlers read the stored text. Clearing
  // FSpecialEditorOpen below keeps a repeated call from reporting the same edit again.
  if (FCurrentEditorType != edNormal && FSpecialEditorOpen) NotifyEditingDone(CellOfGrid(c, ARow));
  FStoringEditor = false;
  FSpecialEditorOpen = false;
}

// Takes a real column. SetEditText expects a display column and converts it itself, hence the way
// back through DisplColIndex, while SetCellText takes the real column directly.
void TGridEditing::SetCellFromEditor(TCellAt At, const std::string& Value) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  g.SetEditText(CellOfGrid(g.DisplColIndex(ACol), ARow), Value);
  g.SetCellText(ACol, ARow, Value);
}

void TGridEditing::KeepEscapedMark(const std::string& Text, const TStringGrid::TCellMark& Mark) {
  TPlusStringGrid& g = Grid();
  const TPoint base = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  // The mark belongs to the text it was taken with: it is put back only if the cell holds exactly
  // that text.
  if (g.GetCellRaw(base.X, base.Y) == Text) g.MarkCell(TKey(), base, Mark);
}

void TGridEditing::RestoreEditedCell() {
  TPlusStringGrid& g = Grid();
  g.SetCellText(g.RealColIndex(g.Col()), g.Row(), FEscapeText);
  g.SetEditText(CellOfGrid(g.Col(), g.Row()), g.GetCellText(g.RealColIndex(g.Col()), g.Row()));
  // The text is back as it was: the user's, or the program's.
  const TPoint base = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  // Comes last, because the writes above may set the mark anew.
  g.MarkCell(TKey(), base, FEscapeMark);
}

void TGridEditing::EndCellEdit() {
  TPlusStringGrid& g = Grid();
  if (!FEditorShowing) return;
  g.HideEditor();
  // The value is stored while FEditorShowing is still true, since some branches of
  // StoreCellEditorValue store nothing otherwise. The line after it closes the edit for the types
  // that do not clear the flag themselves.
  StoreCellEditorValue(g.CurrentCell());
  FEditorShowing = false;
  g.SelectCurrentCell(TKey());
}

void TGridEditing::LeaveEditorByKey(uint16_t Key, TShiftState Shift) {
  TPlusStringGrid& g = Grid();
  FLeavingByKey = true;
  EndCellEdit();
  // VK_LEFT to VK_DOWN are the four arrow keys, which have consecutive codes. The key goes on as a
  // copy because EditorKeyDown takes it by reference and may change it.
  if (Key == VK_TAB || (Key >= VK_LEFT && Key <= VK_DOWN)) {
    uint16_t k = Key;
    g.EditorKeyDown(k, Shift);
  }
  const bool alwaysEdit = g.Navigation()->AlwaysEdit();
  // With AlwaysEdit on, taking the focus or advancing could open an editor at once, in the middle
  // of leaving one. The setting is put back when the move is over.
  g.Navigation()->SetAlwaysEdit(false);
  if (g.CanFocus()) g.SetFocus();
  if (Key == VK_RETURN) g.AdvanceFromCell(g.CurrentCell(), false, false, true, true, false);
  g.Navigation()->SetAlwaysEdit(alwaysEdit);
  FLeavingByKey = false;
}

void TGridEditing::ReopenEditor() {
  TPlusStringGrid& g = Grid();
  const TPoint b = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  // A cell with a control of its own gets no editor, the same rule as in CanEditShowSteps.
  if (g.HasCellControl(CellOfGrid(b.X, b.Y))) return;
  // Scrolls back only when the cell lies above or left of the visible part.
  if (g.Row() < g.TopRow()) g.SetTopRow(g.Row());
  if (g.Col() < g.LeftCol()) g.SetLeftCol(g.Col());
  g.RestartEditFrom(TKey(), GetCurrentCellText());
  // An own control that still edits the cell keeps it; it takes the focus back.
  if (FEditorShowing && !IsDefaultEditorType(FCurrentEditorType)) {
    if (FActiveEditorControl && FActiveEditorControl->Visible() && FActiveEditorControl->CanFocus() &&
        !FActiveEditorControl->Focused())
      FActiveEditorControl->SetFocus();
    return;
  }
  g.ShowEditor();
}

void TGridEditing::NotifyEditingDone(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (g.OnEditingDone) g.OnEditingDone(&g);
  // OnEditingDone has run by now; OnEditCellDone follows later through Dispatch, when the message
  // queue gets to it and the closing of the editor is finished. Without a window there is no queue
  // to post to and this second report is left out.
  if (g.HandleAllocated())
    PostMessage(g.Handle(), GridEditDoneMessage(), static_cast<WPARAM>(ACol), static_cast<LPARAM>(ARow));
  if (g.SearchFooter()->Visible() && g.HasSearchPanel()) {
    // The search box may stand for the edited cells: it is drawn again.
    g.SearchPanel()->Repaint();
    if (TEdit* e = g.SearchPanel()->SearchEdit()) {
      // One pixel wider and back again: the width ends as it was, but the resizing makes the edit
      // draw itself anew.
      e->SetWidth(e->Width() + 1);
      e->SetWidth(e->Width() - 1);
    }
  }
}

void TPlusStringGrid::Dispatch(TMessage& Message) {
  // Takes the message NotifyEditingDone posts: WParam carries the real column, LParam the row. It
  // ends here and does not reach the layer.
  if (Message.Msg == GridEditDoneMessage()) {
    if (OnEditCellDone) OnEditCellDone(this, static_cast<int>(Message.WParam), static_cast<int>(Message.LParam));
    return;
  }
  TBaseGrid::Dispatch(Message);
}

void TGridEditing::DefaultEditorChanged(const std::string& Text) {
  TPlusStringGrid& g = Grid();
  if (!FSuppressEditChange && g.OnEditChange) g.OnEditChange(&g, g.Col(), g.Row(), Text);
  // The cell follows each keystroke, so that painting and the hooks see it.
  if (FDefaultEditorUsed && FEditorShowing && !g.HandlingMouse(TKey()) && IsDefaultEditorType(FCurrentEditorType)) {
    // Marks each keystroke's write as the user's text, as StoreCellEditorValue does for the own
    // controls.
    TStringGrid::TUserText user(&g);
    g.SetEditText(CellOfGrid(g.Col(), g.Row()), Text);
  }
}

// ---- edit-text hand-over

std::string TPlusStringGrid::GetEditText(TGridCell At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // The text returned here is about to fill an editor, which must not be reported as a change.
  SetSuppressEditChange(true);
  TAlignment h = taLeftJustify;
  TVAlignment v = vtaTop;
  const int rc = RealColIndex(ACol);
  GetCellAlignment(CellOfGrid(rc, ARow), h, v);
  if (auto* e = dynamic_cast<TPlusInplaceEdit*>(InplaceEditor())) e->SetVAlign(h == taRightJustify);
  TPoint b{rc, ARow};
  if (!IsBaseCell(rc, ARow)) b = GetBaseCell(rc, ARow);
  std::string s = GetCellRaw(b.X, b.Y);
  // "<b>Total</b>" is edited as "Total" unless FEditWithTags is set; what the user then stores no
  // longer has the tags.
  if (!FEditWithTags) s = HTMLToPlainText(s);
  return s;
}

// Takes a display column, unlike SetCellText. For a cell inside a merged block both the write and
// the repaint go to the block's base cell.
void TPlusStringGrid::SetEditText(TGridCell At, const std::string& Value) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TPoint b{RealColIndex(ACol), ARow};
  if (!IsBaseCell(b.X, b.Y)) b = GetBaseCell(b.X, b.Y);
  SetCellRaw(b.X, b.Y, Value);
  RepaintCell(CellOfGrid(DisplColIndex(b.X), b.Y));
}

std::string TGridEditing::GetCurrentCellText() {
  TPlusStringGrid& g = Grid();
  const TPoint b = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  return g.GetCellRaw(b.X, b.Y);
}

void TGridEditing::SetCurrentCellText(const std::string& Value) {
  TPlusStringGrid& g = Grid();
  const TPoint b = g.GetBaseCell(g.RealColIndex(g.Col()), g.Row());
  g.SetCellText(b.X, b.Y, Value);
}

void TGridEditing::SetCurrentCellEditText(const std::string& Value) {
  TPlusStringGrid& g = Grid();
  // The setter finds the base cell and the real column itself.
  g.SetEditText(CellOfGrid(g.Col(), g.Row()), Value);
}

std::string TGridEditing::GetCellPlainText(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  return HTMLToPlainText(g.GetCellText(ACol, ARow));
}

// The handler works on a copy of the text and may change it; without a handler the text comes back
// as it was.
std::string TGridEditing::EllipsClick(const std::string& S) {
  TPlusStringGrid& g = Grid();
  std::string v = S;
  if (g.OnEllipsClick) g.OnEllipsClick(&g, g.RealColIndex(g.Col()), g.Row(), v);
  return v;
}

int TPlusStringGrid::GetRowLineCount(int ARow) {
  if (!FMultilinecells) return 1;
  int n = 1;
  // Walks the visible columns only, by display index. Cells with one, three and two lines give 3;
  // a row of empty cells still counts as one line.
  for (int c = 0; c < ColCount() - FNumHiddenColumns; ++c)
    n = std::max(n, CountTextLines(GetCellText(RealColIndex(c), ARow), true));
  return n;
}

bool TPlusStringGrid::CanAddRow(bool CanAdd) {
  if (OnCanAddRow) OnCanAddRow(this, CanAdd);
  return CanAdd;
}

bool TPlusStringGrid::CanInsertRow(int ARow, bool CanInsert) {
  if (OnCanInsertRow) OnCanInsertRow(this, ARow, CanInsert);
  return CanInsert;
}

// The fixed-cell editor, made when first needed.
void TGridEditing::ShowFixedCellEditor(TCellAt At) {
  TPlusStringGrid& g = Grid();
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (!FFixedEditor) FFixedEditor = new TGridTransEdit(&g);
  // The one fixed editor serves all headers, so an edit still open must finish first; if it
  // refuses, it stays where it is and the new cell is not opened.
  if (FFixedEditor->Visible() && !FFixedEditor->FinishEdit()) return;
  // A header's hook starts from false and the editor opens while it stays
  // false: a handler sets it to keep the header as it is. A read-only mark
  // answers false before any handler is asked.
  if (g.CanEditCell(CellOfGrid(g.RealColIndex(ACol), ARow), false)) return;
  const TRect r = g.GetMergedCellRect(ACol, ARow);
  // One pixel in from each side: a header from 100 to 180 across and 20 to 42 down gets left 101,
  // top 21, width 78 and height 20.
  FFixedEditor->SetBounds(r.Left + 1, r.Top + 1, r.Right - r.Left - 2, r.Bottom - r.Top - 2);
  FFixedEditor->SetText(g.GetCellText(ACol, ARow));
  FFixedEditor->SetCol(ACol);
  FFixedEditor->SetRow(ARow);
  FFixedEditor->SetVisible(true);
  FFixedEditor->SetFocus();
}
