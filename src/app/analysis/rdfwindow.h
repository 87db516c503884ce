// The radial distribution window: one of five radial distribution curves
// that the engine computes for a phase of the current model (PDF, G, D, T or
// N of R), over R from 0 to 9.99 Angstrom. Created once at start; the main
// window fills the phase list and shows it.
#pragma once

#include <array>
#include <vector>

#include "app/common/startupwindow.h"
#include "chart/core/chart.h"
#include "chart/core/series_link.h"
#include "chart/series/line_series.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/menus/actions.h"
#include "toolbar/dock.h"
#include "toolbar/items.h"
#include "toolbar/toolbar.h"

class TChartEditor;
class TChartPreviewer;

// The window described at the top of this file; its one instance is FormRDF.
class TFormRDF : public TForm {
  ZV_CLASS(TFormRDF)
public:
  explicit TFormRDF(TComponent* AOwner);
  ~TFormRDF() override;

  // Fetches the curve of the chosen phase and kind and draws it.
  void Plot();
  // Chooses the curve (1 PDF, 2 G, 3 D, 4 T, 5 N): ticks its item, titles
  // the left axis with it and plots.
  void SetPlotKind(int Kind);
  int PlotKind() const { return FPlotKind; }
  // Fills the phase list with "Phase 1" .. "Phase n", the first chosen.
  void FillPhases(int Count);

  TChart* Chart1;
  // The curve; the chart editor may delete it or change its type.
  TSeriesLink<TChartSeries> Series1;
  TTBDock* TBDock1;
  TTBToolbar* TBToolbar1;
  TTBToolbar* TBToolbarPhase;
  TComboBox* cbPhases;
  TTBItem* Print1;
  TTBItem* Close1;
  TTBItem* CopyasBMP1;
  TTBItem* Chart2;
  TChartPreviewer* ChartPreviewer1;
  TChartEditor* ChartEditor1;
  // PDF(R), G(R), D(R), T(R), N(R).
  std::array<TTBItem*, 5> PlotItems{};

private:
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDeactivate(TObject* Sender);
  void TickKind(int Kind);
  TChartSeries* MakeCurve();

  int FPlotKind = 1;
  std::vector<float> FValues;
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TFormRDF> FormRDF;
