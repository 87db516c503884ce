// The custom labels of an axis and its grid pen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/core/attributes.h"
#include "chart/core/engine_base.h"
#include "chart/core/shapes.h"

class TAxisItems;

// One custom label of an axis.
class TAxisItem : public TGrafCustomShape {
  ZV_CLASS(TAxisItem)
public:
  // Transparent by default: the text alone over the chart.
  explicit TAxisItem(TCustomGrafPanel* Panel = nullptr);
  // Where the label sits, in axis values.
  double Value() const { return FValue; }
  void SetValue(double Value);
  // The label's text; empty: the value formatted as the axis formats it.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  // The list holding the item.
  TAxisItems* Owner = nullptr;

private:
  double FValue = 0;
  std::string FText;
};

// Custom labels of an axis (value, text, font), used instead of the
// computed labels when there are any.
class TAxisItems : public TObject {
public:
  // Empty; its labels' common format is transparent.
  explicit TAxisItems(TChartAxis* Axis);
  ~TAxisItems() override;
  std::string ClassName() const override { return "TAxisItems"; }
  // The labels, in the order they were added.
  int Count() const { return static_cast<int>(FItems.size()); }
  TAxisItem* ItemAt(int Index) const { return FItems[static_cast<size_t>(Index)].get(); }
  // A new label at Value; repaints the chart.
  TAxisItem* Add(double Value, const std::string& Text = "");
  // Replaces the labels and their format by Other's.
  void CopyItemsFrom(const TAxisItems* Other);
  // Frees every item and repaints the axis' chart.
  void Clear();
  // The look of the axis' labels, custom or not: its visibility is the axis'
  // Labels, its font LabelsFont.
  TGrafShape* Format() const { return FFormat.get(); }
  // The axis the labels belong to.
  TChartAxis* Axis() const { return FAxis; }

private:
  TChartAxis* FAxis;
  std::vector<std::unique_ptr<TAxisItem>> FItems;
  std::unique_ptr<TGrafShape> FFormat;
};

// A grid pen that may sit between the ticks, at a depth of its own.
class TAxisGridPen : public TDottedGrayPen {
public:
  // OnChange is called after every change of the pen.
  explicit TAxisGridPen(TNotifyEvent OnChange = {});
  std::string ClassName() const override { return "TAxisGridPen"; }
  void Assign(const TGraphicsObject* Source) override;
  // Grid lines drawn halfway between the labels instead of at them.
  bool BetweenTicks() const { return FBetweenTicks; }
  void SetBetweenTicks(bool Value);
  // How far, in percent of the chart's depth, the side grid lines reach in
  // 3D; ZPositionDefault is the value left out when stored.
  double ZPosition() const { return FZPosition; }
  void SetZPosition(double Value);
  double ZPositionDefault = 0;

private:
  bool FBetweenTicks = false;
  double FZPosition = 0;
};
