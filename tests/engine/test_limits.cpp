// The engine's limits: hostile but readable input files end in an error
// number (or a listing that says it was cut) at once, and inputs just inside
// a limit still run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <locale>
#include <memory>
#include <numeric>
#include <sstream>
#include <sys/stat.h>

#include "core/fourier.h"
#include "core/limits.h"
#include "core/peaks.h"
#include "core/report.h"
#include "core/workload.h"
#include "enginetest.h"
#include "platform/rtl/fileutils.h"
#include "zudezez_api.h"

namespace {

// The example's text with exact substrings replaced (each must be there).
std::string Spoiled(const std::string& example, const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text = TTempDir::Read(ExampleFile(example));
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

const std::string CubicCell = "  3.8000  3.8000  3.8000 90.0000 90.0000 90.0000";

// A run of the example with its synthetic data and the given input text.
struct TRun {
  TTempDir Dir;
  std::string Data;
  TRun() {
    TRietveld model;
    EXPECT_TRUE(ReadModel(model, ExampleFile("xray-cw.inp")));
    Data = WriteSyntheticData(model, Dir, 5);
  }
  int Start(TZdEngine& engine, const std::string& text) {
    const std::string input = Dir.Write("hostile.inp", text);
    return engine.Start(1, input, Data, Dir.File("w.out"), Dir.File("w"));
  }
};

// V / (a b c) of a cell with three equal angles.
double Shape(double angle) {
  const double c = std::cos(angle * DegToRad);
  return std::sqrt(1 - 3 * c * c + 2 * c * c * c);
}

// The equal angle (below 60 degrees) at which V / (a b c) is `shape`.
double AngleOfShape(double shape) {
  double lo = 0.01, hi = 60;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (Shape(mid) < shape ? lo : hi) = mid;
  }
  return hi;
}

// The reflections as the plain walk over every (h, k, l) finds them.
std::vector<TReflection> Reference(const TCell& cell, const TSpaceGroup& group, double dMin, double dMax) {
  std::vector<TReflection> list;
  const int m[3] = {int(cell.A() / dMin), int(cell.B() / dMin), int(cell.C() / dMin)};
  for (int h = -m[0]; h <= m[0]; ++h)
    for (int k = -m[1]; k <= m[1]; ++k)
      for (int l = -m[2]; l <= m[2]; ++l) {
        const TMiller hkl{h, k, l};
        const double d = cell.DSpacing(hkl);
        if ((h == 0 && k == 0 && l == 0) || d < dMin * (1 - 1e-12) || d > dMax * (1 + 1e-12)) continue;
        const std::vector<TMiller> eq = group.EquivalentIndices(hkl);
        if (eq.back() != hkl || group.IsAbsent(hkl)) continue;
        TReflection r;
        r.Hkl = hkl;
        r.Multiplicity = static_cast<int>(eq.size());
        r.D = d;
        list.push_back(r);
      }
  std::stable_sort(list.begin(), list.end(), [](const TReflection& a, const TReflection& b) { return a.D > b.D; });
  return list;
}

}  // namespace

TEST(Limits, ModelChecksAtAndJustPastEachLimit) {
  struct TCase {
    const char* What;
    void (*Change)(TRietveld&);
    int Code;
  };
  const double flat = AngleOfShape(MinCellShape);
  static double justFlatEnough, justTooFlat;
  justFlatEnough = flat * 1.001;
  justTooFlat = flat * 0.999;
  const TCase cases[] = {
      {"example", [](TRietveld&) {}, zeNone},
      {"longest a", [](TRietveld& m) { m.Phase(TPhaseNo(1))->A = float(MaxCellLength); }, zeNone},
      {"a past the longest", [](TRietveld& m) { m.Phase(TPhaseNo(1))->A = std::nextafter(float(MaxCellLength), 2e3f); },
       zeCellRange},
      {"a = 1e38", [](TRietveld& m) { m.Phase(TPhaseNo(1))->A = 1e38f; }, zeCellRange},
      {"shortest c", [](TRietveld& m) { m.Phase(TPhaseNo(1))->C = float(MinCellLength); }, zeNone},
      {"c below the shortest",
       [](TRietveld& m) { m.Phase(TPhaseNo(1))->C = std::nextafter(float(MinCellLength), 0.0f); }, zeCellRange},
      {"zero b", [](TRietveld& m) { m.Phase(TPhaseNo(1))->B = 0; }, zeCellRange},
      {"smallest gamma", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Gamma = TDegreesF(float(MinCellAngle)); }, zeNone},
      {"gamma below the smallest",
       [](TRietveld& m) {
         m.Phase(TPhaseNo(1))->Gamma = TDegreesF::FromDegrees(std::nextafter(float(MinCellAngle), 0.0f));
       },
       zeCellRange},
      {"largest beta", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Beta = TDegreesF(float(MaxCellAngle)); }, zeNone},
      {"beta past the largest",
       [](TRietveld& m) {
         m.Phase(TPhaseNo(1))->Beta = TDegreesF::FromDegrees(std::nextafter(float(MaxCellAngle), 180.0f));
       },
       zeCellRange},
      {"flat, but not too flat",
       [](TRietveld& m) {
         m.Phase(TPhaseNo(1))->Alpha = m.Phase(TPhaseNo(1))->Beta = m.Phase(TPhaseNo(1))->Gamma =
             TDegreesF::FromDegrees(float(justFlatEnough));
       },
       zeNone},
      {"too flat",
       [](TRietveld& m) {
         m.Phase(TPhaseNo(1))->Alpha = m.Phase(TPhaseNo(1))->Beta = m.Phase(TPhaseNo(1))->Gamma =
             TDegreesF::FromDegrees(float(justTooFlat));
       },
       zeCellRange},
      {"flat with angles in range",
       [](TRietveld& m) {
         m.Phase(TPhaseNo(1))->Alpha = m.Phase(TPhaseNo(1))->Beta = TDegreesF(60),
         m.Phase(TPhaseNo(1))->Gamma = TDegreesF(120);
       },
       zeCellRange},
      {"largest B", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(2))->B = float(MaxDisplacement); }, zeNone},
      {"B past the largest",
       [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(2))->B = std::nextafter(float(MaxDisplacement), 2e3f); },
       zeValueRange},
      {"B = 1e30", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B = 1e30f; }, zeValueRange},
      {"B13 = -1e30", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(3))->B13 = -1e30f; }, zeValueRange},
      {"overall B", [](TRietveld& m) { m.Phase(TPhaseNo(1))->IsoThermal = 1e30f; }, zeValueRange},
      {"coordinate", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[0] = 1e30f; }, zeValueRange},
      {"not a number", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->N = std::nanf(""); }, zeValueRange},
      {"infinite zero", [](TRietveld& m) { m.Histogram(THistogramNo(1))->Zero = INFINITY; }, zeValueRange},
      {"widest reach", [](TRietveld& m) { m.Histogram(THistogramNo(1))->BaseWidth = float(MaxBaseWidth); }, zeNone},
      {"reach past the widest",
       [](TRietveld& m) { m.Histogram(THistogramNo(1))->BaseWidth = std::nextafter(float(MaxBaseWidth), 1e3f); },
       zeValueRange},
      {"infinite sample value", [](TRietveld& m) { m.FindSample(THistogramNo(1), TPhaseNo(1))->W = -INFINITY; },
       zeValueRange},
      {"most points",
       [](TRietveld& m) {
         m.Histogram(THistogramNo(1))->Job = jobXrayCalc;
         m.Histogram(THistogramNo(1))->Start = THistogramX(0);
         m.Histogram(THistogramNo(1))->Step = 1;
         m.Histogram(THistogramNo(1))->Stop = THistogramX(float(MaxPointsPerHistogram - 1));
       },
       zeNone},
      {"one point too many",
       [](TRietveld& m) {
         m.Histogram(THistogramNo(1))->Job = jobXrayCalc;
         m.Histogram(THistogramNo(1))->Start = THistogramX(0);
         m.Histogram(THistogramNo(1))->Step = 1;
         m.Histogram(THistogramNo(1))->Stop = THistogramX(float(MaxPointsPerHistogram));
       },
       zeTooManyPoints},
      {"1e30 points",
       [](TRietveld& m) {
         m.Histogram(THistogramNo(1))->Job = jobXrayCalc;
         m.Histogram(THistogramNo(1))->Step = 1e-30f;
       },
       zeTooManyPoints},
      {"most points in all",
       [](TRietveld& m) {
         for (int h = 1; h <= int(MaxPointsTotal / MaxPointsPerHistogram); ++h) {
           THistogram* hist = h == 1 ? m.Histogram(THistogramNo(1)) : m.NewHistogram();
           hist->Job = jobXrayCalc;
           hist->Start = THistogramX(0);
           hist->Step = 1;
           hist->Stop = THistogramX(float(MaxPointsPerHistogram - 1));
         }
       },
       zeNone},
      {"a histogram too many",
       [](TRietveld& m) {
         for (int h = 1; h <= int(MaxPointsTotal / MaxPointsPerHistogram) + 1; ++h) {
           THistogram* hist = h == 1 ? m.Histogram(THistogramNo(1)) : m.NewHistogram();
           hist->Job = jobXrayCalc;
           hist->Start = THistogramX(0);
           hist->Step = 1;
           hist->Stop = THistogramX(float(MaxPointsPerHistogram - 1));
         }
       },
       zeTooManyPoints},
  };
  for (const TCase& c : cases) {
    TRietveld model;
    ASSERT_TRUE(ReadModel(model, ExampleFile("xray-cw.inp")));
    c.Change(model);
    std::string problem;
    EXPECT_EQ(CheckModelLimits(model, problem), c.Code) << c.What << ": " << problem;
    EXPECT_EQ(problem.empty(), c.Code == zeNone) << c.What;
  }
  EXPECT_EQ(CalculationPoints(THistogramXOf<double>(0), 1, THistogramXOf<double>(double(MaxPointsPerHistogram - 1))),
            MaxPointsPerHistogram);
  EXPECT_EQ(CalculationPoints(THistogramXOf<double>(0), 1, THistogramXOf<double>(double(MaxPointsPerHistogram))), 0u);
  EXPECT_EQ(CalculationPoints(THistogramXOf<double>(0), 1e-300, THistogramXOf<double>(1e300)), 0u);
  EXPECT_EQ(CalculationPoints(THistogramXOf<double>(0), 0, THistogramXOf<double>(1)), 0u);
  EXPECT_EQ(CalculationPoints(THistogramXOf<double>(5), 1, THistogramXOf<double>(5)), 0u);
}

// The walk starts at h = 0 and stops early on a larger equivalent; it must
// find exactly what the plain walk over every index finds, in the same order.
TEST(Limits, BoundedReflectionSearchFindsWhatThePlainWalkFinds) {
  struct TCase {
    const char* Symbol;
    TCell Cell;
  };
  const TCase cases[] = {
      {"P 1", TCell(5.1, 6.2, 7.3, TDegrees(81), TDegrees(97), TDegrees(104))},
      {"P -1", TCell(5.1, 6.2, 7.3, TDegrees(81), TDegrees(97), TDegrees(104))},
      {"P 1 21/C 1", TCell(5.1, 6.2, 7.3, TDegrees(90), TDegrees(107), TDegrees(90))},
      {"F D D D", TCell(5.1, 6.2, 7.3, TDegrees(90), TDegrees(90), TDegrees(90))},
      {"I 41/A M D", TCell(5.3, 5.3, 9.1, TDegrees(90), TDegrees(90), TDegrees(90))},
      {"P 63/M M C", TCell(4.1, 4.1, 6.7, TDegrees(90), TDegrees(90), TDegrees(120))},
      {"R -3 C", TCell(4.76, 4.76, 12.99, TDegrees(90), TDegrees(90), TDegrees(120))},
      {"R -3 M", TCell(5.2, 5.2, 5.2, TDegrees(55), TDegrees(55), TDegrees(55))},
      {"F M -3 M", TCell(5.64, 5.64, 5.64, TDegrees(90), TDegrees(90), TDegrees(90))},
      {"P 21 3", TCell(6.1, 6.1, 6.1, TDegrees(90), TDegrees(90), TDegrees(90))},
  };
  for (const TCase& c : cases) {
    TSpaceGroup group;
    ASSERT_TRUE(group.Assign(c.Symbol, c.Cell)) << c.Symbol;
    const std::vector<TReflection> expected = Reference(c.Cell, group, 0.9, 12);
    TReflectionList list;
    ASSERT_TRUE(GenerateReflections(c.Cell, group, 0.9, 12, list)) << c.Symbol;
    ASSERT_EQ(list.size(), expected.size()) << c.Symbol;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[TReflectionIndex(i)].Hkl, expected[i].Hkl) << c.Symbol << " " << i;
      EXPECT_EQ(list[TReflectionIndex(i)].Multiplicity, expected[i].Multiplicity) << c.Symbol << " " << i;
    }
    // The estimate made before the walk is of the real count's size and
    // never far above it, so it refuses nothing the count would pass
    // (special reflections, with fewer equivalents, keep it below; their
    // share falls as the count grows).
    TReflectionList many;
    ASSERT_TRUE(GenerateReflections(c.Cell, group, 0.3, 12, many)) << c.Symbol;
    const double ratio = EstimatedReflections(c.Cell, group, 0.3, 12) / double(many.size());
    EXPECT_GT(ratio, 0.6) << c.Symbol << " " << many.size();
    EXPECT_LT(ratio, 1.1) << c.Symbol << " " << many.size();
    // The limits hold exactly: as many as found pass, one fewer refuses.
    TReflectionList again;
    EXPECT_TRUE(GenerateReflections(c.Cell, group, 0.9, 12, again, list.size(), 1e9)) << c.Symbol;
    EXPECT_EQ(again.size(), list.size());
    EXPECT_FALSE(GenerateReflections(c.Cell, group, 0.9, 12, again, list.size() - 1, 1e9)) << c.Symbol;
    EXPECT_TRUE(again.empty());
    const double walk = IndexWalk(c.Cell, 0.9);
    EXPECT_TRUE(GenerateReflections(c.Cell, group, 0.9, 12, again, 1000000, walk)) << c.Symbol;
    EXPECT_FALSE(GenerateReflections(c.Cell, group, 0.9, 12, again, 1000000, walk - 1)) << c.Symbol;
  }
}

// Cells that once kept the search running for minutes, or overflowed an int.
TEST(Limits, HugeCellsAreRefusedBeforeTheSearch) {
  struct TCase {
    const char* What;
    TCell Cell;
    double DMin;
  };
  const TCase cases[] = {
      {"380 Angstrom cubic", TCell(380, 380, 380, TDegrees(90), TDegrees(90), TDegrees(90)), 0.77},
      {"a stretched axis", TCell(589400, 3.8, 3.8, TDegrees(90), TDegrees(90), TDegrees(90)), 0.77},
      {"a = 1e38", TCell(1e38, 3.8, 3.8, TDegrees(90), TDegrees(90), TDegrees(90)), 0.77},
      {"a tiny dMin", TCell(3.8, 3.8, 3.8, TDegrees(90), TDegrees(90), TDegrees(90)), 1e-30},
  };
  for (const TCase& c : cases) {
    TSpaceGroup group;
    ASSERT_TRUE(group.Assign("P M -3 M", c.Cell));
    TReflectionList list;
    EXPECT_FALSE(GenerateReflections(c.Cell, group, c.DMin, 200, list)) << c.What;
    EXPECT_TRUE(list.empty());
  }
}

// Hostile input files built here, through the engine's start: each ends in
// its error number, at once.
TEST(Limits, HostileInputFilesEndInTheirErrorNumbers) {
  struct TCase {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Edits;
    int Code;
  };
  const TCase cases[] = {
      {"380 Angstrom cubic cell",
       {{CubicCell, "380.0000380.0000380.0000 90.0000 90.0000 90.0000"}},
       zeTooManyReflections},
      {"100 Angstrom axis", {{CubicCell, "100.0000  3.8000  3.8000 90.0000 90.0000 90.0000"}}, zeNone},
      {"a = 1e38", {{CubicCell, " 1.0E38   3.8000  3.8000 90.0000 90.0000 90.0000"}}, zeCellRange},
      {"nearly flat cell", {{CubicCell, "  3.8000  3.8000  3.8000 60.0000 60.0000119.9990"}}, zeCellRange},
      {"B = 1e30", {{" 0.60000 ", " 1.0E+30 "}}, zeValueRange},
      {"1e8 calculated points",
       {{"   0   4   1", "   2   4   1"}, {"  10.000   0.020  90.000", "  10.000  1.0E-6  90.000"}},
       zeTooManyPoints},
      {"1e6 calculated points",
       {{"   0   4   1", "   2   4   1"}, {"  10.000   0.020  90.000", "   0.000   0.001 999.999"}},
       zeNone},
      {"1e6 + 1 calculated points",
       {{"   0   4   1", "   2   4   1"}, {"  10.000   0.020  90.000", "   0.000   0.001 1000.00"}},
       zeTooManyPoints},
      // Every peak as wide as the whole pattern.
      {"U = 1e30 on 1e6 points",
       {{"   0   4   1", "   2   4   1"},
        {"  10.000   0.020  90.000", "   0.000   0.001 999.999"},
        {CubicCell, " 20.0000 20.0000 20.0000 90.0000 90.0000 90.0000"},
        {" 0.01000-0.00500", " 1.0E+30-0.00500"}},
       zeExcessiveOverlap},
  };
  TRun run;
  for (const TCase& c : cases) {
    TZdEngine engine;
    EXPECT_EQ(run.Start(engine, Spoiled("xray-cw.inp", c.Edits)), c.Code) << c.What << ": " << engine.Problem();
    EXPECT_EQ(engine.Started(), c.Code == zeNone) << c.What;
  }
}

// A start that fails writes no listing: an earlier run's stays as it was, and none is made where there was none.
TEST(Limits, AStartThatFailsLeavesTheListingAsItWas) {
  struct TCase {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Edits;
    bool DataMissing;
    int Code;
  };
  const TCase cases[] = {
      {"no data file", {}, true, zeDataFile},
      {"380 Angstrom cubic cell",
       {{CubicCell, "380.0000380.0000380.0000 90.0000 90.0000 90.0000"}},
       false,
       zeTooManyReflections},
  };
  for (const TCase& c : cases)
    for (const bool earlier : {false, true}) {
      TRun run;
      if (c.DataMissing) run.Data = run.Dir.File("missing");
      if (earlier) run.Dir.Write("w.out", "the earlier run's listing");
      TZdEngine engine;
      EXPECT_EQ(run.Start(engine, Spoiled("xray-cw.inp", c.Edits)), c.Code) << c.What;
      EXPECT_EQ(FileExists(run.Dir.File("w.out")), earlier) << c.What;
      if (earlier) {
        EXPECT_EQ(TTempDir::Read(run.Dir.File("w.out")), "the earlier run's listing") << c.What;
      }
    }
}

// Rmax of the control line sets how far the bond search reaches: a huge one
// is cut to the limit and said so in the files and the listing.
TEST(Limits, BondListingsAreBoundedAndSaySo) {
  struct TCase {
    const char* What;
    std::string Rmax;
    bool Cut;
  };
  const TCase cases[] = {
      {"default", "   0.000", false},
      {"at the limit", "  10.000", false},
      {"just past the limit", "  10.001", true},
      {"1e6 Angstrom", " 1.0E+06", true},
  };
  TRun run;
  for (const TCase& c : cases) {
    TZdEngine engine;
    ASSERT_EQ(run.Start(engine, Spoiled("xray-cw.inp", {{"0011100002020000000    0.000   0.000",
                                                         "0011100002020000000    0.000" + c.Rmax}})),
              zeNone)
        << c.What;
    const std::string distances = TTempDir::Read(run.Dir.File("w.dst"));
    const std::string angles = TTempDir::Read(run.Dir.File("w.ang"));
    const std::string listing = TTempDir::Read(run.Dir.File("w.out"));
    EXPECT_EQ(distances.find("Listing cut: distances searched up to 10 Angstrom only") != std::string::npos, c.Cut)
        << c.What;
    if (c.Cut) {
      EXPECT_NE(angles.find("Listing cut:"), std::string::npos) << c.What;
    }
    EXPECT_EQ(listing.find("Distance listing cut:") != std::string::npos, c.Cut) << c.What;
    EXPECT_NE(distances.find("1.90"), std::string::npos) << c.What;  // Ti-O = a / 2 is always there
  }
}

TEST(Limits, BondListingLinesAndTrialsAtAndPastTheirLimits) {
  TRun run;
  TZdEngine engine;
  ASSERT_EQ(run.Start(engine, TTempDir::Read(ExampleFile("xray-cw.inp"))), zeNone);
  auto lines = [](const std::string& text) {
    std::size_t n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.rfind("    ", 0) == 0 || line.rfind("  ", 0) == 0;
    return n;
  };
  // The whole listings at 6 Angstrom, then limited to exactly their size and one line fewer.
  std::ostringstream whole, wholeAngles;
  ASSERT_EQ(WriteDistances(whole, engine.Pattern(), 0, 6), "");
  ASSERT_EQ(WriteAngles(wholeAngles, engine.Pattern(), 0, 6), "");
  const std::size_t distanceLines = lines(whole.str()) - 3;  // less the three atom headings
  const std::size_t angleLines = lines(wholeAngles.str());
  ASSERT_GT(distanceLines, 50u);
  ASSERT_GT(angleLines, 500u);
  TBondLimits limits;
  limits.Lines = distanceLines;
  std::ostringstream exact, shorter;
  EXPECT_EQ(WriteDistances(exact, engine.Pattern(), 0, 6, limits), "");
  EXPECT_EQ(exact.str(), whole.str());
  limits.Lines = distanceLines - 1;
  EXPECT_EQ(WriteDistances(shorter, engine.Pattern(), 0, 6, limits),
            "more than " + std::to_string(distanceLines - 1) + " distances");
  EXPECT_NE(shorter.str().find("Listing cut: more than"), std::string::npos);
  limits.Lines = angleLines;
  std::ostringstream anglesExact, anglesShorter;
  EXPECT_EQ(WriteAngles(anglesExact, engine.Pattern(), 0, 6, limits), "");
  limits.Lines = angleLines - 1;
  EXPECT_EQ(WriteAngles(anglesShorter, engine.Pattern(), 0, 6, limits),
            "more than " + std::to_string(angleLines - 1) + " angles");
  // Few trials allowed: the listing stops and says why.
  limits = TBondLimits();
  limits.Trials = 100;
  std::ostringstream few;
  EXPECT_NE(WriteDistances(few, engine.Pattern(), 0, 6, limits).find("would try more than 100 positions"),
            std::string::npos);
  // The full limits on a tiny cell (many translations within 10 Angstrom) stop at a limit and say which.
  engine.Model().Phase(TPhaseNo(1))->A = engine.Model().Phase(TPhaseNo(1))->B = engine.Model().Phase(TPhaseNo(1))->C =
      0.2f;
  std::ostringstream tiny;
  EXPECT_NE(WriteDistances(tiny, engine.Pattern(), 0, 10), "");
}

// The run writes both listings from one search of each atom's neighbours:
// each is byte for byte what it is written alone, with its cut, where both
// go through every phase, where the angles stop on their lines and the
// distances go on, where the trials stop both, where the search is cut short
// of Rmax, and in a cell needing too many translations.
TEST(Limits, BothBondListingsFromOneSearchAreEachAsWrittenAlone) {
  struct TCase {
    const char* What;
    const char* Example;
    double RMax;
    std::size_t Lines;
    double Trials, Distance;
    float Cell;  // 0: the example's
  };
  const TCase cases[] = {
      {"two phases", "two-phase", 6, 0, MaxBondTrials, MaxBondDistance, 0},
      {"angles stop on their lines", "xray-cw", 6, 300, MaxBondTrials, MaxBondDistance, 0},
      {"angles stop in the second phase", "two-phase", 6, 2500, MaxBondTrials, MaxBondDistance, 0},
      {"trials stop both", "two-phase", 6, 0, 1e5, MaxBondDistance, 0},
      {"search cut short of Rmax", "xray-cw", 6, 0, MaxBondTrials, 4, 0},
      {"too many translations", "xray-cw", 10, 0, MaxBondTrials, MaxBondDistance, 0.001f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRun run;
    TZdEngine engine;
    ASSERT_EQ(run.Start(engine, TTempDir::Read(ExampleFile(std::string(c.Example) + ".inp"))), zeNone);
    if (c.Cell > 0) {
      TPhase& phase = *engine.Model().Phase(TPhaseNo(1));
      phase.A = phase.B = phase.C = c.Cell;
    }
    TBondLimits limits;
    limits.Lines = c.Lines;
    limits.Trials = c.Trials;
    limits.Distance = c.Distance;
    std::ostringstream distances, angles, distancesAlone, anglesAlone;
    const TBondCuts cuts = WriteBondListings(distances, angles, engine.Pattern(), 0, c.RMax, limits);
    EXPECT_EQ(cuts.Distances, WriteDistances(distancesAlone, engine.Pattern(), 0, c.RMax, limits));
    EXPECT_EQ(cuts.Angles, WriteAngles(anglesAlone, engine.Pattern(), 0, c.RMax, limits));
    EXPECT_EQ(distances.str(), distancesAlone.str());
    EXPECT_EQ(angles.str(), anglesAlone.str());
  }
}

// Values set after the start (setpar) never reach an int unchecked.
// The distance listing holds every neighbour a search over all translations
// finds, in cells whose axes are far from square, and only those.
TEST(Limits, BondListingFindsEveryNeighbourOfAnyCell) {
  TRun run;
  TZdEngine engine;
  ASSERT_EQ(run.Start(engine, TTempDir::Read(ExampleFile("xray-cw.inp"))), zeNone);
  TPhase& phase = *engine.Model().Phase(TPhaseNo(1));
  const struct {
    const char* What;
    float A, B, C, Alpha, Beta, Gamma;
  } cells[] = {{"cubic", 3.8f, 3.8f, 3.8f, 90, 90, 90},
               {"oblique", 3.1f, 4.7f, 5.9f, 62, 118, 75},
               {"flat", 2.9f, 3.3f, 11.5f, 35, 40, 38},
               {"needle", 2.2f, 9.5f, 2.6f, 100, 120, 95}};
  constexpr double RMax = 6;
  for (const auto& c : cells) {
    SCOPED_TRACE(c.What);
    phase.A = c.A;
    phase.B = c.B;
    phase.C = c.C;
    phase.Alpha = TDegreesF::FromDegrees(c.Alpha);
    phase.Beta = TDegreesF::FromDegrees(c.Beta);
    phase.Gamma = TDegreesF::FromDegrees(c.Gamma);
    phase.Atom(TAtomNo(1))->Position[0] = 0.13f;
    phase.Atom(TAtomNo(2))->Position[1] = 0.71f;
    phase.Atom(TAtomNo(3))->Position[2] = 0.94f;
    std::ostringstream out;
    ASSERT_EQ(WriteDistances(out, engine.Pattern(), 0, RMax), "");
    // The listed distances of each atom, in order.
    std::vector<std::vector<double>> listed;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Phase", 0) == 0) continue;
      if (line.rfind("    ", 0) != 0) {
        listed.emplace_back();
        continue;
      }
      ASSERT_FALSE(listed.empty());
      std::istringstream field(line.substr(line.size() - 9));
      field.imbue(std::locale::classic());  // the listing's point, whatever the locale
      double r = 0;
      ASSERT_TRUE(field >> r) << line;
      listed.back().push_back(r);
    }
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(phase.AtomCount()));
    // Every image of every atom under translations far past any reach.
    const TCell cell = engine.Pattern().Cell(TPhaseNo(1));
    const TSpaceGroup& group = engine.Pattern().Group(TPhaseNo(1));
    std::size_t total = 0;
    for (const TAtomNo a : phase.AtomNumbers()) {
      const TAtom& centre = *phase.Atom(a);
      std::vector<double> expected;
      for (const TAtomNo b : phase.AtomNumbers()) {
        const TAtom& other = *phase.Atom(b);
        for (const TFractional& y : group.Orbit(other.Position))
          for (int i = -12; i <= 12; ++i)
            for (int j = -12; j <= 12; ++j)
              for (int k = -12; k <= 12; ++k) {
                const double r = cell.Length(TFractional{y[0] + i - centre.Position[0], y[1] + j - centre.Position[1],
                                                         y[2] + k - centre.Position[2]});
                if (r >= 1e-4 && r <= RMax) expected.push_back(r);
              }
      }
      std::sort(expected.begin(), expected.end());
      const std::vector<double>& got = listed[static_cast<std::size_t>(a.Index())];
      ASSERT_EQ(got.size(), expected.size()) << "atom " << a;
      for (std::size_t n = 0; n < got.size(); ++n)
        EXPECT_NEAR(got[n], expected[n], 6e-5) << "atom " << a << ", neighbour " << n;
      total += got.size();
    }
    EXPECT_GT(total, 30u);
  }
}

TEST(Limits, RadialDistributionAndMapsStayBounded) {
  TRun run;
  TZdEngine engine;
  ASSERT_EQ(run.Start(engine, TTempDir::Read(ExampleFile("xray-cw.inp"))), zeNone);
  std::vector<float> values(ZD_RDF_POINTS);
  const int points = ZD_RDF_POINTS + 1;
  std::vector<float> curve(points);
  EXPECT_EQ(ComputeRdf(engine.Pattern(), TPhaseNo(1), 1, std::nextafter(MaxRdfRange, 2e3), points, curve.data()), 1);
  // 1000 Angstrom of a perovskite cell are too many pairs.
  EXPECT_EQ(ComputeRdf(engine.Pattern(), TPhaseNo(1), 1, MaxRdfRange, points, curve.data()), 3);
  EXPECT_EQ(engine.Rdf(values.data(), 10, 1, 1), 0);
  struct TCase {
    const char* What;
    int P, A, T;
    float Value;
    int Status;  // of the radial distribution
  };
  const TCase cases[] = {
      {"B = 1e30", 1, 1, 5, 1e30f, 3},  // every pair spreads over the whole curve
      {"B = 1000", 1, 1, 5, 1000, 0},
      {"a = 0.1", 1, 0, 6, 0.1f, 3},
  };
  for (const TCase& c : cases) {
    TZdEngine changed;
    ASSERT_EQ(run.Start(changed, TTempDir::Read(ExampleFile("xray-cw.inp"))), zeNone);
    ASSERT_EQ(changed.SetParameter(0, c.P, c.A, c.T, c.Value), 0) << c.What;
    const int status = changed.Rdf(values.data(), 10, 1, 1);
    EXPECT_TRUE(status == 0 || status == c.Status) << c.What << " " << status;
    if (status == 0) {
      for (float v : values) ASSERT_TRUE(std::isfinite(v)) << c.What;
    }
    std::vector<float> map(ZD_FOURIER_GRID * ZD_FOURIER_GRID * ZD_FOURIER_GRID);
    float lo = 0, hi = 0;
    const int mapStatus = changed.Fourier(1, 1, 3, mkFourierCalc, lo, hi, map.data());
    EXPECT_TRUE(mapStatus == 0 || mapStatus == 3) << c.What;
  }
}

// Close reports files it could not write, still writes the rest, and keeps
// what stood in the way.
TEST(Limits, CloseSaysWhenItCouldNotWrite) {
  struct TCase {
    const char* What;
    const char* Blocked;  // replaced by a folder after the start
    int Code;
  };
  const TCase cases[] = {
      {"nothing blocked", nullptr, zeNone},    {"listing", ".out", zeCloseFiles},
      {"distances", ".dst", zeCloseFiles},     {"angles", ".ang", zeCloseFiles},
      {"updated model", ".upd", zeOutputFile},
  };
  for (const TCase& c : cases) {
    TRun run;
    TZdEngine engine;
    ASSERT_EQ(run.Start(engine, TTempDir::Read(ExampleFile("xray-cw.inp"))), zeNone) << c.What;
    int converged = 0;
    ASSERT_EQ(engine.Iterate(1, 1, converged), zeNone) << c.What;
    std::string blocked;
    if (c.Blocked != nullptr) {
      blocked = run.Dir.File(std::string("w") + c.Blocked);
      std::remove(blocked.c_str());
      ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0) << c.What;
      run.Dir.Write(std::string("w") + c.Blocked + "/kept", "the user's");
    }
    EXPECT_EQ(engine.Close(true), c.Code) << c.What;
    if (!blocked.empty()) {
      EXPECT_EQ(TTempDir::Read(blocked + "/kept"), "the user's") << c.What;
    }
    if (c.Code != zeOutputFile) {
      TRietveld back;
      EXPECT_TRUE(ReadModel(back, run.Dir.File("w.upd"))) << c.What;  // the rest is written
    }
    for (const char* ext : {".dst", ".ang"})
      if (c.Blocked == nullptr || std::string(c.Blocked) != ext) {
        EXPECT_NE(TTempDir::Read(run.Dir.File(std::string("w") + ext)).find("Phase 1"), std::string::npos) << c.What;
      }
  }
}

TEST(Limits, CloseSaysWhenTheLeBailFileCouldNotBeWritten) {
  TTempDir dir;
  TRietveld model;
  ASSERT_TRUE(ReadModel(model, ExampleFile("corundum.inp")));
  const std::string data = WriteSyntheticData(model, dir, 31);
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(2))
    for (const auto t : {apX, apZ, apB}) model.Parameters.SetRefined(AtomParam(TPhaseNo(1), a, t), false);
  model.Parameters.SetRefined(PhaseParam(TPhaseNo(1), ppScale), false);
  model.Phase(TPhaseNo(1))->CalcMethod = 1;
  TZdEngine engine;
  ASSERT_EQ(StartEngine(engine, model, dir, data), zeNone);
  int converged = 0;
  ASSERT_EQ(engine.Iterate(1, 1, converged), zeNone);
  const std::string blocked = dir.File("work.lbl");
  ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
  dir.Write("work.lbl/kept", "the user's");
  EXPECT_EQ(engine.Close(false), zeCloseFiles);
  EXPECT_EQ(TTempDir::Read(blocked + "/kept"), "the user's");
  EXPECT_NE(TTempDir::Read(dir.File("work.dst")).find("Phase 1"), std::string::npos);
}

// A value set from outside that would make every peak cover a million points
// is not taken, and the run stays usable.
TEST(Limits, AValueThatMakesThePeaksCoverEverythingIsNotTaken) {
  TRun run;
  TZdEngine engine;
  ASSERT_EQ(
      run.Start(engine, Spoiled("xray-cw.inp", {{"   0   4   1", "   2   4   1"},
                                                {"  10.000   0.020  90.000", "   0.000   0.001 999.999"},
                                                {CubicCell, " 10.0000 10.0000 10.0000 90.0000 90.0000 90.0000"}})),
      zeNone)
      << engine.Problem();
  EXPECT_LT(ProfileWork(engine.Pattern()), MaxProfileWork);
  const float before = engine.Model().FindSample(THistogramNo(1), TPhaseNo(1))->U;
  EXPECT_NE(engine.SetParameter(1, 1, 0, 3, 1e30f), 0);
  EXPECT_EQ(engine.Model().FindSample(THistogramNo(1), TPhaseNo(1))->U, before);
  EXPECT_EQ(engine.SetParameter(1, 1, 0, 3, before * 2), 0);  // a sane width is taken
  EXPECT_EQ(engine.Model().FindSample(THistogramNo(1), TPhaseNo(1))->U, before * 2);
  // Were it in the model anyway (a cycle's shift), the next cycle refuses to start.
  engine.Model().FindSample(THistogramNo(1), TPhaseNo(1))->U = 1e30f;
  int converged = 0;
  EXPECT_EQ(engine.Iterate(1, 1, converged), zeExcessiveOverlap);
}

// The peaks' work as the check counts it from scratch: every peak's points,
// weighted by its cost.
double WorkOfEveryPeak(const TPattern& pattern, THistogramNo h, double& widest) {
  const std::vector<double>& x = pattern.Data(h).X;
  const double base = pattern.ModelHistogram(h)->BaseWidth, fwhms = base > 0 ? base : 7.0;
  std::vector<TPeak> peaks;
  pattern.PeakShapes(h, peaks);
  double work = 0;
  widest = 0;
  for (const TPeak& peak : peaks) {
    widest = std::max(widest, peak.Shape.H / (x.back() - x.front()));
    const auto first = std::lower_bound(x.begin(), x.end(), peak.Position - peak.Shape.LowReach(fwhms));
    const auto last = std::upper_bound(first, x.end(), peak.Position + peak.Shape.HighReach(fwhms));
    work += PeakCost(peak.Shape.Kind == TPeakShape::pkTof, peak.Shape.Offsets.size()) * double(last - first);
  }
  return work;
}

// Every kind of profile on one histogram, and the examples of other kinds:
// each case started on its example, its profile set, and asymmetry given to
// every phase (Rietveld's asymmetry up to 60 degrees), so that peaks carry
// every part the profile work must see.
struct TProfileCase {
  const char* Example;
  int Profile;  // 0: the example's own
};

class LimitsOfEachProfile : public testing::TestWithParam<TProfileCase> {
protected:
  void SetUp() override {
    const TProfileCase& c = GetParam();
    ASSERT_EQ(Engine.Start(1, ExampleFile(std::string(c.Example) + ".inp"), ExampleFile(c.Example), FDir.File("w.out"),
                           FDir.File("w")),
              zeNone)
        << What << ": " << Engine.Problem();
    TRietveld& model = Engine.Model();
    if (c.Profile != 0) model.Histogram(THistogramNo(1))->Profile = ProfileFromNumber(c.Profile);
    model.AsymLimit = 60;  // Rietveld's asymmetry up to there
    const bool pearson = FindProfile(model.Histogram(THistogramNo(1))->Profile)->Peak == TPeakKind::PearsonVII;
    for (const TPhaseNo p : model.PhaseNumbers()) {
      TSample& s = *model.FindSample(THistogramNo(1), p);
      s.Asym1 = 0.04f;
      s.Asym2 = 0.02f;
      // The example's mixing terms are a pseudo-Voigt's: as a Pearson VII
      // exponent they are out of its range.
      if (pearson) s.Gam0 = 1.5f;
    }
  }

private:
  TTempDir FDir;  // made first, gone last: the engine's files are in it

protected:
  const std::string What = std::string(GetParam().Example) + " profile " + std::to_string(GetParam().Profile);
  // The fixture's, started in SetUp: as a local of the test body, GCC 12
  // (-O1) follows its inlined Model() and Pattern(), each of which ends the
  // kept markers' life, and warns falsely that their vector may be used
  // uninitialised (-Wmaybe-uninitialized).
  TZdEngine Engine;
};

// Every angle profile of the table on the X-ray example.
std::vector<TProfileCase> ProfileCases() {
  std::vector<TProfileCase> cases;
  for (const TProfileInfo& row : ProfileRows)
    if (row.Width == TWidthModel::Angle) cases.push_back({"xray-cw", ProfileNumber(row.Profile)});
  cases.push_back({"tof", 0});
  cases.push_back({"two-phase", 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, LimitsOfEachProfile, testing::ValuesIn(ProfileCases()),
                         [](const testing::TestParamInfo<TProfileCase>& info) {
                           std::string name =
                               std::string(info.param.Example) + "_" + std::to_string(info.param.Profile);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A calculation counts its peaks' work for the check before the next
// cycle: the count must be the check's own, for every profile, with peaks
// of no intensity too, and a value moved since the calculation must count
// anew.
TEST_P(LimitsOfEachProfile, TheCalculationCountsThePeaksAsTheCheckDoes) {
  TRietveld& model = Engine.Model();
  TPattern& pattern = Engine.Pattern();
  // A reflection of no intensity still has its peaks counted.
  pattern.Views(THistogramNo(1))[0].Reflections[TReflectionIndex(1)].F2 = 0;
  ASSERT_EQ(pattern.Calculate(), zeNone) << What;
  double widest = 0, expectedWidest = 0;
  double expected = WorkOfEveryPeak(pattern, THistogramNo(1), expectedWidest);
  ASSERT_GT(expected, 0) << What;
  EXPECT_EQ(ProfileWork(pattern, &widest), expected) << What;
  EXPECT_EQ(widest, expectedWidest) << What;
  // Wider peaks, moved in the model after the calculation.
  model.FindSample(THistogramNo(1), TPhaseNo(1))->W *= 4;
  model.FindSample(THistogramNo(1), TPhaseNo(1))->U *= 4;
  const double wider = WorkOfEveryPeak(pattern, THistogramNo(1), expectedWidest);
  EXPECT_GT(wider, expected) << What;
  EXPECT_EQ(ProfileWork(pattern, &widest), wider) << What;
  EXPECT_EQ(widest, expectedWidest) << What;
}

// The counted work and the peaks' terms are kept while nothing that shapes
// the peaks moves. Every address of a peak input (each row of the inputs'
// table) must drop them, so that a new input cannot leave them stale; the
// values no peak shape reads (a background coefficient, a value that
// reaches only |F|^2) keep them.
TEST(Limits, KeptPeakWorkFollowsEveryPeakInput) {
  TTempDir dir;
  TZdEngine engine;
  ASSERT_EQ(engine.Start(1, ExampleFile("xray-cw.inp"), ExampleFile("xray-cw"), dir.File("w.out"), dir.File("w")),
            zeNone)
      << engine.Problem();
  TRietveld& model = engine.Model();
  TPattern& pattern = engine.Pattern();
  const THistogramNo h(1);
  const TPhaseNo p(1);
  std::vector<TParamAddress> addresses;
  for (const auto t : ParamTypes(TParamRange<THistogramParam>::First, TParamRange<THistogramParam>::Last))
    addresses.push_back(HistogramParam(h, t));
  for (const auto t : ParamTypes(TParamRange<TPhaseParam>::First, TParamRange<TPhaseParam>::Last))
    addresses.push_back(PhaseParam(p, t));
  for (const auto t : ParamTypes(TParamRange<TSampleParam>::First, TParamRange<TSampleParam>::Last))
    addresses.push_back(SampleParam(h, p, t));
  ASSERT_EQ(pattern.Calculate(), zeNone);
  std::vector<int> found;
  int kept = 0;
  for (const TParamAddress address : addresses) {
    float* value = model.ValuePtr(address, TValueAccess::Write);
    const int input = zv_pattern::PeakInputOf(address);
    const TAddressNumbers n = address.Numbers();
    const bool background = address.Kind() == pkHistogram && n.T >= hpBackground0 && n.T <= hpBackground23;
    if (value == nullptr || (input == zv_pattern::inNone && !background)) continue;
    const bool shapes = input != zv_pattern::inF2 && input != zv_pattern::inNone;
    if (shapes) found.push_back(input);
    else ++kept;
    SCOPED_TRACE("kind " + std::to_string(address.Kind()) + " type " + std::to_string(n.T));
    ProfileWork(pattern);
    const TPattern::TPeakTermsList before = pattern.PeakTermsAtValues();
    const float old = *value;
    *value = old == 0 ? 1e-3f : old * 1.01f;
    double work = 0, widest = 0;
    EXPECT_EQ(pattern.CountedWork(h, work, widest), !shapes);
    EXPECT_EQ(pattern.PeakTermsAtValues() == before, !shapes);
    *value = old;
  }
  std::sort(found.begin(), found.end());
  std::vector<int> every(zv_pattern::inCount);
  std::iota(every.begin(), every.end(), 0);
  EXPECT_EQ(found, every);
  EXPECT_GT(kept, 24);  // the background coefficients and more
}

// A data file past the point limit is refused before any work on it.
TEST(Limits, DataFilesPastThePointLimit) {
  struct TCase {
    const char* What;
    std::size_t Points;
    int Code;
  };
  const TCase cases[] = {
      {"most points", MaxPointsPerHistogram, zeNone},
      {"one point too many", MaxPointsPerHistogram + 1, zeTooManyPoints},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    ASSERT_TRUE(WriteDatFile(dir.File("data.dat"), "flat", THistogramXOf<double>(0.0), 0.0001,
                             std::vector<double>(c.Points, 100.0)));
    TRietveld model;
    ASSERT_TRUE(ReadModel(model, ExampleFile("xray-cw.inp")));
    TZdEngine engine;
    const int error = StartEngine(engine, model, dir, dir.File("data"));
    EXPECT_EQ(error, c.Code) << c.What << ": " << engine.Problem();
    EXPECT_EQ(engine.Started(), c.Code == zeNone) << c.What;
  }
}

// A cycle that shifted a value out of its range stops the run at the next one.
TEST(Limits, ACycleRefusesValuesShiftedOutOfRange) {
  struct TCase {
    const char* What;
    void (*Change)(TRietveld&);
    int Code;
  };
  const TCase cases[] = {
      {"nothing", [](TRietveld&) {}, zeNone},
      {"cell length", [](TRietveld& m) { m.Phase(TPhaseNo(1))->A = 2 * float(MaxCellLength); }, zeCellRange},
      {"B", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B = std::nanf(""); }, zeValueRange},
  };
  TRun run;
  for (const TCase& c : cases) {
    TZdEngine engine;
    ASSERT_EQ(run.Start(engine, TTempDir::Read(ExampleFile("xray-cw.inp"))), zeNone);
    c.Change(engine.Model());
    int converged = 0;
    EXPECT_EQ(engine.Iterate(1, 1, converged), c.Code) << c.What;
  }
}

// A time-of-flight peak wider than the whole pattern (W = 1e8) made every
// point of every cycle pay for its exponential integrals.
TEST(Limits, APeakWiderThanThePatternIsRefused) {
  struct TCase {
    const char* W;
    int Code;
  };
  const TCase cases[] = {{"  12.500", zeNone}, {"1.00E+08", zeExcessiveOverlap}};
  for (const TCase& c : cases) {
    TTempDir dir;
    const std::string input = dir.Write(
        "t.inp",
        Spoiled("tof.inp", {{" 0.00000 0.00000  12.500 0.00000", std::string(" 0.00000 0.00000") + c.W + " 0.00000"}}));
    TZdEngine engine;
    EXPECT_EQ(engine.Start(1, input, ExampleFile("tof"), dir.File("w.out"), dir.File("w")), c.Code)
        << c.W << ": " << engine.Problem();
  }
}

// Zero or tiny time-of-flight exponentials, refined: the cycle's steps of
// beta stretch every peak's tail over the whole pattern, and one cycle spent
// seconds in the exponential integrals before its calculations checked their
// own work. Such a cycle is refused; a step of a zero alpha stays cheap.
TEST(Limits, TimeOfFlightExponentialsStretchedByACycle) {
  struct TCase {
    const char* What;
    const char* Exponentials;  // alpha1 alpha2 beta1 beta2
    const char* Codes;         // refinement codes of alpha1, alpha2, beta1, beta2
    int Code;
  };
  const TCase cases[] = {
      {"as they are", "  0.0800  0.0000  0.0280  0.0040", "  71.000   0.000  81.000   0.000", zeNone},
      {"no beta, beta refined", "  0.0800  0.0000  0.0000  0.0000", "  71.000   0.000  81.000   0.000",
       zeExcessiveOverlap},
      {"no alpha, alpha refined", "  0.0000  0.0000  0.0280  0.0040", "  71.000   0.000  81.000   0.000", zeNone},
      {"tiny beta", "  0.0800  0.0000  0.0001  0.0000", "   0.000   0.000   0.000   0.000", zeExcessiveOverlap},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    const std::string input =
        dir.Write("t.inp", Spoiled("tof.inp", {{"  0.0800  0.0000  0.0280  0.0040", c.Exponentials},
                                               {"  71.000   0.000  81.000   0.000", c.Codes}}));
    TZdEngine engine;
    int error = engine.Start(1, input, ExampleFile("tof"), dir.File("w.out"), dir.File("w"));
    int converged = 0;
    if (error == zeNone) error = engine.Iterate(1, 1, converged);
    EXPECT_EQ(error, c.Code) << c.What << ": " << engine.Problem();
    // Whatever the outcome, no calculation was let past the limit.
    if (error == zeNone) {
      EXPECT_LE(ProfileWork(engine.Pattern()), MaxProfileWork) << c.What;
    }
  }
}

// The profile work takes the peaks of a whole histogram at once, without
// their intensities: the same places, widths, reaches and sub-peaks as the
// peaks of each reflection, for every kind of profile and asymmetry.
TEST_P(LimitsOfEachProfile, ProfileWorkSeesEveryPeakOfThePattern) {
  const TPattern& pattern = Engine.Pattern();
  std::vector<TPeak> each;
  for (const TPhaseView& view : pattern.Views(THistogramNo(1)))
    for (const TReflection& r : view.Reflections)
      for (const TPeak& peak : pattern.Peaks(THistogramNo(1), view, r)) each.push_back(peak);
  std::vector<TPeak> all;
  pattern.PeakShapes(THistogramNo(1), all);
  ASSERT_EQ(all.size(), each.size()) << What;
  ASSERT_GT(all.size(), 10u) << What;
  std::size_t asymmetric = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const TPeakShape &a = all[i].Shape, &e = each[i].Shape;
    EXPECT_EQ(all[i].Position, each[i].Position) << What << ", peak " << i;
    EXPECT_EQ(all[i].Intensity, 0.0) << What << ", peak " << i;
    EXPECT_EQ(a.Kind, e.Kind) << What << ", peak " << i;
    EXPECT_EQ(a.H, e.H) << What << ", peak " << i;
    EXPECT_EQ(a.LowReach(7), e.LowReach(7)) << What << ", peak " << i;
    EXPECT_EQ(a.HighReach(7), e.HighReach(7)) << What << ", peak " << i;
    EXPECT_EQ(a.Offsets.size(), e.Offsets.size()) << What << ", peak " << i;
    EXPECT_EQ(a.RietAsym, e.RietAsym) << What << ", peak " << i;
    if (!e.Offsets.empty() || e.RietAsym != 0) ++asymmetric;
  }
  if (GetParam().Profile != 0) {
    EXPECT_GT(asymmetric, 0u) << What;
  }
}

// A peak's width, mixing and Gaussian width are held at their bounds,
// whatever the kind of peak: terms that make the peaks narrower than a step
// give every peak the least width, a pseudo-Voigt mixing past 1 or below 0
// gives 1 or 0, a Pearson VII exponent outside its range the end of the
// range, a negative Gaussian variance the Gaussian width of a variance of 0
// (a Voigt's Lorentzian width keeps it wide: only that is held). The
// calculation counts the held peaks as the shapes alone count them (which
// is what a cycle keeps its steps inside of), a held term moves nothing (its
// derivative column is 0 at every point), and a cycle's listing names what
// is held. At the examples' own values no peak is held. Before the bounds
// the peaks went down to 1e-5 of their position and the mixing was used
// past 1; the Pearson exponent was held without a word, and a negative
// Gaussian variance was carried on smoothly to a tiny width that no width
// term moved.
TEST_P(LimitsOfEachProfile, PeaksAreHeldAtTheirBoundsAndCountedAsTheCycleCountsThem) {
  TRietveld& model = Engine.Model();
  TPattern& pattern = Engine.Pattern();
  const bool tof = model.Histogram(THistogramNo(1))->IsTimeOfFlight();
  const TProfileInfo& row = *FindProfile(model.Histogram(THistogramNo(1))->Profile);
  ASSERT_EQ(pattern.Calculate(), zeNone);
  EXPECT_EQ(pattern.HeldPeaks().Count(), 0) << What;
  const double least = pattern.LeastWidth(THistogramNo(1));
  // A time-of-flight peak's exponentials widen it: its width has no least.
  if (tof) {
    EXPECT_EQ(least, 0) << What;
    return;
  }
  ASSERT_GT(least, 0) << What;
  const TPattern::TPeakTermsList terms = pattern.PeakTermsAtValues();
  const int inside = static_cast<int>(std::count_if(terms->begin(), terms->end(), [](const TPattern::TPeakTerms& t) {
    return t.Inside && t.Reflection != TPattern::TPeakTerms::RangeTerms;
  }));
  ASSERT_GT(inside, 0) << What;

  const bool voigt = row.Peak == TPeakKind::Voigt, pearson = row.Peak == TPeakKind::PearsonVII;
  struct TState {
    const char* What;
    float U, V, W, Gam0;
    zv_pattern::THeldTerm Term;  // the term held at every peak
    TSampleParam Moved;          // a value the held term makes no longer count
    double Mix;                  // the mixing (eta or exponent) the peaks are held at; NaN: none
    const char* Listed;          // what the listing says
  };
  const double none = std::nan("");
  // The Gaussian term (degrees^2) far below a step's square, without a
  // Lorentzian width; mixings past the range; a Gaussian variance below 0
  // with a Lorentzian width of 0.05 degrees (or a mixing) beside it.
  const float tiny = 1e-8f, lorentz = voigt ? 0.05f : (pearson ? 1.5f : 0.5f);
  std::vector<TState> states = {
      {"narrower than a step", tiny, 0, tiny, pearson ? 1.5f : 0, zv_pattern::htWidth, spW, none,
       "held at the least width"},
      {"Gaussian variance below 0", 0, 0, -0.01f, lorentz, zv_pattern::htGaussian, spW, none,
       "held at a Gaussian width of 0: the width terms make its variance U tan^2(theta) + V tan(theta) + W negative"},
  };
  if (row.Peak == TPeakKind::PseudoVoigt) {
    states.push_back(
        {"mixing past 1", 0.02f, -0.01f, 0.01f, 1.5f, zv_pattern::htMixing, spGam0, 1, "held at a mixing of 0 or 1"});
    states.push_back(
        {"mixing below 0", 0.02f, -0.01f, 0.01f, -0.5f, zv_pattern::htMixing, spGam0, 0, "held at a mixing of 0 or 1"});
  }
  if (pearson) {
    states.push_back({"exponent below its range", 0.02f, -0.01f, 0.01f, 0.3f, zv_pattern::htMixing, spGam0,
                      PearsonLeastExponent, "held at a Pearson VII exponent of 0.6 or 1000"});
    states.push_back({"exponent past its range", 0.02f, -0.01f, 0.01f, 2000, zv_pattern::htMixing, spGam0,
                      PearsonMostExponent, "held at a Pearson VII exponent of 0.6 or 1000"});
  }
  for (const TState& s : states) {
    SCOPED_TRACE(std::string(What) + ", " + s.What);
    for (const TPhaseNo p : model.PhaseNumbers()) {
      TSample& sample = *model.FindSample(THistogramNo(1), p);
      sample.U = s.U;
      sample.V = s.V;
      sample.W = s.W;
      sample.Gam0 = s.Gam0;
      sample.Gam1 = sample.Gam2 = 0;
    }
    const std::vector<TDerivativeColumn> columns = {{{SampleParam(THistogramNo(1), TPhaseNo(1), s.Moved), 1.0}}};
    ASSERT_EQ(pattern.CalculateDerivatives(columns), zeNone);
    const THistogramData::THeldPeaks held = pattern.HeldPeaks(), shapes = pattern.HeldPeaksAtValues();
    EXPECT_EQ(s.Term == zv_pattern::htWidth    ? held.Width
              : s.Term == zv_pattern::htMixing ? held.Mixing
                                               : held.Gaussian,
              inside);
    // A Voigt's Lorentzian width keeps its peaks wide when the Gaussian is
    // held; a negative variance leaves the other shapes narrower than a step.
    if (s.Term == zv_pattern::htGaussian) {
      EXPECT_EQ(held.Width, voigt ? 0 : inside);
    }
    EXPECT_EQ(held.Width, shapes.Width);
    EXPECT_EQ(held.Mixing, shapes.Mixing);
    EXPECT_EQ(held.Gaussian, shapes.Gaussian);
    std::vector<TPeak> peaks;
    pattern.PeakShapes(THistogramNo(1), peaks);
    for (const TPeak& peak : peaks) {
      EXPECT_GE(peak.Shape.H, least * (1 - 1e-12)) << peak.Position;
      if (!std::isnan(s.Mix)) {
        EXPECT_EQ(pearson ? peak.Shape.M : peak.Shape.Eta, s.Mix) << peak.Position;
      }
    }
    const THistogramData& data = pattern.Data(THistogramNo(1));
    double most = 0;
    for (std::size_t i = 0; i < data.X.size(); ++i) most = std::max(most, std::fabs(data.Derivatives[i]));
    // Only the second phase's peaks move with the first phase's terms held.
    if (model.PhaseCount() == 1) {
      EXPECT_EQ(most, 0.0);
    }
    std::ostringstream listing;
    WriteListingCycle(listing, pattern, Engine.Refinement(), 1, false);
    EXPECT_NE(listing.str().find(s.Listed), std::string::npos) << listing.str();
  }
}

// How far terms `to` are past bound `kind` (0 the width, 1 and 2 the mixing
// from below and above, 3 the Gaussian variance) that `from` was clear of,
// as a cycle weighs it: a width or variance by the part of the way past, a
// mixing by how far; 0 where it is not past.
double PastBy(const TPattern::TPeakTerms& from, const TPattern::TPeakTerms& to, int kind) {
  auto margin = [kind](const TPattern::TPeakTerms& t) {
    return kind == 0 ? t.WidthMargin : kind == 1 ? t.RawMix - t.MixLow : kind == 2 ? t.MixHigh - t.RawMix : t.Gaussian;
  };
  if (!to.Inside || ((kind == 1 || kind == 2) && !to.Mixing)) return 0;
  const double was = margin(from), is = margin(to);
  if (!(was >= 0) || is >= 0) return 0;
  return kind == 1 || kind == 2 ? -is : -is / (was - is);
}

// Terms made two ways are the same to the bit (what a cycle reads of them).
void ExpectSameTerms(const TPattern::TPeakTerms& t, const TPattern::TPeakTerms& e, std::size_t k) {
  EXPECT_EQ(t.WidthMargin, e.WidthMargin) << k;
  EXPECT_EQ(t.RawMix, e.RawMix) << k;
  EXPECT_EQ(t.Gaussian, e.Gaussian) << k;
  EXPECT_EQ(t.Place, e.Place) << k;
  EXPECT_EQ(t.Inside, e.Inside) << k;
  EXPECT_EQ(t.Held, e.Held) << k;
  EXPECT_EQ(t.TwoTheta, e.TwoTheta) << k;
  EXPECT_EQ(t.Reflection, e.Reflection) << k;
  EXPECT_EQ(t.Peak, e.Peak) << k;
}

// The screen that spares a cycle the terms of every peak at each step: at
// moved values, the peaks it gives are those of the whole list, to the
// bit, and every peak it leaves out is inside every bound, outside the
// points or less far past one than a peak it gives (so the step is kept
// inside the same bound). Moves that push a mixing past 1 over part of the
// pattern, a width below the least, grow the cell, shift the zero, or
// change nothing; where the margins are not the polynomials it weighs nor
// bounded by them (a Pearson VII, time of flight) it tells nothing.
TEST_P(LimitsOfEachProfile, TheScreenOfPeaksNearTheirBoundsLeavesOutNoneThatMatters) {
  TRietveld& model = Engine.Model();
  TPattern& pattern = Engine.Pattern();
  THistogram& hist = *model.Histogram(THistogramNo(1));
  const TPeakKind kind = FindProfile(hist.Profile)->Peak;
  const bool screened = (kind == TPeakKind::PseudoVoigt || kind == TPeakKind::Voigt) && !hist.IsTimeOfFlight();
  struct TMove {
    const char* What;
    float U, V, W, Gam0, Gam1, Cell, Zero;  // added (the cell: its edges times 1 + Cell)
  };
  const TMove moves[] = {
      {"nothing", 0, 0, 0, 0, 0, 0, 0},
      {"mixing past 1 at low angles", 0, 0, 0, 0.6f, -0.006f, 0, 0},
      {"mixing a little further", 0, 0, 0, 0.002f, 0.0001f, 0, 0},
      // Past 1 at the start already (above 87.5 degrees): no new hold there.
      {"mixing further past 1 where it was", 0, 0, 0, 0.05f, 0.0004f, 0, 0},
      {"mixing back below 1", 0, 0, 0, 0, -0.001f, 0, 0},
      {"width below the least", 0, -0.02f, -0.005f, 0, 0, 0, 0},
      // Where a Voigt's Lorentzian width is largest.
      {"Gaussian variance below 0 at high angles", -0.05f, 0, 0, 0, 0, 0, 0},
      // A Voigt's Gaussian width too narrow and its Lorentzian width too:
      // the width alone past its bound.
      {"Gaussian and Lorentzian widths narrow", 0, 0, -0.0099f, -0.045f, -0.01f, 0, 0},
      {"cell grown", 0, 0, 0, 0.01f, 0, 0.0005f, 0},
      // Past the sines' room: every peak's terms are made.
      {"cell grown far", 0, 0, 0, 0, 0, 0.003f, 0},
      {"zero shifted, width and mixing moved", 0.001f, -0.001f, 0.0005f, 0.05f, 0.0002f, -0.0004f, 0.05f},
  };
  for (const TPhaseNo p : model.PhaseNumbers()) {
    TSample& s = *model.FindSample(THistogramNo(1), p);
    // A mixing that reaches 1 within the pattern (at 87.5 degrees): peaks on
    // both sides of a bound.
    if (FindProfile(hist.Profile)->Peak == TPeakKind::PseudoVoigt) {
      s.Gam0 = 0.65f;
      s.Gam1 = 0.004f;
      s.Gam2 = 0;
    }
    // A Voigt's Lorentzian width alone above the least: it keeps the width
    // clear where the Gaussian variance falls.
    if (FindProfile(hist.Profile)->Peak == TPeakKind::Voigt) {
      s.U = s.V = 0;
      s.W = 0.01f;
      s.Gam0 = 0.05f;
      s.Gam1 = 0.01f;
    }
  }
  const std::vector<float> saved = [&] {
    std::vector<float> v;
    for (const TPhaseNo p : model.PhaseNumbers()) {
      const TSample& s = *model.FindSample(THistogramNo(1), p);
      const TPhase& ph = *model.Phase(p);
      v.insert(v.end(), {s.U, s.V, s.W, s.Gam0, s.Gam1, ph.A, ph.B, ph.C});
    }
    v.push_back(hist.Zero);
    return v;
  }();
  for (const TMove& m : moves) {
    SCOPED_TRACE(std::string(What) + ", " + m.What);
    std::size_t i = 0;
    for (const TPhaseNo p : model.PhaseNumbers()) {
      TSample& s = *model.FindSample(THistogramNo(1), p);
      TPhase& ph = *model.Phase(p);
      for (float* f : {&s.U, &s.V, &s.W, &s.Gam0, &s.Gam1, &ph.A, &ph.B, &ph.C}) *f = saved[i++];
    }
    hist.Zero = saved[i];
    // The start's terms made as asked for, and the whole list to check them by.
    TStartTerms start;
    pattern.StartTermsAtValues(start);
    const TPattern::TPeakTermsList whole = pattern.PeakTermsAtValues();
    ASSERT_EQ(start.size(), whole->size());
    // One peak asked for whatever its terms.
    const std::vector<std::size_t> also = {start.size() / 2};
    // `start` is screened at its own values first, as a cycle's rounds
    // screen one start again and again: what it keeps from that must give
    // what a start screened only at the moved values gives.
    TStartTerms fresh;
    pattern.StartTermsAtValues(fresh);
    std::vector<std::pair<std::size_t, TPattern::TPeakTerms>> near, freshNear;
    EXPECT_EQ(pattern.NearBounds(start, also, near), screened);
    for (const TPhaseNo p : model.PhaseNumbers()) {
      TSample& s = *model.FindSample(THistogramNo(1), p);
      TPhase& ph = *model.Phase(p);
      s.U += m.U;
      s.V += m.V;
      s.W += m.W;
      s.Gam0 += m.Gam0;
      s.Gam1 += m.Gam1;
      for (float* edge : {&ph.A, &ph.B, &ph.C}) *edge *= 1 + m.Cell;
    }
    hist.Zero += m.Zero;
    const TPattern::TPeakTermsList now = pattern.PeakTermsAtValues();
    ASSERT_EQ(now->size(), start.size());
    const bool told = pattern.NearBounds(start, also, near);
    EXPECT_EQ(told, screened);
    if (!told) continue;
    ASSERT_TRUE(pattern.NearBounds(fresh, also, freshNear));
    ASSERT_EQ(near.size(), freshNear.size());
    for (std::size_t i = 0; i < near.size(); ++i) {
      EXPECT_EQ(near[i].first, freshNear[i].first) << i;
      ExpectSameTerms(near[i].second, freshNear[i].second, near[i].first);
    }
    // Screened, the start's terms are made only for the peaks it cannot
    // clear: where nothing moved, none.
    if (m.U == 0 && m.V == 0 && m.W == 0 && m.Gam0 == 0 && m.Gam1 == 0 && m.Cell == 0 && m.Zero == 0) {
      EXPECT_EQ(start.Made(), 0u);
    }
    std::vector<char> given(start.size(), 0);
    std::size_t last = 0;
    for (const auto& [k, t] : near) {
      ASSERT_LT(k, now->size());
      EXPECT_GE(k, last) << "out of the list's order";
      last = k;
      given[k] = 1;
      ExpectSameTerms(t, (*now)[k], k);
    }
    EXPECT_TRUE(given[also[0]]);
    double givenMost = 0, leftMost = 0;
    std::size_t past = 0;
    for (std::size_t k = 0; k < now->size(); ++k)
      for (int kind = 0; kind < 4; ++kind) {
        const double by = PastBy(start[k], (*now)[k], kind);
        past += by > 0;
        (given[k] ? givenMost : leftMost) = std::max(given[k] ? givenMost : leftMost, by);
      }
    EXPECT_TRUE(leftMost == 0 || leftMost < givenMost) << leftMost << " left out, " << givenMost << " given";
    // Made after the move, from the start's values kept: the whole list's, to the bit.
    for (std::size_t k = 0; k < start.size(); ++k) ExpectSameTerms(start[k], (*whole)[k], k);
    EXPECT_EQ(start.Made(), start.size() - 3 * pattern.Views(THistogramNo(1)).size());
    // The moves that push peaks past a bound do (a Voigt has no mixing):
    // the screen is not weighed on nothing.
    if ((m.Gam0 >= 0.5f && kind == TPeakKind::PseudoVoigt) || m.W < 0 || m.U < 0) {
      EXPECT_GT(past, 0u);
    }
  }
}

// What the pattern keeps from one call to the next (its peaks' work, their
// terms and angles, the screen's sines, the reflections' markers) is read only where it is what the
// pattern would make now. With everything kept, each input it is made of
// is changed in turn: every address of the histograms, phases and samples,
// the fixed facts of the peaks, the points and the reflections. The work,
// the whole list of terms and the screen must then be as made anew: the
// work as counted from every peak, each term as made from its peak alone,
// the screen of a start as a start never screened gives it.
struct TKeptInput {
  std::string What;
  std::function<void()> Change, Undo;
};

std::vector<TKeptInput> KeptInputs(TRietveld& model, TPattern& pattern) {
  std::vector<TKeptInput> inputs;
  auto address = [&](TParamAddress a) {
    float* value = model.ValuePtr(a, TValueAccess::Write);
    if (value == nullptr) return;
    const TAddressNumbers n = a.Numbers();
    const float old = *value;
    inputs.push_back({"address kind " + std::to_string(a.Kind()) + " histogram " + std::to_string(n.H) + " phase " +
                          std::to_string(n.P) + " type " + std::to_string(n.T),
                      [value, old] { *value = old == 0 ? 1e-3f : old * 1.01f; }, [value, old] { *value = old; }});
  };
  auto fact = [&inputs](std::string what, auto& field, auto to) {
    const auto old = field;
    inputs.push_back({std::move(what), [&field, to] { field = to; }, [&field, old] { field = old; }});
  };
  for (const THistogramNo h : model.HistogramNumbers()) {
    for (const auto t : ParamTypes(TParamRange<THistogramParam>::First, TParamRange<THistogramParam>::Last))
      address(HistogramParam(h, t));
    for (const TPhaseNo p : model.PhaseNumbers())
      for (const auto t : ParamTypes(TParamRange<TSampleParam>::First, TParamRange<TSampleParam>::Last))
        address(SampleParam(h, p, t));
    THistogram& hist = *model.Histogram(h);
    const TProfileInfo& profile = *FindProfile(hist.Profile);
    for (const TProfileInfo& row : ProfileRows)
      if (row.Width == profile.Width && row.Profile != hist.Profile)
        fact("profile " + std::to_string(ProfileNumber(row.Profile)), hist.Profile, row.Profile);
    fact("second wavelength", hist.Ratio, hist.Ratio > 0 ? 0.0f : 0.5f);
    fact("displacement", hist.HasDisplacement, 1 - hist.HasDisplacement);
    fact("base width", hist.BaseWidth, hist.BaseWidth * 2);
    for (const TPhaseNo p : model.PhaseNumbers()) {
      int& broadening = model.FindSample(h, p)->BroadeningModel;
      fact("broadening model of phase " + std::to_string(p.Value()), broadening,
           broadening == bmCos2Phi ? bmNone : bmCos2Phi);
    }
    // Other points in the same range: steps of another size, the least
    // width and the points under each peak with them.
    auto saved = std::make_shared<THistogramData>();
    inputs.push_back({"points moved inside the range",
                      [&pattern, h, saved] {
                        *saved = pattern.Data(h);
                        THistogramData moved = *saved;
                        std::vector<double> x = moved.X;
                        for (std::size_t i = 1; i + 1 < x.size(); i += 2) x[i] += 0.3 * (x[i + 1] - x[i]);
                        moved.X = std::move(x);
                        moved.Step = moved.StepDeviation = 0;
                        pattern.SetData(h, std::move(moved));
                      },
                      [&pattern, h, saved] { pattern.SetData(h, *saved); }});
    for (std::size_t k = 0; k < pattern.Views(h).size(); ++k) {
      auto swap = [&pattern, h, k] {
        TReflectionList& r = pattern.Views(h)[k].Reflections;
        std::swap(r[TReflectionIndex(1)], r[TReflectionIndex(2)]);
      };
      inputs.push_back({"reflections of view " + std::to_string(k) + " in another order", swap, swap});
    }
  }
  for (const TPhaseNo p : model.PhaseNumbers())
    for (const auto t : ParamTypes(TParamRange<TPhaseParam>::First, TParamRange<TPhaseParam>::Last))
      address(PhaseParam(p, t));
  fact("asymmetry limit", model.AsymLimit, model.AsymLimit * 2);
  return inputs;
}

bool SameTerms(const TPattern::TPeakTerms& a, const TPattern::TPeakTerms& b) {
  auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return same(a.WidthMargin, b.WidthMargin) && same(a.RawMix, b.RawMix) && same(a.MixLow, b.MixLow) &&
         same(a.MixHigh, b.MixHigh) && same(a.Gaussian, b.Gaussian) && same(a.Place, b.Place) &&
         same(a.TwoTheta, b.TwoTheta) && a.Mixing == b.Mixing && a.Inside == b.Inside && a.Held == b.Held &&
         a.Histogram == b.Histogram && a.View == b.View && a.Reflection == b.Reflection && a.Peak == b.Peak;
}

// The terms of the whole list at the values now that are not those of
// their peak (or range) made alone, and how many the list lacks or has too many.
std::size_t StaleTerms(const TPattern& pattern, const std::vector<TPattern::TPeakTerms>& list) {
  std::size_t stale = 0, count = 0;
  for (const TPattern::TPeakTerms& t : list) {
    TPattern::TPeakTerms alone;
    stale += !pattern.PeakTermsAtValues(t, alone) || !SameTerms(t, alone);
  }
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    if (pattern.Data(h).X.empty()) continue;
    for (const TPhaseView& view : pattern.Views(h)) {
      for (const TReflection& r : view.Reflections)
        if (r.D > 0) count += pattern.Peaks(h, view, r).size();
      count += 3;  // the view's ranges
    }
  }
  return stale + (std::max(count, list.size()) - std::min(count, list.size()));
}

// The reflections' markers kept that are not those of their reflection
// made alone, and how many the lists lack or have too many.
std::size_t StaleMarkers(const TPattern& pattern) {
  std::size_t stale = 0;
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    const std::vector<double>& kept = pattern.MarkerPositions(h);
    std::size_t k = 0;
    for (const TPhaseView& view : pattern.Views(h))
      for (const TReflection& r : view.Reflections) {
        const double alone = pattern.MarkerPosition(h, view, r);
        stale += k >= kept.size() || !(kept[k] == alone || (std::isnan(kept[k]) && std::isnan(alone)));
        ++k;
      }
    stale += std::max(k, kept.size()) - std::min(k, kept.size());
  }
  return stale;
}

class KeptWorkOfEachExample : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Examples, KeptWorkOfEachExample, testing::Values("xray-cw", "two-phase", "tof"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_P(KeptWorkOfEachExample, NothingKeptIsReadAfterAnInputItIsMadeOfMoved) {
  TTempDir dir;
  TZdEngine engine;
  const std::string example = GetParam();
  ASSERT_EQ(engine.Start(1, ExampleFile(example + ".inp"), ExampleFile(example), dir.File("w.out"), dir.File("w")),
            zeNone)
      << engine.Problem();
  TRietveld& model = engine.Model();
  TPattern& pattern = engine.Pattern();
  // A mixing that reaches 1 within the points: peaks near a bound, which
  // the screen weighs by their sines.
  for (const THistogramNo h : model.HistogramNumbers())
    for (const TPhaseNo p : model.PhaseNumbers())
      if (FindProfile(model.Histogram(h)->Profile)->Peak == TPeakKind::PseudoVoigt) {
        model.FindSample(h, p)->Gam0 = 0.65f;
        model.FindSample(h, p)->Gam1 = 0.004f;
      }
  const std::vector<TKeptInput> inputs = KeptInputs(model, pattern);
  std::size_t screened = 0;
  for (const TKeptInput& input : inputs) {
    SCOPED_TRACE(example + ", " + input.What);
    // Everything kept at the values before.
    ASSERT_EQ(pattern.Calculate(), zeNone);
    ProfileWork(pattern);
    TStartTerms start, fresh;
    pattern.StartTermsAtValues(start);
    pattern.StartTermsAtValues(fresh);
    const std::vector<std::size_t> also = {start.size() / 2};
    std::vector<std::pair<std::size_t, TPattern::TPeakTerms>> near, freshNear;
    pattern.NearBounds(start, also, near);
    pattern.PeakTermsAtValues();
    for (const THistogramNo h : pattern.HistogramNumbers()) pattern.MarkerPositions(h);

    input.Change();
    EXPECT_EQ(StaleMarkers(pattern), 0u);
    for (const THistogramNo h : pattern.HistogramNumbers()) {
      double widest = 0, freshWidest = 0;
      const double work = WorkOfEveryPeak(pattern, h, freshWidest);
      EXPECT_EQ(ProfileWork(pattern, &widest, h), work) << "histogram " << h;
      EXPECT_EQ(widest, freshWidest) << "histogram " << h;
    }
    EXPECT_EQ(StaleTerms(pattern, *pattern.PeakTermsAtValues()), 0u);
    const bool told = pattern.NearBounds(start, also, near);
    EXPECT_EQ(told, pattern.NearBounds(fresh, also, freshNear));
    if (told) {
      ++screened;
      ASSERT_EQ(near.size(), freshNear.size());
      std::size_t differ = 0;
      for (std::size_t i = 0; i < near.size(); ++i)
        differ += near[i].first != freshNear[i].first || !SameTerms(near[i].second, freshNear[i].second);
      EXPECT_EQ(differ, 0u);
    }
    input.Undo();
  }
  // The screen weighs the constant-wavelength examples' pseudo-Voigts.
  EXPECT_EQ(screened > inputs.size() / 2, example != "tof") << screened << " of " << inputs.size();
}
