// The interpreter component: compile and run messages, program sources and
// the compiled-code file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "basic/errors.h"
#include "macrotest.h"
#include "platform/rtl/textfile.h"
#include "support/failedrows.h"
#include "support/tempdir.h"

namespace {

std::string Lines(int n, const std::string& line) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\n";
  return s;
}

TEST(Component, CompileErrorMessageHasHeadlineAndLine) {
  TMacro m;
  m.Basic.SetHeadline("Error");
  TSBMessageText label;
  m.Basic.SetMessage_Label(&label);
  EXPECT_EQ(m.Compile(Lines(11, "X = 1") + "IF * THEN"), 9);
  EXPECT_EQ(m.Message(), "Error: Invalid statement. Line:0012");
  EXPECT_EQ(label.Caption(), m.Message());
  // A good compile clears the captions.
  EXPECT_EQ(m.Compile("X = 1"), 0);
  EXPECT_EQ(m.Message(), "");
  EXPECT_EQ(label.Caption(), "");
}

TEST(Component, RunTimeReport) {
  TMacro m;
  m.Basic.SetMax_Count(5);
  EXPECT_EQ(m.Run("X = 1\nINTEGER I\nDO\nI = I + 1\nLOOP"), "compile 150");
  EXPECT_EQ(m.Run("INTEGER I\nX = 1\nDO\nI = I + 1\nLOOP"), "run 310");
  // The loop jumps back to the assignment in line 4 (entry 1), which exceeds the limit first.
  EXPECT_EQ(m.Message(), " Run time error :310  IP:0001   Line:0004.  Too many cycles");
}

TEST(Component, LibraryLinesShiftLineNumbers) {
  TTempDir dir;
  const std::string library = dir.Write("lib.rib", Lines(9, "// library") +
                                                       "FUNCTION TWICE(X AS INTEGER) AS INTEGER\n"
                                                       " TWICE = X * 2\nEND FUNCTION\n");
  TMacro m;
  m.Basic.SetSource_Library(library);
  EXPECT_EQ(m.Run("OUT(TWICE(21))"), "42");
  EXPECT_EQ(m.Basic.Source().LibraryLines, 12);
  EXPECT_EQ(m.Compile("IF * THEN"), 9);
  EXPECT_EQ(m.Message(), ": Invalid statement. Line:0001");
  // Run-time errors count from the first program line too.
  m.Basic.SetMax_Count(3);
  EXPECT_EQ(m.Run("INTEGER I\nDO\nI = I + 1\nLOOP"), "run 310");
  // The DO mark is the first entry and stays: it exceeds the limit first.
  EXPECT_EQ(m.Message(), " Run time error :310  IP:0000   Line:0002.  Too many cycles");
}

TEST(Component, ContinuedStatementReportsItsLastLine) {
  TMacro m;
  EXPECT_EQ(m.Compile("X = 1\nY = 1 + _\n 2 * _\n * 3"), 37);
  EXPECT_EQ(m.Basic.Checker().ErrorLine, 3);
  // Only a "_" that ends the line continues it: before a comment it is a name,
  // and the next line stands alone.
  EXPECT_EQ(m.Compile("X = 1 + _ // more below\n 2\nOUT(X)"), 141);
  EXPECT_EQ(m.Basic.Checker().ErrorLine, 1);
  EXPECT_EQ(m.Run("X = 1 + _\n 2 // the sum\nOUT(X)"), "3");
}

TEST(Component, CommentsOnlyGiveTheEndEntryAlone) {
  TMacro m;
  EXPECT_EQ(m.Compile("// nothing\n\n   // at all\n"), 0);
  ASSERT_EQ(m.Basic.Code().CodeCount(), 1);
  EXPECT_EQ(m.Basic.Code().Codes[0].Op.Kind, skQuite);
}

TEST(Component, CommentMarkInsideStringCutsTheLine) {
  TMacro m;
  EXPECT_EQ(m.Compile("S = \"http://x\""), 1);
}

TEST(Component, RunAfterFailedCompileCompilesAgainAndFails) {
  TMacro m;
  EXPECT_EQ(m.Compile("IF"), 6);
  EXPECT_EQ(m.Basic.Code().CodeCount(), 0);
  EXPECT_EQ(m.Basic.Run(), 6);
  // Fixing the source lets Run compile it.
  m.Memo.SetText("OUT(1)");
  m.Out.clear();
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), "1");
}

TEST(Component, CodeRunsAgainFromItsVariables) {
  TMacro m;
  ASSERT_EQ(m.Compile("INTEGER N\nN = N + 1\nOUT(N)"), 0);
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), "1|2");
}

// A statement that needs more registers than there are (151) compiles, as
// every statement of the language does; the operands past the last register
// have no variable, so the statement stops the run with "Invalid pointer"
// (306) on its line when it is reached, after what ran before it, and never
// when it is not reached. The compiled code keeps it so through a save.
// Once such a statement was refused when the program compiled (198).
TEST(Component, AStatementPastTheRegistersFailsWhenItRuns) {
  // Each "+" grouped from the left takes one more register; lines are
  // continued since a line holds at most 255 characters.
  auto sum = [](int terms, const std::string& term = "1") {
    std::string s = term;
    for (int i = 1; i < terms; ++i) s += (i % 30 == 0 ? " + _\n" : " + ") + term;
    return s;
  };
  const std::string big = sum(160);
  const int lines = 1 + static_cast<int>(std::count(big.begin(), big.end(), '\n'));
  struct TRow {
    const char* What;
    std::string Program;
    std::string Out;  // what ran before the statement stopped the run
    int Line;         // of the error (1-based); 0: the run ends without one
    bool Saved = false;
  };
  const std::vector<TRow> rows = {
      {"an assignment", "OUT(1)\nX = " + big + "\nOUT(2)", "1", 1 + lines},
      {"a string joined", "STRING S\nOUT(1)\nS = " + sum(160, "\"a\"") + "\nOUT(S)", "1", 2 + lines},
      {"a call's argument", "OUT(1)\nOUT(" + big + ")\nOUT(2)", "1", 1 + lines},
      {"a condition", "OUT(1)\nIF " + big + " > 0 THEN\nOUT(2)\nEND IF", "1", 1 + lines},
      {"a loop's limit", "INTEGER I\nFOR I = 1 TO " + big + "\nOUT(I)\nNEXT I", "", 1 + lines},
      {"a function's result", "FUNCTION F AS INTEGER\nRETURN " + big + "\nEND FUNCTION\nOUT(1)\nOUT(F())\nOUT(2)", "1",
       1 + lines},
      {"a branch not taken", "OUT(1)\nIF 0 THEN\nX = " + big + "\nEND IF\nOUT(2)", "1|2", 0},
      {"saved and read back", "OUT(1)\nX = " + big + "\nOUT(2)", "1", 1 + lines, true},
      {"just enough registers", "X = " + sum(150) + "\nOUT(X)", "150", 0},
  };
  TFailedRows failed;
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    failed.Next();
    TMacro m;
    m.Out.clear();
    EXPECT_EQ(m.Compile(r.Program), 0) << m.Message();
    if (r.Saved) {
      TSBWriter w;
      m.Basic.WriteCompiledCode(w);
      TMacro read;
      TSBReader back(w.Data());
      EXPECT_TRUE(read.Basic.ReadCompiledCode(back));
      EXPECT_EQ(read.Basic.Run(), r.Line ? 306 : 0);
      EXPECT_EQ(Joined(read.Out), r.Out);
    } else {
      EXPECT_EQ(m.Basic.Run(), r.Line ? 306 : 0);
      EXPECT_EQ(Joined(m.Out), r.Out);
      if (r.Line) {
        EXPECT_EQ(m.Basic.Code().Error.ErrorLine + 1, r.Line);
        EXPECT_NE(m.Message().find("Invalid pointer"), std::string::npos) << m.Message();
      }
    }
  }
  EXPECT_EQ(failed.Count(), 0) << "of " << rows.size() << " rows";
}

TEST(Component, AddFunctionAfterCompileDropsTheCode) {
  TMacro m;
  ASSERT_EQ(m.Compile("OUT(1)"), 0);
  TSBHostFunctions::Add(
      m.Basic, "NOP", [](TSBCodeList&, TSBResultCell&) {}, tcInteger, 0);
  EXPECT_EQ(m.Basic.Code().CodeCount(), 0);
  EXPECT_EQ(m.Run("NOP()\nOUT(2)"), "2");
  EXPECT_THROW(TSBHostFunctions::Add(
                   m.Basic, "BAD", [](TSBCodeList&, TSBResultCell&) {}, '5', 0),
               EInvalidOperation);
}

TEST(Component, RefusedHostFunctionKeepsTheCompiledProgram) {
  TMacro m;
  ASSERT_EQ(m.Compile("FUNCTION TWICE(X AS INTEGER) AS INTEGER\n TWICE = X * 2\nEND FUNCTION\nOUT(TWICE(4))"), 0);
  const int entries = m.Basic.Code().CodeCount();
  const std::size_t functions = m.Basic.FunctionList().size();
  for (const auto& [code, count] : {std::pair{'5', 0}, std::pair{tcUser, 0}, std::pair{tcInteger, -1}})
    EXPECT_THROW(TSBHostFunctions::Add(
                     m.Basic, "BAD", [](TSBCodeList&, TSBResultCell&) {}, code, count),
                 EInvalidOperation)
        << code << count;
  EXPECT_EQ(m.Basic.Code().CodeCount(), entries);
  EXPECT_EQ(m.Basic.FunctionList().size(), functions);
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), "8");
}

TEST(Component, HostCannotReenterTheRunningComponent) {
  TMacro m;
  TSBHostFunctions::Add(
      m.Basic, "AGAIN", [&m](TSBCodeList&, TSBResultCell&) { m.Basic.Run(); }, tcInteger, 0);
  ASSERT_EQ(m.Compile("AGAIN()"), 0);
  EXPECT_THROW(m.Basic.Run(), EInvalidOperation);
  // The component is usable afterwards.
  EXPECT_EQ(m.Run("OUT(5)"), "5");
}

// ---- Sources --------------------------------------------------------------------

TEST(Sources, FileAfterMemoForgetsTheMemo) {
  TTempDir dir;
  TMacro m;
  m.Memo.SetText("OUT(\"memo\")");
  m.Basic.SetSource_File(dir.Write("p.rib", "OUT(\"file\")\n"));
  EXPECT_EQ(m.Basic.Source_Memo(), nullptr);
  EXPECT_EQ(m.Basic.Compile(), 0);
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), "file");
}

TEST(Sources, LibraryAndProgramLines) {
  TTempDir dir;
  TSBSource s;
  s.SetLibraryFile(dir.Write("lib.rib", Lines(10, "X = 1")));
  s.SetFileName(dir.Write("p.rib", Lines(5, "Y = 2")));
  s.LoadText();
  EXPECT_EQ(s.Lines.size(), 15u);
  EXPECT_EQ(s.LibraryLines, 10);
  // No source set: the lines of the last load stay.
  s.SetFileName("");
  s.LoadText();
  EXPECT_EQ(s.Lines.size(), 15u);
  EXPECT_EQ(s.LibraryLines, 10);
}

TEST(Sources, SettersExcludeEachOther) {
  TSBSource s;
  TSBStringsSource memo("X"), dbMemo("Y");
  TSBMemoryDataSource data;
  s.SetMemo(&memo);
  s.SetDataField("");  // an empty value only stores it
  EXPECT_EQ(s.Memo(), &memo);
  s.SetDataField("PROGRAM");
  EXPECT_EQ(s.Memo(), nullptr);
  s.SetDataSource(&data);
  EXPECT_EQ(s.DataField(), "PROGRAM");
  s.SetDBMemo(&dbMemo);
  EXPECT_EQ(s.DataSource(), nullptr);
  EXPECT_EQ(s.DataField(), "");
  s.SetFileName("x.rib");
  EXPECT_EQ(s.DBMemo(), nullptr);
}

TEST(Sources, DataFieldProgram) {
  TMacro m;
  TSBMemoryDataSource data;
  data.Fields["PROGRAM"] = "OUT(1)\r\nOUT(2)\r\n";
  m.Basic.SetSource_DataSource(&data);
  m.Basic.SetSource_DataField("PROGRAM");
  EXPECT_EQ(m.Basic.Compile(), 0);
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), "1|2");
  m.Basic.SetSource_DataField("MISSING");
  EXPECT_THROW(m.Basic.Compile(), Exception);
}

TEST(Sources, TextSourcesAndDatasets) {
  TTempDir dir;
  TSBFileSource file(dir.Write("p.rib", "A\r\nB\rC\n"));
  EXPECT_EQ(file.GetLines(), (std::vector<std::string>{"A", "B", "C"}));
  TSBSource s;
  TSBStringsSource db("X\nY");
  s.SetDBMemo(&db);
  s.LoadText();
  EXPECT_EQ(s.Lines, (std::vector<std::string>{"X", "Y"}));
  // A data source without a dataset gives the library lines alone.
  TSBMemoryDataSource data;
  data.DataSet = false;
  s.SetLibraryFile(dir.Write("lib.rib", "L1\nL2\n"));
  s.SetDataSource(&data);
  s.SetDataField("PROGRAM");
  s.LoadText();
  EXPECT_EQ(s.Lines, (std::vector<std::string>{"L1", "L2"}));
  EXPECT_EQ(s.LibraryLines, 2);
  TSBFileSource missing(dir.File("none.rib"));
  EXPECT_THROW(missing.GetLines(), EFOpenError);
}

TEST(Sources, MissingFileRaisesAndKeepsTheCode) {
  TMacro m;
  ASSERT_EQ(m.Compile("OUT(7)"), 0);
  m.Basic.SetSource_File("/nonexistent/dir/prog.rib");
  EXPECT_THROW(m.Basic.Compile(), EFOpenError);
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), "7");
}

// A named pipe or a link to /dev/zero as the source, the library or the compiled-code file is refused at once
// (a pipe without a writer would block, /dev/zero would never end): the source raises, the code file is
// passed over for the source and never replaced by the code of the compile.
TEST(Sources, PipesAndDevicesAreRefusedAtOnce) {
  TTempDir dir;
  const std::string fifo = dir.File("pipe.rib");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = dir.File("zero.rib");
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string& name : {fifo, zero}) {
    SCOPED_TRACE(name);
    TMacro source;
    ASSERT_EQ(source.Compile("OUT(7)"), 0);
    source.Basic.SetSource_File(name);
    EXPECT_THROW(source.Basic.Compile(), EFileKind);
    TSBSource library;
    library.SetLibraryFile(name);
    library.SetFileName(dir.Write("p.rib", "OUT(1)\n"));
    EXPECT_THROW(library.LoadText(), EFileKind);

    TMacro coded;
    coded.Basic.SetCode_File(name);
    coded.Memo.SetText("OUT(3)");
    coded.Basic.SetSource_Memo(&coded.Memo);
    EXPECT_EQ(coded.Basic.Run(), 0);
    EXPECT_EQ(Joined(coded.Out), "3");
  }
  // The compile did not save its code over the pipe or through the link.
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat(zero.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// ---- Compiled code -------------------------------------------------------------------

const char* const CodedProgram =
    "CLASS ACC\n DOUBLE TOTAL\n INTEGER COUNT\n FUNCTION ADD(X AS DOUBLE) AS DOUBLE\n  TOTAL = TOTAL + X\n"
    "  INC COUNT\n  ADD = TOTAL\n END FUNCTION\nEND CLASS\n"
    "FUNCTION FACT(N AS INTEGER) AS INTEGER\n IF N <= 1 THEN\n  RETURN 1\n END IF\n FACT = N * FACT(N - 1)\n"
    "END FUNCTION\n"
    "ACC A\nINTEGER I\nSTRING S\nFOR I = 1 TO 4\n A.ADD(I * 1.5)\nNEXT I\nS = \"n=\" + STR(A.COUNT)\n"
    "OUT(S)\nOUT(A.TOTAL)\nOUT(FACT(5))\nGOTO DONE\nOUT(\"skipped\")\nDONE: OUT(GETTOKEN(\"a b c\", \" \", 3))";

const char* const CodedOutput = "n=4.000|15|120|c";

TEST(CompiledCode, RunsFromTheFileInAFreshComponent) {
  TTempDir dir;
  const std::string code = dir.File("prog.sbc");
  {
    TMacro m;
    m.Basic.SetCode_File(code);
    EXPECT_EQ(m.Run(CodedProgram), CodedOutput) << m.Message();
  }
  TMacro fresh;
  fresh.Basic.SetCode_File(code);
  fresh.Memo.SetText("OUT(\"source was compiled\")");
  EXPECT_EQ(fresh.Basic.Run(), 0) << fresh.Message();
  EXPECT_EQ(Joined(fresh.Out), CodedOutput);
}

TEST(CompiledCode, RefusedWithAnotherSetOfHostFunctions) {
  TTempDir dir;
  const std::string code = dir.File("prog.sbc");
  {
    TMacro m;
    m.Basic.SetCode_File(code);
    ASSERT_EQ(m.Compile(CodedProgram), 0);
  }
  TMacro other;
  TSBHostFunctions::Add(
      other.Basic, "EXTRA", [](TSBCodeList&, TSBResultCell&) {}, tcInteger, 0);
  other.Basic.SetCode_File(code);
  other.Memo.SetText("OUT(\"source was compiled\")");
  EXPECT_EQ(other.Basic.Run(), 0);
  EXPECT_EQ(Joined(other.Out), "source was compiled");
}

TEST(CompiledCode, DataField) {
  TSBMemoryDataSource data;
  {
    TMacro m;
    m.Basic.SetCode_DataSource(&data);
    m.Basic.SetCode_DataField("CODE");
    ASSERT_EQ(m.Compile(CodedProgram), 0);
  }
  ASSERT_EQ(data.Fields.count("CODE"), 1u);
  TMacro fresh;
  fresh.Basic.SetCode_DataField("CODE");
  fresh.Basic.SetCode_DataSource(&data);
  fresh.Memo.SetText("OUT(0)");
  EXPECT_EQ(fresh.Basic.Run(), 0);
  EXPECT_EQ(Joined(fresh.Out), CodedOutput);
}

TEST(CompiledCode, CodeFileAndCodeFieldExcludeEachOther) {
  TSBasic b;
  TSBMemoryDataSource data;
  b.SetCode_File("x.sbc");
  b.SetCode_DataSource(&data);
  EXPECT_EQ(b.Code_File(), "");
  b.SetCode_File("y.sbc");
  EXPECT_EQ(b.Code_DataSource(), nullptr);
  b.SetCode_DataField("F");
  EXPECT_EQ(b.Code_File(), "");
}

// The stream of CodedProgram, compiled by a component with OUT registered.
std::string CompiledBytes() {
  TMacro m;
  EXPECT_EQ(m.Compile(CodedProgram), 0);
  TSBWriter w;
  m.Basic.WriteCompiledCode(w);
  return w.Data();
}

bool Loads(const std::string& bytes) {
  TMacro m;
  TSBReader r(bytes);
  return m.Basic.ReadCompiledCode(r);
}

TEST(CompiledCode, WrittenCodeReadsBackAndRunsTheSame) {
  const std::string bytes = CompiledBytes();
  TMacro m;
  TSBReader r(bytes);
  ASSERT_TRUE(m.Basic.ReadCompiledCode(r));
  TSBWriter again;
  m.Basic.WriteCompiledCode(again);
  EXPECT_TRUE(again.Data() == bytes);
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), CodedOutput);
}

TEST(CompiledCode, EveryTruncationIsRefused) {
  const std::string bytes = CompiledBytes();
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(Loads(bytes.substr(0, n))) << "cut at " << n;
  EXPECT_FALSE(Loads(bytes + '\0'));
}

TEST(CompiledCode, DamagedFieldsAreRefused) {
  const std::string good = CompiledBytes();
  ASSERT_TRUE(Loads(good));
  // Overwrite the 32-bit value at an offset found from the stream's layout.
  auto patched = [&](std::size_t at, int32_t v) {
    std::string s = good;
    for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
    return s;
  };
  const std::size_t afterSignature = 1 + 21;
  EXPECT_FALSE(Loads(patched(afterSignature, 19971507)));     // version stamp
  EXPECT_FALSE(Loads(patched(afterSignature + 4, 6)));        // base type count
  EXPECT_FALSE(Loads(patched(afterSignature + 8, 1000000)));  // type count
  EXPECT_FALSE(Loads(patched(afterSignature + 8, -1)));
  std::string foreign = good;
  foreign[1] = 'X';
  EXPECT_FALSE(Loads(foreign));
}

TEST(CompiledCode, EveryByteFlipIsRefusedOrSafe) {
  // A flipped byte either makes the stream unreadable or leaves one whose
  // run ends in an orderly way; nothing crashes (checked under the sanitizers).
  const std::string good = CompiledBytes();
  int refused = 0;
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x5A);
    TMacro m;
    m.Basic.SetMax_Count(1000);
    TSBReader r(s);
    if (!m.Basic.ReadCompiledCode(r)) {
      ++refused;
      EXPECT_EQ(m.Basic.Code().CodeCount(), 0);
      continue;
    }
    m.Basic.Run();
  }
  EXPECT_GT(refused, static_cast<int>(good.size() / 4));
}

// A host function that walks its argument element by element stops where the storage ends; an argument
// whose element has no size would never get there. Such code is refused when it is loaded.
TEST(CompiledCode, OperandsWithoutElementSizeAreRefused) {
  const auto hostile = [](const std::function<void(TSBReg&, const TSBTypeList&)>& retype) {
    TMacro m;
    TSBHostFunctions::Add(
        m.Basic, "WALK",
        [](TSBCodeList& l, TSBResultCell&) {
          int e = 0;
          while (e < 1000000 && GetArgPtr(l, 0, e)) ++e;
        },
        '1', 1);
    EXPECT_EQ(m.Compile("CLASS E\n INTEGER X\nEND CLASS\nSTRING S\nWALK(S)"), 0);
    TSBCodeList& code = m.Basic.Code();
    int pushes = 0;
    for (TSBCode& c : code.Codes)
      if (c.Op.Kind == skPush) {
        retype(c.A, *code.Types);
        ++pushes;
      }
    EXPECT_EQ(pushes, 1);
    TSBWriter w;
    m.Basic.WriteCompiledCode(w);
    return w.Data();
  };
  const auto userType = [](const TSBTypeList& types) {
    for (std::size_t k = 0; k < types.size(); ++k)
      if (types[k]->TypeCode == tcUser) return static_cast<int32_t>(k);
    return int32_t{-1};
  };
  const auto loads = [](const std::string& bytes) {
    TMacro m;
    TSBHostFunctions::Add(
        m.Basic, "WALK", [](TSBCodeList&, TSBResultCell&) {}, '1', 1);
    TSBReader r(bytes);
    const bool read = m.Basic.ReadCompiledCode(r);
    EXPECT_EQ(m.Basic.Code().CodeCount() > 0, read);
    return read;
  };
  // The untouched stream loads, and so does the code of a class without fields (a field line naming no
  // field), whose objects have no storage to walk: a compile's code always reads back.
  EXPECT_TRUE(loads(hostile([](TSBReg&, const TSBTypeList&) {})));
  {
    const char* program =
        "CLASS C\n INTEGER \x05\n FUNCTION SET(V AS INTEGER) AS INTEGER\n END FUNCTION\nEND CLASS\n"
        "FUNCTION C.SET AS INTEGER\n N = V\n SET = N * 2\nEND FUNCTION\nC X\nOUT(X.SET(4))";
    TMacro m;
    ASSERT_EQ(m.Compile(program), 0);
    const int result = m.Basic.Run();  // a method of an object without storage: 306
    TSBWriter w;
    m.Basic.WriteCompiledCode(w);
    TMacro fresh;
    TSBReader r(w.Data());
    ASSERT_TRUE(fresh.Basic.ReadCompiledCode(r));
    EXPECT_EQ(fresh.Basic.Run(), result);
    EXPECT_EQ(fresh.Out, m.Out);
  }
  const struct {
    const char* Case;
    std::function<void(TSBReg&, const TSBTypeList&)> Retype;
  } cases[] = {
      {"no type code", [](TSBReg& r, const TSBTypeList&) { r.TypeCode = tcNone; }},
      {"a type of size 0",
       [&](TSBReg& r, const TSBTypeList& types) {
         r.TypeCode = tcUser;
         r.TypeIndex = userType(types);
         types[static_cast<std::size_t>(r.TypeIndex)]->Size = 0;
         types[static_cast<std::size_t>(r.TypeIndex)]->Fields.clear();
       }},
      {"a type the list does not have",
       [](TSBReg& r, const TSBTypeList& types) {
         r.TypeCode = tcUser;
         r.TypeIndex = static_cast<int32_t>(types.size());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    EXPECT_FALSE(loads(hostile(c.Retype)));
  }
}

TEST(CompiledCode, UnreadableCodeFileCompilesTheSource) {
  TTempDir dir;
  TMacro m;
  m.Basic.SetCode_File(dir.Write("bad.sbc", "not compiled code at all"));
  m.Memo.SetText("OUT(3)");
  EXPECT_EQ(m.Basic.Run(), 0);
  EXPECT_EQ(Joined(m.Out), "3");
  // The compile replaced the file with good code.
  TMacro reader;
  reader.Basic.SetCode_File(m.Basic.Code_File());
  reader.Memo.SetText("OUT(0)");
  EXPECT_EQ(reader.Basic.Run(), 0);
  EXPECT_EQ(Joined(reader.Out), "3");
}

// Compile and run messages say what went wrong: a name called that is no
// function, the block left open or closed out of turn, how many parameters a
// function takes, a number pattern that places no digit.
TEST(Component, MessagesNameTheFault) {
  const struct {
    const char* Program;
    const char* Message;
  } cases[] = {
      {"X = FOO(1)", "Unknown identifier 'FOO'. Line:0001"},
      {"X = 1\nIF X == 1 THEN\nY = LEN(\"a\") + 1\nEND IF", "Unknown identifier 'LEN'. Line:0003"},
      {"IF 1 THEN\nX = 1", "Invalid statement: IF without END IF. Line:0002"},
      {"FOR I = 1 TO 2\nIF 1 THEN\nX = 1\nEND IF", "Invalid statement: FOR without NEXT. Line:0004"},
      {"DO\nX = 1", "Invalid statement: DO without LOOP. Line:0002"},
      {"SELECT CASE 1\nCASE 1\nX = 1", "Invalid statement: CASE without END SELECT. Line:0003"},
      {"FOR I = 1 TO 2\nIF 1 THEN\nNEXT I",
       "Invalid statement: NEXT where no FOR is the innermost open block. Line:0003"},
      {"END IF", "Invalid statement: END IF where no IF is the innermost open block. Line:0001"},
      {"IF 1\nX = 1\nEND IF", "Invalid statement: IF without THEN. Line:0001"},
      {"X = OUT(1, 2)", "Wrong number of parameters: OUT takes 1 parameter, not 2. Line:0001"},
      {"X = BEEP(1)", "Wrong number of parameters: BEEP takes no parameters, not 1. Line:0001"},
      {"X = FORMATVAL(\"0.0\")", "Wrong number of parameters: FORMATVAL takes 2 parameters, not 1. Line:0001"},
      {"FUNCTION F(A AS INTEGER) AS INTEGER\nF = A\nEND FUNCTION\nX = F(1, 2, 3)",
       "Wrong number of parameters: F takes 1 parameter, not 3. Line:0004"},
      {"X = 1\nINC X\nX = (1", "Invalid statement. Line:0003"},
      // What the checker found, after its fixed text.
      {"X = 1\nINTEGER Y", "Invalid statement: a declaration after a statement (declarations come first). Line:0002"},
      {"X = 1\nFUNCTION F AS INTEGER\nEND FUNCTION",
       "Invalid statement: a FUNCTION after the main program's first statement (functions come before it). "
       "Line:0002"},
      {"INTEGER A\nCLASS C\nINTEGER F\nEND CLASS",
       "Invalid statement: a CLASS after a declaration (classes come first). Line:0002"},
      {"FUNCTION F AS INTEGER\nX = 1\nINTEGER Y\nEND FUNCTION",
       "Invalid statement: a declaration after a statement (declarations come first). Line:0003"},
      {"X = 1\nS = \"Gr\u00f6\u00dfe\"",
       "Invalid symbol: the character \"\u00f6\" is outside the language (only ASCII may stand in a program, "
       "also in a string). Line:0002"},
      {"X = \x07 1",
       "Invalid symbol: the character of code 7 is outside the language (only ASCII may stand in a "
       "program, also in a string). Line:0001"},
      {"S = \"a", "Invalid symbol: a \" without its pair (a string ends on its line). Line:0001"},
      {"S = 'a", "Invalid symbol: a ' without its pair (a string ends on its line). Line:0001"},
      {"Again:\nX = 1\nagain:\nX = 2", "Invalid symbol: the label 'again' is defined twice. Line:0003"},
      {"My label: X = 1",
       "Invalid symbol: the label 'My label' holds a character other than letters, digits, ~ and _ (a colon "
       "outside quotes ends a label). Line:0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Program);
    TMacro m;
    EXPECT_NE(m.Compile(c.Program), 0);
    EXPECT_EQ(m.Message(), std::string(": ") + c.Message);
  }
  TMacro m;
  EXPECT_EQ(m.Run("STRING S\nS = FORMATVAL(\"%8.3f\", 1.5)"), "run 302");
  EXPECT_EQ(m.Message(),
            " Run time error :302  IP:0002   Line:0002.  Invalid parameter: the number pattern \"%8.3f\" of FORMATVAL "
            "places no digit: 0 and # place them (\"0.000\" gives three decimals)");
}

}  // namespace
