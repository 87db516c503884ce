// The macro plot window: a chart under a menu bar that the macro function PLOT draws points into.
#include "app/text/macroplot.h"

#include <algorithm>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/menubuilder.h"
#include "chart/editor/editor_components.h"
#include "chart/series/line_series.h"
#include "platform/rtl/positions.h"

TStartUpWindow<TFormGraph> FormGraph;

ZV_CLASS_IMPL_NOPROPS(TFormGraph, TForm)

// Builds the plot window of the macro language: one chart under a menu bar
// (File, Edit, Chart) with its previewer and editor.
TFormGraph::TFormGraph(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Plot");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);
  SetWidth(523);
  SetHeight(405);
  // A chart that can still be read under the menu bar.
  SetMinWidth(320);
  SetMinHeight(240);
  Chart1 = NewChart(this, this, "Chart1", "");
  Chart1->SetAlign(alClient);
  Chart1->Legend()->SetVisible(false);

  const TMenuBuilder menus(this);
  Print1 = menus.Action("Print1", "&Print", [this](TObject*) {
    Chart1->PrintPage();
    SayWherePrinted();
  });
  ChartPreviewer1 = new TChartPreviewer(this);
  ChartPreviewer1->SetName("ChartPreviewer1");
  ChartPreviewer1->SetChart(Chart1);
  ChartEditor1 = new TChartEditor(this);
  ChartEditor1->SetName("ChartEditor1");
  ChartEditor1->SetChart(Chart1);
  PrintPreview1 = menus.Action("PrintPreview1", "Print Pre&view", [this](TObject*) {
    Chart1->SetPrintProportional(false);
    ChartPreviewer1->ShowEditor();
  });
  Exit1 = menus.Action("Exit1", "E&xit", [this](TObject*) { Close(); });
  // Copy as BMP is offered but does nothing.
  CopyasBMP1 = menus.Action("CopyasBMP1", "&Copy as BMP", [](TObject*) {});
  Edit1 = menus.Action("Edit1", "&Edit", [this](TObject*) { ChartEditor1->ShowEditor(); });
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

  TBDock1 = NewDock(this, this, "TBDock1");
  TBToolbar1 = NewToolbar(this, "TBToolbar1", "Plot Toolbar", TBDock1, 0);
  TBToolbar1->SetMenuBar(true);
  AddItems(
      TBToolbar1->Items(),
      {menus.Submenu("&File", {menus.Item(Print1), menus.Item(PrintPreview1), menus.Separator(), menus.Item(Exit1)}),
       menus.Submenu("&Edit", {menus.Item(CopyasBMP1)}), menus.Submenu("&Chart", {menus.Item(Edit1)})});
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

void TFormGraph::PlotPoints(const std::vector<double>& X, const std::vector<double>& Y, int N) {
  TColor colour = static_cast<TColor>(16711680);  // blue
  // With every series deleted in the chart editor the plot starts afresh.
  if (Tag() == 0 || Chart1->NumberOfSeries() == 0) {
    AddPointSeries();
    SetTag(1);
    colour = clRed;
  }
  Show();
  // The chart's first series, whatever the chart editor made of it.
  TChartSeries* first = Chart1->SeriesAt(0);
  first->RemoveAllPoints();
  // Elements 0 to N: N names the last element drawn, not the count.
  const long long count = std::min({static_cast<long long>(X.size()), static_cast<long long>(Y.size()), N + 1LL});
  const TValueListGrowStepFor growStep(count);
  for (long long i = 0; i < count; ++i) first->AddXYPoint(At(X, i), At(Y, i), "", colour);
}

TChartSeries* TFormGraph::AddPointSeries() {
  auto* series = new TPointSeries(this);
  series->SetName(UniqueSeriesName(this));
  series->SetParentChart(Chart1);
  // The points at the ends of the data show whole, not cut by the edge of
  // the axes: the scales leave them the room of a symbol and its border.
  const TSeriesPointer* p = series->Pointer();
  const int room = std::max(p->HorizSize(), p->VertSize()) + 2;
  for (TChartAxis* axis : {Chart1->BottomAxis(), Chart1->LeftAxis()}) {
    axis->SetMinimumOffset(std::max(axis->MinimumOffset(), room));
    axis->SetMaximumOffset(std::max(axis->MaximumOffset(), room));
  }
  return series;
}

void TFormGraph::FormClose(TObject*, TCloseAction& Action) {
  // The next PLOT adds another series but draws into the first one.
  SetTag(0);
  Action = caHide;
}

TFormGraph::~TFormGraph() { FormGraph.Forget(this); }
