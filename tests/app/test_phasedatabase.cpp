// Tests of the phase database: adding, listing, selecting and deleting phases, and unusable files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/state/programstate.h"
#include "model/crystal.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/messages.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/typedtext.h"

namespace {

std::string Source() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

class PhaseDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    Model = new TRietveld;
    FillSpaceGroupTable();
    if (!ScatterSymbols) ScatterSymbols = new TStringList;
    AcceptChanges = false;
    ASSERT_TRUE(Model->ReadInputFile(Source() + "examples/two-phase.inp"));
    PhaseDatabase = Dir.File("data/phases.db");
    AtomDatabase = Dir.File("data/atoms.db");
    Before = Written();
    Form = std::make_unique<TPhaseForm>(nullptr);
    Form->Show();
  }
  void TearDown() override {
    Form.reset();
    delete Model;
    Model = nullptr;
    delete ScatterSymbols;
    ScatterSymbols = nullptr;
    PhaseDatabase.clear();
    AtomDatabase.clear();
  }
  std::string Written() {
    const std::string file = Dir.File("written.inp");
    EXPECT_TRUE(Model->WriteInputFile(file));
    return TTempDir::Read(file);
  }
  // The rows of a query on a database file.
  static std::vector<std::vector<TDbValue>> Rows(const std::string& file, const std::string& sql) {
    TDatabase db(file, false);
    std::vector<std::string> c;
    std::vector<std::vector<TDbValue>> r;
    db.Select(sql, {}, c, r);
    return r;
  }
  // The database window answered: the phase of the given name chosen and OK.
  void ChooseInWindow(guitest::TModalResponder& modal, const std::string& name) {
    modal.Do([name](TCustomForm* f) {
      auto* d = static_cast<TPhDataForm*>(f);
      for (int i = 0; i < d->Query1.RecordCount(); ++i)
        if (d->Query1.Value(i, d->Query1.FieldIndex("PhaseName")).AsString() == name) d->DBGrid1->SetRow(i + 1);
      d->ButtonOKClick(nullptr);
      return mrOk;
    });
  }

  // The page added to the database, then picked in the database window
  // onto the second phase's page; how many times the window was shown.
  int AddThenSelectIntoPhase2() {
    Form->AddtoDatabase1Click(nullptr);
    Form->TabControl1->SetTabIndex(1);
    Form->TabControl1Change(nullptr);
    guitest::TModalResponder modal;
    ChooseInWindow(modal, "Cubic test phase (perovskite type, a = 3.8)");
    Form->SelectfromDatabase1Click(nullptr);
    return modal.Count();
  }

  TTempDir Dir;
  std::string Before;
  std::unique_ptr<TPhaseForm> Form;
};

TEST_F(PhaseDatabaseTest, AddToDatabaseNumbersAfterTheHighestAndKeepsTheAtoms) {
  Form->AddtoDatabase1Click(nullptr);
  auto phases = Rows(PhaseDatabase, "select PhaseNumber, PhaseName, SpaceGroup, A, Gamma from phases");
  ASSERT_EQ(phases.size(), 1u);
  EXPECT_EQ(phases[0][0].AsInteger(), 1) << "the first phase of an empty table is 1";
  EXPECT_EQ(phases[0][1].AsString(), "Cubic test phase (perovskite type, a = 3.8)");
  EXPECT_EQ(phases[0][2].AsString(), "P M -3 M");
  EXPECT_DOUBLE_EQ(phases[0][3].AsFloat(), 3.8);
  EXPECT_DOUBLE_EQ(phases[0][4].AsFloat(), 90);
  auto atoms = Rows(AtomDatabase, "select PhaseNumber, AtomName, AtomType, x, Biso, Occupation from atoms");
  ASSERT_EQ(atoms.size(), 3u);
  // The name as the page shows it, without the model's padding.
  EXPECT_EQ(atoms[1][1].AsString(), "Ti1");
  EXPECT_DOUBLE_EQ(atoms[1][3].AsFloat(), 0.5);
  EXPECT_DOUBLE_EQ(atoms[1][4].AsFloat(), 0.4);
  // With a gap in the numbers the new one follows the highest.
  {
    TDatabase db(PhaseDatabase, false);
    db.Execute("insert into phases (PhaseNumber, PhaseName) values (7, 'far')");
  }
  Form->AddtoDatabase1Click(nullptr);
  phases = Rows(PhaseDatabase, "select PhaseNumber from phases order by PhaseNumber");
  ASSERT_EQ(phases.size(), 3u);
  EXPECT_EQ(phases[2][0].AsInteger(), 8);
  EXPECT_EQ(Rows(AtomDatabase, "select * from atoms where PhaseNumber = 8").size(), 3u);
  EXPECT_EQ(Written(), Before) << "the model is not changed";
}

TEST_F(PhaseDatabaseTest, TheWindowListsByNameAndShowsTheAtomsOfTheSelectedPhase) {
  Form->AddtoDatabase1Click(nullptr);  // 1: the cubic phase with three atoms
  Form->PhaseTitleEdit->SetText("Another phase");
  Form->AddtoDatabase1Click(nullptr);  // 2
  {
    TDatabase db(AtomDatabase, false);
    db.Execute("delete from atoms where PhaseNumber = 2 and AtomName = 'Sr1'");
  }
  TPhDataForm form(nullptr);
  ASSERT_TRUE(form.OpenData());
  ASSERT_EQ(form.Query1.RecordCount(), 2);
  EXPECT_EQ(form.DBGrid1->Cells(0, 1), "Another phase");
  EXPECT_EQ(form.DBGrid1->Cells(2, 1), "3.8");
  EXPECT_EQ(form.DBGrid2->RowCount(), 3) << "the two atoms of the selected phase";
  form.DBGrid1->SetRow(2);
  EXPECT_EQ(form.DBGrid2->RowCount(), 4);
  EXPECT_EQ(form.DBGrid2->Cells(0, 1), "Sr1");
  form.ButtonOKClick(nullptr);
  EXPECT_EQ(SelectedDatabasePhase, 1);
  // OK on an empty table chooses no phase.
  {
    TDatabase db(PhaseDatabase, false);
    db.Execute("delete from phases");
  }
  TPhDataForm empty(nullptr);
  ASSERT_TRUE(empty.OpenData());
  empty.ButtonOKClick(nullptr);
  EXPECT_EQ(SelectedDatabasePhase, 0);
}

// The chosen phase is the model's at once (cell, title, space group,
// atoms), the old atoms' refinements going with them; the page shows it.
TEST_F(PhaseDatabaseTest, SelectingAPhaseCopiesItIntoTheModelAndThePage) {
  EXPECT_EQ(AddThenSelectIntoPhase2(), 1);
  EXPECT_EQ(Form->PhaseTitleEdit->Text(), "Cubic test phase (perovskite type, a = 3.8)");
  EXPECT_EQ(Form->SpaceGroupEdit->Text(), "P M -3 M");
  EXPECT_EQ(Form->aEdit->Text(), typedtext::Shown("3.80000"));
  EXPECT_EQ(Form->GridRowCount(), 4);
  EXPECT_EQ(Form->GridCell(TAtomColumn::Name, 3), "O1");
  EXPECT_EQ(Form->GridCell(TAtomColumn::N, 3), typedtext::Shown("0.06250"));
  EXPECT_TRUE(Form->Dirty());
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved" : "at once");
    if (saved) {
      ASSERT_TRUE(Form->SaveChanges());
    }
    const TPhase* p = Model->Phase(TPhaseNo(2));
    EXPECT_EQ(p->Title, "Cubic test phase (perovskite type, a = 3.8)");
    EXPECT_EQ(p->SpaceGroup, "P M -3 M");
    EXPECT_FLOAT_EQ(p->A, 3.8f);
    ASSERT_EQ(p->AtomCount(), 3);
    EXPECT_EQ(p->Atom(TAtomNo(3))->Label, "O1  ");
    EXPECT_FLOAT_EQ(p->Atom(TAtomNo(2))->B, 0.4f);
    EXPECT_FALSE(Model->IsRefined(AtomParam(TPhaseNo(2), TAtomNo(1), apB)))
        << "the rock-salt atoms' flags went with them";
  }
}

// A phase added to the database and selected back has the atoms' labels as
// they were typed: only the scattering types are symbols, upper case.
TEST_F(PhaseDatabaseTest, AtomLabelsComeBackAsTheyWereTyped) {
  const struct {
    const char* Label;
    const char* Type;
    const char* TypeBack;
  } atoms[] = {{"Ti1", "ti", "TI  "}, {"o2a", "O", "O   "}, {"Sr", "Sr", "SR  "}};
  for (int r = 1; r <= 3; ++r) {
    Form->SetGridCell(TAtomColumn::Name, r, atoms[r - 1].Label);
    Form->SetGridCell(TAtomColumn::Type, r, atoms[r - 1].Type);
  }
  ASSERT_EQ(AddThenSelectIntoPhase2(), 1);
  const TPhase* p = Model->Phase(TPhaseNo(2));
  ASSERT_EQ(p->AtomCount(), 3);
  for (const TAtomNo a : p->AtomNumbers()) {
    const int r = a.Value();  // the page shows atom a in row a
    SCOPED_TRACE(atoms[r - 1].Label);
    const std::string label = (std::string(atoms[r - 1].Label) + "    ").substr(0, 4);
    EXPECT_EQ(p->Atom(a)->Label, label);
    EXPECT_EQ(p->Atom(a)->AtomType, atoms[r - 1].TypeBack);
    // The page shows the label without the model's padding.
    EXPECT_EQ(Form->GridCell(TAtomColumn::Name, r), atoms[r - 1].Label);
  }
}

// A value the model's singles cannot hold (typed into the database window,
// which keeps doubles, or written by another program) copies nothing, and
// says which.
TEST_F(PhaseDatabaseTest, AValueBeyondTheModelsNumbersCopiesNothing) {
  Form->AddtoDatabase1Click(nullptr);
  {
    TDatabase db(AtomDatabase, false);
    db.Execute("update atoms set x = 1e300 where AtomName = 'Ti1'");
  }
  Form->TabControl1->SetTabIndex(1);
  Form->TabControl1Change(nullptr);
  guitest::TModalResponder modal;
  ChooseInWindow(modal, "Cubic test phase (perovskite type, a = 3.8)");
  TDialogResponder answers;
  Form->SelectfromDatabase1Click(nullptr);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The phase database holds x 1E300 of atom 2 for \"Cubic test "
                                                      "phase (perovskite type, a = 3...\", beyond the numbers the "
                                                      "model keeps: the phase was not copied."});
  EXPECT_EQ(Written(), Before);
  EXPECT_FALSE(Form->Dirty());
}

// Browsing makes nothing: a missing file or table is reported once, the
// window does not show and no file appears.
TEST_F(PhaseDatabaseTest, MissingFilesAndTablesAreReported) {
  const std::string empty = Dir.File("data/empty.db");
  { TDatabase made(empty, true); }
  Form->AddtoDatabase1Click(nullptr);
  const std::string goodPhases = PhaseDatabase, goodAtoms = AtomDatabase;
  const struct {
    const char* What;
    std::string Phases, Atoms, Message;
  } cases[] = {
      {"no phase file", Dir.File("none/phases.db"), goodAtoms,
       "The database file " + Dir.File("none/phases.db") + " does not exist."},
      {"no atom file", goodPhases, Dir.File("none/atoms.db"),
       "The database file " + Dir.File("none/atoms.db") + " does not exist."},
      {"no phase table", empty, goodAtoms, "The database file " + empty + " holds no table phases."},
      {"no atom table", goodPhases, empty, "The database file " + empty + " holds no table atoms."},
  };
  guitest::TModalResponder modal;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PhaseDatabase = c.Phases;
    AtomDatabase = c.Atoms;
    TDialogResponder answers;
    ChooseInWindow(modal, "Cubic test phase (perovskite type, a = 3.8)");
    Form->SelectfromDatabase1Click(nullptr);
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{c.Message});
    EXPECT_FALSE(Form->Dirty());
  }
  EXPECT_EQ(modal.Count(), 0) << "the window never showed";
  EXPECT_FALSE(DirectoryExists(Dir.File("none")));
  TDatabase check(empty, false);
  EXPECT_FALSE(check.TableExists("phases"));
  EXPECT_FALSE(check.TableExists("atoms"));
  EXPECT_EQ(Written(), Before);
}

// Ctrl+Delete on a phase asks first; OK deletes the phase with its atoms,
// Cancel nothing. An atom is deleted as the key is pressed.
TEST_F(PhaseDatabaseTest, DeletingAPhaseAsksAndTakesItsAtoms) {
  Form->AddtoDatabase1Click(nullptr);  // 1: three atoms
  Form->PhaseTitleEdit->SetText("Another phase");
  Form->AddtoDatabase1Click(nullptr);  // 2: three atoms, listed first
  const struct {
    const char* What;
    int Answer;
    int Phases, Atoms, AtomsOf2;
  } cases[] = {{"cancelled", mrCancel, 2, 6, 3}, {"confirmed", mrOk, 1, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPhDataForm form(nullptr);
    ASSERT_TRUE(form.OpenData());
    ASSERT_EQ(form.DBGrid1->Cells(0, 1), "Another phase");
    TDialogResponder answers;
    answers.Answer(c.Answer);
    guitest::Key(form.DBGrid1, VK_DELETE, "", {ssCtrl});
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Delete record?"});
    EXPECT_EQ(Rows(PhaseDatabase, "select * from phases").size(), static_cast<std::size_t>(c.Phases));
    EXPECT_EQ(Rows(AtomDatabase, "select * from atoms").size(), static_cast<std::size_t>(c.Atoms));
    EXPECT_EQ(Rows(AtomDatabase, "select * from atoms where PhaseNumber = 2").size(),
              static_cast<std::size_t>(c.AtomsOf2));
    EXPECT_EQ(form.Query1.RecordCount(), c.Phases);
    EXPECT_EQ(form.DBGrid2->RowCount(), 4) << "the atoms of the phase now selected";
  }
  // The phase added next takes number 2 and holds its own atoms only.
  Form->AddtoDatabase1Click(nullptr);
  EXPECT_EQ(Rows(AtomDatabase, "select * from atoms where PhaseNumber = 2").size(), 3u);
  TPhDataForm form(nullptr);
  ASSERT_TRUE(form.OpenData());
  TDialogResponder answers;
  guitest::Key(form.DBGrid2, VK_DELETE, "", {ssCtrl});
  EXPECT_EQ(answers.Count(), 0u);
  EXPECT_EQ(Rows(AtomDatabase, "select * from atoms").size(), 5u);
  EXPECT_EQ(form.DBGrid2->RowCount(), 3);
}

// What is typed into either grid of the window is stored, whichever grid is
// posted first, when another phase is chosen or on OK; a value its field
// cannot take is refused by name and nothing of it written. (An x typed for
// an atom went when the phases grid's edit was posted: the atoms shown were
// read again over it.)
TEST_F(PhaseDatabaseTest, AnEditShownInEitherGridIsStoredOrRefusedWithAWord) {
  Form->AddtoDatabase1Click(nullptr);  // 1: the cubic phase (Sr1, Ti1, O1)
  Form->PhaseTitleEdit->SetText("Another phase");
  Form->AddtoDatabase1Click(nullptr);  // 2: the same atoms, listed first
  using TStep = std::function<void(TPhDataForm&)>;
  // As the cell's editor stores what the user typed.
  auto type = [](TDBGrid* grid, int col, const std::string& text) {
    TStringGrid::TUserText user(grid);
    grid->SetEditText(CellOfGrid(col, 1), text);
  };
  const TStep atomX = [&](TPhDataForm& f) { type(f.DBGrid2, 2, "0.17"); };
  const TStep badX = [&](TPhDataForm& f) { type(f.DBGrid2, 2, "0.1x"); };
  const TStep phaseA = [&](TPhDataForm& f) { type(f.DBGrid1, 2, "4.1"); };
  const TStep otherPhase = [](TPhDataForm& f) { f.DBGrid1->SetRow(2); };
  const TStep ok = [](TPhDataForm& f) { f.ButtonOKClick(nullptr); };
  const struct {
    const char* What;
    std::vector<TStep> Steps;
    double X, A;  // Sr1's x and the cell's a of phase 2, as stored
    std::vector<std::string> Said;
  } cases[] = {
      {"x, then a, then OK", {atomX, phaseA, ok}, 0.17, 4.1, {}},
      {"a, then x, then OK", {phaseA, atomX, ok}, 0.17, 4.1, {}},
      {"x, then another phase chosen, then OK", {atomX, otherPhase, ok}, 0.17, 3.8, {}},
      {"x that is no number, then a, then OK", {badX, phaseA, ok}, 0, 4.1, {"\"0.1x\" in x is not a number."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    {
      TDatabase db(AtomDatabase, false);
      db.Execute("update atoms set x = 0 where PhaseNumber = 2 and AtomName = 'Sr1'");
      TDatabase pdb(PhaseDatabase, false);
      pdb.Execute("update phases set A = 3.8 where PhaseNumber = 2");
    }
    TPhDataForm form(nullptr);
    ASSERT_TRUE(form.OpenData());
    ASSERT_EQ(form.DBGrid1->Cells(0, 1), "Another phase");
    ASSERT_EQ(form.DBGrid2->Cells(0, 1), "Sr1");
    TDialogResponder answers;
    for (const TStep& step : c.Steps) step(form);
    EXPECT_EQ(answers.Texts(), c.Said);
    const auto x = Rows(AtomDatabase, "select x from atoms where PhaseNumber = 2 and AtomName = 'Sr1'");
    ASSERT_EQ(x.size(), 1u);
    EXPECT_DOUBLE_EQ(x[0][0].AsFloat(), c.X);
    EXPECT_DOUBLE_EQ(Rows(PhaseDatabase, "select A from phases where PhaseNumber = 2").at(0).at(0).AsFloat(), c.A);
  }
}

TEST_F(PhaseDatabaseTest, AFileThatCannotBeUsedGivesOneMessageAndChangesNothing) {
  Form->AddtoDatabase1Click(nullptr);
  const std::string goodPhases = PhaseDatabase, goodAtoms = AtomDatabase;
  const std::string damaged = Dir.Write("damaged.db", std::string("SQLite format 3") + std::string(3000, '\x01'));
  const std::string blocked = Dir.Write("file", "a file where a folder should be");
  struct Case {
    const char* What;
    std::string Phases, Atoms;
    bool Lock;
    const char* Fragment;
  } cases[] = {
      {"phases damaged", damaged, goodAtoms, false, "is damaged or is not a database"},
      {"atoms damaged", goodPhases, damaged, false, "is damaged or is not a database"},
      {"phases locked", goodPhases, goodAtoms, true, "is locked by another program"},
      {"no folder for the file", blocked + "/phases.db", goodAtoms, false, "/file/phases.db "},
  };
  guitest::TModalResponder modal;
  for (const Case& c : cases) {
    PhaseDatabase = c.Phases;
    AtomDatabase = c.Atoms;
    std::unique_ptr<TDatabase> holder;
    if (c.Lock) {
      holder = std::make_unique<TDatabase>(goodPhases, false);
      holder->Execute("begin exclusive");
    }
    const std::string title = Form->PhaseTitleEdit->Text();
    TDialogResponder answers;
    ChooseInWindow(modal, "Cubic test phase (perovskite type, a = 3.8)");
    Form->SelectfromDatabase1Click(nullptr);
    Form->AddtoDatabase1Click(nullptr);
    ASSERT_EQ(answers.Count(), 2u) << c.What;
    for (const auto& r : answers.Requests())
      EXPECT_NE(r.Text.find(c.Fragment), std::string::npos) << c.What << ": " << r.Text;
    EXPECT_EQ(Form->PhaseTitleEdit->Text(), title) << c.What;
    EXPECT_FALSE(Form->Dirty()) << c.What;
    if (holder) holder->Execute("rollback");
  }
  EXPECT_EQ(modal.Count(), 0) << "the window never showed";
  // No half phase was written anywhere.
  EXPECT_EQ(Rows(goodPhases, "select * from phases").size(), 1u);
  EXPECT_EQ(Rows(goodAtoms, "select * from atoms").size(), 3u);
  EXPECT_EQ(Written(), Before);
}

}  // namespace
