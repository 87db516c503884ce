// .xls workbooks read by the compound-file and BIFF layouts: cells of every
// kind with the text each gives, dates by their cells' formats, shared strings
// across CONTINUE records, several sheets with embedded charts, BIFF5 text in
// its code page, and damaged books refused with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/exchange/workbook.h"
#include "support/tempdir.h"
#include "support/xlsbook.h"

namespace {

std::vector<TWorkbookSheet> XlsRead(const TTempDir& Dir, const std::string& File) {
  return ReadWorkbook(Dir.Write("book.xls", File));
}

uint32_t XlsU32(const std::string& B, size_t At) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(B[At + i])) << (8 * i);
  return v;
}

using XlsCells = std::vector<std::tuple<int, int, std::string>>;
XlsCells XlsCellsOf(const TWorkbookSheet& S) {
  XlsCells out;
  for (const TWorkbookCell& c : S.Cells) out.emplace_back(c.Row, c.Col, c.Text);
  return out;
}

TEST(XlsWorkbook, EveryKindOfCellGivesItsText) {
  struct TCase {
    const char* What;
    std::string Records;
    std::vector<std::string> Texts;  // of columns 0, 1, ... of its row; "" for none
  } cases[] = {
      {"a number", XlsNumber(0, 0, 0.1), {"0.1"}},
      {"a tiny number", XlsNumber(0, 0, -1e-300), {"-1e-300"}},
      {"an RK integer", XlsRk(0, 0, (42u << 2) | 2u), {"42"}},
      {"a negative RK integer", XlsRk(0, 0, static_cast<uint32_t>(-7 * 4) | 2u), {"-7"}},
      {"an RK integer in hundredths", XlsRk(0, 0, (12345u << 2) | 3u), {"123.45"}},
      {"an RK double", XlsRk(0, 0, 0x3FF80000u), {"1.5"}},
      {"an RK double in hundredths", XlsRk(0, 0, 0x40590000u | 1u), {"1"}},
      {"three RK numbers in one record",
       XlsRecord(0x00BD,
                 [] {
                   std::string b;
                   XlsPut16(b, 0);
                   XlsPut16(b, 1);
                   for (uint32_t v : {1u, 2u, 3u}) {
                     XlsPut16(b, 15);
                     XlsPut32(b, (v << 2) | 2u);
                   }
                   XlsPut16(b, 3);
                   return b;
                 }()),
       {"", "1", "2", "3"}},
      {"a text of one-byte characters",
       XlsRecord(0x0204, XlsCellHead(0, 0) + XlsText(u"Fe3+ \u00E9")),
       {"Fe3+ \u00E9"}},
      {"a text of two-byte characters",
       XlsRecord(0x0204, XlsCellHead(0, 0) + XlsText(u"\u03A9\u03BC \U0001D11E")),
       {"\u03A9\u03BC \U0001D11E"}},
      {"a shared string", XlsLabelSst(0, 0, 1), {"O2-"}},
      {"booleans and an error",
       XlsRecord(0x0205, XlsCellHead(0, 0) + std::string("\x01\x00", 2)) +
           XlsRecord(0x0205, XlsCellHead(0, 1) + std::string("\x00\x00", 2)) +
           XlsRecord(0x0205, XlsCellHead(0, 2) + std::string("\x07\x01", 2)),
       {"TRUE", "FALSE", ""}},
      {"a formula's number", XlsFormula(0, 0, XlsDouble(2.5)), {"2.5"}},
      {"a formula's text after its shared formula",
       XlsFormula(0, 0, XlsSpecialResult(0)) + XlsRecord(0x04BC, std::string(10, '\0')) +
           XlsRecord(0x0207, XlsText(u"ab")),
       {"ab"}},
      {"a formula's boolean, error and empty text",
       XlsFormula(0, 0, XlsSpecialResult(1, 1)) + XlsFormula(0, 1, XlsSpecialResult(2, 7)) +
           XlsFormula(0, 2, XlsSpecialResult(3)) + XlsFormula(0, 3, XlsSpecialResult(1, 0)),
       {"TRUE", "", "", "FALSE"}},
      {"a text without its formula", XlsNumber(0, 0, 1) + XlsRecord(0x0207, XlsText(u"lost")), {"1"}},
      {"blank cells", XlsRecord(0x0201, XlsCellHead(0, 0)) + XlsNumber(0, 1, 7), {"", "7"}},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string file = XlsCompoundFile(
        XlsStream(XlsGlobals() + XlsSst({u"Fe", u"O2-"}), {{"Cells", XlsDimensions(1, 4) + c.Records}}));
    const auto book = XlsRead(dir, file);
    ASSERT_EQ(book.size(), 1u);
    XlsCells want;
    for (size_t k = 0; k < c.Texts.size(); ++k)
      if (!c.Texts[k].empty()) want.emplace_back(0, static_cast<int>(k), c.Texts[k]);
    EXPECT_EQ(XlsCellsOf(book[0]), want);
  }
}

// A number shows as a date, a time or both when its cell's format does; the
// first section of a format counts, without its quoted text and colours.
TEST(XlsWorkbook, NumbersWithADateOrTimeFormatReadAsDatesAndTimes) {
  struct TCase {
    unsigned Format;  // a built-in one, or one defined below
    double Value;
    const char* Text;
  } cases[] = {
      {14, 45000, "2023-03-15"},
      {14, 45000.99, "2023-03-15"},
      {22, 45000.75, "2023-03-15 18:00:00"},
      {20, 0.5, "12:00:00"},
      {21, 45000 + 1.0 / 86400 * 3661.4, "01:01:01"},
      {21, 0.9999999, "00:00:00"},  // rounded to the next day's first second
      {14, 1, "1900-01-01"},
      {14, 59, "1900-02-28"},
      {14, 60, "1900-02-29"},  // the day the 1900 system counts
      {14, 61, "1900-03-01"},
      {14, 2958465, "9999-12-31"},
      {14, 2958466, "2958466"},
      {14, -1, "-1"},
      {0, 45000, "45000"},
      {2, 45000.5, "45000.5"},
      {164, 45000.5, "2023-03-15 12:00:00"},
      {165, 1.25, "1.25"},  // elapsed hours are no time of day
      {166, 1.0 / 48, "00:30:00"},
      {167, 2.5, "2.5"},
      {168, 45000, "2023-03-15"},
      {169, 0.75, "18:00:00"},
      {170, 3, "3"},
      {171, 45000, "2023-03-15"},
  };
  const std::string formats = XlsFormat(164, "dd/mm/yyyy hh:mm") + XlsFormat(165, "[h]:mm") + XlsFormat(166, "mm:ss") +
                              XlsFormat(167, "0.00\" days\"") + XlsFormat(168, "mmm yyyy") +
                              XlsFormat(169, "h:mm AM/PM") + XlsFormat(170, "[Red]0.0;[Blue]\\-0.0 \"d\"") +
                              XlsFormat(171, "[$-409]d-mmm;@");
  std::vector<unsigned> xfs;
  std::string cells;
  for (size_t k = 0; k < std::size(cases); ++k) {
    xfs.push_back(cases[k].Format);
    // By turns a number record and a formula's result.
    const unsigned row = static_cast<unsigned>(k), xf = static_cast<unsigned>(16 + k);
    cells += k % 2 ? XlsFormula(row, 0, XlsDouble(cases[k].Value), xf) : XlsNumber(row, 0, cases[k].Value, xf);
  }
  TTempDir dir;
  const auto book =
      XlsRead(dir, XlsCompoundFile(XlsStream(XlsGlobals(xfs, formats), {{"Dates", XlsDimensions(30, 1) + cells}})));
  ASSERT_EQ(book.size(), 1u);
  ASSERT_EQ(book[0].Cells.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(book[0].Cells[k].Text, cases[k].Text) << "format " << cases[k].Format << ", value " << cases[k].Value;

  // The 1904 system counts from 1904-01-01.
  std::string mode;
  XlsPut16(mode, 1);
  const auto book1904 = XlsRead(
      dir, XlsCompoundFile(XlsStream(
               XlsGlobals({14, 22}, XlsRecord(0x0022, mode)),
               {{"Dates", XlsNumber(0, 0, 0, 16) + XlsNumber(1, 0, 43538.25, 17) + XlsRk(2, 0, (1u << 2) | 2u, 16)}})));
  EXPECT_EQ(XlsCellsOf(book1904[0]),
            (XlsCells{{0, 0, "1904-01-01"}, {1, 0, "2023-03-15 06:00:00"}, {2, 0, "1904-01-02"}}));
}

// A number in elapsed time ([h]:mm:ss, [mm]:ss, [ss]) may pass a day: it
// stays the number, whether the book names the format by its built-in index
// alone or spells it out in a FORMAT record (as some writers do for the
// built-in ones too). A time keeps the decimals of the seconds its format
// shows, rounded there.
TEST(XlsWorkbook, ElapsedTimesStayNumbersAndTimesKeepTheSecondsTheirFormatShows) {
  struct TCase {
    unsigned Index;
    const char* Code;  // nullptr: the built-in format by its index alone
    double Value;
    const char* Text;
  } cases[] = {
      {46, nullptr, 1.5, "1.5"},
      {46, "[HH]:MM:SS", 1.5, "1.5"},
      {46, nullptr, 45000.25, "45000.25"},
      {164, "[h]:mm:ss", 45000.25, "45000.25"},
      {165, "[mm]:ss", 0.75, "0.75"},
      {166, "[ss].00", 2, "2"},
      {47, nullptr, 65.3 / 86400, "00:01:05.3"},
      {47, "MM:SS.0", 65.26 / 86400, "00:01:05.3"},
      {47, nullptr, 59.96 / 86400, "00:01:00.0"},
      {45, nullptr, 65.3 / 86400, "00:01:05"},
      {167, "hh:mm:ss.000", 3661.257 / 86400, "01:01:01.257"},
      {168, "h:mm:ss.0000", 3661.2574 / 86400, "01:01:01.257"},  // milliseconds at most
      {169, "yyyy-mm-dd hh:mm:ss.00", 45000 + 86399.996 / 86400, "2023-03-16 00:00:00.00"},
      {170, "ss.0\\s", 0.26 / 86400, "00:00:00.3"},  // the s after the backslash is text
  };
  // Each book holds one case: a FORMAT record redefines its index for the whole book.
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Index) + " " + (c.Code ? c.Code : "(built in)"));
    for (const bool biff8 : {true, false}) {
      const std::string globals = XlsGlobals({c.Index}, c.Code ? XlsFormat(c.Index, c.Code, biff8) : "");
      const auto book =
          XlsRead(dir, XlsCompoundFile(XlsStream(globals, {{"Times", XlsNumber(0, 0, c.Value, 16)}}, biff8),
                                       biff8 ? "Workbook" : "Book"));
      ASSERT_EQ(book.size(), 1u);
      EXPECT_EQ(XlsCellsOf(book[0]), (XlsCells{{0, 0, c.Text}})) << (biff8 ? "BIFF8" : "BIFF5");
    }
  }
}

// Long shared-string tables go on in CONTINUE records: characters that run
// on start with a flags byte of their own (here from one-byte to two-byte
// characters), formatting runs and phonetic text run on without one.
TEST(XlsWorkbook, SharedStringsRunOnAcrossContinueRecords) {
  std::string sst, more1, more2, more3;
  XlsPut32(sst, 5);
  XlsPut32(sst, 5);
  sst += XlsText(u"Fe");
  XlsPut16(sst, 10000);  // 8,000 characters here, 2,000 in the next record
  sst += '\0';
  sst += std::string(8000, 'a');
  more1 += '\x01';
  for (int i = 0; i < 2000; ++i) XlsPut16(more1, 0x0431);
  XlsPut16(more1, 3);  // a string with two formatting runs, the second in the next record
  more1 += '\x08';
  XlsPut16(more1, 2);
  more1 += "xyz";
  XlsPut32(more1, 0x00010000);
  XlsPut32(more2, 0x00020001);
  XlsPut16(more2, 2);  // a string with 10 bytes of phonetic text, 4 in the next record
  more2 += '\x04';
  XlsPut32(more2, 10);
  more2 += "pq";
  more2 += std::string(6, '\x55');
  more3 += std::string(4, '\x55');
  more3 += XlsText(u"\u03A9x");
  const std::string globals = XlsGlobals() + XlsRecord(0x00FC, sst) + XlsRecord(0x003C, more1) +
                              XlsRecord(0x003C, more2) + XlsRecord(0x003C, more3);
  std::string cells;
  for (unsigned k = 0; k < 5; ++k) cells += XlsLabelSst(k, 0, k);
  TTempDir dir;
  const auto book = XlsRead(dir, XlsCompoundFile(XlsStream(globals, {{"Strings", XlsDimensions(5, 1) + cells}})));
  ASSERT_EQ(book.size(), 1u);
  std::string long1 = std::string(8000, 'a');
  for (int i = 0; i < 2000; ++i) long1 += "\u0431";
  EXPECT_EQ(XlsCellsOf(book[0]),
            (XlsCells{{0, 0, "Fe"}, {1, 0, long1}, {2, 0, "xyz"}, {3, 0, "pq"}, {4, 0, "\u03A9x"}}));
}

// Sheets come in workbook order whatever their order in the stream; a chart
// sheet holds no cells and is left out; the records of an embedded chart
// (its own BOF to EOF, with a DIMENSIONS record of its own) are not the
// sheet's, and the sheet's cells after it still are.
TEST(XlsWorkbook, SeveralSheetsInWorkbookOrderWithoutChartsTheirCellsInTheirUsedRange) {
  const std::string chart = XlsBof(0x0020) + XlsDimensions(1, 1) + XlsNumber(0, 0, 99) + XlsEof();
  const std::vector<TXlsSheetSpec> sheets = {
      {"First", XlsDimensions(10, 5) + XlsNumber(2, 1, 1) + chart + XlsNumber(9, 4, 2)},
      {"Chart1", XlsNumber(0, 0, 98), 2},
      {"Second", XlsLabelSst(0, 3, 0)},
      {"Empty", ""},
  };
  TTempDir dir;
  const auto book =
      XlsRead(dir, XlsCompoundFile(XlsStream(XlsGlobals() + XlsSst({u"Fe"}), sheets, true, {2, 3, 1, 0})));
  ASSERT_EQ(book.size(), 3u);
  EXPECT_EQ(book[0].Name, "First");
  EXPECT_EQ(XlsCellsOf(book[0]), (XlsCells{{2, 1, "1"}, {9, 4, "2"}}));
  EXPECT_EQ(std::make_tuple(book[0].FirstRow, book[0].FirstCol, book[0].LastRow, book[0].LastCol),
            std::make_tuple(2, 1, 9, 4));
  EXPECT_EQ(book[1].Name, "Second");
  EXPECT_EQ(XlsCellsOf(book[1]), (XlsCells{{0, 3, "Fe"}}));
  EXPECT_EQ(book[2].Name, "Empty");
  EXPECT_TRUE(book[2].Empty());
}

// Excel 5 and 95 keep their texts as bytes of the workbook's code page and
// the stream is named "Book"; the stream of a large book lies in the
// regular sectors, that of a small one in the mini stream.
TEST(XlsWorkbook, Biff5TextsInTheirCodePageAndStreamsOfEitherSize) {
  // The label's last character and the one before an unmapped byte are
  // where a code page with combining marks holds a character back.
  const struct {
    unsigned CodePage;
    std::string Sheet, Label, Text;              // the bytes stored
    std::string SheetUtf8, LabelUtf8, TextUtf8;  // the text read
  } cases[] = {
      {1251, "\xCB\xE8\xF1\xF2", "\xD4\xE5\xF0\xF0", "\xFF\x98", "\u041B\u0438\u0441\u0442", "\u0424\u0435\u0440\u0440",
       "\u044F\uFFFD"},
      {1258, "B\xE0i", "Vi\xEAt", "a\x81", "B\u00E0i", "Vi\u00EAt", "a\uFFFD"},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    std::string cp;
    XlsPut16(cp, c.CodePage);
    std::string globals = XlsRecord(0x0042, cp);
    for (int i = 0; i < 16; ++i) globals += XlsRecord(0x00E0, std::string(16, '\0'));
    std::string label = XlsCellHead(0, 0);
    XlsPut16(label, static_cast<unsigned>(c.Label.size()));
    label += c.Label;
    std::string dim;
    XlsPut16(dim, 0);
    XlsPut16(dim, 2);
    XlsPut16(dim, 0);
    XlsPut16(dim, 1);
    XlsPut16(dim, 0);
    std::string text;
    XlsPut16(text, static_cast<unsigned>(c.Text.size()));
    text += c.Text;
    const std::string records = XlsRecord(0x0200, dim) + XlsRecord(0x0204, label) +
                                XlsFormula(1, 0, XlsSpecialResult(0)) + XlsRecord(0x0207, text);
    for (size_t padding : {size_t{0}, size_t{5000}}) {
      SCOPED_TRACE(std::to_string(c.CodePage) + ", padding " + std::to_string(padding));
      std::string stream = XlsStream(globals, {{c.Sheet, records}}, false);
      stream += std::string(padding, '\0');
      const std::string file = XlsCompoundFile(stream, "Book");
      // The high half of the sizes, undefined in files of 512-byte sectors
      // from some writers: that of the root entry and that of the stream.
      const size_t directory = (static_cast<size_t>(XlsU32(file, 0x30)) + 1) * 512;
      std::string undefinedHigh = file;
      for (size_t entry : {size_t{0}, size_t{1}})
        undefinedHigh.replace(directory + 128 * entry + 124, 4, "\xEF\xBE\xAD\xDE");
      for (const std::string& f : {file, undefinedHigh}) {
        const auto book = XlsRead(dir, f);
        ASSERT_EQ(book.size(), 1u);
        EXPECT_EQ(book[0].Name, c.SheetUtf8);
        EXPECT_EQ(XlsCellsOf(book[0]), (XlsCells{{0, 0, c.LabelUtf8}, {1, 0, c.TextUtf8}}));
      }
    }
  }
}

// Excel 5 and 95 records hold at most 2,080 bytes: a longer text of a
// LABEL or of a formula's STRING goes on in CONTINUE records, which hold
// its bytes as they stand (no flags byte as in BIFF8), in the code page.
TEST(XlsWorkbook, Biff5TextsLongerThanARecordGoOnInContinueRecords) {
  constexpr size_t kMost = 2080;
  std::string cp;
  XlsPut16(cp, 1251);
  std::string globals = XlsRecord(0x0042, cp);
  for (int i = 0; i < 16; ++i) globals += XlsRecord(0x00E0, std::string(16, '\0'));
  // A record of the head and as many bytes as fit, then CONTINUE records.
  auto split = [&](unsigned Type, const std::string& Head, const std::string& Bytes) {
    std::string head = Head;
    XlsPut16(head, static_cast<unsigned>(Bytes.size()));
    const size_t first = std::min(Bytes.size(), kMost - head.size());
    std::string out = XlsRecord(Type, head + Bytes.substr(0, first));
    for (size_t at = first; at < Bytes.size(); at += kMost) out += XlsRecord(0x003C, Bytes.substr(at, kMost));
    return out;
  };
  // 5,000 bytes of Latin and Cyrillic letters: the first byte of each
  // CONTINUE record is one of them.
  std::string label, labelUtf8;
  for (size_t i = 0; i < 5000; ++i) {
    const bool cyrillic = i % 3 == 2;
    label += cyrillic ? '\xC6' : static_cast<char>('a' + i % 3);
    labelUtf8 += cyrillic ? "\u0416" : std::string(1, static_cast<char>('a' + i % 3));
  }
  const std::string formulaText(3000, 'Z');
  const std::string records = split(0x0204, XlsCellHead(0, 0), label) + XlsFormula(1, 0, XlsSpecialResult(0)) +
                              split(0x0207, "", formulaText) + split(0x0204, XlsCellHead(2, 0), "short");
  TTempDir dir;
  const auto book = XlsRead(dir, XlsCompoundFile(XlsStream(globals, {{"Long", records}}, false), "Book"));
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(XlsCellsOf(book[0]), (XlsCells{{0, 0, labelUtf8}, {1, 0, formulaText}, {2, 0, "short"}}));

  // A text whose CONTINUE record is missing is cut short: refused with the reason.
  const std::string cut = split(0x0204, XlsCellHead(0, 0), label);
  const std::string withoutRest = cut.substr(0, 4 + kMost);
  try {
    XlsRead(dir, XlsCompoundFile(XlsStream(globals, {{"Long", withoutRest}}, false), "Book"));
    ADD_FAILURE() << "read";
  } catch (const EWorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find("a string cut short"), std::string::npos) << e.what();
  }
}

// A damaged book is refused with what is wrong, whatever its counts,
// lengths and offsets claim; nothing is read from outside the file.
TEST(XlsWorkbook, DamagedBooksAreRefusedWithTheReason) {
  const std::string globals = XlsGlobals() + XlsSst({u"Fe", u"O2-"});
  auto book = [&](const std::string& Records, const std::string& Globals = "") {
    return XlsStream(Globals.empty() ? globals : Globals, {{"Atoms", XlsDimensions(2, 2) + Records}});
  };
  std::string cutSst;  // a string that claims 32,767 characters in a record of 19 bytes
  XlsPut32(cutSst, 2);
  XlsPut32(cutSst, 2);
  cutSst += XlsText(u"Fe");
  XlsPut16(cutSst, 0x7FFF);
  cutSst += std::string("\x00O2", 3);
  std::string oddSst;  // two-byte characters split by a record's end
  XlsPut32(oddSst, 1);
  XlsPut32(oddSst, 1);
  XlsPut16(oddSst, 2);
  oddSst += "\x01\x41";
  const std::string okSheet = XlsNumber(0, 0, 1);
  std::string wrongPlace = book(okSheet);
  wrongPlace[wrongPlace.find(std::string("\x85\x00", 2)) + 4] += 2;
  std::string twoAtOne = XlsStream(globals, {{"A", okSheet}, {"B", okSheet}});
  {
    const size_t first = twoAtOne.find(std::string("\x85\x00", 2)) + 4;
    const size_t second = twoAtOne.find(std::string("\x85\x00", 2), first) + 4;
    twoAtOne.replace(second, 4, twoAtOne.substr(first, 4));
  }
  std::string pastEnd = book(okSheet);
  pastEnd.replace(pastEnd.find(std::string("\x85\x00", 2)) + 4, 4, "\xFF\xFF\xFF\x7F");
  std::string mulRk = XlsCellHead(0, 0);
  mulRk += "\x01";
  std::string farMulRk;
  XlsPut16(farMulRk, 0);
  XlsPut16(farMulRk, 16383);
  for (int i = 0; i < 2; ++i) {
    XlsPut16(farMulRk, 15);
    XlsPut32(farMulRk, 6);
  }
  XlsPut16(farMulRk, 16384);
  std::string longLabel = XlsCellHead(0, 0);
  XlsPut16(longLabel, 100);
  longLabel += "\x00Fe";
  std::string longName = XlsStream(globals, {{"Atoms", okSheet}});
  longName[longName.find(std::string("\x85\x00", 2)) + 10] = '\x40';
  std::string noEnd = book(okSheet);
  noEnd.resize(noEnd.size() - 4);
  std::string noGlobalsEnd = XlsBof(0x0005) + globals;
  const std::string encrypted = book(okSheet, globals + XlsRecord(0x002F, std::string(54, '\x01')));
  std::string biff4 = book(okSheet);
  biff4[4 + 1] = 0x04;
  std::string cutRecord = book(okSheet);
  cutRecord += std::string("\x03\x02\x0E\x00\x01", 5);
  std::string longRecord = book(okSheet);
  longRecord.replace(longRecord.find(std::string("\xFC\x00", 2)) + 2, 2, "\xFF\xFF");

  const struct {
    const char* Case;
    std::string Stream;
    const char* Reason;
  } cases[] = {
      {"a shared string cut short", book(okSheet, XlsGlobals() + XlsRecord(0x00FC, cutSst)), "a string cut short"},
      {"a character split between records",
       book(okSheet, XlsGlobals() + XlsRecord(0x00FC, oddSst) + XlsRecord(0x003C, "\x42")),
       "a character split between records"},
      {"a shared string that does not exist", book(XlsLabelSst(0, 0, 2)),
       "sheet 1 refers to a shared string that does not exist"},
      {"a sheet inside a record", wrongPlace, "a sheet that is not where the workbook says"},
      {"two sheets at one place", twoAtOne, "a sheet that is not where the workbook says"},
      {"a sheet past the stream", pastEnd, "a sheet that is not where the workbook says"},
      {"a number record cut short", book(XlsRecord(0x0203, XlsCellHead(0, 0) + "1234")),
       "sheet 1 has a cell record cut short"},
      {"a formula record cut short", book(XlsRecord(0x0006, XlsCellHead(0, 0) + XlsDouble(1))),
       "sheet 1 has a cell record cut short"},
      {"RK numbers of the wrong length", book(XlsRecord(0x00BD, mulRk)),
       "sheet 1 has a cell record of the wrong length"},
      {"a cell beyond the last column", book(XlsNumber(0, 20000, 1)), "sheet 1 has a cell beyond the last column"},
      {"RK numbers beyond the last column", book(XlsRecord(0x00BD, farMulRk)),
       "sheet 1 has a cell beyond the last column"},
      {"a text cell longer than its record", book(XlsRecord(0x0204, longLabel)), "a text cell longer than its record"},
      {"a text cell cut short", book(XlsRecord(0x0204, XlsCellHead(0, 0) + "\x01")), "a text cell cut short"},
      {"a formula's text cut short", book(XlsFormula(0, 0, XlsSpecialResult(0)) + XlsRecord(0x0207, "\x05\x00\x00ab")),
       "a string cut short"},
      {"a sheet name longer than its record", longName, "a sheet name longer than its record"},
      {"a number format longer than its record",
       book(okSheet, globals + XlsRecord(0x041E, std::string("\xA4\x00\x09\x00\x00yy", 7))),
       "a number format longer than its record"},
      {"a second DIMENSIONS record", book(okSheet + XlsDimensions(3, 3)), "sheet 1 has two DIMENSIONS records"},
      {"a sheet without its EOF", noEnd, "sheet 1 has no EOF record"},
      {"an embedded chart without its EOF", book(XlsBof(0x0020) + okSheet), "sheet 1 has no EOF record"},
      {"no end of the book's records", noGlobalsEnd, "no EOF record after the workbook's own records"},
      {"no BOF record", XlsRecord(0x0042, "\xE4\x04") + book(okSheet), "no BOF record at its start"},
      {"a password", encrypted, "it is encrypted"},
      {"BIFF4", biff4, "a BIFF version not read here"},
      {"a record cut short", cutRecord, "a record cut short"},
      {"a record longer than BIFF allows", longRecord, "a record longer than BIFF allows"},
  };
  TTempDir dir;
  auto refused = [&](const std::string& File, const char* Reason) {
    try {
      XlsRead(dir, File);
      ADD_FAILURE() << "read";
    } catch (const EWorkbookError& e) {
      EXPECT_NE(std::string(e.what()).find(Reason), std::string::npos) << e.what();
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    refused(XlsCompoundFile(c.Stream), c.Reason);
  }
  // The compound file: the stream's entry with a name of 150 bytes, past the
  // 64 an entry has (found by the mutation driver).
  std::string longEntryName = XlsCompoundFile(book(okSheet));
  longEntryName[1024 + 128 + 64] = static_cast<char>(150);
  refused(longEntryName, "the workbook is damaged (directory)");
}

// What a book holds goes to the budget of the load: the cells of its sheets
// (not the used range their DIMENSIONS records claim, which may be far
// larger), the shared strings and the sheets it lists. A book that claims
// much and holds little loads, as the same book written as .xlsx does.
TEST(XlsWorkbook, WhatABookHoldsGoesToTheBudget) {
  SetWorkbookBudget(1000, 32768);
  struct TRestore {
    ~TRestore() { SetWorkbookBudget(0, 0); }
  } restore;
  auto rowsOfSix = [](unsigned Rows) {
    std::string records;
    for (unsigned r = 0; r < Rows; ++r) records += XlsMulRk(r, 0, 6);
    return records;
  };
  std::vector<std::u16string> strings(1500, u"x");
  std::vector<TXlsSheetSpec> sheets(2000, TXlsSheetSpec{"S", ""});
  const struct {
    const char* Case;
    std::string Stream;
    const char* Reason;
  } refused[] = {
      {"a sheet of 1,200 cells that claims 10", XlsStream(XlsGlobals(), {{"A", XlsDimensions(10, 1) + rowsOfSix(200)}}),
       "more than 1,000 cells"},
      {"two sheets of 600 cells each",
       XlsStream(XlsGlobals(), {{"A", XlsDimensions(100, 6) + rowsOfSix(100)}, {"B", rowsOfSix(100)}}),
       "more than 1,000 cells"},
      {"1,500 shared strings", XlsStream(XlsGlobals() + XlsSst(strings), {{"A", ""}}), "more than 32768 bytes"},
      {"2,000 sheets", XlsStream(XlsGlobals(), sheets), "more than 32768 bytes"},
  };
  TTempDir dir;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Case);
    try {
      XlsRead(dir, XlsCompoundFile(c.Stream));
      ADD_FAILURE() << "read";
    } catch (const EWorkbookError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
    }
  }
  const struct {
    const char* Case;
    std::string Stream;
    size_t Cells;
  } loaded[] = {
      {"a sheet of 600 cells", XlsStream(XlsGlobals(), {{"A", XlsDimensions(100, 6) + rowsOfSix(100)}}), 600},
      {"a sheet that claims every cell of the format and holds two",
       XlsStream(XlsGlobals(), {{"A", XlsDimensions(65536, 256) + XlsNumber(0, 0, 1) + XlsNumber(65535, 255, 2)}}), 2},
      {"two sheets that claim 2,000 cells each and hold none",
       XlsStream(XlsGlobals(), {{"A", XlsDimensions(1000, 2)}, {"B", XlsDimensions(1000, 2)}}), 0},
  };
  for (const auto& c : loaded) {
    SCOPED_TRACE(c.Case);
    size_t cells = 0;
    for (const TWorkbookSheet& sheet : XlsRead(dir, XlsCompoundFile(c.Stream))) cells += sheet.Cells.size();
    EXPECT_EQ(cells, c.Cells);
  }
}

// A merged area belongs to the used range, its blank cells too, wherever it
// lies beside the cells; a merged-cells record that does not hold together
// is damage.
TEST(XlsWorkbook, MergedAreasBelongToTheUsedRange) {
  TTempDir dir;
  const std::string cells = XlsDimensions(7, 5) + XlsNumber(2, 1, 1) + XlsNumber(3, 2, 2);
  const auto book = XlsRead(
      dir, XlsCompoundFile(XlsStream(XlsGlobals(), {{"Merged", cells + XlsMergedCells({{2, 6, 1, 3}, {0, 1, 4, 4}})},
                                                    {"Only merged", XlsMergedCells({{5, 9, 3, 3}})}})));
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(std::make_tuple(book[0].FirstRow, book[0].FirstCol, book[0].LastRow, book[0].LastCol),
            std::make_tuple(0, 1, 6, 4));
  EXPECT_EQ(XlsCellsOf(book[0]), (XlsCells{{2, 1, "1"}, {3, 2, "2"}}));
  EXPECT_EQ(std::make_tuple(book[1].FirstRow, book[1].FirstCol, book[1].LastRow, book[1].LastCol),
            std::make_tuple(5, 3, 9, 3));

  std::string cut = XlsMergedCells({{0, 1, 0, 1}});
  cut.resize(cut.size() - 2);
  cut[2] = static_cast<char>(cut.size() - 4);
  const struct {
    const char* Case;
    std::string Records;
    const char* Reason;
  } damaged[] = {
      {"a record cut short", cut, "sheet 1 has a merged-cells record cut short"},
      {"an area that ends before it begins", XlsMergedCells({{4, 2, 0, 0}}),
       "sheet 1 has a merged area outside the sheet"},
      {"an area past the last column", XlsMergedCells({{0, 0, 0, 20000}}),
       "sheet 1 has a merged area outside the sheet"},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.Case);
    try {
      XlsRead(dir, XlsCompoundFile(XlsStream(XlsGlobals(), {{"A", XlsNumber(0, 0, 1) + c.Records}})));
      ADD_FAILURE() << "read";
    } catch (const EWorkbookError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
