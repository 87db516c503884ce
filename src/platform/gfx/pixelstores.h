// Whole-picture operations between bitmap canvases, for a caller that draws
// a picture into a bitmap of its own and hands it over (the chart's buffer).
#pragma once

#include "platform/gfx/graphics.h"

// What target->BitBlt(0, 0, w, h, source, 0, 0, SRCCOPY) of a whole picture
// gives, without copying: the target shares the source's pixel store, and
// whichever of the two is drawn into first copies it then (copy on write),
// so both keep reading as the picture. The source keeps the target's old
// store as a spare: when its next picture starts by filling all of it, it
// paints there instead of copying the shared one. Only for two bitmap
// canvases of one size and pixel format that neither map nor (the target)
// clip; false, with nothing done, otherwise.
bool GfxHandOverPixels(TCanvas* target, TCanvas* source);

// Texts drawn again over one colour are stored from pixels kept from their
// first such drawing (the painter's very pixels). On unless switched off,
// to compare with the painter's drawing.
void GfxKeepTextPixels(bool on);
