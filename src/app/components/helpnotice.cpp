#include "app/components/helpnotice.h"

#include "platform/dialogs.h"
#include "platform/ui/controls/controls.h"

void ShowNoHelp(const TControl* Window) {
  ShowMessage("No help is installed for the " + Window->Caption() + " window.");
}
