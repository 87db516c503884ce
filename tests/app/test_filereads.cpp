// Every entry of the program that reads a file a user or a file names, tried
// with a named pipe that no one writes to, a device and a folder at the
// name: each is refused at once (a pipe's open would otherwise wait for
// good), with a message that names the file and says why wherever the entry
// gives one, and nothing the user had changes.
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/components/filecopier.h"
#include "app/text/macrofunctions.h"
#include "app/text/texteditor.h"
#include "basic/host_interface.h"
#include "basic/interpreter.h"
#include "basic/source_and_messages.h"
#include "chart/editor/export_print/chart_image.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_files.h"
#include "model/datafiles.h"
#include "model/importlines.h"
#include "model/rietclass.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/exchange/workbook.h"
#include "refinement/refine.h"
#include "support/blockednames.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/hangclock.h"
#include "support/tempdir.h"

namespace {

// The message of what a call raises; empty when it raises nothing.
std::string Raised(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const Exception& e) {
    return e.Message().empty() ? "(raised)" : e.Message();
  }
  return {};
}

class FileReads : public ::testing::Test {
protected:
  void SetUp() override { guitest::EnsureGui(); }
  TTempDir dir;
  TDialogResponder dialogs;
};

TEST_F(FileReads, EveryReadingEntryRefusesAPipeADeviceAndAFolderAtOnce) {
  // Each row runs its entry on the name and returns what it said (a raised
  // message, or "" when it raised none); Shown says whether a message must
  // name the file (some entries answer with a value alone: a macro's
  // READFILE gives an empty line, a checksum -1). Where names the units
  // whose reads the row tries.
  struct TRow {
    const char* Entry;
    const char* Where;
    const char* Extension;
    bool Shown;
    std::function<std::string(const std::string& name, const TTempDir& dir)> Run;
  };
  const TRow rows[] = {
      {"a macro's OPENFILE, EOFFILE and READFILE", "src/app/text/macrofunctions.cpp", ".txt", false,
       [](const std::string& name, const TTempDir&) {
         ResetMacroState();
         TSBasic basic;
         TSBStringsSource source;
         TSBMessageText panel;
         TMacroHooks hooks;
         std::vector<std::string> out;
         hooks.WriteLine = [&](const std::string& s) { out.push_back(s); };
         RegisterMacroFunctions(basic, hooks, mhMacroWindow);
         basic.SetSource_Memo(&source);
         basic.SetMessage_Panel(&panel);
         source.SetText("OPENFILE(\"" + name + "\")\nWRITE(EOFFILE())\nWRITE(\"[\" + READFILE() + \"]\")\nCLOSEFILE()");
         if (basic.Compile() != 0 || basic.Run() != 0) return "the macro failed: " + panel.Caption();
         CloseMacroTextFile();
         return out == std::vector<std::string>{"1", "[]"} ? std::string() : "read: " + out.front();
       }},
      {"the file copier", "src/app/components/filecopier.cpp", ".dat", true,
       [](const std::string& name, const TTempDir& dir) {
         TFileCopy copier(nullptr);
         return copier.CopyFile(name, dir.File("copy.dat")) || FileExists(dir.File("copy.dat")) ? "copied"
                                                                                                : std::string();
       }},
      {"the text editor's load and save (src/platform/ui/controls/richedit.cpp)", "src/app/text/texteditor.cpp", ".inp",
       true,
       [](const std::string& name, const TTempDir&) {
         TEditForm form(nullptr);
         form.RichEdit1->SetText("the user's text");
         if (form.LoadFile(name)) return std::string("loaded");
         // A save over the name looks at its line ends first.
         form.SetFileName(name);
         form.RichEdit1->SetModified(true);
         form.actSave->Execute();
         return form.RichEdit1->Text().find("the user's text") == std::string::npos ? "text lost" : std::string();
       }},
      {"the grid's workbook load (src/platform/ui/exchange/workbook.cpp)", "src/grid/plusgrid_files.cpp", ".xlsx", true,
       [](const std::string& name, const TTempDir&) {
         TPlusStringGrid grid(nullptr);
         return Raised([&] { grid.Files().LoadExcelFile(name); });
       }},
      {"the grid's delimited text load", "src/grid/plusgrid_files.cpp", ".csv", true,
       [](const std::string& name, const TTempDir&) {
         TPlusStringGrid grid(nullptr);
         return Raised([&] { grid.Files().LoadFromCSV(name); });
       }},
      {"a workbook's sheets",
       "src/platform/ui/exchange/workbook.cpp, and the readers it hands the file it opened: "
       "src/platform/ui/exchange/workbook_xls.cpp, src/platform/ui/exchange/workbook_xlsx.cpp",
       ".xls", true,
       [](const std::string& name, const TTempDir&) {
         if (WorkbookFormatOf(name) != wfNone) return std::string("a format");
         return Raised([&] { ReadWorkbook(name); });
       }},
      {"a sheet saved into a workbook, which reads the book first",
       "src/platform/ui/exchange/workbook.cpp, and the save it hands the file it opened: "
       "src/platform/ui/exchange/workbook_save.cpp",
       ".xlsx", true,
       [](const std::string& name, const TTempDir&) {
         return Raised([&] { SaveSheetIntoWorkbook(name, "Sheet1", 1, 1, {{0, 0, "1"}}); });
       }},
      {"a data file", "src/model/datafiles.cpp", ".dat", true,
       [](const std::string& name, const TTempDir&) {
         TData data;
         data.ReadDAT(name);
         return data.PointCount() > 0 || FileReadable(name) ? "read" : std::string();
       }},
      {"an engine input file", "src/model/inputfile.cpp", ".inp", true,
       [](const std::string& name, const TTempDir&) {
         TRietveld model;
         return model.ReadInputFile(name) ? "read" : std::string();
       }},
      {"another program's file to import", "src/model/importlines.cpp", ".pcr", true,
       [](const std::string& name, const TTempDir&) {
         std::string text, error;
         return LoadImportFile(name, text, error) ? "read" : error;
       }},
      {"a picture", "src/platform/gfx/bitmap.cpp", ".bmp", true,
       [](const std::string& name, const TTempDir&) {
         TPicture picture;
         return Raised([&] { picture.LoadFromFile(name); });
       }},
      {"a chart file, opened as a picture", "src/platform/gfx/bitmap.cpp", ".grf", true,
       [](const std::string& name, const TTempDir&) {
         RegisterChartImageClasses();
         TPicture picture;
         const std::string said = Raised([&] { picture.LoadFromFile(name); });
         UnregisterChartImageClasses();
         return said;
       }},
      {"a file stream and a list of lines", "src/platform/rtl/streams.cpp", ".txt", true,
       [](const std::string& name, const TTempDir&) {
         TStringList lines;
         const std::string listed = Raised([&] { lines.LoadFromFile(name); });
         const std::string streamed = Raised([&] { TFileStream(name, fmOpenRead | fmShareDenyWrite); });
         return listed == streamed ? listed : listed + " / " + streamed;
       }},
      {"a text file read line by line", "src/platform/rtl/textfile.cpp", ".txt", true,
       [](const std::string& name, const TTempDir&) {
         TTextFile file(name);
         return Raised([&] { file.Reset(); });
       }},
      {"an INI file", "src/platform/rtl/inifiles.cpp", ".ini", false,
       [](const std::string& name, const TTempDir&) {
         TMemIniFile ini(name);
         return ini.ReadString("Section", "Key", "none") == "none" ? std::string() : "read";
       }},
      {"a settings file of window and toolbar layouts", "src/platform/rtl/registry.cpp", ".ini", false,
       [](const std::string& name, const TTempDir&) {
         TRegIniFile ini(name);
         return ini.ReadString("Section", "Key", "none") == "none" ? std::string() : "read";
       }},
      {"the refinement's listing, read for why a cycle failed", "src/refinement/refine.cpp", ".out", false,
       [](const std::string& name, const TTempDir&) {
         TRefine refine;
         refine.BaseName = name.substr(0, name.size() - 4);
         return refine.ListedFailure(1);
       }},
      {"a macro's compiled code", "src/basic/interpreter.cpp", ".bin", false,
       [](const std::string& name, const TTempDir&) {
         TSBasic basic;
         basic.SetCode_File(name);
         return basic.LoadCodeFile() ? "loaded" : std::string();
       }},
  };
  for (const TRow& row : rows)
    for (const TBlocker& b : kBlockers) {
      SCOPED_TRACE(std::string(row.Entry) + ", " + b.Name);
      TTempDir at;
      const std::string name = at.File(std::string("blocked") + row.Extension);
      ASSERT_TRUE(b.Make(name));
      dialogs.Clear();
      std::string said = row.Run(name, at);
      for (const std::string& shown : dialogs.Texts()) said += (said.empty() ? "" : " | ") + shown;
      if (!row.Shown) {
        // Nothing read; a message, where there is one, names the file.
        if (!said.empty()) {
          EXPECT_NE(said.find(name), std::string::npos) << said;
        }
        continue;
      }
      EXPECT_NE(said.find(name), std::string::npos) << said;
      EXPECT_NE(said.find(b.Why), std::string::npos) << said;
    }
}

// While an entry reads a name, another swaps a plain file and a named pipe
// at it as fast as it can: a look at the name before a blocking open would
// sooner or later open the pipe and wait for good. The one open never waits
// and judges what it opened, so every read ends, the pipe refused. (Should a
// read wait all the same, the swapper, seeing no progress for seconds, opens
// the pipe for writing to set it free, and the test fails.)
TEST_F(FileReads, ANameSwappedForAPipeWhileItIsReadNeverHoldsTheRead) {
  const std::string plain = dir.Write("plain.txt", "a line\n"), pipe = dir.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string name = dir.File("swapped.txt");
  const struct {
    const char* Entry;
    std::function<void()> Run;
  } rows[] = {
      {"the file copier",
       [&] {
         TFileCopy copier(nullptr);
         copier.SetShowOverwrite(false);
         copier.CopyFile(name, dir.File("copy.txt"));
         DeleteFile(dir.File("copy.txt"));
       }},
      {"a macro's READFILE",
       [&] {
         ResetMacroState();
         TSBasic basic;
         TSBStringsSource source;
         TSBMessageText panel;
         TMacroHooks hooks;
         RegisterMacroFunctions(basic, hooks, mhMacroWindow);
         basic.SetSource_Memo(&source);
         basic.SetMessage_Panel(&panel);
         source.SetText("OPENFILE(\"" + name + "\")\nX$ = READFILE()\nCLOSEFILE()");
         if (basic.Compile() == 0) basic.Run();
         CloseMacroTextFile();
       }},
      {"the grid's workbook load",
       [&] {
         TPlusStringGrid grid(nullptr);
         Raised([&] { grid.Files().LoadExcelFile(name); });
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Entry);
    std::atomic<int> progress{0};
    std::atomic<bool> done{false}, freed{false};
    std::thread swapper([&] {
      const std::string a = dir.File("a.tmp"), b = dir.File("b.tmp");
      int seen = 0;
      THangClock stuck("a read to end");
      for (bool toPipe = false; !done; toPipe = !toPipe) {
        const std::string& at = toPipe ? b : a;
        if (::link((toPipe ? pipe : plain).c_str(), at.c_str()) == 0) ::rename(at.c_str(), name.c_str());
        ::unlink(at.c_str());  // left when the name was that file already
        if (progress != seen) {
          seen = progress;
          stuck.Restart("a read to end");
        } else if (stuck.Hung()) {
          // A read waits on the pipe: a writer sets it free.
          const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) {
            freed = true;
            ::close(fd);
          }
        }
      }
    });
    for (int round = 0; round < 2000; ++round) {
      row.Run();
      ++progress;
    }
    done = true;
    swapper.join();
    EXPECT_FALSE(freed) << "a read waited on the pipe";
  }
}

}  // namespace
