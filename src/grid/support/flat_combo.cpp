// The flat combo box: a border in the parent's colour that becomes a focus border, and its own drop button.
#include "grid/support/flat_combo.h"

#include "grid/support/publish_helpers.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/framectl.h"
#include "platform/ui/application/forms.h"

// Paints a flat look over the standard combo box. The overlay draws the button area first and then
// the border, whose form is decided by the mouse flag, the focused control and the focus-border
// switch together. The mouse and focus handlers let the base class act first, then update the flag
// or ask for a repaint, so the next paint reads current state. The second class adds only the
// published properties.
ZV_CLASS_IMPL_NOPROPS(TASGCustomCombo, TCustomComboBox)

TASGCustomCombo::TASGCustomCombo(TComponent* AOwner)
    : TCustomComboBox(AOwner),
      FSavedColor(Color()),
      FSavedParentColor(ParentColor()),
      FButtonWidth(GetSystemMetrics(SM_CXVSCROLL) + 4) {}

// Each part is one byte, top byte first: 0x01020001 gives 1, 2, 0 and 1, so the text is 1.2.0.1.
std::string TASGCustomCombo::Version() const {
  const unsigned v = static_cast<unsigned>(GetVersionNr());
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
         "." + std::to_string(v & 0xFF);
}

void TASGCustomCombo::SetFlat(bool v) {
  if (v == FFlat) return;
  FFlat = v;
  Invalidate();
}

void TASGCustomCombo::SetEtched(bool v) {
  if (v == FEtched) return;
  FEtched = v;
  Invalidate();
}

void TASGCustomCombo::SetButtonWidth(int v) {
  // The range test applies only here: the constructor's starting width, the system scroll bar
  // width plus 4, is stored without it.
  if (v <= 13 || v > 32) return;
  FButtonWidth = v;
  Invalidate();
}

void TASGCustomCombo::SetFocusBorder(bool v) {
  FFocusBorder = v;
  Invalidate();
}

void TASGCustomCombo::SetDropWidth(int v) {
  FDropWidth = v;
  if (v > 0) Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(v), 0);
}

void TASGCustomCombo::SetIsWinXP(bool v) {
  FIsWinXP = v;
  Invalidate();
}

bool TASGCustomCombo::Active() const {
  // Screen is tested before use because it may be null. With FFocusBorder off the border stays
  // inactive even when the combo has the focus.
  return !FComponentState.Contains(csDesigning) && (FMouseInControl || (Screen && Screen->ActiveControl() == this)) &&
         FFocusBorder;
}

void TASGCustomCombo::PaintOverlay(TCanvas* C) {
  if (!FFlat) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  const int w = Width(), h = Height();
  const bool rightToLeft = UseRightToLeftAlignment();
  if (Style() != csSimple && !rightToLeft) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    // Covers the standard button with the combo's own colour before the new one is drawn. With cw
    // 100 and a button width of 21 the fill starts at 75.
    C->FillRect(Rect(cw - FButtonWidth - 4, 0, cw, ch));
    if (FIsWinXP && XPVSLoaded()) {
      TRect r = Rect(cw - FButtonWidth + 1, 1, w - 1, h - 1);
      HTHEME t = OpenThemeData(Handle(), u"combobox");
      const bool pressed = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
      DrawThemeBackground(t, C, 1, pressed ? 3 : 1, &r, nullptr);
      CloseThemeData(t);
    } else {
      TRect r = Rect(cw - FButtonWidth - 2, 2, w - 2, h);
      DrawFrameControl(C, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
    }
  }
  // The border.
  const bool active = Active();
  const TColor a = active ? clBtnFace : (Parent() ? Parent()->Color() : clBtnFace);
  TRect r = Rect(0, 0, w, h);
  C->Brush()->SetStyle(bsSolid);
  if (active) {
    // BF_ADJUST makes DrawEdge shrink r to the inside of the edge, so the two frames that follow
    // nest within it.
    DrawEdge(C, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    C->Brush()->SetColor(a);
    C->FrameRect(r);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    C->Brush()->SetColor(Color());
    C->FrameRect(r);
  } else {
    C->Brush()->SetColor(a);
    C->FrameRect(r);
    // The visual-style look (common controls 6) keeps a one-pixel border.
    if (!FIsWinXP) {
      r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      C->FrameRect(r);
    }
  }
  if (Style() == csSimple || rightToLeft || FIsWinXP) return;
  // Cuts the inside of the button out of the drawing area, so the edge below touches only the rim
  // and leaves the arrow intact.
  C->ExcludeClipRect(cw - FButtonWidth + 4, 4, cw - 4, ch - 4);
  TRect e = Rect(cw - FButtonWidth - 4 + 2, 2, w + 1 - 2, h + 2 - 2);
  DrawEdge(C, e, FEtched ? EDGE_ETCHED : EDGE_RAISED, BF_RECT);
}

void TASGCustomCombo::Dispatch(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  if (M.Msg == CN_COMMAND && (M.WParamHi() == CBN_DROPDOWN || M.WParamHi() == CBN_CLOSEUP)) Invalidate();
}

void TASGCustomCombo::CMEnabledChanged(TMessage& M) {
  if (FFlat) {
    if (Enabled()) {
      SetParentColor(FSavedParentColor);
      SetColor(FSavedColor);
    } else {
      // The combo's own colour has to be saved before the parent's is taken, or enabling would
      // have nothing to put back.
      FSavedColor = Color();
      FSavedParentColor = ParentColor();
      SetParentColor(true);
    }
  }
  TCustomComboBox::CMEnabledChanged(M);
}

void TASGCustomCombo::CMMouseEnter(TMessage& M) {
  TCustomComboBox::CMMouseEnter(M);
  if (!FMouseInControl && Enabled()) {
    FMouseInControl = true;
    Invalidate();
  }
  if (FAutoFocus && CanFocus()) SetFocus();
}

void TASGCustomCombo::CMMouseLeave(TMessage& M) {
  TCustomComboBox::CMMouseLeave(M);
  if (FMouseInControl && Enabled()) {
    FMouseInControl = false;
    Invalidate();
  }
}

void TASGCustomCombo::CMEnter(TMessage& M) {
  TCustomComboBox::CMEnter(M);
  if (!FComponentState.Contains(csDesigning)) Invalidate();
}

void TASGCustomCombo::CMExit(TMessage& M) {
  TCustomComboBox::CMExit(M);
  if (!FComponentState.Contains(csDesigning)) Invalidate();
}

ZV_CLASS_IMPL(TASGComboBox, TASGCustomCombo)

void TASGComboBox::DeclareProperties(TClassInfo& c) {
  using T = TASGComboBox;
  c.Boolean<T>("AutoFocus", &T::AutoFocus, &T::SetAutoFocus, false);
  // No default is given: the starting width comes from a system metric and can differ between
  // machines.
  c.Integer<T>("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth);
  c.Boolean<T>("Flat", &T::Flat, &T::SetFlat, true);
  c.Boolean<T>("Etched", &T::Etched, &T::SetEtched, false);
  c.Boolean<T>("FocusBorder", &T::FocusBorder, &T::SetFocusBorder, false);
  c.Integer<T>("DropWidth", &T::DropWidth, &T::SetDropWidth, 0);
  // The setter discards its argument, so a version text read back from a form changes nothing.
  c.String<T>("Version", &T::Version, &T::SetVersion);
  PublishComboProperties<T>(c);
  c.Enum<T>("BiDiMode", BiDiModeEnumInfo(), &T::BiDiMode, &T::SetBiDiMode, bdLeftToRight);
}
