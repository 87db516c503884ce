// Files of the string grid: delimited text (delimiter detection, quotes,
// encodings, refusals), the grid's text stream, column figures, and
// workbooks read and written (a hand-made .xlsx, saves and reloads).
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <optional>
#include <regex>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_files.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/exchange/workbook.h"
#include "support/childprocess.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/xlsbook.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Cells(TPlusStringGrid& g) {
  Rows out(g.RowCount());
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) out[r].push_back(g.Cells(c, r));
  return out;
}

std::unique_ptr<TPlusStringGrid> GridfilesNewGrid(int cols = 2, int rows = 2) {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(cols);
  g->SetRowCount(rows);
  return g;
}

// A zip of the given parts, stored as a workbook would be.
std::string WriteZip(const TTempDir& Dir, const std::string& Name,
                     const std::vector<std::pair<std::string, std::string>>& Parts) {
  const std::string path = Dir.File(Name);
  zipFile z = zipOpen64(path.c_str(), 0);
  EXPECT_NE(z, nullptr);
  for (auto& [name, data] : Parts) {
    zip_fileinfo info{};
    EXPECT_EQ(
        zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION),
        ZIP_OK);
    zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(z);
  }
  zipClose(z, nullptr);
  return path;
}

const char* kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

// Two sheets: "Atoms" with the used range B2:D5, and "Other".
std::string AtomWorkbook(const TTempDir& Dir) {
  const std::string book =
      "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Atoms\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/>"
      "</sheets></workbook>";
  const std::string bookRels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  const std::string shared =
      "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">"
      "<si><t>Label</t></si><si><r><t>Fe</t></r><r><t>1</t></r></si><si><t xml:space=\"preserve\"> O &amp; H</t>"
      "</si></sst>";
  const std::string sheet1 =
      "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<dimension ref=\"B2:D5\"/><sheetData>"
      "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
      "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"C3\"><v>0.25</v></c><c "
      "r=\"D3\"><f>C3*2</f><v>0.5</v></c></row>"
      "<row r=\"4\"><c r=\"B4\" t=\"s\"><v>2</v></c><c r=\"C4\" t=\"e\"><v>#DIV/0!</v></c><c r=\"D4\" "
      "t=\"b\"><v>1</v></c></row>"
      "<row r=\"5\"><c r=\"D5\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>"
      "</sheetData></worksheet>";
  const std::string sheet2 =
      "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData></worksheet>";
  return WriteZip(Dir, "atoms.xlsx",
                  {{"_rels/.rels", kRels},
                   {"xl/workbook.xml", book},
                   {"xl/_rels/workbook.xml.rels", bookRels},
                   {"xl/sharedStrings.xml", shared},
                   {"xl/worksheets/sheet1.xml", sheet1},
                   {"xl/worksheets/sheet2.xml", sheet2}});
}

// ---- A small .xls written by the compound-file and BIFF8 layouts: one
// "Workbook" stream of at least 4,096 bytes (so no mini stream is needed)
// in a file of 512-byte sectors: FAT, directory, then the stream.

void Put16(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>((v >> 8) & 0xFF); }
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
void Record(std::string& s, unsigned Type, const std::string& Body) {
  Put16(s, Type);
  Put16(s, static_cast<unsigned>(Body.size()));
  s += Body;
}
std::string Bof(unsigned Kind) {
  std::string b;
  Put16(b, 0x0600);
  Put16(b, Kind);
  Put16(b, 0x0DBB);
  Put16(b, 0x07CC);
  Put32(b, 0);
  Put32(b, 0x06);
  return b;
}

struct TXlsCell {
  int Row, Col;
  bool Number;
  double Value;
  int Sst;
};

// Tail: records of the sheet after its cells, before its EOF.
std::string XlsWorkbook(const std::string& SheetName, const std::vector<std::string>& Strings,
                        const std::vector<TXlsCell>& Cells, int Rows, int Cols, const std::string& Tail = "") {
  std::string globals;
  Record(globals, 0x0809, Bof(0x0005));
  std::string cp;
  Put16(cp, 1200);
  Record(globals, 0x0042, cp);
  for (int i = 0; i < 16; ++i) Record(globals, 0x00E0, std::string(20, '\0'));
  std::string sst;
  Put32(sst, static_cast<uint32_t>(Strings.size()));
  Put32(sst, static_cast<uint32_t>(Strings.size()));
  for (const std::string& t : Strings) {
    Put16(sst, static_cast<unsigned>(t.size()));
    sst += '\0';
    sst += t;
  }
  Record(globals, 0x00FC, sst);
  const size_t sheetRecordAt = globals.size();
  std::string bound;
  Put32(bound, 0);  // patched below
  bound += '\0';
  bound += '\0';
  bound += static_cast<char>(SheetName.size());
  bound += '\0';
  bound += SheetName;
  Record(globals, 0x0085, bound);
  Record(globals, 0x000A, "");
  const uint32_t sheetAt = static_cast<uint32_t>(globals.size());
  for (int k = 0; k < 4; ++k) globals[sheetRecordAt + 4 + k] = static_cast<char>((sheetAt >> (8 * k)) & 0xFF);

  std::string sheet;
  Record(sheet, 0x0809, Bof(0x0010));
  std::string dim;
  Put32(dim, 0);
  Put32(dim, static_cast<uint32_t>(Rows));
  Put16(dim, 0);
  Put16(dim, static_cast<unsigned>(Cols));
  Put16(dim, 0);
  Record(sheet, 0x0200, dim);
  for (const TXlsCell& c : Cells) {
    std::string b;
    Put16(b, static_cast<unsigned>(c.Row));
    Put16(b, static_cast<unsigned>(c.Col));
    Put16(b, 15);
    if (c.Number) {
      uint64_t bits;
      std::memcpy(&bits, &c.Value, 8);
      Put32(b, static_cast<uint32_t>(bits));
      Put32(b, static_cast<uint32_t>(bits >> 32));
      Record(sheet, 0x0203, b);
    } else {
      Put32(b, static_cast<uint32_t>(c.Sst));
      Record(sheet, 0x00FD, b);
    }
  }
  sheet += Tail;
  Record(sheet, 0x000A, "");
  return XlsCompoundFile(globals + sheet);
}

// ---------------------------------------------------------------------------
// Delimited text

TEST(GridFilesCSV, AFileThatIsNoneOrTooLargeIsRefusedBeforeItIsRead) {
  TTempDir dir;
  const std::string big = dir.Write("big.csv", "");
  ASSERT_EQ(::truncate(big.c_str(), off_t{2} << 30), 0);
  const std::string fifo = dir.File("pipe.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto g = GridfilesNewGrid(2, 2);
  g->SetCells(0, 0, "mine");
  const std::pair<std::string, const char*> cases[] = {
      {big, "it holds 2 GB, more than the 128 MB a delimited text file may have."},
      {fifo, "it is a named pipe."},
      {dir.Path(), "it is a folder."}};
  for (const auto& [file, says] : cases) {
    SCOPED_TRACE(file);
    try {
      g->Files().LoadFromCSV(file);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(says), std::string::npos) << e.Message();
    }
    EXPECT_EQ(g->Cells(0, 0), "mine");
  }
}

TEST(GridFilesCSV, DelimiterDetection) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> FirstRow;
  };
  const std::vector<Case> cases = {
      {"same count of semicolons, a comma only in line 1", "a;b,c;d\ne;f;g\n", {"a", "b,c", "d"}},
      {"commas", "1,2,3\n4,5,6\n", {"1", "2", "3"}},
      {"tabs", "x\ty\nz\tw\n", {"x", "y"}},
      {"a doubled delimiter is an empty field", "a||b|c\nd|e\n", {"a", "", "b", "c"}},
      {"uneven lines take the most frequent", "a#b#c\nd\n", {"a", "b", "c"}},
      {"no candidate: one field", "plain text\nmore\n", {"plain text"}},
      {"one line", "p+q\n", {"p", "q"}},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto g = GridfilesNewGrid(1, 1);
    g->Files().LoadFromCSV(dir.Write("d.csv", c.Text));
    std::vector<std::string> row;
    for (size_t k = 0; k < c.FirstRow.size(); ++k) row.push_back(g->Cells(static_cast<int>(k), 0));
    EXPECT_EQ(row, c.FirstRow);
    EXPECT_EQ(g->ColCount(), std::max<int>(1, static_cast<int>(c.FirstRow.size())));
  }
}

TEST(GridFilesCSV, QuotesAndLineBreaks) {
  TTempDir dir;
  auto g = GridfilesNewGrid(1, 1);
  g->Files().SetFileDelimiter(';');
  g->Files().LoadFromCSV(dir.Write("q.csv",
                                   "\"x;y\";\"he said \"\"hi\"\"\";z\r\n"
                                   "\"q\" tail;last\"\r\n"
                                   "a\x0B"
                                   "b;\"open;end\r\n"));
  EXPECT_EQ(Cells(*g), (Rows{{"x;y", "he said \"hi\"", "z"}, {"q", "last", ""}, {"a\r\nb", "", ""}}));

  auto t = GridfilesNewGrid(1, 1);
  t->Files().SetTildeLineBreaks(true);
  t->Files().SetFileDelimiter(',');
  t->Files().LoadFromCSV(dir.Write("t.csv", "a~b,^,c\n"));
  EXPECT_EQ(Cells(*t), (Rows{{"a\r\nb", "", "c"}}));
}

TEST(GridFilesCSV, ManyLinesSizeAndOptions) {
  TTempDir dir;
  std::string text;
  for (int i = 0; i < 2500; ++i) text += std::to_string(i) + ",v" + std::to_string(i) + "\n";
  const std::string name = dir.Write("big.csv", text);
  auto g = GridfilesNewGrid();
  g->Files().LoadFromCSV(name);
  EXPECT_EQ(g->RowCount(), 2500);
  EXPECT_EQ(g->Cells(1, 2499), "v2499");

  auto f = GridfilesNewGrid();
  f->SetFixedFooters(1);
  std::vector<int> progress;
  f->OnFileProgress = [&](TObject*, int16_t p) { progress.push_back(p); };
  f->Files().LoadFromCSV(name);
  EXPECT_EQ(f->RowCount(), 2501) << "the fixed footer comes on top";
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The percentage of lines done, to the nearest whole number.
  auto three = GridfilesNewGrid();
  progress.clear();
  three->OnFileProgress = [&](TObject*, int16_t p) { progress.push_back(p); };
  three->Files().LoadFromCSV(dir.Write("three.csv", "a\nb\nc\n"));
  EXPECT_EQ(progress, (std::vector<int>{33, 67, 100}));

  auto m = GridfilesNewGrid(3, 5);
  m->SetCells(2, 4, "kept?");
  m->Files().SetFirstLineIsData(false);
  m->Files().LoadFromCSV(name, 3);
  EXPECT_EQ(m->RowCount(), 3);
  EXPECT_EQ(m->Cells(0, 0), "1") << "the first line was skipped";
  EXPECT_EQ(m->Cells(2, 0), "") << "cells the file does not reach keep theirs";
}

TEST(GridFilesCSV, EncodingsAndRefusals) {
  TTempDir dir;
  auto g = GridfilesNewGrid(1, 1);
  g->Files().LoadFromCSV(dir.Write("w.csv", "caf\xE9;\x80\n"));
  EXPECT_EQ(g->Cells(0, 0), "caf\xC3\xA9");
  EXPECT_EQ(g->Cells(1, 0), "\xE2\x82\xAC");
  g->Files().LoadFromCSV(dir.Write("u.csv", "\xEF\xBB\xBFna\xC3\xAFve;x\n"));
  EXPECT_EQ(g->Cells(0, 0), "na\xC3\xAFve");
  // Long plain runs before, around and after the byte that decides.
  const struct {
    const char* Text;
    const char* First;
    const char* Second;
  } wide[] = {
      {"abcdefg\xC3\xA9;x\n", "abcdefg\xC3\xA9", "x"},                                  // UTF-8 across eight bytes
      {"abcdefghij\xE9;0123456789abcdef\n", "abcdefghij\xC3\xA9", "0123456789abcdef"},  // Windows
      {"abcdefghijklmnop;q\xC3\n", "abcdefghijklmnop", "q\xC3\x83"},                    // cut short: Windows
      {"0123456789abcdef;\xF0\x9F\x99\x82\n", "0123456789abcdef", "\xF0\x9F\x99\x82"},
  };
  for (const auto& w : wide) {
    g->Files().LoadFromCSV(dir.Write("l.csv", w.Text));
    EXPECT_EQ(g->Cells(0, 0), w.First) << w.Text;
    EXPECT_EQ(g->Cells(1, 0), w.Second) << w.Text;
  }

  auto h = GridfilesNewGrid(2, 2);
  h->SetCells(1, 1, "mine");
  const Rows before = Cells(*h);
  try {
    h->Files().LoadFromCSV(dir.File("missing.csv"));
    ADD_FAILURE();
  } catch (const EPlusGridError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.File("missing.csv"));
  }
  EXPECT_THROW(h->Files().LoadFromCSV(dir.Write("bin.csv", std::string("a;b\n\0\1;c\n", 9))), EPlusGridError);
  EXPECT_EQ(Cells(*h), before) << "a refused file changes nothing";
}

// ---------------------------------------------------------------------------
// The text stream

TEST(GridFilesStream, RoundTripAndMultilineCells) {
  auto g = GridfilesNewGrid(3, 3);
  g->SetCells(0, 0, "a");
  g->SetCells(2, 1, "two\r\nlines");
  g->SetCells(1, 2, "3,5");
  g->SetColWidths(1, 90);
  TStringStream s;
  g->Files().SaveCellsAsText(&s);
  EXPECT_EQ(s.DataString().substr(0, 5), "3,3\r\n");
  EXPECT_NE(s.DataString().find("2,1,two\t\blines\r\n"), std::string::npos);
  for (bool multi : {true, false}) {
    auto h = GridfilesNewGrid(1, 1);
    h->SetMultilinecells(multi);
    s.SetPosition(0);
    h->Files().LoadCellsFromText(&s);
    EXPECT_EQ(h->ColCount(), 3);
    EXPECT_EQ(h->ColWidths(1), 90);
    EXPECT_EQ(h->Cells(1, 2), "3,5");
    EXPECT_EQ(h->Cells(2, 1), multi ? "two\r\nlines" : "two");
  }
}

TEST(GridFilesStream, ForeignLinesAndHostileStreams) {
  auto g = GridfilesNewGrid(2, 2);
  TStringStream s("2,2\r\n0,0,x\r\nnext record\r\n");
  g->Files().LoadCellsFromText(&s);
  EXPECT_EQ(g->Cells(0, 0), "x");
  EXPECT_EQ(s.Position(), 12) << "the stream stops at the foreign line";

  auto h = GridfilesNewGrid(2, 2);
  h->SetCells(1, 1, "mine");
  const Rows before = Cells(*h);
  for (const std::string& bad :
       {std::string("99999999,99999999\r\n"), std::string("2,2\r\n5,0,far\r\n"), std::string("2,2\r\ncw 1,-4\r\n"),
        std::string("x,y\r\n"), std::string("2,2\r\n0,0,a\0b\r\n", 14)}) {
    SCOPED_TRACE(bad);
    TStringStream t(bad);
    EXPECT_THROW(h->Files().LoadCellsFromText(&t), EPlusGridError);
    EXPECT_EQ(t.Position(), 0);
    EXPECT_EQ(Cells(*h), before);
  }
}

// A grid that keeps its fixed cells out of files reads back its own stream,
// fixed right column and all: the width lines of columns past the save range
// are taken and skipped, not refused.
TEST(GridFilesStream, AGridWithoutFixedCellsInFilesReadsItsOwnStream) {
  auto g = GridfilesNewGrid(5, 4);
  g->SetFixedCellsInFiles(false);
  g->SetFixedCols(1);
  g->SetFixedRows(1);
  g->SetFixedRightCols(1);
  g->SetCells(1, 1, "first");
  g->SetCells(3, 3, "last");
  g->SetCells(4, 1, "right");  // the fixed right column: no part of the range
  g->SetColWidths(2, 77);
  TStringStream s;
  g->Files().SaveCellsAsText(&s);
  EXPECT_EQ(s.DataString().substr(0, 5), "3,3\r\n");
  EXPECT_NE(s.DataString().find("cw 4,"), std::string::npos) << "every column has its width line";
  g->SetCells(1, 1, "");
  s.SetPosition(0);
  g->Files().LoadCellsFromText(&s);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(s.DataString().size()));
  EXPECT_EQ(g->Cells(1, 1), "first");
  EXPECT_EQ(g->Cells(3, 3), "last");
  EXPECT_EQ(g->ColWidths(2), 77);
}

// ---------------------------------------------------------------------------
// Column figures

TEST(GridFilesFigures, SumAverageMinMax) {
  auto g = GridfilesNewGrid(2, 7);
  const std::vector<std::string> v{"head", "4", "", "x", "-2", "10", "1,000"};
  for (int r = 0; r < 7; ++r) g->SetCells(1, r, v[r]);
  EXPECT_DOUBLE_EQ(g->ColumnSum(1, 1, 5), 12);
  EXPECT_DOUBLE_EQ(g->ColumnAvg(1, 1, 4), 0.5) << "(4 + 0 - 2) / 4 rows";
  EXPECT_DOUBLE_EQ(g->ColumnMin(1, 0, 6), -2) << "starts from the first number";
  EXPECT_DOUBLE_EQ(g->ColumnMax(1, 0, 6), 1000);
  EXPECT_DOUBLE_EQ(g->ColumnMax(1, 3, 3), 0) << "no number: 0";
  EXPECT_DOUBLE_EQ(g->ColumnAvg(1, 4, 3), 0);
  g->MergeCells({1, 4}, 1, 2);
  EXPECT_DOUBLE_EQ(g->ColumnSum(1, 1, 5), 2) << "the covered cell does not count";

  auto h = GridfilesNewGrid(2, 5);
  for (int r = 1; r < 5; ++r) h->SetCells(1, r, std::to_string(r));
  h->HideRow(2);
  EXPECT_DOUBLE_EQ(h->ColumnSum(1, 1, 3), 1 + 3 + 4) << "display rows";
  EXPECT_DOUBLE_EQ(h->ColumnSum(1, 1, 4), 10) << "beyond the shown rows: real rows, the hidden one too";
  EXPECT_DOUBLE_EQ(h->ColumnMin(1, 2, 4), 2);
}

// ---------------------------------------------------------------------------
// Workbooks

TEST(GridFilesWorkbook, UsedRangeSheetsAndValues) {
  TTempDir dir;
  const std::string book = AtomWorkbook(dir);
  auto g = GridfilesNewGrid(5, 5);
  g->Files().LoadExcelFile(book);
  EXPECT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(Cells(*g), (Rows{{"Label", "x", ""}, {"Fe1", "0.25", "0.5"}, {" O & H", "", "TRUE"}, {"", "", "ab"}}));

  g->Files().LoadExcelSheet(book, "Other");
  EXPECT_EQ(Cells(*g), (Rows{{"7"}}));
  try {
    g->Files().LoadExcelSheet(book, "Nope");
    ADD_FAILURE();
  } catch (const EPlusGridError& e) {
    EXPECT_STREQ(e.what(), "Excel worksheet Nope not found");
  }
  EXPECT_EQ(Cells(*g), (Rows{{"7"}}));
}

// A merged area widens the used range in either format: the grid holds it,
// its blank cells too.
TEST(GridFilesWorkbook, MergedAreasBelongToTheUsedRange) {
  TTempDir dir;
  const std::string head =
      "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Merged\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  const std::string sheet =
      "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<sheetData><row r=\"2\"><c r=\"B2\"><v>5</v></c></row></sheetData>"
      "<mergeCells count=\"1\"><mergeCell ref=\"B2:D5\"/></mergeCells></worksheet>";
  const std::string xlsx = WriteZip(dir, "merged.xlsx",
                                    {{"_rels/.rels", kRels},
                                     {"xl/workbook.xml", head},
                                     {"xl/_rels/workbook.xml.rels", rels},
                                     {"xl/worksheets/sheet1.xml", sheet}});
  const std::string xls = dir.Write(
      "merged.xls",
      XlsCompoundFile(XlsStream(XlsGlobals(), {{"Merged", XlsNumber(1, 1, 5) + XlsMergedCells({{1, 4, 1, 3}})}})));
  const Rows merged = {{"5", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}};
  for (const std::string& file : {xlsx, xls}) {
    SCOPED_TRACE(file);
    auto g = GridfilesNewGrid(1, 1);
    g->Files().LoadExcelFile(file);
    EXPECT_EQ(Cells(*g), merged);
  }
}

// Without a sheet name the sheet the workbook opens on (its selected tab)
// is loaded; the first worksheet when that tab is no worksheet or none is
// named.
TEST(GridFilesWorkbook, WithoutASheetNameTheBooksActiveSheetLoads) {
  TTempDir dir;
  const std::vector<TXlsSheetSpec> sheets = {
      {"One", XlsNumber(0, 0, 1)}, {"Chart1", "", 2}, {"Three", XlsNumber(0, 0, 3)}, {"Four", XlsNumber(0, 0, 4)}};
  auto xls = [&](const std::string& Name, const std::string& Window, bool Biff8 = true) {
    return dir.Write(Name,
                     XlsCompoundFile(XlsStream(XlsGlobals({}, Window), sheets, Biff8), Biff8 ? "Workbook" : "Book"));
  };
  // Sheets "One" .. "Three" holding 1 .. 3 in A1, the views given.
  auto xlsx = [&](const std::string& Name, const std::string& Views) {
    std::string book =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        Views + "<sheets>";
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<std::string, std::string>> parts = {{"_rels/.rels", kRels}};
    for (int k = 1; k <= 3; ++k) {
      const std::string n = std::to_string(k);
      book += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
      rels += "<Relationship Id=\"rId" + n +
              "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/worksheet\" Target=\"worksheets/sheet" +
              n + ".xml\"/>";
      parts.push_back({"xl/worksheets/sheet" + n + ".xml",
                       "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                       "2006/main\"><sheetData><row r=\"1\"><c r=\"A1\"><v>" +
                           n +
                           "</v></c></row></sheetData>"
                           "</worksheet>"});
    }
    parts.push_back({"xl/workbook.xml", book + "</sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    return WriteZip(dir, Name, parts);
  };
  struct TCase {
    const char* Name;
    std::string File;
    const char* A1;
  };
  const TCase Cases[] = {
      {".xls, third tab", xls("third.xls", XlsWindow1(2)), "3"},
      {".xls, last tab", xls("last.xls", XlsWindow1(3)), "4"},
      {".xls of Excel 5, third tab", xls("biff5.xls", XlsWindow1(2), false), "3"},
      {".xls, first tab", xls("first.xls", XlsWindow1(0)), "1"},
      {".xls, the chart sheet's tab", xls("chart.xls", XlsWindow1(1)), "1"},
      {".xls, a tab past the sheets", xls("past.xls", XlsWindow1(9)), "1"},
      {".xls, no window", xls("nowindow.xls", ""), "1"},
      {".xls, the first window counts", xls("twowindows.xls", XlsWindow1(3) + XlsWindow1(0)), "4"},
      {".xlsx, second tab", xlsx("second.xlsx", "<bookViews><workbookView activeTab=\"1\"/></bookViews>"), "2"},
      {".xlsx, first view counts",
       xlsx("views.xlsx", "<bookViews><workbookView activeTab=\"2\"/><workbookView activeTab=\"1\"/></bookViews>"),
       "3"},
      {".xlsx, view without a tab", xlsx("notab.xlsx", "<bookViews><workbookView/></bookViews>"), "1"},
      {".xlsx, a tab past the sheets", xlsx("pastx.xlsx", "<bookViews><workbookView activeTab=\"3\"/></bookViews>"),
       "1"},
      {".xlsx, a tab that is no number", xlsx("bad.xlsx", "<bookViews><workbookView activeTab=\"-1\"/></bookViews>"),
       "1"},
      {".xlsx, no views", xlsx("noviews.xlsx", ""), "1"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto g = GridfilesNewGrid(3, 3);
    g->Files().LoadExcelFile(C.File);
    EXPECT_EQ(Cells(*g), (Rows{{C.A1}}));
  }
  // A name still picks its sheet.
  auto g = GridfilesNewGrid();
  g->Files().LoadExcelSheet(xls("named.xls", XlsWindow1(3)), "One");
  EXPECT_EQ(Cells(*g), (Rows{{"1"}}));
}

TEST(GridFilesWorkbook, SaveAndReload) {
  TTempDir dir;
  auto g = GridfilesNewGrid(30, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 30; c += 7) g->SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
  g->SetCells(29, 2, "end");
  g->SetCells(1, 1, "line\r\nbreak \xC3\xA9 3.5");
  const std::string name = dir.File("out.xlsx");
  g->Files().SaveExcelFile(name, true);
  EXPECT_EQ(WorkbookFormatOf(name), wfXlsx) << "xlsx content under exactly the given name";
  EXPECT_EQ(WorkbookColumnName(29), "AD");
  EXPECT_EQ(WorkbookColumnName(51), "AZ");

  auto h = GridfilesNewGrid();
  h->Files().LoadExcelFile(name);
  EXPECT_EQ(h->ColCount(), 30);
  EXPECT_EQ(h->RowCount(), 3);
  EXPECT_EQ(h->Cells(29, 2), "end");
  EXPECT_EQ(h->Cells(7, 1), "r1c7");
  EXPECT_EQ(h->Cells(1, 1), "line\nbreak \xC3\xA9 3.5") << "CR removed on save";

  // A named sheet goes into the existing workbook beside the first.
  auto s = GridfilesNewGrid(1, 1);
  s->SetCells(0, 0, "second");
  s->Files().SaveExcelSheet(name, "Extra", false);
  h->Files().LoadExcelSheet(name, "Extra");
  EXPECT_EQ(Cells(*h), (Rows{{"second"}}));
  h->Files().LoadExcelFile(name);
  EXPECT_EQ(h->Cells(29, 2), "end");
}

// A grid saved by sheet name into a book that has the sheet writes its range
// over the sheet from A1: the range's cells take the grid's texts (an empty
// one empties its cell) and the sheet's cells outside the range stay, as do
// the book's other sheets.
TEST(GridFilesWorkbook, ASheetSavedIntoABookKeepsItsCellsOutsideTheRange) {
  TTempDir dir;
  const std::string book = dir.File("book.xlsx");
  auto first = GridfilesNewGrid(4, 5);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) first->SetCells(c, r, "old" + std::to_string(c) + std::to_string(r));
  first->Files().SaveExcelSheet(book, "Atoms", true);
  auto other = GridfilesNewGrid(1, 1);
  other->SetCells(0, 0, "kept");
  other->Files().SaveExcelSheet(book, "Notes", false);

  auto g = GridfilesNewGrid(2, 3);
  g->SetCells(0, 0, "new00");
  g->SetCells(1, 2, "new12");  // (1, 0), (0, 1), (1, 1) and (0, 2) are empty
  g->Files().SaveExcelSheet(book, "Atoms", false);

  auto h = GridfilesNewGrid();
  h->Files().LoadExcelSheet(book, "Atoms");
  EXPECT_EQ(Cells(*h), (Rows{{"new00", "", "old20", "old30"},
                             {"", "", "old21", "old31"},
                             {"", "new12", "old22", "old32"},
                             {"old03", "old13", "old23", "old33"},
                             {"old04", "old14", "old24", "old34"}}));
  h->Files().LoadExcelSheet(book, "Notes");
  EXPECT_EQ(Cells(*h), (Rows{{"kept"}}));
}

// Loads and saves of workbooks show the hourglass while they work and put
// back the cursor there was, also when they fail.
TEST(GridFilesWorkbook, LoadsAndSavesShowTheHourglass) {
  TTempDir dir;
  const std::string book = dir.File("book.xlsx");
  auto g = GridfilesNewGrid(1, 1);
  g->SetCells(0, 0, "x");
  std::vector<TCursor> shown;
  ScreenCursor().SetCursor(crHandPoint);
  ScreenCursor().OnChange = [&](TCursor c) { shown.push_back(c); };
  struct TRestore {
    ~TRestore() {
      ScreenCursor().OnChange = nullptr;
      ScreenCursor().SetCursor(crDefault);
    }
  } restore;
  const struct {
    const char* Name;
    std::function<void()> Run;
  } cases[] = {
      {"save", [&] { g->Files().SaveExcelFile(book, true); }},
      {"save by sheet name", [&] { g->Files().SaveExcelSheet(book, "Atoms", false); }},
      {"load", [&] { g->Files().LoadExcelFile(book); }},
      {"load by sheet name", [&] { g->Files().LoadExcelSheet(book, "Atoms"); }},
      {"a failed load", [&] { EXPECT_THROW(g->Files().LoadExcelSheet(book, "Nope"), EPlusGridError); }},
      {"a failed save",
       [&] { EXPECT_THROW(g->Files().SaveExcelFile(dir.File("no/such/folder.xlsx"), true), EPlusGridError); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    shown.clear();
    c.Run();
    EXPECT_EQ(shown, (std::vector<TCursor>{crHourGlass, crHandPoint}));
    EXPECT_EQ(ScreenCursor().Cursor(), crHandPoint);
  }
}

// Damaged workbooks, made by cutting, overwriting and flipping the bytes of
// good ones: each that is refused names the file and says why, in the same
// words as every other refusal of a workbook, and the grid keeps its cells.
TEST(GridFilesWorkbook, EveryDamagedWorkbookIsRefusedNamingTheFileAndWhy) {
  TTempDir dir;
  auto source = GridfilesNewGrid(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) source->SetCells(c, r, "c" + std::to_string(c) + std::to_string(r));
  const std::string xlsx = dir.File("good.xlsx");
  source->Files().SaveExcelFile(xlsx, true);
  const std::string goods[] = {
      TTempDir::Read(xlsx),
      XlsWorkbook("Atoms", {"Fe", "O"}, {{0, 0, false, 0, 0}, {0, 1, true, 0.25, 0}, {1, 0, false, 0, 1}}, 2, 2)};
  struct TMutation {
    std::string Name;
    std::function<std::string(std::string)> Make;
  };
  std::vector<TMutation> mutations;
  for (size_t keep : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{8}, size_t{30}, size_t{512}})
    mutations.push_back({"cut to " + std::to_string(keep), [keep](std::string b) { return b.substr(0, keep); }});
  for (size_t at = 0; at < 8; ++at)
    mutations.push_back({"byte " + std::to_string(at) + " flipped", [at](std::string b) {
                           b[at] = static_cast<char>(b[at] ^ 0x5A);
                           return b;
                         }});
  mutations.push_back({"the head zeroed", [](std::string b) { return std::string(64, '\0') + b.substr(64); }});
  mutations.push_back({"text before the book", [](std::string b) { return "Atoms\n" + b; }});
  // Bytes flipped all through the file, in a fixed sequence.
  for (unsigned seed = 1; seed <= 24; ++seed)
    mutations.push_back({"scattered flips " + std::to_string(seed), [seed](std::string b) {
                           uint32_t x = seed * 2654435761u;
                           for (int k = 0; k < 6; ++k) {
                             x = x * 1664525u + 1013904223u;
                             b[x % b.size()] = static_cast<char>(b[x % b.size()] ^ (x >> 24 | 1));
                           }
                           return b;
                         }});
  int refused = 0;
  for (size_t k = 0; k < std::size(goods); ++k)
    for (const TMutation& m : mutations) {
      SCOPED_TRACE(std::to_string(k) + ": " + m.Name);
      const std::string file = dir.Write("damaged" + std::to_string(k) + (k == 0 ? ".xlsx" : ".xls"), m.Make(goods[k]));
      auto g = GridfilesNewGrid(2, 2);
      g->SetCells(0, 0, "mine");
      const Rows before = Cells(*g);
      try {
        g->Files().LoadExcelFile(file);
      } catch (const EPlusGridError& e) {
        ++refused;
        const std::string message = e.what();
        const std::string head = "Cannot read workbook " + file + ": ";
        EXPECT_EQ(message.rfind(head, 0), 0u) << message;
        EXPECT_GT(message.size(), head.size() + 8) << message;
        EXPECT_EQ(Cells(*g), before);
      }
    }
  EXPECT_GT(refused, 2 * 18) << "the cuts and the head's damage are refused at least";
}

// One part of a zip, read whole; empty when it is not there.
std::string ZipPart(const std::string& Zip, const std::string& Part) {
  unzFile z = unzOpen64(Zip.c_str());
  if (!z) return {};
  std::string data;
  if (unzLocateFile(z, Part.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    char buf[4096];
    for (int n; (n = unzReadCurrentFile(z, buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
    unzCloseCurrentFile(z);
  }
  unzClose(z);
  return data;
}

// A workbook the grid saves holds a number as a number, so that the
// spreadsheet can reckon with it; a text that only looks like one in part
// stays text, as does a number of more digits than a workbook keeps.
TEST(GridFilesWorkbook, NumbersAreSavedAsNumbers) {
  TTempDir dir;
  const struct {
    const char* Text;
    bool Number;
  } cases[] = {
      {"0.12500", true}, {"-3", true},   {"1e-5", true}, {"2.5E+3", true}, {"0", true},
      {"O1", false},     {"007", false}, {" 1", false},  {"1.", false},    {".5", false},
      {"+1", false},     {"1,5", false}, {"nan", false}, {"inf", false},   {"12345678901234567", false},
      {"1e999", false},
  };
  auto g = GridfilesNewGrid(1, static_cast<int>(std::size(cases)));
  for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) g->SetCells(0, r, cases[r].Text);
  const std::string book = dir.File("numbers.xlsx");
  g->Files().SaveExcelFile(book, true);
  const std::string sheet = ZipPart(book, "xl/worksheets/sheet1.xml");
  ASSERT_FALSE(sheet.empty());
  for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
    SCOPED_TRACE(cases[r].Text);
    std::smatch m;
    const std::regex cell("<c r=\"A" + std::to_string(r + 1) + "\"([^>]*)><v>([^<]*)</v>");
    ASSERT_TRUE(std::regex_search(sheet, m, cell));
    const bool text = m[1].str().find("t=\"s\"") != std::string::npos;
    EXPECT_EQ(!text, cases[r].Number);
    if (cases[r].Number) {
      double written = 0;
      ASSERT_TRUE(WorkbookNumberText(cases[r].Text, written));
      const std::string v = m[2].str();
      double inBook = 0;
      EXPECT_EQ(std::from_chars(v.data(), v.data() + v.size(), inBook).ec, std::errc()) << v;
      EXPECT_EQ(inBook, written) << v;
    }
  }
  // Read back, every cell shows its value; texts as they were.
  auto h = GridfilesNewGrid();
  h->Files().LoadExcelFile(book);
  EXPECT_EQ(h->Cells(0, 0), "0.125");
  EXPECT_EQ(h->Cells(0, 6), "007");
  EXPECT_EQ(h->Cells(0, 14), "12345678901234567");
  EXPECT_EQ(h->Cells(0, 5), "O1");
}

// The name of a workbook says the format it holds: a name of another format
// is refused before anything is written.
TEST(GridFilesWorkbook, ANameOfAnotherFormatIsRefused) {
  TTempDir dir;
  const struct {
    const char* Name;
    bool Refused;
  } cases[] = {
      {"atoms.xls", true}, {"ATOMS.XLS", true},  {"atoms.xlsm", true},      {"atoms.xlsb", true},
      {"atoms.ods", true}, {"atoms.csv", true},  {"atoms.xlsx", false},     {"atoms.XLSX", false},
      {"atoms", false},    {"atoms.dat", false}, {"atoms.xls.xlsx", false},
  };
  auto g = GridfilesNewGrid(1, 1);
  g->SetCells(0, 0, "1.5");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(!WorkbookNameProblem(c.Name).empty(), c.Refused);
    const std::string file = dir.File(c.Name);
    if (!c.Refused) {
      g->Files().SaveExcelFile(file, true);
      EXPECT_EQ(WorkbookFormatOf(file), wfXlsx);
      continue;
    }
    try {
      g->Files().SaveExcelFile(file, true);
      ADD_FAILURE() << "saved";
    } catch (const EPlusGridError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot save file " + file + ": the name \"" + c.Name +
                                           "\" is that of another format: a workbook is written as .xlsx; the file "
                                           "was not changed");
    }
    EXPECT_FALSE(FileExists(file));
  }
}

TEST(GridFilesWorkbook, RefusalsKeepGridAndFile) {
  TTempDir dir;
  auto g = GridfilesNewGrid(2, 2);
  g->SetCells(0, 0, "mine");
  const Rows before = Cells(*g);
  auto expectMessage = [&](const std::string& File, const std::string& Message) {
    SCOPED_TRACE(File);
    try {
      g->Files().LoadExcelFile(File);
      ADD_FAILURE();
    } catch (const EPlusGridError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, Message.size()), Message);
    }
    EXPECT_EQ(Cells(*g), before);
  };
  expectMessage(dir.Write("plain.txt", "a;b\n"), "Cannot read workbook " + dir.File("plain.txt") + ": ");
  expectMessage(dir.File("none.xlsx"), "Cannot open file ");
  expectMessage(dir.Write("cut.xlsx", std::string("PK\x03\x04\x14\0\0\0garbage", 15)), "Cannot read workbook ");
  expectMessage(WriteZip(dir, "nobook.xlsx", {{"_rels/.rels", kRels}}), "Cannot read workbook ");
  expectMessage(dir.Write("cut.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, 'x')),
                "Cannot read workbook ");

  const std::string old = dir.Write("keep.xlsx", "old bytes");
  chmod(dir.Path().c_str(), 0500);
  // Each refusal says why.
  const std::string folder = ExcludeTrailingPathDelimiter(dir.Path());
  const struct {
    std::string Target, Why;
  } refused[] = {
      {old, "the folder " + folder + " is read-only"},
      {dir.File("sub/missing/x.xlsx"), "cannot create a temporary file in " + dir.File("sub/missing")},
      {dir.Path(), "it is a folder"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Target);
    try {
      g->Files().SaveExcelFile(r.Target, true);
      ADD_FAILURE();  // root too: a folder without write bits is protected
    } catch (const EPlusGridError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot save " + r.Target + ": " + r.Why, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("the file was not changed"), std::string::npos) << e.what();
    }
  }
  chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(TTempDir::Read(old), "old bytes");
}

// A sheet name a spreadsheet refuses is named with the rule it breaks, and
// nothing is written: neither a new book nor one that has the sheet's twin.
TEST(GridFilesWorkbook, ASheetNameTheFormatRefusesIsNamedWithItsRule) {
  TTempDir dir;
  auto g = GridfilesNewGrid(2, 2);
  g->SetCells(0, 0, "mine");
  auto other = GridfilesNewGrid(1, 1);
  other->SetCells(0, 0, "kept");
  const std::string book = dir.File("book.xlsx");
  other->Files().SaveExcelSheet(book, "Atoms", true);
  const std::string bookBytes = TTempDir::Read(book);
  const struct {
    const char* Name;
    std::string File;
    std::string Why;
  } cases[] = {
      {"a/b*", dir.File("new.xlsx"), "the sheet name \"a/b*\" holds \"/\": a sheet name holds none of : \\ / ? * [ ]"},
      {"[1]", dir.File("new.xlsx"), "the sheet name \"[1]\" holds \"[\": a sheet name holds none of : \\ / ? * [ ]"},
      {"'quoted'", dir.File("new.xlsx"),
       "the sheet name \"'quoted'\" begins or ends with an apostrophe, which a sheet name may not"},
      {"Atoms of the cubic phase, refined", dir.File("new.xlsx"),
       "the sheet name \"Atoms of the cubic phase, refined\" is 33 characters long: a sheet name has at most 31"},
      {"ATOMS", book, "the workbook already has a sheet \"Atoms\" (sheet names are the same whatever their case)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      g->Files().SaveExcelSheet(c.File, c.Name, false);
      ADD_FAILURE() << "saved";
    } catch (const EPlusGridError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot save file " + c.File + ": " + c.Why + "; the file was not changed");
    }
  }
  EXPECT_FALSE(FileExists(dir.File("new.xlsx")));
  EXPECT_EQ(TTempDir::Read(book), bookBytes);
  // Names at the limits are taken: 31 characters, 30 characters in 32
  // bytes, an apostrophe inside.
  for (const char* name :
       {"Atoms of the cubic phase, refin", "\u00C5ngstr\u00F6m lengths of the cell a", "Wyckoff's sites"}) {
    SCOPED_TRACE(name);
    g->Files().SaveExcelSheet(book, name, false);
    auto h = GridfilesNewGrid();
    h->Files().LoadExcelSheet(book, name);
    EXPECT_EQ(h->Cells(0, 0), "mine");
  }
}

// A sheet saved by name into a book keeps the book's other sheets; a book
// that cannot be read (encrypted, past what one load takes, damaged, or no
// workbook at all) is left byte for byte as it was, and the save fails with
// the reason instead of writing a book of the new sheet alone.
TEST(GridFilesWorkbook, ASheetIsNeverSavedOverABookThatCannotBeRead) {
  TTempDir dir;
  auto g = GridfilesNewGrid(1, 1);
  g->SetCells(0, 0, "new");
  const std::string sheet = XlsDimensions(1, 1) + XlsNumber(0, 0, 1);
  const std::string encrypted =
      XlsCompoundFile(XlsStream(XlsGlobals() + XlsRecord(0x002F, std::string(54, '\x01')), {{"Kept", sheet}}));
  const std::string big =
      XlsCompoundFile(XlsStream(XlsGlobals(), {{"Kept", XlsDimensions(1, 101) + XlsMulRk(0, 0, 101)}}));
  const std::string damaged = XlsCompoundFile(XlsStream(XlsGlobals(), {{"Kept", sheet}})).substr(0, 1100);
  const struct {
    const char* Name;
    std::string Bytes, Reason;
  } cases[] = {
      {"encrypted.xls", encrypted, "it is encrypted (protected by a password)"},
      {"big.xls", big, "it holds more than 100 cells, the most one load takes"},
      {"damaged.xls", damaged, "the workbook is damaged"},
      {"notes.txt", "a text file, not a book\n", "the file is no workbook"},
  };
  SetWorkbookBudget(100, 0);
  struct TRestore {
    ~TRestore() { SetWorkbookBudget(0, 0); }
  } restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = dir.Write(c.Name, c.Bytes);
    try {
      g->Files().SaveExcelSheet(file, "Atoms", false);
      ADD_FAILURE() << "saved";
    } catch (const EPlusGridError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Cannot save sheet Atoms into " + file + ": " + c.Reason, 0), 0u) << message;
      EXPECT_NE(message.find("the file was not changed"), std::string::npos) << message;
    }
    EXPECT_EQ(TTempDir::Read(file), c.Bytes);
  }
  EXPECT_EQ(FindFiles(dir.Path(), "*.tmp*"), std::vector<std::string>{});
}

// ---- A sheet saved into a book as a spreadsheet writes one

// A cell of a hand-made sheet: its attributes after r and its content.
struct TBookCell {
  int Row, Col;
  std::string Attrs, Inner;
};

std::string BookColumn(int Col) {
  std::string s;
  for (int n = Col + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// The kinds of cell a book holds, laid out from (Row0, Col0) four a row.
std::vector<TBookCell> EveryKindOfCell(int Row0, int Col0) {
  std::vector<std::pair<std::string, std::string>> kinds = {
      {" t=\"b\"", "<v>1</v>"},  // booleans
      {" t=\"b\"", "<v>0</v>"},
      {"", "<v>3.1415926535897931</v>"},  // 17 digits as a spreadsheet writes them, and the shortest
      {"", "<v>0.30000000000000004</v>"},
      {"", "<v>1E-300</v>"},
      {"", "<v>-2.5E+300</v>"},
      {"", "<v>9007199254740993</v>"},
      {"", "<v>1.2345678901234568E+20</v>"},
      {" s=\"1\"", "<v>45000</v>"},  // a date, a time and both, read by the book's date system
      {" s=\"2\"", "<v>0.75</v>"},
      {" s=\"5\"", "<v>45000.5</v>"},
      {" s=\"1\"", "<v>59</v>"},
      {"", "<f>SUM(1,2)</f><v>3</v>"},  // formulas with the values last reckoned
      {" t=\"str\"", "<f>\"a\"&amp;\"b\"</f><v>ab</v>"},
      {" t=\"b\"", "<f>1&lt;2</f><v>1</v>"},
      {" t=\"e\"", "<f>1/0</f><v>#DIV/0!</v>"},
      {" t=\"s\"", "<v>0</v>"},  // shared strings, one of rich text, one with blanks
      {" t=\"s\"", "<v>1</v>"},
      {" t=\"s\" s=\"3\"", "<v>2</v>"},
      {" t=\"inlineStr\"", "<is><t>inline &amp; kept</t></is>"},
      {" t=\"inlineStr\"", "<is><r><rPr><b/><sz val=\"11\"/></rPr><t>Fe</t></r><r><t>3+</t></r></is>"},
      {" s=\"3\"", "<v>2.5</v>"},  // styles, on a blank cell too
      {" s=\"4\"", "<v>0.125</v>"},
      {" s=\"3\"", ""},
      {" t=\"e\"", "<v>#N/A</v>"},
  };
  for (int digits = 1; digits <= 17; ++digits)
    kinds.push_back({"", "<v>" + std::string("12345678901234567").substr(0, 1) +
                             (digits > 1 ? "." + std::string("12345678901234567").substr(1, digits - 1) : "") +
                             "</v>"});
  std::vector<TBookCell> cells;
  for (size_t i = 0; i < kinds.size(); ++i)
    cells.push_back({Row0 + static_cast<int>(i / 4), Col0 + static_cast<int>(i % 4), kinds[i].first, kinds[i].second});
  return cells;
}

// A sheet's part: its rows, their cells in order, and what follows them.
std::string SheetPart(std::vector<TBookCell> Cells, const std::string& Cols, const std::string& After,
                      const std::string& Dimension, const std::map<int, std::string>& RowAttrs = {}) {
  std::sort(Cells.begin(), Cells.end(),
            [](const TBookCell& a, const TBookCell& b) { return std::tie(a.Row, a.Col) < std::tie(b.Row, b.Col); });
  std::string rows;
  std::set<int> rowsDone;
  auto rowOpen = [&](int Row) {
    auto attrs = RowAttrs.find(Row);
    return "<row r=\"" + std::to_string(Row + 1) + "\"" + (attrs != RowAttrs.end() ? attrs->second : "");
  };
  for (size_t i = 0; i < Cells.size();) {
    const int row = Cells[i].Row;
    for (auto& [r, attrs] : RowAttrs)
      if (r < row && !rowsDone.count(r) && rowsDone.insert(r).second) rows += rowOpen(r) + "/>";
    rowsDone.insert(row);
    rows += rowOpen(row) + ">";
    for (; i < Cells.size() && Cells[i].Row == row; ++i) {
      const TBookCell& c = Cells[i];
      rows += "<c r=\"" + BookColumn(c.Col) + std::to_string(c.Row + 1) + "\"" + c.Attrs +
              (c.Inner.empty() ? "/>" : ">" + c.Inner + "</c>");
    }
    rows += "</row>";
  }
  for (auto& [r, attrs] : RowAttrs)
    if (!rowsDone.count(r)) rows += rowOpen(r) + "/>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" "
         "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"
         "<dimension ref=\"" +
         Dimension +
         "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"15\" x14ac:dyDescent=\"0.25\"/>" +
         Cols + "<sheetData>" + rows + "</sheetData>" + After +
         "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
         "</worksheet>";
}

// A book laid out as a spreadsheet lays one out, its parts in its order:
// "Atoms", whose A1:C4 a grid overwrites (a shared formula starts there and
// goes on below it) and which holds every kind of cell beside and below that
// range, a sheet named in Greek and "Notes", each with every kind of cell,
// merged cells and formats of rows and columns.
std::vector<std::pair<std::string, std::string>> HandMadeBook(bool Date1904) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::vector<TBookCell> atoms = {
      {0, 0, " t=\"s\" s=\"3\"", "<v>3</v>"},
      {0, 1, "", "<v>1</v>"},
      // Its references of every kind, and texts and names that only look like them.
      {0, 2, "",
       "<f t=\"shared\" ref=\"C1:C8\" si=\"0\">B1*2+$B$1+SUM(B$1:B1)+LEN(\"A1\")+'\xCE\xA6\xCE\xAC\xCF\x83"
       "\xCE\xB5\xCE\xB9\xCF\x82'!A1+Notes!$B2+SUM(A:A)+COUNT(1:2)+LOG10(B1)+Cells</f><v>4</v>"},
      {1, 0, " s=\"4\"", "<v>0.5</v>"},
      {1, 1, "", "<v>2</v>"},
      {2, 0, " t=\"b\"", "<v>1</v>"},
      {3, 0, " s=\"3\"", ""},
      {3, 1, " s=\"4\"", "<v>4</v>"},
      {9, 0, " t=\"inlineStr\"", "<is><t>merged</t></is>"},
      {0, 9, "", "<f t=\"array\" ref=\"J1:J2\">B1:B2*2</f><v>2</v>"},
      {1, 9, "", "<v>4</v>"},
  };
  for (int r = 1; r < 8; ++r) {
    if (r > 3) atoms.push_back({r, 1, "", "<v>" + std::to_string(r + 1) + "</v>"});
    atoms.push_back({r, 2, "", "<f t=\"shared\" si=\"0\"/><v>" + std::to_string(3 * (r + 1) + 1) + "</v>"});
  }
  for (const TBookCell& c : EveryKindOfCell(0, 4)) atoms.push_back(c);
  for (const TBookCell& c : EveryKindOfCell(12, 0)) atoms.push_back(c);
  const std::string cols =
      "<cols><col min=\"1\" max=\"1\" width=\"14.5\" customWidth=\"1\"/>"
      "<col min=\"2\" max=\"2\" width=\"9\" style=\"4\" customWidth=\"1\"/></cols>";
  std::vector<TBookCell> greek = EveryKindOfCell(0, 0);
  greek.push_back({20, 7, " t=\"s\"", "<v>4</v>"});
  std::vector<TBookCell> notes = EveryKindOfCell(1, 1);
  std::string calc = "<calcChain " + ns + ">";
  for (int r = 1; r <= 8; ++r) calc += "<c r=\"C" + std::to_string(r) + "\"" + (r == 1 ? " i=\"1\"" : "") + "/>";
  calc += "<c r=\"J1\" a=\"1\"/><c r=\"E4\" i=\"2\"/><c r=\"F4\"/><c r=\"G4\"/><c r=\"H4\"/></calcChain>";
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet3.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/styles.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
       "<Override PartName=\"/xl/sharedStrings.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
       "<Override PartName=\"/xl/calcChain.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
       "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-"
       "properties+xml\"/>"
       "<Override PartName=\"/docProps/app.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId3\" Type=\"" +
           rel +
           "extended-properties\" Target=\"docProps/app.xml\"/>"
           "<Relationship Id=\"rId2\" "
           "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
           "Target=\"docProps/core.xml\"/>"
           "<Relationship Id=\"rId1\" Type=\"" +
           rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<workbook " + ns +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"27425\"/>" +
           (Date1904 ? "<workbookPr date1904=\"1\" defaultThemeVersion=\"166925\"/>"
                     : "<workbookPr defaultThemeVersion=\"166925\"/>") +
           "<bookViews><workbookView xWindow=\"0\" yWindow=\"0\" windowWidth=\"28800\" windowHeight=\"12300\" "
           "activeTab=\"1\"/></bookViews><sheets>"
           "<sheet name=\"Atoms\" sheetId=\"1\" r:id=\"rId1\"/>"
           "<sheet name=\"\xCE\xA6\xCE\xAC\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82\" sheetId=\"4\" r:id=\"rId2\"/>"
           "<sheet name=\"Notes\" sheetId=\"3\" r:id=\"rId3\"/></sheets>"
           "<definedNames><definedName name=\"Cells\">Atoms!$E$1:$H$4</definedName></definedNames>"
           "<calcPr calcId=\"191029\"/></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId3\" Type=\"" +
           rel + "worksheet\" Target=\"worksheets/sheet3.xml\"/><Relationship Id=\"rId7\" Type=\"" + rel +
           "calcChain\" Target=\"calcChain.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
           "worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId1\" Type=\"" + rel +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId6\" Type=\"" + rel +
           "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId5\" Type=\"" + rel +
           "styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       SheetPart(atoms, cols, "<mergeCells count=\"1\"><mergeCell ref=\"A10:B11\"/></mergeCells>", "A1:J23",
                 {{0, " spans=\"1:10\" x14ac:dyDescent=\"0.25\""}, {8, " ht=\"30\" customHeight=\"1\""}})},
      {"xl/worksheets/sheet2.xml",
       SheetPart(greek, "", "<mergeCells count=\"1\"><mergeCell ref=\"H21:I22\"/></mergeCells>", "A1:I22",
                 {{25, " s=\"3\" customFormat=\"1\""}})},
      {"xl/worksheets/sheet3.xml",
       SheetPart(notes, "<cols><col min=\"3\" max=\"4\" width=\"20\" customWidth=\"1\"/></cols>", "", "B2:E12")},
      {"xl/styles.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<styleSheet " + ns +
           "><numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
           "<numFmt numFmtId=\"165\" formatCode=\"hh:mm:ss\"/><numFmt numFmtId=\"166\" formatCode=\"0.000\"/>"
           "</numFmts><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
           "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
           "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/>"
           "</patternFill></fill></fills><borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/>"
           "</border><border><left style=\"thin\"/><right/><top/><bottom style=\"double\"/><diagonal/></border>"
           "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
           "</cellStyleXfs><cellXfs count=\"6\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
           "xfId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyNumberFormat=\"1\"/><xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
           "applyNumberFormat=\"1\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" xfId=\"0\" "
           "applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"/><xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"><alignment horizontal=\"right\"/></xf>"
           "<xf numFmtId=\"22\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>"},
      {"xl/sharedStrings.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst " + ns +
           " count=\"6\" uniqueCount=\"5\"><si><t>Fe2O3</t></si><si><r><rPr><b/><sz val=\"11\"/>"
           "<color theme=\"1\"/><rFont val=\"Calibri\"/></rPr><t>Fe</t></r><r><rPr><vertAlign "
           "val=\"superscript\"/><sz val=\"11\"/><rFont val=\"Calibri\"/></rPr><t>3+</t></r></si>"
           "<si><t xml:space=\"preserve\">  two blanks  </t></si><si><t>Label</t></si>"
           "<si><t>\xCE\xB1-\xCE\xA3\xCE\xB9\xCE\xBF\xCE\xB2</t></si></sst>"},
      {"xl/calcChain.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + calc},
      {"docProps/core.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<cp:coreProperties "
       "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Lab</dc:creator></cp:coreProperties>"},
      {"docProps/app.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Properties "
       "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
       "<Application>Microsoft Excel</Application></Properties>"},
  };
}

// What compare_books.py says given the arguments (each quoted here).
std::string BooksScript(const std::vector<std::string>& Args) {
  const char* src = std::getenv("ZELVORA_SOURCE_DIR");
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string command = python + " '" + std::string(src ? src : ".") + "/tests/grid/compare_books.py'";
  for (const std::string& a : Args) command += " '" + a + "'";
  command += " 2>&1";
  std::string said;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    if (pclose(p) != 0 && said.empty()) said = "the comparison failed";
  }
  return said;
}

// openpyxl's verdict on a book saved into: empty when every cell outside
// the written range is as it was, and the range holds what was written.
std::string CompareBooks(const std::string& Old, const std::string& New, const std::string& Sheet, int Rows, int Cols,
                         const std::string& Expected) {
  const TTempDir dir;
  const std::string want = dir.Write("expected.json", Expected);
  return BooksScript({Old, New, Sheet, std::to_string(Rows), std::to_string(Cols), want});
}

// A book as openpyxl writes one (see compare_books.py).
std::string OpenpyxlBook(const TTempDir& Dir) {
  const std::string name = Dir.File("openpyxl.xlsx");
  const char* src = std::getenv("ZELVORA_SOURCE_DIR");
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " '" + std::string(src ? src : ".") + "/tests/grid/compare_books.py' --make '" + name + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return name;
}

// The parts of a zip by name.
std::map<std::string, std::string> ZipParts(const std::string& Zip) {
  std::map<std::string, std::string> parts;
  unzFile z = unzOpen64(Zip.c_str());
  if (!z) return parts;
  for (int at = unzGoToFirstFile(z); at == UNZ_OK; at = unzGoToNextFile(z)) {
    char name[512];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string data;
    if (unzOpenCurrentFile(z) == UNZ_OK) {
      char buf[4096];
      for (int n; (n = unzReadCurrentFile(z, buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
      unzCloseCurrentFile(z);
    }
    parts[name] = data;
  }
  unzClose(z);
  return parts;
}

// A sheet saved by name into a book written by a spreadsheet changes only
// the cells of its range: every other cell of the book (booleans, numbers of
// up to 17 digits, dates and times of either date system, formulas and
// their last values, shared, inline and rich texts, styles, merged cells)
// stays as it was, as openpyxl reads it, and every part the save has no
// cause to touch stays byte for byte; into a new sheet as into the named one.
TEST(GridFilesWorkbook, ASaveIntoABookChangesOnlyWhatItWrites) {
  TTempDir dir;
  auto g = GridfilesNewGrid(3, 4);
  g->SetCells(0, 0, "Name");
  g->SetCells(1, 0, "10");
  g->SetCells(2, 0, "x");  // over the shared formula's first cell
  g->SetCells(0, 1, "0.30000000000000004");
  g->SetCells(0, 2, "Fe");
  g->SetCells(1, 2, "7.5");
  g->SetCells(2, 2, "y");
  g->SetCells(1, 3, "1e-300");
  const std::string expected =
      "{\"A1\": [\"s\", \"Name\"], \"B1\": [\"n\", 10], \"C1\": [\"s\", \"x\"], "
      "\"A2\": [\"s\", \"0.30000000000000004\"], \"A3\": [\"s\", \"Fe\"], \"B3\": [\"n\", 7.5], "
      "\"C3\": [\"s\", \"y\"], \"B4\": [\"n\", 1e-300]}";
  const std::string handMade = WriteZip(dir, "hand.xlsx", HandMadeBook(false)),
                    handMade1904 = WriteZip(dir, "hand1904.xlsx", HandMadeBook(true)), openpyxl = OpenpyxlBook(dir);
  const std::string sheets = "xl/worksheets/", types = "[Content_Types].xml", rels = "xl/_rels/workbook.xml.rels",
                    strings = "xl/sharedStrings.xml";
  const struct {
    const char* Name;
    std::string Book, Sheet;
    std::vector<std::string> Changed, Removed;  // the parts the save writes anew or leaves out
  } cases[] = {
      // The texts join the shared strings; the shared formula of C1:C8 and the
      // order of reckoning formulas go.
      {"into the named sheet", handMade, "Atoms", {types, rels, strings, sheets + "sheet1.xml"}, {"xl/calcChain.xml"}},
      {"into the named sheet, dates from 1904",
       handMade1904,
       "Atoms",
       {types, rels, strings, sheets + "sheet1.xml"},
       {"xl/calcChain.xml"}},
      {"into a new sheet", handMade, "Grid", {types, rels, strings, "xl/workbook.xml", sheets + "sheet4.xml"}, {}},
      {"into a new sheet named in Greek, dates from 1904",
       handMade1904,
       "\xCE\x9D\xCE\xAD\xCE\xBF",
       {types, rels, strings, "xl/workbook.xml", sheets + "sheet4.xml"},
       {}},
      // Its texts were inline: the book gains its shared strings.
      {"into the named sheet of openpyxl's book", openpyxl, "Atoms", {types, rels, strings, sheets + "sheet1.xml"}, {}},
      {"into a new sheet of openpyxl's book",
       openpyxl,
       "Grid",
       {types, rels, strings, "xl/workbook.xml", sheets + "sheet3.xml"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string book = dir.Write("book.xlsx", TTempDir::Read(c.Book));
    g->Files().SaveExcelSheet(book, c.Sheet, false);
    EXPECT_EQ(CompareBooks(c.Book, book, c.Sheet, 4, 3, expected), "");

    // Every other part as it was stored.
    auto before = ZipParts(c.Book);
    auto after = ZipParts(book);
    for (const std::string& name : c.Changed) EXPECT_EQ(after.erase(name), 1u) << name;
    for (const std::string& name : c.Changed) before.erase(name);
    for (const std::string& name : c.Removed) EXPECT_EQ(before.erase(name), 1u) << name;
    EXPECT_EQ(after, before);

    auto h = GridfilesNewGrid();
    h->Files().LoadExcelSheet(book, c.Sheet);
    EXPECT_EQ(h->Cells(0, 0), "Name");
    EXPECT_EQ(h->Cells(0, 1), "0.30000000000000004");
    EXPECT_EQ(h->Cells(1, 3), "1e-300");
  }
}

// The book of HandMadeBook with another part for "Atoms".
std::vector<std::pair<std::string, std::string>> BookWithAtoms(const std::string& Part) {
  auto parts = HandMadeBook(false);
  for (auto& [name, data] : parts)
    if (name == "xl/worksheets/sheet1.xml") data = Part;
  return parts;
}

const char* kWorksheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// However a sheet's part lays out its rows and cells, a save writes its range
// there and leaves the rest as it was.
TEST(GridFilesWorkbook, ASaveWritesIntoEveryLayoutOfASheet) {
  TTempDir dir;
  auto g = GridfilesNewGrid(2, 2);
  g->SetCells(0, 0, "a");
  g->SetCells(0, 1, "2.5");
  g->SetCells(1, 1, "b");
  const std::string expected = "{\"A1\": [\"s\", \"a\"], \"A2\": [\"n\", 2.5], \"B2\": [\"s\", \"b\"]}";
  const std::string head = kWorksheetHead;
  const struct {
    const char* Name;
    std::string Part;
  } cases[] = {
      {"rows and cells without their numbers",
       head + "<sheetData><row><c><v>1</v></c><c t=\"b\"><v>1</v></c><c><v>3</v></c></row><row><c><v>4</v></c>"
              "</row><row><c s=\"3\"><v>7</v></c><c/><c><v>9</v></c></row></sheetData></worksheet>"},
      {"elements with a prefix",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:worksheet "
       "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:dimension ref=\"A1:C3\"/>"
       "<x:sheetData><x:row r=\"1\"><x:c r=\"C1\"><x:v>5</x:v></x:c></x:row><x:row r=\"3\"><x:c r=\"A3\" "
       "t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
      {"no cells at all", head + "<dimension ref=\"A1\"/><sheetData/></worksheet>"},
      {"rows with formats and no cells, and spans",
       head + "<sheetData><row r=\"1\" s=\"3\" customFormat=\"1\" ht=\"20\" customHeight=\"1\"/><row r=\"2\" "
              "spans=\"2:3\"><c r=\"B2\" s=\"4\"><v>1</v></c><c r=\"C2\"><v>2</v></c></row></sheetData>"
              "</worksheet>"},
      {"blanks and a comment between the rows",
       head + "\n<sheetData>\n  <row r=\"1\">\n    <c r=\"A1\"><v>1</v></c>\n    <c r=\"D1\"><v>4</v></c>\n  "
              "</row>\n  <!-- kept -->\n  <row r=\"4\"><c r=\"A4\"><v>4</v></c></row>\n</sheetData>\n</worksheet>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string old = WriteZip(dir, "old.xlsx", BookWithAtoms(c.Part));
    const std::string book = dir.Write("book.xlsx", TTempDir::Read(old));
    g->Files().SaveExcelSheet(book, "Atoms", false);
    EXPECT_EQ(CompareBooks(old, book, "Atoms", 2, 2, expected), "");
    auto h = GridfilesNewGrid();
    h->Files().LoadExcelSheet(book, "Atoms");
    EXPECT_EQ(h->Cells(0, 0), "a");
    EXPECT_EQ(h->Cells(1, 1), "b");
  }
}

// A save that would spoil the book is refused, saying why, and the book
// stays byte for byte: an .xls book (read, but not written here), a range
// over a part of an array formula (a spreadsheet changes one only whole),
// a sheet that holds no cells.
TEST(GridFilesWorkbook, ASaveThatWouldSpoilTheBookIsRefused) {
  TTempDir dir;
  auto g = GridfilesNewGrid(2, 2);
  g->SetCells(0, 0, "new");
  auto chartNotes = HandMadeBook(false);
  for (auto& [name, data] : chartNotes)
    if (name == "xl/_rels/workbook.xml.rels")
      data = std::regex_replace(data, std::regex("relationships/worksheet\" Target=\"worksheets/sheet3"),
                                "relationships/chartsheet\" Target=\"worksheets/sheet3");
  const struct {
    const char* Name;
    std::string File, Sheet, Why;
  } cases[] = {
      {"an .xls book", dir.Write("atoms.xls", XlsWorkbook("Atoms", {"Fe"}, {{0, 0, false, 0, 0}}, 1, 1)), "Atoms",
       "it is an .xls workbook, which is read here but not written"},
      {"an array formula cut",
       WriteZip(dir, "array.xlsx",
                BookWithAtoms(std::string(kWorksheetHead) +
                              "<sheetData><row r=\"2\"><c r=\"B2\"><f t=\"array\" ref=\"B2:C3\">A1:B2*2</f><v>0</v>"
                              "</c><c r=\"C2\"><v>0</v></c></row></sheetData></worksheet>")),
       "Atoms",
       "the range A1:B2 covers a part of the array formula in B2:C3 of the sheet \"Atoms\", which a spreadsheet "
       "changes only whole"},
      {"a chart sheet", WriteZip(dir, "chart.xlsx", chartNotes), "Notes",
       "the sheet \"Notes\" is no worksheet (a chart or dialog sheet holds no cells)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string bytes = TTempDir::Read(c.File);
    try {
      g->Files().SaveExcelSheet(c.File, c.Sheet, false);
      ADD_FAILURE() << "saved";
    } catch (const EPlusGridError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot save file " + c.File + ": " + c.Why + "; the file was not changed");
    }
    EXPECT_EQ(TTempDir::Read(c.File), bytes);
  }
}

TEST(GridFilesWorkbook, XlsReads) {
  TTempDir dir;
  const std::string name = dir.Write(
      "atoms.xls",
      XlsWorkbook("Atoms", {"Fe", "O"},
                  {{0, 0, false, 0, 0}, {0, 1, true, 0.25, 0}, {1, 0, false, 0, 1}, {1, 1, true, 3, 0}}, 2, 2));
  EXPECT_EQ(WorkbookFormatOf(name), wfXls);
  auto g = GridfilesNewGrid(5, 5);
  g->Files().LoadExcelSheet(name, "Atoms");
  EXPECT_EQ(Cells(*g), (Rows{{"Fe", "0.25"}, {"O", "3"}}));

  const std::string bytes = TTempDir::Read(name);
  for (size_t cut : {size_t{600}, size_t{1100}, size_t{1600}}) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(g->Files().LoadExcelFile(dir.Write("cut.xls", bytes.substr(0, cut))), EPlusGridError);
    EXPECT_EQ(Cells(*g), (Rows{{"Fe", "0.25"}, {"O", "3"}}));
  }
}

// A workbook load has one budget of cells and unpacked bytes for the whole
// book, counts rows only up to the format's last, and refuses an .xls whose
// records do not hold together.
TEST(GridFilesWorkbook, WorkbooksPastTheirBudgetOrLimitsAreRefusedAtOnce) {
  TTempDir dir;
  const std::string sheetRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
  // The budget of a load, made small so the test stays quick: the refusals
  // come from the same counting at any size.
  SetWorkbookBudget(100000, 8 << 20);
  struct TRestore {
    ~TRestore() { SetWorkbookBudget(0, 0); }
  } restore;
  // Many sheets that all point at one part of 10,000 cells: 20 sheets make
  // 200,000 cells from a file of a few kilobytes.
  auto manySheets = [&](int Sheets, const std::string& Part) {
    std::string book =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    for (int i = 0; i < Sheets; ++i)
      book += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId1\"/>";
    book += "</sheets></workbook>";
    const std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        sheetRel + "\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    return std::vector<std::pair<std::string, std::string>>{{"_rels/.rels", kRels},
                                                            {"xl/workbook.xml", book},
                                                            {"xl/_rels/workbook.xml.rels", rels},
                                                            {"xl/worksheets/sheet1.xml", Part}};
  };
  const std::string head =
      "<?xml version=\"1.0\"?><worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  std::string tenThousand = head;
  for (int r = 0; r < 1000; ++r) {
    tenThousand += "<row>";
    for (int c = 0; c < 10; ++c) tenThousand += "<c><v>1</v></c>";
    tenThousand += "</row>";
  }
  tenThousand += "</sheetData></worksheet>";
  // A part that unpacks to two megabytes from a few kilobytes.
  const std::string megabyte = head + "<!--" + std::string(2 << 20, ' ') + "--></sheetData></worksheet>";
  // Rows without numbers past the last row of the format.
  std::string tooManyRows = head;
  for (int r = 0; r < 1048576; ++r) tooManyRows += "<row/>";
  tooManyRows += "<row><c><v>1</v></c></row></sheetData></worksheet>";
  // An .xls sheet whose record says it is longer than BIFF allows.
  std::string longRecord = XlsWorkbook("Atoms", {"Fe"}, {{0, 0, false, 0, 0}}, 1, 1);
  const size_t sst = longRecord.find(std::string("\xFC\x00", 2), 1536);
  ASSERT_NE(sst, std::string::npos);
  longRecord[sst + 2] = '\xFF';
  longRecord[sst + 3] = '\xFF';
  // A second DIMENSIONS record of the sheet's own is damage (this one, 12
  // bytes, was found by the mutation driver); that of a chart embedded after
  // the sheet's cells, inside the chart's own BOF and EOF, is not.
  std::string secondDimension;
  Record(secondDimension, 0x0200, std::string("\x02\0\0\0\x0F\0\x03\0\0\x50\x62\x31", 12));
  // A text cell that claims 65,283 two-byte characters in a record of 12
  // bytes (also found by the mutation driver).
  std::string longText;
  Record(longText, 0x0204, std::string("\x02\0\0\0\x0F\0\x03\xFF\xFF\xFF\xFF\xFF", 12));
  std::string chart;
  Record(chart, 0x0809, Bof(0x0020));
  Record(chart, 0x0200, std::string(14, '\0'));
  Record(chart, 0x000A, "");

  const struct {
    const char* Case;
    std::string File;
    const char* Reason;
  } cases[] = {
      {"20 sheets of one part", WriteZip(dir, "many.xlsx", manySheets(20, tenThousand)),
       "more than 100,000 cells, the most one load takes"},
      {"5 sheets of one large part", WriteZip(dir, "large.xlsx", manySheets(5, megabyte)),
       "unpacks to more than 8 MB, the most one load takes"},
      // Refused before any of it is unpacked: the part's damage is never reached.
      {"2,000 sheets of one large damaged part",
       WriteZip(dir, "hostile.xlsx", manySheets(2000, megabyte.substr(0, megabyte.size() - 20))),
       "unpacks to more than 8 MB, the most one load takes"},
      {"rows past the last", WriteZip(dir, "rows.xlsx", manySheets(1, tooManyRows)), "rows beyond row 1,048,576"},
      {"an .xls record too long", dir.Write("long.xls", longRecord), "a record longer than BIFF allows"},
      {"an .xls sheet with a second DIMENSIONS record",
       dir.Write("twodim.xls", XlsWorkbook("Atoms", {"Fe"}, {{0, 0, false, 0, 0}}, 1, 1, secondDimension)),
       "sheet 1 has two DIMENSIONS records"},
      {"an .xls text cell longer than its record",
       dir.Write("text.xls", XlsWorkbook("Atoms", {"Fe"}, {{0, 0, false, 0, 0}}, 1, 1, longText)),
       "a text cell longer than its record"},
  };
  auto g = GridfilesNewGrid(2, 2);
  g->SetCells(0, 0, "mine");
  const Rows before = Cells(*g);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    try {
      g->Files().LoadExcelFile(c.File);
      ADD_FAILURE() << "loaded";
    } catch (const EPlusGridError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(Cells(*g), before);
  }
  // Five sheets of that part are within the budget.
  g->Files().LoadExcelFile(WriteZip(dir, "five.xlsx", manySheets(5, tenThousand)));
  EXPECT_EQ(g->RowCount(), 1000);
  // So is a sheet that claims all of its 65,536 x 256 cells and holds one:
  // the cells it holds count, as in an .xlsx.
  g->Files().LoadExcelFile(dir.Write("whole.xls", XlsWorkbook("Big", {}, {{0, 0, true, 1, 0}}, 65536, 256)));
  EXPECT_EQ(Cells(*g), (Rows{{"1"}}));
  // The sheet with an embedded chart loads without the chart's records.
  g->Files().LoadExcelFile(dir.Write("chart.xls", XlsWorkbook("Atoms", {"Fe"}, {{0, 0, false, 0, 0}}, 1, 1, chart)));
  EXPECT_EQ(Cells(*g), (Rows{{"Fe"}}));
}

// ---- What a spreadsheet keeps, read back as the world reads it

// A text as a JSON string.
std::string JsonText(const std::string& S) {
  std::string out = "\"";
  for (unsigned char c : S) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// openpyxl's reading of books at its defaults against what each should
// show, "cells" of a JSON object (see compare_books.py --expect): empty
// when each shows it.
std::string OpenpyxlShows(const TTempDir& Dir, const std::vector<std::pair<std::string, std::string>>& BookAndJson) {
  std::vector<std::string> args{"--expect"};
  int n = 0;
  for (const auto& [book, json] : BookAndJson) {
    args.push_back(book);
    args.push_back(Dir.Write("expected" + std::to_string(n++) + ".json", json));
  }
  return BooksScript(args);
}

// A cell's text is saved as a spreadsheet keeps it, or the save is refused
// naming the cell, and the book is left as it was: into a new book, into a
// new sheet and into the named sheet of a book openpyxl wrote. A text of
// more characters than a cell holds (counted as spreadsheets count them, a
// character past the first 65,536 twice) would be cut by the spreadsheet
// reading it; a text that looks like the format's escape of a character
// reads back as itself, not as that character; a control character, which
// XML cannot hold, as its escape, which openpyxl shows as it is stored.
TEST(GridFilesWorkbook, CellTextsASpreadsheetKeepsReadBackAndLongerOnesAreRefused) {
  TTempDir dir;
  const std::string openpyxl = OpenpyxlBook(dir);
  const std::string smiley = "\xF0\x9F\x98\x80";
  const struct {
    const char* Name;
    std::string Text;
    const char* Refused;  // the characters the refusal counts; nullptr: saved
    std::string Openpyxl;
  } texts[] = {
      {"32,767 characters", std::string(32767, 'x'), nullptr, std::string(32767, 'x')},
      {"32,768 characters", std::string(32768, 'x'), "32,768", ""},
      {"40,000 characters", std::string(40000, 'x'), "40,000", ""},
      {"32,766 characters of which one is past the first 65,536", std::string(32765, 'x') + smiley, nullptr,
       std::string(32765, 'x') + smiley},
      {"32,767 characters of which one is past the first 65,536", std::string(32766, 'x') + smiley, "32,768", ""},
      {"the escape of A", "_x0041_", nullptr, "_x0041_"},
      // openpyxl drops every "x005F_" of a text it reads, the text's own too,
      // as it does from what spreadsheets write.
      {"the escape of an underscore", "a_x005F_b", nullptr, "a_b"},
      {"an escape in lower case", "_x00e9_ and _x0041", nullptr, "_x00e9_ and _x0041"},
      {"a control character", "a\x01z", nullptr, "a_x0001_z"},
      {"a line break, a tab and an ampersand", "a\nb\tc & <d>", nullptr, "a\nb\tc & <d>"},
  };
  const struct {
    const char* Name;
    std::string Book, Sheet;  // no book: a new one
  } targets[] = {
      {"a new book", "", "Sheet1"},
      {"a new sheet of openpyxl's book", openpyxl, "Grid"},
      {"the named sheet of openpyxl's book", openpyxl, "Atoms"},
  };
  std::vector<std::pair<std::string, std::string>> saved;
  int n = 0;
  for (const auto& t : targets)
    for (const auto& c : texts) {
      SCOPED_TRACE(std::string(t.Name) + ", " + c.Name);
      const std::string book = dir.File("book" + std::to_string(n++) + ".xlsx");
      if (!t.Book.empty()) dir.Write(ExtractFileName(book), TTempDir::Read(t.Book));
      const std::string before = TTempDir::Read(book);
      auto g = GridfilesNewGrid(1, 1);
      g->SetCells(0, 0, c.Text);
      try {
        if (t.Book.empty()) g->Files().SaveExcelFile(book, true);
        else g->Files().SaveExcelSheet(book, t.Sheet, false);
        EXPECT_EQ(c.Refused, nullptr) << "saved";
      } catch (const EPlusGridError& e) {
        ASSERT_NE(c.Refused, nullptr) << e.what();
        EXPECT_EQ(std::string(e.what()), "Cannot save file " + book + ": the cell A1 of the sheet \"" + t.Sheet +
                                             "\" holds " + c.Refused +
                                             " characters, more than the 32,767 a cell of a workbook holds; the file "
                                             "was not changed");
        EXPECT_EQ(TTempDir::Read(book), before);
        EXPECT_EQ(FileExists(book), !t.Book.empty());
        continue;
      }
      auto h = GridfilesNewGrid();
      h->Files().LoadExcelSheet(book, t.Sheet);
      EXPECT_EQ(h->Cells(0, 0), c.Text);
      saved.push_back({book, "{\"cells\": {" + JsonText(t.Sheet + "!A1") + ": " + JsonText(c.Openpyxl) + "}}"});
    }
  EXPECT_EQ(saved.size(), std::size(targets) * 7);
  EXPECT_EQ(OpenpyxlShows(dir, saved), "");
  EXPECT_EQ(FindFiles(dir.Path(), "*.tmp*"), std::vector<std::string>{});
}

// Texts as spreadsheets store them, escapes and all, read as the texts they
// are: in the shared strings, inline, and as a formula's last value.
TEST(GridFilesWorkbook, EscapedCharactersReadAsTheCharactersTheyName) {
  TTempDir dir;
  const struct {
    const char* Stored;
    std::string Text;
  } cases[] = {
      {"_x005F_x0041_", "_x0041_"},  // an underscore escaped: the text is the escape
      {"_x005f_x0041_", "_x0041_"},
      {"_x0041_", "A"},
      {"a_x0001_b_x000D_",
       "a\x01"
       "b\r"},
      {"x_x00e9_y", "x\xC3\xA9y"},
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},  // two halves of a character past the first 65,536
      {"_xD83D_", "\xEF\xBF\xBD"},             // one alone
      {"_x0041 and _xG041_ and x0041_", "_x0041 and _xG041_ and x0041_"},
  };
  std::string shared, rows;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string r = std::to_string(i + 1);
    shared += "<si><t>" + std::string(cases[i].Stored) + "</t></si>";
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(i) + "</v></c><c r=\"B" + r +
            "\" t=\"inlineStr\"><is><t>" + cases[i].Stored + "</t></is></c><c r=\"C" + r +
            "\" t=\"str\"><f>\"q\"</f><v>" + cases[i].Stored + "</v></c></row>";
  }
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string book = WriteZip(
      dir, "escapes.xlsx",
      {{"_rels/.rels", kRels},
       {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel.substr(0, rel.size() - 1) +
                               "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"" +
            rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
            "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
       {"xl/sharedStrings.xml", "<sst " + ns + ">" + shared + "</sst>"},
       {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"}});
  auto g = GridfilesNewGrid();
  g->Files().LoadExcelFile(book);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Stored);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g->Cells(c, static_cast<int>(i)), cases[i].Text) << c;
  }
}

// A book with a table over A1:C3 of "Atoms": its header row names the
// columns "Label", "x" and "y".
std::string TableBook(const TTempDir& Dir, const std::string& Name) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  auto text = [](const std::string& Ref, const std::string& T) {
    return "<c r=\"" + Ref + "\" t=\"inlineStr\"><is><t>" + T + "</t></is></c>";
  };
  return WriteZip(
      Dir, Name,
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
        "PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/><Override "
        "PartName=\"/xl/tables/table1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/></Types>"},
       {"_rels/.rels", kRels},
       {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel.substr(0, rel.size() - 1) +
                               "\"><sheets><sheet name=\"Atoms\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + rel +
                                          "worksheet\" Target=\"worksheets/sheet1.xml\"/>" + "</Relationships>"},
       {"xl/worksheets/sheet1.xml",
        "<worksheet " + ns + " xmlns:r=\"" + rel.substr(0, rel.size() - 1) +
            "\"><dimension ref=\"A1:C3\"/><sheetData><row r=\"1\">" + text("A1", "Label") + text("B1", "x") +
            text("C1", "y") + "</row><row r=\"2\">" + text("A2", "Fe") + "<c r=\"B2\"><v>0.25</v></c><c " +
            "r=\"C2\"><v>0.5</v></c></row><row r=\"3\">" + text("A3", "O") +
            "<c r=\"B3\"><v>0</v></c><c r=\"C3\"><v>0.75</v></c></row></sheetData><tableParts count=\"1\"><tablePart " +
            "r:id=\"rId1\"/></tableParts></worksheet>"},
       {"xl/worksheets/_rels/sheet1.xml.rels",
        rels + "<Relationship Id=\"rId1\" Type=\"" + rel + "table\" Target=\"../tables/table1.xml\"/></Relationships>"},
       {"xl/tables/table1.xml",
        "<table " + ns +
            " id=\"1\" name=\"Sites\" displayName=\"Sites\" ref=\"A1:C3\" totalsRowShown=\"0\"><autoFilter "
            "ref=\"A1:C3\"/><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Label\"/><tableColumn id=\"2\" "
            "name=\"x\"/><tableColumn id=\"3\" name='y'/></tableColumns><tableStyleInfo name=\"TableStyleMedium2\" "
            "showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>"}});
}

// A save over a table's header row renames the table's columns to the texts
// written there, as a spreadsheet does (one whose names and headers differ
// takes the table for damaged), and those headers hold texts even when they
// are numbers; a header left empty, or a name twice in the table, is
// refused and the book stays as it was.
TEST(GridFilesWorkbook, ASaveOverATablesHeaderRowRenamesItsColumns) {
  TTempDir dir;
  const struct {
    const char* Name;
    std::string A1, B1;
    std::vector<std::string> Columns;  // empty: refused
    std::string Why;
  } cases[] = {
      {"two names", "Atom", "x/a", {"Atom", "x/a", "y"}, ""},
      {"a number", "Atom", "10", {"Atom", "10", "y"}, ""},
      {"names XML and the format escape", "a&b <c> \"q\"", "it's _x0041_", {"a&b <c> \"q\"", "it's _x0041_", "y"}, ""},
      {"the same names", "Label", "x", {"Label", "x", "y"}, ""},
      {"an empty header",
       "",
       "z",
       {},
       "the range A1:B2 leaves the header A1 of the table \"Sites\" in A1:C3 of the sheet \"Atoms\" empty: a column "
       "of a table needs a name"},
      {"a name the table has",
       "Atom",
       "Y",
       {},
       "the range A1:B2 gives two columns of the table \"Sites\" in A1:C3 of the sheet \"Atoms\" one name: \"Y\" in B1 "
       "and \"y\" in C1 (names are the same whatever their case): the columns of a table need names of their own"},
      {"two headers of one name",
       "Atom",
       "atom",
       {},
       "the range A1:B2 gives two columns of the table \"Sites\" in A1:C3 of the sheet \"Atoms\" one name: \"Atom\" in "
       "A1 and \"atom\" in B1 (names are the same whatever their case): the columns of a table need names of their "
       "own"},
  };
  std::vector<std::pair<std::string, std::string>> saved;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string book = TableBook(dir, "table" + std::to_string(n++) + ".xlsx");
    const std::string before = TTempDir::Read(book);
    auto g = GridfilesNewGrid(2, 2);
    g->SetCells(0, 0, c.A1);
    g->SetCells(1, 0, c.B1);
    g->SetCells(0, 1, "Mn");
    g->SetCells(1, 1, "0.125");
    try {
      g->Files().SaveExcelSheet(book, "Atoms", false);
      EXPECT_FALSE(c.Columns.empty()) << "saved";
    } catch (const EPlusGridError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot save file " + book + ": " + c.Why + "; the file was not changed");
      EXPECT_EQ(TTempDir::Read(book), before);
      continue;
    }
    std::string columns;
    for (const std::string& name : c.Columns) columns += (columns.empty() ? "" : ", ") + JsonText(name);
    saved.push_back({book, "{\"cells\": {\"Atoms!A1\": " + JsonText(c.A1) + ", \"Atoms!B1\": " + JsonText(c.B1) +
                               ", \"Atoms!B2\": 0.125, \"Atoms!C1\": \"y\"}, \"tables\": {\"Sites\": [" + columns +
                               "]}}"});
    auto h = GridfilesNewGrid();
    h->Files().LoadExcelSheet(book, "Atoms");
    EXPECT_EQ(Cells(*h), (Rows{{c.A1, c.B1, "y"}, {"Mn", "0.125", "0.5"}, {"O", "0", "0.75"}}));
  }
  EXPECT_EQ(OpenpyxlShows(dir, saved), "");
}

// A process of this user that runs under LibreOffice's program name until
// it is killed.
class TLibreOfficeHere {
public:
  TLibreOfficeHere() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    FPid = StartChild([&] {
      ::close(ready[0]);
      ::prctl(PR_SET_NAME, "soffice.bin");
      ::close(ready[1]);  // named
      for (;;) ::pause();
    });
    ::close(ready[1]);
    char c;
    while (::read(ready[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
  }
  ~TLibreOfficeHere() {
    ::kill(FPid, SIGKILL);
    WaitChild(FPid);
  }

private:
  pid_t FPid = -1;
};

// Whether a LibreOffice of this user runs (one the test did not start).
bool LibreOfficeRuns() {
  bool runs = false;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* e = ::readdir(proc)) {
      struct stat st;
      const std::string pid = e->d_name;
      if (pid.find_first_not_of("0123456789") == std::string::npos && ::stat(("/proc/" + pid).c_str(), &st) == 0 &&
          st.st_uid == ::getuid())
        runs = runs || TTempDir::Read("/proc/" + pid + "/comm") == "soffice.bin\n";
    }
    ::closedir(proc);
  }
  return runs;
}

// A save into a book while LibreOffice has it open would be lost when
// LibreOffice saves it: it is refused, naming who has the book open as
// LibreOffice's lock file beside it tells, and the book stays as it was. The
// refusal names the lock file and says that deleting it lets the save
// through, should it be left over; where the lock file names this user on
// this computer and no LibreOffice of the user's runs here, it says that it
// is left over.
TEST(GridFilesWorkbook, ABookLibreOfficeHasOpenIsNotSavedInto) {
  TTempDir dir;
  const std::string host = ComputerName(), user = UserName();
  const std::string lock = dir.File(".~lock.open.xlsx#");
  const std::string open = "the book is open in LibreOffice";
  const std::string why =
      " (its lock file .~lock.open.xlsx# lies beside it): a save now would be lost when LibreOffice saves the book; "
      "close it there first (should no LibreOffice ";
  const std::string leftOver = ", the lock file is left over from one that ended without closing the book: delete " +
                               lock + ", and the book is saved)";
  const std::string mine = "," + user + "," + host + ",17.12.2026 06:02,file:///tmp/lo/.config/libreoffice/4;";
  const struct {
    const char* Name;
    std::string Lock;
    bool Runs;  // a LibreOffice of the user's runs here
    std::string Why;
  } cases[] = {
      {"another computer's, without an author's name",
       ",root,lab-pc,16.12.2026 19:02,file:///root/.config/libreoffice/4;", false,
       open + " by root on lab-pc since 16.12.2026 19:02" + why + "run on lab-pc" + leftOver},
      {"with an author's name, a comma in it",
       "Lovelace\\, Ada,ada,lab-pc,01.02.2027 08:15,file:///home/ada/.config/libreoffice/4;", false,
       open + " by Lovelace, Ada on lab-pc since 01.02.2027 08:15" + why + "run on lab-pc" + leftOver},
      {"empty", "", false, open + why + "have it open" + leftOver},
      {"this user's on this computer, LibreOffice running", mine, true,
       open + " by " + user + " on " + host + " since 17.12.2026 06:02" + why + "run on " + host + leftOver},
      {"this user's on this computer, no LibreOffice running", mine, false,
       "LibreOffice's lock file " + lock + " says the book is open by " + user + " on " + host +
           " since 17.12.2026 06:02, but no LibreOffice of " + user +
           " runs on this computer: the lock file is left over from one that ended without closing the book; delete "
           "it, and the book is saved"},
  };
  auto g = GridfilesNewGrid(1, 1);
  g->SetCells(0, 0, "mine");
  const std::string book = dir.File("open.xlsx");
  g->Files().SaveExcelSheet(book, "Atoms", true);
  const std::string before = TTempDir::Read(book);
  const bool running = LibreOfficeRuns();
  int skipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (running && !c.Runs && c.Lock == mine) {
      ++skipped;
      continue;
    }
    dir.Write(".~lock.open.xlsx#", c.Lock);
    std::optional<TLibreOfficeHere> here;
    if (c.Runs) here.emplace();
    for (const bool intoSheet : {true, false}) {
      try {
        if (intoSheet) g->Files().SaveExcelSheet(book, "Notes", false);
        else g->Files().SaveExcelFile(book, true);
        ADD_FAILURE() << "saved";
      } catch (const EPlusGridError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save file " + book + ": " + c.Why + "; the file was not changed");
      }
      EXPECT_EQ(TTempDir::Read(book), before);
    }
  }
  // Closed there, the book is saved into.
  ASSERT_TRUE(DeleteFile(lock));
  g->Files().SaveExcelSheet(book, "Notes", false);
  auto h = GridfilesNewGrid();
  h->Files().LoadExcelSheet(book, "Notes");
  EXPECT_EQ(h->Cells(0, 0), "mine");
  if (skipped > 0)
    GTEST_SKIP() << "a LibreOffice of " << user << " runs on this computer: a lock file of the user's here was not "
                 << "tried as left over";
}

// The job of a child that saves sheets into a book, as a second instance of
// the program would: "<book>\t<prefix>\t<saves>\t<report>".
const char* const kBookSaver = "ZV_BOOK_SAVER";

// Two instances of the program, each in a process of its own, save sheets
// into one book at the same time, round after round: every sheet a save
// said it saved is in the book with its cells (as this program and openpyxl
// read it), and a save that was refused said why, naming the book.
TEST(GridFilesWorkbook, TwoInstancesSavingIntoOneBookAtOnceLoseNothing) {
  TTempDir dir;
  const std::string book = dir.File("shared.xlsx");
  auto g = GridfilesNewGrid(1, 1);
  g->SetCells(0, 0, "base");
  g->Files().SaveExcelSheet(book, "Base", true);
  const int rounds = 3, saves = 8;
  std::vector<std::string> inBook{"Base"};
  std::string expected = "\"Base!A1\": \"base\"";
  int refused = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<pid_t> children;
    std::vector<std::string> reports;
    for (const char* who : {"A", "B"}) {
      const std::string prefix = who + std::to_string(round) + "-";
      reports.push_back(dir.File(prefix + "report"));
      std::vector<std::string> env;
      for (char** e = environ; *e; ++e) env.emplace_back(*e);
      env.push_back(std::string(kBookSaver) + "=" + book + "\t" + prefix + "\t" + std::to_string(saves) + "\t" +
                    reports.back());
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      const std::string exe = ProgramFileName(), filter = "--gtest_filter=GridFilesWorkbookChild.SavesSheetsIntoABook";
      std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>(filter.c_str()), nullptr};
      // What the child's test run prints is not this test's.
      posix_spawn_file_actions_t quiet;
      posix_spawn_file_actions_init(&quiet);
      posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      const int spawned = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), envp.data());
      posix_spawn_file_actions_destroy(&quiet);
      ASSERT_EQ(spawned, 0);
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (const std::string& report : reports) {
      std::ifstream in(report);
      std::string line;
      int lines = 0;
      while (std::getline(in, line)) {
        ++lines;
        if (line.rfind("saved ", 0) == 0) {
          const std::string sheet = line.substr(6);
          inBook.push_back(sheet);
          expected += ", " + JsonText(sheet + "!A1") + ": " + JsonText(sheet + " cell");
          continue;
        }
        ++refused;
        // The other read the book meanwhile, or (on a machine too busy to end
        // a save in seconds) was still saving into its folder.
        EXPECT_TRUE(line.rfind("refused Cannot save " + book + ": another program changed it since it was read", 0) ==
                        0 ||
                    line.rfind("refused Cannot save " + book + ": another program (process ", 0) == 0)
            << line;
      }
      EXPECT_EQ(lines, saves) << report;
    }
  }
  std::vector<std::string> names;
  for (const TWorkbookSheet& s : ReadWorkbook(book)) {
    names.push_back(s.Name);
    const std::string want = s.Name == "Base" ? "base" : s.Name + " cell";
    EXPECT_TRUE(s.Cells.size() == 1 && s.Cells[0].Text == want) << s.Name;
  }
  std::sort(names.begin(), names.end());
  std::sort(inBook.begin(), inBook.end());
  EXPECT_EQ(names, inBook);
  EXPECT_EQ(inBook.size() + refused, 1u + 2 * rounds * saves);
  EXPECT_EQ(OpenpyxlShows(dir, {{book, "{\"cells\": {" + expected + "}}"}}), "");
  EXPECT_EQ(FindFiles(dir.Path(), "*.tmp*"), std::vector<std::string>{});
}

TEST(GridFilesWorkbookChild, SavesSheetsIntoABook) {
  const char* job = std::getenv(kBookSaver);
  if (!job) GTEST_SKIP() << "run by TwoInstancesSavingIntoOneBookAtOnceLoseNothing";
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = job;; ++p) {
    if (*p == '\t' || *p == '\0') {
      parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  ASSERT_EQ(parts.size(), 4u);
  std::string report;
  for (int k = 0; k < std::stoi(parts[2]); ++k) {
    const std::string sheet = parts[1] + std::to_string(k);
    auto g = GridfilesNewGrid(1, 1);
    g->SetCells(0, 0, sheet + " cell");
    try {
      g->Files().SaveExcelSheet(parts[0], sheet, false);
      report += "saved " + sheet + "\n";
    } catch (const EPlusGridError& e) {
      report += "refused " + std::string(e.what()) + "\n";
    }
  }
  std::ofstream(parts[3]) << report;
}

}  // namespace
