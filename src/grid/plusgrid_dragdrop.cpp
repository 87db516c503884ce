// Drag and drop between the grid and other windows and programs: what a drag
// of the selection or a header carries, and what a drop of text, rich text, a
// grid column or a file does to the grid. The window system's side is the
// layer's drop target and drag loop; everything else here is plain functions
// of the data and a client point.
#include "grid/plusgrid_dragdrop.h"

#include <algorithm>
#include <string>

#include "grid/plusgrid.h"
#include "grid/plusgrid_files.h"
#include "grid/support/grid_objects.h"
#include "grid/support/grid_utilities.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/rtftext.h"

namespace {

bool gOleRichText = false;

enum { kFmtText = 1, kFmtFiles = 2, kFmtColumn = 4, kFmtRich = 8 };

int FormatsOf(const TDragPayload& D) {
  int f = 0;
  if (D.Text) f |= kFmtText;
  if (!D.Files.empty()) f |= kFmtFiles;
  if (D.GridColumn) f |= kFmtColumn;
  if (D.RichText) f |= kFmtRich;
  return f;
}

// The grid's drop target: the layer's drag events turned into the grid's
// handlers.
class TGridDropTarget : public TDropTarget {
public:
  explicit TGridDropTarget(TPlusStringGrid* Grid) : FGrid(Grid), FControl(Grid) {}
  // Freed with the grid's part, while its window still stands.
  ~TGridDropTarget() override { RevokeDragDrop(FControl); }
  int DragEnter(const TDragPayload& Data, TPoint ScreenPos, TShiftState Keys, int Effects) override {
    TDragDropSettings* s = FGrid->DragDropSettings();
    FFormats = FormatsOf(Data);
    // Columns come only from drags this target accepts columns for, which none does.
    const bool acceptColumns = false;
    FAllowed = ((FFormats & kFmtText) && s->OleAcceptText()) || ((FFormats & kFmtFiles) && s->OleAcceptFiles()) ||
               ((FFormats & kFmtRich) && TGridDragDrop::OleRichTextEnabled() && s->OleAcceptText()) ||
               ((FFormats & kFmtColumn) && acceptColumns);
    if (!FAllowed) return DROPEFFECT_NONE;
    return DragOver(ScreenPos, Keys, Effects);
  }
  int DragOver(TPoint ScreenPos, TShiftState Keys, int Effects) override {
    if (!FAllowed) return DROPEFFECT_NONE;
    const int effect = DropEffectFromKeys(Keys, Effects);
    return FGrid->OleDragOver(FGrid->ScreenToClient(ScreenPos), FFormats) ? effect : DROPEFFECT_NONE;
  }
  void DragLeave() override { FGrid->OleDragLeave(); }
  int Drop(const TDragPayload& Data, TPoint ScreenPos, TShiftState Keys, int Effects) override {
    if (!FAllowed) return DROPEFFECT_NONE;
    if (!FGrid->OleDropPayload(FGrid->ScreenToClient(ScreenPos), Data)) return DROPEFFECT_NONE;
    return DropEffectFromKeys(Keys, Effects);
  }

private:
  TPlusStringGrid* FGrid;
  TWinControl* FControl;
  int FFormats = 0;
  bool FAllowed = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// TDragDropSettings

ZV_CLASS_IMPL(TDragDropSettings, TPersistent)

void TDragDropSettings::DeclareProperties(TClassInfo& c) {
  using T = TDragDropSettings;
#define ZV_BOOL(Name, Def) c.Boolean<T>(#Name, &T::Name, &T::Set##Name, Def);
  ZV_BOOL(OleAcceptFiles, true)
  ZV_BOOL(OleAcceptText, true)
  ZV_BOOL(OleColumnDragDrop, false)
  ZV_BOOL(OleCopyAlways, false)
  ZV_BOOL(OleDropRTF, false)
  ZV_BOOL(OleDropSource, false)
  ZV_BOOL(OleDropTarget, false)
  ZV_BOOL(OleEntireRows, false)
  ZV_BOOL(OleInsertRows, false)
  ZV_BOOL(OleRemoveRows, false)
#undef ZV_BOOL
}

void TDragDropSettings::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDragDropSettings*>(Source);
  if (!s || s == this) return;
  FOleDropSource = s->FOleDropSource;
  FOleAcceptText = s->FOleAcceptText;
  FOleAcceptFiles = s->FOleAcceptFiles;
  FOleEntireRows = s->FOleEntireRows;
  FOleInsertRows = s->FOleInsertRows;
  FOleRemoveRows = s->FOleRemoveRows;
  FOleCopyAlways = s->FOleCopyAlways;
  FOleColumnDragDrop = s->FOleColumnDragDrop;
  SetOleDropRTF(s->FOleDropRTF);
  SetOleDropTarget(s->FOleDropTarget);
}

void TDragDropSettings::SetOleDropTarget(bool v) {
  FOleDropTarget = v;
  if (FGrid) FGrid->UpdateOleDropTarget();
}

void TDragDropSettings::SetOleDropRTF(bool v) {
  FOleDropRTF = v;
  TGridDragDrop::SetOleRichTextEnabled(v);
}

// ---------------------------------------------------------------------------
// The part

bool TGridDragDrop::OleRichTextEnabled() { return gOleRichText; }
void TGridDragDrop::SetOleRichTextEnabled(bool v) { gOleRichText = v; }

TGridDragDrop::TGridDragDrop(TPlusStringGrid* Grid) : FDragDropSettings(std::make_unique<TDragDropSettings>(Grid)) {}

TGridDragDrop::~TGridDragDrop() = default;

TPlusStringGrid& TGridDragDrop::Grid() { return static_cast<TPlusStringGrid&>(*this); }

void TGridDragDrop::SetDragDropSettings(TDragDropSettings* v) {
  if (v) FDragDropSettings->Assign(v);
}

bool TGridDragDrop::IsOleDropTarget() { return IsDropTarget(&Grid()); }

void TGridDragDrop::UpdateOleDropTarget() {
  TPlusStringGrid& g = Grid();
  if (g.ComponentState().Contains(csDesigning)) return;
  if (FDragDropSettings->OleDropTarget()) {
    // Registered once the window exists (CreateWnd calls again, also when
    // the window is made anew and the old registration went with it).
    if (!g.HandleAllocated() || IsDropTarget(&g)) return;
    if (!FDropTarget) FDropTarget = std::make_unique<TGridDropTarget>(&g);
    RegisterDragDrop(&g, FDropTarget.get());
  } else {
    RevokeDragDrop(&g);
  }
}

TGridDragDrop::TDroppedFileKind TGridDragDrop::DroppedFileKind(const std::string& FileName) {
  // The kind marker may stand anywhere in the name (data.csv.bak is
  // delimited text too); ".XLS" also finds ".xlsx".
  const std::string name = UpperCase(FileName);
  if (name.find(".CSV") != std::string::npos) return dfDelimited;
  if (name.find(".XLS") != std::string::npos) return dfWorkbook;
  return dfNone;
}

void TGridDragDrop::HideDropArrows() {
  for (int d = 0; d < 4; ++d)
    if (TArrowWindow* a = Grid().ArrowWindow(d)) a->SetVisible(false);
}

void TGridDragDrop::ShowDropArrows(bool Column, TCellAt At) {
  TPlusStringGrid& g = Grid();
  HideDropArrows();
  const TRect r = g.CellRect(At.Col.Index(), At.Row.Index());
  if (Column) {
    g.PlaceArrow(TKey(), 1, r.Left - 5, r.Top - 8);  // pointing down, above the cell
    g.PlaceArrow(TKey(), 0, r.Left - 5, r.Bottom);   // pointing up, at its bottom
  } else {
    g.PlaceArrow(TKey(), 2, r.Left - 10, r.Top);  // pointing right, left of the cell
  }
}

bool TGridDragDrop::OleDragOver(TPoint P, int Formats) {
  TPlusStringGrid& g = Grid();
  int c = -1, r = -1;
  g.MouseToCell(P.X, P.Y, c, r);
  bool allow = c >= 0 && r >= 0;
  const bool column = (Formats & kFmtColumn) != 0;
  const bool text = !column && (Formats & (kFmtText | kFmtRich)) != 0;
  const int fixedCols = g.TCustomGrid::FixedCols(), fixedRows = g.TCustomGrid::FixedRows();
  if (!column && allow) {
    if (r == g.TopRow() + g.VisibleRowCount() && g.TopRow() < g.MaxTopRow()) g.SetTopRow(g.TopRow() + 1);
    else if (r == 0 && g.TopRow() > fixedRows) g.SetTopRow(g.TopRow() - 1);
    if (FOleDragScrollTick % 2 == 0) {
      if (c == 0 && g.LeftCol() > fixedCols) {
        g.SetLeftCol(g.LeftCol() - 1);
        ++FOleDragScrollTick;
      } else if (c == g.LeftCol() + g.VisibleColCount() && g.LeftCol() < g.MaxLeftCol()) {
        g.SetLeftCol(g.LeftCol() + 1);
        ++FOleDragScrollTick;
      }
    }
  }
  if (allow && column && (r >= fixedRows || c < fixedCols)) allow = false;
  if (allow && text && r < fixedRows && !(g.RowCount() == 1 && g.FixedRowAlways())) allow = false;
  if (g.OnOleDragOver) g.OnOleDragOver(&g, r, c, allow);
  if (!allow) {
    HideDropArrows();
    return false;
  }
  // A file lands on the grid as a whole: no arrow marks a place for it.
  if (!column && !text) {
    HideDropArrows();
    return true;
  }
  int ar = r, ac = c;
  if (!column) {
    if (r == 0 && g.FixedRowAlways()) ar = r + 1;
    if (FDragDropSettings->OleEntireRows()) ac = fixedCols;
  }
  ShowDropArrows(column, CellOfGrid(ac, ar));
  return true;
}

void TGridDragDrop::OleDragLeave() { HideDropArrows(); }

bool TGridDragDrop::OleDropColumn(TPoint P, int Column) {
  TPlusStringGrid& g = Grid();
  int c = -1, r = -1;
  g.MouseToCell(P.X, P.Y, c, r);
  HideDropArrows();
  if (g.OnOleDropCol) g.OnOleDropCol(&g, r, c, Column);
  return true;
}

bool TGridDragDrop::OleDropRichText(TPoint P, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  TStringGrid::TUserText user(&g);
  int c = -1, r = -1;
  g.MouseToCell(P.X, P.Y, c, r);
  bool allow = true;
  if (g.OnOleDrop) g.OnOleDrop(&g, r, c, Text, allow);
  const bool taken = allow && c >= 0 && r >= 0;
  if (taken) g.SetCells(c, r, Text);
  HideDropArrows();
  return taken;
}

bool TGridDragDrop::OleDropText(TPoint P, const std::string& Text) {
  TPlusStringGrid& g = Grid();
  TStringGrid::TUserText user(&g);
  int ACol = -1, ARow = -1;
  g.MouseToCell(P.X, P.Y, ACol, ARow);
  const int fixedCols = g.TCustomGrid::FixedCols(), fixedRows = g.TCustomGrid::FixedRows();
  const bool rowSelect = g.Options().Contains(goRowSelect);
  TGridRect dropped = g.Selection();
  auto cleanUp = [&] {
    HideDropArrows();
    if (g.OnOleDropped) g.OnOleDropped(&g, dropped);
  };
  if (ACol < 0 || ARow < 0) {
    cleanUp();
    return false;
  }
  // A line break that ends the text (as spreadsheets write) makes no row.
  std::string body = Text;
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) body.resize(body.size() - 2);
  else if (!body.empty() && body.back() == '\n') body.pop_back();
  const TPoint dims = g.GetTextDimensions(body);
  const int fields = dims.X, breaks = dims.Y;
  if (rowSelect) ACol = FDragDropSettings->OleEntireRows() ? 0 : fixedCols;
  bool allow = true;
  if (g.OnOleDrop) g.OnOleDrop(&g, ARow, ACol, Text, allow);
  if (!allow) {
    cleanUp();
    return false;
  }
  if (ARow == 0 && g.FixedRowAlways() && g.RowCount() == 1) ARow = 1;

  const TGridRect sourceBefore = FDragSourceRect;
  int inserted = 0;
  const int top = g.TopRow();
  if (FDragDropSettings->OleInsertRows()) {
    inserted = breaks + 1;
    // The rows the drop inserts above the dragged ones move them down.
    if (FDragDropSettings->OleRemoveRows() && FDragSourceRect.Top >= ARow) {
      FDragSourceRect.Top += inserted;
      FDragSourceRect.Bottom += inserted;
    }
    const int realAt = g.RealRowIndex(TGridRow::OfGrid(ARow)).Index();
    g.InsertRows(ARow, inserted, true);
    g.SetTopRow(top > fixedRows ? std::min(top + 1, g.MaxTopRow()) : top);
    // Marks of disjointly selected rows stay with their rows: the new rows
    // come in unmarked.
    if (g.MouseActions()->DisjunctRowSelect()) g.RowSelectRowsInserted(TKey(), realAt, inserted);
  }
  int pasted = 0;
  try {
    pasted = g.PasteText(CellOfGrid(ACol, ARow), Text);
  } catch (...) {
    // A refused paste takes back the rows made for it.
    if (inserted > 0) g.RemoveRows(ARow, inserted);
    FDragSourceRect = sourceBefore;
    HideDropArrows();
    throw;
  }
  if (pasted == 0) {
    // Nothing pasted (a grid that takes no edits): the grid stays as it was.
    if (inserted > 0) {
      g.RemoveRows(ARow, inserted);
      g.SetTopRow(std::min(top, g.MaxTopRow()));
    }
    FDragSourceRect = sourceBefore;
    cleanUp();
    return false;
  }
  ACol = std::max(ACol, fixedCols);
  dropped = TGridRect{ACol, ARow, ACol + fields - (rowSelect ? fixedCols : 1), ARow + breaks};
  dropped.Right = std::min(std::max(dropped.Right, dropped.Left), g.ColCount() - 1);
  dropped.Bottom = std::min(dropped.Bottom, g.RowCount() - 1);
  g.SetSelection(dropped);
  cleanUp();
  return true;
}

bool TGridDragDrop::OleDropFiles(TPoint P, const std::vector<std::string>& Files) {
  TPlusStringGrid& g = Grid();
  HideDropArrows();
  if (Files.size() != 1) return false;
  int c = -1, r = -1;
  g.MouseToCell(P.X, P.Y, c, r);
  const std::string& name = Files.front();
  bool allow = true;
  if (g.OnOleDropFile) g.OnOleDropFile(&g, r, c, name, allow);
  if (!allow) return false;
  const TDroppedFileKind kind = DroppedFileKind(name);
  if (kind == dfNone) return false;
  if (g.OnOleDrop) g.OnOleDrop(&g, -1, -1, name, allow);
  if (!allow) return false;
  if (kind == dfDelimited) g.Files().LoadFromCSV(name);
  else g.Files().LoadExcelFile(name);
  return true;
}

bool TGridDragDrop::OleDropPayload(TPoint P, const TDragPayload& Data) {
  // What a drop lands in the cells is the user's.
  TStringGrid::TUserText user(&Grid());
  if (Data.GridColumn) return OleDropColumn(P, *Data.GridColumn);
  bool taken = false;
  if (Data.RichText && gOleRichText) taken = OleDropRichText(P, *Data.RichText);
  else if (Data.Text) taken = OleDropText(P, *Data.Text);
  if (!Data.Files.empty()) taken = OleDropFiles(P, Data.Files) || taken;
  return taken;
}

std::string TGridDragDrop::GetSelectionAsText() {
  TPlusStringGrid& g = Grid();
  TGridRect s = g.Selection();
  if (g.Options().Contains(goRowSelect) && FDragDropSettings->OleEntireRows()) {
    s.Left = 0;
    s.Right = g.ColCount() - 1;
  }
  std::vector<int> rows;
  if (g.MouseActions()->DisjunctRowSelect()) {
    for (int r = 0; r < g.RowCount(); ++r)
      if (g.GetRowSelect(g.RealRowIndex(TGridRow::OfGrid(r)).Index())) rows.push_back(r);
  } else {
    for (int r = s.Top; r <= s.Bottom; ++r) rows.push_back(r);
  }
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int c = s.Left; c <= s.Right; ++c) {
      std::string t = g.GetCellText(c, rows[i]);
      if (GetCellTextKind(t, g.EnableHTML()) == ckRTF) t = RTFToPlainText(t);
      if (c > s.Left) out += '\t';
      out += t;
    }
    // A line break between rows, also after a marked row that is the
    // selection's bottom one while further marked rows follow.
    if (i + 1 < rows.size()) out += "\r\n";
  }
  return out;
}

bool TGridDragDrop::OleDragStart(TCellAt Pressed) {
  TPlusStringGrid& g = Grid();
  const int ACol = Pressed.Col.Index(), ARow = Pressed.Row.Index();
  bool allow = true;
  const std::string pressed = ACol >= 0 && ARow >= 0 ? g.GetCellText(ACol, ARow) : std::string();
  if (g.OnOleDrag) g.OnOleDrag(&g, ARow, g.RealColIndex(ACol), pressed, allow);
  if (!allow) return false;
  if (g.OnOleDragStart) g.OnOleDragStart(&g, ARow, ACol);
  TDragPayload data;
  const int effects = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  if (ARow >= 0 && ARow < g.TCustomGrid::FixedRows() && ACol >= 0 && ACol < g.ColCount() &&
      FDragDropSettings->OleColumnDragDrop()) {
    data.GridColumn = ACol;
    // The header travels with the mouse while the column is dragged.
    const TPoint m = g.PressPoint(TKey());
    g.ShowMoveButton(TKey(), pressed, TRect(m.X, m.Y, m.X + g.ColWidths(ACol), m.Y + g.RowHeights(0)));
    int effect = DROPEFFECT_NONE;
    try {
      effect = DoDragDrop(&g, data, effects);
    } catch (...) {
      g.HideMoveButton(TKey());
      HideDropArrows();
      throw;
    }
    if (effect != DROPEFFECT_NONE && g.OnOleDragStop) g.OnOleDragStop(&g, effect);
    g.HideMoveButton(TKey());
    HideDropArrows();
    return true;
  }
  FDragSourceRect = g.Selection();
  data.Text = GetSelectionAsText();
  if (gOleRichText) data.RichText = pressed;
  const int effect = DoDragDrop(&g, data, effects);
  if (effect != DROPEFFECT_NONE) OleDragFinished(effect);
  return true;
}

void TGridDragDrop::OleDragFinished(int Effect) {
  TPlusStringGrid& g = Grid();
  if (Effect == DROPEFFECT_MOVE) {
    const TGridRect s = FDragSourceRect;
    const bool rowSelect = g.Options().Contains(goRowSelect);
    if (FDragDropSettings->OleRemoveRows() && rowSelect) {
      if (g.MouseActions()->DisjunctRowSelect()) g.RemoveSelectedRows();
      else if (s.Top >= 0 && s.Bottom >= s.Top) g.RemoveRows(s.Top, s.Bottom - s.Top + 1);
    } else if (!FDragDropSettings->OleCopyAlways()) {
      if (g.MouseActions()->DisjunctRowSelect()) g.ClearSelection();
      else if (s.Top >= 0) g.ClearRect(CellOfGrid(s.Left, s.Top), CellOfGrid(s.Right, s.Bottom));
    }
  }
  if (g.OnOleDragStop) g.OnOleDragStop(&g, Effect);
}

// ---------------------------------------------------------------------------
// The grid's steps keyed to the part

void TPlusStringGrid::RowSelectRowsInserted(TGridDragDrop::TKey, int ARealRow, int Count) {
  if (ARealRow < static_cast<int>(FRowSelectFlags.size()))
    FRowSelectFlags.insert(FRowSelectFlags.begin() + ARealRow, static_cast<size_t>(Count), false);
  for (int& r : FSelectedRows)
    if (r >= ARealRow) r += Count;
}
