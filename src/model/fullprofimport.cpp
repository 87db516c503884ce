// Reading Fullprof input files: the free layout here, the fixed one through the DWBS reader.
#include "model/fullprofimport.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "model/datafiles.h"
#include "model/dwbsimport.h"
#include "model/filereports.h"
#include "model/importlines.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {

bool IsFreeLayout(const std::string& firstLine) { return firstLine.compare(0, 4, "COMM") == 0; }

// The free layout's comment lines ("!" first) may hold anything, NUL bytes
// included (Fullprof writes such comments); a NUL on any other line is binary.
bool BinaryOutsideComments(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text[at] != '!' && std::memchr(text.data() + at, '\0', end - at)) return true;
    at = end + 1;
  }
  return false;
}

class TFreeLayoutReader {
public:
  TFreeLayoutReader(TRietveld& model, TImportLines& lines) : M(model), L(lines) {}
  void Run(bool& headerRead);

private:
  // The next line that does not begin with "!", split into fields; with
  // `comments`, a "#" and what follows it on the line are left out.
  const TImportFields& DataLine(bool comments = false) {
    do {
      L.Next();
    } while (!L.Line().empty() && L.Line()[0] == '!');
    const std::size_t hash = comments ? L.Line().find('#') : std::string::npos;
    F.Split(hash == std::string::npos ? L.Line() : L.Line().substr(0, hash), L.LineNumber());
    return F;
  }
  // Field k of the data line; a line with fewer fields reads the missing
  // ones as 0. Text that is not a number is still an error.
  int Int(int k) const { return k > F.Count() ? 0 : F.Int(k); }
  float Real(int k) const { return k > F.Count() ? 0.0f : F.Real(k); }
  // Field k as a count of lines that follow, for the blocks of a phase that
  // later Fullprof versions announce on the phase's second line. A file of
  // the older layout may hold any number there, which announces nothing: a
  // text that is no whole number, or a negative one, counts 0, and no count
  // goes beyond the lines of the file.
  int Count(int k) const {
    if (k > F.Count()) return 0;
    int n = 0;
    if (!TryStrToInt(TrimText(F[k]), n) || n < 0) return 0;
    return std::min(n, L.LineCount());
  }
  void SkipDataLines(int n) {
    for (int k = 0; k < n; ++k) DataLine();
  }
  // Skips up to n data lines that follow the last value the import takes:
  // a file that ends before them has lost nothing.
  void SkipTrailingDataLines(int n) {
    for (int k = 0; k < n && MoreDataLines(); ++k) DataLine();
  }
  // Whether a data line is left before the end of the file.
  bool MoreDataLines() const {
    TImportLines ahead = L;
    while (ahead.TryNext())
      if (ahead.Line().empty() || ahead.Line()[0] != '!') return true;
    return false;
  }
  void Code(int field, TParamAddress address) { FCodes->Add(address, Real(field)); }
  void ReadPhase(TPhaseNo p);

  TRietveld& M;
  TImportLines& L;
  TImportFields F;
  std::optional<TImportCodes> FCodes;  // made once the model is reset
};

void TFreeLayoutReader::Run(bool& headerRead) {
  M.Reset();
  FCodes.emplace(M.Parameters);
  // A failure names the file's line: the line read, or the one a read past
  // the end would have taken.
  L.TrackCounter(&M.LineCounter);
  L.Next();
  M.Title = L.Line();

  DataLine();
  auto owned = std::make_unique<THistogram>();
  THistogram& hist = *owned;
  hist.Job = JobFromNumber(Int(1));
  hist.Profile = Int(2) == 6 ? profPearsonIVRiet : profPseudoVoigtHoward;
  const int phases = Int(3);
  hist.Background.Kind = Int(4);
  const int excluded = Int(5);
  const int entries = Int(6);
  hist.AbsorptionModel = Int(7) >= 1 ? 1 : 0;
  hist.AuxOption = 0;
  CheckImportCounts("line " + std::to_string(L.LineNumber()), hist.Job, hist.Background.Kind, phases, excluded, entries,
                    L.LineCount());
  // The file's peak shapes are angle profiles: a time-of-flight histogram
  // takes the profile that fits it, which the engine can refine.
  if (!ProfileFitsJob(hist.Profile, hist.Job)) hist.Profile = FirstProfileFor(hist.Job);
  for (int k = 0; k < std::min(excluded, MaxExcludedRegions); ++k)
    hist.Excluded.AddRegion(THistogramX(), THistogramX());
  for (int k = 0; k < entries; ++k) hist.ScatterFactors.AddNew();
  M.AddHistogram(std::move(owned));

  DataLine();
  int* flags[10] = {&M.IOT, &M.IPL, &M.IPC, &M.MAT, &M.ControlFlag5, &M.LST1, &M.LST2, &M.LST3, &M.IPL1, &M.PlotFile};
  for (int k = 0; k < 10; ++k) *flags[k] = Int(k + 1);
  M.ControlFlag5 = 1;
  // Fullprof gives these flags values above 1 that the engine has no meaning for: anything set is on.
  for (int* f : {&M.IOT, &M.IPL, &M.IPC, &M.PlotFile}) *f = std::min(*f, 1);
  for (int k = 0; k < 10; ++k) CheckImportFlag(*flags[k], L.LineNumber(), k + 1);
  M.FourierFile = M.ReadFormat = M.Sync = M.SeparateData = M.RecycleLeBail = M.BackTerms = M.IPREF = M.PrintU = 0;
  M.Rmin = M.Rmax = 0;

  DataLine();
  hist.Wavelength1 = Real(1);
  hist.Wavelength2 = Real(2);
  hist.Ratio = Real(3);
  hist.BaseWidth = std::min(Real(5), 7.0f);
  hist.Polarisation = Real(6);
  hist.Absorption = Real(7);
  M.AsymLimit = Real(8);
  hist.Weighting = 0;
  M.F2Limit = 0;

  DataLine();
  M.Cycles = Int(1);
  M.EPS = Real(2);
  M.Rel1 = Real(3);
  M.Rel2 = Real(4);
  M.Rel3 = Real(5);
  M.Rel4 = Real(6);
  hist.Start = THistogramX(Real(7));
  hist.Step = Real(8);
  hist.Stop = THistogramX(Real(9));
  hist.Scale = 1.0f;
  headerRead = true;

  zv_model::TBackGround& bg = hist.Background;
  // A background kind of 2 or more is the number of the background points that follow.
  if (bg.Kind >= 2) {
    const int points = bg.Kind;
    for (int k = 0; k < points; ++k) {
      DataLine();
      bg.AddPoint(Real(1), Real(2));
    }
    bg.Kind = bkUserPoints;
  }
  for (int k = 0; k < excluded; ++k) {
    DataLine();
    hist.Excluded.SetRegion(k, THistogramX(Real(1)), THistogramX(Real(2)));
  }
  // Scattering entries are physical lines in fixed columns.
  for (const TEntryNo e : hist.ScatterFactors.Numbers()) ReadDwbsScatterEntry(L, hist, *hist.ScatterFactors.Entry(e));

  DataLine();
  M.MaxCode = Int(1);
  DataLine();
  hist.Zero = Real(1);
  Code(2, HistogramParam(THistogramNo(1), hpZero));

  if (bg.Kind <= 0) {
    DataLine();
    for (int k = 0; k < 6; ++k) At(bg.Coefficients, k) = Real(k + 1);
    DataLine();
    for (int k = 0; k < 6; ++k) Code(k + 1, HistogramParam(THistogramNo(1), Offset(hpBackground0, k)));
  }
  const int skip = bg.Kind == bkAmorphous ? 4 : bg.Kind == bkChebyI ? 1 : 0;
  for (int k = 0; k < skip; ++k) DataLine();

  for (const TPhaseNo p : NumbersUpTo<TPhaseNo>(phases)) ReadPhase(p);
}

void TFreeLayoutReader::ReadPhase(TPhaseNo p) {
  DataLine();
  TPhase& ph = *M.AddPhase(std::make_unique<TPhase>());
  ph.Title = L.Line();
  auto sampleOwned = std::make_unique<TSample>();
  sampleOwned->Histogram = THistogramNo(1);
  sampleOwned->Phase = p;
  TSample& s = *M.AddSample(std::move(sampleOwned));

  // Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More: the
  // counts and flags after Pr3 announce optional lines (older files stop
  // earlier; what is missing is 0).
  DataLine();
  const int atoms = Int(1);
  if (atoms < 0) throw EConvertError("line " + std::to_string(L.LineNumber()) + ": a negative number of atoms");
  const int distances = Count(2), angles = Count(3), vectors = Count(13);
  const bool more = Count(15) != 0;
  ph.CalcMethod = atoms == 0 ? 1 : 0;
  ph.Z = 1;
  s.POH = Real(4);
  s.POK = Real(5);
  s.POL = Real(6);
  s.UH = s.UK = s.UL = 0;

  DataLine();
  // Jvi Jdi Hel Sol Mom Ter Brind RMua RMub RMuc Jtyp Nsp_Ref Ph_Shift
  // N_Domains, a line of numbers that More announces; a file of the older
  // layout goes on with its space group there whatever its More says.
  double first = 0;
  if (more && F.Count() > 0 && TryTextToDouble(F[1], first, true)) {
    if (Count(2) != 0) {
      // Dmax Amax [BVS]; with BVS the cation and anion counts, then the
      // cation names and the anion names, a line each.
      DataLine();
      if (UpperCase(L.Line()).find("BVS") != std::string::npos) SkipDataLines(3);
    }
    DataLine();
  }
  ph.SpaceGroup = Utf8Left(L.Line(), 20);

  // Atom Typ X Y Z Biso Occ In Fin N_t Spc (a "#" comment may follow), then
  // the codes; N_t 2 adds the six betas and their codes, which are not read.
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(atoms)) {
    DataLine(true);
    const int kind = Count(10);
    TAtom* atom = ph.AddAtom(std::make_unique<TAtom>());
    atom->Label = ToAtomSymbol4(F[1]);
    atom->AtomType = ToAtomSymbol4(F[2]);
    for (const auto t : ParamTypes(apX, apN)) *atom->Value(t) = Real(3 + (t - apX));
    DataLine(true);
    for (const auto t : ParamTypes(apX, apN)) Code(1 + (t - apX), AtomParam(p, a, t));
    // Kind 2 is an anisotropic atom: its betas and their codes follow on two lines, which are not taken.
    if (kind == 2) SkipDataLines(2);
  }

  DataLine();
  ph.Scale = Real(1);
  DataLine();
  Code(1, PhaseParam(p, ppScale));

  DataLine();
  s.U = Real(1);
  s.V = Real(2);
  s.W = Real(3);
  DataLine();
  for (int k = 0; k < 3; ++k) Code(k + 1, SampleParam(THistogramNo(1), p, Offset(spU, k)));

  DataLine();
  for (const auto t : ParamTypes(ppA, ppGamma)) *ph.Value(t) = Real(1 + t - ppA);
  DataLine();
  for (const auto t : ParamTypes(ppA, ppGamma)) Code(1 + t - ppA, PhaseParam(p, t));

  DataLine();
  s.PO = Real(1);
  s.AbsorptionR = 0;
  s.Asym1 = Real(3);
  DataLine();
  Code(1, SampleParam(THistogramNo(1), p, spPO));
  // Propagation vectors, each a line and its codes; then the soft distance
  // and angle restraints, a line each.
  SkipTrailingDataLines(2 * vectors + distances + angles);

  s.Gam0 = s.Gam1 = s.Gam2 = 0;
  s.Extinction = s.Pore = s.Rough = 0;
}

}  // namespace

bool ImportFullprof(TRietveld& model, const std::string& fileName) {
  model.Loaded = false;
  if (!FileExists(fileName) && !DirectoryExists(fileName)) {  // a folder is named for what it is below
    ReportFile(fileName, "Input file File does not exist");
    return false;
  }
  std::string text, error;
  if (!LoadImportFile(fileName, text, error)) {
    ReportFile(fileName, error);
    return false;
  }
  auto refusal = [&](const std::string& detail) {
    return ExtractFileName(fileName) + " fits neither the fixed nor the free layout of a Fullprof input file (" +
           detail + "). The model is unchanged.";
  };
  TImportLines probe(text);
  if (probe.Blank()) {
    ReportFile(fileName, refusal("the file is empty"));
    return false;
  }
  probe.TryNext();
  const bool free = IsFreeLayout(probe.Line());
  if (free ? BinaryOutsideComments(text) : LooksBinary(text)) {
    ReportFile(fileName, refusal("it holds binary data"));
    return false;
  }
  // Fullprof's multi-pattern layout opens with the pattern count (NPATT)
  // where the single-pattern one has its job line.
  while (free && probe.TryNext()) {
    if (!probe.Line().empty() && probe.Line()[0] == '!') continue;
    if (SameText(TImportFields(probe.Line(), probe.LineNumber())[1], "NPATT")) {
      ReportFile(fileName, ExtractFileName(fileName) + " is a multi-pattern Fullprof input file (NPATT on line " +
                               std::to_string(probe.LineNumber()) +
                               "); only single-pattern files can be imported. The model is unchanged.");
      return false;
    }
    break;
  }
  const bool loaded = RunLayoutImport(
      model, fileName, text,
      [free](TRietveld& m, TImportLines& lines, bool& headerRead) {
        if (free) TFreeLayoutReader(m, lines).Run(headerRead);
        else ReadDwbsLayout(m, lines, true, headerRead);
      },
      refusal, true);
  if (loaded) {
    // A preferred orientation that is off (no positive value, or no
    // direction) is the model's March-Dollase ratio 1, which the engine takes.
    for (auto& sample : model.Samples) {
      const bool noDirection = sample->POH == 0 && sample->POK == 0 && sample->POL == 0;
      if (sample->PO > 0 && !noDirection) continue;
      sample->PO = 1.0f;
      if (noDirection) sample->POL = 1.0f;
    }
  }
  return loaded;
}
