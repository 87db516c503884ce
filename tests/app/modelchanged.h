// Tests set whether the model counts as changed, standing in for an edit
// (true) or a read from its file (false) without a window; the program itself
// cannot: the flag tells it from the model.
#pragma once

#include "app/state/programstate.h"

struct TModelChangedForTests {
  TModelChangedForTests& operator=(bool changed) {
    ModelChanged = changed;
    return *this;
  }
};
inline TModelChangedForTests ModelChangedForTests;
