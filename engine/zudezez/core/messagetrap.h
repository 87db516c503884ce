// Collects the messages the model's code would show, for the engine to turn
// into its error numbers: nothing inside the engine ever waits for a person.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogscope.h"

// While one lives, every message or question of the model's code is
// answered with its default and its text collected here.
class TMessageTrap {
public:
  // The texts shown while it lived, in their order.
  std::vector<std::string> Messages;

private:
  // After Messages: made after the list it fills, ended before it.
  TDialogScope FScope{[this](const TDialogRequest& r) {
    Messages.push_back(r.Text);
    return DefaultAnswer(r);
  }};
};
