// The image bar series: each bar filled with a picture, stretched or tiled.
#pragma once

#include <memory>
#include <string>

#include "chart/series/bar_series.h"
#include "platform/gfx/bitmap.h"

// Bars painted as usual, then filled with the picture.
class TImageBarSeries : public TBarSeries {
  ZV_CLASS(TImageBarSeries)
public:
  // Starts with a picture of money.
  explicit TImageBarSeries(TComponent* AOwner = nullptr);
  ~TImageBarSeries() override;

  std::string EditorFormClassName() const override { return "TImageBarSeriesEditor"; }
  // The bar, then its picture (on the front face in perspective, never tiled there).
  void PaintBarShape(int Index, int Top, int Bottom) override;
  // A small sample, the chart made orthogonal, for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // The picture in every bar; empty, plain bars.
  TPicture* Image() const { return FImage.get(); }
  void SetImage(TPicture* Value) { FImage->Assign(Value); }
  // Repeat the picture at its own size in rows from the bar's base, instead of
  // stretching it over the bar.
  bool ImageTiled() const { return FImageTiled; }
  void SetImageTiled(bool Value) { ChangeBool(FImageTiled, Value); }

  // Where the picture of a bar goes (bar bounds less the pen), before any
  // projection.
  TRect PictureRect(int Top, int Bottom) const;

private:
  std::unique_ptr<TPicture> FImage;
  bool FImageTiled = false;
};

// Loads a bitmap resource of the program into a picture; false (and the
// picture left empty) when the program has none of that name.
bool LoadPictureResource(TPicture* Picture, const std::string& Name);
