// TPlusStringGrid: the string grid the program's windows place on their
// forms. It adds to TBaseGrid typed cell access (integers, floats, dates),
// the settings objects, header lists, disjunct row and column selections,
// row-modified marks, merging of equal cells in columns, hidden rows with
// their display and real indexes, and the row filter.
//
// Display and real indexes: a hidden row leaves the layer's grid (RowCount
// shrinks) and is kept in the hidden-row collection with its texts, records
// and height. A display index is where a row shows; a real index is its place
// when nothing is hidden. Column flags exist for the same model; nothing hides
// a column yet, so the column mappings return their argument.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/cellat.h"
#include "grid/gridsettings.h"
#include "grid/plusgrid_celllinks.h"
#include "grid/plusgrid_clipboard.h"
#include "grid/plusgrid_dragdrop.h"
#include "grid/plusgrid_editing.h"
#include "grid/plusgrid_events.h"
#include "grid/plusgrid_hints.h"
#include "grid/plusgrid_keys.h"
#include "grid/plusgrid_nodes.h"
#include "grid/plusgrid_pointer.h"
#include "grid/plusgrid_validation.h"
#include "grid/support/base_grid.h"
#include "grid/support/cell_checker.h"
#include "grid/support/grid_objects.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/hint_info.h"
#include "grid/support/html_picture.h"
#include "grid/support/progress_bar.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/hintwindows.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/imglist.h"
#include "platform/ui/exchange/dragdrop.h"

// Raised by the grid for a call its state or arguments refuse.
ZV_DECLARE_EXCEPTION(EPlusGridError, Exception)

// The message an edit's end is reported with, registered once.
unsigned GridEditDoneMessage();
// The clipboard format of the grid's cell stream.
unsigned PlusGridCellsFormat();

class TCustomForm;
// The parts of the grid declared apart: plusgrid_footer.h, plusgrid_find.h,
// plusgrid_links.h, plusgrid_hints.h and plusgrid_hidden.h.
class TFooterPanel;
class TSearchPanel;
class THTMLHintWindow;
class TGridItem;
class TFilter;
// The parts the grid holds, each in its header.
class TGridPanning;
class TGridGraphics;
class TGridGraphicsKey;
class TGridSearch;
class TGridFiles;
class TGridFilesKey;
class TGridSorting;
class TGridSortingKey;
class TGridFilter;
class TGridScrolling;
class TGridScrollingKey;

// How the grid looks and scrolls (Look, ScrollHints, IntelliPan); the bar
// styles are in plusgrid_scrolling.h.
enum TGridLook : int { glStandard, glSoft, glClassic, glQRB, glXP, glListView };
enum TScrollHintType : int { shNone, shVertical, shHorizontal, shBoth };
enum TIntelliPan : int { ipVertical, ipHorizontal, ipBoth, ipNone };

// The grid (see the top of this file). Cells are (column, row), 0-based and
// counting the fixed ones; sizes and positions are pixels. Parts of it are
// classes of their own, each in its header, which reach the grid through its
// public surface. The grid holds some as members, made with its own pass
// (gridowner.h) and reached by an accessor; this header names them by a
// declaration alone, so that an edit of one rebuilds only the files that
// include its header: TGridPanning (plusgrid_panning.h, Panning()),
// TGridGraphics (plusgrid_graphics.h, Graphics()), TGridSearch
// (plusgrid_search.h, Search()), TGridFiles (plusgrid_files.h, Files()),
// TGridSorting (plusgrid_sort.h, Sorting()), TGridFilter (plusgrid_filter.h,
// Filtering()) and TGridScrolling (plusgrid_scrolling.h, Scrolling()). The
// others are still its bases: TGridDragDrop (plusgrid_dragdrop.h), TGridLinks
// (plusgrid_celllinks.h), TGridHints (plusgrid_hints.h), TGridClipboard
// (plusgrid_clipboard.h), TGridNodes (plusgrid_nodes.h), TGridKeys
// (plusgrid_keys.h), TGridEditing (plusgrid_editing.h), TGridValidation
// (plusgrid_validation.h), TGridPointer (plusgrid_pointer.h) and its base
// TGridMouse (plusgrid_mouse.h); its events are TGridEvents
// (plusgrid_events.h).
class TPlusStringGrid : public TBaseGrid,
                        public TGridEvents,
                        public TGridNodes,
                        public TGridDragDrop,
                        public TGridLinks,
                        public TGridHints,
                        public TGridClipboard,
                        public TGridKeys,
                        public TGridEditing,
                        public TGridValidation,
                        public TGridPointer {
  ZV_CLASS(TPlusStringGrid)
  // The parts the grid holds, declared first: made before the rest of the
  // grid and gone after it.
  std::unique_ptr<TGridPanning> FPanning;
  std::unique_ptr<TGridGraphics> FGraphics;
  std::unique_ptr<TGridSearch> FSearch;
  std::unique_ptr<TGridFiles> FFiles;
  std::unique_ptr<TGridSorting> FSorting;
  std::unique_ptr<TGridFilter> FFiltering;
  std::unique_ptr<TGridScrolling> FScrolling;

public:
  explicit TPlusStringGrid(TComponent* AOwner);
  ~TPlusStringGrid() override;

  // ---- the parts
  // Panning with the middle button.
  TGridPanning& Panning() const;
  // A cell graphic's room, place and drawing.
  TGridGraphics& Graphics() const;
  // Finding text in the cells and highlighting it.
  TGridSearch& Search() const;
  // Delimited text, workbooks and the text stream.
  TGridFiles& Files() const;
  // Sorting rows by their cells, and the sort settings.
  TGridSorting& Sorting() const;
  // The row filter: hiding the rows that fail its conditions.
  TGridFilter& Filtering() const;
  // Scroll bar styles, thumb hints and scrolling while something is dragged.
  TGridScrolling& Scrolling() const;

  void Assign(TPersistent* Source) override;
  void Loaded() override;
  void Invalidate() override;
  // Swallows the next Invalidate.
  void SuppressNextInvalidate() { FSuppressInvalidate = true; }

  // ---- version
  virtual int GetVersionNr() const { return 0x03050101; }
  // The version number's four bytes, then the release date.
  virtual std::string GetVersionString() const;
  // The version number alone, as four decimal parts.
  std::string Version() const;
  void SetVersion(const std::string&) {}

  // ---- shape; these hide the layer's setters so that the derived state follows
  int ColCount() const { return TCustomGrid::ColCount(); }
  void SetColCount(int v);
  int RowCount() const { return TCustomGrid::RowCount(); }
  void SetRowCount(int v);
  int GetRowCount() const { return RowCount(); }
  // 1 when the stored value is 0 and FixedRowAlways (FixedColAlways) is on.
  int FixedRows() const;
  void SetFixedRows(int v);
  int FixedCols() const;
  void SetFixedCols(int v);
  int FixedColWidth() const { return ColWidths(0); }
  void SetFixedColWidth(int v);
  int FixedRowHeight() const { return FFixedRowHeight; }
  void SetFixedRowHeight(int v);
  int DefaultRowHeight() const { return TCustomGrid::DefaultRowHeight(); }
  int GetDefaultRowHeight() const { return DefaultRowHeight(); }
  void SetDefaultRowHeight(int v);
  int FixedRightCols() const { return FFixedRightCols; }
  void SetFixedRightCols(int v);
  int FixedFooters() const { return FFixedFooters; }
  void SetFixedFooters(int v);
  bool FixedRowAlways() const { return FFixedRowAlways; }
  void SetFixedRowAlways(bool v) { FFixedRowAlways = v; }
  bool FixedColAlways() const { return FFixedColAlways; }
  void SetFixedColAlways(bool v) { FFixedColAlways = v; }
  int AlwaysFixedRows() const { return FAlwaysFixedRows; }
  int AlwaysFixedCols() const { return FAlwaysFixedCols; }
  int MaxRowCountSet() const { return FMaxRowCountSet; }
  int MaxColCountSet() const { return FMaxColCountSet; }
  TScrollStyle ScrollBars() const { return FGridScrollBars; }
  void SetScrollBars(TScrollStyle v);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // ---- owned settings
  TMouseActions* MouseActions() const { return FMouseActions.get(); }
  void SetMouseActions(TMouseActions* v) { FMouseActions->Assign(v); }
  TNavigation* Navigation() const { return FNavigation.get(); }
  void SetNavigation(TNavigation* v) { FNavigation->Assign(v); }
  TColumnSize* ColumnSize() const { return FColumnSize.get(); }
  void SetColumnSize(TColumnSize* v);
  TCellNode* CellNode() const { return FCellNode.get(); }
  void SetCellNode(TCellNode* v) { FCellNode->Assign(v); }
  TSizeWhileTyping* SizeWhileTyping() const { return FSizeWhileTyping.get(); }
  void SetSizeWhileTyping(TSizeWhileTyping* v);
  THTMLSettings* HTMLSettings() const { return FHTMLSettings.get(); }
  void SetHTMLSettings(THTMLSettings* v) { FHTMLSettings->Assign(v); }
  TPrintSettings* PrintSettings() const { return FPrintSettings.get(); }
  void SetPrintSettings(TPrintSettings* v) {
    if (v) FPrintSettings->Assign(v);
  }
  TBands* Bands() const { return FBands.get(); }
  void SetBands(TBands* v) {
    if (v) FBands->Assign(v);
  }
  TControlLook* ControlLook() const { return FControlLook.get(); }
  void SetControlLook(TControlLook* v) {
    if (v) FControlLook->Assign(v);
  }
  TShowModified* ShowModified() const { return FShowModified.get(); }
  void SetShowModified(TShowModified* v) {
    if (v) FShowModified->Assign(v);
  }
  TGridProgressAppearance* ProgressAppearance() const { return FProgressAppearance.get(); }
  void SetProgressAppearance(TGridProgressAppearance* v) { FProgressAppearance->Assign(v); }
  TFont* FixedFont() const { return FFixedFont.get(); }
  void SetFixedFont(TFont* v) {
    if (v) FFixedFont->Assign(v);
  }
  TFont* ActiveCellFont() const { return FActiveCellFont.get(); }
  void SetActiveCellFont(TFont* v) {
    if (v) FActiveCellFont->Assign(v);
  }
  TStringList* ColumnHeaders() const { return FColumnHeaders.get(); }
  void SetColumnHeaders(TStringList* v);
  TStringList* RowHeaders() const { return FRowHeaders.get(); }
  void SetRowHeaders(TStringList* v);
  TStringList* LookupItems() const { return FLookupItems.get(); }
  void SetLookupItems(TStringList* v) {
    if (v) FLookupItems->Assign(*v);
  }
  TIntList* MergedColumns() const { return FMergedColumns.get(); }
  TBitmap* RowIndicator() const { return FRowIndicator.get(); }
  // Copies the bitmap.
  void SetRowIndicator(TBitmap* v);
  // The controls placed over cells, each at a display column and a real
  // row: a control stays with its row while rows hide, show, come and go.
  TControlList* ControlList() const { return FControlList.get(); }
  // The row and column move markers, directions 0 to 3; nil in the designer.
  TArrowWindow* ArrowWindow(int Direction) const {
    return Direction >= 0 && Direction < 4 ? FArrows[Direction] : nullptr;
  }
  TPlusHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(TPlusHintInfo* v) {
    if (v) FOfficeHint->Assign(v);
  }
  TPictureContainer* PictureContainer() const { return FPictureContainer; }
  // Borrowed, as the image list is; the grid forgets either when it is freed.
  void SetPictureContainer(TPictureContainer* v);
  TCustomImageList* GridImages() const { return FGridImages; }
  void SetGridImages(TCustomImageList* v);
  THTMLPictureCache* PictureCache() const { return FPictureCache.get(); }

  // ---- plain settings
#define ZV_GRIDPROP(Type, Name) \
  Type Name() const { return F##Name; } \
  void Set##Name(Type v) { F##Name = v; }
#define ZV_GRIDPROP_PAINT(Type, Name) \
  Type Name() const { return F##Name; } \
  void Set##Name(Type v) { \
    if (F##Name == v) return; \
    F##Name = v; \
    Invalidate(); \
  }
  ZV_GRIDPROP(bool, FixedAsButtons)
  ZV_GRIDPROP(bool, Multilinecells)
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool v);
  ZV_GRIDPROP(bool, SizeWithForm)
  ZV_GRIDPROP(bool, EnhRowColMove)
  TGridLook Look() const { return FLook; }
  void SetLook(TGridLook v);
  ZV_GRIDPROP_PAINT(TColor, SelectionColor)
  ZV_GRIDPROP_PAINT(TColor, SelectionColorTo)
  ZV_GRIDPROP_PAINT(TColor, SelectionTextColor)
  ZV_GRIDPROP_PAINT(bool, SelectionRectangle)
  ZV_GRIDPROP_PAINT(bool, SelectionResizer)
  ZV_GRIDPROP(bool, SelectionRTFKeep)
  ZV_GRIDPROP_PAINT(bool, ShowSelection)
  ZV_GRIDPROP(bool, HideFocusRect)
  ZV_GRIDPROP_PAINT(bool, ActiveCellShow)
  ZV_GRIDPROP_PAINT(TColor, ActiveCellColor)
  ZV_GRIDPROP_PAINT(TColor, ActiveCellColorTo)
  ZV_GRIDPROP(bool, Hovering)
  ZV_GRIDPROP(std::string, FloatFormat)
  ZV_GRIDPROP(bool, AutoNumAlign)
  ZV_GRIDPROP(bool, EnhTextSize)
  ZV_GRIDPROP(bool, EnableHTML)
  ZV_GRIDPROP(bool, EnableBlink)
  ZV_GRIDPROP(bool, HTMLHint)
  TColor URLColor() const { return FURLColor; }
  void SetURLColor(TColor v);
  ZV_GRIDPROP_PAINT(bool, URLShow)
  bool URLFull() const { return FURLFull; }
  void SetURLFull(bool v);
  ZV_GRIDPROP(bool, URLEdit)
  ZV_GRIDPROP(bool, AnchorHint)
  ZV_GRIDPROP(TEditorType, DefaultEditor)
  ZV_GRIDPROP(bool, EditWithTags)
  int MaxEditLength() const { return FMaxEditLength; }
  // Also the limit of the in-place editor, when there is one.
  void SetMaxEditLength(int v);
  ZV_GRIDPROP(bool, Lookup)
  ZV_GRIDPROP(bool, LookupCaseSensitive)
  ZV_GRIDPROP(bool, LookupHistory)
  ZV_GRIDPROP(bool, OemConvert)
  ZV_GRIDPROP(bool, ExcelStyleDecimalSeparator)
  TColor ScrollColor() const { return FScrollColor; }
  void SetScrollColor(TColor v);
  int ScrollWidth() const { return FScrollWidth; }
  void SetScrollWidth(int v);
  ZV_GRIDPROP(bool, ScrollSynch)
  ZV_GRIDPROP(TScrollHintType, ScrollHints)
  ZV_GRIDPROP(bool, EnableWheel)
  ZV_GRIDPROP(TIntelliPan, IntelliPan)
  ZV_GRIDPROP(bool, IntelliZoom)
  ZV_GRIDPROP(TColor, HintColor)
  ZV_GRIDPROP(bool, HintShowCells)
  ZV_GRIDPROP(bool, HintShowLargeText)
  ZV_GRIDPROP(bool, HintShowSizing)
  ZV_GRIDPROP_PAINT(TVAlignment, VAlignment)
  ZV_GRIDPROP(char, PasswordChar)
  ZV_GRIDPROP(bool, IncludeFixedCells)
  bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
  void SetAutoThemeAdapt(bool v);
#undef ZV_GRIDPROP
#undef ZV_GRIDPROP_PAINT
  bool Flat() const { return FFlat; }
  void SetFlat(bool v);
  bool GridWordWrap() const { return WordWrap(); }
  void SetGridWordWrap(bool v);

  // ---- typed access
  void SetCellInt(TCellAt At, int Value);
  // 0 for an empty cell or "-"; a text that is no whole number raises
  // EPlusGridError.
  int GetCellInt(TCellAt At);
  // Written with FloatFormat.
  void SetCellFloat(TCellAt At, double Value);
  // The number in the cell's text, "." the decimal point whatever the locale;
  // 0 for an empty cell, EPlusGridError for a text that is no number.
  double GetCellFloat(TCellAt At);
  // The same by real row, hidden rows included.
  double GetCellFloatAll(TRealCellAt At);
  void SetCellDate(TCellAt At, TDateTime Value);
  // The cell's text as UTF-16, for cells that hold wide text in the grid's own
  // encoding of it.
  std::u16string GetWideCell(TCellAt At);
  void SetWideCell(TCellAt At, const std::u16string& Value);
  bool IsWideTextCell(TCellAt At);

  // ---- current cell
  TCellAt CurrentCell() const { return CellOfGrid(Col(), Row()); }
  int GetCurrentRow() const { return Row(); }
  void SetCurrentRow(int ARow);
  int GetRealCol() { return RealColIndex(Col()); }
  TGridRect GetSelection() const { return Selection(); }
  void SetSelection(const TGridRect& R);

  // ---- ranges the clipboard, file and stream operations cover
  int GetFirstCol() const;
  int GetFirstRow() const;
  int GetLastCol() const;
  int GetLastRow() const;
  int GetColCountCovered() const;
  int GetRowCountCovered() const;

  // ---- disjunct selections (real rows)
  bool GetRowSelect(int ARealRow);
  void SetRowSelect(int ARealRow, bool Value);
  bool GetColSelect(int ACol);
  void SetColSelect(int ACol, bool Value);
  void ClearRowSelect();
  void ClearColSelect();
  void SelectToRowSelect(bool All);
  void SelectToColSelect(bool All);
  int RowSelectCount();
  const std::vector<int>& SelectedRows() const { return FSelectedRows; }
  bool GetRowModified(int ARow) const;
  void SetRowModified(int ARow, bool Value);

  // ---- repainting and mouse points
  void RepaintRect(const TGridRect& R);
  void RepaintRow(int ARow);
  void RepaintCol(int ACol);
  // Repaints the header cells (last fixed row and column) of two positions.
  void RepaintCellHeaders(TCellAt A, TCellAt B);
  // The cell under a point in screen pixels; -1, -1 off the cells.
  void CellFromScreen(TPoint APoint, int& ACol, int& ARow);
  // X, Y client pixels: within 3 pixels of a row edge in the fixed column (row
  // sizing on) or of a column edge in the fixed row (column sizing on).
  bool IsSizingEdge(int X, int Y);

  // ---- hidden rows and columns; index mappings
  int RealColIndex(int ADisplCol);
  int DisplColIndex(int ARealCol) override;
  // The real row of a row where it shows, and where a real row shows (a
  // hidden one: the row it would come back as).
  TRealRow RealRowIndex(TGridRow ADisplRow) const;
  TGridRow DisplRowIndex(TRealRow ARealRow) const;
  bool IsHiddenRow(int ARealRow) const;
  int NumHiddenRows() const { return FHiddenRows->Count(); }
  bool IsHiddenColumn(int ARealCol) const;
  int GetHiddenColCount() const { return FNumHiddenColumns; }
  int NumHiddenColumns() const { return FNumHiddenColumns; }
  int GetAllColCount() const { return ColCount() + FNumHiddenColumns; }
  // The shown text of a cell by real row, hidden rows included.
  std::string GetAllCellText(TRealCellAt At);
  // The hidden rows (TGridItem), owned by the grid.
  TCollection* HiddenRowList() const { return FHiddenRows.get(); }
  void HideRow(TRealRow ARealRow) { HideRows(ARealRow.Index(), ARealRow.Index()); }
  // Real rows FromRow to ToRow, inclusive; rows already hidden stay so.
  void HideRows(int FromRow, int ToRow);
  void HideRowList(const std::vector<int>& Rows);
  void UnHideRow(TRealRow ARealRow) { UnHideRows(ARealRow.Index(), ARealRow.Index()); }
  void UnHideRows(int FromRow, int ToRow);
  void UnHideRowsAll();

  // ---- the filter is the part TGridFilter (Filtering)

  // ---- redraw lock
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // ---- hooks
  // Recalculates the floating footer's calculated cells of ACol (-1: of all
  // columns).
  virtual void CalcFooter(int ACol);
  virtual void UpdateFooter(int ACol) { CalcFooter(ACol); }
  virtual void AllCellsChanged() { CalcFooter(-1); }
  virtual void CellChanged(TCellAt At);
  virtual void CellsChanged(const TRect& R);
  // L is borrowed, added once; remove it before it dies.
  void AddChangeListener(TGridChangeListener* L);
  void RemoveChangeListener(TGridChangeListener* L);
  virtual std::string GetFormulaDisplayText(TCellAt At) { return GetCellText(At.Col.Index(), At.Row.Index()); }
  virtual std::string SaveCellText(TCellAt At);
  virtual void LoadCellText(TCellAt At, std::string Value);
  virtual void DoGetCellColor(TCellAt At, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
  // The colours and font of a printed cell: fires OnGetCellPrintColor.
  virtual void GetCellPrintColor(TCellAt At, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
  virtual bool GetCellFixed(TCellAt At);
  bool IsFixedCell(TGridCell At) override;
  // The can-edit hook: false for a read-only cell, else OnCanEditCell's
  // answer starting from Initial.
  virtual bool DoCanEditCell(TCellAt At, bool Initial = true);
  virtual bool CanEditCell(TCellAt At, bool Initial = true);
  virtual TEditorType GetCellEditor(TCellAt At);
  virtual bool GetCellPassword(TCellAt At);
  bool IsPasswordCell(TCellAt At) { return GetCellPassword(At); }
  virtual bool GetCellWordWrap(TCellAt At);
  virtual bool HasComboBox(TCellAt At);
  virtual std::string GetCheckTrue(TCellAt At);
  virtual std::string GetCheckFalse(TCellAt At);
  virtual bool HasCellButton(TCellAt) { return false; }
  virtual void AppendRow() { SetRowCount(RowCount() + 1); }
  virtual void NotifyProgress(int Kind, int Position) {
    (void)Kind;
    (void)Position;
  }
  virtual void ColumnHeadersChanged() {}
  int GetNodeIndent(int ARow) override;
  bool HasNodes() override { return NodeCount() > 0; }
  void LastRowChanged() override {}

  // Visual styles are drawn (the Windows XP flag).
  bool IsThemed() const { return FXPFlag; }
  // The default row height when the grid was read from its form.
  int OrgDefaultRowHeight() const { return FOrgDefaultRowHeight; }
  bool WasLoaded() const { return FWasLoaded; }
  const std::string& CheckTrue() const { return FCheckTrue; }
  const std::string& CheckFalse() const { return FCheckFalse; }
  TPoint CellTextOffset() const { return FCellTextOffset; }

  // ---- painting
  // Resolves brush, end colour, font, alignments and word wrap of a cell;
  // ACol is a display column (a real one unless ConvertColumn).
  virtual void GetCellFormat(TCellAt At, TGridDrawState& AState, bool Printing, bool ApplySelection, bool ConvertColumn,
                             TBrush* ABrush, TColor& AColorTo, TFont* AFont, TAlignment& HAlign, TVAlignment& VAlign,
                             bool& AWordWrap, TCellGradientDirection& GradientDirection);
  void GetCellFormat(TGridCell At, TCellGradientDirection& Direction, bool& Flag1, bool& Flag2, bool& Flag3,
                     TFont* AFont, TBrush* ABrush, TColor& AColorTo, bool Pass1, bool Pass2, bool Pass3,
                     TGridDrawState& AState) override;
  void DrawCellText(TCanvas* ACanvas, TGridCell At, TRect ARect, TGridDrawState AState) override;
  // A new cell record starts from the cell's resolved format; under bands
  // it keeps no colour of its own so the bands still show.
  void GetCellDefaults(TGridCell At, TCellGradientDirection& Direction, bool& AWordWrap, TVAlignment& AVAlignment,
                       TAlignment& AAlignment, TColor& AColorTo, TFont* AFont, TBrush* ABrush) override;
  virtual void GetCellAlignment(TCellAt At, TAlignment& HAlign, TVAlignment& VAlign);
  // A number cell's text in the format OnGetFloatFormat gives it; other texts,
  // and numbers the format cannot take, as stored.
  virtual std::string GetFormattedCellText(TCellAt At);
  virtual void DoGetAlignment(TCellAt At, TAlignment& HAlign, TVAlignment& VAlign);
  // Width and height a cell's text needs (real column), with or without wrapping.
  TPoint GetCellTextSize(TCellAt At, bool Wrap);
  // Column 0 under HotmailRowSelect reports the shared row check box.
  // The graphic is owned by the cell's record (the shared row check box by the
  // grid); nullptr without one.
  virtual TCellGraphic* GetCellGraphic(TCellAt At);
  virtual TCellType GetCellType(TCellAt At);
  // Replaces any graphic of the cell with a new ctNone one.
  // The new graphic is owned by the cell's record.
  TCellGraphic* CreateCellGraphic(TCellAt At);
  // False when the cell has no stored graphic.
  bool RemoveCellGraphic(TCellAt At);
  bool RemoveCellGraphicOfType(TCellAt At, TCellType AType);
  // With Data the box shows whether the cell's text is CheckTrue, else State.
  void AddCellCheckBox(TCellAt At, bool State, bool Data);
  // False, State untouched, for a cell without a check box.
  bool GetCellCheckState(TCellAt At, bool& State);
  bool SetCellCheckState(TCellAt At, bool State);
  virtual bool ToggleCheck(TCellAt At, bool CheckAllowed);
  void CheckAll(int ACol);
  void UnCheckAll(int ACol);
  bool HasCheckBox(TCellAt At);
  // X, Y client pixels; without PreciseCheckBoxCheck the whole cell counts.
  bool IsInCheckBox(TCellAt At, int X, int Y);
  void ToggleRadio(TCellAt At, bool CheckAllowed);
  // True for a radio cell; Idx is its chosen option, 0-based, -1 when the cell's
  // text chooses.
  bool GetRadioIdx(TCellAt At, int& Idx);
  // The options of a radio cell, owned by its graphic; nullptr for another cell.
  TStrings* GetRadioStrings(TCellAt At);
  bool IsRadio(TCellAt At);
  bool HasCellControl(TCellAt At);
  bool IsButtonCell(TCellAt At);
  // ACol is a display column.
  void GetButtonRect(TCellAt At, TRect& R);
  void SetButtonDown(TCellAt At, bool Down);
  // False when the cell has no comment.
  bool GetCellComment(TCellAt At, std::string& Comment);
  // The characters of the cell's text marked as wrong; both 0 without a mark.
  void GetCellErrorRange(TCellAt At, int& ErrFrom, int& ErrLen);
  // Left and top of a text drawn at Angle degrees inside R.
  void CalcRotatedTextOrigin(TRect& R, int Angle, const std::string& Text, TAlignment HAlign, TVAlignment VAlign);
  // False for a cell whose text is not rotated; AAngle in degrees.
  bool GetRotated(TCellAt At, int& AAngle);
  // Kinds of graphic that take the whole cell and show no text.
  virtual bool GraphicHidesText(const TCellGraphic* G) const;
  // Text width + 2 and "hg" height of the last text drawn, for a graphic after it.
  int LastTextWidth() const { return FLastTextWidth; }
  int LastTextHeight() const { return FLastTextHeight; }
  // XOR guide lines while a column or row is sized: drawing twice removes them.
  void DrawColSizingLine(int X);
  void DrawRowSizingLine(int Y);
  // A check box in R in the ControlLook style.
  void DrawCellCheckBox(TCanvas* ACanvas, const TRect& R, bool Checked, bool Enabled);
  // The sort direction mark of a header cell, centred near (X, Y); with
  // SortSettings.IndexShow the column's place in the sort index list.
  void DrawSortIndicator(int ACol, int Y, int X) { DrawSortIndicator(Canvas(), ACol, Y, X); }
  void DrawSortIndicator(TCanvas* ACanvas, int ACol, int Y, int X);
  // The push button of a ctButton / ctBitButton cell at R inside the cell's rectangle.
  void DrawCellButton(TCanvas* ACanvas, const TRect& ACellRect, TRect R, TCellGraphic* G, TCellAt At);
  // The options of a radio cell, side by side or one under the other; option
  // i (1-based) is on when i = SelectedIndex + 1, or, with SelectedIndex -1,
  // when its text is the cell's text.
  void DrawRadioGroup(TCanvas* ACanvas, TRect R, int ARow, int ACol, bool Selected, TStrings* AOptions, bool Disabled,
                      bool Horizontal, int SelectedIndex, int Count);
  // Colour schemes: 0 plain, 1..3 the system's visual-style schemes; styles 0..9.
  void ApplyThemeScheme(int Scheme);
  // The scheme of the active visual style: 1 "NormalColor", 2 "HomeStead", 3 "Metallic", else 0.
  int GetThemeScheme();
  void AdaptToTheme() { ApplyThemeScheme(GetThemeScheme()); }
  void ApplyStyleScheme(int Style);
  // The thin frame over the window's sunken edge, for the gradient and soft
  // looks of a framed grid that is not Flat.
  void PaintFlatBorder();
  // Gradient of fixed cells in the looks that draw one.
  TColor FixedGradientStart() const { return FFixedGradientStart; }
  void SetFixedGradientStart(TColor v) { FFixedGradientStart = v; }
  TColor FixedGradientEnd() const { return FFixedGradientEnd; }
  void SetFixedGradientEnd(TColor v) { FFixedGradientEnd = v; }
  bool DisjunctReplace() const { return FDisjunctReplace; }
  void SetDisjunctReplace(bool v) { FDisjunctReplace = v; }
  // Disjointly selected cells, each the row in the high and the column in the low 16 bits.
  std::vector<uint32_t>& SelectedCells() { return FSelectedCells; }
  bool IsCellDisjunctSelected(TCellAt At) const;

  // ---- sorting is the part TGridSorting; its steps inside the grid:
  // The disjunct select marks of two real rows, and the modified marks of two
  // display rows, trade places with their rows.
  void SwapRowSelectFlags(TGridSortingKey, int ARealRow1, int ARealRow2);
  void SwapRowModified(TGridSortingKey, int ARow1, int ARow2);
  // The next row change is reported whatever row was reported last.
  void ForgetReportedRow(TGridSortingKey);
  // The texts of two cells trade places with their marks.
  void ExchangeCellTexts(TGridSortingKey, TCellAt A, TCellAt B);
  // The sort style hook, asked for each column compared: fires OnGetFormat.
  virtual void GetCellFormatType(int ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix);

  // ---- row nodes and grouping are the part TGridNodes

  // ---- cells of hidden rows, controls in cells (plusgrid_hidden.cpp)
  // The cells of a hidden real row, owned by the grid; nullptr when it shows.
  TStringList* GetHiddenRowCells(int ARealRow);
  // The control placed in the cell (borrowed, the cell does not own it);
  // nullptr without one.
  TControl* GetCellControl(TCellAt At);

  // ---- row and cell colours (plusgrid_group.cpp)
  // clNone frees the records of the row's cells.
  void SetRowColor(int ARow, TColor AColor);
  void SetRowColorTo(int ARow, TColor AColor);
  void SetRowFontColor(int ARow, TColor AColor);
  void SetCellColor(TCellAt At, TColor AColor);
  void SetCellColorTo(TCellAt At, TColor AColor);
  void SetCellFontColor(TCellAt At, TColor AColor);
  TColor GetCellColor(TCellAt At);
  bool IsCellReadOnly(TCellAt At);

  // ---- files, the text stream and column figures (plusgrid_files.cpp)
  // Loads and saves cover the fixed cells too (the same setting as IncludeFixedCells).
  bool FixedCellsInFiles() const { return FIncludeFixedCells; }
  void SetFixedCellsInFiles(bool v) { FIncludeFixedCells = v; }
  // The files themselves are the part TGridFiles; its two steps inside the grid:
  void ReserveRowCells(TGridFilesKey, int ARow, int Count);
  // The row count a load set, kept as MaxRowCountSet.
  void NoteRowCountSet(TGridFilesKey);
  // Over rows FromRow to ToRow, inclusive, skipping cells that hold no number;
  // 0 when none does. Past the last display row the range counts real rows,
  // hidden ones included.
  double ColumnSum(int ACol, int FromRow, int ToRow);
  // The sum over ToRow - FromRow + 1, cells that hold no number counted too.
  double ColumnAvg(int ACol, int FromRow, int ToRow);
  double ColumnMin(int ACol, int FromRow, int ToRow);
  double ColumnMax(int ACol, int FromRow, int ToRow);
  // ---- rows and columns: inserted, removed and cleared with their records,
  // graphics, heights, widths and row marks. Rows are display rows.
  virtual void RemoveRows(int ARow, int ACount);
  // Takes the rows out; their records stay with the caller, heights stay put.
  virtual void RemoveRowsUnreleased(int ARow, int ACount);
  // Frees the rows' records and moves the rows below up (texts, records, heights).
  virtual void RemoveRowsShifted(int ARow, int ACount);
  virtual void InsertRows(int ARow, int ACount, bool AdjustControls = true);
  virtual void RemoveCols(int ACol, int ACount);
  virtual void InsertCols(int ACol, int ACount);
  // Display columns; frees the records (and graphics) of the cells.
  virtual void ClearRect(TCellAt From, TCellAt To);
  void ClearRows(int ARow, int ACount);
  void ClearCols(int ACol, int ACount);
  void ClearAll();
  void AddRow();
  void RemoveSelectedRows();
  void ClearSelection();
  // The redraw lock under its other names.
  void LockRedraw() { BeginUpdate(); }
  // At the last unlock the whole grid is repainted, its flat border too.
  void UnlockRedraw();
  // The selection is parked off the grid while no row is left to select.
  void HideSelection();
  void RestoreSelection();
  bool SelectionHidden() const { return FSelectionHidden; }
  // The column order the column moves keep; filled with 0..ColCount-1 when empty.
  void InitColumnOrder();
  TIntList* ColumnOrder() const { return FColumnOrder.get(); }
  // While set, ClearRect only detaches records (the sort's scratch rows).
  void SetClearDetachesOnly(bool v) { FClearDetachesOnly = v; }

  // ---- event hooks
  virtual void SelectionChanged(int ALeft, int ATop, int ARight, int ABottom);
  virtual void AutoInsertRow(int ARow);
  virtual void AutoDeleteRow(int ARow);
  // Progress of a paste: 0 at the start, 1 or 3 with the row, 2 at the end.
  virtual void NotifyPasteProgress(int Stage, int ARow) {
    (void)Stage;
    (void)ARow;
  }
  // Told by the in-place editor of its text after each key and on leaving.
  virtual void EditorTextChanged(const std::string& Text, int CaretPos, bool Flag) {
    (void)Text;
    (void)CaretPos;
    (void)Flag;
  }
  // The date picker of the current cell reports a new value.
  void DateTimeChanged(TDateTime Value);
  // The balloon's title, text and icon for a cell (-1, -1: no cell): the
  // shown text as plain text, tabs as blanks, leading breaks dropped, cut to
  // 1,021 characters and "...", then OnCellBalloon, whose text is cut the
  // same way; the title is cut to 97 characters and "...".
  void GetBalloonText(int ACol, int ARow, std::string& ATitle, std::string& AText, int& AIcon);
  int BalloonCol() const { return FBalloonCell.X; }
  int BalloonRow() const { return FBalloonCell.Y; }
  // Saved texts are the shown (formatted) ones; off: the stored ones.
  bool SaveShownText() const { return FSaveShownText; }
  void SetSaveShownText(bool v) { FSaveShownText = v; }
  // Saved texts keep their HTML tags; off: reduced to plain text.
  bool SaveKeepHTML() const { return FSaveKeepHTML; }
  void SetSaveKeepHTML(bool v) { FSaveKeepHTML = v; }

  // ---- cell stream: the cells of a rectangle with their records, graphics
  // and graphic contents. The reader checks the whole stream before it
  // changes the grid and raises EPlusGridError for a malformed one.
  void SaveCellsToStream(const TGridRect& R, TStream& Stream);
  void LoadCellsFromStream(TPoint Target, TStream& Stream);
  void CopyCellsToClipboard(const TGridRect& R);
  void CopyRTFToClipboard(int ACol, int ARow);
  // Identifies this grid in the streams it writes: a token of the process
  // plus the grid's serial number.
  uint64_t StreamID() const;

  // ---- the clipboard is the part TGridClipboard; its steps inside the grid:
  // Its copy keys are its own, never a window's shortcut: a copy changes no
  // cell, whatever the settings allow of cut and paste, which are its own
  // where AllowClipboardShortCuts allows them.
  bool EditsTextWithKey(uint16_t Key, TShiftState Shift) const override;
  // Whether the row (a real row with RowSelectPersistent) or the column is
  // marked in the disjunct selection; false beyond the marks.
  bool RowMarked(TGridClipboard::TKey, int Index) const;
  bool ColMarked(TGridClipboard::TKey, int ACol) const;
  // The size and writer of the last cell stream read.
  struct TStreamRead {
    // Columns and rows, and the StreamID of the grid that wrote it.
    int Cols = 0, Rows = 0;
    uint64_t Writer = 0;
  };
  TStreamRead LastStreamRead(TGridClipboard::TKey) const { return {FStreamCols, FStreamRows, FStreamWriter}; }
  // Hooks around pastes; nothing here.
  virtual void BeforePaste() {}
  virtual void AfterStreamPaste() {}
  virtual void AfterPaste(TPoint Origin, const TGridRect& Target, bool LastWasCopy) {
    (void)Origin;
    (void)Target;
    (void)LastWasCopy;
  }
  // Called by a mouse press on a cell while the click hook is wanted.
  virtual void CellClickHook(int ACol, int ARow) {
    (void)ACol;
    (void)ARow;
  }

  // ---- cell graphics are the part TGridGraphics; its step inside the grid:
  std::string ShownCellText(TGridGraphicsKey, TCellAt At, TCellTextKind& AKind);

public:
  // ---- column sizes kept between runs (ColumnSize: Key, Section, Location)
  void SaveColumnSizes();
  void LoadColumnSizes();
  // Stretches column ACol (-1 the last) to fill the client width: the
  // automatic path (form resize, count change), where a column beyond the
  // last stands for the last one.
  virtual void StretchColumn(int ACol);

public:
  // ---- stretching and sizing to contents (plusgrid_stretch.cpp)
  // Stretches ACol (-1 the last) to fill the client width; raises Exception
  // "Stretch column index out of range" for a column at or beyond ColCount.
  void StretchCol(int ACol);
  // Set once a stretch was done; from then on width changes stretch again.
  bool Stretched() const { return FStretched; }
  bool AutoSize() const { return FAutoSize; }
  // On: every normal column sized to its contents plus 10 pixels.
  void SetAutoSize(bool v);
  void AutoSizeColumns(bool IncludeFixed, int Extra);
  void AutoSizeCol(int ACol) { SizeColToContent(ACol, false); }
  void AutoSizeRow(int ARow) { SizeRowToContent(ARow, false); }
  // GrowOnly: a size changes only when it grows.
  void SizeColToContent(int ACol, bool GrowOnly);
  void SizeRowToContent(int ARow, bool GrowOnly);
  void SetRowHeightByLines(int ARow, int Lines, int Extra);
  // Limits of automatic sizing; 0 is no limit (a minimum equal to its maximum
  // leaves sizes alone).
  int MinColWidth() const { return FMinColWidth; }
  int MaxColWidth() const { return FMaxColWidth; }
  int MinRowHeight() const { return FMinRowHeight; }
  int MaxRowHeight() const { return FMaxRowHeight; }
  void SetColWidthLimits(int AMin, int AMax) {
    FMinColWidth = AMin;
    FMaxColWidth = AMax;
  }
  // The same for the rows' heights.
  void SetRowHeightLimits(int AMin, int AMax) {
    FMinRowHeight = AMin;
    FMaxRowHeight = AMax;
  }
  // The line a button press may size, with its size then; the width and
  // height change handling ends the sizing from it.
  void NoteSizingPress(TCellAt At);
  int SizingCandidateCol() const { return FSizeCandCol; }
  int SizingCandidateRow() const { return FSizeCandRow; }
  // Set at every column width change that is reported; the button release clears it.
  bool ColumnSized() const { return FColumnSized; }
  void SetColumnSized(bool v) { FColumnSized = v; }
  // Both fire OnUpdateColumnSize: after a mouse sizing, after an automatic one.
  virtual void DoUpdateColumnSize(int ACol, int& AWidth);
  virtual void DoUpdateColumnSize2(int ACol, int& AWidth);

  // ---- scroll bars, scroll hints and drag scrolling are the part
  // TGridScrolling; its step inside the grid:
  // While the view zooms, the proportional thumbs wait.
  bool Zooming(TGridScrollingKey) const;

  // ---- the mouse between the presses is the part TGridPointer (plusgrid_pointer.h),
  // the press part TGridMouse its base; its steps inside the grid:
  void LayerMouseMove(TGridPointer::TKey, TShiftState Shift, int X, int Y) { TBaseGrid::MouseMove(Shift, X, Y); }
  void LayerWndProc(TGridPointer::TKey, TMessage& M) { TBaseGrid::WndProc(M); }
  void SetGridState(TGridPointer::TKey, TGridState v) { FGridState = v; }
  // The layer's line being sized: its index and where its sizing started.
  int SizingIndex(TGridPointer::TKey) const { return FSizingIndex; }
  int SizingStart(TGridPointer::TKey) const { return FSizingStart; }
  // The line whose far edge is within 3 pixels of a client point along one axis; -1 none.
  int SizingLineAt(TGridPointer::TKey, bool Cols, int P) const { return TCustomGrid::SizingLineAt(Cols, P); }
  // The layer's sizing state noted as the mouse's (stretching and sizing all lines alike follow it).
  void NoteSizedByMouse(TGridPointer::TKey);
  // The layer's line being moved, and the end of its move.
  int MoveIndex(TGridPointer::TKey) const { return FMoveIndex; }
  void EndLayerMove(TGridPointer::TKey);
  // Pixels of the fixed columns (rows), grid lines included.
  int FixedAreaWidth(TGridPointer::TKey) const { return FixedWidth(); }
  int FixedAreaHeight(TGridPointer::TKey) const { return FixedHeight(); }
  void HideMoveArrows(TGridPointer::TKey) { HideDropArrows(); }
  void MoveForgetsHintCell(TGridPointer::TKey) { ForgetHintCell(); }
  void ForgetBalloonCell(TGridPointer::TKey) { FBalloonCell = TPoint{-1, -1}; }
  // Places the controls of the control list on their cells, hiding those
  // whose row or column is hidden or gone, or whose cell is scrolled out of view.
  void RepositionCellControls();
  // Repaints the cells from R's top-left to its bottom-right cell.
  void InvalidateGridRect(const TGridRect& R);
  // Called after a wheel step when WheelIncrement is not 0, with the rows moved.
  virtual void WheelScrolled(int Delta) { (void)Delta; }
  void MouseMove(TShiftState Shift, int X, int Y) override;

public:
  // The user's cursor: hovering changes the shown cursor and goes back to this one.
  // A cursor set from outside the grid also ends the pointer mode.
  void SetCursor(TCursor v);

protected:
  void BoundsChanged(bool sizeChanged) override;
  void WMHScroll(TMessage& M) override;
  void WMVScroll(TMessage& M) override;
  void WndProc(TMessage& Message) override;
  void CMMouseLeave(TMessage& M) override;
  void TopLeftChanged() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // A column width (row height) was changed by the mouse or by a caller
  // that reports it: stretching again, sizing all lines alike, the end events.
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  // Draws the guide line of a fixed line being sized over the finished paint.
  void PaintSizingOverlay(TCanvas* ACanvas);

private:
  void StretchColumnAuto(int ACol);
  void DoStretchCol(int ACol);
  void StretchAfterCountChange();
  int StretchTarget(int ACol) const;
  bool FStretching = false, FStretched = false;
  bool FColSizedByMouse = false, FRowSizedByMouse = false, FColumnSized = false;
  int FSizeCandCol = -1, FSizeCandRow = -1, FSizeCandWidth = 0, FSizeCandHeight = 0;
  int FLastClientWidth = 0;
  int FMinColWidth = 0, FMaxColWidth = 0, FMinRowHeight = 0, FMaxRowHeight = 0;

protected:
  // Reads the kept widths when the window is made (ColumnSize.Save).
  void CreateWnd() override;
  void SaveColumnSizesOnDestroy();

public:
  // ---- floating footer
  TFloatingFooter* FloatingFooter() const { return FFloatingFooter.get(); }
  void SetFloatingFooter(TFloatingFooter* v) {
    if (v) FFloatingFooter->Assign(v);
  }
  // Made when the footer first shows.
  TFooterPanel* FooterPanel();
  bool HasFooterPanel() const { return FFooterPanel != nullptr; }
  // Column figures of the footer row over FromRow..ToRow; a ToRow beyond the
  // shown rows counts real rows, hidden ones included.
  double FooterFigure(int Kind, int ACol, int FromRow, int ToRow);

  // ---- background picture or gradient
  TBackGround* BackGround() const { return FBackGround.get(); }
  void SetBackGround(TBackGround* v);
  // The area beyond the last column and row.
  void PaintEmptyArea();

protected:
  // The background of one cell (picture, then gradient) before its text.
  void DrawCellBackground(TCanvas* ACanvas, TCellAt At, const TRect& R, TGridDrawState AState);

private:
  std::unique_ptr<TFloatingFooter> FFloatingFooter = std::make_unique<TFloatingFooter>(this);
  TFooterPanel* FFooterPanel = nullptr;
  bool FCalculatingFooter = false;
  std::unique_ptr<TBackGround> FBackGround = std::make_unique<TBackGround>(this);

public:
  // ---- the search footer (finding and highlighting are the part TGridSearch)
  TSearchFooter* SearchFooter() const { return FSearchFooter.get(); }
  void SetSearchFooter(TSearchFooter* v) {
    if (v) FSearchFooter->Assign(v);
    ApplySearchFooter();
  }
  // Made when the footer first shows.
  TSearchPanel* SearchPanel();
  bool HasSearchPanel() const { return FSearchPanel != nullptr; }
  // Tells the layer how much of the client the bottom panels cover.
  void UpdateCoveredBottom();
  // Scrolls a row that is to become current out from under the floating
  // footer (repaints a preview footer, which follows the current row).
  void KeepAboveFooter(TCellAt At);
  // Copies the footer's settings to its panel and shows or hides it.
  void ApplySearchFooter();
  // The panel's handlers.
  void SearchFooterAutoSearch();
  void SearchFooterFindNext();
  void SearchFooterFindPrev();
  void SearchFooterClose();
  void SearchFooterHighlight();
  // Makes the cell current and visible when it lies outside the view.
  void ScrollInView(TCellAt At);

private:
  void SearchFooterStep(bool Backward);
  void KeepFoundRowAboveFooter();
  std::unique_ptr<TSearchFooter> MakeSearchFooter();
  std::unique_ptr<TSearchFooter> FSearchFooter = MakeSearchFooter();
  TSearchPanel* FSearchPanel = nullptr;

public:
  // ---- drag and drop between windows and programs: the part TGridDragDrop;
  // its steps inside the grid:
  void PlaceArrow(TGridDragDrop::TKey, int Index, int X, int Y) { TGridPointer::PlaceArrow(Index, X, Y); }
  // Marks of disjointly selected rows stay with their rows: Count unmarked
  // rows came at the real row ARealRow.
  void RowSelectRowsInserted(TGridDragDrop::TKey, int ARealRow, int Count);
  // Where the last button press was, in client pixels.
  TPoint PressPoint(TGridDragDrop::TKey) const { return LastPressPoint(); }
  void ShowMoveButton(TGridDragDrop::TKey, const std::string& Caption, const TRect& ClientRect) {
    TGridPointer::ShowMoveButton(Caption, ClientRect);
  }
  void HideMoveButton(TGridDragDrop::TKey) { TGridPointer::HideMoveButton(); }

public:
  // ---- the keys are the part TGridKeys; its steps inside the grid:
  // The layer's key handling (its navigation and OnKeyDown).
  void BaseKeyDown(TGridKeys::TKey, uint16_t& Key, TShiftState Shift) { TBaseGrid::KeyDown(Key, Shift); }
  // The layer's move through the cell change (validated, may be refused).
  bool FocusCellByKey(TGridKeys::TKey, int ACol, int ARow, bool MoveAnchor) {
    return FocusCell(ACol, ARow, MoveAnchor);
  }
  void MoveCurrentCell(TGridKeys::TKey, TCellAt At) { MoveCurrentCell(At); }
  // Typing into a cell of a RangeSelectAndEdit grid: the current cell, in
  // view, is clicked as the mouse would.
  void ClickCurrentCellToType(TGridKeys::TKey);
  void DisjunctCellSelectStep(TGridKeys::TKey, TCellAt At, TShiftState Shift) {
    TGridMouse::DisjunctCellSelectStep(At, Shift);
  }

public:
  // ---- validation is the part TGridValidation; its step inside the grid:
  // A refused value's cell becomes current again without asking SelectCell.
  void MoveCurrentCell(TGridValidation::TKey, TCellAt At) { MoveCurrentCell(At); }

public:
  // ---- editing in place is the part TGridEditing; its steps inside the grid:
  // An edit opened: its value is validated when it ends.
  void PendValidation(TGridEditing::TKey) { SetValidatePending(true); }
  // An own control opens on the cell: a refused value was dealt with.
  void ClearRefusal(TGridEditing::TKey) { ForgetRefusedValue(); }
  // An edit reopened on the current cell starts from Text.
  void RestartEditFrom(TGridEditing::TKey, const std::string& Text) { SetEditStartText(Text); }
  // The current cell selected again as a move to it would (validating the edit).
  void SelectCurrentCell(TGridEditing::TKey) { SelectCell(CellOfGrid(Col(), Row())); }
  // Whose the text of the base cell Base is (TStringGrid::CellMark).
  void MarkCell(TGridEditing::TKey, TPoint Base, const TCellMark& Mark) { SetCellMark(Base.X, Base.Y, Mark); }
  // While a press or release is handled, an editor's change does not write through.
  bool HandlingMouse(TGridEditing::TKey) const { return FHandlingMouse; }

public:
  // ---- what the mouse buttons start and end is the part TGridMouse; its
  // steps inside the grid:
  // The layer's own press, release and double click.
  void LayerMouseDown(TGridMouse::TKey, TMouseButton Button, TShiftState Shift, int X, int Y) {
    TBaseGrid::MouseDown(Button, Shift, X, Y);
  }
  void LayerMouseUp(TGridMouse::TKey, TMouseButton Button, TShiftState Shift, int X, int Y) {
    TBaseGrid::MouseUp(Button, Shift, X, Y);
  }
  void LayerDblClick(TGridMouse::TKey) { TBaseGrid::DblClick(); }
  // The grid's click (a check box toggled by a press clicks as the layer's press does).
  void ClickByMouse(TGridMouse::TKey) { Click(); }
  // A click starts a new edit at the current cell.
  void MarkClickEditStart(TGridMouse::TKey) { MarkClickEditStart(); }
  // Set while the layer handles a press: the default editor's changes are no edits then.
  void SetHandlingMouse(TGridMouse::TKey, bool v) { FHandlingMouse = v; }
  // Editing switched off at a press, to be switched on again at its release.
  bool EditingRestoredByMouse(TGridMouse::TKey) const { return EditingRestored(); }
  void SetEditingRestoredByMouse(TGridMouse::TKey, bool v) { SetEditingRestored(v); }
  // The layer's line being sized, and its sizing ended without a size.
  int SizingIndex(TGridMouse::TKey) const { return FSizingIndex; }
  void CancelLineSizing(TGridMouse::TKey);
  // The layer's state as a fill drag or a press left it (selecting, or normal again).
  void SetGridState(TGridMouse::TKey, TGridState v) { FGridState = v; }
  bool FocusCellByMouse(TGridMouse::TKey, int ACol, int ARow, bool MoveAnchor) {
    return FocusCell(ACol, ARow, MoveAnchor);
  }
  // The cell change's events asked for a pressed cell (button cells).
  bool AskSelectCell(TGridMouse::TKey, int ACol, int ARow) { return SelectCell(CellOfGrid(ACol, ARow)); }
  void PressForgetsGotoText(TGridMouse::TKey) { ForgetGotoText(); }
  // Selected lines set by a press show, whether or not the selection was parked.
  void ForgetSelectionHidden(TGridMouse::TKey) { FSelectionHidden = false; }
  void HideMoveArrows(TGridMouse::TKey) { HideDropArrows(); }
  // The guide line of a fixed line being sized, at a client position.
  void PlaceFixedSizingLine(TGridMouse::TKey, int Pos) { TGridPointer::PlaceFixedSizingLine(Pos); }
  void HideSizeHint(TGridMouse::TKey) { TGridPointer::HideSizeHint(); }
  // A release ends a row or column move with the floating header button; a
  // layer's move to the floating footer row goes nowhere.
  void ReleaseEndsLineMove(TGridMouse::TKey, int X, int Y);
  // Moves a column (row) with its contents and size; a column move first
  // fills the column order list when it is empty.
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);
  // Called with the new selection when a press on the top-left corner
  // selects every cell; nothing here.
  virtual void SelectAllNotify(TGridRect& NewSelection) { (void)NewSelection; }

protected:
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;

public:
  // ---- hints and balloons are the part TGridHints; modified rows
  // Repaints column 0, where the painter marks modified rows.
  void ModifiedChanged() { RepaintCol(0); }

public:
  // ---- editing in place is the part TGridEditing, validation the part
  // TGridValidation (plusgrid_edit.cpp, plusgrid_validate.cpp); keys, mouse
  // and focus (plusgrid_keys.cpp, plusgrid_mouse.cpp, plusgrid_focus.cpp)
  std::string GetEditText(TGridCell At) override;
  void SetEditText(TGridCell At, const std::string& Value) override;
  int GetEditLimit() override { return FMaxEditLength; }
  // The most text lines any cell of the row holds; 1 without Multilinecells.
  int GetRowLineCount(int ARow);
  // Draws the rich text of a cell (real column) inside R, less the margins.
  void DrawRichTextCell(TCellAt At, const TRect& R, TCanvas* ACanvas);
  // A key an editor passes on to the grid's own key handling (the current
  // cell moves).
  void EditorKeyDown(uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); }
  virtual bool CanAddRow(bool CanAdd = true);
  virtual bool CanInsertRow(int ARow, bool CanInsert = true);
  // A fixed cell pressed as a button, drawn sunken over the paint.
  void PaintPressedFixedButton(TCanvas* ACanvas);
  // The grid's own timer (goto expiry, hovering, blinking).
  static constexpr unsigned kGridTimerId = 111;
  // Sets the grid timer on the window (when the window is made).
  void StartGridTimer();
  int TimerTicks() const { return FTimerTicks; }
  bool BlinkPhase() const { return FBlinkOn; }

protected:
  TInplaceEdit* CreateEditor() override;
  bool CanEditShow() override;
  // The in-place editors reach the edit cycle through their door alone.
  friend class TGridEditorDoor;
  bool SelectCell(TGridCell At) override;
  void Dispatch(TMessage& Message) override;
  void WMChar(TMessage& M) override;
  void WMSetFocus(TMessage& M) override;
  void WMKillFocus(TMessage& M) override;
  void WMTimer(TMessage& M) override;
  void WMPaint(TMessage& M) override;
  void WMNCPaint(TMessage& M) override;
  void CMColorChanged(TMessage& M) override;
  void CMEnter(TMessage& M) override;
  void CMExit(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

protected:
  void DblClick() override;
  // The click also starts a new edit at the current cell.
  void Click() override;
  // Moves the current cell without asking SelectCell.
  void MoveCurrentCell(TCellAt At);

private:
  void MarkClickEditStart();

  bool FMovingSelf = false, FHandlingMouse = false;
  int FTimerTicks = 0;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) override;
  // Draws the borders the cell-border hook gives the cell (displayed column ACol) around R.
  void DrawCellBorders(TCanvas* ACanvas, TCellAt At, TRect R);
  // Fixed cells by Look, before and after the content; C is the cell's own rectangle.
  bool IsLookFixedCell(TCellAt At);
  void DrawFixedLookBefore(TCanvas* ACanvas, TCellAt At, const TRect& C);
  void DrawFixedLookAfter(TCanvas* ACanvas, TCellAt At, const TRect& C);
  // The shown text with its kind: formulas resolved, passwords masked.
  std::string ShownCellText(TCellAt At, TCellTextKind& AKind);
  TCellGraphic* BaseCellGraphic(TCellAt At);
  // Border hook: ACol is a real column.
  virtual void GetCellBorder(TCellAt At, TPen* APen, TCellBorders& Borders);
  virtual void GetCellPrintBorder(TCellAt At, TPen* APen, TCellBorders& Borders);
  // The red zig-zag under characters ErrFrom .. ErrFrom + ErrLen - 1 of a
  // plain text drawn into R with the DrawText flags Flags.
  void DrawCellErrorUnderline(TCanvas* ACanvas, const std::string& Text, const TRect& R, unsigned Flags, int ErrFrom,
                              int ErrLen);
  // The text of a cell in its kind (plain, wide, HTML) inside R.
  virtual void DrawCellTextContent(TCanvas* ACanvas, int ACol, int ARealCol, int ARow, TRect R, TGridDrawState AState,
                                   TAlignment HAlign, TVAlignment VAlign, bool AWordWrap, TColor ALinkColor);
  // Selection colours, selection frame and text inside the cell.
  virtual void DrawCellContent(TCanvas* ACanvas, int ACol, int ARealCol, int ARow, int ASelRow, TRect R,
                               TGridDrawState AState, TAlignment HAlign, TVAlignment VAlign, bool AWordWrap);
  void SizeChanged(int OldColCount, int OldRowCount) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  void FormResized();
  void WriteColumnHeaders();
  void WriteRowHeaders();
  void MergeColumns();
  void CheckRealRow(int ARealRow) const;
  // RealRowIndex and DisplRowIndex over the layer's numbers, for the grid's own loops.
  int RealRowNumber(int ADisplRow) const;
  int DisplRowNumber(int ARealRow) const;
  // Moves a row's texts, records and height within the grid (all columns,
  // hidden ones included); the source keeps no object.
  void MoveRowData(int From, int To);
  // Takes rows out of the grid keeping their records (already handed over).
  void RemoveRowsKeepObjects(int ARow, int Count);
  void InsertEmptyRows(int ARow, int Count);
  void StoreRowInItem(TGridItem* Item, int ADisplRow, int ARealRow);
  void RestoreRowFromItem(TGridItem* Item, int ADisplRow);
  TGridItem* HiddenItem(int Index) const;

  // ---- column figures (plusgrid_files.cpp)
  // Kind 0 sum, 1 min, 2 max.
  double ColumnFigure(int ACol, int FromRow, int ToRow, int Kind);

  // ---- row and cell colours (plusgrid_group.cpp)
  void SetRowColorKind(int ARow, TColor AColor, int Kind);

  std::unique_ptr<TMouseActions> FMouseActions;
  std::unique_ptr<TNavigation> FNavigation;
  std::unique_ptr<TColumnSize> FColumnSize;
  std::unique_ptr<TCellNode> FCellNode;
  std::unique_ptr<TSizeWhileTyping> FSizeWhileTyping;
  std::unique_ptr<THTMLSettings> FHTMLSettings;
  std::unique_ptr<TPrintSettings> FPrintSettings;
  std::unique_ptr<TBands> FBands;
  std::unique_ptr<TControlLook> FControlLook;
  std::unique_ptr<TCellGraphic> FRowCheckGraphic = std::make_unique<TCellGraphic>();
  std::unique_ptr<TShowModified> FShowModified;
  bool FDisjunctReplace = false, FBlinkOn = true;
  int FLastTextWidth = 0, FLastTextHeight = 0;
  TColor FFixedGradientStart = 0xFFFFFF, FFixedGradientEnd = static_cast<TColor>(ColorToRGB(clBtnFace));
  std::vector<uint32_t> FSelectedCells;
  std::unique_ptr<TGridProgressAppearance> FProgressAppearance;
  std::unique_ptr<TCollection> FHiddenRows;
  std::unique_ptr<TFont> FFixedFont, FActiveCellFont;
  std::unique_ptr<TStringList> FColumnHeaders, FRowHeaders, FLookupItems;
  std::unique_ptr<TIntList> FMergedColumns, FPaintList, FSelectedRowList, FRowModifiedList, FColumnOrder;
  std::unique_ptr<TBitmap> FRowIndicator;
  std::unique_ptr<TControlList> FControlList;
  std::unique_ptr<TPlusHintInfo> FOfficeHint;
  std::unique_ptr<THTMLPictureCache> FPictureCache;
  TPictureContainer* FPictureContainer = nullptr;
  TCustomImageList* FGridImages = nullptr;
  TArrowWindow* FArrows[4] = {nullptr, nullptr, nullptr, nullptr};
  // The owning form while the grid follows its size; the same object as a
  // component, for the check made while the form is being destroyed.
  TCustomForm* FResizeForm = nullptr;
  TComponent* FResizeFormComponent = nullptr;
  int FFormWidth = 0, FFormHeight = 0;
  std::vector<TGridChangeListener*> FListeners;

  std::vector<bool> FColVisible;  // by real column, sized with the columns
  int FNumHiddenColumns = 0;
  std::vector<bool> FRowSelectFlags, FColSelectFlags, FRowModified;
  std::vector<int> FSelectedRows;
  int FMaxRowCountSet = 0, FMaxColCountSet = 0;
  int FAlwaysFixedRows = 1, FAlwaysFixedCols = 1;
  bool FFixedRowAlways = false, FFixedColAlways = false;
  int FFixedRowHeight = 21;
  int FFixedRightCols = 0, FFixedFooters = 0;
  TScrollStyle FGridScrollBars = ssBoth;
  std::string FCheckTrue = "Y", FCheckFalse = "N";
  TPoint FCellTextOffset{2, 2};
  bool FSuppressInvalidate = false;
  bool FWasLoaded = false;
  int FLastReportedRow = -1;
  int FUpdateCount = 0;
  bool FRepaintPending = false;
  bool FFlat = false;
  bool FXPFlag = false;
  int FOrgDefaultRowHeight = 21;

  bool FFixedAsButtons = false, FMultilinecells = false, FIntegralHeight = false, FAutoSize = false,
       FSizeWithForm = false, FEnhRowColMove = true;
  TGridLook FLook = glXP;
  TColor FSelectionColor = 0xEACAB6, FSelectionColorTo = clNone, FSelectionTextColor = clBlack;
  bool FSelectionRectangle = false, FSelectionResizer = false, FSelectionRTFKeep = false, FShowSelection = true,
       FHideFocusRect = false, FActiveCellShow = false;
  TColor FActiveCellColor = clGray, FActiveCellColorTo = clNone;
  bool FHovering = false;
  std::string FFloatFormat = "%.2f";
  bool FAutoNumAlign = false, FEnhTextSize = false, FEnableHTML = true, FEnableBlink = false, FHTMLHint = false;
  TColor FURLColor = clBlue;
  bool FURLShow = false, FURLFull = false, FURLEdit = false, FAnchorHint = false;
  TEditorType FDefaultEditor = edNormal;
  bool FEditWithTags = false;
  int FMaxEditLength = 0;
  bool FLookup = false, FLookupCaseSensitive = false, FLookupHistory = false, FOemConvert = false,
       FExcelStyleDecimalSeparator = false;
  TColor FScrollColor = clNone;
  int FScrollWidth = 17;
  bool FScrollSynch = false;
  TScrollHintType FScrollHints = shNone;
  bool FEnableWheel = true;
  TIntelliPan FIntelliPan = ipVertical;
  bool FIntelliZoom = true;
  TColor FHintColor = clInfoBk;
  bool FHintShowCells = false, FHintShowLargeText = false, FHintShowSizing = false;
  TVAlignment FVAlignment = vtaTop;
  char FPasswordChar = '*';
  bool FIncludeFixedCells = true;
  bool FAutoThemeAdapt = false;

  // ---- rows and columns, hooks, cell stream, clipboard
  void DeleteRowsCore(int ARow, int ACount, bool AdjustHidden);
  void MoveColData(int From, int To);
  void PlaceCurrentAfterRemoval(int SavedRow, int SavedTop);
  // The control list's rows after ACount rows came at the real row ARealRow,
  // or after the real rows Removed went (their controls hide for good).
  void CellControlRowsInserted(int ARealRow, int ACount);
  void CellControlRowsRemoved(const std::vector<int>& Removed);
  std::vector<int> RealRowsOf(int ARow, int ACount);
  bool FSelectionHidden = false;
  TGridRect FHiddenSelection{};
  bool FClearDetachesOnly = false;
  bool FSaveShownText = true, FSaveKeepHTML = true;
  TPoint FBalloonCell{-1, -1};
  // The records of R; Report runs the progress hooks.
  void WriteCellStream(const TGridRect& R, TStream& Stream, bool Report);
  // Absolute: cells go to their own coordinates (copying a whole grid).
  void ReadCellStream(TStream& Stream, TPoint Target, bool Absolute);
  mutable uint64_t FStreamID = 0;
  // The size and writer of the last stream read.
  int FStreamCols = 0, FStreamRows = 0;
  uint64_t FStreamWriter = 0;
};
