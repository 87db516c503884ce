// The edit box item and its viewer, which puts a real edit over the box while the user types.
#include "toolbar/edit_item.h"

#include <algorithm>

#include "platform/gfx/bitmap.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/edges.h"
#include "platform/ui/controls/textcase.h"
#include "platform/ui/menus/menuloop.h"
#include "toolbar/common.h"
#include "toolbar/menu_loop.h"

namespace {
// Holds a line of text in a toolbar or menu item and edits it in place with a temporary edit
// control. The item keeps the text and settings; its viewer measures and paints the box, and
// DoExecute calls RunEditControl, which lays a real edit over the box and runs a nested event
// loop. The input filter of that loop records in FEditStatus how the edit ended, and DoExecute
// reads those bits to close the menu, click the item or stay. Typed text reaches the item through
// AcceptEditText. CurrentEdit is the viewer whose edit runs now, and gets its former value back
// afterwards.
TTBEditItemViewer* CurrentEdit = nullptr;

std::string ToCase(const std::string& s, TEditCharCase c) {
  if (c == ecUpperCase) return LocaleUpperCase(s);
  if (c == ecLowerCase) return LocaleLowerCase(s);
  return s;
}

// Keys that may be pressed with Alt held without ending an edit: Alt and
// Shift themselves, key code 25 and the keypad digits (Alt plus keypad
// character entry).
bool PassesWithAlt(const TInputEvent& e) {
  if (e.Key == VK_MENU || e.Key == VK_SHIFT || e.Key == 25) return true;
  if (e.Key >= VK_NUMPAD0 && e.Key <= VK_NUMPAD0 + 9) return true;
  // Digits of the main row have the same key codes as these, so the Keypad flag decides: Alt with
  // a main-row digit ends the edit.
  return e.Keypad && e.Key >= '0' && e.Key <= '9';
}

const TEnumInfo& CharCaseInfo() { return EnumNamesOf<TEditCharCase>(); }
const TEnumInfo& EditOptionInfo() { return EnumNamesOf<TTBEditItemOption>(); }
}  // namespace

void TTBEditItem::DeclareProperties(TClassInfo& c) {
  DeclarePublishedItemProperties<TTBEditItem>(c, false);
  c.Enum<TTBEditItem>(
      "CharCase", CharCaseInfo(), [](TTBEditItem* i) { return static_cast<int64_t>(i->CharCase()); },
      [](TTBEditItem* i, int64_t v) { i->SetCharCase(static_cast<TEditCharCase>(v)); }, ecNormal);
  c.String<TTBEditItem>("EditCaption", &TTBEditItem::EditCaption, &TTBEditItem::SetEditCaption);
  c.Set<TTBEditItem>(
      "EditOptions", EditOptionInfo(), [](TTBEditItem* i) { return static_cast<int64_t>(i->EditOptions().Bits()); },
      [](TTBEditItem* i, uint64_t v) { i->SetEditOptions(TTBEditItemOptions::FromBits(v)); }, 0);
  // The last arguments here and below, 64 and 0, repeat the initial values of the fields in the
  // header; change both together.
  c.Integer<TTBEditItem>("EditWidth", &TTBEditItem::EditWidth, &TTBEditItem::SetEditWidth, 64);
  c.Integer<TTBEditItem>("MaxLength", &TTBEditItem::MaxLength, &TTBEditItem::SetMaxLength, 0);
  c.String<TTBEditItem>("Text", &TTBEditItem::Text, &TTBEditItem::SetText);
  c.Method<TTBEditItem, TTBAcceptTextEvent>(
      "OnAcceptText", [](TTBEditItem* i) { return static_cast<bool>(i->OnAcceptText); },
      [](TTBEditItem* i, TTBAcceptTextEvent e) { i->OnAcceptText = std::move(e); });
  c.Method<TTBEditItem, TTBBeginEditEvent>(
      "OnBeginEdit", [](TTBEditItem* i) { return static_cast<bool>(i->OnBeginEdit); },
      [](TTBEditItem* i, TTBBeginEditEvent e) { i->OnBeginEdit = std::move(e); });
}
ZV_CLASS_IMPL(TTBEditItem, TTBCustomItem)

TTBEditItem::TTBEditItem(TComponent* AOwner) : TTBCustomItem(AOwner) {}

void TTBEditItem::SetCharCase(TEditCharCase v) {
  if (v == FCharCase) return;
  FCharCase = v;
  // Runs the stored text through the new case, so FCharCase must be set first. "Abc" becomes "ABC"
  // under ecUpperCase, and going back to ecNormal leaves it "ABC".
  SetText(FText);
}

void TTBEditItem::SetEditCaption(const std::string& v) {
  if (v == FEditCaption) return;
  FEditCaption = v;
  // Caption, options and width pass true here; text, case and maximum length, which CalcSize does
  // not read, end in Change(false).
  Change(true);
}

void TTBEditItem::SetEditOptions(TTBEditItemOptions v) {
  if (v == FEditOptions) return;
  FEditOptions = v;
  Change(true);
}

void TTBEditItem::SetEditWidth(int v) {
  if (v == FEditWidth) return;
  FEditWidth = v;
  Change(true);
}

// The limit is handed to the edit control when an edit starts, so a running edit keeps the one it
// began with.
void TTBEditItem::SetMaxLength(int v) {
  if (v == FMaxLength) return;
  FMaxLength = v;
  Change(false);
}

void TTBEditItem::SetText(const std::string& v) {
  std::string t = ToCase(v, FCharCase);
  // Compared after the case conversion: setting "abc" on an upper-case item that holds "ABC"
  // changes nothing and notifies nobody.
  if (t == FText) return;
  FText = t;
  Change(false);
}

bool TTBEditItem::UsesEditViewer(TTBView* View) const {
  return FEditOptions.Contains(tboUseEditWhenVertical) || View->Orientation() != tbvoVertical;
}

TTBItemViewer* TTBEditItem::NewViewer(TTBView* AView, int AGroupLevel) {
  if (UsesEditViewer(AView)) return new TTBEditItemViewer(AView, this, AGroupLevel);
  return new TTBItemViewer(AView, this, AGroupLevel);
}

bool TTBEditItem::NeedToRecreateViewer(TTBItemViewer* AViewer) {
  // The two sides differ when the viewer's kind no longer fits the view, for example an edit
  // viewer in a toolbar that has turned vertical without tboUseEditWhenVertical.
  return (dynamic_cast<TTBEditItemViewer*>(AViewer) != nullptr) != UsesEditViewer(AViewer->View);
}

// RunEditControl calls this once the edit control is set up and parented but still hidden, so a
// handler can adjust it before it shows.
void TTBEditItem::DoBeginEdit(TTBEditItemViewer* Viewer) {
  if (OnBeginEdit) OnBeginEdit(this, Viewer, Viewer->EditControl());
}

// ---------------------------------------------------------------------------

TTBEditItemViewer* TTBEditItemViewer::Editing() { return CurrentEdit; }

void TTBEditItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  AWidth = EditItem()->EditWidth();
  // Of the 7 extra pixels, 6 are the 3-pixel insets above and below the edit control. Text 13 high
  // gives a box of 20 and an edit of 14.
  AHeight = TextHeightOf(Canvas) + 7;
  if (!IsToolbarStyle() && !EditItem()->EditCaption().empty())
    AWidth += TextWidthOf(Canvas, EditItem()->EditCaption(), true) + 10;
}

// Must reserve the same caption width plus 10 as CalcSize and Paint, or the edit would not lie
// over the painted box. A caption 40 wide starts the box 50 pixels in.
TRect TTBEditItemViewer::GetEditControlRect() {
  TRect r = BoundsRect;
  if (!IsToolbarStyle() && !EditItem()->EditCaption().empty()) {
    // No paint is going on here, so a one-pixel bitmap supplies a canvas to measure the caption
    // on.
    TBitmap b(1, 1);
    b.Canvas()->Font()->Assign(View->GetFont());
    r.Left += TextWidthOf(b.Canvas(), EditItem()->EditCaption(), true) + 10;
  }
  return r;
}

void TTBEditItemViewer::GetCursor(const TPoint& Pt, TCursor& Cursor) {
  if (!Item->Enabled()) return;
  TRect r = GetEditControlRect();
  // Pt is relative to the item, while the box is in view coordinates. With the item at 100 and the
  // box at 150, the I-beam begins at 150 - 100 + 2 = 52.
  r = TRect(r.Left - BoundsRect.Left + 2, r.Top - BoundsRect.Top + 2, r.Right - BoundsRect.Left - 2,
            r.Bottom - BoundsRect.Top - 2);
  if (r.Contains(Pt)) Cursor = crIBeam;
}

void TTBEditItemViewer::Paint(TCanvas* Canvas, const TRect& R, bool IsSelected, bool, bool UseDisabledShadow) {
  TRect box = R;
  bool enabled = Item->Enabled();
  if (!IsToolbarStyle() && !EditItem()->EditCaption().empty()) {
    int c = TextWidthOf(Canvas, EditItem()->EditCaption(), true);
    TRect cap = R;
    // The caption has 3 pixels on either side, and the box starts 4 pixels after that strip, at c
    // + 10.
    cap.Right = R.Left + c + 6;
    if (IsSelected) Canvas->FillRect(cap);
    TRect t = cap;
    t.Left += 3;
    DrawItemCaption(Canvas, t, DT_SINGLELINE | DT_VCENTER, UseDisabledShadow, EditItem()->EditCaption());
    box.Left = R.Left + c + 10;
  }
  if (IsSelected && enabled) {
    TRect e = box;
    DrawEdge(Canvas, e, BDR_SUNKENOUTER, BF_RECT);
  }
  // Three nested steps of one pixel: the outer ring holds the selection edge, the next the frame,
  // and the third is padding around the text. They add up to the 3-pixel inset of the edit
  // control.
  box = TRect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(enabled ? clBtnFace : clWindow);
  Canvas->FrameRect(box);
  box = TRect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
  Canvas->Brush()->SetColor(enabled ? clWindow : clBtnFace);
  Canvas->FillRect(box);
  box = TRect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
  if (!EditItem()->Text().empty()) {
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(enabled ? clWindowText : clGrayText);
    TRect t = box;
    // DT_NOPREFIX shows an ampersand in the text as typed; the caption above is drawn without that
    // flag.
    Canvas->DrawText(EditItem()->Text(), t, DT_SINGLELINE | DT_NOPREFIX);
  }
}

void TTBEditItemViewer::BeginEditFromMouse() {
  if (Item->Enabled()) Execute(true);
  else if (!View->ParentView() && !View->IsPopup()) View->EndModal();
}

void TTBEditItemViewer::MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) {
  if (IsPtInButtonPart(X, Y)) BeginEditFromMouse();
  else TTBItemViewer::MouseDown(Shift, X, Y, MouseDownOnMenu);
}

void TTBEditItemViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  // A button pressed elsewhere (on the menu's title) and released over the
  // box starts the edit, as a press there does.
  if (IsPtInButtonPart(X, Y)) BeginEditFromMouse();
  else TTBItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
}

bool TTBEditItemViewer::DoExecute() {
  View->CancelChildPopups();
  bool close = RunEditControl();
  // False also covers the case where this viewer was freed during the edit, so no member may be
  // read before this return.
  if (!close) return false;
  bool moveOn = (FEditStatus & esMoveOn) != 0;
  // Enter accepts the text and clicks the item.
  if (moveOn) View->EndModalWithClick(this);
  else View->EndModal();
  return moveOn;
}

void TTBEditItemViewer::AcceptEditText() {
  // The handler gets this copy by reference and may rewrite it; when it clears accept, the item
  // keeps its old text.
  std::string text = FEdit->Text();
  bool accept = true;
  if (EditItem()->OnAcceptText) EditItem()->OnAcceptText(this, text, accept);
  if (accept) EditItem()->SetText(text);
}

bool TTBEditItemViewer::RunEditControl() {
  TRect b = GetEditControlRect();
  if (b.Width() <= 0 || b.Height() <= 0 || !View->Window()) return false;
  b = TRect(b.Left + 3, b.Top + 3, b.Right - 3, b.Bottom - 3);
  // The control that has the focus gets it back when the edit ends.
  TWinControl* focused = Screen ? Screen->ActiveControl() : nullptr;
  // The handle is kept rather than the pointer, because the control may be freed during the edit;
  // FindControl looks it up again at the end.
  const HWND focusedWindow = focused && focused->HandleAllocated() ? focused->Handle() : 0;
  TShiftState tabShift;
  {
    std::unique_ptr<TEdit> edit = std::make_unique<TEdit>(nullptr);
    FEdit = edit.get();
    edit->SetVisible(false);
    edit->SetBorderStyle(bsNone);
    edit->Font()->Assign(View->GetFont());
    edit->SetCharCase(EditItem()->CharCase());
    edit->SetMaxLength(EditItem()->MaxLength());
    edit->SetText(EditItem()->Text());
    edit->SetBoundsRect(b);
    edit->SetParent(View->Window());
    edit->SelectAll();
    // Edits can nest, so the outer one is remembered and becomes current again when this one ends.
    TTBEditItemViewer* previous = CurrentEdit;
    CurrentEdit = this;
    struct TRestore {
      TTBEditItemViewer* V;
      TTBEditItemViewer* Prev;
      ~TRestore() {
        CurrentEdit = Prev;
        if (V) V->FEdit = nullptr;
      }
    } restore{this, previous};
    // The menus' window (with the views and this viewer), the item and the
    // box may go in the loop; the box loses the focus as its window goes.
    const TLoopHold held{View->Window(), Item, edit.get()};
    // Losing the focus ends the edit and the menu loop at once.
    const auto ownProc = edit->WindowProc;
    // The control handles the message first. That may free the viewer, so held is asked before any
    // member is read. The esEditing test keeps an edit that has already ended from cancelling the
    // menu when its control goes.
    edit->WindowProc = [this, ownProc, &held](TMessage& m) {
      ownProc(m);
      if (m.Msg == WM_KILLFOCUS && held.Kept() && (FEditStatus & esEditing)) {
        View->CancelMode();
        FEditStatus = esClose;
      }
    };
    // Declared after held and the edit, hence destroyed before them: the hook, which refers to
    // held, is off before either goes.
    struct TRestoreProc {
      TEdit* Edit;
      std::function<void(TMessage&)> Proc;
      ~TRestoreProc() {
        if (Edit) Edit->WindowProc = Proc;
      }
    } restoreProc{edit.get(), ownProc};
    EditItem()->DoBeginEdit(this);
    edit->Show();
    if (edit->CanFocus()) edit->SetFocus();
    // Set after the focus has moved, so that focus changes during the start are not taken for the
    // end of the edit.
    FEditStatus = esEditing;
    TNestedEventLoop loop;
    loop.ShouldQuit = [this] { return !(FEditStatus & esEditing) || View->ModalEnded() || !Item->Enabled(); };
    bool altAlone = false;  // Alt is down and no other key was pressed with it
    const TInputFilter editing = [this, &tabShift, &altAlone](const TInputEvent& e) -> TInputRoute {
      if (!(FEditStatus & esEditing)) {
        // The edit has ended: what follows in this pass is for the menu.
        if (TTBModalHandler* h = TTBModalHandler::Active()) return h->HandleInput(e);
        return irSwallow;
      }
      switch (e.Kind) {
        case ikKeyDown:
          if (e.Key == VK_MENU || e.Shift.Contains(ssAlt)) {
            // A key with Alt is a system key: only a few pass; any other
            // ends the edit and is then the menu's.
            altAlone = e.Key == VK_MENU;
            if (PassesWithAlt(e)) return irPass;
            FEditStatus = esClose;
            return irRepostAfter;
          }
          altAlone = false;
          if (e.Key == VK_TAB) {
            // The Shift state is saved because the selection moves after the loop has ended and
            // the edit is gone.
            tabShift = e.Shift;
            // The status changes before the handler runs: if OnAcceptText opens a window that
            // takes the focus, the hook no longer sees esEditing and does not cancel the menu.
            FEditStatus = esMoveOn;
            AcceptEditText();
            return irSwallow;
          }
          if (e.Key == VK_RETURN) {
            FEditStatus = esMoveOn | esClose;
            AcceptEditText();
            return irSwallow;
          }
          if (e.Key == VK_ESCAPE) {
            FEditStatus = 0;
            return irSwallow;
          }
          return irPass;
        case ikKeyUp:
          if (e.Key == VK_MENU && altAlone) {
            // Alt pressed and released on its own: the menu's key.
            FEditStatus = esClose;
            return irSwallow;
          }
          return irPass;
        case ikMouseDown:
        case ikMouseDblClick:
          if (e.Target != FEdit) {
            // A press elsewhere ends the edit; the menu loop then handles it.
            FEditStatus = 0;
            return irRepostAfter;
          }
          return irPass;
        default: return e.Target == FEdit ? irPass : irSwallow;
      }
    };
    if (!loop.Run(editing, held)) {
      // A box freed with its window is not freed again.
      if (!held.Kept(edit.get())) {
        (void)edit.release();
        // The window procedure belongs to the freed control, so the guard must not write it back.
        restoreProc.Edit = nullptr;
      }
      // The viewer may be gone as well; the guard then restores CurrentEdit alone.
      restore.V = nullptr;
      return false;
    }
  }
  // The inner block has closed, so the edit control is destroyed by now and the box repaints
  // without it.
  if (View->Window()) View->Window()->Invalidate();
  if (TWinControl* c = FindControl(focusedWindow); c && c->CanFocus()) c->SetFocus();
  // True for Tab alone (status 2). Enter gives 6, which has esClose, and Esc or a press elsewhere
  // gives 0.
  if (!(FEditStatus & esClose) && (FEditStatus & esMoveOn)) {
    View->SetSelected(View->NextSelectable(this, !tabShift.Contains(ssShift)));
  }
  return (FEditStatus & esClose) != 0;
}
