// The program as its main block starts it, with the windows of its start-up
// list and nothing a test puts in between, driven through its menus and
// buttons from inside its message loop: the start-up windows made at need;
// open a model, refine it in the refinement window to its Finish, save it,
// open a recent file from the refinement window's drop-down, import an
// experiment file and refine it to its Finish; change the type of every
// series of the refinement's plot in the chart editor and keep refining,
// zooming and editing the background with the mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/components/popupmenus.h"
#include "app/editors/samplewindow.h"
#include "app/main/aboutbox.h"
#include "app/main/mainwindow.h"
#include "app/main/preferences.h"
#include "app/modelchanged.h"
#include "app/programtest.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/state/programstate.h"
#include "chart/editor/chart_editor.h"
#include "chart/editor/gallery/series_gallery.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/extra/registration.h"
#include "chart/series/bar_series.h"
#include "chart/series/line_series.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/rtl/fileutils.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/spinedit.h"
#include "refinement/refine.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"
#include "toolbar/toolbar.h"

namespace {

std::string Source() {
  const char* source = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(source ? source : "../..") + "/";
}

// The item of the main window's menu bar at the path of captions.
TTBCustomItem* MenuItem(std::initializer_list<const char*> path) {
  return mainwindowtest::MenuItem(FormZelvora->TBToolbarMenu, std::vector<std::string>(path.begin(), path.end()));
}

bool ClickMenu(std::initializer_list<const char*> path) {
  TTBCustomItem* item = MenuItem(path);
  if (!item || !item->Enabled()) return false;
  item->Click();
  return true;
}

// The next file dialog picks the file.
void Pick(guitest::TCommonDialogResponder& files, const std::string& file) {
  files.Do([file](TCommonDialog* d) {
    if (auto* open = dynamic_cast<TOpenDialog*>(d)) open->FileName = file;
    return true;
  });
}

void StartStepFinish() {
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  ASSERT_NE(Refinement, nullptr);
  ASSERT_EQ(Refinement->State(), 2);
  RefineForm->SpinEditStep->SetValue(1);
  guitest::Click(RefineForm->ButtonStep, 5, 5);
  EXPECT_EQ(RefineForm->LabelCycle->Caption(), "1");
  ASSERT_TRUE(RefineForm->CheckBoxAutoUpdate->Checked());
  guitest::Click(RefineForm->ButtonFinish, 5, 5);
  EXPECT_EQ(Refinement->State(), 1);
}

struct TFiles {
  std::string Input, Second, Data, Exp, ExpText;
};

void Drive(const TFiles& f) {
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  ASSERT_NE(FormZelvora, nullptr);
  ASSERT_NE(RefineForm.Made(), nullptr);

  // File > Open, Rietveld > Refine, the data file picked, Start, Step,
  // Finish, File > Save.
  Pick(files, f.Input);
  ASSERT_TRUE(ClickMenu({"&File", "&Open"}));
  ASSERT_EQ(InputFileName, f.Input);
  ASSERT_TRUE(ClickMenu({"&Rietveld", "&Refine"}));
  ASSERT_TRUE(RefineForm->Visible());
  EXPECT_EQ(RefineForm->EditInput->Text(), f.Input);
  Pick(files, f.Data);
  guitest::Click(RefineForm->ButtonData, 5, 5);
  ASSERT_EQ(DataFileName, f.Data);
  StartStepFinish();
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;
  Model->Title = "Saved from the menu";
  ASSERT_TRUE(ClickMenu({"&File", "&Save"}));
  EXPECT_NE(TTempDir::Read(f.Input).find("Saved from the menu"), std::string::npos);

  // Another model opened, then the first picked from the refinement
  // window's Open drop-down.
  Pick(files, f.Second);
  ASSERT_TRUE(ClickMenu({"&File", "&Open"}));
  ASSERT_EQ(RefineForm->EditInput->Text(), f.Second);
  FirePopupEvent(RefineForm->RecentMenu);
  TTBCustomItem* recent = nullptr;
  for (int i = 0; i < PopupItemCount(RefineForm->RecentMenu); ++i)
    if (RefineForm->RecentMenu->Items()->Items(i)->Caption() == f.Input)
      recent = RefineForm->RecentMenu->Items()->Items(i);
  ASSERT_NE(recent, nullptr);
  recent->Click();
  EXPECT_EQ(InputFileName, f.Input);
  EXPECT_EQ(RefineForm->EditInput->Text(), f.Input);
  RefineForm->Close();

  // File > Import > GSAS exp file, Refine, the data file picked, Start,
  // Step, Finish: the refined model goes to an input file of its own.
  Pick(files, f.Exp);
  ASSERT_TRUE(ClickMenu({"&File", "Import", "GSAS exp file"}));
  ASSERT_EQ(InputFileName, f.Exp);
  ASSERT_TRUE(ClickMenu({"&Rietveld", "&Refine"}));
  Pick(files, f.Data);
  guitest::Click(RefineForm->ButtonData, 5, 5);
  ASSERT_EQ(DataFileName, f.Data);
  StartStepFinish();
  // Only the import's note of what it leaves to the user.
  ASSERT_EQ(dialogs.Count(), 1u) << dialogs.Last().Text;
  EXPECT_EQ(dialogs.Last().Text.rfind(ExtractFileName(f.Exp) + " was imported. Not carried over: ", 0), 0u)
      << dialogs.Last().Text;
  EXPECT_EQ(TTempDir::Read(f.Exp), f.ExpText);
  EXPECT_EQ(InputFileName, ChangeFileExt(f.Exp, ".inp"));
  EXPECT_TRUE(FileExists(ChangeFileExt(f.Exp, ".inp")));
  RefineForm->Close();
  ModelChangedForTests = false;
}

// The main block creates the main window and then the other start-up windows
// in their fixed order, all owned by the application; only the main window
// shows.
// The forms the application owns, in the order they were made.
std::vector<std::string> ApplicationForms() {
  std::vector<std::string> r;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TCustomForm*>(Application->Components(i))) r.push_back(form->ClassName());
  return r;
}

// A window of the start-up list: its class, and it asked for without and with
// making it.
struct TStartUpRow {
  std::string Class;
  std::function<TCustomForm*()> Made, Ask;
};

template <class T>
TStartUpRow Row(const char* Class, TStartUpWindow<T>& Window) {
  return {Class, [&Window] { return Window.Made(); }, [&Window] { return Window.Get(); }};
}

// At its first showing the program holds its main window alone: each window
// of the start-up list is made at its first need, once, on the application,
// hidden, and the macro window with the main window's links.
void ExpectStartUpWindowsMadeOnNeed() {
  EXPECT_EQ(ApplicationForms(), std::vector<std::string>{"TFormZelvora"});
  EXPECT_EQ(Application->MainForm(), FormZelvora);
  EXPECT_TRUE(FormZelvora->Visible());
  const std::vector<TStartUpRow> rows = {Row("TFormSample", FormSample),
                                         Row("TRefineForm", RefineForm),
                                         Row("TAboutBox", AboutBox),
                                         Row("TOptionsDlg", OptionsDlg),
                                         Row("TFormWatch", FormWatch),
                                         Row("TFormMacro", FormMacro),
                                         Row("TGeneralForm", GeneralForm),
                                         Row("TPhaseForm", PhaseForm),
                                         Row("THistogramForm", HistogramForm),
                                         Row("TConstraintForm", ConstraintForm),
                                         Row("TFormNewInput", FormNewInput),
                                         Row("TFormPeak", FormPeak),
                                         Row("TFormTrans", FormTrans),
                                         Row("TFormGraph", FormGraph),
                                         Row("TFormParameters", FormParameters),
                                         Row("TFormRDF", FormRDF),
                                         Row("TFormSetScales", FormSetScales),
                                         Row("TFormPeriodicTable", FormPeriodicTable)};
  // The table holds every place of the list.
  EXPECT_EQ(rows.size(), TStartUpWindows::Places().size());
  std::vector<std::string> made{"TFormZelvora"};
  for (const TStartUpRow& row : rows) {
    SCOPED_TRACE(row.Class);
    EXPECT_EQ(row.Made(), nullptr);
    TCustomForm* window = row.Ask();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClassName(), row.Class);
    EXPECT_EQ(window->Owner(), Application);
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(row.Ask(), window);
    EXPECT_EQ(row.Made(), window);
    made.push_back(row.Class);
    EXPECT_EQ(ApplicationForms(), made);
  }
  EXPECT_TRUE(FormMacro->Hooks().AddUserMenu);
}

// Preferences and About are answered before the user goes on: each runs
// modally from its menu command.
void ExpectPreferencesAndAboutModal() {
  auto expectModal = [](std::initializer_list<const char*> path, auto& dialog) {
    guitest::TModalResponder modal;
    TCustomForm* shown = nullptr;
    modal.Do([&shown](TCustomForm* f) {
      shown = f;
      return static_cast<int>(mrCancel);
    });
    ASSERT_TRUE(ClickMenu(path));
    EXPECT_EQ(modal.Count(), 1);
    EXPECT_EQ(shown, dialog.Made());
    EXPECT_FALSE(dialog->Visible());
  };
  expectModal({"&File", "P&references"}, OptionsDlg);
  expectModal({"&Help", "&About"}, AboutBox);
}

// Picks a series type in the gallery as its user does, page by page; false
// when the gallery does not offer it for the series being changed.
bool PickInGallery(TCustomForm* gallery, TClass type) {
  auto* pages = dynamic_cast<TTabControl*>(gallery->FindComponent("TabPages"));
  auto* panel = dynamic_cast<TChartGalleryPanel*>(gallery->FindComponent("ChartGalleryPanel1"));
  if (!pages || !panel) return false;
  for (int page = 0; page < pages->Tabs()->Count(); ++page) {
    pages->SetTabIndex(page);
    pages->OnChange(pages);
    for (int i = 0; i < panel->Charts.Count(); ++i) {
      TGalleryChart* c = panel->ChartAt(i);
      if (c->NumberOfSeries() == 0 || c->SeriesAt(0)->ClassType() != type || c->SeriesAt(0)->FunctionType()) continue;
      if (c->Cursor() != crHandPoint) return false;  // offered but not for this series
      panel->SelectChart(c);
      return true;
    }
  }
  return false;
}

// Each of the refinement plot's series gets another type through the chart
// editor's Change... and the series gallery; the window then draws through
// the new series: the next cycles replot, the mouse zooms, background points
// are added and deleted by clicking, a marker click names its reflection,
// and the window closes and is freed with the program.
void ChangeThePlotsSeriesTypes(const std::string& input) {
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  Pick(files, input);
  ASSERT_TRUE(ClickMenu({"&File", "&Open"}));
  ASSERT_TRUE(ClickMenu({"&Rietveld", "&Refine"}));
  Pick(files, ChangeFileExt(input, ".dat"));
  guitest::Click(RefineForm->ButtonData, 5, 5);
  RefineForm->CheckBoxPlot->SetChecked(true);
  guitest::Click(RefineForm->ButtonStart, 5, 5);
  ASSERT_NE(Refinement, nullptr);
  ASSERT_EQ(Refinement->State(), 2) << dialogs.Count() << " " << (dialogs.Count() ? dialogs.Last().Text : "");
  TPlotForm* plot = RefinePlotWindow;
  ASSERT_NE(plot, nullptr);
  ASSERT_TRUE(plot->Visible());

  struct TChange {
    TChartSeries* TPlotForm::*Role;
    const char* Title;
    TClass NewType;
  };
  const TChange changes[] = {
      {&TPlotForm::PointSeries1, "DataPoints", &TLineSeries::StaticClass()},
      {&TPlotForm::BackGroundSeries, "BackgroundPoints", &TBarSeries::StaticClass()},
      {&TPlotForm::Series1, "CalculationLine", &TPointSeries::StaticClass()},
      {&TPlotForm::Series2, "DifferenceLine", &TAreaSeries::StaticClass()},
      {&TPlotForm::HKLMarkers, "MarkerPoints", &TLineSeries::StaticClass()},
  };
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    auto* editor = dynamic_cast<TChartEditForm*>(f);
    EXPECT_NE(editor, nullptr);
    if (!editor) return mrCancel;
    auto change = [&](const TChange& c) {
      SCOPED_TRACE(c.Title);
      editor->MainPage->SetActivePage(editor->TabChart);
      // A click on the series' title in the list selects it alone.
      TChartListBox* list = editor->LBSeries;
      const int row = list->Items()->IndexOfObject(plot->*c.Role);
      ASSERT_GE(row, 0);
      guitest::Click(list, list->Width() / 2, row * list->ItemHeight() + list->ItemHeight() / 2);
      ASSERT_EQ(list->SelectedSeries(), plot->*c.Role);
      ASSERT_EQ(list->SelCount(), 1);
      EXPECT_TRUE(editor->BChangeTypeSeries->Enabled());
      EXPECT_FALSE(editor->BDeleteSeries->Enabled());
      bool picked = false;
      modal.Do([&](TCustomForm* gallery) {
        EXPECT_NE(dynamic_cast<TGrafGallery*>(gallery), nullptr);
        picked = PickInGallery(gallery, c.NewType);
        return picked ? mrOk : mrCancel;
      });
      editor->BChangeTypeSeries->Click();
      EXPECT_TRUE(picked);
      // The editor goes on with the new series; the chart repaints.
      EXPECT_EQ(editor->LBSeries->SelectedSeries(), plot->*c.Role);
      guitest::ProcessEvents();
    };
    for (const TChange& c : changes) change(c);
    return mrCancel;
  });
  plot->ChartActionEdit1->Execute();
  EXPECT_EQ(modal.Count(), 6);
  ASSERT_EQ(plot->Chart1->NumberOfSeries(), 5);
  for (int i = 0; i < 5; ++i) {
    const TChange& c = changes[i];
    TChartSeries* s = plot->*c.Role;
    EXPECT_EQ(s->ClassType(), c.NewType) << c.Title;
    EXPECT_EQ(s->Title(), c.Title);
    EXPECT_EQ(plot->Chart1->SeriesAt(i), s) << c.Title;
  }

  // The next cycles draw into the new series.
  RefineForm->SpinEditStep->SetValue(2);
  guitest::Click(RefineForm->ButtonStep, 5, 5);
  guitest::ProcessEvents();
  const int points = RefinePlotData->PointCount();
  ASSERT_GT(points, 0);
  EXPECT_EQ(plot->PointSeries1->Count(), points);
  EXPECT_EQ(plot->Series1->Count(), points);
  EXPECT_EQ(plot->Series2->Count(), points);
  EXPECT_GT(plot->HKLMarkers->Count(), 0);

  // A zoom by dragging, and back.
  guitest::MouseDown(plot->Chart1, mbLeft, 100, 60);
  guitest::MouseMove(plot->Chart1, 250, 160);
  guitest::MouseUp(plot->Chart1, mbLeft, 250, 160);
  guitest::ProcessEvents();
  EXPECT_TRUE(plot->Chart1->ZoomedIn);
  plot->actUnZoom->Execute();
  guitest::ProcessEvents();

  // The markers, now a line, still name the reflection clicked.
  TChartSeries* markers = plot->HKLMarkers;
  guitest::ProcessEvents();
  const int m = markers->Count() / 2;
  guitest::MouseDown(plot->Chart1, mbLeft, markers->PointXPixel(TPointIndex::OfSeries(m)),
                     markers->PointYPixel(TPointIndex::OfSeries(m)));
  guitest::MouseUp(plot->Chart1, mbLeft, markers->PointXPixel(TPointIndex::OfSeries(m)),
                   markers->PointYPixel(TPointIndex::OfSeries(m)));
  EXPECT_EQ(plot->StatusBar1->Panel(4).Text, "hkl: " + std::to_string(RefinePlotData->MarkerH(m + 1)) + " " +
                                                 std::to_string(RefinePlotData->MarkerK(m + 1)) + " " +
                                                 std::to_string(RefinePlotData->MarkerL(m + 1)));

  guitest::Click(RefineForm->ButtonFinish, 5, 5);
  EXPECT_EQ(Refinement->State(), 1);
  EXPECT_EQ(plot->PointSeries1->Count(), points);
  EXPECT_EQ(dialogs.Count(), 0u) << dialogs.Last().Text;

  // The run finished, the histogram's background is drawn through the
  // user's points: one is added by a click and deleted by a click on it,
  // which asks first.
  THistogram* histogram = RefinePlotData->HistogramRef();
  ASSERT_NE(histogram, nullptr);
  histogram->Background.Kind = bkUserPoints;
  const int before = histogram->Background.PointCount();
  FirePopupEvent(plot->PopupMenu1);
  ASSERT_TRUE(plot->InsertBackground1->Enabled());
  plot->InsertBackground1->Click();
  const int x = plot->PointSeries1->PointXPixel(TPointIndex::OfSeries(points / 2));
  guitest::MouseDown(plot->Chart1, mbLeft, x, 80);
  guitest::MouseUp(plot->Chart1, mbLeft, x, 80);
  plot->InsertBackground1->Click();
  ASSERT_EQ(histogram->Background.PointCount(), before + 1);
  ASSERT_EQ(plot->BackGroundSeries->Count(), before + 1);
  FirePopupEvent(plot->PopupMenu1);
  plot->DeleteBackground1->Click();
  guitest::ProcessEvents();  // the menu has gone and the chart shows the point
  TChartSeries* background = plot->BackGroundSeries;
  const int last = background->Count() - 1;
  const int bx = background->PointXPixel(TPointIndex::OfSeries(last)),
            by = background->PointYPixel(TPointIndex::OfSeries(last)) + 3;  // inside the bar's top
  dialogs.Answer(mrYes);
  guitest::MouseDown(plot->Chart1, mbLeft, bx, by);
  guitest::MouseUp(plot->Chart1, mbLeft, bx, by);
  guitest::ProcessEvents();
  EXPECT_EQ(histogram->Background.PointCount(), before);
  plot->DeleteBackground1->Click();
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(dialogs.Last().Text.rfind("Are you sure you want to delete the background point at ", 0), 0u);

  plot->actClose->Execute();
  EXPECT_FALSE(plot->Visible());
  RefineForm->Close();
  ModelChangedForTests = false;
}

// The program ends as its user ends it, with a value typed into the sample
// window and not confirmed: File > Exit lets the window ask its "Keep
// Changes?" before "Save Input File?", and Yes to both saves the value.
void ExitSavesTheValueTypedIntoTheSampleWindow(const std::string& input) {
  TDialogResponder dialogs;
  guitest::TCommonDialogResponder files;
  Pick(files, input);
  ASSERT_TRUE(ClickMenu({"&File", "&Open"}));
  ASSERT_TRUE(ClickMenu({"&Model", "&Sample"}));
  ASSERT_TRUE(FormSample->Visible());
  FormSample->UEdit->SetText("");
  guitest::TypeText(FormSample->UEdit, "0.7");
  dialogs.Answer(mrYes).Answer(mrYes);
  ASSERT_TRUE(ClickMenu({"&File", "E&xit"}));
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Keep Changes?", "Save Input File?"}));
  EXPECT_FALSE(FormZelvora && FormZelvora->Visible());
}

TEST(ProgramWiring, MenusDriveRefinementsOfAnOpenedAndAnImportedModel) {
  TTempDir dir;
  TFiles f;
  f.Input = dir.File("xray-cw.inp");
  f.Second = dir.File("second.inp");
  f.Data = dir.File("xray-cw.dat");
  f.Exp = dir.File("cubic.exp");
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.inp", f.Input, false));
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.inp", f.Second, false));
  ASSERT_TRUE(CopyFile(Source() + "examples/xray-cw.dat", f.Data, false));
  ASSERT_TRUE(CopyFile(Source() + "tests/app/program/cubic.exp", f.Exp, false));
  f.ExpText = TTempDir::Read(f.Exp);

  bool driven = false;
  QueueCall([&] {
    driven = true;
    ExpectStartUpWindowsMadeOnNeed();
    ExpectPreferencesAndAboutModal();
    Drive(f);
    ChangeThePlotsSeriesTypes(f.Input);
    ExitSavesTheValueTypedIntoTheSampleWindow(f.Input);
    // Whatever failed above, the program ends.
    if (FormZelvora && FormZelvora->Visible()) {
      if (FormSample) FormSample->Hide();
      ModelChangedForTests = false;
      FormZelvora->Close();
    }
  });
  // As the program's main block does it.
  RegisterExtraSeriesTypes();
  RegisterExtraToolTypes();
  char name[] = "zelvora";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunZelvora(1, argv), 0);
  UnregisterExtraToolTypes();
  UnregisterExtraSeriesTypes();
  EXPECT_TRUE(driven);
  TRietveld saved;
  ASSERT_TRUE(saved.ReadInputFile(f.Input));
  ASSERT_NE(saved.FindSample(THistogramNo(1), TPhaseNo(1)), nullptr);
  EXPECT_NEAR(saved.FindSample(THistogramNo(1), TPhaseNo(1))->U, 0.7, 1e-5);
}

}  // namespace
