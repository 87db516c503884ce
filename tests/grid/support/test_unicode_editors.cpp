// The Unicode editors: wide text in and out, characters beyond 8 bits
// through OnKeyPress as 255 (left alone, cancelled or replaced), an input
// method's result as one character message each, the change event once for
// the same text, and the memo's returns and tabs.
#include <gtest/gtest.h>

#include <vector>

#include "grid/support/unicode_editors.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"
#include "platform/ui/menus/menus.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Two UTF-8 bytes for one character, the form in which the key helpers take typed text. The edits
// give it back as the single UTF-16 unit 03B5.
const std::string kGreek = "\xCE\xB5";     // ε
const std::string kCyrillic = "\xD0\xB6";  // ж
const std::u16string kChinese = u"\x4E2D\x6587";

// Plays the path of a key message by hand: stash, then what a key event may do to the low word,
// then restore.
TEST(PsgUni, WideCharactersAreStashedAndRestored) {
  const struct {
    WPARAM typed;
    int replaceWith;  // -1: leave the key alone
    WPARAM arrives;
  } cases[] = {
      {'a', -1, 'a'},         {0xE9, -1, 0xE9},  // 8 bits: as it is
      {0x3B5, -1, 0x3B5},                        // beyond: 255 on the way, restored
      {0x3B5, 'x', 'x'},                         // replaced by the key event
      {0x3B5, 0, 0},                             // cancelled
      {0xFF, -1, 0xFF},                          // a real 255 stays
      {0x1F600, -1, 0x1F600},                    // beyond 16 bits: the same way
      {0x1F600, 0, 0},
  };
  for (const auto& c : cases) {
    TMessage m{WM_CHAR, c.typed, 0, 0};
    StashWideChar(m);
    // From 256 up the low word reads 255. A typed 0xFF reads 255 too, so this word alone cannot
    // tell the two apart.
    EXPECT_EQ(m.WParam & 0xFFFF, c.typed >= 256 ? 255u : c.typed);
    // Swaps the low 16 bits only, as a handler writing to its key would, and leaves the bits above
    // for the restore. With 0x3B5 typed and 'x' put in, the low word is no longer 255, so 'x'
    // arrives.
    if (c.replaceWith >= 0) m.WParam = (m.WParam & ~WPARAM(0xFFFF)) | static_cast<WPARAM>(c.replaceWith);
    RestoreWideChar(m);
    EXPECT_EQ(m.WParam, c.arrives) << c.typed;
  }
  TMessage wrong{WM_KEYDOWN, 'a', 0, 0};
  EXPECT_THROW(StashWideChar(wrong), EAssertionFailed);
  EXPECT_THROW(RestoreWideChar(wrong), EAssertionFailed);
  // 0x3B5 already sits above a low word of 255, the look of a message stashed before. One stash
  // per message is the rule, so this must raise.
  TMessage stashedTwice{WM_CHAR, (0x3B5u << 16) | 255, 0, 0};
  EXPECT_THROW(StashWideChar(stashedTwice), EAssertionFailed);

  EXPECT_TRUE(IsTextMessage(WM_SETTEXT));
  EXPECT_TRUE(IsTextMessage(WM_GETTEXTLENGTH));
  EXPECT_FALSE(IsTextMessage(WM_CHAR));
  // 65535 is the highest value that fits in 16 bits. Up to there a resource name is a number,
  // above it a pointer to text.
  EXPECT_TRUE(IsIntResourceName(65535));
  EXPECT_FALSE(IsIntResourceName(65536));
}

struct UniEdits : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override {
    EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 250);
  }
  // The edits are owned by the form and go with it, so no test deletes one. Events still waiting
  // are handled here, not in the next test.
  void TearDown() override {
    delete Form;
    ProcessEvents();
  }
  template <class T>
  T* Make(int height = 24) {
    auto* e = new T(Form);
    e->SetParent(Form);
    e->SetBounds(10, 10, 200, height);
    // Shown first, since a control on a hidden form cannot take the focus.
    Form->Show();
    e->SetFocus();
    return e;
  }
};

TEST_F(UniEdits, CharactersBeyondEightBitsPassOnKeyPressAs255) {
  auto* e = Make<TPsgUniEdit>();
  std::vector<int> seen;
  // Plain char may be signed, in which case 255 would be recorded as -1; the cast keeps it 255.
  e->OnKeyPress = [&](TObject*, char& k) { seen.push_back(static_cast<unsigned char>(k)); };
  Key(e, 0, kGreek);
  Key(e, 'A', "a");
  Key(e, 0, kCyrillic);
  // The literal is split because a hex escape takes every hex digit that follows: an 'a' right
  // behind 03B5 would become part of the number.
  EXPECT_EQ(e->Text(),
            u"\x03B5"
            u"a\x0436");
  EXPECT_EQ(seen, (std::vector<int>{255, 'a', 255}));

  // Cancelling 255 blocks every character beyond the 8-bit range.
  e->SetText(u"");
  // The handler sees the same 255 for the Greek and the Cyrillic letter, so it can refuse both but
  // not tell one from the other.
  e->OnKeyPress = [](TObject*, char& k) {
    if (static_cast<unsigned char>(k) == 255) k = 0;
  };
  Key(e, 0, kGreek);
  Key(e, 'B', "b");
  Key(e, 0, kCyrillic);
  EXPECT_EQ(e->Text(), u"b");

  // A replaced one is inserted as replaced.
  e->OnKeyPress = [](TObject*, char& k) {
    // A 255 left alone brings the typed letter back, but another value goes into the text itself.
    // The question mark lands behind the b left by the step before.
    if (static_cast<unsigned char>(k) == 255) k = '?';
  };
  Key(e, 0, kGreek);
  EXPECT_EQ(e->Text(), u"b?");
}

TEST_F(UniEdits, InputMethodResultArrivesOneCharacterAtATime) {
  auto* e = Make<TPsgUniEdit>();
  int presses = 0;
  e->OnKeyPress = [&](TObject*, char&) { ++presses; };
  // Nine UTF-8 bytes make three characters. One commit must therefore give three key events,
  // neither nine nor a single one.
  InputMethodCommit(e, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");  // 中文字
  EXPECT_EQ(presses, 3);
  EXPECT_EQ(e->Text(), u"\x4E2D\x6587\x5B57");
}

TEST_F(UniEdits, SameWideTextTwiceChangesOnce) {
  auto* e = Make<TPsgUniEdit>();
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  e->SetText(kChinese);
  e->SetText(kChinese);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(GetWideText(e), kChinese);
  // The cast reaches the base class's Text, which the edit's wide Text hides. It returns the same
  // two characters as six UTF-8 bytes.
  EXPECT_EQ(static_cast<TControl*>(e)->Text(), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST_F(UniEdits, EditWithButtonStartsEmptyAndKeepsTextOverRightAlign) {
  auto* e = Make<TPsgUniEditBtn>();
  EXPECT_EQ(e->Text(), u"");
  e->SetText(kChinese);
  // Set after the text on purpose: the switch must not lose what the edit already holds.
  e->SetRightAlign(true);
  EXPECT_EQ(e->Text(), kChinese);
  // The editing rectangle leaves out the button and 3 more pixels, so right-aligned text does not
  // run under the button.
  EXPECT_EQ(e->GetRect().Right, e->ClientWidth() - e->EditButton()->Width() - 3);
  int clicks = 0;
  e->OnClickBtn = [&](TObject*) { ++clicks; };
  Key(e, VK_F4);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UniEdits, MemoTakesReturnsAndTabsOnlyWhenAskedTo) {
  auto* m = Make<TPsgUniMemo>(80);
  EXPECT_EQ(m->Width(), 200);
  EXPECT_FALSE(m->WantReturns());
  // The answer to WM_GETDLGCODE tells which keys a control wants for itself. With neither flag
  // set, Tab and Return stay with the form.
  EXPECT_EQ(m->Perform(WM_GETDLGCODE, 0, 0) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), 0);
  // With WantReturns off the return is dropped, so the Greek letter follows the a directly.
  TypeText(m, "a\r");
  Key(m, 0, kGreek);
  EXPECT_EQ(m->Text(), u"a\x03B5");
  m->SetWantReturns(true);
  m->SetWantTabs(true);
  EXPECT_EQ(m->Perform(WM_GETDLGCODE, 0, 0) & (DLGC_WANTTAB | DLGC_WANTALLKEYS), DLGC_WANTTAB | DLGC_WANTALLKEYS);
  // The typed return is a lone CR but is stored as CR LF, the memo's line break.
  TypeText(m, "\rb");
  Key(m, VK_TAB, "\t");
  EXPECT_EQ(m->Text(), u"a\x03B5\r\nb\t");
  m->SetText(u"x\r\ny");
  // Wrapping and scroll bars change while there is text; neither may lose it or add line breaks to
  // it.
  m->SetWordWrap(true);
  m->SetScrollBars(ssBoth);
  EXPECT_EQ(m->Text(), u"x\r\ny");
}

TEST_F(UniEdits, WhatTheEditsPublishGoesWithTheForm) {
  struct Case {
    TClass Class;
    std::vector<const char*> Published;
  };
  const Case cases[] = {
      {&TPsgUniEdit::StaticClass(),
       {"Text", "AutoSelect", "BorderStyle", "CharCase", "DragMode", "MaxLength", "PasswordChar", "PopupMenu",
        "ReadOnly", "OnChange", "OnKeyPress"}},
      {&TPsgUniEditBtn::StaticClass(), {"Text", "ButtonWidth", "EditorEnabled", "RightAlign"}},
      {&TPsgUniMemo::StaticClass(),
       {"Text", "Align", "BorderStyle", "DragMode", "MaxLength", "PopupMenu", "ReadOnly", "ScrollBars", "WordWrap"}},
  };
  for (const Case& c : cases)
    for (const char* name : c.Published)
      EXPECT_NE(c.Class->FindProperty(name), nullptr) << c.Class->Name() << "." << name;

  // The reader creates components from the class names in the text, so each class on the form has
  // to be registered before the form is read back.
  RegisterClasses(
      {&TForm::StaticClass(), &TPsgUniEdit::StaticClass(), &TPsgUniMemo::StaticClass(), &TPopupMenu::StaticClass()});
  Form->SetName("FormAtoms");
  auto* menu = new TPopupMenu(Form);
  menu->SetName("PopupCells");
  auto* e = Make<TPsgUniEdit>();
  e->SetName("EditLabel");
  e->SetText(kChinese);
  e->SetCharCase(ecUpperCase);
  e->SetBorderStyle(bsNone);
  e->SetDragMode(dmAutomatic);
  e->SetPopupMenu(menu);
  auto* m = Make<TPsgUniMemo>(80);
  m->SetName("MemoNote");
  m->SetText(u"\x0395\x03BB\r\n\x4E2D");
  m->SetMaxLength(40);
  const std::string text = ComponentToText(Form);
  EXPECT_EQ(text.find("AutoSize"), std::string::npos) << text;

  TForm copy(nullptr);
  TextToComponent(text, &copy);
  auto* e2 = dynamic_cast<TPsgUniEdit*>(copy.FindComponent("EditLabel"));
  auto* m2 = dynamic_cast<TPsgUniMemo*>(copy.FindComponent("MemoNote"));
  ASSERT_NE(e2, nullptr);
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(e2->Text(), kChinese);
  EXPECT_EQ(e2->CharCase(), ecUpperCase);
  EXPECT_EQ(e2->BorderStyle(), bsNone);
  EXPECT_EQ(e2->DragMode(), dmAutomatic);
  // Both forms are alive here with menus of the same name. The link must lead to the copy's menu,
  // not to the original's.
  EXPECT_EQ(e2->PopupMenu(), copy.FindComponent("PopupCells"));
  EXPECT_EQ(m2->Text(), u"\x0395\x03BB\r\n\x4E2D");
  EXPECT_EQ(m2->MaxLength(), 40);
}

}  // namespace
