// Reading DWBS input files and the old fixed layout of Fullprof files into a new model.
#include "model/dwbsimport.h"

#include <algorithm>
#include <optional>

#include "model/filereports.h"
#include "model/importlines.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/positions.h"

// Turns fixed-column text into a model holding one histogram and its phases. ImportDWBS screens
// the file and hands its text to RunLayoutImport, with a callback that leads through
// ReadDwbsLayout to TDwbsReader. There Run resets the model, reads the histogram part and calls
// ReadPhase for each announced phase. All of them advance one shared line cursor, so lines whose
// values are dropped must still be read in their turn. Values go straight into the model, while
// refinement codes go through FCodes, each paired with the address of its parameter.
void CheckImportCounts(const std::string& where, THistogramJob job, int background, int phases, int excluded,
                       int entries, int fileLines) {
  if (!IsHistogramJob(job))
    throw EConvertError(where + ": the histogram kind " + std::to_string(JobNumber(job)) + " is unknown");
  if (background < bkAutoSmoothed)
    throw EConvertError(where + ": the background model " + std::to_string(background) + " is unknown");
  // A negative background is the number of a model and not a count, so it enters the table as 0
  // and passes the negative test. A background of 12 stands for 12 points and is held against the
  // file length like the other counts.
  const struct {
    int Count;
    const char* What;
  } counts[] = {{phases, "phases"},
                {excluded, "excluded regions"},
                {entries, "scattering entries"},
                {std::max(background, 0), "background points"}};
  // Runs before any loop is sized by these numbers: 50 phases announced in a file of 40 lines end
  // here with an exception.
  for (const auto& c : counts) {
    if (c.Count < 0) throw EConvertError(where + ": a negative number of " + c.What);
    // Each of them takes at least one line of the file.
    if (c.Count > fileLines)
      throw EInOutError(where + ": " + std::to_string(c.Count) + " " + c.What + " announced in a file of " +
                            std::to_string(fileLines) + " lines",
                        106);
  }
}

// Hands the value back unchanged, so that the check can stand inside an assignment. The line and k
// serve only the message, where k counts from 1.
int CheckImportFlag(int value, int line, int k) {
  if (value < 0 || value > 9)
    throw EConvertError("line " + std::to_string(line) + ", value " + std::to_string(k) + ": the control flag " +
                        std::to_string(value) + " is not a digit");
  return value;
}

// Moves to the entry's line itself, so the cursor must stand on the line before it. It is left on
// the last line used: the entry's own line, the coefficient line, or the -100 line that ends a
// table.
void ReadDwbsScatterEntry(TImportLines& lines, const THistogram& histogram, TScatterFactor& entry) {
  lines.Next();
  entry.Symbol = lines.Text(1, 4);
  entry.FPrime = lines.Real(5, 8);
  entry.FDoublePrime = lines.Real(13, 8);
  entry.TableKind = 0;
  if (!histogram.IsXrayCW()) return;
  lines.Next();
  // Column 19 is where the third of nine coefficients would start, and a zero there selects the
  // table form. This line is then already the first point, which is why the loop below tests and
  // stores before it advances.
  if (lines.Real(19, 8) == 0) {
    // A table of points, ended by a line whose first field is -100.
    entry.TableKind = 1;
    while (lines.Real(1, 8) != -100.0f) {
      entry.AddPoint(lines.Real(1, 8), lines.Real(9, 8));
      lines.Next();
    }
    return;
  }
  static const int first[9] = {1, 10, 19, 28, 37, 46, 55, 64, 73};
  for (int i = 0; i < 9; ++i) At(entry.Coefficients, i) = lines.Real(first[i], 8);
}

namespace {

// Holds the model and the line cursor by reference, so both must outlive it. FFullprof selects
// between the two layouts wherever their columns, line counts or fixed values differ.
class TDwbsReader {
public:
  TDwbsReader(TRietveld& model, TImportLines& lines, bool fullprof) : M(model), L(lines), FFullprof(fullprof) {}
  void Run(bool& headerRead);

private:
  // Reads the code from the current line, so the cursor must already be on the code line. FCodes
  // has to hold a value, which is the case only after Run has filled it.
  void Code(int first, int width, TParamAddress address) { FCodes->Add(address, L.Real(first, width)); }
  void ReadPhase(TPhaseNo p);

  TRietveld& M;
  TImportLines& L;
  bool FFullprof;
  std::optional<TImportCodes> FCodes;  // made once the model is reset
};

void TDwbsReader::Run(bool& headerRead) {
  M.Reset();
  FCodes.emplace(M.Parameters);
  M.LineCounter = 1;
  L.Next();
  M.Title = L.Line();
  M.LineCounter = 2;

  L.Next();
  auto owned = std::make_unique<THistogram>();
  THistogram& hist = *owned;
  hist.Job = JobFromNumber(L.Int(4, 1));
  const int shape = L.Int(5, 4);
  // Shape 6 selects Pearson IV in both layouts and shape 4 only in the DWBS one; every other
  // number becomes the pseudo-Voigt profile. The choice may still be replaced below when it does
  // not fit the histogram kind.
  hist.Profile = (shape == 6 || (!FFullprof && shape == 4)) ? profPearsonIVRiet : profPseudoVoigtHoward;
  const int phases = L.Int(9, 4);
  hist.Background.Kind = L.Int(13, 4);
  const int excluded = L.Int(17, 4);
  const int entries = L.Int(21, 4);
  CheckImportCounts("line 2", hist.Job, hist.Background.Kind, phases, excluded, entries, L.LineCount());
  // The file's peak shapes are angle profiles: a time-of-flight histogram
  // takes the profile that fits it, which the engine can refine.
  if (!ProfileFitsJob(hist.Profile, hist.Job)) hist.Profile = FirstProfileFor(hist.Job);
  for (int k = 0; k < std::min(excluded, MaxExcludedRegions); ++k)
    hist.Excluded.AddRegion(THistogramX(), THistogramX());
  // The entries are created empty here and filled further down, once the cursor reaches their
  // lines.
  for (int k = 0; k < entries; ++k) hist.ScatterFactors.AddNew();
  hist.AuxOption = 0;
  hist.AbsorptionModel = FFullprof && L.Int(37, 4) >= 1 ? 1 : 0;
  // Has to be taken while the cursor is still on the histogram line; the line it announces is
  // passed over only after the histogram has joined the model.
  const bool extraLine = FFullprof && L.Int(45, 4) != 0;
  M.AddHistogram(std::move(owned));
  M.LineCounter = 2.01f;
  L.TrackCounter(&M.LineCounter);
  if (extraLine) L.Next();

  // Control line.
  int* flags[10] = {&M.IOT, &M.IPL, &M.IPC, &M.MAT, &M.ControlFlag5, &M.LST1, &M.LST2, &M.LST3, &M.IPL1, &M.PlotFile};
  if (FFullprof) {
    for (int k = 0; k < 10; ++k) *flags[k] = L.ItemInt();
    L.ItemInt();  // one more value, not used
    // Taken before the rest of the line is skipped, so that a refused flag is reported with the
    // line where the reading of the items stopped.
    const int line = L.LineNumber();
    L.SkipRestOfLine();
    // Fullprof gives these flags values above 1 that the engine has no meaning for: anything set is on.
    for (int* f : {&M.IOT, &M.IPL, &M.IPC, &M.ControlFlag5, &M.PlotFile}) *f = std::min(*f, 1);
    // Runs after the capping above: an IOT of 12 has become 1 and passes, a MAT of 12 is refused,
    // and a negative value is refused for every flag because the capping leaves it alone.
    for (int k = 0; k < 10; ++k) *flags[k] = CheckImportFlag(*flags[k], line, k + 1);
  } else {
    L.Next();
    for (int k = 0; k < 10; ++k) *flags[k] = L.Int(k + 1, 1);
    if (M.IPC == 2) M.IPC = 1;
    // Replaces what was just read from column 5, so in the DWBS layout this flag is on whatever
    // the file holds.
    M.ControlFlag5 = 1;
  }
  M.FourierFile = M.ReadFormat = M.Sync = M.SeparateData = M.RecycleLeBail = M.BackTerms = M.IPREF = M.PrintU = 0;
  M.Rmin = M.Rmax = 0;

  // Wavelength line.
  if (FFullprof) {
    hist.Wavelength1 = L.ItemReal();
    hist.Wavelength2 = L.ItemReal();
    hist.Ratio = L.ItemReal();
    // Must be consumed to keep the following items in step. The fixed-column branch passes over
    // the same fourth value by going from column 17 straight to column 33.
    L.ItemReal();  // not used
    hist.BaseWidth = L.ItemReal();
    hist.Polarisation = L.ItemReal();
    hist.Absorption = L.ItemReal();
    M.AsymLimit = L.ItemReal();
    L.SkipRestOfLine();
  } else {
    L.Next();
    hist.Wavelength1 = L.Real(1, 8);
    hist.Wavelength2 = L.Real(9, 8);
    hist.Ratio = L.Real(17, 8);
    hist.BaseWidth = L.Real(33, 8);
    hist.Polarisation = L.Real(41, 8);
    hist.Absorption = L.Real(49, 8);
    M.AsymLimit = L.Real(57, 8);
  }
  hist.Weighting = 0;
  M.F2Limit = 0;

  // Cycles line.
  if (FFullprof) {
    M.Cycles = L.ItemInt();
    for (float* v : {&M.EPS, &M.Rel1, &M.Rel2, &M.Rel3, &M.Rel4}) *v = L.ItemReal();
    hist.Start = THistogramX(L.ItemReal());
    hist.Step = L.ItemReal();
    hist.Stop = THistogramX(L.ItemReal());
    L.SkipRestOfLine();
  } else {
    L.Next();
    M.Cycles = L.Int(1, 4);
    M.EPS = L.Real(5, 4);
    M.Rel1 = L.Real(9, 4);
    M.Rel2 = L.Real(13, 4);
    M.Rel3 = L.Real(17, 4);
    M.Rel4 = L.Real(21, 4);
    hist.Start = THistogramX(L.Real(25, 8));
    hist.Step = L.Real(33, 8);
    hist.Stop = THistogramX(L.Real(41, 8));
  }
  hist.Scale = 1.0f;
  // Set only after the last header field has been converted, so an exception from any line above
  // leaves the flag as the caller gave it.
  headerRead = true;

  zv_model::TBackGround& bg = hist.Background;
  // A background kind of 2 or more is the number of the background points that follow.
  if (bg.Kind >= 2) {
    // Copied because Kind gives up its role as a count: a kind of 12 reads 12 lines and ends as
    // bkUserPoints.
    const int points = bg.Kind;
    for (int k = 0; k < points; ++k) {
      L.Next();
      bg.AddPoint(L.Real(1, 8), L.Real(9, 8));
    }
    bg.Kind = bkUserPoints;
  }
  // Every announced line is read, so that the rest stays in step; regions
  // beyond the fiftieth are dropped.
  for (int k = 0; k < excluded; ++k) {
    L.Next();
    hist.Excluded.SetRegion(k, THistogramX(L.Real(1, 8)), THistogramX(L.Real(9, 8)));
  }
  for (const TEntryNo e : hist.ScatterFactors.Numbers()) ReadDwbsScatterEntry(L, hist, *hist.ScatterFactors.Entry(e));

  if (FFullprof) {
    M.MaxCode = L.ItemInt();
    L.SkipRestOfLine();
    L.Next();
    hist.Zero = L.Real(1, 8);
    Code(9, 8, HistogramParam(THistogramNo(1), hpZero));
  } else {
    L.Next();
    M.MaxCode = L.Int(1, 8);
    L.Next();
    hist.Zero = L.Real(1, 8);
    // The code of the zero has a line of its own here, while the Fullprof layout keeps it at
    // column 9 of the line with the value.
    L.Next();
    Code(1, 8, HistogramParam(THistogramNo(1), hpZero));
  }

  // A kind of 1 reads neither points nor coefficients, so the cursor stays where it is for the
  // first phase.
  if (bg.Kind <= 0) {
    const int width = FFullprof ? 12 : 9;
    L.Next();
    // The third coefficient (k = 2) starts at column 19 with a width of 9 and at column 25 with a
    // width of 12. The code line uses the same columns.
    for (int k = 0; k < 6; ++k) At(bg.Coefficients, k) = L.Real(1 + width * k, width);
    L.Next();
    for (int k = 0; k < 6; ++k) Code(1 + width * k, width, HistogramParam(THistogramNo(1), Offset(hpBackground0, k)));
    if (FFullprof) {
      // These background kinds bring further lines that are not used; leaving them unread would
      // make the first phase take one of them for its title.
      const int skip = bg.Kind == bkAmorphous ? 4 : bg.Kind == bkChebyI ? 1 : 0;
      for (int k = 0; k < skip; ++k) L.Next();
    }
  }

  for (const TPhaseNo p : NumbersUpTo<TPhaseNo>(phases)) ReadPhase(p);
}

// Appends a phase and its sample for histogram 1. The codes are addressed by p, so the phases must
// be read in number order, starting from the model that Run has reset.
void TDwbsReader::ReadPhase(TPhaseNo p) {
  L.Next();
  TPhase& ph = *M.AddPhase(std::make_unique<TPhase>());
  ph.Title = Utf8Left(L.Line(), 80);
  auto sampleOwned = std::make_unique<TSample>();
  sampleOwned->Histogram = THistogramNo(1);
  sampleOwned->Phase = p;
  TSample& s = *M.AddSample(std::move(sampleOwned));

  L.Next();
  const int atoms = L.Int(1, 4);
  if (atoms < 0) throw EConvertError("line " + std::to_string(L.LineNumber()) + ": a negative number of atoms");
  ph.CalcMethod = atoms == 0 ? 1 : 0;  // a phase without atoms is a Le Bail extraction
  if (FFullprof) {
    ph.Z = 1;
    s.POH = 0;
    s.POK = 0;
    s.POL = 1;
  } else {
    ph.Z = L.Int(5, 4);
    // A zero Z is taken as 1.
    if (ph.Z == 0) ph.Z = 1;
    s.POH = L.Real(13, 4);
    s.POK = L.Real(17, 4);
    s.POL = L.Real(21, 4);
  }
  s.UH = s.UK = s.UL = 0;

  L.Next();
  ph.SpaceGroup = Utf8Left(L.Line(), 20);

  for (const TAtomNo a : NumbersUpTo<TAtomNo>(atoms)) {
    // Appended first, so that its codes never name an atom that is missing
    // when the file ends inside its lines.
    TAtom* atom = ph.AddAtom(std::make_unique<TAtom>());
    L.Next();
    atom->Label = L.Text(1, 4);
    atom->AtomType = L.Text(5, 4);
    // The column follows from the distance in the enum: apX is at column 17 and apX + 2 at column
    // 33. The order of the enum values must therefore stay the order of the columns, in the code
    // line too.
    for (const auto t : ParamTypes(apX, apN)) *atom->Value(t) = L.Real(17 + 8 * (t - apX), 8);
    L.Next();
    for (const auto t : ParamTypes(apX, apN)) Code(17 + 8 * (t - apX), 8, AtomParam(p, a, t));
    L.Next();
    for (const auto t : ParamTypes(apB11, apB23)) *atom->Value(t) = L.Real(1 + 8 * (t - apB11), 8);
    L.Next();
    for (const auto t : ParamTypes(apB11, apB23)) Code(1 + 8 * (t - apB11), 8, AtomParam(p, a, t));
  }

  // Serves both the value line and the code line below, which have to shift together.
  const int isoColumn = FFullprof ? 17 : 9;
  L.Next();
  ph.Scale = L.Real(1, 8);
  ph.IsoThermal = L.Real(isoColumn, 8);
  L.Next();
  Code(1, 8, PhaseParam(p, ppScale));
  Code(isoColumn, 8, PhaseParam(p, ppIsoThermal));

  L.Next();
  s.U = L.Real(1, 8);
  s.V = L.Real(9, 8);
  s.W = L.Real(17, 8);
  L.Next();
  for (int k = 0; k < 3; ++k) Code(1 + 8 * k, 8, SampleParam(THistogramNo(1), p, Offset(spU, k)));

  L.Next();
  for (const auto t : ParamTypes(ppA, ppGamma)) *ph.Value(t) = L.Real(1 + 8 * (t - ppA), 8);
  L.Next();
  for (const auto t : ParamTypes(ppA, ppGamma)) Code(1 + 8 * (t - ppA), 8, PhaseParam(p, t));

  L.Next();
  s.PO = L.Real(1, 8);
  // Columns 9 to 16 are passed over here and in the code line, so AbsorptionR starts at 0 and gets
  // no code.
  s.AbsorptionR = 0;
  s.Asym1 = L.Real(17, 8);
  L.Next();
  Code(1, 8, SampleParam(THistogramNo(1), p, spPO));
  Code(17, 8, SampleParam(THistogramNo(1), p, spAsym1));

  // One line closes a phase in the Fullprof layout and six do in the DWBS one. The count must be
  // exact, because the next phase takes the line after it as its title.
  if (FFullprof) {
    L.Next();  // not used
    s.Gam0 = s.Gam1 = s.Gam2 = 0;
  } else {
    L.Next();
    s.Gam0 = L.Real(1, 8);
    s.Gam1 = L.Real(9, 8);
    s.Gam2 = L.Real(17, 8);
    L.Next();
    for (int k = 0; k < 3; ++k) Code(1 + 8 * k, 8, SampleParam(THistogramNo(1), p, Offset(spGam0, k)));
    for (int k = 0; k < 4; ++k) L.Next();  // not used
  }
  s.Extinction = s.Pore = s.Rough = 0;
}

}  // namespace

void ReadDwbsLayout(TRietveld& model, TImportLines& lines, bool fullprof, bool& headerRead) {
  TDwbsReader(model, lines, fullprof).Run(headerRead);
}

// Each refusal made here comes before the layout reader runs, so Loaded is the only member that
// has been touched by then.
bool ImportDWBS(TRietveld& model, const std::string& fileName) {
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
  // Also passed on to RunLayoutImport, so that refusals made there can use the same wording. It
  // captures fileName by reference and is valid only during this call.
  auto refusal = [&](const std::string& detail) {
    return ExtractFileName(fileName) + " is not a DWBS input file (" + detail + "). The model is unchanged.";
  };
  if (TImportLines(text).Blank()) {
    ReportFile(fileName, refusal("the file is empty"));
    return false;
  }
  if (LooksBinary(text)) {
    ReportFile(fileName, refusal("it holds binary data"));
    return false;
  }
  return RunLayoutImport(
      model, fileName, text,
      [](TRietveld& m, TImportLines& lines, bool& headerRead) { ReadDwbsLayout(m, lines, false, headerRead); },
      refusal);
}
