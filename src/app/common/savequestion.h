// The one question asked before work the user has not saved could be lost.
#pragma once

#include <string>

// Asks the question (a model, a window's page or a text would go): Yes keeps
// or saves the work, No lets it go, and Cancel, which Escape and the close
// box answer, stops what was about to lose it. Gives mrYes, mrNo or
// mrCancel (whatever else the box answers counts as Cancel).
int AskBeforeLoss(const std::string& question);
