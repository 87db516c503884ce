// Asking whether to keep a page's unsaved changes, and the small services the editor pages share.
#include "app/editors/pagefields.h"

#include <cmath>

#include "app/common/savequestion.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/typednumber.h"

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
