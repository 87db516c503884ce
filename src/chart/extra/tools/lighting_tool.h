// A lamp over the finished chart picture: every pixel darkens with its
// distance from a light point, which may follow the mouse.
#pragma once

#include <memory>
#include <string>

#include "chart/core/engine_axis_panel.h"
#include "platform/gfx/bitmap.h"

// How the darkening grows with the distance from the light: evenly, or as its
// square (a bright spot that falls off fast).
enum TLightStyle : int { lsLinear, lsSpotLight };
const TEnumInfo& LightStyleEnumInfo();

// Lights the chart from a point: after each paint it redraws the chart's
// picture darkened by each pixel's distance from the light.
class TLightTool : public TGrafCustomTool {
  ZV_CLASS(TLightTool)
public:
  explicit TLightTool(TComponent* AOwner = nullptr);
  ~TLightTool() override;

  std::string EditorFormClassName() const override { return "TLightToolEditor"; }
  // "2D Lighting".
  std::string ToolTypeName() const override;
  // Repaints the new chart with the light.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Darkens the finished picture (not when drawing to a metafile).
  void HandleChartEvent(int Code) override;
  // Moves the light to the mouse and repaints, with FollowMouse.
  void HandleMouseEvent(int Kind, TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // How strongly distance darkens, percent (0 leaves the picture as it is).
  int Factor() const { return FFactor; }
  void SetFactor(int Value) { ChangeInteger(FFactor, Value); }
  // The light follows the mouse over the chart (Left and Top take its place).
  bool FollowMouse() const { return FFollowMouse; }
  void SetFollowMouse(bool Value) { FFollowMouse = Value; }
  // The light point's place in chart pixels; -1 centres it on that axis.
  int Left() const { return FLeft; }
  void SetLeft(int Value) { ChangeInteger(FLeft, Value); }
  int Top() const { return FTop; }
  void SetTop(int Value) { ChangeInteger(FTop, Value); }
  // Even or spot-light darkening.
  TLightStyle Style() const { return FStyle; }
  void SetStyle(TLightStyle Value);

  // The light point in chart pixels: Left and Top, or the chart's centre
  // for -1 (its own centre, not moved by its place in its parent).
  TPoint LightPoint() const;
  // Darkens the colour bytes of Source into Dest (24 or 32 bits a pixel;
  // Dest takes Source's size and format, an alpha byte is kept).
  void DarkenBitmap(TBitmap* Source, TBitmap* Dest) const;

private:
  void DrawLighting();
  int FFactor = 10;
  bool FFollowMouse = false;
  int FLeft = -1;
  int FTop = -1;
  TLightStyle FStyle = lsLinear;
  std::unique_ptr<TBitmap> FPicture;
  bool FDrawing = false;
};

// Frees the result bitmap all lighting tools share (the unit's finalisation).
void FreeLightingBitmap();
