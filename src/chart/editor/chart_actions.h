// The chart actions that windows bind to menu items and buttons: edit,
// copy, print preview and save. An action without a chart acts on the
// chart that has the focus.
#pragma once

#include "chart/core/chart.h"
#include "platform/ui/menus/actions.h"

// The base of the chart actions: the chart they act on, and how a window's action list runs them.
class TCustomChartAction : public TCustomAction {
  ZV_CLASS(TCustomChartAction)
public:
  // No chart: acts on the focused one.
  explicit TCustomChartAction(TComponent* AOwner) : TCustomAction(AOwner) {}
  ~TCustomChartAction() override;

  // The chart acted on (forgotten when freed); nil for the focused chart.
  TCustomChart* Chart() const { return FChart; }
  void SetChart(TCustomChart* Value);
  // Without Chart any chart; with it only that one.
  bool HandlesTarget(TObject* Target) const;
  // Runs the action on the target chart.
  virtual void ExecuteTarget(TObject*) {}
  // OnExecute when assigned; otherwise the action on its chart, or on the
  // focused chart. False when there was no target.
  bool Execute() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The chart an execution acts on: Chart, else the focused control when it
  // is a chart.
  TCustomChart* Target() const;

private:
  TCustomChart* FChart = nullptr;
};

// A chart action with no behaviour of its own: OnExecute says what it does.
class TChartAction : public TCustomChartAction {
  ZV_CLASS(TChartAction)
public:
  // No chart, no caption.
  explicit TChartAction(TComponent* AOwner) : TCustomChartAction(AOwner) {}
};

// "&Edit...": opens the chart editor on the target chart.
class TChartActionEdit : public TChartAction {
  ZV_CLASS(TChartActionEdit)
public:
  // Sets the caption and hint.
  explicit TChartActionEdit(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

// "&Copy": copies the target chart to the clipboard as a bitmap.
class TChartActionCopy : public TChartAction {
  ZV_CLASS(TChartActionCopy)
public:
  // Sets the caption and hint.
  explicit TChartActionCopy(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

// "&Print...": opens the print preview of the target chart.
class TChartActionPrint : public TChartAction {
  ZV_CLASS(TChartActionPrint)
public:
  // Sets the caption and hint.
  explicit TChartActionPrint(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

// "&Save...": asks for a file name and saves the target chart there.
class TChartActionSave : public TChartAction {
  ZV_CLASS(TChartActionSave)
public:
  // Sets the caption and hint.
  explicit TChartActionSave(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

void RegisterChartActionClasses();
