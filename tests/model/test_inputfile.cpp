// Tests of the engine input file: byte-identical round trips under any locale, and each line's layout.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "columndigits.h"
#include "model/inputcolumns.h"
#include "model/rietclass.h"
#include "modeldump.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "support/dialogresponder.h"
#include "support/tempdir.h"
#include "support/testlocale.h"
#include "support/testremoval.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Puts an LF after the last line too, so it undoes Lines for a text that ends in LF. An empty
// vector gives an empty string, which the read-error test uses as an empty file.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// A model of nh histograms and np phases with their samples.
void Build(TRietveld& m, int nh, int np) {
  // Histograms and phases are numbered from 1, so Build(m, 3, 2) gives histograms 1 to 3 and
  // phases 1 and 2.
  for (int h = 0; h < nh; ++h) m.NewHistogram();
  for (int p = 0; p < np; ++p) m.NewPhase();
}

// The ratio goes into Multiplier, apart from the code passed to the constructor. The default 1
// suits the first member of a constraint; the second member carries the ratio, such as -1.5 for a
// value that moves against the first and one and a half times as far.
TParameter Member(TParamAddress address, float ratio = 1) {
  TParameter q(address, 1);
  q.Multiplier = ratio;
  return q;
}

// Reads the text as an input file into the model.
bool ReadText(TRietveld& m, const std::string& text) {
  // The file is named model.inp, and messages about reading start with that name, so the tests
  // that compare whole messages depend on it.
  TTempDir dir;
  return m.ReadInputFile(dir.Write("model.inp", text));
}

// The index of the first line that starts with the text.
int FindLine(const std::vector<std::string>& lines, const std::string& start, int from = 0) {
  // rfind with position 0 compares at the start of the line alone, so the blanks in the search
  // text count: "       2" needs seven blanks before the digit. The search begins at the index
  // from and takes that line in.
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].rfind(start, 0) == 0) return i;
  // Callers add offsets to the result. A missing line would then give index 0 or a wrong line, so
  // most of them assert a positive index first.
  return -1;
}

// Three histograms (X-ray data with user background points, excluded regions
// and two scattering entries; time of flight with its incident spectrum; a
// calculation), two phases (one Le Bail), dislocation rows and constraints,
// written with Sync = 1. Refinements are switched on in file order, so that
// numbering them again after a read changes nothing.
void BuildRoundTripModel(TRietveld& m) {
  // Three histograms and two phases make six samples, which the loop further down fills by their
  // histogram and phase numbers.
  Build(m, 3, 2);
  m.Title = "Round trip: three histograms, two phases";
  m.Cycles = 12;
  m.EPS = 0.05f;
  m.Rel1 = 0.8f;
  m.Rel2 = 0.7f;
  m.Rel3 = 0.6f;
  m.Rel4 = 0.5f;
  m.IOT = 1;
  m.MAT = 0;
  m.LST1 = 1;
  m.LST3 = 1;
  m.IPL1 = 1;
  // PlotFile has one digit of the control line; 3 appears there once and so shows its column. A
  // value of 12 could not be written, as a later test checks.
  m.PlotFile = 3;
  m.FourierFile = 2;
  m.ReadFormat = 1;
  m.Sync = 1;
  m.RecycleLeBail = 1;
  m.BackTerms = 1;
  m.IPREF = 1;
  m.Strategy = 2;
  m.Rmin = 1.5f;
  m.Rmax = 3.25f;
  m.Marquardt = 0.125f;
  // AsymLimit and F2Limit belong to the whole model but are written on histogram 1's wavelength
  // line, as 25.5000 and 0.7500.
  m.AsymLimit = 25.5f;
  m.F2Limit = 0.75f;

  THistogram& h1 = *m.Histogram(THistogramNo(1));
  h1.Job = jobXrayData;
  h1.Profile = profPseudoVoigtFCJ;
  h1.AuxOption = 3;
  h1.AbsorptionModel = 1;
  h1.Illumination = 1;
  h1.HasDisplacement = 1;
  h1.Absorption = 12.5f;
  h1.Start = THistogramX(10.25f);
  h1.Step = 0.02f;
  h1.Stop = THistogramX(120.5f);
  h1.Zero = -0.012f;
  h1.Displacement = 0.001234f;
  h1.Wavelength1 = 1.540562f;
  h1.Wavelength2 = 1.54439f;
  h1.Ratio = 0.5f;
  h1.BaseWidth = 8.5f;
  h1.Weighting = 1.25f;
  h1.Polarisation = 0.8f;
  h1.Background.Kind = bkUserPoints;
  // The points are added out of order on purpose, x = 40, 20, 60, so that the test can see writing
  // sort them to 20, 40, 60.
  h1.Background.AddPoint(40, 110);
  h1.Background.AddPoint(20, 100.5f);
  h1.Background.AddPoint(60, 90.25f);
  h1.Background.Offset = 2.5f;
  // This region is given with its upper bound first and ahead of a lower region, so both the order
  // of the bounds and the order of the regions have to be settled. The file shows 5 to 10 first.
  h1.Excluded.AddRegion(THistogramX(110), THistogramX(100));
  h1.Excluded.AddRegion(THistogramX(5), THistogramX(10));
  TScatterFactor* fe = h1.ScatterFactors.AddNew();
  fe->Symbol = "Fe";
  fe->FPrime = -1.179f;
  fe->FDoublePrime = 3.204f;
  fe->Coefficients = {11.7695f, 7.3573f, 3.5222f, 2.3045f, 0.0072f, 0.4595f, 15.3535f, 76.8805f, 1.0369f};
  TScatterFactor* ox = h1.ScatterFactors.AddNew();
  // The symbols "Fe" and "O2-" are shorter than the four columns of the file. Writing pads them in
  // the model as well, so a dump taken before writing would differ from the one read back.
  ox->Symbol = "O2-";
  ox->TableKind = 1;
  ox->AddPoint(0.5f, 5.5f);
  ox->AddPoint(0, 8);
  ox->AddPoint(1, 2.25f);

  THistogram& h2 = *m.Histogram(THistogramNo(2));
  h2.Job = jobTOFData;
  h2.Profile = profJorgensenTOF;
  h2.Background.Kind = bkAutoSmoothed;
  h2.Background.SmoothSteps = 25;
  h2.Background.SmoothCycles = 40;
  // Element 0 has no place in the file: the line holds the nine values from index 1 on, starting
  // with 1.234.
  h2.IncidentSpectrum.Spectrum = {0, 1.234f, 56.78f, -0.5f, 1000, 0.01234f, 2.5f, 3, 4.125f, 7};
  h2.Scale = 1.5f;
  h2.Start = THistogramX(1000.5f);
  h2.Step = 5.5f;
  h2.Stop = THistogramX(19000.25f);
  h2.Wavelength1 = 7476.22f;
  h2.Wavelength2 = -1.5f;
  h2.Zero = 3.125f;
  h2.ScatterFactors.AddNew()->Symbol = "V   ";
  h2.ScatterFactors.Entry(TEntryNo(1))->FPrime = -0.38f;

  THistogram& h3 = *m.Histogram(THistogramNo(3));
  h3.Job = jobNeutronCalc;
  h3.Profile = profPseudoVoigtRiet;
  h3.Scale = 0.75f;
  h3.Start = THistogramX(5);
  h3.Step = 0.05f;
  h3.Stop = THistogramX(150);
  // The values are of very different size so that both notations of the 12-column fields occur:
  // 120.5 is written as 120.500000, while 12345.6 and 0.0000125 become 1.23456E+4 and 1.25000E-5.
  h3.Background.Coefficients = {120.5f, -3.25f, 0.001234f, 12345.6f, 0.0000125f, 1, 2, 3, 4, 5, 6, -7};

  TPhase& p1 = *m.Phase(TPhaseNo(1));
  p1.Title = "Corundum-like test phase";
  p1.SpaceGroup = "R -3 c";
  p1.A = p1.B = 4.759f;
  p1.C = 12.99f;
  p1.Gamma = TDegreesF(120);
  p1.Scale = 0.0012345f;
  p1.IsoThermal = 0.25f;
  p1.Z = 6;
  TAtom al;
  al.Label = "Al1 ";
  al.AtomType = "AL  ";
  al.Position[2] = 0.35216f;
  al.B = 0.3f;
  al.B11 = 0.001f;
  al.B12 = -0.0005f;
  p1.AddAtom(al);
  TAtom o;
  o.Label = " O1 ";
  o.Position[0] = 0.30624f;
  o.Position[2] = 0.25f;
  o.B = 0.35f;
  o.N = 0.5f;
  p1.AddAtom(o);

  TPhase& p2 = *m.Phase(TPhaseNo(2));
  p2.Title = "Le Bail phase";
  p2.SpaceGroup = "F m -3 m";
  p2.A = p2.B = p2.C = 5.4309f;
  p2.CalcMethod = 1;
  p2.Scale = 2.5e-7f;

  for (auto& sp : m.Samples) {
    TSample& s = *sp;
    // Gives each sample its own U, so a sample read into the wrong place shows up. Histogram 1
    // with phase 1 gets (10 * 1 + 1) / 1000 = 0.011, histogram 3 with phase 2 gets 0.032.
    s.U = static_cast<float>(10 * s.Histogram.Value() + s.Phase.Value()) / 1000;
    s.W = 0.0625f;
    s.Uaniso = 12.345f;
    s.Gam0 = 0.5f;
    s.Asym1 = 0.02f;
    s.Extinction = 0.125f;
    s.POH = 1;
    s.POK = -1;
    s.UL = 2;
    // The time-of-flight terms are set for histogram 2 alone, whose profile has a line for them.
    // Values set on another histogram's sample would not come back and the dumps would differ.
    if (s.Histogram == THistogramNo(2)) {
      s.TOFAlpha1 = 0.1234f;
      s.TOFBeta2 = -0.5f;
      s.Gam1 = 12.125f;
    }
    if (s.Histogram == THistogramNo(1)) {
      s.Pore = 0.25f;
      s.Rough = 0.5f;
    }
    if (s.Phase == TPhaseNo(1)) {
      s.PO = 0.875f;
      s.AbsorptionR = 0.5f;
    }
  }
  TSample& d = *m.FindSample(THistogramNo(1), TPhaseNo(1));
  d.BroadeningModel = bmDislocation;
  // Two of the three row slots are used. The third elements below stay 0, because a row past the
  // count is not written and would be lost on reading.
  d.DislocationCount = 2;
  d.DislocationHKL1[0] = {1, 0, 0};
  d.DislocationHKL2[0] = {0, 1, 0};
  d.DislocationHKL3[0] = {0, 0, -1};
  d.DislocationHKL1[1] = {1, 1, 1};
  d.DislocationHKL2[1] = {-1, 1, 0};
  // The indices 10 and -10 fill their three columns, so the written row shows "10-10  2" without a
  // blank. It can be read by column but not by splitting at blanks.
  d.DislocationHKL3[1] = {10, -10, 2};
  d.DislocationValue1 = {0.5f, 1.25f, 0};
  d.DislocationValue2 = {-2.5f, 3.125f, 0};
  d.GausDis = {0.1f, 0.3f, 0};
  d.LorDis = {0.2f, 0.4f, 0};

  TParameterList& pl = m.Parameters;
  // The four numbers of a row are histogram, phase, atom or entry, and parameter, with 0 where one
  // does not apply. 99 in the phase place marks a scattering entry: {1, 99, 2, 2} is the second
  // parameter of entry 2 of histogram 1. The place in the list gives the number in the code, so
  // row 7 is written as 71.
  const int order[][4] = {
      {1, 0, 0, 27}, {2, 0, 0, 26}, {2, 0, 0, 28}, {1, 99, 1, 1}, {1, 99, 2, 2}, {2, 99, 1, 1}, {1, 0, 0, 1},
      {3, 0, 0, 1},  {1, 0, 0, 29}, {3, 0, 0, 2},  {3, 0, 0, 5},  {1, 1, 0, 28}, {1, 1, 0, 31}, {0, 1, 1, 3},
      {0, 1, 1, 4},  {0, 1, 1, 6},  {0, 1, 2, 1},  {0, 1, 0, 1},  {0, 1, 0, 2},  {1, 1, 0, 3},  {0, 1, 0, 6},
      {1, 1, 0, 25}, {2, 1, 0, 21}, {2, 1, 0, 15}, {3, 1, 0, 12}, {0, 2, 0, 1},  {0, 2, 0, 6},  {1, 2, 0, 14},
  };
  // The optional is dereferenced unchecked, so a row added to the list must name an address that
  // exists.
  for (const auto& a : order) pl.SetRefined(*ParamAddressOfNumbers(a[0], a[1], a[2], a[3]), true);
  pl.Refined[3]->Multiplier = -1;  // f' of Fe moves against its code
  // The second member of a constraint is written with the number of the first and its own ratio,
  // so the three constraints do not add to the 28 refined parameters counted in the file.
  pl.AddConstraint(Member(AtomParam(TPhaseNo(1), TAtomNo(1), apB)),
                   Member(AtomParam(TPhaseNo(1), TAtomNo(2), apB), -1.5f));
  pl.AddConstraint(Member(SampleParam(THistogramNo(1), TPhaseNo(1), spU)),
                   Member(SampleParam(THistogramNo(2), TPhaseNo(1), spU), 0.5f));
  pl.AddConstraint(Member(PhaseParam(TPhaseNo(1), ppA)), Member(PhaseParam(TPhaseNo(1), ppB), 1));
}

// The order matters: writing settles the source model, so it is compared with the model read back
// only afterwards. Writing the read model again then has to give the same bytes, which shows that
// the numbers and notations chosen by the writer survive a read.
TEST(InputFile, RoundTripIsByteIdenticalAndKeepsEveryField) {
  TDialogResponder dialogs;
  TTempDir dir;
  TRietveld src;
  BuildRoundTripModel(src);
  const std::string first = dir.File("first.inp");
  ASSERT_TRUE(src.WriteInputFile(first));
  // Texts()[0] is evaluated only when the expectation fails, and then there is at least one
  // message. With no messages the element is not touched.
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Texts()[0];

  // Writing normalises the model: sorted points and regions, padded symbols, Le Bail values.
  EXPECT_EQ(src.Histogram(THistogramNo(1))->Background.Points.GetX(0), 20);
  EXPECT_EQ(src.Histogram(THistogramNo(1))->Excluded.Regions.GetX(0), 5);
  EXPECT_EQ(src.Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1))->Symbol, "Fe  ");
  EXPECT_EQ(src.Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(2))->Table.GetX(0), 0);
  EXPECT_EQ(src.FindSample(THistogramNo(3), TPhaseNo(2))->PO, 1);
  EXPECT_EQ(src.FindSample(THistogramNo(3), TPhaseNo(2))->AbsorptionR, 0);

  TRietveld back;
  ASSERT_TRUE(back.ReadInputFile(first));
  EXPECT_EQ(dialogs.Count(), 0u);
  EXPECT_TRUE(back.Loaded);
  // The codes in the file run without gaps from 1 to the number of refined parameters, 28 here, so
  // the highest number found must equal the count.
  EXPECT_EQ(back.MaxCode, src.RefinedCount());
  EXPECT_EQ(DumpModel(back), DumpModel(src));

  const std::string second = dir.File("second.inp");
  ASSERT_TRUE(back.WriteInputFile(second));
  EXPECT_EQ(TTempDir::Read(second), TTempDir::Read(first));
  // The second write must not alter the model it writes, since everything a write settles was
  // settled before the first file was made.
  EXPECT_EQ(DumpModel(back), DumpModel(src));
}

// On a desktop with a decimal comma the input file is the same bytes, and it
// reads back into the same model there.
TEST(InputFile, TheDesktopsLocaleChangesNoByte) {
  // The reference file is written before the locale changes. A separate model is then built and
  // written under the decimal comma, so both building and writing run there, and the file is also
  // read back before the locale is restored.
  TDialogResponder dialogs;
  TTempDir dir;
  TRietveld c;
  BuildRoundTripModel(c);
  ASSERT_TRUE(c.WriteInputFile(dir.File("c.inp")));

  TScopedLocale comma;
  // If the locale could not be switched, the comparison would pass without testing anything, so
  // the test stops here instead.
  ASSERT_TRUE(comma.Active());
  TRietveld de;
  BuildRoundTripModel(de);
  ASSERT_TRUE(de.WriteInputFile(dir.File("de.inp")));
  EXPECT_EQ(TTempDir::Read(dir.File("de.inp")), TTempDir::Read(dir.File("c.inp")));
  TRietveld back;
  ASSERT_TRUE(back.ReadInputFile(dir.File("de.inp")));
  EXPECT_EQ(DumpModel(back), DumpModel(c));
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Texts()[0];
}

// Checks the columns as literal text, because a round trip alone would pass if writer and reader
// shared the same wrong column. A refinement code is ten times the parameter's number plus its
// ratio, with the ratio's sign in front: number 4 with ratio -1 is -41.000.
TEST(InputFile, RoundTripFileLayout) {
  TDialogResponder dialogs;
  TRietveld m;
  BuildRoundTripModel(m);
  const auto lines = Lines(m.InputFileText());
  EXPECT_EQ(lines[0], "Round trip: three histograms, two phases");
  // Three histogram lines: the count 2 in columns 1-3 of the first, 40 columns each.
  EXPECT_EQ(lines[1], "  20   6   2   3   2   2   3   1   1   1");
  // The fourth field holds the background kind, here -7 for the smoothed background. For histogram
  // 1 the same field holds 3, the number of its user points.
  EXPECT_EQ(lines[2], "   4   7   2  -7   0   1   0   0   0   0");
  EXPECT_EQ(lines[3], "   3   1   2   0   0   0   0   0   0   0");
  // Nineteen one-digit flags stand in columns 1 to 19. Rmin, Rmax and Marquardt follow from column
  // 21 in fields of eight columns.
  EXPECT_EQ(lines[4], "1010110113211011102    1.500   3.250 0.12500");
  // Ten fields of eight columns, the last one the background offset 2.5. The first wavelength
  // fills its field completely, so a longer number would have to lose decimals.
  EXPECT_EQ(lines[5], "1.540562 1.54439 0.50000    1.25  8.5000  0.8000   12.50 25.5000  0.7500   2.500");
  EXPECT_EQ(lines[7], "    1.234    56.78     -0.5     1000  0.01234      2.5        3    4.125        7");
  // Sync = 1: the first range in 12-column fields, the codes in 61-68 and 69-76.
  EXPECT_EQ(lines[9], "  120.050.800.700.600.50  10.2500000   0.0200000 120.5000000  11.000   0.000");
  // The two codes 21.000 and 31.000 are numbers 2 and 3, the second and third rows of the
  // refinement list, which both belong to histogram 2.
  EXPECT_EQ(lines[10], " 1000.500000     5.500000 19000.250000      1.5000   21.000    0.000   31.000");
  EXPECT_EQ(lines[12], "  20.000 100.500");  // background points sorted by x
  EXPECT_EQ(lines[15], "    5.00   10.00");  // excluded regions sorted
  EXPECT_EQ(lines[17], "Fe    -1.179   3.204 -41.000   0.000");
  EXPECT_EQ(lines[18], " 11.7695   7.3573   3.5222   2.3045   0.0072   0.4595  15.3535  76.8805   1.0369");
  EXPECT_EQ(lines[20], "  0.0000   8.0000");
  // This line ends the table of entry 2. The reader knows the end by x = -100, which is why a real
  // table point at that x is refused on writing.
  EXPECT_EQ(lines[23], "-100.0000  0.0000");
  EXPECT_EQ(lines[24], "V     -0.380   0.000  61.000   0.000");
  // The number of refined parameters, equal to the 28 rows of the list in BuildRoundTripModel.
  EXPECT_EQ(lines[25], "      28");
  // A zero and its code for each histogram in turn, eight columns apiece. 71 and 81 are rows 7 and
  // 8 of the refinement list; histogram 2's zero is not refined and has code 0.
  EXPECT_EQ(lines[26], "  -0.012  71.000   3.125   0.000   0.000  81.000");
  EXPECT_EQ(lines[27], "  0.001234  91.000");
  EXPECT_EQ(lines[29], "  120.500000   -3.250000    0.001234  1.23456E+4  1.25000E-5    1.000000");
  // The codes follow the twelve coefficients, which take two lines of six. 101 and 111 are numbers
  // 10 and 11 and stand under the first and fourth coefficients.
  EXPECT_EQ(lines[31], "     101.000       0.000       0.000     111.000       0.000       0.000");
  const int phase = FindLine(lines, "Corundum-like");
  ASSERT_GT(phase, 0);
  EXPECT_EQ(lines[static_cast<std::size_t>(phase + 1)], "   2     6   1.0-1.0 1.0         0.0 0.0 2.0   4");
  // The number of dislocation rows has a line of its own before the rows. Their last two columns
  // are codes: 121 in the first row and 131 in the second are numbers 12 and 13.
  EXPECT_EQ(lines[static_cast<std::size_t>(phase + 2)], "       2");
  EXPECT_EQ(lines[static_cast<std::size_t>(phase + 3)],
            "  1  0  0   0  1  0   0  0 -1    0.50000  -2.50000   0.1000  0.2000  121.000   0.000");
  EXPECT_EQ(lines[static_cast<std::size_t>(phase + 4)],
            "  1  1  1  -1  1  0  10-10  2    1.25000   3.12500   0.3000  0.4000    0.000 131.000");
  const int sg = FindLine(lines, "R -3 c");
  ASSERT_GT(sg, 0);
  EXPECT_EQ(lines[static_cast<std::size_t>(sg + 1)], "Al1 AL           0.00000 0.00000 0.35216 0.30000 1.00000");
  // Each of the two atoms takes two lines after the space group, which puts the scale five lines
  // below it.
  EXPECT_EQ(lines[static_cast<std::size_t>(sg + 5)], "1.234500E-03      0.2500");
  // The value -0.15000 fills its eight columns, so it touches the 0.01100 before it. U is the
  // 0.011 that the builder made from histogram 1 and phase 1.
  EXPECT_EQ(lines[static_cast<std::size_t>(sg + 6)], " 0.01100-0.15000 0.06250  12.345");
}

// Columns 1 to 3 of the first line hold the number of histograms minus one and column 4 the kind,
// so one histogram gives "   0" and three give "  20". A single histogram's line has two more
// fields, the counts of lines to skip.
TEST(InputFile, HistogramLineLayout) {
  struct Case {
    int histograms;
    const char* firstLine;
  } cases[] = {
      {1, "   0   4   1   0   0   0   0   0   0   0   0   0"},
      {3, "  20   4   1   0   0   0   0   0   0   0"},
  };
  for (const auto& c : cases) {
    TRietveld m;
    Build(m, c.histograms, 1);
    const auto lines = Lines(m.InputFileText());
    EXPECT_EQ(lines[1], c.firstLine);
    // Later lines carry no count; their first four columns are the kind alone, 0 for a new
    // histogram.
    for (int h = 2; h <= c.histograms; ++h) EXPECT_EQ(lines[static_cast<std::size_t>(h)].substr(0, 4), "   0");
    TRietveld back;
    ASSERT_TRUE(ReadText(back, Join(lines)));
    EXPECT_EQ(back.HistogramCount(), c.histograms);
    EXPECT_EQ(back.PhaseCount(), 1);
  }
}

// A profile or histogram kind number that no profile or kind has is kept
// through a read and a write (the engine refuses it when it starts, with the
// file intact).
TEST(InputFile, UnknownProfileAndKindNumbersAreKept) {
  const struct {
    const char* What;
    int Histograms;
    std::size_t Line, Column, Width;  // of the field
    int Number;
  } cases[] = {
      // No row has 0, the number after the last row or one far beyond it.
      {"profile", 1, 1, 4, 4, 0},
      {"profile", 1, 1, 4, 4, ProfileNumber(ProfileEnd)},
      {"profile", 1, 1, 4, 4, ProfileNumber(ProfileEnd) + 91},
      // The single histogram's kind is read from column 4 alone.
      {"kind", 1, 1, 3, 1, 8},
      {"kind", 1, 1, 3, 1, 9},
      {"kind", 2, 2, 0, 4, 99},
      {"kind", 2, 2, 0, 4, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.What) + " " + std::to_string(c.Number));
    TRietveld m;
    Build(m, c.Histograms, 1);
    std::vector<std::string> lines = Lines(m.InputFileText());
    const std::string field = std::to_string(c.Number);
    // Sets the number right-aligned in its field. The unsigned subtraction needs a number no wider
    // than the field, so the one-column kind of a single histogram is tried with 8 and 9 but not
    // with 99.
    lines[c.Line].replace(c.Column, c.Width, std::string(c.Width - field.size(), ' ') + field);
    TRietveld back;
    ASSERT_TRUE(ReadText(back, Join(lines)));
    const THistogram& h = *back.Histogram(THistogramNo::Of(static_cast<int>(c.Line)));
    if (std::string(c.What) == "profile") {
      EXPECT_EQ(ProfileNumber(h.Profile), c.Number);
      EXPECT_EQ(FindProfile(h.Profile), nullptr);
    } else {
      EXPECT_EQ(JobNumber(h.Job), c.Number);
      EXPECT_FALSE(IsHistogramJob(h.Job));
      EXPECT_EQ(HistogramKindName(h.Job), "");
    }
    // Besides the number, the whole line has to come out as it went in, so an unknown profile or
    // kind must not change the other fields.
    EXPECT_EQ(Lines(back.InputFileText())[c.Line], lines[c.Line]);
  }
}

TEST(InputFile, SkipLinesOfASingleHistogram) {
  TRietveld m;
  Build(m, 1, 1);
  m.SkipLines1 = 4;  // always written as 0
  m.SkipLines2 = 2;
  std::string text = m.InputFileText();
  EXPECT_EQ(Lines(text)[1].substr(40), "   0   2");
  TRietveld back;
  // The skip count 2 covers these two lines at the end of the file, which are passed over without
  // being read as data.
  ASSERT_TRUE(ReadText(back, text + "trailing 1\ntrailing 2\n"));
  EXPECT_EQ(back.SkipLines2, 2);
  ASSERT_TRUE(ReadText(back, text));  // the trailing lines may be missing
}

// The background field holds the number of user points, so small counts collide with other kinds:
// 0 reads as the polynomial background and 1 as the data file's. From two points on, the number
// stands for user points. The two ambiguous cases give a notice when written.
TEST(InputFile, UserBackgroundWithTooFewPoints) {
  struct Case {
    int points;
    int kindBack;
    const char* notice;
  } cases[] = {
      {0, bkPolynomial, "user-points background with 0 points"},
      {1, bkDataFile, "user-points background with 1 point;"},
      {2, bkUserPoints, nullptr},
  };
  for (const auto& c : cases) {
    TDialogResponder dialogs;
    TRietveld m;
    Build(m, 1, 1);
    m.Histogram(THistogramNo(1))->Background.Kind = bkUserPoints;
    // Spaces the points 10 apart from x = 0. With one point the loop makes just the point at 0,
    // too few to be kept as user points.
    for (int i = 0; i < c.points; ++i) m.Histogram(THistogramNo(1))->Background.AddPoint(10.0f * i, 5);
    m.Histogram(THistogramNo(1))->Zero = 0.5f;
    std::string text = m.InputFileText();
    if (c.notice) {
      EXPECT_TRUE(dialogs.Saw(c.notice)) << c.points;
    } else {
      EXPECT_EQ(dialogs.Count(), 0u);
    }
    TRietveld back;
    ASSERT_TRUE(ReadText(back, text));
    EXPECT_EQ(back.Histogram(THistogramNo(1))->Background.Kind, c.kindBack);
    // A background read as another kind must hold no leftover point, so the count is 0 for the
    // first two cases.
    EXPECT_EQ(back.Histogram(THistogramNo(1))->Background.PointCount(), c.points >= 2 ? c.points : 0);
    EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Zero, 0.5f);  // later groups stay in step
  }
}

TEST(InputFile, BackgroundKindsOfZeroAndBelowKeepTheirCoefficients) {
  // Kinds the windows do not name (a newer engine's, an import's) are kept as read.
  for (int kind : {bkPolynomial, bkChebyII, bkAutoSmoothed, -8, -42, -999}) {
    TDialogResponder dialogs;
    TRietveld m;
    Build(m, 1, 1);
    zv_model::TBackGround& bg = m.Histogram(THistogramNo(1))->Background;
    bg.Kind = kind;
    bg.Coefficients[1] = 12.5f;
    bg.SmoothSteps = 17;
    m.Parameters.SetRefined(HistogramParam(THistogramNo(1), Offset(hpBackground0, 1)), true);
    m.Histogram(THistogramNo(1))->Zero = 0.25f;
    TTempDir dir;
    ASSERT_TRUE(m.WriteInputFile(dir.File("model.inp"))) << kind << ": " << (dialogs.Count() ? dialogs.Texts()[0] : "");
    TRietveld back;
    ASSERT_TRUE(back.ReadInputFile(dir.File("model.inp"))) << kind;
    EXPECT_EQ(back.Histogram(THistogramNo(1))->Background.Kind, kind);
    // The smoothed background writes its two counts in place of the coefficients, so coefficient 1
    // and its refinement are not expected back for that kind.
    if (kind == bkAutoSmoothed) {
      EXPECT_EQ(back.Histogram(THistogramNo(1))->Background.SmoothSteps, 17);
    } else {
      EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Background.Coefficients[1], 12.5f) << kind;
      EXPECT_TRUE(back.IsRefined(HistogramParam(THistogramNo(1), Offset(hpBackground0, 1)))) << kind;
    }
    EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Zero, 0.25f) << kind;
  }
}

TEST(InputFile, ControlFlag5ReadsAsOne) {
  TRietveld m;
  Build(m, 1, 1);
  auto lines = Lines(m.InputFileText());
  // Makes sure the column changed next really is the flag that the writer sets to 1. If the layout
  // moved, the test would otherwise damage something else.
  ASSERT_EQ(lines[2][4], '1');
  lines[2][4] = '0';
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_EQ(back.ControlFlag5, 1);
}

// With Sync = 0 start, step and stop have 8 columns each and the codes begin in column 49; with
// Sync = 1 they have 12 columns and the codes begin in column 61. The same values have to come
// back either way.
TEST(InputFile, CyclesLineColumnsFollowSync) {
  struct Case {
    int sync;
    const char* line;
  } cases[] = {
      {0, "  300.100.900.900.900.90  10.250   0.020 120.500  11.000 -22.000"},
      {1, "  300.100.900.900.900.90  10.2500000   0.0200000 120.5000000  11.000 -22.000"},
  };
  for (const auto& c : cases) {
    TRietveld m;
    Build(m, 1, 1);
    m.Sync = c.sync;
    THistogram& h = *m.Histogram(THistogramNo(1));
    h.Start = THistogramX(10.25f);
    h.Step = 0.02f;
    h.Stop = THistogramX(120.5f);
    m.Parameters.SetRefined(HistogramParam(THistogramNo(1), hpWavelength1), true);
    m.Parameters.SetRefined(HistogramParam(THistogramNo(1), hpWavelength2), true);
    // Refined[1] is the second refined parameter. Its number 2 with the ratio -2 gives the code
    // -(2 * 10 + 2) = -22, which holds both number and ratio.
    m.Parameters.Refined[1]->Multiplier = -2;
    const auto lines = Lines(m.InputFileText());
    EXPECT_EQ(lines[4], c.line) << c.sync;
    TRietveld back;
    ASSERT_TRUE(ReadText(back, Join(lines)));
    EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Start.Value(), 10.25f);
    EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Step, 0.02f);
    EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Stop.Value(), 120.5f);
    EXPECT_DOUBLE_EQ(back.Parameters.GetCode(HistogramParam(THistogramNo(1), hpWavelength1)), 11) << c.sync;
    EXPECT_DOUBLE_EQ(back.Parameters.GetCode(HistogramParam(THistogramNo(1), hpWavelength2)), -22) << c.sync;
  }
}

// Table y values are read from all nine columns they are written to; more than
// 49 points keep 49, and the groups after the table are still read in step.
TEST(InputFile, ScatteringTableKeepsEveryDigitAndItsLimit) {
  TRietveld m;
  Build(m, 1, 1);
  TScatterFactor& e = *m.Histogram(THistogramNo(1))->ScatterFactors.AddNew();
  e.Symbol = "C   ";
  e.TableKind = 1;
  // Steps of 1/16 are exact in binary, so y can be compared without a tolerance. Point 48 is
  // 1234.5625 - 48 * 0.0625 = 1231.5625.
  for (int i = 0; i < 52; ++i) e.Table.Add(0.0625f * i, 1234.5625f - 0.0625f * static_cast<float>(i));
  m.Histogram(THistogramNo(1))->Zero = 0.125f;
  const auto lines = Lines(m.InputFileText());
  const int first = FindLine(lines, "C   ") + 1;
  // x takes eight columns and y nine. This y fills all nine and stands right behind x, so a reader
  // that began one column late or stopped one early would lose a digit.
  EXPECT_EQ(lines[static_cast<std::size_t>(first)], "  0.00001234.5625");
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  const TScatterFactor& b = *back.Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1));
  EXPECT_EQ(b.TableKind, 1);
  // The reader has to go on to the end marker after its 49th point. If it stopped there, the three
  // left-over points would be taken for the lines that follow and the zero checked below would be
  // wrong.
  ASSERT_EQ(b.PointCount(), MaxScatterTablePoints);
  EXPECT_EQ(b.Table.GetY(0), 1234.5625f);
  EXPECT_EQ(b.Table.GetY(48), 1231.5625f);
  EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Zero, 0.125f);
}

TEST(InputFile, SixHistogramsGiveTwoZeroLines) {
  TRietveld m;
  Build(m, 6, 1);
  for (const THistogramNo h : m.HistogramNumbers()) m.Histogram(h)->Zero = 0.125f * h.Value();
  const auto lines = Lines(m.InputFileText());
  // Starts after the title, the six histogram lines and the control line, and finds the count of
  // refined parameters, which is 0 here. The zeros follow it.
  const int refined = FindLine(lines, "       0", 8);
  ASSERT_GT(refined, 0);
  // A zero and its code take 16 columns, so five histograms fill 80 and the sixth goes to a second
  // line with 6 * 0.125 = 0.75.
  EXPECT_EQ(lines[static_cast<std::size_t>(refined + 1)].size(), 80u);
  EXPECT_EQ(lines[static_cast<std::size_t>(refined + 2)], "   0.750   0.000");
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  ASSERT_EQ(back.HistogramCount(), 6);
  for (const THistogramNo h : back.HistogramNumbers()) EXPECT_FLOAT_EQ(back.Histogram(h)->Zero, 0.125f * h.Value());
}

// The smoothed background's two counts are written with twelve decimals each,
// past their 12 columns; the columns read still give both counts.
TEST(InputFile, SmoothedBackgroundCountsKeepTwelveDecimals) {
  struct Case {
    int steps, cycles;
    const char* line;
  } cases[] = {
      {30, 30, "30.00000000000030.000000000000"},
      {25, 140, "25.000000000000140.000000000000"},
      {5, 7, "5.0000000000007.000000000000"},
      {1000, 2, "1000.0000000000002.000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TRietveld m;
    Build(m, 1, 1);
    m.Histogram(THistogramNo(1))->Background.Kind = bkAutoSmoothed;
    m.Histogram(THistogramNo(1))->Background.SmoothSteps = c.steps;
    m.Histogram(THistogramNo(1))->Background.SmoothCycles = c.cycles;
    const auto lines = Lines(m.InputFileText());
    const int refined = FindLine(lines, "       0", 5);
    ASSERT_GT(refined, 0);
    // Two lines below the number of refined parameters, since the line with the histogram's zero
    // comes between them.
    EXPECT_EQ(lines[static_cast<std::size_t>(refined + 2)], c.line);
    TRietveld back;
    ASSERT_TRUE(ReadText(back, Join(lines)));
    EXPECT_EQ(back.Histogram(THistogramNo(1))->Background.SmoothSteps, c.steps);
    EXPECT_EQ(back.Histogram(THistogramNo(1))->Background.SmoothCycles, c.cycles);
  }
}
// A Le Bail phase is written with an atom count of 0 and its space group is followed at once by
// the scale, even when the model has atoms. That count is what makes the phase a Le Bail one when
// it is read again.
TEST(InputFile, LeBailPhaseIsWrittenWithoutAtoms) {
  TRietveld m;
  Build(m, 1, 1);
  TPhase& ph = *m.Phase(TPhaseNo(1));
  ph.CalcMethod = 1;
  ph.AddAtom(TAtom());
  ph.AddAtom(TAtom());
  m.FindSample(THistogramNo(1), TPhaseNo(1))->PO = 0.5f;
  m.FindSample(THistogramNo(1), TPhaseNo(1))->AbsorptionR = 0.25f;
  const auto lines = Lines(m.InputFileText());
  const int title = FindLine(lines, "A new phase");
  EXPECT_EQ(lines[static_cast<std::size_t>(title + 1)].substr(0, 4), "   0");
  EXPECT_EQ(lines[static_cast<std::size_t>(title + 2)], "P 1");
  EXPECT_EQ(lines[static_cast<std::size_t>(title + 3)], "1.000000E-02      0.0000");
  // Producing the text changes the model itself: the sample's PO goes from 0.5 to 1 and
  // AbsorptionR from 0.25 to 0, so that it agrees with the file.
  EXPECT_EQ(m.FindSample(THistogramNo(1), TPhaseNo(1))->PO, 1);
  EXPECT_EQ(m.FindSample(THistogramNo(1), TPhaseNo(1))->AbsorptionR, 0);
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_EQ(back.Phase(TPhaseNo(1))->CalcMethod, 1);
  EXPECT_EQ(back.Phase(TPhaseNo(1))->AtomCount(), 0);
}

TEST(InputFile, NegativeAtomCountReadsNoAtomsAndIsNoLeBailPhase) {
  TRietveld m;
  Build(m, 1, 2);
  m.Parameters.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
  m.Parameters.SetRefined(PhaseParam(TPhaseNo(2), ppA), true);
  m.Phase(TPhaseNo(2))->A = 4.25f;
  auto lines = Lines(m.InputFileText());
  const int sample = FindLine(lines, "A new phase") + 1;
  ASSERT_EQ(lines[static_cast<std::size_t>(sample)].substr(0, 4), "   0");
  // Replaces the four columns of the atom count and nothing else. The count 0 that stood there
  // would be read as a Le Bail phase; -1 is read as no atoms with CalcMethod 0.
  lines[static_cast<std::size_t>(sample)].replace(0, 4, "  -1");
  TDialogResponder dialogs;
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines))) << (dialogs.Count() ? dialogs.Texts()[0] : "");
  EXPECT_EQ(back.Phase(TPhaseNo(1))->AtomCount(), 0);
  EXPECT_EQ(back.Phase(TPhaseNo(1))->CalcMethod, 0);
  // The lines after it are read in step.
  EXPECT_TRUE(back.IsRefined(PhaseParam(TPhaseNo(1), ppScale)));
  EXPECT_TRUE(back.IsRefined(PhaseParam(TPhaseNo(2), ppA)));
  EXPECT_FLOAT_EQ(back.Phase(TPhaseNo(2))->A, 4.25f);
  EXPECT_EQ(dialogs.Count(), 0u);
}

TEST(InputFile, PhaseWithZeroZReadsAsOne) {
  TRietveld m;
  Build(m, 1, 1);
  m.Phase(TPhaseNo(1))->Z = 0;
  TRietveld back;
  ASSERT_TRUE(ReadText(back, m.InputFileText()));
  EXPECT_EQ(back.Phase(TPhaseNo(1))->Z, 1);
}

// When all histograms are calculations the file has neither codes nor a count of refined
// parameters. The refinement of the scale switched on here therefore has nowhere to go and is gone
// after reading.
TEST(InputFile, AllCalculationModelHasNoCodeLines) {
  TRietveld m;
  Build(m, 2, 1);
  m.Histogram(THistogramNo(1))->Job = jobXrayCalc;
  m.Histogram(THistogramNo(2))->Job = jobTOFCalc;
  m.Parameters.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
  m.Phase(TPhaseNo(1))->AddAtom(TAtom());
  const auto lines = Lines(m.InputFileText());
  // Title, two sample lines, space group, two atom lines, scale, then
  // 2 x (UVW, PO, Gam) + cell: the file ends there.
  const int title = FindLine(lines, "A new phase");
  EXPECT_EQ(static_cast<int>(lines.size()), title + 7 + 7);
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_EQ(back.RefinedCount(), 0);
  EXPECT_EQ(back.Phase(TPhaseNo(1))->AtomCount(), 1);
}

// Counted from the scale, histogram 1 has four lines, the cell among them. Histogram 2 has four as
// well, with the time-of-flight line in the place of the cell, which is written once per phase.
TEST(InputFile, TimeOfFlightLinesOnlyForItsHistogram) {
  TRietveld m;
  Build(m, 2, 1);
  m.Histogram(THistogramNo(2))->Profile = profJorgensenTOF;
  m.FindSample(THistogramNo(2), TPhaseNo(1))->TOFAlpha2 = 0.75f;
  m.FindSample(THistogramNo(1), TPhaseNo(1))->Gam1 = 0.12345f;
  // The same value goes into both samples to compare their columns: the time-of-flight line
  // normally shows three decimals, yet 0.12345 keeps its five there too.
  m.FindSample(THistogramNo(2), TPhaseNo(1))->Gam1 = 0.12345f;
  m.Parameters.SetRefined(SampleParam(THistogramNo(2), TPhaseNo(1), spTOFAlpha2), true);
  const auto lines = Lines(m.InputFileText());
  const int scale = FindLine(lines, "1.000000E-02");
  // Histogram 1: UVW, cell, PO, Gam (5 decimals); histogram 2: UVW, TOF, PO, Gam (3 decimals, more
  // where the value has them).
  EXPECT_EQ(lines[static_cast<std::size_t>(scale + 4)], " 0.01000 0.12345 0.00000 0.00000");
  EXPECT_EQ(lines[static_cast<std::size_t>(scale + 6)], "  0.0000  0.7500  0.0000  0.0000");
  EXPECT_EQ(lines[static_cast<std::size_t>(scale + 8)], "   0.010 0.12345   0.000 0.00000");
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_FLOAT_EQ(back.FindSample(THistogramNo(2), TPhaseNo(1))->TOFAlpha2, 0.75f);
  EXPECT_TRUE(back.IsRefined(SampleParam(THistogramNo(2), TPhaseNo(1), spTOFAlpha2)));
}

TEST(InputFile, AtomLabelsKeepTheirBlanks) {
  TRietveld m;
  Build(m, 1, 1);
  TAtom a;
  // Labels and types are filled up with blanks on the left to four characters, "O1" to "  O1" and
  // "O" to "   O". The blanks are read back as part of the name, so a model built with the short
  // form differs from the one read.
  a.Label = "O1";
  a.AtomType = "O";
  a.Position[0] = 0.123456f;
  m.Phase(TPhaseNo(1))->AddAtom(a);
  const auto lines = Lines(m.InputFileText());
  const int atom = FindLine(lines, "  O1");
  ASSERT_GT(atom, 0);
  EXPECT_EQ(lines[static_cast<std::size_t>(atom)].substr(0, 24), "  O1   O        0.123456");
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_EQ(back.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Label, "  O1");
  EXPECT_EQ(back.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->AtomType, "   O");
}

TEST(InputFile, MissingFileLeavesTheModelUntouched) {
  TDialogResponder dialogs;
  TTempDir dir;
  TRietveld m;
  Build(m, 2, 1);
  m.Title = "kept";
  // The read has to fail before it clears the model, so the title and both histograms are still
  // there afterwards.
  EXPECT_FALSE(m.ReadInputFile(dir.File("nothing.inp")));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"nothing.inp: Input file File does not exist"});
  EXPECT_EQ(m.Title, "kept");
  EXPECT_EQ(m.HistogramCount(), 2);
}

// ---------------------------------------------------------------------------
// Read errors: one message naming the file, the line group (the counter in
// the two decimals it steps by) and why, the model keeps what was read.

TEST(InputFileErrors, MessagesNameTheLineGroup) {
  TRietveld src;
  Build(src, 3, 1);
  // The intact file has three histograms: the title at index 0, the histogram lines at 1 to 3, the
  // control line at 4, the wavelengths at 5 to 7 and the cycles lines at 8 to 10. The damage is
  // done by these indexes, and the messages name the line as index plus one.
  const auto good = Lines(src.InputFileText());
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> damage;
    const char* message;
    int histograms;
  } cases[] = {
      {"bad number in a free-format line", [](auto& l) { l[10] = "  5.000000 x.01 100.0 1.0 0 0 0"; },
       "Error reading Inputfile at line 5: Invalid numeric format in line 11 of the file.", 3},
      {"file ends in the histogram lines", [](auto& l) { l.resize(2); },
       "Error reading Inputfile at line 2.01: the file ends after line 2.", 1},
      {"file ends in the first group", [](auto& l) { l.clear(); },
       "Error reading Inputfile at line 1: the file is empty.", 0},
      {"file ends before the wavelengths", [](auto& l) { l.resize(5); },
       "Error reading Inputfile at line 4: the file ends after line 5.", 3},
      // The wavelength lines are counted as they are taken, before their values are converted.
      {"wavelength beyond single range", [](auto& l) { l[5].replace(0, 8, "   1e99 "); },
       "Error reading a numeric value at line 4.01: Floating point overflow in line 6 of the file.", 3},
      {"third wavelength beyond single range", [](auto& l) { l[7].replace(72, 8, "  -1e99 "); },
       "Error reading a numeric value at line 4.03: Floating point overflow in line 8 of the file.", 3},
      {"file ends in the wavelength lines", [](auto& l) { l.resize(6); },
       "Error reading Inputfile at line 4.01: the file ends after line 6.", 3},
      {"free-format value beyond single range", [](auto& l) { l[10] = "1e40 0.01 100 1 0 0 0"; },
       "Error reading a numeric value at line 5: Floating point overflow in line 11 of the file.", 3},
      {"more background terms than coefficients", [](auto& l) { l[4][15] = '7'; },
       "Error reading Inputfile at line 3: Invalid number of background terms (7 in column 16, where 0 to 3 are "
       "read) in line 5 of the file.",
       3},
      // Each entry takes a line of its own further on: a count the file cannot hold is refused before
      // anything is allocated for it.
      {"more scattering-table entries than the file has lines", [](auto& l) { l[1].replace(20, 4, "9999"); },
       "Error reading Inputfile at line 2: Invalid number of scattering-table entries in line 2 of the file.", 0},
      {"scattering-table entries of a later histogram", [](auto& l) { l[2].replace(20, 4, "9999"); },
       "Error reading Inputfile at line 2.01: Invalid number of scattering-table entries in line 3 of the file.", 1},
      // No histogram line is taken; the control and cycles lines are read from the next lines, and the
      // cycles line finds no histogram 1.
      {"histogram count below one", [](auto& l) { l[1].replace(0, 3, " -1"); },
       "An unindentified error in reading line 5: List index out of bounds (0) in line 4 of the file.", 0},
      {"histogram count far below one", [](auto& l) { l[1].replace(0, 3, "-99"); },
       "An unindentified error in reading line 5: List index out of bounds (0) in line 4 of the file.", 0},
  };
  for (const auto& c : cases) {
    // Each case damages its own copy, so the cases do not depend on their order.
    auto lines = good;
    c.damage(lines);
    TDialogResponder dialogs;
    TRietveld m;
    EXPECT_FALSE(ReadText(m, Join(lines))) << c.what;
    // Comparing the whole list also proves that a single message appeared, not one from each level
    // that the error passes through.
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{std::string("model.inp: ") + c.message}) << c.what;
    EXPECT_FALSE(m.Loaded);
    EXPECT_EQ(m.HistogramCount(), c.histograms) << c.what;
    EXPECT_EQ(m.PhaseCount(), 0) << c.what;
  }
}

TEST(InputFileErrors, AnUnfinishedPhaseIsNotAddedNorAreItsSamples) {
  TRietveld src;
  Build(src, 2, 2);
  src.Parameters.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
  auto lines = Lines(src.InputFileText());
  // Both phases have the same title, so the inner search finds the first and the outer one starts
  // a line later to find the second.
  const int second = FindLine(lines, "A new phase", FindLine(lines, "A new phase") + 1);
  lines.resize(static_cast<std::size_t>(second + 2));  // its title and one sample line
  TDialogResponder dialogs;
  TRietveld m;
  EXPECT_FALSE(ReadText(m, Join(lines)));
  EXPECT_TRUE(dialogs.Saw("Error reading Inputfile at line 5"));
  EXPECT_EQ(m.PhaseCount(), 1);
  // Two samples, one for each histogram with the finished phase 1. The sample line already read
  // for phase 2 leaves nothing behind.
  EXPECT_EQ(m.Samples.size(), 2u);
  EXPECT_TRUE(m.IsRefined(PhaseParam(TPhaseNo(1), ppScale)));  // codes read so far are resolved
}

// The regions beyond the fiftieth still have to be taken from the file, or they would be read as
// the next group. Histogram 2's zero and the phase title, which come later, show that the reader
// stays in step. Both histograms have 60 regions, but one message appears, for the first.
TEST(InputFile, MoreThanFiftyExcludedRegions) {
  TDialogResponder dialogs;
  TRietveld src;
  Build(src, 2, 1);
  for (const THistogramNo h : src.HistogramNumbers())
    for (int i = 0; i < 60; ++i) src.Histogram(h)->Excluded.Regions.Add(i, i + 0.5f);
  src.Histogram(THistogramNo(2))->Zero = 0.25f;
  src.Phase(TPhaseNo(1))->Title = "after the regions";
  TRietveld back;
  ASSERT_TRUE(ReadText(back, src.InputFileText()));
  EXPECT_EQ(back.Histogram(THistogramNo(1))->Excluded.Count(), 50);
  EXPECT_EQ(back.Histogram(THistogramNo(2))->Excluded.Count(), 50);
  // The first 50 are kept in order: the region at index 49 starts at x = 49.
  EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(1))->Excluded.Regions.GetX(49), 49);
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{"model.inp: Histogram 1 has 60 excluded regions; only the first 50 are kept."});
  EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(2))->Zero, 0.25f);
  EXPECT_EQ(back.Phase(TPhaseNo(1))->Title, "after the regions");
}

// The sample holds three rows, but the file may announce more. The rows beyond the third are read
// and dropped, and the space group and refinement checked at the end show that nothing after them
// moved.
TEST(InputFile, ExtraDislocationRowsAreReadAndDropped) {
  TRietveld src;
  Build(src, 1, 1);
  TSample& s = *src.FindSample(THistogramNo(1), TPhaseNo(1));
  s.BroadeningModel = bmDislocation;
  s.DislocationCount = 3;
  s.LorDis = {0.5f, 0.25f, 0.125f};
  src.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spLorDis3), true);
  src.Phase(TPhaseNo(1))->SpaceGroup = "P 63/m m c";
  auto lines = Lines(src.InputFileText());
  const int count = FindLine(lines, "       3");
  ASSERT_GT(count, 0);
  lines[static_cast<std::size_t>(count)] = "       5";
  // Besides values that would be noticed, the row carries the code 11, the number of the one
  // parameter really refined. If the code of a dropped row were used, the count of refined
  // parameters or the parameter's place could change.
  const std::string extra = "  9  9  9   9  9  9   9  9  9    9.00000   9.00000  9.0000  9.0000  11.000  11.000";
  // Goes in after the count line and its three real rows, that is at count + 4, so the extra rows
  // are the fourth and fifth.
  lines.insert(lines.begin() + count + 4, {extra, extra});
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  const TSample& b = *back.FindSample(THistogramNo(1), TPhaseNo(1));
  EXPECT_EQ(b.DislocationCount, 3);
  EXPECT_FLOAT_EQ(b.LorDis[2], 0.125f);
  EXPECT_EQ(back.Phase(TPhaseNo(1))->SpaceGroup, "P 63/m m c");
  EXPECT_TRUE(back.IsRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spLorDis3)));
  EXPECT_EQ(back.RefinedCount(), 1);
}

TEST(InputFile, WindowsLineEndsAndDecimalCommasReadAlike) {
  TRietveld src;
  BuildRoundTripModel(src);
  const std::string text = src.InputFileText();
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TRietveld a, b;
  ASSERT_TRUE(ReadText(a, text));
  ASSERT_TRUE(ReadText(b, crlf));
  EXPECT_EQ(DumpModel(b), DumpModel(a));
  EXPECT_EQ(b.Title, src.Title);  // no CR kept at the end of a line

  auto lines = Lines(text);
  // The comma stands where the point was, so the field keeps its eight columns and the rest of the
  // line does not move.
  lines[5].replace(0, 8, "1,540562");
  TRietveld c;
  ASSERT_TRUE(ReadText(c, Join(lines)));
  EXPECT_FLOAT_EQ(c.Histogram(THistogramNo(1))->Wavelength1, 1.540562f);
}

TEST(InputFile, TitlesAreCutAtCharacterBoundaries) {
  TRietveld m;
  Build(m, 1, 1);
  // The title has 80 bytes in the file. Cutting after byte 80 would leave half of the two-byte
  // character, so the whole character goes and 79 bytes remain.
  m.Title = std::string(79, 'a') + "é and more";  // 'é' takes bytes 80 and 81
  m.Phase(TPhaseNo(1))->Title = std::string(79, 'b') + "ü tail";
  const auto lines = Lines(m.InputFileText());
  EXPECT_EQ(lines[0], std::string(79, 'a'));
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_EQ(back.Title, std::string(79, 'a'));
  EXPECT_EQ(back.Phase(TPhaseNo(1))->Title, std::string(79, 'b'));
}

// ---------------------------------------------------------------------------
// Writing: no value spills into the next column; what cannot be held is reported.

TEST(InputFileWrite, WideValuesLoseDecimalsNotColumns) {
  TRietveld m;
  Build(m, 2, 1);
  m.Rmin = 12345.678f;
  // A normal value beside the wide one shows that the neighbouring field still starts in its own
  // column.
  m.Rmax = 2.5f;
  m.Histogram(THistogramNo(2))->Scale = 123456.78f;  // F12.4 needs 11 characters and keeps a blank before it
  m.Histogram(THistogramNo(2))->Stop = THistogramX(1234567.5f);
  // With the usual five decimals -123.456 would need ten characters for its eight columns. Three
  // decimals fit exactly and keep the value.
  m.FindSample(THistogramNo(1), TPhaseNo(1))->U = -123.456f;
  const auto lines = Lines(m.InputFileText());
  // 12345.678 with three decimals needs nine characters, so the writer gives up one decimal and
  // rounds to 12345.68.
  EXPECT_EQ(lines[3].substr(20, 16), "12345.68   2.500");
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_FLOAT_EQ(back.Rmin, 12345.68f);
  EXPECT_FLOAT_EQ(back.Rmax, 2.5f);
  EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(2))->Scale, 123456.78f);
  EXPECT_FLOAT_EQ(back.Histogram(THistogramNo(2))->Stop.Value(), 1234567.5f);
  EXPECT_FLOAT_EQ(back.FindSample(THistogramNo(1), TPhaseNo(1))->U, -123.456f);
}

// Every refinable value the file holds (each address the model has a value
// for whose number the writer's survey says the file keeps), set to values
// a refinement leaves, seven significant digits each (a width term of
// 1e-4, a coordinate, a cell length, a background term), comes back from
// the file to the last digit its column can show, and as the windows are
// told the file keeps it. The columns once cut U 0.000104457 to "0.00010",
// a coordinate 0.1877231 to "0.18772" and a cell length to four decimals.
TEST(InputFileWrite, EveryRefinableValueKeepsTheDigitsItsColumnHolds) {
  TDialogResponder dialogs;
  const float values[] = {1.04457e-4f, -8.75572e-4f, 2.948823e-3f, 0.1877231f, -0.09468381f,
                          2.800742f,   8.483068f,    -47.77968f,   129.3101f};
  std::set<std::string> fields;
  // Each pass starts one value further on, so over the nine passes a parameter meets large and
  // small, positive and negative values.
  for (std::size_t first = 0; first < std::size(values); ++first) {
    TRietveld m;
    BuildRoundTripModel(m);
    // Made before the values change. It finds a value's column by the address of the float, so it
    // belongs to this model and not to the one read back.
    const TInputFileColumns columns(m);
    std::vector<TParamAddress> written;
    std::set<const float*> seen;
    std::size_t k = first;
    for (int h = 0; h <= m.HistogramCount(); ++h)
      for (const int p : {0, 1, 2, ScatterPhase})
        for (int a = 0; a <= 2; ++a)
          for (int t = 1; t <= 40; ++t) {
            // The loops also run through combinations of numbers that no parameter has. Those give
            // no address, or an address without a value in this model, and are passed over below.
            const std::optional<TParamAddress> address = ParamAddressOfNumbers(h, p, a, t);
            float* v = address ? m.ValuePtr(*address, TValueAccess::Write) : nullptr;
            // The order of the tests matters: a null pointer must not get into the set, and a
            // float reached through two addresses is filled once, or the second value would
            // replace the first. An empty Text means that the file does not hold the value.
            if (!v || !seen.insert(v).second || !columns.Of(*v).Text) continue;
            *v = values[k++ % std::size(values)];
            written.push_back(*address);
          }
    const std::string text = m.InputFileText();  // the model now holds what it wrote (a Le Bail phase's PO)
    TRietveld back;
    ASSERT_TRUE(ReadText(back, text));
    for (const TParamAddress a : written) {
      const std::string field = ParameterDescription(TParameter(a, 0));
      // Collecting the descriptions guards the test itself: if the loops stopped finding
      // addresses, the checks would pass without testing anything, but the required number of
      // different fields would be missed.
      fields.insert(field);
      const float value = *m.ValuePtr(a, TValueAccess::Read), read = *back.ValuePtr(a, TValueAccess::Read);
      // Allows half a unit of the last digit the column can show for this value, plus a small
      // share of the value for the rounding of single precision.
      EXPECT_LE(std::fabs(read - value), ColumnHalfUnit(value, ColumnWidthOf(a)) + std::fabs(value) * 1e-7)
          << field << ": " << value << " read back as " << read;
      double kept = 0;
      // The text shown for the file's column is read as a number and must give exactly the float
      // that came back from the file, so the windows and the file agree to the last digit.
      EXPECT_TRUE(TryTextToDouble(TrimText(columns.Of(*m.ValuePtr(a, TValueAccess::Read)).Text(value)), kept));
      EXPECT_EQ(static_cast<float>(kept), read) << field << ": the windows are told another text";
    }
  }
  // Each line group's values: the histograms', the phases' and atoms', the samples' (time of flight and
  // dislocations among them) and the scattering entries'.
  EXPECT_GE(fields.size(), 140u);
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Texts()[0];
}

// Each change makes one value impossible to write in a model with one histogram and one phase. The
// save must fail as a whole, with one message that names the value and its owner, and leave the
// existing file alone.
TEST(InputFileWrite, AValueThatCannotFitStopsWritingAndKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(TRietveld&)> change;
    const char* fragment;
  } cases[] = {
      {"EPS", [](TRietveld& m) { m.EPS = 12345; }, "The value 12345 of EPS (cycles line)"},
      {"atom x", [](TRietveld& m) { m.Phase(TPhaseNo(1))->AddAtom(TAtom())->Position[0] = 1e9f; },
       "of x (phase 1, atom 1)"},
      {"cycles", [](TRietveld& m) { m.Cycles = 100000; }, "The value 100000 of Cycles"},
      {"flag", [](TRietveld& m) { m.PlotFile = 12; }, "of a control flag (control line)"},
      {"dislocation rows",
       [](TRietveld& m) {
         m.FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel = bmDislocation;
         // One more than the three rows a sample can hold. The reader drops rows beyond the third,
         // but the writer refuses the count.
         m.FindSample(THistogramNo(1), TPhaseNo(1))->DislocationCount = 4;
       },
       "of DislocationCount"},
      {"background kind", [](TRietveld& m) { m.Histogram(THistogramNo(1))->Background.Kind = 3; },
       "of the background model"},
      {"background kind too wide", [](TRietveld& m) { m.Histogram(THistogramNo(1))->Background.Kind = -1000; },
       "The value -1000 of the background model (histogram 1) does not fit its column"},
      // Each value names its owner: the cell is the phase's, written among
      // histogram 1's lines; the asymmetry limit the whole model's.
      {"cell length", [](TRietveld& m) { m.Phase(TPhaseNo(1))->B = 1e9f; },
       "The value 1E+9 of b (phase 1) does not fit"},
      {"cell angle",
       [](TRietveld& m) { m.Phase(TPhaseNo(1))->Gamma = TDegreesF(std::numeric_limits<float>::infinity()); },
       "The value inf of Gamma (phase 1) cannot be written"},
      {"asymmetry limit", [](TRietveld& m) { m.AsymLimit = 1e9f; },
       "The value 1E+9 of AsymLimit (general settings) does not fit"},
      {"sample value", [](TRietveld& m) { m.FindSample(THistogramNo(1), TPhaseNo(1))->PO = 1e9f; },
       "The value 1E+9 of PO (phase 1, histogram 1) does not fit"},
      {"coefficient 3",
       [](TRietveld& m) {
         TScatterFactor* e = m.Histogram(THistogramNo(1))->ScatterFactors.AddNew();
         e->Symbol = "CU  ";
         // Of the nine coefficients just the third is 0, and the message has to name it by its
         // number.
         e->Coefficients = {1, 2, 0, 4, 5, 6, 7, 8, 9};
       },
       "Scattering entry CU of histogram 1 has coefficient 3 equal to 0"},
      // A neutron histogram's scattering length kept in an X-ray histogram says what to do.
      {"a scattering length in an X-ray histogram",
       [](TRietveld& m) {
         TScatterFactor* e = m.Histogram(THistogramNo(1))->ScatterFactors.AddNew();
         e->Symbol = "SR  ";
         // An entry with FPrime and no coefficients is complete for neutrons, but the new
         // histogram here is an X-ray one.
         e->FPrime = 7.02f;
       },
       "the file was not written. An X-ray CW histogram's entry needs its form factor (a scattering length of a "
       "neutron histogram is none): give it its coefficients, or delete it, with Form Factors in the Histograms "
       "window."},
      {"no histogram", [](TRietveld& m) { m.Reset(); }, "The model has no histogram"},
      {"not a number",
       [](TRietveld& m) { m.FindSample(THistogramNo(1), TPhaseNo(1))->U = std::numeric_limits<float>::quiet_NaN(); },
       "The value nan of U (phase 1, histogram 1) cannot be written"},
      {"infinite wavelength",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->Wavelength1 = std::numeric_limits<float>::infinity(); },
       "The value inf of Wavelength1 (histogram 1) cannot be written"},
      {"infinite background coefficient",
       [](TRietveld& m) {
         m.Histogram(THistogramNo(1))->Background.Coefficients[2] = -std::numeric_limits<float>::infinity();
       },
       "The value -inf of a background coefficient"},
      {"calculation method",
       [](TRietveld& m) {
         m.Phase(TPhaseNo(1))->AddAtom(TAtom());
         m.Phase(TPhaseNo(1))->CalcMethod = 2;
       },
       "The value 2 of CalcMethod (phase 1)"},
      {"table end marker",
       [](TRietveld& m) {
         TScatterFactor* e = m.Histogram(THistogramNo(1))->ScatterFactors.AddNew();
         e->Symbol = "C";
         e->TableKind = 1;
         e->AddPoint(0, 6);
         // x = -100 is the mark that ends a table in the file, so a reader would take this point
         // for the end and lose it.
         e->AddPoint(-100, 1);
       },
       "Scattering entry C of histogram 1 has a table point at x = -100"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    // A file with known contents is there beforehand, so the last check can tell an untouched file
    // from one that was emptied or partly written.
    const std::string file = dir.Write("model.inp", "the user's file\n");
    TRietveld m;
    Build(m, 1, 1);
    c.change(m);
    TDialogResponder dialogs;
    EXPECT_FALSE(m.WriteInputFile(file)) << c.what;
    ASSERT_EQ(dialogs.Count(), 1u) << c.what;
    EXPECT_TRUE(dialogs.Saw(c.fragment)) << c.what << ": " << dialogs.Texts()[0];
    EXPECT_EQ(TTempDir::Read(file), "the user's file\n") << c.what;
  }
}

TEST(InputFileWrite, MissingSampleIsWrittenWithDefaults) {
  TDialogResponder dialogs;
  TRietveld m;
  Build(m, 2, 2);
  // Leaves a histogram and phase without a sample, though the file has lines for each pair.
  // Writing adds a default sample to the model as well, so the model and the file hold the same
  // four samples afterwards.
  m.DeleteSample(THistogramNo(2), TPhaseNo(1), TTestRemoval::Consent());
  TRietveld back;
  ASSERT_TRUE(ReadText(back, m.InputFileText()));
  EXPECT_TRUE(dialogs.Saw("Histogram 2 and phase 1 had no sample values; default values were written."));
  EXPECT_NE(m.FindSample(THistogramNo(2), TPhaseNo(1)), nullptr);
  EXPECT_EQ(back.Samples.size(), 4u);
  EXPECT_FLOAT_EQ(back.FindSample(THistogramNo(2), TPhaseNo(1))->U, 0.08f);
}

TEST(InputFileWrite, RatiosACodeCannotHoldAreReported) {
  TDialogResponder dialogs;
  TRietveld m;
  Build(m, 1, 1);
  // A code holds the ratio beside ten times the number, so a ratio has to stay below 10. With
  // number 1, 12.5 would give 10 + 12.5 = 22.5, which reads as number 2 with ratio 2.5. The writer
  // puts 12.5 in the file, number 1 with ratio 2.5.
  m.Parameters.AddConstraint(Member(PhaseParam(TPhaseNo(1), ppA)), Member(PhaseParam(TPhaseNo(1), ppC), 12.5f));
  TRietveld back;
  ASSERT_TRUE(ReadText(back, m.InputFileText()));
  EXPECT_TRUE(
      dialogs.Saw("The ratio 12.5 of constraint 1 (P  1: c) cannot be held by a refinement code; "
                  "it was written as 2.5."));
  EXPECT_FLOAT_EQ(m.Parameters.Constraints[0]->Second.Multiplier, 12.5f);  // the model keeps it
  ASSERT_EQ(back.ConstraintCount(), 1);
  EXPECT_FLOAT_EQ(back.Parameters.Constraints[0]->Second.Multiplier, 2.5f);
  EXPECT_TRUE(back.Parameters.Constraints[0]->First.HasAddress(PhaseParam(TPhaseNo(1), ppA)));
}

TEST(InputFileWrite, CodesFollowTheRefinementSet) {
  TRietveld m;
  Build(m, 1, 1);
  auto& pl = m.Parameters;
  pl.SetRefined(PhaseParam(TPhaseNo(1), ppA), true);
  // Switched on after the cell length, so it gets number 2 although the zero comes earlier in the
  // file. The numbers follow the refinement list, not the file.
  pl.SetRefined(HistogramParam(THistogramNo(1), hpZero), true);
  pl.Refined[1]->Multiplier = -2;
  pl.AddConstraint(Member(PhaseParam(TPhaseNo(1), ppA)), Member(PhaseParam(TPhaseNo(1), ppB), 1));
  pl.AddConstraint(Member(PhaseParam(TPhaseNo(1), ppA)), Member(PhaseParam(TPhaseNo(1), ppC), 1));
  const auto lines = Lines(m.InputFileText());
  EXPECT_EQ(lines[5], "       2");
  EXPECT_EQ(lines[6], "   0.000 -22.000");
  // The constrained lengths b and c share number 1 with a, so the three codes are alike. On
  // reading, the repeated number becomes two constraints, while the count of refined parameters
  // stays at 2.
  const int cell = FindLine(lines, "  11.000  11.000  11.000");
  EXPECT_GT(cell, 0);
  TRietveld back;
  ASSERT_TRUE(ReadText(back, Join(lines)));
  EXPECT_EQ(back.RefinedCount(), 2);
  EXPECT_EQ(back.ConstraintCount(), 2);
  EXPECT_DOUBLE_EQ(back.Parameters.GetCode(HistogramParam(THistogramNo(1), hpZero)), -22);
}

TEST(InputFileWrite, AFailedSaveSaysWhatFailedAndKeepsTheOldFile) {
  TDialogResponder dialogs;
  TTempDir dir;
  TRietveld m;
  Build(m, 1, 1);
  const std::string folder = dir.File("model.inp");
  // Makes a folder with the name of the file, so the second save fails for another reason than the
  // first, whose folder does not exist.
  ForceDirectories(folder);
  EXPECT_FALSE(m.WriteInputFile(dir.File("no/such/folder/model.inp")));
  EXPECT_FALSE(m.WriteInputFile(folder));
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{"Cannot save " + dir.File("no/such/folder/model.inp") +
                                          ": cannot create a temporary file in " + dir.File("no/such/folder") + " - " +
                                          std::strerror(ENOENT) + "; the file was not changed.",
                                      "Cannot save " + folder + ": it is a folder; the file was not changed."}));
  // Neither failed save may leave its temporary file behind.
  EXPECT_EQ(FindFiles(dir.Path(), "*"), std::vector<std::string>{});
}

// The file image tells whether a model changed: it is the text a save would
// write, made without touching the model. The round-trip model has what a
// save settles in the model (points and regions out of order, unpadded
// scattering symbols, a Le Bail phase's sample values, parameter numbers),
// here also a missing sample, whose note a save shows.
TEST(ModelFileImage, IsTheSavedTextAndLeavesTheModelAsItWas) {
  TRietveld m;
  BuildRoundTripModel(m);
  m.DeleteSample(THistogramNo(3), TPhaseNo(2), TTestRemoval::Consent());
  const std::string before = DumpModel(m);
  TDialogResponder dialogs;
  const std::optional<std::string> image = m.FileImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(DumpModel(m), before);
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  EXPECT_EQ(*image, m.InputFileText());
  // Proves that the model had something to settle. Without it, the earlier check that the image
  // changes nothing could pass on a model that was settled from the start.
  ASSERT_NE(DumpModel(m), before) << "the save settles the model";
  EXPECT_EQ(m.FileImage(), image) << "settled, it writes the same file";
}

// Every kind of change the file holds, made to a copy of a model, changes
// the copy's image and leaves the model and its image as they were.
TEST(ModelFileImage, EveryChangeTheFileHoldsShowsInTheImageOfACopyAlone) {
  TRietveld m;
  BuildRoundTripModel(m);
  // Without this call the first image would be compared with models that still had unsorted points
  // and missing numbers, and the dump would mix those differences with the change under test.
  m.InputFileText();  // settled, as a model read from its file is
  const std::string before = DumpModel(m);
  const std::optional<std::string> image = m.FileImage();
  ASSERT_TRUE(image);
  const struct {
    const char* What;
    std::function<void(TRietveld&)> Change;
  } changes[] = {
      {"the title", [](TRietveld& c) { c.Title += "!"; }},
      {"a value set by its address",
       [](TRietveld& c) { c.SetParameterValue(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 0.125f); }},
      {"a label's letters", [](TRietveld& c) { c.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Label = "al1 "; }},
      {"an atom added", [](TRietveld& c) { c.Phase(TPhaseNo(1))->AddAtom(TAtom()); }},
      {"an atom removed", [](TRietveld& c) { c.Phase(TPhaseNo(1))->Atoms.PopBack(TTestRemoval::Consent()); }},
      {"a cell length", [](TRietveld& c) { c.Phase(TPhaseNo(1))->C += 0.001f; }},
      {"a refinement switched off",
       [](TRietveld& c) { c.Parameters.SetRefined(HistogramParam(THistogramNo(1), hpZero), false); }},
      {"a constraint's ratio", [](TRietveld& c) { c.Parameters.Constraints[0]->Second.Multiplier = -2.5f; }},
      {"a background point", [](TRietveld& c) { c.Histogram(THistogramNo(1))->Background.Points.Items[0].Y += 1; }},
      {"an excluded region",
       [](TRietveld& c) { c.Histogram(THistogramNo(1))->Excluded.AddRegion(THistogramX(130), THistogramX(140)); }},
      {"a scattering entry",
       [](TRietveld& c) { c.Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1))->FPrime = 0.5f; }},
      {"an incident spectrum value",
       [](TRietveld& c) { c.Histogram(THistogramNo(2))->IncidentSpectrum.Spectrum[1] = 2; }},
      {"a sample's dislocation value",
       [](TRietveld& c) { c.FindSample(THistogramNo(1), TPhaseNo(1))->GausDis[1] = 0.75f; }},
      {"a histogram added", [](TRietveld& c) { c.NewHistogram(); }},
      {"a phase deleted", [](TRietveld& c) { c.DeletePhase(TPhaseNo(2), TTestRemoval::Consent()); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.What);
    const std::unique_ptr<TRietveld> copy = m.Copy();
    // The copy has its own serial but gives the same image before the change, so the difference
    // found afterwards comes from the change alone.
    EXPECT_NE(copy->Serial(), m.Serial());
    EXPECT_EQ(copy->FileImage(), image);
    change.Change(*copy);
    EXPECT_NE(copy->FileImage(), image);
    // The original has to keep its contents as well as its image. A copy that shared an atom, a
    // sample or a list with it would fail here.
    EXPECT_EQ(DumpModel(m), before);
    EXPECT_EQ(m.FileImage(), image);
  }
}

// A model the file cannot hold as it stands has no image, and nothing is
// said: the question is the save's to answer.
TEST(ModelFileImage, AModelThatCannotBeWrittenHasNone) {
  TDialogResponder dialogs;
  TRietveld m;
  Build(m, 1, 1);
  // The untouched model has an image, so the infinite cell length set next is what takes it away.
  ASSERT_TRUE(m.FileImage());
  m.Phase(TPhaseNo(1))->A = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(m.FileImage());
  // A model without a histogram cannot be written either, and here too the result is empty without
  // a message.
  EXPECT_FALSE(TRietveld().FileImage()) << "no histogram";
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
}

}  // namespace
