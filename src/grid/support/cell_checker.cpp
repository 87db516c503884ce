// The base cell checker: its published switches, and correct and mark-error calls that return the value as is.
#include "grid/support/cell_checker.h"

// Gives checker components a neutral base: five Boolean switches are published, and both virtual
// calls hand the value back unchanged. The switches are plain stored flags that nothing in this
// class acts on, so they matter only to code that queries them. A derived class overrides the
// virtual calls to get a different result.
ZV_CLASS_IMPL(TPlusStringGridCheck, TComponent)

void TPlusStringGridCheck::DeclareProperties(TClassInfo& c) {
  // Stored whatever their value (no default).
  c.Boolean<TPlusStringGridCheck>("GotoCell", &TPlusStringGridCheck::GotoCell, &TPlusStringGridCheck::SetGotoCell,
                                  std::nullopt);
  c.Boolean<TPlusStringGridCheck>("AutoCorrect", &TPlusStringGridCheck::AutoCorrect,
                                  &TPlusStringGridCheck::SetAutoCorrect, std::nullopt);
  c.Boolean<TPlusStringGridCheck>("AutoMarkError", &TPlusStringGridCheck::AutoMarkError,
                                  &TPlusStringGridCheck::SetAutoMarkError, std::nullopt);
  c.Boolean<TPlusStringGridCheck>("UseCorrect", &TPlusStringGridCheck::UseCorrect, &TPlusStringGridCheck::SetUseCorrect,
                                  std::nullopt);
  c.Boolean<TPlusStringGridCheck>("UseMarkError", &TPlusStringGridCheck::UseMarkError,
                                  &TPlusStringGridCheck::SetUseMarkError, std::nullopt);
}

// The cell is left unnamed because the base result does not depend on the position.
std::string TPlusStringGridCheck::MarkError(TGridCell, const std::string& Value) { return Value; }

std::string TPlusStringGridCheck::Correct(TGridCell, const std::string& Value) { return Value; }
