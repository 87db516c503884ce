#include "chart/editor/chart_actions.h"

#include <utility>

#include "chart/editor/edit_chart.h"
#include "chart/editor/export_print/chart_image.h"
#include "chart/editor/pages/general_page.h"
#include "platform/ui/application/forms.h"

ZV_CLASS_IMPL(TCustomChartAction, TCustomAction)
ZV_CLASS_IMPL(TChartAction, TCustomChartAction)

void TCustomChartAction::DeclareProperties(TClassInfo& c) {
  c.Object<TCustomChartAction, TCustomChart>("Chart", &TCustomChartAction::Chart, &TCustomChartAction::SetChart);
}

void TChartAction::DeclareProperties(TClassInfo& c) {
  using A = TChartAction;
  c.String<A>("Caption", &A::Caption, &A::SetCaption, std::string());
  c.Boolean<A>("Checked", &A::Checked, &A::SetChecked, false);
  c.Boolean<A>("Enabled", &A::Enabled, &A::SetEnabled, true);
  c.Integer<A>("HelpContext", &A::HelpContext, &A::SetHelpContext, 0);
  c.String<A>("Hint", &A::Hint, &A::SetHint, std::string());
  c.Integer<A>("ImageIndex", &A::ImageIndex, &A::SetImageIndex, -1);
  c.Integer<A>(
      "ShortCut", [](A* a) { return static_cast<int64_t>(a->ShortCut()); },
      [](A* a, int v) { a->SetShortCut(static_cast<TShortCut>(v)); }, 0);
  c.Boolean<A>("Visible", &A::Visible, &A::SetVisible, true);
  c.Method<A, TNotifyEvent>(
      "OnExecute", [](A* a) { return static_cast<bool>(a->OnExecute()); },
      [](A* a, TNotifyEvent e) { a->SetOnExecute(std::move(e)); });
  c.Method<A, decltype(A::OnHint)>(
      "OnHint", [](A* a) { return static_cast<bool>(a->OnHint); }, [](A* a, decltype(A::OnHint) e) { a->OnHint = std::move(e); });
  c.Method<A, TNotifyEvent>(
      "OnUpdate", [](A* a) { return static_cast<bool>(a->OnUpdate); }, [](A* a, TNotifyEvent e) { a->OnUpdate = std::move(e); });
}
ZV_CLASS_IMPL_NOPROPS(TChartActionEdit, TChartAction)
ZV_CLASS_IMPL_NOPROPS(TChartActionCopy, TChartAction)
ZV_CLASS_IMPL_NOPROPS(TChartActionPrint, TChartAction)
ZV_CLASS_IMPL_NOPROPS(TChartActionSave, TChartAction)

TCustomChartAction::~TCustomChartAction() {
  if (FChart) FChart->RemoveFreeNotification(this);
}

void TCustomChartAction::SetChart(TCustomChart* Value) {
  if (Value == FChart) return;
  if (FChart) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart) FChart->FreeNotification(this);
}

void TCustomChartAction::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FChart) FChart = nullptr;
}

bool TCustomChartAction::HandlesTarget(TObject* Target) const {
  return FChart ? Target == FChart : dynamic_cast<TCustomChart*>(Target) != nullptr;
}

TCustomChart* TCustomChartAction::Target() const {
  if (FChart) return FChart;
  return Screen ? dynamic_cast<TCustomChart*>(Screen->ActiveControl()) : nullptr;
}

bool TCustomChartAction::Execute() {
  if (OnExecute()) return TCustomAction::Execute();
  if (!Enabled()) return false;
  TCustomChart* chart = Target();
  if (!chart || !HandlesTarget(chart)) return false;
  ExecuteTarget(chart);
  return true;
}

TChartActionEdit::TChartActionEdit(TComponent* AOwner) : TChartAction(AOwner) {
  SetHint("Edit Chart");
  SetCaption("&Edit...");
}

void TChartActionEdit::ExecuteTarget(TObject* Target) {
  if (auto* chart = dynamic_cast<TCustomChart*>(Target)) EditChartWindow(this, chart);
}

TChartActionCopy::TChartActionCopy(TComponent* AOwner) : TChartAction(AOwner) {
  SetHint("Copy to Clipboard");
  SetCaption("&Copy");
}

void TChartActionCopy::ExecuteTarget(TObject* Target) {
  if (auto* chart = dynamic_cast<TCustomChart*>(Target)) chart->CopyBitmapToClipboard();
}

TChartActionPrint::TChartActionPrint(TComponent* AOwner) : TChartAction(AOwner) {
  SetHint("Print preview Chart");
  SetCaption("&Print...");
}

void TChartActionPrint::ExecuteTarget(TObject* Target) {
  if (auto* chart = dynamic_cast<TCustomChart*>(Target)) ShowChartPrintPreview(this, chart);
}

TChartActionSave::TChartActionSave(TComponent* AOwner) : TChartAction(AOwner) {
  SetHint("Save Chart");
  SetCaption("&Save...");
}

void TChartActionSave::ExecuteTarget(TObject* Target) {
  if (auto* chart = dynamic_cast<TCustomChart*>(Target)) {
    std::string name;
    SaveChartDialog(chart, name);
  }
}

void RegisterChartActionClasses() {
  RegisterClasses({&TChartActionEdit::StaticClass(), &TChartActionCopy::StaticClass(),
                   &TChartActionPrint::StaticClass(), &TChartActionSave::StaticClass()});
}
