// The pen dialog through its button, the pen button's swatch, the cursor
// combo and the shared question routine.
#include <gtest/gtest.h>

#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "dialogtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Opens the pen dialog the way a user does, by clicking a TButtonPen on a bare host form while a
// responder script plays the user. A test links a pen, queues the script and calls Click, which
// returns once the script has given its modal result. Checks inside the script see the pen while
// the dialog is up; checks after Click see what remains. The later tests use the same form as a
// place for a cursor combo, for questions and for a dialog created by class name.
class PenDialogTest : public dialogtest::EditorDialogTest {
protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    Host = std::make_unique<TForm>(nullptr);
    Host->SetBounds(100, 100, 300, 200);
    Button = new TButtonPen(Host.get());
    Button->SetParent(Host.get());
    Button->SetBounds(10, 10, 90, 25);
  }
  void TearDown() override {
    // The form goes before the base fixture is torn down and takes the button it owns with it.
    Host.reset();
    EditorDialogTest::TearDown();
  }

  std::unique_ptr<TForm> Host;
  TButtonPen* Button = nullptr;
};

TEST_F(PenDialogTest, CancelRestoresWidthAndColourAndTellsThePenOnce) {
  TChartPen pen;
  pen.SetWidth(2);
  pen.SetColor(clBlue);
  int changes = 0;
  pen.OnChange = [&](TObject*) { ++changes; };
  Button->LinkPen(&pen);
  int hostClicks = 0;
  Button->OnClick = [&](TObject*) { ++hostClicks; };

  // The colour dialog opens from inside the pen dialog's script, so its answer has to be queued
  // before Button->Click.
  guitest::TCommonDialogResponder colours;
  colours.Do([](TCommonDialog* d) {
    static_cast<TColorDialog*>(d)->Color = clRed;
    return true;
  });
  guitest::TModalResponder modal;
  int changesBeforeCancel = -1;
  modal.Do([&](TCustomForm* f) {
    Find<TEdit>(f, "SEWidth")->SetText("5");
    Find<TButtonColor>(f, "BColor")->Click();
    EXPECT_EQ(pen.Width(), 5);  // live: the chart shows every change at once
    EXPECT_EQ(pen.Color(), clRed);
    // Taken just before the cancel, so the difference checked below counts only the notifications
    // of the restore. Width and colour both go back, yet the pen may report that once.
    changesBeforeCancel = changes;
    Find<TButton>(f, "BCancel")->Click();
    return mrCancel;
  });
  Button->Click();

  EXPECT_EQ(modal.Count(), 1);
  EXPECT_EQ(pen.Width(), 2);
  EXPECT_EQ(pen.Color(), clBlue);
  EXPECT_EQ(changes - changesBeforeCancel, 1);
  // A cancelled dialog must not reach the host's own click handler.
  EXPECT_EQ(hostClicks, 0);
  EXPECT_EQ(Button->Dialog(), nullptr);  // freed after the run
}

TEST_F(PenDialogTest, OkFiresTheHostClickAfterThePenChanged) {
  TChartPen pen;
  Button->LinkPen(&pen);
  int widthSeen = 0;
  // Stores the width at the moment the host is told. A 3 proves that the edit came first; a 0
  // would mean that the handler did not run.
  Button->OnClick = [&](TObject*) { widthSeen = pen.Width(); };
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    Find<TEdit>(f, "SEWidth")->SetText("3");
    return mrOk;
  });
  Button->Click();
  EXPECT_EQ(widthSeen, 3);
  EXPECT_EQ(Button->Dialog(), nullptr);

  // An exception from the host's handler still frees the dialog.
  Button->OnClick = [](TObject*) { throw Exception("host failed"); };
  // The same responder takes a second answer. This run edits nothing; its OK leads straight into
  // the throwing handler.
  modal.Answer(mrOk);
  EXPECT_THROW(Button->Click(), Exception);
  EXPECT_EQ(Button->Dialog(), nullptr);
}

TEST_F(PenDialogTest, WithoutAPenTheButtonOnlyClicks) {
  int clicks = 0;
  Button->OnClick = [&](TObject*) { ++clicks; };
  // Nothing is queued here. The responder is present to count, and a count of 0 shows that no
  // dialog came up.
  guitest::TModalResponder modal;
  Button->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(modal.Count(), 0);
}

TEST_F(PenDialogTest, PlainPenHasFiveStylesAndNoVisibilityOrEndStyle) {
  TPen pen;
  pen.SetStyle(psDot);
  Button->LinkPen(&pen);
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    auto* style = Find<TComboBox>(f, "CBStyle");
    EXPECT_EQ(style->Items()->Count(), 5);
    // The index is compared with the enum value itself, so the items must stand in the order of
    // the pen styles.
    EXPECT_EQ(style->ItemIndex(), psDot);
    EXPECT_FALSE(Find<TCheckBox>(f, "CBVisible")->Visible());
    EXPECT_FALSE(Find<TComboBox>(f, "CBEndStyle")->Visible());
    return mrCancel;
  });
  Button->Click();
  EXPECT_EQ(modal.Count(), 1);
}

TEST_F(PenDialogTest, SmallDotsOpensSelectedAndDashSwitchesItOff) {
  TChartPen pen;
  pen.SetSmallDots(true);
  pen.SetEndStyle(esFlat);
  Button->LinkPen(&pen);
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    auto* style = Find<TComboBox>(f, "CBStyle");
    auto* width = Find<TEdit>(f, "SEWidth");
    EXPECT_EQ(style->Items()->Count(), 6);
    EXPECT_EQ(style->Items()->Strings(style->ItemIndex()), "Small Dots");
    // Small dots lock the width, both the edit and its up-down, until another style is picked.
    EXPECT_FALSE(width->Enabled());
    EXPECT_FALSE(Find<TUpDown>(f, "UDWidth")->Enabled());
    EXPECT_TRUE(Find<TCheckBox>(f, "CBVisible")->Visible());
    EXPECT_EQ(Find<TComboBox>(f, "CBEndStyle")->ItemIndex(), esFlat);
    // Acts as a pick by the user, so the dialog reacts at once: small dots go off, the style
    // becomes psDash and the width can be edited again.
    style->UserSelected(1);  // "Dash"
    EXPECT_FALSE(pen.SmallDots());
    EXPECT_EQ(pen.Style(), psDash);
    EXPECT_TRUE(width->Enabled());
    return mrOk;
  });
  Button->Click();
}

TEST_F(PenDialogTest, OnOtherSystemsStylesNeedAOnePixelPen) {
  // A global switch, set before the dialog opens because the list contents depend on it. The
  // checks in between are EXPECTs, which do not leave the test, so the line that sets it back is
  // reached.
  NTPlatform = false;
  TChartPen pen;
  pen.SetWidth(3);
  Button->LinkPen(&pen);
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    auto* style = Find<TComboBox>(f, "CBStyle");
    EXPECT_EQ(style->Items()->Count(), 5);  // no "Small Dots"
    EXPECT_FALSE(Find<TComboBox>(f, "CBEndStyle")->Visible());
    // At width 3 the style is locked; typing 1 below frees it while the dialog stays open.
    EXPECT_FALSE(style->Enabled());
    Find<TEdit>(f, "SEWidth")->SetText("1");
    EXPECT_TRUE(style->Enabled());
    return mrOk;
  });
  Button->Click();
  NTPlatform = true;
}

TEST_F(PenDialogTest, WidePenShowsASixPixelSwatchWithoutChangingIt) {
  TChartPen pen;
  pen.SetWidth(10);
  pen.SetColor(clRed);
  int changes = 0;
  pen.OnChange = [&](TObject*) { ++changes; };
  Button->LinkPen(&pen);
  Host->Show();
  TBitmap picture;
  ASSERT_TRUE(guitest::ControlPicture(Button, picture));
  // A column near the right end of the swatch: with a button 90 wide, x is 79. The red pixels
  // counted down this column give the thickness of the drawn line.
  const int x = Button->Width() - 11;
  int red = 0;
  for (int y = 0; y < Button->Height(); ++y)
    if (picture.Canvas()->Pixels(x, y) == clRed) ++red;
  EXPECT_EQ(red, 6);
  EXPECT_EQ(pen.Width(), 10);
  // The swatch is capped at 6 for a pen of 10, and the linked pen must not be narrowed for the
  // drawing, not even for a moment, or its owner would be notified.
  EXPECT_EQ(changes, 0);
}

TEST_F(PenDialogTest, CursorComboNamesEveryCursorAndTheHand) {
  auto* combo = new TComboBox(Host.get());
  combo->SetParent(Host.get());
  FillCursorCombo(combo, crHandPoint);
  ASSERT_EQ(combo->Items()->Count(), 23);  // 22 of the class library, then the hand
  EXPECT_EQ(combo->Items()->Strings(0), "Default");
  EXPECT_EQ(combo->Items()->Strings(21), "SizeAll");
  EXPECT_EQ(combo->Items()->Strings(22), "GrafHand");
  EXPECT_EQ(combo->Items()->Strings(combo->ItemIndex()), "HandPoint");

  // The two numbers at the end match no listed cursor. They follow crSizeAll, so they also show
  // that an old selection is cleared and not kept.
  const struct {
    TCursor Cursor;
    const char* Selected;  // nullptr: nothing selected
  } cases[] = {
      {crGrafHand, "GrafHand"}, {crDefault, "Default"}, {crSizeAll, "SizeAll"}, {-5, nullptr}, {12345, nullptr}};
  for (const auto& c : cases) {
    FillCursorCombo(combo, c.Cursor);
    if (c.Selected) EXPECT_EQ(combo->Items()->Strings(combo->ItemIndex()), c.Selected) << c.Cursor;
    else EXPECT_EQ(combo->ItemIndex(), -1) << c.Cursor;
  }
  // The first argument is the fallback, returned when the name is unknown, as the third call
  // shows.
  EXPECT_EQ(CursorFromName(crCross, "GrafHand"), crGrafHand);
  EXPECT_EQ(CursorFromName(crCross, "HourGlass"), crHourGlass);
  EXPECT_EQ(CursorFromName(crCross, "NoSuchCursor"), crCross);
  EXPECT_EQ(StripCursorPrefix("crArrow"), "Arrow");
  // The prefix is matched by case: "Cr" is left alone.
  EXPECT_EQ(StripCursorPrefix("CrArrow"), "CrArrow");
}

TEST_F(PenDialogTest, QuestionsStandBesideTheControl) {
  Host->Show();
  TDialogResponder answers;
  answers.Answer(mrYes).Answer(mrNo);
  EXPECT_TRUE(AskDeleteConfirmation("Series1", Button));
  // Copied, because Last will describe the second question once that has been asked.
  const TDialogRequest asked = answers.Last();
  EXPECT_EQ(asked.Text, "Delete Series1 ?");
  EXPECT_EQ(asked.DlgType, mtConfirmation);
  EXPECT_TRUE(asked.Buttons.Contains(mbYes) && asked.Buttons.Contains(mbNo));
  const TPoint origin = Button->ClientOrigin();
  EXPECT_EQ(asked.X, origin.X + 20);
  EXPECT_EQ(asked.Y, origin.Y + 30);
  EXPECT_FALSE(AskYesNoAt("Go on?", nullptr));
  // Without a control there is no place to stand beside, and -1 is passed as the position.
  EXPECT_EQ(answers.Last().X, -1);
}

TEST_F(PenDialogTest, ValueFormatsAndArrowsAreThere) {
  TStringList formats;
  AddValueFormats(&formats);
  ASSERT_EQ(formats.Count(), 9);
  EXPECT_EQ(formats.Strings(0), "#,##0.###");
  EXPECT_EQ(formats.Strings(7), "#.0 \"x10\" E+0");
  TBitmap up, down;
  LoadArrowBitmaps(&up, &down);
  EXPECT_EQ(up.Width(), 24);
  EXPECT_EQ(down.Height(), 12);
  // The same pixel tells the two pictures apart: background in one, arrow in the other. TColor
  // holds blue in the high byte, so 0x808000 is blue 128, green 128, red 0.
  EXPECT_EQ(up.Canvas()->Pixels(1, 3), TColor(0x808000));  // teal around the arrow
  EXPECT_EQ(down.Canvas()->Pixels(1, 3), clBlack);
}

TEST_F(PenDialogTest, PenDialogIsFoundByName) {
  // Written in lower case on purpose: the lookup must ignore case.
  TClass c = GetClass("tpendialog");
  ASSERT_NE(c, nullptr);
  // The dialog is owned by the host form, not by the button passed in. The unique_ptr deletes it
  // at the end of the test, before TearDown frees the host, so it is not deleted twice.
  std::unique_ptr<TCustomForm> form(CreateEditorDialog(c, Button));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Owner(), Host.get());
  EXPECT_EQ(form->Position(), poOwnerFormCenter);
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->Caption(), "Border Editor");
}

}  // namespace
