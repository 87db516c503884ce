// The one maker of raster images from a size: every picture, surface and
// buffer of the layers above is made here, so no size a file holds or a user
// types reaches the allocator unjudged.
#include <algorithm>
#include <string>

#include "platform/gfx/qt_private.h"

namespace {
std::string SizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}
}  // namespace

void CheckSurfaceSize(long long width, long long height) {
  if (width <= 0 || height <= 0) return;
  // Each side is judged first: their product may overflow.
  if (width <= kMaxSurfaceSide && height <= kMaxSurfaceSide && width * height <= kMaxSurfacePixels) return;
  throw EOutOfResources("A picture of " + SizeText(width, height) + " is larger than can be made (at most " +
                        std::to_string(kMaxSurfacePixels) + " pixels, " + std::to_string(kMaxSurfaceSide) + " a side)");
}

QImage GfxNewImage(int width, int height, QImage::Format format) {
  if (width <= 0 || height <= 0) return QImage();
  CheckSurfaceSize(width, height);
  QImage image(width, height, format);
  if (image.isNull()) throw EOutOfResources("Not enough memory for a picture of " + SizeText(width, height));
  return image;
}

QImage GfxScaledImage(const QImage& image, QSize size) {
  CheckSurfaceSize(size.width(), size.height());
  QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (scaled.isNull() && !size.isEmpty())
    throw EOutOfResources("Not enough memory for a picture of " + SizeText(size.width(), size.height()));
  return scaled;
}

TSize HeldSurfaceSize(long long width, long long height) {
  const int w = static_cast<int>(std::clamp<long long>(width, 0, kMaxSurfaceSide));
  int h = static_cast<int>(std::clamp<long long>(height, 0, kMaxSurfaceSide));
  if (w > 0 && static_cast<long long>(w) * h > kMaxSurfacePixels) h = static_cast<int>(kMaxSurfacePixels / w);
  return {w, h};
}

QImage GfxImagePart(const QImage& image, const QRect& part) {
  CheckSurfaceSize(part.width(), part.height());
  QImage copied = image.copy(part);
  if (copied.isNull() && !part.isEmpty())
    throw EOutOfResources("Not enough memory for a picture of " + SizeText(part.width(), part.height()));
  return copied;
}

QSize GfxHeldSurfaceSize(QSize wanted) {
  const TSize held = HeldSurfaceSize(wanted.width(), wanted.height());
  return QSize(held.cx, held.cy);
}
