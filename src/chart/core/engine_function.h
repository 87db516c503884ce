// The function base: a series' points computed from its sources.
#pragma once

#include <string>

#include "chart/core/engine_base.h"
#include "chart/core/engine_value_list.h"
#include "platform/ui/application/classes.h"

class TChartValueList;

// A function's period counts points, or spans a range of X values.
enum TFunctionPeriodStyle : int { psNumPoints, psRange };
// Where a period's result point goes: at its first X, its middle or its last.
enum TFunctionPeriodAlign : int { paFirst, paCenter, paLast };
const TEnumInfo& FunctionPeriodStyleEnumInfo();
const TEnumInfo& FunctionPeriodAlignEnumInfo();

// A function that computes a series' points from its sources (average,
// trend, ...), over periods of points or over the whole source.
class TGrafFunction : public TComponent {
  ZV_CLASS(TGrafFunction)
public:
  explicit TGrafFunction(TComponent* AOwner);
  ~TGrafFunction() override;

  // ---- Virtual operations, in slot order ----
  // Adds the result of points First..Last at Position.
  virtual void ComputePeriodPoint(TChartSeries* Source, int First, int Last, double Position);
  // One value over every point: a point in the middle of the source's range,
  // or a line across it (SinglePointResults off).
  virtual void ComputeWhole(TChartSeries* Source, TChartValueList* Other);
  // A result point for each period of the source.
  virtual void ComputeByPeriods(TChartSeries* Source, TChartValueList* Other);
  // Computes the parent's points from one source: by periods, or whole when
  // Period is 0. Other is the source's position list.
  virtual void RunCalculation(TChartSeries* Source, TChartValueList* Other);
  // The class name of the form that edits the function's options.
  virtual std::string EditorFormClassName() const { return "TGrafFunctionEditor"; }
  // Prepares a gallery miniature's sample series.
  virtual void SetupGalleryPreview(TCustomAxisPanel* Chart);
  // Over First..Last; (-1, -1) is every point.
  virtual double ComputeValue(TChartSeries*, int, int) { return 0; }
  // The value at point Index over several sources (sum, average ... of each's point).
  virtual double ComputeValueMany(TCustomSeriesList*, int) { return 0; }

  // ---- Dynamic operations ----
  // The parent series' points were cleared.
  virtual void SeriesCleared() {}
  // Whether the series may feed the function (one that needs further value
  // lists refuses others).
  virtual bool AcceptsSource(TChartSeries*) { return true; }
  // Fills the parent series from Source, or from all sources when there are
  // several; nothing while recalculation is suspended.
  virtual void ComputeFrom(TChartSeries* Source);

  // Points per period (psNumPoints) or a span of X values (psRange); 0 computes
  // one value over the whole source.
  double Period() const { return FPeriod; }
  void SetPeriod(double Value);
  // How Period counts, and where each period's point goes; setting recomputes.
  TFunctionPeriodStyle PeriodStyle() const { return FPeriodStyle; }
  void SetPeriodStyle(TFunctionPeriodStyle Value);
  TFunctionPeriodAlign PeriodAlign() const { return FPeriodAlign; }
  void SetPeriodAlign(TFunctionPeriodAlign Value);
  // The period without a check or recomputing (a type's constructor).
  void StorePeriod(double Value) { FPeriod = Value; }
  // The series whose points the function computes.
  TChartSeries* ParentSeries() const { return FParent; }
  // Refills the parent series from its sources (not while suspended).
  void Recompute();
  // While several settings change: no recomputing until ResumeRecalc, which
  // recomputes once.
  void SuspendRecalc() { FUpdating = true; }
  void ResumeRecalc();
  bool Updating() const { return FUpdating; }
  // The series the function fills (nil: none); the series then owns it.
  void AttachToSeries(TChartSeries* Series);
  // The source's list named by the parent's ValueSource, else its main list.
  TChartValueList* SourceValueList(TChartSeries* Source);
  // A point of the parent series: Value on the value axis at Position.
  void AddResultPoint(bool Vertical, double Value, double Position);
  // One result point per point of the longest source, over all sources.
  void ComputeMany(TChartSeries* Source);

  // Whether a period means anything to the function (false: computed whole).
  bool PeriodUsable = true;
  // The function makes its points from nothing (no source to choose).
  bool NoSourceRequired = false;
  // The function takes one source only (the editor offers a single choice).
  bool SingleSource = false;
  // The editor hides the choice of the source's value list.
  bool HideSourceList = false;

  // Copies the period settings.
  void Assign(TPersistent* Source) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

protected:
  // A value of one of the lists by a bare position, for the functions' own
  // walks over their sources' points (TChartValueList::GetValue outside).
  static double ValueAt(const TChartValueList* List, int Index) { return List->ValueAt(Index); }

private:
  friend class TChartSeries;
  double FPeriod = 0;
  TFunctionPeriodStyle FPeriodStyle = psNumPoints;
  TFunctionPeriodAlign FPeriodAlign = paCenter;
  TChartSeries* FParent = nullptr;
  bool FUpdating = false;
};

// The base of functions computed over a moving window of Period points.
class TGrafMovingFunction : public TGrafFunction {
  ZV_CLASS(TGrafMovingFunction)
public:
  // Starts with a period of one point, from a single source.
  explicit TGrafMovingFunction(TComponent* AOwner);
  // A result at each point from the Period-th on, over the Period points
  // ending there.
  void RunCalculation(TChartSeries* Source, TChartValueList* Other) override;
};
