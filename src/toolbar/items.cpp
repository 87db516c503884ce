// Toolbar and menu items: the item tree, its notifications, action links, clicks and shortcuts.
#include "toolbar/items.h"

#include <algorithm>

#include "platform/rtl/positions.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/application/syssettings.h"
#include "platform/ui/controls/controls.h"
#include "toolbar/common.h"
#include "toolbar/views.h"

namespace {

// Shared by Items, Insert and Move, so an index out of range reads the same whichever call it came
// through.
constexpr const char* kIndexError = "Toolbar item index out of range";

[[noreturn]] void RaiseItemIndexError() { throw ETBItemError(kIndexError); }

// Options whose change alters an item's size or look.
const TTBItemOptions kResizeOptions = {tboDefault,   tboDropdownArrow, tboImageAboveCaption, tboNoRotation,
                                       tboSameWidth, tboToolbarStyle,  tboToolbarSize};

// Runs f; an exception goes to the application's handler.
template <class F>
void Guarded(TObject* sender, F f) {
  // IsShortCut runs popup and click handlers through here, so one that throws is reported and the
  // walk down the tree goes on. With no Application object the exception ends here unreported.
  try {
    f();
  } catch (...) {
    if (Application) Application->HandleException(sender);
  }
}

}  // namespace

const TEnumInfo& TBItemOptionEnumInfo() { return EnumNamesOf<TTBItemOption>(); }

const TEnumInfo& TBItemDisplayModeEnumInfo() { return EnumNamesOf<TTBItemDisplayMode>(); }

// ---------------------------------------------------------------------------
// Published properties

void TTBCustomItem::DeclareProperties(TClassInfo&) {}
ZV_CLASS_IMPL(TTBCustomItem, TComponent)

void TTBRootItem::DeclareProperties(TClassInfo&) {}
ZV_CLASS_IMPL(TTBRootItem, TTBCustomItem)
void TTBItem::DeclareProperties(TClassInfo& c) { DeclarePublishedItemProperties<TTBItem>(c, true); }
ZV_CLASS_IMPL(TTBItem, TTBCustomItem)
void TTBSubmenuItem::DeclareProperties(TClassInfo& c) {
  DeclarePublishedItemProperties<TTBSubmenuItem>(c, true);
  c.Boolean<TTBSubmenuItem>("DropdownCombo", &TTBSubmenuItem::DropdownCombo, &TTBSubmenuItem::SetDropdownCombo, false);
  c.Object<TTBSubmenuItem, TTBCustomItem>("LinkSubitems", &TTBSubmenuItem::LinkSubitems,
                                          &TTBSubmenuItem::SetLinkSubitems);
  c.Object<TTBSubmenuItem, TCustomImageList>("SubMenuImages", &TTBSubmenuItem::SubMenuImages,
                                             &TTBSubmenuItem::SetSubMenuImages);
  // The first lambda reports just whether a handler is assigned; the second moves the new handler
  // into the public OnPopup field, so no setter of the item runs.
  c.Method<TTBSubmenuItem, TTBPopupEvent>(
      "OnPopup", [](TTBSubmenuItem* i) { return static_cast<bool>(i->OnPopup); },
      [](TTBSubmenuItem* i, TTBPopupEvent e) { i->OnPopup = std::move(e); });
}
ZV_CLASS_IMPL(TTBSubmenuItem, TTBCustomItem)
void TTBSeparatorItem::DeclareProperties(TClassInfo& c) {
  c.Boolean<TTBSeparatorItem>("Blank", &TTBSeparatorItem::Blank, &TTBSeparatorItem::SetBlank, false);
  c.String<TTBSeparatorItem>("Hint", &TTBSeparatorItem::Hint, &TTBSeparatorItem::SetHint, std::string());
  c.Boolean<TTBSeparatorItem>("Visible", &TTBSeparatorItem::Visible, &TTBSeparatorItem::SetVisible, true);
}
ZV_CLASS_IMPL(TTBSeparatorItem, TTBCustomItem)
void TTBControlItem::DeclareProperties(TClassInfo& c) {
  c.Object<TTBControlItem, TControl>("Control", &TTBControlItem::Control, &TTBControlItem::SetControl);
}
ZV_CLASS_IMPL(TTBControlItem, TTBCustomItem)

// ---------------------------------------------------------------------------
// The action link

TTBCustomItemActionLink::TTBCustomItemActionLink(TTBCustomItem* AClient) : TActionLink(AClient), FItem(AClient) {}

// The checks from here on treat a property as linked while the item's value equals the action's.
// Giving the item a caption of its own therefore unlinks the caption and leaves the other
// properties linked. This check leaves out the base class's test, so it has to make sure itself
// that there is an action.
bool TTBCustomItemActionLink::IsAutoCheckLinked() const {
  auto* a = CustomAction();
  return a && a->AutoCheck() == FItem->AutoCheck();
}
bool TTBCustomItemActionLink::IsCaptionLinked() const {
  return TActionLink::IsCaptionLinked() && CustomAction()->Caption() == FItem->Caption();
}
bool TTBCustomItemActionLink::IsCheckedLinked() const {
  return TActionLink::IsCheckedLinked() && CustomAction()->Checked() == FItem->Checked();
}
bool TTBCustomItemActionLink::IsEnabledLinked() const {
  return TActionLink::IsEnabledLinked() && CustomAction()->Enabled() == FItem->Enabled();
}
bool TTBCustomItemActionLink::IsHelpContextLinked() const {
  return TActionLink::IsHelpContextLinked() && CustomAction()->HelpContext() == FItem->HelpContext();
}
bool TTBCustomItemActionLink::IsHintLinked() const {
  return TActionLink::IsHintLinked() && CustomAction()->Hint() == FItem->Hint();
}
bool TTBCustomItemActionLink::IsImageIndexLinked() const {
  return TActionLink::IsImageIndexLinked() && CustomAction()->ImageIndex() == FItem->ImageIndex();
}
bool TTBCustomItemActionLink::IsShortCutLinked() const {
  return TActionLink::IsShortCutLinked() && CustomAction()->ShortCut() == FItem->ShortCut();
}
bool TTBCustomItemActionLink::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && CustomAction()->Visible() == FItem->Visible();
}
// Handlers are not compared by value: OnClickIsActionHandler looks at which action the handler was
// taken from and at that action's handler id.
bool TTBCustomItemActionLink::IsOnExecuteLinked() const {
  return TActionLink::IsOnExecuteLinked() && FItem->OnClickIsActionHandler();
}
void TTBCustomItemActionLink::SetAutoCheck(bool v) {
  if (IsAutoCheckLinked() || CustomAction()) FItem->FAutoCheck = v;
}
// This setter and those like it ask the base class's check rather than the override above. The
// override compares the two current values, so an item whose caption differs from the action's
// would be refused the new one.
void TTBCustomItemActionLink::SetCaption(const std::string& v) {
  if (TActionLink::IsCaptionLinked()) FItem->SetCaption(v);
}
void TTBCustomItemActionLink::SetChecked(bool v) {
  if (TActionLink::IsCheckedLinked()) FItem->SetChecked(v);
}
void TTBCustomItemActionLink::SetEnabled(bool v) {
  if (TActionLink::IsEnabledLinked()) FItem->SetEnabled(v);
}
// Help context and hint go straight into their fields, so no change notification follows, unlike
// caption, image or visibility, which go through the item's setters.
void TTBCustomItemActionLink::SetHelpContext(int v) {
  if (TActionLink::IsHelpContextLinked()) FItem->FHelpContext = v;
}
void TTBCustomItemActionLink::SetHint(const std::string& v) {
  if (TActionLink::IsHintLinked()) FItem->FHint = v;
}
void TTBCustomItemActionLink::SetImageIndex(int v) {
  if (TActionLink::IsImageIndexLinked()) FItem->SetImageIndex(v);
}
void TTBCustomItemActionLink::SetShortCut(TShortCut v) {
  if (TActionLink::IsShortCutLinked()) FItem->FShortCut = v;
}
void TTBCustomItemActionLink::SetVisible(bool v) {
  if (TActionLink::IsVisibleLinked()) FItem->SetVisible(v);
}
// The ids must be exactly one apart: an item that recorded id 4 follows when the action's id is
// now 5, but not when it is 6. An item with a handler of its own has a null FOnClickAction, set by
// SetOnClick, and keeps that handler.
void TTBCustomItemActionLink::SetOnExecute(const TNotifyEvent& v) {
  // The action has just taken a new handler: an item that held the previous
  // one follows it.
  if (FAction && FItem->FOnClickAction == FAction && FItem->FOnClickActionId + 1 == FAction->ExecuteHandlerId()) {
    FItem->FOnClick = v;
    FItem->FOnClickActionId = FAction->ExecuteHandlerId();
  }
}

// ---------------------------------------------------------------------------
// Items

TTBCustomItem::TTBCustomItem(TComponent* AOwner) : TComponent(AOwner) { IncItemObjectCount(); }

// An item owns its children and deletes them from the last to the first. Each child's destructor
// removes itself from this item's list through FParent, which is what makes the loop end. The
// order matters: children and parent are dealt with while the notification list still exists, and
// the object count is lowered last because reaching zero releases the click window.
TTBCustomItem::~TTBCustomItem() {
  Destroying();
  // A click may still be queued for this item; without this its slot would keep a pointer to freed
  // memory, and the message would later call Click on it.
  CancelDeferredClicks(this);
  while (Count() > 0) delete At(*FItems, Count() - 1);
  // Goes through the parent's Delete, so the parent's handlers get tbicDeleting while this item
  // still has its image lists and links.
  if (FParent) FParent->Remove(this);
  FItems.reset();
  FActionLink.reset();
  if (FImages && FImagesChangeLink) FImages->UnRegisterChanges(FImagesChangeLink.get());
  if (FSubMenuImages && FSubMenuImagesChangeLink) FSubMenuImages->UnRegisterChanges(FSubMenuImagesChangeLink.get());
  FImagesChangeLink.reset();
  FSubMenuImagesChangeLink.reset();
  if (FLinkSubitems) {
    ListRemoveAndFreeEmpty(FLinkSubitems->FLinkParents, this);
    FLinkSubitems = nullptr;
  }
  // Items that show this item's children forget it (while it is whole).
  while (FLinkParents && !FLinkParents->empty()) {
    // Clearing the link from the other side makes that item take itself out of FLinkParents and
    // tell its own handlers that its subitems changed. The other branch drops an entry that no
    // longer points here, so each turn shortens the list.
    TTBCustomItem* p = FLinkParents->back();
    if (p->FLinkSubitems == this) p->SetLinkSubitems(nullptr);
    else ListRemoveAndFreeEmpty(FLinkParents, p);
  }
  FNotifyList.reset();
  FLinkParents.reset();
  DecItemObjectCount();
}

// Throws ETBItemError for an index outside 0 to Count() - 1. Delete and Move rely on this check
// for the index they are given.
TTBCustomItem* TTBCustomItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseItemIndexError();
  return At(*FItems, Index);
}

// The item must not have a parent yet; to change parents, remove it from the old one first.
// NewIndex may equal Count(), which appends: with three items, 0 to 3 are accepted. Both checks
// come before any change, so a refused call leaves the tree as it was.
void TTBCustomItem::Insert(int NewIndex, TTBCustomItem* AItem) {
  if (AItem->FParent) throw ETBItemError("Toolbar item already inserted");
  if (NewIndex < 0 || NewIndex > Count()) RaiseItemIndexError();
  if (!FItems) FItems = std::make_unique<std::vector<TTBCustomItem*>>();
  FItems->insert(FItems->begin() + NewIndex, AItem);
  // Set before the notification, because handlers and RefreshOptions both look at the parent.
  AItem->FParent = this;
  ViewBeginUpdate();
  try {
    Notify(tbicInserted, NewIndex, AItem);
    // The inherited part of the options depends on the parent, so it is worked out again now that
    // there is one.
    AItem->RefreshOptions();
  } catch (...) {
    // The update bracket has to be closed on the failing path too, since begin and end calls must
    // balance; the exception then goes on to the caller.
    ViewEndUpdate();
    throw;
  }
  ViewEndUpdate();
}

// Takes the item out without freeing it, so the caller still has it, as Move needs. Handlers are
// told first, while the item is still at Index and still has its parent.
void TTBCustomItem::Delete(int Index) {
  TTBCustomItem* item = Items(Index);
  Notify(tbicDeleting, Index, item);
  item->FParent = nullptr;
  FItems->erase(FItems->begin() + Index);
}

int TTBCustomItem::IndexOf(TTBCustomItem* AItem) const {
  if (!FItems) return -1;
  auto it = std::find(FItems->begin(), FItems->end(), AItem);
  return it == FItems->end() ? -1 : static_cast<int>(it - FItems->begin());
}

// An item that is not a child here is ignored without an error.
void TTBCustomItem::Remove(TTBCustomItem* AItem) {
  int i = IndexOf(AItem);
  if (i >= 0) Delete(i);
}

// NewIndex is the position the item has afterwards, counted with the item already taken out.
// Moving 0 to 2 in A, B, C leaves B, C after the deletion and gives B, C, A. This is why NewIndex
// must be below the present Count().
void TTBCustomItem::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= Count()) RaiseItemIndexError();
  TTBCustomItem* item = Items(CurIndex);
  // Delete and Insert each send a notification; the outer bracket encloses both, around the one
  // Insert opens itself.
  ViewBeginUpdate();
  try {
    Delete(CurIndex);
    Insert(NewIndex, item);
  } catch (...) {
    ViewEndUpdate();
    throw;
  }
  ViewEndUpdate();
}

void TTBCustomItem::Clear() {
  while (Count() > 0) delete At(*FItems, Count() - 1);
}

// Registrations are told apart by Key and Slot together. Registering the same pair again only
// raises its count: the first Proc stays and the new one is dropped.
void TTBCustomItem::RegisterNotification(const void* Key, TTBItemChangedProc Proc, int Slot) {
  if (FNotifyList) {
    for (auto& d : *FNotifyList)
      if (d->Key == Key && d->Slot == Slot) {
        ++d->RefCount;
        return;
      }
  } else {
    FNotifyList = std::make_unique<std::vector<std::unique_ptr<TItemChangedNotificationData>>>();
  }
  auto d = std::make_unique<TItemChangedNotificationData>();
  d->Key = Key;
  d->Slot = Slot;
  d->Proc = std::move(Proc);
  d->RefCount = 1;
  FNotifyList->push_back(std::move(d));
}

// Must be called once for each registration of the pair; the handler goes when the count reaches
// zero. An unknown pair is ignored. The list itself is freed with its last entry, which
// RelayNotification allows for by testing FNotifyList on each turn.
void TTBCustomItem::UnregisterNotification(const void* Key, int Slot) {
  if (!FNotifyList) return;
  for (size_t i = 0; i < FNotifyList->size(); ++i) {
    auto& d = (*FNotifyList)[i];
    if (d->Key == Key && d->Slot == Slot) {
      if (--d->RefCount == 0) {
        FNotifyList->erase(FNotifyList->begin() + static_cast<long>(i));
        if (FNotifyList->empty()) FNotifyList.reset();
      }
      return;
    }
  }
}

void TTBCustomItem::Notify(TTBItemChangedAction Action, int Index, TTBCustomItem* Item) {
  RelayNotification(this, 0, Action, Index, Item);
}

// Passes a change upwards first and then calls the handlers registered here. An embedded group
// shows its children in its parent, so the parent hears of it as well, and so do the parents of
// embedded groups that link to this item. If group G lies in bar T, an insertion into G reaches
// T's handlers with G as Sender and the relayed flag true.
void TTBCustomItem::RelayNotification(TTBCustomItem* Sender, int Depth, TTBItemChangedAction Action, int Index,
                                      TTBCustomItem* Item) {
  auto forwardFrom = [&](TTBCustomItem* from) {
    // Links can form a ring, so the depth limits the relaying: calls at depth 0 to 10 may forward,
    // and one at depth 11 just runs its handlers. Where Sender is this item it is replaced by the
    // group being left, so that the receiving parent gets one of its own children.
    if (Depth <= 10 && (from->FItemStyle & tbisEmbeddedGroup) && from->FParent)
      from->FParent->RelayNotification(Sender == this ? from : Sender, Depth + 1, Action, Index, Item);
  };
  forwardFrom(this);
  if (FLinkParents) {
    for (TTBCustomItem* l : std::vector<TTBCustomItem*>(*FLinkParents))
      if (l != FParent) forwardFrom(l);
  }
  // A handler may unregister itself (or others) while it runs: the next one
  // is found by checking who now holds position i.
  size_t i = 0;
  while (FNotifyList && i < FNotifyList->size()) {
    TItemChangedNotificationData* d = (*FNotifyList)[i].get();
    // The handler is copied because it may unregister itself, which destroys the list entry while
    // the call is still running.
    TTBItemChangedProc proc = d->Proc;
    proc(Sender, Sender != this, Action, Index, Item);
    if (!FNotifyList || i >= FNotifyList->size()) break;
    if ((*FNotifyList)[i].get() == d) ++i;
  }
}

// The item's look is the parent's concern, so the parent's handlers are told, with this item as
// argument and -1 for the index. An item without a parent changes silently.
void TTBCustomItem::Change(bool NeedResize) {
  if (FParent) FParent->Notify(NeedResize ? tbicInvalidateAndResize : tbicInvalidate, -1, this);
}

// tboToolbarSize has a meaning only along with tboToolbarStyle, so it is dropped when the style is
// absent.
TTBItemOptions TTBCustomItem::FixOptions(TTBItemOptions Value) {
  if (!Value.Contains(tboToolbarStyle)) Value.Exclude(tboToolbarSize);
  return Value;
}

// Effective options are the parent's effective ones, less tboDefault and the masked ones, plus the
// item's own. With {tboDefault, tboToolbarStyle, tboSameWidth} from the parent, a mask of
// {tboSameWidth} and own {tboNoRotation}, the result is {tboToolbarStyle, tboNoRotation}. If
// nothing changed the children are not visited: what they inherit is this set.
void TTBCustomItem::RefreshOptions() {
  TTBItemOptions inherited;
  if (FInheritOptions && FParent) inherited = FParent->FEffectiveOptions - TTBItemOptions{tboDefault};
  TTBItemOptions n = FixOptions((inherited - FMaskOptions) + FOptions);
  if (n == FEffectiveOptions) return;
  TTBItemOptions old = FEffectiveOptions;
  FEffectiveOptions = n;
  // The exclusive or leaves just the options that differ, and the product keeps those listed in
  // kResizeOptions. A change in other options sends no notification from here.
  if (!(TTBItemOptions::FromBits(old.Bits() ^ n.Bits()) * kResizeOptions).Empty()) Change(true);
  for (int i = 0; i < Count(); ++i) {
    TTBCustomItem* c = At(*FItems, i);
    if (c->FInheritOptions) c->RefreshOptions();
  }
}

// Text after a tab in the caption wins over the real shortcut: "Open\tCtrl+O" gives "Ctrl+O"
// whatever FShortCut holds. A tab at the very end gives an empty text.
std::string TTBCustomItem::GetShortCutText() const {
  size_t tab = FCaption.find('\t');
  if (tab != std::string::npos) return FCaption.substr(tab + 1);
  if (FShortCut != 0) return ShortCutToText(FShortCut);
  return {};
}

void TTBCustomItem::SetCaption(const std::string& v) {
  if (v == FCaption) return;
  FCaption = v;
  Change(true);
}

void TTBCustomItem::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  Change(false);
  // Siblings are switched off after this item is on. Their SetChecked(false) does not come back to
  // this line's call, so the group cannot recurse.
  if (v) TurnSiblingsOff();
}

void TTBCustomItem::TurnSiblingsOff() {
  // Group 0 means no group: such items are checked independently of one another.
  if (FGroupIndex == 0 || !FParent) return;
  for (int i = 0; i < FParent->Count(); ++i) {
    TTBCustomItem* s = FParent->Items(i);
    if (s != this && s->FGroupIndex == FGroupIndex) s->SetChecked(false);
  }
}

void TTBCustomItem::SetDisplayMode(TTBItemDisplayMode v) {
  if (v == FDisplayMode) return;
  FDisplayMode = v;
  Change(true);
}

// Kept as a bit of the item style and not as a field; DoPopup reads the same bit to decide whether
// opening the item also clicks it.
void TTBCustomItem::SetDropdownCombo(bool v) {
  if (v == DropdownCombo()) return;
  if (v) FItemStyle |= tbisCombo;
  else FItemStyle &= static_cast<TTBItemStyle>(~tbisCombo);
  Change(true);
}

void TTBCustomItem::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  EnabledChanged();
}

void TTBCustomItem::SetGroupIndex(int v) {
  if (v == FGroupIndex) return;
  FGroupIndex = v;
  // A checked item that joins a group wins over the one checked there before, which keeps at most
  // one checked.
  if (FChecked) TurnSiblingsOff();
}

void TTBCustomItem::SetImageIndex(int v) {
  if (v == FImageIndex) return;
  // Only gaining or losing an image alters the layout: from -1 to 5 asks for a resize, from 3 to 5
  // just for a repaint.
  bool resize = (FImageIndex == -1) != (v == -1);
  FImageIndex = v;
  Change(resize);
}

// Serves both image list fields; Field and Link are references to the pair being changed. The item
// does not own the list, so it registers for its changes and for its destruction. SizeChanged
// comes out true when there was no list before, when there is none now, or when the sizes differ;
// replacing one 16 by 16 list with another gives false.
void TTBCustomItem::ChangeImageList(TCustomImageList* NewValue, TCustomImageList*& Field,
                                    std::unique_ptr<TTBImageChangeLink>& Link, bool& SizeChanged) {
  int oldW = -1, oldH = -1;
  // A list being freed has already let go of its links.
  if (Field && Link && Link->Sender() == Field) {
    oldW = Field->Width();
    oldH = Field->Height();
    Field->UnRegisterChanges(Link.get());
    Field->RemoveFreeNotification(this);
  }
  Field = NewValue;
  if (!NewValue) {
    Link.reset();
    SizeChanged = true;
    return;
  }
  if (!Link) {
    Link = std::make_unique<TTBImageChangeLink>();
    Link->OnChange = [this](TObject* s) { ImageListChangeHandler(s); };
  }
  // The size is remembered because by the time a change is reported the list already has its new
  // one, and ImageListChangeHandler needs the old one to compare.
  Link->LastWidth = NewValue->Width();
  Link->LastHeight = NewValue->Height();
  NewValue->RegisterChanges(Link.get());
  NewValue->FreeNotification(this);
  SizeChanged = NewValue->Width() != oldW || NewValue->Height() != oldH;
}

// The two tests do not exclude each other: one list may serve as both the item's images and its
// submenu images, and then both parts run.
void TTBCustomItem::ImageListChangeHandler(TObject* Sender) {
  if (Sender && Sender == FSubMenuImages && FSubMenuImagesChangeLink) {
    FSubMenuImagesChangeLink->LastWidth = FSubMenuImages->Width();
    FSubMenuImagesChangeLink->LastHeight = FSubMenuImages->Height();
    SubMenuImagesChanged();
  }
  if (Sender && Sender == FImages && FImagesChangeLink) {
    bool resized =
        FImages->Width() != FImagesChangeLink->LastWidth || FImages->Height() != FImagesChangeLink->LastHeight;
    FImagesChangeLink->LastWidth = FImages->Width();
    FImagesChangeLink->LastHeight = FImages->Height();
    Change(resized);
  }
}

void TTBCustomItem::SetImages(TCustomImageList* v) {
  if (v == FImages) return;
  bool sizeChanged = false;
  ChangeImageList(v, FImages, FImagesChangeLink, sizeChanged);
  Change(sizeChanged);
}

void TTBCustomItem::SetSubMenuImages(TCustomImageList* v) {
  if (v == FSubMenuImages) return;
  bool sizeChanged = false;
  ChangeImageList(v, FSubMenuImages, FSubMenuImagesChangeLink, sizeChanged);
  SubMenuImagesChanged();
}

void TTBCustomItem::SetInheritOptions(bool v) {
  if (v == FInheritOptions) return;
  FInheritOptions = v;
  RefreshOptions();
}

void TTBCustomItem::SetMaskOptions(TTBItemOptions v) {
  if (v == FMaskOptions) return;
  FMaskOptions = v;
  RefreshOptions();
}

void TTBCustomItem::SetOptions(TTBItemOptions v) {
  // Normalised before the comparison, so setting tboToolbarSize without tboToolbarStyle on an item
  // with no options counts as no change.
  v = FixOptions(v);
  if (v == FOptions) return;
  FOptions = v;
  RefreshOptions();
}

void TTBCustomItem::SetRadioItem(bool v) {
  if (v == FRadioItem) return;
  FRadioItem = v;
  Change(false);
}

void TTBCustomItem::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  Change(true);
}

// Makes this item show another item's children. The target keeps a list of the items linking to
// it, which RelayNotification uses to pass its changes on and the destructor uses to clear the
// links. Linking an item to itself counts as no link.
void TTBCustomItem::SetLinkSubitems(TTBCustomItem* v) {
  if (v == this) v = nullptr;
  if (v == FLinkSubitems) return;
  if (FLinkSubitems) {
    ListRemoveAndFreeEmpty(FLinkSubitems->FLinkParents, this);
    FLinkSubitems->RemoveFreeNotification(this);
  }
  FLinkSubitems = v;
  if (v) {
    v->FreeNotification(this);
    ListAddOnce(v->FLinkParents, this);
  }
  // Sent through this item's own handlers rather than the parent's, since it is the set of
  // children shown here that has changed.
  Notify(tbicSubitemsChanged, -1, nullptr);
}

void TTBCustomItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Compared as components: the item going away is no longer a whole item.
  if (FLinkParents) {
    auto it = std::find_if(FLinkParents->begin(), FLinkParents->end(),
                           [AComponent](TTBCustomItem* p) { return static_cast<TComponent*>(p) == AComponent; });
    if (it != FLinkParents->end()) ListRemoveAndFreeEmpty(FLinkParents, *it);
  }
  if (FActionLink && AComponent == FActionComponent) {
    // A freed action has let go of its links already.
    FActionLink.reset();
    FActionComponent = nullptr;
  }
  // The setters are used instead of clearing the fields directly, so the change links are released
  // and the views hear of the change.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FSubMenuImages) SetSubMenuImages(nullptr);
  if (AComponent == FLinkSubitems) SetLinkSubitems(nullptr);
}

// ---------------------------------------------------------------------------
// Streaming hooks

void TTBCustomItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < Count(); ++i) Proc(At(*FItems, i));
}

void TTBCustomItem::SetChildOrder(TComponent* Child, int Order) {
  auto* item = dynamic_cast<TTBCustomItem*>(Child);
  int i = item ? IndexOf(item) : -1;
  // Order is the final position, as Move takes it, and must be in range. Components that are not
  // children here are ignored.
  if (i >= 0) Move(i, Order);
}

// An item directly under a root whose FParentComponent is set names that component as its parent,
// not the root item. SetParentComponent accepts the same component again and finds the root
// through GetContainerItem.
TComponent* TTBCustomItem::GetParentComponent() const {
  if (FParent && FParent->FParentComponent) return FParent->FParentComponent;
  return FParent;
}

// Leaves the old parent first, as Insert refuses an item that still has one. A null Value just
// detaches the item.
void TTBCustomItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (!Value) return;
  TTBCustomItem* container = GetContainerItem(Value);
  if (!container) throw ETBItemError("Toolbar item cannot be inserted into container of type " + Value->ClassName());
  container->Add(this);
}

void TTBCustomItem::Loaded() {
  TComponent::Loaded();
  // Applied with CheckDefaults, so values the item was loaded with are kept and the action fills
  // in those still at their defaults.
  if (Action()) ActionChange(Action(), true);
}

void TTBCustomItem::SetName(const std::string& NewName) {
  std::string old = Name();
  TComponent::SetName(NewName);
  // Compared after the base class has run, so setting the same name again sends nothing.
  if (Name() != old && FParent) FParent->Notify(tbicNameChanged, -1, this);
}

// These checks tell streaming which properties to write: a value that comes from the action is
// left out, and one that differs from the action's, or has no action behind it, is stored.
bool TTBCustomItem::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TTBCustomItem::IsCheckedStored() const { return !FActionLink || !FActionLink->IsCheckedLinked(); }
bool TTBCustomItem::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TTBCustomItem::IsHelpContextStored() const { return !FActionLink || !FActionLink->IsHelpContextLinked(); }
bool TTBCustomItem::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TTBCustomItem::IsImageIndexStored() const { return !FActionLink || !FActionLink->IsImageIndexLinked(); }
bool TTBCustomItem::IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
bool TTBCustomItem::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TTBCustomItem::IsAutoCheckStored() const { return !FActionLink || !FActionLink->IsAutoCheckLinked(); }
bool TTBCustomItem::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }

// ---------------------------------------------------------------------------
// Commands

TBasicAction* TTBCustomItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Null drops the link but leaves the caption, state and handler already copied from the action.
// Otherwise the link is created once and reused for later actions.
void TTBCustomItem::SetAction(TBasicAction* Value) {
  if (!Value) {
    if (FActionLink && FActionLink->Action()) FActionLink->Action()->RemoveFreeNotification(this);
    FActionLink.reset();
    FActionComponent = nullptr;
    return;
  }
  if (!FActionLink) FActionLink = std::make_unique<TTBCustomItemActionLink>(this);
  if (FActionLink->Action() && FActionLink->Action() != Value) FActionLink->Action()->RemoveFreeNotification(this);
  FActionLink->SetAction(Value);
  FActionLink->OnChange = [this](TObject* s) { DoActionChange(s); };
  // Kept beside the link as a plain component pointer, so Notification can recognise the action
  // being freed without asking the link for it.
  FActionComponent = Value;
  // During loading the item may already hold streamed values, so just the defaults are replaced;
  // at other times the action's values overwrite the item's.
  ActionChange(Value, ComponentState().Contains(csLoading));
  Value->FreeNotification(this);
}

void TTBCustomItem::DoActionChange(TObject* Sender) {
  if (Sender && Sender == Action()) ActionChange(static_cast<TBasicAction*>(Sender), false);
}

// Copies the action's properties to the item. With CheckDefaults a property is taken only while
// the item's has its default: a caption "Save" stays, an empty one takes the action's. Setters are
// used where the look may change, and they do nothing for equal values. An action that is not a
// TCustomAction supplies nothing.
void TTBCustomItem::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || !FAutoCheck) FAutoCheck = a->AutoCheck();
  if (!CheckDefaults || FCaption.empty()) SetCaption(a->Caption());
  if (!CheckDefaults || !FChecked) SetChecked(a->Checked());
  if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHelpContext == 0) FHelpContext = a->HelpContext();
  if (!CheckDefaults || FHint.empty()) FHint = a->Hint();
  if (!CheckDefaults || FImageIndex == -1) SetImageIndex(a->ImageIndex());
  if (!CheckDefaults || FShortCut == 0) FShortCut = a->ShortCut();
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
  if (!CheckDefaults || !FOnClick) {
    FOnClick = a->OnExecute();
    // Records where the handler came from. Click, IsOnExecuteLinked and SetOnExecute need this to
    // tell the action's handler from one set on the item.
    FOnClickAction = a;
    FOnClickActionId = a->ExecuteHandlerId();
  }
}

void TTBCustomItem::SetOnClick(TNotifyEvent v) {
  FOnClick = std::move(v);
  // Marks the handler as the item's own: Click then calls it instead of executing the action, and
  // a new handler on the action no longer replaces it.
  FOnClickAction = nullptr;
}

bool TTBCustomItem::OnClickIsActionHandler() const {
  TBasicAction* a = Action();
  return a && FOnClickAction == a && FOnClickActionId == a->ExecuteHandlerId();
}

// A disabled item ignores the click. An own handler takes precedence over the action. Without one,
// or when the handler is the action's, the action is executed through the link. At design time, or
// when there is no action, control falls through to FOnClick if it is set.
void TTBCustomItem::Click() {
  if (!FEnabled) return;
  // When the item's AutoCheck matches its action's, toggling is not done here; toggling the item
  // as well could undo a change the action makes.
  if (FAutoCheck && (!FActionLink || !FActionLink->IsAutoCheckLinked())) SetChecked(!FChecked);
  if (!FOnClick || !Action() || OnClickIsActionHandler()) {
    if (!ComponentState().Contains(csDesigning) && FActionLink && FActionLink->Action()) {
      FActionLink->Execute(this);
      return;
    }
    if (!FOnClick) return;
  }
  // The handler may replace FOnClick or free the item, so a copy is called and no member is
  // touched afterwards.
  TNotifyEvent h = FOnClick;
  h(this);
}

// Opening an item also counts as a click on it, except for a combo, where opening and clicking are
// separate. OnPopup comes first, so it can still alter what Click then uses.
void TTBCustomItem::DoPopup(TTBCustomItem* Sender, bool FromLink) {
  if (OnPopup) OnPopup(Sender, FromLink);
  if (!(FItemStyle & tbisCombo)) Click();
}

void TTBCustomItem::UpdateAction() {
  if (FActionLink) FActionLink->Update();
}

namespace {
// Searches depth first, testing each child before its own subitems. TopChild receives the direct
// child through which the match was reached, or null if the match is itself a direct child: for
// File > Save searched from the menu root the result is Save with File as TopChild. LinkDepth is
// passed by value, so it counts the links along one path and not over the whole search.
TTBCustomItem* FindShortCut(TTBCustomItem* Parent, TShortCut sc, TTBCustomItem*& TopChild, int LinkDepth) {
  TopChild = nullptr;
  if (Parent->LinkSubitems()) {
    // Items may link to other items' subitems; a chain that loops back on itself
    // would recurse for ever, and no real menu links more than a few deep.
    if (++LinkDepth > 25) return nullptr;
    Parent = Parent->LinkSubitems();
  }
  for (int i = 0; i < Parent->Count(); ++i) {
    TTBCustomItem* c = Parent->Items(i);
    if (c->ShortCut() == sc) return c;
    TTBCustomItem* dummy;
    if (TTBCustomItem* r = FindShortCut(c, sc, dummy, LinkDepth)) {
      TopChild = c;
      return r;
    }
  }
  return nullptr;
}
}  // namespace

TTBCustomItem* TTBCustomItem::FindItemWithShortCut(TShortCut AShortCut, TTBCustomItem*& TopChild) {
  return FindShortCut(this, AShortCut, TopChild, 0);
}

bool TTBCustomItem::IsShortCut(const TMessage& Message) {
  // The leading :: is needed because the member ShortCut() hides the free function inside the
  // class.
  return IsShortCut(::ShortCut(static_cast<uint16_t>(Message.WParam), KeyDataToShiftState(Message.LParam)));
}

// Finds the item for a shortcut and clicks it, after opening each level on the way as a menu
// would. For File > Save it runs the popup of the root, then that of File, then clicks Save. Popup
// handlers can thus fill or disable items first. Returns true once an enabled match is clicked,
// and false if there is no match or a disabled item lies on the path.
bool TTBCustomItem::IsShortCut(TShortCut sc) {
  if (sc == 0) return false;
  TTBCustomItem* top = nullptr;
  bool designing = ComponentState().Contains(csDesigning);
restart:
  if (!FindItemWithShortCut(sc, top)) return false;
  {
    TTBCustomItem* current = this;
    for (;;) {
      if (!current->Enabled()) return false;
      TTBCustomItem* container = ResolveLinkedItem(current);
      // Actions are updated before the popup and the next search, so the Enabled tests below see
      // the present state. At design time this is left out.
      if (!designing)
        for (int i = 0; i < container->Count(); ++i) container->Items(i)->UpdateAction();
      if (!(current->FItemStyle & tbisEmbeddedGroup)) {
        // With linked subitems the item that really holds the children is opened first, with
        // FromLink true, and then the item that links to it. Embedded groups have no popup of
        // their own, so both calls are skipped for them.
        if (container != current) Guarded(current, [&] { container->DoPopup(current, true); });
        Guarded(current, [&] { current->DoPopup(current, false); });
      }
      // The tree is searched again because the popup handlers may have rebuilt it; the earlier
      // result could name an item that is gone.
      TTBCustomItem* found = current->FindItemWithShortCut(sc, top);
      // The match has gone from this branch. The search starts over from the top, where it either
      // finds another match or returns false.
      if (!found) goto restart;
      if (top) {
        current = top;
        continue;
      }
      if (!found->Enabled()) return false;
      Guarded(found, [&] { found->Click(); });
      return true;
    }
  }
}

// An item is its own container; a component implementing ITBItemContainer supplies its root item.
// Null for anything else, which SetParentComponent turns into an error.
TTBCustomItem* GetContainerItem(TComponent* AComponent) {
  if (auto* i = dynamic_cast<TTBCustomItem*>(AComponent)) return i;
  if (auto* c = dynamic_cast<ITBItemContainer*>(AComponent)) return c->GetItems();
  return nullptr;
}

// Follows one link and not a chain of them. Null gives null.
TTBCustomItem* ResolveLinkedItem(TTBCustomItem* Item) {
  return Item && Item->LinkSubitems() ? Item->LinkSubitems() : Item;
}

// ---------------------------------------------------------------------------
// Deferred clicks

namespace {

constexpr unsigned kDeferredClickMessage = WM_USER + 256;

// A slot of the queue: free, an item, a viewer, or cancelled (its target went
// while its message was on the way: the slot is not given out again before
// that message has come).
struct TDeferredSlot {
  enum TKind : uint8_t { dsFree, dsItem, dsViewer, dsCancelled } Kind = dsFree;
  // Dispatch casts this back according to Kind, so the kind must match the real type of the object
  // queued.
  TObject* Target = nullptr;
};

// The hidden window the thread's deferred clicks are posted to: each one a
// window message, so it keeps its place among the other messages posted.
class TDeferredClickWindow : public TWinControl {
public:
  TDeferredClickWindow() : TWinControl(nullptr) {}
  std::vector<TDeferredSlot> Queue;

protected:
  // Takes the slot named in LParam and clicks the item or selects the viewer in it. A cancelled or
  // free slot, or an index past the end, results in no call.
  void Dispatch(TMessage& M) override {
    if (M.Msg != kDeferredClickMessage) {
      TWinControl::Dispatch(M);
      return;
    }
    TDeferredSlot taken;
    const auto index = static_cast<size_t>(M.LParam);
    if (index < Queue.size()) {
      taken = Queue[index];
      // The slot is copied and freed before the call, since the click may queue further clicks,
      // which can move the vector's storage, or destroy the target.
      Queue[index] = TDeferredSlot();
    }
    while (!Queue.empty() && Queue.back().Kind == TDeferredSlot::dsFree) Queue.pop_back();
    if (taken.Kind == TDeferredSlot::dsItem) static_cast<TTBCustomItem*>(taken.Target)->Click();
    else if (taken.Kind == TDeferredSlot::dsViewer)
      static_cast<TTBItemViewer*>(taken.Target)->HandleAccSelect(M.WParam != 0);
  }
};

// The calling thread's click window (made on the first deferred click) and
// its count of live items and viewers.
thread_local TDeferredClickWindow* tClickWindow = nullptr;
// Kept per thread, so an item or viewer has to be destroyed on the thread that created it for the
// count to balance.
thread_local int tItemObjectCount = 0;

// Reuses the first free slot or appends one, and posts its position as LParam. With slots item,
// free, viewer the new click goes to position 1. Clicks still run in the order posted, since the
// messages and not the slots decide it. Slots must not shift while messages are under way, which
// is why Dispatch trims free slots from the end alone.
void QueueDeferred(TDeferredSlot::TKind Kind, TObject* Target, bool Flag) {
  if (!tClickWindow) tClickWindow = new TDeferredClickWindow();
  std::vector<TDeferredSlot>& q = tClickWindow->Queue;
  auto slot = std::find_if(q.begin(), q.end(), [](const TDeferredSlot& s) { return s.Kind == TDeferredSlot::dsFree; });
  if (slot == q.end()) slot = q.insert(q.end(), TDeferredSlot());
  *slot = {Kind, Target};
  PostMessage(tClickWindow->Handle(), kDeferredClickMessage, Flag ? 1 : 0, static_cast<LPARAM>(slot - q.begin()));
}

void FreeDeferredClickWindow() {
  TDeferredClickWindow* w = tClickWindow;
  // Cleared before the deletion is queued, so a click deferred in the meantime makes a new window
  // instead of using the one about to go.
  tClickWindow = nullptr;
  // Freed from the event loop: the last item may go inside a click the
  // window itself is delivering. Messages still on their way find their
  // slots free or cancelled.
  if (w) QueueCall([w] { delete w; });
}

}  // namespace

// Flag has no effect for an item; Dispatch passes it on for viewers only.
void QueueDeferredClick(TTBCustomItem* Item, bool Flag) { QueueDeferred(TDeferredSlot::dsItem, Item, Flag); }

void QueueDeferredClick(TTBItemViewer* Viewer, bool Flag) { QueueDeferred(TDeferredSlot::dsViewer, Viewer, Flag); }

void PostClick(TTBCustomItem* Item) { QueueDeferredClick(Item, false); }

// One target may have several clicks queued, so all slots are looked at. They become cancelled and
// not free: a reused slot would be answered by the old message, before its own arrived.
void CancelDeferredClicks(const TObject* Target) {
  if (!tClickWindow) return;
  for (TDeferredSlot& s : tClickWindow->Queue)
    if (s.Target == Target && (s.Kind == TDeferredSlot::dsItem || s.Kind == TDeferredSlot::dsViewer))
      s.Kind = TDeferredSlot::dsCancelled;
}

void IncItemObjectCount() { ++tItemObjectCount; }

// Each call must match an earlier IncItemObjectCount on the same thread. When the last object
// goes, the click window goes too.
void DecItemObjectCount() {
  if (--tItemObjectCount == 0) FreeDeferredClickWindow();
}

// Carries out what was decided when a menu closed. For a clicked item the result is that item; the
// other actions give null.
TTBCustomItem* ExecuteDoneAction(const TTBDoneActionData& Data, bool ReturnClickedItemOnly) {
  switch (Data.DoneAction) {
    case tbdaClickItem:
      if (Data.Sound && SystemSoundAssigned("MenuCommand")) PlaySystemSound("MenuCommand");
      // The click is posted, so it runs from the message loop and not inside this call. With
      // ReturnClickedItemOnly nothing is posted, and acting on the returned item is left to the
      // caller.
      if (!ReturnClickedItemOnly) PostClick(Data.ClickItem);
      return Data.ClickItem;
    case tbdaOpenSystemMenu:
      SendMessage(Data.Wnd, WM_SYSCOMMAND, 0xF100 /* SC_KEYMENU */, static_cast<LPARAM>(Data.Key));
      return nullptr;
    case tbdaHelpContext: {
      // A form that shows the help icon in its caption asks for popup help.
      TCustomForm* Active = Screen ? Screen->ActiveForm() : nullptr;
      ShowHelpContext(Data.ContextID, Active && Active->ShownBorderIcons().Contains(biHelp));
      return nullptr;
    }
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Item kinds

// tbisSubmenu | tbisSubitemsEditable.
TTBSubmenuItem::TTBSubmenuItem(TComponent* AOwner) : TTBCustomItem(AOwner) { FItemStyle |= 0x0081; }

TTBSeparatorItem::TTBSeparatorItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
  // Not selectable and no redraw on selection or hover (0x1802 =
  // tbisSelectable | tbisRedrawOnSelChange | tbisRedrawOnMouseOverChange);
  // a separator that clicks pass through (0x0014 = tbisSeparator |
  // tbisClicksTransparent).
  FItemStyle = static_cast<TTBItemStyle>((FItemStyle & ~0x1802) | 0x0014);
}

void TTBSeparatorItem::SetBlank(bool v) {
  if (v == FBlank) return;
  FBlank = v;
  Change(false);
}

TTBControlItem::TTBControlItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
  // Not selectable; clicks go through to the embedded control
  // (~tbisSelectable, tbisClicksTransparent).
  FItemStyle = static_cast<TTBItemStyle>((FItemStyle & ~0x0002) | 0x0010);
}

// The item frees its control unless FDontFreeControl is set or the control carries csAncestor. The
// free notification is withdrawn first, so deleting the control does not call back into an item
// being destroyed.
TTBControlItem::~TTBControlItem() {
  if (FControl) {
    FControl->RemoveFreeNotification(this);
    if (!FDontFreeControl && !FControl->ComponentState().Contains(csAncestor)) delete FControl;
  }
}

// The previous control is released but not freed; just the control held at destruction can be
// deleted by the item.
void TTBControlItem::SetControl(TControl* v) {
  if (v == FControl) return;
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = v;
  if (v) v->FreeNotification(this);
  Change(true);
}

void TTBControlItem::Notification(TComponent* AComponent, TOperation Operation) {
  TTBCustomItem::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) {
    // The field is cleared directly, because SetControl would first call RemoveFreeNotification on
    // the control that is being destroyed.
    FControl = nullptr;
    Change(true);
  }
}
