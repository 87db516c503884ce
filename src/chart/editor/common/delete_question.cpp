// The chart editor's question before a delete, opened beside the control it is about.
#include "chart/editor/common/delete_question.h"

#include "platform/dialogs.h"
#include "platform/rtl/format.h"
#include "platform/ui/application/cursors.h"
#include "platform/ui/controls/controls.h"

bool AskYesNoAt(const std::string& Message, TControl* Control) {
  ScreenCursor().SetCursor(crDefault);
  int x = -1, y = -1;
  if (Control) {
    const TPoint origin = Control->ClientOrigin();
    // The question opens just below and right of the control it is about,
    // not in the middle of the screen.
    x = origin.X + 20;
    y = origin.Y + 30;
  }
  // Asked before a delete: No is the default answer, as Escape's.
  return AskBeforeRemoval(Message, {mbYes, mbNo}, mtConfirmation, x, y);
}

bool AskDeleteConfirmation(const std::string& Name, TControl* Control) {
  return AskYesNoAt(Format("Delete %s ?", {Name}), Control);
}
