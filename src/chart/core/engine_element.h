// What series and tools have in common (the chart element), and a series as
// the chart's lists see it.
#pragma once

#include <memory>
#include <string>

#include "chart/core/attributes.h"
#include "chart/core/engine_base.h"
#include "platform/ui/application/classes.h"

// What series and tools have in common: a parent chart and an Active switch.
class TCustomChartElement : public TComponent {
  ZV_CLASS(TCustomChartElement)
public:
  // Owned by AOwner (usually the chart's form); SetParentChart puts it on a chart.
  explicit TCustomChartElement(TComponent* AOwner);
  // Descendants that override SetParentChart leave their chart in their own
  // destructor (virtual calls do not reach them from here).
  ~TCustomChartElement() override;

  // ---- Virtual operations, in slot order ----
  // A pen, brush or other part changed: the chart repaints.
  virtual void PartChanged(TObject* Sender);
  // The class name of the element's editor form; empty here.
  virtual std::string EditorFormClassName() const { return ""; }
  // Switches drawing (and a tool's reactions) on or off; repaints.
  virtual void SetActive(bool Value);
  // Moves the element onto a chart (nil: off every chart).
  virtual void SetParentChart(TCustomAxisPanel* Value);
  // Copies the pen's settings into the element's own pen.
  virtual void SetPen(TChartPen* Value);

  // An inactive element stays in its chart's lists but neither draws nor
  // takes part in the axes' ranges.
  bool Active() const { return FActive; }
  // The fill and the line the element draws with; the setters copy settings in.
  TChartBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TChartBrush* Value);
  TChartPen* Pen() const { return FPen.get(); }
  // The chart the element belongs to; nil while it is on none.
  TCustomAxisPanel* ParentChart() const { return FParentChart; }
  // Whether the chart editor lists the element (off for helpers made by code).
  bool ShowInEditor() const { return FShowInEditor; }
  void SetShowInEditor(bool Value) { FShowInEditor = Value; }
  // Created by code for internal use: not streamed with the chart.
  bool Internal = false;

  // From another element: Active (no repaint), brush, pen and Tag.
  void Assign(TPersistent* Source) override;
  // A new pen whose changes repaint the element's chart (caller owns it).
  std::unique_ptr<TChartPen> NewPen();
  // Invalidates the parent chart, when there is one.
  void RequestRedraw();

  // The universal setters: store and repaint only on a change.
  void ChangeBool(bool& Field, bool Value);
  void ChangeColor(TColor& Field, TColor Value);
  void ChangeInteger(int& Field, int Value);
  void ChangeDouble(double& Field, double Value);
  void ChangeString(std::string& Field, const std::string& Value);

  // Streaming re-attaches an element to its chart as its parent.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

protected:
  friend class TCustomAxisPanel;
  // Backing of the properties above; pen and brush are owned.
  bool FActive = true;
  std::unique_ptr<TChartBrush> FBrush;
  TCustomAxisPanel* FParentChart = nullptr;
  std::unique_ptr<TChartPen> FPen;
  bool FShowInEditor = true;
};

// The editor form class name of an element class (empty for a class that
// cannot be created).
std::string ElementEditorClassName(TClass ElementClass);

// Bits 0..5 of a series' style; streamed and copied, read by no core code.
enum TChartSeriesStyleItem { csfTemplate, csfFixedType, csfUndeletable, csfNoClone, csfPersistent, csfHideSource };
// The set of those bits.
using TChartSeriesStyle = TEnumSet<TChartSeriesStyleItem>;

// A series as the chart's lists see it: title, legend and editor flags,
// style flags; the data and drawing are TChartSeries'.
class TCustomChartSeries : public TCustomChartElement {
  ZV_CLASS(TCustomChartSeries)
public:
  explicit TCustomChartSeries(TComponent* AOwner);

  // ---- Virtual operations, in slot order ----
  // Pixels the series needs beyond its first and last X (a bar's half width,
  // a pointer's size), reserved on automatically scaled axes; 0 here.
  virtual void GetHorizMargins(int& Left, int& Right);
  // The same above and below its highest and lowest Y.
  virtual void GetVertMargins(int& Top, int& Bottom);
  // Called on every active series at the start of each paint, before the
  // axes are fitted (a series that computes its levels or palette here).
  virtual void PrepareChartDraw() {}

  // ---- Dynamic operations ----
  // The series was just attached to a chart.
  virtual void SeriesAdded() {}
  // A gallery miniature shows the series flat or in 3D: sets its chart's view.
  virtual void ApplyGallery3D(bool Value);
  // The series was just taken off its chart.
  virtual void SeriesRemoved();

  // Shows or hides the series, telling the chart's listeners (legend, editor).
  void SetActive(bool Value) override;
  // Whether the legend has a row (or rows) for the series.
  bool ShowInLegend() const { return FShowInLegend; }
  void SetShowInLegend(bool Value);
  // The series' name in the legend and the editor; empty: the component name.
  // Setting it tells the chart's listeners.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  // A free text kept and streamed with the series, for the program's own use.
  const std::string& Identifier() const { return FIdentifier; }
  void SetIdentifier(const std::string& Value) { FIdentifier = Value; }
  // The style bits (see TChartSeriesStyleItem).
  TChartSeriesStyle Style() const { return FStyle; }
  void SetStyle(TChartSeriesStyle Value) { FStyle = Value; }

  // Either series is an instance of the other's class.
  bool ClassCompatible(const TCustomChartSeries* Other) const;
  // Tells an attached designer that the chart changed.
  void RefreshDesigner();

  // From another TCustomChartSeries: ShowInLegend, Title, style and
  // identifier; then the element's assignment.
  void Assign(TPersistent* Source) override;
  // Streams the identifier and the style bits.
  void DefineProperties(TFiler* Filer) override;

protected:
  // Backing of the properties above.
  bool FShowInLegend = true;
  std::string FTitle;
  std::string FIdentifier;
  TChartSeriesStyle FStyle;
};
