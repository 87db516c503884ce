// Validation of an edited value: where the edit started and from what text,
// the checker's correction, OnCellValidate's answer, and a refused value put
// back into the cell with the editor open on it again. A part of
// TPlusStringGrid that reaches the grid only through its public surface and
// the step keyed to it; the grid's SelectCell runs it when the current cell
// moves, the editors when they leave.
#pragma once

#include <string>

#include "grid/cellat.h"

class TPlusStringGrid;
class TPlusStringGridCheck;
class TComponent;

class TGridValidation {
public:
  // True when the value may stay; nothing is checked unless an edit is
  // pending, and an unchanged value only with ValidateAlways. A refused value
  // leaves the start text (or the handler's own value) in the cell and the
  // editor open on it.
  virtual bool ValidateCell(const std::string& Value);
  virtual bool ValidateCellWide(const std::u16string& Value);
  // The edit starts at At (a display column) from the cell's text now.
  virtual void MarkEditStart(TCellAt At);
  // Borrowed; the grid forgets the checker when it is freed.
  TPlusStringGridCheck* CellChecker() const { return FCellChecker; }
  void SetCellChecker(TPlusStringGridCheck* v);
  bool ValidatePending() const { return FValidatePending; }
  bool Validating() const { return FValidating; }
  bool LastValidationPassed() const { return FLastValidationPassed; }
  const std::string& EditStartText() const { return FEditStartText; }
  const std::string& LastEditValue() const { return FLastEditValue; }
  int EditCol() const { return FEditCol; }
  int EditRow() const { return FEditRow; }
  bool ValidateAlways() const { return FValidateAlways; }
  void SetValidateAlways(bool v) { FValidateAlways = v; }

protected:
  // Only the grid derives from this part.
  TGridValidation() = default;
  virtual ~TGridValidation() = default;
  TGridValidation(const TGridValidation&) = delete;
  TGridValidation& operator=(const TGridValidation&) = delete;

  // Sets a guard's flag for the moment (the default editor writes the cell
  // under the validation guard; an editor opening makes an edit pending);
  // the editors reach them through editordoor.h.
  void SetValidating(bool v) { FValidating = v; }
  void SetValidatePending(bool v) { FValidatePending = v; }
  // The text an edit reopened on a cell starts from.
  void SetEditStartText(const std::string& v) { FEditStartText = v; }
  // A refused value was dealt with (an editor opens on the cell again).
  void ForgetRefusedValue() { FLastValidationPassed = true; }
  // The grid's Notification: the checker C is being freed.
  void ForgetCellChecker(const TComponent* C);

  // What opens the grid's keyed step for this part alone.
  class TKey {
    friend class TGridValidation;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();

  bool FValidatePending = false, FValidating = false, FLastValidationPassed = true, FValidateAlways = false;
  std::string FEditStartText, FLastEditValue;
  std::u16string FEditStartWideText;
  // The display cell the edit started at.
  int FEditCol = -1, FEditRow = -1;
  TPlusStringGridCheck* FCellChecker = nullptr;
};
