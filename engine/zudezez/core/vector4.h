// Four doubles at once (the compiler's vector extension; without wide
// registers it works in pairs), loaded and stored without alignment.
#pragma once

#include <cstring>

// Four doubles in one vector value.
using TV4 = double __attribute__((vector_size(32)));

// Loads four doubles from p, no alignment needed.
[[gnu::always_inline]] inline TV4 Load4(const double* p) {
  TV4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Stores four doubles at p, no alignment needed.
[[gnu::always_inline]] inline void Store4(double* p, TV4 v) { std::memcpy(p, &v, sizeof v); }
// The four lanes summed, pairwise in a fixed order (the same figure every time).
[[gnu::always_inline]] inline double Sum4(TV4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }
