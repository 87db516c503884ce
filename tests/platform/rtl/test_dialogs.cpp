// Tests of the dialog service: the scripted responder, nesting, scopes, defaults and the screen cursor.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/dialogscope.h"
#include "support/dialogresponder.h"

// Constructing the responder is enough to receive the dialogs; the calls are not told of it. One
// queue serves message boxes, MessageDlg and input queries alike, so answers must be queued in the
// order in which the dialogs will open.
TEST(Dialogs, ResponderRecordsRequestsAndAnswersFromItsQueue) {
  TDialogResponder responder;
  responder.Answer(IDNO).Answer(mrCancel).AnswerText("1.5418");

  EXPECT_EQ(MessageBox("Save changes?", "Zelvora", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageDlg("Overwrite file?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrCancel);
  std::string wave = "1.5406";
  EXPECT_TRUE(InputQuery("Wavelength", "Lambda:", wave));
  EXPECT_EQ(wave, "1.5418");
  // Nothing left over: three dialogs used up the three answers.
  EXPECT_EQ(responder.Pending(), 0u);

  auto requests = responder.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Kind, TDialogRequest::dkMessageBox);
  EXPECT_EQ(requests[0].Text, "Save changes?");
  EXPECT_EQ(requests[0].Caption, "Zelvora");
  EXPECT_EQ(requests[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(requests[1].Kind, TDialogRequest::dkMessageDlg);
  EXPECT_EQ(requests[1].DlgType, mtConfirmation);
  EXPECT_EQ(requests[1].Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
  // InputQuery is recorded with its prompt as Text and, as Default, the value the variable held
  // before the answer replaced it.
  EXPECT_EQ(requests[2].Kind, TDialogRequest::dkInputBox);
  EXPECT_EQ(requests[2].Caption, "Wavelength");
  EXPECT_EQ(requests[2].Text, "Lambda:");
  EXPECT_EQ(requests[2].Default, "1.5406");
  // Part of a recorded text is enough for a match.
  EXPECT_TRUE(responder.Saw("Overwrite"));
}

TEST(Dialogs, ResponderFallsBackToDefaultsAndCustomAnswer) {
  TDialogResponder responder;
  // With an empty queue the default button answers, here the second one, No.
  EXPECT_EQ(MessageBox("q", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageDlg("q", mtWarning, {mbYes, mbNo}), mrYes);
  EXPECT_EQ(InputBox("c", "p", "dflt"), "dflt");
  std::string value = "keep";
  // Unanswered, InputQuery counts as cancelled and leaves the variable alone, while InputBox
  // returns its default text.
  EXPECT_FALSE(InputQuery("c", "p", value));
  EXPECT_EQ(value, "keep");

  // One callback serves both kinds of dialog, so it looks at Kind to return a result that fits the
  // call.
  responder.OnRequest = [](const TDialogRequest& r) {
    TDialogAnswer a;
    a.Result = r.Kind == TDialogRequest::dkMessageDlg ? mrAbort : IDRETRY;
    return a;
  };
  EXPECT_EQ(MessageDlg("q", mtError, {mbAbort, mbRetry}), mrAbort);
  EXPECT_EQ(MessageBox("q", "c", MB_RETRYCANCEL), IDRETRY);
  // Four requests were answered by defaults and two by the callback; both sorts are recorded.
  EXPECT_EQ(responder.Count(), 6u);
  EXPECT_EQ(responder.Last().Flags, MB_RETRYCANCEL);
}

TEST(Dialogs, RespondersNestAndRestoreThePreviousHandler) {
  TDialogResponder outer;
  {
    // Takes over from outer until the end of this block. Handlers are restored like a stack, so
    // responders have to be destroyed in the reverse order of their creation.
    TDialogResponder inner;
    inner.Answer(IDCANCEL);
    EXPECT_EQ(MessageBox("inner", "", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(inner.Count(), 1u);
  }
  outer.Answer(IDYES);
  EXPECT_EQ(MessageBox("outer", "", MB_YESNO), IDYES);
  EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
}

// A scope answers the dialogs inside it and gives the handler back however
// it ends: run to its end, left by an exception, or inside another scope.
TEST(Dialogs, ScopesAnswerInsideAndRestoreTheHandlerHoweverTheyEnd) {
  TDialogResponder outer;
  // Both answers are meant for the dialogs after the scopes. The first dialog inside would return
  // IDNO even if it reached outer, so it is the count of 0 further down that proves nothing
  // leaked.
  outer.Answer(IDNO).Answer(IDNO);
  {
    TDialogScope quiet;  // defaults, nobody asked
    EXPECT_EQ(MessageBox("q", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}), mrYes);
    std::vector<std::string> seen;
    {
      // The callback holds seen by reference, so seen is declared outside the block and outlives
      // the scope.
      TDialogScope collect([&](const TDialogRequest& r) {
        seen.push_back(r.Text);
        return DefaultAnswer(r);
      });
      EXPECT_EQ(MessageBox("inner", "c", MB_OKCANCEL), IDOK);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"inner"});
    // The default is Cancel. Had the inner scope restored outer instead of quiet, this would have
    // returned the queued IDNO.
    EXPECT_EQ(MessageBox("quiet again", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  }
  EXPECT_EQ(outer.Count(), 0u);
  EXPECT_EQ(MessageBox("after", "c", MB_YESNO), IDNO);
  EXPECT_THROW(
      {
        TDialogScope quiet;
        ShowMessage("inside");
        throw std::runtime_error("left early");
      },
      std::runtime_error);
  // Unwinding has destroyed the scope before the exception is caught, so outer answers again with
  // its second IDNO, and "inside" is missing from its texts.
  EXPECT_EQ(MessageBox("after the throw", "c", MB_YESNO), IDNO);
  EXPECT_EQ(outer.Texts(), (std::vector<std::string>{"after", "after the throw"}));
}

TEST(Dialogs, NoHandlerAnswersDefaultsWithoutWaiting) {
  // Installing null returns the handler that was there before. A leftover one would answer the
  // calls below, so the test stops here if it finds one.
  ASSERT_FALSE(SetDialogHandler(nullptr));  // no handler installed between tests
  struct Case {
    TMsgDlgButtons buttons;
    int expected;
  };
  // The default goes by a fixed preference, not by the order in the braces: OK wins over Yes, Yes
  // over No, No over Cancel. Help is passed over because it does not close a dialog with an
  // answer, and an empty set counts as OK.
  const Case cases[] = {
      {{mbOK}, mrOk},
      {{mbYes, mbNo, mbOK}, mrOk},
      {{mbYes, mbNo}, mrYes},
      {{mbNo, mbCancel}, mrNo},
      {{mbAbort, mbRetry, mbIgnore}, mrAbort},
      {{mbHelp, mbNoToAll}, mrNoToAll},
      {{mbYesToAll}, mrYesToAll},
      {{}, mrOk},
  };
  // Without a handler the texts go to stderr; the capture must start before the first dialog and
  // is read back after the last.
  testing::internal::CaptureStderr();
  for (const Case& c : cases) EXPECT_EQ(MessageDlg("dialog text", mtInformation, c.buttons), c.expected);
  EXPECT_EQ(MessageBox("box text", "Box caption", MB_OK), IDOK);
  EXPECT_EQ(MessageBox("t", "c", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBox("t", "c", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(MessageBox("t", "c", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2), IDRETRY);
  EXPECT_EQ(MessageBox("t", "c", MB_OKCANCEL | MB_DEFBUTTON3), IDOK);  // no third button
  EXPECT_EQ(InputBox("c", "p", "d"), "d");
  std::string value = "v";
  EXPECT_FALSE(InputQuery("c", "p", value));
  EXPECT_EQ(value, "v");
  ShowMessage("plain message");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[dialog] Box caption: box text\n"), std::string::npos);
  EXPECT_NE(err.find("plain message"), std::string::npos);
}

TEST(Dialogs, ScreenCursorNotifiesOnChangeAndHourGlassRestores) {
  std::vector<TCursor> seen;
  // The cursor object outlives this test while seen does not, so the callback has to be cleared
  // before the end.
  ScreenCursor().OnChange = [&](TCursor c) { seen.push_back(c); };
  ScreenCursor().SetCursor(crCross);
  {
    // On leaving the block it puts back crCross, the cursor it found, and not crDefault; that is
    // the third notice in the list.
    THourGlass wait;
    EXPECT_EQ(ScreenCursor().Cursor(), crHourGlass);
  }
  ScreenCursor().SetCursor(crCross);  // unchanged: no notice
  ScreenCursor().SetCursor(crDefault);
  ScreenCursor().OnChange = nullptr;
  EXPECT_EQ(seen, (std::vector<TCursor>{crCross, crHourGlass, crCross, crDefault}));
}
