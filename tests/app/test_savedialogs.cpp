// Every save dialog of the program and its chart library completes a name
// typed without an extension with the extension of the format chosen in the
// dialog: an XML export typed "data" is data.xml, never data.txt; with
// "All files" chosen, the filter's first format's. The dialog's DefaultExt
// says the same before it is answered.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/main/mainwindow.h"
#include "app/main/preferences.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "chart/editor/export_print/chart_image.h"
#include "chart/editor/export_print/export_dialog.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using namespace mainwindowtest;

namespace {

class SaveDialogsTest : public StartedProgramTest {};

TEST_F(SaveDialogsTest, ANameTypedWithoutExtensionGetsTheChosenFormatsOne) {
  Start();
  TTempDir dir;
  for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
    ASSERT_TRUE(CopyFile(Examples() + name, dir.File(name), false)) << name;
  TDialogResponder messages;
  Form->ProcessFile(dir.File("xray-cw.inp"));
  ASSERT_TRUE(Model && Model->Loaded);
  Form->ProcessFile(dir.File("xray-cw.dat"));
  ASSERT_NE(DataPlotWindow, nullptr);

  // The chart library's export dialog on the plot's chart, one page at a time.
  TGrafExportForm exporter(nullptr);
  exporter.SetTag(reinterpret_cast<intptr_t>(DataPlotWindow->Chart1));
  exporter.Show();
  auto exportFrom = [&](TTabSheet* page) {
    return [&exporter, page] {
      exporter.PageControl1->SetActivePage(page);
      exporter.BSave->Click();
    };
  };

  struct TCase {
    const char* What;
    std::function<void()> Save;
    const char* Typed;
    int Filter;  // the entry chosen in the dialog, 1-based; 0 keeps the one offered
    const char* Written;
  };
  const std::vector<TCase> cases = {
      {"File > Save As", [&] { Form->actSaveAS->Execute(); }, "model", 0, "model.inp"},
      {"File > Export > Shelx file", [&] { Form->actExportShelx->Execute(); }, "shelx", 0, "shelx.ins"},
      {"File > Export > SIRPOW97 file", [&] { Form->actExportSir->Execute(); }, "sir", 0, "sir.exp"},
      // The main window's dialog, last given "*.exp", with the script's own filter.
      {"A macro's SAVEDIALOG, all files chosen",
       [&] {
         Form->SBasicMacro()->RunScript(
             dir.Write("save.rib", "A = COPYFILE(\"" + dir.File("xray-cw.dat") +
                                       "\", SAVEDIALOG(\"\", \"Text (*.txt)|*.txt|All (*.*)|*.*\"))\n"));
       },
       "script", 2, "script.txt"},
      {"Phases: Save to Excel file",
       [&] {
         PhaseForm->Show();
         PhaseForm->SavetoExcelfile1Click(nullptr);
         PhaseForm->Hide();
       },
       "atoms", 0, "atoms.xlsx"},
      {"Phases: Save to Excel file, all files chosen", [&] { PhaseForm->SavetoExcelfile1Click(nullptr); }, "all", 2,
       "all.xlsx"},
      {"Macro window: Save As",
       [&] {
         FormMacro->MemoSource->SetText("WRITE(1)");
         FormMacro->actSaveAS->Execute();
       },
       "macro", 0, "macro.rib"},
      {"Macro window: Save As, any file", [&] { FormMacro->actSaveAS->Execute(); }, "anymacro", 2, "anymacro.rib"},
      {"Preferences: the start-up macro's Save",
       [&] {
         OptionsDlg->edMacroFile->SetText("");
         OptionsDlg->MemoScript->SetText("WRITE(2)");
         OptionsDlg->btSaveClick(nullptr);
       },
       "startup", 0, "startup.rib"},
      {"Plot: Save as BMP", [&] { DataPlotWindow->ChartActionSaveBMP->Execute(); }, "plot", 0, "plot.bmp"},
      {"Plot: Save as EMF", [&] { DataPlotWindow->ChartActionSaveMETA->Execute(); }, "plot", 0, "plot.emf"},
      {"Plot: Export to Excel/Sigma plot file", [&] { DataPlotWindow->actExport->Execute(); }, "points", 0,
       "points.txt"},
      {"Manual Edit: Save As",
       [&] {
         Form->actManualEdit->Execute();
         ASSERT_NE(Form->ManualEditWindow, nullptr);
         Form->ManualEditWindow->actSaveAS->Execute();
       },
       "edited", 0, "edited.inp"},
      {"Chart export: space delimited text", exportFrom(exporter.TabData), "text", 1, "text.txt"},
      {"Chart export: comma delimited text", exportFrom(exporter.TabData), "comma", 3, "comma.csv"},
      {"Chart export: XML", exportFrom(exporter.TabData), "data", 6, "data.xml"},
      {"Chart export: HTML", exportFrom(exporter.TabData), "data", 7, "data.htm"},
      {"Chart export: Excel", exportFrom(exporter.TabData), "data", 8, "data.xls"},
      {"Chart export: the chart file", exportFrom(exporter.TabNative), "chart", 0, "chart.grf"},
      {"Save chart: the chart file",
       [&] {
         std::string saved;
         SaveChartDialog(DataPlotWindow->Chart1, saved);
       },
       "saved", 1, "saved.grf"},
  };
  std::set<const TSaveDialog*> tried;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    guitest::TCommonDialogResponder files;
    const std::string typed = dir.File(c.Typed);
    files.Do([&](TCommonDialog* d) {
      auto* save = dynamic_cast<TSaveDialog*>(d);
      if (!save) return false;
      tried.insert(save);
      save->FileName = typed;
      if (c.Filter) save->FilterIndex = c.Filter;
      EXPECT_EQ("." + save->DefaultExt(), ExtractFileExt(c.Written));
      return true;
    });
    c.Save();
    EXPECT_EQ(files.Count(), 1);
    EXPECT_TRUE(FileExists(dir.File(c.Written))) << "not written: " << c.Written;
    EXPECT_FALSE(FileExists(typed)) << "written without an extension";
    if (Form->ManualEditWindow && Form->ManualEditWindow->Visible()) Form->ManualEditWindow->Hide();
  }
  // Every save dialog a window of the program owns is one of the table's,
  // or tried by a table of its window's own test: the refinement window's,
  // asked for at the end of an imported model's run, and the chart export's
  // picture dialog, whose formats the chart editor's test registers.
  ASSERT_NE(RefineForm, nullptr);
  tried.insert(RefineForm->SaveDialog1);
  tried.insert(exporter.SaveDialogPicture);
  for (int f = 0; f < Screen->FormCount(); ++f) {
    const TCustomForm* form = Screen->Forms(f);
    for (int i = 0; i < form->ComponentCount(); ++i) {
      const auto* save = dynamic_cast<const TSaveDialog*>(form->Components(i));
      EXPECT_TRUE(!save || tried.count(save)) << "not tried: a save dialog of " << form->ClassName();
    }
  }
  // The Fourier map's window, made for each Plot Fourier.
  TFormPlotFourier fourier(Form.get());
  for (const auto& [item, typed, written] :
       {std::tuple{fourier.SaveasBMP1, "map", "map.bmp"}, std::tuple{fourier.SaveasWMF1, "map", "map.wmf"}}) {
    SCOPED_TRACE(written);
    guitest::TCommonDialogResponder files;
    files.Do([&, typed = typed](TCommonDialog* d) {
      static_cast<TSaveDialog*>(d)->FileName = dir.File(typed);
      return true;
    });
    item->Click();
    EXPECT_TRUE(FileExists(dir.File(written)));
  }
}

// The rule itself: the chosen entry's first pattern that names an
// extension, else the filter's first entry's that names one; a name that has
// an extension, or a folder, is taken as typed.
TEST(SaveDialogFileNames, TheChosenEntrysExtensionElseTheFiltersFirst) {
  const std::string filter = "Any (*.*)|*.*|Text (*.txt)|*.txt|Data (*.dat;*.gs)|*.dat;*.gs|None|*";
  struct TCase {
    const char* Typed;
    std::string Filter;
    int Index;
    const char* Result;
  } cases[] = {
      {"/d/a", filter, 2, "/d/a.txt"},
      {"/d/a", filter, 3, "/d/a.dat"},
      {"/d/a", filter, 1, "/d/a.txt"},
      {"/d/a", filter, 4, "/d/a.txt"},
      {"/d/a", filter, 9, "/d/a.txt"},
      {"a", filter, 0, "a.txt"},
      {"/d/a", "Data (*.dat;*.gs)|*.dat;*.gs|Text (*.txt)|*.txt", 7, "/d/a.dat"},
      {"/d/a", "Any (*.*)|*.*|None|*", 1, "/d/a"},
      {"/d/a", "", 1, "/d/a"},
      {"/d/a.xy", filter, 2, "/d/a.xy"},
      {"/d.x/a", filter, 2, "/d.x/a.txt"},
      {"/d/", filter, 2, "/d/"},
      {"/d/.hidden", filter, 2, "/d/.hidden"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SaveDialogFileName(c.Typed, c.Filter, c.Index), c.Result) << c.Typed << " " << c.Filter << " " << c.Index;
}

}  // namespace
