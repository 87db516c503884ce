// The string grid's default in-place editor, a multi-line edit: a character
// filter per editor type (acting on typed characters only, so that the clipboard and select
// all keep working), a length limit, clipboard events and filtered paste,
// validation before the grid moves on, completion from the lookup list,
// walking out of the text into the neighbouring cell, and the report of the
// end of the edit when it loses the focus.
#pragma once

#include <memory>
#include <string>

#include "grid/support/base_grid.h"
#include "platform/ui/controls/editctrls.h"

class TPlusStringGrid;

// What an editor of the type AType takes of a typed character Ch (a code
// point, any of them), for an editor holding Text with the selection
// SelStart, SelLength (UTF-16 units, as the edits count them): the
// character to insert, in the case the type asks for, or 0 to drop it (the
// refusals that beep have beeped). Every editor of the grid passes what is
// typed into it through here. Control characters always pass, so that the
// clipboard keys, select all and the editing keys keep working in every type.
uint32_t FilterEditorChar(TEditorType AType, uint32_t Ch, bool Ctrl, const std::string& Text, int SelStart,
                          int SelLength);

// Text in the case the editor type AType gives what is typed into it,
// character by character (one whose other case takes more characters stays
// as it is); the text itself for the types that keep the case.
std::string EditorCaseText(TEditorType AType, const std::string& Text);

// Whether Text can still become a number as a float cell takes it: an
// optional sign, digits with one decimal separator, and an exponent (a
// letter e after a digit, an optional sign, digits); blanks may stand
// before and after it.
bool IsFloatTextPrefix(const std::string& Text);

// Whether an edited text may be stored by a cell of a number editor type:
// any text for the other types; for the number types an empty text or a
// whole number of the type within range, so that a cell never keeps a text
// that reads as another number (or none).
bool IsStorableEditorText(TEditorType AType, const std::string& Text);

// The grid's default editor (see the top of this file), owned by the grid.
class TPlusInplaceEdit : public TInplaceEdit {
  ZV_CLASS(TPlusInplaceEdit)
public:
  // AOwner is the grid.
  explicit TPlusInplaceEdit(TComponent* AOwner);
  TPlusStringGrid* PlusGrid() const { return FPlusGrid; }
  // The grid is going: nothing more is reported to it.
  void DetachGrid() { FPlusGrid = nullptr; }
  // Characters the text may hold (the grid's MaxEditLength); 0 no limit.
  int LengthLimit() const { return FLengthLimit; }
  void SetLengthLimit(int v) { FLengthLimit = static_cast<int16_t>(v); }
  // Right-aligned text.
  bool VAlign() const { return FVAlign; }
  void SetVAlign(bool v);
  // Lines wrapped at the editor's width (the grid's WordWrap, taken each
  // time the editor is filled).
  bool WordWrap() const { return WrapLines(); }
  void SetWordWrap(bool v) { SetWrapLines(v); }
  void UpdateContents() override;
  void Move(const TRect& R) override;
  // Hooks called on key-up with the caret position and whether the text
  // starts a formula; empty here.
  virtual void CaretMoved(const std::string& Text, TPoint Pos, int Caret) {
    (void)Text;
    (void)Pos;
    (void)Caret;
  }
  virtual void FormulaStarted(bool Started) { (void)Started; }

protected:
  void Dispatch(TMessage& M) override;
  void WMChar(TMessage& M) override;
  void WMKeyDown(TMessage& M) override;
  void WMKeyUp(TMessage& M) override;
  void WMSetFocus(TMessage& M) override;
  void WMKillFocus(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void Change() override;

private:
  void Paste();
  void Complete();
  // Whole text selected or caret at the end, as EditSelectAll says.
  void SelectForEdit();
  bool CaretOnFirstLine() const { return LineFromChar(-1) == 0; }
  bool CaretOnLastLine() const { return LineFromChar(-1) == LineFromChar(static_cast<int>(Text().size())); }
  // Shift or Ctrl+Enter: the row makes room for one more line.
  void GrowRowForLine();
  // Every position of the edit mask holds a character.
  bool MaskFilled() const;

  TPlusStringGrid* FPlusGrid;
  int16_t FLengthLimit = 0;
  bool FVAlign = false;
  int FCaretAtKeyDown = 0;
  bool FCompletion = true;
  int FEditCol = -1, FEditRow = -1;
};

// The editor of fixed cells: a borderless edit over a header cell; its text
// is validated and stored when the focus leaves it.
class TGridTransEdit : public TCustomEdit {
  ZV_CLASS(TGridTransEdit)
public:
  // AOwner is the grid; the editor becomes its child.
  explicit TGridTransEdit(TComponent* AOwner);
  ~TGridTransEdit() override;
  int Col() const { return FCol; }
  void SetCol(int v) { FCol = v; }
  int Row() const { return FRow; }
  void SetRow(int v) { FRow = v; }
  // Validates and stores the text; false keeps the editor open on its cell.
  bool FinishEdit();
  void DetachGrid() { FGrid = nullptr; }

protected:
  void CMExit(TMessage& M) override;
  void KeyPress(char& Key) override;

private:
  TPlusStringGrid* FGrid;
  int FCol = -1, FRow = -1;
  // Names the editor while it lives, for the focus taken back later.
  std::shared_ptr<TGridTransEdit*> FAlive;
};
