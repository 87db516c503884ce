// The Fourier map window: a map slice from the engine drawn as contours or a surface, stepped and animated.
#include "app/analysis/fourierwindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/components/menubuilder.h"
#include "app/state/programstate.h"
#include "chart/editor/commander_bar.h"
#include "chart/editor/editor_components.h"
#include "chart/series/opengl_component.h"
#include "model/filekinds.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/menus/shortcuts.h"
#include "refinement/refine.h"
#include "zudezez_api.h"

ZV_CLASS_IMPL_NOPROPS(TFormPlotFourier, TForm)

namespace {

// What the window keeps between its instances.
struct TFourierState {
  std::vector<float> Map = std::vector<float>(FourierValues, 0.0f);
  int Axis = 3;
  int Levels = 15;
  int Thickness = 2;
  float Minimum = 0;
  float Maximum = 0;
  bool Stop = false;
};

TFourierState& FourierState() {
  static TFourierState state;
  return state;
}

const int kLevels[6] = {5, 10, 15, 20, 25, 30};
const char* const kTypes[6] = {"Fourier obs",   "Fourier calc",   "Fourier diff",
                               "Patterson obs", "Patterson calc", "Patterson diff"};

TFormatSettings FourierPointSettings() {
  TFormatSettings s = FormatSettings;
  s.DecimalSeparator = '.';
  return s;
}

}  // namespace

// Slices count from 1: slice s lies at the fractional coordinate (s - 1) / FourierGrid along the axis.
std::string SliceLabel(char Axis, int Slice) {
  return std::string(1, Axis) + " = " +
         FloatToStrF(static_cast<double>(Slice - 1) / FourierGrid, ffFixed, 4, 4, FourierPointSettings());
}

// The contour levels keep 5 % off each end, so that no level lies on the map's floor or on a peak's top; the lower
// cut is 5 % of the range as already cut at the top.
void TrimRange(float& Minimum, float& Maximum) {
  Maximum = Maximum - 0.05f * (Maximum - Minimum);
  Minimum = Minimum + 0.05f * (Maximum - Minimum);
}

std::string FractionalLabel(const std::string& Text) {
  // The axis's own label.
  const TTypedNumber v = ReadTypedNumber(Text, {}, TNumberText::Shown);
  if (!v.Ok) return Text;
  return FloatToStrF(v.Value / FourierGrid, ffGeneral, 3, 4, FourierPointSettings());
}

const std::vector<float>& TFormPlotFourier::Map() { return FourierState().Map; }
float TFormPlotFourier::Minimum() { return FourierState().Minimum; }
float TFormPlotFourier::Maximum() { return FourierState().Maximum; }
int TFormPlotFourier::Axis() const { return FourierState().Axis; }
int TFormPlotFourier::Levels() const { return FourierState().Levels; }
int TFormPlotFourier::Thickness() const { return FourierState().Thickness; }

// Builds the Fourier window: a menu bar (BuildMenus), a panel of the map's
// choices (histogram, phase, type, axis and slice) and its commands, the
// chart commander, the chart with its contour, surface and point series,
// and a status bar of x, y and z.
TFormPlotFourier::TFormPlotFourier(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormPlotFourier");
  SetText("Fourier");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(760);
  SetClientHeight(520);
  // The settings and buttons on the left and a map beside them.
  SetMinWidth(400);
  SetMinHeight(430);

  TBDock1 = NewDock(this, this, "TBDock1");
  TBToolbar1 = NewToolbar(this, "TBToolbar1", "Fourier Toolbar", nullptr, 0);
  TBToolbar1->SetMenuBar(true);
  BuildMenus();
  TBToolbar1->SetCurrentDock(TBDock1);

  StatusBar1 = new TStatusBar(this);
  StatusBar1->SetParent(this);
  for (const char* text : {"x:", "y:", "z:", "", ""}) StatusBar1->AddPanel(100, text);

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alLeft);
  Panel1->SetWidth(148);
  Panel1->SetText("");
  NewSizedLabel(this, Panel1, "Histogram:", 8, 4, 120, 16);
  cbHistogram = NewList(this, Panel1, "", 8, 20, 130, {}, 22);
  NewSizedLabel(this, Panel1, "Phase:", 8, 44, 120, 16);
  cbPhase = NewList(this, Panel1, "", 8, 60, 130, {}, 22);
  NewSizedLabel(this, Panel1, "Type:", 8, 84, 120, 16);
  cbType = NewList(this, Panel1, "", 8, 100, 130, {}, 22);
  for (const char* t : kTypes) cbType->Items()->Add(t);
  for (TComboBox* c : {cbHistogram, cbPhase, cbType}) c->OnChange = [this](TObject* s) { EnableCalculate(s); };

  gbAxis = NewGroup(this, Panel1, "Axis", 8, 126, 130, 44);
  rbX = new TRadioButton(this);
  rbY = new TRadioButton(this);
  rbZ = new TRadioButton(this);
  int left = 8;
  for (auto [rb, caption, axis] : {std::tuple{rbX, "x", 1}, std::tuple{rbY, "y", 2}, std::tuple{rbZ, "z", 3}}) {
    rb->SetParent(gbAxis);
    rb->SetText(caption);
    rb->SetBounds(left, 18, 38, 20);
    left += 40;
    rb->OnClick = [this, rb = rb, axis = axis](TObject*) {
      if (rb->Checked()) SetAxis(axis);
    };
  }

  NewSizedLabel(this, Panel1, "Slice:", 8, 180, 40, 16);
  seSlice = NewSpinEdit(this, Panel1, "", 50, 176, 60, 22, 1, FourierGrid);
  seSlice->SetValue(1);
  seSlice->OnChange = [this](TObject* s) { seSliceChange(s); };
  lbSlice = NewSizedLabel(this, Panel1, "z = 0.0000", 8, 204, 120, 16);
  cbAuto = NewCaptionedCheck(this, Panel1, "", "Auto", 8, 224, 80, "", 20);
  btPlot = NewButton(this, Panel1, "Replot", 8, 250, 130);
  btPlot->OnClick = [this](TObject* s) { btPlotClick(s); };
  btAnimate = NewButton(this, Panel1, "Animate", 8, 280, 130);
  btAnimate->OnClick = [this](TObject* s) { btAnimateClick(s); };
  btStop = NewButton(this, Panel1, "Stop", 8, 280, 130);
  btStop->OnClick = [this](TObject* s) { btStopClick(s); };
  btCalculate = NewButton(this, Panel1, "Calculate", 8, 320, 130);
  btCalculate->OnClick = [this](TObject* s) { btCalculateClick(s); };

  GrafCommander1 = new TGrafCommander(this);
  GrafCommander1->SetName("GrafCommander1");
  GrafCommander1->SetParent(this);
  GrafCommander1->SetAlign(alTop);

  // The map is square and as deep as the chart is wide: in a chart wider
  // than its designed shape (the window maximised) it would run off the top
  // and the bottom. The chart keeps that shape, centred in a holder of its
  // colour that takes the rest of the window.
  MapHolder = new TPanel(this);
  MapHolder->SetName("MapHolder");
  MapHolder->SetParent(this);
  MapHolder->SetAlign(alClient);
  MapHolder->SetBevelOuter(bvNone);
  MapHolder->SetText("");
  MapHolder->SetColor(clWhite);
  MapHolder->OnResize = [this](TObject*) { PlaceChart(); };

  ChartFourier = NewChart(this, MapHolder, "ChartFourier", "");
  PlaceChart();
  // Rotation and elevation turn the view only off the orthogonal projection.
  ChartFourier->SetView3D(true);
  ChartFourier->View3DOptions()->SetOrthogonal(false);
  // A square map: as deep as it is wide.
  ChartFourier->SetChart3DPercent(100);
  ChartFourier->Legend()->SetLegendStyle(lsValues);
  ChartFourier->Legend()->Pen()->SetVisible(false);
  for (TChartAxis* a : {ChartFourier->LeftAxis(), ChartFourier->RightAxis()}) {
    a->SetVisible(false);
    a->SetAutomatic(false);
  }
  // Labels keep their size whatever the view's zoom: at the contour's 75 %
  // they would be a few pixels high.
  ChartFourier->View3DOptions()->SetZoomText(false);
  // The views from above and as a surface turn the map so that inverted x
  // axes read left to right; the flat view (set by the commander) does not.
  ChartFourier->BottomAxis()->SetInverted(true);
  ChartFourier->TopAxis()->SetInverted(true);
  ChartFourier->Listeners()->AddListener(this);
  ChartFourier->DepthAxis()->SetVisible(true);
  for (TChartAxis* a :
       {ChartFourier->BottomAxis(), ChartFourier->TopAxis(), static_cast<TChartAxis*>(ChartFourier->DepthAxis())})
    a->SetIncrement(8);
  // Fitted as each drawing has laid the chart out, before its axes are
  // drawn: the labels' place counts in the same drawing, the depth in the
  // next.
  ChartFourier->OnBeforeDrawAxes = [this](TObject*) { FitMapToChart(); };
  FRefit = new TTimer(this);
  FRefit->SetEnabled(false);
  FRefit->SetInterval(1);
  FRefit->SetOnTimer([this](TObject*) {
    FRefit->SetEnabled(false);
    ChartFourier->Invalidate();
  });
  ChartFourier->OnGetAxisLabel = [this](TChartAxis* a, TChartSeries* s, int i, std::string& t) {
    ChartFourierGetAxisLabel(a, s, i, t);
  };

  // The chart editor may delete these or change their type: the window then
  // draws through a replacement of the same kind, or makes its series again.
  Series1.Set(MakeContour(), this, [this] { return MakeContour(); });
  Series2.Set(MakeSurface(), this, [this] { return MakeSurface(); });
  Series3.Set(new TPoint3DSeries(this));
  Series3->SetTitle("Series3");
  Series3->SetActive(false);
  Series3->SetParentChart(ChartFourier);

  GrafOpenGL1 = new TGrafOpenGL(this);
  GrafOpenGL1->SetGrafPanel(ChartFourier);
  GrafCommander1->SetPanel(ChartFourier);
  ChartEditor1 = new TChartEditor(this);
  ChartEditor1->SetName("ChartEditor1");
  ChartEditor1->SetChart(ChartFourier);
  ChartPreviewer1 = new TChartPreviewer(this);
  ChartPreviewer1->SetName("ChartPreviewer1");
  ChartPreviewer1->SetChart(ChartFourier);
  SaveDialog1 = new TSaveDialog(this);
  PrintDialog1 = new TPrintDialog(this);

  // Creation settings.
  btPlot->SetEnabled(false);
  FourierState().Axis = 3;
  SetThickness(2);
  SetLevels(15);
  rbZ->SetChecked(true);
  cbType->SetItemIndex(0);
  cbAuto->SetEnabled(false);
  FourierState().Stop = false;
  btAnimate->SetVisible(true);
  btAnimate->SetEnabled(false);
  btStop->SetVisible(false);

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

void TFormPlotFourier::PlaceChart() {
  const int height = MapHolder->ClientHeight();
  const int width = std::min(MapHolder->ClientWidth(), static_cast<int>(std::lround(height * kMapAspect)));
  ChartFourier->SetBounds((MapHolder->ClientWidth() - width) / 2, 0, width, height);
}

void TFormPlotFourier::FitMapToChart() {
  if (!ChartFourier->View3D()) return;
  TChartAxis* across = ChartFourier->BottomAxis();
  const int width = std::abs(across->EndPixel - across->StartPixel), depth = ChartFourier->DepthWidth();
  if (width <= 0 || depth <= 0) return;
  // The depth is set before the axes' labels take their room from the width:
  // the 3D percent makes up the difference. A point of it moves the depth by
  // a few pixels; a smaller difference is as square as the map gets.
  const int percent = ChartFourier->Chart3DPercent();
  bool changed = false;
  if (std::abs(depth - width) > std::max(1, depth / percent)) {
    const int fitted = std::clamp(static_cast<int>(std::lround(percent * static_cast<double>(width) / depth)), 1, 100);
    changed = fitted != percent;
    if (changed) ChartFourier->SetChart3DPercent(fitted);
  }
  // Seen from above, the x axis runs down the map's side with its labels
  // centred on its line: it stands off the map by half the widest label.
  const TView3DOptions* view = ChartFourier->View3DOptions();
  double z = 0;
  if (view->Rotation() == 270 && view->Elevation() == 270) z = -100.0 * (across->WidestLabelWidth() / 2 + 4) / depth;
  if (std::abs(across->ZPosition() - z) > 0.5) {
    across->SetZPosition(z);
    changed = true;
  }
  // A drawing under way takes no other: the chart is drawn again once it is done.
  if (changed) FRefit->SetEnabled(true);
}

TContourSeries* TFormPlotFourier::MakeContour() {
  auto* s = new TContourSeries(this);
  s->SetTitle("Series1");
  s->SetNumXValues(FourierGrid);
  s->SetNumZValues(FourierGrid);
  s->SetNumLevels(FourierState().Levels);
  s->Pen()->SetWidth(FourierState().Thickness);
  s->SetUsePalette(true);
  s->SetUseColorRange(false);
  s->SetValueFormat("###0.00");
  // Five slots of depth at the chart's 3D percent (at most 20 % of the width
  // each) make the map as deep as it is wide.
  s->SetTimesZOrder(kMapDepthSlots - 1);
  s->SetParentChart(ChartFourier);
  return s;
}

TSurfaceSeries* TFormPlotFourier::MakeSurface() {
  auto* s = new TSurfaceSeries(this);
  s->SetTitle("Series2");
  s->SetNumXValues(FourierGrid);
  s->SetNumZValues(FourierGrid);
  s->SetUsePalette(true);
  s->SetUseColorRange(false);
  s->SetActive(false);
  s->SetTimesZOrder(kMapDepthSlots - 1);
  s->SetParentChart(ChartFourier);
  return s;
}

TTBSubmenuItem* TFormPlotFourier::BuildMenus() {
  const TMenuBuilder menus(this);
  SaveasBMP1 = menus.Item("Save as BMP", [this](TObject*) { SaveChart(DialogFilter(dfBitmap), false); });
  SaveasWMF1 = menus.Item("Save as WMF", [this](TObject*) { SaveChart(DialogFilter(dfWindowsMetafile), true); });
  Print1 = menus.Item("&Print", [this](TObject*) { PrintChart(); });
  PrintPreview1 = menus.Item("Print Preview", [this](TObject*) { ChartPreviewer1->ShowEditor(); });
  Close1 = menus.Item("Close", [this](TObject*) { Close(); });
  CopyasBMP1 = menus.Item("Copy as BMP", [this](TObject*) { ChartFourier->CopyBitmapToClipboard(); });
  CopyasWMF1 = menus.Item("Copy as WMF", [this](TObject*) { ChartFourier->CopyMetafileToClipboard(false); });
  Contour1 = menus.Item("Contour", [this](TObject* s) { Contour1Click(s); });
  Contour1->SetChecked(true);
  SolidSurface1 = menus.Item("Solid Surface", [this](TObject*) { SurfaceModeClick(SolidSurface1); });
  Wireframe1 = menus.Item("Wireframe", [this](TObject*) { SurfaceModeClick(Wireframe1); });
  DotFrame1 = menus.Item("DotFrame", [this](TObject*) { SurfaceModeClick(DotFrame1); });
  for (size_t i = 0; i < LevelItems.size(); ++i) {
    const int n = kLevels[i];
    LevelItems[i] = menus.Item(std::to_string(n), [this, n](TObject*) {
      SetLevels(n);
      Redraw();
    });
  }
  for (size_t i = 0; i < ThicknessItems.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    ThicknessItems[i] = menus.Item(std::to_string(n), [this, n](TObject*) {
      SetThickness(n);
      Redraw();
    });
  }
  GridLines1 = menus.Item("Grid Lines", [this](TObject*) {
    GridLines1->SetChecked(!GridLines1->Checked());
    Redraw();
  });
  DoubleCell1 = menus.Item("Double Cell", [this](TObject*) {
    DoubleCell1->SetChecked(!DoubleCell1->Checked());
    Redraw();
  });
  Edit1 = menus.Item("Edit", [this](TObject*) { ChartEditor1->ShowEditor(); });
  Help1 = menus.Item("&Help", [this](TObject*) { ShowNoHelp(this); });
  Help1->SetShortCut(ShortCut(VK_F1, {}));

  TTBSubmenuItem* levels = menus.Submenu("Number Levels");
  for (TTBItem* i : LevelItems) levels->Add(i);
  TTBSubmenuItem* thickness = menus.Submenu("Pen Thickness");
  for (TTBItem* i : ThicknessItems) thickness->Add(i);
  TTBSubmenuItem* chart =
      menus.Submenu("&Chart", {menus.Submenu("Display", {Contour1, SolidSurface1, Wireframe1, DotFrame1}), levels,
                               thickness, menus.Separator(), GridLines1, DoubleCell1, menus.Separator(), Edit1});
  TBToolbar1->Items()->Add(menus.Submenu(
      "&File", {SaveasBMP1, SaveasWMF1, menus.Separator(), Print1, PrintPreview1, menus.Separator(), Close1}));
  TBToolbar1->Items()->Add(menus.Submenu("&Edit", {CopyasBMP1, CopyasWMF1}));
  TBToolbar1->Items()->Add(chart);
  TBToolbar1->Items()->Add(Help1);
  return chart;
}

TFormPlotFourier::~TFormPlotFourier() {
  ChartFourier->Listeners()->RemoveListener(this);
  if (LastActiveControl == ChartFourier) LastActiveControl = nullptr;
}

void TFormPlotFourier::FormShow(TObject*) {
  // Shown modally the window looks like any other, while the others take no
  // input: it says so where the user looks for its state.
  StatusBar1->SetPanelText(StatusBar1->PanelCount() - 1,
                           FormState().Contains(fsModal) ? kOthersWaitText : std::string());
  if (!Model) return;
  cbHistogram->Items()->Clear();
  for (int i = 1; i <= Model->HistogramCount(); ++i) cbHistogram->Items()->Add("Histogram " + std::to_string(i));
  cbPhase->Items()->Clear();
  for (int i = 1; i <= Model->PhaseCount(); ++i) cbPhase->Items()->Add("Phase " + std::to_string(i));
  cbHistogram->SetItemIndex(cbHistogram->Items()->Count() > 0 ? 0 : -1);
  cbPhase->SetItemIndex(cbPhase->Items()->Count() > 0 ? 0 : -1);
  btCalculate->SetEnabled(true);
}

void TFormPlotFourier::HandlePanelEvent(TGrafEvent* Event) {
  if (!dynamic_cast<TGrafView3DEvent*>(Event)) return;
  const bool turned = ChartFourier->View3D();
  ChartFourier->BottomAxis()->SetInverted(turned);
  ChartFourier->TopAxis()->SetInverted(turned);
}

void TFormPlotFourier::FormClose(TObject*, TCloseAction&) {
  if (LastActiveControl == ChartFourier) LastActiveControl = nullptr;
  FourierState().Stop = true;
}

void TFormPlotFourier::FormDeactivate(TObject*) { LastActiveControl = ActiveControl(); }

void TFormPlotFourier::EnableCalculate(TObject*) { btCalculate->SetEnabled(true); }

void TFormPlotFourier::SetAxis(int Axis) {
  FourierState().Axis = Axis;
  btCalculate->SetEnabled(true);
}

void TFormPlotFourier::SetLevels(int Levels) {
  FourierState().Levels = Levels;
  for (size_t i = 0; i < LevelItems.size(); ++i) LevelItems[i]->SetChecked(kLevels[i] == Levels);
  Series1->SetNumLevels(Levels);
}

void TFormPlotFourier::SetThickness(int Thickness) {
  FourierState().Thickness = Thickness;
  for (size_t i = 0; i < ThicknessItems.size(); ++i)
    ThicknessItems[i]->SetChecked(static_cast<int>(i) + 1 == Thickness);
}

void TFormPlotFourier::Contour1Click(TObject*) {
  // Contour goes off only while a surface mode shows.
  if (Contour1->Checked() && !(SolidSurface1->Checked() || Wireframe1->Checked() || DotFrame1->Checked())) return;
  Contour1->SetChecked(!Contour1->Checked());
  Redraw();
}

void TFormPlotFourier::SurfaceModeClick(TTBItem* Item) {
  if (Item->Checked()) {
    // A surface mode goes off only while the contour shows.
    if (!Contour1->Checked()) return;
    Item->SetChecked(false);
  } else {
    for (TTBItem* i : {SolidSurface1, Wireframe1, DotFrame1}) i->SetChecked(i == Item);
  }
  Redraw();
}

void TFormPlotFourier::Redraw() {
  if (btPlot->Enabled()) btPlotClick(this);
}

void TFormPlotFourier::SetLeftRange() {
  // The ends are set in the order that never puts the minimum above the maximum, which the axis would refuse.
  TChartAxis* left = ChartFourier->LeftAxis();
  const double lo = FourierState().Minimum, hi = FourierState().Maximum;
  left->SetAutomatic(false);
  // Set in the order that never puts the minimum above the maximum.
  if (lo > left->Maximum()) {
    left->SetMaximum(hi);
    left->SetMinimum(lo);
  } else {
    left->SetMinimum(lo);
    left->SetMaximum(hi);
  }
}

void TFormPlotFourier::btCalculateClick(TObject*) {
  THourGlass hourglass;
  TRefine* run = RunToAnalyse("The Fourier map");
  if (!run) return;
  // Looked up in the engine loaded now: a reloaded engine has moved.
  // The engine's Fourier entry under its exported, decorated name: nine four-byte arguments.
  auto entry = reinterpret_cast<TZdGetFour>(GetProcAddress(run->Module(), "_getfour@36"));
  if (!entry) {
    ShowMessage("Fourier failed");
    return;
  }
  int32_t histogram = cbHistogram->ItemIndex() + 1, phase = cbPhase->ItemIndex() + 1, axis = FourierState().Axis,
          kind = cbType->ItemIndex(), busy = run->State() == rsIdle ? 0 : 1, status = 0;
  float lo = 0, hi = 0;
  std::vector<float> map(FourierValues, 0.0f);
  entry(&histogram, &phase, &axis, &kind, &busy, &lo, &hi, map.data(), &status);
  // A refused map, or one without a single finite value, leaves the map
  // the window had.
  if (status != 0) {
    btPlot->SetEnabled(false);
    ShowMessage("Fourier failed: " + EngineErrorText(status));
    return;
  }
  float finiteLo = 0, finiteHi = 0;
  bool any = false;
  for (float v : map) {
    if (!std::isfinite(v)) continue;
    finiteLo = any ? std::min(finiteLo, v) : v;
    finiteHi = any ? std::max(finiteHi, v) : v;
    any = true;
  }
  if (!any) {
    ShowMessage("Fourier failed: the engine's map holds no finite value.");
    return;
  }
  // A range the engine could not give is the map's own.
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
    lo = finiteLo;
    hi = finiteHi;
  }
  FourierState().Map = std::move(map);
  btPlot->SetEnabled(true);
  TrimRange(lo, hi);
  FourierState().Minimum = lo;
  FourierState().Maximum = hi;
  const TLoopHold held{this};
  if (Application && !Application->ProcessMessages(held)) return;
  cbAuto->SetEnabled(true);
  btAnimate->SetEnabled(true);
  SetLeftRange();
  btPlotClick(this);
  if (held.Kept()) SetLeftRange();
}

void TFormPlotFourier::FillSeries(TCustom3DGridSeries* Series, int Slice) {
  const bool twice = DoubleCell1->Checked();
  const int n = twice ? 2 * FourierGrid : FourierGrid;
  Series->SetNumXValues(n);
  Series->SetNumZValues(n);
  const std::vector<float>& map = FourierState().Map;
  const size_t base = static_cast<size_t>(Slice - 1) * FourierGrid * FourierGrid;
  Series->SuspendUpdates();
  for (int j = 1; j <= FourierGrid; ++j) {
    for (int k = 1; k <= FourierGrid; ++k) {
      const double v = map[base + static_cast<size_t>(j - 1) * FourierGrid + static_cast<size_t>(k - 1)];
      // A value the engine could not compute is left out, never drawn.
      if (!std::isfinite(v)) continue;
      if (twice) {
        Series->AddPoint3D(j + FourierGrid, v, k);
        Series->AddPoint3D(j + FourierGrid, v, k + FourierGrid);
        Series->AddPoint3D(j, v, k + FourierGrid);
      }
      Series->AddPoint3D(j, v, k);
    }
  }
  Series->ResumeUpdates();
}

void TFormPlotFourier::btPlotClick(TObject*) {
  THourGlass hourglass;
  const int s = seSlice->Value();
  TView3DOptions* view = ChartFourier->View3DOptions();
  const float lo = FourierState().Minimum, hi = FourierState().Maximum;
  if (Contour1->Checked()) {
    Series1->SetActive(true);
    Series1->RemoveAllPoints();
    view->SetPerspective(0);
    view->SetRotation(270);
    view->SetElevation(270);
    view->SetZoom(75);
    ChartFourier->BottomAxis()->Grid()->SetVisible(GridLines1->Checked());
    ChartFourier->DepthAxis()->Grid()->SetVisible(GridLines1->Checked());
    Series1->ClearPaletteEntries();
    const int levels = FourierState().Levels;
    for (int i = 1; i <= levels; ++i) {
      const double a = i * std::numbers::pi / 32;
      const int red = static_cast<int>(std::trunc((std::sin(a / Series1->RedFactor()) + 1) * 127));
      const int green = static_cast<int>(std::trunc((std::sin(a / Series1->GreenFactor()) + 1) * 127));
      const int blue = static_cast<int>(std::trunc((std::cos(a / Series1->BlueFactor()) + 1) * 127));
      Series1->AddPaletteEntry(static_cast<TColor>(RGB(red, green, blue)),
                               lo + static_cast<float>(i) * (hi - lo) / static_cast<float>(levels));
    }
    Series1->SetNumLevels(levels);
    Series1->Pen()->SetWidth(FourierState().Thickness);
    Series1->SetUsePalette(true);
    FillSeries(Series1, s);
  } else if (TChartSeries* contour = Series1.Held()) {
    contour->SetActive(false);
  }
  if (SolidSurface1->Checked() || Wireframe1->Checked() || DotFrame1->Checked()) {
    Series2->SetActive(true);
    Series2->RemoveAllPoints();
    view->SetPerspective(20);
    view->SetRotation(290);
    view->SetElevation(330);
    view->SetZoom(65);
    Series2->SetDotFrame(DotFrame1->Checked());
    Series2->SetWireFrame(Wireframe1->Checked());
    Series2->Pen()->SetVisible(Wireframe1->Checked());
    Series2->Pen()->SetWidth(1);
    Series2->ClearPaletteEntries();
    FillSeries(Series2, s);
  } else if (TChartSeries* surface = Series2.Held()) {
    surface->SetActive(false);
  }
  ChartFourier->Invalidate();
  // The last thing done here: a caller that goes on holds the window itself.
  if (Application) (void)Application->ProcessMessages(TLoopHold{this});
}

void TFormPlotFourier::seSliceChange(TObject*) {
  static const char kAxes[3] = {'x', 'y', 'z'};
  lbSlice->SetText(SliceLabel(kAxes[std::clamp(FourierState().Axis, 1, 3) - 1], seSlice->Value()));
  if (Application && !Application->ProcessMessages(TLoopHold{this})) return;
  if (cbAuto->Enabled() && cbAuto->Checked() && !FAnimating) btPlotClick(this);
}

void TFormPlotFourier::btAnimateClick(TObject*) {
  if (FAnimating) return;
  // Holds the model and the window: the program's close waits for its end.
  TProgramBusy busy;
  FAnimating = true;
  const bool wasAuto = cbAuto->Checked();
  cbAuto->SetChecked(true);
  btAnimate->SetVisible(false);
  btStop->SetVisible(true);
  FourierState().Stop = false;
  // Each plot lets the events through: the window may go in one.
  const TLoopHold held{this};
  while (true) {
    seSlice->SetValue(seSlice->Value() >= FourierGrid ? 1 : seSlice->Value() + 1);
    if (!held.Kept()) return;
    btPlotClick(this);
    if (!held.Kept()) return;
    // A modal window's close only sets its modal result: that ends the
    // animation too, or the close would wait for ever.
    if (FourierState().Stop || BusyEndRequested() || ModalResult() != mrNone) break;
  }
  FourierState().Stop = false;
  btStop->SetVisible(false);
  btAnimate->SetVisible(true);
  cbAuto->SetChecked(wasAuto);
  FAnimating = false;
}

void TFormPlotFourier::btStopClick(TObject*) { FourierState().Stop = true; }

void TFormPlotFourier::ChartFourierGetAxisLabel(TChartAxis*, TChartSeries*, int, std::string& LabelText) {
  LabelText = FractionalLabel(LabelText);
}

void TFormPlotFourier::SaveChart(const TFileFilter& Filter, bool Metafile) {
  SaveDialog1->Filter = Filter;
  if (!SaveDialog1->Execute()) return;
  try {
    // The file holds what its extension says: a Windows metafile for .wmf.
    if (Metafile) ChartFourier->SaveRectToMetafile(false, SaveDialog1->FileName, ChartFourier->GetOutputRect());
    else ChartFourier->SaveToBitmapFile(SaveDialog1->FileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
}

void TFormPlotFourier::PrintChart() {
  if (!PrintDialog1->Execute()) return;
  try {
    for (int i = 0; i < PrintDialog1->Copies; ++i)  // none for 0 copies
      ChartFourier->PrintRectAsDocument(ChartFourier->CalcPrintRect());
    SayWherePrinted();
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
}
