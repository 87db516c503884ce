// The data grid with its navigator, the series list box, the series page
// and the tools page on a real display, to look at (not a test). The
// argument names what to show: grid (the default), listbox, series, tools.
// With ZELVORA_DEMO_SHOT=<file.png> a picture of the screen is saved after a
// moment and the program quits.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "chart/editor/common/chart_grid.h"
#include "chart/editor/pages/series_list_box.h"
#include "chart/editor/pages/series_page.h"
#include "chart/editor/pages/tools_page.h"
#include "chart/editor/registration.h"
#include "chart/series/line_series.h"
#include "chart/series/tools.h"

// Builds a form with a chart of four line series and sets the chosen editor control beside it; an
// argument that matches no branch shows the grid. The controls are created with the form as owner.
// The screenshot timer is armed before Application->Run because it needs the running event loop to
// fire.
int main(int argc, char** argv) {
  Application->Initialize();
  RegisterChartEditorUnits();
  const std::string what = argc > 1 ? argv[1] : "grid";
  TForm* host = nullptr;
  Application->CreateForm(host);
  host->SetCaption("Chart editor demo: " + what);
  host->SetBounds(40, 40, 760, 480);
  auto* chart = new TChart(host);
  chart->SetParent(host);
  chart->SetBounds(10, 10, 300, 200);
  for (const char* title : {"Observed", "Calculated", "Difference", "Background"}) {
    auto* s = new TLineSeries(host);
    s->SetName(std::string(title));
    s->SetTitle(title);
    s->SetParentChart(chart);
    // The first term runs through 0 to 10 in a scattered order, and the title's first letter
    // shifts each series: 'O' is 79, so Observed is raised by 4 and its value at i = 3 is 10 + 4 =
    // 14.
    for (int i = 0; i < 30; ++i) s->AddSingleValue((i * 7 % 11) + title[0] % 5);
  }
  // Changes one X value in Calculated only, so its X values no longer match those of the other
  // series.
  chart->SeriesAt(1)->XValues()->SetValue(3, 3.5);
  if (what == "listbox") {
    auto* list = new TChartListBox(host);
    list->SetParent(host);
    list->SetBounds(320, 10, 300, 200);
    list->SetChart(chart);
  } else if (what == "series" || what == "tools") {
    auto* sheet = new TPanel(host);
    sheet->SetParent(host);
    sheet->SetBounds(320, 10, 420, 320);
    if (what == "series") {
      auto* page = new TFormGrafSeries(host);
      auto* list = new TChartListBox(host);
      list->SetParent(host);
      list->SetBounds(10, 220, 300, 200);
      // The list box and the page are linked in both directions before the chart is handed to the
      // list.
      list->OtherItems = page->CBSeries->Items();
      page->SeriesListBox = list;
      list->SetChart(chart);
      // No object is passed here, so the page gets its series from the two lines below; the tools
      // page is given the chart instead.
      EmbedEditorForm(page, sheet, nullptr);
      page->CurrentSeries = chart->SeriesAt(0);
      page->SelectCurrentSeries();
    } else {
      // The tools join the chart before the page is created, so it opens on a chart that already
      // has two.
      for (TClass c : {&TCursorTool::StaticClass(), &TAnnotationTool::StaticClass()}) {
        auto* t = dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(c, host));
        t->SetParentChart(chart);
      }
      auto* page = new TFormGrafTools(host);
      EmbedEditorForm(page, sheet, chart);
    }
  } else {
    auto* grid = new TChartGrid(host);
    grid->SetParent(host);
    grid->SetBounds(320, 10, 420, 300);
    grid->SetShowColors(true);
    grid->SetChart(chart);
    auto* nav = new TChartGridNavigator(host);
    nav->SetParent(host);
    // The grid ends at 10 + 300 = 310, which leaves a gap of 2 pixels above the navigator.
    nav->SetBounds(320, 312, 420, 25);
    nav->SetGrid(grid);
  }
  host->Show();
  if (const char* shot = std::getenv("ZELVORA_DEMO_SHOT")) {
    // The delay gives the form time to paint. The path is copied into the lambda, which runs after
    // this block has ended.
    QTimer::singleShot(1500, [file = std::string(shot)] {
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file));
      std::exit(0);
    });
  }
  Application->Run();
  return 0;
}
