// Keyboard navigation, accelerators and scrolling of a view, without windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/application/syssettings.h"
#include "toolbar/views.h"

namespace {

// Drives a TTBView through its methods alone, with no window behind it. Each test adds its items
// to Root, then Popup builds a modal view over that tree. Viewers follow the order of adding, so
// Viewers(i) stands for the i-th item even when it is hidden or a separator. Keys and scrolling go
// in through KeyDown and Scroll, and the results are read back from Selected, DoneActionData and
// the viewers' own fields.
struct TViewInput : ::testing::Test {
  std::unique_ptr<TTBRootItem> Root = std::make_unique<TTBRootItem>(nullptr);
  TTBCustomItem* Add(const std::string& caption, bool enabled = true) {
    auto* i = new TTBItem(nullptr);
    i->SetCaption(caption);
    i->SetEnabled(enabled);
    Root->Add(i);
    return i;
  }
  std::unique_ptr<TTBView> Popup() {
    auto v = std::make_unique<TTBView>(nullptr, nullptr, Root.get(), nullptr, false, false, false);
    v->SetState(v->State() | vsModal);
    return v;
  }
};

namespace {

// A viewer that notes the brush it is given to paint with.
struct TBrushNotingViewer : TTBItemViewer {
  using TTBItemViewer::TTBItemViewer;
  void Paint(TCanvas* Canvas, const TRect& R, bool IsSelected, bool IsPushed, bool Shadow) override {
    // Noted before the base Paint runs, so brush changes made there don't count. A clear brush is
    // noted as clNone, since its colour would fill nothing.
    Brush = Canvas->Brush()->Style() == bsClear ? clNone : Canvas->Brush()->Color();
    TTBItemViewer::Paint(Canvas, R, IsSelected, IsPushed, Shadow);
  }
  // clDefault is none of the expected colours, so a viewer that was never painted fails the test.
  TColor Brush = clDefault;
};

struct TBrushNotingItem : TTBItem {
  using TTBItem::TTBItem;
  // Makes the view build the noting viewer for this item, which the test's static_cast of
  // Viewers(0) relies on.
  TTBItemViewer* NewViewer(TTBView* AView, int AGroupLevel) override {
    return new TBrushNotingViewer(AView, this, AGroupLevel);
  }
};

}  // namespace

// A selected menu item is filled with the menu highlight colour when menus
// are flat, else with the highlight colour; an unselected one not at all.
TEST_F(TViewInput, ASelectedMenuItemIsFilledWithTheMenuHighlightWhenMenusAreFlat) {
  auto* item = new TBrushNotingItem(nullptr);
  item->SetCaption("Open");
  Root->Add(item);
  const struct {
    bool Flat, Selected;
    TColor Brush;
  } cases[] = {{false, true, clHighlight}, {true, true, clMenuHighlight}, {true, false, clNone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Flat) + std::to_string(c.Selected));
    SystemSettings().FlatMenus = c.Flat;
    auto v = Popup();
    auto* viewer = static_cast<TBrushNotingViewer*>(v->Viewers(0));
    v->SetSelected(c.Selected ? viewer : nullptr);
    TBitmap canvas(200, 50);
    v->DrawItem(viewer, canvas.Canvas(), false);
    EXPECT_EQ(viewer->Brush, c.Brush);
  }
  // The settings outlive this test. EXPECT_EQ doesn't stop the loop, so a mismatch still gets
  // here.
  ResetSystemSettings();
}

TEST_F(TViewInput, AcceleratorsUniqueSharedAndFirstLetters) {
  Add("&Open");
  Add("&Options");
  Add("&Save");
  Add("Print");
  Add("&Delete", false);
  Add("E&xit");
  auto v = Popup();
  bool unique = false;
  struct TCase {
    char Key;
    bool AccelOnly;
    int Expected;  // viewer index, -1 none
    bool Unique;
  };
  // With no selection, o gives the first of Open and Options, index 0, and is not unique. p
  // matches Print by its first letter, but not when AccelOnly is set; e finds nothing because the
  // marked letter of Exit is x. The disabled Delete is still found.
  const TCase cases[] = {
      {'s', false, 2, true}, {'S', false, 2, true},   {'o', false, 0, false},
      {'p', false, 3, true}, {'p', true, -1, false},  {'d', false, 4, true},
      {'x', false, 5, true}, {'e', false, -1, false}, {' ', false, -1, false},
  };
  for (const auto& c : cases) {
    TTBItemViewer* found = v->FindAccelerator(nullptr, c.Key, unique, c.AccelOnly);
    EXPECT_EQ(v->IndexOf(found), c.Expected) << c.Key;
    // The unique flag isn't compared when nothing is found, so Unique has no effect in the rows
    // that expect -1.
    if (found) {
      EXPECT_EQ(unique, c.Unique) << c.Key;
    }
  }
  // A shared accelerator moves on from the selection.
  TTBItemViewer* second = v->FindAccelerator(v->Viewers(0), 'o', unique, false);
  EXPECT_EQ(second, v->Viewers(1));
}

TEST_F(TViewInput, NavigationKeysWrapAndSkipHiddenItems) {
  Add("A");
  Add("B")->SetVisible(false);
  auto* sep = new TTBSeparatorItem(nullptr);
  Root->Add(sep);
  Add("C", false);  // disabled items can be selected
  auto v = Popup();
  uint16_t key = VK_DOWN;
  v->KeyDown(key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(v->Selected(), v->Viewers(0));
  key = VK_DOWN;
  v->KeyDown(key, {});
  // Down from index 0 passes the hidden item 1 and the separator 2. The next Down wraps to 0, and
  // Up from there wraps back to 3.
  EXPECT_EQ(v->Selected(), v->Viewers(3));
  key = VK_DOWN;
  v->KeyDown(key, {});
  EXPECT_EQ(v->Selected(), v->Viewers(0));
  key = VK_UP;
  v->KeyDown(key, {});
  EXPECT_EQ(v->Selected(), v->Viewers(3));
  key = VK_HOME;
  v->KeyDown(key, {});
  EXPECT_EQ(v->Selected(), v->Viewers(0));
  key = 'Q';
  v->KeyDown(key, {});
  EXPECT_EQ(key, 'Q');  // not a navigation key
  key = VK_ESCAPE;
  v->KeyDown(key, {});
  EXPECT_EQ(v->DoneActionData().DoneAction, tbdaCancel);
}

TEST_F(TViewInput, HomeSelectsTheFirstItemButFirstSelectableSkipsMarkedOnes) {
  auto* a = Add("A");
  a->SetItemStyle(a->ItemStyle() | tbisDontSelectFirst);
  Add("B");
  auto v = Popup();
  EXPECT_EQ(v->FirstSelectable(), v->Viewers(1));
  uint16_t key = VK_HOME;
  v->KeyDown(key, {});
  EXPECT_EQ(v->Selected(), v->Viewers(0));
}

TEST_F(TViewInput, EnterExecutesTheSelectionAndF1AsksForHelp) {
  Add("A")->SetHelpContext(77);
  auto v = Popup();
  v->SetSelected(v->Viewers(0));
  uint16_t key = VK_F1;
  v->KeyDown(key, {});
  EXPECT_EQ(v->DoneActionData().DoneAction, tbdaHelpContext);
  EXPECT_EQ(v->DoneActionData().ContextID, 77);
  key = VK_RETURN;
  v->KeyDown(key, {});
  EXPECT_EQ(v->DoneActionData().DoneAction, tbdaClickItem);
  EXPECT_TRUE(v->DoneActionData().Sound);  // chosen in a popup
}

TEST_F(TViewInput, ScrollingBringsClippedItemsIn) {
  for (int i = 0; i < 12; ++i) Add("Item " + std::to_string(i));
  auto v = Popup();
  v->SetMaxHeight(100);
  v->UpdatePositions();
  ASSERT_TRUE(v->ShowDownArrow());
  int firstHidden = -1;
  for (int i = 0; i < v->ViewerCount(); ++i)
    if (v->Viewers(i)->Clipped) {
      firstHidden = i;
      break;
    }
  // Rules out both -1, nothing clipped, and 0, where not even the first item would fit.
  ASSERT_GT(firstHidden, 0);
  v->Scroll(true);
  EXPECT_TRUE(v->Viewers(firstHidden)->Show);
  // One scroll puts the lower edge of the first clipped item at 81, leaving 19 of the 100 pixels
  // below it.
  EXPECT_EQ(v->Viewers(firstHidden)->BoundsRect.Bottom, 100 - 19);
  // End selects the last item and scrolls it into view.
  uint16_t key = VK_END;
  v->KeyDown(key, {});
  EXPECT_EQ(v->Selected(), v->Viewers(11));
  EXPECT_TRUE(v->Viewers(11)->Show);
  EXPECT_FALSE(v->ShowDownArrow());
}

}  // namespace
