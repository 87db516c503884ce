// The extended panel: background, back image, zoom settings and frame.
#include <gtest/gtest.h>

#include "chart/core/test_panel_support.h"
#include "chart/core/utilities.h"

namespace {

// The bitmap is a local that is gone on return, while the tests paint later, so nothing here may
// keep a pointer to it. BackImage() makes the image on first use, which is why no test has to
// create one before calling this.
void SetImage(TTestPanel& panel, int w, int h, TGrafBackImageMode mode) {
  TBitmap image(w, h);
  image.Canvas()->Brush()->SetColor(clRed);
  image.Canvas()->FillRect(Rect(0, 0, w, h));
  panel.BackImage()->SetGraphic(&image);
  panel.SetBackImageMode(mode);
}

// The order of the checks matters: painting and the inside and transparency getters must leave the
// panel without a back image, so they come first, and HasBackImage() is asked again after them.
TEST(PanelBackImage, CreatedOnlyWhenAskedFor) {
  TTestPanel panel;
  panel.Pass();
  panel.PaintBackground(Rect(0, 0, 400, 250));
  EXPECT_FALSE(panel.HasBackImage());
  EXPECT_FALSE(panel.BackImageInside());
  EXPECT_FALSE(panel.BackImageTransp());
  EXPECT_FALSE(panel.HasBackImage());
  // Unlike the two getters above, reading the mode makes the back image, as the next check shows.
  EXPECT_EQ(panel.BackImageMode(), pbmStretch);
  EXPECT_TRUE(panel.HasBackImage());
  // Transparency needs a graphic.
  panel.SetBackImageTransp(true);
  EXPECT_FALSE(panel.BackImageTransp());
  SetImage(panel, 4, 4, pbmTile);
  panel.SetBackImageTransp(true);
  EXPECT_TRUE(panel.BackImageTransp());
  panel.SetBackImageInside(true);
  EXPECT_TRUE(panel.BackImageInside());
  // Null removes the back image altogether instead of leaving an empty one.
  panel.SetBackImage(nullptr);
  EXPECT_FALSE(panel.HasBackImage());
}

// Assigning a back image brings its placement along with the picture; a
// plain picture brings only the picture.
TEST(PanelBackImage, AssignCopiesTheSettingsOfABackImage) {
  TBitmap image(3, 2);
  TBackImage source;
  source.SetGraphic(&image);
  source.SetInside(true);
  source.SetLeft(5);
  source.SetTop(7);
  source.SetMode(pbmCustom);
  TBackImage target;
  target.Assign(&source);
  EXPECT_TRUE(target.Inside());
  EXPECT_EQ(target.Left(), 5);
  EXPECT_EQ(target.Top(), 7);
  EXPECT_EQ(target.Mode(), pbmCustom);
  EXPECT_EQ(target.Width(), 3);

  TPicture plain;
  TBitmap other(4, 4);
  plain.SetGraphic(&other);
  // Only the picture changes here: the width goes from 3 to 4, while the offset and the mode taken
  // from the first source stay.
  target.Assign(&plain);
  EXPECT_EQ(target.Width(), 4);
  EXPECT_EQ(target.Left(), 5);
  EXPECT_EQ(target.Mode(), pbmCustom);
}

TEST(PanelBackImage, SettingsRepaintThePanel) {
  TTestPanel panel;
  // Makes the image before the log is cleared, so that only the setters below are counted.
  panel.BackImage();
  panel.Rec->Clear();
  panel.BackImage()->SetMode(pbmTile);
  panel.BackImage()->SetMode(pbmTile);
  panel.BackImage()->SetLeft(3);
  // Three setter calls give two repaints, because the second SetMode repeats the value already
  // held.
  EXPECT_EQ(panel.Rec->Count("MarkDirty"), 2);
}

TEST(PanelBackImage, Modes) {
  struct Case {
    const char* name;
    int w, h;
    TGrafBackImageMode mode;
    // Null when a case needs no more than an image and a mode; otherwise it runs after the image
    // is set and before the log is cleared, so its own calls are not compared.
    std::function<void(TTestPanel&)> setup;
    std::vector<std::string> calls;  // drawing calls, in order
  };
  // The target rectangle is 100 wide and 60 high. Tiles of 40 by 25 start at x 10, 50, 90 and y
  // 20, 45, 70, nine in all, the last ones cut by the clip. Centring a 20 by 10 image gives 10 +
  // (100 - 20) / 2 = 50 and 20 + (60 - 10) / 2 = 45; for 200 by 100 the same sum goes negative,
  // giving -40 and 0. An offset counts from the top-left corner: 10 + 5 = 15 and 20 - 3 = 17.
  const Case cases[] = {
      {"stretched into the rectangle", 7, 5, pbmStretch, nullptr, {"StretchDraw(10,20,110,80,7,5)"}},
      {"tiles from the top-left corner",
       40,
       25,
       pbmTile,
       nullptr,
       {"ClipToRect(10,20,110,80)", "DrawGraphic(10,20,40,25)", "DrawGraphic(50,20,40,25)", "DrawGraphic(90,20,40,25)",
        "DrawGraphic(10,45,40,25)", "DrawGraphic(50,45,40,25)", "DrawGraphic(90,45,40,25)", "DrawGraphic(10,70,40,25)",
        "DrawGraphic(50,70,40,25)", "DrawGraphic(90,70,40,25)", "RemoveClipRegion()"}},
      {"centred",
       20,
       10,
       pbmCenter,
       nullptr,
       {"ClipToRect(10,20,110,80)", "EraseBackground(10,20,110,80)", "DrawGraphic(50,45,20,10)", "RemoveClipRegion()"}},
      {"centred and larger than the rectangle: clipped",
       200,
       100,
       pbmCenter,
       nullptr,
       {"ClipToRect(10,20,110,80)", "EraseBackground(10,20,110,80)", "DrawGraphic(-40,0,200,100)",
        "RemoveClipRegion()"}},
      {"at an offset",
       20,
       10,
       pbmCustom,
       [](TTestPanel& p) {
         p.BackImage()->SetLeft(5);
         p.BackImage()->SetTop(-3);
       },
       {"ClipToRect(10,20,110,80)", "EraseBackground(10,20,110,80)", "DrawGraphic(15,17,20,10)", "RemoveClipRegion()"}},
      {"no clip when clipping is not allowed",
       60,
       60,
       pbmTile,
       [](TTestPanel& p) {
         // With both settings no clip calls may appear, and the second tile, from 70 to 130, runs
         // past the right edge at 110. One row is enough, since 20 + 60 already reaches the
         // bottom.
         p.IsPrinting = true;
         ClipOnPrinter = false;
       },
       {"DrawGraphic(10,20,60,60)", "DrawGraphic(70,20,60,60)"}},
  };
  for (const Case& c : cases) {
    // A new panel for each case keeps offsets and the printing flag from leaking into the next
    // one.
    TTestPanel panel;
    SetImage(panel, c.w, c.h, c.mode);
    if (c.setup) c.setup(panel);
    panel.Rec->Clear();
    panel.DrawBackImage(Rect(10, 20, 110, 80), 0);
    std::vector<std::string> calls;
    // Calls whose names begin with Suspend or Resume are left out, so the expected lists hold only
    // drawing and clipping.
    for (const std::string& s : IntLog(*panel.Rec))
      if (s.rfind("Suspend", 0) != 0 && s.rfind("Resume", 0) != 0) calls.push_back(s);
    EXPECT_EQ(calls, c.calls) << c.name << "\n" << panel.Rec->Dump(0);
    // ClipOnPrinter is not a member of the panel, so a case that clears it would change the cases
    // and tests after it unless it is put back here.
    ClipOnPrinter = true;
  }
  // An empty image draws nothing and does not loop.
  TTestPanel panel;
  // A tile of no width would never move the tiling on towards the right edge, so returning from
  // DrawBackImage at all is part of what is checked.
  TBitmap empty;
  panel.BackImage()->SetGraphic(&empty);
  panel.SetBackImageMode(pbmTile);
  panel.Rec->Clear();
  panel.DrawBackImage(Rect(10, 20, 110, 80), 0);
  EXPECT_EQ(panel.Rec->Count("DrawGraphic"), 0);
}

TEST(PanelBackground, ShadowFillImageAndFrame) {
  TTestPanel panel;
  // The shadow takes its 4 pixels from the right and bottom of the panel: 400 - 4 = 396 and 250 -
  // 4 = 246 bound the colour, the image and the frame in the list below.
  panel.Shadow()->SetUniformSize(4);
  panel.Shadow()->SetSmooth(false);
  SetImage(panel, 10, 10, pbmStretch);
  panel.Rec->Clear();
  panel.PaintBackground(Rect(0, 0, 400, 250));
  std::vector<std::string> calls;
  for (const std::string& s : IntLog(*panel.Rec))
    if (s.rfind("Suspend", 0) != 0 && s.rfind("Resume", 0) != 0) calls.push_back(s);
  // The order is compared as well as the calls: the image has to come after the panel colour,
  // which would otherwise cover it, and the frame comes last so that it stays on top.
  const std::vector<std::string> expected = {
      "FillRect(0,0,400,250)",                           // the parent's colour under the shadow corner
      "Rectangle(4,246,400,251)",                        // shadow below
      "Rectangle(396,4,401,251)",                        // shadow to the right
      "EraseBackground(0,0,396,246)",                    // the panel colour
      "StretchDraw(0,0,396,246,10,10)",                  // the back image
      "DrawFrame3D(0,0,396,246,-16777196,-16777200,1)",  // the raised bevel
  };
  EXPECT_EQ(calls, expected) << panel.Rec->Dump(0);
}

TEST(PanelBackground, GradientIsDrawnEvenOnPaperButColourAndBevelsAreNot) {
  TTestPanel panel;
  panel.IsPrinting = true;
  panel.Rec->Clear();
  panel.PaintBackground(Rect(0, 0, 400, 250));
  EXPECT_EQ(panel.Rec->Count("EraseBackground"), 0);
  EXPECT_EQ(panel.Rec->Count("DrawFrame3D"), 0);
  panel.Gradient()->SetVisible(true);
  panel.Rec->Clear();
  panel.PaintBackground(Rect(0, 0, 400, 250));
  EXPECT_EQ(panel.Rec->Count("GradientFill"), 1);
  EXPECT_EQ(panel.Rec->Count("DrawFrame3D"), 0);
  // This flag outlives the panel, so it is put back straight after the paint. The gradient is
  // hidden again so that the background painted is the plain colour.
  PrintPanelBackground = true;
  panel.Gradient()->SetVisible(false);
  panel.Rec->Clear();
  panel.PaintBackground(Rect(0, 0, 400, 250));
  PrintPanelBackground = false;
  EXPECT_EQ(panel.Rec->Count("EraseBackground"), 1);
  EXPECT_EQ(panel.Rec->Count("DrawFrame3D"), 1);
}

TEST(PanelZoom, AssignKeepsTheTargetsThresholds) {
  TGrafZoom a, b;
  a.SetAllow(false);
  a.SetAnimated(true);
  a.SetAnimatedSteps(3);
  a.SetDirection(tzdVertical);
  a.SetKeyShift({ssCtrl});
  a.SetMouseButton(mbMiddle);
  a.SetMinimumPixels(40);
  a.SetUpLeftZooms(true);
  a.Pen()->SetColor(clRed);
  // Gives the target a brush of its own, so that the assignment has something to remove.
  b.Brush();
  b.Assign(&a);
  EXPECT_FALSE(b.Allow());
  EXPECT_TRUE(b.Animated());
  EXPECT_EQ(b.AnimatedSteps(), 3);
  EXPECT_EQ(b.Direction(), tzdVertical);
  EXPECT_EQ(b.KeyShift(), (TShiftState{ssCtrl}));
  EXPECT_EQ(b.MouseButton(), mbMiddle);
  EXPECT_EQ(b.Pen()->Color(), clRed);
  EXPECT_FALSE(b.HasBrush());  // the source had none
  // The source holds 40 here and true for UpLeftZooms; the target keeps its 16 and false.
  EXPECT_EQ(b.MinimumPixels(), 16);
  EXPECT_FALSE(b.UpLeftZooms());
  // Zoom pen and brush defaults.
  TGrafZoom z;
  EXPECT_EQ(z.Pen()->Color(), clWhite);
  EXPECT_EQ(z.Brush()->Color(), clWhite);
  EXPECT_EQ(z.Brush()->Style(), bsClear);
}

TEST(PanelZoom, FrameIsDrawnInNotXorSoTwiceRestoresTheScreen) {
  TTestPanel panel;
  panel.SetColor(clSilver);
  panel.Zoom()->StartAt(10, 10);
  panel.Zoom()->EndX = 60;
  panel.Zoom()->EndY = 40;
  panel.Rec->Clear();
  panel.DrawZoomFrame();
  // Level 0 holds the calls made from outside the canvas, so anything the canvas calls within
  // itself is not counted.
  const auto rects = panel.Rec->CallsOf("Rectangle", 0);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].ToString(), "Rectangle(10,10,60,40)");
  EXPECT_EQ(rects[0].PenMode, pmNotXor);
  EXPECT_EQ(rects[0].BrushStyle, bsClear);
  // The white pen xor the inverted panel colour is the panel colour, which
  // not-xor turns white over the panel's own colour.
  EXPECT_EQ(rects[0].PenColor, clSilver);
  // On pixels: twice restores what was there.
  panel.Rec->BindSurface();
  // The checks so far read recorded calls; from here on a real surface is painted and read back.
  TCanvas* s = panel.Rec->Surface()->Canvas();
  s->Brush()->SetColor(clNavy);
  s->FillRect(Rect(0, 0, 100, 100));
  panel.DrawZoomFrame();
  // The point (10, 20) lies on the left edge of the frame. Not-xor of silver C0C0C0 with navy
  // 800000 gives BF3F3F, and doing it again with that result gives 800000 back.
  const TColor drawn = panel.Rec->SurfacePixel(10, 20);
  EXPECT_NE(drawn, clNavy);
  panel.DrawZoomFrame();
  EXPECT_EQ(panel.Rec->SurfacePixel(10, 20), clNavy);
}

// On a white panel the white pen would change nothing: the frame inverts
// what it crosses, and drawing it again still restores the screen.
TEST(PanelZoom, FrameOnAPanelOfThePensOwnColourInvertsThePixels) {
  TTestPanel panel;
  // Not-xor with a white pen leaves each pixel as it was, so the pen colour rule of the test above
  // would give an invisible frame here.
  panel.SetColor(clWhite);
  panel.Zoom()->StartAt(10, 10);
  panel.Zoom()->EndX = 60;
  panel.Zoom()->EndY = 40;
  panel.Rec->BindSurface();
  TCanvas* s = panel.Rec->Surface()->Canvas();
  s->Brush()->SetColor(clWhite);
  s->FillRect(Rect(0, 0, 100, 100));
  s->Brush()->SetColor(clRed);
  // Red starts at x 40, so the top edge of the frame crosses from white into red and (45, 10)
  // tests a second colour under the same frame.
  s->FillRect(Rect(40, 0, 100, 100));
  panel.DrawZoomFrame();
  EXPECT_EQ(panel.Rec->SurfacePixel(10, 20), clBlack);
  EXPECT_EQ(panel.Rec->SurfacePixel(45, 10), static_cast<TColor>(0xFFFFFF ^ clRed));
  EXPECT_EQ(panel.Rec->SurfacePixel(30, 20), clWhite);  // inside: clear brush
  panel.DrawZoomFrame();
  EXPECT_EQ(panel.Rec->SurfacePixel(10, 20), clWhite);
  EXPECT_EQ(panel.Rec->SurfacePixel(45, 10), clRed);
}

TEST(PanelZoom, RevertZoomFiresTheEvent) {
  TTestPanel panel;
  int undone = 0;
  panel.OnUndoZoom = [&](TObject* sender) {
    EXPECT_EQ(sender, &panel);
    ++undone;
  };
  // Set by hand, as no zoom has taken place; RevertZoom has to clear it, tell the handler once and
  // ask for one repaint.
  panel.ZoomedIn = true;
  panel.Rec->Clear();
  panel.RevertZoom();
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(panel.ZoomedIn);
  EXPECT_EQ(panel.Rec->Count("MarkDirty"), 1);
}

TEST(PanelZoom, DragState) {
  TZoomPanning z;
  z.StartAt(50, 60);
  EXPECT_TRUE(z.Active);
  // The drag went left and down, so only the x pair is out of order: 50 and 10 are swapped, while
  // 60 and 70 stay.
  z.EndX = 10;
  z.EndY = 70;
  z.Normalize();
  EXPECT_EQ(z.StartX, 10);
  EXPECT_EQ(z.EndX, 50);
  EXPECT_EQ(z.StartY, 60);
  EXPECT_EQ(z.EndY, 70);
}

TEST(ExtendedPanel, AssignCopiesImageGradientPanningAndZoom) {
  TTestPanel a, b;
  SetImage(a, 3, 2, pbmCenter);
  a.Gradient()->SetVisible(true);
  a.Gradient()->SetStartColor(clRed);
  a.SetAllowPanning(pmVertical);
  a.Zoom()->SetAllow(false);
  a.SetMarginTop(9);
  b.Assign(&a);
  // Asked before BackImage(), which would make an empty image and hide a failed copy.
  ASSERT_TRUE(b.BackImageAssigned());
  EXPECT_EQ(b.BackImage()->Width(), 3);
  EXPECT_EQ(b.BackImageMode(), pbmCenter);
  EXPECT_TRUE(b.Gradient()->Visible());
  EXPECT_EQ(b.Gradient()->StartColor(), clRed);
  EXPECT_EQ(b.AllowPanning(), pmVertical);
  EXPECT_FALSE(b.Zoom()->Allow());
  EXPECT_EQ(b.MarginTop(), 9);
  // The first assignment gives this panel an image and a gradient, so the second one, from a
  // source stripped of both, has to take them away again.
  TTestPanel c;
  c.Assign(&b);
  b.SetBackImage(nullptr);
  b.SetGradient(nullptr);
  c.Assign(&b);
  EXPECT_FALSE(c.HasBackImage());
  EXPECT_FALSE(c.HasGradient());
}

}  // namespace
