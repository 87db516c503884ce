// Values typed into the program's windows as a user types them: a number in
// e-notation is the number it writes at every numeric entry point (or is
// refused where it is out of range, with nothing changed), and Enter or Esc
// in a grid cell being edited ends that edit in every window that hosts an
// editing grid, never pressing the window's default or cancel button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/components/atomgrid.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/state/programstate.h"
#include "chart/core/chart.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/edit_chart.h"
#include "chart/editor/registration.h"
#include "chart/series/line_series.h"
#include "grid/plusgrid.h"
#include "model/rietclass.h"
#include "modelchanged.h"
#include "platform/db/dbgrid.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/spinedit.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using namespace guitest;

namespace {

std::string ExamplesDir() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// A window with an editing grid, opened as the program opens it: Use runs
// while the window is up, with the grid and the cell to edit chosen.
struct TGridWindow {
  const char* Name;
  std::function<void(const std::function<void(TCustomForm*, TCustomGrid*, int Col, int Row)>& Use)> Open;
  // The value the edited cell shows now (the series' for the chart's grid).
  std::function<std::string(TCustomGrid*, int Col, int Row)> Value;
  // The value the window keeps for it: the shown one, or the record's where
  // a record is written when its row is left.
  std::function<std::string(TCustomGrid*, int Col, int Row)> Stored = nullptr;
  // Whether the cell takes its number as it is typed; the constraints'
  // ratios are read (and a text that is no number of range refused) at OK.
  bool TypedNumber = true;
  // Whether the cell keeps any text typed, for the window's OK to read as a
  // typed number (and refuse by name: test_typednumbers.cpp): the model
  // windows' number cells have no key filter that would change it.
  bool KeptForOk = false;
};

class TypedEntries : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGui();
    RegisterChartEditorUnits();
    PreviousBeep = SetMessageBeepHook([this](unsigned) { ++Beeps; });
    ModelChangedForTests = false;
    AcceptChanges = false;
    LastActiveControl = nullptr;
    FillSpaceGroupTable();
    if (!ScatterSymbols) ScatterSymbols = new TStringList;
    PhaseDatabase = Dir.File("phases.db");
    AtomDatabase = Dir.File("atoms.db");
  }
  void TearDown() override {
    SetMessageBeepHook(PreviousBeep);
    delete Model;
    Model = nullptr;
    ModelChangedForTests = false;
    AcceptChanges = false;
    LastActiveControl = nullptr;
    PhaseDatabase.clear();
    AtomDatabase.clear();
  }
  void Load(const std::string& example) {
    delete Model;
    Model = new TRietveld;
    TDialogResponder quiet;
    ASSERT_TRUE(Model->ReadInputFile(ExamplesDir() + "examples/" + example)) << example;
  }

  // Every window of the program that hosts a grid whose cells are edited.
  std::vector<TGridWindow> Windows() {
    std::vector<TGridWindow> w;
    w.push_back({"chart editor, Data page",
                 [this](const auto& Use) {
                   TChart chart(nullptr);
                   auto* s = new TLineSeries(&chart);
                   s->SetParentChart(&chart);
                   s->SetTitle("First");
                   for (double y : {1.0, 2.0, 3.0}) s->AddSingleValue(y);
                   TModalResponder modal;
                   modal.Do([&](TCustomForm* f) {
                     auto* e = static_cast<TChartEditForm*>(f);
                     e->MainPage->SetActivePage(e->TabData);
                     e->MainPageChange(e->MainPage);
                     TChartGrid* g = e->ChartGrid1;
                     int col = -1;
                     for (int c = 1; c < g->ColCount() && col < 0; ++c)
                       if (g->CellText(c, g->FixedRows()) == "1") col = c;
                     EXPECT_GE(col, 1) << "the first value's column";
                     if (col >= 1) Use(f, g, col, g->FixedRows().Index());
                     return mrCancel;
                   });
                   EditChartAtPage(nullptr, &chart, cetMain);
                 },
                 // The chart grid's edit text is the cell's text.
                 [](TCustomGrid* g, int c, int r) { return g->GetEditText(CellOfGrid(c, r)); }});
    w.push_back({"phase database, atoms",
                 [this](const auto& Use) {
                   Load("two-phase.inp");
                   {
                     TPhaseForm phases(nullptr);
                     phases.Show();
                     phases.AddtoDatabase1Click(nullptr);
                   }
                   TPhDataForm form(nullptr);
                   ASSERT_TRUE(form.OpenData());
                   form.Show();
                   form.DBGrid1->SetRow(1);
                   Use(&form, form.DBGrid2, 2, 1);  // x of the first atom
                 },
                 [](TCustomGrid* g, int c, int r) { return static_cast<TDBGrid*>(g)->Cells(c, r); },
                 [](TCustomGrid* g, int, int r) {
                   TQuery* q = static_cast<TDBGrid*>(g)->DataSource();
                   const TDbValue v = q->Value(r - 1, q->FieldIndex("x"));
                   return v.IsNull() ? std::string() : FloatToStr(v.AsFloat());
                 }});
    w.push_back({"constraints, ratios",
                 [this](const auto& Use) {
                   Load("two-phase.inp");
                   TConstraintForm form(nullptr);
                   form.Show();
                   Use(&form, form.StringGrid2, 1, 1);
                 },
                 [](TCustomGrid* g, int c, int r) { return static_cast<TStringGrid*>(g)->Cells(c, r); }, nullptr,
                 false});
    w.push_back({"phases, atoms",
                 [this](const auto& Use) {
                   Load("two-phase.inp");
                   TPhaseForm form(nullptr);
                   form.Show();
                   Use(&form, form.AtomGrid, ColumnIndex(TAtomColumn::X), 1);
                 },
                 [](TCustomGrid* g, int c, int r) { return static_cast<TPlusStringGrid*>(g)->Cells(c, r); }, nullptr,
                 true, true});
    w.push_back({"histograms, background coefficients",
                 [this](const auto& Use) {
                   Load("xray-cw.inp");
                   THistogramForm form(nullptr);
                   form.Show();
                   Use(&form, form.BackGrid, 1, 1);
                 },
                 [](TCustomGrid* g, int c, int r) { return static_cast<TPlusStringGrid*>(g)->Cells(c, r); }, nullptr,
                 true, true});
    return w;
  }

  // Opens the cell's editor as a user does, selecting what it holds.
  static TInplaceEdit* OpenCell(TCustomGrid* g, int c, int r) {
    g->SetFocus();
    g->SetCol(c);
    g->SetRow(r);
    EXPECT_EQ(g->Col(), c);
    EXPECT_EQ(g->Row(), r);
    Key(g, VK_F2);
    ProcessEvents();
    TInplaceEdit* e = g->InplaceEditor();
    EXPECT_TRUE(e && g->EditorShown()) << "F2 opened no editor";
    if (e) e->SelectAll();
    return g->EditorShown() ? e : nullptr;
  }

  TTempDir Dir;
  int Beeps = 0;
  TMessageBeepHook PreviousBeep;
};

// Enter ends the cell's edit with the value typed and Esc takes it back; in
// a dialog neither presses its default or cancel button.
TEST_F(TypedEntries, EnterAndEscInACellEditEndTheEditInEveryWindowWithAGrid) {
  struct Key_ {
    const char* Name;
    uint16_t Key;
    const char* Text;
    bool Kept;
  };
  const Key_ keys[] = {{"Enter", VK_RETURN, "\r", true}, {"Esc", VK_ESCAPE, "\x1b", false}};
  for (const TGridWindow& w : Windows()) {
    for (const Key_& k : keys) {
      SCOPED_TRACE(std::string(w.Name) + ", " + k.Name);
      bool used = false;
      w.Open([&](TCustomForm* f, TCustomGrid* g, int c, int r) {
        used = true;
        const std::string before = w.Value(g, c, r);
        TInplaceEdit* e = OpenCell(g, c, r);
        ASSERT_NE(e, nullptr);
        TypeText(e, "0.25");
        Key(e, k.Key, k.Text);
        ProcessEvents();
        EXPECT_TRUE(f->Visible()) << "the window is still up";
        EXPECT_EQ(f->ModalResult(), mrNone) << "no button of the window was pressed";
        EXPECT_FALSE(g->EditorShown()) << "the cell's edit ended";
        EXPECT_EQ(w.Value(g, c, r), k.Kept ? std::string("0.25") : before);
      });
      EXPECT_TRUE(used);
    }
  }
}

// Every numeric entry point of the windows takes a number in e-notation as
// the number it writes, and refuses one out of range audibly or with a
// message, keeping the value it had, or keeps the text as typed for OK to
// read; none stores another number.
TEST_F(TypedEntries, ANumberInENotationIsTheNumberItWritesAtEveryEntryPoint) {
  struct Entry {
    const char* Typed;
    const char* Stored;  // nullptr: refused, the value stays
  };
  const Entry entries[] = {{"2e-3", "2e-3"}, {"1E2", "1E2"}, {"1e400", nullptr}};
  for (const TGridWindow& w : Windows()) {
    if (!w.TypedNumber) continue;
    for (const Entry& n : entries) {
      SCOPED_TRACE(std::string(w.Name) + ", " + n.Typed);
      const auto stored = w.Stored ? w.Stored : w.Value;
      w.Open([&](TCustomForm*, TCustomGrid* g, int c, int r) {
        const std::string before = stored(g, c, r);
        TDialogResponder answers;
        Beeps = 0;
        TInplaceEdit* e = OpenCell(g, c, r);
        ASSERT_NE(e, nullptr);
        TypeText(e, n.Typed);
        EXPECT_EQ(e->Text(), n.Typed) << "every character of the number is taken";
        Key(e, VK_RETURN, "\r");
        ProcessEvents();
        // A record is written when its row is left.
        if (dynamic_cast<TDBGrid*>(g)) {
          if (g->EditorShown()) Key(e, VK_ESCAPE, "\x1b");
          Key(g, VK_DOWN);
          ProcessEvents();
        }
        if (g->EditorShown()) Key(e, VK_ESCAPE, "\x1b");
        const std::string now = stored(g, c, r);
        if (w.KeptForOk) {
          // Kept as typed, said at OK when it is no number the field keeps.
          EXPECT_EQ(now, n.Typed);
          EXPECT_EQ(Beeps, 0);
          EXPECT_EQ(answers.Count(), 0u);
        } else if (n.Stored) {
          double want = 0, got = 0;
          ASSERT_TRUE(TryStrToFloat(n.Stored, want));
          ASSERT_TRUE(TryStrToFloat(now, got)) << now;
          EXPECT_DOUBLE_EQ(got, want);
          EXPECT_EQ(Beeps, 0);
          EXPECT_EQ(answers.Count(), 0u);
        } else {
          EXPECT_EQ(now, before) << "nothing changed";
          EXPECT_GE(Beeps + static_cast<int>(answers.Count()), 1) << "the refusal is heard or said";
        }
      });
    }
  }
}

// In the phases window's atom grid, Up on the first row and Down on the
// last have no row to go to: the edit stays open, and what is typed next is
// what the cell holds when the edit ends, however it ends.
TEST_F(TypedEntries, TheAtomGridHoldsWhatItsEditorShowedAfterUpOrDownFoundNoRow) {
  Load("two-phase.inp");
  TPhaseForm form(nullptr);
  form.Show();
  TAtomGrid* g = form.AtomGrid;
  const int x = ColumnIndex(TAtomColumn::X), y = ColumnIndex(TAtomColumn::Y);
  struct Case {
    const char* Name;
    int Row;
    uint16_t Key;
    std::function<void()> End;
  };
  const Case cases[] = {
      {"Up on the first row, then a click elsewhere", 1, VK_UP,
       [&] {
         const TRect r = g->CellRect(y, 2);
         Click(g, r.Left + 4, r.Top + 4);
       }},
      {"Down on the last row, then Enter", g->RowCount() - 1, VK_DOWN,
       [&] { Key(g->InplaceEditor(), VK_RETURN, "\r"); }},
      {"Up on the first row, then Up again", 1, VK_UP, [&] { Key(g->InplaceEditor(), VK_UP); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    g->SetFocus();
    g->SetCol(x);
    g->SetRow(c.Row);
    TypeText(g, "0");
    ProcessEvents();
    ASSERT_TRUE(g->EditorShown());
    TInplaceEdit* e = g->InplaceEditor();
    TypeText(e, ".1");
    Key(e, c.Key);
    ProcessEvents();
    ASSERT_TRUE(g->EditorShown()) << "no row to go to: the edit stays open";
    EXPECT_EQ(g->Row(), c.Row);
    e->SetSelStart(static_cast<int>(e->Text().size()));
    e->SetSelLength(0);
    TypeText(e, "5");
    const std::string shown = e->Text();
    EXPECT_EQ(shown, "0.15");
    c.End();
    ProcessEvents();
    if (g->EditorShown() && g->Col() == x && g->Row() == c.Row) Key(e, VK_RETURN, "\r");
    EXPECT_EQ(g->Cells(x, c.Row), shown);
  }
}

// The spin edits of the windows keep what is typed, as typed: the value is
// the number the text reads as within the range, else the one before the
// typing, and leaving the box changes neither (a window's OK reads the text
// and refuses it by its field's name: test_typednumbers.cpp). Once a key
// that could not make such a number was dropped with a beep: "1,5" became
// 15, "150" 15.
TEST_F(TypedEntries, ASpinEditKeepsWhatIsTypedAndTakesOnlyANumberOfItsRange) {
  struct Case {
    int Min, Max;
    const char* Typed;
    int Value;  // after the box is left
  };
  const Case cases[] = {
      {1, 100, "42", 42}, {1, 100, "150", 7}, {1, 100, "2e-3", 7},      {1, 100, "2e1", 20},
      {2, 500, "1", 7},   {2, 500, "19", 19}, {-50, 50, "-12", -12},    {1, 100, "1,5", 7},
      {1, 100, "1.5", 7}, {1, 100, "x", 7},   {0, 0, "99999999999", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " in " + std::to_string(c.Min) + ".." + std::to_string(c.Max));
    TForm form(nullptr);
    auto* spin = new TSpinEdit(&form);
    spin->SetParent(&form);
    auto* other = new TEdit(&form);
    other->SetParent(&form);
    other->SetTop(40);
    spin->SetMinValue(c.Min);
    spin->SetMaxValue(c.Max);
    spin->SetValue(7);
    form.Show();
    spin->SetFocus();
    Beeps = 0;
    TypeText(spin, c.Typed);
    other->SetFocus();
    ProcessEvents();
    EXPECT_EQ(spin->Value(), c.Value);
    EXPECT_EQ(spin->Text(), c.Typed) << "what was typed stays";
    EXPECT_EQ(Beeps, 0);
  }
}

}  // namespace
