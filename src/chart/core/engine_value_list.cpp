// Value lists: the growable arrays of one coordinate of a series' points,
// with ordered insertion and lazily cached statistics.
#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/utilities.h"
#include "platform/dialogs.h"
#include "platform/ui/exchange/streaming.h"

ZV_CLASS_IMPL(TChartValueList, TPersistent)

void TChartValueList::DeclareProperties(TClassInfo& c) {
  using L = TChartValueList;
  c.Boolean<L>("DateTime", &L::DateTime, &L::SetDateTime, std::nullopt).WithStored([](TObject* o) {
    auto* l = static_cast<L*>(o);
    return l->DateTime() != l->DefaultDateTime();
  });
  c.String<L>("Name", &L::Name, &L::SetName);
  c.Enum<L>("Order", ChartListOrderEnumInfo(), &L::Order, &L::SetOrder);
  c.String<L>("ValueSource", &L::ValueSource, &L::SetValueSource);
}

TChartValueList::TChartValueList(TChartSeries* Owner, const std::string& Name) : FName(Name), FOwner(Owner) {
  if (FOwner) {
    FOwner->ValuesList()->Add(this);
    FOwner->StopDirectAdds();
  }
  ClearValues();
}

TChartValueList::~TChartValueList() { FreeValues(nullptr); }

namespace {

// The array length after a grow: by half, at least the grow step (a caller
// that set the step to the number of points to come gets exactly that). By
// the step alone every grow past the first two would copy the whole array:
// filling n points would move some n * n / (2 * step) values.
size_t GrownLength(size_t Length) {
  return Length + std::max(static_cast<size_t>(std::max(1, ValueListGrowStep)), Length / 2);
}

// Arrays from this size on get address space of their own, and so do arrays
// grown a step at a time from the smaller size on. Below, the allocator hands
// back memory already touched, faster to fill again than new pages.
constexpr size_t kMappedBytes = size_t{32} << 20;
constexpr size_t kGrownMappedBytes = size_t{1} << 20;

// Such an array holds far more address space than it uses and grows into it
// where it is: a growth copies and moves nothing, and each page is first
// touched where a value is written. (Pages moved to another address by the
// system can cost as much as fresh ones when next read, on some machines
// twenty times a plain read.) Address space alone costs no memory: its
// pages are made usable as the array grows into them.
constexpr size_t kReservedBytes = size_t{1} << 30;
constexpr size_t kReservedPerUsed = 4;
// The room is made usable in huge-page steps from a huge-page boundary, so
// that a long array is backed by huge pages where the system allows it:
// filling 10^7 points otherwise faults in 4 KB pages by the tens of thousands.
constexpr size_t kHugePage = size_t{2} << 20;

size_t HugeRounded(size_t Bytes) { return (Bytes + kHugePage - 1) & ~(kHugePage - 1); }

// Bytes of address space from a huge-page boundary on, none of it usable
// yet; nullptr when the system gives none.
double* ReserveSpace(size_t Bytes) {
  const size_t asked = Bytes + kHugePage;
  void* p = ::mmap(nullptr, asked, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  if (start + asked > aligned + Bytes)
    ::munmap(reinterpret_cast<void*>(aligned + Bytes), start + asked - aligned - Bytes);
  auto* block = reinterpret_cast<double*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(block, Bytes, MADV_HUGEPAGE);
#endif
  return block;
}

// The reserved bytes of Block from From to To made usable.
void MakeUsable(double* Block, size_t From, size_t To) {
  if (To > From && ::mprotect(reinterpret_cast<char*>(Block) + From, To - From, PROT_READ | PROT_WRITE) != 0)
    throw std::bad_alloc();
}

void Release(double* Data, size_t Reserved) {
  if (Reserved) ::munmap(Data, Reserved);
  else std::free(Data);
}

// Long arrays of series deleted from a chart that lives, kept for the
// chart's next series: a series deleted and made anew (a new series each
// round, a series whose type changed) then fills memory already touched
// instead of fresh pages, which on some machines cost more than the fill
// itself. Kept until the chart paints (a new series is filled before it is
// shown) or goes, and a few arrays only, of a bounded size: enough for the
// arrays of a series of 10^7 points. A series cleared and filled again
// needs none of this: its lists keep their own arrays.
// The lower size is well below the allocator's: an array left behind when
// a list moves on to a kept one is kept in turn, for the next series' early
// steps.
constexpr size_t kSpareFromBytes = size_t{32} << 10;
constexpr size_t kSpareMaxBytes = size_t{128} << 20;
constexpr size_t kSpareTotalBytes = size_t{256} << 20;
// A filled series leaves two arrays a list (the one it grew through and
// its last); a chart holds a few such series.
constexpr int kSpareBlocks = 16;
// A list takes a kept array at most this many times the room it asked for.
constexpr size_t kSpareMostPerNeed = 8;
// Storage whose room beyond its length is at least this (and more than the
// length) gives it back when trimmed.
constexpr size_t kTrimFromBytes = size_t{1} << 20;

struct TSpare {
  double* Data;
  size_t Room;
  size_t Reserved;
  const void* Keeper;
};

struct TSpares {
  std::mutex Lock;
  TSpare Items[kSpareBlocks];  // oldest first
  int Count = 0;
  size_t Bytes = 0;

  // Removes item I; the lock is held.
  void Drop(int I) {
    Bytes -= Items[I].Room * sizeof(double);
    std::copy(Items + I + 1, Items + Count, Items + I);
    --Count;
  }
  // Everything the keeper keeps goes back to the system.
  void GiveBack(const void* Keeper) {
    TSpare drop[kSpareBlocks];
    int dropped = 0;
    {
      std::lock_guard<std::mutex> hold(Lock);
      for (int i = Count - 1; i >= 0; --i)
        if (Items[i].Keeper == Keeper) {
          drop[dropped++] = Items[i];
          Drop(i);
        }
    }
    for (int i = 0; i < dropped; ++i) Release(drop[i].Data, drop[i].Reserved);
  }

  // The smallest array the keeper keeps with room for Need entries, and not
  // so much more than the Asked ones that a short list would sit on a long
  // one's memory.
  bool Take(size_t Need, size_t Asked, const void* Keeper, TSpare& Found) {
    if (!Keeper) return false;
    std::lock_guard<std::mutex> hold(Lock);
    int best = -1;
    for (int i = 0; i < Count; ++i)
      if (Items[i].Keeper == Keeper && Items[i].Room >= Need && Items[i].Room / kSpareMostPerNeed <= Asked &&
          (best < 0 || Items[i].Room < Items[best].Room))
        best = i;
    if (best < 0) return false;
    Found = Items[best];
    Drop(best);
    return true;
  }
  // Keeps the array for its keeper, giving back the oldest ones beyond the
  // bounds; without a keeper it goes back at once.
  void Keep(const TSpare& Spare) {
    const size_t bytes = Spare.Room * sizeof(double);
    if (!Spare.Keeper || bytes < kSpareFromBytes || bytes > kSpareMaxBytes) {
      Release(Spare.Data, Spare.Reserved);
      return;
    }
    TSpare drop[kSpareBlocks];
    int dropped = 0;
    {
      std::lock_guard<std::mutex> hold(Lock);
      while (Count > 0 && (Count == kSpareBlocks || Bytes + bytes > kSpareTotalBytes)) {
        drop[dropped++] = Items[0];
        Drop(0);
      }
      Items[Count++] = Spare;
      Bytes += bytes;
    }
    for (int i = 0; i < dropped; ++i) Release(drop[i].Data, drop[i].Reserved);
  }
};

// Never destroyed: lists freed during the program's end still find it.
TSpares& Spares() {
  static TSpares* spares = new TSpares;
  return *spares;
}

}  // namespace

size_t KeptValueBytes() {
  std::lock_guard<std::mutex> hold(Spares().Lock);
  return Spares().Bytes;
}

void GiveBackKeptValues(const TCustomAxisPanel* Chart) { Spares().GiveBack(Chart); }

namespace {

// Each array starts a different stretch past its block's start, so that the
// lists of one series, filled side by side, do not meet at the same place of
// their pages: a load from one would then wait on the store to the other.
constexpr size_t kShiftStep = 40, kShifts = 8, kMostShift = kShiftStep * (kShifts - 1);

size_t NextShift() {
  static std::atomic<unsigned> next{0};
  return (next.fetch_add(1, std::memory_order_relaxed) % kShifts) * kShiftStep;
}

}  // namespace

TChartValues::TChartValues() : FShift(NextShift()) {}

void TChartValues::Reserve(size_t Count, size_t Keep, bool Growing, const void* Keeper) {
  if (Count <= FRoom) return;
  Keep = std::min(Keep, FRoom);
  const size_t bytes = (Count + FShift) * sizeof(double);
  double* const base = FData ? FData - FShift : nullptr;
  TSpare spare;
  if (bytes >= kSpareFromBytes && Spares().Take(Count + FShift, Count, Keeper, spare)) {
    if (FData) {
      std::memcpy(spare.Data + FShift, FData, Keep * sizeof(double));
      Spares().Keep({base, FRoom + FShift, FReserved, Keeper});
    }
    FData = spare.Data + FShift;
    FRoom = FZeroFrom = spare.Room - FShift;
    FReserved = spare.Reserved;
    return;
  }
  if (FReserved >= bytes) {
    // Grown where it is: the pages past the room were never usable, so
    // they come zeroed.
    const size_t usable = std::min(HugeRounded(bytes), FReserved);
    MakeUsable(base, (FRoom + FShift) * sizeof(double), usable);
    FRoom = usable / sizeof(double) - FShift;
    return;
  }
  if (!FReserved && bytes < (Growing ? kGrownMappedBytes : kMappedBytes)) {
    // A block long enough to be kept has room for a list of any shift: the
    // lists of the next series made start elsewhere in theirs.
    const size_t entries = bytes >= kSpareFromBytes ? Count + kMostShift : Count + FShift;
    auto* p = static_cast<double*>(std::realloc(base, entries * sizeof(double)));
    if (!p) throw std::bad_alloc();
    FData = p + FShift;
    FRoom = FZeroFrom = entries - FShift;
    return;
  }
  // Address space of its own, well beyond the room (for the room alone
  // where the system gives no more), the values copied over once.
  const size_t usable = HugeRounded(bytes);
  size_t reserved = std::max(kReservedBytes, usable * kReservedPerUsed);
  double* p = ReserveSpace(reserved);
  if (!p) p = ReserveSpace(reserved = usable);
  if (!p) throw std::bad_alloc();
  try {
    MakeUsable(p, 0, usable);
  } catch (...) {
    Release(p, reserved);
    throw;
  }
  if (FData) {
    std::memcpy(p + FShift, FData, Keep * sizeof(double));
    Release(base, FReserved);
  }
  FData = p + FShift;
  FRoom = usable / sizeof(double) - FShift;
  FZeroFrom = Keep;
  FReserved = reserved;
}

void TChartValues::Stored(size_t Upto) { FZeroFrom = std::max(FZeroFrom, std::min(Upto, FRoom)); }

void TChartValues::Zero(size_t From, size_t To) const {
  To = std::min(To, FZeroFrom);
  if (From < To) std::memset(FData + From, 0, (To - From) * sizeof(double));
}

void TChartValues::Trim() {
  if (!FData || FRoom - FSize < kTrimFromBytes / sizeof(double) || FRoom - FSize <= FSize) return;
  if (FSize == 0) {
    Free(nullptr);
    return;
  }
  double* const base = FData - FShift;
  if (FReserved && (FSize + FShift) * sizeof(double) < kGrownMappedBytes) {
    // A length the allocator serves: the block goes back whole.
    auto* p = static_cast<double*>(std::malloc((FSize + FShift) * sizeof(double)));
    if (!p) return;
    std::memcpy(p + FShift, FData, FSize * sizeof(double));
    Release(base, FReserved);
    FData = p + FShift;
    FRoom = FZeroFrom = FSize;
    FReserved = 0;
    return;
  }
  if (FReserved) {
    // The pages past the length's go back; their address space stays for
    // the room to grow into again (zeroed, as never used).
    const size_t keep = HugeRounded((FSize + FShift) * sizeof(double));
    const size_t used = (FRoom + FShift) * sizeof(double);
    if (keep >= used) return;
    char* const from = reinterpret_cast<char*>(base) + keep;
    ::madvise(from, used - keep, MADV_DONTNEED);
    ::mprotect(from, used - keep, PROT_NONE);
    FRoom = keep / sizeof(double) - FShift;
  } else {
    auto* p = static_cast<double*>(std::realloc(base, (FSize + FShift) * sizeof(double)));
    if (!p) return;  // the larger block stays
    FData = p + FShift;
    FRoom = FSize;
  }
  FZeroFrom = std::min(FZeroFrom, FRoom);
}

void TChartValues::Free(const void* Keeper) {
  if (FData) Spares().Keep({FData - FShift, FRoom + FShift, FReserved, Keeper});
  FData = nullptr;
  FSize = FRoom = FZeroFrom = FReserved = 0;
}

namespace {

// One step of the statistics over the values in order: the first value at
// or below every other, the first at or above, and whether none is below
// the one before it (a NaN is neither, and ends the ascent).
struct TStats {
  double Lo = 0, Hi = 0;
  bool Ascending = true;

  void Start(double v) {
    Lo = Hi = v;
    Ascending = v == v;
  }
  void Step(double Before, double v) {
    Ascending &= v >= Before;
    if (!(v >= Lo)) Lo = v;
    else if (v > Hi) Hi = v;
  }
  void Steps(const double* v, size_t From, size_t To) {
    for (size_t i = From; i < To; ++i) Step(v[i - 1], v[i]);
  }
};

// The first of v[From..To) equal to Value (the sign of a zero extreme is
// that of its first occurrence).
double FirstEqual(const double* v, size_t From, size_t To, double Value) {
  for (size_t i = From; i < To; ++i)
    if (v[i] == Value) return v[i];
  return Value;
}

using TFour = double __attribute__((vector_size(32)));
using TFourMask = long long __attribute__((vector_size(32)));

// Steps over v[From..To) (From >= 1) four values at a time, when neither
// the statistics so far nor these values hold a NaN: then each step only
// lowers the low or raises the high, and the extremes of the whole range
// say where they end. False, with the statistics untouched, on a NaN.
[[gnu::target_clones("arch=x86-64-v3", "default")]] bool StepsWithoutNaN(const double* v, size_t From, size_t To,
                                                                         TStats& s) {
  if (!(s.Lo <= s.Hi)) return false;
  TFour lo = {s.Lo, s.Lo, s.Lo, s.Lo}, hi = {s.Hi, s.Hi, s.Hi, s.Hi};
  TFourMask rising = {-1, -1, -1, -1}, nan = {0, 0, 0, 0};
  size_t i = From;
  for (; i + 4 <= To; i += 4) {
    TFour x, before;
    std::memcpy(&x, v + i, sizeof x);
    std::memcpy(&before, v + i - 1, sizeof before);
    rising &= x >= before;
    nan |= x != x;
    lo = x < lo ? x : lo;
    hi = x > hi ? x : hi;
  }
  double low = s.Lo, high = s.Hi;
  bool ascending = s.Ascending;
  for (int k = 0; k < 4; ++k) {
    if (nan[k]) return false;
    ascending &= rising[k] != 0;
    low = std::min(low, lo[k]);
    high = std::max(high, hi[k]);
  }
  for (; i < To; ++i) {
    if (v[i] != v[i]) return false;
    ascending &= v[i] >= v[i - 1];
    low = std::min(low, v[i]);
    high = std::max(high, v[i]);
  }
  if (low < s.Lo) s.Lo = low == 0 ? FirstEqual(v, From, To, low) : low;
  if (high > s.Hi) s.Hi = high == 0 ? FirstEqual(v, From, To, high) : high;
  s.Ascending = ascending;
  return true;
}

// The statistics carried over v[From..To), v[0..From) taken in already.
void ContinueStats(const double* v, size_t From, size_t To, TStats& s) {
  if (From >= To) return;
  if (From == 0) s.Start(v[From++]);
  if (!StepsWithoutNaN(v, From, To, s)) s.Steps(v, From, To);
}

// The length of the leading run of Values[0..Count) with no value below
// (Ascending) or above the one before it; a NaN compares with neither, so
// it neither ends the run nor stops the value after it.
[[gnu::target_clones("arch=x86-64-v3", "default")]] size_t InOrderRun(const double* Values, size_t Count,
                                                                      bool Ascending) {
  size_t i = 1;
  for (; i + 4 <= Count; i += 4) {
    TFour x, before;
    std::memcpy(&x, Values + i, sizeof x);
    std::memcpy(&before, Values + i - 1, sizeof before);
    const TFourMask back = Ascending ? before > x : before < x;
    if ((back[0] | back[1] | back[2] | back[3]) != 0) break;
  }
  for (; i < Count; ++i)
    if (Ascending ? Values[i - 1] > Values[i] : Values[i - 1] < Values[i]) return i;
  return Count;
}

// Arrays from this size on are copied past the cache: their pages would
// only push out what the paint needs, and a store that bypasses the cache
// need not read the line first.
constexpr size_t kStreamedBytes = size_t{4} << 20;

void StreamCopy(double* Dst, const double* Src, size_t Count) {
#if defined(__SSE2__)
  size_t i = 0;
  if ((reinterpret_cast<uintptr_t>(Dst) & 15) != 0 && Count > 0) {
    Dst[0] = Src[0];
    i = 1;
  }
  for (; i + 2 <= Count; i += 2) _mm_stream_pd(Dst + i, _mm_loadu_pd(Src + i));
  for (; i < Count; ++i) Dst[i] = Src[i];
#else
  std::memcpy(Dst, Src, Count * sizeof(double));
#endif
}

// Streamed stores are seen by later loads and stores only after this.
void StreamFence() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// The array length the grow steps reach from Length to hold Need values.
size_t CapacityFor(size_t Length, size_t Need) {
  while (Length < Need) Length = GrownLength(Length);
  return Length;
}

}  // namespace

const void* TChartValueList::Keeper() const { return FOwner ? FOwner->ParentChart() : nullptr; }

void TChartValueList::PointsChanged() {
  if (FOwner) FOwner->StopDirectAdds();
}

void TChartValueList::Grow() {
  FValues.Resize(GrownLength(FValues.size()), HighWater(), true, Keeper());
  PointsChanged();
}

void TChartValueList::ReserveValues(int Extra) {
  if (Extra <= 0) return;
  FValues.Reserve(CapacityFor(FValues.size(), static_cast<size_t>(FCount) + static_cast<size_t>(Extra)), HighWater(),
                  false, Keeper());
  PointsChanged();
}

void TChartValueList::TrimValues() {
  FValues.Trim();
  PointsChanged();
}

void TChartValueList::SetOrder(TChartListOrder Value) {
  // No values past the statistics are in any order.
  if (Value != FOrder) FTailOrder = FStatsCount == FCount ? Value : loNone;
  FOrder = Value;
  PointsChanged();
}

unsigned long long TChartValueList::NewChangeStamp() {
  // One count for all lists: a list made where another was never takes its numbers.
  static std::atomic<unsigned long long> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TChartValueList::FreeValues(const void* Keeper) {
  ClearValues();
  FValues.Free(Keeper);
}

int TChartValueList::AddValue(double Value) {
  FTempValue = Value;
  return StoreInOrder(Value);
}

void TChartValueList::AppendValues(const double* Values, int Count) {
  if (Count > 0) CopyToEnd(Values, static_cast<size_t>(Count), false);
}

int TChartValueList::AppendRunInOrder(const double* Values, int Count) {
  if (Count <= 0) return 0;
  if (FOrder != loNone && FCount > 0) {
    const double last = LastValue();
    if (FOrder == loAscending ? last > Values[0] : last < Values[0]) return 0;
  }
  return static_cast<int>(CopyToEnd(Values, static_cast<size_t>(Count), FOrder != loNone));
}

size_t TChartValueList::CopyToEnd(const double* Values, size_t Count, bool InOrder) {
  const size_t count = static_cast<size_t>(FCount), need = count + Count, before = FValues.size();
  const size_t capacity = CapacityFor(before, need);
  // Room for all of them, which is what a run in order nearly always is.
  FValues.Resize(capacity, count, false, Keeper());
  double* v = FValues.data();
  // Each block is checked, taken into current statistics and copied while
  // it is in the cache: a long array is read from memory once.
  const bool stats = FStatsCount == FCount;
  TStats s{FMinValue, FMaxValue, FAscending};
  const bool ascending = FOrder == loAscending;
  const bool stream = Count * sizeof(double) >= kStreamedBytes;
  constexpr size_t kBlock = 2048;
  size_t done = 0;
  while (done < Count) {
    const size_t m = std::min(kBlock, Count - done);
    size_t run = m;
    if (InOrder)
      run = done == 0 ? InOrderRun(Values, m, ascending) : InOrderRun(Values + done - 1, m + 1, ascending) - 1;
    if (stats && run > 0) {
      // From the source, each value after the one stored before it.
      if (done > 0) {
        ContinueStats(Values + done - 1, 1, run + 1, s);
      } else if (count == 0) {
        ContinueStats(Values, 0, run, s);
      } else {
        s.Step(v[count - 1], Values[0]);
        ContinueStats(Values, 1, run, s);
      }
    }
    if (stream) StreamCopy(v + count + done, Values + done, run);
    else std::memcpy(v + count + done, Values + done, run * sizeof(double));
    done += run;
    if (run < m) break;
  }
  if (stream) StreamFence();
  const size_t filled = count + done;
  // The run ended early: the length is what appending the run alone gives.
  if (done < Count) FValues.Resize(CapacityFor(before, filled), filled, false, Keeper());
  // Past the new count the storage reads zero (made so when shown): the
  // entries stored before up to the old mark are to be zeroed then too.
  FValues.Stored(HighWater());
  FCount = FHighCount = static_cast<int>(filled);
  PointsChanged();
  if (stats) {
    KeepStats(s.Lo, s.Hi, s.Ascending);
  } else {
    // A run in order may hold NaNs, and plain appends keep no order.
    FTailOrder = loNone;
  }
  return done;
}

void TChartValueList::ClearValues() {
  FCount = FHighCount = 0;
  PointsChanged();
  // The memory stays for the next values: a series cleared and filled
  // again (the next pattern of a plot) neither grows step by step nor
  // faults in fresh pages. The chart's paint trims what is not refilled.
  FValues.Empty();
  ValuesChanged();
  // The statistics of no values.
  FMinValue = FMaxValue = FTotal = FTotalAbs = 0;
  FAscending = true;
  FStatsCount = 0;
  FTotalsStale = false;
  FTailOrder = FOrder;
}

void TChartValueList::InsertValue(TPointIndex Point, double Value) {
  const int Index = Point.Index();
  if (FCount >= static_cast<int>(FValues.size())) Grow();
  double* v = FValues.data();
  if (Index == FCount) {
    v[Index] = Value;
    CountAppended();
    FTailOrder = loNone;
    return;
  }
  for (int i = FCount; i > Index; --i) v[i] = v[i - 1];
  v[Index] = Value;
  CountAppended();
  ValuesChanged();
}

void TChartValueList::DeleteValue(TPointIndex Point) {
  const int Index = Point.Index();
  KeepHighWater();
  double* v = FValues.data();
  for (int i = Index; i < FCount - 1; ++i) v[i] = v[i + 1];
  --FCount;
  PointsChanged();
  ValuesChanged();
}

int TChartValueList::StoreInOrder(double Value) {
  const int n = FCount;
  const double v = Value;
  if (FOrder == loNone || n == 0 || (FOrder == loAscending && v >= FValues[static_cast<size_t>(n - 1)]) ||
      (FOrder == loDescending && v <= FValues[static_cast<size_t>(n - 1)])) {
    if (n >= static_cast<int>(FValues.size())) Grow();
    FValues[static_cast<size_t>(n)] = v;
    CountAppended();
    return n;
  }
  int a = n - 1;
  if (FOrder == loAscending) {
    while (a >= 0 && FValues[static_cast<size_t>(a)] > v) --a;
  } else {
    while (a >= 0 && FValues[static_cast<size_t>(a)] < v) --a;
  }
  const int pos = a + 1;
  if (pos == n) {
    // A NaN, or one last: nothing compares above it, so it goes to the end.
    if (n >= static_cast<int>(FValues.size())) Grow();
    FValues[static_cast<size_t>(n)] = v;
    CountAppended();
    FTailOrder = loNone;
    return n;
  }
  if (n >= static_cast<int>(FValues.size())) Grow();
  double* d = FValues.data();
  for (int i = n; i > pos; --i) d[i] = d[i - 1];
  d[pos] = v;
  CountAppended();
  ValuesChanged();
  return pos;
}

void TChartValueList::SetValue(TPointIndex Point, double Value) {
  FValues[Point.Offset()] = Value;
  ValuesChanged();
  if (FOwner) FOwner->NotifyDependentSeries(scModified, Point.Index());
}

int TChartValueList::IndexOfValue(double Value) const { return IndexOfValueInRange(0, FCount - 1, Value); }

int TChartValueList::IndexOfValueInRange(int First, int Last, double Value) const {
  for (int i = std::max(First, 0); i <= Last && i < FCount; ++i)
    if (FValues[static_cast<size_t>(i)] == Value) return i;
  return -1;
}

void TChartValueList::RecalcStats() {
  if (FStatsCount == FCount) return;
  const bool anew = FStatsCount < 0 || FStatsCount > FCount;
  TStats s = anew ? TStats{} : TStats{FMinValue, FMaxValue, FAscending};
  const double* v = FValues.data();
  size_t from = anew ? 0 : static_cast<size_t>(FStatsCount);
  const size_t count = static_cast<size_t>(FCount);
  // Values appended in the list's order (an X filled point by point) need
  // no pass: the ones so far bound the first of them, and the last one is
  // the new extreme on its side.
  if (!anew && FOrder != loNone && FTailOrder == FOrder) {
    if (from == 0) s.Start(v[from++]);
    const double before = v[from - 1], last = v[count - 1];
    if (s.Lo <= before && before <= s.Hi) {
      if (FOrder == loAscending) {
        if (last > s.Hi) s.Hi = last == 0 ? FirstEqual(v, from, count, last) : last;
      } else {
        if (last < s.Lo) s.Lo = last == 0 ? FirstEqual(v, from, count, last) : last;
        s.Ascending &= last >= before;
      }
      from = count;
    }
  }
  ContinueStats(v, from, count, s);
  KeepStats(s.Lo, s.Hi, s.Ascending);
}

void TChartValueList::KeepStats(double Lo, double Hi, bool Ascending) {
  FMinValue = Lo;
  FMaxValue = Hi;
  FAscending = Ascending;
  FStatsCount = FCount;
  FTotalsStale = true;
  FTailOrder = FOrder;
}

void TChartValueList::RecalcTotals() {
  RecalcStats();
  if (!FTotalsStale) return;
  double total = 0, totalAbs = 0;
  if (FCount > 0) {
    const double* v = FValues.data();
    total = v[0];
    totalAbs = std::fabs(v[0]);
    for (int i = 1; i < FCount; ++i) {
      total += v[i];
      totalAbs += std::fabs(v[i]);
    }
  }
  FTotal = total;
  FTotalAbs = totalAbs;
  FTotalsStale = false;
}

double TChartValueList::MaxValue() {
  RecalcStats();
  return FMaxValue;
}
double TChartValueList::MinValue() {
  RecalcStats();
  return FMinValue;
}
double TChartValueList::Total() {
  RecalcTotals();
  return FTotal;
}
double TChartValueList::TotalAbs() {
  RecalcTotals();
  return FTotalAbs;
}
double TChartValueList::ValueRange() {
  RecalcStats();
  return FMaxValue - FMinValue;
}

int TChartValueList::GetCount() const {
  if (FCount > static_cast<int>(FValues.size()))
    throw EAssertionFailed("ValueList Count (" + std::to_string(FCount) + ") greater than array length (" +
                           std::to_string(FValues.size()) + ").");
  return FCount;
}

void TChartValueList::SetCount(int Value) {
  if (Value < 0) throw EAssertionFailed("ValueList Count must be greater than zero.");
  // A count beyond the storage would expose entries that were never stored.
  if (Value > static_cast<int>(FValues.size()))
    throw EAssertionFailed("ValueList Count (" + std::to_string(Value) + ") greater than array length (" +
                           std::to_string(FValues.size()) + ").");
  const size_t high = HighWater();
  if (static_cast<size_t>(Value) > high) FValues.Zero(high, static_cast<size_t>(Value));
  FHighCount = std::max(static_cast<int>(high), Value);
  FCount = Value;
  PointsChanged();
  ValuesChanged();
}

void TChartValueList::DeleteRange(int First, int Number) {
  if (First < 0 || First + Number - 1 >= FCount)
    throw EAssertionFailed("Quantity of data to delete must be less than Count.");
  if (Number <= 0) return;
  KeepHighWater();
  double* v = FValues.data();
  for (int i = First + Number; i < FCount; ++i) v[i - Number] = v[i];
  FCount -= Number;
  PointsChanged();
  ValuesChanged();
}

void TChartValueList::Exchange(int A, int B) {
  std::swap(FValues[static_cast<size_t>(A)], FValues[static_cast<size_t>(B)]);
  ValuesChanged();
  if (FOwner) FOwner->NotifyDependentSeries(scModified, A);
}

int TChartValueList::CompareValues(int A, int B) const {
  const double a = FValues[static_cast<size_t>(A)], b = FValues[static_cast<size_t>(B)];
  int r = a < b ? -1 : (a > b ? 1 : 0);
  return FOrder == loDescending ? -r : r;
}

void TChartValueList::SortByOrder() {
  if (FOrder == loNone || !FOwner) return;
  SortWithCallbacks(
      0, FCount - 1, [this](int a, int b) { return CompareValues(a, b); },
      [this](int a, int b) { FOwner->ExchangePoints(TPointIndex::OfSeries(a), TPointIndex::OfSeries(b)); });
}

void TChartValueList::FillWithIndices() {
  for (int i = 0; i < FCount; ++i) FValues[static_cast<size_t>(i)] = i;
  ValuesChanged();
  if (FOwner) FOwner->NotifyDependentSeries(scModified, 0);
}

void TChartValueList::RotateValues() {
  if (FCount < 2) return;
  const double first = FValues[0];
  for (int i = 0; i < FCount - 1; ++i) FValues[static_cast<size_t>(i)] = FValues[static_cast<size_t>(i + 1)];
  FValues[static_cast<size_t>(FCount - 1)] = first;
  ValuesChanged();  // the same extremes, another order
}

void TChartValueList::SetDateTime(bool Value) {
  if (FOwner) FOwner->ChangeBool(FDateTime, Value);
  else FDateTime = Value;
}

void TChartValueList::SetValueSource(const std::string& Value) {
  if (FValueSource == Value) return;
  FValueSource = Value;
  if (FOwner) FOwner->RefreshFromSource();
}

void TChartValueList::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TChartValueList*>(Source)) {
    SetOrder(other->FOrder);
    FDateTime = other->FDateTime;
    FValueSource = other->FValueSource;
  }
}

void TChartValueList::ReadMultiplier(TReader* Reader) {
  const double m = static_cast<double>(Reader->ReadFloat());
  if (m != 1)
    MessageBox(
        "Error: Multiplier property is obsolete.\r"
        "Modify GrafDefs.inc (enable Multiplier) and recompile.",
        "", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void TChartValueList::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineProperty(
      "Multiplier", [this](TReader* r) { ReadMultiplier(r); }, nullptr, false);
}

// ---- The lists of a series -------------------------------------------------------

TChartValueLists::~TChartValueLists() { Clear(); }

int TChartValueLists::IndexOf(const TChartValueList* List) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == List) return static_cast<int>(i);
  return -1;
}

void TChartValueLists::Clear() {
  std::vector<TChartValueList*> items;
  items.swap(FItems);
  for (TChartValueList* l : items) delete l;
}
