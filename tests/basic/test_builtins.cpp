// The built-in functions, run as programs; dialogs are answered by the
// scripted responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "basic/builtin_functions.h"
#include "basic/interpreter.h"
#include "basic/program_parts.h"
#include "macrotest.h"
#include "platform/rtl/fileutils.h"
#include "support/dialogresponder.h"
#include "support/tempdir.h"
#include "support/testlocale.h"

namespace {

// Runs small macro programs through TMacro and compares the text they output, which covers the
// built-in functions from the outside. Plain input and output pairs sit in tables, and each row
// gets a fresh interpreter, so no variable carries over between rows. Functions that open dialogs
// are paired with a TDialogResponder whose answers are queued before the run and whose recorded
// requests are checked after it. Other tests read the interpreter's function list directly,
// comparing it with the written notes and with fixed positions.
struct TBuiltinCase {
  const char* Source;
  const char* Expected;
};

const TBuiltinCase BuiltinCases[] = {
    // float functions (results are singles)
    {"OUT(ROUND(2.5))", "2"},
    {"OUT(ROUND(3.5))", "4"},
    {"OUT(ROUND(-2.5))", "-2"},
    {"OUT(TRUNC(-2.7))", "-2"},
    {"OUT(FLOOR(-2.2))", "-3"},
    {"OUT(SQR(3))", "9"},
    {"OUT(SQRT(16))", "4"},
    {"OUT(LN(0))", "0"},
    {"OUT(LN(1))", "0.6931471824646"},
    {"OUT(LOG2(8))", "3"},
    {"OUT(LOG10(1000))", "3"},
    {"OUT(LOGN(2, 8))", "3"},
    {"OUT(POWER(2, 10))", "1024"},
    {"OUT(POWER(2, -1))", "0.5"},
    {"OUT(EXP(0))", "1"},
    {"OUT(ABS(-3))", "3"},
    {"OUT(ABS(-2.5))", "2.5"},
    {"DOUBLE D\nD = -2\nOUT(ABS(D))", "2"},
    {"OUT(SIN(0) + COS(0) + TAN(0) + ARCSIN(0) + ARCTAN(0))", "1"},
    {"OUT(ROUND(ARCCOS(-1) * 1000))", "3142"},
    // strings
    {"STRING S\nS = \"ab\"\nOUT(SETLENGTH(S, 5) + \"|\" + S + \"|\")", "ab   |ab   |"},
    {"STRING S\nS = \"ab\"\nSETLENGTH(S, 1)\nOUT(S)", "a"},
    {"STRING S\nS = \"ab\"\nSETLENGTH(S, 300)\nOUT(GETLENGTH(S))", "255"},
    {"STRING S\nS = \"ab\"\nSETLENGTH(S, -4)\nOUT(GETLENGTH(S))", "0"},
    {"STRING S\nS = \"abcd\"\nSTRSET(S, 3, \"XY\")\nOUT(S)", "abXY"},
    {"STRING S\nS = \"a\"\nOUT(STRSET(S, 3, \"XY\"))", "a XY"},
    {"STRING S\nS = \"abcdef\"\nSTRNSET(S, 0, 2, \"XYZ\")\nOUT(S)", "XYcdef"},
    {"STRING S\nS = \"abc\"\nSTRNSET(S, 2, 0, \"XYZ\")\nOUT(S)", "abc"},
    {"STRING S\nS = \"abc\"\nSTRNSET(S, 2, 9, \"XY\")\nOUT(S)", "aXY"},
    {"STRING S\nS = \"abc\"\nSTRSET(S, 255, \"XY\")\nOUT(GETLENGTH(S))", "255"},
    {"INTEGER I\nI = 5\nOUT(SETLENGTH(I, 3))\nOUT(I)", "|5"},
    // A literal first argument gives the changed text but stays as written for the next pass.
    {"INTEGER I\nFOR I = 1 TO 3\n OUT(SETLENGTH(\"abc\", I))\nNEXT I", "a|ab|abc"},
    {"INTEGER I\nFOR I = 1 TO 2\n OUT(STRSET(\"ab\", I + 2, \"X\"))\nNEXT I", "abX|ab X"},
    {"INTEGER I\nFOR I = 1 TO 2\n OUT(STRNSET(\"abc\", I, 1, \"XY\"))\nNEXT I", "Xbc|aXc"},
    {"OUT(STRCOPY(\"abcdef\", 0, 2))", "ab"},
    {"OUT(STRCOPY(\"abcdef\", 3, 100))", "cdef"},
    {"OUT(STRCOPY(\"abc\", 5, 2))", ""},
    {"OUT(STRCOPY(\"abc\", 1, 0))", ""},
    {"OUT(POS(\"b\", \"abc\"))", "2"},
    {"OUT(POS(\"x\", \"abc\"))", "0"},
    {"OUT(POS(1, \"abc\"))", "0"},
    {"OUT(ASC(\"\"))", "0"},
    {"OUT(ASC(7))", "0"},
    {"OUT(CHR(321))", "A"},
    {"OUT(GETLENGTH(CHR(1.5)))", "0"},
    {"OUT(TRIM(\"  x y  \") + \"|\")", "x y|"},
    {"OUT(GETTOKEN(\"a,,b\", \",\", 2))", "b"},
    {"OUT(GETTOKEN(\"a b\", \"\", 3) + \"|\")", "|"},
    {"OUT(GETTOKEN(\"a; b; c\", \"; \", 3))", "c"},
    {"STRING S\nS = \"keep\"\nS = GETTOKEN(\"a b\", \" \", 1.0)\nOUT(S)", ""},
    {"OUT(STRUPPER(\"abc1\") + STRLOWER(\"DEF\"))", "ABC1def"},
    {"OUT(FORMATVAL(\"0.00\", 3.14159))", "3.14"},
    {"OUT(FORMATVAL(\"000\", 7))", "007"},
    {"OUT(FORMATVAL(\"#,##0.0\", 1234.56))", "1,234.6"},
    {"OUT(FORMATVAL(\"%8.3f\", 1.5))", "run 302"},  // a printf pattern places no digit
    // An empty pattern, or one that is no text, is the general format.
    {"OUT(FORMATVAL(\"\", 2.5))", "2.5"},
    {"OUT(FORMATVAL(\"\", -1234567.25))", "-1234567.25"},
    {"DOUBLE D\nD = VAL(\"0.1\")\nOUT(FORMATVAL(\"\", D))", "0.1"},
    {"OUT(FORMATVAL(\"\", 0.1))", "0.100000001490116"},  // a real constant is a single
    {"OUT(FORMATVAL(7, 2.5))", "2.5"},
    {"OUT(FORMATVAL(\" \", 2.5))", "run 302"},
    {"OUT(VAL(\"-1.5e2\"))", "-150"},
    {"OUT(VAL(\"abc\"))", "0"},
    {"OUT(STR(1.0 / 3))", "0.333"},
    {"OUT(STR(1 / 3))", "0.000"},
    {"OUT(STR(-2.5))", "-2.500"},
    {"OUT(STR(2))", "2.000"},
    {"OUT(STR(-0.0001))", "0.000"},
    // dates
    {"OUT(ENCODEDATE(2024, 12, 31))", "31/12/2024"},
    {"OUT(DATETOSTR(ENCODEDATE(2000, 1, 2)))", "02/01/2000"},
    {"OUT(STRTODATE(\"05/06/2007\"))", "05/06/2007"},
    {"OUT(STRTODATE(5))", "30/12/1899"},
    {"INTEGER Y, M, D\nOUT(DECODEDATE(ENCODEDATE(1999, 8, 7), Y, M, D))\nOUT(Y)\nOUT(M)\nOUT(D)", "1|1999|8|7"},
    {"OUT(DECODEDATE(ENCODEDATE(1999, 8, 7), YY, MM, DD))\nOUT(YY + MM + DD)", "1|2014"},
    {"INTEGER N\nN = TODAY() - TODAY()\nOUT(N)", "0"},
    {"INTEGER N\nN = ENCODEDATE(2024, 1, 1) - ENCODEDATE(2024, 1, 11)\nOUT(N)", "-10"},
    {"DATE D\nD = 0\nOUT(DATETOSTR(D))", "run 302"},
    // files and folders
    {"OUT(EXTRACTFILENAME(\"/a/b/c.rib\"))", "c.rib"},
    {"OUT(EXTRACTFILEDIR(\"/a/b/c.rib\"))", "/a/b"},
    {"OUT(FILEEXISTS(\"/nonexistent/x\"))", "0"},
    {"OUT(FILEEXISTS(1))", "0"},
    {"OUT(SETDIR(\"/nonexistent/dir\"))", "1"},
    {"OUT(SETDIR(5))", "1"},
};

class BuiltinTest : public ::testing::TestWithParam<TBuiltinCase> {};

// The interpreter's message goes into the failure text because a failed compile or run otherwise
// shows only a number.
TEST_P(BuiltinTest, Output) {
  TMacro m;
  EXPECT_EQ(m.Run(GetParam().Source), GetParam().Expected) << GetParam().Source << "\n" << m.Message();
}

// GoogleTest names these cases by their index in the table, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Builtins, BuiltinTest, ::testing::ValuesIn(BuiltinCases));

// Every built-in function the interpreter registers is described in the
// notes on the macro language with its argument list, one name for each
// argument it takes.
TEST(Builtins, EachIsDescribedWithItsArguments) {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "ZELVORA_SOURCE_DIR is not set (ctest sets it)";
  const std::string notes = TTempDir::Read(std::string(source) + "/docs/macro-language.md");
  // The section runs to the next second-level heading. The search for that heading starts one
  // character further on, past the start of this one. If no heading follows, find gives npos, and
  // substr cuts the oversized length at the end of the text.
  const std::size_t section = notes.find("## Built-in functions");
  ASSERT_NE(section, std::string::npos);
  const std::string builtins = notes.substr(section, notes.find("\n## ", section + 1) - section);
  TSBasic basic;
  // Without a minimum count, an empty function list would let the loop below pass with nothing
  // checked.
  ASSERT_GT(basic.KeptFunctions(), 40);
  for (int k = 0; k < basic.KeptFunctions(); ++k) {
    const TSBFunc& f = *basic.FunctionList()[static_cast<std::size_t>(k)];
    // The backtick before the name and the parenthesis after it keep a short name from matching
    // inside a longer one: "`STR(" does not match "`STRCOPY(".
    const std::size_t at = builtins.find("`" + f.Name + "(");
    ASSERT_NE(at, std::string::npos) << f.Name << " is not described";
    // at is the backtick's position, so adding the name's length and 1 lands on the opening
    // parenthesis: for ABS found at 10, that is 14. The list ends at the first closing
    // parenthesis, so the notes cannot use parentheses inside an argument list.
    const std::size_t open = at + f.Name.size() + 1, close = builtins.find(')', open);
    const std::string args = builtins.substr(open + 1, close - open - 1);
    // Arguments are counted as commas plus one, so "S, N" gives 2. An empty list needs its own
    // case, as it would otherwise count as 1.
    const int described = args.empty() ? 0 : 1 + static_cast<int>(std::count(args.begin(), args.end(), ','));
    EXPECT_EQ(described, f.ParamCount) << f.Name << "(" << args << ")";
  }
}

TEST(Builtins, RegisteredInTheirFixedOrder) {
  TSBasic b;
  const TSBFuncList& f = b.FunctionList();
  // This has to stop the test on failure, because the lines below index the list up to
  // BuiltinCount - 1.
  ASSERT_EQ(b.KeptFunctions(), BuiltinCount);
  EXPECT_EQ(f[0]->Name, "ROUND");
  EXPECT_EQ(f[17]->Name, "ABS");
  EXPECT_EQ(f[18]->Name, "RANDOMIZE");
  EXPECT_EQ(f[30]->Name, "GETTOKEN");
  EXPECT_EQ(f[48]->Name, "SETDIR");
  // The first 18 entries, ROUND to ABS, are of the float kind and all later ones are host
  // functions. A function added to the first group moves this boundary and every index checked
  // here.
  for (int i = 0; i < BuiltinCount; ++i) EXPECT_EQ(f[i]->FuncKind, i < 18 ? fkFloat : fkHost) << f[i]->Name;
  EXPECT_EQ(f[14]->ParamCount, 2);
  EXPECT_EQ(f[24]->ParamCount, 4);
  EXPECT_EQ(f[0]->ResultTypeIndex, btSingle);
  EXPECT_EQ(f[34]->ResultTypeIndex, btDouble);
  EXPECT_EQ(f[36]->ResultTypeIndex, btDate);
}

TEST(Builtins, RandomStaysInRange) {
  TMacro m;
  // The program counts its own misses, so one output covers 200 draws whatever the seed. BAD is
  // never set before it is used, so the expected 0 also relies on a declared INTEGER starting at
  // zero. RANDOM(0) has an empty range and must give 0.
  const std::string out = m.Run(
      "INTEGER I, R, BAD\nRANDOMIZE()\nFOR I = 1 TO 200\n R = RANDOM(10)\n"
      " IF R < 0 OR R > 9 THEN\n  BAD = BAD + 1\n END IF\nNEXT I\nOUT(BAD)\nOUT(RANDOM(0))");
  EXPECT_EQ(out, "0|0");
}

TEST(Builtins, CurrentDirectory) {
  TTempDir dir;
  // The current directory belongs to the whole process, so SETDIR in a macro would otherwise
  // affect the tests that run later.
  const std::string saved = GetCurrentDir();
  TMacro m;
  // GETDIR returns the folder without a trailing delimiter, so the expected text must have none
  // either.
  const std::string folder = ExcludeTrailingPathDelimiter(dir.Path());
  EXPECT_EQ(m.Run("OUT(SETDIR(\"" + folder + "\"))\nOUT(GETDIR())\nOUT(FILEEXISTS(\"x.txt\"))"), "0|" + folder + "|0");
  dir.Write("x.txt", "1");
  // The relative name is found because the directory set by the first program stays in force for
  // the second one.
  EXPECT_EQ(m.Run("OUT(FILEEXISTS(\"x.txt\"))"), "1");
  // The checks above are all EXPECTs, which do not leave the test, so this line is reached even
  // when one of them fails.
  SetCurrentDir(saved);
}

TEST(Builtins, MessageBoxShowsTheValueByType) {
  TDialogResponder r;
  TMacro m;
  // S is a single, so 0.1 shows its rounding error once widened, while D takes the double from VAL
  // and shows 0.1. The call inside OUT opens a sixth box and returns 0.
  EXPECT_EQ(m.Run("SINGLE S\nDOUBLE D\nS = 0.1\nD = VAL(\"0.1\")\nMESSAGEBOX(S)\nMESSAGEBOX(D)\nMESSAGEBOX(12)\n"
                  "MESSAGEBOX(\"text\")\nMESSAGEBOX(ENCODEDATE(2020, 1, 31))\nOUT(MESSAGEBOX(1))"),
            "0");
  const std::vector<std::string> texts = r.Texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "0.100000001490116");
  EXPECT_EQ(texts[1], "0.1");
  EXPECT_EQ(texts[2], "12");
  EXPECT_EQ(texts[3], "text");
  EXPECT_EQ(texts[4], "31/01/2020");
  EXPECT_EQ(r.Requests()[0].Kind, TDialogRequest::dkShowMessage);
}

TEST(Builtins, MessageDlgTypesButtonsAndResults) {
  TDialogResponder r;
  // Answers are used in the order they are queued, one for each dialog. The fifth call passes a
  // number as its text, so it opens no dialog and returns 0; that is why five outputs go with four
  // requests.
  r.Answer(mrYes).Answer(mrNo).Answer(mrCancel).Answer(mrRetry);
  TMacro m;
  EXPECT_EQ(m.Run("OUT(MESSAGEDLG(\"Sure?\", 3, 0))\nOUT(MESSAGEDLG(\"Sure?\", 3, 0))\n"
                  "OUT(MESSAGEDLG(\"Err\", 1, 1))\nOUT(MESSAGEDLG(\"Disk\", 0, 2))\nOUT(MESSAGEDLG(5, 0, 0))"),
            "6|7|2|4|0");
  const std::vector<TDialogRequest> q = r.Requests();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].Kind, TDialogRequest::dkMessageDlg);
  EXPECT_EQ(q[0].DlgType, mtConfirmation);
  EXPECT_EQ(q[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(q[2].DlgType, mtError);
  EXPECT_EQ(q[2].Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
  EXPECT_EQ(q[3].DlgType, mtWarning);
  EXPECT_EQ(q[3].Buttons, (TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}));
}

TEST(Builtins, MessageDlgDefaultsForOtherValues) {
  struct TCase {
    const char* Args;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
  };
  // The first number picks the dialog type and the second the button set. Integers outside the
  // known values, such as 9 and 9, fall back to an information dialog with Yes, No and Cancel.
  const TCase cases[] = {
      {"2, 3", mtInformation, {mbYes, mbNo, mbCancel, mbYesToAll}},
      {"4, 4", mtCustom, {mbOK}},
      {"9, 9", mtInformation, {mbYes, mbNo, mbCancel}},
      {"1.0, 1.0", mtConfirmation, {mbYes, mbNo}},  // not integers: type 3, buttons 0
  };
  for (const TCase& c : cases) {
    // A new responder for each case keeps Count and Last limited to that case's single dialog.
    TDialogResponder r;
    TMacro m;
    m.Run(std::string("MESSAGEDLG(\"x\", ") + c.Args + ")");
    ASSERT_EQ(r.Count(), 1u) << c.Args;
    EXPECT_EQ(r.Last().DlgType, c.Type) << c.Args;
    EXPECT_EQ(r.Last().Buttons, c.Buttons) << c.Args;
  }
}

TEST(Builtins, InputBox) {
  TDialogResponder r;
  // The false marks the second dialog as cancelled, so its text is dropped and INPUTBOX returns an
  // empty string. INPUTBOX(3) also returns one, but without a dialog. The outputs "Bob", "|" and
  // "|", joined by "|", make "Bob||||".
  r.AnswerText("Bob").AnswerText("ignored", false);
  TMacro m;
  EXPECT_EQ(m.Run("OUT(INPUTBOX(\"Name?\"))\nOUT(INPUTBOX(\"Again?\") + \"|\")\nOUT(INPUTBOX(3) + \"|\")"), "Bob||||");
  ASSERT_EQ(r.Count(), 2u);
  EXPECT_EQ(r.Requests()[0].Kind, TDialogRequest::dkInputBox);
  EXPECT_EQ(r.Requests()[0].Caption, "Input Box");
  EXPECT_EQ(r.Requests()[0].Text, "Name?");
  EXPECT_EQ(r.Requests()[0].Default, "");
}

// The string functions on text that came in from outside the program (an
// input box here, a file or the model elsewhere): positions and lengths
// count characters, never the bytes of a letter outside ASCII (which a
// program's own lines cannot hold). S holds the typed text; "Ångström" is 8
// characters in 10 bytes.
struct TTypedTextCase {
  const char* Typed;
  const char* Source;
  const char* Expected;
};

// In the row that expects 253, the name's 10 bytes leave 245 for blanks, and 8 letters plus 245
// blanks make 253. Doubling é eight times would give 256 letters, but only 127 whole ones fit:
// they take 254 bytes, and the last byte stays unused rather than holding half a letter.
const TTypedTextCase TypedTextCases[] = {
    {"Ångström", "OUT(GETLENGTH(S))", "8"},
    {"a😀b", "OUT(GETLENGTH(S))", "3"},
    {"Ångström", "OUT(STRCOPY(S, 1, 1) + \"|\" + STRCOPY(S, 7, 5))", "Å|öm"},
    {"Ångström", "OUT(POS(\"m\", S))", "8"},
    {"αβγ", "OUT(POS(STRCOPY(S, 3, 1), S))", "3"},
    {"Ångström", "SETLENGTH(S, 3)\nOUT(S)", "Ång"},
    {"Ångström", "SETLENGTH(S, 10)\nOUT(S + \"|\")", "Ångström  |"},
    // A STRING keeps 255 bytes: 10 of them the name, the rest blanks.
    {"Ångström", "SETLENGTH(S, 300)\nOUT(GETLENGTH(S))", "253"},
    {"Ångström", "STRSET(S, 1, \"A\")\nOUT(S)", "Angström"},
    {"Ångström", "STRNSET(S, 7, 1, \"oo\")\nOUT(S)", "Ångstrom"},
    {"ab", "STRSET(S, 4, CHR(197))\nOUT(S + \"|\")", "ab Å|"},
    {"Ångström", "OUT(ASC(S))", "197"},
    {"ö", "OUT(CHR(ASC(S)) + CHR(233) + CHR(65))", "öéA"},
    {"é", "OUT(GETLENGTH(CHR(233)))\nOUT(POS(CHR(233), S))", "1|1"},
    // A STRING's 255 bytes hold 127 letters of two bytes, 85 of three.
    {"é", "S = S + S\nS = S + S\nS = S + S\nS = S + S\nS = S + S\nS = S + S\nS = S + S\nS = S + S\nOUT(GETLENGTH(S))",
     "127"},
    {"€", "S = S + S\nS = S + S\nS = S + S\nS = S + S\nS = S + S\nS = S + S\nS = S + S\nOUT(GETLENGTH(S))", "85"},
    // Codes 128 to 159 are control characters, not the letters Windows'
    // code page has there: € is its Unicode code.
    {"€", "OUT(ASC(S))\nOUT(POS(CHR(128), S))\nOUT(ASC(CHR(128)))\nOUT(GETLENGTH(CHR(150)))", "8364|0|128|1"},
};

class TypedTextTest : public ::testing::TestWithParam<TTypedTextCase> {};

TEST_P(TypedTextTest, CountsCharacters) {
  TDialogResponder r;
  // The answer must be queued before Run, since the program's second line already asks for it.
  r.AnswerText(GetParam().Typed);
  TMacro m;
  const std::string source = std::string("STRING S\nS = INPUTBOX(\"Text?\")\n") + GetParam().Source;
  EXPECT_EQ(m.Run(source), GetParam().Expected) << GetParam().Source << "\n" << m.Message();
}

// The prefix may repeat the one used above because the test suite differs.
INSTANTIATE_TEST_SUITE_P(Builtins, TypedTextTest, ::testing::ValuesIn(TypedTextCases));

}  // namespace

// Constants in the source, STR, VAL and FORMATVAL keep the point on a desktop
// with a decimal comma.
TEST(Builtins, NumbersIgnoreTheProcessLocale) {
  const TBuiltinCase cases[] = {
      {"OUT(STR(1.5))", "1.500"},
      {"OUT(STR(VAL(\"0.25\") * 2))", "0.500"},
      {"OUT(VAL(\"2,5\"))", "0"},
      {"OUT(FORMATVAL(\"0.00\", 2.5))", "2.50"},
      {"OUT(FORMATVAL(\"\", 2.5))", "2.5"},  // the general format
      {"DOUBLE D\nD = 1.25\nOUT(STR(D * 2))", "2.500"},
  };
  // The locale changes before any TMacro exists, so building the interpreter, compiling and
  // running all happen under the decimal comma.
  TScopedLocale comma;
  // If the locale could not be set, every case would pass under the usual point and prove nothing,
  // so the test fails here instead.
  ASSERT_TRUE(comma.Active());
  for (const auto& c : cases) {
    TMacro m;
    EXPECT_EQ(m.Run(c.Source), c.Expected) << c.Source << "\n" << m.Message();
  }
}
