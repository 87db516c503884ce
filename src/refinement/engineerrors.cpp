// What each engine error concerns: the message of every code names the file,
// histogram, phase, atom, sample or parameter the model shows the engine
// refused, or, where the model cannot tell, the engine and its call.
#include <algorithm>
#include <cmath>

#include "model/crystal.h"
#include "model/datafiles.h"
#include "model/rietclass.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "refinement/refine.h"

namespace {

std::string ErrorNumber(double v) { return FloatToStrF(v, ffGeneral, 7, 0); }

// Dereferences the histogram, so h must exist in the model. A kind without a name leaves out the
// brackets.
std::string ErrorHistogram(const TRietveld& m, THistogramNo h) {
  const std::string kind = HistogramKindName(m.Histogram(h)->Job);
  return "histogram " + std::to_string(h.Value()) + (kind.empty() ? std::string() : " (" + kind + ")");
}

std::string ErrorPhase(const TRietveld&, TPhaseNo p) { return "phase " + std::to_string(p.Value()); }

std::string ErrorRange(const THistogram& hist) {
  return ErrorNumber(hist.Start.Value()) + " .. " + ErrorNumber(hist.Stop.Value()) + " in steps of " +
         ErrorNumber(hist.Step);
}

// The parts joined: "a", "a and b", "a, b and c".
std::string ErrorList(const std::vector<std::string>& parts) {
  std::string r;
  // The first part is tested before the last, so a single part, which is both, gets no " and ".
  for (std::size_t i = 0; i < parts.size(); ++i) r += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return r;
}

}  // namespace

// The first match wins: codes 6 and 21 to 23 have their own texts even when a detail is given,
// then comes the detail, and only then the general text joined with what ErrorObject names.
std::string TRefine::ErrorMessage(int code, const std::string& detail) const {
  if (code == 6) return DataFileErrorText();
  if (code >= 21 && code <= 23) return DataReadErrorText(code);
  if (!detail.empty()) return detail;
  // Closing full stops are stripped from both halves below, so that the joined sentence has a
  // single one at its end.
  std::string text = ShownErrorText(code), object = ErrorObject(code);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  while (!object.empty() && object.back() == '.') object.pop_back();
  return text + ": " + object + ".";
}

// Codes about files, memory or the engine itself are answered first and need no model. In the
// switch, a case returns at once when it can name its object, and otherwise gathers the candidates
// in all, which are listed at the end together with the engine.
std::string TRefine::ErrorObject(int code) const {
  const std::string call = FCall == TEngineCall::Start    ? "at the start of the run"
                           : FCall == TEngineCall::Cycle  ? "in cycle " + std::to_string(FCycleCount)
                           : FCall == TEngineCall::Finish ? "at the end of the run"
                                                          : "when the run was abandoned";
  const std::string engine = "said by the refinement engine " + EngineFileName() + " " + call;
  const std::string input =
      "the work input file " + FInputFile + (RunInputFile.empty() ? std::string() : ", written from " + RunInputFile);
  if (code == 1 || (code >= 31 && code <= 34)) return input;
  // Two files are in question only at the end of the run; before that it can only be the listing.
  if (code == 2)
    return FCall == TEngineCall::Finish ? "the refined model " + BaseName + ".upd or the listing " + BaseName + ".out"
                                        : "the listing " + BaseName + ".out";
  if (code == 3) return "the work folder " + zv_sysinfo::WorkFolder();
  if (code == 4) return "the distance and angle files " + BaseName + ".dst and " + BaseName + ".ang";
  if (code == 5) return "the files " + BaseName + ".dst, " + BaseName + ".ang and " + BaseName + ".lbl";
  if (code == 70 || code == 71) return "the Le Bail file " + BaseName + ".lbl";
  if (code == 100 || code == 101)
    return "the engine's memory (IRS " + std::to_string(IRS) + ", IDSZ " + std::to_string(IDSZ) + ", NIPOI " +
           std::to_string(NIPOI) + ": Preferences, Memory)";
  // The stored description is the more exact answer. When it is empty, the code goes on to the
  // switch, which names the refined parameters instead.
  if (code == reUnstable && !FUnstable.empty()) return FUnstable + " (" + call + ")";
  // The binding's own 901 is an engine not loaded; the engine's own, a run it stopped.
  if (code == reNotLoaded && !FLoaded) return "the refinement engine " + EngineFileName() + " is not loaded";
  // Must stay ahead of the switch: the code below dereferences Model, and one case starts from
  // histogram 1 without asking whether there is one.
  if (code == 900 || code == reNotLoaded || Model == nullptr || Model->HistogramCount() == 0) return engine;
  const TRietveld& m = *Model;
  const int histograms = m.HistogramCount();
  std::vector<std::string> all;  // the objects when the model shows no one of them at fault
  switch (code) {
    case 6:
    case 21:
    case 22:
    case 23:
      // ErrorMessage answers these four codes itself, so they matter only when ErrorObject is
      // called directly. If each histogram is a calculation, all stays empty and the engine is
      // named.
      for (const THistogramNo h : m.HistogramNumbers())
        if (!m.Histogram(h)->IsCalculation()) {
          const std::vector<std::string> names = DataFileNames(m, DataFileName, h);
          all.push_back("the data file " + (names.empty() ? std::string("(none named)") : names.front()) + " of " +
                        ErrorHistogram(m, h));
        }
      break;
    case 10:
    case 35:
      return histograms == 1 ? std::string("the one histogram of the model")
                             : "the " + std::to_string(histograms) + " histograms of the model";
    case 24:
      // The first histogram with a background file is named. With none, the search falls through
      // to the engine.
      for (const THistogramNo h : m.HistogramNumbers())
        if (m.Histogram(h)->Background.Kind == bkDataFile)
          return "the background file " + DataFileName + ".bkg of " + ErrorHistogram(m, h) +
                 " (its background is read from a file)";
      break;
    case 41:
    case 43: {
      THistogramNo most(1);
      // One counter serves both codes: excluded regions for 41, scattering factors for 43.
      auto count = [&](THistogramNo h) {
        return code == 41 ? m.Histogram(h)->Excluded.Regions.Count() : m.Histogram(h)->ScatterFactors.Count();
      };
      for (const THistogramNo h : m.HistogramNumbers())
        if (count(h) > count(most)) most = h;
      return "the " + std::to_string(count(most)) + (code == 41 ? " excluded regions" : " scattering factors") +
             " of " + ErrorHistogram(m, most);
    }
    case 44: return "the " + std::to_string(m.RefinedCount()) + " refined parameters";
    case 45:
    case 80:
      for (const THistogramNo h : m.HistogramNumbers())
        all.push_back(ErrorHistogram(m, h) + ", " + ErrorRange(*m.Histogram(h)) + ", " +
                      TrimText(ProfileName(m.Histogram(h)->Profile)));
      break;
    case 46:
      for (const THistogramNo h : m.HistogramNumbers())
        all.push_back("the peaks of " + ErrorHistogram(m, h) + " (peak base width " +
                      ErrorNumber(m.Histogram(h)->BaseWidth) + " FWHMs, range " + ErrorRange(*m.Histogram(h)) + ")");
      break;
    case 47:
    case 52:
      for (const TPhaseNo p : m.PhaseNumbers()) {
        const TPhase& ph = *m.Phase(p);
        all.push_back("the reflections of " + ErrorPhase(m, p) + " (" + TrimText(ph.SpaceGroup) + ", a " +
                      ErrorNumber(ph.A) + ", b " + ErrorNumber(ph.B) + ", c " + ErrorNumber(ph.C) + ")");
      }
      // Code 52 lists the ranges after the reflections: two phases and one histogram give three
      // entries.
      if (code == 52)
        for (const THistogramNo h : m.HistogramNumbers())
          all.push_back("the range of " + ErrorHistogram(m, h) + ", " + ErrorRange(*m.Histogram(h)));
      break;
    case 48:
      for (const THistogramNo h : m.HistogramNumbers()) {
        const THistogram& hist = *m.Histogram(h);
        const std::vector<std::string> names = DataFileNames(m, DataFileName, h);
        // A histogram that is calculated, or has no file to name, is described by its range
        // instead.
        all.push_back(ErrorHistogram(m, h) + " (" +
                      (hist.IsCalculation() || names.empty() ? "a calculated range " + ErrorRange(hist)
                                                             : "the data file " + names.front()) +
                      ")");
      }
      break;
    case 49:
    case 56:
    case 51:
      for (const TPhaseNo p : m.PhaseNumbers()) {
        const TPhase& ph = *m.Phase(p);
        // For code 51 the first space group that is not recognised is named alone, and whatever
        // was gathered before it is dropped. If all are recognised, each one is listed.
        if (code == 51 && SpaceGroupInfo(ph.SpaceGroup).CrystalClass == TCrystalClass::Unknown)
          return "the space group " + MessageQuote(TrimText(ph.SpaceGroup)) + " of " + ErrorPhase(m, p);
        all.push_back(code == 51
                          ? "the space group " + MessageQuote(TrimText(ph.SpaceGroup)) + " of " + ErrorPhase(m, p)
                          : "the cell " + ErrorNumber(ph.A) + " " + ErrorNumber(ph.B) + " " + ErrorNumber(ph.C) + " " +
                                ErrorNumber(ph.Alpha.Degrees()) + " " + ErrorNumber(ph.Beta.Degrees()) + " " +
                                ErrorNumber(ph.Gamma.Degrees()) + " of " + ErrorPhase(m, p));
      }
      break;
    case 50:
      for (const TPhaseNo p : m.PhaseNumbers()) {
        const TPhase& ph = *m.Phase(p);
        // Two passes over the atoms: this one looks for an atom whose type lacks a scattering
        // factor in some histogram and names it alone. The next one lists the atoms of the phase
        // when none is found.
        for (const TAtomNo a : ph.AtomNumbers())
          if (ph.CalcMethod == 0)
            for (const THistogramNo h : m.HistogramNumbers())
              if (!HasScatteringFactor(ph.Atom(a)->AtomType, *m.Histogram(h)))
                return "the type of atom " + std::to_string(a.Value()) + " (" +
                       MessageCut(TrimText(ph.Atom(a)->Label)) + ") of " + ErrorPhase(m, p) + ": " +
                       NoScatteringFactorText(ph.Atom(a)->AtomType, *m.Histogram(h), h.Value());
        for (const TAtomNo a : ph.AtomNumbers())
          all.push_back("atom " + std::to_string(a.Value()) + " (" + MessageCut(TrimText(ph.Atom(a)->Label)) +
                        ", type " + MessageQuote(TrimText(ph.Atom(a)->AtomType)) + ") of " + ErrorPhase(m, p));
      }
      break;
    case 53:
    case 54:
      for (const auto& s : m.Samples) {
        const THistogram* hist = m.Histogram(s->Histogram);
        // Both are dereferenced for the texts below, so a sample that refers to a histogram or
        // phase not in the model is passed over.
        if (!hist || !m.Phase(s->Phase)) continue;
        // An empty reason means that this sample's values are accepted. The first sample with a
        // reason is named alone, together with it.
        const std::string why = code == 53 ? PreferredOrientationRefusal(s->PO, s->POH, s->POK, s->POL, false)
                                           : AsymmetryRefusal(hist->Profile, s->Asym1, s->Asym2);
        const std::string sample =
            "the sample of " + ErrorPhase(m, s->Phase) + " in " + ErrorHistogram(m, s->Histogram);
        if (!why.empty()) return sample + ": " + why;
        all.push_back(sample);
      }
      break;
    case 60:
    case 61:
      for (const THistogramNo h : m.HistogramNumbers()) {
        // The second argument grows with the model's own setting: with BackTerms at 2 it is 18.
        const std::string why = BackgroundRefusal(m.Histogram(h)->Background, 6 * (m.BackTerms + 1));
        if (!why.empty()) return "the background of " + ErrorHistogram(m, h) + ": " + why;
        all.push_back("the background of " + ErrorHistogram(m, h) + " (" +
                      BackgroundKindName(m.Histogram(h)->Background.Kind) + ")");
      }
      break;
    // Reached only when FUnstable is empty, as the test before the switch has returned otherwise.
    case reUnstable: return "the " + std::to_string(m.RefinedCount()) + " refined parameters (" + call + ")";
    default: return engine;
  }
  // Happens, for instance, with code 53 in a model without samples. Without this, the text would
  // begin with a comma.
  if (all.empty()) return engine;
  // The model shows no one of them at fault: all that the error may concern, and who said it.
  return ErrorList(all) + ", " + engine;
}
