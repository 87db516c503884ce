// The tree view: nodes with texts, data and children, painted with buttons and dotted lines.
#include "platform/ui/lists/treeview.h"

#include <algorithm>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/positions.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/qt/qt_viewarea.h"

namespace {

// Null until CreateWnd has attached a TViewArea, and for a widget of another class, so callers
// test the result before using it.
TViewArea* AreaOf(const TWinControl* c) {
  return c->Impl() ? dynamic_cast<TViewArea*>(c->Impl()->Widget.data()) : nullptr;
}

// Lets text be measured before the tree has a window to draw on. One 1x1 bitmap serves all trees
// and is kept for the life of the program. The canvas is shared and the next call changes its
// font, so measure at once and don't keep the pointer.
TCanvas* Probe(const TFont* font) {
  static TBitmap* probe = new TBitmap(1, 1);
  TCanvas* c = probe->Canvas();
  c->SetFont(font);
  return c;
}

constexpr int kButton = 9;  // the plus/minus box

}  // namespace

// ---------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() = default;

// Null while the tree view is being destroyed, because its destructor clears the owner of the
// nodes before freeing them. Code that reaches the tree through a node has to allow for that.
TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

// A repaint is enough here: row heights come from the font, not the text, so neither the rows nor
// the scroll range change.
void TTreeNode::SetText(const std::string& v) {
  if (FText == v) return;
  FText = v;
  if (TCustomTreeView* t = TreeView()) t->Invalidate();
}

TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return At(FChildren, Index).get();
}

// Searches the sibling list, so the cost grows with the number of siblings; GetNextSibling and
// GetPrevSibling pay it on each call.
int TTreeNode::Index() const {
  const auto& s = FOwner->SiblingsOf(FParent);
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<int>(i);
  return -1;
}

// The node's position in a walk of the whole tree, parents before children, with nodes under
// closed parents counted too. With roots A and C, and B a child of A, C has index 2.
int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (TTreeNode* n = FOwner->GetFirstNode(); n && n != this; n = n->GetNext()) ++i;
  return i;
}

int TTreeNode::Level() const {
  int l = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++l;
  return l;
}

void TTreeNode::SetHasChildren(bool v) {
  FHasChildren = v;
  if (TCustomTreeView* t = TreeView()) t->Invalidate();
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& s = FOwner->SiblingsOf(FParent);
  const int i = Index();
  return i >= 0 && i + 1 < static_cast<int>(s.size()) ? At(s, i + 1).get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& s = FOwner->SiblingsOf(FParent);
  const int i = Index();
  return i > 0 ? At(s, i - 1).get() : nullptr;
}

// The next node in that same walk, open or closed: the first child if there is one, else the next
// sibling of the node or of its nearest ancestor that has one. Null after the last node ends the
// loops built on it.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front().get();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// The reverse of GetNext: the node just before a sibling is the deepest last descendant of the
// sibling before it, and a first child is preceded by its parent.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* p = GetPrevSibling();
  if (!p) return FParent;
  while (p->GetLastChild()) p = p->GetLastChild();
  return p;
}

// Like GetNext, but the children of a closed node are passed over. Started at the first root, it
// yields exactly the rows of the tree, and the row numbers used for scrolling, painting and hit
// tests are counted along this walk.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (FExpanded && !FChildren.empty()) return FChildren.front().get();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* p = GetPrevSibling();
  if (!p) return FParent;
  while (p->FExpanded && p->GetLastChild()) p = p->GetLastChild();
  return p;
}

// Tells whether every ancestor is open, not whether the row is scrolled into view. Roots always
// pass.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = FParent; p; p = p->FParent)
    if (!p->FExpanded) return false;
  return true;
}

// Looks at ancestors of any depth. A node does not count as its own parent, so NodeGoing compares
// for equality separately.
bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
  for (TTreeNode* p = FParent; p; p = p->FParent)
    if (p == Value) return true;
  return false;
}

void TTreeNode::SetExpanded(bool v) {
  if (v) Expand(false);
  else Collapse(false);
}

// The node is opened before the loop starts, so children added by an OnExpanding handler are
// expanded as well. The loop runs even when the handler refused to open this node.
void TTreeNode::Expand(bool Recurse) {
  if (TCustomTreeView* t = TreeView()) t->SetExpandedState(this, true);
  if (Recurse)
    for (auto& c : FChildren) c->Expand(true);
}

// Works from the deepest level upwards, the reverse of Expand. A selection inside the branch
// therefore climbs one level with each node that closes over it.
void TTreeNode::Collapse(bool Recurse) {
  if (Recurse)
    for (auto& c : FChildren) c->Collapse(true);
  if (TCustomTreeView* t = TreeView()) t->SetExpandedState(this, false);
}

bool TTreeNode::Selected() const {
  TCustomTreeView* t = TreeView();
  return t && t->Selected() == this;
}

// Passing false clears the selection only if this node holds it; another node's selection stays.
void TTreeNode::SetSelected(bool v) {
  TCustomTreeView* t = TreeView();
  if (!t) return;
  if (v) t->SetSelected(this);
  else if (t->Selected() == this) t->SetSelected(nullptr);
}

// Ancestors are opened by setting the flag directly, so OnExpanding and OnExpanded do not fire and
// cannot refuse. Layout then has to run before the rows are counted. Scrolling moves no further
// than needed: with 5 rows showing from row 0, row 7 makes row 3 the top, so rows 3 to 7 show.
void TTreeNode::MakeVisible() {
  for (TTreeNode* p = FParent; p; p = p->FParent) p->FExpanded = true;
  TCustomTreeView* t = TreeView();
  if (!t) return;
  t->Layout();
  const std::vector<TTreeNode*> rows = t->VisibleNodes();
  const int row = t->RowOf(this), top = t->RowOf(t->FTopItem);
  const int n = t->VisibleRows();
  if (row < top) t->SetTopItem(this);
  else if (row >= top + n) t->SetTopItem(At(rows, std::max(row - n + 1, 0)));
}

// Client coordinates, or an empty rectangle when the node lies under a closed parent or its row is
// above or below the client area. For the text box of a level 1 node with root lines and an indent
// of 19, x is 2 * 19 + 2 = 40.
TRect TTreeNode::DisplayRect(bool TextOnly) const {
  TCustomTreeView* t = TreeView();
  if (!t || !IsVisible()) return TRect{};
  const int row = t->RowOf(this) - t->RowOf(t->FTopItem);
  const int h = t->ItemHeight();
  const TRect client = t->ClientRect();
  if (row < 0 || row * h >= client.Height()) return TRect{};
  if (!TextOnly) return Rect(0, row * h, client.Width(), row * h + h);
  const int level = Level() + (t->FShowRoot ? 1 : 0);
  const int x = level * t->FIndent + 2;
  // The text box is 2 pixels in from the indent and 2 wider either side, the
  // rectangle the selection colour fills.
  const int w = Probe(t->Font())->TextWidth(FText) + 4;
  return Rect(x, row * h, x + w, row * h + h);
}

bool TTreeNode::EditText() {
  TCustomTreeView* t = TreeView();
  return t && t->StartEdit(this);
}

// Does nothing when another node is the one being edited.
void TTreeNode::EndEdit(bool Cancel) {
  TCustomTreeView* t = TreeView();
  if (t && t->FEditing == this) t->FinishEdit(Cancel);
}

// Frees this node together with its descendants, so the pointer must not be used afterwards.
void TTreeNode::Delete() { FOwner->Delete(this); }

// The tree has to drop its pointers into each branch before clear() frees the nodes; Changed then
// lays out what is left.
void TTreeNode::DeleteChildren() {
  TCustomTreeView* t = TreeView();
  for (auto& c : FChildren)
    if (t) t->NodeGoing(c.get());
  FChildren.clear();
  FOwner->Changed();
}

// ---------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() = default;

// The one place that treats roots and children alike: a null parent means the root list. The
// reference is to the live vector that owns the nodes.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* Parent) {
  return Parent ? Parent->FChildren : FRoots;
}

int TTreeNodes::Count() const {
  int n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

// Counts along the GetNext walk, so a loop over all indexes takes quadratic time; walking with
// GetNext is cheaper. A negative index matches nothing and throws like one past the end.
TTreeNode* TTreeNodes::Item(int Index) const {
  int i = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext())
    if (i++ == Index) return p;
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Every way of adding a node ends here. The plain pointer is taken before the move, as the sibling
// list then owns the node. A position out of range is clamped to the start or the end.
TTreeNode* TTreeNodes::Make(TTreeNode* Parent, int Position, const std::string& S, void* Ptr) {
  auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this));
  node->FParent = Parent;
  node->FText = S;
  node->FData = Ptr;
  TTreeNode* result = node.get();
  auto& siblings = SiblingsOf(Parent);
  Position = std::clamp(Position, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + Position, std::move(node));
  Changed();
  return result;
}

// Adds at the end of the level that Sibling is on, not right after it; a null Sibling adds a root.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
  return Make(parent, static_cast<int>(SiblingsOf(parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  return Make(Sibling ? Sibling->FParent : nullptr, 0, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr) {
  return Make(Parent, static_cast<int>(SiblingsOf(Parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const std::string& S) { return Make(Parent, 0, S, nullptr); }

// The new node takes Sibling's index and pushes it one place down. With no Sibling it becomes the
// last root.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  if (!Sibling) return Make(nullptr, static_cast<int>(FRoots.size()), S, Ptr);
  return Make(Sibling->FParent, Sibling->Index(), S, Ptr);
}

// A null node or one from another tree is ignored. NodeGoing comes first because it still walks
// the node's parents and may close its editor; erasing the owning pointer then frees the whole
// branch.
void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node || Node->FOwner != this) return;
  if (FOwner) FOwner->NodeGoing(Node);
  auto& siblings = SiblingsOf(Node->FParent);
  auto it = std::find_if(siblings.begin(), siblings.end(), [Node](const auto& p) { return p.get() == Node; });
  if (it != siblings.end()) siblings.erase(it);
  Changed();
}

void TTreeNodes::Clear() {
  if (FOwner)
    for (auto& r : FRoots) FOwner->NodeGoing(r.get());
  FRoots.clear();
  Changed();
}

void TTreeNodes::BeginUpdate() { ++FUpdating; }

// Calls nest, and only the outermost one lays the tree out. A call without a matching BeginUpdate
// is ignored.
void TTreeNodes::EndUpdate() {
  if (FUpdating > 0 && --FUpdating == 0) Changed();
}

void TTreeNodes::Changed() {
  if (FUpdating == 0 && FOwner) FOwner->Layout();
}

// ---------------------------------------------------------------------------
// TCustomTreeView

ZV_CLASS_IMPL(TCustomTreeView, TCustomControl)

void TCustomTreeView::DeclareProperties(TClassInfo& c) {
  using T = TCustomTreeView;
  c.Integer<T>("Indent", &T::Indent, &T::SetIndent, 19);
  c.Boolean<T>("ReadOnly", &T::ReadOnly, &T::SetReadOnly, false);
  c.Boolean<T>("ShowButtons", &T::ShowButtons, &T::SetShowButtons, true);
  c.Boolean<T>("ShowLines", &T::ShowLines, &T::SetShowLines, true);
  c.Boolean<T>("ShowRoot", &T::ShowRoot, &T::SetShowRoot, true);
  c.Boolean<T>("HideSelection", &T::HideSelection, &T::SetHideSelection, true);
  c.Enum<T>("BorderStyle", BorderStyleEnumInfo(), &T::BorderStyle, &T::SetBorderStyle, bsSingle);
}

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TCustomControl(AOwner), FNodes(std::make_unique<TTreeNodes>(this)) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FImpl->ViewportSurface = true;
  // A new tree view's size in pixels before a form sets it.
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
}

// The order matters. The area is detached and the timer dropped first, since their callbacks hold
// this object. The node pointers and the nodes' owner are cleared before the nodes are freed, so
// nothing reaches back into a half-destroyed tree through them.
TCustomTreeView::~TCustomTreeView() {
  if (auto* area = AreaOf(this)) area->Detach();
  Destroying();
  FEditTimer.reset();
  FSelected = FTopItem = FEditing = FClickedSelected = nullptr;
  FNodes->FOwner = nullptr;
  FNodes.reset();
}

void TCustomTreeView::CreateWnd() {
  auto* area = new TViewArea(this);
  area->SetFramed(FBorderStyle != bsNone);
  // The scroll bar counts rows, not pixels, so its position is an index into the visible nodes. A
  // position outside the current rows is ignored.
  area->OnScroll = [this](int pos) {
    const std::vector<TTreeNode*> rows = VisibleNodes();
    if (pos >= 0 && pos < static_cast<int>(rows.size())) SetTopItem(At(rows, pos));
  };
  AttachWidget(this, area, area->viewport());
  Layout();
}

// Rows are the font's height plus 3, never less than the 16 a small icon needs.
int TCustomTreeView::ItemHeight() const { return std::max(16, Probe(FFont.get())->TextHeight("Wg") + 3); }

// Counts the rows itself instead of asking VisibleRows, which calls this method and would recurse.
// Without a border, at 97 pixels high and 16 a row, 6 rows take 96 and fit, while a seventh brings
// in the bar and narrows the area.
TRect TCustomTreeView::ClientRect() const {
  const int f = FBorderStyle != bsNone ? kViewFrame : 0;
  const int h = std::max(0, FHeight - 2 * f);
  int rows = 0;
  for (TTreeNode* n = FNodes ? FNodes->GetFirstNode() : nullptr; n; n = n->GetNextVisible()) ++rows;
  // The vertical bar takes its width from the client area only when the rows
  // overflow.
  const int bar = rows * ItemHeight() > h ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  return Rect(0, 0, std::max(0, FWidth - 2 * f - bar), h);
}

TPoint TCustomTreeView::ChildOrigin() const {
  const int f = FBorderStyle != bsNone ? kViewFrame : 0;
  return Point(f, f);
}

std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> v;
  for (TTreeNode* n = FNodes ? FNodes->GetFirstNode() : nullptr; n; n = n->GetNextVisible()) v.push_back(n);
  return v;
}

// Returns 0 for a null or hidden node as well as for the first row. A null FTopItem thus reads as
// the top of the tree, but a caller that must tell the cases apart has to check IsVisible first.
int TCustomTreeView::RowOf(const TTreeNode* Node) const {
  int i = 0;
  for (TTreeNode* n = FNodes->GetFirstNode(); n; n = n->GetNextVisible(), ++i)
    if (n == Node) return i;
  return 0;
}

// Counts whole rows only: 97 / 16 gives 6. The minimum of 1 keeps paging and scrolling working in
// a very low control.
int TCustomTreeView::VisibleRows() const { return std::max(1, ClientRect().Height() / ItemHeight()); }

// Brings the top item, the scroll bar and the picture in step after any change to the rows or the
// size. It does nothing between BeginUpdate and EndUpdate or during destruction. The top item is
// clamped so that the last page stays full: with 10 rows and 6 showing, a top of 8 becomes 4. If
// the top item is now hidden, the view returns to the first row.
void TCustomTreeView::Layout() {
  if (!FNodes || FNodes->FUpdating > 0 || FComponentState.Contains(csDestroying)) return;
  const std::vector<TTreeNode*> rows = VisibleNodes();
  const int n = static_cast<int>(rows.size());
  const int page = VisibleRows();
  const int maxTop = std::max(0, n - page);
  int top = FTopItem && FTopItem->IsVisible() ? RowOf(FTopItem) : 0;
  top = std::clamp(top, 0, maxTop);
  FTopItem = n > 0 ? At(rows, top) : nullptr;
  if (auto* area = AreaOf(this)) area->SetVertical(maxTop, page, top);
  Invalidate();
}

// A hidden node is refused. Layout may still clamp the choice, so a node near the end need not
// finish at the top; null goes to the first row.
void TCustomTreeView::SetTopItem(TTreeNode* Node) {
  if (Node && !Node->IsVisible()) return;
  FTopItem = Node;
  Layout();
}

// Only the height counts, so a point anywhere along a row finds its node. With row 3 on top and
// rows of 16, Y = 40 gives 3 + 2 = row 5. Below the last row the result is null.
TTreeNode* TCustomTreeView::GetNodeAt(int, int Y) const {
  if (Y < 0) return nullptr;
  const std::vector<TTreeNode*> rows = VisibleNodes();
  const int row = RowOf(FTopItem) + Y / ItemHeight();
  return row >= 0 && row < static_cast<int>(rows.size()) && Y < ClientRect().Height() ? At(rows, row) : nullptr;
}

// With an indent of 19 and root lines, level 0 gives 9 and level 1 gives 28. Without root lines
// level 0 gives -10, outside the client area, which is why callers check for that case before
// drawing or testing a button.
int TCustomTreeView::ButtonCentreX(int Level) const {
  const int l = Level + (FShowRoot ? 1 : 0);
  // The root level's button is centred in the first indent when roots show;
  // without root lines level 1 takes that place.
  return (l - 1) * FIndent + FIndent / 2;
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, Node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
  if (OnChange) OnChange(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(this, Node, allow);
  return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
  if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, Node, allow);
  return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
  if (OnCollapsed) OnCollapsed(this, Node);
}

bool TCustomTreeView::CanEdit(TTreeNode* Node) {
  bool allow = true;
  if (OnEditing) OnEditing(this, Node, allow);
  return allow;
}

void TCustomTreeView::Edit(TTreeNode* Node, std::string& S) {
  if (OnEdited) OnEdited(this, Node, S);
}

// An open edit is committed first, while the old node is still selected. OnChanging may then
// refuse, leaving the selection as it was. OnChange comes last and sees the new selection already
// in place. Selecting the same node again fires nothing, and null clears the selection through the
// same events.
void TCustomTreeView::SetSelected(TTreeNode* Node) {
  if (Node == FSelected) return;
  if (FEditing) FinishEdit(false);
  if (!CanChange(Node)) return;
  FSelected = Node;
  if (Node) Node->MakeVisible();
  Invalidate();
  Change(Node);
}

// Returns false only when OnExpanding or OnCollapsing refused; a node already in the wanted state
// counts as success.
bool TCustomTreeView::SetExpandedState(TTreeNode* Node, bool Open) {
  if (Node->FExpanded == Open) return true;
  if (!Node->HasChildren()) {
    // A node without children just keeps the flag, with no events and no layout. A child added to
    // it later then shows at once if the flag is set.
    Node->FExpanded = Open;
    return true;
  }
  if (Open ? !CanExpand(Node) : !CanCollapse(Node)) return false;
  Node->FExpanded = Open;
  // A selection that goes out of sight moves to the node closed over it.
  if (!Open && FSelected && FSelected->HasAsParent(Node)) {
    // Cleared first so that, if OnChanging refuses the move, nothing is selected rather than a
    // hidden node. SetSelected opens only the ancestors of Node, so Node itself stays closed.
    FSelected = nullptr;
    SetSelected(Node);
  }
  // The rows are laid out before OnExpanded or OnCollapsed fires, so a handler can rely on them.
  Layout();
  if (Open) Expand(Node);
  else Collapse(Node);
  return true;
}

void TCustomTreeView::FullExpand() {
  // Holds back the layout that each opened node would cause; EndUpdate does it once for the whole
  // tree.
  FNodes->BeginUpdate();
  for (TTreeNode* n = FNodes->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
  FNodes->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
  FNodes->BeginUpdate();
  for (TTreeNode* n = FNodes->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
  FNodes->EndUpdate();
}

// Has to be called while the node is still alive and linked to its parents, before any branch is
// freed. It drops each pointer the tree holds to the node or its descendants. An edit is cancelled
// without OnEdited, and the selection goes without OnChanging or OnChange.
void TCustomTreeView::NodeGoing(TTreeNode* Node) {
  auto inside = [Node](TTreeNode* n) { return n && (n == Node || n->HasAsParent(Node)); };
  if (inside(FEditing)) FinishEdit(true);
  if (inside(FSelected)) FSelected = nullptr;
  if (inside(FClickedSelected)) FClickedSelected = nullptr;
  if (inside(FTopItem)) FTopItem = nullptr;
}

void TCustomTreeView::SetIndent(int v) {
  // An indent below 1 is ignored. Horizontal positions are worked out at paint time, so a repaint
  // is enough.
  if (v < 1 || v == FIndent) return;
  FIndent = v;
  Invalidate();
}

void TCustomTreeView::SetShowButtons(bool v) {
  FShowButtons = v;
  Invalidate();
}

void TCustomTreeView::SetShowLines(bool v) {
  FShowLines = v;
  Invalidate();
}

void TCustomTreeView::SetShowRoot(bool v) {
  FShowRoot = v;
  Invalidate();
}

void TCustomTreeView::SetHideSelection(bool v) {
  FHideSelection = v;
  Invalidate();
}

void TCustomTreeView::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  // Before the window exists there is no area to frame; CreateWnd applies the style then. The
  // frame also changes the client height, hence the layout.
  if (auto* area = AreaOf(this)) area->SetFramed(v != bsNone);
  Layout();
}

bool TCustomTreeView::IsEditing() const { return FEditing != nullptr; }

// The edit control is kept hidden for reuse between edits, so it is handed out only while a node
// is being edited.
TEdit* TCustomTreeView::Editor() const { return FEditing ? FEditor : nullptr; }

// False when the tree is read-only, an edit is already open or OnEditing refuses. The node is
// scrolled into view first, because DisplayRect would otherwise be empty and the editor would have
// no place.
bool TCustomTreeView::StartEdit(TTreeNode* Node) {
  if (!Node || FReadOnly || FEditing) return false;
  if (!CanEdit(Node)) return false;
  Node->MakeVisible();
  if (!FEditor) {
    FEditor = new TEdit(this);
    FEditor->SetParent(this);
    FEditor->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
      if (Key == VK_RETURN || Key == VK_ESCAPE) {
        const bool cancel = Key == VK_ESCAPE;
        // Cleared before the edit ends, so the key is used up here and not handled again.
        Key = 0;
        FinishEdit(cancel);
      }
    };
    FEditor->OnKeyPress = [](TObject*, char& Key) {
      // Enter and Escape end the edit on key down (above); their characters
      // must not reach the text.
      if (Key == '\r' || Key == 27) Key = 0;
    };
    // Leaving the editor keeps the new text. FinishEdit clears FEditing before it hides the
    // control, so the exit that hiding may cause does not finish the edit twice.
    FEditor->OnExit = [this](TObject*) {
      if (FEditing) FinishEdit(false);
    };
  }
  FEditing = Node;
  const TRect r = Node->DisplayRect(true);
  // Room to type past the current text: 40 more pixels, at least 60, not
  // past the client area.
  const int width = std::clamp(r.Width() + 40, 60, std::max(60, ClientRect().Width() - r.Left));
  // For a text box 50 wide at 40 in a client area of 121, the wish of 90 is cut to the 81 that
  // remain.
  FEditor->SetBounds(r.Left - 2, r.Top, width, r.Height() + 1);
  FEditor->SetText(Node->Text());
  FEditor->Show();
  FEditor->SelectAll();
  if (CanFocus()) FEditor->SetFocus();
  return true;
}

// FInFinish stops a second entry while hiding the editor, moving the focus or an OnEdited handler
// runs. The text is read before hiding, and so is the focus, which hiding would take away.
void TCustomTreeView::FinishEdit(bool Cancel) {
  if (!FEditing || FInFinish) return;
  FInFinish = true;
  TTreeNode* node = FEditing;
  std::string s = FEditor->Text();
  FEditing = nullptr;
  const bool hadFocus = FEditor->Focused();
  FEditor->Hide();
  if (!Cancel) {
    // OnEdited may change the string, and the node takes what the handler leaves in it. A
    // cancelled edit skips both steps.
    Edit(node, s);
    node->SetText(s);
  }
  if (hadFocus && CanFocus()) SetFocus();
  FInFinish = false;
  Invalidate();
}

void TCustomTreeView::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FColor);
  c->FillRect(client);
  c->SetFont(FFont.get());
  const int h = ItemHeight();
  // The editor's focus counts as the tree's own, so the selection keeps its highlight colours
  // during an edit.
  const bool focused = Focused() || (FEditor && FEditor->Focused());
  const std::vector<TTreeNode*> rows = VisibleNodes();
  const int top = RowOf(FTopItem);
  // Puts the pen back to solid after each line, because the buttons are drawn with the same pen.
  auto dotted = [&](int x0, int y0, int x1, int y1) {
    c->Pen()->SetColor(clGray);
    c->Pen()->SetStyle(psDot);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
    c->Pen()->SetStyle(psSolid);
  };
  // Starts at the top row and stops at the first one wholly below the client area; a row cut off
  // at the bottom is still drawn.
  for (int r = top; r < static_cast<int>(rows.size()); ++r) {
    const int y = (r - top) * h;
    if (y >= client.Bottom) break;
    TTreeNode* node = At(rows, r);
    const int level = node->Level();
    const int mid = y + h / 2;
    const bool hasLevelArea = FShowRoot || level > 0;
    if (FShowLines && hasLevelArea) {
      const int cx = ButtonCentreX(level);
      // Down from the node above (or the parent), on to the next sibling.
      const bool first = !node->GetPrevSibling() && !node->Parent();
      // Only the very first root begins at its middle; a first child still gets the upper half,
      // which joins it to its parent. For the first root with rows of 16 and a sibling below, the
      // line runs from 8 to 16.
      dotted(cx, first ? mid : y, cx, node->GetNextSibling() ? y + h : mid);
      dotted(cx, mid, cx + FIndent / 2 + 1, mid);
      // The lines of the ancestors that have siblings still to come.
      int l = level - 1;
      // Here l is the level of ancestor a, going down as the loop climbs. A column gets a line
      // only while that ancestor has a sibling further down, so nothing hangs below the last
      // child.
      for (TTreeNode* a = node->Parent(); a; a = a->Parent(), --l)
        if (a->GetNextSibling() && (FShowRoot || l > 0)) dotted(ButtonCentreX(l), y, ButtonCentreX(l), y + h);
    }
    if (FShowButtons && hasLevelArea && node->HasChildren()) {
      const int cx = ButtonCentreX(level);
      const TRect b =
          Rect(cx - kButton / 2, mid - kButton / 2, cx - kButton / 2 + kButton, mid - kButton / 2 + kButton);
      c->Pen()->SetColor(clGray);
      c->Brush()->SetColor(FColor);
      c->Rectangle(b);
      c->Pen()->SetColor(clWindowText);
      c->MoveTo(b.Left + 2, mid);
      c->LineTo(b.Right - 2, mid);
      // The horizontal stroke alone is a minus; a closed node gets the vertical one too, making a
      // plus.
      if (!node->Expanded()) {
        c->MoveTo(cx, b.Top + 2);
        c->LineTo(cx, b.Bottom - 2);
      }
    }
    const TRect t = node->DisplayRect(true);
    const bool selected = node == FSelected && (focused || !FHideSelection);
    c->Brush()->SetStyle(bsSolid);
    // A selected node is drawn in the highlight colour with focus. Without it, the button face
    // colour is used if HideSelection is off, and otherwise the node looks unselected.
    c->Brush()->SetColor(selected ? (focused ? clHighlight : clBtnFace) : FColor);
    if (selected) c->FillRect(t);
    c->Font()->SetColor(selected && focused ? clHighlightText : (FEnabled ? FFont->Color() : clGrayText));
    c->Brush()->SetStyle(bsClear);
    TRect tr = Rect(t.Left + 2, t.Top, t.Right, t.Bottom);
    c->DrawText(node->Text(), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (selected && focused && node != FEditing) {
      c->Brush()->SetStyle(bsSolid);
      c->DrawFocusRect(t);
    }
  }
  // The loop leaves the font in the last row's colour and the brush clear, so both are reset for
  // whatever draws on this canvas next.
  c->Font()->SetColor(FFont->Color());
  c->Brush()->SetStyle(bsSolid);
}

// A press first commits an open edit and stops a pending one. It then either toggles a button or
// selects. The inherited handler runs last, after the selection has changed.
void TCustomTreeView::WMLButtonDown(TMessage& M) {
  if (FEditing) FinishEdit(false);
  if (FTabStop && CanFocus() && !Focused()) SetFocus();
  FClickedSelected = nullptr;
  if (FEditTimer) FEditTimer->SetEnabled(false);
  const int x = M.XPos(), y = M.YPos();
  if (TTreeNode* node = GetNodeAt(x, y)) {
    const int cx = ButtonCentreX(node->Level());
    // Only x is compared, as the row is already known, with one pixel to spare each side: a button
    // centred on 9 reacts from 4 to 14.
    const bool onButton =
        FShowButtons && (FShowRoot || node->Level() > 0) && node->HasChildren() && std::abs(x - cx) <= kButton / 2 + 1;
    if (onButton) {
      SetExpandedState(node, !node->Expanded());
      // A click on the lines left of the button does not select; one on the text
      // or right of the button does.
    } else if (x > cx + kButton / 2 + 1 || !(FShowRoot || node->Level() > 0)) {
      // Pressing the node that is already selected only marks it; WMLButtonUp decides whether this
      // becomes an edit.
      if (node == FSelected) FClickedSelected = node;
      else SetSelected(node);
    }
  }
  TCustomControl::WMLButtonDown(M);
}

void TCustomTreeView::WMLButtonUp(TMessage& M) {
  // Taken and cleared in one step, so one press can start at most one edit. The release must be
  // over the same, still selected node, and not end a drag.
  TTreeNode* clicked = std::exchange(FClickedSelected, nullptr);
  if (clicked && clicked == FSelected && GetNodeAt(M.XPos(), M.YPos()) == clicked && !FReadOnly &&
      !DragSourceControl()) {
    // A second click on the selected node edits it once no double click came.
    if (!FEditTimer) {
      FEditTimer = std::make_unique<TTimer>(nullptr);
      FEditTimer->SetEnabled(false);
      FEditTimer->SetOnTimer([this](TObject*) {
        // Disabled at once so that it fires a single time for each click. It reads FSelected when
        // it fires, and NodeGoing clears that when the node is deleted.
        FEditTimer->SetEnabled(false);
        if (FSelected) StartEdit(FSelected);
      });
    }
    // Waiting for the double-click time lets WMLButtonDblClk stop the timer when a second press
    // follows.
    FEditTimer->SetInterval(GetDoubleClickTime());
    FEditTimer->SetEnabled(true);
  }
  TCustomControl::WMLButtonUp(M);
}

void TCustomTreeView::WMLButtonDblClk(TMessage& M) {
  // The first click of the pair may have started the edit timer; without this the editor would
  // open after the double click.
  if (FEditTimer) FEditTimer->SetEnabled(false);
  FClickedSelected = nullptr;
  if (TTreeNode* node = GetNodeAt(M.XPos(), M.YPos())) {
    if (node != FSelected) SetSelected(node);
    // Checked again because OnChanging may have refused the selection, and then the node is not
    // toggled.
    if (node == FSelected) SetExpandedState(node, !node->Expanded());
  }
  TCustomControl::WMLButtonDblClk(M);
}

void TCustomTreeView::WMMouseWheel(TMessage& M) {
  const TShiftState shift = KeysToShiftState(M.WParamLo());
  // The delta and the coordinates are signed. Turning towards the user gives -120 a notch, which
  // moves the top 3 rows down; Layout then keeps the last page full.
  const int delta = static_cast<int16_t>(M.WParamHi());
  const TPoint pos = Point(static_cast<int16_t>(M.LParamLo()), static_cast<int16_t>(M.LParamHi()));
  M.Result = 1;
  if (DoMouseWheel(shift, delta, pos)) return;
  const std::vector<TTreeNode*> rows = VisibleNodes();
  if (rows.empty()) return;
  // Three rows a wheel notch, the desktop's usual step.
  const int top = std::clamp(RowOf(FTopItem) - delta / WHEEL_DELTA * 3, 0, static_cast<int>(rows.size()) - 1);
  SetTopItem(At(rows, top));
}

// Asks for the arrow keys and characters, which a dialog would otherwise use to move between
// controls.
void TCustomTreeView::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomTreeView::WMSetFocus(TMessage& M) {
  TCustomControl::WMSetFocus(M);
  Invalidate();
}

void TCustomTreeView::WMKillFocus(TMessage& M) {
  TCustomControl::WMKillFocus(M);
  Invalidate();
}

void TCustomTreeView::KeyDown(uint16_t& Key, TShiftState Shift) {
  // The inherited call comes first so that it can swallow the key by setting it to 0.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  const std::vector<TTreeNode*> rows = VisibleNodes();
  if (rows.empty()) return;
  TTreeNode* cur = FSelected;
  // With nothing selected the row is -1, so Down lands on row 0.
  const int row = cur ? RowOf(cur) : -1;
  const int last = static_cast<int>(rows.size()) - 1;
  auto go = [&](int r) { SetSelected(At(rows, std::clamp(r, 0, last))); };
  switch (Key) {
    case VK_UP: go(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: go(row + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(last); break;
    // Moves one row less than a page, so one row stays in sight for orientation: 6 visible rows
    // give a step of 5.
    case VK_PRIOR: go(row - std::max(VisibleRows() - 1, 1)); break;
    case VK_NEXT: go(row + std::max(VisibleRows() - 1, 1)); break;
    // Left closes an open node first and goes to its parent only on the next press; Right likewise
    // opens first and then enters the first child.
    case VK_LEFT:
      if (!cur) go(0);
      else if (cur->Expanded() && cur->HasChildren()) SetExpandedState(cur, false);
      else if (cur->Parent()) SetSelected(cur->Parent());
      break;
    case VK_RIGHT:
      if (!cur) go(0);
      else if (cur->HasChildren() && !cur->Expanded()) SetExpandedState(cur, true);
      else if (cur->GetFirstChild()) SetSelected(cur->GetFirstChild());
      break;
    case VK_ADD:
      if (cur) SetExpandedState(cur, true);
      break;
    case VK_SUBTRACT:
      if (cur) SetExpandedState(cur, false);
      break;
    case VK_F2:
      if (cur) StartEdit(cur);
      break;
    default: return;
  }
  // A key from the list above is used up even when it changed nothing, such as Up on the first
  // row. Other keys return earlier and pass on untouched.
  Key = 0;
}

void TCustomTreeView::BoundsChanged(bool sizeChanged) {
  TCustomControl::BoundsChanged(sizeChanged);
  // A move alone leaves the rows and the page as they are; only a new size needs a layout.
  if (sizeChanged) Layout();
}

void TCustomTreeView::FontChanged() {
  TCustomControl::FontChanged();
  // The row height follows the font, so the page size and the scroll range have to be worked out
  // again.
  Layout();
}

ZV_CLASS_IMPL_NOPROPS(TTreeView, TCustomTreeView)
