// The base grid: cell properties, merged cells, cell text access, its own paint pass and undo and redo.
#include "grid/support/base_grid.h"

#include <algorithm>
#include <cmath>

#include "grid/support/grid_objects.h"
#include "grid/support/grid_utilities.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/application/enumnames.h"

// ---------------------------------------------------------------------------
// TCellProperties

ZV_CLASS_IMPL(TCellProperties, TPersistent)

namespace {

const TEnumInfo& VAlignmentEnumInfo() { return EnumNamesOf<TVAlignment>(); }

const TEnumInfo& GradientDirectionEnumInfo() { return EnumNamesOf<TCellGradientDirection>(); }

}  // namespace

const TEnumInfo& EditorTypeEnumInfo() { return EnumNamesOf<TEditorType>(); }

// The defaults given here repeat the field initialisers of the record, so the two must be changed
// together. OwnerCol, OwnerRow, WordWrap and the object properties have no such default. The
// graphic, the footer calculation and the paint stamp are not declared as properties at all.
void TCellProperties::DeclareProperties(TClassInfo& c) {
  using P = TCellProperties;
  c.Boolean<P>("IsBaseCell", &P::IsBaseCell, &P::SetIsBaseCell, true);
  c.Integer<P>("CellSpanX", &P::CellSpanX, &P::SetCellSpanX, -1);
  c.Integer<P>("CellSpanY", &P::CellSpanY, &P::SetCellSpanY, -1);
  c.Integer<P>("OwnerCol", &P::OwnerCol, &P::SetOwnerCol);
  c.Integer<P>("OwnerRow", &P::OwnerRow, &P::SetOwnerRow);
  c.Enum<P>("Alignment", AlignmentEnumInfo(), &P::Alignment, &P::SetAlignment, taLeftJustify);
  c.Integer<P>("BorderColor", &P::BorderColor, &P::SetBorderColor, 0).WithIdents(&ColorIdents());
  c.Integer<P>("BorderWidth", &P::BorderWidth, &P::SetBorderWidth, 0);
  c.Integer<P>("BrushColor", &P::BrushColor, &P::SetBrushColor, clNone).WithIdents(&ColorIdents());
  c.Integer<P>("BrushColorTo", &P::BrushColorTo, &P::SetBrushColorTo, clNone).WithIdents(&ColorIdents());
  c.Enum<P>("BrushStyle", BrushStyleEnumInfo(), &P::BrushStyle, &P::SetBrushStyle, bsSolid);
  c.Object<P, TObject>("CellObject", &P::CellObject, &P::SetCellObject);
  c.Integer<P>("FontColor", &P::FontColor, &P::SetFontColor, clNone).WithIdents(&ColorIdents());
  c.String<P>("FontName", &P::FontName, &P::SetFontName, std::string());
  c.Integer<P>("FontSize", &P::FontSize, &P::SetFontSize, 0);
  // The set travels as a bit mask, so the two lambdas convert between TFontStyles and its bits.
  c.Set<P>(
      "FontStyle", FontStylesEnumInfo(), [](P* p) { return p->FontStyle().Bits(); },
      [](P* p, uint64_t v) { p->SetFontStyle(TFontStyles::FromBits(static_cast<uint32_t>(v))); }, 0);
  c.Enum<P>("Editor", EditorTypeEnumInfo(), &P::Editor, &P::SetEditor, edNormal);
  c.Enum<P>("GradientDirection", GradientDirectionEnumInfo(), &P::GradientDirection, &P::SetGradientDirection,
            GradientVertical);
  c.Boolean<P>("ReadOnly", &P::ReadOnly, &P::SetReadOnly, false);
  c.Enum<P>("VAlignment", VAlignmentEnumInfo(), &P::VAlignment, &P::SetVAlignment, vtaTop);
  // No fixed default fits here, because a new record starts with the word wrap of its owner grid.
  c.Boolean<P>("WordWrap", &P::WordWrap, &P::SetWordWrap, std::nullopt);
  c.Integer<P>("NodeLevel", &P::NodeLevel, &P::SetNodeLevel, 0);
  c.Object<P, TControl>("Control", &P::Control, &P::SetControl);
}

// Without an owner grid the word wrap starts as true. The constructor only notes the grid and the
// position; storing the record in the cell is the work of GetCellProperties.
TCellProperties::TCellProperties(TBaseGrid* AOwnerGrid, int ACol, int ARow)
    : FOwnerGrid(AOwnerGrid), FOwnerCol(ACol), FOwnerRow(ARow), FWordWrap(AOwnerGrid ? AOwnerGrid->WordWrap() : true) {}

TCellProperties::~TCellProperties() = default;

void TCellProperties::SetCellGraphic(TCellGraphic* v) {
  // The test is needed because resetting a unique_ptr to the pointer it already holds would delete
  // the graphic and leave the record pointing at it.
  if (v != FCellGraphic.get()) FCellGraphic.reset(v);
}

// The brush colour, vertical alignment and word wrap setters end here, while setters such as those
// for the font, spans and alignment only store their value. The cell is named by FOwnerCol and
// FOwnerRow, so whoever moves a record to another cell must update both.
void TCellProperties::RepaintOwner() {
  if (FOwnerGrid) FOwnerGrid->RepaintCell(CellOfGrid(FOwnerCol, FOwnerRow));
}

void TCellProperties::SetBrushColor(TColor v) {
  FBrushColor = v;
  RepaintOwner();
}

void TCellProperties::SetBrushColorTo(TColor v) {
  FBrushColorTo = v;
  RepaintOwner();
}

void TCellProperties::SetVAlignment(TVAlignment v) {
  FVAlignment = v;
  RepaintOwner();
}

void TCellProperties::SetWordWrap(bool v) {
  FWordWrap = v;
  RepaintOwner();
}

// ---------------------------------------------------------------------------
// TCellGraphic

TCellGraphic::~TCellGraphic() {
  // Without CellCreated the content objects are borrowed and must outlive the graphic.
  if (!CellCreated) return;
  // Progress kinds keep colour values in the content fields, not objects.
  if (CellType == ctProgress || CellType == ctProgressPie || CellType == ctRangeIndicator) return;
  delete CellContent;
  // Both fields may hold the same object, which must be deleted only once.
  if (CellContent2 != CellContent) delete CellContent2;
}

void TCellGraphic::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TCellGraphic*>(Source);
  // A source of another class goes to the inherited Assign; a null source ends up there too.
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  if (s == this) return;
  CellType = s->CellType;
  CellVAlign = s->CellVAlign;
  CellHAlign = s->CellHAlign;
  CellIndex = s->CellIndex;
  CellTransparent = s->CellTransparent;
  CellValue = s->CellValue;
  CellAngle = s->CellAngle;
  CellBoolean = s->CellBoolean;
  CellErrFrom = s->CellErrFrom;
  CellErrLen = s->CellErrLen;
  CellText = s->CellText;
  CellCreated = s->CellCreated;
}

void TCellGraphic::SetCheckBox(bool Value, bool Data, TCellVAlign VAlign, TCellHAlign HAlign, bool Transparent) {
  CellType = Data ? ctDataCheckBox : ctCheckBox;
  CellBoolean = Value;
  CellHAlign = HAlign;
  CellVAlign = VAlign;
  CellTransparent = Transparent;
}

namespace {
TPoint Pt(int X, int Y) { return TPoint{X, Y}; }
}  // namespace

// Works out the drawn size in two steps: the margin CellIndex is taken once from each dimension,
// then CellAngle picks the mode. For a 200 x 50 picture in a 110 x 60 cell with margin 10, the
// room is 100 x 50. Mode 0 gives 200 x 50, mode 1 and mode 3 give 100 x 50, and modes 2 and 4 give
// 100 x 25.
TPoint TCellGraphic::GetPictureSize(int Width, int Height) const {
  int w = 0, h = 0;
  if (CellType == ctPicture) {
    auto* p = dynamic_cast<TPicture*>(CellContent);
    // Missing content, or content of another class, counts as no picture.
    if (!p) return Pt(0, 0);
    w = p->Width();
    h = p->Height();
  } else if (CellType == ctFilePicture) {
    auto* p = dynamic_cast<TFilePicture*>(CellContent);
    if (!p) return Pt(0, 0);
    w = p->Width();
    h = p->Height();
  } else {
    return Pt(0, 0);
  }
  const int W = Width - CellIndex, H = Height - CellIndex;
  // Scales by the smaller factor; nearest integer, halves to even.
  auto scaled = [&](double fx, double fy) {
    if (fx >= fy) return Pt(static_cast<int>(std::nearbyint(w * fy)), static_cast<int>(std::nearbyint(h * fy)));
    return Pt(static_cast<int>(std::nearbyint(w * fx)), static_cast<int>(std::nearbyint(h * fx)));
  };
  // A picture with no width or height would cause a division by zero below, so its factors are set
  // to 1 and scaling returns its own size.
  const bool degenerate = w <= 0 || h <= 0;
  const double fx = degenerate ? 1.0 : static_cast<double>(W) / w;
  const double fy = degenerate ? 1.0 : static_cast<double>(H) / h;
  switch (CellAngle) {
    case 1: return Pt(W, H);
    case 2: return scaled(fx, fy);
    case 3: return (W >= w && H >= h) ? Pt(w, h) : Pt(W, H);
    // Capping both factors at 1 means this mode never enlarges: a 20 x 10 picture in a room of 100
    // x 50 stays 20 x 10, where mode 2 would make it 100 x 50.
    case 4: return (W >= w && H >= h) ? Pt(w, h) : scaled(std::min(fx, 1.0), std::min(fy, 1.0));
    default: return Pt(w, h);
  }
}

// ---------------------------------------------------------------------------
// TBaseGrid

ZV_CLASS_IMPL(TBaseGrid, TStringGrid)

void TBaseGrid::DeclareProperties(TClassInfo& c) {
  using P = TBaseGrid;
  c.Boolean<P>("ActiveRowShow", &P::ActiveRowShow, &P::SetActiveRowShow, false);
  c.Integer<P>("ActiveRowColor", &P::ActiveRowColor, &P::SetActiveRowColor, clInfoBk).WithIdents(&ColorIdents());
  c.Boolean<P>("DefaultDrawing", &P::DefaultDrawing, &P::SetDefaultDrawing, false);
  c.Integer<P>("GridLineWidth", &P::GridLineWidth, &P::SetGridLineWidth, 1);
  c.Integer<P>("GridLineColor", &P::GridLineColor, &P::SetGridLineColor, 0xC0C0C0).WithIdents(&ColorIdents());
  c.Method<P, TGetDisplTextEvent>(
      "OnGetDisplText", [](P* p) { return p->OnGetDisplText; },
      [](P* p, TGetDisplTextEvent e) { p->OnGetDisplText = std::move(e); });
  c.Method<P, TGetDisplWideTextEvent>(
      "OnGetDisplWideText", [](P* p) { return p->OnGetDisplWideText; },
      [](P* p, TGetDisplWideTextEvent e) { p->OnGetDisplWideText = std::move(e); });
  c.Object<P, TPlusGridUndoRedo>("UndoRedo", &P::UndoRedo, &P::SetUndoRedo);
}

TBaseGrid::TBaseGrid(TComponent* AOwner) : TStringGrid(AOwner) {
  FDefaultDrawing = false;
  // The qualified call reaches the layer's line width, not the width this class keeps. GetCellRect
  // adds the layer's width between cells, so with 0 the cells touch and DrawCell draws the lines
  // inside them.
  TCustomGrid::SetGridLineWidth(0);
  FOptions.Include(goDrawFocusSelected);
}

TBaseGrid::~TBaseGrid() {
  // The cells hold plain pointers, so the records have to be deleted explicitly while the grid can
  // still be walked.
  FreeAllCellObjects();
  // The recorder is borrowed and only unhooked, and only if it still points here, since SetGrid
  // may have given it another grid.
  if (FUndoRedo && FUndoRedo->Grid() == this) FUndoRedo->SetGrid(nullptr);
}

void TBaseGrid::SetActiveRowShow(bool v) {
  if (v == FActiveRowShow) return;
  FActiveRowShow = v;
  Invalidate();
}

void TBaseGrid::SetActiveRowColor(TColor v) {
  FActiveRowColor = v;
  Invalidate();
}

void TBaseGrid::SetGridLineWidth(int v) {
  // A negative width becomes 0. At 0, DrawCell leaves out the lines of cells that are not fixed
  // and gives their text no inset.
  FBaseGridLineWidth = std::max(v, 0);
  Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor v) {
  FGridLineColor = v;
  Invalidate();
}

// Links both sides: the grid asks to be told when the recorder is freed, and the recorder receives
// the grid through SetGrid. Setting the recorder already held does nothing.
void TBaseGrid::SetUndoRedo(TPlusGridUndoRedo* v) {
  if (v == FUndoRedo) return;
  if (FUndoRedo) FUndoRedo->RemoveFreeNotification(this);
  FUndoRedo = v;
  if (v) {
    v->FreeNotification(this);
    v->SetGrid(this);
  }
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TStringGrid::Notification(AComponent, Operation);
  // Clears the borrowed pointer when the recorder goes away, so that neither SetUndoRedo nor the
  // destructor touches a freed object.
  if (Operation == opRemove && AComponent == FUndoRedo) FUndoRedo = nullptr;
}

// ---- records

TCellProperties* TBaseGrid::RecordOf(int ACol, int ARow) const {
  // An object of another class in the cell gives nullptr here, just as an empty cell does.
  // HasCellProperties is looser and is true for any object.
  return dynamic_cast<TCellProperties*>(TStringGrid::Objects(ACol, ARow));
}

// Returns an existing record untouched; otherwise creates one, stores it in the cell and fills it
// from GetCellDefaults. Code that only wants to look should use RecordOf, because a call here
// leaves a record behind and asks for a repaint.
TCellProperties* TBaseGrid::GetCellProperties(int ACol, int ARow) {
  if (TCellProperties* p = RecordOf(ACol, ARow)) return p;
  auto* p = new TCellProperties(this, ACol, ARow);
  try {
    SetCellObject(ACol, ARow, p);
  } catch (...) {
    // Until the cell has taken the pointer nobody owns the record, so a failed store must delete
    // it.
    delete p;
    throw;
  }
  TFont font;
  font.Assign(Font());
  TBrush brush;
  brush.SetColor(FColor);
  TCellGradientDirection dir = GradientVertical;
  bool wrap = FWordWrap;
  TVAlignment valign = vtaTop;
  TAlignment align = taLeftJustify;
  TColor colorTo = clNone;
  // The font and brush are local copies, so an override of the hook can change them freely without
  // altering the grid's own. The setters below then copy the results into the record.
  GetCellDefaults(CellOfGrid(ACol, ARow), dir, wrap, valign, align, colorTo, &font, &brush);
  p->SetAlignment(align);
  p->SetVAlignment(valign);
  p->SetWordWrap(wrap);
  p->SetFontName(font.Name());
  p->SetFontSize(font.Size());
  p->SetFontStyle(font.Style());
  p->SetFontColor(font.Color());
  p->SetBrushColor(brush.Color());
  p->SetBrushColorTo(colorTo);
  p->SetGradientDirection(dir);
  RepaintCell(CellOfGrid(ACol, ARow));
  return p;
}

TCellGraphic* TBaseGrid::GetCellGraphic(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  return p ? p->CellGraphic() : nullptr;
}

void TBaseGrid::SetCellGraphic(int ACol, int ARow, TCellGraphic* Graphic) {
  // Going through GetCellProperties creates a missing record, so the graphic has an owner.
  GetCellProperties(ACol, ARow)->SetCellGraphic(Graphic);
}

void TBaseGrid::ReplaceCellObject(int ACol, int ARow, TObject* Obj) {
  TObject* old = GetCellObject(ACol, ARow);
  // Without this test, putting the same object in again would delete the one the cell still holds.
  if (old == Obj) return;
  // The cell gets the new pointer before the old object is deleted, so it never points at a freed
  // one.
  SetCellObject(ACol, ARow, Obj);
  delete old;
}

void TBaseGrid::FreeCellObject(int ACol, int ARow) {
  TObject* old = GetCellObject(ACol, ARow);
  if (!old) return;
  SetCellObject(ACol, ARow, nullptr);
  delete old;
}

// For example, (1, 2, 5, 3) frees columns 1 to 3 of rows 2 to 5. A range whose end lies before its
// start frees nothing.
void TBaseGrid::FreeCellObjects(int FromCol, int FromRow, int ToRow, int ToCol) {
  for (int r = FromRow; r <= ToRow; ++r)
    for (int c = FromCol; c <= ToCol; ++c) FreeCellObject(c, r);
}

void TBaseGrid::FreeAllCellObjects() {
  std::vector<std::pair<int, int>> cells;
  // The positions are collected first because FreeCellObject changes the object slots, which
  // should not happen while ForEachObject is walking them.
  ForEachObject([&](int c, int r, TObject*) { cells.emplace_back(c, r); });
  for (auto [c, r] : cells) FreeCellObject(c, r);
}

// Works on the raw texts, so emptying a covered cell does not reach the base cell of its area and
// LastRowChanged is not called.
void TBaseGrid::ResetCol(int ACol) {
  for (int r = 0; r < RowCount(); ++r) {
    SetCellObject(ACol, r, nullptr);
    SetCellRaw(ACol, r, "");
  }
}

void TBaseGrid::ResetRow(int ARow) {
  for (int c = 0; c < ColCount(); ++c) {
    SetCellObject(c, ARow, nullptr);
    SetCellRaw(c, ARow, "");
  }
}

void TBaseGrid::ResetCell(int ACol, int ARow) {
  // The text goes first, while the record is still in place: for a covered cell SetCellText then
  // empties the base cell's text. After the record is dropped, the cell would be treated as
  // standing alone.
  SetCellText(ACol, ARow, "");
  SetCellObject(ACol, ARow, nullptr);
}

// ColCount() and RowCount() already give the new counts here, so an object at or beyond them
// belongs to a dropped line. Such objects are collected during the walk and deleted after it,
// before the inherited call.
void TBaseGrid::SizeChanged(int OldColCount, int OldRowCount) {
  std::vector<TObject*> dropped;
  ForEachObject([&](int c, int r, TObject* o) {
    if (c >= ColCount() || r >= RowCount()) dropped.push_back(o);
  });
  for (TObject* o : dropped) delete o;
  TStringGrid::SizeChanged(OldColCount, OldRowCount);
}

// ---- texts

std::string TBaseGrid::GetCellText(int ACol, int ARow) {
  int c = ACol, r = ARow;
  if (HasCellProperties(ACol, ARow)) {
    const TPoint b = GetBaseCell(ACol, ARow);
    c = b.X;
    r = b.Y;
  }
  std::string value = GetCellRaw(c, r);
  // The row tested is that of the base cell. With FDisplRowCount at 2 the hooks see rows 0 and 1;
  // at its initial 0 they see none.
  if (r < FDisplRowCount) {
    GetDisplText(CellOfGrid(c, r), value);
    // The text is decoded and encoded again only when a handler is set. An override of
    // GetDisplWideText is therefore not reached from here without one.
    if (OnGetDisplWideText) {
      std::u16string wide = DecodeWideCellText(value);
      GetDisplWideText(CellOfGrid(c, r), wide);
      value = EncodeWideCellText(wide);
    }
  }
  return value;
}

void TBaseGrid::SetCellText(int ACol, int ARow, const std::string& Value) {
  if (HasCellProperties(ACol, ARow)) {
    const TPoint b = GetBaseCell(ACol, ARow);
    SetCellRaw(b.X, b.Y, Value);
    // A grid without a parent is not shown, so it needs no repaint.
    if (Parent()) RepaintCell(CellOfGrid(ACol, ARow));
  } else {
    SetCellRaw(ACol, ARow, Value);
  }
  if (FFloatingFooterRow && ARow == RowCount() - 1) LastRowChanged();
}

// SetCellText redirects to the base cell, so the number must go there too. Marking the covered
// cell would separate the number from the text it belongs to.
void TBaseGrid::StoreCellNumber(TGridCell At, TShownNumber Value, const std::string& Text) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  SetCellText(ACol, ARow, Text);
  const TPoint b = GetBaseCell(ACol, ARow);
  SetCellMark(b.X, b.Y, {.Number = Value.Value, .HasNumber = true});
}

// ---- merged cells

TPoint TBaseGrid::GetBaseCell(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  if (!p || p->IsBaseCell() || p->CellSpanX() == -1 || p->CellSpanY() == -1) return Point(ACol, ARow);
  return Point(ACol - p->CellSpanX(), ARow - p->CellSpanY());
}

bool TBaseGrid::IsBaseCell(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  return !p || p->IsBaseCell();
}

// The spans are read from the base record, because a covered cell's own fields hold offsets. In an
// area of 3 x 2 cells each one reports (2, 1). If the base has no record, the result is (0, 0).
TPoint TBaseGrid::GetCellSpan(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  if (!p || p->CellSpanX() == -1 || p->CellSpanY() == -1) return Point(0, 0);
  const TPoint b = GetBaseCell(ACol, ARow);
  const TCellProperties* base = RecordOf(b.X, b.Y);
  if (!base) return Point(0, 0);
  return Point(base->CellSpanX(), base->CellSpanY());
}

bool TBaseGrid::IsMergedCell(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  // One field of 1 or more is enough: the base of a real area has such a span, and a covered cell
  // lies at least one column or row away from it. A merge of a single cell leaves 0 and 0 and does
  // not count.
  return p && (p->CellSpanX() >= 1 || p->CellSpanY() >= 1);
}

bool TBaseGrid::IsCoveredCell(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  // The record can be read without a null test, because IsMergedCell is false when there is none.
  return IsMergedCell(ACol, ARow) && !p->IsBaseCell();
}

// Asks the base record, not the cell's own. A covered cell right below the base stores a column
// offset of 0 although its area may span several columns. IsVertMerged does the same for rows.
bool TBaseGrid::IsHorzMerged(int ACol, int ARow) const {
  if (!RecordOf(ACol, ARow)) return false;
  const TPoint b = GetBaseCell(ACol, ARow);
  const TCellProperties* base = RecordOf(b.X, b.Y);
  return base && base->CellSpanX() > 0;
}

bool TBaseGrid::IsVertMerged(int ACol, int ARow) const {
  if (!RecordOf(ACol, ARow)) return false;
  const TPoint b = GetBaseCell(ACol, ARow);
  const TCellProperties* base = RecordOf(b.X, b.Y);
  return base && base->CellSpanY() > 0;
}

// Gives each cell of the area a record: the top-left one gets the spans, the others their offsets.
// In a grid of 10 columns, a merge of 5 columns from column 8 is cut to 2, so the base stores a
// span of 1. Nothing happens if no cell is left or the start is negative.
void TBaseGrid::MergeCells(TGridCell At, int NumCols, int NumRows) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Cells outside the grid cannot hold a record.
  NumCols = std::min(NumCols, ColCount() - ACol);
  NumRows = std::min(NumRows, RowCount() - ARow);
  if (ACol < 0 || ARow < 0 || NumCols < 1 || NumRows < 1) return;
  for (int r = ARow; r < ARow + NumRows; ++r)
    for (int c = ACol; c < ACol + NumCols; ++c) {
      TCellProperties* p = GetCellProperties(c, r);
      if (c == ACol && r == ARow) {
        p->SetIsBaseCell(true);
        p->SetCellSpanX(NumCols - 1);
        p->SetCellSpanY(NumRows - 1);
      } else {
        p->SetIsBaseCell(false);
        p->SetCellSpanX(c - ACol);
        p->SetCellSpanY(r - ARow);
      }
    }
  // Repaints only after the whole area has its spans and offsets, so an override of RepaintCell
  // does not meet a half-built area.
  for (int r = ARow; r < ARow + NumRows; ++r)
    for (int c = ACol; c < ACol + NumCols; ++c) RepaintCell(CellOfGrid(c, r));
}

// Accepts any cell of the area, since it starts from the base. The records stay and only their
// merge fields are reset; a cell that had no record gets one.
void TBaseGrid::SplitCells(TGridCell At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  const TPoint b = GetBaseCell(ACol, ARow);
  const TCellProperties* base = RecordOf(b.X, b.Y);
  // The spans are copied before the loop, because its first step resets the base record to -1. A
  // span of -1 counts as 0, so an unmerged cell is handled alone.
  const int sx = base ? std::max(base->CellSpanX(), 0) : 0;
  const int sy = base ? std::max(base->CellSpanY(), 0) : 0;
  for (int r = b.Y; r <= b.Y + sy && r < RowCount(); ++r)
    for (int c = b.X; c <= b.X + sx && c < ColCount(); ++c) {
      TCellProperties* p = GetCellProperties(c, r);
      p->SetIsBaseCell(true);
      p->SetCellSpanX(-1);
      p->SetCellSpanY(-1);
      RepaintCell(CellOfGrid(c, r));
    }
}

// Fixed cells are measured from the grid's edge, scrolling ones from the end of the fixed area,
// offset by their distance to the first one shown. With a fixed width of 50, LeftCol 5, columns 20
// wide and no layer lines, column 7 starts at 90 and column 3 at 10. Cells scrolled off can thus
// lie under the fixed ones or have negative positions.
TRect TBaseGrid::GetCellRect(int ACol, int ARow) const {
  const int line = TCustomGrid::GridLineWidth();
  int64_t x, y;
  // Measured from the first scrolling line shown, so the cost follows the
  // distance to the view, not the index.
  auto from = [&](const TGridAxis& axis, int first, int i) {
    return i >= first ? axis.Extent(first, i, line) : -axis.Extent(i, first, line);
  };
  if (ACol < FixedCols()) x = FCols.Extent(0, ACol, line);
  else x = FixedWidth() + from(FCols, LeftCol(), ACol);
  if (ARow < FixedRows()) y = FRows.Extent(0, ARow, line);
  else y = FixedHeight() + from(FRows, TopRow(), ARow);
  TRect r = Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + ColWidths(ACol)),
                 static_cast<int>(y + RowHeights(ARow)));
  // Mirrors the rectangle in the client width: with a width of 400, 90 to 110 becomes 290 to 310.
  if (UseRightToLeftAlignment()) {
    const int cw = ClientWidth();
    r = Rect(cw - r.Right, r.Top, cw - r.Left, r.Bottom);
  }
  return r;
}

TRect TBaseGrid::GetMergedCellRect(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  // For any cell of an area the result spans from the base cell to the last cell, including parts
  // that are scrolled out of view.
  if (p && p->CellSpanX() != -1 && p->CellSpanY() != -1) {
    const TPoint b = GetBaseCell(ACol, ARow);
    const TPoint span = GetCellSpan(ACol, ARow);
    const TRect first = GetCellRect(b.X, b.Y);
    const TRect last = GetCellRect(b.X + span.X, b.Y + span.Y);
    // Mirrored grids put the base cell at the right of its area.
    return Rect(std::min(first.Left, last.Left), first.Top, std::max(first.Right, last.Right), last.Bottom);
  }
  if (p && p->Control()) return GetCellRect(ACol, ARow);
  // Only the position comes from CellRect; width and height are taken from the column and row, so
  // the result has the cell's full size.
  TRect r = CellRect(ACol, ARow);
  r.Right = r.Left + ColWidths(ACol);
  r.Bottom = r.Top + RowHeights(ARow);
  return r;
}

TPoint TBaseGrid::GetMergedCellSize(int ACol, int ARow) const {
  const TCellProperties* p = RecordOf(ACol, ARow);
  const TRect r =
      p && p->CellSpanX() != -1 && p->CellSpanY() != -1 ? GetMergedCellRect(ACol, ARow) : GetCellRect(ACol, ARow);
  return Point(r.Width(), r.Height());
}

void TBaseGrid::RepaintCell(TGridCell) { Invalidate(); }

bool TBaseGrid::RowsShareMergedCells(int Row1, int Row2) const {
  bool found = false;
  for (int c = 0; c < ColCount(); ++c) {
    // A cell merged only across columns has a vertical span of 0 and is passed over. One column
    // whose two cells belong to different areas settles the answer as false.
    if (GetCellSpan(c, Row1).Y > 0 && GetCellSpan(c, Row2).Y > 0) {
      if (GetBaseCell(c, Row1).Y != GetBaseCell(c, Row2).Y) return false;
      found = true;
    }
  }
  return found;
}

void TBaseGrid::MoveToBaseCell() {
  if (!HasCellProperties(Col(), Row())) return;
  const TPoint b = GetBaseCell(Col(), Row());
  if (b.X != Col() || b.Y != Row()) FocusCell(b.X, b.Y, true);
}

// ---- hooks

bool TBaseGrid::IsFixedCell(TGridCell) { return false; }
int TBaseGrid::GetNodeIndent(int) { return 0; }
bool TBaseGrid::HasNodes() { return false; }
void TBaseGrid::LastRowChanged() {}
int TBaseGrid::DisplColIndex(int ACol) { return ACol; }

void TBaseGrid::GetDisplText(TGridCell At, std::string& Value) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (OnGetDisplText) OnGetDisplText(this, ACol, ARow, Value);
}

void TBaseGrid::GetDisplWideText(TGridCell At, std::u16string& Value) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (OnGetDisplWideText) OnGetDisplWideText(this, ACol, ARow, Value);
}

void TBaseGrid::GetCellDefaults(TGridCell, TCellGradientDirection& Direction, bool& AWordWrap, TVAlignment& AVAlignment,
                                TAlignment& AAlignment, TColor& AColorTo, TFont* AFont, TBrush* ABrush) {
  AFont->Assign(Font());
  ABrush->SetColor(FColor);
  AColorTo = clNone;
  AAlignment = taLeftJustify;
  AVAlignment = vtaTop;
  AWordWrap = FWordWrap;
  Direction = GradientVertical;
}

// The default changes nothing, so DrawCell keeps the grid's font and colour it has set up. The
// colours and fonts of the cell records are painted only where an override applies them.
void TBaseGrid::GetCellFormat(TGridCell, TCellGradientDirection&, bool&, bool&, bool&, TFont*, TBrush*, TColor&, bool,
                              bool, bool, TGridDrawState&) {}

void TBaseGrid::DrawCellText(TCanvas* ACanvas, TGridCell At, TRect ARect, TGridDrawState) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  std::string text = GetCellText(ACol, ARow);
  if (GetCellTextKind(text, false) == ckUnicode) text = Utf16ToUtf8(DecodeWideCellText(text));
  // A clear brush keeps the text from painting over the background that DrawCell has just filled.
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->DrawText(text, ARect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- painting

void TBaseGrid::Paint() {
  TStringGrid::Paint();
  // The counter moves on after the pass. It starts at 1 while a new record's stamp is 0, so no
  // area looks already painted in the first pass.
  ++FPaintPass;
}

namespace {

// A gradient of 64 bands from one colour to another.
void FillGradient(TCanvas* canvas, const TRect& r, TColor from, TColor to, bool horizontal) {
  // System colours are turned into plain RGB first, as the channels are mixed one by one.
  const TColorRef a = ColorToRGB(from), b = ColorToRGB(to);
  const int extent = horizontal ? r.Width() : r.Height();
  if (extent <= 0) return;
  const int steps = std::min(64, extent);
  canvas->Brush()->SetStyle(bsSolid);
  for (int i = 0; i < steps; ++i) {
    auto mix = [&](int shift) {
      const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      // Divides by steps - 1 so that the last band has exactly the end colour: from 0 to 255 in 64
      // steps, band 32 gets 129 and band 63 gets 255. The lower limit of 1 avoids a division by
      // zero for a one-pixel area.
      return (ca + (cb - ca) * i / std::max(steps - 1, 1)) & 0xFF;
    };
    canvas->Brush()->SetColor(static_cast<TColor>(mix(0) | mix(8) << 8 | mix(16) << 16));
    // Each band starts where the one before it ended, so rounding leaves no gaps: over 100 pixels
    // the first bands cover 0 to 1 and 1 to 3, and the last ends at 100.
    const int s0 = extent * i / steps, s1 = extent * (i + 1) / steps;
    canvas->FillRect(horizontal ? Rect(r.Left + s0, r.Top, r.Left + s1, r.Bottom)
                                : Rect(r.Left, r.Top + s0, r.Right, r.Top + s1));
  }
}

}  // namespace

// Paints the background, then the grid lines, then the text, all within the rectangle from
// GetMergedCellRect. ARect serves only the footer case and the call for a base cell, so a covered
// cell can hand on its own ARect.
void TBaseGrid::DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TCanvas* canvas = Canvas();
  // 1. The floating footer covers the last row.
  if (FFloatingFooterRow && ARow == RowCount() - 1) {
    canvas->Pen()->SetColor(FColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FColor);
    canvas->FillRect(ARect);
    return;
  }
  // 2. A covered cell paints its area once per pass, through the base cell.
  if (TCellProperties* p = RecordOf(ACol, ARow);
      p && !IsBaseCell(ACol, ARow) && p->CellSpanX() != -1 && p->CellSpanY() != -1) {
    const TPoint b = GetBaseCell(ACol, ARow);
    TCellProperties* base = RecordOf(b.X, b.Y);
    if (base && base->PaintStamp() != FPaintPass) {
      // Stamped before the call, so the other covered cells of this area return at once in this
      // pass. The call goes no deeper, since the base cell does not enter this branch. In this way
      // an area is painted even when its base cell is out of view.
      base->SetPaintStamp(FPaintPass);
      DrawCell(CellOfGrid(b.X, b.Y), ARect, AState);
    }
    return;
  }
  // 3.
  if (IsFixedCell(At)) {
    AState.Include(gdFixed);
    AState.Exclude(gdSelected);
  }
  // 4.
  TRect r = GetMergedCellRect(ACol, ARow);
  // 5. An area whose base scrolled away must not paint over the fixed cells.
  const int fw = FixedWidth(), fh = FixedHeight();
  const bool rtl = UseRightToLeftAlignment();
  const int cw = ClientWidth();
  const bool underFixedCols = rtl ? r.Right > cw - fw : r.Left < fw;
  const bool clip = (ACol >= FixedCols() && FixedCols() > 0 && underFixedCols) ||
                    (ARow >= FixedRows() && FixedRows() > 0 && r.Top < fh);
  int saved = 0;
  if (clip) {
    // The clip region would also cut the cells painted later, so the canvas state is saved here
    // and restored at the end of the method.
    saved = canvas->SaveDC();
    const int fixedCols = FixedCols() > 0 ? fw : 0;
    canvas->IntersectClipRect(rtl ? 0 : fixedCols, FixedRows() > 0 ? fh : 0, rtl ? cw - fixedCols : Width(), Height());
  }
  // 6.
  canvas->Pen()->SetWidth(1);
  canvas->SetFont(Font());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(AState.Contains(gdFixed) ? FixedColor() : FColor);
  TCellGradientDirection dir = GradientVertical;
  bool f1 = false, f2 = false, f3 = false;
  TColor colorTo = clNone;
  // The canvas font and brush are passed in ready for use, and the hook may change them, the
  // gradient and the state. The fixed flag is read again below for that reason.
  GetCellFormat(At, dir, f1, f2, f3, canvas->Font(), canvas->Brush(), colorTo, true, true, false, AState);
  // 7.
  if (FActiveRowShow && ARow == Row() && ACol != Col()) canvas->Brush()->SetColor(FActiveRowColor);
  // Rectangle also draws an outline with the pen, so the pen takes the fill colour to keep a frame
  // from showing.
  canvas->Pen()->SetColor(canvas->Brush()->Color());
  // 8.
  if (colorTo == clNone) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Rectangle(r);
  } else {
    FillGradient(canvas, r, canvas->Brush()->Color(), colorTo, dir == GradientHorizontal);
  }
  // 9. Grid lines inside the cell at its right and bottom edges.
  const bool fixed = AState.Contains(gdFixed);
  int w = 1;
  bool lines = true;
  if (fixed) {
    canvas->Pen()->SetColor(clGray);
    canvas->Pen()->SetWidth(1);
  } else {
    lines = FBaseGridLineWidth > 0;
    canvas->Pen()->SetColor(FGridLineColor);
    canvas->Pen()->SetWidth(FBaseGridLineWidth);
    // Moves the middle of the pen inwards by half its width, so a thick line stays inside the
    // cell: width 1 gives 1, and width 3 gives 2, covering the last three pixels.
    w = (FBaseGridLineWidth + 1) / 2;
  }
  if (lines) {
    // With nodes shown, column 0 gets no horizontal lines.
    if (!(ACol == 0 && HasNodes()) &&
        ((FOptions.Contains(goHorzLine) && !fixed) || (FOptions.Contains(goFixedHorzLine) && fixed))) {
      canvas->MoveTo(r.Left - w + 1, r.Bottom - w);
      canvas->LineTo(r.Right - w + 1, r.Bottom - w);
    }
    if ((FOptions.Contains(goVertLine) && !fixed) || (FOptions.Contains(goFixedVertLine) && fixed)) {
      // A mirrored grid puts the line one pixel further right. (Unmirrored,
      // under right-to-left reading only, the next cell would paint over it.)
      const int x = r.Right - w + (UseRightToLeftAlignment() ? 1 : 0);
      canvas->MoveTo(x, r.Bottom - w);
      canvas->LineTo(x, r.Top - w);
    }
  }
  canvas->Pen()->SetWidth(1);
  // 10.
  const int inset = fixed ? 1 : FBaseGridLineWidth;
  // The text keeps clear of the lines by the full line width on all four sides: at width 2, a cell
  // of 80 x 20 leaves 76 x 16 for it.
  r = Rect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset);
  DrawCellText(canvas, At, r, AState);
  if (clip) canvas->RestoreDC(saved);
}

// ---- keys, wheel, selection

void TBaseGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  const bool hasRecord = HasCellProperties(Col(), Row());
  const TPoint b = GetBaseCell(Col(), Row());
  const TCellProperties* base = hasRecord ? RecordOf(b.X, b.Y) : nullptr;
  switch (Key) {
    case VK_NEXT:
      if (FFloatingFooterRow && RowCount() > 1 && RowCount() == VisibleRowCount() + TopRow() - FixedRows() + 1)
        SetRow(RowCount() - 2);
      break;
    case VK_RIGHT:
      // With the base in column 2 and a span of 2, the focus first goes to column 4, so the
      // inherited step leaves the area instead of landing on a covered cell and being sent back.
      // VK_DOWN does the same with rows.
      if (base && b.X + base->CellSpanX() >= Col() && Col() < ColCount() - 1 && b.X < ColCount() - 1)
        FocusCell(b.X + base->CellSpanX(), Row(), true);
      break;
    case VK_DOWN:
      if (base && b.Y + base->CellSpanY() >= Row() && Row() < RowCount() - 1 && b.Y < RowCount() - 1)
        FocusCell(Col(), b.Y + base->CellSpanY(), true);
      break;
    // From a covered cell, Left and Up move from the base cell's column or
    // row, so they leave the area as Right and Down do.
    case VK_LEFT:
      if (IsCoveredCell(Col(), Row()) && b.X < Col() && Col() > FixedCols()) FocusCell(b.X, Row(), true);
      break;
    case VK_UP:
      if (IsCoveredCell(Col(), Row()) && b.Y < Row() && Row() > FixedRows()) FocusCell(Col(), b.Y, true);
      break;
    default: break;
  }
  TStringGrid::KeyDown(Key, Shift);
  MoveToBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const bool r = TStringGrid::DoMouseWheelDown(Shift, MousePos);
  if (FFloatingFooterRow && Row() - TopRow() > VisibleRowCount() && Row() != RowCount() - 1) SetTopRow(TopRow() + 1);
  MoveToBaseCell();
  return r;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool r = TStringGrid::DoMouseWheelUp(Shift, MousePos);
  MoveToBaseCell();
  return r;
}

bool TBaseGrid::SelectCell(TGridCell At) {
  // The cell that is current before the inherited call and the target are both repainted, whatever
  // the inherited call answers.
  RepaintCell(CellOfGrid(Col(), Row()));
  const bool ok = TStringGrid::SelectCell(At);
  RepaintCell(At);
  return ok;
}

void TBaseGrid::TopLeftChanged() {
  TStringGrid::TopLeftChanged();
  // Areas reaching into the fixed cells follow the scroll.
  Invalidate();
}

// ---------------------------------------------------------------------------
// Undo recorder

ZV_CLASS_IMPL(TUndoRedoItem, TCollectionItem)

void TUndoRedoItem::DeclareProperties(TClassInfo& c) {
  using P = TUndoRedoItem;
  c.String<P>("Value", &P::Value, &P::SetValue);
  c.String<P>("OrigValue", &P::OrigValue, &P::SetOrigValue);
  c.Integer<P>("Col", &P::Col, &P::SetCol);
  c.Integer<P>("Row", &P::Row, &P::SetRow);
}

ZV_CLASS_IMPL_NOPROPS(TUndoRedoCollection, TCollection)

ZV_CLASS_IMPL(TPlusGridUndoRedo, TComponent)

void TPlusGridUndoRedo::DeclareProperties(TClassInfo& c) {
  using P = TPlusGridUndoRedo;
  c.Integer<P>("MaxLevel", &P::MaxLevel, &P::SetMaxLevel, 0);
}

TPlusGridUndoRedo::TPlusGridUndoRedo(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TUndoRedoCollection>()) {}

TPlusGridUndoRedo::~TPlusGridUndoRedo() {
  // The grid is borrowed, so it is not deleted; only the request to be told of its end is
  // withdrawn.
  if (FGrid) FGrid->RemoveFreeNotification(this);
  Destroying();
}

// Sets only the recorder's side of the link. TBaseGrid::SetUndoRedo sets both and calls this
// method.
void TPlusGridUndoRedo::SetGrid(TBaseGrid* v) {
  if (v == FGrid) return;
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FGrid = v;
  if (v) v->FreeNotification(this);
}

void TPlusGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FGrid) FGrid = nullptr;
}

void TPlusGridUndoRedo::AddChange(TGridCell At, const std::string& OrigValue, const std::string& Value) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // At the limit the oldest change makes room: with a MaxLevel of 3 and three changes recorded,
  // the first is dropped and the count returns to 3. A limit of 0 or less removes nothing.
  if (FMaxLevel > 0 && FItems->Count() >= FMaxLevel) FItems->Delete(0);
  // The cast holds because the collection is built with TUndoRedoItem as its item class.
  auto* item = static_cast<TUndoRedoItem*>(FItems->Add());
  item->SetCol(ACol);
  item->SetRow(ARow);
  item->SetOrigValue(OrigValue);
  item->SetValue(Value);
  FLevel = FItems->Count();
}
