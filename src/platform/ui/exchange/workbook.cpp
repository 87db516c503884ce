// Workbooks read and written, cell values as text, within bounds for hostile files: the
// helpers the workbook files share and the entry points (the formats in workbook_xlsx.cpp,
// workbook_xls.cpp, workbook_xmlparts.cpp and workbook_save.cpp).
#include "platform/ui/exchange/workbook.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/exchange/workbook_parts.h"

namespace workbook_parts {

// Built by appending: GCC 12 took an in-place insert for an overlapping copy and warned.
std::string Thousands(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string s;
  s.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

uint64_t BudgetCells = MaxWorkbookCells, BudgetBytes = MaxWorkbookBytes;

std::string NumberText(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string();
}

bool ParseCellRef(const std::string& Ref, int& Row, int& Col) {
  size_t i = 0;
  if (i < Ref.size() && Ref[i] == '$') ++i;
  long col = 0;
  size_t letters = 0;
  while (i < Ref.size() && std::isalpha(static_cast<unsigned char>(Ref[i]))) {
    col = col * 26 + (std::toupper(static_cast<unsigned char>(Ref[i])) - 'A' + 1);
    if (++letters > 3) return false;
    ++i;
  }
  if (i < Ref.size() && Ref[i] == '$') ++i;
  long row = 0;
  size_t digits = 0;
  while (i < Ref.size() && std::isdigit(static_cast<unsigned char>(Ref[i]))) {
    row = row * 10 + (Ref[i] - '0');
    if (++digits > 7) return false;
    ++i;
  }
  if (i != Ref.size() || letters == 0 || digits == 0 || row < 1 || row > kMaxRows || col > kMaxCols) return false;
  Row = static_cast<int>(row - 1);
  Col = static_cast<int>(col - 1);
  return true;
}

void Include(TWorkbookSheet& S, int Row, int Col) {
  if (S.Empty()) {
    S.FirstRow = S.LastRow = Row;
    S.FirstCol = S.LastCol = Col;
    return;
  }
  S.FirstRow = std::min(S.FirstRow, Row);
  S.LastRow = std::max(S.LastRow, Row);
  S.FirstCol = std::min(S.FirstCol, Col);
  S.LastCol = std::max(S.LastCol, Col);
}

}  // namespace workbook_parts

// ---------------------------------------------------------------------------

TWorkbookFormat WorkbookFormatOfBytes(const std::string& FirstBytes) {
  static const std::string cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (FirstBytes.compare(0, cfb.size(), cfb) == 0) return wfXls;
  if (FirstBytes.compare(0, 4, std::string("PK\x03\x04", 4)) == 0) return wfXlsx;
  return wfNone;
}

namespace {

std::string FirstBytes(const TReadFile& File) {
  char buf[8] = {};
  ssize_t n;
  while ((n = ::pread(File.Handle(), buf, sizeof buf, 0)) < 0 && errno == EINTR) {
  }
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::vector<TWorkbookSheet> ReadOpenedWorkbook(TReadFile& File) {
  switch (WorkbookFormatOfBytes(FirstBytes(File))) {
    case wfXls: return workbook_parts::ReadXls(File);
    case wfXlsx: return workbook_parts::ReadXlsx(File);
    default:
      throw EWorkbookError(File.Size() == 0 ? "the file is no workbook: it is empty"
                                            : "the file is no workbook: it begins as neither an .xls nor an .xlsx "
                                              "file does");
  }
}

}  // namespace

TWorkbookFormat WorkbookFormatOf(const std::string& FileName) {
  try {
    // A pipe or a device is no workbook (and a pipe must not hold the open).
    return WorkbookFormatOfBytes(FirstBytes(TReadFile(FileName)));
  } catch (const Exception&) {
    return wfNone;
  }
}

std::vector<TWorkbookSheet> ReadWorkbook(const std::string& FileName) {
  std::optional<TReadFile> file;
  try {
    file.emplace(FileName, MaxWorkbookFileSize, "a workbook");
  } catch (const Exception& e) {
    throw EWorkbookError(e.Message());
  }
  return ReadOpenedWorkbook(*file);
}

namespace {

// Whether a LibreOffice of this user runs on this computer (its program is
// soffice.bin). The user's own processes are always seen, whatever /proc
// hides of others'.
bool LibreOfficeRunsHere() {
  DIR* proc = ::opendir("/proc");
  if (!proc) return true;  // cannot be told: taken as running
  bool runs = false;
  while (dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st;
    if (::stat(("/proc/" + pid).c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    try {
      TReadFile comm(TReadFile::TKernelFile{}, "/proc/" + pid + "/comm");
      char name[32];
      if (std::string(name, comm.Read(name, sizeof name)) == "soffice.bin\n") {
        runs = true;
        break;
      }
    } catch (const Exception&) {
      // Ended meanwhile.
    }
  }
  ::closedir(proc);
  return runs;
}

// Refuses a save while LibreOffice has the book open, which would write its
// own copy over the book when it saves, as its lock file beside the book
// says: ",<author>,<user>,<host>,<since>,<profile>;". A lock file that a
// LibreOffice which ended without closing the book left behind says the
// same; the refusal says which file it is and that deleting it lets the save
// through, and where the lock names this user on this computer and no
// LibreOffice of theirs runs here, that it is left over.
void RefuseABookLibreOfficeHolds(const std::string& Book) {
  const std::string lockName = ".~lock." + ExtractFileName(Book) + "#";
  const std::string lock = ExtractFilePath(Book) + lockName;
  if (!FileExists(lock)) return;
  std::vector<std::string> fields;
  try {
    const std::string text = ReadRegularFile(lock, 4096);
    fields.emplace_back();
    for (size_t i = 0; i < text.size() && text[i] != ';'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) fields.back() += text[++i];
      else if (text[i] == ',') fields.emplace_back();
      else fields.back() += text[i];
    }
  } catch (const Exception&) {
    // The lock file is there: whose it is does not matter.
  }
  std::string who, host;
  if (fields.size() >= 4) {
    const std::string& user = fields[0].empty() ? fields[1] : fields[0];
    host = fields[2];
    who = " by " + user + " on " + host + " since " + fields[3];
  }
  if (!host.empty() && host == ComputerName() && fields[1] == UserName() && !LibreOfficeRunsHere())
    throw EWorkbookError("LibreOffice's lock file " + lock + " says the book is open" + who +
                         ", but no LibreOffice of " + fields[1] +
                         " runs on this computer: the lock file is left over from one that ended without closing "
                         "the book; delete it, and the book is saved");
  throw EWorkbookError("the book is open in LibreOffice" + who + " (its lock file " + lockName +
                       " lies beside it): a save now would be lost when LibreOffice saves the book; close it "
                       "there first (should no LibreOffice " +
                       (host.empty() ? std::string("have it open") : "run on " + host) +
                       ", the lock file is left over from one that ended without closing the book: delete " + lock +
                       ", and the book is saved)");
}

// Every save of a book holds it: the saves of this user's instances run one
// at a time in the book's folder (each reads the book the one before it
// wrote), and none is made while LibreOffice has the book open. The book is
// the file the name leads to, resolved once by the lock: LibreOffice's lock
// file is looked for beside it, it is read there, and the save writes it in
// the folder the lock holds. A save into a book then replaces it only while
// it is the file read, and one a program that takes no lock saved meanwhile
// is read again and the sheet saved into it (SaveMadeFromRead), so that
// what it wrote is not lost either.
class TBookHeld {
public:
  explicit TBookHeld(const std::string& FileName) : FLock(FileName) { RefuseABookLibreOfficeHolds(Book()); }
  // The file the save writes, links resolved.
  const std::string& Book() const { return FLock.Target(); }
  // Saves the bytes as the whole book, replacing the one found.
  void Save(const std::string& Bytes) const {
    try {
      FLock.WriteFileAtomic(Bytes);
    } catch (const Exception& e) {
      throw EWorkbookError(e.what());
    }
  }
  // Saves what Make makes of the book as it reads it, made again while
  // another program's save comes between (see TFolderLock).
  void SaveMadeFromRead(const std::function<TFolderLock::TMadeFromRead()>& Make) const {
    try {
      FLock.SaveMadeFromRead(Make);
    } catch (const EWorkbookError&) {
      throw;
    } catch (const Exception& e) {
      throw EWorkbookError(e.what());
    }
  }

private:
  TFolderLock FLock;
};

// A sheet of texts as the range a save writes.
workbook_parts::TSheetWrite SheetWrite(const TWorkbookSheet& Sheet) {
  workbook_parts::TSheetWrite w;
  w.Name = Sheet.Name;
  for (const TWorkbookCell& c : Sheet.Cells) {
    if (c.Row < 0 || c.Col < 0 || c.Row >= workbook_parts::kMaxRows || c.Col >= workbook_parts::kMaxCols)
      throw EWorkbookError("the workbook cannot be written: a cell lies outside any sheet");
    w.Range.Rows = std::max(w.Range.Rows, c.Row + 1);
    w.Range.Cols = std::max(w.Range.Cols, c.Col + 1);
    if (!c.Text.empty()) w.Range.Texts[{c.Row, c.Col}] = c.Text;
  }
  return w;
}

// A new book of the sheets: its frame (the book, its styles and properties,
// the sheets by name) from the spreadsheet writer, the cells written into it
// as into any book, so that a new book holds its texts as a saved-into one.
std::string NewBookBytes(std::vector<TWorkbookSheet> Sheets) {
  // A sheet without a name takes the one the spreadsheet writer gives it.
  if (Sheets.empty()) Sheets.emplace_back();
  std::vector<std::string> taken;
  for (size_t i = 0; i < Sheets.size(); ++i) {
    if (Sheets[i].Name.empty()) Sheets[i].Name = "Sheet" + std::to_string(i + 1);
    const std::string problem = WorkbookSheetNameProblem(Sheets[i].Name, taken);
    if (!problem.empty()) throw EWorkbookSheetName(problem);
    taken.push_back(Sheets[i].Name);
  }
  std::vector<workbook_parts::TSheetWrite> writes;
  for (const TWorkbookSheet& s : Sheets) writes.push_back(SheetWrite(s));
  // The writer wants a file name: it writes a file in the process's private
  // work folder, reached through the folder held.
  struct TScratch {
    TReachedName Made;
    ~TScratch() {
      if (!Made.Name.empty()) DeleteFile(Made.Folder.PathOf(Made.Name));
    }
  } scratch{CreateUniqueFile(zv_sysinfo::WorkFolder(), "book-", ".xlsx")};
  if (scratch.Made.Name.empty()) throw EWorkbookError("no temporary file: " + FileProblem());
  {
    // The writer prints the numbers of its frame (margins, widths) with the
    // C library, which follows the process locale: not under a decimal comma.
    struct TClassicNumbers {
      locale_t Classic = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
      locale_t Previous = Classic ? ::uselocale(Classic) : static_cast<locale_t>(nullptr);
      ~TClassicNumbers() {
        if (Previous) ::uselocale(Previous);
        if (Classic) ::freelocale(Classic);
      }
    } classic;
    lxw_workbook* wb = workbook_new(scratch.Made.Folder.Through(scratch.Made.Name).c_str());
    if (!wb) throw EWorkbookError("the workbook cannot be made");
    bool ok = true;
    for (const TWorkbookSheet& s : Sheets) ok = ok && workbook_add_worksheet(wb, s.Name.c_str()) != nullptr;
    const lxw_error closed = workbook_close(wb);
    if (!ok || closed != LXW_NO_ERROR) throw EWorkbookError("the workbook cannot be written");
  }
  std::string bytes;
  try {
    const TReadFile frame(scratch.Made.Folder.PathOf(scratch.Made.Name), MaxWorkbookFileSize, "a workbook");
    workbook_parts::SaveSheetsIntoXlsx(frame, writes, bytes);
  } catch (const EWorkbookError&) {
    throw;
  } catch (const Exception&) {
    throw EWorkbookError("the workbook cannot be written");
  }
  return bytes;
}

}  // namespace

void SaveSheetIntoWorkbook(const std::string& FileName, const std::string& SheetName, int Rows, int Cols,
                           const std::vector<TWorkbookCell>& Cells) {
  if (SheetName.empty()) throw EWorkbookSheetName("a sheet saved into a workbook needs a name");
  if (Rows < 0 || Cols < 0 || Rows > workbook_parts::kMaxRows || Cols > workbook_parts::kMaxCols)
    throw EWorkbookError("the range of " + std::to_string(Rows) + " rows and " + std::to_string(Cols) +
                         " columns is larger than a sheet");
  workbook_parts::TWrittenRange range;
  range.Rows = Rows;
  range.Cols = Cols;
  for (const TWorkbookCell& c : Cells) {
    if (c.Row < 0 || c.Col < 0 || !range.Holds(c.Row, c.Col))
      throw EWorkbookError("a cell lies outside the range written");
    if (!c.Text.empty()) range.Texts[{c.Row, c.Col}] = c.Text;
  }
  const TBookHeld held(FileName);
  const std::string& book = held.Book();
  // Where the name given is a link, a refusal names it too: the user knows
  // the book by that name.
  const std::string leadsTo = book == FileName ? std::string() : FileName + " leads to " + book + ". ";
  held.SaveMadeFromRead([&]() -> TFolderLock::TMadeFromRead {
    // Whether there is a book is seen with the book held: a book another
    // instance made meanwhile is saved into, not replaced.
    if (!FileExists(book) && !DirectoryExists(book)) {
      if (const std::string problem = WorkbookNameProblem(book); !problem.empty()) throw EWorkbookError(problem);
      TWorkbookSheet sheet;
      sheet.Name = SheetName;
      for (const auto& [at, text] : range.Texts) sheet.Cells.push_back({at.first, at.second, text});
      return {TFileVersion{}, NewBookBytes({sheet})};
    }
    // The book is read whole first: one that cannot be read is not written.
    std::optional<TReadFile> file;
    try {
      file.emplace(book, MaxWorkbookFileSize, "a workbook");
    } catch (const Exception& e) {
      throw EWorkbookUnreadable(leadsTo + e.Message());
    }
    TFileVersion read = VersionOfOpenFile(file->Handle());
    const TWorkbookFormat format = WorkbookFormatOfBytes(FirstBytes(*file));
    std::vector<TWorkbookSheet> sheets;
    try {
      sheets = ReadOpenedWorkbook(*file);
    } catch (const EWorkbookError& e) {
      throw EWorkbookUnreadable(leadsTo + e.Message());
    }
    if (format != wfXlsx) throw EWorkbookError("it is an .xls workbook, which is read here but not written");
    if (const std::string problem = WorkbookNameProblem(book); !problem.empty()) throw EWorkbookError(problem);
    std::vector<std::string> taken;
    bool has = false;
    for (const TWorkbookSheet& s : sheets) {
      taken.push_back(s.Name);
      has = has || s.Name == SheetName;
    }
    if (!has)
      if (const std::string problem = WorkbookSheetNameProblem(SheetName, taken); !problem.empty())
        throw EWorkbookSheetName(problem);
    std::string bytes;
    workbook_parts::SaveSheetsIntoXlsx(*file, {{SheetName, range}}, bytes);
    return {std::move(read), std::move(bytes)};
  });
}

void SetWorkbookBudget(uint64_t Cells, uint64_t Bytes) {
  workbook_parts::BudgetCells = Cells ? Cells : MaxWorkbookCells;
  workbook_parts::BudgetBytes = Bytes ? Bytes : MaxWorkbookBytes;
}

std::string WorkbookColumnName(int ACol) {
  std::string s;
  for (int n = ACol + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

std::string WorkbookSheetNameProblem(const std::string& Name, const std::vector<std::string>& Taken) {
  if (Name.empty()) return {};
  const std::string quoted = "the sheet name " + MessageQuote(Name);
  // Spreadsheets count UTF-16 units.
  size_t units = 0;
  for (size_t i = 0; i < Name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Name[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  if (units > 31) return quoted + " is " + std::to_string(units) + " characters long: a sheet name has at most 31";
  const size_t bad = Name.find_first_of(":\\/?*[]");
  if (bad != std::string::npos)
    return quoted + " holds " + MessageQuote(Name.substr(bad, 1)) + ": a sheet name holds none of : \\ / ? * [ ]";
  if (Name.front() == '\'' || Name.back() == '\'')
    return quoted + " begins or ends with an apostrophe, which a sheet name may not";
  auto folded = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  for (const std::string& other : Taken)
    if (folded(other) == folded(Name))
      return "the workbook already has a sheet " + MessageQuote(other) +
             " (sheet names are the same whatever their case)";
  return {};
}

bool WorkbookNumberText(const std::string& Text, double& Value) {
  // Written out as a person types a number: a sign, digits with no leading
  // zero before another digit, a fraction, an exponent. Anything else (a
  // label, "007", " 1", "1.") stays text, and so does a number of more
  // digits than a workbook keeps.
  size_t i = 0, digits = 0;
  const size_t n = Text.size();
  if (i < n && Text[i] == '-') ++i;
  const size_t intStart = i;
  while (i < n && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i, ++digits;
  if (i == intStart || (i - intStart > 1 && Text[intStart] == '0')) return false;
  if (i < n && Text[i] == '.') {
    const size_t frac = ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i, ++digits;
    if (i == frac) return false;
  }
  if (i < n && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    if (i < n && (Text[i] == '+' || Text[i] == '-')) ++i;
    const size_t exp = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i;
    if (i == exp) return false;
  }
  if (i != n || digits > 15) return false;
  auto [p, ec] = std::from_chars(Text.data(), Text.data() + n, Value);
  return ec == std::errc() && p == Text.data() + n && std::isfinite(Value);
}

std::string WorkbookNameProblem(const std::string& FileName) {
  // The extensions of other workbook and sheet formats: a spreadsheet given
  // such a name takes the file for damaged.
  static const char* const others[] = {".xls", ".xlsb", ".xlsm", ".xlt", ".xltm", ".ods", ".csv"};
  std::string ext = ExtractFileExt(FileName);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* other : others)
    if (ext == other)
      return "the name " + MessageQuote(ExtractFileName(FileName)) +
             " is that of another format: a workbook is written as .xlsx";
  return {};
}

void WriteWorkbook(const std::string& FileName, const std::vector<TWorkbookSheet>& Sheets) {
  // A name that says another format, or a sheet name the format refuses,
  // stops the save before anything is written, and says which and why.
  if (const std::string problem = WorkbookNameProblem(FileName); !problem.empty()) throw EWorkbookError(problem);
  std::vector<std::string> taken;
  for (const TWorkbookSheet& s : Sheets) {
    const std::string problem = WorkbookSheetNameProblem(s.Name, taken);
    if (!problem.empty()) throw EWorkbookSheetName(problem);
    if (!s.Name.empty()) taken.push_back(s.Name);
  }
  const TBookHeld held(FileName);
  // A link names the book it leads to: its name is the one a spreadsheet reads.
  if (const std::string problem = WorkbookNameProblem(held.Book()); !problem.empty()) throw EWorkbookError(problem);
  held.Save(NewBookBytes(Sheets));
}
