// Comparing a toolbar picture exactly with its reviewed one, or writing it when asked to.
#include "toolbar_golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/colors.h"

namespace {
// Finds the folder of reference pictures, under ZELVORA_SOURCE_DIR if that is set and else beside
// this source file, and checks an image against one of them pixel by pixel. In update mode the
// image is saved there and the check ends as skipped. A failed ASSERT leaves only the helper, so
// the calling test runs on.
std::filesystem::path GoldenDir() {
  if (const char* src = std::getenv("ZELVORA_SOURCE_DIR")) return std::filesystem::path(src) / "tests/toolbar/golden";
  return std::filesystem::path(__FILE__).parent_path() / "golden";
}
}  // namespace

void ExpectSameAsToolbarGolden(TBitmap& image, const std::string& name) {
  const std::filesystem::path file = GoldenDir() / name;
  if (std::getenv("ZELVORA_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(file.parent_path());
    TPngImage png;
    png.Assign(&image);
    png.SaveToFile(file.string());
    GTEST_SKIP() << "wrote " << file;
  }
  TPicture picture;
  ASSERT_NO_THROW(picture.LoadFromFile(file.string())) << file;
  TBitmap golden;
  golden.Assign(picture.Graphic());
  // The sizes must agree before the loop, which uses the image's width and height to read both
  // pictures.
  ASSERT_EQ(golden.Width(), image.Width());
  ASSERT_EQ(golden.Height(), image.Height());
  int differing = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (ColorToRGB(image.Canvas()->Pixels(x, y)) != ColorToRGB(golden.Canvas()->Pixels(x, y))) ++differing;
  EXPECT_EQ(differing, 0) << "pixels differ from " << file;
}
