// Grids: TCustomGrid (rows and columns of cells painted through DrawCell,
// with fixed rows and columns, a current cell, a selection and scrolling),
// TDrawGrid (the hooks as events) and TStringGrid (a text and an object per
// cell).
//
// Geometry. Column c is ColWidths(c) pixels wide and followed by a grid line
// of GridLineWidth pixels; rows likewise. Sizes are kept as the default size
// plus a sparse map of the rows and columns whose size was changed, so the
// offset of a row is found from its index and the changed sizes before it;
// painting, scrolling and hit tests cost the visible area, not the row count.
// The fixed rows (columns) are always shown at the top (left); the scrolling
// ones start at TopRow (LeftCol). CellRect gives the rectangle of a visible
// cell (without its grid lines) and an empty one for a cell out of view.
//
// Scroll bars (ScrollBars): a bar is shown only when not all scrolling rows
// (columns) fit, or when SetScrollBarsAlways keeps it (then disabled while
// they fit). Its range is always 0..127: position p stands for TopRow =
// FixedRows + p * (MaxTopRow - FixedRows) / 127, and TopRow maps back the
// same way, whatever the row count. Line steps move TopRow by one, page steps
// by VisibleRowCount; the thumb moves TopRow while dragged only with
// goThumbTracking, else when released.
//
// Keys (KeyDown), with the current cell (Col, Row) kept inside the scrolling
// cells and scrolled into view after every move:
//   Up, Down             previous / next row
//   Left, Right          previous / next column (goRowSelect: scroll LeftCol)
//   PageUp, PageDown     VisibleRowCount rows up / down; TopRow moves by the
//                        same amount so the cell keeps its place on screen
//   Home, End            first / last scrolling column (goRowSelect: row)
//   Ctrl+Home, Ctrl+End  first / last scrolling cell
//   Ctrl+PageUp/PageDown first / last visible row, no scrolling
//   Ctrl+arrow           scrolls the view one row or column, cell stays
//   Tab, Shift+Tab       (goTabs) next / previous column, wrapping to the
//                        next / previous row
//   Shift+any move       (goRangeSelect, not goRowSelect) extends the
//                        selection from its anchor to the new cell
// A move that SelectCell refuses leaves everything as it was.
//
// Mouse: a left press on a scrolling cell makes it current (Shift extends the
// selection with goRangeSelect) and enters gsSelecting; moving with the
// button down extends the selection (goRangeSelect) or moves the current cell;
// the release returns to gsNormal. Presses on fixed cells do nothing here.
// The wheel moves the current row one down (DoMouseWheelDown) or up
// (DoMouseWheelUp).
//
// Grid states (FGridState): gsNormal between gestures; gsSelecting from a left
// press on a cell to its release; gsColSizing (gsRowSizing) from a press
// within 3 pixels of a column's right (a row's bottom) edge in the fixed row
// (column) with goColSizing (goRowSizing) to its release, which sets the new
// size and calls ColWidthsChanged (RowHeightsChanged); the sizing line keeps
// the offset at which the border was grabbed, so a click leaves the size; gsColMoving
// (gsRowMoving) from a press on a scrolling column's (row's) fixed cell with
// goColMoving (goRowMoving) to its release, which moves the line to where
// the mouse is (MoveColumn / MoveRow, then ColumnMoved / RowMoved). While a
// line is moved with the mouse outside the cells, the move timer
// (SetTimer, 60 ms) scrolls one line per tick towards it. The sizing line and
// the move target are state drawn at the end of the paint.
//
// Editing in place (goEditing on, goRowSelect off). The grid owns one
// in-place editor, made by CreateEditor on first use. ShowEditor sets
// EditorMode and asks CanEditShow; only when it answers true is the editor
// made, filled (UpdateContents: GetEditText of the current cell, GetEditMask,
// GetEditLimit, all text selected), placed over the current cell, shown and
// focused. A descendant's CanEditShow may change its state or show an editor
// of its own and answer false: then EditorMode goes back off. HideEditor
// hands the editor's text to SetEditText for the cell it was filled from,
// hides it and gives the focus back to the grid. InvalidateEditor refills a
// shown editor. The editor is started by F2, by Enter (toggles, unless
// goAlwaysShowEditor), by typing a character (ShowEditorChar: the character
// goes to the editor, replacing the selected text) and by a click on the
// current cell; with goAlwaysShowEditor it shows again on every new cell.
// Before the current cell moves the editor's text is handed over; after the
// move the editor hides (or refills, with goAlwaysShowEditor). Keys inside
// the editor: Up, Down, PageUp, PageDown, Tab, Escape and Enter go to the
// grid; with goAlwaysShowEditor Left, Right, Home and End too when the caret
// is at that end of the text with nothing selected, or with Ctrl. Escape in the editor refills it
// from the cell and hides it.
//
// Selection: with goRowSelect the whole row of the current cell, across the
// scrolling columns; otherwise the rectangle from the anchor to the current
// cell. DrawCell gets gdSelected for selected cells (the current cell only
// with goDrawFocusSelected), gdFocused for the current cell and gdFixed for
// fixed cells.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/typednumber.h"
#include "platform/ui/application/taborder.h"
#include "platform/ui/controls/controls.h"

// Grid options: lines drawn, selection and sizing, moving and editing by the user
// (goEditing: cells take typed text; goRowSelect: whole rows select).
enum TGridOption : int {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
using TGridOptions = TEnumSet<TGridOption>;
// How a cell is drawn: in the selection, the focused cell, a fixed cell.
enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TEnumSet<TGridDrawStateItem>;
// What a mouse drag is doing.
enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
// Which scroll bars a grid may show.
enum TScrollStyle : int { ssNone, ssHorizontal, ssVertical, ssBoth };

// A cell by column (X) and row (Y).
struct TGridCoord {
  // Column and row, fixed lines included.
  int X = 0, Y = 0;
  bool operator==(const TGridCoord&) const = default;
};
// A line of a grid as the grid counts it: from the top (a row) or the left
// (a column), the fixed lines included. Each kind of line is an instance of
// its own (TGridRow, TGridCol; the string grid adds its real rows), so one
// given for another does not compile, and neither does a line given where
// an index of what it shows is meant (a series' point, a list's item): a
// grid that shows such things maps a line to one in one place. A literal is
// a line; a number the grid layer gives is made one with OfGrid.
template <class TKind>
class TGridIndex {
public:
  // A literal line; OfGrid takes a number the grid layer gave.
  consteval TGridIndex(int Index) : FIndex(Index) {}
  static constexpr TGridIndex OfGrid(int Index) { return TGridIndex(Index, 0); }
  // The number the grid layer takes.
  constexpr int Index() const { return FIndex; }
  constexpr TGridIndex operator+(int Lines) const { return TGridIndex(FIndex + Lines, 0); }
  constexpr TGridIndex operator-(int Lines) const { return TGridIndex(FIndex - Lines, 0); }
  constexpr TGridIndex& operator++() {
    ++FIndex;
    return *this;
  }
  // The lines from B on to A.
  friend constexpr int operator-(TGridIndex A, TGridIndex B) { return A.FIndex - B.FIndex; }
  friend constexpr bool operator==(TGridIndex, TGridIndex) = default;
  friend constexpr auto operator<=>(TGridIndex, TGridIndex) = default;

private:
  constexpr TGridIndex(int Index, int) : FIndex(Index) {}
  int FIndex;
};
// The kinds' names, which the compiler's messages show.
namespace zv_grid_kinds {
struct TGridRow;
struct TGridCol;
}  // namespace zv_grid_kinds
using TGridRow = TGridIndex<zv_grid_kinds::TGridRow>;
using TGridCol = TGridIndex<zv_grid_kinds::TGridCol>;
// A cell by its column and the row where it shows.
struct TGridCell {
  TGridCol Col = 0;
  TGridRow Row = 0;
  friend constexpr bool operator==(TGridCell, TGridCell) = default;
};
// The cell at the numbers the grid layer gives (its Col and Row, a mouse
// cell): the one way from them to a cell, as OfGrid is to a line.
constexpr TGridCell CellOfGrid(int ACol, int ARow) { return {TGridCol::OfGrid(ACol), TGridRow::OfGrid(ARow)}; }
// A block of cells, corners inclusive.
struct TGridRect {
  // Column and row of the corners (grid numbering, fixed lines included).
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

// Scroll-bar request codes (WM_VSCROLL / WM_HSCROLL low word) and bar ids.
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
              SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
              SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
constexpr int SB_HORZ = 0, SB_VERT = 1;

// The flat scroll bars of a grid's window, as the common controls offer
// them: the window's own bars drawn flat (FSB_FLAT_MODE), in the encarta
// style (frames only under the mouse) or as usual, with their own
// background colour and thickness. False for a window that is no grid, and
// for the properties while the flat bars are not initialised.
constexpr unsigned WSB_PROP_CYHSCROLL = 4, WSB_PROP_CXVSCROLL = 8, WSB_PROP_VBKGCOLOR = 64, WSB_PROP_HBKGCOLOR = 128,
                   WSB_PROP_VSTYLE = 256, WSB_PROP_HSTYLE = 512;
constexpr int FSB_REGULAR_MODE = 0, FSB_ENCARTA_MODE = 1, FSB_FLAT_MODE = 2;
bool InitializeFlatSB(HWND Window);
bool UninitializeFlatSB(HWND Window);
bool FlatSB_SetScrollProp(HWND Window, unsigned Prop, intptr_t Value, bool Redraw);
bool FlatSB_ShowScrollBar(HWND Window, int Bar, bool Show);

// Events: paint a cell; accept or refuse a new current cell; the text the editor shows.
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;

// A sparse list of line sizes: a default and the sizes that differ from it.
class TInplaceEdit;

// The sizes of a grid's columns or rows in pixels, indexes from 0.
class TGridAxis {
public:
  // Lines on the axis and the size of one never sized.
  int Count = 0;
  int DefaultSize = 0;
  // Line i's size in pixels; setting it to the default forgets it.
  int Size(int i) const;
  void SetSize(int i, int v);
  // Sets the default and forgets every changed size.
  void SetDefault(int v) {
    DefaultSize = v;
    Changed.clear();
  }
  // Drops changed sizes at or beyond the count.
  void Trim();
  // Sum of Size(i) + line for i in [from, to).
  int64_t Extent(int from, int to, int line) const;
  // The line at offset d (>= 0) counted from line `from`; Count when beyond.
  int LineAt(int from, int64_t d, int line) const;
  // Changed sizes only: index -> size.
  std::map<int, int> Changed;
};

// The first cell of a text pasted into a grid (see PastedCellText).
std::string FirstPastedCell(const std::string& Text);

// Whether a key pastes into a box: Ctrl+V, or Shift+Insert.
bool IsPasteKey(uint16_t Key, TShiftState Shift);

// The grid control: fixed and scrolling rows and columns of sizes that can
// be dragged, selection, an in-place editor, and row and column moving.
class TCustomGrid : public TCustomControl, public ITabOrderList {
  ZV_CLASS(TCustomGrid)
  friend class TInplaceEdit;

public:
  // AOwner owns the grid.
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // The windows inside a grid are its own parts (its cell editors, its
  // panels): Tab stops at the grid as a whole, and from a cell editor goes
  // on from the grid.
  void GetTabOrderList(std::vector<TWinControl*>&) override {}

  // Columns and rows, fixed ones included; at least 1 (fewer fixed lines when they shrink).
  int ColCount() const { return FCols.Count; }
  void SetColCount(int v);
  int RowCount() const { return FRows.Count; }
  void SetRowCount(int v);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int v);
  // Fixed lines at the top and left; each count must stay below the line count
  // (EInvalidOperation otherwise).
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int v);
  int DefaultColWidth() const { return FCols.DefaultSize; }
  void SetDefaultColWidth(int v);
  int DefaultRowHeight() const { return FRows.DefaultSize; }
  void SetDefaultRowHeight(int v);
  // Sizes in pixels, per line and the default for lines never sized.
  int ColWidths(int i) const { return FCols.Size(i); }
  // ---- editing in place
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool v);
  // The editor, nil until first shown.
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  void ShowEditor();
  void ShowEditorChar(char Ch);
  void HideEditor();
  void InvalidateEditor();
  // Whether the editor shows (EditorMode and visible).
  bool EditorShown() const;
  virtual std::string GetEditText(TGridCell At);
  virtual void SetEditText(TGridCell At, const std::string& Value);
  virtual std::string GetEditMask(TGridCell At);
  virtual int GetEditLimit();
  // Moves column (row) From to To with its contents and size; the current
  // cell and the selection stay with their lines.
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);
  // Where line Index is after line From moved to To.
  static int FollowMove(int Index, int FromIndex, int ToIndex);
  // The size being dragged (sizing states) or the line a move would go to
  // (moving states); -1 otherwise.
  int SizingPos() const { return FSizingPos; }
  int MoveTarget() const { return FMoveTarget; }
  void SetColWidths(int i, int v);
  int RowHeights(int i) const { return FRows.Size(i); }
  void SetRowHeights(int i, int v);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int v);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions v);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle v);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor v);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool v);
  TGridState GridState() const { return FGridState; }
  // bdRightToLeft mirrors the cells inside the client area: column 0 at the
  // right edge and the others following leftwards; CellRect and MouseCoord
  // give and take the mirrored places, Left and Right move the other way.
  // The other right-to-left modes change only the reading order, which
  // descendants give the texts they draw. Dragging line borders with the
  // mouse is not mirrored.
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode v);
  bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
  bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
  // bsSingle: a sunken frame of two pixels along the window's edges, drawn
  // after the cells (over their outer pixels, since the layer's window has
  // no non-client area); then WM_NCPAINT is performed so that a descendant
  // can draw over the frame. bsNone (the layer's default): no frame.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);

  // The current cell; setting it (through SelectCell) collapses the selection to it,
  // clamped to the scrolling cells.
  int Col() const { return FCurrent.X; }
  void SetCol(int v);
  int Row() const { return FCurrent.Y; }
  void SetRow(int v);
  // The selected block: anchor to current cell (whole rows with goRowSelect). Setting it
  // makes its bottom-right the current cell and scrolls that into view.
  TGridRect Selection() const;
  void SetSelection(TGridRect v);
  // The selection put out of the grid: Selection is the one position past
  // the last cell (ColCount, RowCount) and no cell shows selected, while the
  // current cell stays where it is, until the selection or the current cell
  // is set again.
  void HideSelectionMark();
  bool SelectionMarkHidden() const { return FSelectionMarkHidden; }
  // The cell lies in the selection shown.
  bool IsSelected(int ACol, int ARow) const;
  int TopRow() const { return FTopLeft.Y; }
  void SetTopRow(int v);
  int LeftCol() const { return FTopLeft.X; }
  void SetLeftCol(int v);
  // Scrolling rows (columns) shown in full.
  int VisibleRowCount() const;
  int VisibleColCount() const;
  // The largest TopRow (LeftCol) that still fills the view.
  int MaxTopRow() const;
  // Pixels at the bottom of the client covered by a child (a panel aligned
  // to the bottom): rows count as shown, and are scrolled into view, only
  // above them. 0 at first.
  int CoveredBottom() const { return FCoveredBottom; }
  void SetCoveredBottom(int Pixels);
  int MaxLeftCol() const;

  // The cell's rectangle in client pixels, cut to the client (mirrored for
  // right-to-left); empty when scrolled out of view or off the grid.
  TRect CellRect(int ACol, int ARow) const;
  // The cell at a client point in pixels; -1, -1 off the cells.
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  TGridCoord MouseCoord(int X, int Y) const;
  // The middle of the current cell, where the user works (the client's
  // middle while it is scrolled out of view).
  TPoint KeyboardMenuPoint() const override;
  // What a paste into the cell being edited puts at the caret, whichever
  // editor of the grid it is and whichever key or command pastes: the
  // clipboard's first cell (cells copied from a spreadsheet come apart at a
  // TAB or a line end, CR LF, LF or CR), since one cell's text never holds a
  // row's TABs or lines; none when the clipboard holds no text.
  std::optional<std::string> PastedCellText() const;

  TRect ClientRect() const override;
  // The 0..127 position the vertical (SB_VERT) or horizontal bar shows, and
  // whether it is shown.
  int ScrollPos(int Bar) const;
  bool ScrollBarVisible(int Bar) const;
  // Keeps an allowed bar shown while everything fits; such a bar is
  // disabled until the lines no longer fit.
  void SetScrollBarsAlways(bool Vert, bool Horz);
  bool ScrollBarEnabled(int Bar) const { return Bar == SB_VERT ? FVertEnabled : FHorzEnabled; }
  // The thickness of a bar: the system's, or the flat bars' own width.
  int BarThickness(int Bar) const;
  bool FlatScrollBars() const { return FFlatSB; }
  int FlatBarStyle(int Bar) const;
  TColor FlatBarColor(int Bar) const;
  // The thumb's share of the 0..127 track (0: the smallest thumb).
  void SetScrollPage(int Bar, int Page);
  int ScrollPage(int Bar) const { return Bar == SB_VERT ? FVertPage : FHorzPage; }

  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

  // Repaints one cell (when visible).
  void InvalidateCell(int ACol, int ARow);
  void InvalidateRow(int ARow);
  void InvalidateCol(int ACol);
  void InvalidateGrid() { Invalidate(); }

protected:
  void Paint() override;
  void PaintWindow() override;
  // Draws one cell in ARect (client pixels) after the grid painted its background;
  // the base draws nothing.
  virtual void DrawCell(TGridCell At, TRect ARect, TGridDrawState AState);
  // Asked before a cell becomes current; false refuses it.
  virtual bool SelectCell(TGridCell At);
  // The top-left scrolling cell moved.
  virtual void TopLeftChanged();
  // Hooks: the number of columns or rows changed (the old counts given).
  virtual void SizeChanged(int OldColCount, int OldRowCount);
  void Dispatch(TMessage& Message) override;
  void CreateWnd() override;
  void WMGetDlgCode(TMessage& M) override;
  // Scroll-bar messages (SB_... request in the low word of WParam).
  virtual void WMVScroll(TMessage& M);
  // Draws the frame of BorderStyle; performed after every paint.
  virtual void WMNCPaint(TMessage& M);
  virtual void WMHScroll(TMessage& M);
  void BoundsChanged(bool sizeChanged) override;
  void WMChar(TMessage& M) override;
  void KeyPress(char& Key) override;
  // The focus leaving the grid (for another control, another page) hands
  // the editor's text over and hides it, unless the editor always shows.
  void CMExit(TMessage& M) override;
  // The focus coming or going, the window's activation with it: the current
  // cell's mark and the colours a focus gives the selection follow it.
  void WMSetFocus(TMessage& M) override;
  void WMKillFocus(TMessage& M) override;
  virtual TInplaceEdit* CreateEditor();
  // Asked each time the editor would show; see the comment at the top.
  virtual bool CanEditShow();
  // Shows (or refills) the editor when CanEditShow allows it.
  void UpdateEdit();
  // Hands the shown editor's text to SetEditText.
  void UpdateText();
  // Called after every change of a column width (row height), and once at
  // the end of a sizing with the mouse, also when the size stayed.
  virtual void ColWidthsChanged() {}
  virtual void RowHeightsChanged() {}
  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual void RowMoved(int FromIndex, int ToIndex);
  virtual void WMTimer(TMessage& M);
  // The move timer's identifier.
  static constexpr unsigned kMoveTimerId = 0x6701;
  // Makes (ACol, ARow) current: SelectCell first; with MoveAnchor the
  // selection collapses to it, else it stretches from the anchor. Scrolls the
  // cell into view. False when SelectCell refused.
  bool FocusCell(int ACol, int ARow, bool MoveAnchor);
  void MoveTopLeft(int ALeft, int ATop);
  // Moves TopRow / LeftCol the least that shows the cell in full.
  void ScrollIntoView(int ACol, int ARow);
  // Brings the scroll bars in line with the view (range, position, shown).
  void UpdateScrollRange();
  bool IsFixed(int ACol, int ARow) const { return ACol < FFixedCols || ARow < FFixedRows; }
  // Pixels of the fixed columns (rows), grid lines included.
  int FixedWidth() const;
  int FixedHeight() const;

  // The state below is the descendants' to read; set it through the setters, which repaint.
  TGridAxis FCols, FRows;
  int FFixedCols = 1, FFixedRows = 1;
  int FGridLineWidth = 1;
  TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TScrollStyle FScrollBars = ssBoth;
  friend bool InitializeFlatSB(HWND);
  friend bool UninitializeFlatSB(HWND);
  friend bool FlatSB_SetScrollProp(HWND, unsigned, intptr_t, bool);
  friend bool FlatSB_ShowScrollBar(HWND, int, bool);
  bool FFlatSB = false;
  int FFlatVertWidth = 0, FFlatHorzHeight = 0;
  int FFlatVertStyle = 0, FFlatHorzStyle = 0;
  TColor FFlatVertColor = clNone, FFlatHorzColor = clNone;
  TColor FFixedColor = clBtnFace;
  bool FDefaultDrawing = true;
  TGridState FGridState = gsNormal;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TBorderStyle FBorderStyle = bsNone;
  // Bars kept shown while everything fits, whether they scroll, thumb pages.
  bool FVertAlways = false, FHorzAlways = false, FVertEnabled = false, FHorzEnabled = false;
  int FVertPage = 0, FHorzPage = 0;
  int FCoveredBottom = 0;
  TGridCoord FCurrent{1, 1};
  TGridCoord FAnchor{1, 1};
  bool FSelectionMarkHidden = false;
  TGridCoord FTopLeft{1, 1};
  bool FVertBar = false, FHorzBar = false;
  bool FEditorMode = false;
  TInplaceEdit* FInplaceEdit = nullptr;
  TGridCoord FInplaceCell{-1, -1};
  // Sizing and moving lines with the mouse.
  // FSizingGrab: the border's distance from the mouse at the press.
  int FSizingIndex = -1, FSizingStart = 0, FSizingPos = -1, FSizingGrab = 0;
  int FMoveIndex = -1, FMoveTarget = -1;
  TPoint FMoveMouse{};
  bool FMoveTimer = false;
  bool FClickOnCurrent = false;
  // The line whose far edge is within 3 pixels of a point along one axis; -1 none.
  int SizingLineAt(bool Cols, int P) const;

private:
  void MoveTimerTick();
  void PaintLineFeedback();
  // The bars shown for a client size without bars.
  void ComputeBars(bool& vert, bool& horz) const;
  int MapToBar(int value, int first, int last) const;
  int MapFromBar(int pos, int first, int last) const;
  void ScrollRequest(int Bar, int Code, int Pos);
  void ClampCurrent();
  void SyncBarsToWidget();
  void HandleArrowWithCtrl(uint16_t Key);
  int LastVisibleRow() const;
  // The height rows may take below the fixed rows.
  int RowAreaHeight() const;
  // The first line to show so that `last` is the last one in full view.
  int FirstForLast(const TGridAxis& axis, int fixed, int last, int avail) const;
  int LastVisibleCol() const;
};

// A grid whose cells the owner paints (OnDrawCell).
class TDrawGrid : public TCustomGrid {
  ZV_CLASS(TDrawGrid)
public:
  explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
  TDrawCellEvent OnDrawCell;
  // The edit mask of a cell about to be edited (see TCustomMaskEdit).
  TGetEditEvent OnGetEditMask;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  std::string GetEditMask(TGridCell At) override;

protected:
  void DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) override;
  bool SelectCell(TGridCell At) override;
  void TopLeftChanged() override;
};

// A text and an object pointer per cell. Only rows that hold something take
// storage (a row is one block up to its last used column, with room for
// objects only once it holds one), so a grid of a million empty rows costs
// two words per row.
class TStringGrid : public TDrawGrid {
  ZV_CLASS(TStringGrid)
public:
  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;
  // An empty text for a cell never written (also outside the counts).
  const std::string& Cells(int ACol, int ARow) const;
  // The program's text for the cell: a text that changes the cell's is not
  // the user's (see CellTyped).
  void SetCells(int ACol, int ARow, const std::string& Value);
  void SetCells(int ACol, int ARow, std::string&& Value);
  // Whether the cell's text is the user's: typed, pasted or dropped into the
  // cell since the program last set it. A number the program shows reads
  // as its own, never as a text its user could read two ways. The mark
  // stays with its cell when rows and columns move, are inserted, removed
  // or sorted.
  bool CellTyped(int ACol, int ARow) const;
  // Shows Text, the program's text for Value (often with fewer digits), as
  // the desktop's user writes it (DesktopNumberText: the desktop's decimal
  // separator). While the cell holds that text as the program's, CellNumber
  // is Value itself: a number the user left is read as it was, not as its
  // text reads. It stays with its cell as the mark does.
  void SetCellNumber(int ACol, int ARow, TShownNumber Value, const std::string& Text);
  std::optional<double> CellNumber(int ACol, int ARow) const;
  // What a cell's text is: the user's, or the program's (and then perhaps
  // the text of a number it showed).
  struct TCellMark {
    double Number = 0;
    bool Typed = false;
    bool HasNumber = false;
  };
  TCellMark CellMark(int ACol, int ARow) const;
  // While one lives, the texts stored into the grid's cells are the user's:
  // the in-place editor's commit, a paste, a drop. A text stored that the
  // cell already holds keeps its mark, whoever stores it.
  class TUserText {
  public:
    explicit TUserText(TStringGrid* Grid) : FGrid(Grid) { ++FGrid->FUserText; }
    ~TUserText() { --FGrid->FUserText; }
    TUserText(const TUserText&) = delete;
    TUserText& operator=(const TUserText&) = delete;

  private:
    TStringGrid* FGrid;
  };
  // The object is not owned by the grid.
  TObject* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObject* Value);
  std::string GetEditText(TGridCell At) override;
  void SetEditText(TGridCell At, const std::string& Value) override;
  // Exchanges the texts and objects of two rows (every stored column) without
  // copying them; heights stay.
  void ExchangeRowCells(int Row1, int Row2);

protected:
  void DrawCell(TGridCell At, TRect ARect, TGridDrawState AState) override;
  void SizeChanged(int OldColCount, int OldRowCount) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void RowMoved(int FromIndex, int ToIndex) override;
  // Visits every stored cell that holds an object (also cells beyond the
  // counts that SizeChanged is about to drop).
  void ForEachObject(const std::function<void(int ACol, int ARow, TObject* Obj)>& Fn) const;
  // Makes room for Count cells in row ARow at once (a loader about to fill
  // the row), so the row is not grown cell by cell. The room of a row that
  // held nothing is cut from a chunk shared with the rows reserved before
  // it; the chunk is given back once none of its rows uses it any more.
  void ReserveRowCells(int ARow, int Count);
  // Moves the text of a cell, with its mark, to another cell and leaves the
  // first empty (the object stays).
  void MoveCellText(int FromCol, int FromRow, int ToCol, int ToRow);
  // Exchanges the texts of two cells with their marks.
  void ExchangeCellTexts(int Col1, int Row1, int Col2, int Row2);
  // Stores the text SetCellNumber shows for a number, and its mark.
  virtual void StoreCellNumber(TGridCell At, TShownNumber Value, const std::string& Text);
  // Sets a cell's mark alone (a text put back where it was, as it was).
  void SetCellTyped(int ACol, int ARow, bool Typed);
  // Puts a cell's mark back whole (its text put back as it was).
  void SetCellMark(int ACol, int ARow, const TCellMark& Mark);

private:
  template <class S>
  void StoreText(int ACol, int ARow, S&& Value);
  // Stores of TUserText alive.
  int FUserText = 0;
  // The stored cells of one row, and the chunks loaded rows share (grids.cpp).
  class TRowCells;
  struct TRowChunk;
  // The chunk reserved rows are cut from at present, nil before the first.
  TRowChunk* FChunk = nullptr;
  // The stored row, nil when it holds nothing.
  const TRowCells* StoredRow(int ARow) const;
  // The row of cell (ACol, ARow); raises for a cell out of the grid.
  TRowCells& RowOfCell(int ACol, int ARow);
  std::vector<TRowCells> FCells;
};
