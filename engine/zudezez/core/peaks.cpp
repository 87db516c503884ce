// The peaks of a reflection from the model values: position, width,
// asymmetry and intensity with its corrections, for every kind of histogram.
#include "core/peaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/vector4.h"
#include "model/rietclass.h"

namespace zv_pattern {

bool IsTof(const THistogram& h) { return h.Job == jobTOFData || h.Job == jobTOFCalc; }
bool IsEnergy(const THistogram& h) { return h.Job == jobEDData || h.Job == jobEDCalc; }
bool IsNeutronCW(const THistogram& h) { return h.Job == jobNeutronData || h.Job == jobNeutronCalc; }

namespace {

// Each value a peak depends on, in the order of TPeakInput: the refinement
// address that varies it, what it does to a peak and where the model keeps
// it; then the values that reach a peak only through |F|^2, which the
// structure factors read. The one place an input is named, so that the
// address an input answers to and the value it reads cannot part.
struct TPeakInputRow {
  TPeakInput Input;
  int Kind;
  TParamType Param;  // none: every type of the kind
  TPeakEffect Effect;
  double (*Value)(const THistogram& h, const TPhase& p, const TSample& s);
};

template <auto Member>
double HistogramValue(const THistogram& h, const TPhase&, const TSample&) {
  return h.*Member;
}
template <auto Member>
double PhaseValue(const THistogram&, const TPhase& p, const TSample&) {
  return p.*Member;
}
template <auto Member>
double SampleValue(const THistogram&, const TPhase&, const TSample& s) {
  return s.*Member;
}

// clang-format off
constexpr TPeakInputRow PeakInputs[] = {
    {inZero, pkHistogram, hpZero, TPeakEffect::Places, HistogramValue<&THistogram::Zero>},
    {inDisplacement, pkHistogram, hpDisplacement, TPeakEffect::Places, HistogramValue<&THistogram::Displacement>},
    {inHistScale, pkHistogram, hpScale, TPeakEffect::Scales, HistogramValue<&THistogram::Scale>},
    {inLambda1, pkHistogram, hpWavelength1, TPeakEffect::Places, HistogramValue<&THistogram::Wavelength1>},
    {inLambda2, pkHistogram, hpWavelength2, TPeakEffect::Places, HistogramValue<&THistogram::Wavelength2>},
    {inAbsorption, pkHistogram, hpAbsorption, TPeakEffect::Scales, HistogramValue<&THistogram::Absorption>},
    {inPhaseScale, pkPhase, ppScale, TPeakEffect::Scales, PhaseValue<&TPhase::Scale>},
    {inA, pkPhase, ppA, TPeakEffect::Spaces, PhaseValue<&TPhase::A>},
    {inB, pkPhase, ppB, TPeakEffect::Spaces, PhaseValue<&TPhase::B>},
    {inC, pkPhase, ppC, TPeakEffect::Spaces, PhaseValue<&TPhase::C>},
    {inAlpha, pkPhase, ppAlpha, TPeakEffect::Spaces, [](const THistogram&, const TPhase& p, const TSample&) -> double { return p.Alpha.Degrees(); }},
    {inBeta, pkPhase, ppBeta, TPeakEffect::Spaces, [](const THistogram&, const TPhase& p, const TSample&) -> double { return p.Beta.Degrees(); }},
    {inGamma, pkPhase, ppGamma, TPeakEffect::Spaces, [](const THistogram&, const TPhase& p, const TSample&) -> double { return p.Gamma.Degrees(); }},
    {inU, pkSample, spU, TPeakEffect::Widens, SampleValue<&TSample::U>},
    {inV, pkSample, spV, TPeakEffect::Widens, SampleValue<&TSample::V>},
    {inW, pkSample, spW, TPeakEffect::Widens, SampleValue<&TSample::W>},
    {inGam0, pkSample, spGam0, TPeakEffect::Widens, SampleValue<&TSample::Gam0>},
    {inGam1, pkSample, spGam1, TPeakEffect::Widens, SampleValue<&TSample::Gam1>},
    {inGam2, pkSample, spGam2, TPeakEffect::Widens, SampleValue<&TSample::Gam2>},
    {inUaniso, pkSample, spUaniso, TPeakEffect::Widens, SampleValue<&TSample::Uaniso>},
    {inAsym1, pkSample, spAsym1, TPeakEffect::Skews, SampleValue<&TSample::Asym1>},
    {inAsym2, pkSample, spAsym2, TPeakEffect::Skews, SampleValue<&TSample::Asym2>},
    {inPO, pkSample, spPO, TPeakEffect::Scales, SampleValue<&TSample::PO>},
    {inExtinction, pkSample, spExtinction, TPeakEffect::Scales, SampleValue<&TSample::Extinction>},
    {inPore, pkSample, spPore, TPeakEffect::Scales, SampleValue<&TSample::Pore>},
    {inRough, pkSample, spRough, TPeakEffect::Scales, SampleValue<&TSample::Rough>},
    {inGausDis1, pkSample, spGausDis1, TPeakEffect::Widens, [](const THistogram&, const TPhase&, const TSample& s) -> double { return s.GausDis[0]; }},
    {inLorDis1, pkSample, spLorDis1, TPeakEffect::Widens, [](const THistogram&, const TPhase&, const TSample& s) -> double { return s.LorDis[0]; }},
    {inGausDis2, pkSample, spGausDis2, TPeakEffect::Widens, [](const THistogram&, const TPhase&, const TSample& s) -> double { return s.GausDis[1]; }},
    {inLorDis2, pkSample, spLorDis2, TPeakEffect::Widens, [](const THistogram&, const TPhase&, const TSample& s) -> double { return s.LorDis[1]; }},
    {inGausDis3, pkSample, spGausDis3, TPeakEffect::Widens, [](const THistogram&, const TPhase&, const TSample& s) -> double { return s.GausDis[2]; }},
    {inLorDis3, pkSample, spLorDis3, TPeakEffect::Widens, [](const THistogram&, const TPhase&, const TSample& s) -> double { return s.LorDis[2]; }},
    {inF2, pkPhase, ppIsoThermal, TPeakEffect::ThroughF2, nullptr},
    {inF2, pkAtom, {}, TPeakEffect::ThroughF2, nullptr},
    {inF2, pkScatter, {}, TPeakEffect::ThroughF2, nullptr},
};
// clang-format on

constexpr bool Matches(const TPeakInputRow& row, int kind, TParamType type) {
  return row.Kind == kind && (row.Param == type || std::holds_alternative<std::monostate>(row.Param));
}

// Rows in the order of their inputs, so that an input is its row's index,
// then the |F|^2 rows; an address finds at most one row. (Whether a peak
// input's row has its reader cannot be asked here: the sanitizers' build
// does not compare a function's address in a constant expression.)
static_assert([] {
  constexpr int rows = int(std::size(PeakInputs));
  for (int i = 0; i < rows; ++i) {
    const TPeakInputRow& row = PeakInputs[i];
    if (row.Input != (i < inCount ? i : inF2) || (row.Effect == TPeakEffect::ThroughF2) != (row.Input == inF2) ||
        row.Effect == TPeakEffect::None)
      return false;
    for (int j = 0; j < rows; ++j)
      if (j != i && Matches(PeakInputs[j], row.Kind, row.Param)) return false;
  }
  return true;
}());

const TPeakInputRow* PeakInputRowOf(TParamAddress address) {
  const int kind = address.Kind();
  const TParamType type = address.Type();
  for (const TPeakInputRow& row : PeakInputs)
    if (Matches(row, kind, type)) return &row;
  return nullptr;
}

}  // namespace

int PeakInputOf(TParamAddress address) {
  const TPeakInputRow* row = PeakInputRowOf(address);
  return row != nullptr ? row->Input : inNone;
}

TPeakEffect PeakEffectOf(TParamAddress address) {
  const TPeakInputRow* row = PeakInputRowOf(address);
  return row != nullptr ? row->Effect : TPeakEffect::None;
}

bool ReachesOnlyStructureFactors(TParamAddress address) { return PeakEffectOf(address) == TPeakEffect::ThroughF2; }

namespace {

// The shapes whose Gaussian and Lorentzian widths combine into one Voigt:
// the two Voigts and Jorgensen's.
bool HasVoigtWidths(const TProfileInfo& profile) { return profile.Peak == TPeakKind::Voigt; }

template <class T>
T Seeded(double v, int slot) {
  if constexpr (std::is_same_v<T, double>) return v;
  else return T::Seed(v, slot);
}

template <class T>
bool Moving(const T& x) {
  if constexpr (std::is_same_v<T, double>) {
    (void)x;
    return false;
  } else {
    return x.Moving();
  }
}

template <class T>
T QuadraticOf(const TMatOf<T>& g, const TVec3& u, const TVec3& v) {
  T s(0.0);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (u[i] * v[j] != 0) s += g[i][j] * (u[i] * v[j]);
  return s;
}

template <class T>
T ReciprocalCosineOf(const TMatOf<T>& g, const TVec3& h1, const TVec3& h2) {
  using std::sqrt;
  const T n1 = QuadraticOf(g, h1, h1), n2 = QuadraticOf(g, h2, h2);
  if (n1 <= 0 || n2 <= 0) return T(1.0);
  const T c = QuadraticOf(g, h1, h2) / sqrt(n1 * n2);
  return c < -1.0 ? T(-1.0) : (c > 1.0 ? T(1.0) : c);
}

}  // namespace

// G from a, b, c (Angstrom) and the angles (degrees), G* = G^-1 and V =
// sqrt(det G), as TCell makes them but on T, so the derivatives follow.
template <class T>
void SetCell(TViewValues<T>& v) {
  using std::cos;
  using std::sqrt;
  const T a = v.In[inA], b = v.In[inB], c = v.In[inC];
  const auto [alpha, beta, gamma] = CellAnglesOf(v);
  const T ca = cos(alpha.Radians()), cb = cos(beta.Radians()), cg = cos(gamma.Radians());
  const TMatOf<T> m = {
      {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}}};
  const T det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  v.Valid = det > 0 && std::isfinite(ValueOf(det));
  if (!v.Valid) return;
  v.Recip[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  v.Recip[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  v.Recip[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  v.Recip[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  v.Recip[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  v.Recip[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  v.Recip[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  v.Recip[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  v.Recip[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  v.Volume = sqrt(det);
}

// The pattern's derivative pass seeds its own.
template void SetCell<TDualValue>(TViewValues<TDualValue>& v);
template void SetCell<TDual12>(TViewValues<TDual12>& v);
template void SetCell<TDual8>(TViewValues<TDual8>& v);

namespace {

double InputValue(const THistogram& hist, const TPhase& phase, const TSample& s, int i) {
  return i >= 0 && i < inCount ? PeakInputs[i].Value(hist, phase, s) : 0;
}

// March 1932 / Dollase 1986: (r^2 cos^2 alpha + sin^2 alpha / r)^-3/2, alpha
// the angle between the reflection's normal and the orientation axis.
template <class T>
T MarchDollaseOf(const T& r, const T& cosAlpha) {
  using std::pow;
  const T c2 = cosAlpha * cosAlpha;
  return pow(r * r * c2 + (1.0 - c2) / r, -1.5);
}

// Sabine, Von Dreele & Jorgensen 1988 (Acta Cryst. A44, 374): the Laue
// factor E_L by its series (x < 1) or its asymptotic form, the Bragg factor
// E_B = 1 / sqrt(1 + x), mixed as E_L cos^2 theta + E_B sin^2 theta.
template <class T>
T SabineExtinctionOf(const T& x, const T& sinTheta) {
  using std::sqrt;
  if (x <= 0) return T(1.0);
  const T bragg = 1.0 / sqrt(1.0 + x);
  T laue;
  if (x < 1.0) laue = 1.0 - x / 2.0 + x * x / 4.0 - 5.0 * x * x * x / 48.0 + 7.0 * x * x * x * x / 192.0;
  else laue = sqrt(2.0 / (Pi * x)) * (1.0 - 1.0 / (8.0 * x) - 3.0 / (128.0 * x * x) - 15.0 / (1024.0 * x * x * x));
  const T s2 = sinTheta * sinTheta;
  return laue * (1.0 - s2) + bragg * s2;
}

// v above eps, below it eps exp((v - eps) / eps): positive, and its value
// and slope meet v's at eps (follows no paper).
template <class T>
T SoftPositiveOf(const T& v, const T& eps) {
  using std::exp;
  if (v > ValueOf(eps)) return v;
  const T e = (v - eps) / eps;
  return eps * (e < -700.0 ? exp(T(-700.0)) : exp(e));
}

// The Gaussian variance term g2 and the Lorentzian term. Constant
// wavelength, t = tan(theta): H_G^2 = U t^2 + V t + W in degrees^2 (Caglioti,
// Paoletti & Ricci 1958). Time of flight, t = d (Angstrom): U + V d^2 + W d^4
// in microseconds^2 (Von Dreele, Jorgensen & Windsor 1982's form) and the
// Lorentzian gamma0 + gamma1 d + gamma2 d^2 in microseconds. Energy
// dispersive, t = E (keV): the Caglioti form in E (follows no paper). The
// direction-dependent terms add cos^2 of the angle between the reflection's
// normal and the given directions (follow no paper).
template <class T>
void WidthTermsOf(const TPeakContext& c, const TViewValues<T>& v, const TVec3& hv, const T& t, T& g2, T& lorentz) {
  const auto& in = v.In;
  const TSample& s = *c.Sample;
  // Energy-dispersive peaks take the angle model's polynomial in the energy.
  if (c.Tof) {
    g2 = GaussianSquareOf(TWidthModel::TimeOfFlight, in[inU], in[inV], in[inW], t);
    lorentz = in[inGam0] + in[inGam1] * t + in[inGam2] * t * t;
  } else if (c.Energy) {
    g2 = GaussianSquareOf(TWidthModel::Angle, in[inU], in[inV], in[inW], t);
    lorentz = in[inGam0] + in[inGam1] * t + in[inGam2] * t * t;
  } else {
    g2 = GaussianSquareOf(TWidthModel::Angle, in[inU], in[inV], in[inW], t);
    // The Pearson VII exponent as the terms make it: ShapeOf holds it in its range.
    lorentz = c.Profile.Peak == TPeakKind::PearsonVII
                  ? MixingPolynomialOf(in[inGam0], in[inGam1], in[inGam2], t)
                  : LorentzianTermOf(c.Profile, in[inGam0], in[inGam1], in[inGam2], t);
  }
  if (s.BroadeningModel == bmNone) return;
  // Width that depends on the direction of the reflection.
  const bool lorentzWidth = HasVoigtWidths(c.Profile);
  auto addLorentzian = [&](const T& w) {
    if (lorentzWidth) lorentz += w;
    else g2 += w * w;
  };
  switch (s.BroadeningModel) {
    case bmCos2Phi:
    case bmTensor: {
      const T cs = ReciprocalCosineOf(v.Recip, hv, {s.UH, s.UK, s.UL});
      g2 += in[inUaniso] * cs * cs * t * t;
      break;
    }
    case bmDeltaA: {
      if (ValueOf(in[inUaniso]) == 0 && !Moving(in[inUaniso])) break;  // adds nothing
      const T cs = ReciprocalCosineOf(v.Recip, hv, {s.UH, s.UK, s.UL});
      addLorentzian(in[inUaniso] * cs * cs * t);
      break;
    }
    case bmDislocation: {
      const std::size_t rows = static_cast<std::size_t>(std::clamp(s.DislocationCount, 0, 3));
      for (std::size_t row = 0; row < rows; ++row) {
        T sum(0.0);
        int count = 0;
        for (const auto* triple : {&s.DislocationHKL1[row], &s.DislocationHKL2[row], &s.DislocationHKL3[row]}) {
          if ((*triple)[0] == 0 && (*triple)[1] == 0 && (*triple)[2] == 0) continue;
          const T cs =
              ReciprocalCosineOf(v.Recip, hv, {double((*triple)[0]), double((*triple)[1]), double((*triple)[2])});
          sum += cs * cs;
          ++count;
        }
        if (count == 0) continue;
        const T contrast = sum / double(count);
        g2 += in[inGausDis1 + 2 * row] * contrast * t * t;
        addLorentzian(in[inLorDis1 + 2 * row] * contrast * t);
      }
      break;
    }
    default: break;
  }
}

// The integrated intensity of a reflection's peak: scales x multiplicity x
// |F|^2 x preferred orientation x the geometry's factors and corrections.
template <class T>
T IntensityFactorOf(const TPeakContext& c, const TViewValues<T>& v, const TReflection& r, std::size_t index,
                    const T& f2, const T& twoThetaOrD, const T& wavelength) {
  using std::cos;
  using std::exp;
  using std::sin;
  using std::sqrt;
  const THistogram& hist = *c.Hist;
  const TSample& s = *c.Sample;
  const auto& in = v.In;
  T factor = in[inHistScale] * in[inPhaseScale] * double(r.Multiplicity) * f2;

  // Preferred orientation (March-Dollase), over the equivalents when asked.
  // At a ratio of 1 the factor is 1; it is still followed when refined.
  if ((in[inPO] != 1.0 || Moving(in[inPO])) && in[inPO] > 0) {
    const TVec3 axis{s.POH, s.POK, s.POL};
    if (c.AllEquivalents) {
      std::vector<TMiller> own;
      if (index >= c.View->Equivalents.size()) own = c.Group->EquivalentIndices(r.Hkl);
      const std::vector<TMiller>& eq = index < c.View->Equivalents.size() ? c.View->Equivalents[index] : own;
      T sum(0.0);
      for (const TMiller& m : eq) sum += MarchDollaseOf(in[inPO], ReciprocalCosineOf(v.Recip, ToVec(m), axis));
      factor *= sum / double(eq.size());
    } else {
      factor *= MarchDollaseOf(in[inPO], ReciprocalCosineOf(v.Recip, ToVec(r.Hkl), axis));
    }
  }

  // Time of flight at a fixed angle: d^4 times the incident spectrum at the
  // peak's time; energy dispersive: d^2 (d in Angstrom, no spectrum).
  if (c.Tof) {
    const T& d = twoThetaOrD;
    return factor * d * d * d * d * IncidentSpectrum(hist, PositionOfSpacing(hist, ValueOf(d), 0) + hist.Zero);
  }
  if (c.Energy) {
    const T& d = twoThetaOrD;
    return factor * d * d;
  }

  // Lorentz-polarisation of a powder line 1 / (sin^2 theta cos theta) x (1 +
  // P cos^2 2theta) (International Tables Vol. C, chapter 6.2); neutrons are
  // not polarised.
  const T theta = 0.5 * twoThetaOrD * DegToRad;
  const T sinT = sin(theta), cosT = cos(theta);
  const T cos2T = cos(2.0 * theta);
  T lp = 1.0 / (sinT * sinT * cosT);
  if (!c.NeutronCW) lp *= 1.0 + hist.Polarisation * cos2T * cos2T;  // Polarisation: cos^2 2theta of the monochromator
  factor *= lp;

  if (hist.AbsorptionModel == 0) {
    // Cylinder of mu R = Absorption (Rouse, Cooper, York and Chakera 1970's
    // approximation; mu R dimensionless).
    const T& mr = in[inAbsorption];
    if (mr != 0 || Moving(mr)) {
      const T s2 = sinT * sinT;
      factor *= exp(-(1.7133 - 0.0368 * s2) * mr + (0.0927 + 0.375 * s2) * mr * mr);
    }
  } else {
    // Flat plate: Suortti 1972's surface roughness, 1 at 90 degrees.
    if (in[inPore] != 0 || Moving(in[inPore]))
      factor *= 1.0 - in[inPore] * exp(-in[inRough]) + in[inPore] * exp(-in[inRough] / sinT);
  }
  if (hist.Illumination != 0 && hist.IsXrayCW()) factor *= sinT;  // automatic divergence slit
  if (in[inExtinction] != 0) {
    // Sabine's x = E (lambda |F| / V)^2, with the extinction value E in square
    // Angstrom, lambda in Angstrom and V in Angstrom^3.
    const T x = in[inExtinction] * wavelength * wavelength * f2 / (v.Volume * v.Volume);
    factor *= SabineExtinctionOf(x, sinT);
  }
  return factor;
}

template <class T>
void ShapeOf(const TPeakContext& c, const T& g2, const T& lorentz, const T& position, TPeakOf<T>& peak) {
  using std::clamp;
  using std::fabs;
  using std::max;
  using std::sqrt;
  // Gaussian and Lorentzian terms that come out near zero are kept small
  // but positive by a smooth continuation, so the Voigt's sum of them stays
  // defined. The Voigt shapes take the total FWHM and eta of Thompson, Cox &
  // Hastings 1987 from the Gaussian and Lorentzian widths.
  const T floor = max(T(1e-5 * fabs(position)), 1e-6);
  peak.RawG2 = ValueOf(g2);
  // A negative Gaussian variance is no width: the Gaussian width is held at
  // that of a variance of 0, so the width terms keep their meaning where the
  // Lorentzian width alone would hold the peaks wide.
  T g;
  if (g2 >= 0.0) {
    g = sqrt(SoftPositiveOf(g2, floor * floor));
  } else {
    peak.Held |= htGaussian;
    g = T(std::sqrt(ValueOf(floor * floor) * std::exp(-1.0)));
  }
  // The FWHM is held at the least width where the terms make it narrower,
  // and the pseudo-Voigt mixing at 0 or 1 (the Pearson exponent at the ends
  // of its range) where they take it outside: a held value does not move
  // with the terms, and a refinement treats a shift that holds another peak
  // as a worse fit.
  const double least = max(ValueOf(floor), c.LeastWidth);
  auto widthOf = [&](const T& w) {
    peak.RawH = ValueOf(w);
    if (ValueOf(w) >= least) return w;
    peak.Held |= htWidth;
    return T(least);
  };
  auto mixingOf = [&](const T& m, double lo, double hi) {
    peak.RawMix = ValueOf(m);
    if (m >= lo && m <= hi) return m;
    peak.Held |= htMixing;
    return T(m > hi ? hi : lo);
  };
  if (HasVoigtWidths(c.Profile)) {
    const T l = lorentz > 0 || g > 0 ? SoftPositiveOf(lorentz, 1e-3 * max(g, floor)) : T(0.0);
    peak.H = widthOf(TchWidthOf(g, l));
    peak.Mix = clamp(TchMixingOf(l / peak.H), 0.0, 1.0);
  } else if (c.Profile.Peak == TPeakKind::PearsonVII) {
    peak.Kind = TPeakShape::pkPearson;
    peak.H = widthOf(g);
    peak.Mix = mixingOf(lorentz, PearsonLeastExponent, PearsonMostExponent);
  } else {
    peak.H = widthOf(g);
    peak.Mix = mixingOf(lorentz, 0.0, 1.0);
  }
}

// A constant-wavelength peak's asymmetry, t = tan(theta), 2theta in degrees
// without the zero shift.
template <class T>
void AsymmetryOf(const TPeakContext& c, const TViewValues<T>& v, const T& t, const T& twoTheta, TPeakOf<T>& peak) {
  using std::tan;
  const T& p = v.In[inAsym1];
  switch (c.Profile.Asymmetry) {
    case TAsymmetry::Rietveld:
      // Rietveld 1969's 1 - P s delta^2 / tan(theta): Asym = P / tan(theta).
      if (peak.TwoTheta < c.AsymLimit) {
        peak.Asymmetry = akRietveld;
        peak.Asym = p / t;
      }
      break;
    case TAsymmetry::Howard: {
      // Howard 1982's sub-peaks at -S z^2, S = P / tan(2theta).
      const T t2 = tan(twoTheta * DegToRad);
      if ((p != 0 || Moving(p)) && std::isfinite(ValueOf(t2)) && std::fabs(ValueOf(t2)) >= 1e-6) {
        peak.Asymmetry = akHoward;
        peak.Asym = p / t2;
      }
      break;
    }
    case TAsymmetry::FingerCoxJephcoat:
      // Finger, Cox & Jephcoat 1994: S/L and H/L.
      peak.Asymmetry = akFcj;
      peak.Asym = p;
      peak.Asym2 = v.In[inAsym2];
      peak.Angle = twoTheta;
      break;
    case TAsymmetry::Exponentials: break;  // time of flight only
  }
}

// A constant-wavelength peak at its angles: its place and shape.
template <class T>
void AngleShapeOf(const TPeakContext& c, const TViewValues<T>& v, const TVec3& hv, const TAnglesOf<T>& a,
                  TPeakOf<T>& peak) {
  peak.Clear();
  peak.TwoTheta = ValueOf(a.TwoTheta);
  peak.Position = a.TwoTheta + v.In[inZero];
  if (c.Hist->HasDisplacement != 0) peak.Position += v.In[inDisplacement] * a.Cos;
  T g2, lorentz;
  WidthTermsOf(c, v, hv, a.Tan, g2, lorentz);
  ShapeOf(c, g2, lorentz, peak.Position, peak);
}

}  // namespace

// Bragg's law lambda = 2 d sin(theta) (Angstrom); the displacement shifts
// 2theta by D cos(theta).
template <class T>
bool AnglesOf(const TPeakContext& c, const T& d, const T& lambda, TAnglesOf<T>& a) {
  using std::asin;
  using std::cos;
  using std::tan;
  const T sn = lambda / (2.0 * d);
  if (sn >= 1.0 || sn <= 0) return false;
  a.Theta = asin(sn);
  a.TwoTheta = 2.0 * a.Theta / DegToRad;
  if (c.Hist->HasDisplacement != 0) a.Cos = cos(a.Theta);
  a.Tan = tan(a.Theta);
  return true;
}

// The peaks of reflection `index` of the view: one per wavelength. dF2ds is
// d|F|^2 / d(sin(theta)/lambda)^2, which carries the cell's derivatives into
// the structure factor; f2Slot seeds |F|^2 itself. Returns the number of peaks.
template <class T>
int PeaksOf(const TPeakContext& c, const TViewValues<T>& v, const TReflection& r, std::size_t index, double dF2ds,
            int f2Slot, TPeakOf<T> out[2]) {
  using std::sin;
  using std::sqrt;
  if (!v.Valid) return 0;
  const THistogram& hist = *c.Hist;
  const TSample& s = *c.Sample;
  const auto& in = v.In;
  const TVec3 hv = ToVec(r.Hkl);
  const T q = QuadraticOf(v.Recip, hv, hv);
  if (!(q > 0)) return 0;
  const T d = 1.0 / sqrt(q);
  T f2 = Seeded<T>(r.F2, f2Slot);
  if (dF2ds != 0) f2 += dF2ds * 0.25 * (q - ValueOf(q));

  if (c.Tof) {
    // T = zero + DIFC d + DIFA d^2 in microseconds (the two "wavelengths"
    // hold DIFC and DIFA); the back-to-back exponentials' alpha = alpha1 +
    // alpha2 / d and beta = beta1 + beta2 / d^4 (Von Dreele, Jorgensen &
    // Windsor 1982).
    TPeakOf<T>& peak = out[0];
    peak.Clear();
    peak.Position = in[inZero] + in[inLambda1] * d + in[inLambda2] * d * d;
    T g2, lorentz;
    WidthTermsOf(c, v, hv, d, g2, lorentz);
    ShapeOf(c, g2, lorentz, peak.Position, peak);
    peak.Kind = TPeakShape::pkTof;
    const double dv = ValueOf(d);
    peak.Alpha = s.TOFAlpha1 + s.TOFAlpha2 / dv;
    peak.Beta = s.TOFBeta1 + s.TOFBeta2 / (dv * dv * dv * dv);
    if (c.Intensities) peak.Intensity = IntensityFactorOf(c, v, r, index, f2, d, T(0.0));
    return 1;
  }
  if (c.Energy) {
    // The detector's 2theta (degrees) stands in the first "wavelength".
    const T sn = sin(0.5 * in[inLambda1] * DegToRad);
    if (!(sn > 0)) return 0;
    const T e = HcOverTwo / (d * sn);
    if (!std::isfinite(ValueOf(e))) return 0;
    TPeakOf<T>& peak = out[0];
    peak.Clear();
    peak.Position = e + in[inZero];
    T g2, lorentz;
    WidthTermsOf(c, v, hv, e, g2, lorentz);
    ShapeOf(c, g2, lorentz, peak.Position, peak);
    if (c.Intensities) peak.Intensity = IntensityFactorOf(c, v, r, index, f2, d, T(0.0));
    return 1;
  }

  // Constant wavelength: one peak per wavelength.
  int count = 0;
  for (int w = 0; w < (c.Second ? 2 : 1); ++w) {
    const T& lambda = w == 0 ? in[inLambda1] : in[inLambda2];
    TAnglesOf<T> angles;
    if (!AnglesOf(c, d, lambda, angles)) continue;
    TPeakOf<T>& peak = out[count];
    AngleShapeOf(c, v, hv, angles, peak);
    if (c.Asymmetries) AsymmetryOf(c, v, angles.Tan, angles.TwoTheta, peak);
    if (c.Intensities)
      peak.Intensity =
          (w == 0 ? 1.0 : double(hist.Ratio)) * IntensityFactorOf(c, v, r, index, f2, angles.TwoTheta, lambda);
    ++count;
  }
  return count;
}

template int PeaksOf<double>(const TPeakContext& c, const TViewValues<double>& v, const TReflection& r,
                             std::size_t index, double dF2ds, int f2Slot, TPeakOf<double> out[2]);

// A peak's values without their derivatives.
template <int K>
TPeakOf<double> ValuesOf(const TPeakOf<TDual<K>>& d) {
  TPeakOf<double> p;
  p.Position = d.Position.V;
  p.Intensity = d.Intensity.V;
  p.H = d.H.V;
  p.Mix = d.Mix.V;
  p.Asym = d.Asym.V;
  p.Asym2 = d.Asym2.V;
  p.Angle = d.Angle.V;
  p.Kind = d.Kind;
  p.Asymmetry = d.Asymmetry;
  p.TwoTheta = d.TwoTheta;
  p.Alpha = d.Alpha;
  p.Beta = d.Beta;
  p.Held = d.Held;
  p.RawH = d.RawH;
  p.RawG2 = d.RawG2;
  p.RawMix = d.RawMix;
  return p;
}

// The peaks with their derivatives, everything they call built into one
// function, twice (wide registers where the processor has them), for each
// width of duals: written by a macro, since the compiler makes no clones of
// a template.
#define ZV_DUAL_PEAKS(TDuals) \
  [[gnu::target_clones("arch=x86-64-v3", "default"), gnu::flatten]] int DualPeaks( \
      const TPeakContext& c, const TViewValues<TDuals>& v, const TReflection& r, std::size_t index, double dF2ds, \
      int f2Slot, TPeakOf<TDuals> out[2]) { \
    return PeaksOf(c, v, r, index, dF2ds, f2Slot, out); \
  }
ZV_DUAL_PEAKS(TDualValue)
ZV_DUAL_PEAKS(TDual12)
ZV_DUAL_PEAKS(TDual8)
#undef ZV_DUAL_PEAKS

template TPeakOf<double> ValuesOf(const TPeakOf<TDualValue>& d);
template TPeakOf<double> ValuesOf(const TPeakOf<TDual12>& d);
template TPeakOf<double> ValuesOf(const TPeakOf<TDual8>& d);

double LeastWidthOf(const std::vector<double>& x) {
  double step = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < x.size(); ++i)
    if (const double d = std::fabs(x[i] - x[i - 1]); d > 0) step = std::min(step, d);
  return std::isfinite(step) ? LeastWidthInSteps * step : 0.0;
}

bool ViewContext(const TRietveld& model, THistogramNo h, double leastWidth, const TPhaseView& view, TPeakContext& c,
                 TViewValues<double>& v) {
  const THistogram* hist = model.Histogram(h);
  const TSample* s = model.FindSample(h, view.Phase);
  const TPhase* phase = model.Phase(view.Phase);
  if (hist == nullptr || s == nullptr || phase == nullptr) return false;
  c.Hist = hist;
  c.Sample = s;
  c.View = &view;
  const TProfileInfo* profile = FindProfile(hist->Profile);
  if (profile == nullptr) return false;  // refused when the pattern was prepared
  c.Profile = *profile;
  c.Tof = IsTof(*hist);
  c.Energy = IsEnergy(*hist);
  c.NeutronCW = IsNeutronCW(*hist);
  c.Second = hist->Ratio > 0 && hist->Wavelength2 > 0;
  c.AllEquivalents = model.IPREF != 0;
  c.AsymLimit = model.AsymLimit;
  c.LeastWidth = leastWidth;
  for (int i = 0; i < inCount; ++i) v.In[static_cast<std::size_t>(i)] = InputValue(*hist, *phase, *s, i);
  SetCell(v);
  return true;
}

void CountHeld(const TPeakOf<double>& peak, const THistogramData& data, THistogramData::THeldPeaks& held) {
  if (peak.Held == 0 || data.X.empty() || !(peak.Position >= std::min(data.X.front(), data.X.back())) ||
      !(peak.Position <= std::max(data.X.front(), data.X.back())))
    return;
  if (held.Count() == 0) held.From = held.To = peak.Position;
  held.From = std::min(held.From, peak.Position);
  held.To = std::max(held.To, peak.Position);
  held.Width += (peak.Held & htWidth) != 0;
  held.Mixing += (peak.Held & htMixing) != 0;
  held.Gaussian += (peak.Held & htGaussian) != 0;
}

// A peak as the rest of the program sees it.
TPeak PublicPeak(const TPeakOf<double>& q, const TSample& s) {
  TPeak peak;
  peak.Position = q.Position;
  peak.Intensity = q.Intensity;
  TPeakShape& shape = peak.Shape;
  shape.Kind = q.Kind;
  shape.H = q.H;
  if (q.Kind == TPeakShape::pkPearson) shape.M = q.Mix;
  else shape.Eta = q.Mix;
  shape.Alpha = q.Alpha;
  shape.Beta = q.Beta;
  if (q.Asymmetry == akRietveld) {
    shape.RietAsym = q.Asym;
    shape.TanTheta = 1;
  } else if (q.Asymmetry == akHoward) {
    HowardAsymmetry(shape, s.Asym1, q.TwoTheta);
  } else if (q.Asymmetry == akFcj) {
    FcjAsymmetry(shape, s.Asym1, s.Asym2, q.TwoTheta);
  }
  return peak;
}

}  // namespace zv_pattern

std::vector<TPeak> TPattern::Peaks(THistogramNo h, const TPhaseView& view, const TReflection& r) const {
  using namespace zv_pattern;
  std::vector<TPeak> list;
  list.reserve(2);
  TPeakContext context;
  TViewValues<double> values;
  if (r.D <= 0 || !ViewContext(FModel, h, LeastWidth(h), view, context, values)) return list;
  context.Group = &Group(view.Phase);
  const std::size_t index = &r >= view.Reflections.data() && &r < view.Reflections.data() + view.Reflections.size()
                                ? static_cast<std::size_t>(&r - view.Reflections.data())
                                : view.Reflections.size();
  TPeakOf<double> peaks[2];
  const int count = PeaksOf(context, values, r, index, 0.0, -1, peaks);
  for (int p = 0; p < count; ++p) list.push_back(PublicPeak(peaks[p], *context.Sample));
  return list;
}

namespace {

// The peaks of every reflection of histogram h, their places and shapes
// without their intensities: visit(context, peaks, count) for each
// reflection that has a spacing.
template <class TVisit>
void VisitPeakShapes(const TPattern& pattern, THistogramNo h, TVisit&& visit) {
  using namespace zv_pattern;
  for (const TPhaseView& view : pattern.Views(h)) {
    TPeakContext context;
    TViewValues<double> values;
    if (!ViewContext(pattern.Model(), h, pattern.LeastWidth(h), view, context, values)) continue;
    context.Group = &pattern.Group(view.Phase);
    context.Intensities = false;
    for (std::size_t index = 0; index < view.Reflections.size(); ++index) {
      const TReflection& r = view.Reflections[index];
      if (r.D <= 0) continue;
      TPeakOf<double> list[2];
      const int count = PeaksOf(context, values, r, index, 0.0, -1, list);
      visit(context, list, count);
    }
  }
}

}  // namespace

namespace {

// The context and values of view `k` of histogram h for the peaks' terms:
// their places and shapes without intensities or asymmetries.
bool TermsContext(const TPattern& pattern, THistogramNo h, std::size_t k, zv_pattern::TPeakContext& context,
                  zv_pattern::TViewValues<double>& values) {
  using namespace zv_pattern;
  const TPhaseView& view = pattern.Views(h)[k];
  if (!ViewContext(pattern.Model(), h, pattern.LeastWidth(h), view, context, values)) return false;
  context.Group = &pattern.Group(view.Phase);
  context.Intensities = false;
  context.Asymmetries = false;
  return true;
}

// A peak's terms (see TPattern::TPeakTerms) into `terms`, all but whose
// they are.
void TermsOfPeak(const zv_pattern::TPeakContext& context, const zv_pattern::TPeakOf<double>& peak,
                 const THistogramData& data, TPattern::TPeakTerms& terms) {
  const bool mixing = context.Profile.Peak != TPeakKind::Voigt;
  const bool pearson = context.Profile.Peak == TPeakKind::PearsonVII;
  // Inside where a histogram's calculation counts held peaks (CountHeld).
  terms.Inside = peak.Position >= std::min(data.X.front(), data.X.back()) &&
                 peak.Position <= std::max(data.X.front(), data.X.back());
  const double least = std::max(data.LeastWidth, std::max(1e-5 * std::fabs(peak.Position), 1e-6));
  // Without a Lorentzian width the FWHM is sqrt(H_G^2), and H_G^2 is
  // linear in the terms: its margin is the one a step can be kept inside of.
  terms.WidthMargin = mixing ? peak.RawG2 - least * least : peak.RawH - least;
  terms.RawMix = mixing ? peak.RawMix : 0.5;
  terms.MixLow = pearson ? PearsonLeastExponent : 0.0;
  terms.MixHigh = pearson ? PearsonMostExponent : 1.0;
  terms.Mixing = mixing;
  terms.Gaussian = peak.RawG2;
  terms.TwoTheta = peak.TwoTheta;
  terms.Held = peak.Held;
}

// The Gaussian variance of a view's terms over its histogram's x range,
// its direction-dependent terms at their least (the cosines squared of 0 or
// 1). H_G^2 is a quadratic c0 + c1 s + c2 s^2 in s = tan(theta) (constant
// wavelength), the energy, or d^2 (time of flight): its least over the range
// is at one of its ends or at its vertex within, `point` 0 (the low end), 1
// (the high end) or 2 (the vertex; the low end where there is none), whose s
// is put in `place`; `point` 3 takes it at the s given in `place`.
double RangeGaussianVariance(const TPattern& pattern, THistogramNo h, const zv_pattern::TPeakContext& c,
                             const zv_pattern::TViewValues<double>& v, int point, double& place) {
  using namespace zv_pattern;
  const THistogramData& data = pattern.Data(h);
  const TSample& s = *c.Sample;
  double directions = 0;
  if (s.BroadeningModel == bmCos2Phi || s.BroadeningModel == bmTensor) directions = std::min(0.0, v.In[inUaniso]);
  if (s.BroadeningModel == bmDislocation)
    for (int row = 0; row < std::min(3, s.DislocationCount); ++row)
      directions += std::min(0.0, v.In[static_cast<std::size_t>(inGausDis1 + 2 * row)]);
  auto at = [&](double x) {
    if (c.Tof) {
      const double d = pattern.SpacingAtX(h, x);
      return d * d;
    }
    if (c.Energy) return std::max(0.0, x - v.In[inZero]);
    return std::tan(std::clamp(0.5 * (x - v.In[inZero]), 0.0, 89.9) * DegToRad);
  };
  const double c0 = c.Tof ? v.In[inU] : v.In[inW], c1 = v.In[inV] + (c.Tof ? directions : 0.0),
               c2 = c.Tof ? v.In[inW] : v.In[inU] + directions;
  if (point != 3) {
    const double a = at(std::min(data.X.front(), data.X.back())), b = at(std::max(data.X.front(), data.X.back()));
    place = point == 1 ? b : a;
    if (point == 2 && c2 > 0) place = std::clamp(-c1 / (2 * c2), std::min(a, b), std::max(a, b));
  }
  return c0 + c1 * place + c2 * place * place;
}

constexpr int RangePoints = 3;

// The angles of a view's constant-wavelength peaks at the cell and
// wavelengths of the values, four numbers a peak (zv_pattern::TAnglesOf),
// two peaks a reflection, NaN where a wavelength makes none: made anew only
// where those values moved since they were kept (`key`). False when the
// values make no peaks (a cell that is none).
// The products h_i h_j of each reflection's indices that QuadraticOf sums
// (those that are not 0, in its order), as places in the metric and
// products, QuadraticTerms of each a reflection; a place past the metric
// ends a reflection's.
constexpr std::size_t QuadraticTerms = 9;
void QuadraticProducts(const std::vector<TReflection>& reflections, std::vector<std::uint8_t>& places,
                       std::vector<double>& products) {
  places.assign(QuadraticTerms * reflections.size(), QuadraticTerms);
  products.assign(QuadraticTerms * reflections.size(), 0.0);
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    const TVec3 hv = ToVec(reflections[index].Hkl);
    std::size_t n = QuadraticTerms * index;
    for (std::uint8_t i = 0; i < 3; ++i)
      for (std::uint8_t j = 0; j < 3; ++j)
        if (hv[i] * hv[j] != 0) {
          places[n] = static_cast<std::uint8_t>(3 * i + j);
          products[n++] = hv[i] * hv[j];
        }
  }
}

bool KeepAngles(const zv_pattern::TPeakContext& c, const zv_pattern::TViewValues<double>& v,
                const std::vector<TReflection>& reflections, TPattern::TKeptAngles& kept) {
  using namespace zv_pattern;
  if (!v.Valid) return false;
  std::vector<double> now = {v.In[inLambda1], c.Second ? v.In[inLambda2] : 0.0,
                             c.Hist->HasDisplacement != 0 ? 1.0 : 0.0, static_cast<double>(reflections.size())};
  for (const auto& row : v.Recip) now.insert(now.end(), row.begin(), row.end());
  if (now == kept.Key) return true;
  kept.Key.swap(now);
  if (kept.Places.size() != QuadraticTerms * reflections.size())
    QuadraticProducts(reflections, kept.Places, kept.Products);
  std::vector<double>& angles = kept.Angles;
  angles.assign(8 * reflections.size(), std::numeric_limits<double>::quiet_NaN());
  const double* g = &v.Recip[0][0];
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    if (reflections[index].D <= 0) continue;
    // QuadraticOf(v.Recip, hv, hv), term by term as it sums them.
    double q = 0.0;
    const std::uint8_t* place = &kept.Places[QuadraticTerms * index];
    const double* product = &kept.Products[QuadraticTerms * index];
    for (std::size_t n = 0; n < QuadraticTerms && place[n] < QuadraticTerms; ++n) q += g[place[n]] * product[n];
    if (!(q > 0)) continue;
    const double d = 1.0 / std::sqrt(q);
    for (int w = 0; w < (c.Second ? 2 : 1); ++w) {
      TAnglesOf<double> a;
      if (!AnglesOf(c, d, w == 0 ? v.In[inLambda1] : v.In[inLambda2], a)) continue;
      double* at = &angles[8 * index + 4 * static_cast<std::size_t>(w)];
      at[0] = a.Theta;
      at[1] = a.TwoTheta;
      at[2] = a.Tan;
      at[3] = a.Cos;
    }
  }
  return true;
}

// The constant-wavelength peaks of a reflection as PeaksOf makes their
// places and shapes (without asymmetry or intensity), from the angles kept
// for it: four numbers a wavelength (zv_pattern::TAnglesOf), NaN where the
// wavelength makes no peak.
int KeptPeaks(const zv_pattern::TPeakContext& c, const zv_pattern::TViewValues<double>& v, const TReflection& r,
              const double* kept, zv_pattern::TPeakOf<double> out[2]) {
  using namespace zv_pattern;
  const TVec3 hv = ToVec(r.Hkl);
  int count = 0;
  for (int w = 0; w < (c.Second ? 2 : 1); ++w) {
    const double* a = kept + 4 * w;
    if (std::isnan(a[0])) continue;
    AngleShapeOf(c, v, hv, TAnglesOf<double>{a[0], a[1], a[2], a[3]}, out[count]);
    ++count;
  }
  return count;
}

TPattern::TPeakTerms RangeTermsOf(const TPattern& pattern, THistogramNo h, const zv_pattern::TPeakContext& c,
                                  const zv_pattern::TViewValues<double>& v, int point, double place) {
  TPattern::TPeakTerms terms;
  terms.WidthMargin = std::numeric_limits<double>::infinity();
  terms.RawMix = 0.5;
  terms.Inside = true;
  terms.Place = place;
  terms.Gaussian = RangeGaussianVariance(pattern, h, c, v, point, terms.Place);
  terms.Reflection = TPattern::TPeakTerms::RangeTerms;
  terms.Peak = point;
  return terms;
}

}  // namespace

TPattern::TPeakTermsList TPattern::PeakTermsAtValues() const {
  std::string key;
  for (const THistogramNo h : HistogramNumbers()) key += ShapeKey(h);
  auto kept =
      std::find_if(FKeptTerms.begin(), FKeptTerms.end(), [&](const TKeptTerms& k) { return k.Terms && k.Key == key; });
  if (kept == FKeptTerms.end()) {
    kept = FKeptTerms.end() - 1;
    // The oldest list is made over unless a caller still holds it.
    if (!kept->Terms || kept->Terms.use_count() > 1) {
      kept->Terms = std::make_shared<std::vector<TPeakTerms>>();
      // As many as the last list, which the values rarely change.
      kept->Terms->reserve(FKeptTerms.front().Terms ? FKeptTerms.front().Terms->size() : 0);
    }
    MakePeakTerms(*kept->Terms);
    kept->Key.swap(key);
  }
  std::rotate(FKeptTerms.begin(), kept, kept + 1);
  return FKeptTerms.front().Terms;
}

void TPattern::MakePeakTerms(std::vector<TPeakTerms>& terms) const {
  using namespace zv_pattern;
  terms.clear();
  if (FKeptAngles.size() != FData.size()) FKeptAngles.assign(FData.size(), {});
  for (const THistogramNo h : HistogramNumbers()) {
    const THistogramData& data = Data(h);
    if (data.X.empty()) continue;
    FKeptAngles[static_cast<std::size_t>(h.Index())].resize(Views(h).size());
    for (std::size_t k = 0; k < Views(h).size(); ++k) {
      TPeakContext context;
      TViewValues<double> values;
      if (!TermsContext(*this, h, k, context, values)) continue;
      const std::vector<TReflection>& reflections = Views(h)[k].Reflections;
      TKeptAngles& kept = FKeptAngles[static_cast<std::size_t>(h.Index())][k];
      const bool angles = !context.Tof && !context.Energy && KeepAngles(context, values, reflections, kept);
      TPeakOf<double> list[2];
      for (std::size_t index = 0; index < reflections.size(); ++index) {
        if (reflections[index].D <= 0) continue;
        const int count = angles ? KeptPeaks(context, values, reflections[index], &kept.Angles[4 * 2 * index], list)
                                 : PeaksOf(context, values, reflections[index], index, 0.0, -1, list);
        for (int p = 0; p < count; ++p) {
          TPeakTerms& t = terms.emplace_back();
          TermsOfPeak(context, list[p], data, t);
          t.Histogram = h;
          t.View = static_cast<std::uint32_t>(k);
          t.Reflection = static_cast<std::uint32_t>(index);
          t.Peak = p;
        }
      }
      for (int point = 0; point < RangePoints; ++point) {
        terms.push_back(RangeTermsOf(*this, h, context, values, point, 0.0));
        terms.back().Histogram = h;
        terms.back().View = static_cast<std::uint32_t>(k);
      }
    }
  }
}

bool TPattern::PeakTermsAtValues(const TPeakTerms& of, TPeakTerms& now) const {
  using namespace zv_pattern;
  TPeakContext context;
  TViewValues<double> values;
  if (of.Histogram.Value() > HistogramCount() || of.View >= Views(of.Histogram).size() ||
      !TermsContext(*this, of.Histogram, of.View, context, values))
    return false;
  if (of.Reflection == TPeakTerms::RangeTerms) {
    now = RangeTermsOf(*this, of.Histogram, context, values, of.Peak, of.Place);
  } else {
    const std::vector<TReflection>& reflections = Views(of.Histogram)[of.View].Reflections;
    if (of.Reflection >= reflections.size()) return false;
    TPeakOf<double> list[2];
    const int count = PeaksOf(context, values, reflections[of.Reflection], of.Reflection, 0.0, -1, list);
    if (of.Peak >= count) return false;
    TermsOfPeak(context, list[of.Peak], Data(of.Histogram), now);
  }
  now.Histogram = of.Histogram;
  now.View = of.View;
  now.Reflection = of.Reflection;
  now.Peak = of.Peak;
  return true;
}

double TPattern::XOfTerms(const TPeakTerms& of) const {
  using namespace zv_pattern;
  const THistogram& hist = *ModelHistogram(of.Histogram);
  if (of.Reflection == TPeakTerms::RangeTerms) {
    // The place is tan(theta), the energy or d^2 (RangeGaussianVariance).
    if (IsTof(hist)) {
      const double d = std::sqrt(std::max(of.Place, 0.0));
      return hist.Zero + hist.Wavelength1 * d + hist.Wavelength2 * d * d;
    }
    if (IsEnergy(hist)) return hist.Zero + of.Place;
    return hist.Zero + 2 * std::atan(of.Place) / DegToRad;
  }
  const std::vector<TPhaseView>& views = Views(of.Histogram);
  if (of.View >= views.size() || of.Reflection >= views[of.View].Reflections.size())
    return std::numeric_limits<double>::quiet_NaN();
  const std::vector<TPeak> peaks = Peaks(of.Histogram, views[of.View], views[of.View].Reflections[of.Reflection]);
  return of.Peak >= 0 && static_cast<std::size_t>(of.Peak) < peaks.size()
             ? peaks[static_cast<std::size_t>(of.Peak)].Position
             : std::numeric_limits<double>::quiet_NaN();
}

namespace {

// Whether a view's peaks have the margins the screen weighs: constant
// wavelength, a pseudo-Voigt's mixing or a Voigt's widths, and no width
// that follows the reflection's direction.
bool ScreenableView(const zv_pattern::TPeakContext& c, const zv_pattern::TViewValues<double>& v) {
  using namespace zv_pattern;
  if (c.Tof || c.Energy || c.Profile.Width != TWidthModel::Angle ||
      (c.Profile.Peak != TPeakKind::PseudoVoigt && c.Profile.Peak != TPeakKind::Voigt))
    return false;
  const int model = c.Sample->BroadeningModel;
  return model == bmNone || (model == bmDeltaA && v.In[inUaniso] == 0);
}

// The products h^2, k^2, l^2, hk, hl, kl of each reflection's indices.
constexpr std::size_t IndexProducts = 6;
void IndexProductsOf(const std::vector<TReflection>& reflections, std::vector<double>& products) {
  products.resize(IndexProducts * reflections.size());
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    const TVec3 h = ToVec(reflections[index].Hkl);
    double* p = &products[IndexProducts * index];
    p[0] = h[0] * h[0];
    p[1] = h[1] * h[1];
    p[2] = h[2] * h[2];
    p[3] = h[0] * h[1];
    p[4] = h[0] * h[2];
    p[5] = h[1] * h[2];
  }
}

// sin(theta) / lambda of a reflection at the values v (to rounding: the
// screen weighs it with room to spare); NaN where there is no spacing.
[[gnu::always_inline]] inline double SineOverLambda(const double* p, const zv_pattern::TViewValues<double>& v) {
  const auto& g = v.Recip;
  const double q = g[0][0] * p[0] + g[1][1] * p[1] + g[2][2] * p[2] + (g[0][1] + g[1][0]) * p[3] +
                   (g[0][2] + g[2][0]) * p[4] + (g[1][2] + g[2][1]) * p[5];
  return q > 0 ? 0.5 * std::sqrt(q) : std::numeric_limits<double>::quiet_NaN();
}

// How far sin(theta) may move from the start's before the screen makes the peak's terms.
constexpr double SineRoom = 1e-3;

// The end of the run of terms from `k` on that are one view's.
std::size_t ViewEnd(const std::vector<TPattern::TPeakTerms>& terms, std::size_t k) {
  std::size_t end = k;
  while (end < terms.size() && terms[end].Histogram == terms[k].Histogram && terms[end].View == terms[k].View) ++end;
  return end;
}

// sin(theta) and the rest a screen keeps of a peak at sine s (see
// TBoundScreen): false where s is too near 1 for the screen's room.
bool ScreenPeak(double s, double twoTheta, TPattern::TBoundScreen& screen, std::size_t j) {
  if (!(s > 0 && s * (1 + SineRoom) < 0.999)) return false;
  // dtan/dsin = (1 - s^2)^-3/2 and d2theta/dsin = 2 / sqrt(1 - s^2)
  // rad, at their largest within the room.
  const double far = s * (1 + SineRoom), root = std::sqrt(1 - far * far);
  screen.Sine[j] = s;
  screen.Tan[j] = s / std::sqrt(1 - s * s);
  screen.TanSlope[j] = 1 / (root * root * root);
  screen.AngleSlope[j] = 114.59156 / root;
  screen.TwoTheta[j] = twoTheta;
  return true;
}

}  // namespace

void TPattern::ScreenOf(const std::vector<TPeakTerms>& start, TBoundScreen& screen) const {
  using namespace zv_pattern;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  screen.Usable = false;
  for (std::vector<double>* per : {&screen.Sine, &screen.Tan, &screen.TanSlope, &screen.AngleSlope, &screen.TwoTheta,
                                   &screen.StartMix, &screen.StartMixErr})
    per->assign(start.size(), nan);
  screen.Reflection.assign(start.size(), 0);
  screen.Second.assign(start.size(), 0);
  screen.Runs.clear();
  std::size_t views = 0;
  for (std::size_t k = 0, end = 0; k < start.size(); k = end) {
    end = ViewEnd(start, k);
    // The view's ranges close its run (as MakePeakTerms lists them).
    TBoundScreen::TRun& run = screen.Runs.emplace_back();
    run.From = k;
    run.End = end;
    run.Ranges = end;
    while (run.Ranges > k && start[run.Ranges - 1].Reflection == TPeakTerms::RangeTerms) --run.Ranges;
    const THistogramNo h = start[k].Histogram;
    const std::uint32_t view = start[k].View;
    TPeakContext c;
    TViewValues<double> v;
    if (h.Value() > HistogramCount() || view >= Views(h).size() || !TermsContext(*this, h, view, c, v) ||
        !ScreenableView(c, v))
      return;
    run.Voigt = c.Profile.Peak == TPeakKind::Voigt;
    const std::vector<TReflection>& reflections = Views(h)[view].Reflections;
    if (screen.Indices.size() <= views) screen.Indices.resize(views + 1);
    std::vector<double>& products = screen.Indices[views++];
    IndexProductsOf(reflections, products);
    // Every reflection with a spacing has a peak of each wavelength: none
    // can come at other values and lengthen the list.
    const std::size_t wavelengths = c.Second ? 2 : 1;
    std::size_t spaced = 0, peaks = 0;
    for (const TReflection& r : reflections) spaced += r.D > 0;
    for (std::size_t j = k; j < end; ++j) {
      const TPeakTerms& t = start[j];
      if (t.Reflection == TPeakTerms::RangeTerms) {
        if (j < run.Ranges) return;
        continue;
      }
      if (t.Reflection >= reflections.size() || static_cast<std::size_t>(t.Peak) >= wavelengths || t.MixLow != 0 ||
          t.MixHigh != 1)
        return;
      ++peaks;
      screen.Reflection[j] = t.Reflection;
      screen.Second[j] = t.Peak != 0;
      // Those whose variance may be brought back are made whatever.
      if (!(t.Gaussian >= 0) || t.Mixing == run.Voigt) continue;
      const double s =
          v.In[t.Peak == 0 ? inLambda1 : inLambda2] * SineOverLambda(&products[IndexProducts * t.Reflection], v);
      if (!ScreenPeak(s, t.TwoTheta, screen, j)) continue;  // its terms are made whatever
      screen.StartMix[j] = run.Voigt ? 0.5 : t.RawMix;
      screen.StartMixErr[j] = 0;
    }
    if (peaks != spaced * wavelengths) return;
  }
  screen.Indices.resize(views);
  screen.Usable = true;
}

namespace {

using TScreenView = TStartTerms::TScreenView;

// View `ordinal` of the screen: false where the screen cannot weigh it at
// the current values.
bool ScreenViewAt(const TPattern& pattern, const TStartTerms& start, std::size_t ordinal, TScreenView& at) {
  using namespace zv_pattern;
  const TPattern::TBoundScreen& screen = start.Screen();
  const TPattern::TBoundScreen::TRun& run = screen.Runs[ordinal];
  const THistogramNo h = start.Whose(run.From).Histogram;
  const std::uint32_t view = start.Whose(run.From).View;
  at.From = run.From;
  at.Ranges = run.Ranges;
  at.End = run.End;
  at.Voigt = run.Voigt;
  // Made afresh each time (the sines apart), as if never used.
  at.Context = zv_pattern::TPeakContext{};
  at.Values = zv_pattern::TViewValues<double>{};
  if (h.Value() > pattern.HistogramCount() || view >= pattern.Views(h).size() || ordinal >= screen.Indices.size() ||
      !TermsContext(pattern, h, view, at.Context, at.Values) || !ScreenableView(at.Context, at.Values))
    return false;
  const std::vector<double>& products = screen.Indices[ordinal];
  const THistogramData& data = pattern.Data(h);
  const std::size_t count = products.size() / IndexProducts;
  if (data.X.empty() || count != pattern.Views(h)[view].Reflections.size()) return false;
  const auto& in = at.Values.In;
  at.Low = std::min(data.X.front(), data.X.back());
  at.High = std::max(data.X.front(), data.X.back());
  at.LeastWidth = data.LeastWidth;
  at.Zero = in[inZero];
  at.Displacement = at.Context.Hist->HasDisplacement != 0 ? in[inDisplacement] : 0.0;
  at.U = in[inU];
  at.V = in[inV];
  at.W = in[inW];
  at.Gam0 = in[inGam0];
  at.Gam1 = in[inGam1];
  at.Gam2 = in[inGam2];
  at.Lambda[0] = in[inLambda1];
  at.Lambda[1] = in[inLambda2];
  // The same start's products at the same metric and wavelengths give the
  // same sines.
  if (at.NowKept && at.Now.size() == at.Ranges - at.From &&
      std::memcmp(&at.NowAt, &at.Values.Recip, sizeof at.NowAt) == 0 &&
      std::memcmp(at.NowLambda, at.Lambda, sizeof at.NowLambda) == 0)
    return true;
  // A reflection's peaks lie side by side: its sin(theta) / lambda once.
  at.NowKept = false;
  at.Now.resize(at.Ranges - at.From);
  std::size_t last = count;
  double perLambda = 0;
  for (std::size_t j = at.From; j < at.Ranges; ++j) {
    const std::size_t r = screen.Reflection[j];
    if (r >= count) return false;
    if (r != last) {
      last = r;
      perLambda = SineOverLambda(&products[IndexProducts * r], at.Values);
    }
    at.Now[j - at.From] = at.Lambda[screen.Second[j]] * perLambda;
  }
  at.NowAt = at.Values.Recip;
  std::memcpy(at.NowLambda, at.Lambda, sizeof at.NowLambda);
  at.NowKept = true;
  return true;
}

// H_G^2 = U t^2 + V t + W and the mixing gam0 + gam1 x + gam2 x^2 (x =
// 2theta in degrees) of peak j about the start's t and x, each with what
// the move of sin(theta) from the start's can change it by, and some
// rounding (as ClearRun weighed them); where the peak may lie. False when
// sin(theta) moved past the screen's room.
struct TPeakBounds {
  double G2 = 0, G2Err = 0, Mixing = 0, MixingErr = 0, PosLow = 0, PosHigh = 0;
};
bool PeakBoundsOf(const TPattern::TBoundScreen& screen, const TStartTerms::TPeakRoom& room, const TScreenView& at,
                  std::size_t j, TPeakBounds& b) {
  const std::size_t i = j - at.From;
  const double s0 = screen.Sine[j], x0 = screen.TwoTheta[j];
  const double ds = room.Ds[i], dx = room.Dx[i], xFar = x0 + dx;
  b.G2 = room.G2[i];
  b.G2Err = room.G2Err[i];
  b.Mixing = room.Mixing[i];
  b.MixingErr = room.MixingErr[i];
  b.PosLow = x0 - dx + at.Zero + std::min(0.0, at.Displacement) - 1e-9 * (1 + xFar);
  b.PosHigh = xFar + at.Zero + std::max(0.0, at.Displacement) + 1e-9 * (1 + xFar);
  return ds <= SineRoom * s0;
}

// The least width a peak between `low` and `high` can have.
double LeastWidthBetween(const TScreenView& at, double low, double high) {
  return std::max(at.LeastWidth, std::max(1e-5 * std::max(std::fabs(low), std::fabs(high)), 1e-6));
}

// What ClearRun weighs a view's peaks by: the screen's columns from the
// view's first peak, the sines now, and the view's values; and where it
// keeps each peak's bounds for PeakBoundsOf.
struct TClearRun {
  const double *Sine, *Tan, *TanSlope, *AngleSlope, *TwoTheta, *StartMix, *StartMixErr, *Now;
  double U, V, W, Gam0, Gam1, Gam2, Square;
  double *Ds, *G2, *G2Err, *Mixing, *MixingErr, *Dx;
};

// A view's peaks' bounds (see PeakBoundsOf) four peaks at a time (where the
// processor has them, in one register) and whether each is clear of every
// bound; the rest one by one.
using TMask4 = long long __attribute__((vector_size(32)));
using TClear4 = char __attribute__((vector_size(4)));
[[gnu::target_clones("arch=x86-64-v3", "default")]] void ClearRun(const TClearRun& r, std::size_t n, char* clear) {
  const double u = std::fabs(r.U), v = std::fabs(r.V), w = std::fabs(r.W), g1 = std::fabs(r.Gam1),
               g2 = std::fabs(r.Gam2), g0 = std::fabs(r.Gam0);
  auto abs4 = [](TV4 x) { return x < 0 ? -x : x; };
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const TV4 s0 = Load4(r.Sine + i), t0 = Load4(r.Tan + i), x0 = Load4(r.TwoTheta + i);
    const TV4 ds = abs4(Load4(r.Now + i) - s0) + 1e-13 * s0;
    const TV4 dt = ds * Load4(r.TanSlope + i) + 1e-12 * t0, tFar = t0 + dt;
    const TV4 dx = ds * Load4(r.AngleSlope + i) * (1 + 1e-9) + 1e-7 * (1 + x0), xFar = x0 + dx;
    const TV4 g2v = (r.U * t0 + r.V) * t0 + r.W;
    const TV4 g2Err = (2 * u * tFar + v) * dt + 1e-12 * ((u * tFar + v) * tFar + w);
    const TV4 mix = (r.Gam2 * x0 + r.Gam1) * x0 + r.Gam0;
    const TV4 mixErr = (g1 + g2 * (2 * x0 + dx)) * dx + 1e-12 * (1 + g0 + (g1 + g2 * xFar) * xFar);
    const TV4 mix0 = Load4(r.StartMix + i), mix0Err = Load4(r.StartMixErr + i);
    const TMask4 ok = (ds <= SineRoom * s0) & (g2v - g2Err >= r.Square) & ((mix - mixErr >= 0) | (mix0 + mix0Err < 0)) &
                      ((mix + mixErr <= 1) | (mix0 - mix0Err > 1));
    // Each lane's mask (all ones or none) to a byte of 1 or 0.
    const TClear4 bytes = -__builtin_convertvector(ok, TClear4);
    std::memcpy(clear + i, &bytes, sizeof bytes);
    Store4(r.Ds + i, ds);
    Store4(r.G2 + i, g2v);
    Store4(r.G2Err + i, g2Err);
    Store4(r.Mixing + i, mix);
    Store4(r.MixingErr + i, mixErr);
    Store4(r.Dx + i, dx);
  }
  for (; i < n; ++i) {
    const double s0 = r.Sine[i], t0 = r.Tan[i], x0 = r.TwoTheta[i];
    const double ds = std::fabs(r.Now[i] - s0) + 1e-13 * s0;
    const double dt = ds * r.TanSlope[i] + 1e-12 * t0, tFar = t0 + dt;
    const double dx = ds * r.AngleSlope[i] * (1 + 1e-9) + 1e-7 * (1 + x0), xFar = x0 + dx;
    const double g2v = (r.U * t0 + r.V) * t0 + r.W;
    const double g2Err = (2 * u * tFar + v) * dt + 1e-12 * ((u * tFar + v) * tFar + w);
    const double mix = (r.Gam2 * x0 + r.Gam1) * x0 + r.Gam0;
    const double mixErr = (g1 + g2 * (2 * x0 + dx)) * dx + 1e-12 * (1 + g0 + (g1 + g2 * xFar) * xFar);
    const double mix0 = r.StartMix[i], mix0Err = r.StartMixErr[i];
    clear[i] = ds <= SineRoom * s0 && g2v - g2Err >= r.Square && (mix - mixErr >= 0 || mix0 + mix0Err < 0) &&
               (mix + mixErr <= 1 || mix0 - mix0Err > 1);
    r.Ds[i] = ds;
    r.G2[i] = g2v;
    r.G2Err[i] = g2Err;
    r.Mixing[i] = mix;
    r.MixingErr[i] = mixErr;
    r.Dx[i] = dx;
  }
}

// The same of a view of Voigts. Their FWHM from the Gaussian and Lorentzian
// widths (Thompson, Cox & Hastings) is at least either: the width is
// surely above the least where the Gaussian variance or the Lorentzian
// width gam0 / cos(theta) + gam1 tan(theta) is, at its least within the
// peak's move. Those not cleared have their terms made.
void ClearVoigts(const TPattern::TBoundScreen& screen, const TScreenView& at, double least,
                 const std::vector<double>& now, std::vector<char>& clear) {
  const double u = std::fabs(at.U), v = std::fabs(at.V), w = std::fabs(at.W), g0 = std::fabs(at.Gam0),
               g1 = std::fabs(at.Gam1);
  for (std::size_t j = at.From; j < at.Ranges; ++j) {
    const double s0 = screen.Sine[j], t0 = screen.Tan[j];
    const double ds = std::fabs(now[j - at.From] - s0) + 1e-13 * s0;
    const double dt = ds * screen.TanSlope[j] + 1e-12 * t0, tFar = t0 + dt;
    const double g2Low = (at.U * t0 + at.V) * t0 + at.W - (2 * u * tFar + v) * dt - 1e-12 * ((u * tFar + v) * tFar + w);
    // d/dt of sqrt(t^2 + 1) is below 1.
    const double secant = std::sqrt(t0 * t0 + 1);
    const double lorentzLow = at.Gam0 * secant + at.Gam1 * t0 - (g0 + g1) * dt - 1e-12 * (g0 * secant + g1 * t0);
    clear[j - at.From] =
        ds <= SineRoom * s0 && g2Low >= 0 && (g2Low >= least * least * (1 + 1e-9) || lorentzLow >= least * (1 + 1e-9));
  }
}

// Per peak of the view, whether it is surely inside every bound: most
// peaks, found first and at once. A mixing past a bound it was past at the
// start too is no new hold.
void ClearPeaks(const TPattern::TBoundScreen& screen, const TScreenView& at, TStartTerms::TPeakRoom& room) {
  const double farthest = 181 + std::fabs(at.Zero) + std::fabs(at.Displacement);
  const double least = LeastWidthBetween(at, farthest, farthest);
  const std::size_t n = at.Ranges - at.From;
  // Every peak's are written below.
  room.Clear.resize(n);
  if (at.Voigt) {
    ClearVoigts(screen, at, least, at.Now, room.Clear);
    return;
  }
  if (room.Size < n) {
    for (std::unique_ptr<double[]>* per : {&room.Ds, &room.G2, &room.G2Err, &room.Mixing, &room.MixingErr, &room.Dx})
      *per = std::make_unique_for_overwrite<double[]>(n);
    room.Size = n;
  }
  const std::size_t f = at.From;
  const TClearRun run = {&screen.Sine[f],
                         &screen.Tan[f],
                         &screen.TanSlope[f],
                         &screen.AngleSlope[f],
                         &screen.TwoTheta[f],
                         &screen.StartMix[f],
                         &screen.StartMixErr[f],
                         at.Now.data(),
                         at.U,
                         at.V,
                         at.W,
                         at.Gam0,
                         at.Gam1,
                         at.Gam2,
                         least * least * (1 + 1e-9),
                         room.Ds.get(),
                         room.G2.get(),
                         room.G2Err.get(),
                         room.Mixing.get(),
                         room.MixingErr.get(),
                         room.Dx.get()};
  if (n > 0) ClearRun(run, n, room.Clear.data());
}

// How far past a bound peak j (from its start's terms `from`) can be at
// most, and surely is (-inf where not): as WorstNew in the refinement
// weighs it, a width or variance by the part of the way past, a mixing by
// how far. NaN where its terms are to be made.
void PastBound(const TStartTerms& start, const TStartTerms::TPeakRoom& room, const TScreenView& at, std::size_t j,
               double& most, double& least) {
  const TPattern::TBoundScreen& screen = start.Screen();
  constexpr double inf = std::numeric_limits<double>::infinity();
  most = least = -inf;
  TPeakBounds b;
  if (!PeakBoundsOf(screen, room, at, j, b) ||
      !std::isfinite(b.G2 + b.G2Err + b.Mixing + b.MixingErr + b.PosLow + b.PosHigh)) {
    most = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (b.PosHigh < at.Low || b.PosLow > at.High) return;
  const bool inside = b.PosLow >= at.Low && b.PosHigh <= at.High;
  const double g2Low = b.G2 - b.G2Err, g2High = b.G2 + b.G2Err, mixLow = b.Mixing - b.MixingErr,
               mixHigh = b.Mixing + b.MixingErr;
  // A bound the peak may be past (low < 0), weighed from the start's margin
  // `from`: a width or variance by the part of the way past (ratio), a
  // mixing by how far. Most peaks the screen cannot clear are past one
  // bound only: the others are not weighed.
  auto weigh = [&](double low, double high, bool ratio, double from) {
    if (!(from >= 0)) return;
    most = std::max(most, (ratio ? -low / (from - low) : -low) * (1 + 1e-12));
    if (high < 0 && inside) least = std::max(least, (ratio ? -high / (from - high) : -high) * (1 - 1e-12));
  };
  const double leastHigh = LeastWidthBetween(at, b.PosLow, b.PosHigh);
  const double widthLow = g2Low - leastHigh * leastHigh * (1 + 1e-9);
  if (!(widthLow >= 0)) {
    const double nearest = b.PosLow <= 0 && b.PosHigh >= 0 ? 0.0 : std::min(std::fabs(b.PosLow), std::fabs(b.PosHigh));
    const double leastLow = LeastWidthBetween(at, nearest, 0);
    weigh(widthLow, g2High - leastLow * leastLow * (1 - 1e-9), true, start[j].WidthMargin);
  }
  // The screen takes only views whose mixing runs from 0 to 1. The start's
  // margin of a mixing counts only by whether it was inside, which the
  // screen tells but near the bound.
  const double mix0 = screen.StartMix[j], mixErr = screen.StartMixErr[j];
  if (!(mixLow >= 0) && !(mix0 + mixErr < 0)) weigh(mixLow, mixHigh, false, mix0 - mixErr >= 0 ? 0.0 : start[j].RawMix);
  if (!(1 - mixHigh >= 0) && !(1 - mix0 + mixErr < 0))
    weigh(1 - mixHigh, 1 - mixLow, false, 1 - mix0 - mixErr >= 0 ? 0.0 : 1 - start[j].RawMix);
  if (!(g2Low >= 0)) weigh(g2Low, g2High, true, start[j].Gaussian);
}

// The terms at the current values of the view's ranges, of its peaks to be
// made (upTo NaN) and of those that may be past a bound as far as
// `surely`, among its candidates (peak and upTo, in the list's order).
bool GiveNear(const TPattern& pattern, const TStartTerms& start, const TScreenView& at,
              const std::pair<std::size_t, double>* candidates, std::size_t count, double surely,
              std::vector<std::pair<std::size_t, TPattern::TPeakTerms>>& near) {
  using namespace zv_pattern;
  const THistogramNo h = start.Whose(at.From).Histogram;
  const std::uint32_t view = start.Whose(at.From).View;
  const std::vector<TReflection>& reflections = pattern.Views(h)[view].Reflections;
  std::size_t last = reflections.size();
  TPeakOf<double> list[2];
  int made = 0;
  for (std::size_t c = 0; c < count; ++c) {
    const auto [j, upTo] = candidates[c];
    if (!std::isnan(upTo) && !(upTo >= surely && upTo > -std::numeric_limits<double>::infinity())) continue;
    const TPattern::TPeakTerms& from = start.Whose(j);
    if (from.Reflection != last) {
      last = from.Reflection;
      made = PeaksOf(at.Context, at.Values, reflections[last], last, 0.0, -1, list);
    }
    if (from.Peak >= made) return false;
    TPattern::TPeakTerms& t = near.emplace_back(j, TPattern::TPeakTerms{}).second;
    TermsOfPeak(at.Context, list[from.Peak], pattern.Data(h), t);
    t.Histogram = h;
    t.View = view;
    t.Reflection = from.Reflection;
    t.Peak = from.Peak;
  }
  for (std::size_t j = at.Ranges; j < at.End; ++j) {
    TPattern::TPeakTerms& t =
        near.emplace_back(j, RangeTermsOf(pattern, h, at.Context, at.Values, start.Whose(j).Peak, 0.0)).second;
    t.Histogram = h;
    t.View = view;
  }
  return true;
}

}  // namespace

bool TPattern::NearBounds(const TStartTerms& start, const std::vector<std::size_t>& also,
                          std::vector<std::pair<std::size_t, TPeakTerms>>& near) const {
  near.clear();
  const TBoundScreen& screen = start.Screen();
  if (!screen.Usable || screen.Sine.size() != start.size() || screen.Runs.size() != screen.Indices.size() ||
      screen.Runs.empty() || screen.Runs.back().End != start.size())
    return false;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // The peaks not cleared at once, with how far past a bound each can be at
  // most (see PastBound; NaN where its terms are made whatever). Every
  // other is inside every bound or outside the points.
  std::vector<std::pair<std::size_t, double>>& candidates = start.FCandidates;
  candidates.clear();
  // The farthest past a bound that some peak surely is: a peak that cannot
  // reach it is not the worst.
  double surely = -std::numeric_limits<double>::infinity();
  std::vector<TScreenView>& views = start.FScreenViews;
  views.resize(screen.Runs.size());
  std::size_t a = 0;
  constexpr std::size_t none = ~std::size_t(0);
  for (std::size_t ordinal = 0; ordinal < screen.Runs.size(); ++ordinal) {
    TScreenView& at = views[ordinal];
    if (!ScreenViewAt(*this, start, ordinal, at)) return false;
    ClearPeaks(screen, at, start.FRoom);
    at.FirstCandidate = candidates.size();
    const char* clear = start.FRoom.Clear.data() - at.From;
    for (std::size_t j = at.From; j < at.Ranges; ++j) {
      while (a < also.size() && also[a] < j) ++a;
      const std::size_t asked = a < also.size() ? also[a] : none;
      if (j == asked) {
        candidates.emplace_back(j, nan);
        continue;
      }
      // Most peaks are cleared: eight at a time up to the next one asked for.
      constexpr std::uint64_t allClear = 0x0101010101010101u;
      const std::size_t stop = std::min(at.Ranges, asked);
      for (std::uint64_t eight = 0; j + 8 <= stop; j += 8) {
        std::memcpy(&eight, clear + j, 8);
        if (eight != allClear) break;
      }
      while (j < stop && clear[j]) ++j;
      if (j >= at.Ranges) break;
      if (j == asked) {
        candidates.emplace_back(j, nan);
        continue;
      }
      if (at.Voigt) {
        candidates.emplace_back(j, nan);  // its terms are made
        continue;
      }
      double most = 0, least = 0;
      PastBound(start, start.FRoom, at, j, most, least);
      surely = std::max(surely, least);
      if (!(most == -std::numeric_limits<double>::infinity())) candidates.emplace_back(j, most);
    }
  }
  for (std::size_t ordinal = 0; ordinal < views.size(); ++ordinal) {
    const TScreenView& at = views[ordinal];
    const std::size_t end = ordinal + 1 < views.size() ? views[ordinal + 1].FirstCandidate : candidates.size();
    if (!GiveNear(*this, start, at, candidates.data() + at.FirstCandidate, end - at.FirstCandidate, surely, near))
      return false;
  }
  return true;
}

void TPattern::StartTermsAtValues(TStartTerms& start) const {
  start.FPattern = this;
  start.FWhole.reset();
  start.FList = nullptr;
  start.FViews.clear();
  start.FNegative = false;
  // The sines NearBounds kept were of the last start's reflections.
  for (TStartTerms::TScreenView& at : start.FScreenViews) at.NowKept = false;
  if (ListStartTerms(start)) return;
  start.FWhole = PeakTermsAtValues();
  start.FList = start.FWhole.get();
  start.FCount = start.FList->size();
  start.FNegative = std::any_of(start.FList->begin(), start.FList->end(),
                                [](const TPeakTerms& t) { return t.Inside && t.Gaussian < 0; });
  ScreenOf(*start.FList, start.FScreen);
}

bool TPattern::ListStartTerms(TStartTerms& start) const {
  using namespace zv_pattern;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  TBoundScreen& screen = start.FScreen;
  screen.Usable = false;
  // The views and their runs of the list as MakePeakTerms lists them: a
  // peak a wavelength of each reflection with a spacing (every one has
  // them where the sines are well inside 0 .. 1, as ListView makes sure),
  // then the view's ranges.
  std::size_t total = 0;
  for (const THistogramNo h : HistogramNumbers()) {
    if (Data(h).X.empty()) continue;
    for (std::size_t k = 0; k < Views(h).size(); ++k) {
      TStartTerms::TView& at = start.FViews.emplace_back();
      if (!TermsContext(*this, h, k, at.Context, at.Values)) {
        start.FViews.pop_back();
        continue;
      }
      if (!at.Values.Valid || !ScreenableView(at.Context, at.Values)) return false;
      at.From = total;
      at.Histogram = h;
      at.View = static_cast<std::uint32_t>(k);
      std::size_t spaced = 0;
      for (const TReflection& r : Views(h)[k].Reflections) spaced += r.D > 0;
      total += spaced * (at.Context.Second ? 2 : 1) + RangePoints;
    }
  }
  start.FTerms.assign(total, TPeakTerms{});
  start.FMade.assign(total, 0);
  start.FCount = total;
  for (std::vector<double>* per : {&screen.Sine, &screen.Tan, &screen.TanSlope, &screen.AngleSlope, &screen.TwoTheta,
                                   &screen.StartMix, &screen.StartMixErr})
    per->assign(total, nan);
  screen.Reflection.assign(total, 0);
  screen.Second.assign(total, 0);
  screen.Indices.resize(start.FViews.size());
  screen.Runs.resize(start.FViews.size());
  for (std::size_t ordinal = 0; ordinal < start.FViews.size(); ++ordinal)
    if (!start.ListView(ordinal)) return false;
  screen.Usable = true;
  return true;
}

bool TStartTerms::ListView(std::size_t ordinal) {
  using namespace zv_pattern;
  const TView& at = FViews[ordinal];
  const std::vector<TReflection>& reflections = FPattern->Views(at.Histogram)[at.View].Reflections;
  std::vector<double>& products = FScreen.Indices[ordinal];
  IndexProductsOf(reflections, products);
  const int wavelengths = at.Context.Second ? 2 : 1;
  std::size_t j = at.From;
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    if (reflections[index].D <= 0) continue;
    const double perLambda = SineOverLambda(&products[IndexProducts * index], at.Values);
    // Whose first: making one peak's terms makes its reflection's other's.
    for (int w = 0; w < wavelengths; ++w) {
      TPattern::TPeakTerms& t = FTerms[j + static_cast<std::size_t>(w)];
      t.Histogram = at.Histogram;
      t.View = at.View;
      t.Reflection = static_cast<std::uint32_t>(index);
      t.Peak = w;
      FScreen.Reflection[j + static_cast<std::size_t>(w)] = t.Reflection;
      FScreen.Second[j + static_cast<std::size_t>(w)] = w != 0;
    }
    for (int w = 0; w < wavelengths; ++w, ++j)
      if (!ScreenStart(j, at.Values.In[w == 0 ? inLambda1 : inLambda2] * perLambda, at)) return false;
  }
  FScreen.Runs[ordinal] = {at.From, j, j + RangePoints, at.Context.Profile.Peak == TPeakKind::Voigt};
  for (int point = 0; point < RangePoints; ++point, ++j) {
    TPattern::TPeakTerms& t = FTerms[j] = RangeTermsOf(*FPattern, at.Histogram, at.Context, at.Values, point, 0.0);
    t.Histogram = at.Histogram;
    t.View = at.View;
    FMade[j] = 1;
    FNegative |= t.Inside && t.Gaussian < 0;
  }
  return true;
}

bool TStartTerms::ScreenStart(std::size_t j, double s, const TView& at) {
  using namespace zv_pattern;
  const auto& in = at.Values.In;
  // Away from 0 and 1 by more than any rounding: the peak is there.
  if (!(s > 1e-3)) return false;
  const double x0 = 2 * std::asin(s) / DegToRad;
  if (!ScreenPeak(s, x0, FScreen, j)) return false;
  // The mixing as the terms make it (from tan(theta), to rounding); a
  // Voigt has none to hold.
  const bool voigt = at.Context.Profile.Peak == TPeakKind::Voigt;
  const double g0 = in[inGam0], g1 = in[inGam1], g2 = in[inGam2];
  FScreen.StartMix[j] = voigt ? 0.5 : (g2 * x0 + g1) * x0 + g0;
  FScreen.StartMixErr[j] = voigt ? 0.0 : 1e-9 * (1 + std::fabs(g0) + (std::fabs(g1) + std::fabs(g2) * x0) * x0);
  // A Gaussian variance that may be negative: its terms now, and made
  // whatever where it is.
  const double t0 = FScreen.Tan[j], u = in[inU], v = in[inV], w = in[inW];
  if ((u * t0 + v) * t0 + w < 1e-9 * ((std::fabs(u) * t0 + std::fabs(v)) * t0 + std::fabs(w))) {
    Make(j);
    FNegative |= FTerms[j].Inside && FTerms[j].Gaussian < 0;
    if (!(FTerms[j].Gaussian >= 0)) FScreen.Sine[j] = std::numeric_limits<double>::quiet_NaN();
  }
  return true;
}

void TStartTerms::Make(std::size_t k) const {
  using namespace zv_pattern;
  const TPattern::TPeakTerms whose = FTerms[k];
  const auto at =
      std::upper_bound(FViews.begin(), FViews.end(), k, [](std::size_t i, const TView& view) { return i < view.From; });
  const std::vector<TReflection>& reflections = FPattern->Views(whose.Histogram)[whose.View].Reflections;
  TPeakOf<double> list[2];
  const int count =
      at != FViews.begin() && whose.Reflection < reflections.size()
          ? PeaksOf((at - 1)->Context, (at - 1)->Values, reflections[whose.Reflection], whose.Reflection, 0.0, -1, list)
          : 0;
  // Both of the reflection's peaks, which PeaksOf makes together; they lie
  // side by side in the list.
  const std::size_t first = whose.Peak == 0 ? k : k - 1;
  for (std::size_t i = first; i < std::min(first + 2, FCount); ++i) {
    TPattern::TPeakTerms& t = FTerms[i];
    if (FMade[i] != 0 || t.Histogram != whose.Histogram || t.View != whose.View || t.Reflection != whose.Reflection)
      continue;
    FMade[i] = 1;
    const TPattern::TPeakTerms was = t;
    if (t.Peak < count) {
      TermsOfPeak((at - 1)->Context, list[t.Peak], FPattern->Data(t.Histogram), t);
    } else {
      // No peak (the reflections changed under the list): no margin to weigh.
      t = TPattern::TPeakTerms{};
      t.WidthMargin = t.RawMix = t.Gaussian = std::numeric_limits<double>::quiet_NaN();
    }
    t.Histogram = was.Histogram;
    t.View = was.View;
    t.Reflection = was.Reflection;
    t.Peak = was.Peak;
  }
}

std::size_t TStartTerms::Made() const {
  if (FList != nullptr) return FCount;
  std::size_t made = 0;
  for (std::size_t k = 0; k < FCount; ++k)
    made += FMade[k] != 0 && FTerms[k].Reflection != TPattern::TPeakTerms::RangeTerms;
  return made;
}

THistogramData::THeldPeaks TPattern::HeldPeaksAtValues() const {
  THistogramData::THeldPeaks count;
  for (const TPeakTerms& t : *PeakTermsAtValues()) {
    if (!t.Inside) continue;
    count.Width += (t.Held & zv_pattern::htWidth) != 0;
    count.Mixing += (t.Held & zv_pattern::htMixing) != 0;
    count.Gaussian += (t.Held & zv_pattern::htGaussian) != 0;
  }
  return count;
}

void TPattern::PeakShapes(THistogramNo h, std::vector<TPeak>& peaks) const {
  using namespace zv_pattern;
  peaks.clear();
  std::size_t reflections = 0;
  for (const TPhaseView& view : Views(h)) reflections += view.Reflections.size();
  peaks.reserve(2 * reflections);  // at most one peak a wavelength
  VisitPeakShapes(*this, h, [&](const TPeakContext& context, const TPeakOf<double>* list, int count) {
    for (int p = 0; p < count; ++p) peaks.push_back(PublicPeak(list[p], *context.Sample));
  });
}
