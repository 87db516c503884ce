// Storage of the engine's large tables (see table.h).
#include "core/table.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace zv_table {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// Before a table's start: the address the allocator gave.
constexpr std::size_t Header = sizeof(void*);

std::size_t Rounded(std::size_t bytes) { return (bytes + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes < HugeFromBytes) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  // One block with the boundary inside (not an aligned allocation, whose
  // cut-off ends the allocator would hand out apart): freed whole, the
  // next run's table of this size takes it whole again.
  const std::size_t room = Rounded(bytes), asked = room + HugePage + Header;
  if (room < bytes || asked < room) throw std::bad_alloc();
  void* p = std::malloc(asked);
  if (p == nullptr) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + Header + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
  reinterpret_cast<void**>(aligned)[-1] = p;
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), room, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void Free(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  std::free(bytes < HugeFromBytes ? p : static_cast<void**>(p)[-1]);
}

}  // namespace zv_table
