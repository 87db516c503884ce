// The pattern plot window: builds its menus, toolbars and series and plots a data file or a refined histogram.
#include "app/refine/patternplot.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "app/common/deletecommands.h"
#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/menubuilder.h"
#include "app/components/popupmenus.h"
#include "app/components/positionsaver.h"
#include "app/refine/scalesdialog.h"
#include "app/state/programstate.h"
#include "chart/core/utilities.h"
#include "chart/editor/editor_components.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/queuedcall.h"
#include "refinement/refine.h"
#include "toolbar/popup_menu.h"

TPlotForm* RefinePlotWindow = nullptr;
TPlotForm* DataPlotWindow = nullptr;

ZV_CLASS_IMPL_NOPROPS(TPlotForm, TForm)

namespace {

// Shared by every plot window: what the mouse is doing on a chart.
struct TMouseState {
  bool DownSeen = false;
  bool Moved = false;
  int BandFrom = -1;
  int BandTo = -1;
};

TMouseState& Mouse() {
  static TMouseState state;
  return state;
}

// Indexes of PlotColours and PlotScales.
enum : int { pcBackground, pcData, pcCalc, pcDiff, pcMarkers, pcMain };
enum : int { psHKLScale, psHKLheight, psDifferenceScale, psHKLSep };
static_assert(FollowsEnum<decltype(pcBackground)>(PlotColours) && FollowsEnum<decltype(psHKLScale)>(PlotScales),
              "an index for each colour and scale of the plot");

TTBItem* PlotNewItem(TTBPopupMenu* menu, const std::string& caption, TNotifyEvent handler) {
  return AddPopupItem(menu, caption, std::move(handler));
}

void NewSeparator(TTBPopupMenu* menu) { AddPopupSeparator(menu); }

// Holds the series' repaints while many points are added: one repaint at
// the end instead of one per point.
class TBulkAdd {
public:
  explicit TBulkAdd(std::initializer_list<TChartSeries*> series) : FSeries(series) {
    for (TChartSeries* s : FSeries) s->SuspendUpdates();
  }
  ~TBulkAdd() {
    for (TChartSeries* s : FSeries) s->ResumeUpdates();
    if (!FSeries.empty() && FSeries.front()->ParentChart()) FSeries.front()->ParentChart()->Invalidate();
  }
  TBulkAdd(const TBulkAdd&) = delete;
  TBulkAdd& operator=(const TBulkAdd&) = delete;

private:
  std::vector<TChartSeries*> FSeries;
};

// PlotGeneral format with the given precision and 3 exponent digits.
std::string PlotGeneral(double v, int precision) { return FloatToStrF(v, ffGeneral, precision, 3); }

}  // namespace

// Builds the pattern plot window: the chart of observed, calculated and
// difference curves with reflection markers, its status bar, pop-up menu,
// actions, menu bar and toolbars (CreateMenusAndToolbars), and the dialogs.
TPlotForm::TPlotForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Plot");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);
  SetClientWidth(640);
  SetClientHeight(420);
  // The status bar's panels and a chart that can still be read.
  SetMinWidth(400);
  SetMinHeight(260);

  StatusBar1 = new TStatusBar(this);
  StatusBar1->SetParent(this);
  for (const char* text : {"x:", "y:", "d:", "Phase:", "hkl:"}) StatusBar1->AddPanel(100, text);

  Chart1 = NewChart(this, this, "Chart1", "Data Plot");
  Chart1->SetAlign(alClient);
  Chart1->Legend()->SetVisible(false);
  for (int side = 0; side < 4; ++side) Chart1->SetMarginSide(side, 2);
  Chart1->SetCursor(crCross);
  Chart1->LeftAxis()->Grid()->SetVisible(false);
  Chart1->BottomAxis()->Grid()->SetVisible(false);
  Chart1->LeftAxis()->Title()->SetCaption("Counts");
  Chart1->BottomAxis()->Title()->SetCaption("2 Theta");
  Chart1->BottomAxis()->SetMinorTickCount(4);
  Chart1->BottomAxis()->SetLabels(true);
  Chart1->LeftAxis()->SetMinorTickCount(5);
  Chart1->SetPrintProportional(false);
  Chart1->PrintMargins = Rect(7, 14, 9, 12);

  for (int role = 0; role < srCount; ++role) RoleSeries(role) = CreateRoleSeries(role);

  Chart1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Chart1MouseMove(s, sh, x, y); };
  Chart1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    Chart1MouseDown(s, b, sh, x, y);
  };
  Chart1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    Chart1MouseUp(s, b, sh, x, y);
  };
  Chart1->OnAfterDraw = [this](TObject* s) { Chart1AfterDraw(s); };
  Chart1->OnBeforeDrawChart = [this](TObject* s) { Chart1BeforeDrawChart(s); };
  for (int role = 0; role < srCount; ++role) BindSeries(role);

  PopupMenu1 = NewItemPopupMenu(this, [this](TObject* s) { PopupMenu1Popup(s); });
  Unzoom1 = PlotNewItem(PopupMenu1, "Unzoom", [this](TObject*) { Chart1->RevertZoom(); });
  NewSeparator(PopupMenu1);
  InsertBackground1 = PlotNewItem(PopupMenu1, "Insert Background", [this](TObject* s) { InsertBackground1Click(s); });
  DeleteBackground1 = PlotNewItem(PopupMenu1, "Delete Background", [this](TObject* s) { DeleteBackground1Click(s); });
  ClearAllBackground1 =
      (new TDeleteCommand(
           this,
           [this]() -> TDoomed {
             const THistogram* h = PlotData ? PlotData->HistogramRef() : nullptr;
             const int n = h ? h->Background.PointCount() : 0;
             if (!h) return {};
             TDoomed doomed{n == 1 ? std::string("the background point")
                                   : "the " + std::to_string(n) + " background points"};
             // None to lose: the command only shows the background series.
             doomed.Blank = n == 0;
             return doomed;
           },
           [this](const TRemovalConsent& Asked) { ClearAllBackground(Asked); }, [this] { return MayEditModel(); }))
          ->AddItem(PopupMenu1, "Clear All Background");
  SemiAutoBackground1 =
      PlotNewItem(PopupMenu1, "Semi-Auto Background", [this](TObject* s) { SemiAutoBackground1Click(s); });
  NewSeparator(PopupMenu1);
  InsertExcluded1 = PlotNewItem(PopupMenu1, "Insert Excluded", [this](TObject* s) { InsertExcluded1Click(s); });
  DeleteExcluded1 = PlotNewItem(PopupMenu1, "Delete Excluded", [this](TObject* s) { DeleteExcluded1Click(s); });
  // The armed modes' clicks remove nothing the user could take back: each asks first.
  FDeleteRegion = new TDeleteCommand(
      this,
      [this]() -> TDoomed {
        const THistogram* h = PlotData ? PlotData->HistogramRef() : nullptr;
        for (int i = 0; h && i < h->Excluded.Count(); ++i) {
          const double low = h->Excluded.Regions.GetX(i), high = h->Excluded.Regions.GetY(i);
          if (low < FClickX && FClickX < high)
            return {"the excluded region from " + DesktopNumberText(PlotGeneral(low, 7)) + " to " +
                    DesktopNumberText(PlotGeneral(high, 7))};
        }
        return {};
      },
      [this](const TRemovalConsent& Asked) {
        THistogram* h = PlotData ? PlotData->HistogramRef() : nullptr;
        for (int i = 0; h && i < h->Excluded.Count(); ++i) {
          const double low = h->Excluded.Regions.GetX(i), high = h->Excluded.Regions.GetY(i);
          if (low < FClickX && FClickX < high) {
            h->Excluded.Delete(i + 1, Asked);
            break;
          }
        }
        Chart1->Refresh();
      },
      [this] { return MayEditModel(); });
  FDeleteRegion->AddArmedClick(DeleteExcluded1, Chart1);
  FDeletePoint = new TDeleteCommand(
      this,
      [this]() -> TDoomed {
        const THistogram* h = PlotData ? PlotData->HistogramRef() : nullptr;
        const auto [x, y] = FClickedPoint;
        for (int i = 0; h && i < h->Background.PointCount(); ++i)
          if (h->Background.Points.GetX(i) == x && h->Background.Points.GetY(i) == y)
            return {"the background point at " + DesktopNumberText(PlotGeneral(x, 7)) + ", " +
                    DesktopNumberText(PlotGeneral(y, 7))};
        return {};
      },
      [this](const TRemovalConsent& Asked) {
        if (!PlotData || !PlotData->HistogramRef()) return;
        PlotData->HistogramRef()->Background.Points.DeleteEqual(FClickedPoint.first, FClickedPoint.second, Asked);
        PlotBackGround();
      },
      [this] { return MayEditModel(); });
  FDeletePoint->AddArmedClick(DeleteBackground1, Chart1);

  SaveDialog1 = new TSaveDialog(this);
  PrintDialog1 = new TPrintDialog(this);
  PrinterSetupDialog1 = new TPrinterSetupDialog(this);
  ChartPreviewer1 = new TChartPreviewer(this);
  ChartPreviewer1->SetName("ChartPreviewer1");
  ChartPreviewer1->SetChart(Chart1);
  ChartPreviewer1->SetTitle("Zelvora Print Preview");
  ChartEditor1 = new TChartEditor(this);
  ChartEditor1->SetName("ChartEditor1");
  ChartEditor1->SetChart(Chart1);
  ChartEditor1->Options = {ceDelete, ceChange, ceTitle, ceHelp};

  const TMenuBuilder menus(this);
  ChartActionSaveBMP = menus.Action("ChartActionSaveBMP", "&Save as BMP...",
                                    [this](TObject*) { SaveChart(DialogFilter(dfBitmap), false); });
  // An enhanced metafile is named and offered as one.
  ChartActionSaveMETA = menus.Action("ChartActionSaveMETA", "Save as EMF...",
                                     [this](TObject*) { SaveChart(DialogFilter(dfEnhancedMetafile), true); });
  actExport = menus.Action("actExport", "Export to Excel/Sigma plot file", [this](TObject* s) { actExportExecute(s); });
  actPageSetup = menus.Action("actPageSetup", "Page Set&up", [this](TObject*) { PrinterSetupDialog1->Execute(); });
  ChartActionPrint1 =
      menus.Action("ChartActionPrint1", "&Print...", [this](TObject* s) { ChartActionPrint1Execute(s); });
  actPrintpreview =
      menus.Action("actPrintpreview", "Print Pre&view", [this](TObject* s) { actPrintpreviewExecute(s); });
  actClose = menus.Action("actClose", "&Close", [this](TObject*) { Close(); });
  ChartActionCopyBMP =
      menus.Action("ChartActionCopyBMP", "&Copy as BMP", [this](TObject*) { Chart1->CopyBitmapToClipboard(); });
  ChartActionCopyEMF =
      menus.Action("ChartActionCopyEMF", "Copy as EMF", [this](TObject*) { Chart1->CopyMetafileToClipboard(false); });
  ChartActionEdit1 = menus.Action("ChartActionEdit1", "&Edit...", [this](TObject* s) { ChartActionEdit1Execute(s); });
  actScales = menus.Action("actScales", "&Scales", [this](TObject* s) { actScalesExecute(s); });
  actUnZoom = menus.Action("actUnZoom", "&Unzoom", [this](TObject*) { Chart1->RevertZoom(); });
  actSetd = menus.Action("actSetd", "View as &d spacings", [this](TObject* s) { actSetdExecute(s); });
  HelpContents1 = menus.Action("HelpContents1", "&Help",
                               [](TObject*) { ShowMessage("No help is installed for the Plot window."); });

  CreateMenusAndToolbars();

  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  // After OnClose: the saver chains the window's own handlers.
  FormPosSaver1 = new TFormPosSaver(this);
  FormPosSaver1->SetUseRegistry(true);
  FormPosSaver1->SetRegRootKey(_CURRENT_USER);
  FormPosSaver1->SetRegKey("Software\\Zelvora\\Configuration\\PlotForm");
  FormCreate();
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

void TPlotForm::CreateMenusAndToolbars() {
  const TMenuBuilder menus(this);
  TBDock1 = NewDock(this, this, "TBDock1");

  TBToolbar1 = NewToolbar(this, "TBToolbar1", "", TBDock1, 0);
  TBToolbar1->SetMenuBar(true);
  TBToolbar1->Items()->Add(menus.Submenu(
      "&File", {menus.Item(ChartActionSaveBMP), menus.Item(ChartActionSaveMETA), menus.Separator(),
                menus.Item(actExport), menus.Separator(), menus.Item(actPageSetup), menus.Item(ChartActionPrint1),
                menus.Item(actPrintpreview), menus.Separator(), menus.Item(actClose)}));
  TBToolbar1->Items()->Add(menus.Submenu("&Edit", {menus.Item(ChartActionCopyBMP), menus.Item(ChartActionCopyEMF)}));
  TBToolbar1->Items()->Add(
      menus.Submenu("&Chart", {menus.Item(ChartActionEdit1), menus.Item(actUnZoom), menus.Separator(),
                               menus.Item(actScales), menus.Separator(), menus.Item(actSetd)}));
  TBToolbar1->Items()->Add(menus.Item(HelpContents1));

  TBToolbarMain = NewToolbar(this, "TBToolbarMain", "Main Toolbar", TBDock1, 1);
  const std::initializer_list<TTBCustomItem*> mainItems = {
      menus.Item(ChartActionSaveBMP), menus.Item(actClose),        menus.Separator(),
      menus.Item(ChartActionPrint1),  menus.Item(actPrintpreview), menus.Separator(),
      menus.Item(ChartActionCopyBMP), menus.Separator(),           menus.Item(ChartActionEdit1),
      menus.Item(actUnZoom)};
  for (TTBCustomItem* item : mainItems) TBToolbarMain->Items()->Add(item);

  TBToolbarHist = NewToolbar(this, "TBToolbarHist", "Histogram toolbar", nullptr, 1);
  // Sized before it goes on the toolbar, which takes its height then.
  ComboBoxHist = NewList(this, nullptr, "", 0, 0, 140, {}, 22);
  ComboBoxHist->SetParent(TBToolbarHist);
  ComboBoxHist->OnChange = [this](TObject* s) { ComboBoxHistChange(s); };
  TBToolbarHist->SetCurrentDock(TBDock1);
  TBToolbarHist->OnDockChanged = [this](TObject* s) { TBToolbarHistDockChanged(s); };

  TBPopupMenuDock = NewDockPopupMenu(this, [this](TObject*) {
    MainToolbar1->SetChecked(TBToolbarMain->Visible());
    HistogramToolbar1->SetChecked(TBToolbarHist->Visible());
  });
  MainToolbar1 = AddPopupItem(TBPopupMenuDock, "Main toolbar",
                              [this](TObject*) { TBToolbarMain->SetVisible(!TBToolbarMain->Visible()); });
  HistogramToolbar1 = AddPopupItem(TBPopupMenuDock, "Histogram toolbar",
                                   [this](TObject*) { TBToolbarHist->SetVisible(!TBToolbarHist->Visible()); });
  TBDock1->SetPopupMenu(TBPopupMenuDock);
}

TPlotForm::~TPlotForm() {
  if (LastActiveControl == Chart1) LastActiveControl = nullptr;
  if (RefinePlotWindow == this) RefinePlotWindow = nullptr;
  if (DataPlotWindow == this) DataPlotWindow = nullptr;
}

TChartSeries*& TPlotForm::RoleSeries(int Role) {
  switch (Role) {
    case srData: return PointSeries1;
    case srBackground: return BackGroundSeries;
    case srCalc: return Series1;
    case srDiff: return Series2;
    default: return HKLMarkers;
  }
}

TChartSeries* TPlotForm::CreateRoleSeries(int Role) {
  TChartSeries* created = nullptr;
  switch (Role) {
    case srData: {
      auto* s = new TPointSeries(this);
      s->SetTitle("DataPoints");
      s->Pointer()->SetStyle(psCross);
      s->Pointer()->SetHorizSize(2);
      s->Pointer()->SetVertSize(2);
      s->SetShowInLegend(false);
      created = s;
      break;
    }
    case srBackground: {
      auto* s = new TPointSeries(this);
      s->SetTitle("BackgroundPoints");
      s->Pointer()->SetStyle(psRectangle);
      s->SetActive(false);
      created = s;
      break;
    }
    case srCalc:
    case srDiff: {
      auto* s = new TFastLineSeries(this);
      s->SetTitle(Role == srCalc ? "CalculationLine" : "DifferenceLine");
      created = s;
      break;
    }
    default: {
      auto* s = new TPointSeries(this);
      s->SetTitle("MarkerPoints");
      s->Pointer()->SetStyle(psCircle);
      s->Pointer()->SetHorizSize(1);
      s->Pointer()->SetVertSize(6);
      s->Pointer()->Pen()->SetVisible(false);
      s->SetShowInLegend(false);
      created = s;
      break;
    }
  }
  created->SetParentChart(Chart1);
  return created;
}

void TPlotForm::BindSeries(int Role) {
  TChartSeries* s = RoleSeries(Role);
  // The window draws through its five series: the chart editor may restyle
  // them or change their type, but not delete them.
  s->SetStyle({csfUndeletable});
  switch (Role) {
    case srData:
      // The band drawn by the mouse is painted over when the data points draw.
      s->AfterDrawValues = [](TObject*) { Mouse().BandFrom = Mouse().BandTo = -1; };
      break;
    case srBackground:
      s->OnClick = [this](TChartSeries* c, int i, TMouseButton b, TShiftState sh, int x, int y) {
        BackGroundSeriesClick(c, i, b, sh, x, y);
      };
      break;
    case srMarkers: {
      // A marker shows its indices when its symbol is clicked; a type
      // without symbols shows them for the clicked part of the series.
      auto* pointers = dynamic_cast<TCustomSeries*>(s);
      if (pointers)
        pointers->OnClickPointer = [this](TCustomSeries* c, int i, int x, int y) {
          HKLMarkersClickPointer(c, i, x, y);
        };
      s->OnClick = nullptr;
      if (!pointers || !pointers->Pointer()->Visible())
        s->OnClick = [this](TChartSeries*, int i, TMouseButton, TShiftState, int, int) { UpdateHKLMarker(i + 1); };
      break;
    }
    default: break;
  }
}

// A series the window draws through is going. The chart editor's type change
// has already put its replacement in its place in the chart: that series
// takes over. A series freed outright is made again, so the window never
// draws through a freed one.
void TPlotForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || ComponentState().Contains(csDestroying) || !Chart1 ||
      Chart1->ComponentState().Contains(csDestroying))
    return;
  for (int role = 0; role < srCount; ++role) {
    if (RoleSeries(role) != AComponent) continue;
    TChartSeries* replacement = nullptr;
    for (int i = 0; i < Chart1->NumberOfSeries() && !replacement; ++i) {
      TChartSeries* s = Chart1->SeriesAt(i);
      bool known = s == AComponent;
      for (int other = 0; other < srCount && !known; ++other) known = RoleSeries(other) == s;
      if (!known) replacement = s;
    }
    RoleSeries(role) = replacement ? replacement : CreateRoleSeries(role);
    BindSeries(role);
    return;
  }
}

void TPlotForm::FormCreate() {
  Mouse().DownSeen = false;
  Mouse().BandFrom = Mouse().BandTo = -1;
  Arm(TGesture::None);
  actSetd->SetChecked(ViewD);
  ClipOnPrinter = true;
  LastActiveControl = Chart1;
  Chart1->SetZoomAllowed(true);
  Chart1->SetColor(static_cast<TColor>(PlotColours[pcMain]));
  Chart1->SetBackColor(clDefault);
  Chart1->SetPrintResolution(-50);
}

bool TPlotForm::EngineStatus() const {
  return PlotData && (PlotData->Status() == psCalculated || PlotData->Status() == psEngine);
}

double TPlotForm::GenD(double x) const {
  if (!EngineStatus()) return 0;
  // The pattern's own instrument: it still reads after the model is gone.
  const TPlotData::TInstrument h = PlotData->Instrument();
  if (!h.Known) return 0;
  const double zero = h.Zero, w1 = h.Wavelength1, w2 = h.Wavelength2;
  const double pi = std::numbers::pi;
  // d in Angstrom from the abscissa x, by the kind of data:
  // - time of flight, DIFC = w1 and DIFA = w2: t - zero = DIFC d + DIFA d^2, solved to first order in DIFA;
  // - energy dispersive, x in keV at the detector's 2 theta w1: d = hc / (2 E sin theta), hc / 2 = 6.199 keV A;
  // - otherwise x is 2 theta in degrees and Bragg's law gives d = lambda / (2 sin theta).
  switch (h.Job) {
    case jobTOFData:
    case jobTOFCalc: return (x - zero) / (w1 - ((x - zero) / w1) * w2);
    case jobEDData:
    case jobEDCalc: return 6.199 / (std::sin(w1 * pi / 360) * (x - zero));
    default: return w1 * 0.5 / std::sin(x * pi / 360);
  }
}

void TPlotForm::Plot() {
  TProgramBusy busy;
  if (Application && !Application->ProcessMessages(TLoopHold{this})) return;
  BackGroundSeries->SetSeriesColor(static_cast<TColor>(PlotColours[pcBackground]));
  PointSeries1->SetSeriesColor(static_cast<TColor>(PlotColours[pcData]));
  Series1->SetSeriesColor(static_cast<TColor>(PlotColours[pcCalc]));
  Series2->SetSeriesColor(static_cast<TColor>(PlotColours[pcDiff]));
  HKLMarkers->SetSeriesColor(static_cast<TColor>(PlotColours[pcMarkers]));
  if (!PlotData) return;
  bool showDifference = true;
  const TPlotData::TInstrument hist = PlotData->Instrument();
  const bool calculation = hist.Known && IsCalculationJob(hist.Job);
  if (EngineStatus()) {
    // Filled again only when the histograms differ: a run replots every cycle.
    std::vector<std::string> names;
    if (Refinement)
      for (int i = 1, n = Model ? Model->HistogramCount() : 0; i <= n; ++i)
        names.push_back("Histogram " + std::to_string(i));
    TStrings* items = ComboBoxHist->Items();
    bool same = items->Count() == static_cast<int>(names.size());
    for (int i = 0; same && i < items->Count(); ++i) same = items->Get(i) == At(names, i);
    if (!same) {
      items->Clear();
      for (const std::string& name : names) items->Add(name);
    }
    if (Refinement) {
      ComboBoxHist->SetItemIndex(PlotData->Histogram() - 1);
      if (Refinement->CycleCount() == 0 || calculation) showDifference = false;
    }
  } else {
    TBToolbarHist->SetVisible(false);
  }
  TStrings* titleText = Chart1->Title()->Text();
  if (titleText->Count() != 1 || titleText->Get(0) != PlotData->Title()) {
    titleText->Clear();
    titleText->Add(PlotData->Title());
  }

  const int n = std::min(PlotData->PointCount(), static_cast<int>(PlotData->X().size()));
  TBulkAdd bulk{PointSeries1, Series1, Series2, HKLMarkers};
  // Each series that is filled anew takes the points in one growth step.
  const TValueListGrowStepFor growStep(n);
  if (PlotData->Status() == psObserved) {
    PointSeries1->RemoveAllPoints();
    const std::vector<double> x(PlotData->X().begin(), PlotData->X().begin() + n),
        y(PlotData->Y().begin(), PlotData->Y().begin() + n);
    PointSeries1->AddArray(x.data(), y.data(), n);
  }
  if (!EngineStatus()) return;

  HKLMarkers->RemoveAllPoints();
  PlotBackGround();
  const double yMin = PlotData->MinY(), yMax = PlotData->MaxY();
  const double xMin = PlotData->MinX(), xMax = PlotData->MaxX();
  const double step = (yMax - yMin) / 8;
  std::string title = "2 theta (deg)";
  if (ViewD) title = "d spacing (angstroms)";
  else if (hist.Known && IsTimeOfFlightJob(hist.Job)) title = "TOF (microseconds)";
  else if (hist.Known && IsEnergyDispersiveJob(hist.Job)) title = "Energy (keV)";
  Chart1->BottomAxis()->Title()->SetCaption(title);

  // A value the chart cannot place (a d-spacing of x = 0, an overflow)
  // stops the drawing; what was added so far stays.
  auto bad = [](double v) { return !std::isfinite(v); };
  try {
    const int calcCount = std::min(n, static_cast<int>(PlotData->Calculated().size()));
    const double shift = PlotScales[psDifferenceScale] * step / 100;
    const std::span<const float> xs = PlotData->X(), ys = PlotData->Y(), cs = PlotData->Calculated();
    auto pointAt = [&](int i, double& x, double& obs, double& calc) {
      x = ViewD ? GenD(At(xs, i)) : At(xs, i);
      obs = At(ys, i);
      calc = i < calcCount ? At(cs, i) : 0;
      return !(bad(x) || bad(obs) || bad(calc) || bad(obs - calc - shift));
    };
    // A replot of the same points (the next cycle of a run) changes the
    // values in place; anything else clears the series and adds the points.
    // A run replots every cycle: the check and the stores go through the
    // arrays in plain loops.
    bool inPlace = PointSeries1->Count() == n && Series1->Count() == n && Series2->Count() == (showDifference ? n : 0);
    if (inPlace) {
      const double* xObs = PointSeries1->XValues()->Values().data();
      const double* xCalc = Series1->XValues()->Values().data();
      // Without a difference line its series is empty: compare the first again.
      const double* xDiff = showDifference ? Series2->XValues()->Values().data() : xObs;
      auto unchanged = [&](auto xAt) {
        bool same = true;  // each point at its place and every value finite (bitwise: no branch per point)
        for (int i = 0; i < n; ++i) {
          const double x = xAt(i), obs = At(ys, i), calc = i < calcCount ? At(cs, i) : 0;
          same &= (xObs[i] == x) & (xCalc[i] == x) & (xDiff[i] == x) & std::isfinite(obs) & std::isfinite(calc) &
                  std::isfinite(obs - calc - shift);
        }
        return same;
      };
      inPlace = ViewD ? unchanged([&](int i) { return GenD(At(xs, i)); })
                      : unchanged([&](int i) { return static_cast<double>(At(xs, i)); });
    }
    if (inPlace) {
      auto yObs = PointSeries1->YValues()->ValuesToStore();
      auto yCalc = Series1->YValues()->ValuesToStore();
      for (int i = 0; i < n; ++i) {
        At(yObs, i) = At(ys, i);
        At(yCalc, i) = i < calcCount ? At(cs, i) : 0;
      }
      if (showDifference) {
        auto yDiff = Series2->YValues()->ValuesToStore();
        for (int i = 0; i < n; ++i) At(yDiff, i) = At(yObs, i) - At(yCalc, i) - shift;
      }
    }
    if (!inPlace) {
      PointSeries1->RemoveAllPoints();
      Series1->RemoveAllPoints();
      Series2->RemoveAllPoints();
      // The points up to the first that cannot be placed, added to each
      // series in one call.
      std::vector<double> x(static_cast<size_t>(n)), obs(x.size()), calc(x.size()), diff(x.size());
      int placed = 0;
      while (placed < n && pointAt(placed, At(x, placed), At(obs, placed), At(calc, placed))) {
        At(diff, placed) = At(obs, placed) - At(calc, placed) - shift;
        ++placed;
      }
      PointSeries1->AddArray(x.data(), obs.data(), placed);
      Series1->AddArray(x.data(), calc.data(), placed);
      if (showDifference) Series2->AddArray(x.data(), diff.data(), placed);
      if (placed < n) throw EOverflow("Plot data out of range.");
    }
    const int markers = std::min({PlotData->MarkerCount(), static_cast<int>(PlotData->MarkerPositions().size()),
                                  static_cast<int>(PlotData->MarkerCodes().size())});
    const TValueListGrowStepFor markerStep(markers);
    for (int i = 0; i < markers; ++i) {
      const double p = At(PlotData->MarkerPositions(), i);
      if (!(xMin <= p && p <= xMax)) continue;
      // Each phase's markers in a row of their own below the pattern (the phase in bits 26 up of the code),
      // moved a quarter row for each value of bits 24-25, so that the phases can be told apart; HKLScale and
      // HKLSep set the depth and the spacing in percent.
      const int32_t code = At(PlotData->MarkerCodes(), i);
      const int phase = code / (1 << 26);
      const int s = (code / (1 << 24)) % 4;
      const double offset = step * ((s - 1) * 0.25 + (phase - 1)) / 4;
      const double x = ViewD ? GenD(p) : p;
      const double y = -step * PlotScales[psHKLScale] / 800 - PlotScales[psHKLSep] * offset / 100;
      if (bad(x) || bad(y)) throw EOverflow("Plot data out of range.");
      HKLMarkers->AddXYPoint(x, y, "", clDefault);
    }
  } catch (const EOverflow&) {
    ShowMessage("Plot data out of range.");
  }
}

void TPlotForm::PlotBackGround() {
  if (PlotData && PlotData->HistogramRef()) {
    THistogram* h = PlotData->HistogramRef();
    BackGroundSeries->RemoveAllPoints();
    if (h->Background.Kind == bkUserPoints) {
      const TColor colour = static_cast<TColor>(PlotColours[pcBackground]);
      const TValueListGrowStepFor pointStep(h->Background.PointCount());
      for (int i = 0; i < h->Background.PointCount(); ++i)
        BackGroundSeries->AddXYPoint(h->Background.Points.GetX(i), h->Background.Points.GetY(i), "", colour);
      BackGroundSeries->SetActive(true);
    } else {
      BackGroundSeries->SetActive(false);
    }
  }
  Chart1->SetZoomAllowed(true);
}

int TPlotForm::GetNearestPoint(TChartSeries* Series, int Pixel) {
  if (Series->Count() == 0) return -1;
  int best = -1;
  int nearest = 100000;
  for (int i = 0; i < Series->Count(); ++i) {
    const int d = std::abs(Series->PointXPixel(TPointIndex::OfSeries(i)) - Pixel);
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return best;
}

int TPlotForm::GetNearestHKL(double d) const {
  if (!PlotData || PlotData->MarkerCodes().empty() || PlotData->MarkerCount() == 0) return -1;
  const int markers = std::min(PlotData->MarkerCount(), static_cast<int>(PlotData->MarkerPositions().size()));
  int best = -1;
  double nearest = 100000;
  for (int i = 1; i <= markers; ++i) {
    const double dd = std::abs(GenD(At(PlotData->MarkerPositions(), i - 1)) - d);
    if (dd < nearest) {
      nearest = dd;
      best = i;
    }
  }
  return best;
}

void TPlotForm::UpdateHKLMarker(int i) {
  if (!PlotData || PlotData->MarkerCodes().empty()) return;
  StatusBar1->SetPanelText(3, "Phase: " + std::to_string(PlotData->MarkerPhase(i)));
  StatusBar1->SetPanelText(4, "hkl: " + std::to_string(PlotData->MarkerH(i)) + " " +
                                  std::to_string(PlotData->MarkerK(i)) + " " + std::to_string(PlotData->MarkerL(i)));
}

double TPlotForm::GetBackgroundAve(TChartSeries* Series, int Pixel) {
  const int n = GetNearestPoint(Series, Pixel);
  if (n < 0) return 0;
  const int first = std::max(0, n - BackgroundAveraging);
  const int last = std::min(Series->Count() - 1, n + BackgroundAveraging);
  double sum = 0;
  for (int i = first; i <= last; ++i) sum += Series->YValues()->GetValue(TPointIndex::OfSeries(i));
  return sum / (last - first + 1);
}

void TPlotForm::DrawBand(int FromPixel, int ToPixel, bool Painting, bool Filled) {
  // While the chart paints, its own canvas (the window or a picture being
  // made); from the mouse, the window's surface.
  auto draw = [&](TPen* pen, TBrush* brush, auto&& rectangle) {
    pen->SetMode(pmXor);
    pen->SetWidth(1);
    pen->SetColor(clRed);
    // The colour first: a colour given a clear brush makes it solid.
    brush->SetColor(clRed);
    brush->SetStyle(Filled ? bsSolid : bsClear);
    rectangle(FromPixel, Chart1->ChartArea.Top, ToPixel, Chart1->ChartArea.Bottom);
    pen->SetMode(pmCopy);
  };
  if (Painting) {
    TCanvas3D* canvas = Chart1->PanelCanvas();
    draw(canvas->CanvasPen(), canvas->CanvasBrush(),
         [&](int a, int b, int c, int d) { canvas->Rectangle(a, b, c, d); });
  } else {
    TCanvas* canvas = Chart1->Canvas();
    draw(canvas->Pen(), canvas->Brush(), [&](int a, int b, int c, int d) { canvas->Rectangle(a, b, c, d); });
  }
}

std::string TPlotForm::DReadOut(double d) {
  // No d-spacing belongs to a constant-wavelength x of 0.
  return std::isfinite(d) ? "d: " + PlotGeneral(d, 6) : "d: ";
}

void TPlotForm::Chart1MouseMove(TObject*, TShiftState, int X, int Y) {
  TMouseState& m = Mouse();
  m.Moved = true;
  if (m.DownSeen && PlotData) {
    const double x = PointSeries1->GetHorizAxis() ? PointSeries1->GetHorizAxis()->PixelToValue(X) : 0;
    const double y = PointSeries1->GetVertAxis() ? PointSeries1->GetVertAxis()->PixelToValue(Y) : 0;
    StatusBar1->SetPanelText(0, "x: " + PlotGeneral(x, 7));
    StatusBar1->SetPanelText(1, "y: " + PlotGeneral(y, 7));
    if (PlotData->Status() == psEngine && PlotData->HistogramRef()) {
      const double d = ViewD ? x : GenD(x);
      StatusBar1->SetPanelText(2, DReadOut(d));
      const int hkl = std::isfinite(d) ? GetNearestHKL(d) : -1;
      if (hkl > 0) UpdateHKLMarker(hkl);
    }
  }
  if (ExcludedPending() && PlotData && PlotData->Status() == psEngine) {
    // The band is drawn in XOR: drawn again, the last one goes, and the band follows the mouse without a repaint.
    // Its outline alone: the model holds no region until the next press.
    if (m.BandFrom >= 0) DrawBand(m.BandFrom, m.BandTo, false, false);
    DrawBand(FRegionStartPixel, X, false, false);
    m.BandFrom = FRegionStartPixel;
    m.BandTo = X;
  }
}

void TPlotForm::Chart1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  TMouseState& m = Mouse();
  m.DownSeen = true;
  m.Moved = false;
  const double x = PointSeries1->GetHorizAxis() ? PointSeries1->GetHorizAxis()->PixelToValue(X) : 0;
  double y = PointSeries1->GetVertAxis() ? PointSeries1->GetVertAxis()->PixelToValue(Y) : 0;
  if (!PlotData || !PlotData->HistogramRef() || PlotData->Status() != psEngine || Button != mbLeft) return;
  THistogram* h = PlotData->HistogramRef();
  // A mode armed before a run of the model was opened edits nothing now.
  if (FGesture != TGesture::None && !MayEditModel()) {
    Arm(TGesture::None);
    Chart1->Repaint();
    return;
  }
  // The press does what the one gesture armed says, and nothing else.
  switch (FGesture) {
    case TGesture::None:
    case TGesture::DeleteBackground:  // a click on a point: BackGroundSeriesClick
      break;
    case TGesture::InsertBackground:
      BackGroundSeries->SetActive(true);
      // Semi-automatic: the point takes the observed counts averaged around the click, not the height clicked.
      if (SemiAutoBackground1->Checked()) y = GetBackgroundAve(PointSeries1, X);
      h->Background.AddPoint(static_cast<float>(x), static_cast<float>(y));
      PlotBackGround();
      break;
    case TGesture::RegionStart:
      Arm(TGesture::RegionEnd);
      FRegionStartPixel = X;
      FRegionStartValue = x;
      // The press is the gesture's: it starts no zoom, whose rectangle would be taken for the region.
      Chart1->MouseCancelled = true;
      break;
    case TGesture::RegionEnd:
      Arm(TGesture::None);
      h->Excluded.AddRegion(THistogramX(static_cast<float>(FRegionStartValue)), THistogramX(static_cast<float>(x)));
      Chart1->MouseCancelled = true;
      Chart1->Repaint();
      break;
    case TGesture::DeleteRegion:
      Arm(TGesture::None);
      FClickX = x;
      Chart1->MouseCancelled = true;
      RemoveClicked(FDeleteRegion);
      break;
  }
}

bool TPlotForm::MayEditModel() {
  if (!PlotData || PlotData->Status() != psEngine || !PlotData->HistogramRef()) return false;
  return !RefuseModelEditDuringRun("The plot shows the model as it is.");
}

void TPlotForm::RemoveClicked(TDeleteCommand* Command) {
  QueueCall([Command, alive = std::weak_ptr<bool>(FAlive)] {
    if (alive.lock()) Command->Execute();
  });
}

void TPlotForm::Chart1MouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button == mbRight && !Mouse().Moved) ShowPopupMenu(Chart1->ClientToScreen(Point(X, Y)));
  Mouse().Moved = false;
}

void TPlotForm::ShowPopupMenu(TPoint ScreenPoint) { PopupMenuAt(PopupMenu1, ScreenPoint.X, ScreenPoint.Y); }

void TPlotForm::Chart1AfterDraw(TObject*) {
  if (!PlotData || PlotData->Status() != psEngine || !PlotData->HistogramRef()) return;
  const TExcluded& ex = PlotData->HistogramRef()->Excluded;
  TChartAxis* axis = Chart1->BottomAxis();
  // What the model leaves out is every point in any region: overlapping
  // regions are drawn as the one band they make (in XOR, an overlap drawn
  // twice would show blank, as if its points were kept).
  std::vector<std::pair<double, double>> shown;
  for (int i = 0; i < ex.Count(); ++i) {
    const double lo = std::max(axis->Minimum(), static_cast<double>(ex.Regions.GetX(i)));
    const double hi = std::min(axis->Maximum(), static_cast<double>(ex.Regions.GetY(i)));
    if (lo <= axis->Maximum() && hi >= axis->Minimum()) shown.emplace_back(lo, hi);
  }
  std::sort(shown.begin(), shown.end());
  std::vector<std::pair<double, double>> bands;
  for (const auto& r : shown) {
    if (!bands.empty() && r.first <= bands.back().second) bands.back().second = std::max(bands.back().second, r.second);
    else bands.push_back(r);
  }
  for (const auto& [lo, hi] : bands) DrawBand(axis->ValueToPixel(lo), axis->ValueToPixel(hi), true);
}

// The label at the x axis's right end is centred on it: the chart keeps
// room for its right half (five-digit times of flight are wider than the
// margin), so it is never cut by the chart's edge.
void TPlotForm::Chart1BeforeDrawChart(TObject*) {
  TChartAxis* axis = Chart1->BottomAxis();
  double last = axis->Maximum();
  if (axis->Automatic() && PointSeries1->Count() > 0) last = PointSeries1->XValues()->MaxValue();
  TCanvas3D* canvas = Chart1->PanelCanvas();
  canvas->ApplyFont(axis->LabelsFont());
  const int need = canvas->TextWidth(axis->FormatLabelValue(last)) / 2 + 2;
  const int room = Chart1->DrawBounds.Right - Chart1->ChartArea.Right;
  if (need > room) Chart1->ChartArea.Right = Chart1->DrawBounds.Right - need;
}

void TPlotForm::PopupMenu1Popup(TObject*) {
  for (TTBItem* item : {InsertBackground1, DeleteBackground1, ClearAllBackground1, InsertExcluded1, DeleteExcluded1})
    item->SetEnabled(false);
  if (!PlotData || PlotData->Status() != psEngine || !PlotData->HistogramRef()) return;
  const THistogram* h = PlotData->HistogramRef();
  if (h->Background.Kind == bkUserPoints) {
    InsertBackground1->SetEnabled(true);
    ClearAllBackground1->SetEnabled(true);
    DeleteBackground1->SetEnabled(h->Background.PointCount() > 0);
    BackGroundSeries->SetActive(true);
    PlotBackGround();
  } else {
    BackGroundSeries->SetActive(false);
  }
  InsertExcluded1->SetEnabled(true);
  DeleteExcluded1->SetEnabled(h->Excluded.Count() > 0);
}

void TPlotForm::Arm(TGesture Gesture) {
  // A region's start drawn as a band goes with it: the band is painted over.
  if (FGesture == TGesture::RegionEnd && Gesture != TGesture::RegionEnd && Mouse().BandFrom >= 0) {
    Mouse().BandFrom = Mouse().BandTo = -1;
    Chart1->Invalidate();
  }
  FGesture = Gesture;
  InsertBackground1->SetChecked(Gesture == TGesture::InsertBackground);
  DeleteBackground1->SetChecked(Gesture == TGesture::DeleteBackground);
  InsertExcluded1->SetChecked(Gesture == TGesture::RegionStart);
  DeleteExcluded1->SetChecked(Gesture == TGesture::DeleteRegion);
}

void TPlotForm::ArmFromItem(const TTBItem* Item, TGesture Gesture) {
  // A ticked item disarms; an item refused (a run of the model is open,
  // said) leaves nothing armed either, not even a region begun before.
  Arm(Item->Checked() || !MayEditModel() ? TGesture::None : Gesture);
}

void TPlotForm::InsertBackground1Click(TObject*) { ArmFromItem(InsertBackground1, TGesture::InsertBackground); }

void TPlotForm::DeleteBackground1Click(TObject*) { ArmFromItem(DeleteBackground1, TGesture::DeleteBackground); }

void TPlotForm::InsertExcluded1Click(TObject*) { ArmFromItem(InsertExcluded1, TGesture::RegionStart); }

void TPlotForm::DeleteExcluded1Click(TObject*) { ArmFromItem(DeleteExcluded1, TGesture::DeleteRegion); }

void TPlotForm::SemiAutoBackground1Click(TObject*) { SemiAutoBackground1->SetChecked(!SemiAutoBackground1->Checked()); }

void TPlotForm::ClearAllBackground(const TRemovalConsent& Asked) {
  if (!PlotData || !PlotData->HistogramRef()) return;
  BackGroundSeries->SetActive(true);
  PlotData->HistogramRef()->Background.ClearPoints(Asked);
  PlotBackGround();
}

void TPlotForm::BackGroundSeriesClick(TChartSeries* Sender, int ValueIndex, TMouseButton, TShiftState, int, int) {
  if (!PlotData || PlotData->Status() != psEngine || !PlotData->HistogramRef() || !DeleteBackground1->Checked()) return;
  if (ValueIndex < 0 || ValueIndex >= Sender->Count()) return;
  FClickedPoint = {static_cast<float>(Sender->XValues()->GetValue(TPointIndex::OfSeries(ValueIndex))),
                   static_cast<float>(Sender->YValues()->GetValue(TPointIndex::OfSeries(ValueIndex)))};
  // The press is the mode's: it starts no zoom.
  Chart1->MouseCancelled = true;
  RemoveClicked(FDeletePoint);
}

void TPlotForm::HKLMarkersClickPointer(TCustomSeries*, int ValueIndex, int, int) { UpdateHKLMarker(ValueIndex + 1); }

void TPlotForm::ComboBoxHistChange(TObject*) {
  const int item = ComboBoxHist->ItemIndex();
  if (item < 0 || !Refinement || !Refinement->IsLoaded() || !PlotData) return;
  Refinement->GetPlot(*PlotData, item + 1);
  SetTag(PlotData->Histogram());
  PlotData->SetHistogramRef(Model ? Model->Histogram(THistogramNo::Of(static_cast<int>(Tag()))) : nullptr);
  Plot();
  Chart1->RevertZoom();
}

// The combo shows the histogram the window plots, not a choice that found
// nothing to plot.
void TPlotForm::TBToolbarHistDockChanged(TObject*) { ComboBoxHist->SetItemIndex(static_cast<int>(Tag()) - 1); }

void TPlotForm::SaveChart(const TFileFilter& Filter, bool Metafile) {
  SaveDialog1->Filter = Filter;
  if (!SaveDialog1->Execute()) return;
  try {
    if (Metafile) Chart1->SaveToMetafile(SaveDialog1->FileName);
    else Chart1->SaveToBitmapFile(SaveDialog1->FileName);
  } catch (const Exception& e) {
    ShowMessage(e.Message());
  }
}

void TPlotForm::ExportPlot(const std::string& FileName) {
  std::string text = Chart1->Title()->Text()->Count() > 0 ? Chart1->Title()->Text()->Strings(0) : std::string();
  text += "\n";
  const bool engine = PlotData && PlotData->Status() == psEngine;
  const int markers =
      PlotData ? std::min(PlotData->MarkerCount(), static_cast<int>(PlotData->MarkerPositions().size())) : 0;
  for (int i = 0; i < PointSeries1->Count(); ++i) {
    text += Format("%15.6f%15.6f", {PointSeries1->XValues()->GetValue(TPointIndex::OfSeries(i)),
                                    PointSeries1->YValues()->GetValue(TPointIndex::OfSeries(i))});
    if (engine) {
      const double calc = i < Series1->Count() ? Series1->YValues()->GetValue(TPointIndex::OfSeries(i)) : 0;
      text += Format("%15.6f", {calc});
      if (i < markers)
        text += Format("%15.5f%5d",
                       {static_cast<double>(At(PlotData->MarkerPositions(), i)), PlotData->MarkerPhase(i + 1)});
    }
    text += "\n";
  }
  WriteFileAtomic(FileName, text);
}

void TPlotForm::actExportExecute(TObject*) {
  SaveDialog1->Filter = DialogFilter(dfPlotExport);
  if (!SaveDialog1->Execute()) return;
  try {
    ExportPlot(SaveDialog1->FileName);
  } catch (const Exception&) {
    ShowMessage("Error writing file.");
  }
}

void TPlotForm::ChartActionPrint1Execute(TObject*) {
  if (!PrintDialog1->Execute()) return;
  for (int i = 0; i < PrintDialog1->Copies; ++i) Chart1->PrintPage();
  if (PrintDialog1->Copies > 0) SayWherePrinted();
}

void TPlotForm::actPrintpreviewExecute(TObject*) {
  Chart1->SetPrintProportional(false);
  ChartPreviewer1->ShowEditor();
}

namespace {

// The pointer editor colours a series' points through the pointer's own
// brush or border; the window keeps one colour per series, so the colour
// the points show becomes the series colour and the pointer follows it again.
void TakePointerColour(TChartSeries* Shown) {
  auto* Series = dynamic_cast<TCustomSeries*>(Shown);
  if (!Series) return;
  TSeriesPointer* p = Series->Pointer();
  const TSeriesPointerStyle style = p->Style();
  const bool lines = style == psCross || style == psDiagCross || style == psStar;
  TColor shown = clDefault;
  if (lines) {
    if (p->Pen()->Visible()) shown = p->Pen()->Color();
  } else {
    shown = p->Brush()->Color();
  }
  if (shown == clDefault || shown == clNone) return;
  Series->SetSeriesColor(shown);
  if (lines) p->Pen()->SetColor(clDefault);
  else p->Brush()->SetColor(clDefault);
}

}  // namespace

void TPlotForm::ChartActionEdit1Execute(TObject*) {
  ChartEditor1->ShowEditor();
  for (TChartSeries* s : {BackGroundSeries, PointSeries1, HKLMarkers}) TakePointerColour(s);
  // Colours chosen in the editor are kept, and saved at close.
  PlotColours[pcBackground] = static_cast<int>(BackGroundSeries->SeriesColor());
  PlotColours[pcData] = static_cast<int>(PointSeries1->SeriesColor());
  PlotColours[pcCalc] = static_cast<int>(Series1->SeriesColor());
  PlotColours[pcDiff] = static_cast<int>(Series2->SeriesColor());
  PlotColours[pcMarkers] = static_cast<int>(HKLMarkers->SeriesColor());
  PlotColours[pcMain] = static_cast<int>(Chart1->Color());
}

void TPlotForm::actScalesExecute(TObject*) {
  if (FormSetScales->ShowModal() == mrOk) Plot();
}

void TPlotForm::actSetdExecute(TObject*) {
  ViewD = !ViewD;
  actSetd->SetChecked(ViewD);
  Chart1->RevertZoom();
  Plot();
}

void TPlotForm::FormActivate(TObject*) { LastActiveControl = Chart1; }

void TPlotForm::FormDeactivate(TObject*) {
  // A window that closes leaves no target behind.
  if (!Visible()) return;
  LastActiveControl = ActiveControl() ? static_cast<TControl*>(ActiveControl()) : Chart1;
}

void TPlotForm::FormClose(TObject*, TCloseAction& Action) {
  LastActiveControl = nullptr;
  Action = caHide;
}
