// Writing the starting job file of a direct-methods program from phase 1 and histogram 1 of the model.
#include "model/directmethods.h"

#include "model/filereports.h"
#include "model/importlines.h"
#include "platform/rtl/brkapart.h"

// Builds the job text line by line from the title, wavelength, cell and space group, and writes it
// to a file. ExportSir tests that histogram 1 and phase 1 exist before SirJobText dereferences
// both, so any other caller has to make that test first.
std::string SirJobText(const TRietveld& model) {
  const THistogram& hist = *model.Histogram(THistogramNo(1));
  const TPhase& phase = *model.Phase(TPhaseNo(1));
  std::string out = "%window\n%struct zelvora\n%init\n";
  out += "%job " + Utf8Left(ExportLineText(model.Title), 76) + "\n";
  out += "%data\n";
  out += "wavelength " + RealToStrFixed(hist.Wavelength1, 8, 5) + "\n";
  out += "cell";
  for (float v : {phase.A, phase.B, phase.C, phase.Alpha.Degrees(), phase.Beta.Degrees(), phase.Gamma.Degrees()})
    out += "  " + RealToStrFixed(v, 8, 4);
  out += "\n";
  out += "space " + ExportLineText(phase.SpaceGroup) + "\n";
  out += "ref2 xxxxxxx.fou - enter LeBail filename here\n";
  out += "content  XX XX XX XX - enter expected cell contents here.\n";
  out += "%normal\n%continue\n";
  return out;
}

bool ExportSir(TRietveld& model, const std::string& fileName) {
  if (!model.Histogram(THistogramNo(1)) || !model.Phase(TPhaseNo(1))) {
    ReportFile(fileName, "The job file is written from histogram 1 and phase 1; the model has no " +
                             std::string(model.Histogram(THistogramNo(1)) ? "phase" : "histogram") +
                             ". Nothing was written.");
    return false;
  }
  // Comes after the test above, so that a refused export leaves the numbering of the parameters as
  // it was. The text itself is built from a const model and changes nothing.
  model.Parameters.Renumber();
  return WriteExportFile(fileName, SirJobText(model));
}
