// The table of file kinds and the questions asked of it.
#include "model/filekinds.h"

#include <algorithm>

#include "model/dwbsimport.h"
#include "model/fullprofimport.h"
#include "model/gsasimport.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "model/shelx.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"

namespace {

bool ReadModelInput(TRietveld& model, const std::string& fileName) { return model.ReadInputFile(fileName); }
bool WriteModelInput(TRietveld& model, const std::string& fileName) { return model.WriteInputFile(fileName); }

constexpr std::array<int, 3> NoReadFormats{-1, -1, -1};

// In number order; a new kind is a row here and its case in the file kind table test.
const std::array<TFileKindInfo, 10> FileKindTable{{
    {fkInput, {".INP", nullptr}, &ReadModelInput, nullptr, &WriteModelInput, NoReadFormats},
    {fkFullprof, {".PCR", nullptr}, &ImportFullprof, nullptr, nullptr, NoReadFormats},
    {fkDWBS, {".DWB", nullptr}, &ImportDWBS, nullptr, nullptr, NoReadFormats},
    {fkGSASExperiment, {".EXP", nullptr}, &ImportGSAS, nullptr, nullptr, NoReadFormats},
    {fkStandardData, {".DAT", nullptr}, nullptr, &TData::ReadDAT, nullptr, {0, 1, 2}},
    {fkGSASRaw, {".GS", ".GSAS"}, nullptr, &TData::ReadGSAS, nullptr, {3, -1, -1}},
    {fkShelx, {".INS", nullptr}, &ImportShelx, nullptr, &ExportShelx, NoReadFormats},
    {fkXYData, {".XY", nullptr}, nullptr, &TData::ReadXY, nullptr, {4, 5, -1}},
    {fkCPIData, {".CPI", nullptr}, nullptr, &TData::ReadCPI, nullptr, {6, -1, -1}},
    {fkUnknown, {nullptr, nullptr}, nullptr, nullptr, nullptr, NoReadFormats},
}};

bool FormatListed(const std::array<int, 3>& formats, int format) {
  return format >= 0 && std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

std::span<const TFileKindInfo> FileKindRows() { return FileKindTable; }

const TFileKindInfo& FileKindRow(TFileKind kind) {
  for (const TFileKindInfo& row : FileKindTable)
    if (row.Kind == kind) return row;
  return FileKindTable.back();
}

TFileKind GetFileKind(const std::string& fileName) {
  const std::string ext = UpperCase(ExtractFileExt(fileName));
  for (const TFileKindInfo& row : FileKindTable)
    for (const char* e : row.Extensions)
      if (e && ext == e) return row.Kind;
  return fkUnknown;
}

bool IsDataFile(const std::string& fileName) { return FileKindRow(GetFileKind(fileName)).ReadData != nullptr; }

const TFileKindInfo& DataKindOfFormat(int format) {
  for (const TFileKindInfo& row : FileKindTable)
    if (row.ReadData && FormatListed(row.Formats, format)) return row;
  return FileKindRow(fkStandardData);
}

int FormatForDataKind(TFileKind kind, int format) {
  const TFileKindInfo& row = FileKindRow(kind);
  if (!row.ReadData || FormatListed(row.Formats, format)) return format;
  return row.Formats[0];
}
