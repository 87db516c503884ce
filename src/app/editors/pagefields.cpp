// Asking whether to keep a page's unsaved changes, and the small services the editor pages share.
#include "app/editors/pagefields.h"

#include <cmath>

#include "app/common/mainlink.h"
#include "app/common/savequestion.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/clipboard.h"

int AskKeepChanges() { return AskBeforeLoss("Keep Changes?"); }

bool LeaveEditedPage(bool Dirty, bool Ask, const std::function<bool()>& Save, const std::function<void()>& Discard) {
  if (!Dirty) return true;
  if (!Ask) return Save();
  switch (AskKeepChanges()) {
    case mrYes: return Save();
    case mrNo: Discard(); return true;
    default: return false;
  }
}

void EditClipboardKey(TWinControl* Active, uint16_t Key) {
  if (Key != 'C' && Key != 'V' && Key != 'X') {
    // Another key between a press and its release: a key left and never
    // released here is nobody's now. The modifiers let go are no key of their own.
    if (Key != VK_CONTROL && Key != VK_SHIFT && Key != VK_MENU) TakeLeftClipboardKey(nullptr, 0);
    return;
  }
  // Whether Ctrl is still down does not matter: the press had it, or the main
  // window's command would have left the box nothing to take.
  // A spin edit takes its paste as typed text, and copies its text.
  if (auto* spin = dynamic_cast<TSpinEdit*>(Active)) {
    if (!TakeLeftClipboardKey(spin, Key)) return;
    if (Key == 'V') spin->PasteFromClipboard();
    else if (Key == 'C') Clipboard()->SetAsText(spin->Text());
    return;
  }
  auto* edit = dynamic_cast<TEdit*>(Active);
  if (!edit) return;
  // A key the box took itself (no main window took it first) is served.
  if (!TakeLeftClipboardKey(edit, Key)) return;
  if (Key == 'C' || Key == 'X') {
    if (!edit->SelText().empty()) Clipboard()->SetAsText(edit->SelText());
    if (Key == 'X' && !edit->ReadOnly()) edit->SetSelText("");
  } else if (Key == 'V' && !edit->ReadOnly()) {
    edit->SetSelText(Clipboard()->AsText());
  }
}

std::string ShortestFloat(float Value) {
  // General format switches to an exponent early ("2.5E3" at 2 digits), so
  // the shortest of all the texts that read back wins.
  std::string best = FloatToStrF(Value, ffGeneral, 9, 0);
  for (int precision = 1; precision < 9; ++precision) {
    const std::string text = FloatToStrF(Value, ffGeneral, precision, 0);
    const TTypedNumber back = ReadTypedNumber(text, {}, TNumberText::Shown);
    if (text.size() < best.size() && back.Ok && back.Value == Value) best = text;
  }
  return best;
}
