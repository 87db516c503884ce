// The spin edit: an integer between limits stepped by keys and buttons, painted with its own buttons.
#include "platform/ui/controls/spinedit.h"

#include <algorithm>
#include <climits>

#include "platform/rtl/typednumber.h"
#include "platform/ui/application/sound.h"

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
  v = Clamped(v);
  const std::string text = std::to_string(v);
  if (v == FValue && text == FText) return;
  FValue = v;
  SetText(text);
  Invalidate();
  if (OnChange) OnChange(this);
}

void TSpinEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_UP || Key == VK_DOWN) {
    SettleTyped();
    FTyped.clear();
    if (Key == VK_UP) StepUp();
    else StepDown();
    Key = 0;
  } else if (Key == VK_RETURN) {
    SettleTyped();
  }
  TCustomControl::KeyDown(Key, Shift);
}

void TSpinEdit::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (!FEditorEnabled || Key == 0) return;
  const bool limited = FMinValue != 0 || FMaxValue != 0;
  const int low = limited ? FMinValue : INT_MIN, high = limited ? std::max(FMinValue, FMaxValue) : INT_MAX;
  std::string typed = FTyped;
  if (Key >= '0' && Key <= '9') {
    typed += Key;
  } else if (Key == '-' && typed.empty() && low < 0) {
    typed = "-";
  } else if (Key == '\b') {
    if (!typed.empty()) typed.pop_back();
  } else {
    if (static_cast<unsigned char>(Key) >= 32) MessageBeep(0);
    return;
  }
  if (typed.empty() || typed == "-") {
    FTyped = typed;
    SetText(typed);
    Invalidate();
    return;
  }
  const TTypedNumber read = ReadTypedNumber(typed, TNumberRule::Integer());
  const int v = read.Ok ? static_cast<int>(read.Value) : 0;
  // Past the range's far end no further digit comes back into it.
  const bool beyond = !read.Ok || (v >= 0 ? v > high : v < low);
  if (beyond) {
    MessageBeep(0);
    return;
  }
  FTyped = typed;
  if (v >= low && v <= high) {
    SetValue(v);
  } else {
    // On its way into the range (1 of 10 with MinValue 2): shown, not yet taken.
    SetText(typed);
    Invalidate();
  }
}

void TSpinEdit::SettleTyped() {
  if (Text() == std::to_string(FValue)) return;
  const TTypedNumber read = ReadTypedNumber(Text(), TNumberRule::Integer());
  if (!read.Ok || read.Value != FValue) MessageBeep(0);
  FTyped.clear();
  SetText(std::to_string(FValue));
  Invalidate();
}

void TSpinEdit::CMEnter(TMessage& M) {
  FTyped.clear();
  TCustomControl::CMEnter(M);
}

void TSpinEdit::CMExit(TMessage& M) {
  SettleTyped();
  TCustomControl::CMExit(M);
}

void TSpinEdit::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || X < FWidth - kButtonWidth) return;
  SettleTyped();
  FTyped.clear();
  if (Y < FHeight / 2) StepUp();
  else StepDown();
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
      const int y = half == 0 ? cy - 1 + i : cy + 1 - i;
      canvas->MoveTo(cx - i, y);
      canvas->LineTo(cx + i + 1, y);
    }
  }
}
