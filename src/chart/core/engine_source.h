// A series' points beside their values: the axes it is drawn against, legend
// text styles, change codes and events, point labels, and where its points
// come from (its data sources and the series-source components).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "chart/core/engine_base.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/controls/uitypes.h"

// Which horizontal and which vertical axis a series is drawn against: a
// standard one, both of them, or the custom axis the series names.
enum THorizAxis : int { aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis };
enum TVertAxis : int { aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis };
// The names of these and of the next enums, for streaming and the editor.
const TEnumInfo& HorizAxisEnumInfo();
const TEnumInfo& VertAxisEnumInfo();

// What a legend row shows for a point: its label alone, its value or its
// percentage of the total left or right of the label, its X value, or a
// pair of these (the pairs in two columns).
enum TLegendTextStyle : int {
  ltsPlain,
  ltsLeftValue,
  ltsRightValue,
  ltsLeftPercent,
  ltsRightPercent,
  ltsXValue,
  ltsValue,
  ltsPercent,
  ltsXAndValue,
  ltsXAndPercent
};
// Names and values of the legend text styles for the property system.
const TEnumInfo& LegendTextStyleEnumInfo();

// Which changes of a source series a dependent recalculates on.
enum TSeriesRecalcOption { rOnDelete, rOnModify, rOnInsert, rOnClear };
using TSeriesRecalcOptions = TEnumSet<TSeriesRecalcOption>;

// Series-to-dependent change codes.
enum TSeriesChangeCode { scCleared = 0, scAdded = 1, scDeleted = 2, scRefresh = 3, scModified = 4 };

// Series events: before a point is added (false refuses it), after one was
// added, after the points were cleared, while a mark's text is made (it may
// be changed), and a click on a point (its index, the button and the pixel).
using TSeriesOnBeforeAdd = std::function<bool(TChartSeries* Sender)>;
using TSeriesOnAfterAdd = std::function<void(TChartSeries* Sender, int ValueIndex)>;
using TSeriesOnClear = std::function<void(TChartSeries* Sender)>;
using TSeriesOnGetMarkText = std::function<void(TChartSeries* Sender, int ValueIndex, std::string& MarkText)>;
using TSeriesClick =
    std::function<void(TChartSeries* Sender, int ValueIndex, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// One label per point index, each empty or a text; it may be shorter than the
// point count (an index beyond it has no label).
class TLabelsList : public TObject {
public:
  // Owned by Series.
  explicit TLabelsList(TChartSeries* Series) : FSeries(Series) {}
  std::string ClassName() const override { return "TLabelsList"; }

  // The entries held; an empty list means no point has a label.
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Empty beyond the list or for an empty entry.
  std::string LabelAt(int Index) const;
  // Pads the list for a text; repaints the series.
  void SetLabelAt(int Index, const std::string& Text);
  // A new entry at Index (a point inserted there), the later ones moving up.
  void InsertTextAt(int Index, const std::string& Text);
  // The entry of a removed point; the later ones move down.
  void RemoveTextAt(int Index);
  // Copies, clears or swaps entries as the series' points are copied,
  // cleared or swapped.
  void Assign(const TLabelsList& Other);
  void Clear() { FItems.clear(); }
  void Exchange(int A, int B);
  // Removes up to Number entries from Index (as far as the list reaches).
  void DeleteRange(int Index, int Number);

private:
  // Entries may have come in: the series' points are no longer plain.
  void Grown();

  TChartSeries* FSeries;
  std::vector<std::string> FItems;
};

// The data sources of a series; removing an entry by any means tells the
// series (DetachSource).
class TDataSourcesList : public TObject {
public:
  // Owned by Series, which is told when a source leaves.
  explicit TDataSourcesList(TChartSeries* Series) : FSeries(Series) {}
  ~TDataSourcesList() override;
  std::string ClassName() const override { return "TDataSourcesList"; }

  // The sources (series or source components), borrowed.
  int Count() const { return static_cast<int>(FItems.size()); }
  TComponent* Items(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TComponent* operator[](int Index) const { return Items(Index); }
  // -1 when the component is no source of the series.
  int IndexOf(const TComponent* Item) const;
  // Adds a source beside the others and refills the series from it (as
  // ReplaceSources does without Replace); returns its index.
  int AddSource(TComponent* Source);
  // Removes the source and detaches it from the series.
  void Delete(int Index);
  // The series leaves the dependents of its source series; the list empties;
  // the points go unless the data is manual.
  void Clear();
  // Appends without any check (AttachSource).
  int Append(TComponent* Source);
  // Puts New in the place of Old (once), without detaching anything.
  void ReplaceItem(TComponent* Old, TComponent* New);

private:
  friend class TChartSeries;
  void Removed(TComponent* Item);
  TChartSeries* FSeries;
  std::vector<TComponent*> FItems;
};

// A non-visual component that fills a series (database tables, files ...).
// The series it fills is borrowed (forgotten when the series goes).
class TGrafSeriesSource : public TComponent {
  ZV_CLASS(TGrafSeriesSource)
public:
  explicit TGrafSeriesSource(TComponent* AOwner);
  ~TGrafSeriesSource() override;

  // ---- Virtual operations, in slot order ----
  // On: loads the series (Load); off: the series loses its points.
  virtual void SetActive(bool Value);
  // Whether the chart may use this kind of source at all.
  virtual bool SourceAvailable(TCustomAxisPanel*) { return true; }
  // The kind's name in the series page's list of data sources.
  virtual std::string Description() { return ""; }
  // The form the series page shows to set the source up; nil: none.
  virtual TClass SourceEditorClass() { return nullptr; }
  // Whether the series page offers new, edit and delete buttons for its data.
  virtual bool CanCreateSeries() { return false; }
  // Whether the series' first source is of this kind.
  virtual bool FeedsSeries(TChartSeries* Series);
  // Switches the source off (not while loading or going).
  virtual void Close();
  // Fills the series; nothing here.
  virtual void Load() {}
  // Switches the source on, which loads its series.
  virtual void Open();

  // Whether the source has loaded its series and keeps it loaded.
  bool Active() const { return FActive; }
  // While set, switching the source off keeps the series' points.
  bool LoadMode = false;
  // The series the source fills; setting it makes this its data source.
  TChartSeries* Series() const { return FSeries; }
  void SetSeries(TChartSeries* Value);
  // Loads the series again when the source is on.
  void ReloadIfActive();
  // After streaming: loads the series when the source was stored on.
  void Loaded() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TChartSeries;
  bool FActive = false;
  TChartSeries* FSeries = nullptr;
};

// The series-source classes the chart editor offers.
std::vector<TClass>& SeriesSourceClassList();
