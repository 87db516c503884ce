// The chart's axes list, its custom-axes collection, its tools list and the
// three tool bases.
#include "chart/core/engine_axis_panel.h"
#include "platform/ui/exchange/streaming.h"

// ---- Axes --------------------------------------------------------------------------------------

TChartAxes::~TChartAxes() { FItems.clear(); }

int TChartAxes::IndexOf(const TChartAxis* Axis) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Axis) return static_cast<int>(i);
  return -1;
}

// Just forgets the axis without deleting it; an axis that is not listed is ignored.
void TChartAxes::Remove(TChartAxis* Axis) {
  const int index = IndexOf(Axis);
  if (index >= 0) FItems.erase(FItems.begin() + index);
}

void TChartAxes::Clear() {
  while (!FItems.empty()) {
    TChartAxis* axis = FItems.front();
    const size_t before = FItems.size();
    delete axis;
    // An axis may take itself out of the list when deleted. The entry is erased here only if the
    // size did not change: without this the loop would delete the same axis again, and erasing
    // every time could drop a neighbour undeleted.
    if (FItems.size() == before) FItems.erase(FItems.begin());
  }
}

// These accessors keep nothing of their own; the standard axes and the two flags live in the
// chart.
TChartAxis* TChartAxes::GetLeftAxis() const { return FChart->LeftAxis(); }
TChartAxis* TChartAxes::GetTopAxis() const { return FChart->TopAxis(); }
TChartAxis* TChartAxes::GetRightAxis() const { return FChart->RightAxis(); }
TChartAxis* TChartAxes::GetBottomAxis() const { return FChart->BottomAxis(); }
TChartAxis* TChartAxes::GetDepthAxis() const { return FChart->DepthAxis(); }
TChartAxis* TChartAxes::GetDepthTopAxis() const { return FChart->DepthTopAxis(); }
bool TChartAxes::GetBehind() const { return FChart->AxisBehind(); }
void TChartAxes::SetBehind(bool Value) { FChart->SetAxisBehind(Value); }
bool TChartAxes::GetVisible() const { return FChart->AxisVisible(); }
void TChartAxes::SetVisible(bool Value) { FChart->SetAxisVisible(Value); }

ZV_CLASS_IMPL_NOPROPS(TChartCustomAxes, TOwnedCollection)

TChartCustomAxes::TChartCustomAxes(TPersistent* Owner) : TOwnedCollection(Owner, &TChartAxis::StaticClass()) {}

void TChartCustomAxes::CopyScalesFromMaster(TChartAxis* Axis) {
  for (int i = 0; i < Count(); ++i) {
    TChartAxis* a = AxisAt(i);
    // Gives the range to axes that name Axis directly as their master; this loop does not look for
    // followers of those followers. Axis itself is skipped even if it were its own master.
    if (a != Axis && a->MasterAxis() == Axis) a->SetRange(Axis->Minimum(), Axis->Maximum());
  }
}

// ---- Tools -------------------------------------------------------------------------------------

TChartTools::~TChartTools() { FItems.clear(); }

// SetParentChart puts the tool into this list, so it must not be appended here as well. A null
// tool is handed back unchanged.
TGrafCustomTool* TChartTools::AddTool(TGrafCustomTool* Tool) {
  if (Tool) Tool->SetParentChart(FChart);
  return Tool;
}

int TChartTools::IndexOf(const TGrafCustomTool* Tool) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Tool) return static_cast<int>(i);
  return -1;
}

void TChartTools::Remove(TGrafCustomTool* Tool) {
  const int index = IndexOf(Tool);
  if (index >= 0) FItems.erase(FItems.begin() + index);
}

void TChartTools::Clear() {
  while (!FItems.empty()) {
    TGrafCustomTool* tool = FItems.front();
    const size_t before = FItems.size();
    delete tool;
    // A tool that has a parent chart removes itself through its destructor. This covers one that
    // did not, whose deleted pointer would otherwise stay at the front and be deleted again.
    if (FItems.size() == before) FItems.erase(FItems.begin());
  }
}

ZV_CLASS_IMPL(TGrafCustomTool, TCustomChartElement)

void TGrafCustomTool::DeclareProperties(TClassInfo& c) {
  using T = TGrafCustomTool;
  c.Boolean<T>("Active", &T::Active, &T::SetActive, true);
}

TGrafCustomTool::TGrafCustomTool(TComponent* AOwner) : TCustomChartElement(AOwner) {}

TGrafCustomTool::~TGrafCustomTool() {
  // Takes the tool out of its chart's list before the memory goes. During destruction the call
  // reaches this class's version, even for a derived tool that overrides it.
  if (FParentChart) SetParentChart(nullptr);
}

// The tool is in the list of one chart at a time: it leaves the old list first, and joins the new
// one at the end only after the inherited setter has run. Moving to no chart repaints the old one,
// since the tool vanishes from it.
void TGrafCustomTool::SetParentChart(TCustomAxisPanel* Value) {
  if (FParentChart == Value) return;
  TCustomAxisPanel* old = FParentChart;
  if (old && old->Tools()) {
    old->Tools()->Remove(this);
    if (!Value) old->Invalidate();
  }
  TCustomChartElement::SetParentChart(Value);
  if (Value && Value->Tools()) Value->Tools()->Append(this);
}

ZV_CLASS_IMPL(TGrafCustomToolSeries, TGrafCustomTool)

void TGrafCustomToolSeries::DeclareProperties(TClassInfo& c) {
  using T = TGrafCustomToolSeries;
  c.Object<T, TChartSeries>("Series", &T::Series, &T::SetSeries);
}

TGrafCustomToolSeries::TGrafCustomToolSeries(TComponent* AOwner) : TGrafCustomTool(AOwner) {}

// The free notification moves along with the pointer, so Notification can clear FSeries before the
// series it names is gone.
void TGrafCustomToolSeries::SetSeries(TChartSeries* Value) {
  if (FSeries == Value) return;
  if (FSeries) FSeries->RemoveFreeNotification(this);
  FSeries = Value;
  if (FSeries) FSeries->FreeNotification(this);
}

void TGrafCustomToolSeries::Notification(TComponent* AComponent, TOperation Operation) {
  TGrafCustomTool::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FSeries) SetSeries(nullptr);
}

// Without a series the bottom axis is the default, and the top one is taken only when it is in use
// and the bottom is not. With both or neither in use the bottom wins. Null means there is neither
// a series nor a chart.
TChartAxis* TGrafCustomToolSeries::ResolveHorizAxis() const {
  if (FSeries) return FSeries->GetHorizAxis();
  if (!FParentChart) return nullptr;
  if (!FParentChart->AxisInUse(FParentChart->BottomAxis(), false) &&
      FParentChart->AxisInUse(FParentChart->TopAxis(), false))
    return FParentChart->TopAxis();
  return FParentChart->BottomAxis();
}

// The same choice for the vertical axes, with left as the default and right as the fallback.
TChartAxis* TGrafCustomToolSeries::ResolveVertAxis() const {
  if (FSeries) return FSeries->GetVertAxis();
  if (!FParentChart) return nullptr;
  if (!FParentChart->AxisInUse(FParentChart->LeftAxis(), false) &&
      FParentChart->AxisInUse(FParentChart->RightAxis(), false))
    return FParentChart->RightAxis();
  return FParentChart->LeftAxis();
}

ZV_CLASS_IMPL_NOPROPS(TGrafCustomToolAxis, TGrafCustomTool)

TGrafCustomToolAxis::TGrafCustomToolAxis(TComponent* AOwner) : TGrafCustomTool(AOwner) {}

void TGrafCustomToolAxis::SetAxis(TChartAxis* Value) {
  if (FAxis == Value) return;
  FAxis = Value;
  // The tool follows its axis into that axis' chart; clearing the axis also takes the tool out of
  // its chart.
  SetParentChart(Value ? Value->ParentChart() : nullptr);
  RequestRedraw();
}

// The axis is stored as its index in the chart's axes list. Reading therefore needs the tool to be
// in its chart already, with the axes in the order they had when written. Without an axis nothing
// is stored.
void TGrafCustomToolAxis::DefineProperties(TFiler* Filer) {
  TGrafCustomTool::DefineProperties(Filer);
  Filer->DefineProperty(
      "AxisID",
      [this](TReader* r) {
        const int index = r->ReadInteger();
        // An index that names no axis of the chart is refused; the tool keeps its axis.
        if (!FParentChart || index < 0 || index >= FParentChart->AxesList()->Count())
          throw EReadError("Tool " + Name() + ": AxisID " + std::to_string(index) + " names no axis of the chart");
        SetAxis(FParentChart->AxesList()->AxisAt(index));
      },
      [this](TWriter* w) { w->WriteInteger(FParentChart ? FParentChart->AxesList()->IndexOf(FAxis) : -1); },
      FAxis != nullptr);
}
