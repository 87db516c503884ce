// The list of the library's file readers.
#include "model/filereaders.h"

#include <optional>

#include "model/dwbsimport.h"
#include "model/filekinds.h"
#include "model/fullprofimport.h"
#include "model/gsasimport.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "model/shelx.h"
#include "model/structurefiles.h"

namespace {

// An importer of another program's input file into a model of its own.
std::function<bool(const std::string&)> Importer(bool (*import)(TRietveld&, const std::string&)) {
  return [import](const std::string& f) {
    TRietveld model;
    return import(model, f);
  };
}

// An observed-data reader of the given file kind, as File Open calls it.
std::function<bool(const std::string&)> DataReader(TFileKind kind) {
  return [kind](const std::string& f) {
    TData data;
    data.ReadDataFile(f, 1, kind);
    return data.Status() == psObserved;
  };
}

// A structure reader, which makes the phase it reads.
std::function<bool(const std::string&)> PhaseReader(std::optional<TPhase> (*read)(const std::string&)) {
  return [read](const std::string& f) { return read(f).has_value(); };
}
// One that reads atoms for a phase of the space group P 1.
std::function<bool(const std::string&)> PhaseReader(std::optional<TPhase> (*read)(const std::string&,
                                                                                  const std::string&)) {
  return [read](const std::string& f) { return read(f, TPhase().SpaceGroup).has_value(); };
}

}  // namespace

const std::vector<TModelFileReader>& ModelFileReaders() {
  static const std::vector<TModelFileReader> readers = {
      {"engine input file", "." + KindExtension(fkInput),
       [](const std::string& f) {
         TRietveld model;
         return model.ReadInputFile(f);
       }},
      {"Fullprof input file", "." + KindExtension(fkFullprof), Importer(&ImportFullprof)},
      {"DWBS input file", "." + KindExtension(fkDWBS), Importer(&ImportDWBS)},
      {"GSAS experiment file", "." + KindExtension(fkGSASExperiment), Importer(&ImportGSAS)},
      {"Shelx instruction file", "." + KindExtension(fkShelx), Importer(&ImportShelx)},
      {"standard data file", "." + KindExtension(fkStandardData), DataReader(fkStandardData)},
      {"GSAS raw data file", "." + KindExtension(fkGSASRaw), DataReader(fkGSASRaw)},
      {"x y data file", "." + KindExtension(fkXYData), DataReader(fkXYData)},
      {"CPI data file", "." + KindExtension(fkCPIData), DataReader(fkCPIData)},
      {"atom list", ".txt", PhaseReader(&ReadAtomFile)},
      {"CIF file", ".cif", PhaseReader(&ReadCifFile)},
      {"EXPO xyz file", ".xyz", PhaseReader(&ReadExpoXyzFile)},
  };
  return readers;
}
