// The question before work can be lost: always with Cancel, never taken for a No.
#include "app/common/savequestion.h"

#include "platform/dialogs.h"

int AskBeforeLoss(const std::string& question) {
  const int answer = MessageDlg(question, mtConfirmation, {mbYes, mbNo, mbCancel});
  return answer == mrYes || answer == mrNo ? answer : mrCancel;
}
