// Tests of the observed data file readers: kinds, layouts, line ends, bad files and their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "model/datafiles.h"
#include "model/filereports.h"
#include "model/importlines.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "support/dialogresponder.h"
#include "support/failedrows.h"
#include "support/tempdir.h"
#include "support/testlocale.h"

namespace {

using Texts = std::vector<std::string>;

// The messages as shown for the file: each names it.
Texts Named(const std::string& file, const Texts& texts) {
  // The expected text is built with the same function that names a file in a report, so the tables
  // below hold only the bare message. Callers pass either a bare name such as "bad.dat" or a full
  // path, and both have to give the text shown.
  Texts named;
  for (const std::string& t : texts) named.push_back(FileReportText(file, t));
  return named;
}

// Joins lines with the given line end (each line gets one).
std::string DatafilesLines(const std::vector<std::string>& lines, const std::string& eol = "\n") {
  std::string s;
  // The last line gets a line end too, so the content closes with one, and an empty string in the
  // list makes an empty line. Tests of a last line without a line end have to cut it off
  // themselves.
  for (const std::string& l : lines) s += l + eol;
  return s;
}

// Formats one fixed-column data line.
template <typename... Args>
std::string Fmt(const char* format, Args... args) {
  return testlocale::CFormat(format, args...);
}

// The state that a failed read has to leave: no points, no storage, and the title of a record
// never filled. Checking the title as well shows that the one from an earlier good read does not
// survive.
void ExpectEmpty(const TData& d) {
  EXPECT_EQ(d.Status(), psEmpty);
  EXPECT_EQ(d.PointCount(), 0);
  EXPECT_FALSE(d.IsAllocated());
  EXPECT_TRUE(d.X().empty());
  EXPECT_EQ(d.Title(), "UnInitialized Data structure");
}

// Google Test builds a new fixture for each test, so messages and files do not pass from one test
// to the next. Within a test they do: a loop over cases must clear the messages itself, unless
// LoadGood does it by way of ReadOver.
class DataFiles : public ::testing::Test {
protected:
  std::string Write(const std::string& name, const std::string& content) { return Dir.Write(name, content); }

  // Fills the record with a good pattern, so that a failed read must also
  // clear what was there.
  void LoadGood(TData& d) {
    d.ReadXY(Write("good.xy", "good\n1 2\n3 4\n"));
    // A failed ASSERT in a helper leaves only the helper, not the test that called it. The
    // messages would then stay uncleared and show up again in the caller's own comparison.
    ASSERT_EQ(d.Status(), psObserved);
    Dialogs.Clear();
  }

  void ReadOver(TData& d, void (TData::*reader)(const std::string&), const std::string& ext,
                const std::string& content) {
    // The record is filled first, so the reader under test has old points and an old title to
    // clear. The file is named "bad" plus the extension, which is why callers expect messages for
    // "bad.dat", "bad.gs" and so on.
    LoadGood(d);
    (d.*reader)(Write("bad" + ext, content));
  }

  TDialogResponder Dialogs;
  TTempDir Dir;
};

// ---- File kinds ------------------------------------------------------------------

TEST(FileKinds, ByExtension) {
  // Case does not matter, and only the last extension counts: "x.dat.bak" is unknown although it
  // contains ".dat". A point in a folder name is no extension either, as "/tmp/a.b/c" shows.
  const struct {
    const char* Name;
    TFileKind Kind;
  } cases[] = {
      {"m.inp", fkInput},        {"m.PCR", fkFullprof},         {"m.dwb", fkDWBS},    {"m.exp", fkGSASExperiment},
      {"d.dat", fkStandardData}, {"a.gsas", fkGSASRaw},         {"A.Gs", fkGSASRaw},  {"s.ins", fkShelx},
      {"d.xy", fkXYData},        {"d.CPI", fkCPIData},          {"noext", fkUnknown}, {"x.dat.bak", fkUnknown},
      {"/tmp/a.b/c", fkUnknown}, {"dir/d.Dat", fkStandardData}, {"", fkUnknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(GetFileKind(c.Name), c.Kind);
    // IsDataFile has to agree with GetFileKind: true for the four kinds that hold a measured
    // pattern, false for input files of any program and for unknown names.
    EXPECT_EQ(IsDataFile(c.Name),
              c.Kind == fkStandardData || c.Kind == fkGSASRaw || c.Kind == fkXYData || c.Kind == fkCPIData);
  }
}

TEST(FileKinds, ReadableFilesAndSmallHelpers) {
  TTempDir dir;
  EXPECT_TRUE(FileReadable(dir.Write("a.dat", "x")));
  EXPECT_FALSE(FileReadable(dir.File("missing.dat")));
  EXPECT_FALSE(FileReadable(""));
  EXPECT_FALSE(FileReadable(dir.Path()));  // a folder is not a file

  EXPECT_FALSE(ByteToBool(0));
  EXPECT_TRUE(ByteToBool(1));
  EXPECT_TRUE(ByteToBool(255));
  // A symbol is trimmed, upper-cased and brought to exactly four characters. " fe " is padded to
  // "FE  ", while "Cl1xx" loses its last letter and becomes "CL1X".
  EXPECT_EQ(ToAtomSymbol4(" fe "), "FE  ");
  EXPECT_EQ(ToAtomSymbol4("Cl1xx"), "CL1X");
}

// ---- Header lines ------------------------------------------------------------------

TEST(DataHeader, FreeFormatThenFixedColumns) {
  // Free tells which way the line was read, not whether it could be read: the row with the
  // touching title returns false and still delivers its three values from columns 1-8, 9-16 and
  // 17-24. A start of -1 in the table means that nothing was stored.
  const struct {
    const char* Line;
    bool Free;
    float Start, Step, Stop;
    const char* Title;
  } cases[] = {
      {"10.0 0.02 10.1 Sample A", true, 10.0f, 0.02f, 10.1f, " Sample A"},
      {"  10.0   0.02   10.1  ", true, 10.0f, 0.02f, 10.1f, ""},
      {"10.0 0.02 10.1", true, 10.0f, 0.02f, 10.1f, ""},
      // The decimal separator is the point: a comma makes no number, in
      // free format or in the columns, and nothing is stored.
      {"1,5 0,01 2,5 comma", false, -1, -1, -1, ""},
      {"   1,500   0,010   2,500", false, -1, -1, -1, ""},
      // The title touches the stop value: free format fails, the columns are read.
      {"   10.00    0.02   10.10Title", false, 10.0f, 0.02f, 10.1f, "Title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    // The values before the call are ones no row expects from a successful reading, so a number
    // left alone can be told from one stored. The title is different: it is replaced even when
    // both readings fail, so "old" must become empty.
    float start = -1, step = -1, stop = -1;
    std::string title = "old";
    EXPECT_EQ(TData::ParseHeaderLine(c.Line, start, step, stop, title), c.Free);
    EXPECT_FLOAT_EQ(start, c.Start);
    EXPECT_FLOAT_EQ(step, c.Step);
    EXPECT_FLOAT_EQ(stop, c.Stop);
    EXPECT_EQ(title, c.Title);
  }

  // Two values: free format fails and the first 8 columns are no number.
  float start = -1, step = -1, stop = -1;
  std::string title = "old";
  // The first 8 columns are "10.0 0.0", two numbers with a blank between them, so the fixed
  // columns give no start value and the three numbers keep their -1.
  EXPECT_FALSE(TData::ParseHeaderLine("10.0 0.02", start, step, stop, title));
  EXPECT_EQ(start, -1.0f);
  EXPECT_EQ(title, "");
}

// ---- Standard data files (.dat) ----------------------------------------------------

TEST_F(DataFiles, DatLayoutsWithEitherLineEnd) {
  // The layouts differ in the first two columns of a field, which may hold a counter that ends up
  // in Third; without a counter Third is 1. In the "digit digit" row the first intensity touches
  // the next counter, "100.012", so the line can only be cut by columns: "12 100.0", then "12
  // 200.0".
  const struct {
    const char* Layout;
    const char* Line;  // six 8-column fields
    float Third[6];
  } cases[] = {
      {"3: blank blank", "   100.0   200.0   300.0   400.0   500.0   600.0", {1, 1, 1, 1, 1, 1}},
      {"1: blank digit", " 1 100.0 2 200.0 3 300.0 4 400.0 5 500.0 6 600.0", {1, 2, 3, 4, 5, 6}},
      {"1: digit digit", "12 100.012 200.0 3 300.0 4 400.0 5 500.0 6 600.0", {12, 12, 3, 4, 5, 6}},
      {"2: digit blank", "1  100.02  200.03  300.04  400.05  500.06  600.0", {1, 2, 3, 4, 5, 6}},
  };
  for (const char* eol : {"\n", "\r\n"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Layout) + (eol[0] == '\r' ? " CR LF" : " LF"));
      TData d;
      d.ReadDAT(Write("a.dat", DatafilesLines({"10.0 0.02 10.1 Sample A", c.Line}, eol)));
      EXPECT_EQ(Dialogs.Texts(), Texts{});
      ASSERT_EQ(d.Status(), psObserved);
      // The header alone fixes the number of points: (10.1 - 10.0) / 0.02 + 1 = 6. The division is
      // not exact in binary, so cutting it off instead of rounding could lose the last point.
      ASSERT_EQ(d.PointCount(), 6);
      EXPECT_EQ(d.Title(), " Sample A");
      EXPECT_FLOAT_EQ(d.Start(), 10.0f);
      EXPECT_FLOAT_EQ(d.Step(), 0.02f);
      EXPECT_FLOAT_EQ(d.Stop(), 10.1f);
      for (int k = 0; k < 6; ++k) {
        // The file holds no x values; they follow from start and step, here 10.00, 10.02 up to
        // 10.10.
        EXPECT_FLOAT_EQ(d.X()[k], 10.0f + 0.02f * k);
        EXPECT_FLOAT_EQ(d.Y()[k], 100.0f * (k + 1));
        EXPECT_FLOAT_EQ(d.Third()[k], c.Third[k]);
      }
    }
  }
}

TEST_F(DataFiles, DatReadsTenFieldsPerLine) {
  TData d;
  std::string full, part;
  // Ten fields of 8 columns fill a line of 80. From 0.5 to 6.0 in steps of 0.5 there are 12
  // points, so the second line supplies two, and reading ends there without touching the text line
  // below.
  for (int j = 1; j <= 10; ++j) full += Fmt("%8d", j);
  part = Fmt("%8d%8d", 11, 12);
  d.ReadDAT(Write("a.dat", DatafilesLines({"0.5 0.5 6.0", full, part, "trailing text is not read"})));
  ASSERT_EQ(d.PointCount(), 12);
  EXPECT_FLOAT_EQ(d.X()[11], 6.0f);
  EXPECT_FLOAT_EQ(d.Y()[11], 12.0f);
  EXPECT_FLOAT_EQ(d.Y()[9], 10.0f);
  EXPECT_EQ(d.Title(), "");
}

TEST_F(DataFiles, DatWarnsOnceAboutZeroX) {
  std::string ten;
  for (int j = 0; j < 10; ++j) ten += "     1.0";
  std::vector<std::string> lines{"0.0 0.05 5.0"};  // 101 points from x = 0
  // Eleven lines hold 110 values for the 101 points announced, (5.0 - 0.0) / 0.05 + 1, so the last
  // nine are left unread without a message.
  for (int i = 0; i < 11; ++i) lines.push_back(ten);
  TData d;
  d.ReadDAT(Write("z.dat", DatafilesLines(lines)));
  // The message is a warning and not an error: it comes once, and the pattern is still read in
  // full, unlike the malformed files further down, which leave the record empty.
  EXPECT_EQ(Dialogs.Texts(), Named("z.dat", {"Opps"}));
  EXPECT_EQ(d.PointCount(), 101);
  EXPECT_EQ(d.Status(), psObserved);
}

TEST_F(DataFiles, DatTitleIsUtf8CutAtACharacter) {
  // 15 columns of numbers and a blank, then 80 two-byte characters: the
  // header's first 80 characters keep 65 of them.
  std::string e = "\xC3\xA9";
  std::string title;
  for (int i = 0; i < 80; ++i) title += e;
  TData d;
  d.ReadDAT(
      Write("u.dat", DatafilesLines({"10.0 0.02 10.1 " + title, "   100.0   200.0   300.0   400.0   500.0   600.0"})));
  // The leading blank is the one after 10.1, the 15th character of the header, which leaves 80 -
  // 15 = 65 letters. Counting bytes instead would leave 65 bytes, that is 32 letters and half of
  // another, and the title would no longer be valid UTF-8.
  std::string expected = " ";
  for (int i = 0; i < 65; ++i) expected += e;
  EXPECT_EQ(d.Title(), expected);

  // A title in the legacy code page becomes UTF-8.
  d.ReadDAT(Write("w.dat",
                  DatafilesLines({"10.0 0.02 10.1 Caf\xE9 \x80", "   100.0   200.0   300.0   400.0   500.0   600.0"})));
  // Byte 0xE9 becomes the two bytes of an accented e and 0x80 the three bytes of the euro sign.
  // The euro sign at 0x80 belongs to Windows-1252; in Latin-1 that byte is a control character.
  EXPECT_EQ(d.Title(), " Caf\xC3\xA9 \xE2\x82\xAC");
}

// Each fixed-column field reads as the single nearest its decimal value,
// whichever path takes it: short decimals, exponents, signs, blanks and
// control characters around the number.
TEST_F(DataFiles, DatFieldsReadAsTheNearestSingle) {
  // Each entry is exactly 8 characters wide, since the fields are joined without separators. The
  // first one opens with two blanks, which marks the layout without counters; otherwise the
  // leading digits of "12345678" could be taken for one.
  const std::vector<std::string> fields = {
      "   100.0", "  -12.25", "    +7.5", "  1.5E+2", " 2.5e-03",     "     -0 ", "  .5    ",
      "      5.", "12345678", "0.1     ", " -.00001", "\t 3.25\x01 ", "1234.567", "+1.e2   ",
      "-7E-45  ", "3.4E38  ", "0.333333", " 1e-50  ", "  -0.0  ",     "16777217",
  };
  std::string line;
  for (const std::string& f : fields) line += f.substr(0, 8);
  TData d;
  const std::string count = std::to_string(fields.size());
  // Start 1, step 1 and stop 20 announce 20 points, one for each field, and the 160 characters are
  // cut into two lines of ten fields.
  d.ReadDAT(Write("n.dat", DatafilesLines({"1 1 " + count, line.substr(0, 80), line.substr(80)})));
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  ASSERT_EQ(d.PointCount(), static_cast<int>(fields.size()));
  for (std::size_t k = 0; k < fields.size(); ++k) {
    std::string text = fields[k].substr(0, 8);
    // from_chars accepts neither leading blanks nor a plus sign, so both are taken off before it
    // is asked for the expected value. The control character after "3.25" goes the same way as
    // trailing blanks.
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \x01") + 1);
    if (text[0] == '+') text.erase(0, 1);
    double nearest = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), nearest).ec, std::errc()) << text;
    // The expected value is rounded twice, from text to double and from double to single. For
    // 16777217, halfway between the singles 16777216 and 16777218, the tie goes to the even one,
    // 16777216.
    const float expected = static_cast<float>(nearest), got = d.Y()[k];
    // The bytes are compared because == takes -0 and 0 for equal, and the sign of "-0" must
    // survive the reading.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << '"' << fields[k] << "\": " << got << " against " << expected;
  }
}

TEST_F(DataFiles, DatMalformedGivesOneMessageAndAnEmptyRecord) {
  const std::string six = "   100.0   200.0   300.0   400.0   500.0   600.0";
  const struct {
    const char* Case;
    std::string Content;
    const char* Message;
  } cases[] = {
      {"two header values", DatafilesLines({"10.0 0.02", six}), "Cannot determine datafile format."},
      {"empty file", "", "Cannot determine datafile format."},
      {"zero step", DatafilesLines({"10.0 0.0 10.1", six}),
       "Error reading data file at line 1: the step must not be 0."},
      {"stop below start", DatafilesLines({"10.1 0.02 10.0", six}),
       "Error reading data file at line 1: the stop value is below the start value."},
      {"a negative step with the stop above the start", DatafilesLines({"10.0 -0.02 10.1", six}),
       "Error reading data file at line 1: the stop value is above the start value."},
      {"missing lines", DatafilesLines({"10.0 0.02 10.5", six + six.substr(0, 32), ""}),
       "Error reading data file: the header announces 26 points but the file ends at line 2."},
      {"absurd count", DatafilesLines({"0 1E-30 1E30", six}),
       "Error reading data file: the header announces 1e+60 points but the file ends at line 2."},
      {"bad number", DatafilesLines({"10.0 0.02 10.1", "   100.0   2x0.0   300.0   400.0   500.0   600.0"}),
       "Error reading data file at line 2: \"2x0.0\" is not a number."},
      {"short line", DatafilesLines({"10.0 0.02 10.1", "   100.0   200.0"}),
       "Error reading data file at line 2: a value is missing."},
      {"beyond single range", DatafilesLines({"10.0 0.02 10.1", "   100.0  1.0E99   300.0   400.0   500.0   600.0"}),
       "Error reading data file at line 2: \"1.0E99\" is out of range."},
      {"decimal comma in the header", DatafilesLines({"10,0 0,02 10,1", six}), "Cannot determine datafile format."},
      {"decimal comma in a value",
       DatafilesLines({"10.0 0.02 10.1", "   100.0   200,5   300.0   400.0   500.0   600.0"}),
       "Error reading data file at line 2: \"200,5\" is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TData d;
    ReadOver(d, &TData::ReadDAT, ".dat", c.Content);
    EXPECT_EQ(Dialogs.Texts(), Named("bad.dat", {c.Message}));
    ExpectEmpty(d);
  }
}

// A text is binary by its control characters: those that no text holds
// (tabs, line and page ends and the old end-of-file mark aside), more than
// 15 and more than one in a hundred bytes of its head, or any NUL.
TEST(LooksBinary, CountsTheControlCharactersOfTheHead) {
  // `size` bytes of 'a' (or a two-byte UTF-8 letter) with `byte` at each position.
  auto text = [](std::size_t size, char byte, const std::vector<std::size_t>& at, bool utf8 = false) {
    // Near the end a single 'a' takes the place of a two-byte letter that no longer fits, so the
    // text has exactly the requested size and no letter is cut in half.
    std::string t;
    while (t.size() < size) t += utf8 && t.size() + 1 < size ? "\xC3\xA9" : "a";
    for (std::size_t i : at) t[i] = byte;
    return t;
  };
  // 16 positions spread from the first byte to the last: across the lanes of 16 bytes and into the tail.
  auto spread = [](std::size_t size) {
    std::vector<std::size_t> at;
    // The integer division puts the first position at 0 and the last at size - 1. For 161 bytes
    // the steps are 10 or 11: 0, 10, 21, 32 and so on up to 160. From 16 bytes upwards the
    // positions are distinct, so exactly 16 control characters are written.
    for (std::size_t i = 0; i < 16; ++i) at.push_back(i * (size - 1) / 15);
    return at;
  };
  std::vector<std::size_t> tail;  // the last 15 bytes and one before them
  for (std::size_t i = 20; i < 36; ++i) tail.push_back(i);
  // The first three rows sit on the limits. 16 characters in 1599 bytes are just more than one in
  // a hundred, in 1600 bytes exactly one in a hundred and so still text; 15 in 100 bytes are a
  // large share but not more than 15. The last rows show that the head ends at 65536 bytes for
  // control characters, while a NUL counts even at byte 69999.
  const struct {
    const char* Case;
    std::string Text;
    bool Binary;
  } cases[] = {
      {"16 in 1599 bytes", text(1599, '\x01', spread(1599)), true},
      {"16 in 1600 bytes", text(1600, '\x01', spread(1600)), false},
      {"15 in 100 bytes", text(100, '\x02', {0, 3, 9, 15, 16, 31, 32, 47, 60, 61, 62, 63, 64, 80, 99}), false},
      {"16 in the tail", text(36, '\x1B', tail), true},
      {"delete", text(160, '\x7F', spread(160)), true},
      {"backspace below the tab", text(161, '\x08', spread(161)), true},
      {"shift out above the carriage return", text(161, '\x0E', spread(161)), true},
      {"unit separator below the blank", text(161, '\x1F', spread(161)), true},
      {"tabs", text(161, '\t', spread(161)), false},
      {"vertical tabs", text(161, '\v', spread(161)), false},
      {"form feeds", text(161, '\f', spread(161)), false},
      {"carriage returns", text(161, '\r', spread(161)), false},
      {"end-of-file marks", text(161, '\x1A', spread(161)), false},
      {"UTF-8 letters", text(4000, 'a', {}, true), false},
      {"bytes above 0x7F", text(161, '\xFF', spread(161)), false},
      {"one NUL", text(70000, '\0', {69999}), true},
      {"past the head",
       text(70000, '\x01',
            {65536, 65537, 65538, 65539, 65540, 65541, 65542, 65543, 65544, 65545, 65546, 65547, 65548, 65549, 65550,
             65551}),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksBinary(c.Text), c.Binary) << c.Case;
}

// ---- GSAS raw files ------------------------------------------------------------------

TEST_F(DataFiles, GsasStandardLayouts) {
  // Twelve points in two records, start 10, step 0.02.
  const struct {
    // The three layouts are 8 columns wide and differ in what stands before the intensity: a
    // counter in two columns, a counter in one column and a blank, or only blanks. The bank line
    // gives start and step in hundredths, so 1000.00 and 2.00 mean 10 and 0.02.
    const char* Layout;
    const char* Format;  // one 8-column field of (counter, intensity)
    bool Counter;
  } cases[] = {
      {"4: two-column counter", "%2d%6.1f", true},
      {"5: one-column counter", "%-1d %6.1f", true},
      {"6: no counter", "  %6.1f", false},
  };
  for (const char* eol : {"\n", "\r\n"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Layout) + (eol[0] == '\r' ? " CR LF" : " LF"));
      std::string rec1, rec2;
      for (int k = 1; k <= 12; ++k) {
        // The counter is k % 10 so that it fits the layout with a single column. The tenth point
        // therefore has the counter 0, and Third must hold that 0 and not fall back to 1.
        std::string f = c.Counter ? Fmt(c.Format, k % 10, 10.0 * k) : Fmt(c.Format, 10.0 * k);
        ASSERT_EQ(f.size(), 8u) << f;
        (k <= 10 ? rec1 : rec2) += f;
      }
      TData d;
      d.ReadGSAS(
          Write("a.gsas", DatafilesLines({"GSAS title", "BANK 1 12 2 CONST 1000.00 2.00 0 0 STD", rec1, rec2}, eol)));
      EXPECT_EQ(Dialogs.Texts(), Texts{});
      ASSERT_EQ(d.Status(), psObserved);
      ASSERT_EQ(d.PointCount(), 12);
      EXPECT_EQ(d.Title(), "GSAS title");
      EXPECT_FLOAT_EQ(d.Start(), 10.0f);
      EXPECT_FLOAT_EQ(d.Step(), 0.02f);
      // The bank line names no stop value; it follows from the points: 10 + 11 * 0.02 = 10.22.
      EXPECT_FLOAT_EQ(d.Stop(), 10.22f);
      for (int k = 1; k <= 12; ++k) {
        EXPECT_FLOAT_EQ(d.X()[k - 1], 10.0f + 0.02f * (k - 1));
        EXPECT_FLOAT_EQ(d.Y()[k - 1], 10.0f * k);
        EXPECT_FLOAT_EQ(d.Third()[k - 1], c.Counter ? k % 10 : 1.0f);
      }
    }
  }
}

TEST_F(DataFiles, GsasEsdReadsTheShortLastRecordOnly) {
  // 1003 points in 201 records of 5: the last record holds 3.
  std::vector<std::string> lines{"ESD pattern", "BANK 1 1003 201 CONST 500.00 5.00 0 0 ESD"};
  std::string rec;
  // A point takes 16 columns, the intensity and its deviation, so a record holds five. The loop
  // writes 1005 points to fill the last record, and the two beyond the announced 1003 must not be
  // read.
  for (int k = 1; k <= 1005; ++k) {
    rec += Fmt("%8.1f%8.2f", k * 1.0, k * 0.01);
    if (k % 5 == 0) {
      lines.push_back(rec);
      rec.clear();
    }
  }
  TData d;
  d.ReadGSAS(Write("e.gs", DatafilesLines(lines)));
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  ASSERT_EQ(d.PointCount(), 1003);
  // The storage is checked as well as the count: room for 201 full records would be 1005 points,
  // two more than the pattern has.
  ASSERT_EQ(d.Capacity(), 1003);
  EXPECT_FLOAT_EQ(d.Y()[1002], 1003.0f);
  EXPECT_FLOAT_EQ(d.Third()[1002], 10.03f);
  EXPECT_FLOAT_EQ(d.X()[1002], 5.0f + 0.05f * 1002);
  EXPECT_FLOAT_EQ(d.Stop(), 5.0f + 0.05f * 1002);
}

TEST_F(DataFiles, GsasAltKeepsTheWrittenX) {
  std::string rec1, rec2;
  // An ALT point takes 8 + 7 + 5 = 20 columns for x, intensity and deviation, so four fit into a
  // record, and six points need two records with 4 and 2 points.
  for (int k = 1; k <= 6; ++k) (k <= 4 ? rec1 : rec2) += Fmt("%8.1f%7.1f%5.2f", 2000.5 + k, 100.0 * k, 0.5 * k);
  TData d;
  // ALT wins over ESD on the same bank line.
  d.ReadGSAS(Write("t.gs", DatafilesLines({"TOF", "BANK 1 6 2 RALF  1000.00 2.00 0 0 ALT ESD", rec1, rec2})));
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  ASSERT_EQ(d.PointCount(), 6);
  // Start and step still come from the bank line, 1000.00 and 2.00 in hundredths, although the x
  // values are those written in the records, from 2001.5 on. In this layout x must therefore not
  // be worked out from start and step.
  EXPECT_FLOAT_EQ(d.Start(), 10.0f);
  EXPECT_FLOAT_EQ(d.Step(), 0.02f);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_FLOAT_EQ(d.X()[k - 1], 2000.5f + k);
    EXPECT_FLOAT_EQ(d.Y()[k - 1], 100.0f * k);
    EXPECT_FLOAT_EQ(d.Third()[k - 1], 0.5f * k);
  }
}

TEST_F(DataFiles, GsasThatEndsEarlyKeepsWhatItHolds) {
  std::string rec;
  for (int k = 1; k <= 10; ++k) rec += Fmt("%8.1f", 1.0 * k);
  // The file ends after two of the three announced records, once plainly and once with empty lines
  // behind. Both must give the same message, so trailing empty lines are neither records nor part
  // of the line number.
  for (const char* tail : {"", "\n\n"}) {
    SCOPED_TRACE(tail[0] ? "trailing empty lines" : "plain end");
    Dialogs.Clear();
    TData d;
    d.ReadGSAS(Write("s.gs", DatafilesLines({"short", "BANK 1 30 3 CONST 1000.00 2.00 0 0 STD", rec, rec}) + tail));
    EXPECT_EQ(Dialogs.Texts(), Named("s.gs", {"The GSAS datafile ends at line 4: only 20 of 30 points were read."}));
    ASSERT_EQ(d.Status(), psObserved);
    ASSERT_EQ(d.PointCount(), 20);
    EXPECT_FLOAT_EQ(d.Y()[19], 10.0f);
    // The stop value follows the 20 points that were read, 10 + 19 * 0.02 = 10.38, and not the 30
    // announced, which would end at 10.58.
    EXPECT_FLOAT_EQ(d.Stop(), 10.38f);
  }
}

TEST_F(DataFiles, GsasAnnouncingCountsAtTheTopOfTheIntegerRange) {
  // The count of records needed must not overflow: the file holds one record
  // of each layout, and that is what is kept.
  const struct {
    // Both counts are the largest 32-bit signed integer. Rounding the records up as (points + 9) /
    // 10 would overflow for STD, and so would adding 4 for the five points of an ESD record. The
    // one record in the file is 80 columns wide: ten fields of 8, or five pairs of 16.
    const char* Bank;
    std::string Record;
    int Points;
  } cases[] = {
      {"BANK 1 2147483647 2147483647 CONST 1000.00 2.00 0 0 STD", Fmt("%8.1f", 1.0) + std::string(72, '1'), 10},
      {"BANK 1 2147483647 2147483647 CONST 1000.00 2.00 0 0 ESD", std::string(80, '1'), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bank);
    Dialogs.Clear();
    TData d;
    d.ReadGSAS(Write("huge.gs", DatafilesLines({"huge", c.Bank, c.Record})));
    EXPECT_EQ(Dialogs.Texts(), Named("huge.gs", {"The GSAS datafile ends at line 3: only " + std::to_string(c.Points) +
                                                 " of 2147483647 points were read."}));
    ASSERT_EQ(d.Status(), psObserved);
    EXPECT_EQ(d.PointCount(), c.Points);
  }
}

TEST_F(DataFiles, GsasMalformedGivesOneMessageAndAnEmptyRecord) {
  std::string rec;
  for (int k = 1; k <= 10; ++k) rec += Fmt("%8.1f", 1.0 * k);
  // The bank line is checked before a record is read: 25 points in 2 records cannot be, since two
  // standard records hold only 20. The rows without a word for the layout at the end of the bank
  // line are read as the standard one. A file without records differs from one that ends early in
  // that no point is left, so the record must be empty.
  const struct {
    const char* Case;
    std::string Content;
    const char* Message;
  } cases[] = {
      {"no bank line", DatafilesLines({"t", "12 2 CONST", rec}), "Cannot determine GSAS datafile format."},
      {"empty file", "", "Cannot determine GSAS datafile format."},
      {"bad integer", DatafilesLines({"t", "BANK 1 1x 2 CONST 1000.00 2.00", rec}),
       "Error reading data file at line 2: \"1x\" is not an integer."},
      {"missing coefficient", DatafilesLines({"t", "BANK 1 10 1 CONST 1000.00", rec}),
       "Error reading data file at line 2: a value is missing."},
      {"bad coefficient", DatafilesLines({"t", "BANK 1 10 1 CONST 1000.00 2.0x", rec}),
       "Error reading data file at line 2: \"2.0x\" is not a number."},
      {"no points", DatafilesLines({"t", "BANK 1 0 1 CONST 1000.00 2.00", rec}),
       "Error reading data file at line 2: the numbers of points and records must be positive."},
      {"too few records", DatafilesLines({"t", "BANK 1 25 2 CONST 1000.00 2.00", rec, rec}),
       "Error reading data file at line 2: the bank line announces 25 points in 2 records."},
      {"zero step", DatafilesLines({"t", "BANK 1 10 1 CONST 1000.00 0.00", rec}),
       "Error reading data file at line 2: the step must not be 0."},
      {"bad field",
       DatafilesLines({"t", "BANK 1 10 1 CONST 1000.00 2.00", rec.substr(0, 8) + "   ab.0" + rec.substr(16)}),
       "Error reading data file at line 3: \"ab.0\" is not a number."},
      {"short record", DatafilesLines({"t", "BANK 1 10 1 CONST 1000.00 2.00", rec.substr(0, 40)}),
       "Error reading data file at line 3: a value is missing."},
      {"decimal comma",
       DatafilesLines({"t", "BANK 1 10 1 CONST 1000.00 2.00", rec.substr(0, 8) + "    2,5" + rec.substr(16)}),
       "Error reading data file at line 3: \"2,5\" is not a number."},
      {"no records", DatafilesLines({"t", "BANK 1 10 1 CONST 1000.00 2.00"}),
       "The GSAS datafile ends at line 2: only 0 of 10 points were read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TData d;
    ReadOver(d, &TData::ReadGSAS, ".gs", c.Content);
    EXPECT_EQ(Dialogs.Texts(), Named("bad.gs", {c.Message}));
    ExpectEmpty(d);
  }
}

// ---- x y files -------------------------------------------------------------------------

TEST_F(DataFiles, XyBlankAndCommaSeparated) {
  // The first line is the title whatever it holds. Columns after the second are ignored, and the
  // first line that does not start with two numbers ends the data without a message, so in "stops
  // at text" the pair "4 4" after "end" is not read.
  const struct {
    const char* Case;
    std::string Content;
    std::vector<float> X, Y;
  } cases[] = {
      {"blanks", DatafilesLines({"xy title", "1.0 5", " 2.0  7.5 extra", "3.0 -1e2"}), {1, 2, 3}, {5, 7.5f, -100}},
      {"commas", DatafilesLines({"xy title", "1.0,5", "2.0, 7.5", "3.0 ,-1e2"}), {1, 2, 3}, {5, 7.5f, -100}},
      {"tabs", DatafilesLines({"xy title", "1.0\t5", "2.0\t\t7.5", " 3.0\t-1e2"}), {1, 2, 3}, {5, 7.5f, -100}},
      {"CR LF", DatafilesLines({"xy title", "1.0 5", "2.0 7.5", "3.0 -1e2"}, "\r\n"), {1, 2, 3}, {5, 7.5f, -100}},
      {"trailing empty line", DatafilesLines({"xy title", "1.0 5", "3.0 6", ""}), {1, 3}, {5, 6}},
      {"stops at text", DatafilesLines({"xy title", "1.0 5", "3.0 6", "end", "4 4"}), {1, 3}, {5, 6}},
      {"one point", DatafilesLines({"xy title", "2.5 9"}), {2.5f}, {9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TData d;
    d.ReadXY(Write("a.xy", c.Content));
    EXPECT_EQ(Dialogs.Texts(), Texts{});
    ASSERT_EQ(d.Status(), psObserved);
    ASSERT_EQ(d.PointCount(), static_cast<int>(c.X.size()));
    EXPECT_EQ(d.Title(), "xy title");
    for (std::size_t i = 0; i < c.X.size(); ++i) {
      EXPECT_FLOAT_EQ(d.X()[i], c.X[i]);
      EXPECT_FLOAT_EQ(d.Y()[i], c.Y[i]);
      EXPECT_EQ(d.Third()[i], 1.0f);
    }
    std::size_t n = c.X.size();
    EXPECT_FLOAT_EQ(d.Start(), c.X.front());
    EXPECT_FLOAT_EQ(d.Stop(), c.X.back());
    // The step is the mean spacing from first to last x, which for the points 1 and 3 is (3 - 1) /
    // 1 = 2. A single point has no spacing and gets 0, which also avoids a division by zero.
    EXPECT_FLOAT_EQ(d.Step(), n > 1 ? (c.X.back() - c.X.front()) / (n - 1) : 0.0f);
  }
}

TEST_F(DataFiles, XyTakesAnyNumberOfPoints) {
  std::string content = "many\n";
  // The file has far more points than a small fixed buffer would hold and no count in its header,
  // so the reader has to find the number of points from the lines.
  for (int i = 0; i < 12000; ++i) content += Fmt("%.2f %d\n", 5 + 0.01 * i, i);
  TData d;
  d.ReadXY(Write("m.xy", content));
  ASSERT_EQ(d.PointCount(), 12000);
  EXPECT_FLOAT_EQ(d.Y()[11999], 11999.0f);
  EXPECT_FLOAT_EQ(d.Step(), (d.Stop() - d.Start()) / 11999);
  EXPECT_NEAR(d.Step(), 0.01, 1e-6);
}

// Every point of a long file is read, with either line end, and the step of
// an evenly spaced file gives back its x values; beyond the data limit of a
// histogram the file is refused with a message that names the limit.
TEST_F(DataFiles, XyLongFilesAreReadWholeUpToTheLimit) {
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    std::string content = "long\n";
    const int n = 25000;
    for (int i = 0; i < n; ++i) content += Fmt("%.4f %d", 2 + 0.004 * i, i % 977) + eol;
    TData d;
    d.ReadXY(Write("long.xy", content));
    EXPECT_EQ(Dialogs.Texts(), Texts{});
    ASSERT_EQ(d.PointCount(), n);
    // The points checked lie at both ends and around 10000. The step is multiplied by the index,
    // so its error grows along the file: an error of 1e-7 would be 0.0025 at the last point, more
    // than the 1e-3 allowed.
    for (int i : {0, 9998, 9999, 10000, n - 1})
      EXPECT_NEAR(d.Start() + i * static_cast<double>(d.Step()), d.X()[static_cast<size_t>(i)], 1e-3) << i;
  }
  std::string huge = "huge\n";
  huge.reserve(9u << 20);
  // The loop includes its upper end and so writes 1000001 points, one more than the limit that the
  // message must name.
  for (int i = 0; i <= 1000000; ++i) huge += std::to_string(i) + " 1\n";
  TData d;
  d.ReadXY(Write("huge.xy", huge));
  EXPECT_EQ(d.Status(), psEmpty);
  ASSERT_EQ(Dialogs.Count(), 1u);
  EXPECT_NE(Dialogs.Last().Text.find("1000000"), std::string::npos) << Dialogs.Last().Text;
}

TEST_F(DataFiles, XyMalformed) {
  // A line of column heads below the title ends the data before the first point, so the pair after
  // it is not reached and the file counts as holding none. A number too large for a single is
  // different: it is an error of its own and not the end of the data.
  const struct {
    const char* Case;
    std::string Content;
    const char* Message;
  } cases[] = {
      {"title only", "title\n", "The data file holds no data points."},
      {"column heads", DatafilesLines({"title", "2theta counts", "1 2"}), "The data file holds no data points."},
      {"beyond single range", DatafilesLines({"title", "1 2", "2 1e50"}),
       "Error reading data file at line 3: \"1e50\" is out of range."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TData d;
    ReadOver(d, &TData::ReadXY, ".xy", c.Content);
    EXPECT_EQ(Dialogs.Texts(), Named("bad.xy", {c.Message}));
    ExpectEmpty(d);
  }
}

// DatafilesLines that the quick reading of plain line-feed files must read exactly as the general reading does (the
// general one also serves files with CR LF line ends, so each case runs with both).
TEST_F(DataFiles, XyQuickAndGeneralReadingsAgree) {
  // Text that is no number ends the data silently, but a number out of range is an error, so
  // "1e400" gives a message where "1e 2" only stops. A number too small for a single is neither
  // and reads as 0. With commas, "3,,4" skips the empty field while the blank field in "3, ,4"
  // stops the reading. A row without a message is one that must be read.
  const struct {
    const char* Case;
    Texts Data;
    std::vector<float> X, Y;
    const char* Message;
  } cases[] = {
      {"signs and bare points", {"+1.5 -.5", "5. +.25", "-0 1E+2"}, {1.5f, 5, 0}, {-0.5f, 0.25f, 100}, nullptr},
      {"control characters are trimmed",
       {"1.5\x01 2\x0b",
        "\x02"
        "3 4"},
       {1.5f, 3},
       {2, 4},
       nullptr},
      {"more columns", {"1 2 3", "4\t5\t6\t"}, {1, 4}, {2, 5}, nullptr},
      {"below single range reads as 0", {"1e-50 2"}, {0}, {2}, nullptr},
      {"two signs stop", {"1 2", "+-1 2"}, {1}, {2}, nullptr},
      {"exponent without digits stops", {"1 2", "1e 2"}, {1}, {2}, nullptr},
      {"letters after the number stop", {"1 2", "3x 4"}, {1}, {2}, nullptr},
      {"hex stops", {"1 2", "0x10 4"}, {1}, {2}, nullptr},
      {"nan and inf stop", {"1 2", "nan 3", "inf 4"}, {1}, {2}, nullptr},
      {"a lone point stops", {"1 2", ". 4"}, {1}, {2}, nullptr},
      {"one column stops", {"1 2", "3"}, {1}, {2}, nullptr},
      {"commas with blanks and empty fields", {"1.5 , 2", "3,,4", "5 ,\t6"}, {1.5f, 3, 5}, {2, 4, 6}, nullptr},
      {"a blank field between commas stops", {"1,2", "3, ,4"}, {1}, {2}, nullptr},
      {"beyond double range",
       {"1 2", "1e400 2"},
       {},
       {},
       "Error reading data file at line 3: \"1e400\" is out of range."},
      {"beyond single range in the second column",
       {"1 2", "2 -1e39\x01"},
       {},
       {},
       "Error reading data file at line 3: \"-1e39\" is out of range."},
      {"the last line without a line end", {"1 2", "3 4"}, {1, 3}, {2, 4}, nullptr},
  };
  for (const auto& c : cases) {
    for (const char* eol : {"\n", "\r\n"}) {
      // The line end decides which of the two readings takes the file, so the label names it: a
      // row that fails with only one of them points to the reading that differs.
      SCOPED_TRACE(std::string(c.Case) + (eol[0] == '\r' ? " (CR LF)" : " (LF)"));
      Texts lines{"title"};
      lines.insert(lines.end(), c.Data.begin(), c.Data.end());
      std::string content = DatafilesLines(lines, eol);
      // GCC 12 takes the inlined resize for a write of any length; the text is
      // longer than its line end here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
      if (std::string(c.Case) == "the last line without a line end") content.resize(content.size() - std::strlen(eol));
#pragma GCC diagnostic pop
      TData d;
      Dialogs.Clear();
      d.ReadXY(Write("q.xy", content));
      if (c.Message) {
        EXPECT_EQ(Dialogs.Texts(), Named("q.xy", {c.Message}));
        ExpectEmpty(d);
        continue;
      }
      EXPECT_EQ(Dialogs.Texts(), Texts{});
      ASSERT_EQ(d.PointCount(), static_cast<int>(c.X.size()));
      for (std::size_t i = 0; i < c.X.size(); ++i) {
        // Plain equality is enough here, because the expected values are exact singles; the sign
        // of a zero is left to the test of from_chars below.
        EXPECT_EQ(d.X()[i], c.X[i]);
        EXPECT_EQ(d.Y()[i], c.Y[i]);
      }
    }
  }
}

// Each number of an .xy file reads as the single of the double from_chars
// makes of it, to the bit, on the quick reading of line-feed files and on
// that of CR LF ones: plain decimals up to the most digits an exact integer
// takes at once, one more, long fractions, halfway cases of the single,
// signs, points at either end and exponents.
TEST_F(DataFiles, XyNumbersReadAsFromCharsReadsThem) {
  // None of the numbers has a leading plus sign, which from_chars would refuse.
  // 1.00000005960464477539 lies, as a double, exactly halfway between 1 and the next single and
  // goes to the even one, 1. 16777217.5 is just past its halfway point and goes up to 16777218.
  // 7.0064923216240861e-46 is half the smallest single and becomes 0.
  const std::vector<std::string> numbers = {
      "0.1",
      "0.3",
      "-0",
      "-0.0",
      "5.",
      ".5",
      "-.5",
      "100",
      "2.5e-03",
      "1.5E+2",
      "123456789012345",
      "-12345678901234.5",
      "1234567890123456",
      "0.000000000000001",
      "0.0000000000000001",
      "9999999999.99999",
      "1.00000005960464477539",
      "1.000000059604644",
      "16777217",
      "16777217.5",
      "3.4028234e38",
      "0.30000000000000004",
      "8.48237",
      "-0.0555193",
      "1e-45",
      "7.0064923216240861e-46",
  };
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    Texts lines{"title"};
    // The number stands in both columns, so the one that is followed by a blank and the one that
    // is followed by the line end are both tested.
    for (const std::string& n : numbers) lines.push_back(n + " " + n);
    TData d;
    Dialogs.Clear();
    d.ReadXY(Write("n.xy", DatafilesLines(lines, eol)));
    EXPECT_EQ(Dialogs.Texts(), Texts{});
    ASSERT_EQ(d.PointCount(), static_cast<int>(numbers.size()));
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      double nearest = 0;
      const std::string& text = numbers[k];
      ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), nearest).ec, std::errc()) << text;
      const float expected = static_cast<float>(nearest);
      for (const float got : {d.X()[k], d.Y()[k]})
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << ": " << got << " against " << expected;
    }
  }
}

// ---- CPI files -------------------------------------------------------------------------

std::string Cpi(const std::string& start, const std::string& stop, const std::string& step, int values) {
  std::vector<std::string> lines{"SIETRONICS XRD SCAN", start, stop,   step,      "Cu", "1.5406",
                                 "01-Jan-2000",         "300", "scan", "SCANDATA"};
  for (int i = 1; i <= values; ++i) lines.push_back(std::to_string(100 * i));
  return DatafilesLines(lines);
}

TEST_F(DataFiles, CpiReadsTheIntensitiesPresent) {
  TData d;
  // The word after the start value must not disturb the reading; only the number in front of it
  // counts.
  d.ReadCPI(Write("a.cpi", Cpi("10.00 degrees", "10.10", "0.02", 6)));
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  ASSERT_EQ(d.PointCount(), 6);
  EXPECT_EQ(d.Title(), "SIETRONICS XRD SCAN");
  EXPECT_FLOAT_EQ(d.X()[5], 10.1f);
  EXPECT_FLOAT_EQ(d.Y()[5], 600.0f);
  EXPECT_FLOAT_EQ(d.Stop(), 10.1f);

  // Fewer intensity lines than the header announces: the ones present; the
  // header's stop stays.
  d.ReadCPI(Write("b.cpi", Cpi("10.00", "10.10", "0.02", 4)));
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  // Four intensities with a header for six points are accepted without a message, unlike a GSAS
  // file that ends early. The last x is 10.00 + 3 * 0.02 = 10.06, while the stop value remains the
  // 10.10 of the header.
  ASSERT_EQ(d.PointCount(), 4);
  EXPECT_FLOAT_EQ(d.X()[3], 10.06f);
  EXPECT_FLOAT_EQ(d.Stop(), 10.1f);
}

TEST_F(DataFiles, CpiMalformed) {
  const struct {
    const char* Case;
    std::string Content;
    const char* Message;
  } cases[] = {
      {"start not a number", Cpi("abc", "10.10", "0.02", 6),
       "Error reading data file at line 2: \"abc\" is not a number."},
      {"comma decimal", Cpi("10,0", "10.10", "0.02", 6),
       "Error reading data file at line 2: \"10,0\" is not a number."},
      {"missing step", Cpi("10.0", "10.10", "", 6), "Error reading data file at line 4: a value is missing."},
      {"zero step", Cpi("10.0", "10.10", "0", 6), "Error reading data file at line 4: the step must not be 0."},
      {"a negative step with the stop above the start", Cpi("10.0", "10.10", "-0.02", 6),
       "Error reading data file at line 3: the stop value is above the start value."},
      {"stop below start", Cpi("10.0", "9.0", "0.02", 6),
       "Error reading data file at line 3: the stop value is below the start value."},
      {"no intensities", Cpi("10.0", "10.10", "0.02", 0), "The data file holds no data points."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TData d;
    ReadOver(d, &TData::ReadCPI, ".cpi", c.Content);
    EXPECT_EQ(Dialogs.Texts(), Named("bad.cpi", {c.Message}));
    ExpectEmpty(d);
  }
}

// ---- Any reader ------------------------------------------------------------------------

// A pattern measured downwards (a negative step, the stop below the start)
// is read point for point as the file holds it in every format that gives a
// step: x falls from the start, each intensity with its own x. A GSAS bank
// line with a negative step was refused.
TEST_F(DataFiles, APatternMeasuredDownwardsIsReadInTheFilesOrder) {
  // All files describe the same 12 points, from 30.22 down in steps of 0.02 to 30.22 - 11 * 0.02 =
  // 30.00, so one set of checks serves for the four formats.
  std::string ten, two, std1, std2, esd;
  for (int k = 1; k <= 12; ++k) {
    (k <= 10 ? ten : two) += Fmt("%8d", 100 * k);
    (k <= 10 ? std1 : std2) += Fmt("  %6.1f", 100.0 * k);
  }
  std::vector<std::string> esdLines{"Down", "BANK 1 12 3 CONST 3022.00 -2.00 0 0 ESD"};
  for (int k = 1; k <= 12; ++k) {
    esd += Fmt("%8.1f%8.2f", 100.0 * k, 1.0);
    // An ESD record is full after five points, and k == 12 also writes out the last one, which
    // holds only two. The exchange hands over the finished record and leaves an empty string for
    // the next.
    if (k % 5 == 0 || k == 12) esdLines.push_back(std::exchange(esd, ""));
  }
  std::vector<std::string> cpi{"Down",   "30.22",       "30.0", "-0.02", "Cu",
                               "1.5406", "01-Jan-2000", "300",  "scan",  "SCANDATA"};
  for (int k = 1; k <= 12; ++k) cpi.push_back(std::to_string(100 * k));
  const struct {
    const char* Format;
    void (TData::*Reader)(const std::string&);
    const char* Name;
    std::string Content;
  } cases[] = {
      {"dat", &TData::ReadDAT, "down.dat", DatafilesLines({"30.22 -0.02 30.0 Down", ten, two})},
      {"cpi", &TData::ReadCPI, "down.cpi", DatafilesLines(cpi)},
      {"GSAS STD", &TData::ReadGSAS, "down.gs",
       DatafilesLines({"Down", "BANK 1 12 2 CONST 3022.00 -2.00 0 0 STD", std1, std2})},
      {"GSAS ESD", &TData::ReadGSAS, "esd.gs", DatafilesLines(esdLines)},
  };
  TFailedRows failed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    // Marks the start of a new row, so that the count at the end is one of formats that failed and
    // not of single checks. The checks are EXPECTs for the same reason: one failing format does
    // not keep the others from being tried.
    failed.Next();
    Dialogs.Clear();
    TData d;
    (d.*c.Reader)(Write(c.Name, c.Content));
    EXPECT_EQ(Dialogs.Texts(), Texts{});
    EXPECT_EQ(d.Status(), psObserved);
    EXPECT_EQ(d.PointCount(), 12);
    EXPECT_FLOAT_EQ(d.Start(), 30.22f);
    EXPECT_FLOAT_EQ(d.Step(), -0.02f);
    EXPECT_NEAR(d.Stop(), 30.0, 1e-4);
    // A wrong point count does not stop the test, so the smaller of the two numbers bounds the
    // loop and keeps it from reading past the end of the arrays.
    for (int k = 0; k < std::min(d.PointCount(), 12); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(d.X()[k], 30.22 - 0.02 * k, 1e-4);
      EXPECT_FLOAT_EQ(d.Y()[k], 100.0f * (k + 1));
    }
  }
  EXPECT_EQ(failed.Count(), 0) << "of " << std::size(cases) << " rows";
}

TEST_F(DataFiles, ByteOrderMarkIsNotPartOfTheFirstLine) {
  // A file saved as UTF-8 "with signature" reads as the same file without it.
  const std::string bom = "\xEF\xBB\xBF";
  // Left in place, the three bytes would turn up at the head of the GSAS, xy and CPI titles, and
  // in the .dat file they would stand before the start value, so that the header could not be read
  // as numbers.
  const struct {
    void (TData::*Reader)(const std::string&);
    const char* Name;
    std::string Content;
    const char* Title;
    int Points;
  } cases[] = {
      {&TData::ReadDAT, "b.dat",
       DatafilesLines({"10.0 0.02 10.1 Sample A", "   100.0   200.0   300.0   400.0   500.0   600.0"}), " Sample A", 6},
      {&TData::ReadGSAS, "b.gs",
       DatafilesLines({"GSAS title", "BANK 1 2 1 CONST 100.00 100.00 0 0 STD", "       1       2"}), "GSAS title", 2},
      {&TData::ReadXY, "b.xy", DatafilesLines({"xy title", "1 2", "3 4"}), "xy title", 2},
      {&TData::ReadCPI, "b.cpi", Cpi("1", "3", "1", 3), "SIETRONICS XRD SCAN", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.Clear();
    TData d;
    (d.*c.Reader)(Write(c.Name, bom + c.Content));
    EXPECT_EQ(Dialogs.Texts(), Texts{});
    EXPECT_EQ(d.Status(), psObserved);
    EXPECT_EQ(d.PointCount(), c.Points);
    EXPECT_EQ(d.Title(), c.Title);
  }
}

// ---- Opening and dispatch --------------------------------------------------------------

// The reader's message, followed by why the file cannot be read.
TEST_F(DataFiles, UnopenableFilesGiveTheReadersMessage) {
  const struct {
    void (TData::*Reader)(const std::string&);
    const char* Message;
  } cases[] = {{&TData::ReadDAT, "Error opening file."},
               {&TData::ReadGSAS, "Error opening file."},
               {&TData::ReadXY, "Error opening XY Data file."},
               {&TData::ReadCPI, "Error opening CPI data file."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TData d;
    LoadGood(d);
    (d.*c.Reader)(Dir.File("missing"));
    ASSERT_EQ(Dialogs.Count(), 1u);
    const std::string said = Dialogs.Last().Text;
    // rfind with position 0 tests whether the text begins with the reader's message followed by a
    // blank; the path and the reason may then stand in any order after it.
    EXPECT_EQ(said.rfind(std::string(c.Message) + " ", 0), 0u) << said;
    EXPECT_NE(said.find(Dir.File("missing")), std::string::npos) << said;
    EXPECT_NE(said.find("not found"), std::string::npos) << said;
    ExpectEmpty(d);
  }
}

// A named pipe or a link to /dev/zero given as a data file is refused at once saying what it is, instead of
// blocking or reading without end; so is a file of the kernel's, which says it holds nothing (it was read as
// an empty file, or one of no format).
TEST_F(DataFiles, PipesAndDevicesAreRefusedAtOnce) {
  const std::string fifo = Dir.File("pipe.dat");
  // Nobody writes to this pipe, so an ordinary open for reading would wait forever, and the test
  // would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = Dir.File("zero.dat");
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  const std::string kernel = Dir.File("kernel.dat");
  // Files under /proc report a size of 0 although reading them gives text, so the size alone would
  // make this one look like an empty file.
  ASSERT_EQ(::symlink("/proc/version", kernel.c_str()), 0);
  const struct {
    void (TData::*Reader)(const std::string&);
    const char* Message;
  } readers[] = {{&TData::ReadDAT, "Error opening file."},
                 {&TData::ReadGSAS, "Error opening file."},
                 {&TData::ReadXY, "Error opening XY Data file."},
                 {&TData::ReadCPI, "Error opening CPI data file."}};
  for (const auto& r : readers) {
    for (const auto& [name, what] : {std::pair{fifo, "a named pipe"}, std::pair{zero, "a device"},
                                     std::pair{kernel, "a file of the kernel (/proc), not a stored file"}}) {
      SCOPED_TRACE(std::string(r.Message) + " " + name);
      TData d;
      LoadGood(d);
      (d.*r.Reader)(name);
      // The whole text is compared: the message names the path that was given, that is the link,
      // while the reason describes what the link leads to.
      EXPECT_EQ(Dialogs.Texts(), Texts{std::string(r.Message) + " Cannot read " + name + ": it is " + what + "."});
      ExpectEmpty(d);
    }
  }
}

TEST_F(DataFiles, ReadDataFileChoosesTheReaderByKind) {
  // The contents are the smallest valid file of each kind, and the point counts differ except for
  // what the header needs, so a file handed to the wrong reader shows at once.
  const struct {
    TFileKind Kind;
    const char* Name;
    std::string Content;
    int Points;
  } cases[] = {
      {fkStandardData, "a.dat", DatafilesLines({"1 1 3", "       1       2       3"}), 3},
      {fkGSASRaw, "a.gs", DatafilesLines({"t", "BANK 1 2 1 CONST 100.00 100.00 0 0 STD", "       1       2"}), 2},
      {fkXYData, "a.xy", DatafilesLines({"t", "1 1", "2 2", "3 3", "4 4"}), 4},
      {fkCPIData, "a.cpi", Cpi("1", "5", "1", 5), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlotData d;
    d.ReadDataFile(Write(c.Name, c.Content), 3, c.Kind);
    EXPECT_EQ(Dialogs.Texts(), Texts{});
    EXPECT_EQ(d.Histogram(), 3);
    EXPECT_EQ(d.Status(), psObserved);
    EXPECT_EQ(d.PointCount(), c.Points);
  }

  // A kind without a reader reads nothing; a missing file reads nothing
  // either, but is not passed over in silence.
  TData d;
  d.ReadDataFile(Write("m.inp", "1 2\n3 4\n"), 1, fkInput);
  EXPECT_EQ(d.Status(), psEmpty);
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  d.ReadDataFile(Dir.File("missing.xy"), 2, fkXYData);
  // The histogram number is stored even though the file could not be read, so the record still
  // tells which histogram it was meant for.
  EXPECT_EQ(d.Histogram(), 2);
  EXPECT_EQ(d.Status(), psEmpty);
  ASSERT_EQ(Dialogs.Count(), 1u);
  EXPECT_NE(Dialogs.Last().Text.find("missing.xy"), std::string::npos) << Dialogs.Last().Text;

  // An empty file gets its reader's message and reads nothing.
  const char* const emptyMessages[] = {"Cannot determine datafile format.", "Cannot determine GSAS datafile format.",
                                       "The data file holds no data points.",
                                       "Error reading data file at line 2: a value is missing."};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.Name);
    Dialogs.Clear();
    const std::string empty = Write(std::string("empty-") + c.Name, "");
    TPlotData e;
    e.ReadDataFile(empty, 1, c.Kind);
    EXPECT_EQ(Dialogs.Texts(), Named(empty, {emptyMessages[k]}));
    EXPECT_EQ(e.Status(), psEmpty);
  }
}

TEST(DataFileForInput, TheFileBesideTheInputFileInItsFormat) {
  TTempDir dir;
  const std::string input = dir.File("model.inp");
  // Formats 4 and 5 both look for an xy file, and 0, 1 and 2 for a .dat file. The extension is
  // found in upper or lower case, which matters where file names are case-sensitive, and the
  // result is the name as it stands in the folder.
  struct Case {
    int format;
    const char* file;
  } cases[] = {
      {0, "model.DAT"}, {3, "model.GS"}, {4, "model.XY"}, {5, "model.xy"}, {6, "model.cpi"}, {2, "model.dat"},
  };
  for (const auto& c : cases) {
    // A folder of its own for each case makes sure that the file found is the one just written and
    // not one left by an earlier format.
    TTempDir d;
    d.Write(c.file, "x");
    EXPECT_EQ(DataFileForInput(d.File("model.inp"), c.format), d.File(c.file)) << c.format;
  }
  EXPECT_EQ(DataFileForInput(input, 4), "");
  dir.Write("model.GS", "x");
  EXPECT_EQ(DataFileForInput(input, 4), "");  // another format's file does not count
  EXPECT_EQ(DataFileForInput("C:\\a\\model.inp", 4), "");
  dir.Write("noext.DAT", "x");
  // An input file without an extension gets the data file's extension appended, so "noext" leads
  // to "noext.DAT".
  EXPECT_EQ(DataFileForInput(dir.File("noext"), 1), dir.File("noext.DAT"));
}

// The bundled example models read cleanly, write back unchanged and find their data files.
TEST(Examples, BundledModelsRead) {
  // The examples are found through this environment variable, so the test fails with an assertion,
  // and is not skipped, when it is run without it.
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string examples = std::string(source) + "/examples/";
  struct Case {
    const char* name;
    int histograms, phases, constraints;
    const char* data;
  } cases[] = {
      {"xray-cw.inp", 1, 1, 0, "xray-cw.dat"},
      {"two-phase.inp", 1, 2, 4, "two-phase.dat"},
      {"tof.inp", 1, 1, 0, "tof.gs"},
      {"corundum.inp", 1, 1, 1, "corundum.dat"},
  };
  for (const auto& c : cases) {
    TDialogResponder dialogs;
    TRietveld m;
    const std::string file = examples + c.name;
    ASSERT_TRUE(m.ReadInputFile(file)) << c.name;
    EXPECT_EQ(dialogs.Count(), 0u) << c.name;
    EXPECT_EQ(m.HistogramCount(), c.histograms);
    EXPECT_EQ(m.PhaseCount(), c.phases);
    EXPECT_EQ(m.ConstraintCount(), c.constraints) << c.name;
    EXPECT_GT(m.RefinedCount(), 0);
    // The text the model would write must equal the file byte for byte, so an example edited by
    // hand has to keep the writer's exact spacing and number format.
    EXPECT_EQ(m.InputFileText(), TTempDir::Read(file)) << c.name;
    EXPECT_EQ(DataFileForInput(file, m.ReadFormat), c.data ? examples + c.data : std::string()) << c.name;
  }
  TRietveld tof;
  ASSERT_TRUE(tof.ReadInputFile(examples + "tof.inp"));
  EXPECT_FLOAT_EQ(tof.Histogram(THistogramNo(1))->IncidentSpectrum.Spectrum[3], 2500);
}

TEST(DataExamples, BundledDataFilesRead) {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string examples = std::string(source) + "/examples/";
  TDialogResponder dialogs;

  TData xray;
  xray.ReadDataFile(examples + "xray-cw.dat", 1, GetFileKind("xray-cw.dat"));
  EXPECT_EQ(dialogs.Texts(), Texts{});
  EXPECT_EQ(xray.Status(), psObserved);
  EXPECT_EQ(xray.PointCount(), 4001);
  EXPECT_FLOAT_EQ(xray.X()[4000], 90.0f);
  // A peak ten times above the lowest point shows that real intensities were read; a column of
  // counters or a constant would not pass.
  EXPECT_GT(xray.MaxY(), 10 * xray.MinY());

  TData tof;
  tof.ReadDataFile(examples + "tof.gs", 1, GetFileKind("tof.gs"));
  EXPECT_EQ(dialogs.Texts(), Texts{});
  EXPECT_EQ(tof.Status(), psObserved);
  // 2251 points from 2000 to 20000 make 2250 steps of 8. The count, the start and the stop value
  // together therefore fix the step without a check of its own.
  EXPECT_EQ(tof.PointCount(), 2251);
  EXPECT_FLOAT_EQ(tof.Start(), 2000.0f);
  EXPECT_FLOAT_EQ(tof.Stop(), 20000.0f);
  EXPECT_GT(tof.Third()[0], 0.0f);
}

}  // namespace
