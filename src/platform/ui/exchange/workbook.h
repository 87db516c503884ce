// Spreadsheet workbooks read and written directly: .xls (BIFF) and .xlsx
// (Office Open XML) are read, .xlsx is written (under a name that says so),
// as a new book or a sheet saved into a book.
// Cell values come as text:
// numbers in their shortest form with ".", booleans as TRUE / FALSE, formula
// cells by their stored value; error cells are left out. The numbers of an
// .xls whose cells have a date or time format come as "YYYY-MM-DD",
// "HH:MM:SS" or both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

// A workbook that cannot be read or written; the message says why.
ZV_DECLARE_EXCEPTION(EWorkbookError, Exception)
// A sheet name the workbook cannot hold; the message names it and the rule.
ZV_DECLARE_EXCEPTION(EWorkbookSheetName, EWorkbookError)
// A workbook a sheet was to be saved into that cannot be read; the message
// says why.
ZV_DECLARE_EXCEPTION(EWorkbookUnreadable, EWorkbookError)

struct TWorkbookCell {
  int Row = 0, Col = 0;  // 0-based: A1 is (0, 0)
  std::string Text;
};

// One sheet of a workbook: its name, used range and non-empty cells.
struct TWorkbookSheet {
  // The sheet's name as its tab shows it.
  std::string Name;
  // The used range, 0-based and inclusive: the cells held, the merged areas
  // and, in an .xlsx, the range the sheet names as its dimension; LastRow <
  // FirstRow when empty.
  int FirstRow = 0, FirstCol = 0, LastRow = -1, LastCol = -1;
  std::vector<TWorkbookCell> Cells;  // the non-empty cells
  // The sheet the workbook opens on (its selected tab); at most one of a
  // book read has it, none when the file names no readable one.
  bool Active = false;
  bool Empty() const { return LastRow < FirstRow || LastCol < FirstCol; }
};

// A workbook's file format, by its contents: none known, the binary .xls, .xlsx.
enum TWorkbookFormat { wfNone, wfXls, wfXlsx };

// What one workbook load may take for the whole book: the cells its sheets
// hold (however large a used range they claim) and the bytes unpacked from
// the file with the text of the cells, shared strings and sheets kept. Past
// either the load is refused, naming the limit.
constexpr uint64_t MaxWorkbookCells = 4194304;
constexpr uint64_t MaxWorkbookBytes = uint64_t{256} << 20;
// Smaller budgets for tests and the mutation drivers; 0 restores the default.
void SetWorkbookBudget(uint64_t Cells, uint64_t Bytes);

// Told apart by the first bytes: the compound-file signature of .xls, the
// zip signature of .xlsx.
TWorkbookFormat WorkbookFormatOfBytes(const std::string& FirstBytes);
// wfNone also for a file that cannot be opened.
TWorkbookFormat WorkbookFormatOf(const std::string& FileName);
// Every worksheet in workbook order (an .xls's chart sheets, macro sheets and
// modules hold no cells and are left out). EWorkbookError for a file in no
// format read here or a damaged one.
std::vector<TWorkbookSheet> ReadWorkbook(const std::string& FileName);
// Why a spreadsheet would refuse the name for a sheet: the rule it breaks,
// naming the name; empty when it may be used (an empty name is given the
// writer's own). Names are the same whatever their case, so a name is also
// refused when it is in Taken.
std::string WorkbookSheetNameProblem(const std::string& Name, const std::vector<std::string>& Taken = {});
// True when a cell's text is a plain number, which a workbook written here
// holds as a number (see WriteWorkbook); Value is its value.
bool WorkbookNumberText(const std::string& Text, double& Value);
// Why a workbook written here may not have the name: its extension names
// another format (.xls, .ods, .csv ...); empty when it may.
std::string WorkbookNameProblem(const std::string& FileName);
// Every save of a book waits for the other saves into the books of its
// folder (those of another instance too), and is refused while LibreOffice
// has the book open (its lock file ".~lock.<name>#" beside it). Cell texts
// are held as a spreadsheet holds them (an escape _xHHHH_ that one holds
// reads back as the text it is); a text of more characters than a cell holds
// (32,767, counted in UTF-16 units) is refused, naming the cell.

// Writes the sheets as .xlsx content to exactly FileName through the atomic
// save: a cell holding a plain number as a number (written with "." and no
// leading zeros or blanks, at most 15 digits), every other as text.
// EWorkbookError when anything fails (the old file then stays as it was),
// and before anything is written for a name of another format;
// EWorkbookSheetName, before anything is written, for a sheet name a
// spreadsheet refuses.
void WriteWorkbook(const std::string& FileName, const std::vector<TWorkbookSheet>& Sheets);
// Writes the range from A1 over Rows rows and Cols columns into the sheet
// SheetName of the .xlsx workbook FileName, through the atomic save; a book
// without that sheet gets it at its end, and where there is no book a new one
// is made with the sheet. The range's cells take Cells' texts
// as WriteWorkbook writes them, each keeping its style (a new one takes its
// row's or column's), and those Cells has no text for are emptied. Every
// other cell and every other part of the book stays as it was stored, byte
// for byte, but for a shared formula whose first cell the range overwrites
// (the group's first cell outside the range takes it) and the book's order
// of reckoning its formulas, left out when a formula is overwritten (the
// spreadsheet makes it anew); a table whose header row the range writes
// takes the texts written there as the names of its columns. The book is
// replaced only while it is the file read: EWorkbookError, naming it, when
// another program changed it meanwhile. EWorkbookUnreadable, before anything is
// written, for a book that cannot be read; EWorkbookSheetName for a new
// sheet's name the book refuses; EWorkbookError for an .xls book, a name of
// another format, a range that covers a part of an array formula, leaves a
// table's header empty or names two of its columns alike, or a failed save
// (the old file then stays as it was).
void SaveSheetIntoWorkbook(const std::string& FileName, const std::string& SheetName, int Rows, int Cols,
                           const std::vector<TWorkbookCell>& Cells);
// "A", ..., "Z", "AA", ... for a 0-based column.
std::string WorkbookColumnName(int ACol);
