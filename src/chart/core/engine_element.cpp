// Chart elements (the streamed components a chart owns: series and tools)
// and the part of a series that needs no values.
#include <cmath>

#include "chart/core/engine_axis_panel.h"
#include "platform/ui/exchange/streaming.h"

// Gives chart elements their shared behaviour: a pen and brush that report changes, a link to the
// chart, and setters that lead to one repaint request. A changed pen or brush calls PartChanged,
// which goes on to RequestRedraw; the Change helpers reach it directly, and without a chart it
// does nothing. The series layer adds title, legend and style values, and setting Active or Title
// announces an event to the chart before the designer is told.
ZV_CLASS_IMPL(TCustomChartElement, TComponent)

void TCustomChartElement::DeclareProperties(TClassInfo& c) {
  using E = TCustomChartElement;
  c.Boolean<E>("ShowInEditor", &E::ShowInEditor, &E::SetShowInEditor, true);
}

TCustomChartElement::TCustomChartElement(TComponent* AOwner) : TComponent(AOwner) {
  EngineUnitStartup();
  // The callback goes through the virtual PartChanged, so a descendant's override hears of pen and
  // brush changes too.
  TNotifyEvent change = [this](TObject* Sender) { PartChanged(Sender); };
  FBrush = std::make_unique<TChartBrush>(change);
  FPen = std::make_unique<TChartPen>(change);
}

TCustomChartElement::~TCustomChartElement() {
  FPen.reset();
  FBrush.reset();
  if (FParentChart) TCustomChartElement::SetParentChart(nullptr);
}

void TCustomChartElement::PartChanged(TObject*) { RequestRedraw(); }

void TCustomChartElement::SetActive(bool Value) { ChangeBool(FActive, Value); }

void TCustomChartElement::SetParentChart(TCustomAxisPanel* Value) { FParentChart = Value; }

void TCustomChartElement::SetPen(TChartPen* Value) { FPen->Assign(Value); }

void TCustomChartElement::SetBrush(TChartBrush* Value) { FBrush->Assign(Value); }

void TCustomChartElement::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TCustomChartElement*>(Source)) {
    FActive = other->FActive;
    FBrush->Assign(other->FBrush.get());
    // Goes through the virtual SetPen, so an override also takes part in the copy; the brush above
    // is copied directly.
    SetPen(other->FPen.get());
    SetTag(other->Tag());
    return;
  }
  TComponent::Assign(Source);
}

std::unique_ptr<TChartPen> TCustomChartElement::NewPen() {
  // The callback holds this element's address, so the pen must not report a change after the
  // element is gone.
  return std::make_unique<TChartPen>([this](TObject* Sender) { PartChanged(Sender); });
}

void TCustomChartElement::RequestRedraw() {
  if (FParentChart) FParentChart->Invalidate();
}

void TCustomChartElement::ChangeBool(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  RequestRedraw();
}

void TCustomChartElement::ChangeColor(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  RequestRedraw();
}

void TCustomChartElement::ChangeInteger(int& Field, int Value) {
  if (Field == Value) return;
  Field = Value;
  RequestRedraw();
}

void TCustomChartElement::ChangeDouble(double& Field, double Value) {
  // NaN never equals itself, so setting NaN over NaN still repaints.
  if (Field == Value) return;
  Field = Value;
  RequestRedraw();
}

void TCustomChartElement::ChangeString(std::string& Field, const std::string& Value) {
  if (Field == Value) return;
  Field = Value;
  RequestRedraw();
}

TComponent* TCustomChartElement::GetParentComponent() const { return FParentChart; }

void TCustomChartElement::SetParentComponent(TComponent* Value) {
  // A nil parent, or one that is no axis panel, is ignored and leaves the element on its present
  // chart.
  if (auto* chart = dynamic_cast<TCustomAxisPanel*>(Value)) SetParentChart(chart);
}

std::string ElementEditorClassName(TClass ElementClass) {
  if (!ElementClass || !ElementClass->CreateComponent) return "";
  // The form name comes from a virtual method, so an instance is needed to ask; it has no owner
  // and is destroyed on return.
  std::unique_ptr<TComponent> probe(ElementClass->CreateComponent(nullptr));
  auto* element = dynamic_cast<TCustomChartElement*>(probe.get());
  return element ? element->EditorFormClassName() : "";
}

// ---- Series without values ---------------------------------------------------------

ZV_CLASS_IMPL(TCustomChartSeries, TCustomChartElement)

void TCustomChartSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustomChartSeries;
  c.Boolean<S>("Active", &S::Active, &S::SetActive, true);
  c.Boolean<S>("ShowInLegend", &S::ShowInLegend, &S::SetShowInLegend, true);
  c.String<S>("Title", &S::Title, &S::SetTitle);
}

TCustomChartSeries::TCustomChartSeries(TComponent* AOwner) : TCustomChartElement(AOwner) {}

void TCustomChartSeries::GetHorizMargins(int& Left, int& Right) { Left = Right = 0; }

void TCustomChartSeries::GetVertMargins(int& Top, int& Bottom) { Top = Bottom = 0; }

void TCustomChartSeries::ApplyGallery3D(bool Value) {
  if (FParentChart) FParentChart->SetView3D(Value);
}

// Clears the field directly, not through the virtual SetParentChart, so no override runs during
// the removal.
void TCustomChartSeries::SeriesRemoved() { FParentChart = nullptr; }

void TCustomChartSeries::SetActive(bool Value) {
  // The chart hears of every setting, changed or not: its listeners (the
  // editor's lists and grid) redraw from it.
  TCustomChartElement::SetActive(Value);
  // Sent after the value is stored, so listeners reading Active see the new one.
  if (FParentChart) FParentChart->AnnounceSeriesEvent(dynamic_cast<TChartSeries*>(this), seChangeActive);
  RefreshDesigner();
}

void TCustomChartSeries::SetShowInLegend(bool Value) { ChangeBool(FShowInLegend, Value); }

void TCustomChartSeries::SetTitle(const std::string& Value) {
  ChangeString(FTitle, Value);
  // Goes out even when the title is unchanged, unlike the repaint in ChangeString.
  if (FParentChart) FParentChart->AnnounceSeriesEvent(dynamic_cast<TChartSeries*>(this), seChangeTitle);
  RefreshDesigner();
}

bool TCustomChartSeries::ClassCompatible(const TCustomChartSeries* Other) const {
  if (!Other) return false;
  // Only a line of descent counts: with B and C both derived from A, A matches B, but B and C do
  // not match.
  return InheritsFrom(Other->ClassType()) || Other->InheritsFrom(ClassType());
}

void TCustomChartSeries::RefreshDesigner() {
  if (FParentChart && FParentChart->DesignerLink && ComponentState().Contains(csDesigning))
    FParentChart->DesignerLink->Modified();
}

void TCustomChartSeries::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TCustomChartSeries*>(Source)) {
    // Fields are written directly, so copying a title or legend flag announces no event.
    FShowInLegend = other->FShowInLegend;
    FTitle = other->FTitle;
    FStyle = other->FStyle;
    FIdentifier = other->FIdentifier;
  }
  TCustomChartElement::Assign(Source);
}

void TCustomChartSeries::DefineProperties(TFiler* Filer) {
  TCustomChartElement::DefineProperties(Filer);
  Filer->DefineProperty(
      "Identifier", [this](TReader* r) { FIdentifier = r->ReadString(); },
      [this](TWriter* w) { w->WriteString(FIdentifier); }, !FIdentifier.empty());
  // Only bits 0 to 5 pass in either direction: a stored 65 (0x41) loads as 1. An empty set is not
  // written.
  Filer->DefineProperty(
      "Style",
      [this](TReader* r) { FStyle = TChartSeriesStyle::FromBits(static_cast<uint64_t>(r->ReadInteger()) & 0x3F); },
      [this](TWriter* w) { w->WriteInteger(static_cast<int64_t>(FStyle.Bits() & 0x3F)); }, !FStyle.Empty());
}
