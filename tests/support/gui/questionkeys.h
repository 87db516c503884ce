// The one loop of the tests that answer a library's or the program's
// questions by key: every question is answered with each answer key as a
// person gives it, and again from a fresh start with a click on the button
// that key picks; both must leave the user with the same.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/gui/guitest.h"

namespace guitest {

// What one answer left: whether a question came and the key (or click) answered
// it, what the user has then, and what a failure's message adds (what the
// user had before it was asked, say).
struct TAnsweredQuestion {
  bool Answered = false;
  std::string Left;
  std::string Note;
};

// A question of a test's table: its name in the messages (the asker, and
// what tells it apart from another row of that asker), whether it is an
// input box (where Space types rather than answers), and one try of it. A
// try starts afresh, asks through AnswerQuestion with the key or the click it
// is given, and clears away what it made before it returns.
struct TKeyQuestion {
  std::string Name;
  bool TypedAnswer = false;
  std::function<TAnsweredQuestion(TAnswerKey Key, bool ByMouse)> Try;
};

inline void ExpectKeysAnswerAsTheirButtons(const std::vector<TKeyQuestion>& Questions) {
  for (const TKeyQuestion& q : Questions)
    for (TAnswerKey key : {akEscape, akEnter, akSpace, akAltF4}) {
      if (key == akSpace && q.TypedAnswer) continue;
      SCOPED_TRACE(q.Name + ", " + AnswerKeyName(key));
      std::string byKey, byMouse, note;
      for (bool mouse : {false, true}) {
        const TAnsweredQuestion a = q.Try(key, mouse);
        (mouse ? byMouse : byKey) = a.Left;
        note = a.Note;
        ASSERT_TRUE(a.Answered) << (mouse ? "by mouse" : "by key") << "; " << a.Note;
      }
      EXPECT_EQ(byKey, byMouse) << note;
    }
}

}  // namespace guitest
