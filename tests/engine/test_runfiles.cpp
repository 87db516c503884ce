// The files an engine run writes are made anew by every run: each is
// replaced whole (a reader finds the old file or the new one), none is
// forced to disk, while the user's model saved beside them is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/report.h"
#include "enginetest.h"
#include "platform/rtl/fileutils.h"
#include "support/flushes.h"

namespace {

// The names in a folder.
std::set<std::string> Names(const std::string& folder) {
  const std::vector<std::string> found = FindFiles(folder, "*");
  return {found.begin(), found.end()};
}

// One run as the program makes it on the model written as its input: start,
// two cycles, the close that hands the refined model back. The flushes to
// disk the engine made.
std::vector<std::string> RunEngine(TRietveld& model, const TTempDir& dir, const std::string& data) {
  const std::string input = dir.File("work.inp");
  {
    TMessageTrap trap;
    EXPECT_TRUE(model.WriteInputFile(input));
  }
  flushes::Take();
  TZdEngine engine;
  EXPECT_EQ(engine.Start(model.HistogramCount(), input, data, dir.File("work.out"), dir.File("work")), zeNone)
      << engine.Problem();
  for (int cycle = 1; cycle <= 2; ++cycle) {
    int converged = 0;
    EXPECT_EQ(engine.Iterate(model.HistogramCount(), cycle, converged), zeNone) << engine.Problem();
  }
  EXPECT_EQ(engine.Close(true), zeNone) << engine.Problem();
  return flushes::Take();
}

TEST(RunFiles, EveryFileARunWritesIsReplacedWholeWithoutAFlush) {
  const struct {
    const char* Example;
    std::function<void(TRietveld&)> Change;
  } cases[] = {
      {"xray-cw", {}},
      {"corundum", {}},
      {"two-phase", {}},
      {"tof", {}},
      // A Le Bail phase: its intensities are a file of the run too.
      {"corundum", [](TRietveld& m) { m.Phase(TPhaseNo(1))->CalcMethod = 1; }},
  };
  std::set<std::string> kinds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Example);
    TTempDir dir;
    TRietveld model;
    ASSERT_TRUE(ReadModel(model, ExampleFile(std::string(c.Example) + ".inp")));
    if (c.Change) c.Change(model);
    const std::string data = ExampleFile(c.Example);
    // The run's files: whatever the first run left beside its input.
    {
      TMessageTrap trap;
      ASSERT_TRUE(model.WriteInputFile(dir.File("work.inp")));
    }
    const std::set<std::string> before = Names(dir.Path());
    RunEngine(model, dir, data);
    std::map<std::string, std::pair<int, std::string>> held;  // each run file open, with what it held
    for (const std::string& name : Names(dir.Path())) {
      if (before.count(name) != 0) continue;
      const std::string file = dir.File(name);
      held[name] = {::open(file.c_str(), O_RDONLY | O_CLOEXEC), TTempDir::Read(file)};
      kinds.insert(name.substr(name.rfind('.')));
    }
    ASSERT_GE(held.size(), 4u);
    EXPECT_EQ(RunEngine(model, dir, data), std::vector<std::string>{}) << "a run flushed files to disk";
    for (auto& [name, old] : held) {
      SCOPED_TRACE(name);
      // What a reader opened before stays whole: the file was replaced, not rewritten in place.
      const std::string seen = [fd = old.first] {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
          text.append(buffer, static_cast<size_t>(n));
        return text;
      }();
      ::close(old.first);
      EXPECT_EQ(seen, old.second);
      EXPECT_FALSE(TTempDir::Read(dir.File(name)).empty());
    }
    // The user's model is forced to disk, and its folder with it.
    TMessageTrap trap;
    ASSERT_TRUE(model.WriteInputFile(dir.File("model.inp")));
    const std::vector<std::string> flushed = flushes::Take();
    EXPECT_EQ(flushed.size(), 2u);
    EXPECT_NE(std::find(flushed.begin(), flushed.end(), ExcludeTrailingPathDelimiter(dir.Path())), flushed.end());
  }
  // The listing, the distances and angles, the refined model and the Le Bail intensities.
  EXPECT_EQ(kinds, (std::set<std::string>{".ang", ".dst", ".lbl", ".out", ".upd"}));
}

// FNV-1a of a file's bytes, as 16 hexadecimal digits.
std::string Digest(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The files of a run on each example are the same bytes, byte for byte, as
// those the engine wrote before its writers were made faster; in any locale.
// (The refined model, .upd, since keeps every digit its columns hold.)
TEST(RunFiles, TheFilesOfARunKeepTheirBytes) {
  const struct {
    const char* Example;
    bool LeBail;
    std::map<std::string, std::string> Digests;  // by extension
  } cases[] = {
      {"xray-cw",
       false,
       {{".ang", "cb2c343c761f178a"},
        {".dst", "8d6cc853eac23620"},
        {".out", "17198e0ab7c0e741"},
        {".upd", "dee4a6da29b404d3"}}},
      {"corundum",
       false,
       {{".ang", "4beebe0421f0304d"},
        {".dst", "2cbb1558a55044e7"},
        {".out", "bdd395a1288ca751"},
        {".upd", "458aaaf83f6acbfc"}}},
      {"two-phase",
       false,
       {{".ang", "f235f1d27bd48208"},
        {".dst", "dbd95fb2a76f7078"},
        {".out", "ae1d0d09687e7ad0"},
        {".upd", "c927d85e86b359c6"}}},
      {"tof",
       false,
       {{".ang", "cb2c343c761f178a"},
        {".dst", "de7f3921a2fffc84"},
        {".out", "70b1f6cc1dfbb53e"},
        {".upd", "adbe8b4981b2580d"}}},
      {"corundum",
       true,
       {{".ang", "74164769ce0c32fa"},
        {".dst", "74164769ce0c32fa"},
        {".lbl", "a0bd61d43814add7"},
        {".out", "4924edd806b8dfa1"},
        {".upd", "d599f02090831c5d"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Example) + (c.LeBail ? " (Le Bail)" : ""));
    TTempDir dir;
    TRietveld model;
    ASSERT_TRUE(ReadModel(model, ExampleFile(std::string(c.Example) + ".inp")));
    if (c.LeBail) model.Phase(TPhaseNo(1))->CalcMethod = 1;
    RunEngine(model, dir, ExampleFile(c.Example));
    std::map<std::string, std::string> found;
    for (const std::string& name : Names(dir.Path())) {
      const std::string ext = name.substr(name.rfind('.'));
      if (name.rfind("work", 0) == 0 && ext != ".inp") found[ext] = Digest(TTempDir::Read(dir.File(name)));
    }
    std::string table;
    for (const auto& [ext, digest] : found) table += "{\"" + ext + "\", \"" + digest + "\"}, ";
    EXPECT_EQ(found, c.Digests) << table;
  }
}

// The close lists the distances and angles of the atoms as they are then:
// moved by the cycles, the cell or the range of distances, they are listed
// anew; left where they were, the same listings are saved again.
TEST(RunFiles, TheCloseListsTheBondsOfTheAtomsAsTheyAreThen) {
  const struct {
    const char* What;
    std::function<void(TRietveld&)> Change;
    bool Same;
  } cases[] = {
      {"nothing moved", [](TRietveld&) {}, true},
      {"an atom moved", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Position[2] += 0.01f; }, false},
      {"the cell grown", [](TRietveld& m) { m.Phase(TPhaseNo(1))->A *= 1.01f; }, false},
      {"a longer reach", [](TRietveld& m) { m.Rmax += 0.5f; }, false},
      {"an atom renamed", [](TRietveld& m) { m.Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Label = "Q1  "; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    TRietveld model;
    ASSERT_TRUE(ReadModel(model, ExampleFile("corundum.inp")));
    {
      TMessageTrap trap;
      ASSERT_TRUE(model.WriteInputFile(dir.File("work.inp")));
    }
    TZdEngine engine;
    ASSERT_EQ(engine.Start(1, dir.File("work.inp"), ExampleFile("corundum"), dir.File("work.out"), dir.File("work")),
              zeNone);
    const std::string distances = TTempDir::Read(dir.File("work.dst")), angles = TTempDir::Read(dir.File("work.ang"));
    ::unlink(dir.File("work.dst").c_str());
    c.Change(engine.Model());
    ASSERT_EQ(engine.Close(false), zeNone);
    // Made again either way, as the listings of the atoms and cells as they are.
    EXPECT_EQ(TTempDir::Read(dir.File("work.dst")) == distances, c.Same);
    EXPECT_EQ(TTempDir::Read(dir.File("work.ang")) == angles, c.Same);
    std::ostringstream dst, ang;
    const TRietveld& now = engine.Model();
    WriteDistances(dst, engine.Pattern(), now.Rmin, now.Rmax);
    WriteAngles(ang, engine.Pattern(), now.Rmin, now.Rmax);
    EXPECT_EQ(TTempDir::Read(dir.File("work.dst")), dst.str());
    EXPECT_EQ(TTempDir::Read(dir.File("work.ang")), ang.str());
  }
}

}  // namespace
