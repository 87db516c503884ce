// Links and form controls in the string grid's cell markup: the in-place
// editors of embedded controls and what a press on the markup hit
// (TGridLinks::CellLinkAt, plusgrid_celllinks.h).
#pragma once

#include <string>

#include "grid/support/flat_combo.h"
#include "platform/ui/controls/editctrls.h"

// The in-place editors of controls embedded in cell markup: an edit (also
// for passwords and masks) and a combo. Enter ends the edit; Tab ends it and
// goes on to the cell's next editable control.
class TControlEdit : public TMaskEdit {
  ZV_CLASS(TControlEdit)
public:
  explicit TControlEdit(TComponent* AOwner);
  void KeyPress(char& Key) override;

protected:
  void WMGetDlgCode(TMessage& M) override;
};

// The combo of a control embedded in cell markup.
class TControlCombo : public TASGComboBox {
  ZV_CLASS(TControlCombo)
public:
  explicit TControlCombo(TComponent* AOwner);
  void KeyPress(char& Key) override;

protected:
  void WMGetDlgCode(TMessage& M) override;
};

// What a press on a cell's markup hit: an anchor, or an embedded control
// (then Anchor is "ctrl").
struct TCellLinkHit {
  // The anchor's value; the control's ID, type, value and rectangle.
  std::string Anchor;
  std::string ControlID, ControlType, ControlValue;
  TRect ControlRect{};
};
