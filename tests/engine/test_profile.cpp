// Peak shapes: unit area, their widths, the time-of-flight profile against a
// brute-force convolution, and the asymmetry corrections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/crystal.h"
#include "core/dual.h"
#include "core/profile.h"
#include "enginetest.h"

namespace {

// The width and mixing formulas of model/profiles.h in the engine's double.
double GaussianWidth(TProfile p, double U, double V, double W, double t) { return GaussianWidthOf(p, U, V, W, t); }
double LorentzianTerm(TProfile p, double gam0, double gam1, double gam2, double t) {
  return LorentzianTermOf(p, gam0, gam1, gam2, t);
}
double TchWidth(double G, double L) { return TchWidthOf(G, L); }
double TchMixing(double q) { return TchMixingOf(q); }

double Area(const std::function<double(double)>& f, double lo, double hi, int steps = 200000) {
  const double h = (hi - lo) / steps;
  double sum = 0.5 * (f(lo) + f(hi));
  for (int i = 1; i < steps; ++i) sum += f(lo + i * h);
  return sum * h;
}

// The integral over the whole line, through x = scale tan(u), which keeps
// Lorentzian tails.
double FullArea(const std::function<double(double)>& f, double scale, int steps = 20000) {
  const double h = Pi / steps;
  double sum = 0;
  for (int i = 0; i < steps; ++i) {
    const double u = -Pi / 2 + (i + 0.5) * h;
    const double c = std::cos(u);
    sum += f(scale * std::tan(u)) * scale / (c * c);
  }
  return sum * h;
}

}  // namespace

TEST(Profile, ShapesHaveUnitAreaAndTheirWidth) {
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double halfWidth;  // where the value is half the maximum (0: not checked)
    double scale;      // width for the integration
    double tolerance;
  };
  const double H = 0.12;
  const Case cases[] = {
      {"gaussian", [&](double d) { return PseudoVoigt(0, H, d); }, H / 2, H, 1e-5},
      {"lorentzian", [&](double d) { return PseudoVoigt(1, H, d); }, H / 2, H, 1e-5},
      {"pseudo-Voigt", [&](double d) { return PseudoVoigt(0.4, H, d); }, H / 2, H, 1e-5},
      {"Pearson m=1", [&](double d) { return PearsonVII(1, H, d); }, H / 2, H, 1e-5},
      {"Pearson m=1.5", [&](double d) { return PearsonVII(1.5, H, d); }, H / 2, H, 1e-5},
      {"Pearson m=10", [&](double d) { return PearsonVII(10, H, d); }, H / 2, H, 1e-5},
      {"TOF gaussian", [](double d) { return TofProfile(0.35, 0.03, 6, 0, d); }, 0, 20, 1e-4},
      {"TOF mixed", [](double d) { return TofProfile(0.2, 0.05, 8, 0.5, d); }, 0, 20, 1e-4},
      {"TOF sharp", [](double d) { return TofProfile(2.0, 1.0, 0.5, 0.3, d); }, 0, 2, 1e-4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FullArea(c.f, c.scale), 1.0, c.tolerance) << c.name;
    if (c.halfWidth > 0) {
      EXPECT_NEAR(c.f(c.halfWidth) / c.f(0), 0.5, 1e-4) << c.name;
    }
  }
}

TEST(Profile, TimeOfFlightMatchesConvolution) {
  // Back-to-back exponentials 2N exp(alpha t) / exp(-beta t) convoluted with a
  // Gaussian and a Lorentzian of FWHM H, numerically.
  const double alpha = 0.3, beta = 0.04, H = 7.0;
  const double n2 = alpha * beta / (alpha + beta);
  const double sigma = H / std::sqrt(8 * std::log(2.0));
  auto exponentials = [&](double t) { return t < 0 ? n2 * std::exp(alpha * t) : n2 * std::exp(-beta * t); };
  auto gauss = [&](double t) { return std::exp(-t * t / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * Pi)); };
  auto lorentz = [&](double t) { return (H / 2) / (Pi * (t * t + H * H / 4)); };
  for (double delta : {-60.0, -15.0, -3.0, 0.0, 2.5, 10.0, 40.0, 150.0}) {
    const double g = Area([&](double t) { return exponentials(t) * gauss(delta - t); }, -200, 800, 200000);
    const double l = Area([&](double t) { return exponentials(t) * lorentz(delta - t); }, -2000, 4000, 600000);
    EXPECT_NEAR(TofProfile(alpha, beta, H, 0, delta), g, 1e-6 + 1e-4 * g) << delta;
    EXPECT_NEAR(TofProfile(alpha, beta, H, 1, delta), l, 2e-5 + 2e-3 * l) << delta;
  }
}

TEST(Profile, WidthFormulas) {
  // Caglioti: G^2 = U t^2 + V t + W; a negative value gives a negative width.
  EXPECT_NEAR(GaussianWidth(profPseudoVoigtHoward, 0.01, -0.005, 0.005, 0.5), std::sqrt(0.0025 - 0.0025 + 0.005),
              1e-12);
  EXPECT_NEAR(GaussianWidth(profPseudoVoigtRiet, 0, -1, 0, 1), -1.0, 1e-12);
  EXPECT_NEAR(GaussianWidth(profJorgensenTOF, 1, 2, 3, 2), std::sqrt(1 + 8 + 48.0), 1e-12);
  // Mixing term: a polynomial in 2theta (degrees); Pearson's exponent at least 0.6.
  const double t = std::tan(30 * DegToRad);
  EXPECT_NEAR(LorentzianTerm(profPseudoVoigtHoward, 0.1, 0.01, 0.0, t), 0.1 + 0.01 * 60, 1e-5);
  EXPECT_NEAR(LorentzianTerm(profPearsonIVRiet, 0.1, 0, 0, t), 0.6, 1e-12);
  EXPECT_NEAR(LorentzianTerm(profVoigtRiet, 0.02, 0.05, 0, t), 0.02 / std::cos(30 * DegToRad) + 0.05 * t, 1e-9);
  EXPECT_EQ(LorentzianTerm(profJorgensenTOF, 1, 1, 1, t), 0.0);
  // Thompson-Cox-Hastings: pure limits.
  EXPECT_NEAR(TchWidth(0.1, 0), 0.1, 1e-12);
  EXPECT_NEAR(TchWidth(0, 0.1), 0.1, 1e-12);
  EXPECT_NEAR(TchMixing(1.0), 1.0, 1e-4);
  EXPECT_NEAR(TchMixing(0.0), 0.0, 1e-12);
}

TEST(Profile, AsymmetryKeepsAreaAndLeansToLowAngles) {
  for (double twoTheta : {15.0, 40.0, 120.0}) {
    TPeakShape howard;
    howard.H = 0.1;
    howard.Eta = 0.3;
    HowardAsymmetry(howard, 0.05, TTwoTheta::FromDegrees(twoTheta));
    TPeakShape fcj = howard;
    FcjAsymmetry(fcj, 0.02, 0.02, TTwoTheta::FromDegrees(twoTheta));
    for (const TPeakShape* s : {&howard, &fcj}) {
      double weights = 0, mean = 0;
      for (std::size_t i = 0; i < s->Weights.size(); ++i) {
        weights += s->Weights[i];
        mean += s->Weights[i] * s->Offsets[i];
      }
      ASSERT_FALSE(s->Weights.empty()) << twoTheta;
      EXPECT_NEAR(weights, 1.0, 1e-12);
      // Axial divergence pulls peaks towards low angles below 90 degrees, high above.
      EXPECT_EQ(mean < 0, twoTheta < 90) << twoTheta;
      EXPECT_NEAR(FullArea([s](double d) { return s->Value(d); }, 0.1), 1.0, 1e-4) << twoTheta;
    }
  }
  // Rietveld's correction raises the low-angle side and lowers the high one.
  TPeakShape riet;
  riet.H = 0.1;
  riet.RietAsym = 2.0;
  riet.TanTheta = std::tan(7.5 * DegToRad);
  EXPECT_GT(riet.Value(-0.05), PseudoVoigt(0, 0.1, -0.05));
  EXPECT_LT(riet.Value(0.05), PseudoVoigt(0, 0.1, 0.05));
}

// The FCJ sub-peaks sit at nodes phi_j = 2theta - span u_j^2 with weights
// from cos(phi_j): against each node's cosine taken afresh, for doubles and
// for the derivative type, whose partials follow the values.
TEST(Profile, FcjSubPeaksSitOnTheirNodes) {
  // The nodes, each from its own cosine.
  auto direct = [](double sOverL, double hOverL, double twoTheta, double* offsets, double* weights) {
    const double S = std::fabs(sOverL), Hh = std::fabs(hOverL);
    const bool mirrored = twoTheta > 90.0;
    const double tt = (mirrored ? 180.0 - twoTheta : twoTheta) * DegToRad, c = std::cos(tt);
    const double minArg = c * std::sqrt((Hh + S) * (Hh + S) + 1.0);
    const double span = tt - (minArg >= 1.0 ? 0.0 : std::acos(minArg));
    double total = 0;
    int count = 0;
    for (int j = 0; j < 16; ++j) {
      const double u = (j + 0.5) / 16, delta = span * u * u, cp = std::cos(tt - delta);
      const double h2 = cp * cp / (c * c) - 1.0, h = h2 > 0 ? std::sqrt(h2) : 0.0;
      if (h <= 0 || cp <= 0) continue;
      const double numerator = h > std::fabs(Hh - S) ? Hh + S - h : 2.0 * std::min(Hh, S);
      if (numerator <= 0) continue;
      offsets[count] = (mirrored ? delta : -delta) / DegToRad;
      weights[count] = numerator / (h * cp) * 2.0 * span * u;
      total += weights[count++];
    }
    for (int j = 0; j < count; ++j) weights[j] /= total;
    return count;
  };
  struct TCase {
    double S, H, TwoTheta;
  };
  const TCase cases[] = {{0.02, 0.02, 15},  {0.025, 0.015, 40}, {0.01, 0.03, 8},
                         {0.05, 0.005, 75}, {0.02, 0.01, 120},  {0.03, 0.03, 165}};
  for (const TCase& k : cases) {
    double off[TShortList::Capacity], w[TShortList::Capacity], offWant[TShortList::Capacity],
        wWant[TShortList::Capacity];
    const int count = FcjSubPeaks<double>(k.S, k.H, TTwoTheta::FromDegrees(k.TwoTheta), off, w);
    ASSERT_EQ(count, direct(k.S, k.H, k.TwoTheta, offWant, wWant)) << k.TwoTheta;
    ASSERT_GT(count, 0) << k.TwoTheta;
    for (int j = 0; j < count; ++j) {
      EXPECT_NEAR(off[j], offWant[j], 1e-12 * std::max(1.0, std::fabs(offWant[j]))) << k.TwoTheta << " node " << j;
      // The weight of a node near 2theta takes cos^2 phi / cos^2 2theta - 1,
      // which magnifies a cosine's last bit ten-thousandfold.
      EXPECT_NEAR(w[j], wWant[j], 1e-9) << k.TwoTheta << " node " << j;
    }
    // The derivative type: the same values, and partials along 2theta as the
    // values' central differences.
    using TD = TDual<4>;
    TD offD[TShortList::Capacity], wD[TShortList::Capacity];
    ASSERT_EQ(FcjSubPeaks(TD::Seed(k.S, 0), TD::Seed(k.H, 1), TTwoThetaOf<TD>::FromDegrees(TD::Seed(k.TwoTheta, 2)),
                          offD, wD),
              count);
    const double step = 1e-3;
    double offUp[TShortList::Capacity], wUp[TShortList::Capacity], offDown[TShortList::Capacity],
        wDown[TShortList::Capacity];
    ASSERT_EQ(direct(k.S, k.H, k.TwoTheta + step, offUp, wUp), count);
    ASSERT_EQ(direct(k.S, k.H, k.TwoTheta - step, offDown, wDown), count);
    for (int j = 0; j < count; ++j) {
      EXPECT_NEAR(offD[j].V, off[j], 1e-13 * std::max(1.0, std::fabs(off[j])));
      EXPECT_NEAR(wD[j].V, w[j], 1e-12);
      const double dOff = (offUp[j] - offDown[j]) / (2 * step), dW = (wUp[j] - wDown[j]) / (2 * step);
      EXPECT_NEAR(offD[j].Partial(2), dOff, 1e-5 * std::max(1.0, std::fabs(dOff))) << k.TwoTheta << " node " << j;
      EXPECT_NEAR(wD[j].Partial(2), dW, 1e-5 * std::max(1.0, std::fabs(dW))) << k.TwoTheta << " node " << j;
    }
  }
}

// x read in single precision sits off a fine step by more than a thousandth
// of it at large angles: the points must still walk as a constant step (point
// by point costs several times as much), and give the pattern computed point
// by point.
TEST(Profile, AFineStepReadInSinglePrecisionKeepsItsGrid) {
  struct TCase {
    double Step;
    std::size_t Points;
  };
  const TCase cases[] = {{0.02, 6001}, {0.008, 15001}, {0.0012, 100001}};
  for (const TCase& c : cases) {
    TTempDir dir;
    ASSERT_TRUE(WriteDatFile(dir.File("data.dat"), "flat", THistogramXOf<double>(10.0), c.Step,
                             std::vector<double>(c.Points, 100.0)));
    TRietveld model;
    ASSERT_TRUE(ReadModel(model, ExampleFile("xray-cw.inp")));
    TZdEngine engine;
    ASSERT_EQ(StartEngine(engine, model, dir, dir.File("data")), zeNone) << c.Step << ": " << engine.Problem();
    TPattern& pattern = engine.Pattern();
    THistogramData& data = pattern.Data(THistogramNo(1));
    ASSERT_EQ(data.X.size(), c.Points);
    EXPECT_GT(data.Step, 0) << c.Step;
    ASSERT_EQ(pattern.Calculate(), zeNone);
    const std::vector<double> walked = data.Calculated;
    data.Step = data.StepDeviation = 0;
    ASSERT_EQ(pattern.Calculate(), zeNone);
    double worst = 0;
    for (std::size_t i = 0; i < c.Points; ++i)
      worst = std::max(worst, std::fabs(walked[i] - data.Calculated[i]) / std::max(1.0, std::fabs(data.Calculated[i])));
    EXPECT_LT(worst, 1e-10) << c.Step;
  }
}

// Every row of the profile table on a histogram of every kind: the engine
// calculates it exactly when the row fits the kind; the engine reads the
// time-of-flight exponentials exactly when the input file writes and reads
// them back (the row's width model); it reads the second asymmetry term
// exactly when the row asks for one (on the kinds whose peaks lean).
TEST(Profile, EveryRowIsWrittenAsTheEngineCalculatesIt) {
  struct Kind {
    const char* name;
    const char* example;
    void (*change)(THistogram&);
  };
  const Kind kinds[] = {
      {"X-ray CW", "xray-cw.inp", [](THistogram&) {}},
      {"Neutron CW", "xray-cw.inp", [](THistogram& h) { h.Job = jobNeutronData; }},
      {"Neutron TOF", "tof.inp", [](THistogram&) {}},
      {"Energy Dispersive", "xray-cw.inp",
       [](THistogram& h) {
         h.Job = jobEDData;
         h.Wavelength1 = 12;  // the angle
         h.Ratio = 0;
         h.Start = THistogramX(15);
         h.Stop = THistogramX(60);
         h.Step = 0.02f;
       }},
  };
  unsigned covered = 0;
  for (const Kind& kind : kinds) {
    auto load = [&](TRietveld& m) {
      if (!ReadModel(m, ExampleFile(kind.example))) return false;
      kind.change(*m.Histogram(THistogramNo(1)));
      covered |= HistogramKindOfJob(m.Histogram(THistogramNo(1))->Job);
      return true;
    };
    for (const TProfileInfo& row : ProfileRows) {
      const std::string what = std::string(row.Caption) + " on " + kind.name;
      TRietveld model;
      ASSERT_TRUE(load(model)) << what;
      THistogram& hist = *model.Histogram(THistogramNo(1));
      hist.Profile = row.Profile;
      TSample& s = *model.FindSample(THistogramNo(1), TPhaseNo(1));
      s.TOFAlpha1 = 0.25f;
      s.TOFAlpha2 = 0.5f;
      s.TOFBeta1 = 0.0625f;
      s.TOFBeta2 = 0.125f;
      s.Asym1 = 0.02f;
      s.Asym2 = 0.01f;
      model.Parameters.SetRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spTOFAlpha1), true);
      std::vector<double> x, y;
      const int error = CalculatedPattern(model, THistogramNo(1), x, y);
      if (!ProfileFitsJob(row.Profile, hist.Job)) {
        EXPECT_EQ(error, zeJobType) << what;
        continue;
      }
      ASSERT_EQ(error, zeNone) << what;
      const bool tof = row.Width == TWidthModel::TimeOfFlight;
      EXPECT_EQ(HasTimeOfFlightWidths(row.Profile), tof) << what;
      // What the engine reads.
      auto changes = [&](float TSample::*value, float by) {
        TRietveld changed;
        if (!load(changed)) {
          ADD_FAILURE() << what;
          return false;
        }
        changed.Histogram(THistogramNo(1))->Profile = row.Profile;
        *changed.FindSample(THistogramNo(1), TPhaseNo(1)) = s;
        changed.FindSample(THistogramNo(1), TPhaseNo(1))->*value += by;
        std::vector<double> cx, cy;
        EXPECT_EQ(CalculatedPattern(changed, THistogramNo(1), cx, cy), zeNone) << what;
        return cy != y;
      };
      EXPECT_EQ(changes(&TSample::TOFAlpha1, 0.125f), tof) << what;
      EXPECT_EQ(changes(&TSample::TOFBeta1, 0.03125f), tof) << what;
      // Energy-dispersive peaks take no asymmetry.
      EXPECT_EQ(changes(&TSample::Asym2, 0.01f), HasSecondAsymmetry(row.Profile) && !IsEnergyDispersiveJob(hist.Job))
          << what;
      // What the input file keeps.
      TTempDir dir;
      {
        TMessageTrap trap;
        ASSERT_TRUE(model.WriteInputFile(dir.File("row.inp"))) << what;
      }
      TRietveld back;
      ASSERT_TRUE(ReadModel(back, dir.File("row.inp"))) << what;
      EXPECT_EQ(back.Histogram(THistogramNo(1))->Profile, row.Profile) << what;
      const TSample& b = *back.FindSample(THistogramNo(1), TPhaseNo(1));
      EXPECT_EQ(b.TOFAlpha1 == s.TOFAlpha1 && b.TOFAlpha2 == s.TOFAlpha2 && b.TOFBeta1 == s.TOFBeta1 &&
                    b.TOFBeta2 == s.TOFBeta2,
                tof)
          << what;
      EXPECT_EQ(back.IsRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spTOFAlpha1)), tof) << what;
      EXPECT_EQ(b.Asym2, s.Asym2) << what;
      std::vector<double> bx, by;
      ASSERT_EQ(CalculatedPattern(back, THistogramNo(1), bx, by), zeNone) << what;
      EXPECT_EQ(by, y) << what;  // nothing the engine reads is lost on the way
    }
  }
  EXPECT_EQ(covered, unsigned{hkAngle | hkNeutronTOF});  // every kind a profile may fit
}
