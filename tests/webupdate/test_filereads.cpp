// The web update's reads of files a control file or a setting names, each
// tried with a named pipe (no writer), a device and a folder at the name:
// each gives its answer for a file it cannot read at once, and nothing waits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/sysinfo.h"
#include "support/blockednames.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "webupdate/cabinet_files.h"
#include "webupdate/crc32.h"
#include "webupdate/local_files.h"
#include "webupdate/net_update.h"
#include "webupdate/update_places.h"
#include "webupdate/update_writes.h"

namespace {

TEST(WebUpdateFileReads, EveryReadOfANamedFileRefusesAPipeADeviceAndAFolder) {
  guitest::EnsureGui();
  // Each row: the unit whose reads it tries, and whether its answer for
  // `name` (in `dir`, below the program's folder) is that of a file it
  // cannot read; `why` gets what it says, where it says anything.
  const struct {
    const char* Entry;
    const char* Where;
    std::function<bool(const TTempDir& dir, const std::string& name, std::string& why)> Refused;
  } rows[] = {
      {"the additive CRC of a file", "src/webupdate/crc32.cpp",
       [](const TTempDir&, const std::string& name, std::string&) { return FileCRC32(name) == 0; }},
      {"the byte sum, size and version of a local file", "src/webupdate/local_files.cpp",
       [](const TTempDir&, const std::string& name, std::string&) {
         return ByteSumChecksum(name) == -1 && GetFileSizeOf(name) == -1 && GetFileVersion(name) == NoVersion;
       }},
      {"a cabinet to extract", "src/webupdate/cabinet_files.cpp",
       [](const TTempDir& dir, const std::string& name, std::string& why) {
         const TUpdatePlaces places(dir.Path(), {});
         return ExtractCabinet(name, dir.File("out"), places, &why) == -1;
       }},
      {"an LZ file to expand", "src/webupdate/cabinet_files.cpp",
       [](const TTempDir& dir, const std::string& name, std::string&) {
         const TUpdatePlaces places(dir.Path(), {});
         return LZExpandedName(name).empty() && !ExpandLZFile(name, places);
       }},
      {"the build's list of installed files, and an installed file's digest", "src/webupdate/update_places.cpp",
       [](const TTempDir& dir, const std::string& name, std::string&) {
         // The list is read by its own name: a link there leads to the blocker.
         if (::symlink(name.c_str(), dir.File(InstalledListName).c_str()) != 0) return false;
         long long size = 0;
         std::string digest;
         return ReadInstalledList(dir.Path()).empty() && !DigestOfFile(name, size, digest);
       }},
      {"a file copied into place", "src/webupdate/update_writes.cpp",
       [](const TTempDir& dir, const std::string& name, std::string&) {
         const TUpdatePlaces places(dir.Path(), {});
         const TTargetJudgement target = places.Judge(dir.File("copy.bin"));
         return target && !CopyInto(name, *target.Target, 0600) && !FileExists(dir.File("copy.bin"));
       }},
      {"a folder update's source file", "src/webupdate/net_update_transfers.cpp",
       [](const TTempDir& dir, const std::string& name, std::string& why) {
         TNetUpdate nu(nullptr);
         nu.OnStatus = [&](TObject*, const std::string& s, TUpdateStatus, int) { why += s + "\n"; };
         return !nu.CopySourceFile(name, dir.File("copy.bin")) && !FileExists(dir.File("copy.bin"));
       }},
  };
  for (const auto& row : rows)
    for (const TBlocker& b : kBlockers) {
      SCOPED_TRACE(std::string(row.Entry) + ", " + b.Name);
      // Below the program's folder, where an update may write.
      TTempDir dir{zv_sysinfo::ProgramFolder()};
      const std::string name = dir.File("blocked.bin");
      ASSERT_TRUE(b.Make(name));
      std::string why;
      EXPECT_TRUE(row.Refused(dir, name, why));
      if (!why.empty()) {
        EXPECT_NE(why.find(name), std::string::npos) << why;
      }
    }
}

}  // namespace
