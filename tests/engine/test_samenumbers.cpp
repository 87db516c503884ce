// The engine's numbers (calculated patterns, derivatives, normal equations
// and the cycles' results) on the examples and on the real lead-sulphate
// experiment with every constant-wavelength profile, as hashes of their
// bits: a run's numbers do not depend on what the process calculated
// before (the calculation keeps scratch tables between calls). With
// ZELVORA_PRINT_HASHES=1 each hash is printed, so that two builds can be
// compared bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/cholesky.h"
#include "enginetest.h"
#include "model/gsasimport.h"

namespace samenumbers {

// FNV-1a over the bits of the numbers.
class THash {
public:
  void Add(const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) FValue = (FValue ^ b[i]) * 1099511628211ull;
  }
  void Add(double v) { Add(&v, sizeof v); }
  void Add(std::size_t v) { Add(&v, sizeof v); }
  void Add(const std::vector<double>& v) {
    Add(v.size());
    if (!v.empty()) Add(v.data(), v.size() * sizeof(double));
  }
  std::uint64_t Value() const { return FValue; }

private:
  std::uint64_t FValue = 14695981039346656037ull;
};

struct TLine {
  std::string What;
  std::uint64_t Hash;
};

// A run: how it starts its engine (false when its files are not there).
struct TCase {
  std::string Name;
  std::function<bool(TZdEngine&, const TTempDir&)> Start;
};

void AddPatterns(TPattern& pattern, THash& hash) {
  for (const THistogramNo h : pattern.HistogramNumbers()) hash.Add(pattern.Data(h).Calculated);
}

void AddDerivatives(TPattern& pattern, THash& hash) {
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    const THistogramData& d = pattern.Data(h);
    hash.Add(std::vector<double>(d.Derivatives.begin(), d.Derivatives.end()));
    hash.Add(d.ProfileValues);
    hash.Add(d.ProfileCoefs);
    for (const THistogramData::TReflectionProfile& p : d.Profiles) {
      hash.Add(p.First.Value());
      hash.Add(p.Count);
      hash.Add(p.Offset);
      hash.Add(p.Coefs);
    }
  }
}

// The engine's numbers of one run, step by step: the pattern, the
// derivatives and normal equations at the start, four cycles, and the
// files the close writes.
std::vector<TLine> NumbersOf(const TCase& c) {
  std::vector<TLine> lines;
  TTempDir dir;
  TZdEngine engine;
  if (!c.Start(engine, dir)) return lines;
  TPattern& pattern = engine.Pattern();
  TRefinement& refinement = engine.Refinement();
  THash calculated;
  EXPECT_EQ(pattern.Calculate(), zeNone) << c.Name;
  AddPatterns(pattern, calculated);
  lines.push_back({c.Name + " pattern", calculated.Value()});
  THash derivatives;
  std::vector<double> rows;
  EXPECT_EQ(refinement.Derivatives(rows), zeNone) << c.Name;
  derivatives.Add(rows);
  AddDerivatives(pattern, derivatives);
  lines.push_back({c.Name + " derivatives", derivatives.Value()});
  THash normal;
  std::vector<double> a, g;
  EXPECT_EQ(refinement.NormalEquations(a, g), zeNone) << c.Name;
  normal.Add(a);
  normal.Add(g);
  lines.push_back({c.Name + " normal equations", normal.Value()});
  for (int cycle = 1; cycle <= 4; ++cycle) {
    int converged = 0;
    const int error = engine.Iterate(engine.Model().HistogramCount(), cycle, converged);
    THash after;
    after.Add(static_cast<std::size_t>(error));
    after.Add(static_cast<std::size_t>(converged));
    after.Add(refinement.SumBefore());
    after.Add(refinement.SumAfter());
    after.Add(refinement.Lambda());
    after.Add(static_cast<std::size_t>(refinement.Trials()));
    for (const TVariable& v : refinement.Variables()) {
      after.Add(v.Esd);
      after.Add(v.LastShift);
      for (const TMember& m : v.Members) after.Add(static_cast<double>(*m.Value));
    }
    after.Add(refinement.Correlation());
    AddPatterns(pattern, after);
    AddDerivatives(pattern, after);
    lines.push_back({c.Name + " cycle " + std::to_string(cycle), after.Value()});
    if (error != zeNone) break;
  }
  // The listing, distances and angles the close writes.
  engine.Close(false);
  for (const char* ext : {".out", ".dst", ".ang"}) {
    THash text;
    const std::string written = TTempDir::Read(dir.File(std::string("work") + ext));
    text.Add(written.data(), written.size());
    lines.push_back({c.Name + " " + ext, text.Value()});
  }
  return lines;
}

std::string RealFilesFolder() {
  if (const char* named = std::getenv("ZELVORA_REAL_FILES"); named && *named) return named;
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/../shared/real-files";
}

// Shape terms of each kind of peak, as a user sets them for a laboratory
// instrument.
void SetShape(TRietveld& model, const TProfileInfo& row) {
  THistogram* h = model.Histogram(THistogramNo(1));
  h->Profile = row.Profile;
  TSample* s = model.FindSample(THistogramNo(1), TPhaseNo(1));
  s->Gam2 = 0;
  s->Asym1 = 0.02f;
  s->Gam0 = row.Peak == TPeakKind::PearsonVII ? 1.3f : (row.Peak == TPeakKind::Voigt ? 0.03f : 0.5f);
  s->Gam1 = row.Peak == TPeakKind::PearsonVII ? 0.004f : (row.Peak == TPeakKind::Voigt ? 0.03f : 0.002f);
  if (row.Asymmetry == TAsymmetry::Rietveld) model.AsymLimit = 40;
  if (row.Asymmetry == TAsymmetry::FingerCoxJephcoat) {
    s->Asym2 = 0.015f;
    s->PO = 1;
    h->HasDisplacement = 0;
    h->Displacement = 0;
  }
}

// Zero, background, scale, cell, widths, asymmetry, mixing and the atoms.
void RefineLeadSulphate(TRietveld& model) {
  TParameterList& list = model.Parameters;
  const THistogramNo h(1);
  const TPhaseNo p(1);
  for (const auto t : ParamTypes(hpZero, Offset(hpBackground0, 5))) list.SetRefined(HistogramParam(h, t), true);
  for (const auto t : {ppScale, ppA, ppB, ppC}) list.SetRefined(PhaseParam(p, t), true);
  for (const auto t : {spU, spV, spW, spAsym1, spGam0, spGam1}) list.SetRefined(SampleParam(h, p, t), true);
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(4))
    for (const auto t : {apX, apZ, apB}) list.SetRefined(AtomParam(p, a, t), true);
  for (const auto t : ParamTypes(apX, apB)) list.SetRefined(AtomParam(p, TAtomNo(5), t), true);
  list.Renumber();
}

// The examples as they are, and the lead-sulphate experiment with its own
// profile and with every constant-wavelength row of the profile table.
std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (const char* example : {"xray-cw", "corundum", "two-phase", "tof"})
    cases.push_back({example, [example](TZdEngine& engine, const TTempDir& dir) {
                       const int e = engine.Start(1, ExampleFile(std::string(example) + ".inp"), ExampleFile(example),
                                                  dir.File("work.out"), dir.File("work"));
                       EXPECT_EQ(e, zeNone) << example;
                       return e == zeNone;
                     }});
  std::vector<const TProfileInfo*> rows = {nullptr};  // the file's own
  for (const TProfileInfo& row : ProfileRows)
    if (row.Fits & hkXrayCW) rows.push_back(&row);
  for (const TProfileInfo* row : rows) {
    const std::string name = "PbSO4 " + (row ? ProfileName(row->Profile) : std::string("as read"));
    cases.push_back({name, [row, name](TZdEngine& engine, const TTempDir& dir) {
                       const std::string folder = RealFilesFolder();
                       const std::string experiment = folder + "/gsas-exp/PBSO4X.EXP", data = folder + "/dat/pbsox.dat";
                       if (!std::filesystem::is_regular_file(experiment) || !std::filesystem::is_regular_file(data))
                         return false;
                       TRietveld model;
                       {
                         TMessageTrap trap;
                         EXPECT_TRUE(ImportGSAS(model, experiment)) << name;
                       }
                       if (row) SetShape(model, *row);
                       RefineLeadSulphate(model);
                       const int e = StartEngine(engine, model, dir, data);
                       EXPECT_EQ(e, zeNone) << name;
                       return e == zeNone;
                     }});
  }
  return cases;
}

// Every run in turn, then again in the other order: each of its numbers the
// same to the bit.
TEST(SameNumbers, ARunsNumbersDoNotDependOnTheRunsBeforeIt) {
  const std::vector<TCase> cases = Cases();
  std::vector<std::vector<TLine>> first(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) first[i] = NumbersOf(cases[i]);
  const char* print = std::getenv("ZELVORA_PRINT_HASHES");
  if (print != nullptr && std::strcmp(print, "1") == 0)
    for (const auto& run : first)
      for (const TLine& line : run)
        std::cout << "hash " << line.What << " " << std::hex << line.Hash << std::dec << "\n";
  for (std::size_t i = cases.size(); i-- > 0;) {
    const std::vector<TLine> again = NumbersOf(cases[i]);
    ASSERT_EQ(again.size(), first[i].size()) << cases[i].Name;
    for (std::size_t l = 0; l < again.size(); ++l) EXPECT_EQ(again[l].Hash, first[i][l].Hash) << again[l].What;
  }
}

// What a processor without AVX-512 runs (the narrow kernels) makes every
// case's pattern, derivatives and normal equations the same to the bit as
// the wide kernels make them: the normal equations' sums do not depend on
// the processor. (The cycles after them do not yet hold to that: the
// factor's inverse of a few sizes differs in its last bits.)
TEST(SameNumbers, TheNarrowKernelsGiveTheWideKernelsNormalEquations) {
  const struct TRestored {
    bool Wide = WideKernels();
    ~TRestored() { WideKernels() = Wide; }
  } restored;
  if (!restored.Wide) GTEST_SKIP() << "the processor has no wide kernels to compare with";
  for (const TCase& c : Cases()) {
    WideKernels() = true;
    const std::vector<TLine> wide = NumbersOf(c);
    WideKernels() = false;
    const std::vector<TLine> narrow = NumbersOf(c);
    ASSERT_EQ(narrow.size(), wide.size()) << c.Name;
    if (wide.empty()) continue;  // a case whose files are not here
    // The pattern, its derivatives and the normal equations come first.
    ASSERT_GE(wide.size(), 3u) << c.Name;
    for (std::size_t l = 0; l < 3; ++l) EXPECT_EQ(narrow[l].Hash, wide[l].Hash) << wide[l].What;
  }
}

}  // namespace samenumbers
