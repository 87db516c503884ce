// Every command of the program's windows that takes something out of the
// model, or off a page that shows it, is found among the windows'
// components (TDeleteCommand), each with its doors: the menu items, buttons,
// keys and the clicks of a mode a menu item arms. Each door is tried on the
// second of two things (the tab or row right-clicked, the row or entry
// current, the region or point clicked) while the first is shown or
// selected: the one question asks whether to delete what was clicked, by
// its name, with Yes and No; No and Escape (the close box) leave the window
// and the model as they were, Yes takes what was clicked and leaves the
// other. A door that takes something off a page is tried on to the model:
// the page written back, the model holds what it held byte for byte after
// No and Escape, and has lost what was clicked after Yes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/deletecommands.h"
#include "app/components/atomgrid.h"
#include "app/components/popupmenus.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/scatteringwindow.h"
#include "app/refine/patternplot.h"
#include "app/state/programstate.h"
#include "chart/core/chart.h"
#include "grid/plusgrid.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/db/dataset.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/grids.h"
#include "platform/ui/lists/lists.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/queuedinput.h"
#include "support/tempdir.h"
#include "support/testremoval.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

using namespace mainwindowtest;

namespace {

// Where a door is used: what it is used on there and what must become of it.
struct TPlace {
  // Makes the second thing the one clicked (or current) on the control.
  std::function<void(TWinControl* Control)> Target;
  // The question names it so.
  std::string Named;
  // What was clicked is gone; the other thing is still there.
  std::function<bool()> Gone;
  std::function<bool()> Kept;
  // For a click of an armed mode: the point of the control clicked.
  std::function<TPoint()> At = {};
  // For a door that takes it off a page: writes the page back (true when
  // written), and what was clicked is gone from the model then.
  std::function<bool()> WriteBack = {};
  std::function<bool()> GoneFromModel = {};
};

// A window as the test opens it, on two things of each kind, the first one shown.
struct TWindowPlaces {
  std::function<void()> Open;
  // By the control the door is used on (nullptr: a button's window), and
  // for an armed mode's click by the item that arms it.
  std::map<const TWinControl*, TPlace> Places;
  std::map<const TTBItem*, TPlace> Armed = {};
};

class DeleteCommandsTest : public StartedProgramTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  }
  void TearDown() override {
    PlotData.SetHistogramRef(nullptr);
    Plot.reset();
    Scatter.reset();
    Database.reset();
    PhaseDatabase.clear();
    AtomDatabase.clear();
    StartedProgramTest::TearDown();
  }
  void OpenFresh(const std::string& name) {
    ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false));
    TDialogResponder quiet;
    for (TCustomForm* w :
         std::initializer_list<TCustomForm*>{PhaseForm.Get(), HistogramForm.Get(), ConstraintForm.Get()})
      w->Hide();
    Form->ProcessFile(Dir.File(name));
    ModelChangedForTests = false;
    ASSERT_TRUE(Model && Model->Loaded);
  }
  // A right click in the middle of a rectangle of the control, the menu it
  // opens closed again with Escape: the command is then chosen from its item.
  static void RightClick(TWinControl* Control, const TRect& r) {
    guitest::PostKey(Control, VK_ESCAPE);
    guitest::Click(Control, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, mbRight);
    guitest::ProcessEvents();
  }
  static std::vector<std::string> AtomNames() {
    std::vector<std::string> names;
    for (int r = 1; r < PhaseForm->GridRowCount(); ++r)
      names.push_back(Trim(PhaseForm->GridCell(TAtomColumn::Name, r)));
    return names;
  }

  // Every window of the program, and those it makes when asked (the pattern
  // plot, the scattering factors), with the places their doors are used on.
  std::map<const TCustomForm*, TWindowPlaces> Windows() {
    std::map<const TCustomForm*, TWindowPlaces> w;
    const std::string cubic = "Cubic test phase (perovskite type, a = 3.8)";
    // Phases: two-phase.inp, phase 1 (Sr1, Ti1, O1) shown, atom row 1 copied
    // (for a paste over another) and selected.
    w[PhaseForm.Get()] = {[this] {
                            OpenFresh("two-phase.inp");
                            Form->actPhases->Execute();
                            PhaseForm->SetGridRow(1);
                            PhaseForm->Copy1Click(nullptr);
                          },
                          {}};
    w[PhaseForm.Get()].Places[PhaseForm->TabControl1] =
        TPlace{[](TWinControl*) { RightClick(PhaseForm->TabControl1, PhaseForm->TabControl1->TabRect(1)); },
               "phase 2",
               // Deleted from the model, or cleared on its page (shown for it).
               [] {
                 return Model->PhaseCount() == 1 ||
                        (PhaseForm->CurrentPhase() == 2 && PhaseForm->PhaseTitleEdit->Text().empty() &&
                         AtomNames() == std::vector<std::string>{""});
               },
               [cubic] {
                 return Trim(Model->Phase(TPhaseNo(1))->Title) == cubic && Model->Phase(TPhaseNo(1))->AtomCount() == 3;
               },
               {},
               [] { return PhaseForm->SaveChanges(); },
               // Deleted, or its page written back empty.
               [] { return Model->PhaseCount() == 1 || Model->Phase(TPhaseNo(2))->AtomCount() == 0; }};
    w[PhaseForm.Get()].Places[PhaseForm->AtomGrid] =
        TPlace{[](TWinControl* c) {
                 const TRect r = PhaseForm->GridCellRect(TAtomColumn::Name, 2);
                 if (dynamic_cast<TTBPopupMenu*>(c->PopupMenu())) RightClick(c, r);
                 // A key acts on the current row.
                 PhaseForm->SetGridRow(2);
                 c->SetFocus();
               },
               "atom 2 (Ti1)",
               // Taken off the page, or replaced there by the atom pasted (Sr1).
               [] {
                 const std::vector<std::string> names = AtomNames();
                 return names == std::vector<std::string>{"Sr1", "O1"} ||
                        names == std::vector<std::string>{"Sr1", "Sr1", "O1"};
               },
               [] { return Model->Phase(TPhaseNo(1))->AtomCount() == 3 || AtomNames().size() == 2; },
               {},
               [] { return PhaseForm->SaveChanges(); },
               [] {
                 std::vector<std::string> labels;
                 for (const auto& a : Model->Phase(TPhaseNo(1))->Atoms) labels.push_back(Trim(a->Label));
                 return labels == std::vector<std::string>{"Sr1", "O1"} ||
                        labels == std::vector<std::string>{"Sr1", "Sr1", "O1"};
               }};
    // Histograms: a second one (zero 0.125) beside the example's, the first shown.
    w[HistogramForm.Get()] = {[this] {
                                OpenFresh("xray-cw.inp");
                                Model->NewHistogram();
                                Model->Histogram(THistogramNo(2))->Zero = 0.125f;
                                ModelChangedForTests = false;
                                Form->actHistograms->Execute();
                              },
                              {}};
    auto histogramGone = [] {
      return Model->HistogramCount() == 1 && Model->Histogram(THistogramNo(1))->Zero != 0.125f;
    };
    w[HistogramForm.Get()].Places[HistogramForm->TabControl1] = {
        [](TWinControl*) { RightClick(HistogramForm->TabControl1, HistogramForm->TabControl1->TabRect(1)); },
        "histogram 2", histogramGone, [] { return Model->HistogramCount() >= 1; }};
    // Constraints: the example's and one more; row 1 selected, row 2 right-clicked in either column.
    w[ConstraintForm.Get()] = {
        [this] {
          OpenFresh("xray-cw.inp");
          Model->Parameters.AddConstraint(TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spU), 1),
                                          TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spV), 1));
          Model->Parameters.AddConstraint(TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spU), 1),
                                          TParameter(SampleParam(THistogramNo(1), TPhaseNo(1), spW), 1));
          ModelChangedForTests = false;
          Form->actConstraints->Execute();
          ConstraintForm->StringGrid1->SetSelection(TGridRect{0, 1, 0, 1});
          ConstraintForm->StringGrid1Click(ConstraintForm->StringGrid1);
        },
        {}};
    // The first row's second member, as shown before the delete.
    auto first = std::make_shared<std::string>();
    for (TStringGrid* g : {ConstraintForm->StringGrid1, ConstraintForm->StringGrid2})
      w[ConstraintForm.Get()].Places[g] = {
          [g, first](TWinControl*) {
            *first = ConstraintForm->StringGrid2->Cells(0, 1);
            RightClick(g, g->CellRect(0, 2));
          },
          "constraint 2",
          [] { return ConstraintForm->SecondRows() == 1; },
          [first] { return ConstraintForm->SecondRows() >= 1 && ConstraintForm->StringGrid2->Cells(0, 1) == *first; },
          {},
          [] { return ConstraintForm->SaveConstraints(); },
          // The first, U tied to V, is left.
          [] {
            return Model->ConstraintCount() == 1 && Model->Parameters.Constraints.front()->Second.HasAddress(
                                                        SampleParam(THistogramNo(1), TPhaseNo(1), spV));
          }};
    // Scattering factors: FE and CU, CU shown.
    Scatter = std::make_unique<TFormScatter>(nullptr);
    w[Scatter.get()] = {[this] {
                          OpenFresh("xray-cw.inp");
                          THistogram& h = *Model->Histogram(THistogramNo(1));
                          h.ScatterFactors.AddNew()->Symbol = "FE  ";
                          h.ScatterFactors.AddNew()->Symbol = "CU  ";
                          ModelChangedForTests = false;
                          Scatter->SetTag(1);
                          Scatter->FormShow(Scatter.get());
                        },
                        {}};
    auto symbols = [] {
      std::vector<std::string> s;
      for (const auto& e : Model->Histogram(THistogramNo(1))->ScatterFactors.Items) s.push_back(Trim(e->Symbol));
      return s;
    };
    TFormScatter* scatter = Scatter.get();
    w[scatter].Places[nullptr] = {[scatter](TWinControl*) {
                                    scatter->ComboBoxSName->SetItemIndex(1);
                                    scatter->ComboBoxSNameChange(scatter->ComboBoxSName);
                                  },
                                  "CU", [symbols] { return symbols() == std::vector<std::string>{"FE"}; },
                                  [symbols] { return !symbols().empty() && symbols().front() == "FE"; }};
    // The pattern plot of a finished run, the histogram's two background
    // points and two excluded regions shown.
    Plot = std::make_unique<TPlotForm>(nullptr);
    w[Plot.get()] = {
        [this] {
          OpenFresh("xray-cw.inp");
          THistogram& h = *Model->Histogram(THistogramNo(1));
          h.Background.Kind = bkUserPoints;
          h.Background.AddPoint(10, 100);
          h.Background.AddPoint(20, 120);
          h.Excluded.Clear(TTestRemoval::Consent());
          h.Excluded.AddRegion(THistogramX(12.0f), THistogramX(14.0f));
          h.Excluded.AddRegion(THistogramX(24.0f), THistogramX(28.0f));
          ModelChangedForTests = false;
          PlotData.Allocate(2, 0);
          PlotData.SetPointCount(2);
          PlotData.X()[0] = 5;
          PlotData.X()[1] = 35;
          PlotData.Y()[0] = 0;
          PlotData.Y()[1] = 200;
          PlotData.SetStatus(psEngine);
          PlotData.SetHistogram(1);
          PlotData.SetHistogramRef(&h);
          Plot->PlotData = &PlotData;
          // No mode armed from the try before (Delete Background stays armed after a click).
          for (TTBItem* mode :
               {Plot->InsertBackground1, Plot->DeleteBackground1, Plot->InsertExcluded1, Plot->DeleteExcluded1})
            mode->SetChecked(false);
          Plot->SetBounds(0, 0, 600, 400);
          Plot->Plot();
          Plot->PopupMenu1Popup(Plot.get());
          // Laid out, so that a pixel is a value.
          TBitmap image(Plot->Chart1->Width(), Plot->Chart1->Height());
          Plot->Chart1->DrawOnCanvas(image.Canvas(), Rect(0, 0, Plot->Chart1->Width(), Plot->Chart1->Height()));
        },
        {}};
    TPlotForm* plot = Plot.get();
    auto points = [] { return Model->Histogram(THistogramNo(1))->Background.PointCount(); };
    w[plot].Places[nullptr] = {[plot](TWinControl*) { FirePopupEvent(plot->PopupMenu1); }, "the 2 background points",
                               [points] { return points() == 0; },
                               [] { return Model->Histogram(THistogramNo(1))->Background.Kind == bkUserPoints; }};
    auto regions = [] {
      std::vector<float> lows;
      const TExcluded& e = Model->Histogram(THistogramNo(1))->Excluded;
      for (int i = 0; i < e.Count(); ++i) lows.push_back(e.Regions.GetX(i));
      return lows;
    };
    w[plot].Armed[plot->DeleteExcluded1] = {
        [](TWinControl*) {}, "the excluded region from 24 to 28",
        [regions] { return regions() == std::vector<float>{12}; },
        [regions] { return !regions().empty() && regions().front() == 12; },
        [plot] {
          return TPoint{plot->Chart1->BottomAxis()->ValueToPixel(26.0), plot->Chart1->ChartArea.Top + 20};
        }};
    auto second = [] {
      const TPairList& p = Model->Histogram(THistogramNo(1))->Background.Points;
      return p.Count() == 2 && p.GetX(1) == 20;
    };
    w[plot].Armed[plot->DeleteBackground1] = {
        [](TWinControl*) {}, "the background point at 20, 120", [points, second] { return points() == 1 && !second(); },
        [] {
          const TPairList& p = Model->Histogram(THistogramNo(1))->Background.Points;
          return p.Count() >= 1 && p.GetX(0) == 10;
        },
        [plot] {
          return TPoint{plot->BackGroundSeries->PointXPixel(1), plot->BackGroundSeries->PointYPixel(1)};
        }};
    // The phase database window on two phases, the second current.
    Database = std::make_unique<TPhDataForm>(nullptr);
    TPhDataForm* database = Database.get();
    w[database] = {[this, database] {
                     OpenFresh("two-phase.inp");
                     PhaseDatabase = Dir.File("phases.db");
                     AtomDatabase = Dir.File("atoms.db");
                     DeleteFile(PhaseDatabase);
                     DeleteFile(AtomDatabase);
                     Form->actPhases->Execute();
                     for (int tab : {0, 1}) {
                       PhaseForm->TabControl1->SetTabIndex(tab);
                       PhaseForm->TabControl1Change(nullptr);
                       PhaseForm->AddtoDatabase1Click(nullptr);
                     }
                     PhaseForm->Hide();
                     ASSERT_TRUE(database->OpenData());
                     // Listed by name: the cubic phase, then the rock-salt one, current.
                     database->DBGrid1->SetRow(2);
                     database->Query1.SetRecNo(1);
                   },
                   {}};
    auto listed = [] {
      std::vector<std::string> names;
      TDatabase db(PhaseDatabase, false);
      std::vector<std::string> columns;
      std::vector<std::vector<TDbValue>> rows;
      db.Select("select PhaseName from phases order by PhaseName", {}, columns, rows);
      for (const auto& r : rows) names.push_back(r.front().AsString());
      return names;
    };
    auto atomsLeft = [] {
      TDatabase db(AtomDatabase, false);
      std::vector<std::string> columns;
      std::vector<std::vector<TDbValue>> rows;
      db.Select("select PhaseNumber from atoms", {}, columns, rows);
      return rows.size();
    };
    w[database].Places[nullptr] = {
        [](TWinControl*) {}, "the phase \"Rock-salt test phase (a = 5.64)\" and its 2 atoms",
        [listed, atomsLeft] { return listed() == std::vector<std::string>{cubicName()} && atomsLeft() == 3; },
        [listed] {
          const std::vector<std::string> l = listed();
          return !l.empty() && l.front() == cubicName();
        }};
    return w;
  }
  static std::string cubicName() { return "Cubic test phase (perovskite type, a = 3.8)"; }

  // The windows to look through: those the program made, and the two above.
  std::vector<TCustomForm*> AllWindows() {
    std::vector<TCustomForm*> all;
    for (int i = 0; i < Application->ComponentCount(); ++i)
      if (auto* f = dynamic_cast<TCustomForm*>(Application->Components(i))) all.push_back(f);
    all.push_back(Scatter.get());
    all.push_back(Plot.get());
    all.push_back(Database.get());
    return all;
  }

  TTempDir Dir;
  std::unique_ptr<TFormScatter> Scatter;
  std::unique_ptr<TPlotForm> Plot;
  std::unique_ptr<TPhDataForm> Database;
  TPlotData PlotData;
};

// The controls a menu item is chosen over: those whose pop-up menu holds it
// (none for a menu the window opens itself).
std::vector<TWinControl*> ControlsOfMenu(TCustomForm* Window, TTBCustomItem* Item) {
  std::vector<TWinControl*> found;
  auto* menu = dynamic_cast<TTBPopupMenu*>(Item->Owner());
  for (int i = 0; i < Window->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TWinControl*>(Window->Components(i)); c && menu && c->PopupMenu() == menu)
      found.push_back(c);
  return found;
}

TEST_F(DeleteCommandsTest, EveryDeleteAsksWhetherToDeleteWhatWasClickedAndOnlyYesTakesIt) {
  Start();
  const std::map<const TCustomForm*, TWindowPlaces> windows = Windows();
  // A door: how it is used, and where.
  struct TDoor {
    std::string Name;
    TCustomForm* Window;
    const TWinControl* At;
    const TTBItem* Arming;
    std::function<void(const TPlace&)> Use;
  };
  std::vector<TDoor> doors;
  for (TCustomForm* window : AllWindows()) {
    for (TDeleteCommand* command : DeleteCommandsOf(window)) {
      const std::string name = window->Name() + "'s command";
      for (TTBCustomItem* item : command->Items()) {
        std::vector<TWinControl*> over = ControlsOfMenu(window, item);
        if (over.empty()) over.push_back(nullptr);
        for (TWinControl* c : over)
          doors.push_back({name + " " + item->Caption() + (c ? " over " + c->ClassName() : ""), window, c, nullptr,
                           [item](const TPlace&) { item->Click(); }});
      }
      for (TButton* button : command->Buttons())
        doors.push_back({name + " button " + button->Caption(), window, nullptr, nullptr,
                         [button](const TPlace&) { guitest::Click(button, 5, 5); }});
      for (const TDeleteCommand::TKey& k : command->Keys())
        doors.push_back({name + " key " + std::to_string(k.Key) + " on " + k.Control->ClassName(), window, k.Control,
                         nullptr, [k](const TPlace&) { guitest::Key(k.Control, k.Key, "", k.Shift); }});
      // The mode armed from its item, then the click.
      for (const TDeleteCommand::TArmedClick& a : command->ArmedClicks())
        doors.push_back(
            {name + " " + a.Arming->Caption() + ", then a click", window, a.Control, a.Arming, [a](const TPlace& p) {
               a.Arming->Click();
               const TPoint at = p.At();
               guitest::Click(a.Control, at.X, at.Y);
             }});
    }
  }
  // The phases window's four commands' five doors, the histograms window's
  // two, Delete Constraint over either column, the scattering factors' and
  // the phase database's buttons, Clear All Background and the plot's two
  // armed modes: the windows were found to hold them.
  EXPECT_GE(doors.size(), 14u);
  for (const TDoor& door : doors) {
    SCOPED_TRACE(door.Name);
    const auto w = windows.find(door.Window);
    ASSERT_NE(w, windows.end()) << "a window that deletes, tried nowhere: give it its places above";
    const TPlace* place = nullptr;
    if (door.Arming) {
      const auto a = w->second.Armed.find(door.Arming);
      ASSERT_NE(a, w->second.Armed.end()) << "an armed mode with no place above";
      place = &a->second;
    } else {
      const auto p = w->second.Places.find(door.At);
      ASSERT_NE(p, w->second.Places.end()) << "a door used on a control with no place above";
      place = &p->second;
    }
    // Each answer on the window opened anew; a failed step ends its answer only.
    auto tryAnswer = [&](const char* way) {
      w->second.Open();
      place->Target(const_cast<TWinControl*>(door.At));
      const std::optional<std::string> model = Model->FileImage();
      ASSERT_FALSE(place->Gone());
      TDialogResponder dialogs;
      const std::string answer = way;
      dialogs.OnRequest = [answer](const TDialogRequest& r) {
        const int result = answer == "Yes" ? mrYes : answer == "No" ? mrNo : EscapeAnswer(r.Buttons);
        return TDialogAnswer{result, "", true};
      };
      door.Use(*place);
      guitest::ProcessEvents();
      ASSERT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
      const TDialogRequest asked = dialogs.Last();
      EXPECT_TRUE(asked.Text.rfind("Are you sure you want to delete ", 0) == 0 ||
                  asked.Text.rfind("Are you sure you want to replace ", 0) == 0)
          << asked.Text;
      // No is the default answer, as Escape's: a Return meant for the window removes nothing.
      EXPECT_TRUE(asked.KeepsByDefault) << asked.Text;
      EXPECT_EQ(asked.DefaultResult, mrNo) << asked.Text;
      EXPECT_NE(asked.Text.find(place->Named), std::string::npos) << asked.Text;
      EXPECT_TRUE(asked.Buttons.Contains(mbYes) && asked.Buttons.Contains(mbNo) && !asked.Buttons.Contains(mbCancel))
          << asked.Text;
      if (answer == "Yes") {
        EXPECT_TRUE(place->Gone());
        EXPECT_TRUE(place->Kept());
      } else {
        EXPECT_FALSE(place->Gone());
        EXPECT_EQ(Model->FileImage(), model);
      }
      if (!place->WriteBack) return;
      TDialogResponder quiet;
      ASSERT_TRUE(place->WriteBack()) << ::testing::PrintToString(quiet.Texts());
      if (answer == "Yes") EXPECT_TRUE(place->GoneFromModel());
      else EXPECT_EQ(Model->FileImage(), model);
    };
    for (const char* way : {"No", "Escape", "Yes"}) {
      SCOPED_TRACE(way);
      tryAnswer(way);
    }
  }
}

}  // namespace
