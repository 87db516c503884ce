// While one lives, whatever a delete asks about is let go: Yes to the
// program's "Are you sure you want to delete ...?" (or "... replace ...?" of
// a paste over a row) and to the chart editor's "Delete ... ?", each a
// question before a removal (AskBeforeRemoval); every other dialog goes to
// the handler before it, so that a refusal while a run is open is seen where
// it was.
#pragma once

#include <string>

#include "platform/dialogs.h"

class TDeletesLetGo {
public:
  TDeletesLetGo() {
    FPrevious = SetDialogHandler([this](const TDialogRequest& r) {
      const bool asked =
          r.Text.rfind("Are you sure you want to delete ", 0) == 0 ||
          r.Text.rfind("Are you sure you want to replace ", 0) == 0 ||
          (r.Text.rfind("Delete ", 0) == 0 && r.Text.size() >= 2 && r.Text.compare(r.Text.size() - 2, 2, " ?") == 0);
      if (asked && r.KeepsByDefault) return TDialogAnswer{mrYes, "", true};
      return FPrevious ? FPrevious(r) : TDialogAnswer{r.DefaultResult, r.Default, false};
    });
  }
  ~TDeletesLetGo() { SetDialogHandler(FPrevious); }
  TDeletesLetGo(const TDeletesLetGo&) = delete;
  TDeletesLetGo& operator=(const TDeletesLetGo&) = delete;

private:
  TDialogHandler FPrevious;
};
