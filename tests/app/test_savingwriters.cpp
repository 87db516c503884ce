// Every writer of the program saves through the one atomic save, and so
// keeps its rules: a symbolic link is followed only where the kernel's
// protected-links rule would follow it, wherever on the way the link lies;
// and any name the file system takes can be saved.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/components/filecopier.h"
#include "app/state/programstate.h"
#include "app/text/macrofunctions.h"
#include "basic/host_interface.h"
#include "chart/core/chart.h"
#include "chart/editor/common/chart_file.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_files.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/exchange/workbook.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// One way the program writes a file for the user: "" when it saved the
// file, else why not (the message the user is shown, or "refused" when the
// writer gives only a code).
struct TWriter {
  const char* What;
  bool Macro;  // a macro names the file: in plain ASCII, of 255 bytes at most
  std::function<std::string(const std::string& fileName)> Save;
};

class WritersTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    // "Overwrite ?" of the copier is answered Yes; messages are recorded.
    dialogs.OnRequest = [](const TDialogRequest&) {
      TDialogAnswer yes;
      yes.Result = mrYes;
      return yes;
    };
    ResetMacroState();
    RegisterMacroFunctions(basic, hooks, mhMacroWindow);
    hooks.FileCopy = &copier;
    basic.SetSource_Memo(&source);
    basic.SetMessage_Panel(&panel);
    Model = new TRietveld();
    Model->NewHistogram();
    Model->NewPhase()->AddAtom(TAtom());
    Model->Loaded = true;
    chart = std::make_unique<TChart>(nullptr);
    copySource = dir.Write("copy-source.txt", "new\n");
  }
  void TearDown() override {
    CloseMacroTextFile();
    delete Model;
    Model = nullptr;
    SetCurrentDir(saved);
  }
  // The message shown since the last call, or fallback.
  std::string Shown(const std::string& fallback) {
    const std::vector<std::string> texts = dialogs.Texts();
    const std::string last = texts.size() > seen ? texts.back() : fallback;
    seen = texts.size();
    return last;
  }
  // Runs a macro; its code (the first WRITE).
  std::string Macro(const std::string& program) {
    std::string written;
    hooks.WriteLine = [&](const std::string& s) { written = s; };
    source.SetText(program);
    if (basic.Compile() != 0) return "compile: " + panel.Caption();
    if (basic.Run() != 0) return "run: " + panel.Caption();
    return written;
  }
  // Statements that put text into the STRING variable name: a program line
  // holds 255 characters, a string 255 bytes.
  static std::string Assign(const std::string& name, const std::string& text) {
    std::string lines = name + " = \"\"\n";
    for (size_t at = 0; at < text.size(); at += 200)
      lines += name + " = " + name + " + \"" + text.substr(at, 200) + "\"\n";
    return lines;
  }
  template <typename E, typename F>
  static std::string Caught(F save) {
    try {
      save();
    } catch (const E& e) {
      return e.Message();
    }
    return std::string();
  }

  std::vector<TWriter> Writers() {
    return {
        {"the atomic save", false,
         [](const std::string& f) { return Caught<EInOutError>([&] { WriteFileAtomic(f, "new\n"); }); }},
        {"the atomic save in pieces", false,
         [](const std::string& f) {
           int left = 2;
           return Caught<EInOutError>([&] {
             WriteFileAtomic(f, [&](std::string& piece) {
               piece = "piece\n";
               return left-- > 0;
             });
           });
         }},
        {"a text (the text editor, the macro window)", false,
         [](const std::string& f) {
           TStringList lines;
           lines.Add("new");
           return Caught<Exception>([&] { lines.SaveToFile(f); });
         }},
        {"a stream (exports, pictures)", false,
         [](const std::string& f) {
           TMemoryStream bytes;
           bytes.WriteBuffer("new\n", 4);
           return Caught<Exception>([&] { bytes.SaveToFile(f); });
         }},
        {"an INI file (window positions)", false,
         [](const std::string& f) {
           return Caught<Exception>([&] {
             TIniFile ini(f);
             ini.WriteString("Form", "Left", "10");
           });
         }},
        {"a copy", false,
         [this](const std::string& f) { return CopyFile(copySource, f, false) ? std::string() : "refused"; }},
        {"the model's input file", false,
         [this](const std::string& f) { return Model->WriteInputFile(f) ? std::string() : Shown("refused"); }},
        {"a workbook (spreadsheet export)", false,
         [](const std::string& f) {
           TWorkbookSheet sheet;
           sheet.Name = "Atoms";
           sheet.Cells = {{0, 0, "new"}};
           sheet.LastRow = sheet.LastCol = 0;
           return Caught<Exception>([&] { WriteWorkbook(f, {sheet}); });
         }},
        {"a chart file", false,
         [this](const std::string& f) { return Caught<Exception>([&] { WriteChartFile(chart.get(), f); }); }},
        {"SAVERIETVELD", true,
         [this](const std::string& f) {
           const std::string code = Macro("STRING F\n" + Assign("F", f) + "WRITE(SAVERIETVELD(F))");
           return code == "0" ? std::string() : Shown(code);
         }},
        {"WRITEFILE and CLOSEFILE", true,
         [this](const std::string& f) {
           const std::string code =
               Macro("STRING F\n" + Assign("F", f) + "A = OPENFILE(F)\nA = WRITEFILE(\"new\")\nWRITE(CLOSEFILE())");
           // The lines written are lost: the user is told why.
           return code == "0" ? std::string() : Shown("no reason given");
         }},
        {"a grid's sheet into a workbook", false,
         [](const std::string& f) {
           TPlusStringGrid grid(nullptr);
           grid.SetCells(1, 1, "new");
           return Caught<Exception>([&] { grid.Files().SaveExcelSheet(f, "", false); });
         }},
        {"COPYFILE", true,
         [this](const std::string& f) {
           // The copier says only that it could not create the file.
           const std::string code =
               Macro("STRING F, S\n" + Assign("F", f) + Assign("S", copySource) + "A = COPYFILE(S, F)\nWRITE(1)");
           const bool copied = code == "1" && TTempDir::Read(f) == "new\n";
           return copied ? std::string() : "refused";
         }},
    };
  }

  TTempDir dir;
  std::string saved, copySource;
  TDialogResponder dialogs;
  size_t seen = 0;
  TSBasic basic;
  TSBStringsSource source;
  TSBMessageText panel;
  TMacroHooks hooks;
  TFileCopy copier{nullptr};
  std::unique_ptr<TChart> chart;
};

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// A save through links, link by link as the path really goes: a link that
// another user put in a sticky folder anyone may write to (as /tmp) is not
// followed, whether the save names it, reaches it through a link of the
// user's own, or meets it as a folder on the way; the file beyond it and the
// link stay as they were. Links of the user's own, of the folder's owner, or
// in a folder without the sticky bit are followed, and ".." after a link
// goes up from where the link leads.
TEST_F(WritersTest, ALinkIsFollowedOnlyWhereTheProtectedLinksRuleWouldWhereverItLies) {
  const bool root = ::geteuid() == 0;
  const uid_t nobody = 65534;
  const std::string real = RealPath(ExcludeTrailingPathDelimiter(dir.Path()));
  const std::string victim = dir.Write("vdir/sub/x.inp", "precious\n");
  const std::string mine = dir.Write("mine/x.inp", "precious\n");
  for (const char* folder : {"sticky", "open", "nobodys"}) ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0700), 0);
  ASSERT_EQ(::chmod(dir.File("sticky").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.File("nobodys").c_str(), 01777), 0);
  // Another user's links can be made only by root (lchown).
  const auto link = [&](const char* to, const char* at, bool others) {
    ASSERT_EQ(::symlink(to, dir.File(at).c_str()), 0) << at;
    if (others) {
      ASSERT_EQ(::lchown(dir.File(at).c_str(), nobody, nobody), 0) << at;
    }
  };
  if (root) {
    ASSERT_EQ(::chown(dir.File("nobodys").c_str(), nobody, nobody), 0);
    link("../vdir", "sticky/d", true);
    link("../vdir/sub/x.inp", "sticky/x.inp", true);
    link("../vdir", "open/d", true);
    link("../vdir", "nobodys/d", true);
  }
  link("sticky/d", "rootlink", false);
  link("sticky/../sticky/d", "rootlink2", false);
  link("sticky", "ulink", false);
  link("sticky/x.inp", "mylink.inp", false);
  link("../mine", "sticky/mine", false);
  link("c2.inp", "c1.inp", false);
  link("mine/x.inp", "c2.inp", false);
  link("vdir/sub", "vlink", false);
  const std::string planted = " a symbolic link that nobody (uid 65534) put in the shared folder " + real + "/sticky";
  struct TArrangement {
    const char* What;
    bool OthersLink;     // needs another user's link
    std::string Name;    // saved, relative to the test folder
    std::string Target;  // the file written; empty: refused
    std::string Why;     // the refusal's words
  } arrangements[] = {
      {"the user's link to a folder, then another user's link beyond it", true, "rootlink/sub/x.inp", "",
       real + "/sticky/d is" + planted},
      {"the same through a relative link with ..", true, "rootlink2/sub/x.inp", "", real + "/sticky/d is" + planted},
      {"the user's link to the shared folder, then another user's link in it", true, "ulink/d/sub/x.inp", "",
       real + "/sticky/d is" + planted},
      {"another user's link as a folder on the way", true, "sticky/d/sub/x.inp", "", real + "/sticky/d is" + planted},
      {"another user's link as the file itself", true, "sticky/x.inp", "", "it is" + planted},
      {"the user's link to another user's link to the file", true, "mylink.inp", "",
       real + "/sticky/x.inp is" + planted},
      {"another user's link in a folder without the sticky bit", true, "open/d/sub/x.inp", victim, ""},
      {"the shared folder's owner's link", true, "nobodys/d/sub/x.inp", victim, ""},
      {"the user's own link in the shared folder", false, "sticky/mine/x.inp", mine, ""},
      {"a chain of the user's own links", false, "c1.inp", mine, ""},
      {"the user's link, then .. from where it leads", false, "vlink/../sub/x.inp", victim, ""},
  };
  int skipped = 0;
  for (const TArrangement& a : arrangements) {
    if (a.OthersLink && !root) {
      ++skipped;
      continue;
    }
    for (const TWriter& w : Writers()) {
      SCOPED_TRACE(std::string(a.What) + ", by " + w.What);
      WriteFileAtomic(victim, "precious\n");
      WriteFileAtomic(mine, "precious\n");
      const std::string result = w.Save(a.Name);
      if (!a.Target.empty()) {
        EXPECT_EQ(result, "");
        EXPECT_NE(TTempDir::Read(a.Target), "precious\n");
      } else {
        EXPECT_NE(result, "");
        if (result != "refused") {
          EXPECT_NE(result.find(a.Why), std::string::npos) << result;
        }
        EXPECT_EQ(TTempDir::Read(victim), "precious\n");
      }
      // The links stay links, and no temporary file is left anywhere.
      struct stat st;
      ASSERT_EQ(::lstat(dir.File(a.Name.substr(0, a.Name.find('/'))).c_str(), &st), 0);
      for (const char* folder : {"vdir/sub", "mine", "sticky", ""})
        for (const std::string& f : FindFiles(dir.File(folder), "*"))
          EXPECT_EQ(f.find(".tmp"), std::string::npos) << folder << "/" << f;
    }
  }
  if (skipped > 0)
    GTEST_SKIP() << skipped << " arrangements need another user's link, which only root can make (lchown); "
                 << "the user's own links were checked";
}

// The script's file functions that delete, rename or copy reach no file
// through a link another user put in a sticky folder: DELETEFILE answers
// that nothing was deleted, RENAMEFILE ends the run saying why, COPYFILE
// copies nothing; the other user's folder stays as it was.
TEST_F(WritersTest, TheScriptsFileFunctionsNeverReachThroughAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link can be made only by root (lchown)";
  const std::string real = RealPath(ExcludeTrailingPathDelimiter(dir.Path()));
  const std::string victim = dir.Write("vdir/x.inp", "precious\n");
  const std::string own = dir.Write("own.inp", "the user's\n");
  ASSERT_EQ(::mkdir(dir.File("sticky").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(dir.File("sticky").c_str(), 01777), 0);
  ASSERT_EQ(::symlink("../vdir", dir.File("sticky/d").c_str()), 0);
  ASSERT_EQ(::lchown(dir.File("sticky/d").c_str(), 65534, 65534), 0);
  const std::string planted =
      real + "/sticky/d is a symbolic link that nobody (uid 65534) put in the shared folder " + real + "/sticky";
  struct TCase {
    const char* Program;
    std::string Said;  // the first WRITE, or the run's error
  } const cases[] = {
      {"WRITE(DELETEFILE(\"sticky/d/x.inp\"))", "502"},
      {"A = RENAMEFILE(\"sticky/d/x.inp\", \"out.inp\")\nWRITE(A)", planted},
      {"A = RENAMEFILE(\"own.inp\", \"sticky/d/moved.inp\")\nWRITE(A)", planted},
      {"A = COPYFILE(\"own.inp\", \"sticky/d/x.inp\")\nWRITE(A)", "499"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Program);
    std::string said;
    try {
      said = Macro(c.Program);
    } catch (const Exception& e) {
      said = e.Message();  // the error that ends the run
    }
    EXPECT_NE(said.find(c.Said), std::string::npos) << said;
    // Nobody is asked whether to overwrite a file the copy will not reach.
    for (const std::string& text : dialogs.Texts()) EXPECT_EQ(text.find("Overwrite"), std::string::npos) << text;
    EXPECT_EQ(TTempDir::Read(victim), "precious\n");
    EXPECT_EQ(FindFiles(dir.File("vdir"), "*"), std::vector<std::string>{"x.inp"});
    EXPECT_EQ(TTempDir::Read(own), "the user's\n");
  }
}

// Every writer takes any name the file system takes: the temporary file of a
// save keeps within the name limit however long the name is (a name of
// 241-255 bytes was refused, blaming its temporary file), also for names of
// characters of several bytes; a name beyond the limit is refused in words
// that say so, and nothing is left behind. A save over the file replaces it.
TEST_F(WritersTest, EveryWriterTakesAnyNameTheFileSystemTakes) {
  const auto named = [](const std::string& stem, size_t bytes) {
    std::string name = stem;
    while (name.size() + 4 < bytes) name += 'n';
    return name + ".inp";
  };
  std::string accented = "a";
  while (accented.size() + 2 + 4 <= 255) accented += "\xC3\xA9";  // e-acute, two bytes
  accented += ".inp";
  ASSERT_EQ(accented.size(), 255u);
  struct TLength {
    std::string Name;
    bool Taken;
  } lengths[] = {
      {named("x", 5), true},   {named("n", 100), true}, {named("n", 230), true},
      {named("n", 231), true}, {named("n", 241), true}, {named("n", 250), true},
      {named("n", 255), true}, {accented, true},        {named("n", 256), false},
  };
  int folder = 0;
  for (const TLength& l : lengths) {
    for (const TWriter& w : Writers()) {
      // A macro's strings are plain ASCII of 255 bytes at most: it cannot name the others at all.
      if (w.Macro && (l.Name.size() > 255 || l.Name == accented)) continue;
      SCOPED_TRACE(std::to_string(l.Name.size()) + " bytes, by " + w.What);
      const std::string sub = "f" + std::to_string(folder++) + "/";
      ASSERT_TRUE(ForceDirectories(dir.File(sub)));
      ASSERT_TRUE(SetCurrentDir(dir.File(sub)));
      if (l.Taken) {
        EXPECT_EQ(w.Save(l.Name), "");
        const std::string first = TTempDir::Read(dir.File(sub + l.Name));
        EXPECT_FALSE(first.empty());
        ASSERT_EQ(::truncate(dir.File(sub + l.Name).c_str(), 0), 0);
        EXPECT_EQ(w.Save(l.Name), "");
        // Written again whole (a workbook keeps the time it was written, so not always the same bytes).
        EXPECT_FALSE(TTempDir::Read(dir.File(sub + l.Name)).empty());
        EXPECT_EQ(FindFiles(dir.File(sub), "*"), std::vector<std::string>{l.Name});
      } else {
        const std::string why = w.Save(l.Name);
        EXPECT_NE(why, "");
        if (why != "refused") {
          EXPECT_NE(why.find("has 256 bytes, more than the 255 the folder " + RealPath(dir.File(sub)) + " takes"),
                    std::string::npos)
              << why;
        }
        EXPECT_EQ(FindFiles(dir.File(sub), "*"), std::vector<std::string>{});
      }
      ASSERT_TRUE(SetCurrentDir(dir.Path()));
    }
  }
}

}  // namespace
