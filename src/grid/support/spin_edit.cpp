// The spin edit: steps numbers, dates and times between limits, filters typed characters, repeats while held.
#include "grid/support/spin_edit.h"

#include <algorithm>

#include "grid/support/publish_helpers.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/framectl.h"
#include "platform/gfx/resources.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/typednumbers.h"

namespace {

// The default arrows: the resources "PsgSpinUp" and "PsgSpinDown".
void LoadDefaultGlyph(TSpeedButton* b, bool up) {
  std::unique_ptr<TBitmap> g = LoadResourceBitmap(up ? "PsgSpinUp" : "PsgSpinDown");
  b->SetGlyph(g.get());
  // Also resets a count left over from a custom glyph that this one replaces.
  b->SetNumGlyphs(1);
}

// 1-based position of c in s after position from (1-based), 0 when none.
int PosFrom(char c, const std::string& s, int from) {
  // A 1-based position equals the 0-based index of the character after it, so from needs no
  // adjustment. In "12.05.2024", from 0 finds the first dot at 3, and from 3 finds the second at
  // 6.
  const size_t p = s.find(c, static_cast<size_t>(from));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// TPlusTimerSpeedButton

ZV_CLASS_IMPL_NOPROPS(TPlusTimerSpeedButton, TSpeedButton)

void TPlusTimerSpeedButton::SetDirection(TTimerArrow v) {
  FDirection = v;
  Invalidate();
}

void TPlusTimerSpeedButton::SetIsWinXP(bool v) {
  FIsWinXP = v;
  Invalidate();
}

void TPlusTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (FAllowTimer) {
    if (!FRepeatTimer) {
      // Created at the first press and kept for later ones; the button is its owner.
      FRepeatTimer = new TTimer(this);
      FRepeatTimer->SetOnTimer([this](TObject*) { TimerExpired(); });
    }
    // Switching off and on restarts the countdown. The interval must be set again for each press,
    // because TimerExpired leaves it at 100.
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(400);
    FRepeatTimer->SetEnabled(true);
  }
  if (Parent()) Parent()->Invalidate();
}

void TPlusTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  if (Parent()) Parent()->Invalidate();
}

// Repeats the click while the button is held: the first tick comes after 400 ms, and from then on
// they come every 100 ms.
void TPlusTimerSpeedButton::TimerExpired() {
  FRepeatTimer->SetInterval(100);
  // When the button is no longer shown pressed or has lost the mouse capture, the tick passes
  // without a click. The timer itself runs on until MouseUp.
  if (State() == bsDown && MouseCapture()) {
    try {
      Click();
    } catch (...) {
      // A handler that throws would otherwise throw again at the next tick.
      FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

// Chooses one of three looks: the themed spin part, a scroll-bar arrow for left and right, or the
// ordinary speed button. Glyphs belong to the last, so they matter only for up and down arrows
// without a theme.
void TPlusTimerSpeedButton::Paint() {
  const bool down = State() == bsDown || State() == bsExclusive;
  TRect r = Rect(0, 0, Width(), Height());
  if (FIsWinXP && XPVSLoaded()) {
    static constexpr int parts[] = {4, 3, 1, 2};  // left, right, up, down
    static_assert(FollowsEnum<TTimerArrow>(parts), "a part for each arrow, in their order");
    HTHEME t = OpenThemeData(Parent() ? Parent()->Handle() : 0, u"spin");
    // The theme states are 3 for pressed, 2 for hot and 1 for normal; pressed wins over hot.
    DrawThemeBackground(t, Canvas(), parts[FDirection], down ? 3 : (FHot ? 2 : 1), &r, nullptr);
    CloseThemeData(t);
    return;
  }
  if (FDirection == taLeftArrow || FDirection == taRightArrow) {
    DrawFrameControl(Canvas(), r, DFC_SCROLL,
                     (FDirection == taLeftArrow ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) | (down ? DFCS_PUSHED : 0) |
                         (Flat() ? DFCS_FLAT : 0));
    return;
  }
  TSpeedButton::Paint();
}

void TPlusTimerSpeedButton::CMMouseEnter(TMessage& M) {
  TSpeedButton::CMMouseEnter(M);
  FHot = true;
  Invalidate();
}

void TPlusTimerSpeedButton::CMMouseLeave(TMessage& M) {
  TSpeedButton::CMMouseLeave(M);
  FHot = false;
  Invalidate();
}

// ---------------------------------------------------------------------------
// TPsgSpinButton

ZV_CLASS_IMPL(TPsgSpinButton, TWinControl)

void TPsgSpinButton::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& directions = EnumNamesOf<TSpinDirection>();
  c.Enum<TPsgSpinButton>("Direction", directions, &TPsgSpinButton::Direction, &TPsgSpinButton::SetDirection,
                         spVertical);
  c.Integer<TPsgSpinButton>("UpNumGlyphs", &TPsgSpinButton::UpNumGlyphs, &TPsgSpinButton::SetUpNumGlyphs, 1);
  c.Integer<TPsgSpinButton>("DownNumGlyphs", &TPsgSpinButton::DownNumGlyphs, &TPsgSpinButton::SetDownNumGlyphs, 1);
  using B = TPsgSpinButton;
  c.Object<B, TBitmap>(
      "UpGlyph", [](B* o) { return o->UpGlyph(); }, [](B* o, TBitmap* v) { o->SetUpGlyph(v); });
  c.Object<B, TBitmap>(
      "DownGlyph", [](B* o) { return o->DownGlyph(); }, [](B* o, TBitmap* v) { o->SetDownGlyph(v); });
  c.Object<B, TWinControl>("FocusControl", &B::FocusControl, &B::SetFocusControl);
  PublishMenuAndDrag<B>(c);
  c.Method<B, TNotifyEvent>(
      "OnUpClick", [](B* o) { return static_cast<bool>(o->OnUpClick); },
      [](B* o, TNotifyEvent e) { o->OnUpClick = std::move(e); });
  c.Method<B, TNotifyEvent>(
      "OnDownClick", [](B* o) { return static_cast<bool>(o->OnDownClick); },
      [](B* o, TNotifyEvent e) { o->OnDownClick = std::move(e); });
}

TPsgSpinButton::TPsgSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csFramed, csOpaque};
  FWidth = 15;
  FHeight = 25;
  FTabStop = false;
  auto make = [this](bool up) {
    auto* b = new TPlusTimerSpeedButton(this);
    b->SetParent(this);
    b->SetAllowTimer(true);
    b->SetDirection(up ? taUpArrow : taDownArrow);
    LoadDefaultGlyph(b, up);
    // Both buttons share these handlers, which tell them apart by Sender.
    b->OnClick = [this](TObject* s) { BtnClick(s); };
    b->OnMouseDown = [this](TObject* s, TMouseButton mb, TShiftState, int, int) { BtnMouseDown(s, mb); };
    return b;
  };
  FUpButton = make(true);
  FDownButton = make(false);
  FFocusedButton = FUpButton;
  AdjustButtons();
}

void TPsgSpinButton::AdjustButtons() {
  // Nothing to lay out before the buttons exist. While loading the layout is put off, and Loaded
  // does it once the stored properties are in.
  if (!FUpButton || FComponentState.Contains(csLoading)) return;
  if (FDirection == spVertical) {
    const int w = std::max(FWidth, 15);
    const int upH = FHeight / 2;
    FUpButton->SetBounds(0, 0, w, upH);
    // Starts one row higher so that the two borders overlap: at height 25 the upper button covers
    // rows 0 to 11, and the lower one starts at 11 and is 14 high, ending at 25.
    FDownButton->SetBounds(0, upH - 1, w, FHeight - upH + 1);
  } else {
    const int w = std::max(FWidth, 20);
    const int half = w / 2;
    FDownButton->SetBounds(0, 0, half, FHeight);
    FUpButton->SetBounds(half + 1, 0, half, FHeight);
  }
}

void TPsgSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustButtons();
}

void TPsgSpinButton::Loaded() {
  TWinControl::Loaded();
  AdjustButtons();
}

// A real change also resets the width to 20 or 15, discarding a width set before. Setting the same
// direction again leaves it alone.
void TPsgSpinButton::SetDirection(TSpinDirection v) {
  if (v == FDirection) return;
  FDirection = v;
  if (v == spHorizontal) {
    FUpButton->SetDirection(taRightArrow);
    FDownButton->SetDirection(taLeftArrow);
    SetWidth(20);
  } else {
    FUpButton->SetDirection(taUpArrow);
    FDownButton->SetDirection(taDownArrow);
    SetWidth(15);
  }
  // The new direction needs a new layout even where the width stays the same.
  AdjustButtons();
}

// Null brings back the default arrow.
void TPsgSpinButton::SetUpGlyph(const TBitmap* v) {
  if (v) FUpButton->SetGlyph(v);
  else LoadDefaultGlyph(FUpButton, true);
}

void TPsgSpinButton::SetDownGlyph(const TBitmap* v) {
  if (v) FDownButton->SetGlyph(v);
  else LoadDefaultGlyph(FDownButton, false);
}

void TPsgSpinButton::SetFocusControl(TWinControl* v) {
  FFocusControl = v;
  // Asks to be told when the control is destroyed, so that Notification can clear the pointer
  // before it dangles.
  if (v) v->FreeNotification(this);
}

void TPsgSpinButton::SetIsWinXP(bool v) {
  FIsWinXP = v;
  FUpButton->SetIsWinXP(v);
  FDownButton->SetIsWinXP(v);
}

void TPsgSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// Claims the arrow keys, which a dialog would otherwise use to move the focus, so that they reach
// KeyDown.
void TPsgSpinButton::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TPsgSpinButton::KeyDown(uint16_t& Key, TShiftState Shift) {
  switch (Key) {
    // Space repeats the button used last, by arrow key or by a click that could take the focus; at
    // first that is the up button.
    case VK_SPACE: FFocusedButton->Click(); break;
    case VK_UP:
      FFocusedButton = FUpButton;
      FUpButton->Click();
      break;
    case VK_DOWN:
      FFocusedButton = FDownButton;
      FDownButton->Click();
      break;
    default: break;
  }
  TWinControl::KeyDown(Key, Shift);
}

// Handlers receive the spin button as Sender, not the arrow inside it.
void TPsgSpinButton::BtnClick(TObject* Sender) {
  if (Sender == FUpButton) {
    if (OnUpClick) OnUpClick(this);
  } else if (OnDownClick) {
    OnDownClick(this);
  }
}

void TPsgSpinButton::BtnMouseDown(TObject* Sender, TMouseButton Button) {
  if (Button != mbLeft) return;
  // Remembered for the space key, and only where this control can take the focus itself.
  if (TabStop() && CanFocus()) FFocusedButton = static_cast<TPlusTimerSpeedButton*>(Sender);
  // The linked control is preferred for the focus, so that a click on an arrow leaves the user in
  // the edit. The constructor turns TabStop off, so by default the spin button does not take the
  // focus itself.
  if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
    FFocusControl->SetFocus();
  else if (TabStop() && CanFocus() && !Focused()) SetFocus();
}

// ---------------------------------------------------------------------------
// TPsgSpinEdit

ZV_CLASS_IMPL(TPsgSpinEdit, TCustomMaskEdit)

void TPsgSpinEdit::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& types = EnumNamesOf<TPsgSpinType>();
  const TEnumInfo& directions = EnumNamesOf<TSpinDirection>();
  const TEnumInfo& aligns = EnumNamesOf<TEditAlign>();
  c.Integer<TPsgSpinEdit>("MinValue", &TPsgSpinEdit::MinValue, &TPsgSpinEdit::SetMinValue, 0);
  c.Integer<TPsgSpinEdit>("MaxValue", &TPsgSpinEdit::MaxValue, &TPsgSpinEdit::SetMaxValue, 100);
  c.Float<TPsgSpinEdit>("MinFloatValue", ftDouble, &TPsgSpinEdit::MinFloatValue, &TPsgSpinEdit::SetMinFloatValue);
  c.Float<TPsgSpinEdit>("MaxFloatValue", ftDouble, &TPsgSpinEdit::MaxFloatValue, &TPsgSpinEdit::SetMaxFloatValue);
  c.Float<TPsgSpinEdit>("MinDateValue", ftDouble, &TPsgSpinEdit::MinDateValue, &TPsgSpinEdit::SetMinDateValue);
  c.Float<TPsgSpinEdit>("MaxDateValue", ftDouble, &TPsgSpinEdit::MaxDateValue, &TPsgSpinEdit::SetMaxDateValue);
  c.Integer<TPsgSpinEdit>("Increment", &TPsgSpinEdit::Increment, &TPsgSpinEdit::SetIncrement, 1);
  c.Float<TPsgSpinEdit>("IncrementFloat", ftDouble, &TPsgSpinEdit::IncrementFloat, &TPsgSpinEdit::SetIncrementFloat);
  c.Boolean<TPsgSpinEdit>("EditorEnabled", &TPsgSpinEdit::EditorEnabled, &TPsgSpinEdit::SetEditorEnabled, true);
  c.Enum<TPsgSpinEdit>("Direction", directions, &TPsgSpinEdit::Direction, &TPsgSpinEdit::SetDirection, spVertical);
  c.Enum<TPsgSpinEdit>("SpinType", types, &TPsgSpinEdit::SpinType, &TPsgSpinEdit::SetSpinType, sptNormal);
  c.Integer<TPsgSpinEdit>("Precision", &TPsgSpinEdit::Precision, &TPsgSpinEdit::SetPrecision, 0);
  c.Boolean<TPsgSpinEdit>("ReturnIsTab", &TPsgSpinEdit::ReturnIsTab, &TPsgSpinEdit::SetReturnIsTab, false);
  c.Boolean<TPsgSpinEdit>("ExcelStyleDecimalSeparator", &TPsgSpinEdit::ExcelStyleDecimalSeparator,
                          &TPsgSpinEdit::SetExcelStyleDecimalSeparator, false);
  c.Boolean<TPsgSpinEdit>("SpinFlat", &TPsgSpinEdit::SpinFlat, &TPsgSpinEdit::SetSpinFlat, false);
  c.Boolean<TPsgSpinEdit>("SpinTransparent", &TPsgSpinEdit::SpinTransparent, &TPsgSpinEdit::SetSpinTransparent, false);
  c.Enum<TPsgSpinEdit>("EditAlign", aligns, &TPsgSpinEdit::EditAlign, &TPsgSpinEdit::SetEditAlign, eaLeft);
  PublishEditBorderMenuAndDrag<TPsgSpinEdit>(c);
  // The value of the edit's type, read from the text; stored after the
  // limits, so that loading it meets the stored limits. The values of the
  // other types are not stored: loaded, their limits would cut the text.
  auto ofType = [](TPsgSpinType t) {
    return [t](TObject* o) { return static_cast<TPsgSpinEdit*>(o)->SpinType() == t; };
  };
  c.Integer<TPsgSpinEdit>("Value", &TPsgSpinEdit::Value, &TPsgSpinEdit::SetValue, NoDefault)
      .WithStored(ofType(sptNormal));
  c.Float<TPsgSpinEdit>("FloatValue", ftDouble, &TPsgSpinEdit::FloatValue, &TPsgSpinEdit::SetFloatValue)
      .WithStored(ofType(sptFloat));
  c.Float<TPsgSpinEdit>("DateValue", ftDouble, &TPsgSpinEdit::DateValue, &TPsgSpinEdit::SetDateValue)
      .WithStored(ofType(sptDate));
  c.Float<TPsgSpinEdit>("TimeValue", ftDouble, &TPsgSpinEdit::TimeValue, &TPsgSpinEdit::SetTimeValue)
      .WithStored(ofType(sptTime));
}

TPsgSpinEdit::TPsgSpinEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // Keeps the component's name from being put into the edit as its text.
  FControlStyle.Exclude(csSetCaption);
  FButton = new TPsgSpinButton(this);
  FButton->SetBounds(0, 0, 15, 17);
  FButton->SetVisible(true);
  FButton->SetParent(this);
  // A click on an arrow then moves the focus into the edit.
  FButton->SetFocusControl(this);
  FButton->OnUpClick = [this](TObject* s) { SpinUp(s); };
  FButton->OnDownClick = [this](TObject* s) { SpinDown(s); };
  // DateValue treats this initial "0" like an empty text and starts from the current date.
  SetText("0");
}

// The button is not deleted here, as it was created with this edit as its owner. Clearing the
// pointer makes the tests in SetEditRect and WMSize skip it.
TPsgSpinEdit::~TPsgSpinEdit() { FButton = nullptr; }

// Equal limits mean no limit at all. With 0 and 100, 105 becomes 100 and -3 becomes 0; with 0 and
// 0, both stay.
int TPsgSpinEdit::CheckValue(int v) const {
  if (FMinValue == FMaxValue) return v;
  if (v < FMinValue) return FMinValue;
  if (v > FMaxValue) return FMaxValue;
  return v;
}

double TPsgSpinEdit::CheckFloatValue(double v) const {
  if (FMinFloatValue == FMaxFloatValue) return v;
  if (v < FMinFloatValue) return FMinFloatValue;
  if (v > FMaxFloatValue) return FMaxFloatValue;
  return v;
}

TDateTime TPsgSpinEdit::CheckDateValue(TDateTime v) const {
  if (FMinDateValue == FMaxDateValue) return v;
  // The comparison includes the time of day: a date at noon on the day of a maximum stored as
  // midnight is above it and is cut back to midnight.
  if (v < FMinDateValue) return FMinDateValue;
  if (v > FMaxDateValue) return FMaxDateValue;
  return v;
}

// The text is the only store of the number, parsed on each call. Text that is no integer gives the
// minimum. The result is not limited, which lets CMExit notice a typed number outside the limits.
int TPsgSpinEdit::Value() {
  const TTypedNumber v = ReadTypedNumber(TControl::Text(), TNumberRule::Integer(), WhoseText(this, TControl::Text()));
  return v.Ok ? static_cast<int>(v.Value) : FMinValue;
}

void TPsgSpinEdit::SetValue(int v) {
  SetText(IntToStr(CheckValue(v)));
  // Without typing, the whole number is shown selected.
  if (!FEditorEnabled) SelectAll();
}

double TPsgSpinEdit::FloatValue() {
  const TTypedNumber v = ReadTypedNumber(TControl::Text(), TNumberRule::Double(), WhoseText(this, TControl::Text()));
  return v.Ok ? v.Value : FMinFloatValue;
}

void TPsgSpinEdit::SetFloatValue(double v) {
  v = CheckFloatValue(v);
  // FloatValue reads this text back, so the rounding is permanent: with precision 2, 1.239 becomes
  // "1.24" and the next step starts from there.
  SetText(FPrecision > 0 ? FloatToStrF(v, ffFixed, 15, FPrecision) : FloatToStr(v));
}

TDateTime TPsgSpinEdit::DateValue() {
  const std::string& t = TControl::Text();
  if (t.empty() || t == "0") return Now();
  TDateTime d = 0;
  return TryStrToDate(t, d) ? d : FMinDateValue;
}

void TPsgSpinEdit::SetDateValue(TDateTime v) {
  // Kept unlimited, mainly for loading: the text is not written then, and Loaded formats this
  // value once the limits and type are known.
  FDateValue = v;
  if (FComponentState.Contains(csLoading)) return;
  // SetText can move the caret, and Step chooses the part of the date by it. Restoring it keeps
  // repeated steps on the same part.
  const int caret = SelStart();
  SetText(FormatDateTime(FormatSettings.ShortDateFormat, CheckDateValue(v)));
  SetSelStart(caret);
}

TDateTime TPsgSpinEdit::TimeValue() {
  TDateTime t = 0;
  // A text that is no time counts as midnight.
  return TryStrToTime(TControl::Text(), t) ? t : 0;
}

void TPsgSpinEdit::SetTimeValue(TDateTime v) {
  FTimeValue = v;
  if (FComponentState.Contains(csLoading)) return;
  // Restored for the same reason as in SetDateValue: the caret selects hours, minutes or seconds.
  const int caret = SelStart();
  SetText(FormatDateTime(FormatSettings.LongTimeFormat, v));
  SetSelStart(caret);
}

// Reads the present text as the new type and writes it back in that type's format, so a text that
// does not fit turns into the type's fallback value. An unchanged type is not skipped, because
// Loaded relies on this call to reformat the text.
void TPsgSpinEdit::SetSpinType(TPsgSpinType v) {
  FSpinType = v;
  switch (v) {
    case sptNormal: SetValue(Value()); break;
    case sptFloat: SetFloatValue(FloatValue()); break;
    case sptDate: SetDateValue(DateValue()); break;
    case sptTime: SetTimeValue(TimeValue()); break;
  }
}

void TPsgSpinEdit::SetPrecision(int v) {
  FPrecision = v;
  if (FSpinType == sptFloat) SetFloatValue(FloatValue());
}

void TPsgSpinEdit::SetDirection(TSpinDirection v) {
  FDirection = v;
  FButton->SetDirection(v);
  // The button has a new width now. Changing the edit's width by one and back provokes a resize,
  // in which WMSize places the button and the text area again.
  SetWidth(Width() + 1);
  SetWidth(Width() - 1);
}

void TPsgSpinEdit::SetSpinFlat(bool v) {
  FSpinFlat = v;
  FButton->UpButton()->SetFlat(v);
  FButton->DownButton()->SetFlat(v);
}

void TPsgSpinEdit::SetSpinTransparent(bool v) {
  FSpinTransparent = v;
  SetWidth(Width() + 1);
  SetWidth(Width() - 1);
}

void TPsgSpinEdit::SetEditAlign(TEditAlign v) {
  FEditAlign = v;
  SetAlignment(v == eaRight ? taRightJustify : v == eaCenter ? taCenter : taLeftJustify);
}

void TPsgSpinEdit::SetIsWinXP(bool v) {
  FIsWinXP = v;
  FButton->SetIsWinXP(v);
}

// Decides by the type, the caret and the selection whether a typed character is accepted. It
// starts from a broad set of digits, separators, minus and control characters, and the later steps
// mostly narrow it.
bool TPsgSpinEdit::IsValidChar(char Key) {
  const unsigned char k = static_cast<unsigned char>(Key);
  if (k == VK_BACK) return FEditorEnabled;
  const TFormatSettings& fs = FormatSettings;
  const std::string& text = TControl::Text();
  const int selStart = SelStart(), selLength = SelLength();
  // Whether the text holds c outside the selection.
  auto holdsOutside = [&](char c) {
    // The selection is replaced by the typed character, so a separator within it does not count as
    // present.
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == c && !(static_cast<int>(i) >= selStart && static_cast<int>(i) < selStart + selLength)) return true;
    return false;
  };
  const bool isDigit = k >= '0' && k <= '9';
  bool result = Key == fs.DecimalSeparator || Key == fs.ThousandSeparator || Key == fs.TimeSeparator ||
                Key == fs.DateSeparator || Key == '-' || isDigit || (k < 32 && k != 13);
  // Some locales use one character for dates or times and for numbers. With "-" as the date
  // separator, the next two tests would refuse the minus sign in a number edit without this
  // exception.
  auto sharesNumberChar = [&](char sep) {
    return (sep == fs.DecimalSeparator || sep == fs.ThousandSeparator || sep == '-' || sep == '+') &&
           (FSpinType == sptNormal || FSpinType == sptFloat);
  };
  if (Key == fs.TimeSeparator && FSpinType != sptTime && !sharesNumberChar(fs.TimeSeparator)) result = false;
  if (Key == fs.DateSeparator && FSpinType != sptDate && !sharesNumberChar(fs.DateSeparator)) result = false;
  // A minus is accepted only at the very start, and only if no other one remains outside the
  // selection.
  if (Key == '-') {
    if (holdsOutside('-')) result = false;
    else if (selStart != 0) result = false;
  }
  // Whole numbers take digits and an accepted minus; separators let through above are refused
  // again.
  if (FSpinType == sptNormal) result = Key == '-' ? result : isDigit;
  if (FSpinType == sptFloat && k != VK_BACK && k != 13 && k != 27) {
    if (Key == fs.ThousandSeparator) result = false;
    if (Key == fs.DecimalSeparator && holdsOutside(fs.DecimalSeparator)) result = false;
    // Once FPrecision digits follow the separator, nothing more may be typed after it unless a
    // selection is replaced. With precision 2 and "1.25", d is 2 and the length 4 reaches 2 + 2,
    // so the caret must be before the dot.
    const int d = PosFrom(fs.DecimalSeparator, text, 0);
    if (FPrecision > 0 && d > 0 && selStart >= d && selLength == 0 && result &&
        static_cast<int>(text.size()) >= d + FPrecision)
      result = false;
  }
  if (FSpinType == sptTime && Key == fs.TimeSeparator && std::count(text.begin(), text.end(), fs.TimeSeparator) >= 2)
    result = false;
  if (!FEditorEnabled && k >= 32) result = false;
  return result;
}

void TPsgSpinEdit::KeyPress(char& Key) {
  const unsigned char k = static_cast<unsigned char>(Key);
  // The select-all, clipboard and undo keys are no typed characters.
  if (k == 1 || k == 3 || k == 22 || k == 24 || k == 26) {
    TCustomMaskEdit::KeyPress(Key);
    return;
  }
  if (!IsValidChar(Key)) {
    // Zero marks the key as used up, so it is not passed to the base class.
    Key = 0;
    MessageBeep(0);
  }
  if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TPsgSpinEdit::SpinUp(TObject*) { Step(1); }

void TPsgSpinEdit::SpinDown(TObject*) { Step(-1); }

// Changes the value by one step up or down, starting from the present text. Only ReadOnly blocks
// it: with EditorEnabled off, the arrows still work. The increments apply to numbers; dates and
// times move by one unit of the part at the caret.
void TPsgSpinEdit::Step(int Sign) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  switch (FSpinType) {
    case sptNormal: SetValue(Value() + Sign * FIncrement); break;
    case sptFloat: SetFloatValue(FloatValue() + Sign * FIncrementFloat); break;
    case sptDate: {
      const std::string text = TControl::Text();
      const int caret = SelStart();
      const char sep = FormatSettings.DateSeparator;
      // The caret counts the characters before it, while p1 and p2 are 1-based. In "12.05.2024"
      // they are 3 and 6, so with the day first carets 0 to 2 mean the day, 3 to 5 the month and
      // later ones the year.
      const int p1 = PosFrom(sep, text, 0);
      const int p2 = p1 > 0 ? PosFrom(sep, text, p1) : 0;
      const std::string fmt = UpperCase(FormatSettings.ShortDateFormat);
      const size_t m = fmt.find('M'), d = fmt.find('D');
      // The short date format decides whether the day or the month comes first.
      const bool monthFirst = m != std::string::npos && (d == std::string::npos || m < d);
      enum { day, month, year } part;
      if (monthFirst) part = caret < p1 ? month : caret < p2 ? day : year;
      else part = caret < p1 ? day : caret < p2 ? month : year;
      TDateTime v = DateValue();
      if (part == day) {
        v += Sign;
      } else if (part == month) {
        // IncMonth shortens the day where needed: 31 January goes to the last day of February.
        v = IncMonth(v, Sign);
      } else {
        // 29 February of a year without it becomes the 28th.
        int y = 0, mo = 0, dd = 0;
        DecodeDate(v, y, mo, dd);
        y += Sign;
        dd = std::min(dd, DaysInAMonth(y, mo));
        // EncodeDate yields a bare date, so the time of day is added back.
        v = EncodeDate(y, mo, dd) + Frac(v);
      }
      SetDateValue(v);
      break;
    }
    case sptTime: {
      const std::string text = TControl::Text();
      const int caret = SelStart();
      const char sep = FormatSettings.TimeSeparator;
      const int t1 = PosFrom(sep, text, 0);
      const int t2 = t1 > 0 ? PosFrom(sep, text, t1) : 0;
      // Times are fractions of a day: an hour is 1/24, a minute 1/1440 and a second 1/86400.
      const double step = caret < t1 ? 1.0 / 24 : caret < t2 ? 1.0 / 1440 : 1.0 / 86400;
      if (Sign > 0) {
        SetTimeValue(TimeValue() + step);
      } else {
        // Below midnight wraps to the evening.
        double t = TimeValue() + 1 - step;
        if (t > 1) t -= 1;
        SetTimeValue(t);
      }
      break;
    }
  }
}

void TPsgSpinEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  // The text must be written before SetSpinType, which reads the value from it. Otherwise the
  // stored date would be replaced by whatever the text held before.
  if (FSpinType == sptDate) SetText(FormatDateTime(FormatSettings.ShortDateFormat, FDateValue));
  if (FSpinType == sptTime) SetText(FormatDateTime(FormatSettings.LongTimeFormat, FTimeValue));
  SetSpinType(FSpinType);
}

void TPsgSpinEdit::CreateWnd() {
  SetEditAlign(FEditAlign);
  TCustomMaskEdit::CreateWnd();
  // Needs the window's client size, so it follows the creation.
  SetEditRect();
}

// Keeps the text clear of the button. With a border, a client width of 100 and a button 15 wide,
// the text ends at 83; without a border, at 82.
void TPsgSpinEdit::SetEditRect() {
  if (!FButton) return;
  const bool border = BorderStyle() != bsNone;
  const int lt = border ? 0 : 1;
  int right = ClientWidth() - FButton->Width() - 2;
  if (!border) --right;
  SetRect(Rect(lt, lt, right, ClientHeight() + 1));
}

// Measures on a bitmap of its own, so the edit's window is not needed. For a text height of 16 and
// a system font height of 13 the result is 16 + 3 + 2 = 21, plus four border widths with a single
// border.
int TPsgSpinEdit::GetMinHeight() {
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(Font());
  const int f = measure.Canvas()->TextHeight("0");
  TFont system;
  measure.Canvas()->Font()->Assign(&system);
  const int s = measure.Canvas()->TextHeight("0");
  int h = f + std::min(f, s) / 4 + 2;
  if (BorderStyle() == bsSingle) h += 4 * GetSystemMetrics(SM_CYBORDER);
  return h;
}

void TPsgSpinEdit::WMSize(TMessage& M) {
  TCustomMaskEdit::WMSize(M);
  const int minHeight = GetMinHeight();
  if (FHeight < minHeight) {
    SetBounds(FLeft, FTop, FWidth, minHeight);
    // The corrected size brings its own WMSize, which does the layout; going on here would lay out
    // for the height just rejected.
    return;
  }
  if (FButton) {
    const int d = BorderStyle() != bsNone ? 5 : 1;
    // Sets the button against the right edge: for a bordered edit 100 wide and a button 15 wide,
    // it starts at 80.
    FButton->SetBounds(FWidth - FButton->Width() - d, 0, FButton->Width(), FHeight - d);
  }
  SetEditRect();
}

// The message carries the key's scan code in bits 16 to 23. Bit 22 is set for the keypad's decimal
// key (0x53) but not for the main period key (0x34), so only the former is translated. This comes
// before the base call, so that the later character check sees the separator.
void TPsgSpinEdit::WMChar(TMessage& M) {
  // The numeric keypad's decimal key types the decimal separator.
  if (FExcelStyleDecimalSeparator && M.WParam == '.' && (M.LParam & (LPARAM(1) << 22)))
    M.WParam = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
  TCustomMaskEdit::WMChar(M);
}

void TPsgSpinEdit::WMKeyDown(TMessage& M) {
  switch (M.WParam) {
    case VK_UP:
    case VK_PRIOR:
      // Handled here without the base class, so the key does not move the caret, which selects the
      // date or time part.
      SpinUp(this);
      M.Result = 0;
      return;
    case VK_DOWN:
    case VK_NEXT:
      SpinDown(this);
      M.Result = 0;
      return;
    default: TCustomMaskEdit::WMKeyDown(M);
  }
}

void TPsgSpinEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN && FReturnIsTab) {
    Key = VK_TAB;
    // The posted Tab goes through the message loop like a typed one and can move the focus on.
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
  }
  // Delete arrives as a key and not as a character, so IsValidChar cannot refuse it.
  if (Key == VK_DELETE && !FEditorEnabled) Key = 0;
  TCustomMaskEdit::KeyDown(Key, Shift);
}

void TPsgSpinEdit::Dispatch(TMessage& M) {
  // Cut and paste can arrive without a key press, from a menu for example, so they are dropped
  // here where the text may not be edited.
  if ((M.Msg == WM_CUT || M.Msg == WM_PASTE) && (!FEditorEnabled || ReadOnly())) return;
  TCustomMaskEdit::Dispatch(M);
}

void TPsgSpinEdit::CMEnter(TMessage& M) {
  // GetKeyState is negative while the button is down. Entering by mouse thus keeps the clicked
  // caret position, unless typing is off.
  if (AutoSelect() && (GetKeyState(VK_LBUTTON) >= 0 || !FEditorEnabled)) SelectAll();
  TCustomMaskEdit::CMEnter(M);
}

void TPsgSpinEdit::CMExit(TMessage& M) {
  TCustomMaskEdit::CMExit(M);
  switch (FSpinType) {
    case sptNormal: {
      // Typing may pass through values outside the limits, so they are enforced on leaving. The
      // text is rewritten only when the value is out of range.
      const int v = Value();
      if (CheckValue(v) != v) SetValue(v);
      break;
    }
    case sptFloat: {
      const double v = FloatValue();
      if (CheckFloatValue(v) != v) SetFloatValue(v);
      break;
    }
    case sptDate: {
      const TDateTime v = DateValue();
      if (CheckDateValue(v) != v) SetDateValue(v);
      break;
    }
    case sptTime: {
      const TDateTime t = TimeValue();
      if (FMinDateValue != FMaxDateValue && (t < FMinDateValue || t > FMaxDateValue)) SetTimeValue(t);
      break;
    }
  }
}
