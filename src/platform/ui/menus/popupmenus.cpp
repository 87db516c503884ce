// The window system's pop-up menus built item by item, tracked at a point and answered as WM_COMMAND.
#include "platform/ui/menus/popupmenus.h"

#include <QAction>
#include <QMenu>

#include <map>
#include <utility>

#include "platform/ui/controls/controls.h"
#include "platform/ui/qt/qt_ui.h"

namespace {
// Created on first use and kept for the life of the program. CreatePopupMenu alone adds a handle,
// so a lookup that misses means a menu never made or already destroyed.
std::map<HMENU, std::vector<TMenuItemInfo>>& Menus() {
  static std::map<HMENU, std::vector<TMenuItemInfo>> menus;
  return menus;
}
HMENU NextMenu = 0;
TTrackPopupHandler& Handler() {
  static TTrackPopupHandler handler;
  return handler;
}

unsigned ShowMenu(const std::vector<TMenuItemInfo>& items, int X, int Y) {
  QMenu menu;
  for (const auto& it : items) {
    if (it.Flags & MF_SEPARATOR) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(ToQString(it.Text));
    a->setData(it.ID);
    a->setEnabled(!(it.Flags & (MF_GRAYED | MF_DISABLED)));
    if (it.Flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
  TKeyTakingLoop keys;
  QAction* chosen = menu.exec(QPoint(X, Y));
  // A menu closed without a choice gives a null action and so 0, which makes an item appended with
  // ID 0 look the same as no choice.
  return chosen ? chosen->data().toUInt() : 0;
}
}  // namespace

HMENU CreatePopupMenu() {
  const HMENU h = ++NextMenu;
  // Indexing the map is what enters the empty list; without it AppendMenu would not find the
  // handle.
  Menus()[h];
  return h;
}

bool AppendMenu(HMENU Menu, unsigned Flags, unsigned ID, const std::string& Text) {
  auto it = Menus().find(Menu);
  if (it == Menus().end()) return false;
  it->second.push_back({Flags, ID, Text});
  return true;
}

bool DestroyMenu(HMENU Menu) { return Menus().erase(Menu) > 0; }

std::vector<TMenuItemInfo> GetMenuItems(HMENU Menu) {
  auto it = Menus().find(Menu);
  return it == Menus().end() ? std::vector<TMenuItemInfo>{} : it->second;
}

int TrackPopupMenu(HMENU Menu, unsigned Flags, int X, int Y, HWND Owner) {
  auto it = Menus().find(Menu);
  if (it == Menus().end()) return 0;
  // Copied because code run while the menu shows may append to this menu or destroy it, which
  // would invalidate a reference into the map.
  const std::vector<TMenuItemInfo> items = it->second;
  const unsigned id = Handler() ? Handler()(items, X, Y) : ShowMenu(items, X, Y);
  // Tested before the send, so a caller who asks for the identifier gets no WM_COMMAND as well.
  if (Flags & TPM_RETURNCMD) return static_cast<int>(id);
  if (id == 0) return 0;
  if (Owner) SendMessage(Owner, WM_COMMAND, id, 0);
  return 1;
}

// Hands back the handler replaced, so a caller can restore it later.
TTrackPopupHandler SetTrackPopupHandler(TTrackPopupHandler H) { return std::exchange(Handler(), std::move(H)); }
