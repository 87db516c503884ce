// Tab and the keys that leave a cell, struck as a person strikes them through
// the X server under a real window manager (tests/scripts/with_window_manager.py),
// in every window of the program (those the house check finds:
// scripts/window-placement.py --list --program) and the chart editor:
// Tab and Shift+Tab visit every control a window shows, the shown page's
// included, and come back to where they started; Ctrl+Tab turns the page
// from inside it; a window shown, as the manager gives it the keys, gives
// them to its first control or the one it last had; and
// in every grid that edits its cells no key struck in a cell editor is
// dropped, so that the next keys never join the text typed before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/programtest.h"
#include "app/refine/patternplot.h"
#include "app/text/texteditor.h"
#include "chart/core/chart.h"
#include "chart/editor/chart_editor.h"
#include "chart/series/line_series.h"
#include "grid/plusgrid.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/modality.h"
#include "platform/ui/application/taborder.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/gui/windowmanager.h"
#include "support/tempdir.h"

namespace tabkeystest {

constexpr uint32_t kTab = 0xff09, kShift = 0xffe1, kCtrl = 0xffe3, kReturn = 0xff0d, kEscape = 0xff1b, kHome = 0xff50,
                   kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54, kEnd = 0xff57;

std::string SourceDir() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// A control as a failure names it.
std::string Named(const TControl* c) {
  if (!c) return "(none)";
  return std::string(c->ClassName()) + (c->Name().empty() ? "" : " " + c->Name()) +
         (c->Caption().empty() ? "" : " \"" + c->Caption() + "\"");
}

// Runs the program's events until it has read everything the X server sent
// so far.
::testing::AssertionResult Settle() {
  const uint32_t mark = windowmanager::MarkServerQueue();
  return windowmanager::WaitFor("the keys read", [&] { return windowmanager::ServerQueueMarked(mark); });
}

// A key struck with the modifiers held, then let go in the reverse order.
void Strike(uint32_t Key, std::vector<uint32_t> Held = {}) {
  for (uint32_t m : Held) windowmanager::FakeKey(m, true);
  windowmanager::FakeKeyStroke(Key);
  std::reverse(Held.begin(), Held.end());
  for (uint32_t m : Held) windowmanager::FakeKey(m, false);
  EXPECT_TRUE(Settle());
}

// The control of the window that has the keys.
TWinControl* Focused(TCustomForm* Form) {
  TWinControl* c = Form->ActiveControl();
  return c && c->Focused() ? c : nullptr;
}

// The program's own windows as the house check finds them.
std::set<std::string> ProgramWindowClasses() {
  std::set<std::string> classes;
  const char* python = std::getenv("ZELVORA_CHECK_PYTHON");
  FILE* p = ::popen((std::string(python && *python ? python : "python3") + " '" + SourceDir() +
                     "scripts/window-placement.py' --list --program '" + SourceDir() + "'")
                        .c_str(),
                    "r");
  if (!p) return classes;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string cls, header;
    if (in >> cls >> header && header.rfind("src/app/", 0) == 0) classes.insert(cls);
  }
  ::pclose(p);
  return classes;
}

class TabKeys : public mainwindowtest::StartedProgramTest {
protected:
  void SetUp() override {
    mainwindowtest::StartedProgramTest::SetUp();
    if (!windowmanager::Running())
      GTEST_SKIP() << "no window manager on this display: run through tests/scripts/with_window_manager.py";
    windowmanager::RepeatHeldKeys();
  }

  // The program started, and up with the keys: a manager may hand out the
  // keys its first window asked for after the next window took them
  // (fluxbox), as no person works that fast.
  void StartUp() {
    Start();
    ASSERT_TRUE(windowmanager::WaitFor("the main window to take the keys",
                                       [this] { return windowmanager::TakesKeys(Form.get()); }));
  }

  // Shows every window of the program with the example model open, and the
  // chart editor with a chart of one series, each in turn with the keys, and
  // tries it; the modal ones inside their own loop. Then checks that every
  // window the house check finds had its turn.
  // AsOpened: each window is left to take the keys as the manager gives them
  // to a window shown, never made the active one by the test.
  void WithEveryWindow(const std::function<void(TCustomForm*)>& Try, bool AsOpened = false) {
    TTempDir dir;
    ASSERT_TRUE(CopyFile(SourceDir() + "examples/xray-cw.inp", dir.File("xray-cw.inp"), false));
    ASSERT_TRUE(CopyFile(SourceDir() + "examples/xray-cw.dat", dir.File("xray-cw.dat"), false));
    StartUp();
    TDialogResponder dialogs;
    Form->ProcessFile(dir.File("xray-cw.inp"));
    ASSERT_TRUE(Model && Model->Loaded);
    PhaseDatabase = dir.File("phases.db");
    AtomDatabase = dir.File("atoms.db");
    for (bool phases : {true, false}) {
      TDatabase db(phases ? PhaseDatabase : AtomDatabase, true);
      EnsurePhaseTable(db, phases);
    }
    std::set<std::string> tried;
    auto tryShown = [&](TCustomForm* f) {
      SCOPED_TRACE(f->ClassName());
      EXPECT_TRUE(windowmanager::WaitUntilSettled(f));
      if (!AsOpened) {
        EXPECT_TRUE(windowmanager::Activate(f));
        // The manager may hand the keys back to the window hidden just before
        // (its focus follows the stacking): asked once more, as a person
        // clicks again.
        if (!windowmanager::TakesKeys(f)) {
          EXPECT_TRUE(windowmanager::Activate(f));
        }
      }
      EXPECT_TRUE(windowmanager::WaitFor("the window to take the keys", [&] { return windowmanager::TakesKeys(f); }))
          << windowmanager::FocusWidget();
      tried.insert(f->ClassName());
      Try(f);
    };
    std::vector<TCustomForm*> windows = TStartUpWindows::MakeAll();
    windows.insert(windows.begin(), Form.get());
    auto hide = [](TCustomForm* f) {
      f->Hide();
      EXPECT_TRUE(windowmanager::WaitUntilUnmapped(f));
    };
    for (TCustomForm* f : windows) {
      ASSERT_NE(f, nullptr);
      f->Show();
      tryShown(f);
      if (f != Form.get()) hide(f);
    }
    // The windows the commands make: the input's text view and the data plot.
    Form->actViewInput->Execute();
    ASSERT_NE(Form->InputViewWindow, nullptr);
    tryShown(Form->InputViewWindow);
    hide(Form->InputViewWindow);
    Form->ProcessFile(dir.File("xray-cw.dat"));
    ASSERT_NE(DataPlotWindow, nullptr);
    tryShown(DataPlotWindow);
    hide(DataPlotWindow);
    const std::function<void()> modal[] = {
        [this] { Form->actViewFourier->Execute(); },
        [this] { Form->actUpdate->Execute(); },
        [] { HistogramForm->ButtonSpecClick(HistogramForm.Get()); },
        [] { HistogramForm->ButtonFormClick(HistogramForm.Get()); },
        [] { PhaseForm->SelectfromDatabase1->Click(); },
    };
    for (const auto& open : modal) {
      TModalFormHandler previous = SetModalFormHandler([&](TCustomForm* f) {
        tryShown(f);
        return mrCancel;
      });
      open();
      SetModalFormHandler(previous);
    }
    // The chart editor, a window of the chart library, with its grids that
    // tab between their cells.
    {
      TForm host(nullptr);
      auto* chart = new TChart(&host);
      chart->SetParent(&host);
      auto* series = new TLineSeries(&host);
      series->SetParentChart(chart);
      for (int i = 0; i < 5; ++i) series->AddXYPoint(i, i * i);
      TChartEditForm editor(nullptr);
      editor.SetEditedChart(chart);
      editor.Show();
      tryShown(&editor);
      hide(&editor);
      EXPECT_TRUE(tried.count("TChartEditForm"));
    }
    for (const std::string& cls : ProgramWindowClasses())
      EXPECT_TRUE(tried.count(cls)) << cls << " is a window of the program this test never tried";
    EXPECT_GE(tried.size(), 27u);
    // A focus that moves marks no page changed.
    for (const std::string& text : dialogs.Texts()) EXPECT_NE(text, "Keep Changes?");
  }
};

// ---- Tab and Shift+Tab through a window

// Where Tab may stop in a shown window: every control of it that takes the
// focus by Tab (a Tab stop), shown on the page shown and enabled, except the
// parts of another (a grid's cell editors) and what a toolbar keeps out.
void Stops(TWinControl* Parent, std::set<TWinControl*>& Found) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* c = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!c) continue;
    if (c->TabStop() && c->CanFocus() && InWindowTabOrder(c)) Found.insert(c);
    if (!dynamic_cast<TCustomGrid*>(c)) Stops(c, Found);
  }
}

// Strikes Tab (Shift+Tab) until the focus is back where it started; the
// controls it stopped at, in order; empty when it never came back.
std::vector<TWinControl*> Walk(TCustomForm* f, bool Forward, size_t Bound) {
  std::vector<TWinControl*> stops;
  TWinControl* start = Focused(f);
  for (size_t i = 0; i <= Bound; ++i) {
    if (Forward) Strike(kTab);
    else Strike(kTab, {kShift});
    TWinControl* at = Focused(f);
    if (at == start) return stops;
    stops.push_back(at);
  }
  ADD_FAILURE() << (Forward ? "Tab" : "Shift+Tab") << " never came back to " << Named(start);
  return {};
}

std::string Listed(const std::vector<TWinControl*>& Stops) {
  std::string s;
  for (TWinControl* c : Stops) s += "\n  " + Named(c);
  return s;
}

// Every window: Tab from the control that has the keys visits every control
// it may stop at once, in the window's order (a tab row's page right after
// the row), and comes back; Shift+Tab visits them in the reverse order.
TEST_F(TabKeys, TabVisitsEveryControlOfEveryWindowAndComesBack) {
  WithEveryWindow([](TCustomForm* f) {
    std::set<TWinControl*> expected;
    Stops(f, expected);
    ASSERT_TRUE(windowmanager::TakesKeys(f)) << "the keys went to " << windowmanager::FocusWidget();
    if (expected.empty()) {
      // Nothing to go to: the keys stay where they are.
      TWinControl* at = f->ActiveControl();
      Strike(kTab);
      EXPECT_EQ(f->ActiveControl(), at) << windowmanager::FocusWidget();
      return;
    }
    ASSERT_NE(Focused(f), nullptr) << "no control of the window has the keys: " << windowmanager::FocusWidget();
    // A window may give the keys to a control Tab does not stop at (a
    // chart): the walk starts where the first Tab from it goes.
    if (!expected.count(Focused(f))) Strike(kTab);
    TWinControl* start = Focused(f);
    ASSERT_TRUE(expected.count(start)) << Named(start);
    std::vector<TWinControl*> forward = Walk(f, true, expected.size() + 2);
    forward.push_back(start);
    std::set<TWinControl*> seen(forward.begin(), forward.end());
    EXPECT_EQ(seen.size(), forward.size()) << "a control visited twice:" << Listed(forward);
    for (TWinControl* c : expected)
      EXPECT_TRUE(seen.count(c)) << Named(c) << " (in " << Named(c->Parent()) << ") is passed over:" << Listed(forward);
    for (TWinControl* c : seen) EXPECT_TRUE(expected.count(c)) << Named(c) << " is no control Tab may stop at";
    // A tab row leads into its page.
    for (size_t i = 0; i + 1 < forward.size(); ++i)
      if (auto* row = dynamic_cast<TCustomTabControl*>(forward[i])) {
        std::set<TWinControl*> inside;
        Stops(row, inside);
        if (!inside.empty()) {
          EXPECT_TRUE(inside.count(forward[i + 1])) << Named(row) << " is followed by " << Named(forward[i + 1]);
        }
      }
    std::vector<TWinControl*> backward = Walk(f, false, expected.size() + 2);
    backward.push_back(start);
    std::vector<TWinControl*> reversed(forward.rbegin() + 1, forward.rend());
    reversed.push_back(start);
    EXPECT_EQ(backward, reversed) << "Shift+Tab:" << Listed(backward) << "\nTab:" << Listed(forward);
  });
}

// Every tab row of every window with more than one tab: Ctrl+Tab struck in
// the first control of its page turns to the next tab and Ctrl+Shift+Tab
// back, the keys staying in the window.
TEST_F(TabKeys, CtrlTabTurnsThePageFromInsideIt) {
  int rows = 0;
  WithEveryWindow([&](TCustomForm* f) {
    for (TWinControl* c : WindowTabOrderList(f)) {
      auto* row = dynamic_cast<TCustomTabControl*>(c);
      if (!row || !row->CanFocus()) continue;
      auto* pages = dynamic_cast<TPageControl*>(row);
      auto* tabs = dynamic_cast<TTabControl*>(row);
      const int count = pages ? pages->PageCount() : tabs ? tabs->Tabs()->Count() : 0;
      if (count < 2) continue;
      ++rows;
      auto index = [&] { return pages ? pages->ActivePageIndex() : tabs->TabIndex(); };
      // The first control of the page that is in no tab row of its own.
      TWinControl* in = row;
      for (TWinControl* c = NextTabStop(row, true); c && c != row && row->ContainsControl(c);
           c = NextTabStop(c, true)) {
        TWinControl* around = c;
        while (around && !dynamic_cast<TCustomTabControl*>(around)) around = around->Parent();
        if (around == row) {
          in = c;
          break;
        }
      }
      SCOPED_TRACE(Named(row) + " from " + Named(in));
      in->SetFocus();
      ASSERT_TRUE(windowmanager::WaitFor("the page's control to have the keys", [&] { return in->Focused(); }));
      const int before = index();
      Strike(kTab, {kCtrl});
      EXPECT_EQ(index(), (before + 1) % count);
      Strike(kTab, {kCtrl, kShift});
      EXPECT_EQ(index(), before);
      EXPECT_TRUE(windowmanager::TakesKeys(f));
      EXPECT_NE(Focused(f), nullptr) << "no control has the keys after the page turned";
    }
  });
  EXPECT_GE(rows, 2);
}

// The control a window starts at every time it is shown, where it names
// one: the chart editor its series list, whose first series it selects.
TWinControl* OwnStartOf(TCustomForm* f) {
  static const std::map<std::string, std::string> startsAt = {{"TChartEditForm", "LBSeries"}};
  const auto at = startsAt.find(f->ClassName());
  return at == startsAt.end() ? nullptr : dynamic_cast<TWinControl*>(f->FindComponent(at->second));
}

// Where a window starts the keys: its own start, else its first control that
// may take them now.
TWinControl* StartOf(TCustomForm* f) {
  if (TWinControl* c = OwnStartOf(f)) return c;
  for (TWinControl* c : WindowTabOrderList(f))
    if (c->TabStop() && c->CanFocus()) return c;
  return nullptr;
}

// The control of the window that has the keys, once the window has them and
// the program has heard where they went.
TWinControl* KeysWentTo(TCustomForm* f) {
  EXPECT_TRUE(windowmanager::WaitFor("the window to take the keys", [&] { return windowmanager::TakesKeys(f); }))
      << "the keys went to " << windowmanager::FocusWidget();
  EXPECT_TRUE(windowmanager::WaitFor("a control of the window to take the keys", [&] { return Focused(f) != nullptr; }))
      << "the active control is " << Named(f->ActiveControl()) << "; the keys go to " << windowmanager::FocusWidget();
  return Focused(f);
}

// Every window shown takes the keys, as the manager gives them and no test
// asks, to where it starts (its first control), and shown again to the one
// it last had (Tab moved them on), or to its own start again.
TEST_F(TabKeys, EveryWindowShownGivesTheKeysToItsFirstControlOrTheOneItLastHad) {
  WithEveryWindow(
      [](TCustomForm* f) {
        TWinControl* start = StartOf(f);
        if (!start) return;
        TWinControl* at = KeysWentTo(f);
        EXPECT_EQ(at, start) << "the keys went to " << Named(at) << ", not to " << Named(start);
        // A modal window ends inside its loop and is not shown again here.
        if (f->FormState().Contains(fsModal)) return;
        Strike(kTab);
        TWinControl* last = Focused(f);
        if (!last || last == at) return;
        if (OwnStartOf(f)) last = at;
        f->Hide();
        EXPECT_TRUE(windowmanager::WaitUntilUnmapped(f));
        f->Show();
        EXPECT_TRUE(windowmanager::WaitUntilSettled(f));
        at = KeysWentTo(f);
        EXPECT_EQ(at, last) << "shown again, the keys went to " << Named(at) << ", not to " << Named(last);
      },
      true);
}

// A box that takes Tab as a character keeps it: Tab in the manual edit's
// text types a tab there and the keys stay.
TEST_F(TabKeys, TheTextEditorTypesTab) {
  TTempDir dir;
  ASSERT_TRUE(CopyFile(SourceDir() + "examples/xray-cw.inp", dir.File("xray-cw.inp"), false));
  StartUp();
  TDialogResponder dialogs;
  Form->ProcessFile(dir.File("xray-cw.inp"));
  Form->actManualEdit->Execute();
  TEditForm* editor = Form->ManualEditWindow;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(windowmanager::WaitUntilSettled(editor));
  ASSERT_TRUE(windowmanager::Activate(editor));
  ASSERT_TRUE(windowmanager::WaitFor("the text to have the keys", [&] { return editor->RichEdit1->Focused(); }));
  const std::string before = editor->RichEdit1->Text();
  Strike(kTab);
  EXPECT_TRUE(editor->RichEdit1->Focused());
  EXPECT_EQ(editor->RichEdit1->Text().size(), before.size() + 1);
  EXPECT_NE(editor->RichEdit1->Text().find('\t'), std::string::npos);
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  editor->RichEdit1->SetText(before);
}

// ---- keys in a cell editor

// A grid that edits its cells, and the cell typed in: a middle row where
// there is one, its first column whose text the grid's own editor takes.
struct TTypedCell {
  TCustomGrid* Grid;
  int Col = -1, Row = -1;
};

bool TakesTextInItsEditor(TCustomGrid* g, int c, int r) {
  auto* plus = dynamic_cast<TPlusStringGrid*>(g);
  // A chart's data grid numbers its points in its first column.
  if (!plus) return c > 0;
  const TCellAt at = CellOfGrid(plus->RealColIndex(c), r);
  if (!plus->IsCellEditable(at) || plus->HasCellControl(at)) return false;
  const TEditorType t = plus->GetCellEditor(at);
  return t == edNormal || t == edFloat || t == edNumeric || t == edPositiveNumeric || t == edCapital ||
         t == edMixedCase || t == edLowerCase || t == edUpperCase;
}

void EditingGrids(TWinControl* Parent, std::vector<TTypedCell>& Found) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!w) continue;
    auto* g = dynamic_cast<TCustomGrid*>(w);
    if (!g) {
      EditingGrids(w, Found);
      continue;
    }
    if (g->Options().Contains(goEditing)) Found.push_back(TTypedCell{g});
  }
}

// The cell typed in, once the grid is shown (a chart's data grid makes its
// columns then).
// Shift+Tab in a grid that tabs between its cells starts from the second
// such column, so that it goes back to one.
void ChooseCell(TTypedCell& Cell, bool Back) {
  TCustomGrid* g = Cell.Grid;
  const int normal = g->RowCount() - g->FixedRows();
  Cell.Row = g->FixedRows() + (normal >= 3 ? 1 : 0);
  for (int c = g->FixedCols(); c < g->ColCount() && Cell.Col < 0; ++c)
    if (TakesTextInItsEditor(g, c, Cell.Row)) Cell.Col = c;
  if (Back && g->Options().Contains(goTabs) && Cell.Col >= 0 && Cell.Col + 1 < g->ColCount() &&
      TakesTextInItsEditor(g, Cell.Col + 1, Cell.Row))
    ++Cell.Col;
}

// What a cell holds as the user sees it: the editor's text while it is open
// on the cell.
std::string Shown(TCustomGrid* g, int c, int r) {
  if (r < g->FixedRows() || r >= g->RowCount()) return "(no row)";
  TInplaceEdit* e = g->InplaceEditor();
  if (e && e->Visible() && g->Col() == c && g->Row() == r) return e->Text();
  return g->GetEditText(CellOfGrid(c, r));
}

// Whether the keys are in the grid or in an editor of its.
bool InGrid(TCustomForm* f, TCustomGrid* g) {
  TWinControl* at = Focused(f);
  return at && (at == g || g->ContainsControl(at));
}

bool EditorOpen(TCustomGrid* g) {
  if (auto* plus = dynamic_cast<TPlusStringGrid*>(g)) return plus->EditorShowing();
  return g->InplaceEditor() && g->InplaceEditor()->Visible();
}

// The pages and groups that hold the grid brought forward, as the user
// turns to them.
void BringForward(TWinControl* c) {
  for (TWinControl* p = c; p && !dynamic_cast<TCustomForm*>(p); p = p->Parent()) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(p)) {
      TPageControl* pages = sheet->PageControl();
      if (pages->ActivePage() == sheet) continue;
      pages->SetActivePage(sheet);
      if (pages->OnChange) pages->OnChange(pages);
    } else if (!p->Visible()) p->Show();
  }
}

// The mark of a grid's current cell.

void Grids(TWinControl* Parent, std::vector<TCustomGrid*>& Found) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (auto* g = dynamic_cast<TCustomGrid*>(w)) Found.push_back(g);
    else if (w) Grids(w, Found);
  }
}

// A grid as the screen shows it now (the paints it asked for done), and as
// it would paint itself afresh.
struct TGridLooks {
  TBitmap Shown, Fresh;
  explicit TGridLooks(TCustomGrid* g) {
    EXPECT_TRUE(guitest::ControlPicture(g, Shown));
    g->Invalidate();
    EXPECT_TRUE(guitest::ControlPicture(g, Fresh));
  }
};

int Differences(TBitmap& a, TBitmap& b) { return guitest::PictureDifferences(a, b); }

// Every grid of every window: what it shows of the focus follows the focus,
// by every road the focus comes and goes, with the keys through the X
// server: Tab in from the control before it, Tab out (not in a grid that
// tabs between its cells), another window made the active one and this one
// again. Its current cell is marked while the grid has the keys (but where
// the grid marks none: a whole row selected, the focus rectangle hidden, no
// cell), so that a Space or a letter meant for another control is never
// struck into an unmarked grid.
TEST_F(TabKeys, AGridMarksItsCurrentCellWhileItHasTheKeys) {
  int grids = 0, marked = 0;
  WithEveryWindow([&](TCustomForm* f) {
    std::vector<TCustomGrid*> found;
    Grids(f, found);
    for (TCustomGrid* g : found) {
      SCOPED_TRACE(Named(g));
      BringForward(g);
      if (!windowmanager::WaitFor("the grid shown", [&] { return g->CanFocus(); })) continue;
      TWinControl* before = NextTabStop(g, false);
      ASSERT_NE(before, nullptr);
      if (before == g) continue;  // the window's only stop
      ++grids;
      before->SetFocus();
      ASSERT_TRUE(windowmanager::WaitFor("the control before the grid to have the keys",
                                         [&] { return before->Focused() && windowmanager::TakesKeys(f); }));
      TGridLooks away(g);
      EXPECT_EQ(Differences(away.Shown, away.Fresh), 0) << "a mark left over";
      Strike(kTab);
      ASSERT_TRUE(InGrid(f, g)) << "Tab went to " << Named(Focused(f));
      TGridLooks in(g);
      EXPECT_EQ(Differences(in.Shown, in.Fresh), 0) << "the grid took the keys: it shows what it showed without";
      auto* plus = dynamic_cast<TPlusStringGrid*>(g);
      const bool marks = g->Focused() && !g->Options().Contains(goRowSelect) && !(plus && plus->HideFocusRect()) &&
                         g->RowCount() > g->FixedRows() && g->ColCount() > g->FixedCols();
      if (marks) {
        ++marked;
        EXPECT_GT(Differences(in.Shown, away.Shown), 0) << "no mark on the current cell";
      }
      if (!g->Options().Contains(goTabs)) {
        Strike(kTab);
        EXPECT_FALSE(InGrid(f, g));
        TGridLooks out(g);
        EXPECT_EQ(Differences(out.Shown, out.Fresh), 0) << "the mark stays after Tab left the grid";
        EXPECT_EQ(Differences(out.Shown, away.Shown), 0);
        Strike(kTab, {kShift});
        ASSERT_TRUE(InGrid(f, g));
      }
      // A modal window keeps the keys from the others.
      if (f->FormState().Contains(fsModal) || f == Form.get()) continue;
      ASSERT_TRUE(windowmanager::Activate(Form.get()));
      EXPECT_TRUE(windowmanager::WaitFor("the main window to take the keys",
                                         [&] { return windowmanager::TakesKeys(Form.get()); }));
      TGridLooks inactive(g);
      EXPECT_EQ(Differences(inactive.Shown, inactive.Fresh), 0) << "the mark stays in a window without the keys";
      ASSERT_TRUE(windowmanager::Activate(f));
      EXPECT_TRUE(windowmanager::WaitFor("the grid to take the keys back", [&] { return InGrid(f, g); }));
      TGridLooks back(g);
      EXPECT_EQ(Differences(back.Shown, back.Fresh), 0) << "the window came back: no mark";
      if (marks) {
        EXPECT_EQ(Differences(back.Shown, in.Shown), 0);
      }
    }
  });
  EXPECT_GE(grids, 8);
  EXPECT_GE(marked, 6);
}

const char kTyped[] = "311";
const char kNext[] = "7";

struct TLeaveKey {
  const char* Name;
  uint32_t Key;
  std::vector<uint32_t> Held;
};

const TLeaveKey kLeaveKeys[] = {
    {"Tab", kTab, {}},      {"ShiftTab", kTab, {kShift}},
    {"Enter", kReturn, {}}, {"Escape", kEscape, {}},
    {"Up", kUp, {}},        {"Down", kDown, {}},
    {"Left", kLeft, {}},    {"Right", kRight, {}},
    {"Home", kHome, {}},    {"End", kEnd, {}},
};

class CellEditorKeys : public TabKeys, public ::testing::WithParamInterface<int> {};

// Every grid of every window that edits its cells: "311" typed into a cell,
// the key, then "7": the cells hold what a desktop grid gives. Tab and
// Shift+Tab end the edit with the text stored and go to the next or previous
// control (the next or previous cell in a grid that tabs between its cells),
// so the "7" goes there; Enter stores and Escape puts back the cell's text,
// and the "7" starts a new entry of the cell; Up and Down store and the "7"
// goes to the next row (the edit goes on where there is none); Left, Right,
// Home and End move in the text typed.
TEST_P(CellEditorKeys, NoKeyInACellEditorIsDropped) {
  const TLeaveKey& key = kLeaveKeys[GetParam()];
  int grids = 0, tabbing = 0;
  WithEveryWindow([&](TCustomForm* f) {
    std::vector<TTypedCell> cells;
    EditingGrids(f, cells);
    for (TTypedCell& cell : cells) {
      TCustomGrid* g = cell.Grid;
      SCOPED_TRACE(Named(g));
      BringForward(g);
      ASSERT_TRUE(windowmanager::WaitFor("the grid shown", [&] { return g->CanFocus(); }));
      ChooseCell(cell, !key.Held.empty());
      ASSERT_GE(cell.Col, 0) << "no cell of the grid takes typed text";
      ++grids;
      const bool tabs = g->Options().Contains(goTabs);
      // A grid that tabs between its cells (the chart editor's) is another
      // user of Tab: its rows are Tab's.
      if (tabs && key.Key != kTab) continue;
      if (tabs) ++tabbing;
      const int c = cell.Col, r = cell.Row;
      // The cell made current, the grid given the keys.
      g->SetCol(c);
      g->SetRow(r);
      g->SetFocus();
      ASSERT_TRUE(windowmanager::WaitFor("the grid to have the keys on its cell",
                                         [&] { return InGrid(f, g) && g->Col() == c && g->Row() == r; }));
      // What the last row's keys left open in it (its "7" goes on to the
      // next control, which may be this grid) is given up first.
      if (EditorOpen(g)) Strike(kEscape);
      const std::string before = Shown(g, c, r);
      windowmanager::FakeText(kTyped);
      ASSERT_TRUE(Settle());
      ASSERT_TRUE(EditorOpen(g));
      ASSERT_EQ(Shown(g, c, r), kTyped);
      Strike(key.Key, key.Held);
      const std::string name = key.Name;
      // Where a grid that tabs between its cells goes: the next cell of the
      // row, or the first of the next row; back, the last of the row before.
      int tabCol = name == "Tab" ? c + 1 : c - 1, tabRow = r;
      if (tabCol >= g->ColCount()) tabCol = g->FixedCols(), ++tabRow;
      if (tabCol < g->FixedCols()) tabCol = g->ColCount() - 1, --tabRow;
      const int last = g->RowCount() - 1, first = g->FixedRows();
      // Where the keys are after the key, and what the cell holds then.
      if (name == "Tab" || name == "ShiftTab") {
        EXPECT_EQ(Shown(g, c, r), kTyped);
        if (tabs) {
          EXPECT_TRUE(InGrid(f, g)) << windowmanager::FocusWidget();
          EXPECT_EQ(g->Col(), tabCol);
          EXPECT_EQ(g->Row(), tabRow);
        } else {
          EXPECT_FALSE(EditorOpen(g));
          EXPECT_EQ(Focused(f), NextTabStop(g, name == "Tab")) << Named(Focused(f));
        }
      } else if (name == "Escape") {
        EXPECT_EQ(Shown(g, c, r), before);
        EXPECT_FALSE(EditorOpen(g));
      } else if (name == "Enter") {
        EXPECT_EQ(Shown(g, c, r), kTyped);
        EXPECT_FALSE(EditorOpen(g));
      }
      windowmanager::FakeText(kNext);
      ASSERT_TRUE(Settle());
      const std::string typed = kTyped, next = kNext;
      if (name == "Tab" || name == "ShiftTab") {
        EXPECT_EQ(g->GetEditText(CellOfGrid(c, r)), typed);
        if (tabs) {
          EXPECT_EQ(Shown(g, tabCol, tabRow), next);
        }
      } else if (name == "Enter" || name == "Escape") {
        EXPECT_EQ(Shown(g, c, r), next);
      } else if (name == "Up" || name == "Down") {
        const int to = name == "Up" ? r - 1 : r + 1;
        if (to < first || to > last) {
          EXPECT_EQ(Shown(g, c, r), typed + next);
        } else {
          EXPECT_EQ(g->GetEditText(CellOfGrid(c, r)), typed);
          EXPECT_EQ(Shown(g, c, to), next);
        }
      } else if (name == "Left") {
        EXPECT_EQ(Shown(g, c, r), "3171");
      } else if (name == "Home") {
        EXPECT_EQ(Shown(g, c, r), next + typed);
      } else {
        EXPECT_EQ(Shown(g, c, r), typed + next);
      }
      // The edit the row left open ends before the next grid's.
      if (EditorOpen(g)) Strike(kEscape);
    }
  });
  EXPECT_GE(grids, 8);
  if (key.Key == kTab) {
    EXPECT_GE(tabbing, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, CellEditorKeys, ::testing::Range(0, static_cast<int>(std::size(kLeaveKeys))),
                         [](const ::testing::TestParamInfo<int>& info) { return kLeaveKeys[info.param].Name; });

// ---- paste keys on a grid

// Every cell of a grid as it holds it.
std::vector<std::string> Cells(TCustomGrid* g) {
  std::vector<std::string> cells;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) cells.push_back(g->GetEditText(CellOfGrid(c, r)));
  return cells;
}

struct TPasteWay {
  const char* Name;
  uint32_t Key;
  std::vector<uint32_t> Held;
};

constexpr uint32_t kInsert = 0xff63, kV = 'v';

const TPasteWay kPasteWays[] = {
    {"CtrlV", kV, {kCtrl}},
    {"ShiftInsert", kInsert, {kShift}},
};

class PasteKeys : public TabKeys, public ::testing::WithParamInterface<int> {};

// Every grid of every window that edits its cells, pasted into by the keys
// through the X server, a clipboard of one cell and of rows (line ends CR LF,
// LF and CR): no grid of the program takes rows pasted, so with no cell
// being edited a paste key changes no cell, adds no row and opens no editor;
// in a cell being edited ("3" typed) it puts the clipboard's first cell at
// the caret, "35", never a row's TABs and lines.
TEST_P(PasteKeys, APasteIntoAGridIsOneCellAtTheCaretOrNothing) {
  const TPasteWay& way = kPasteWays[GetParam()];
  const char* clips[] = {"5", "5\r\n", "5\t6\r\n8\t9\r\n", "5\t6\n8\t9\n", "5\t6\r8\t9\r"};
  int grids = 0;
  WithEveryWindow([&](TCustomForm* f) {
    std::vector<TTypedCell> cells;
    EditingGrids(f, cells);
    for (TTypedCell& cell : cells) {
      TCustomGrid* g = cell.Grid;
      SCOPED_TRACE(Named(g));
      BringForward(g);
      ASSERT_TRUE(windowmanager::WaitFor("the grid shown", [&] { return g->CanFocus(); }));
      ChooseCell(cell, false);
      ASSERT_GE(cell.Col, 0) << "no cell of the grid takes typed text";
      ++grids;
      const int c = cell.Col, r = cell.Row;
      for (const char* clip : clips) {
        SCOPED_TRACE(testing::PrintToString(std::string(clip)));
        g->SetCol(c);
        g->SetRow(r);
        g->SetFocus();
        ASSERT_TRUE(windowmanager::WaitFor("the grid to have the keys on its cell",
                                           [&] { return InGrid(f, g) && g->Col() == c && g->Row() == r; }));
        if (EditorOpen(g)) Strike(kEscape);
        Clipboard()->SetAsText(clip);
        // No cell being edited.
        const std::vector<std::string> before = Cells(g);
        const int rows = g->RowCount();
        Strike(way.Key, way.Held);
        EXPECT_FALSE(EditorOpen(g));
        EXPECT_EQ(g->RowCount(), rows);
        EXPECT_TRUE(Cells(g) == before) << "a paste with no cell being edited changed a cell";
        // A cell being edited.
        windowmanager::FakeText("3");
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(EditorOpen(g));
        Strike(way.Key, way.Held);
        EXPECT_EQ(Shown(g, c, r), "35");
        ASSERT_TRUE(EditorOpen(g));
        Strike(kEscape);
        EXPECT_TRUE(Cells(g) == before);
      }
    }
  });
  EXPECT_GE(grids, 8);
}

INSTANTIATE_TEST_SUITE_P(Ways, PasteKeys, ::testing::Range(0, static_cast<int>(std::size(kPasteWays))),
                         [](const ::testing::TestParamInfo<int>& info) { return kPasteWays[info.param].Name; });

}  // namespace tabkeystest
