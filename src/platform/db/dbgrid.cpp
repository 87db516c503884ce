// The grid bound to a query: a row per record, following the current record and storing typed cells back.
#include "platform/db/dbgrid.h"

#include "platform/dialogs.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/typednumber.h"

// Keeps a string grid and a query in step in both directions. Refresh copies the query's records
// into the cells, SetEditText notes that something was typed, and PostEdits writes the selected
// row back through Append or Edit, SetField and Post. FPending marks typed text not yet stored.
// FFilling marks changes the grid makes itself, so that they are neither taken for typing nor
// answered with another Refresh. Grid row 0 is the header, so record r sits in row r + 1.
ZV_CLASS_IMPL_NOPROPS(TDBGrid, TStringGrid)

TDBGrid::TDBGrid(TComponent* AOwner) : TStringGrid(AOwner) {
  SetFixedCols(0);
  SetFixedRows(1);
  SetRowCount(2);
}

TDBGrid::~TDBGrid() {
  if (!FQuery) return;
  FQuery->OnDataChange = nullptr;
  FQuery->OnLeaveRows = nullptr;
}

// The old query's handlers are cleared before the new ones are set, so it no longer calls into
// this grid. The closing Refresh drops typed text not yet posted; a null query leaves the header
// and one blank row.
void TDBGrid::SetDataSource(TQuery* Query) {
  if (FQuery) {
    FQuery->OnDataChange = nullptr;
    FQuery->OnLeaveRows = nullptr;
  }
  FQuery = Query;
  if (FQuery) {
    FQuery->OnDataChange = [this](TQuery* q) { DataChanged(q); };
    // Whatever changes the rows shown (another grid's post reopening a detail
    // query, another master row chosen) stores what was typed first, or
    // refuses it with a word.
    FQuery->OnLeaveRows = [this](TQuery*) { PostEdits(); };
  }
  Refresh();
}

std::string TDBGrid::DisplayText(const TDBGridColumn& Column, const TDbValue& Value) {
  if (Value.IsNull()) return "";
  if (Column.Numeric && !Column.DisplayFormat.empty()) return FormatFloat(Column.DisplayFormat, Value.AsFloat());
  return Value.AsString();
}

void TDBGrid::DataChanged(TQuery*) {
  if (!FFilling) Refresh();
}

void TDBGrid::Refresh() {
  FFilling = true;
  FPending = false;
  const int cols = std::max(static_cast<int>(FColumns.size()), 1);
  SetColCount(cols);
  for (int c = 0; c < static_cast<int>(FColumns.size()); ++c) {
    const TDBGridColumn& col = At(FColumns, c);
    SetColWidths(c, col.Width);
    SetCells(c, 0, col.Caption.empty() ? col.FieldName : col.Caption);
  }
  const int records = FQuery && FQuery->Active() ? FQuery->RecordCount() : 0;
  // At least one row stays under the header: 3 records give 4 rows, none give 2, with row 1 blank
  // for typing a new record.
  SetRowCount(std::max(records, 1) + 1);
  for (int r = 0; r < std::max(records, 1); ++r)
    for (int c = 0; c < static_cast<int>(FColumns.size()); ++c) {
      const TDBGridColumn& col = At(FColumns, c);
      const int f = FQuery ? FQuery->FieldIndex(col.FieldName) : -1;
      SetCells(c, r + 1, r < records && f >= 0 ? DisplayText(col, FQuery->Value(r, f)) : "");
    }
  // FFilling is still set here, so SelectCell neither posts nor moves the query if this row change
  // reaches it.
  if (records > 0 && FQuery->RecNo() >= 0 && Row() != FQuery->RecNo() + 1) SetRow(FQuery->RecNo() + 1);
  FFilling = false;
}

void TDBGrid::SetEditText(TGridCell At, const std::string& Value) {
  TStringGrid::SetEditText(At, Value);
  if (!FFilling) FPending = true;
}

bool TDBGrid::PostEdits() {
  if (!FPending || !FQuery || !FQuery->Active()) return true;
  // Cleared before the query is touched, so a nested call through OnLeaveRows returns at once.
  FPending = false;
  const int r = Row() - 1;
  // With no records, Row() 1 gives r = 0, and 0 < 0 is false: the row is appended.
  const bool stored = r < FQuery->RecordCount();
  try {
    if (!stored) {
      if (!AllowAppend) {
        Refresh();
        return true;
      }
      FQuery->Append();
    } else {
      // A Refresh set off by SetRecNo would overwrite the typed cells before the loop below reads
      // them.
      FFilling = true;
      FQuery->SetRecNo(r);
      FFilling = false;
      FQuery->Edit();
    }
    for (int c = 0; c < static_cast<int>(FColumns.size()); ++c) {
      const TDBGridColumn& col = At(FColumns, c);
      const std::string text = Trim(Cells(c, Row()));
      const int f = FQuery->FieldIndex(col.FieldName);
      // For example, 2.346 shown as 2.35 under the pattern 0.00 stays 2.346 when only another cell
      // of the row was changed.
      if (col.Numeric && stored && f >= 0 && text == Trim(DisplayText(col, FQuery->Value(r, f)))) {
        // The number as the grid shows it keeps the stored value, which its
        // text may round; only a text typed over it is read.
        FQuery->SetField(col.FieldName, FQuery->Value(r, f));
      } else if (col.Numeric) {
        const TTypedNumber v =
            ReadTypedNumber(text, TNumberRule::Double(), CellTyped(c, Row()) ? TNumberText::Typed : TNumberText::Shown);
        if (!text.empty() && !v.Ok) {
          // A refusal abandons the whole row: Refresh puts the query's values back over everything
          // typed in it.
          FQuery->Cancel();
          ShowMessage(RefusedNumberMessage(text, col.Caption.empty() ? col.FieldName : col.Caption, v));
          Refresh();
          return false;
        }
        FQuery->SetField(col.FieldName, text.empty() ? TDbValue() : TDbValue(v.Value));
      } else {
        FQuery->SetField(col.FieldName, text);
      }
    }
    FQuery->Post();
  } catch (const EDatabaseError& e) {
    FFilling = false;
    FQuery->Cancel();
    ShowMessage(e.Message());
    Refresh();
    return false;
  }
  return true;
}

bool TDBGrid::DeleteRecord() {
  if (!FQuery || !FQuery->Active()) return false;
  const int r = Row() - 1;
  if (r < 0 || r >= FQuery->RecordCount()) return false;
  // Declining leaves typed text pending, as FPending is cleared only after this.
  if (ConfirmDelete && !AskBeforeRemoval("Delete record?", {mbOK, mbCancel})) return false;
  // What was typed into the record goes with it.
  FPending = false;
  HideEditor();
  try {
    FFilling = true;
    FQuery->SetRecNo(r);
    FFilling = false;
    if (OnDeleteRecord) OnDeleteRecord(FQuery);
    else FQuery->Delete();
  } catch (const EDatabaseError& e) {
    FFilling = false;
    ShowMessage(e.Message());
    Refresh();
    return false;
  }
  Refresh();
  return true;
}

namespace {

bool IsRecordDeleteKey(uint16_t Key, TShiftState Shift) {
  return Key == VK_DELETE && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
}

class TDBGridInplaceEdit : public TInplaceEdit {
public:
  using TInplaceEdit::TInplaceEdit;

protected:
  void KeyDown(uint16_t& Key, TShiftState Shift) override {
    if (IsRecordDeleteKey(Key, Shift)) {
      // The grid gets the key first, and the return keeps the editor's own handling from running.
      SendToParent(Key, Shift);
      return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
  }
};

}  // namespace

TInplaceEdit* TDBGrid::CreateEditor() { return new TDBGridInplaceEdit(this); }

void TDBGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (IsRecordDeleteKey(Key, Shift)) {
    // The key is used up even when the delete is declined or fails.
    Key = 0;
    DeleteRecord();
    return;
  }
  TStringGrid::KeyDown(Key, Shift);
}

bool TDBGrid::SelectCell(TGridCell At) {
  if (!TStringGrid::SelectCell(At)) return false;
  const int ARow = At.Row.Index();
  if (FFilling || !FQuery || !FQuery->Active()) return true;
  // Row() is still the row being left, which is the one PostEdits stores; a refusal keeps the
  // selection there.
  if (ARow != Row() && !PostEdits()) return false;
  // The blank row has no record behind it, so selecting it leaves the query where it is.
  if (ARow - 1 < FQuery->RecordCount() && ARow - 1 != FQuery->RecNo()) {
    FFilling = true;
    FQuery->SetRecNo(ARow - 1);
    FFilling = false;
  }
  return true;
}
