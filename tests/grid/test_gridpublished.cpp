// What the string grid and its companions publish, class by class: each name
// with its type and, where it has one, its default (what a form resource
// leaves out).
#include <gtest/gtest.h>

#include "grid/gridsettings.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_editlink.h"
#include "grid/plusgrid_editor.h"
#include "grid/plusgrid_footer.h"
#include "grid/plusgrid_hidden.h"
#include "grid/plusgrid_wrappers.h"
#include "grid/published_check.h"
#include "support/gui/guitest.h"

namespace {

// The table is the contract with saved forms. In a VCL-style form resource a property equal to its
// declared default is not written, so a form saved with ColCount at 5 carries no ColCount entry
// and relies on a new grid starting at 5. Changing a default in a class therefore changes what
// existing forms load, and renaming or dropping a name breaks forms and handlers that use it.
// Treat an edit to an expected string here as a compatibility decision, made together with the
// change in the class, and not as a way to get the test to pass.
TEST(GridPublished, EveryClassPublishesItsNamesWithTypesAndDefaults) {
  // This runs before the table is built and before any class is looked at. The table is an
  // ordinary local array, so its StaticClass() calls are evaluated when control reaches it, after
  // this line. Keep that order: moving the table to namespace scope would evaluate those calls
  // during static initialisation, ahead of the GUI setup.
  guitest::EnsureGui();
  struct Case {
    TClass Class;
    const char* Names;
  };
  // Entries are separated by a space and read name:kind, then =default where one is stated;
  // enumerations usually put their type name between, so
  // WheelAction:e:TWheelAction=waMoveSelection gives name, kind, type and default. The kinds go by
  // use: i for numbers, b for True or False, k for colours, s for strings, o for objects, m for
  // events. Adjacent literals are joined with nothing between them, so each continuation starts
  // with a space; without it, FixedRowHeight:i=21 and DefaultRowHeight:i=21 would fuse into one
  // entry. Comments between the pieces do not end the string. An entry with =none is written
  // differently from one with no default, so keep the two apart.
  const Case cases[] = {
      // Shape, fixed cells and layout; looks and colours; HTML and links;
      // editing; scrolling; hints; data features.
      {&TPlusStringGrid::StaticClass(),
       "ColCount:i=5 RowCount:i=10 FixedCols:i=1 FixedRows:i=1 FixedColWidth:i=64 FixedRowHeight:i=21"
       " DefaultRowHeight:i=21 FixedRightCols:i=0 FixedFooters:i=0 FixedRowAlways:b=False FixedColAlways:b=False"
       " FixedAsButtons:b=False FixedFont:o ColumnHeaders:o RowHeaders:o WordWrap:b=True"
       " VAlignment:e:TVAlignment=vtaTop Multilinecells:b=False IntegralHeight:b=False AutoSize:b=False"
       " SizeWithForm:b=False EnhRowColMove:b=True Cursor:i=0"
       " Look:e:TGridLook=glXP Flat:b=False ControlLook:o Bands:o BackGround:o ProgressAppearance:o"
       " SelectionColor:k=0xEACAB6 SelectionColorTo:k=clNone SelectionTextColor:k=clBlack"
       " SelectionRectangle:b=False SelectionResizer:b=False SelectionRTFKeep:b=False ShowSelection:b=True"
       " HideFocusRect:b=False ActiveCellShow:b=False ActiveCellFont:o ActiveCellColor:k=clGray"
       " ActiveCellColorTo:k=clNone AutoThemeAdapt:b=False Hovering:b=False GridImages:o RowIndicator:o"
       " ShowModified:o FloatFormat:s AutoNumAlign:b=False EnhTextSize:b=False"
       " EnableHTML:b=True EnableBlink:b=False HTMLSettings:o HTMLHint:b=False PictureContainer:o"
       " URLColor:k=clBlue URLShow:b=False URLFull:b=False URLEdit:b=False AnchorHint:b=False"
       " DefaultEditor:e:TEditorType=edNormal EditWithTags:b=False MaxEditLength:i=0 Lookup:b=False"
       " LookupCaseSensitive:b=False LookupHistory:b=False LookupItems:o OemConvert:b=False"
       " ExcelStyleDecimalSeparator:b=False CellChecker:o SizeWhileTyping:o Navigation:o MouseActions:o"
       " ScrollBars:e:TScrollStyle=ssBoth ScrollBarAlways:e:TScrollBarAlways=saNone"
       " ScrollType:e:TScrollType=ssNormal ScrollColor:k=clNone ScrollWidth:i=17 ScrollProportional:b=False"
       " ScrollSynch:b=False ScrollHints:e:TScrollHintType=shNone EnableWheel:b=True"
       " IntelliPan:e:TIntelliPan=ipVertical IntelliZoom:b=True DragScrollOptions:o"
       " HintColor:k=clInfoBk HintShowCells:b=False HintShowLargeText:b=False HintShowSizing:b=False OfficeHint:o"
       " Balloon:o Filter:o FilterActive:b=False SortSettings:o Grouping:o CellNode:o FloatingFooter:o"
       " SearchFooter:o ColumnSize:o PrintSettings:o DragDropSettings:o Version:s"
       // The platform string grid's and the base grid's.
       " Align:e Anchors:t BorderStyle:e Color:k DefaultColWidth:i=64 DefaultDrawing:b=False Font:o Options:t"
       " ParentFont:b PopupMenu:o TabOrder:i OnClick:m OnDblClick:m OnDragDrop:m OnDragOver:m OnKeyDown:m"
       " OnKeyPress:m OnMouseDown:m OnSelectCell:m OnTopLeftChanged:m OnDrawCell:m OnGetEditMask:m"
       " ActiveRowShow:b=False GridLineWidth:i=1 UndoRedo:o"
       // Events.
       " OnAutoAdvance:m OnCustomCellDraw:m OnCustomCellSize:m OnGetCellColor:m OnGetCellPrintColor:m"
       " OnGetCellPrintBorder:m OnGetCellBorder:m OnGetCellBorderProp:m OnGetAlignment:m OnGetWordWrap:m"
       " OnGetFormat:m OnGetCheckTrue:m OnGetCheckFalse:m OnGridHint:m OnOfficeHint:m OnRowUpdate:m"
       " OnRowChanging:m OnColChanging:m OnCellChanging:m OnCellBalloon:m OnPrintPage:m OnPrintPageDone:m"
       " OnPrintStart:m OnPrintCancel:m OnFitToPage:m OnPrintNewPage:m OnPrintSetColumnWidth:m"
       " OnPrintSetRowHeight:m OnCanAddRow:m OnAutoAddRow:m OnCanInsertRow:m OnAutoInsertRow:m OnAutoInsertCol:m"
       " OnCanDeleteRow:m OnAutoDeleteRow:m OnClickSort:m OnCanSort:m OnExpandNode:m OnContractNode:m"
       " OnBeforeExpandNode:m OnBeforeContractNode:m OnCustomCompare:m OnRawCompare:m OnClickCell:m"
       " OnRightClickCell:m OnDblClickCell:m OnCanClickCell:m OnCanEditCell:m OnIsFixedCell:m OnIsPasswordCell:m"
       " OnAnchorClick:m OnAnchorEnter:m OnAnchorExit:m OnAnchorHint:m OnControlClick:m OnControlEditDone:m"
       " OnControlComboList:m OnClipboardPaste:m OnClipboardCopy:m OnClipboardCut:m OnClipboardBeforePasteCell:m"
       " OnClipboardBeforePasteWideCell:m OnCellValidate:m OnCellValidateWide:m OnCellsChanged:m OnFileProgress:m"
       " OnFilterProgress:m OnHasComboBox:m OnGetEditorType:m OnGetEditorProp:m OnGetFloatFormat:m"
       " OnEllipsClick:m OnButtonClick:m OnCheckBoxClick:m OnCheckBoxMouseUp:m OnRadioClick:m OnRadioMouseUp:m"
       " OnDatePickerCloseUp:m OnComboChange:m OnComboCloseUp:m OnComboObjectChange:m OnSpinClick:m"
       " OnFloatSpinClick:m OnTimeSpinClick:m OnDateSpinClick:m OnRichEditSelectionChange:m OnDragScroll:m"
       " OnEditingDone:m OnEditCellDone:m OnEditChange:m OnDateTimeChange:m OnFooterPaint:m OnResize:m"
       " OnRowDisjunctSelect:m OnRowDisjunctSelected:m OnSelectionChanged:m OnOleDrop:m OnOleDropped:m"
       " OnOleDrag:m OnOleDragOver:m OnOleDragStart:m OnOleDragStop:m OnOleDropCol:m OnOleDropFile:m"
       " OnScrollHint:m OnColumnSize:m OnColumnMove:m OnRowSize:m OnRowMove:m OnEndColumnSize:m"
       " OnUpdateColumnSize:m OnEndRowSize:m OnSelectionResize:m OnSelectionResized:m OnSetEditWideText:m"
       " OnGetEditWideText:m OnSaveCell:m OnLoadCell:m"},
      {&TCellNode::StaticClass(),
       "Color:k=0xC0C0C0 ExpandOne:b=False NodeType:e:TNodeType=cnXP NodeColor:k=clBlack NodeIndent:i=12"
       " ExpandGlyph:o ContractGlyph:o ShowTree:b=True ShowTreeFull:b=True TreeColor:k=clGray"},
      {&TSizeWhileTyping::StaticClass(), "Height:b=False Width:b=False"},
      {&TMouseActions::StaticClass(),
       "AllColumnSize:b=False AllRowSize:b=False AllSelect:b=False AutoSizeColOnDblClick:b=True"
       " CaretPositioning:b=False CheckAllCheck:b=False ColSelect:b=False DirectComboDrop:b=False"
       " DirectDateDrop:b=False DirectEdit:b=False DisjunctRowSelect:b=False DisjunctColSelect:b=False"
       " DisjunctCellSelect:b=False FixedRowsEdit:e:TGridFixedCellEdit=fceNone"
       " FixedColsEdit:e:TGridFixedCellEdit=fceNone HotmailRowSelect:b=False MoveRowOnNodeClick:b=False"
       " NoAutoRangeScroll:b=False NodeAllExpandContract:b=False NoScrollOnPartialRow:b=False"
       " PreciseCheckBoxCheck:b=False RangeSelectAndEdit:b=False RowSelect:b=False RowSelectPersistent:b=False"
       " SelectOnRightClick:b=False SizeFixedCol:b=False SizeFixedRow:b=False WheelIncrement:i=0"
       " WheelAction:e:TWheelAction=waMoveSelection"},
      {&TColumnSize::StaticClass(),
       "Save:b=False Key:s Section:s Stretch:b=False StretchColumn:i=-1 SynchWithGrid:b=False"
       " Location:e:TColumnSizeLocation=clRegistry"},
      {&TNavigation::StaticClass(),
       "AllowInsertRow:b=False AllowDeleteRow:b=False AlwaysEdit:b=False AdvanceOnEnter:b=False"
       " AdvanceInsert:b=False AutoGotoWhenSorted:b=False AutoGotoIncremental:b=False AutoComboDropSize:b=False"
       " AdvanceDirection:e:TAdvanceDirection=adLeftRight AllowClipboardShortCuts:b=False AllowCtrlEnter:b=True"
       " AllowSmartClipboard:b=False AllowRTFClipboard:b=False AllowFmtClipboard:b=False"
       " AllowClipboardAlways:b=False AllowClipboardRowGrow:b=True AllowClipboardColGrow:b=True"
       " AdvanceAuto:b=False AppendOnArrowDown:b=False EditSelectAll:b=True"
       " InsertPosition:e:TInsertPosition=pInsertBefore CursorWalkEditor:b=False MoveRowOnSort:b=False"
       " ImproveMaskSel:b=False CopyHTMLTagsToClipboard:b=True KeepHorizScroll:b=False LineFeedOnEnter:b=False"
       " HomeEndKey:e:THomeEndAction=heFirstLastColumn SkipFixedCells:b=True TabToNextAtEnd:b=False"
       " TabAdvanceDirection:e:TAdvanceDirection=adLeftRight"},
      {&THTMLSettings::StaticClass(),
       "BorderSize:i=1 CellSpacing:i=0 CellPadding:i=0 SaveColor:b=True SaveFonts:b=True FooterFile:s"
       " HeaderFile:s TableStyle:s PrefixTag:s SuffixTag:s Width:i=100 XHTML:b=False ConvertSpecialChars:b=False"
       " AutoPreview:b=False NonBreakingText:b=False"},
      {&TPrintSettings::StaticClass(),
       "FooterSize:i=0 HeaderSize:i=0 Time:e:TPrintPosition=ppNone Date:e:TPrintPosition=ppNone"
       " PageNr:e:TPrintPosition=ppNone Title:e:TPrintPosition=ppNone DateFormat:s TitleText:s TitleLines:o"
       " Font:o FixedFont:o HeaderFont:o FooterFont:o Borders:e:TPrintBorders=pbSingle"
       " BorderStyle:e:TPenStyle=psSolid Centered:b=True RepeatFixedRows:b=False RepeatFixedCols:b=False"
       " LeftSize:i=0 RightSize:i=0 ColumnSpacing:i=0 RowSpacing:i=0 TitleSpacing:i=0"
       " Orientation:e:TPrinterOrientation=poPortrait PagePrefix:s PageSuffix:s PageNumberOffset:i=0"
       " MaxPagesOffset:i=0 FixedWidth:i=0 FixedHeight:i=0 UseFixedHeight:b=False UseFixedWidth:b=False"
       " FitToPage:e:TFitToPage=fpNever JobName:s PageNumSep:s NoAutoSize:b=False NoAutoSizeRow:b=False"
       " PrintGraphics:b=False UseDisplayFont:b=True UseDefaultOrientation:b=False"},
      {&TControlLook::StaticClass(),
       "CheckSize:i=15 RadioSize:i=10 CheckedGlyph:o UnCheckedGlyph:o RadioOnGlyph:o RadioOffGlyph:o"
       " ControlStyle:e:TControlStyle=csWinXP Color:k=clBlack CommentColor:k=clRed ProgressBorderColor:k=clGray"
       " ProgressMarginX:i=2 ProgressMarginY:i=2 ProgressXP:b=False FixedGradientFrom:k=clNone"
       " FixedGradientTo:k=clNone CheckAlwaysActive:b=False RadioAlwaysActive:b=False"
       " DropDownAlwaysVisible:b=False FlatButton:b=False NoDisabledCheckRadioLook:b=False"
       " NoDisabledButtonLook:b=False"},
      {&TFloatingFooter::StaticClass(),
       "Visible:b=False FooterStyle:e:TFooterStyle=fsFixedLastRow Color:k=clBtnFace BorderColor:k=clNone"
       " Column:i=0 CustomTemplate:s ShowHint:b=False CalculateHiddenRows:b=False OnCalcFooter:m"},
      {&TFooterPanel::StaticClass(), "BorderWidth:i=0"},
      {&TBackGround::StaticClass(),
       "Bitmap:o Display:e:TBackGroundDisplay=bdTile Left:i=0 Top:i=0 Cells:e:TBackGroundCells=bcNormal"
       " Color:k=clWindow ColorTo:k=clBtnFace"},
      {&TBands::StaticClass(),
       "Active:b=False PrimaryColor:k=clInfoBk PrimaryLength:i=1 SecondaryColor:k=clWindow SecondaryLength:i=1"
       " Print:b=False"},
      {&TDragScrollOptions::StaticClass(), "Active:b=False Delays:o Margins:o"},
      {&TDragScrollDelays::StaticClass(), "InitialDelay:i=1000 RepeatDelay:i=250"},
      {&TDragScrollMargins::StaticClass(), "TopMargin:i=50 BottomMargin:i=50 LeftMargin:i=50 RightMargin:i=50"},
      {&TSearchFooter::StaticClass(),
       "AutoSearch:b=True Color:k=0xFFFFFF ColorTo:k=clBtnFace FindNextCaption:s FindPrevCaption:s Font:o"
       " HighLightCaption:s HintClose:s HintFindNext:s HintFindPrev:s HintHighlight:s MatchCaseCaption:s"
       " SearchActiveColumnOnly:b=False SearchColumn:i=-1 ShowClose:b=True ShowFindNext:b=True"
       " ShowFindPrev:b=True ShowHighLight:b=True ShowMatchCase:b=True Visible:b=False OnChange:m"},
      {&TBalloonSettings::StaticClass(),
       "Enable:b=False BackgroundColor:k=clNone TextColor:k=clNone InitialDelay:i=-1 ReshowDelay:i=-1"
       " AutoHideDelay:i=-1 Transparency:i=0 OnEnableChange:m"},
      {&TShowModified::StaticClass(), "Enabled:b=False Color:k=0x00FFFF OnChange:m"},
      {&TGrouping::StaticClass(),
       "HeaderColor:k=clNone HeaderColorTo:k=clNone HeaderTextColor:k=clNone MergeHeader:b=False Summary:b=False"
       " MergeSummary:b=False SummaryColor:k=clNone SummaryColorTo:k=clNone SummaryTextColor:k=clNone"
       " HeaderUnderline:b=False SummaryLine:b=False HeaderLineColor:k=0xFF0000 SummaryLineColor:k=0xFF0000"
       " HeaderLineWidth:i=2 SummaryLineWidth:i=2"},
      {&TSortSettings::StaticClass(),
       "AutoSortForGrouping:b=True AutoColumnMerge:b=False Column:i=0 Show:b=False IndexShow:b=False"
       " IndexColor:k=0x0000FFFF Full:b=True SingleColumn:b=False IgnoreBlanks:b=False"
       " BlankPos:e:TSortBlankPosition=blFirst AutoFormat:b=True Direction:e:TSortDirection=sdAscending UpGlyph:o"
       " DownGlyph:o IndexUpGlyph:o IndexDownGlyph:o InitSortDirection:e:TSortDirection=sdAscending"
       " FixedCols:b=False NormalCellsOnly:b=False Row:i=0 UndoSort:b=False"},
      {&TDragDropSettings::StaticClass(),
       "OleDropTarget:b=False OleDropSource:b=False OleAcceptText:b=True OleAcceptFiles:b=True OleDropRTF:b=False"
       " OleEntireRows:b=False OleInsertRows:b=False OleRemoveRows:b=False OleCopyAlways:b=False"
       " OleColumnDragDrop:b=False"},
      {&TFilterData::StaticClass(),
       "Column:i=0 Condition:s CaseSensitive:b=True Suffix:s Prefix:s Operation:e:TFilterOperation=foSHORT"
       " Data:e:TFilterCells=fcVirtual"},
      {&TGridItem::StaticClass(), "Idx:i Height:i Items:o"},
      {&TPlusInplaceEdit::StaticClass(), "LengthLimit:i=none VAlign:b=none WordWrap:b=none"},
      {&TGridCombo::StaticClass(), "OnReturnKey:m"},
      {&TGridUniCombo::StaticClass(), "OnReturnKey:m"},
      {&TGridDatePicker::StaticClass(), "Text:s"},
      {&TGridButton::StaticClass(), "Text:s"},
      {&TEditLink::StaticClass(),
       "WantKeyLeftRight:b=False WantKeyUpDown:b=False WantKeyHomeEnd:b=False WantKeyPriorNext:b=False"
       " WantKeyReturn:b=False WantKeyEscape:b=False EditStyle:e:TEditStyle=esInplace PopupWidth:i=0"
       " PopupHeight:i=0 Tag:i=0 AutoPopupWidth:b=False PopupLeft:i=-1 PopupTop:i=-1"},
      {&TPlusRichEdit::StaticClass(), "ReqHeight:i ReqWidth:i"},
      {&TGridTransEdit::StaticClass(), "Col:i Row:i"},
  };
  // Each row is checked on its own, pairing the class reference with its string, and the rows do
  // not depend on each other or on their order. Nothing is returned, so mismatches are reported
  // from inside the helper. A fatal googletest assertion there would leave only the helper, and as
  // the loop does not test for failure it would go on to the next class, so one run can show
  // problems in several classes. Only classes with a row are covered: a new companion class needs
  // its own row, since listing it as an object property of the grid, as with Navigation:o, does
  // not spell out its own names.
  for (const Case& c : cases) publishedcheck::ExpectPublished(c.Class, c.Names);
}

}  // namespace
