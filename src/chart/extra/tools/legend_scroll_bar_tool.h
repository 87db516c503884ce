// A scroll bar the chart draws itself: a generic bar with two arrow buttons
// and a thumb that turns mouse actions into position changes, and the
// registered tool that glues it to the chart's legend (paging through legend
// items that do not fit, or through the chart's pages when it pages points).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "chart/core/engine_axis_panel.h"
#include "platform/ui/controls/extctrls.h"

// Whether the bar shows always, or only while some items (or pages) are hidden.
enum TGrafScrollBarDrawStyle : int { dsAlways, dsWhenNeeded };
const TEnumInfo& GrafScrollBarDrawStyleEnumInfo();

class TGrafScrollBar;
// Tells the program the position the bar was moved to.
using TSetPositionEvent = std::function<void(TGrafScrollBar* Sender, int Value)>;

// The bar itself: drawn over the finished chart where CalcBounds puts it,
// scrolled by its arrows, the track either side of the thumb, or dragging the
// thumb. Position, Total and PageSize are in items: the thumb is PageSize long
// on a track of Total.
class TGrafScrollBar : public TGrafCustomTool {
  ZV_CLASS(TGrafScrollBar)
public:
  explicit TGrafScrollBar(TComponent* AOwner = nullptr);
  ~TGrafScrollBar() override;

  std::string EditorFormClassName() const override { return "TScrollBarEditor"; }
  // "Scrollbar".
  std::string ToolTypeName() const override;
  // Draws the bar after the chart.
  void HandleChartEvent(int Code) override;
  // Clicks on the arrows and the track scroll (repeating while held); dragging
  // the thumb scrolls with it.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // ---- New virtual operations, in slot order ----
  // The items a thumb drag from pixel Old to New moves by.
  virtual double CalcPositionDelta(int New, int Old);
  // The items shown at once.
  virtual int GetPageSize() { return FPageSize; }
  // The items a click on the track moves by.
  virtual int GetLargeChange() { return GetPageSize() / 4; }
  // The first item shown; setting it also fires OnSetPosition.
  virtual int GetPosition() { return FPosition; }
  virtual void SetPosition(int Value);
  // Sets R to the box the bar runs along (below it or at its right); false hides the bar.
  virtual bool CalcBounds(TRect& R);
  // The items to scroll through.
  virtual int GetTotal() { return FTotal; }

  // The arrows' fill (grey while pressed or at their end).
  TChartBrush* ArrowBrush() const { return FArrowBrush.get(); }
  void SetArrowBrush(TChartBrush* Value) { FArrowBrush->Assign(Value); }
  // Holding an arrow or the track scrolls again and again: first after
  // InitialDelay milliseconds, then every 50.
  bool AutoRepeat() const { return FAutoRepeat; }
  void SetAutoRepeat(bool Value) { FAutoRepeat = Value; }
  // Kept and streamed, but unused in drawing: Brush (or Gradient) fills the bar.
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value) { ChangeColor(FBackColor, Value); }
  // The thumb's bevel.
  TBevelCut Bevel() const { return FBevel; }
  void SetBevel(TBevelCut Value);
  // Always shown, or only when needed.
  TGrafScrollBarDrawStyle DrawStyle() const { return FDrawStyle; }
  void SetDrawStyle(TGrafScrollBarDrawStyle Value);
  // Fills the bar instead of the brush when visible.
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TGrafGradient* Value) { FGradient->Assign(Value); }
  // The pause, milliseconds, before a held click starts repeating.
  int InitialDelay() const { return FInitialDelay; }
  void SetInitialDelay(int Value) { FInitialDelay = Value; }
  // The thumb's least length, pixels, however many items there are.
  int MinThumbSize() const { return FMinThumbSize; }
  void SetMinThumbSize(int Value) { ChangeInteger(FMinThumbSize, Value); }
  // The bar's thickness and the arrow buttons' size, pixels; setting it fires OnChangeSize.
  int Size() const { return FSize; }
  void SetSize(int Value);
  // The thumb's fill.
  TChartBrush* ThumbBrush() const { return FThumbBrush.get(); }
  void SetThumbBrush(TChartBrush* Value) { FThumbBrush->Assign(Value); }

  // Fired when Size changes, after each scroll by the mouse, and when the position is set.
  TNotifyEvent OnChangeSize;
  TNotifyEvent OnScrolled;
  TSetPositionEvent OnSetPosition;

  // ---- State of the last drawing and of the mouse ----
  // The box the bar ran along, whether it lay horizontally, and the thumb's
  // first and last pixel along it.
  const TRect& BarBounds() const { return FBounds; }
  bool Horizontal() const { return FHorizontal; }
  int ThumbStart() const { return FThumbStart; }
  int ThumbEnd() const { return FThumbEnd; }
  // The parts' boxes, as last drawn: the bar, the track between the arrows, the
  // two arrow buttons and the thumb.
  TRect BarRect() const;
  TRect TrackRect() const;
  TRect FirstButtonRect() const;
  TRect SecondButtonRect() const;
  TRect ThumbRect() const;
  // The auto-repeat timer; nil until the first repeating click.
  TTimer* RepeatTimer() const { return FTimer; }

protected:
  // Mouse and drawing steps: moves the position by Delta (with AllowRepeat,
  // arms the repeat timer); a press at chart pixel P; a repeat; paints the bar.
  void ScrollBy(double Delta, bool AllowRepeat);
  void MouseDownAt(TPoint P);
  void TimerTick();
  void DrawBar();

  // The layout of the last paint (pixels) and the scrolled position, total and page.
  TRect FBounds;
  bool FHorizontal = false;
  int FThumbStart = 0;
  int FThumbLength = 0;
  int FThumbEnd = 0;
  int FPosition = 0;
  int FTotal = 0;
  int FPageSize = 0;

private:
  std::unique_ptr<TChartBrush> FArrowBrush;
  bool FAutoRepeat = true;
  TColor FBackColor = clScrollBar;
  TBevelCut FBevel = bvRaised;
  TGrafScrollBarDrawStyle FDrawStyle = dsAlways;
  std::unique_ptr<TGrafGradient> FGradient;
  int FInitialDelay = 250;
  int FMinThumbSize = 4;
  int FSize = 18;
  std::unique_ptr<TChartBrush> FThumbBrush;

  TPoint FLastPoint;
  bool FDragging = false;
  bool FFirstPressed = false;
  bool FSecondPressed = false;
  TTimer* FTimer = nullptr;  // owned through the component tree
};

// A scroll bar beside the chart's legend: it pages through the legend's items,
// or through the chart's pages while the chart shows a page of points at a time.
// The legend grows by the bar's size to make room.
class TLegendScrollBar : public TGrafScrollBar {
  ZV_CLASS(TLegendScrollBar)
public:
  explicit TLegendScrollBar(TComponent* AOwner = nullptr);
  ~TLegendScrollBar() override;

  // Moves the legend's room for the bar from the old chart to the new.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // "Legend Scrollbar".
  std::string ToolTypeName() const override;
  // The legend items shown (one page when paging).
  int GetPageSize() override;
  // A page when paging.
  int GetLargeChange() override;
  // The legend's first item, or the chart's page less one.
  int GetPosition() override;
  void SetPosition(int Value) override;
  // Along the legend's box: below a legend laid out in a row, at the right of a column.
  bool CalcBounds(TRect& R) override;
  // The legend's items, or the chart's pages.
  int GetTotal() override;

private:
  bool Paging() const;
  void InstallHook(TCustomAxisPanel* Chart);
  void RemoveHook(TCustomAxisPanel* Chart);
  TCustomChartLegend* FLegend = nullptr;
  // The legend's size hook is a chain: each bar calls the hook it found.
  struct TSizeHook {
    // The bar whose hook this is.
    TLegendScrollBar* Bar;
    void operator()(TCustomChartLegend* Legend, int& Size) const;
  };
  TLegendSizeHook FPreviousHook;
};
