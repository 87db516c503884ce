// The answer of a window's Help button: no help file is installed with the
// program, so every window says so in the same words.
#pragma once

class TControl;

// "No help is installed for the <caption> window."
void ShowNoHelp(const TControl* Window);
