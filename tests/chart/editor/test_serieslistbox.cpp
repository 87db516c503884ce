// The series list box: filling from the chart, the active check boxes and
// radio buttons, reordering by drag and drop, deleting, renaming, colours by
// double click, the in-place title editor and the cursor over the sections.
#include <gtest/gtest.h>

#include <memory>

#include "chart/editor/pages/series_list_box.h"
#include "chart/series/pie_series.h"
#include "dialogtest.h"
#include "platform/ui/application/messages.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"

namespace {

using editortest::AddLine;

// Drives a TChartListBox on a shown form with real mouse and key input and checks both the list
// and the chart behind it. SetUp builds the form with an empty chart beside the list; AddSeries
// fills the chart and only then connects the two, so a test calls it before touching any row.
// Clicks are aimed through SectionX and ItemY, which ask the list where its sections and rows are.
// Dialogs are answered by responders that a test sets up before the action that opens them.
class SeriesListBoxTest : public dialogtest::EditorDialogTest {
protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(40, 40, 420, 300);
    Chart = new TChart(Form.get());
    Chart->SetParent(Form.get());
    // Starts at x 300, to the right of the list's 290 pixels, so the chart never covers a row that
    // a test clicks.
    Chart->SetBounds(300, 0, 100, 100);
    List = new TChartListBox(Form.get());
    List->SetParent(Form.get());
    List->SetBounds(0, 0, 290, 200);
    Form->Show();
  }
  void TearDown() override {
    // The form owns the chart and the list, so this frees both, and it has to happen before the
    // base teardown.
    Form.reset();
    EditorDialogTest::TearDown();
  }
  // Adds series titled A, B, C and named Series1, Series2, Series3 and so on. Call it once per
  // test with at most 9: a second call would start again at the same names, and past 9 the added
  // character is no longer a digit.
  void AddSeries(int n) {
    for (int i = 0; i < n; ++i) {
      auto* s = AddLine(*Chart, std::string(1, static_cast<char>('A' + i)), {1, 2});
      s->SetName(std::string("Series") + static_cast<char>('1' + i));
    }
    List->SetChart(Chart);
  }
  // The y of the middle of an item.
  int ItemY(int i) { return List->ItemRect(i).Top + 12; }
  // Eight pixels inside the section's left edge. It is worked out anew at each call because hiding
  // a section moves the others: with all shown, the colour section starts at 42 and this gives 50.
  int SectionX(TChartListBox::TSection s) { return List->SectionLeft(s) + 8; }
  std::unique_ptr<TForm> Form;
  // Owned by the form, like the list; a test that deletes the chart sets this to null.
  TChart* Chart = nullptr;
  TChartListBox* List = nullptr;
};

TEST_F(SeriesListBoxTest, ListsTheSeriesAndFollowsTheChart) {
  int refreshed = 0, removed = 0;
  // Both handlers go on before AddSeries, so that the refresh caused by connecting the chart is
  // counted too.
  List->OnRefresh = [&](TObject*) { ++refreshed; };
  List->OnRemovedSeries = [&](TChartListBox*, TCustomChartSeries*) { ++removed; };
  AddSeries(3);
  ASSERT_EQ(List->Count(), 3);
  EXPECT_EQ(List->Items()->Strings(1), "B");
  EXPECT_EQ(List->ItemIndex(), 0);
  EXPECT_TRUE(List->Selected(0));
  EXPECT_EQ(List->SelectedSeries(), Chart->SeriesAt(0));
  EXPECT_GE(refreshed, 1);
  Chart->SeriesAt(1)->SetTitle("Bee");
  EXPECT_EQ(List->Items()->Strings(1), "Bee");
  // The series is deleted directly, not through the list, which has to notice by itself, drop the
  // row and report the removal once.
  delete Chart->SeriesAt(2);
  EXPECT_EQ(List->Count(), 2);
  EXPECT_EQ(removed, 1);
  AddLine(*Chart, "D", {1});
  EXPECT_EQ(List->Count(), 3);
  // The list outlives its chart here and must end up empty, with no chart and no selected item.
  delete Chart;
  Chart = nullptr;
  EXPECT_EQ(List->Chart(), nullptr);
  EXPECT_EQ(List->Count(), 0);
  EXPECT_EQ(List->ItemIndex(), -1);
}

// A list showing one group lets go of it when the group is removed, and
// shows the whole chart again.
TEST_F(SeriesListBoxTest, ARemovedGroupIsLetGo) {
  AddSeries(3);
  TSeriesGroup* group = Chart->SeriesList()->AddGroup("Pair");
  group->Series()->Add(Chart->SeriesAt(0));
  group->Series()->Add(Chart->SeriesAt(2));
  TSeriesGroup* other = Chart->SeriesList()->AddGroup("Other");
  List->SetSeriesGroup(group);
  ASSERT_EQ(List->Count(), 2);
  delete other;
  EXPECT_EQ(List->SeriesGroup(), group) << "another group going changes nothing";
  delete group;
  EXPECT_EQ(List->SeriesGroup(), nullptr);
  EXPECT_EQ(List->Count(), 3);
  // A refresh after the group is gone must still list the whole chart, which shows that the list
  // no longer filters by it.
  List->RefreshList();
  EXPECT_EQ(List->Count(), 3);
}

TEST_F(SeriesListBoxTest, ChecksAndRadioButtonsSwitchSeries) {
  AddSeries(3);
  TCustomChartSeries* changed = nullptr;
  List->OnChangeActive = [&](TChartListBox*, TCustomChartSeries* s) { changed = s; };
  guitest::Click(List, SectionX(TChartListBox::lsCheck), ItemY(1));
  EXPECT_FALSE(Chart->SeriesAt(1)->Active());
  EXPECT_EQ(changed, Chart->SeriesAt(1));
  guitest::Click(List, SectionX(TChartListBox::lsCheck), ItemY(1));
  EXPECT_TRUE(Chart->SeriesAt(1)->Active());
  // Radio style leaves only the first active series on.
  List->SetCheckStyle(cbsRadio);
  EXPECT_TRUE(Chart->SeriesAt(0)->Active());
  EXPECT_FALSE(Chart->SeriesAt(1)->Active());
  EXPECT_FALSE(Chart->SeriesAt(2)->Active());
  // A click on a radio button makes that series the only active one.
  guitest::Click(List, SectionX(TChartListBox::lsCheck), ItemY(2));
  EXPECT_FALSE(Chart->SeriesAt(0)->Active());
  EXPECT_TRUE(Chart->SeriesAt(2)->Active());
}

// The check answers whichever button presses it.
TEST_F(SeriesListBoxTest, EveryButtonSwitchesTheCheck) {
  AddSeries(3);
  for (TMouseButton button : {mbLeft, mbRight, mbMiddle}) {
    // The pass before ended in radio style with only the third series active, so both the style
    // and the active states are put back first.
    List->SetCheckStyle(cbsCheck);
    for (int i = 0; i < 3; ++i) Chart->SeriesAt(i)->SetActive(true);
    int changes = 0;
    List->OnChangeActive = [&](TChartListBox*, TCustomChartSeries*) { ++changes; };
    guitest::Click(List, SectionX(TChartListBox::lsCheck), ItemY(1), button);
    EXPECT_FALSE(Chart->SeriesAt(1)->Active()) << button;
    guitest::Click(List, SectionX(TChartListBox::lsCheck), ItemY(1), button);
    EXPECT_TRUE(Chart->SeriesAt(1)->Active()) << button;
    List->SetCheckStyle(cbsRadio);
    guitest::Click(List, SectionX(TChartListBox::lsCheck), ItemY(2), button);
    EXPECT_FALSE(Chart->SeriesAt(0)->Active()) << button;
    EXPECT_TRUE(Chart->SeriesAt(2)->Active()) << button;
    // Two clicks on the check and one on the radio button. The change to radio style switches two
    // series off but is not reported, or the count would be higher.
    EXPECT_EQ(changes, 3) << button;
  }
}

TEST_F(SeriesListBoxTest, DraggingOneSeriesOntoAnotherSwapsOnlyThoseTwo) {
  AddSeries(4);
  TChartSeries* a = Chart->SeriesAt(0);
  TChartSeries* d = Chart->SeriesAt(3);
  int orders = 0;
  // Accepts only the pair A and D, dragged series first, so it is taken off before B is moved
  // further down.
  List->OnChangeOrder = [&](TChartListBox*, TCustomChartSeries* s1, TCustomChartSeries* s2) {
    ++orders;
    EXPECT_EQ(s1, a);
    EXPECT_EQ(s2, d);
  };
  const int x = SectionX(TChartListBox::lsTitle);
  guitest::Drag(List, x, ItemY(0), x, ItemY(3), 6);
  EXPECT_EQ(orders, 1);
  // A swap gives D, B, C, A; moving A to the end instead would have given B, C, D, A.
  EXPECT_EQ(Chart->SeriesAt(0), d);
  EXPECT_EQ(Chart->SeriesAt(1)->Title(), "B");
  EXPECT_EQ(Chart->SeriesAt(2)->Title(), "C");
  EXPECT_EQ(Chart->SeriesAt(3), a);
  EXPECT_EQ(List->Items()->Strings(0), "D");
  EXPECT_EQ(List->Items()->Strings(3), "A");
  EXPECT_EQ(List->ItemIndex(), 3);
  // A press that does not pass the drag threshold drags nothing.
  guitest::Drag(List, x, ItemY(1), x, ItemY(1) + 2, 2);
  EXPECT_EQ(orders, 1);
  // Without EnableDragSeries nothing moves.
  List->EnableDragSeries = false;
  guitest::Drag(List, x, ItemY(1), x, ItemY(2), 6);
  EXPECT_EQ(Chart->SeriesAt(1)->Title(), "B");
  // Move up and down exchange with the neighbour.
  List->OnChangeOrder = nullptr;
  List->SelectIndex(1);
  List->ClearSelection();
  List->SetItemIndex(1);
  // Takes D, B, C, A to D, C, B, A. The selection has to go along with B to row 2, or the MoveUp
  // that follows would move another series.
  List->MoveDown();
  EXPECT_EQ(Chart->SeriesAt(2)->Title(), "B");
  List->MoveUp();
  EXPECT_EQ(Chart->SeriesAt(1)->Title(), "B");
}

TEST_F(SeriesListBoxTest, DeletingSelectedSeriesAsksOnceAndRemovesThemAll) {
  AddSeries(3);
  TDialogResponder answers;
  // Used up in order: No and Yes for the two calls with two series selected, then Yes for the
  // Delete key.
  answers.Answer(mrNo).Answer(mrYes).Answer(mrYes);
  // Connecting the chart selects the first row, so the selection is cleared before the two rows
  // are chosen.
  List->ClearSelection();
  List->SetSelected(0, true);
  List->SetSelected(2, true);
  EXPECT_FALSE(List->DeleteSeries());
  EXPECT_EQ(Chart->NumberOfSeries(), 3);
  EXPECT_EQ(answers.Last().Text, "Delete (Selected Series) ?");
  EXPECT_TRUE(List->DeleteSeries());
  ASSERT_EQ(Chart->NumberOfSeries(), 1);
  EXPECT_EQ(Chart->SeriesAt(0)->Title(), "B");
  EXPECT_EQ(List->Count(), 1);
  // The row left over is selected again, which is what gives the Delete key below a series to act
  // on.
  EXPECT_EQ(List->ItemIndex(), 0);
  // The Delete key asks about the one series by its name.
  guitest::Key(List, VK_DELETE);
  EXPECT_EQ(answers.Last().Text, "Delete B ?");
  EXPECT_EQ(Chart->NumberOfSeries(), 0);
  // Three questions for three requests: deleting two series together asked once, not once for
  // each.
  EXPECT_EQ(answers.Count(), 3u);
}

TEST_F(SeriesListBoxTest, RenamingToTheComponentNameClearsTheTitle) {
  AddSeries(2);
  TDialogResponder answers;
  // One text for each RenameSeries call below, in this order.
  answers.AnswerText("Second").AnswerText("Series2").AnswerText("", true);
  List->SetItemIndex(1);
  EXPECT_TRUE(List->RenameSeries());
  EXPECT_EQ(answers.Last().Caption, "Change Series Title");
  EXPECT_EQ(answers.Last().Text, "New Series Title:");
  EXPECT_EQ(answers.Last().Default, "B");
  EXPECT_EQ(Chart->SeriesAt(1)->Title(), "Second");
  EXPECT_TRUE(List->RenameSeries());
  // A text equal to the component's name is stored as an empty title, and the list then shows the
  // name in its place.
  EXPECT_EQ(Chart->SeriesAt(1)->Title(), "");
  EXPECT_EQ(List->Items()->Strings(1), "Series2");
  // An empty text changes nothing.
  EXPECT_FALSE(List->RenameSeries());
  EXPECT_EQ(List->ItemIndex(), 1);
}

TEST_F(SeriesListBoxTest, TheTitleIsEditedInPlace) {
  AddSeries(2);
  List->SetFocus();
  guitest::Key(List, VK_F2);
  ASSERT_NE(List->TitleEditor(), nullptr);
  ASSERT_TRUE(List->TitleEditor()->Visible());
  EXPECT_EQ(List->TitleEditor()->Text(), "A");
  EXPECT_EQ(List->TitleEditor()->Left(), List->SectionLeft(TChartListBox::lsTitle) - 2);
  EXPECT_EQ(List->TitleEditor()->Width(), 216);
  List->TitleEditor()->SetText("Alpha");
  // The key goes to the editor, not the list, and brings its character along as a real Enter press
  // does.
  guitest::Key(List->TitleEditor(), VK_RETURN, "\r");
  EXPECT_FALSE(List->TitleEditor()->Visible());
  EXPECT_EQ(Chart->SeriesAt(0)->Title(), "Alpha");
  EXPECT_EQ(List->Items()->Strings(0), "Alpha");
  // Esc closes it and keeps the title.
  List->EditTitleInPlace();
  List->TitleEditor()->SetText("Nope");
  guitest::Key(List->TitleEditor(), VK_ESCAPE);
  EXPECT_FALSE(List->TitleEditor()->Visible());
  EXPECT_EQ(Chart->SeriesAt(0)->Title(), "Alpha");
}

TEST_F(SeriesListBoxTest, DoubleClickOnTheColourChangesIt) {
  AddSeries(1);
  // Added after the list was connected, so its row appears without another SetChart.
  auto* pie = new TPieSeries(Chart);
  pie->SetParentChart(Chart);
  pie->AddSingleValue(1);
  ASSERT_EQ(List->Count(), 2);
  TCustomChartSeries* coloured = nullptr;
  List->OnChangeColor = [&](TChartListBox*, TCustomChartSeries* s) { coloured = s; };
  guitest::TCommonDialogResponder colours;
  // Takes the place of the user in the colour dialog: it picks lime and returns true to accept it.
  colours.Do([](TCommonDialog* d) {
    static_cast<TColorDialog*>(d)->Color = clLime;
    return true;
  });
  guitest::DblClick(List, SectionX(TChartListBox::lsColor), ItemY(0));
  EXPECT_EQ(colours.Count(), 1);
  EXPECT_EQ(Chart->SeriesAt(0)->SeriesColor(), clLime);
  EXPECT_EQ(coloured, Chart->SeriesAt(0));
  // A pie has no one series colour: nothing opens.
  guitest::DblClick(List, SectionX(TChartListBox::lsColor), ItemY(1));
  // The count is still 1, so the double click on the pie's row opened no second dialog.
  EXPECT_EQ(colours.Count(), 1);
  // A double click on the title reports the item.
  int index = -1;
  List->OnDblClickSeries = [&](TChartListBox*, int i) { index = i; };
  guitest::DblClick(List, SectionX(TChartListBox::lsTitle), ItemY(1));
  EXPECT_EQ(index, 1);
}

TEST_F(SeriesListBoxTest, SectionsMoveLeftWhenOthersAreHiddenAndShowAHand) {
  AddSeries(1);
  EXPECT_EQ(List->SectionLeft(TChartListBox::lsColor), 42);
  // The mouse is moved there first, so that the list can settle its cursor for that spot before it
  // is read.
  auto cursorAt = [&](TChartListBox::TSection s, int y) {
    guitest::MouseMove(List, SectionX(s), y);
    return guitest::ShownCursor(List, SectionX(s), y);
  };
  EXPECT_EQ(cursorAt(TChartListBox::lsIcon, ItemY(0)), crHandPoint);
  EXPECT_EQ(cursorAt(TChartListBox::lsColor, ItemY(0)), crHandPoint);
  EXPECT_EQ(cursorAt(TChartListBox::lsTitle, ItemY(0)), crDefault);
  // Rows are 24 high, so y is 84, the middle of a fourth row, while the list has only one.
  EXPECT_EQ(cursorAt(TChartListBox::lsIcon, 24 * 3 + 12), crDefault);  // below the items
  List->EnableChangeType = false;
  EXPECT_EQ(cursorAt(TChartListBox::lsIcon, ItemY(0)), crDefault);
  List->SetShowSeriesIcon(false);
  List->SetShowActiveCheck(false);
  // The icon and the check took up the 42 pixels to the left of the colour; with both hidden it
  // starts at 0.
  EXPECT_EQ(List->SectionLeft(TChartListBox::lsColor), 0);
  EXPECT_TRUE(List->PointInSection(TChartListBox::lsColor, 5));
  // A hidden section holds no point, so x 5 belongs to the colour alone.
  EXPECT_FALSE(List->PointInSection(TChartListBox::lsCheck, 5));
}

}  // namespace
