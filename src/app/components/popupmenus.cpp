// Toolbar pop-up menus built in code: item menus open where the window asks, dock menus on a right click.
#include "app/components/popupmenus.h"

#include "toolbar/popup_menu.h"

// Wraps the toolbar pop-up menu in free functions for building, opening and counting.
// NewItemPopupMenu does the common setup, and NewDockPopupMenu only switches automatic opening
// back on. Added items and separators are owned by the menu, not by the window that owns the menu.
TTBPopupMenu* NewItemPopupMenu(TComponent* Owner, TNotifyEvent OnPopup) {
  auto* menu = new TTBPopupMenu(Owner);
  menu->SetAutoPopup(false);
  menu->OnPopup = std::move(OnPopup);
  return menu;
}

TTBPopupMenu* NewDockPopupMenu(TComponent* Owner, TNotifyEvent OnPopup) {
  TTBPopupMenu* menu = NewItemPopupMenu(Owner, std::move(OnPopup));
  menu->SetAutoPopup(true);
  return menu;
}

TTBItem* AddPopupItem(TTBPopupMenu* Menu, const std::string& Caption, TNotifyEvent OnClick) {
  auto* item = new TTBItem(Menu);
  item->SetCaption(Caption);
  if (OnClick) item->SetOnClick(std::move(OnClick));
  Menu->Items()->Add(item);
  return item;
}

void AddPopupSeparator(TTBPopupMenu* Menu) { Menu->Items()->Add(new TTBSeparatorItem(Menu)); }

int PopupItemCount(TTBPopupMenu* Menu) { return Menu->Items()->Count(); }

void PopupMenuAt(TTBPopupMenu* Menu, int X, int Y) { Menu->Popup(X, Y); }

// A menu with no handler is left alone; otherwise the menu itself is the sender.
void FirePopupEvent(TTBPopupMenu* Menu) {
  if (Menu->OnPopup) Menu->OnPopup(Menu);
}
