// The chart editor's dialogs and pages on a real display, to look at (not a
// test). The argument names the form: pen, brush, gradient, shadow, font,
// symbol, shape, format, increment, source, general, gallery, navigator,
// and the chart-wide pages axis, legend, 3d, paging, walls, titles, panel.
// With ZELVORA_DEMO_SHOT=<file.png> a picture of the screen is saved after a
// moment and the program quits.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "chart/editor/attribute_editors/axis_increment_dialog.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/format_editor.h"
#include "chart/editor/attribute_editors/legend_symbol_editor.h"
#include "chart/editor/attribute_editors/shape_editor.h"
#include "chart/editor/gallery/series_gallery.h"
#include "chart/editor/pages/axis_page.h"
#include "chart/editor/pages/function_source_page.h"
#include "chart/editor/pages/general_page.h"
#include "chart/editor/pages/legend_page.h"
#include "chart/editor/pages/paging_page.h"
#include "chart/editor/pages/panel_page.h"
#include "chart/editor/pages/titles_page.h"
#include "chart/editor/pages/view_3d_page.h"
#include "chart/editor/pages/walls_page.h"
#include "chart/editor/registration.h"
#include "chart/series/line_series.h"

namespace {

// Shows one editor form or dialog, picked by the first argument, next to a small demo chart. main
// builds the chart and an empty sheet panel, shows the form and calls this function before it
// picks a branch, because a modal dialog holds main until it closes while the timer can still fire
// in the dialog's event loop. Pages are embedded in the sheet; dialogs open on their own. Without
// the environment variable no timer is set and the program runs until it is closed.
void ShotAndQuit() {
  const char* shot = std::getenv("ZELVORA_DEMO_SHOT");
  if (!shot) return;
  QTimer::singleShot(1500, [file = std::string(shot)] {
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file));
    std::exit(0);
  });
}

// The chart and its series are owned by Form, so the caller must not delete the returned pointer.
// Callers may rely on two series, at indexes 0 and 1.
TChart* DemoChart(TForm* Form) {
  auto* chart = new TChart(Form);
  chart->SetParent(Form);
  chart->SetBounds(10, 10, 300, 200);
  for (const char* title : {"Observed", "Calculated"}) {
    auto* s = new TLineSeries(Form);
    s->SetName(std::string(title));
    s->SetTitle(title);
    s->SetParentChart(chart);
    // Both series follow the same pattern with Calculated 2 higher, so the lines run in parallel:
    // at i = 3 they are 10 and 12.
    for (int i = 0; i < 20; ++i) s->AddSingleValue((i * 7 % 11) + (title[0] == 'O' ? 0 : 2));
  }
  return chart;
}

}  // namespace

int main(int argc, char** argv) {
  Application->Initialize();
  RegisterChartEditorUnits();
  const std::string what = argc > 1 ? argv[1] : "gallery";
  TForm* host = nullptr;
  Application->CreateForm(host);
  host->SetCaption("Chart editor demo: " + what);
  host->SetBounds(40, 40, 700, 480);
  TChart* chart = DemoChart(host);
  auto* sheet = new TPanel(host);
  sheet->SetParent(host);
  sheet->SetBounds(320, 10, 370, 300);
  host->Show();
  ShotAndQuit();

  // Static, so these outlive the forms and buttons that are given their addresses.
  static TChartPen pen;
  static TChartBrush brush;
  static TGrafGradient gradient;
  gradient.SetVisible(true);
  if (what == "pen") {
    pen.SetWidth(3);
    pen.SetColor(clRed);
    auto* button = new TButtonPen(host);
    button->SetParent(host);
    button->SetBounds(10, 220, 90, 25);
    button->SetCaption("&Border...");
    // The pen is set up and linked before Click, since the click is what opens the editor on it.
    button->LinkPen(&pen);
    button->Click();
  } else if (what == "brush") {
    RunBrushDialog(host, &brush);
  } else if (what == "gradient") {
    RunGradientEditor(host, &gradient, false, false);
  } else if (what == "shadow") {
    // This branch and the font, symbol and shape ones edit parts of the demo chart itself rather
    // than the separate objects above.
    RunShadowEditor(host, chart->Title()->Shadow());
  } else if (what == "font") {
    auto* f = new TGrafFontEditor(host);
    EmbedFormInSheet(f, sheet);
    f->BindFont(chart->Title()->Font());
  } else if (what == "symbol") {
    auto* f = new TSymbolEditor(host);
    EmbedFormInSheetWithTag(f, sheet, chart->Legend()->Symbol());
  } else if (what == "shape") {
    // The sheet is passed at creation, so no embedding call follows as it does for the font and
    // symbol editors.
    TFormGrafShape::CreateShapeEditor(host, chart->Legend(), sheet)->BindShape(chart->Legend());
  } else if (what == "format") {
    TFormatEditor::EditFormat(host, "#,##0.00", true);
  } else if (what == "increment") {
    // The dialog lives on the stack, which works because ShowModal returns only after it has
    // closed.
    TAxisIncrement dialog(host);
    dialog.IsDateTime = true;
    // Date-time values count in days, so 1.5 stands for one day and twelve hours.
    dialog.Increment = 1.5;
    dialog.ShowModal();
  } else if (what == "source") {
    auto* page = new TGrafFuncEditor(host);
    // Index 1 is Calculated, the second series DemoChart adds.
    EmbedFormInSheetWithTag(page, sheet, chart->SeriesAt(1));
  } else if (what == "general") {
    EmbedFormInSheet(new TFormGrafGeneral(host, chart), sheet);
  } else if (what == "axis" || what == "legend" || what == "3d" || what == "paging" || what == "walls" ||
             what == "titles" || what == "panel") {
    // The chart-wide pages of the editor window.
    sheet->SetBounds(320, 10, 420, 280);
    // The wider sheet ends at 320 + 420 = 740, which would not fit in the form's first width of
    // 700.
    host->SetWidth(760);
    // The names here must match the condition above: the last else takes whatever is left, so a
    // name added only to that condition would open the panel page.
    TForm* page = nullptr;
    if (what == "axis") page = new TFormGrafAxis(host, chart->LeftAxis());
    else if (what == "legend") page = TFormGrafLegend::CreateForLegend(host, chart->Legend());
    else if (what == "3d") page = new TFormGraf3D(host, chart);
    else if (what == "paging") page = new TFormGrafPage(host, chart);
    else if (what == "walls") page = new TFormGrafWall(host, chart->LeftWall());
    else if (what == "titles") page = new TFormGrafTitle(host, chart->Title(), chart);
    else page = new TFormGrafPanel(host, chart);
    EmbedFormInSheet(page, sheet);
  } else if (what == "navigator") {
    // With 20 points in each series, 5 to a page gives the navigator 4 pages to step through.
    chart->SetMaxPointsPerPage(5);
    auto* nav = new TChartPageNavigator(host);
    nav->SetParent(host);
    nav->SetBounds(10, 220, 245, 25);
    nav->SetChart(chart);
  } else {
    // The default argument and any unknown name end up here.
    int sub = -1;
    CreateSeriesFromGallery(host, nullptr, chart, true, false, sub);
  }
  // Branches with a modal dialog reach this only once it is closed; the demo form then stays open.
  Application->Run();
  return 0;
}
