// The chart actions (edit, copy, print preview, save) acting on their chart or the chart with the focus.
#include "chart/editor/chart_actions.h"

#include <utility>

#include "chart/editor/edit_chart.h"
#include "chart/editor/export_print/chart_image.h"
#include "chart/editor/pages/general_page.h"
#include "platform/ui/application/forms.h"

// Runs one editor command on one chart, for a menu item or button. Execute prefers an assigned
// OnExecute; otherwise it asks Target for a chart and hands that to ExecuteTarget, which the four
// concrete actions override with a single call into the editor, clipboard, preview or save code.
// FChart is the state they share: SetChart and Notification keep it either nullptr or pointing at
// a living chart. The DeclareProperties functions name the settings that are stored with an
// action.
void TCustomChartAction::DeclareProperties(TClassInfo& c) {
  c.Object<TCustomChartAction, TCustomChart>("Chart", &TCustomChartAction::Chart, &TCustomChartAction::SetChart);
}
ZV_CLASS_IMPL(TCustomChartAction, TCustomAction)

// The settings a window stores with the action; the descendants' caption and
// hint are their own defaults, so they are written only when changed.
void TChartAction::DeclareProperties(TClassInfo& c) {
  using THintEvent = decltype(TCustomAction::OnHint);
  c.String<TChartAction>("Caption", &TChartAction::Caption, &TChartAction::SetCaption);
  c.Boolean<TChartAction>("Checked", &TChartAction::Checked, &TChartAction::SetChecked, false);
  c.Boolean<TChartAction>("Enabled", &TChartAction::Enabled, &TChartAction::SetEnabled, true);
  c.Integer<TChartAction>("HelpContext", &TChartAction::HelpContext, &TChartAction::SetHelpContext, 0);
  c.String<TChartAction>("Hint", &TChartAction::Hint, &TChartAction::SetHint);
  c.Integer<TChartAction>("ImageIndex", &TChartAction::ImageIndex, &TChartAction::SetImageIndex, -1);
  // A shortcut has no property kind of its own here, so it travels as an integer and is cast back
  // to TShortCut on reading; 0, the default, means no shortcut.
  c.Integer<TChartAction>(
      "ShortCut", [](TChartAction* a) { return static_cast<int64_t>(a->ShortCut()); },
      [](TChartAction* a, int v) { a->SetShortCut(static_cast<TShortCut>(v)); }, 0);
  c.Boolean<TChartAction>("Visible", &TChartAction::Visible, &TChartAction::SetVisible, true);
  // For an event the getter reports only whether a handler is assigned; the setter takes over the
  // handler itself.
  c.Method<TChartAction, TNotifyEvent>(
      "OnExecute", [](TChartAction* a) { return static_cast<bool>(a->OnExecute()); },
      [](TChartAction* a, TNotifyEvent e) { a->SetOnExecute(std::move(e)); });
  c.Method<TChartAction, THintEvent>(
      "OnHint", [](TChartAction* a) { return static_cast<bool>(a->OnHint); },
      [](TChartAction* a, THintEvent e) { a->OnHint = std::move(e); });
  c.Method<TChartAction, TNotifyEvent>(
      "OnUpdate", [](TChartAction* a) { return static_cast<bool>(a->OnUpdate); },
      [](TChartAction* a, TNotifyEvent e) { a->OnUpdate = std::move(e); });
}
ZV_CLASS_IMPL(TChartAction, TCustomChartAction)
ZV_CLASS_IMPL_NOPROPS(TChartActionEdit, TChartAction)
ZV_CLASS_IMPL_NOPROPS(TChartActionCopy, TChartAction)
ZV_CLASS_IMPL_NOPROPS(TChartActionPrint, TChartAction)
ZV_CLASS_IMPL_NOPROPS(TChartActionSave, TChartAction)

TCustomChartAction::~TCustomChartAction() {
  // Without this the chart would later notify an action that is already gone.
  if (FChart) FChart->RemoveFreeNotification(this);
}

void TCustomChartAction::SetChart(TCustomChart* Value) {
  if (Value == FChart) return;
  // The old chart is released before the new one is watched, so at most one chart holds a
  // notification for this action.
  if (FChart) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart) FChart->FreeNotification(this);
}

void TCustomChartAction::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAction::Notification(AComponent, Operation);
  // The chart is being destroyed: the action falls back to the focused chart instead of keeping a
  // dangling pointer.
  if (Operation == opRemove && AComponent == FChart) FChart = nullptr;
}

bool TCustomChartAction::HandlesTarget(TObject* Target) const {
  return FChart ? Target == FChart : dynamic_cast<TCustomChart*>(Target) != nullptr;
}

TCustomChart* TCustomChartAction::Target() const {
  if (FChart) return FChart;
  // Screen may be nullptr, and the cast gives nullptr when the focus is on something other than a
  // chart; Execute then returns false.
  return Screen ? dynamic_cast<TCustomChart*>(Screen->ActiveControl()) : nullptr;
}

bool TCustomChartAction::Execute() {
  // An assigned handler replaces the built-in command, and this test comes before the Enabled
  // check below.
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
    // Starts empty for the dialog and is not used after the call.
    std::string name;
    SaveChartDialog(chart, name);
  }
}

// Registers the four concrete actions; their two base classes are not in the list.
void RegisterChartActionClasses() {
  RegisterClasses({&TChartActionEdit::StaticClass(), &TChartActionCopy::StaticClass(),
                   &TChartActionPrint::StaticClass(), &TChartActionSave::StaticClass()});
}
