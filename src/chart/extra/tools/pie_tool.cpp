// The pie tool: outlines or explodes the slice under the mouse and puts it back when the mouse leaves.
#include "chart/extra/tools/pie_tool.h"

#include <chrono>
#include <thread>

#include "chart/core/texts.h"
#include "chart/series/pie_series.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/enumnames.h"

// Marks the pie slice under the mouse, by an outline or by sliding it out of the pie, and undoes
// that when the mouse leaves it. Each mouse move becomes a slice index that is compared with
// FSlice. On a change the old slice is put back first and the new one is shown after.
const TEnumInfo& PieToolStyleEnumInfo() { return EnumNamesOf<TPieToolStyle>(); }

ZV_CLASS_IMPL(TPieTool, TGrafCustomToolSeries)

void TPieTool::DeclareProperties(TClassInfo& c) {
  using T = TPieTool;
  c.Object<T, TChartPen>("Pen", &T::Pen, &T::SetPen);
  c.Enum<T>("Style", PieToolStyleEnumInfo(), &T::Style, &T::SetStyle, ptFocus);
}

TPieTool::TPieTool(TComponent* AOwner) : TGrafCustomToolSeries(AOwner) {
  Pen()->SetWidth(4);
  // Kept equal to the width set above, so that 4 counts as this pen's default.
  Pen()->WidthDefault = 4;
  Pen()->SetStyle(psSolid);
}

TPieTool::~TPieTool() {
  if (FParentChart) SetParentChart(nullptr);
}

std::string TPieTool::ToolTypeName() const { return GrafMsgExPieSlices; }

TPieSeries* TPieTool::Pie() const { return dynamic_cast<TPieSeries*>(FSeries); }

// The caller must have checked that Pie() is not null. The second lookup runs only when the first
// gives -1.
int TPieTool::SliceAt(int X, int Y) {
  TPieSeries* pie = Pie();
  const int slice = pie->SliceAtPoint(X, Y, true);
  return slice != -1 ? slice : pie->SliceAtPoint(X, Y, false);
}

void TPieTool::Highlight(int Index, bool On) {
  TPieSeries* pie = Pie();
  if (!pie || !FParentChart || Index < 0 || Index >= pie->PointCount()) return;
  if (FStyle == ptExplode) {
    for (int b = 1; b <= 30; ++b) {
      // Runs 1 to 30 on the way out and 30 to 1 on the way back; step 15 gives 15 * 40 / 30 = 20
      // percent.
      const int d = On ? b : 31 - b;
      pie->ExplodePercents()->SetItemValue(Index, static_cast<int>(Round(d * 40.0 / 30)));
      if (StepDelay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(StepDelay));
      FParentChart->Repaint();
    }
    // The way back ends on step 1, which still rounds to 1 percent, so the slice is closed fully
    // here.
    if (!On) {
      pie->ExplodePercents()->SetItemValue(Index, 0);
      FParentChart->Repaint();
    }
    return;
  }
  // The outline is painted on the canvas and not stored, so a repaint removes it.
  if (!On) {
    FParentChart->Repaint();
    return;
  }
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->CanvasBrush()->SetStyle(bsClear);
  TColor color = Pen()->Color();
  // A slice of the pen's own colour is outlined in black (white for a black pen).
  if (pie->SliceColor(Index) == color) color = color == clBlack ? clWhite : clBlack;
  canvas->ApplyPenWithColor(Pen(), color);
  pie->StartArcBeforeSlice(Index);
  pie->PaintSlice(Index);
}

void TPieTool::HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGrafCustomToolSeries::HandleMouseEvent(Kind, Button, Shift, X, Y);
  if (Kind != cmeMove || !Pie() || !FParentChart) return;
  int slice = SliceAt(X, Y);
  if (slice == FSlice) return;
  if (FSlice != -1) {
    Highlight(FSlice, false);
    // Taking the old slice back may have moved the pie under the mouse.
    slice = SliceAt(X, Y);
  }
  FSlice = slice;
  if (FSlice != -1) Highlight(FSlice, true);
}
