// The grid transpose tool: swaps the X and Z values of every point of a 3D grid series.
#include "chart/extra/tools/grid_transpose_tool.h"

#include <memory>

#include "chart/core/texts.h"
#include "chart/series/surface_series.h"

// Builds a second series from the points of the watched one, with X and Z exchanged and Y kept,
// then loads it back. The tool does not own the series: SetSeries asks it for a free notification,
// and Notification drops the pointer if the series goes first.
ZV_CLASS_IMPL(TGridTransposeTool, TGrafCustomTool)

void TGridTransposeTool::DeclareProperties(TClassInfo& c) {
  using T = TGridTransposeTool;
  c.Object<T, TCustom3DGridSeries>("Series", &T::Series, &T::SetSeries);
}

TGridTransposeTool::TGridTransposeTool(TComponent* AOwner) : TGrafCustomTool(AOwner) {}

TGridTransposeTool::~TGridTransposeTool() {
  // Withdraws the free notification, since the series may outlive the tool.
  SetSeries(nullptr);
  if (FParentChart) SetParentChart(nullptr);
}

std::string TGridTransposeTool::ToolTypeName() const { return GrafMsgEx3DGridTranspose; }

// The series is watched: a freed series is forgotten, not transposed later.
void TGridTransposeTool::SetSeries(TCustom3DGridSeries* Value) {
  if (FSeries == Value) return;
  if (FSeries) FSeries->RemoveFreeNotification(this);
  FSeries = Value;
  if (FSeries) FSeries->FreeNotification(this);
}

void TGridTransposeTool::Notification(TComponent* AComponent, TOperation Operation) {
  TGrafCustomTool::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FSeries) FSeries = nullptr;
}

void TGridTransposeTool::Transpose() {
  if (!Active() || !FSeries) return;
  // The swapped points gather in a temporary series, so every point is read before the real one is
  // reloaded: (1, 5, 3) goes in as (3, 5, 1).
  auto swapped = std::make_unique<TCustom3DGridSeries>(nullptr);
  const int n = FSeries->PointCount();
  for (int i = 0; i < n; ++i)
    swapped->AddPoint3D(FSeries->ZValue(TPointIndex::OfSeries(i)),
                        FSeries->YValues()->GetValue(TPointIndex::OfSeries(i)),
                        FSeries->XValues()->GetValue(TPointIndex::OfSeries(i)));
  FSeries->LoadValuesFrom(swapped.get());
}
