// Reading GSAS experiment files: histograms, phases with atoms, and each histogram-phase pair into a new model.
#include "model/gsasimport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "model/crystal.h"
#include "model/filereports.h"
#include "model/importlines.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {

// The most histograms a file can number (three digits in HST keys).
constexpr int MaxGsasHistograms = 999;
// The key of the record GSAS writes last.
constexpr const char* LastRecordKey = "ZZZZZZZZZZZZ";
// B = 8π² U.
constexpr double EightPiSquared = 78.957;

// A GSAS U value as the model's B.
float BFromU(float u) { return SingleOf(u * EightPiSquared); }

bool Begins(const std::string& line, const char* key) { return line.rfind(key, 0) == 0; }

// Columns 7-12, the record name; empty for a line shorter than a key.
std::string RecordName(const std::string& line) { return line.size() >= 12 ? line.substr(6, 6) : std::string(); }

struct TGsasCounts {
  int Histograms = 1;
  int Phases = 1;
};

// The first pass: the counts the model is built with. False, with the reason,
// for a file that holds no experiment record or cannot be one.
bool CountRecords(const std::string& text, TGsasCounts& counts, std::string& reason) {
  TImportLines lines(text);
  bool records = false;
  int highestHap = 0;
  while (lines.TryNext()) {
    const std::string& s = lines.Line();
    if (Begins(s, " EXPR  NHST ")) {
      records = true;
      int n = 0;
      try {
        n = lines.Int(13, 5);
      } catch (const Exception& e) {
        reason = e.Message();
        return false;
      }
      if (n > MaxGsasHistograms) {
        reason = "line " + std::to_string(lines.LineNumber()) + ": " + std::to_string(n) +
                 " histograms, more than an experiment file can number";
        return false;
      }
      counts.Histograms = std::max(1, n);
    } else if (Begins(s, "CRS")) {
      records = true;
      counts.Phases = std::max(counts.Phases, ColumnsToInt(s, 4, 1));
    } else if (Begins(s, "HAP")) {
      records = true;
      highestHap = std::max(highestHap, ColumnsToInt(s, 5, 2));
    } else if (Begins(s, "HST") || Begins(s, "      DESCR ") || Begins(s, " EXPR  HTYP")) {
      records = true;
    }
  }
  if (!records) {
    reason = "it holds no experiment records";
    return false;
  }
  if (highestHap != 0) counts.Histograms = highestHap;
  return true;
}

class TGsasReader {
public:
  TGsasReader(TRietveld& model, const std::string& text, const TGsasCounts& counts)
      : Model(model), Lines(text), FCounts(counts) {
    // GSAS writes every record 80 characters wide.
    Lines.RequireWholeRecords();
  }
  void Build();
  void Run();
  // After the records: occupancies in the model's convention (N = fraction x
  // m / M, M from the phase's final space group), the scales and the
  // polarisation in the engine's (ConvertIntensities), and a histogram-1
  // scale folded into the phase scales. Appends what the user must hear to
  // `messages`, and to `notCarried` what the file holds that the model does
  // not take, each a phrase.
  void Finish(std::vector<std::string>& messages, std::vector<std::string>& notCarried);
  // What the user must set before a run, each a phrase.
  std::vector<std::string> BeforeARun() const;
  // What the model needs that the file does not hold (it ended early): per
  // phase its cell, space group and the atoms it counts, per histogram its
  // instrument constants, scale and the background points and excluded
  // regions it counts. Empty when the file holds them all.
  std::string Missing() const;
  // The file's last record was read whole: GSAS ends every experiment file
  // with it, so a file without it was cut short.
  bool LastRecord = false;
  // The line of the first record that named an undeclared phase or a
  // histogram without samples (0 when none did).
  int FirstIgnored = 0;
  std::string FirstIgnoredText;

private:
  void ConvertIntensities(std::vector<std::string>& notCarried);
  void Ignore() {
    if (FirstIgnored != 0) return;
    FirstIgnored = Lines.LineNumber();
    FirstIgnoredText = Lines.Line().substr(0, 12);
    for (char& c : FirstIgnoredText)
      if (static_cast<unsigned char>(c) < ' ' || c == 127) c = '?';
  }
  // A SPAXIS index, columns first .. first+4. Older GSAS versions write the
  // indices as reals ("   1."): a whole-valued real is that integer, and
  // anything unreadable is 0, as for every lenient integer column.
  int AxisIndex(int first) const {
    double v = 0;
    if (TryColumnsToReal(Lines.Line(), first, 5, v) && v == std::trunc(v) && std::fabs(v) <= 1e6)
      return static_cast<int>(v);
    return ColumnsToInt(Lines.Line(), first, 5);
  }
  TSample* Sample(THistogramNo h, TPhaseNo p) const { return FSamples[p][h]; }
  void CrsRecord(TPhaseNo p, const std::string& name);
  void HapRecord(TPhaseNo p, THistogramNo h, const std::string& name);
  void HstRecord(THistogramNo h, const std::string& name);

  TRietveld& Model;
  TImportLines Lines;
  TGsasCounts FCounts;
  TNumbered<TPhaseNo, TNumbered<THistogramNo, TSample*>> FSamples;
  TAtom* FLastAtom = nullptr;
  // Per phase: the atoms the NATOM record announces (-1 none).
  TNumbered<TPhaseNo, int> FAtomCounts;
  // The records a phase, or a histogram, cannot do without, by name, as met.
  TNumbered<TPhaseNo, std::vector<std::string>> FPhaseRecords;
  TNumbered<THistogramNo, std::vector<std::string>> FHistogramRecords;
  // Per histogram: the fixed background points and excluded regions its
  // NFXB and NEXC records count (-1 none), and those read.
  TNumbered<THistogramNo, int> FPointCounts, FPointsRead, FRegionCounts, FRegionsRead;
  // The profile type of each (phase, histogram) pair, from its PRCF record.
  std::map<std::pair<TPhaseNo, THistogramNo>, int> FProfileTypes;
  // Anisotropic atoms with their U values as read.
  struct TAnisotropic {
    TPhaseNo Phase;
    TAtom* Atom;
    std::array<double, 6> U;
  };
  std::vector<TAnisotropic> FAnisotropic;
  // Per histogram, what the file says of its intensities and background
  // that the model holds another way, or not at all.
  struct THistogramTerms {
    // ICONS: the polarisation fraction (POLA) and its form (IPOLA).
    double Polarisation = 0;
    int PolarisationForm = 0;
    // BAKGD: GSAS's background function, its terms, and whether a
    // coefficient record gives any a value.
    int BackgroundFunction = 0, BackgroundTerms = 0;
    bool BackgroundValues = false;
    // HFIL: the data file the experiment was fitted to.
    std::string DataFile;
  };
  TNumbered<THistogramNo, THistogramTerms> FTerms;
};

void TGsasReader::Build() {
  Model.Reset();
  Model.LineCounter = 1;
  Model.PrintU = 1;
  for ([[maybe_unused]] const THistogramNo h : NumbersUpTo<THistogramNo>(FCounts.Histograms)) {
    Model.AddHistogram(std::make_unique<THistogram>());
    FHistogramRecords.emplace_back();
    FTerms.emplace_back();
    for (auto* v : {&FPointCounts, &FRegionCounts}) v->push_back(-1);
    for (auto* v : {&FPointsRead, &FRegionsRead}) v->push_back(0);
  }
  for (const TPhaseNo p : NumbersUpTo<TPhaseNo>(FCounts.Phases)) {
    FSamples.emplace_back();
    for (const THistogramNo h : NumbersUpTo<THistogramNo>(FCounts.Histograms)) {
      auto s = std::make_unique<TSample>();
      s->Histogram = h;
      s->Phase = p;
      FSamples[p].push_back(Model.AddSample(std::move(s)));
    }
    Model.AddPhase(std::make_unique<TPhase>());
    FAtomCounts.push_back(-1);
    FPhaseRecords.emplace_back();
  }
}

namespace {
void Met(std::vector<std::string>& records, const std::string& name) {
  const std::string n = TrimText(name);
  if (std::find(records.begin(), records.end(), n) == records.end()) records.push_back(n);
}

// "A, B or C": the needed records not met.
std::string Absent(const std::vector<std::string>& met, std::initializer_list<const char*> needed) {
  std::vector<std::string> absent;
  for (const char* n : needed)
    if (std::find(met.begin(), met.end(), n) == met.end()) absent.push_back(n);
  std::string text;
  for (std::size_t i = 0; i < absent.size(); ++i)
    text += (i == 0 ? "" : i + 1 == absent.size() ? " or " : ", ") + absent[i];
  return text;
}
}  // namespace

// GSAS's constant-wavelength intensities count a peak's profile per
// centidegree, over 2 sin^2 theta cos theta and the cell's volume, with
// neutron scattering lengths in 10^-12 cm and the polarisation (1 - POLA) +
// POLA cos^2 2theta (form 0); the engine's count it per degree, over
// sin^2 theta cos theta, with lengths in fm and 1 + P cos^2 2theta. The
// scales become the engine's, so that the pattern starts where the file's
// fit left it.
void TGsasReader::ConvertIntensities(std::vector<std::string>& notCarried) {
  for (const TPhaseNo p : Model.PhaseNumbers()) {
    TPhase& ph = *Model.Phase(p);
    const double volume = CellVolume({ph.A, ph.B, ph.C}, {ph.Alpha, ph.Beta, ph.Gamma});
    if (volume > 0 && FitsSingle(ph.Scale / volume)) ph.Scale = static_cast<float>(ph.Scale / volume);
    else notCarried.push_back("the scale of phase " + std::to_string(p.Value()) + ", whose cell has no volume");
  }
  for (const THistogramNo h : Model.HistogramNumbers()) {
    THistogram& hist = *Model.Histogram(h);
    const std::string who = "histogram " + std::to_string(h.Value());
    if (hist.IsTimeOfFlight()) {
      notCarried.push_back("the scale of " + who +
                           ", a time-of-flight pattern, which GSAS counts on a scale of its "
                           "own: refine it first");
      continue;
    }
    // Per centidegree, over 2 sin^2 theta cos theta; neutron lengths squared.
    double factor = 1.0 / 200;
    if (!hist.IsXrayCW()) factor /= 100;
    const THistogramTerms& t = FTerms[h];
    if (hist.IsXrayCW() && t.Polarisation != 0) {
      if (t.PolarisationForm == 0 && t.Polarisation > 0 && t.Polarisation < 1) {
        hist.Polarisation = static_cast<float>(t.Polarisation / (1 - t.Polarisation));
        factor *= 1 - t.Polarisation;
      } else {
        notCarried.push_back("the polarisation of " + who + " (POLA " + FloatToStrF(t.Polarisation, ffGeneral, 7, 0) +
                             " of form " + std::to_string(t.PolarisationForm) + ")");
      }
    }
    hist.Scale = static_cast<float>(hist.Scale * factor);
  }
}

std::vector<std::string> TGsasReader::BeforeARun() const {
  // The experiment's data files by their names alone: the paths are the
  // other machine's.
  std::vector<std::string> files;
  for (const THistogramNo h : Model.HistogramNumbers()) {
    const std::string& file = FTerms[h].DataFile;
    const std::size_t slash = file.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (!name.empty())
      files.push_back(MessageQuote(name) +
                      (Model.HistogramCount() > 1 ? " for histogram " + std::to_string(h.Value()) : std::string()));
  }
  std::string fitted;
  for (std::size_t i = 0; i < files.size(); ++i) fitted += (i == 0 ? "" : ", ") + files[i];
  return {"choose the data " + std::string(Model.HistogramCount() > 1 ? "files" : "file") +
              " beside Data in the refinement window" +
              (fitted.empty() ? std::string() : " (the experiment was fitted to " + fitted + ")"),
          "tick what is to be refined (Parameters window), the scales and background terms first: nothing is "
          "refined until then"};
}

void TGsasReader::Finish(std::vector<std::string>& messages, std::vector<std::string>& notCarried) {
  // U_ij in square Angstrom as the model's terms on the phase's cell.
  std::set<TPhaseNo> flat;
  for (const TAnisotropic& a : FAnisotropic) {
    const TPhase& ph = *Model.Phase(a.Phase);
    std::array<float, 6> terms{};
    if (AnisotropicTerms(a.U, false, {ph.A, ph.B, ph.C}, {ph.Alpha, ph.Beta, ph.Gamma}, terms))
      for (const auto t : ParamTypes(apB11, apB23)) *a.Atom->Value(t) = At(terms, t - apB11);
    else flat.insert(a.Phase);
  }
  for (const TPhaseNo p : flat)
    messages.push_back("The cell of phase " + std::to_string(p.Value()) +
                       " has no volume: the anisotropic displacements of its atoms were not imported.");

  // The file gives fraction x multiplicity; the model holds fraction x m / Model.
  std::string unknown;
  for (const TPhaseNo p : Model.PhaseNumbers()) {
    TPhase& ph = *Model.Phase(p);
    if (ph.AtomCount() == 0) continue;
    const int general = GeneralMultiplicity(ph.SpaceGroup);
    if (general <= 0) {
      unknown += (unknown.empty() ? "" : ", ") + std::to_string(p.Value()) + " (" +
                 MessageQuote(TrimRight(ph.SpaceGroup)) + ")";
      continue;
    }
    for (auto& atom : ph.Atoms) atom->N = static_cast<float>(double(atom->N) / general);
  }
  if (!unknown.empty())
    messages.push_back("The space group of phase " + unknown +
                       " is not known: its atom occupancies are kept as fraction times site multiplicity.");

  ConvertIntensities(notCarried);
  for (const THistogramNo h : Model.HistogramNumbers()) {
    const THistogramTerms& t = FTerms[h];
    if (t.BackgroundValues)
      notCarried.push_back("the background terms of histogram " + std::to_string(h.Value()) +
                           ", GSAS's background function of type " + std::to_string(t.BackgroundFunction) + " (" +
                           std::to_string(t.BackgroundTerms) +
                           " terms), which the engine does not have: its terms start at 0");
  }
  notCarried.push_back("the refinement flags");

  // The engine input file holds no scale for histogram 1: its scale goes into
  // every phase scale, and the other histograms' scales are divided by it,
  // so every calculated pattern stays as it was.
  THistogram& first = *Model.Histogram(THistogramNo(1));
  if (first.Scale != 1.0f) {
    const double s = first.Scale;
    bool fits = std::isfinite(s) && s > 0;
    for (const TPhaseNo p : Model.PhaseNumbers()) fits = fits && FitsSingle(Model.Phase(p)->Scale * s);
    for (const THistogramNo h : Model.HistogramNumbers())
      if (h > THistogramNo(1)) fits = fits && FitsSingle(Model.Histogram(h)->Scale / s);
    if (fits) {
      for (const TPhaseNo p : Model.PhaseNumbers())
        Model.Phase(p)->Scale = static_cast<float>(Model.Phase(p)->Scale * s);
      for (const THistogramNo h : Model.HistogramNumbers())
        if (h > THistogramNo(1)) Model.Histogram(h)->Scale = static_cast<float>(Model.Histogram(h)->Scale / s);
      first.Scale = 1.0f;
    } else {
      messages.push_back("The scale of histogram 1 (HSCALE " + FloatToStr(s) +
                         ") cannot be kept: the model keeps it, but an engine input file saves 1 in its place.");
    }
  }
}

std::string TGsasReader::Missing() const {
  std::vector<std::string> parts;
  auto count = [&](const std::string& who, int expected, int read, const char* what, const char* record) {
    if (expected > read)
      parts.push_back(who + " counts " + std::to_string(expected) + " " + what + " (" + record + "), the file holds " +
                      std::to_string(read));
  };
  for (const TPhaseNo p : Model.PhaseNumbers()) {
    const std::string who = "phase " + std::to_string(p.Value());
    const std::string absent = Absent(FPhaseRecords[p], {"ABC", "ANGLES", "SG SYM", "NATOM"});
    if (!absent.empty()) parts.push_back(who + " has no " + absent + " record");
    count(who, FAtomCounts[p], Model.Phase(p)->AtomCount(), "atoms", "NATOM");
  }
  for (const THistogramNo h : Model.HistogramNumbers()) {
    const std::string who = "histogram " + std::to_string(h.Value());
    const std::string absent = Absent(FHistogramRecords[h], {"ICONS", "HSCALE"});
    if (!absent.empty()) parts.push_back(who + " has no " + absent + " record");
    count(who, FPointCounts[h], FPointsRead[h], "fixed background points", "NFXB");
    count(who, FRegionCounts[h], FRegionsRead[h], "excluded regions", "NEXC");
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

void TGsasReader::Run() {
  Lines.TrackCounter(&Model.LineCounter);
  while (Lines.TryNext()) {
    const std::string& s = Lines.Line();
    // Written 80 columns wide like every record; a shorter one without a
    // line end was cut.
    if (Begins(s, LastRecordKey) && (!Lines.Unterminated() || s.size() >= 80)) LastRecord = true;
    if (Begins(s, "      DESCR ")) Model.Title = Lines.Text(15, 66);
    if (Begins(s, " EXPR  HTYP")) {
      // Five columns per histogram from column 16: one record has room for nine.
      for (const THistogramNo i : Model.HistogramNumbers()) {
        if (i.Value() > 9) break;
        THistogram& hist = *Model.Histogram(i);
        hist.Job = jobXrayData;
        const std::string kind = Lines.Text(5 * i.Value() + 11, 2);
        if (kind == "NC") hist.Job = jobNeutronData;
        else if (kind == "NT") hist.Job = jobTOFData;
      }
    }
    const std::string name = RecordName(s);
    if (name.empty()) continue;
    if (Begins(s, "CRS")) {
      const std::optional<TPhaseNo> p = TPhaseNo::Of(ColumnsToInt(s, 4, 1));
      if (!Model.Phase(p)) Ignore();
      else CrsRecord(*p, name);
    }
    if (Begins(s, "HAP")) {
      const std::optional<TPhaseNo> p = TPhaseNo::Of(ColumnsToInt(s, 4, 1));
      const std::optional<THistogramNo> h = THistogramNo::Of(ColumnsToInt(s, 5, 2));
      if (!Model.Phase(p) || !Model.Histogram(h)) Ignore();
      else HapRecord(*p, *h, name);
    }
    if (Begins(s, "HST")) {
      const std::optional<THistogramNo> h = THistogramNo::Of(ColumnsToInt(s, 4, 3));
      if (Model.Histogram(h)) HstRecord(*h, name);
    }
  }
  // A count of fixed background points is the model's user-points background.
  for (auto& hist : Model.Histograms)
    if (hist->Background.Kind > bkUserPoints) hist->Background.Kind = bkUserPoints;
}

void TGsasReader::CrsRecord(TPhaseNo p, const std::string& name) {
  TPhase& ph = *Model.Phase(p);
  const std::string& s = Lines.Line();
  // Names shorter than six characters stand right-aligned in columns 7-12
  // ("  PNAM", " NATOM"), the longer ones fill them.
  if (name == "ABC   " || name == "ANGLES" || name == "SG SYM" || name == " NATOM") Met(FPhaseRecords[p], name);
  if (name == "  PNAM") ph.Title = Lines.Text(15, 66);
  if (name == "ABC   ") {
    ph.A = Lines.Real(13, 10);
    ph.B = Lines.Real(23, 10);
    ph.C = Lines.Real(33, 10);
  }
  if (name == "ANGLES") {
    ph.Alpha = TDegreesF::FromDegrees(Lines.Real(13, 10));
    ph.Beta = TDegreesF::FromDegrees(Lines.Real(23, 10));
    ph.Gamma = TDegreesF::FromDegrees(Lines.Real(33, 10));
  }
  if (name == "SG SYM") ph.SpaceGroup = UpperCase(Lines.Text(15, 20));
  if (name == " NATOM") FAtomCounts[p] = std::max(0, Lines.Int(13, 5));
  if (name == "SPAXIS") {
    const int uh = AxisIndex(13), uk = AxisIndex(18), ul = AxisIndex(23);
    for (const THistogramNo h : Model.HistogramNumbers()) {
      TSample& sample = *Sample(h, p);
      sample.UH = static_cast<float>(uh);
      sample.UK = static_cast<float>(uk);
      sample.UL = static_cast<float>(ul);
    }
  }
  if (s.compare(6, 2, "AT") == 0 && s[11] == 'A') {
    auto atom = std::make_unique<TAtom>();
    atom->AtomType = Lines.Text(15, 4);
    atom->Label = Lines.Text(63, 4);
    atom->Position[0] = Lines.Real(23, 10);
    atom->Position[1] = Lines.Real(33, 10);
    atom->Position[2] = Lines.Real(43, 10);
    // Fraction x multiplicity for now; Finish divides by Model.
    atom->N = SingleOf(static_cast<double>(Lines.Real(53, 10)) * Lines.Real(71, 4));
    FLastAtom = ph.AddAtom(std::move(atom));
  }
  if (s.compare(6, 2, "AT") == 0 && s[11] == 'B' && FLastAtom) {
    const char kind = s.size() >= 75 ? s[74] : ' ';
    if (kind == 'I') FLastAtom->B = BFromU(Lines.Real(13, 10));
    if (kind == 'A') {
      // U11, U22, U33, U12, U13, U23; Finish makes them the model's terms
      // on the phase's final cell.
      std::array<double, 6> u{};
      for (int k = 0; k < 6; ++k) At(u, k) = Lines.Real(13 + 10 * k, 10);
      FAnisotropic.push_back({p, FLastAtom, u});
    }
  }
}

void TGsasReader::HapRecord(TPhaseNo p, THistogramNo h, const std::string& name) {
  TSample& sample = *Sample(h, p);
  THistogram& hist = *Model.Histogram(h);
  // The phase fraction: the phase's scale in the histogram (the last
  // histogram's wins, as the model holds one per phase).
  if (name == "PHSFR ") Model.Phase(p)->Scale = Lines.Real(13, 15);
  if (name == "EXTPOW") sample.Extinction = Lines.Real(13, 15);
  // The first preferred-orientation axis: the March-Dollase ratio, the
  // axis's fraction, then h, k, l.
  if (name == "PREFO1") {
    sample.PO = Lines.Real(13, 10);
    sample.POH = Lines.Real(33, 10);
    sample.POK = Lines.Real(43, 10);
    sample.POL = Lines.Real(53, 10);
  }
  if (name == "PRCF  ") {
    const int t = Lines.Int(13, 5);
    FProfileTypes[{p, h}] = t;
    hist.Profile = profPseudoVoigtHoward;
    if (hist.IsTimeOfFlight()) hist.Profile = profJorgensenTOF;
    else if (t == 1) hist.Profile = profPseudoVoigtRiet;
    else if (t == 2)
      hist.Profile = profVoigtHoward;  // a Voigt of a Gaussian and a Lorentzian width, Howard's asymmetry
  }
  if (name.compare(0, 4, "PRCF") == 0 && name.substr(4, 2) != "  ") {
    const int n = Lines.Int(11, 2);
    if (hist.IsTimeOfFlight()) {
      if (n == 1) {
        sample.TOFAlpha1 = Lines.Real(13, 15);
        sample.TOFAlpha2 = Lines.Real(28, 15);
        sample.TOFBeta1 = Lines.Real(43, 15);
        sample.TOFBeta2 = Lines.Real(58, 15);
      } else if (n == 2) {
        sample.U = Lines.Real(13, 15);
        sample.V = Lines.Real(28, 15);
        sample.W = Lines.Real(43, 15);
      } else if (n == 3) {
        sample.Uaniso = Lines.Real(13, 15);
      }
    } else {
      // Constant wavelength: GU, GV, GW are Gaussian variances in centidegrees
      // squared; U, V, W give the squared full width in degrees squared
      // (FWHM^2 = 8 ln 2 sigma^2).
      constexpr double VarianceToFwhm2 = 8 * 0.69314718055994531 / 1e4;
      const auto type = FProfileTypes.find({p, h});
      const bool voigt = type != FProfileTypes.end() && type->second == 2;
      if (n == 1) {
        sample.U = SingleOf(Lines.Real(13, 15) * VarianceToFwhm2);
        sample.V = SingleOf(Lines.Real(28, 15) * VarianceToFwhm2);
        sample.W = SingleOf(Lines.Real(43, 15) * VarianceToFwhm2);
        // Type 2: LX, the Lorentzian width over cos(theta), in centidegrees.
        if (voigt) sample.Gam0 = SingleOf(Lines.Real(58, 15) / 100.0);
      } else if (n == 2 && voigt) {
        // LY (Lorentzian width times tan(theta)), trns, asym (Howard's
        // asymmetry), shft; centidegrees.
        sample.Gam1 = SingleOf(Lines.Real(13, 15) / 100.0);
        sample.Gam2 = 0;
        sample.Asym1 = SingleOf(Lines.Real(43, 15) / 100.0);
        sample.Asym2 = 0;
      } else if (n == 3 && voigt) {
        // GP, a Gaussian variance over cos^2(theta) = 1 + tan^2(theta):
        // it adds to both GU and GW (after the PRCF 1 record).
        const double gp = Lines.Real(13, 15) * VarianceToFwhm2;
        sample.U = SingleOf(sample.U + gp);
        sample.W = SingleOf(sample.W + gp);
      }
    }
  }
}

void TGsasReader::HstRecord(THistogramNo h, const std::string& name) {
  THistogram& hist = *Model.Histogram(h);
  if (name == " ICONS" || name == "HSCALE") Met(FHistogramRecords[h], name);
  if (name == " NEXC ") FRegionCounts[h] = std::max(0, Lines.Int(13, 5));
  if (name.compare(0, 3, "EXC") == 0) ++FRegionsRead[h];
  if (name.compare(0, 3, "FXB") == 0) ++FPointsRead[h];
  if (name == " ICONS") {
    hist.Zero = Lines.Real(33, 10);
    if (!hist.IsTimeOfFlight()) hist.Zero /= 100;
    hist.Wavelength1 = Lines.Real(13, 10);
    hist.Wavelength2 = Lines.Real(23, 10);
    if (!hist.IsTimeOfFlight()) {
      // Constant wavelength: columns 53-62 the polarisation fraction POLA,
      // 63-67 its form, 68-77 the K alpha 2 / K alpha 1 intensity ratio,
      // left blank where GSAS takes its 0.5. Finish turns the polarisation
      // into the model's.
      // A form that is no whole number is none the import knows (-1): it
      // is said, and the file still read.
      FTerms[h].Polarisation = Lines.Real(53, 10);
      const std::string form = TrimText(Lines.Text(63, 5));
      int formNumber = 0;
      FTerms[h].PolarisationForm = form.empty() ? 0 : TryStrToInt(form, formNumber) ? formNumber : -1;
      const bool ratioBlank = TrimText(Lines.Text(68, 10)).empty();
      const float ratio = ratioBlank ? 0.5f : Lines.Real(68, 10);
      hist.Ratio = hist.Wavelength2 == 0 ? 0.0f : ratio;
    }
  }
  if (name == "  HFIL") FTerms[h].DataFile = TrimText(Lines.Text(15, 66));
  if (name.compare(0, 3, "EXC") == 0)
    hist.Excluded.AddRegion(THistogramX(Lines.Real(13, 10)), THistogramX(Lines.Real(23, 10)));
  if (name == " NFXB ") {
    const int n = Lines.Int(13, 5);
    if (n < 0)
      throw EConvertError("line " + std::to_string(Lines.LineNumber()) + ": a negative number of background points");
    hist.Background.Kind = n;
    FPointCounts[h] = n;
  }
  if (name.compare(0, 3, "FXB") == 0) hist.Background.AddPoint(Lines.Real(13, 10), Lines.Real(23, 10));
  if (name == "HSCALE") hist.Scale = Lines.Real(13, 15);
  // Coefficient records: four values of 15 columns each.
  if (name.compare(0, 5, "BAKGD") == 0 && name[5] != ' ')
    for (int k = 0; k < 4; ++k)
      FTerms[h].BackgroundValues = FTerms[h].BackgroundValues || Lines.Real(13 + 15 * k, 15) != 0;
  if (name == "BAKGD ") {
    const int n = Lines.Int(18, 5);
    Model.BackTerms = n <= 6 ? 0 : 1;
    const int t = Lines.Int(13, 5);
    FTerms[h].BackgroundFunction = t;
    FTerms[h].BackgroundTerms = n;
    if (t == 1 || t == 2 || t == 4) hist.Background.Kind = bkPolynomial;
    else if (t == 3) hist.Background.Kind = bkAmorphous;
    else if (hist.Background.Kind <= 1) hist.Background.Kind = bkPolynomial;
  }
}

}  // namespace

bool ImportGSAS(TRietveld& model, const std::string& fileName) {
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
  auto refuse = [&](const std::string& reason) {
    ReportFile(fileName,
               ExtractFileName(fileName) + " is not a GSAS experiment file (" + reason + "). The model is unchanged.");
    return false;
  };
  if (TImportLines(text).Blank()) return refuse("the file is empty");
  if (LooksBinary(text)) return refuse("it holds binary data");
  TGsasCounts counts;
  std::string reason;
  if (!CountRecords(text, counts, reason)) return refuse(reason);

  // A record that cannot be read, or a file that ends before the records
  // the model needs, ends the import before the model is touched: the file
  // is read into a scratch model first.
  {
    TRietveld scratch;
    TGsasReader trial(scratch, text, counts);
    trial.Build();
    try {
      trial.Run();
    } catch (const std::exception& e) {
      ReportFile(fileName, ImportErrorMessage(e, scratch.LineCounter) + ". The model is unchanged.");
      return false;
    }
    const std::string missing = trial.Missing();
    if (!missing.empty()) {
      ReportFile(fileName, "Error reading Inputfile at line " + ImportCounterText(scratch.LineCounter) +
                               ": the file ends before the records the model needs (" + missing +
                               "). The model is unchanged.");
      return false;
    }
    if (!trial.LastRecord) {
      ReportFile(fileName, "Error reading Inputfile at line " + ImportCounterText(scratch.LineCounter) +
                               ": the file ends before its last record (\"" + LastRecordKey +
                               "  Last EXP file record\"), so it was cut short. The model is unchanged.");
      return false;
    }
  }
  TGsasReader reader(model, text, counts);
  reader.Build();
  reader.Run();
  std::vector<std::string> messages, notCarried;
  reader.Finish(messages, notCarried);
  model.Loaded = true;
  for (const std::string& m : messages) ReportFile(fileName, m);
  if (reader.FirstIgnored != 0)
    ReportFile(fileName,
               "Records of " + ExtractFileName(fileName) +
                   " that name a phase the file does not count, or a histogram without samples, were ignored (the "
                   "first at line " +
                   std::to_string(reader.FirstIgnored) + ": " + MessageQuote(reader.FirstIgnoredText) + ").");
  // Last: what the model does not hold of the experiment, and what a run needs.
  auto list = [](const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : "; ") + parts[i];
    return text;
  };
  ReportFile(fileName, ExtractFileName(fileName) + " was imported. Not carried over: " + list(notCarried) +
                           ". Before a run: " + list(reader.BeforeARun()) + ".");
  model.Parameters.ResolveCodes(0);
  return model.Loaded;
}
