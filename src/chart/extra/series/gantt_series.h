// The gantt series: tasks as horizontal bars from a start to an end date on
// a row, each optionally joined to a following task by an elbow connector.
#pragma once

#include <memory>
#include <string>

#include "chart/series/line_series.h"

// Tasks as bars (see the top of this file): X the start, Y the row.
class TGanttSeries : public TPointSeries {
  ZV_CLASS(TGanttSeries)
public:
  explicit TGanttSeries(TComponent* AOwner = nullptr);

  // Copies the connecting pen, then the point series' settings.
  void Assign(TPersistent* Source) override;
  std::string EditorFormClassName() const override { return "TGanttSeriesEditor"; }
  // Marks moved to the middle of the task's bar.
  void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) override;
  // One task's bar and its connector to the next task.
  void DrawPoint(int Index) override;
  // Every new task starts without a following task.
  int InsertXYPoint(double X, double Y, const std::string& Label, TColor Color) override;
  void RemovePointRange(TPointIndex First, int Number, bool Renumber = false) override;
  // The extremes take in the tasks' ends.
  double LargestX() override;
  // Whether a pixel lies on a task's bar.
  bool PointerHit(int Index, int PX, int PY, int X, int Y) override;
  // Sample tasks ("Design", "Prototyping" ...).
  void GenerateRandomPoints(int Count, bool MainValuesOnly) override;
  // A small sample for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;
  // Only gantt series feed a gantt series.
  bool AcceptsSeriesAsSource(TChartSeries* Series) override;

  // Inserts a task at the place of its start date; returns that index.
  int AddGanttTask(double Start, double End, double Row, const std::string& Label = "", TColor Color = clDefault);

  // The connectors' line.
  TChartPen* ConnectingPen() const { return FConnectingPen.get(); }
  void SetConnectingPen(TChartPen* Value) { FConnectingPen->Assign(Value); }
  // The tasks' starts (the X list) and ends (dates and times).
  TChartValueList* StartValues() const { return XValues(); }
  void SetStartValues(TChartValueList* Value) { SetXValues(Value); }
  TChartValueList* EndValues() const { return FEndValues; }
  void SetEndValues(TChartValueList* Value) { ReplaceValueList(FEndValues, Value); }
  // Each task's following task, by index (-1 none).
  TChartValueList* NextTask() const { return FNextTask; }
  void SetNextTask(TChartValueList* Value) { ReplaceValueList(FNextTask, Value); }

protected:
  // A link past the removed tasks moves up with its task; a link to a
  // removed task goes (-1).
  void RemovePointAt(int Index) override;

private:
  void RenumberLinks(int First, int Number);

  std::unique_ptr<TChartPen> FConnectingPen;
  TChartValueList* FEndValues;
  TChartValueList* FNextTask;
};
