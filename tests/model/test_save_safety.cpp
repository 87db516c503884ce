// Saving a model never destroys the file it replaces, and never writes a
// file that would read back as another model.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <signal.h>
#include <string>
#include <vector>

#include "model/directmethods.h"
#include "model/rietclass.h"
#include "model/shelx.h"
#include "platform/rtl/fileutils.h"
#include "support/childprocess.h"
#include "support/dialogresponder.h"
#include "support/tempdir.h"

namespace {

// A phase of `atoms` carbon atoms spread over the cell.
void AddPhase(TRietveld& m, int atoms) {
  // Callers call this once per phase, and each call adds a new phase to the model, so phases never
  // share atoms.
  TPhase& p = *m.NewPhase();
  p.A = p.B = p.C = 12.5f;
  p.SpaceGroup = "P 1";
  for (int i = 0; i < atoms; ++i) {
    TAtom a;
    // Labels run from C0 to C999 and then repeat. The largest phase built here has 900 atoms, so
    // its labels are all different.
    a.Label = "C" + std::to_string(i % 1000);
    a.AtomType = "C";
    // The three moduli are different primes and give fractions from 0 up to but not including 1.
    // Atom 100 gets 3/97, 11/89 and 17/83, and a whole position first repeats after 97 * 89 * 83 =
    // 716539 atoms.
    a.Position[0] = static_cast<float>(i % 97) / 97;
    a.Position[1] = static_cast<float>(i % 89) / 89;
    a.Position[2] = static_cast<float>(i % 83) / 83;
    a.B = 0.5f;
    p.AddAtom(a);
  }
}

// One histogram and `phases` such phases; the first atoms' x are refined.
void BuildModel(TRietveld& m, const std::string& title, int atoms, int phases = 1) {
  m.Title = title;
  m.NewHistogram();
  m.Histogram(THistogramNo(1))->Wavelength1 = 1.5406f;
  for (int ph = 0; ph < phases; ++ph) AddPhase(m, atoms);
  // Only phase 1 gets refined parameters, one for each atom up to 50. A model of one atom
  // therefore has exactly one, which the code test relies on.
  for (const TAtomNo i : NumbersUpTo<TAtomNo>(std::min(atoms, 50)))
    m.Parameters.SetRefined(AtomParam(TPhaseNo(1), i, apX), true);
}

// Matches only names that begin with the prefix, since rfind from position 0 cannot find it
// further on.
std::vector<std::string> TempFiles(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& name : FindFiles(folder, "*"))
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  return found;
}

}  // namespace

TEST(ModelSaving, CodesWhoseMultiplierCannotBeWrittenAreRefused) {
  struct Case {
    float Multiplier;
    bool Written;
    // It is null where the file is written, as there is then no message to compare.
    const char* Code;  // the code of parameter 1 as the message gives it
  } const cases[] = {
      {-0.00001f, false, "-10.00001"},  // "-10.0000": would read back as multiplier 1
      {-9.99999f, false, "-19.99999"},  // "-20.0000": would read back as parameter 2
      {0.0001f, true, nullptr},         // "10.0001"
      {-0.0001f, true, nullptr},       {9.9999f, true, nullptr}, {0.25f, true, nullptr},
      {0.3333f, true, nullptr},        {-2.0f, true, nullptr},
  };
  // A code is ten times the parameter number plus the multiplier's size, with the multiplier's
  // sign in front: parameter 1 with 0.25 gives 10.25. Four decimals are kept, so -19.99999 would
  // round to -20.0000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Multiplier);
    TDialogResponder dialogs;
    TTempDir dir;
    // A refused save has to leave this text in place, so the file must exist beforehand.
    const std::string file = dir.Write("model.inp", "the old model\n");
    TRietveld m;
    BuildModel(m, "codes", 1);
    m.Parameters.Refined[0]->Multiplier = c.Multiplier;
    EXPECT_EQ(m.WriteInputFile(file), c.Written);
    if (!c.Written) {
      ASSERT_EQ(dialogs.Count(), 1u);
      const std::string text = dialogs.Last().Text;
      const std::string start = std::string("model.inp: The refinement code ") + c.Code + " of " +
                                ParameterDescription(*m.Parameters.Refined[0]);
      EXPECT_EQ(text.rfind(start, 0), 0u) << text;
      EXPECT_NE(text.find("the file was not written"), std::string::npos) << text;
      EXPECT_EQ(TTempDir::Read(file), "the old model\n");
      continue;
    }
    EXPECT_EQ(dialogs.Count(), 0u);
    TRietveld back;
    ASSERT_TRUE(back.ReadInputFile(file));
    ASSERT_EQ(back.RefinedCount(), 1);
    // The multiplier went through rounded text, so it is compared within a tolerance.
    EXPECT_NEAR(back.Parameters.Refined[0]->Multiplier, c.Multiplier, 0.0005);
    // A second save writes the same file: saving never changes the model.
    const std::string first = TTempDir::Read(file);
    // The model read back is saved, not the first one, so anything lost or altered in reading
    // would show as a different text.
    ASSERT_TRUE(back.WriteInputFile(file));
    EXPECT_EQ(TTempDir::Read(file), first);
  }

  // A constraint's ratio is held by a code the same way.
  TDialogResponder dialogs;
  TRietveld m;
  BuildModel(m, "ratio", 2);
  TParameter first(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 1), second(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 1);
  // Far below the last of the four decimals, so the fraction would vanish from the code.
  second.Multiplier = 0.000002f;
  m.Parameters.AddConstraint(first, second);
  TTempDir dir;
  EXPECT_FALSE(m.WriteInputFile(dir.File("ratio.inp")));
  EXPECT_TRUE(dialogs.Saw("cannot be written: its multiplier 2E-6 would read back as 1"))
      << (dialogs.Count() ? dialogs.Last().Text : "");
  // No file stood here before, so a refusal must not leave even an empty one.
  EXPECT_FALSE(FileExists(dir.File("ratio.inp")));
}

TEST(ModelSaving, AFullDiskLeavesEverySavedFileAsItWas) {
  struct Writer {
    const char* Name;
    std::function<bool(TRietveld&, const std::string&)> Save;
  } const writers[] = {
      {"input file", [](TRietveld& m, const std::string& f) { return m.WriteInputFile(f); }},
      {"Shelx file", [](TRietveld& m, const std::string& f) { return ExportShelx(m, f); }},
      {"direct-methods file", [](TRietveld& m, const std::string& f) { return ExportSir(m, f); }},
  };
  for (const Writer& w : writers) {
    TTempDir dir;
    // The disk limit and the save stay in a child process. It sends its findings back as one text,
    // and the parent makes the checks on that.
    const std::string report = RunInChild([&] {
      TDialogResponder dialogs;
      const std::string how = LimitDiskSpace(dir.Path(), 128);  // room for the old file only
      const std::string file = dir.File("model.out");
      WriteFileAtomic(file, "the old file\n");
      TRietveld m;
      BuildModel(m, "a model", 20);
      const bool saved = w.Save(m, file);
      return how + "|" + (saved ? "saved" : "refused") + "|" +
             (TTempDir::Read(file) == "the old file\n" ? "old kept" : "old lost") + "|" +
             std::to_string(TempFiles(dir.Path(), "model.out.tmp").size()) + "|" +
             (dialogs.Count() == 1 ? dialogs.Last().Text : "no message");
    });
    SCOPED_TRACE(std::string(w.Name) + ": " + report);
    // These fields sit in the middle of the report: the save returned false, the old text is
    // intact and no temporary file remains.
    EXPECT_NE(report.find("|refused|old kept|0|"), std::string::npos);
    EXPECT_NE(report.find("writing failed"), std::string::npos);
    EXPECT_EQ(report.find("Previous processes"), std::string::npos);
  }
}

TEST(ModelSaving, AProgramKilledWhileSavingLeavesAWholeModel) {
  TTempDir dir;
  const std::string file = dir.File("big.inp");
  TRietveld a, b;
  BuildModel(a, "model A", 900, 8);
  BuildModel(b, "model B", 900, 8);
  const std::string textA = a.InputFileText(), textB = b.InputFileText();
  // The text must be long enough for a save to take a while, or the kill would hardly ever land
  // inside one.
  ASSERT_GT(textA.size(), 1000000u);
  // The file holds model A before any child starts, so even a kill during the first save must
  // leave a whole model to read.
  ASSERT_TRUE(a.WriteInputFile(file));
  int midSave = 0;
  for (int round = 0; round < 4; ++round) {
    const pid_t child = StartChild([&] {
      // The loop has no exit; only SIGKILL ends the child. Alternating the two models makes each
      // completed save change the file.
      for (;;) {
        b.WriteInputFile(file);
        a.WriteInputFile(file);
      }
    });
    // The child's process number is part of the name. The dash after it keeps 123 from also
    // matching the files of process 1234.
    const std::string prefix = "big.inp.tmp" + std::to_string(child) + "-";
    // Bounds the wait, so a child that never gets to saving cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (TempFiles(dir.Path(), prefix).empty() && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(child, SIGKILL);
    // The signal may take effect after kill returns. The folder is read only once the child has
    // ended and can no longer change it.
    WaitChild(child);
    // A temporary file still present means the child died before its save was finished.
    midSave += !TempFiles(dir.Path(), prefix).empty();
    const std::string now = TTempDir::Read(file);
    EXPECT_TRUE(now == textA || now == textB) << "round " << round << ": " << now.size() << " bytes";
    TRietveld back;
    EXPECT_TRUE(back.ReadInputFile(file));
    // The next save clears what the killed one left.
    ASSERT_TRUE(a.WriteInputFile(file));
    // The shorter prefix matches temporary files of any process, including the killed child's.
    EXPECT_TRUE(TempFiles(dir.Path(), "big.inp.tmp").empty());
  }
  // One such round is enough, since a kill can also land just after a save has completed.
  EXPECT_GT(midSave, 0);  // the kills did land in the middle of saves
}
