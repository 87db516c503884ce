// The pattern plot window: one powder pattern, either an observed data file
// (points only) or the engine's pattern of one histogram (observed points,
// calculated line, difference line, reflection markers and the histogram's
// background points). The window does not own its plot data: the opener
// sets PlotData and the tag (the histogram number), then calls Plot and
// shows the window.
#pragma once

#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "chart/series/line_series.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/statusbar.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/menus/actions.h"
#include "toolbar/dock.h"
#include "toolbar/items.h"
#include "toolbar/toolbar.h"

class TPlotData;
class TTBPopupMenu;
class TFormPosSaver;
class TChartEditor;
class TChartPreviewer;
class TDeleteCommand;
class TRemovalConsent;

// The pattern plot window described at the top of this file; RefinePlotWindow and
// DataPlotWindow are its two instances, made on first use.
class TPlotForm : public TForm {
  ZV_CLASS(TPlotForm)
public:
  explicit TPlotForm(TComponent* AOwner);
  ~TPlotForm() override;

  // The pattern shown (not owned).
  TPlotData* PlotData = nullptr;

  // Draws PlotData.
  void Plot();
  // The d-spacing of an x value of the plot data's histogram; 0 without an
  // engine pattern or a histogram.
  double GenD(double x) const;
  // 0-based index of the point whose screen x is nearest to the pixel; -1 for an empty series.
  int GetNearestPoint(TChartSeries* Series, int Pixel);
  // 1-based number of the marker nearest to d; -1 when there are none.
  int GetNearestHKL(double d) const;
  // Phase and indices of marker i (1-based) in the status bar.
  void UpdateHKLMarker(int i);
  // Mean y of the points BackgroundAveraging either side of the point nearest to the pixel.
  double GetBackgroundAve(TChartSeries* Series, int Pixel);
  void PlotBackGround();
  // The status bar's d-spacing text; empty after "d: " when there is none.
  static std::string DReadOut(double d);
  // Writes the plot export text file (atomically).
  void ExportPlot(const std::string& FileName);

  // Controls.
  TChart* Chart1;
  // The five series the window draws through. The chart editor may change a
  // series' type, which replaces the object: these then name the new one.
  TChartSeries* PointSeries1;
  TChartSeries* BackGroundSeries;
  TChartSeries* Series1;
  TChartSeries* Series2;
  TChartSeries* HKLMarkers;
  TStatusBar* StatusBar1;
  // The dock with the menu bar, the main toolbar and the histogram toolbar
  // (holding the histogram combo); the dock's menu shows and hides the two toolbars.
  TTBDock* TBDock1;
  TTBToolbar* TBToolbar1;
  TTBToolbar* TBToolbarMain;
  TTBToolbar* TBToolbarHist;
  TComboBox* ComboBoxHist;
  TTBPopupMenu* TBPopupMenuDock;
  TTBItem* MainToolbar1;
  TTBItem* HistogramToolbar1;
  TTBPopupMenu* PopupMenu1;
  TTBItem* Unzoom1;
  TTBItem* InsertBackground1;
  TTBItem* DeleteBackground1;
  TTBItem* ClearAllBackground1;
  TTBItem* SemiAutoBackground1;
  TTBItem* InsertExcluded1;
  TTBItem* DeleteExcluded1;
  TSaveDialog* SaveDialog1;
  TPrintDialog* PrintDialog1;
  TPrinterSetupDialog* PrinterSetupDialog1;
  TFormPosSaver* FormPosSaver1;
  TChartPreviewer* ChartPreviewer1;
  TChartEditor* ChartEditor1;

  // Commands.
  TAction* actExport;
  TAction* ChartActionSaveBMP;
  TAction* ChartActionSaveMETA;
  TAction* ChartActionPrint1;
  TAction* actPrintpreview;
  TAction* actPageSetup;
  TAction* actClose;
  TAction* ChartActionCopyBMP;
  TAction* ChartActionCopyEMF;
  TAction* ChartActionEdit1;
  TAction* actScales;
  TAction* actUnZoom;
  TAction* actSetd;
  TAction* HelpContents1;

  // Event handlers.
  void Chart1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Chart1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Chart1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Chart1AfterDraw(TObject* Sender);
  void Chart1BeforeDrawChart(TObject* Sender);
  void PopupMenu1Popup(TObject* Sender);
  void ComboBoxHistChange(TObject* Sender);
  void TBToolbarHistDockChanged(TObject* Sender);
  void BackGroundSeriesClick(TChartSeries* Sender, int ValueIndex, TMouseButton Button, TShiftState Shift, int X,
                             int Y);
  void HKLMarkersClickPointer(TCustomSeries* Sender, int ValueIndex, int X, int Y);
  void InsertBackground1Click(TObject* Sender);
  void DeleteBackground1Click(TObject* Sender);
  void InsertExcluded1Click(TObject* Sender);
  void DeleteExcluded1Click(TObject* Sender);
  void SemiAutoBackground1Click(TObject* Sender);

  // What a left press on the chart does: the one gesture the menu armed.
  // An excluded region is begun by the press after Insert Excluded and made
  // by the next (RegionEnd, its start kept); nothing else makes one.
  enum class TGesture { None, InsertBackground, DeleteBackground, RegionStart, RegionEnd, DeleteRegion };
  TGesture Gesture() const { return FGesture; }
  // Whether an excluded region waits for its second press.
  bool ExcludedPending() const { return FGesture == TGesture::RegionEnd; }

protected:
  // Opens the pop-up menu at a screen point (tests watch it).
  virtual void ShowPopupMenu(TPoint ScreenPoint);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // Clear All Background's removal, once the user let the points go.
  void ClearAllBackground(const TRemovalConsent& Asked);
  // The one gate of the plot's edits of the model (background points,
  // excluded regions): an engine pattern of a histogram, and no run of the
  // model open, whose Finish would bring back the model it started from
  // over the edit while the plot showed it made (said). False: no edit.
  bool MayEditModel();
  // Runs a removal the armed mode's click chose once the click is over (its
  // question is no modal loop inside the chart's mouse press).
  void RemoveClicked(TDeleteCommand* Command);
  // The armed modes' removals: the excluded region at FClickX, the
  // background point FClickedPoint, each asked about first.
  TDeleteCommand* FDeleteRegion = nullptr;
  TDeleteCommand* FDeletePoint = nullptr;
  double FClickX = 0;
  std::pair<float, float> FClickedPoint{};
  // Held by the window: a removal queued by a click checks the window lives.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  enum TSeriesRole { srData, srBackground, srCalc, srDiff, srMarkers, srCount };
  TChartSeries*& RoleSeries(int Role);
  // A new series of the role's own kind and look, in the chart.
  TChartSeries* CreateRoleSeries(int Role);
  // Wires the window's handlers to the role's series, as far as its type has them.
  void BindSeries(int Role);
  void FormCreate();
  void CreateMenusAndToolbars();
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // A band over the chart's height in XOR: an excluded region filled, the
  // region being drawn by the mouse (not made yet) as its outline only.
  void DrawBand(int FromPixel, int ToPixel, bool Painting, bool Filled = true);
  bool EngineStatus() const;
  // The one way the gesture changes: the menu's four edit items show it
  // (each ticked while its gesture is armed; none while a region waits for
  // its second press), and a band being drawn goes with a region's start.
  void Arm(TGesture Gesture);
  // An edit item's click: its gesture armed, or none.
  void ArmFromItem(const TTBItem* Item, TGesture Gesture);
  TGesture FGesture = TGesture::None;
  int FRegionStartPixel = 0;
  double FRegionStartValue = 0;
  void SaveChart(const TFileFilter& Filter, bool Metafile);
  void actExportExecute(TObject* Sender);
  void ChartActionPrint1Execute(TObject* Sender);
  void actPrintpreviewExecute(TObject* Sender);
  void ChartActionEdit1Execute(TObject* Sender);
  void actScalesExecute(TObject* Sender);
  void actSetdExecute(TObject* Sender);
};

// The pattern plot windows that the main window keeps: the refinement's and
// the one of a data file opened from the main window (nil until needed).
extern TPlotForm* RefinePlotWindow;
extern TPlotForm* DataPlotWindow;
