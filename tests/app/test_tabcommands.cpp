// Every command of a model window's tab row (each item of the phases and
// histograms windows' tab menus, a submenu by its first item), chosen over
// another tab than the one shown, before it and after it, while the page
// shown holds work the user typed and did not save: the work is never
// dropped and never lands on another object. It stays on its page, which
// follows its phase or histogram wherever the command moved it, or the
// command shows another page first as a click on its tab does, and the
// user's Yes to "Keep Changes?" saves it into its own object. What the
// command does, it does to the tab it was opened over.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/components/atomcolumns.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/state/programstate.h"
#include "atomgridinput.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/db/dataset.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "support/tempdir.h"
#include "support/typedtext.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

using namespace mainwindowtest;

namespace {

// A command of a tab row: the item, and the window's name for it.
struct TTabCommand {
  std::string Name;
  TTBCustomItem* Item;
};

// Every item of a tab row's menu that runs a command: a submenu by its first item.
std::vector<TTabCommand> CommandsOf(const std::string& Window, TTBPopupMenu* Menu) {
  std::vector<TTabCommand> found;
  for (int i = 0; i < Menu->Items()->Count(); ++i) {
    TTBCustomItem* item = Menu->Items()->Items(i);
    if (item->Caption().empty() || item->Caption() == "-") continue;
    if (item->Count() > 0)
      found.push_back({Window + " " + item->Caption() + " > " + item->Items(0)->Caption(), item->Items(0)});
    else found.push_back({Window + " " + item->Caption(), item});
  }
  return found;
}

class TabCommandsTest : public StartedProgramTest {
protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    PhaseDatabase = Dir.File("phases.db");
    AtomDatabase = Dir.File("atoms.db");
  }
  void TearDown() override {
    PhaseDatabase.clear();
    AtomDatabase.clear();
    StartedProgramTest::TearDown();
  }

  void OpenFresh(const std::string& name) {
    for (const std::string& file : {name, ChangeFileExt(name, ".dat")})
      ASSERT_TRUE(CopyFile(Examples() + file, Dir.File(file), false)) << file;
    TDialogResponder quiet;
    for (TCustomForm* w : std::initializer_list<TCustomForm*>{PhaseForm.Get(), HistogramForm.Get()}) w->Hide();
    Form->ProcessFile(Dir.File(name));
    ASSERT_TRUE(Model && Model->Loaded);
  }
  // The phase database with one phase of its own, for Select from Database.
  void FillDatabase() {
    DeleteFile(PhaseDatabase);
    DeleteFile(AtomDatabase);
    TDatabase phases(PhaseDatabase, true);
    EnsurePhaseTable(phases, true);
    phases.Execute("insert into phases values (1, 'Database phase', 'P M -3 M', 4.1, 4.1, 4.1, 90, 90, 90)");
    TDatabase atoms(AtomDatabase, true);
    EnsurePhaseTable(atoms, false);
    atoms.Execute("insert into atoms values (1, 'Cs1', 'CS', 0, 0, 0, 1.0, 1.0)");
  }

  // A right click in the middle of a tab, the menu it opens closed again
  // with Escape: the command is then chosen from its item.
  static void RightClickTab(TTabControl* Tabs, int Tab) {
    const TRect r = Tabs->TabRect(Tab);
    guitest::PostKey(Tabs, VK_ESCAPE);
    guitest::Click(Tabs, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, mbRight);
    guitest::ProcessEvents();
  }
  static void ChooseTab(TTabControl* Tabs, int Tab) {
    bool allow = true;
    if (Tabs->OnChanging) Tabs->OnChanging(Tabs, allow);
    ASSERT_TRUE(allow);
    Tabs->SetTabIndex(Tab);
    if (Tabs->OnChange) Tabs->OnChange(Tabs);
  }
  static void TypeAnew(TEdit* Edit, const std::string& Text) {
    Edit->SetText("");
    guitest::TypeText(Edit, Text);
  }
  // The answers a user gives on the way: Yes to the delete question and to
  // "Keep Changes?", phase 1 of a file read, the files below for the
  // dialogs, OK in the phase database.
  struct TAnswers {
    TDialogResponder Dialogs;
    guitest::TCommonDialogScope Files;
    guitest::TModalResponder Modal;
    explicit TAnswers(const std::string& Folder)
        : Files([Folder](TCommonDialog* d) {
            auto* open = dynamic_cast<TOpenDialog*>(d);
            if (!open) return false;
            const std::string cif =
                std::string(std::getenv("ZELVORA_SOURCE_DIR") ? std::getenv("ZELVORA_SOURCE_DIR") : "../..") +
                "/tests/model/import/structure.cif";
            const std::string& filter = open->Filter.Text();
            const bool cifs = filter.find("cif") != std::string::npos || filter.find("CIF") != std::string::npos;
            open->FileName = cifs ? cif : Folder + "two-phase.inp";
            return true;
          }) {
      Dialogs.OnRequest = [](const TDialogRequest& r) {
        if (r.Kind == TDialogRequest::dkInputBox) return TDialogAnswer{mrOk, "1", true};
        if (r.Text == "Keep Changes?" || r.Text.rfind("Are you sure you want to delete ", 0) == 0)
          return TDialogAnswer{mrYes, "", true};
        return TDialogAnswer{r.DefaultResult, r.Default, true};
      };
      Modal.Do([](TCustomForm* f) {
        if (auto* database = dynamic_cast<TPhDataForm*>(f)) database->ButtonOKClick(database);
        return static_cast<int>(mrOk);
      });
    }
  };

  TTempDir Dir;
};

// The phases window on three phases, the page of phase 2 shown with a
// title, a scale and four vary boxes typed and ticked; every command of
// its tab row over phase 1 and over phase 3.
TEST_F(TabCommandsTest, APhasesTabCommandOnAnotherPhaseKeepsTheWorkTypedOnThePageShown) {
  Start();
  OpenFresh("two-phase.inp");
  const std::vector<TTabCommand> commands = CommandsOf("Phases", PhaseForm->PopupMenu2);
  // What the command did to the tab it was opened over (its phase, as it
  // was before), and how many phases it leaves.
  const std::map<std::string, std::function<bool(const TPhase* Other, const std::string& OtherTitle)>> acted = {
      {"Phases Delete",
       [](const TPhase* other, const std::string&) {
         for (const auto& p : Model->Phases)
           if (p.get() == other) return false;
         return Model->PhaseCount() == 2;
       }},
      {"Phases Clear", [](const TPhase* other, const std::string&) { return other->Title.empty(); }},
      {"Phases New", [](const TPhase*, const std::string&) { return Model->PhaseCount() == 4; }},
      {"Phases Read Phase from Input file", [](const TPhase*, const std::string&) { return Model->PhaseCount() == 4; }},
      {"Phases Read Phase from CIF File", [](const TPhase*, const std::string&) { return Model->PhaseCount() == 4; }},
      {"Phases Select from Database",
       [](const TPhase* other, const std::string&) { return other->Title == "Database phase"; }},
      {"Phases Add to Database",
       [](const TPhase*, const std::string& otherTitle) {
         TDatabase db(PhaseDatabase, false);
         std::vector<std::string> columns;
         std::vector<std::vector<TDbValue>> rows;
         db.Select("select PhaseName from phases where PhaseNumber = 2", {}, columns, rows);
         return rows.size() == 1 && rows[0][0].AsString() == otherTitle;
       }},
  };
  ASSERT_GE(commands.size(), 10u);
  int rows = 0;
  for (const TTabCommand& c : commands) {
    for (const int other : {0, 2}) {
      SCOPED_TRACE(c.Name + " over Phase" + std::to_string(other + 1));
      OpenFresh("two-phase.inp");
      Model->NewPhase();
      Model->Phase(TPhaseNo(3))->Title = "Third phase";
      FillDatabase();
      ModelChangedForTests = false;
      Form->actPhases->Execute();
      ASSERT_TRUE(PhaseForm->Visible());
      ChooseTab(PhaseForm->TabControl1, 1);
      TPhase* page = Model->Phase(TPhaseNo(2));
      TPhase* clicked = Model->Phase(TPhaseNo::Of(other + 1));
      const std::string clickedTitle = clicked->Title;
      TypeAnew(PhaseForm->PhaseTitleEdit, "Typed title");
      TypeAnew(PhaseForm->PhaseScaleEdit, typedtext::Typed("0,125"));
      for (TCheckBox* box : {PhaseForm->PhaseScaleCheckBox, PhaseForm->IsoThermalCheckBox, PhaseForm->aCheckBox})
        if (!box->Checked()) guitest::Click(box, 5, 5);
      atomgridinput::ClickBox(PhaseForm.Get(), TAtomColumn::XVary, 1);
      const bool xVary = PhaseForm->CellChecked(TAtomColumn::XVary, 1);
      ASSERT_TRUE(PhaseForm->Dirty());
      {
        TAnswers answers(Dir.Path());
        RightClickTab(PhaseForm->TabControl1, other);
        // The right click opens the menu and leaves the page shown as it is.
        ASSERT_EQ(PhaseForm->CurrentPhase(), 2);
        ASSERT_TRUE(PhaseForm->Dirty());
        ASSERT_EQ(answers.Dialogs.Count(), 0u);
        ASSERT_TRUE(c.Item->Enabled());
        c.Item->Click();
        guitest::ProcessEvents();
        if (PhaseForm->Visible()) guitest::Click(PhaseForm->ButtonOK, 5, 5);
        guitest::ProcessEvents();
      }
      // The page's own phase holds what was typed, wherever it went.
      int p = 0;
      for (const TPhaseNo n : Model->PhaseNumbers())
        if (Model->Phase(n) == page) p = n.Value();
      ASSERT_GT(p, 0) << "the page's phase went";
      const TPhaseNo n = *TPhaseNo::Of(p);
      EXPECT_EQ(page->Title, "Typed title");
      EXPECT_FLOAT_EQ(page->Scale, 0.125f);
      EXPECT_TRUE(Model->IsRefined(PhaseParam(n, ppScale)));
      EXPECT_TRUE(Model->IsRefined(PhaseParam(n, ppIsoThermal)));
      EXPECT_TRUE(Model->IsRefined(PhaseParam(n, ppA)));
      EXPECT_EQ(Model->IsRefined(AtomParam(n, TAtomNo(1), apX)), xVary);
      if (const auto a = acted.find(c.Name); a != acted.end()) {
        EXPECT_TRUE(a->second(clicked, clickedTitle)) << "what the command does, it does to the tab clicked";
      }
      ++rows;
    }
  }
  EXPECT_EQ(rows, 2 * static_cast<int>(commands.size()));
}

// The histograms window on three histograms, the page of histogram 2
// shown with its range's start, its zero and the zero's vary box typed and
// ticked; every command of its tab row over histogram 1 and over 3.
TEST_F(TabCommandsTest, AHistogramsTabCommandOnAnotherHistogramKeepsTheWorkTypedOnThePageShown) {
  Start();
  OpenFresh("xray-cw.inp");
  const std::vector<TTabCommand> commands = CommandsOf("Histograms", HistogramForm->PopupMenu1);
  const std::map<std::string, std::function<bool(const THistogram* Other)>> acted = {
      {"Histograms Delete",
       [](const THistogram* other) {
         for (const auto& h : Model->Histograms)
           if (h.get() == other) return false;
         return Model->HistogramCount() == 2;
       }},
      {"Histograms Cut",
       [](const THistogram* other) {
         for (const auto& h : Model->Histograms)
           if (h.get() == other) return false;
         return Model->HistogramCount() == 2;
       }},
      {"Histograms New", [](const THistogram*) { return Model->HistogramCount() == 4; }},
  };
  ASSERT_GE(commands.size(), 6u);
  int rows = 0;
  for (const TTabCommand& c : commands) {
    for (const int other : {0, 2}) {
      SCOPED_TRACE(c.Name + " over Histogram" + std::to_string(other + 1));
      OpenFresh("xray-cw.inp");
      Model->NewHistogram();
      Model->NewHistogram();
      ModelChangedForTests = false;
      Form->actHistograms->Execute();
      ASSERT_TRUE(HistogramForm->Visible());
      ChooseTab(HistogramForm->TabControl1, 1);
      THistogram* page = Model->Histogram(THistogramNo(2));
      THistogram* clicked = Model->Histogram(THistogramNo::Of(other + 1));
      TypeAnew(HistogramForm->ThetaMinEdit, typedtext::Typed("12,5"));
      TypeAnew(HistogramForm->ZeroEdit, typedtext::Typed("0,03"));
      if (!HistogramForm->CheckBoxZero->Checked()) guitest::Click(HistogramForm->CheckBoxZero, 5, 5);
      ASSERT_TRUE(HistogramForm->Dirty());
      {
        TAnswers answers(Dir.Path());
        RightClickTab(HistogramForm->TabControl1, other);
        ASSERT_EQ(HistogramForm->Shown(), 2);
        ASSERT_TRUE(HistogramForm->Dirty());
        ASSERT_EQ(answers.Dialogs.Count(), 0u);
        ASSERT_TRUE(c.Item->Enabled());
        c.Item->Click();
        guitest::ProcessEvents();
        if (HistogramForm->Visible()) guitest::Click(HistogramForm->ButtonOK, 5, 5);
        guitest::ProcessEvents();
      }
      int h = 0;
      for (const THistogramNo n : Model->HistogramNumbers())
        if (Model->Histogram(n) == page) h = n.Value();
      ASSERT_GT(h, 0) << "the page's histogram went";
      EXPECT_FLOAT_EQ(page->Start.Value(), 12.5f);
      EXPECT_FLOAT_EQ(page->Zero, 0.03f);
      EXPECT_TRUE(Model->IsRefined(HistogramParam(*THistogramNo::Of(h), hpZero)));
      if (const auto a = acted.find(c.Name); a != acted.end()) {
        EXPECT_TRUE(a->second(clicked)) << "what the command does, it does to the tab clicked";
      }
      ++rows;
    }
  }
  EXPECT_EQ(rows, 2 * static_cast<int>(commands.size()));
}

}  // namespace
