// A command of a grid's pop-up menu acts on the row the right click that
// opened the menu was on, not on the row selected before: every pop-up menu
// of the program's grids (the phases window's atoms, the constraints
// window's two columns, the chart editor's data).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/editors/constraintswindow.h"
#include "app/editors/phaseswindow.h"
#include "app/state/programstate.h"
#include "chart/core/chart.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/edit_chart.h"
#include "chart/editor/registration.h"
#include "chart/series/line_series.h"
#include "deletesletgo.h"
#include "grid/plusgrid.h"
#include "model/crystal.h"
#include "modelpagetest.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/lists/grids.h"
#include "support/gui/queuedinput.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

namespace {

using GridMenuTest = modelpagetest::PhaseTablesTest;

// The item of a pop-up menu with that caption.
TTBCustomItem* GridMenuItem(TTBPopupMenu* Menu, const std::string& Caption) {
  for (int i = 0; i < Menu->Items()->Count(); ++i)
    if (Menu->Items()->Items(i)->Caption() == Caption) return Menu->Items()->Items(i);
  ADD_FAILURE() << "no item " << Caption;
  return nullptr;
}

// A right click in the middle of a grid cell, the menu it opens closed again
// with Escape: the command is then chosen from the menu's item.
void RightClick(TWinControl* Form, TCustomGrid* Grid, int Col, int Row) {
  const TRect r = Grid->CellRect(Col, Row);
  guitest::PostKey(Form, VK_ESCAPE);
  guitest::Click(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, mbRight);
  guitest::ProcessEvents();
}

TEST_F(GridMenuTest, AGridMenusCommandActsOnTheRowClicked) {
  struct TCase {
    const char* Command;
    // Selects row 1, right-clicks the target row, chooses the command; what
    // the grid holds afterwards, and what it should.
    std::function<std::vector<std::string>()> Run;
    std::vector<std::string> Expected;
  };
  // The phases window on the two-phase example (Sr1, Ti1, O1), row 1 selected.
  std::unique_ptr<TPhaseForm> phases;
  auto openPhases = [&] {
    Load("two-phase.inp");
    phases = std::make_unique<TPhaseForm>(nullptr);
    phases->Show();
    phases->SetGridRow(1);
    return phases.get();
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (int r = 1; r < phases->GridRowCount(); ++r) out.push_back(Trim(phases->GridCell(TAtomColumn::Name, r)));
    return out;
  };
  auto atomGrid = [&] { return dynamic_cast<TCustomGrid*>(phases->FindComponent("AtomGrid")); };
  auto chooseAtom = [&](const std::string& caption, int row) {
    RightClick(phases.get(), atomGrid(), ColumnIndex(TAtomColumn::Name), row);
    EXPECT_EQ(phases->GridRow(), row);
    TTBCustomItem* item = GridMenuItem(phases->PopupMenu1, caption);
    EXPECT_TRUE(item->Enabled());
    item->Click();
  };
  // The constraints window with two constraints (Sr1's B leads Ti1's; Sr1's x leads O1's x), row 1 selected.
  std::unique_ptr<TConstraintForm> constraints;
  auto openConstraints = [&] {
    Load("two-phase.inp");
    Model->Parameters.AddConstraint(TParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 1),
                                    TParameter(AtomParam(TPhaseNo(1), TAtomNo(3), apX), 1));
    constraints = std::make_unique<TConstraintForm>(nullptr);
    constraints->Show();
    constraints->StringGrid1->SetSelection(TGridRect{0, 1, 0, 1});
    constraints->StringGrid1Click(constraints->StringGrid1);
    return constraints.get();
  };
  auto rows = [&] {
    std::vector<std::string> out;
    for (int r = 1; r <= constraints->SecondRows(); ++r) out.push_back(constraints->StringGrid2->Cells(0, r));
    return out;
  };
  auto deleteConstraint = [&](TStringGrid* grid, int row) {
    RightClick(constraints.get(), grid, 0, row);
    constraints->PopupMenu1Popup(constraints->PopupMenu1);
    EXPECT_TRUE(constraints->DeleteConstraint1->Enabled());
    constraints->DeleteConstraint1->Click();
  };
  std::vector<std::string> constraintRows;  // as shown before a delete
  const TCase cases[] = {
      {"atoms: Delete Atom",
       [&] {
         openPhases();
         chooseAtom("Delete Atom", 3);
         return names();
       },
       {"Sr1", "Ti1"}},
      {"atoms: Cut",
       [&] {
         openPhases();
         chooseAtom("Cut", 2);
         return names();
       },
       {"Sr1", "O1"}},
      {"atoms: Copy, then Paste",
       [&] {
         openPhases();
         chooseAtom("Copy", 3);
         phases->SetGridRow(1);
         chooseAtom("Paste", 2);
         return names();
       },
       {"Sr1", "O1", "O1"}},
      {"atoms: Set atom occupancy to full",
       [&] {
         openPhases();
         for (int r = 1; r <= 3; ++r) phases->SetGridCell(TAtomColumn::N, r, "0.7");
         chooseAtom("Set atom occupancy to full", 3);
         return std::vector<std::string>{phases->GridCell(TAtomColumn::N, 1), phases->GridCell(TAtomColumn::N, 2),
                                         phases->GridCell(TAtomColumn::N, 3) == "0.7" ? "unchanged" : "full"};
       },
       {"0.7", "0.7", "full"}},
      {"atoms: a click below the rows",
       [&] {
         openPhases();
         TCustomGrid* grid = atomGrid();
         const TRect last = grid->CellRect(ColumnIndex(TAtomColumn::Name), 3);
         guitest::PostKey(phases.get(), VK_ESCAPE);
         guitest::Click(grid, (last.Left + last.Right) / 2, last.Bottom + 30, mbRight);
         guitest::ProcessEvents();
         std::vector<std::string> enabled;
         for (const char* c : {"Cut", "Copy", "Paste", "Delete Atom", "Set atom occupancy to full", "Add Atom"})
           if (GridMenuItem(phases->PopupMenu1, c)->Enabled()) enabled.push_back(c);
         return enabled;
       },
       {"Add Atom"}},
      {"constraints: Delete Constraint on the first members",
       [&] {
         openConstraints();
         constraintRows = rows();
         deleteConstraint(constraints->StringGrid1, 2);
         return rows();
       },
       {"row 2 went"}},
      {"constraints: Delete Constraint on the second members",
       [&] {
         openConstraints();
         constraintRows = rows();
         deleteConstraint(constraints->StringGrid2, 2);
         return rows();
       },
       {"row 2 went"}},
      {"chart editor data: Delete row",
       [&] {
         RegisterChartEditorUnits();
         TChart chart(nullptr);
         auto* line = new TLineSeries(&chart);
         line->SetParentChart(&chart);
         for (double y : {10.0, 20.0, 30.0, 40.0}) line->AddSingleValue(y);
         guitest::TModalResponder editor;
         editor.Do([&](TCustomForm* f) {
           auto* form = static_cast<TChartEditForm*>(f);
           // The first point's row selected, the right click on the third point's.
           const TGridRow first = form->ChartGrid1->FixedRows();
           form->ChartGrid1->SetRow(first);
           RightClick(form, form->ChartGrid1, form->ChartGrid1->ColCount() - 1, (first + 2).Index());
           form->Deleterow1->Click();
           return mrCancel;
         });
         EditChartAtPage(nullptr, &chart, cetSeriesData);
         std::vector<std::string> out;
         for (int i = 0; i < line->Count(); ++i)
           out.push_back(std::to_string(static_cast<int>(line->YValues()->GetValue(TPointIndex::OfSeries(i)))));
         return out;
       },
       {"10", "20", "40"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    TDialogResponder quiet;
    const TDeletesLetGo letGo;
    std::vector<std::string> after = c.Run();
    // The constraint rows: the clicked second one is gone, the selected first one and the others stay.
    if (constraintRows.size() >= 2) {
      constraintRows.erase(constraintRows.begin() + 1);
      if (after == constraintRows) after = {"row 2 went"};
    }
    EXPECT_EQ(after, c.Expected);
    constraintRows.clear();
    phases.reset();
    constraints.reset();
  }
}

}  // namespace
