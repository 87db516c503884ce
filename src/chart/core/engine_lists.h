// The chart's own series list with its groups, and series display names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/core/engine_series.h"
#include "platform/rtl/stringlist.h"

class TSeriesGroups;

// The chart's own series list, with its groups.
// It does not own the series (the chart does); it owns the groups.
class TChartSeriesList : public TCustomSeriesList {
public:
  // Empty, with no groups; Owner is the chart.
  explicit TChartSeriesList(TCustomAxisPanel* Owner);
  ~TChartSeriesList() override;
  std::string ClassName() const override { return "TChartSeriesList"; }

  // Puts another series in a place (the editor changing a series' type).
  void SetSeriesAt(int Index, TChartSeries* Series) { SetItemAt(Index, Series); }
  // Removes every point of every series.
  void EmptyEverySeries();
  // The named groups of series.
  TSeriesGroups* Groups() const { return FGroups.get(); }
  // A new, empty group.
  class TSeriesGroup* AddGroup(const std::string& Name);

private:
  std::unique_ptr<TSeriesGroups> FGroups;
};

// Walks a series list by index.
class TSeriesEnumerator : public TObject {
public:
  // List is borrowed and must outlive the walk.
  explicit TSeriesEnumerator(TChartSeriesList* List) : FList(List) {}
  // Steps to the next series; false past the last.
  bool MoveNext();
  // The series stepped to.
  TChartSeries* Current() const { return FList->ItemAt(FIndex); }

private:
  int FIndex = -1;
  TChartSeriesList* FList;
};

// Whether all, none or some of a group's series are active.
enum TSeriesGroupActive : int { gaYes, gaNo, gaSome };
const TEnumInfo& SeriesGroupActiveEnumInfo();

// A named set of series that can be switched on and off together.
class TSeriesGroup : public TCollectionItem {
  ZV_CLASS(TSeriesGroup)
public:
  explicit TSeriesGroup(TCollection* Collection);
  ~TSeriesGroup() override;
  // The group's name in the editor.
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  // The group's members; setting copies the list.
  TCustomSeriesList* Series() const { return FSeries.get(); }
  void SetSeries(TCustomSeriesList* Value);
  // Whether all, none or some members are active; gaYes or gaNo sets them all.
  TSeriesGroupActive GetActive() const;
  void SetActive(TSeriesGroupActive Value);
  // The members stream as a list of references to the chart's series.
  void DefineProperties(TFiler* Filer) override;

private:
  friend class TSeriesGroups;
  std::string FName;
  std::unique_ptr<TCustomSeriesList> FSeries;
  TCustomAxisPanel* FChart = nullptr;
  // The member references read from a stream, resolved once the series are there.
  std::vector<std::string> FStoredSeries;
};

// The chart's series groups.
class TSeriesGroups : public TOwnedCollection {
  ZV_CLASS(TSeriesGroups)
public:
  explicit TSeriesGroups(TPersistent* Owner);
  // The first group holding the series; -1 when none does.
  int GroupIndexOf(const TChartSeries* Series) const;
  // The group at a position.
  TSeriesGroup* GroupAt(int Index) const { return static_cast<TSeriesGroup*>(Items(Index)); }
  // Takes the series out of every group.
  void RemoveSeries(const TChartSeries* Series);
  // Replaces these groups with groups read from a stream (without owner),
  // finding their members among the owner chart's series. A reference that
  // finds no series, or names one twice in a group, goes through the
  // reader's error hook; unless that handles it, EReadError is raised and
  // these groups stay as they were.
  void TakeStored(TSeriesGroups& Stored, TReader& Reader);
};

// The title with column separators as blanks, or the name, or "Series<n>".
std::string SeriesDisplayName(TChartSeries* Series);
// Fills List with the series the editor shows, by display name (Titles) or
// component name, each with its series as the object.
void FillSeriesNameList(TStrings* List, TCustomSeriesList* Series, bool Titles);
// Draws the gallery icon of an object's class at (X, Y), if it has one.
void DrawClassBitmap(TCanvas* Canvas, const TObject* Object, int X, int Y);
