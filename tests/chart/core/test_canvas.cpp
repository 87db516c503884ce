// The device canvas: pens, brushes and fonts, text, clipping, buffering and
// the 2D primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart/core/canvas.h"
#include "chart/core/recordingcanvas.h"

namespace {

using CanvasStrings = std::vector<std::string>;

// ---- Pens, brushes, fonts ----

TEST(CanvasPen, ChartPensBecomeDevicePens) {
  // Each row sets up a chart pen, applies it and inspects the device pen that comes out. Setup
  // runs on a pen that is already blue, so a row states just what it changes.
  struct TCase {
    const char* Name;
    std::function<void(TChartPen&)> Setup;
    bool Monochrome;
    std::function<void(TPen*)> Check;
  };
  const TCase cases[] = {
      {"invisible", [](TChartPen& p) { p.SetVisible(false); }, false, [](TPen* c) { EXPECT_EQ(c->Style(), psClear); }},
      {"one pixel", [](TChartPen&) {}, false,
       [](TPen* c) {
         // Red is the colour passed to ApplyPenWithColor, while the chart pen itself is blue, so
         // this shows that the argument wins over the pen's own colour.
         EXPECT_EQ(c->Color(), clRed);
         EXPECT_FALSE(c->Geometric());
         EXPECT_EQ(c->Style(), psSolid);
       }},
      {"monochrome", [](TChartPen&) {}, true, [](TPen* c) { EXPECT_EQ(c->Color(), clBlack); }},
      {"alternate dots", [](TChartPen& p) { p.SetSmallDots(true); }, false,
       [](TPen* c) {
         EXPECT_EQ(c->Style(), psAlternate);
         EXPECT_EQ(c->Color(), clRed);
       }},
      {"spaced dots",
       [](TChartPen& p) {
         p.SetSmallDots(true);
         p.SetSmallSpace(2);
       },
       false,
       [](TPen* c) {
         EXPECT_EQ(c->Style(), psUserStyle);
         // A user style lists dash and gap lengths in turn. A small space of 2 is expected as a
         // dash of length 0 followed by a gap of 3, one more than the space asked for.
         EXPECT_EQ(c->UserStyle(), (std::vector<uint32_t>{0, 3}));
       }},
      {"wide round", [](TChartPen& p) { p.SetWidth(3); }, false,
       [](TPen* c) {
         EXPECT_TRUE(c->Geometric());
         EXPECT_EQ(c->Width(), 3);
         // No end style is set in this row, so round is what a wide pen gets by default. The join
         // follows the cap: round with round, square with bevel, flat with miter, as the next two
         // rows show.
         EXPECT_EQ(c->EndCap(), PS_ENDCAP_ROUND);
         EXPECT_EQ(c->Join(), PS_JOIN_ROUND);
       }},
      {"wide square",
       [](TChartPen& p) {
         p.SetWidth(3);
         p.SetEndStyle(esSquare);
         p.SetStyle(psDash);
       },
       false,
       [](TPen* c) {
         EXPECT_EQ(c->EndCap(), PS_ENDCAP_SQUARE);
         EXPECT_EQ(c->Join(), PS_JOIN_BEVEL);
         // The dash style has to survive on a wide pen, next to the cap and join taken from the
         // end style.
         EXPECT_EQ(c->Style(), psDash);
       }},
      {"wide flat",
       [](TChartPen& p) {
         p.SetWidth(4);
         p.SetEndStyle(esFlat);
       },
       false,
       [](TPen* c) {
         EXPECT_EQ(c->EndCap(), PS_ENDCAP_FLAT);
         EXPECT_EQ(c->Join(), PS_JOIN_MITER);
         EXPECT_EQ(c->Color(), clRed);
       }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    // Canvas and pen are new for each row, so no width, style or monochrome setting leaks from one
    // case into the next.
    TRecordingCanvas canvas;
    canvas.SetMonochrome(k.Monochrome);
    TChartPen pen;
    pen.SetColor(clBlue);
    k.Setup(pen);
    canvas.ApplyPenWithColor(&pen, clRed);
    k.Check(canvas.CanvasPen());
  }
  // Without extended pens a wide chart pen is a plain pen.
  UseExtendedPens = false;
  TRecordingCanvas canvas;
  TChartPen pen;
  pen.SetWidth(3);
  canvas.ApplyPen(&pen);
  EXPECT_FALSE(canvas.CanvasPen()->Geometric());
  EXPECT_EQ(canvas.CanvasPen()->Width(), 3);
  // The flag is shared with the other tests, so it must go back to true here. The EXPECT checks
  // above do not leave the test when they fail, so this line is still reached.
  UseExtendedPens = true;
}

TEST(CanvasBrush, BackgroundModeAndPatterns) {
  TRecordingCanvas canvas;
  TChartBrush brush;
  brush.SetStyle(bsCross);
  // The last argument is the back colour. With clNone the gaps of the hatch stay see-through,
  // while a real colour, as in the next call, makes the background opaque.
  canvas.ApplyBrush(&brush, clRed, clNone);
  EXPECT_EQ(canvas.GetBackgroundMode(), TRANSPARENT);
  EXPECT_EQ(canvas.CanvasBrush()->Color(), clRed);
  EXPECT_EQ(canvas.CanvasBrush()->Style(), bsCross);

  canvas.ApplyBrush(&brush, clRed, clYellow);
  EXPECT_EQ(canvas.GetBackgroundMode(), OPAQUE);
  EXPECT_EQ(canvas.GetBackgroundColor(), clYellow);

  canvas.SetMonochrome(true);
  canvas.ApplyBrush(&brush, clRed, clNone);
  // In monochrome the fill turns white although red was passed. Pens and fonts go to black
  // instead, so figures keep dark lines on a light fill.
  EXPECT_EQ(canvas.CanvasBrush()->Color(), clWhite);
  canvas.SetMonochrome(false);

  // A picture becomes the pattern, coloured by the fore and back colours.
  TBitmap pattern(8, 8, pf1bit);
  brush.Image()->SetGraphic(&pattern);
  canvas.ApplyBrush(&brush, clLime, clNavy);
  // ASSERT rather than EXPECT, because the next line dereferences the bitmap.
  ASSERT_NE(canvas.CanvasBrush()->Bitmap(), nullptr);
  EXPECT_EQ(canvas.CanvasBrush()->Bitmap()->Width(), 8);
  // A one-bit pattern has no colours of its own: the device paints it with its text and background
  // colours. That is why the fore colour is looked for in the text colour and not in the brush.
  EXPECT_EQ(canvas.BoundCanvas()->GetTextColor(), clLime);
  EXPECT_EQ(canvas.GetBackgroundMode(), OPAQUE);
  EXPECT_EQ(canvas.GetBackgroundColor(), clNavy);

  // Back to a plain brush: the pattern goes.
  TChartBrush plain;
  plain.SetColor(clGreen);
  // The same canvas is reused on purpose, since the check is that a bitmap left by an earlier
  // brush does not stay behind.
  canvas.ApplyBrush(&plain, clGreen, clNone);
  EXPECT_EQ(canvas.CanvasBrush()->Bitmap(), nullptr);
  EXPECT_EQ(canvas.CanvasBrush()->Style(), bsSolid);
}

TEST(CanvasFont, ZoomMonochromeSpacingAndCurrentFont) {
  TRecordingCanvas canvas;
  TGrafFont font;
  font.SetColor(clRed);
  font.SetInterCharSize(2);
  canvas.SetFontZoomPercent(150);
  canvas.ApplyFont(&font);
  // The font starts at size 8, and 8 * 150 / 100 = 12. Zoom acts on the device font alone.
  EXPECT_EQ(canvas.CanvasFont()->Size(), 12);
  EXPECT_EQ(canvas.CanvasFont()->Color(), clRed);
  EXPECT_EQ(canvas.BoundCanvas()->GetTextCharacterExtra(), 2);
  // Applying a font links both sides: the canvas remembers the font as its current one, and the
  // font remembers the canvas it was last applied to.
  EXPECT_EQ(canvas.CurrentFont(), &font);
  EXPECT_EQ(font.LastCanvas(), &canvas);
  EXPECT_EQ(font.Size(), 8);  // the chart's font keeps its own size

  canvas.SetFontZoomPercent(100);
  canvas.SetMonochrome(true);
  // Zoom and monochrome are changed first and the font is applied again, so the checks below read
  // an application made under the new settings.
  canvas.ApplyFont(&font);
  EXPECT_EQ(canvas.CanvasFont()->Size(), 8);
  EXPECT_EQ(canvas.CanvasFont()->Color(), clBlack);
}

TEST(CanvasFont, TextSizesMakeRoomForTheShadow) {
  TRecordingCanvas canvas;
  TGrafFont font;
  canvas.ApplyFont(&font);
  // Measured on the device canvas directly, which gives the bare text size to compare the
  // shadow-aware sizes with.
  const TSize plain = canvas.BoundCanvas()->TextExtent("Chart");
  EXPECT_EQ(canvas.TextWidth("Chart"), plain.cx);  // no shadow object yet
  EXPECT_EQ(canvas.TextHeight("Chart"), plain.cy);
  // A negative offset needs as much room as a positive one, so -3 has to add 3 to the width.
  font.Shadow()->SetHorizSize(-3);
  font.Shadow()->SetVertSize(2);
  // ApplyFont is not called again after the shadow changes, so measuring must look at the current
  // font's shadow at the time of the call.
  EXPECT_EQ(canvas.TextWidth("Chart"), plain.cx + 3);
  EXPECT_EQ(canvas.TextHeight("Chart"), plain.cy + 2);
  // The font height is the height of a "W" plus the vertical shadow offset.
  EXPECT_EQ(canvas.FontHeight(), canvas.BoundCanvas()->TextExtent("W").cy + 2);
  EXPECT_EQ(canvas.WideTextWidth(L"Chart"), plain.cx + 3);
}

TEST(CanvasState, ResetStateAndShading) {
  TRecordingCanvas canvas;
  // Pen, brush, alignment and current font are all moved away from their defaults first, so that
  // the reset has something to undo.
  canvas.CanvasPen()->SetColor(clRed);
  canvas.CanvasPen()->SetWidth(4);
  canvas.CanvasBrush()->SetStyle(bsCross);
  canvas.SetTextAlignment(TA_RIGHT);
  TGrafFont font;
  canvas.ApplyFont(&font);
  canvas.ResetState();
  EXPECT_EQ(canvas.CanvasPen()->Color(), clBlack);
  EXPECT_EQ(canvas.CanvasPen()->Width(), 1);
  EXPECT_EQ(canvas.CanvasBrush()->Color(), clWhite);
  EXPECT_EQ(canvas.CanvasBrush()->Style(), bsSolid);
  EXPECT_EQ(canvas.CanvasFont()->Name(), "Arial");
  EXPECT_EQ(canvas.CanvasFont()->Size(), 8);
  EXPECT_EQ(canvas.CurrentFont(), nullptr);
  EXPECT_EQ(canvas.GetBackgroundMode(), TRANSPARENT);
  // Zero is the device's left and top alignment.
  EXPECT_EQ(canvas.GetTextAlignment(), 0u);

  canvas.ShadeFillColor(0x808080, 0x40);
  // The second argument is taken off each colour channel: 0x80 - 0x40 = 0x40.
  EXPECT_EQ(canvas.CanvasBrush()->Color(), 0x404040);
  canvas.CanvasBrush()->SetStyle(bsDiagCross);
  canvas.ShadeFillColor(0x808080, 0x20);
  // With a patterned brush the shade goes to the background colour instead, here 0x80 - 0x20 =
  // 0x60 in each channel.
  EXPECT_EQ(canvas.GetBackgroundColor(), 0x606060);
}

// ---- Frames and text ----

TEST(CanvasDrawing, Frame3DDrawsItsWidthAndInsetsTheRectangle) {
  TRecordingCanvas canvas(20, 20);
  TRect r = Rect(0, 0, 10, 10);
  canvas.DrawFrame3D(r, clRed, clBlue, 2);
  // The rectangle is passed by reference and comes back shrunk by the frame width on each side: 0
  // + 2 and 10 - 2. A caller can go on to draw inside it.
  EXPECT_EQ(r, Rect(2, 2, 8, 8));
  for (int x : {0, 1}) EXPECT_EQ(canvas.SurfacePixel(x, 5), clRed) << x;
  for (int x : {8, 9}) EXPECT_EQ(canvas.SurfacePixel(x, 5), clBlue) << x;
  EXPECT_EQ(canvas.SurfacePixel(2, 5), clWhite);
  // Right and bottom edges are exclusive, so column 10 lies outside the frame and stays white.
  EXPECT_EQ(canvas.SurfacePixel(10, 5), clWhite);
  EXPECT_EQ(canvas.SurfacePixel(5, 9), clBlue);
  // Four polylines for a frame 2 wide, which is two for each one-pixel ring.
  EXPECT_EQ(canvas.Count("Polyline", 1), 4);
}

TEST(CanvasDrawing, TextBoundsFollowTheAlignment) {
  TRecordingCanvas canvas;
  // The expected boxes are built from measured sizes, so the test does not depend on the metrics
  // of the installed font.
  const int w = canvas.TextWidth("abc"), h = canvas.TextHeight("abc");
  struct TCase {
    unsigned Align;
    TRect Expected;
  };
  // Centring takes w / 2 on both sides, so an odd width loses a pixel: 15 gives 43 to 57, which is
  // 14 wide. In the last row TA_BOTTOM leaves the box where it was.
  const TCase cases[] = {
      {TA_LEFT, Rect(50, 20, 50 + w, 20 + h)},
      {TA_RIGHT, Rect(50 - w, 20, 50, 20 + h)},
      {TA_CENTER, Rect(50 - w / 2, 20, 50 + w / 2, 20 + h)},
      {TA_CENTER | TA_BOTTOM, Rect(50 - w / 2, 20, 50 + w / 2, 20 + h)},
  };
  for (const TCase& c : cases) {
    canvas.SetTextAlignment(c.Align);
    EXPECT_EQ(TextBoundsAt(&canvas, 50, 20, "abc"), c.Expected) << c.Align;
  }
}

// Draws the text as the device would, for comparison.
void Reference(TBitmap& b, int x, int y, const std::string& text, TColor color, const TFont& font) {
  TCanvas* c = b.Canvas();
  c->Font()->Assign(&font);
  // Transparent, so that text drawn second does not blot out the shadow under it with its
  // background box.
  c->SetBkMode(TRANSPARENT);
  c->SetTextColor(color);
  c->TextOut(x, y, text);
}

// Compares the pixels over the size of the first image. The sizes themselves are not compared, so
// callers must pass images of equal size.
bool SameImage(TBitmap& a, TBitmap& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (ColorToRGB(a.Canvas()->Pixels(x, y)) != ColorToRGB(b.Canvas()->Pixels(x, y))) return false;
  return true;
}

TEST(CanvasText, ShadowOffsetsMoveShadowOrText) {
  struct TCase {
    int H, V;
    TPoint ShadowAt, TextAt;
  };
  // Text is asked for at (20, 20). On each axis a positive offset moves the shadow, while a
  // negative one leaves the shadow there and moves the text. With H = -2 the shadow stays at x =
  // 20 and the text goes to 22.
  const TCase cases[] = {
      {-2, 3, {20, 23}, {22, 20}},
      {2, -3, {22, 20}, {20, 23}},
      {3, 4, {23, 24}, {20, 20}},
  };
  for (const TCase& c : cases) {
    TRecordingCanvas canvas(120, 60);
    canvas.SetBackgroundMode(TRANSPARENT);
    TGrafFont font;
    font.SetSize(14);
    font.SetColor(clRed);
    font.Shadow()->SetColor(clGray);
    font.Shadow()->SetHorizSize(c.H);
    font.Shadow()->SetVertSize(c.V);
    canvas.ApplyFont(&font);
    canvas.TextOut(20, 20, "Wg");

    TBitmap expected(120, 60);
    // The order matters: shadow first, then text over it, because the two overlap and the text has
    // to end up on top.
    Reference(expected, c.ShadowAt.X, c.ShadowAt.Y, "Wg", clGray, *canvas.CanvasFont());
    Reference(expected, c.TextAt.X, c.TextAt.Y, "Wg", clRed, *canvas.CanvasFont());
    EXPECT_TRUE(SameImage(*canvas.Surface(), expected)) << c.H << "," << c.V;
  }
}

TEST(CanvasText, TransparentShadowIsBlended) {
  TRecordingCanvas canvas(120, 60);
  TGrafFont font;
  font.Shadow()->SetUniformSize(2);
  font.Shadow()->SetTransparency(60);
  canvas.ApplyFont(&font);
  canvas.TextOut(10, 10, "abc");
  const auto blends = canvas.CallsOf("BeginBlending");
  ASSERT_EQ(blends.size(), 1u);
  // The text is drawn at 10 and the shadow offset is 2, so the blended area is the text box taken
  // at (12, 12). It covers the shadow and not the text itself.
  const TRect bounds = TextBoundsAt(&canvas, 12, 12, "abc");
  EXPECT_EQ(blends[0].ToString(), "BeginBlending(" + std::to_string(bounds.Left) + "," + std::to_string(bounds.Top) +
                                      "," + std::to_string(bounds.Right) + "," + std::to_string(bounds.Bottom) +
                                      ",60)");
  // Every BeginBlending must be matched by an EndBlending.
  EXPECT_EQ(canvas.Count("EndBlending"), 1);
}

TEST(CanvasText, OutlineAndGradientEffects) {
  // A big bold "I": the middle of its stem tells fill from outline.
  auto draw = [](TColor fontColor, bool outline, bool gradient) {
    auto canvas = std::make_unique<TRecordingCanvas>(100, 100);
    TGrafFont font;
    font.SetSize(60);
    font.SetName("Arial");
    font.SetStyle({fsBold});
    font.SetColor(fontColor);
    if (outline) {
      font.OutLine()->SetVisible(true);
      font.OutLine()->SetColor(clBlue);
    }
    if (gradient) {
      font.Gradient()->SetVisible(true);
      // Both ends of the gradient are lime, so the stem must be lime wherever it is sampled and no
      // blend has to be worked out.
      font.Gradient()->SetStartColor(clLime);
      font.Gradient()->SetEndColor(clLime);
    }
    canvas->ApplyFont(&font);
    canvas->TextOut(20, 0, "I");
    // The font is local to this lambda and is gone once the canvas is returned. The callers read
    // just pixels and clip state from it.
    return canvas;
  };
  auto stemCentre = [](TRecordingCanvas& c) {
    // The stem's middle: scan the middle row for the first and last non-white pixel.
    int first = -1, last = -1;
    for (int x = 0; x < 100; ++x)
      if (c.SurfacePixel(x, 45) != clWhite) {
        if (first < 0) first = x;
        last = x;
      }
    // A blank row gives (-1, -1), which the ASSERT_GE checks turn into a failure before any pixel
    // is read there.
    return first < 0 ? TPoint{-1, -1} : TPoint{(first + last) / 2, 45};
  };
  auto filled = draw(clRed, true, false);
  TPoint p = stemCentre(*filled);
  ASSERT_GE(p.X, 0);
  EXPECT_EQ(filled->SurfacePixel(p.X, p.Y), clRed);

  // With clNone as font colour the inside is not painted, so the middle of the stem keeps the
  // white of the surface.
  auto hollow = draw(clNone, true, false);  // only the outline
  p = stemCentre(*hollow);
  ASSERT_GE(p.X, 0);
  EXPECT_EQ(hollow->SurfacePixel(p.X, p.Y), clWhite);
  int blue = 0;
  for (int x = 0; x < 100; ++x) blue += hollow->SurfacePixel(x, 45) == clBlue;
  // The row crosses the left and the right edge of the stem, hence at least two blue pixels.
  EXPECT_GE(blue, 2);

  auto gradient = draw(clRed, false, true);
  p = stemCentre(*gradient);
  ASSERT_GE(p.X, 0);
  EXPECT_EQ(gradient->SurfacePixel(p.X, p.Y), clLime);
  // Any clipping used to confine the gradient to the letters must be undone by the time TextOut
  // returns.
  EXPECT_EQ(gradient->ClipDepth(), 0);
  EXPECT_FALSE(gradient->BoundCanvas()->HasClip());
}

TEST(CanvasText, RotateLabelWrapsTheAngleAndRestoresTheFont) {
  auto draw = [](double angle) {
    auto canvas = std::make_unique<TRecordingCanvas>(80, 80);
    canvas->RotateLabel(40, 60, "Axis", angle);
    return canvas;
  };
  // 450 - 360 = 90, so both calls must give the same image.
  auto a = draw(450), b = draw(90);
  EXPECT_TRUE(SameImage(*a->Surface(), *b->Surface()));
  EXPECT_EQ(a->CanvasFont()->Orientation(), 0);
  EXPECT_EQ(a->CanvasBrush()->Style(), bsClear);  // stays clear afterwards
  // The nested TextOut ran with the rotated font.
  auto nested = a->CallsOf("TextOut");
  ASSERT_EQ(nested.size(), 1u);
  // RotateLabel is the call at depth 0, and the TextOut it makes is logged one level down.
  EXPECT_EQ(nested[0].Depth, 1);
  // Whole turns come off at once, however many; an angle without a value
  // draws upright.
  EXPECT_TRUE(SameImage(*draw(720)->Surface(), *draw(360)->Surface()));
  EXPECT_TRUE(SameImage(*draw(INFINITY)->Surface(), *draw(0)->Surface()));
  EXPECT_TRUE(SameImage(*draw(NAN)->Surface(), *draw(0)->Surface()));
  // No direction is expected for such a huge angle. It just has to return, draw the text once and
  // leave the font upright.
  auto huge = draw(1e300);
  EXPECT_EQ(huge->CallsOf("TextOut").size(), 1u);
  EXPECT_EQ(huge->CanvasFont()->Orientation(), 0);
}

TEST(CanvasText, HtmlGoesThroughTheInstalledRenderer) {
  TRecordingCanvas canvas;
  // The renderer is a global hook, so it is saved here and put back at the end for the other
  // tests.
  const THtmlTextOutProc saved = HtmlSubsetTextOutProc;
  HtmlSubsetTextOutProc = nullptr;
  canvas.TextOutMaybeHtml(1, 2, true, "<b>x</b>");
  // With no renderer installed the text goes to plain TextOut, tags and all.
  EXPECT_EQ(canvas.Log(0), (CanvasStrings{"TextOut(1,2,\"<b>x</b>\")"}));
  // Being static, the string can be used in the lambda without a capture.
  static std::string seen;
  HtmlSubsetTextOutProc = [](TGrafCanvas*, int, int, const std::string& t) { seen = t; };
  canvas.Clear();
  canvas.TextOutMaybeHtml(1, 2, true, "<b>y</b>");
  EXPECT_EQ(seen, "<b>y</b>");
  // The renderer took over completely, so the canvas logged no call of its own. The log was
  // cleared just before to make this meaningful.
  EXPECT_TRUE(canvas.Calls.empty());
  canvas.TextOutMaybeHtml(1, 2, false, "<b>z</b>");
  EXPECT_EQ(canvas.Log(0), (CanvasStrings{"TextOut(1,2,\"<b>z</b>\")"}));
  HtmlSubsetTextOutProc = saved;
}

// ---- Clipping ----

TEST(CanvasClip, ClipsNestAndRemovalsUnwind) {
  TRecordingCanvas canvas(50, 50);
  TCanvas* dc = canvas.BoundCanvas();
  canvas.ClipToRect(Rect(0, 0, 30, 30));
  canvas.ClipToRect(Rect(10, 10, 40, 40));
  TRect box;
  dc->GetClipBox(box);
  // A nested clip is the overlap with the one already in force: the larger of 0 and 10 to the
  // smaller of 30 and 40.
  EXPECT_EQ(box, Rect(10, 10, 30, 30));
  canvas.RemoveClipRegion();
  dc->GetClipBox(box);
  EXPECT_EQ(box, Rect(0, 0, 30, 30));  // the first clip is in force again
  canvas.RemoveClipRegion();
  EXPECT_FALSE(dc->HasClip());
  canvas.RemoveClipRegion();  // one removal too many removes all clipping, quietly
  EXPECT_FALSE(dc->HasClip());
  EXPECT_EQ(canvas.ClipDepth(), 0);

  // A clip set before the canvas's own ones comes back after them.
  HRGN outer = CreateRectRgn(5, 5, 45, 45);
  dc->SelectClipRgn(outer);
  // Selecting a clip region works on a copy, so the handle can be deleted right away.
  DeleteObject(outer);
  canvas.ClipToRoundRect(Rect(0, 0, 20, 20), 4);
  canvas.RemoveClipRegion();
  dc->GetClipBox(box);
  EXPECT_EQ(box, Rect(5, 5, 45, 45));
}

TEST(CanvasClip, EllipseCutOutAndPolygons) {
  TRecordingCanvas canvas(60, 60);
  canvas.ClipToRect(Rect(0, 0, 60, 60));
  // With true the ellipse is cut out of the current clip. No level is pushed, so the single
  // removal below undoes both calls.
  canvas.ClipToEllipse(Rect(20, 20, 40, 40), true);  // a hole, not a new level
  EXPECT_EQ(canvas.ClipDepth(), 1);
  canvas.CanvasBrush()->SetColor(clRed);
  canvas.FillRect(Rect(0, 0, 60, 60));
  EXPECT_EQ(canvas.SurfacePixel(30, 30), clWhite);
  EXPECT_EQ(canvas.SurfacePixel(5, 5), clRed);
  canvas.RemoveClipRegion();

  // Polygon clips convert to device pixels without touching the caller's points.
  canvas.BoundCanvas()->SetWindowOrgEx(-10, 0);
  std::vector<TPoint> tri = {{0, 0}, {20, 0}, {0, 20}};
  canvas.ClipToPolygon(tri);
  EXPECT_EQ(tri[1], Point(20, 0));
  TRect box;
  canvas.BoundCanvas()->GetClipBox(box);  // logical
  EXPECT_EQ(box.Left, 0);
  // With the origin back at 0, logical and device pixels agree, and the same clip now shows its
  // real left edge at 10.
  canvas.BoundCanvas()->SetWindowOrgEx(0, 0);
  canvas.BoundCanvas()->GetClipBox(box);
  EXPECT_EQ(box.Left, 10);
  canvas.RemoveClipRegion();
}

TEST(CanvasClip, PlainCanvasClipsNestToo) {
  TBitmap b(40, 40);
  TCanvas* c = b.Canvas();
  // These free functions work on a bare TCanvas with no chart canvas around it, and must nest in
  // the same way.
  ClipCanvasToRect(c, Rect(0, 0, 20, 20));
  ClipCanvasToRect(c, Rect(10, 10, 30, 30));
  RestoreClipRegion(c);
  TRect box;
  c->GetClipBox(box);
  EXPECT_EQ(box, Rect(0, 0, 20, 20));
  RestoreClipRegion(c);
  EXPECT_FALSE(c->HasClip());
}

TEST(CanvasClip, ConvexHull) {
  TPointArray square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
  ASSERT_TRUE(TGrafCanvas::ReduceToConvexHull(square));
  ASSERT_EQ(square.size(), 4u);
  EXPECT_EQ(square.back(), Point(10, 0));  // the pivot: smallest y, largest x
  // Beyond the pivot at the end the order of the corners is not checked, so they are sorted before
  // the comparison. The inner point (5, 5) must be gone.
  std::sort(square.begin(), square.end(), [](TPoint a, TPoint b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
  EXPECT_EQ(square, (TPointArray{{0, 0}, {0, 10}, {10, 0}, {10, 10}}));

  TPointArray three = {{3, 3}, {1, 1}, {5, 0}};
  EXPECT_TRUE(TGrafCanvas::ReduceToConvexHull(three));
  // Three points come back untouched and in their given order, while fewer than three are refused.
  EXPECT_EQ(three, (TPointArray{{3, 3}, {1, 1}, {5, 0}}));
  TPointArray two = {{0, 0}, {1, 1}};
  EXPECT_FALSE(TGrafCanvas::ReduceToConvexHull(two));
}

// ---- Buffering and passes ----

TEST(CanvasBuffer, PassesDrawIntoTheBufferAndRepaintFromIt) {
  TBitmap window(60, 40);
  TGrafCanvas3D canvas;
  canvas.AttachCanvas(window.Canvas());
  EXPECT_TRUE(canvas.GetBufferedDisplay());
  EXPECT_FALSE(canvas.RepaintFromBuffer());  // dirty right after construction

  TRect r = canvas.PrepareDrawing(window.Canvas(), nullptr, clWhite, false, Rect(10, 5, 50, 35));
  // The buffer has its own origin, so the 40 by 30 area that starts at (10, 5) comes back starting
  // at (0, 0). Drawing must use the returned rectangle, not the one passed in.
  EXPECT_EQ(r, Rect(0, 0, 40, 30));
  ASSERT_NE(canvas.BufferBitmap(), nullptr);
  EXPECT_EQ(canvas.BoundCanvas(), canvas.BufferBitmap()->Canvas());
  canvas.CanvasBrush()->SetColor(clRed);
  canvas.FillRect(r);
  EXPECT_EQ(ColorToRGB(window.Canvas()->Pixels(20, 20)), 0xFFFFFFu);  // not shown yet
  // Finishing copies the buffer to its place in the window, marks it up to date and binds the
  // canvas to the window again.
  canvas.FinishDrawing(window.Canvas(), window.Canvas(), Rect(10, 5, 50, 35));
  EXPECT_FALSE(canvas.BufferDirty());
  EXPECT_EQ(canvas.BoundCanvas(), window.Canvas());
  EXPECT_EQ(ColorToRGB(window.Canvas()->Pixels(10, 5)), ColorToRGB(clRed));
  EXPECT_EQ(ColorToRGB(window.Canvas()->Pixels(9, 5)), 0xFFFFFFu);

  window.Canvas()->Brush()->SetColor(clWhite);
  // The window is wiped first, so red found afterwards can have come from the repaint alone.
  window.Canvas()->FillRect(Rect(0, 0, 60, 40));
  EXPECT_TRUE(canvas.RepaintFromBuffer());
  EXPECT_EQ(ColorToRGB(window.Canvas()->Pixels(0, 0)), ColorToRGB(clRed));
  canvas.MarkDirty();
  EXPECT_FALSE(canvas.RepaintFromBuffer());
}

TEST(CanvasBuffer, SwitchingBufferingOff) {
  TBitmap window(20, 20);
  TGrafCanvas3D canvas;
  // One full pass leaves a clean buffer, the starting point for the checks on what each switch
  // does to it.
  canvas.PrepareDrawing(window.Canvas(), nullptr, clWhite, false, Rect(0, 0, 20, 20));
  canvas.FinishDrawing(window.Canvas(), window.Canvas(), Rect(0, 0, 20, 20));
  ASSERT_FALSE(canvas.BufferDirty());

  // The flag has to be set before buffering is switched off, or the buffer would be released, as
  // happens further down.
  canvas.SetKeepBuffer(true);
  canvas.SetBufferedDisplay(false);
  EXPECT_NE(canvas.BufferBitmap(), nullptr);
  EXPECT_FALSE(canvas.BufferDirty());
  TRect r = canvas.PrepareDrawing(window.Canvas(), nullptr, clWhite, false, Rect(2, 2, 18, 18));
  EXPECT_EQ(r, Rect(2, 2, 18, 18));  // unbuffered: drawn straight on the target
  EXPECT_EQ(canvas.BoundCanvas(), window.Canvas());
  canvas.SetBufferedDisplay(true);
  canvas.SetKeepBuffer(false);
  // Switching buffering on again binds the canvas to the buffer that was kept.
  EXPECT_EQ(canvas.BoundCanvas(), canvas.BufferBitmap()->Canvas());

  canvas.SetBufferedDisplay(false);
  EXPECT_EQ(canvas.BufferBitmap(), nullptr);
  EXPECT_TRUE(canvas.BufferDirty());

  TGrafCanvas3D mono;
  mono.PrepareDrawing(window.Canvas(), nullptr, clWhite, false, Rect(0, 0, 20, 20));
  mono.FinishDrawing(window.Canvas(), window.Canvas(), Rect(0, 0, 20, 20));
  // A buffer drawn in colour no longer matches once the mode changes, so it must be marked dirty
  // and not be used for repainting.
  mono.SetMonochrome(true);
  EXPECT_TRUE(mono.BufferDirty());
}

// ---- 2D primitives ----

TEST(CanvasDrawing, DonutLeavesTheHoleEmpty) {
  TRecordingCanvas canvas(100, 100);
  canvas.CanvasBrush()->SetColor(clRed);
  // The outer radius is 40 and the hole takes 50 percent of it, so the ring runs from 20 to 40
  // pixels off the centre. (50, 20) is 30 away and inside it, (50, 45) is 5 away and in the hole.
  // Angles 0 to pi cover the upper half.
  canvas.Donut(50, 50, 40, 40, 0, M_PI, 50);
  EXPECT_EQ(canvas.SurfacePixel(50, 20), clRed);    // in the ring, upper half
  EXPECT_EQ(canvas.SurfacePixel(50, 45), clWhite);  // in the hole
  EXPECT_EQ(canvas.SurfacePixel(50, 80), clWhite);  // lower half not covered
}

TEST(CanvasDrawing, FarCoordinatesAreClippedBeforeTheDevice) {
  TRecordingCanvas canvas(100, 50);
  canvas.CanvasPen()->SetColor(clRed);
  canvas.LineFromTo(-200000000, 5, 200000000, 5);
  EXPECT_EQ(canvas.SurfacePixel(0, 5), clRed);
  EXPECT_EQ(canvas.SurfacePixel(99, 5), clRed);
  // The ends are given right to left, which must draw the same line.
  canvas.HorizontalLine(2000000000, -2000000000, 7);
  EXPECT_EQ(canvas.SurfacePixel(50, 7), clRed);
  // The pen is parked far outside, so LineTo has to clip a segment that has both ends off the
  // surface.
  canvas.MovePenTo(50, -100000000);
  canvas.LineTo(50, 100000000);
  EXPECT_EQ(canvas.SurfacePixel(50, 0), clRed);
  EXPECT_EQ(canvas.SurfacePixel(50, 49), clRed);
  // Clipping affects what is drawn, not the pen position, which keeps the full end point for the
  // next LineTo.
  EXPECT_EQ(canvas.BoundCanvas()->PenPos(), Point(50, 100000000));
  // A diagonal clipped at the limit keeps its direction where it is visible.
  canvas.LineFromTo(-100000000, -100000000, 100000000, 100000000);
  EXPECT_EQ(canvas.SurfacePixel(20, 20), clRed);

  canvas.CanvasBrush()->SetColor(clBlue);
  // Without an outline the pixels checked below can have come from the fill alone.
  canvas.CanvasPen()->SetStyle(psClear);
  const TPoint far[] = {{10, 20}, {300000000, 20}, {300000000, 30}, {10, 30}};
  canvas.Polygon(far);
  EXPECT_EQ(canvas.SurfacePixel(11, 25), clBlue);
  EXPECT_EQ(canvas.SurfacePixel(99, 25), clBlue);
  EXPECT_EQ(canvas.SurfacePixel(5, 25), clWhite);
  canvas.Rectangle(-900000000, 40, 900000000, 45);
  EXPECT_EQ(canvas.SurfacePixel(0, 41), clBlue);
  // Polyline draws with the pen, so it must be visible again.
  canvas.CanvasPen()->SetStyle(psSolid);
  const TPoint path[] = {{0, 48}, {50, 48}, {100000000, 48}};
  canvas.Polyline(path);
  EXPECT_EQ(canvas.SurfacePixel(99, 48), clRed);
}

}  // namespace
