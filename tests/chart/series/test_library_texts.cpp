// The two groups of the chart library's texts: each is filled by the start-up
// of the library it belongs to, as listed, and emptied by its release at
// program end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chart/core/canvas_routines.h"
#include "chart/core/texts.h"

namespace {

// The texts of a group that read as listed, and how many the group has.
struct TListed {
  int Count = 0;
  int AsListed = 0;
  int Empty = 0;
};

void Count(TListed& r, const std::string& Text, const char* Literal) {
  ++r.Count;
  r.AsListed += Text == Literal;
  r.Empty += Text.empty();
}

#define ZV_CHECK_TEXT(Name, Literal) Count(r, Name, Literal);
TListed BaseTexts() {
  TListed r;
  ZV_GRAF_BASE_TEXTS(ZV_CHECK_TEXT)
  return r;
}

TListed ExtendedTexts() {
  TListed r;
  ZV_GRAF_EXTRA_TEXTS(ZV_CHECK_TEXT)
  return r;
}
#undef ZV_CHECK_TEXT

TEST(LibraryTextGroups, EachGroupIsFilledByItsOwnLibrarysStartUpAndEmptiedByItsRelease) {
  struct TGroup {
    const char* Name;
    std::function<TListed()> Texts;
    int Count;
    std::function<void()> Release;
    // The start-up that fills the group again, and one that must not.
    std::function<void()> OwnStartUp;
    std::function<void()> OtherStartUp;
  };
  const auto coreStartUp = [] {
    GrafCanvasUnitShutdown();
    GrafCanvasUnitStartup();
  };
  const TGroup groups[] = {
      {"base", BaseTexts, 271, ReleaseLibraryTexts,
       [&] {
         NativeExtension = "grf";
         coreStartUp();
       },
       nullptr},
      // The series library's start-up ran before the test; run again here
      // through its routine. The core's start-up leaves the group alone.
      {"extended", ExtendedTexts, 220, ReleaseExtraLibraryTexts, SetExtraLibraryTexts, coreStartUp},
  };
  for (const TGroup& g : groups) {
    SCOPED_TRACE(g.Name);
    TListed t = g.Texts();
    EXPECT_EQ(t.Count, g.Count);
    EXPECT_EQ(t.AsListed, t.Count) << "filled at start-up as listed";
    g.Release();
    t = g.Texts();
    EXPECT_EQ(t.Empty, t.Count) << "emptied by the release";
    if (g.OtherStartUp) {
      g.OtherStartUp();
      EXPECT_EQ(g.Texts().Empty, t.Count) << "filled by another library's start-up";
    }
    g.OwnStartUp();
    EXPECT_EQ(g.Texts().AsListed, t.Count);
  }
  // The base release takes the extension and the texts built from it too.
  ReleaseLibraryTexts();
  EXPECT_TRUE(NativeExtension.empty());
  EXPECT_TRUE(GrafMsgNativeFilter.empty());
  EXPECT_TRUE(GrafMsgLibraryNotice.empty());
  NativeExtension = "grf";
  coreStartUp();
  EXPECT_EQ(GrafMsgNativeFilter, "GrafChart files (*.grf)|*.grf");
  // Extended texts read as listed, carriage returns and degree signs kept.
  EXPECT_EQ(GrafMsgExRotationDElevationD, "Rotation: %d\xC2\xB0 Elevation: %d\xC2\xB0");
  EXPECT_EQ(GrafMsgExZoomD, "Zoom: %d %%");
  EXPECT_EQ(GrafMsgExMomentumDivision, "Momentum\rDivision");
}

}  // namespace
