// The two components a window drops beside its chart: TChartEditor opens
// the chart editor configured by its properties, TChartPreviewer the print
// preview configured by its options.
#pragma once

#include <functional>
#include <string>

#include "chart/editor/chart_editor.h"
#include "chart/editor/pages/series_list_box.h"

class TChartPreview;

// What the user may do in the print preview: change and set up the printer, resize, move and
// drag the chart, change the detail, the paper orientation and margins, keep the proportions,
// print the whole panel, print as a bitmap.
enum TChartPreviewOption : uint8_t {
  cpoChangePrinter,
  cpoSetupPrinter,
  cpoResizeChart,
  cpoMoveChart,
  cpoChangeDetail,
  cpoChangePaperOrientation,
  cpoChangeMargins,
  cpoProportional,
  cpoDragChart,
  cpoPrintPanel,
  cpoAsBitmap
};
using TChartPreviewOptions = TEnumSet<TChartPreviewOption>;
// All but cpoPrintPanel and cpoAsBitmap.
inline constexpr TChartPreviewOptions DefaultPreviewOptions = TChartPreviewOptions::FromBits(255);

// The base of the two components: the chart they open a window on, and the window's title.
class TCustomChartEditor : public TComponent {
  ZV_CLASS(TCustomChartEditor)
public:
  // No chart until Chart is set.
  explicit TCustomChartEditor(TComponent* AOwner) : TComponent(AOwner) {}
  ~TCustomChartEditor() override;

  // ---- New virtual operations, in slot order ----
  // The Chart setter: moves the free notification to the new chart.
  virtual void AssignChart(TCustomChart* Value);
  virtual void ShowEditor() {}

  // The chart the window opens on (forgotten when freed), and the window's caption.
  TCustomChart* Chart() const { return FChart; }
  void SetChart(TCustomChart* Value) { AssignChart(Value); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  // Sender: the editor or preview window.
  TNotifyEvent OnClose;
  TNotifyEvent OnShow;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The chart (freed notice clears it) and the window title.
  TCustomChart* FChart = nullptr;
  std::string FTitle;
};

// Opens the chart editor on Chart (or on Series) with the settings below.
class TChartEditor : public TCustomChartEditor {
  ZV_CLASS(TChartEditor)
public:
  // No chart until Chart (or Series) is set.
  explicit TChartEditor(TComponent* AOwner) : TCustomChartEditor(AOwner) {}
  ~TChartEditor() override;

  void AssignChart(TCustomChart* Value) override;
  // Opens the editor modally; nothing without a chart.
  void ShowEditor() override;

  // The window's settings: the chart repaints at each change (false: only at the end), the tab shown first
  // and the ones hidden, highlighted tabs, what the series list allows, a remembered place, tree mode.
  bool AutoRepaint = true;
  TChartEditorTab DefaultTab = cetMain;
  TChartEditorHiddenTabs HideTabs;
  bool HighLightTabs = false;
  TChartEditorOptions Options = DefaultEditorOptions;
  bool RememberPosition = false;
  bool TreeView = false;
  // The series the window opens on; nil for the chart's first page.
  TChartSeries* Series() const { return FSeries; }
  // A series of another chart brings its chart along.
  void SetSeries(TChartSeries* Value);
  TChangeOrderEvent OnChangeSeriesOrder;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TChartSeries* FSeries = nullptr;
};

// Opens the print preview of Chart with the options below.
class TChartPreviewer : public TCustomChartEditor {
  ZV_CLASS(TChartPreviewer)
public:
  // No chart until Chart is set.
  explicit TChartPreviewer(TComponent* AOwner) : TCustomChartEditor(AOwner) {}

  // Opens the print preview modally; nothing without a chart.
  void ShowEditor() override;

  // The preview's settings: what the user may change, the paper colour, the window's state, and a call
  // after each drawing of the page.
  TChartPreviewOptions Options = DefaultPreviewOptions;
  TColor PaperColor = clWhite;
  TWindowState WindowState = wsNormal;
  TNotifyEvent OnAfterDraw;
  // The preview window while it is open.
  TChartPreview* PreviewForm = nullptr;
};

void RegisterChartEditorComponentClasses();
