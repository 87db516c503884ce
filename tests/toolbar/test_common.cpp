// Shared services: caption texts, accelerators, settings and monitors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/application/messages.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/menus/shortcuts.h"
#include "support/tempdir.h"
#include "toolbar/common.h"

namespace {

// The accelerator is the whole character after a single "&" (its bytes in
// the text as drawn, where its underline goes), whatever its alphabet; a
// byte that starts no character of UTF-8 is one of its own.
TEST(TBCaptions, AmpersandsAndAccelerators) {
  // At and Length count bytes, not characters, and Accel is the code point. All three are 0 where
  // the caption marks no accelerator.
  struct TCase {
    const char* Caption;
    const char* Removed;
    char32_t Accel;
    size_t At, Length;  // in Removed
  };
  // The last mark wins: "A&b&c" gives 'c'. An ampersand at the very end is dropped and marks
  // nothing, so "&Open &" keeps 'O'. In "x&&&y" the first pair becomes a literal ampersand and the
  // third one marks 'y', at byte 2 of "x&y". The literal with \xFF is split because the hex escape
  // would otherwise take in the 'b'.
  const TCase cases[] = {
      {"&File", "File", 'F', 0, 1},
      {"Save &As", "Save As", 'A', 5, 1},
      {"R&&D", "R&D", 0, 0, 0},
      {"&&Both&&", "&Both&", 0, 0, 0},
      {"&Open &", "Open ", 'O', 0, 1},
      {"A&b&c", "Abc", 'c', 2, 1},
      {"Plain", "Plain", 0, 0, 0},
      {"&", "", 0, 0, 0},
      {"x&&&y", "x&y", 'y', 2, 1},
      {"&\u00C4rger", "\u00C4rger", U'\u00C4', 0, 2},
      {"Gr&\u00FCn", "Gr\u00FCn", U'\u00FC', 2, 2},
      {"&\u20ACuro", "\u20ACuro", U'\u20AC', 0, 3},
      {"a&\U0001F600", "a\U0001F600", U'\U0001F600', 1, 4},
      {"a&\xFF"
       "b",
       "a\xFF"
       "b",
       U'\uFFFD', 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    EXPECT_EQ(RemoveAmpersands(c.Caption), c.Removed);
    EXPECT_EQ(static_cast<uint32_t>(AcceleratorOf(c.Caption)), static_cast<uint32_t>(c.Accel));
    // The combined result has to agree with the two separate functions checked above.
    const TCaptionAccelerator a = CaptionAccelerator(c.Caption);
    EXPECT_EQ(a.Shown, c.Removed);
    EXPECT_EQ(a.At, c.At);
    EXPECT_EQ(a.Length, c.Length);
  }
  // Lower case goes beyond ASCII: U+00C4 becomes U+00E4 and the Greek U+03A9 becomes U+03C9.
  EXPECT_EQ(static_cast<uint32_t>(LowerCaseLetter(U'\u00C4')), 0xE4u);
  EXPECT_EQ(static_cast<uint32_t>(LowerCaseLetter(U'\u03A9')), 0x3C9u);
  EXPECT_EQ(static_cast<uint32_t>(LowerCaseLetter('Q')), static_cast<uint32_t>('q'));
  EXPECT_EQ(DoubleAmpersands("R&D & more"), "R&&D && more");
  // Doubling is undone by removing: "a&b&&c" becomes "a&&b&&&&c" and comes back unchanged.
  EXPECT_EQ(RemoveAmpersands(DoubleAmpersands("a&b&&c")), "a&b&&c");
}

TEST(TBCaptions, TrimTrailingColonOrEllipsis) {
  EXPECT_EQ(TrimTrailingColonOrEllipsis("Name:"), "Name");
  // A text that is nothing but the colon or the ellipsis stays as it is, so trimming does not
  // leave an empty caption.
  EXPECT_EQ(TrimTrailingColonOrEllipsis(":"), ":");
  EXPECT_EQ(TrimTrailingColonOrEllipsis("Open..."), "Open");
  EXPECT_EQ(TrimTrailingColonOrEllipsis("..."), "...");
  EXPECT_EQ(TrimTrailingColonOrEllipsis("Save"), "Save");
}

TEST(TBShortCuts, TextFormsRoundTrip) {
  struct TCase {
    TShortCut Sc;
    const char* Text;
  };
  // Modifiers are written in the order Shift, Ctrl, Alt, and the text has to parse back to the
  // same value.
  const TCase cases[] = {
      {ShortCut('S', {ssCtrl}), "Ctrl+S"},
      {ShortCut(VK_F5, {ssShift, ssCtrl}), "Shift+Ctrl+F5"},
      {ShortCut(VK_DELETE, {}), "Del"},
      {ShortCut(VK_RETURN, {ssAlt}), "Alt+Enter"},
      {ShortCut('7', {ssCtrl, ssAlt}), "Ctrl+Alt+7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.Sc), c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), c.Sc) << c.Text;
  }
  // Parsing ignores case. A missing key or an unknown modifier makes the whole text 0, which means
  // no shortcut.
  EXPECT_EQ(TextToShortCut("ctrl+s"), ShortCut('S', {ssCtrl}));
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);
  EXPECT_EQ(ShortCutToText(0), "");
}

TEST(TBSettings, FixedDefaultsThatTestsCanChange) {
  // The settings are shared by the whole program, so the test starts from the defaults and puts
  // them back at the end.
  ResetSystemSettings();
  EXPECT_EQ(MenuShowDelay(), 400);
  EXPECT_FALSE(FlatMenusOn());
  // Offscreen: popups show at once.
  EXPECT_FALSE(SystemSettings().MenuAnimation);
  // The stored value may be negative; MenuShowDelay() raises it to 0 when read.
  SystemSettings().MenuShowDelay = -5;
  EXPECT_EQ(MenuShowDelay(), 0);
  SystemSettings().KeyboardCues = false;
  EXPECT_FALSE(KeyboardCuesOn());
  ResetSystemSettings();
  EXPECT_EQ(MenuShowDelay(), 400);
}

TEST(TBMonitors, NearestMonitorAndItsWorkArea) {
  // Two monitors side by side, each with its full area, its work area and a flag that is true for
  // the first. The queries' last argument picks the work area when true. The rectangle tested
  // below spans x from 900 to 1300, 124 pixels on the first and 276 on the second, so the second
  // wins.
  SetTestMonitors({{TRect(0, 0, 1024, 768), TRect(0, 0, 1024, 740), true},
                   {TRect(1024, 0, 2304, 1024), TRect(1024, 30, 2304, 1024), false}});
  EXPECT_TRUE(SeveralMonitorsInUse());
  EXPECT_EQ(MonitorRectForPoint(TPoint(100, 100), true), TRect(0, 0, 1024, 740));
  EXPECT_EQ(MonitorRectForPoint(TPoint(1500, 900), false), TRect(1024, 0, 2304, 1024));
  // Outside every monitor: the nearest.
  EXPECT_EQ(MonitorRectForPoint(TPoint(3000, 10), true), TRect(1024, 30, 2304, 1024));
  // A rectangle across both: the one it overlaps most.
  EXPECT_EQ(MonitorRectForRect(TRect(900, 10, 1300, 50), false), TRect(1024, 0, 2304, 1024));
  EXPECT_EQ(ScreenOrWorkAreaRect(true), TRect(0, 0, 1024, 740));

  SetTestMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 570), true}});
  EXPECT_FALSE(SeveralMonitorsInUse());
  EXPECT_EQ(MonitorRectForPoint(TPoint(5000, 5000), true), TRect(0, 0, 800, 570));
  // An empty list takes the test's monitors away; the check below shows that at least one monitor
  // is still reported.
  SetTestMonitors({});
  EXPECT_FALSE(Monitors().empty());
}

TEST(TBOutline, FrameRegionIsTheRingOfTheRectangle) {
  // The frame is 2 wide at the sides and 1 high at top and bottom, so the hole covers x from 2 to
  // 7 and y from 1 to 6. The points (2, 1) and (7, 6) are its opposite corners.
  TRegion r = FrameRegion(TRect(0, 0, 10, 8), TPoint(2, 1));
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(9, 7));
  EXPECT_TRUE(r.Contains(1, 4));
  EXPECT_FALSE(r.Contains(2, 1));
  EXPECT_FALSE(r.Contains(7, 6));
  // A rectangle without width has no frame, whatever the thickness.
  EXPECT_TRUE(FrameRegion(TRect(5, 5, 5, 9), TPoint(1, 1)).IsEmpty());
  // Thicker than half: the whole rectangle.
  EXPECT_TRUE(FrameRegion(TRect(0, 0, 4, 4), TPoint(3, 3)).Contains(2, 2));
}

TEST(TBLists, CreatedOnDemandAndFreedWhenEmpty) {
  std::unique_ptr<std::vector<int*>> list;
  int a = 0, b = 0;
  // The result tells whether the pointer was added; a second attempt with the same one changes
  // nothing.
  EXPECT_TRUE(ListAddOnce(list, &a));
  EXPECT_FALSE(ListAddOnce(list, &a));
  EXPECT_TRUE(ListInsertFirstOnce(list, &b));
  EXPECT_EQ((*list)[0], &b);
  // One entry is left, so the list stays; removing the last one below resets the pointer itself.
  ListRemoveAndFreeEmpty(list, &a);
  ASSERT_TRUE(list);
  ListRemoveAndFreeEmpty(list, &b);
  EXPECT_FALSE(list);
  ListRemoveAndFreeEmpty(list, &b);  // no list: nothing
}

// The menus' sounds are the desktop's sound theme's: an event has a sound
// only where the theme has a file for it; playing where nothing can play is
// silent. A test hook stands for a desktop that has every sound.
TEST(TBSounds, TheSoundThemeDecidesWhichEventsHaveASound) {
  // Sets an environment variable for its own lifetime. Old stays empty where the variable did not
  // exist, so the destructor removes it instead of setting it to an empty text.
  struct TEnv {
    std::string Name;
    std::optional<std::string> Old;
    TEnv(const char* n, const std::string& v) : Name(n) {
      // Copied into a string before setenv, which may invalidate the pointer getenv returned.
      if (const char* o = std::getenv(n)) Old = o;
      setenv(n, v.c_str(), 1);
    }
    ~TEnv() {
      if (Old) setenv(Name.c_str(), Old->c_str(), 1);
      else unsetenv(Name.c_str());
    }
  };
  // Declared before the two TEnv objects and so destroyed after them: the variables are restored
  // while the directories still exist.
  TTempDir home, data;
  std::filesystem::create_directories(home.File("sounds/freedesktop/stereo"));
  // The single sound in the theme. "MenuCommand" finds this file, while "MenuPopup" looks for
  // "menu-popup" and finds none.
  home.Write("sounds/freedesktop/stereo/menu-click.oga", "OggS");
  // The second variable points to an empty directory, so sounds installed on the machine cannot
  // change the result.
  TEnv h("XDG_DATA_HOME", home.Path()), d("XDG_DATA_DIRS", data.Path());
  // With a hook set every event would count as having a sound; it is taken out so that the theme
  // decides.
  const TSoundHook old = SetSoundHook({});
  struct TCase {
    const char* Event;
    bool Assigned;
  };
  for (TCase c : {TCase{"MenuCommand", true}, TCase{"MenuPopup", false}, TCase{"SystemExit", false}})
    EXPECT_EQ(SystemSoundAssigned(c.Event), c.Assigned) << c.Event;
  EXPECT_EQ(DesktopSoundName("MenuPopup"), "menu-popup");
  EXPECT_NO_THROW(PlaySystemSound("MenuCommand"));
  EXPECT_NO_THROW(PlaySystemSound("MenuPopup"));

  std::vector<std::string> heard;
  // The hook receives the event's name, not the theme's name for it.
  SetSoundHook([&](const std::string& e) { heard.push_back(e); });
  EXPECT_TRUE(SystemSoundAssigned("MenuPopup"));
  PlaySystemSound("MenuPopup");
  EXPECT_EQ(heard, std::vector<std::string>{"MenuPopup"});
  // The hook refers to the local list, so it must be gone before the test returns.
  SetSoundHook(old);
}

}  // namespace
