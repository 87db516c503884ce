// Numbers as a user of the test's desktop types them.
#pragma once

#include <string>

#include "platform/rtl/typednumber.h"

namespace typedtext {

// Each ',' of the text becomes the desktop's decimal separator ("0,5" is
// "0.5" where the separator is the point).
inline std::string Typed(std::string text) {
  for (char& c : text)
    if (c == ',') c = DesktopDecimalSeparator();
  return text;
}

}  // namespace typedtext
