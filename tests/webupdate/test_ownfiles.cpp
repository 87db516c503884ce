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

TEST(WebUpdateWrites, OnlyTheProgramsOwnFilesNeverWhatItRunsOrReadsAsCodeOrSettings) {
  guitest::EnsureGui();
  TDialogResponder dialogs;
  TTempDir dir;
  TLoopbackHttpServer http;
  // The update works in a folder below the program's (the updater takes the
  // folder it is started in for the program's), and writes to one below
  // that, to its own private folder, to the configuration folder and to the
  // user's temporary folder at large.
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
  // The kinds: a file of the program's (written in the update's folders),
  // those the program runs or reads as code or settings, with the kind the
  // refusal names, and those the program's folder takes only from the build
  // (written in the private folder, which nothing loads from).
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
  };
  // The patcher appends the patch to the file it patches (-v: the updater logs).
  const std::string patcherScript =
      "#!/bin/sh\n[ \"$1\" = -v ] && shift\n[ -f \"$2\" ] || exit 3\ncat \"$1\" >> \"$2\"\n";
  const std::string site = dir.Path() + "site/", cabs = dir.Path() + "cabs/", patches = work + "p/";
  for (const std::string& f : {site, cabs, patches}) ASSERT_TRUE(ForceDirectories(f));
  WriteFileAtomic(work + "patcher.exe", patcherScript);
  ::chmod((work + "patcher.exe").c_str(), 0755);
  // One cabinet per name, holding "new" under it.
  for (const TKind& k : kinds) {
    const std::string folder = cabs + k.Name + "/";
    ASSERT_TRUE(ForceDirectories(folder));
    dir.Write(std::string("cabs/") + k.Name + "/" + k.Name, "new");
    ASSERT_TRUE(wutest::MakeCabinet(folder, "pack.cab", {k.Name})) << "gcab";
  }
  wutest::TNamedMacros named;
  TNetUpdate nu(nullptr);
  std::vector<std::string> statuses;
  nu.UpdateUpdate = wuuSilent;
  nu.OnStatus = [&](TObject*, const std::string& s, TUpdateStatus status, int) {
    statuses.push_back(std::to_string(status) + " " + s);
  };
  int successes = 0;
  nu.OnSuccess = [&](TObject*) { ++successes; };
  nu.ProgressStatusMs = 24 * 3600 * 1000;
  wutest::TInFolder in(work);  // the patcher's folder, and the updater's

  for (const TFolder& folder : folders) {
    named.Name(folder.Path + "start.txt", folder.Path + "mylib.bas");
    for (const TKind& k : kinds) {
      const std::string name = k.Name;
      for (const TWayCase& w : Ways) {
        // The updater's list and LZ files wait in the program's folder, where
        // such a file is refused before it could move on.
        const bool waitsInProgram = w.Way == wyUpdaterList || w.Way == wyUpdaterLz;
        const bool written = !*k.Kind ? folder.Place == pProgram || folder.Place == pPrivate
                                      : k.ProgramOnly && folder.Place == pPrivate && !waitsInProgram;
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
            WriteFileAtomic(work + delivered, bytes);
            WriteFileAtomic(work + "list.inf",
                            "[FILES]\nCOUNT=1\nFILE1=" + delivered + "\nTARGET1=" + folder.Path + "\n");
            args.push_back("list.inf");
            RunUpdater(args, {0});
            for (const std::string& n : FindFiles(work, "*"))
              if (n != "patcher.exe" && n != "WUPDATE.LOG") DeleteFile(work + n);
          }
          log = TTempDir::Read(work + "WUPDATE.LOG");
        }
        if (written) {
          EXPECT_EQ(TTempDir::Read(target), Patches(w.Way) ? "the user's\n+fix" : "new");
          EXPECT_EQ(Contents(folder.Path).size(), before.size()) << "nothing else is left there";
          if (!ByUpdater(w.Way)) {
            EXPECT_EQ(successes, successesBefore + 1);
          }
        } else {
          // Nothing written, nothing left behind, the refusal says why.
          EXPECT_EQ(Contents(folder.Path), before);
          // In the configuration folder the folder may be named instead of
          // the kind, and outside the update's folders, where it lies.
          const auto says = [&](const std::string& line) {
            return (*k.Kind &&
                    line.find(std::string(k.Kind) + ", which an update never writes") != std::string::npos) ||
                   (folder.Place == pConfig &&
                    line.find("configuration folder, which an update never writes") != std::string::npos) ||
                   (folder.Place == pOutside &&
                    line.find(" lies outside the folders an update may write to") != std::string::npos);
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
