// The peak width window ("Full Width Half Maximum"): the FWHM and mixing
// curves the sample window computes for the values being edited, and the
// shape of one peak at the angle under the mouse. Created once at start-up,
// shown by the sample window's "Plot FWHM", which fills Series1 and Series3
// and hands over the profile code and the six width values.
#pragma once

#include <string>

#include "app/common/startupwindow.h"
#include "chart/core/chart.h"
#include "chart/core/series_link.h"
#include "chart/series/line_series.h"
#include "model/profiles.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/splitter.h"
#include "platform/ui/controls/statusbar.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/menus/actions.h"
#include "toolbar/dock.h"
#include "toolbar/toolbar.h"

class TChartEditor;

// The window described at the top of this file; its one instance is FormPeak.
class TFormPeak : public TForm {
  ZV_CLASS(TFormPeak)
public:
  explicit TFormPeak(TComponent* AOwner);
  ~TFormPeak() override;

  // Draws the profile of one peak at x (degrees 2-theta) into Series2 and
  // shows x, its width and its mixing in the status bar; nothing for profile 7.
  void UpdatePlot(float x);
  // The values the sample window hands over: the peak drawn for the values
  // before and its figures go.
  void SetValues(TProfile Profile, float U, float V, float W, float Gam0, float Gam1, float Gam2);

  TProfile Profile = profPseudoVoigtRiet;
  float U = 0, V = 0, W = 0;
  float Gam0 = 0, Gam1 = 0, Gam2 = 0;
  // The pixel column of the cursor line drawn now, -1 when none.
  int CursorX = -1;
  int CursorY = 0;
  TColor CursorColor = static_cast<TColor>(0xFF0000);
  TPenStyle CursorStyle = psSolid;

  TTBDock* TBDock1;
  TTBToolbar* TBToolbar1;  // "Peak Toolbar"
  // Holds the two charts and their splitter, above the status bar.
  TPanel* Charts;
  TChart* Chart1;
  // The chart editor may delete these or change their type.
  TSeriesLink<TChartSeries> Series1;  // FWHM, left axis
  TSeriesLink<TChartSeries> Series3;  // eta, right axis
  TSplitter* Splitter1;
  TChart* Chart2;
  TSeriesLink<TChartSeries> Series2;  // the profile of one peak
  TStatusBar* StatusBar1;
  TPrintDialog* PrintDialog1;
  TChartEditor* ChartEditor1;
  TAction* Print1;
  TAction* Exit1;
  TAction* CopyasBMP1;
  TAction* CopyasMetafile1;

  void Chart1Click(TObject* Sender);
  void Chart1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

private:
  void FormActivate(TObject* Sender);
  void Print1Click(TObject* Sender);
  void DrawCursor(int X);
  TChartSeries* NewPeakLine();
  TChartSeries* MakeWidths();
  TChartSeries* MakeMixing();
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TFormPeak> FormPeak;
