// The most-recently-used file list: adding, capping and captioning the names, and their menu items.
#include "toolbar/recent_files.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "toolbar/common.h"

// The extension is cut by length from the end of the bare name: "/docs/report.txt" gives
// "report.txt", then "report". When the extension would be the whole name, nothing is cut, and a
// path that yields no name at all comes back as given, so a caption is not left blank.
std::string FileTitleOf(const std::string& FileName) {
  std::string name = ExtractFileName(FileName);
  std::string ext = ExtractFileExt(name);
  if (!ext.empty() && ext.size() < name.size()) name.resize(name.size() - ext.size());
  return name.empty() ? FileName : name;
}

// ---------------------------------------------------------------------------

void TTBMRUListStrings::Changed() {
  // Silent while the list is loading, so names read in at that time do not count as changes.
  if (!FList->ComponentState().Contains(csLoading) && FList->OnChange) FList->OnChange(FList);
}

// The menu item at this index stays; just its caption is rebuilt from the new name.
void TTBMRUListStrings::Put(int Index, const std::string& S) {
  FStrings.Put(Index, S);
  FList->UpdateCaptions();
  Changed();
}

// Names and menu items are parallel lists: entry i of FStrings belongs to item i of FItems. The
// item is made and checked before either list is touched, so the exception leaves both as they
// were.
void TTBMRUListStrings::Insert(int Index, const std::string& S) {
  TClass cls = FList->ItemClass();
  TComponent* made = cls && cls->CreateComponent ? cls->CreateComponent(FList->FItems.get()) : nullptr;
  auto* item = dynamic_cast<TTBCustomItem*>(made);
  if (!item) {
    delete made;
    throw EInvalidOperation("The recent-file list makes menu items only");
  }
  // The handler holds the list, not an index, because moves change an item's position; ItemClick
  // looks it up at click time.
  item->SetOnClick([l = FList](TObject* Sender) { l->ItemClick(Sender); });
  FList->FItems->Insert(Index, item);
  FStrings.Insert(Index, S);
  // Both lists must have the new entry by now, since UpdateCaptions reads a name for each item. It
  // may also trim the oldest name, which reports a change of its own before the one below.
  FList->UpdateCaptions();
  Changed();
}

void TTBMRUListStrings::Delete(int Index) {
  delete FList->FItems->Items(Index);
  FStrings.Delete(Index);
  FList->UpdateCaptions();
  Changed();
}

// Runs from the end so that the indexes still to come stay valid, and through Delete so that the
// menu items go with the names.
void TTBMRUListStrings::Clear() {
  for (int i = Count() - 1; i >= 0; --i) Delete(i);
}

// The same move is made in both lists to keep them parallel; the captions are then rebuilt because
// the accelerators go by position.
void TTBMRUListStrings::Move(int CurIndex, int NewIndex) {
  FStrings.Move(CurIndex, NewIndex);
  FList->FItems->Move(CurIndex, NewIndex);
  FList->UpdateCaptions();
  Changed();
}

int TTBMRUListStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (FStrings.Get(i) == S) return i;
  return -1;
}

// ---------------------------------------------------------------------------

void TTBMRUList::DeclareProperties(TClassInfo& c) {
  c.Boolean<TTBMRUList>("AddFullPath", &TTBMRUList::AddFullPath, &TTBMRUList::SetAddFullPath, true);
  c.Boolean<TTBMRUList>("HidePathExtension", &TTBMRUList::HidePathExtension, &TTBMRUList::SetHidePathExtension, true);
  c.Integer<TTBMRUList>("MaxItems", &TTBMRUList::MaxItems, &TTBMRUList::SetMaxItems, 4);
  c.Object<TTBMRUList, TStrings>(
      "Items", [](TTBMRUList* l) { return l->Items(); }, &TTBMRUList::SetItems);
  c.String<TTBMRUList>("Prefix", &TTBMRUList::Prefix, &TTBMRUList::SetPrefix);
  // The getter tells whether a handler is set, not which one.
  c.Method<TTBMRUList, TNotifyEvent>(
      "OnChange", [](TTBMRUList* l) { return static_cast<bool>(l->OnChange); },
      [](TTBMRUList* l, TNotifyEvent e) { l->OnChange = std::move(e); });
  c.Method<TTBMRUList, TTBMRUListClickEvent>(
      "OnClick", [](TTBMRUList* l) { return static_cast<bool>(l->OnClick); },
      [](TTBMRUList* l, TTBMRUListClickEvent e) { l->OnClick = std::move(e); });
}
ZV_CLASS_IMPL(TTBMRUList, TComponent)

TTBMRUList::TTBMRUList(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TTBCustomItem>(nullptr)) {}

TClass TTBMRUList::ItemClass() const { return &TTBCustomItem::StaticClass(); }

TTBMRUList::~TTBMRUList() {
  // Placeholders hear of the list going (free notification) before the
  // container does.
  FItems.reset();
}

void TTBMRUList::AddFile(const std::string& FileName) {
  // A file already listed moves to the top; Put then stores the name as
  // given now, so a change of case or path spelling is taken over.
  std::string name = FAddFullPath ? ExpandFileName(FileName) : FileName;
  // The search uses the expanded name, so with FAddFullPath a relative and a full spelling of one
  // path share an entry. With A, B, C listed, adding C gives C, A, B.
  int k = FStrings.IndexOf(name);
  if (k < 0) {
    // Insert also enforces the limit: with four names and MaxItems 4, the fifth pushes out the
    // last.
    FStrings.Insert(0, name);
    return;
  }
  if (k > 0) FStrings.Move(k, 0);
  FStrings.Put(0, name);
}

void TTBMRUList::SetHidePathExtension(bool v) {
  if (v == FHidePathExtension) return;
  FHidePathExtension = v;
  UpdateCaptions();
}

void TTBMRUList::SetMaxItems(int v) {
  // UpdateCaptions does the cutting: going from 4 to 2 deletes the entries at 3 and 2, and 0
  // empties the list.
  FMaxItems = std::max(0, v);
  UpdateCaptions();
}

// Delete calls back into this method, so trimming recurses: with six names and a limit of 4, the
// nested call removes the fifth. It ends because each Delete shortens the list.
void TTBMRUList::UpdateCaptions() {
  while (FStrings.Count() > FMaxItems) FStrings.Delete(FStrings.Count() - 1);
  for (int i = 0; i < FItems->Count(); ++i) {
    // Zero means no accelerator. Index 8 gets '9', 9 gets 'A' and 34 gets 'Z'.
    char accel = 0;
    // Accelerators 1..9, then A..Z; entries past the 35th have none.
    if (i < 9) accel = static_cast<char>('1' + i);
    else if (i < 35) accel = static_cast<char>('A' + i - 9);
    std::string text = FStrings.Get(i);
    if (FHidePathExtension) text = FileTitleOf(text);
    // A '&' in a file name must show, not mark an accelerator.
    text = DoubleAmpersands(text);
    // The accelerator's own '&' is added after the doubling, or it would be doubled too.
    FItems->Items(i)->SetCaption(accel ? std::string("&") + accel + " " + text : text);
  }
}

void TTBMRUList::ItemClick(TObject* Sender) {
  int k = FItems->IndexOf(static_cast<TTBCustomItem*>(Sender));
  if (k < 0) return;
  // The file clicked becomes the most recent before the handler opens it.
  if (k > 0) FStrings.Move(k, 0);
  // Get returns a copy that lasts for the whole call, so the handler can change the list and still
  // use the name it was given.
  if (OnClick) OnClick(this, FStrings.Get(0));
}

// ---------------------------------------------------------------------------

void TTBMRUListItem::DeclareProperties(TClassInfo& c) {
  c.Object<TTBMRUListItem, TTBMRUList>("MRUList", &TTBMRUListItem::MRUList, &TTBMRUListItem::SetMRUList);
}
ZV_CLASS_IMPL(TTBMRUListItem, TTBCustomItem)

TTBMRUListItem::TTBMRUListItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
  // The list's files appear in place of this item in its menu.
  FItemStyle |= tbisEmbeddedGroup;
  SetCaption("(MRU List)");
}

// Registers for the new list's free notification after leaving the old one's, so that Notification
// can drop the pointer when the list goes.
void TTBMRUListItem::SetMRUList(TTBMRUList* v) {
  if (v == FMRUList) return;
  if (FMRUList) FMRUList->RemoveFreeNotification(this);
  FMRUList = v;
  if (v) {
    v->FreeNotification(this);
    SetLinkSubitems(v->Container());
  } else {
    SetLinkSubitems(nullptr);
  }
}

void TTBMRUListItem::Notification(TComponent* AComponent, TOperation Operation) {
  TTBCustomItem::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMRUList) {
    FMRUList = nullptr;
    SetLinkSubitems(nullptr);
  }
}
