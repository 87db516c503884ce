// The clock of every wait of a test for something to happen (a window
// manager's answer, a server seeing a transfer give up, a read that must not
// block): on a busy machine every process waits for a core, and what takes a
// moment on an idle one takes many seconds. So a wait is for the thing it
// names, and this clock bounds a hang alone, never the time that thing
// usually takes; a wait polled from inside another loop keeps one and
// restarts it as it makes progress.
#pragma once

#include <chrono>
#include <string>
#include <utility>

class THangClock {
public:
  explicit THangClock(std::string What) : FWhat(std::move(What)), FStart(std::chrono::steady_clock::now()) {}
  // Waits afresh, now for What.
  void Restart(std::string What) {
    FWhat = std::move(What);
    FStart = std::chrono::steady_clock::now();
  }
  bool Hung() const { return std::chrono::steady_clock::now() - FStart >= kHang; }
  const std::string& What() const { return FWhat; }
  // What a wait that hung says: what it waited for and how long.
  std::string Fault() const {
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - FStart);
    return "waited " + std::to_string(waited.count()) + " s for " + FWhat +
           " (a hang's bound: " + std::to_string(kHang.count()) + " s)";
  }

private:
  // Far beyond what anything waited for takes on a loaded machine.
  static constexpr std::chrono::seconds kHang{60};
  std::string FWhat;
  std::chrono::steady_clock::time_point FStart;
};
