// Building a window's actions, menu items, submenus and toolbars in code, each owned by that window.
#include "app/components/menubuilder.h"

#include "platform/ui/menus/actions.h"
#include "toolbar/items.h"
#include "toolbar/toolbar.h"

// Makes menu parts in code and keeps ownership apart from placement. Action, Item, Separator and
// Submenu give each new object to the builder's window as its owner, but an item has no place in a
// menu until AddItems appends it to a parent. Submenu does that for its own items.
TAction* TMenuBuilder::Action(const std::string& Name, const std::string& Caption, TNotifyEvent OnExecute) const {
  auto* action = new TAction(FOwner);
  action->SetName(Name);
  action->SetCaption(Caption);
  action->SetOnExecute(std::move(OnExecute));
  return action;
}

TTBItem* TMenuBuilder::Item(TAction* Action) const {
  auto* item = new TTBItem(FOwner);
  item->SetAction(Action);
  return item;
}

TTBItem* TMenuBuilder::Item(const std::string& Caption, TNotifyEvent OnClick) const {
  auto* item = new TTBItem(FOwner);
  item->SetCaption(Caption);
  if (OnClick) item->SetOnClick(std::move(OnClick));
  return item;
}

TTBCustomItem* TMenuBuilder::Separator() const { return new TTBSeparatorItem(FOwner); }

TTBSubmenuItem* TMenuBuilder::Submenu(const std::string& Caption, std::initializer_list<TTBCustomItem*> Items) const {
  auto* menu = new TTBSubmenuItem(FOwner);
  menu->SetCaption(Caption);
  AddItems(menu, Items);
  return menu;
}

// Adding follows the order of the list, and an empty one, Submenu's default, leaves the parent as
// it was.
void AddItems(TTBCustomItem* Parent, std::initializer_list<TTBCustomItem*> Items) {
  for (TTBCustomItem* item : Items) Parent->Add(item);
}
