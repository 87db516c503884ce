// A hold on a series of a chart kept by someone other than the chart (a
// window that draws through it). The chart editor may free that series, or
// replace it by one of another type: the link then follows the replacement
// when it is still of the kind the holder draws through, and is empty
// otherwise. A link with a maker makes a new series the next time it is
// asked for one it no longer has, so its holder never uses a freed series.
#pragma once

#include <functional>

#include "chart/core/engine_series.h"

// The hold itself (see the top of this file); the series stays the chart's.
class TSeriesHold : public TComponent {
  ZV_CLASS(TSeriesHold)
public:
  // Empty until a link sets a series.
  TSeriesHold() : TComponent(nullptr) {}
  ~TSeriesHold() override;
  TSeriesHold(const TSeriesHold&) = delete;
  TSeriesHold& operator=(const TSeriesHold&) = delete;

  // The series held now; nil once it is gone.
  TChartSeries* Held() const { return FSeries; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Holds Series (nil: nothing) and is told when it is freed.
  void Hold(TChartSeries* Series);
  // Whether a replacement can stand in for the series held.
  virtual bool Accepts(TChartSeries* Series) const;

private:
  TChartSeries* FSeries = nullptr;
};

// A hold on a series of kind T; see the top of this file.
template <class T>
class TSeriesLink final : public TSeriesHold {
public:
  using TMaker = std::function<T*()>;

  TSeriesLink() = default;
  // Holds Series; Maker, when given, makes the next one once it is gone
  // (not while Holder is being destroyed).
  void Set(T* Series, TComponent* Holder = nullptr, TMaker Maker = {}) {
    FHolder = Holder;
    FMaker = std::move(Maker);
    Hold(Series);
  }
  // The series held, made anew by the maker when it is gone; nil without a maker.
  T* Get() {
    if (!Held() && FMaker && !(FHolder && FHolder->ComponentState().Contains(csDestroying))) Hold(FMaker());
    return static_cast<T*>(Held());
  }
  // The link used as the series itself.
  T* operator->() { return Get(); }
  operator T*() { return Get(); }

protected:
  bool Accepts(TChartSeries* Series) const override { return dynamic_cast<T*>(Series) != nullptr; }

private:
  TComponent* FHolder = nullptr;
  TMaker FMaker;
};

// Marks, for as long as it lives, New as the series taking Old's place: a
// type change that frees Old lets its links follow.
class TSeriesReplacement {
public:
  // Both must outlive this marker.
  TSeriesReplacement(TChartSeries* Old, TChartSeries* New);
  ~TSeriesReplacement();
  TSeriesReplacement(const TSeriesReplacement&) = delete;
  TSeriesReplacement& operator=(const TSeriesReplacement&) = delete;
};

// The series taking the place of Old while Old is freed by a type change; nil otherwise.
TChartSeries* SeriesReplacing(const TComponent* Old);
