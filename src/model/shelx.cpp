// Importing a model from an instruction file's title and cell, and exporting phase 1 as such a file.
#include "model/shelx.h"

#include <algorithm>
#include <numbers>

#include "model/filereports.h"
#include "model/importlines.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {

// The lattice number of a space-group symbol's centring letter, as the LATT instruction numbers them. It is
// written positive, which the instruction file reads as centrosymmetric: the symbol alone does not tell.
int LatticeNumber(const std::string& spaceGroup) {
  // Only the first character counts and it must be upper case: "Fm-3m" gives 4, while "P21/c", a
  // lower-case "f" and an empty symbol all fall to the default of 1.
  switch (spaceGroup.empty() ? ' ' : spaceGroup[0]) {
    case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
    case 'A': return 5;
    case 'B': return 6;
    case 'C': return 7;
    default: return 1;
  }
}

}  // namespace

// Everything read from the file goes into locals first, and the model is reset only once a cell
// has been found, so keep each check that can fail above Reset. Loaded is cleared at the start and
// set again near the end, so it is false after every failed return.
bool ImportShelx(TRietveld& model, const std::string& fileName) {
  model.Loaded = false;
  if (!FileExists(fileName) && !DirectoryExists(fileName)) {  // a folder is named for what it is below
    ReportFile(fileName, "File does not exist");
    return false;
  }
  std::string text, error;
  if (!LoadImportFile(fileName, text, error)) {
    ReportFile(fileName, error);
    return false;
  }
  if (LooksBinary(text)) {
    ReportFile(fileName,
               ExtractFileName(fileName) + " is not a SHELX file (it holds binary data). The model is unchanged.");
    return false;
  }
  std::string title;
  bool hasTitle = false, hasCell = false, titleCut = false;
  int others = 0;                      // lines of the file the import does not take
  float cell[ppGamma - ppA + 1] = {};  // a .. gamma
  TImportLines lines(text);
  while (lines.TryNext()) {
    const std::string& s = lines.Line();
    if (s.rfind("TITL", 0) == 0) {
      // Characters 6 to 51, never cut inside a character.
      std::size_t from = std::min<std::size_t>(s.size(), 5);
      while (from < s.size() && (static_cast<unsigned char>(s[from]) & 0xC0) == 0x80) ++from;
      title = Utf8Truncate(s.substr(from), 46);
      // The title is a prefix of the text from `from`, so its byte length marks where the unread
      // rest begins. Trimming that rest keeps trailing blanks from being reported as a cut title.
      titleCut = !Trim(s.substr(from + title.size())).empty();
      hasTitle = true;
    } else if (s.rfind("CELL", 0) == 0) {
      TImportFields fields(s, lines.LineNumber());
      try {
        // CELL, the wavelength, then a, b, c, alpha, beta, gamma.
        fields.Need(8);
        // Fields count from 1, with CELL as field 1 and the wavelength as field 2, so k = 0 reads
        // a from field 3 and k = 5 reads gamma from field 8. A repeated CELL line overwrites the
        // earlier values.
        for (int k = 0; k < 6; ++k) cell[k] = fields.Real(k + 3);
      } catch (const Exception& e) {
        ReportFile(fileName, "The CELL line of " + ExtractFileName(fileName) + " does not hold a cell (" + e.Message() +
                                 "). The model is unchanged.");
        return false;
      }
      hasCell = true;
    } else if (!Trim(s).empty()) {
      ++others;
    }
  }
  if (!hasCell) {
    ReportFile(fileName, ExtractFileName(fileName) +
                             " holds no CELL line, so it is not an instruction file that can be imported. The model is "
                             "unchanged.");
    return false;
  }

  // From here on the old model is gone and no return reports failure. The new one gets the
  // histogram and the phase, both numbered 1, that ShelxText later reads.
  model.Reset();
  model.LineCounter = 1;
  model.PrintU = 1;
  model.AddHistogram(std::make_unique<THistogram>());
  model.NewSample(THistogramNo(1), TPhaseNo(1));
  TPhase& phase = *model.AddPhase(std::make_unique<TPhase>());
  if (hasTitle) model.Title = title;
  for (const auto t : ParamTypes(ppA, ppGamma)) *phase.Value(t) = cell[t - ppA];
  model.Loaded = true;
  model.Parameters.ResolveCodes(0);
  // What the file holds beyond the title and the cell is said, not dropped silently.
  std::string left;
  // The two parts are joined only when both apply: a cut title and 12 further lines give "the
  // title past its 46th character and its other 12 lines", followed by the bracketed list.
  if (titleCut) left = "the title past its 46th character";
  if (others > 0)
    left += (left.empty() ? "" : " and ") + std::string("its other ") + std::to_string(others) +
            (others == 1 ? " line" : " lines") + " (lattice, symmetry, scattering types, atoms)";
  if (!left.empty())
    ReportFile(fileName, "Only the title and the cell of " + ExtractFileName(fileName) +
                             " were imported; not read: " + left + ".");
  return true;
}

// Histogram 1 and phase 1 must exist, since both are dereferenced unchecked; ExportShelx tests for
// them before calling.
std::string ShelxText(const TRietveld& model) {
  const THistogram& hist = *model.Histogram(THistogramNo(1));
  const TPhase& phase = *model.Phase(TPhaseNo(1));
  std::string out = "TITL " + Utf8Left(ExportLineText(model.Title), 76) + "\n";
  out += "CELL " + RealToStrFixed(hist.Wavelength1, 8, 5);
  for (float v : {phase.A, phase.B, phase.C, phase.Alpha.Degrees(), phase.Beta.Degrees(), phase.Gamma.Degrees()})
    out += " " + RealToStrFixed(v, 8, 4);
  out += "\nLATT " + std::to_string(LatticeNumber(phase.SpaceGroup)) + "\n";

  // The distinct atom types in ascending order, compared without regard to case.
  std::vector<std::string> types;
  // Sorting brings equal types together, which std::unique needs because it drops only neighbours.
  // The sort is stable, so the spelling met first survives: FE, O, Fe becomes FE, O.
  for (const auto& a : phase.Atoms) types.push_back(a->AtomType);
  std::stable_sort(types.begin(), types.end(),
                   [](const std::string& x, const std::string& y) { return CompareText(x, y) < 0; });
  types.erase(std::unique(types.begin(), types.end(),
                          [](const std::string& x, const std::string& y) { return CompareText(x, y) == 0; }),
              types.end());
  // Gives the 1-based place of a type in the SFAC list, by which the atom lines refer to it. The
  // comparison must match the one used to remove duplicates, or a type spelled in another case
  // would give 0 and the count below would be indexed at -1.
  auto typeIndex = [&](const std::string& type) {
    for (std::size_t i = 0; i < types.size(); ++i)
      if (CompareText(types[i], type) == 0) return static_cast<int>(i) + 1;
    return 0;
  };
  out += "SFAC";
  for (const std::string& t : types) out += " " + Trim(ExportLineText(t));
  out += "\nUNIT";
  std::vector<int> counts(types.size(), 0);
  for (const auto& a : phase.Atoms) ++At(counts, typeIndex(a->AtomType) - 1);
  for (int n : counts) out += " " + std::to_string(n);
  out += "\n";

  // B equals 8π²U, so dividing by this factor, about 78.96, turns the stored B into the U that is
  // written: B = 0.79 gives 0.0100.
  constexpr double EightPiSquared = 8 * std::numbers::pi * std::numbers::pi;
  for (const auto& a : phase.Atoms) {
    std::string label = ExportLineText(a->Label);
    // Short labels are padded to four and the type number is right-aligned in three, so O1 with
    // type 2 starts its line as "O1", five blanks and "2". A longer label is not cut and pushes
    // the rest of its line to the right.
    if (label.size() < 4) label.resize(4, ' ');
    std::string index = std::to_string(typeIndex(a->AtomType));
    if (index.size() < 3) index.insert(0, 3 - index.size(), ' ');
    out += label + " " + index;
    // The casts give the braced list a single element type, without which it would not compile.
    for (double v :
         {double(a->Position[0]), double(a->Position[1]), double(a->Position[2]), double(a->N), a->B / EightPiSquared})
      out += " " + RealToStrFixed(v, 6, 4);
    out += "\n";
  }
  return out;
}

bool ExportShelx(TRietveld& model, const std::string& fileName) {
  // With both missing, the message names the histogram.
  if (!model.Histogram(THistogramNo(1)) || !model.Phase(TPhaseNo(1))) {
    ReportFile(fileName, "The instruction file is written from histogram 1 and phase 1; the model has no " +
                             std::string(model.Histogram(THistogramNo(1)) ? "phase" : "histogram") +
                             ". Nothing was written.");
    return false;
  }
  // Renumbering changes the model, so this function takes it non-const although ShelxText only
  // reads it. It runs after the check, so a refused export leaves the parameters as they were.
  model.Parameters.Renumber();
  return WriteExportFile(fileName, ShelxText(model));
}
