// The update window: mirrors, the run against a loopback mirror, its status
// texts and its two states; and the main window's update command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "app/main/updatewindow.h"
#include "app/state/programstate.h"
#include "mainwindowtest.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/transfer.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/menus/menuloop.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/hangclock.h"
#include "support/loopbackservers.h"
#include "support/tempdir.h"
#include "webupdate/local_files.h"
#include "webupdate/update_writes.h"

namespace {

// What a label shows, without the line breaks and blanks of its wrapping.
std::string Squeezed(const std::string& s) {
  std::string out;
  for (char ch : s)
    if (ch != '\n' && ch != ' ') out += ch;
  return out;
}

// Every line of the label ends inside the window, and the window shows all of them.
void ExpectWhole(TFormUpdate& form, TLabel* label, const char* what) {
  EXPECT_LE(label->Left() + label->Width(), form.ClientWidth()) << what << ": " << label->Caption();
  EXPECT_LE(label->Top() + label->Height(), form.ClientHeight()) << what << ": " << label->Caption();
  EXPECT_GE(label->Top(), form.lbUpdateStatus->Top() + form.lbUpdateStatus->Height()) << what;
}

class UpdateWindow : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    mainwindowtest::ClearSettings();
    saved = UpdateSite;
  }
  void TearDown() override {
    UpdateSite = saved;
    mainwindowtest::ClearSettings();
  }
  // A window whose mirror 1 is the loopback server with its files in folder.
  std::unique_ptr<TFormUpdate> LoopbackWindow(const std::string& folder) {
    auto form = std::make_unique<TFormUpdate>(nullptr);
    form->MirrorHost = [this](int i) { return i == 1 ? http.Url("") : UpdateMirrorHost(i); };
    form->MirrorPath = [folder](int i) { return i == 1 ? folder : UpdateMirrorPath(i); };
    return form;
  }
  int saved = 0;
  TLoopbackHttpServer http;
  // Below the program's folder, where an update may write.
  TTempDir dir{zv_sysinfo::ProgramFolder()};
  TDialogResponder dialogs;
};

TEST_F(UpdateWindow, CreationLimitsTheMirrorShowingDoesNot) {
  UpdateSite = 5;
  TFormUpdate form(nullptr);
  EXPECT_EQ(form.Caption(), "Zelvora Update");
  EXPECT_EQ(form.ClientWidth(), 414);
  EXPECT_EQ(form.ClientHeight(), 88);
  ASSERT_EQ(form.cbSites->Items()->Count(), 6);
  EXPECT_EQ(form.cbSites->Items()->Strings(5), "Not Available");
  EXPECT_EQ(form.cbSites->ItemIndex(), 2);
  guitest::TModalResponder modal;
  int shown = -1;
  modal.Do([&](TCustomForm*) {
    shown = form.cbSites->ItemIndex();
    return static_cast<int>(mrCancel);
  });
  form.ShowModal();
  EXPECT_EQ(shown, 5);
  UpdateSite = 3;
  TFormUpdate three(nullptr);
  EXPECT_EQ(three.cbSites->ItemIndex(), 3);
  // Choosing a mirror stores it and makes the button run again.
  three.btUpdate->SetCaption("OK");
  three.cbSites->UserSelected(4);
  EXPECT_EQ(UpdateSite, 4);
  EXPECT_EQ(three.btUpdate->Caption(), "Update");
}

// Every setting of the window's update component that the window gives, with what it must be.
TEST_F(UpdateWindow, TheUpdateComponentIsSetAsTheWindowNeedsIt) {
  TFormUpdate form(nullptr);
  const TNetUpdate& u = *form.NetUpdate1;
  auto yes = [](bool b) { return std::string(b ? "True" : "False"); };
  const struct {
    const char* Setting;
    std::string Value, Expected;
  } cases[] = {
      {"Agent", u.Agent, "TNetUpdate"},
      {"ApplyPatch", yes(u.ApplyPatch), "False"},
      {"DateFormat", u.DateFormat, "dd/mm/yyyy"},
      {"DateSeparator", std::string(1, u.DateSeparator), "/"},
      {"ExtractCAB", yes(u.ExtractCAB), "False"},
      {"ExistingConnection", yes(u.ExistingConnection), "False"},
      {"FTPPassive", yes(u.FTPPassive), "True"},
      {"HTTPKeepAliveAuthentication", yes(u.HTTPKeepAliveAuthentication), "False"},
      {"KeepIntermediateFiles", yes(u.KeepIntermediateFiles), "False"},
      {"Logging", yes(u.Logging), "False"},
      {"LogFileName", u.LogFileName(), "WUPDATE.LOG"},
      {"LastURLEntry.Save", yes(u.LastURLEntry()->Save), "True"},
      {"LastURLEntry.Key", u.LastURLEntry()->Key, "LastUpdateDate"},
      {"LastURLEntry.Section", u.LastURLEntry()->Section, "\\Software\\Zelvora\\Update"},
      {"LastURLEntry.RegRoot", yes(u.LastURLEntry()->RegRoot == lurLOCALUSER), "True"},
      {"Port", std::to_string(u.Port), "0"},
      {"PostUpdateInfo.Enabled", yes(u.PostUpdateInfo()->Enabled), "False"},
      {"Signature", u.Signature, "NetUpdate"},
      {"SignatureCheck", yes(u.SignatureCheck), "False"},
      {"TempDirectory", u.TempDirectory, ""},  // the private work folder
      {"TimeFormat", u.TimeFormat, "hh:nn"},
      {"TimeSeparator", std::string(1, u.TimeSeparator), ":"},
      {"UpdateType", std::to_string(u.UpdateType), std::to_string(ftpUpdate)},
      {"UpdateConnect", std::to_string(u.UpdateConnect), std::to_string(wucConnectPrompt)},
      {"UpdateUpdate", std::to_string(u.UpdateUpdate), std::to_string(wuuPromptOnce)},
      {"UseCRC32", yes(u.UseCRC32), "False"},
      {"VersionCheck", std::to_string(u.VersionCheck), std::to_string(vcUpdateOnly)},
      {"Authenticate", std::to_string(u.Authenticate), std::to_string(waNever)},
      {"OnStatus", yes(static_cast<bool>(u.OnStatus)), "True"},
      {"OnFileProgress", yes(static_cast<bool>(u.OnFileProgress)), "True"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Value, c.Expected) << c.Setting;
}

// The control file of a web mirror is received in the update's private folder, and goes with the run;
// nothing is written to the folder the program runs in, which is the user's, whether or not it can be written to.
TEST_F(UpdateWindow, TheControlFileIsReceivedInThePrivateWorkFolder) {
  http.Put("/u/update.inf", "[update]\ndescr=nothing to fetch\n");
  UpdateSite = 1;
  const std::string here = GetCurrentDir();
  const std::string work = UpdatePrivateFolder();
  const struct {
    const char* What;
    mode_t Mode;
    bool Gone;
  } cases[] = {
      {"a folder of the user's", 0755, false},
      {"a read-only folder", 0555, false},
      {"a folder that is gone", 0755, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string folder = dir.File("user" + std::to_string(++n));
    ForceDirectories(folder);
    ::chmod(folder.c_str(), c.Mode);
    ASSERT_TRUE(SetCurrentDir(folder));
    if (c.Gone) RemoveDir(folder);
    auto form = LoopbackWindow("/u/");
    std::vector<std::string> whileRead;
    const TNetUpdateStatusEvent window = form->NetUpdate1->OnStatus;
    form->NetUpdate1->OnStatus = [&](TObject* s, const std::string& text, TUpdateStatus status, int error) {
      if (text == "Update control file found") whileRead = FindFiles(work, "WUPD*");
      window(s, text, status, error);
    };
    form->btUpdateClick(form->btUpdate);
    SetCurrentDir(here);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(whileRead.size(), 1u);
    EXPECT_TRUE(FindFiles(work, "WUPD*").empty());
    if (DirectoryExists(folder)) {
      EXPECT_TRUE(FindFiles(folder, "*").empty());
    }
    // Nothing newer than the program: the run's end says so.
    EXPECT_EQ(form->lbUpdateStatus->Caption(), "No update was made: no new version found");
    // Received whole, with nothing to say against the folder.
    EXPECT_EQ(Squeezed(form->lbfiles->Caption()), Squeezed("Downloading update.inf  Size: 32"));
  }
}

TEST_F(UpdateWindow, AWebMirrorRunsOverHttpAndASecondClickCloses) {
  ForceDirectories(dir.File("target"));
  http.Put("/pub/zelvora/update.inf",
           "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/pub/zelvora/data.bin") +
               "\ntargetdir=" + dir.File("target") + "\n");
  http.Put("/pub/zelvora/data.bin", "0123456789");
  UpdateSite = 1;
  auto form = LoopbackWindow("/pub/zelvora/");
  dialogs.Answer(mrYes);  // "Download update files ?"
  guitest::TModalResponder modal;
  int result = mrNone;
  std::string files, status;
  modal.Do([&](TCustomForm* f) {
    form->btUpdate->Click();
    files = form->lbfiles->Caption();
    status = form->lbUpdateStatus->Caption();
    EXPECT_EQ(form->btUpdate->Caption(), "OK");
    form->btUpdate->Click();  // closes, runs nothing
    result = f->ModalResult();
    return result;
  });
  form->ShowModal();
  EXPECT_EQ(form->NetUpdate1->UpdateType, httpUpdate);
  EXPECT_FALSE(form->NetUpdate1->FTPPassive);
  EXPECT_EQ(form->NetUpdate1->URL, http.Url("/pub/zelvora/update.inf"));
  const std::vector<THttpRequest> requests = http.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Path, "/pub/zelvora/update.inf");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Download update files ?"});
  EXPECT_EQ(TTempDir::Read(dir.File("target/data.bin")), "0123456789");
  EXPECT_EQ(Squeezed(files), Squeezed("Downloading " + dir.File("target") + "\\data.bin  Size: 10"));
  ExpectWhole(*form, form->lbfiles, "the last download");
  EXPECT_EQ(status, "Update complete");
  EXPECT_NE(result, mrNone);
}

// OK during a run only asks the window to close: the download goes on to its end, the run finishes, and the
// window closes once the run has returned. The status says so at once, and keeps saying it while the run goes on.
TEST_F(UpdateWindow, AClickDuringARunLetsTheRunEndAndClosesTheWindowAfterIt) {
  ForceDirectories(dir.File("target"));
  http.Put("/u/update.inf", "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/u/data.bin") +
                                "\ntargetdir=" + dir.File("target") + "\n");
  const std::string body(1000000, 'd');
  http.Put("/u/data.bin", body);
  UpdateSite = 1;
  auto form = LoopbackWindow("/u/");
  dialogs.Answer(mrYes);
  guitest::TModalResponder modal;
  bool clicked = false, modalAfterClick = false;
  int lastPos = 0, afterRun = -1;
  std::string beforeClick, statusAtClick, atClick, later;
  std::vector<std::string> statuses;
  modal.Do([&](TCustomForm* f) {
    const TNetUpdateStatusEvent window = form->NetUpdate1->OnStatus;
    form->NetUpdate1->OnStatus = [&, window](TObject* s, const std::string& text, TUpdateStatus status, int error) {
      statuses.push_back(text);
      window(s, text, status, error);
    };
    form->NetUpdate1->OnFileProgress = [&](TObject*, const std::string&, int pos, int) {
      lastPos = pos;
      if (clicked) {
        // Asked to close, the window stays until the run returns.
        modalAfterClick = f->FormState().Contains(fsModal) && f->Visible();
        if (!atClick.empty()) later = form->lbUpdateStatus->Caption();
        return;
      }
      clicked = true;
      // The window is served between blocks: a click arrives now.
      QueueCall([&] {
        beforeClick = form->lbUpdateStatus->Caption();
        statusAtClick = statuses.back();
        form->btUpdate->Click();
        atClick = form->lbUpdateStatus->Caption();
      });
    };
    form->btUpdate->Click();
    afterRun = f->ModalResult();
    return afterRun;
  });
  form->ShowModal();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(modalAfterClick);
  const std::string note = Squeezed("The window closes when the update run ends.");
  EXPECT_EQ(Squeezed(beforeClick).find(note), std::string::npos) << beforeClick;
  EXPECT_EQ(Squeezed(atClick), Squeezed(statusAtClick) + note) << atClick;
  EXPECT_NE(Squeezed(later).find(note), std::string::npos) << later;
  EXPECT_EQ(lastPos, static_cast<int>(body.size()));
  EXPECT_EQ(TTempDir::Read(dir.File("target/data.bin")), body);
  EXPECT_TRUE(FindFiles(dir.File("target"), "WUPD*").empty());
  // The run went through to its own end, nothing cancelled.
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Update complete");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Finished processing update control file"), statuses.end());
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), std::string()), 1);  // the start's only: no cancel
  EXPECT_NE(afterRun, mrNone);
  EXPECT_FALSE(form->Visible());
}

// Short limits for one test; the usual ones come back afterwards.
struct TLimitsGuard {
  TTransferLimits Saved = TransferLimits();
  explicit TLimitsGuard(int stallMs) {
    TTransferLimits l = Saved;
    l.StallMs = stallMs;
    SetTransferLimits(l);
  }
  ~TLimitsGuard() { SetTransferLimits(Saved); }
};

TEST_F(UpdateWindow, ClosingTheWindowStopsARunThatWaitsForADeadMirror) {
  TLimitsGuard limits(60000);  // long beside the test's steps, however loaded: only closing ends the wait
  TSilentServer silent;
  UpdateSite = 1;
  struct Case {
    const char* What;
    std::function<void(TFormUpdate&)> Close;
  } cases[] = {
      {"the close box", [](TFormUpdate& f) { f.Perform(WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    auto form = std::make_unique<TFormUpdate>(nullptr);
    form->MirrorHost = [&](int i) { return i == 1 ? silent.Url("") : UpdateMirrorHost(i); };
    form->MirrorPath = [](int) { return std::string("/u/"); };
    guitest::TModalResponder modal;
    int served = 0, result = mrNone;
    std::string files;
    modal.Do([&](TCustomForm* f) {
      const TNetUpdateCancelEvent window = form->NetUpdate1->OnProgressCancel;
      form->NetUpdate1->OnProgressCancel = [&, window](TObject* s, bool& cancel) {
        if (++served == 3) QueueCall([&] { c.Close(*form); });
        window(s, cancel);
      };
      form->btUpdate->Click();
      files = form->lbfiles->Caption();
      result = f->ModalResult();
      return result;
    });
    form->ShowModal();
    EXPECT_GE(served, 3) << c.What;
    EXPECT_EQ(files, "No update file available.") << c.What;
    EXPECT_NE(result, mrNone) << c.What;
  }
}

TEST_F(UpdateWindow, WhyARunFailedStaysInView) {
  TSilentServer silent;
  http.Put("/bad/update.inf", "<html><body>Sign in to this network</body></html>");
  UpdateSite = 1;
  struct Case {
    const char* What;
    std::string Host;
    std::string Path;
    std::vector<std::string> Lines;  // shown in this order, the first at the start (the reason's start only)
  } cases[] = {
      {"a refused connection",
       "http://127.0.0.1:1",
       "/u/",
       {"No update file available.", "Failed to connect to 127.0.0.1",
        "File not found : http://127.0.0.1:1/u/update.inf"}},
      {"a dead mirror",
       silent.Url(""),
       "/u/",
       {"No update file available.", "No answer from 127.0.0.1 for 300 ms",
        "File not found : " + silent.Url("/u/update.inf")}},
      {"a portal's page", http.Url(""), "/bad/", {"Update control file is not valid: " + http.Url("/bad/update.inf")}},
  };
  for (const Case& c : cases) {
    // A short silence only for the dead mirror: a server that answers is
    // never taken for silent on a loaded machine.
    TLimitsGuard limits(c.Host == silent.Url("") ? 300 : 30000);
    auto form = std::make_unique<TFormUpdate>(nullptr);
    form->MirrorHost = [&](int) { return c.Host; };
    form->MirrorPath = [&](int) { return c.Path; };
    form->btUpdateClick(form->btUpdate);
    const std::string shown = Squeezed(form->lbfiles->Caption());
    size_t at = 0;
    for (const std::string& line : c.Lines) {
      const size_t found = shown.find(Squeezed(line), at);
      EXPECT_EQ(found, at == 0 ? 0 : found) << c.What << ": " << line << " in " << shown;
      ASSERT_NE(found, std::string::npos) << c.What << ": " << line << " in " << shown;
      at = found + Squeezed(line).size();
    }
    // The run's end says what it did.
    EXPECT_EQ(form->lbUpdateStatus->Caption(), "No update was made: the update control file was not found") << c.What;
    ExpectWhole(*form, form->lbfiles, c.What);
  }
}

TEST_F(UpdateWindow, RefusedFilesAndControlFilesReadAsRefusals) {
  ForceDirectories(dir.File("target"));
  ASSERT_EQ(::symlink("/usr/share", dir.File("out").c_str()), 0);
  const std::string body = "new contents";
  TByteSum sum;
  sum.Add(body.data(), body.size());
  TEndlessServer endless(64ll << 20);
  http.Handler = [&](const THttpRequest& r) {
    THttpResponse a;
    if (r.Path == "/huge/update.inf") {
      // 300 MB announced; nothing beyond the first block is ever sent.
      a.GeneratedLength = 300ll << 20;
      a.Generate = [](long long at, char* b, size_t) -> size_t {
        if (at > 0) return 0;
        std::memcpy(b, "[update]\n", 9);
        return 9;
      };
      return a;
    }
    if (r.Path == "/data.bin") {
      a.Body = body;
      return a;
    }
    if (r.Path == "/many/update.inf") {
      a.Body = "[update]\nunconditional=1\n[files]\ncount=20\n";
      for (int n = 1; n <= 20; ++n)
        a.Body += "[file" + std::to_string(n) + "]\nurl=" + http.Url("/data.bin") + "\ntargetdir=/etc/z" +
                  std::to_string(n) + "\n";
      return a;
    }
    const std::string target = r.Path == "/dotdot/update.inf"     ? dir.File("target") + "\\..\\..\\..\\etc"
                               : r.Path == "/absolute/update.inf" ? std::string("/etc/zelvora-update")
                               : r.Path == "/link/update.inf"     ? dir.File("out")
                                                                  : dir.File("target");
    const std::string check = std::to_string(r.Path == "/sum/update.inf" ? sum.Value() + 1 : sum.Value());
    const std::string file = r.Path == "/endless/update.inf" ? endless.Url("/data.bin") : http.Url("/data.bin");
    a.Body = "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + file + "\ntargetdir=" + target +
             "\nnewchecksum=" + check + "\n";
    return a;
  };
  const std::string cannot = "Cannot download update file : " + http.Url("/data.bin");
  const std::string outside = " lies outside the folders an update may write to";
  struct Case {
    const char* What;
    std::string Path;
    std::vector<std::string> Lines;
  } cases[] = {
      {"a target above the folder",
       "/dotdot/",
       {cannot, "Refused: the target folder " + dir.File("target") + "/../../../etc" + outside}},
      {"an absolute target elsewhere",
       "/absolute/",
       {cannot, "Refused: the target folder /etc/zelvora-update" + outside}},
      {"a link leading out", "/link/", {cannot, "Refused: the target folder " + dir.File("out") + outside}},
      {"a wrong checksum",
       "/sum/",
       {cannot, "Refused: " + http.Url("/data.bin") + " has the checksum " + std::to_string(sum.Value()) +
                    ", the update control file says " + std::to_string(sum.Value() + 1)}},
      {"a 300 MB control file",
       "/huge/",
       {"No update file available.", "Refused: " + http.Url("/huge/update.inf") + " is larger than 4194304 bytes"}},
      {"a file without end",
       "/endless/",
       {"Cannot download update file : " + endless.Url("/data.bin"),
        "Refused: " + endless.Url("/data.bin") + " is larger than 1048576 bytes"}},
  };
  UpdateSite = 1;
  for (const Case& c : cases) {
    dialogs.Clear();
    dialogs.Answer(mrYes);  // "Download update files ?"
    auto form = LoopbackWindow(c.Path);
    form->NetUpdate1->MaxFileBytes = 1 << 20;
    form->btUpdateClick(form->btUpdate);
    std::string expected;
    for (const std::string& line : c.Lines) expected += line + "\n";
    expected.pop_back();
    EXPECT_EQ(Squeezed(form->lbfiles->Caption()), Squeezed(expected)) << c.What;
    // The run's end says that nothing was updated.
    EXPECT_EQ(form->lbUpdateStatus->Caption().rfind("No update was made: ", 0), 0u)
        << c.What << ": " << form->lbUpdateStatus->Caption();
    ExpectWhole(*form, form->lbfiles, c.What);
    EXPECT_FALSE(FileExists(dir.File("target/data.bin"))) << c.What;
  }
  // Twenty refused files: the first failures, and how many more lines there are.
  dialogs.Clear();
  dialogs.Answer(mrYes);
  auto many = LoopbackWindow("/many/");
  many->btUpdateClick(many->btUpdate);
  const std::string shown = many->lbfiles->Caption();
  EXPECT_EQ(Squeezed(shown).rfind(Squeezed(cannot + "Refused: the target folder /etc/z1" + outside + cannot), 0), 0u)
      << shown;
  EXPECT_NE(Squeezed(shown).find(Squeezed("(28 more lines: click here to read them all)")), std::string::npos) << shown;
  ExpectWhole(*many, many->lbfiles, "twenty refused files");
  // A click on them shows every line, in a window that scrolls.
  guitest::TModalResponder modal;
  std::vector<std::string> lines;
  modal.Do([&](TCustomForm* f) {
    auto* memo = dynamic_cast<TMemo*>(f->FindComponent("Lines"));
    EXPECT_TRUE(memo && memo->ReadOnly() && memo->ScrollBars() == ssVertical);
    if (memo) lines = memo->Lines();
    return static_cast<int>(mrOk);
  });
  many->lbfiles->Click();
  EXPECT_EQ(modal.Count(), 1);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(Squeezed(lines[0] + "\n" + lines[1]).rfind(Squeezed(cannot + "Refused: the target folder /etc/z1"), 0), 0u);
  EXPECT_EQ(lines.back().find("more lines"), std::string::npos) << lines.back();
  EXPECT_FALSE(FileExists("/etc/data.bin"));
  EXPECT_FALSE(FileExists("/usr/share/data.bin"));
}

TEST_F(UpdateWindow, ASlowMirrorEndsWithItsReasonWhateverLoopRunsMeanwhile) {
  UpdateSite = 1;
  struct Case {
    const char* What;
    int IntervalMs;  // of the mirror: 0 stalls after its headers
    bool NestedLoop;
    std::string Reason;
  } cases[] = {
      {"a trickle", 10, false, "127.0.0.1 sends too slowly: "},
      {"a stall under a loop", 0, true, "No answer from 127.0.0.1 for 200 ms"},
  };
  for (const Case& c : cases) {
    // Only the limit the case is about can end it: a loaded machine may delay
    // a trickle's byte beyond a short silence, or the check of a stall
    // beyond a short window.
    TTransferLimits saved = TransferLimits(), l = saved;
    l.StallMs = c.IntervalMs > 0 ? 600000 : 200;
    l.RateWindowMs = c.IntervalMs > 0 ? 300 : 0;
    l.MinRate = 1000;
    l.WholeRate = 0;
    SetTransferLimits(l);
    TTrickleServer mirror(c.IntervalMs, 400);  // four seconds at most, should the rate not count
    auto form = std::make_unique<TFormUpdate>(nullptr);
    form->MirrorHost = [&](int) { return mirror.Url(""); };
    form->MirrorPath = [](int) { return std::string("/u/"); };
    bool looped = false, closedDuringLoop = false;
    const TNetUpdateCancelEvent window = form->NetUpdate1->OnProgressCancel;
    form->NetUpdate1->OnProgressCancel = [&, window](TObject* s, bool& cancel) {
      window(s, cancel);
      if (!c.NestedLoop || looped) return;
      looped = true;
      // A loop of its own on the window thread, as the main window's menus
      // run one: it ends once the mirror saw the transfer give up.
      QueueCall([&] {
        TTimer wake(nullptr);
        wake.SetInterval(5);
        wake.SetOnTimer([](TObject*) {});
        wake.SetEnabled(true);
        TNestedEventLoop loop;
        const THangClock hang("the mirror to see the transfer give up");
        loop.ShouldQuit = [&] { return mirror.Closed() > 0 || hang.Hung(); };
        (void)loop.Run([](const TInputEvent&) { return irPass; }, TLoopHold::Nothing());
        closedDuringLoop = mirror.Closed() > 0;
      });
    };
    form->btUpdateClick(form->btUpdate);
    SetTransferLimits(saved);
    const std::string shown = Squeezed(form->lbfiles->Caption());
    EXPECT_EQ(shown.rfind(Squeezed("No update file available." + c.Reason), 0), 0u)
        << c.What << ": " << form->lbfiles->Caption();
    EXPECT_EQ(closedDuringLoop, c.NestedLoop) << c.What;
    ExpectWhole(*form, form->lbfiles, c.What);
  }
}

TEST_F(UpdateWindow, StatusTexts) {
  UpdateSite = 1;
  auto form = LoopbackWindow("/missing/");
  form->btUpdateClick(form->btUpdate);
  EXPECT_EQ(form->lbfiles->Caption(), "No update file available.\nHttp status : 404");
  EXPECT_EQ(form->btUpdate->Caption(), "OK");
  // Nothing newer: the current version.
  http.Put("/same/update.inf", "[update]\nnewsize=3\nlocalversion=" + dir.Write("local.bin", "abc") + "\n");
  auto current = LoopbackWindow("/same/");
  current->btUpdateClick(current->btUpdate);
  EXPECT_EQ(current->lbfiles->Caption(), "This is the current version of Zelvora.");
  // An FTP mirror keeps the folder apart from the file's name.
  auto ftp = LoopbackWindow("/x/");
  ftp->MirrorHost = [](int) { return std::string("ftp.127.0.0.1.invalid"); };
  ftp->NetUpdate1->UpdateConnect = wucNone;  // no connection: only the settings are made
  ftp->btUpdateClick(ftp->btUpdate);
  EXPECT_EQ(ftp->NetUpdate1->UpdateType, ftpUpdate);
  EXPECT_TRUE(ftp->NetUpdate1->FTPPassive);
  EXPECT_EQ(ftp->NetUpdate1->URL, "update.inf");
  EXPECT_EQ(ftp->NetUpdate1->FTPDirectory, "/x/");
  EXPECT_EQ(ftp->NetUpdate1->Port, 0);
}

class UpdateCommand : public mainwindowtest::MainWindowTest {};

TEST_F(UpdateCommand, OpensTheUpdateWindowOnTheStoredMirror) {
  Create();
  UpdateSite = 4;
  guitest::TModalResponder modal;
  int site = -1;
  bool isUpdate = false;
  modal.Do([&](TCustomForm* f) {
    auto* form = dynamic_cast<TFormUpdate*>(f);
    isUpdate = form != nullptr;
    if (form) site = form->cbSites->ItemIndex();
    return static_cast<int>(mrCancel);
  });
  TDialogResponder dialogs;
  Form->actUpdate->Execute();
  EXPECT_TRUE(isUpdate);
  EXPECT_EQ(site, 4);
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_TRUE(Form->actUpdate->Enabled());
}

}  // namespace
