// The one loop of the tests that answer a library's or the program's
// questions by key: every question is answered with each answer key as a
// person gives it, struck and held down, and again from a fresh start with a
// click on the button that key picks; each must leave the user with the same.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"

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
// try starts afresh, asks through AnswerQuestion with the key and the way
// it is given, and clears away what it made before it returns.
struct TKeyQuestion {
  std::string Name;
  bool TypedAnswer = false;
  std::function<TAnsweredQuestion(TAnswerKey Key, TAnswerWay Way)> Try;
};

inline const char* AnswerWayName(TAnswerWay Way) {
  return Way == awMouse ? "by mouse" : Way == awKey ? "by key" : Way == awHeldKey ? "held down" : "held down longer";
}

// Each answer key, struck and held down, leaves the user with what a click on
// the button it picks leaves. On a display under a window manager the keys
// are held down through the X server alone (the stroke is tried everywhere
// else), Alt+F4 for a second and for three: the window manager's close
// requests of its repeats close nothing more, neither a question that came
// while it was down nor the window beneath.
// Where the tables hold only the chord (ChordOnly: under the window managers
// besides openbox), Alt+F4 alone is tried.
inline void ExpectKeysAnswerAsTheirButtons(const std::vector<TKeyQuestion>& Questions) {
  const bool server = windowmanager::Running();
  const std::vector<TAnswerKey> keys =
      ChordOnly() ? std::vector<TAnswerKey>{akAltF4} : std::vector<TAnswerKey>{akEscape, akEnter, akSpace, akAltF4};
  for (const TKeyQuestion& q : Questions)
    for (TAnswerKey key : keys) {
      if (key == akSpace && q.TypedAnswer) continue;
      std::vector<TAnswerWay> ways;
      if (!server) ways.push_back(awKey);
      if (key != akAltF4) ways.push_back(awHeldKey);
      else if (server) ways.insert(ways.end(), {awHeldKey, awHeldLonger});
      if (ways.empty()) continue;
      SCOPED_TRACE(q.Name + ", " + AnswerKeyName(key));
      const TAnsweredQuestion byMouse = q.Try(key, awMouse);
      ASSERT_TRUE(byMouse.Answered) << "by mouse; " << byMouse.Note;
      for (TAnswerWay way : ways) {
        const TAnsweredQuestion a = q.Try(key, way);
        ASSERT_TRUE(a.Answered) << AnswerWayName(way) << "; " << LastAnswerFault() << "; " << a.Note
                                << LastAnswerTrace();
        EXPECT_EQ(a.Left, byMouse.Left) << AnswerWayName(way) << "; " << a.Note << LastAnswerTrace();
      }
    }
}

}  // namespace guitest
