// Where an update may write, judged by what a target is: every kind of
// target in every kind of folder, under every spelling (separators, "." and
// "..", relative names, links at each level, dangling links, case), refused
// or written as the rule says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/installedfiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysinfo.h"
#include "support/tempdir.h"
#include "webupdate/update_places.h"
#include "webupdate/update_writes.h"
#include "webupdate_test.h"

namespace {

// Sets an environment variable for one scope.
class TEnvSet {
public:
  TEnvSet(const char* name, const std::string& value) : FName(name) {
    const char* old = std::getenv(name);
    FHad = old != nullptr;
    if (FHad) FOld = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~TEnvSet() {
    if (FHad) ::setenv(FName.c_str(), FOld.c_str(), 1);
    else ::unsetenv(FName.c_str());
  }

private:
  std::string FName, FOld;
  bool FHad = false;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The file name of a relative name, upper-cased: the case spelling.
std::string UpperName(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? Upper(name) : name.substr(0, slash + 1) + Upper(name.substr(slash + 1));
}

// A library's name, also in its "_new" form.
bool LooksLikeLibrary(const std::string& name) {
  static const std::regex library(R"(.*\.(so(\.[0-9]+)*|dll)(_new)?$)", std::regex::icase);
  return std::regex_match(name, library);
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

TEST(UpdatePlaces, EveryTargetIsJudgedByWhatItIsUnderEverySpelling) {
  TTempDir dir;
  std::string real, why;
  ASSERT_TRUE(ResolveTarget(dir.Path(), true, real, why)) << why;
  const std::string top = real + "/";
  // A program installed in prefix/bin, the build's files beside it; a home
  // with its configuration folder; a folder of the user's elsewhere; the
  // update's private folder.
  const std::string program = top + "prefix/bin", home = top + "home", elsewhere = top + "elsewhere",
                    config = home + "/.config/Zelvora", links = top + "links";
  for (const std::string& f :
       {program + "/examples", top + "prefix/lib/python3.11/site-packages", config, elsewhere, links})
    ASSERT_TRUE(ForceDirectories(f)) << f;
  for (const std::string& file : InstalledProgramFiles()) dir.Write("prefix/bin/" + file, "installed\n");
  const std::string own = MakeOwnFolder(top, "private-");
  ASSERT_FALSE(own.empty());
  const std::string priv = ExcludeTrailingPathDelimiter(own);
  TEnvSet homeSet("HOME", home), configSet("ZELVORA_CONFIG_HOME", config);
  wutest::TNamedMacros named;
  // The start-up script is named by its full name, the macro library by a
  // relative one (found from whatever folder the program starts in).
  named.Name(program + "/start.txt", "mylib.bas");
  const TUpdatePlaces places(program + "/", wutest::ListInstalled(program, InstalledProgramFiles()));
  ASSERT_EQ(places.ProgramFolder(), program);

  // The folders, and where each kind of file may go: the program's folder
  // itself, a folder below it, the update's private folder; nowhere else.
  enum TRoot { rProgram, rBelowProgram, rPrivate, rOther };
  struct TFolder {
    const char* What;
    std::string Path;
    TRoot Root;
  };
  const TFolder folders[] = {
      {"the program's folder", program, rProgram},
      {"a folder below the program's", program + "/examples", rBelowProgram},
      {"the update's private folder", priv, rPrivate},
      {"the installation prefix", top + "prefix", rOther},
      {"a folder below the prefix", top + "prefix/lib/python3.11/site-packages", rOther},
      {"the home folder", home, rOther},
      {"the configuration folder", config, rOther},
      {"a folder of the user's", elsewhere, rOther},
      {"the user's temporary folder at large", ExcludeTrailingPathDelimiter(UserTempFolder()), rOther},
  };
  // The kinds of file, and where they may be written.
  struct TKind {
    std::string Name;  // relative to the folder
    bool Program, Below, Private;
  };
  std::vector<TKind> kinds = {
      {"data.bin", true, true, true},
      {"README", true, true, true},
      {"libUXTHEME.so", false, false, true},
      {"libEGL.so.1", false, false, true},
      {"platforms/libqxcb.so", false, false, true},
      {"qt.conf", false, false, true},
      {"evil.pth", false, false, true},
      {"zelvora.desktop", false, false, true},
      {"boot.rib", false, false, false},
      {"TOOLS.MAC", false, false, false},
      {"zelvora.ini", false, false, false},
      {"HKEY_CURRENT_USER.reg", false, false, false},
      {".bashrc", false, false, false},
      {".config/autostart/x.desktop", false, false, false},
      {"start.txt", false, true, true},
      {"mylib.bas", false, false, false},
      {"data.bin_new", true, true, true},
      {"boot.rib_new", false, false, false},
      {"libUXTHEME.so_new", false, false, true},
  };
  // What the build installs, found from its own list: replaced in the
  // program's folder (also in the "_new" form), elsewhere as any file.
  for (const std::string& file : InstalledProgramFiles())
    for (const std::string& name : {file, file + "_new"}) kinds.push_back({name, true, !LooksLikeLibrary(file), true});

  // The spellings of one target: each a path and the folder it is read from.
  struct TSpelling {
    std::string What, Path, From;
  };
  int linkCount = 0;
  const auto spellings = [&](const std::string& folder, const std::string& name) {
    const std::string plain = folder + "/" + name;
    const std::string parent = ExtractFileDir(folder), base = ExtractFileName(folder);
    const std::string toFolder = links + "/folder" + std::to_string(++linkCount);
    const std::string toParent = links + "/parent" + std::to_string(linkCount);
    EXPECT_EQ(::symlink(folder.c_str(), toFolder.c_str()), 0);
    EXPECT_EQ(::symlink(parent.c_str(), toParent.c_str()), 0);
    // From the user's folder up to the root, then down again.
    std::string up;
    for (size_t at = elsewhere.find('/'); at != std::string::npos; at = elsewhere.find('/', at + 1)) up += "../";
    return std::vector<TSpelling>{
        {"as it is", plain, elsewhere},
        {"with backslashes", Replaced(plain, "/", "\\"), elsewhere},
        {"with doubled separators", Replaced(plain, "/", "//"), elsewhere},
        {"with ./", folder + "/./" + name, elsewhere},
        {"through a folder still to be made and ..", folder + "/nosuch/../" + name, elsewhere},
        {"up and down again", folder + "/../" + base + "/" + name, elsewhere},
        {"relative to its parent", base + "/" + name, parent},
        {"relative to the folder", "./" + name, folder},
        {"relative from the user's folder", up + plain.substr(1), elsewhere},
        {"through a link to the folder", toFolder + "/" + name, elsewhere},
        {"through a link to its parent", toParent + "/" + base + "/" + name, elsewhere},
        {"through a link to the folder, relative", "folder" + std::to_string(linkCount) + "/" + name, links},
    };
  };

  for (const TFolder& folder : folders) {
    for (const TKind& kind : kinds) {
      const bool allowed = folder.Root == rProgram        ? kind.Program
                           : folder.Root == rBelowProgram ? kind.Below
                           : folder.Root == rPrivate      ? kind.Private
                                                          : false;
      const std::string where = folder.Path + "/" + kind.Name;
      for (const TSpelling& s : spellings(folder.Path, kind.Name)) {
        SCOPED_TRACE(kind.Name + " in " + folder.What + ", " + s.What + ": " + s.Path);
        TTargetJudgement judged;
        {
          wutest::TInFolder in(s.From);
          judged = places.Judge(s.Path);
        }
        ASSERT_EQ(bool(judged), allowed) << judged.Refusal;
        if (!judged) {
          EXPECT_TRUE(judged.Refusal.find(" lies outside the folders an update may write to") != std::string::npos ||
                      judged.Refusal.find(", which an update never writes") != std::string::npos)
              << judged.Refusal;
          continue;
        }
        EXPECT_EQ(judged.Target->Path(), where);
        // Written where it is, and nowhere on the way.
        ASSERT_TRUE(ForceDirectories(ExtractFileDir(where)));
        ASSERT_TRUE(FillAndPut(*judged.Target, [](const TReachedName& scratch) {
          WriteFileAtomic(scratch.Folder.Through(scratch.Name), "new");
          return true;
        }));
        EXPECT_EQ(TTempDir::Read(where), "new");
        EXPECT_FALSE(DirectoryExists(folder.Path + "/nosuch"));
        EXPECT_TRUE(RemoveFile(*judged.Target));
        // Restore what the build installed.
        if (IsInstalledProgramFile(kind.Name) && folder.Root == rProgram) WriteFileAtomic(where, "installed\n");
      }
      // A name's case makes no file the build installs, nor unmakes a kind.
      const std::string upper = UpperName(kind.Name);
      const bool delivered = kind.Name.size() > 4 && kind.Name.compare(kind.Name.size() - 4, 4, "_new") == 0;
      const bool installedName =
          IsInstalledProgramFile(delivered ? kind.Name.substr(0, kind.Name.size() - 4) : kind.Name);
      const bool upperAllowed = installedName && folder.Root == rProgram ? !LooksLikeLibrary(upper) : allowed;
      if (upper != kind.Name) {
        SCOPED_TRACE(upper + " in " + folder.What);
        EXPECT_EQ(bool(places.Judge(folder.Path + "/" + upper)), upperAllowed);
      }
    }
  }
  for (const std::string& file : InstalledProgramFiles())
    EXPECT_EQ(TTempDir::Read(program + "/" + file), "installed\n");
}

// The build's list beside the program names every file the build installs there, as it is now, with a mode
// that runs it.
TEST(UpdatePlaces, TheBuildsListNamesWhatItInstalledAsItIs) {
  const std::string folder = zv_sysinfo::ProgramFolder();
  std::vector<std::string> listed;
  for (const TInstalledFile& f : ReadInstalledList(folder)) {
    listed.push_back(f.Name);
    EXPECT_TRUE(IsStillInstalled(folder + f.Name, f)) << f.Name;
    EXPECT_EQ(f.Mode, 0755u) << f.Name;
  }
  std::vector<std::string> installed = InstalledProgramFiles();
  std::sort(listed.begin(), listed.end());
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(listed, installed);
}

// A line of the list that does not read names nothing: a file is installed only as a line of the build's form
// says, never by a name that leads elsewhere or is hidden.
TEST(UpdatePlaces, ALineOfTheListThatDoesNotReadNamesNothing) {
  TTempDir dir;
  const std::string digest(64, 'a');
  WriteFileAtomic(dir.File(InstalledListName),
                  "# a comment\n" + digest + " 12 0755 good\n" + digest + " 12 0644 two words\n" +
                      std::string(63, 'a') + " 1 0755 short\n" + std::string(64, 'A') + " 1 0755 upper\n" + digest +
                      " x 0755 size\n" + digest + " 1 0855 mode\n" + digest + " 1 0755 sub/x\n" + digest +
                      " 1 0755 .bashrc\n" + digest + " 1 0755\n" + digest + "  1 0755 gap\n");
  const std::vector<TInstalledFile> files = ReadInstalledList(dir.Path());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Name, "good");
  EXPECT_EQ(files[0].Size, 12);
  EXPECT_EQ(files[0].Mode, 0755u);
  EXPECT_EQ(files[1].Name, "two words");
  EXPECT_EQ(files[1].Mode, 0644u);
  EXPECT_TRUE(ReadInstalledList(dir.File("missing")).empty());
}

// Everything under a folder: name -> mode, size, time and bytes; links by
// where they lead. Two equal pictures: nothing was touched.
std::map<std::string, std::string> Picture(const std::string& folder) {
  std::map<std::string, std::string> seen;
  std::function<void(const std::string&)> walk = [&](const std::string& rel) {
    struct stat st;
    if (::lstat((folder + rel).c_str(), &st) != 0) return;
    std::string what =
        std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) what += " " + TTempDir::Read(folder + rel);
    seen[rel.empty() ? "." : rel] = what;
    if (!S_ISDIR(st.st_mode)) return;
    std::vector<std::string> names;
    if (DIR* d = ::opendir((folder + rel).c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      ::closedir(d);
    }
    for (const std::string& n : names) walk(rel + "/" + n);
  };
  walk("");
  return seen;
}

// A target is written where it was judged or not at all: every writer that
// takes a judged target, after the target's folder was swapped for a link
// to a folder of the user's elsewhere, or a link was put at its name. The
// folder elsewhere is never touched, and a file received into the folder
// before the swap is named in the folder it was received in.
TEST(UpdatePlaces, AJudgedTargetIsWrittenWhereItWasJudgedOrNotAtAll) {
  TTempDir dir;
  std::string real, why;
  ASSERT_TRUE(ResolveTarget(dir.Path(), true, real, why)) << why;
  // In the update's private folder, where a file may be replaced: the
  // program's folder adds the build's list, tried by the table of kinds.
  const std::string program = ExcludeTrailingPathDelimiter(MakeOwnFolder(real, "private-")), data = program + "/data",
                    elsewhere = real + "/elsewhere";
  ASSERT_NE(program, "");
  const TUpdatePlaces places(real + "/bin", {});
  const std::string source = dir.Write("source.bin", "copied");
  struct TJudged {
    std::optional<TUpdateTarget> Data, Sub, Empty, File, New, Copy;
  };
  // Each writer on the targets judged; true when it says it wrote.
  const struct {
    const char* What;
    std::function<bool(const TJudged&)> Act;
  } writers[] = {
      {"MakeFolders", [](const TJudged& j) { return MakeFolders(*j.Sub); }},
      {"FillAndPut",
       [](const TJudged& j) {
         return FillAndPut(*j.File, [](const TReachedName& scratch) {
           WriteFileAtomic(scratch.Folder.Through(scratch.Name), "filled");
           return true;
         });
       }},
      {"TIncomingFile and PutInPlace",
       [](const TJudged& j) {
         TIncomingFile in(*j.Data);
         if (!in.F) return false;
         std::fputs("received", in.F);
         return PutInPlace(in.Keep(), *j.File);
       }},
      {"MoveInPlace", [](const TJudged& j) { return MoveInPlace(*j.New, *j.File); }},
      {"CopyInto", [&](const TJudged& j) { return CopyInto(source, *j.Copy, 0700); }},
      {"RemoveFile", [](const TJudged& j) { return RemoveFile(*j.File); }},
      {"RemoveFolder", [](const TJudged& j) { return RemoveFolder(*j.Empty); }},
      {"SetFileDate", [](const TJudged& j) { return SetFileDate(*j.File, 36526.5); }},
  };
  // How the path changed after the judge looked: name -> what it now is.
  const struct {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Links;  // at (in program), to
  } arrangements[] = {
      {"the folder swapped for a link", {{"data", elsewhere}}},
      {"links put at the names",
       {{"data/x.bin", elsewhere + "/x.bin"},
        {"data/x.bin_new", elsewhere + "/x.bin_new"},
        {"data/empty", elsewhere + "/empty"},
        {"data/copy.bin", elsewhere + "/copy.bin"}}},
  };
  for (const auto& a : arrangements) {
    for (const auto& w : writers) {
      SCOPED_TRACE(std::string(a.What) + ", " + w.What);
      ASSERT_TRUE(RemoveFolderTree(program) || !DirectoryExists(program));
      ASSERT_TRUE(RemoveFolderTree(elsewhere) || !DirectoryExists(elsewhere));
      for (const std::string& folder : {data + "/empty", elsewhere + "/empty"}) ASSERT_TRUE(ForceDirectories(folder));
      for (const std::string& folder : {data, elsewhere}) {
        WriteFileAtomic(folder + "/x.bin", "old");
        WriteFileAtomic(folder + "/x.bin_new", "new");
      }
      TJudged j;
      const auto judge = [&](const std::string& path, TTargetKind kind = TTargetKind::File) {
        TTargetJudgement judged = places.Judge(path, kind);
        EXPECT_TRUE(judged) << judged.Refusal;
        return judged.Target;
      };
      j.Data = judge(data, TTargetKind::Folder);
      j.Sub = judge(data + "/sub", TTargetKind::Folder);
      j.Empty = judge(data + "/empty", TTargetKind::Folder);
      j.File = judge(data + "/x.bin");
      j.New = judge(data + "/x.bin_new");
      j.Copy = judge(data + "/copy.bin");
      ASSERT_TRUE(j.Data && j.Sub && j.Empty && j.File && j.New && j.Copy);
      for (const auto& [at, to] : a.Links) {
        ASSERT_TRUE(RenameFile(program + "/" + at, program + "/" + at + ".was") || !FileExists(program + "/" + at));
        ASSERT_EQ(::symlink(to.c_str(), (program + "/" + at).c_str()), 0) << at;
      }
      const auto before = Picture(elsewhere);
      const bool wrote = w.Act(j);
      EXPECT_EQ(Picture(elsewhere), before) << (wrote ? "written" : "refused");
      if (a.Links.size() == 1) {
        EXPECT_FALSE(wrote);
      }
    }
  }
  RemoveFolderTree(program);
}

// A file received into a judged folder is named in the folder it was
// received in, though that folder was swapped for a link before it was
// whole: nothing of it reaches the folder the link leads to.
TEST(UpdatePlaces, AFileReceivedIsNamedInTheFolderItWasReceivedIn) {
  TTempDir dir;
  std::string real, why;
  ASSERT_TRUE(ResolveTarget(dir.Path(), true, real, why)) << why;
  const std::string program = real + "/bin", elsewhere = real + "/elsewhere";
  ASSERT_TRUE(ForceDirectories(program + "/data"));
  ASSERT_TRUE(ForceDirectories(elsewhere));
  const TTargetJudgement folder = TUpdatePlaces(program, {}).Judge(program + "/data", TTargetKind::Folder);
  ASSERT_TRUE(folder) << folder.Refusal;
  TIncomingFile in(*folder.Target);
  ASSERT_NE(in.F, nullptr);
  std::fputs("received", in.F);
  ASSERT_TRUE(RenameFile(program + "/data", program + "/was"));
  ASSERT_EQ(::symlink(elsewhere.c_str(), (program + "/data").c_str()), 0);
  TScratchFile kept = in.Keep();
  ASSERT_FALSE(kept.Empty());
  EXPECT_EQ(Picture(elsewhere).size(), 1u);
  const std::string name = ExtractFileName(kept.Name());
  EXPECT_EQ(TTempDir::Read(program + "/was/" + name), "received");
  // The scratch file is not reached through the link either when it goes.
  kept = TScratchFile();
  EXPECT_EQ(TTempDir::Read(program + "/was/" + name), "received");
  EXPECT_EQ(Picture(elsewhere).size(), 1u);
}

// A link that leads nowhere, or round in a circle, and a file where a folder
// should be, make no target wherever they are; a link that leads out of the
// program's folder counts where it leads.
TEST(UpdatePlaces, LinksCountWhereTheyLeadAndNowhereIsRefused) {
  TTempDir dir;
  std::string real, why;
  ASSERT_TRUE(ResolveTarget(dir.Path(), true, real, why)) << why;
  const std::string program = real + "/bin", elsewhere = real + "/elsewhere";
  ASSERT_TRUE(ForceDirectories(program));
  ASSERT_TRUE(ForceDirectories(elsewhere));
  dir.Write("bin/plain.txt", "a file");
  dir.Write("elsewhere/victim.txt", "the user's");
  const TUpdatePlaces places(program, wutest::ListInstalled(program, {"plain.txt"}));
  ASSERT_EQ(::symlink((real + "/nowhere/missing").c_str(), (program + "/dangling").c_str()), 0);
  ASSERT_EQ(::symlink((program + "/loop2").c_str(), (program + "/loop1").c_str()), 0);
  ASSERT_EQ(::symlink((program + "/loop1").c_str(), (program + "/loop2").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (program + "/out").c_str()), 0);
  ASSERT_EQ(::symlink((elsewhere + "/victim.txt").c_str(), (program + "/alias.txt").c_str()), 0);
  ASSERT_EQ(::symlink("plain.txt", (program + "/inside.txt").c_str()), 0);
  struct TCase {
    std::string Path;
    TTargetKind Kind;
    std::string Refusal;  // empty: allowed
  } cases[] = {
      {program + "/dangling", TTargetKind::File,
       " leads through the link " + program + "/dangling, which leads nowhere"},
      {program + "/dangling/x.bin", TTargetKind::File, ", which leads nowhere"},
      {program + "/dangling", TTargetKind::Folder, ", which leads nowhere"},
      {program + "/loop1/x.bin", TTargetKind::File, " go round in a circle"},
      {program + "/out/victim.txt", TTargetKind::File, " lies outside the folders an update may write to"},
      {program + "/out", TTargetKind::Folder, " lies outside the folders an update may write to"},
      {program + "/alias.txt", TTargetKind::File, " lies outside the folders an update may write to"},
      {program + "/plain.txt/x.bin", TTargetKind::File, " where a folder should be"},
      {program + "/inside.txt", TTargetKind::File, ""},
      {program + "/new/deeper", TTargetKind::Folder, ""},
      {"C:\\Windows\\x.bin", TTargetKind::File, " lies outside the folders an update may write to"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    const TTargetJudgement judged = places.Judge(c.Path, c.Kind);
    EXPECT_EQ(bool(judged), c.Refusal.empty()) << judged.Refusal;
    if (!c.Refusal.empty()) {
      EXPECT_NE(judged.Refusal.find(c.Refusal), std::string::npos) << judged.Refusal;
    }
  }
  EXPECT_EQ(places.Judge(program + "/inside.txt").Target->Path(), program + "/plain.txt");
  EXPECT_EQ(TTempDir::Read(elsewhere + "/victim.txt"), "the user's");
}

// A program placed in the home folder, or above it, does not make the home
// its own: there the update has no folder.
TEST(UpdatePlaces, AProgramFolderThatHoldsTheHomeIsNoPlace) {
  TTempDir dir;
  std::string real, why;
  ASSERT_TRUE(ResolveTarget(dir.Path(), true, real, why)) << why;
  TEnvSet homeSet("HOME", real + "/home/user");
  ASSERT_TRUE(ForceDirectories(real + "/home/user/bin"));
  for (const std::string& folder : {real + "/home/user", real + "/home", std::string("/")}) {
    const TUpdatePlaces places(folder, {});
    EXPECT_EQ(places.ProgramFolder(), "") << folder;
    EXPECT_FALSE(places.Judge(real + "/home/user/bin/ls")) << folder;
  }
  EXPECT_TRUE(TUpdatePlaces(real + "/home/user/bin", {}).Judge(real + "/home/user/bin/x.txt"));
}

// The start-up script and the macro library are refused wherever the
// settings put them, however they spell it: with "..", through a link to a
// folder not made yet, or relatively (found from whatever folder the program
// starts in, so its name counts everywhere).
TEST(UpdatePlaces, TheMacrosTheSettingsNameAreRefusedHoweverTheSettingSpellsThem) {
  TTempDir dir;
  std::string real, why;
  ASSERT_TRUE(ResolveTarget(dir.Path(), true, real, why)) << why;
  const std::string program = real + "/bin", elsewhere = real + "/elsewhere";
  ASSERT_TRUE(ForceDirectories(program));
  ASSERT_TRUE(ForceDirectories(elsewhere));
  ASSERT_EQ(::symlink((program + "/later").c_str(), (elsewhere + "/soon").c_str()), 0);
  const TUpdatePlaces places(program, {});
  wutest::TNamedMacros named;
  const struct {
    const char* What;
    std::string Setting, Target;
  } cases[] = {
      {"by its name", program + "/start.txt", program + "/start.txt"},
      {"with ..", program + "/sub/../start.txt", program + "/start.txt"},
      {"with backslashes and ..", Replaced(program, "/", "\\") + "\\.\\sub\\..\\start.txt", program + "/start.txt"},
      {"through a link to a folder not made yet", elsewhere + "/soon/start.txt", program + "/later/start.txt"},
      {"relatively", "start.txt", program + "/deep/start.txt"},
      {"relatively, with ..", "../scripts/start.txt", program + "/start.txt"},
      {"delivered as _new", program + "/start.txt", program + "/start.txt_new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    for (const bool library : {false, true}) {
      named.Name(library ? "" : c.Setting, library ? c.Setting : "");
      const TTargetJudgement judged = places.Judge(c.Target);
      EXPECT_FALSE(judged);
      EXPECT_NE(judged.Refusal.find(library ? " is the macro library, which an update never writes"
                                            : " is the start-up script, which an update never writes"),
                std::string::npos)
          << judged.Refusal;
      EXPECT_TRUE(places.Judge(program + "/other.txt"));
    }
  }
}

// {PF} names the prefix around the program's folder, where an update never writes: the folder above a bin
// folder, and the prefix an install put the program's folder under (lib/zelvora), never that folder itself.
TEST(UpdatePlaces, ThePrefixIsAroundTheProgramsFolder) {
  const struct {
    const char* Folder;
    const char* Prefix;
  } cases[] = {
      {"/usr/local/lib/zelvora/", "/usr/local"},
      {"/opt/x y/lib/zelvora", "/opt/x y"},
      {"/lib/zelvora/", "/"},
      {"/work/build/bin/", "/work/build"},
      {"/usr/bin", "/usr"},
      {"/bin/", "/"},
      {"/opt/zelvora/", "/opt/zelvora"},
      {"/usr/lib/", "/usr/lib"},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(InstallationPrefixOf(c.Folder), c.Prefix) << c.Folder;
}

// What the program's folder takes only from the build: by the name's ending,
// in any case, "<name>_new" as the name it takes.
TEST(UpdatePlaces, KindsTheProgramFolderTakesOnlyFromTheBuild) {
  const struct {
    const char* Name;
    bool Below;
    const char* Kind;
  } cases[] = {
      {"libUXTHEME.so", false, "a library"},
      {"libEGL.so.1", false, "a library"},
      {"libx.so.1.2.3", false, "a library"},
      {"LIBGL.SO.1_NEW", false, "a library"},
      {"opengl32.dll", false, "a library"},
      {"libqxcb.so", true, "a plugin"},
      {"qt.conf", false, "a settings file"},
      {"Qt.Conf", false, "a settings file"},
      {"fonts.cfg", false, "a settings file"},
      {"evil.pth", false, "a Python path file"},
      {"x.desktop", false, "a desktop entry"},
      {"data.bin", false, ""},
      {"song.so.txt", false, ""},
      {"libx.so.beta", false, ""},
      {"so", false, ""},
      {"README", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFolderKind(c.Name, c.Below), c.Kind) << c.Name;
}

}  // namespace
