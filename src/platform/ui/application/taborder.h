// The order in which Tab visits the windowed controls of a window. A control
// that keeps some of its children out of it (a toolbar whose controls are
// hidden behind its chevron) answers its own part of the list.
#pragma once

#include <vector>

class TWinControl;

// A control that decides the Tab order of the controls inside it.
class ITabOrderList {
public:
  virtual ~ITabOrderList() = default;
  // Appends the windowed controls inside this one in Tab order (AddTabOrderList
  // gives the usual answer), then takes out those Tab must pass over.
  virtual void GetTabOrderList(std::vector<TWinControl*>& List) = 0;
};

// The windowed children of Parent by TabOrder, each followed by its own
// list, depth first; a child answering ITabOrderList gives that part itself.
void AddTabOrderList(TWinControl* Parent, std::vector<TWinControl*>& List);
// The Tab order of the window that holds Control (Control's topmost parent).
std::vector<TWinControl*> WindowTabOrderList(TWinControl* Control);
// Whether Tab may stop at Control: it is in its window's Tab order list.
bool InWindowTabOrder(TWinControl* Control);
// Where Tab (Shift+Tab: Forward false) goes from Control: the next (previous)
// control of its window's Tab order, round past the end, that is a Tab stop
// and can take the focus (shown, on the page shown, enabled). A control that
// is no place of the order (a grid's cell editor) leaves from the one that
// holds it; the window itself leaves from before the first. Null when the
// window has no such control.
TWinControl* NextTabStop(TWinControl* Control, bool Forward);
