// The last include of a unit of the macro language's host functions. A
// script reads what a run gave only from a run of the model open now: after
// OPENRIETVELD, File > New or Close the engine binding still holds the run of
// the model before. Past this header the binding's own name does not
// compile, so the unit reaches it only through RunOfOpenModel and
// BindingToSetUp (app/state/programstate.h). A unit that includes it is
// built on its own (cmake/unity-solo.txt), as the name stays refused to the
// end of its translation unit.
#pragma once

#pragma GCC poison Refinement
