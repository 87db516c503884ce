// The grid's files: delimited text, spreadsheet workbooks and its
// line-oriented text stream. A part the grid holds, which reaches the grid
// only through its public surface and the two steps keyed to it; its own
// settings are its own.
#pragma once

#include <string>

#include "grid/gridowner.h"

class TPlusStringGrid;
class TStream;

// What opens the grid's keyed steps for this part alone.
class TGridFilesKey {
  friend class TGridFiles;
  TGridFilesKey() = default;
};

class TGridFiles {
public:
  TGridFiles(TGridOwnerPass, TPlusStringGrid& Grid) : FGrid(Grid) {}
  TGridFiles(const TGridFiles&) = delete;
  TGridFiles& operator=(const TGridFiles&) = delete;

  bool FirstLineIsData() const { return FFirstLineIsData; }
  void SetFirstLineIsData(bool v) { FFirstLineIsData = v; }
  // The zero character: detected per file.
  char FileDelimiter() const { return FFileDelimiter; }
  void SetFileDelimiter(char v) { FFileDelimiter = v; }
  bool TildeLineBreaks() const { return FTildeLineBreaks; }
  void SetTildeLineBreaks(bool v) { FTildeLineBreaks = v; }
  // The whole file is read and checked before the grid changes; a file that
  // cannot be opened or holds NUL bytes raises EPlusGridError.
  void LoadFromCSV(const std::string& FileName, int MaxRows = -1);
  void LoadExcelFile(const std::string& FileName) { LoadExcelSheet(FileName, ""); }
  void LoadExcelSheet(const std::string& FileName, const std::string& SheetName);
  void SaveExcelFile(const std::string& FileName, bool NewWorkbook) { SaveExcelSheet(FileName, "", NewWorkbook); }
  // Always .xlsx content, written to exactly FileName.
  void SaveExcelSheet(const std::string& FileName, const std::string& SheetName, bool NewWorkbook);
  void SaveCellsAsText(TStream* AStream);
  void LoadCellsFromText(TStream* AStream);

private:
  using TKey = TGridFilesKey;
  TPlusStringGrid& Grid() { return FGrid; }
  TPlusStringGrid& FGrid;
  bool FFirstLineIsData = true, FTildeLineBreaks = false;
  char FFileDelimiter = '\0';
};
