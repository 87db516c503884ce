// The order in which Tab visits a window's controls, letting a control answer for its own children.
#include "platform/ui/application/taborder.h"

#include <algorithm>

#include "platform/ui/controls/controls.h"

// Builds a window's Tab order as a flat list and searches it for the next stop. AddTabOrderList
// sorts one parent's windowed children and goes down into each, handing over to a child's
// ITabOrderList where it has one. The other functions work from the topmost parent and build the
// list afresh when they need it, so changed TabOrder values count at the next call.
void AddTabOrderList(TWinControl* Parent, std::vector<TWinControl*>& List) {
  std::vector<TWinControl*> children;
  for (int i = 0; i < Parent->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i))) children.push_back(w);
  // Stable, so children with equal TabOrder keep their order in Controls.
  std::stable_sort(children.begin(), children.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TWinControl* c : children) {
    List.push_back(c);
    if (auto* own = dynamic_cast<ITabOrderList*>(c)) own->GetTabOrderList(List);
    else AddTabOrderList(c, List);
  }
}

std::vector<TWinControl*> WindowTabOrderList(TWinControl* Control) {
  TWinControl* root = Control;
  while (root->Parent()) root = root->Parent();
  std::vector<TWinControl*> list;
  if (auto* own = dynamic_cast<ITabOrderList*>(root)) own->GetTabOrderList(list);
  else AddTabOrderList(root, list);
  return list;
}

bool InWindowTabOrder(TWinControl* Control) {
  TWinControl* root = Control;
  while (root->Parent()) root = root->Parent();
  // AddTabOrderList lists only what is inside the root, so the root needs its own answer.
  if (root == Control) return true;
  const std::vector<TWinControl*> list = WindowTabOrderList(Control);
  return std::find(list.begin(), list.end(), Control) != list.end();
}

TWinControl* NextTabStop(TWinControl* Control, bool Forward) {
  const std::vector<TWinControl*> list = WindowTabOrderList(Control);
  const int n = static_cast<int>(list.size());
  int at = -1;
  // Climbs to the nearest listed ancestor. The root is not looked up, so at stays -1 for it.
  for (TWinControl* c = Control; c && at < 0 && c->Parent(); c = c->Parent())
    if (const auto it = std::find(list.begin(), list.end(), c); it != list.end())
      at = static_cast<int>(it - list.begin());
  for (int step = 1; step <= n; ++step) {
    // The added n keeps the index from going negative: with n = 4 and at = 0, one step back gives
    // (-1 + 4) % 4 = 3. Step n comes back to the starting place, so it is tried last. With at = -1
    // the walk starts at the first place, or backward at the last.
    const int i = at < 0 ? (Forward ? step - 1 : n - step) : ((at + (Forward ? step : -step)) % n + n) % n;
    TWinControl* w = list[static_cast<size_t>(i)];
    if (w->TabStop() && w->CanFocus()) return w;
  }
  return nullptr;
}
