// The splitter: a bar dragged to resize the neighbouring aligned control against the one that fills the rest.
#include "platform/ui/controls/splitter.h"

#include <algorithm>

#include "platform/dialogs.h"

// Turns a drag of the bar into a new height or width for the neighbour touching it. MouseDown
// notes where the bar was grabbed, MouseMove hands the distance since then to MoveBy, and MouseUp
// fires OnMoved if some step moved the bar. MoveBy asks ResizeControl for the neighbour and
// FillControl for the control that gives or takes the room.
ZV_CLASS_IMPL_NOPROPS(TSplitter, TCustomControl)

TSplitter::TSplitter(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 100, 3);
  SetAlign(alTop);
  SetCursor(crVSplit);
}

TControl* TSplitter::ResizeControl() const {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    switch (Align()) {
      case alTop:
        if (c->Top() + c->Height() == Top()) return c;
        break;
      case alBottom:
        if (c->Top() == Top() + Height()) return c;
        break;
      case alLeft:
        if (c->Left() + c->Width() == Left()) return c;
        break;
      case alRight:
        if (c->Left() == Left() + Width()) return c;
        break;
      default: break;
    }
  }
  return nullptr;
}

TControl* TSplitter::FillControl() const {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c != this && c->Visible() && c->Align() == alClient) return c;
  }
  return nullptr;
}

int TSplitter::MoveBy(int delta) {
  TControl* c = ResizeControl();
  if (!c || delta == 0) return 0;
  const bool growsWithDelta = Align() == alTop || Align() == alLeft;
  const int size = Horizontal() ? c->Height() : c->Width();
  int wanted = size + (growsWithDelta ? delta : -delta);
  int most = size;
  // The resized control may take what the filling one has beyond FMinSize: with sizes 100 and 200
  // and FMinSize 30 it can reach 270.
  if (TControl* fill = FillControl()) most += (Horizontal() ? fill->Height() : fill->Width()) - FMinSize;
  else if (TWinControl* p = Parent()) most = (Horizontal() ? p->ClientHeight() : p->ClientWidth()) - FMinSize;
  // A control already smaller than FMinSize is not forced up to it, and the outer max keeps the
  // upper bound from falling below the lower, which std::clamp requires.
  wanted = std::clamp(wanted, std::min(FMinSize, size), std::max(most, std::min(FMinSize, size)));
  if (wanted == size) return 0;
  if (Horizontal()) c->SetHeight(wanted);
  else c->SetWidth(wanted);
  const int moved = wanted - size;
  return growsWithDelta ? moved : -moved;
}

void TSplitter::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FDragging = true;
  FMoved = false;
  // Taken in the parent's coordinates, since X and Y are relative to the bar and the bar moves
  // during the drag.
  FDragAt = Horizontal() ? Y + Top() : X + Left();
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  SetCursor(Horizontal() ? crVSplit : crHSplit);
  if (!FDragging) return;
  const int at = Horizontal() ? Y + Top() : X + Left();
  const int moved = MoveBy(at - FDragAt);
  // Advancing by MoveBy's answer, not to the mouse, keeps the bar still after an overshoot until
  // the mouse is back at the grabbed spot.
  FDragAt += moved;
  if (moved != 0) FMoved = true;
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging || Button != mbLeft) return;
  FDragging = false;
  if (FMoved && OnMoved) OnMoved(this);
}
