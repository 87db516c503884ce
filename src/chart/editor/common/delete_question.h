// The chart editor's one question before it deletes something (a series, a
// tool, a group, a point of the data grid): Yes deletes, No keeps.
#pragma once

#include <string>

class TControl;

// A confirmation box with Yes and No (the screen cursor set back to the
// default first), 20 pixels right of and 30 below the control's client
// origin when a control is given; true for Yes. It is asked before a delete:
// No is its default button (AskBeforeRemoval).
bool AskYesNoAt(const std::string& Message, TControl* Control);
// "Delete <name> ?"
bool AskDeleteConfirmation(const std::string& Name, TControl* Control);
