// Collecting what a user typed into a model window so that it can be put back over a refilled page.
#include "app/editors/typedvalues.h"

#include <algorithm>

#include "app/editors/gridcells.h"
#include "grid/plusgrid.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"

TTypedValues TTypedValues::Of(TWinControl* Window) {
  TTypedValues v;
  if (Window) v.Collect(Window);
  return v;
}

void TTypedValues::Collect(TWinControl* Parent) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    TValue v;
    v.Control = c;
    if (auto* grid = dynamic_cast<TPlusStringGrid*>(c)) {
      // The grid's own in-place editors are its cells.
      for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        for (int col = grid->FixedCols(); col < grid->ColCount(); ++col) {
          TValue cell = v;
          cell.Col = col;
          cell.Row = row;
          cell.Text = grid->Cells(col, row);
          cell.Checked = GridChecked(grid, col, row);
          FValues.push_back(cell);
        }
      continue;
    }
    if (auto* box = dynamic_cast<TComboBox*>(c)) {
      v.Index = box->ItemIndex();
      v.Text = box->Text();
      FValues.push_back(v);
    } else if (auto* check = dynamic_cast<TCheckBox*>(c)) {
      v.Checked = check->Checked();
      FValues.push_back(v);
    } else if (auto* spin = dynamic_cast<TSpinEdit*>(c)) {
      v.Index = spin->Value();
      FValues.push_back(v);
    } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
      v.Text = edit->Text();
      FValues.push_back(v);
    }
    if (auto* inner = dynamic_cast<TWinControl*>(c)) Collect(inner);
  }
}

TTypedValues TTypedValues::Besides(const TTypedValues& Shown) const {
  TTypedValues typed;
  for (const TValue& v : FValues) {
    auto same =
        std::find_if(Shown.FValues.begin(), Shown.FValues.end(), [&](const TValue& s) { return s.SamePlace(v); });
    if (same == Shown.FValues.end() || !(*same == v)) typed.FValues.push_back(v);
  }
  return typed;
}

void TTypedValues::Apply() const {
  for (const TValue& v : FValues) {
    TControl* c = v.Control;
    if (auto* grid = dynamic_cast<TPlusStringGrid*>(c)) {
      if (v.Row >= grid->RowCount() || v.Col >= grid->ColCount()) continue;
      grid->SetCells(v.Col, v.Row, v.Text);
      if (GridHasCheck(grid, v.Col, v.Row)) SetGridCheck(grid, v.Col, v.Row, v.Checked);
    } else if (auto* box = dynamic_cast<TComboBox*>(c)) {
      if (v.Index >= 0) box->SetItemIndex(v.Index);
      else box->SetText(v.Text);
    } else if (auto* check = dynamic_cast<TCheckBox*>(c)) {
      check->SetChecked(v.Checked);
    } else if (auto* spin = dynamic_cast<TSpinEdit*>(c)) {
      spin->SetValue(v.Index);
    } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
      edit->SetText(v.Text);
    }
  }
}
