// A model window writes its page back by difference: what the model holds
// that the page no longer does leaves the model only when a delete command
// of the page took it off after the user's Yes. Every page write-back of the
// program (the phases' atoms, a histogram's excluded regions, background
// points and scattering entries, a scattering table, the constraints), each
// by every command that takes one of its elements off, is tried with no
// change, a value changed, the element taken off and Yes answered, the same
// answered No, and the element gone without a command, where anything at run
// time can lose it (for the rest the compiler refuses it: type_mixes' rows
// MixDeleteAllAtomsAskingNothing and MixPageWrittenBackWhole). After the
// write the model holds what each case leaves it, its serial is the one it
// had, and it counts as changed exactly when its contents changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editors/constraintswindow.h"
#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/scatteringwindow.h"
#include "app/state/programstate.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/grids.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/testremoval.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

using namespace mainwindowtest;

namespace {

enum class TWriteCase { NoChange, ValueChanged, TakenOffYes, TakenOffNo, GoneUnasked };

const char* CaseName(TWriteCase c) {
  switch (c) {
    case TWriteCase::NoChange: return "no change";
    case TWriteCase::ValueChanged: return "a value changed";
    case TWriteCase::TakenOffYes: return "taken off, Yes";
    case TWriteCase::TakenOffNo: return "taken off, No";
    case TWriteCase::GoneUnasked: return "gone without a command";
  }
  return "";
}

// One page write-back and one command that takes an element of it off.
struct TWriteBack {
  std::string Name;
  // Opens the model and shows the page.
  std::function<void()> Open;
  // A value of the element changed on the page.
  std::function<void()> Change;
  // The element taken off by its command (its question, on the page or at
  // the save, is answered by the case).
  std::function<void()> TakeOff;
  // The element lost without a command; empty where nothing at run time
  // can (the compiler refuses it).
  std::function<void()> Lose;
  // The page written back: whether it was.
  std::function<bool()> Save;
  // The element is in the model.
  std::function<bool()> Present;
};

class PageWriteBackTest : public StartedProgramTest {
protected:
  void TearDown() override {
    Scatter.reset();
    StartedProgramTest::TearDown();
  }
  void OpenFresh(const std::string& name) {
    for (const std::string& file : {name, ChangeFileExt(name, ".dat")})
      ASSERT_TRUE(CopyFile(Examples() + file, Dir.File(file), false)) << file;
    TDialogResponder quiet;
    for (TCustomForm* w :
         std::initializer_list<TCustomForm*>{PhaseForm.Get(), HistogramForm.Get(), ConstraintForm.Get()})
      w->Hide();
    Scatter.reset();
    Form->ProcessFile(Dir.File(name));
    ASSERT_TRUE(Model && Model->Loaded);
  }
  static THistogram& H1() { return *Model->Histogram(THistogramNo(1)); }
  static TTBCustomItem* ItemOf(TTBPopupMenu* Menu, const std::string& Caption) {
    for (int i = 0; i < Menu->Items()->Count(); ++i)
      if (Menu->Items()->Items(i)->Caption() == Caption) return Menu->Items()->Items(i);
    return nullptr;
  }
  static bool HasAtom(const std::string& Label) {
    for (const auto& a : Model->Phase(TPhaseNo(1))->Atoms)
      if (Trim(a->Label) == Label) return true;
    return false;
  }
  static bool HasPair(const TPairList& List, float X) {
    for (int i = 0; i < List.Count(); ++i)
      if (List.GetX(i) == X) return true;
    return false;
  }

  std::vector<TWriteBack> WriteBacks() {
    std::vector<TWriteBack> rows;
    // The phases: two-phase.inp, phase 1 (Sr1, Ti1, O1); Ti1 is the element.
    auto phases = [this] {
      OpenFresh("two-phase.inp");
      Form->actPhases->Execute();
      PhaseForm->SetGridRow(2);
    };
    auto atomSaved = [] { return PhaseForm->SaveChanges(); };
    auto ti1 = [] { return HasAtom("Ti1"); };
    auto ti1Moved = [] { PhaseForm->SetGridCell(TAtomColumn::X, 2, "0.125"); };
    auto rowLost = [] { PhaseForm->GridRemoveRow(2); };
    rows.push_back(
        {"Phases, Delete Atom", phases, ti1Moved, [] { PhaseForm->DeleteAtom1->Click(); }, rowLost, atomSaved, ti1});
    rows.push_back({"Phases, Cut", phases, ti1Moved, [] { PhaseForm->Cut1->Click(); }, rowLost, atomSaved, ti1});
    rows.push_back({"Phases, Paste over the row", phases, ti1Moved,
                    [] {
                      PhaseForm->SetGridRow(1);
                      PhaseForm->Copy1Click(nullptr);
                      PhaseForm->SetGridRow(2);
                      ItemOf(PhaseForm->PopupMenu1, "Paste")->Click();
                    },
                    rowLost, atomSaved, ti1});
    rows.push_back({"Phases, Clear", phases, ti1Moved, [] { PhaseForm->Clear1->Click(); },
                    // Its typed values emptied: the row stands for Ti1 still.
                    [] {
                      for (const TAtomColumnInfo& c : AtomColumns)
                        if (!c.Vary && c.Column != TAtomColumn::Number && c.Column != TAtomColumn::Mult)
                          PhaseForm->SetGridCell(c.Column, 2, "");
                    },
                    atomSaved, ti1});
    // A histogram: xray-cw.inp with two excluded regions, user background
    // points and a scattering entry; the second of each is the element.
    auto histogram = [this] {
      OpenFresh("xray-cw.inp");
      THistogram& h = H1();
      h.Excluded.Clear(TTestRemoval::Consent());
      h.Excluded.AddRegion(THistogramX(10.0f), THistogramX(12.0f));
      h.Excluded.AddRegion(THistogramX(30.0f), THistogramX(35.0f));
      h.Background.Kind = bkUserPoints;
      // Points refine no coefficient: a save would switch them off.
      for (const auto t : ParamTypes(hpBackground0, hpBackground23))
        Model->Parameters.SetRefined(HistogramParam(THistogramNo(1), t), false);
      h.Background.ClearPoints(TTestRemoval::Consent());
      for (const float x : {10.0f, 50.0f, 90.0f}) h.Background.AddPoint(x, 100);
      TScatterFactor* fe = h.ScatterFactors.AddNew();
      fe->Symbol = "FE  ";
      fe->Coefficients = {11.77f, 4.76f, 7.36f, 0.31f, 3.52f, 15.35f, 2.30f, 76.88f, 1.04f};
      ModelChangedForTests = false;
      ASSERT_TRUE(Model->FileImage()) << "a model its file can hold";
      Form->actHistograms->Execute();
    };
    auto histogramSaved = [] { return HistogramForm->SaveHistogram(); };
    rows.push_back({"Histograms, an excluded region emptied", histogram,
                    [] { SetGridCell(HistogramForm->ExcludedGrid, 2, 2, "36.5"); },
                    [] {
                      SetGridCell(HistogramForm->ExcludedGrid, 1, 2, "");
                      SetGridCell(HistogramForm->ExcludedGrid, 2, 2, "");
                    },
                    // Added in the plot since the page was shown: the page would drop it.
                    [] { H1().Excluded.AddRegion(THistogramX(60.0f), THistogramX(61.0f)); }, histogramSaved,
                    [] { return HasPair(H1().Excluded.Regions, 30.0f); }});
    rows.push_back({"Histograms, a background point emptied", histogram,
                    [] { SetGridCell(HistogramForm->IntBackGrid, 2, 2, "140.0"); },
                    [] { SetGridCell(HistogramForm->IntBackGrid, 1, 2, ""); }, [] { H1().Background.AddPoint(95, 10); },
                    histogramSaved, [] { return HasPair(H1().Background.Points, 50.0f); }});
    rows.push_back({"Histograms, the scattering entries of another radiation",
                    histogram,
                    [] { HistogramForm->ZeroEdit->SetText("0.0125"); },
                    [] {
                      HistogramForm->cbType->SetItemIndex(1);
                      HistogramForm->cbTypeChange(nullptr);
                    },
                    {},
                    histogramSaved,
                    [] { return H1().ScatterFactors.Count() == 1; }});
    // A scattering table of four points; the second is the element.
    auto table = [this] {
      OpenFresh("xray-cw.inp");
      TScatterFactor* e = H1().ScatterFactors.AddNew();
      e->Symbol = "FE  ";
      e->TableKind = 1;
      for (const float x : {0.0f, 0.25f, 0.5f, 0.75f}) e->AddPoint(x, 26 - 10 * x);
      ModelChangedForTests = false;
      Scatter = std::make_unique<TFormScatter>(nullptr);
      Scatter->SetTag(1);
      Scatter->FormShow(Scatter.get());
    };
    auto tableSaved = [this] { return Scatter->SaveForm(1, 1); };
    auto secondPoint = [] { return HasPair(H1().ScatterFactors.Entry(TEntryNo(1))->Table, 0.25f); };
    rows.push_back({"Scattering, a table row emptied",
                    table,
                    [this] { SetGridCell(Scatter->StringGridScatter, 1, 2, "23.0"); },
                    [this] {
                      SetGridCell(Scatter->StringGridScatter, 0, 2, "");
                      SetGridCell(Scatter->StringGridScatter, 1, 2, "");
                    },
                    {},
                    tableSaved,
                    secondPoint});
    rows.push_back({"Scattering, the table of an entry made calculated",
                    table,
                    [this] { SetGridCell(Scatter->StringGridScatter, 1, 2, "23.0"); },
                    [this] { Scatter->RadioButtonClick(0); },
                    {},
                    tableSaved,
                    secondPoint});
    // The constraints: xray-cw.inp's and two more; U to W is the element.
    auto constraints = [this] {
      OpenFresh("xray-cw.inp");
      for (const TSampleParam t : {spV, spW})
        Model->Parameters.AddConstraint(TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spU), 1),
                                        TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), t), 1));
      ModelChangedForTests = false;
      Form->actConstraints->Execute();
    };
    auto uToW = [] {
      return Model->Parameters.FindConstraintBySecond(SampleParam(THistogramNo(1), TPhaseNo(1), spW)) >= 0;
    };
    rows.push_back({"Constraints, Delete Constraint", constraints,
                    [] {
                      const int row = ConstraintForm->SecondRows();
                      ConstraintForm->StringGrid2->SetCells(1, row, "2.5");
                    },
                    [] {
                      const int row = ConstraintForm->SecondRows();
                      TStringGrid* g = ConstraintForm->StringGrid1;
                      const TRect r = g->CellRect(0, row);
                      guitest::PostKey(g, VK_ESCAPE);
                      guitest::Click(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, mbRight);
                      guitest::ProcessEvents();
                      ConstraintForm->DeleteConstraint1->Click();
                    },
                    // Made in another window while the page shows the model.
                    [] {
                      Model->Parameters.AddConstraint(TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spGam0), 1),
                                                      TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spGam1), 1));
                    },
                    [] { return ConstraintForm->SaveConstraints(); }, uToW});
    return rows;
  }

  TTempDir Dir;
  std::unique_ptr<TFormScatter> Scatter;
};

TEST_F(PageWriteBackTest, WhatLeavesTheModelIsWhatTheUserLetGoOnThePage) {
  Start();
  int tried = 0;
  for (const TWriteBack& row : WriteBacks()) {
    for (const TWriteCase c : {TWriteCase::NoChange, TWriteCase::ValueChanged, TWriteCase::TakenOffYes,
                               TWriteCase::TakenOffNo, TWriteCase::GoneUnasked}) {
      if (c == TWriteCase::GoneUnasked && !row.Lose) continue;
      SCOPED_TRACE(row.Name + ": " + CaseName(c));
      row.Open();
      ASSERT_TRUE(row.Present());
      const uint64_t serial = Model->Serial();
      TDialogResponder dialogs;
      if (c == TWriteCase::TakenOffYes) dialogs.Answer(mrYes);
      if (c == TWriteCase::TakenOffNo) dialogs.Answer(mrNo);
      if (c == TWriteCase::ValueChanged) row.Change();
      if (c == TWriteCase::TakenOffYes || c == TWriteCase::TakenOffNo) row.TakeOff();
      if (c == TWriteCase::GoneUnasked) row.Lose();
      // The model as the page's write-back finds it.
      const std::optional<std::string> before = Model->FileImage();
      const uint64_t changes = ModelChanged.Changes();
      const bool changed = ModelChanged;
      const bool saved = row.Save();
      EXPECT_EQ(Model->Serial(), serial);
      switch (c) {
        case TWriteCase::NoChange:
          EXPECT_TRUE(saved);
          EXPECT_EQ(Model->FileImage(), before);
          EXPECT_EQ(ModelChanged.Changes(), changes);
          EXPECT_FALSE(ModelChanged);
          EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
          break;
        case TWriteCase::ValueChanged:
          EXPECT_TRUE(saved) << ::testing::PrintToString(dialogs.Texts());
          EXPECT_NE(Model->FileImage(), before);
          EXPECT_NE(ModelChanged.Changes(), changes);
          EXPECT_TRUE(ModelChanged);
          EXPECT_TRUE(row.Present());
          break;
        case TWriteCase::TakenOffYes:
          EXPECT_TRUE(saved) << ::testing::PrintToString(dialogs.Texts());
          EXPECT_FALSE(row.Present());
          EXPECT_TRUE(ModelChanged);
          ASSERT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
          EXPECT_TRUE(dialogs.Last().KeepsByDefault) << dialogs.Last().Text;
          break;
        case TWriteCase::TakenOffNo:
          EXPECT_TRUE(row.Present());
          EXPECT_EQ(Model->FileImage(), before);
          EXPECT_EQ(ModelChanged, changed);
          EXPECT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
          break;
        case TWriteCase::GoneUnasked:
          // Refused with a word; the model keeps what it had.
          EXPECT_FALSE(saved);
          EXPECT_TRUE(row.Present());
          EXPECT_EQ(Model->FileImage(), before);
          EXPECT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
          break;
      }
      ++tried;
    }
  }
  // Four phase commands, three histogram lists, two scattering tables and the constraints.
  EXPECT_EQ(tried, 4 * 5 + 2 * 5 + 4 + 2 * 4 + 5);
}

// Who else meets the page's write-back keeps what it had: the phases
// window's Cancel takes back a page written on a tab change (its removals
// too), a page laid out anew over the model with the user's changes kept
// (as around an engine run) keeps what its commands took off, and the model
// closed after a write that changed it asks about its unsaved work.
TEST_F(PageWriteBackTest, CancelARedrawnPageAndTheUnsavedWorkKeepWhatTheyHad) {
  Start();
  {
    SCOPED_TRACE("Cancel after a tab change wrote the page");
    OpenFresh("two-phase.inp");
    const std::optional<std::string> opened = Model->FileImage();
    const uint64_t serial = Model->Serial();
    Form->actPhases->Execute();
    PhaseForm->SetGridRow(2);
    TDialogResponder dialogs;
    dialogs.Answer(mrYes).Answer(mrYes);
    PhaseForm->DeleteAtom1->Click();
    ASSERT_TRUE(PhaseForm->ShowTab(2)) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_FALSE(HasAtom("Ti1")) << "written on leaving the page";
    PhaseForm->ButtonCancel->Click();
    EXPECT_TRUE(HasAtom("Ti1"));
    EXPECT_EQ(Model->FileImage(), opened);
    EXPECT_EQ(Model->Serial(), serial);
    EXPECT_FALSE(ModelChanged);
  }
  {
    SCOPED_TRACE("a page laid out anew with its changes");
    OpenFresh("two-phase.inp");
    Form->actPhases->Execute();
    ASSERT_TRUE(PhaseForm->ShowTab(1));
    PhaseForm->SetGridRow(2);
    TDialogResponder dialogs;
    dialogs.Answer(mrYes);
    PhaseForm->DeleteAtom1->Click();
    PhaseForm->SetGridCell(TAtomColumn::X, 1, "0.0625");
    PhaseForm->PutUnconfirmed(PhaseForm->Unconfirmed());
    ASSERT_TRUE(PhaseForm->SaveChanges()) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.Count(), 1u) << "asked once, at the delete";
    EXPECT_FALSE(HasAtom("Ti1"));
    EXPECT_FLOAT_EQ(*Model->Phase(TPhaseNo(1))->Atom(TAtomNo(1))->Value(apX), 0.0625f);
    EXPECT_TRUE(ModelChanged);
    PhaseForm->Hide();
    TDialogResponder closing;
    closing.Answer(mrNo);
    Form->actClose->Execute();
    EXPECT_EQ(closing.Texts(), std::vector<std::string>{"Save Input File?"});
  }
}

}  // namespace
