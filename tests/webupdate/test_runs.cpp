// Update runs against loopback servers started by the tests: HTTP from a
// server in the test, HTTPS and FTP from Python servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/process.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/transfer.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/application/shell.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/controls/textbrowser.h"
#include "platform/ui/menus/menuloop.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/hangclock.h"
#include "support/loopbackservers.h"
#include "support/tempdir.h"
#include "webupdate/dialogs.h"
#include "webupdate/local_files.h"
#include "webupdate/login_dialog.h"
#include "webupdate/net_update.h"
#include "webupdate/update_places.h"
#include "webupdate/update_writes.h"
#include "webupdate_test.h"

namespace {

struct TStatus {
  std::string Text;
  int Status, Error;
};

std::string ByteSumText(const std::string& body) {
  TByteSum s;
  s.Add(body.data(), body.size());
  return std::to_string(s.Value());
}

// Transfer limits for one test; the usual ones come back afterwards.
struct TLimitsGuard {
  TTransferLimits Saved = TransferLimits();
  explicit TLimitsGuard(int stallMs) {
    TTransferLimits l = Saved;
    l.ConnectMs = 5000;
    l.StallMs = stallMs;
    SetTransferLimits(l);
  }
  ~TLimitsGuard() { SetTransferLimits(Saved); }
};

// Holds a response in the middle until released (or ten seconds passed).
struct TGate {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Open = false;
  void Release() {
    std::lock_guard<std::mutex> l(Lock);
    Open = true;
    Changed.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> l(Lock);
    Changed.wait_for(l, std::chrono::seconds(10), [this] { return Open; });
  }
};

// An update component pointed at a loopback server, with its statuses kept.
class WebUpdateRun : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    nu.UpdateType = httpUpdate;
    nu.UpdateUpdate = wuuSilent;
    nu.TempDirectory = dir.Path();
    nu.URL = http.Url("/update.inf");
    nu.OnStatus = [this](TObject*, const std::string& s, TUpdateStatus status, int error) {
      statuses.push_back({s, status, error});
    };
    nu.OnSuccess = [this](TObject*) { ++successes; };
    // No progress statuses among the statuses the tests expect, however slow the machine.
    nu.ProgressStatusMs = 24 * 3600 * 1000;
  }
  bool Saw(const std::string& text, int status = -1, int error = -1) const {
    for (const TStatus& s : statuses)
      if (s.Text == text && (status < 0 || s.Status == status) && (error < 0 || s.Error == error)) return true;
    return false;
  }
  // A control file whose one file replaces target (when its byte sum is not the body's).
  std::string ControlFor(const std::string& fileUrl, const std::string& targetDir, const std::string& body) {
    return "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + fileUrl + "\ntargetdir=" + targetDir +
           "\nlocalversion=" + targetDir + "\\data.bin\nnewchecksum=" + ByteSumText(body) + "\n";
  }
  std::vector<std::string> TempFilesIn(const std::string& folder) { return FindFiles(folder, "WUPD*"); }

  // In the update's private folder, where an update may write and replace
  // what it wrote (in the program's folder it replaces only what the build
  // installed: test_ownfiles.cpp).
  TTempDir dir{UpdatePrivateFolder()};
  TLoopbackHttpServer http;
  TNetUpdate nu{nullptr};
  std::vector<TStatus> statuses;
  int successes = 0;
  TDialogResponder dialogs;
};

TEST_F(WebUpdateRun, NewerVersionDownloadsIntoANewTargetFolder) {
  const std::string program = dir.Write("prog.exe", wutest::PeWithVersion(1, 0, 0, 0));
  const std::string target = dir.Path() + "install\\bin";
  const std::string control = "[update]\nnewversion=2.0.0.0\nlocalversion=" + program +
                              "\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/files/prog.exe") +
                              "\ntargetdir=" + target + "\nnewversion=2.0.0.0\n";
  http.Put("/update.inf", control);
  const std::string body = wutest::PeWithVersion(2, 0, 0, 0);
  http.Put("/files/prog.exe", body);
  nu.RunUpdate();
  EXPECT_EQ(TTempDir::Read(dir.File("install/bin/prog.exe")), body);
  EXPECT_EQ(successes, 1);
  const std::string fileUrl = http.Url("/files/prog.exe");
  // A transfer of a known size is given a time (the control file's and the program's lengths are announced).
  const auto allowed = [](const std::string& url, long long size) {
    return "Time allowed: " + TransferBoundText(url, size, TransferTimeBoundMs(size), TransferLimits().WholeRate);
  };
  const std::vector<TStatus> expected = {
      {"", 0, 0},
      {"Checking for Internet connection", 3, 0},
      {"Found open Internet connection", 3, 0},
      {"Download : " + nu.URL, 3, 0},
      {allowed(nu.URL, static_cast<long long>(control.size())), 3, 0},
      {"Update control file found", 3, 0},
      {"Version based update found", 3, 0},
      {"Version check : Version compare of " + program + ":1.0.0.0 with 2.0.0.0:2.0.0.0", 3, 0},
      {"New version found : 2.0.0.0", 5, 0},
      {"Found file update instruction", 3, 0},
      {"Download : " + fileUrl, 3, 0},
      {allowed(fileUrl, static_cast<long long>(body.size())), 3, 0},
      {"Finished processing update control file", 3, 0},
      {"Closed Internet connection", 3, 0},
      {"Closed Internet connection", 3, 0},
      {"Update complete", 0, 0},
  };
  ASSERT_EQ(statuses.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(statuses[i].Text, expected[i].Text) << i;
    EXPECT_EQ(statuses[i].Status, expected[i].Status) << i;
    EXPECT_EQ(statuses[i].Error, expected[i].Error) << i;
  }
  // The temporary control file is gone, and no partial file stayed anywhere.
  EXPECT_TRUE(TempFilesIn(dir.Path()).empty());
  EXPECT_TRUE(TempFilesIn(dir.File("install/bin")).empty());
  // Once the local program is current, nothing is fetched.
  dir.Write("prog.exe", body);
  statuses.clear();
  nu.RunUpdate();
  EXPECT_TRUE(Saw("No new version found", 4, 0));
  EXPECT_EQ(successes, 1);
}

TEST_F(WebUpdateRun, LoginIsAskedOnEach401AndSentAsBasic) {
  http.Handler = [&](const THttpRequest& r) {
    THttpResponse a;
    const auto auth = r.Headers.find("authorization");
    if (auth == r.Headers.end() || auth->second != "Basic dXNlcjpwYXNz") {
      a.Status = 401;
      a.Reason = "Unauthorized";
      a.Headers = {"WWW-Authenticate: Basic realm=\"updates\""};
      return a;
    }
    a.Body = r.Path == "/update.inf" ? ControlFor(http.Url("/data.bin"), dir.Path() + "t", "fresh") : "fresh";
    return a;
  };
  ForceDirectories(dir.File("t"));
  dir.Write("t/data.bin", "stale");
  nu.Authenticate = waAuto;
  guitest::TModalResponder logins;
  std::vector<std::string> captions;
  auto login = [&](const char* user, const char* password) {
    return [&captions, user, password](TCustomForm* f) {
      auto* form = dynamic_cast<TLoginForm*>(f);
      if (!form) return static_cast<int>(mrCancel);
      captions.push_back(form->Caption());
      form->Edit1->SetText(user);
      form->Edit2->SetText(password);
      return static_cast<int>(mrOk);
    };
  };
  logins.Do(login("user", "wrong")).Do(login("user", "pass"));
  nu.RunUpdate();
  EXPECT_EQ(logins.Count(), 2);
  const std::string host = "127.0.0.1:" + std::to_string(http.Port());
  EXPECT_EQ(captions, (std::vector<std::string>{"Connect to " + host, "Connect to " + host}));
  const std::vector<THttpRequest> requests = http.Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0].Headers.count("authorization"), 0u);
  EXPECT_EQ(requests[1].Headers.at("authorization"), "Basic dXNlcjp3cm9uZw==");
  EXPECT_EQ(requests[2].Headers.at("authorization"), "Basic dXNlcjpwYXNz");
  // The file request carries the stored log-in without asking again.
  EXPECT_EQ(requests.back().Headers.at("authorization"), "Basic dXNlcjpwYXNz");
  EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "fresh");
  // Cancel in the dialog ends the transfer.
  nu.UserID.clear();
  nu.Password.clear();
  statuses.clear();
  logins.Answer(mrCancel);
  nu.RunUpdate();
  EXPECT_TRUE(Saw("Authentication cancelled", 0, 0));
  EXPECT_TRUE(Saw("Update control file not found", 2, 0));
}

// A redirection is no file: the transfer fails with its status, whatever the
// address it names, and asks nothing more of the server.
TEST_F(WebUpdateRun, ARedirectionFailsTheTransferWithItsStatus) {
  TLimitsGuard limits(30000);
  struct Case {
    const char* What;
    int Status;
    std::string Location;
  } cases[] = {
      {"to the same site", 302, "/real.inf"},
      {"moved for good", 301, "/real.inf"},
      {"to be fetched again", 307, "/real.inf"},
      {"to a local file", 302, "file:///etc/hostname"},
      {"to another kind of address", 303, "gopher://127.0.0.1/x"},
      {"round in a circle", 302, "/update.inf"},
  };
  for (const Case& c : cases) {
    TLoopbackHttpServer site;
    site.Handler = [&](const THttpRequest& r) {
      THttpResponse a;
      if (r.Path == "/real.inf") {
        a.Body = "[update]\ndescr=moved\n";
      } else {
        a.Status = c.Status;
        a.Reason = "Moved";
        a.Headers = {"Location: " + c.Location};
      }
      return a;
    };
    nu.URL = site.Url("/update.inf");
    statuses.clear();
    nu.RunUpdate();
    EXPECT_TRUE(Saw("Http status : " + std::to_string(c.Status), usHttpStatus, c.Status)) << c.What;
    EXPECT_TRUE(Saw("Update control file not found", 2, 0)) << c.What;
    EXPECT_FALSE(Saw("Update control file found")) << c.What;
    EXPECT_EQ(site.Requests().size(), 1u) << c.What;
    EXPECT_NE(nu.Description(), "moved") << c.What;
  }
}

// A request that fails says why before "File not found": the failure's status closes its reasons.
TEST_F(WebUpdateRun, AFailedRequestSaysWhyBeforeItSaysNotFound) {
  TSilentServer silent;
  struct Case {
    const char* What;
    std::vector<std::string> Headers;  // of the answer; none: the silent server
    std::string Reason;                // the start of the reason
  } cases[] = {
      {"a silent server", {}, "No answer from 127.0.0.1 for 300 ms"},
      {"a bad Content-Length", {"Content-Length: -5"}, "Invalid Content-Length"},
  };
  for (const Case& c : cases) {
    TLimitsGuard limits(c.Headers.empty() ? 300 : 30000);
    TLoopbackHttpServer site;
    site.Handler = [&](const THttpRequest&) {
      THttpResponse a;
      a.Headers = c.Headers;
      return a;
    };
    nu.URL = c.Headers.empty() ? silent.Url("/update.inf") : site.Url("/update.inf");
    statuses.clear();
    nu.RunUpdate();
    const auto at = [&](const std::function<bool(const TStatus&)>& is) {
      return std::find_if(statuses.begin(), statuses.end(), is) - statuses.begin();
    };
    const auto reason =
        at([&](const TStatus& st) { return st.Status == 1 && st.Text.find(c.Reason) != std::string::npos; });
    const auto notFound = at([&](const TStatus& st) { return st.Text == "File not found : " + nu.URL; });
    const auto failed = at([&](const TStatus& st) { return st.Text == "Update control file not found"; });
    ASSERT_LT(failed, static_cast<long>(statuses.size())) << c.What;
    EXPECT_LT(reason, notFound) << c.What;
    EXPECT_LT(notFound, failed) << c.What;
  }
}

TEST_F(WebUpdateRun, ASilentServerEndsTheTransferAndTheWindowsAreServedMeanwhile) {
  TSilentServer silent;
  ForceDirectories(dir.File("t"));
  const std::string body(100000, 'x');
  // How often the windows are served within a short silence depends on the
  // machine's load, so only a cancel counts on it: the windows are served
  // after each block, and while the transfer waits until the user cancels.
  struct Case {
    const char* What;
    bool Silent;  // no answer at all; else a body that stops after its first block
    int StallMs;
    bool UserCancels;
    int LeastServed;
  } cases[] = {
      {"no answer at all", true, 300, false, 0},
      {"a body that stops", false, 300, false, 1},
      {"no answer, cancelled", true, 600000, true, 6},
      {"a body that stops, cancelled", false, 600000, true, 6},
  };
  for (const Case& c : cases) {
    // The control file of a server that answers comes under the usual limit,
    // which no load reaches; the short one is for the silent transfer.
    TLimitsGuard limits(c.Silent ? c.StallMs : 30000);
    bool listed = false;
    nu.OnBeforeFileDownload = [&](TObject*, int, const std::string&, std::string&) {
      listed = true;
      TTransferLimits l = TransferLimits();
      l.StallMs = c.StallMs;
      SetTransferLimits(l);
    };
    TGate gate;
    TLoopbackHttpServer site;
    site.Handler = [&](const THttpRequest& r) {
      THttpResponse a;
      if (r.Path == "/update.inf") {
        a.Body = ControlFor(site.Url("/data.bin"), dir.Path() + "t", body);
        return a;
      }
      a.GeneratedLength = static_cast<long long>(body.size());
      a.Generate = [&](long long offset, char* buffer, size_t size) -> size_t {
        if (offset > 0) {
          gate.Wait();
          return 0;
        }
        const size_t n = std::min<size_t>(size, 4096);
        std::memset(buffer, 'x', n);
        return n;
      };
      return a;
    };
    dir.Write("t/data.bin", "old");
    nu.URL = c.Silent ? silent.Url("/update.inf") : site.Url("/update.inf");
    int asked = 0;
    nu.OnProgressCancel = [&](TObject*, bool& cancel) {
      if (!c.Silent && !listed) return;  // the control file, however long it takes
      ++asked;
      // Any file being received has no name in its folder yet.
      EXPECT_TRUE(TempFilesIn(dir.File("t")).empty()) << c.What;
      if (c.UserCancels && asked > 5) cancel = true;
    };
    statuses.clear();
    nu.RunUpdate();
    gate.Release();
    EXPECT_GE(asked, c.LeastServed) << c.What;
    const auto empty = std::count_if(statuses.begin(), statuses.end(),
                                     [](const TStatus& s) { return s.Text.empty() && s.Status == 0 && s.Error == 0; });
    EXPECT_EQ(empty, c.UserCancels ? 2 : 1) << c.What;  // the start, and the cancel
    EXPECT_EQ(Saw("No answer from 127.0.0.1 for 300 ms", 1), !c.UserCancels) << c.What;
    EXPECT_EQ(Saw("Update control file not found", 2, 0), c.Silent) << c.What;
    EXPECT_EQ(Saw("Cannot download update file : " + site.Url("/data.bin"), 2, 0), !c.Silent) << c.What;
    EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "old") << c.What;
    EXPECT_TRUE(TempFilesIn(dir.File("t")).empty()) << c.What;
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty()) << c.What;
    EXPECT_EQ(successes, 0) << c.What;
  }
}

TEST_F(WebUpdateRun, ASlowOrStalledMirrorEndsTheRunWithItsReasonWhateverLoopRuns) {
  ForceDirectories(dir.File("t"));
  const std::string body = "new";
  struct Case {
    const char* What;
    int IntervalMs;    // of the trickling server; 0: it stalls after its headers
    bool ControlFile;  // the control file trickles, else the listed file
    bool NestedLoop;   // a loop of its own runs while the transfer waits
    std::string Reason;
  } cases[] = {
      {"a listed file that trickles", 10, false, false, "127.0.0.1 sends too slowly: "},
      {"a control file that trickles", 10, true, false, "127.0.0.1 sends too slowly: "},
      {"a control file that stalls, under a loop", 0, true, true, "No answer from 127.0.0.1 for 200 ms"},
      {"a listed file that trickles, under a loop", 10, false, true, "127.0.0.1 sends too slowly: "},
  };
  for (const Case& c : cases) {
    // Only the limit the case is about can end the slow transfer: a loaded
    // machine may delay a trickle's byte beyond a short silence, or a
    // stalled server's check beyond a short window. A control file from the
    // server that answers comes under the usual limits.
    TTransferLimits saved = TransferLimits(), l = saved;
    l.StallMs = c.IntervalMs > 0 ? 600000 : 200;
    l.RateWindowMs = c.IntervalMs > 0 ? 300 : 0;
    l.MinRate = 1000;
    l.WholeRate = 0;
    if (c.ControlFile) SetTransferLimits(l);
    TTrickleServer slow(c.IntervalMs, 400);  // four seconds at most, should the rate not count
    http.Put("/update.inf", ControlFor(slow.Url("/data.bin"), dir.Path() + "t", body));
    dir.Write("t/data.bin", "old");
    nu.URL = c.ControlFile ? slow.Url("/update.inf") : http.Url("/update.inf");
    bool looped = false, closedDuringLoop = false, listed = false;
    nu.OnBeforeFileDownload = [&](TObject*, int, const std::string&, std::string&) {
      listed = true;
      SetTransferLimits(l);
    };
    nu.OnProgressCancel = [&](TObject*, bool&) {
      if (!c.NestedLoop || looped) return;
      if (!c.ControlFile && !listed) return;  // the slow file is not yet under way
      looped = true;
      // As a menu opened meanwhile would: the loop ends when the mirror saw
      // the transfer give up (or hung).
      QueueCall([&] {
        TTimer wake(nullptr);  // the loop looks at ShouldQuit after each event
        wake.SetInterval(5);
        wake.SetOnTimer([](TObject*) {});
        wake.SetEnabled(true);
        TNestedEventLoop loop;
        const THangClock hang("the mirror to see the transfer give up");
        loop.ShouldQuit = [&] { return slow.Closed() > 0 || hang.Hung(); };
        (void)loop.Run([](const TInputEvent&) { return irPass; }, TLoopHold::Nothing());
        closedDuringLoop = slow.Closed() > 0;
      });
    };
    statuses.clear();
    nu.RunUpdate();
    SetTransferLimits(saved);
    bool reason = false;
    for (const TStatus& st : statuses) reason = reason || (st.Status == 1 && st.Text.rfind(c.Reason, 0) == 0);
    EXPECT_TRUE(reason) << c.What;
    if (c.ControlFile) EXPECT_TRUE(Saw("Update control file not found", 2, 0)) << c.What;
    else EXPECT_TRUE(Saw("Cannot download update file : " + slow.Url("/data.bin"), 2, 0)) << c.What;
    EXPECT_EQ(looped, c.NestedLoop) << c.What;
    EXPECT_EQ(closedDuringLoop, c.NestedLoop) << c.What;
    EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "old") << c.What;
    EXPECT_TRUE(TempFilesIn(dir.File("t")).empty()) << c.What;
    EXPECT_EQ(successes, 0) << c.What;
  }
}

// A file of a known size (announced by the mirror, or given by the control file) is given its bytes at the
// whole-transfer rate, whatever the least rate of each moment: a mirror slower than that for the file as a whole
// ends the transfer. A file of no known size is bounded so by the largest file taken. The status says the bound
// when the transfer starts, and why it ended.
TEST_F(WebUpdateRun, EveryFileHasABoundOnItsWholeTime) {
  ForceDirectories(dir.File("t"));
  const struct {
    const char* What;
    bool Announced, InControlFile;
    const char* Bound;
  } cases[] = {
      {"announced by the mirror", true, false, "the 400 bytes"},
      {"given by the control file", false, true, "the 400 bytes"},
      {"known to neither: the largest file taken", false, false, "at most 400 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // 400 bytes at 200 a second: two seconds, where the bound is 400 ms. Only the bound can end it here.
    TTrickleServer slow(5, 400, c.Announced);
    http.Put("/update.inf", "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + slow.Url("/data.bin") +
                                "\ntargetdir=" + dir.Path() + "t\n" + (c.InControlFile ? "newsize=400\n" : ""));
    nu.MaxFileBytes = 400;
    TTransferLimits saved = TransferLimits(), l = saved;
    l.StallMs = 600000;
    l.RateWindowMs = 0;
    l.MinRate = 1;  // the mirror keeps well above the least rate
    l.WholeRate = 1000;
    nu.OnBeforeFileDownload = [&](TObject*, int, const std::string&, std::string&) { SetTransferLimits(l); };
    statuses.clear();
    nu.RunUpdate();
    SetTransferLimits(saved);
    EXPECT_TRUE(Saw("Time allowed: 1 second for " + std::string(c.Bound) + " of " + slow.Url("/data.bin") +
                        ", at 1000 bytes a second over the whole transfer",
                    3, 0));
    EXPECT_TRUE(
        Saw("127.0.0.1 takes longer than the 1 second allowed for 400 bytes at 1000 bytes a second over the "
            "whole transfer",
            1));
    EXPECT_TRUE(Saw("Cannot download update file : " + slow.Url("/data.bin"), 2, 0));
    EXPECT_FALSE(FileExists(dir.File("t/data.bin")));
    EXPECT_TRUE(TempFilesIn(dir.File("t")).empty());
    EXPECT_EQ(successes, 0);
  }
}

// A cabinet that is not extracted, because an entry is refused or because it is damaged, says why before it says
// that it failed, and the run is no success; nothing of a refused cabinet stays, a damaged one is kept to be looked
// at. So whether the update unpacks it (ExtractCAB) or the transfer does (a compressed file).
TEST_F(WebUpdateRun, ACabinetThatIsNotExtractedSaysWhyAndIsNoSuccess) {
  TTempDir source;
  // In the program's folder, which takes some entries only from the build.
  TTempDir prog{zv_sysinfo::ProgramFolder()};
  source.Write("good.txt", "good");
  source.Write("libev.so", "a library");
  source.Write("zz/ev.txt", "evil");
  ASSERT_TRUE(wutest::MakeCabinet(source.Path(), "library.cab", {"good.txt", "libev.so"})) << "gcab";
  ASSERT_TRUE(wutest::MakeCabinet(source.Path(), "hidden.cab", {"good.txt", "zz/ev.txt"}));
  ASSERT_TRUE(wutest::PatchBytes(source.File("hidden.cab"), "zz\\ev.txt", ".z\\ev.txt"));
  source.Write("damaged.cab", "MSCF but no cabinet");
  ForceDirectories(prog.File("t"));
  const std::string target = prog.File("t/pack.cab");
  const struct {
    const char* What;
    const char* Cabinet;
    std::string Why;
    bool Kept;
  } cases[] = {
      {"an entry the program's folder takes only from the build", "library.cab",
       target + " holds libev.so: " + prog.File("t/libev.so") + " is a plugin the program did not ship", false},
      {"a hidden entry", "hidden.cab", target + " holds .z/ev.txt: " + prog.File("t/.z/ev.txt") + " lies outside",
       false},
      {"a damaged cabinet", "damaged.cab", target + " is no cabinet", true},
  };
  for (const bool byTransfer : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (byTransfer ? ", compressed" : ", ExtractCAB"));
      http.Put("/update.inf", "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/pack.cab") +
                                  "\ntargetdir=" + prog.Path() + "t\n" + (byTransfer ? "compressed=1\n" : ""));
      http.Put("/pack.cab", TTempDir::Read(source.File(c.Cabinet)));
      nu.ExtractCAB = !byTransfer;
      statuses.clear();
      successes = 0;
      nu.RunUpdate();
      bool said = false;
      size_t reason = 0, failed = 0;
      for (size_t i = 0; i < statuses.size(); ++i) {
        if (statuses[i].Status == 1 && statuses[i].Text.rfind("Refused: " + c.Why, 0) == 0) said = true, reason = i;
        if (statuses[i].Text == "Error decompressing CAB file : " + target && statuses[i].Status == 8) failed = i;
      }
      EXPECT_TRUE(said);
      EXPECT_LT(reason, failed);
      EXPECT_EQ(successes, 0);
      EXPECT_FALSE(Saw("Update complete"));
      EXPECT_FALSE(FileExists(prog.File("t/good.txt")));
      EXPECT_EQ(FileExists(target), c.Kept);
      DeleteFile(target);
    }
  }
}

TEST_F(WebUpdateRun, AControlFileThatIsNoControlFileSaysSo) {
  const std::string cases[] = {
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 24),
      "<!DOCTYPE html><html><body>Please log in to use this network</body></html>\n",
      "update=1\n[update]\n",
  };
  for (const std::string& body : cases) {
    http.Put("/update.inf", body);
    statuses.clear();
    nu.RunUpdate();
    EXPECT_TRUE(Saw("Update control file is not valid: " + nu.URL, 2, 0)) << body;
    EXPECT_FALSE(Saw("Update control file found")) << body;
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty()) << body;
  }
  // Comments and blank lines may come before the first section.
  http.Put("/update.inf", "\xEF\xBB\xBF; made by hand\n\n[update]\ndescr=fine\n");
  statuses.clear();
  nu.RunUpdate();
  EXPECT_TRUE(Saw("Update control file found", 3, 0));
}

TEST_F(WebUpdateRun, ABadDownloadLeavesTheTargetAsItWas) {
  const std::string good = "the new content of data.bin";
  struct Case {
    const char* What;
    std::string Body;
    long long Announced;
  } cases[] = {
      {"empty body", "", -1},
      {"body cut short", good.substr(0, 10), static_cast<long long>(good.size())},
      {"wrong checksum", "the new content of data.biN", -1},
  };
  ForceDirectories(dir.File("t"));
  for (const Case& c : cases) {
    const std::string old = std::string("old bytes \0 kept", 16);
    dir.Write("t/data.bin", old);
    http.Handler = [&](const THttpRequest& r) {
      THttpResponse a;
      if (r.Path == "/update.inf") {
        a.Body = ControlFor(http.Url("/data.bin"), dir.Path() + "t", good);
      } else {
        a.Body = c.Body;
        a.AnnouncedLength = c.Announced;
      }
      return a;
    };
    statuses.clear();
    nu.RunUpdate();
    EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), old) << c.What;
    EXPECT_TRUE(Saw("Cannot download update file : " + http.Url("/data.bin"), 2, 0)) << c.What;
    EXPECT_TRUE(TempFilesIn(dir.File("t")).empty()) << c.What;
    EXPECT_EQ(successes, 0) << c.What;
  }
}

// A listed file may not be longer than the control file says, nor, when it
// says nothing of the bytes that come, than the component's bound; a mirror
// that never stops sending is cut, and nothing of it is kept.
TEST_F(WebUpdateRun, AFileLongerThanItMayBeIsCutAndRefused) {
  nu.MaxFileBytes = 1 << 20;
  TTempDir site;
  const std::string big = site.Write("big.bin", std::string(2 << 20, 'b'));
  const std::string unpacked(5000, 'u');
  http.Put("/data.bi_", wutest::SzddFile(unpacked, 'n'));  // longer than what it unpacks to
  enum TSource { Endless, Announcing, Folder, Compressed };
  struct Case {
    const char* What;
    TSource Source;
    std::string Keys;    // of the entry, besides its address and folder
    bool Received;       // bytes of it came before it was refused
    std::string Reason;  // after "Refused: " and its address; empty: it comes
  } cases[] = {
      {"no size, a server without end", Endless, "", true, " is larger than 1048576 bytes"},
      {"a size, a server without end", Endless, "newsize=5000\n", true,
       " has more than the 5000 bytes the update control file says"},
      {"the unpacked file's size, a server without end", Endless, "newsize=5000\ncompressed=1\n", true,
       " is larger than 1048576 bytes"},
      {"a size, more announced", Announcing, "newsize=5000\n", false,
       " announces 314572800 bytes, the update control file says 5000"},
      {"no size, more announced than the bound", Announcing, "", false, " is larger than 1048576 bytes"},
      {"no size, a folder's file larger than the bound", Folder, "", false, " is larger than 1048576 bytes"},
      {"a size, a folder's larger file", Folder, "newsize=5000\n", false,
       " has 2097152 bytes, the update control file says 5000"},
      {"the unpacked file's size, a longer packed file", Compressed, "newsize=5000\ncompressed=1\n", true, ""},
  };
  ForceDirectories(dir.File("t"));
  for (const Case& c : cases) {
    TEndlessServer endless(64ll << 20);
    TLoopbackHttpServer announcing;
    announcing.Handler = [](const THttpRequest&) {
      THttpResponse a;
      a.GeneratedLength = 300ll << 20;  // only its first block is ever sent
      a.Generate = [](long long at, char* b, size_t size) -> size_t {
        if (at > 0) return 0;
        std::memset(b, 'a', std::min<size_t>(size, 4096));
        return std::min<size_t>(size, 4096);
      };
      return a;
    };
    const std::string url = c.Source == Endless      ? endless.Url("/data.bin")
                            : c.Source == Announcing ? announcing.Url("/data.bin")
                            : c.Source == Folder     ? big
                                                     : http.Url("/data.bi_");
    const std::string control = "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + url +
                                "\ntargetdir=" + dir.Path() + "t\nlocalversion=" + dir.Path() + "t\\data.bin\n" +
                                c.Keys;
    nu.UpdateType = c.Source == Folder ? fileUpdate : httpUpdate;
    if (c.Source == Folder) {
      nu.URL = site.Write("update.inf", control);
    } else {
      http.Put("/update.inf", control);
      nu.URL = http.Url("/update.inf");
    }
    dir.Write("t/data.bin", "old");
    bool received = false;
    nu.OnFileProgress = [&](TObject*, const std::string& name, int, int) {
      received = received || name.find("data.bi") != std::string::npos;
    };
    statuses.clear();
    const int before = successes;
    nu.RunUpdate();
    EXPECT_EQ(received, c.Received) << c.What;
    EXPECT_TRUE(TempFilesIn(dir.File("t")).empty()) << c.What;
    EXPECT_TRUE(TempFilesIn(dir.Path()).empty()) << c.What;
    if (c.Reason.empty()) {
      EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), unpacked) << c.What;
      EXPECT_EQ(successes - before, 1) << c.What;
      continue;
    }
    EXPECT_TRUE(Saw("Refused: " + url + c.Reason, 1, 0)) << c.What;
    EXPECT_TRUE(Saw("Cannot download update file : " + url, 2, 0)) << c.What;
    const std::string target = TTempDir::Read(dir.File("t/data.bin"));
    EXPECT_TRUE(target == "old") << c.What << ": " << target.size() << " bytes";
    EXPECT_EQ(successes, before) << c.What;
    if (c.Source == Endless) {
      // The server saw the transfer give up long before it would have
      // stopped by itself.
      EXPECT_TRUE(endless.WaitClosed()) << c.What;
      EXPECT_LT(endless.Sent(), 64ll << 20) << c.What;
    }
  }
}

// A file the control file gives no size for is bounded well below what a slow mirror could keep sending for
// days: one that announces a gigabyte is refused before a byte of it comes.
TEST_F(WebUpdateRun, AFileOfNoSizeIsBoundedByDefault) {
  EXPECT_EQ(nu.MaxFileBytes, 256ll << 20);
  TLoopbackHttpServer mirror;
  mirror.Handler = [](const THttpRequest&) {
    THttpResponse a;
    a.GeneratedLength = 1000000000;  // only its first block is ever sent
    a.Generate = [](long long at, char* b, size_t size) -> size_t {
      if (at > 0) return 0;
      std::memset(b, 'a', std::min<size_t>(size, 2048));
      return std::min<size_t>(size, 2048);
    };
    return a;
  };
  http.Put("/update.inf", "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + mirror.Url("/data.bin") +
                              "\ntargetdir=" + dir.Path() + "t\n");
  ForceDirectories(dir.File("t"));
  bool received = false;
  nu.OnFileProgress = [&](TObject*, const std::string& name, int, int) {
    received = received || name.find("data.bin") != std::string::npos;
  };
  nu.RunUpdate();
  EXPECT_FALSE(received);
  EXPECT_TRUE(Saw("Refused: " + mirror.Url("/data.bin") + " is larger than 268435456 bytes", 1, 0));
  EXPECT_TRUE(Saw("Cannot download update file : " + mirror.Url("/data.bin"), 2, 0));
  EXPECT_FALSE(FileExists(dir.File("t/data.bin")));
}

// A transfer shows how far it is as it goes: a status after the blocks (here after each one), with the
// total when the source gives it, so that a slow one says how long it will take.
TEST_F(WebUpdateRun, ATransferShowsItsProgressAsItGoes) {
  const std::string body(20000, 'p');
  TTempDir site;
  site.Write("data.bin", body);
  struct Case {
    const char* What;
    bool Folder;
    std::vector<long long> Received;  // the positions reported, in order
  } cases[] = {
      {"over the web", false, {4096, 8192, 12288, 16384, 20000}},
      {"from a folder", true, {16384, 20000}},
  };
  ForceDirectories(dir.File("t"));
  for (const Case& c : cases) {
    const std::string url = c.Folder ? site.File("data.bin") : http.Url("/data.bin");
    const std::string control =
        "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + url + "\ntargetdir=" + dir.Path() + "t\n";
    nu.UpdateType = c.Folder ? fileUpdate : httpUpdate;
    if (c.Folder) {
      nu.URL = site.Write("update.inf", control);
    } else {
      http.Put("/update.inf", control);
      http.Put("/data.bin", body);
      nu.URL = http.Url("/update.inf");
    }
    nu.ProgressStatusMs = 0;
    bool listed = false;
    nu.OnBeforeFileDownload = [&](TObject*, int, const std::string&, std::string&) { listed = true; };
    std::vector<long long> shown;
    nu.OnStatus = [&](TObject*, const std::string& s, TUpdateStatus status, int error) {
      const std::string tail = " of 20000 bytes";
      if (listed && s.rfind("Received ", 0) == 0 && s.find(tail) != std::string::npos) {
        EXPECT_EQ(status, 3) << c.What;
        EXPECT_EQ(error, 0) << c.What;
        shown.push_back(std::stoll(s.substr(9, s.find(tail) - 9)));
      }
    };
    nu.RunUpdate();
    EXPECT_EQ(shown, c.Received) << c.What;
    EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), body) << c.What;
  }
}

TEST_F(WebUpdateRun, ASecondRunDuringATransferIsRefused) {
  http.Put("/update.inf", ControlFor(http.Url("/data.bin"), dir.Path() + "t", "fresh"));
  http.Put("/data.bin", "fresh");
  ForceDirectories(dir.File("t"));
  int nested = 0;
  nu.OnFileProgress = [&](TObject*, const std::string&, int, int) {
    ++nested;
    nu.RunUpdate();
  };
  nu.RunUpdate();
  EXPECT_GT(nested, 0);
  int starts = 0;
  for (const TStatus& s : statuses) starts += s.Text.empty() && s.Status == 0 && s.Error == 0 ? 1 : 0;
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "fresh");
}

TEST_F(WebUpdateRun, LoggingWritesOneLinePerStatus) {
  const std::string saved = nu.LogFileName();
  nu.SetLogFileName(dir.File("wu.log"));
  nu.Logging = true;
  http.Put("/update.inf", "[update]\nnewsize=5\nlocalversion=" + dir.Write("local.bin", "12345") + "\n");
  // The stamp keeps its form whatever separators the user has.
  const TFormatSettings settings = FormatSettings;
  FormatSettings.DateSeparator = '.';
  FormatSettings.TimeSeparator = '.';
  nu.RunUpdate();
  FormatSettings = settings;
  nu.SetLogFileName(saved);
  const std::string log = TTempDir::Read(dir.File("wu.log"));
  std::vector<std::string> lines;
  for (size_t start = 0; start < log.size();) {
    const size_t end = log.find('\n', start);
    lines.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), statuses.size());
  const std::regex form(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d : \[(\d+)\] (.*) \(Status:(\d+)\) \(Error:(\d+)\))");
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, form)) << lines[i];
    EXPECT_EQ(m[2].str(), statuses[i].Text);
    EXPECT_EQ(std::stoi(m[3].str()), statuses[i].Status);
  }
  EXPECT_NE(log.find("[932] File size based update found (Status:3) (Error:0)"), std::string::npos) << log;
  EXPECT_NE(log.find("[930] No new version found (Status:4) (Error:0)"), std::string::npos) << log;
}

TEST_F(WebUpdateRun, HttpsIsUsedOnlyWithATrustedCertificate) {
  TTempDir site;
  ASSERT_TRUE(MakeLoopbackCertificate(site.Path())) << "openssl";
  TPythonServer https;
  ASSERT_TRUE(StartHttpsServer(https, site.Path())) << https.Error;
  const std::string base = "https://127.0.0.1:" + std::to_string(https.Port());
  site.Write("update.inf", ControlFor(base + "/data.bin", dir.Path() + "t", "over tls"));
  site.Write("data.bin", "over tls");
  ForceDirectories(dir.File("t"));
  dir.Write("t/data.bin", "plain");
  nu.URL = base + "/update.inf";
  nu.RunUpdate();
  EXPECT_TRUE(Saw("Update control file not found", 2, 0));
  EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "plain");
  AddTrustedCertificates(site.File("cert.pem"));
  statuses.clear();
  nu.RunUpdate();
  AddTrustedCertificates("");
  EXPECT_TRUE(Saw("Update control file found", 3, 0));
  EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "over tls");
  EXPECT_EQ(successes, 1);
}

TEST_F(WebUpdateRun, FtpInPassiveModeChangesItsFolderOnce) {
  TTempDir site;
  ForceDirectories(site.File("pub/upd"));
  const std::string body(10000, 'f');
  site.Write("pub/upd/update.inf", "[update]\nunconditional=1\n[files]\ncount=2\n[file1]\nurl=data.bin\ntargetdir=" +
                                       dir.Path() + "t\n[file2]\nurl=more.bin\ntargetdir=" + dir.Path() + "t\n");
  site.Write("pub/upd/data.bin", body);
  site.Write("pub/upd/more.bin", "more");
  TPythonServer ftp;
  ASSERT_TRUE(StartFtpServer(ftp, site.Path(), dir.File("commands.log"))) << ftp.Error;
  nu.UpdateType = ftpUpdate;
  nu.Host = "127.0.0.1";
  nu.Port = ftp.Port();
  nu.FTPPassive = true;
  nu.FTPDirectory = "pub/upd";
  nu.URL = "update.inf";
  std::vector<int> sizes;
  nu.OnFileProgress = [&](TObject*, const std::string& name, int, int size) {
    if (name.find("data.bin") != std::string::npos) sizes.push_back(size);
  };
  nu.RunUpdate();
  EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), body);
  EXPECT_EQ(TTempDir::Read(dir.File("t/more.bin")), "more");
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), 10000);  // the size from the folder's listing
  EXPECT_TRUE(Saw("Connect to host : 127.0.0.1", 3, 0));
  EXPECT_TRUE(Saw("Closed FTP connection", 3, 0));
  // One change of folder for the control file and both files.
  EXPECT_EQ(TTempDir::Read(dir.File("commands.log")), "CWD /pub/upd\n");
}

TEST_F(WebUpdateRun, AFolderSourceCopiesAndChecks) {
  // Below the program's folder: the copy onto itself below is a write there.
  TTempDir site{zv_sysinfo::ProgramFolder()};
  site.Write("update.inf", "[update]\nunconditional=1\n[files]\ncount=2\n[file1]\nurl=" + site.File("a.bin") +
                               "\ntargetdir=" + dir.Path() + "t\n[file2]\nurl=" + site.File("empty.bin") +
                               "\ntargetdir=" + dir.Path() + "t\n");
  site.Write("a.bin", "copied");
  site.Write("empty.bin", "");
  ForceDirectories(dir.File("t"));
  dir.Write("t/empty.bin", "kept");
  nu.UpdateType = fileUpdate;
  nu.URL = site.File("update.inf");
  nu.RunUpdate();
  EXPECT_EQ(TTempDir::Read(dir.File("t/a.bin")), "copied");
  // An empty file of the folder is a file like any other: its size is known, so it is copied.
  EXPECT_TRUE(FileExists(dir.File("t/empty.bin")));
  EXPECT_EQ(TTempDir::Read(dir.File("t/empty.bin")), "");
  EXPECT_FALSE(Saw("Zero length source file : " + site.File("empty.bin")));
  EXPECT_FALSE(Saw("Cannot download update file : " + site.File("empty.bin")));
  EXPECT_EQ(successes, 1);
  // A copy onto the same name is refused; under another spelling it copies the file onto itself, unharmed,
  // where the update may replace a file, and is refused in the program's folder, which takes only what the
  // build installed.
  EXPECT_FALSE(nu.CopySourceFile(site.File("a.bin"), site.File("a.bin")));
  EXPECT_TRUE(Saw("Equal source and target files : " + site.File("a.bin"), 10, 3));
  EXPECT_TRUE(nu.CopySourceFile(dir.File("t/a.bin"), dir.Path() + "t/./a.bin"));
  EXPECT_EQ(TTempDir::Read(dir.File("t/a.bin")), "copied");
  EXPECT_FALSE(nu.CopySourceFile(site.File("a.bin"), site.Path() + "./a.bin"));
  EXPECT_TRUE(Saw(
      "Refused: " + site.Path() + "./a.bin is a file the build did not install, which an update never replaces", 1, 0));
  EXPECT_EQ(TTempDir::Read(site.File("a.bin")), "copied");
}

TEST_F(WebUpdateRun, TargetsOutsideTheUpdatesFoldersAreNotWritten) {
  const std::string outside = "/var/zelvora-update-test-" + std::to_string(GetCurrentProcessId());
  // Out of the program's folder into the installation prefix around it.
  for (const std::string& target : {dir.Path() + "t\\..\\..\\..\\up", outside}) {
    http.Put("/update.inf", ControlFor(http.Url("/data.bin"), target, "evil"));
    http.Put("/data.bin", "evil");
    statuses.clear();
    nu.RunUpdate();
    EXPECT_TRUE(Saw("Cannot download update file : " + http.Url("/data.bin"), 2, 0)) << target;
  }
  EXPECT_FALSE(DirectoryExists(outside));
  EXPECT_FALSE(DirectoryExists(dir.Path() + "../../up"));
}

// A fresh folder outside the update's places that this user may write to;
// Path is empty when there is none. It goes with its contents.
struct TOutsideFolder {
  std::string Path;  // without a trailing '/'
  TOutsideFolder() {
    for (const char* base : {"/dev/shm", "/var/tmp"}) {
      std::string pattern = std::string(base) + "/zelvora-outside-XXXXXX";
      if (!::mkdtemp(pattern.data())) continue;
      if (!TUpdatePlaces::OfThisProgram().Judge(pattern, TTargetKind::Folder)) {
        Path = pattern;
        return;
      }
      RemoveDir(pattern);
    }
  }
  ~TOutsideFolder() {
    std::error_code ec;
    if (!Path.empty()) std::filesystem::remove_all(Path, ec);
  }
  TOutsideFolder(const TOutsideFolder&) = delete;
  TOutsideFolder& operator=(const TOutsideFolder&) = delete;
};

TEST_F(WebUpdateRun, ALinkToAnotherPlaceIsNotWrittenThrough) {
  TOutsideFolder folder;
  const std::string& outside = folder.Path;
  if (outside.empty()) GTEST_SKIP() << "no folder outside the update's places to write to";
  ASSERT_EQ(::symlink(outside.c_str(), dir.File("link").c_str()), 0);
  EXPECT_FALSE(TUpdatePlaces::OfThisProgram().Judge(dir.File("link"), TTargetKind::Folder));
  EXPECT_FALSE(TUpdatePlaces::OfThisProgram().Judge(dir.File("link/new/deeper"), TTargetKind::Folder));
  for (const std::string& target : {dir.Path() + "link", dir.Path() + "link\\sub"}) {
    http.Put("/update.inf", ControlFor(http.Url("/data.bin"), target, "through"));
    http.Put("/data.bin", "through");
    statuses.clear();
    nu.RunUpdate();
    EXPECT_TRUE(Saw("Cannot download update file : " + http.Url("/data.bin"), 2, 0)) << target;
  }
  EXPECT_FALSE(FileExists(outside + "/data.bin"));
  EXPECT_FALSE(DirectoryExists(outside + "/sub"));
}

// Started from the user's folder (the home, a folder of models), an update writes nothing there, nor a hidden
// file in a folder of its own; the refusals are statuses, and the update's other files still arrive.
TEST_F(WebUpdateRun, TheCurrentFolderAndHiddenFilesAreNotWritten) {
  TOutsideFolder user;
  if (user.Path.empty()) GTEST_SKIP() << "no folder outside the update's places to write to";
  wutest::TInFolder in(user.Path);
  const std::string model = user.Path + "/model.inp";
  WriteFileAtomic(model, "the user's model\n");
  ForceDirectories(dir.File("t"));
  const std::string safe = dir.Path() + "t";
  const std::string outside = " lies outside the folders an update may write to";
  struct Case {
    const char* What;
    std::string Url, TargetDir, Refusal;
  } cases[] = {
      {"no folder: the current one", "/model.inp", "",
       "Refused: the target folder " + user.Path + " (the current one)" + outside},
      {"{APP}", "/model.inp", "{APP}", "Refused: the target folder " + user.Path + outside},
      {"the current folder by its name", "/model.inp", user.Path, "Refused: the target folder " + user.Path + outside},
      {"a hidden file", "/.bashrc", safe,
       "Refused: " + http.Url("/.bashrc") + " names the hidden file .bashrc, which is no file of the program's"},
      {"a hidden folder", "/x.desktop", safe + "\\.config\\autostart",
       "Refused: the target folder " + safe + "/.config/autostart" + outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    http.Put("/update.inf", "[update]\nunconditional=1\n[files]\ncount=2\n[file1]\nurl=" + http.Url(c.Url) +
                                "\ntargetdir=" + c.TargetDir + "\n[file2]\nurl=" + http.Url("/data.bin") +
                                "\ntargetdir=" + safe + "\n");
    http.Put(c.Url, "planted\n");
    http.Put("/data.bin", "the program's");
    DeleteFile(dir.File("t/data.bin"));
    statuses.clear();
    nu.RunUpdate();
    EXPECT_TRUE(Saw(c.Refusal, 1, 0));
    EXPECT_TRUE(Saw("Cannot download update file : " + http.Url(c.Url), 2, 0));
    EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "the program's");
  }
  EXPECT_EQ(TTempDir::Read(model), "the user's model\n");
  EXPECT_EQ(FindFiles(user.Path, "*"), std::vector<std::string>{"model.inp"});
  EXPECT_FALSE(FileExists(dir.File("t/.bashrc")));
  EXPECT_FALSE(DirectoryExists(dir.File("t/.config")));
}

TEST_F(WebUpdateRun, DatesAndTheLastURLLiveInTheRegistry) {
  TRegistry clean;
  clean.DeleteKey("\\Software\\Zelvora\\Update");
  clean.DeleteKey("\\LastUpdateDate");
  clean.CloseKey();
  nu.LastURLEntry()->Save = true;
  nu.LastURLEntry()->Key = "LastUpdateDate";
  nu.LastURLEntry()->Section = "\\Software\\Zelvora\\Update";
  ForceDirectories(dir.File("t"));
  const std::string files =
      "[files]\ncount=1\n[file1]\nurl=" + http.Url("/data.bin") + "\ntargetdir=" + dir.Path() + "t\n";
  http.Put("/update.inf",
           "[update]\ndate=24/12/2025\ntime=18:30\n[action]\nupdateURL=" + http.Url("/next.inf") + "\n" + files);
  http.Put("/data.bin", "dated");
  // The dates are kept in the user's own form.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.ShortDateFormat = "dd.mm.yyyy";
  FormatSettings.DateSeparator = '.';
  FormatSettings.LongTimeFormat = "hh:nn:ss";
  FormatSettings.TimeSeparator = ':';
  nu.RunUpdate();
  EXPECT_TRUE(Saw("Date based update found", 3, 0));
  EXPECT_TRUE(Saw("New version found : 24.12.2025", 5, 0));
  EXPECT_TRUE(Saw("Found URL redirection instruction", 3, 0));
  EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "dated");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Zelvora\\Update", false));
  EXPECT_EQ(reg.ReadString("LastDate"), "24.12.2025");
  EXPECT_EQ(reg.ReadString("LastTime"), "18:30:00");
  EXPECT_EQ(reg.ReadString("LastURL"), http.Url("/next.inf"));
  reg.CloseKey();
  EXPECT_TRUE(reg.KeyExists("\\LastUpdateDate"));
  // The stored URL is used from now on; the same date there is not newer.
  http.Put("/next.inf", "[update]\ndate=24/12/2025\ntime=18:30\n" + files);
  statuses.clear();
  nu.RunUpdate();
  FormatSettings = saved;
  EXPECT_EQ(http.Requests().back().Path, "/next.inf");
  EXPECT_TRUE(Saw("No new version found", 4, 0));
  // A later date in the user's form, and one kept by an earlier version,
  // still read.
  for (const char* stored : {"25/12/2025", "2025-12-25"}) {
    reg.OpenKey("\\Software\\Zelvora\\Update", false);
    reg.WriteString("LastDate", stored);
    reg.DeleteValue("LastTime");
    reg.CloseKey();
    statuses.clear();
    nu.RunUpdate();
    EXPECT_TRUE(Saw("No new version found", 4, 0)) << stored;
  }
}

// While a helper program runs with its animation asked for, its window shows the copy-files animation playing,
// and the message 8 pixels below it.
TEST_F(WebUpdateRun, AProgramRunWithAnimationShowsItPlaying) {
  const std::string ended = dir.File("ended");
  TCopyFilesAnimation* seen = nullptr;
  int first = -1;
  bool advanced = false;
  TTimer watch(nullptr);
  watch.SetInterval(1);
  watch.SetOnTimer([&](TObject*) {
    for (int i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      auto* animation =
          f->Name() == "RunWindow" ? dynamic_cast<TCopyFilesAnimation*>(f->FindComponent("Animation")) : nullptr;
      auto* message = f->Name() == "RunWindow" ? dynamic_cast<TLabel*>(f->FindComponent("Message")) : nullptr;
      if (!animation || !message || !f->Visible()) continue;
      seen = animation;
      EXPECT_EQ(f->Caption(), "Patching");
      EXPECT_EQ(animation->Left(), 10);
      EXPECT_EQ(animation->Top(), 10);
      EXPECT_EQ(message->Caption(), "Putting the patch in place");
      EXPECT_EQ(message->Left(), 10);
      EXPECT_EQ(message->Top(), animation->Top() + animation->Height() + 8);
      EXPECT_TRUE(animation->Playing());
      // Its frames go on while the program runs; then the program may end.
      if (first < 0) first = animation->Frame();
      if (!advanced && animation->Frame() != first) {
        advanced = true;
        WriteFileAtomic(ended, "");
      }
    }
  });
  // The program waits for the animation to move (ten seconds at most).
  EXPECT_TRUE(nu.RunAndWait(
      {"/bin/sh", "-c", "i=0; while [ ! -e '" + ended + "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done"},
      false, "Putting the patch in place", "Patching", true, ""));
  EXPECT_NE(seen, nullptr);
  EXPECT_TRUE(advanced);
  for (int i = 0; i < Screen->FormCount(); ++i) EXPECT_NE(Screen->Forms(i)->Name(), "RunWindow");
}

// A message page that cannot be shown says why; no window opens for it.
TEST_F(WebUpdateRun, AMessagePageThatCannotBeShownSaysWhy) {
  guitest::TModalResponder forms;
  const struct {
    std::string Url, Why;
  } cases[] = {
      {"file:///etc/passwd", "it is no http or https address"},
      {http.Url("/missing.html"), "Http status : 404"},
      {"http://127.0.0.1:1/page.html", ""},  // no server there: the transfer's own reason
  };
  for (const auto& c : cases) {
    http.Put("/update.inf", "[update]\nunconditional=1\n[action]\nhtmldlg=" + c.Url + "\n");
    statuses.clear();
    nu.RunUpdate();
    const std::string said = "The message " + c.Url + " cannot be shown: " + c.Why;
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const TStatus& st) {
      return st.Status == 1 && st.Text.rfind(said, 0) == 0;
    })) << c.Url;
    EXPECT_EQ(forms.Count(), 0) << c.Url;
  }
}

// An HTML message is a page of the web fetched and shown in a window of its
// own, owned by no window, until OK; a page that cannot be fetched, or an
// address that is no web page, shows nothing and says why.
TEST_F(WebUpdateRun, AnHtmlMessageShowsThePageOrSaysWhyNot) {
  http.Put("/notes.html", "<html><body><h1>Release notes</h1><p>Two fixes.</p></body></html>");
  http.Put("/huge.html", std::string(static_cast<size_t>(4 << 20) + 1, 'x'));
  const std::string host = http.Url("/").substr(std::string("http://").size());
  const struct {
    const char* What;
    std::string Url;
    bool Login;       // through the proxy's login
    std::string Why;  // empty: the page is shown
  } cases[] = {
      {"a page", http.Url("/notes.html"), false, ""},
      {"an address in capitals", "HTTP://" + host + "notes.html", false, ""},
      {"a page with the proxy's login", http.Url("/notes.html"), true, ""},
      {"a page the server lacks", http.Url("/missing.html"), false, "Http status : 404"},
      {"a page past the bound", http.Url("/huge.html"), false, "it is larger than 4194304 bytes"},
      {"a file of this machine", "file:///etc/passwd", false, "it is no http or https address"},
      {"a transfer of another kind", "ftp://" + host + "notes.html", false, "it is no http or https address"},
      {"a script", "javascript:alert(1)", false, "it is no http or https address"},
      {"no address", "", false, "it is no http or https address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    nu.ProxyUserID = c.Login ? "user" : "";
    nu.ProxyPassword = c.Login ? "pass" : "";
    const size_t requestsBefore = http.Requests().size();
    statuses.clear();
    guitest::TModalResponder forms;
    std::string shown, caption;
    std::optional<TComponent*> owner;
    forms.Do([&](TCustomForm* f) {
      if (auto* b = dynamic_cast<TTextBrowser*>(f->FindComponent("Browser"))) shown = b->ShownText();
      caption = f->Caption();
      owner = f->Owner();
      return static_cast<int>(mrOk);
    });
    nu.ShowHTMLMessage(c.Url);
    const std::vector<THttpRequest> requests = http.Requests();
    if (c.Why.empty()) {
      EXPECT_EQ(forms.Count(), 1);
      EXPECT_NE(shown.find("Release notes"), std::string::npos) << shown;
      EXPECT_EQ(caption, "Zelvora Update");
      EXPECT_EQ(owner, std::optional<TComponent*>(nullptr));
      EXPECT_TRUE(statuses.empty());
      ASSERT_EQ(requests.size(), requestsBefore + 1);
      const auto& headers = requests.back().Headers;
      const auto auth = headers.find("authorization");
      EXPECT_EQ(auth == headers.end() ? std::string("none") : auth->second, c.Login ? "Basic dXNlcjpwYXNz" : "none");
    } else {
      EXPECT_EQ(forms.Count(), 0);
      EXPECT_TRUE(Saw("The message " + c.Url + " cannot be shown: " + c.Why, usNoConnection));
      // An address that is no web page is never asked for.
      if (c.Why == "it is no http or https address") {
        EXPECT_EQ(requests.size(), requestsBefore);
      }
    }
  }
}

// The what's-new and licence texts are files the update downloaded too: each is told to OnFileDownloaded,
// lying there under its own name with its text, before it is shown.
TEST_F(WebUpdateRun, TheTextsShownAreToldAsDownloadedFiles) {
  http.Put("/news.txt", "Version 2\n");
  http.Put("/eula.txt", "Terms\n");
  http.Put("/update.inf", "[update]\nunconditional=1\n[whatsnew]\nfile=" + http.Url("/news.txt") +
                              "\n[eula]\nfile=" + http.Url("/eula.txt") + "\n");
  std::vector<std::string> told;
  nu.OnFileDownloaded = [&](TObject*, const std::string& name) {
    told.push_back(ExtractFileName(name) + ": " + TTempDir::Read(name));
  };
  guitest::TModalResponder forms;
  forms.Do([&](TCustomForm*) {
    told.push_back("shown");
    return static_cast<int>(mrOk);
  });
  forms.Do([&](TCustomForm*) {
    told.push_back("shown");
    return static_cast<int>(mrCancel);
  });
  nu.RunUpdate();
  EXPECT_EQ(told, (std::vector<std::string>{"news.txt: Version 2\n", "shown", "eula.txt: Terms\n", "shown"}));
  // Read, they are gone.
  for (const char* name : {"news.txt", "eula.txt"})
    EXPECT_FALSE(FileExists(IncludeTrailingPathDelimiter(UpdatePrivateFolder()) + name)) << name;
}

// A what's-new or licence URL that names no usable file (no file name, a
// name that climbs out of the folder, a file the server does not have, no
// server, a text past the limit of a text) counts as no text: the
// instruction is reported, nothing is shown, nothing is left in the
// update's folder, and the files of the update still come.
TEST_F(WebUpdateRun, ATextWhoseUrlNamesNoUsableFileCountsAsNone) {
  ForceDirectories(dir.File("t"));
  http.Put("/data.bin", "data");
  http.Put("/huge.txt", std::string((4 << 20) + 1, 'x'));
  const std::string urls[] = {http.Url("/"), http.Url("/texts/.."), http.Url("/missing.txt"),
                              "http://127.0.0.1:1/news.txt", http.Url("/huge.txt")};
  const struct {
    const char* Section;
    const char* Found;
  } texts[] = {{"whatsnew", "Found whatsnew instruction"}, {"eula", "Found license agreement instruction"}};
  for (const auto& t : texts)
    for (const std::string& url : urls) {
      SCOPED_TRACE(std::string(t.Section) + " " + url);
      http.Put("/update.inf", "[update]\nunconditional=1\n[" + std::string(t.Section) + "]\nfile=" + url +
                                  "\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/data.bin") +
                                  "\ntargetdir=" + dir.Path() + "t\n");
      DeleteFile(dir.File("t/data.bin"));
      const std::vector<std::string> before = FindFiles(UpdatePrivateFolder(), "*");
      guitest::TModalResponder forms;
      statuses.clear();
      nu.RunUpdate();
      EXPECT_EQ(forms.Count(), 0) << "a text was shown";
      EXPECT_TRUE(Saw(t.Found));
      EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), "data");
      EXPECT_EQ(FindFiles(UpdatePrivateFolder(), "*"), before);
    }
}

TEST_F(WebUpdateRun, WhatsNewAndLicenceDecide) {
  ForceDirectories(dir.File("t"));
  http.Put("/news.txt", "Version 2\nFaster.\n");
  http.Put("/eula.txt", "Terms\n");
  http.Put("/update.inf", "[update]\nunconditional=1\n[whatsnew]\nfile=" + http.Url("/news.txt") +
                              "\ncaption=What is new\n[eula]\nfile=" + http.Url("/eula.txt") +
                              "\ncaption=Licence\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/data.bin") +
                              "\ntargetdir=" + dir.Path() + "t\n");
  http.Put("/data.bin", "licensed");
  guitest::TModalResponder forms;
  std::vector<std::string> captions;
  std::string memo;
  // What's new cancelled: no licence, no download.
  forms.Do([&](TCustomForm* f) {
    captions.push_back(f->Caption());
    if (auto* m = dynamic_cast<TMemo*>(f->Components(0))) memo = m->Text();
    return static_cast<int>(mrCancel);
  });
  nu.RunUpdate();
  EXPECT_EQ(captions, std::vector<std::string>{"What is new"});
  EXPECT_NE(memo.find("Faster."), std::string::npos) << memo;
  EXPECT_TRUE(Saw("Found whatsnew instruction", 12, 0));
  EXPECT_TRUE(Saw("Whatsnew not accepted", 14, 0));
  EXPECT_FALSE(FileExists(dir.File("t/data.bin")));
  // OK without choosing "I accept" refuses; with it, the file comes.
  for (bool accept : {false, true}) {
    captions.clear();
    forms.Answer(mrOk).Do([&](TCustomForm* f) {
      captions.push_back(f->Caption());
      auto* yes = dynamic_cast<TRadioButton*>(f->FindComponent("rbAccept"));
      auto* no = dynamic_cast<TRadioButton*>(f->FindComponent("rbNotAccept"));
      EXPECT_TRUE(yes && no) << "the choice is a pair of radio buttons";
      if (!yes || !no) return static_cast<int>(mrCancel);
      EXPECT_FALSE(yes->Checked());
      EXPECT_TRUE(no->Checked());
      if (accept) {
        yes->SetChecked(true);
        EXPECT_FALSE(no->Checked());
      }
      return static_cast<int>(mrOk);
    });
    nu.RunUpdate();
    EXPECT_EQ(captions, std::vector<std::string>{"Licence"});
    EXPECT_EQ(FileExists(dir.File("t/data.bin")), accept);
  }
  EXPECT_TRUE(Saw("Found license agreement instruction", 13, 0));
}

// What the control file and the component's events decide: whether the
// listed file is fetched, and what the run reports on the way.
TEST_F(WebUpdateRun, TheControlFileAndTheEventsDecideWhatIsFetched) {
  ForceDirectories(dir.File("t"));
  const std::string program = dir.Write("prog.exe", wutest::PeWithVersion(1, 0, 0, 0));
  struct Case {
    const char* What;
    std::string Control;  // {FILE}: the listed file's URL, {DIR}: its target folder, {PROG}: a program of version 1
    std::function<void(TNetUpdate&, TDialogResponder&)> Setup;
    bool Fetched;
    int Successes;  // -1: not asked
    std::vector<std::string> Seen, NotSeen;
    std::string File = "data.bin";
  };
  const std::string files = "[files]\ncount=1\n[file1]\nurl={FILE}\ntargetdir={DIR}\ndescr=the data\n";
  const auto none = [](TNetUpdate&, TDialogResponder&) {};
  const std::vector<Case> cases = {
      {"a signature that differs ends the run before the version check",
       "[update]\nsignature=Other\nunconditional=1\n" + files,
       [](TNetUpdate& n, TDialogResponder&) { n.SignatureCheck = true; },
       false,
       0,
       {"Update control file found", "Invalid signature in update control file", "Closed Internet connection"},
       {"Found file update instruction"}},
      {"the component's own signature passes",
       "[update]\nsignature=NetUpdate\nunconditional=1\n" + files,
       [](TNetUpdate& n, TDialogResponder&) { n.SignatureCheck = true; },
       true,
       1,
       {},
       {}},
      {"a newer date decides before the version is looked at",
       "[update]\ndate=01/01/2099\nnewversion=1.0.0.0\nlocalversion={PROG}\n" + files,
       none,
       true,
       1,
       {"Date based update found", "New version found : 01/01/2099"},
       {"Version based update found"}},
      {"an unconditional update does not compare the current program",
       "[update]\nunconditional=1\nnewversion=1.0.0.0\nlocalversion={PROG}\n" + files,
       none,
       true,
       1,
       {},
       {"Version based update found", "No new version found"}},
      {"the same version is nothing newer",
       "[update]\nnewversion=1.0.0.0\nlocalversion={PROG}\n" + files,
       none,
       false,
       0,
       {"Version based update found", "No new version found", "Closed Internet connection"},
       {}},
      {"no files listed",
       "[update]\nunconditional=1\n[files]\ncount=0\n",
       none,
       false,
       0,
       {"Closed Internet connection"},
       {"Found file update instruction", "Finished processing update control file"}},
      {"every listed file current",
       "[update]\nunconditional=1\n" + files + "localversion={PROG}\nnewversion=1.0.0.0\n",
       none,
       false,
       0,
       {"Found file update instruction", "Closed Internet connection"},
       {"Finished processing update control file"}},
      {"No to the one question fetches nothing, yet the control file is finished",
       "[update]\nunconditional=1\n[action]\nupdateURL=http://127.0.0.1:1/next.inf\n" + files,
       [](TNetUpdate& n, TDialogResponder& d) {
         n.UpdateUpdate = wuuPromptOnce;
         d.Answer(mrNo);
       },
       false,
       -1,
       {"Found URL redirection instruction", "Finished processing update control file"},
       {}},
      {"No to a file's own question skips it",
       "[update]\nunconditional=1\n" + files,
       [](TNetUpdate& n, TDialogResponder& d) {
         n.UpdateUpdate = wuuPromptAll;
         d.Answer(mrNo);
       },
       false,
       -1,
       {"Finished processing update control file"},
       {}},
      {"the validation event allows what found nothing newer",
       "[update]\nnewversion=1.0.0.0\nlocalversion={PROG}\n[custom]\nvalidatemsg=m\nvalidateparam=p\n" + files,
       [](TNetUpdate& n, TDialogResponder&) {
         n.OnCustomValidate = [](TObject*, const std::string& msg, const std::string& param, bool& allow) {
           EXPECT_EQ(msg + param, "mp");
           EXPECT_FALSE(allow);
           allow = true;
         };
       },
       true,
       1,
       {"No new version found"},
       {}},
      {"the validation event refuses an unconditional update",
       "[update]\nunconditional=1\n" + files,
       [](TNetUpdate& n, TDialogResponder&) {
         n.OnCustomValidate = [](TObject*, const std::string&, const std::string&, bool& allow) { allow = false; };
       },
       false,
       0,
       {},
       {"Found file update instruction"}},
      {"an entry emptied in the file list event drops its file",
       "[update]\nunconditional=1\n" + files,
       [](TNetUpdate& n, TDialogResponder&) {
         n.OnGetFileList = [](TObject*, TStringList* list) {
           ASSERT_EQ(list->Count(), 1);
           EXPECT_EQ(list->Strings(0), "the data");
           list->SetStrings(0, "");
         };
       },
       false,
       0,
       {},
       {"Finished processing update control file"}},
      {"a custom version the event calls old drops its file",
       "[update]\nunconditional=1\n" + files + "customversion=7\n",
       [](TNetUpdate& n, TDialogResponder&) {
         n.OnFileVersionCheck = [](TObject*, const std::string& version, const std::string&, bool& isNew) {
           EXPECT_EQ(version, "7");
           isNew = false;
         };
       },
       false,
       0,
       {},
       {}},
      {"a cabinet that is no cabinet is reported",
       "[update]\nunconditional=1\n" + files,
       [](TNetUpdate& n, TDialogResponder&) { n.ExtractCAB = true; },
       true,
       -1,
       {"Error decompressing CAB file : {DIR}/pack.cab"},
       {},
       "pack.cab"},
      {"a cabinet that is one of the program's own files is not unpacked",
       "[update]\nunconditional=1\n[application]\nappupdate=1\nappname=prog\nappcomps=pack.cab\n" + files,
       [](TNetUpdate& n, TDialogResponder&) {
         n.ExtractCAB = true;
         n.OnAppRestart = [](TObject*, bool& allow) { allow = false; };
       },
       true,
       1,
       {"Found application component : pack.cab"},
       {"Error decompressing CAB file : {DIR}/pack.cab"},
       "pack.cab"},
  };
  for (const Case& c : cases) {
    const auto expand = [&](std::string s) {
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"{FILE}", http.Url("/" + c.File)},
                                     {"{DIR}", dir.Path() + "t"},
                                     {"{PROG}", program}})
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
          s.replace(at, from.size(), to);
      return s;
    };
    DeleteFile(dir.File("t/" + c.File));
    http.Put("/update.inf", expand(c.Control));
    http.Put("/" + c.File, "some bytes");
    TNetUpdate n(nullptr);
    n.UpdateType = httpUpdate;
    n.UpdateUpdate = wuuSilent;
    n.TempDirectory = dir.Path();
    n.URL = http.Url("/update.inf");
    n.OnStatus = nu.OnStatus;
    n.OnSuccess = nu.OnSuccess;
    statuses.clear();
    successes = 0;
    TDialogResponder answers;
    c.Setup(n, answers);
    const size_t asked = http.Requests().size();
    n.RunUpdate();
    const std::vector<THttpRequest> requests = http.Requests();
    const bool fetched = std::any_of(requests.begin() + static_cast<long>(asked), requests.end(),
                                     [&](const THttpRequest& r) { return r.Path == "/" + c.File; });
    EXPECT_EQ(fetched, c.Fetched) << c.What;
    EXPECT_EQ(FileExists(dir.File("t/" + c.File)), c.Fetched) << c.What;
    if (c.Successes >= 0) {
      EXPECT_EQ(successes, c.Successes) << c.What;
    }
    for (const std::string& s : c.Seen) EXPECT_TRUE(Saw(expand(s))) << c.What << ": " << expand(s);
    for (const std::string& s : c.NotSeen) EXPECT_FALSE(Saw(expand(s))) << c.What << ": " << expand(s);
  }
}

// Every way a run ends says what it did: the update made whole, received
// and waiting for a restart, or what stopped it (a control file missing or
// not to be trusted, nothing newer, a question answered No, a text not
// accepted, nothing to fetch, a download declined, failed or cancelled);
// only a whole update is a success.
TEST_F(WebUpdateRun, EveryRunEndsSayingWhatItDid) {
  ForceDirectories(dir.File("t"));
  const std::string program = dir.Write("prog.exe", wutest::PeWithVersion(1, 0, 0, 0));
  struct Case {
    const char* What;
    std::string Control;  // {FILE}, {FILE2}: the listed files' URLs, {DIR}: their target folder, {PROG}: version 1
    std::function<void(TNetUpdate&, TDialogResponder&)> Setup;
    std::string End;  // the last status, or its start when it ends with "..."
    int Successes;
  };
  const std::string one = "[files]\ncount=1\n[file1]\nurl={FILE}\ntargetdir={DIR}\n";
  const std::string two =
      "[files]\ncount=2\n[file1]\nurl={FILE}\ntargetdir={DIR}\n[file2]\nurl={FILE2}\ntargetdir={DIR}\n";
  const auto none = [](TNetUpdate&, TDialogResponder&) {};
  const std::vector<Case> cases = {
      {"the update made", "[update]\nunconditional=1\n" + one, none, "Update complete", 1},
      {"no control file", "", [this](TNetUpdate& n, TDialogResponder&) { n.URL = http.Url("/missing.inf"); },
       "No update was made: the update control file was not found", 0},
      {"a signature that differs", "[update]\nsignature=Other\nunconditional=1\n" + one,
       [](TNetUpdate& n, TDialogResponder&) { n.SignatureCheck = true; },
       "No update was made: invalid signature in update control file", 0},
      {"nothing newer", "[update]\nnewversion=1.0.0.0\nlocalversion={PROG}\n" + one, none,
       "No update was made: no new version found", 0},
      {"the control file's question answered No", "[update]\nunconditional=1\n[action]\nquery=Go on?\n" + one,
       [](TNetUpdate&, TDialogResponder& d) { d.Answer(mrNo); },
       "No update was made: the question of the update control file was answered No", 0},
      {"the what's-new text not accepted", "[update]\nunconditional=1\n[whatsnew]\nfile={FILE2}\n" + one,
       [](TNetUpdate& n, TDialogResponder&) {
         n.OnDownloadedWhatsNew = [](TObject*, TStrings*, int& res) { res = 0; };
       },
       "No update was made: the what's-new text was not accepted", 0},
      {"the licence not accepted", "[update]\nunconditional=1\n[eula]\nfile={FILE2}\n" + one,
       [](TNetUpdate& n, TDialogResponder&) { n.OnDownloadedEULA = [](TObject*, TStrings*, int& res) { res = 0; }; },
       "No update was made: the licence agreement was not accepted", 0},
      {"no files listed", "[update]\nunconditional=1\n[files]\ncount=0\n", none,
       "No update was made: the update control file lists no files", 0},
      {"every file current", "[update]\nunconditional=1\n" + one + "localversion={PROG}\nnewversion=1.0.0.0\n", none,
       "No update was made: every file it lists is current here, or none was chosen", 0},
      {"No to \"Download update files ?\"", "[update]\nunconditional=1\n" + one,
       [](TNetUpdate& n, TDialogResponder& d) {
         n.UpdateUpdate = wuuPromptOnce;
         d.Answer(mrNo);
       },
       "No update was made: the download was declined", 0},
      {"No to one file of two", "[update]\nunconditional=1\n" + two,
       [](TNetUpdate& n, TDialogResponder& d) {
         n.UpdateUpdate = wuuPromptAll;
         d.Answer(mrYes).Answer(mrNo);
       },
       "Update incomplete: 1 of 2 update files downloaded, the rest declined", 0},
      {"the only file missing", "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl={GONE}\ntargetdir={DIR}\n",
       none, "No update was made: no update file could be downloaded", 0},
      {"one file of two missing",
       "[update]\nunconditional=1\n[files]\ncount=2\n[file1]\nurl={FILE}\ntargetdir={DIR}\n[file2]\nurl={GONE}"
       "\ntargetdir={DIR}\n",
       none, "Update incomplete: 1 of 2 update files downloaded, with failures", 0},
      {"the download cancelled", "[update]\nunconditional=1\n" + one,
       [](TNetUpdate& n, TDialogResponder&) {
         // Cancelled once the listed file's transfer began.
         auto files = std::make_shared<bool>(false);
         n.OnBeforeFileDownload = [files](TObject*, int, const std::string&, std::string&) { *files = true; };
         n.OnProgressCancel = [files](TObject*, bool& cancel) { cancel = cancel || *files; };
       },
       "Update cancelled: 0 of 1 update files downloaded", 0},
      {"the program's own file received, not put in place",
       "[update]\nunconditional=1\n[application]\nappupdate=1\nappname=prog\nappcomps=data.bin\n" + one,
       [](TNetUpdate& n, TDialogResponder&) { n.OnAppRestart = [](TObject*, bool& allow) { allow = false; }; },
       "Update received, not installed: ...", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const auto expand = [&](std::string s) {
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"{FILE}", http.Url("/data.bin")},
                                     {"{FILE2}", http.Url("/more.bin")},
                                     {"{GONE}", http.Url("/gone.bin")},
                                     {"{DIR}", dir.Path() + "t"},
                                     {"{PROG}", program}})
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
          s.replace(at, from.size(), to);
      return s;
    };
    DeleteFile(dir.File("t/data.bin"));
    DeleteFile(dir.File("t/more.bin"));
    http.Put("/update.inf", expand(c.Control));
    http.Put("/data.bin", "some bytes");
    http.Put("/more.bin", "more bytes");
    TNetUpdate n(nullptr);
    n.UpdateType = httpUpdate;
    n.UpdateUpdate = wuuSilent;
    n.TempDirectory = dir.Path();
    n.URL = http.Url("/update.inf");
    n.OnStatus = nu.OnStatus;
    n.OnSuccess = nu.OnSuccess;
    statuses.clear();
    successes = 0;
    TDialogResponder answers;
    c.Setup(n, answers);
    n.RunUpdate();
    ASSERT_FALSE(statuses.empty());
    const std::string end = statuses.back().Text;
    if (c.End.size() > 3 && c.End.compare(c.End.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(end.rfind(c.End.substr(0, c.End.size() - 3), 0), 0u) << end;
    } else {
      EXPECT_EQ(end, c.End);
    }
    EXPECT_EQ(successes, c.Successes);
    // Only the end of a whole update says it is complete.
    for (size_t i = 0; i + 1 < statuses.size(); ++i)
      EXPECT_NE(statuses[i].Text.rfind("Update complete", 0), 0u) << statuses[i].Text;
    if (c.Successes == 0) {
      EXPECT_FALSE(Saw("Update complete"));
    }
  }
}

// The actions of a control file: commands run only after Yes, without a
// shell; only web pages are shown.
class TRecordingUpdate : public TNetUpdate {
public:
  using TNetUpdate::TNetUpdate;
  std::vector<std::vector<std::string>> Started;
  bool Fail = false;
  std::string UpdaterName = "/bin/true";
  bool StartProcess(const std::vector<std::string>& Args, const std::string&, int& Error) override {
    Started.push_back(Args);
    Error = Fail ? 2 : 0;
    return !Fail;
  }
  std::string WriteUpdaterProgram() override { return UpdaterName; }
};

TEST_F(WebUpdateRun, CommandsRunOnlyAfterYesAndPagesOnlyFromTheWeb) {
  TRecordingUpdate ru(nullptr);
  ru.UpdateType = httpUpdate;
  ru.UpdateUpdate = wuuSilent;
  ru.TempDirectory = dir.Path();
  ru.URL = http.Url("/update.inf");
  http.Put("/page.html", "<html><body><h1>Release notes</h1><p>Two fixes.</p></body></html>");
  http.Put("/update.inf", "[update]\nunconditional=1\n[action]\nrunbefore=/usr/bin/touch \"" + dir.File("a b") +
                              "\"\nhtmldlg=file:///etc/passwd\nshowURL=file:///etc/hostname\n");
  std::vector<std::string> opened;
  TShellOpenHandler previous =
      SetShellOpenHandler([&](const std::string&, const std::string& target, const std::string&) {
        opened.push_back(target);
        return true;
      });
  guitest::TModalResponder forms;
  dialogs.Answer(mrNo);
  ru.RunUpdate();
  EXPECT_TRUE(ru.Started.empty());
  ASSERT_FALSE(dialogs.Requests().empty());
  EXPECT_NE(dialogs.Requests()[0].Text.find("/usr/bin/touch \"" + dir.File("a b") + "\""), std::string::npos);
  EXPECT_EQ(forms.Count(), 0);
  EXPECT_TRUE(opened.empty());
  // Yes starts it with its arguments as written; web pages are shown.
  http.Put("/update.inf", "[update]\nunconditional=1\n[action]\nrunbefore=/usr/bin/touch \"" + dir.File("a b") +
                              "\"\nhtmldlg=" + http.Url("/page.html") + "\nshowURL=" + http.Url("/page.html") + "\n");
  std::string shown;
  forms.Do([&](TCustomForm* f) {
    if (auto* b = dynamic_cast<TTextBrowser*>(f->FindComponent("Browser"))) shown = b->ShownText();
    return static_cast<int>(mrOk);
  });
  dialogs.Answer(mrYes);
  ru.RunUpdate();
  SetShellOpenHandler(previous);
  ASSERT_EQ(ru.Started.size(), 1u);
  EXPECT_EQ(ru.Started[0], (std::vector<std::string>{"/usr/bin/touch", dir.File("a b")}));
  EXPECT_NE(shown.find("Release notes"), std::string::npos) << shown;
  EXPECT_EQ(opened, std::vector<std::string>{http.Url("/page.html")});
}

TEST_F(WebUpdateRun, TheUpdaterStartsWithArgumentsAndTheProgramEnds) {
  // The updater works only in a folder of the program's, whatever folder the tests run from.
  auto inProgram = std::make_unique<wutest::TInFolder>(zv_sysinfo::ProgramFolder());
  TRecordingUpdate ru(nullptr);
  ru.UpdateType = httpUpdate;
  ru.UpdateUpdate = wuuSilent;
  ru.TempDirectory = dir.Path();
  ru.URL = http.Url("/update.inf");
  ru.OnStatus = nu.OnStatus;
  int closes = 0;
  ru.OnAppDoClose = [&](TObject*) { ++closes; };
  ForceDirectories(dir.File("t"));
  http.Put("/update.inf", ControlFor(http.Url("/main.bin_new"), dir.Path() + "t", "new main") +
                              "[application]\nappupdate=1\nappname=my prog\nappparam=-x\nappcomps=main.bin_new "
                              "other.dll\nsilentrestart=1\n");
  http.Put("/main.bin_new", "new main");
  ru.RunUpdate();
  ASSERT_EQ(ru.Started.size(), 1u);
  EXPECT_EQ(ru.Started[0],
            (std::vector<std::string>{"/bin/true", std::to_string(GetCurrentProcessId()), "X",
                                      "\"" + GetCurrentDir() + "/my prog\" -x", "main.bin_new", "other.dll"}));
  EXPECT_TRUE(Saw("Found application component : main.bin_new", 0, 0));
  EXPECT_EQ(closes, 1);
  // When the updater cannot start, that is reported and the program ends
  // all the same.
  ru.Fail = true;
  dir.Write("t/data.bin", "stale again");
  statuses.clear();
  ru.RunUpdate();
  EXPECT_TRUE(Saw("Failed to spawn updater process : " + SystemErrorText(2), 9, 2));
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(Application->Terminated());
  // Started from a folder of the user's, the updater would put files in place there: it is not started, the
  // refusal says why, and the program goes on.
  inProgram.reset();
  TOutsideFolder user;
  if (user.Path.empty()) return;
  wutest::TInFolder in(user.Path);
  ru.Fail = false;
  ru.Started.clear();
  dir.Write("t/data.bin", "stale once more");
  statuses.clear();
  ru.RunUpdate();
  EXPECT_TRUE(Saw("Found application component : main.bin_new", 0, 0));
  EXPECT_TRUE(Saw("Refused: the updater would work in " + user.Path + ", which is not the program's folder", 1, 0));
  EXPECT_TRUE(ru.Started.empty());
  EXPECT_EQ(closes, 2);
}

TEST_F(WebUpdateRun, UpdateInformationIsPostedAndTheReplyKept) {
  TSilentServer silent;
  http.Handler = [](const THttpRequest& r) {
    THttpResponse a;
    a.Status = r.Body == "user=1&ok=2" ? 200 : 404;
    a.Reason = a.Status == 200 ? "OK" : "Not Found";
    a.Body = a.Status == 200 ? "thanks" : "no such form";
    return a;
  };
  // The post goes to port 80 of its server through the system's configured
  // access: here a proxy on the loopback interface.
  struct Case {
    const char* What;
    std::string Proxy;
    std::string Data;
    std::string Reply;
    int Status;  // 0: none
  } cases[] = {
      {"an answer", http.Url(""), "user=1&ok=2", "thanks", 0},
      {"a form the server does not know", http.Url(""), "x=1", "no such form", 0},
      {"no server", "http://127.0.0.1:1", "x=1", "", 951},
      {"a server that never answers", silent.Url(""), "x=1", "", 952},
  };
  const char* saved = std::getenv("http_proxy");
  const std::string savedProxy = saved ? saved : "";
  for (const Case& c : cases) {
    // A short silence only for the server that never answers: one that does
    // is never taken for silent on a loaded machine.
    TLimitsGuard limits(c.Status == 952 ? 300 : 30000);
    ::setenv("http_proxy", c.Proxy.c_str(), 1);
    ::setenv("no_proxy", "", 1);
    nu.PostUpdateInfo()->Server = "updates.zelvora.invalid";
    nu.PostUpdateInfo()->Action = "/register.cgi";
    nu.PostUpdateInfo()->Data = c.Data;
    nu.PostUpdateInfo()->PostResult = "before";
    statuses.clear();
    const size_t before = http.Requests().size();
    nu.SendPostInfo();
    EXPECT_EQ(nu.PostUpdateInfo()->PostResult, c.Status ? "before" : c.Reply) << c.What;
    EXPECT_EQ(Saw("Cannot connect to server for post", 16, 5), c.Status == 951) << c.What;
    EXPECT_EQ(Saw("Cannot access resource for post", 17, 5), c.Status == 952) << c.What;
    if (c.Status == 0) {
      ASSERT_EQ(http.Requests().size(), before + 1) << c.What;
      const THttpRequest r = http.Requests().back();
      EXPECT_EQ(r.Method, "POST") << c.What;
      EXPECT_EQ(r.Path, "http://updates.zelvora.invalid/register.cgi") << c.What;  // port 80
      EXPECT_EQ(r.Headers.at("content-type"), "application/x-www-form-urlencoded") << c.What;
      EXPECT_EQ(r.Body, c.Data) << c.What;
    }
  }
  if (saved) ::setenv("http_proxy", savedProxy.c_str(), 1);
  else ::unsetenv("http_proxy");
  ::unsetenv("no_proxy");
}

TEST_F(WebUpdateRun, ApplicationComponentsAreFoundByTheEntriesFileNames) {
  // The updater works only in a folder of the program's, whatever folder the tests run from.
  wutest::TInFolder inProgram(zv_sysinfo::ProgramFolder());
  TRecordingUpdate ru(nullptr);
  ru.UpdateType = httpUpdate;
  ru.UpdateUpdate = wuuSilent;
  ru.TempDirectory = dir.Path();
  ru.URL = http.Url("/update.inf");
  ru.OnStatus = nu.OnStatus;
  ru.OnAppDoClose = [](TObject*) {};
  ForceDirectories(dir.File("t"));
  const std::string app = GetCurrentDir() + "\\";
  struct Case {
    const char* File;                 // downloaded
    const char* Comps;                // appcomps
    std::vector<std::string> Passed;  // to the updater; none: no restart
  } cases[] = {
      {"main.bin_new", "{APP}\\main.bin_new", {app + "main.bin_new"}},
      {"main.bin", "{APP}\\main.bin_new", {app + "main.bin_new"}},
      {"main.bin_new", "other.dll,main.bin_new", {"other.dll", "main.bin_new"}},
      {"main.bin_new", "\"{APP}\\my folder\\main.bin_new\" x.dll", {app + "my folder\\main.bin_new", "x.dll"}},
      {"a.bin", "data.bin", {}},
  };
  for (const Case& c : cases) {
    http.Put("/update.inf",
             "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + http.Url(std::string("/") + c.File) +
                 "\ntargetdir=" + dir.Path() + "t\n[application]\nappupdate=1\nappname=prog\nappcomps=" + c.Comps +
                 "\nsilentrestart=1\n");
    http.Put(std::string("/") + c.File, "new");
    ru.Started.clear();
    statuses.clear();
    ru.RunUpdate();
    EXPECT_EQ(Saw(std::string("Found application component : ") + c.File, 0, 0), !c.Passed.empty()) << c.Comps;
    if (c.Passed.empty()) {
      EXPECT_TRUE(ru.Started.empty()) << c.Comps;
      continue;
    }
    ASSERT_EQ(ru.Started.size(), 1u) << c.Comps;
    EXPECT_EQ(std::vector<std::string>(ru.Started[0].begin() + 4, ru.Started[0].end()), c.Passed) << c.Comps;
  }
}

TEST_F(WebUpdateRun, ADownloadedPatchIsAppliedByThePatcher) {
  wutest::TInFolder in(dir.Path());
  // The patcher appends the patch to the file it patches; with -v it says so.
  dir.Write("patcher.exe",
            "#!/bin/sh\nif [ \"$1\" = -v ]; then shift; echo \"patching $2 with $1\"; fi\n"
            "[ -f \"$2\" ] || exit 3\ncat \"$1\" >> \"$2\"\n");
  ::chmod(dir.File("patcher.exe").c_str(), 0755);
  const std::string saved = nu.LogFileName();
  nu.SetLogFileName(dir.File("wu.log"));
  ForceDirectories(dir.File("t"));
  struct Case {
    const char* What;
    bool Apply, Logging, Keep;
    std::string Local;  // the file the patch is for
    std::string After;  // its content afterwards
    bool Success;
  } cases[] = {
      {"applied", true, false, false, "t\\data.bin", "old +fix", true},
      {"applied, logged", true, true, false, "t\\data.bin", "old +fix", true},
      {"kept after applying", true, false, true, "t\\data.bin", "old +fix", true},
      {"failing", true, false, false, "t\\missing.bin", "old ", false},
      {"not asked for", false, false, false, "t\\data.bin", "old ", true},
  };
  const std::string patch = dir.File("t/data.bin.pat");
  for (const Case& c : cases) {
    dir.Write("t/data.bin", "old ");
    DeleteFile(dir.File("wu.log"));
    http.Put("/update.inf", "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + http.Url("/data.bin.pat") +
                                "\ntargetdir=" + dir.Path() + "t\nlocalversion=" + dir.Path() + c.Local + "\n");
    http.Put("/data.bin.pat", "+fix");
    nu.ApplyPatch = c.Apply;
    nu.Logging = c.Logging;
    nu.KeepIntermediateFiles = c.Keep;
    statuses.clear();
    const int before = successes;
    nu.RunUpdate();
    EXPECT_EQ(TTempDir::Read(dir.File("t/data.bin")), c.After) << c.What;
    EXPECT_EQ(Saw("", 3, 0), c.Apply) << c.What;  // the patcher was run
    EXPECT_EQ(FileExists(dir.File("t/data.bin.pat")), c.Keep || !c.Apply) << c.What;
    EXPECT_EQ(Saw("Error applying patch file: " + patch, 8, 8192 + 3), !c.Success) << c.What;
    EXPECT_EQ(successes - before, c.Success ? 1 : 0) << c.What;
    const std::string log = FileExists(dir.File("wu.log")) ? TTempDir::Read(dir.File("wu.log")) : "";
    EXPECT_EQ(
        log.find("patching " + dir.File("t/data.bin") + " with " + dir.File("t/data.bin.pat")) != std::string::npos,
        c.Logging)
        << c.What << log;
  }
  nu.SetLogFileName(saved);
}

}  // namespace
