// Tests of the chart library's base texts: the native file texts and the listed literals.
#include <gtest/gtest.h>

#include "chart/core/canvas_routines.h"
#include "chart/core/texts.h"

namespace {

class LibraryTexts : public ::testing::Test {
protected:
  void SetUp() override { GrafCanvasUnitStartup(); }
  void TearDown() override {
    NativeExtension = "grf";
    SetLibraryTexts();
  }
};

TEST_F(LibraryTexts, NativeFileTextsFollowTheExtension) {
  EXPECT_EQ(NativeFilterFragment(), "(*.grf)|*.grf");
  EXPECT_EQ(GrafMsgNativeFilter, "GrafChart files (*.grf)|*.grf");
  EXPECT_EQ(GrafMsgInvalidNativeFile, "Invalid Chart in *.grf file");
  EXPECT_EQ(GrafMsgWrongNativeFormat, "Wrong *.grf file format");
  EXPECT_EQ(GrafMsgEmptyNativeFile, "Empty *.grf file");

  NativeExtension = "zch";
  SetLibraryTexts();
  EXPECT_EQ(GrafMsgNativeFilter, "GrafChart files (*.zch)|*.zch");
  EXPECT_EQ(GrafMsgInvalidNativeFile, "Invalid Chart in *.zch file");
}

TEST_F(LibraryTexts, LiteralsAsListed) {
  struct TCase {
    const std::string& Text;
    const char* Expected;
  };
  const TCase cases[] = {
      {GrafMsgAxisMinimumValueMustBeMaximum, "Axis Minimum Value must be <= Maximum"},
      {GrafMsgValueOfTotal, "%s of %s"},
      {GrafMsgValueOfTotalTwoLines, "%s\rof %s"},
      {GrafMsgDefaultPercentFormat, "##0.## %"},
      {GrafMsgDefaultValueFormat, "#,##0.###"},
      {GrafMsgDefaultExpFormat, "#.0 \"x10\" E+0"},
      {GrafMsgDefaultFontName, "Arial"},
      {GrafMsgDefaultFontSize, "8"},
      {GrafMsgMonospacedFontName, "Courier New"},
      {GrafMsgHorizontalBar, "Horizontal\rBar"},
      {GrafMsgLine, "Line"},
      {GrafMsgGalleryLine, "Line"},
      {GrafMsgSubFoot, "SubFoot"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Text, c.Expected);
  // A caption broken with a carriage return keeps it.
  EXPECT_NE(GrafMsgHorizontalBar.find('\r'), std::string::npos);
}

TEST_F(LibraryTexts, EveryBaseTextIsFilledAsListed) {
  int base = 0;
#define ZV_COUNT_BASE(Name, Literal) \
  ++base; \
  EXPECT_EQ(Name, Literal) << #Name;
  ZV_GRAF_BASE_TEXTS(ZV_COUNT_BASE)
#undef ZV_COUNT_BASE
  // 271 literal base texts; with the four built from the extension and the
  // notice the base group has 276.
  EXPECT_EQ(base, 271);
  EXPECT_FALSE(GrafMsgLibraryNotice.empty());
}

}  // namespace
