// Pictures a stored chart carries: the back image with its settings, and the
// pictures of chart brushes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/testseries.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Every pixel of a graphic as blue-green-red-alpha words.
std::vector<uint32_t> PixelsOf(const TGraphic* g) {
  // Works on a 32-bit copy, so pictures of different classes and pixel formats can be compared and
  // the one passed in is not converted.
  TBitmap b;
  b.Assign(g);
  b.SetPixelFormat(pf32bit);
  std::vector<uint32_t> r;
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* row = b.ScanLine(y);
    // The top byte is widened to unsigned before the shift, because as an int a value of 128 or
    // more would be shifted into the sign bit.
    for (int x = 0; x < b.Width(); ++x)
      r.push_back(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t(row[4 * x + 3]) << 24);
  }
  return r;
}

// A small picture whose pixels all differ.
template <class G>
std::unique_ptr<G> Picture(int w, int h, int seed) {
  // The third byte makes the pixels differ: it falls by one per pixel in reading order, so a 9 by
  // 6 picture runs from 250 down to 197. The bytes wrap at 256, so this holds for up to 256
  // pixels. The seed shifts the first byte and so tells pictures apart.
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(seed + 20 * x);
      row[3 * x + 1] = static_cast<uint8_t>(40 * y);
      row[3 * x + 2] = static_cast<uint8_t>(250 - x - w * y);
    }
  }
  auto g = std::make_unique<G>();
  g->Assign(&b);
  return g;
}

// Writes two digits per byte, high half first. Reading the bytes as unsigned keeps those above 127
// from giving a negative index.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string r;
  for (unsigned char b : bytes) {
    r += digits[b >> 4];
    r += digits[b & 15];
  }
  return r;
}

void SaveAndLoad(TChart* from, TChart* into, bool asText) {
  if (asText) {
    TextToComponent(ComponentToText(from), into);
    return;
  }
  TMemoryStream s;
  WriteComponentToStream(s, from);
  // Writing leaves the position at the end, so without going back to the start the reader would
  // find nothing.
  s.SetPosition(0);
  ReadComponentFromStream(s, into);
}

// The chart member is built before the constructor body runs, but the classes are registered
// before anything is written or read. Several of these exist in one test, so registration is
// repeated. The name is the one the hand-written text below uses.
struct TPictureChart {
  TPictureChart() {
    RegisterTestChartClasses();
    chart.SetName("Chart1");
  }
  TChart chart{nullptr};
};

}  // namespace

TEST(ChartPictures, BackImageAndBrushImageComeBackWithTheirSettings) {
  // Two graphic classes are used, so the class has to come back along with the pixels.
  const auto back = Picture<TBitmap>(9, 6, 10);
  const auto wall = Picture<TPngImage>(5, 4, 90);
  for (bool asText : {false, true}) {
    TPictureChart s;
    TChart& chart = s.chart;
    chart.SetBackImage(nullptr);
    chart.BackImage()->SetGraphic(back.get());
    chart.SetBackImageMode(pbmCustom);
    chart.SetBackImageInside(true);
    chart.BackImage()->SetLeft(3);
    chart.BackImage()->SetTop(-4);
    // Comes after SetGraphic, because the setting does not hold on a back image without a graphic.
    chart.SetBackImageTransp(true);
    chart.BackWall()->Brush()->Image()->SetGraphic(wall.get());
    if (asText) {
      const std::string text = ComponentToText(&chart);
      EXPECT_NE(text.find("BackImage.Data = {"), std::string::npos) << text;
      EXPECT_NE(text.find("BackWall.Brush.Image.Data = {"), std::string::npos) << text;
    }

    TPictureChart t;
    TChart& loaded = t.chart;
    SaveAndLoad(&chart, &loaded, asText);
    // Has to come before BackImage(), which makes an image when there is none.
    ASSERT_TRUE(loaded.BackImageAssigned()) << asText;
    TGraphic* g = loaded.BackImage()->Graphic();
    EXPECT_EQ(g->ClassName(), "TBitmap");
    EXPECT_EQ(PixelsOf(g), PixelsOf(back.get())) << asText;
    EXPECT_EQ(loaded.BackImageMode(), pbmCustom);
    EXPECT_TRUE(loaded.BackImageInside());
    EXPECT_EQ(loaded.BackImage()->Left(), 3);
    EXPECT_EQ(loaded.BackImage()->Top(), -4);
    EXPECT_TRUE(loaded.BackImageTransp()) << asText;  // read after the picture it applies to
    ASSERT_TRUE(loaded.BackWall()->Brush()->HasImage());
    TGraphic* w = loaded.BackWall()->Brush()->Image()->Graphic();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ClassName(), "TPngImage");
    EXPECT_EQ(PixelsOf(w), PixelsOf(wall.get())) << asText;
  }
}

TEST(ChartPictures, AChartWithoutPicturesWritesNoPictureEntries) {
  TPictureChart untouched;
  TPictureChart emptyOnes;  // back image and brush picture made, but holding nothing
  emptyOnes.chart.BackImage();
  emptyOnes.chart.BackWall()->Brush()->Image();
  emptyOnes.chart.Legend()->Brush()->Image()->Bitmap();
  for (TChart* chart : {&untouched.chart, &emptyOnes.chart}) {
    // Searching for the bare word catches every entry with it in its name, for the back image and
    // the brushes alike.
    const std::string text = ComponentToText(chart);
    EXPECT_EQ(text.find("Image"), std::string::npos) << text;
  }
  // Writing makes no back image.
  EXPECT_FALSE(untouched.chart.HasBackImage());
}

TEST(ChartPictures, DamagedPictureDataIsAReadErrorAndKeepsThePicture) {
  const auto back = Picture<TBitmap>(4, 4, 0);
  // The frame around the data is sound: a length byte of 7, the class name, then the four-byte
  // count 9, low byte first, which matches the nine characters of "BM broken". The failure
  // therefore comes from the bitmap data itself. The explicit lengths 8 and 4 are needed because a
  // plain C string would end at the first zero byte.
  const std::string damaged = Hex(std::string("\x07TBitmap", 8) + std::string("\x09\0\0\0", 4) + "BM broken");
  const struct {
    const char* property;
    // A plain function pointer, so the lambdas capture nothing and must return exactly TPicture*;
    // the first one names its return type to convert the back image pointer.
    TPicture* (*picture)(TChart&);
  } cases[] = {
      {"BackImage.Data", [](TChart& c) -> TPicture* { return c.BackImage(); }},
      {"BackWall.Brush.Image.Data", [](TChart& c) { return c.BackWall()->Brush()->Image(); }},
  };
  for (const auto& c : cases) {
    TPictureChart s;
    c.picture(s.chart)->SetGraphic(back.get());
    const std::string text = std::string("object Chart1: TChart\n  ") + c.property + " = {" + damaged + "}\nend\n";
    EXPECT_THROW(TextToComponent(text, &s.chart), EReadError) << c.property;
    // The picture is fetched again after the exception, so this looks at what the chart holds now
    // and not at a pointer from before the read.
    TGraphic* g = c.picture(s.chart)->Graphic();
    ASSERT_NE(g, nullptr) << c.property;
    EXPECT_EQ(PixelsOf(g), PixelsOf(back.get())) << c.property;
  }
}
