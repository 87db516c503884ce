// The Fourier map window: asks the engine for a Fourier or Patterson map of
// one phase against one histogram and draws one slice of it as a contour
// map and/or a 3D surface, with slice stepping, animation through the
// slices, display options, printing, saving and copying. The main window
// creates it for each use, shows it modally and frees it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/series_link.h"
#include "chart/series/contour_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/surface_series.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/buttons.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/statusbar.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/menus/actions.h"
#include "toolbar/dock.h"
#include "toolbar/items.h"
#include "toolbar/toolbar.h"

class TGrafOpenGL;
class TGrafCommander;
class TChartEditor;
class TChartPreviewer;

// What the last panel of the status bar says while the window is shown
// modally.
inline constexpr const char* kOthersWaitText = "The other windows wait until this one is closed.";

// The map's edge: 64 x 64 x 64 values, [slice][row][column], column fastest.
constexpr int FourierGrid = 64;
constexpr int FourierValues = FourierGrid * FourierGrid * FourierGrid;

// The slice label: the axis letter, " = " and the slice's fractional
// coordinate (s - 1)/64 with four digits.
std::string SliceLabel(char Axis, int Slice);
// The value range the window draws a map with: the top 5 % of the range cut
// off, then 5 % of what is left off the bottom.
void TrimRange(float& Minimum, float& Maximum);
// A chart axis label (grid cells) as a fractional coordinate; the text
// itself when it is not a number.
std::string FractionalLabel(const std::string& Text);

// The Fourier map window described at the top of this file.
class TFormPlotFourier : public TForm, private IPanelEventListener {
  ZV_CLASS(TFormPlotFourier)
public:
  explicit TFormPlotFourier(TComponent* AOwner);
  ~TFormPlotFourier() override;

  void btCalculateClick(TObject* Sender);
  void btPlotClick(TObject* Sender);
  void btAnimateClick(TObject* Sender);
  void btStopClick(TObject* Sender);
  void seSliceChange(TObject* Sender);

  // The map the window holds (shared by every instance) and its range as
  // drawn.
  static const std::vector<float>& Map();
  static float Minimum();
  static float Maximum();
  int Axis() const;
  int Levels() const;
  int Thickness() const;
  bool Animating() const { return FAnimating; }

  TPanel* Panel1;
  TComboBox* cbHistogram;
  TComboBox* cbPhase;
  TComboBox* cbType;
  TGroupBox* gbAxis;
  TRadioButton* rbX;
  TRadioButton* rbY;
  TRadioButton* rbZ;
  TSpinEdit* seSlice;
  TLabel* lbSlice;
  TCheckBox* cbAuto;
  TButton* btPlot;
  TButton* btAnimate;
  TButton* btStop;
  TButton* btCalculate;
  TGrafCommander* GrafCommander1;
  // Holds the chart at the shape its map fits in, centred.
  TPanel* MapHolder;
  // The widest the chart may be for its height: about the shape it has at
  // the window's designed size, where the whole map shows.
  static constexpr double kMapAspect = 1.3;
  // The slots of depth the map's series take (see FitMapToChart).
  static constexpr int kMapDepthSlots = 5;
  TChart* ChartFourier;
  TSeriesLink<TContourSeries> Series1;
  TSeriesLink<TSurfaceSeries> Series2;
  TSeriesLink<TPoint3DSeries> Series3;
  TStatusBar* StatusBar1;
  TGrafOpenGL* GrafOpenGL1;
  TSaveDialog* SaveDialog1;
  TPrintDialog* PrintDialog1;
  TTBDock* TBDock1;
  TTBToolbar* TBToolbar1;

  TTBItem* SaveasBMP1;
  TTBItem* SaveasWMF1;
  TTBItem* Print1;
  TTBItem* PrintPreview1;
  TTBItem* Close1;
  TTBItem* CopyasBMP1;
  TTBItem* CopyasWMF1;
  TTBItem* Contour1;
  TTBItem* SolidSurface1;
  TTBItem* Wireframe1;
  TTBItem* DotFrame1;
  std::array<TTBItem*, 6> LevelItems{};
  std::array<TTBItem*, 3> ThicknessItems{};
  TTBItem* GridLines1;
  TTBItem* DoubleCell1;
  TTBItem* Edit1;
  TChartEditor* ChartEditor1;
  TChartPreviewer* ChartPreviewer1;
  TTBItem* Help1;

  // Display-mode clicks (at least one mode stays on).
  void Contour1Click(TObject* Sender);
  void SurfaceModeClick(TTBItem* Item);

private:
  void FormShow(TObject* Sender);
  // The commander's 3D button: the x axes follow the view.
  void HandlePanelEvent(TGrafEvent* Event) override;
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDeactivate(TObject* Sender);
  void PlaceChart();
  // In each drawing: the map as deep as it is wide, and, seen from above,
  // the labels down its side beside it rather than on it.
  void FitMapToChart();
  // Draws the chart again after a drawing changed the fit.
  TTimer* FRefit = nullptr;
  void ChartFourierGetAxisLabel(TChartAxis* Sender, TChartSeries* Series, int ValueIndex, std::string& LabelText);
  void EnableCalculate(TObject* Sender);
  void SetAxis(int Axis);
  void SetLevels(int Levels);
  void SetThickness(int Thickness);
  void SetLeftRange();
  void FillSeries(TCustom3DGridSeries* Series, int Slice);
  void SaveChart(const TFileFilter& Filter, bool Metafile);
  void PrintChart();
  void Redraw();
  TTBSubmenuItem* BuildMenus();
  TContourSeries* MakeContour();
  TSurfaceSeries* MakeSurface();

  bool FAnimating = false;
};
