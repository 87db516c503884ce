// A spin edit: an integer between MinValue and MaxValue, shown as text with
// up and down buttons; the arrow keys and the buttons step it by Increment.
// With EditorEnabled off the text cannot be typed or pasted, only stepped (a
// typed character or a paste beeps).
#pragma once

#include <string>

#include "platform/ui/controls/controls.h"

// The spin edit of the top of this file.
class TSpinEdit : public TCustomControl {
  ZV_CLASS(TSpinEdit)
public:
  explicit TSpinEdit(TComponent* AOwner);

  int MinValue() const { return FMinValue; }
  void SetMinValue(int v);
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int v);
  int Increment() const { return FIncrement; }
  void SetIncrement(int v) { FIncrement = v; }
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool v) { FEditorEnabled = v; }
  // The value, kept inside MinValue .. MaxValue when they differ (both 0:
  // no limits); a change fires OnChange.
  int Value() const { return FValue; }
  void SetValue(int v);
  // The text as typed; Value follows it while it reads as a number of the range.
  void SetText(const std::string& v) override;
  void StepUp() { SetValue(FValue + FIncrement); }
  void StepDown() { SetValue(FValue - FIncrement); }
  TNotifyEvent OnChange;

  // What is typed or pasted (Ctrl+V, Shift+Insert) is kept as typed, the
  // first key after the box is entered, stepped or set replacing the whole text: Value
  // follows the text while it reads whole as a number of the range (through
  // the one reading of typed numbers), and is the number it was before the
  // typing began while it does not. A window reads the text itself (TTypedNumbers::Int), which
  // refuses what is no number of the range by the field's name; nothing
  // typed is dropped or changed into another number ("1,5" is never 15).
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Its Copy (the whole text) and Paste keys are its own.
  bool EditsTextWithKey(uint16_t Key, TShiftState Shift) const override;
  // Whether the whole text shows selected: what is typed next replaces it
  // (the box has the focus, and was entered, stepped, set, or selected by
  // Ctrl+A, Shift+Home, Shift+End or a double click since the last key typed).
  bool ShowsSelection() const;
  // The clipboard's text (its first line) in place of the text selected on
  // entering, else after what was typed.
  void PasteFromClipboard();

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Up and Down step the value.
  void WMGetDlgCode(TMessage& M) override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;
  void DblClick() override;

private:
  int Clamped(int v) const;
  // The text typed so far becomes the text, and the value when it reads.
  void Typed(std::string Text);
  void SelectWhole();
  int FMinValue = 0;
  int FMaxValue = 0;
  int FIncrement = 1;
  int FValue = 0;
  bool FEditorEnabled = true;
  // The value before the typing that made the text: the value while the
  // text does not read.
  int FTypedFrom = 0;
  // Entered, stepped or set, the whole text is selected: what is typed
  // next replaces it.
  bool FSelected = true;
};
