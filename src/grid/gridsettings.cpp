// The string grid's settings objects published as nested properties, repainting the grid where they show.
#include "grid/gridsettings.h"

#include "grid/plusgrid.h"
#include "grid/support/grid_objects.h"
#include "grid/support/publish_helpers.h"
#include "platform/rtl/casterror.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"

namespace {

// These small functions give each enum's name table a plain name that ZV_ENUM can take as its Info
// argument and call. One table can serve several properties, as long as their enum type is the
// same.
const TEnumInfo& NodeTypeInfo() { return EnumNamesOf<TNodeType>(); }
// Serves both FixedRowsEdit and FixedColsEdit.
const TEnumInfo& FixedCellEditInfo() { return EnumNamesOf<TGridFixedCellEdit>(); }
const TEnumInfo& WheelActionInfo() { return EnumNamesOf<TWheelAction>(); }
const TEnumInfo& ColumnSizeLocationInfo() { return EnumNamesOf<TColumnSizeLocation>(); }
// Shared by AdvanceDirection and TabAdvanceDirection in TNavigation.
const TEnumInfo& AdvanceDirectionInfo() { return EnumNamesOf<TAdvanceDirection>(); }
const TEnumInfo& InsertPositionInfo() { return EnumNamesOf<TInsertPosition>(); }
const TEnumInfo& HomeEndInfo() { return EnumNamesOf<THomeEndAction>(); }
// Shared by Time, Date, PageNr and Title in TPrintSettings, which all take a place on the page.
const TEnumInfo& PrintPositionInfo() { return EnumNamesOf<TPrintPosition>(); }
const TEnumInfo& PrintBordersInfo() { return EnumNamesOf<TPrintBorders>(); }
const TEnumInfo& OrientationInfo() { return EnumNamesOf<TPrinterOrientation>(); }
const TEnumInfo& FitToPageInfo() { return EnumNamesOf<TFitToPage>(); }

}  // namespace

// The property macros need the class info c and the alias T in scope, and they bring their own
// semicolon, so a use has none. ZV_BOOL(ShowTree, true) becomes c.Boolean<T>("ShowTree",
// &T::ShowTree, &T::SetShowTree, true);. The published name is therefore the accessor's own name:
// renaming the accessor also renames the property. The last argument repeats the initial value of
// the field in the header, so the two must be changed together.
#define ZV_BOOL(Name, Def) c.Boolean<T>(#Name, &T::Name, &T::Set##Name, Def);
#define ZV_INT(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def);
// A colour is published as an integer with the colour identifiers attached, so that it can go by a
// name as well as by its number.
#define ZV_COLOR(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def).WithIdents(&ColorIdents());
// The default is wrapped because the property works on std::string while the uses pass plain
// literals.
#define ZV_STR(Name, Def) c.String<T>(#Name, &T::Name, &T::Set##Name, std::string(Def));
// Info is the bare name of one of the functions above; the macro adds the call, so a use must not
// write the parentheses.
#define ZV_ENUM(Name, Info, Def) c.Enum<T>(#Name, Info(), &T::Name, &T::Set##Name, Def);
// For use inside an Assign, where s is the source already cast to the same class: ZV_COPY(Color)
// becomes FColor = s->FColor. Unlike the property macros it has no semicolon of its own. It writes
// the field directly, so whatever the setter does besides storing, such as a repaint or the
// clearing of other flags, does not happen.
#define ZV_COPY(Name) F##Name = s->F##Name

// ---------------------------------------------------------------------------
// TCellNode

ZV_CLASS_IMPL(TCellNode, TPersistent)

void TCellNode::DeclareProperties(TClassInfo& c) {
  using T = TCellNode;
  ZV_COLOR(Color, 0xC0C0C0)
  ZV_BOOL(ExpandOne, false)
  ZV_ENUM(NodeType, NodeTypeInfo, cnXP)
  ZV_COLOR(NodeColor, clBlack)
  ZV_INT(NodeIndent, 12)
  c.Object<T, TBitmap>("ExpandGlyph", &T::ExpandGlyph, &T::SetExpandGlyph);
  // Object properties are given a getter and a setter like the others, but the setter copies the
  // contents into the object already held here; it does not take over the pointer.
  c.Object<T, TBitmap>("ContractGlyph", &T::ContractGlyph, &T::SetContractGlyph);
  ZV_BOOL(ShowTree, true)
  ZV_BOOL(ShowTreeFull, true)
  ZV_COLOR(TreeColor, clGray)
}

// Both bitmaps are made at once and kept for the node's whole life; later changes only assign into
// them. ExpandGlyph and ContractGlyph therefore return a pointer that is not null, which the node
// still owns and the caller must not delete. AGrid may be null, and is not owned.
TCellNode::TCellNode(TPlusStringGrid* AGrid)
    : FGrid(AGrid), FExpandGlyph(std::make_unique<TBitmap>()), FContractGlyph(std::make_unique<TBitmap>()) {}

// Without a grid the settings still work as a plain store, so the setters need no check of their
// own. This calls the grid's Repaint, where the other settings objects here call its Invalidate.
void TCellNode::Repaint() {
  if (FGrid) FGrid->Repaint();
}

// Setting the value it already has returns early and costs no repaint. The new value is stored
// before the repaint, so that painting reads it. The setters for indent and tree lines below
// follow the same pattern.
void TCellNode::SetNodeType(TNodeType v) {
  if (v == FNodeType) return;
  FNodeType = v;
  Repaint();
}

void TCellNode::SetNodeIndent(int v) {
  if (v == FNodeIndent) return;
  FNodeIndent = v;
  Repaint();
}

void TCellNode::SetShowTree(bool v) {
  if (v == FShowTree) return;
  FShowTree = v;
  Repaint();
}

void TCellNode::SetShowTreeFull(bool v) {
  if (v == FShowTreeFull) return;
  FShowTreeFull = v;
  Repaint();
}

void TCellNode::SetTreeColor(TColor v) {
  if (v == FTreeColor) return;
  FTreeColor = v;
  Repaint();
}

// Null is ignored and leaves the present picture. The second test covers a caller that hands back
// what ExpandGlyph returned, where the bitmap would otherwise be assigned to itself.
void TCellNode::SetExpandGlyph(TBitmap* v) {
  if (v && v != FExpandGlyph.get()) FExpandGlyph->Assign(v);
}

void TCellNode::SetContractGlyph(TBitmap* v) {
  if (v && v != FContractGlyph.get()) FContractGlyph->Assign(v);
}

// The cast gives null for a null source as well as for one of another class, and both are ignored
// without an error. FGrid is left out of the copy on purpose: each object stays tied to its own
// grid, whichever grid the source belongs to.
void TCellNode::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TCellNode*>(Source);
  if (!s || s == this) return;
  // clang-format off
  ZV_COPY(Color); ZV_COPY(ExpandOne); ZV_COPY(NodeType); ZV_COPY(NodeColor); ZV_COPY(NodeIndent);
  ZV_COPY(ShowTree); ZV_COPY(ShowTreeFull); ZV_COPY(TreeColor);
  // clang-format on
  FExpandGlyph->Assign(s->FExpandGlyph.get());
  // The pictures are copied by content, as sharing the pointer would leave two owners for one
  // bitmap.
  FContractGlyph->Assign(s->FContractGlyph.get());
}

// ---------------------------------------------------------------------------
// TSizeWhileTyping

ZV_CLASS_IMPL(TSizeWhileTyping, TPersistent)

void TSizeWhileTyping::DeclareProperties(TClassInfo& c) {
  using T = TSizeWhileTyping;
  ZV_BOOL(Height, false)
  ZV_BOOL(Width, false)
}

// ---------------------------------------------------------------------------
// TMouseActions

ZV_CLASS_IMPL(TMouseActions, TPersistent)

void TMouseActions::DeclareProperties(TClassInfo& c) {
  using T = TMouseActions;
  // The three Disjunct switches and HotmailRowSelect have setters with further effects, and since
  // the macros publish the setters, writing the property has those effects too. The other switches
  // only store.
  ZV_BOOL(AllColumnSize, false)
  ZV_BOOL(AllRowSize, false)
  ZV_BOOL(AllSelect, false)
  ZV_BOOL(AutoSizeColOnDblClick, true)
  ZV_BOOL(CaretPositioning, false)
  ZV_BOOL(CheckAllCheck, false)
  ZV_BOOL(ColSelect, false)
  ZV_BOOL(DirectComboDrop, false)
  ZV_BOOL(DirectDateDrop, false)
  ZV_BOOL(DirectEdit, false)
  ZV_BOOL(DisjunctRowSelect, false)
  ZV_BOOL(DisjunctColSelect, false)
  ZV_BOOL(DisjunctCellSelect, false)
  ZV_ENUM(FixedRowsEdit, FixedCellEditInfo, fceNone)
  ZV_ENUM(FixedColsEdit, FixedCellEditInfo, fceNone)
  ZV_BOOL(HotmailRowSelect, false)
  ZV_BOOL(MoveRowOnNodeClick, false)
  ZV_BOOL(NoAutoRangeScroll, false)
  ZV_BOOL(NodeAllExpandContract, false)
  ZV_BOOL(NoScrollOnPartialRow, false)
  ZV_BOOL(PreciseCheckBoxCheck, false)
  ZV_BOOL(RangeSelectAndEdit, false)
  ZV_BOOL(RowSelect, false)
  ZV_BOOL(RowSelectPersistent, false)
  ZV_BOOL(SelectOnRightClick, false)
  ZV_BOOL(SizeFixedCol, false)
  ZV_BOOL(SizeFixedRow, false)
  ZV_INT(WheelIncrement, 0)
  ZV_ENUM(WheelAction, WheelActionInfo, waMoveSelection)
}

// Without a grid this is false, so a free-standing object behaves as at run time.
bool TMouseActions::Designing() const { return FGrid && FGrid->ComponentState().Contains(csDesigning); }

// In the designer the three Disjunct switches exclude each other: with DisjunctColSelect on,
// switching this one on leaves only this one on. At run time nothing is cleared, so a program may
// combine them. Switching one off leaves the other two as they are.
void TMouseActions::SetDisjunctRowSelect(bool v) {
  FDisjunctRowSelect = v;
  if (v && Designing()) FDisjunctColSelect = FDisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctColSelect(bool v) {
  FDisjunctColSelect = v;
  if (v && Designing()) FDisjunctRowSelect = FDisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctCellSelect(bool v) {
  FDisjunctCellSelect = v;
  if (v && Designing()) FDisjunctRowSelect = FDisjunctColSelect = false;
}

// Repaints on each call, even when the value stays the same, because there is no comparison first.
void TMouseActions::SetHotmailRowSelect(bool v) {
  FHotmailRowSelect = v;
  if (FGrid) FGrid->Invalidate();
}

// The fields are copied as they are, past the Disjunct setters. A source with two of those
// switches on hands on both, in the designer too. A newly added setting is not carried over until
// it is also listed here.
void TMouseActions::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TMouseActions*>(Source);
  if (!s || s == this) return;
  // clang-format off
  ZV_COPY(AllColumnSize); ZV_COPY(AllRowSize); ZV_COPY(AllSelect); ZV_COPY(AutoSizeColOnDblClick);
  ZV_COPY(CaretPositioning); ZV_COPY(CheckAllCheck); ZV_COPY(ColSelect); ZV_COPY(DirectComboDrop);
  ZV_COPY(DirectDateDrop); ZV_COPY(DirectEdit); ZV_COPY(DisjunctRowSelect); ZV_COPY(DisjunctColSelect);
  ZV_COPY(DisjunctCellSelect); ZV_COPY(FixedRowsEdit); ZV_COPY(FixedColsEdit); ZV_COPY(MoveRowOnNodeClick);
  ZV_COPY(NoAutoRangeScroll); ZV_COPY(NodeAllExpandContract); ZV_COPY(NoScrollOnPartialRow);
  ZV_COPY(PreciseCheckBoxCheck); ZV_COPY(RangeSelectAndEdit); ZV_COPY(RowSelect); ZV_COPY(RowSelectPersistent);
  ZV_COPY(SelectOnRightClick); ZV_COPY(SizeFixedCol); ZV_COPY(WheelIncrement); ZV_COPY(WheelAction);
  // clang-format on
}

// ---------------------------------------------------------------------------
// TColumnSize

ZV_CLASS_IMPL(TColumnSize, TPersistent)

void TColumnSize::DeclareProperties(TClassInfo& c) {
  using T = TColumnSize;
  // In the Location default, clRegistry is a TColumnSizeLocation value, not a colour, although it
  // shares its prefix with colours such as clBlack.
  ZV_BOOL(Save, false)
  ZV_STR(Key, "")
  ZV_STR(Section, "")
  ZV_BOOL(Stretch, false)
  ZV_INT(StretchColumn, -1)
  ZV_BOOL(SynchWithGrid, false)
  ZV_ENUM(Location, ColumnSizeLocationInfo, clRegistry)
}

// ---------------------------------------------------------------------------
// TNavigation

ZV_CLASS_IMPL(TNavigation, TPersistent)

void TNavigation::DeclareProperties(TClassInfo& c) {
  using T = TNavigation;
  // This class holds no grid pointer, so its setters can only store: a change here repaints
  // nothing.
  ZV_BOOL(AllowInsertRow, false)
  ZV_BOOL(AllowDeleteRow, false)
  ZV_BOOL(AlwaysEdit, false)
  ZV_BOOL(AdvanceOnEnter, false)
  ZV_BOOL(AdvanceInsert, false)
  ZV_BOOL(AutoGotoWhenSorted, false)
  ZV_BOOL(AutoGotoIncremental, false)
  ZV_BOOL(AutoComboDropSize, false)
  ZV_ENUM(AdvanceDirection, AdvanceDirectionInfo, adLeftRight)
  ZV_BOOL(AllowClipboardShortCuts, false)
  ZV_BOOL(AllowCtrlEnter, true)
  ZV_BOOL(AllowSmartClipboard, false)
  ZV_BOOL(AllowRTFClipboard, false)
  ZV_BOOL(AllowFmtClipboard, false)
  ZV_BOOL(AllowClipboardAlways, false)
  ZV_BOOL(AllowClipboardRowGrow, true)
  ZV_BOOL(AllowClipboardColGrow, true)
  ZV_BOOL(AdvanceAuto, false)
  ZV_BOOL(AppendOnArrowDown, false)
  ZV_BOOL(EditSelectAll, true)
  ZV_ENUM(InsertPosition, InsertPositionInfo, pInsertBefore)
  ZV_BOOL(CursorWalkEditor, false)
  ZV_BOOL(MoveRowOnSort, false)
  ZV_BOOL(ImproveMaskSel, false)
  ZV_BOOL(CopyHTMLTagsToClipboard, true)
  ZV_BOOL(KeepHorizScroll, false)
  ZV_BOOL(LineFeedOnEnter, false)
  ZV_ENUM(HomeEndKey, HomeEndInfo, heFirstLastColumn)
  ZV_BOOL(SkipFixedCells, true)
  ZV_BOOL(TabToNextAtEnd, false)
  ZV_ENUM(TabAdvanceDirection, AdvanceDirectionInfo, adLeftRight)
}

// Copies each property published above. A new one has to be added in four places: the field and
// the accessors in the header, the list of published properties, and this list.
void TNavigation::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TNavigation*>(Source);
  if (!s || s == this) return;
  // clang-format off
  ZV_COPY(AllowInsertRow); ZV_COPY(AllowDeleteRow); ZV_COPY(AlwaysEdit); ZV_COPY(AdvanceOnEnter);
  ZV_COPY(AdvanceInsert); ZV_COPY(AutoGotoWhenSorted); ZV_COPY(AutoGotoIncremental); ZV_COPY(AutoComboDropSize);
  ZV_COPY(AdvanceDirection); ZV_COPY(AllowClipboardShortCuts); ZV_COPY(AllowCtrlEnter); ZV_COPY(AllowSmartClipboard);
  ZV_COPY(AllowRTFClipboard); ZV_COPY(AllowFmtClipboard); ZV_COPY(AllowClipboardAlways);
  ZV_COPY(AllowClipboardRowGrow); ZV_COPY(AllowClipboardColGrow); ZV_COPY(AdvanceAuto); ZV_COPY(AppendOnArrowDown);
  ZV_COPY(EditSelectAll); ZV_COPY(InsertPosition); ZV_COPY(CursorWalkEditor); ZV_COPY(MoveRowOnSort);
  ZV_COPY(ImproveMaskSel); ZV_COPY(CopyHTMLTagsToClipboard); ZV_COPY(KeepHorizScroll); ZV_COPY(LineFeedOnEnter);
  ZV_COPY(HomeEndKey); ZV_COPY(SkipFixedCells); ZV_COPY(TabToNextAtEnd); ZV_COPY(TabAdvanceDirection);
  // clang-format on
}

// ---------------------------------------------------------------------------
// THTMLSettings

ZV_CLASS_IMPL(THTMLSettings, TPersistent)

void THTMLSettings::DeclareProperties(TClassInfo& c) {
  using T = THTMLSettings;
  ZV_INT(BorderSize, 1)
  ZV_INT(CellSpacing, 0)
  ZV_INT(CellPadding, 0)
  ZV_BOOL(SaveColor, true)
  ZV_BOOL(SaveFonts, true)
  ZV_STR(FooterFile, "")
  ZV_STR(HeaderFile, "")
  ZV_STR(TableStyle, "")
  ZV_STR(PrefixTag, "")
  ZV_STR(SuffixTag, "")
  ZV_INT(Width, 100)
  ZV_BOOL(XHTML, false)
  ZV_BOOL(ConvertSpecialChars, false)
  ZV_BOOL(AutoPreview, false)
  ZV_BOOL(NonBreakingText, false)
}

// The constructor and the destructor are defined here because the header only declares TIntList by
// name, and a unique_ptr needs the complete type to create or destroy its list.
THTMLSettings::THTMLSettings() : FColWidths(std::make_unique<TIntList>(-1, -1)) {}
THTMLSettings::~THTMLSettings() = default;

// Covers each published property. ColWidths is not published and not copied, so the target keeps
// its own list.
void THTMLSettings::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<THTMLSettings*>(Source);
  if (!s || s == this) return;
  // clang-format off
  ZV_COPY(BorderSize); ZV_COPY(CellSpacing); ZV_COPY(CellPadding); ZV_COPY(SaveColor); ZV_COPY(SaveFonts);
  ZV_COPY(FooterFile); ZV_COPY(HeaderFile); ZV_COPY(TableStyle); ZV_COPY(PrefixTag); ZV_COPY(SuffixTag);
  ZV_COPY(Width); ZV_COPY(XHTML); ZV_COPY(ConvertSpecialChars); ZV_COPY(AutoPreview); ZV_COPY(NonBreakingText);
  // clang-format on
}

// ---------------------------------------------------------------------------
// TPrintSettings

ZV_CLASS_IMPL(TPrintSettings, TPersistent)

void TPrintSettings::DeclareProperties(TClassInfo& c) {
  using T = TPrintSettings;
  ZV_INT(FooterSize, 0)
  ZV_INT(HeaderSize, 0)
  ZV_ENUM(Time, PrintPositionInfo, ppNone)
  ZV_ENUM(Date, PrintPositionInfo, ppNone)
  ZV_ENUM(PageNr, PrintPositionInfo, ppNone)
  ZV_ENUM(Title, PrintPositionInfo, ppNone)
  ZV_STR(DateFormat, "dd/mm/yyyy")
  ZV_STR(TitleText, "")
  c.Object<T, TStringList>("TitleLines", &T::TitleLines, &T::SetTitleLines);
  // The four fonts and the title lines are objects owned by the settings. Their setters, in the
  // header, ignore null and otherwise copy.
  c.Object<T, TFont>("Font", &T::Font, &T::SetFont);
  c.Object<T, TFont>("FixedFont", &T::FixedFont, &T::SetFixedFont);
  c.Object<T, TFont>("HeaderFont", &T::HeaderFont, &T::SetHeaderFont);
  c.Object<T, TFont>("FooterFont", &T::FooterFont, &T::SetFooterFont);
  ZV_ENUM(Borders, PrintBordersInfo, pbSingle)
  ZV_ENUM(BorderStyle, PenStyleEnumInfo, psSolid)
  ZV_BOOL(Centered, true)
  ZV_BOOL(RepeatFixedRows, false)
  ZV_BOOL(RepeatFixedCols, false)
  ZV_INT(LeftSize, 0)
  ZV_INT(RightSize, 0)
  ZV_INT(ColumnSpacing, 0)
  ZV_INT(RowSpacing, 0)
  ZV_INT(TitleSpacing, 0)
  ZV_ENUM(Orientation, OrientationInfo, poPortrait)
  ZV_STR(PagePrefix, "")
  ZV_STR(PageSuffix, "")
  ZV_INT(PageNumberOffset, 0)
  ZV_INT(MaxPagesOffset, 0)
  ZV_INT(FixedWidth, 0)
  ZV_INT(FixedHeight, 0)
  ZV_BOOL(UseFixedHeight, false)
  ZV_BOOL(UseFixedWidth, false)
  ZV_ENUM(FitToPage, FitToPageInfo, fpNever)
  ZV_STR(JobName, "")
  ZV_STR(PageNumSep, "/")
  ZV_BOOL(NoAutoSize, false)
  ZV_BOOL(NoAutoSizeRow, false)
  ZV_BOOL(PrintGraphics, false)
  ZV_BOOL(UseDisplayFont, true)
  ZV_BOOL(UseDefaultOrientation, false)
}

// The title lines and fonts are created here and are not replaced later, so the getters can be
// used without a null check, and a pointer taken from one stays good as long as the settings
// object lives.
TPrintSettings::TPrintSettings(TPlusStringGrid* AGrid)
    : FGrid(AGrid),
      FTitleLines(std::make_unique<TStringList>()),
      FFont(std::make_unique<TFont>()),
      FFixedFont(std::make_unique<TFont>()),
      FHeaderFont(std::make_unique<TFont>()),
      FFooterFont(std::make_unique<TFont>()) {}

void TPrintSettings::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TPrintSettings*>(Source);
  // Stricter than the other Assign methods here, which ignore a source they cannot use. A null
  // source raises too, because the cast gives null for it as well. The check comes before any
  // field is written, so the target is unchanged when this raises.
  if (!s) throw EInvalidCast("Invalid class typecast");
  if (s == this) return;
  // clang-format off
  ZV_COPY(FooterSize); ZV_COPY(HeaderSize); ZV_COPY(Time); ZV_COPY(Date); ZV_COPY(PageNr); ZV_COPY(Title);
  ZV_COPY(DateFormat); ZV_COPY(TitleText); ZV_COPY(Borders); ZV_COPY(BorderStyle); ZV_COPY(Centered);
  ZV_COPY(RepeatFixedRows); ZV_COPY(RepeatFixedCols); ZV_COPY(LeftSize); ZV_COPY(RightSize); ZV_COPY(ColumnSpacing);
  ZV_COPY(RowSpacing); ZV_COPY(TitleSpacing); ZV_COPY(Orientation); ZV_COPY(PagePrefix); ZV_COPY(PageSuffix);
  ZV_COPY(PageNumberOffset); ZV_COPY(MaxPagesOffset); ZV_COPY(FixedWidth); ZV_COPY(FixedHeight);
  ZV_COPY(UseFixedHeight); ZV_COPY(UseFixedWidth); ZV_COPY(FitToPage); ZV_COPY(JobName); ZV_COPY(PageNumSep);
  ZV_COPY(NoAutoSize); ZV_COPY(NoAutoSizeRow); ZV_COPY(PrintGraphics); ZV_COPY(UseDisplayFont);
  ZV_COPY(UseDefaultOrientation);
  // clang-format on
  FTitleLines->Assign(*s->FTitleLines);
  // From here on contents are copied, not pointers, so later changes to the source's fonts do not
  // reach this object.
  FFont->Assign(s->FFont.get());
  FFixedFont->Assign(s->FFixedFont.get());
  FHeaderFont->Assign(s->FHeaderFont.get());
  FFooterFont->Assign(s->FFooterFont.get());
}

// ---- TBands

ZV_CLASS_IMPL(TBands, TPersistent)

void TBands::DeclareProperties(TClassInfo& c) {
  using T = TBands;
  // TotalLength is not published, because it follows from the two lengths and their setters work
  // it out again.
  ZV_BOOL(Active, false)
  ZV_COLOR(PrimaryColor, clInfoBk)
  ZV_INT(PrimaryLength, 1)
  ZV_COLOR(SecondaryColor, clWindow)
  ZV_INT(SecondaryLength, 1)
  ZV_BOOL(Print, false)
}

// Inactive bands do not show, so a change of their colours or lengths needs no repaint until they
// are switched on.
void TBands::Changed() {
  if (FActive && FGrid) FGrid->Invalidate();
}

// Invalidates directly and not through Changed. Changed tests the new FActive, so after switching
// off it would skip the repaint and the old bands would stay on the screen.
void TBands::SetActive(bool v) {
  FActive = v;
  if (FGrid) FGrid->Invalidate();
}

void TBands::SetPrimaryColor(TColor v) {
  FPrimaryColor = v;
  Changed();
}

void TBands::SetSecondaryColor(TColor v) {
  FSecondaryColor = v;
  Changed();
}

// FTotalLength must equal the sum of the two lengths at all times, so each length setter renews it
// before the repaint. From the initial 1 and 1, setting the primary length to 3 gives a total of 3
// + 1 = 4. Code that writes either length field directly has to renew the total as well.
void TBands::SetPrimaryLength(int v) {
  FPrimaryLength = v;
  FTotalLength = FPrimaryLength + FSecondaryLength;
  Changed();
}

void TBands::SetSecondaryLength(int v) {
  FSecondaryLength = v;
  FTotalLength = FPrimaryLength + FSecondaryLength;
  Changed();
}

void TBands::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TBands*>(Source);
  if (!s || s == this) return;
  FActive = s->FActive;
  FPrimaryColor = s->FPrimaryColor;
  FSecondaryColor = s->FSecondaryColor;
  FPrimaryLength = s->FPrimaryLength;
  FSecondaryLength = s->FSecondaryLength;
  // Worked out from the lengths just copied, which keeps the rule of the length setters, as these
  // are bypassed here.
  FTotalLength = FPrimaryLength + FSecondaryLength;
  FPrint = s->FPrint;
  // Comes last, so that a repaint finds all the new values, and there is one request instead of
  // one for each field.
  Changed();
}

// ---- TShowModified

ZV_CLASS_IMPL(TShowModified, TPersistent)

void TShowModified::DeclareProperties(TClassInfo& c) {
  using T = TShowModified;
  ZV_BOOL(Enabled, false)
  ZV_COLOR(Color, clYellow)
  PublishEvent<T>(c, "OnChange", &T::OnChange);
}

void TShowModified::SetEnabled(bool v) {
  FEnabled = v;
  if (FGrid) FGrid->Invalidate();
}

// Does not touch the grid itself: the repaint is left to whoever handles OnChange. With no handler
// the colour is only stored.
void TShowModified::SetColor(TColor v) {
  FColor = v;
  if (OnChange) OnChange(this);
}

// OnChange is neither copied nor fired. Since the colour is written past its setter, the grid is
// invalidated directly instead.
void TShowModified::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TShowModified*>(Source);
  if (!s || s == this) return;
  FEnabled = s->FEnabled;
  FColor = s->FColor;
  if (FGrid) FGrid->Invalidate();
}

// ---- TControlLook

ZV_CLASS_IMPL(TControlLook, TPersistent)

namespace {
// The enum and its accessors keep the header's name, while forms store the type under the name
// given by the StoredEnumTypeName specialisation there. Renaming the C++ type is therefore
// possible without touching stored forms, as long as that specialisation follows it.
const TEnumInfo& ControlStyleInfo() { return EnumNamesOf<TGridControlStyle>(); }
}  // namespace

void TControlLook::DeclareProperties(TClassInfo& c) {
  using T = TControlLook;
  ZV_INT(CheckSize, 15)
  ZV_INT(RadioSize, 10)
  c.Object<T, TBitmap>("CheckedGlyph", &T::CheckedGlyph, &T::SetCheckedGlyph);
  c.Object<T, TBitmap>("UnCheckedGlyph", &T::UnCheckedGlyph, &T::SetUnCheckedGlyph);
  c.Object<T, TBitmap>("RadioOnGlyph", &T::RadioOnGlyph, &T::SetRadioOnGlyph);
  c.Object<T, TBitmap>("RadioOffGlyph", &T::RadioOffGlyph, &T::SetRadioOffGlyph);
  ZV_ENUM(ControlStyle, ControlStyleInfo, csWinXP)
  ZV_COLOR(Color, clBlack)
  ZV_COLOR(CommentColor, clRed)
  ZV_COLOR(ProgressBorderColor, clGray)
  ZV_INT(ProgressMarginX, 2)
  ZV_INT(ProgressMarginY, 2)
  ZV_BOOL(ProgressXP, false)
  ZV_COLOR(FixedGradientFrom, clNone)
  ZV_COLOR(FixedGradientTo, clNone)
  ZV_BOOL(CheckAlwaysActive, false)
  ZV_BOOL(RadioAlwaysActive, false)
  ZV_BOOL(DropDownAlwaysVisible, false)
  ZV_BOOL(FlatButton, false)
  ZV_BOOL(NoDisabledCheckRadioLook, false)
  ZV_BOOL(NoDisabledButtonLook, false)
}

// The four glyphs start as new bitmaps and not as null, because the setters and Assign copy into
// them.
TControlLook::TControlLook(TPlusStringGrid* AGrid)
    : FGrid(AGrid),
      FCheckedGlyph(std::make_unique<TBitmap>()),
      FUnCheckedGlyph(std::make_unique<TBitmap>()),
      FRadioOnGlyph(std::make_unique<TBitmap>()),
      FRadioOffGlyph(std::make_unique<TBitmap>()) {}

TControlLook::~TControlLook() = default;

// Also called by the setters that the header generates with ZV_LOOK. There is no test of whether
// the value differs, so each set asks for a repaint.
void TControlLook::Changed() {
  if (FGrid) FGrid->Invalidate();
}

// Copies the picture, so the caller keeps its own bitmap and may free it afterwards. The other
// three glyph setters do the same.
void TControlLook::SetCheckedGlyph(TBitmap* v) {
  FCheckedGlyph->Assign(v);
  Changed();
}

void TControlLook::SetUnCheckedGlyph(TBitmap* v) {
  FUnCheckedGlyph->Assign(v);
  Changed();
}

void TControlLook::SetRadioOnGlyph(TBitmap* v) {
  FRadioOnGlyph->Assign(v);
  Changed();
}

void TControlLook::SetRadioOffGlyph(TBitmap* v) {
  FRadioOffGlyph->Assign(v);
  Changed();
}

// The property keeps the colour as given, so reading it back returns, for example, clBtnFace,
// while the grid receives the plain RGB value that this system colour has at the time of the call.
// clNone stands for no colour and has no RGB value to pass on, so it is only stored: the grid is
// neither given a new start nor repainted.
void TControlLook::SetFixedGradientFrom(TColor v) {
  FFixedGradientFrom = v;
  if (v != clNone && FGrid) {
    FGrid->SetFixedGradientStart(static_cast<TColor>(ColorToRGB(v)));
    FGrid->Invalidate();
  }
}

// The counterpart for the end of the gradient. The two ends are handed over separately, so either
// can be set first.
void TControlLook::SetFixedGradientTo(TColor v) {
  FFixedGradientTo = v;
  if (v != clNone && FGrid) {
    FGrid->SetFixedGradientEnd(static_cast<TColor>(ColorToRGB(v)));
    FGrid->Invalidate();
  }
}

// Writes the fields directly, so that the grid is invalidated once at the end and not once for
// each setting. The fixed gradient is among the settings that stay, so the grid's gradient calls
// are not needed here.
void TControlLook::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TControlLook*>(Source);
  if (!s || s == this) return;
  FCheckSize = s->FCheckSize;
  FRadioSize = s->FRadioSize;
  FControlStyle = s->FControlStyle;
  FCheckedGlyph->Assign(s->FCheckedGlyph.get());
  FUnCheckedGlyph->Assign(s->FUnCheckedGlyph.get());
  FRadioOnGlyph->Assign(s->FRadioOnGlyph.get());
  FRadioOffGlyph->Assign(s->FRadioOffGlyph.get());
  FProgressMarginX = s->FProgressMarginX;
  FProgressMarginY = s->FProgressMarginY;
  FCommentColor = s->FCommentColor;
  FColor = s->FColor;
  FProgressBorderColor = s->FProgressBorderColor;
  FCheckAlwaysActive = s->FCheckAlwaysActive;
  FRadioAlwaysActive = s->FRadioAlwaysActive;
  Changed();
}

// ---------------------------------------------------------------------------
// TDragScrollOptions and its delays and margins

ZV_CLASS_IMPL(TDragScrollDelays, TPersistent)

void TDragScrollDelays::DeclareProperties(TClassInfo& c) {
  using T = TDragScrollDelays;
  ZV_INT(InitialDelay, 1000)
  ZV_INT(RepeatDelay, 250)
}

// Takes only another TDragScrollDelays; anything else, null included, leaves both values alone.
// TDragScrollOptions relies on this method for its own copy.
void TDragScrollDelays::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDragScrollDelays*>(Source);
  if (!s || s == this) return;
  // clang-format off
  ZV_COPY(InitialDelay); ZV_COPY(RepeatDelay);
  // clang-format on
}

ZV_CLASS_IMPL(TDragScrollMargins, TPersistent)

void TDragScrollMargins::DeclareProperties(TClassInfo& c) {
  using T = TDragScrollMargins;
  ZV_INT(TopMargin, 50)
  ZV_INT(BottomMargin, 50)
  ZV_INT(LeftMargin, 50)
  ZV_INT(RightMargin, 50)
}

void TDragScrollMargins::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDragScrollMargins*>(Source);
  if (!s || s == this) return;
  // clang-format off
  ZV_COPY(TopMargin); ZV_COPY(BottomMargin); ZV_COPY(LeftMargin); ZV_COPY(RightMargin);
  // clang-format on
}

// Both parts are created with the options and live as long as they do, so Delays and Margins do
// not return null. There is no grid pointer at this level or below, so changes are only stored.
ZV_CLASS_IMPL(TDragScrollOptions, TPersistent)

TDragScrollOptions::TDragScrollOptions()
    : FDelays(std::make_unique<TDragScrollDelays>()), FMargins(std::make_unique<TDragScrollMargins>()) {}

TDragScrollOptions::~TDragScrollOptions() = default;

void TDragScrollOptions::DeclareProperties(TClassInfo& c) {
  using T = TDragScrollOptions;
  ZV_BOOL(Active, false)
  c.Object<T, TDragScrollDelays>("Delays", &T::Delays, &T::SetDelays);
  c.Object<T, TDragScrollMargins>("Margins", &T::Margins, &T::SetMargins);
}

// Copies through the Assign of each part instead of replacing the parts, so a pointer someone
// holds from Delays or Margins stays valid and sees the new values.
void TDragScrollOptions::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDragScrollOptions*>(Source);
  if (!s || s == this) return;
  FMargins->Assign(s->FMargins.get());
  FDelays->Assign(s->FDelays.get());
  FActive = s->FActive;
}
