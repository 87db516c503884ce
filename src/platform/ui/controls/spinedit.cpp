// The spin edit: an integer between limits stepped by keys and buttons, painted with its own buttons.
#include "platform/ui/controls/spinedit.h"

#include <algorithm>
#include <climits>

#include "platform/rtl/typednumber.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/typednumbers.h"
#include "platform/ui/exchange/clipboard.h"

// Holds an integer together with the text that shows it. Keys, pastes and deletions go through
// Typed, which keeps the text as entered; steps and limit changes go through SetValue, which
// clamps the number and rewrites the text. Both end in SetText, which reads the text back into
// FValue and fires OnChange when the number differs. FSelected tells whether the next key replaces
// the whole text, and FTypedFrom holds the number that counts while the text does not read as one.
ZV_CLASS_IMPL_NOPROPS(TSpinEdit, TCustomControl)

namespace {
constexpr int kButtonWidth = 15;
}

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 60;
  FHeight = 21;
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  FText = "0";
}

// Both limits at 0 mean no limits. An upper limit below the lower one counts as equal to it, since
// std::clamp needs ordered bounds: with 5 and 0 every v becomes 5, as happens when MinValue is set
// before MaxValue.
int TSpinEdit::Clamped(int v) const {
  if (FMinValue == 0 && FMaxValue == 0) return v;
  return std::clamp(v, FMinValue, std::max(FMinValue, FMaxValue));
}

void TSpinEdit::SetMinValue(int v) {
  FMinValue = v;
  SetValue(FValue);
}

void TSpinEdit::SetMaxValue(int v) {
  FMaxValue = v;
  SetValue(FValue);
}

void TSpinEdit::SetValue(int v) {
  FSelected = true;
  v = Clamped(v);
  FTypedFrom = v;
  const std::string text = std::to_string(v);
  // FSelected and FTypedFrom are already set here, so even a call that changes nothing makes the
  // next key replace the text.
  if (v == FValue && text == FText) return;
  // Stored before SetText, which then reads the same number back and leaves OnChange to the call
  // below.
  FValue = v;
  SetText(text);
  Invalidate();
  if (OnChange) OnChange(this);
}

void TSpinEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_UP || Key == VK_DOWN) {
    if (Key == VK_UP) StepUp();
    else StepDown();
    // Stepped from the last number the text read as, the number shows.
    SetText(std::to_string(FValue));
    Key = 0;
  } else if (ClipboardKeyOf(Key, Shift) == TClipboardKey::Paste ||
             (Key == VK_INSERT && Shift == TShiftState{ssShift})) {
    PasteFromClipboard();
    Key = 0;
  } else if (ClipboardKeyOf(Key, Shift) == TClipboardKey::Copy) {
    Clipboard()->SetAsText(Text());
    Key = 0;
  } else if ((Key == 'A' && Shift * TShiftState{ssCtrl, ssShift, ssAlt} == TShiftState{ssCtrl}) ||
             ((Key == VK_HOME || Key == VK_END) &&
              Shift * TShiftState{ssCtrl, ssShift, ssAlt} == TShiftState{ssShift})) {
    // The keys that select a box's whole text (the caret stands at its end)
    // select it here too: what is typed next replaces it.
    SelectWhole();
    Key = 0;
  } else if (Key == VK_DELETE && Shift.Empty() && FSelected && FEditorEnabled) {
    Typed(std::string());
    Key = 0;
  }
  // A key handled above reaches the inherited handler as 0.
  TCustomControl::KeyDown(Key, Shift);
}

void TSpinEdit::SelectWhole() {
  FSelected = true;
  Invalidate();
}

void TSpinEdit::DblClick() {
  TCustomControl::DblClick();
  SelectWhole();
}

bool TSpinEdit::EditsTextWithKey(uint16_t Key, TShiftState Shift) const {
  const TClipboardKey k = ClipboardKeyOf(Key, Shift);
  return k == TClipboardKey::Copy || k == TClipboardKey::Paste;
}

void TSpinEdit::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == 0 || (static_cast<unsigned char>(Key) < 32 && Key != '\b')) return;
  if (!FEditorEnabled) {
    MessageBeep(0);
    return;
  }
  // A selected text counts as empty: a character then starts a new text and Backspace clears the
  // box.
  std::string typed = FSelected ? std::string() : Text();
  if (Key != '\b') typed += Key;
  else if (!typed.empty()) typed.pop_back();
  Typed(typed);
}

void TSpinEdit::PasteFromClipboard() {
  if (!FEditorEnabled) {
    MessageBeep(0);
    return;
  }
  std::string pasted = Clipboard()->AsText();
  // With no line break find_first_of gives npos and the whole text stays; "12\r\n34" leaves "12".
  pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
  Typed((FSelected ? std::string() : Text()) + pasted);
}

void TSpinEdit::Typed(std::string text) {
  // Only the first edit after a selection records the value to fall back on; later ones keep it.
  // With limits 10 and 99 and value 42, typing 7 leaves Value at 42 and a following 5 makes it 75.
  if (FSelected) FTypedFrom = FValue;
  FSelected = false;
  SetText(text);
  Invalidate();
}

void TSpinEdit::SetText(const std::string& v) {
  TCustomControl::SetText(v);
  Invalidate();
  const TTypedNumber read = ReadTypedNumber(v, SpinRule(this));
  const int value = read.Ok ? static_cast<int>(read.Value) : FTypedFrom;
  if (value != FValue) {
    FValue = value;
    if (OnChange) OnChange(this);
  }
}

void TSpinEdit::CMEnter(TMessage& M) {
  SelectWhole();
  TCustomControl::CMEnter(M);
}

void TSpinEdit::CMExit(TMessage& M) {
  // The selection shows only while the box has the focus.
  Invalidate();
  TCustomControl::CMExit(M);
}

bool TSpinEdit::ShowsSelection() const { return FSelected && FEditorEnabled && Focused() && !FText.empty(); }

void TSpinEdit::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || X < FWidth - kButtonWidth) return;
  if (Y < FHeight / 2) StepUp();
  else StepDown();
  SetText(std::to_string(FValue));
}

void TSpinEdit::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = Rect(0, 0, FWidth, FHeight);
  Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Enabled() ? FColor : clBtnFace);
  canvas->FillRect(r);
  TRect text = r;
  text.Right -= kButtonWidth;
  text.Left += 2;
  canvas->SetFont(FFont.get());
  if (ShowsSelection()) {
    // What typing replaces shows selected, as in any box.
    TRect sel = text;
    sel.Right = std::min(text.Right, sel.Left + canvas->TextWidth(FText));
    sel.Top = r.Top + 1;
    sel.Bottom = r.Bottom - 1;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clHighlight);
    canvas->FillRect(sel);
    canvas->Font()->SetColor(clHighlightText);
  }
  canvas->Brush()->SetStyle(bsClear);
  canvas->DrawText(FText, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  canvas->Brush()->SetStyle(bsSolid);
  const int bx = r.Right - kButtonWidth;
  const int mid = r.Top + r.Height() / 2;
  for (int half = 0; half < 2; ++half) {
    TRect b = Rect(bx, half == 0 ? r.Top : mid, r.Right, half == 0 ? mid : r.Bottom);
    Frame3D(canvas, b, clBtnHighlight, clBtnShadow, 1);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(b);
    const int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
    canvas->Pen()->SetColor(clBtnText);
    for (int i = 0; i < 3; ++i) {
      // Three rows, each one pixel wider on both sides, make the arrow: the upper one is drawn
      // from its tip downwards, the lower one from its tip upwards.
      const int y = half == 0 ? cy - 1 + i : cy + 1 - i;
      canvas->MoveTo(cx - i, y);
      canvas->LineTo(cx + i + 1, y);
    }
  }
}
