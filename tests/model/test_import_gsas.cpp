// Tests of the GSAS import: the fixture, columns, counts, record rules and refused files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/gsasimport.h"
#include "support/testlocale.h"
#include "test_import_support.h"

using namespace importtest;

namespace {

class GsasImport : public ::testing::Test {
protected:
  bool Import(const std::string& text, const std::string& name = "m.exp") {
    return ImportGSAS(Model, Dir.Write(name, text));
  }

  // What the imports said but their closing notes of what they leave to the
  // user, which every import that reads its file ends with.
  Texts Said() const {
    Texts said;
    for (const std::string& text : Dialogs.Texts())
      if (text.find(" was imported. Not carried over: ") == std::string::npos) said.push_back(text);
    return said;
  }

  TRietveld Model;
  TDialogResponder Dialogs;
  TTempDir Dir;
};

// A record as GSAS writes it: the 12-character key (names shorter than six
// characters right-aligned in columns 7-12: "CRS1   NATOM"), the values
// after it, blanks to column 80.
std::string Rec(const std::string& key, const std::string& values = "") {
  std::string r = key + values;
  if (r.size() < 80) r.resize(80, ' ');
  return r;
}

// The record GSAS writes last.
const std::string LastRecord = Rec("ZZZZZZZZZZZZ", "  Last EXP file record");

std::string Padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

// Values in fields of the given width, four decimals.
std::string F(std::initializer_list<double> values, int width = 10) {
  std::string s;
  for (double v : values) s += testlocale::CFormat("%*.4f", width, v);
  return s;
}

// The two records of an atom: type in columns 15-22, x, y, z and the site
// fraction in 23-62, the label in 63-72, the multiplicity in 73-74; then the
// displacements ("I": Uiso, "A": U11 .. U23) with their kind in column 75.
std::string AtomA(int p, int n, const std::string& type, double x, double y, double z, double fraction,
                  const std::string& label, int multiplicity) {
  const std::string values = "  " + Padded(type, 8) + F({x, y, z, fraction}) + Padded(label, 10) +
                             testlocale::CFormat("%2d 000", multiplicity);
  return Rec(testlocale::CFormat("CRS%d  AT%3dA", p, n), values);
}
std::string AtomB(int p, int n, char kind, std::initializer_list<double> u) {
  return Rec(testlocale::CFormat("CRS%d  AT%3dB", p, n), Padded(F(u), 62) + kind);
}

// The records, followed by those the model needs that they lack (a cell, a
// space group and the atom count of each phase they count, the instrument
// constants and scale of each histogram), of values the tests do not look at,
// and the last record.
std::string WithNeededRecords(const std::vector<std::string>& records) {
  int phases = 1, histograms = 1, highestHap = 0;
  for (const std::string& r : records) {
    if (r.rfind("CRS", 0) == 0 && r.size() > 3 && r[3] >= '1' && r[3] <= '9') phases = std::max(phases, r[3] - '0');
    if (r.rfind("HAP", 0) == 0 && r.size() >= 6) highestHap = std::max(highestHap, std::atoi(r.substr(4, 2).c_str()));
    if (r.rfind(" EXPR  NHST ", 0) == 0) histograms = std::max(1, std::atoi(r.substr(12).c_str()));
  }
  if (highestHap != 0) histograms = highestHap;
  std::vector<std::string> all = records;
  auto has = [&](const std::string& key) {
    return std::any_of(records.begin(), records.end(), [&](const std::string& r) { return r.rfind(key, 0) == 0; });
  };
  for (int p = 1; p <= phases; ++p) {
    const std::string crs = "CRS" + std::to_string(p);
    if (!has(crs + "  ABC   ")) all.push_back(Rec(crs + "  ABC   ", F({3.8, 3.8, 3.8})));
    if (!has(crs + "  ANGLES")) all.push_back(Rec(crs + "  ANGLES", F({90, 90, 90})));
    if (!has(crs + "  SG SYM")) all.push_back(Rec(crs + "  SG SYM", "  P 1"));
    if (!has(crs + "   NATOM")) {
      const auto atoms = std::count_if(records.begin(), records.end(), [&](const std::string& r) {
        return r.rfind(crs + "  AT", 0) == 0 && r.size() >= 12 && r[11] == 'A';
      });
      all.push_back(Rec(crs + "   NATOM", testlocale::CFormat("%5d", static_cast<int>(atoms))));
    }
  }
  for (int h = 1; h <= histograms; ++h) {
    const std::string hst = testlocale::CFormat("HST%3d", h);
    if (!has(hst + " ICONS")) all.push_back(Rec(hst + " ICONS", F({1.5406, 0, 0, 0, 0})));
    if (!has(hst + "HSCALE")) all.push_back(Rec(hst + "HSCALE", F({1}, 15)));
  }
  all.push_back(LastRecord);
  return Lines(all);
}

TEST_F(GsasImport, FixtureWithXrayAndTimeOfFlightHistograms) {
  ASSERT_TRUE(ImportGSAS(Model, FixturePath("two.exp")));
  // What the model does not take, and what a run needs: said once.
  EXPECT_EQ(Dialogs.Texts(),
            Texts{"two.exp was imported. Not carried over: the scale of histogram 2, a time-of-flight pattern, which "
                  "GSAS counts on a scale of its own: refine it first; the refinement flags. Before a run: choose "
                  "the data files beside Data in the refinement window; tick what is to be refined (Parameters "
                  "window), the scales and background terms first: nothing is refined until then."});
  EXPECT_TRUE(Model.Loaded);
  // The fixture's records are 80 columns wide: the texts keep their blanks.
  EXPECT_EQ(Model.Title, Padded("Two histograms, two phases", 66));
  EXPECT_EQ(Model.PrintU, 1);
  ASSERT_EQ(Model.HistogramCount(), 2);
  ASSERT_EQ(Model.PhaseCount(), 2);
  EXPECT_EQ(Model.Samples.size(), 4u);
  EXPECT_EQ(Model.RefinedCount(), 0);
  EXPECT_EQ(Model.BackTerms, 1);

  const THistogram& x = *Model.Histogram(THistogramNo(1));
  EXPECT_EQ(x.Job, jobXrayData);
  EXPECT_EQ(x.Profile, profVoigtHoward);  // GSAS type 2: a Voigt with Howard's asymmetry
  EXPECT_FLOAT_EQ(x.Wavelength1, 1.5406f);
  EXPECT_FLOAT_EQ(x.Zero, -0.015f);  // centidegrees
  EXPECT_FLOAT_EQ(x.Ratio, 0.5f);    // ICONS columns 68-77 blank: GSAS's 0.5
  // POLA 0.5 of form 0, (1 - POLA) + POLA cos^2 2theta: 1 + cos^2 2theta,
  // with the 1 - POLA in the scale.
  EXPECT_FLOAT_EQ(x.Polarisation, 1.0f);
  EXPECT_FLOAT_EQ(x.Scale, 1.0f);  // folded into the phase scales
  ASSERT_EQ(x.Excluded.Count(), 1);
  EXPECT_FLOAT_EQ(x.Excluded.Regions.GetY(0), 10.0f);
  EXPECT_EQ(x.Background.Kind, bkUserPoints);  // three fixed points
  ASSERT_EQ(x.Background.PointCount(), 3);
  EXPECT_FLOAT_EQ(x.Background.Points.GetY(1), 80.25f);

  const THistogram& tof = *Model.Histogram(THistogramNo(2));
  EXPECT_EQ(tof.Job, jobTOFData);
  EXPECT_EQ(tof.Profile, profJorgensenTOF);
  EXPECT_FLOAT_EQ(tof.Wavelength1, 7000.0f);  // DIFC
  EXPECT_FLOAT_EQ(tof.Wavelength2, -2.5f);
  EXPECT_FLOAT_EQ(tof.Zero, 3.0f);  // not divided
  // GSAS's scales are the engine's times 200 V / (1 - POLA) (X-ray) and
  // 20000 V (neutrons); a time-of-flight scale stays GSAS's: 2.5 over the
  // engine's scale of histogram 1, HSCALE 2 x (1 - 0.5) / 200.
  const double xrayScale = 2 * 0.5 / 200;
  EXPECT_FLOAT_EQ(tof.Scale, static_cast<float>(2.5 / xrayScale));
  EXPECT_EQ(tof.Background.Kind, bkAmorphous);

  const TPhase& si = *Model.Phase(TPhaseNo(1));
  EXPECT_EQ(si.Title, Padded("Silicon standard", 66));
  EXPECT_EQ(si.SpaceGroup, Padded("F D 3 M", 20));
  EXPECT_FLOAT_EQ(si.A, 5.431f);
  // The phase's last PHSFR, 0.75, over its cell's volume, times histogram 1's scale.
  EXPECT_FLOAT_EQ(si.Scale, static_cast<float>(0.75 / (5.431 * 5.431 * 5.431) * xrayScale));
  ASSERT_EQ(si.AtomCount(), 1);
  EXPECT_EQ(si.Atom(TAtomNo(1))->AtomType, "SI  ");
  EXPECT_EQ(si.Atom(TAtomNo(1))->Label, "SI1 ");
  EXPECT_FLOAT_EQ(si.Atom(TAtomNo(1))->Position[0], 0.125f);
  EXPECT_FLOAT_EQ(si.Atom(TAtomNo(1))->N, 0.025f);  // fraction 0.6 times multiplicity 8, over M = 192
  EXPECT_NEAR(si.Atom(TAtomNo(1))->B, 0.78957f, 1e-6);

  const TPhase& rutile = *Model.Phase(TPhaseNo(2));
  EXPECT_EQ(rutile.SpaceGroup, Padded("P 42/M N M", 20));
  ASSERT_EQ(rutile.AtomCount(), 2);
  EXPECT_FLOAT_EQ(rutile.Atom(TAtomNo(1))->B, 0.6f);  // anisotropic atom keeps the default B
  // U_ij as the terms of exp(-(B11 h^2 + ... + 2 B12 h k ...)): 2 pi^2 a*_i a*_j U_ij.
  const double twoPiSquared = 2 * std::acos(-1.0) * std::acos(-1.0), aStar = 1 / 4.5937, cStar = 1 / 2.9587;
  EXPECT_NEAR(rutile.Atom(TAtomNo(1))->B11, twoPiSquared * aStar * aStar * 0.01, 1e-7);
  EXPECT_NEAR(rutile.Atom(TAtomNo(1))->B33, twoPiSquared * cStar * cStar * 0.02, 1e-7);
  EXPECT_NEAR(rutile.Atom(TAtomNo(1))->B12, twoPiSquared * aStar * aStar * -0.01, 1e-7);
  EXPECT_EQ(rutile.Atom(TAtomNo(1))->B13, 0.0f);
  EXPECT_NEAR(rutile.Atom(TAtomNo(2))->B, 0.03 * 78.957, 1e-6);
  EXPECT_FLOAT_EQ(rutile.Scale, static_cast<float>(1.25 / (4.5937 * 4.5937 * 2.9587) * xrayScale));
  EXPECT_FLOAT_EQ(rutile.Atom(TAtomNo(1))->N, 2.0f / 16);  // full 2a and 4f sites of P 42/m n m
  EXPECT_FLOAT_EQ(rutile.Atom(TAtomNo(2))->N, 4.0f / 16);

  const TSample& s11 = *Model.FindSample(THistogramNo(1), TPhaseNo(1));
  // GU, GV: Gaussian variances in centidegrees squared, to squared FWHM in degrees squared.
  EXPECT_FLOAT_EQ(s11.U, static_cast<float>(2.5 * 8 * std::log(2.0) / 1e4));
  EXPECT_FLOAT_EQ(s11.V, static_cast<float>(-1.25 * 8 * std::log(2.0) / 1e4));
  // PREFO1: the ratio, the axis's fraction, then its h, k, l.
  EXPECT_FLOAT_EQ(s11.PO, 1.1f);
  EXPECT_EQ((std::vector<float>{s11.POH, s11.POK, s11.POL}), (std::vector<float>{0, 0, 1}));
  EXPECT_FLOAT_EQ(s11.Extinction, 0.5f);
  EXPECT_FLOAT_EQ(s11.UL, 1.0f);
  const TSample& s21 = *Model.FindSample(THistogramNo(2), TPhaseNo(1));
  EXPECT_FLOAT_EQ(s21.UL, 1.0f);  // SPAXIS reaches every histogram
  EXPECT_FLOAT_EQ(s21.TOFAlpha2, 0.25f);
  EXPECT_FLOAT_EQ(s21.TOFBeta2, 0.125f);
  EXPECT_FLOAT_EQ(s21.U, 10.5f);  // not divided
  EXPECT_FLOAT_EQ(s21.Uaniso, 1.5f);

  // The input file holds U, V, W to five decimals: a save keeps them to that,
  // and the saved model reads back exactly.
  const std::string saved = Dir.File("saved.inp");
  ASSERT_TRUE(Model.WriteInputFile(saved));
  TRietveld back;
  ASSERT_TRUE(back.ReadInputFile(saved));
  for (const auto t : ParamTypes(spU, spW))
    EXPECT_NEAR(*back.FindSample(THistogramNo(1), TPhaseNo(1))->Value(t),
                *Model.FindSample(THistogramNo(1), TPhaseNo(1))->Value(t), 5e-6)
        << t;
  EXPECT_EQ(Said(), Texts{});
  ExpectInputFileRoundTrip(back, Dir);
}

// The title, phase name and space group are the record's columns as they
// stand: an 80-column record keeps its blanks, a longer one is cut.
TEST_F(GsasImport, TitleNameAndSpaceGroupAreTheirColumns) {
  const std::string tail = std::string(40, 'x');  // beyond column 80
  const struct {
    std::string Values;  // from column 13
    std::string Title, PhaseName, SpaceGroup;
  } cases[] = {
      {"  Lead sulphate" + std::string(53, ' '), "Lead sulphate" + std::string(53, ' '),
       "Lead sulphate" + std::string(53, ' '), "LEAD SULPHATE       "},
      {"   p 21/c", Padded(" p 21/c", 66), Padded(" p 21/c", 66), Padded(" P 21/C", 20)},
      {"  " + std::string(66, 'a') + tail, std::string(66, 'a'), std::string(66, 'a'), std::string(20, 'A')},
      {"  ", std::string(66, ' '), std::string(66, ' '), std::string(20, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Values);
    ASSERT_TRUE(Import(WithNeededRecords(
        {Rec("      DESCR ", c.Values), Rec("CRS1    PNAM", c.Values), Rec("CRS1  SG SYM", c.Values)})));
    EXPECT_EQ(Model.Title, c.Title);
    EXPECT_EQ(Model.Phase(TPhaseNo(1))->Title, c.PhaseName);
    EXPECT_EQ(Model.Phase(TPhaseNo(1))->SpaceGroup, c.SpaceGroup);
  }
}

TEST_F(GsasImport, CountsOfHistogramsAndPhases) {
  // The highest HAP histogram wins over NHST; a file whose records name no
  // phase still has one.
  ASSERT_TRUE(Import(WithNeededRecords({Rec(" EXPR  NHST ", "    2"), Rec("HAP1 1PHSFR ", F({0.5}, 15))})));
  EXPECT_EQ(Model.HistogramCount(), 1);
  EXPECT_EQ(Model.PhaseCount(), 1);
  EXPECT_EQ(Model.Samples.size(), 1u);

  ASSERT_TRUE(Import(WithNeededRecords({Rec(" EXPR  NHST ", "    3"), Rec("CRS3  ABC   ", F({1, 2, 3}))})));
  EXPECT_EQ(Model.HistogramCount(), 3);
  EXPECT_EQ(Model.PhaseCount(), 3);
  EXPECT_EQ(Model.Samples.size(), 9u);
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(3))->C, 3.0f);
  EXPECT_EQ(Said(), Texts{});
}

TEST_F(GsasImport, RecordRules) {
  ASSERT_TRUE(Import(WithNeededRecords({
      Rec(" EXPR  NHST ", "    2"),
      Rec(" EXPR  HTYP1", "  PXC  PNT"),
      Rec("CRS1  SG SYM", "  P 21/c"),
      AtomB(1, 1, 'I', {0.5}),  // before any atom: ignored
      AtomA(1, 1, "O", 0.1, 0.2, 0.3, 0.5, "O1", 2),
      AtomB(1, 1, 'I', {0.01}),
      Rec("HST  2 ICONS", F({5000, 0, 12.5, 0, 0.5})),  // time of flight: no K alpha 2 ratio
      Rec("HST  1 ICONS", F({1.5, 1.5, 12.5})),
      Rec("HST  0HSCALE", F({9}, 15)),
      Rec("HST  3HSCALE", F({9}, 15)),
      Rec("HST  1HSCALE", F({3}, 15)),
      Rec("HST  1BAKGD ", "    3    6"),
      Rec("HAP1 1PRCF  ", "    1   18"),
      Rec("HAP1 2PRCF  ", "    1   18"),
      Rec("HAP1 1PRCF 1", F({1000, 2000, 3000}, 15)),
  })));
  EXPECT_EQ(Said(), Texts{});
  const TAtom& o = *Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1));
  EXPECT_EQ(Model.Phase(TPhaseNo(1))->AtomCount(), 1);
  EXPECT_FLOAT_EQ(o.N, 0.25f);  // fraction 0.5 x multiplicity 2 / M = 4
  EXPECT_FLOAT_EQ(o.B, 0.78957f);
  EXPECT_EQ(Model.Histogram(THistogramNo(2))->Job, jobTOFData);
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(2))->Zero, 12.5f);
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(2))->Ratio, 0.0f);
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(1))->Zero, 0.125f);
  // Two wavelengths and no ratio (columns 68-77): GSAS's 0.5; no POLA, no polarisation.
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(1))->Ratio, 0.5f);
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(1))->Polarisation, 0.0f);
  // HSCALE 3 of histogram 1, as the engine's (over 200 and the default
  // cell's volume), lives on in the phase scale and, divided, in histogram 2's.
  const double scale = 3.0 / 200 / (3.8 * 3.8 * 3.8);
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(1))->Scale, 1.0f);
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->Scale, static_cast<float>(scale * TPhase().Scale));
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(2))->Scale, static_cast<float>(1 / (3.0 / 200)));
  EXPECT_EQ(Model.Histogram(THistogramNo(1))->Background.Kind, bkAmorphous);
  EXPECT_EQ(Model.BackTerms, 0);
  EXPECT_EQ(Model.Histogram(THistogramNo(1))->Profile, profPseudoVoigtRiet);
  EXPECT_EQ(Model.Histogram(THistogramNo(2))->Profile, profJorgensenTOF);
  EXPECT_FLOAT_EQ(Model.FindSample(THistogramNo(1), TPhaseNo(1))->W,
                  static_cast<float>(3000 * 8 * std::log(2.0) / 1e4));
}

// ICONS of a constant-wavelength histogram: columns 53-62 the polarisation
// fraction POLA, 63-67 its form, 68-77 the K alpha 2 / K alpha 1 ratio (blank:
// GSAS's 0.5). Form 0, (1 - POLA) + POLA cos^2 2theta, is the model's 1 + P
// cos^2 2theta with P = POLA / (1 - POLA) and 1 - POLA in the scale; another
// form is kept out and said. Neutrons are not polarised. HSCALE 4, the
// default cell (3.8 A cubic) and phase scale: the phase scale times 4 / 200 /
// V times the factor.
TEST_F(GsasImport, PolarisationAndRatioOfTheInstrumentConstants) {
  const struct {
    const char* What;
    const char* Type;       // HTYP
    std::string Constants;  // ICONS from column 13
    float Polarisation, Ratio, Factor;
    const char* NotCarried;  // a phrase of the closing note, or none
  } cases[] = {
      {"unpolarised, GSAS's ratio", "PXC", F({1.5405, 1.5443, 0, 0, 0.5}) + "    0", 1, 0.5f, 0.5f, nullptr},
      {"a monochromator's POLA", "PXC", F({1.5405, 1.5443, 0, 0, 0.3}) + "    0", 0.3f / 0.7f, 0.5f, 0.7f, nullptr},
      {"a ratio of its own", "PXC", F({1.5405, 1.5443, 0, 0, 0}) + "    0" + F({0.25}), 0, 0.25f, 1, nullptr},
      {"one wavelength", "PXC", F({1.5405, 0, 0, 0, 0.5}) + "    0" + F({0.5}), 1, 0, 0.5f, nullptr},
      {"another form", "PXC", F({1.5405, 1.5443, 0, 0, 0.8}) + "    1", 0, 0.5f, 1,
       "the polarisation of histogram 1 (POLA 0.8 of form 1)"},
      {"a form that is no number", "PXC", F({1.5405, 1.5443, 0, 0, 0.5}) + "    x", 0, 0.5f, 1,
       "the polarisation of histogram 1 (POLA 0.5 of form -1)"},
      {"neutrons", "PNC", F({1.909, 0, -2, 0, 0.5}) + "    0" + F({0.5}), 0, 0, 0.01f, nullptr},
  };
  const double volume = 3.8 * 3.8 * 3.8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Dialogs.Clear();
    ASSERT_TRUE(Import(WithNeededRecords({Rec(" EXPR  HTYP1", std::string("  ") + c.Type),
                                          Rec("HST  1 ICONS", c.Constants), Rec("HST  1HSCALE", F({4}, 15))})));
    const THistogram& h = *Model.Histogram(THistogramNo(1));
    EXPECT_FLOAT_EQ(h.Polarisation, c.Polarisation);
    EXPECT_FLOAT_EQ(h.Ratio, c.Ratio);
    EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->Scale,
                    static_cast<float>(TPhase().Scale * 4.0 / 200 / volume * c.Factor));
    ASSERT_EQ(Dialogs.Count(), 1u);
    EXPECT_EQ(Dialogs.Last().Text.find(c.NotCarried ? c.NotCarried : "the polarisation") != std::string::npos,
              c.NotCarried != nullptr)
        << Dialogs.Last().Text;
  }
}

TEST_F(GsasImport, UndeclaredPhasesAndHistogramsAreReportedOnce) {
  ASSERT_TRUE(Import(WithNeededRecords({
      Rec(" EXPR  NHST ", "    1"),
      Rec("CRS1  ABC   ", F({4, 4, 4})),
      Rec("HAP3 1PHSFR ", F({0.5}, 15)),  // phase 3 is not counted
      Rec("HAP1 0PHSFR ", F({0.5}, 15)),  // histogram 0 has no samples
      Rec("CRS0  ABC   ", F({9, 9, 9})),
      Rec("CRSX  ABC   ", F({9, 9, 9})),
      Rec("HAP1 1PHSFR ", F({0.25}, 15)),
  })));
  EXPECT_EQ(Said(),
            Texts{"Records of m.exp that name a phase the file does not count, or a histogram without samples, were "
                  "ignored (the first at line 3: \"HAP3 1PHSFR \")."});
  EXPECT_TRUE(Model.Loaded);
  EXPECT_EQ(Model.PhaseCount(), 1);
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->A, 4.0f);
  // PHSFR 0.25 as the engine's: over 200 and the cell's volume.
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->Scale, static_cast<float>(0.25 / 200 / 64));
}

TEST_F(GsasImport, FilesThatAreNoExperimentFileAreRefused) {
  const struct {
    std::string Text;
    std::string Expected;
  } cases[] = {
      {"", "the file is empty"},
      {"TITL a Shelx file\nCELL 1 2 3 4 5 6 7\n", "it holds no experiment records"},
      {std::string("HST\0\n", 5), "it holds binary data"},
      {Rec(" EXPR  NHST ", "99999") + "\n", "line 1: 99999 histograms, more than an experiment file can number"},
      {Rec(" EXPR  NHST ", "  two") + "\n", "line 1, columns 13-17: \"two\" is not a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    FillSomething(Model);
    const std::string before = DumpModel(Model);
    Dialogs.Clear();
    EXPECT_FALSE(Import(c.Text));
    ASSERT_EQ(Dialogs.Count(), 1u);
    EXPECT_EQ(Dialogs.Last().Text, "m.exp is not a GSAS experiment file (" + c.Expected + "). The model is unchanged.");
    EXPECT_EQ(DumpModel(Model), before);
    EXPECT_FALSE(Model.Loaded);
  }

  FillSomething(Model);
  Dialogs.Clear();
  EXPECT_FALSE(ImportGSAS(Model, Dir.File("none.exp")));
  EXPECT_EQ(Dialogs.Texts(), Texts{"none.exp: File does not exist"});
  EXPECT_EQ(Model.Title, "Kept");
}

// A record that cannot be read ends the import and leaves the model as it was,
// not half replaced by the records before it.
TEST_F(GsasImport, BadValuesAndCutRecordsEndTheRead) {
  const std::string head = Lines({Rec(" EXPR  NHST ", "    1"), Rec("CRS1   NATOM", "    0"),
                                  Rec("CRS1  ABC   ", F({4, 4, 4})), Rec("CRS1  SG SYM", "  P 1"),
                                  Rec("HST  1 ICONS", F({1.5406, 0, 0, 0, 0})), Rec("HST  1HSCALE", F({1}, 15))});
  // The record as the file holds it, without blanks to column 80.
  auto cut = [](const std::string& key, const std::string& values) { return key + values; };
  const struct {
    std::string Last;
    std::string Message;
  } cases[] = {
      {Rec("CRS1  ANGLES", F({90, 90}) + " ninety!!!"),
       "Error reading a numeric value at line 7: line 7, columns 33-42: \"ninety!!!\" is not a number"},
      {Rec("CRS1  ANGLES", F({90}) + "     1e+40"),
       "Error reading a numeric value at line 7: line 7, columns 23-32: \"1e+40\" is too large"},
      // The file ends inside the third angle, or before it: no line end after it.
      {cut("CRS1  ANGLES", F({90, 90}) + "  90.0"),
       "Error reading Inputfile at line 7: line 7, columns 33-42: the file ends inside this field"},
      {cut("CRS1  ANGLES", F({90, 90})),
       "Error reading Inputfile at line 7: line 7, columns 33-42: the file ends before the end of this field"},
      {cut("CRS1  ANGLES", F({90, 90}) + "   "),
       "Error reading Inputfile at line 7: line 7, columns 33-42: the file ends before the end of this field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Last);
    FillSomething(Model);
    const std::string before = DumpModel(Model);
    Dialogs.Clear();
    EXPECT_FALSE(Import(head + c.Last));
    EXPECT_EQ(Dialogs.Texts(), Texts{"m.exp: " + c.Message + ". The model is unchanged."});
    EXPECT_FALSE(Model.Loaded);
    EXPECT_EQ(DumpModel(Model), before);
  }
  // A complete last record without a line end is fine.
  Dialogs.Clear();
  EXPECT_TRUE(Import(head + Rec("CRS1  ANGLES", F({90, 90, 120})) + "\n" + LastRecord));
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->Gamma.Degrees(), 120.0f);
  EXPECT_EQ(Said(), Texts{});
}

// Older GSAS versions write the SPAXIS indices as reals: a whole-valued real
// is that index, anything else 0, and the records after it are still read.
TEST_F(GsasImport, SpaxisIndicesWrittenAsReals) {
  const struct {
    const char* Columns;
    float H, K, L;
  } cases[] = {
      {"    0    0    1", 0, 0, 1},
      {"   1.   1.   1.", 1, 1, 1},
      {"  1.0 -2.0  0.0", 1, -2, 0},
      {"  0.5    x    1", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Columns);
    Dialogs.Clear();
    ASSERT_TRUE(Import(WithNeededRecords(
        {Rec(" EXPR  NHST ", "    2"), Rec("CRS1  SPAXIS", c.Columns), Rec("CRS1  ABC   ", F({4, 5, 6}))})));
    EXPECT_EQ(Said(), Texts{});
    for (const THistogramNo h : Model.HistogramNumbers()) {
      const TSample& s = *Model.FindSample(h, TPhaseNo(1));
      EXPECT_EQ((std::vector<float>{s.UH, s.UK, s.UL}), (std::vector<float>{c.H, c.K, c.L})) << h;
    }
    EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->C, 6.0f);
  }
}

// The occupancies need the space group of the phase: one the library does
// not know keeps fraction x multiplicity and says so, once. A histogram-1
// scale that cannot be folded is reported, not dropped.
TEST_F(GsasImport, UnknownGroupAndUnfoldableScaleAreReported) {
  ASSERT_TRUE(Import(WithNeededRecords({
      Rec(" EXPR  NHST ", "    1"),
      Rec("CRS1  SG SYM", "  Q 99 z"),
      AtomA(1, 1, "O", 0.1, 0.2, 0.3, 0.5, "O1", 2),
      AtomA(1, 2, "O", 0.3, 0.2, 0.3, 1.0, "O2", 1),
      Rec("HST  1HSCALE", F({0}, 15)),
  })));
  EXPECT_EQ(Said(),
            (Texts{"m.exp: The space group of phase 1 (\"Q 99 Z\") is not known: its atom occupancies are kept as "
                   "fraction times site multiplicity.",
                   "m.exp: The scale of histogram 1 (HSCALE 0) cannot be kept: the model keeps it, but an engine input "
                   "file saves 1 in its place."}));
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->N, 1.0f);
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->Atom(TAtomNo(2))->N, 1.0f);

  // A fold whose product would leave the single range is not made either.
  Dialogs.Clear();
  ASSERT_TRUE(
      Import(WithNeededRecords({Rec("HAP1 1PHSFR ", "          1e+30"), Rec("HST  1HSCALE", "          1e+30")})));
  EXPECT_EQ(Said().size(), 1u);
  EXPECT_FLOAT_EQ(Model.Histogram(THistogramNo(1))->Scale, 1e30f / 200);
  EXPECT_FLOAT_EQ(Model.Phase(TPhaseNo(1))->Scale, static_cast<float>(1e30 / (3.8 * 3.8 * 3.8)));
}

// An experiment file as GSAS writes it: records of 80 characters in the
// order of their keys, the last record last, so a file cut anywhere loses
// the histogram's records last.
std::string AnglesiteExp() {
  return Lines({
      Rec("     VERSION", "    6"),
      Rec("      DESCR ", "  Anglesite, one X-ray histogram"),
      Rec(" EXPR  HTYP1", "  PXC"),
      Rec(" EXPR  NHST ", "    1"),
      Rec("CRS1    PNAM", "  Anglesite"),
      Rec("CRS1   NATOM", "    3"),
      Rec("CRS1  ABC   ", F({8.482, 5.398, 6.959}) + "    N    0"),
      Rec("CRS1  ANGLES", F({90, 90, 90})),
      AtomA(1, 1, "PB", 0.1879, 0.25, 0.167, 1, "PB1", 4),
      AtomB(1, 1, 'I', {0.015}),
      AtomA(1, 2, "S", 0.0633, 0.25, 0.6842, 1, "S1", 4),
      AtomB(1, 2, 'I', {0.008}),
      AtomA(1, 3, "O", 0.908, 0.25, 0.596, 1, "O1", 4),
      AtomB(1, 3, 'I', {0.012}),
      Rec("CRS1  SG SYM", "  P n m a"),
      Rec("HAP1 1PHSFR ", F({0.0015}, 15) + "    N    0"),
      Rec("HAP1 1PRCF  ", "    2   18  0.010000    0"),
      Rec("HAP1 1PRCF 1", F({2.5, -1.25, 0.75, 0}, 15)),
      Rec("HST  1 ICONS", F({1.5406, 1.5444, -1.5, 0, 0.5})),
      Rec("HST  1 IRAD ", "    3"),
      Rec("HST  1 NEXC ", "    1"),
      Rec("HST  1 NFXB ", "    2"),
      Rec("HST  1BAKGD ", "    1    6    Y    0    Y"),
      Rec("HST  1EXC  1", F({0, 10})),
      Rec("HST  1FXB  1", F({10, 120.5})),
      Rec("HST  1FXB  2", F({90, 60.125})),
      Rec("HST  1HSCALE", F({2}, 15) + "    Y    0"),
      Rec("HST  1TRNGE ", F({10, 120})),
      LastRecord,
  });
}

// A file cut short is refused, naming what it lacks, and leaves the model as
// it was; it is never read as a model with less in it. Whatever the place of
// the cut: before the end of the last record the file is refused, naming the
// records the model needs that it lacks, or else the last record.
TEST_F(GsasImport, AFileCutAnywhereIsRefusedUntilItHoldsWhatTheModelNeeds) {
  const std::string whole = AnglesiteExp();
  ASSERT_TRUE(Import(whole));
  EXPECT_EQ(Said(), Texts{});
  ASSERT_EQ(Model.Phase(TPhaseNo(1))->AtomCount(), 3);
  ASSERT_EQ(Model.Histogram(THistogramNo(1))->Background.PointCount(), 2);
  const std::string wholeModel = DumpModel(Model);

  auto at = [&](const std::string& key) { return whole.find("\n" + key) + 1; };
  const std::string needs = "m.exp: Error reading Inputfile at line ";
  const struct {
    const char* Where;
    std::string Text;
    std::string Message;
  } cases[] = {
      {"at 203 bytes, inside the third record", whole.substr(0, 203),
       needs + "3: the file ends before the records the model needs (phase 1 has no ABC, ANGLES, SG SYM or NATOM "
               "record; histogram 1 has no ICONS or HSCALE record). The model is unchanged."},
      {"before the second atom", whole.substr(0, at("CRS1  AT  2A")),
       needs + "10: the file ends before the records the model needs (phase 1 has no SG SYM record; phase 1 counts "
               "3 atoms (NATOM), the file holds 1; histogram 1 has no ICONS or HSCALE record). The model is "
               "unchanged."},
      {"inside the second atom's y", whole.substr(0, at("CRS1  AT  2A") + 40),
       needs + "11: line 11, columns 63-66: the file ends before the end of this field. The model is unchanged."},
      {"before the space group", whole.substr(0, at("CRS1  SG SYM")),
       needs + "14: the file ends before the records the model needs (phase 1 has no SG SYM record; histogram 1 "
               "has no ICONS or HSCALE record). The model is unchanged."},
      {"inside the space group", whole.substr(0, at("CRS1  SG SYM") + 17),
       needs + "15: line 15, columns 15-34: the file ends before the end of this field. The model is unchanged."},
      {"between two background points", whole.substr(0, at("HST  1FXB  2")),
       needs + "25: the file ends before the records the model needs (histogram 1 has no HSCALE record; histogram 1 "
               "counts 2 fixed background points (NFXB), the file holds 1). The model is unchanged."},
      {"inside the scale", whole.substr(0, at("HST  1HSCALE") + 25),
       needs + "27: line 27, columns 13-27: the file ends inside this field. The model is unchanged."},
      {"after the scale's label", whole.substr(0, at("HST  1HSCALE") + 12),
       needs + "27: line 27, columns 13-27: the file ends before the end of this field. The model is unchanged."},
      {"after the scale", whole.substr(0, at("HST  1TRNGE ")),
       needs + "27: the file ends before its last record (\"ZZZZZZZZZZZZ  Last EXP file record\"), so it was cut "
               "short. The model is unchanged."},
      {"inside the last record", whole.substr(0, at("ZZZZZZZZZZZZ") + 20),
       needs + "29: the file ends before its last record (\"ZZZZZZZZZZZZ  Last EXP file record\"), so it was cut "
               "short. The model is unchanged."},
      {"a file with the second atom cut out", whole.substr(0, at("CRS1  AT  2A")) + whole.substr(at("CRS1  AT  3A")),
       needs + "27: the file ends before the records the model needs (phase 1 counts 3 atoms (NATOM), the file "
               "holds 2). The model is unchanged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    FillSomething(Model);
    const std::string before = DumpModel(Model);
    Dialogs.Clear();
    EXPECT_FALSE(Import(c.Text));
    EXPECT_EQ(Dialogs.Texts(), Texts{c.Message});
    EXPECT_EQ(DumpModel(Model), before);
    EXPECT_FALSE(Model.Loaded);
  }
  // The file of the other tests, cut after its second atom.
  FillSomething(Model);
  Dialogs.Clear();
  EXPECT_FALSE(ImportGSAS(Model, FixturePath("cut.exp")));
  EXPECT_EQ(Dialogs.Texts(),
            Texts{"cut.exp: Error reading Inputfile at line 10: the file ends before the records the "
                  "model needs (phase 1 has no SG SYM record; phase 1 counts 3 atoms (NATOM), the "
                  "file holds 2; histogram 1 has no ICONS or HSCALE record). The model is unchanged."});
  EXPECT_EQ(Model.Title, "Kept");

  // Every place of a cut: only the last record whole makes the file whole.
  const size_t needed = at("ZZZZZZZZZZZZ") + 80;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    FillSomething(Model);
    const std::string before = DumpModel(Model);
    Dialogs.Clear();
    const bool read = Import(whole.substr(0, cut));
    ASSERT_EQ(read, cut >= needed) << "cut at " << cut << ": " << (Dialogs.Count() ? Dialogs.Last().Text : "");
    if (read) {
      EXPECT_EQ(DumpModel(Model), wholeModel) << "cut at " << cut;
      EXPECT_EQ(Said(), Texts{}) << "cut at " << cut;
    } else {
      ASSERT_EQ(Dialogs.Count(), 1u) << "cut at " << cut;
      EXPECT_NE(Dialogs.Last().Text.find("The model is unchanged."), std::string::npos) << Dialogs.Last().Text;
      EXPECT_EQ(DumpModel(Model), before) << "cut at " << cut;
    }
  }
}

}  // namespace
