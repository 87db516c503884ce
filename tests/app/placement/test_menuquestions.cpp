// A menu never holds a question: under a real window manager (run by
// tests/scripts/with_window_manager.py), with input given through the X
// server as a person gives it, a menu of the text window is opened every way
// (a click, Alt, Alt+letter) and left every way (Escape, F10, Alt, a click
// elsewhere, or not at all), then the window's close box is clicked. The menu is gone
// before its "Save the file?" shows, and the question answers to a key and
// to the mouse: Cancel keeps the window and its text, and no menu runs on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/modelchanged.h"
#include "app/programtest.h"
#include "app/text/texteditor.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"
#include "toolbar/menu_loop.h"

namespace {

constexpr uint32_t kEscape = 0xff1b, kF10 = 0xffc7, kAlt = 0xffe9, kLetterF = 'f';

std::string Examples() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/examples/";
}

class MenuQuestions : public mainwindowtest::StartedProgramTest {};

bool MenuRuns() { return TTBModalHandler::Active() != nullptr; }
bool SubmenuOpen() { return MenuRuns() && TTBModalHandler::Active()->RootView()->OpenViewerView(); }

TEST_F(MenuQuestions, AQuestionRaisedAfterAMenuAnswersToKeysAndMouse) {
  if (!windowmanager::Running())
    GTEST_SKIP() << "no window manager on this display: run through tests/scripts/with_window_manager.py";
  TTempDir dir;
  ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", dir.File("xray-cw.inp"), false));
  ASSERT_TRUE(CopyFile(Examples() + "xray-cw.dat", dir.File("xray-cw.dat"), false));
  Start();
  // The questions are the window system's message boxes, as the program shows them.
  struct TPlatformDialogs {
    TDialogHandler Saved = SetDialogHandler({});
    TPlatformDialogs() { InstallPlatformDialogs(); }
    ~TPlatformDialogs() { SetDialogHandler(std::move(Saved)); }
  } dialogs;
  Form->ProcessFile(dir.File("xray-cw.inp"));
  Form->actManualEdit->Execute();
  TEditForm* editor = Form->ManualEditWindow;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(windowmanager::WaitUntilSettled(editor));
  const std::string text = editor->RichEdit1->Text() + "typed";

  auto fileItem = [&] {
    TTBView* bar = editor->TBToolbar1->View();
    TTBItemViewer* v = bar->Find(editor->TBToolbar1->Items()->Items(0));
    const TRect r = v->BoundsRect;
    return editor->TBToolbar1->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };
  auto textArea = [&] {
    return editor->RichEdit1->ClientToScreen(TPoint(editor->RichEdit1->Width() / 2, editor->RichEdit1->Height() / 2));
  };
  auto press = [](uint32_t key) { return [key] { windowmanager::FakeKeyStroke(key); }; };
  struct TOpen {
    const char* Name;
    std::function<void()> Act;
    bool Submenu;  // a submenu drops down
  };
  const TOpen opens[] = {
      {"a click on File", [&] { windowmanager::FakeClick(fileItem()); }, true},
      {"Alt", press(kAlt), false},
      {"Alt+F",
       [] {
         windowmanager::FakeKey(kAlt, true);
         windowmanager::FakeKeyStroke(kLetterF);
         windowmanager::FakeKey(kAlt, false);
       },
       true},
  };
  struct TLeave {
    const char* Name;
    std::function<void()> Act;
    std::function<bool()> Done;
  };
  const TLeave leaves[] = {
      {"Escape", press(kEscape), [] { return !SubmenuOpen(); }},
      {"F10", press(kF10), [] { return !MenuRuns(); }},
      {"Alt", press(kAlt), [] { return !MenuRuns(); }},
      {"a click elsewhere", [&] { windowmanager::FakeClick(textArea()); }, [] { return !MenuRuns(); }},
      {"not left", {}, [] { return true; }},
  };
  for (const TOpen& open : opens)
    for (const TLeave& leave : leaves)
      for (bool mouse : {false, true}) {
        const std::string what =
            std::string(open.Name) + ", " + leave.Name + ", answered " + (mouse ? "by mouse" : "by key");
        SCOPED_TRACE(what);
        editor->RichEdit1->SetText(text);
        editor->RichEdit1->SetModified(true);
        const std::vector<windowmanager::TStep> steps = {
            // A window manager may leave the focus elsewhere after the last
            // question: a click into the text brings the window back, as a
            // user would.
            {"the text window shown", [&] { return windowmanager::Up(editor); },
             [&] {
               if (!editor->Active()) windowmanager::FakeClick(textArea());
             }},
            {"the text window in front, with the keys",
             [&] { return editor->Active() && windowmanager::TakesKeys(editor); },
             {}},
            {"the menu opened", [] { return true; }, open.Act},
            {"the menu shows", [&] { return MenuRuns() && (!open.Submenu || SubmenuOpen()); },
             [&] {
               if (leave.Act) leave.Act();
             }},
            {"the menu left", leave.Done, [&] { windowmanager::FakeClick(windowmanager::CloseBoxOf(editor)); }},
            {"the question shows", [] { return windowmanager::QuestionUp() && !MenuRuns(); },
             [&] {
               if (mouse) windowmanager::FakeClick(windowmanager::QuestionButton("Cancel"));
               else windowmanager::FakeKeyStroke(kEscape);
             }},
            {"the question answered", [] { return !windowmanager::ModalWindowUp(); }, {}},
        };
        // A question inside a menu that would take no answer is taken down
        // from inside the menu's loop, so that the next case can start.
        const ::testing::AssertionResult done = windowmanager::RunSteps(steps, [] {
          windowmanager::CloseModalWindows();
          if (TTBModalHandler* menu = TTBModalHandler::Active()) menu->RootView()->EndModal();
          return !MenuRuns() && !windowmanager::ModalWindowUp();
        });
        if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS"); shots && !done)
          windowmanager::SaveScreen(std::string(shots) + "/menu " + what + ", stuck.png");
        EXPECT_TRUE(done);
        EXPECT_FALSE(MenuRuns());
        EXPECT_TRUE(editor->Visible());
        EXPECT_EQ(editor->RichEdit1->Text(), text);
        if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS"))
          windowmanager::SaveScreen(std::string(shots) + "/menu " + what + ".png");
      }
  editor->RichEdit1->SetModified(false);
  ModelChangedForTests = false;
}

}  // namespace
