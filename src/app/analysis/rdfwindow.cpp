// The radial distribution window: builds it and plots the chosen curve of one phase from the engine.
#include "app/analysis/rdfwindow.h"

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/menubuilder.h"
#include "app/state/programstate.h"
#include "chart/editor/editor_components.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/positions.h"
#include "refinement/refine.h"

TStartUpWindow<TFormRDF> FormRDF;

ZV_CLASS_IMPL_NOPROPS(TFormRDF, TForm)

namespace {

const char* const kKinds[5] = {"PDF(R)", "G(R)", "D(R)", "T(R)", "N(R)"};
// The engine is given room for 5000 values, value i at R = 0.01 i Angstrom; the plot shows the first thousand,
// R below 10 Angstrom.
constexpr int kCurveValues = 5000;
constexpr int kShownValues = 1000;

}  // namespace

// Builds the radial distribution window: a menu bar (File, Edit, Plot), a
// phase toolbar, and the chart of the curve chosen under Plot.
TFormRDF::TFormRDF(TComponent* AOwner) : TForm(AOwner), FValues(kCurveValues, 0.0f) {
  SetName("FormRDF");
  SetText("Plot RDF");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(560);
  SetClientHeight(380);
  // The toolbars and a chart that can still be read.
  SetMinWidth(360);
  SetMinHeight(260);

  TBDock1 = NewDock(this, this, "TBDock1");

  Chart1 = NewChart(this, this, "Chart1", "");
  Chart1->SetAlign(alClient);
  Chart1->Legend()->SetVisible(false);
  Chart1->LeftAxis()->Grid()->SetVisible(false);
  Chart1->BottomAxis()->Grid()->SetVisible(false);
  Chart1->BottomAxis()->Title()->SetCaption("R (\xC3\x85)");
  Series1.Set(MakeCurve(), this, [this] { return MakeCurve(); });

  const TMenuBuilder menus(this);
  ChartPreviewer1 = new TChartPreviewer(this);
  ChartPreviewer1->SetName("ChartPreviewer1");
  ChartPreviewer1->SetChart(Chart1);
  ChartEditor1 = new TChartEditor(this);
  ChartEditor1->SetName("ChartEditor1");
  ChartEditor1->SetChart(Chart1);
  Print1 = menus.Item("Print", [this](TObject*) {
    Chart1->SetPrintProportional(false);
    ChartPreviewer1->ShowEditor();
  });
  Close1 = menus.Item("Close", [this](TObject*) { Close(); });
  CopyasBMP1 = menus.Item("Copy as BMP", {});
  Chart2 = menus.Item("Chart", [this](TObject*) { ChartEditor1->ShowEditor(); });
  for (int k = 1; k <= 5; ++k)
    At(PlotItems, k - 1) = menus.Item(kKinds[k - 1], [this, k](TObject*) { SetPlotKind(k); });

  TBToolbar1 = NewToolbar(this, "TBToolbar1", "RDF Toolbar", TBDock1, 0);
  TBToolbar1->SetMenuBar(true);
  AddItems(TBToolbar1->Items(),
           {menus.Submenu("File", {Print1, menus.Separator(), Close1}), menus.Submenu("Edit", {CopyasBMP1, Chart2}),
            menus.Submenu("Plot", {PlotItems[0], PlotItems[1], PlotItems[2], PlotItems[3], PlotItems[4]})});

  TBToolbarPhase = NewToolbar(this, "TBToolbarPhase", "Phase", nullptr, 1);
  // Sized before it goes on the toolbar, which takes its height then.
  cbPhases = NewList(this, nullptr, "cbPhases", 0, 0, 120, {}, 22);
  cbPhases->SetParent(TBToolbarPhase);
  TBToolbarPhase->SetCurrentDock(TBDock1);

  // Creation chooses PDF(R) without plotting.
  FPlotKind = 1;
  TickKind(1);

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

TFormRDF::~TFormRDF() {
  if (LastActiveControl == Chart1) LastActiveControl = nullptr;
  FormRDF.Forget(this);
}

TChartSeries* TFormRDF::MakeCurve() {
  auto* s = new TLineSeries(this);
  s->SetTitle("RDF");
  s->Pointer()->SetVisible(false);
  s->SetParentChart(Chart1);
  return s;
}

void TFormRDF::FillPhases(int Count) {
  cbPhases->Items()->Clear();
  for (int i = 1; i <= Count; ++i) cbPhases->Items()->Add("Phase " + std::to_string(i));
  cbPhases->SetItemIndex(Count > 0 ? 0 : -1);
}

void TFormRDF::TickKind(int Kind) {
  for (int k = 1; k <= 5; ++k) At(PlotItems, k - 1)->SetChecked(k == Kind);
  Chart1->LeftAxis()->Title()->SetCaption(kKinds[Kind - 1]);
}

void TFormRDF::SetPlotKind(int Kind) {
  if (Kind < 1 || Kind > 5) return;
  FPlotKind = Kind;
  TickKind(Kind);
  Plot();
}

void TFormRDF::Plot() {
  THourGlass hourglass;
  Series1->RemoveAllPoints();
  if (!Model || !Model->Loaded) return;
  TRefine* run = RunToAnalyse("The radial distribution");
  if (!run) return;
  // The phase chosen in the list (its item index + 1).
  const int phase = cbPhases->ItemIndex() + 1;
  if (phase < 1) return;
  std::fill(FValues.begin(), FValues.end(), 0.0f);
  const int status = run->GetRDF(FValues, phase, FPlotKind);
  if (status != 0) {
    ShowMessage(EngineErrorText(status));
    return;
  }
  // Element i of the curve belongs to R = 0.01 i.
  Series1->SuspendUpdates();
  const TValueListGrowStepFor growStep(kShownValues);
  for (int i = 0; i < kShownValues; ++i) Series1->AddXYPoint(0.01 * i, At(FValues, i), "", clRed);
  Series1->ResumeUpdates();
  Chart1->Invalidate();
}

void TFormRDF::FormShow(TObject*) { Plot(); }

void TFormRDF::FormClose(TObject*, TCloseAction&) {
  if (LastActiveControl == Chart1) LastActiveControl = nullptr;
}

void TFormRDF::FormDeactivate(TObject*) { LastActiveControl = Chart1; }
