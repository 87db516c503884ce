// Every dialog of the window system opens over the window that asks it, whole
// on the screen: under a real window manager (run by
// tests/scripts/with_window_manager.py), the main window is put in the middle
// of the screen, in its corners and against its bottom edge, and asks each
// kind of dialog there: the program's own "Save Input File?" (Close with an
// edited model), a message box, an input box, the open, save, folder, colour
// and font dialogs. Each dialog's frame, as the X server has it, lies on the
// work area, centred over the main window's frame as far as the work area
// lets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main/mainwindow.h"
#include "app/modelchanged.h"
#include "app/programtest.h"
#include "app/state/programstate.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/formplacement.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "support/dialogresponder.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"

namespace {

std::string ExampleFolder() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/examples/";
}

std::string FrameText(const TRect& r) {
  std::ostringstream s;
  s << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
  return s.str();
}

class QuestionPlacement : public mainwindowtest::StartedProgramTest {};

TEST_F(QuestionPlacement, EveryDialogOpensOverItsAskerWholeOnTheScreen) {
  if (!windowmanager::Running())
    GTEST_SKIP() << "no window manager on this display: run through tests/scripts/with_window_manager.py";
  TTempDir dir;
  ASSERT_TRUE(CopyFile(ExampleFolder() + "xray-cw.inp", dir.File("xray-cw.inp"), false));
  ASSERT_TRUE(CopyFile(ExampleFolder() + "xray-cw.dat", dir.File("xray-cw.dat"), false));
  Start();
  {
    TDialogResponder quiet;
    Form->ProcessFile(dir.File("xray-cw.inp"));
  }
  ASSERT_TRUE(Model && Model->Loaded);
  // The dialogs are the window system's, as the program shows them.
  struct TPlatformDialogs {
    TDialogHandler Saved = SetDialogHandler({});
    TCommonDialogHandler SavedCommon = SetCommonDialogHandler({});
    TPlatformDialogs() { InstallPlatformDialogs(); }
    ~TPlatformDialogs() {
      SetDialogHandler(std::move(Saved));
      SetCommonDialogHandler(std::move(SavedCommon));
    }
  } dialogs;
  TCustomForm* main = Form.get();
  constexpr uint32_t kEscape = 0xff1b;

  struct TKind {
    const char* What;
    std::function<void()> Ask;
  };
  TOpenDialog open(nullptr);
  TSaveDialog save(nullptr);
  TSelectDirectoryDialog folder(nullptr);
  TColorDialog colour(nullptr);
  TFontDialog font(nullptr);
  const TKind kinds[] = {
      {"\"Save Input File?\" on Close",
       [&] {
         ModelChangedForTests = true;
         Form->actClose->Execute();
       }},
      {"a message box", [] { MessageBox("Replace the file?", "Confirm", MB_YESNO | MB_ICONQUESTION); }},
      {"an input box", [] { InputBox("Scale", "A value:", "1"); }},
      {"the open dialog", [&] { open.Execute(); }},
      {"the save dialog", [&] { save.Execute(); }},
      {"the folder dialog", [&] { folder.Execute(); }},
      {"the colour dialog", [&] { colour.Execute(); }},
      {"the font dialog", [&] { font.Execute(); }},
  };
  const TRect a = windowmanager::WorkAreas().front();
  struct TAskerPlace {
    const char* What;
    std::function<TPoint(TSize)> TopLeft;  // of the asker's frame, from its frame's size
  };
  const TAskerPlace places[] = {
      {"in the middle",
       [a](TSize f) { return Point(a.Left + (a.Width() - f.cx) / 2, a.Top + (a.Height() - f.cy) / 2); }},
      {"in the top left corner", [a](TSize) { return Point(a.Left, a.Top); }},
      {"in the bottom right corner", [a](TSize f) { return Point(a.Right - f.cx, a.Bottom - f.cy); }},
      {"at the bottom edge, left", [a](TSize f) { return Point(a.Left + 30, a.Bottom - f.cy); }},
  };
  for (const TAskerPlace& place : places)
    for (const TKind& kind : kinds) {
      const std::string what = std::string(kind.What) + ", asked by the main window " + place.What;
      SCOPED_TRACE(what);
      const TRect e = main->FrameExtents();
      const TPoint at = place.TopLeft(TSize{main->Width() + e.Left + e.Right, main->Height() + e.Top + e.Bottom});
      main->SetBounds(at.X, at.Y, main->Width(), main->Height());
      ASSERT_TRUE(windowmanager::WaitUntilSettled(main));
      TRect asker, frame;
      const std::vector<windowmanager::TStep> steps = {
          {"the main window in front, with the keys",
           [&] { return main->Active() && windowmanager::TakesKeys(main); },
           {}},
          {"the dialog asked", [] { return true; },
           [&] {
             asker = windowmanager::Managed(main).Frame();
             // Asked from the program's loop: the steps go on inside the dialog's.
             QueueCall([&] { kind.Ask(); });
           }},
          {"the dialog up and framed, with the keys",
           [] {
             QWidget* d = windowmanager::ModalWindowSettled();
             return d && windowmanager::TakesKeys(d);
           },
           [&] {
             frame = windowmanager::Managed(windowmanager::ModalWindowSettled()).Frame();
             if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS"))
               windowmanager::SaveScreen(std::string(shots) + "/dialog " + what + ".png");
             windowmanager::FakeKeyStroke(kEscape);
           }},
          {"the dialog answered", [] { return !windowmanager::ModalWindowUp(); }, {}},
      };
      if (!main->Active()) windowmanager::Activate(main);
      EXPECT_TRUE(windowmanager::RunSteps(steps, [&] {
        if (const char* shots = std::getenv("ZELVORA_WINDOW_SHOTS"))
          windowmanager::SaveScreen(std::string(shots) + "/dialog " + what + ", stuck.png");
        windowmanager::CloseModalWindows();
        return !windowmanager::ModalWindowUp();
      }));
      ASSERT_GT(frame.Width(), 0);
      EXPECT_TRUE(frame.Left >= a.Left && frame.Top >= a.Top && frame.Right <= a.Right && frame.Bottom <= a.Bottom)
          << "frame " << FrameText(frame) << " on the work area " << FrameText(a);
      // Centred over the asker as far as the work area lets it: within the few
      // pixels by which a dialog's frame may differ from the one the program
      // expected before the manager framed it.
      const TPoint expected = QuestionPlace(TSize{frame.Width(), frame.Height()}, asker);
      EXPECT_LE(std::abs(frame.Left - expected.X), 4)
          << "frame " << FrameText(frame) << " over the asker " << FrameText(asker) << ", expected at " << expected.X
          << "," << expected.Y;
      EXPECT_LE(std::abs(frame.Top - expected.Y), 4)
          << "frame " << FrameText(frame) << " over the asker " << FrameText(asker) << ", expected at " << expected.X
          << "," << expected.Y;
    }
  ModelChangedForTests = false;
}

}  // namespace
