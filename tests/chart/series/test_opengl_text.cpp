// Text on the GL canvas: placement by alignment, the glyph-list cache per
// font, extrusion and shadows (on the recording GL), and glyphs that show
// under Mesa.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/core/chart.h"
#include "chart/series/gl_canvas.h"
#include "chart/series/opengl_component.h"
#include "glshim.h"
#include "platform/gfx/bitmap.h"

namespace {

// Text is drawn through a canvas over a 400 by 300 bitmap, and the GL calls recorded by glshim are
// read back as strings, so the canvas tests check calls and their order rather than pixels. The
// log is shared state: the constructor clears it after setup, and tests clear it again before the
// step they measure. The conversion to Latin-1 is checked without a canvas. The last test draws a
// chart title on a bitmap and counts dark pixels instead of calls.
struct TTextCanvas {
  TTextCanvas() : target(400, 300) {
    glshim::Install();
    canvas.PrepareDrawing(target.Canvas(), &options, clWhite, false, Rect(0, 0, 400, 300));
    canvas.CanvasFont()->SetName("DejaVu Sans");
    canvas.CanvasFont()->SetSize(10);
    // Drops what the setup recorded, so that at(0) in a test means the first call of that test.
    glshim::Log.clear();
  }
  ~TTextCanvas() { UnloadOpenGLLibraries(); }
  // The translation that places the text (the first glTranslatef).
  std::string Placement() { return glshim::CallsOf("glTranslatef").at(0); }
  // PrepareDrawing hands the canvas pointers into target and options. Members are destroyed in
  // reverse order, so both must stay declared before the canvas.
  TBitmap target;
  TView3DOptions options{nullptr};
  TGLCanvas canvas;
};

// Builds the text that the log holds for whole-number arguments: (85, -62, 2) gives
// "glTranslatef(85,-62,2)".
std::string Translate(int x, int y, int z) {
  return "glTranslatef(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ")";
}

TEST(GLText, AlignmentMovesTheAnchor) {
  TTextCanvas s;
  // "iixxx" is 30 by 15 pixels: 0.55 x 30 and 0.7 x 15 lie half way, and go
  // to the even neighbour (16 and 10, not 17 and 11).
  const std::string text = "iixxx";
  const TSize e = s.target.Canvas()->TextExtent(text);
  ASSERT_EQ(e.cx, 30);
  ASSERT_EQ(e.cy, 15);
  struct Case {
    unsigned align;
    int dx, dy;
  };
  // The shift to the left is 0 for the plain case, 16 for 6, and for 2 the full width plus 2 (5 /
  // 2 is integer division), so 32. With 8 added the vertical shift of 10 falls away.
  const Case cases[] = {{0, 0, 10}, {6, -16, 10}, {2 + 8, -(30 + 5 / 2), 0}, {8, 0, 0}, {6 + 8, -16, 0}};
  for (const Case& c : cases) {
    s.canvas.SetTextAlignment(c.align);
    glshim::Log.clear();
    s.canvas.TextOut(100, 50, text);
    // The glyph lists of the first text come first; the placement follows them.
    const auto translations = glshim::CallsOf("glTranslatef");
    ASSERT_FALSE(translations.empty());
    // For alignment 6 this is x = 100 - 16 + 1 = 85 and y = -(50 + 10) - 2 = -62. The y is negated
    // because canvas rows count downwards.
    EXPECT_EQ(translations.back(), Translate(100 + c.dx + 1, -(50 + c.dy) - 2, 2)) << c.align;
    EXPECT_EQ(glshim::CallsOf("glCallLists").at(0), "glCallLists(5,5121,p)");
  }
}

TEST(GLText, OneEntryPerFaceAndStyleLeastRecentlyUsedGivesWay) {
  TTextCanvas s;
  s.canvas.TextOut(0, 0, "a");
  s.canvas.CanvasFont()->SetStyle(TFontStyles{fsUnderline});
  s.canvas.TextOut(0, 0, "a");
  ASSERT_EQ(s.canvas.FontCount(), 2);
  // Later expectations rest on these bases: the plain font owns the lists from 1000, the
  // underlined one those from 2000.
  EXPECT_EQ(s.canvas.FontBase(0), 1000u);
  EXPECT_EQ(s.canvas.FontBase(1), 2000u);
  // The same font again builds nothing.
  glshim::Log.clear();
  s.canvas.TextOut(0, 0, "b");
  EXPECT_FALSE(glshim::Called("glNewList"));
  // Ten fonts fill the cache; using the first again makes the second the
  // one that gives way to an eleventh.
  s.canvas.CanvasFont()->SetStyle(TFontStyles{});
  // Two entries exist already, so with room for ten the new names run from Font0 to Font7. The
  // loop ends only because each new name adds an entry.
  for (int size = 0; s.canvas.FontCount() < TGLCanvas::MaxGLFonts; ++size) {
    s.canvas.CanvasFont()->SetName("Font" + std::to_string(size));
    s.canvas.TextOut(0, 0, "a");
  }
  s.canvas.CanvasFont()->SetName("DejaVu Sans");
  s.canvas.TextOut(0, 0, "a");  // entry 0, used last
  glshim::Log.clear();
  s.canvas.CanvasFont()->SetName("Eleventh");
  s.canvas.TextOut(0, 0, "a");
  EXPECT_EQ(s.canvas.FontCount(), TGLCanvas::MaxGLFonts);
  EXPECT_EQ(glshim::CallsOf("glDeleteLists").at(0), "glDeleteLists(2000,225)");
  // The base lies 32 below 2000, so character 32, the space, lands on list 2000: the new font uses
  // the numbers of the one that gave way.
  EXPECT_EQ(glshim::CallsOf("glListBase").back(), "glListBase(1968)");
  glshim::Log.clear();
  s.canvas.DeleteFont();
  EXPECT_EQ(glshim::CallsOf("glDeleteLists").size(), static_cast<size_t>(TGLCanvas::MaxGLFonts));
  EXPECT_EQ(s.canvas.FontCount(), 0);
}

TEST(GLText, ExtrusionCullsWhileDrawingAndShadowDrawsTwice) {
  for (int extrusion : {0, 5}) {
    TTextCanvas s;
    s.canvas.FontExtrusion = extrusion;
    s.canvas.TextOut(0, 0, "x");
    EXPECT_EQ(glshim::Called("glEnable(2884)"), extrusion > 0) << extrusion;
    EXPECT_EQ(glshim::Called("glFrontFace(2305)"), extrusion > 0) << extrusion;
  }
  for (int shadowSize : {0, 2}) {
    TTextCanvas s;
    TGrafFont font(nullptr);
    font.Shadow()->SetHorizSize(shadowSize);
    font.Shadow()->SetVertSize(shadowSize);
    s.canvas.ApplyFont(&font);
    s.canvas.TextOut(0, 0, "x");
    EXPECT_EQ(glshim::CallsOf("glCallLists").size(), shadowSize ? 2u : 1u);
    if (shadowSize) {
      EXPECT_TRUE(glshim::Called("glTranslatef(0.06,-0.06,-0.1)"));
    }
  }
}

TEST(GLText, TextGoesToLatin1) {
  struct Case {
    const char* utf8;
    const char* latin1;
  };
  // Characters up to 255 become one byte (C3 A9 gives E9). A longer sequence gives a single
  // question mark, not one per byte, and a broken one does not swallow the character after it: C3
  // before "(" gives "?(".
  const Case cases[] = {{"abc", "abc"},    {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"}, {"\xE2\x82\xAC 5", "? 5"}, {"\xC3", "?"},
                        {"a\xC3(", "a?("}, {"\xF0\x9F\x98\x80!", "?!"},        {"\xC2\xB0", "\xB0"},      {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(Utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
}

TEST(GLText, TitleGlyphsShowUnderMesa) {
  SetOpenGLLibraryNames("", "");
  UnloadOpenGLLibraries();
  TChart chart(nullptr);
  chart.SetBounds(0, 0, 300, 200);
  chart.SetColor(clWhite);
  chart.Legend()->SetVisible(false);
  chart.Title()->Text()->SetText("MMMMMMMM");
  chart.Title()->Font()->SetColor(clBlack);
  chart.Title()->Font()->SetSize(14);
  TGrafOpenGL gl(nullptr);
  gl.SetActive(true);
  gl.SetGrafPanel(&chart);
  ASSERT_NE(gl.Canvas(), nullptr) << "no GL";
  TBitmap image(300, 200);
  chart.DrawOnCanvas(image.Canvas(), Rect(0, 0, 300, 200));
  // Shows that the title went through the GL canvas; dark pixels alone could not tell that.
  EXPECT_GT(gl.Canvas()->FontCount(), 0);
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 300; ++x) {
      const TColorRef c = ColorToRGB(image.Canvas()->Pixels(x, y));
      dark += GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
    }
  EXPECT_GT(dark, 40);
  gl.SetGrafPanel(nullptr);
}

}  // namespace
