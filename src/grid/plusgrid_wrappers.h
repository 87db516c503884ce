// The string grid's own-control editors: small wrappers around the combo
// boxes, the spin edit, the edits with a button, the Unicode edits, a check
// box and a push button. Each knows its grid, ends the edit when it loses the
// focus, leaves the cell with its leave keys (validating first where the
// editor holds a value), puts the cell's text back on Escape, and reports its
// changes as the grid's events. The grid creates one of each and places it
// over the cell being edited.
#pragma once

#include <cstdint>
#include <string>

#include "grid/support/button_edit.h"
#include "grid/support/flat_combo.h"
#include "grid/support/spin_edit.h"
#include "grid/support/unicode_combo.h"
#include "grid/support/unicode_editors.h"
#include "platform/ui/controls/datetimepicker.h"
#include "platform/ui/controls/stdctrls.h"

class TPlusStringGrid;
class TCanvas;

// The dialog keys an editor asks for besides its control's own.
enum class TEditorDialogKeys {
  dkLeave,     // Enter and the arrows, and Tab while the grid tabs between cells
  dkNoTab,     // Enter and the arrows; Tab always goes to the next control
  dkTabsOnly,  // Tab while the grid tabs between cells
};

// What every editor shares over the control TBase it wraps: it knows the
// grid that owns it (none once the grid is going), asks for the dialog keys
// Keys, and ends the edit when it loses the focus. A wrapper's own key and
// mouse overrides stand in front of these and call them where they apply.
template <class TBase, TEditorDialogKeys Keys = TEditorDialogKeys::dkLeave>
class TGridEditorWrapper : public TBase {
public:
  // AOwner is the grid.
  explicit TGridEditorWrapper(TComponent* AOwner);
  TPlusStringGrid* Grid() const { return FGrid; }
  // The grid is going: nothing more is reported to it.
  void DetachGrid() { FGrid = nullptr; }

protected:
  // Every typed character passes the grid's filter of the cell's editor
  // type (FilterEditorChar) before the control or a wrapper sees it; in a
  // control that edits text every paste key and WM_PASTE puts in the grid's
  // PastedCellText, asked of the grid's paste events, as the control's own
  // paste would not.
  void WndProc(TMessage& Message) override;
  void WMGetDlgCode(TMessage& M) override;
  void CMExit(TMessage& M) override;

  // The owning grid; nil once it is going.
  TPlusStringGrid* FGrid;

private:
  void PasteCell();
};

// What the two combos share over the combo TBase they wrap: the wheel steps
// through the items and reports the choice, the caret goes under the mouse
// on entry, Tab and Enter type nothing and a typed choice is reported, and
// the list widens to its items.
template <class TBase>
class TGridComboWrapper : public TGridEditorWrapper<TBase> {
public:
  // AOwner is the grid.
  explicit TGridComboWrapper(TComponent* AOwner);
  // Widens the drop-down list to the widest item in Canvas's font.
  void SizeDropDownToItems(TCanvas* Canvas);
  // Fired by Enter before the edit is left.
  TNotifyEvent OnReturnKey;

protected:
  void WndProc(TMessage& Message) override;
  void WMSetFocus(TMessage& M) override;
  void KeyPress(char& Key) override;

  // Off after Backspace and Delete: the text typed is not completed.
  bool FCompletion = true;
};

// The combo box of edComboEdit and edComboList cells.
class TGridCombo : public TGridComboWrapper<TASGCustomCombo> {
  ZV_CLASS(TGridCombo)
public:
  explicit TGridCombo(TComponent* AOwner);

protected:
  void CMExit(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void Change() override;
  void Select() override;

private:
  void Complete();
};

// The combo box of edUniComboEdit and edUniComboList cells.
class TGridUniCombo : public TGridComboWrapper<TASGUniCustomCombo> {
  ZV_CLASS(TGridUniCombo)
public:
  explicit TGridUniCombo(TComponent* AOwner);

protected:
  void CMExit(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void Select() override;

private:
  void Complete();
};

// The spin edit of the integer, float, time and date spin cells.
class TGridSpin : public TGridEditorWrapper<TPsgSpinEdit> {
  ZV_CLASS(TGridSpin)
public:
  explicit TGridSpin(TComponent* AOwner);
  void SpinUp(TObject* Sender) override;
  void SpinDown(TObject* Sender) override;

protected:
  void WMChar(TMessage& M) override;
  void WMKeyDown(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;

private:
  void SpinClicked(bool Up);
};

// The edit with an ellipsis button of edEditBtn, edNumericEditBtn and
// edFloatEditBtn cells.
class TGridEditBtn : public TGridEditorWrapper<TPsgEditBtn> {
  ZV_CLASS(TGridEditBtn)
public:
  explicit TGridEditBtn(TComponent* AOwner);

protected:
  void WMChar(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void Change() override;

private:
  void ButtonClicked();
  int FCaretAtKeyDown = 0;
};

// The value-and-unit editor of edUnitEditBtn cells: the value in the edit,
// the unit in UnitID.
class TGridUnitEditBtn : public TGridEditorWrapper<TPsgUnitEditBtn> {
  ZV_CLASS(TGridUnitEditBtn)
public:
  explicit TGridUnitEditBtn(TComponent* AOwner);

protected:
  void WMChar(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
};

// What the one-line Unicode editors share, over the edit TBase they wrap:
// Tab and Enter type nothing, the caret goes to the end on entry unless the
// grid selects all, the leave keys leave the cell, and the text is kept for
// validation on exit. WriteFirst puts the text into the cell before it is
// validated on a leave key.
template <class TBase, bool WriteFirst>
class TGridWideEdit : public TGridEditorWrapper<TBase> {
public:
  // AOwner is the grid.
  explicit TGridWideEdit(TComponent* AOwner);

protected:
  void WMChar(TMessage& M) override;
  void WMSetFocus(TMessage& M) override;
  void CMExit(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
};

// The Unicode edit of edUniEdit cells.
class TGridUniEdit : public TGridWideEdit<TCustomUNIEdit, false> {
  ZV_CLASS(TGridUniEdit)
public:
  explicit TGridUniEdit(TComponent* AOwner);
};

// The Unicode edit with a button of edUniEditBtn cells.
class TGridUniEditBtn : public TGridWideEdit<TPsgUniEditBtn, true> {
  ZV_CLASS(TGridUniEditBtn)
public:
  explicit TGridUniEditBtn(TComponent* AOwner);
};

// The Unicode memo of edUniMemo cells: Enter and the arrows stay in it.
class TGridUniMemo : public TGridEditorWrapper<TPsgUniMemo, TEditorDialogKeys::dkTabsOnly> {
  ZV_CLASS(TGridUniMemo)
public:
  explicit TGridUniMemo(TComponent* AOwner);

protected:
  void WMChar(TMessage& M) override;
  void WMSetFocus(TMessage& M) override;
  void CMExit(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
};

// The date and time picker of edDateEdit, edDateEditUpDown and edTimeEdit
// cells, drawn flat.
class TGridDatePicker : public TGridEditorWrapper<TDateTimePicker> {
  ZV_CLASS(TGridDatePicker)
public:
  explicit TGridDatePicker(TComponent* AOwner);
  // The edit was left with Escape: the cell keeps the text it started with,
  // also one the picker cannot show. Cleared when the picker opens.
  bool Escaped() const { return FEscaped; }
  void SetEscaped(bool v) { FEscaped = v; }

protected:
  void WMNCPaint(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void Change() override;

private:
  // The cell's text as the picker's value; the current date and time when
  // it is none.
  void RestoreFromCell();
  bool FEscaped = false;
};

// The check box of edCheckBox cells; its state is not written to the cell.
// Tab, kept while the grid tabs between cells, leaves no cell from it.
class TGridCheckBox : public TGridEditorWrapper<TCheckBox> {
  ZV_CLASS(TGridCheckBox)
public:
  explicit TGridCheckBox(TComponent* AOwner);

protected:
  void WMLButtonDown(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
};

// The push button of edButton cells: a click asks OnEllipsClick for the
// cell's new text.
class TGridButton : public TGridEditorWrapper<TButton, TEditorDialogKeys::dkNoTab> {
  ZV_CLASS(TGridButton)
public:
  explicit TGridButton(TComponent* AOwner);

protected:
  void WMLButtonUp(TMessage& M) override;
  void WMKeyUp(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
  void Clicked();
  // Hidden by a key: the grid takes the focus and the edit is over.
  void HideForKey();
};
