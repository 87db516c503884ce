// Editing in place: which editor a cell gets, opening it over the cell (the
// default edit, the grid's own controls, an application's edit link, the
// fixed-cell editor), handing the text between editor and cell, storing and
// ending the edit and reporting it, Escape's text put back. A part of
// TPlusStringGrid that reaches the grid only through its public surface and
// the steps keyed to it; the layer's hooks the grid overrides (CanEditShow,
// CreateEditor, GetEditText, SetEditText, the focus messages) stay the
// grid's and run this part's steps. Validation is TGridValidation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "grid/cellat.h"
#include "grid/support/base_grid.h"

class TPlusStringGrid;
class TComponent;
class TWinControl;
class TRichEdit;
class TFont;
struct TMessage;
// The in-place editors (plusgrid_editor.h, plusgrid_wrappers.h,
// plusgrid_editlink.h); those that step into the edit cycle do so through
// editordoor.h.
class TGridTransEdit;
class TGridCombo;
class TGridUniCombo;
class TGridSpin;
class TGridEditBtn;
class TGridUnitEditBtn;
class TGridUniEdit;
class TGridUniEditBtn;
class TGridUniMemo;
class TGridCheckBox;
class TGridButton;
class TGridDatePicker;
class TEditLink;
class TPlusRichEdit;

class TGridEditing {
public:
  // ACol a real column: editing allowed by goEditing (or its switch-off for
  // a read-only cell, or RangeSelectAndEdit) and the can-edit hook, on a
  // cell that is not fixed.
  bool IsCellEditable(TCellAt At);
  // Ends an open edit: hides the editor (storing its text), stores an own
  // control's value and selects the current cell again (validating).
  void EndCellEdit();
  void ShowCellEditor(TCellAt At);
  void StoreCellEditorValue(TCellAt At);
  virtual void SetCellFromEditor(TCellAt At, const std::string& Value);
  virtual void RestoreEditedCell();
  void LeaveEditorByKey(uint16_t Key, TShiftState Shift);
  void ReopenEditor();
  // OnEditingDone now; OnEditCellDone once the message loop has run.
  void NotifyEditingDone(TCellAt At);
  virtual std::string GetCurrentCellText();
  virtual void SetCurrentCellText(const std::string& Value);
  virtual void SetCurrentCellEditText(const std::string& Value);
  // The cell's text with its markup turned into plain text.
  std::string GetCellPlainText(TCellAt At);
  virtual std::string EllipsClick(const std::string& S);
  // The control an own-control editor type edits with; nil while the grid
  // has none for the type (the edit then opens with no control).
  virtual TWinControl* EditorControl(TEditorType AType);
  // The own-control editors, made with the grid (nil in the designer). The
  // combo's items are the choices of edComboEdit and edComboList cells.
  TGridCombo* ComboEditor() const { return FGridCombo; }
  TGridUniCombo* UniComboEditor() const { return FGridUniCombo; }
  TGridSpin* SpinEditor() const { return FGridSpin; }
  TGridEditBtn* EditBtnEditor() const { return FGridEditBtn; }
  TGridUnitEditBtn* UnitEditBtnEditor() const { return FGridUnitEditBtn; }
  TGridUniEdit* UniEditEditor() const { return FGridUniEdit; }
  TGridUniEditBtn* UniEditBtnEditor() const { return FGridUniEditBtn; }
  TGridUniMemo* UniMemoEditor() const { return FGridUniMemo; }
  TGridCheckBox* CheckBoxEditor() const { return FGridCheckBox; }
  TGridButton* ButtonEditor() const { return FGridButton; }
  TGridDatePicker* DatePickerEditor() const { return FGridDatePicker; }
  // The rich edit that edits rich-text cells, and the one that measures and
  // draws them.
  TPlusRichEdit* RichEditor() const { return FRichEditor; }
  TPlusRichEdit* RichRenderer() const { return FRichRenderer; }
  // A cell's RTF into a rich edit (an empty cell clears it), and a rich
  // edit's content as RTF.
  void LoadRTFEditor(TCellAt At, TRichEdit* Editor);
  void SaveRTFEditor(TRichEdit* Editor, std::string& S);
  // The control of the edit under way; nil for the default editor and the
  // check box.
  TWinControl* ActiveEditorControl() const { return FActiveEditorControl; }
  // The link edCustom cells edit through; nil until the application sets one.
  TEditLink* CellEditLink() const { return FCellEditLink; }
  // Borrowed; the grid forgets the link when it is freed.
  void SetCellEditLink(TEditLink* v);
  // Set when a pop-up edit ended because its form lost the activation; the
  // grid's next focus gain clears it.
  bool PopupClosed() const { return FPopupClosed; }
  // The Unicode editors' text when one last lost the focus.
  const std::u16string& LastWideEditorText() const { return FLastWideEditorText; }
  void SetLastWideEditorText(const std::u16string& v) { FLastWideEditorText = v; }
  // Set while an editor is filled from its cell: its changes are no edits.
  bool FillingEditor() const { return FFillingEditor; }
  // A key message an editor control sends the grid on purpose.
  void PassEditorKey(unsigned Msg, uint16_t Key);
  // A key message that reached the grid while an editor control has the
  // focus: the window system passed on what the control left alone.
  bool KeyOfEditorControl(unsigned Msg) const;
  // The text of an own-control editor changed: OnEditChange, and the cell
  // follows the spin and edit-with-button editors while they are typed in.
  void OwnEditorChanged(const std::string& Text);
  // The current cell's shown text as a wide string, and its setter.
  std::u16string GetCurrentCellWideText();
  void SetCurrentCellWideText(const std::u16string& Value);
  // A cell text split into a number (digits, "-", "," and ".") and the rest
  // (the unit), as the value-and-unit editor shows it.
  static void SplitValueAndUnit(const std::string& Text, std::string& Value, std::string& Unit);
  // Dates of 0 or before show as such; off: as an empty text.
  bool ShowZeroDates() const { return FShowZeroDates; }
  void SetShowZeroDates(bool v) { FShowZeroDates = v; }
  // The default editor's text changed: OnEditChange and the write-through.
  void DefaultEditorChanged(const std::string& Text);
  // Opens the fixed-cell editor over a cell when the can-edit hook allows it.
  void ShowFixedCellEditor(TCellAt At);
  TGridTransEdit* FixedCellEditor() const { return FFixedEditor; }
  TEditorType CurrentEditorType() const { return FCurrentEditorType; }
  bool SuppressEditChange() const { return FSuppressEditChange; }
  const std::string& EscapeText() const { return FEscapeText; }
  // Whether the escape text was the user's, or the program's number
  // (TStringGrid::CellMark).
  const TStringGrid::TCellMark& EscapeMark() const { return FEscapeMark; }
  bool CaretToMouse() const { return FCaretToMouse; }
  void SetCaretToMouse(bool v) { FCaretToMouse = v; }
  char PendingChar() const { return FPendingChar; }
  void SetPendingChar(char v) { FPendingChar = v; }
  bool LeavingByKey() const { return FLeavingByKey; }
  bool StoringEditor() const { return FStoringEditor; }
  bool EditorShowing() const { return FEditorShowing; }
  // Kept while the in-place editor shows (set by the editing cycle).
  void SetEditorShowing(bool v) { FEditorShowing = v; }

protected:
  // Only the grid derives from this part.
  TGridEditing() = default;
  virtual ~TGridEditing() = default;
  TGridEditing(const TGridEditing&) = delete;
  TGridEditing& operator=(const TGridEditing&) = delete;

  // Makes the own-control editors (not in the designer), and the two rich edits.
  void CreateEditorControls();
  void CreateRichEdits();
  // Called first when the grid is freed: its editors stop reporting to it.
  void DetachEditors();
  // The grid's CanEditShow after the layer's answer: which editor the cell
  // gets; an own control opens here and the default edit stays away.
  bool CanEditShowSteps(bool LayerAnswer);
  // The grid's focus gain after the layer's: an edit under way ends, and
  // AlwaysEdit opens the editor again; true when nothing more is to be done.
  bool FocusGainSteps(TMessage& M);
  // The grid's Notification: the component C is being freed.
  void ForgetEditLink(const TComponent* C);
  // goEditing was switched off on a cell that cannot be edited, to come
  // back on the next editable one.
  bool EditingRestored() const { return FEditingRestored; }
  void SetEditingRestored(bool v) { FEditingRestored = v; }
  // The editor opened at the last press (the release leaves it alone).
  bool EditorJustShown() const { return FEditorJustShown; }
  void SetEditorJustShown(bool v) { FEditorJustShown = v; }
  // The text and mark Escape puts back, taken when a cell becomes current.
  void NoteEscapeText(const std::string& Text, const TStringGrid::TCellMark& Mark) {
    FEscapeText = Text;
    FEscapeMark = Mark;
  }
  // The steps the editors take through editordoor.h, and the grid's own code.
  // While set, the grid's entering step neither stores nor validates;
  // returns the setting it replaced.
  bool ExchangeLeavingByKey(bool Leaving);
  // After an edit left with Escape: the current cell's text, back as it was
  // before the edit (Text), is the user's or the program's as it was then.
  void KeepEscapedMark(const std::string& Text, const TStringGrid::TCellMark& Mark);
  // While set, the default editor's changes fire no OnEditChange.
  void SetSuppressEditChange(bool v) { FSuppressEditChange = v; }
  void SetPopupClosed(bool v) { FPopupClosed = v; }
  // The edit link's control takes its keys through EditLinkWindowProc while it edits.
  void HookEditLinkControl(TWinControl* Control);
  void UnhookEditLinkControl(TWinControl* Control);

  // What opens the grid's keyed steps for this part alone.
  class TKey {
    friend class TGridEditing;
    TKey() = default;
  };

private:
  TPlusStringGrid& Grid();
  // Installed as the window procedure of a link's control while it edits:
  // asks for Tab and the arrows with goTabs, passes everything else on.
  void EditLinkWindowProc(TMessage& M);
  // The colour and font the cell-colour hook gives the cell being edited.
  void GetEditorLook(TCellAt At, TColor& AColor, TFont* AFont);
  // Shows an own control over the cell: visible, enabled, focused.
  void ShowEditorControl(TWinControl* Control, TColor AColor, bool SetColor);
  void PostPendingChar(TWinControl* Control);
  void ShowCustomEditor(const TRect& R, int C, int ARow, TColor AColor, TFont* AFont);
  // Where ShowCellEditor opens an own control: the cell's merged area, the
  // control's bounds in it, the real column, the row and the editor's colour.
  struct TEditorPlace {
    // As above: merged area, the control's left, top, width, height, the cell, the colour.
    TRect Cell;
    int L = 0, T = 0, W = 0, H = 0, Col = 0, Row = 0;
    TColor Color = clWindow;
  };
  template <class TCombo>
  void PlaceComboEditor(TCombo* Combo, const TEditorPlace& At, bool List);
  template <class TCombo>
  void ShowComboEditor(TCombo* Combo, const TEditorPlace& At);
  void OpenSpinEditor(const TEditorPlace& At, const std::string& Text);
  void OpenComboEditor(const TEditorPlace& At, const std::string& Text);
  void OpenEditBtnEditor(const TEditorPlace& At, const std::string& Text);
  void OpenDatePicker(const TEditorPlace& At, const std::string& Text);
  void OpenRichEditor(const TEditorPlace& At);
  void OpenUnitEditor(const TEditorPlace& At, const std::string& Text);
  void OpenWideEditor(const TEditorPlace& At, TWinControl* Control);
  void OpenUniComboEditor(const TEditorPlace& At);
  void StoreCustomEditor(int C, int ARow);
  void HideOwnControl(TWinControl* Control);

  TEditorType FCurrentEditorType = edNormal;
  bool FEditorShowing = false, FEditorJustShown = false, FSpecialEditorOpen = false, FStoringEditor = false,
       FLeavingByKey = false, FSuppressEditChange = false, FDefaultEditorUsed = false, FCaretToMouse = false,
       FEditingRestored = false;
  char FPendingChar = 0;
  std::string FEscapeText;
  // Whose FEscapeText was (TStringGrid::CellMark).
  TStringGrid::TCellMark FEscapeMark;
  std::u16string FLastWideEditorText;
  TWinControl* FActiveEditorControl = nullptr;
  TGridTransEdit* FFixedEditor = nullptr;
  TGridCombo* FGridCombo = nullptr;
  TGridUniCombo* FGridUniCombo = nullptr;
  TGridSpin* FGridSpin = nullptr;
  TGridEditBtn* FGridEditBtn = nullptr;
  TGridUnitEditBtn* FGridUnitEditBtn = nullptr;
  TGridUniEdit* FGridUniEdit = nullptr;
  TGridUniEditBtn* FGridUniEditBtn = nullptr;
  TGridUniMemo* FGridUniMemo = nullptr;
  TGridCheckBox* FGridCheckBox = nullptr;
  TGridButton* FGridButton = nullptr;
  TGridDatePicker* FGridDatePicker = nullptr;
  TPlusRichEdit* FRichEditor = nullptr;
  TPlusRichEdit* FRichRenderer = nullptr;
  TEditLink* FCellEditLink = nullptr;
  TWinControl* FEditLinkControl = nullptr;
  std::function<void(TMessage&)> FEditLinkOldProc;
  bool FPopupClosed = false, FFillingEditor = false, FShowZeroDates = true, FPassingEditorKey = false;
};
