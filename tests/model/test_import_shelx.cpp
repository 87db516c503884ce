// Tests of the instruction file import: title and cell, and files without a usable cell.
#include <gtest/gtest.h>

#include "model/shelx.h"
#include "test_import_support.h"

using namespace importtest;

namespace {

// Feeds instruction files to ImportShelx and compares the resulting model and the messages shown
// with what is expected. Import writes a text to m.ins in the temporary directory and reads it
// into Model, while Dialogs collects what the reader says. Each test gets its own fixture object,
// but the cases inside one test share Model and Dialogs. Messages therefore add up until
// Dialogs.Clear, and a successful import has to replace what the previous case left in Model.
class ShelxImport : public ::testing::Test {
protected:
  bool Import(const std::string& text) { return ImportShelx(Model, Dir.Write("m.ins", text)); }

  TRietveld Model;
  TDialogResponder Dialogs;
  TTempDir Dir;
};

TEST_F(ShelxImport, FixtureGivesTitleAndCellOnly) {
  // Filling the model first makes leftovers visible: anything the import failed to reset would
  // differ from the fresh expected model in the dump comparison.
  FillSomething(Model);
  ASSERT_TRUE(ImportShelx(Model, FixturePath("cell.ins")));
  // What the file holds beyond them is said.
  EXPECT_EQ(Dialogs.Texts(), Texts{"Only the title and the cell of cell.ins were imported; not read: its other 8 "
                                   "lines (lattice, symmetry, scattering types, atoms)."});
  EXPECT_TRUE(Model.Loaded);

  // A new model with defaults everywhere but the title and the cell (the
  // columns of the CELL line are aligned with several blanks).
  TRietveld expected;
  expected.Title = "Sodium chloride, written by hand";
  expected.PrintU = 1;
  expected.AddHistogram(std::make_unique<THistogram>());
  expected.NewSample(THistogramNo(1), TPhaseNo(1));
  TPhase& p = *expected.AddPhase(std::make_unique<TPhase>());
  p.A = p.B = p.C = 5.6402f;
  EXPECT_EQ(DumpModel(Model), DumpModel(expected));

  // A phase without atoms is a Le Bail phase in the input file.
  Model.Phase(TPhaseNo(1))->CalcMethod = 1;
  ExpectInputFileRoundTrip(Model, Dir);
}

TEST_F(ShelxImport, CellLines) {
  const struct {
    std::string Cell;
    float Values[6];
  } cases[] = {
      {"CELL 1.5406 1 2 3 80 85 95", {1, 2, 3, 80, 85, 95}},
      {"CELL\t1.5406\t1\t2  3   80 85\t 95  ", {1, 2, 3, 80, 85, 95}},
      {"CELL 1.5406 1 2 3 80 85 95 7 8", {1, 2, 3, 80, 85, 95}},  // more than six: six kept
      {"CELL 1,5406 1,5 2 3 90 90 90", {1.5f, 2, 3, 90, 90, 90}},
  };
  // The first number after CELL goes to no cell field: in the first case 1.5406 is passed over and
  // A is 1. The last case shows a decimal comma, 1,5 being read as 1.5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cell);
    ASSERT_TRUE(Import(Lines({"TITL t", c.Cell}, "\r\n")));
    const TPhase& p = *Model.Phase(TPhaseNo(1));
    const float got[6] = {p.A, p.B, p.C, p.Alpha.Degrees(), p.Beta.Degrees(), p.Gamma.Degrees()};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(got[k], c.Values[k]) << k;
    EXPECT_EQ(Model.Title, "t");
  }
  // Dialogs is not cleared inside the loop, so this covers every case, including the surplus
  // values 7 and 8, which are dropped without a message.
  EXPECT_EQ(Dialogs.Texts(), Texts{});
}

TEST_F(ShelxImport, TitleIsCharactersSixToFiftyOne) {
  // "TITL " takes characters 1 to 5, so the 46 letters fill 6 to 51 and "bcd" falls outside.
  ASSERT_TRUE(Import(Lines({"TITL " + std::string(46, 'a') + "bcd", "CELL 1 2 2 2 90 90 90"})));
  EXPECT_EQ(Model.Title, std::string(46, 'a'));
  EXPECT_EQ(Dialogs.Texts(),
            Texts{"Only the title and the cell of m.ins were imported; not read: the title past its 46th character."});
  // Characters, not bytes: a two-byte character at the end is kept whole.
  ASSERT_TRUE(Import(Lines({"TITL " + std::string(45, 'a') + "\xC3\xA9" + "bcd", "CELL 1 2 2 2 90 90 90"})));
  // 45 letters and one two-byte character are 46 characters but 47 bytes; a limit counted in bytes
  // would split the last one.
  EXPECT_EQ(Model.Title, std::string(45, 'a') + "\xC3\xA9");
  ASSERT_TRUE(Import(Lines({"CELL 1 2 2 2 90 90 90"})));
  EXPECT_EQ(Model.Title, "A New refinement");
}

TEST_F(ShelxImport, FilesWithoutAUsableCellAreRefused) {
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"", "m.ins holds no CELL line, so it is not an instruction file that can be imported. The model is unchanged."},
      {"TITL another program's file\nSPGR P1\n",
       "m.ins holds no CELL line, so it is not an instruction file that can be imported. The model is unchanged."},
      {"cell 1 2 2 2 90 90 90\n",
       "m.ins holds no CELL line, so it is not an instruction file that can be imported. The model is unchanged."},
      {"TITL t\nCELL 1.54 5.1 5.2 5.3 90 90\n",
       "The CELL line of m.ins does not hold a cell (line 2 holds 7 values where 8 are needed). The model is "
       "unchanged."},
      {"TITL t\nCELL 1.54 5.1 5.2 five 90 90 90\n",
       "The CELL line of m.ins does not hold a cell (line 2, value 5: \"five\" is not a number). The model is "
       "unchanged."},
  };
  // The counts in the messages include the CELL word itself: 8 means CELL, one leading number and
  // six cell values, and "five" is value 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    FillSomething(Model);
    // Taken anew for each case, after the fill, because Model is shared and the comparison must
    // show that a refused file changed nothing.
    const std::string before = DumpModel(Model);
    Dialogs.Clear();
    EXPECT_FALSE(Import(c.Text));
    EXPECT_EQ(Dialogs.Texts(), Texts{c.Message});
    EXPECT_EQ(DumpModel(Model), before);
    EXPECT_FALSE(Model.Loaded);
  }

  FillSomething(Model);
  Dialogs.Clear();
  EXPECT_FALSE(ImportShelx(Model, Dir.File("none.ins")));
  EXPECT_EQ(Dialogs.Texts(), Texts{"none.ins: File does not exist"});
  EXPECT_EQ(Model.Title, "Kept");
}

}  // namespace
