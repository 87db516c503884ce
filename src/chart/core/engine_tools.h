// The chart's axes and tools lists, and the tool bases.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "chart/core/engine_axis.h"
#include "chart/core/engine_element.h"

// All axes of a chart, the six standard ones first, then the custom ones.
class TChartAxes : public TObject {
public:
  // Empty; lists Chart's axes as they are made, owning none.
  explicit TChartAxes(TCustomAxisPanel* Chart) : FChart(Chart) {}
  ~TChartAxes() override;
  std::string ClassName() const override { return "TChartAxes"; }

  // The axes, by position: bottom, top, left, right, depth, depth top, then custom.
  int Count() const { return static_cast<int>(FItems.size()); }
  TChartAxis* AxisAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TChartAxis* operator[](int Index) const { return AxisAt(Index); }
  // -1 when the axis is not the chart's.
  int IndexOf(const TChartAxis* Axis) const;
  // An axis joins or leaves the list as it is made or freed.
  void Add(TChartAxis* Axis) { FItems.push_back(Axis); }
  void Remove(TChartAxis* Axis);
  // Frees every axis (each removes itself), then empties the list.
  void Clear();
  // The standard axes by side.
  TChartAxis* GetLeftAxis() const;
  TChartAxis* GetTopAxis() const;
  TChartAxis* GetRightAxis() const;
  TChartAxis* GetBottomAxis() const;
  TChartAxis* GetDepthAxis() const;
  TChartAxis* GetDepthTopAxis() const;
  // The chart's AxisBehind and AxisVisible, reached through the list.
  bool GetBehind() const;
  void SetBehind(bool Value);
  bool GetVisible() const;
  void SetVisible(bool Value);
  // The chart the axes belong to.
  TCustomAxisPanel* Chart() const { return FChart; }
  // Walks the axes in order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // The linear conversions round without holding the pixels to AxisPixelLimit
  // (for charts whose values never map that far).
  bool FastCalc = false;
  // A tool may claim extra room beside axes: returns the size to use.
  std::function<int(TChartAxis* Axis, int Proposed)> AxisSizeCallback;

private:
  TCustomAxisPanel* FChart;
  std::vector<TChartAxis*> FItems;
};

// The custom axes as a streamed collection.
class TChartCustomAxes : public TOwnedCollection {
  ZV_CLASS(TChartCustomAxes)
public:
  // Owner: the chart.
  explicit TChartCustomAxes(TPersistent* Owner);
  // The custom axis at a position.
  TChartAxis* AxisAt(int Index) const { return static_cast<TChartAxis*>(Items(Index)); }
  // Gives Axis' range to every custom axis that has it as master.
  void CopyScalesFromMaster(TChartAxis* Axis);
};

class TGrafCustomTool;

// The chart's tools, in the order they are told of events.
class TChartTools : public TObject {
public:
  // Empty; Clear frees the tools listed, the destructor does not.
  explicit TChartTools(TCustomAxisPanel* Chart) : FChart(Chart) {}
  ~TChartTools() override;
  std::string ClassName() const override { return "TChartTools"; }

  // The tools, in the order they are told of events.
  int Count() const { return static_cast<int>(FItems.size()); }
  TGrafCustomTool* ToolAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TGrafCustomTool* operator[](int Index) const { return ToolAt(Index); }
  // Sets the tool's chart (which appends it here); returns it.
  TGrafCustomTool* AddTool(TGrafCustomTool* Tool);
  // -1 when the tool is not the chart's.
  int IndexOf(const TGrafCustomTool* Tool) const;
  // A tool joins or leaves the list as its chart is set.
  void Append(TGrafCustomTool* Tool) { FItems.push_back(Tool); }
  void Remove(TGrafCustomTool* Tool);
  // Frees every tool, then empties the list.
  void Clear();
  // The chart the tools belong to.
  TCustomAxisPanel* Chart() const { return FChart; }
  // Walks the tools in order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  TCustomAxisPanel* FChart;
  std::vector<TGrafCustomTool*> FItems;
};

// Chart event codes of tools.
enum TChartToolEvent {
  cteAfterDraw = 0,
  cteBeforeDrawSeries = 1,
  cteBeforeDraw = 2,
  cteBeforeDrawAxes = 3,
  cteAfterDrawSeries = 4,
  cteMouseLeave = 5
};
// Mouse event kinds of tools.
enum TChartMouseEventKind { cmeDown = 0, cmeMove = 1, cmeUp = 2 };

// A tool: something that draws on the chart or reacts to its mouse events
// (cursors, marks tips, colour bands, ...).
class TGrafCustomTool : public TCustomChartElement {
  ZV_CLASS(TGrafCustomTool)
public:
  // Owned by AOwner; SetParentChart puts it on a chart.
  explicit TGrafCustomTool(TComponent* AOwner);
  ~TGrafCustomTool() override;

  // ---- New virtual operations, in slot order ----
  // A step of the chart's paint (TChartToolEvent), or the mouse leaving it.
  virtual void HandleChartEvent(int) {}
  // A mouse event on the chart (TChartMouseEventKind, button, keys, pixel).
  virtual void HandleMouseEvent(int, TMouseButton, TShiftState, int, int) {}
  // The tool's kind as the editor lists it.
  virtual std::string ToolTypeName() const { return ""; }

  // Moves the tool into another chart's tools list.
  void SetParentChart(TCustomAxisPanel* Value) override;
};

// A tool tied to one series; without one it works on the axes in use.
class TGrafCustomToolSeries : public TGrafCustomTool {
  ZV_CLASS(TGrafCustomToolSeries)
public:
  explicit TGrafCustomToolSeries(TComponent* AOwner);
  // The series the tool works on; nil: the chart's axes.
  virtual void SetSeries(TChartSeries* Value);
  TChartSeries* Series() const { return FSeries; }
  // The editor form of series tools.
  std::string EditorFormClassName() const override { return "TSeriesToolEditor"; }
  // The axes the tool converts with: the series', else the bottom (or top)
  // and left (or right) axis in use.
  TChartAxis* ResolveHorizAxis() const;
  TChartAxis* ResolveVertAxis() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The series the tool works on; cleared when that series goes.
  TChartSeries* FSeries = nullptr;
};

// A tool tied to one axis.
class TGrafCustomToolAxis : public TGrafCustomTool {
  ZV_CLASS(TGrafCustomToolAxis)
public:
  explicit TGrafCustomToolAxis(TComponent* AOwner);
  // The axis the tool works on.
  virtual void SetAxis(TChartAxis* Value);
  TChartAxis* Axis() const { return FAxis; }
  // The editor form of axis tools.
  std::string EditorFormClassName() const override { return "TAxisToolEditor"; }
  // Streams the axis as its index in the chart's axes list.
  void DefineProperties(TFiler* Filer) override;
  // The chart clears it before freeing its tools.
  void ClearAxisReference() { FAxis = nullptr; }

protected:
  // The axis the tool works on; nil for none.
  TChartAxis* FAxis = nullptr;
};
