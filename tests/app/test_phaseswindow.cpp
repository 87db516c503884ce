// Tests of the phases window: space groups, cell ties, atom edits with their flags, saving and refusing.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/xyztransform.h"
#include "app/state/programstate.h"
#include "atomgridinput.h"
#include "chart/core/golden.h"
#include "deletesletgo.h"
#include "model/crystal.h"
#include "model/rietclass.h"
#include "model/shelx.h"
#include "modelchanged.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/typednumber.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/testremoval.h"
#include "support/typedtext.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

namespace {

using typedtext::Shown;
using typedtext::Typed;

std::string PhasesSource() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// The written input file compared with tests/app/golden/<name>;
// ZELVORA_UPDATE_GOLDEN=1 writes it instead (read it before keeping it).
void ExpectPhasesGoldenText(const std::string& text, const std::string& name) {
  const std::string file = PhasesSource() + "tests/app/golden/" + name;
  if (std::getenv("ZELVORA_UPDATE_GOLDEN")) {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    GTEST_SKIP() << "wrote " << file;
  }
  EXPECT_EQ(text, TTempDir::Read(file)) << name;
}

class PhasesWindow : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    Model = new TRietveld;
    FillSpaceGroupTable();
    if (!ScatterSymbols) ScatterSymbols = new TStringList;
    Transformation = new TTransformation;
    Transformation->SetIdentity();
    AcceptChanges = false;
    ModelChangedForTests = false;
    InputFileName.clear();
    DataFileName.clear();
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Before = Written();
    Form = std::make_unique<TPhaseForm>(nullptr);
    Trans = std::make_unique<TFormTrans>(nullptr);
    FormTrans.StandIn(Trans.get());
  }
  void TearDown() override {
    Form.reset();
    Trans.reset();
    delete Model;
    Model = nullptr;
    delete Transformation;
    Transformation = nullptr;
    delete ScatterSymbols;
    ScatterSymbols = nullptr;
  }
  // The input file as the model would be written now.
  std::string Written() {
    const std::string file = Dir.File("written.inp");
    EXPECT_TRUE(Model->WriteInputFile(file));
    return TTempDir::Read(file);
  }
  void Show(int tab = 0) {
    Form->Hide();
    Form->Show();
    if (tab != 0) {
      Form->TabControl1->SetTabIndex(tab);
      Form->TabControl1Change(Form->TabControl1);
    }
  }
  // A space group typed into the box.
  void SetGroup(const std::string& symbol) {
    Form->SpaceGroupEdit->SetText(symbol);
    Form->SpaceGroupEditChange(Form->SpaceGroupEdit);
  }
  // A click on a vary box cell of the atom grid (toggles it).
  void Tick(TAtomColumn col, int row, bool state) { Form->SetVaryCell(col, row, state); }
  // The next file dialog answered with the file.
  static void Choose(guitest::TCommonDialogResponder& files, const std::string& file) {
    files.Do([file](TCommonDialog* d) {
      static_cast<TOpenDialog*>(d)->FileName = file;
      return true;
    });
  }
  // Select from Database, the database window answered with its first phase.
  void SelectFirstDatabasePhase() {
    guitest::TModalResponder modal;
    modal.Do([](TCustomForm* f) {
      auto* d = static_cast<TPhDataForm*>(f);
      d->DBGrid1->SetRow(1);
      d->ButtonOKClick(nullptr);
      return mrOk;
    });
    Form->SelectfromDatabase1Click(nullptr);
  }

  TTempDir Dir;
  std::string Before;
  std::unique_ptr<TPhaseForm> Form;
  std::unique_ptr<TFormTrans> Trans;
};

TEST_F(PhasesWindow, ShowsThePhaseAndItsAtoms) {
  Show();
  EXPECT_EQ(Form->TabControl1->Tabs()->Count(), 2);
  EXPECT_EQ(Form->TabControl1->Tabs()->Get(1), "Phase2");
  EXPECT_EQ(Form->PhaseTitleEdit->Text(), "Cubic test phase (perovskite type, a = 3.8)");
  EXPECT_EQ(Form->SpaceGroupEdit->Text(), "P M -3 M");
  EXPECT_EQ(Form->SGLabel->Caption(), "Cubic");
  EXPECT_EQ(Form->aEdit->Text(), Shown("3.80000"));
  EXPECT_EQ(Form->GridRowCount(), 4);
  EXPECT_EQ(Form->GridCell(TAtomColumn::Number, 0), "#");
  EXPECT_EQ(Form->GridCell(TAtomColumn::N, 0), "n");
  EXPECT_EQ(Form->GridCell(TAtomColumn::Name, 2), "Ti1");
  EXPECT_EQ(Form->GridCell(TAtomColumn::X, 2), Shown("0.50000"));
  EXPECT_EQ(Form->GridCell(TAtomColumn::Mult, 2), "1") << "site multiplicity of 1/2 1/2 1/2 in P m -3 m";
  EXPECT_EQ(Form->GridCell(TAtomColumn::Mult, 3), "3");
  EXPECT_TRUE(Form->aCheckBox->Checked());
  EXPECT_FALSE(Form->bEdit->Enabled());
  EXPECT_FALSE(Form->Dirty());
}

// Shown, the window cannot be made smaller than its title box and grid
// need: 565/96 inch + 60 wide, 2.5 inch + 60 high.
TEST_F(PhasesWindow, ShownItKeepsItsLeastSize) {
  Show();
  Form->SetBounds(Form->Left(), Form->Top(), 120, 80);
  EXPECT_EQ(Form->Width(), 625);
  EXPECT_EQ(Form->Height(), 300);
}

TEST_F(PhasesWindow, SpaceGroupNumberAndEnterTakesTheTableEntry) {
  Show(1);
  Form->SpaceGroupEdit->SetFocus();
  Form->SpaceGroupEdit->SetText("");
  guitest::TypeText(Form->SpaceGroupEdit, "62");
  guitest::Key(Form->SpaceGroupEdit, VK_RETURN, "\r");
  EXPECT_EQ(Form->SpaceGroupEdit->Text(), SpaceGroupTable[61]);
  EXPECT_EQ(Form->SGLabel->Caption(), "Orthorhombic");
  EXPECT_EQ(Form->lbMult->Caption(), "8");
  for (TEdit* e : {Form->alphaEdit, Form->betaEdit, Form->gammaEdit}) {
    EXPECT_EQ(e->Text(), Shown("90.0"));
    EXPECT_FALSE(e->Enabled());
  }
  EXPECT_TRUE(Form->bEdit->Enabled());
  EXPECT_TRUE(Form->Dirty());
}

TEST_F(PhasesWindow, TheLatticeClassTiesAndFixesTheCell) {
  Show(1);
  // Symbol, class label, enabled state of a b c alpha beta gamma, fixed angle texts ("" free).
  struct Case {
    const char* Symbol;
    const char* Label;
    bool Enabled[6];
    const char* Angles[3];
  } cases[] = {
      {"P 1", "Triclinic", {true, true, true, true, true, true}, {"", "", ""}},
      {"P 21/C", "Monoclinic", {true, true, true, false, true, false}, {"90.0", "", "90.0"}},
      {"P N M A", "Orthorhombic", {true, true, true, false, false, false}, {"90.0", "90.0", "90.0"}},
      {"P 4/M M M", "Tetragonal", {true, false, true, false, false, false}, {"90.0", "90.0", "90.0"}},
      {"P 3", "Trigonal[Hex]", {true, false, true, false, false, false}, {"90.0", "90.0", "120.0"}},
      {"P 63/M M C", "Hexagonal", {true, false, true, false, false, false}, {"90.0", "90.0", "120.0"}},
      {"F M -3 M", "Cubic", {true, false, false, false, false, false}, {"90.0", "90.0", "90.0"}},
      {"Q 9", "Unknown SG", {true, true, true, true, true, true}, {"", "", ""}},
  };
  TEdit* edits[6] = {Form->aEdit, Form->bEdit, Form->cEdit, Form->alphaEdit, Form->betaEdit, Form->gammaEdit};
  TCheckBox* boxes[6] = {Form->aCheckBox,     Form->bCheckBox,    Form->cCheckBox,
                         Form->alphaCheckBox, Form->betaCheckBox, Form->gammaCheckBox};
  for (const Case& c : cases) {
    for (TEdit* e : {Form->alphaEdit, Form->betaEdit, Form->gammaEdit}) e->SetText("77.0");
    SetGroup(c.Symbol);
    EXPECT_EQ(Form->SGLabel->Caption(), c.Label) << c.Symbol;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(edits[i]->Enabled(), c.Enabled[i]) << c.Symbol << " edit " << i;
      EXPECT_EQ(boxes[i]->Enabled(), c.Enabled[i]) << c.Symbol << " box " << i;
    }
    // A fixed angle is the program's number; a free one keeps the user's text.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(edits[3 + i]->Text(), *c.Angles[i] ? Shown(c.Angles[i]) : "77.0") << c.Symbol;
  }
}

// An edit undone by hand before OK leaves the model as it was, on every
// page: the space group keeps the case its file gives it (the box shows it
// upper-cased), and a refined a gets no ties to b and c that the model did
// not hold. What the user changes is stored as the window shows it.
TEST_F(PhasesWindow, AnEditUndoneByHandLeavesTheModelAsItWas) {
  // a refined on its own in both cubic phases: b and c are not tied to it.
  for (const TPhaseNo p : Model->PhaseNumbers()) Model->Parameters.SetRefined(PhaseParam(p, ppA), true);
  const std::string before = Written();
  for (const TPhaseNo p : Model->PhaseNumbers()) {
    SCOPED_TRACE(p.Value());
    Show(p.Value() - 1);
    ASSERT_TRUE(Form->aCheckBox->Checked());
    const std::string title = Form->PhaseTitleEdit->Text();
    Form->PhaseTitleEdit->SetText("another title");
    Form->PhaseTitleEdit->SetText(title);
    Form->ButtonOKClick(nullptr);
    EXPECT_EQ(Written(), before);
  }
  // A space group retyped is stored as the box shows it.
  Show(1);
  SetGroup("f m -3 m");
  Form->ButtonOKClick(nullptr);
  EXPECT_EQ(Model->Phase(TPhaseNo(2))->SpaceGroup, "F M -3 M");
  EXPECT_GE(Model->Parameters.FindConstraintBySecond(PhaseParam(TPhaseNo(2), ppB)), 0);
  EXPECT_LT(Model->Parameters.FindConstraintBySecond(PhaseParam(TPhaseNo(1), ppB)), 0);
}

TEST_F(PhasesWindow, CubicCellFollowsAAndSavingAddsTheSymmetryConstraints) {
  Show(1);
  SetGroup("F M -3 M");
  Form->aEdit->SetText("5.7");
  EXPECT_EQ(Form->bEdit->Text(), "5.7");
  EXPECT_EQ(Form->cEdit->Text(), "5.7");
  Form->aCheckBox->SetChecked(true);
  Form->ButtonOKClick(nullptr);
  EXPECT_FALSE(Form->Dirty());
  const TPhase* p = Model->Phase(TPhaseNo(2));
  EXPECT_FLOAT_EQ(p->C, 5.7f);
  const TParameterList& l = Model->Parameters;
  for (const auto t : {ppB, ppC}) {
    const int k = l.FindConstraintBySecond(PhaseParam(TPhaseNo(2), t));
    ASSERT_GE(k, 0) << t;
    EXPECT_TRUE(l.Constraints[static_cast<std::size_t>(k)]->First.HasAddress(PhaseParam(TPhaseNo(2), ppA)));
  }
  ExpectPhasesGoldenText(Written(), "phases_cubic.inp");
  // Saving again adds nothing.
  const int constraints = Model->ConstraintCount();
  Form->Show();
  Form->DirtyPhase(nullptr);
  ASSERT_TRUE(Form->SaveChanges());
  EXPECT_EQ(Model->ConstraintCount(), constraints);
}

// Saved with a refined a, a cell of each class gets the constraints its
// class leads from a, and no other.
TEST_F(PhasesWindow, SavingARefinedATiesTheCellValuesItsClassLeadsFromA) {
  const struct {
    const char* Symbol;
    std::set<TPhaseParam> Led;
  } cases[] = {
      {"P N M A", {}},          {"P 4/M M M", {ppB}}, {"P 3", {ppB, ppGamma}}, {"P 63/M M C", {ppB, ppGamma}},
      {"F M -3 M", {ppB, ppC}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Symbol);
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Show(1);
    SetGroup(c.Symbol);
    Form->aEdit->SetText("5.7");
    Form->aCheckBox->SetChecked(true);
    Form->ButtonOKClick(nullptr);
    const TParameterList& l = Model->Parameters;
    for (const TPhaseParam t : {ppB, ppC, ppAlpha, ppBeta, ppGamma}) {
      const int k = l.FindConstraintBySecond(PhaseParam(TPhaseNo(2), t));
      EXPECT_EQ(k >= 0 && l.Constraints[static_cast<std::size_t>(k)]->First.HasAddress(PhaseParam(TPhaseNo(2), ppA)),
                c.Led.count(t) == 1)
          << t;
    }
  }
}

// The B values of Sr1 and Ti1 share one code (a constraint led by Sr1's).
// O1 is moved to the top with its x ticked; then Sr1 is deleted: flags and
// the constraint go with their atoms, and the deleted leader's dependant
// refines on its own.
TEST_F(PhasesWindow, MovedAndDeletedAtomsKeepTheirFlagsAndConstraints) {
  Show();
  ASSERT_GE(Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(2), apB)), 0);
  Tick(TAtomColumn::XVary, 3, true);
  Form->GridMoveRow(3, 1);
  EXPECT_EQ(Form->GridCell(TAtomColumn::Name, 1), "O1");
  EXPECT_TRUE(Form->CellChecked(TAtomColumn::BVary, 2)) << "Sr1's B box moved with its row";
  ASSERT_TRUE(Form->SaveChanges());
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Label, "O1  ");
  EXPECT_TRUE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(1), apX)));
  int k = Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(3), apB));
  ASSERT_GE(k, 0);
  EXPECT_TRUE(Model->Parameters.Constraints[static_cast<std::size_t>(k)]->First.HasAddress(
      AtomParam(TPhaseNo(1), TAtomNo(2), apB)));

  Form->SetGridRow(2);
  {
    const TDeletesLetGo letGo;
    Form->DeleteAtom1->Click();
  }
  EXPECT_EQ(Form->GridRowCount(), 3);
  ASSERT_TRUE(Form->SaveChanges());
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->AtomCount(), 2);
  for (const auto& c : Model->Parameters.Constraints)
    EXPECT_FALSE(c->First.Kind == pkAtom && c->First.Address.Phase() == TPhaseNo(1))
        << "the deleted leader's constraint went";
  EXPECT_TRUE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(2), apB))) << "Ti1, now atom 2, refines its B alone";
  EXPECT_TRUE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(1), apX)));
  for (const auto t : ParamTypes(apX, apB23))
    EXPECT_FALSE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(3), t))) << "no atom 3 any more";
  ExpectPhasesGoldenText(Written(), "phases_move_delete_atoms.inp");
}

TEST_F(PhasesWindow, CancelNoAndRefusedValuesLeaveTheFileAsItWas) {
  TDialogResponder answers;
  Show();
  auto edit = [&] {
    Form->PhaseTitleEdit->SetText("changed");
    Form->SetGridRow(1);
    const TDeletesLetGo letGo;
    Form->DeleteAtom1->Click();
  };
  // Cancel.
  edit();
  Form->ButtonCancelClick(nullptr);
  EXPECT_EQ(Written(), Before);
  // No on a tab change.
  Show();
  edit();
  answers.Answer(mrNo);
  bool allow = false;
  Form->TabControl1Changing(Form->TabControl1, allow);
  EXPECT_TRUE(allow);
  EXPECT_TRUE(answers.Saw("Keep Changes?"));
  EXPECT_EQ(Written(), Before);
  // Cancel on closing keeps the window and the page.
  Show();
  edit();
  answers.Answer(mrCancel);
  bool canClose = true;
  Form->FormCloseQuery(Form.get(), canClose);
  EXPECT_FALSE(canClose);
  EXPECT_TRUE(Form->Dirty());
  EXPECT_EQ(Written(), Before);
  Form->ButtonCancelClick(nullptr);

  // A value that does not convert is refused by name and nothing is stored.
  struct Case {
    const char* What;
    std::function<void()> Set;
    const char* Fragment;
  } cases[] = {
      {"cell", [&] { Form->aEdit->SetText("8.48a"); }, "\"8.48a\" in a is not a number."},
      {"empty occupancy", [&] { Form->SetGridCell(TAtomColumn::N, 2, ""); },
       "Please enter a number for n of atom 2 (Ti1)."},
      {"grid cell", [&] { Form->SetGridCell(TAtomColumn::X, 3, "0.5x"); },
       "\"0.5x\" in x of atom 3 (O1) is not a number."},
      {"Z", [&] { Form->ZEdit->SetText("1.5"); }, "\"1.5\" in Z is not a whole number."},
      // Once taken without a word.
      {"a negative cell length", [&] { Form->aEdit->SetText("-3.8"); }, "\"-3.8\" in a must be at least 0.1."},
  };
  for (const Case& c : cases) {
    Show();
    Form->PhaseTitleEdit->SetText("changed");
    c.Set();
    answers.Clear();
    Form->ButtonOKClick(nullptr);
    EXPECT_TRUE(answers.Saw(c.Fragment)) << c.What << ": " << (answers.Count() ? answers.Last().Text : "");
    EXPECT_TRUE(Form->Dirty()) << c.What;
    EXPECT_EQ(Written(), Before) << c.What;
    Form->ButtonCancelClick(nullptr);
  }
}

TEST_F(PhasesWindow, LeBailSavesNoAtomRefinementAndNoThermalFactor) {
  Show();
  Form->cbCalcMethod->UserSelected(1);
  EXPECT_FALSE(Form->GridEnabled());
  EXPECT_TRUE(Form->cbRecycle->Visible());
  Form->IsoThermalEdit->SetText("1.5");
  Form->cbRecycle->SetChecked(true);
  ASSERT_TRUE(Form->SaveChanges());
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->CalcMethod, 1);
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->IsoThermal, 0);
  EXPECT_EQ(Model->RecycleLeBail, 1);
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(3))
    for (const auto t : ParamTypes(apX, apB23))
      EXPECT_FALSE(Model->IsRefined(AtomParam(TPhaseNo(1), a, t))) << a << " " << AtomParameterName(t);
  Form->cbCalcMethod->UserSelected(0);
  EXPECT_TRUE(Form->GridEnabled());
  EXPECT_FALSE(Form->cbRecycle->Visible());
}

// A value dropped onto another one asks for the factor; the constraint goes
// into the model at once, between the atoms the rows stand for, and follows
// them when rows are moved or deleted before the page is saved.
TEST_F(PhasesWindow, DraggingOneValueOntoAnotherConstrainsThem) {
  TDialogResponder answers;
  Show();
  Tick(TAtomColumn::XVary, 1, true);   // x of Sr1
  Tick(TAtomColumn::YVary, 3, false);  // y of O1: not refined, so no drop there
  auto centre = [&](TAtomColumn c, int r) {
    const TRect rc = Form->GridCellRect(c, r);
    return TPoint{(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
  };
  bool accept = true;
  TPoint to = centre(TAtomColumn::Y, 3);
  TObject* grid = Form->FindComponent("AtomGrid");
  ASSERT_NE(grid, nullptr);
  Form->AtomGridDragOver(grid, grid, to.X, to.Y, dsDragMove, accept);
  EXPECT_FALSE(accept) << "the target's box is not ticked";
  Tick(TAtomColumn::XVary, 3, true);
  TPoint from = centre(TAtomColumn::X, 1);
  Form->AtomGridMouseDown(grid, mbLeft, {}, from.X, from.Y);
  to = centre(TAtomColumn::X, 3);
  answers.AnswerText("-1.0");
  Form->AtomGridDragDrop(grid, grid, to.X, to.Y);
  ASSERT_EQ(answers.Count(), 1u);
  EXPECT_EQ(answers.Last().Caption, "Atomic Constraints");
  EXPECT_EQ(answers.Last().Text, "O1 ( x )  =  Sr1 ( x ) *   ");
  EXPECT_EQ(answers.Last().Default, "1.0");
  {
    const int k = Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(3), apX));
    ASSERT_GE(k, 0) << "made at the drop";
    EXPECT_TRUE(Model->Parameters.Constraints[static_cast<std::size_t>(k)]->First.HasAddress(
        AtomParam(TPhaseNo(1), TAtomNo(1), apX)));
    EXPECT_FLOAT_EQ(Model->Parameters.Constraints[static_cast<std::size_t>(k)]->Second.Multiplier, -1.0f);
    EXPECT_TRUE(ModelChanged);
  }
  // Sr1 moves below Ti1 before the page is saved.
  Form->SetGridRow(1);
  {
    const TDeletesLetGo letGo;
    Form->Cut1->Click();
  }
  Form->AddAtom1Click(nullptr);
  Form->SetGridRow(3);
  Form->PasteAtomRow(TTestRemoval::Consent());
  Form->SetGridCell(TAtomColumn::Type, 3, "SR");
  Tick(TAtomColumn::XVary, 3, true);
  ASSERT_TRUE(Form->SaveChanges());
  // The cut row's constraint went with it; the pasted row is a new atom.
  EXPECT_LT(Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(2), apX)), 0);

  // Again without moving: the constraint is made.
  Show();
  Tick(TAtomColumn::XVary, 1, true);
  Tick(TAtomColumn::XVary, 2, true);
  from = centre(TAtomColumn::X, 1);
  Form->AtomGridMouseDown(grid, mbLeft, {}, from.X, from.Y);
  to = centre(TAtomColumn::X, 2);
  answers.AnswerText("-1.0");
  Form->AtomGridDragDrop(grid, grid, to.X, to.Y);
  EXPECT_GE(Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(2), apX)), 0);
  ASSERT_TRUE(Form->SaveChanges());
  const int k = Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(2), apX));
  ASSERT_GE(k, 0);
  EXPECT_TRUE(Model->Parameters.Constraints[static_cast<std::size_t>(k)]->First.HasAddress(
      AtomParam(TPhaseNo(1), TAtomNo(1), apX)));
  EXPECT_FLOAT_EQ(Model->Parameters.Constraints[static_cast<std::size_t>(k)]->Second.Multiplier, -1.0f);
}

TEST_F(PhasesWindow, PhaseCommandsAndTheirEnabling) {
  Show();
  Form->PopupMenu2Popup(nullptr);
  EXPECT_TRUE(Form->New1->Enabled());
  EXPECT_TRUE(Form->Delete1->Enabled());
  while (Model->PhaseCount() < 8) Form->New1Click(nullptr);
  EXPECT_EQ(Form->TabControl1->Tabs()->Count(), 8);
  EXPECT_EQ(Form->CurrentPhase(), 8);
  EXPECT_EQ(Form->GridRowCount(), 2) << "a phase without atoms shows one empty row";
  EXPECT_EQ(Form->GridCell(TAtomColumn::Number, 1), "1");
  Form->PopupMenu2Popup(nullptr);
  EXPECT_FALSE(Form->New1->Enabled());
  EXPECT_FALSE(Form->ReadfromInputfile1->Enabled());
  EXPECT_FALSE(Form->ReadPhasefromCIFFile1->Enabled());
  // A page of a phase without atoms saves no atom from its empty row.
  Form->PhaseTitleEdit->SetText("eighth");
  ASSERT_TRUE(Form->SaveChanges());
  EXPECT_EQ(Model->Phase(TPhaseNo(8))->AtomCount(), 0);
  {
    TDialogResponder letGo;
    letGo.OnRequest = [](const TDialogRequest&) { return TDialogAnswer{mrYes, "", true}; };
    while (Model->PhaseCount() > 1) Form->Delete1->Click();
  }
  Form->PopupMenu2Popup(nullptr);
  EXPECT_FALSE(Form->Delete1->Enabled());
  {
    // The last phase stays, asked nothing.
    TDialogResponder asked;
    Form->Delete1->Click();
    EXPECT_EQ(asked.Count(), 0u);
  }
  EXPECT_EQ(Model->PhaseCount(), 1);
}

// Clear shows a new phase's numbers as the desktop's user writes them, and
// OK stores them as shown.
TEST_F(PhasesWindow, ClearShowsANewPhasesNumbersAsTheDesktopWritesThem) {
  Show();
  {
    // Cleared: Yes to the question.
    TDialogResponder letGo;
    letGo.OnRequest = [](const TDialogRequest&) { return TDialogAnswer{mrYes, "", true}; };
    Form->Clear1->Click();
    ASSERT_EQ(letGo.Count(), 1u);
  }
  const std::pair<TEdit*, const char*> shown[] = {{Form->aEdit, "3.8"},          {Form->bEdit, "3.8"},
                                                  {Form->cEdit, "3.8"},          {Form->alphaEdit, "90.0"},
                                                  {Form->betaEdit, "90.0"},      {Form->gammaEdit, "90.0"},
                                                  {Form->PhaseScaleEdit, "0.0"}, {Form->IsoThermalEdit, "0.0"}};
  for (const auto& [box, text] : shown) EXPECT_EQ(box->Text(), Shown(text)) << box->Name();
  ASSERT_TRUE(Form->SaveChanges());
  const TPhase& p = *Model->Phase(TPhaseNo(1));
  EXPECT_EQ(p.A, 3.8f);
  EXPECT_EQ(p.Gamma.Degrees(), 90.0f);
  EXPECT_EQ(p.Scale, 0.0f);
}

// A paste over a row that holds an atom replaces that atom only after a Yes
// to the question a delete asks (No, its default, keeps it); the atom pasted
// carries the refinement ticks of the row it was copied from, and what the
// model tied to the replaced atom (its refinements, a constraint) goes with
// it when the page is saved. (Once the atom was replaced unasked and the
// pasted one kept its ticks.)
TEST_F(PhasesWindow, APasteOverAnAtomAsksAndThePastedAtomCarriesItsOwnTicks) {
  const struct {
    const char* What;
    int Answer;
    std::vector<std::string> Names;
    bool XTicked, BTicked;  // row 2's, on the page and in the model once saved
    bool Tied;              // the constraint on Ti1's x
  } cases[] = {{"No", mrNo, {"Sr1", "Ti1", "O1"}, true, true, true},
               {"Yes", mrYes, {"Sr1", "O1", "O1"}, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Model->Parameters.AddConstraint(TParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 1),
                                    TParameter(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 1));
    Show();
    ASSERT_TRUE(Form->CellChecked(TAtomColumn::BVary, 2));
    ASSERT_FALSE(Form->CellChecked(TAtomColumn::BVary, 3));
    Tick(TAtomColumn::XVary, 2, true);
    Form->SetGridRow(3);
    Form->Copy1Click(nullptr);
    Form->SetGridRow(2);
    TDialogResponder answers;
    answers.Answer(c.Answer);
    for (int i = 0; i < Form->PopupMenu1->Items()->Count(); ++i)
      if (Form->PopupMenu1->Items()->Items(i)->Caption() == "Paste") Form->PopupMenu1->Items()->Items(i)->Click();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().Text,
              "Are you sure you want to replace atom 2 (Ti1) by the pasted atom (O1)? The model loses it when the page "
              "is saved with OK.");
    EXPECT_TRUE(answers.Last().KeepsByDefault);
    std::vector<std::string> names;
    for (int r = 1; r < Form->GridRowCount(); ++r) names.push_back(Trim(Form->GridCell(TAtomColumn::Name, r)));
    EXPECT_EQ(names, c.Names);
    EXPECT_EQ(Form->CellChecked(TAtomColumn::XVary, 2), c.XTicked);
    EXPECT_EQ(Form->CellChecked(TAtomColumn::BVary, 2), c.BTicked);
    ASSERT_TRUE(Form->SaveChanges());
    EXPECT_EQ(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(2), apB)), c.BTicked);
    EXPECT_EQ(Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(2), apX)) >= 0, c.Tied);
  }
}

TEST_F(PhasesWindow, FullOccupancyIsTheSiteOverTheGeneralMultiplicity) {
  Show();
  Form->SetGridCell(TAtomColumn::N, 3, "0.9");
  Form->SetGridRow(3);
  Form->SetOccupancyClick(nullptr);
  EXPECT_EQ(Form->GridCell(TAtomColumn::N, 3), Shown("0.06250")) << "3 of 48";
  Form->SetAllOccupanciesClick(nullptr);
  EXPECT_EQ(Form->GridCell(TAtomColumn::N, 1), Shown("0.02083"));
  SetGroup("NOT A GROUP");
  Form->SetAllOccupanciesClick(nullptr);
  EXPECT_EQ(Form->GridCell(TAtomColumn::N, 2), Shown("0.0"));
}

// The Mult column follows each atom's site as its position is typed and as
// the space group changes. An occupancy changes only by the two full
// occupancy commands: one shown (as read, as typed, as a command left it)
// stays whatever moves the site, and only one never given (a new atom's
// empty cell) takes the full occupancy of the site its position gives.
// (Once a position typed or a space group chosen rewrote every occupancy
// that showed the full one of its old site.)
TEST_F(PhasesWindow, MultiplicityFollowsTheSiteAndAnOccupancyShownStays) {
  struct TCase {
    const char* What;
    std::function<void()> Do;
    int Row;
    const char* Mult;
    const char* N;
  };
  const TCase cases[] = {
      {"a new atom's position typed",
       [this] {
         Form->AddAtom1Click(nullptr);
         Form->SetGridCell(TAtomColumn::Name, 4, "O2");
         Form->SetGridCell(TAtomColumn::Type, 4, Form->GridCell(TAtomColumn::Type, 3));
         Form->SetGridCell(TAtomColumn::B, 4, Shown("0.5"));
         for (const auto& [c, v] : {std::pair{TAtomColumn::X, "0.5"}, {TAtomColumn::Y, "0.5"}, {TAtomColumn::Z, "0"}})
           atomgridinput::TypeIntoCell(Form.get(), c, 4, v);
       },
       4, "3", "0.06250"},
      {"a full site's position typed (O1 to 1/2 1/2 1/2)",
       [this] { atomgridinput::TypeIntoCell(Form.get(), TAtomColumn::Z, 3, "0.5"); }, 3, "1", "0.06250"},
      {"an occupancy set full by the command, then the position typed",
       [this] {
         Form->SetGridRow(3);
         Form->SetOccupancyClick(nullptr);
         atomgridinput::TypeIntoCell(Form.get(), TAtomColumn::Z, 3, "0.5");
       },
       3, "1", "0.06250"},
      {"a partly filled site's position typed",
       [this] {
         Form->SetGridCell(TAtomColumn::N, 3, Typed("0,03"));
         atomgridinput::TypeIntoCell(Form.get(), TAtomColumn::Z, 3, "0.5");
       },
       3, "1", "0.03"},
      {"the space group changed to P 1 (Sr1 filled its site)", [this] { SetGroup("P 1"); }, 1, "1", "0.02083"},
      {"the space group changed to P 1, then the command",
       [this] {
         SetGroup("P 1");
         Form->SetGridRow(1);
         Form->SetOccupancyClick(nullptr);
       },
       1, "1", "1.00000"},
      {"the space group typed by its number (P 1)",
       [this] {
         Form->SpaceGroupEdit->SetText("1");
         char enter = '\r';
         Form->SpaceGroupEditKeyPress(Form->SpaceGroupEdit, enter);
       },
       2, "1", "0.02083"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Each on the example as read.
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Show();
    c.Do();
    guitest::ProcessEvents();
    EXPECT_EQ(Form->GridCell(TAtomColumn::Mult, c.Row), c.Mult);
    EXPECT_EQ(Trim(Form->GridCell(TAtomColumn::N, c.Row)), Shown(c.N));
    // The model takes the occupancy shown.
    ASSERT_TRUE(Form->SaveChanges());
    const TAtom* atom = Model->Phase(TPhaseNo(1))->Atom(TAtomNo::Of(c.Row).value());
    ASSERT_NE(atom, nullptr);
    double shown = 0;
    std::from_chars(c.N, c.N + std::strlen(c.N), shown);
    EXPECT_NEAR(*atom->Value(apN), shown, 5e-6);
  }
}

TEST_F(PhasesWindow, ReadsAPhaseOfAnotherInputFile) {
  // A file of three phases with their own titles.
  TRietveld three;
  ASSERT_TRUE(three.ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
  three.NewPhase()->Title = "Third";
  const std::string file = Dir.File("three.inp");
  ASSERT_TRUE(three.WriteInputFile(file));
  TDialogResponder answers;
  guitest::TCommonDialogResponder files;
  Show();
  for (const char* asked : {"2", "5", "x"}) {
    files.Do([&](TCommonDialog* d) {
      static_cast<TOpenDialog*>(d)->FileName = file;
      return true;
    });
    answers.AnswerText(asked);
    Form->ReadfromInputfile1Click(nullptr);
  }
  // A number the file has no phase of, or no number, is refused by name: no phase is read.
  ASSERT_EQ(Model->PhaseCount(), 3);
  EXPECT_TRUE(answers.Saw("\"5\" in the phase number must be at most 3."));
  EXPECT_TRUE(answers.Saw("\"x\" in the phase number is not a number."));
  EXPECT_EQ(answers.Requests()[0].Caption, "Phase Number");
  EXPECT_EQ(answers.Requests()[0].Text,
            "There are 3 phases.  Cubic test phase (perovskite type, a = 3.8) Rock-salt test phase (a = 5.64) Third "
            "Enter number:");
  EXPECT_EQ(Model->Phase(TPhaseNo(3))->Title, "Rock-salt test phase (a = 5.64)");
  EXPECT_EQ(Model->Phase(TPhaseNo(3))->AtomCount(), 2);
  EXPECT_EQ(Form->CurrentPhase(), 3);
}

TEST_F(PhasesWindow, ReadsACifAsANewPhaseAndABadOneAddsNone) {
  const std::string cif = Dir.Write("quartz.cif",
                                    "data_test\n"
                                    "_cell_length_a 4.9134\n_cell_length_b 4.9134\n_cell_length_c 5.4052\n"
                                    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n"
                                    "_symmetry_space_group_name_H-M 'P 32 2 1'\n"
                                    "_chemical_formula_structural SiO2\n"
                                    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                    "_atom_site_fract_y\n_atom_site_fract_z\n"
                                    "Si1 Si 0.4697 0.0 0.0\nO1 O 0.4133 0.2672 0.1188\n");
  const std::string bad = Dir.Write("bad.cif", "this is no CIF\n");
  // A cell and a space group without atoms: a phase to fit the cell of.
  const std::string cell = Dir.Write("cell.cif",
                                     "data_cell\n"
                                     "_cell_length_a 5.4631\n_cell_length_b 5.4631\n_cell_length_c 5.4631\n"
                                     "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                     "_cell_formula_units_Z 4\n_symmetry_space_group_name_H-M 'F m -3 m'\n");
  TDialogResponder answers;
  guitest::TCommonDialogResponder files;
  Show();
  for (const std::string& f : {cif, bad, cell})
    files.Do([f](TCommonDialog* d) {
      static_cast<TOpenDialog*>(d)->FileName = f;
      return true;
    });
  Form->ReadPhasefromCIFFile1Click(nullptr);
  ASSERT_EQ(Model->PhaseCount(), 3);
  EXPECT_EQ(Form->SpaceGroupEdit->Text(), "P 32 2 1");
  EXPECT_EQ(Form->SGLabel->Caption(), "Trigonal[Hex]");
  EXPECT_EQ(Form->GridCell(TAtomColumn::Name, 2), "O1");
  EXPECT_EQ(Form->gammaEdit->Text(), Shown("120.0"));
  Form->ReadPhasefromCIFFile1Click(nullptr);
  EXPECT_EQ(Model->PhaseCount(), 3);
  EXPECT_TRUE(answers.Saw("Invalid CIF file"));
  answers.Clear();
  Form->ReadPhasefromCIFFile1Click(nullptr);
  ASSERT_EQ(Model->PhaseCount(), 4);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{cell + " holds no atom sites: the phase takes its cell, Z and "
                                                             "space group, and no atoms were read."});
  EXPECT_EQ(Form->SpaceGroupEdit->Text(), "F M -3 M");
  EXPECT_EQ(Model->Phase(TPhaseNo(4))->SpaceGroup, "F m -3 m");
  EXPECT_EQ(Model->Phase(TPhaseNo(4))->AtomCount(), 0);
  EXPECT_EQ(Model->Phase(TPhaseNo(4))->Z, 4);
}

TEST_F(PhasesWindow, ASpreadsheetOfTheAtomsReadsBackOnceMore) {
  const std::string sheet = Dir.File("atoms.xlsx");
  guitest::TCommonDialogResponder files;
  TDialogResponder answers;
  Show();
  files.Do([&](TCommonDialog* d) {
    static_cast<TSaveDialog*>(d)->FileName = sheet;
    return true;
  });
  Form->SavetoExcelfile1Click(nullptr);
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = sheet;
    return true;
  });
  Form->ReadExcelClick(nullptr);
  const TPhase* p = Model->Phase(TPhaseNo(1));
  ASSERT_EQ(p->AtomCount(), 6);
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(3)) {
    const TAtom& copy = *p->Atoms[TAtomNo::OfIndex(a.Index() + 3)];
    EXPECT_EQ(copy.Label, p->Atom(a)->Label);
    EXPECT_EQ(copy.AtomType, p->Atom(a)->AtomType);
    EXPECT_FLOAT_EQ(copy.N, p->Atom(a)->N);
  }
  EXPECT_EQ(Form->GridRowCount(), 7);
  // A sheet with a cell that is not a number adds no atom.
  Form->SetGridCell(TAtomColumn::Y, 2, "half");
  files.Do([&](TCommonDialog* d) {
    static_cast<TSaveDialog*>(d)->FileName = sheet;
    return true;
  });
  Form->SavetoExcelfile1Click(nullptr);
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = sheet;
    return true;
  });
  Form->ReadExcelClick(nullptr);
  EXPECT_EQ(Model->Phase(TPhaseNo(1))->AtomCount(), 6);
  EXPECT_TRUE(answers.Saw("\"half\" is not a valid floating point value"));
  // The dialog offers the format written: a name of another format is
  // completed with it, and with all files chosen it is refused with the
  // reason, and nothing is written.
  answers.Clear();
  files.Do([&](TCommonDialog* d) {
    auto* save = static_cast<TSaveDialog*>(d);
    EXPECT_EQ(save->Filter.Text(), "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*");
    EXPECT_EQ(save->DefaultExt(), "xlsx");
    save->FileName = Dir.File("atoms.xls");
    return true;
  });
  Form->SavetoExcelfile1Click(nullptr);
  EXPECT_TRUE(FileExists(Dir.File("atoms.xls.xlsx")));
  files.Do([&](TCommonDialog* d) {
    auto* save = static_cast<TSaveDialog*>(d);
    save->FileName = Dir.File("atoms.xls");
    save->FilterIndex = 2;
    return true;
  });
  Form->SavetoExcelfile1Click(nullptr);
  EXPECT_TRUE(answers.Saw("\"atoms.xls\" is that of another format: a workbook is written as .xlsx"))
      << answers.Count();
  EXPECT_FALSE(FileExists(Dir.File("atoms.xls")));
}

// Every file the windows write reads back whole through the program's own
// reader; what one holds that the read does not take is said, naming it.
// Phase 1's first atom has anisotropic values; Sr1's B is refined.
TEST_F(PhasesWindow, EveryFileTheWindowsWriteReadsBackWholeOrSaysWhatItLeavesOut) {
  Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B11 = 0.01f;
  Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B23 = -0.002f;
  PhaseDatabase = Dir.File("data/phases.db");
  AtomDatabase = Dir.File("data/atoms.db");
  guitest::TCommonDialogResponder files;
  auto choose = [&](const std::string& file) { Choose(files, file); };
  // The atoms of phase p from number `from` on, each as label, type and its 11 values.
  auto atoms = [](const TRietveld& m, TPhaseNo p, int from, int count) {
    std::vector<std::string> out;
    for (const TAtomNo a : m.Phase(p)->AtomNumbers()) {
      if (a.Value() < from || a.Value() >= from + count) continue;
      const TAtom& atom = *m.Phase(p)->Atom(a);
      std::string s = atom.Label + "|" + atom.AtomType;
      for (const auto t : ParamTypes(apX, apB23)) s += "|" + RealToStrFixed(*atom.Value(t), 7, 5);
      out.push_back(s);
    }
    return out;
  };
  const std::vector<std::string> phase1 = atoms(*Model, TPhaseNo(1), 1, 3);
  struct TCase {
    const char* Pair;
    // Writes and reads back; the text and what came back, to compare with the original.
    std::function<std::vector<std::string>()> RoundTrip;
    std::vector<std::string> Expected;
    std::vector<std::string> Said;
  };
  // The database keeps no anisotropic values; its atoms come back with
  // their labels as the page saves them (Sr1, in its case).
  std::vector<std::string> isotropic;
  for (const TAtomNo a : NumbersUpTo<TAtomNo>(3)) {
    TAtom atom = *Model->Phase(TPhaseNo(1))->Atom(a);
    atom.B11 = atom.B23 = 0;
    std::string s = atom.Label + "|" + atom.AtomType;
    for (const auto t : ParamTypes(apX, apB23)) s += "|" + RealToStrFixed(*atom.Value(t), 7, 5);
    isotropic.push_back(s);
  }
  const TCase cases[] = {
      {"atom sheet: Save to Excel file, Read from Excel file",
       [&] {
         Show();
         choose(Dir.File("atoms.xlsx"));
         Form->SavetoExcelfile1Click(nullptr);
         choose(Dir.File("atoms.xlsx"));
         Form->ReadExcelClick(nullptr);
         for (const TAtomNo a : {TAtomNo(4), TAtomNo(5), TAtomNo(6)})
           for (const auto t : ParamTypes(apX, apB23))
             EXPECT_FALSE(Model->IsRefined(AtomParam(TPhaseNo(1), a, t)))
                 << "atom " << a << " type " << AtomParameterName(t);
         EXPECT_TRUE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(1), apB)))
             << "the atoms read were added; Sr1 keeps its own";
         return atoms(*Model, TPhaseNo(1), 4, 3);
       },
       phase1,
       {"3 atoms were read from atoms.xlsx; not read: its refine marks (the atoms were added unrefined)."}},
      {"phase database: Add to Database, Select from Database",
       [&] {
         Show();
         Form->AddtoDatabase1Click(nullptr);
         Show(1);
         SelectFirstDatabasePhase();
         return atoms(*Model, TPhaseNo(2), 1, 3);
       },
       isotropic,
       {"The database keeps no anisotropic displacements: B11 to B23 of 1 atom were not added with the phase."}},
      {"SHELX file: Export, Import",
       [&] {
         const std::string file = Dir.File("phase.ins");
         EXPECT_TRUE(ExportShelx(*Model, file));
         TRietveld back;
         EXPECT_TRUE(ImportShelx(back, file));
         std::vector<std::string> came{back.Title};
         for (const auto t : ParamTypes(ppA, ppGamma))
           came.push_back(RealToStrFixed(*back.Phase(TPhaseNo(1))->Value(t), 8, 4));
         return came;
       },
       {Utf8Truncate(Model->Title, 46), "  3.8000", "  3.8000", "  3.8000", " 90.0000", " 90.0000", " 90.0000"},
       {"Only the title and the cell of phase.ins were imported; not read: the title past its 46th character and its "
        "other 6 lines (lattice, symmetry, scattering types, atoms)."}},
      {"input file: Save, Open",
       [&] {
         const std::string text = Written();
         TRietveld back;
         EXPECT_TRUE(back.ReadInputFile(Dir.File("written.inp")));
         const std::string file = Dir.File("again.inp");
         EXPECT_TRUE(back.WriteInputFile(file));
         return std::vector<std::string>{TTempDir::Read(file) == text ? "same" : TTempDir::Read(file)};
       },
       {"same"},
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pair);
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B11 = 0.01f;
    Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->B23 = -0.002f;
    TDialogResponder said;
    EXPECT_EQ(c.RoundTrip(), c.Expected);
    EXPECT_EQ(said.Texts(), c.Said);
  }
  PhaseDatabase.clear();
  AtomDatabase.clear();
}

// Phase 1's atoms are refined (Sr1's x and B, O1's x; Ti1's B constrained
// to Sr1's). A row an import fills carries the imported atom's own state
// only: no refinement, constraint or vary box of the atom that had its
// number before, whatever the import; atoms an import adds beside the old
// ones leave the old ones' state alone.
TEST_F(PhasesWindow, ARowAnImportFillsCarriesOnlyTheImportedAtomsOwnState) {
  PhaseDatabase = Dir.File("data/phases.db");
  AtomDatabase = Dir.File("data/atoms.db");
  guitest::TCommonDialogResponder files;
  auto choose = [&](const std::string& file) { Choose(files, file); };
  const std::string three = "A1 O 0.1 0.2 0.3\nA2 O 0.2 0.3 0.4\nA3 O 0.3 0.4 0.5\nA4 O 0.4 0.5 0.6\n";
  struct TCase {
    const char* Import;
    std::function<void()> Run;
    int Phase;      // the phase the atoms went into
    int FirstRead;  // its first atom the import filled
    int Kept;       // atoms before it that keep their own state (refined before)
  };
  const TCase cases[] = {
      {"Read atoms from text file",
       [&] {
         choose(Dir.Write("atoms.txt", three));
         Form->ReadfromFile1Click(nullptr);
       },
       1, 1, 0},
      {"Read EXPO xyz file",
       [&] {
         choose(Dir.Write("atoms.xyz",
                          "EXPO\n label x y z type\nO1 0.1 0.2 0.3\nO2 0.2 0.3 0.4\nO3 0.3 0.4 0.5\n"
                          "O4 0.4 0.5 0.6\n"));
         Form->ReadEXPOxyzfile1Click(nullptr);
       },
       1, 1, 0},
      {"Read from Excel file",
       [&] {
         choose(Dir.File("atoms.xlsx"));
         Form->SavetoExcelfile1Click(nullptr);
         choose(Dir.File("atoms.xlsx"));
         Form->ReadExcelClick(nullptr);
       },
       1, 4, 3},
      {"Select from Database",
       [&] {
         Form->AddtoDatabase1Click(nullptr);
         SelectFirstDatabasePhase();
       },
       1, 1, 0},
      {"Read Phase from Input file",
       [&] {
         const std::string file = Dir.File("other.inp");
         EXPECT_TRUE(Model->WriteInputFile(file));
         choose(file);
         TDialogResponder answers;
         answers.AnswerText("1");
         Form->ReadfromInputfile1Click(nullptr);
       },
       3, 1, 0},
      {"Read Phase from CIF File",
       [&] {
         choose(Dir.Write("four.cif",
                          "data_four\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                          "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                          "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                          "_atom_site_fract_z\nA1 O 0.1 0.2 0.3\nA2 O 0.2 0.3 0.4\nA3 O 0.3 0.4 0.5\n"
                          "A4 O 0.4 0.5 0.6\n"));
         Form->ReadPhasefromCIFFile1Click(nullptr);
       },
       3, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Import);
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Form->TabControl1->SetTabIndex(0);
    Show();
    Tick(TAtomColumn::XVary, 1, true);
    Tick(TAtomColumn::XVary, 3, true);
    ASSERT_TRUE(Form->SaveChanges());
    ASSERT_TRUE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(3), apX)));
    ASSERT_GE(Model->Parameters.FindConstraintBySecond(AtomParam(TPhaseNo(1), TAtomNo(2), apB)), 0);
    TDialogResponder quiet;
    c.Run();
    EXPECT_EQ(Form->CurrentPhase(), c.Phase);
    const std::optional<TPhaseNo> p = TPhaseNo::Of(c.Phase);
    const TPhase& phase = *Model->Phase(p);
    ASSERT_GE(phase.AtomCount(), c.FirstRead + 2);
    for (const TAtomNo a : phase.AtomNumbers()) {
      if (a.Value() < c.FirstRead) continue;
      for (const auto t : ParamTypes(apX, apB23)) {
        EXPECT_FALSE(Model->IsRefined(AtomParam(*p, a, t))) << "atom " << a << " type " << AtomParameterName(t);
        EXPECT_FALSE(Form->CellChecked(VaryColumn(t), a.Value())) << "row " << a << " type " << AtomParameterName(t);
      }
    }
    if (c.Kept > 0) {
      EXPECT_TRUE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(1), apB)));
      EXPECT_TRUE(Model->IsRefined(AtomParam(TPhaseNo(1), TAtomNo(3), apX)));
      EXPECT_TRUE(Form->CellChecked(TAtomColumn::XVary, 3));
    }
  }
  PhaseDatabase.clear();
  AtomDatabase.clear();
}

// Read atoms from text file and Read EXPO xyz file read into a phase of the
// reader's own: a file read whole replaces the shown phase's atoms, each
// fully occupying its site in the phase's space group (P m -3 m: a general
// position 48 / 48, the origin 1 / 48), and leaves the rest of the phase; a
// file that cannot be read says why and leaves the model as it was.
TEST_F(PhasesWindow, AtomsReadFromAFileReplaceThePhasesAtomsOnlyWhenItReadsWhole) {
  guitest::TCommonDialogResponder files;
  const struct {
    const char* What;
    std::string File;
    void (TPhaseForm::*Command)(TObject*);
    const char* Said;  // the start of the refusal, or of the note of a read
    bool Read;
  } cases[] = {
      {"atom list", Dir.Write("a.txt", "Q1 O 0.11 0.22 0.33\nQ2 O 0 0 0\n"), &TPhaseForm::ReadfromFile1Click, nullptr,
       true},
      // Labels alone that name no element: their atoms' types are the labels, and that is said.
      {"EXPO", Dir.Write("a.xyz", "label x y z type\nQ1 0.11 0.22 0.33\nQ2 0 0 0\n"),
       &TPhaseForm::ReadEXPOxyzfile1Click, "a.xyz: The labels of lines 2-3 (\"Q1\", \"Q2\") name no element", true},
      {"atom list short of a value", Dir.Write("b.txt", "Q1 O 0.11 0.22 0.33\nQ2 O 0 0\n"),
       &TPhaseForm::ReadfromFile1Click, "Invalid atom file", false},
      {"EXPO with a word for a number", Dir.Write("b.xyz", "label x y z type\nQ1 0.11 0.22 0.33\nQ2 0 zero 0\n"),
       &TPhaseForm::ReadEXPOxyzfile1Click, "Invalid EXPO xyz file", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Form->TabControl1->SetTabIndex(0);
    Show();
    const TPhase& phase = *Model->Phase(TPhaseNo(1));
    ASSERT_EQ(phase.SpaceGroup, "P m -3 m");
    const std::string title = phase.Title, before = Written();
    const float a = phase.A;
    TDialogResponder answers;
    Choose(files, c.File);
    (Form.get()->*c.Command)(nullptr);
    if (c.Said) {
      ASSERT_EQ(answers.Count(), 1u);
      EXPECT_NE(answers.Last().Text.find(c.Said), std::string::npos) << answers.Last().Text;
    } else {
      EXPECT_EQ(answers.Count(), 0u);
    }
    if (!c.Read) {
      EXPECT_EQ(Written(), before);
      continue;
    }
    ASSERT_EQ(phase.AtomCount(), 2);
    EXPECT_EQ(phase.Atom(TAtomNo(1))->Label, "Q1  ");
    EXPECT_FLOAT_EQ(phase.Atom(TAtomNo(1))->Position[2], 0.33f);
    EXPECT_FLOAT_EQ(phase.Atom(TAtomNo(1))->N, 1.0f);
    EXPECT_FLOAT_EQ(phase.Atom(TAtomNo(2))->N, 1.0f / 48);
    EXPECT_EQ(phase.Title, title);
    EXPECT_EQ(phase.A, a);
    EXPECT_EQ(Form->GridCell(TAtomColumn::Name, 2), "Q2");
  }
}

// Every command of the window that changes the model at once (a phase
// made, deleted or read, atoms read, a constraint dragged, a page stored on
// leaving it): Cancel gives the model back as it was when the window opened.
TEST_F(PhasesWindow, CancelLeavesTheModelAsItWasWhenTheWindowOpened) {
  PhaseDatabase = Dir.File("data/phases.db");
  AtomDatabase = Dir.File("data/atoms.db");
  guitest::TCommonDialogResponder files;
  auto choose = [&](const std::string& file) { Choose(files, file); };
  struct TCase {
    const char* Command;
    std::function<void()> Run;
  };
  const TCase cases[] = {
      {"New", [&] { Form->New1->Click(); }},
      {"Delete",
       [&] {
         TDialogResponder answers;
         answers.Answer(mrYes);
         Form->Delete1->Click();
       }},
      {"Read Phase from CIF File",
       [&] {
         choose(Dir.Write("one.cif",
                          "data_one\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                          "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                          "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                          "_atom_site_fract_z\nA1 O 0.1 0.2 0.3\n"));
         Form->ReadPhasefromCIFFile1Click(nullptr);
       }},
      {"Read Phase from Input file",
       [&] {
         choose(PhasesSource() + "examples/two-phase.inp");
         TDialogResponder answers;
         answers.AnswerText("2");
         Form->ReadfromInputfile1Click(nullptr);
       }},
      {"Read atoms from text file",
       [&] {
         choose(Dir.Write("atoms.txt", "A1 O 0.1 0.2 0.3\nA2 O 0.2 0.3 0.4\n"));
         Form->ReadfromFile1Click(nullptr);
       }},
      {"Read EXPO xyz file",
       [&] {
         choose(Dir.Write("atoms.xyz", "EXPO\n label x y z type\nO1 0.1 0.2 0.3\nO2 0.2 0.3 0.4\n"));
         Form->ReadEXPOxyzfile1Click(nullptr);
       }},
      {"Read from Excel file",
       [&] {
         choose(Dir.File("atoms.xlsx"));
         Form->SavetoExcelfile1Click(nullptr);
         choose(Dir.File("atoms.xlsx"));
         TDialogResponder quiet;
         Form->ReadExcelClick(nullptr);
       }},
      {"Select from Database",
       [&] {
         Form->AddtoDatabase1Click(nullptr);
         Show(1);
         TDialogResponder quiet;
         SelectFirstDatabasePhase();
       }},
      {"a constraint dragged from one atom's x onto another's",
       [&] {
         TObject* grid = Form->FindComponent("AtomGrid");
         Tick(TAtomColumn::XVary, 1, true);
         Tick(TAtomColumn::XVary, 3, true);
         const TRect from = Form->GridCellRect(TAtomColumn::X, 1), to = Form->GridCellRect(TAtomColumn::X, 3);
         TDialogResponder answers;
         answers.AnswerText("0.5");
         Form->AtomGridMouseDown(grid, mbLeft, {}, from.Left + 2, from.Top + 2);
         Form->AtomGridDragDrop(grid, grid, to.Left + 2, to.Top + 2);
       }},
      {"a page kept on leaving it for another tab",
       [&] {
         Form->PhaseTitleEdit->SetText("typed title");
         ASSERT_TRUE(Form->Dirty());
         TDialogResponder answers;
         answers.Answer(mrYes);
         bool allow = false;
         Form->TabControl1Changing(Form->TabControl1, allow);
         ASSERT_TRUE(allow);
         Form->TabControl1->SetTabIndex(1);
         Form->TabControl1Change(Form->TabControl1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
    Form->TabControl1->SetTabIndex(0);
    Show();
    Form->PopupMenu2Popup(nullptr);
    const std::optional<std::string> opened = Model->FileImage();
    c.Run();
    ASSERT_NE(Model->FileImage(), opened);
    TDialogResponder said;
    guitest::Click(Form->ButtonCancel, 5, 5);
    EXPECT_EQ(Model->FileImage(), opened);
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(said.Count(), 0u) << said.Last().Text;
  }

  // Another window's change after the window's own: Cancel takes back
  // neither, and says so.
  ASSERT_TRUE(Model->ReadInputFile(PhasesSource() + "examples/two-phase.inp"));
  Show();
  Form->PopupMenu2Popup(nullptr);
  Form->New1->Click();
  Model->Histogram(THistogramNo(1))->Zero = 0.125f;
  TDialogResponder said;
  guitest::Click(Form->ButtonCancel, 5, 5);
  EXPECT_EQ(Model->PhaseCount(), 3);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Zero, 0.125f);
  EXPECT_FALSE(Form->Visible());
  ASSERT_EQ(said.Count(), 1u);
  EXPECT_NE(said.Last().Text.find("changed in another window"), std::string::npos) << said.Last().Text;
  PhaseDatabase.clear();
  AtomDatabase.clear();
}

TEST_F(PhasesWindow, XyzTransformationChangesOnlyTheGrid) {
  guitest::TModalResponder modal;
  Show();
  Form->SetGridCell(TAtomColumn::X, 3, "0.25");
  modal.Answer(mrOk);
  Form->XYZtransformation1Click(nullptr);
  EXPECT_EQ(Form->GridCell(TAtomColumn::X, 3), Shown("0.25000")) << "the identity only reformats";
  // x and y swapped, z shifted by 1/2.
  modal.Do([](TCustomForm* f) {
    auto* t = static_cast<TFormTrans*>(f);
    t->edxx->SetText("0");
    t->edxy->SetText("1");
    t->edyx->SetText("1");
    t->edyy->SetText("0");
    t->edzt->SetText("0.5");
    t->btOK->Click();
    return mrOk;
  });
  Form->XYZtransformation1Click(nullptr);
  EXPECT_EQ(Form->GridCell(TAtomColumn::X, 3), Shown("0.50000"));
  EXPECT_EQ(Form->GridCell(TAtomColumn::Y, 3), Shown("0.25000"));
  EXPECT_EQ(Form->GridCell(TAtomColumn::Z, 3), Shown("0.50000"));
  EXPECT_EQ(Written(), Before);
}

// A number beyond single range in the transformation: typing passes over
// it (the determinant stays that of the last readable matrix, nothing is
// reported), and OK reports it and keeps the dialog open, so the atoms are
// not moved by the old matrix and the transformation keeps its values.
TEST_F(PhasesWindow, XyzTransformationWithANumberBeyondRangeTransformsNothing) {
  guitest::TModalResponder modal;
  TDialogResponder answers;
  Show();
  Form->SetGridCell(TAtomColumn::X, 3, "0.25");
  int modalAfterOk = -1;
  modal.Do([&](TCustomForm* f) {
    auto* t = static_cast<TFormTrans*>(f);
    t->edyy->SetText("2");
    guitest::Key(t->edyy, VK_END);
    EXPECT_EQ(t->lbdeter->Caption(), "2");
    t->edzt->SetText("1e39");
    t->edxx->SetText("3");
    guitest::Key(t->edxx, VK_END);
    EXPECT_EQ(answers.Count(), 0u) << "typing reports nothing";
    EXPECT_EQ(t->lbdeter->Caption(), "2");
    guitest::Click(t->btOK, 5, 5);
    modalAfterOk = f->ModalResult();
    return mrCancel;
  });
  Form->XYZtransformation1Click(nullptr);
  EXPECT_EQ(modalAfterOk, mrNone) << "the dialog stays open";
  EXPECT_EQ(answers.Count(), 1u);
  EXPECT_TRUE(answers.Saw("\"1e39\" in Znew, T is too large: the field keeps numbers up to 3.402823E38 in size."));
  EXPECT_EQ(Form->GridCell(TAtomColumn::X, 3), "0.25") << "not transformed";
  EXPECT_EQ(Transformation->Value(1, 1), 1);
  EXPECT_EQ(Transformation->Value(2, 2), 1);
  EXPECT_EQ(Transformation->Value(3, 4), 0);
}

// The atom grid's menu holds its commands and no others (the periodic table
// is not reached from it).
// Three different angles of a triclinic cell each keep their own edit and
// place: shown, typed and saved, and through the phase database into the
// other phase.
TEST_F(PhasesWindow, EachCellAngleKeepsItsOwnEditAndPlace) {
  PhaseDatabase = Dir.File("data/phases.db");
  AtomDatabase = Dir.File("data/atoms.db");
  TPhase& first = *Model->Phase(TPhaseNo(1));
  first.SpaceGroup = "P 1";
  first.Alpha = TDegreesF(81.5f);
  first.Beta = TDegreesF(97.25f);
  first.Gamma = TDegreesF(113.75f);
  auto shown = [&] {
    return std::vector<std::string>{Form->alphaEdit->Text(), Form->betaEdit->Text(), Form->gammaEdit->Text()};
  };
  auto angles = [&](TPhaseNo p) {
    const TPhase& phase = *Model->Phase(p);
    return std::vector<float>{phase.Alpha.Degrees(), phase.Beta.Degrees(), phase.Gamma.Degrees()};
  };
  Show();
  EXPECT_EQ(shown(), (std::vector<std::string>{Shown("81.50000"), Shown("97.25000"), Shown("113.75000")}));

  Form->alphaEdit->SetText("80.25");
  Form->betaEdit->SetText("99.5");
  Form->gammaEdit->SetText("110.125");
  ASSERT_TRUE(Form->SaveChanges());
  EXPECT_EQ(angles(TPhaseNo(1)), (std::vector<float>{80.25f, 99.5f, 110.125f}));

  Form->AddtoDatabase1Click(nullptr);
  Show(1);
  SelectFirstDatabasePhase();
  EXPECT_EQ(Model->Phase(TPhaseNo(2))->SpaceGroup, "P 1");
  EXPECT_EQ(angles(TPhaseNo(2)), (std::vector<float>{80.25f, 99.5f, 110.125f}));
  EXPECT_EQ(shown(), (std::vector<std::string>{Shown("80.25000"), Shown("99.50000"), Shown("110.12500")}));
  PhaseDatabase.clear();
  AtomDatabase.clear();
}

TEST_F(PhasesWindow, TheAtomGridMenuHoldsItsCommandsInOrder) {
  Show();
  std::vector<std::string> captions;
  TTBCustomItem* items = Form->PopupMenu1->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (!items->Items(i)->Caption().empty()) captions.push_back(items->Items(i)->Caption());
  const std::vector<std::string> expected = {"Cut",
                                             "Copy",
                                             "Paste",
                                             "Add Atom",
                                             "Delete Atom",
                                             "Set atom occupancy to full",
                                             "Set all atoms to full occupancies",
                                             "Read atoms from text file",
                                             "Read EXPO xyz file",
                                             "Read from Excel file",
                                             "Save to Excel file",
                                             "XYZ transformation"};
  EXPECT_EQ(captions, expected);
}

// The picture is of the drawing, the same on every desktop: its boxes
// show their numbers with the point.
TEST_F(PhasesWindow, MatchesTheReviewedPicture) {
  const typedtext::TFixedDesktopSeparator point('.');
  Form->SetBounds(0, 0, 780, 480);
  Show();
  TBitmap image;
  ASSERT_TRUE(guitest::ControlPicture(Form.get(), image));
  ExpectMatchesGoldenIn("tests/app/golden", image, "phases_window.png");
}

TEST(XyzTransformationDialog, ShowsTheTransformationAndItsDeterminant) {
  guitest::EnsureGui();
  TTransformation t;
  t.SetIdentity();
  Transformation = &t;
  TFormTrans form(nullptr);
  form.FormShow(nullptr);
  EXPECT_EQ(form.edxx->Text(), Shown("1.0000"));
  EXPECT_EQ(form.edxy->Text(), Shown("0.0000"));
  EXPECT_EQ(form.edzt->Text(), Shown("0.0000"));
  EXPECT_EQ(form.lbdeter->Caption(), "1");
  // A singular matrix is accepted; typing shows its determinant.
  form.edyy->SetText("0");
  uint16_t key = '0';
  form.EditKeyUp(form.edyy, key, {});
  EXPECT_EQ(form.lbdeter->Caption(), "0");
  // A text that is no number is refused by name, where it was once taken as 0.
  form.edxt->SetText("abc");
  {
    TDialogResponder answers;
    form.btOKClick(nullptr);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"\"abc\" in Xnew, T is not a number."});
  }
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_EQ(t.Value(2, 2), 1);
  form.edxt->SetText(std::string("0") + DesktopDecimalSeparator() + "25");
  form.btOKClick(nullptr);
  EXPECT_EQ(t.Value(2, 2), 0);
  EXPECT_EQ(t.Value(1, 4), 0.25);
  // Cancel after typing keeps the transformation.
  form.FormShow(nullptr);
  form.edxx->SetText("3");
  form.EditKeyUp(form.edxx, key, {});
  EXPECT_EQ(form.lbdeter->Caption(), "0");
  EXPECT_EQ(t.Value(1, 1), 1);
  Transformation = nullptr;
}

}  // namespace
