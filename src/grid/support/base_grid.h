// The base of the string grid: a properties record per cell that needs one
// (kept in the cell's object pointer and owned by the grid), merged cells,
// the cell text accessors with their display-text events, its own paint pass
// (grid lines of its own width and colour, plain or gradient backgrounds, an
// active-row colour, merged areas painted once per pass), keys and wheel that
// treat a merged area as one cell, and the undo recorder.
//
// A merged area is a rectangle whose top-left cell is its base: the base
// record holds the spans (columns - 1, rows - 1); every covered cell holds the
// offset back to the base and IsBaseCell = false. A cell in no area has no
// record or spans of -1. The base holds the area's text, properties and
// graphic; a covered cell's own stored text is ignored while it is covered.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/lists/grids.h"

class TBaseGrid;
class TPlusGridUndoRedo;
struct TEnumInfo;

// Vertical alignment of a cell's text, and the direction of a cell's gradient.
enum TVAlignment : int { vtaTop, vtaCenter, vtaBottom };
enum TCellGradientDirection : int { GradientVertical, GradientHorizontal };
// The per-cell editor, in ordinal order (the string grid's editing chooses
// the control).
enum TEditorType : int {
  edNormal,
  edSpinEdit,
  edComboEdit,
  edComboList,
  edEditBtn,
  edCheckBox,
  edDateEdit,
  edDateEditUpDown,
  edTimeEdit,
  edButton,
  edDataCheckBox,
  edNumeric,
  edPositiveNumeric,
  edFloat,
  edCapital,
  edMixedCase,
  edPassword,
  edUnitEditBtn,
  edLowerCase,
  edUpperCase,
  edFloatSpinEdit,
  edTimeSpinEdit,
  edDateSpinEdit,
  edNumericEditBtn,
  edFloatEditBtn,
  edCustom,
  edRichEdit,
  edNone,
  edUniEdit,
  edUniComboEdit,
  edUniComboList,
  edUniEditBtn,
  edUniMemo,
};
// The names of TEditorType as the forms stream them.
const TEnumInfo& EditorTypeEnumInfo();

// The kind of a cell's graphic, in ordinal order. ctEmpty is what a cell
// without a graphic reports; it is never stored.
enum TCellType {
  ctBitmap,
  ctIcon,
  ctNone,
  ctImageList,
  ctCheckBox,
  ctDataCheckBox,
  ctRotated,
  ctDataImage,
  ctNode,
  ctRadio,
  ctEmpty,
  ctImages,
  ctPicture,
  ctFilePicture,
  ctValue,
  ctProgress,
  ctComment,
  ctButton,
  ctBitButton,
  ctVirtCheckBox,
  ctRowCheckBox,
  ctProgressPie,
  ctSummary,
  ctRangeIndicator,
  ctXPProgress
};
// Where a cell's graphic sits: at an edge, centred, beside (before, after, under,
// above) the text, or filling the cell.
enum TCellVAlign { vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull };
enum TCellHAlign { haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull };

// The graphic of a cell (check box, radio group, node, picture, ...), owned
// by the cell's properties record. What the fields hold depends on the kind;
// with CellCreated the graphic owns CellContent and CellContent2.
class TCellGraphic : public TPersistent {
public:
  TCellGraphic() = default;
  ~TCellGraphic() override;
  // Copies the kind, alignments, index, flags, value, angle, error range and
  // text; the content objects and CellVariant stay.
  void Assign(TPersistent* Source) override;
  void SetCheckBox(bool Value, bool Data, TCellVAlign VAlign, TCellHAlign HAlign, bool Transparent);
  // The size a ctPicture / ctFilePicture is drawn at in a cell of Width x
  // Height inside: CellIndex is a margin, CellAngle the stretch mode (0 own
  // size, 1 stretched, 2 scaled to fit, 3 own size or stretched when larger,
  // 4 own size or shrunk to fit). (0, 0) for other kinds.
  TPoint GetPictureSize(int Width, int Height) const;

  // What each field holds depends on CellType: the content objects (a bitmap, a
  // picture, an image list ...; owned with CellCreated), the alignments, an index
  // (image, margin), transparency, a check state, an angle (rotation, stretch mode),
  // a value (progress, range), the error mark's start and length, and a text.
  TCellType CellType = ctNone;
  TObject* CellContent = nullptr;
  TObject* CellContent2 = nullptr;
  TCellVAlign CellVAlign = vaTop;
  TCellHAlign CellHAlign = haLeft;
  int CellIndex = 0;
  bool CellTransparent = false;
  bool CellCreated = false;
  bool CellBoolean = false;
  int CellAngle = 0;
  double CellValue = 0;
  int CellErrFrom = 0, CellErrLen = 0;
  std::string CellText;
  // Radio: the selected index; node: the sub-grouping column (-1 none).
  int CellVariant = 0;
};

using TGetDisplTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TGetDisplWideTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& Value)>;

// A cell's record: colours, font, alignment, merge spans, editor, node level,
// its graphic (owned) and an object of the caller's (CellObject, borrowed). The
// grid owns the record through the cell's object pointer.
class TCellProperties : public TPersistent {
  ZV_CLASS(TCellProperties)
public:
  TCellProperties(TBaseGrid* AOwnerGrid, int ACol, int ARow);
  ~TCellProperties() override;

  TBaseGrid* OwnerGrid() const { return FOwnerGrid; }
  int OwnerCol() const { return FOwnerCol; }
  void SetOwnerCol(int v) { FOwnerCol = v; }
  int OwnerRow() const { return FOwnerRow; }
  void SetOwnerRow(int v) { FOwnerRow = v; }
  TObject* CellObject() const { return FCellObject; }
  void SetCellObject(TObject* v) { FCellObject = v; }
  TCellGraphic* CellGraphic() const { return FCellGraphic.get(); }
  // Takes ownership; the previous graphic is freed.
  void SetCellGraphic(TCellGraphic* v);
  TBrushStyle BrushStyle() const { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle v) { FBrushStyle = v; }
  TColor BrushColor() const { return FBrushColor; }
  void SetBrushColor(TColor v);
  TColor BrushColorTo() const { return FBrushColorTo; }
  void SetBrushColorTo(TColor v);
  int FontSize() const { return FFontSize; }
  void SetFontSize(int v) { FFontSize = v; }
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor v) { FFontColor = v; }
  TFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles v) { FFontStyle = v; }
  int CellSpanY() const { return FCellSpanY; }
  void SetCellSpanY(int v) { FCellSpanY = v; }
  int CellSpanX() const { return FCellSpanX; }
  void SetCellSpanX(int v) { FCellSpanX = v; }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int v) { FBorderWidth = v; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor v) { FBorderColor = v; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; }
  TVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TVAlignment v);
  int PaintStamp() const { return FPaintStamp; }
  void SetPaintStamp(int v) { FPaintStamp = v; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool IsBaseCell() const { return FIsBaseCell; }
  void SetIsBaseCell(bool v) { FIsBaseCell = v; }
  uint8_t FooterCalc() const { return FFooterCalc; }
  void SetFooterCalc(uint8_t v) { FFooterCalc = v; }
  int NodeLevel() const { return FNodeLevel; }
  void SetNodeLevel(int v) { FNodeLevel = v; }
  TEditorType Editor() const { return FEditor; }
  void SetEditor(TEditorType v) { FEditor = v; }
  const std::string& FontName() const { return FFontName; }
  void SetFontName(const std::string& v) { FFontName = v; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }
  TCellGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(TCellGradientDirection v) { FGradientDirection = v; }
  TControl* Control() const { return FControl; }
  void SetControl(TControl* v) { FControl = v; }

private:
  void RepaintOwner();
  TBaseGrid* FOwnerGrid;
  int FOwnerCol, FOwnerRow;
  TObject* FCellObject = nullptr;
  std::unique_ptr<TCellGraphic> FCellGraphic;
  TBrushStyle FBrushStyle = bsSolid;
  TColor FBrushColor = clNone;
  TColor FBrushColorTo = clNone;
  int FFontSize = 0;
  TColor FFontColor = clNone;
  TFontStyles FFontStyle;
  int FCellSpanY = -1;
  int FCellSpanX = -1;
  int FBorderWidth = 0;
  TColor FBorderColor = 0;
  TAlignment FAlignment = taLeftJustify;
  TVAlignment FVAlignment = vtaTop;
  int FPaintStamp = 0;
  bool FWordWrap;
  bool FIsBaseCell = true;
  uint8_t FFooterCalc = 0;
  int FNodeLevel = 0;
  TEditorType FEditor = edNormal;
  std::string FFontName;
  bool FReadOnly = false;
  TCellGradientDirection FGradientDirection = GradientVertical;
  TControl* FControl = nullptr;
};

// See the top of this file. Cells are (column, row), 0-based with the fixed
// ones; sizes in pixels.
class TBaseGrid : public TStringGrid {
  ZV_CLASS(TBaseGrid)
public:
  explicit TBaseGrid(TComponent* AOwner);
  ~TBaseGrid() override;

  // ---- published settings
  bool ActiveRowShow() const { return FActiveRowShow; }
  void SetActiveRowShow(bool v);
  TColor ActiveRowColor() const { return FActiveRowColor; }
  void SetActiveRowColor(TColor v);
  // The grid's own lines; the layer's grid lines stay at width 0.
  int GridLineWidth() const { return FBaseGridLineWidth; }
  void SetGridLineWidth(int v);
  TColor GridLineColor() const { return FGridLineColor; }
  void SetGridLineColor(TColor v);
  // Borrowed; the grid forgets it when it is freed.
  TPlusGridUndoRedo* UndoRedo() const { return FUndoRedo; }
  void SetUndoRedo(TPlusGridUndoRedo* v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v) { FWordWrap = v; }
  TGetDisplTextEvent OnGetDisplText;
  TGetDisplWideTextEvent OnGetDisplWideText;

  // Counts the paint passes, so that a merged area is painted once per pass.
  int PaintPass() const { return FPaintPass; }
  bool FloatingFooterRow() const { return FFloatingFooterRow; }
  void SetFloatingFooterRow(bool v) { FFloatingFooterRow = v; }
  int DisplRowCount() const { return FDisplRowCount; }
  void SetDisplRowCount(int v) { FDisplRowCount = v; }

  // ---- cell texts (column first, then row)
  // The text shown: the base cell's stored text after the display events.
  std::string GetCellText(int ACol, int ARow);
  // Stores in the base cell of a cell with a record and repaints the area.
  void SetCellText(int ACol, int ARow, const std::string& Value);
  std::string Cells(int ACol, int ARow) { return GetCellText(ACol, ARow); }
  void SetCells(int ACol, int ARow, const std::string& Value) { SetCellText(ACol, ARow, Value); }
  // The stored text without redirection, events or hooks.
  const std::string& GetCellRaw(int ACol, int ARow) const { return TStringGrid::Cells(ACol, ARow); }
  void SetCellRaw(int ACol, int ARow, const std::string& Value) { TStringGrid::SetCells(ACol, ARow, Value); }
  void SetCellRaw(int ACol, int ARow, std::string&& Value) { TStringGrid::SetCells(ACol, ARow, std::move(Value)); }

  // ---- properties records and objects
  bool HasCellProperties(int ACol, int ARow) const { return TStringGrid::Objects(ACol, ARow) != nullptr; }
  // Creates the record when missing.
  TCellProperties* GetCellProperties(int ACol, int ARow);
  // Owned by the cell's record; nullptr without a record or a graphic.
  TCellGraphic* GetCellGraphic(int ACol, int ARow) const;
  // The cell's record takes Graphic and frees the one it had.
  void SetCellGraphic(int ACol, int ARow, TCellGraphic* Graphic);
  TObject* GetCellObject(int ACol, int ARow) const { return TStringGrid::Objects(ACol, ARow); }
  void SetCellObject(int ACol, int ARow, TObject* Obj) { TStringGrid::SetObjects(ACol, ARow, Obj); }
  // The grid takes Obj and frees the object the cell had.
  void ReplaceCellObject(int ACol, int ARow, TObject* Obj);
  void FreeCellObject(int ACol, int ARow);
  // The range is inclusive; note the order of the arguments.
  void FreeCellObjects(int FromCol, int FromRow, int ToRow, int ToCol);
  void FreeAllCellObjects();
  // Empties the column's (row's) texts and drops its records without freeing
  // them (the caller holds them, as a move of rows does).
  void ResetCol(int ACol);
  void ResetRow(int ARow);
  // Empties the cell's text; its record is dropped, not freed.
  void ResetCell(int ACol, int ARow);

  // ---- merged cells
  // NumCols x NumRows cells from (ACol, ARow), cut to the grid.
  virtual void MergeCells(TGridCell At, int NumCols, int NumRows);
  virtual void SplitCells(TGridCell At);
  TPoint GetBaseCell(int ACol, int ARow) const;
  bool IsBaseCell(int ACol, int ARow) const;
  // The area's spans (columns - 1, rows - 1); (0, 0) for a cell in no area.
  TPoint GetCellSpan(int ACol, int ARow) const;
  bool IsMergedCell(int ACol, int ARow) const;
  bool IsCoveredCell(int ACol, int ARow) const;
  bool IsHorzMerged(int ACol, int ARow) const;
  bool IsVertMerged(int ACol, int ARow) const;
  // The cell's rectangle from the sizes before it; valid out of view too.
  TRect GetCellRect(int ACol, int ARow) const;
  TRect GetMergedCellRect(int ACol, int ARow) const;
  // Width and height in pixels of the cell's area, or of the cell alone.
  TPoint GetMergedCellSize(int ACol, int ARow) const;
  // Asks for the cell's area to be painted again (the layer paints the
  // whole grid).
  virtual void RepaintCell(TGridCell At);
  // True when the two rows have vertically merged cells and every such column
  // merges them into one area.
  bool RowsShareMergedCells(int Row1, int Row2) const;
  // Makes the base cell of the current cell's area current.
  void MoveToBaseCell();

  // ---- hooks
  virtual bool IsFixedCell(TGridCell At);
  virtual int GetNodeIndent(int ARow);
  virtual bool HasNodes();
  virtual void DrawCellText(TCanvas* ACanvas, TGridCell At, TRect ARect, TGridDrawState AState);
  virtual void LastRowChanged();
  virtual void GetDisplText(TGridCell At, std::string& Value);
  virtual void GetDisplWideText(TGridCell At, std::u16string& Value);
  virtual void GetCellDefaults(TGridCell At, TCellGradientDirection& Direction, bool& AWordWrap,
                               TVAlignment& AVAlignment, TAlignment& AAlignment, TColor& AColorTo, TFont* AFont,
                               TBrush* ABrush);
  virtual void GetCellFormat(TGridCell At, TCellGradientDirection& Direction, bool& Flag1, bool& Flag2, bool& Flag3,
                             TFont* AFont, TBrush* ABrush, TColor& AColorTo, bool Pass1, bool Pass2, bool Pass3,
                             TGridDrawState& AState);
  virtual int DisplColIndex(int ACol);

  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

protected:
  void Paint() override;
  void DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) override;
  bool SelectCell(TGridCell At) override;
  void TopLeftChanged() override;
  // Frees the records of the rows and columns that a smaller count drops.
  void SizeChanged(int OldColCount, int OldRowCount) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TCellProperties* RecordOf(int ACol, int ARow) const;
  // The number is kept with the cell that holds the text (a merged area's base cell).
  void StoreCellNumber(TGridCell At, TShownNumber Value, const std::string& Text) override;

  // Counts the paints (a merged area's base cell paints once a pass); whether the
  // last row floats as a footer; the rows from the top whose text the display-text
  // hooks may change.
  int FPaintPass = 1;
  bool FFloatingFooterRow = false;
  int FDisplRowCount = 0;

private:
  int FBaseGridLineWidth = 1;
  TColor FGridLineColor = 0xC0C0C0;
  TPlusGridUndoRedo* FUndoRedo = nullptr;
  bool FWordWrap = true;
  bool FActiveRowShow = false;
  TColor FActiveRowColor = clInfoBk;
};

// ---------------------------------------------------------------------------
// Undo recorder: the cell changes the grid reports, oldest first.

// One recorded change: the cell and its text before and after.
class TUndoRedoItem : public TCollectionItem {
  ZV_CLASS(TUndoRedoItem)
public:
  explicit TUndoRedoItem(TCollection* Collection) : TCollectionItem(Collection) {}
  int Row() const { return FRow; }
  void SetRow(int v) { FRow = v; }
  int Col() const { return FCol; }
  void SetCol(int v) { FCol = v; }
  const std::string& Value() const { return FValue; }
  void SetValue(const std::string& v) { FValue = v; }
  const std::string& OrigValue() const { return FOrigValue; }
  void SetOrigValue(const std::string& v) { FOrigValue = v; }

private:
  int FRow = 0, FCol = 0;
  std::string FValue, FOrigValue;
};

// The recorded changes, oldest first.
class TUndoRedoCollection : public TCollection {
  ZV_CLASS(TUndoRedoCollection)
public:
  TUndoRedoCollection() : TCollection(&TUndoRedoItem::StaticClass()) {}
  TUndoRedoItem* Item(int Index) const { return static_cast<TUndoRedoItem*>(Items(Index)); }
};

// Records the cell changes of the grid it is given (borrowed; forgotten when
// the grid is freed).
class TPlusGridUndoRedo : public TComponent {
  ZV_CLASS(TPlusGridUndoRedo)
public:
  explicit TPlusGridUndoRedo(TComponent* AOwner);
  ~TPlusGridUndoRedo() override;
  TUndoRedoCollection* Items() const { return FItems.get(); }
  // The number of recorded changes.
  int Level() const { return FLevel; }
  TBaseGrid* Grid() const { return FGrid; }
  void SetGrid(TBaseGrid* v);
  // The most changes kept; 0 keeps all.
  int MaxLevel() const { return FMaxLevel; }
  void SetMaxLevel(int v) { FMaxLevel = v; }
  virtual void AddChange(TGridCell At, const std::string& OrigValue, const std::string& Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::unique_ptr<TUndoRedoCollection> FItems;
  int FLevel = 0;
  TBaseGrid* FGrid = nullptr;
  int FMaxLevel = 0;
};
