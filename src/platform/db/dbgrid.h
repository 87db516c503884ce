// A grid bound to a query: one column per listed field (caption, width and
// display format of its own), one row per record under a header row. The
// grid follows the query (its rows, its current record); selecting a row
// makes that record current, and text typed into a cell is stored into the
// record and posted to the file when another row is chosen or PostEdits is
// called. A value a field cannot take (text in a number field) is refused
// with a message naming the field. Ctrl+Delete deletes the current record,
// after "Delete record?" when the grid confirms deletes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/lists/grids.h"

// One column of the grid: the field shown, its caption, width in pixels and
// display format.
struct TDBGridColumn {
  // The query's field it shows (names ignore case).
  std::string FieldName;
  std::string Caption;  // empty: the field's name
  // Width in pixels.
  int Width = 64;
  std::string DisplayFormat;  // FormatFloat pattern for numbers; empty: as stored
  // A number: shown by DisplayFormat, and typed text read as a number (refused
  // with a message when it is none).
  bool Numeric = false;
};

// The grid of the top of this file.
class TDBGrid : public TStringGrid {
  ZV_CLASS(TDBGrid)
public:
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;
  // Borrowed: the query must outlive the binding; while bound the grid holds the
  // query's OnDataChange and OnLeaveRows (what was typed is posted before the
  // rows it was typed into change).
  TQuery* DataSource() const { return FQuery; }
  void SetDataSource(TQuery* Query);
  std::vector<TDBGridColumn>& Columns() { return FColumns; }
  // Shows the query's rows again (after Columns changed).
  void Refresh();
  // Posts what was typed into the current record; false, after a message, when it was refused.
  bool PostEdits();
  // The text shown for a value of a column.
  static std::string DisplayText(const TDBGridColumn& Column, const TDbValue& Value);
  void SetEditText(TGridCell At, const std::string& Value) override;
  // Whether text typed into the empty last row makes a new record.
  bool AllowAppend = true;
  // Whether a delete asks first.
  bool ConfirmDelete = false;
  // Deletes the current record (Ctrl+Delete); false when none was deleted.
  bool DeleteRecord();
  // Deletes the query's current record in place of the query's own delete.
  std::function<void(TQuery*)> OnDeleteRecord;

protected:
  bool SelectCell(TGridCell At) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // The cell editor hands Ctrl+Delete to the grid: it deletes the record
  // there too, not a word of the text.
  TInplaceEdit* CreateEditor() override;

private:
  void DataChanged(TQuery* Query);
  TQuery* FQuery = nullptr;
  std::vector<TDBGridColumn> FColumns;
  bool FFilling = false;
  bool FPending = false;
};
