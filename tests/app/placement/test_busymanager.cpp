// The waits of the tests that drive the X server hold on a busy machine:
// while the window manager gets no core (stopped for a while, as a starved
// process is), each kind of wait the tests use waits on for what it needs
// and sees it once the manager answers, instead of giving up after the time
// the thing takes on an idle machine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs.h"
#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"

namespace {

// Longer than any wait of the tests gave a window manager before.
constexpr unsigned kBusyMs = 6500;

// The window manager stopped, and let go on after a while by a thread of the
// test's own (or when the row ends). A manager stopped in the middle of a
// server grab of its own holds every client's requests until it goes on, the
// program's event loop among them, so what lets it go on must not wait for
// that loop.
class TBusyManager {
public:
  TBusyManager() {
    const char* pid = std::getenv("ZELVORA_WINDOW_MANAGER_PID");
    FPid = pid ? std::atoi(pid) : 0;
    if (FPid > 0) ::kill(FPid, SIGSTOP);
    FWake = std::thread([this] {
      std::unique_lock<std::mutex> lock(FLock);
      FEnd.wait_for(lock, std::chrono::milliseconds(kBusyMs), [this] { return FRowOver; });
      if (FPid > 0) ::kill(FPid, SIGCONT);
      FOver = true;
    });
  }
  ~TBusyManager() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FRowOver = true;
    }
    FEnd.notify_all();
    FWake.join();
  }
  TBusyManager(const TBusyManager&) = delete;
  TBusyManager& operator=(const TBusyManager&) = delete;
  bool Known() const { return FPid > 0; }
  bool Over() const { return FOver; }

private:
  int FPid = 0;
  std::atomic<bool> FOver{false};
  std::mutex FLock;
  std::condition_variable FEnd;
  bool FRowOver = false;
  std::thread FWake;
};

// Two windows of a test: one shown and active beneath, one to show.
struct TWindows {
  TWindows() : Beneath(nullptr), Other(nullptr) {
    Beneath.SetBounds(60, 60, 400, 300);
    Beneath.SetCaption("Beneath");
    Other.SetBounds(300, 200, 400, 300);
    Other.SetCaption("Other");
    Other.SetKeyPreview(true);
    Other.OnKeyUp = [this](TObject*, uint16_t&, TShiftState) { ++OtherKeys; };
  }
  TForm Beneath, Other;
  int OtherKeys = 0;
};

struct TWaitRow {
  const char* What;
  // Made ready while the manager answers at once.
  std::function<void(TWindows&)> Before;
  // Done while it is busy: what the wait saw.
  std::function<::testing::AssertionResult(TWindows&)> Wait;
};

void Shown(TForm& f) {
  f.Show();
  ASSERT_TRUE(windowmanager::WaitUntilSettled(&f));
}

std::vector<TWaitRow> WaitRows() {
  return {
      {"a window shown settles", [](TWindows&) {},
       [](TWindows& w) {
         w.Other.Show();
         return windowmanager::WaitUntilSettled(&w.Other);
       }},
      {"a window hidden is let go", [](TWindows& w) { Shown(w.Other); },
       [](TWindows& w) {
         w.Other.Hide();
         return windowmanager::WaitUntilUnmapped(&w.Other);
       }},
      // A window of a least size of its own: the manager can make it smaller.
      {"a size asked for is given",
       [](TWindows& w) {
         w.Beneath.SetMinWidth(200);
         w.Beneath.SetMinHeight(150);
       },
       [](TWindows& w) { return windowmanager::AskSize(&w.Beneath, 10, 10); }},
      {"a window activated gets the keys",
       [](TWindows& w) {
         Shown(w.Other);
         ASSERT_TRUE(guitest::ActivateWindow(&w.Beneath));
       },
       [](TWindows& w) { return guitest::ActivateWindow(&w.Other); }},
      {"a person's steps wait for the screen", [](TWindows&) {},
       [](TWindows& w) {
         w.Other.Show();
         return windowmanager::RunSteps(
             {{"the window shown with the keys", [&] { return windowmanager::TakesKeys(&w.Other); },
               [] { windowmanager::FakeKeyStroke(0xff1b); }},
              {"the key struck there", [&] { return w.OtherKeys > 0; }, {}}},
             [] { return true; });
       }},
      {"a question is answered by a key held down", [](TWindows&) {},
       [](TWindows&) {
         int answer = -1;
         const bool answered = guitest::AnswerQuestion(
             [&] {
               answer = MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel});
             },
             guitest::akEscape, guitest::awHeldKey);
         if (answered && answer == mrCancel) return ::testing::AssertionSuccess();
         return ::testing::AssertionFailure() << "answer " << answer << "; " << guitest::LastAnswerFault();
       }},
  };
}

// One test a row, so that the parts of the test program share them.
constexpr int kWaitRows = 6;

class BusyWindowManager : public ::testing::TestWithParam<int> {};

TEST_P(BusyWindowManager, EveryWaitSeesWhatItWaitsForOnceTheManagerAnswers) {
  if (!windowmanager::Running())
    GTEST_SKIP() << "no window manager on this display: run through tests/scripts/with_window_manager.py";
  const std::vector<TWaitRow> rows = WaitRows();
  ASSERT_EQ(rows.size(), size_t{kWaitRows}) << "every row has its test";
  const TWaitRow& row = rows[GetParam()];
  SCOPED_TRACE(row.What);
  TWindows w;
  Shown(w.Beneath);
  ASSERT_TRUE(guitest::ActivateWindow(&w.Beneath));
  row.Before(w);
  ASSERT_FALSE(HasFatalFailure());
  TBusyManager busy;
  ASSERT_TRUE(busy.Known()) << "the launcher names the window manager's process";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(row.Wait(w));
  // Else the row tried nothing: what it waited for came without the manager.
  EXPECT_TRUE(busy.Over())
      << "done "
      << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
      << " ms after the manager was stopped, before it went on";
}

INSTANTIATE_TEST_SUITE_P(EveryWait, BusyWindowManager, ::testing::Range(0, kWaitRows));

}  // namespace
