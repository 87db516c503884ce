// The popup menu component: a context menu of toolbar items shown through the library's popup windows.
#include "toolbar/popup_menu.h"

void TTBPopupMenu::DeclareProperties(TClassInfo& c) {
  // Images, LinkSubitems and Options are kept in the root item; the accessors named here forward
  // to it, so FItem must exist before a property is read or set.
  c.Object<TTBPopupMenu, TCustomImageList>("Images", &TTBPopupMenu::Images, &TTBPopupMenu::SetImages);
  // Read-only: the items are stored as the menu's children.
  c.Object<TTBPopupMenu, TTBRootItem>("Items", &TTBPopupMenu::Items, nullptr);
  c.Object<TTBPopupMenu, TTBCustomItem>("LinkSubitems", &TTBPopupMenu::LinkSubitems, &TTBPopupMenu::SetLinkSubitems);
  c.Set<TTBPopupMenu>(
      "Options", TBItemOptionEnumInfo(), [](TTBPopupMenu* m) { return static_cast<int64_t>(m->Options().Bits()); },
      [](TTBPopupMenu* m, uint64_t v) { m->SetOptions(TTBItemOptions::FromBits(v)); }, 0);
}
ZV_CLASS_IMPL(TTBPopupMenu, TPopupMenu)

TClass TTBPopupMenu::GetRootItemClass() { return &TTBRootItem::StaticClass(); }

TTBPopupMenu::TTBPopupMenu(TComponent* AOwner) : TTBPopupMenu(AOwner, GetRootItemClass()) {}

TTBPopupMenu::TTBPopupMenu(TComponent* AOwner, TClass RootItemClass) : TPopupMenu(AOwner), FItem(nullptr) {
  TComponent* Made = CreateComponentOfClass(RootItemClass, this);
  FItem = dynamic_cast<TTBRootItem*>(Made);
  // The cast gives null when the class does not derive from TTBRootItem. The component already
  // made is deleted before the exception leaves.
  if (!FItem) {
    delete Made;
    throw EInvalidOperation("The root item class " + RootItemClass->Name() + " is no root item class");
  }
  FItem->SetParentComponentDirect(this);
  FItem->SetOnClick([this](TObject* Sender) { RootItemClick(Sender); });
}

void TTBPopupMenu::RootItemClick(TObject* Sender) {
  // Handlers of OnPopup see the menu in place of its internal root item; any other sender is
  // passed on unchanged.
  if (OnPopup) OnPopup(Sender == FItem ? static_cast<TObject*>(this) : Sender);
}

TTBPopupMenu::~TTBPopupMenu() {
  delete FItem;
  FItem = nullptr;
}

void TTBPopupMenu::Popup(int X, int Y) { TrackPopup(X, Y, false); }

TTBCustomItem* TTBPopupMenu::TrackPopup(int X, int Y, bool ReturnClickedItemOnly) {
  // Stored before the menu opens, so an OnPopup handler can already read where it was asked for.
  SetPopupPoint(TPoint(X, Y));
  return FItem->Popup(X, Y, TrackButton() == tbRightButton, static_cast<int>(Alignment()), ReturnClickedItemOnly);
}

bool TTBPopupMenu::IsShortCut(const TMessage& Message) { return FItem->IsShortCut(Message); }

// Forwarded to the root item, so its items are enumerated as if they were the menu's own children;
// SetChildOrder does the same for their order.
void TTBPopupMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItem->GetChildren(Proc, Root); }

void TTBPopupMenu::SetChildOrder(TComponent* Child, int Order) { FItem->SetChildOrder(Child, Order); }
