// The macro plot window: the chart that the macro function PLOT draws into.
#pragma once

#include <vector>

#include "app/common/startupwindow.h"
#include "chart/core/chart.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/menus/actions.h"
#include "toolbar/dock.h"
#include "toolbar/toolbar.h"

class TChartEditor;
class TChartPreviewer;

// The window described at the top of this file; its one instance is FormGraph.
class TFormGraph : public TForm {
  ZV_CLASS(TFormGraph)
public:
  explicit TFormGraph(TComponent* AOwner);
  ~TFormGraph() override;

  // PLOT's drawing: while the tag is 0 a new point series is added to the
  // chart (the tag becomes 1) and the points are red, else blue; the window
  // shows; the chart's first series is emptied and gets (x[i], y[i]) for
  // i = 0 .. n while both arrays hold element i.
  void PlotPoints(const std::vector<double>& X, const std::vector<double>& Y, int N);
  // A point series added to the chart, named as no other component of the
  // window is (Series1, Series2, ...), so that the chart editor and the
  // chart files tell it apart from the series there already are.
  TChartSeries* AddPointSeries();

  TChart* Chart1;
  TTBDock* TBDock1;
  // The menu bar "Plot Toolbar".
  TTBToolbar* TBToolbar1;
  TAction* Print1;
  TAction* PrintPreview1;
  TAction* Exit1;
  TAction* CopyasBMP1;
  TAction* Edit1;
  TChartPreviewer* ChartPreviewer1;
  TChartEditor* ChartEditor1;

private:
  void FormClose(TObject* Sender, TCloseAction& Action);
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TFormGraph> FormGraph;
