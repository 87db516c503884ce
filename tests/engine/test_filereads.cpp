// The engine's reads of files a model names, each tried with a named pipe
// (no writer), a device and a folder at the name: each is refused at once
// with the engine's error for a file it cannot read, and nothing waits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/observed.h"
#include "enginetest.h"
#include "support/blockednames.h"
#include "support/tempdir.h"

namespace {

TEST(EngineFileReads, EveryReadOfANamedFileRefusesAPipeADeviceAndAFolder) {
  const struct {
    const char* Entry;
    const char* Where;  // the unit whose reads the row tries
    int Error;
    // Runs the entry with the file it reads at `name` in `dir`; its error.
    std::function<int(const TTempDir& dir, const std::string& name)> Run;
    std::string Name;  // the file's name in the folder
  } rows[] = {
      {"a histogram's background table", "engine/zudezez/core/observed.cpp", zeNoBackgroundFile,
       [](const TTempDir& dir, const std::string&) {
         TRietveld model;
         auto h = std::make_unique<THistogram>();
         h->Job = jobXrayCalc;
         h->Start = THistogramX(10);
         h->Step = 0.05f;
         h->Stop = THistogramX(20);
         h->Background.Kind = bkDataFile;
         model.AddHistogram(std::move(h));
         THistogramData data;
         return LoadHistogramData(model, dir.File("pattern"), THistogramNo(1), data);
       },
       "pattern.bkg"},
      {"the Le Bail intensities of an earlier run", "engine/zudezez/core/engine.cpp", zeNoLeBailFile,
       [](const TTempDir& dir, const std::string&) {
         TRietveld model;
         if (!ReadModel(model, ExampleFile("corundum.inp"))) return -1;
         const std::string data = WriteSyntheticData(model, dir, 7);
         model.Phase(TPhaseNo(1))->CalcMethod = 1;
         model.RecycleLeBail = 1;
         TZdEngine engine;
         return StartEngine(engine, model, dir, data);
       },
       "work.lbl"},
  };
  for (const auto& row : rows)
    for (const TBlocker& b : kBlockers) {
      SCOPED_TRACE(std::string(row.Entry) + ", " + b.Name);
      TTempDir dir;
      ASSERT_TRUE(b.Make(dir.File(row.Name)));
      EXPECT_EQ(row.Run(dir, row.Name), row.Error);
    }
}

}  // namespace
