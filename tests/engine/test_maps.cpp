// Fourier and Patterson maps, and the radial distribution curves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/fourier.h"
#include "enginetest.h"
#include "support/testremoval.h"

namespace {

// Checks density maps and radial distribution curves against structures whose answers are known
// beforehand. The map test computes a pattern from a complete model, refines a copy lacking one
// atom against it, and looks for that atom in the difference map. The helpers here turn a map's
// highest grid point into a fractional position and measure its distance to a site and its
// symmetry images. The other two tests need no engine run: one compares the fast transform with a
// plain sum, the other counts copper's neighbour shells.
struct TPeakPoint {
  TFractional X;
  float Value;
};

// The largest value of a map with z slices (axis 3): [z][x][y].
TPeakPoint MapMaximum(const std::vector<float>& map) {
  // Starting far below zero lets a map with only negative values still yield its own highest
  // point; of equal values the first scanned wins.
  TPeakPoint best{TFractional{0, 0, 0}, -1e30f};
  const int n = MapGrid;
  for (int s = 0; s < n; ++s)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const float v = map[(static_cast<std::size_t>(s) * n + r) * n + c];
        if (v > best.Value) best = {TFractional{r / double(n), c / double(n), s / double(n)}, v};
      }
  return best;
}

// Shortest distance from x to any image of the site.
double DistanceToSite(const TCell& cell, const TSpaceGroup& group, const TFractional& x, const TFractional& site) {
  double best = 1e30;
  for (const TFractional& y : group.Orbit(site)) {
    TFractional d = x - y;
    // Removes whole cell translations, leaving each component within half a cell: a difference of
    // 0.93 becomes -0.07.
    for (std::size_t i = 0; i < 3; ++i) d[i] -= std::round(d[i]);
    best = std::min(best, cell.Length(d));
  }
  return best;
}

}  // namespace

TEST(Maps, DifferenceMapFindsTheMissingAtom) {
  TTempDir dir;
  TRietveld truth;
  ASSERT_TRUE(ReadModel(truth, ExampleFile("xray-cw.inp")));
  const std::string data = WriteSyntheticData(truth, dir, 3);

  // The model without its oxygen atom (the last one).
  TRietveld start;
  ASSERT_TRUE(ReadModel(start, ExampleFile("xray-cw.inp")));
  TPhase& phase = *start.Phase(TPhaseNo(1));
  // A copy, because the atom leaves the phase below while its position is still needed to judge
  // the peak.
  const TAtom oxygen = *phase.Atom(TAtomNo(3));
  // Done while atom 3 still exists, since the address names it by number.
  start.Parameters.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(3), apB), false);
  phase.Atoms.PopBack(TTestRemoval::Consent());

  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, start, dir, data), 0);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    int converged = 0;
    ASSERT_EQ(engine.Iterate(1, cycle, converged), 0) << engine.Problem();
  }
  std::vector<float> map(MapGrid * MapGrid * MapGrid);
  float lo = 0, hi = 0;
  ASSERT_EQ(engine.Fourier(1, 1, 3, mkFourierDiff, lo, hi, map.data()), 0);
  const TPeakPoint peak = MapMaximum(map);
  // Ties the scan to the engine's own maximum; hi has to be read before the next Fourier call
  // overwrites it.
  EXPECT_FLOAT_EQ(peak.Value, hi);
  const TCell cell = engine.Pattern().Cell(TPhaseNo(1));
  // The peak may turn up at any symmetry-equivalent position, so the distance is taken to the
  // nearest image of the oxygen site.
  EXPECT_LE(DistanceToSite(cell, engine.Pattern().Group(TPhaseNo(1)), peak.X, oxygen.Position), 0.3)
      << peak.X[0] << " " << peak.X[1] << " " << peak.X[2];

  // The calculated Fourier map peaks on the heaviest atom (Sr at the origin),
  // the Patterson map at the origin; slicing along x transposes the grid.
  ASSERT_EQ(engine.Fourier(1, 1, 3, mkFourierCalc, lo, hi, map.data()), 0);
  EXPECT_LE(DistanceToSite(cell, engine.Pattern().Group(TPhaseNo(1)), MapMaximum(map).X, TFractional{0, 0, 0}), 0.1);
  ASSERT_EQ(engine.Fourier(1, 1, 3, mkPattersonObs, lo, hi, map.data()), 0);
  // Index 0 is slice, row and column 0, the origin of the cell.
  EXPECT_FLOAT_EQ(map[0], hi);
  std::vector<float> alongX(map.size());
  // The buffer holds the Patterson map by now, so the z-slices are computed again before the two
  // orientations are compared.
  ASSERT_EQ(engine.Fourier(1, 1, 3, mkFourierCalc, lo, hi, map.data()), 0);
  ASSERT_EQ(engine.Fourier(1, 1, 1, mkFourierCalc, lo, hi, alongX.data()), 0);
  const int n = MapGrid;
  // z-slices hold [z][x][y]; x-slices [x][y][z].
  EXPECT_FLOAT_EQ(map[(5 * n + 7) * n + 9], alongX[(7 * n + 9) * n + 5]);
  // Arguments out of range: a histogram or phase the run lacks among them.
  for (const auto& [h, p, axis, kind] : {std::array{2, 1, 3, 0}, std::array{0, 1, 3, 0}, std::array{1, 0, 3, 0},
                                         std::array{1, 2, 3, 0}, std::array{1, 1, 4, 0}, std::array{1, 1, 3, 6}})
    EXPECT_EQ(engine.Fourier(h, p, axis, kind, lo, hi, map.data()), 1) << h << " " << p << " " << axis << " " << kind;
  // The curves: a phase below 1 is the first; one past the last is none.
  std::vector<float> curve(ZD_RDF_POINTS);
  EXPECT_EQ(engine.Rdf(curve.data(), 10, 0, 1), 0);
  EXPECT_EQ(engine.Rdf(curve.data(), 10, 2, 1), 1);
}

TEST(Maps, FftMatchesTheDirectSum) {
  const int n = 8;
  std::vector<std::complex<double>> grid(n * n * n), direct(n * n * n);
  for (int i = 0; i < n * n * n; ++i) grid[i] = std::complex<double>(std::sin(0.3 * i), std::cos(0.7 * i));
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (int c = 0; c < n; ++c) {
        // An unscaled sum with a negative exponent, so a transform that divided by n cubed would
        // fail.
        std::complex<double> sum = 0;
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
              sum += grid[(i * n + j) * n + k] * std::polar(1.0, -2 * Pi * (a * i + b * j + c * k) / n);
        direct[(a * n + b) * n + c] = sum;
      }
  // The transform overwrites its input, so the direct sums must be complete before this call.
  Fft3D(grid, n, -1);
  for (int i = 0; i < n * n * n; ++i) EXPECT_NEAR(std::abs(grid[i] - direct[i]), 0.0, 1e-9);
}

TEST(Maps, RadialDistributionOfCopper) {
  // Face-centred copper: 12 neighbours at a / sqrt(2) = 2.556, 6 at a = 3.615.
  TRietveld model;
  THistogram* h = model.NewHistogram();
  h->Job = jobNeutronCalc;
  h->Start = THistogramX(20);
  h->Stop = THistogramX(120);
  h->Step = 0.05f;
  TPhase* p = model.NewPhase();
  p->SpaceGroup = "F M -3 M";
  p->A = p->B = p->C = 3.615f;
  TAtom cu;
  cu.Label = cu.AtomType = "CU";
  cu.B = 0.5f;
  cu.N = 4.0f / 192;  // a full 4a site of F m -3 m
  p->AddAtom(cu);
  TPattern pattern(model);
  THistogramData data;
  data.Calculation = true;
  for (int i = 0; i < 100; ++i) data.X.push_back(20 + i);
  pattern.SetData(THistogramNo(1), std::move(data));
  ASSERT_EQ(pattern.Prepare(), zeNone);

  std::vector<float> values(1000);
  // 1000 points up to 10.0 put index i at R = i * 0.01. Thus 200 lies before the first shell, 300
  // past its 12 neighbours, and 400 past the second shell too, 12 + 6 = 18.
  ASSERT_EQ(ComputeRdf(pattern, TPhaseNo(1), 5, 10.0, 1000, values.data()), 0);  // N(R)
  EXPECT_NEAR(values[200], 0.0, 1e-3);
  EXPECT_NEAR(values[300], 12.0, 0.05);
  EXPECT_NEAR(values[400], 18.0, 0.05);
  ASSERT_EQ(ComputeRdf(pattern, TPhaseNo(1), 1, 10.0, 1000, values.data()), 0);  // g(R)
  // Stopping short of R = 3.00 keeps the second shell at 3.615 out of the search; the expected top
  // is near index 256.
  const auto top = std::max_element(values.begin(), values.begin() + 300);
  EXPECT_NEAR((top - values.begin()) * 0.01, 3.615 / std::sqrt(2.0), 0.015);
  EXPECT_EQ(values[0], 0.0f);
  // Separate buffers, because values must keep g(R) for the comparisons below.
  std::vector<float> g(1000), d(1000), t(1000);
  ASSERT_EQ(ComputeRdf(pattern, TPhaseNo(1), 2, 10.0, 1000, g.data()), 0);
  ASSERT_EQ(ComputeRdf(pattern, TPhaseNo(1), 3, 10.0, 1000, d.data()), 0);
  ASSERT_EQ(ComputeRdf(pattern, TPhaseNo(1), 4, 10.0, 1000, t.data()), 0);
  // Four atoms in a cell of 3.615 cubed, about 47.24, give a mean density near 0.0847.
  const double rho0 = 4 / std::pow(3.615, 3);
  // One point before the first shell, one on its peak and two far out, so the relations are tested
  // where g(R) is small, large and moderate.
  for (int i : {150, 256, 500, 900}) {
    const double r = i * 0.01;
    EXPECT_NEAR(g[i], values[i] - 1, 1e-5);
    EXPECT_NEAR(d[i], 4 * Pi * rho0 * r * (values[i] - 1), 1e-4);
    EXPECT_NEAR(t[i], 4 * Pi * rho0 * r * values[i], 1e-4);
  }
  // The model has a single phase, and the curve kinds used above end at 5; either excess must
  // return 1.
  EXPECT_EQ(ComputeRdf(pattern, TPhaseNo(2), 1, 10.0, 1000, values.data()), 1);
  EXPECT_EQ(ComputeRdf(pattern, TPhaseNo(1), 6, 10.0, 1000, values.data()), 1);
}
