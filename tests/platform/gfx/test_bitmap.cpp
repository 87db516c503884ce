// Bitmaps, pixel formats, files and the picture registry.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "gfx_test_util.h"
#include "platform/gfx/metafile.h"

// Writes pixels through the canvas and reads them through ScanLine rows, or the other way round,
// so both views of a bitmap must agree. At, the usual probe, steps four bytes per pixel, so
// pictures loaded from files are brought to pfDevice before it is used. The file tests save and
// load under fixed names in the temporary folder, mostly through TPicture, and also check what
// remains of a picture when loading fails.
TEST(GfxBitmap, NewPixelsAreWhiteAndResizeKeepsWhatFits) {
  TBitmap b(4, 3);
  EXPECT_EQ(At(b, 3, 2), clWhite);
  b.Canvas()->SetPixels(1, 1, clRed);
  b.SetSize(8, 8);
  EXPECT_EQ(At(b, 1, 1), clRed);
  EXPECT_EQ(At(b, 7, 7), clWhite);
  b.SetSize(1, 1);
  EXPECT_EQ(b.Width(), 1);
  // One row is left after the shrink, so row 1, valid a moment ago, must throw instead of giving
  // out a pointer.
  EXPECT_THROW(b.ScanLine(1), EInvalidGraphicOperation);
  b.SetSize(0, 5);
  EXPECT_TRUE(b.Empty());
}

// Width and height are set one at a time: a side set while the other is
// still 0 is kept, and the pixels come when both are above 0.
TEST(GfxBitmap, EachSideIsKeptUntilBothMakeThePicture) {
  struct TStep {
    char Side;  // 'W' or 'H'
    int Value;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    int W, H;
  };
  const TCase Cases[] = {
      {"width first", {{'W', 12}, {'H', 7}}, 12, 7},
      {"height first", {{'H', 7}, {'W', 12}}, 12, 7},
      {"width changed while empty", {{'W', 3}, {'W', 12}, {'H', 7}}, 12, 7},
      {"a side back to 0 keeps the other", {{'W', 12}, {'H', 7}, {'H', 0}, {'H', 5}}, 12, 5},
      {"only a width", {{'W', 12}}, 12, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBitmap b;
    // The steps run in order on one bitmap. In the fourth case 12 x 7 loses its height and is
    // empty, the width 12 is remembered, and height 5 then gives 12 x 5.
    for (const TStep& S : C.Steps) (S.Side == 'W' ? b.SetWidth(S.Value) : b.SetHeight(S.Value));
    EXPECT_EQ(b.Width(), C.W);
    EXPECT_EQ(b.Height(), C.H);
    EXPECT_EQ(b.Empty(), C.W == 0 || C.H == 0);
    // An empty bitmap has no rows, so even row 0 throws, and the pixel probes below are skipped.
    if (b.Empty()) {
      EXPECT_THROW(b.ScanLine(0), EInvalidGraphicOperation);
      continue;
    }
    b.Canvas()->SetPixels(C.W - 1, C.H - 1, clRed);
    EXPECT_EQ(At(b, C.W - 1, C.H - 1), clRed);
    EXPECT_EQ(At(b, 0, 0), clWhite);
  }
  // A copy of a picture with only a width keeps it.
  TBitmap half, copy;
  half.SetWidth(9);
  // Assign has to carry the width although there are no pixels to copy; the height alone then
  // makes 9 x 4.
  copy.Assign(&half);
  copy.SetHeight(4);
  EXPECT_EQ(copy.Width(), 9);
  EXPECT_FALSE(copy.Empty());
}

TEST(GfxBitmap, ScanLinesUseTheDeviceLayoutOfEachFormat) {
  struct Case {
    TPixelFormat Format;
    // Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes, so 16; at 16 bits they
    // take 10, so 12.
    int BytesPerLine;  // for a width of 5
  } cases[] = {{pf1bit, 4}, {pf4bit, 4}, {pf8bit, 8}, {pf15bit, 12}, {pf16bit, 12}, {pf24bit, 16}, {pf32bit, 20}};
  for (const Case& c : cases) {
    TBitmap b(5, 2, c.Format);
    EXPECT_EQ(b.BytesPerScanLine(), c.BytesPerLine) << c.Format;
    EXPECT_EQ(b.PixelFormat(), c.Format);
    ASSERT_NE(b.ScanLine(1), nullptr);
  }
  TBitmap b(2, 1, pf24bit);
  b.Canvas()->SetPixels(0, 0, static_cast<TColor>(RGB(10, 20, 30)));
  const uint8_t* row = b.ScanLine(0);
  EXPECT_EQ(row[0], 30);  // blue, green, red
  EXPECT_EQ(row[1], 20);
  EXPECT_EQ(row[2], 10);
  uint8_t* w = b.ScanLine(0);
  // Three bytes per pixel put pixel 1 at bytes 3 to 5; the canvas must see what is written through
  // the row pointer.
  w[3] = 255;  // pixel 1 blue
  w[4] = 0;
  w[5] = 0;
  EXPECT_EQ(b.Canvas()->Pixels(1, 0), clBlue);

  // Nine pixels spill into a second byte. The leftmost pixel is the highest bit, so pixel 8 is bit
  // 0x80 of byte 1.
  TBitmap m(9, 1, pf1bit);
  m.ScanLine(0)[0] = 0x80;  // only the first pixel set: white
  m.ScanLine(0)[1] = 0x00;
  EXPECT_EQ(m.Canvas()->Pixels(0, 0), clWhite);
  EXPECT_EQ(m.Canvas()->Pixels(1, 0), clBlack);
  m.Canvas()->SetPixels(8, 0, clWhite);
  EXPECT_EQ(m.ScanLine(0)[1] & 0x80, 0x80);  // the row is padded to 32 bits

  TBitmap f(3, 1, pf4bit);
  // The high four bits are the left pixel.
  f.ScanLine(0)[0] = 0x9C;  // palette entries 9 (red) and 12 (blue)
  f.ScanLinesChanged();
  EXPECT_EQ(f.Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(f.Canvas()->Pixels(1, 0), clBlue);
}

TEST(GfxBitmap, FilesRoundTripThroughTheRegistry) {
  std::string dir = TestTempDir();
  TBitmap b(7, 5, pf24bit);
  b.Canvas()->SetPixels(2, 3, clFuchsia);
  for (const char* ext : {"bmp", "png"}) {
    std::string file = dir + "/roundtrip." + ext;
    TPicture out;
    out.SetGraphic(&b);
    out.SaveToFile(file);
    TPicture in;
    in.LoadFromFile(file);
    ASSERT_NE(in.Graphic(), nullptr) << ext;
    EXPECT_EQ(in.Width(), 7);
    TBitmap back;
    back.Assign(in.Graphic());
    // A loaded bitmap may keep 24 bits per pixel, which At would misread.
    back.SetPixelFormat(pfDevice);
    EXPECT_EQ(At(back, 2, 3), clFuchsia) << ext;
    EXPECT_EQ(At(back, 0, 0), clWhite) << ext;
  }
  // Reads the file left by the loop above; loaded directly, it keeps its own pixel format.
  TBitmap bmp;
  bmp.LoadFromFile(dir + "/roundtrip.bmp");
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  // The lookup takes an extension with or without its dot, and in capitals.
  EXPECT_NE(dynamic_cast<TJPEGImage*>(TPicture::CreateGraphicForExtension(".JPG").get()), nullptr);
  EXPECT_NE(dynamic_cast<TIcon*>(TPicture::CreateGraphicForExtension("ico").get()), nullptr);
  EXPECT_NE(TPicture::GraphicFilter().Text().find("*.png"), std::string::npos);
}

TEST(GfxBitmap, BadFilesReportErrorsAndKeepThePicture) {
  std::string dir = TestTempDir();
  TPicture p;
  TBitmap b(3, 3);
  p.SetGraphic(&b);
  {
    // The block closes the stream, so the bytes are in the file before it is loaded.
    std::ofstream f(dir + "/broken.bmp", std::ios::binary);
    f << "BM this is not a bitmap";
  }
  EXPECT_THROW(p.LoadFromFile(dir + "/broken.bmp"), EInvalidGraphic);
  EXPECT_EQ(p.Width(), 3);
  try {
    // This file is not created here, so the extension is judged before the file is opened.
    p.LoadFromFile(dir + "/picture.xyz");
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.xyz)");
  }
  EXPECT_THROW(p.LoadFromFile(dir + "/missing.png"), EFOpenError);
  EXPECT_EQ(p.Width(), 3);
  TGIFImage gif;
  TMemoryStream m;
  EXPECT_THROW(gif.SaveToStream(m), EInvalidGraphicOperation);
}

TEST(GfxBitmap, TransparentBitmapsKeyOutTheirColour) {
  TBitmap sprite(4, 4);
  sprite.Canvas()->Brush()->SetColor(clLime);
  sprite.Canvas()->FillRect({0, 0, 4, 4});
  sprite.Canvas()->SetPixels(1, 1, clRed);
  sprite.SetTransparent(true);
  EXPECT_EQ(sprite.TransparentColor(), clLime);  // bottom-left pixel
  TSurface s(10, 10);
  s.C->Brush()->SetColor(clBlue);
  s.C->FillRect({0, 0, 10, 10});
  // Sprite pixel (1, 1) lands on (4, 4) and stays red; the lime pixel (0, 0) lands on (3, 3) and
  // leaves the blue.
  s.C->Draw(3, 3, &sprite);
  EXPECT_EQ(s(4, 4), clRed);
  EXPECT_EQ(s(3, 3), clBlue);
  sprite.SetTransparent(false);
  s.C->StretchDraw({0, 0, 8, 8}, &sprite);
  EXPECT_EQ(s(0, 0), clLime);
  EXPECT_EQ(s(3, 3), clRed);  // pixel (1, 1) doubled
}
