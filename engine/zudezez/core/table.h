// Storage of the engine's largest table, a histogram's derivative columns,
// taken once a run and held through it.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace zv_table {

// Tables from this size on start on a huge-page boundary, their room
// rounded up to whole huge pages (at most 2 MiB more) and marked for them
// where the system has them: a run's first derivative pass then takes its
// table in a fault or two instead of one for every 4 KiB page, which on some
// machines costs more than the pass itself. The memory still comes from the
// allocator, so a later run takes the same, already touched, once it is free.
constexpr std::size_t HugeFromBytes = std::size_t{256} << 10;

// Room for `bytes`; throws std::bad_alloc.
void* Allocate(std::size_t bytes);
// Frees what Allocate gave for the same bytes.
void Free(void* p, std::size_t bytes) noexcept;

}  // namespace zv_table

// The allocator of TTable: takes its room through zv_table.
template <class T>
struct TTableAllocator {
  // Stateless: any two compare equal and one frees what another took.
  using value_type = T;
  TTableAllocator() = default;
  // Rebinding copies nothing.
  template <class U>
  TTableAllocator(const TTableAllocator<U>&) noexcept {}
  // Room for n values from zv_table::Allocate (huge pages for a large table); throws std::bad_alloc.
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(zv_table::Allocate(n * sizeof(T)));
  }
  // Gives back p, which allocate(n) returned.
  void deallocate(T* p, std::size_t n) noexcept { zv_table::Free(p, n * sizeof(T)); }
  // Always equal (stateless).
  template <class U>
  bool operator==(const TTableAllocator<U>&) const noexcept {
    return true;
  }
};

using TTable = std::vector<double, TTableAllocator<double>>;
