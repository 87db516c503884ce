// The menu a right click opens on a control opens by Shift+F10 and by the
// Menu key too, on the control that has the focus. In every window of the
// program (those of its start-up list, the views and plots its commands
// make, the chart editor), each control that takes the focus is
// right-clicked where the keys open its menu (a grid's current cell, a tab
// row's chosen tab, the middle of others), and each one a menu opened for is
// a row: Shift+F10 and the Menu key open the same menu at the same place,
// with the same items enabled. Every menu the window gives a control (its
// PopupMenu) that holds or is a control taking the focus opens so. A menu is
// no window the window manager lists (no task bar shows it). Through the X
// server under a window manager (test_app_heldkeys), a person's clicks and
// keys; elsewhere through the program's own input path.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/common/startupwindow.h"
#include "chart/core/chart.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/edit_chart.h"
#include "chart/editor/registration.h"
#include "chart/series/line_series.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/menus/menus.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"
#include "toolbar/items.h"
#include "toolbar/menu_loop.h"
#include "toolbar/popup_menu.h"
#include "toolbar/popup_window.h"
#include "toolbar/views.h"

using namespace mainwindowtest;

namespace {

constexpr uint32_t kMenuShift = 0xffe1, kMenuF10 = 0xffc7, kMenuKey = 0xff67, kMenuEscape = 0xff1b;

std::string MenuControlName(const TComponent* c) { return c->Name().empty() ? c->ClassName() : c->Name(); }

// A menu as the user sees it open: each item shown, "(off)" after a disabled
// one; where its window lies on the screen; whether the window manager lists
// its window; the menu's items (its root).
struct TMenuSeen {
  std::vector<std::string> Items;
  TRect Window;
  bool Listed = false;
  const TTBCustomItem* Root = nullptr;
};

TTBPopupWindow* OpenMenuWindow() {
  TTBModalHandler* h = TTBModalHandler::Active();
  TTBView* v = h ? h->RootView() : nullptr;
  return v && v->Window() ? PopupWindowOf(v->Window()) : nullptr;
}

TMenuSeen SeeMenu() {
  TMenuSeen seen;
  TTBView* v = TTBModalHandler::Active()->RootView();
  seen.Root = v->ParentItem();
  for (int i = 0; i < v->ViewerCount(); ++i) {
    const TTBItemViewer* iv = v->Viewers(i);
    if (!iv->Show || iv->Item->Caption().empty()) continue;
    seen.Items.push_back(iv->Item->Caption() + (iv->Item->Enabled() ? "" : " (off)"));
  }
  if (TTBPopupWindow* w = OpenMenuWindow()) {
    seen.Window = Rect(w->Left(), w->Top(), w->Left() + w->Width(), w->Top() + w->Height());
    seen.Listed = windowmanager::Running() && windowmanager::ManagerLists(w);
  }
  return seen;
}

enum class TOpen { RightClick, ShiftF10, MenuKey };

const char* OpenName(TOpen How) {
  switch (How) {
    case TOpen::RightClick: return "a right click";
    case TOpen::ShiftF10: return "Shift+F10";
    default: return "the Menu key";
  }
}

// The screen point of a control's client point.
TPoint OnScreen(TControl* c, TPoint p) { return c->ClientToScreen(p); }

// Opens c's menu as asked, sees it once it shows and closes it with Escape:
// none when nothing opened. A person's input: under a window manager
// through the X server, the keys some 80 ms apart.
std::optional<TMenuSeen> OpenMenu(TCustomForm* window, TWinControl* c, TOpen How) {
  std::optional<TMenuSeen> seen;
  std::optional<std::chrono::steady_clock::time_point> escaped;
  const bool x = windowmanager::Running();
  bool sent = !x;
  // Inside the menu's loop: seen as it shows, then Escape.
  TTimer watch(nullptr);
  watch.SetInterval(10);
  watch.SetOnTimer([&](TObject*) {
    TTBPopupWindow* w = OpenMenuWindow();
    if (!w) return;
    if (!seen) {
      if (!w->Visible() || (x && !w->HandleAllocated())) return;
      seen = SeeMenu();
    }
    // A person lets go of the keys before striking Escape (Shift+Escape is a
    // manager's key), and strikes it again while the menu stays.
    const auto now = std::chrono::steady_clock::now();
    if (!sent || (escaped && now - *escaped < std::chrono::milliseconds(x ? 200 : 30))) return;
    if (x) windowmanager::FakeKeyStroke(kMenuEscape);
    else TTBModalHandler::Active()->RootView()->EndModal();
    escaped = now;
  });
  watch.SetEnabled(true);
  const TPoint at = c->KeyboardMenuPoint();
  if (x) {
    EXPECT_TRUE(windowmanager::Activate(window)) << windowmanager::Describe(window);
    if (How != TOpen::RightClick) {
      c->SetFocus();
      EXPECT_TRUE(windowmanager::WaitFor("the focus on " + MenuControlName(c), [c] { return c->Focused(); }));
    }
    // Each key once the one before was taken and a person's moment passed.
    std::vector<std::pair<uint32_t, bool>> keys;
    if (How == TOpen::ShiftF10) keys = {{kMenuShift, true}, {kMenuF10, true}, {kMenuF10, false}, {kMenuShift, false}};
    else if (How == TOpen::MenuKey) keys = {{kMenuKey, true}, {kMenuKey, false}};
    std::vector<windowmanager::TStep> steps;
    auto last = std::chrono::steady_clock::now();
    auto paced = [&last] { return std::chrono::steady_clock::now() - last >= std::chrono::milliseconds(80); };
    if (How == TOpen::RightClick) {
      steps.push_back(
          {"the right click", [] { return true; }, [&] { windowmanager::FakeRightClick(OnScreen(c, at)); }});
    }
    for (const auto& [key, down] : keys)
      steps.push_back({"a key", paced, [&, key = key, down = down] {
                         windowmanager::FakeKey(key, down);
                         last = std::chrono::steady_clock::now();
                       }});
    uint32_t mark = 0;
    steps.push_back({"the input sent", paced, [&] {
                       sent = true;
                       mark = windowmanager::MarkServerQueue();
                     }});
    steps.push_back({"the input taken, and a menu it opened closed",
                     [&] { return windowmanager::ServerQueueMarked(mark) && !TTBModalHandler::Active(); },
                     {}});
    EXPECT_TRUE(windowmanager::RunSteps(steps, [] {
      if (TTBModalHandler* menu = TTBModalHandler::Active()) menu->RootView()->EndModal();
      return !TTBModalHandler::Active();
    }));
  } else {
    window->Perform(CM_ACTIVATE, 0, 0);
    if (How == TOpen::RightClick) {
      guitest::WindowClick(c, at.X, at.Y, mbRight);
    } else {
      c->SetFocus();
      if (How == TOpen::ShiftF10) guitest::Key(c, VK_F10, "", {ssShift});
      else guitest::Key(c, VK_APPS);
    }
    guitest::ProcessEvents();
  }
  watch.SetEnabled(false);
  EXPECT_EQ(TTBModalHandler::Active(), nullptr) << "a menu left open";
  return seen;
}

// The controls of a window a user can give the focus to, shown and enabled.
std::vector<TWinControl*> FocusableControls(TWinControl* parent) {
  std::vector<TWinControl*> out;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!c || !c->Showing() || !c->Enabled()) continue;
    if (c->TabStop() && c->CanFocus()) out.push_back(c);
    for (TWinControl* d : FocusableControls(c)) out.push_back(d);
  }
  return out;
}

bool HoldsFocusable(TWinControl* c) {
  return (c->TabStop() && c->CanFocus() && c->Showing() && c->Enabled()) || !FocusableControls(c).empty();
}

// The menus the window gives its controls that a user could open on a
// control taking the focus: each control's own automatic menu, where the
// control takes the focus or holds one that does.
std::map<const TTBCustomItem*, std::string> GivenMenus(TWinControl* parent) {
  std::map<const TTBCustomItem*, std::string> out;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || !w->Showing()) continue;
    if (auto* menu = dynamic_cast<TTBPopupMenu*>(w->PopupMenu()); menu && menu->AutoPopup() && HoldsFocusable(w))
      out.emplace(menu->Items(), MenuControlName(w) + "'s menu " + MenuControlName(menu));
    for (const auto& m : GivenMenus(w)) out.insert(m);
  }
  return out;
}

class MenuKeys : public StartedProgramTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  }

  // Every control of the window that takes the focus and opens a menu by a
  // right click opens the same one by each key.
  void CheckWindow(TCustomForm* window) {
    SCOPED_TRACE(MenuControlName(window));
    if (windowmanager::Running()) {
      ASSERT_TRUE(windowmanager::WaitUntilSettled(window));
      EXPECT_TRUE(windowmanager::ManagerLists(window)) << "the window itself is one the manager lists";
    }
    std::map<const TTBCustomItem*, std::string> given = GivenMenus(window);
    for (TWinControl* c : FocusableControls(window)) {
      if (!c->Showing() || !c->CanFocus()) continue;
      SCOPED_TRACE(MenuControlName(c));
      const std::optional<TMenuSeen> clicked = OpenMenu(window, c, TOpen::RightClick);
      if (!clicked) continue;
      ++Menus;
      given.erase(clicked->Root);
      EXPECT_FALSE(clicked->Listed) << "the menu's window is listed by the window manager";
      const TPoint origin = OnScreen(c, Point(0, 0));
      const TRect control = Rect(origin.X, origin.Y, origin.X + c->ClientWidth(), origin.Y + c->ClientHeight());
      for (const TOpen how : {TOpen::ShiftF10, TOpen::MenuKey}) {
        SCOPED_TRACE(OpenName(how));
        const std::optional<TMenuSeen> keyed = OpenMenu(window, c, how);
        ASSERT_TRUE(keyed) << "no menu opened";
        EXPECT_EQ(keyed->Root, clicked->Root) << "another menu";
        EXPECT_EQ(keyed->Items, clicked->Items);
        EXPECT_EQ(keyed->Window.Left, clicked->Window.Left);
        EXPECT_EQ(keyed->Window.Top, clicked->Window.Top);
        TRect common;
        EXPECT_TRUE(IntersectRect(common, keyed->Window, control)) << "the menu opens away from the control";
        EXPECT_FALSE(keyed->Listed) << "the menu's window is listed by the window manager";
      }
    }
    for (const auto& [root, what] : given) ADD_FAILURE() << what << " opens on no control that takes the focus";
    RecordProperty("menus", Menus);
  }

  // Shows the window in front of the others, the model read.
  void Front(TCustomForm* window) {
    if (!window->Visible()) window->Show();
    window->BringToFront();
    if (windowmanager::Running()) {
      EXPECT_TRUE(windowmanager::Activate(window)) << windowmanager::Describe(window);
    }
  }

  TTempDir Dir;
  int Menus = 0;  // the controls a right click opened a menu on
};

// The windows of the start-up list, the main window, then those the program
// makes on a command: the input's text view, the data plot, the chart editor
// (at its data page, over a chart of one line).
int WindowCount() { return static_cast<int>(TStartUpWindows::Places().size()) + 4; }
constexpr int kMenuWindows = 22;

TEST_P(MenuKeys, OpenTheMenuARightClickOpensAtTheFocusedControl) {
  if (guitest::ChordOnly()) GTEST_SKIP() << "the close chord alone is held in this run";
  ASSERT_EQ(WindowCount(), kMenuWindows) << "every window has its row";
  TDialogResponder quiet;
  Start();
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  ASSERT_TRUE(Model && Model->Loaded);
  const int places = static_cast<int>(TStartUpWindows::Places().size());
  const int row = GetParam();
  if (row < places) {
    TCustomForm* window = TStartUpWindows::Places()[static_cast<size_t>(row)]->Window();
    Front(window);
    CheckWindow(window);
  } else if (row == places) {
    Front(Form.get());
    CheckWindow(Form.get());
  } else if (row == places + 1) {
    Form->actViewInput->Execute();
    ASSERT_NE(Form->InputViewWindow, nullptr);
    Front(Form->InputViewWindow);
    CheckWindow(Form->InputViewWindow);
  } else if (row == places + 2) {
    Form->ProcessFile(Dir.File("xray-cw.dat"));
    ASSERT_NE(DataPlotWindow, nullptr);
    Front(DataPlotWindow);
    CheckWindow(DataPlotWindow);
  } else {
    RegisterChartEditorUnits();
    TForm host(nullptr);
    auto* chart = new TChart(&host);
    chart->SetParent(&host);
    auto* line = new TLineSeries(chart);
    line->SetParentChart(chart);
    for (double y : {10.0, 20.0, 30.0}) line->AddSingleValue(y);
    bool shown = false;
    const TModalFormHandler previous = SetModalFormHandler([&](TCustomForm* f) {
      shown = true;
      if (auto* editor = dynamic_cast<TChartEditForm*>(f)) {
        Front(editor);
        editor->ChartGrid1->SetFocus();
        CheckWindow(editor);
      }
      return mrCancel;
    });
    EditChartAtPage(nullptr, chart, cetSeriesData);
    SetModalFormHandler(previous);
    EXPECT_TRUE(shown);
  }
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) != Form.get()) Screen->Forms(i)->Hide();
  LastActiveControl = nullptr;
  ModelChangedForTests = false;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, MenuKeys, ::testing::Range(0, kMenuWindows));

}  // namespace
