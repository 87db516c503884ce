// The window manager's close requests after a held close chord: the chord
// closed the window it was pressed over, and what comes next is the user's
// own: a click on another window's close box, however soon, the chord
// struck afresh over it, a taskbar's or a script's close. Driven through
// the X server under a window manager (the held-key runs, one a manager),
// whose own close box, menus and bindings make the requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"

using namespace guitest;

namespace {

TEST(CloseRequests, WhatComesRightAfterAHeldChordClosesTheWindowItIsGivenOver) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  EnsureGui();
  const struct {
    const char* What;
    std::function<void(TCustomForm* Next)> Give;
  } rows[] = {
      {"a click on its close box as soon as the chord is let go",
       [](TCustomForm* next) { windowmanager::FakeClick(windowmanager::CloseBoxOf(next)); }},
      {"the chord struck afresh over it",
       [](TCustomForm* next) {
         const THeldChord again = HoldCloseChord([] {}, [next] { return next; }, 0);
         EXPECT_TRUE(again.Held) << again.Fault;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    TForm next(nullptr), held(nullptr);
    next.SetBounds(60, 60, 320, 200);
    held.SetBounds(460, 60, 320, 200);
    next.Show();
    held.Show();
    ASSERT_TRUE(windowmanager::WaitUntilSettled(&next));
    ASSERT_TRUE(windowmanager::WaitUntilSettled(&held));
    const THeldChord h = HoldCloseChord([] {}, [&held] { return &held; }, 1000);
    ASSERT_TRUE(h.Held) << h.Fault;
    EXPECT_FALSE(held.Visible()) << "the chord did not close the window it was held over";
    ASSERT_TRUE(next.Visible()) << "the chord closed a second window";
    const windowmanager::TGateTrace after;
    const windowmanager::TCloseRequestWatch asked(&next);
    row.Give(&next);
    EXPECT_TRUE(windowmanager::WaitFor("the window to close", [&] { return !next.Visible(); }))
        << asked.Count() << " close requests for it came:" << after.Text();
  }
}

// ---- The gate given the server's events by hand, in the order it sends them ----

// Windows and keys of no one's, at times long gone on the server's clock, so
// that the real ones of the other tests are judged as before; each row its
// own keys and windows, and a time of its own.
struct TGateScene {
  uint32_t Held, Beneath, Other;
  uint8_t Alt, F4, Letter;
  uint32_t T;
  // Points in the window beneath and on its close box, where it is a shown
  // one.
  TPoint Over, CloseBox;
  void Key(uint8_t k, bool down, uint32_t at) const { windowmanager::GateRawKey(k, down, T + at); }
  bool Request(uint32_t window, uint32_t at) const {
    return windowmanager::GateCloseRequest(window, at == kUntimed ? 0 : T + at);
  }
  static constexpr uint32_t kUntimed = 0xffffffff;
};

// How a manager turns a held chord into close requests: openbox, icewm and
// xfwm4 keep the keyboard from press to release, give the next window the
// focus while they keep it and stamp each request with its key's time;
// fluxbox grabs the keyboard at the press and at each repeat, gives the
// next window the focus between them and sends its requests without a time.
enum TStyle { sKeeps, sGrabsEachRepeat };

// The chord pressed over Held, whose press closes it, and the focus given to
// the window beneath while the chord is still down (and, for a manager that
// grabs at each repeat, a repeat grabbed away from it).
void PressChordOverHeld(const TGateScene& s, TStyle style) {
  windowmanager::GateFocus(s.Beneath, false);
  windowmanager::GateFocus(s.Held, true);
  s.Key(s.Alt, true, 0);
  s.Key(s.F4, true, 1);
  windowmanager::GateGrab(s.Held);
  EXPECT_TRUE(s.Request(s.Held, style == sKeeps ? 1 : TGateScene::kUntimed)) << "the press closes its window";
  windowmanager::GateFocus(s.Held, false, style == sKeeps);
  windowmanager::GateFocus(s.Beneath, true, style == sKeeps);
  if (style == sGrabsEachRepeat) windowmanager::GateGrab(s.Beneath);
}
void LetGoOfChord(const TGateScene& s) {
  s.Key(s.F4, false, 1000);
  s.Key(s.Alt, false, 1000);
}

// A request for a window, sent at a time after the scene's start (or without
// one), and whether the gate takes it.
struct TAsk {
  const char* What;
  uint32_t Window(const TGateScene& s) const { return ToOther ? s.Other : s.Beneath; }
  bool ToOther;
  uint32_t At;
  bool Taken;
};

struct TGateRow {
  const char* What;
  TStyle Style;
  // What the server tells while the chord is down, after the focus came to
  // the window beneath (a click, a key struck), then what comes after the
  // release: requests before the manager has read the release, and those
  // after it has (the gate's mark answered), at any time the manager
  // stamps them with.
  std::function<void(const TGateScene&)> WhileDown;
  std::vector<TAsk> BeforeAnswer, AfterAnswer;
  std::function<void(const TGateScene&)> AfterRelease = {};
};

constexpr uint32_t U = TGateScene::kUntimed;

std::vector<TGateRow> GateRows() {
  const auto nothing = [](const TGateScene&) {};
  // A click on the close box of the window beneath (a shown window of ours
  // there, the pointer over it), as its button goes down and up, while the
  // chord is down; and one in the window itself, which closes nothing.
  const auto click = [](const TGateScene& s) {
    windowmanager::FakePointer(s.CloseBox);
    windowmanager::GateRawClick(s.T + 400);
  };
  const auto clickIn = [](const TGateScene& s) {
    windowmanager::FakePointer(s.Over);
    windowmanager::GateRawClick(s.T + 400);
  };
  // A letter struck while the chord is down (the manager may go on sending
  // the chord's repeats, stamped with the letter's time).
  const auto letter = [](const TGateScene& s) {
    s.Key(s.Letter, true, 450);
    s.Key(s.Letter, false, 460);
  };
  // The times a person's next close comes after the release, as a manager
  // that stamps a request with the time it is made gives them (openbox's
  // window menu and close box, a script's under it).
  const std::vector<TAsk> laterStamped = {
      {"0.3 s after the release", true, 1300, true},
      {"3 s after", true, 4000, true},
      {"11 s after", true, 12000, true},
      {"25 s after", true, 26000, true},
  };
  std::vector<TAsk> keeps = {
      {"a repeat while the chord was down", false, 500, false},
      {"a repeat in the millisecond of the press", false, 1, false},
      {"a repeat in the millisecond of the release", false, 1000, false},
      {"a close box's after the release", true, 1200, true},
  };
  return {
      {"a manager that keeps the keyboard, the chord alone",
       sKeeps,
       nothing,
       keeps,
       // A manager that stamps a script's or a taskbar's request with the
       // time of the last input it read (icewm, xfwm4) stamps it with the
       // release's millisecond, at any time after.
       {{"a script's, stamped with the release's millisecond", true, 1000, true},
        {"a late repeat's time, once the manager read the release", false, 900, true},
        laterStamped[0],
        laterStamped[1],
        laterStamped[2],
        laterStamped[3]}},
      {"a manager that keeps the keyboard, a click on a close box while the chord is down",
       sKeeps,
       click,
       {{"the close box's, with the click's time", false, 400, true}, {"a repeat after the click", true, 600, false}},
       {{"a script's, stamped with the release's millisecond", true, 1000, true}}},
      {"a manager that keeps the keyboard, a click in the window beneath while the chord is down",
       sKeeps,
       clickIn,
       {{"a repeat in the click's millisecond", false, 400, false}, {"a repeat after the click", false, 600, false}},
       {{"a script's, stamped with the release's millisecond", true, 1000, true}}},
      {"a manager that keeps the keyboard, a key struck while the chord is down",
       sKeeps,
       letter,
       {{"a repeat before the key", false, 440, false},
        {"a repeat stamped with the key's millisecond, to the window the focus went to", false, 450, false},
        {"a request in the key's let-go millisecond, to another window", true, 460, false}},
       {{"a script's, stamped with the release's millisecond", true, 1000, true}}},
      {"a manager that grabs at each repeat, the chord alone",
       sGrabsEachRepeat,
       nothing,
       {{"a repeat while down, sent late, after the release", false, U, false},
        {"another, to another window", true, U, false}},
       // No time: the same request at any time after.
       {{"a script's, a taskbar's or a close box's, once the manager read the release", true, U, true}}},
      {"a manager that grabs at each repeat, a click while the chord is down",
       sGrabsEachRepeat,
       [click](const TGateScene& s) {
         click(s);
         // The click gives the window beneath the focus; a repeat grabbed
         // away from it.
         windowmanager::GateGrab(s.Beneath);
         EXPECT_FALSE(s.Request(s.Beneath, U)) << "a repeat after the click, while the chord is down";
         EXPECT_FALSE(s.Request(s.Beneath, U)) << "the next repeat";
       },
       {{"a repeat after the click, sent after the release", false, U, false}},
       {{"a script's, a taskbar's or a close box's, once the manager read the release", true, U, true}}},
      {"a manager that grabs at each repeat, a key struck while the chord is down",
       sGrabsEachRepeat,
       letter,
       {{"a repeat before the key, sent after the release", false, U, false}},
       {{"a script's, a taskbar's or a close box's, once the manager read the release", true, U, true}}},
      {"a manager that grabs at each repeat, a key struck while the chord is down, a repeat grabbed while it is",
       sGrabsEachRepeat,
       [](const TGateScene& s) {
         s.Key(s.Letter, true, 450);
         windowmanager::GateGrab(s.Beneath);
         EXPECT_FALSE(s.Request(s.Beneath, U)) << "the repeat's request, the letter down";
         s.Key(s.Letter, false, 460);
       },
       {{"a repeat sent after the release", false, U, false}},
       {{"a script's, a taskbar's or a close box's, once the manager read the release", true, U, true}}},
      {"a manager that grabs at each repeat, a key struck after the release",
       sGrabsEachRepeat,
       nothing,
       {{"a repeat sent late, after the key", false, U, false}},
       {{"a script's once the manager read it all", true, U, true}},
       [](const TGateScene& s) {
         s.Key(s.Letter, true, 1050);
         s.Key(s.Letter, false, 1060);
       }},
      {"a manager that grabs at each repeat, the chord struck afresh over the window beneath, its grab told",
       sGrabsEachRepeat,
       nothing,
       {{"the fresh chord's press, before the manager read the first release", false, U, true},
        {"its repeat", false, U, false}},
       {},
       [](const TGateScene& s) {
         s.Key(s.Alt, true, 1100);
         s.Key(s.F4, true, 1101);
         windowmanager::GateGrab(s.Beneath);
       }},
  };
}

TEST(CloseRequests, AHoldsRequestsEndWhereTheManagerHasReadItsReleaseWhateverTheClock) {
  EnsureGui();
  if (!windowmanager::GateHearsRawKeys() || !windowmanager::Running())
    GTEST_SKIP() << "the X server's events under a window manager only";
  // The window beneath a click goes to is a shown one: the gate asks the
  // server which window a click was over.
  TForm clicked(nullptr);
  clicked.SetBounds(60, 60, 320, 200);
  clicked.Show();
  ASSERT_TRUE(windowmanager::WaitUntilSettled(&clicked));
  const TRect client = windowmanager::Managed(&clicked).Client;
  ASSERT_TRUE(windowmanager::GateCaughtUp());
  const std::vector<TGateRow> rows = GateRows();
  uint32_t n = 0;
  for (const TGateRow& row : rows) {
    SCOPED_TRACE(row.What);
    ++n;
    const TGateScene s{0x0ffff000 + n * 16,
                       windowmanager::XWindowOf(&clicked),
                       0x0ffff002 + n * 16,
                       240,
                       241,
                       242,
                       n * 100000,
                       TPoint((client.Left + client.Right) / 2, (client.Top + client.Bottom) / 2),
                       windowmanager::CloseBoxOf(&clicked)};
    PressChordOverHeld(s, row.Style);
    row.WhileDown(s);
    LetGoOfChord(s);
    if (row.AfterRelease) row.AfterRelease(s);
    // Nothing of the program's runs meanwhile: the manager's answer to the
    // gate's mark is not read yet.
    for (const TAsk& a : row.BeforeAnswer)
      EXPECT_EQ(s.Request(a.Window(s), a.At), a.Taken) << a.What << ", before the manager read the release";
    // The chord struck afresh is let go too.
    s.Key(s.F4, false, 1200);
    s.Key(s.Alt, false, 1200);
    ASSERT_TRUE(windowmanager::GateCaughtUp());
    for (const TAsk& a : row.AfterAnswer) EXPECT_EQ(s.Request(a.Window(s), a.At), a.Taken) << a.What;
    windowmanager::GateFocus(s.Beneath, false);
  }
}

// The chord held over another program, which it ends; this program's window
// gets the focus while the chord is still down (the manager keeping the
// keyboard), and the manager's requests of the repeats are not this
// window's, late or not, till it has read the release.
TEST(CloseRequests, AChordHeldOverAnotherProgramClosesNothingHereWhenItsWindowTakesTheFocus) {
  EnsureGui();
  if (!windowmanager::GateHearsRawKeys() || !windowmanager::Running())
    GTEST_SKIP() << "the X server's events under a window manager only";
  ASSERT_TRUE(windowmanager::GateCaughtUp());
  const uint32_t ours = 0x0ffff801;
  const uint8_t alt = 249, f4 = 250;
  windowmanager::GateRawKey(alt, true, 5000);
  windowmanager::GateRawKey(f4, true, 5001);
  windowmanager::GateFocus(ours, true, true);
  EXPECT_FALSE(windowmanager::GateCloseRequest(ours, 0)) << "a repeat once the focus came";
  EXPECT_FALSE(windowmanager::GateCloseRequest(ours, 5500)) << "a repeat with its time";
  windowmanager::GateRawKey(f4, false, 5900);
  windowmanager::GateRawKey(alt, false, 5901);
  EXPECT_FALSE(windowmanager::GateCloseRequest(ours, 0)) << "a repeat sent late, after the release";
  ASSERT_TRUE(windowmanager::GateCaughtUp());
  EXPECT_TRUE(windowmanager::GateCloseRequest(ours, 0)) << "a request once the manager read the release";
  windowmanager::GateFocus(ours, false);
}

// A key the manager never took (a letter held down in a box) makes no
// close request: a taskbar's or a script's close meanwhile is taken.
TEST(CloseRequests, AKeyTheManagerNeverTookOwnsNoRequest) {
  EnsureGui();
  if (!windowmanager::GateHearsRawKeys() || !windowmanager::Running())
    GTEST_SKIP() << "the X server's events under a window manager only";
  ASSERT_TRUE(windowmanager::GateCaughtUp());
  const uint32_t typedIn = 0x0ffff901, other = 0x0ffff902;
  const uint8_t letter = 248;
  windowmanager::GateFocus(typedIn, true);
  windowmanager::GateRawKey(letter, true, 7000);
  EXPECT_TRUE(windowmanager::GateCloseRequest(other, 0)) << "without a time";
  EXPECT_TRUE(windowmanager::GateCloseRequest(other, 7100)) << "stamped while the key is down";
  windowmanager::GateRawKey(letter, false, 7200);
  windowmanager::GateFocus(typedIn, false);
}

// ---- Through the window managers themselves ----

// What happens while the chord is down.
enum TDuring { dAlone, dClickOnCloseBox, dClickOnWindow, dKeyStruck };
// How the next window is closed once the chord is let go.
enum TCloseBy { cbScript, cbWindowMenu, cbCloseBox };

struct TManagerRow {
  TDuring During;
  TCloseBy By;
};

std::string RowName(const TManagerRow& r) {
  static const char* const during[] = {"the chord alone", "a click on the close box of the window beneath",
                                       "a click in the window beneath", "a key struck"};
  static const char* const by[] = {"a script's close (wmctrl -c)", "the manager's window menu", "its close box"};
  return std::string(during[r.During]) + " while the chord is down; the next window closed by " + by[r.By];
}

// The rows each manager is tried by. Left out where the manager, now and
// then beside a busy machine, gives the program nothing to wait on: xfwm4,
// after it has read the chord's release (the gate's marks answered), sends
// no close request at all for a script's close, for Close chosen in its
// window menu, or for a click on the next window's close box; fluxbox may
// give the focus to a window of its own after the chord, so its menu's hold
// of the keys never shows as the keys leaving the program.
std::vector<TManagerRow> ManagerRows() {
  const std::string manager = windowmanager::Name();
  if (manager.rfind("Xfwm4", 0) == 0) return {};
  const bool fluxbox = manager.rfind("Fluxbox", 0) == 0;
  std::vector<TManagerRow> rows;
  for (TDuring d : {dAlone, dClickOnCloseBox, dClickOnWindow, dKeyStruck})
    for (TCloseBy b : {cbScript, cbWindowMenu, cbCloseBox})
      if (!(fluxbox && b == cbWindowMenu)) rows.push_back({d, b});
  return rows;
}

// Three windows: the chord held over the front one, a click or a key while
// it is down, the chord let go; then the user closes the third at once (as
// soon as the manager has read the release: the gate judges by what the
// manager has read, never by a clock, so a later close, at 3, 11 or 25 s,
// meets the same). The chord closed its window
// alone; the close after it is taken; a click on a close box while the
// chord was down closed its window, or brought no request, or the window
// said why not.
void TryUnderTheManager(const TManagerRow& row) {
  SCOPED_TRACE(RowName(row) + ", under " + windowmanager::Name());
  TForm beneath(nullptr), next(nullptr), held(nullptr);
  beneath.SetCaption("Beneath");
  next.SetCaption("Next");
  held.SetCaption("Held");
  beneath.SetBounds(40, 80, 320, 200);
  next.SetBounds(420, 80, 320, 200);
  held.SetBounds(800, 80, 320, 200);
  for (TForm* f : {&beneath, &next, &held}) {
    f->Show();
    ASSERT_TRUE(windowmanager::WaitUntilSettled(f));
  }
  const TPoint closeBox = windowmanager::CloseBoxOf(&beneath);
  const TRect client = windowmanager::Managed(&beneath).Client, frame = windowmanager::Managed(&beneath).Frame();
  const TPoint inside((client.Left + client.Right) / 2, (client.Top + client.Bottom) / 2);
  const std::function<void()> during[] = {
      nullptr,
      [closeBox] { windowmanager::FakeClickAsAPerson(closeBox); },
      [inside] { windowmanager::FakeClickAsAPerson(inside); },
      [] { windowmanager::FakeKeyStroke('x'); },
  };
  const windowmanager::TCloseRequestWatch beneathAsked(&beneath);
  const THeldChord h = HoldCloseChord([] {}, [&held] { return &held; }, 1000, during[row.During]);
  ASSERT_TRUE(h.Held) << h.Fault;
  EXPECT_FALSE(held.Visible()) << "the chord did not close the window it was held over\n" << h.Trace;
  if (row.During == dClickOnCloseBox) {
    // The manager took the click for a close (icewm), or for a move of the
    // window (the others, with Alt down), which brings the program no
    // request; or it gave the window the focus and the chord's repeats met
    // it: the window says it was not closed.
    const TRect note = windowmanager::NotClosedNote();
    EXPECT_TRUE(
        !beneath.Visible() || beneathAsked.Count() == 0 ||
        (note.Right > note.Left && note.Left < frame.Right && note.Right > frame.Left && note.Top < frame.Bottom))
        << "a close request for the window clicked was refused without a word\n"
        << h.Trace;
  } else {
    EXPECT_TRUE(beneath.Visible()) << "the chord closed a second window\n" << h.Trace;
  }
  ASSERT_TRUE(next.Visible()) << "the chord closed a second window\n" << h.Trace;
  const windowmanager::TGateTrace after;
  // The next close as soon as a person's hand can give it: the manager has
  // read the release (xfwm4 drops a script's close that comes before).
  ASSERT_TRUE(windowmanager::GateCaughtUp()) << after.Text();
  switch (row.By) {
    case cbScript: ASSERT_TRUE(windowmanager::CloseAsAScriptDoes(&next)); break;
    case cbWindowMenu: ASSERT_TRUE(windowmanager::CloseFromWindowMenu(&next)) << after.Text(); break;
    case cbCloseBox: ASSERT_TRUE(windowmanager::FakeClickAsAPerson(windowmanager::CloseBoxOf(&next))); break;
  }
  EXPECT_TRUE(windowmanager::WaitFor("the next window to close", [&] { return !next.Visible(); })) << after.Text();
}

TEST(CloseRequestsUnderTheManager, TheChordClosesItsWindowAloneAndTheUsersNextCloseIsTaken) {
  if (!windowmanager::Running()) GTEST_SKIP() << "held through the X server under a window manager only";
  EnsureGui();
  for (const TManagerRow& row : ManagerRows()) TryUnderTheManager(row);
}

}  // namespace
