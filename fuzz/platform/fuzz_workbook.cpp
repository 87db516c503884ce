// Mutation driver of the workbook readers, with a small book budget on (so
// that a run stays fast and a budget that does not hold shows at once).
//
// Targets:
//   xls     ReadWorkbook of damaged compound-file / BIFF bytes (books built
//           here by the two layouts: cells of each kind, shared strings run
//           on in CONTINUE records, formulas' texts, dates, an embedded chart
//           and a chart sheet, a BIFF5 book, a stream in the mini stream)
//   xlsx    ReadWorkbook of a zip whose parts are mutated: the input is the
//           parts' text ("\n@@" name "\n" before each), zipped here stored
//           and with true checksums, so that the damage reaches the XML; a
//           book that reads is then saved into (SaveSheetIntoWorkbook)
//   zip     ReadWorkbook of a damaged zip container
// Rules: only the layer's exceptions come out; a book read holds at most the
// budget's cells, each inside its sheet's used range and the format's last
// row and column; a book saved into reads.
#include <cstring>
#include <minizip/zip.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fuzzdriver.h"
#include "platform/ui/exchange/workbook.h"
#include "support/xlsbook.h"

namespace {

constexpr uint64_t kCells = 65536;
constexpr uint64_t kBytes = 8u << 20;

std::string gFile;

void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) fuzzdriver::Fault("cannot write " + name);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string ReadFile(const std::string& name) { return fuzzdriver::ReadWholeFile(name.c_str()); }

void CheckBook(const std::string& file) {
  fuzzdriver::ExpectLayerErrors([&] {
    const std::vector<TWorkbookSheet> book = ReadWorkbook(file);
    uint64_t cells = 0;
    for (const TWorkbookSheet& s : book) {
      cells += s.Cells.size();
      for (const TWorkbookCell& c : s.Cells) {
        if (c.Row < 0 || c.Col < 0 || c.Row > 1048575 || c.Col > 16383)
          fuzzdriver::Fault("a cell outside the format: " + std::to_string(c.Row) + ", " + std::to_string(c.Col));
        if (c.Row < s.FirstRow || c.Row > s.LastRow || c.Col < s.FirstCol || c.Col > s.LastCol)
          fuzzdriver::Fault("a cell outside its sheet's used range");
      }
    }
    if (cells > kCells) fuzzdriver::Fault("the book holds " + std::to_string(cells) + " cells, past the budget");
  });
}

// A book that reads takes a range saved into a sheet of it, or into a new
// one, or refuses the save; a book saved into reads.
void SaveIntoBook(const std::string& file) {
  try {
    ReadWorkbook(file);
  } catch (const Exception&) {
    return;
  }
  for (const char* sheet : {"Atoms", "New"}) {
    bool saved = false;
    fuzzdriver::ExpectLayerErrors([&] {
      SaveSheetIntoWorkbook(file, sheet, 3, 2, {{0, 0, "x"}, {2, 1, "2.5"}});
      saved = true;
    });
    if (!saved) continue;
    try {
      ReadWorkbook(file);
    } catch (const Exception& e) {
      fuzzdriver::Fault("a book saved into no longer reads: " + e.Message());
    }
  }
}

// ---- .xls, by the compound-file and BIFF8 layouts

void Put16(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>((v >> 8) & 0xFF); }
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
void Record(std::string& s, unsigned type, const std::string& body) {
  Put16(s, type);
  Put16(s, static_cast<unsigned>(body.size()));
  s += body;
}
std::string Bof(unsigned kind, unsigned version = 0x0600) {
  std::string b;
  Put16(b, version);
  Put16(b, kind);
  Put16(b, 0x0DBB);
  Put16(b, 0x07CC);
  if (version == 0x0600) {
    Put32(b, 0);
    Put32(b, 0x06);
  }
  return b;
}
std::string CellHead(unsigned row, unsigned col) {
  std::string b;
  Put16(b, row);
  Put16(b, col);
  Put16(b, 15);
  return b;
}

// A book of `sheets` sheets, each with a label, a number, an RK number, a
// boolean and a shared string, in one "Workbook" stream of 512-byte sectors.
std::string Xls(int sheets, int rows, int cols) {
  std::string globals;
  Record(globals, 0x0809, Bof(0x0005));
  std::string cp;
  Put16(cp, 1200);
  Record(globals, 0x0042, cp);
  for (int i = 0; i < 16; ++i) Record(globals, 0x00E0, std::string(20, '\0'));
  std::string sst;
  Put32(sst, 2);
  Put32(sst, 2);
  for (const std::string t : {"Fe", "O2-"}) {
    Put16(sst, static_cast<unsigned>(t.size()));
    sst += '\0';
    sst += t;
  }
  Record(globals, 0x00FC, sst);
  std::vector<size_t> boundAt;
  for (int k = 0; k < sheets; ++k) {
    boundAt.push_back(globals.size());
    std::string bound;
    Put32(bound, 0);  // patched below
    bound += std::string("\0\0", 2);
    const std::string name = "Sheet" + std::to_string(k + 1);
    bound += static_cast<char>(name.size());
    bound += '\0';
    bound += name;
    Record(globals, 0x0085, bound);
  }
  Record(globals, 0x000A, "");
  std::string stream = globals;
  for (int k = 0; k < sheets; ++k) {
    const uint32_t at = static_cast<uint32_t>(stream.size());
    for (int b = 0; b < 4; ++b) stream[boundAt[k] + 4 + b] = static_cast<char>((at >> (8 * b)) & 0xFF);
    std::string sheet;
    Record(sheet, 0x0809, Bof(0x0010));
    std::string dim;
    Put32(dim, 0);
    Put32(dim, static_cast<uint32_t>(rows));
    Put16(dim, 0);
    Put16(dim, static_cast<unsigned>(cols));
    Put16(dim, 0);
    Record(sheet, 0x0200, dim);
    std::string num = CellHead(0, 0);
    const double v = 5.4 + k;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Put32(num, static_cast<uint32_t>(bits));
    Put32(num, static_cast<uint32_t>(bits >> 32));
    Record(sheet, 0x0203, num);
    std::string label = CellHead(1, 0);
    Put32(label, static_cast<uint32_t>(k % 2));
    Record(sheet, 0x00FD, label);
    std::string rk = CellHead(1, 1);
    Put32(rk, (42u << 2) | 2u);  // the integer 42
    Record(sheet, 0x027E, rk);
    std::string boolerr = CellHead(2, 1);
    boolerr += std::string("\x01\x00", 2);
    Record(sheet, 0x0205, boolerr);
    std::string text = CellHead(2, 0);
    Put16(text, 3);
    text += '\0';
    text += "Pb1";
    Record(sheet, 0x0204, text);
    Record(sheet, 0x000A, "");
    stream += sheet;
  }
  // Zeros after the records make a stream of regular sectors.
  stream.resize(std::max<size_t>(stream.size(), 4096), '\0');
  return XlsCompoundFile(stream);
}

// A book of the further records read: number formats and dates, shared
// strings that run on into a CONTINUE record, RK numbers in one record, a
// formula's text, an embedded chart and a chart sheet; small enough that its
// stream lies in the mini stream.
std::string RichXls() {
  std::string sst;
  Put32(sst, 3);
  Put32(sst, 3);
  sst += XlsText(u"Fe");
  Put16(sst, 6);  // three characters here, three two-byte ones in the CONTINUE record
  sst += std::string("\x08\x01\x00O2-", 6);
  std::string more("\x01\x31\x04\x32\x04\x33\x04", 7);
  Put32(more, 0x00010000);  // the formatting run
  more += XlsText(u"\u03A9");
  const std::string globals = XlsGlobals({14, 22, 164}, XlsFormat(164, "[$-409]h:mm AM/PM;@")) +
                              XlsRecord(0x00FC, sst) + XlsRecord(0x003C, more);
  std::string mulRk;
  Put16(mulRk, 3);
  Put16(mulRk, 0);
  // 1.5, the date 45000 and the time 0.5 / 100.
  for (auto [xf, rk] : {std::pair{15u, 0x3FF80000u}, {16u, (45000u << 2) | 2u}, {18u, 0x3FE00001u}}) {
    Put16(mulRk, xf);
    Put32(mulRk, rk);
  }
  Put16(mulRk, 2);
  const std::string chart = XlsBof(0x0020) + XlsDimensions(1, 1) + XlsNumber(0, 0, 1) + XlsEof();
  const std::string cells = XlsDimensions(6, 3) + XlsNumber(0, 0, 45000.5, 17) + XlsLabelSst(1, 0, 1) +
                            XlsLabelSst(1, 1, 2) + XlsRecord(0x00BD, mulRk) + XlsFormula(4, 0, XlsSpecialResult(0)) +
                            XlsRecord(0x0207, XlsText(u"ab")) + XlsFormula(4, 1, XlsDouble(0.25), 18) +
                            XlsFormula(4, 2, XlsSpecialResult(1, 1)) + chart +
                            XlsRecord(0x0205, XlsCellHead(5, 0) + std::string("\x01\x00", 2));
  return XlsCompoundFile(
      XlsStream(globals, {{"Rich", cells}, {"Chart1", "", 2}, {"Second", XlsLabelSst(0, 0, 0)}}, true, {1, 2, 0}));
}

// A BIFF5 book: texts in its code page, the stream named "Book".
std::string Biff5Xls() {
  std::string cp;
  Put16(cp, 1251);
  std::string globals = XlsRecord(0x0042, cp);
  for (int i = 0; i < 16; ++i) globals += XlsRecord(0x00E0, std::string(16, '\0'));
  std::string dim;
  for (unsigned v : {0u, 2u, 0u, 2u, 0u}) Put16(dim, v);
  std::string label = XlsCellHead(0, 0);
  Put16(label, 4);
  label += "\xD4\xE5\xF0\xF0";
  std::string text;
  Put16(text, 2);
  text += "\xFF\x98";
  return XlsCompoundFile(
      XlsStream(globals,
                {{"\xCB\xE8\xF1\xF2", XlsRecord(0x0200, dim) + XlsRecord(0x0204, label) + XlsNumber(0, 1, 2.5) +
                                          XlsFormula(1, 0, XlsSpecialResult(0)) + XlsRecord(0x0207, text)}},
                false),
      "Book");
}

void RunXls(const std::string& bytes) {
  WriteFile(gFile + ".xls", bytes);
  CheckBook(gFile + ".xls");
}

// ---- .xlsx

const char* const kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

std::vector<std::pair<std::string, std::string>> XlsxParts() {
  return {
      {"_rels/.rels", kRels},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
       "<sheet name=\"Atoms\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/>"
       "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml",
       "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">"
       "<si><t>Label</t></si><si><r><t>Fe</t></r><r><t>1</t></r></si><si><t xml:space=\"preserve\"> O &amp; "
       "H</t></si></sst>"},
      {"xl/worksheets/sheet1.xml",
       "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<dimension ref=\"B2:D5\"/><sheetData>"
       "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
       "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"C3\"><v>0.25</v></c><c "
       "r=\"D3\"><f>C3*2</f><v>0.5</v></c></row>"
       "<row><c t=\"s\"><v>2</v></c><c t=\"e\"><v>#DIV/0!</v></c><c t=\"b\"><v>1</v></c></row>"
       "<row r=\"5\"><c r=\"D5\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>"
       "</sheetData></worksheet>"},
      {"xl/worksheets/sheet2.xml",
       "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row><row><c><v>8</v></c></row></sheetData></worksheet>"},
  };
}

// The parts as the xlsx target's input text.
std::string PartsText(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::string text;
  for (const auto& [name, data] : parts) text += "\n@@" + name + "\n" + data;
  return text;
}

// A zip of the parts, stored (no compression) with true checksums.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& parts) {
  const std::string name = gFile + "-parts.zip";
  zipFile z = zipOpen64(name.c_str(), 0);
  if (!z) fuzzdriver::Fault("cannot write " + name);
  for (const auto& [part, data] : parts) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(z, part.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) == ZIP_OK) {
      zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
      zipCloseFileInZip(z);
    }
  }
  zipClose(z, nullptr);
  return ReadFile(name);
}

void RunXlsx(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> parts;
  for (size_t at = text.find("\n@@"); at != std::string::npos;) {
    const size_t nameEnd = text.find('\n', at + 3);
    if (nameEnd == std::string::npos) break;
    const size_t next = text.find("\n@@", nameEnd);
    parts.emplace_back(text.substr(at + 3, nameEnd - at - 3),
                       text.substr(nameEnd + 1, (next == std::string::npos ? text.size() : next) - nameEnd - 1));
    at = next;
  }
  WriteFile(gFile + ".xlsx", Zip(parts));
  CheckBook(gFile + ".xlsx");
  SaveIntoBook(gFile + ".xlsx");
}

void RunZip(const std::string& bytes) {
  WriteFile(gFile + ".xlsx", bytes);
  CheckBook(gFile + ".xlsx");
}

}  // namespace

// This list replaces the drawing layer's, so it names fontconfig's caches.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  gFile = "/tmp/fuzz-workbook-" + std::to_string(::getpid());
  SetWorkbookBudget(kCells, kBytes);
  std::vector<fuzzdriver::TTarget> targets;
  // The further seeds must read whole, or mutations would not reach past where they stop.
  for (const auto& [seed, cells] : {std::pair{RichXls(), size_t{11}}, {Biff5Xls(), size_t{3}}}) {
    WriteFile(gFile + ".xls", seed);
    size_t read = 0;
    try {
      for (const TWorkbookSheet& s : ReadWorkbook(gFile + ".xls")) read += s.Cells.size();
    } catch (const Exception& e) {
      fuzzdriver::Fault("a seed is refused: " + e.Message());
    }
    if (read != cells) fuzzdriver::Fault("a seed reads " + std::to_string(read) + " cells");
  }
  targets.push_back(
      {"xls",
       {Xls(1, 3, 2), Xls(3, 3, 2), Xls(2, 65536, 256), RichXls(), Biff5Xls()},
       RunXls,
       {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\xFE\xFF\xFF\xFF", 4), std::string("\x09\x08\x10\x00", 4),
        std::string("\x00\x02\x0E\x00", 4), std::string("\xFD\x00\x0A\x00", 4), std::string("\x3C\x00", 2),
        std::string("\xBD\x00", 2), std::string("\xFC\x00", 2), std::string("\x0A\x00\x00\x00", 4),
        std::string("\x06\x00", 2), std::string("\x07\x02", 2), std::string("\x1E\x04", 2), std::string("\xE0\x00", 2),
        std::string("\x09\x08\x08\x00\x00\x05", 6), std::string("\xFF\xFF", 2)}});
  const auto parts = XlsxParts();
  std::vector<std::pair<std::string, std::string>> one(parts.begin(), parts.begin() + 3);
  one[1].second = parts[1].second.substr(0, parts[1].second.find("<sheet name=\"Other\""));
  one.push_back(parts[4]);
  targets.push_back({"xlsx",
                     {PartsText(parts), PartsText(one)},
                     RunXlsx,
                     {"\n@@xl/worksheets/sheet1.xml\n", "<row>", "<row r=\"1048576\">", "<c r=\"XFD1\">", "<c>",
                      "<v>1</v></c>", "t=\"s\"", "t=\"inlineStr\"", "<si><t>", "</t></si>",
                      "<dimension ref=\"A1:XFD1048576\"/>", "<sheet name=\"S\" sheetId=\"3\" r:id=\"rId1\"/>", "&amp;",
                      "&#x10FFFF;", "<![CDATA[", "<!DOCTYPE x [", "count=\"2147483647\""}});
  gFile += "-z";
  const std::string zipSeed = Zip(parts);
  gFile.resize(gFile.size() - 2);
  targets.push_back(
      {"zip", {zipSeed}, RunZip, {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", std::string("\xFF\xFF\xFF\xFF", 4)}});
  const int rc = fuzzdriver::Main(argc, argv, "fuzz-workbook", targets);
  for (const char* ext : {".xls", ".xlsx", "-parts.zip", "-z-parts.zip"}) ::unlink((gFile + ext).c_str());
  return rc;
}
