// Every question an update asks, answered with Escape, Enter, Space and
// Alt+F4 as a person gives them (the box takes the press; the release comes
// once it is gone): the update goes on exactly as after a click on the button
// the key picks, and the window beneath (the one the update runs from, which
// closes on Escape's release) stays and gets no key of the answer. The
// questions are the ones the house check (scripts/question-keys.py) finds in
// the library, each named by the function that asks it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/transfer.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"
#include "support/gui/guitest.h"
#include "support/gui/questionkeys.h"
#include "support/loopbackservers.h"
#include "support/tempdir.h"
#include "webupdate/local_files.h"
#include "webupdate/net_update.h"
#include "webupdate/update_places.h"
#include "webupdate_test.h"

namespace {

// An update that records the programs it would start.
class TAskingUpdate : public TNetUpdate {
public:
  using TNetUpdate::TNetUpdate;
  std::vector<std::vector<std::string>> Started;
  bool StartProcess(const std::vector<std::string>& Args, const std::string&, int& Error) override {
    Started.push_back(Args);
    Error = 0;
    return true;
  }
  std::string WriteUpdaterProgram() override { return "/bin/true"; }
};

// The window the update runs from: it closes on Escape's release and
// records every key that reaches it.
struct TUpdateWindow {
  TUpdateWindow() : Form(nullptr) {
    Form.SetBounds(40, 40, 300, 140);
    Form.SetKeyPreview(true);
    Form.OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { Keys += "down " + std::to_string(Key) + "; "; };
    Form.OnKeyUp = [this](TObject*, uint16_t& Key, TShiftState) {
      Keys += "up " + std::to_string(Key) + "; ";
      if (Key == VK_ESCAPE) Form.Close();
    };
    Run = new TButton(&Form);
    Run->SetParent(&Form);
    Run->SetBounds(10, 10, 75, 25);
    Form.Show();
    EXPECT_TRUE(guitest::ActivateWindow(&Form));
    Run->SetFocus();
  }
  TForm Form;
  TButton* Run;
  std::string Keys;
};

class UpdateQuestionKeys : public ::testing::Test {
public:
  struct TQuestion {
    std::string Asker;
    // The control file served and how the update is set for it.
    std::function<std::string(UpdateQuestionKeys&)> Control;
    TNetUpdateUpdate Mode = wuuSilent;
    bool InProgramFolder = false;  // the updater is started only there
  };

  void SetUp() override { guitest::EnsureGui(); }
  std::string FileControl() {
    http.Put("/data.bin", "new data");
    TByteSum sum;
    sum.Add("new data", 8);
    return "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/data.bin") +
           "\ntargetdir=" + dir.Path() + "t\nlocalversion=" + dir.Path() +
           "t\\data.bin\nnewchecksum=" + std::to_string(sum.Value()) + "\n";
  }

  TTempDir dir{UpdatePrivateFolder()};
  TLoopbackHttpServer http;
};

TEST_F(UpdateQuestionKeys, EveryQuestionAnsweredByAKeyEndsAsTheButtonThatKeyPicks) {
  using Q = UpdateQuestionKeys;
  const TQuestion questions[] = {
      {"TNetUpdate::RunCommand",
       [](Q& t) {
         return "[update]\nunconditional=1\n[action]\nrunbefore=/usr/bin/touch \"" + t.dir.File("ran") + "\"\n";
       }},
      {"TNetUpdate::RunControlActions",
       [](Q& t) { return t.FileControl() + "[action]\nquery=Go on with the update?\n"; }},
      {"TNetUpdate::DownloadFileList", [](Q& t) { return t.FileControl(); }, wuuPromptAll},
      {"TNetUpdate::DownloadFileList", [](Q& t) { return t.FileControl(); }, wuuPromptOnce},
      {"TNetUpdate::StartUpdater",
       [](Q& t) { return t.FileControl() + "[application]\nappupdate=1\nappname=prog\nappcomps=data.bin\n"; },
       wuuSilent, true},
  };
  // One answer from a fresh start: the update run from its window.
  auto answer = [this](const TQuestion& q, guitest::TAnswerKey key, guitest::TAnswerWay way) {
    std::unique_ptr<wutest::TInFolder> in;
    if (q.InProgramFolder) in = std::make_unique<wutest::TInFolder>(zv_sysinfo::ProgramFolder());
    ForceDirectories(dir.File("t"));
    dir.Write("t/data.bin", "stale data");
    DeleteFile(dir.File("ran"));
    http.Put("/update.inf", q.Control(*this));
    TUpdateWindow beneath;
    TAskingUpdate update(&beneath.Form);
    update.UpdateType = httpUpdate;
    update.UpdateUpdate = q.Mode;
    update.TempDirectory = dir.Path();
    update.URL = http.Url("/update.inf");
    update.ProgressStatusMs = 24 * 3600 * 1000;
    std::string statuses;
    update.OnStatus = [&](TObject*, const std::string& s, TUpdateStatus, int) { statuses += s + "\n"; };
    int closes = 0;
    update.OnAppDoClose = [&](TObject*) { ++closes; };
    beneath.Run->OnClick = [&](TObject*) { update.RunUpdate(); };
    guitest::TAnsweredQuestion a;
    a.Answered = guitest::AnswerQuestion([&] { guitest::Click(beneath.Run, 5, 5); }, key, way);
    EXPECT_TRUE(beneath.Form.Visible()) << guitest::AnswerWayName(way);
    EXPECT_EQ(beneath.Keys, "") << guitest::AnswerWayName(way);
    a.Left = statuses + "started " + std::to_string(update.Started.size()) + ", closes " + std::to_string(closes) +
             ", data " + TTempDir::Read(dir.File("t/data.bin")) + (FileExists(dir.File("ran")) ? ", ran" : "");
    a.Note = statuses;
    return a;
  };
  std::vector<guitest::TKeyQuestion> tries;
  for (const TQuestion& q : questions)
    tries.push_back({q.Asker + " (mode " + std::to_string(q.Mode) + ")", false,
                     [&answer, q](guitest::TAnswerKey key, guitest::TAnswerWay way) { return answer(q, key, way); }});
  guitest::ExpectKeysAnswerAsTheirButtons(tries);
}

}  // namespace
