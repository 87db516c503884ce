// File checks, version texts, prefixes and names of the web update.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/sha256.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/transfer.h"
#include "support/tempdir.h"
#include "webupdate/base64.h"
#include "webupdate/crc32.h"
#include "webupdate/local_files.h"
#include "webupdate/net_update.h"
#include "webupdate/update_places.h"
#include "webupdate/update_writes.h"
#include "webupdate/updater.h"
#include "webupdate_test.h"

namespace {

TEST(WebUpdateChecks, ByteSumAndCrcOfFiles) {
  TTempDir dir;
  struct Case {
    const char* Name;
    std::string Content;
    int32_t ByteSum;
  } cases[] = {
      {"one", std::string(1, '\1'), 0},  // -1 + 1
      {"empty", "", -1},
      {"abc", "abc", -1 + 'a' + 'b' + 'c'},
      {"high", std::string(3, '\xFF'), -1 + 3 * 255},
  };
  for (const Case& c : cases) {
    const std::string f = dir.Write(c.Name, c.Content);
    EXPECT_EQ(ByteSumChecksum(f), c.ByteSum) << c.Name;
    EXPECT_EQ(FileCRC32(f), BufferCRC32(c.Content.data(), c.Content.size())) << c.Name;
  }
  EXPECT_EQ(ByteSumChecksum(dir.File("missing")), -1);
  EXPECT_EQ(FileCRC32(dir.File("empty")), 0);
  EXPECT_EQ(FileCRC32(dir.File("missing")), 0);
  EXPECT_EQ(GetFileSizeOf(dir.File("abc")), 3);
  EXPECT_EQ(GetFileSizeOf(dir.File("missing")), -1);
}

TEST(WebUpdateChecks, CrcAddsEachTableStepToTheRegister) {
  // One byte by hand: r = FFFFFFFF, t = T[(r ^ b) & 255] ^ (r >> 8), r += t.
  auto tableStep = [](uint32_t i) {
    uint32_t r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    return r;
  };
  const unsigned char b = 'Z';
  uint32_t r = 0xFFFFFFFFu;
  r += tableStep((r ^ b) & 255) ^ (r >> 8);
  EXPECT_EQ(static_cast<uint32_t>(BufferCRC32(&b, 1)), r ^ 0xFFFFFFFFu);
  // Not the standard CRC-32 of "Z".
  EXPECT_NE(static_cast<uint32_t>(BufferCRC32(&b, 1)), 0x59BC5767u);
}

TEST(WebUpdateChecks, VersionTexts) {
  struct Case {
    const char* Text;
    int32_t High, Low;
    const char* Back;
  } cases[] = {
      {"1.7.3.0", 1 * 65536 + 7, 3 * 65536, "1.7.3.0"},
      {"3", 3 * 65536, 0, "3.0.0.0"},
      {"1,2,3,4", 65538, 3 * 65536 + 4, "1.2.3.4"},
      {"2.5", 2 * 65536 + 5, 0, "2.5.0.0"},
      {"4.1.9", 4 * 65536 + 1, 9 * 65536, "4.1.9.0"},
      {"1.2.3.x", 65538, -1, "1.2.65535.65535"},                   // an unconvertible fourth part: low word -1
      {"1.70000.0.0", 65536 + (70000 & 0xFFFF), 0, "1.4464.0.0"},  // only 16 bits of the minor part
      {"x", -1, -1, "65535.65535.65535.65535"},
      {"", -1, -1, "65535.65535.65535.65535"},
      {"1.x.3.4", -1, -1, "65535.65535.65535.65535"},  // a first three part that does not convert: no version
      {"1.2.y", -1, -1, "65535.65535.65535.65535"},
  };
  for (const Case& c : cases) {
    const TVersionNumber v = TextToVersion(c.Text);
    EXPECT_EQ(v.High, c.High) << c.Text;
    EXPECT_EQ(v.Low, c.Low) << c.Text;
    EXPECT_EQ(VersionToText(v), c.Back) << c.Text;
  }
}

TEST(WebUpdateChecks, FileVersionFromTheVersionResource) {
  TTempDir dir;
  const std::string program = dir.Write("prog.exe", wutest::PeWithVersion(2, 4, 6, 8));
  const TVersionNumber v = GetFileVersion(program);
  EXPECT_EQ(VersionToText(v), "2.4.6.8");
  EXPECT_EQ(GetFileVersion(dir.Write("text.exe", "MZ not a program")), NoVersion);
  EXPECT_EQ(GetFileVersion(dir.File("missing.exe")), NoVersion);
  // A version resource whose fixed part lacks its signature is no version.
  std::string damaged = wutest::PeWithVersion(1, 0, 0, 0);
  damaged[damaged.find("\xBD\x04\xEF\xFE")] = 0;
  EXPECT_EQ(GetFileVersion(dir.Write("damaged.exe", damaged)), NoVersion);
}

TEST(WebUpdateChecks, TextInListComparesTheEntriesFileNamesIgnoringCase) {
  struct Case {
    const char* Name;
    const char* List;
    bool Found;
  } cases[] = {
      {"main.bin", "data.bin main.bin", true},
      {"MAIN.BIN", "data.bin main.bin", true},
      {"a.exe", "DATA.EXE", false},
      {"data", "data.exe", false},
      {"x.dll", "  x.dll\ty.dll ", true},
      {"", "a b", false},
      // Entries with folders, as {APP}\... gives them, and other separators.
      {"main.exe", "/opt/zelvora\\main.exe_new", true},
      {"main.exe_new", "\"C:\\Program Files\\Zelvora\\MAIN.EXE_NEW\"", true},
      {"main.exe", "other.dll,main.exe", true},
      {"main.exe", "other.dll;main.exe_new", true},
      {"main.exe", "main.exe.bak other.dll", false},
      {"main.exe_new", "main.exe", false},
      {"a.dll", "/opt/data.dll", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TextInList(c.Name, c.List), c.Found) << c.Name << " in " << c.List;
}

TEST(WebUpdateChecks, PrefixesExpandOnceAfterTheInsertedText) {
  TNetUpdate nu(nullptr);
  EXPECT_EQ(nu.ConvertPrefix("{APP}\\sub"), GetCurrentDir() + "\\sub");
  EXPECT_EQ(nu.ConvertPrefix("{app}\\sub"), GetCurrentDir() + "\\sub");
  EXPECT_EQ(nu.ConvertPrefix("{XYZ}\\sub"), "{XYZ}\\sub");
  EXPECT_EQ(nu.ConvertPrefix("{WIN}"), "/etc");
  EXPECT_EQ(nu.ConvertPrefix("{SYS}\\x.dll"), "/usr/lib\\x.dll");
  EXPECT_EQ(nu.ConvertPrefix("{TMP}x"), ExcludeTrailingPathDelimiter(UpdatePrivateFolder()) + "x");
  // A folder that holds "{APP}" itself is not expanded again.
  struct TLoopy : TNetUpdate {
    using TNetUpdate::TNetUpdate;
    std::string PrefixFolder(const std::string& Name) override { return Name == "APP" ? "/x/{APP}" : ""; }
  } loopy(nullptr);
  EXPECT_EQ(loopy.ConvertPrefix("{APP}/{APP}"), "/x/{APP}//x/{APP}");
}

// Whether this program's update may write the path: as a folder when it ends
// in a separator or is empty, else as a file.
bool Allowed(const std::string& path) {
  const bool folder = path.empty() || path.back() == '/' || path.back() == '\\';
  return bool(TUpdatePlaces::OfThisProgram().Judge(path, folder ? TTargetKind::Folder : TTargetKind::File));
}

TEST(WebUpdateChecks, TargetsOutsideTheUpdatesFoldersAreRefused) {
  // Relative targets are in the current folder: here the program's own.
  wutest::TInFolder in(zv_sysinfo::ProgramFolder());
  struct Case {
    std::string Path;
    bool Safe;
  } cases[] = {
      {"", true},
      {"sub\\dir\\", true},
      {"plain.txt", true},
      {GetCurrentDir() + "\\sub", true},
      {UpdatePrivateFolder() + "x/y", true},
      // The user's temporary folder at large is no folder of the update's.
      {UserTempFolder() + "x/y", false},
      {UserTempFolder() + "x/y.z", false},
      {"..\\up", false},
      {"sub/../../up", false},
      // ".." is followed to where it leads: here back into the program's folder.
      {"sub\\..\\plain.txt", true},
      {"sub\\..\\", true},
      {"sub\\..", false},  // the program's folder itself, which is no file
      {"/etc/passwd", false},
      {"\\etc\\cron.d\\", false},
      {"C:\\Windows\\", false},
      {"//etc", false},
      {UserTempFolder() + "../escape", false},
      // Hidden files and folders below the program's folders are the user's.
      {".profile", false},
      {"sub\\.hidden\\", false},
      {zv_sysinfo::ProgramFolder() + ".bashrc", false},
      {ConfigFolder() + ".config/autostart/x.desktop", false},
      {UpdatePrivateFolder() + "x/.y", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Allowed(c.Path), c.Safe) << c.Path;
}

// Sets an environment variable (unsets it for nullptr) for one scope.
class TEnvGuard {
public:
  TEnvGuard(const char* name, const char* value) : FName(name) {
    const char* old = std::getenv(name);
    FHad = old != nullptr;
    if (FHad) FOld = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~TEnvGuard() {
    if (FHad) ::setenv(FName.c_str(), FOld.c_str(), 1);
    else ::unsetenv(FName.c_str());
  }

private:
  std::string FName, FOld;
  bool FHad = false;
};

// The current folder is the user's: a model, or the home folder with its start-up files. An update writes to it
// only where it is one of the program's own folders.
TEST(WebUpdateChecks, TheCurrentFolderIsNoPlaceOfTheUpdate) {
  wutest::TInFolder in("/etc");
  for (const std::string& target :
       {std::string(), std::string("passwd"), std::string("cron.d\\"), std::string("/etc/x"), std::string("{APP}")})
    EXPECT_FALSE(Allowed(TNetUpdate(nullptr).ConvertPrefix(target))) << target;
  EXPECT_TRUE(Allowed(zv_sysinfo::ProgramFolder() + "sub/"));
}

// A program placed in the home folder, or in ~/bin, does not make the whole home its own; its own folder stays
// its own. The configuration folder, below a hidden one or not, holds settings: no place of the update.
TEST(WebUpdateChecks, AFolderThatHoldsTheHomeIsNoPlaceOfTheUpdate) {
  const std::string prefix = InstallationPrefix();
  ASSERT_NE(prefix, ExcludeTrailingPathDelimiter(zv_sysinfo::ProgramFolder())) << "the tests run from a bin folder";
  TTempDir dir;
  const std::string config = dir.Path() + ".config/Zelvora";
  TEnvGuard home("HOME", prefix.c_str());
  TEnvGuard own("ZELVORA_CONFIG_HOME", config.c_str());
  EXPECT_FALSE(Allowed(prefix + "/model.inp"));
  EXPECT_FALSE(Allowed(prefix + "/Documents/"));
  EXPECT_TRUE(Allowed(zv_sysinfo::ProgramFolder() + "zelvora-upd"));
  EXPECT_FALSE(Allowed(config + "/x.txt"));
  EXPECT_FALSE(Allowed(dir.Path() + ".config/autostart/"));
}

// The user's own temporary folder is TMPDIR when it is the user's alone, else a private folder of the user's,
// never the whole of a folder that others write to (/tmp). An update writes to none of them, only to a
// private folder of its own, which {TMP} names.
TEST(WebUpdateChecks, OnlyTheUpdatesOwnTemporaryFolderIsAPlaceOfTheUpdate) {
  // A folder everyone may write to, as /tmp is, outside every other place of the update.
  std::unique_ptr<TTempDir> sharedDir;
  {
    TEnvGuard inTmp("TMPDIR", "/tmp");
    sharedDir = std::make_unique<TTempDir>(TTempDir::rEveryone);
  }
  const TTempDir& shared = *sharedDir;
  TTempDir own;
  const std::string uid = std::to_string(::getuid());
  struct Case {
    const char* What;
    const char* TmpDir;   // nullptr: unset
    std::string Own;      // the user's own temporary folder then
    std::string Outside;  // a folder of the shared temporary folder
  } cases[] = {
      {"TMPDIR unset", nullptr, "/tmp/zelvora-" + uid + "/", "/tmp/zvtest-other/x"},
      {"TMPDIR shared", shared.Path().c_str(), shared.Path() + "zelvora-" + uid + "/", shared.Path() + "other/x"},
      {"TMPDIR the user's", own.Path().c_str(), own.Path(), "/tmp/zvtest-other/x"},
  };
  TEnvGuard runtime("XDG_RUNTIME_DIR", nullptr);
  for (const Case& c : cases) {
    TEnvGuard tmp("TMPDIR", c.TmpDir);
    EXPECT_EQ(UserTempFolder(), c.Own) << c.What;
    EXPECT_TRUE(DirectoryExists(c.Own)) << c.What;
    EXPECT_FALSE(Allowed(c.Own + "sub/file")) << c.What;
    EXPECT_FALSE(Allowed(c.Outside)) << c.What;
    EXPECT_TRUE(Allowed(UpdatePrivateFolder() + "sub/file")) << c.What;
    EXPECT_EQ(TNetUpdate(nullptr).ConvertPrefix("{TMP}\\sub"),
              ExcludeTrailingPathDelimiter(UpdatePrivateFolder()) + "\\sub")
        << c.What;
    EXPECT_EQ(ExpandUpdaterTarget("{TMP}"), UpdatePrivateFolder()) << c.What;
  }
}

TEST(WebUpdateChecks, ProgressTexts) {
  const struct {
    long long Received, Total;
    uint64_t ElapsedMs;
    const char* Text;
  } cases[] = {
      {0, 0, 0, "Received 0 bytes"},
      {100, 1000, 0, "Received 100 of 1000 bytes"},
      {5000, 0, 1000, "Received 5000 bytes, 5000 bytes a second"},
      {1000, 1000, 500, "Received 1000 of 1000 bytes, 2000 bytes a second"},
      {150000, 300000, 1000, "Received 150000 of 300000 bytes, 150000 bytes a second, about 1 second to go"},
      {1000, 120000, 1000, "Received 1000 of 120000 bytes, 1000 bytes a second, about 119 seconds to go"},
      {1000, 121000, 1000, "Received 1000 of 121000 bytes, 1000 bytes a second, about 2 minutes to go"},
      {2048, 10000000, 1000, "Received 2048 of 10000000 bytes, 2048 bytes a second, about 81 minutes to go"},
      {2048, 100000000, 1000, "Received 2048 of 100000000 bytes, 2048 bytes a second, about 14 hours to go"},
      // A mirror just above the least rate with a gigabyte to send.
      {4096, 1000000000, 2000, "Received 4096 of 1000000000 bytes, 2048 bytes a second, about 6 days to go"},
  };
  for (const auto& c : cases) EXPECT_EQ(TransferProgressText(c.Received, c.Total, c.ElapsedMs), c.Text) << c.Text;
  // With the time the transfer is given, so that it stays in view while the transfer goes on.
  EXPECT_EQ(TransferProgressText(16400, 200000, 4138, 255313),
            "Received 16400 of 200000 bytes, 3963 bytes a second, about 47 seconds to go, 256 seconds allowed in all");
  EXPECT_EQ(TransferProgressText(0, 200000, 0, 255313), "Received 0 of 200000 bytes, 256 seconds allowed in all");
}

// A transfer of a known size is given its bytes at the whole-transfer rate, and a rate window for its start,
// whatever the least rate of each window: a mirror that keeps just above the least rate ends long before its
// bytes at that rate would come (256 MiB at 1 KiB a second: 73 hours). The status says how long it is given.
TEST(WebUpdateChecks, TheWholeTimeOfATransferIsBoundedByItsSize) {
  TTransferLimits l;
  l.RateWindowMs = 60000;
  const uint64_t bytes256MiB = 256ull << 20;
  for (const int minRate : {1024, 1, 0}) {
    l.MinRate = minRate;  // the least rate does not change the bound
    EXPECT_EQ(TransferTimeBoundMs(0, l), 0u);
    EXPECT_EQ(TransferTimeBoundMs(-1, l), 0u);
    EXPECT_EQ(TransferTimeBoundMs(16384, l), 61000u);
    EXPECT_EQ(TransferTimeBoundMs(256ll << 20, l), bytes256MiB / 16384 * 1000 + 60000u);  // 4 hours 34 minutes
    EXPECT_LT(TransferTimeBoundMs(256ll << 20, l), 5u * 3600000u);
  }
  l.WholeRate = 0;  // no whole-transfer rate, no bound
  EXPECT_EQ(TransferTimeBoundMs(1024, l), 0u);
  const struct {
    uint64_t BoundMs;
    const char* Span;
  } spans[] = {
      {16444000u, "275 minutes"},         // 256 MiB over the whole transfer and a minute: not "5 hours"
      {262204000u, "73 hours"},           // not "4 days"
      {61000u, "61 seconds"},             // a kilobyte and the minute of the start
      {400u, "1 second"},                 // never "0 seconds"
      {5400000u, "90 minutes"},           // not "2 hours"
      {30u * 86400000u + 1u, "31 days"},  // rounded up
  };
  for (const auto& c : spans)
    EXPECT_EQ(
        TransferBoundText("http://m/z.bin", 1000, c.BoundMs, 16384),
        std::string(c.Span) + " for the 1000 bytes of http://m/z.bin, at 16384 bytes a second over the whole transfer");
}

// The digest the build's list of installed files gives: the standard's vectors, a message that ends where the
// padding needs a block of its own, and the same bytes fed in pieces that cross the blocks.
TEST(WebUpdateChecks, Sha256OfTheStandardsVectors) {
  const struct {
    std::string Bytes;
    const char* Digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha256Hex(c.Bytes), c.Digest) << c.Bytes.size();
    TSha256 pieces;
    for (size_t at = 0; at < c.Bytes.size(); at += 7)
      pieces.Add(c.Bytes.data() + at, std::min<size_t>(7, c.Bytes.size() - at));
    EXPECT_EQ(pieces.HexDigest(), c.Digest) << c.Bytes.size();
  }
}

TEST(WebUpdateChecks, Base64OfLogins) {
  struct Case {
    const char* Text;
    const char* Encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"user:pass", "dXNlcjpwYXNz"},
               {":secret", "OnNlY3JldA=="}};
  for (const Case& c : cases) EXPECT_EQ(EncodeBase64(c.Text), c.Encoded) << c.Text;
}

TEST(WebUpdateChecks, ForceFolderPathMakesParentsWhereTheUpdateMayWrite) {
  TTempDir dir, outside;
  const TUpdatePlaces places(dir.Path(), {});
  EXPECT_TRUE(ForceFolderPath("", places));
  EXPECT_TRUE(ForceFolderPath(dir.Path() + "a\\b\\c\\", places));
  EXPECT_TRUE(DirectoryExists(dir.Path() + "a/b/c"));
  dir.Write("file", "x");
  EXPECT_FALSE(ForceFolderPath(dir.Path() + "file/sub", places));
  EXPECT_FALSE(ForceFolderPath(outside.Path() + "x\\y", places));
  EXPECT_FALSE(DirectoryExists(outside.Path() + "x"));
  EXPECT_FALSE(ForceFolderPath(dir.Path() + "a\\.hidden\\", places));
  EXPECT_FALSE(DirectoryExists(dir.Path() + "a/.hidden"));
}

// The four comparisons of FileNeedsUpdate under both kinds of version check.
TEST(WebUpdateChecks, FileNeedsUpdate) {
  TTempDir dir;
  const std::string program = dir.Write("prog.exe", wutest::PeWithVersion(1, 7, 3, 0));
  const std::string plain = dir.Write("plain.dat", "12345");
  const std::string missing = dir.File("missing.dat");
  struct Case {
    const char* What;
    std::string NewVersion, Local;
    int32_t NewSize, NewCheckSum;
    bool UpdateOnly, Always;
  } cases[] = {
      {"nothing to compare", "", plain, 0, -1, true, true},
      {"no local file named", "2.0.0.0", "", 0, -1, true, true},
      {"same checksum", "", plain, 0, ByteSumChecksum(plain), false, false},
      {"other checksum", "", plain, 0, 12, true, true},
      {"checksum of a missing file", "", missing, 0, 12, true, true},
      {"older version", "1.7.4.0", program, 0, -1, true, true},
      {"same version", "1.7.3.0", program, 0, -1, false, false},
      {"newer local version", "1.6.0.0", program, 0, -1, false, false},
      {"version of a file without one", "1.0.0.0", plain, 0, -1, false, true},
      {"version of a missing file", "1.0.0.0", missing, 0, -1, false, true},
      {"unconvertible new version", "1.x.0.0", program, 0, -1, false, false},
      {"same size", "", plain, 5, -1, false, false},
      {"other size", "", plain, 6, -1, true, true},
      {"size of a missing file", "", missing, 5, -1, false, true},
  };
  for (const Case& c : cases) {
    for (bool always : {false, true}) {
      TNetUpdate nu(nullptr);
      nu.VersionCheck = always ? vcAlways : vcUpdateOnly;
      std::string newVersion = c.NewVersion, local = c.Local;
      EXPECT_EQ(nu.FileNeedsUpdate(newVersion, local, c.NewSize, c.NewCheckSum), always ? c.Always : c.UpdateOnly)
          << c.What << (always ? " (always)" : " (update only)");
    }
  }
  // A version comparison gives back the normalised texts and reports them.
  TNetUpdate nu(nullptr);
  std::vector<std::string> reports;
  nu.OnStatus = [&](TObject*, const std::string& s, TUpdateStatus, int) { reports.push_back(s); };
  std::string newVersion = "1,8", local = program;
  EXPECT_TRUE(nu.FileNeedsUpdate(newVersion, local, 0, -1));
  EXPECT_EQ(newVersion, "1.8.0.0");
  EXPECT_EQ(local, "1.7.3.0");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Version check : Version compare of " + program + ":1.7.3.0 with 1,8:1.8.0.0");
  nu.UseCRC32 = true;
  std::string none, file = plain;
  reports.clear();
  EXPECT_FALSE(nu.FileNeedsUpdate(none, file, 0, FileCRC32(plain)));
  EXPECT_EQ(reports.at(0), "Version check : Checksum compare of " + plain + ":" + std::to_string(FileCRC32(plain)) +
                               ":" + std::to_string(FileCRC32(plain)));
}

}  // namespace
