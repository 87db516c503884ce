// Tests of the instruction file and direct-methods job file exports against golden texts.
#include <gtest/gtest.h>

#include <functional>

#include "model/directmethods.h"
#include "model/shelx.h"
#include "support/testremoval.h"
#include "test_import_support.h"

using namespace importtest;

namespace {

// Builds a small model with one histogram, one phase and three atoms, exports it through the SHELX
// and SIR writers, and compares the text with expected lines. gtest makes a fresh fixture and runs
// SetUp for each test, so a test may change Model freely. Dialogs collects the messages shown
// meanwhile, which lets a test check that a successful export is silent, and Dir holds the files
// written.
class ExportFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Model.Title = "Calcium oxide";
    Model.NewHistogram();
    Model.Histogram(THistogramNo(1))->Wavelength1 = 1.5406f;
    TPhase& p = *Model.NewPhase();
    p.A = p.B = p.C = 5.431f;
    p.SpaceGroup = "F M 3 M";
    // The O atoms go in before CA, so the expected SFAC CA O shows that types are not listed in
    // order of entry.
    AddAtom("O1  ", "O   ", 0.1f, 0.2f, 0.3f, 0.6f);
    AddAtom("O2  ", "O   ", 0.5f, 0.5f, 0.5f, 1.5f);
    AddAtom("CA1 ", "CA  ", 0, 0, 0, 0.0f);
  }
  // Works on phase 1, so NewPhase must have run first, as it has in SetUp.
  void AddAtom(const char* label, const char* type, float x, float y, float z, float b) {
    TAtom a;
    a.Label = label;
    a.AtomType = type;
    a.Position[0] = x;
    a.Position[1] = y;
    a.Position[2] = z;
    a.B = b;
    Model.Phase(TPhaseNo(1))->AddAtom(a);
  }

  TRietveld Model;
  TDialogResponder Dialogs;
  TTempDir Dir;
};

TEST_F(ExportFiles, ShelxGoldenText) {
  // Codes are renumbered on the way, as the input file would number them.
  Model.Parameters.AddParameter(PhaseParam(TPhaseNo(1), ppA), 51);
  ASSERT_TRUE(ExportShelx(Model, Dir.File("out.ins")));
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  // The number after a label is the type's place in SFAC, counted from 1: CA is 1 and O is 2. UNIT
  // gives the counts in the same order, one CA and two O.
  EXPECT_EQ(TTempDir::Read(Dir.File("out.ins")),
            "TITL Calcium oxide\n"
            "CELL  1.54060   5.4310   5.4310   5.4310  90.0000  90.0000  90.0000\n"
            "LATT 4\n"
            "SFAC CA O\n"
            "UNIT 1 2\n"
            // U = B / (8 pi^2): 0.6 gives 0.0076, 1.5 gives 0.0190.
            "O1     2 0.1000 0.2000 0.3000 1.0000 0.0076\n"
            "O2     2 0.5000 0.5000 0.5000 1.0000 0.0190\n"
            "CA1    1 0.0000 0.0000 0.0000 1.0000 0.0000\n");
  // The export works on the live model: the parameter added with code 51 is expected to be number
  // 1 afterwards.
  EXPECT_EQ(Model.Parameters.Refined[0]->Number, 1);
}

TEST_F(ExportFiles, ShelxLinesOfTheirOwn) {
  // Lattice numbers from the first character of the space group.
  const struct {
    const char* SpaceGroup;
    const char* Line;
  } lattices[] = {{"P 1", "LATT 1"},     {"I 4/M", "LATT 2"},   {"R -3 C", "LATT 3"},
                  {"F D 3 M", "LATT 4"}, {"A M M 2", "LATT 5"}, {"B 2", "LATT 6"},
                  {"C 2/C", "LATT 7"},   {"", "LATT 1"},        {"p 1", "LATT 1"}};
  for (const auto& c : lattices) {
    SCOPED_TRACE(c.SpaceGroup);
    Model.Phase(TPhaseNo(1))->SpaceGroup = c.SpaceGroup;
    // The line breaks on both sides force a whole-line match, so LATT 1 would not be found in a
    // line such as LATT 12.
    EXPECT_NE(ShelxText(Model).find(std::string("\n") + c.Line + "\n"), std::string::npos);
  }

  // Types compared without regard to case, counted together; a phase without
  // atoms has bare SFAC and UNIT lines; a long title is cut at 76 characters.
  AddAtom("ca2", "Ca  ", 0.25f, 0.25f, 0.25f, 0.6f);
  std::string text = ShelxText(Model);
  EXPECT_NE(text.find("\nSFAC CA O\nUNIT 2 2\n"), std::string::npos) << text;
  // The label keeps its lower case, while its type Ca resolves to place 1 in SFAC.
  EXPECT_NE(text.find("\nca2    1 0.2500"), std::string::npos) << text;

  Model.Phase(TPhaseNo(1))->ClearAtoms(TTestRemoval::Consent());
  Model.Title = std::string(80, 'T');
  text = ShelxText(Model);
  EXPECT_NE(text.find("\nSFAC\nUNIT\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "TITL " + std::string(76, 'T'));
}

TEST_F(ExportFiles, SirGoldenText) {
  // The title has 70 + 7 + 3 = 80 characters; a cut at 76 leaves the J's and six of the seven
  // dashes.
  Model.Title = std::string(70, 'J') + "-------cut";
  ASSERT_TRUE(ExportSir(Model, Dir.File("job.sir")));
  EXPECT_EQ(Dialogs.Texts(), Texts{});
  EXPECT_EQ(TTempDir::Read(Dir.File("job.sir")),
            "%window\n"
            "%struct zelvora\n"
            "%init\n"
            "%job " +
                std::string(70, 'J') +
                "------\n"
                "%data\n"
                "wavelength  1.54060\n"
                "cell    5.4310    5.4310    5.4310   90.0000   90.0000   90.0000\n"
                "space F M 3 M\n"
                "ref2 xxxxxxx.fou - enter LeBail filename here\n"
                "content  XX XX XX XX - enter expected cell contents here.\n"
                "%normal\n"
                "%continue\n");
}

// Three different cell angles come out of every writer of the cell in their order.
TEST_F(ExportFiles, EveryWriterKeepsTheCellAnglesInTheirOrder) {
  TPhase& p = *Model.Phase(TPhaseNo(1));
  p.Alpha = TDegreesF(81.5f);
  p.Beta = TDegreesF(97.25f);
  p.Gamma = TDegreesF(113.75f);
  // Each expected text starts with the last cell length, which pins the angles to the place right
  // after it. Field widths differ: 9 for SHELX, 10 for SIR and 8 for the input file, where
  // 113.7500 fills its field and touches 97.2500.
  const struct {
    const char* Writer;
    std::function<std::string()> Text;
    const char* Angles;
  } writers[] = {
      {"SHELX", [&] { return ShelxText(Model); }, "5.4310  81.5000  97.2500 113.7500\n"},
      {"SIR", [&] { return SirJobText(Model); }, "5.4310   81.5000   97.2500  113.7500\n"},
      {"input file",
       [&] {
         const std::string file = Dir.File("cell.inp");
         // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
         // lambda must return a string.
         EXPECT_TRUE(Model.WriteInputFile(file));
         return TTempDir::Read(file);
       },
       "5.4310 81.5000 97.2500113.7500\n"},
  };
  for (const auto& w : writers) {
    const std::string text = w.Text();
    EXPECT_NE(text.find(w.Angles), std::string::npos) << w.Writer << ":\n" << text;
  }
  EXPECT_EQ(Dialogs.Texts(), Texts{});
}

TEST_F(ExportFiles, ExportsNeedHistogramAndPhaseAndAWritableFile) {
  const std::function<bool(TRietveld&, const std::string&)> exports[] = {ExportShelx, ExportSir};
  for (const auto& exportFile : exports) {
    TRietveld noPhase;
    noPhase.NewHistogram();
    TRietveld noHistogram;
    noHistogram.NewPhase();
    // Both exporters share Dialogs; without clearing, the second pass would also count the first
    // one's three messages and find six.
    Dialogs.Clear();
    EXPECT_FALSE(exportFile(noPhase, Dir.File("a.out")));
    EXPECT_FALSE(exportFile(noHistogram, Dir.File("a.out")));
    EXPECT_FALSE(exportFile(Model, Dir.File("no such folder/a.out")));
    const Texts texts = Dialogs.Texts();
    // Guards the indexing below; the texts stand in the order of the three calls above.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("the model has no phase. Nothing was written."), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("the model has no histogram. Nothing was written."), std::string::npos) << texts[1];
    EXPECT_NE(texts[2].find("The file " + Dir.File("no such folder/a.out") + " could not be written"),
              std::string::npos)
        << texts[2];
    EXPECT_TRUE(TTempDir::Read(Dir.File("a.out")).empty());
  }
}

}  // namespace
