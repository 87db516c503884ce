// The tables one refinement run keeps from one calculation or cycle to the
// next. Each is as large as a pass over the points or the normal equations
// takes, and a fresh one that size comes from the system (and is cleared)
// every time; every value is written before it is read, so what one pass
// leaves in them never reaches the next one's figures. The run's pattern
// makes one with itself and hands it to where the tables are used; the
// engine keeps no table per thread.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// One run's reusable tables (see above), grouped by the pass that uses them.
struct TRunScratch {
  // AddNormalEquations: the weighted rows of a block of points (in pairs
  // for the wide kernel) and the zeros a short block is padded with.
  struct TNormalKernel {
    // Weighted rows of a block and the zeros of its padding.
    std::vector<double> Weighted, Zero;
  };
  // The normal equations' reflection profiles: their coefficients, the
  // weighted sums against them, and the profiles' products.
  struct TProfileProducts {
    // Coefficients, weighted sums and products of the reflection profiles.
    std::vector<double> Coefs, Ys, Zs, Ss;
  };
  // AddSummedProfiles: a stretch of the profiles summed point by point,
  // weighted, the point columns beside them, the padding zeros and the
  // stretch's share of the products.
  struct TSummedProfiles {
    // Summed profiles, weighted, point columns, padding zeros and the stretch's products.
    std::vector<double> U, Wu, Dense, Zero, SdPart, SsPart;
  };

  // The normal equations of one histogram: the points' weights and
  // residuals (and the weights off the points summed point by point), a
  // profile's weighted values, the profiles' sums and their overlaps.
  struct TNormalEquations {
    // Weights, residuals, weights off the points, weighted values, sums and overlaps.
    std::vector<double> W, R, RestWeights, Wv, Sums, Band;
  };

  // The bounds' screen (TPattern::NearBounds): per peak of the view being
  // screened, whether it is cleared and what it was weighed by (each
  // written before it is read: made without clearing).
  struct TPeakRoom {
    // Per peak: cleared or not, and the values it was weighed by (Size entries each).
    std::vector<char> Clear;
    std::unique_ptr<double[]> Ds, G2, G2Err, Mixing, MixingErr, Dx;
    std::size_t Size = 0;
  };

  // One of each group, made empty with the run.
  TNormalKernel NormalKernel;
  TNormalEquations NormalEquations;
  TProfileProducts ProfileProducts;
  TSummedProfiles SummedProfiles;
  // A derivative pass: d|F|^2 of every reflection of a view for each use.
  std::vector<double> StructureFactorSlopes;
  // AddColumns: a combination of a peak's parts that several columns take.
  std::vector<double> Directions;
  TPeakRoom PeakRoom;
  // NearBounds: the peaks not cleared, with how far past a bound each can be
  // (NaN: their terms are made whatever).
  std::vector<std::pair<std::size_t, double>> NearCandidates;
};
