// The series list box: one owner-drawn row per series of a chart (type icon,
// active check box or radio button, colour, title). The user switches series
// on and off, changes colour and type by double clicks, reorders series by
// dragging, renames, clones, adds and deletes them. It follows the chart as
// one of its event listeners.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "platform/rtl/enumtable.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/lists.h"

class TChartListBox;

using TNotifySeriesEvent = std::function<void(TChartListBox* Sender, TCustomChartSeries* Series)>;
using TChangeOrderEvent =
    std::function<void(TChartListBox* Sender, TCustomChartSeries* Series1, TCustomChartSeries* Series2)>;
using TDblClickSeriesEvent = std::function<void(TChartListBox* Sender, int Index)>;

// Whether a series is drawn in one series colour (not pie-like types, which
// colour each point).
bool UsesSeriesColor(TChartSeries* Series);

// The series list box (see the top of this file); set Chart to the chart it lists.
class TChartListBox : public TCustomListBox, public IPanelEventListener {
  ZV_CLASS(TChartListBox)
public:
  // Empty until Chart is set.
  explicit TChartListBox(TComponent* AOwner);
  ~TChartListBox() override;

  // The chart listed, and whether a row's active box is a check box or a radio button.
  TCustomChart* Chart() const { return FChart; }
  void SetChart(TCustomChart* Value);
  TCheckBoxesStyle CheckStyle() const { return FCheckStyle; }
  void SetCheckStyle(TCheckBoxesStyle Value);
  // What the user may do: add, delete (asking first with AskDelete), change colour and type, drag to reorder.
  bool AllowAddSeries = true;
  bool AllowDeleteSeries = true;
  bool AskDelete = true;
  bool EnableChangeColor = true;
  bool EnableChangeType = true;
  bool EnableDragSeries = true;
  // Which parts of a row show; each setter redraws.
  bool ShowSeriesIcon() const { return FShowIcon; }
  void SetShowSeriesIcon(bool Value);
  bool ShowActiveCheck() const { return FShowCheck; }
  void SetShowActiveCheck(bool Value);
  bool ShowSeriesColor() const { return FShowColor; }
  void SetShowSeriesColor(bool Value);
  bool ShowSeriesTitle() const { return FShowTitle; }
  void SetShowSeriesTitle(bool Value);
  // The series group listed (nil: the whole chart).
  TSeriesGroup* SeriesGroup() const { return FSeriesGroup; }
  void SetSeriesGroup(TSeriesGroup* Value);
  // Lists component names instead of titles.
  bool ShowSeriesNames() const { return FShowNames; }
  void SetShowSeriesNames(bool Value);
  // A second list kept in step with the items (not owned).
  TStrings* OtherItems = nullptr;

  // Told after the user switched a series on or off, changed its colour, moved it, double-clicked it,
  // removed it; after the second list changed; after the list was filled again.
  TNotifySeriesEvent OnChangeActive;
  TNotifySeriesEvent OnChangeColor;
  TChangeOrderEvent OnChangeOrder;
  TDblClickSeriesEvent OnDblClickSeries;
  TNotifySeriesEvent OnRemovedSeries;
  TNotifyEvent OnOtherItemsChange;
  TNotifyEvent OnRefresh;

  // Fills the rows from the chart (or group), selecting OldSeries' row when listed; RefreshList keeps
  // the selection. The rest act on the selected series as the editor's buttons do: deleting asks first with
  // AskDelete and answers whether it deleted, adding and changing type go through the series gallery
  // (nil or nothing when it is cancelled or not installed), renaming asks for the new title.
  void FillSeries(TCustomChartSeries* OldSeries);
  void RefreshList();
  TChartSeries* SelectedSeries() const;
  TChartSeries* SeriesAtIndex(int Index) const;
  void SelectSeries(TCustomChartSeries* Series);
  void SelectIndex(int Index);
  bool HasSelection();
  void ExchangeItems(int A, int B);
  void MoveUp();
  void MoveDown();
  bool DeleteSeries();
  void CloneSeries();
  TChartSeries* AddSeries();
  void ChangeTypeSelected(TComponent* Owner);
  bool RenameSeries();
  void EditTitleInPlace();
  void ClearItems();
  void SelectAll() override;
  // The in-place title editor, nil until first used.
  TEdit* TitleEditor() const { return FEditor; }

  // The sections of a row: their left edges, and whether a point lies
  // inside a shown one.
  enum TSection : int { lsIcon, lsCheck, lsColor, lsTitle };
  static constexpr int SectionWidths[] = {26, 16, 26, 216};
  static_assert(FollowsEnum<TSection>(SectionWidths), "a width for each section, in their order");
  int SectionLeft(TSection Section) const;
  bool PointInSection(TSection Section, int X) const;

  void HandlePanelEvent(TGrafEvent* Event) override;
  void DblClick() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DragDrop(TObject* Source, int X, int Y) override;
  void SetParent(TWinControl* AParent) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void WMNCHitTest(TMessage& M) override;
  void WMSetCursor(TMessage& M) override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  // Whether the row part is shown; drawing and editing steps of a row and of the title editor.
  bool ShowsSection(TSection Section) const;
  void DrawListItem(int Index, const TRect& Rect, TOwnerDrawState State);
  void ChartChanged();
  void CloseTitleEditor(bool Apply);
  void EditorKeyDown(uint16_t& Key);

  // The chart listed (borrowed), the row parts shown, the group shown, and the mouse state.
  TCustomChart* FChart = nullptr;
  TCheckBoxesStyle FCheckStyle = cbsCheck;
  bool FShowIcon = true, FShowCheck = true, FShowColor = true, FShowTitle = true;
  TSeriesGroup* FSeriesGroup = nullptr;
  bool FShowNames = false;
  TPoint FMousePos{};
  bool FDblClicked = false;
  TEdit* FEditor = nullptr;
};

void RegisterSeriesListBoxClasses();
