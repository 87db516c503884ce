// Reads the observed points of each histogram (and their weights and
// background tables), or lays out the grid of a calculation-only one.
#include "core/observed.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale>
#include <numeric>
#include <sstream>

#include "core/limits.h"
#include "core/messagetrap.h"
#include "model/datafiles.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/textfile.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The text of a data file, through the one open for reading (a pipe or a
// folder at the name is refused at once); false when it cannot be read.
bool OpenText(const std::string& fileName, std::istringstream& in) {
  try {
    in.str(ReadRegularFile(fileName, MaxDataFileSize, "a data file"));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The first two columns of a text file of numbers, lines that do not start
// with two numbers skipped.
bool ReadPairs(const std::string& fileName, std::vector<double>& xs, std::vector<double>& ys) {
  std::istringstream in;
  if (!OpenText(fileName, in)) return false;
  std::string line;
  std::vector<std::pair<double, double>> pairs;
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == ',' || c == ';' || c == '\t') c = ' ';
    std::istringstream s(line);
    s.imbue(std::locale::classic());  // a point, whatever the desktop's locale
    double x, y;
    if (s >> x >> y) pairs.push_back({x, y});
  }
  std::sort(pairs.begin(), pairs.end());
  xs.clear();
  ys.clear();
  for (const auto& [x, y] : pairs) {
    xs.push_back(x);
    ys.push_back(y);
  }
  return !xs.empty();
}

// The third column of an x, y, weight file, point for point.
std::vector<double> ReadWeights(const std::string& fileName, std::size_t count) {
  std::vector<double> w;
  std::istringstream in;
  OpenText(fileName, in);
  std::string line;
  bool first = true;
  while (std::getline(in, line) && w.size() < count) {
    if (first) {  // the title line
      first = false;
      continue;
    }
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream s(line);
    s.imbue(std::locale::classic());  // a point, whatever the desktop's locale
    double x, y, weight;
    if (!(s >> x >> y)) break;
    w.push_back(s >> weight ? weight : 1.0);
  }
  return w;
}

// The bank line of a GSAS raw file names the layout: ESD and ALT carry standard errors.
bool GsasHasErrors(const std::string& fileName) {
  std::istringstream in;
  OpenText(fileName, in);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  const std::string u = Upper(line);
  return u.find("ESD") != std::string::npos || u.find("ALT") != std::string::npos;
}

// The file's n points in the order of their x (a pattern measured
// downwards turned round); returns the file's index of each point.
std::vector<std::size_t> TakePointsByX(const TData& raw, std::size_t n, THistogramData& data) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Most files are measured upwards: their order is kept without sorting it.
  const auto before = [&](std::size_t a, std::size_t b) { return raw.X()[a] < raw.X()[b]; };
  if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
  data.X.reserve(n);
  data.Observed.reserve(n);
  data.Third.reserve(n);
  for (std::size_t i : order) {
    data.X.push_back(raw.X()[i]);
    data.Observed.push_back(raw.Y()[i]);
    data.Third.push_back(raw.Third()[i]);
  }
  return order;
}

}  // namespace

int LoadHistogramData(const TRietveld& model, const std::string& dataName, THistogramNo h, THistogramData& data) {
  const THistogram& hist = *model.Histogram(h);
  data = THistogramData();
  if (hist.IsCalculation()) {
    data.Calculation = true;
    const double step = hist.Step;
    const double span = double(hist.Stop.Value()) - hist.Start.Value();
    if (!(step > 0) || !(span > 0)) return zePeakWidth;
    const std::size_t n = CalculationPoints(hist.Start, step, hist.Stop);
    if (n == 0)
      return RequestedPoints(hist.Start, step, hist.Stop) > double(MaxPointsPerHistogram) ? zeTooManyPoints
                                                                                          : zePeakWidth;
    data.X.reserve(n);
    for (std::size_t i = 0; i < n; ++i) data.X.push_back(hist.Start.Value() + double(i) * step);
    data.Observed.assign(data.X.size(), 0.0);
    data.Third.assign(data.X.size(), 1.0);
  } else {
    const std::string fileName = FindDataFile(model, dataName, h);
    if (fileName.empty()) return zeDataFile;
    const TFileKind kind = GetFileKind(fileName);
    TData raw;
    std::vector<std::string> messages;
    try {
      TMessageTrap trap;
      raw.ReadDataFile(fileName, h.Value(), kind);
      messages = trap.Messages;
    } catch (...) {
      return zeDataLines;
    }
    if (raw.Status() != psObserved || raw.PointCount() < 2) {
      for (const std::string& m : messages)
        if (m.find("Cannot determine") != std::string::npos) return zeDataFirstLine;
      return zeDataLines;
    }
    const std::size_t n = static_cast<std::size_t>(raw.PointCount());
    if (n > MaxPointsPerHistogram) return zeTooManyPoints;
    const std::vector<std::size_t> order = TakePointsByX(raw, n, data);
    // How each file kind weighs its points: a GSAS raw file carries standard
    // errors or counter numbers, an x y file of read format 4 a weight, a
    // standard data file counter numbers.
    switch (kind) {
      case fkGSASRaw: data.Mode = GsasHasErrors(fileName) ? wmSigma : wmCounters; break;
      case fkXYData:
        if (model.ReadFormat == 4) {
          const std::vector<double> w = ReadWeights(fileName, n);
          if (w.size() == n) {
            data.Mode = wmWeight;
            for (std::size_t k = 0; k < n; ++k) data.Third[k] = w[order[k]];
          }
        }
        break;
      case fkStandardData: data.Mode = wmCounters; break;
      default: data.Mode = wmCounts; break;
    }
  }
  if (hist.Background.Kind == bkDataFile) {
    // The background curve: x, y pairs in "<data name>.bkg" (either case).
    std::vector<double> bx, by;
    if (!ReadPairs(dataName + ".bkg", bx, by) && !ReadPairs(dataName + ".BKG", bx, by)) return zeNoBackgroundFile;
    data.TabulatedBackground.resize(data.X.size());
    for (std::size_t i = 0; i < data.X.size(); ++i) {
      const double x = data.X[i];
      if (x <= bx.front()) data.TabulatedBackground[i] = by.front();
      else if (x >= bx.back()) data.TabulatedBackground[i] = by.back();
      else {
        const std::size_t k = static_cast<std::size_t>(std::upper_bound(bx.begin(), bx.end(), x) - bx.begin());
        const double dx = bx[k] - bx[k - 1];
        data.TabulatedBackground[i] = dx > 0 ? by[k - 1] + (by[k] - by[k - 1]) * (x - bx[k - 1]) / dx : by[k];
      }
    }
  }
  return zeNone;
}
