// The string grid's events: the handler types of its On... members, in the
// order the grid fires them with (row before column where a declaration
// says so), and the listener told of changed cells. Every handler gets the
// grid as Sender.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "grid/gridsettings.h"
#include "grid/support/base_grid.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/hint_info.h"
#include "platform/rtl/datetime.h"

// A declaration is enough here, because this header names the grid only through a pointer. The
// grid derives from TGridEvents, so its definition needs this header first; including the grid's
// header here would close a circle.
class TPlusStringGrid;
// Named only as a pointer, in TGetEditorPropEvent. A handler that reaches into the link needs its
// full definition from elsewhere.
class TEditLink;

// The directions a drag near an edge scrolls the grid.
enum TDragScrollDirections { dsdUp, dsdDown, dsdLeft, dsdRight };
using TDragScrollDirection = TEnumSet<TDragScrollDirections>;
using TDragScrollEvent =
    std::function<void(TObject* Sender, int TopRow, int LeftCol, TDragScrollDirection& DragScrollDir, bool& CanScroll)>;

using TAutoAdvanceEvent =
    std::function<void(TObject* Sender, int OldRow, int OldCol, int& NewRow, int& NewCol, bool& Allow)>;
using TGridColorEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont)>;
using TGridAlignEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign)>;
using TWordWrapEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& WordWrap)>;
using TGetCheckEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TGridHintEvent = std::function<void(TObject* Sender, int ARow, int ACol, std::string& hintstr)>;
using TRowChangedEvent = std::function<void(TObject* Sender, int OldRow, int NewRow)>;
using TRowChangingEvent = std::function<void(TObject* Sender, int OldRow, int NewRow, bool& Allow)>;
using TColChangingEvent = std::function<void(TObject* Sender, int OldCol, int NewCol, bool& Allow)>;
using TCellChangingEvent =
    std::function<void(TObject* Sender, int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow)>;
using TCanAddRowEvent = std::function<void(TObject* Sender, bool& CanAdd)>;
using TAutoAddRowEvent = std::function<void(TObject* Sender, int ARow)>;
using TCanInsertRowEvent = std::function<void(TObject* Sender, int ARow, bool& CanInsert)>;
using TAutoInsertRowEvent = std::function<void(TObject* Sender, int ARow)>;
using TAutoInsertColEvent = std::function<void(TObject* Sender, int ACol)>;
using TCanDeleteRowEvent = std::function<void(TObject* Sender, int ARow, bool& CanDelete)>;
using TAutoDeleteRowEvent = std::function<void(TObject* Sender, int ARow)>;
using TClickSortEvent = std::function<void(TObject* Sender, int ACol)>;
using TCanSortEvent = std::function<void(TObject* Sender, int ACol, bool& DoSort)>;
using TNodeClickEvent = std::function<void(TObject* Sender, int ARow, int ARowreal)>;
using TNodeAllowEvent = std::function<void(TObject* Sender, int ARow, int ARowReal, bool& Allow)>;
using TCustomCompareEvent =
    std::function<void(TObject* Sender, const std::string& str1, const std::string& str2, int& Res)>;
using TGridFormatEvent =
    std::function<void(TObject* Sender, int ACol, TSortStyle& AStyle, std::string& aPrefix, std::string& aSuffix)>;
using TRawCompareEvent = std::function<void(TObject* Sender, int ACol, int Row1, int Row2, int& Res)>;
using TClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TDblClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TCanClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
using TCanEditCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& CanEdit)>;
using TIsFixedCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& IsFixed)>;
using TIsPasswordCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& IsPassword)>;
using TClipboardEvent = std::function<void(TObject* Sender, bool& Allow)>;
using TBeforeCellPasteEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Allow)>;
using TCellValidateEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Valid)>;
using TCellsChangedEvent = std::function<void(TObject* Sender, TRect R)>;
using TGridProgressEvent = std::function<void(TObject* Sender, int16_t progress)>;
using THasComboEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& HasComboBox)>;
using TGetEditorTypeEvent = std::function<void(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)>;
using TFloatFormatEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, bool& IsFloat, std::string& FloatFormat)>;
using TEllipsClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& S)>;
using TButtonClickEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TCheckBoxClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool State)>;
using TRadioClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AIdx)>;
using TEditCellDoneEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TEditChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TRowDisjunctSelectEvent = std::function<void(TObject* Sender, int ARow, bool AState, bool& Allow)>;
using TSelectionChanged = std::function<void(TObject* Sender, int ALeft, int ATop, int ARight, int ABottom)>;
using TColumnSizeEvent = std::function<void(TObject* Sender, int ACol, bool& Allow)>;
using TRowSizeEvent = std::function<void(TObject* Sender, int ARow, bool& Allow)>;
using TEndColumnSizeEvent = std::function<void(TObject* Sender, int ACol)>;
using TUpdateColumnSizeEvent = std::function<void(TObject* Sender, int ACol, int& AWidth)>;
using TEndRowSizeEvent = std::function<void(TObject* Sender, int ARow)>;
using TCellSaveLoadEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TScrollHintEvent = std::function<void(TObject* Sender, int ARow, std::string& hintstr)>;
using TAnchorClickEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, const std::string& Anchor, bool& AutoHandle)>;
using TAnchorEvent = std::function<void(TObject* Sender, int ARow, int ACol, const std::string& Anchor)>;
using TAnchorHintEvent = std::function<void(TObject* Sender, int ARow, int ACol, std::string& Anchor)>;

using TCustomCellDrawEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
                                                TGridDrawState AState, TRect ARect, bool Printing)>;
using TCustomCellSizeEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, int ACol, int ARow, TPoint& ASize, bool Printing)>;
using TGridBorderPropEvent = std::function<void(TObject* Sender, int ARow, int ACol, TPen* LeftPen, TPen* TopPen,
                                                TPen* RightPen, TPen* BottomPen)>;
// The borders of a cell the border hook draws.
enum TCellBorder { cbTop, cbLeft, cbRight, cbBottom };
using TCellBorders = TEnumSet<TCellBorder>;
using TGridBorderEvent = std::function<void(TObject* Sender, int ARow, int ACol, TPen* APen, TCellBorders& Borders)>;
using TOfficeHintEvent = std::function<void(TObject* Sender, int ACol, int ARow, TPlusHintInfo* OfficeHint)>;
using TGridBalloonEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::string& ATitle, std::string& AText, int& AIcon)>;
using TGridPrintPageEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, int PageNr, int PageXSize, int PageYSize)>;
using TGridPrintPageDoneEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int LastRow, int LastRowOffset,
                                                   int LastPage, int PageXSize, int PageYSize)>;
using TGridPrintStartEvent = std::function<void(TObject* Sender, int NrOfPages, int& FromPage, int& ToPage)>;
using TGridPrintCancelEvent = std::function<void(TObject* Sender, int PageNr, bool& Cancel)>;
using TDoFitToPageEvent = std::function<void(TObject* Sender, double& ScaleFactor, bool& Allow)>;
using TGridPrintNewPageEvent = std::function<void(TObject* Sender, int ARow, bool& NewPage)>;
using TGridPrintColumnWidthEvent = std::function<void(TObject* Sender, int ACol, int& Width)>;
using TGridPrintRowHeightEvent = std::function<void(TObject* Sender, int ARow, int& Height)>;
using TCellControlEvent = std::function<void(TObject* Sender, int ARow, int ACol, const std::string& CtrlID,
                                             const std::string& CtrlType, const std::string& CtrlVal)>;
using TCellComboControlEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, const std::string& CtrlID, const std::string& CtrlType,
                       const std::string& CtrlVal, TStringList* Values, bool& Edit, int& DropCount)>;
using TBeforeCellPasteWideEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& Value, bool& Allow)>;
using TCellValidateWideEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& Value, bool& Valid)>;
using TComboChangeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, int AItemIndex, const std::string& ASelection)>;
using TComboObjectChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AItemIndex,
                                                   const std::string& ASelection, TObject* AObject)>;
using TSpinClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AValue, bool UpDown)>;
using TFloatSpinClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, double AValue, bool UpDown)>;
using TDateTimeSpinClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, TDateTime AValue, bool UpDown)>;
using TDateTimeChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, TDateTime ADateTime)>;
using TFooterPaintEvent = std::function<void(TObject* Sender, int AColumn, TCanvas* Canvas, TRect ARect)>;
using TOleDragDropEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, const std::string& data, bool& Allow)>;
using TOleDroppedEvent = std::function<void(TObject* Sender, TGridRect ARect)>;
using TOleDragOverEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
using TOleDragStartEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TOleDragStopEvent = std::function<void(TObject* Sender, int OLEEffect)>;
using TOleDropColEvent = std::function<void(TObject* Sender, int ARow, int ACol, int DropCol)>;
using TOleDropFileEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, const std::string& FileName, bool& Allow)>;
using TSelectionResizeEvent = std::function<void(TObject* Sender, TGridRect OrigSelection, TGridRect NewSelection)>;
using TSetEditWideTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::u16string& Value)>;
using TGetEditWideTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& Value)>;
using TGetEditorPropEvent = std::function<void(TObject* Sender, int ACol, int ARow, TEditLink* AEditLink)>;

// An object told of cell changes (CellsChanged).
class TGridChangeListener {
public:
  // Virtual, so that deleting a listener through this interface runs the derived destructor. It
  // tells nobody that the listener is going: whoever still holds a pointer to it must drop that
  // first.
  virtual ~TGridChangeListener() = default;
  // The cells of R (Left, Top .. Right, Bottom: columns and rows) of Grid changed.
  virtual void CellsChanged(TPlusStringGrid* Grid, const TRect& R) = 0;
};

// The grid's events, which its owner sets; the grid fires each with itself as
// Sender. Only the grid derives from them.
class TGridEvents {
public:
  // Like the other events here a std::function, empty until it is set, and calling an empty one
  // throws std::bad_function_call. Test it before firing, as LoadFromCSV does with OnFileProgress.
  // One member holds one handler, so a second assignment replaces the first. This event puts the
  // row before the column in both pairs, and NewRow and NewCol are references, so a handler can
  // send the move elsewhere as well as refuse it through Allow.
  TAutoAdvanceEvent OnAutoAdvance;
  // The handler answers by changing the brush and font objects it is handed, since nothing is
  // returned; AState is a copy, and changes to it are lost.
  TGridColorEvent OnGetCellColor, OnGetCellPrintColor;
  // Both alignments are references: whatever the caller puts in them before the call stands when
  // the handler leaves them alone, so they must be filled first.
  TGridAlignEvent OnGetAlignment;
  // Column before row here, the reverse of OnGetAlignment just above. Both are plain ints, so a
  // handler with the two swapped still compiles and answers for the wrong cell.
  TWordWrapEvent OnGetWordWrap;
  TGetCheckEvent OnGetCheckTrue, OnGetCheckFalse;
  TGridHintEvent OnGridHint;
  // Carries no Allow, so a handler cannot refuse the change here; OnRowChanging is the one that
  // can.
  TRowChangedEvent OnRowUpdate;
  TRowChangingEvent OnRowChanging;
  TColChangingEvent OnColChanging;
  // The old and the new cell are each given row first, four ints in a row that the compiler cannot
  // tell apart.
  TCellChangingEvent OnCellChanging;
  TCanAddRowEvent OnCanAddRow;
  TAutoAddRowEvent OnAutoAddRow;
  TCanInsertRowEvent OnCanInsertRow;
  // Its type also serves OnRowDisjunctSelected, so a change to the signature touches both events.
  TAutoInsertRowEvent OnAutoInsertRow;
  TAutoInsertColEvent OnAutoInsertCol;
  TCanDeleteRowEvent OnCanDeleteRow;
  TAutoDeleteRowEvent OnAutoDeleteRow;
  TClickSortEvent OnClickSort;
  TCanSortEvent OnCanSort;
  // Two row numbers are passed, because a displayed row and a real row can differ once rows are
  // hidden; ColumnFigure converts from real to displayed with DisplRowNumber for the same reason.
  TNodeClickEvent OnExpandNode, OnContractNode;
  TNodeAllowEvent OnBeforeExpandNode, OnBeforeContractNode;
  // Gets the two texts to compare, whereas OnRawCompare gets two row numbers and leaves the
  // handler to fetch the cells. Both answer through Res alone.
  TCustomCompareEvent OnCustomCompare;
  TRawCompareEvent OnRawCompare;
  // Style, prefix and suffix are all references, so one call can settle all three for the column.
  TGridFormatEvent OnGetFormat;
  TClickCellEvent OnClickCell, OnRightClickCell;
  TDblClickCellEvent OnDblClickCell;
  TCanClickCellEvent OnCanClickCell;
  TCanEditCellEvent OnCanEditCell;
  TIsFixedCellEvent OnIsFixedCell;
  TIsPasswordCellEvent OnIsPasswordCell;
  // The anchor text is const here and in OnAnchorEnter and OnAnchorExit, but a plain reference in
  // OnAnchorHint, where the handler may replace it.
  TAnchorClickEvent OnAnchorClick;
  TAnchorEvent OnAnchorEnter, OnAnchorExit;
  TAnchorHintEvent OnAnchorHint;
  // These three name no cell: Allow decides on the operation as a whole.
  // OnClipboardBeforePasteCell is the one that works cell by cell.
  TClipboardEvent OnClipboardPaste, OnClipboardCopy, OnClipboardCut;
  // The handler can rewrite Value for this one cell, or turn the cell down through Allow.
  TBeforeCellPasteEvent OnClipboardBeforePasteCell;
  // Value is a reference next to Valid, so a handler can correct the text instead of rejecting it.
  TCellValidateEvent OnCellValidate;
  TCellsChangedEvent OnCellsChanged;
  TGridProgressEvent OnFileProgress, OnFilterProgress;
  THasComboEvent OnHasComboBox;
  TGetEditorTypeEvent OnGetEditorType;
  TFloatFormatEvent OnGetFloatFormat;
  TEllipsClickEvent OnEllipsClick;
  TButtonClickEvent OnButtonClick;
  // State is passed by value, so a handler learns the state but cannot change it through the
  // argument.
  TCheckBoxClickEvent OnCheckBoxClick, OnCheckBoxMouseUp;
  TRadioClickEvent OnRadioClick, OnRadioMouseUp;
  // These borrow the click type and so give the row first, while OnButtonClick and the check box
  // and radio events around them give the column first.
  TClickCellEvent OnDatePickerCloseUp, OnComboCloseUp;
  TNotifyEvent OnEditingDone;
  TEditCellDoneEvent OnEditCellDone;
  // Value is const: a handler can follow the typing but not alter it. OnCellValidate is where a
  // text can be changed.
  TEditChangeEvent OnEditChange;
  TRowDisjunctSelectEvent OnRowDisjunctSelect;
  // Shares the type of OnAutoInsertRow, so it passes the row alone; the new state, which
  // OnRowDisjunctSelect gets as AState, is not among the arguments.
  TAutoInsertRowEvent OnRowDisjunctSelected;
  // Four separate ints in the order column, row, column, row, unlike OnSelectionResize, which
  // passes whole TGridRect values.
  TSelectionChanged OnSelectionChanged;
  TScrollHintEvent OnScrollHint;
  // One type for sizing and moving: a handler set on both cannot tell from its arguments which of
  // the two is under way. The same holds for the row pair below.
  TColumnSizeEvent OnColumnSize, OnColumnMove;
  TRowSizeEvent OnRowSize, OnRowMove;
  TEndColumnSizeEvent OnEndColumnSize;
  // AWidth is a reference, so the handler can replace the width; OnEndColumnSize only names the
  // column.
  TUpdateColumnSizeEvent OnUpdateColumnSize;
  TEndRowSizeEvent OnEndRowSize;
  // Value can be replaced in both directions, so text converted by the save handler must be
  // converted back by the load handler for a file to round-trip.
  TCellSaveLoadEvent OnSaveCell, OnLoadCell;
  TCustomCellDrawEvent OnCustomCellDraw;
  TCustomCellSizeEvent OnCustomCellSize;
  // Hands over one pen for each side, so the sides can differ; OnGetCellBorder has a single pen
  // and a set that says which sides it draws.
  TGridBorderPropEvent OnGetCellBorderProp;
  TGridBorderEvent OnGetCellBorder;
  // Asked for each cell of a printout; stored with the form, since the grid
  // itself does not print.
  TGridBorderEvent OnGetCellPrintBorder;
  TOfficeHintEvent OnOfficeHint;
  TGridBalloonEvent OnCellBalloon;
  TGridPrintPageEvent OnPrintPage;
  TGridPrintPageDoneEvent OnPrintPageDone;
  // FromPage and ToPage are references the handler can narrow, while NrOfPages is only
  // information.
  TGridPrintStartEvent OnPrintStart;
  TGridPrintCancelEvent OnPrintCancel;
  TDoFitToPageEvent OnFitToPage;
  TGridPrintNewPageEvent OnPrintNewPage;
  TGridPrintColumnWidthEvent OnPrintSetColumnWidth;
  TGridPrintRowHeightEvent OnPrintSetRowHeight;
  TCellControlEvent OnControlClick, OnControlEditDone;
  // The handler fills the list it is given through the Values pointer; Edit and DropCount are
  // answered by reference in the same call.
  TCellComboControlEvent OnControlComboList;
  // The UTF-16 counterpart of OnClipboardBeforePasteCell. Lengths and positions differ between the
  // two: an accented e is one unit here but two bytes in a UTF-8 std::string.
  TBeforeCellPasteWideEvent OnClipboardBeforePasteWideCell;
  TCellValidateWideEvent OnCellValidateWide;
  TComboChangeEvent OnComboChange;
  // The arguments of OnComboChange plus an object pointer, which says nothing about ownership.
  TComboObjectChangeEvent OnComboObjectChange;
  // The three kinds of spin event differ in the type of AValue alone: int here, double for the
  // float one, TDateTime for time and date.
  TSpinClickEvent OnSpinClick;
  TFloatSpinClickEvent OnFloatSpinClick;
  TDateTimeSpinClickEvent OnTimeSpinClick, OnDateSpinClick;
  TNotifyEvent OnRichEditSelectionChange;
  TDateTimeChangeEvent OnDateTimeChange;
  // Gives a column but no row.
  TFooterPaintEvent OnFooterPaint;
  TOleDragDropEvent OnOleDrop, OnOleDrag;
  TOleDroppedEvent OnOleDropped;
  TOleDragOverEvent OnOleDragOver;
  TOleDragStartEvent OnOleDragStart;
  TOleDragStopEvent OnOleDragStop;
  TOleDropColEvent OnOleDropCol;
  TOleDropFileEvent OnOleDropFile;
  // Both rectangles are copies, so neither event can change or refuse the resize through its
  // arguments.
  TSelectionResizeEvent OnSelectionResize, OnSelectionResized;
  // Value is const here because the text travels to the handler; in OnGetEditWideText it is a
  // reference because the text comes back.
  TSetEditWideTextEvent OnSetEditWideText;
  TGetEditWideTextEvent OnGetEditWideText;
  TGetEditorPropEvent OnGetEditorProp;

protected:
  // Constructor and destructor are protected, so this class exists only as a base.
  TGridEvents() = default;
  // Need not be virtual: being protected, it stops outside code from deleting the grid through a
  // TGridEvents pointer, which would skip the derived destructor.
  ~TGridEvents() = default;
  // Deleting the copy here also keeps a derived grid from getting an implicit one, so handlers
  // never end up shared by accident between two grids. No move is declared either, so an attempted
  // move is refused too.
  TGridEvents(const TGridEvents&) = delete;
  TGridEvents& operator=(const TGridEvents&) = delete;
};
