// Edits that insert typed characters themselves, after the class library's
// key path: a character an OnKeyPress replaced is inserted as replaced, a
// cancelled one never arrives, and characters beyond ASCII pass the key
// events too. A character beyond 8 bits reaches KeyPress as 255: left at
// 255 the real character is inserted, changed it is replaced. Delete types
// no character; the clipboard keys become WM_CUT, WM_COPY and WM_PASTE
// (so that a descendant can refuse them); other control characters
// (Backspace, Ctrl+A, ...) keep the widget's own handling once the key
// events let them through.
// An input method's result arrives as one WM_CHAR per character. A Tab
// key-down sent or posted to the edit (not typed) moves the focus on. Text
// is not dropped into these edits, nor pasted with the middle button.
//
// The memo (TCustomMemo) takes characters the same way; Enter types a line
// break only with WantReturns, Tab a tab only with WantTabs (otherwise it
// moves the focus).
//
// Also the mask edit (TCustomMaskEdit): an edit that keeps an EditMask; with
// an empty mask it is a plain edit. A mask is "positions;save literals;blank"
// (the last two parts optional): L l letter, A a letter or digit, C c any
// character, 0 9 digit, # digit or sign (capitals required, small optional),
// > and < upper and lower case from there (<> neither), \ takes the next
// character literally, : and / the time and date separators, _ a space, ! is
// ignored; anything else is a literal. The window shows the literals and an
// unfilled position as the blank character ("_" unless given); Text holds a
// space there. Typing fills the position at or after the caret when the
// character fits it (the caret skips literals), Backspace and Delete empty
// positions, and a paste types its characters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/lists/grids.h"  // TScrollStyle

class QMimeData;
#include "platform/ui/controls/stdctrls.h"

// Sends the characters the window system would give the widget directly
// (beyond ASCII, and an input method's result) to the control as WM_CHAR;
// for controls that insert characters themselves. Call after the window
// exists.
void InstallWideCharInput(TWinControl* Control);

// The edit with the extras other controls build on (auto-select, border,
// alignment, a formatting rectangle).
class TCustomEdit : public TEdit {
  ZV_CLASS(TCustomEdit)
public:
  explicit TCustomEdit(TComponent* AOwner);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool v) { FAutoSelect = v; }
  // bsNone: no border; bsSingle (default): the edit's frame.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  // The formatting rectangle (client coordinates) the text is laid out in;
  // empty until set (the whole client area).
  TRect GetRect() const { return FRect; }
  void SetRect(const TRect& r);
  // Inserts a character (a code point) at the caret in place of the
  // selection; nothing in a read-only edit; the maximum length holds.
  void InsertChar(uint32_t Code);
  // True (default): the height follows the font, when the font changes and
  // when switched on. Edits placed over cells turn it off.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  // True (default): the selection shows only while the edit has the focus.
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool v);
  // bdRightToLeft: the text runs from the right. Setting it ends
  // ParentBiDiMode, which the layer keeps for the form resources (its
  // windows carry no reading order to take from a parent).
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode v);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool v) { FParentBiDiMode = v; }
  // The caret position nearest to a client point (the character under it);
  // -1 without a window.
  int CharFromPos(TPoint P) const;

protected:
  void CreateWnd() override;
  // WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR and WM_UNDO act on the text.
  void Dispatch(TMessage& M) override;
  void WMChar(TMessage& M) override;
  void WMKeyDown(TMessage& M) override;
  void BoundsChanged(bool sizeChanged) override;
  void CMFontChanged(TMessage& M) override;
  void ApplyRect();

private:
  void AdjustHeight();
  void ApplyLook();
  bool FAutoSelect = true;
  bool FAutoSize = true;
  bool FHideSelection = true;
  bool FParentBiDiMode = true;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TBorderStyle FBorderStyle = bsSingle;
  TAlignment FAlignment = taLeftJustify;
  TRect FRect{};
};

// An edit that accepts only text matching its edit mask.
class TCustomMaskEdit : public TCustomEdit {
  ZV_CLASS(TCustomMaskEdit)
public:
  explicit TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  const std::string& EditMask() const { return FEditMask; }
  // Formats the text anew with the mask.
  void SetEditMask(const std::string& v);
  bool IsMasked() const { return !FSlots.empty(); }
  // The text as shown, the blank character in unfilled positions.
  std::string EditText() const { return ShownText(Text()); }

protected:
  std::string ShownText(const std::string& Text) const override;
  std::string TextOfShown(const std::string& Shown) const override;
  void Dispatch(TMessage& M) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Puts a pasted text in place of the selection: into the mask's places
  // as typed characters go, where there is a mask.
  void PasteText(const std::string& Text);

private:
  struct TSlot {
    char Kind;  // 0: a literal
    char Literal;
    int Case;  // 1 upper, -1 lower
  };
  // Puts a character in the first position at or after the caret that takes
  // it; false when none does.
  bool PutChar(char Ch);
  // Empties the input positions from First to before Last.
  void EmptySlots(int First, int Last);
  std::string FEditMask;
  std::vector<TSlot> FSlots;
  char FBlank = '_';
};

// The masked edit as forms place it.
class TMaskEdit : public TCustomMaskEdit {
  ZV_CLASS(TMaskEdit)
public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

// A multi-line text box.
class TCustomMemo : public TWinControl {
  ZV_CLASS(TCustomMemo)
public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  // Lines are separated by CR LF in the text.
  void SetText(const std::string& v) override;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle v);
  // bsSingle (default): the memo's frame; bsNone: none.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool v) { FWantReturns = v; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool v);
  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SelectAll();
  void SetSelText(const std::string& v);
  void InsertChar(uint32_t Code);
  // The most characters a paste may leave in the memo (0: no limit). A
  // paste past it inserts nothing and calls OnPasteRefused with the length
  // of the text offered: a huge clipboard would keep the window busy for
  // minutes.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int v) { FMaxLength = v < 0 ? 0 : v; }
  // True (default): the selection shows only while the memo has the focus.
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool v);
  // bdRightToLeft: lines start at the right. Setting it ends
  // ParentBiDiMode (kept for the form resources, as the edit's).
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode v);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool v) { FParentBiDiMode = v; }
  // Its Cut, Copy and Paste keys are the memo's own.
  bool EditsTextWithKey(uint16_t Key, TShiftState Shift) const override;
  TNotifyEvent OnChange;
  std::function<void(TObject* Sender, int64_t Length)> OnPasteRefused;

protected:
  friend struct TMemoAccess;
  void CreateWnd() override;
  bool CustomPainted() const override { return false; }
  void Dispatch(TMessage& M) override;
  void WMChar(TMessage& M) override;
  // Calls OnChange after the text changed.
  virtual void Change();
  // True: the window is one that shows character and paragraph formats.
  virtual bool RichWidget() const { return false; }

private:
  void ApplyLook();
  bool FReadOnly = false;
  bool FWordWrap = true;
  bool FHideSelection = true;
  bool FParentBiDiMode = true;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TScrollStyle FScrollBars = ssNone;
  TBorderStyle FBorderStyle = bsSingle;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FSyncing = false;
  int FMaxLength = 0;
  // False when a paste of Source would pass MaxLength (then refused).
  bool AllowPaste(const QMimeData* Source);
};

// The grid's in-place editor (see grids.h): a borderless multi-line mask
// edit, child of its grid, filled from and handed back to the grid's current
// cell. Enter and Tab go to the grid, so a line break comes only from a
// descendant or a Ctrl+Enter.
class TInplaceEdit : public TCustomMaskEdit {
  ZV_CLASS(TInplaceEdit)
public:
  // AOwner is the grid; the editor becomes its child.
  explicit TInplaceEdit(TComponent* AOwner);
  TCustomGrid* Grid() const { return FGrid; }
  // Fills the editor from the grid's current cell: the edit text, mask and
  // length limit, all of the text selected.
  virtual void UpdateContents();
  // Places the editor on R (the grid's client coordinates) and shows it.
  virtual void Move(const TRect& R);
  void Hide();

protected:
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Every key is the cell edit's while the editor shows: Enter ends the
  // edit and Esc takes it back, in a dialog too (its default and cancel
  // buttons are not pressed by them).
  void WMGetDlgCode(TMessage& M) override;
  // The menu the keys ask for while a cell is edited is the grid's, for the
  // cell: asked of the grid.
  void WMContextMenu(TMessage& M) override;
  // A paste, by any key or command, puts in the grid's PastedCellText.
  void Dispatch(TMessage& M) override;
  // Passes a key to the grid's key handling and consumes it here.
  void SendToParent(uint16_t& Key, TShiftState Shift);

  // The grid the editor belongs to (borrowed; it owns the editor).
  TCustomGrid* FGrid;
};
