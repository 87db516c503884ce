// The tab control and the page control with its tab sheets: tab layout, rows, scrolling and page changes.
#include "platform/ui/controls/pages.h"

#include <algorithm>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/framectl.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/forms.h"

namespace {

// Lays out, paints and operates one or more rows of tabs, over a list of strings or over pages of
// which one is active. The base control works on numbered shown tabs and leaves their count,
// captions and selection to its descendants. Layout computes the rectangles on demand and caches
// them in FLayout; hit testing, painting and the page area read that cache, so a change to
// whatever it was measured from has to drop it, usually through TabsChanged. User input goes
// through a check with OnChanging, then the selection, then OnChange.
constexpr int kArrowWidth = 16;
constexpr int kMargin = 2;  // between the control's edge and the first tab
constexpr int kInset = 4;   // between the frame's outer edge and the page

// A canvas to measure captions on, outside any paint.
TCanvas* ProbeCanvas(const TFont* font) {
  // Made on the first call and then shared, so a canvas obtained here keeps its font only until
  // the next call.
  static TBitmap* probe = new TBitmap(1, 1);
  TCanvas* c = probe->Canvas();
  c->SetFont(font);
  return c;
}

int CaptionWidth(TCanvas* c, const std::string& s) {
  TRect r = Rect(0, 0, 0, 0);
  // DT_CALCRECT makes DrawText store the text's size in r instead of drawing. An empty caption is
  // measured as one space.
  c->DrawText(s.empty() ? std::string(" ") : s, r, DT_SINGLELINE | DT_CALCRECT);
  return r.Width();
}

}  // namespace

// ---------------------------------------------------------------------------
// TCustomTabControl

struct TCustomTabControl::TLayout {
  std::vector<TRect> Tabs;  // per shown tab; empty when scrolled out
  int Rows = 1;
  int DisplayTop = 0;  // top of the frame
  bool Scrolling = false;
  // Set only while Scrolling is true; otherwise both stay empty.
  TRect LeftArrow, RightArrow;
  // True when at least one tab did not fit to the right of the first one shown.
  bool CanScrollRight = false;
};

ZV_CLASS_IMPL(TCustomTabControl, TCustomControl)

void TCustomTabControl::DeclareProperties(TClassInfo& c) {
  c.Boolean<TCustomTabControl>("MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine, false);
  c.Boolean<TCustomTabControl>("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack, false);
  c.Integer<TCustomTabControl>("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight, 0);
  c.Integer<TCustomTabControl>("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth, 0);
  c.Method<TCustomTabControl, TNotifyEvent>(
      "OnChange", [](TCustomTabControl* o) { return static_cast<bool>(o->OnChange); },
      [](TCustomTabControl* o, TNotifyEvent e) { o->OnChange = std::move(e); });
  c.Method<TCustomTabControl, TTabChangingEvent>(
      "OnChanging", [](TCustomTabControl* o) { return static_cast<bool>(o->OnChanging); },
      [](TCustomTabControl* o, TTabChangingEvent e) { o->OnChanging = std::move(e); });
}

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FWidth = 289;
  FHeight = 193;
  FTabStop = true;
}

TCustomTabControl::~TCustomTabControl() { Destroying(); }

// Returns the cached layout, building it first if there is none. The reference is good only until
// FLayout is next reset, so callers must finish with it before they scroll, select or call
// TabsChanged.
const TCustomTabControl::TLayout& TCustomTabControl::Layout() const {
  if (FLayout) return *FLayout;
  auto l = std::make_unique<TLayout>();
  TCanvas* c = ProbeCanvas(FFont.get());
  const int rowH = FTabHeight > 0 ? FTabHeight : c->TextHeight("Wg") + 6;
  const int n = ShownCount();
  const int current = ShownCurrent();
  std::vector<int> widths(static_cast<size_t>(n));
  int total = 0;
  for (int i = 0; i < n; ++i) {
    At(widths, i) = FTabWidth > 0 ? FTabWidth : CaptionWidth(c, ShownCaption(i)) + 12;
    total += At(widths, i);
  }
  l->Tabs.assign(static_cast<size_t>(n), TRect{});
  const int right = FWidth - kMargin;
  if (!FMultiLine || n == 0) {
    // At a width of 289, right is 287, so the arrows appear once the tabs together take more than
    // 285 pixels.
    l->Scrolling = kMargin + total > right;
    int limit = right;
    if (l->Scrolling) {
      // The two arrows take the right end of the row: at a width of 289 the tabs must stop at 255,
      // and the arrows span 255 to 271 and 271 to 287.
      limit = FWidth - 2 * kArrowWidth - kMargin;
      l->LeftArrow = Rect(limit, kMargin, limit + kArrowWidth, kMargin + std::min(rowH, kArrowWidth));
      l->RightArrow = Rect(limit + kArrowWidth, kMargin, limit + 2 * kArrowWidth, l->LeftArrow.Bottom);
    }
    // The stored first tab may be past the end after tabs were removed, so it is clamped for use
    // here.
    const int first = l->Scrolling ? std::clamp(FFirstTab, 0, std::max(n - 1, 0)) : 0;
    int x = kMargin;
    for (int i = first; i < n; ++i) {
      const int w = At(widths, i);
      // The first tab is placed even if it is wider than the row. The scrolling loop in
      // TabsChanged relies on this to end.
      if (i > first && x + w > limit) {
        l->CanScrollRight = true;
        break;
      }
      At(l->Tabs, i) = Rect(x, kMargin, x + w, kMargin + rowH);
      x += w;
    }
    l->Rows = 1;
  } else {
    // Rows filled left to right; the row of the current tab goes next to
    // the page, the rows after it move to the top.
    std::vector<std::vector<int>> rows(1);
    int x = kMargin;
    for (int i = 0; i < n; ++i) {
      const int w = At(widths, i);
      // A row takes its first tab whatever its width, so a very wide tab cannot leave an empty row
      // behind it.
      if (!rows.back().empty() && x + w > right) {
        rows.emplace_back();
        x = kMargin;
      }
      rows.back().push_back(i);
      x += w;
    }
    // With no current tab this stays 0, and the first row is the one put next to the page.
    size_t active = 0;
    for (size_t r = 0; r < rows.size(); ++r)
      if (std::find(rows[r].begin(), rows[r].end(), current) != rows[r].end()) active = r;
    // Rotating by active + 1 makes the active row the last: of rows 0, 1, 2 with 0 active, the
    // order becomes 1, 2, 0. If the last row is active, the remainder is 0 and nothing moves.
    std::rotate(rows.begin(), rows.begin() + static_cast<long>(active + 1) % static_cast<long>(rows.size()),
                rows.end());
    for (size_t r = 0; r < rows.size(); ++r) {
      int used = 0;
      for (int i : rows[r]) used += At(widths, i);
      // Several rows fill the width; the spare pixels go to the first tabs.
      const int spare = rows.size() > 1 ? std::max(0, right - kMargin - used) : 0;
      const int count = static_cast<int>(rows[r].size());
      int left = kMargin;
      for (int k = 0; k < count; ++k) {
        const int i = At(rows[r], k);
        // Each tab gets an equal share and the first spare % count tabs one pixel more: 35 spare
        // pixels over 4 tabs add 9, 9, 9 and 8.
        const int w = At(widths, i) + spare / count + (k < spare % count ? 1 : 0);
        const int top = kMargin + static_cast<int>(r) * rowH;
        // Stored under the tab's own number, so the rectangles stay in tab order although the rows
        // were rotated.
        At(l->Tabs, i) = Rect(left, top, left + w, top + rowH);
        left += w;
      }
    }
    l->Rows = static_cast<int>(rows.size());
  }
  l->DisplayTop = kMargin + l->Rows * rowH;
  FLayout = std::move(l);
  return *FLayout;
}

// The common path after anything that alters tabs or the current one: drops the layout, scrolls
// the current tab into view, then realigns the children and repaints.
void TCustomTabControl::TabsChanged() {
  FLayout.reset();
  if (!FMultiLine) {
    // The current tab is scrolled into the row.
    const int cur = ShownCurrent();
    // A current tab to the left of the visible part becomes the first one shown.
    if (cur >= 0 && cur < FFirstTab) FFirstTab = cur;
    // A width of 0 means scrolled out. Each pass moves the row on by one tab and lays it out
    // again, until the current tab fits or is itself the first, which is always placed.
    while (cur > FFirstTab && At(Layout().Tabs, cur).Width() == 0) {
      ++FFirstTab;
      FLayout.reset();
    }
    FFirstTab = std::clamp(FFirstTab, 0, std::max(ShownCount() - 1, 0));
    FLayout.reset();
  }
  // The number of rows may have changed and with it the page area, so the children are placed
  // again, except during loading and destruction.
  if (!FComponentState.Contains(csLoading) && !FComponentState.Contains(csDestroying)) Realign();
  Invalidate();
}

int TCustomTabControl::RowCount() const { return Layout().Rows; }

TRect TCustomTabControl::TabRect(int Index) const {
  const TLayout& l = Layout();
  if (Index < 0 || Index >= static_cast<int>(l.Tabs.size())) return TRect{};
  return At(l.Tabs, Index);
}

int TCustomTabControl::IndexOfTabAt(int X, int Y) const {
  const TLayout& l = Layout();
  // Everything from the left arrow to the right edge above the frame belongs to the arrows, not to
  // a tab.
  if (l.Scrolling && X >= l.LeftArrow.Left && Y < l.DisplayTop) return -1;
  for (size_t i = 0; i < l.Tabs.size(); ++i)
    if (l.Tabs[i].Contains(Point(X, Y))) return static_cast<int>(i);
  return -1;
}

TRect TCustomTabControl::DisplayRect() const {
  const int top = Layout().DisplayTop;
  // For a control of 289 x 193 with one 20-pixel row, DisplayTop is 22 and the area is (4, 26,
  // 285, 189). The two lines below keep a very small control from giving a negative size.
  TRect r = Rect(kInset, top + kInset, FWidth - kInset, FHeight - kInset);
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

void TCustomTabControl::SetMultiLine(bool v) {
  if (FMultiLine == v) return;
  FMultiLine = v;
  // An offset kept from the scrolling row has no meaning in rows, and going back starts at the
  // first tab.
  FFirstTab = 0;
  TabsChanged();
}

void TCustomTabControl::SetTabHeight(int v) {
  if (FTabHeight == v) return;
  // Negative values become 0, which Layout takes as a height derived from the font.
  FTabHeight = std::max(v, 0);
  TabsChanged();
}

void TCustomTabControl::SetTabWidth(int v) {
  if (FTabWidth == v) return;
  FTabWidth = std::max(v, 0);
  TabsChanged();
}

bool TCustomTabControl::CanChange() {
  // Without a handler, or if the handler leaves the flag alone, the change goes ahead.
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

// The way for changes made by the user: OnChanging may refuse, then the descendant selects, then
// OnChange is told. Choosing the current tab raises neither event, and setting the index or page
// from code bypasses both.
void TCustomTabControl::UserSelect(int Index) {
  if (Index < 0 || Index >= ShownCount() || Index == ShownCurrent()) return;
  if (!CanChange()) return;
  SelectShown(Index);
  Change();
}

void TCustomTabControl::SelectNextTab(bool Forward) {
  const int n = ShownCount(), cur = ShownCurrent();
  // Wraps at both ends: with 4 tabs, forward from 3 gives 0 and backward from 0 gives 3.
  if (n > 0) UserSelect(Forward ? (cur + 1) % n : (cur - 1 + n) % n);
}

// Moves the visible part only; the current tab stays current even when it goes out of sight, until
// the next TabsChanged brings it back.
void TCustomTabControl::ScrollTabs(int Delta) {
  const TLayout& l = Layout();
  if (!l.Scrolling) return;
  if (Delta > 0 && !l.CanScrollRight) return;
  FFirstTab = std::clamp(FFirstTab + Delta, 0, std::max(ShownCount() - 1, 0));
  FLayout.reset();
  Invalidate();
}

TPoint TCustomTabControl::KeyboardMenuPoint() const {
  const TRect r = TabRect(ShownCurrent());
  // No current tab, or one scrolled out of the row, has an empty rectangle, so the base class
  // decides.
  if (r.IsEmpty()) return TCustomControl::KeyboardMenuPoint();
  return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void TCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The tab changes before the mouse event, as the window system's control
  // handles the press first.
  if (Button == mbLeft && !Shift.Contains(ssDouble)) {
    const TLayout& l = Layout();
    if (l.Scrolling && l.LeftArrow.Contains(Point(X, Y))) {
      ScrollTabs(-1);
    } else if (l.Scrolling && l.RightArrow.Contains(Point(X, Y))) {
      ScrollTabs(1);
    } else {
      const int i = IndexOfTabAt(X, Y);
      if (i >= 0) {
        // A press on the current tab also takes the focus, though UserSelect then does nothing.
        if (FTabStop && CanFocus() && !Focused()) SetFocus();
        UserSelect(i);
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTabControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (FHotTrack) {
    const int hot = IndexOfTabAt(X, Y);
    // Repaints only when the pointer crosses to another tab, not on each move.
    if (hot != FHotIndex) {
      FHotIndex = hot;
      Invalidate();
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomTabControl::CMMouseLeave(TMessage& M) {
  if (FHotIndex >= 0) {
    FHotIndex = -1;
    Invalidate();
  }
  TCustomControl::CMMouseLeave(M);
}

// Asks dialog navigation to leave the arrow keys to this control, so that KeyDown receives them.
void TCustomTabControl::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TCustomTabControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  // Key is passed by reference, so the switch below acts on whatever the inherited call leaves in
  // it.
  TCustomControl::KeyDown(Key, Shift);
  const int n = ShownCount(), cur = ShownCurrent();
  if (n == 0) return;
  switch (Key) {
    case VK_LEFT:
      // At the first tab nothing is selected, but the key still counts as used.
      if (cur > 0) UserSelect(cur - 1);
      break;
    case VK_RIGHT:
      if (cur < n - 1) UserSelect(cur + 1);
      break;
    case VK_HOME: UserSelect(0); break;
    case VK_END: UserSelect(n - 1); break;
    case VK_TAB:
      // Without Ctrl, Tab keeps its value and remains available for moving the focus.
      if (!Shift.Contains(ssCtrl)) return;
      SelectNextTab(!Shift.Contains(ssShift));
      break;
    default: return;
  }
  // Marks the key as handled; keys that returned above are left as they were.
  Key = 0;
}

void TCustomTabControl::WMSetFocus(TMessage& M) {
  TCustomControl::WMSetFocus(M);
  // Paint draws a focus rectangle on the current tab, so gaining the focus needs a repaint.
  Invalidate();
}

void TCustomTabControl::WMKillFocus(TMessage& M) {
  TCustomControl::WMKillFocus(M);
  Invalidate();
}

void TCustomTabControl::BoundsChanged(bool sizeChanged) {
  // Dropped before the inherited call, so any layout asked for during it is measured at the new
  // size. A mere move keeps the cache.
  if (sizeChanged) FLayout.reset();
  TCustomControl::BoundsChanged(sizeChanged);
}

void TCustomTabControl::FontChanged() {
  FLayout.reset();
  TCustomControl::FontChanged();
  // Caption widths and the row height depend on the font, so the scroll position and page area are
  // worked out again too.
  TabsChanged();
}

void TCustomTabControl::CMTextChanged(TMessage& M) { TCustomControl::CMTextChanged(M); }

// Paints from back to front: background, page frame, the other tabs, the current tab over them,
// and last the scroll arrows.
void TCustomTabControl::Paint() {
  TCanvas* c = Canvas();
  const TLayout& l = Layout();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FColor);
  c->FillRect(Rect(0, 0, FWidth, FHeight));
  TRect frame = Rect(0, l.DisplayTop, FWidth, FHeight);
  DrawEdge(c, frame, EDGE_RAISED, BF_RECT);
  c->SetFont(FFont.get());
  const int current = ShownCurrent();
  const bool focused = Focused();
  auto drawTab = [&](int i) {
    TRect r = At(l.Tabs, i);
    if (r.Width() == 0) return;
    const bool active = i == current;
    // The current tab grows by two pixels at the top and sides and one at the bottom, overlapping
    // its neighbours and the frame; hence it is drawn after the others.
    if (active) r = Rect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1);
    const bool high = ShownHighlighted(i);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(high ? clHighlight : FColor);
    c->FillRect(Rect(r.Left, r.Top, r.Right, r.Bottom));
    // The edge runs two pixels below the tab and has no bottom line, so the sides meet the frame.
    TRect edge = Rect(r.Left, r.Top, r.Right, r.Bottom + 2);
    DrawEdge(c, edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    // The page's frame does not run under the current tab.
    if (active) {
      c->Brush()->SetColor(high ? clHighlight : FColor);
      c->FillRect(Rect(r.Left + 2, l.DisplayTop, r.Right - 2, l.DisplayTop + 2));
    }
    TRect t = Rect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom);
    c->Brush()->SetStyle(bsClear);
    TColor fc = FFont->Color();
    // Disabled outranks highlighted, which outranks the tab under the pointer.
    if (!FEnabled) fc = clGrayText;
    else if (high) fc = clHighlightText;
    else if (FHotTrack && i == FHotIndex) fc = clHighlight;
    c->Font()->SetColor(fc);
    c->DrawText(ShownCaption(i), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (active && focused) {
      c->Brush()->SetStyle(bsSolid);
      c->DrawFocusRect(Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 2));
    }
  };
  for (int i = 0; i < static_cast<int>(l.Tabs.size()); ++i)
    if (i != current) drawTab(i);
  if (current >= 0 && current < static_cast<int>(l.Tabs.size())) drawTab(current);
  // Undoes the colour left by the last caption drawn.
  c->Font()->SetColor(FFont->Color());
  if (l.Scrolling) {
    TRect a = l.LeftArrow;
    // An arrow is greyed when there is nothing further to scroll to on its side.
    DrawFrameControl(c, a, DFC_SCROLL, DFCS_SCROLLLEFT | (FFirstTab == 0 ? DFCS_INACTIVE : 0));
    TRect b = l.RightArrow;
    DrawFrameControl(c, b, DFC_SCROLL, DFCS_SCROLLRIGHT | (l.CanScrollRight ? 0 : DFCS_INACTIVE));
  }
}

// ---------------------------------------------------------------------------
// TTabControl

std::string TTabStrings::Get(int index) const {
  CheckIndex(index);
  return At(FItems, index).first;
}

void TTabStrings::Put(int index, const std::string& s) {
  CheckIndex(index);
  At(FItems, index).first = s;
  FControl->TabsChanged();
}

TObject* TTabStrings::GetObject(int index) const {
  CheckIndex(index);
  return At(FItems, index).second;
}

// The objects are not displayed, so unlike Put this needs no new layout.
void TTabStrings::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  At(FItems, index).second = obj;
}

void TTabStrings::Insert(int index, const std::string& s) {
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  FItems.insert(FItems.begin() + index, {s, nullptr});
  int& cur = FControl->FTabIndex;
  // The first string becomes current. Otherwise the same tab stays current: with 2 current,
  // inserting at 1 makes it 3.
  if (FItems.size() == 1) cur = 0;
  else if (cur >= index) ++cur;
  FControl->TabsChanged();
}

void TTabStrings::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
  int& cur = FControl->FTabIndex;
  // Deleting the current tab leaves none current; deleting one before it moves the index down,
  // from 3 to 2 for example.
  if (cur == index) cur = -1;
  else if (cur > index) --cur;
  FControl->TabsChanged();
}

void TTabStrings::Clear() {
  FItems.clear();
  FControl->FTabIndex = -1;
  FControl->TabsChanged();
}

ZV_CLASS_IMPL(TTabControl, TCustomTabControl)

void TTabControl::DeclareProperties(TClassInfo& c) {
  c.Object<TTabControl, TStrings>("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
  c.Integer<TTabControl>("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex, -1);
}

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner), FTabs(std::make_unique<TTabStrings>(this)) {}

TTabControl::~TTabControl() { Destroying(); }

void TTabControl::SetTabIndex(int v) {
  // Any index outside the list means no current tab.
  if (v < -1 || v >= FTabs->Count()) v = -1;
  if (v == FTabIndex) return;
  FTabIndex = v;
  TabsChanged();
}

void TTabControl::SelectShown(int Index) { SetTabIndex(Index); }

// ---------------------------------------------------------------------------
// TTabSheet

ZV_CLASS_IMPL(TTabSheet, TWinControl)

void TTabSheet::DeclareProperties(TClassInfo& c) {
  c.Boolean<TTabSheet>("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true);
  c.Boolean<TTabSheet>("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted, false);
  c.Integer<TTabSheet>("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, -1);
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csAcceptsControls, csClickEvents, csDoubleClicks};
  // A page shows only while it is the active one.
  FVisible = false;
  // The page control sets the bounds itself in AlignControls.
  FAlign = alNone;
}

TTabSheet::~TTabSheet() {
  Destroying();
  // Leaves the page control before the sheet is gone, which also lets it activate another page.
  if (FPageControl) FPageControl->RemovePage(this);
}

// Leaves the old control first, then changes parent, then joins the new one, which by that time
// finds the sheet as its child and can size it. With nil the sheet ends up without page control or
// parent.
void TTabSheet::SetPageControl(TPageControl* v) {
  if (FPageControl == v) return;
  if (FPageControl) FPageControl->RemovePage(this);
  // The inherited version is called by name because the sheet's own SetParent would lead back here
  // for a page control.
  TWinControl::SetParent(v);
  if (v) v->InsertPage(this);
}

void TTabSheet::SetParent(TWinControl* AParent) {
  // Given a page control as parent, the sheet becomes one of its pages (or
  // returns to it); any other parent only shows it elsewhere.
  if (auto* pc = dynamic_cast<TPageControl*>(AParent)) {
    if (pc != FPageControl) {
      SetPageControl(pc);
      return;
    }
  }
  TWinControl::SetParent(AParent);
  // Back in its page control it shows only as the active page.
  if (FPageControl && AParent == FPageControl) {
    // A sheet shown elsewhere for a while may have lost or gained the active place meanwhile, so
    // its visibility is set afresh.
    SetVisible(this == FPageControl->FActivePage);
    FPageControl->Realign();
  }
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& p = FPageControl->FPages;
  return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetPageIndex(int v) {
  if (FPageControl) FPageControl->MovePage(this, v);
}

// Counts only pages with a visible tab, the numbering ShownPage uses. With the second of three
// pages hidden, the third has PageIndex 2 and TabIndex 1.
int TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  int n = 0;
  for (TTabSheet* p : FPageControl->FPages) {
    if (p == this) return n;
    if (p->FTabVisible) ++n;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool v) {
  if (FTabVisible == v) return;
  FTabVisible = v;
  // The second argument says whether the tab was shown before this change.
  if (FPageControl) FPageControl->PageTabChanged(this, !v);
}

void TTabSheet::SetHighlighted(bool v) {
  if (FHighlighted == v) return;
  FHighlighted = v;
  // Highlighting alters colours but no widths, so a repaint is enough.
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::CMTextChanged(TMessage& M) {
  TWinControl::CMTextChanged(M);
  // The caption sets the width of the tab, so the row has to be laid out again.
  if (FPageControl) FPageControl->TabsChanged();
}

// ---------------------------------------------------------------------------
// TPageControl

ZV_CLASS_IMPL(TPageControl, TCustomTabControl)

void TPageControl::DeclareProperties(TClassInfo& c) {
  c.Object<TPageControl, TTabSheet>("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
}

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) { FControlStyle.Exclude(csAcceptsControls); }

TPageControl::~TPageControl() {
  Destroying();
  // The pages go with the control whoever owns them (they are its children);
  // they must not ask it for a new active page on the way.
  for (TTabSheet* p : FPages) p->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return At(FPages, Index);
}

// Appends the sheet as the last page. It becomes active only if there is no active page and its
// tab is visible; otherwise it is hidden.
void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  // A page control shows a page whenever it has one with a tab.
  if (!FActivePage && Page->FTabVisible) ChangeActivePage(Page);
  else Page->SetVisible(Page == FActivePage);
  Realign();
  TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  // Taken before the page is erased, since TabIndex gives -1 once it is out of the list.
  const int shown = Page->TabIndex();
  FPages.erase(it);
  Page->FPageControl = nullptr;
  if (Page == FActivePage) {
    // The tab that takes its place in the row becomes active.
    FActivePage = nullptr;
    const int n = ShownCount();
    // FActivePage is already nil, so the page that left gets neither SetVisible nor OnHide from
    // here. With tabs A, B, C, removing B activates C, and removing C activates B.
    ChangeActivePage(n > 0 ? ShownPage(std::min(std::max(shown, 0), n - 1)) : nullptr);
  }
  if (!FComponentState.Contains(csDestroying)) TabsChanged();
}

void TPageControl::MovePage(TTabSheet* Page, int Index) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  FPages.erase(it);
  // Clamped after the page was taken out, so Index is its final position: moving A to 2 in A, B,
  // C, D gives B, C, A, D.
  Index = std::clamp(Index, 0, static_cast<int>(FPages.size()));
  FPages.insert(FPages.begin() + Index, Page);
  TabsChanged();
}

// Called after FTabVisible has changed, so ShownCount and ShownPage already reflect the new state.
void TPageControl::PageTabChanged(TTabSheet* Page, bool WasShown) {
  if (WasShown && Page == FActivePage) {
    // Its tab went: the tab now in its place (or the last) becomes active.
    int pos = 0;
    for (TTabSheet* p : FPages) {
      if (p == Page) break;
      if (p->FTabVisible) ++pos;
    }
    const int n = ShownCount();
    // Hiding the last visible tab leaves no active page.
    ChangeActivePage(n > 0 ? ShownPage(std::min(pos, n - 1)) : nullptr);
  } else if (!WasShown && !FActivePage) {
    ChangeActivePage(Page);
  }
  TabsChanged();
}

// Makes Page the active one, or none if nil: the new page is sized and shown first, then the old
// one is hidden, then OnHide and OnShow run, and the tabs are laid out again. It does not raise
// OnChanging or OnChange.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (Page == FActivePage) return;
  TTabSheet* old = FActivePage;
  FActivePage = Page;
  if (Page) {
    // A sheet placed in another parent keeps its own bounds there.
    if (Page->Parent() == this)
      Page->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(), DisplayRect().Height());
    Page->BringToFront();
    Page->SetVisible(true);
  }
  if (old && old->FPageControl == this) {
    // The focus does not stay on a page that goes out of sight.
    if (TCustomForm* form = GetParentForm()) {
      TWinControl* focus = form->ActiveControl();
      // The focus moves to the page control itself, and only if there is a new page and the
      // control can take it.
      if (focus && old->ContainsControl(focus) && Page && CanFocus() && Showing()) SetFocus();
    }
    old->SetVisible(false);
  }
  // Both events come after the switch is complete, so handlers already see the new active page.
  if (old && old->OnHide) old->OnHide(old);
  if (Page && Page->OnShow) Page->OnShow(Page);
  TabsChanged();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  // A sheet of another page control is ignored; nil is accepted and leaves no page active.
  if (Page && Page->FPageControl != this) return;
  ChangeActivePage(Page);
}

void TPageControl::SetActivePageIndex(int v) { SetActivePage(v >= 0 && v < PageCount() ? At(FPages, v) : nullptr); }

TTabSheet* TPageControl::FindNextPage(TTabSheet* Current, bool GoForward, bool CheckTabVisible) const {
  const int n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(FPages.begin(), FPages.end(), Current);
  // For a page not in the list the start is chosen so that the first step lands on page 0 going
  // forward and on the last page going backward.
  int start = it == FPages.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - FPages.begin());
  int i = start;
  // The n-th step comes back to the start, so Current itself is returned if no other page
  // qualifies.
  for (int k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TTabSheet* p = At(FPages, i);
    if (!CheckTabVisible || p->FTabVisible) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward) {
  TTabSheet* p = FindNextPage(FActivePage, GoForward, true);
  // The user's path again: OnChanging is asked only when there is another page to go to.
  if (!p || p == FActivePage || !CanChange()) return;
  SetActivePage(p);
  Change();
}

int TPageControl::ShownCount() const {
  return static_cast<int>(std::count_if(FPages.begin(), FPages.end(), [](TTabSheet* p) { return p->FTabVisible; }));
}

TTabSheet* TPageControl::ShownPage(int Index) const {
  // Index counts down only on pages with a visible tab, because the test stops at a hidden one. A
  // negative or too large Index gives nil.
  for (TTabSheet* p : FPages)
    if (p->FTabVisible && Index-- == 0) return p;
  return nullptr;
}

std::string TPageControl::ShownCaption(int Index) const {
  TTabSheet* p = ShownPage(Index);
  return p ? p->Caption() : std::string();
}

bool TPageControl::ShownHighlighted(int Index) const {
  TTabSheet* p = ShownPage(Index);
  return p && p->FHighlighted;
}

void TPageControl::SelectShown(int Index) { SetActivePage(ShownPage(Index)); }

void TPageControl::AlignControls(TControl* AControl, TRect R) {
  // The pages that are in the control fill its page area.
  const TRect d = DisplayRect();
  // Bounds are set for hidden pages too, so they have the right size when they become active.
  for (TTabSheet* p : FPages)
    if (p->Parent() == this) p->SetBounds(d.Left, d.Top, d.Width(), d.Height());
  TCustomTabControl::AlignControls(AControl, R);
}

void TPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Goes by the page list rather than by parent, so pages come in tab order and a sheet shown
  // elsewhere is included.
  for (TTabSheet* p : FPages)
    if (p->Owner() == Root) Proc(p);
}
