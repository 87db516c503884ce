// Every writer of the program that saves a file through the file layer (each
// unit that calls its atomic save: scripts/file-writes.py holds each to a
// row here), met by another writer of the same file at the last moment of
// its save, just before its rename: another instance with a cache folder of
// its own, another user, or another instance while this one can have no
// lock at all; and on a file system without exchanges (a FUSE mount), where
// the save's last look and its rename are all there is. A writer that makes its file from what it read of it with
// changes of its own on top (the settings file, the settings store and the
// toolbar layout kept there, a sheet saved into a book) keeps both changes;
// one that writes its file whole refuses, saying so where it says its
// failures, and the file stays as the other writer left it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/components/filecopier.h"
#include "app/refine/patternplot.h"
#include "app/text/macrofunctions.h"
#include "basic/host_interface.h"
#include "basic/interpreter.h"
#include "basic/source_and_messages.h"
#include "chart/core/chart.h"
#include "chart/editor/common/chart_file.h"
#include "core/engine.h"
#include "core/synthesis.h"
#include "model/importlines.h"
#include "model/rietclass.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/exchange/workbook.h"
#include "support/childprocess.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/layout_store.h"

namespace {

constexpr uid_t kNobody = 65534;

// What another writer does at the last moment of a save, just before the
// file layer's rename into the name armed (every other rename goes on as
// asked).
std::string gLastMomentName;
std::function<void()> gLastMoment;

void AtLastMoment(const char* newName) {
  if (!gLastMoment || gLastMomentName != newName) return;
  const std::function<void()> act = std::move(gLastMoment);
  gLastMoment = nullptr;
  act();
}

// A file system that cannot exchange two names (a FUSE mount): the exchange
// answers EINVAL, as such a mount does, and the rename after it is the last
// moment.
bool gNoExchange = false;

// Where a writer's process says that it met a lock another holds (a byte),
// once; -1 when it says nothing.
int gMetLock = -1;

}  // namespace

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) noexcept {
  AtLastMoment(newName);
  return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, 0));
}

extern "C" int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName,
                         unsigned flags) noexcept {
  if (gNoExchange && (flags & RENAME_EXCHANGE) != 0) {
    errno = EINVAL;
    return -1;
  }
  AtLastMoment(newName);
  return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, flags));
}

extern "C" int flock(int fd, int operation) noexcept {
  const int result = static_cast<int>(::syscall(SYS_flock, fd, operation));
  if (result != 0 && errno == EWOULDBLOCK && gMetLock >= 0) {
    const int err = errno;
    const int said = std::exchange(gMetLock, -1);
    [[maybe_unused]] const ssize_t n = ::write(said, "L", 1);
    ::close(said);
    errno = err;
  }
  return result;
}

namespace {

// The message of what a call raises; "" when it raises nothing.
std::string Raised(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const Exception& e) {
    return e.Message().empty() ? "(raised)" : e.Message();
  }
  return {};
}

// What a writer said on the standard error while it ran (the settings
// store says its failures there), and what it returned.
std::string WithStandardError(const std::string& file, const std::function<std::string()>& act) {
  std::fflush(stderr);
  const int err = ::dup(2);
  const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ::dup2(to, 2);
  ::close(to);
  const std::string returned = act();
  std::fflush(stderr);
  ::dup2(err, 2);
  ::close(err);
  const std::string said = TTempDir::Read(file);
  ::unlink(file.c_str());
  return returned + said;
}

// What the dialogs a writer asked said, and what it returned.
std::string WithDialogs(const std::function<std::string()>& act) {
  TDialogResponder dialogs;
  dialogs.Answer(mrYes);  // the copier's "Overwrite ?"
  std::string said = act();
  for (const std::string& text : dialogs.Texts())
    if (text.find("already exists") == std::string::npos) said += text;
  return said;
}

std::string Writer(int w) { return "Writer" + std::to_string(w); }

// A file of examples/.
std::string ExampleFile(const std::string& name) {
  const char* root = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(root != nullptr ? root : "../..") + "/examples/" + name;
}

// The text of the store file's key under which a change of writer w lies.
bool StoreHolds(const std::string& file, const std::string& key) {
  return TTempDir::Read(file).find(key) != std::string::npos;
}

// A toolbar of a window, as the layout store saves it.
class TToolbarPlace : public TComponent, public TTBPositionWindow {
public:
  TToolbarPlace(TComponent* Owner, const std::string& N) : TComponent(Owner) { SetName(N); }
  bool PositionVisible() const override { return true; }
  void SetPositionVisible(bool) override {}
  TComponent* CurrentDockComponent() const override { return nullptr; }
  bool Floating() const override { return true; }
  TComponent* LastDockComponent() const override { return nullptr; }
  void SetLastDockComponent(TComponent*) override {}
  bool UseLastDock() const override { return false; }
  int StoredDockRow() const override { return 0; }
  void SetStoredDockRow(int) override {}
  int StoredDockPos() const override { return 0; }
  void SetStoredDockPos(int) override {}
  TPoint FloatingPosition() const override { return {12, 34}; }
  void SetFloatingPosition(TPoint) override {}
  void DockInto(TComponent*) override {}
  void MakeFloating() override {}
  void MoveOnScreen(bool) override {}
  void Arrange() override {}
};

// One writer kind: Change makes writer w's change or file and gives what it
// said ("" when it said it saved); Holds (a writer that makes its file from
// what it read) whether the file holds writer w's change.
struct TWriterKind {
  const char* What;
  const char* Unit;  // the unit whose save it is
  const char* Name;  // the file's name in its folder
  std::function<std::string(const std::string& file, int w)> Change;
  std::function<bool(const std::string& file, int w)> Holds;  // empty: written whole
  // What a writer that writes its file whole says of a refused save: the
  // layer's words, or, for one that answers only yes or no, its no.
  const char* Says = "another program changed it while it was being saved";
};

// The settings store of the folder a file lies in, for a writer's process.
void StoreIn(const std::string& file) { ::setenv("ZELVORA_CONFIG_HOME", ExtractFilePath(file).c_str(), 1); }

std::vector<TWriterKind> WriterKinds() {
  return {
      {"the settings file", "src/platform/rtl/inifiles.cpp", "settings.ini",
       [](const std::string& file, int w) {
         return Raised([&] { TIniFile(file).WriteString(Writer(w), "Value", "kept"); });
       },
       [](const std::string& file, int w) { return TMemIniFile(file).ReadString(Writer(w), "Value", "") == "kept"; }},
      {"the settings store", "src/platform/rtl/registry.cpp", "HKEY_CURRENT_USER.reg",
       [](const std::string& file, int w) {
         return WithStandardError(file + ".said", [&] {
           StoreIn(file);
           TRegistry reg;
           if (!reg.OpenKey("Software\\ZelvoraWriters\\" + Writer(w), true)) return std::string("not opened");
           reg.WriteString("Value", "kept");
           reg.CloseKey();
           return std::string();
         });
       },
       [](const std::string& file, int w) {
         return StoreHolds(file, "[Software\\ZelvoraWriters\\" + Writer(w) + "]");
       }},
      {"the toolbar layout in the settings store", "src/toolbar/layout_store.cpp", "HKEY_CURRENT_USER.reg",
       [](const std::string& file, int w) {
         return WithStandardError(file + ".said", [&] {
           StoreIn(file);
           TComponent form(nullptr);
           new TToolbarPlace(&form, "TBToolbar" + Writer(w));
           return Raised([&] { SaveToolbarPositionsToRegistry(&form, HKEY_CURRENT_USER, "Software\\ZelvoraLayout"); });
         });
       },
       [](const std::string& file, int w) {
         return StoreHolds(file, "[Software\\ZelvoraLayout\\TBToolbar" + Writer(w) + "]");
       }},
      {"a sheet saved into a book", "src/platform/ui/exchange/workbook.cpp", "book.xlsx",
       [](const std::string& file, int w) {
         return Raised([&] { SaveSheetIntoWorkbook(file, Writer(w), 1, 1, {{0, 0, "kept"}}); });
       },
       [](const std::string& file, int w) {
         for (const TWorkbookSheet& s : ReadWorkbook(file))
           if (s.Name == Writer(w)) return s.Cells.size() == 1 && s.Cells[0].Text == "kept";
         return false;
       }},
      {"a whole book", "src/platform/ui/exchange/workbook.cpp", "whole.xlsx",
       [](const std::string& file, int w) {
         TWorkbookSheet sheet;
         sheet.Name = Writer(w);
         sheet.Cells = {{0, 0, "whole"}};
         return Raised([&] { WriteWorkbook(file, {sheet}); });
       },
       nullptr},
      {"the model file", "src/model/inputfile.cpp", "model.inp",
       [](const std::string& file, int w) {
         return WithDialogs([&] {
           TRietveld model;
           if (!model.ReadInputFile(ExampleFile("xray-cw.inp"))) return std::string("no example: ");
           model.Title = Writer(w);
           return model.WriteInputFile(file) ? std::string() : std::string("not written: ");
         });
       },
       nullptr},
      {"a chart file (src/platform/rtl/streams.cpp)", "src/chart/editor/common/chart_file.cpp", "plot.zgf",
       [](const std::string& file, int w) {
         TChart chart(nullptr);
         chart.Title()->Text()->Add(Writer(w));
         return Raised([&] { WriteChartFile(&chart, file); });
       },
       nullptr},
      {"the text editor's file (src/platform/rtl/textfile.cpp)", "src/platform/ui/controls/richedit.cpp", "edited.inp",
       [](const std::string& file, int w) {
         TMemo memo(nullptr);
         memo.SetText(Writer(w));
         return Raised([&] { memo.SaveToFile(file); });
       },
       nullptr},
      {"a macro's file", "src/app/text/macrofunctions.cpp", "macro.txt",
       [](const std::string& file, int w) {
         return WithDialogs([&] {
           ResetMacroState();
           TSBasic basic;
           TSBStringsSource source;
           TSBMessageText panel;
           TMacroHooks hooks;
           RegisterMacroFunctions(basic, hooks, mhMacroWindow);
           basic.SetSource_Memo(&source);
           basic.SetMessage_Panel(&panel);
           source.SetText("OPENFILE(\"" + file + "\")\nWRITEFILE(\"" + Writer(w) + "\")\nCLOSEFILE()");
           if (basic.Compile() != 0 || basic.Run() != 0) return "the macro failed: " + panel.Caption();
           return std::string();
         });
       },
       nullptr},
      {"a file exported for another program", "src/model/importlines.cpp", "export.ins",
       [](const std::string& file, int w) {
         return WithDialogs([&] { return WriteExportFile(file, Writer(w)) ? std::string() : "not written: "; });
       },
       nullptr},
      {"a copy of a file", "src/app/components/filecopier.cpp", "copy.dat",
       [](const std::string& file, int w) {
         const std::string source = file + ".source-" + std::to_string(w);
         WriteFileAtomic(source, Writer(w));
         return WithDialogs([&] {
           TFileCopy copier(nullptr);
           return copier.CopyFile(source, file) ? std::string() : "not copied: ";
         });
       },
       nullptr},
      {"the pattern plot's export", "src/app/refine/patternplot.cpp", "pattern.txt",
       [](const std::string& file, int) {
         TPlotForm form(nullptr);
         return Raised([&] { form.ExportPlot(file); });
       },
       nullptr},
      {"a macro's compiled code", "src/basic/interpreter.cpp", "macro.rbc",
       [](const std::string& file, int w) {
         TSBasic basic;
         TSBStringsSource source;
         TSBMessageText panel;
         basic.SetSource_Memo(&source);
         basic.SetMessage_Panel(&panel);
         source.SetText("A = " + std::to_string(w));
         basic.SetCode_File(file);
         // The code compiled is saved.
         return Raised([&] {
           if (basic.Compile() != 0) throw Exception("not compiled: " + panel.Caption());
         });
       },
       nullptr},
      {"a print to a PDF file", "src/platform/gfx/printer.cpp", "printed.pdf",
       [](const std::string& file, int w) {
         TPrinter printer;
         printer.SetOutputFileName(file);
         printer.SetTitle(Writer(w));
         return Raised([&] {
           printer.BeginDoc();
           printer.Canvas()->TextOut(100, 100, Writer(w));
           printer.EndDoc();
         });
       },
       nullptr},
      {"the engine's listing of a run", "engine/zudezez/core/engine.cpp", "run.out",
       [](const std::string& file, int) {
         TZdEngine engine;
         const int error =
             engine.Start(1, ExampleFile("xray-cw.inp"), ExampleFile("xray-cw"), file, ExtractFilePath(file) + "run");
         return error == 0 ? std::string() : "error " + std::to_string(error) + ": " + engine.Problem();
       },
       nullptr},
      {"a synthesised pattern", "engine/zudezez/core/synthesis.cpp", "pattern.xy",
       [](const std::string& file, int w) {
         return WriteXyFile(file, Writer(w), {10, 10.02}, {100, 110}) ? std::string() : "not written";
       },
       nullptr, "not written"},
  };
}

// Another writer of the file in a process of its own, made before this
// writer's change (so that it shares nothing of it), set up as the
// arrangement says; Run lets it write at once and waits for it.
class TOtherWriter {
public:
  TOtherWriter(const std::function<std::string()>& SetUp, const std::function<std::string()>& Write) {
    int go[2], said[2], met[2];
    if (::pipe(go) != 0 || ::pipe(said) != 0 || ::pipe(met) != 0) return;
    FPid = StartChild([&] {
      ::close(go[1]);
      ::close(said[0]);
      ::close(met[0]);
      gMetLock = met[1];
      std::string text = SetUp();
      char c;
      while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
      }
      if (text.empty()) text = Write();
      if (::write(said[1], text.data(), text.size()) < 0) return;
    });
    ::close(go[0]);
    ::close(said[1]);
    ::close(met[1]);
    FGo = go[1];
    FSaid = said[0];
    FMet = met[0];
  }
  ~TOtherWriter() { Run(); }
  // Lets it write and waits until it meets a lock another holds, or ends.
  void RunUntilItMeetsALock() {
    if (FPid <= 0 || FGo < 0) return;
    ::close(std::exchange(FGo, -1));
    char c;
    while (::read(FMet, &c, 1) < 0 && errno == EINTR) {
    }
  }
  // Its write, done; what it said ("" when it said it saved).
  std::string Run() {
    if (FPid <= 0) return FText;
    if (FGo >= 0) ::close(FGo);
    ::close(FMet);
    char buffer[4096];
    for (ssize_t n; (n = ::read(FSaid, buffer, sizeof buffer)) != 0;)
      if (n > 0) FText.append(buffer, static_cast<size_t>(n));
      else if (errno != EINTR) break;
    ::close(FSaid);
    if (WaitChild(FPid) != 0) FText += " (ended badly)";
    FPid = -1;
    return FText;
  }

private:
  pid_t FPid = -1;
  int FGo = -1, FSaid = -1, FMet = -1;
  std::string FText;
};

// Who the other writer is.
struct TOther {
  const char* What;
  bool Root;        // another user: root only
  bool Unlocked;    // this writer has no lock: its cache folder is a file
  bool NoExchange;  // on a file system that cannot exchange two names
};

class FileWriters : public ::testing::Test {
protected:
  void SetUp() override { guitest::EnsureGui(); }
};

TEST_F(FileWriters, AnotherWritersSaveAtTheLastMomentIsKeptOrTheSaveSaysSo) {
  const TOther others[] = {
      {"another instance with a cache folder of its own", false, false, false},
      {"another user", true, false, false},
      {"another instance, while this one can have no lock", false, true, false},
      {"another instance with a cache folder of its own, on a file system without exchanges", false, false, true},
      {"another user, on a file system without exchanges", true, false, true},
  };
  const bool root = ::geteuid() == 0;
  const char* cacheWas = std::getenv("XDG_CACHE_HOME");
  const std::string cache = cacheWas ? cacheWas : "";
  const char* configWas = std::getenv("ZELVORA_CONFIG_HOME");
  const std::string config = configWas ? configWas : "";
  int skipped = 0;
  for (const TOther& o : others) {
    if (o.Root && !root) {
      ++skipped;
      continue;
    }
    for (const TWriterKind& k : WriterKinds()) {
      SCOPED_TRACE(std::string(k.What) + ", " + o.What);
      TTempDir dir(TTempDir::rEveryone);
      const std::string folder = dir.File("f/");
      ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
      ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
      const std::string file = folder + k.Name;
      const mode_t umaskWas = ::umask(0);  // the other user replaces what this one saved
      gNoExchange = o.NoExchange;
      // The file as both find it: made by an earlier save of the kind, or
      // by any program for a writer that makes its file whole.
      if (k.Holds) {
        ASSERT_EQ(k.Change(file, 2), "") << "the file could not be laid down";
      } else {
        WriteFileAtomic(file, "the file as found");
      }
      TOtherWriter other(
          [&] {
            const std::string own = dir.File("other-cache");
            ::mkdir(own.c_str(), 0700);
            ::setenv("XDG_CACHE_HOME", own.c_str(), 1);
            if (!o.Root) return std::string();
            if (::chown(own.c_str(), kNobody, kNobody) != 0) return std::string("chown failed");
            return DropPrivileges() && ::geteuid() == kNobody ? std::string() : std::string("not nobody");
          },
          [&] {
            // A writer that makes its file whole is met by any other save of it.
            if (!k.Holds) return Raised([&] { WriteFileAtomic(file, "another program's file"); });
            return k.Change(file, 1);
          });
      if (o.Unlocked) {
        dir.Write("cache-file", "no folder");
        ::setenv("XDG_CACHE_HOME", dir.File("cache-file").c_str(), 1);
      }
      std::string otherSaid, left;
      gLastMomentName = k.Name;
      gLastMoment = [&] {
        if (o.NoExchange) {
          // It saves after this one, which it waits for.
          other.RunUntilItMeetsALock();
          return;
        }
        otherSaid = other.Run();
        left = TTempDir::Read(file);
      };
      const std::string said = k.Change(file, 0);
      const bool met = !gLastMoment;
      gLastMoment = nullptr;
      if (o.NoExchange) otherSaid = other.Run();
      gNoExchange = false;
      ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
      ::setenv("ZELVORA_CONFIG_HOME", config.c_str(), 1);
      ::umask(umaskWas);
      EXPECT_TRUE(met) << "the save made no rename into the name";
      if (k.Holds || !o.NoExchange) {
        EXPECT_EQ(otherSaid, "") << "the other writer did not save";
      }
      if (k.Holds) {
        EXPECT_EQ(said.find("Cannot save"), std::string::npos) << said;
        EXPECT_TRUE(k.Holds(file, 0)) << "this writer's change was lost: " << said;
        EXPECT_TRUE(k.Holds(file, 1)) << "the other writer's change was lost";
        EXPECT_TRUE(k.Holds(file, 2)) << "the change found was lost";
      } else if (o.NoExchange) {
        // The other writer, which came second, replaces only the file it found.
        EXPECT_EQ(said, "");
        EXPECT_NE(otherSaid.find("another program changed it while it was being saved"), std::string::npos)
            << otherSaid;
        EXPECT_NE(TTempDir::Read(file), "another program's file") << "this writer's file was replaced";
        EXPECT_NE(TTempDir::Read(file), "the file as found");
      } else {
        EXPECT_NE(said.find(k.Says), std::string::npos) << said;
        EXPECT_EQ(TTempDir::Read(file), left) << "the other writer's file was replaced";
        EXPECT_EQ(left, "another program's file");
      }
    }
  }
  if (skipped > 0) GTEST_SKIP() << "the rows of another user need root (a child run as nobody)";
}

}  // namespace
