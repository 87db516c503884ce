// Modal windows hold the windows that showed before them: while a common
// dialog, a message box, an input box or a modal form runs, no key, click or
// application key (menu key, shortcut) reaches the other windows, whoever
// answers the modal window; windows shown from inside it take input, and the
// held windows take it again when it ends. Keys typed into a window of the
// window system's own are never a form's application keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/ui/application/appkeys.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/modality.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// A control painted by the layer that records the keys reaching it.
class TKeyRecorder : public TCustomControl {
public:
  explicit TKeyRecorder(TComponent* owner) : TCustomControl(owner) { FTabStop = true; }
  std::vector<uint16_t> Keys;
  void KeyDown(uint16_t& Key, TShiftState Shift) override {
    Keys.push_back(Key);
    TCustomControl::KeyDown(Key, Shift);
  }
};

// A window with a key recorder, an edit box and a button, and the
// application keys offered for it.
struct TWatchedWindow {
  explicit TWatchedWindow(int left) : Form(nullptr) {
    Form.SetBounds(left, 40, 260, 120);
    Pad = new TKeyRecorder(&Form);
    Pad->SetParent(&Form);
    Pad->SetBounds(0, 0, 40, 40);
    Edit = new TEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(50, 0, 100, 21);
    Button = new TButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(50, 40, 75, 25);
    Button->OnClick = [this](TObject*) { ++Clicks; };
    Proc = AddAppKeyProc([this](TMessage&) {
      TWinControl* target = AppKeyTarget();
      if (target && GetParentForm(target) == &Form) ++AppKeys;
      return false;
    });
  }
  ~TWatchedWindow() { RemoveAppKeyProc(Proc); }
  // Keys, typing and a click, as a user gives them.
  void Work() {
    Key(Pad, 'X');
    Key(Pad, VK_F10);
    Key(Pad, 'F', "f", {ssAlt});
    TypeText(Edit, "ab");
    Click(Button, 5, 5);
  }
  // What of the work reached the window: every kind, or none.
  bool TookNothing() const { return Pad->Keys.empty() && Edit->Text().empty() && Clicks == 0 && AppKeys == 0; }
  bool TookAll() const { return Pad->Keys.size() >= 3 && Edit->Text() == "ab" && Clicks == 1 && AppKeys >= 3; }
  void Forget() {
    Pad->Keys.clear();
    Edit->SetText("");
    Clicks = 0;
    AppKeys = 0;
  }

  TForm Form;
  TKeyRecorder* Pad;
  TEdit* Edit;
  TButton* Button;
  int Clicks = 0;
  int AppKeys = 0;
  uintptr_t Proc;
};

TEST(ModalWindows, HoldTheWindowsShownBeforeThemAndNoneShownFromInside) {
  EnsureGui();
  TWatchedWindow before(20);
  before.Form.Show();
  ProcessEvents();
  // The window takes everything while no modal window runs.
  before.Work();
  ASSERT_TRUE(before.TookAll());
  before.Forget();

  struct TKind {
    const char* Name;
    // Runs a modal window of the kind; Inside runs while it is up.
    std::function<void(const std::function<void()>& Inside)> Run;
  };
  const TKind kinds[] = {
      {"a common dialog",
       [](const std::function<void()>& inside) {
         TCommonDialogResponder files;
         files.Do([&](TCommonDialog*) {
           inside();
           return false;
         });
         TOpenDialog open(nullptr);
         open.Execute();
       }},
      {"a message box",
       [](const std::function<void()>& inside) {
         TDialogResponder dialogs;
         dialogs.OnRequest = [&](const TDialogRequest&) {
           inside();
           return TDialogAnswer{mrNo, "", true};
         };
         MessageDlg("Save Input File?", mtConfirmation, {mbYes, mbNo, mbCancel});
       }},
      {"an input box",
       [](const std::function<void()>& inside) {
         TDialogResponder dialogs;
         dialogs.OnRequest = [&](const TDialogRequest&) {
           inside();
           return TDialogAnswer{mrOk, "1", true};
         };
         InputBox("Phase Number", "Enter number:", "1");
       }},
      {"a modal form",
       [](const std::function<void()>& inside) {
         TModalResponder modal;
         modal.Do([&](TCustomForm*) {
           inside();
           return mrCancel;
         });
         TForm dialog(nullptr);
         dialog.SetBounds(320, 40, 200, 100);
         dialog.ShowModal();
       }},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    bool ran = false;
    kind.Run([&] {
      ran = true;
      EXPECT_EQ(ModalWindowsRunning(), 1);
      EXPECT_FALSE(WindowTakesInput(&before.Form));
      before.Work();
      EXPECT_TRUE(before.TookNothing());
      // A window the modal window opens takes input.
      TWatchedWindow opened(560);
      opened.Form.Show();
      ProcessEvents();
      EXPECT_TRUE(WindowTakesInput(&opened.Form));
      opened.Work();
      EXPECT_TRUE(opened.TookAll());
      // And a modal window inside this one holds both.
      TCommonDialogResponder files;
      files.Do([&](TCommonDialog*) {
        EXPECT_EQ(ModalWindowsRunning(), 2);
        opened.Forget();
        opened.Work();
        EXPECT_TRUE(opened.TookNothing());
        before.Work();
        EXPECT_TRUE(before.TookNothing());
        return false;
      });
      TSaveDialog save(nullptr);
      save.Execute();
      opened.Forget();
      opened.Work();
      EXPECT_TRUE(opened.TookAll());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(ModalWindowsRunning(), 0);
    ProcessEvents();
    before.Work();
    EXPECT_TRUE(before.TookAll());
    before.Forget();
  }
}

// The modal form itself takes its input, its own keys among it.
TEST(ModalWindows, TheModalFormTakesItsOwnInput) {
  EnsureGui();
  TWatchedWindow owner(20);
  owner.Form.Show();
  TWatchedWindow dialog(320);
  TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    EXPECT_EQ(f, &dialog.Form);
    dialog.Work();
    EXPECT_TRUE(dialog.TookAll());
    owner.Work();
    EXPECT_TRUE(owner.TookNothing());
    return mrOk;
  });
  EXPECT_EQ(dialog.Form.ShowModal(), mrOk);
  EXPECT_EQ(modal.Count(), 1);
}

// A window of the window system's own that names a form as its parent (the
// find window here; a file dialog is another) takes its keys itself: Alt+F
// or F10 typed into it is not the form's menu key or shortcut.
TEST(ModalWindows, KeysTypedIntoAWindowOfTheWindowSystemsOwnAreNotTheFormsKeys) {
  EnsureGui();
  TCommonDialogScope noCommonDialogs(nullptr);
  InstallPlatformDialogs();
  {
    TWatchedWindow form(20);
    form.Form.Show();
    form.Form.SetFocus();
    ProcessEvents();
    ASSERT_EQ(Screen->ActiveForm(), &form.Form) << "the find window is to be the active form's";
    TFindDialog find(nullptr);
    find.Execute();
    ProcessEvents();
    ASSERT_TRUE(WindowShowing("Find"));
    EXPECT_TRUE(WindowKey("Find", "Find what:", 'F', "", {ssAlt}));
    EXPECT_TRUE(WindowKey("Find", "Find what:", VK_F10));
    EXPECT_TRUE(WindowKey("Find", "Find what:", 'C', "c"));
    EXPECT_EQ(form.AppKeys, 0);
    EXPECT_EQ(WindowText("Find", "Find what:"), "c");
    find.CloseDialog();
  }
}

}  // namespace
