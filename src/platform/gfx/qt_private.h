// Qt behind the drawing layer, for the .cpp files of gfx and ui only (never
// include this from a public header).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"

// Makes sure the one QApplication (Widgets) exists: created on first call
// with the platform Qt chose (offscreen under QT_QPA_PLATFORM=offscreen, as
// the tests run) and kept for the rest of the run.
void EnsureQtApplication();
// Asked about every key press and release (and the shortcut check before a
// press) before anything else sees it;
// false drops the event.
using TKeyEventGate = bool (*)(QObject* receiver, QEvent* event);
// Asked about every event of the window system as it comes, before Qt
// reads it (on X each xcb event, of the type "xcb_generic_event_t"); false
// drops it.
using TNativeEventGate = bool (*)(const QByteArray& type, void* message);
// The window layer installs both.
void SetInputGates(TKeyEventGate keys, TNativeEventGate native);

// The one maker of raster images from a size (surfaces.cpp): an image of
// that size and format, never a null one to read through. A size beyond the
// layer's bounds (CheckSurfaceSize), or one whose memory cannot be had,
// raises EOutOfResources naming it; a side of 0 or less gives the empty
// image. Whatever is drawn onto a device is cut to the device before its
// size comes here.
QImage GfxNewImage(int width, int height, QImage::Format format);
inline QImage GfxNewImage(QSize size, QImage::Format format) {
  return GfxNewImage(size.width(), size.height(), format);
}
// An image scaled to a size (as QImage::scaled, ignoring the aspect ratio,
// without smoothing), refused as GfxNewImage refuses that size.
QImage GfxScaledImage(const QImage& image, QSize size);
// The part of an image within a rectangle, refused as GfxNewImage refuses
// the rectangle's size (QImage::copy makes the whole rectangle).
QImage GfxImagePart(const QImage& image, const QRect& part);
// The part of a surface of the wanted size that is made, from its top left:
// the size held to the bounds (a window larger than any screen keeps the
// pixels a screen can show).
QSize GfxHeldSurfaceSize(QSize wanted);

QColor GfxToQColor(TColor color);           // system colours resolved; clNone is transparent
TColor GfxFromQColor(const QColor& color);  // its RGB, alpha dropped
// The Qt font a TFont draws with at its pixel height (the family mapped, no
// antialiasing unless the font's quality asks for it).
QFont GfxMakeQFont(const TFont& font);

// The pixels of a bitmap. The reference stays valid until the bitmap's size
// or pixel format changes. Drawing through Qt straight onto it is fine when
// the bitmap's canvas has been flushed first (GfxFlushCanvas).
QImage& GfxBitmapImage(TBitmap* bitmap);
void GfxSetBitmapImage(TBitmap* bitmap, const QImage& image);

// A canvas that draws onto an image owned by the caller (the retained
// surface of a control). The image must outlive the binding; call
// GfxUnbindCanvas (or bind another image) before freeing it, and
// GfxFlushCanvas at least before resizing it.
void GfxBindCanvasToImage(TCanvas* canvas, QImage* image);
void GfxUnbindCanvas(TCanvas* canvas);
// Runs hook each time a canvas bound with GfxBindCanvasToImage reaches its
// image (to draw on it or read it); empty removes it.
void GfxSetSurfaceUseHook(TCanvas* canvas, std::function<void()> hook);
// The size a bound image that is not made yet will take: asked where only
// the canvas's size matters (its clipping), so that the image is not made
// for that alone.
void GfxSetSurfaceSizeHook(TCanvas* canvas, std::function<QSize()> size);
// The image a raster canvas draws on (nil for other canvases).
QImage* GfxCanvasImage(TCanvas* canvas);
// The image bound with GfxBindCanvasToImage (nil when none), without running
// the use hook.
QImage* GfxBoundImage(TCanvas* canvas);
// Ends the canvas's open painter so that the image may be read, copied or
// painted by other code; the next drawing call reopens it.
void GfxFlushCanvas(TCanvas* canvas);
// Paints with Qt onto any canvas, inside bounds (logical coordinates). paint
// gets a painter in the canvas's logical coordinates, with its mapping and
// clip applied and clipped to bounds, and the logical units that make one
// pixel at 96 dpi (1 on windows and bitmaps in MM_TEXT; more on a printer),
// so that text keeps its size in inches. A metafile canvas records what was
// painted as a picture with alpha.
void GfxPaintWithQt(TCanvas* canvas, const TRect& bounds,
                    const std::function<void(QPainter& painter, double unitsPerPixel)>& paint);

// The pixels of a region, and a region set from Qt's.
const QRegion& GfxRegion(const TRegion& region);
void GfxSetRegion(TRegion& region, const QRegion& pixels);
