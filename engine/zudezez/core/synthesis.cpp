// Synthetic observed data: a model's calculated pattern with Poisson noise,
// written as the data files the readers take.
#include "core/synthesis.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "core/limits.h"
#include "core/observed.h"
#include "core/pattern.h"
#include "core/textformat.h"
#include "model/rietclass.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"

// Turns a model into made-up measurements and saves them as text. CalculatedPattern runs the
// engine's pattern and hands back points and calculated values, PoissonCounts replaces each value,
// taken as a mean, by a random count, and each writer formats counts into one string that goes to
// SaveText. The functions share no state: the caller carries the vectors from one to the next. A
// failure comes back as an error number from the calculation, with x and y left empty, or as false
// from a writer.
int CalculatedPattern(TRietveld& model, THistogramNo h, std::vector<double>& x, std::vector<double>& y) {
  x.clear();
  y.clear();
  TPattern pattern(model);
  // Each histogram of the model gets its points, not only h, because Prepare and Calculate below
  // take the pattern as a whole.
  for (const THistogramNo k : model.HistogramNumbers()) {
    const THistogram& hist = *model.Histogram(k);
    THistogramData data;
    data.Calculation = true;
    const std::size_t n = CalculationPoints(hist.Start, hist.Step, hist.Stop);
    if (n == 0) return zePeakWidth;
    // Multiplying by the index keeps rounding errors from adding up along the range: start 10,
    // step 0.02 and i = 100 give 12.
    for (std::size_t i = 0; i < n; ++i) data.X.push_back(hist.Start.Value() + double(i) * hist.Step);
    pattern.SetData(k, std::move(data));
  }
  if (int e = pattern.Prepare(); e != zeNone) return e;
  if (int e = pattern.Calculate(); e != zeNone) return e;
  x = pattern.Data(h).X;
  y = pattern.Data(h).Calculated;
  return zeNone;
}

std::vector<double> PoissonCounts(const std::vector<double>& means, uint32_t seed) {
  std::mt19937 generator(seed);
  // The half added to the 32-bit draw keeps the result strictly between 0 and 1, so the logarithm
  // below stays finite.
  auto uniform = [&generator]() { return (static_cast<double>(generator()) + 0.5) / 4294967296.0; };
  std::vector<double> counts;
  counts.reserve(means.size());
  for (double mean : means) {
    // Written as a negation so that NaN also gives 0, like zero and negative means; no draw is
    // used up.
    if (!(mean > 0)) {
      counts.push_back(0);
      continue;
    }
    if (mean < 50) {
      // Knuth (The Art of Computer Programming, Vol. 2, 3.4.1): count uniform
      // draws until their product falls below exp(-mean).
      const double limit = std::exp(-mean);
      // With mean 1 the limit is 0.368: draws 0.8, 0.6 and 0.5 give products 0.8, 0.48 and 0.24,
      // so the count is 2.
      double product = uniform();
      int k = 0;
      while (product > limit) {
        ++k;
        product *= uniform();
      }
      counts.push_back(k);
    } else {
      // Large means: the normal limit (Box & Muller 1958), rounded; the
      // product above would take about `mean` draws a point.
      const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * 3.14159265358979323846 * uniform());
      counts.push_back(std::max(0.0, std::round(mean + std::sqrt(mean) * z)));
    }
  }
  return counts;
}

namespace {

// A pattern file is written whole through the one atomic save.
bool SaveText(const std::string& fileName, const std::string& text) {
  try {
    WriteFileAtomic(fileName, text);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace

bool WriteDatFile(const std::string& fileName, const std::string& title, THistogramXOf<double> start, double step,
                  const std::vector<double>& counts) {
  std::string f;
  // n points span n - 1 steps: 201 counts from 5 in steps of 0.05 stop at 15.
  const double stop = start.Value() + step * double(counts.size() - 1);
  f += Printf("%.4f %.4f %.4f %s\n", start.Value(), step, stop, title.c_str());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // The cap leaves six digits at most, so two blanks still part neighbouring columns.
    f += Printf("%8ld", std::lround(std::min(counts[i], 999999.0)));
    if (i % 10 == 9 || i + 1 == counts.size()) f += Printf("\n");
  }
  return SaveText(fileName, f);
}

bool WriteGsasEsdFile(const std::string& fileName, const std::string& title, THistogramXOf<double> start, double step,
                      const std::vector<double>& counts) {
  std::string f;
  const std::size_t n = counts.size();
  // Lines of five pairs, rounded up: 12 counts need 3 records.
  const std::size_t records = (n + 4) / 5;
  f += Printf("%-80.80s\n", title.c_str());
  const std::string bank =
      Printf("BANK 1 %zu %zu CONST %.2f %.2f 0 0 ESD", n, records, start.Value() * 100, step * 100);
  f += Printf("%-80s\n", bank.c_str());
  for (std::size_t i = 0; i < n; ++i) {
    // The error is the count's square root, held at 1 or more so that an empty point does not get
    // error 0.
    f += Printf("%8.1f%8.2f", counts[i], std::sqrt(std::max(counts[i], 1.0)));
    if (i % 5 == 4 || i + 1 == n) f += Printf("\n");
  }
  return SaveText(fileName, f);
}

bool WriteGsasStdFile(const std::string& fileName, const std::string& title, THistogramXOf<double> start, double step,
                      const std::vector<double>& counts) {
  std::string f;
  const std::size_t n = counts.size();
  const std::size_t records = (n + 9) / 10;
  f += Printf("%-80.80s\n", title.c_str());
  const std::string bank =
      Printf("BANK 1 %zu %zu CONST %.2f %.2f 0 0 STD", n, records, start.Value() * 100, step * 100);
  f += Printf("%-80s\n", bank.c_str());
  for (std::size_t i = 0; i < n; ++i) {
    // Two blanks where the counter number would stand: one counter each.
    f += Printf("  %6ld", std::lround(std::min(counts[i], 999999.0)));
    // The second test ends a short last line; after exactly 20 counts both tests hold and one
    // break is written.
    if (i % 10 == 9 || i + 1 == n) f += Printf("\n");
  }
  return SaveText(fileName, f);
}

bool WriteXyFile(const std::string& fileName, const std::string& title, const std::vector<double>& x,
                 const std::vector<double>& counts) {
  std::string f;
  f += Printf("%s\n", title.c_str());
  for (std::size_t i = 0; i < x.size(); ++i) f += Printf("%.5f %.0f\n", x[i], counts[i]);
  return SaveText(fileName, f);
}
