// Tests of the window position saver in registry and INI mode, and places taken back onto the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/components/positionsaver.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/ui/application/formplacement.h"
#include "platform/ui/application/syssettings.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

constexpr const char* kKey = "Software\\Zelvora\\Configuration\\PlotForm";
constexpr const char* kKeyFromRoot = "\\Software\\Zelvora\\Configuration\\PlotForm";

struct Place {
  int Top, Left, Width, Height;
};

void ExpectPlace(const TControl& c, const Place& p) {
  EXPECT_EQ(c.Top(), p.Top);
  EXPECT_EQ(c.Left(), p.Left);
  EXPECT_EQ(c.Width(), p.Width);
  EXPECT_EQ(c.Height(), p.Height);
}

// A window as the program makes it: designed place, then a saver in registry mode.
std::unique_ptr<TForm> MakeForm(const char* name, const Place& designed) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName(name);
  form->SetBounds(designed.Left, designed.Top, designed.Width, designed.Height);
  return form;
}

TFormPosSaver* RegistrySaver(TForm& form) {
  auto* saver = new TFormPosSaver(&form);
  saver->SetUseRegistry(true);
  saver->SetRegRootKey(_CURRENT_USER);
  saver->SetRegKey(kKey);
  return saver;
}

class PosSaverTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    // The window system has framed a window of ours: the frame of the next
    // ones is known before they show.
    TForm framed(nullptr);
    framed.Show();
    guitest::ProcessEvents();
    framed.Hide();
    TRegistry reg;
    reg.DeleteKey(kKeyFromRoot);
    reg.CloseKey();
  }
};

TEST_F(PosSaverTest, RegistryModeKeepsDesignedPlaceFirstAndRestoresTheClosedPlace) {
  const Place designed{40, 30, 300, 200};
  const Place moved{120, 90, 410, 260};
  int oldShows = 0, oldCloses = 0;
  {
    auto form = MakeForm("PlotForm", designed);
    // The window's own handlers run after the saver's, and their errors are swallowed.
    form->OnShow = [&](TObject*) {
      ++oldShows;
      throw Exception("show handler failed");
    };
    form->OnClose = [&](TObject*, TCloseAction& action) {
      ++oldCloses;
      action = caHide;
      throw Exception("close handler failed");
    };
    RegistrySaver(*form);
    form->Show();
    guitest::ProcessEvents();
    ExpectPlace(*form, designed);
    form->SetBounds(moved.Left, moved.Top, moved.Width, moved.Height);
    form->Close();
  }
  EXPECT_EQ(oldShows, 1);
  EXPECT_EQ(oldCloses, 1);

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Top", "Left", "Width", "Height"}));
  EXPECT_EQ(reg.GetDataType("Top"), rdInteger);
  EXPECT_EQ(reg.ReadInteger("Top"), moved.Top);
  EXPECT_EQ(reg.ReadInteger("Height"), moved.Height);
  reg.CloseKey();

  auto again = MakeForm("PlotForm", designed);
  RegistrySaver(*again);
  again->Show();
  guitest::ProcessEvents();
  ExpectPlace(*again, moved);
}

TEST_F(PosSaverTest, RegistryModeSkipsMissingAndMistypedValues) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString("Top", "77");  // wrong type: skipped
    reg.WriteInteger("Left", 11);
    reg.WriteInteger("Height", 222);  // Width missing: skipped
    reg.CloseKey();
  }
  auto form = MakeForm("PlotForm", {40, 30, 300, 200});
  TFormPosSaver* saver = RegistrySaver(*form);
  saver->RestorePosition();
  ExpectPlace(*form, {40, 11, 300, 222});
}

TEST_F(PosSaverTest, AStoredPlaceBeyondTheScreenIsTakenBackToIt) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger("Top", -1048576);
    reg.WriteInteger("Left", 1048576);
    reg.WriteInteger("Width", 1048576);
    reg.WriteInteger("Height", 1048576);
    reg.CloseKey();
  }
  auto form = MakeForm("PlotForm", {40, 30, 300, 200});
  TFormPosSaver* saver = RegistrySaver(*form);
  saver->RestorePosition();
  EXPECT_LE(form->Width(), Screen->Width());
  EXPECT_LE(form->Height(), Screen->Height());
  EXPECT_LE(form->Left(), 2 * Screen->Width());
  EXPECT_GE(form->Top(), -Screen->Height());
  // What is written back is the place the window has.
  saver->SavePosition();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.ReadInteger("Width"), form->Width());
}

TEST_F(PosSaverTest, RegistryRootsMapToTheirHandlesInOrder) {
  const HKEY expected[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE, HKEY_USERS,
                           0x80000004u,       HKEY_CURRENT_CONFIG, 0x80000006u};
  TFormPosSaver saver(nullptr);
  EXPECT_EQ(saver.RegRootKey(), _CLASSES_ROOT);
  EXPECT_EQ(saver.RootKeyHandle(), HKEY_CLASSES_ROOT);
  // The handles written out: the one check that the table's are right; a
  // root added without its handle here fails.
  ASSERT_EQ(std::size(expected), EnumValues<TPosSaverHKEY>.size());
  for (const TPosSaverHKEY root : EnumValues<TPosSaverHKEY>) {
    saver.SetRegRootKey(root);
    EXPECT_EQ(saver.RootKeyHandle(), expected[root]) << root;
  }
}

TEST_F(PosSaverTest, IniModeEmptySectionKeepsCentredWindowCentred) {
  TTempDir dir;
  const std::string ini = dir.File("forms.ini");
  const Place designed{40, 30, 300, 200};
  auto form = MakeForm("WatchForm", designed);
  form->SetPosition(poScreenCenter);
  auto* saver = new TFormPosSaver(form.get());
  saver->SetIniName(ini);
  EXPECT_EQ(saver->EffectiveIniSection(), "WatchForm");

  saver->RestorePosition();
  EXPECT_EQ(form->Position(), poScreenCenter);
  ExpectPlace(*form, designed);

  form->SetBounds(5, 6, 321, 234);
  saver->SavePosition();
  TIniFile file(ini);
  EXPECT_EQ(file.ReadInteger("WatchForm", "Top", -1), 6);
  EXPECT_EQ(file.ReadInteger("WatchForm", "Left", -1), 5);

  auto again = MakeForm("WatchForm", designed);
  again->SetPosition(poScreenCenter);
  auto* saver2 = new TFormPosSaver(again.get());
  saver2->SetIniName(ini);
  saver2->RestorePosition();
  EXPECT_EQ(again->Position(), poDesigned);
  ExpectPlace(*again, {6, 5, 321, 234});
}

TEST_F(PosSaverTest, IniModePartlyFilledSectionKeepsTheCurrentValuesAsDefaults) {
  TTempDir dir;
  const std::string ini = dir.Write("forms.ini", "[Editor]\nWidth=500\n");
  auto form = MakeForm("EditForm", {40, 30, 300, 200});
  auto* saver = new TFormPosSaver(form.get());
  saver->SetIniName(ini);
  saver->SetIniSection("Editor");
  saver->RestorePosition();
  ExpectPlace(*form, {40, 30, 500, 200});
}

TEST_F(PosSaverTest, DefaultIniNameCutsTheProgramNameAtItsFirstDotOnly) {
  TFormPosSaver saver(nullptr);
  const std::string name = saver.EffectiveIniName();
  const std::string exe = Application->ExeName();
  const std::string file = exe.substr(exe.find_last_of('/') + 1);
  EXPECT_EQ(name, exe.substr(0, exe.size() - file.size()) + file.substr(0, file.find('.')) + ".ini");
}

}  // namespace

namespace {

TEST_F(PosSaverTest, UnwritableIniFileIsReportedAndTheWindowStillCloses) {
  TTempDir dir;
  TDialogResponder dialogs;
  auto form = MakeForm("MacroForm", {40, 30, 300, 200});
  bool oldClose = false;
  form->OnClose = [&](TObject*, TCloseAction&) { oldClose = true; };
  auto* saver = new TFormPosSaver(form.get());
  saver->SetIniName(dir.File("no-folder/forms.ini"));
  form->Show();
  form->Close();
  EXPECT_TRUE(oldClose);
  EXPECT_FALSE(form->Visible());
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_NE(dialogs.Last().Text.find("forms.ini"), std::string::npos) << dialogs.Last().Text;
}

}  // namespace

namespace {

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

// A window with no stored place is shown, the first time, at its designed
// place, wherever the window that opened it is (over it too); later
// showings keep wherever it was put.
TEST_F(PosSaverTest, AWindowWithoutAStoredPlaceFirstShowsAtItsDesignedPlace) {
  const TRect area = Screen->WorkAreaRect();
  const int w = 200, h = 150;
  struct TCase {
    const char* What;
    TRect Opener;
  };
  const TCase cases[] = {
      {"an opener at the top left", Rect(area.Left, area.Top, area.Left + 300, area.Top + 200)},
      {"an opener at the right edge", Rect(area.Right - 300, area.Top + 50, area.Right, area.Top + 250)},
      {"an opener as wide as the screen", Rect(area.Left, area.Top, area.Right, area.Top + 120)},
  };
  for (const TCase& c : cases) {
    TRegistry reg;
    reg.DeleteKey(kKeyFromRoot);
    reg.CloseKey();
    TForm opener(nullptr);
    opener.SetBounds(c.Opener.Left, c.Opener.Top, c.Opener.Width(), c.Opener.Height());
    opener.Show();
    guitest::ProcessEvents();
    const Place designed{area.Top + 30, area.Left + 40, w, h};
    auto form = MakeForm("PlotForm", designed);
    RegistrySaver(*form);
    form->Show();
    guitest::ProcessEvents();
    SCOPED_TRACE(c.What);
    ExpectPlace(*form, designed);

    // Moved, hidden and shown again: where it was put.
    form->SetBounds(area.Left + 10, area.Top + 20, w, h);
    form->Hide();
    opener.Show();
    form->Show();
    guitest::ProcessEvents();
    EXPECT_EQ(form->Left(), area.Left + 10) << c.What;
    EXPECT_EQ(form->Top(), area.Top + 20) << c.What;
    form->Hide();
  }
}

// A window that takes its size in its own show handler (the watch list
// does) keeps that size at its designed place.
TEST_F(PosSaverTest, AWindowSizedByItsOwnShowHandlerKeepsItsDesignedPlace) {
  const TRect area = Screen->WorkAreaRect();
  TForm opener(nullptr);
  opener.SetBounds(area.Right - 400, area.Top + 40, 400, 200);
  opener.Show();
  guitest::ProcessEvents();
  auto form = MakeForm("PlotForm", {area.Top, area.Left, 200, 150});
  form->OnShow = [&](TObject*) { form->SetWidth(320); };
  RegistrySaver(*form);
  form->Show();
  guitest::ProcessEvents();
  EXPECT_EQ(form->Width(), 320);
  EXPECT_EQ(form->Left(), area.Left);
  EXPECT_EQ(form->Top(), area.Top);
  form->Hide();
}

// Windows opened one after another from one opener: none hides another
// or the opener, all stay on the screen.
TEST_F(PosSaverTest, WindowsOpenedOneAfterAnotherCascade) {
  const TRect area = Screen->WorkAreaRect();
  TForm opener(nullptr);
  opener.SetBounds(area.Left + 20, area.Top + 20, area.Width() / 2, 120);
  opener.Show();
  guitest::ProcessEvents();
  std::vector<std::unique_ptr<TForm>> shown;
  for (int i = 0; i < 5; ++i) {
    auto f = std::make_unique<TForm>(nullptr);
    f->SetBounds(0, 0, area.Width() / 3, area.Height() / 3);
    PlaceWhereItCoversLeast(f.get(), &opener);
    f->Show();
    guitest::ProcessEvents();
    SCOPED_TRACE(i);
    EXPECT_FALSE(Overlap(f->BoundsRect(), opener.BoundsRect()));
    EXPECT_TRUE(Inside(f->BoundsRect(), area));
    for (const auto& before : shown) {
      EXPECT_FALSE(before->Left() == f->Left() && before->Top() == f->Top());
      // Each title bar stays in sight: none starts inside another's title bar.
      constexpr int kTitleBar = 24;
      EXPECT_TRUE(std::abs(before->Top() - f->Top()) >= kTitleBar || std::abs(before->Left() - f->Left()) >= kTitleBar);
    }
    shown.push_back(std::move(f));
  }
}

// The frame a window has, or will have once shown, by its frame extents.
TRect Frame(const TCustomForm& f) {
  const TRect m = f.FrameExtents();
  return Rect(f.Left(), f.Top(), f.Left() + f.Width() + m.Left + m.Right, f.Top() + f.Height() + m.Top + m.Bottom);
}

// A window beside its opener leaves the other windows on the screen alone
// when there is room elsewhere (the watch window and the refinement
// window's buttons), and one too tall for the room below a wide opener
// is whole on the screen, as far from the opener as it can be: never with
// its buttons below the screen.
TEST_F(PosSaverTest, ANewWindowAvoidsOtherWindowsAndIsWholeOnTheScreen) {
  const TRect area = Screen->WorkAreaRect();
  TForm opener(nullptr), busy(nullptr);
  opener.SetBounds(area.Left + 300, area.Top + 10, 300, 100);
  busy.SetBounds(area.Left + 620, area.Top + 10, 300, 400);
  opener.Show();
  busy.Show();
  guitest::ProcessEvents();
  TForm form(nullptr);
  form.SetBounds(0, 0, 250, 200);
  PlaceWhereItCoversLeast(&form, &opener);
  EXPECT_FALSE(Overlap(form.BoundsRect(), busy.BoundsRect()));
  EXPECT_FALSE(Overlap(form.BoundsRect(), opener.BoundsRect()));
  EXPECT_TRUE(Inside(form.BoundsRect(), area));
  busy.Hide();

  TForm wide(nullptr);
  wide.SetBounds(area.Left, area.Top, area.Width(), 200);
  wide.Show();
  guitest::ProcessEvents();
  TForm tall(nullptr);
  tall.SetBounds(0, 0, 400, area.Height() - 100);
  PlaceWhereItCoversLeast(&tall, &wide);
  EXPECT_TRUE(Inside(Frame(tall), area)) << Frame(tall).Top << " " << Frame(tall).Bottom;
  EXPECT_EQ(Frame(tall).Bottom, area.Bottom);
}

// A window of a default place covers no tool window (a floating toolbar,
// the watch window) where any place spares them all, even where that covers
// more of the other windows; where room is left, it covers nothing at all.
TEST_F(PosSaverTest, ANewWindowCoversNoToolWindowWhereAPlaceSparesThem) {
  SetTestMonitors({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 800), true}});
  const TRect area(0, 0, 1000, 800);
  struct TPlaced {
    TFormBorderStyle Border;
    TRect Bounds;  // Left, Top, Width, Height
  };
  struct TCase {
    const char* What;
    TRect Opener;                 // Left, Top, Width, Height
    std::vector<TPlaced> Others;  // besides the opener
    TSize Size;                   // of the new window
    bool Room;                    // a place covers nothing
  };
  const TCase cases[] = {
      {"a toolbar floating beside the opener, room below",
       Rect(0, 0, 300, 200),
       {{bsToolWindow, Rect(310, 0, 400, 40)}},
       {300, 300},
       true},
      {"a toolbar floating in the only room left",
       Rect(0, 0, 900, 450),
       {{bsToolWindow, Rect(300, 700, 400, 40)}},
       {900, 260},
       false},
      {"the watch window beside the opener, a window below both",
       Rect(0, 0, 450, 260),
       {{bsSizeToolWin, Rect(480, 0, 280, 260)}, {bsSizeable, Rect(0, 330, 900, 400)}},
       {380, 260},
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::unique_ptr<TForm>> shown;
    auto show = [&](TFormBorderStyle border, const TRect& b) {
      auto f = std::make_unique<TForm>(nullptr);
      f->SetBorderStyle(border);
      f->SetBounds(b.Left, b.Top, b.Right, b.Bottom);
      f->Show();
      shown.push_back(std::move(f));
      return shown.back().get();
    };
    TForm* opener = show(bsSizeable, c.Opener);
    for (const TPlaced& o : c.Others) show(o.Border, o.Bounds);
    guitest::ProcessEvents();
    opener->SetFocus();
    TForm form(nullptr);
    form.SetBounds(0, 0, c.Size.cx, c.Size.cy);
    PlaceWhereItCoversLeast(&form, opener);
    const TRect placed = Frame(form);
    EXPECT_TRUE(Inside(placed, area)) << placed.Left << "," << placed.Top;
    for (const auto& f : shown) {
      const bool tool = f->BorderStyle() == bsToolWindow || f->BorderStyle() == bsSizeToolWin;
      if (tool || c.Room) {
        EXPECT_FALSE(Overlap(placed, f->FrameRect()))
            << "over " << (tool ? "a tool window" : "a window") << " at " << f->Left() << "," << f->Top()
            << "; placed at " << placed.Left << "," << placed.Top;
      }
    }
  }
  SetTestMonitors({});
}

// A stored place whose frame is not whole on the screen (a smaller screen
// than when it was stored) is brought onto it, the size kept; one wholly in
// sight is kept.
TEST_F(PosSaverTest, AStoredPlaceIsKeptOnlyWhollyOnTheScreen) {
  const TRect area = Screen->WorkAreaRect();
  TForm opener(nullptr);
  opener.SetBounds(area.Left + 10, area.Top + 10, 300, 200);
  opener.Show();
  guitest::ProcessEvents();
  const struct {
    const char* What;
    Place Stored;
    bool Kept;
  } cases[] = {
      {"in sight", {area.Top + 300, area.Left + 400, 300, 200}, true},
      {"title bar above the screen", {area.Top - 100, area.Left + 400, 300, 200}, false},
      {"beyond the right edge", {area.Top + 300, area.Right - 20, 300, 200}, false},
      {"title bar in sight, the rest beyond the right edge", {area.Top + 300, area.Right - 200, 300, 200}, false},
      {"buttons below the screen", {area.Bottom - 150, area.Left + 400, 300, 200}, false},
      {"below the screen", {area.Bottom - 5, area.Left + 400, 300, 200}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kKey, true));
      reg.WriteInteger("Top", c.Stored.Top);
      reg.WriteInteger("Left", c.Stored.Left);
      reg.WriteInteger("Width", c.Stored.Width);
      reg.WriteInteger("Height", c.Stored.Height);
      reg.CloseKey();
    }
    auto form = MakeForm("PlotForm", {0, 0, 300, 200});
    RegistrySaver(*form);
    form->Show();
    guitest::ProcessEvents();
    if (c.Kept) {
      EXPECT_EQ(form->Left(), c.Stored.Left);
      EXPECT_EQ(form->Top(), c.Stored.Top);
    }
    EXPECT_TRUE(Inside(form->FrameRect(), area)) << form->FrameRect().Left << "," << form->FrameRect().Top;
    EXPECT_EQ(form->Width(), c.Stored.Width);
    EXPECT_EQ(form->Height(), c.Stored.Height);
    form->Hide();
  }
}

// A place stored under another monitor layout: a window shown there is
// brought back onto the monitor nearest to it, also when there is no window
// to go beside (the main window): with its whole frame (title bar and
// borders) on the work area, made smaller when it is larger than that; a
// place on any monitor of the layout is kept.
TEST_F(PosSaverTest, AStoredPlaceOffEveryMonitorComesBackOntoTheNearestOne) {
  SetTestMonitors({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760), true},
                   {TRect(1000, 0, 2000, 800), TRect(1000, 0, 2000, 760), false}});
  const struct {
    const char* What;
    Place Stored;
    TPoint Shown;  // left, top; a coordinate below 0 counts from the far edge less the frame
    int Height;    // 0: the stored one
  } cases[] = {
      {"on the second monitor", {100, 1200, 300, 200}, {1200, 100}, 0},
      {"beyond the right of every monitor", {100, 2600, 300, 200}, {-2000, 100}, 0},
      {"above every monitor", {-500, 300, 300, 200}, {300, 0}, 0},
      {"left of every monitor, low down", {700, -900, 300, 200}, {0, -760}, 0},
      {"below every monitor", {2000, 300, 300, 200}, {300, -760}, 0},
      {"taller than the monitor, far below", {2000, 1500, 300, 900}, {1500, 0}, -760},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kKey, true));
      reg.WriteInteger("Top", c.Stored.Top);
      reg.WriteInteger("Left", c.Stored.Left);
      reg.WriteInteger("Width", c.Stored.Width);
      reg.WriteInteger("Height", c.Stored.Height);
      reg.CloseKey();
    }
    auto form = MakeForm("PlotForm", {0, 0, 300, 200});
    RegistrySaver(*form);
    form->Show();
    guitest::ProcessEvents();
    const TRect m = form->FrameExtents();
    const int height = c.Height == 0 ? c.Stored.Height : -c.Height - m.Top - m.Bottom;
    EXPECT_EQ(form->Height(), height);
    EXPECT_EQ(form->Left(), c.Shown.X >= 0 ? c.Shown.X : -c.Shown.X - c.Stored.Width - m.Left - m.Right);
    EXPECT_EQ(form->Top(), c.Shown.Y >= 0 ? c.Shown.Y : -c.Shown.Y - height - m.Top - m.Bottom);
    EXPECT_EQ(form->Width(), c.Stored.Width);
    form->Hide();
  }
  SetTestMonitors({});
}

// The place is stored when the window closes; a window only hidden stores
// nothing and the next one comes up at its designed place.
TEST_F(PosSaverTest, ThePlaceIsStoredOnCloseNotOnHide) {
  const Place designed{10, 20, 300, 200};
  const Place moved{70, 60, 310, 240};
  const struct {
    const char* What;
    std::function<void(TForm&)> PutAway;
    Place Next;
  } cases[] = {
      {"closed", [](TForm& f) { f.Close(); }, moved},
      {"hidden", [](TForm& f) { f.Hide(); }, designed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    {
      TRegistry reg;
      reg.DeleteKey(kKeyFromRoot);
      reg.CloseKey();
    }
    {
      auto form = MakeForm("PlotForm", designed);
      RegistrySaver(*form);
      form->Show();
      form->SetBounds(moved.Left, moved.Top, moved.Width, moved.Height);
      c.PutAway(*form);
    }
    auto again = MakeForm("PlotForm", designed);
    RegistrySaver(*again);
    again->Show();
    guitest::ProcessEvents();
    ExpectPlace(*again, c.Next);
    again->Hide();
  }
}

}  // namespace

namespace {

// Every window under the placement rule, whatever place and size it comes
// with: no smaller than its smallest usable size, made smaller (as far as
// that) to fit the monitor when it is sizeable, its whole frame on the
// monitor where it fits at all, else its title bar at the monitor's top
// left; a maximised window is left to the window system.
TEST_F(PosSaverTest, TheRuleKeepsEveryWindowWholeAndUsable) {
  SetTestMonitors({{TRect(0, 0, 1000, 800), TRect(0, 40, 1000, 800), true}});
  const TRect area(0, 40, 1000, 800);
  struct TCase {
    const char* What;
    TFormBorderStyle Border;
    TSize Least;  // MinWidth, MinHeight
    TRect Left;   // where it was left: Left, Top, Width, Height
    TRect Shown;  // Left, Top, Width, Height after the rule; Left < -9999: kept where the window system has it
    TWindowState State;
  };
  const TCase cases[] = {
      {"tiny", bsSizeable, {300, 200}, Rect(100, 100, 10, 10), Rect(100, 100, 300, 200), wsNormal},
      {"larger than the monitor", bsSizeable, {300, 200}, Rect(-50, -50, 3000, 3000), Rect(0, 40, -1, -1), wsNormal},
      {"its smallest size taller than the monitor",
       bsSizeable,
       {300, 900},
       Rect(100, 300, 300, 900),
       Rect(100, 40, 300, 900),
       wsNormal},
      {"a dialog beyond the right edge", bsDialog, {0, 0}, Rect(900, 100, 400, 300), Rect(-1, 100, 400, 300), wsNormal},
      {"a dialog larger than the monitor",
       bsDialog,
       {0, 0},
       Rect(300, 300, 1200, 900),
       Rect(0, 40, 1200, 900),
       wsNormal},
      {"a tool window below the screen",
       bsSizeToolWin,
       {100, 50},
       Rect(100, 900, 200, 150),
       Rect(100, -1, 200, 150),
       wsNormal},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TForm form(nullptr);
    form.SetBorderStyle(c.Border);
    form.SetMinWidth(c.Least.cx);
    form.SetMinHeight(c.Least.cy);
    form.SetBounds(c.Left.Left, c.Left.Top, c.Left.Right, c.Left.Bottom);
    form.Show();
    guitest::ProcessEvents();
    const TRect m = form.FrameExtents();
    const int width = c.Shown.Right >= 0 ? c.Shown.Right : area.Width() - m.Left - m.Right;
    const int height = c.Shown.Bottom >= 0 ? c.Shown.Bottom : area.Height() - m.Top - m.Bottom;
    EXPECT_EQ(form.Width(), width);
    EXPECT_EQ(form.Height(), height);
    EXPECT_EQ(form.Left(), c.Shown.Left >= 0 ? c.Shown.Left : area.Right - width - m.Left - m.Right);
    EXPECT_EQ(form.Top(), c.Shown.Top >= 0 ? c.Shown.Top : area.Bottom - height - m.Top - m.Bottom);
    form.Hide();
  }
  SetTestMonitors({});
}

// A window of a default place comes beside the window that opened it the
// first time it shows, unless its position saver had a place to put back;
// after that it stays where it was left.
TEST_F(PosSaverTest, ADefaultPlaceIsBesideTheOpenerUnlessAPlaceWasStored) {
  const TRect area = Screen->WorkAreaRect();
  TForm opener(nullptr);
  opener.SetBounds(area.Left, area.Top, 300, 150);
  opener.Show();
  guitest::ProcessEvents();
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "a place stored" : "nothing stored");
    {
      TRegistry reg;
      reg.DeleteKey(kKeyFromRoot);
      reg.CloseKey();
      if (stored) {
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger("Top", area.Top + 20);
        reg.WriteInteger("Left", area.Left + 30);
        reg.CloseKey();
      }
    }
    opener.SetFocus();
    opener.Show();
    auto form = MakeForm("PlotForm", {area.Top, area.Left, 200, 100});
    form->SetPosition(poDefaultPosOnly);
    RegistrySaver(*form);
    form->Show();
    guitest::ProcessEvents();
    if (stored) {
      EXPECT_EQ(form->Left(), area.Left + 30);
      EXPECT_EQ(form->Top(), area.Top + 20);
    } else {
      EXPECT_FALSE(Overlap(form->FrameRect(), opener.FrameRect()));
    }
    // Left somewhere, hidden and shown again: where it was left (or, with a
    // place stored, that place again: the saver puts it back at each show).
    form->SetBounds(area.Left + 50, area.Top + 250, 200, 100);
    form->Hide();
    opener.Show();
    form->Show();
    guitest::ProcessEvents();
    EXPECT_EQ(form->Left(), area.Left + (stored ? 30 : 50));
    EXPECT_EQ(form->Top(), area.Top + (stored ? 20 : 250));
    form->Hide();
  }
}

}  // namespace
