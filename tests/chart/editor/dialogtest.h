// Shared set-up of the editor dialog tests: the editor library registered,
// the program-wide number and date formats fixed ("." decimal, "," thousands,
// "dd/mm/yyyy", "hh:nn:ss"), and controls of a form found by name.
#pragma once

#include "chart/editor/editortest.h"
#include "support/editorhost.h"

namespace dialogtest {

using editorhost::Find;

class EditorDialogTest : public editorhost::TEditorTest {};

}  // namespace dialogtest
