// The navigator bar: button sizes, hints, keys, and the chart page
// navigator's paging with auto-repeat.
#include <gtest/gtest.h>

#include <memory>

#include "chart/editor/pages/general_page.h"
#include "dialogtest.h"
#include "platform/ui/application/messages.h"
#include "support/gui/guitest.h"

namespace {

// Checks the navigator bar on a plain form: how it divides its width, which hints it shows, and
// how clicks, held buttons and keys turn a chart's pages. The first fixture supplies the form and
// a helper that measures the buttons. The page fixture adds a chart with several pages and a
// navigator bound to it, so that control runs from a button to the chart's page and back to the
// buttons' enabled state.
class NavigatorTest : public dialogtest::EditorDialogTest {
protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(40, 40, 400, 300);
  }
  void TearDown() override {
    // The form goes first, taking the controls it owns with it, while what the base fixture set up
    // is still there.
    Form.reset();
    EditorDialogTest::TearDown();
  }
  std::vector<int> Widths(TCustomGrafNavigator* n) {
    std::vector<int> w;
    // Walks the buttons in the order of their enumeration and leaves out the hidden ones, so the
    // list can be shorter than GrafNavButtonCount.
    for (int i = 0; i < GrafNavButtonCount; ++i)
      if (n->Buttons(static_cast<TGrafNavigateBtn>(i))->Visible())
        w.push_back(n->Buttons(static_cast<TGrafNavigateBtn>(i))->Width());
    return w;
  }
  std::unique_ptr<TForm> Form;
};

TEST_F(NavigatorTest, SpareWidthGoesToTheButtonsByAnErrorCounter) {
  auto* holder = new TPanel(Form.get());
  holder->SetParent(Form.get());
  holder->SetBevelOuter(bvNone);
  holder->SetBounds(0, 0, 245, 60);
  auto* aligned = new TCustomGrafNavigator(Form.get());
  aligned->SetParent(holder);
  EXPECT_EQ(aligned->Width(), 240);  // the designed 241 shrinks to four equal buttons
  // Alignment fixes the width at 245, which four buttons cannot share equally: 4 times 61 is 244.
  // The one spare pixel goes to the third button, so the last one starts at 61 + 61 + 62 = 184.
  aligned->SetAlign(alTop);
  EXPECT_EQ(aligned->Width(), 245);
  EXPECT_EQ(Widths(aligned), (std::vector<int>{61, 61, 62, 61}));
  EXPECT_EQ(aligned->Buttons(nbLast)->Left(), 184);

  auto* loose = new TCustomGrafNavigator(Form.get());
  loose->SetParent(Form.get());
  loose->SetBounds(0, 40, 245, 25);
  // Without alignment the bar is free to shrink to a multiple of four, so 245 becomes 244 and no
  // button is wider than the rest.
  EXPECT_EQ(loose->Width(), 244);
  EXPECT_EQ(Widths(loose), (std::vector<int>{61, 61, 61, 61}));
  // Never narrower than the buttons' least width, nor lower than their height.
  loose->SetBounds(0, 40, 30, 5);
  EXPECT_EQ(loose->Width(), 80);
  EXPECT_EQ(loose->Height(), 18);
  // Hidden buttons wait beyond the right edge.
  EXPECT_GE(loose->Buttons(nbInsert)->Left(), loose->Width());
}

TEST_F(NavigatorTest, HintsTakeTheCustomLinesThatAreNotEmpty) {
  auto* n = new TCustomGrafNavigator(Form.get());
  n->SetParent(Form.get());
  EXPECT_EQ(n->Buttons(nbNext)->Hint(), "Next");
  // Lines match buttons by position. The empty first line leaves "First" as it was, the second
  // replaces the hint of the prior button, and buttons past the end of the list keep their own.
  n->Hints()->Add("");
  n->Hints()->Add("Back");
  EXPECT_EQ(n->Buttons(nbFirst)->Hint(), "First");
  EXPECT_EQ(n->Buttons(nbPrior)->Hint(), "Back");
  EXPECT_EQ(n->Buttons(nbCancel)->Hint(), "Cancel");
}

class PageNavigatorTest : public NavigatorTest {
protected:
  void SetUp() override {
    NavigatorTest::SetUp();
    Chart = new TChart(Form.get());
    Chart->SetParent(Form.get());
    Chart->SetBounds(0, 30, 300, 200);
    // Ten points at three to a page fill pages of 3, 3, 3 and 1.
    auto* s = editortest::AddLine(*Chart, "S", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    (void)s;
    Chart->SetMaxPointsPerPage(3);  // 4 pages
    Navigator = new TChartPageNavigator(Form.get());
    Navigator->SetParent(Form.get());
    Navigator->SetChart(Chart);
  }
  TChart* Chart = nullptr;
  TChartPageNavigator* Navigator = nullptr;
};

TEST_F(PageNavigatorTest, HoldingNextRepeatsUntilTheLastPage) {
  ASSERT_EQ(Chart->PageCount(), 4);
  EXPECT_FALSE(Navigator->Buttons(nbFirst)->Enabled());
  EXPECT_TRUE(Navigator->Buttons(nbNext)->Enabled());
  std::vector<int> clicked;
  Navigator->OnButtonClicked = [&](TObject*, int i) { clicked.push_back(i); };
  Form->Show();
  TGrafNavButton* next = Navigator->Buttons(nbNext);
  guitest::MouseDown(next, mbLeft, 5, 5);
  ASSERT_NE(next->RepeatTimer(), nullptr);
  EXPECT_EQ(next->RepeatTimer()->Interval(), 400u);
  EXPECT_TRUE(next->RepeatTimer()->Enabled());
  EXPECT_EQ(Chart->Page(), 1);  // nothing before the first pause
  // The timer is fired by hand, so the test needs no real waiting. The first firing turns the page
  // and shortens the interval from 400 to 100; the next two reach page 4.
  guitest::FireTimer(next->RepeatTimer());
  EXPECT_EQ(Chart->Page(), 2);
  EXPECT_EQ(next->RepeatTimer()->Interval(), 100u);
  guitest::FireTimer(next->RepeatTimer());
  guitest::FireTimer(next->RepeatTimer());
  EXPECT_EQ(Chart->Page(), 4);
  EXPECT_FALSE(next->Enabled());
  EXPECT_FALSE(Navigator->Buttons(nbLast)->Enabled());
  EXPECT_TRUE(Navigator->Buttons(nbPrior)->Enabled());
  // On the last page the button is disabled, and a further firing neither turns the page nor
  // reports a click.
  guitest::FireTimer(next->RepeatTimer());
  EXPECT_EQ(Chart->Page(), 4);
  guitest::MouseUp(next, mbLeft, 5, 5);
  EXPECT_FALSE(next->RepeatTimer()->Enabled());
  // Three page turns give three reports. Releasing the mouse after a repeat must not add a fourth.
  EXPECT_EQ(clicked, (std::vector<int>{nbNext, nbNext, nbNext}));
}

TEST_F(PageNavigatorTest, ButtonsFollowPagesTurnedElsewhere) {
  // The page is set on the chart and not through the navigator, which has to notice it and enable
  // the buttons for both directions.
  Chart->SetPage(3);
  EXPECT_TRUE(Navigator->Buttons(nbFirst)->Enabled());
  EXPECT_TRUE(Navigator->Buttons(nbNext)->Enabled());
  Navigator->Buttons(nbFirst)->Click();
  EXPECT_EQ(Chart->Page(), 1);
  Navigator->Buttons(nbLast)->Click();
  EXPECT_EQ(Chart->Page(), 4);
  Navigator->Buttons(nbPrior)->Click();
  EXPECT_EQ(Chart->Page(), 3);
  // The chart goes: the navigator lets go of it.
  delete Chart;
  // Clears the fixture's own pointer, which would otherwise dangle. The form no longer owns the
  // deleted chart, so it is not freed again in TearDown.
  Chart = nullptr;
  EXPECT_EQ(Navigator->Chart(), nullptr);
  EXPECT_FALSE(Navigator->Buttons(nbNext)->Enabled());
}

TEST_F(PageNavigatorTest, KeysMoveTheCurrentButtonAndSpaceClicksIt) {
  uint16_t key = VK_RIGHT;
  Navigator->KeyDown(key, {});
  key = VK_RIGHT;
  // Two steps from the first button pass the prior one and stop at the next one. Space then acts
  // as a click on it and turns page 1 to page 2.
  Navigator->KeyDown(key, {});
  EXPECT_EQ(Navigator->CurrentButton(), nbNext);
  key = VK_SPACE;
  Navigator->KeyDown(key, {});
  EXPECT_EQ(Chart->Page(), 2);
  // Five presses are more than the visible buttons need, so the loop also shows that the current
  // button stops at the end and does not wrap round. The loop to the left does the same at the
  // other end.
  for (int i = 0; i < 5; ++i) {
    key = VK_RIGHT;
    Navigator->KeyDown(key, {});
  }
  EXPECT_EQ(Navigator->CurrentButton(), nbLast);  // the hidden buttons are skipped
  for (int i = 0; i < 5; ++i) {
    key = VK_LEFT;
    Navigator->KeyDown(key, {});
  }
  EXPECT_EQ(Navigator->CurrentButton(), nbFirst);
  // In a dialog Windows uses the arrow keys to move between controls unless the focused one asks
  // for them with this answer; without it the keys above would not arrive.
  EXPECT_EQ(Navigator->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

}  // namespace
