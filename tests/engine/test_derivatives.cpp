// The closed-form derivatives of the calculated pattern against careful
// central differences, for every kind of refined value and every profile,
// a refinement cycle's standard errors against the all-numerical cycle, and
// the fast walk of the peaks over a constant step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/background.h"
#include "core/cholesky.h"
#include "core/derivatives.h"
#include "core/pattern.h"
#include "core/peakkernels.h"
#include "core/peaks.h"
#include "core/profilesums.h"
#include "core/refinement.h"
#include "core/synthesis.h"
#include "enginetest.h"

namespace {

struct TAddress {
  int H, P, A, T;
  const char* What;
  TParamAddress Address() const { return *ParamAddressOfNumbers(H, P, A, T); }
};

// A small monoclinic phase with an anisotropic atom and an atom whose
// scattering comes from a histogram entry with f' and f''.
void BuildModel(TRietveld& model, THistogramJob job, TProfile profile) {
  THistogram* h = model.NewHistogram();
  h->Job = job;
  h->Profile = profile;
  h->Wavelength1 = 1.540562f;
  h->Wavelength2 = 1.54439f;
  h->Ratio = 0.5f;
  h->Start = THistogramX(15);
  h->Step = 0.02f;
  h->Stop = THistogramX(75);
  h->Zero = 0.01f;
  h->HasDisplacement = 1;
  h->Displacement = 0.02f;
  h->Absorption = 0.3f;
  h->Polarisation = 0.8f;
  h->Background.Coefficients[0] = 60;
  h->Background.Coefficients[1] = -8;
  h->Background.Coefficients[2] = 3;
  TScatterFactor* entry = h->ScatterFactors.AddNew();
  entry->Symbol = "MN";
  entry->Coefficients = {11.28f, 5.34f, 7.36f, 0.34f, 3.02f, 17.87f, 2.24f, 83.75f, 1.09f};
  entry->FPrime = -0.6f;
  entry->FDoublePrime = 2.8f;
  if (job == jobNeutronData) {
    entry->FPrime = -3.73f;
    entry->FDoublePrime = 0;
  }
  TPhase* p = model.NewPhase();
  p->SpaceGroup = "P 21/C";
  p->A = 5.13f;
  p->B = 6.31f;
  p->C = 7.22f;
  p->Beta = TDegreesF(97.5f);
  p->Scale = 2e-3f;
  p->IsoThermal = 0.1f;
  struct TSite {
    const char* Type;
    float X, Y, Z, B, N;
  };
  const TSite sites[3] = {{"FE  ", 0.13f, 0.21f, 0.33f, 0.5f, 1.0f},
                          {"MN  ", 0.37f, 0.08f, 0.71f, 0.7f, 0.8f},
                          {"O   ", 0.77f, 0.61f, 0.12f, 1.1f, 1.0f}};
  for (const TSite& s : sites) {
    TAtom a;
    a.Label = a.AtomType = s.Type;
    a.Position[0] = s.X;
    a.Position[1] = s.Y;
    a.Position[2] = s.Z;
    a.B = s.B;
    a.N = s.N;
    p->AddAtom(a);
  }
  TAtom& fe = *p->Atom(TAtomNo(1));
  fe.B11 = 0.004f;
  fe.B22 = 0.003f;
  fe.B33 = 0.005f;
  fe.B12 = 0.0005f;
  fe.B13 = -0.0004f;
  fe.B23 = 0.0003f;
  TSample* s = model.FindSample(THistogramNo(1), TPhaseNo(1));
  s->U = 0.03f;
  s->V = -0.02f;
  s->W = 0.02f;
  const bool pearson = FindProfile(profile)->Peak == TPeakKind::PearsonVII;
  const bool voigt = FindProfile(profile)->Peak == TPeakKind::Voigt;
  s->Gam0 = pearson ? 1.6f : (voigt ? 0.03f : 0.4f);
  s->Gam1 = pearson ? 0.004f : 0.003f;
  s->Gam2 = pearson || voigt ? 0.0f : 2e-5f;
  s->Asym1 = FindProfile(profile)->Asymmetry == TAsymmetry::Rietveld ? 1.5f : 0.03f;  // Rietveld: P
  s->Asym2 = HasSecondAsymmetry(profile) ? 0.02f : 0.0f;                              // FCJ: S/L in Asym1, H/L here
  s->PO = 1.15f;
  s->POH = 1;
  s->POK = 0;
  s->POL = 1;
  s->Extinction = 2;
  s->Uaniso = 0.01f;
  s->UH = 0;
  s->UK = 1;
  s->UL = 1;
  model.AsymLimit = 60;
}

// The model's pattern with its points; observed = calculated.
struct TSetup {
  TRietveld Model;
  std::unique_ptr<TPattern> Pattern;
  std::unique_ptr<TRefinement> Refinement;

  TSetup(const std::function<void(TRietveld&)>& build, const std::vector<TAddress>& refined) {
    build(Model);
    for (const TAddress& a : refined) Model.Parameters.SetRefined(*ParamAddressOfNumbers(a.H, a.P, a.A, a.T), true);
    Model.Parameters.Renumber();
    Pattern = std::make_unique<TPattern>(Model);
    const THistogram& h = *Model.Histogram(THistogramNo(1));
    THistogramData data;
    const int n = static_cast<int>(std::lround((h.Stop.Value() - h.Start.Value()) / h.Step)) + 1;
    for (int i = 0; i < n; ++i) data.X.push_back(h.Start.Value() + i * double(h.Step));
    data.Observed.assign(data.X.size(), 100.0);
    data.Third.assign(data.X.size(), 1.0);
    Pattern->SetData(THistogramNo(1), std::move(data));
    EXPECT_EQ(Pattern->Prepare(), zeNone);
    EXPECT_EQ(Pattern->Calculate(), zeNone);
    Pattern->UpdateWeights();
    Refinement = std::make_unique<TRefinement>(*Pattern);
    EXPECT_EQ(Refinement->Build(), zeNone);
  }
};

// d Calculated / d value by central differences of steps that are powers
// of two, so the float value moves by exactly the step, and small enough
// that a peak moves by a small part of its width.
std::vector<double> CentralDifference(TPattern& pattern, float* value, double floor) {
  const float saved = *value;
  const double step = std::exp2(std::round(std::log2(std::max(2e-6 * std::fabs(saved), floor))));
  std::vector<double> plus, minus;
  *value = static_cast<float>(saved + step);
  pattern.Calculate();
  plus = pattern.Data(THistogramNo(1)).Calculated;
  *value = static_cast<float>(saved - step);
  pattern.Calculate();
  minus = pattern.Data(THistogramNo(1)).Calculated;
  *value = saved;
  pattern.Calculate();
  std::vector<double> d(plus.size());
  for (std::size_t i = 0; i < d.size(); ++i) d[i] = (plus[i] - minus[i]) / (2 * step);
  return d;
}

// Every refined value's closed-form column agrees with the central
// difference to 1e-4 of the column's largest value.
void ExpectDerivativesAgree(TSetup& s, const std::vector<TAddress>& refined, const std::string& what) {
  std::vector<double> rows;
  ASSERT_EQ(s.Refinement->Derivatives(rows), zeNone);
  const int n = s.Refinement->VariableCount();
  ASSERT_EQ(n, static_cast<int>(refined.size())) << what;
  const THistogramData& data = s.Pattern->Data(THistogramNo(1));
  for (int j = 0; j < n; ++j) {
    const TVariable& v = s.Refinement->Variables()[static_cast<std::size_t>(j)];
    const TMember& m = v.Members.front();
    std::string name = what + ": " + v.Name;
    for (const TAddress& a : refined)
      if (a.Address() == m.Address) name = what + ": " + a.What;
    EXPECT_TRUE(v.Analytic) << name;
    const std::vector<double> numeric = CentralDifference(*s.Pattern, m.Value, 1e-6);
    double scale = 0, worst = 0;
    std::size_t row = 0;
    for (std::size_t i = 0; i < data.X.size(); ++i) {
      if (!data.Used[i] || data.Weight[i] <= 0) continue;
      scale = std::max(scale, std::fabs(numeric[i]));
      worst = std::max(worst, std::fabs(rows[row * n + j] - numeric[i]));
      ++row;
    }
    EXPECT_GT(scale, 0) << name << " changes nothing";
    EXPECT_LE(worst, 1e-4 * scale) << name << ": largest difference " << worst << " of " << scale;
  }
}

const std::vector<TAddress> HistogramValues = {
    {1, 0, 0, 1, "zero"},          {1, 0, 0, 2, "background 1"},
    {1, 0, 0, 4, "background 3"},  {1, 0, 0, 26, "histogram scale"},
    {1, 0, 0, 27, "wavelength 1"}, {1, 0, 0, 28, "wavelength 2"},
    {1, 0, 0, 29, "displacement"},
};
const std::vector<TAddress> PhaseValues = {
    {0, 1, 0, 1, "phase scale"}, {0, 1, 0, 2, "overall B"}, {0, 1, 0, 6, "a"},
    {0, 1, 0, 7, "b"},           {0, 1, 0, 8, "c"},         {0, 1, 0, 10, "beta"},
};
const std::vector<TAddress> AtomValues = {
    {0, 1, 1, 1, "Fe x"},    {0, 1, 1, 2, "Fe y"},    {0, 1, 1, 3, "Fe z"},   {0, 1, 1, 5, "Fe N"},
    {0, 1, 1, 6, "Fe B11"},  {0, 1, 1, 7, "Fe B22"},  {0, 1, 1, 8, "Fe B33"}, {0, 1, 1, 9, "Fe B12"},
    {0, 1, 1, 10, "Fe B13"}, {0, 1, 1, 11, "Fe B23"}, {0, 1, 2, 1, "Mn x"},   {0, 1, 2, 4, "Mn B"},
    {0, 1, 2, 5, "Mn N"},    {0, 1, 3, 3, "O z"},     {0, 1, 3, 4, "O B"},
};
const std::vector<TAddress> SampleValues = {
    {1, 1, 0, 3, "U"},
    {1, 1, 0, 4, "V"},
    {1, 1, 0, 5, "W"},
    {1, 1, 0, 12, "orientation"},
    {1, 1, 0, 14, "asymmetry"},
    {1, 1, 0, 15, "mixing 0"},
    {1, 1, 0, 16, "mixing 1"},
    {1, 1, 0, 18, "extinction"},
    {1, 1, 0, 19, "anisotropic width"},
};

std::vector<TAddress> Join(std::initializer_list<std::vector<TAddress>> lists) {
  std::vector<TAddress> all;
  for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
  return all;
}

// Every constant-wavelength row of the profile table.
std::vector<TProfile> AngleProfiles() {
  std::vector<TProfile> profiles;
  for (const TProfileInfo& row : ProfileRows)
    if (row.Width == TWidthModel::Angle) profiles.push_back(row.Profile);
  return profiles;
}

}  // namespace

// Each profile with every value that changes it, X-rays with f' and f''.
TEST(Derivatives, EveryKindForEveryConstantWavelengthProfile) {
  // The broadening models and orientation modes taken in turn, profile by profile.
  const struct {
    int broadening;
    int iPref;
  } turns[] = {{bmDeltaA, 0}, {bmTensor, 1}, {bmDeltaA, 0}, {bmDeltaA, 1}, {bmCos2Phi, 0}, {bmDeltaA, 0}};
  const std::vector<TAddress> entries = {
      {1, ScatterPhase, 1, 1, "f'"}, {1, ScatterPhase, 2, 1, "f''"}, {1, 0, 0, 30, "absorption"}};
  const std::vector<TProfile> profiles = AngleProfiles();
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const TProfile profile = profiles[i];
    const auto& turn = turns[i % std::size(turns)];
    const std::string what = ProfileName(profile) + ", broadening " + std::to_string(turn.broadening) +
                             ", orientation mode " + std::to_string(turn.iPref);
    std::vector<TAddress> refined = Join({HistogramValues, PhaseValues, AtomValues, SampleValues, entries});
    if (FindProfile(profile)->Peak == TPeakKind::PseudoVoigt) refined.push_back({1, 1, 0, spGam2, "mixing 2"});
    if (HasSecondAsymmetry(profile)) refined.push_back({1, 1, 0, spAsym2, "asymmetry H/L"});
    TSetup s(
        [&](TRietveld& m) {
          BuildModel(m, jobXrayData, profile);
          m.FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel = turn.broadening;
          m.IPREF = turn.iPref;
        },
        refined);
    ExpectDerivativesAgree(s, refined, what);
  }
}

// The structure factors kept per reflection (symmetry images summed four
// at a time) against the sum over the operations made afresh, and the atoms'
// derivatives, with and without a centre of symmetry (the operations summed
// in pairs or one by one), anisotropic atom and f'' included.
TEST(Derivatives, StructureFactorsWithAndWithoutACentre) {
  const char* groups[] = {"P 21/C", "P 21", "P 1"};
  const std::vector<TAddress> refined =
      Join({AtomValues, {{0, 1, 0, 2, "overall B"}, {0, 1, 0, 6, "a"}, {1, ScatterPhase, 2, 1, "f''"}}});
  for (const char* group : groups) {
    TSetup s(
        [&](TRietveld& m) {
          BuildModel(m, jobXrayData, profPseudoVoigtHoward);
          m.Phase(TPhaseNo(1))->SpaceGroup = group;
        },
        refined);
    const TPhaseView& view = s.Pattern->Views(THistogramNo(1))[0];
    ASSERT_FALSE(view.Reflections.empty()) << group;
    double largest = 0, worst = 0;
    for (const TReflection& r : view.Reflections) {
      const std::complex<double> direct = s.Pattern->StructureFactor(THistogramNo(1), view, r.Hkl);
      largest = std::max(largest, std::abs(direct));
      worst = std::max(worst, std::abs(direct - r.F));
    }
    EXPECT_LE(worst, 1e-9 * largest) << group << ": largest difference " << worst << " of " << largest;
    ExpectDerivativesAgree(s, refined, group);
  }
}

// The pattern made with the structure factors as kept (each image's term a
// product of per-atom tables of whole multiples of x, y and z) against the
// same pattern made from the sums over the operations made afresh, point by
// point within 1e-12 of the point, on every constant-wavelength profile,
// with and without a
// centre of symmetry (anisotropic atom and f'' included); a third atom far
// outside the cell reaches large multiples.
TEST(Derivatives, PatternFromKeptStructureFactorsOnEveryProfile) {
  for (const TProfile profile : AngleProfiles())
    for (const char* group : {"P 21/C", "P 21"}) {
      const std::string what = std::string(group) + ", profile " + std::to_string(static_cast<int>(profile));
      TSetup s(
          [&](TRietveld& m) {
            BuildModel(m, jobXrayData, profile);
            m.Phase(TPhaseNo(1))->SpaceGroup = group;
            m.Phase(TPhaseNo(1))->Atom(TAtomNo(3))->Position[0] += 40;
          },
          AtomValues);
      ASSERT_EQ(s.Pattern->Calculate(), zeNone) << what;
      const std::vector<double> kept = s.Pattern->Data(THistogramNo(1)).Calculated;
      TPhaseView& view = s.Pattern->Views(THistogramNo(1))[0];
      ASSERT_FALSE(view.Reflections.empty()) << what;
      // |F(h)|^2 and |F(-h)|^2 summed afresh; nothing moved, so the next
      // calculation keeps them.
      for (TReflection& r : view.Reflections) {
        const TMiller minus{-r.Hkl[0], -r.Hkl[1], -r.Hkl[2]};
        r.F2 = 0.5 * (std::norm(s.Pattern->StructureFactor(THistogramNo(1), view, r.Hkl)) +
                      std::norm(s.Pattern->StructureFactor(THistogramNo(1), view, minus)));
      }
      ASSERT_EQ(s.Pattern->Calculate(), zeNone) << what;
      const std::vector<double>& fresh = s.Pattern->Data(THistogramNo(1)).Calculated;
      ASSERT_EQ(fresh.size(), kept.size()) << what;
      double worst = 0;
      for (std::size_t i = 0; i < kept.size(); ++i)
        worst = std::max(worst, std::fabs(kept[i] - fresh[i]) / std::fabs(fresh[i]));
      EXPECT_LE(worst, 1e-12) << what;
    }
}

// The atoms' structure factors are made four atoms at a time: an atom's
// contribution and its sums for derivatives must not depend on which atoms
// share its four, whether it moved alone or with all of them, with and
// without a centre of symmetry, anisotropic atoms among isotropic ones. Seven
// atoms (a four and a three); the last one also far outside the cell and with
// a B so large that its weight leaves the fast exponential's range at high
// angles (a short wavelength). The derivatives also after a plain
// calculation at the moved values that left the sums out: they must not
// take the sums of before the move.
TEST(Derivatives, AnAtomsStructureFactorIsItsOwnWhateverAtomsItIsMadeWith) {
  struct TExtra {
    const char* Type;
    float X, Y, Z, B, B11;
  };
  const TExtra extra[4] = {{"O   ", 0.41f, 0.93f, 0.27f, 0.9f, 0.0f},
                           {"FE  ", 0.66f, 0.35f, 0.52f, 0.6f, 0.006f},
                           {"O   ", 0.08f, 0.47f, 0.88f, 1.3f, 0.0f},
                           {"MN  ", 25.19f, -7.72f, 3.46f, 999.0f, 0.0f}};
  const std::vector<TAddress> refined = {{0, 1, 1, 1, "Fe x"}, {0, 1, 5, 3, "Fe z"}, {0, 1, 7, 2, "Mn y"},
                                         {0, 1, 5, 6, "B11"},  {0, 1, 6, 5, "O N"},  {0, 1, 3, 4, "O B"}};
  auto build = [&](TRietveld& m, const char* group) {
    BuildModel(m, jobXrayData, profPseudoVoigtHoward);
    m.Histogram(THistogramNo(1))->Wavelength1 = 0.7f;
    m.Histogram(THistogramNo(1))->Wavelength2 = 0.702f;
    m.Phase(TPhaseNo(1))->SpaceGroup = group;
    for (const TExtra& e : extra) {
      TAtom a;
      a.Label = a.AtomType = e.Type;
      a.Position[0] = e.X;
      a.Position[1] = e.Y;
      a.Position[2] = e.Z;
      a.B = e.B;
      a.N = 1;
      a.B11 = a.B22 = a.B33 = e.B11;
      m.Phase(TPhaseNo(1))->AddAtom(a);
    }
  };
  for (const char* group : {"P 21/C", "P 21"}) {
    for (const int mode : {0, 1, 2}) {
      const bool derivatives = mode > 0;
      const std::string what = std::string(group) + (mode == 0   ? ", plain"
                                                     : mode == 1 ? ", with derivatives"
                                                                 : ", after a plain one");
      TSetup moved([&](TRietveld& m) { build(m, group); }, refined);
      std::vector<TDerivativeColumn> columns;
      for (const TAddress& a : refined) columns.push_back({{a.Address(), 1.0}});
      auto calculate = [&](TSetup& s) {
        ASSERT_EQ(derivatives ? s.Pattern->CalculateDerivatives(columns, true) : s.Pattern->Calculate(), zeNone);
      };
      calculate(moved);
      // One atom of each four moves; the others keep what they had.
      for (const TAtomNo a : {TAtomNo(2), TAtomNo(6)}) moved.Model.Phase(TPhaseNo(1))->Atom(a)->Position[0] += 0.01f;
      if (mode == 2) {
        moved.Pattern->KeepAtomSums(false);
        ASSERT_EQ(moved.Pattern->Calculate(), zeNone);
        moved.Pattern->KeepAtomSums(true);
      }
      calculate(moved);
      TSetup fresh(
          [&](TRietveld& m) {
            build(m, group);
            for (const TAtomNo a : {TAtomNo(2), TAtomNo(6)}) m.Phase(TPhaseNo(1))->Atom(a)->Position[0] += 0.01f;
          },
          refined);
      calculate(fresh);
      const TPhaseView& one = moved.Pattern->Views(THistogramNo(1))[0];
      const TPhaseView& all = fresh.Pattern->Views(THistogramNo(1))[0];
      ASSERT_EQ(one.AtomF.size(), 7u) << what;
      for (std::size_t a = 0; a < one.AtomF.size(); ++a) {
        EXPECT_EQ(one.AtomF[a], all.AtomF[a]) << what << ", atom " << a + 1;
        if (derivatives) {
          EXPECT_EQ(one.AtomSums[a], all.AtomSums[a]) << what << ", atom " << a + 1;
        }
      }
      double largest = 0, worst = 0;
      for (const TReflection& r : one.Reflections) {
        const std::complex<double> direct = moved.Pattern->StructureFactor(THistogramNo(1), one, r.Hkl);
        largest = std::max(largest, std::abs(direct));
        worst = std::max(worst, std::abs(direct - r.F));
      }
      EXPECT_LE(worst, 1e-9 * largest) << what << ": largest difference " << worst << " of " << largest;
    }
  }
}

// Neutrons, a flat plate with surface roughness, Chebyshev and amorphous
// backgrounds, dislocation broadening and energy-dispersive data.
TEST(Derivatives, OtherInstrumentsAndBackgrounds) {
  {
    const std::vector<TAddress> refined = Join({HistogramValues,
                                                AtomValues,
                                                {{1, 1, 0, 25, "pore"},
                                                 {1, 1, 0, 26, "roughness"},
                                                 {1, 1, 0, 28, "dislocation G1"},
                                                 {1, 1, 0, 29, "dislocation L1"},
                                                 {1, 1, 0, 3, "U"},
                                                 {1, 1, 0, 15, "mixing 0"}}});
    TSetup s(
        [](TRietveld& m) {
          BuildModel(m, jobNeutronData, profPseudoVoigtHoward);
          THistogram& h = *m.Histogram(THistogramNo(1));
          h.AbsorptionModel = 1;
          h.Background.Kind = bkChebyI;
          TSample& smp = *m.FindSample(THistogramNo(1), TPhaseNo(1));
          smp.Pore = 0.2f;
          smp.Rough = 0.5f;
          smp.BroadeningModel = bmDislocation;
          smp.DislocationCount = 1;
          smp.DislocationHKL1[0] = {1, 0, 0};
          smp.DislocationHKL2[0] = {0, 1, 1};
          smp.GausDis[0] = 0.01f;
          smp.LorDis[0] = 0.02f;
        },
        refined);
    ExpectDerivativesAgree(s, refined, "neutrons, flat plate");
  }
  {
    // Energy-dispersive: energy in keV at a fixed angle (the first wavelength's place).
    const std::vector<TAddress> refined = {{1, 0, 0, 1, "zero"}, {1, 0, 0, 27, "angle"},    {0, 1, 0, 1, "scale"},
                                           {0, 1, 0, 6, "a"},    {0, 1, 0, 10, "beta"},     {1, 1, 0, 3, "U"},
                                           {1, 1, 0, 5, "W"},    {1, 1, 0, 15, "mixing 0"}, {0, 1, 1, 1, "Fe x"},
                                           {0, 1, 2, 4, "Mn B"}};
    TSetup s(
        [](TRietveld& m) {
          BuildModel(m, jobEDData, profPseudoVoigtHoward);
          THistogram& h = *m.Histogram(THistogramNo(1));
          h.Wavelength1 = 12;
          h.Ratio = 0;
          h.Start = THistogramX(15);
          h.Stop = THistogramX(60);
          h.Step = 0.02f;
          h.Zero = 0.01f;
          TSample& smp = *m.FindSample(THistogramNo(1), TPhaseNo(1));
          smp.U = 2e-4f;
          smp.V = 0;
          smp.W = 0.01f;
          smp.Gam1 = 0;
          smp.Gam2 = 0;
          smp.BroadeningModel = bmNone;
        },
        refined);
    ExpectDerivativesAgree(s, refined, "energy-dispersive");
  }
  for (int kind : {bkAmorphous, bkDampedAmorphous}) {
    const std::vector<TAddress> refined = {{1, 0, 0, 2, "B0"},
                                           {1, 0, 0, 3, "amplitude"},
                                           {1, 0, 0, 4, "R"},
                                           {1, 0, 0, 5, kind == bkAmorphous ? "second amplitude" : "damping"}};
    TSetup s(
        [kind](TRietveld& m) {
          BuildModel(m, jobXrayData, profPseudoVoigtHoward);
          auto& b = m.Histogram(THistogramNo(1))->Background.Coefficients;
          b = {};
          b[0] = 40;
          b[1] = 30;
          b[2] = 2.5f;
          b[3] = kind == bkAmorphous ? 10.0f : 0.01f;
          b[4] = 3.1f;
          m.Histogram(THistogramNo(1))->Background.Kind = kind;
        },
        refined);
    ExpectDerivativesAgree(s, refined, kind == bkAmorphous ? "amorphous background" : "damped amorphous background");
  }
}

// Two peaks' coefficient vectors move the same parts when one is a multiple
// of the other to 1e-14 of its largest value: every channel takes part in
// the multiple, the test and the largest value.
TEST(Derivatives, AlongTakesEveryChannel) {
  using zv_pattern::Channels;
  struct TCase {
    std::string What;
    std::array<double, Channels> A, B;
    bool Along;
    double F;  // the multiple, when along
  };
  const std::array<double, Channels> a = {1, 2, 3, 4, 5, 6, 7};
  auto times = [](const std::array<double, Channels>& v, double f) {
    std::array<double, Channels> out;
    for (int q = 0; q < Channels; ++q) out[q] = f * v[q];
    return out;
  };
  std::vector<TCase> cases = {{"three times", a, times(a, 3), true, 3},
                              {"a of zeros", {}, a, false, 0},
                              {"a signed zero", {1, 0, 0, 0, 0, 0, 0}, {2, -0.0, 0, 0, 0, 0, 0}, true, 2}};
  for (int q = 0; q < Channels; ++q) {
    // Off in one channel by far more than the tolerance.
    std::array<double, Channels> b = times(a, 3);
    b[q] *= 1 + 1e-9;
    cases.push_back({"channel " + std::to_string(q) + " off", a, b, false, 0});
    // The largest value in this channel sets the tolerance another channel is within.
    std::array<double, Channels> big = {1, 1, 1, 1, 1, 1, 1};
    big[q] = 1e6;
    b = times(big, 3);
    b[(q + 1) % Channels] += 1e-8;
    cases.push_back({"channel " + std::to_string(q) + " the largest", big, b, true, 3});
  }
  for (const TCase& c : cases) {
    double f = 0;
    const bool along = zv_pattern::Along(c.A.data(), c.B.data(), f);
    EXPECT_EQ(along, c.Along) << c.What;
    if (along && c.Along) {
      EXPECT_NEAR(f, c.F, 1e-12 * c.F) << c.What;
    }
  }
}

// A pass keeps the columns of background terms alone from the one before
// when nothing they are made of changed. Whatever changed between the two
// passes (the background, the points, the columns asked for, a column
// written by something else), the second pass's columns are a fresh
// pattern's to the bit.
TEST(Derivatives, KeptBackgroundColumnsAreWhatAFreshPassWrites) {
  const THistogramNo h(1);
  const TParamAddress b0 = HistogramParam(h, hpBackground0), b1 = HistogramParam(h, Offset(hpBackground0, 1)),
                      b2 = HistogramParam(h, Offset(hpBackground0, 2));
  const TParamAddress x = AtomParam(TPhaseNo(1), TAtomNo(1), apX), zero = HistogramParam(h, hpZero);
  // Background alone (one term, two terms), an atom, and background with the zero.
  const std::vector<TDerivativeColumn> columns = {
      {{b0, 1.0}}, {{b1, 1.0}, {b2, -0.5}}, {{x, 1.0}}, {{b2, 1.0}, {zero, 1.0}}};
  const std::vector<TDerivativeColumn> swapped = {{{b1, 1.0}}, {{b0, 1.0}, {b2, -0.5}}, {{x, 1.0}}, {{b2, 2.0}}};
  auto background = [h](TSetup& s) -> zv_model::TBackGround& { return s.Model.Histogram(h)->Background; };
  struct TCase {
    const char* What;
    std::function<void(TSetup&)> Change;
    const std::vector<TDerivativeColumn>* Second;
  };
  const TCase cases[] = {
      {"nothing", [](TSetup&) {}, &columns},
      {"a coefficient", [&](TSetup& s) { background(s).Coefficients[1] += 3; }, &columns},
      {"the kind", [&](TSetup& s) { background(s).Kind = bkChebyI; }, &columns},
      {"the offset", [&](TSetup& s) { background(s).Offset = 40; }, &columns},
      {"the range",
       [h](TSetup& s) {
         auto& start = s.Model.Histogram(h)->Start;
         start = THistogramX(start.Value() + 1);
       },
       &columns},
      {"an amorphous kind", [&](TSetup& s) { background(s).Kind = bkAmorphous; }, &columns},
      {"the points",
       [h](TSetup& s) {
         THistogramData d = s.Pattern->Data(h);
         std::vector<double> x = d.X;
         for (double& v : x) v += 0.01;
         d.X = std::move(x);
         s.Pattern->SetData(h, d);
       },
       &columns},
      {"the columns", [](TSetup&) {}, &swapped},
      {"a pass without the columns, then one written by something else",
       [&](TSetup& s) {
         ASSERT_EQ(s.Pattern->CalculateDerivatives(std::vector<TDerivativeColumn>(columns.size()), true), zeNone);
         THistogramData& d = s.Pattern->Data(h);
         std::fill_n(d.Derivatives.begin(), d.X.size(), 7.0);
       },
       &columns},
  };
  auto build = [](TRietveld& m) { BuildModel(m, jobXrayData, profPseudoVoigtHoward); };
  for (const TCase& c : cases) {
    TSetup s(build, {});
    ASSERT_EQ(s.Pattern->CalculateDerivatives(columns, true), zeNone) << c.What;
    c.Change(s);
    ASSERT_EQ(s.Pattern->CalculateDerivatives(*c.Second, true), zeNone) << c.What;
    TSetup fresh(build, {});
    c.Change(fresh);
    ASSERT_EQ(fresh.Pattern->CalculateDerivatives(*c.Second, true), zeNone) << c.What;
    const THistogramData &ours = s.Pattern->Data(h), &theirs = fresh.Pattern->Data(h);
    ASSERT_EQ(ours.Derivatives.size(), theirs.Derivatives.size()) << c.What;
    for (std::size_t j = 0; j < c.Second->size(); ++j)
      EXPECT_TRUE(std::equal(ours.Derivatives.begin() + static_cast<std::ptrdiff_t>(j * ours.X.size()),
                             ours.Derivatives.begin() + static_cast<std::ptrdiff_t>((j + 1) * ours.X.size()),
                             theirs.Derivatives.begin() + static_cast<std::ptrdiff_t>(j * ours.X.size())))
          << c.What << ": column " << j;
  }
}

// The one-pass background terms give exactly what one call per term gives,
// for every kind, with terms beyond those in use at zero.
TEST(Derivatives, BackgroundTermsInOnePassEqualTheSingleTerms) {
  struct TCase {
    int Kind;
    float Offset;
    int Terms;
  };
  const TCase cases[] = {{bkPolynomial, 0, 6},    {bkPolynomial, 40, 5},    {bkChebyI, 0, 12},
                         {bkShiftedChebyI, 0, 3}, {bkChebyII, 0, 24},       {bkShiftedChebyII, 0, 1},
                         {bkAmorphous, 0, 7},     {bkDampedAmorphous, 0, 7}};
  for (const TCase& c : cases) {
    THistogram h;
    h.Background.Kind = c.Kind;
    h.Background.Offset = c.Offset;
    for (int k = 0; k < 24; ++k) h.Background.Coefficients[k] = 1.5f + 0.25f * k;
    TBackgroundRange range;
    range.XMin = 10;
    range.XMax = 150;
    range.Terms = c.Terms;
    for (double x : {10.0, 37.3, 80.0, 149.9}) {
      double all[24];
      BackgroundDerivatives(h, range, x, 0.3 + x / 50, 24, all);
      for (int k = 0; k < 24; ++k)
        EXPECT_EQ(all[k], BackgroundDerivative(h, range, x, 0.3 + x / 50, k))
            << "kind " << c.Kind << ", " << c.Terms << " terms, x " << x << ", term " << k;
    }
  }
}

// The background of many points at once (values and terms, a few points at
// a time) is bit for bit what one call per point gives, whatever the count
// of points (the last few taken alone) and wherever they lie, also outside
// the range; the kinds it does not take (amorphous, user points) are left
// to the calls point by point.
TEST(Derivatives, BackgroundOfManyPointsEqualsOnePointAtATime) {
  struct TCase {
    int Kind;
    float Offset;
    int Terms;
    bool Taken;
  };
  const TCase cases[] = {{bkPolynomial, 0, 6, true},       {bkPolynomial, 40, 5, true},   {bkPolynomial, -3, 24, true},
                         {bkChebyI, 0, 12, true},          {bkShiftedChebyI, 0, 3, true}, {bkChebyII, 0, 24, true},
                         {bkShiftedChebyII, 0, 1, true},   {bkChebyI, 0, 2, true},        {bkAmorphous, 0, 7, false},
                         {bkDampedAmorphous, 0, 7, false}, {bkUserPoints, 0, 6, false}};
  std::vector<double> x;
  for (int i = 0; i < 67; ++i) x.push_back(5.0 + 2.3 * i + 0.01 * (i % 3));  // 5 .. 157, past both ends
  for (const TCase& c : cases)
    for (std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(67)}) {
      THistogram h;
      h.Background.Kind = c.Kind;
      h.Background.Offset = c.Offset;
      for (int k = 0; k < 24; ++k) h.Background.Coefficients[k] = (k % 2 == 0 ? 1.5f : -0.75f) + 0.125f * k;
      TBackgroundRange range;
      range.XMin = 10;
      range.XMax = 150;
      range.Terms = c.Terms;
      const std::string what = "kind " + std::to_string(c.Kind) + ", " + std::to_string(c.Terms) + " terms, " +
                               std::to_string(n) + " points";
      std::vector<double> values(n, -7.0), terms(24 * n, -7.0);
      ASSERT_EQ(BackgroundValues(h, range, x.data(), n, values.data()), c.Taken) << what;
      ASSERT_EQ(BackgroundTerms(h, range, x.data(), n, 24, terms.data(), n), c.Taken) << what;
      for (std::size_t i = 0; i < n; ++i) {
        if (!c.Taken) {
          EXPECT_EQ(values[i], -7.0) << what;
          continue;
        }
        int error = 0;
        EXPECT_EQ(values[i], BackgroundValue(h, range, x[i], 0.0, error)) << what << ", point " << i;
        double one[24];
        BackgroundDerivatives(h, range, x[i], 0.0, 24, one);
        for (std::size_t k = 0; k < 24; ++k)
          EXPECT_EQ(terms[k * n + i], one[k]) << what << ", point " << i << ", term " << k;
      }
    }
}

// Time of flight: what only scales the peaks has closed forms; what moves
// or reshapes them is left to central differences.
TEST(Derivatives, TimeOfFlightSplitsBetweenClosedFormsAndDifferences) {
  TRietveld model;
  ASSERT_TRUE(ReadModel(model, ExampleFile("tof.inp")));
  TPattern pattern(model);
  const THistogramNo h(1);
  const TPhaseNo p(1);
  const struct {
    TParamAddress Address;
    bool Analytic;
    const char* What;
  } cases[] = {
      {HistogramParam(h, hpScale), true, "histogram scale"},
      {PhaseParam(p, ppScale), true, "phase scale"},
      {AtomParam(p, TAtomNo(1), apX), true, "atoms"},
      {HistogramParam(h, hpBackground0), true, "background"},
      {HistogramParam(h, hpZero), false, "zero"},
      {PhaseParam(p, ppA), false, "cell"},
      {SampleParam(h, p, spU), false, "width"},
      {SampleParam(h, p, spTOFAlpha1), false, "exponentials"},
      {SampleParam(h, p, spPO), true, "orientation"},
      {SampleParam(h, p, spAsym1), false, "asymmetry"},
      {PhaseParam(p, ppIsoThermal), true, "overall displacement"},
  };
  for (const auto& c : cases) EXPECT_EQ(pattern.HasAnalyticDerivative(c.Address), c.Analytic) << c.What;
}

// What each kind of value does to a peak, and the input it is read as.
TEST(Derivatives, EachValuesEffectOnAPeak) {
  using zv_pattern::TPeakEffect;
  const THistogramNo h(1);
  const TPhaseNo p(1);
  const struct {
    TParamAddress Address;
    TPeakEffect Effect;
    int Input;
  } cases[] = {
      {HistogramParam(h, hpZero), TPeakEffect::Places, zv_pattern::inZero},
      {HistogramParam(h, hpWavelength2), TPeakEffect::Places, zv_pattern::inLambda2},
      {HistogramParam(h, hpScale), TPeakEffect::Scales, zv_pattern::inHistScale},
      {HistogramParam(h, hpAbsorption), TPeakEffect::Scales, zv_pattern::inAbsorption},
      {HistogramParam(h, Offset(hpBackground0, 3)), TPeakEffect::None, zv_pattern::inNone},
      {PhaseParam(p, ppScale), TPeakEffect::Scales, zv_pattern::inPhaseScale},
      // The cell sets a reflection's d, which the form factors read too; zero and wavelength keep it.
      {PhaseParam(p, ppA), TPeakEffect::Spaces, zv_pattern::inA},
      {PhaseParam(p, ppGamma), TPeakEffect::Spaces, zv_pattern::inGamma},
      {PhaseParam(p, ppIsoThermal), TPeakEffect::ThroughF2, zv_pattern::inF2},
      {AtomParam(p, TAtomNo(2), apX), TPeakEffect::ThroughF2, zv_pattern::inF2},
      {AtomParam(p, TAtomNo(1), apB23), TPeakEffect::ThroughF2, zv_pattern::inF2},
      {ScatterParam(h, TEntryNo(1), scFPrime), TPeakEffect::ThroughF2, zv_pattern::inF2},
      {SampleParam(h, p, spU), TPeakEffect::Widens, zv_pattern::inU},
      {SampleParam(h, p, spUaniso), TPeakEffect::Widens, zv_pattern::inUaniso},
      {SampleParam(h, p, spLorDis3), TPeakEffect::Widens, zv_pattern::inLorDis3},
      {SampleParam(h, p, spAsym2), TPeakEffect::Skews, zv_pattern::inAsym2},
      {SampleParam(h, p, spPO), TPeakEffect::Scales, zv_pattern::inPO},
      {SampleParam(h, p, spRough), TPeakEffect::Scales, zv_pattern::inRough},
      // Read by the time-of-flight profile outside the peak inputs.
      {SampleParam(h, p, spTOFBeta1), TPeakEffect::None, zv_pattern::inNone},
      // A phase's cell length through a sample address moves nothing.
      {*ParamAddressOfNumbers(1, 1, 0, 6), TPeakEffect::None, zv_pattern::inNone},
      {TParamAddress(), TPeakEffect::None, zv_pattern::inNone},
  };
  for (const auto& c : cases) {
    const TAddressNumbers at = c.Address.Numbers();
    SCOPED_TRACE(testing::Message() << at.H << " " << at.P << " " << at.A << " " << at.T);
    EXPECT_EQ(zv_pattern::PeakEffectOf(c.Address), c.Effect);
    EXPECT_EQ(zv_pattern::PeakInputOf(c.Address), c.Input);
    EXPECT_EQ(zv_pattern::ReachesOnlyStructureFactors(c.Address), c.Effect == TPeakEffect::ThroughF2);
  }
}

// One cycle from the same start: the closed forms give the standard errors
// of the central differences within 1 %, and shifts well inside them; with
// Howard's asymmetry and with Finger-Cox-Jephcoat's (its S/L and H/L
// refined with the wavelength, zero and cell).
TEST(Derivatives, CycleMatchesTheNumericalCycle) {
  for (const TProfile profile : AngleProfiles()) {
    const TProfileInfo& row = *FindProfile(profile);
    if (row.Peak != TPeakKind::PseudoVoigt ||
        (row.Asymmetry != TAsymmetry::Howard && row.Asymmetry != TAsymmetry::FingerCoxJephcoat))
      continue;
    SCOPED_TRACE(ProfileNumber(profile));
    std::vector<TAddress> refined = {{1, 0, 0, 1, "zero"},
                                     {1, 0, 0, 2, "background 1"},
                                     {1, 0, 0, 3, "background 2"},
                                     {0, 1, 0, 1, "scale"},
                                     {0, 1, 0, 6, "a"},
                                     {0, 1, 0, 7, "b"},
                                     {0, 1, 0, 8, "c"},
                                     {0, 1, 0, 10, "beta"},
                                     {0, 1, 1, 1, "Fe x"},
                                     {0, 1, 1, 2, "Fe y"},
                                     {0, 1, 1, 3, "Fe z"},
                                     {0, 1, 1, 6, "Fe B11"},
                                     {0, 1, 2, 1, "Mn x"},
                                     {0, 1, 2, 4, "Mn B"},
                                     {0, 1, 3, 3, "O z"},
                                     {0, 1, 3, 4, "O B"},
                                     {1, 1, 0, 3, "U"},
                                     {1, 1, 0, 4, "V"},
                                     {1, 1, 0, 5, "W"},
                                     {1, 1, 0, 14, "asymmetry"},
                                     {1, 1, 0, 15, "mixing 0"},
                                     {1, 1, 0, 12, "orientation"}};
    if (HasSecondAsymmetry(profile)) refined.push_back({1, 1, 0, spAsym2, "asymmetry H/L"});
    auto build = [profile](TRietveld& m) { BuildModel(m, jobXrayData, profile); };
    std::vector<double> counts;
    {
      TSetup truth(build, refined);
      counts = PoissonCounts(truth.Pattern->Data(THistogramNo(1)).Calculated, 7);
    }
    std::vector<double> esd[2], value[2];
    for (int numeric = 0; numeric < 2; ++numeric) {
      TSetup s(build, refined);
      s.Pattern->Data(THistogramNo(1)).Observed = counts;
      s.Model.Phase(TPhaseNo(1))->A += 0.002f;
      s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(3))->Position[2] += 0.004f;
      s.Model.FindSample(THistogramNo(1), TPhaseNo(1))->U += 0.005f;
      s.Pattern->Calculate();
      s.Pattern->UpdateWeights();
      s.Refinement->SetNumericDerivatives(numeric != 0);
      bool converged = false;
      ASSERT_EQ(s.Refinement->Cycle(converged), zeNone) << s.Refinement->Problem();
      for (const TVariable& v : s.Refinement->Variables()) {
        esd[numeric].push_back(v.Esd);
        value[numeric].push_back(*v.Members.front().Value);
      }
    }
    ASSERT_EQ(esd[0].size(), refined.size());
    for (std::size_t j = 0; j < refined.size(); ++j) {
      EXPECT_NEAR(esd[0][j], esd[1][j], 0.01 * esd[1][j]) << refined[j].What;
      EXPECT_NEAR(value[0][j], value[1][j], 0.1 * esd[1][j]) << refined[j].What;
    }
  }
}

// The atoms' sums leave out the products h'_i h'_j unless an anisotropic
// displacement is refined. A later pass that refines one must make them,
// whether the atoms kept their sums from a pass without them or from a plain
// calculation after a move, and give what a fresh pattern gives.
TEST(Derivatives, SumsWithoutProductsAreMadeAgainWhenAColumnAsksForThem) {
  const std::vector<TAddress> refined = {{0, 1, 1, 1, "Fe x"}, {0, 1, 1, 6, "Fe B11"}, {0, 1, 1, 9, "Fe B12"}};
  const std::vector<TDerivativeColumn> positions = {{{AtomParam(TPhaseNo(1), TAtomNo(1), apX), 1.0}},
                                                    {{AtomParam(TPhaseNo(1), TAtomNo(2), apZ), 1.0}}};
  std::vector<TDerivativeColumn> anisotropic;
  for (const TAddress& a : refined) anisotropic.push_back({{a.Address(), 1.0}});
  for (const char* group : {"P 21/C", "P 21"})
    for (const bool moved : {false, true}) {
      const std::string what = std::string(group) + (moved ? ", a plain calculation after a move between" : "");
      auto build = [&](TRietveld& m) {
        BuildModel(m, jobXrayData, profPseudoVoigtHoward);
        m.Phase(TPhaseNo(1))->SpaceGroup = group;
        if (moved) m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] += 0.01f;
      };
      TSetup s(
          [&](TRietveld& m) {
            BuildModel(m, jobXrayData, profPseudoVoigtHoward);
            m.Phase(TPhaseNo(1))->SpaceGroup = group;
          },
          refined);
      ASSERT_EQ(s.Pattern->CalculateDerivatives(positions, false), zeNone) << what;
      EXPECT_FALSE(s.Pattern->Views(THistogramNo(1))[0].SumProducts) << what;
      if (moved) {
        s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] += 0.01f;
        s.Pattern->KeepAtomSums(true);
        ASSERT_EQ(s.Pattern->Calculate(), zeNone) << what;
      }
      ASSERT_EQ(s.Pattern->CalculateDerivatives(anisotropic, false), zeNone) << what;
      TSetup fresh(build, refined);
      ASSERT_EQ(fresh.Pattern->CalculateDerivatives(anisotropic, false), zeNone) << what;
      EXPECT_TRUE(s.Pattern->Views(THistogramNo(1))[0].AtomSums == fresh.Pattern->Views(THistogramNo(1))[0].AtomSums)
          << what;
      EXPECT_TRUE(s.Pattern->Data(THistogramNo(1)).Derivatives == fresh.Pattern->Data(THistogramNo(1)).Derivatives)
          << what;
    }
}

// The normal equations a cycle builds against J^T W J and J^T W r summed
// point by point over the whole derivative rows, each entry within
// `tolerance` of the scale of its row and column.
void ExpectEquationsOfWholeRows(TRefinement& refinement, TPattern& pattern, const std::string& what,
                                double tolerance = 1e-9, bool profiles = true) {
  std::vector<double> rows, a, g;
  ASSERT_EQ(refinement.Derivatives(rows), zeNone) << what;
  ASSERT_EQ(refinement.NormalEquations(a, g), zeNone) << what;
  const std::size_t n = static_cast<std::size_t>(refinement.VariableCount());
  std::vector<double> wholeA(n * n, 0.0), wholeG(n, 0.0);
  double squares = 0;
  std::size_t row = 0, profiled = 0;
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    const THistogramData& d = pattern.Data(h);
    profiled += d.ProfileColumns.size();
    const float weighting = pattern.ModelHistogram(h)->Weighting;
    for (std::size_t i = 0; i < d.X.size(); ++i) {
      if (!d.Used[i] || !(d.Weight[i] > 0)) continue;
      const double w = (weighting > 0 ? weighting : 1.0) * d.Weight[i], r = d.Observed[i] - d.Calculated[i];
      ASSERT_LE((row + 1) * n, rows.size()) << what;
      const double* x = &rows[row++ * n];
      squares += w * r * r;
      for (std::size_t j = 0; j < n; ++j) {
        wholeG[j] += w * x[j] * r;
        for (std::size_t k = 0; k < n; ++k) wholeA[j * n + k] += w * x[j] * x[k];
      }
    }
  }
  EXPECT_EQ(row * n, rows.size()) << what;
  if (profiles) {
    EXPECT_GT(profiled, 0u) << what << ": no column held as profiles";
  }
  ASSERT_EQ(a.size(), n * n) << what;
  for (std::size_t j = 0; j < n; ++j) {
    const std::string name = what + ": " + refinement.Variables()[j].Name;
    EXPECT_NEAR(g[j], wholeG[j], tolerance * std::sqrt(wholeA[j * n + j] * squares)) << name;
    for (std::size_t k = 0; k < n; ++k)
      EXPECT_NEAR(a[j * n + k], wholeA[j * n + k], tolerance * std::sqrt(wholeA[j * n + j] * wholeA[k * n + k]))
          << name << " with " << refinement.Variables()[k].Name;
  }
}

// A cycle's normal equations hold the columns of the values that enter
// through |F|^2 as reflection profiles: they must be J^T W J and J^T W r of
// the whole derivative rows. The small model has atoms, the overall B, f'
// and f'' among the rest; the two-phase example ties values of both phases
// into one variable.
TEST(Derivatives, NormalEquationsFromProfilesAreThoseOfTheWholeRows) {
  {
    const std::vector<TAddress> refined = Join({HistogramValues,
                                                PhaseValues,
                                                AtomValues,
                                                {{1, 1, 0, 3, "U"},
                                                 {1, 1, 0, 14, "asymmetry"},
                                                 {1, ScatterPhase, 1, 1, "f'"},
                                                 {1, ScatterPhase, 2, 1, "f''"}}});
    TSetup s([](TRietveld& m) { BuildModel(m, jobXrayData, profPseudoVoigtHoward); }, refined);
    ExpectEquationsOfWholeRows(*s.Refinement, *s.Pattern, "small model");
    // Broad peaks, the range starting and ending inside a reflection's
    // profile: profiles cut by the ends, and each meeting several before
    // and after it.
    std::vector<double> rows;
    ASSERT_EQ(s.Refinement->Derivatives(rows), zeNone);
    const THistogramData& d = s.Pattern->Data(THistogramNo(1));
    ASSERT_GE(d.Profiles.size(), 4u);
    const auto& second = d.Profiles[1];
    const auto& beforeLast = d.Profiles[d.Profiles.size() - 2];
    const float start = static_cast<float>(d.X[(second.First + second.Count / 2).Value()]);
    const float stop = static_cast<float>(d.X[(beforeLast.First + beforeLast.Count / 2).Value()]);
    TSetup cut(
        [&](TRietveld& m) {
          BuildModel(m, jobXrayData, profPseudoVoigtHoward);
          m.Histogram(THistogramNo(1))->Start = THistogramX(start);
          m.Histogram(THistogramNo(1))->Stop = THistogramX(stop);
          m.FindSample(THistogramNo(1), TPhaseNo(1))->U = 0.4f;
        },
        refined);
    ExpectEquationsOfWholeRows(*cut.Refinement, *cut.Pattern, "broad peaks cut by the range's ends");
    const THistogramData& c = cut.Pattern->Data(THistogramNo(1));
    std::size_t most = 0;
    for (std::size_t p = 0; p < c.Profiles.size(); ++p) {
      std::size_t earlier = 0;
      for (std::size_t q = 0; q < p; ++q) earlier += c.Profiles[q].First + c.Profiles[q].Count > c.Profiles[p].First;
      most = std::max(most, earlier);
    }
    EXPECT_GE(most, 3u) << "no profile meets several earlier ones";
    ASSERT_FALSE(c.Profiles.empty());
    EXPECT_EQ(c.Profiles.front().First, TPatternPointIndex(0));
    EXPECT_EQ((c.Profiles.back().First + c.Profiles.back().Count).Value(), c.X.size());
  }
  {
    TTempDir dir;
    TZdEngine engine;
    ASSERT_EQ(engine.Start(1, ExampleFile("two-phase.inp"), ExampleFile("two-phase"), dir.File("w.out"), dir.File("w")),
              zeNone)
        << engine.Problem();
    ExpectEquationsOfWholeRows(engine.Refinement(), engine.Pattern(), "two phases");
  }
}

// The same over a table of sizes: point columns (background terms) and
// profile columns (x, y, z and B of atoms on general positions) from none
// to many, across the threes and fours the sums take at a time and the
// blocks of 512 points (the pattern has 3,001), within 1e-10 of each
// entry's scale, with the narrow kernels and, where the processor has
// them, the wide ones.
TEST(Derivatives, NormalEquationsOfEverySizeAreThoseOfTheWholeRows) {
  const struct TRestored {
    bool Wide = WideKernels();
    ~TRestored() { WideKernels() = Wide; }
  } restored;
  struct TSize {
    int Points, Profiles;  // point columns, profile columns
  };
  const TSize sizes[] = {{1, 0},  {0, 1},   {1, 1},   {2, 3},   {3, 4},   {4, 5},   {5, 7},  {6, 8},
                         {7, 11}, {11, 12}, {12, 13}, {13, 16}, {17, 25}, {24, 37}, {23, 61}};
  for (const bool wide : {false, true})
    for (const TSize& size : sizes) {
      if (wide && !restored.Wide) continue;
      WideKernels() = wide;
      const std::string what = std::string(wide ? "wide" : "narrow") + " kernels, " + std::to_string(size.Points) +
                               " point columns, " + std::to_string(size.Profiles) + " profile columns";
      const int atoms = (size.Profiles + 3) / 4;
      std::vector<TAddress> refined;
      for (int k = 0; k < size.Points; ++k) refined.push_back({1, 0, 0, hpBackground0 + k, "background"});
      for (int k = 0; k < size.Profiles; ++k)
        refined.push_back({0, 1, 4 + k / 4, static_cast<int>(apX) + k % 4, "atom"});
      TSetup s(
          [atoms](TRietveld& m) {
            BuildModel(m, jobXrayData, profPseudoVoigtHoward);
            m.BackTerms = 3;  // 24 background terms
            std::uint32_t seed = 20240611;
            auto next = [&seed] {
              seed = seed * 1664525u + 1013904223u;
              return static_cast<float>(double(seed >> 8) / double(1u << 24));
            };
            for (int a = 0; a < atoms; ++a) {
              TAtom atom;
              atom.Label = atom.AtomType = "O   ";
              atom.Position[0] = next();
              atom.Position[1] = next();
              atom.Position[2] = next();
              atom.B = 0.5f + next();
              m.Phase(TPhaseNo(1))->AddAtom(atom);
            }
          },
          refined);
      ASSERT_EQ(s.Refinement->VariableCount(), size.Points + size.Profiles) << what;
      ASSERT_GT(s.Pattern->Data(THistogramNo(1)).X.size(), 2u * 512u) << what;
      ExpectEquationsOfWholeRows(*s.Refinement, *s.Pattern, what, 1e-10, size.Profiles > 0);
    }
}

// The peaks walk a grid of constant step with products instead of
// exponentials, correcting for x kept in single precision; they must give
// what the point-by-point evaluation of a grid without a constant step gives.
// A cycle hands the derivatives of its accepted trial to the next one: they
// and the pattern must be what a fresh calculation gives, and a moved value
// or a pattern calculated in between must not get the stale ones.
TEST(Derivatives, NextCycleStartsFromTheTrialsDerivativesOnlyWhileTheyHold) {
  const std::vector<TAddress> refined = {{1, 0, 0, 1, "zero"}, {0, 1, 0, 1, "scale"}, {0, 1, 0, 6, "a"},
                                         {0, 1, 1, 1, "Fe x"}, {1, 1, 0, 3, "U"},     {1, 1, 0, 15, "mixing 0"}};
  TSetup s([](TRietveld& m) { BuildModel(m, jobXrayData, profPseudoVoigtHoward); }, refined);
  s.Model.Phase(TPhaseNo(1))->A += 0.002f;
  s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] += 0.003f;
  auto cycleThen = [&](const std::function<void()>& between) {
    s.Pattern->Calculate();
    bool converged = false;
    EXPECT_EQ(s.Refinement->Cycle(converged), zeNone) << s.Refinement->Problem();
    between();
    std::vector<double> handed, fresh;
    EXPECT_EQ(s.Refinement->Derivatives(handed), zeNone);
    const std::vector<double> pattern = s.Pattern->Data(THistogramNo(1)).Calculated;
    s.Pattern->Calculate();  // spoils any hand-over
    EXPECT_EQ(s.Refinement->Derivatives(fresh), zeNone);
    ASSERT_EQ(handed.size(), fresh.size());
    double scale = 0, worst = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      scale = std::max(scale, std::fabs(fresh[i]));
      worst = std::max(worst, std::fabs(handed[i] - fresh[i]));
    }
    EXPECT_LE(worst, 1e-12 * scale);
    const std::vector<double>& again = s.Pattern->Data(THistogramNo(1)).Calculated;
    for (std::size_t i = 0; i < again.size(); ++i)
      ASSERT_NEAR(pattern[i], again[i], 1e-9 * std::fabs(again[i]) + 1e-12);
  };
  const struct {
    const char* What;
    std::function<void()> Between;
  } cases[] = {
      {"nothing between", [] {}},
      {"a refined value moved", [&] { s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] += 0.01f; }},
      {"a fixed value moved and the pattern calculated",
       [&] {
         s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[2] += 0.01f;
         s.Pattern->Calculate();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    cycleThen(c.Between);
  }
}

TEST(Pattern, WalkingAConstantStepGivesThePointByPointValues) {
  for (const TProfile profile : AngleProfiles()) {
    std::vector<double> values[2];
    for (int irregular = 0; irregular < 2; ++irregular) {
      TRietveld model;
      BuildModel(model, jobXrayData, profile);
      TPattern pattern(model);
      THistogramData data;
      std::vector<double> x;
      for (int i = 0; i <= 3000; ++i) x.push_back(static_cast<float>(15 + 0.02 * i));
      if (irregular) x.back() += 0.008;  // no constant step: every point on its own
      data.X = std::move(x);
      data.Observed.assign(data.X.size(), 100.0);
      data.Third.assign(data.X.size(), 1.0);
      pattern.SetData(THistogramNo(1), std::move(data));
      ASSERT_EQ(pattern.Prepare(), zeNone);
      EXPECT_EQ(pattern.Data(THistogramNo(1)).Step > 0, irregular == 0);
      ASSERT_EQ(pattern.Calculate(), zeNone);
      values[irregular] = pattern.Data(THistogramNo(1)).Calculated;
    }
    double scale = 0, worst = 0;
    for (std::size_t i = 0; i + 1 < values[0].size(); ++i) {
      scale = std::max(scale, std::fabs(values[1][i]));
      worst = std::max(worst, std::fabs(values[0][i] - values[1][i]));
    }
    EXPECT_LE(worst, 1e-11 * scale) << "profile " << ProfileNumber(profile);
  }
}

// A cycle takes the derivatives of one trial along (the one the last cycles
// accepted) and calculates the others plain; when that trial is not the
// accepted one, the next cycle makes the derivatives itself. Every cycle
// must still give what cycles that take their derivatives afresh give (a
// pattern calculated between two cycles spoils any hand-over): the small
// model from a start far enough off that first trials are rejected, with
// the automatic Marquardt factor and without it, and fifteen atoms on a
// short range, whose cycles keep rejecting one or two trials, so that the
// derivatives come from a later trial (and now and then from none).
// Every peak kernel against the shape's own definition: the windowed
// profile at every point (on a grid of single-precision points, and past the
// reach, where it is 0) and each partial against central differences of the
// windowed profile made from the moved values, over a table of shapes
// (pseudo-Voigt alone and with each asymmetry, Pearson VII near a
// Lorentzian, of moderate and of high exponent, with and without
// Rietveld's asymmetry), and with an asymmetry that cuts the profile to 0.
TEST(Pattern, PeakPartsAreTheWindowedShapeAndItsSlopes) {
  using namespace zv_pattern;
  struct TCase {
    const char* What;
    TPeakShape::TKind Kind;
    int Asymmetry;
    double Mix, H, Asym;
    double Fwhms;
    bool Slopes;  // false: a kink where the asymmetry factor reaches 0
  };
  const TCase cases[] = {
      {"pseudo-Voigt", TPeakShape::pkPseudoVoigt, akNone, 0.4, 0.09, 0, 20, true},
      {"pseudo-Voigt, Rietveld", TPeakShape::pkPseudoVoigt, akRietveld, 0.6, 0.07, 0.04, 7, true},
      {"pseudo-Voigt, Rietveld cut", TPeakShape::pkPseudoVoigt, akRietveld, 0.6, 0.07, 3.0, 7, false},
      {"pseudo-Voigt, Howard", TPeakShape::pkPseudoVoigt, akHoward, 0.3, 0.08, 0.03f / std::tan(31.2 * DegToRad), 20,
       true},
      {"pseudo-Voigt, FCJ", TPeakShape::pkPseudoVoigt, akFcj, 0.5, 0.06, 0, 20, true},
      {"Pearson VII near a Lorentzian", TPeakShape::pkPearson, akNone, 1.1, 0.08, 0, 20, true},
      {"Pearson VII, Rietveld", TPeakShape::pkPearson, akRietveld, 2.5, 0.1, 0.05, 7, true},
      {"Pearson VII of high exponent", TPeakShape::pkPearson, akRietveld, 25, 0.05, -0.08, 20, true},
      {"Pearson VII, Rietveld cut", TPeakShape::pkPearson, akRietveld, 1.6, 0.1, 2.0, 7, false},
  };
  const double centre = 31.2, twoTheta = 31.2;
  TSample sample;
  sample.Asym1 = 0.02f;   // FCJ S/L
  sample.Asym2 = 0.015f;  // FCJ H/L
  for (const TCase& c : cases) {
    // A step of 0.004 degrees kept in single precision, as observed points are.
    std::vector<double> x;
    for (int i = 0; i <= 1200; ++i) x.push_back(static_cast<float>(centre - 2.4 + 0.004 * i));
    TGrid grid;
    grid.X0 = x.front();
    grid.Step = 0.004;
    for (std::size_t i = 0; i < x.size(); ++i)
      grid.MaxEps = std::max(grid.MaxEps, std::fabs(x[i] - (grid.X0 + double(i) * grid.Step)));
    // A peak's FWHM and mixing as the engine makes them: from the width
    // terms that give them, under a profile of the case's kind.
    TPeakContext shaping;
    for (const TProfileInfo& row : ProfileRows)
      if (row.Peak == (c.Kind == TPeakShape::pkPearson ? TPeakKind::PearsonVII : TPeakKind::PseudoVoigt)) {
        shaping.Profile = row;
        break;
      }
    // The peak with values moved along direction q (0 none, 1 position, 2
    // H, 3 mixing, 4 asymmetry or S/L, 5 H/L, 6 the FCJ angle) by h.
    auto partsOf = [&](int q, double h, TPeakParts& parts, bool partials, unsigned taken = AllParts) {
      TPeakOf<double> peak;
      peak.Kind = c.Kind;
      peak.Asymmetry = c.Asymmetry;
      peak.Position = centre + (q == 1 ? h : 0);
      peak.Intensity = 1;
      const double fwhm = c.H + (q == 2 ? h : 0);
      ShapeOf(shaping, TGaussianVarianceOf<double>(fwhm * fwhm), TLorentzianTermOf<double>(c.Mix + (q == 3 ? h : 0)),
              THistogramXOf<double>(peak.Position), peak);
      peak.Asym = c.Asym + (q == 4 && c.Asymmetry != akFcj ? h : 0);
      peak.TwoTheta = twoTheta + (q == 6 ? h : 0);
      TSample moved = sample;
      if (q == 4 && c.Asymmetry == akFcj) moved.Asym1 = static_cast<float>(sample.Asym1 + h);
      if (q == 5) moved.Asym2 = static_cast<float>(sample.Asym2 + h);
      TSpread spread;
      if (!MakeSpread(peak, c.Fwhms, moved, spread, partials)) return false;
      if (partials) PeakParts<true>(spread, x.data(), 0, x.size(), grid, c.Fwhms, parts, taken);
      else PeakParts<false>(spread, x.data(), 0, x.size(), grid, c.Fwhms, parts);
      return true;
    };
    TPeakParts parts, plain;
    ASSERT_TRUE(partsOf(0, 0, parts, true)) << c.What;
    ASSERT_TRUE(partsOf(0, 0, plain, false)) << c.What;
    // The value, with and without partials, against the public shape.
    TPeakOf<double> peak;
    peak.Kind = c.Kind;
    peak.Asymmetry = c.Asymmetry;
    peak.Position = centre;
    ShapeOf(shaping, TGaussianVarianceOf<double>(c.H * c.H), TLorentzianTermOf<double>(c.Mix),
            THistogramXOf<double>(peak.Position), peak);
    peak.Asym = c.Asym;
    peak.TwoTheta = twoTheta;
    TSample howard = sample;
    howard.Asym1 = 0.03f;  // Howard's S / tan(2theta) is the case's Asym
    const TPeakShape shape = PublicPeak(peak, c.Asymmetry == akHoward ? howard : sample).Shape;
    double top = 0;
    for (std::size_t i = 0; i < x.size(); ++i) top = std::max(top, std::fabs(shape.Windowed(x[i] - centre, c.Fwhms)));
    int beyond = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double expected = shape.Windowed(x[i] - centre, c.Fwhms);
      if (expected == 0) ++beyond;
      EXPECT_NEAR(parts.Part[0][i], expected, 1e-9 * top) << c.What << ", point " << i;
      // Pearson VII's value is made by the same steps either way; the
      // pseudo-Voigt's to rounding (its wide builds differ, and the FCJ
      // sub-peaks are made with their derivatives or without).
      if (c.Kind == TPeakShape::pkPearson) EXPECT_EQ(plain.Part[0][i], parts.Part[0][i]) << c.What << ", point " << i;
      else EXPECT_NEAR(plain.Part[0][i], parts.Part[0][i], 1e-11 * top) << c.What << ", point " << i;
    }
    EXPECT_GT(beyond, 10) << c.What << ": some points past the reach";
    // A caller that reads only some parts gets those bit for bit; the
    // Finger-Cox-Jephcoat parts it leaves out are 0 (parts 5 and 6 are
    // written for those sub-peaks only).
    for (const unsigned taken : {0x0fu, 0x1fu, 0x2fu, 0x4fu, 0x3fu, 0x5fu, 0x6fu}) {
      TPeakParts some;
      some.Size(x.size(), true);
      for (int q = 0; q < 7; ++q) std::fill(some.Part[q].begin(), some.Part[q].end(), 1.0);  // left by an earlier peak
      ASSERT_TRUE(partsOf(0, 0, some, true, taken));
      for (int q = 0; q < 7; ++q)
        for (std::size_t i = 0; i < x.size(); ++i) {
          if ((taken >> q & 1) && (q < 5 || c.Asymmetry == akFcj)) {
            ASSERT_EQ(some.Part[q][i], parts.Part[q][i]) << c.What << ", part " << q << ", point " << i;
          } else if (q >= 4 && c.Asymmetry == akFcj) {
            ASSERT_EQ(some.Part[q][i], 0.0) << c.What << ", part " << q;
          }
        }
    }
    if (!c.Slopes) continue;
    for (int q = 1; q < 7; ++q) {
      const bool fcjOnly = q >= 5, moves = c.Asymmetry != akNone || q != 4;
      if ((fcjOnly && c.Asymmetry != akFcj) || !moves) {
        for (std::size_t i = 0; i < x.size(); ++i)
          EXPECT_EQ(parts.Part[q][i], 0.0) << c.What << ", part " << q << ", point " << i;
        continue;
      }
      // The FCJ S/L and H/L are single precision: a step they hold exactly.
      // Its sub-peaks follow 2theta through a quadrature whose rounding
      // shows in differences over steps below 1e-4 degrees.
      const bool single = c.Asymmetry == akFcj && (q == 4 || q == 5);
      const double h = single ? 0x1p-20
                              : (q == 6   ? 1e-4
                                 : q == 4 ? 1e-5
                                          : (q == 1 ? 1e-6 : (q == 3 ? 1e-6 * c.Mix : 1e-7)));
      TPeakParts up, down;
      ASSERT_TRUE(partsOf(q, h, up, true));
      ASSERT_TRUE(partsOf(q, -h, down, true));
      double size = 0, worst = 0;
      for (std::size_t i = 0; i < x.size(); ++i) {
        size = std::max(size, std::fabs(parts.Part[q][i]));
        worst = std::max(worst, std::fabs((up.Part[0][i] - down.Part[0][i]) / (2 * h) - parts.Part[q][i]));
      }
      EXPECT_GT(size, 0) << c.What << ", part " << q;
      EXPECT_LE(worst, (q == 6 ? 2e-5 : 2e-6) * size) << c.What << ", part " << q;
    }
  }
}

TEST(Derivatives, CyclesAfterRejectedTrialsEqualCyclesWithFreshDerivatives) {
  const std::vector<TAddress> small = {{1, 0, 0, 1, "zero"},     {1, 0, 0, 2, "background 1"},
                                       {0, 1, 0, 1, "scale"},    {0, 1, 0, 6, "a"},
                                       {0, 1, 0, 7, "b"},        {0, 1, 1, 1, "Fe x"},
                                       {0, 1, 2, 3, "Mn z"},     {0, 1, 3, 4, "O B"},
                                       {1, 1, 0, 3, "U"},        {1, 1, 0, 5, "W"},
                                       {1, 1, 0, 15, "mixing 0"}};
  auto buildSmall = [](TRietveld& m) { BuildModel(m, jobXrayData, profPseudoVoigtHoward); };
  auto perturbSmall = [](TRietveld& m) {
    m.Phase(TPhaseNo(1))->A += 0.04f;
    m.Phase(TPhaseNo(1))->B -= 0.03f;
    m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] += 0.04f;
    m.FindSample(THistogramNo(1), TPhaseNo(1))->U += 0.1f;
    m.FindSample(THistogramNo(1), TPhaseNo(1))->Gam0 += 0.3f;
    m.Histogram(THistogramNo(1))->Zero += 0.06f;
  };
  constexpr int ManyAtoms = 15;
  auto buildMany = [](TRietveld& m) {
    BuildModel(m, jobXrayData, profPseudoVoigtHoward);
    m.Histogram(THistogramNo(1))->Stop = THistogramX(60);
    std::uint32_t seed = 7;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24);
    };
    for (int i = m.Phase(TPhaseNo(1))->AtomCount(); i < ManyAtoms; ++i) {
      TAtom a;
      a.Label = a.AtomType = i % 2 ? "O   " : "FE  ";
      a.Position[0] = next();
      a.Position[1] = next();
      a.Position[2] = next();
      a.B = 0.5f + next();
      a.N = 1;
      m.Phase(TPhaseNo(1))->AddAtom(a);
    }
  };
  std::vector<TAddress> many = {{0, 1, 0, 1, "scale"}, {0, 1, 0, 6, "a"}, {1, 1, 0, 3, "U"}};
  for (int a = 1; a <= ManyAtoms; ++a)
    for (int t = 1; t <= 4; ++t) many.push_back({0, 1, a, t, t == 1 ? "x" : t == 2 ? "y" : t == 3 ? "z" : "B"});
  auto perturbMany = [](TRietveld& m) {
    for (const TAtomNo a : NumbersUpTo<TAtomNo>(ManyAtoms))
      m.Phase(TPhaseNo(1))->Atom(a)->Position[0] += a.Value() % 2 ? 0.01f : -0.01f;
  };
  const struct {
    const char* What;
    std::function<void(TRietveld&)> Build, Perturb;
    const std::vector<TAddress>& Refined;
    int Strategy, Cycles;
    bool LaterTrials;  // some hand-over comes from a trial past the first
    // Some cycle rejects its first trial. The small model's did only where
    // they took its mixing out of 0 .. 1; its steps now stay inside.
    bool Rejects;
  } cases[] = {{"small, strategy 0", buildSmall, perturbSmall, small, 0, 8, false, false},
               {"small, strategy 2", buildSmall, perturbSmall, small, 2, 8, false, false},
               {"fifteen atoms, strategy 0", buildMany, perturbMany, many, 0, 12, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<double> counts;
    {
      TSetup truth(c.Build, c.Refined);
      counts = PoissonCounts(truth.Pattern->Data(THistogramNo(1)).Calculated, 11);
    }
    std::vector<std::vector<double>> values[2], esds[2];
    int rejected = 0, laterHandOvers = 0;
    for (int fresh = 0; fresh < 2; ++fresh) {
      TSetup s(c.Build, c.Refined);
      s.Model.Strategy = c.Strategy;
      s.Pattern->Data(THistogramNo(1)).Observed = counts;
      c.Perturb(s.Model);
      s.Pattern->Calculate();
      s.Pattern->UpdateWeights();
      int lastTrials = 0;
      for (int cycle = 0; cycle < c.Cycles; ++cycle) {
        if (fresh) s.Pattern->Calculate();
        bool converged = false;
        const unsigned long before = s.Pattern->Generation();
        ASSERT_EQ(s.Refinement->Cycle(converged), zeNone) << s.Refinement->Problem();
        const int trials = s.Refinement->Trials();
        if (!fresh && trials > 1 && cycle + 1 < c.Cycles) ++rejected;
        // No calculation beyond the trials: the derivatives came from the
        // last cycle's accepted trial, here one past the first.
        if (!fresh && lastTrials > 1 && s.Pattern->Generation() - before == static_cast<unsigned long>(trials))
          ++laterHandOvers;
        lastTrials = trials;
        std::vector<double> v, e;
        for (const TVariable& var : s.Refinement->Variables()) {
          v.push_back(*var.Members.front().Value);
          e.push_back(var.Esd);
        }
        values[fresh].push_back(v);
        esds[fresh].push_back(e);
      }
    }
    if (c.Rejects) {
      EXPECT_GT(rejected, 0) << "no cycle rejected its first trial";
    }
    if (c.LaterTrials) {
      EXPECT_GT(laterHandOvers, 0) << "no cycle took the derivatives of a later trial";
    }
    ASSERT_EQ(values[0].size(), values[1].size());
    for (std::size_t k = 0; k < values[0].size(); ++k)
      for (std::size_t j = 0; j < c.Refined.size(); ++j) {
        EXPECT_NEAR(values[0][k][j], values[1][k][j], 1e-6 * std::fabs(values[1][k][j]) + 1e-9)
            << "cycle " << k + 1 << ": " << c.Refined[j].What << " " << j;
        EXPECT_NEAR(esds[0][k][j], esds[1][k][j], 1e-6 * esds[1][k][j])
            << "cycle " << k + 1 << ": " << c.Refined[j].What << " " << j;
      }
  }
}

// The standard errors come from the diagonal of the inverse normal matrix
// and the correlations from the whole inverse, made when first asked for:
// both must be those of the matrix the cycle started from.
TEST(Derivatives, StandardErrorsAndCorrelationsAreThoseOfTheInverseNormalMatrix) {
  const std::vector<TAddress> refined = {{1, 0, 0, 1, "zero"},     {0, 1, 0, 1, "scale"}, {0, 1, 0, 6, "a"},
                                         {0, 1, 1, 1, "Fe x"},     {0, 1, 2, 4, "Mn B"},  {1, 1, 0, 3, "U"},
                                         {1, 1, 0, 15, "mixing 0"}};
  TSetup s([](TRietveld& m) { BuildModel(m, jobXrayData, profPseudoVoigtHoward); }, refined);
  s.Model.Phase(TPhaseNo(1))->A += 0.002f;
  s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] += 0.003f;
  s.Pattern->Calculate();
  std::vector<double> a, g;
  ASSERT_EQ(s.Refinement->NormalEquations(a, g), zeNone);
  const int n = s.Refinement->VariableCount();
  std::vector<double> inverse = a;
  ASSERT_TRUE(InvertSymmetric(inverse, n));
  bool converged = false;
  ASSERT_EQ(s.Refinement->Cycle(converged), zeNone) << s.Refinement->Problem();
  const double freedom = double(s.Pattern->ObservationCount()) - n;
  const std::vector<double>& correlation = s.Refinement->Correlation();
  ASSERT_EQ(correlation.size(), static_cast<std::size_t>(n * n));
  for (int i = 0; i < n; ++i) {
    const double esd = std::sqrt(inverse[i * n + i] * s.Refinement->SumAfter() / freedom);
    EXPECT_NEAR(s.Refinement->Variables()[i].Esd, esd, 1e-9 * esd) << refined[i].What;
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR(correlation[i * n + j], inverse[i * n + j] / std::sqrt(inverse[i * n + i] * inverse[j * n + j]), 1e-9)
          << refined[i].What << " with " << refined[j].What;
  }
}

// ---- Many overlapping reflection profiles ----
namespace {

// The small phase in a cell half as long again each way: over three times
// the reflections over the same points, few profiles over a point at the
// low angles and many at the high ones.
void BuildDenseModel(TRietveld& m) {
  BuildModel(m, jobXrayData, profPseudoVoigtHoward);
  TPhase& p = *m.Phase(TPhaseNo(1));
  p.A *= 1.5f;
  p.B *= 1.5f;
  p.C *= 1.5f;
}

// What the tests of the dense model force, put back after each.
struct TProfileSumsRestored {
  bool Wide = WideKernels();
  TProfileSums Sums = ProfileSums();
  ~TProfileSumsRestored() {
    WideKernels() = Wide;
    ProfileSums() = Sums;
  }
};

}  // namespace

// The profile columns' share of the normal equations is made from the
// profiles' overlaps or from the profiles summed point by point, each
// stretch of points the cheaper way: either way, and the two mixed, must
// give J^T W J and J^T W r of the whole rows, with the narrow kernels and,
// where the processor has them, the wide ones. The mixed way must mix on
// the dense model (else it would check nothing new) and leave the small
// model's sums as they were.
TEST(Derivatives, NormalEquationsOfDenseProfilesAreThoseOfTheWholeRows) {
  const TProfileSumsRestored restored;
  {
    WideKernels() = restored.Wide;
    ProfileSums() = TProfileSums::Automatic;
    TSetup small([](TRietveld& m) { BuildModel(m, jobXrayData, profPseudoVoigtHoward); },
                 Join({HistogramValues, PhaseValues, AtomValues}));
    std::vector<double> rows;
    ASSERT_EQ(small.Refinement->Derivatives(rows), zeNone);
    TProfileSplit split;
    EXPECT_FALSE(
        SplitProfiles(small.Pattern->Data(THistogramNo(1)), small.Pattern->Data(THistogramNo(1)).X.size(), 8, split))
        << "the small model's profiles were summed point by point";
  }
  const std::vector<TAddress> refined = Join({HistogramValues, PhaseValues, AtomValues});
  TSetup s(BuildDenseModel, refined);
  {
    std::vector<double> rows;
    ASSERT_EQ(s.Refinement->Derivatives(rows), zeNone);
    const THistogramData& d = s.Pattern->Data(THistogramNo(1));
    TProfileSplit split;
    ASSERT_TRUE(SplitProfiles(d, d.X.size(), refined.size() - d.ProfileColumns.size() + 1, split));
    // The low angles' few overlaps by the overlaps, the crowded high angles point by point.
    ASSERT_FALSE(split.Points.empty());
    EXPECT_GT(split.Points.front().first, 0u);
    EXPECT_EQ(split.Points.back().second, d.X.size());
    EXPECT_GT(split.Rest.size(), 0u);
    EXPECT_LT(split.Rest.size(), d.Profiles.size());
  }
  for (const bool wide : {false, true})
    for (const auto& [sums, what] :
         {std::pair{TProfileSums::Overlaps, "overlaps"}, std::pair{TProfileSums::Points, "point by point"},
          std::pair{TProfileSums::Automatic, "mixed"}}) {
      if (wide && !restored.Wide) continue;
      WideKernels() = wide;
      ProfileSums() = sums;
      ExpectEquationsOfWholeRows(*s.Refinement, *s.Pattern,
                                 std::string(what) + (wide ? ", wide kernels" : ", narrow kernels"), 1e-10);
    }
}

// The run keeps the normal equations' tables from call to call: made on
// tables left larger than needed and full of what no sum may take, the
// equations are a fresh run's to the bit, each way of summing the
// profiles, with points left out of the refinement too.
TEST(Derivatives, NormalEquationsOnKeptTablesAreAFreshRunsToTheBit) {
  const TProfileSumsRestored restored;
  const std::vector<TAddress> refined = Join({HistogramValues, PhaseValues, AtomValues});
  auto equations = [](TSetup& s, std::vector<double>& a, std::vector<double>& g) {
    ASSERT_EQ(s.Refinement->NormalEquations(a, g), zeNone);
  };
  auto leaveOut = [](TSetup& s) {
    THistogramData& d = s.Pattern->Data(THistogramNo(1));
    for (std::size_t i = 0; i < d.Used.size(); i += 7) d.Used[i] = 0;
  };
  for (const bool out : {false, true})
    for (const TProfileSums sums : {TProfileSums::Overlaps, TProfileSums::Points, TProfileSums::Automatic}) {
      ProfileSums() = sums;
      const std::string what = std::string(out ? "points left out, " : "") + "way " + std::to_string(int(sums));
      TSetup fresh(BuildDenseModel, refined), kept(BuildDenseModel, refined);
      if (out) {
        leaveOut(fresh);
        leaveOut(kept);
      }
      std::vector<double> a, g, keptA, keptG;
      equations(fresh, a, g);
      TRunScratch::TNormalEquations& tables = kept.Pattern->Scratch().NormalEquations;
      for (std::vector<double>* table :
           {&tables.W, &tables.R, &tables.RestWeights, &tables.Wv, &tables.Sums, &tables.Band})
        table->assign(1u << 17, std::numeric_limits<double>::quiet_NaN());
      equations(kept, keptA, keptG);
      ASSERT_EQ(a.size(), keptA.size()) << what;
      ASSERT_EQ(g.size(), keptG.size()) << what;
      EXPECT_EQ(0, std::memcmp(a.data(), keptA.data(), a.size() * sizeof(double))) << what;
      EXPECT_EQ(0, std::memcmp(g.data(), keptG.data(), g.size() * sizeof(double))) << what;
    }
}

// Cycles of the dense model refine to the same values, standard errors and
// sums whichever way the profiles' share is made: the sums differ only in
// the order of their terms.
TEST(Derivatives, CyclesOfDenseProfilesAreTheSameEitherWay) {
  const TProfileSumsRestored restored;
  const std::vector<TAddress> refined =
      Join({{{1, 0, 0, 1, "zero"}, {0, 1, 0, 1, "phase scale"}, {0, 1, 0, 6, "a"}}, AtomValues, {{1, 1, 0, 3, "U"}}});
  std::vector<double> counts;
  {
    TSetup truth(BuildDenseModel, refined);
    counts = PoissonCounts(truth.Pattern->Data(THistogramNo(1)).Calculated, 5);
  }
  std::vector<double> values[2], esds[2], sums[2];
  for (int way = 0; way < 2; ++way) {
    ProfileSums() = way == 0 ? TProfileSums::Overlaps : TProfileSums::Automatic;
    TSetup s(BuildDenseModel, refined);
    s.Pattern->Data(THistogramNo(1)).Observed = counts;
    s.Model.Phase(TPhaseNo(1))->A += 0.004f;
    s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] += 0.003f;
    s.Model.Phase(TPhaseNo(1))->Atom(TAtomNo(3))->Position[2] -= 0.004f;
    s.Pattern->Calculate();
    s.Pattern->UpdateWeights();
    for (int cycle = 0; cycle < 4; ++cycle) {
      bool converged = false;
      ASSERT_EQ(s.Refinement->Cycle(converged), zeNone) << s.Refinement->Problem();
      sums[way].push_back(s.Refinement->SumAfter());
      for (const TVariable& v : s.Refinement->Variables()) {
        values[way].push_back(*v.Members.front().Value);
        esds[way].push_back(v.Esd);
      }
    }
  }
  ASSERT_EQ(values[0].size(), values[1].size());
  for (std::size_t k = 0; k < values[0].size(); ++k) {
    const std::string what =
        "cycle " + std::to_string(k / refined.size() + 1) + ": " + refined[k % refined.size()].What;
    EXPECT_NEAR(values[1][k], values[0][k], 1e-10 * std::fabs(values[0][k])) << what;
    EXPECT_NEAR(esds[1][k], esds[0][k], 1e-10 * esds[0][k]) << what;
  }
  for (std::size_t k = 0; k < sums[0].size(); ++k) EXPECT_NEAR(sums[1][k], sums[0][k], 1e-10 * sums[0][k]);
}

// A whole plain calculation takes the profiles of the peaks whose shapes did
// not change from the last one: after a change of intensities alone (the
// scales, an |F|^2) and after one of a shape or a place, in turn, the
// pattern and the partitioned intensities are those of a pattern made
// afresh on the same values, to the last bit, on every constant-wavelength
// profile.
TEST(Pattern, KeptProfilesGiveTheFreshPatternBitForBit) {
  struct TChange {
    const char* What;
    std::function<void(TRietveld&, TPattern&)> Apply;
  };
  const TChange changes[] = {
      {"scales",
       [](TRietveld& m, TPattern&) {
         m.Phase(TPhaseNo(1))->Scale *= 1.25f;
         m.Histogram(THistogramNo(1))->Scale *= 0.75f;
       }},
      {"an |F|^2",
       [](TRietveld&, TPattern& p) { p.Views(THistogramNo(1))[0].Reflections[TReflectionIndex(3)].F2 *= 2; }},
      {"U", [](TRietveld& m, TPattern&) { m.FindSample(THistogramNo(1), TPhaseNo(1))->U += 0.01f; }},
      {"asymmetry", [](TRietveld& m, TPattern&) { m.FindSample(THistogramNo(1), TPhaseNo(1))->Asym1 *= 1.5f; }},
      {"mixing", [](TRietveld& m, TPattern&) { m.FindSample(THistogramNo(1), TPhaseNo(1))->Gam0 += 0.05f; }},
      {"zero", [](TRietveld& m, TPattern&) { m.Histogram(THistogramNo(1))->Zero += 0.003f; }},
      {"a", [](TRietveld& m, TPattern&) { m.Phase(TPhaseNo(1))->A += 0.002f; }},
  };
  auto fresh = [](TRietveld& model, const TPattern& kept, std::vector<double>& pattern, std::vector<double>& f2) {
    TPattern p(model);
    const THistogramData& from = kept.Data(THistogramNo(1));
    THistogramData data;
    data.X = from.X;
    data.Observed = from.Observed;
    data.Third = from.Third;
    p.SetData(THistogramNo(1), std::move(data));
    ASSERT_EQ(p.Prepare(), zeNone);
    // The reflections' |F|^2 as the kept pattern has them (one was changed by hand).
    std::vector<TPhaseView>& views = p.Views(THistogramNo(1));
    ASSERT_EQ(views[0].Reflections.size(), kept.Views(THistogramNo(1))[0].Reflections.size());
    ASSERT_EQ(p.Calculate(), zeNone);
    for (const TReflectionIndex k : views[0].ReflectionIndices())
      views[0].Reflections[k].F2 = kept.Views(THistogramNo(1))[0].Reflections[k].F2;
    ASSERT_EQ(p.Calculate(), zeNone);
    pattern = p.Data(THistogramNo(1)).Calculated;
    f2 = p.ObservedF2(THistogramNo(1), views[0]);
  };
  for (const TProfile profile : AngleProfiles())
    for (const TChange& change : changes) {
      const std::string what = ProfileName(profile) + ", " + change.What;
      TSetup s([&](TRietveld& m) { BuildModel(m, jobXrayData, profile); }, {});
      // Observed counts that differ from the calculation, for the partitioning.
      THistogramData& data = s.Pattern->Data(THistogramNo(1));
      for (std::size_t i = 0; i < data.X.size(); ++i) data.Observed[i] = 1.3 * data.Calculated[i] + 5;
      change.Apply(s.Model, *s.Pattern);
      ASSERT_EQ(s.Pattern->Calculate(), zeNone) << what;
      const std::vector<double> kept = data.Calculated;
      const std::vector<double> keptF2 = s.Pattern->ObservedF2(THistogramNo(1), s.Pattern->Views(THistogramNo(1))[0]);
      std::vector<double> pattern, f2;
      fresh(s.Model, *s.Pattern, pattern, f2);
      ASSERT_EQ(pattern.size(), kept.size()) << what;
      std::size_t differ = 0;
      for (std::size_t i = 0; i < kept.size(); ++i) differ += std::memcmp(&kept[i], &pattern[i], sizeof(double)) != 0;
      EXPECT_EQ(differ, 0u) << what << ": points that differ";
      ASSERT_EQ(f2.size(), keptF2.size()) << what;
      differ = 0;
      for (std::size_t k = 0; k < f2.size(); ++k) differ += std::memcmp(&keptF2[k], &f2[k], sizeof(double)) != 0;
      EXPECT_EQ(differ, 0u) << what << ": partitioned intensities that differ";
      EXPECT_FALSE(data.ProfileMemo.Entries.empty()) << what;
    }
}

// The partitioning hands back each reflection's marker as it goes (the
// listing and the agreement take both): the very position MarkerPosition
// gives, on every constant-wavelength profile, X-rays and neutrons, and on a
// calculation with nothing to partition.
TEST(Pattern, PartitioningGivesTheMarkerPositions) {
  struct TCase {
    std::string What;
    THistogramJob Job;
    TProfile Profile;
    bool Calculation;
  };
  std::vector<TCase> cases;
  for (const TProfile profile : AngleProfiles()) cases.push_back({ProfileName(profile), jobXrayData, profile, false});
  cases.push_back({"neutrons", jobNeutronData, profPseudoVoigtHoward, false});
  cases.push_back({"calculation only", jobXrayData, profPseudoVoigtHoward, true});
  for (const TCase& c : cases) {
    TSetup s([&c](TRietveld& m) { BuildModel(m, c.Job, c.Profile); }, {});
    THistogramData& data = s.Pattern->Data(THistogramNo(1));
    data.Calculation = c.Calculation;
    const TPhaseView& view = s.Pattern->Views(THistogramNo(1))[0];
    std::vector<double> markers;
    const std::vector<double> f2 = s.Pattern->ObservedF2(THistogramNo(1), view, &markers);
    EXPECT_EQ(f2, s.Pattern->ObservedF2(THistogramNo(1), view)) << c.What;
    ASSERT_EQ(markers.size(), view.Reflections.size()) << c.What;
    std::size_t differ = 0, found = 0;
    for (std::size_t k = 0; k < markers.size(); ++k) {
      const double expected = s.Pattern->MarkerPosition(THistogramNo(1), view, view.Reflections[TReflectionIndex(k)]);
      found += std::isfinite(expected);
      differ +=
          std::memcmp(&expected, &markers[k], sizeof(double)) != 0 && !(std::isnan(expected) && std::isnan(markers[k]));
    }
    EXPECT_EQ(differ, 0u) << c.What << ": markers that differ";
    EXPECT_GT(found, 10u) << c.What;
  }
}
