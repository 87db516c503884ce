// The one message every window's Help button shows, since no help file comes with the program.
#include "app/components/helpnotice.h"

#include "platform/dialogs.h"
#include "platform/ui/controls/controls.h"

void ShowNoHelp(const TControl* Window) {
  ShowMessage("No help is installed for the " + Window->Caption() + " window.");
}
