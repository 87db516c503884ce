// Edges, frame controls and brush copies in the classic look; the embedded
// bitmap and data resources; pictures decoded from bytes of any format (a
// TIFF written here by hand).
#include <gtest/gtest.h>

#include "gfx_test_util.h"
#include "platform/gfx/framectl.h"
#include "platform/gfx/resources.h"

namespace {

// Draws classic edges, frame controls and brush copies onto small surfaces and probes single
// pixels against the current system colours, so the expectations follow the colour table instead
// of fixed values. The later tests look up embedded bitmaps and registered data by name, and
// decode a TIFF assembled byte by byte in memory. Registered data and the visual style switch
// outlive a single call, so the tests that change them put them back.
TColor Sys(int index) { return static_cast<TColor>(GetSysColor(index)); }

TEST(FrameControls, EdgesDrawTheirRingsAndAdjust) {
  struct {
    unsigned edge;
    TColor outerTL, outerBR, innerTL;
  } cases[] = {
      {EDGE_RAISED, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNHIGHLIGHT)},
      {EDGE_SUNKEN, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW)},
      {EDGE_ETCHED, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNHIGHLIGHT)},
  };
  for (const auto& c : cases) {
    TSurface s(20, 20);
    TRect r = Rect(2, 2, 18, 18);
    // Lime is used by none of the expected pixels, so finding it in the brush afterwards shows
    // that DrawEdge restored the caller's colour.
    s.C->Brush()->SetColor(clLime);
    EXPECT_TRUE(DrawEdge(s.C, r, c.edge, BF_RECT | BF_ADJUST | BF_MIDDLE));
    // Two rings of one pixel each are taken off every side: 2 becomes 4 and 18 becomes 16.
    EXPECT_EQ(r, Rect(4, 4, 16, 16)) << c.edge;
    EXPECT_EQ(s(2, 10), c.outerTL) << c.edge;
    // Right and bottom are exclusive, so a rectangle ending at 18 has its outer right ring in
    // column 17.
    EXPECT_EQ(s(17, 10), c.outerBR) << c.edge;
    EXPECT_EQ(s(3, 10), c.innerTL) << c.edge;
    EXPECT_EQ(s(10, 10), Sys(COLOR_BTNFACE)) << c.edge;
    EXPECT_EQ(s(1, 1), clWhite);
    EXPECT_EQ(s.C->Brush()->Color(), clLime);  // brush given back
  }
  TSurface s(20, 20);
  TRect r = Rect(2, 2, 18, 18);
  DrawEdge(s.C, r, EDGE_RAISED, BF_LEFT);  // one side only, no adjust
  EXPECT_EQ(r, Rect(2, 2, 18, 18));
  EXPECT_NE(s(2, 10), clWhite);
  EXPECT_EQ(s(17, 10), clWhite);
}

TEST(FrameControls, CheckRadioPushAndArrows) {
  // Draws one control on a fresh 16 x 16 surface, so no state carries over between calls, and
  // hands back the pixel at (8, 8) through c. That pixel lies on the check mark, radio dot or
  // arrow when there is one, and on the background otherwise.
  auto centre = [](unsigned kind, unsigned state, TColor& c) {
    TSurface s(16, 16);
    TRect r = Rect(0, 0, 16, 16);
    EXPECT_TRUE(DrawFrameControl(s.C, r, kind, state));
    c = s(8, 8);
    return s.Inked(0, 0, 16, 16);
  };
  TColor on, off;
  centre(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED, on);
  centre(DFC_BUTTON, DFCS_BUTTONCHECK, off);
  EXPECT_EQ(on, Sys(COLOR_WINDOWTEXT));
  EXPECT_EQ(off, Sys(COLOR_WINDOW));
  centre(DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED, on);
  centre(DFC_BUTTON, DFCS_BUTTONRADIO, off);
  EXPECT_EQ(on, Sys(COLOR_WINDOWTEXT));
  EXPECT_EQ(off, Sys(COLOR_WINDOW));
  centre(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE | DFCS_CHECKED, on);
  EXPECT_EQ(on, Sys(COLOR_BTNSHADOW));
  // An arrow's tip is in the middle of the face.
  centre(DFC_SCROLL, DFCS_SCROLLCOMBOBOX, on);
  EXPECT_EQ(on, Sys(COLOR_BTNTEXT));
  centre(DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE, on);
  EXPECT_EQ(on, Sys(COLOR_BTNSHADOW));

  TSurface s(30, 20);
  TRect r = Rect(0, 0, 30, 20);
  DrawFrameControl(s.C, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
  // DFCS_ADJUSTRECT shrinks the caller's rectangle to the area inside the two-pixel border, so r
  // has to be set again before the next control is drawn.
  EXPECT_EQ(r, Rect(2, 2, 28, 18));
  EXPECT_EQ(s(0, 0), Sys(COLOR_3DLIGHT));
  EXPECT_EQ(s(29, 19), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(s(15, 10), Sys(COLOR_BTNFACE));
  TSurface p(30, 20);
  r = Rect(0, 0, 30, 20);
  DrawFrameControl(p.C, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_EQ(p(0, 0), Sys(COLOR_BTNSHADOW));
  // A control kind that is not handled is reported by a false result.
  EXPECT_FALSE(DrawFrameControl(p.C, r, DFC_CAPTION, 0));
}

TEST(FrameControls, BrushCopyReplacesOneColour) {
  TBitmap src(3, 2, pf32bit);
  src.Canvas()->Brush()->SetColor(clTeal);
  src.Canvas()->FillRect(Rect(0, 0, 3, 2));
  src.Canvas()->SetPixels(1, 0, clRed);
  TSurface s(10, 10);
  s.C->Brush()->SetColor(clYellow);
  // Source pixels equal to the last argument take the target's brush colour and the others are
  // copied. Source (1, 0) is red and lands on (5, 4); its teal neighbours turn yellow. Column 7
  // and row 6 lie just past the exclusive edges and stay white.
  BrushCopy(s.C, Rect(4, 4, 7, 6), &src, Rect(0, 0, 3, 2), clTeal);
  EXPECT_EQ(s(4, 4), clYellow);
  EXPECT_EQ(s(5, 4), clRed);
  EXPECT_EQ(s(6, 5), clYellow);
  EXPECT_EQ(s(7, 5), clWhite);
  EXPECT_EQ(s(4, 6), clWhite);
}

TEST(Resources, NodeGlyphsAndData) {
  struct {
    const char* name;
    int size;
  } glyphs[] = {{"ASGLEAFCLOSE", 12}, {"asgleafopen", 12}, {"XPNODEC", 10}, {"XPNODEO", 10}};
  for (const auto& g : glyphs) {
    auto b = LoadResourceBitmap(g.name);
    ASSERT_TRUE(b) << g.name;
    EXPECT_EQ(b->Width(), g.size);
    EXPECT_EQ(b->Height(), g.size);
  }
  EXPECT_EQ(LoadResourceBitmap("NOSUCH"), nullptr);
  // The spin arrows: rows of 1, 3, 5 and 7 black pixels.
  auto up = LoadResourceBitmap("PsgSpinUp"), down = LoadResourceBitmap("PsgSpinDown");
  ASSERT_TRUE(up && down);
  EXPECT_EQ(up->Width(), 9);
  EXPECT_EQ(up->Height(), 6);
  // The two arrows mirror each other: up widens from row 1 down to row 4, down widens from row 4
  // up to row 1. For row 2 both must hold 2 * 2 + 1 = 5 black pixels.
  for (int row = 0; row < 4; ++row) {
    int upInk = 0, downInk = 0;
    for (int x = 0; x < 9; ++x) {
      upInk += At(*up, x, 1 + row) == clBlack;
      downInk += At(*down, x, 4 - row) == clBlack;
    }
    EXPECT_EQ(upInk, 2 * row + 1);
    EXPECT_EQ(downInk, 2 * row + 1);
  }
  EXPECT_EQ(At(*up, 0, 0), clTeal);
  auto open = LoadResourceBitmap("ASGLEAFOPEN"), close = LoadResourceBitmap("ASGLEAFCLOSE");
  EXPECT_EQ(At(*open, 5, 4), clWhite);  // minus: no vertical stroke
  EXPECT_EQ(At(*close, 5, 4), clBlack);

  std::vector<uint8_t> bytes;
  EXPECT_FALSE(FindResourceData("LOGO", bytes));
  // Registered, found and removed under three different spellings, which shows that each of these
  // calls ignores case. Removing it also keeps the entry from being seen by later tests in the
  // same process.
  RegisterResourceData("Logo", {1, 2, 3});
  EXPECT_TRUE(FindResourceData("LOGO", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  UnregisterResourceData("logo");
  EXPECT_FALSE(FindResourceData("Logo", bytes));
}

// A 2 x 1 grey-scale TIFF: black, white (little-endian, uncompressed, one strip).
std::vector<uint8_t> TinyTiff() {
  // The header is the little-endian mark, the number 42 and the offset of the first directory, 8,
  // which is directly after these eight bytes.
  std::vector<uint8_t> b{'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](int v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  const int entries = 9;
  // The pixels follow the directory: 8 header bytes, 2 for the entry count, 9 * 12 for the entries
  // and 4 for the next-directory offset make 122. The count in entries must match the calls below,
  // or this offset and the directory are both wrong.
  const uint32_t pixels = 8 + 2 + entries * 12 + 4;
  u16(entries);
  // Each entry takes 12 bytes: tag, type, a count of one and a four-byte value field. Type 3 is a
  // 16-bit value, padded with two zero bytes to fill the field; type 4 uses all four. TIFF wants
  // the tags in ascending order, so a new entry belongs at its sorted place.
  auto entry = [&](int tag, int type, uint32_t value) {
    u16(tag);
    u16(type);
    u32(1);
    if (type == 3) {
      u16(static_cast<int>(value));
      u16(0);
    } else u32(value);
  };
  entry(256, 3, 2);       // width
  entry(257, 3, 1);       // height
  entry(258, 3, 8);       // bits per sample
  entry(259, 3, 1);       // no compression
  entry(262, 3, 1);       // black is zero
  entry(273, 4, pixels);  // strip offset
  entry(277, 3, 1);       // samples per pixel
  entry(278, 3, 1);       // rows per strip
  entry(279, 4, 2);       // strip bytes
  // A next-directory offset of zero ends the chain, so the file holds one picture.
  u32(0);
  b.push_back(0);
  b.push_back(255);
  return b;
}

TEST(DecodeImage, TiffAndGarbage) {
  const auto tiff = TinyTiff();
  EXPECT_EQ(ImageBytesFormat(tiff), "tiff");
  auto b = DecodeImageBytes(tiff);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 2);
  EXPECT_EQ(b->Height(), 1);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), clBlack);
  EXPECT_EQ(b->Canvas()->Pixels(1, 0), clWhite);
  // Unknown and empty input both give a null result without an exception, and the format name of
  // unknown bytes is an empty string.
  EXPECT_EQ(DecodeImageBytes({1, 2, 3, 4}), nullptr);
  EXPECT_EQ(DecodeImageBytes({}), nullptr);
  EXPECT_EQ(ImageBytesFormat({1, 2, 3, 4}), "");
}

TEST(VisualStyleSetting, OffByDefault) {
  EXPECT_FALSE(VisualStylesActive());
  SetVisualStylesActive(true);
  EXPECT_TRUE(VisualStylesActive());
  // The switch is global, so it is turned off again for the tests that follow. The EXPECT above
  // does not leave the test when it fails, so this line is still reached.
  SetVisualStylesActive(false);
}

}  // namespace
