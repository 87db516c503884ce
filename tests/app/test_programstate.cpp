// Tests of the program-wide state: empty at start, one-based arrays and the update mirror paths.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/state/programstate.h"

namespace {

// The state as the program finds it, taken while the test program starts,
// before any test sets a model or a binding (the variables are constant
// initialised, so they hold their start values by then).
const struct {
  TRefine* Refinement;
  TRietveld* Model;
  TPlotData* LoadedData;
  TTransformation* Transformation;
  std::string WorkFolder;
  int UserMenuCount;
  std::string FirstInstrumentTitle;
  bool QuickStartUpdate;
} AtStart{Refinement, Model,         LoadedData,           Transformation,
          WorkFolder, UserMenuCount, Instruments[1].Title, RunOptions.QSUpdate};

TEST(ProgramState, StartsEmpty) {
  EXPECT_EQ(AtStart.Refinement, nullptr);
  EXPECT_EQ(AtStart.Model, nullptr);
  EXPECT_EQ(AtStart.LoadedData, nullptr);
  EXPECT_EQ(AtStart.Transformation, nullptr);
  EXPECT_TRUE(AtStart.WorkFolder.empty());
  EXPECT_EQ(AtStart.UserMenuCount, 0);
  EXPECT_EQ(AtStart.FirstInstrumentTitle, "");
  EXPECT_FALSE(AtStart.QuickStartUpdate);
}

TEST(ProgramState, OneBasedArraysRefuseIndexesOutsideTheirRange) {
  Instruments[20].Wave1 = 1.5;
  EXPECT_EQ(Instruments[20].Wave1, 1.5);
  // 0 is no number at all (Instruments[0] does not compile); one past the
  // end is refused where it is given.
  EXPECT_EQ(Instruments.NumberOf(0), std::nullopt);
  EXPECT_EQ(Instruments.NumberOf(21), std::nullopt);
  EXPECT_EQ(Instruments.NumberOf(20), TInstrumentNo(20));
  EXPECT_THROW(Instruments[21], std::out_of_range);
  EXPECT_NO_THROW(UserMenuItems[100]);
  EXPECT_THROW(UserMenuItems[101], std::out_of_range);
  Instruments[20] = TInstrument();
}

TEST(ProgramState, UpdateMirrorPaths) {
  const std::string common = "/pub/physics/neutron/rietveld/Zelvora_KORV95/updates/";
  EXPECT_EQ(UpdateMirrorPath(0), common);
  EXPECT_EQ(UpdateMirrorPath(7), "/var/spool/ftp" + common);
  EXPECT_EQ(UpdateMirrorPath(-1), "/var/spool/ftp" + common);
  EXPECT_EQ(UpdateMirrorPath(1), UpdateMirrorPath(4));
  EXPECT_EQ(UpdateMirrorPath(3).rfind("/pub/xtallography/", 0), 0u);
  for (int i = 1; i <= 4; ++i) {
    const std::string p = UpdateMirrorPath(i);
    EXPECT_EQ(p.substr(p.size() - common.size()), common);
    EXPECT_NE(p.find("/ftp-mirror/velmo" + common), std::string::npos) << i;
  }
  EXPECT_NE(UpdateMirrorHost(0), UpdateMirrorHost(5));
  EXPECT_EQ(UpdateMirrorHost(5), UpdateMirrorHost(9));
}

}  // namespace
