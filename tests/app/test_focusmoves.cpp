// A model window's page is changed only by a value changed on it, never by
// the focus moving: in every window that asks "Keep Changes?" (the phases,
// histograms and sample windows, the scattering factors the histograms
// window opens), the focus is moved through every control of the page, and
// in every grid shown a cell is clicked, clicked again (which opens its
// editor), left by a click elsewhere, walked with the arrows, Tab, Enter and
// Escape: the page is still unchanged. A character typed into a cell, or an
// atom the grid's Insert key adds, still change it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/components/atomgrid.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/scatteringwindow.h"
#include "grid/plusgrid.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/exchange/clipboard.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using namespace mainwindowtest;

namespace {

std::string FocusMoveName(const TComponent* c) { return c->Name().empty() ? c->ClassName() : c->Name(); }

void Collect(TWinControl* parent, std::vector<TWinControl*>& focusable, std::vector<TPlusStringGrid*>& grids) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!c || !c->Showing() || !c->Enabled()) continue;
    if (auto* g = dynamic_cast<TPlusStringGrid*>(c)) grids.push_back(g);
    else Collect(c, focusable, grids);
    if (c->TabStop() && c->CanFocus()) focusable.push_back(c);
  }
}

// The first cell of a grid's first row of cells that takes typing and holds
// no check box.
bool EditableCell(TPlusStringGrid* g, int& Col, int& Row) {
  for (Row = g->FixedRows(); Row < g->RowCount(); ++Row)
    for (Col = g->FixedCols(); Col < g->ColCount(); ++Col)
      if (g->CanEditCell(CellOfGrid(g->RealColIndex(Col), Row)) && !g->HasCheckBox(CellOfGrid(Col, Row))) return true;
  return false;
}

void ClickCell(TPlusStringGrid* g, int Col, int Row) {
  const TRect r = g->CellRect(Col, Row);
  guitest::WindowClick(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  guitest::ProcessEvents();
}

class FocusMoves : public StartedProgramTest {
protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  }

  // Moves the focus every way over the window; what it leaves the page with
  // is told by Dirty.
  void MoveAbout(TCustomForm* window, const std::function<bool()>& Dirty) {
    SCOPED_TRACE(FocusMoveName(window));
    window->Perform(CM_ACTIVATE, 0, 0);
    ASSERT_FALSE(Dirty()) << "shown changed";
    std::vector<TWinControl*> focusable;
    std::vector<TPlusStringGrid*> grids;
    Collect(window, focusable, grids);
    ASSERT_FALSE(focusable.empty());
    for (TWinControl* c : focusable) {
      c->SetFocus();
      guitest::ProcessEvents();
      EXPECT_FALSE(Dirty()) << "the focus given to " << FocusMoveName(c);
    }
    // A box of the page, where a click only moves the focus.
    TWinControl* elsewhere = nullptr;
    for (TWinControl* c : focusable)
      if (dynamic_cast<TEdit*>(c)) elsewhere = c;
    ASSERT_NE(elsewhere, nullptr);
    TPlusStringGrid* typedInto = nullptr;
    int typedCol = 0, typedRow = 0;
    for (TPlusStringGrid* g : grids) {
      SCOPED_TRACE(FocusMoveName(g));
      int col = 0, row = 0;
      if (!EditableCell(g, col, row)) continue;
      ++Grids;
      if (!typedInto) typedInto = g, typedCol = col, typedRow = row;
      struct TMove {
        const char* What;
        std::function<void()> Do;
      };
      const TMove moves[] = {
          {"a click on a cell", [&] { ClickCell(g, col, row); }},
          {"a second click, which opens its editor, then a click elsewhere",
           [&] {
             ClickCell(g, col, row);
             ClickCell(g, col, row);
             guitest::WindowClick(elsewhere, 2, 2);
           }},
          {"F2, then Escape",
           [&] {
             ClickCell(g, col, row);
             guitest::Key(g, VK_F2);
             TWinControl* editor = g->InplaceEditor();
             guitest::Key(editor && editor->Focused() ? editor : g, VK_ESCAPE, "\x1b");
           }},
          {"the arrows",
           [&] {
             for (uint16_t k : {VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT}) guitest::Key(g, k);
           }},
          {"Enter", [&] { guitest::Key(g, VK_RETURN, "\r"); }},
          {"Escape", [&] { guitest::Key(g, VK_ESCAPE, "\x1b"); }},
          {"Tab", [&] { guitest::Key(g, VK_TAB, "\t"); }},
      };
      for (const TMove& m : moves) {
        g->SetFocus();
        m.Do();
        guitest::ProcessEvents();
        EXPECT_FALSE(Dirty()) << m.What;
      }
    }
    // What changes a cell still changes the page: a character typed.
    if (!typedInto) return;
    ClickCell(typedInto, typedCol, typedRow);
    guitest::TypeText(typedInto, "7");
    guitest::WindowClick(elsewhere, 2, 2);
    guitest::ProcessEvents();
    EXPECT_TRUE(Dirty()) << "a value typed into " << FocusMoveName(typedInto);
  }

  TTempDir Dir;
  int Grids = 0;
};

TEST_F(FocusMoves, AMovedFocusChangesNoPageAndATypedValueDoes) {
  TDialogResponder quiet;
  Start();
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  ASSERT_TRUE(Model && Model->Loaded);
  struct TWindow {
    const char* Name;
    std::function<TCustomForm*()> Show;
    std::function<bool()> Dirty;
  };
  const TWindow windows[] = {
      {"phases", [] { return PhaseForm->Show(), static_cast<TCustomForm*>(PhaseForm.Get()); },
       [] { return PhaseForm->Dirty(); }},
      {"histograms", [] { return HistogramForm->Show(), static_cast<TCustomForm*>(HistogramForm.Get()); },
       [] { return HistogramForm->Dirty(); }},
      {"sample", [] { return FormSample->Show(), static_cast<TCustomForm*>(FormSample.Get()); },
       [] { return FormSample->Dirty(); }},
  };
  for (const TWindow& w : windows) {
    SCOPED_TRACE(w.Name);
    TCustomForm* window = w.Show();
    MoveAbout(window, w.Dirty);
    window->Hide();
  }
  // The scattering factors, shown modally by the histograms window.
  HistogramForm->Show();
  bool shown = false;
  const TModalFormHandler previous = SetModalFormHandler([&](TCustomForm* f) {
    if (auto* scatter = dynamic_cast<TFormScatter*>(f)) {
      shown = true;
      MoveAbout(scatter, [scatter] { return scatter->Dirty(); });
      scatter->SetModalResult(mrCancel);
    }
    return mrCancel;
  });
  HistogramForm->ButtonFormClick(HistogramForm.Get());
  SetModalFormHandler(previous);
  EXPECT_TRUE(shown);
  HistogramForm->Hide();
  EXPECT_GE(Grids, 4) << "the atoms, the histograms' grids, the dislocations and the scattering factors";
  ModelChangedForTests = false;
}

TEST_F(FocusMoves, AnAtomTheInsertKeyAddsChangesThePage) {
  TDialogResponder quiet;
  Start();
  Form->ProcessFile(Dir.File("xray-cw.inp"));
  ASSERT_TRUE(Model && Model->Loaded);
  PhaseForm->Show();
  TAtomGrid* grid = PhaseForm->AtomGrid;
  const int rows = grid->RowCount();
  grid->SetFocus();
  ClickCell(grid, 2, 1);
  ASSERT_FALSE(PhaseForm->Dirty());
  guitest::Key(grid, VK_INSERT);
  guitest::ProcessEvents();
  EXPECT_EQ(grid->RowCount(), rows + 1);
  EXPECT_TRUE(PhaseForm->Dirty());
  PhaseForm->Hide();
  ModelChangedForTests = false;
}

}  // namespace
