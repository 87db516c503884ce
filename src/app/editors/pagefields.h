// What the model editor pages share: leaving a page with edits and the
// shortest text of a single. (Their typed numbers are read with
// platform/ui/controls/typednumbers.h.)
#pragma once

#include <functional>
#include <string>

// "Keep Changes?" (Yes, No or Cancel), asked about a page's edits.
int AskKeepChanges();

// Leaving an editor page (another tab, or closing the window) while it has
// edits: without Ask (a tab change with the AcceptChanges option on) the
// page is saved at once; otherwise "Keep Changes?" is asked. Yes saves, No
// drops the edits through Discard, Cancel stays. True when the page may be
// left (false also when Save refuses a value).
bool LeaveEditedPage(bool Dirty, bool Ask, const std::function<bool()>& Save, const std::function<void()>& Discard);

// The shortest text that reads back as the same single.
std::string ShortestFloat(float Value);
