// In a unit of its own: see gridcells.h.
#include "app/editors/gridcells.h"

#include <memory>

#include "grid/plusgrid.h"

TControl* GridControl(TPlusStringGrid* Grid) { return Grid; }

std::string GridCell(TPlusStringGrid* Grid, int Col, int Row) { return Grid->Cells(Col, Row); }

void SetGridCell(TPlusStringGrid* Grid, int Col, int Row, const std::string& Text) { Grid->SetCells(Col, Row, Text); }

void ShowGridNumber(TPlusStringGrid* Grid, int Col, int Row, TShownNumber Value, const std::string& Text) {
  Grid->SetCellNumber(Col, Row, Value, Text);
}

int GridRowCount(TPlusStringGrid* Grid) { return Grid->RowCount(); }

void SetGridRowCount(TPlusStringGrid* Grid, int Rows) { Grid->SetRowCount(Rows); }

void SetGridFixed(TPlusStringGrid* Grid, int FixedRows, int FixedCols) {
  Grid->SetFixedRows(FixedRows);
  Grid->SetFixedCols(FixedCols);
}

void SetGridColWidth(TPlusStringGrid* Grid, int Col, int Width) { Grid->SetColWidths(Col, Width); }

void SetGridRowHeight(TPlusStringGrid* Grid, int Height) {
  Grid->SetDefaultRowHeight(Height);
  for (int r = 0; r < Grid->RowCount(); ++r) Grid->SetRowHeights(r, Height);
}

void SetGridRowMoving(TPlusStringGrid* Grid, bool On) {
  TGridOptions o = Grid->Options();
  if (On) o.Include(goRowMoving);
  else o.Exclude(goRowMoving);
  Grid->SetOptions(o);
}

bool GridHasCheck(TPlusStringGrid* Grid, int Col, int Row) { return Grid->HasCheckBox(CellOfGrid(Col, Row)); }

bool GridChecked(TPlusStringGrid* Grid, int Col, int Row) {
  bool state = false;
  return Grid->GetCellCheckState(CellOfGrid(Col, Row), state) && state;
}

void SetGridCheck(TPlusStringGrid* Grid, int Col, int Row, bool Checked) {
  if (!Grid->HasCheckBox(CellOfGrid(Col, Row))) Grid->AddCellCheckBox(CellOfGrid(Col, Row), Checked, false);
  else Grid->SetCellCheckState(CellOfGrid(Col, Row), Checked);
}

void SetGridEditors(TPlusStringGrid* Grid, int CheckCol) {
  // Numbers are typed into the plain editor: the float editor's filter
  // changes what is typed ("1,5" becomes 15), and the page reads every cell
  // as a typed number when it is saved.
  Grid->OnGetEditorType = [CheckCol](TObject*, int ACol, int, TEditorType& AEditor) {
    if (ACol == CheckCol) AEditor = edCheckBox;
  };
}

namespace {

// Whether a character the grid was given types into a cell (Tab, Enter and
// Escape move or end the edit, and type nothing).
bool TypesIntoCell(char Key) { return Key == '\b' || static_cast<unsigned char>(Key) >= 0x20; }

}  // namespace

void SetGridOnUserChange(TPlusStringGrid* Grid, std::function<void()> Changed) {
  auto shared = std::make_shared<std::function<void()>>(std::move(Changed));
  // A cell's text stored changed, a check box clicked, a row inserted, or a
  // character typed that starts an edit (the page asks about it though the
  // edit is still open); never a key or a click that only moves the focus or
  // ends an edit that changed nothing.
  Grid->OnCellsChanged = [shared](TObject*, const TRect&) { (*shared)(); };
  Grid->OnKeyPress = [shared](TObject*, char& Key) {
    if (TypesIntoCell(Key)) (*shared)();
  };
  Grid->OnCheckBoxClick = [shared](TObject*, int, int, bool) { (*shared)(); };
  // A row the grid's own keys insert or delete.
  Grid->OnAutoInsertRow = [shared](TObject*, int) { (*shared)(); };
  Grid->OnAutoDeleteRow = [shared](TObject*, int) { (*shared)(); };
}

void TypeIntoGridCell(TPlusStringGrid* Grid, int Col, int Row, const std::string& Text) {
  Grid->SetCells(Col, Row, Text);
  if (Grid->OnCellsChanged) Grid->OnCellsChanged(Grid, Rect(Col, Row, Col, Row));
}
