// A scope of dialogs: code that must not show what it runs into (a file read
// a second time, the engine collecting the model's messages) answers the
// dialogs itself for a while, and the handler before it comes back however
// the scope ends.
#pragma once

#include <utility>

#include "platform/dialogs.h"

// The answer of a dialog closed without a choice: its default result.
inline TDialogAnswer DefaultAnswer(const TDialogRequest& request) {
  TDialogAnswer answer;
  answer.Result = request.DefaultResult;
  return answer;
}

// Answers every dialog with its own handler while it lives and puts the
// previous handler back when it ends, by a return or an exception alike.
// Scopes nest.
class TDialogScope {
public:
  // Every dialog gets its default answer: nobody is asked, nothing is shown.
  TDialogScope() : TDialogScope(DefaultAnswer) {}
  explicit TDialogScope(TDialogHandler handler) : FPrevious(SetDialogHandler(std::move(handler))) {}
  ~TDialogScope() { SetDialogHandler(std::move(FPrevious)); }
  TDialogScope(const TDialogScope&) = delete;
  TDialogScope& operator=(const TDialogScope&) = delete;

private:
  TDialogHandler FPrevious;
};
