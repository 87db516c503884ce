// A point on the screen belongs to the topmost shown window there; where the
// window system cannot tell (offscreen), the one shown, raised or activated
// last. Every lookup of the program's windows by screen point gives it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/toolwindows.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/menus/menuloop.h"
#include "support/gui/guitest.h"

namespace {

// Three windows overlapping down and to the right, each with a panel in its
// top left corner, and a window aside with a panel to drag from.
struct TDesk {
  std::unique_ptr<TForm> A, B, C, Dialog, Source;
  TPanel* Dragged = nullptr;
  std::string DroppedOn;

  TForm* MakeForm(const std::string& name, int left, int top, int width, int height) {
    auto* f = new TForm(nullptr);
    f->SetName(name);
    f->SetBorderStyle(bsNone);
    f->SetBounds(left, top, width, height);
    f->SetHint(name);
    f->SetShowHint(true);
    f->SetDragMode(dmManual);
    f->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; };
    f->OnDragDrop = [this, name](TObject*, TObject*, int, int) { DroppedOn = name; };
    auto* inner = new TPanel(f);
    inner->SetName(name + "Inner");
    inner->SetParent(f);
    inner->SetBounds(0, 0, 40, 40);
    inner->SetHint(name + "Inner");
    inner->SetShowHint(true);
    inner->OnDragOver = f->OnDragOver;
    inner->OnDragDrop = [this, name](TObject*, TObject*, int, int) { DroppedOn = name + "Inner"; };
    return f;
  }

  TDesk() {
    A.reset(MakeForm("A", 100, 100, 300, 300));
    B.reset(MakeForm("B", 150, 150, 300, 300));
    C.reset(MakeForm("C", 200, 200, 300, 300));
    Dialog.reset(MakeForm("Dialog", 250, 250, 120, 120));
    Source.reset(MakeForm("Source", 700, 100, 100, 100));
    Dragged = new TPanel(Source.get());
    Dragged->SetParent(Source.get());
    Dragged->SetBounds(50, 50, 40, 40);
  }
};

std::string NameOf(TControl* c) { return c ? c->Name() : "none"; }

}  // namespace

TEST(WindowOrder, APointBelongsToTheTopmostWindowThereForEveryLookup) {
  guitest::EnsureGui();
  // Where the three windows are and no corner panel; on C's corner panel;
  // beside C, over A and B only.
  const TPoint common(300, 300), cornerOfC(210, 210), besideC(195, 195);
  struct TArrangement {
    const char* Name;
    std::function<void(TDesk&)> Before;  // before the windows are shown
    const char* Shown;                   // the windows shown, in this order
    std::function<void(TDesk&)> After;   // then
    bool ModalDialog;                    // then the dialog shown modal over all
    TPoint Point;
    const char* Expected;
  };
  const auto none = [](TDesk&) {};
  const std::vector<TArrangement> arrangements = {
      {"A then B", none, "AB", none, false, common, "B"},
      {"B then A", none, "BA", none, false, common, "A"},
      {"A, B, C", none, "ABC", none, false, common, "C"},
      {"C, A, B", none, "CAB", none, false, common, "B"},
      {"A, B, C, then A shown again", none, "ABC", [](TDesk& d) { d.A->Show(); }, false, common, "A"},
      {"A, B, C, then C hidden", none, "ABC", [](TDesk& d) { d.C->Hide(); }, false, common, "B"},
      {"B, C, A, then A destroyed", none, "BCA", [](TDesk& d) { d.A.reset(); }, false, common, "C"},
      {"C, B, A: beside C", none, "CBA", none, false, besideC, "A"},
      {"A, B, C: beside C", none, "ABC", none, false, besideC, "B"},
      {"B, A, C: the panel inside the topmost", none, "BAC", none, false, cornerOfC, "CInner"},
      {"A kept on top, then B and C", [](TDesk& d) { d.A->SetFormStyle(fsStayOnTop); }, "ABC", none, false, common,
       "A"},
      {"B a floating tool window of A, then A shown again",
       [](TDesk& d) { MakeFloatingToolWindow(d.B.get(), d.A.get()); }, "ABC", [](TDesk& d) { d.A->Show(); }, false,
       common, "B"},
      {"A, C, B, then a modal dialog", none, "ACB", none, true, common, "Dialog"},
  };

  for (const TArrangement& a : arrangements) {
    SCOPED_TRACE(a.Name);
    TDesk desk;
    desk.Source->Show();
    guitest::ProcessEvents();
    const TPoint p = a.Point;
    const std::string expected = a.Expected;
    auto check = [&] {
      // The hit test by screen point (the menus' click outside, a toolbar's
      // or a grid's hover) and the innermost control there.
      EXPECT_EQ(NameOf(FindControlAtScreenPoint(p)), expected) << "the hit test";
      EXPECT_EQ(NameOf(FindInnermostControlAtScreenPoint(p)), expected) << "the innermost control";
      // The hint shown for the point.
      Application->ActivateHint(p);
      EXPECT_EQ(Application->CurrentHintText(), expected) << "the hint";
      Application->CancelHint();
      // A control dragged from the window aside and dropped at the point.
      desk.DroppedOn.clear();
      desk.Dragged->BeginDrag(true);
      const TPoint s = desk.Source->ClientToScreen(TPoint(0, 0));
      guitest::MouseMove(desk.Source.get(), p.X - s.X, p.Y - s.Y);
      guitest::MouseUp(desk.Source.get(), mbLeft, p.X - s.X, p.Y - s.Y);
      EXPECT_EQ(desk.DroppedOn, expected) << "the drop";
    };
    a.Before(desk);
    for (const char* w = a.Shown; *w; ++w) (*w == 'A' ? desk.A : *w == 'B' ? desk.B : desk.C)->Show();
    guitest::ProcessEvents();
    a.After(desk);
    guitest::ProcessEvents();
    if (a.ModalDialog) {
      guitest::TModalResponder modal;
      modal.Do([&](TCustomForm*) {
        check();
        return mrOk;
      });
      desk.Dialog->ShowModal();
    } else {
      check();
    }
  }
}
