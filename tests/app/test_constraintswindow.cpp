// The constraints window: constraints built by dragging list items onto the
// two columns, the drag rules that keep rows paired, OK rebuilding the
// refinement set (written as the golden input file) and Cancel leaving it,
// Delete Constraint keeping the removed members refined, and a ratio that is
// no number refused.
#include <functional>
#include <memory>

#include "app/components/popupmenus.h"
#include "app/editors/constraintswindow.h"
#include "deletesletgo.h"
#include "modeleditortest.h"
#include "support/typedtext.h"
#include "toolbar/items.h"
#include "toolbar/popup_menu.h"

using namespace modeleditortest;
using namespace guitest;

namespace {

class ConstraintsWindowTest : public ModelEditorTest {
protected:
  void Open() {
    Form = std::make_unique<TConstraintForm>(nullptr);
    Form->Show();
  }
  TPoint ItemAt(TListBox* list, int i) {
    const TRect r = list->ItemRect(i);
    return Point(20, (r.Top + r.Bottom) / 2);
  }
  // Presses item i (with the keys) and drags it onto the grid.
  void DragOnto(TListBox* list, int i, TStringGrid* grid, TShiftState keys = {}) {
    const TPoint p = ItemAt(list, i);
    MouseDown(list, mbLeft, p.X, p.Y, keys);
    MouseMove(list, p.X + 10, p.Y, keys);
    MouseMove(grid, 30, 10, keys);
    MouseUp(grid, mbLeft, 30, 10, keys);
  }
  void Select(TListBox* list, int i, TShiftState keys = {}) {
    const TPoint p = ItemAt(list, i);
    MouseDown(list, mbLeft, p.X, p.Y, keys);
    MouseUp(list, mbLeft, p.X, p.Y, keys);
  }
  // One first member (B of Sr1) and three second members (B of Ti1, B of
  // O1, the phase scale) dragged together.
  void TieThreeToOne() {
    TListBox* phase = Form->ListBoxPhase;
    ASSERT_EQ(phase->Items()->Get(0), "P  1: B (Sr1 )");
    DragOnto(phase, 0, Form->StringGrid1);
    Select(phase, 1);
    Select(phase, 2, {ssCtrl});
    DragOnto(phase, 3, Form->StringGrid2, {ssCtrl});
  }
  void Press(TButton* b) { Click(b, 5, 5); }
  std::unique_ptr<TConstraintForm> Form;
};

// Shown, the window keeps one width, PixelsPerInch x 395/96 + 60 rounded
// half to even, and at least 400 of height; every control fits inside it.
TEST_F(ConstraintsWindowTest, ShownItKeepsItsWidthAndAtLeast400OfHeight) {
  const struct { int PixelsPerInch, Width; } cases[] = {{96, 455}, {120, 554}, {144, 652}, {192, 850}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PixelsPerInch);
    SetScreenPixelsPerInch(c.PixelsPerInch);
    Open();
    EXPECT_EQ(Form->Width(), c.Width);
    for (int asked : {200, c.Width + 300}) {
      Form->SetBounds(Form->Left(), Form->Top(), asked, 120);
      EXPECT_EQ(Form->Width(), c.Width);
      EXPECT_EQ(Form->Height(), 400);
    }
    Form->SetBounds(Form->Left(), Form->Top(), c.Width, 700);
    EXPECT_EQ(Form->Height(), 700);
    // Nothing sticks out of its parent, at the least height or taller.
    for (int height : {400, 700}) {
      Form->SetBounds(Form->Left(), Form->Top(), c.Width, height);
      std::vector<TControl*> controls;
      std::function<void(TWinControl*)> collect = [&](TWinControl* w) {
        for (int i = 0; i < w->ControlCount(); ++i) {
          controls.push_back(w->Controls(i));
          if (auto* inner = dynamic_cast<TWinControl*>(w->Controls(i))) collect(inner);
        }
      };
      collect(Form.get());
      for (TControl* control : controls) {
        const TRect r = control->BoundsRect(), parent = control->Parent()->ClientRect();
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= parent.Right && r.Bottom <= parent.Bottom)
            << control->ClassName() << " \"" << control->Caption() << "\" at height " << height;
      }
    }
    Form.reset();
  }
  SetScreenPixelsPerInch(0);
}

TEST_F(ConstraintsWindowTest, ThreeItemsDroppedAfterOneFirstMemberMakeThreeConstraints) {
  Load("xray-cw.inp");
  const std::string before = Written();
  const int refined = Model->RefinedCount();
  ASSERT_EQ(refined, 13);
  ASSERT_EQ(Model->ConstraintCount(), 0);

  Open();
  EXPECT_EQ(Form->Labelvar->Caption(), "13");
  EXPECT_EQ(Form->ListBoxGlobal->Count() + Form->ListBoxPhase->Count() + Form->ListBoxSample->Count(), 13);
  TieThreeToOne();
  ASSERT_EQ(Form->StringGrid1->RowCount(), 4);
  ASSERT_EQ(Form->StringGrid2->RowCount(), 4);
  const char* seconds[3] = {"P  1: B (Ti1 )", "P  1: B (O1  )", "P  1: Phase Scale"};
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(Form->StringGrid1->Cells(0, row), "P  1: B (Sr1 )");
    EXPECT_EQ(Form->StringGrid2->Cells(0, row), seconds[row - 1]);
    EXPECT_EQ(Form->StringGrid2->Cells(1, row), typedtext::Shown("1.0"));
  }
  EXPECT_EQ(Form->ListBoxPhase->Items()->Text(), "P  1: B (Sr1 )\nP  1: a\n") << "the second members leave the list";
  EXPECT_FALSE(Form->ListBoxPhase->MultiSelect());
  EXPECT_TRUE(Form->Dirty()) << "the window holds the drops until OK";
  Press(Form->ButtonCancel);
  EXPECT_EQ(Written(), before) << "Cancel leaves the model";
  EXPECT_EQ(Model->ConstraintCount(), 0);

  Open();
  EXPECT_EQ(Form->StringGrid1->RowCount(), 1) << "the window shows the model again";
  TieThreeToOne();
  Form->StringGrid2->SetCells(1, 2, "0.5");
  Press(Form->ButtonOK);
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Model->ConstraintCount(), 3);
  EXPECT_EQ(Model->RefinedCount(), refined - 3);
  EXPECT_FLOAT_EQ(Model->Parameters.Constraints[1]->Second.Multiplier, 0.5f);
  ExpectMatchesInputGolden(Written(), "constraints_window.inp");
}

TEST_F(ConstraintsWindowTest, DragsThatWouldBreakThePairsAreRefused) {
  Load("xray-cw.inp");
  Open();
  TListBox* global = Form->ListBoxGlobal;
  DragOnto(global, 0, Form->StringGrid2);
  EXPECT_EQ(Form->SecondRows(), 0) << "no second member before a first";
  DragOnto(global, 0, Form->StringGrid1);
  DragOnto(global, 1, Form->StringGrid1);
  EXPECT_EQ(Form->FirstRows(), 1) << "no second first member while one waits";
  EXPECT_EQ(global->Count(), 4) << "a first member stays in its list";
  // A first member without a second is dropped on OK (the set is rebuilt
  // in the lists' order, every parameter still refined).
  Press(Form->ButtonOK);
  EXPECT_EQ(Model->ConstraintCount(), 0);
  EXPECT_EQ(Model->RefinedCount(), 13);
  EXPECT_TRUE(Model->IsRefined(HistogramParam(THistogramNo(1), hpZero)));
}

TEST_F(ConstraintsWindowTest, DeletedConstraintsLeaveTheirMembersRefined) {
  Load("xray-cw.inp");
  // An existing constraint: V tied to U.
  TParameter u(SampleParam(THistogramNo(1), TPhaseNo(1), spU), 1), v(SampleParam(THistogramNo(1), TPhaseNo(1), spV), 1);
  Model->Parameters.AddConstraint(u, v);
  ASSERT_EQ(Model->ConstraintCount(), 1);
  Open();
  EXPECT_EQ(Form->ListBoxSample->Items()->IndexOf("H  1: P  1: V"), 3) << "a second member is listed";
  // A new constraint of two rows below it.
  TListBox* global = Form->ListBoxGlobal;
  DragOnto(global, 1, Form->StringGrid1);
  Select(global, 2);
  DragOnto(global, 3, Form->StringGrid2, {ssCtrl});
  ASSERT_EQ(Form->FirstRows(), 3);
  EXPECT_EQ(global->Count(), 2);

  FirePopupEvent(Form->PopupMenu1);
  EXPECT_TRUE(Form->DeleteConstraint1->Enabled());
  // Rows 1 (the existing constraint) and 3 (Background 2 tied to Background 0).
  for (int row : {3, 1}) {
    const TRect cell = Form->StringGrid1->CellRect(0, row);
    Click(Form->StringGrid1, cell.Left + 5, cell.Top + 5);
    EXPECT_EQ(Form->StringGrid2->Selection().Top, row) << "both columns select the row";
    const TDeletesLetGo letGo;
    Form->DeleteConstraint1->Click();
  }
  ASSERT_EQ(Form->FirstRows(), 1);
  EXPECT_EQ(Form->StringGrid2->Cells(0, 1), "H  1: Background 1");
  EXPECT_EQ(global->Items()->Text(), "H  1: Zero\nH  1: Background 0\nH  1: Background 2\n")
      << "the removed second member is back, once";
  EXPECT_EQ(Form->ListBoxSample->Count(), 4) << "V was listed already";
  Press(Form->ButtonOK);
  EXPECT_EQ(Model->ConstraintCount(), 1);
  EXPECT_EQ(Model->RefinedCount(), 12);
  for (const auto t : {spU, spV})
    EXPECT_TRUE(Model->IsRefined(SampleParam(THistogramNo(1), TPhaseNo(1), t))) << "U and V stay refined";
  EXPECT_TRUE(Model->IsRefined(HistogramParam(THistogramNo(1), Offset(hpBackground0, 2))))
      << "Background 2 stays refined";
  EXPECT_GE(Model->Parameters.IndexOfAddress(HistogramParam(THistogramNo(1), Offset(hpBackground0, 2))), 0)
      << "on its own";
}

// The total below the columns counts the constraints the window shows,
// after every drop and delete: a first member still waiting for its second
// is none yet.
TEST_F(ConstraintsWindowTest, TheTotalOfConstraintsFollowsEveryDropAndDelete) {
  Load("xray-cw.inp");
  Open();
  const struct {
    const char* Step;
    std::function<void()> Do;
    const char* Total;
  } steps[] = {
      {"shown", [] {}, "0"},
      {"three tied to one", [this] { TieThreeToOne(); }, "3"},
      {"the second deleted",
       [this] {
         Form->StringGrid1->SetSelection(TGridRect{0, 2, 0, 2});
         Form->DeleteConstraint1->Click();
       },
       "2"},
      {"both others deleted",
       [this] {
         Form->StringGrid1->SetSelection(TGridRect{0, 1, 0, 2});
         Form->DeleteConstraint1->Click();
       },
       "0"},
      {"a first member alone", [this] { DragOnto(Form->ListBoxSample, 0, Form->StringGrid1); }, "0"},
      {"its second member", [this] { DragOnto(Form->ListBoxSample, 1, Form->StringGrid2); }, "1"},
  };
  const TDeletesLetGo letGo;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Step);
    s.Do();
    EXPECT_EQ(Form->Labelcon->Caption(), s.Total);
  }
}

TEST_F(ConstraintsWindowTest, ARatioThatIsNoNumberIsRefused) {
  Load("xray-cw.inp");
  const std::string before = Written();
  Open();
  DragOnto(Form->ListBoxSample, 0, Form->StringGrid1);
  DragOnto(Form->ListBoxSample, 1, Form->StringGrid2);
  Form->StringGrid2->SetCells(1, 1, "1.0a");
  Press(Form->ButtonOK);
  ASSERT_EQ(Dialogs.Count(), 1u);
  EXPECT_EQ(Dialogs.Last().Text, "\"1.0a\" in the ratio (/Value) of constraint 1 is not a number.");
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(Written(), before);
  // A ratio of 0 would tie the member to nothing: refused too, never taken as another number.
  Form->StringGrid2->SetCells(1, 1, "0");
  Press(Form->ButtonOK);
  ASSERT_EQ(Dialogs.Count(), 2u);
  EXPECT_EQ(Dialogs.Last().Text,
            "\"0\" in the ratio (/Value) of constraint 1 ties the second value to nothing: the ratio must not be 0.");
  EXPECT_EQ(Written(), before);
  Form->StringGrid2->SetCells(1, 1, typedtext::Typed("-0,5"));
  Press(Form->ButtonOK);
  ASSERT_EQ(Model->ConstraintCount(), 1);
  EXPECT_FLOAT_EQ(Model->Parameters.Constraints[0]->Second.Multiplier, -0.5f);
}

}  // namespace
