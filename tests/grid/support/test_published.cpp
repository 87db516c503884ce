// What the grid's foundations publish, class by class: each name with its
// type and, where it has one, its default (what a form resource leaves out).
#include <gtest/gtest.h>

#include <memory>

#include "grid/published_check.h"
#include "grid/support/base_grid.h"
#include "grid/support/button_edit.h"
#include "grid/support/cell_checker.h"
#include "grid/support/flat_combo.h"
#include "grid/support/grid_objects.h"
#include "grid/support/hint_info.h"
#include "grid/support/hint_picture.h"
#include "grid/support/html_picture.h"
#include "grid/support/progress_bar.h"
#include "grid/support/spin_edit.h"
#include "grid/support/unicode_combo.h"
#include "grid/support/unicode_editors.h"
#include "grid/support/wide_strings.h"
#include "support/gui/guitest.h"

namespace {

// The platform's control properties the edits publish. (The layer has no
// 3-D borders, size constraints, docking or input-method settings, so
// Ctl3D, ParentCtl3D, Constraints, DragCursor, DragKind, ImeMode, ImeName,
// OEMConvert, OnEndDock and OnStartDock are not among them.)
#define ZV_EDIT_PLATFORM \
  " Anchors:t AutoSelect:b AutoSize:b=True BorderStyle:e Color:k DragMode:e:TDragMode=dmManual Enabled:b Font:o " \
  "MaxLength:i=0" \
  " ParentColor:b ParentFont:b ParentShowHint:b PopupMenu:o ReadOnly:b=False ShowHint:b TabOrder:i TabStop:b" \
  " Visible:b OnChange:m OnClick:m OnDblClick:m OnDragDrop:m OnDragOver:m OnEndDrag:m OnEnter:m OnExit:m" \
  " OnKeyDown:m OnKeyPress:m OnKeyUp:m OnMouseDown:m OnMouseMove:m OnMouseUp:m OnStartDrag:m"
// The platform combo box's.
#define ZV_COMBO_PLATFORM \
  " Style:e:TComboBoxStyle=csDropDown Color:k DragMode:e:TDragMode=dmManual DropDownCount:i=8 Enabled:b Font:o" \
  " ItemHeight:i MaxLength:i=0 ParentColor:b ParentFont:b ParentShowHint:b PopupMenu:o ShowHint:b Sorted:b=False" \
  " TabOrder:i TabStop:b Text:s Visible:b OnChange:m OnClick:m OnDblClick:m OnDragDrop:m OnDragOver:m" \
  " OnDrawItem:m OnDropDown:m OnEndDrag:m OnEnter:m OnExit:m OnKeyDown:m OnKeyPress:m OnKeyUp:m OnMeasureItem:m" \
  " OnStartDrag:m"
// The flat combos' own.
#define ZV_FLAT_COMBO " AutoFocus:b=False ButtonWidth:i Flat:b=True Etched:b=False FocusBorder:b=False DropWidth:i=0"

// Each row of the table pairs a class with one string of words parted by spaces, and the loop at
// the end hands both to the shared checker. A published name that is added, dropped, retyped or
// given another default in one of these classes has to be changed in its row, or in the macro that
// row uses.
TEST(GridSupportPublished, EveryClassPublishesItsNamesWithTypesAndDefaults) {
  // Runs ahead of the table, because the table's initialiser already asks the control classes for
  // their class information.
  guitest::EnsureGui();
  // A row owns nothing: it holds a pointer to class information and a pointer to a string literal,
  // which lives as long as the program.
  struct Case {
    // TClass is a pointer, so the rows take the address of what StaticClass() returns.
    // HTMLPictureClassInfo() is a free function used the same way.
    TClass Class;
    // A word reads name, type letter, then an optional default: GridLineWidth:i=1 has the type i
    // and the default 1. An enumeration may carry its type's name between the two, as in
    // Layout:e:TButtonLayout=blGlyphLeft. A leading minus marks a name that must not be published,
    // such as -AutoSize for the memo.
    const char* Names;
  };
  // Neighbouring literals and macros join into one string with nothing put between them, so a
  // piece that continues a row needs its own leading space. The macros begin with one for that
  // reason: without it, -HideSelection followed by ZV_EDIT_PLATFORM would become the single word
  // -HideSelectionAnchors:t. The order of the rows does not matter, since each is checked by
  // itself. A change to a macro reaches each row that uses it: ZV_COMBO_PLATFORM serves both flat
  // combos, ZV_EDIT_PLATFORM the edits.
  const Case cases[] = {
      {&TBaseGrid::StaticClass(),
       "ActiveRowShow:b=False ActiveRowColor:k=clInfoBk DefaultDrawing:b=False GridLineWidth:i=1"
       " GridLineColor:k=0xC0C0C0 OnGetDisplText:m OnGetDisplWideText:m UndoRedo:o"},
      {&TCellProperties::StaticClass(),
       "IsBaseCell:b CellSpanX:i CellSpanY:i OwnerCol:i OwnerRow:i Alignment:e:TAlignment BorderColor:k"
       " BorderWidth:i BrushColor:k BrushColorTo:k BrushStyle:e:TBrushStyle CellObject:o FontColor:k FontName:s"
       " FontSize:i FontStyle:t Editor:e:TEditorType GradientDirection:e:TCellGradientDirection ReadOnly:b"
       " VAlignment:e:TVAlignment WordWrap:b NodeLevel:i Control:o -OwnerGrid -PaintStamp"},
      {&TPlusGridUndoRedo::StaticClass(), "MaxLevel:i"},
      {&TUndoRedoItem::StaticClass(), "Value:s OrigValue:s Col:i Row:i"},
      {&TGridProgressAppearance::StaticClass(),
       "Level0Color:k=clLime Level0ColorTo:k=0xE1FFE1 Level1Color:k=clYellow Level1ColorTo:k=0xCAFFFF"
       " Level2Color:k=0x53A9FF Level2ColorTo:k=0xA8D3FF Level3Color:k=clRed Level3ColorTo:k=0xCACAFF"
       " Level1Perc:i=70 Level2Perc:i=90 Steps:i=11 ShowGradient:b=True CompletionSmooth:b=True Stacked:b=False"
       " ShowPercentage:b=True ShowBorder:b=False BorderColor:k=clBlack UnCompleteColor:k=clNone"
       " CompleteFontColor:k=clBlue CompleteColor:k=clRed UnCompleteFontColor:k=clWindowText"},
      {&TASGComboBox::StaticClass(),
       ZV_FLAT_COMBO ZV_COMBO_PLATFORM " Items:o Anchors:t BiDiMode:e:TBiDiMode=bdLeftToRight Version:s"},
      {&TPlusStringGridCheck::StaticClass(),
       "GotoCell:b=none AutoCorrect:b=none AutoMarkError:b=none UseCorrect:b=none UseMarkError:b=none"},
      {&HTMLPictureClassInfo(),
       "Stretch:b=False Frame:i=1 OnFrameChange:m OnDownLoadProgress:m OnDownLoadCancel:m OnDownLoadComplete:m"
       " OnDownLoadError:m"},
      {&TPictureItem::StaticClass(), "Picture:o Name:s Tag:i"},
      {&TPictureContainer::StaticClass(), "Items:o Version:s"},
      {&TPlusHintInfo::StaticClass(), "Title:s Notes:o Picture:o ShowHelp:b"},
      {&TFilePicture::StaticClass(), "Filename:s Width:i Height:i"},
      {&TPopupButton::StaticClass(), "Caption:s Flat:b=False GradFrom:k=clNone GradTo:k=clNone"},
      {&TPlusGridButton::StaticClass(),
       "Color:k=clBtnFace ColorTo:k=clNone ColorHot:k=0xCAC7C7 ColorHotTo:k=clNone ColorDown:k=0xD8D3D2"
       " ColorDownTo:k=clNone ColorChecked:k=0x808080 ColorCheckedTo:k=clNone BorderColor:k=clNone"
       " BorderHotColor:k=clNone BorderDownColor:k=clNone Flat:b=True Rounded:b=False Shaded:b=True"
       " ShowCaption:b=True Style:e:TPlusGridButtonStyle=tasButton Down:b=False GroupIndex:i=0 AllowAllUp:b=False"
       " Glyph:o GlyphHot:o GlyphDown:o GlyphDisabled:o Layout:e:TButtonLayout=blGlyphLeft Margin:i=-1 Spacing:i=4"
       " DropDownButton:b=False DropDownMenu:o AutoXPStyle:b=False AutoThemeAdapt:b=False Caption:s Font:o"
       " ParentFont:b=True Enabled:b Visible:b Anchors:t PopupMenu:o ShowHint:b ParentShowHint:b OnClick:m"
       " OnDblClick:m OnMouseDown:m OnMouseMove:m OnMouseUp:m OnMouseEnter:m OnMouseLeave:m OnDropDown:m Action:o"},
      {&TPlusSpeedButton::StaticClass(), "IsWinXP:b=False Flat:b=False"},
      {&TPsgEditButton::StaticClass(),
       "Glyph:o ButtonCaption:s NumGlyphs:i=1 Flat:b FocusControl:o OnClick:m Align:e DragMode:e Enabled:b"
       " ParentShowHint:b PopupMenu:o ShowHint:b TabOrder:i TabStop:b=False Visible:b OnDragDrop:m OnDragOver:m"
       " OnEndDrag:m OnEnter:m OnExit:m OnStartDrag:m"},
      {&TPsgEditBtn::StaticClass(),
       "ButtonWidth:i=0 EditorEnabled:b=True Glyph:o IsWinXP:b=False ButtonCaption:s RightAlign:b=False"
       " OnClickBtn:m Text:s Height:i Width:i -BiDiMode -HideSelection" ZV_EDIT_PLATFORM},
      {&TPsgUnitEditBtn::StaticClass(), "Units:o UnitID:s UnitSpace:i=20"},
      {&TPsgUniEdit::StaticClass(),
       "Text:s CharCase:e:TEditCharCase=ecNormal PasswordChar:c BiDiMode:e:TBiDiMode=bdLeftToRight"
       " HideSelection:b=True ParentBiDiMode:b=True" ZV_EDIT_PLATFORM},
      {&TPsgUniEditBtn::StaticClass(),
       "Text:s ButtonWidth:i=0 EditorEnabled:b=True RightAlign:b=False OnClickBtn:m" ZV_EDIT_PLATFORM},
      {&TPsgUniMemo::StaticClass(),
       "Text:s ScrollBars:e:TScrollStyle WordWrap:b Align:e OnContextPopup:m HideSelection:b=True"
       " BiDiMode:e:TBiDiMode=bdLeftToRight ParentBiDiMode:b=True BorderStyle:e Color:k DragMode:e Enabled:b Font:o "
       "MaxLength:i=0"
       " ParentColor:b ParentFont:b PopupMenu:o ReadOnly:b ShowHint:b TabOrder:i TabStop:b Visible:b OnChange:m"
       " OnClick:m OnDblClick:m OnDragDrop:m OnDragOver:m OnEndDrag:m OnEnter:m OnExit:m OnKeyDown:m"
       " OnKeyPress:m OnKeyUp:m OnMouseDown:m OnMouseMove:m OnMouseUp:m OnStartDrag:m -AutoSelect -AutoSize"},
      {&TASGUniComboBox::StaticClass(), ZV_FLAT_COMBO ZV_COMBO_PLATFORM " Items:o"},
      {&TPsgSpinEdit::StaticClass(),
       "MinValue:i MaxValue:i MinFloatValue:f MaxFloatValue:f MinDateValue:f MaxDateValue:f Increment:i"
       " IncrementFloat:f EditorEnabled:b Direction:e:TSpinDirection SpinType:e:TPsgSpinType Precision:i"
       " ReturnIsTab:b ExcelStyleDecimalSeparator:b SpinFlat:b SpinTransparent:b EditAlign:e:TEditAlign Value:i"
       " FloatValue:f DateValue:f TimeValue:f -IsWinXP" ZV_EDIT_PLATFORM},
      {&TPsgSpinButton::StaticClass(),
       "Direction:e:TSpinDirection UpGlyph:o UpNumGlyphs:i=1 DownGlyph:o DownNumGlyphs:i=1 FocusControl:o"
       " OnUpClick:m OnDownClick:m Align:e Anchors:t DragMode:e Enabled:b ParentShowHint:b PopupMenu:o ShowHint:b"
       " TabOrder:i TabStop:b=False Visible:b OnDragDrop:m OnDragOver:m OnEndDrag:m OnEnter:m OnExit:m"
       " OnStartDrag:m -IsWinXP"},
      {&TWideStrings::StaticClass(), "AnsiStrings:o"},
  };
  for (const Case& c : cases) {
    // A failure here ends the whole test and leaves the later rows unchecked, which keeps a null
    // class from reaching the checker.
    ASSERT_NE(c.Class, nullptr);
    // A failed expectation inside the checker returns from the checker at most, so the loop goes
    // on and one run can report several classes.
    publishedcheck::ExpectPublished(c.Class, c.Names);
  }
}

// The Unicode memo keeps the height it is given: AutoSize is off, and not
// published.
TEST(GridSupportPublished, TheUnicodeMemoStartsWithoutAutoSize) {
  guitest::EnsureGui();
  // The memo has neither owner nor parent. It lives on the stack and is destroyed at the end of
  // the test, and the properties read below need no window around it.
  TPsgUniMemo memo(nullptr);
  EXPECT_FALSE(memo.AutoSize());
  // The next three starting values must agree with the defaults in the memo's row of the table. A
  // value equal to its default is left out of a form resource, so a constructor that started
  // elsewhere would bring a stored form back with the wrong setting.
  EXPECT_TRUE(memo.HideSelection());
  EXPECT_EQ(memo.BiDiMode(), bdLeftToRight);
  EXPECT_TRUE(memo.ParentBiDiMode());
  // Comes after the starting values have been read, because it changes two of them: the reading
  // order itself and ParentBiDiMode, which goes from true to false without being set directly.
  memo.SetBiDiMode(bdRightToLeft);
  EXPECT_FALSE(memo.ParentBiDiMode()) << "an own reading order ends the parent's";
}

// The Unicode edit's height follows its font while AutoSize is on; a
// reading order of its own ends ParentBiDiMode.
TEST(GridSupportPublished, TheUnicodeEditSizesToItsFontAndKeepsItsReadingOrder) {
  guitest::EnsureGui();
  TPsgUniEdit edit(nullptr);
  // The rest of the test leans on this starting value: the two font changes that follow move the
  // height only while AutoSize is on.
  EXPECT_TRUE(edit.AutoSize());
  edit.Font()->SetSize(8);
  // The height at size 8 is measured and not written down as a number, since it depends on the
  // fonts of the machine.
  const int small = edit.Height();
  edit.Font()->SetSize(20);
  // The margin of 10 rules out a change by a stray pixel. If size 8 gave a height of 20, size 20
  // would have to give at least 31.
  EXPECT_GT(edit.Height(), small + 10);
  // AutoSize has to go off before the height is set, or the font would still decide the height.
  edit.SetAutoSize(false);
  edit.SetHeight(15);
  // The font goes back from 20 to 8, a change that would move the height if AutoSize still had a
  // say, so the 15 that remains shows it has none.
  edit.Font()->SetSize(8);
  EXPECT_EQ(edit.Height(), 15) << "without AutoSize the height stays";
  // Read just before the reading order is set, so that the false further down can be put down to
  // SetBiDiMode and not to the font or height calls.
  EXPECT_TRUE(edit.ParentBiDiMode());
  edit.SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(edit.BiDiMode(), bdRightToLeft);
  EXPECT_FALSE(edit.ParentBiDiMode());
  // False is the opposite of the published default, so a setter that did nothing would be noticed.
  edit.SetHideSelection(false);
  EXPECT_FALSE(edit.HideSelection());
}

}  // namespace
