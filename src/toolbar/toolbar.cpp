// The toolbar control: its item view, menu-bar role, application shortcuts, chevron and wrapping.
#include "toolbar/toolbar.h"

#include <algorithm>
#include <climits>

#include "platform/gfx/colors.h"
#include "platform/gfx/framectl.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/appkeys.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/modality.h"
#include "platform/ui/application/sound.h"
#include "toolbar/common.h"
#include "toolbar/floating_window.h"
#include "toolbar/window_events.h"

// Joins a tree of items to a view that lays them out, paints them and runs their mouse and
// keyboard loop, while the dockable base class places the window. UpdateViewLayoutSettings turns
// the room given by a dock, a form or the floating width into a chevron or wrap offset, from which
// the view positions the items. Toolbars that process shortcuts or act as menu bars share one
// list, which a single application hook searches when a key arrives. A floating resize snaps
// between shapes listed when the drag starts, and the chosen wrap width is what the toolbar keeps.
const char* const kTBChevronDefaultHint = "More Buttons|";

ZV_CLASS_IMPL_NOPROPS(TTBChevronItem, TTBCustomItem)
ZV_CLASS_IMPL_NOPROPS(TTBToolbarView, TTBView)

namespace {

// Gives the part before the first bar, or the whole hint when it has none: "More Buttons|" becomes
// "More Buttons".
std::string ShortHint(const std::string& H) {
  const size_t Bar = H.find('|');
  return Bar == std::string::npos ? H : H.substr(0, Bar);
}

// 8 x 8 one-bit glyphs, most significant bit leftmost.
// 8x8 one-bit glyphs, a byte a row, most significant bit leftmost: a double
// ">>" across a horizontal bar, a double "v" down a vertical one.
constexpr uint8_t kChevronGlyphHorizontal[8] = {0xCC, 0x66, 0x33, 0x66, 0xCC, 0, 0, 0};
constexpr uint8_t kChevronGlyphVertical[8] = {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20};

// Column 0 tests bit 0x80 and column 7 bit 0x01. Clear bits leave the pixels beneath alone, so the
// glyph can be drawn twice in different colours for the disabled look.
void DrawChevronGlyph(TCanvas* Canvas, int X, int Y, const uint8_t* Glyph, TColor Color) {
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color);
  for (int Row = 0; Row < 8; ++Row)
    for (int Col = 0; Col < 8; ++Col)
      if (Glyph[Row] & (0x80 >> Col)) Canvas->FillRect(Rect(X + Col, Y + Row, X + Col + 1, Y + Row + 1));
}

// Shortcut routing over the registered toolbars.
std::unique_ptr<std::vector<TTBCustomToolbar*>> gShortCutToolbars;
// Set while gShortCutToolbars exists: the first toolbar to register adds the hook, and the last to
// leave removes it.
uintptr_t gAppKeyProc = 0;

// A toolbar whose parents lead to no form still answers for the form that owns it. The result is
// null when the owner is no form either.
TCustomForm* FormOfToolbar(TTBCustomToolbar* T) {
  if (TCustomForm* F = GetParentForm(T)) return F;
  return dynamic_cast<TCustomForm*>(T->Owner());
}

// The form that owns the window the key is for.
TCustomForm* ActiveFormWindow() {
  if (TWinControl* T = AppKeyTarget()) {
    TCustomForm* F = GetParentForm(T);
    // A form can sit inside another form. The climb ends at the outermost one, since that is the
    // form whose toolbars are asked.
    while (F && F->Parent()) {
      TCustomForm* Outer = GetParentForm(F->Parent());
      if (!Outer) break;
      F = Outer;
    }
    if (F) return F;
  }
  return Screen ? Screen->ActiveForm() : nullptr;
}

// A form whose window takes input: enabled, and not held by a modal window
// (a form, a dialog or a message box) that runs over it.
bool FormWindowEnabled(TCustomForm* Form) { return Form->Enabled() && WindowTakesInput(Form); }

bool ProcessFormShortCut(TCustomForm* Form, TMessage& Message) {
  if (!gShortCutToolbars) return false;
  // The walk uses a copy because a shortcut handler may register or free toolbars and so change
  // the shared list. Each pointer is looked up in the live list before it is used.
  const std::vector<TTBCustomToolbar*> List = *gShortCutToolbars;
  for (TTBCustomToolbar* T : List) {
    if (!gShortCutToolbars ||
        std::find(gShortCutToolbars->begin(), gShortCutToolbars->end(), T) == gShortCutToolbars->end())
      continue;  // unregistered by an earlier shortcut
    // A menu bar is registered even with ProcessShortCuts off, so the flag is tested here. The
    // form's state is read afresh for each toolbar, as an earlier handler may have changed it.
    if (!T->ProcessShortCuts() || FormOfToolbar(T) != Form || !FormWindowEnabled(Form)) continue;
    if (T->DoShortCut(Message)) {
      Message.Result = 1;
      return true;
    }
  }
  return false;
}

// Searches the control tree depth first and stops at the first nonzero answer. A hidden or
// disabled control is skipped with all it contains, so a menu bar on a disabled panel gets no key.
bool SendSysCommandToMenuBars(TWinControl* Control, TMessage& SysCommand) {
  if (!Control->Showing()) return false;
  for (int I = 0; I < Control->ControlCount(); ++I) {
    TControl* C = Control->Controls(I);
    if (!C->Visible() || !C->Enabled()) continue;
    // On a toolbar csMenuEvents is switched by SetMenuBar, so it picks out the menu bars. One that
    // answers 0 does not end the search; its children come next.
    if ((dynamic_cast<TTBDock*>(C) || dynamic_cast<TTBCustomToolbar*>(C)) && C->ControlStyle().Contains(csMenuEvents))
      if (C->Perform(WM_SYSCOMMAND, SysCommand.WParam, SysCommand.LParam) != 0) return true;
    if (auto* W = dynamic_cast<TWinControl*>(C))
      if (SendSysCommandToMenuBars(W, SysCommand)) return true;
  }
  return false;
}

bool ToolbarApplicationHook(TMessage& Message) {
  if (Message.Msg == CM_APPKEYDOWN) {
    if (!gShortCutToolbars) return false;
    TCustomForm* F = ActiveFormWindow();
    if (!F) return false;
    if (ProcessFormShortCut(F, Message)) return true;
    // A key the active form leaves goes on to the main form's toolbars. When both are the same
    // form the second round is skipped, or its toolbars would be asked twice.
    TCustomForm* Main = Application ? Application->MainForm() : nullptr;
    return Main && Main != F && ProcessFormShortCut(Main, Message);
  }
  if (Message.Msg == CM_APPSYSCOMMAND) {
    TCustomForm* F = ActiveFormWindow();
    if (!F || !FormWindowEnabled(F) || !F->Visible()) return false;
    // The command travels in a message of its own, so the hook's message is changed just when a
    // menu bar took the key.
    TMessage S;
    S.Msg = WM_SYSCOMMAND;
    S.WParam = Message.WParam;
    S.LParam = Message.LParam;
    if (!SendSysCommandToMenuBars(F, S)) return false;
    Message.Result = 1;
    return true;
  }
  return false;
}

// Alt+character typed into an MDI client goes to the frame form; the forms
// of this program have no MDI client, so messages keep their target.
void MenuBarMessageHook(THookCode, HWND, WPARAM, LPARAM) {}

// Restores a value when the scope ends, also on failure.
template <class T>
struct TRestoreValue {
  T& Ref;
  T Old;
  explicit TRestoreValue(T& R) : Ref(R), Old(R) {}
  ~TRestoreValue() { Ref = Old; }
};

}  // namespace

// ---- chevron

TTBChevronItem::TTBChevronItem(TComponent* AOwner)
    : TTBCustomItem(AOwner), FToolbar(dynamic_cast<TTBCustomToolbar*>(AOwner)) {
  SetItemStyle(ItemStyle() | tbisSubmenu | tbisNoAutoOpen);
  SetHint(kTBChevronDefaultHint);
  // Doubled ampersands show as characters; a single one in the hint would mark an accelerator in
  // the caption.
  SetCaption(DoubleAmpersands(ShortHint(kTBChevronDefaultHint)));
}

// The toolbar makes its chevron before its view and deletes it after the view, so callers cannot
// count on a view at those times.
TTBView* TTBChevronItem::GetChevronParentView() { return FToolbar ? FToolbar->View() : nullptr; }

TTBItemViewer* TTBChevronItem::NewViewer(TTBView* AView, int AGroupLevel) {
  return new TTBChevronItemViewer(AView, this, AGroupLevel);
}

void TTBChevronItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed, bool) {
  TRect R = ClientAreaRect;
  const bool Enabled = Item->Enabled();
  if (Enabled) {
    if (IsPushed) DrawEdge(Canvas, R, BDR_SUNKENOUTER, BF_RECT);
    else if (IsSelected && !Item->ComponentState().Contains(csDesigning)) DrawEdge(Canvas, R, BDR_RAISEDINNER, BF_RECT);
  }
  const bool Vertical = View->Orientation() == tbvoVertical;
  // The glyph sits at the far end of the chevron button: 9 pixels in from the
  // right in a vertical bar, 2 from the left and 4 down in a horizontal one.
  int X = Vertical ? ClientAreaRect.Right - 9 : ClientAreaRect.Left + 2;
  int Y = Vertical ? ClientAreaRect.Top + 2 : ClientAreaRect.Top + 4;
  // The glyph moves with the sunken edge: in a horizontal bar whose area starts at 10, 0 it goes
  // from 12, 4 to 13, 5.
  if (IsPushed) {
    ++X;
    ++Y;
  }
  const uint8_t* Glyph = Vertical ? kChevronGlyphVertical : kChevronGlyphHorizontal;
  if (Enabled) {
    DrawChevronGlyph(Canvas, X, Y, Glyph, clBtnText);
  } else {
    // The highlight goes first, a pixel lower, so the shadow glyph covers it where they overlap.
    // The other order would cut into the glyph.
    DrawChevronGlyph(Canvas, X, Y + 1, Glyph, clBtnHighlight);
    DrawChevronGlyph(Canvas, X, Y, Glyph, clBtnShadow);
  }
}

// ---- toolbar view

TTBToolbarView::TTBToolbarView(TTBCustomToolbar* AToolbar, TTBCustomItem* AParentItem, bool AUsePriorityList)
    : TTBView(AToolbar, nullptr, AParentItem, AToolbar, true, false, AUsePriorityList), FToolbar(AToolbar) {
  // The chevron viewer comes with the viewers, now that it can be asked for.
  RecreateAllViewers();
}

TPoint TTBToolbarView::ContentOrigin() { return FToolbar->ClientRect().TopLeft(); }

void TTBToolbarView::SizeWindow(int AWidth, int AHeight) {
  const TPoint OldBase = FToolbar->FBaseSize;
  FToolbar->FBaseSize = FBaseSize;
  if (FToolbar->Docked()) {
    // Both sizes are compared, because a toolbar shrunk by its row can keep its present size while
    // the size its items need has changed. When neither differs, the dock is not laid out again.
    if (OldBase != FBaseSize || TPoint(AWidth, AHeight) != FToolbar->PresentClientSize()) FToolbar->Arrange();
    return;
  }
  // Floating, or on a form and sizing itself: the window takes what its
  // items need now (an item added, hidden or renamed).
  if (FToolbar->CanAutoSize() && TPoint(AWidth, AHeight) != FToolbar->PresentClientSize())
    FToolbar->ApplySize(TPoint(AWidth, AHeight));
}

void TTBToolbarView::DoUpdatePositions(TPoint& ASize) {
  // A shrunk length of 0 means not shrunk, and CalcChevronOffset then gives 0. PlaceInDock saves
  // the length and puts it back, as this reset would lose it.
  FToolbar->ShrunkLength = 0;
  // If the others in a horizontal row need 26, the size starts at 0 by 26; a full-size toolbar
  // with a wrap offset of 500 starts at 500 by 26.
  ASize = FToolbar->RowCrossSize();
  if (FToolbar->FullSize) {
    if (Orientation() == tbvoVertical) ASize.Y = std::max<int>(ASize.Y, WrapOffset());
    else ASize.X = std::max<int>(ASize.X, WrapOffset());
  }
  // These are minimums: the view's own positioning only enlarges them.
  ++FToolbar->FDisableAlignArrange;
  // While the count is above zero AlignControls does not arrange, so controls moved by the
  // positioning cannot start a layout inside this one. The destructor lowers the count on an
  // exception too.
  struct TDone {
    TTBCustomToolbar* T;
    ~TDone() { --T->FDisableAlignArrange; }
  } Done{FToolbar};
  TTBView::DoUpdatePositions(ASize);
}

TTBCustomItem* TTBToolbarView::QueryChevronItem() { return FToolbar->ChevronItem(); }

TFont* TTBToolbarView::GetFont() { return FToolbar->SystemFont() ? ToolbarMenuFont() : FToolbar->Font(); }

void TTBToolbarView::InvalidatePositions() {
  FToolbar->ShrunkLength = 0;
  TTBView::InvalidatePositions();
}

// ---- candidate floating sizes and the resize drag

std::vector<TPoint> ListFloatingSizes(int MinWidth, const TTBTrialLayout& TrialLayout) {
  std::vector<TPoint> List;
  int Rows = 0;
  // Width 0 means no wrapping and gives the widest shape. Narrower widths follow downwards, and a
  // result narrower than the trial width becomes the next trial, which skips the widths between.
  // For example, 200 in one row is listed; the trial at 199 gives 120 in two rows, so 120 is tried
  // and listed. Each round lowers I, so the loop ends.
  const TPoint First = TrialLayout(0, Rows);
  List.push_back(First);
  int PrevRows = 1;
  int I = First.X - 1;
  while (I >= MinWidth) {
    const TPoint S = TrialLayout(I, Rows);
    if (S.X > I) break;  // no narrower layout exists
    if (S.X == I) {
      // One shape is kept for a run of equal row counts, the narrowest: if 110 also takes two
      // rows, it replaces 120.
      if (Rows == PrevRows) List.back() = S;
      else List.push_back(S);
      PrevRows = Rows;
      --I;
    } else {
      I = S.X;
    }
  }
  return List;
}

void TToolbarSizeData::Start(int Handle, int Width, int Height, int FrameOffset, int FloatingWidth,
                             std::vector<TPoint> Candidates) {
  SizeHandle = Handle;
  OrigWidth = Width;
  OrigHeight = Height;
  NCXDiff = FrameOffset;
  CurRightX = FloatingWidth;
  DisableSensCheck = false;
  OpSide = false;
  SizeList = std::move(Candidates);
  // Size handles: 1 right, 2 top, 4 left, 5 bottom edge; the top and bottom
  // ones change the height.
  const bool Vertical = Handle == 2 || Handle == 5;
  // Sorted largest first along the dragged direction, so index K - 1 is the next larger shape and
  // K + 1 the next smaller. RectChanging relies on this order.
  std::stable_sort(SizeList.begin(), SizeList.end(),
                   [Vertical](TPoint A, TPoint B) { return Vertical ? A.Y > B.Y : A.X > B.X; });
  DistanceToSmallerSize = DistanceToLargerSize = 0;
  const int N = static_cast<int>(SizeList.size());
  for (int K = 0; K < N; ++K) {
    // If no candidate equals the present size, both distances stay 0 and the drag has no dead
    // zone.
    if (At(SizeList, K) != TPoint(Width, Height)) continue;
    // With widths 300, 180 and 172 and a present width of 180, growing takes 12 pixels of travel
    // and shrinking 8.
    auto Extent = [Vertical](TPoint P) { return Vertical ? P.Y : P.X; };
    const int Orig = Vertical ? Height : Width;
    // The mouse must travel this far (at most 12 pixels) before the bar snaps
    // to the next shape, so a small jitter does not flip it back and forth.
    if (K > 0) DistanceToLargerSize = std::min(12, Extent(At(SizeList, K - 1)) - Orig);
    if (K < N - 1) DistanceToSmallerSize = std::min(12, Orig - Extent(At(SizeList, K + 1)));
    break;
  }
}

void TToolbarSizeData::RectChanging(TRect& R, const TRect& Orig) {
  if (SizeList.empty()) return;
  const bool Vertical = SizeHandle == 2 || SizeHandle == 5;
  const int W = R.Width(), H = R.Height();
  int Dragged = Vertical ? H : W;
  const int OrigExtent = Vertical ? OrigHeight : OrigWidth;
  const bool Shrinking = Dragged < OrigExtent;
  // The dead zone around the original size holds until another shape has been chosen, and returns
  // when the drag crosses to the other side of that size. From 180 with distances 8 and 12, widths
  // 173 to 191 count as 180.
  if (!DisableSensCheck || OpSide != Shrinking) {
    DisableSensCheck = false;
    OpSide = Shrinking;
    if (OrigExtent - DistanceToSmallerSize < Dragged && Dragged < OrigExtent + DistanceToLargerSize)
      Dragged = OrigExtent;
  }
  R = Orig;
  // Growing takes the smallest shape at least as large as the drag, shrinking the largest one no
  // larger; past either end the outermost shape is used. With widths 300, 180 and 100, starting
  // from 180, a drag to 200 gives 300 and one to 150 gives 100.
  const bool Growing = Dragged > OrigExtent;
  const int N = static_cast<int>(SizeList.size());
  int Found = -1;
  if (Vertical) {
    if (Growing) {
      for (int K = N - 1; K >= 0; --K)
        if (At(SizeList, K).Y >= Dragged) {
          Found = K;
          break;
        }
      if (Found < 0) Found = 0;
    } else {
      for (int K = 0; K < N; ++K)
        if (At(SizeList, K).Y <= Dragged) {
          Found = K;
          break;
        }
      if (Found < 0) Found = N - 1;
    }
    const TPoint S = At(SizeList, Found);
    // The wrap width of the chosen shape, less the frame on both sides; 0 for
    // the widest shape, where nothing wraps.
    CurRightX = Found == N - 1 ? 0 : S.X - NCXDiff * 2;
    // The edge opposite the dragged one stays in place: handle 5 moves the bottom, handle 2 the
    // top.
    if (SizeHandle == 5) R.Bottom = R.Top + S.Y;
    else R.Top = R.Bottom - S.Y;
    R.Right = R.Left + S.X;
  } else {
    if (Growing) {
      for (int K = N - 1; K >= 0; --K)
        if (At(SizeList, K).X >= Dragged) {
          Found = K;
          break;
        }
      if (Found < 0) Found = 0;
    } else {
      for (int K = 0; K < N; ++K)
        if (At(SizeList, K).X <= Dragged) {
          Found = K;
          break;
        }
      if (Found < 0) Found = N - 1;
    }
    const TPoint S = At(SizeList, Found);
    // This list runs by width, so the widest shape is the first, not the last as above. Otherwise
    // a shape 180 wide with a frame offset of 4 wraps at 172.
    CurRightX = Found == 0 ? 0 : S.X - NCXDiff * 2;
    if (SizeHandle == 1) R.Right = R.Left + S.X;
    else R.Left = R.Right - S.X;
    R.Bottom = R.Top + S.Y;
  }
  if (R != Orig) DisableSensCheck = true;
}

// ---- toolbar

namespace {
const TEnumInfo& ChevronPriorityEnumInfo() { return EnumNamesOf<TTBChevronPriorityForNewItems>(); }
const TEnumInfo& ShrinkModeEnumInfo() { return EnumNamesOf<TTBShrinkMode>(); }
}  // namespace

void TTBCustomToolbar::DeclareProperties(TClassInfo& c) {
  using T = TTBCustomToolbar;
  // The defaults given here should agree with what a new toolbar starts with, since a value equal
  // to its default need not be stored.
  c.String<T>("ChevronHint", &T::ChevronHint, &T::SetChevronHint, std::string(kTBChevronDefaultHint));
  c.Enum<T>(
      "ChevronPriorityForNewItems", ChevronPriorityEnumInfo(),
      [](T* o) { return static_cast<int64_t>(o->ChevronPriorityForNewItems()); },
      [](T* o, int64_t v) { o->SetChevronPriorityForNewItems(static_cast<TTBChevronPriorityForNewItems>(v)); },
      tbcpHighest);
  c.Object<T, TCustomImageList>("Images", &T::Images, &T::SetImages);
  // Read-only: the items are stored as the toolbar's children.
  c.Object<T, TTBRootItem>("Items", &T::Items, nullptr);
  c.Object<T, TTBCustomItem>("LinkSubitems", &T::LinkSubitems, &T::SetLinkSubitems);
  c.Set<T>(
      "Options", TBItemOptionEnumInfo(), [](T* o) { return static_cast<int64_t>(o->Options().Bits()); },
      [](T* o, uint64_t v) { o->SetOptions(TTBItemOptions::FromBits(v)); }, 0);
  c.Enum<T>(
      "ShrinkMode", ShrinkModeEnumInfo(), [](T* o) { return static_cast<int64_t>(o->ShrinkMode()); },
      [](T* o, int64_t v) { o->SetShrinkMode(static_cast<TTBShrinkMode>(v)); }, tbsmChevron);
  c.Method<T, TShortCutEvent>(
      "OnShortCut", [](T* o) { return static_cast<bool>(o->OnShortCut); },
      [](T* o, TShortCutEvent e) { o->OnShortCut = std::move(e); });
  c.Boolean<TTBCustomToolbar>("MenuBar", &TTBCustomToolbar::MenuBar, &TTBCustomToolbar::SetMenuBar, false);
  c.Boolean<TTBCustomToolbar>("ProcessShortCuts", &TTBCustomToolbar::ProcessShortCuts,
                              &TTBCustomToolbar::SetProcessShortCuts, false);
  c.Boolean<TTBCustomToolbar>("SystemFont", &TTBCustomToolbar::SystemFont, &TTBCustomToolbar::SetSystemFont, true);
  c.Boolean<TTBCustomToolbar>("UpdateActions", &TTBCustomToolbar::UpdateActions, &TTBCustomToolbar::SetUpdateActions,
                              true);
  c.Boolean<TTBCustomToolbar>("ChevronMoveItems", &TTBCustomToolbar::ChevronMoveItems,
                              &TTBCustomToolbar::SetChevronMoveItems, true);
  c.Integer<TTBCustomToolbar>("FloatingWidth", &TTBCustomToolbar::FloatingWidth, &TTBCustomToolbar::SetFloatingWidth,
                              0);
}
ZV_CLASS_IMPL(TTBCustomToolbar, TTBCustomDockableWindow)
ZV_CLASS_IMPL_NOPROPS(TTBToolbar, TTBCustomToolbar)

TTBCustomToolbar::TTBCustomToolbar(TComponent* AOwner) : TTBCustomDockableWindow(AOwner) {
  // Toolbars size by their edges only, and may be sized off the screen.
  CornerZones = false;
  ClipCursorWhileSizing = false;
  FControlStyle.Include(csAcceptsControls).Include(csActionClient).Exclude(csCaptureMouse);
  // The order matters: the chevron links to the root item's subitems, and the view asks for the
  // chevron while it is being constructed.
  FItem = new TTBRootItem(nullptr);
  FItem->SetParentComponentDirect(this);
  FChevronItem = new TTBChevronItem(this);
  FChevronItem->SetLinkSubitems(FItem);
  FChevronHint = kTBChevronDefaultHint;
  FView = new TTBToolbarView(this, FItem, !IsDesigning());
  FView->SetBackgroundColor(clBtnFace);
  SetColor(clBtnFace);
  // An empty toolbar is one default button's size.
  SetBounds(Left(), Top(), 23, 22);
}

TTBCustomToolbar::~TTBCustomToolbar() {
  // Sets csDestroying, after which CMControlListChange ignores controls leaving the toolbar.
  Destroying();
  if (FMenuBarHooked) UnregisterHookHandler(this, MenuBarMessageHook);
  FMenuBarHooked = false;
  // Leaves the shared list before anything is freed, so the application hook cannot reach a
  // toolbar that is partly taken apart.
  UnregisterShortCuts();
  // The view goes first because it works on the items, then the chevron, which is linked to the
  // root item, and the root item last.
  delete FView;
  FView = nullptr;
  delete FChevronItem;
  FChevronItem = nullptr;
  delete FItem;
  FItem = nullptr;
}

void TTBCustomToolbar::SetChevronHint(const std::string& V) {
  if (FChevronHint == V) return;
  FChevronHint = V;
  FChevronItem->SetHint(V);
  FChevronItem->SetCaption(DoubleAmpersands(ShortHint(V)));
}

void TTBCustomToolbar::SetChevronMoveItems(bool V) {
  if (FChevronMoveItems == V) return;
  FChevronMoveItems = V;
  FView->SetUsePriorityList(V && !IsDesigning());
}

void TTBCustomToolbar::SetChevronPriorityForNewItems(TTBChevronPriorityForNewItems V) {
  FChevronPriorityForNewItems = V;
  FView->SetNewViewersGetHighestPriority(V == tbcpHighest);
}

void TTBCustomToolbar::SetFloatingWidth(int V) {
  if (FFloatingWidth == V) return;
  FFloatingWidth = V;
  // Docked, the width is just kept for later: CalcWrapOffset reads it when there is no dock.
  if (Floating()) {
    UpdateViewLayoutSettings();
    Arrange();
  }
}

void TTBCustomToolbar::SetMenuBar(bool V) {
  if (FMenuBar == V) return;
  FMenuBar = V;
  if (V) {
    FControlStyle.Include(csMenuEvents);
    FView->SetStyle(FView->Style() | vsMenuBar | vsUseHiddenAccels);
  } else {
    FControlStyle.Exclude(csMenuEvents);
    FView->SetStyle(static_cast<uint8_t>(FView->Style() & ~(vsMenuBar | vsUseHiddenAccels)));
  }
  if (!ComponentState().Contains(csLoading)) {
    // These four follow the menu-bar role when it is switched at run time or in the designer.
    // While loading they are left alone, as the stream may give them values of their own.
    SetFullSize(V);
    SetShrinkMode(V ? tbsmWrap : tbsmChevron);
    SetCloseButton(!V);
    SetProcessShortCuts(V);
  }
  if (V && !IsDesigning()) {
    if (!FMenuBarHooked) RegisterHookHandler(this, MenuBarMessageHook, {hcGetMessage});
    FMenuBarHooked = true;
  } else if (FMenuBarHooked) {
    UnregisterHookHandler(this, MenuBarMessageHook);
    FMenuBarHooked = false;
  }
  // Needed even after SetProcessShortCuts, which returns early when its flag does not change and
  // is not called while loading, whereas the menu-bar role alone is enough to register.
  UpdateShortCutRegistration();
}

void TTBCustomToolbar::SetProcessShortCuts(bool V) {
  if (FProcessShortCuts == V) return;
  FProcessShortCuts = V;
  UpdateShortCutRegistration();
}

void TTBCustomToolbar::SetShrinkMode(TTBShrinkMode V) {
  if (FShrinkMode == V) return;
  FShrinkMode = V;
  // Docked, the whole dock is arranged, as the neighbours may gain or lose room. Floating needs
  // nothing: it wraps at the floating width and has no chevron offset, whatever the mode.
  if (Docked()) CurrentDock()->ArrangeWindows();
  else if (!Floating()) Arrange();
}

void TTBCustomToolbar::SetSystemFont(bool V) {
  if (FSystemFont == V) return;
  FSystemFont = V;
  FView->InvalidatePositions();
  Arrange();
}

// ---- control items

TTBControlItem* TTBCustomToolbar::CreateControlItem(int Index, TControl* AControl) {
  auto* Item = new TTBControlItem(Owner());
  Item->SetControl(AControl);
  if (IsDesigning() && Owner()) {
    // Takes the first free number: with TBControlItem1 and TBControlItem3 in use, the new item
    // becomes TBControlItem2.
    for (int N = 1;; ++N) {
      const std::string Name = "TBControlItem" + std::to_string(N);
      if (!Owner()->FindComponent(Name)) {
        Item->SetName(Name);
        break;
      }
    }
  }
  FItem->Insert(Index, Item);
  return Item;
}

// Looks through the root item's direct children and not into submenus; null when none of them
// hosts the control.
TTBControlItem* TTBCustomToolbar::FindControlItem(TControl* AControl) {
  for (int I = 0; I < FItem->Count(); ++I)
    if (auto* C = dynamic_cast<TTBControlItem*>(FItem->Items(I)); C && C->Control() == AControl) return C;
  return nullptr;
}

void TTBCustomToolbar::GetTabOrderList(std::vector<TWinControl*>& List) {
  // The list may already hold controls from elsewhere, so the filter below starts at the entries
  // added here.
  const size_t from = List.size();
  AddTabOrderList(this, List);
  std::vector<TWinControl*> hidden;
  FView->GetOffEdgeControlList(hidden);
  // A control also counts as hidden when a parent between it and the toolbar is, as with an edit
  // box on a hidden panel.
  auto isHidden = [&](TWinControl* c) {
    for (TWinControl* p = c; p && p != this; p = p->Parent())
      if (std::find(hidden.begin(), hidden.end(), p) != hidden.end()) return true;
    return false;
  };
  List.erase(std::remove_if(List.begin() + static_cast<std::ptrdiff_t>(from), List.end(), isHidden), List.end());
}

void TTBCustomToolbar::AdoptChildControls() {
  for (int I = 0; I < ControlCount(); ++I)
    if (!FindControlItem(Controls(I))) CreateControlItem(FItem->Count(), Controls(I));
}

void TTBCustomToolbar::Loaded() {
  // Controls read from the stream got no item on insertion, since their own items might still
  // follow. Those left without one get it now, at the end.
  AdoptChildControls();
  TTBCustomDockableWindow::Loaded();
}

void TTBCustomToolbar::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  FItem->GetChildren(Proc, Root);
  TTBCustomDockableWindow::GetChildren(Proc, Root);
}

void TTBCustomToolbar::SetChildOrder(TComponent* Child, int Order) {
  if (dynamic_cast<TTBCustomItem*>(Child)) FItem->SetChildOrder(Child, Order);
}

void TTBCustomToolbar::CMControlListChange(TMessage& M) {
  auto* C = reinterpret_cast<TControl*>(M.WParam);
  if (!FItem || !C || ComponentState().Contains(csDestroying)) return;
  if (M.LParam != 0) {
    // A nonzero LParam means the control was inserted. Loading is left to Loaded, and a control
    // that already has an item does not get a second.
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csUpdating) || FindControlItem(C)) return;
    CreateControlItem(FItem->Count(), C);
    return;
  }
  // The control left the toolbar: its items go, the control stays.
  for (int I = FItem->Count() - 1; I >= 0; --I)
    if (auto* CI = dynamic_cast<TTBControlItem*>(FItem->Items(I)); CI && CI->Control() == C) {
      // Deleting an item takes it out of the root, so the loop runs backwards to keep the
      // remaining indexes valid. The flag must be set first because the control outlives its item.
      CI->SetDontFreeControl(true);
      delete CI;
    }
}

// ---- messages and input

void TTBCustomToolbar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SYSCOMMAND: WMSysCommand(M); return;
    case CM_CONTROLLISTCHANGE:
      TTBCustomDockableWindow::Dispatch(M);
      CMControlListChange(M);
      return;
    case CM_COLORCHANGED:
      // Messages can arrive before the view is made or after it is freed, hence this test and the
      // similar ones below.
      if (FView) FView->SetBackgroundColor(Color());
      TTBCustomDockableWindow::Dispatch(M);
      return;
    case CM_FONTCHANGED:
      TTBCustomDockableWindow::Dispatch(M);
      // With the system font on, the view does not use the toolbar's Font, so a change to it needs
      // no new layout.
      if (!FSystemFont && FView) {
        FView->InvalidatePositions();
        Arrange();
      }
      return;
    case CM_DIALOGKEY:
      // Alt alone already shows the menu bar's accelerators; the message still goes on to the base
      // class.
      if (!IsDesigning() && M.WParam == VK_MENU && FMenuBar) FView->SetAccelsVisibility(true);
      TTBCustomDockableWindow::Dispatch(M);
      return;
    case CM_DIALOGCHAR:
      // A menu bar gets its characters through WM_SYSCOMMAND instead. The upper limit is the last
      // Unicode code point, so larger values are not taken for characters.
      if (!IsDesigning() && !FMenuBar && Enabled() && Showing() && M.WParam != 0 && M.WParam <= 0x10FFFF &&
          OpenByKeyboard(static_cast<char32_t>(M.WParam), true)) {
        M.Result = 1;
        return;
      }
      TTBCustomDockableWindow::Dispatch(M);
      return;
    case CM_MOUSELEAVE:
      // While MouseDown runs the view's loop, the selection belongs to that loop and stays.
      if (!FMouseDown) CancelHover();
      TTBCustomDockableWindow::Dispatch(M);
      return;
    case WM_CONTEXTMENU:
      CancelHover();
      TTBCustomDockableWindow::Dispatch(M);
      return;
    case CM_WININICHANGE:
      TTBCustomDockableWindow::Dispatch(M);
      if (M.WParam == 42 && FView) {  // the non-client metrics, which the menu font follows
        // The shared menu font is renewed before the positions are dropped, so the new layout
        // measures with it.
        UpdateToolbarMenuFont();
        FView->InvalidatePositions();
        Arrange();
      }
      return;
    case WM_CANCELMODE:
      TTBCustomDockableWindow::Dispatch(M);
      if (FView && (FView->State() & vsModal)) FView->CancelMode();
      return;
    case CM_HINTSHOW:
      if (FView) FView->HandleHintShowMessage(M);
      return;
    case CM_SHOWHINTCHANGED:
      TTBCustomDockableWindow::Dispatch(M);
      if (FView)
        FView->SetStyle(static_cast<uint8_t>(ShowHint() ? FView->Style() | vsAlwaysShowHints
                                                        : FView->Style() & ~vsAlwaysShowHints));
      return;
    case WM_SETCURSOR:
      // WParam names the window under the cursor. Over a hosted control it is that control's
      // handle, and the base class decides.
      if (!IsDesigning() && FView && HandleAllocated() && static_cast<HWND>(M.WParam) == Handle() &&
          LOWORD(static_cast<uintptr_t>(M.LParam)) == HTCLIENT) {
        // The item under the cursor may have a cursor of its own (an edit box).
        TPoint P;
        GetCursorPos(P);
        // The system asks for the cursor before it reports the mouse move, so the selection may
        // still be the old one and is brought up to date first.
        FView->UpdateSelection(P, true, this);
        if (TTBItemViewer* V = FView->Selected()) {
          const TPoint C = ScreenToClient(P);
          TCursor Cursor = crDefault;
          // The viewer expects a point relative to its own corner: 50, 10 in the toolbar is 10, 6
          // in a viewer at 40, 4.
          V->GetCursor(TPoint(C.X - V->BoundsRect.Left, C.Y - V->BoundsRect.Top), Cursor);
          if (Cursor != crDefault) {
            ::SetCursor(CursorHandle(Cursor));
            M.Result = 1;
            return;
          }
        }
      }
      TTBCustomDockableWindow::Dispatch(M);
      return;
    default: TTBCustomDockableWindow::Dispatch(M);
  }
}

void TTBCustomToolbar::WMSysCommand(TMessage& M) {
  // Alt+Space opens the window's system menu, not ours; the low four bits of
  // the command are the system's own.
  const bool Ours = FMenuBar && Enabled() && Showing() && (M.WParam & 0xFFF0) == SC_KEYMENU && M.LParam != ' ' &&
                    !GetCaptureControl();
  // Any character can be an accelerator (Alt+Ä as Alt+A).
  if (!Ours || M.LParam < 0 || M.LParam > 0x10FFFF) {
    TTBCustomDockableWindow::Dispatch(M);
    return;
  }
  // Alt or F10 pressed alone arrives as 0, for which OpenByKeyboard selects the first selectable
  // item without opening it.
  const char32_t Key = static_cast<char32_t>(M.LParam);
  if (OpenByKeyboard(Key, false)) {
    M.Result = 1;
    return;
  }
  if (Key == '-') {  // left to the window's own system menu
    TTBCustomDockableWindow::Dispatch(M);
    return;
  }
  // No item took the character. The result of 1 also stops SendSysCommandToMenuBars from asking
  // further menu bars.
  MessageBeep(0);
  M.Result = 1;
}

bool TTBCustomToolbar::OpenByKeyboard(char32_t Key, bool DialogMode) {
  FView->SetAccelsVisibility(true);
  bool Found = false, Result = false;
  if (Key == 0) {
    if (TTBItemViewer* V = FView->FirstSelectable()) {
      Found = true;
      FView->SetSelected(V);
      FView->EnterToolbarLoop(0);
      Result = true;
    }
  } else {
    bool Unique = false;
    TTBItemViewer* V = FView->FindAccelerator(nullptr, Key, Unique, DialogMode);
    Found = V != nullptr;
    if (V && V->Item->Enabled()) {
      // When several items share the character, a menu bar selects the one found and leaves the
      // choice to the user. A plain toolbar returns false, so the character can go elsewhere.
      if (Unique) {
        FView->SetSelected(V);
        FView->EnterToolbarLoop(2);  // open or click at once
        Result = true;
      } else if (FMenuBar) {
        FView->SetSelected(V);
        FView->EnterToolbarLoop(0);
        Result = true;
      }
    }
  }
  if (Found && FView) FView->SetAccelsVisibility(false);
  return Result;
}

void TTBCustomToolbar::InitiateAction() {
  if (!FUpdateActions || !FView) return;
  for (int I = 0; I < FView->ViewerCount(); ++I) {
    TTBItemViewer* V = FView->Viewers(I);
    // Clipped items are updated too, since they are still reached through the chevron. The count
    // is read again each round because an update may add or remove items.
    if (V->Show || V->Clipped) V->Item->UpdateAction();
  }
}

void TTBCustomToolbar::CancelHover() {
  // A point far outside the items clears the selection. With the mouse captured or the modal loop
  // running, the selection is left alone.
  if (!MouseCapture() && FView && !(FView->State() & vsModal)) FView->UpdateSelection(TPoint(INT_MIN, INT_MIN), false);
}

void TTBCustomToolbar::MouseMove(TShiftState Shift, int X, int Y) {
  if (!IsDesigning()) {
    TTBItemViewer* Before = FView->Selected();
    FView->UpdateSelection(ClientToScreen(TPoint(X, Y)), true, this);
    // The toolbar's one Hint takes the text of the item under the mouse. It is empty over no item,
    // or over one that shows its long hint in menus only.
    std::string H;
    if (TTBItemViewer* V = FView->Selected())
      if (!V->Item->EffectiveOptions().Contains(tboLongHintInMenuOnly)) H = V->Item->Hint();
    // On to another button: its hint comes after the pause, as another
    // control's would.
    if ((H != Hint() || FView->Selected() != Before) && Application) Application->CancelHint();
    SetHint(H);
  }
  TTBCustomDockableWindow::MouseMove(Shift, X, Y);
}

void TTBCustomToolbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The inherited call may start a drag that docks the toolbar elsewhere. If the parent has
  // changed, the press is used up and X and Y no longer fit the toolbar's place.
  TWinControl* OldParent = Parent();
  TTBCustomDockableWindow::MouseDown(Button, Shift, X, Y);
  if (Parent() != OldParent || IsDesigning() || Button != mbLeft) return;
  FView->UpdateSelection(ClientToScreen(TPoint(X, Y)), true, this);
  TTBItemViewer* V = FView->Selected();
  if (!V || (V->Item->ItemStyle() & tbisClicksTransparent)) return;
  // Tells CM_MOUSELEAVE to keep the selection while the loop runs; the guard clears it also when
  // the loop throws.
  FMouseDown = true;
  struct TDone {
    bool& F;
    ~TDone() { F = false; }
  } Done{FMouseDown};
  FView->EnterToolbarLoop(1);
}

bool TTBCustomToolbar::PointOverChild(TPoint ClientPos) {
  if (TControl* C = ControlAtPos(ClientPos, true, true); C && C->Visible()) return true;
  if (IsDesigning()) return false;
  FView->UpdateSelection(ClientToScreen(ClientPos), true, this);
  TTBItemViewer* V = FView->Selected();
  return V && !(V->Item->ItemStyle() & tbisClicksTransparent);
}

void TTBCustomToolbar::Notification(TComponent* AComponent, TOperation Operation) {
  TTBCustomDockableWindow::Notification(AComponent, Operation);
}

void TTBCustomToolbar::Paint() {
  // The background is the erase's: the colour, or a dock's picture.
  TCanvas* C = Canvas();
  if (!Docked() && IsDesigning()) {
    C->Pen()->SetColor(clBtnShadow);
    C->Pen()->SetStyle(psDot);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(ClientRect());
  }
  FView->DrawSubitems(C);
}

void TTBCustomToolbar::AlignControls(TControl*, TRect) {
  // The view places the hosted controls, so the inherited alignment is not called. The count is
  // raised while DoUpdatePositions is at work.
  if (FDisableAlignArrange == 0 && FView) Arrange();
}

// ---- shortcuts

void TTBCustomToolbar::UpdateShortCutRegistration() {
  if ((!FProcessShortCuts && !FMenuBar) || IsDesigning()) UnregisterShortCuts();
  else RegisterShortCuts();
}

void TTBCustomToolbar::RegisterShortCuts() {
  if (FShortCutsRegistered) return;
  if (!gShortCutToolbars) gAppKeyProc = AddAppKeyProc(ToolbarApplicationHook);
  ListAddOnce(gShortCutToolbars, this);
  FShortCutsRegistered = true;
}

void TTBCustomToolbar::UnregisterShortCuts() {
  if (!FShortCutsRegistered) return;
  FShortCutsRegistered = false;
  ListRemoveAndFreeEmpty(gShortCutToolbars, this);
  if (!gShortCutToolbars && gAppKeyProc) {
    RemoveAppKeyProc(gAppKeyProc);
    gAppKeyProc = 0;
  }
}

bool TTBCustomToolbar::DoShortCut(TMessage& Message) {
  bool Handled = false;
  // The event comes first and can claim the key; the items' shortcuts are tried if it does not.
  if (OnShortCut) OnShortCut(Message, Handled);
  if (!Handled) Handled = FItem->IsShortCut(Message);
  return Handled;
}

// Null while no toolbar is registered. Callers should not hold on to the pointer, as the list is
// freed with its last entry.
const std::vector<TTBCustomToolbar*>* ShortCutToolbars() { return gShortCutToolbars.get(); }

// ---- layout

TTBViewOrientation TTBCustomToolbar::OrientationFor(TTBDockKind Kind) const {
  switch (Kind) {
    case dkFloating: return tbvoFloating;
    case dkVertical: return tbvoVertical;
    default: return tbvoHorizontal;
  }
}

TPoint TTBCustomToolbar::BaseSize() {
  // The orientation must be set before the positions are validated, since they depend on it.
  // FBaseSize is the toolbar's copy of the view's value, handed over in SizeWindow.
  FView->SetOrientation(OrientationFor(DockKindOf(CurrentDock(), Floating())));
  FView->ValidatePositions();
  return FBaseSize;
}

int TTBCustomToolbar::MinimumLength() {
  FView->ValidatePositions();
  const bool Vertical = CurrentDock() && IsVerticalDockPosition(CurrentDock()->Position());
  // Room for one item, the frame and a chevron: an item 23 long with a frame of 10 gives 33 plus
  // tbChevronSize. The item is the first shown one that is no separator and not the chevron, by
  // priority when that list is in use. If there is none, its share is 0.
  int Length = 0;
  const std::vector<TTBItemViewer*>* Priority = FView->UsePriorityList() ? FView->PriorityList() : nullptr;
  auto Consider = [&](TTBItemViewer* V) {
    if (!V->Show || (V->Item->ItemStyle() & tbisSeparator) || V->Item == FChevronItem) return false;
    Length = Vertical ? V->BoundsRect.Height() : V->BoundsRect.Width();
    return true;
  };
  if (Priority) {
    for (TTBItemViewer* V : *Priority)
      if (Consider(V)) break;
  } else {
    for (int I = 0; I < FView->ViewerCount(); ++I)
      if (Consider(FView->Viewers(I))) break;
  }
  const TPoint NC = DockedNCSize();
  return Length + (Vertical ? NC.Y : NC.X) + tbChevronSize;
}

// The length passed in is not used. CalcChevronOffset reads ShrunkLength, which must be set before
// this call.
TPoint TTBCustomToolbar::SizeForShrunkLength(int, bool) {
  return SizeForState(false, DockKindOf(CurrentDock(), false), false, CurrentDock());
}

void TTBCustomToolbar::PlaceInDock(const TRect& Bounds, bool Resized) {
  TTBCustomDockableWindow::PlaceInDock(Bounds, Resized);
  // The row the dock gave decides the chevron and wrap lengths; the shrunk
  // length stays for the dock's next comparison.
  const int Shrunk = ShrunkLength;
  // The old settings are noted so that positions are redone just when something changed. The
  // update must run while ShrunkLength still holds its value, as the chevron offset comes from it.
  const TTBViewOrientation O = FView->Orientation();
  const int Chevron = FView->ChevronOffset(), Wrap = FView->WrapOffset();
  UpdateViewLayoutSettings();
  // Docking moves the client area behind the frame and drag handle: items
  // placed while the toolbar was undocked would sit under the handle.
  if (Resized || O != FView->Orientation() || Chevron != FView->ChevronOffset() || Wrap != FView->WrapOffset() ||
      FView->LaidOutOrigin() != FView->ContentOrigin())
    FView->UpdatePositions();
  ShrunkLength = Shrunk;
}

void TTBCustomToolbar::Arrange() {
  if (Docked() || Floating()) {
    TTBCustomDockableWindow::Arrange();
    return;
  }
  if (!FView) return;
  // On a form there is no dock to ask: the view positions the items, and SizeWindow resizes the
  // toolbar if it sizes itself.
  UpdateViewLayoutSettings();
  FView->UpdatePositions();
}

TPoint TTBCustomToolbar::SizeForState(bool Apply, TTBDockKind, bool NewFloating, TTBDock* NewDock) {
  // Applying uses the present dock and state, not the ones passed in, so the toolbar must have
  // been moved there first.
  if (Apply) {
    UpdateViewLayoutSettings();
    return FView->UpdatePositions();
  }
  const TTBViewOrientation O = OrientationFor(DockKindOf(NewDock, NewFloating));
  const TTBViewLayout layout =
      FView->CalculatePositions(false, O, tbChevronSize, CalcChevronOffset(NewDock, O), CalcWrapOffset(NewDock));
  // Kept for ListFloatingSizes, which reads it right after its trial layout.
  FLastRowCount = layout.LineCount;
  return layout.TotalSize;
}

int TTBCustomToolbar::CalcWrapOffset(TTBDock* Dock) {
  if (!Dock) return FFloatingWidth;
  if (FShrinkMode != tbsmWrap) return 0;
  // The wrap length is the whole dock's, not the toolbar's share of a row: a dock 800 wide with a
  // border of 4 and a frame of 10 wraps at 786.
  const TPoint NC = DockedNCSize();
  if (IsVerticalDockPosition(Dock->Position())) return Dock->Height() - Dock->BorderHeight() - NC.Y;
  return Dock->Width() - Dock->BorderWidth() - NC.X;
}

int TTBCustomToolbar::CalcChevronOffset(TTBDock* Dock, TTBViewOrientation Orientation) {
  // ShrunkLength belongs to the row in the current dock, so a trial for another dock gets 0 and is
  // measured at full length.
  if (FShrinkMode != tbsmChevron || !Docked() || Dock != CurrentDock() || ShrunkLength == 0) return 0;
  const TPoint NC = DockedNCSize();
  // The shrunk length includes the frame: 200 with a frame of 10 leaves 190 for the items. A frame
  // longer than that gives 0, not a negative offset.
  return std::max(0, ShrunkLength - (Orientation == tbvoVertical ? NC.Y : NC.X));
}

void TTBCustomToolbar::UpdateViewLayoutSettings() {
  const TTBViewOrientation O = OrientationFor(DockKindOf(CurrentDock(), Floating()));
  FView->SetOrientation(O);
  FView->SetChevronSize(tbChevronSize);
  if (Docked() || Floating()) {
    FView->SetChevronOffset(CalcChevronOffset(CurrentDock(), O));
    FView->SetWrapOffset(CalcWrapOffset(CurrentDock()));
    return;
  }
  // Placed on a form: a toolbar that does not size itself, or is anchored on
  // both sides, keeps its width and fits its items into it.
  FView->SetChevronOffset(0);
  // Both offsets are cleared first, so the one from an earlier shrink mode does not stay in force.
  FView->SetWrapOffset(0);
  if (!AutoResize() || (Anchors().Contains(akLeft) && Anchors().Contains(akRight))) {
    if (FShrinkMode == tbsmChevron) FView->SetChevronOffset(Width());
    if (FShrinkMode == tbsmWrap) FView->SetWrapOffset(Width());
  }
}

TPoint TTBCustomToolbar::RowCrossSize() {
  TPoint S(0, 0);
  if (!Docked()) return S;
  // The toolbar's own thickness is left out; counting it would keep the toolbar from becoming
  // thinner again.
  const int Other = CurrentDock()->RowCrossSizeOfOthers(ComputedRow, this);
  if (IsVerticalDockPosition(CurrentDock()->Position())) S.X = Other;
  else S.Y = Other;
  return S;
}

// ---- floating resize

std::vector<TPoint> TTBCustomToolbar::ListFloatingSizes() {
  TRect Margins;
  FView->QueryMargins(tbvoFloating, Margins);
  // The trials pass their width through FFloatingWidth, where CalcWrapOffset reads it. The field
  // is set directly because SetFloatingWidth would rearrange a floating toolbar at each trial; the
  // guard restores it on an exception too.
  TRestoreValue<int> Restore(FFloatingWidth);
  FFloatingWidth = 0;
  return ::ListFloatingSizes(Margins.Left + Margins.Right, [this](int Width, int& Rows) {
    FFloatingWidth = Width;
    const TPoint S = SizeForState(false, dkFloating, true, nullptr);
    Rows = FLastRowCount;
    return S;
  });
}

void TTBCustomToolbar::SizingStarted(int Handle, TPoint FrameSize, TPoint FrameBorder, int FrameOffset) {
  std::vector<TPoint> Sizes = ListFloatingSizes();
  // The candidates are client sizes while the drag works on the outer rectangle, so the frame is
  // added: 180 with borders of 8 in all becomes 188.
  for (TPoint& P : Sizes) {
    P.X += FrameBorder.X;
    P.Y += FrameBorder.Y;
  }
  FSizeData = std::make_unique<TToolbarSizeData>();
  FSizeData->Start(Handle, FrameSize.X, FrameSize.Y, FrameOffset, FFloatingWidth, std::move(Sizes));
}

void TTBCustomToolbar::SizingStarted(int Handle) {
  TTBFloatingWindowParent* F = FloatingParent();
  // Without a floating parent no size data is made, and the later sizing calls then do nothing.
  if (!F) return;
  TPoint TL, BR;
  FloatingNCOffsets(TL, BR);
  SizingStarted(Handle, {F->Width(), F->Height()}, {TL.X + BR.X, TL.Y + BR.Y}, TL.X);
}

void TTBCustomToolbar::SizingRectChanging(TRect& NewRect, const TRect& OrigRect) {
  if (FSizeData) FSizeData->RectChanging(NewRect, OrigRect);
}

void TTBCustomToolbar::BeforeSizeApplied() {
  // The drag's result is the wrap width, not the rectangle, as the size follows from the layout. 0
  // stands for the unwrapped shape.
  if (FSizeData) SetFloatingWidth(FSizeData->CurRightX);
}

void TTBCustomToolbar::SizingEnded() { FSizeData.reset(); }

// ---- layout store

void TTBCustomToolbar::LoadExtraPosition(const TTBReadPositionData& Data) {
  TTBCustomDockableWindow::LoadExtraPosition(Data);
  // The default of 0 means no wrapping. A stored width is held between 0 and the virtual screen's
  // width, so one saved on a larger screen is cut down.
  SetFloatingWidth(std::clamp(Data.ReadIntProc(Name(), "FloatRightX", 0, Data.Store), 0, VirtualScreenRect().Width()));
}

void TTBCustomToolbar::SaveExtraPosition(const TTBWritePositionData& Data) {
  TTBCustomDockableWindow::SaveExtraPosition(Data);
  // The wrap width is enough to restore the floating shape, because rows and height follow from it
  // in the layout.
  Data.WriteIntProc(Name(), "FloatRightX", FFloatingWidth, Data.Store);
}
