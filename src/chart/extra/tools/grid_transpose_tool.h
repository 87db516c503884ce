// Swapping the X and Z values of every point of a 3D grid series, on request.
#pragma once

#include <string>

#include "chart/core/engine_tools.h"

class TCustom3DGridSeries;

// Mirrors a 3D grid series across its diagonal, its rows becoming its
// columns, when the program calls Transpose.
class TGridTransposeTool : public TGrafCustomTool {
  ZV_CLASS(TGridTransposeTool)
public:
  explicit TGridTransposeTool(TComponent* AOwner = nullptr);
  ~TGridTransposeTool() override;

  std::string EditorFormClassName() const override { return "TGridTransposeToolEdit"; }
  // "3D Grid Transpose".
  std::string ToolTypeName() const override;

  // The grid series to transpose; forgotten when it is freed.
  TCustom3DGridSeries* Series() const { return FSeries; }
  void SetSeries(TCustom3DGridSeries* Value);
  // Reloads the series with each point's X and Z swapped (nothing while inactive).
  void Transpose();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustom3DGridSeries* FSeries = nullptr;
};
