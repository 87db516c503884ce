// The message beep: the desktop's event sound, or the terminal bell, or the hook a test sets.
#include "platform/ui/application/sound.h"

#include <utility>

#include "platform/dialogs.h"
#include "platform/ui/application/syssettings.h"

namespace {
TMessageBeepHook& BeepHook() {
  static TMessageBeepHook hook;
  return hook;
}
}  // namespace

TMessageBeepHook SetMessageBeepHook(TMessageBeepHook Hook) { return std::exchange(BeepHook(), std::move(Hook)); }

bool MessageBeep(unsigned Type) {
  if (BeepHook()) BeepHook()(Type);
  else if (SystemSoundAssigned("Beep")) PlaySystemSound("Beep");
  else TerminalBell();
  return true;
}
