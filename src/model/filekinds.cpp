// The table of file kinds and the questions asked of it.
#include "model/filekinds.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/dwbsimport.h"
#include "model/fullprofimport.h"
#include "model/gsasimport.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "model/shelx.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"

namespace {

// Answers questions about file names, data formats and dialog filters from two constant tables,
// one of file kinds and one of dialog files. GetFileKind goes from an extension to a kind and
// FileKindRow from a kind to its row, and most other functions build on such a row. Null entries
// carry meaning: a row without ReadData is no data file, and one without OpenName stays out of the
// open dialog. Filter texts are put together by Pattern and FilterOf and become a TFileFilter only
// through TFileKindFilters. The two functions here wrap TRietveld members so that the table can
// hold them as plain function pointers.
bool ReadModelInput(TRietveld& model, const std::string& fileName) { return model.ReadInputFile(fileName); }
bool WriteModelInput(TRietveld& model, const std::string& fileName) { return model.WriteInputFile(fileName); }

// -1 marks an unused place. FormatListed rejects negative formats before it searches, so a format
// of -1 never matches this padding.
constexpr std::array<int, 3> NoReadFormats{-1, -1, -1};

// In number order, a row for each kind.
// clang-format off
constexpr TFileKindInfo FileKindTable[]{
    {fkInput,          {".INP", nullptr}, &ReadModelInput, nullptr,         &WriteModelInput, NoReadFormats,
     {"Input Files",          "KORV Input File",      1}},
    {fkFullprof,       {".PCR", nullptr}, &ImportFullprof, nullptr,         nullptr,          NoReadFormats,
     {"Fullprof Files",       "Fullprof Input File",  6}},
    {fkDWBS,           {".DWB", nullptr}, &ImportDWBS,     nullptr,         nullptr,          NoReadFormats,
     {"DWBS Files",           "DWBS Input File",      5}},
    {fkGSASExperiment, {".EXP", nullptr}, &ImportGSAS,     nullptr,         nullptr,          NoReadFormats,
     {"GSAS Experiment File", "GSAS Experiment File", 4}},
    {fkStandardData,   {".DAT", nullptr}, nullptr,         &TData::ReadDAT, nullptr,          {0, 1, 2},
     {"KORV Data files",      "KORV Data File",       2}},
    {fkGSASRaw,        {".GS", ".GSAS"},  nullptr,         &TData::ReadGSAS, nullptr,         {3, -1, -1},
     {"GSAS Data files",      "GSAS Data File",       3}},
    // Read by File > Open, but offered only by its own import command.
    {fkShelx,          {".INS", nullptr}, &ImportShelx,    nullptr,         &ExportShelx,     NoReadFormats,
     {"Shelxs Files",         nullptr,                0}},
    {fkXYData,         {".XY", nullptr},  nullptr,         &TData::ReadXY,  nullptr,          {4, 5, -1},
     {"XY Data files",        "XY Data files",        7}},
    {fkCPIData,        {".CPI", nullptr}, nullptr,         &TData::ReadCPI, nullptr,          {6, -1, -1},
     {"CPI Data files",       "CPI Data files",       8}},
    {fkUnknown,        {nullptr, nullptr}, nullptr,        nullptr,         nullptr,          NoReadFormats,
     {nullptr,                nullptr,                0}},
};
// clang-format on
static_assert(FollowsEnum<TFileKind>(FileKindTable, &TFileKindInfo::Kind), "a row for each file kind, in their order");

// In the enum's order.
// clang-format off
constexpr TDialogFileInfo DialogFileTable[]{
    {dfAnyFile,          {".*", nullptr, nullptr},          fkUnknown, "All files",          ";"},
    {dfRunFiles,         {".OUT", ".DST", nullptr},         fkInput,   "KORV Files",         ","},
    {dfMacro,            {".RIB", ".MAC", nullptr},         fkUnknown, nullptr,              ";"},
    {dfExpoXyz,          {".XYZ", nullptr, nullptr},        fkUnknown, "Expo xyz Files",     ";"},
    {dfCif,              {".CIF", nullptr, nullptr},        fkUnknown, "CIF File",           ";"},
    {dfWorkbook,         {".XLSX", nullptr, nullptr},       fkUnknown, "Excel Files",        ";"},
    {dfWorkbooks,        {".XLS", ".XLSX", nullptr},        fkUnknown, "Excel Files",        ";"},
    {dfBitmap,           {".BMP", nullptr, nullptr},        fkUnknown, "BitMap Files",       ";"},
    {dfEnhancedMetafile, {".EMF", nullptr, nullptr},        fkUnknown, "Enhanced Metafiles", ";"},
    {dfWindowsMetafile,  {".WMF", nullptr, nullptr},        fkUnknown, "Enhanced Metafiles", ";"},
    {dfPlotExport,       {".TXT", nullptr, nullptr},        fkUnknown, "Export Plot Files",  ";"},
    {dfSirpowJob,        {".EXP", nullptr, nullptr},        fkUnknown, "SIRPOW97 Files",     ";"},
    {dfDatabase,         {".DB", nullptr, nullptr},         fkUnknown, "Database Files",     ";"},
    {dfMacroSaved,       {".MAC", nullptr, nullptr},        fkUnknown, nullptr,              ";"},
};
// clang-format on
static_assert(FollowsEnum<TDialogFile>(DialogFileTable, &TDialogFileInfo::File),
              "a row for each dialog file, in their order");

// "*.ext" of an extension as the tables hold it.
std::string Pattern(const char* extension) { return "*" + LowerCase(extension); }
// Uses the first extension only: a .gsas file is recognised as GSAS raw data by GetFileKind, but
// the pattern of that kind is just "*.gs".
std::string Pattern(const TFileKindInfo& row) { return Pattern(row.Extensions[0]); }

// "Name (*.a,*.b)|*.a;*.b".
std::string FilterOf(const std::string& name, const std::vector<std::string>& patterns,
                     const std::string& shownSeparator = ";") {
  // The separator passed in changes only the part in brackets that the user sees; the part used
  // for matching is always joined with semicolons.
  std::string shown, matched;
  for (const std::string& p : patterns) {
    shown += (shown.empty() ? "" : shownSeparator) + p;
    matched += (matched.empty() ? "" : ";") + p;
  }
  return name + " (" + shown + ")|" + matched;
}

std::string FilterOf(const std::string& name, const TFileKindInfo& row) { return FilterOf(name, {Pattern(row)}); }

bool FormatListed(const std::array<int, 3>& formats, int format) {
  return format >= 0 && std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

// The one maker of the tables' filters, a friend of the filter type; defined
// here alone, so only this file's rows become a filter.
class TFileKindFilters {
public:
  static TFileFilter Of(std::string text, std::string anyFileExtension = std::string()) {
    return TFileFilter(std::move(text), std::move(anyFileExtension));
  }
};

std::span<const TFileKindInfo> FileKindRows() { return FileKindTable; }

// Falls back on the last row for a kind that is not found, so the caller always gets a valid row.
// The fkUnknown row must therefore stay last.
const TFileKindInfo& FileKindRow(TFileKind kind) {
  for (const TFileKindInfo& row : FileKindTable)
    if (row.Kind == kind) return row;
  return FileKindTable[std::size(FileKindTable) - 1];
}

// The comparison is in upper case, so "a.GsAs" gives fkGSASRaw. A name without an extension
// matches no row and gives fkUnknown. The dialog table is not consulted: ".exp" is always a GSAS
// experiment here, although dfSirpowJob uses the same extension.
TFileKind GetFileKind(const std::string& fileName) {
  const std::string ext = UpperCase(ExtractFileExt(fileName));
  for (const TFileKindInfo& row : FileKindTable)
    for (const char* e : row.Extensions)
      if (e && ext == e) return row.Kind;
  return fkUnknown;
}

bool IsDataFile(const std::string& fileName) { return FileKindRow(GetFileKind(fileName)).ReadData != nullptr; }

// Format 5 gives the XY row. A number that no data row lists, such as 9 or -1, gives the standard
// data row.
const TFileKindInfo& DataKindOfFormat(int format) {
  for (const TFileKindInfo& row : FileKindTable)
    if (row.ReadData && FormatListed(row.Formats, format)) return row;
  return FileKindRow(fkStandardData);
}

// Keeps a format that the kind can read and otherwise takes the kind's first one: for fkXYData, 5
// stays 5 and 3 becomes 4. For a kind that is not a data file the format comes back unchanged.
int FormatForDataKind(TFileKind kind, int format) {
  const TFileKindInfo& row = FileKindRow(kind);
  if (!row.ReadData || FormatListed(row.Formats, format)) return format;
  return row.Formats[0];
}

// A name given by the caller wins over the one in the table.
TFileFilter KindFilter(TFileKind kind, const std::string& name) {
  const TFileKindInfo& row = FileKindRow(kind);
  return TFileKindFilters::Of(
      FilterOf(name.empty() && row.Dialogs.FilterName ? std::string(row.Dialogs.FilterName) : name, row));
}

std::string KindExtension(TFileKind kind) {
  const char* first = FileKindRow(kind).Extensions[0];
  // The table keeps the dot with the extension, and first + 1 steps over it: ".GS" becomes "gs".
  // The unknown kind has no extension and gives empty text.
  return first ? LowerCase(std::string(first + 1)) : std::string();
}

// Adds the extension without removing one that is already there: "run.dat" becomes "run.dat.inp"
// for fkInput.
std::string KindFileName(const std::string& name, TFileKind kind) {
  const std::string extension = KindExtension(kind);
  return extension.empty() ? name : name + "." + extension;
}

// With the present table the result is ".dat, .gs, .xy and .cpi"; the last extension is joined
// with "and", the earlier ones with commas.
std::string DataExtensionsText() {
  std::vector<std::string> extensions;
  for (const TFileKindInfo& row : FileKindTable)
    if (row.ReadData) extensions.push_back("." + KindExtension(row.Kind));
  std::string text;
  for (std::size_t i = 0; i < extensions.size(); ++i)
    text += (i == 0 ? "" : i + 1 == extensions.size() ? " and " : ", ") + extensions[i];
  return text;
}

TFileFilter OpenFilter() {
  std::vector<const TFileKindInfo*> listed;
  for (const TFileKindInfo& row : FileKindTable)
    if (row.Dialogs.OpenName) listed.push_back(&row);
  // Table order is enum order, so the order of the dialog comes from OpenPlace. std::sort does not
  // keep equal elements in order, so each listed row needs a place of its own.
  std::sort(listed.begin(), listed.end(),
            [](const TFileKindInfo* a, const TFileKindInfo* b) { return a->Dialogs.OpenPlace < b->Dialogs.OpenPlace; });
  std::string filter;
  for (const TFileKindInfo* row : listed) filter += (filter.empty() ? "" : "|") + FilterOf(row->Dialogs.OpenName, *row);
  return TFileKindFilters::Of(filter);
}

// Puts one entry that matches all data files first and then one entry for each kind, such as "GSAS
// Data files (*.gs)|*.gs". Every row with ReadData must have a FilterName, because it is turned
// into a string here without a null test.
TFileFilter DataFilter() {
  std::string names, patterns, each;
  for (const TFileKindInfo& row : FileKindTable) {
    if (!row.ReadData) continue;
    names += (names.empty() ? "" : ",") + Pattern(row);
    patterns += (patterns.empty() ? "" : ";") + Pattern(row);
    each += "|" + FilterOf(row.Dialogs.FilterName, row);
  }
  return TFileKindFilters::Of("All Data Files (" + names + ")|" + patterns + each);
}

std::span<const TDialogFileInfo> DialogFileRows() { return DialogFileTable; }

// Indexes by the enum value without a search or a fallback, so it relies on the row order that the
// static_assert above enforces.
const TDialogFileInfo& DialogFileRow(TDialogFile file) { return DialogFileTable[static_cast<std::size_t>(file)]; }

// The extension of the leading kind comes before the row's own: dfRunFiles gives "KORV Files
// (*.inp,*.out,*.dst)|*.inp;*.out;*.dst". The macro rows have no name in the table, so their title
// is whatever the caller passes.
TFileFilter DialogFilter(TDialogFile file, const std::string& name) {
  const TDialogFileInfo& row = DialogFileRow(file);
  std::vector<std::string> patterns;
  if (row.Leading != fkUnknown) patterns.push_back(Pattern(FileKindRow(row.Leading)));
  for (const char* e : row.Extensions)
    if (e) patterns.push_back(Pattern(e));
  return TFileKindFilters::Of(
      FilterOf(name.empty() && row.FilterName ? std::string(row.FilterName) : name, patterns, row.ShownSeparator));
}

// Shows every file but carries the first extension of savedAs, without its dot, as the second
// value of the filter: "cif" for dfCif.
TFileFilter AnyFileFilter(const std::string& name, TDialogFile savedAs) {
  return TFileKindFilters::Of(DialogFilter(dfAnyFile, name).Text(),
                              LowerCase(std::string(DialogFileRow(savedAs).Extensions[0] + 1)));
}

// Gives only the first extension of the row itself and ignores the leading kind, so dfRunFiles
// yields "*.out".
std::string DialogPattern(TDialogFile file) { return Pattern(DialogFileRow(file).Extensions[0]); }

// The extension is used as it comes, so it must include its dot, and its case is kept.
TFileFilter ExtensionFilter(const std::string& name, const std::string& extension) {
  return TFileKindFilters::Of(FilterOf(name, {"*" + extension}));
}
