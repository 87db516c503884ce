// Pie slices under the mouse: the slice the mouse moves onto is outlined
// (focus) or slides out of the pie (explode), and goes back when the mouse
// leaves it.
#pragma once

#include <string>

#include "chart/core/engine_tools.h"

// Outline the slice under the mouse, or slide it out of the pie.
enum TPieToolStyle : int { ptFocus, ptExplode };
const TEnumInfo& PieToolStyleEnumInfo();

class TPieSeries;

// Shows which slice of its pie series is under the mouse, in the tool's pen
// (4 pixels wide) or by exploding it.
class TPieTool : public TGrafCustomToolSeries {
  ZV_CLASS(TPieTool)
public:
  explicit TPieTool(TComponent* AOwner = nullptr);
  ~TPieTool() override;

  std::string EditorFormClassName() const override { return "TPieToolEditor"; }
  // "Pie Slices".
  std::string ToolTypeName() const override;
  // When the mouse moves to another slice, puts the old one back and shows the new.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // Outline or explode (out to 40% in 30 repainted steps, and back).
  TPieToolStyle Style() const { return FStyle; }
  void SetStyle(TPieToolStyle Value) { FStyle = Value; }

  // The slice under the mouse now (-1: none).
  int Slice() const { return FSlice; }
  // Milliseconds between two explode steps (the repaint runs at each).
  int StepDelay = 1;

private:
  TPieSeries* Pie() const;
  int SliceAt(int X, int Y);
  void Highlight(int Index, bool On);
  TPieToolStyle FStyle = ptFocus;
  int FSlice = -1;
};
