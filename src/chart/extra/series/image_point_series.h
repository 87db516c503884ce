// Point series that draw pictures: a picture at each point, or one of three
// pictures by whether the value rose, fell or stayed against the previous.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chart/series/line_series.h"
#include "platform/gfx/bitmap.h"

class TCustomImagePointSeries;
// Lets the program change the picture before a point draws it.
using TGetImageEvent = std::function<void(TCustomImagePointSeries* Sender, int ValueIndex, TPicture* Picture)>;

// Points drawn as a picture the size of the pointer (the plain pointer while
// there is no picture).
class TCustomImagePointSeries : public TPointSeries {
  ZV_CLASS(TCustomImagePointSeries)
public:
  explicit TCustomImagePointSeries(TComponent* AOwner);
  ~TCustomImagePointSeries() override;

  // The picture centred on the point, stretched to the pointer's size.
  void PaintPointer(int X, int Y, int Index, TColor Color) override;
  // Makes the chart orthogonal for a gallery miniature.
  void SetupGalleryPreview(bool Enabled) override;

  // The picture at each point.
  TPicture* ImagePoint() const { return FImagePoint.get(); }
  // Copies the picture and sizes the pointer to it (each size above 0).
  void SetImagePoint(TPicture* Value);
  // Draw the picture's background colour transparent.
  bool ImageTransparent() const { return FImageTransparent; }
  void SetImageTransparent(bool Value) { ChangeBool(FImageTransparent, Value); }
  // Called per point before it draws, to change the picture for that point.
  TGetImageEvent OnGetImage;

protected:
  // Sets the pointer's size to the picture's (each size above 0).
  void SizePointerToPicture();
  // Backing of the picture properties above; the picture is owned.
  std::unique_ptr<TPicture> FImagePoint;
  bool FImageTransparent = false;
};

// One picture at every point (a default picture to start with).
class TImagePointSeries : public TCustomImagePointSeries {
  ZV_CLASS(TImagePointSeries)
public:
  explicit TImagePointSeries(TComponent* AOwner = nullptr);
  // A series showing the given picture.
  static TImagePointSeries* CreateWithPicture(TComponent* AOwner, TPicture* Picture);
};

// The delta series' built-in picture sets: faces or hands.
enum TDeltaImageStyle : int { disSmiles, disHands };
const TEnumInfo& DeltaImageStyleEnumInfo();

// A picture per point telling whether its value rose, fell or stayed against the previous point.
class TDeltaPointSeries : public TCustomImagePointSeries {
  ZV_CLASS(TDeltaPointSeries)
public:
  // Starts with the smiles.
  explicit TDeltaPointSeries(TComponent* AOwner = nullptr);
  // Draws the point's delta picture.
  void PaintPointer(int X, int Y, int Index, TColor Color) override;

  // The pictures for a value equal to, above, or below the previous one.
  TPicture* EqualImage() const { return FEqualImage.get(); }
  void SetEqualImage(TPicture* Value) { FEqualImage->Assign(Value); }
  TPicture* GreaterImage() const { return FGreaterImage.get(); }
  void SetGreaterImage(TPicture* Value) { FGreaterImage->Assign(Value); }
  TPicture* LowerImage() const { return FLowerImage.get(); }
  void SetLowerImage(TPicture* Value) { FLowerImage->Assign(Value); }
  // Which built-in set the pictures come from: faces or hands.
  TDeltaImageStyle ImageStyle() const { return FImageStyle; }
  // Loads the three pictures of the style.
  void SetImageStyle(TDeltaImageStyle Value);
  // The picture of a point: equal for the first, else by its value against
  // the previous point's.
  TPicture* DeltaPicture(int Index) const;

private:
  std::unique_ptr<TPicture> FEqualImage;
  std::unique_ptr<TPicture> FGreaterImage;
  std::unique_ptr<TPicture> FLowerImage;
  TDeltaImageStyle FImageStyle = disSmiles;
};
