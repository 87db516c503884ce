// Shared set-up of the engine tests: example models, synthetic data and a
// perturbed work model in a private folder.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/messagetrap.h"
#include "core/refinement.h"
#include "core/synthesis.h"
#include "model/rietclass.h"
#include "support/tempdir.h"

// The path of a file of examples/.
inline std::string ExampleFile(const std::string& name) {
  const char* root = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(root != nullptr ? root : "../..") + "/examples/" + name;
}

inline bool ReadModel(TRietveld& model, const std::string& fileName) {
  TMessageTrap trap;
  return model.ReadInputFile(fileName);
}

// One change of a model value at a refinement address.
struct TNudge {
  TParamAddress Where;
  double Delta;
};

inline void Nudge(TRietveld& model, const std::vector<TNudge>& nudges) {
  for (const TNudge& n : nudges) {
    const TParamAddress& w = n.Where;
    float* v = model.ValuePtr(w, TValueAccess::Write);
    const TAddressNumbers at = w.Numbers();
    ASSERT_NE(v, nullptr) << at.H << " " << at.P << " " << at.A << " " << at.T;
    *v = static_cast<float>(*v + n.Delta);
  }
}

// Writes the pattern the model calculates for its first histogram, with
// Poisson noise, as "<folder>/data.<ext>"; returns the data name without extension.
inline std::string WriteSyntheticData(TRietveld& model, const TTempDir& dir, unsigned seed,
                                      const std::string& ext = ".dat") {
  std::vector<double> x, y;
  EXPECT_EQ(CalculatedPattern(model, THistogramNo(1), x, y), zeNone);
  const std::vector<double> counts = PoissonCounts(y, seed);
  const THistogram& h = *model.Histogram(THistogramNo(1));
  const std::string base = dir.File("data");
  if (ext == ".gs")  // counts: weighted by the calculated intensity, as for .dat
    EXPECT_TRUE(WriteGsasStdFile(base + ext, "synthetic", h.Start, h.Step, counts));
  else EXPECT_TRUE(WriteDatFile(base + ext, "synthetic", h.Start, h.Step, counts));
  return base;
}

// Writes the model as the work input file of a run and starts an engine on it.
inline int StartEngine(TZdEngine& engine, TRietveld& model, const TTempDir& dir, const std::string& dataName) {
  const std::string input = dir.File("work.inp");
  {
    TMessageTrap trap;
    if (!model.WriteInputFile(input)) return -1;
  }
  return engine.Start(model.HistogramCount(), input, dataName, dir.File("work.out"), dir.File("work"));
}

// The least Gaussian variance U tan^2(theta) + V tan(theta) + W of each
// sample of constant-wavelength histogram h over its points' x range (every
// point), in degrees^2.
inline double LeastGaussianVariance(TZdEngine& engine, THistogramNo h) {
  const THistogram& hist = *engine.Model().Histogram(h);
  double least = 1e300;
  for (const TPhaseNo p : engine.Model().PhaseNumbers())
    if (const TSample* s = engine.Model().FindSample(h, p))
      for (const double x : engine.Pattern().Data(h).X) {
        const double t = std::tan((x - hist.Zero) / 2 * 3.14159265358979323846 / 180);
        least = std::min(least, double(s->U) * t * t + double(s->V) * t + double(s->W));
      }
  return least;
}
