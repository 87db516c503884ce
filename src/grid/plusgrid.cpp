// The string grid the windows use: typed cells, selections, merges, hidden rows, filters and its properties.
#include "grid/plusgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/plusgrid_editlink.h"
#include "grid/plusgrid_editor.h"
#include "grid/plusgrid_files.h"
#include "grid/plusgrid_filter.h"
#include "grid/plusgrid_footer.h"
#include "grid/plusgrid_graphics.h"
#include "grid/plusgrid_hidden.h"
#include "grid/plusgrid_panning.h"
#include "grid/plusgrid_scrolling.h"
#include "grid/plusgrid_search.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "grid/support/publish_helpers.h"
#include "grid/support/visual_styles.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/controls/uitypes.h"

namespace {

// ZV_ENUM puts parentheses after its Info argument, so it needs a plain function name. These small
// wrappers give it one for each enum whose names come from a template or from another function.
const TEnumInfo& FilterOperationInfo() { return EnumNamesOf<TFilterOperation>(); }
const TEnumInfo& FilterCellsInfo() { return EnumNamesOf<TFilterCells>(); }
const TEnumInfo& BiDiModeInfo() { return BiDiModeEnumInfo(); }
const TEnumInfo& GridLookInfo() { return EnumNamesOf<TGridLook>(); }
const TEnumInfo& ScrollStyleInfo() { return EnumNamesOf<TScrollStyle>(); }
const TEnumInfo& ScrollBarAlwaysInfo() { return EnumNamesOf<TScrollBarAlways>(); }
const TEnumInfo& ScrollTypeInfo() { return EnumNamesOf<TScrollType>(); }
const TEnumInfo& ScrollHintInfo() { return EnumNamesOf<TScrollHintType>(); }
const TEnumInfo& IntelliPanInfo() { return EnumNamesOf<TIntelliPan>(); }
const TEnumInfo& VAlignInfo() { return EnumNamesOf<TVAlignment>(); }

}  // namespace

// Windows hands out the number at run time and gives the same one for the same text across the
// session. It is therefore no compile-time constant and can't be a case label. The static keeps
// the result of the first call.
unsigned GridEditDoneMessage() {
  static const unsigned msg = RegisterWindowMessage("GridEditDone");
  return msg;
}

namespace {

// The grid's class is known to the form reader from the start.
const bool gRegistered = [] {
  RegisterClass(&TPlusStringGrid::StaticClass());
  // Calling it here settles the message number during static initialisation, so later calls just
  // read the stored value.
  GridEditDoneMessage();
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------
// TGridItem, TFilterData, TFilter

ZV_CLASS_IMPL(TGridItem, TCollectionItem)

void TGridItem::DeclareProperties(TClassInfo& c) {
  using T = TGridItem;
  // FHiddenRows creates its items from this class, so a hidden row is kept as one such item with
  // its index, height and cell list.
  c.Integer<T>("Idx", &T::Idx, &T::SetIdx);
  c.Integer<T>("Height", &T::Height, &T::SetHeight);
  c.Object<T, TStringList>("Items", &T::Items, &T::SetItems);
}

TGridItem::TGridItem(TCollection* Collection)
    : TCollectionItem(Collection), FOwnItems(std::make_unique<TStringList>()) {
  // FItems is a plain pointer into the list that FOwnItems owns and frees, so it must not be
  // deleted on its own.
  FItems = FOwnItems.get();
}

TGridItem::~TGridItem() = default;

ZV_CLASS_IMPL(TFilterData, TCollectionItem)

void TFilterData::DeclareProperties(TClassInfo& c) {
  using T = TFilterData;
  c.Integer<T>("Column", &T::Column, &T::SetColumn, 0);
  c.String<T>("Condition", &T::Condition, &T::SetCondition, std::string());
  c.Boolean<T>("CaseSensitive", &T::CaseSensitive, &T::SetCaseSensitive, true);
  c.Enum<T>("Data", FilterCellsInfo(), &T::Data, &T::SetData, fcVirtual);
  c.String<T>("Prefix", &T::Prefix, &T::SetPrefix, std::string());
  c.String<T>("Suffix", &T::Suffix, &T::SetSuffix, std::string());
  c.Enum<T>("Operation", FilterOperationInfo(), &T::Operation, &T::SetOperation, foSHORT);
}

// A null source or one of another class is ignored without an error. The fields are copied
// directly and not through the setters, so nothing a setter might do besides storing happens here.
void TFilterData::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TFilterData*>(Source);
  if (!s) return;
  FColumn = s->FColumn;
  FCondition = s->FCondition;
  FCaseSensitive = s->FCaseSensitive;
  FSuffix = s->FSuffix;
  FPrefix = s->FPrefix;
  FOperation = s->FOperation;
  FData = s->FData;
}

ZV_CLASS_IMPL_NOPROPS(TFilter, TOwnedCollection)

// ---------------------------------------------------------------------------
// TPlusStringGrid: published properties

ZV_CLASS_IMPL(TPlusStringGrid, TBaseGrid)

void TPlusStringGrid::DeclareProperties(TClassInfo& c) {
  using T = TPlusStringGrid;
// The macros build the published name, the getter and the setter from one word, so a property must
// have a matching pair Name and SetName. ZV_INT(ColCount, 5) becomes c.Integer<T>("ColCount",
// &T::ColCount, &T::SetColCount, 5). Properties whose accessors are named otherwise or live in a
// helper object are written out by hand.
#define ZV_BOOL(Name, Def) c.Boolean<T>(#Name, &T::Name, &T::Set##Name, Def);
#define ZV_INT(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def);
// Colours are published as integers with the colour identifiers attached, so a value can be
// matched with a name such as clBlue.
#define ZV_COLOR(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def).WithIdents(&ColorIdents());
#define ZV_ENUM(Name, Info, Def) c.Enum<T>(#Name, Info(), &T::Name, &T::Set##Name, Def);
#define ZV_OBJ(Name, Class) c.Object<T, Class>(#Name, &T::Name, &T::Set##Name);
// Events are public members without accessors, so two captureless lambdas stand in for the getter
// and setter. Reading returns a copy of the handler, and writing moves the new one in.
#define ZV_EVENT(Name, Type) \
  c.Method<T, Type>( \
      #Name, [](T* p) { return p->Name; }, [](T* p, Type e) { p->Name = std::move(e); });
  ZV_INT(ColCount, 5)
  ZV_INT(RowCount, 10)
  ZV_INT(FixedCols, 1)
  ZV_INT(FixedRows, 1)
  ZV_INT(FixedColWidth, 64)
  ZV_INT(FixedRowHeight, 21)
  ZV_INT(DefaultRowHeight, 21)
  ZV_INT(FixedRightCols, 0)
  ZV_INT(FixedFooters, 0)
  ZV_BOOL(FixedRowAlways, false)
  ZV_BOOL(FixedColAlways, false)
  ZV_BOOL(FixedAsButtons, false)
  ZV_OBJ(FixedFont, TFont)
  ZV_OBJ(ColumnHeaders, TStringList)
  ZV_OBJ(RowHeaders, TStringList)
  c.Boolean<T>("WordWrap", &T::GridWordWrap, &T::SetGridWordWrap, true);
  ZV_ENUM(VAlignment, VAlignInfo, vtaTop)
  ZV_BOOL(Multilinecells, false)
  ZV_BOOL(IntegralHeight, false)
  ZV_BOOL(AutoSize, false)
  ZV_BOOL(SizeWithForm, false)
  ZV_BOOL(EnhRowColMove, true)
  ZV_ENUM(BorderStyle, BorderStyleEnumInfo, bsNone)
  ZV_ENUM(BiDiMode, BiDiModeInfo, bdLeftToRight)
  ZV_ENUM(Look, GridLookInfo, glXP)
  ZV_BOOL(Flat, false)
  ZV_OBJ(ProgressAppearance, TGridProgressAppearance)
  ZV_COLOR(SelectionColor, 0xEACAB6)
  ZV_COLOR(SelectionColorTo, clNone)
  ZV_COLOR(SelectionTextColor, clBlack)
  ZV_BOOL(SelectionRectangle, false)
  ZV_BOOL(SelectionResizer, false)
  ZV_BOOL(SelectionRTFKeep, false)
  ZV_BOOL(ShowSelection, true)
  ZV_BOOL(HideFocusRect, false)
  ZV_BOOL(ActiveCellShow, false)
  ZV_OBJ(ActiveCellFont, TFont)
  ZV_COLOR(ActiveCellColor, clGray)
  ZV_COLOR(ActiveCellColorTo, clNone)
  ZV_BOOL(AutoThemeAdapt, false)
  ZV_BOOL(Hovering, false)
  ZV_OBJ(RowIndicator, TBitmap)
  c.String<T>("FloatFormat", &T::FloatFormat, &T::SetFloatFormat, std::string("%.2f"));
  ZV_BOOL(AutoNumAlign, false)
  ZV_BOOL(EnhTextSize, false)
  ZV_BOOL(EnableHTML, true)
  ZV_BOOL(EnableBlink, false)
  ZV_OBJ(HTMLSettings, THTMLSettings)
  ZV_BOOL(HTMLHint, false)
  ZV_COLOR(URLColor, clBlue)
  ZV_BOOL(URLShow, false)
  ZV_BOOL(URLFull, false)
  ZV_BOOL(URLEdit, false)
  ZV_BOOL(AnchorHint, false)
  ZV_ENUM(DefaultEditor, EditorTypeEnumInfo, edNormal)
  ZV_BOOL(EditWithTags, false)
  ZV_INT(MaxEditLength, 0)
  ZV_BOOL(Lookup, false)
  ZV_BOOL(LookupCaseSensitive, false)
  ZV_BOOL(LookupHistory, false)
  ZV_OBJ(LookupItems, TStringList)
  ZV_BOOL(OemConvert, false)
  ZV_BOOL(ExcelStyleDecimalSeparator, false)
  ZV_OBJ(CellChecker, TPlusStringGridCheck)
  ZV_OBJ(SizeWhileTyping, TSizeWhileTyping)
  ZV_OBJ(Navigation, TNavigation)
  ZV_OBJ(MouseActions, TMouseActions)
  c.Object<T, TDragScrollOptions>(
      "DragScrollOptions", [](T* p) { return p->Scrolling().DragScrollOptions(); },
      [](T* p, TDragScrollOptions* v) { p->Scrolling().SetDragScrollOptions(v); });
  ZV_ENUM(ScrollBars, ScrollStyleInfo, ssBoth)
  c.Enum<T>(
      "ScrollBarAlways", ScrollBarAlwaysInfo(), [](T* p) { return p->Scrolling().ScrollBarAlways(); },
      [](T* p, TScrollBarAlways v) { p->Scrolling().SetScrollBarAlways(v); }, saNone);
  // The scrolling helper holds this value, not the grid. The lambdas fetch the helper through
  // Scrolling() at each access, so it must exist before a property is read or written; the
  // constructor creates it in its initialiser list.
  c.Enum<T>(
      "ScrollType", ScrollTypeInfo(), [](T* p) { return p->Scrolling().ScrollType(); },
      [](T* p, TScrollType v) { p->Scrolling().SetScrollType(v); }, ssNormal);
  ZV_COLOR(ScrollColor, clNone)
  ZV_INT(ScrollWidth, 17)
  c.Boolean<T>(
      "ScrollProportional", [](T* p) { return p->Scrolling().ScrollProportional(); },
      [](T* p, bool v) { p->Scrolling().SetScrollProportional(v); }, false);
  ZV_BOOL(ScrollSynch, false)
  ZV_ENUM(ScrollHints, ScrollHintInfo, shNone)
  ZV_BOOL(EnableWheel, true)
  ZV_ENUM(IntelliPan, IntelliPanInfo, ipVertical)
  ZV_BOOL(IntelliZoom, true)
  ZV_COLOR(HintColor, clInfoBk)
  ZV_BOOL(HintShowCells, false)
  ZV_BOOL(HintShowLargeText, false)
  ZV_BOOL(HintShowSizing, false)
  c.Object<T, TFilter>(
      "Filter", [](T* p) { return p->Filtering().Filter(); }, [](T* p, TFilter* v) { p->Filtering().SetFilter(v); });
  // Like Filter, this lives in the filter helper, and setting it runs that helper's
  // SetFilterActive.
  c.Boolean<T>(
      "FilterActive", [](T* p) { return p->Filtering().FilterActive(); },
      [](T* p, bool v) { p->Filtering().SetFilterActive(v); }, false);
  ZV_OBJ(CellNode, TCellNode)
  ZV_OBJ(ColumnSize, TColumnSize)
  ZV_OBJ(PrintSettings, TPrintSettings)
  ZV_OBJ(Bands, TBands)
  ZV_OBJ(ControlLook, TControlLook)
  ZV_OBJ(ShowModified, TShowModified)
  c.Object<T, TSortSettings>(
      "SortSettings", [](T* p) { return p->Sorting().SortSettings(); },
      [](T* p, TSortSettings* v) { p->Sorting().SetSortSettings(v); });
  ZV_OBJ(Grouping, TGrouping)
  ZV_OBJ(FloatingFooter, TFloatingFooter)
  ZV_OBJ(BackGround, TBackGround)
  ZV_OBJ(SearchFooter, TSearchFooter)
  ZV_OBJ(DragDropSettings, TDragDropSettings)
  ZV_OBJ(Balloon, TBalloonSettings)
  ZV_EVENT(OnGetCellBorder, TGridBorderEvent)
  ZV_OBJ(OfficeHint, TPlusHintInfo)
  ZV_OBJ(PictureContainer, TPictureContainer)
  ZV_OBJ(GridImages, TCustomImageList)
  c.String<T>("Version", &T::Version, &T::SetVersion, std::nullopt);
  PublishMenuAndDrag<T>(c);

  ZV_EVENT(OnAutoAdvance, TAutoAdvanceEvent)
  ZV_EVENT(OnGetCellColor, TGridColorEvent)
  ZV_EVENT(OnGetCellPrintColor, TGridColorEvent)
  ZV_EVENT(OnGetCellPrintBorder, TGridBorderEvent)
  ZV_EVENT(OnGetAlignment, TGridAlignEvent)
  ZV_EVENT(OnGetWordWrap, TWordWrapEvent)
  ZV_EVENT(OnGetCheckTrue, TGetCheckEvent)
  ZV_EVENT(OnGetCheckFalse, TGetCheckEvent)
  ZV_EVENT(OnGridHint, TGridHintEvent)
  ZV_EVENT(OnRowUpdate, TRowChangedEvent)
  ZV_EVENT(OnRowChanging, TRowChangingEvent)
  ZV_EVENT(OnColChanging, TColChangingEvent)
  ZV_EVENT(OnCellChanging, TCellChangingEvent)
  ZV_EVENT(OnCanAddRow, TCanAddRowEvent)
  ZV_EVENT(OnAutoAddRow, TAutoAddRowEvent)
  ZV_EVENT(OnCanInsertRow, TCanInsertRowEvent)
  ZV_EVENT(OnAutoInsertRow, TAutoInsertRowEvent)
  ZV_EVENT(OnAutoInsertCol, TAutoInsertColEvent)
  ZV_EVENT(OnCanDeleteRow, TCanDeleteRowEvent)
  ZV_EVENT(OnAutoDeleteRow, TAutoDeleteRowEvent)
  ZV_EVENT(OnClickSort, TClickSortEvent)
  ZV_EVENT(OnCanSort, TCanSortEvent)
  ZV_EVENT(OnExpandNode, TNodeClickEvent)
  ZV_EVENT(OnContractNode, TNodeClickEvent)
  ZV_EVENT(OnBeforeExpandNode, TNodeAllowEvent)
  ZV_EVENT(OnBeforeContractNode, TNodeAllowEvent)
  ZV_EVENT(OnCustomCompare, TCustomCompareEvent)
  ZV_EVENT(OnRawCompare, TRawCompareEvent)
  ZV_EVENT(OnGetFormat, TGridFormatEvent)
  ZV_EVENT(OnClickCell, TClickCellEvent)
  ZV_EVENT(OnRightClickCell, TClickCellEvent)
  ZV_EVENT(OnDblClickCell, TDblClickCellEvent)
  ZV_EVENT(OnCanClickCell, TCanClickCellEvent)
  ZV_EVENT(OnCanEditCell, TCanEditCellEvent)
  ZV_EVENT(OnIsFixedCell, TIsFixedCellEvent)
  ZV_EVENT(OnIsPasswordCell, TIsPasswordCellEvent)
  ZV_EVENT(OnAnchorClick, TAnchorClickEvent)
  ZV_EVENT(OnAnchorEnter, TAnchorEvent)
  ZV_EVENT(OnAnchorExit, TAnchorEvent)
  ZV_EVENT(OnAnchorHint, TAnchorHintEvent)
  ZV_EVENT(OnClipboardPaste, TClipboardEvent)
  ZV_EVENT(OnClipboardCopy, TClipboardEvent)
  ZV_EVENT(OnClipboardCut, TClipboardEvent)
  ZV_EVENT(OnClipboardBeforePasteCell, TBeforeCellPasteEvent)
  ZV_EVENT(OnCellValidate, TCellValidateEvent)
  ZV_EVENT(OnCellsChanged, TCellsChangedEvent)
  ZV_EVENT(OnFileProgress, TGridProgressEvent)
  ZV_EVENT(OnFilterProgress, TGridProgressEvent)
  ZV_EVENT(OnHasComboBox, THasComboEvent)
  ZV_EVENT(OnGetEditorType, TGetEditorTypeEvent)
  ZV_EVENT(OnGetFloatFormat, TFloatFormatEvent)
  ZV_EVENT(OnEllipsClick, TEllipsClickEvent)
  ZV_EVENT(OnButtonClick, TButtonClickEvent)
  ZV_EVENT(OnCheckBoxClick, TCheckBoxClickEvent)
  ZV_EVENT(OnCheckBoxMouseUp, TCheckBoxClickEvent)
  ZV_EVENT(OnRadioClick, TRadioClickEvent)
  ZV_EVENT(OnRadioMouseUp, TRadioClickEvent)
  ZV_EVENT(OnDatePickerCloseUp, TClickCellEvent)
  ZV_EVENT(OnComboCloseUp, TClickCellEvent)
  ZV_EVENT(OnEditingDone, TNotifyEvent)
  ZV_EVENT(OnEditCellDone, TEditCellDoneEvent)
  ZV_EVENT(OnEditChange, TEditChangeEvent)
  ZV_EVENT(OnRowDisjunctSelect, TRowDisjunctSelectEvent)
  ZV_EVENT(OnRowDisjunctSelected, TAutoInsertRowEvent)
  ZV_EVENT(OnSelectionChanged, TSelectionChanged)
  ZV_EVENT(OnScrollHint, TScrollHintEvent)
  ZV_EVENT(OnColumnSize, TColumnSizeEvent)
  ZV_EVENT(OnColumnMove, TColumnSizeEvent)
  ZV_EVENT(OnRowSize, TRowSizeEvent)
  ZV_EVENT(OnRowMove, TRowSizeEvent)
  ZV_EVENT(OnEndColumnSize, TEndColumnSizeEvent)
  ZV_EVENT(OnUpdateColumnSize, TUpdateColumnSizeEvent)
  ZV_EVENT(OnEndRowSize, TEndRowSizeEvent)
  ZV_EVENT(OnSaveCell, TCellSaveLoadEvent)
  ZV_EVENT(OnLoadCell, TCellSaveLoadEvent)
  ZV_EVENT(OnCustomCellDraw, TCustomCellDrawEvent)
  ZV_EVENT(OnCustomCellSize, TCustomCellSizeEvent)
  ZV_EVENT(OnGetCellBorderProp, TGridBorderPropEvent)
  ZV_EVENT(OnOfficeHint, TOfficeHintEvent)
  ZV_EVENT(OnCellBalloon, TGridBalloonEvent)
  ZV_EVENT(OnPrintPage, TGridPrintPageEvent)
  ZV_EVENT(OnPrintPageDone, TGridPrintPageDoneEvent)
  ZV_EVENT(OnPrintStart, TGridPrintStartEvent)
  ZV_EVENT(OnPrintCancel, TGridPrintCancelEvent)
  ZV_EVENT(OnFitToPage, TDoFitToPageEvent)
  ZV_EVENT(OnPrintNewPage, TGridPrintNewPageEvent)
  ZV_EVENT(OnPrintSetColumnWidth, TGridPrintColumnWidthEvent)
  ZV_EVENT(OnPrintSetRowHeight, TGridPrintRowHeightEvent)
  ZV_EVENT(OnControlClick, TCellControlEvent)
  ZV_EVENT(OnControlEditDone, TCellControlEvent)
  ZV_EVENT(OnControlComboList, TCellComboControlEvent)
  ZV_EVENT(OnClipboardBeforePasteWideCell, TBeforeCellPasteWideEvent)
  ZV_EVENT(OnCellValidateWide, TCellValidateWideEvent)
  ZV_EVENT(OnComboChange, TComboChangeEvent)
  ZV_EVENT(OnComboObjectChange, TComboObjectChangeEvent)
  ZV_EVENT(OnSpinClick, TSpinClickEvent)
  ZV_EVENT(OnFloatSpinClick, TFloatSpinClickEvent)
  ZV_EVENT(OnTimeSpinClick, TDateTimeSpinClickEvent)
  ZV_EVENT(OnDateSpinClick, TDateTimeSpinClickEvent)
  ZV_EVENT(OnRichEditSelectionChange, TNotifyEvent)
  c.Method<T, TDragScrollEvent>(
      "OnDragScroll", [](T* p) { return p->Scrolling().OnDragScroll; },
      [](T* p, TDragScrollEvent e) { p->Scrolling().OnDragScroll = std::move(e); });
  // The macros are undefined after this last group, so their short names can't leak into the rest
  // of the source.
  ZV_EVENT(OnDateTimeChange, TDateTimeChangeEvent)
  ZV_EVENT(OnFooterPaint, TFooterPaintEvent)
  ZV_EVENT(OnOleDrop, TOleDragDropEvent)
  ZV_EVENT(OnOleDropped, TOleDroppedEvent)
  ZV_EVENT(OnOleDrag, TOleDragDropEvent)
  ZV_EVENT(OnOleDragOver, TOleDragOverEvent)
  ZV_EVENT(OnOleDragStart, TOleDragStartEvent)
  ZV_EVENT(OnOleDragStop, TOleDragStopEvent)
  ZV_EVENT(OnOleDropCol, TOleDropColEvent)
  ZV_EVENT(OnOleDropFile, TOleDropFileEvent)
  ZV_EVENT(OnSelectionResize, TSelectionResizeEvent)
  ZV_EVENT(OnSelectionResized, TSelectionResizeEvent)
  ZV_EVENT(OnSetEditWideText, TSetEditWideTextEvent)
  ZV_EVENT(OnGetEditWideText, TGetEditWideTextEvent)
  ZV_EVENT(OnGetEditorProp, TGetEditorPropEvent)
#undef ZV_BOOL
#undef ZV_INT
#undef ZV_COLOR
#undef ZV_ENUM
#undef ZV_OBJ
#undef ZV_EVENT
}

// ---------------------------------------------------------------------------
// Lifecycle

TPlusStringGrid::TPlusStringGrid(TComponent* AOwner)
    : TBaseGrid(AOwner),
      TGridDragDrop(this),
      FPanning(std::make_unique<TGridPanning>(TGridOwnerPass(), *this)),
      FGraphics(std::make_unique<TGridGraphics>(TGridOwnerPass(), *this)),
      FSearch(std::make_unique<TGridSearch>(TGridOwnerPass(), *this)),
      FFiles(std::make_unique<TGridFiles>(TGridOwnerPass(), *this)),
      FSorting(std::make_unique<TGridSorting>(TGridOwnerPass(), *this)),
      FFiltering(std::make_unique<TGridFilter>(TGridOwnerPass(), *this)),
      FScrolling(std::make_unique<TGridScrolling>(TGridOwnerPass(), *this)),
      FMouseActions(std::make_unique<TMouseActions>(this)),
      FNavigation(std::make_unique<TNavigation>()),
      FColumnSize(std::make_unique<TColumnSize>(this)),
      FCellNode(std::make_unique<TCellNode>(this)),
      FSizeWhileTyping(std::make_unique<TSizeWhileTyping>()),
      FHTMLSettings(std::make_unique<THTMLSettings>()),
      FPrintSettings(std::make_unique<TPrintSettings>(this)),
      FBands(std::make_unique<TBands>(this)),
      FControlLook(std::make_unique<TControlLook>(this)),
      FShowModified(std::make_unique<TShowModified>(this)),
      FProgressAppearance(std::make_unique<TGridProgressAppearance>()),
      FHiddenRows(std::make_unique<TCollection>(&TGridItem::StaticClass())),
      FFixedFont(std::make_unique<TFont>()),
      FActiveCellFont(std::make_unique<TFont>()),
      FColumnHeaders(std::make_unique<TStringList>()),
      FRowHeaders(std::make_unique<TStringList>()),
      FLookupItems(std::make_unique<TStringList>()),
      FMergedColumns(std::make_unique<TIntList>(-1, -1)),
      FPaintList(std::make_unique<TIntList>(-1, -1)),
      FSelectedRowList(std::make_unique<TIntList>(-1, -1)),
      FRowModifiedList(std::make_unique<TIntList>(-1, -1)),
      FColumnOrder(std::make_unique<TIntList>(-1, -1)),
      FRowIndicator(std::make_unique<TBitmap>()),
      FControlList(std::make_unique<TControlList>()),
      FOfficeHint(std::make_unique<TPlusHintInfo>()),
      FPictureCache(std::make_unique<THTMLPictureCache>()) {
  FFixedFont->SetName("Tahoma");
  FFixedFont->SetStyle(TFontStyles{fsBold});
  // The handlers are attached after the name and style are set, so this first set-up doesn't ask
  // for a repaint while the grid is still being built. From here on, a change to the font repaints
  // the grid.
  FFixedFont->OnChange = [this](TObject*) { Invalidate(); };
  FActiveCellFont->SetStyle(TFontStyles{fsBold});
  if (Designing()) FActiveCellFont->SetName("Tahoma");
  FActiveCellFont->OnChange = [this](TObject*) { Invalidate(); };
  // An edit of the header list goes straight to the grid: first ColumnHeadersChanged reacts to the
  // new list, then WriteColumnHeaders writes it out. Loaded calls the second step again once the
  // form's properties are in.
  FColumnHeaders->OnChange = [this](TObject*) {
    ColumnHeadersChanged();
    WriteColumnHeaders();
  };
  FRowHeaders->OnChange = [this](TObject*) { WriteRowHeaders(); };
  // The list of merged columns drives the merging, so adding or removing a column number there is
  // enough to run MergeColumns.
  FMergedColumns->OnChange = [this](TObject*, int, int) { MergeColumns(); };
  FProgressAppearance->OnChange = [this](TObject*) { Invalidate(); };
  FShowModified->OnChange = [this](TObject*) { ModifiedChanged(); };

  // The qualified call goes past the grid's own SetScrollBars and leaves FGridScrollBars as it is.
  TCustomGrid::SetScrollBars(ssBoth);
  SetRowCount(10);
  // This is a high-water mark: SetColCount raises it and doesn't lower it. It starts at the column
  // count the base class chose.
  FMaxColCountSet = ColCount();
  SetBounds(Left(), Top(), 400, 250);

  // One flag per column, all shown at first. SizeChanged keeps the length in step when columns
  // come or go.
  FColVisible.assign(static_cast<size_t>(ColCount()), true);
  TCustomGrid::SetDefaultRowHeight(21);
  FFixedRowHeight = 21;
  // The width comes from the system's vertical scroll bar, so the starting value depends on the
  // settings of the machine.
  FScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  FXPFlag = IsWinXP() && ThemesActive();
  // These two remember the real fixed counts. SetRowCount and SetColCount put them back after a
  // change of size when a fixed row or column must always stay.
  FAlwaysFixedRows = TCustomGrid::FixedRows();
  FAlwaysFixedCols = TCustomGrid::FixedCols();

  CreateRichEdits();
  // The arrow windows and the editor controls exist only in a running program, so code that also
  // runs in the designer can't count on them.
  if (!Designing()) {
    for (int d = 0; d < 4; ++d) {
      FArrows[d] = new TArrowWindow(this, d);
      FArrows[d]->SetVisible(false);
    }
    CreateEditorControls();
  }

  // Follow the owning form through its listener list; its OnResize stays its own.
  if (auto* form = dynamic_cast<TCustomForm*>(AOwner); form && !Designing()) {
    FResizeForm = form;
    // This is the same object as FResizeForm, held as a component. The destructor reads its state
    // through this pointer before it decides whether the form may still be called.
    FResizeFormComponent = AOwner;
    // The size of the form at this moment is the baseline from which FormResized measures growth.
    FFormWidth = form->Width();
    FFormHeight = form->Height();
    // The callback captures this grid, so it has to be removed before the grid goes; the
    // destructor does that.
    form->AddResizeListener(this, [this] { FormResized(); });
  }
}

// The grid grows by as much as the form did since the last size that was applied. A grid 400 wide
// on a form going from 800 to 900 becomes 400 + 900 - 800 = 500 wide.
void TPlusStringGrid::FormResized() {
  if (Designing() || ComponentState().Contains(csDestroying) || !FResizeForm) return;
  if (FSizeWithForm) {
    int w = Width() + FResizeForm->Width() - FFormWidth;
    int h = Height() + FResizeForm->Height() - FFormHeight;
    if (w > 0 && h > 0) {
      SetBounds(Left(), Top(), w, h);
      // The baseline moves only together with the grid. If the form shrinks from 800 to 300, a
      // grid 400 wide would get -100, so nothing is applied and 800 stays the baseline. When the
      // form returns to 800, the result is 400 again and no width is lost.
      FFormWidth = FResizeForm->Width();
      FFormHeight = FResizeForm->Height();
    }
  }
  // This runs even when the grid doesn't follow the form's size, because anchoring or alignment
  // may have changed the width as well.
  StretchColumn(FColumnSize->StretchColumn());
}

// The accessors are const but return a reference that can change the helper. The grid owns the
// helpers, so such a reference must not outlive it.
TGridPanning& TPlusStringGrid::Panning() const { return *FPanning; }
TGridGraphics& TPlusStringGrid::Graphics() const { return *FGraphics; }
TGridSearch& TPlusStringGrid::Search() const { return *FSearch; }
TGridFiles& TPlusStringGrid::Files() const { return *FFiles; }
TGridSorting& TPlusStringGrid::Sorting() const { return *FSorting; }
TGridFilter& TPlusStringGrid::Filtering() const { return *FFiltering; }
TGridScrolling& TPlusStringGrid::Scrolling() const { return *FScrolling; }
// The unnamed key parameter works as a pass: a caller must be able to make a TGridScrollingKey to
// get in. The files and graphics keys below do the same for their helpers.
bool TPlusStringGrid::Zooming(TGridScrollingKey) const { return ZoomRuns(); }
void TPlusStringGrid::ReserveRowCells(TGridFilesKey, int ARow, int Count) { TStringGrid::ReserveRowCells(ARow, Count); }
// This sets the row mark to the current count and can lower it, whereas SetRowCount can only raise
// it.
void TPlusStringGrid::NoteRowCountSet(TGridFilesKey) { FMaxRowCountSet = RowCount(); }

std::string TPlusStringGrid::ShownCellText(TGridGraphicsKey, TCellAt At, TCellTextKind& AKind) {
  return ShownCellText(At, AKind);
}

// The order matters. These steps use the helper objects and lists, which are freed only after this
// body has ended. The editors are detached first, and the change listeners are dropped last, so
// they are still registered while the hidden rows return.
TPlusStringGrid::~TPlusStringGrid() {
  DetachEditors();
  // The listener list of a form being destroyed is gone already.
  if (FResizeForm && !FResizeFormComponent->ComponentState().Contains(csDestroying))
    FResizeForm->RemoveResizeListener(this);
  SaveColumnSizesOnDestroy();
  // Hidden rows hold their records; put them back so the cell store frees them.
  if (NumHiddenRows() > 0) UnHideRowsAll();
  FListeners.clear();
  // The cell store frees the records it holds; those of rows and columns cut
  // off by a smaller count were freed when they were cut.
}

std::string TPlusStringGrid::Version() const {
  unsigned v = static_cast<unsigned>(GetVersionNr());
  return std::to_string((v >> 24) & 0xFF) + "." + std::to_string((v >> 16) & 0xFF) + "." +
         std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

std::string TPlusStringGrid::GetVersionString() const { return Version() + " Apr, 2007"; }

// Runs once the form's properties have been read. It catches up on what the setters held back
// during loading and derives the values that depend on several properties at once.
void TPlusStringGrid::Loaded() {
  TBaseGrid::Loaded();
  KeepUserCursor(Cursor());
  WriteColumnHeaders();
  WriteRowHeaders();
  // SetFixedRows and SetFixedCols don't record their values while loading, so the remembered
  // counts are taken here from the finished grid.
  FAlwaysFixedRows = TCustomGrid::FixedRows();
  FAlwaysFixedCols = TCustomGrid::FixedCols();
  FOrgDefaultRowHeight = DefaultRowHeight();
  // Automatic sizing keeps columns readable and rows at the form's height.
  FMinColWidth = 10;
  FMinRowHeight = DefaultRowHeight();
  // This replaces the mark left by the constructor's ten rows. A form that asks for 4 rows would
  // otherwise keep a mark of at least 10.
  FMaxRowCountSet = RowCount();
  FWasLoaded = true;
  if (Balloon()->Enable()) CreateBalloon();
  if (FLook == glQRB) {
    FFixedGradientStart = clSilver;
    FFixedGradientEnd = clWhite;
  }
  if (FAutoThemeAdapt) AdaptToTheme();
  // Permanent editing is handled by the navigation settings here, so the option is moved over: it
  // is taken out of the base grid's options and switched on in FNavigation. Code that looks for
  // the option after loading won't find it.
  if (Options().Contains(goAlwaysShowEditor)) {
    TGridOptions o = Options();
    o.Exclude(goAlwaysShowEditor);
    TCustomGrid::SetOptions(o);
    FNavigation->SetAlwaysEdit(true);
  }
  // Without a visual style the themed controls could not be drawn.
  if (!FXPFlag && FControlLook->ControlStyle() == csTheme && !Designing()) FControlLook->SetControlStyle(csClassic);
  // Stored column sizes are read after the form's own properties are in place, so loading the form
  // can't overwrite them.
  if (FColumnSize->Save()) LoadColumnSizes();
  FSearchFooter->SetAutoThemeAdapt(FAutoThemeAdapt);
  ApplySearchFooter();
}

// Copies the look, the settings, the shape and finally the cells. A null source, another class or
// the grid itself is ignored. Setting objects are copied by content, so both grids keep their own.
void TPlusStringGrid::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TPlusStringGrid*>(Source);
  if (!s || s == this) return;
  Font()->Assign(s->Font());
  FActiveCellColor = s->FActiveCellColor;
  FActiveCellColorTo = s->FActiveCellColorTo;
  FActiveCellFont->Assign(s->FActiveCellFont.get());
  FActiveCellShow = s->FActiveCellShow;
  SetActiveRowShow(s->ActiveRowShow());
  SetAlign(s->Align());
  FAnchorHint = s->FAnchorHint;
  FAutoNumAlign = s->FAutoNumAlign;
  FAutoSize = s->FAutoSize;
  FMouseActions->Assign(s->FMouseActions.get());
  FNavigation->Assign(s->FNavigation.get());
  SetGrouping(s->Grouping());
  SetSearchFooter(s->FSearchFooter.get());
  FPrintSettings->Assign(s->FPrintSettings.get());
  FFiltering->Filter()->Assign(s->Filtering().Filter());
  FHTMLSettings->Assign(s->FHTMLSettings.get());
  FBands->Assign(s->FBands.get());
  FCellNode->Assign(s->FCellNode.get());
  FSorting->SetSortSettings(s->Sorting().SortSettings());
  FScrolling->DragScrollOptions()->Assign(s->Scrolling().DragScrollOptions());
  FOfficeHint->Assign(s->FOfficeHint.get());
  FProgressAppearance->Assign(s->FProgressAppearance.get());
  // The total counts are set before the fixed ones, so the fixed counts meet a grid that already
  // has the source's size.
  SetColCount(s->ColCount());
  SetRowCount(s->RowCount());
  // The qualified call reads the real count. FixedRows() of the source may report 1 for a grid
  // whose count is 0, and copying that would create a fixed row the source doesn't have.
  SetFixedRows(s->TCustomGrid::FixedRows());
  SetFixedCols(s->TCustomGrid::FixedCols());
  SetDefaultColWidth(s->DefaultColWidth());
  SetDefaultRowHeight(s->DefaultRowHeight());
  SetOptions(s->Options());
  // The cells with their records and graphics travel as a cell stream.
  ClearAll();
  TMemoryStream cells;
  // The rectangle includes its last column and row, hence the - 1. Ten rows are written as 0 to 9.
  s->WriteCellStream(TGridRect{0, 0, s->ColCount() - 1, s->RowCount() - 1}, cells, false);
  // Writing leaves the position at the end of the stream, so without this the read would find
  // nothing.
  cells.SetPosition(0);
  ReadCellStream(cells, TPoint{0, 0}, true);
  Invalidate();
}

// Every repaint request of the grid passes through here and can be swallowed, postponed or carried
// out. The floating footer is repainted along with the grid.
void TPlusStringGrid::Invalidate() {
  // The flag works once: it swallows a single request and clears itself. It is tested before the
  // update count, so a swallowed request is not noted as pending either.
  if (FSuppressInvalidate) {
    FSuppressInvalidate = false;
    return;
  }
  if (FUpdateCount > 0) {
    FRepaintPending = true;
    return;
  }
  TBaseGrid::Invalidate();
  FFloatingFooter->Invalidate();
}

// Only the call that brings the count to zero repaints, and just once however many requests came
// in. With a count of 2, the first call leaves 1 and does nothing, and the second repaints. An
// extra call can't push the count below zero.
void TPlusStringGrid::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && FRepaintPending) {
    // The flag must be cleared once the count is zero, otherwise the next update block would end
    // in a repaint nobody asked for.
    FRepaintPending = false;
    Invalidate();
  }
  // The border is painted even if no repaint was pending, since the updates may have held it back.
  if (FUpdateCount == 0) PaintFlatBorder();
}

void TPlusStringGrid::UnlockRedraw() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  // Unlike EndUpdate, this repaints whether or not a request is pending, so the flag is simply
  // dropped.
  FRepaintPending = false;
  Invalidate();
  PaintFlatBorder();
}

void TPlusStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  int drh = DefaultRowHeight();
  // The height is rounded only outside an update block. The test for a positive row height also
  // keeps the remainder below from dividing by zero.
  if (FIntegralHeight && FUpdateCount == 0 && drh > 0) {
    // If fewer columns are visible than the grid has beside its fixed ones, a horizontal scroll
    // bar is expected, and its height is left out of the rounding.
    int s = (VisibleColCount() < ColCount() - TCustomGrid::FixedCols()) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    const int b = 0;  // the layer's frame takes no room from the cells
    // Cuts off the part of a row that doesn't fit. With rows of 21 and no scroll bar, 250 becomes
    // 250 - 19 = 231, which is 11 rows. With a scroll bar of 17, 233 leaves a remainder of 2, so
    // the height becomes 248: 11 rows and the bar.
    AHeight = AHeight + b - ((AHeight - s - b) % drh);
  }
  TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Parent() && Parent()->HandleAllocated()) PaintFlatBorder();
}

void TPlusStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
  TBaseGrid::SizeChanged(OldColCount, OldRowCount);
  // The selection flags are only cut here, never extended, so the list may be shorter than the
  // column count and an index has to be checked against its length.
  if (ColCount() < OldColCount && static_cast<int>(FColSelectFlags.size()) > ColCount())
    FColSelectFlags.resize(static_cast<size_t>(ColCount()));
  // New columns show; hidden ones sit beyond the shown ones.
  FColVisible.resize(static_cast<size_t>(GetAllColCount()), true);
  StretchAfterCountChange();
}

// ---------------------------------------------------------------------------
// Shape setters

void TPlusStringGrid::SetColCount(int v) {
  TCustomGrid::SetColCount(v);
  // The remembered fixed columns are put back only if at least one normal column remains. With 2
  // remembered, a grid of 5 columns gets them back, but a grid of 2 is left as the base class made
  // it.
  if (FFixedColAlways && FAlwaysFixedCols < ColCount()) TCustomGrid::SetFixedCols(FAlwaysFixedCols);
  FMaxColCountSet = std::max(FMaxColCountSet, ColCount());
  // The footer panel shows the columns: it paints them anew.
  if (FFooterPanel) FFooterPanel->Invalidate();
  // The column count decides whether a horizontal scroll bar is expected, and SetBounds takes that
  // bar into account, so the height has to be worked out again.
  if (FIntegralHeight) SetBounds(Left(), Top(), Width(), Height());
}

void TPlusStringGrid::SetRowCount(int v) {
  // With only the fixed row left the selection was parked; rows coming back
  // get it back (or the first normal cell when it no longer fits).
  const bool onlyFixed = FFixedRowAlways && RowCount() == FixedRows();
  TCustomGrid::SetRowCount(v);
  // This has to come before the selection is restored, because the test below compares the row
  // count with the fixed count set here. Going from 1 row to 5 with one remembered fixed row sets
  // 1 again, and as 5 > 1 the selection returns.
  if (FFixedRowAlways && FAlwaysFixedRows < RowCount()) TCustomGrid::SetFixedRows(FAlwaysFixedRows);
  if (onlyFixed && RowCount() > TCustomGrid::FixedRows()) RestoreSelection();
  FMaxRowCountSet = std::max(FMaxRowCountSet, RowCount());
  SetDisplRowCount(RowCount());
  // Flags of rows that were cut off are dropped, so a row added later at the same place doesn't
  // inherit a modified mark. The list isn't extended here.
  if (static_cast<int>(FRowModified.size()) > RowCount()) FRowModified.resize(static_cast<size_t>(RowCount()));
  // The footer panel shows the last row, which may be another one now.
  if (FFooterPanel) FFooterPanel->Invalidate();
}

// Reports 1 when a fixed row must always stay, even if the base grid currently has none. Code that
// needs the real count, such as GetCellFixed or Assign, calls TCustomGrid::FixedRows() instead.
int TPlusStringGrid::FixedRows() const {
  int v = TCustomGrid::FixedRows();
  return (v == 0 && FFixedRowAlways) ? 1 : v;
}

void TPlusStringGrid::SetFixedRows(int v) {
  TCustomGrid::SetFixedRows(v);
  // During loading the value isn't remembered; Loaded takes it from the finished grid.
  if (!IsLoading()) FAlwaysFixedRows = v;
}

// Works like FixedRows: 1 stands in for a real count of 0 when a fixed column must always stay.
int TPlusStringGrid::FixedCols() const {
  int v = TCustomGrid::FixedCols();
  return (v == 0 && FFixedColAlways) ? 1 : v;
}

void TPlusStringGrid::SetFixedCols(int v) {
  TCustomGrid::SetFixedCols(v);
  if (!IsLoading()) FAlwaysFixedCols = v;
}

void TPlusStringGrid::SetFixedColWidth(int v) {
  if (IsLoading() || v == DefaultColWidth()) return;
  for (int c = 0; c < TCustomGrid::FixedCols(); ++c) SetColWidths(c, v);
}

void TPlusStringGrid::SetFixedRowHeight(int v) {
  // The value is stored even while loading, but it is applied to the rows only afterwards.
  FFixedRowHeight = v;
  if (IsLoading()) return;
  if (v == DefaultRowHeight()) {
    // The qualified call skips the grid's own setter, so the footer height stays unchanged.
    TCustomGrid::SetDefaultRowHeight(v);
    return;
  }
  for (int r = 0; r < TCustomGrid::FixedRows(); ++r) SetRowHeights(r, v);
}

void TPlusStringGrid::SetDefaultRowHeight(int v) {
  TCustomGrid::SetDefaultRowHeight(v);
  if (Designing()) FFixedRowHeight = v;
  // The floating footer is kept as high as a normal row.
  FFloatingFooter->SetFooterHeight(v);
}

void TPlusStringGrid::SetFixedRightCols(int v) {
  FFixedRightCols = v;
  Invalidate();
}

void TPlusStringGrid::SetFixedFooters(int v) {
  FFixedFooters = v;
  Invalidate();
}

void TPlusStringGrid::SetScrollBars(TScrollStyle v) {
  FGridScrollBars = v;
  TCustomGrid::SetScrollBars(v);
}

void TPlusStringGrid::SetFlat(bool v) {
  FFlat = v;
  if (!IsLoading()) Invalidate();
}

void TPlusStringGrid::SetGridWordWrap(bool v) {
  SetWordWrap(v);
  // An editor that already exists keeps its own setting, so it is told as well. The cast gives
  // null when there is no editor or it is of another class, and then the step is skipped.
  if (auto* e = dynamic_cast<TPlusInplaceEdit*>(InplaceEditor())) e->SetWordWrap(v);
  if (FUpdateCount == 0) Invalidate();
}

void TPlusStringGrid::SetMaxEditLength(int v) {
  FMaxEditLength = v;
  if (auto* e = dynamic_cast<TPlusInplaceEdit*>(InplaceEditor())) e->SetLengthLimit(v);
}

// The settings are copied and the passed object stays with the caller. Null and the grid's own
// object change nothing.
void TPlusStringGrid::SetColumnSize(TColumnSize* v) {
  if (!v || v == FColumnSize.get()) return;
  FColumnSize->SetSave(v->Save());
  FColumnSize->SetKey(v->Key());
  FColumnSize->SetSection(v->Section());
  FColumnSize->SetStretch(v->Stretch());
  FColumnSize->SetStretchColumn(v->StretchColumn());
  FColumnSize->SetSynchWithGrid(v->SynchWithGrid());
  FColumnSize->SetLocation(v->Location());
}

void TPlusStringGrid::SetSizeWhileTyping(TSizeWhileTyping* v) {
  if (!v || v == FSizeWhileTyping.get()) return;
  FSizeWhileTyping->SetHeight(v->Height());
  FSizeWhileTyping->SetWidth(v->Width());
}

void TPlusStringGrid::SetPictureContainer(TPictureContainer* v) {
  // The container belongs to someone else, so the grid asks to be told when it is freed. The old
  // registration is removed before the new one is made, which also works when the same container
  // is set again.
  if (FPictureContainer) FPictureContainer->RemoveFreeNotification(this);
  FPictureContainer = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TPlusStringGrid::SetGridImages(TCustomImageList* v) {
  if (FGridImages) FGridImages->RemoveFreeNotification(this);
  FGridImages = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

// Clears the pointers to components that are being freed, so that painting can't reach a dead
// object. This relies on the FreeNotification calls in the setters; a new reference to a foreign
// component needs both.
void TPlusStringGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TBaseGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FPictureContainer) FPictureContainer = nullptr;
  if (AComponent == FGridImages) FGridImages = nullptr;
  ForgetCellChecker(AComponent);
  ForgetEditLink(AComponent);
}

void TPlusStringGrid::SetRowIndicator(TBitmap* v) {
  // The bitmap is copied, so the caller keeps its own. Null leaves the current indicator in place.
  if (v && v != FRowIndicator.get()) FRowIndicator->Assign(v);
  // The indicator shows in the first column of the current row, so repainting that single cell is
  // enough, and only if there is a fixed column.
  if (TCustomGrid::FixedCols() > 0) RepaintCell(CellOfGrid(0, Row()));
}

// ---------------------------------------------------------------------------
// Hooks

void TPlusStringGrid::CellChanged(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  (void)ARow;
  UpdateFooter(ACol);
}

void TPlusStringGrid::CellsChanged(const TRect& R) {
  if (OnCellsChanged) OnCellsChanged(this, R);
  // The round goes over a copy, because a listener may add or remove listeners while it is being
  // called. One that is removed during the round is still called from the copy, so it has to stay
  // alive until the round has ended.
  auto listeners = FListeners;
  for (TGridChangeListener* l : listeners) l->CellsChanged(this, R);
  AllCellsChanged();
}

void TPlusStringGrid::AddChangeListener(TGridChangeListener* L) {
  // Null and a listener that is already in the list are ignored, so one RemoveChangeListener is
  // enough however often it was added.
  if (L && std::find(FListeners.begin(), FListeners.end(), L) == FListeners.end()) FListeners.push_back(L);
}

void TPlusStringGrid::RemoveChangeListener(TGridChangeListener* L) {
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), L), FListeners.end());
}

// Colours are laid on in layers, each over the one before: the header highlight of the active
// cell, then the cell's own properties, then the event handler, which has the last word.
void TPlusStringGrid::DoGetCellColor(TCellAt At, TGridDrawState AState, TBrush* ABrush, TFont* AFont) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  if (FActiveCellShow) {
    // The highlight goes to the headers and not to the active cell itself. With the current cell
    // in column 3 and row 5, it falls on the first displayed column of row 5 and on row 0 of
    // column 3.
    bool rowHeader = TCustomGrid::FixedCols() > 0 && DisplColIndex(ACol) == 0 && ARow == Row();
    bool colHeader = TCustomGrid::FixedRows() > 0 && ARow == 0 && ACol == Col();
    if (rowHeader || colHeader) {
      AFont->Assign(FActiveCellFont.get());
      ABrush->SetColor(FActiveCellColor);
    }
  }
  if (HasCellProperties(ACol, ARow)) {
    TCellProperties* p = GetCellProperties(ACol, ARow);
    // Cells drawing a control of their own keep the control's background.
    TCellType kind = GetCellType(At);
    bool plain = kind == ctIcon || kind == ctNone || kind == ctImageList || kind == ctEmpty || kind == ctImages ||
                 kind == ctComment;
    if (plain && p->BrushColor() != clNone) ABrush->SetColor(p->BrushColor());
    // clNone, an empty style, size 0 and an empty name mean that the property isn't set, so the
    // value of the layer below stays.
    if (p->FontColor() != clNone) AFont->SetColor(p->FontColor());
    if (!p->FontStyle().Empty()) AFont->SetStyle(p->FontStyle());
    if (p->FontSize() != 0) AFont->SetSize(p->FontSize());
    if (!p->FontName().empty()) AFont->SetName(p->FontName());
  }
  if (OnGetCellColor) OnGetCellColor(this, ARow, ACol, AState, ABrush, AFont);
}

bool TPlusStringGrid::GetCellFixed(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  bool fixed = ACol < TCustomGrid::FixedCols() || ARow < TCustomGrid::FixedRows();
  if (FFixedRowAlways && ARow == 0) fixed = true;
  if (FFixedColAlways && ACol == 0) fixed = true;
  // The handler gets the result so far and may change it either way, so it can free a cell inside
  // the fixed area or fix one outside it.
  if (OnIsFixedCell) OnIsFixedCell(this, ARow, ACol, fixed);
  return fixed;
}

bool TPlusStringGrid::IsFixedCell(TGridCell At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // Footer rows and right-hand columns are settled before GetCellFixed, so OnIsFixedCell isn't
  // asked about them. With 10 rows and 2 footers, rows 8 and 9 are fixed.
  if (ARow >= RowCount() - FFixedFooters) return true;
  if (ACol >= ColCount() - FFixedRightCols) return true;
  // A cell inside a merged block is judged by the block's base cell, so the whole block is either
  // fixed or not.
  TPoint b = GetBaseCell(ACol, ARow);
  return GetCellFixed(CellOfGrid(DisplColIndex(b.X), b.Y));
}

int TPlusStringGrid::GetNodeIndent(int ARow) {
  // The node level is kept in the properties of column 0. A row without them isn't indented; level
  // 2 with an indent of 15 gives 30.
  if (!HasNodes() || !HasCellProperties(0, ARow)) return 0;
  return GetCellProperties(0, ARow)->NodeLevel() * FCellNode->NodeIndent();
}

bool TPlusStringGrid::DoCanEditCell(TCellAt At, bool Initial) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  bool can = Initial;
  if (OnCanEditCell) OnCanEditCell(this, ARow, ACol, can);
  return can;
}

bool TPlusStringGrid::CanEditCell(TCellAt At, bool Initial) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // A cell marked read-only is refused before the event is raised, so a handler can't make it
  // editable. For other cells the handler decides, starting from Initial.
  if (HasCellProperties(ACol, ARow) && GetCellProperties(ACol, ARow)->ReadOnly()) return false;
  return DoCanEditCell(At, Initial);
}

TEditorType TPlusStringGrid::GetCellEditor(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  TEditorType e = FDefaultEditor;
  // This event takes the column first, while OnCanEditCell, OnIsFixedCell and OnIsPasswordCell
  // take the row first. Both arguments are plain ints here, so the compiler won't notice a swap.
  if (OnGetEditorType) OnGetEditorType(this, ACol, ARow, e);
  return e;
}

bool TPlusStringGrid::GetCellPassword(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  bool p = false;
  if (OnIsPasswordCell) OnIsPasswordCell(this, ARow, ACol, p);
  return p;
}

bool TPlusStringGrid::GetCellWordWrap(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // The setting of the whole grid is the starting value, and a handler can change it for a single
  // cell.
  bool w = WordWrap();
  if (OnGetWordWrap) OnGetWordWrap(this, ACol, ARow, w);
  return w;
}

bool TPlusStringGrid::HasComboBox(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  bool h = false;
  if (OnHasComboBox) OnHasComboBox(this, ACol, ARow, h);
  return h;
}

std::string TPlusStringGrid::GetCheckTrue(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  // The handler gets a copy, so changing the text for one cell leaves the grid-wide FCheckTrue
  // untouched. GetCheckFalse does the same with its own text.
  std::string v = FCheckTrue;
  if (OnGetCheckTrue) OnGetCheckTrue(this, ACol, ARow, v);
  return v;
}

std::string TPlusStringGrid::GetCheckFalse(TCellAt At) {
  const int ACol = At.Col.Index(), ARow = At.Row.Index();
  std::string v = FCheckFalse;
  if (OnGetCheckFalse) OnGetCheckFalse(this, ACol, ARow, v);
  return v;
}
