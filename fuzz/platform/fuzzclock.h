// The clocks of the mutation drivers. Every time limit a driver faults on
// is processor time (TProcessorTimer); wall time (TRunClock) only says how
// long a run goes on. The fuzz_clocks check keeps other clocks out of fuzz/.
#pragma once

#include <chrono>
#include <ctime>

namespace fuzzdriver {

// Seconds of processor time the process has used. Every limit a driver
// faults on is measured in it: a driver waiting for its turn on a loaded
// machine spends wall time, not processor time, and is not to blame.
inline double ProcessorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A stopwatch of processor time, for the limits a driver faults on.
class TProcessorTimer {
public:
  double Seconds() const { return ProcessorSeconds() - FStart; }

private:
  double FStart = ProcessorSeconds();
};

// A stopwatch of wall time, only for how long a run goes on (--seconds),
// never for a limit that faults.
class TRunClock {
public:
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count(); }

private:
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

}  // namespace fuzzdriver
