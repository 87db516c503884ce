// Viewers and views without windows: sizes, visibility, chevron hiding,
// wrapping, popup scrolling, and the viewer list following the item tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/ui/application/forms.h"
#include "toolbar/common.h"
#include "toolbar/views.h"

namespace {

// A view with a chevron item at its end, as toolbars have.
class TChevronView : public TTBView {
public:
  // The chevron item is passed in and not owned. The base constructor cannot reach the override of
  // QueryChevronItem, since virtual calls during construction stop at the base class; Start makes
  // up for that.
  TChevronView(TTBCustomItem* root, TTBCustomItem* chevron)
      : TTBView(nullptr, nullptr, root, nullptr, true, false, true), FChevron(chevron) {}
  void Start() {
    // The chevron is queried while the viewers are made.
    SetUsePriorityList(false);
    // Switching the list off and on again makes the viewers anew, this time with the override in
    // place. Call Start before looking at the viewers.
    SetUsePriorityList(true);
  }
  TTBCustomItem* QueryChevronItem() override { return FChevron; }

private:
  TTBCustomItem* FChevron;
};

struct TLayout : ::testing::Test {
  std::unique_ptr<TTBRootItem> Root = std::make_unique<TTBRootItem>(nullptr);
  std::unique_ptr<TImageList> Images = std::make_unique<TImageList>(nullptr);

  void SetUp() override {
    // The strip is 64 pixels wide and holds four images of 16, so image indexes 0 to 3 exist.
    TBitmap strip(16 * 4, 16);
    Images->Add(&strip, nullptr);
  }
  // By default a button has an image and an empty caption, which gives it the plain size of 23 by
  // 22 that most expected positions here are built from.
  TTBItem* Button(int image = 0, const std::string& caption = "") {
    auto* i = new TTBItem(nullptr);
    i->SetCaption(caption);
    i->SetImageIndex(image);
    i->SetImages(Images.get());
    Root->Add(i);
    return i;
  }
  TTBSeparatorItem* Separator() {
    auto* s = new TTBSeparatorItem(nullptr);
    Root->Add(s);
    return s;
  }
  // A toolbar and a popup view show the same root and differ in the flags passed. Both are made
  // without a window, so layout is all that runs.
  std::unique_ptr<TTBView> Toolbar() {
    return std::make_unique<TTBView>(nullptr, nullptr, Root.get(), nullptr, true, false, true);
  }
  std::unique_ptr<TTBView> Popup() {
    return std::make_unique<TTBView>(nullptr, nullptr, Root.get(), nullptr, false, false, false);
  }
  // The width of a text on the views' font.
  static int TextWidth(const std::string& s) {
    // A one pixel bitmap supplies a canvas to measure on. Expected sizes are computed from the
    // actual menu font instead of being fixed, so the tests hold on machines with other fonts.
    TBitmap b(1, 1);
    b.Canvas()->Font()->Assign(ToolbarMenuFont());
    return b.Canvas()->TextWidth(s);
  }
  static TTextMetric Metrics() {
    TBitmap b(1, 1);
    b.Canvas()->Font()->Assign(ToolbarMenuFont());
    TTextMetric tm;
    b.Canvas()->GetTextMetrics(tm);
    return tm;
  }
};

TEST_F(TLayout, EmptyToolbarIs23By22) {
  auto v = Toolbar();
  TPoint size = v->UpdatePositions();
  // Without items the base size stands in, so that an empty toolbar does not shrink to nothing.
  EXPECT_EQ(v->BaseSize(), TPoint(23, 22));
  EXPECT_EQ(size, TPoint(23, 22));
}

TEST_F(TLayout, ImageButtonSizes) {
  auto* b = Button();
  auto v = Toolbar();
  v->UpdatePositions();
  EXPECT_EQ(v->Viewers(0)->BoundsRect, TRect(0, 0, 23, 22));

  // Image and caption side by side when asked.
  b->SetCaption("Go");
  b->SetDisplayMode(nbdmImageAndText);
  v->UpdatePositions();
  int tw = TextWidth("Go");
  int th = Metrics().tmHeight;
  EXPECT_EQ(v->Viewers(0)->BoundsRect.Width(), 6 + tw + 6 + 16 + 1);
  // The height follows the font once the text needs more than a plain button: a text height of 13
  // gives 19 and stays at 22, while 18 gives 24.
  EXPECT_EQ(v->Viewers(0)->BoundsRect.Height(), std::max(6 + th, 22));

  // Image above the caption: an empty caption still reserves its line.
  b->SetCaption("");
  b->SetOptions({tboImageAboveCaption});
  v->UpdatePositions();
  EXPECT_EQ(v->Viewers(0)->BoundsRect.Height(), 6 + th + 16);
  // With no caption text the image decides the width: 16 + 7 is 23, the same as a plain button.
  EXPECT_EQ(v->Viewers(0)->BoundsRect.Width(), std::max(6, 16 + 7));
}

TEST_F(TLayout, SeparatorsAtTheEdgesAndInRunsAreHidden) {
  Separator();
  Button();
  Separator();
  Separator();
  Button();
  Separator();
  auto v = Toolbar();
  v->UpdatePositions();
  std::vector<bool> shown;
  for (int i = 0; i < v->ViewerCount(); ++i) shown.push_back(v->Viewers(i)->Show);
  // Separators 0 and 5 have no button on their outer side. Of the pair 2 and 3, the first stays
  // and the second goes.
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true, false, true, false}));
  // 23 + 6 + 23, the separator stretched to the line's height.
  EXPECT_EQ(v->Viewers(2)->BoundsRect, TRect(23, 0, 29, 22));
  // 23 for the button plus 6 for the separator; the hidden separator 3 takes up no room.
  EXPECT_EQ(v->Viewers(4)->BoundsRect.Left, 29);
}

TEST_F(TLayout, ChevronHidesLowestPriorityFirstAndKeepsTheLastItem) {
  TTBItem chevron(nullptr);
  chevron.SetItemStyle(0x0041);
  std::vector<TTBItem*> b;
  for (int i = 0; i < 4; ++i) b.push_back(Button(i));
  // Declared after the chevron item so that it is destroyed before it.
  TChevronView v(Root.get(), &chevron);
  v.Start();
  ASSERT_EQ(v.ViewerCount(), 5);
  // Give the first button the least priority: it goes first.
  v.GivePriority(v.Viewers(3));
  v.GivePriority(v.Viewers(2));
  v.GivePriority(v.Viewers(1));
  v.SetChevronSize(13);
  // That is 64 pixels. Two buttons and the chevron need 59, three would need 82, so two of the
  // four buttons have to go.
  v.SetChevronOffset(13 + 2 * 23 + 5);  // room for two buttons
  v.InvalidatePositions();
  v.UpdatePositions();
  EXPECT_FALSE(v.Viewers(0)->Show);
  // OffEdge marks a viewer hidden for lack of room, as opposed to one whose item is invisible.
  EXPECT_TRUE(v.Viewers(0)->OffEdge);
  EXPECT_FALSE(v.Viewers(3)->Show);  // the lowest after the first
  EXPECT_TRUE(v.Viewers(1)->Show);
  EXPECT_TRUE(v.Viewers(2)->Show);
  EXPECT_TRUE(chevron.Enabled());
  EXPECT_TRUE(v.Viewers(4)->Show);  // the chevron itself
  EXPECT_EQ(v.Viewers(4)->BoundsRect.Width(), 13);

  // Far too short: one item always stays.
  v.SetChevronOffset(14);
  v.InvalidatePositions();
  v.UpdatePositions();
  int shown = 0;
  for (int i = 0; i < 4; ++i) shown += v.Viewers(i)->Show;
  // An offset of 14 leaves a single pixel beside the chevron, so not even one button fits, yet
  // hiding stops at the last one.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(v.Viewers(1)->Show);  // the highest priority

  // Long enough: nothing hidden.
  v.SetChevronOffset(200);
  v.InvalidatePositions();
  v.UpdatePositions();
  // Four buttons take 92 pixels of the 200, so those hidden by the earlier passes have to come
  // back.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(v.Viewers(i)->Show);
}

TEST_F(TLayout, WrapAtASeparatorMakesASixPixelLine) {
  Button();
  Button();
  Separator();
  Button();
  auto v = Toolbar();
  // Two buttons fill 46 of the 50 pixels and the separator would end at 52, so the line breaks at
  // the separator.
  v->SetWrapOffset(50);  // two buttons wide
  v->UpdatePositions();
  TTBItemViewer* sep = v->Viewers(2);
  EXPECT_TRUE(sep->Show);
  EXPECT_TRUE(sep->State & tbisLineSep);
  EXPECT_EQ(sep->BoundsRect.Height(), 6);
  EXPECT_EQ(sep->BoundsRect.Top, 22);
  EXPECT_EQ(sep->BoundsRect.Width(), 50);  // across the whole toolbar
  // The separator takes up a line of its own from 22 to 28, and the next button starts below it at
  // the left edge: 28 + 22 = 50.
  EXPECT_EQ(v->Viewers(3)->BoundsRect, TRect(0, 28, 23, 50));
}

TEST_F(TLayout, FloatingWrapOneButtonPerLineAtTheLeftMargin) {
  Button();
  Button();
  Button();
  auto v = Toolbar();
  v->SetOrientation(tbvoFloating);
  // A button starts at the margin of 4 and ends at 27, within the limit of 30. A second on the
  // same line would end at 50, so each gets its own line.
  v->SetWrapOffset(30);
  TPoint size = v->UpdatePositions();
  EXPECT_EQ(v->Viewers(0)->BoundsRect, TRect(4, 2, 27, 24));
  EXPECT_EQ(v->Viewers(1)->BoundsRect, TRect(4, 24, 27, 46));
  EXPECT_EQ(v->Viewers(2)->BoundsRect, TRect(4, 46, 27, 68));
  // The margins are 4 on both sides, 2 above and 1 below: three lines of 22 end at 68, and the
  // total is 31 by 69.
  EXPECT_EQ(size, TPoint(27 + 4, 68 + 1));
}

TEST_F(TLayout, MenuColumnItemsGetTheWidestWidth) {
  auto* a = new TTBItem(nullptr);
  a->SetCaption("Open");
  auto* b = new TTBItem(nullptr);
  // The ampersand marks the access key and is not drawn, so the expected width is measured without
  // it.
  b->SetCaption("Save everything &as");
  b->SetShortCut(ShortCut('S', {ssCtrl}));
  Root->Add(a);
  Root->Add(b);
  auto v = Popup();
  v->UpdatePositions();
  const TRect& ra = v->Viewers(0)->BoundsRect;
  const TRect& rb = v->Viewers(1)->BoundsRect;
  int h = Metrics().tmHeight + Metrics().tmExternalLeading + 4;
  // The terms follow the parts of a menu line. The 6 added and the 6 taken off cancel out, so the
  // sum is both texts plus three times the line height.
  int expected = TextWidth("Save everything as") + h + 6 + TextWidth("Ctrl+S") + h - 6 + h;
  EXPECT_EQ(rb.Width(), expected);
  // The short item has neither shortcut nor long text, but items in a column share the width of
  // the widest.
  EXPECT_EQ(ra.Width(), expected);
  EXPECT_EQ(ra.Height(), h);
  EXPECT_EQ(rb.Top, h);
}

TEST_F(TLayout, ToolbarSizeItemsInAMenuFormARowAbove) {
  for (int i = 0; i < 2; ++i) {
    auto* t = new TTBItem(nullptr);
    t->SetImages(Images.get());
    t->SetImageIndex(i);
    // The style option has to come with the size option, which is dropped when set alone.
    t->SetOptions({tboToolbarStyle, tboToolbarSize});
    Root->Add(t);
  }
  auto* m = new TTBItem(nullptr);
  m->SetCaption("Menu item");
  Root->Add(m);
  auto v = Popup();
  v->UpdatePositions();
  EXPECT_EQ(v->Viewers(0)->BoundsRect, TRect(0, 0, 23, 22));
  EXPECT_EQ(v->Viewers(1)->BoundsRect, TRect(23, 0, 46, 22));
  // The two buttons share a row of height 22, and the ordinary item starts a column below it at
  // the left edge.
  EXPECT_EQ(v->Viewers(2)->BoundsRect.Top, 22);
  EXPECT_EQ(v->Viewers(2)->BoundsRect.Left, 0);
}

TEST_F(TLayout, TallPopupScrollsAndClipsItsItems) {
  for (int i = 0; i < 20; ++i) {
    auto* it = new TTBItem(nullptr);
    it->SetCaption("Item " + std::to_string(i));
    Root->Add(it);
  }
  auto v = Popup();
  // A first pass without a height limit gives the true line height, used below to scroll by whole
  // items.
  v->UpdatePositions();
  int h = v->Viewers(0)->BoundsRect.Height();
  v->SetMaxHeight(100);
  v->InvalidatePositions();
  TPoint size = v->UpdatePositions();
  EXPECT_EQ(size.Y, 100);
  EXPECT_FALSE(v->ShowUpArrow());
  EXPECT_TRUE(v->ShowDownArrow());
  for (int i = 0; i < v->ViewerCount(); ++i) {
    TTBItemViewer* it = v->Viewers(i);
    if (it->Show) {
      // The down arrow takes 19 pixels at the bottom, so items have to end by 81. Those that do
      // not fit are hidden and marked as clipped.
      EXPECT_LE(it->BoundsRect.Bottom, 100 - 19) << i;
    } else {
      EXPECT_TRUE(it->Clipped) << i;
    }
  }
  // Scrolls three lines down: the first item is out of sight, and the up arrow now takes the top
  // 19 pixels, so shown items start below it.
  v->SetScrollOffset(3 * h);
  v->InvalidatePositions();
  v->UpdatePositions();
  EXPECT_TRUE(v->ShowUpArrow());
  EXPECT_FALSE(v->Viewers(0)->Show);
  for (int i = 0; i < v->ViewerCount(); ++i)
    if (v->Viewers(i)->Show) {
      EXPECT_GE(v->Viewers(i)->BoundsRect.Top, 19);
    }
  v->SetScrollOffset(100000);  // clamped to the end
  v->InvalidatePositions();
  v->UpdatePositions();
  EXPECT_FALSE(v->ShowDownArrow());
  EXPECT_TRUE(v->Viewers(19)->Show);
}

TEST_F(TLayout, ViewersFollowTheItemTreeIncludingEmbeddedGroups) {
  auto* group = new TTBCustomItem(nullptr);
  group->SetItemStyle(group->ItemStyle() | tbisEmbeddedGroup);
  auto* a = new TTBItem(nullptr);
  a->SetCaption("a");
  group->Add(a);
  Root->Add(group);
  auto v = Popup();
  ASSERT_EQ(v->ViewerCount(), 2);  // the group's hidden viewer and a
  // The level counts how many embedded groups lie between the viewer's item and the view's root.
  EXPECT_EQ(v->Viewers(1)->GroupLevel, 1);

  auto* b = new TTBItem(nullptr);
  b->SetCaption("b");
  // The view is on the root, yet it learns of this child because the group relays its changes
  // upwards.
  group->Add(b);
  ASSERT_EQ(v->ViewerCount(), 3);
  EXPECT_EQ(v->Viewers(2)->Item, b);
  auto* first = new TTBItem(nullptr);
  group->Insert(0, first);
  // Index 0 in the group becomes index 1 in the view, as the group's own hidden viewer comes
  // before its children's.
  EXPECT_EQ(v->Viewers(1)->Item, first);

  delete group;  // its viewer and all of its children's
  EXPECT_EQ(v->ViewerCount(), 0);
}

TEST_F(TLayout, LinkedContainerInsertsOneViewerPerOccurrence) {
  // Declared before the view so that it outlives it.
  TTBSubmenuItem source(nullptr);
  auto* sub = new TTBSubmenuItem(nullptr);
  Root->Add(sub);
  sub->SetLinkSubitems(&source);
  TTBView v(nullptr, nullptr, sub, nullptr, false, false, false);
  // The view was given sub but works on the linked item, so children added to the source show up
  // without sub having any of its own.
  EXPECT_EQ(v.RootItem(), &source);
  auto* x = new TTBItem(nullptr);
  source.Add(x);
  ASSERT_EQ(v.ViewerCount(), 1);
  EXPECT_EQ(v.Viewers(0)->Item, x);
  // Removing the link makes the view fall back to sub's own children, of which there are none.
  sub->SetLinkSubitems(nullptr);
  EXPECT_EQ(v.ViewerCount(), 0);
}

TEST_F(TLayout, HintTexts) {
  struct TCase {
    const char* Caption;
    const char* Hint;
    TTBItemOptions Options;
    const char* Expected;
    TShortCut ShortCut = 0;
    bool Veto = false;  // the action's hint handler
  };
  TAction action(nullptr);
  // The hint is the part before the bar, or else the caption without ampersand, trailing dots and
  // tab text. The no-auto option turns off the fallback to the caption. The shortcut is appended
  // in brackets when there is some text to append it to.
  const TCase cases[] = {
      {"&Open...", "", {}, "Open"},
      {"Name:\tCtrl+N", "", {}, "Name"},
      {"&Save", "Save the model|Writes the input file", {}, "Save the model"},
      {"&Save", "", {tboNoAutoHint}, ""},
      {"&Refine", "Refine the model", {}, "Refine the model (Ctrl+R)", ShortCut('R', {ssCtrl})},
      {"&Cut", "", {}, "Cut (Ctrl+X)", ShortCut('X', {ssCtrl})},
      {"&Quit", "", {tboNoAutoHint}, "", ShortCut('Q', {ssCtrl})},  // no text: no shortcut either
      {"&Print", "Print the plot", {}, "", 0, true},
  };
  for (const auto& c : cases) {
    auto* i = new TTBItem(nullptr);
    if (c.Veto) {
      action.SetHint(c.Hint);
      // Shows the hint just when the text is empty. "Print the plot" is not, so the handler
      // refuses it and the result is empty.
      action.OnHint = [](std::string& s, bool& show) { show = s.empty(); };
      // The action is linked first, so the caption and hint set afterwards are the item's own.
      i->SetAction(&action);
    }
    i->SetCaption(c.Caption);
    i->SetHint(c.Hint);
    i->SetOptions(c.Options);
    i->SetShortCut(c.ShortCut);
    Root->Add(i);
  }
  auto v = Toolbar();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v->Viewers(i)->GetHintText(), cases[i].Expected) << cases[i].Caption;
  // Without the application's hint-shortcuts setting the shortcut is left out.
  Application->SetHintShortCuts(false);
  // Viewer 5 is the "&Cut" case, which gave "Cut (Ctrl+X)" with the setting on.
  EXPECT_EQ(v->Viewers(5)->GetHintText(), "Cut");
  Application->SetHintShortCuts(true);
  action.OnHint = [](std::string& s, bool&) { s = "Print the pattern"; };
  // The handler may also replace the text; leaving the show flag alone lets the new text through.
  EXPECT_EQ(v->Viewers(7)->GetHintText(), "Print the pattern");
  Root->Clear();
}

TEST_F(TLayout, ExecutingGivesPriorityAndEndsTheLoopWithAClick) {
  Button(0);
  Button(1);
  auto v = Toolbar();
  // Executing does not run the click itself. It records the item in the view's done action, for
  // whoever ends the modal loop to carry out, and moves the viewer to the front so that the
  // chevron hides a used button later than others.
  v->Viewers(1)->Execute(true);
  EXPECT_EQ(v->PriorityList()->front(), v->Viewers(1));
  EXPECT_EQ(v->DoneActionData().DoneAction, tbdaClickItem);
  EXPECT_EQ(v->DoneActionData().ClickItem, Root->Items(1));
  EXPECT_FALSE(v->DoneActionData().Sound);  // a toolbar, not a popup
}

TEST_F(TLayout, AViewWithoutAPopupWindowStartsNoTimers) {
  Button();
  auto v = Popup();
  v->StartTimer(tiOpen, 400);
  // The request is dropped rather than kept for later: the timer is not active right after it was
  // asked for.
  EXPECT_FALSE(v->TimerActive(tiOpen));
}

}  // namespace
