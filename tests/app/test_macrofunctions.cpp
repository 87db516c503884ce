// Tests of the macro language's host functions: model, engine, text file, file search and plot calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/common/mainlink.h"
#include "app/common/workfolder.h"
#include "app/state/programstate.h"
#include "app/text/macrofunctions.h"
#include "app/text/macroplot.h"
#include "basic/host_interface.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/rtl/fileutils.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/fakeengine.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

std::string MacrofunctionsWriteInput(const std::string& file, int phases = 1) {
  TRietveld m;
  m.Title = "Macro model";
  m.NewHistogram();
  for (int i = 0; i < phases; ++i) m.NewPhase()->AddAtom(TAtom());
  m.Parameters.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 12)), 11);
  EXPECT_TRUE(m.WriteInputFile(file));
  return file;
}

// The macro plot window as PLOT draws into it: the window's own drawing.
class TGraphPlot : public TMacroPlotTarget {
public:
  void Plot(const std::vector<double>& X, const std::vector<double>& Y, int N) override {
    ++Shown;
    Graph.PlotPoints(X, Y, N);
  }
  TFormGraph Graph{nullptr};
  int Shown = 0;
};

class MacroLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    savedDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    ResetMacroState();
    ScriptErrorCode = 0;
    Refinement = new TRefine();
    Refinement->LibraryName = fake.Name();
    hooks.WriteLine = [this](const std::string& s) { out.push_back(s); };
    hooks.ClearOutput = [this] { out.clear(); };
    hooks.AddUserMenu = [this](const std::string& m, const std::string& i, const std::string& s) {
      menu.push_back(m + "/" + i + "/" + s);
    };
    hooks.Plot = &plot;
    views.ShowPlot = [this](TPlotData&, int h, const std::string&) { plotted.push_back(h); };
    hooks.Views = &views;
    RegisterMacroFunctions(basic, hooks, mhMacroWindow);
    basic.SetSource_Memo(&source);
    basic.SetMessage_Panel(&panel);
  }
  void TearDown() override {
    CloseMacroTextFile();
    delete Refinement;
    Refinement = nullptr;
    delete Model;
    Model = nullptr;
    delete RefinePlotData;
    RefinePlotData = nullptr;
    InputFileName.clear();
    SetCurrentDir(savedDir);
  }
  // Runs the program; its WRITE lines joined by "|".
  std::string Run(const std::string& program) {
    out.clear();
    source.SetText(program);
    if (basic.Compile() != 0) return "compile: " + panel.Caption();
    if (basic.Run() != 0) return "run: " + panel.Caption();
    std::string joined;
    for (const std::string& s : out) joined += (joined.empty() ? "" : "|") + s;
    return joined;
  }

  TTempDir dir;
  std::string savedDir;
  TDialogResponder dialogs;
  TFakeEngine fake;
  TSBasic basic;
  TSBStringsSource source;
  TSBMessageText panel;
  TMacroHooks hooks;
  TRefineViews views;
  TGraphPlot plot;
  std::vector<std::string> out, menu;
  std::vector<int> plotted;
};

TEST(MacroFunctionsTest, RegistrationOrderOfBothWindows) {
  const std::vector<std::string> macro = {
      "OPENFILE",     "READFILE",   "WRITEFILE",    "CLOSEFILE",     "EOFFILE",      "ADDMENU",     "CLEARMENU",
      "CLEARSCR",     "OPENDIALOG", "SAVEDIALOG",   "COPYFILE",      "DELETEFILE",   "MOVEFILE",    "RENAMEFILE",
      "WRITE",        "REFINEFILE", "OPENRIETVELD", "STARTRIETVELD", "STEPRIETVELD", "ENDRIETVELD", "SAVERIETVELD",
      "GETPARAMETER", "GETVALUE",   "SETPARAMETER", "SETVALUE",      "GETERROR",     "GETFIT",      "NUMHISTOGRAMS",
      "NUMPHASES",    "NUMATOMS",   "PLOTRIETVELD", "PLOT",          "SETDATAFILE",  "EXECUTE",     "EXECUTEWAIT",
      "FINDFILES",    "UPDATE"};
  EXPECT_EQ(MacroFunctionNames(mhMacroWindow), macro);
  const std::vector<std::string> main = {
      "OPENFILE",     "READFILE",   "WRITEFILE",    "CLOSEFILE",     "EOFFILE",      "CLEARSCR",    "WRITE",
      "ADDMENU",      "CLEARMENU",  "OPENDIALOG",   "SAVEDIALOG",    "COPYFILE",     "DELETEFILE",  "MOVEFILE",
      "RENAMEFILE",   "REFINEFILE", "OPENRIETVELD", "STARTRIETVELD", "STEPRIETVELD", "ENDRIETVELD", "SAVERIETVELD",
      "GETPARAMETER", "GETVALUE",   "SETPARAMETER", "SETVALUE",      "GETERROR",     "GETFIT",      "NUMHISTOGRAMS",
      "NUMPHASES",    "NUMATOMS",   "PLOTRIETVELD", "PLOT",          "SETDATAFILE",  "EXECUTE",     "EXECUTEWAIT",
      "FINDFILES",    "UPDATE"};
  EXPECT_EQ(MacroFunctionNames(mhMainWindow), main);

  // GETERROR takes one (ignored) argument on the main window.
  TMacroHooks hooks;
  TSBasic onMain;
  TSBStringsSource src("STRING A\nA = GETERROR(1)\nA = GETDIR()");
  onMain.SetSource_Memo(&src);
  RegisterMacroFunctions(onMain, hooks, mhMainWindow);
  EXPECT_EQ(onMain.Compile(), 0);
}

TEST_F(MacroLibraryTest, ModelAndEngineFunctionsReturnTheirCodes) {
  MacrofunctionsWriteInput(dir.File("run.inp"), 2);
  fake.Set("chi2", 2.5);
  EXPECT_EQ(Run("WRITE(STARTRIETVELD())\nWRITE(OPENRIETVELD(\"missing\"))\nWRITE(NUMPHASES())"), "499|34|0");
  EXPECT_EQ(Run("WRITE(OPENRIETVELD(\"run\"))\nWRITE(NUMPHASES())\nWRITE(NUMHISTOGRAMS())\nWRITE(NUMATOMS(2))\n"
                "WRITE(NUMATOMS(3))\nWRITE(STEPRIETVELD(1))"),
            "0|2|1|1|0|499");  // no run started yet
  EXPECT_EQ(MacroInputName(), "run");
  EXPECT_EQ(Run("WRITE(STARTRIETVELD())\nWRITE(STEPRIETVELD(0))\nWRITE(GETFIT(1))\nWRITE(GETFIT(2))\n"
                "WRITE(STEPRIETVELD(\"x\"))"),
            "0|0|2.5|0|499");
  EXPECT_EQ(fake.Get("iterations"), 1);  // STEPRIETVELD 0 runs one cycle
  EXPECT_EQ(fake.Text("base"), "run");
  EXPECT_EQ(fake.Text("data"), "run");
  EXPECT_TRUE(Refinement->Messages);  // back on after the start
  EXPECT_EQ(Run("WRITE(SAVERIETVELD(\"  saved.inp \"))\nWRITE(SAVERIETVELD(\"\"))\nWRITE(SAVERIETVELD(1))"),
            "0|504|499");
  EXPECT_TRUE(FileExists(dir.File("saved.inp")));
  EXPECT_EQ(Run("WRITE(ENDRIETVELD())\nWRITE(GETERROR())"), "0|No error.");
  EXPECT_EQ(fake.Get("lastUpdate"), 1);
  // UPDATE writes the macro input name with ".inp" added.
  dir.Write("run.inp", "");
  EXPECT_EQ(Run("WRITE(UPDATE())"), "0");
  EXPECT_GT(TTempDir::Read(dir.File("run.inp")).size(), 100u);
  // Only the reader's own message about the missing file.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"missing.inp: Input file File does not exist"});
}

// The name is taken as OPENRIETVELD got it: opened as run.inp, the model
// is updated into run.inp.inp and run.inp stays as it was.
TEST_F(MacroLibraryTest, UpdateAfterOpeningWithExtensionAddsAnotherOne) {
  MacrofunctionsWriteInput(dir.File("run.inp"));
  const std::string before = TTempDir::Read(dir.File("run.inp"));
  EXPECT_EQ(Run("WRITE(OPENRIETVELD(\"run.inp\"))\nWRITE(STARTRIETVELD())\nWRITE(STEPRIETVELD(1))\n"
                "WRITE(ENDRIETVELD())\nWRITE(UPDATE())"),
            "0|0|0|0|0");
  EXPECT_TRUE(FileExists(dir.File("run.inp.inp")));
  EXPECT_EQ(TTempDir::Read(dir.File("run.inp")), before);
  // No name from OPENRIETVELD: no file named ".inp" is made.
  ResetMacroState();
  EXPECT_EQ(Run("WRITE(UPDATE())"), "499");
  EXPECT_FALSE(FileExists(dir.File(".inp")));
}

TEST_F(MacroLibraryTest, EngineErrorsComeBackAsCodesAndTexts) {
  MacrofunctionsWriteInput(dir.File("run.inp"));
  fake.Set("startError", 5);
  EXPECT_EQ(Run("WRITE(OPENRIETVELD(\"run\"))\nWRITE(STARTRIETVELD())\nWRITE(GETERROR())\nWRITE(STEPRIETVELD(2))"),
            "0|5|" + EngineErrorText(5) + "|499");
  EXPECT_EQ(ScriptErrorCode, 499);
  EXPECT_EQ(fake.Get("iterations"), 0);
  EXPECT_EQ(dialogs.Count(), 0u);  // messages off while the macro runs the engine
  EXPECT_TRUE(Refinement->Messages);
}

// GETERROR says why the last function that sets its code did nothing: the
// open model kept, no model or no run to step, a run that stopped on an error
// or was finished, the model windows not settled; wrong arguments are what
// "Error in function arguments" says.
TEST_F(MacroLibraryTest, GetErrorSaysWhyAFunctionDidNothing) {
  const std::string input = MacrofunctionsWriteInput(dir.File("run.inp"));
  const struct {
    const char* What;
    std::function<void()> Before;
    std::string Script;  // its last function's result, then GETERROR
    std::string Told;
  } cases[] = {
      {"STARTRIETVELD without a model", [] {}, "WRITE(STARTRIETVELD())",
       "499|No model is open: STARTRIETVELD started no refinement."},
      {"STEPRIETVELD without a model", [] {}, "WRITE(STEPRIETVELD(1))",
       "499|No model is open: STEPRIETVELD ran no cycle."},
      {"STEPRIETVELD before a start", [] {}, "A = OPENRIETVELD(\"run\")\nWRITE(STEPRIETVELD(1))",
       "499|No refinement of the open model was started: STEPRIETVELD ran no cycle."},
      {"STEPRIETVELD after the engine refused the start", [this] { fake.Set("startError", 5); },
       "A = OPENRIETVELD(\"run\")\nA = STARTRIETVELD()\nWRITE(STEPRIETVELD(1))",
       "499|The refinement stopped on an error (" + EngineErrorText(5) + "): STEPRIETVELD ran no cycle."},
      {"STEPRIETVELD after ENDRIETVELD", [] {},
       "A = OPENRIETVELD(\"run\")\nA = STARTRIETVELD()\nA = ENDRIETVELD()\nWRITE(STEPRIETVELD(1))",
       "499|The refinement of the open model was finished: STEPRIETVELD ran no cycle."},
      {"STARTRIETVELD while a model window's changes are not settled",
       [] { MainWindowLink().SettleModelWindows = [] { return false; }; },
       "A = OPENRIETVELD(\"run\")\nWRITE(STARTRIETVELD())",
       "499|The changes a model window holds were neither kept nor dropped: STARTRIETVELD started no refinement."},
      {"OPENRIETVELD over a model with unsaved changes",
       [] {
         ASSERT_TRUE(ReadModelSafely(KindFileName("run", fkInput)));
         ModelChangedForTests = true;
       },
       "WRITE(OPENRIETVELD(\"run\"))",
       "499|The model has changes that were not saved: OPENRIETVELD did not replace it."},
      {"REFINEFILE over a model with unsaved changes",
       [] {
         ASSERT_TRUE(ReadModelSafely(KindFileName("run", fkInput)));
         ModelChangedForTests = true;
       },
       "WRITE(REFINEFILE(\"" + input + "\"))",
       "499|The model has changes that were not saved: REFINEFILE did not replace it."},
      {"OPENRIETVELD of a number", [] {}, "WRITE(OPENRIETVELD(1))", "499|Error in function arguments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    delete Model;
    Model = nullptr;
    ModelChangedForTests = false;
    fake.Set("startError", 0);
    ScriptErrorCode = 0;
    c.Before();
    EXPECT_EQ(Run(c.Script + "\nWRITE(GETERROR())"), c.Told);
    MainWindowLink().SettleModelWindows = nullptr;
    ModelChangedForTests = false;
  }
}

TEST_F(MacroLibraryTest, RefineFileRunsTheWholeRefinement) {
  const std::string input = MacrofunctionsWriteInput(dir.File("run.inp"));
  fake.Set("convergeAt", 2);
  EXPECT_EQ(Run("WRITE(REFINEFILE(\"" + input + "\"))"), "0");
  EXPECT_EQ(InputFileName, dir.File("run"));
  EXPECT_EQ(fake.Get("iterations"), 2);
  EXPECT_EQ(fake.Get("lastUpdate"), 1);
  EXPECT_TRUE(Refinement->Messages);
  EXPECT_EQ(Run("WRITE(REFINEFILE(\"" + dir.File("nothing.inp") + "\"))"), "34");
  EXPECT_EQ(InputFileName, dir.File("run"));  // the failed read changed nothing
  EXPECT_TRUE(Model->Loaded);
}

// UPDATE writes the refined model of the file REFINEFILE refined, to that
// file: never over the file an earlier OPENRIETVELD named.
TEST_F(MacroLibraryTest, UpdateAfterRefineFileWritesTheFileRefined) {
  MacrofunctionsWriteInput(dir.File("opened.inp"));
  MacrofunctionsWriteInput(dir.File("refined.inp"), 2);
  const std::string opened = TTempDir::Read(dir.File("opened.inp"));
  EXPECT_EQ(Run("WRITE(OPENRIETVELD(\"opened\"))\nWRITE(REFINEFILE(\"refined.inp\"))\nWRITE(UPDATE())"), "0|0|0");
  EXPECT_EQ(TTempDir::Read(dir.File("opened.inp")), opened);
  TRietveld back;
  ASSERT_TRUE(back.ReadInputFile(dir.File("refined.inp")));
  EXPECT_EQ(back.PhaseCount(), 2);
  EXPECT_EQ(MacroInputName(), "refined");
  EXPECT_TRUE(MacroDataName().empty());
}

// REFINEFILE writes the refined model to its name with the extension
// replaced by ".upd" (never with ".upd" added to the name given), as the
// notes say it does with their examples, which are tried here too; UPDATE
// then reads that file and writes it over the input file REFINEFILE read.
TEST_F(MacroLibraryTest, RefineFileWritesTheRefinedModelWhereTheNotesSay) {
  struct TRow {
    std::string Given, Written;
  };
  std::vector<TRow> rows = {{"rf.x.inp", "rf.x.upd"}, {dir.File("full.inp"), "full.upd"}, {"bare", "bare.upd"}};
  // The notes' examples: `REFINEFILE("name")` ... "write(s) file".
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "ZELVORA_SOURCE_DIR is not set (ctest sets it)";
  const std::string notes = TTempDir::Read(std::string(source) + "/docs/macro-language.md");
  const std::size_t row = notes.find("| `REFINEFILE(");
  ASSERT_NE(row, std::string::npos);
  const std::string line = notes.substr(row, notes.find('\n', row) - row);
  std::vector<std::string> examples;
  for (std::size_t at = line.find("`REFINEFILE(\""); at != std::string::npos;
       at = line.find("`REFINEFILE(\"", at + 1)) {
    const std::size_t from = at + 13;
    examples.push_back(line.substr(from, line.find('"', from) - from));
  }
  const std::size_t write = line.find(" write ", line.find("`REFINEFILE(\""));
  ASSERT_FALSE(examples.empty()) << "the notes give no example of the file REFINEFILE writes: " << line;
  ASSERT_NE(write, std::string::npos) << line;
  const std::string written = line.substr(write + 7, line.find_first_of(")", write) - write - 7);
  for (const std::string& example : examples) rows.push_back({example, written});
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Given + " writes " + r.Written);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().extension() == ".upd") std::filesystem::remove(entry.path());
    const std::string input = ChangeFileExt(r.Given, ".inp");
    MacrofunctionsWriteInput(input);
    ModelChangedForTests = false;
    ASSERT_EQ(Run("WRITE(REFINEFILE(\"" + r.Given + "\"))"), "0");
    std::vector<std::string> refined;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().extension() == ".upd") refined.push_back(entry.path().filename().string());
    EXPECT_EQ(refined, std::vector<std::string>{r.Written});
    // The refined model differs from the one read: UPDATE brings it to the input file.
    MacrofunctionsWriteInput(dir.File(r.Written), 2);
    EXPECT_EQ(Run("WRITE(UPDATE())"), "0");
    TRietveld back;
    ASSERT_TRUE(back.ReadInputFile(input));
    EXPECT_EQ(back.PhaseCount(), 2);
  }
}

// Every host function the program registers is described in the notes on
// the macro language, by its name and arguments.
TEST(MacroFunctionsTest, EveryHostFunctionIsDocumented) {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "ZELVORA_SOURCE_DIR is not set (ctest sets it)";
  const std::string notes = TTempDir::Read(std::string(source) + "/docs/macro-language.md");
  const std::size_t section = notes.find("## Host functions");
  ASSERT_NE(section, std::string::npos);
  const std::string hosts = notes.substr(section, notes.find("\n## ", section + 1) - section);
  for (TMacroHost host : {mhMacroWindow, mhMainWindow})
    for (const std::string& name : MacroFunctionNames(host))
      EXPECT_NE(hosts.find("`" + name + "("), std::string::npos) << name << " is not described";
  const std::string count = "registers " + std::to_string(MacroFunctionNames(mhMacroWindow).size()) + " functions";
  EXPECT_NE(hosts.find(count), std::string::npos) << "the notes do not say: " << count;
}

// Every host function, found by walking the table: called with too few or
// too many arguments it is refused when the script compiles; called with
// arguments of the wrong type it answers, or stops the script with a
// message, and never lets a bare C++ exception (an empty handler's
// std::bad_function_call) out of the interpreter.
TEST_F(MacroLibraryTest, EveryHostFunctionTakesWrongArgumentsAsAMacroError) {
  MacrofunctionsWriteInput(dir.File("run.inp"));
  const auto call = [](const std::string& name, int count, const std::string& argument) {
    std::string args;
    for (int i = 0; i < count; ++i) args += (i ? ", " : "") + argument;
    return "WRITE(" + name + "(" + args + "))";
  };
  constexpr int MostArguments = 8;
  for (const std::string& name : MacroFunctionNames(mhMacroWindow)) {
    SCOPED_TRACE(name);
    // The one argument count the interpreter takes; every other is refused, with a message.
    std::vector<int> taken;
    for (int count = 0; count <= MostArguments; ++count) {
      source.SetText(call(name, count, "1"));
      if (basic.Compile() == 0) taken.push_back(count);
      else EXPECT_FALSE(panel.Caption().empty()) << count;
    }
    ASSERT_EQ(taken.size(), 1u);
    const int count = taken.front();
    for (const std::string& argument : {std::string("\"x\""), std::string("-7"), std::string("2.5")}) {
      SCOPED_TRACE(argument);
      // The program's own errors carry their message to the window that ran
      // the script; nothing else may leave it.
      std::string said;
      try {
        said = Run(call(name, count, argument) + "\nWRITE(\"after\")");
      } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().empty());
        continue;
      } catch (const std::exception& e) {
        ADD_FAILURE() << "a C++ exception left the interpreter: " << e.what();
        continue;
      }
      // A run stopped by a wrong argument says why; otherwise the script goes on.
      if (said.rfind("run: ", 0) == 0) {
        EXPECT_GT(said.size(), 5u);
      } else {
        EXPECT_TRUE(said.ends_with("after")) << said;
      }
    }
  }
}

// Every function registered on either window answers a call: none is
// registered without the code that runs it. Called with numbers, each runs,
// and so does the script after it.
TEST_F(MacroLibraryTest, EveryRegisteredFunctionAnswersACall) {
  for (TMacroHost host : {mhMacroWindow, mhMainWindow}) {
    TSBasic onHost;
    RegisterMacroFunctions(onHost, hooks, host);
    onHost.SetSource_Memo(&source);
    onHost.SetMessage_Panel(&panel);
    const auto functions = MacroFunctionArgs(host);
    ASSERT_EQ(functions.size(), MacroFunctionNames(host).size());
    for (const auto& [name, args] : functions) {
      SCOPED_TRACE(name);
      std::string call = name + "(";
      for (int i = 0; i < args; ++i) call += i == 0 ? "1" : ", 0";
      out.clear();
      source.SetText("WRITE(" + call + "))\nWRITE(\"after\")");
      ASSERT_EQ(onHost.Compile(), 0) << panel.Caption();
      EXPECT_EQ(onHost.Run(), 0) << panel.Caption();
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back(), "after");
    }
    CloseMacroTextFile();
  }
}

TEST_F(MacroLibraryTest, TextFileStates) {
  struct Step {
    const char* call;
    const char* result;
    int state;
  } steps[] = {
      {"EOFFILE()", "1", 0},
      {"READFILE()", "", 0},
      {"WRITEFILE(\"x\")", "2", 0},
      {"OPENFILE(\"  \")", "0", 0},  // a blank name names nothing
      {"OPENFILE(\"t.txt\")", "0", 1},
      {"WRITEFILE(\"first\")", "0", 3},
      {"WRITEFILE(\"second\")", "0", 3},
      {"OPENFILE(\"other.txt\")", "1", 3},
      {"READFILE()", "", 3},
      {"CLOSEFILE()", "0", 0},
      {"OPENFILE(\"t.txt\")", "0", 1},
      {"EOFFILE()", "0", 2},
      {"READFILE()", "first", 2},
      {"WRITEFILE(\"no\")", "2", 2},
      {"READFILE()", "second", 2},
      {"EOFFILE()", "1", 2},
      {"READFILE()", "", 2},
      {"CLOSEFILE()", "0", 0},
      {"OPENFILE(\"missing.txt\")", "0", 1},
      {"EOFFILE()", "1", 1},
      {"CLOSEFILE()", "0", 0},
      {"OPENFILE(\"/dev/zero\")", "0", 1},  // not a file to read lines from
      {"READFILE()", "", 1},
      {"EOFFILE()", "1", 1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Run(std::string("WRITE(") + s.call + ")"), s.result) << s.call;
    EXPECT_EQ(MacroFileState(), s.state) << s.call;
  }
  EXPECT_EQ(TTempDir::Read(dir.File("t.txt")), "first\nsecond\n");
}

TEST_F(MacroLibraryTest, FindFilesFillsTheArrayUntilItIsFull) {
  for (int i = 0; i < 8; ++i) dir.Write("f" + std::to_string(i) + ".dat", "");
  dir.Write("other.txt", "");
  EXPECT_EQ(Run("STRING S[5]\nWRITE(FINDFILES(\"*.dat\", S))\nWRITE(S[0])\nWRITE(S[4])"), "5|f0.dat|f4.dat");
  EXPECT_EQ(Run("STRING S[5]\nWRITE(FINDFILES(\"" + dir.File("*.txt") + "\", S))\nWRITE(S[0])\nWRITE(S[1])"),
            "1|other.txt|");
}

TEST_F(MacroLibraryTest, PlotShowsElementsUpToNAndASecondPlotReplacesThem) {
  const std::string program =
      "DOUBLE X[10]\nDOUBLE Y[10]\nINTEGER I\nFOR I = 0 TO 9\n X[I] = I\n Y[I] = I * I\nNEXT I\n"
      "WRITE(PLOT(X, Y, 2))";
  TCustomChart* chart = plot.Graph.Chart1;
  EXPECT_EQ(Run(program), "0");
  ASSERT_EQ(chart->NumberOfSeries(), 1);
  ASSERT_EQ(chart->SeriesAt(0)->Count(), 3);
  EXPECT_EQ(chart->SeriesAt(0)->YValues()->GetValue(2), 4.0);
  EXPECT_EQ(chart->SeriesAt(0)->PointColor(0), clRed);
  EXPECT_EQ(Run(program), "0");
  ASSERT_EQ(chart->NumberOfSeries(), 1);
  ASSERT_EQ(chart->SeriesAt(0)->Count(), 3);
  EXPECT_EQ(chart->SeriesAt(0)->PointColor(0), TColor(16711680));
  EXPECT_EQ(plot.Shown, 2);
  EXPECT_TRUE(plot.Graph.Visible());
  // n beyond the arrays stops at their end.
  EXPECT_EQ(Run("DOUBLE X[4]\nDOUBLE Y[2]\nWRITE(PLOT(X, Y, 100))"), "0");
  EXPECT_EQ(chart->SeriesAt(0)->Count(), 2);
}

TEST_F(MacroLibraryTest, PlotRietveldShowsTheRunsPattern) {
  MacrofunctionsWriteInput(dir.File("run.inp"));
  EXPECT_EQ(Run("WRITE(PLOTRIETVELD(1))"), "0");  // no run: nothing
  EXPECT_TRUE(plotted.empty());
  EXPECT_EQ(Run("A = OPENRIETVELD(\"run\")\nA = STARTRIETVELD()\nWRITE(PLOTRIETVELD(5))"), "0");
  EXPECT_EQ(plotted, std::vector<int>{1});
  ASSERT_NE(RefinePlotData, nullptr);
  EXPECT_EQ(RefinePlotData->HistogramRef(), Model->Histogram(THistogramNo(1)));
}

// A start that failed left no pattern: PLOTRIETVELD reports that with the
// code of a refused operation and shows no empty chart.
TEST_F(MacroLibraryTest, PlotRietveldAfterAFailedStartReportsTheFailure) {
  MacrofunctionsWriteInput(dir.File("run.inp"));
  fake.Set("startError", 6);
  EXPECT_EQ(Run("A = OPENRIETVELD(\"run\")\nWRITE(STARTRIETVELD())\nWRITE(PLOTRIETVELD(1))"), "6|499");
  EXPECT_TRUE(plotted.empty());
}

// The data file of a macro's run is the one the refinement window's run of
// the model takes: the one SETDATAFILE named; else, with "Automatically
// assign datafile name" ticked, the model's own beside its file (the engine
// adds the extension of the model's data format), whether OPENRIETVELD got
// the name with its extension or without. Unticked, the name as the script
// gave it. The data file the refinement window shows follows the model, as
// after File > Open: another model's is not kept.
TEST_F(MacroLibraryTest, StartRietveldTakesTheDataFileAsTheRefinementWindowDoes) {
  MacrofunctionsWriteInput(dir.File("run.inp"));
  dir.Write("run.dat", "");
  struct TRestore {
    ~TRestore() { AssignDatafile = false; }
  } restore;
  struct TCase {
    bool Assign;
    std::string Open, SetData, Data, Shown;
  };
  const TCase cases[] = {
      {true, "run.inp", "", "run", "run.dat"},        {true, "run", "", "run", "run.dat"},
      {true, "run.inp", "d.dat", "d.dat", "run.dat"}, {false, "run", "", "run", ""},
      {false, "run.inp", "", "run.inp", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Open + (c.Assign ? " assigned" : "") + " " + c.SetData);
    AssignDatafile = c.Assign;
    DataFileName = "other.dat";
    const std::string set = c.SetData.empty() ? "" : "A = SETDATAFILE(\"" + c.SetData + "\")\n";
    EXPECT_EQ(Run("A = OPENRIETVELD(\"" + c.Open + "\")\n" + set + "WRITE(STARTRIETVELD())"), "0");
    EXPECT_EQ(fake.Text("data"), c.Data);
    EXPECT_EQ(DataFileName, c.Shown);
  }
}

TEST_F(MacroLibraryTest, FilesAndMenusAndOutput) {
  dir.Write("a.txt", "a");
  EXPECT_EQ(Run("WRITE(DELETEFILE(\"a.txt\"))\nWRITE(DELETEFILE(\"a.txt\"))\nWRITE(DELETEFILE(3))\n"
                "WRITE(MOVEFILE(\"x\", \"y\"))"),
            "0|502|499|499");
  dir.Write("b.txt", "b");
  EXPECT_EQ(Run("WRITE(RENAMEFILE(\"b.txt\", \"c.txt\"))"), "499");
  EXPECT_TRUE(FileExists(dir.File("c.txt")));
  source.SetText("A = RENAMEFILE(\"b.txt\", \"d.txt\")");
  ASSERT_EQ(basic.Compile(), 0);
  EXPECT_THROW(basic.Run(), EInOutError);

  EXPECT_EQ(Run("WRITE(ADDMENU(\"Tools\", \"Go\", \"go.rib\"))\nWRITE(ADDMENU(\"Tools\", 1, \"go.rib\"))"), "0|1");
  EXPECT_EQ(menu, std::vector<std::string>{"Tools/Go/go.rib"});
  EXPECT_EQ(Run("WRITE(1.5)\nWRITE(7)\nWRITE(\"text\")\nWRITE(0.1)"), "1.5|7|text|0.1");
  EXPECT_EQ(Run("WRITE(1)\nA = CLEARSCR()\nWRITE(2)"), "2");
  EXPECT_EQ(Run("WRITE(SETDATAFILE(\"d.dat\"))\nWRITE(SETDATAFILE(1))"), "0|0");
  EXPECT_EQ(Refinement->DataFileName, "d.dat");
  EXPECT_EQ(MacroDataName(), "d.dat");
}

}  // namespace

namespace {

TEST_F(MacroLibraryTest, ParameterValuesInTheModelAndWithoutOne) {
  EXPECT_EQ(Run("WRITE(GETVALUE(1, 0, 0, 14))\nWRITE(SETVALUE(1, 0, 0, 14, 2.5))"), "0|0");
  MacrofunctionsWriteInput(dir.File("run.inp"));
  EXPECT_EQ(Run("A = OPENRIETVELD(\"run\")\nWRITE(SETVALUE(1, 0, 0, 14, 2.5))\nWRITE(GETVALUE(1, 0, 0, 14))"), "0|2.5");
  delete Refinement;
  Refinement = nullptr;
  EXPECT_EQ(Run("WRITE(GETPARAMETER(1, 0, 0, 14))\nWRITE(SETPARAMETER(1, 0, 0, 14, 1.0))\nWRITE(GETFIT(1))"), "0|0|0");
  EXPECT_EQ(Run("WRITE(SETDATAFILE(\"d.dat\"))"), "499");
}

TEST_F(MacroLibraryTest, FileDialogsReturnTheChosenFileOrNothing) {
  TOpenDialog open(nullptr);
  hooks.OpenDialog = &open;
  guitest::TCommonDialogResponder answers;
  answers.Do([](TCommonDialog* d) {
    auto* o = static_cast<TOpenDialog*>(d);
    EXPECT_EQ(o->FileName, "start.rib");
    EXPECT_EQ(o->Filter.Text(), "Macros|*.rib");
    o->FileName = "/chosen/x.rib";
    return true;
  });
  answers.Do([](TCommonDialog*) { return false; });
  EXPECT_EQ(Run("WRITE(OPENDIALOG(\"start.rib\", \"Macros|*.rib\"))\nWRITE(OPENDIALOG(\"a\", \"b\"))\n"
                "WRITE(OPENDIALOG(\"a\", 2))\nWRITE(SAVEDIALOG(\"a\", \"b\"))"),
            "/chosen/x.rib|||");
  EXPECT_EQ(answers.Count(), 2);
}

}  // namespace

#include <sys/stat.h>

#include "app/components/filecopier.h"
#include "app/components/launcher.h"

namespace {

TEST_F(MacroLibraryTest, ExecuteWaitRunsTheProgramToItsEnd) {
  const std::string program = dir.Write("job.sh", "#!/bin/sh\necho done > " + dir.File("job.out") + "\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  TExFile wait(nullptr);
  wait.SetWaitUntilDone(true);
  hooks.ExFileWait = &wait;
  EXPECT_EQ(Run("A = EXECUTEWAIT(\"" + program + "\")\nA = EXECUTEWAIT(3)\nWRITE(1)"), "1");
  EXPECT_EQ(TTempDir::Read(dir.File("job.out")), "done\n");
  EXPECT_EQ(wait.ProcFileName(), program);
}

// What the script wrote is in the file when it hands the file on, before
// CLOSEFILE: to a program it waits for and to the copier.
TEST_F(MacroLibraryTest, LinesWrittenAreInTheFileWhenTheScriptHandsItOn) {
  const std::string text = dir.File("t.txt"), seen = dir.File("seen.txt"), copy = dir.File("copy.txt");
  const std::string program = dir.Write("look.sh", "#!/bin/sh\ncat " + text + " > " + seen + "\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  TExFile wait(nullptr);
  wait.SetWaitUntilDone(true);
  hooks.ExFileWait = &wait;
  TFileCopy copier(nullptr);
  hooks.FileCopy = &copier;
  EXPECT_EQ(Run("A = OPENFILE(\"" + text + "\")\nA = WRITEFILE(\"one\")\nA = EXECUTEWAIT(\"" + program +
                "\")\nA = WRITEFILE(\"two\")\nA = COPYFILE(\"" + text + "\", \"" + copy +
                "\")\nA = WRITEFILE(\"three\")\nWRITE(1)"),
            "1");
  EXPECT_EQ(TTempDir::Read(seen), "one\n");
  EXPECT_EQ(TTempDir::Read(copy), "one\ntwo\n");
  EXPECT_EQ(MacroFileState(), 3);
  EXPECT_TRUE(CloseMacroTextFile());
  EXPECT_EQ(TTempDir::Read(text), "one\ntwo\nthree\n");
}

}  // namespace

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/dynlib.h"

namespace {

TEST_F(MacroLibraryTest, ScriptRefinesAnExampleWithTheStandInEngine) {
  HMODULE engine = LoadLibrary("zudezez.dll");
  if (engine == nullptr) GTEST_SKIP() << "the engine library is not built";
  FreeLibrary(engine);
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "ZELVORA_SOURCE_DIR is not set (ctest sets it)";
  const std::string examples = std::string(source) + "/examples/";
  std::filesystem::copy_file(examples + "xray-cw.inp", dir.File("xray-cw.inp"));
  std::filesystem::copy_file(examples + "xray-cw.dat", dir.File("xray-cw.dat"));
  delete Refinement;
  Refinement = nullptr;  // the functions make their own binding
  const std::string out =
      Run("SINGLE FIRST\nSINGLE LAST\n"
          "WRITE(OPENRIETVELD(\"xray-cw\"))\nWRITE(STARTRIETVELD())\nWRITE(STEPRIETVELD(1))\nFIRST = GETFIT(1)\n"
          "WRITE(STEPRIETVELD(5))\nLAST = GETFIT(1)\nWRITE(LAST <= FIRST)\nWRITE(LAST > 0)\n"
          "WRITE(ENDRIETVELD())\nWRITE(GETERROR())\nWRITE(UPDATE())");
  EXPECT_EQ(out, "0|0|0|0|1|1|0|No error.|0");
  EXPECT_TRUE(FileExists(dir.File("xray-cw.out")));
  EXPECT_EQ(TTempDir::Read(dir.File("xray-cw.inp")).empty(), false);
  for (const std::string& t : dialogs.Texts()) ADD_FAILURE() << t;
}

}  // namespace
