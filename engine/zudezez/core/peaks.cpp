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
  using std::sqrt;
  const T a = v.In[inA], b = v.In[inB], c = v.In[inC];
  const auto [alpha, beta, gamma] = CellAnglesOf(v);
  const T ca = Cos(alpha), cb = Cos(beta), cg = Cos(gamma);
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

std::array<double, inCount> PeakInputValues(const THistogram& hist, const TPhase& phase, const TSample& s) {
  std::array<double, inCount> values{};
  for (int i = 0; i < inCount; ++i) values[static_cast<std::size_t>(i)] = PeakInputs[i].Value(hist, phase, s);
  return values;
}

namespace {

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
void WidthTermsOf(const TPeakContext& c, const TViewValues<T>& v, const TVec3& hv, const T& t,
                  TGaussianVarianceOf<T>& gaussian, TLorentzianTermOf<T>& lorentzian) {
  T& g2 = gaussian.Value();
  T& lorentz = lorentzian.Value();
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
T IntensityFactorOf(const TPeakContext& c, const TViewValues<T>& v, const TReflection& r, TReflectionIndex index,
                    const T& f2, const T& twoThetaOrD, const TWavelengthOf<T>& wavelength) {
  using std::exp;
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
      const std::size_t at = index.Value();
      if (at >= c.View->Equivalents.size()) own = c.Group->EquivalentIndices(r.Hkl);
      const std::vector<TMiller>& eq = at < c.View->Equivalents.size() ? c.View->Equivalents[at] : own;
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
    return factor * d * d * d * d *
           IncidentSpectrum(hist, PositionOfSpacing(hist, TSpacing(ValueOf(d)), TWavelength()).Value() + hist.Zero);
  }
  if (c.Energy) {
    const T& d = twoThetaOrD;
    return factor * d * d;
  }

  // Lorentz-polarisation of a powder line 1 / (sin^2 theta cos theta) x (1 +
  // P cos^2 2theta) (International Tables Vol. C, chapter 6.2); neutrons are
  // not polarised.
  const TTwoThetaOf<T> twoTheta = TTwoThetaOf<T>::FromDegrees(twoThetaOrD);
  const TDegreesOf<T> theta = twoTheta.Theta();
  const T sinT = Sin(theta), cosT = Cos(theta);
  const T cos2T = Cos(twoTheta.Angle());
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
    const T x = in[inExtinction] * wavelength.Angstrom() * wavelength.Angstrom() * f2 / (v.Volume * v.Volume);
    factor *= SabineExtinctionOf(x, sinT);
  }
  return factor;
}

}  // namespace

template <class T>
void ShapeOf(const TPeakContext& c, const TGaussianVarianceOf<T>& gaussian, const TLorentzianTermOf<T>& lorentzian,
             const THistogramXOf<T>& place, TPeakOf<T>& peak) {
  const T& g2 = gaussian.Value();
  const T& lorentz = lorentzian.Value();
  const T& position = place.Value();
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
    peak.FH = widthOf(TchWidthOf(g, l));
    peak.FMix = clamp(TchMixingOf(l / peak.FH), 0.0, 1.0);
  } else if (c.Profile.Peak == TPeakKind::PearsonVII) {
    peak.Kind = TPeakShape::pkPearson;
    peak.FH = widthOf(g);
    peak.FMix = mixingOf(lorentz, PearsonLeastExponent, PearsonMostExponent);
  } else {
    peak.FH = widthOf(g);
    peak.FMix = mixingOf(lorentz, 0.0, 1.0);
  }
}
template void ShapeOf(const TPeakContext&, const TGaussianVarianceOf<double>&, const TLorentzianTermOf<double>&,
                      const THistogramXOf<double>&, TPeakOf<double>&);

namespace {

// A constant-wavelength peak's asymmetry, t = tan(theta), 2theta in degrees
// without the zero shift.
template <class T>
void AsymmetryOf(const TPeakContext& c, const TViewValues<T>& v, const T& t, const TTwoThetaOf<T>& twoTheta,
                 TPeakOf<T>& peak) {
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
      const T t2 = Tan(twoTheta.Angle());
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
      peak.Angle = twoTheta.Degrees();
      break;
    case TAsymmetry::Exponentials: break;  // time of flight only
  }
}

// A constant-wavelength peak at its angles: its place and shape.
template <class T>
void AngleShapeOf(const TPeakContext& c, const TViewValues<T>& v, const TVec3& hv, const TAnglesOf<T>& a,
                  TPeakOf<T>& peak) {
  peak.Clear();
  peak.TwoTheta = ValueOf(a.TwoTheta.Degrees());
  peak.Position = a.TwoTheta.Degrees() + v.In[inZero];
  if (c.Hist->HasDisplacement != 0) peak.Position += v.In[inDisplacement] * a.Cos;
  TGaussianVarianceOf<T> g2;
  TLorentzianTermOf<T> lorentz;
  WidthTermsOf(c, v, hv, a.Tan, g2, lorentz);
  ShapeOf(c, g2, lorentz, THistogramXOf<T>(peak.Position), peak);
}

}  // namespace

// Bragg's law lambda = 2 d sin(theta) (Angstrom); the displacement shifts
// 2theta by D cos(theta).
template <class T>
bool AnglesOf(const TPeakContext& c, const TSpacingOf<T>& d, const TWavelengthOf<T>& lambda, TAnglesOf<T>& a) {
  using std::asin;
  const T sn = lambda.Angstrom() / (2.0 * d.Angstrom());
  if (sn >= 1.0 || sn <= 0) return false;
  a.Theta = TBraggThetaOf<T>::FromRadians(asin(sn));
  a.TwoTheta = a.Theta.TwoTheta();
  if (c.Hist->HasDisplacement != 0) a.Cos = Cos(a.Theta);
  a.Tan = Tan(a.Theta);
  return true;
}

// The peaks of reflection `index` of the view: one per wavelength. dF2ds is
// d|F|^2 / d(sin(theta)/lambda)^2, which carries the cell's derivatives into
// the structure factor; f2Slot seeds |F|^2 itself. Returns the number of peaks.
template <class T>
int PeaksOf(const TPeakContext& c, const TViewValues<T>& v, const TReflection& r, TReflectionIndex index, double dF2ds,
            int f2Slot, TPeakOf<T> out[2]) {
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
    TGaussianVarianceOf<T> g2;
    TLorentzianTermOf<T> lorentz;
    WidthTermsOf(c, v, hv, d, g2, lorentz);
    ShapeOf(c, g2, lorentz, THistogramXOf<T>(peak.Position), peak);
    peak.Kind = TPeakShape::pkTof;
    const double dv = ValueOf(d);
    peak.Alpha = s.TOFAlpha1 + s.TOFAlpha2 / dv;
    peak.Beta = s.TOFBeta1 + s.TOFBeta2 / (dv * dv * dv * dv);
    if (c.Intensities) peak.Intensity = IntensityFactorOf(c, v, r, index, f2, d, TWavelengthOf<T>());
    return 1;
  }
  if (c.Energy) {
    // The detector's 2theta (degrees) stands in the first "wavelength".
    const T sn = Sin(TTwoThetaOf<T>::FromDegrees(in[inLambda1]).Theta());
    if (!(sn > 0)) return 0;
    const T e = HcOverTwo / (d * sn);
    if (!std::isfinite(ValueOf(e))) return 0;
    TPeakOf<T>& peak = out[0];
    peak.Clear();
    peak.Position = e + in[inZero];
    TGaussianVarianceOf<T> g2;
    TLorentzianTermOf<T> lorentz;
    WidthTermsOf(c, v, hv, e, g2, lorentz);
    ShapeOf(c, g2, lorentz, THistogramXOf<T>(peak.Position), peak);
    if (c.Intensities) peak.Intensity = IntensityFactorOf(c, v, r, index, f2, d, TWavelengthOf<T>());
    return 1;
  }

  // Constant wavelength: one peak per wavelength.
  int count = 0;
  for (int w = 0; w < (c.Second ? 2 : 1); ++w) {
    const TWavelengthOf<T> lambda = WavelengthOf(v, w);
    TAnglesOf<T> angles;
    if (!AnglesOf(c, TSpacingOf<T>(d), lambda, angles)) continue;
    TPeakOf<T>& peak = out[count];
    AngleShapeOf(c, v, hv, angles, peak);
    if (c.Asymmetries) AsymmetryOf(c, v, angles.Tan, angles.TwoTheta, peak);
    if (c.Intensities)
      peak.Intensity = (w == 0 ? 1.0 : double(hist.Ratio)) *
                       IntensityFactorOf(c, v, r, index, f2, angles.TwoTheta.Degrees(), lambda);
    ++count;
  }
  return count;
}

template int PeaksOf<double>(const TPeakContext& c, const TViewValues<double>& v, const TReflection& r,
                             TReflectionIndex index, double dF2ds, int f2Slot, TPeakOf<double> out[2]);
template bool AnglesOf<double>(const TPeakContext& c, const TSpacingOf<double>& d, const TWavelengthOf<double>& lambda,
                               TAnglesOf<double>& a);

int KeptPeaks(const TPeakContext& c, const TViewValues<double>& v, const TReflection& r, const TReflectionAngles& kept,
              TPeakOf<double> out[2]) {
  const TVec3 hv = ToVec(r.Hkl);
  int count = 0;
  for (std::size_t w = 0; w < (c.Second ? 2u : 1u); ++w) {
    if (!kept[w]) continue;
    AngleShapeOf(c, v, hv, *kept[w], out[count]);
    ++count;
  }
  return count;
}

// A peak's values without their derivatives.
template <int K>
TPeakOf<double> ValuesOf(const TPeakOf<TDual<K>>& d) {
  TPeakOf<double> p;
  static_cast<TPeakFacts&>(p) = d;
  p.EachValue([](double& value, const TDual<K>& dual) { value = dual.V; }, d);
  return p;
}

// The peaks with their derivatives, everything they call built into one
// function, twice (wide registers where the processor has them), for each
// width of duals: written by a macro, since the compiler makes no clones of
// a template.
#define ZV_DUAL_PEAKS(TDuals) \
  [[gnu::target_clones("arch=x86-64-v3", "default"), gnu::flatten]] int DualPeaks( \
      const TPeakContext& c, const TViewValues<TDuals>& v, const TReflection& r, TReflectionIndex index, double dF2ds, \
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
  v.In = PeakInputValues(*hist, *phase, *s);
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
  shape.H = q.H();
  if (q.Kind == TPeakShape::pkPearson) shape.M = q.Mix();
  else shape.Eta = q.Mix();
  shape.Alpha = q.Alpha;
  shape.Beta = q.Beta;
  if (q.Asymmetry == akRietveld) {
    shape.RietAsym = q.Asym;
    shape.TanTheta = 1;
  } else if (q.Asymmetry == akHoward) {
    HowardAsymmetry(shape, s.Asym1, TTwoTheta::FromDegrees(q.TwoTheta));
  } else if (q.Asymmetry == akFcj) {
    FcjAsymmetry(shape, s.Asym1, s.Asym2, TTwoTheta::FromDegrees(q.TwoTheta));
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
  TPeakOf<double> peaks[2];
  const int count = PeaksOf(context, values, r, view.IndexOf(r), 0.0, -1, peaks);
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
    for (const TReflectionIndex index : view.ReflectionIndices()) {
      const TReflection& r = view.Reflection(index);
      if (r.D <= 0) continue;
      TPeakOf<double> list[2];
      const int count = PeaksOf(context, values, r, index, 0.0, -1, list);
      visit(context, list, count);
    }
  }
}

}  // namespace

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
