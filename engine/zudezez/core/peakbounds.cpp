// The peaks' terms at the current values and the screen of their bounds:
// which peaks a step of the refinement may bring past the least width, the
// mixing's range or a Gaussian variance of 0, told without making every
// peak's terms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/peaks.h"
#include "core/vector4.h"
#include "model/rietclass.h"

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
      const double d = pattern.SpacingAtX(h, THistogramXOf<double>(x));
      return d * d;
    }
    if (c.Energy) return std::max(0.0, x - v.In[inZero]);
    // theta held short of 90 degrees, where its tangent has no end.
    return Tan(THistogramXOf<double>(std::clamp(x - v.In[inZero], 0.0, 179.8)).TwoThetaOfConstantWavelength().Theta());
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

// The products h_i h_j of each reflection's indices that QuadraticOf sums
// (those that are not 0, in its order), as places in the metric and
// products, QuadraticTerms of each a reflection; a place past the metric
// ends a reflection's.
constexpr std::size_t QuadraticTerms = 9;
void QuadraticProducts(const TReflectionList& reflections, std::vector<std::uint8_t>& places,
                       std::vector<double>& products) {
  places.assign(QuadraticTerms * reflections.size(), QuadraticTerms);
  products.assign(QuadraticTerms * reflections.size(), 0.0);
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    const TVec3 hv = ToVec(reflections[TReflectionIndex(index)].Hkl);
    std::size_t n = QuadraticTerms * index;
    for (std::uint8_t i = 0; i < 3; ++i)
      for (std::uint8_t j = 0; j < 3; ++j)
        if (hv[i] * hv[j] != 0) {
          places[n] = static_cast<std::uint8_t>(3 * i + j);
          products[n++] = hv[i] * hv[j];
        }
  }
}

// What a view's angles (MakeAngles) are made from: its reflections, the
// cell and the wavelengths.
TKeptKey AnglesKey(const zv_pattern::TPeakContext& c, const zv_pattern::TViewValues<double>& v,
                   const TReflectionList& reflections) {
  using namespace zv_pattern;
  TKeptKey key;
  key.Reserve(64 + sizeof v.Recip + reflections.size() * (sizeof(TMiller) + 1));
  key.Add(v.In[inLambda1]);
  key.Add(c.Second ? v.In[inLambda2] : 0.0);
  key.Add(c.Hist->HasDisplacement != 0);
  key.Add(v.Recip);
  key.AddEach(reflections, [](const TReflection& r) { return r.Hkl; });
  key.AddEach(reflections, [](const TReflection& r) { return char(r.D > 0); });
  return key;
}

// The angles of a view's constant-wavelength peaks at the cell and
// wavelengths of valid values, each reflection's peaks' (TReflectionAngles).
void MakeAngles(const zv_pattern::TPeakContext& c, const zv_pattern::TViewValues<double>& v,
                const TReflectionList& reflections, TPattern::TKeptAngles& kept) {
  using namespace zv_pattern;
  QuadraticProducts(reflections, kept.Places, kept.Products);
  std::vector<TReflectionAngles>& angles = kept.Angles;
  angles.assign(reflections.size(), TReflectionAngles{});
  const double* g = &v.Recip[0][0];
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    if (reflections[TReflectionIndex(index)].D <= 0) continue;
    // QuadraticOf(v.Recip, hv, hv), term by term as it sums them.
    double q = 0.0;
    const std::uint8_t* place = &kept.Places[QuadraticTerms * index];
    const double* product = &kept.Products[QuadraticTerms * index];
    for (std::size_t n = 0; n < QuadraticTerms && place[n] < QuadraticTerms; ++n) q += g[place[n]] * product[n];
    if (!(q > 0)) continue;
    const double d = 1.0 / std::sqrt(q);
    for (std::size_t w = 0; w < (c.Second ? 2u : 1u); ++w) {
      TAnglesOf<double> a;
      if (AnglesOf(c, TSpacing(d), WavelengthOf(v, static_cast<int>(w)), a)) angles[index][w] = a;
    }
  }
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
  TKeptKey key;
  for (const THistogramNo h : HistogramNumbers()) key.Append(ShapeKey(h));
  return *FKept.Terms.Of(0, std::move(key), [this](std::shared_ptr<std::vector<TPeakTerms>>& terms) {
    // The oldest list is made over unless a caller still holds it.
    if (!terms || terms.use_count() > 1) {
      const std::size_t was = terms ? terms->size() : 0;
      terms = std::make_shared<std::vector<TPeakTerms>>();
      // As many as before, which the values rarely change.
      terms->reserve(was);
    }
    MakePeakTerms(*terms);
    return true;
  });
}

void TPattern::MakePeakTerms(std::vector<TPeakTerms>& terms) const {
  using namespace zv_pattern;
  terms.clear();
  std::size_t ordinal = 0;
  for (const THistogramNo h : HistogramNumbers()) {
    const THistogramData& data = Data(h);
    if (data.X.empty()) continue;
    for (std::size_t k = 0; k < Views(h).size(); ++k, ++ordinal) {
      TPeakContext context;
      TViewValues<double> values;
      if (!TermsContext(*this, h, k, context, values)) continue;
      const TReflectionList& reflections = Views(h)[k].Reflections;
      const TKeptAngles* angles = nullptr;
      if (!context.Tof && !context.Energy && values.Valid)
        angles = FKept.Angles.Of(ordinal, AnglesKey(context, values, reflections), [&](TKeptAngles& made) {
          MakeAngles(context, values, reflections, made);
          return true;
        });
      TPeakOf<double> list[2];
      for (std::size_t index = 0; index < reflections.size(); ++index) {
        if (reflections[TReflectionIndex(index)].D <= 0) continue;
        const int count = angles != nullptr ? KeptPeaks(context, values, reflections[TReflectionIndex(index)],
                                                        angles->Angles[index], list)
                                            : PeaksOf(context, values, reflections[TReflectionIndex(index)],
                                                      TReflectionIndex(index), 0.0, -1, list);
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
    const TReflectionList& reflections = Views(of.Histogram)[of.View].Reflections;
    if (of.Reflection >= reflections.size()) return false;
    TPeakOf<double> list[2];
    const int count = PeaksOf(context, values, reflections[of.ReflectionIndex()], of.ReflectionIndex(), 0.0, -1, list);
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
    return hist.Zero + TDegrees::FromRadians(2 * std::atan(of.Place)).Degrees();
  }
  const std::vector<TPhaseView>& views = Views(of.Histogram);
  if (of.View >= views.size() || of.Reflection >= views[of.View].Reflections.size())
    return std::numeric_limits<double>::quiet_NaN();
  const std::vector<TPeak> peaks =
      Peaks(of.Histogram, views[of.View], views[of.View].Reflections[of.ReflectionIndex()]);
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
void IndexProductsOf(const TReflectionList& reflections, std::vector<double>& products) {
  products.resize(IndexProducts * reflections.size());
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    const TVec3 h = ToVec(reflections[TReflectionIndex(index)].Hkl);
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
    const TReflectionList& reflections = Views(h)[view].Reflections;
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

using TPeakRoom = TRunScratch::TPeakRoom;

// One view's values as NearBounds weighs its peaks with them, made afresh
// by each call, and its peaks' sines now (kept by the run's pattern).
struct TScreenView {
  std::size_t From = 0, Ranges = 0, End = 0;
  bool Voigt = false;
  zv_pattern::TPeakContext Context;
  zv_pattern::TViewValues<double> Values;
  double Low = 0, High = 0, Zero = 0, Displacement = 0, LeastWidth = 0;
  double U = 0, V = 0, W = 0, Gam0 = 0, Gam1 = 0, Gam2 = 0, Lambda[2] = {};
  const std::vector<double>* Now = nullptr;
  // Where the view's peaks start among the screen's candidates.
  std::size_t FirstCandidate = 0;
};

// What view `at`'s peaks' sines (SinesNow) are made from: the start list's
// products of the reflections' indices (named by its listing, as they never
// change), the view's run of it, the reciprocal metric and the wavelengths.
TKeptKey SinesKey(std::uint64_t listing, const TScreenView& at) {
  TKeptKey key;
  key.Add(listing);
  key.Add(at.From);
  key.Add(at.Ranges);
  key.Add(at.Values.Recip);
  key.Add(at.Lambda);
  return key;
}

// Per peak of the view, its sin(theta) at the current values, from the
// start's products of each reflection's indices.
bool SinesNow(const TPattern::TBoundScreen& screen, const std::vector<double>& products, const TScreenView& at,
              std::vector<double>& now) {
  const std::size_t count = products.size() / IndexProducts;
  // A reflection's peaks lie side by side: its sin(theta) / lambda once.
  now.resize(at.Ranges - at.From);
  std::size_t last = count;
  double perLambda = 0;
  for (std::size_t j = at.From; j < at.Ranges; ++j) {
    const std::size_t r = screen.Reflection[j];
    if (r >= count) return false;
    if (r != last) {
      last = r;
      perLambda = SineOverLambda(&products[IndexProducts * r], at.Values);
    }
    now[j - at.From] = at.Lambda[screen.Second[j]] * perLambda;
  }
  return true;
}

// View `ordinal` of the screen, with its peaks' sines now (kept in `sines`
// for the start's listing): false where the screen cannot weigh it at the
// current values.
bool ScreenViewAt(const TPattern& pattern, const TStartTerms& start, std::size_t ordinal, std::uint64_t listing,
                  const TKept<std::vector<double>>& sines, TScreenView& at) {
  using namespace zv_pattern;
  const TPattern::TBoundScreen& screen = start.Screen();
  const TPattern::TBoundScreen::TRun& run = screen.Runs[ordinal];
  const THistogramNo h = start.Whose(run.From).Histogram;
  const std::uint32_t view = start.Whose(run.From).View;
  at.From = run.From;
  at.Ranges = run.Ranges;
  at.End = run.End;
  at.Voigt = run.Voigt;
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
  at.Now = sines.Of(ordinal, SinesKey(listing, at),
                    [&](std::vector<double>& now) { return SinesNow(screen, products, at, now); });
  return at.Now != nullptr;
}

// H_G^2 = U t^2 + V t + W and the mixing gam0 + gam1 x + gam2 x^2 (x =
// 2theta in degrees) of peak j about the start's t and x, each with what
// the move of sin(theta) from the start's can change it by, and some
// rounding (as ClearRun weighed them); where the peak may lie. False when
// sin(theta) moved past the screen's room.
struct TPeakBounds {
  double G2 = 0, G2Err = 0, Mixing = 0, MixingErr = 0, PosLow = 0, PosHigh = 0;
};
bool PeakBoundsOf(const TPattern::TBoundScreen& screen, const TPeakRoom& room, const TScreenView& at, std::size_t j,
                  TPeakBounds& b) {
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
void ClearPeaks(const TPattern::TBoundScreen& screen, const TScreenView& at, TPeakRoom& room) {
  const double farthest = 181 + std::fabs(at.Zero) + std::fabs(at.Displacement);
  const double least = LeastWidthBetween(at, farthest, farthest);
  const std::size_t n = at.Ranges - at.From;
  // Every peak's are written below.
  room.Clear.resize(n);
  if (at.Voigt) {
    ClearVoigts(screen, at, least, *at.Now, room.Clear);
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
                         at.Now->data(),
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
void PastBound(const TStartTerms& start, const TPeakRoom& room, const TScreenView& at, std::size_t j, double& most,
               double& least) {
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
  const TReflectionList& reflections = pattern.Views(h)[view].Reflections;
  std::size_t last = reflections.size();
  TPeakOf<double> list[2];
  int made = 0;
  for (std::size_t c = 0; c < count; ++c) {
    const auto [j, upTo] = candidates[c];
    if (!std::isnan(upTo) && !(upTo >= surely && upTo > -std::numeric_limits<double>::infinity())) continue;
    const TPattern::TPeakTerms& from = start.Whose(j);
    if (from.Reflection != last) {
      last = from.Reflection;
      made = PeaksOf(at.Context, at.Values, reflections[from.ReflectionIndex()], from.ReflectionIndex(), 0.0, -1, list);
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
                          std::vector<std::pair<std::size_t, TPeakTerms>>& near) {
  near.clear();
  const TBoundScreen& screen = start.Screen();
  if (!screen.Usable || screen.Sine.size() != start.size() || screen.Runs.size() != screen.Indices.size() ||
      screen.Runs.empty() || screen.Runs.back().End != start.size())
    return false;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // The peaks not cleared at once, with how far past a bound each can be at
  // most (see PastBound; NaN where its terms are made whatever). Every
  // other is inside every bound or outside the points.
  std::vector<std::pair<std::size_t, double>>& candidates = FScratch.NearCandidates;
  candidates.clear();
  // The farthest past a bound that some peak surely is: a peak that cannot
  // reach it is not the worst.
  double surely = -std::numeric_limits<double>::infinity();
  std::vector<TScreenView> views(screen.Runs.size());
  TPeakRoom& room = FScratch.PeakRoom;
  std::size_t a = 0;
  constexpr std::size_t none = ~std::size_t(0);
  for (std::size_t ordinal = 0; ordinal < screen.Runs.size(); ++ordinal) {
    TScreenView& at = views[ordinal];
    if (!ScreenViewAt(*this, start, ordinal, start.FListing, FKept.Sines, at)) return false;
    ClearPeaks(screen, at, room);
    at.FirstCandidate = candidates.size();
    const char* clear = room.Clear.data() - at.From;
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
      PastBound(start, room, at, j, most, least);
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

void TPattern::StartTermsAtValues(TStartTerms& start) {
  start.FPattern = this;
  start.FWhole.reset();
  start.FList = nullptr;
  start.FViews.clear();
  start.FNegative = false;
  // The sines NearBounds keeps are of one start's reflections.
  start.FListing = ++FListings;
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
  const TReflectionList& reflections = FPattern->Views(at.Histogram)[at.View].Reflections;
  std::vector<double>& products = FScreen.Indices[ordinal];
  IndexProductsOf(reflections, products);
  const int wavelengths = at.Context.Second ? 2 : 1;
  std::size_t j = at.From;
  for (std::size_t index = 0; index < reflections.size(); ++index) {
    if (reflections[TReflectionIndex(index)].D <= 0) continue;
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
  const double x0 = TDegrees::FromRadians(2 * std::asin(s)).Degrees();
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
  const TReflectionList& reflections = FPattern->Views(whose.Histogram)[whose.View].Reflections;
  TPeakOf<double> list[2];
  const int count = at != FViews.begin() && whose.Reflection < reflections.size()
                        ? PeaksOf((at - 1)->Context, (at - 1)->Values, reflections[whose.ReflectionIndex()],
                                  whose.ReflectionIndex(), 0.0, -1, list)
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
