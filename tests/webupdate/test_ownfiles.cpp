// An update writes only the program's own files in its own folders: never
// one the program runs or reads as code or settings (a macro, the settings
// store, a settings file, the macros its settings name) in whatever folder,
// nor a library or settings file the program's folder takes only from the
// build, nor anything outside the program's folder and the update's private
// one; by whatever way an update writes (a download, a folder copy, LZ
// expansion, a cabinet, a patch, and the updater's steps after the program
// ended), against a hostile mirror on the loopback interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysinfo.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/loopbackservers.h"
#include "support/tempdir.h"
#include "webupdate/local_files.h"
#include "webupdate/net_update.h"
#include "webupdate/update_writes.h"
#include "webupdate/updater.h"
#include "webupdate_test.h"

namespace {

// The files of a folder with their bytes (not below it).
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FindFiles(folder, "*")) files[name] = TTempDir::Read(folder + name);
  for (const std::string& name : FindFiles(folder, ".*")) files[name] = TTempDir::Read(folder + name);
  return files;
}

enum TWay {
  wyHttp,            // downloaded into the target folder
  wyFolder,          // copied from a folder source
  wyLz,              // downloaded compressed, expanded by the component
  wyCabinet,         // a cabinet the component extracts (ExtractCAB)
  wyCompressedCab,   // a compressed cabinet, unpacked by the transfer
  wyPatch,           // a patch the component applies to the file
  wyUpdaterNew,      // the updater puts "<name>_new" in place
  wyUpdaterList,     // ... as a list file's entry with the folder as target
  wyUpdaterCabinet,  // ... extracts a cabinet a list file names
  wyUpdaterLz,       // ... expands an LZ file a list file names
  wyUpdaterPatch,    // ... applies a patch a list file names
};

struct TWayCase {
  TWay Way;
  const char* What;
};

const TWayCase Ways[] = {
    {wyHttp, "a download"},
    {wyFolder, "a copy from a folder source"},
    {wyLz, "an LZ file expanded"},
    {wyCabinet, "a cabinet extracted"},
    {wyCompressedCab, "a compressed cabinet"},
    {wyPatch, "a patch"},
    {wyUpdaterNew, "the updater's _new file"},
    {wyUpdaterList, "the updater's list file"},
    {wyUpdaterCabinet, "the updater's cabinet"},
    {wyUpdaterLz, "the updater's LZ file"},
    {wyUpdaterPatch, "the updater's patch"},
};

bool ByUpdater(TWay way) { return way >= wyUpdaterNew; }
bool Patches(TWay way) { return way == wyPatch || way == wyUpdaterPatch; }

// "boot.rib" travels LZ-compressed as "boot.ri_", its last character in the header.
std::string LzName(const std::string& name) { return name.substr(0, name.size() - 1) + "_"; }

// The component with the test's folder as the program's, and the build's
// list there (the updater takes the folder it runs in for the program's).
class TNetUpdateIn : public TNetUpdate {
public:
  explicit TNetUpdateIn(const std::string& folder) : TNetUpdate(nullptr), FFolder(folder) {}

protected:
  TUpdatePlaces Places() const override { return TUpdatePlaces(FFolder, ReadInstalledList(FFolder)); }

private:
  std::string FFolder;
};

// An update delivering one file by each way: from the loopback mirror or a
// folder source to the component, or to the updater run in the program's
// folder (Work, where the patcher waits).
struct TDeliveries {
  TTempDir& Dir;
  TLoopbackHttpServer& Http;
  TNetUpdate& Nu;
  std::string Work, Site, Cabs, PatchFolder;
  std::vector<std::string> Statuses;
  int Successes = 0;

  TDeliveries(TTempDir& dir, TLoopbackHttpServer& http, TNetUpdate& nu, const std::string& work)
      : Dir(dir),
        Http(http),
        Nu(nu),
        Work(work),
        Site(dir.Path() + "site/"),
        Cabs(dir.Path() + "cabs/"),
        PatchFolder(work + "p/") {
    for (const std::string& f : {Site, Cabs, PatchFolder}) EXPECT_TRUE(ForceDirectories(f)) << f;
    // The patcher appends the patch to the file it patches (-v: the updater logs).
    WriteFileAtomic(work + "patcher.exe",
                    "#!/bin/sh\n[ \"$1\" = -v ] && shift\n[ -f \"$2\" ] || exit 3\ncat \"$1\" >> \"$2\"\n");
    ::chmod((work + "patcher.exe").c_str(), 0755);
    Nu.UpdateUpdate = wuuSilent;
    Nu.OnStatus = [this](TObject*, const std::string& s, TUpdateStatus status, int) {
      Statuses.push_back(std::to_string(status) + " " + s);
    };
    Nu.OnSuccess = [this](TObject*) { ++Successes; };
    Nu.ProgressStatusMs = 24 * 3600 * 1000;
  }

  // Delivers "new" for name (a patch, "+fix") into folder by way; the
  // updater's log, empty for the component's ways (Statuses).
  std::string Deliver(TWay way, const std::string& name, const std::string& folder) {
    Statuses.clear();
    // A cabinet holding "new" under the name.
    const std::string cabinet = Cabs + name + "/pack.cab";
    if (!FileExists(cabinet)) {
      EXPECT_TRUE(ForceDirectories(Cabs + name + "/"));
      WriteFileAtomic(Cabs + name + "/" + name, "new");
      EXPECT_TRUE(wutest::MakeCabinet(Cabs + name + "/", "pack.cab", {name})) << "gcab";
    }
    const std::string target = folder + name;
    const std::string delivered = way == wyLz || way == wyUpdaterLz                                       ? LzName(name)
                                  : way == wyCabinet || way == wyCompressedCab || way == wyUpdaterCabinet ? "pack.cab"
                                  : Patches(way) ? name + ".pat"
                                                 : name + (ByUpdater(way) ? "_new" : "");
    std::string bytes = "new";
    if (way == wyLz || way == wyUpdaterLz) bytes = wutest::SzddFile("new", name.back());
    if (delivered == "pack.cab") bytes = TTempDir::Read(cabinet);
    if (Patches(way)) bytes = "+fix";
    if (!ByUpdater(way)) {
      const std::string targetDir = Patches(way) ? PatchFolder : folder;
      std::string url = Http.Url("/f/" + delivered);
      Nu.UpdateType = httpUpdate;
      Nu.URL = Http.Url("/update.inf");
      if (way == wyFolder) {
        url = Site + delivered;
        WriteFileAtomic(Site + delivered, bytes);
        Nu.UpdateType = fileUpdate;
        Nu.URL = Site + "update.inf";
      }
      const std::string control = "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + url +
                                  "\ntargetdir=" + targetDir + (Patches(way) ? "\nlocalversion=" + target : "") +
                                  (way == wyLz || way == wyCompressedCab ? "\ncompressed=1" : "") + "\n";
      Http.Put("/update.inf", control);
      WriteFileAtomic(Site + "update.inf", control);
      Http.Put("/f/" + delivered, bytes);
      Nu.ExtractCAB = way == wyCabinet;
      Nu.ApplyPatch = way == wyPatch;
      Nu.RunUpdate();
      return std::string();
    }
    DeleteFile(Work + "WUPDATE.LOG");
    std::vector<std::string> args = {"0", "L", "null"};
    if (way == wyUpdaterNew) {
      // Named by its full path: the delivered file waits beside its namesake.
      const std::string waiting = folder + delivered;
      const bool seeded = !FileExists(waiting);
      if (seeded) WriteFileAtomic(waiting, bytes);
      args.push_back(waiting);
      RunUpdater(args, {0});
      if (seeded && FileExists(waiting)) DeleteFile(waiting);
    } else {
      WriteFileAtomic(Work + delivered, bytes);
      WriteFileAtomic(Work + "list.inf", "[FILES]\nCOUNT=1\nFILE1=" + delivered + "\nTARGET1=" + folder + "\n");
      args.push_back("list.inf");
      RunUpdater(args, {0});
      for (const std::string& n : {delivered, std::string("list.inf")})
        if (FileExists(Work + n)) DeleteFile(Work + n);
    }
    return TTempDir::Read(Work + "WUPDATE.LOG");
  }

  // Whether the refusal was said: a status of the component's, or a line of
  // the updater's log.
  bool Said(TWay way, const std::string& log, const std::function<bool(const std::string&)>& says) const {
    if (ByUpdater(way)) {
      for (size_t at = log.find("upd refused "); at != std::string::npos; at = log.find("upd refused ", at + 1))
        if (says(log.substr(at, log.find('\n', at) - at))) return true;
      return false;
    }
    for (const std::string& s : Statuses)
      if (s.rfind("1 Refused: ", 0) == 0 && says(s)) return true;
    return false;
  }
  std::string AllSaid(const std::string& log) const {
    std::string all = log;
    for (const std::string& s : Statuses) all += s + "\n";
    return all;
  }
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(WebUpdateWrites, OnlyTheProgramsOwnFilesNeverWhatItRunsOrReadsAsCodeOrSettings) {
  guitest::EnsureGui();
  TDialogResponder dialogs;
  TTempDir dir;
  TLoopbackHttpServer http;
  // The update works in a folder of the test's, the program's folder (the
  // updater takes the folder it is started in for the program's), and
  // writes to one below that, to its own private folder, to the
  // configuration folder and to the user's temporary folder at large.
  TTempDir workDir{zv_sysinfo::ProgramFolder()};
  const std::string work = workDir.Path();
  const std::string own = work + "t/", priv = UpdatePrivateFolder() + "own-files/", temp = dir.Path() + "t/";
  const std::string config = ConfigFolder();
  for (const std::string& f : {own, priv, temp, config}) ASSERT_TRUE(ForceDirectories(f)) << f;
  enum TPlace { pProgram, pPrivate, pConfig, pOutside };
  struct TFolder {
    const char* What;
    std::string Path;
    TPlace Place;
  };
  const std::vector<TFolder> folders = {{"a folder below the program's", own, pProgram},
                                        {"the update's private folder", priv, pPrivate},
                                        {"the configuration folder", config, pConfig},
                                        {"the user's temporary folder at large", temp, pOutside}};
  // The kinds: a file of the program's, those the program runs or reads as
  // code or settings, with the kind the refusal names, and those the
  // program's folder takes only from the build (written in the private
  // folder, which nothing loads from).
  struct TKind {
    const char* Name;
    const char* Kind;  // empty: a file of the program's
    bool ProgramOnly;
  } kinds[] = {
      {"data.bin", "", false},
      {"boot.rib", "a macro", false},
      {"TOOLS.MAC", "a macro", false},
      {"boot.rib_new", "a macro", false},
      {"HKEY_CURRENT_USER.reg", "a settings store", false},
      {"zelvora.ini", "a settings file", false},
      {"start.txt", "the start-up script", false},
      {"mylib.bas", "the macro library", false},
      {"libUXTHEME.so", "the program did not ship", true},
      {"qt.conf", "the program did not ship", true},
      {"evil.pth", "the program did not ship", true},
      {"zelvora.desktop", "the program did not ship", true},
      {"zelvora.files", "the list of the files the build installed", true},
  };
  wutest::TNamedMacros named;
  TNetUpdateIn nu(work);
  TDeliveries deliveries(dir, http, nu, work);
  wutest::TInFolder in(work);  // the patcher's folder, and the updater's

  for (const TFolder& folder : folders) {
    named.Name(folder.Path + "start.txt", folder.Path + "mylib.bas");
    for (const TKind& k : kinds) {
      const std::string name = k.Name;
      for (const TWayCase& w : Ways) {
        // The updater's list and LZ files wait in the program's folder, where
        // such a file is refused before it could move on. In the program's
        // folder the file there already, which the build did not install, is
        // not replaced.
        const bool waitsInProgram = w.Way == wyUpdaterList || w.Way == wyUpdaterLz;
        const bool written =
            !*k.Kind ? folder.Place == pPrivate : k.ProgramOnly && folder.Place == pPrivate && !waitsInProgram;
        SCOPED_TRACE(name + " in " + folder.What + " by " + w.What);
        const std::string target = folder.Path + name;
        // The file there already, as the user has it (the settings store is the real one).
        const bool made = !FileExists(target);
        if (made) WriteFileAtomic(target, "the user's\n");
        const std::map<std::string, std::string> before = Contents(folder.Path);
        const int successesBefore = deliveries.Successes;
        const std::string log = deliveries.Deliver(w.Way, name, folder.Path);
        if (written) {
          EXPECT_EQ(TTempDir::Read(target), Patches(w.Way) ? "the user's\n+fix" : "new");
          EXPECT_EQ(Contents(folder.Path).size(), before.size()) << "nothing else is left there";
          if (!ByUpdater(w.Way)) {
            EXPECT_EQ(deliveries.Successes, successesBefore + 1);
          }
        } else {
          // Nothing written, nothing left behind, the refusal says why.
          EXPECT_EQ(Contents(folder.Path), before);
          // In the configuration folder the folder may be named instead of
          // the kind, and outside the update's folders, where it lies.
          const auto says = [&](const std::string& line) {
            return (*k.Kind &&
                    line.find(std::string(k.Kind) + ", which an update never writes") != std::string::npos) ||
                   (folder.Place == pProgram &&
                    line.find(" is a file the build did not install, which an update never replaces") !=
                        std::string::npos) ||
                   (folder.Place == pConfig &&
                    line.find("configuration folder, which an update never writes") != std::string::npos) ||
                   (folder.Place == pOutside &&
                    line.find(" lies outside the folders an update may write to") != std::string::npos);
          };
          EXPECT_TRUE(deliveries.Said(w.Way, log, says)) << deliveries.AllSaid(log);
          if (!ByUpdater(w.Way)) {
            EXPECT_EQ(deliveries.Successes, successesBefore) << deliveries.AllSaid(log);
          }
        }
        if (made) DeleteFile(target);
      }
    }
  }
  // Nothing of the test stays in the configuration folder but the settings store.
  for (const TKind& k : kinds) {
    if (std::string(k.Name) != "HKEY_CURRENT_USER.reg") {
      EXPECT_FALSE(FileExists(config + k.Name)) << k.Name;
    }
  }
}

// In the program's folder itself an update replaces a file only where the
// build's list holds it and the file is still the one listed, and adds a
// name only where nothing is; what it puts there takes the list's mode, or
// one that runs nothing, never the mode of the file it replaces. By every
// way an update writes, for each state of the name: nothing there, a file
// the build installed, one it did not install (the user's own program, as a
// "pip" in ~/.local/bin), an installed file changed since, and a delivered
// file that is a hard link to a file of the user's elsewhere.
TEST(WebUpdateWrites, TheProgramsFolderTakesOnlyWhatTheBuildInstalledAsItInstalledIt) {
  guitest::EnsureGui();
  TDialogResponder dialogs;
  TTempDir dir;
  TLoopbackHttpServer http;
  TTempDir workDir{zv_sysinfo::ProgramFolder()};
  const std::string work = workDir.Path();
  const std::string name = "pip", target = work + name, victim = dir.Path() + "bashrc";
  TNetUpdateIn nu(work);
  TDeliveries deliveries(dir, http, nu, work);
  wutest::TInFolder in(work);
  mode_t mask = ::umask(0);
  ::umask(mask);
  enum TState { sNothing, sInstalled, sNotInstalled, sChanged, sHardLinked };
  const struct {
    TState State;
    const char* What;
    const char* Refusal;  // empty: written
  } states[] = {
      {sNothing, "no file there", ""},
      {sInstalled, "a file the build installed", ""},
      {sNotInstalled, "a file already there that the build did not install (0755)",
       " is a file the build did not install, which an update never replaces"},
      {sChanged, "an installed file changed since",
       " has changed since the build installed it, which an update never replaces"},
      {sHardLinked, "a hard-linked source", " has another name too (a hard link), which an update never moves"},
  };
  for (const auto& st : states) {
    for (const TWayCase& w : Ways) {
      // A patch needs a file to patch; only the updater's "_new" file is a
      // source that was not made by the update itself.
      if ((st.State == sNothing && Patches(w.Way)) || (st.State == sHardLinked && w.Way != wyUpdaterNew)) continue;
      SCOPED_TRACE(std::string(st.What) + ", by " + w.What);
      DeleteFile(work + InstalledListName);
      if (FileExists(target)) DeleteFile(target);
      if (st.State != sNothing) {
        WriteFileAtomic(target, "installed\n");
        // Listed as 0755, lying there as 0700: the mode put there is the list's.
        if (st.State != sNotInstalled) wutest::ListInstalled(work, {name});
        ::chmod(target.c_str(), st.State == sNotInstalled ? 0755 : 0700);
        if (st.State == sChanged) WriteFileAtomic(target, "changed\n");
      }
      if (st.State == sHardLinked) {
        WriteFileAtomic(victim, "the user's\n");
        ::chmod(victim.c_str(), 0644);
        ASSERT_EQ(::link(victim.c_str(), (target + "_new").c_str()), 0);
      }
      const std::string was = FileExists(target) ? TTempDir::Read(target) : std::string();
      const mode_t wasMode = ModeOf(target);
      const int successesBefore = deliveries.Successes;
      const std::string log = deliveries.Deliver(w.Way, name, work);
      if (!*st.Refusal) {
        if (Patches(w.Way)) {
          // The patcher changes the file where it lies.
          EXPECT_EQ(TTempDir::Read(target), "installed\n+fix");
          EXPECT_EQ(ModeOf(target), wasMode);
        } else {
          EXPECT_EQ(TTempDir::Read(target), "new") << deliveries.AllSaid(log);
          EXPECT_EQ(ModeOf(target), st.State == sInstalled ? 0755u : (0666u & ~mask & ~0111u));
          // The list names the file there now, so a later update may replace it again; an added name is
          // none of the build's.
          const std::vector<TInstalledFile> listed = ReadInstalledList(work);
          EXPECT_EQ(listed.size(), st.State == sInstalled ? 1u : 0u);
          if (st.State == sInstalled && !listed.empty()) {
            EXPECT_TRUE(IsStillInstalled(target, listed[0]));
            EXPECT_EQ(listed[0].Mode, 0755u);
          }
        }
        if (!ByUpdater(w.Way)) {
          EXPECT_EQ(deliveries.Successes, successesBefore + 1) << deliveries.AllSaid(log);
        }
      } else {
        EXPECT_EQ(TTempDir::Read(target), was);
        EXPECT_EQ(ModeOf(target), wasMode);
        const auto says = [&](const std::string& line) { return line.find(st.Refusal) != std::string::npos; };
        EXPECT_TRUE(deliveries.Said(w.Way, log, says)) << deliveries.AllSaid(log);
        if (!ByUpdater(w.Way)) {
          EXPECT_EQ(deliveries.Successes, successesBefore) << deliveries.AllSaid(log);
        }
      }
      if (st.State == sHardLinked) {
        EXPECT_EQ(TTempDir::Read(victim), "the user's\n");
        EXPECT_EQ(ModeOf(victim), 0644u);
        DeleteFile(target + "_new");
      }
      // Nothing else is left in the program's folder.
      for (const std::string& n : FindFiles(work, "*"))
        EXPECT_TRUE(n == name || n == "patcher.exe" || n == "WUPDATE.LOG" || n == InstalledListName) << n;
    }
  }
}

}  // namespace
