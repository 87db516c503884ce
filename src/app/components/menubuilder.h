// Menus, toolbar items and their actions as the windows build them in code
// (the toolbars themselves come from NewToolbar, app/common/formbuilders.h):
// every item is owned by the window, so it goes with it.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/rtl/lists.h"

class TAction;
class TComponent;
class TTBCustomItem;
class TTBItem;
class TTBSubmenuItem;

// Makes actions and items owned by one window.
class TMenuBuilder {
public:
  // Owner: the window that owns everything made.
  explicit TMenuBuilder(TComponent* Owner) : FOwner(Owner) {}
  // A named action with its caption, run by OnExecute.
  TAction* Action(const std::string& Name, const std::string& Caption, TNotifyEvent OnExecute) const;
  // An item that shows and runs the action.
  TTBItem* Item(TAction* Action) const;
  // An item with a caption of its own; an empty OnClick leaves it inert.
  TTBItem* Item(const std::string& Caption, TNotifyEvent OnClick) const;
  TTBCustomItem* Separator() const;
  // A submenu holding the items in their order.
  TTBSubmenuItem* Submenu(const std::string& Caption, std::initializer_list<TTBCustomItem*> Items = {}) const;

private:
  TComponent* FOwner;
};

// Appends the items to a submenu, or to a toolbar's or pop-up menu's Items().
void AddItems(TTBCustomItem* Parent, std::initializer_list<TTBCustomItem*> Items);
