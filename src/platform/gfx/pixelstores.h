// Whole-picture operations between bitmap canvases, for a caller that draws
// a picture into a bitmap of its own and hands it over (the chart's buffer).
#pragma once

#include "platform/gfx/graphics.h"

// What target->BitBlt(0, 0, w, h, source, 0, 0, SRCCOPY) of a whole picture
// gives, without copying: the two bitmaps' pixel stores are exchanged, so
// source is left holding the target's old pixels. Only for two bitmap
// canvases of one size and pixel format that neither map nor (the target)
// clip; false, with nothing done, otherwise.
bool GfxExchangePixels(TCanvas* target, TCanvas* source);

// canvas->FillRect(r) with its current brush would store one opaque colour
// in every pixel of this bitmap canvas (solid brush, no clip, no mapping).
bool GfxFillCoversAll(TCanvas* canvas, const TRect& r);
