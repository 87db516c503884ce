// Ctrl+C, Ctrl+V and Ctrl+X typed into a box act on that box, once, in
// every window the program makes at its start and in every kind of box
// (edit, combo box, memo, spin edit), whichever key the user lets go of
// first: the main window's Copy, Paste and Cut, which have the same keys
// and reach every window, never take them from a box. An Alt chord types
// nothing into a box or a grid's cell. On a display under a
// window manager the keys go through the X server (test_app_heldkeys), as a
// person's fingers give them; elsewhere through the program's key path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/lists/grids.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"

using namespace mainwindowtest;

namespace {

// A box of a kind that takes typed text, as a user finds it in a window.
struct TBox {
  std::string Name;  // "GeneralForm.EPSEdit (edit)"
  std::string Kind;
  TCustomForm* Window;
  TWinControl* Control;
  bool Editable;  // a paste or a cut changes its text
  bool Cuts;      // it has a selection to cut (a spin edit has none)
};

std::string NameOf(const TComponent* c) { return c->Name().empty() ? c->ClassName() : c->Name(); }

std::string TextOf(TWinControl* c) {
  if (auto* memo = dynamic_cast<TCustomMemo*>(c)) return memo->Text();
  return c->Text();
}

// The whole text selected, as a user selects it before copying or pasting.
void SelectWhole(TWinControl* c) {
  if (auto* edit = dynamic_cast<TEdit*>(c)) edit->SelectAll();
  else if (auto* combo = dynamic_cast<TComboBox*>(c)) combo->SelectAll();
  else if (auto* memo = dynamic_cast<TCustomMemo*>(c)) memo->SelectAll();
  // A spin edit selects its whole text when it is entered.
}

// The first box of each kind the user can type into, in every window shown.
std::vector<TBox> BoxesOf(TCustomForm* window) {
  std::vector<TBox> boxes;
  std::vector<std::string> kinds;
  std::vector<TWinControl*> todo{window};
  while (!todo.empty()) {
    TWinControl* parent = todo.front();
    todo.erase(todo.begin());
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
      if (!c || !c->Showing()) continue;
      todo.push_back(c);
      std::string kind;
      bool editable = true, cuts = true;
      if (auto* edit = dynamic_cast<TEdit*>(c)) kind = "edit", editable = !edit->ReadOnly();
      else if (auto* combo = dynamic_cast<TComboBox*>(c);
               combo && (combo->Style() == csDropDown || combo->Style() == csSimple))
        kind = "combo box";
      else if (auto* memo = dynamic_cast<TCustomMemo*>(c)) kind = "memo", editable = !memo->ReadOnly();
      else if (auto* spin = dynamic_cast<TSpinEdit*>(c))
        kind = "spin edit", editable = spin->EditorEnabled(), cuts = false;
      if (kind.empty() || !c->CanFocus() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) continue;
      kinds.push_back(kind);
      boxes.push_back({NameOf(window) + "." + NameOf(c) + " (" + kind + ")", kind, window, c, editable, cuts});
    }
  }
  return boxes;
}

class BoxClipboardKeys : public StartedProgramTest {
protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  }

  // Ctrl down, the letter down, then both let go: the letter first, or Ctrl.
  void Chord(TWinControl* box, char letter, bool ctrlFirst) {
    const std::string typed(1, static_cast<char>(letter - 'A' + 1));
    if (windowmanager::Running()) {
      const uint32_t ctrl = 0xffe3, key = static_cast<uint32_t>(letter - 'A' + 'a');
      ASSERT_TRUE(windowmanager::Activate(box->GetParentForm())) << windowmanager::Describe(box->GetParentForm());
      box->SetFocus();
      ASSERT_TRUE(windowmanager::FakeChord(
          {ctrl, key}, ctrlFirst ? std::vector<uint32_t>{ctrl, key} : std::vector<uint32_t>{key, ctrl}));
      return;
    }
    box->GetParentForm()->Perform(CM_ACTIVATE, 0, 0);
    box->SetFocus();
    const auto vk = static_cast<uint16_t>(letter);
    guitest::KeyEvent(box, true, VK_CONTROL, "", {ssCtrl});
    guitest::KeyEvent(box, true, vk, typed, {ssCtrl});
    if (ctrlFirst) {
      guitest::KeyEvent(box, false, VK_CONTROL, "", {});
      guitest::KeyEvent(box, false, vk, std::string(1, static_cast<char>(letter - 'A' + 'a')), {});
    } else {
      guitest::KeyEvent(box, false, vk, typed, {ssCtrl});
      guitest::KeyEvent(box, false, VK_CONTROL, "", {});
    }
    guitest::ProcessEvents();
  }

  // Every window of the start-up list, shown beside the main window with the
  // model read.
  std::vector<TCustomForm*> ShowEveryWindow() {
    Start();
    Form->ProcessFile(Dir.File("xray-cw.inp"));
    EXPECT_TRUE(Model && Model->Loaded);
    TStartUpWindows::MakeAll();
    std::vector<TCustomForm*> shown;
    for (int i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* window = Screen->Forms(i);
      if (window != Form.get() && !window->Visible()) window->Show();
      if (!window->Visible()) continue;
      if (windowmanager::Running()) windowmanager::WaitUntilSettled(window);
      shown.push_back(window);
    }
    return shown;
  }

  void HideEveryWindow() {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i) != Form.get()) Screen->Forms(i)->Hide();
    LastActiveControl = nullptr;
    ModelChangedForTests = false;
  }

  // Alt down, the digit down, the digit let go, then Alt.
  void AltChord(TWinControl* target, char digit) {
    if (windowmanager::Running()) {
      const uint32_t alt = 0xffe9, key = static_cast<uint32_t>(digit);
      ASSERT_TRUE(windowmanager::Activate(target->GetParentForm())) << windowmanager::Describe(target->GetParentForm());
      target->SetFocus();
      ASSERT_TRUE(windowmanager::FakeChord({alt, key}, {key, alt}));
      return;
    }
    target->GetParentForm()->Perform(CM_ACTIVATE, 0, 0);
    target->SetFocus();
    const auto vk = static_cast<uint16_t>(digit);
    const std::string typed(1, digit);
    guitest::KeyEvent(target, true, VK_MENU, "", {ssAlt});
    guitest::KeyEvent(target, true, vk, typed, {ssAlt});
    guitest::KeyEvent(target, false, vk, typed, {ssAlt});
    guitest::KeyEvent(target, false, VK_MENU, "", {});
    guitest::ProcessEvents();
  }

  TTempDir Dir;
};

TEST_F(BoxClipboardKeys, ActOnceOnTheBoxTheyAreTypedInInEveryWindow) {
  if (guitest::ChordOnly()) GTEST_SKIP() << "the close chord alone is held in this run";
  TDialogResponder quiet;
  std::vector<TBox> boxes;
  for (TCustomForm* window : ShowEveryWindow())
    for (const TBox& b : BoxesOf(window)) boxes.push_back(b);
  ASSERT_TRUE(Model && Model->Loaded);
  // Between them they hold every kind of box.
  std::vector<std::string> kinds;
  for (const TBox& b : boxes) kinds.push_back(b.Kind);
  for (const char* kind : {"edit", "combo box", "memo", "spin edit"})
    ASSERT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "no window shows a " << kind;
  struct TKey {
    char Letter;
    const char* Name;
  };
  for (const TBox& b : boxes)
    for (const TKey k : {TKey{'C', "Ctrl+C"}, TKey{'V', "Ctrl+V"}, TKey{'X', "Ctrl+X"}})
      for (bool ctrlFirst : {false, true}) {
        if (k.Letter == 'X' && !(b.Editable && b.Cuts)) continue;
        SCOPED_TRACE(b.Name + ", " + k.Name + (ctrlFirst ? ", Ctrl let go first" : ", the letter let go first"));
        // The program's text, the same in every box (a spin edit's number selected whole).
        if (auto* spin = dynamic_cast<TSpinEdit*>(b.Control)) spin->SetValue(34);
        else b.Control->SetText("34");
        const std::string before = TextOf(b.Control);
        ASSERT_FALSE(before.empty());
        b.Control->SetFocus();
        SelectWhole(b.Control);
        Clipboard()->SetAsText(k.Letter == 'V' ? "56" : "");
        Chord(b.Control, k.Letter, ctrlFirst);
        switch (k.Letter) {
          case 'C':
            EXPECT_EQ(Clipboard()->AsText(), before);
            EXPECT_EQ(TextOf(b.Control), before);
            break;
          case 'V':
            EXPECT_EQ(TextOf(b.Control), b.Editable ? "56" : before) << "pasted once, in place of the selection";
            EXPECT_EQ(Clipboard()->AsText(), "56");
            break;
          default: EXPECT_EQ(Clipboard()->AsText(), before); EXPECT_EQ(TextOf(b.Control), "");
        }
      }
  HideEveryWindow();
}

// An Alt chord is a command key (a menu's or a button's letter): struck in a
// box of every kind, or in an editing grid's cell, in every window the
// program makes at its start, and taken by nothing there, it types nothing:
// the box keeps its text and the cell its value, with no editor opened over
// it. A digit, since it is what a number's box takes and no window's menus
// or buttons are named by one.
TEST_F(BoxClipboardKeys, AnAltChordTypesNothingInABoxOrACell) {
  if (guitest::ChordOnly()) GTEST_SKIP() << "the close chord alone is held in this run";
  TDialogResponder quiet;
  const std::vector<TCustomForm*> windows = ShowEveryWindow();
  ASSERT_TRUE(Model && Model->Loaded);
  std::vector<TBox> boxes;
  std::vector<TStringGrid*> grids;
  for (TCustomForm* window : windows) {
    for (const TBox& b : BoxesOf(window))
      if (b.Editable) boxes.push_back(b);
    std::vector<TWinControl*> todo{window};
    while (!todo.empty()) {
      TWinControl* parent = todo.back();
      todo.pop_back();
      for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TWinControl*>(parent->Controls(i)); c && c->Showing()) {
          todo.push_back(c);
          auto* grid = dynamic_cast<TStringGrid*>(c);
          if (grid && grid->Options().Contains(goEditing) && !grid->Options().Contains(goAlwaysShowEditor) &&
              grid->CanFocus() && grid->RowCount() > grid->FixedRows() && grid->ColCount() > grid->FixedCols())
            grids.push_back(grid);
        }
    }
  }
  std::vector<std::string> kinds;
  for (const TBox& b : boxes) kinds.push_back(b.Kind);
  for (const char* kind : {"edit", "combo box", "memo"})
    ASSERT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "no window shows a " << kind;
  ASSERT_FALSE(grids.empty()) << "no window shows an editing grid";
  for (const TBox& b : boxes) {
    SCOPED_TRACE(b.Name);
    if (auto* spin = dynamic_cast<TSpinEdit*>(b.Control)) spin->SetValue(34);
    else b.Control->SetText("34");
    const std::string before = TextOf(b.Control);
    b.Control->SetFocus();
    SelectWhole(b.Control);
    AltChord(b.Control, '7');
    EXPECT_EQ(TextOf(b.Control), before);
  }
  for (TStringGrid* grid : grids) {
    SCOPED_TRACE(NameOf(grid->GetParentForm()) + "." + NameOf(grid));
    grid->SetFocus();
    grid->SetCol(grid->FixedCols());
    grid->SetRow(grid->FixedRows());
    const std::string before = grid->Cells(grid->Col(), grid->Row());
    AltChord(grid, '7');
    EXPECT_EQ(grid->Cells(grid->Col(), grid->Row()), before);
    EXPECT_FALSE(grid->EditorShown());
  }
  HideEveryWindow();
}

}  // namespace
