// The edit with a push button in its right edge, and the unit edit whose button opens a menu of units.
#include "grid/support/button_edit.h"

#include <algorithm>

#include "grid/support/publish_helpers.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/framectl.h"
#include "platform/ui/menus/popupmenus.h"

namespace {

// The first image of a glyph strip, drawn with its bottom-left colour
// keyed out, centred in R when smaller than it.
void DrawGlyph(TCanvas* c, TBitmap* glyph, int numGlyphs, const TRect& r, bool down) {
  // A missing or empty glyph draws nothing, so a button with only a caption can pass its glyph
  // here unchecked.
  if (!glyph || glyph->Empty()) return;
  // The strip's cells lie side by side: a 32-pixel strip with 2 glyphs gives cells 16 wide. The
  // max keeps a count of 0 from dividing by zero.
  const int gw = glyph->Width() / std::max(1, numGlyphs), gh = glyph->Height();
  TBitmap image;
  image.SetSize(gw, gh);
  image.Canvas()->CopyRect(Rect(0, 0, gw, gh), glyph->Canvas(), Rect(0, 0, gw, gh));
  image.SetTransparent(true);
  // A 16-pixel image in a 20-pixel button starts at 2; one as wide as the button or wider starts
  // at the left edge.
  int x = r.Width() > gw ? (r.Width() - gw) / 2 : 0;
  int y = r.Height() > gh ? (r.Height() - gh) / 2 : 0;
  // One pixel right and down while pressed, the same shift Paint gives the caption, so both move
  // together.
  if (down) {
    ++x;
    ++y;
  }
  c->Draw(r.Left + x, r.Top + y, &image);
}

}  // namespace

// ---------------------------------------------------------------------------
// TPlusSpeedButton

ZV_CLASS_IMPL(TPlusSpeedButton, TSpeedButton)

void TPlusSpeedButton::DeclareProperties(TClassInfo& c) {
  c.Boolean<TPlusSpeedButton>("IsWinXP", &TPlusSpeedButton::IsWinXP, &TPlusSpeedButton::SetIsWinXP, false);
  c.Boolean<TPlusSpeedButton>("Flat", &TPlusSpeedButton::Flat, &TPlusSpeedButton::SetFlat, false);
}

void TPlusSpeedButton::SetIsWinXP(bool v) {
  if (v == FIsWinXP) return;
  FIsWinXP = v;
  Invalidate();
}

void TPlusSpeedButton::SetFlat(bool v) {
  if (v == FPlusFlat) return;
  FPlusFlat = v;
  Invalidate();
}

void TPlusSpeedButton::Paint() {
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  TRect r = Rect(0, 0, FWidth, FHeight);
  // bsExclusive is the state of a grouped button that stays down, so it is painted like a pressed
  // one.
  const bool down = State() == bsDown || State() == bsExclusive;
  // The visual style wins over Flat. When it is asked for but not loaded, painting falls through
  // to the flat or classic look.
  if (FIsWinXP && XPVSLoaded()) {
    HTHEME t = OpenThemeData(FParent ? FParent->Handle() : 0, u"button");
    // Pressed (3) takes precedence over hot (2), and 1 is the resting state. This is the only
    // branch where FHot changes the picture.
    DrawThemeBackground(t, c, 1, down ? 3 : (FHot ? 2 : 1), &r, nullptr);
    CloseThemeData(t);
  } else if (FPlusFlat) {
    DrawEdge(c, r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  } else {
    DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0));
  }
  const TRect whole = Rect(0, 0, FWidth, FHeight);
  DrawGlyph(c, Glyph(), NumGlyphs(), whole, down);
  if (!Caption().empty()) {
    TRect tr = whole;
    if (down) tr = Rect(tr.Left + 1, tr.Top + 1, tr.Right + 1, tr.Bottom + 1);
    // A clear brush keeps the text from painting a background box over the face and glyph already
    // drawn.
    c->Brush()->SetStyle(bsClear);
    c->DrawText(Caption(), tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

void TPlusSpeedButton::CMMouseEnter(TMessage& M) {
  TSpeedButton::CMMouseEnter(M);
  FHot = true;
  Invalidate();
}

void TPlusSpeedButton::CMMouseLeave(TMessage& M) {
  TSpeedButton::CMMouseLeave(M);
  FHot = false;
  Invalidate();
}

// ---------------------------------------------------------------------------
// TPsgEditButton

ZV_CLASS_IMPL(TPsgEditButton, TWinControl)

void TPsgEditButton::DeclareProperties(TClassInfo& c) {
  c.Object<TPsgEditButton, TBitmap>(
      "Glyph", [](TPsgEditButton* o) { return o->Glyph(); }, [](TPsgEditButton* o, TBitmap* v) { o->SetGlyph(v); });
  c.Object<TPsgEditButton, TWinControl>("FocusControl", &TPsgEditButton::FocusControl,
                                        &TPsgEditButton::SetFocusControl);
  c.String<TPsgEditButton>("ButtonCaption", &TPsgEditButton::ButtonCaption, &TPsgEditButton::SetButtonCaption);
  c.Integer<TPsgEditButton>("NumGlyphs", &TPsgEditButton::NumGlyphs, &TPsgEditButton::SetNumGlyphs, 1);
  c.Boolean<TPsgEditButton>("Flat", &TPsgEditButton::Flat, &TPsgEditButton::SetFlat, false);
  PublishMenuAndDrag<TPsgEditButton>(c);
}

TPsgEditButton::TPsgEditButton(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csFramed, csOpaque};
  // Written straight to the fields because FButton does not exist yet; the SetBounds call at the
  // end then fits the button to this size.
  FWidth = 20;
  FHeight = 25;
  // Out of the tab order by default, which also keeps BtnMouseUp from moving the focus to this
  // window.
  FTabStop = false;
  FButton = new TPlusSpeedButton(this);
  FButton->SetParent(this);
  FButton->SetVisible(true);
  FButton->SetEnabled(true);
  FButton->OnClick = [](TObject*) {};
  // Clicks are reported from here: the mouse-up goes to BtnMouseUp, which fires this window's own
  // OnClick, while the inner button's OnClick does nothing.
  FButton->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) { BtnMouseUp(b); };
  FButton->SetBounds(0, 0, FWidth, FHeight);
}

void TPsgEditButton::SetFlat(bool v) {
  FFlat = v;
  FButton->SetFlat(v);
}

void TPsgEditButton::SetFocusControl(TWinControl* v) {
  FFocusControl = v;
  // Asks to be told when the control is destroyed, so that Notification can clear the pointer
  // before BtnMouseUp uses it again.
  if (v) v->FreeNotification(this);
}

void TPsgEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // While properties are being loaded the inner button is left alone; Loaded fits it once the
  // final size is known.
  if (FButton && !FComponentState.Contains(csLoading)) FButton->SetBounds(0, 0, FWidth, FHeight);
}

void TPsgEditButton::Loaded() {
  TWinControl::Loaded();
  FButton->SetBounds(0, 0, FWidth, FHeight);
}

void TPsgEditButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// Runs OnClick first and settles the focus afterwards, so the handler sees the focus as it was
// before the click. FocusControl is preferred; this window is tried only when that control is
// unset, already focused or unable to take the focus, and then only if its own TabStop is on.
void TPsgEditButton::BtnMouseUp(TMouseButton Button) {
  if (Button != mbLeft) return;
  if (OnClick) OnClick(this);
  if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
    FFocusControl->SetFocus();
  else if (TabStop() && CanFocus() && !Focused()) SetFocus();
}

// ---------------------------------------------------------------------------
// TPsgEditBtn

ZV_CLASS_IMPL(TPsgEditBtn, TCustomEdit)

void TPsgEditBtn::DeclareProperties(TClassInfo& c) {
  c.Integer<TPsgEditBtn>("ButtonWidth", &TPsgEditBtn::ButtonWidth, &TPsgEditBtn::SetButtonWidth, 0);
  c.Boolean<TPsgEditBtn>("EditorEnabled", &TPsgEditBtn::EditorEnabled, &TPsgEditBtn::SetEditorEnabled, true);
  c.Object<TPsgEditBtn, TBitmap>(
      "Glyph", [](TPsgEditBtn* o) { return o->Glyph(); }, [](TPsgEditBtn* o, TBitmap* v) { o->SetGlyph(v); });
  c.String<TPsgEditBtn>("ButtonCaption", &TPsgEditBtn::ButtonCaption, &TPsgEditBtn::SetButtonCaption);
  c.Boolean<TPsgEditBtn>("IsWinXP", &TPsgEditBtn::IsWinXP, &TPsgEditBtn::SetIsWinXP, false);
  c.Boolean<TPsgEditBtn>("RightAlign", &TPsgEditBtn::RightAlign, &TPsgEditBtn::SetRightAlign, false);
  c.Method<TPsgEditBtn, TNotifyEvent>(
      "OnClickBtn", [](TPsgEditBtn* o) { return static_cast<bool>(o->OnClickBtn); },
      [](TPsgEditBtn* o, TNotifyEvent e) { o->OnClickBtn = std::move(e); });
  PublishEditBorderMenuAndDrag<TPsgEditBtn>(c);
}

TPsgEditBtn::TPsgEditBtn(TComponent* AOwner) : TCustomEdit(AOwner) {
  // Without this, the edit's text would follow the component's name when that is set.
  FControlStyle.Exclude(csSetCaption);
  FButton = new TPsgEditButton(this);
  FButton->SetBounds(0, 0, 18, 18);
  FButton->SetVisible(true);
  FButton->SetParent(this);
  // Hands the focus back to the edit after a click on its button.
  FButton->SetFocusControl(this);
  // The call goes through the virtual ClickButton, so a descendant changes what the button does by
  // overriding it. Sender is the button here, but the edit itself when F4 is the trigger.
  FButton->OnClick = [this](TObject* Sender) { ClickButton(Sender); };
  SetText("0");
}

TPsgEditBtn::~TPsgEditBtn() { FButton = nullptr; }

void TPsgEditBtn::ClickButton(TObject* Sender) {
  if (OnClickBtn) OnClickBtn(Sender);
}

void TPsgEditBtn::SetButtonWidth(int v) {
  FButtonWidth = v;
  if (FButton) FButton->SetWidth(v);
}

void TPsgEditBtn::SetIsWinXP(bool v) {
  FIsWinXP = v;
  if (FButton) FButton->Button()->SetIsWinXP(v);
}

void TPsgEditBtn::SetRightAlign(bool v) {
  if (v == FRightAlign) return;
  FRightAlign = v;
  SetAlignment(v ? taRightJustify : taLeftJustify);
}

void TPsgEditBtn::CreateWnd() {
  SetAlignment(FRightAlign ? taRightJustify : taLeftJustify);
  TCustomEdit::CreateWnd();
  // Comes after the inherited call because the text rectangle is computed from the client area of
  // the created window.
  SetEditRect();
}

void TPsgEditBtn::SetEditRect() {
  if (!FButton) return;
  const int lt = BorderStyle() != bsNone ? 1 : 2;
  // With a client width of 96, a button of 18 and a unit space of 20, this gives 96 - 41 = 55, and
  // the next line makes it 52. PaintOverlay draws the unit from 55 to 75, so a gap of 3 pixels
  // separates it from the text.
  int right = ClientWidth() - (FButton->Width() + FUnitSpace + 3);
  if (FUnitSpace > 0) right -= 3;
  SetRect(Rect(lt, lt, right, ClientHeight() + 1));
}

int TPsgEditBtn::GetMinHeight() {
  // A one-pixel bitmap supplies a canvas for measuring, so no window is needed.
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(Font());
  const int f = measure.Canvas()->TextHeight("0");
  TFont system;
  measure.Canvas()->Font()->Assign(&system);
  const int s = measure.Canvas()->TextHeight("0");
  // The text height plus a quarter of the smaller of the two heights: 16 for the edit's font and
  // 13 for the default font give 16 + 3 = 19.
  return f + std::min(f, s) / 4;
}

void TPsgEditBtn::WMSize(TMessage& M) {
  TCustomEdit::WMSize(M);
  const int minHeight = GetMinHeight();
  if (FHeight < minHeight) {
    // The new size brings another WM_SIZE, and that one lays out the button and text; hence the
    // return. It passes the test above, so this does not repeat.
    SetBounds(FLeft, FTop, FWidth, minHeight);
    return;
  }
  if (FButton) {
    // New-style 3D controls: the button sits inside the border.
    const int d = BorderStyle() != bsNone ? 5 : 1;
    // A bordered edit 100 wide with an 18-pixel button puts it at 100 - 18 - 5 = 77.
    FButton->SetBounds(FWidth - FButton->Width() - d, 0, FButton->Width(), FHeight - d);
  }
  SetEditRect();
}

void TPsgEditBtn::CMEnter(TMessage& M) {
  // Selects everything when entered by keyboard or code, but not while the left mouse button is
  // down, so a click can place the caret.
  if (AutoSelect() && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  TCustomEdit::CMEnter(M);
}

void TPsgEditBtn::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // Tested after the inherited call, which gets Key by reference: a handler that sets it to 0
  // suppresses the button action.
  if (Key == VK_F4) ClickButton(this);
}

void TPsgEditBtn::WMChar(TMessage& M) {
  // With EditorEnabled off typed characters are dropped, while F4 and the button still work.
  if (FEditorEnabled) TCustomEdit::WMChar(M);
}

void TPsgEditBtn::Dispatch(TMessage& M) {
  // Cut and paste change the text without passing through WMChar, so they are stopped here, before
  // the inherited dispatch.
  if ((M.Msg == WM_CUT || M.Msg == WM_PASTE) && (!FEditorEnabled || ReadOnly())) return;
  TCustomEdit::Dispatch(M);
}

// ---------------------------------------------------------------------------
// TPsgUnitEditBtn

ZV_CLASS_IMPL(TPsgUnitEditBtn, TPsgEditBtn)

void TPsgUnitEditBtn::DeclareProperties(TClassInfo& c) {
  c.Object<TPsgUnitEditBtn, TStrings>(
      "Units", [](TPsgUnitEditBtn* o) -> TStrings* { return o->Units(); },
      [](TPsgUnitEditBtn* o, TStrings* v) { o->SetUnits(v); });
  c.String<TPsgUnitEditBtn>(
      "UnitID", [](TPsgUnitEditBtn* o) { return o->UnitID(); }, &TPsgUnitEditBtn::SetUnitID);
  c.Integer<TPsgUnitEditBtn>("UnitSpace", &TPsgUnitEditBtn::UnitSpace, &TPsgUnitEditBtn::SetUnitSpace, 20);
}

TPsgUnitEditBtn::TPsgUnitEditBtn(TComponent* AOwner) : TPsgEditBtn(AOwner), FUnits(std::make_unique<TStringList>()) {
  // Set before the window exists, so the first SetEditRect already leaves room for the unit.
  // Matches the default declared for UnitSpace.
  FUnitSpace = 20;
  SetRightAlign(true);
}

TPsgUnitEditBtn::~TPsgUnitEditBtn() = default;

void TPsgUnitEditBtn::SetUnits(const TStrings* v) {
  if (v) FUnits->Assign(*v);
}

void TPsgUnitEditBtn::SetUnitID(const std::string& v) {
  FUnitID = v;
  Invalidate();
}

void TPsgUnitEditBtn::SetUnitSpace(int v) {
  FUnitSpace = v;
  // The text area and the painted unit both depend on this width, so one is recomputed and the
  // other repainted.
  SetEditRect();
  Invalidate();
}

// Replaces the inherited action, so OnClickBtn is not fired. Item ids are the list index plus 1,
// which keeps 0 free, as an id of 0 cannot be told from no choice. The choice comes back to this
// window as WM_COMMAND and is handled in Dispatch.
void TPsgUnitEditBtn::ClickButton(TObject*) {
  HMENU menu = CreatePopupMenu();
  for (int i = 0; i < FUnits->Count(); ++i)
    AppendMenu(menu, MF_STRING, static_cast<unsigned>(i + 1), FUnits->Strings(i));
  const TPoint p = ClientToScreen(Point(ClientWidth() - 15, ClientHeight()));
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, p.X, p.Y, Handle());
  DestroyMenu(menu);
}

void TPsgUnitEditBtn::Dispatch(TMessage& M) {
  // Commands whose high word is 0x300 go on to the inherited dispatch. All others end here, even
  // when the id matches no unit.
  if (M.Msg == WM_COMMAND && M.WParamHi() != 0x300) {
    const int id = M.WParamLo();
    if (id >= 1 && id <= FUnits->Count()) {
      // Undoes the plus 1 of the menu: id 3 picks Strings(2).
      FUnitID = FUnits->Strings(id - 1);
      Invalidate();
    }
    return;
  }
  TPsgEditBtn::Dispatch(M);
}

void TPsgUnitEditBtn::PaintOverlay(TCanvas* Canvas) {
  // Without a unit nothing is drawn, though SetEditRect still keeps its space free.
  if (FUnitID.empty()) return;
  const int right = ClientWidth() - ((EditButton() ? EditButton()->Width() : 0) + 3);
  TRect r = Rect(right - FUnitSpace, 2, right, ClientHeight());
  Canvas->Font()->Assign(Font());
  Canvas->Brush()->SetStyle(bsClear);
  // DT_NOPREFIX makes an ampersand in a unit appear as itself instead of underlining the next
  // letter.
  Canvas->DrawText(FUnitID, r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_EDITCONTROL | DT_NOPREFIX);
}
