// The storage of the derivative columns: tables from the huge-page size on
// start on a 2 MiB boundary, every size holds what is written to it, and
// grows, copies and frees keep the values (a wrong start or end address
// shows here, or as a fault under the sanitizer build).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/table.h"

TEST(Table, EverySizeHoldsItsValuesAndLargeOnesStartOnAHugePage) {
  constexpr std::size_t huge = zv_table::HugeFromBytes / sizeof(double);
  const struct {
    std::size_t n;
    bool aligned;
  } cases[] = {
      {1, false},
      {huge - 1, false},
      {huge, true},
      {(std::size_t{2} << 20) / sizeof(double), true},      // exactly one huge page
      {(std::size_t{2} << 20) / sizeof(double) + 1, true},  // one value into the next
      {(std::size_t{5} << 20) / sizeof(double) + 3, true},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.n) + " values";
    // The room alone, and a table's.
    TTableAllocator<double> allocator;
    double* room = allocator.allocate(c.n);
    TTable t(c.n, 0.0);
    for (const double* at : {room, t.data()}) {
      const auto start = reinterpret_cast<std::uintptr_t>(at);
      EXPECT_EQ(start % alignof(double), 0u) << what;
      if (c.aligned) {
        EXPECT_EQ(start % (std::uintptr_t{2} << 20), 0u) << what;
      }
    }
    room[0] = room[c.n - 1] = 1;
    allocator.deallocate(room, c.n);
    for (std::size_t i = 0; i < c.n; ++i) t[i] = static_cast<double>(i) + 0.5;
    const TTable copy = t;
    EXPECT_EQ(copy, t) << what;
    // Grown past its room: the values move along.
    t.resize(c.n * 2 + 1, -1.0);
    bool kept = true;
    for (std::size_t i = 0; i < c.n; ++i) kept = kept && t[i] == static_cast<double>(i) + 0.5;
    EXPECT_TRUE(kept) << what;
    EXPECT_EQ(t.back(), -1.0) << what;
  }
}
