// Numbers as a user of the test's desktop types and reads them.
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

// A number as a box or a cell of the program shows it to the user of the
// test's desktop, given as the program writes it ("0.50000"): each '.' of
// the text the desktop's decimal separator.
inline std::string Shown(std::string text) {
  for (char& c : text)
    if (c == '.') c = DesktopDecimalSeparator();
  return text;
}

// The desktop's decimal separator fixed for a scope (a window's picture,
// drawn the same on every desktop); after it the locale's again.
class TFixedDesktopSeparator {
public:
  explicit TFixedDesktopSeparator(char Separator) { SetDesktopDecimalSeparator(Separator); }
  ~TFixedDesktopSeparator() { SetDesktopDecimalSeparator(0); }
  TFixedDesktopSeparator(const TFixedDesktopSeparator&) = delete;
  TFixedDesktopSeparator& operator=(const TFixedDesktopSeparator&) = delete;
};

}  // namespace typedtext
