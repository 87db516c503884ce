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

void SetGridOnUserChange(TPlusStringGrid* Grid, std::function<void()> Changed) {
  auto shared = std::make_shared<std::function<void()>>(std::move(Changed));
  Grid->OnCellsChanged = [shared](TObject*, const TRect&) { (*shared)(); };
  Grid->OnKeyPress = [shared](TObject*, char&) { (*shared)(); };
  Grid->OnCheckBoxClick = [shared](TObject*, int, int, bool) { (*shared)(); };
  Grid->OnEditingDone = [shared](TObject*) { (*shared)(); };
}

void TypeIntoGridCell(TPlusStringGrid* Grid, int Col, int Row, const std::string& Text) {
  Grid->SetCells(Col, Row, Text);
  if (Grid->OnCellsChanged) Grid->OnCellsChanged(Grid, Rect(Col, Row, Col, Row));
}
