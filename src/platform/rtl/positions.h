// A position held in a signed number (an item index of a control, a counter
// that runs to a count the class library gives as an int) used on a
// container, whose index is unsigned: the one conversion, with the range
// checked in a debug build.
#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <iterator>

// items[i] for a signed i, which must lie within the container.
template <class TContainer, std::signed_integral TPosition>
constexpr decltype(auto) At(TContainer&& items, TPosition i) {
  assert(i >= 0 && static_cast<std::size_t>(i) < std::size(items));
  return items[static_cast<std::size_t>(i)];
}
