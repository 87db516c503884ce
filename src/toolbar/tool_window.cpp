// The tool window: a dockable window hosting any controls that keeps its client size across docking.
#include "toolbar/tool_window.h"

#include <algorithm>

#include "platform/gfx/colors.h"
#include "toolbar/common.h"

// Keeps a client size, FBarWidth by FBarHeight, apart from the window's outer bounds and converts
// between the two through FrameSize. Setting a client size or loading a stored one writes the pair
// and then the bounds; a size given by the dock's layout comes back through SizeChanged, which
// takes the frame off again. Sizes asked for by state come from ClientSizeFor, where a full-size
// or stretching window gives just its minimum along the dock. The limits are handed to the resize
// code and applied here on loading, while the setters store what they are given.
void TTBCustomToolWindow::DeclareProperties(TClassInfo& c) {
  // The client size has no default: it is always stored.
  c.Integer<TTBCustomToolWindow>("ClientAreaWidth", &TTBCustomToolWindow::ClientAreaWidth,
                                 &TTBCustomToolWindow::SetClientAreaWidth);
  c.Integer<TTBCustomToolWindow>("ClientAreaHeight", &TTBCustomToolWindow::ClientAreaHeight,
                                 &TTBCustomToolWindow::SetClientAreaHeight);
  c.Integer<TTBCustomToolWindow>("MinClientWidth", &TTBCustomToolWindow::MinClientWidth,
                                 &TTBCustomToolWindow::SetMinClientWidth, 32);
  c.Integer<TTBCustomToolWindow>("MinClientHeight", &TTBCustomToolWindow::MinClientHeight,
                                 &TTBCustomToolWindow::SetMinClientHeight, 32);
  c.Integer<TTBCustomToolWindow>("MaxClientWidth", &TTBCustomToolWindow::MaxClientWidth,
                                 &TTBCustomToolWindow::SetMaxClientWidth, 0);
  c.Integer<TTBCustomToolWindow>("MaxClientHeight", &TTBCustomToolWindow::MaxClientHeight,
                                 &TTBCustomToolWindow::SetMaxClientHeight, 0);
  c.Boolean<TTBCustomToolWindow>("Resizable", &TTBCustomToolWindow::Resizable, &TTBCustomToolWindow::SetResizable,
                                 true);
}
ZV_CLASS_IMPL(TTBCustomToolWindow, TTBCustomDockableWindow)
ZV_CLASS_IMPL_NOPROPS(TTBToolWindow, TTBCustomToolWindow)

TTBCustomToolWindow::TTBCustomToolWindow(TComponent* AOwner) : TTBCustomDockableWindow(AOwner) {
  SetBounds(Left(), Top(), 32, 32);
}

TPoint TTBCustomToolWindow::FrameSize() const {
  if (!Parent()) return {0, 0};
  // Docked, the dock's frame and drag handle surround the client area.
  if (Docked()) return const_cast<TTBCustomToolWindow*>(this)->DockedNCSize();
  return {Width() - ClientWidth(), Height() - ClientHeight()};
}

int TTBCustomToolWindow::ClientAreaWidth() const { return Width() - FrameSize().X; }
int TTBCustomToolWindow::ClientAreaHeight() const { return Height() - FrameSize().Y; }

void TTBCustomToolWindow::SetClientAreaSize(int AWidth, int AHeight) {
  // The frame is read before the bounds change and added to the new client size: a frame of 10 by
  // 4 turns 100 by 50 into bounds of 110 by 54.
  const TPoint F = FrameSize();
  FBarWidth = AWidth;
  FBarHeight = AHeight;
  SetBounds(Left(), Top(), AWidth + F.X, AHeight + F.Y);
  // The dock has the last word on the bounds. BaseSize answers from the stored pair, so the pair
  // must be written before this call.
  if (Docked()) Arrange();
}

void TTBCustomToolWindow::SizeChanged(int NewWidth, int NewHeight) {
  // The new size is an outer one: 110 with a frame of 10 stores 100. Nothing is arranged here, as
  // the report comes from a layout already under way.
  const TPoint F = FrameSize();
  FBarWidth = NewWidth - F.X;
  FBarHeight = NewHeight - F.Y;
}

TPoint TTBCustomToolWindow::ClientSizeFor(TTBDock* Dock) const {
  TPoint S(FBarWidth, FBarHeight);
  // With 200 by 80 stored and minimums of 32, a stretching window asks for 32 by 80 in a
  // horizontal dock and 200 by 32 in a vertical one. The stored pair is left as it was.
  if (Dock && (FullSize || Stretch)) {
    if (IsVerticalDockPosition(Dock->Position())) S.Y = FMinClientHeight;
    else S.X = FMinClientWidth;
  }
  return S;
}

TPoint TTBCustomToolWindow::SizeForState(bool, TTBDockKind, bool, TTBDock* NewDock) { return ClientSizeFor(NewDock); }

void TTBCustomToolWindow::SizeLimits(TPoint& MinClientSize, TPoint& MaxClientSize) const {
  MinClientSize = TPoint(FMinClientWidth, FMinClientHeight);
  MaxClientSize = TPoint(FMaxClientWidth, FMaxClientHeight);
}

void TTBCustomToolWindow::SizeLimits(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
  MinWidth = FMinClientWidth;
  MinHeight = FMinClientHeight;
  MaxWidth = FMaxClientWidth;
  MaxHeight = FMaxClientHeight;
}

void TTBCustomToolWindow::LoadExtraPosition(const TTBReadPositionData& Data) {
  TTBCustomDockableWindow::LoadExtraPosition(Data);
  if (!Resizable()) return;
  // A floating window no larger than the virtual screen, within its limits.
  const TRect Screen = VirtualScreenRect();
  auto limit = [](int v, int lo, int hi, int screen) {
    // A maximum of 0 leaves the screen as the upper bound. std::clamp needs its lower bound no
    // greater than the upper, so the minimum gives way: a minimum of 500 with a maximum of 300
    // yields 300.
    const int top = hi > 0 ? std::min(hi, screen) : screen;
    return std::clamp(v, std::min(lo, top), top);
  };
  const int H = limit(Data.ReadIntProc(Name(), "ClientHeight", FBarHeight, Data.Store), FMinClientHeight,
                      FMaxClientHeight, Screen.Height());
  const int W = limit(Data.ReadIntProc(Name(), "ClientWidth", FBarWidth, Data.Store), FMinClientWidth, FMaxClientWidth,
                      Screen.Width());
  SetClientAreaSize(W, H);
}

void TTBCustomToolWindow::SaveExtraPosition(const TTBWritePositionData& Data) {
  TTBCustomDockableWindow::SaveExtraPosition(Data);
  // The names must match those LoadExtraPosition reads, or a saved size is not found again.
  Data.WriteIntProc(Name(), "ClientWidth", FBarWidth, Data.Store);
  Data.WriteIntProc(Name(), "ClientHeight", FBarHeight, Data.Store);
}

void TTBCustomToolWindow::Paint() {
  // The background is the erase's: the colour, or a dock's picture.
  if (!ComponentState().Contains(csDesigning)) return;
  TCanvas* C = Canvas();
  C->Pen()->SetColor(clBtnShadow);
  C->Pen()->SetStyle(psDot);
  // A clear brush keeps Rectangle from filling over the erased background.
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(ClientRect());
}
