// The Unicode combo box: wide items and text with the flat look of the grid's combos.
#include "grid/support/unicode_combo.h"

#include "grid/support/publish_helpers.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/framectl.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/application/forms.h"

// ---------------------------------------------------------------------------
// The wide items

std::u16string TCustomUNIComboBox::TComboBoxStrings::Get(int Index) const {
  // The strings live in the inherited combo's own list as UTF-8, so each read converts and each
  // write through Add or Insert converts back. The TComboBox:: qualifier picks that inherited list
  // and not the wide one this class serves.
  return Utf8ToUtf16(FCombo->TComboBox::Items()->Strings(Index));
}

int TCustomUNIComboBox::TComboBoxStrings::GetCount() const { return FCombo->TComboBox::Items()->Count(); }

TObject* TCustomUNIComboBox::TComboBoxStrings::GetObject(int Index) const {
  return FCombo->TComboBox::Items()->Objects(Index);
}

void TCustomUNIComboBox::TComboBoxStrings::PutObject(int Index, TObject* AObject) {
  FCombo->TComboBox::Items()->SetObjects(Index, AObject);
}

int TCustomUNIComboBox::TComboBoxStrings::Add(const std::u16string& S) {
  return FCombo->TComboBox::Items()->Add(Utf16ToUtf8(S));
}

void TCustomUNIComboBox::TComboBoxStrings::Insert(int Index, const std::u16string& S) {
  FCombo->TComboBox::Items()->Insert(Index, Utf16ToUtf8(S));
}

void TCustomUNIComboBox::TComboBoxStrings::Delete(int Index) { FCombo->TComboBox::Items()->Delete(Index); }

void TCustomUNIComboBox::TComboBoxStrings::Clear() {
  // Clearing a combo's list also clears its edit text, so the text is read first and put back
  // afterwards.
  const std::u16string text = GetWideText(FCombo);
  FCombo->TComboBox::Items()->Clear();
  SetWideText(FCombo, text);
  FCombo->Update();
}

int TCustomUNIComboBox::TComboBoxStrings::IndexOf(const std::u16string& S) const { return TWideStrings::IndexOf(S); }

// Passed on to the inherited list, so each call with true needs a matching call with false before
// the list repaints normally.
void TCustomUNIComboBox::TComboBoxStrings::SetUpdateState(bool Updating) {
  if (Updating) FCombo->TComboBox::Items()->BeginUpdate();
  else FCombo->TComboBox::Items()->EndUpdate();
}

// ---------------------------------------------------------------------------
// TCustomUNIComboBox

ZV_CLASS_IMPL_NOPROPS(TCustomUNIComboBox, TCustomComboBox)

TCustomUNIComboBox::TCustomUNIComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), FWideItems(std::make_unique<TComboBoxStrings>(this)) {
  Font()->SetCharset(255);
}

TCustomUNIComboBox::~TCustomUNIComboBox() = default;

void TCustomUNIComboBox::WMChar(TMessage& M) {
  const uint32_t typed = static_cast<uint32_t>(M.WParam);
  if (typed == 127) {
    DefaultHandler(M);
    return;
  }
  StashWideChar(M);
  ComboCharHook(M);
  // DoKeyPress may rewrite the character, so the bits above the low 16 are kept here and joined
  // again with whatever low word it leaves. With 0x12340041 before the call and 0x42 after it,
  // RestoreWideChar sees 0x12340042.
  const WPARAM stashed = M.WParam & ~static_cast<WPARAM>(0xFFFF);
  if (DoKeyPress(M)) return;
  M.WParam = (M.WParam & 0xFFFF) | stashed;
  RestoreWideChar(M);
  const uint32_t ch = static_cast<uint32_t>(M.WParam);
  // Enter or Escape on an open list only closes it and goes no further. With the list closed both
  // keys carry on to FinishChar, which gets the code as it arrived as well as the one left by the
  // handlers.
  if ((ch == 13 || ch == 27) && DroppedDown()) {
    SetDroppedDown(false);
    return;
  }
  FinishChar(M, typed, ch);
}

void TCustomUNIComboBox::KeyPress(char& Key) {
  // Backspace only reports the key.
  if (Key == 8) {
    if (OnKeyPress) OnKeyPress(this, Key);
    return;
  }
  TCustomComboBox::KeyPress(Key);
}

void TCustomUNIComboBox::Select() {
  // The wide text is set before Click and Change, so their handlers already see the chosen item.
  // With no item selected (index -1) the text stays as it is.
  if (ItemIndex() >= 0) SetWideText(this, FWideItems->Get(ItemIndex()));
  Click();
  Change();
}

// ---------------------------------------------------------------------------
// TASGUniCustomCombo

ZV_CLASS_IMPL_NOPROPS(TASGUniCustomCombo, TCustomUNIComboBox)

TASGUniCustomCombo::TASGUniCustomCombo(TComponent* AOwner)
    : TCustomUNIComboBox(AOwner),
      FSavedColor(Color()),
      FSavedParentColor(ParentColor()),
      FButtonWidth(GetSystemMetrics(SM_CXVSCROLL) + 4) {}

void TASGUniCustomCombo::SetFlat(bool v) {
  if (v == FFlat) return;
  FFlat = v;
  Invalidate();
}

void TASGUniCustomCombo::SetEtched(bool v) {
  if (v == FEtched) return;
  FEtched = v;
  Invalidate();
}

void TASGUniCustomCombo::SetButtonWidth(int v) {
  // A width outside 14 to 32 is ignored, not clamped: setting 40 keeps the previous width.
  if (v < 14 || v > 32) return;
  FButtonWidth = v;
  Invalidate();
}

void TASGUniCustomCombo::SetFocusBorder(bool v) {
  FFocusBorder = v;
  Invalidate();
}

void TASGUniCustomCombo::SetDropWidth(int v) {
  FDropWidth = v;
  // Zero or a negative width is only stored; the window is told about positive widths alone.
  if (v > 0) Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(v), 0);
}

void TASGUniCustomCombo::SetIsWinXP(bool v) {
  FIsWinXP = v;
  Invalidate();
}

bool TASGUniCustomCombo::Active() const { return FMouseInControl || (Screen && Screen->ActiveControl() == this); }

bool TASGUniCustomCombo::FocusBorderWanted() const {
  return !FComponentState.Contains(csDesigning) && Active() && FFocusBorder;
}

// At design time mouse and focus don't count, so the button looks raised whenever the control is
// enabled.
bool TASGUniCustomCombo::RaisedButtonWanted() const {
  if (FComponentState.Contains(csDesigning)) return Enabled();
  return Active();
}

void TASGUniCustomCombo::PaintOverlay(TCanvas* C) {
  if (!FFlat) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  if (Style() != csSimple) {
    // The drop-down button, on the control's colour.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(Rect(cw - FButtonWidth - 4, 0, cw, ch));
    // With a client width of 100 and a button width of 21, the fill above covers x from 75 to 100
    // and the button is drawn from 80 to 99.
    TRect r = Rect(cw - FButtonWidth + 1, 1, cw - 1, ch - 1);
    if (FIsWinXP && XPVSLoaded()) {
      HTHEME t = OpenThemeData(Handle(), u"combobox");
      // A negative result means the high bit is set, that is, the mouse button is down at this
      // moment.
      const bool pressed = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
      DrawThemeBackground(t, C, 1, pressed ? 3 : 1, &r, nullptr);
      CloseThemeData(t);
    } else {
      DrawFrameControl(C, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
    }
  }
  // The control's border.
  const TColor a = FocusBorderWanted() ? clBtnFace : (Parent() ? Parent()->Color() : clBtnFace);
  TRect r = Rect(0, 0, Width(), Height());
  if (FocusBorderWanted()) {
    // BF_ADJUST shrinks r past the edge just drawn, matching the one-pixel inset made by hand in
    // the other branch. Two more one-pixel frames follow inside it, the last in the control's own
    // colour.
    DrawEdge(C, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  } else {
    C->Brush()->SetColor(a);
    C->FrameRect(r);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(a);
  C->FrameRect(r);
  r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  C->Brush()->SetColor(Color());
  C->FrameRect(r);
  if (Style() == csSimple) return;
  // The button's edge, around the arrow.
  C->ExcludeClipRect(cw - FButtonWidth + 4, 4, cw - 4, ch - 4);
  // The excluded middle keeps the arrow intact, so what follows paints only a rim. With client and
  // window widths of 100 and a button width of 21, b starts at 79 and the protected area runs from
  // 83 to 96.
  TRect b = Rect(cw - FButtonWidth - 2 + 2, 2, Width() - 2, Height() - 2);
  if (RaisedButtonWanted()) {
    DrawEdge(C, b, FEtched ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (DroppedDown() ? BF_FLAT : 0));
  } else {
    b = Rect(b.Left, b.Top + 1, b.Right - 1, b.Bottom - 1);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(b);
  }
}

void TASGUniCustomCombo::Dispatch(TMessage& M) {
  TCustomUNIComboBox::Dispatch(M);
  // The button edge is drawn flat while the list is down, so opening and closing both need a
  // repaint.
  if (M.Msg == CN_COMMAND && (M.WParamHi() == CBN_DROPDOWN || M.WParamHi() == CBN_CLOSEUP)) Invalidate();
}

void TASGUniCustomCombo::CMEnabledChanged(TMessage& M) {
  if (FFlat) {
    if (!Enabled()) {
      // Both values must be saved before SetParentColor, which replaces the colour with the
      // parent's. On enabling, the colour goes back first and the parent flag last, so a saved
      // true flag has the final word.
      FSavedColor = Color();
      FSavedParentColor = ParentColor();
      SetParentColor(true);
    } else {
      SetColor(FSavedColor);
      SetParentColor(FSavedParentColor);
    }
  }
  TCustomUNIComboBox::CMEnabledChanged(M);
}

void TASGUniCustomCombo::CMMouseEnter(TMessage& M) {
  TCustomUNIComboBox::CMMouseEnter(M);
  if (!FMouseInControl && Enabled()) {
    FMouseInControl = true;
    Invalidate();
  }
  if (FAutoFocus && CanFocus()) SetFocus();
}

void TASGUniCustomCombo::CMMouseLeave(TMessage& M) {
  TCustomUNIComboBox::CMMouseLeave(M);
  if (FMouseInControl && Enabled()) {
    FMouseInControl = false;
    Invalidate();
  }
}

void TASGUniCustomCombo::CMEnter(TMessage& M) {
  TCustomUNIComboBox::CMEnter(M);
  // Focus feeds Active(), which decides the border and the button edge. At design time neither
  // depends on it, so no repaint is needed.
  if (!FComponentState.Contains(csDesigning)) Invalidate();
}

void TASGUniCustomCombo::CMExit(TMessage& M) {
  TCustomUNIComboBox::CMExit(M);
  if (!FComponentState.Contains(csDesigning)) Invalidate();
}

ZV_CLASS_IMPL(TASGUniComboBox, TASGUniCustomCombo)

void TASGUniComboBox::DeclareProperties(TClassInfo& c) {
  c.Boolean<TASGUniComboBox>("AutoFocus", &TASGUniComboBox::AutoFocus, &TASGUniComboBox::SetAutoFocus, false);
  // No trailing value is given here, unlike for the neighbouring properties: the starting width
  // comes from a system metric, not a constant.
  c.Integer<TASGUniComboBox>("ButtonWidth", &TASGUniComboBox::ButtonWidth, &TASGUniComboBox::SetButtonWidth);
  c.Boolean<TASGUniComboBox>("Flat", &TASGUniComboBox::Flat, &TASGUniComboBox::SetFlat, true);
  c.Boolean<TASGUniComboBox>("Etched", &TASGUniComboBox::Etched, &TASGUniComboBox::SetEtched, false);
  c.Boolean<TASGUniComboBox>("FocusBorder", &TASGUniComboBox::FocusBorder, &TASGUniComboBox::SetFocusBorder, false);
  c.Integer<TASGUniComboBox>("DropWidth", &TASGUniComboBox::DropWidth, &TASGUniComboBox::SetDropWidth, 0);
  c.Object<TASGUniComboBox, TWideStrings>(
      "Items", [](TASGUniComboBox* o) { return o->Items(); }, &TASGUniComboBox::SetItems);
  PublishComboProperties<TASGUniComboBox>(c);
}
