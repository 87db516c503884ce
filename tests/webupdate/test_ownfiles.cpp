// An update writes only the program's own files: never one the program runs
// or reads as code or settings (a macro, the settings store, a settings file,
// the macros its settings name), in whatever folder, by whatever way an
// update writes (a download, a folder copy, LZ expansion, a cabinet, a patch,
// and the updater's steps after the program ended), against a hostile mirror
// on the loopback interface.
#include <gtest/gtest.h>

#include <filesystem>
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

// The settings that name the macros the program runs by itself, for one
// test; what the store held comes back afterwards.
struct TNamedMacros {
  static std::string Read(const char* value) {
    return TRegIniFile("Software\\Zelvora").ReadString("Configuration\\VoraZadar", value, "");
  }
  std::string SavedStart = Read("StartUpScript"), SavedLibrary = Read("LibraryScript");
  static void Name(const std::string& start, const std::string& library) {
    TRegIniFile settings("Software\\Zelvora");
    settings.WriteString("Configuration\\VoraZadar", "StartUpScript", start);
    settings.WriteString("Configuration\\VoraZadar", "LibraryScript", library);
  }
  ~TNamedMacros() { Name(SavedStart, SavedLibrary); }
};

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

TEST(WebUpdateWrites, OnlyTheProgramsOwnFilesNeverWhatItRunsOrReadsAsCodeOrSettings) {
  guitest::EnsureGui();
  TDialogResponder dialogs;
  TTempDir dir;
  TLoopbackHttpServer http;
  // The folders: one of the update's (in the user's own temporary folder),
  // one below the program's own, and the configuration folder.
  const std::string own = dir.Path() + "t/";
  const std::string program = zv_sysinfo::ProgramFolder() + "zvtest-own-files-" + std::to_string(::getpid()) + "/";
  struct TRemove {
    std::string Folder;
    ~TRemove() {
      std::error_code ec;
      std::filesystem::remove_all(Folder, ec);
    }
  } removeProgram{program};
  const std::string config = ConfigFolder();
  for (const std::string& f : {own, config}) ASSERT_TRUE(ForceDirectories(f)) << f;
  struct TFolder {
    const char* What;
    std::string Path;
    bool Config;
  };
  std::vector<TFolder> folders = {{"a folder of the update's", own, false}, {"the configuration folder", config, true}};
  // The program's folder is another user's when the tests run from an installed build.
  if (ForceDirectories(program)) folders.push_back({"a folder below the program's", program, false});
  // The kinds: a file of the program's (written, but not in the
  // configuration folder), and those the program runs or reads as code or
  // settings, with the kind the refusal names.
  struct TKind {
    const char* Name;
    const char* Kind;  // empty: a file of the program's
  } kinds[] = {
      {"data.bin", ""},
      {"boot.rib", "a macro"},
      {"TOOLS.MAC", "a macro"},
      {"boot.rib_new", "a macro"},
      {"HKEY_CURRENT_USER.reg", "a settings store"},
      {"zelvora.ini", "a settings file"},
      {"start.txt", "the start-up script"},
      {"mylib.bas", "the macro library"},
  };
  // The patcher appends the patch to the file it patches (-v: the updater logs).
  const std::string patcherScript =
      "#!/bin/sh\n[ \"$1\" = -v ] && shift\n[ -f \"$2\" ] || exit 3\ncat \"$1\" >> \"$2\"\n";
  const std::string site = dir.Path() + "site/", cabs = dir.Path() + "cabs/", patches = dir.Path() + "p/",
                    work = dir.Path() + "u/";
  for (const std::string& f : {site, cabs, patches, work}) ASSERT_TRUE(ForceDirectories(f));
  dir.Write("patcher.exe", patcherScript);
  dir.Write("u/patcher.exe", patcherScript);
  ::chmod(dir.File("patcher.exe").c_str(), 0755);
  ::chmod(dir.File("u/patcher.exe").c_str(), 0755);
  // One cabinet per name, holding "new" under it.
  for (const TKind& k : kinds) {
    const std::string folder = cabs + k.Name + "/";
    ASSERT_TRUE(ForceDirectories(folder));
    dir.Write(std::string("cabs/") + k.Name + "/" + k.Name, "new");
    ASSERT_TRUE(wutest::MakeCabinet(folder, "pack.cab", {k.Name})) << "gcab";
  }
  TNamedMacros named;
  TNetUpdate nu(nullptr);
  std::vector<std::string> statuses;
  nu.UpdateUpdate = wuuSilent;
  nu.TempDirectory = dir.Path();
  nu.OnStatus = [&](TObject*, const std::string& s, TUpdateStatus status, int) {
    statuses.push_back(std::to_string(status) + " " + s);
  };
  int successes = 0;
  nu.OnSuccess = [&](TObject*) { ++successes; };
  nu.ProgressStatusMs = 24 * 3600 * 1000;
  wutest::TInFolder in(dir.Path());  // the patcher's folder

  for (const TFolder& folder : folders) {
    named.Name(folder.Path + "start.txt", folder.Path + "mylib.bas");
    for (const TKind& k : kinds) {
      const std::string name = k.Name;
      const bool written = !*k.Kind && !folder.Config;
      for (const TWayCase& w : Ways) {
        SCOPED_TRACE(name + " in " + folder.What + " by " + w.What);
        const std::string target = folder.Path + name;
        // The file there already, as the user has it (the settings store is the real one).
        const bool made = !FileExists(target);
        if (made) WriteFileAtomic(target, "the user's\n");
        const std::map<std::string, std::string> before = Contents(folder.Path);
        statuses.clear();
        const int successesBefore = successes;
        // What the mirror or the updater is given.
        const std::string lz = LzName(name);
        const std::string delivered = w.Way == wyLz || w.Way == wyUpdaterLz ? lz
                                      : w.Way == wyCabinet || w.Way == wyCompressedCab || w.Way == wyUpdaterCabinet
                                          ? "pack.cab"
                                      : Patches(w.Way) ? name + ".pat"
                                                       : name + (ByUpdater(w.Way) ? "_new" : "");
        std::string bytes = "new";
        if (w.Way == wyLz || w.Way == wyUpdaterLz) bytes = wutest::SzddFile("new", name.back());
        if (delivered == "pack.cab") bytes = TTempDir::Read(cabs + name + "/pack.cab");
        if (Patches(w.Way)) bytes = "+fix";
        std::string log;
        if (!ByUpdater(w.Way)) {
          const std::string targetDir = Patches(w.Way) ? patches : folder.Path;
          std::string url = http.Url("/f/" + delivered);
          nu.UpdateType = httpUpdate;
          nu.URL = http.Url("/update.inf");
          if (w.Way == wyFolder) {
            url = site + delivered;
            dir.Write("site/" + delivered, bytes);
            nu.UpdateType = fileUpdate;
            nu.URL = site + "update.inf";
          }
          const std::string control = "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=" + url +
                                      "\ntargetdir=" + targetDir + (Patches(w.Way) ? "\nlocalversion=" + target : "") +
                                      (w.Way == wyLz || w.Way == wyCompressedCab ? "\ncompressed=1" : "") + "\n";
          http.Put("/update.inf", control);
          dir.Write("site/update.inf", control);
          http.Put("/f/" + delivered, bytes);
          nu.ExtractCAB = w.Way == wyCabinet;
          nu.ApplyPatch = w.Way == wyPatch;
          nu.RunUpdate();
        } else {
          wutest::TInFolder inWork(work);
          DeleteFile(work + "WUPDATE.LOG");
          std::vector<std::string> args = {"0", "L", "null"};
          if (w.Way == wyUpdaterNew) {
            // Named by its full path: the delivered file waits beside its namesake.
            const std::string waiting = folder.Path + delivered;
            const bool seeded = !FileExists(waiting);
            if (seeded) WriteFileAtomic(waiting, bytes);
            args.push_back(waiting);
            RunUpdater(args, {0});
            if (seeded && FileExists(waiting)) DeleteFile(waiting);
          } else {
            dir.Write("u/" + delivered, bytes);
            dir.Write("u/list.inf", "[FILES]\nCOUNT=1\nFILE1=" + delivered + "\nTARGET1=" + folder.Path + "\n");
            args.push_back("list.inf");
            RunUpdater(args, {0});
            for (const std::string& n : FindFiles(work, "*"))
              if (n != "patcher.exe" && n != "WUPDATE.LOG") DeleteFile(work + n);
          }
          log = TTempDir::Read(work + "WUPDATE.LOG");
        }
        if (written) {
          EXPECT_EQ(TTempDir::Read(target), Patches(w.Way) ? "the user's\n+fix" : "new");
          if (!ByUpdater(w.Way)) {
            EXPECT_EQ(successes, successesBefore + 1);
          }
        } else {
          // Nothing written, nothing left behind, the refusal says why.
          EXPECT_EQ(Contents(folder.Path), before);
          // In the configuration folder the folder may be named instead of the kind.
          const auto says = [&](const std::string& line) {
            return (line.find(*k.Kind ? k.Kind : "configuration folder") != std::string::npos ||
                    (folder.Config && line.find("configuration folder") != std::string::npos)) &&
                   line.find(", which an update never writes") != std::string::npos;
          };
          bool said = false;
          if (ByUpdater(w.Way)) {
            for (size_t at = log.find("upd refused "); at != std::string::npos; at = log.find("upd refused ", at + 1))
              said = said || says(log.substr(at, log.find('\n', at) - at));
            EXPECT_TRUE(said) << log;
          } else {
            std::string all;
            for (const std::string& s : statuses) {
              all += s + "\n";
              said = said || (s.rfind("1 Refused: ", 0) == 0 && says(s));
            }
            EXPECT_TRUE(said) << all;
            EXPECT_EQ(successes, successesBefore) << all;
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

}  // namespace
