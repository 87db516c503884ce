// What the windows show their user and hand on, read as the user reads it:
// every status line's numbers written with the desktop's decimal separator
// (on a comma desktop, a comma); every number a box or a grid cell shows is
// the number alone, no writer's padding around it, so that Ctrl+C gives it
// alone; the workbook the phases grid saves holds what the grid shows, read
// by another program at its defaults; Ctrl+C in a grid copies what the
// grid's Copy copies; and the number of recent files set in Preferences is
// what the File menu lists at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/components/atomcolumns.h"
#include "app/editors/parameterswindow.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/phaseswindow.h"
#include "app/main/preferences.h"
#include "app/refine/patternplot.h"
#include "app/text/texteditor.h"
#include "grid/plusgrid.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/statusbar.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/lists/grids.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/items.h"
#include "toolbar/recent_files.h"

using namespace mainwindowtest;

namespace {

// The desktop of a German user while it lives.
struct TCommaDesktop {
  TCommaDesktop() { SetDesktopDecimalSeparator(','); }
  ~TCommaDesktop() { SetDesktopDecimalSeparator(0); }
};

// A number written with the point between digits: what a comma desktop's user does not read as one.
bool HasPointNumber(const std::string& Text) { return std::regex_search(Text, std::regex("[0-9]\\.[0-9]")); }

class DesktopTextsTest : public StartedProgramTest {
protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    for (const char* name : {"xray-cw.inp", "xray-cw.dat", "two-phase.inp", "two-phase.dat"})
      ASSERT_TRUE(CopyFile(Examples() + name, Dir.File(name), false)) << name;
  }
  void Open(const std::string& name) {
    TDialogResponder quiet;
    Form->ProcessFile(Dir.File(name));
    ASSERT_TRUE(Model && Model->Loaded);
  }
  // The windows of the Model menu, each shown as its command shows it.
  std::vector<TCustomForm*> ModelWindows() {
    std::vector<TCustomForm*> shown;
    TTBCustomItem* menu = MenuItem(Form->TBToolbarMenu, {"&Model"});
    for (int i = 0; menu && i < menu->Count(); ++i) {
      if (!menu->Items(i)->Action()) continue;
      std::vector<TCustomForm*> hidden;
      for (int c = 0; c < Application->ComponentCount(); ++c)
        if (auto* f = dynamic_cast<TCustomForm*>(Application->Components(c)); f && !f->Visible()) hidden.push_back(f);
      TDialogResponder quiet;
      menu->Items(i)->Click();
      for (TCustomForm* f : hidden)
        if (f->Visible()) shown.push_back(f);
    }
    return shown;
  }

  TTempDir Dir;
};

// Every status line of the program's windows, after what fills it with numbers.
TEST_F(DesktopTextsTest, EveryStatusLineWritesItsNumbersWithTheDesktopsSeparator) {
  Start();
  const TCommaDesktop comma;
  Open("xray-cw.inp");
  struct TLine {
    const char* Where;
    // Fills the line; its texts.
    std::function<std::vector<std::string>()> Fill;
  };
  TPlotData data;
  const std::vector<TLine> lines = {
      {"the pattern plot's read-out",
       [&] {
         const int n = 20;
         data.Allocate(n, 0);
         data.SetPointCount(n);
         for (int i = 0; i < n; ++i) {
           data.X()[i] = 20.5f + i * 0.37f;
           data.Y()[i] = 100.25f + i;
           data.Calculated()[i] = 99.5f + i;
         }
         data.SetStatus(psEngine);
         data.SetHistogram(1);
         data.SetHistogramRef(Model->Histogram(THistogramNo(1)));
         TPlotForm plot(nullptr);
         plot.PlotData = &data;
         plot.SetTag(1);
         plot.Plot();
         TBitmap image(plot.Chart1->Width(), plot.Chart1->Height());
         plot.Chart1->DrawOnCanvas(image.Canvas(), Rect(0, 0, plot.Chart1->Width(), plot.Chart1->Height()));
         const int x = plot.Chart1->BottomAxis()->ValueToPixel(23.377),
                   y = plot.Chart1->LeftAxis()->ValueToPixel(105.3);
         guitest::MouseDown(plot.Chart1, mbRight, x, y);
         guitest::MouseMove(plot.Chart1, x, y);
         std::vector<std::string> texts;
         for (int i = 0; i < 3; ++i) texts.push_back(plot.StatusBar1->Panel(i).Text);
         data.SetHistogramRef(nullptr);
         return texts;
       }},
      {"the peak width window's read-out",
       [&] {
         FormPeak->Series1->RemoveAllPoints();
         for (int i = 0; i <= 10; ++i) FormPeak->Series1->AddXYPoint(10 * i + 0.5, 0.1 + 0.013 * i);
         FormPeak->SetValues(profVoigtRiet, 0, 0, 0.04f, 0.1f, 0, 0);
         FormPeak->UpdatePlot(40.25f);
         std::vector<std::string> texts;
         for (int i = 0; i < 3; ++i) texts.push_back(FormPeak->StatusBar1->Panel(i).Text);
         return texts;
       }},
      {"Quick Start's status in the text window",
       [&] {
         TDialogResponder quiet;
         Form->actQuickStart->Execute();
         std::vector<std::string> texts;
         if (Form->ManualEditWindow)
           for (int i = 0; i < 3; ++i) texts.push_back(Form->ManualEditWindow->StatusText(i));
         return texts;
       }},
  };
  for (const TLine& line : lines) {
    SCOPED_TRACE(line.Where);
    const std::vector<std::string> texts = line.Fill();
    std::string all;
    for (const std::string& t : texts) all += t + " | ";
    EXPECT_TRUE(std::regex_search(all, std::regex("[0-9],[0-9]"))) << "a number with a fraction shows: " << all;
    EXPECT_FALSE(HasPointNumber(all)) << all;
  }
}

// Every box and grid cell of the model windows that shows a number, on two
// models, on a comma desktop: the number alone, as Ctrl+C then gives it.
TEST_F(DesktopTextsTest, EveryNumberABoxOrACellShowsIsTheNumberAlone) {
  Start();
  const TCommaDesktop comma;
  int numbers = 0;
  for (const char* model : {"xray-cw.inp", "two-phase.inp"}) {
    Open(model);
    for (TCustomForm* window : ModelWindows()) {
      std::vector<TWinControl*> todo{window};
      while (!todo.empty()) {
        TWinControl* parent = todo.back();
        todo.pop_back();
        for (int i = 0; i < parent->ControlCount(); ++i) {
          auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
          if (!c) continue;
          todo.push_back(c);
          const std::string where = std::string(model) + " " + window->Name() + "." + c->Name();
          if (auto* edit = dynamic_cast<TEdit*>(c); edit && edit->ShownNumber()) {
            ++numbers;
            EXPECT_EQ(edit->Text(), Trim(edit->Text())) << where;
          }
          if (auto* grid = dynamic_cast<TStringGrid*>(c))
            for (int r = 0; r < grid->RowCount(); ++r)
              for (int col = 0; col < grid->ColCount(); ++col)
                if (grid->CellNumber(col, r)) {
                  ++numbers;
                  EXPECT_EQ(grid->Cells(col, r), Trim(grid->Cells(col, r))) << where << " cell " << col << "," << r;
                }
        }
      }
      TDialogResponder quiet;
      window->Hide();
    }
  }
  EXPECT_GT(numbers, 100);
  // Ctrl+C in a box gives what it shows: the phases window's a.
  Form->actPhases->Execute();
  PhaseForm->aEdit->SetFocus();
  PhaseForm->aEdit->SelectAll();
  guitest::Key(PhaseForm->aEdit, 'C', "\x03", {ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), PhaseForm->aEdit->Text());
  EXPECT_EQ(Clipboard()->AsText().front(), '3') << Clipboard()->AsText();
  PhaseForm->Hide();
}

// The workbook the phases grid saves, read by python's openpyxl at its
// defaults: every text the grid shows, and no blank it does not show.
TEST_F(DesktopTextsTest, TheWorkbookOfThePhasesGridHoldsWhatTheGridShows) {
  Start();
  for (const char* model : {"xray-cw.inp", "two-phase.inp"}) {
    SCOPED_TRACE(model);
    Open(model);
    Form->actPhases->Execute();
    const std::string sheet = Dir.File("atoms.xlsx");
    DeleteFile(sheet);
    {
      guitest::TCommonDialogScope files([&](TCommonDialog* d) {
        static_cast<TSaveDialog*>(d)->FileName = sheet;
        return true;
      });
      TDialogResponder quiet;
      PhaseForm->SavetoExcelfile1Click(nullptr);
    }
    ASSERT_TRUE(FileExists(sheet));
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command =
        python +
        " -c \"import openpyxl, sys\nfor r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
        "  print('|'.join('' if c is None else str(c) for c in r))\" '" +
        sheet + "' 2>&1";
    std::vector<std::string> rows;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[4096];
      while (std::fgets(buf, sizeof buf, p)) {
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        rows.push_back(line);
      }
      pclose(p);
    }
    ASSERT_GE(rows.size(), 2u) << (rows.empty() ? "" : rows.front());
    const int atoms = Model->Phase(TPhaseNo(1))->AtomCount();
    ASSERT_GE(static_cast<int>(rows.size()), atoms + 1);
    for (int r = 1; r <= atoms; ++r) {
      const std::string name = PhaseForm->GridCell(TAtomColumn::Name, r);
      EXPECT_EQ(name, Trim(name)) << "the grid shows the name alone";
      // The row holds the name as the grid shows it, between two cells.
      EXPECT_NE(("|" + rows[static_cast<size_t>(r)] + "|").find("|" + name + "|"), std::string::npos)
          << rows[static_cast<size_t>(r)];
      EXPECT_EQ(rows[static_cast<size_t>(r)].find(" |"), std::string::npos) << rows[static_cast<size_t>(r)];
    }
    PhaseForm->Hide();
  }
}

// Ctrl+C in every grid of the windows copies what the grid's Copy copies:
// the phases grid's the menu's Copy (the grid as text), another grid its
// cell.
TEST_F(DesktopTextsTest, CtrlCInAGridCopiesWhatItsCopyCopies) {
  Start();
  Open("xray-cw.inp");
  struct TGridCase {
    const char* Where;
    std::function<TWinControl*()> Grid;   // shown, a cell current
    std::function<std::string()> Copied;  // what the grid's Copy puts on the clipboard
  };
  const std::vector<TGridCase> grids = {
      {"the phases window's atoms",
       [] {
         TDialogResponder quiet;
         PhaseForm->Show();
         PhaseForm->SetGridRow(1);
         return static_cast<TWinControl*>(PhaseForm->FindComponent("AtomGrid"));
       },
       [] {
         Clipboard()->SetAsText("");
         TDialogResponder quiet;
         TTBCustomItem* copy = nullptr;
         for (int i = 0; i < PhaseForm->PopupMenu1->Items()->Count(); ++i)
           if (PhaseForm->PopupMenu1->Items()->Items(i)->Caption() == "Copy")
             copy = PhaseForm->PopupMenu1->Items()->Items(i);
         if (copy) copy->Click();
         return Clipboard()->AsText();
       }},
      {"the parameters window",
       [this] {
         TDialogResponder quiet;
         Form->actparameters->Execute();
         auto* g = dynamic_cast<TPlusStringGrid*>(FormParameters->FindComponent("psgparameters"));
         if (g) {
           g->SetCol(1);
           g->SetRow(1);
         }
         return static_cast<TWinControl*>(g);
       },
       [] {
         // The grid's own Copy: its selection.
         auto* g = dynamic_cast<TPlusStringGrid*>(FormParameters->FindComponent("psgparameters"));
         Clipboard()->SetAsText("");
         if (g) g->CopySelectionToClipboard();
         return Clipboard()->AsText();
       }},
  };
  for (const TGridCase& c : grids) {
    SCOPED_TRACE(c.Where);
    TWinControl* grid = c.Grid();
    ASSERT_NE(grid, nullptr);
    const std::string expected = c.Copied();
    ASSERT_FALSE(expected.empty());
    Clipboard()->SetAsText("");
    grid->SetFocus();
    guitest::Key(grid, 'C', "\x03", {ssCtrl});
    EXPECT_NE(Clipboard()->AsText(), "") << "Ctrl+C copied nothing";
    EXPECT_EQ(Clipboard()->AsText(), expected);
  }
  // A cell being typed in copies what is selected of its text, as a box
  // does (nothing selected, nothing), and its edit goes on: whether the keys
  // reach its editor or, the editor leaving them, the grid.
  TDialogResponder quiet;
  FormParameters->Hide();
  PhaseForm->Show();
  guitest::ProcessEvents();
  auto* atoms = dynamic_cast<TPlusStringGrid*>(PhaseForm->FindComponent("AtomGrid"));
  ASSERT_NE(atoms, nullptr);
  for (const bool toGrid : {false, true})
    for (const int selected : {2, 0}) {
      SCOPED_TRACE(std::string(toGrid ? "keys to the grid" : "keys to the editor") +
                   (selected ? ", part selected" : ", nothing selected"));
      atoms->SetFocus();
      atoms->SetCol(ColumnIndex(TAtomColumn::X));
      atoms->SetRow(1);
      guitest::TypeText(atoms, "1");
      guitest::ProcessEvents();
      ASSERT_TRUE(atoms->EditorShown());
      TInplaceEdit* editor = atoms->InplaceEditor();
      guitest::TypeText(editor, "25");
      editor->SetSelStart(1);
      editor->SetSelLength(selected);
      Clipboard()->SetAsText("before");
      guitest::Key(toGrid ? static_cast<TWinControl*>(atoms) : editor, 'C', "\x03", {ssCtrl});
      EXPECT_EQ(Clipboard()->AsText(), selected ? "25" : "before");
      EXPECT_TRUE(atoms->EditorShown()) << "the copy ended the edit";
      guitest::Key(editor, VK_ESCAPE, "\x1b");
      guitest::ProcessEvents();
    }
  PhaseForm->Hide();
}

// The number of recent files set in Preferences: the File menu lists that
// many at once, of the six files opened (at the default of five).
TEST_F(DesktopTextsTest, TheFileMenuListsTheNumberOfRecentFilesSetAtOnce) {
  Start();
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "model" + std::to_string(i) + ".inp";
    ASSERT_TRUE(CopyFile(Examples() + "xray-cw.inp", Dir.File(name), false));
    Open(name);
  }
  // Each fewer than before: the list loses the oldest at once.
  for (const int count : {4, 2, 1}) {
    SCOPED_TRACE(count);
    TDialogResponder quiet;
    OptionsDlg->Show();
    OptionsDlg->seRecent->SetValue(count);
    guitest::Click(OptionsDlg->OKBtn, 5, 5);
    OptionsDlg->Hide();
    EXPECT_EQ(NumberRecent, count);
    EXPECT_EQ(Form->TBMRUList1->Items()->Count(), count);
  }
}

}  // namespace
