// Collecting what a user changed in a model window, by the objects the values name, so that it can be put back
// over a page refilled from another model.
#include "app/editors/typedvalues.h"

#include <algorithm>
#include <optional>

#include "app/editors/gridcells.h"
#include "grid/plusgrid.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"

// Snapshots a window by walking its control tree into a flat list of values plus, for each grid,
// its row keys in order. Besides subtracts a snapshot of the page as its model fills it from one
// of the page as edited, and Apply writes the remainder onto the page after a refill. Snapshots
// borrow their control pointers, so the controls must still exist when Apply runs. A null window
// gives an empty snapshot.
TTypedValues TTypedValues::Of(TWinControl* Window, const TGridKeys& Keys) {
  TTypedValues v;
  if (Window) v.Collect(Window, Keys);
  return v;
}

int TTypedValues::KeyOf(const TGridRows& g, int Row) { return g.Keys.Key ? g.Keys.Key(Row) : Row; }

// Inverse of KeyOf, searched anew on each call because rows may have moved. With duplicate keys
// the first row wins; -1 means no row has the key now.
int TTypedValues::RowOf(const TGridRows& g, int Key) {
  if (!g.Keys.Key) return Key < g.Grid->RowCount() ? Key : -1;
  for (int row = g.Grid->FixedRows(); row < g.Grid->RowCount(); ++row)
    if (g.Keys.Key(row) == Key) return row;
  return -1;
}

void TTypedValues::Collect(TWinControl* Parent, const TGridKeys& Keys) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    TValue v;
    v.Control = c;
    if (auto* grid = dynamic_cast<TPlusStringGrid*>(c)) {
      TGridRows rows;
      rows.Grid = grid;
      if (auto k = Keys.find(grid); k != Keys.end()) rows.Keys = k->second;
      // The grid's own in-place editors are its cells.
      for (int row = grid->FixedRows(); row < grid->RowCount(); ++row) {
        const int key = KeyOf(rows, row);
        rows.Rows.push_back(key);
        for (int col = grid->FixedCols(); col < grid->ColCount(); ++col) {
          TValue cell = v;
          cell.Col = col;
          cell.Row = key;
          cell.Text = grid->Cells(col, row);
          cell.Typed = grid->CellTyped(col, row);
          cell.Number = grid->CellNumber(col, row);
          cell.Checked = GridChecked(grid, col, row);
          FValues.push_back(cell);
        }
      }
      FRows.push_back(std::move(rows));
      // Skips the recursion below, which would otherwise record the grid's child controls as
      // values of their own.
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
      // Its text too: a text typed that is no whole number is a change.
      v.Index = spin->Value();
      v.Text = spin->Text();
      FValues.push_back(v);
    } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
      v.Text = edit->Text();
      v.Typed = edit->TextTyped();
      v.Number = edit->ShownNumber();
      FValues.push_back(v);
    }
    // Containers match none of the cases above and add no value themselves; their contents are
    // reached here.
    if (auto* inner = dynamic_cast<TWinControl*>(c)) Collect(inner, Keys);
  }
}

TTypedValues TTypedValues::Besides(const TTypedValues& Shown) const {
  TTypedValues typed;
  for (const TValue& v : FValues) {
    auto same =
        std::find_if(Shown.FValues.begin(), Shown.FValues.end(), [&](const TValue& s) { return s.SamePlace(v); });
    // A place absent from Shown counts as changed, so the cells of an added row are kept. Cells
    // match by row key: a row with key 7 moved from place 3 to 5 with the same contents yields no
    // values here.
    if (same == Shown.FValues.end() || !(*same == v)) typed.FValues.push_back(v);
  }
  // Every grid keeps its rows' keys, to find the rows again; whether the
  // user changed the rows themselves is told from the model's.
  for (TGridRows g : FRows) {
    auto shown =
        std::find_if(Shown.FRows.begin(), Shown.FRows.end(), [&](const TGridRows& s) { return s.Grid == g.Grid; });
    // Order counts as well as membership: keys 1, 2, 3 against 1, 3 or 2, 1, 3 are both changes. A
    // deleted row leaves no value behind, so this flag alone records it.
    g.Changed = shown == Shown.FRows.end() || shown->Rows != g.Rows;
    typed.FRows.push_back(std::move(g));
  }
  return typed;
}

bool TTypedValues::Empty() const {
  return FValues.empty() && std::none_of(FRows.begin(), FRows.end(), [](const TGridRows& g) { return g.Changed; });
}

bool TTypedValues::Holds(const TControl* Control) const {
  return std::any_of(FValues.begin(), FValues.end(), [&](const TValue& v) { return v.Control == Control; });
}

void TTypedValues::Apply() const {
  for (const TGridRows& g : FRows) {
    if (!g.Changed) continue;
    std::vector<int> now;
    for (int row = g.Grid->FixedRows(); row < g.Grid->RowCount(); ++row) now.push_back(KeyOf(g, row));
    if (now == g.Rows) continue;
    // Must precede the values, whose rows are looked up by key. Without Arrange only the count is
    // restored: one fixed row and three keys give four rows.
    if (g.Keys.Arrange) g.Keys.Arrange(g.Rows);
    else g.Grid->SetRowCount(g.Grid->FixedRows() + static_cast<int>(g.Rows.size()));
  }
  for (const TValue& v : FValues) {
    TControl* c = v.Control;
    if (auto* grid = dynamic_cast<TPlusStringGrid*>(c)) {
      auto g = std::find_if(FRows.begin(), FRows.end(), [&](const TGridRows& r) { return r.Grid == grid; });
      const int row = g == FRows.end() ? -1 : RowOf(*g, v.Row);
      // A value whose row or column is gone after the refill is dropped.
      if (row < 0 || v.Col >= grid->ColCount()) continue;
      // The user's text is put back as the user's, to be read as typed.
      std::optional<TStringGrid::TUserText> user;
      // Stays in scope until the cell is written below.
      if (v.Typed) user.emplace(grid);
      if (v.Number) grid->SetCellNumber(v.Col, row, *v.Number, v.Text);
      else grid->SetCells(v.Col, row, v.Text);
      if (GridHasCheck(grid, v.Col, row)) SetGridCheck(grid, v.Col, row, v.Checked);
    } else if (auto* box = dynamic_cast<TComboBox*>(c)) {
      // The index is restored as a position, so the refilled list must keep its order.
      if (v.Index >= 0) box->SetItemIndex(v.Index);
      else box->SetText(v.Text);
    } else if (auto* check = dynamic_cast<TCheckBox*>(c)) {
      check->SetChecked(v.Checked);
    } else if (auto* spin = dynamic_cast<TSpinEdit*>(c)) {
      spin->SetValue(v.Index);
    } else if (auto* edit = dynamic_cast<TEdit*>(c)) {
      if (v.Typed) edit->PutBackTyped(v.Text);
      else if (v.Number) edit->ShowNumber(*v.Number, v.Text);
      else edit->SetText(v.Text);
    }
  }
}
