// The one question asked before work the user has not saved could be lost.
#pragma once

#include <string>

// Asks the question (a model, a window's page or a text would go): Yes keeps
// or saves the work, No lets it go, and Cancel, which Escape and the close
// box answer, stops what was about to lose it. Gives mrYes, mrNo or
// mrCancel (whatever else the box answers counts as Cancel).
int AskBeforeLoss(const std::string& question);

// The same question before a command takes something out of the model (a
// phase with its atoms, a histogram) or off a page whose OK then takes it
// out (OnPage): "Keep <What>?", whose No alone deletes. True only for No;
// Yes and Cancel keep it. Plural words the question for several things
// ("them"). The windows' commands ask it through TDeleteCommand
// (deletecommands.h).
bool AskBeforeDelete(const std::string& What, bool Plural = false, bool OnPage = false);
