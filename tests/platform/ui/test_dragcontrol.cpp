// Dragging one control onto another within the program: the target is asked
// as the mouse enters, moves and leaves, the release drops where the target
// accepts, Escape cancels, and an automatic drag waits for the mouse to move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "support/gui/guitest.h"

using namespace guitest;

namespace {

// Drives drags between two panels with simulated mouse and key input and compares the exact order
// of the events they raise. The handlers on both panels append to one shared Log, so each expected
// list covers source and target events together. A is the source and B the target, and a drag
// starts either by BeginDrag or by pressing on A in automatic mode. Each test gets a fresh form,
// which owns the panels.
class DragControlFixture : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 400, 200);
    A = new TPanel(Form);
    A->SetParent(Form);
    A->SetBounds(0, 0, 100, 100);
    B = new TPanel(Form);
    B->SetParent(Form);
    B->SetBounds(200, 0, 100, 100);
    B->OnDragOver = [this](TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
      // Indexed directly by State, so the words must stay in the order of the TDragState values:
      // enter, leave, move.
      static const char* names[] = {"enter", "leave", "move"};
      Log.push_back(std::string(names[State]) + " " + std::to_string(X) + "," + std::to_string(Y));
      // The answer depends on the position: X = 20 is accepted, X = 80 refused.
      Accept = Source == A && X < 50;
    };
    B->OnDragDrop = [this](TObject*, TObject* Source, int X, int Y) {
      Log.push_back("drop " + std::string(Source == A ? "A " : "? ") + std::to_string(X) + "," + std::to_string(Y));
    };
    A->OnStartDrag = [this](TObject*) { Log.push_back("start"); };
    // A null Target means that nothing took the drop, which the log shows as "end nil" after a
    // refusal or a cancel.
    A->OnEndDrag = [this](TObject*, TObject* Target, int, int) {
      Log.push_back(std::string("end ") + (Target == B ? "B" : Target ? "?" : "nil"));
    };
    Form->Show();
    ProcessEvents();
  }
  void TearDown() override {
    delete Form;
    ProcessEvents();
  }
  TForm* Form = nullptr;
  TPanel *A = nullptr, *B = nullptr;
  std::vector<std::string> Log;
};

TEST_F(DragControlFixture, DropWhereTheTargetAccepts) {
  A->BeginDrag(true);
  EXPECT_TRUE(A->Dragging());
  MouseMove(B, 10, 10);
  MouseMove(B, 20, 30);
  MouseUp(B, mbLeft, 20, 30);
  EXPECT_FALSE(A->Dragging());
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter 10,10", "move 20,30", "drop A 20,30", "end B"}));
}

TEST_F(DragControlFixture, RefusedDropAndEscape) {
  A->BeginDrag(true);
  // The enter is logged even though B refuses. The release then gives B a leave in place of a
  // drop.
  MouseMove(B, 80, 10);  // B refuses right of x = 50
  MouseUp(B, mbLeft, 80, 10);
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter 80,10", "leave 80,10", "end nil"}));

  Log.clear();
  A->BeginDrag(true);
  MouseMove(B, 10, 10);
  Key(Form, VK_ESCAPE);
  EXPECT_FALSE(A->Dragging());
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter 10,10", "leave 10,10", "end nil"}));
  // The button is still to be released after Escape, and that release must add nothing to the four
  // entries.
  MouseUp(B, mbLeft, 10, 10);
  EXPECT_EQ(Log.size(), 4u) << "nothing after the drag ended";
}

TEST_F(DragControlFixture, AutomaticDragWaitsForTheMouseToMove) {
  A->SetDragMode(dmAutomatic);
  int clicks = 0;
  A->OnClick = [&](TObject*) { ++clicks; };
  MouseDown(A, mbLeft, 10, 10);
  MouseMove(A, 12, 11);
  EXPECT_FALSE(A->Dragging()) << "within the threshold";
  MouseUp(A, mbLeft, 12, 11);
  EXPECT_EQ(clicks, 1) << "a press without moving stays a click";
  EXPECT_TRUE(Log.empty());

  MouseDown(A, mbLeft, 10, 10);
  // B starts 200 pixels right of A, so this single move passes the threshold, starts the drag and
  // enters B.
  MouseMove(B, 10, 10);
  EXPECT_TRUE(A->Dragging());
  MouseUp(B, mbLeft, 10, 10);
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter 10,10", "drop A 10,10", "end B"}));
}

TEST_F(DragControlFixture, TargetWithoutHandlerRefuses) {
  auto* c = new TPanel(Form);
  c->SetParent(Form);
  // Lies below A and B, which end at y = 100, so the mouse reaches only this panel.
  c->SetBounds(100, 120, 50, 50);
  A->BeginDrag(true);
  MouseMove(c, 5, 5);
  MouseUp(c, mbLeft, 5, 5);
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "end nil"}));
}

TEST_F(DragControlFixture, SourceGoingAwayEndsTheDrag) {
  A->BeginDrag(true);
  // Deleting the source ends the drag without an "end" entry, and B hears nothing of the later
  // move.
  delete A;
  A = nullptr;
  EXPECT_EQ(DraggedControl(), nullptr);
  MouseMove(B, 10, 10);
  EXPECT_EQ(Log, (std::vector<std::string>{"start"}));
}

}  // namespace
