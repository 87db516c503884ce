// The list box and the check list box: items with objects, painted or owner-drawn.
#include "platform/ui/lists/lists.h"

#include <algorithm>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/framectl.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/qt/qt_viewarea.h"

namespace {

// Implements a list box whose rows are drawn by the control itself, its string-list view, and a
// variant with a check box per row. The strings adapter edits the list box's own item vector and
// keeps the current index and anchor in step, then calls ItemsChanged, which clamps the scroll
// position, updates the bar and repaints. Geometry is computed from item heights and the control's
// size, so hit testing, scrolling and painting share ItemTop, HeightOf and ClientRect. Mouse and
// keyboard handlers funnel selection through MoveTo, and Click follows separately.
TViewArea* ListsAreaOf(const TWinControl* c) {
  // The result is null until a widget is attached, so callers test it and otherwise work on the
  // fields alone.
  return c->Impl() ? dynamic_cast<TViewArea*>(c->Impl()->Widget.data()) : nullptr;
}

int ListsFontHeight(const TFont* font) {
  // Measuring on a one-pixel offscreen bitmap needs no window, so row heights are available before
  // CreateWnd has run.
  static TBitmap* probe = new TBitmap(1, 1);
  TCanvas* c = probe->Canvas();
  c->SetFont(font);
  return c->TextHeight("0");
}

[[noreturn]] void IndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

bool StartsWithChar(const std::string& s, char ch) {
  if (s.empty()) return false;
  // Only the ASCII letters A to Z are folded; other bytes must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(s[0]) == lower(ch);
}

}  // namespace

// ---------------------------------------------------------------------------
// TListBoxStrings

int TListBoxStrings::Count() const { return FListBox->Count(); }

std::string TListBoxStrings::Get(int index) const {
  CheckIndex(index);
  return At(FListBox->FItems, index).Text;
}

// Text is replaced in place: a sorted list is not reordered and a variable row keeps the height
// measured earlier.
void TListBoxStrings::Put(int index, const std::string& s) {
  CheckIndex(index);
  At(FListBox->FItems, index).Text = s;
  FListBox->ItemsChanged();
}

TObject* TListBoxStrings::GetObject(int index) const {
  CheckIndex(index);
  return At(FListBox->FItems, index).Object;
}

void TListBoxStrings::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  At(FListBox->FItems, index).Object = obj;
}

int TListBoxStrings::Add(const std::string& s) { return AddObject(s, nullptr); }

int TListBoxStrings::AddObject(const std::string& s, TObject* obj) {
  int index = Count();
  // The scan stops at the first string greater than s. Adding "b" to a, b, b, c passes indexes 0
  // to 2 and inserts at 3.
  if (FListBox->FSorted) {
    // After the equal strings already there.
    index = 0;
    while (index < Count() && CompareStrings(Get(index), s) <= 0) ++index;
  }
  Insert(index, s);
  PutObject(index, obj);
  return index;
}

// The index may equal Count, which appends. The position is taken as given even when the list is
// sorted; only AddObject looks for the sorted place.
void TListBoxStrings::Insert(int index, const std::string& s) {
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  TCustomListBox* lb = FListBox;
  TCustomListBox::TItem item;
  item.Text = s;
  lb->FItems.insert(lb->FItems.begin() + index, item);
  // An index at or after the insertion point moves down one, so it still names the same item. The
  // value -1 is below any valid index and stays.
  if (lb->FItemIndex >= index) ++lb->FItemIndex;
  if (lb->FAnchor >= index) ++lb->FAnchor;
  // Measuring comes after the insertion because the handler is given an index and may read the
  // item's text through it.
  if (lb->FStyle == lbOwnerDrawVariable) {
    int h = lb->FItemHeight;
    lb->MeasureItem(index, h);
    At(lb->FItems, index).Height = std::max(h, 0);
  }
  lb->ItemsChanged();
}

void TListBoxStrings::Delete(int index) {
  CheckIndex(index);
  TCustomListBox* lb = FListBox;
  lb->FItems.erase(lb->FItems.begin() + index);
  // In single-select mode the selected item going leaves none selected.
  if (lb->FItemIndex == index) lb->FItemIndex = lb->FMultiSelect ? std::min(index, Count() - 1) : -1;
  else if (lb->FItemIndex > index) --lb->FItemIndex;
  // The anchor of a deleted item is dropped, so a later Shift selection has no starting point and
  // is treated as a plain one.
  if (lb->FAnchor == index) lb->FAnchor = -1;
  else if (lb->FAnchor > index) --lb->FAnchor;
  lb->ItemsChanged();
}

void TListBoxStrings::Clear() {
  FListBox->FItems.clear();
  FListBox->FItemIndex = -1;
  FListBox->FAnchor = -1;
  FListBox->FTopIndex = 0;
  FListBox->ItemsChanged();
}

void TListBoxStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  // Selected is the one field left out of the swaps.
  auto& items = FListBox->FItems;
  // The strings and objects change places; the selection stays where it is.
  std::swap(At(items, index1).Text, At(items, index2).Text);
  std::swap(At(items, index1).Object, At(items, index2).Object);
  std::swap(At(items, index1).State, At(items, index2).State);
  std::swap(At(items, index1).Enabled, At(items, index2).Enabled);
  std::swap(At(items, index1).Height, At(items, index2).Height);
  FListBox->ItemsChanged();
}

// The move is a Delete followed by an Insert, with newIndex meaning the final position. Moving 0
// to 2 in a, b, c leaves b, c after the deletion, and inserting at 2 gives b, c, a.
void TListBoxStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  TCustomListBox* lb = FListBox;
  const bool wasCurrent = lb->FItemIndex == curIndex;
  // A full copy is taken first, since Delete destroys the item along with its object, check state,
  // enabled flag, selection and height.
  TCustomListBox::TItem item = At(lb->FItems, curIndex);
  BeginUpdate();
  Delete(curIndex);
  Insert(newIndex, item.Text);
  // Insert made a fresh item carrying only the text, so the whole saved copy overwrites it,
  // including the height just measured.
  At(lb->FItems, newIndex) = item;
  // Delete has cleared or shifted the current index by now, so it is set again before EndUpdate.
  if (wasCurrent) lb->FItemIndex = newIndex;
  EndUpdate();
}

void TListBoxStrings::SetUpdateState(bool updating) {
  // The counter makes ItemsChanged return early, so the clamping and repaint of a batch happen
  // once it is back to zero.
  FListBox->FUpdating += updating ? 1 : -1;
  if (!updating) FListBox->ItemsChanged();
}

// ---------------------------------------------------------------------------
// TCustomListBox

ZV_CLASS_IMPL(TCustomListBox, TCustomControl)

void TCustomListBox::DeclareProperties(TClassInfo& c) {
  using L = TCustomListBox;
  const TEnumInfo& styles = EnumNamesOf<TListBoxStyle>();
  c.Enum<L>("Style", styles, &L::Style, &L::SetStyle, lbStandard);
  c.Integer<L>(
      "ItemHeight", [](L* o) { return o->FItemHeight; }, &L::SetItemHeight, 16);
  c.Boolean<L>("MultiSelect", &L::MultiSelect, &L::SetMultiSelect, false);
  c.Boolean<L>("ExtendedSelect", &L::ExtendedSelect, &L::SetExtendedSelect, true);
  c.Boolean<L>("Sorted", &L::Sorted, &L::SetSorted, false);
  c.Enum<L>("BorderStyle", BorderStyleEnumInfo(), &L::BorderStyle, &L::SetBorderStyle, bsSingle);
  c.Object<L, TStrings>("Items", &L::Items, &L::SetItems);
}

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomControl(AOwner), FStrings(std::make_unique<TListBoxStrings>(this)) {
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque, csCaptureMouse};
  FControlStyle.Exclude(csSetCaption);
  FImpl->ViewportSurface = true;  // the viewport inside the frame is the client area
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
}

TCustomListBox::~TCustomListBox() {
  // The area holds a pointer to this control and a scroll callback that captures it, so it is
  // detached before the fields go away.
  if (auto* area = ListsAreaOf(this)) area->Detach();
  Destroying();
}

void TCustomListBox::CreateWnd() {
  auto* area = new TViewArea(this);
  area->SetFramed(FBorderStyle != bsNone);
  // A scroll arrives as a new top index. SetTopIndex ignores a value equal to the current one,
  // which ends any echo from the bar being updated by SyncBar.
  area->OnScroll = [this](int pos) { SetTopIndex(pos); };
  AttachWidget(this, area, area->viewport());
  // SyncBar looks the area up through the attached widget, so it has to follow AttachWidget.
  SyncBar();
}

// Computed from the fields rather than asked of the widget. Heights are added only until they
// exceed the view, which is enough to know that the bar takes its width, and spares a long list a
// full walk.
TRect TCustomListBox::ClientRect() const {
  const int f = FBorderStyle != bsNone ? kViewFrame : 0;
  const int h = std::max(0, FHeight - 2 * f);
  int total = 0;
  for (int i = 0; i < Count() && total <= h; ++i) total += HeightOf(i);
  const int bar = total > h ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  return Rect(0, 0, std::max(0, FWidth - 2 * f - bar), h);
}

TPoint TCustomListBox::ChildOrigin() const {
  const int f = FBorderStyle != bsNone ? kViewFrame : 0;
  return Point(f, f);
}

// A standard list takes its row height from the font; the stored FItemHeight applies to the
// owner-drawn styles.
int TCustomListBox::ItemHeight() const { return FStyle == lbStandard ? ListsFontHeight(FFont.get()) : FItemHeight; }

// An index outside the items gets the general item height, which lets ItemRect answer for the row
// just past the end.
int TCustomListBox::HeightOf(int Index) const {
  if (FStyle == lbOwnerDrawVariable && Index >= 0 && Index < Count()) return At(FItems, Index).Height;
  return ItemHeight();
}

// Gives the offset from the top of item 0, not from the visible top. Passing Count gives the total
// height. Variable rows are summed one by one, so the cost grows with the index.
int TCustomListBox::ItemTop(int Index) const {
  if (FStyle != lbOwnerDrawVariable) return Index * ItemHeight();
  int y = 0;
  for (int i = 0; i < Index && i < Count(); ++i) y += HeightOf(i);
  return y;
}

// Counts the rows that fit completely, starting at the top index, and returns at least 1 so that
// page steps and the bar have a usable size.
int TCustomListBox::VisibleCount() const {
  const int h = ClientRect().Height();
  int n = 0, y = 0;
  for (int i = FTopIndex; i < Count(); ++i) {
    y += HeightOf(i);
    // Leaving here keeps y above h, which also turns off the filler rows below. With two 16-pixel
    // items in 50 pixels the loop ends at y = 32, and (50 - 32) / 16 adds one row, giving 3.
    if (y > h) break;
    ++n;
  }
  // Past the last item the rows go on at the fixed height.
  if (y <= h && FStyle != lbOwnerDrawVariable && ItemHeight() > 0) n += (h - y) / ItemHeight();
  return std::max(n, 1);
}

// Walks up from the end while whole rows still fit. Ten rows of 16 in 50 pixels fit three, so the
// result is 7. If even the last row is too tall, the last index is returned; an empty list gives
// 0.
int TCustomListBox::MaxTopIndex() const {
  const int h = ClientRect().Height();
  int y = 0, i = Count();
  while (i > 0 && y + HeightOf(i - 1) <= h) y += HeightOf(--i);
  return std::min(i, std::max(Count() - 1, 0));
}

// Pos is in client coordinates. Outside the client area the answer is -1 in either mode; in the
// blank space below the items it is -1 when Existing is set and Count otherwise.
int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) const {
  const TRect client = ClientRect();
  if (!client.Contains(Pos)) return -1;
  int y = 0;
  for (int i = FTopIndex; i < Count() && y < client.Bottom; ++i) {
    const int h = HeightOf(i);
    if (Pos.Y >= y && Pos.Y < y + h) return i;
    y += h;
  }
  return Existing ? -1 : Count();
}

// Coordinates are relative to the client area, so rows scrolled off the top get negative values.
// Index may equal Count; beyond that the rectangle is empty.
TRect TCustomListBox::ItemRect(int Index) const {
  const int w = ClientRect().Width();
  if (Index < 0 || Index > Count()) return TRect{};
  const int y = ItemTop(Index) - ItemTop(FTopIndex);
  return Rect(0, y, w, y + HeightOf(Index));
}

bool TCustomListBox::Selected(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FMultiSelect ? At(FItems, Index).Selected : Index == FItemIndex;
}

// In single-select mode selecting an item also makes it current and scrolls to it, while in
// multi-select mode the flag alone changes and the focused item stays.
void TCustomListBox::SetSelected(int Index, bool v) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  if (FMultiSelect) {
    At(FItems, Index).Selected = v;
  } else if (v) {
    FItemIndex = Index;
    ScrollInView(Index);
  } else if (FItemIndex == Index) {
    FItemIndex = -1;
  }
  Invalidate();
}

int TCustomListBox::SelCount() const {
  // A single-select list has no count to give and answers -1, so callers must not take the result
  // as a plain number of items.
  if (!FMultiSelect) return -1;
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const TItem& i) { return i.Selected; }));
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (FMultiSelect == v) return;
  // Read before the mode changes, since GetItemIndex depends on it. A non-empty multi-select list
  // never reports -1, so going back to single select always leaves an item selected.
  const int index = GetItemIndex();
  for (TItem& i : FItems) i.Selected = false;
  FMultiSelect = v;
  FItemIndex = index;
  FAnchor = index;
  Invalidate();
}

void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  for (TItem& i : FItems) i.Selected = true;
  Invalidate();
}

void TCustomListBox::ClearSelection() {
  if (FMultiSelect) {
    for (TItem& i : FItems) i.Selected = false;
  } else {
    FItemIndex = -1;
  }
  Invalidate();
}

int TCustomListBox::GetItemIndex() const {
  if (Count() == 0) return -1;
  // The focused item of a multi-select list starts at the first.
  if (FMultiSelect) return std::max(FItemIndex, 0);
  return FItemIndex;
}

// An index out of range means no current item rather than an error. A multi-select list keeps its
// selection flags and its anchor.
void TCustomListBox::SetItemIndexValue(int v) {
  if (v < -1 || v >= Count()) v = -1;
  FItemIndex = v;
  if (!FMultiSelect) FAnchor = v;
  if (v >= 0) ScrollInView(v);
  Invalidate();
}

void TCustomListBox::SetSorted(bool v) {
  if (FSorted == v) return;
  FSorted = v;
  if (!v) return;
  const TItem* current = FItemIndex >= 0 && FItemIndex < Count() ? &At(FItems, FItemIndex) : nullptr;
  // Text and object are copied before sorting because the pointer names a slot, and after the sort
  // that slot may hold another item. Below, the pointer serves only as a flag.
  const std::string currentText = current ? current->Text : std::string();
  const TObject* currentObject = current ? current->Object : nullptr;
  // The stable sort keeps equal strings in their former order, matching AddObject, which places
  // new equals last.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const TItem& a, const TItem& b) { return FStrings->CompareStrings(a.Text, b.Text) < 0; });
  // The current item is found again by text and object together; among items alike in both, the
  // first one becomes current.
  if (current) {
    for (int i = 0; i < Count(); ++i)
      if (At(FItems, i).Text == currentText && At(FItems, i).Object == currentObject) {
        FItemIndex = i;
        break;
      }
  }
  ItemsChanged();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (FStyle == v) return;
  FStyle = v;
  RemeasureItems();
}

void TCustomListBox::SetItemHeight(int v) {
  // Refusing zero and negative heights keeps the division in VisibleCount meaningful for
  // fixed-height rows.
  if (v <= 0 || FItemHeight == v) return;
  FItemHeight = v;
  RemeasureItems();
}

void TCustomListBox::RemeasureItems() {
  if (FStyle == lbOwnerDrawVariable)
    for (int i = 0; i < Count(); ++i) {
      // Each item starts from the general height, so an item the handler leaves alone gets
      // FItemHeight, and negative answers become 0.
      int h = FItemHeight;
      MeasureItem(i, h);
      At(FItems, i).Height = std::max(h, 0);
    }
  ItemsChanged();
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  if (auto* area = ListsAreaOf(this)) area->SetFramed(v != bsNone);
  ItemsChanged();
}

void TCustomListBox::SetTopIndex(int v) {
  v = std::clamp(v, 0, MaxTopIndex());
  if (v == FTopIndex) return;
  FTopIndex = v;
  SyncBar();
  Invalidate();
}

void TCustomListBox::ScrollInView(int Index) {
  if (Index < 0 || Index >= Count()) return;
  if (Index < FTopIndex) {
    SetTopIndex(Index);
    return;
  }
  const int h = ClientRect().Height();
  // The top is raised only as far as needed for the item's bottom edge to fit. With 16-pixel rows,
  // a 48-pixel view and top 0, item 4 ends at 80; tops 0 and 1 leave 80 and 64, and top 2 leaves
  // exactly 48. An item taller than the view ends up at the top.
  int top = FTopIndex;
  while (top < Index && ItemTop(Index + 1) - ItemTop(top) > h) ++top;
  SetTopIndex(top);
}

void TCustomListBox::SyncBar() {
  auto* area = ListsAreaOf(this);
  if (!area) return;
  // The range is 0 when everything fits, so there is nothing to scroll.
  const int max = Count() > 0 && ItemTop(Count()) > ClientRect().Height() ? MaxTopIndex() : 0;
  area->SetVertical(max, VisibleCount(), FTopIndex);
}

// The common finish for changes to items or layout. Clamping the current index to Count - 1 also
// yields -1 for an empty list. During an update nothing is clamped, so indexes may be out of range
// until it ends.
void TCustomListBox::ItemsChanged() {
  if (FUpdating > 0) return;
  if (FItemIndex >= Count()) FItemIndex = Count() - 1;
  FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
  SyncBar();
  Invalidate();
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// A standard list ignores OnDrawItem. The default drawing relies on the brush and font colours
// that Paint has set for the row.
void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (FStyle != lbStandard && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  TCanvas* c = Canvas();
  c->FillRect(Rect);
  if (Index < Count()) c->TextOut(Rect.Left + 2, Rect.Top, At(FItems, Index).Text);
}

void TCustomListBox::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FColor);
  c->FillRect(client);
  const bool focused = Focused();
  // The caret differs from FItemIndex in a multi-select list with no current item: it is 0, so the
  // first row shows the focus rectangle without being selected.
  const int caret = GetItemIndex();
  for (int i = FTopIndex; i < Count(); ++i) {
    const TRect r = ItemRect(i);
    if (r.Top >= client.Bottom) break;
    const TItem& item = At(FItems, i);
    TOwnerDrawState state;
    const bool selected = FMultiSelect ? item.Selected : i == FItemIndex;
    if (selected) state.Include(odSelected);
    if (focused && i == caret) state.Include(odFocused);
    if (!FEnabled || !item.Enabled) state.Include(odDisabled);
    // The extras are drawn on the plain background, so a check box does not take the highlight
    // colour. Brush and font are set again afterwards because the extras share the same canvas.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->SetFont(FFont.get());
    DrawItemExtras(i, r);
    // The item's canvas: highlight colours for a selected item.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selected ? clHighlight : FColor);
    c->SetFont(FFont.get());
    if (selected) c->Font()->SetColor(clHighlightText);
    else if (state.Contains(odDisabled)) c->Font()->SetColor(clGrayText);
    c->Pen()->SetColor(c->Font()->Color());
    const TRect dr = DrawRect(r);
    DrawItem(i, dr, state);
    // An owner-draw handler may have left other colours on the canvas, so they are restored before
    // the focus rectangle is drawn.
    if (state.Contains(odFocused)) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(selected ? clHighlight : FColor);
      c->Font()->SetColor(selected ? clHighlightText : FFont->Color());
      c->DrawFocusRect(dr);
    }
  }
  c->SetFont(FFont.get());
}

// Makes Index current and updates the selection for the mode. Toggle is true for a mouse press and
// false for keys and dragging, where Ctrl moves the focus without changing flags. Returns whether
// the current index or any flag changed; calling Click is left to the caller.
bool TCustomListBox::MoveTo(int Index, TShiftState Shift, bool Toggle) {
  if (Count() == 0) return false;
  Index = std::clamp(Index, 0, Count() - 1);
  const int before = FItemIndex;
  // The flags are saved up front because the branches below may clear and set them again, and only
  // the net difference counts as a change.
  std::vector<bool> was;
  for (const TItem& i : FItems) was.push_back(i.Selected);
  if (!FMultiSelect) {
    FItemIndex = Index;
    FAnchor = Index;
  } else if (!FExtendedSelect) {
    if (Toggle) At(FItems, Index).Selected = !At(FItems, Index).Selected;
    FItemIndex = Index;
  } else {
    // The range runs from the anchor to Index in either direction, and the anchor stays put so
    // that further Shift moves resize the same range. With anchor 3, going to 6 and then to 1
    // selects 3 to 6, then 1 to 3. Ctrl with Shift adds the range to what is already selected.
    if (Shift.Contains(ssShift) && FAnchor >= 0 && FAnchor < Count()) {
      if (!Shift.Contains(ssCtrl))
        for (TItem& i : FItems) i.Selected = false;
      for (int i = std::min(FAnchor, Index); i <= std::max(FAnchor, Index); ++i) At(FItems, i).Selected = true;
    } else if (Shift.Contains(ssCtrl)) {
      if (Toggle) At(FItems, Index).Selected = !At(FItems, Index).Selected;
      FAnchor = Index;
    } else {
      for (TItem& i : FItems) i.Selected = false;
      At(FItems, Index).Selected = true;
      FAnchor = Index;
    }
    FItemIndex = Index;
  }
  ScrollInView(Index);
  Invalidate();
  bool changed = before != FItemIndex;
  for (size_t i = 0; i < FItems.size(); ++i) changed = changed || was[i] != FItems[i].Selected;
  return changed;
}

void TCustomListBox::WMLButtonDown(TMessage& M) {
  // The window-system list takes the focus and selects before the mouse
  // event: OnMouseDown sees the item pressed as the current one.
  if (FTabStop && CanFocus() && !Focused()) SetFocus();
  FClickPending = false;
  FTracking = false;
  const TPoint p = Point(M.XPos(), M.YPos());
  if (Count() > 0 && ClientRect().Contains(p)) {
    // Below the last item ItemAtPos returns Count, so a press in the blank space takes the last
    // item.
    const int i = std::min(ItemAtPos(p, false), Count() - 1);
    MoveTo(i, KeysToShiftState(static_cast<unsigned>(M.WParam)), true);
    FTracking = true;
    // The click is only noted here and is reported when the button goes up, so a press followed by
    // a drag through several rows gives one Click.
    FClickPending = true;
  }
  TCustomControl::WMLButtonDown(M);
}

void TCustomListBox::WMLButtonDblClk(TMessage& M) {
  const TPoint p = Point(M.XPos(), M.YPos());
  if (Count() > 0 && ClientRect().Contains(p)) {
    const int i = std::min(ItemAtPos(p, false), Count() - 1);
    MoveTo(i, KeysToShiftState(static_cast<unsigned>(M.WParam)), false);
    FTracking = true;
    FClickPending = true;
    DblClick();
  }
  TCustomControl::WMLButtonDblClk(M);
}

void TCustomListBox::WMLButtonUp(TMessage& M) {
  FTracking = false;
  DoClickAfterRelease();
  TCustomControl::WMLButtonUp(M);
}

void TCustomListBox::DoClickAfterRelease() {
  if (!FClickPending) return;
  // Cleared before the call, so a handler that leads back here does not cause a second Click.
  FClickPending = false;
  Click();
}

void TCustomListBox::WMMouseMove(TMessage& M) {
  // While the button is held the selection follows the mouse, unless a
  // drag of the list has begun (or waits for the threshold).
  if (FTracking && (M.WParam & MK_LBUTTON) && !DragSourceControl() && Count() > 0 &&
      (!FMultiSelect || FExtendedSelect)) {
    const TRect client = ClientRect();
    const int y = std::clamp(M.YPos(), 0, std::max(client.Bottom - 1, 0));
    int i = ItemAtPos(Point(std::clamp(M.XPos(), 0, std::max(client.Right - 1, 0)), y), false);
    // Past the edges the target is the row just outside the view, and MoveTo scrolls it in. With
    // top 5 and 10 whole rows visible, a pointer below the client area targets row 15. Above a
    // list already at the top the target is -1 and nothing moves.
    if (M.YPos() < 0) i = FTopIndex - 1;
    else if (M.YPos() >= client.Bottom) i = FTopIndex + VisibleCount();
    if (i >= 0 && i != FItemIndex) {
      TShiftState s;
      // Acting as if Shift were held extends the range from the anchor set by the press.
      if (FMultiSelect) s.Include(ssShift);
      MoveTo(std::min(i, Count() - 1), s, false);
    }
  } else if (!(M.WParam & MK_LBUTTON)) {
    FTracking = false;
  }
  TCustomControl::WMMouseMove(M);
}

void TCustomListBox::WMMouseWheel(TMessage& M) {
  const TShiftState shift = KeysToShiftState(M.WParamLo());
  // The cast restores the sign: a positive delta scrolls towards the first item. A delta of 240 is
  // two notches and lowers the top index by 6, with SetTopIndex clamping at the ends.
  const int delta = static_cast<int16_t>(M.WParamHi());
  const TPoint pos = Point(static_cast<int16_t>(M.LParamLo()), static_cast<int16_t>(M.LParamHi()));
  if (DoMouseWheel(shift, delta, pos)) {
    M.Result = 1;
    return;
  }
  // Three rows a wheel notch, the desktop's usual step.
  SetTopIndex(FTopIndex - delta / WHEEL_DELTA * 3);
  M.Result = 1;
}

// Asks for arrow keys and characters, which KeyDown and KeyPress use, instead of leaving them to
// dialog navigation.
void TCustomListBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomListBox::WMSetFocus(TMessage& M) {
  TCustomControl::WMSetFocus(M);
  // The focus rectangle is drawn only while focused, so gaining focus needs a repaint.
  Invalidate();
}

void TCustomListBox::WMKillFocus(TMessage& M) {
  TCustomControl::WMKillFocus(M);
  FTracking = false;
  Invalidate();
}

void TCustomListBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The inherited call comes first and may set Key to 0, which means the key has been dealt with.
  if (Key == 0 || Count() == 0) return;
  const int caret = FMultiSelect ? GetItemIndex() : FItemIndex;
  // A page is one row less than the view, so a row stays visible as context: 10 visible rows move
  // by 9.
  const int page = std::max(VisibleCount() - 1, 1);
  int target;
  switch (Key) {
    case VK_UP: target = caret < 0 ? 0 : caret - 1; break;
    case VK_DOWN: target = caret + 1; break;
    case VK_PRIOR: target = caret - page; break;
    case VK_NEXT: target = caret + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count() - 1; break;
    case VK_SPACE:
      // Space toggles the focused item in a plain multi-select list, and in an extended one only
      // together with Ctrl. Otherwise the key is left unconsumed.
      if (FMultiSelect && (!FExtendedSelect || Shift.Contains(ssCtrl)) && caret >= 0) {
        At(FItems, caret).Selected = !At(FItems, caret).Selected;
        FAnchor = caret;
        Invalidate();
        Key = 0;
        Click();
      }
      return;
    default: return;
  }
  target = std::clamp(target, 0, Count() - 1);
  Key = 0;
  // Without Shift or Ctrl an extended list selects the item moved to; a
  // plain multi-select list only moves its focus.
  const bool changed = MoveTo(target, Shift, false);
  // A single-select list reports Click even when the position did not change, for example on Up at
  // the first item.
  if (changed || !FMultiSelect) Click();
}

void TCustomListBox::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // The cast to unsigned keeps bytes above 127 from counting as negative and being dropped along
  // with control characters and the space.
  if (Key == 0 || static_cast<unsigned char>(Key) <= ' ' || Count() == 0) return;
  // A character moves to the next item that starts with it.
  const int from = std::max(GetItemIndex(), -1);
  for (int k = 1; k <= Count(); ++k) {
    const int i = (from + k) % Count();
    if (StartsWithChar(At(FItems, i).Text, Key)) {
      MoveTo(i, {}, false);
      Click();
      break;
    }
  }
}

void TCustomListBox::BoundsChanged(bool sizeChanged) {
  TCustomControl::BoundsChanged(sizeChanged);
  // A new size changes how many rows fit, so the top index and the bar are worked out again.
  if (sizeChanged) ItemsChanged();
}

void TCustomListBox::FontChanged() {
  TCustomControl::FontChanged();
  // Row heights of a standard list follow the font, so the scroll range changes with it.
  ItemsChanged();
}

void TCustomListBox::CMEnabledChanged(TMessage& M) {
  TCustomControl::CMEnabledChanged(M);
  Invalidate();
}

ZV_CLASS_IMPL_NOPROPS(TListBox, TCustomListBox)

// ---------------------------------------------------------------------------
// TCheckListBox

ZV_CLASS_IMPL(TCheckListBox, TCustomListBox)

void TCheckListBox::DeclareProperties(TClassInfo& c) {
  c.Boolean<TCheckListBox>("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed, false);
}

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

// A 13-pixel check box with a pixel's margin on either side.
int TCheckListBox::CheckWidth() { return 15; }

TCheckBoxState TCheckListBox::State(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return At(FItems, Index).State;
}

// Setting the state from code repaints but does not raise OnClickCheck; that comes through
// ToggleClickCheck.
void TCheckListBox::SetState(int Index, TCheckBoxState v) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  if (At(FItems, Index).State == v) return;
  At(FItems, Index).State = v;
  Invalidate();
}

bool TCheckListBox::ItemEnabled(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return At(FItems, Index).Enabled;
}

void TCheckListBox::SetItemEnabled(int Index, bool v) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  if (At(FItems, Index).Enabled == v) return;
  At(FItems, Index).Enabled = v;
  Invalidate();
}

void TCheckListBox::ClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::ToggleClickCheck(int Index) {
  // A bad index is ignored here instead of raising an error, so the space key does nothing when no
  // item is current.
  if (Index < 0 || Index >= Count() || !At(FItems, Index).Enabled) return;
  TCheckBoxState s = At(FItems, Index).State;
  switch (s) {
    // With grayed allowed the cycle is unchecked, grayed, checked, unchecked. Without it a grayed
    // item still leaves that state by becoming checked.
    case cbUnchecked: s = FAllowGrayed ? cbGrayed : cbChecked; break;
    case cbChecked: s = cbUnchecked; break;
    case cbGrayed: s = cbChecked; break;
  }
  SetState(Index, s);
  ClickCheck();
}

// Paint uses this rectangle for the text, owner drawing and the focus rectangle, which keeps them
// all clear of the check box column.
TRect TCheckListBox::DrawRect(TRect ItemRect) const {
  ItemRect.Left += CheckWidth();
  return ItemRect;
}

void TCheckListBox::DrawItemExtras(int Index, TRect ItemRect) {
  TCanvas* c = Canvas();
  const TItem& item = At(FItems, Index);
  c->FillRect(Rect(ItemRect.Left, ItemRect.Top, ItemRect.Left + CheckWidth(), ItemRect.Bottom));
  // The box shrinks with rows lower than 13 pixels and is otherwise centred: a 16-pixel row leaves
  // (16 - 13) / 2 = 1 pixel above it.
  const int size = std::min(13, ItemRect.Height());
  TRect box = Rect(ItemRect.Left + 1, ItemRect.Top + (ItemRect.Height() - size) / 2, ItemRect.Left + 1 + size,
                   ItemRect.Top + (ItemRect.Height() - size) / 2 + size);
  unsigned state = DFCS_BUTTONCHECK;
  if (item.State == cbChecked) state |= DFCS_CHECKED;
  if (item.State == cbGrayed) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (!item.Enabled || !FEnabled) state |= DFCS_INACTIVE;
  DrawFrameControl(c, box, DFC_BUTTON, state);
}

void TCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  // The second press of a double click is skipped and does not toggle the box.
  if (Button != mbLeft || Shift.Contains(ssDouble)) return;
  const int i = ItemAtPos(Point(X, Y), true);
  if (i >= 0 && X - ItemRect(i).Left < CheckWidth()) ToggleClickCheck(i);
}

void TCheckListBox::KeyPress(char& Key) {
  if (Key == ' ') {
    ToggleClickCheck(GetItemIndex());
    // The key is zeroed once used, and the inherited search stops on a zero key.
    Key = 0;
  }
  TCustomListBox::KeyPress(Key);
}
