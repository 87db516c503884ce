// Rich-hint pictures: PNG and TIFF files stretched into the target and
// their sizes noted, bitmaps at their own size with the bottom-left colour
// transparent, the events of Assign, and the hint content's copies.
#include <gtest/gtest.h>

#include "grid/support/hint_info.h"
#include "grid/support/hint_picture.h"
#include "platform/rtl/streams.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// Pictures are written to a temporary directory, loaded back through the picture class and drawn
// on 32-bit bitmaps whose pixels are then read. Save makes the files from a painted bitmap, so
// each test knows the colour to expect at a given point. The TIFF is instead built byte by byte
// and loaded from a stream. The remaining tests count events and compare copies with their source.
struct GdiPictures : ::testing::Test {
  TTempDir Dir;
  void SetUp() override { guitest::EnsureGui(); }
  // A file of the picture in the format of the graphic class.
  template <class G>
  std::string Save(const char* name, int w, int h, TColor fill, TColor corner) {
    TBitmap b(w, h, pf32bit);
    b.Canvas()->Brush()->SetColor(fill);
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    // Two opposite corners take the second colour: the bottom-left one decides what is
    // transparent, the top-right one shows that equal pixels elsewhere vanish too. Passing the
    // same colour twice gives a plain picture.
    b.Canvas()->SetPixels(0, h - 1, corner);
    b.Canvas()->SetPixels(w - 1, 0, corner);
    G g;
    g.Assign(&b);
    const std::string file = Dir.File(name);
    g.SaveToFile(file);
    return file;
  }
};

std::unique_ptr<TBitmap> White(int w, int h) {
  auto t = std::make_unique<TBitmap>(w, h, pf32bit);
  t->Canvas()->Brush()->SetColor(clWhite);
  t->Canvas()->FillRect(Rect(0, 0, w, h));
  return t;
}

TEST_F(GdiPictures, PngIsStretchedAndItsSizeNoted) {
  TGDIPPicture p;
  int clears = 0, changes = 0;
  p.OnClear = [&](TObject*) { ++clears; };
  p.OnChange = [&](TObject*) { ++changes; };
  p.LoadFromFile(Save<TPngImage>("a.png", 10, 5, clRed, clRed));
  EXPECT_FALSE(p.Empty());
  // The load raises each event once, even though the picture was empty before it.
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(p.Width(), 0);  // known after drawing
  TBitmap t(120, 60, pf32bit);
  t.Canvas()->Brush()->SetColor(clWhite);
  t.Canvas()->FillRect(Rect(0, 0, 120, 60));
  p.Draw(t.Canvas(), Rect(0, 0, 100, 50));
  EXPECT_EQ(p.Width(), 10);
  EXPECT_EQ(p.Height(), 5);
  // 10 x 5 is stretched tenfold to 100 x 50. The right and bottom edges are exclusive, so (99, 49)
  // is the last pixel covered, while x = 100 and y = 50 are already outside.
  EXPECT_EQ(t.Canvas()->Pixels(99, 49), clRed);
  EXPECT_EQ(t.Canvas()->Pixels(100, 49), clWhite);
  EXPECT_EQ(t.Canvas()->Pixels(50, 50), clWhite);
}

TEST_F(GdiPictures, BitmapAtItsSizeWithTheBottomLeftColourTransparent) {
  TGDIPPicture p;
  p.LoadFromFile(Save<TBitmap>("b.bmp", 6, 4, clLime, clBlue));
  TBitmap t(40, 40, pf32bit);
  t.Canvas()->Brush()->SetColor(clYellow);
  t.Canvas()->FillRect(Rect(0, 0, 40, 40));
  p.Draw(t.Canvas(), Rect(2, 3, 40, 40));
  // Drawn from (2, 3), the 6 x 4 bitmap covers x 2 to 7 and y 3 to 6. Its bottom-left corner
  // therefore lands on (2, 6) and its top-right on (7, 3).
  EXPECT_EQ(t.Canvas()->Pixels(3, 4), clLime);
  EXPECT_EQ(t.Canvas()->Pixels(2, 6), clYellow);  // the bottom-left pixel's colour is transparent
  EXPECT_EQ(t.Canvas()->Pixels(7, 3), clYellow);  // so is every blue pixel
  EXPECT_EQ(t.Canvas()->Pixels(8, 4), clYellow);  // its own size only
  // Unlike the PNG, a bitmap leaves the noted size at 0 even after drawing.
  EXPECT_EQ(p.Width(), 0);
}

TEST_F(GdiPictures, TiffAndUnreadableBytes) {
  // A 2 x 1 grey-scale TIFF written by hand: black, white.
  std::vector<uint8_t> b{'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
  // Appends one 12-byte directory entry, low byte first: tag, type, a count of 1 and the value.
  // Only the low 16 bits of the value are written, so it must stay below 65536.
  auto entry = [&](int tag, int type, uint32_t v) {
    const uint8_t e[12] = {static_cast<uint8_t>(tag),
                           static_cast<uint8_t>(tag >> 8),
                           static_cast<uint8_t>(type),
                           0,
                           1,
                           0,
                           0,
                           0,
                           static_cast<uint8_t>(v),
                           static_cast<uint8_t>(v >> 8),
                           0,
                           0};
    b.insert(b.end(), e, e + 12);
  };
  // The pixels follow the 8-byte header, the 2-byte entry count, nine entries and the 4-byte
  // offset of a next directory: 10 + 108 + 4 = 122. Adding an entry means changing the 9 here and
  // in the header bytes.
  const uint32_t pixels = 10 + 9 * 12 + 4;
  // TIFF wants the entries in ascending order of tag.
  entry(256, 3, 2);
  entry(257, 3, 1);
  entry(258, 3, 8);
  entry(259, 3, 1);
  entry(262, 3, 1);
  entry(273, 4, pixels);
  entry(277, 3, 1);
  entry(278, 3, 1);
  entry(279, 4, 2);
  // Four zero bytes say that no further directory follows; then come the two pixels, 0 and 255.
  b.insert(b.end(), {0, 0, 0, 0, 0, 255});
  TGPImage image(b);
  EXPECT_EQ(image.RawFormat(), 8);
  EXPECT_EQ(image.ImageWidth(), 2);
  TMemoryStream m;
  m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  TGDIPPicture p;
  p.LoadFromStream(m);
  auto t = White(10, 10);
  p.Draw(t->Canvas(), Rect(0, 0, 10, 10));
  // Each source pixel fills about half the width. The samples lie near the outer edges, away from
  // the middle where scaling may blend the two.
  EXPECT_EQ(t->Canvas()->Pixels(1, 5), clBlack);
  EXPECT_EQ(t->Canvas()->Pixels(8, 5), clWhite);
  EXPECT_EQ(p.Width(), 2);

  TGPImage garbage({1, 2, 3, 4});
  EXPECT_EQ(garbage.RawFormat(), 0);
  EXPECT_EQ(garbage.ImageWidth(), 0);
  EXPECT_EQ(garbage.GetLastStatus(), GpUnknownImageFormat);
  TGDIPPicture g;
  TMemoryStream gm;
  gm.WriteBuffer("\x01\x02\x03\x04", 4);
  g.LoadFromStream(gm);
  auto u = White(10, 10);
  g.Draw(u->Canvas(), Rect(0, 0, 10, 10));  // draws nothing
  EXPECT_EQ(u->Canvas()->Pixels(5, 5), clWhite);
  g.LoadFromFile(Dir.File("missing.png"));
  EXPECT_TRUE(g.Empty());
}

TEST_F(GdiPictures, AssignEvents) {
  TGDIPPicture a, b;
  a.LoadFromFile(Save<TPngImage>("c.png", 3, 3, clRed, clRed));
  int clears = 0, changes = 0;
  b.OnClear = [&](TObject*) { ++clears; };
  b.OnChange = [&](TObject*) { ++changes; };
  b.Assign(&a);
  EXPECT_FALSE(b.Empty());
  EXPECT_EQ(b.Data(), a.Data());
  EXPECT_EQ(changes, 1);
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
  EXPECT_TRUE(b.Data().empty());
  EXPECT_EQ(changes, 2);
  // Checked only after both calls: together they raise OnClear once, while each of them raises
  // OnChange.
  EXPECT_EQ(clears, 1);
  TBitmap other(2, 2);
  a.Assign(&other);  // another class: keeps the data, reports empty
  EXPECT_TRUE(a.Empty());
  EXPECT_FALSE(a.Data().empty());
  TMemoryStream out;
  b.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);
}

TEST_F(GdiPictures, HintInfoCopiesLines) {
  TPlusHintInfo a, b;
  a.SetTitle("Title");
  a.Notes()->Add("one");
  a.Notes()->Add("two");
  a.SetShowHelp(true);
  a.WideTitle = "\u03A9";
  a.Picture()->LoadFromFile(Save<TPngImage>("d.png", 3, 3, clRed, clRed));
  b.Assign(&a);
  // Added after the copy, so a count of 2 in b proves that the lines were copied and not shared.
  a.Notes()->Add("three");
  EXPECT_EQ(b.Title(), "Title");
  EXPECT_EQ(b.Notes()->Count(), 2);
  EXPECT_TRUE(b.ShowHelp());
  EXPECT_EQ(b.WideTitle, "\u03A9");
  EXPECT_FALSE(b.Picture()->Empty());
  TPersistent other;
  b.Assign(&other);  // ignored
  EXPECT_EQ(b.Title(), "Title");
  // Published: the notes and the picture too, and the picture's OnClear.
  std::vector<std::string> names;
  for (const TPropInfo* p : TPlusHintInfo::StaticClass().Properties()) names.push_back(p->Name);
  // The comparison includes the order. WideTitle is copied by Assign but is not among the
  // published properties.
  EXPECT_EQ(names, (std::vector<std::string>{"Title", "Notes", "Picture", "ShowHelp"}));
  const TClassInfo* picture = GetClassInfo(b.Picture());
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture->FindProperty("OnClear"), nullptr);
}

}  // namespace
