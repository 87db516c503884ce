// What every unit of the macro language's host functions is compiled under
// (zv_macrohost, the one target given their interface: src/app/CMakeLists.txt).
// A script reads what a run gave only from a run of the model open now: after
// OPENRIETVELD, File > New or Close the engine binding still holds the run of
// the model before. Past this header the binding's own name does not
// compile, so the unit reaches it only through RunOfOpenModel and
// BindingToSetUp.
#pragma once

#include "app/state/programstate.h"

#pragma GCC poison Refinement
