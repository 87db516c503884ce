// Hints of cells, the grid's HTML hint window and the balloon tip: what a
// cell's hint says and where it shows, long balloon texts cut, and exactly
// one balloon window however often balloons are switched.
#include <gtest/gtest.h>

#include <string>

#include "grid/gridform.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_hints.h"
#include "grid/plusgrid_scrolling.h"
#include "support/gui/guitest.h"

namespace {

class HintFixture : public TGridFormTest<> {
protected:
  // Four columns and six rows do not fill the 560 by 300 grid, so there is free client area beyond
  // the cells for the case that expects no hint.
  void SetUp() override { MakeGrid(600, 400, 560, 300, 4, 6); }
  // The hint at a point inside the cell; Info.HintPos comes back in client coordinates.
  std::string HintAt(int c, int r, THintInfo& Info) {
    // The cursor is set in client coordinates, 4 pixels right of and 6 below the cell's corner.
    // Info is cleared on each call so that no position or colour is left over from the one before.
    const TRect R = Grid->CellRect(c, r);
    Info = THintInfo{};
    Info.CursorPos = TPoint{R.Left + 4, R.Top + 6};
    std::string s;
    Grid->FillHintInfo(s, Info);
    Info.HintPos = Grid->ScreenToClient(Info.HintPos);
    return s;
  }
};

TEST_F(HintFixture, CellHintsByTheSettings) {
  const std::string longText = "a text far wider than its narrow column";
  Grid->SetCells(1, 1, "fits");
  Grid->SetCells(2, 2, longText);
  Grid->SetCells(1, 3, "<B>bold</B> text");
  Grid->SetCells(1, 0, "header");
  // The column is made 10 pixels narrower than the measured text, so cell 2, 2 is cut off whatever
  // font the machine uses, while "fits" in column 1 still has room.
  const TPoint need = Grid->GetCellTextSize({2, 2}, false);
  Grid->SetColWidths(2, need.X - 10);
  THintInfo info;

  Grid->SetHintShowLargeText(true);
  EXPECT_EQ(HintAt(1, 1, info), "") << "a text that fits has no hint";
  EXPECT_EQ(HintAt(2, 2, info), longText);
  const TRect cell = Grid->CellRect(2, 2);
  EXPECT_EQ(info.HintPos, (TPoint{cell.Left, cell.Top})) << "placed at the cell's top-left";
  EXPECT_EQ(info.HintColor, clInfoBk);

  // From here a hint no longer depends on the text being cut off: a normal cell shows its text
  // even when it fits.
  Grid->SetHintShowLargeText(false);
  Grid->SetHintShowCells(true);
  Grid->SetHintColor(clYellow);
  EXPECT_EQ(HintAt(1, 1, info), "fits");
  EXPECT_EQ(info.HintColor, clYellow);
  EXPECT_EQ(HintAt(1, 0, info), "") << "fixed cells are no normal cells";
  const TRect header = Grid->CellRect(1, 0);
  // The usual place is 6 pixels under the cell's bottom left corner, and it is filled in even when
  // the hint text is empty. Only the large-text hint above lies over the cell itself.
  EXPECT_EQ(info.HintPos, (TPoint{header.Left, header.Bottom + 6}));
  EXPECT_EQ(HintAt(1, 3, info), "bold text");
  // Without HTMLHint the tags are stripped from the hint, with it they are passed on for the hint
  // window to draw.
  Grid->SetHTMLHint(true);
  EXPECT_EQ(HintAt(1, 3, info), "<B>bold</B> text");

  // The events have the last word; the rich hint gets the text as its notes.
  Grid->OnGridHint = [](TObject*, int ARow, int ACol, std::string& hint) {
    // The event gets the row before the column. The text written back through the reference is
    // what OnOfficeHint then finds in the notes, so the order of the two events matters.
    hint += " @" + std::to_string(ACol) + "," + std::to_string(ARow);
  };
  int office = 0;
  Grid->OnOfficeHint = [&](TObject*, int, int, TPlusHintInfo* h) {
    // Counted before the assertion, since a failing ASSERT leaves only this lambda. The check of
    // the counter below proves that the event ran, and ran once.
    ++office;
    ASSERT_EQ(h->Notes()->Count(), 1);
    EXPECT_EQ(h->Notes()->Strings(0), "fits @1,1");
  };
  EXPECT_EQ(HintAt(1, 1, info), "fits @1,1");
  EXPECT_EQ(office, 1);

  // Outside the cells: no hint at all.
  info = THintInfo{};
  // Two pixels in from the client's bottom right corner lies past the last column and row. The
  // string starts out filled to show that FillHintInfo empties it instead of leaving it alone.
  info.CursorPos = TPoint{Grid->ClientWidth() - 2, Grid->ClientHeight() - 2};
  std::string s = "stale";
  Grid->FillHintInfo(s, info);
  EXPECT_EQ(s, "");
}

TEST_F(HintFixture, CommentsAndAnchors) {
  TCellGraphic* g = Grid->CreateCellGraphic({2, 1});
  g->CellType = ctComment;
  // No hint setting is on here, so the note shows because of the cell's graphic alone.
  g->CellText = "a note";
  THintInfo info;
  EXPECT_EQ(HintAt(2, 1, info), "a note");
  const TRect cell = Grid->CellRect(2, 1);
  EXPECT_EQ(info.HintPos, (TPoint{cell.Right, cell.Top})) << "a comment shows at the top-right corner";

  // The link must come first in the cell, because HintAt points just inside the left edge and the
  // hint depends on the anchor under that point.
  Grid->SetCells(1, 2, "<A href=\"http://example.org/\">link</A> <I>x</I>");
  EXPECT_EQ(HintAt(1, 2, info), "") << "AnchorHint is off";
  Grid->SetAnchorHint(true);
  std::string seen;
  Grid->OnAnchorHint = [&](TObject*, int, int, std::string& Anchor) { seen = Anchor; };
  EXPECT_EQ(HintAt(1, 2, info), "http://example.org/") << "an anchor without its own title shows itself";
  EXPECT_EQ(seen, "http://example.org/");
}

TEST_F(HintFixture, HtmlHintWindowStaysOnTheMonitor) {
  THTMLHintWindow* w = Grid->HTMLHintWindow();
  const TRect mon = THintWindow::MonitorRectAt(TPoint{0, 0});
  // The hint rectangle below is measured with a maximum width of 200, so the monitor has to be
  // wider than that for the placement checks to mean anything.
  ASSERT_GT(mon.Width(), 200);
  const std::string text = "<B>Width</B>: 123 pixels";
  const TRect need = w->CalcHintRect(200, text);
  EXPECT_GT(need.Right, 0);
  EXPECT_EQ(need.Left, 0);

  // Only the left and top of the rectangle count here. Its size of 20 by 10 is ignored, and the
  // window takes the text's size plus 16 pixels across and 4 down.
  w->ActivateHint(TRect(20, 30, 40, 40), text);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Width(), w->TextWidth() + 16);
  EXPECT_EQ(w->Height(), w->TextHeight() + 4);
  EXPECT_EQ(w->Left(), 20);
  EXPECT_EQ(w->Top(), 30);

  // Wider than what is left of the monitor: moved left to end 2 pixels inside.
  w->ActivateHint(TRect(mon.Right - 10, mon.Bottom - 5, mon.Right, mon.Bottom), text);
  // The rectangle began 10 pixels from the right edge and 5 from the bottom, too little for the
  // text either way, so the window moves left and up.
  EXPECT_EQ(w->Left() + w->Width(), mon.Right - 2);
  EXPECT_EQ(w->Top() + w->Height(), mon.Bottom - 2);
  w->ReleaseHandle();
  EXPECT_FALSE(w->Visible());
}

TEST_F(HintFixture, BalloonWindowExistsExactlyWhileEnabled) {
  // Counts are compared with this starting value, so balloon windows that exist elsewhere do not
  // disturb the test.
  const int before = TBalloonHint::InstanceCount();
  EXPECT_EQ(Grid->BalloonWindow(), nullptr);
  Grid->Balloon()->SetEnable(true);
  EXPECT_EQ(TBalloonHint::InstanceCount(), before + 1);
  Grid->Balloon()->SetEnable(false);
  EXPECT_EQ(TBalloonHint::InstanceCount(), before);
  EXPECT_EQ(Grid->BalloonWindow(), nullptr);
  Grid->ShowCellBalloon({1, 1});  // nothing to show with balloons off
  Grid->Balloon()->SetEnable(true);
  // Enabling what is already enabled must not make a second window, and neither must the copy of
  // enabled settings assigned below.
  Grid->Balloon()->SetEnable(true);
  EXPECT_EQ(TBalloonHint::InstanceCount(), before + 1) << "off and on again: exactly one balloon window";

  TBalloonSettings copy;
  copy.SetTransparency(100);
  copy.SetEnable(true);
  Grid->SetBalloon(&copy);
  EXPECT_EQ(Grid->Balloon()->Transparency(), 0) << "Transparency is not copied";
  EXPECT_EQ(TBalloonHint::InstanceCount(), before + 1);

  // Deleting the form deletes the grid it owns, and with it the balloon window. The pointer is
  // cleared because the form is gone.
  delete Form;
  Form = nullptr;
  EXPECT_EQ(TBalloonHint::InstanceCount(), before) << "the grid takes its balloon with it";
}

TEST_F(HintFixture, BalloonShowsTheCellsTextCut) {
  Grid->Balloon()->SetEnable(true);
  Grid->Balloon()->SetBackgroundColor(clAqua);
  const std::string text(2000, 'x');
  Grid->SetCells(1, 1, text);
  Grid->ShowCellBalloon({1, 1});
  TBalloonHint* b = Grid->BalloonWindow();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Visible());
  // The text is cut to 1024 characters: 1021 of the cell's own and the three dots.
  EXPECT_EQ(b->Text(), std::string(1021, 'x') + "...");
  EXPECT_EQ(b->BackgroundColor(), clAqua);
  EXPECT_EQ(b->TextColor(), clNone) << "clNone keeps the system's colour";
  EXPECT_EQ(Grid->BalloonCol(), 1);
  EXPECT_EQ(Grid->BalloonRow(), 1);

  // The mouse moves to another cell: the tip goes and asks again.
  Grid->PopBalloon();
  EXPECT_FALSE(b->Visible());
  // The handler fills in title, text and icon through its references. Cell 2, 3 has no text of its
  // own, so everything shown for it comes from here.
  Grid->OnCellBalloon = [](TObject*, int, int, std::string& ATitle, std::string& AText, int& AIcon) {
    ATitle = "Atom";
    AText = "Fe at 0.5";
    AIcon = biWarning;
  };
  Grid->ShowCellBalloon({2, 3});
  EXPECT_EQ(b->Title(), "Atom");
  EXPECT_EQ(b->Text(), "Fe at 0.5");
  EXPECT_EQ(b->Icon(), biWarning);
  Grid->PopBalloon();
  // The handler is still set and would supply a text, so it is the cell's position outside the 4
  // by 6 grid that keeps the balloon away.
  Grid->ShowCellBalloon({9, 9});
  EXPECT_FALSE(b->Visible()) << "outside the cells there is no balloon";
}

TEST_F(HintFixture, RestingOnACellShowsItsBalloonAndLeavingItPopsIt) {
  const int before = TBalloonHint::InstanceCount();
  Grid->Balloon()->SetEnable(true);
  Grid->SetCells(1, 1, std::string(2000, 'x'));
  Grid->SetCells(2, 2, "Fe 0.5 0.5 0.5");
  auto at = [&](int c, int r) {
    const TRect R = Grid->CellRect(c, r);
    return TPoint{R.Left + 5, R.Top + 5};
  };
  const TPoint p = at(1, 1);
  // The first move over a cell only starts the wait. FireTimers then lets the timers run out at
  // once, so the test need not really rest the mouse.
  guitest::MouseMove(Grid, p.X, p.Y);
  TBalloonHint* b = Grid->BalloonWindow();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->Visible()) << "not before the mouse has rested";
  // A small move within the same cell must not call off the wait that has begun.
  guitest::MouseMove(Grid, p.X + 2, p.Y);
  guitest::FireTimers();
  EXPECT_TRUE(b->Visible());
  EXPECT_EQ(b->Text(), std::string(1021, 'x') + "...");
  EXPECT_EQ(TBalloonHint::InstanceCount(), before + 1) << "exactly one balloon window";
  EXPECT_EQ(Grid->BalloonCol(), 1);
  EXPECT_EQ(Grid->BalloonRow(), 1);
  guitest::MouseMove(Grid, p.X + 4, p.Y + 1);
  EXPECT_TRUE(b->Visible()) << "moving inside the cell keeps it";

  const TPoint q = at(2, 2);
  // Popping sets the balloon's cell back to -1 and starts a new wait for the cell now under the
  // mouse, which is why one more FireTimers shows its text.
  guitest::MouseMove(Grid, q.X, q.Y);
  EXPECT_FALSE(b->Visible()) << "another cell pops it";
  EXPECT_EQ(Grid->BalloonCol(), -1);
  guitest::FireTimers();
  EXPECT_TRUE(b->Visible());
  EXPECT_EQ(b->Text(), "Fe 0.5 0.5 0.5");
  EXPECT_EQ(TBalloonHint::InstanceCount(), before + 1);
  // The timers now serve the showing balloon: this firing hides it, and the next one must not
  // bring it back while the mouse has not moved.
  guitest::FireTimers();
  EXPECT_FALSE(b->Visible()) << "it hides after a while";
  guitest::FireTimers();
  EXPECT_FALSE(b->Visible()) << "and stays hidden while the mouse stays";

  // An empty cell has no balloon; leaving the grid stops the wait.
  guitest::MouseMove(Grid, at(3, 3).X, at(3, 3).Y);
  guitest::FireTimers();
  EXPECT_FALSE(b->Visible());
  guitest::MouseMove(Grid, p.X, p.Y);
  // Cell 1, 1 has a text and its wait has begun, so without the cancelling on leave the next
  // firing would show a balloon for a mouse that is gone.
  guitest::MouseLeave(Grid);
  guitest::FireTimers();
  EXPECT_FALSE(b->Visible());

  Grid->Balloon()->SetEnable(false);
  guitest::MouseMove(Grid, q.X, q.Y);
  guitest::FireTimers();
  EXPECT_EQ(Grid->BalloonWindow(), nullptr);
  EXPECT_EQ(TBalloonHint::InstanceCount(), before);
}

TEST_F(HintFixture, RestingTheMouseOnACellShowsItsHintAndTheNextCellsAfterAnotherRest) {
  Form->Show();
  Grid->SetShowHint(true);
  Grid->SetHintShowCells(true);
  Grid->SetCells(1, 1, "first");
  Grid->SetCells(2, 2, "second");
  const TRect R = Grid->CellRect(1, 1), S = Grid->CellRect(2, 2);
  guitest::MouseMove(Grid, R.Left + 4, R.Top + 4);
  guitest::FireTimers();
  EXPECT_EQ(Application->CurrentHintText(), "first");
  guitest::MouseMove(Grid, R.Left + 8, R.Top + 5);
  EXPECT_EQ(Application->CurrentHintText(), "first") << "moving inside the cell keeps the hint";
  // Crossing into another cell ends the hint at once. The new cell's hint needs a rest of its own,
  // so the text is empty in between.
  guitest::MouseMove(Grid, S.Left + 4, S.Top + 4);
  EXPECT_EQ(Application->CurrentHintText(), "");
  guitest::FireTimers();
  EXPECT_EQ(Application->CurrentHintText(), "second");
  // The second hint is still showing and belongs to the Application object that all tests share,
  // so it is ended here before the form is hidden.
  Application->CancelHint();
  Form->Hide();
}

TEST_F(HintFixture, TheApplicationsHintAsksTheGridForTheCellUnderTheMouse) {
  Form->Show();
  Grid->SetShowHint(true);
  Grid->SetHintShowCells(true);
  Grid->SetCells(1, 1, "<B>bold</B> text");
  Grid->SetCells(2, 2, "second");
  const TRect R = Grid->CellRect(1, 1);
  // Asks for the hint directly at a screen point, without a mouse move or a timer. The tags are
  // gone from the text because HTMLHint is off.
  Application->ActivateHint(Grid->ClientToScreen(TPoint{R.Left + 4, R.Top + 4}));
  EXPECT_EQ(Application->CurrentHintText(), "bold text");
  EXPECT_EQ(Grid->HintCell(), (TPoint{1, 1}));
  // The mouse moves on to another cell: that hint is over.
  const TRect S = Grid->CellRect(2, 2);
  // Leaving the cell ends the hint and also sets HintCell back to -1, -1, so the grid no longer
  // counts any cell as the one being hinted.
  guitest::MouseMove(Grid, S.Left + 4, S.Top + 4);
  EXPECT_EQ(Application->CurrentHintText(), "");
  EXPECT_EQ(Grid->HintCell(), (TPoint{-1, -1}));
  Form->Hide();
}

TEST_F(HintFixture, DraggingAThumbShowsTheScrollHint) {
  // Forty columns are more than the client can show, so there is something to scroll sideways.
  // Position 0 of the thumb stands for column 1, the first after the fixed one.
  Grid->SetColCount(40);
  Grid->SetScrollHints(shHorizontal);
  Grid->OnScrollHint = [](TObject*, int N, std::string& Text) { Text += N == 1 ? " (first)" : ""; };
  Grid->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  THTMLHintWindow* w = Grid->HTMLHintWindow();
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Text(), "Col : 1 (first)");
  EXPECT_TRUE(Grid->Scrolling().ScrollHintShowing());
  // Dragging the other bar must leave the hint window as it is: ScrollHints names only the
  // horizontal direction. The end of the horizontal scroll then hides it.
  Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(w->Text(), "Col : 1 (first)") << "no vertical hints asked for";
  Grid->Perform(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  EXPECT_FALSE(w->Visible());
  EXPECT_FALSE(Grid->Scrolling().ScrollHintShowing());
}

}  // namespace
