// Collects the messages the model's code would show, for the engine to turn
// into its error numbers: nothing inside the engine ever waits for a person.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogscope.h"

class TMessageTrap {
public:
  std::vector<std::string> Messages;

private:
  // After Messages: made after the list it fills, ended before it.
  TDialogScope FScope{[this](const TDialogRequest& r) {
    Messages.push_back(r.Text);
    return DefaultAnswer(r);
  }};
};
