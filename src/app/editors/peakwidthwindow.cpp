// The peak width window: builds its charts, plots FWHM and mixing curves and the peak shape under the mouse.
#include "app/editors/peakwidthwindow.h"

#include <algorithm>
#include <cmath>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/menubuilder.h"
#include "app/editors/peakshapes.h"
#include "app/state/programstate.h"
#include "chart/editor/editor_components.h"
#include "platform/gfx/colors.h"
#include "platform/rtl/format.h"
#include "platform/ui/controls/extctrls.h"
#include "toolbar/items.h"

TStartUpWindow<TFormPeak> FormPeak;

ZV_CLASS_IMPL_NOPROPS(TFormPeak, TForm)

namespace {

std::string PeakWidthGeneral(double v, int precision) { return FloatToStrF(v, ffGeneral, precision, 3); }

const char* const kStatusCaptions[] = {"Angle:", "FWHM:", "Eta:"};
// The peak series' name while no peak is drawn.
const char* const kNoPeak = "Peak";

}  // namespace

// Builds the peak-width window: a menu bar (File, Edit), the chart of FWHM
// and eta against angle or TOF beside the chart of one peak's shape, and a
// status bar of angle, FWHM and eta.
TFormPeak::TFormPeak(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormPeak");
  SetCaption("Full Width Half Maximum");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(560);
  SetClientHeight(520);
  // The lower chart (200 high) and some of the upper one.
  SetMinWidth(360);
  SetMinHeight(360);

  TBDock1 = NewDock(this, this, "TBDock1");
  StatusBar1 = new TStatusBar(this);
  StatusBar1->SetParent(this);
  for (const char* text : kStatusCaptions) StatusBar1->AddPanel(100, text);

  // The two charts and their splitter share a panel of their own: the status
  // bar, alone at the window's bottom edge, stays below them however the
  // window is shrunk and grown again (among controls aligned to one edge,
  // the order follows their places, which a window too small for them mixes).
  Charts = new TPanel(this);
  Charts->SetName("Charts");
  Charts->SetParent(this);
  Charts->SetAlign(alClient);
  Charts->SetBevelOuter(bvNone);
  Charts->SetText("");

  Chart2 = NewChart(this, Charts, "Chart2", "Peak Shape");
  Chart2->SetAlign(alBottom);
  Chart2->SetHeight(200);
  Chart2->BottomAxis()->SetIncrement(0.25);
  Chart2->LeftAxis()->SetIncrement(0.5);
  // The legend names the peak drawn, not the first of its hundred values.
  Chart2->Legend()->SetLegendStyle(lsSeries);
  Series2.Set(NewPeakLine(), this, [this] { return NewPeakLine(); });
  Splitter1 = new TSplitter(this);
  Splitter1->SetParent(Charts);
  Splitter1->SetAlign(alBottom);

  Chart1 = NewChart(this, Charts, "Chart1", "FWHM");
  Chart1->SetAlign(alClient);
  Chart1->Legend()->SetVisible(false);
  Chart1->SetCursor(crCross);
  Chart1->BottomAxis()->Title()->SetCaption("Angle/TOF");
  Chart1->LeftAxis()->Title()->SetCaption("FWHM");
  Chart1->RightAxis()->Title()->SetCaption("eta");
  for (TChartAxis* a : {Chart1->BottomAxis(), Chart1->LeftAxis(), Chart1->RightAxis()}) a->Grid()->SetVisible(false);
  Series1.Set(MakeWidths(), this, [this] { return MakeWidths(); });
  Series3.Set(MakeMixing(), this, [this] { return MakeMixing(); });
  Chart1->OnClick = [this](TObject* s) { Chart1Click(s); };
  Chart1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Chart1MouseMove(s, sh, x, y); };

  PrintDialog1 = new TPrintDialog(this);
  // The window carries an editor beside its chart, which none of its commands opens.
  ChartEditor1 = new TChartEditor(this);
  ChartEditor1->SetName("ChartEditor1");
  ChartEditor1->SetChart(Chart1);
  const TMenuBuilder menus(this);
  Print1 = menus.Action("Print1", "&Print", [this](TObject* s) { Print1Click(s); });
  Exit1 = menus.Action("Exit1", "E&xit", [this](TObject*) { Close(); });
  CopyasBMP1 = menus.Action("CopyasBMP1", "Copy as &BMP", [this](TObject*) { Chart1->CopyBitmapToClipboard(); });
  CopyasMetafile1 =
      menus.Action("CopyasMetafile1", "Copy as &Metafile", [this](TObject*) { Chart1->CopyMetafileToClipboard(true); });
  TBToolbar1 = NewToolbar(this, "TBToolbar1", "Peak Toolbar", nullptr, 0);
  TBToolbar1->SetMenuBar(true);
  AddItems(TBToolbar1->Items(), {menus.Submenu("&File", {menus.Item(Print1), menus.Item(Exit1)}),
                                 menus.Submenu("&Edit", {menus.Item(CopyasBMP1), menus.Item(CopyasMetafile1)})});
  TBToolbar1->SetCurrentDock(TBDock1);

  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnClose = [](TObject*, TCloseAction& a) { a = caHide; };
}

TChartSeries* TFormPeak::NewPeakLine() {
  TFastLineSeries* s = NewFastLineSeries(this, Chart2, static_cast<TColor>(0xFF0000));
  s->SetTitle(kNoPeak);
  return s;
}

TChartSeries* TFormPeak::MakeWidths() {
  TFastLineSeries* s = NewFastLineSeries(this, Chart1, clRed);
  // A repaint has removed the cursor line.
  s->AfterDrawValues = [this](TObject*) { CursorX = -1; };
  return s;
}

TChartSeries* TFormPeak::MakeMixing() {
  TFastLineSeries* s = NewFastLineSeries(this, Chart1, clGreen);
  s->SetVertAxis(aRightAxis);
  return s;
}

void TFormPeak::SetValues(TProfile AProfile, float AU, float AV, float AW, float AGam0, float AGam1, float AGam2) {
  // New values: the peak and the figures of the old ones go.
  Series2->RemoveAllPoints();
  Series2->SetTitle(kNoPeak);
  for (int i = 0; i < StatusBar1->PanelCount(); ++i) StatusBar1->SetPanelText(i, kStatusCaptions[i]);
  Profile = AProfile;
  U = AU;
  V = AV;
  W = AW;
  Gam0 = AGam0;
  Gam1 = AGam1;
  Gam2 = AGam2;
}

void TFormPeak::UpdatePlot(float x) {
  if (HasTimeOfFlightWidths(Profile)) return;
  Series2->RemoveAllPoints();
  const float t = std::tan(x * 0.0087266462599f);
  const float g = GaussianWidth(Profile, U, V, W, t);
  const float l = LorentzianTerm(Profile, Gam0, Gam1, Gam2, t);
  float h = g, eta = l;
  if (IsVoigtProfile(Profile)) {
    h = TCHWidth(g, l);
    eta = h != 0 ? TCHMixing(l / h) : 0.0f;
  }
  const float s = Series1->Count() > 0 ? 0.1f * static_cast<float>(Series1->YValues()->MaxValue()) : 0.0f;
  const TValueListGrowStepFor growStep(100);
  for (int i = 1; i <= 100; ++i) {
    const float d = static_cast<float>(i - 50) * s;
    Series2->AddXYPoint(x + d, PseudoVoigt(eta, h, d));
  }
  Series2->SetTitle("Peak at " + PeakWidthGeneral(x, 5));
  StatusBar1->SetPanelText(0, "Angle: " + PeakWidthGeneral(x, 5));
  StatusBar1->SetPanelText(1, "FWHM: " + PeakWidthGeneral(h, 5));
  StatusBar1->SetPanelText(2, "Eta: " + PeakWidthGeneral(eta, 5));
}

void TFormPeak::DrawCursor(int X) {
  TCanvas* canvas = Chart1->Canvas();
  TColor chartColour = Chart1->Color();
  if (chartColour == clDefault) chartColour = clBtnFace;
  TPen* pen = canvas->Pen();
  pen->SetColor(static_cast<TColor>(ColorToRGB(chartColour) ^ static_cast<uint32_t>(CursorColor)));
  pen->SetStyle(CursorStyle);
  pen->SetMode(pmXor);
  pen->SetWidth(1);
  const int h3d = Chart1->SeriesHeight3D;
  canvas->MoveTo(X, Chart1->ChartArea.Top - h3d);
  canvas->LineTo(X, Chart1->ChartArea.Bottom - h3d);
  pen->SetMode(pmCopy);
}

void TFormPeak::Chart1MouseMove(TObject*, TShiftState, int X, int Y) {
  if (CursorX != -1) {
    DrawCursor(CursorX);
    CursorX = -1;
  }
  const TRect& r = Chart1->ChartArea;
  const int px = X - Chart1->SeriesWidth3D, py = Y + Chart1->SeriesHeight3D;
  if (px < r.Left || px >= r.Right || py < r.Top || py >= r.Bottom) return;
  DrawCursor(X);
  CursorX = X;
  CursorY = Y;
  if (TChartAxis* axis = Series1->GetHorizAxis()) UpdatePlot(static_cast<float>(axis->PixelToValue(X)));
}

void TFormPeak::Chart1Click(TObject*) {
  LastActiveControl = Chart1;
  UpdatePlot(20);
}

void TFormPeak::FormActivate(TObject*) { LastActiveControl = Chart1; }

void TFormPeak::Print1Click(TObject*) {
  if (!PrintDialog1->Execute()) return;
  for (int i = 0; i < PrintDialog1->Copies; ++i) Chart1->PrintPage();
  if (PrintDialog1->Copies > 0) SayWherePrinted();
}

TFormPeak::~TFormPeak() { FormPeak.Forget(this); }
