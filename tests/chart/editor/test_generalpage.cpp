// The chart editor's General page: zoom settings and their enabling,
// scrolling, margins with the percent rule, and the cursor.
#include <gtest/gtest.h>

#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/pages/general_page.h"
#include "dialogtest.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Drives the chart editor's General page through its own controls and checks that the settings
// reach the chart, and that dependent controls are enabled or disabled to match. The fixture's
// base supplies the host form, the chart and the sheet; Open builds the page on them and embeds
// it. Whatever a test wants the page to show at the start is therefore set on the chart before
// Open.
class GeneralPageTest : public editorhost::TEditorHostTest {
protected:
  GeneralPageTest()
      : TEditorHostTest({.Form = {30, 30, 600, 300}, .Chart = {0, 0, 200, 200}, .Sheet = {200, 0, 390, 250}}) {}
  TFormGrafGeneral* Open() {
    auto* page = new TFormGrafGeneral(Host.get(), Chart);
    EmbedFormInSheet(page, Sheet);
    return page;
  }
};

TEST_F(GeneralPageTest, UntickingAllowDisablesTheOtherZoomControls) {
  TFormGrafGeneral* page = Open();
  const char* zoomControls[] = {"CBAnimatedZoom", "SEAniZoomSteps", "UDAniZoomSteps", "EMinPix",     "UDMinPix",
                                "BZoomPen",       "BZoomColor",     "CBDir",          "CBZoomMouse", "CBUpLeft"};
  auto* allow = Find<TCheckBox>(page, "CBAllowZoom");
  EXPECT_TRUE(allow->Checked());
  for (const char* c : zoomControls) EXPECT_TRUE(Find<TControl>(page, c)->Enabled()) << c;
  // Setting the box from code works like a user's click: the chart's zoom setting follows at once,
  // and the listed controls, all enabled until now, go off together.
  allow->SetChecked(false);
  EXPECT_FALSE(Chart->Zoom()->Allow());
  for (const char* c : zoomControls) EXPECT_FALSE(Find<TControl>(page, c)->Enabled()) << c;
  allow->SetChecked(true);
  Find<TEdit>(page, "SEAniZoomSteps")->SetText("20");
  EXPECT_EQ(Chart->Zoom()->AnimatedSteps(), 20);
  Find<TComboBox>(page, "CBDir")->UserSelected(1);
  EXPECT_EQ(Chart->Zoom()->Direction(), tzdVertical);
  Find<TCheckBox>(page, "CBUpLeft")->SetChecked(true);
  EXPECT_TRUE(Chart->Zoom()->UpLeftZooms());
}

TEST_F(GeneralPageTest, PercentMarginsStayBelowAHundredTogether) {
  Chart->SetMarginLeft(60);
  TFormGrafGeneral* page = Open();
  auto* right = Find<TEdit>(page, "SERightMa");
  EXPECT_EQ(Find<TEdit>(page, "SELeftMa")->Text(), "60");
  // 60 on the left and 45 on the right would make 105 percent, so the chart and the up-down both
  // stay at 3. With 39 the sum is 99, just under the limit, and the value is taken.
  right->SetText("45");
  EXPECT_EQ(Chart->MarginRight(), 3);  // refused
  EXPECT_EQ(Find<TUpDown>(page, "UDRightMa")->Position(), 3);
  right->SetText("39");
  EXPECT_EQ(Chart->MarginRight(), 39);
  Find<TComboBox>(page, "CBMarUnits")->UserSelected(1);
  EXPECT_EQ(Chart->MarginUnits(), muPixels);
  // Pixel margins have no sum to keep under 100: the range becomes 2000 either way, and the 45
  // refused above is accepted beside the same left margin of 60.
  EXPECT_EQ(Find<TUpDown>(page, "UDRightMa")->Max(), 2000);
  EXPECT_EQ(Find<TUpDown>(page, "UDRightMa")->Min(), -2000);
  right->SetText("45");
  EXPECT_EQ(Chart->MarginRight(), 45);  // pixels: taken
  Find<TEdit>(page, "SETopMa")->SetText("150");
  EXPECT_EQ(Chart->MarginTop(), 150);
}

TEST_F(GeneralPageTest, ScrollingAndCursor) {
  Chart->SetCursor(crGrafHand);
  TFormGrafGeneral* page = Open();
  auto* cursor = Find<TComboBox>(page, "CBCursor");
  EXPECT_EQ(cursor->Items()->Strings(cursor->ItemIndex()), "GrafHand");
  cursor->UserSelected(cursor->Items()->IndexOf("Cross"));
  EXPECT_EQ(Chart->Cursor(), crCross);
  EXPECT_EQ(Chart->SavedCursor, crCross);
  auto* panning = Find<TRadioGroup>(page, "RGPanning");
  EXPECT_EQ(panning->ItemIndex(), pmBoth);
  panning->SetItemIndex(pmNone);
  EXPECT_EQ(Chart->AllowPanning(), pmNone);
  // With panning off the choice of scroll button is disabled; vertical panning alone is enough to
  // bring it back.
  EXPECT_FALSE(Find<TControl>(page, "CBScrollMouse")->Enabled());
  panning->SetItemIndex(pmVertical);
  EXPECT_TRUE(Find<TControl>(page, "CBScrollMouse")->Enabled());
  Find<TComboBox>(page, "CBScrollMouse")->UserSelected(2);
  EXPECT_EQ(Chart->ScrollMouseButton(), mbMiddle);
}

}  // namespace
