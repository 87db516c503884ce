// The warrant the tests give the model's removals when they set a model up
// or try a removal itself: no user is there to ask.
#pragma once

#include "model/removal.h"

struct TTestRemoval {
  // For the one removal call it is given to.
  static TRemovalConsent Consent() { return TRemovalConsent::ForTests(); }
};
