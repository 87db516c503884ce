// A key belongs to the window that took its press: when a message box takes
// the press of Escape or Enter and closes, or a menu takes it and ends, the
// release that the window system then sends to the window below acts on
// nothing there (a window that closes on Escape's release stays, a menu bar
// does not open on Alt's), while keys typed into the window itself reach it
// whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/appkeys.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/menus/menuloop.h"
#include "support/gui/guitest.h"
#include "support/gui/questionkeys.h"
#include "support/tempdir.h"

using namespace guitest;

namespace {

// A window that closes on Escape's release and records every key release,
// press and menu request (Alt pressed and released alone) that reaches it.
struct TBeneath {
  TBeneath() : Form(nullptr) {
    Form.SetBounds(40, 40, 300, 140);
    Form.SetKeyPreview(true);
    Form.OnKeyDown = [this](TObject*, uint16_t&, TShiftState) { ++Presses; };
    Form.OnKeyUp = [this](TObject*, uint16_t& Key, TShiftState) {
      Keys.push_back("up " + std::to_string(Key));
      if (Key == VK_ESCAPE) Form.Close();
    };
    Edit = new TEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(10, 10, 120, 21);
    Ask = new TButton(&Form);
    Ask->SetParent(&Form);
    Ask->SetBounds(10, 50, 75, 25);
    Proc = AddAppKeyProc([this](TMessage& M) {
      if (M.Msg == CM_APPSYSCOMMAND && M.LParam == 0) ++MenuRequests;
      return false;
    });
    Form.Show();
    Edit->SetFocus();
    ProcessEvents();
  }
  ~TBeneath() { RemoveAppKeyProc(Proc); }
  // A key typed into the window as the window system delivers it.
  void Type(uint16_t Vk) {
    KeyEvent(Edit, true, Vk);
    KeyEvent(Edit, false, Vk);
  }

  TForm Form;
  TEdit* Edit;
  TButton* Ask;
  uintptr_t Proc;
  std::vector<std::string> Keys;
  int MenuRequests = 0;
  int Presses = 0;
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& k : v) s += k + "; ";
  return s;
}

// Every kind of question the dialog service puts.
struct TQuestion {
  const char* Name;
  std::function<int()> Ask;
  bool TakesSpace;  // a space answers it (an input box types it instead)
};

std::vector<TQuestion> Questions() {
  return {
      {"a loss question",
       [] {
         return MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel});
       },
       true},
      {"a yes or no confirmation",
       [] {
         return MessageDlg("Delete?", mtConfirmation, {mbYes, mbNo});
       },
       true},
      {"an OK or Cancel confirmation",
       [] {
         return MessageDlg("Go on?", mtConfirmation, {mbOK, mbCancel});
       },
       true},
      {"a question before a removal", [] { return AskBeforeRemoval("Delete?") ? mrYes : mrNo; }, true},
      {"an OK or Cancel before a removal",
       [] {
         return AskBeforeRemoval("Delete record?", {mbOK, mbCancel}) ? mrOk : mrCancel;
       },
       true},
      {"a message box", [] { return MessageBox("Save?", "Question", MB_YESNOCANCEL | MB_ICONQUESTION); }, true},
      {"a message", [] { return (ShowMessage("Done."), 1); }, true},
      {"an input box",
       [] {
         std::string v = "1";
         return InputQuery("Number", "Enter a number:", v) ? 1 : 0;
       },
       false},
      // A key held down in the first is still down when the second comes.
      {"a question after a question",
       [] {
         const int first = MessageDlg("Delete?", mtConfirmation, {mbYes, mbNo});
         return first * 100 + MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel});
       },
       true},
  };
}

// Each of them answered by each key over a window that acts on key
// releases: the window gets no key of it, stays, and opens no menu; the
// answer is the one a click on the button the key picks gives.
TEST(KeyOwners, TheKeysThatAnswerAQuestionNeverReachTheWindowBelow) {
  EnsureGui();
  const std::vector<TQuestion> questions = Questions();
  std::vector<TKeyQuestion> tries;
  for (const TQuestion& q : questions)
    tries.push_back({q.Name, !q.TakesSpace, [&q](TAnswerKey key, TAnswerWay way) {
                       TBeneath beneath;
                       int answer = -1;
                       beneath.Ask->OnClick = [&](TObject*) { answer = q.Ask(); };
                       TAnsweredQuestion a;
                       a.Answered = AnswerQuestion([&] { Click(beneath.Ask, 5, 5); }, key, way);
                       a.Left = std::to_string(answer);
                       if (way != awMouse) {
                         EXPECT_TRUE(beneath.Form.Visible());
                         EXPECT_EQ(Joined(beneath.Keys), "");
                         EXPECT_EQ(beneath.Presses, 0);
                         EXPECT_EQ(beneath.MenuRequests, 0);
                       }
                       return a;
                     }});
  ExpectKeysAnswerAsTheirButtons(tries);
}

// Return answers a question with its default button: before a removal the
// answer that keeps (No, else Cancel), so that a Return meant for the window
// beneath removes nothing; every other question keeps its first button.
TEST(KeyOwners, ReturnKeepsWhatAQuestionBeforeARemovalWouldRemove) {
  EnsureGui();
  const struct {
    const char* Name;
    std::function<int()> Ask;
    int Answer;  // Return's
  } cases[] = {
      {"a removal, Yes or No", [] { return AskBeforeRemoval("Delete?") ? mrYes : mrNo; }, mrNo},
      {"a removal, OK or Cancel",
       [] {
         return AskBeforeRemoval("Delete record?", {mbOK, mbCancel}) ? mrOk : mrCancel;
       },
       mrCancel},
      {"a removal told as information",
       [] {
         return AskBeforeRemoval("Overwrite ?", {mbYes, mbNo}, mtInformation) ? mrYes : mrNo;
       },
       mrNo},
      {"a confirmation, Yes or No",
       [] {
         return MessageDlg("Go on?", mtConfirmation, {mbYes, mbNo});
       },
       mrYes},
      {"a confirmation, OK or Cancel",
       [] {
         return MessageDlg("Go on?", mtConfirmation, {mbOK, mbCancel});
       },
       mrOk},
      {"a loss question",
       [] {
         return MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel});
       },
       mrYes},
      {"a message box whose second button is its default",
       [] { return MessageBox("OK to overwrite", "Save", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2); }, IDNO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBeneath beneath;
    int answer = -1;
    beneath.Ask->OnClick = [&](TObject*) { answer = c.Ask(); };
    ASSERT_TRUE(AnswerQuestion([&] { Click(beneath.Ask, 5, 5); }, akEnter, awKey));
    EXPECT_EQ(answer, c.Answer);
    EXPECT_TRUE(beneath.Form.Visible());
  }
}

// The questions the platform's own dialogs ask, by the function that asks
// (the house check scripts/question-keys.py names them): answered by each
// key over a window that acts on key releases, the window stays and gets no
// key, and the dialog ends as after a click on the button the key picks.
TEST(KeyOwners, ThePlatformsOwnQuestionsLeaveTheWindowBelowAlone) {
  EnsureGui();
  TTempDir temp;
  const struct {
    const char* Asker;
    std::function<std::string()> Ask;
  } askers[] = {
      {"SelectDirectory",
       [&] {
         // A folder that is not there: the dialog offers to make it; shown
         // again after No, it is cancelled.
         const std::string fresh = temp.File("new");
         RemoveDir(fresh);
         int shown = 0;
         TCommonDialogScope pick([&](TCommonDialog* d) {
           if (shown++) return false;
           static_cast<TSelectDirectoryDialog*>(d)->Directory = fresh;
           return true;
         });
         std::string dir = temp.Path();
         const bool chosen = SelectDirectory(dir, {sdAllowCreate, sdPerformCreate, sdPrompt}, 0);
         return std::string(chosen ? "chosen, " : "not chosen, ") + (DirectoryExists(fresh) ? "made" : "not made");
       }},
      {"MayReplaceFile",
       [&] {
         // The window system's save dialog over a file that is there: it
         // asks; after the answer a dialog still up is cancelled.
         const std::string file = temp.Write("kept.txt", "kept");
         TCommonDialogScope platform(nullptr);
         InstallPlatformDialogs();
         TSaveDialog dialog(nullptr);
         dialog.Title = "Save the text";
         dialog.FileName = file;
         bool stayed = false;
         QueueCall([&] {
           // The question comes up inside the press.
           EXPECT_TRUE(PressWindowButton("Save the text", "Save"));
           stayed = WindowShowing("Save the text");
           if (stayed) {
             EXPECT_TRUE(PressWindowButton("Save the text", "Cancel"));
           }
         });
         const bool saved = dialog.Execute();
         return std::string(saved ? "saved" : "not saved") + (stayed ? ", the dialog stayed, " : ", ") +
                TTempDir::Read(file);
       }},
  };
  std::vector<TKeyQuestion> tries;
  for (const auto& q : askers)
    tries.push_back({q.Asker, false, [&q](TAnswerKey key, TAnswerWay way) {
                       TBeneath beneath;
                       TAnsweredQuestion a;
                       a.Left = "not asked";
                       beneath.Ask->OnClick = [&](TObject*) { a.Left = q.Ask(); };
                       a.Answered = AnswerQuestion([&] { Click(beneath.Ask, 5, 5); }, key, way);
                       EXPECT_TRUE(beneath.Form.Visible());
                       EXPECT_EQ(Joined(beneath.Keys), "");
                       EXPECT_EQ(beneath.Presses, 0);
                       return a;
                     }});
  ExpectKeysAnswerAsTheirButtons(tries);
}

// A key a question took, held while the window manager closes the question
// (Alt+F4): its release and repeats go nowhere, whether they come to the
// window below or never come; the next press of any key there, that one
// included, reaches the window whole. Nothing stays held.
TEST(KeyOwners, AKeyHeldAcrossAQuestionClosedByTheWindowManagerIsNotStuck) {
  EnsureGui();
  // The window system's own message box asks.
  struct TPlatformBoxes {
    TDialogHandler Saved = SetDialogHandler({});
    TPlatformBoxes() { InstallPlatformDialogs(); }
    ~TPlatformBoxes() { SetDialogHandler(std::move(Saved)); }
  } boxes;
  for (bool releaseComes : {true, false})
    for (uint16_t held : {uint16_t(VK_MENU), uint16_t(VK_ESCAPE), uint16_t(VK_RETURN)}) {
      SCOPED_TRACE(std::to_string(held) + (releaseComes ? ", released below" : ", release lost"));
      TBeneath beneath;
      int answer = -1;
      beneath.Ask->OnClick = [&](TObject*) {
        QueueCall(
            [&] { EXPECT_TRUE(PressInBoxAndCloseIt(held, held == VK_MENU ? TShiftState{ssAlt} : TShiftState{})); });
        answer = MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel});
      };
      Click(beneath.Ask, 5, 5);
      ProcessEvents();
      // Enter's press answers before the close; Escape's and the close cancel.
      EXPECT_EQ(answer, static_cast<int>(held == VK_RETURN ? mrYes : mrCancel));
      ASSERT_TRUE(beneath.Form.Visible());
      beneath.Edit->SetFocus();
      if (releaseComes) {
        KeyRepeat(beneath.Edit, held, true);
        KeyRepeat(beneath.Edit, held);
        KeyEvent(beneath.Edit, false, held);
      }
      EXPECT_EQ(Joined(beneath.Keys), "");
      EXPECT_EQ(beneath.Presses, 0);
      EXPECT_EQ(beneath.MenuRequests, 0);
      // The next keys are the window's: Enter whole, Alt alone asks for the
      // menu, Escape's release closes it.
      beneath.Type(VK_RETURN);
      beneath.Type(VK_MENU);
      EXPECT_EQ(Joined(beneath.Keys), "up 13; up 18; ");
      EXPECT_EQ(beneath.MenuRequests, 1);
      beneath.Type(VK_ESCAPE);
      EXPECT_FALSE(beneath.Form.Visible());
    }
}

// The same keys typed into the window itself reach it, press and release
// (Escape's closes it), repeats included; Alt alone asks for its menu.
TEST(KeyOwners, KeysTypedIntoTheWindowReachItWhole) {
  EnsureGui();
  TBeneath beneath;
  beneath.Type(VK_RETURN);
  KeyEvent(beneath.Edit, true, 'A');
  KeyRepeat(beneath.Edit, 'A', true);
  KeyRepeat(beneath.Edit, 'A');
  KeyEvent(beneath.Edit, false, 'A');
  EXPECT_EQ(Joined(beneath.Keys), "up 13; up 65; up 65; up 65; ");
  beneath.Type(VK_MENU);
  EXPECT_EQ(beneath.MenuRequests, 1);
  beneath.Type(VK_ESCAPE);
  EXPECT_FALSE(beneath.Form.Visible());
}

// A loop that took a key's press (a menu that Escape closes, a drag it
// cancels): the release, and the repeats of a key still held, that come
// after it ended are not the window's.
TEST(KeyOwners, AKeyALoopTookIsNotTheWindowsOnceTheLoopEnded) {
  EnsureGui();
  TBeneath beneath;
  TNestedEventLoop loop;
  std::vector<std::string> taken;
  QueueCall([&] { KeyEvent(beneath.Edit, true, VK_ESCAPE); });
  (void)loop.Run(
      [&](const TInputEvent& e) {
        taken.push_back(e.Kind == ikKeyDown ? "down" : "up");
        loop.Quit();
        return irSwallow;
      },
      TLoopHold::Nothing());
  EXPECT_EQ(Joined(taken), "down; ");
  KeyRepeat(beneath.Edit, VK_ESCAPE, true);
  KeyRepeat(beneath.Edit, VK_ESCAPE);
  KeyEvent(beneath.Edit, false, VK_ESCAPE);
  EXPECT_EQ(Joined(beneath.Keys), "");
  EXPECT_EQ(beneath.Presses, 0);
  EXPECT_TRUE(beneath.Form.Visible());
  // The next press is the window's again.
  beneath.Type(VK_ESCAPE);
  EXPECT_FALSE(beneath.Form.Visible());
}

}  // namespace
