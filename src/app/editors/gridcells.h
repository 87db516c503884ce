// The string-grid work of the model editor windows, behind plain functions,
// so that a window that reads the model need not read the string grid's
// headers too.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/typednumber.h"

class TControl;
class TPlusStringGrid;

// The grids are made by NewEditorGrid (app/common/formbuilders.h).
TControl* GridControl(TPlusStringGrid* Grid);

// The text of a cell, and setting it (grid numbering, fixed lines included).
std::string GridCell(TPlusStringGrid* Grid, int Col, int Row);
void SetGridCell(TPlusStringGrid* Grid, int Col, int Row, const std::string& Text);
// A number shown with the text given: left as it is, it is read as the number.
void ShowGridNumber(TPlusStringGrid* Grid, int Col, int Row, TShownNumber Value, const std::string& Text);
int GridRowCount(TPlusStringGrid* Grid);
void SetGridRowCount(TPlusStringGrid* Grid, int Rows);
void SetGridFixed(TPlusStringGrid* Grid, int FixedRows, int FixedCols);
void SetGridColWidth(TPlusStringGrid* Grid, int Col, int Width);
void SetGridRowHeight(TPlusStringGrid* Grid, int Height);
// Rows can be dragged to another place.
void SetGridRowMoving(TPlusStringGrid* Grid, bool On);

// Check boxes: GridChecked is false for a cell without one; SetGridCheck
// adds one where the cell has none.
bool GridHasCheck(TPlusStringGrid* Grid, int Col, int Row);
bool GridChecked(TPlusStringGrid* Grid, int Col, int Row);
void SetGridCheck(TPlusStringGrid* Grid, int Col, int Row, bool Checked);

// In-place editors: check boxes in CheckCol, the plain editor elsewhere.
void SetGridEditors(TPlusStringGrid* Grid, int CheckCol);
// Called when the user changes the grid: a cell's text changed, an edit
// begun by typing into a cell, a check box clicked, a row inserted or
// deleted by the grid's keys; never for a key or a click that only moves
// the focus.
void SetGridOnUserChange(TPlusStringGrid* Grid, std::function<void()> Changed);
// What the user typing in a cell does, as an edit ended by the grid would.
void TypeIntoGridCell(TPlusStringGrid* Grid, int Col, int Row, const std::string& Text);
