// Reading and writing a large model: 10 histograms, 20 phases of 200 atoms,
// every atom position and displacement refined and the displacements of each
// phase constrained to its first atom. The file goes to a private temporary
// folder that is removed at exit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/rietclass.h"
#include "platform/dialogs.h"

namespace {

// Owns a folder with a unique name for the life of the object. FPath ends in a slash, so callers
// append a bare file name; it stays empty when the folder could not be made, and the destructor
// then removes nothing.
class TBenchFolder {
public:
  TBenchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zvbench-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) FPath = std::string(buffer.data()) + "/";
  }
  ~TBenchFolder() {
    // With an error code, remove_all reports a file error there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ec);
  }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// The static object is made on the first call, so a run that writes no file makes no folder;
// normal program exit destroys it.
TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

void BuildLargeModel(TRietveld& m, int histograms, int phases, int atoms) {
  for (int h = 0; h < histograms; ++h) {
    THistogram* hist = m.NewHistogram();
    // Even indexes become X-ray histograms and odd ones TOF, so 10 histograms give five of each.
    hist->Job = h % 2 == 0 ? jobXrayData : jobTOFData;
    hist->Profile = h % 2 == 0 ? profPseudoVoigtHoward : profJorgensenTOF;
    hist->HasDisplacement = 1;
    // Twenty separate regions: 0 to 1, 10 to 11, and so on up to 190 to 191.
    for (int i = 0; i < 20; ++i) hist->Excluded.AddRegion(THistogramX(10.0f * i), THistogramX(10.0f * i + 1));
    m.Parameters.SetRefined(HistogramParam(THistogramNo::OfIndex(h), hpZero), true);
    m.Parameters.SetRefined(HistogramParam(THistogramNo::OfIndex(h), hpBackground0), true);
  }
  for (const TPhaseNo p : NumbersUpTo<TPhaseNo>(phases)) {
    TPhase* ph = m.NewPhase();
    ph->Title = "Phase " + std::to_string(p.Value());
    for (const TAtomNo a : NumbersUpTo<TAtomNo>(atoms)) {
      TAtom atom;
      atom.Label = "A" + std::to_string(a.Value() % 1000);
      // The position follows the atom number, so atoms of a phase do not coincide: atom 200 gets
      // 0.2, 0.3, 0.25.
      atom.Position[0] = 0.001f * static_cast<float>(a.Value());
      atom.Position[1] = 0.5f - 0.001f * static_cast<float>(a.Value());
      atom.Position[2] = 0.25f;
      ph->AddAtom(atom);
      for (const auto t : ParamTypes(apX, apZ)) m.Parameters.SetRefined(AtomParam(p, a, t), true);
    }
    m.Parameters.SetRefined(PhaseParam(p, ppScale), true);
    // Only the first atom's apB is set refined here; the loop below ties the others to it.
    m.Parameters.SetRefined(AtomParam(p, TAtomNo(1), apB), true);
  }
  for (const TPhaseNo p : NumbersUpTo<TPhaseNo>(phases))
    for (const TAtomNo a : NumbersUpTo<TAtomNo>(atoms)) {
      // The first atom is the reference of each constraint and must not be paired with itself.
      if (a == TAtomNo(1)) continue;
      TParameter first(AtomParam(p, TAtomNo(1), apB), 1), second(AtomParam(p, a, apB), 1);
      m.Parameters.AddConstraint(first, second);
    }
}

// Builds and writes the model on the first call only; later calls return the same name, which
// matters because the library may run a benchmark function several times to settle its iteration
// count.
std::string LargeModelFile() {
  static std::string name;
  if (name.empty()) {
    TRietveld m;
    BuildLargeModel(m, 10, 20, 200);
    name = Folder().Path() + "large.inp";
    m.WriteInputFile(name);
  }
  return name;
}

void BM_ComposeLargeModel(benchmark::State& state) {
  TRietveld m;
  // Built before the loop, so the time covers composing the text alone.
  BuildLargeModel(m, 10, 20, 200);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = m.InputFileText();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ComposeLargeModel)->Unit(benchmark::kMillisecond);

void BM_WriteLargeModel(benchmark::State& state) {
  TRietveld m;
  BuildLargeModel(m, 10, 20, 200);
  // Every round writes to this one name, so files do not pile up in the folder.
  const std::string name = Folder().Path() + "write.inp";
  for (auto _ : state) benchmark::DoNotOptimize(m.WriteInputFile(name));
}
BENCHMARK(BM_WriteLargeModel)->Unit(benchmark::kMillisecond);

void BM_ReadLargeModel(benchmark::State& state) {
  const std::string name = LargeModelFile();
  for (auto _ : state) {
    // A new model each round keeps one read from adding to the last; making and destroying it is
    // part of the time.
    TRietveld m;
    if (!m.ReadInputFile(name)) state.SkipWithError("the model did not read");
    benchmark::DoNotOptimize(m.RefinedCount());
  }
}
BENCHMARK(BM_ReadLargeModel)->Unit(benchmark::kMillisecond);

// What telling whether the model changed costs (its file image, made from a
// copy): the large model above (args 10, 20, 200) and one of an example's
// size, one histogram and one phase of 5 atoms (args 1, 1, 5).
void BM_FileImage(benchmark::State& state) {
  TRietveld m;
  // The arguments are histograms, phases and atoms per phase, in that order.
  BuildLargeModel(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                  static_cast<int>(state.range(2)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::optional<std::string> image = m.FileImage();
    if (!image) state.SkipWithError("the model has no image");
    bytes = image ? image->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FileImage)->Args({10, 20, 200})->Args({1, 1, 5})->Unit(benchmark::kMicrosecond);

}  // namespace
