// The item tree: inserting, moving and deleting children, checked groups,
// effective options and the change notifications that views rely on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolbar/items.h"

namespace {

// Checks the tree of toolbar items: its structure, the state that children share with siblings and
// parents, and the notifications sent when something changes. A recorder registers on one item and
// keeps each notification as a record, so a test can compare both the sequence of actions and the
// details of a single one. Changes to a child are reported to handlers on its parent, and embedded
// groups and links pass them further up to the item that shows them. Tests clear the records
// between steps, so each expectation covers one change. Items start without a parent and pass to
// the tree's ownership when added.
struct TNote {
  TTBCustomItem* Sender;
  bool Relayed;
  TTBItemChangedAction Action;
  int Index;
  TTBCustomItem* Item;
};

// Records the notifications of one item.
class TRecorder {
public:
  // The recorder's own address is the registration key and is captured by the handler, so a
  // recorder must stay where it was built and not be copied.
  explicit TRecorder(TTBCustomItem* item) : FItem(item) {
    item->RegisterNotification(this,
                               [this](TTBCustomItem* s, bool r, TTBItemChangedAction a, int i, TTBCustomItem* it) {
                                 Notes.push_back({s, r, a, i, it});
                               });
  }
  // Unregisters through the item, which must therefore still exist. Tests declare recorders after
  // the tree, so they go first.
  ~TRecorder() { FItem->UnregisterNotification(this); }
  // Reduces the records to their actions, in order of arrival, for comparison with an expected
  // list.
  std::vector<TTBItemChangedAction> Actions() const {
    std::vector<TTBItemChangedAction> r;
    for (auto& n : Notes) r.push_back(n.Action);
    return r;
  }
  std::vector<TNote> Notes;

private:
  // Not owned.
  TTBCustomItem* FItem;
};

struct TTree : ::testing::Test {
  std::unique_ptr<TTBRootItem> Root = std::make_unique<TTBRootItem>(nullptr);
  // The item has no parent yet. Until it is added to the tree, the test has to free it itself.
  TTBItem* NewItem(const std::string& caption) {
    auto* i = new TTBItem(nullptr);
    i->SetCaption(caption);
    return i;
  }
};

TEST_F(TTree, InsertBoundsAndDoubleInsertRaiseWithoutChangingTheTree) {
  Root->Add(NewItem("a"));
  Root->Add(NewItem("b"));
  auto* c = NewItem("c");
  Root->Insert(2, c);  // at Count: appends
  EXPECT_EQ(Root->Items(2), c);

  auto* d = NewItem("d");
  try {
    // The root holds three items, so 3 would still append and 4 is the first index out of range.
    Root->Insert(4, d);
    FAIL();
  } catch (const ETBItemError& e) {
    EXPECT_STREQ(e.what(), "Toolbar item index out of range");
  }
  EXPECT_THROW(Root->Insert(-1, d), ETBItemError);
  try {
    Root->Insert(0, c);  // already a child, even of this item
    FAIL();
  } catch (const ETBItemError& e) {
    EXPECT_STREQ(e.what(), "Toolbar item already inserted");
  }
  // The failed calls left no trace: the count is unchanged and d has no parent, which is also why
  // the test must free d itself.
  EXPECT_EQ(Root->Count(), 3);
  EXPECT_EQ(d->Parent(), nullptr);
  EXPECT_THROW(Root->Items(3), ETBItemError);
  delete d;
}

TEST_F(TTree, MoveDeleteAndFreeingAChild) {
  auto *a = NewItem("a"), *b = NewItem("b"), *c = NewItem("c");
  Root->Add(a);
  Root->Add(b);
  Root->Add(c);
  Root->Move(7, 7);  // equal indexes: nothing, even out of range
  // The target of a move must be an existing position. With three items the last is 2, so 3 fails
  // although Insert would accept it.
  EXPECT_THROW(Root->Move(0, 3), ETBItemError);
  // Turns a, b, c into b, c, a: the index is the item's place after the move.
  Root->Move(0, 2);
  EXPECT_EQ(Root->Items(0), b);
  EXPECT_EQ(Root->Items(2), a);

  TRecorder rec(Root.get());
  delete b;  // removes itself: views hear of it while it is still listed
  ASSERT_EQ(rec.Notes.size(), 1u);
  EXPECT_EQ(rec.Notes[0].Action, tbicDeleting);
  // b stood first after the move, and the index is its place before removal. One notification
  // arrives, without the update bracket that an insertion has.
  EXPECT_EQ(rec.Notes[0].Index, 0);
  EXPECT_EQ(Root->Count(), 2);

  // The list is now c, a, so this detaches c. Ownership returns to the test, which frees it below.
  Root->Delete(0);  // not freed
  EXPECT_EQ(c->Parent(), nullptr);
  delete c;
}

TEST_F(TTree, FreeingAnItemFreesItsDescendants) {
  auto* sub = new TTBSubmenuItem(nullptr);
  auto* inner = new TTBSubmenuItem(nullptr);
  sub->Add(inner);
  int freed = 0;
  // Counts its own destruction in a variable of the test, so that nested frees can be observed.
  struct TCounted : TTBItem {
    int* N;
    TCounted(int* n) : TTBItem(nullptr), N(n) {}
    ~TCounted() override { ++*N; }
  };
  inner->Add(new TCounted(&freed));
  sub->Add(new TCounted(&freed));
  Root->Add(sub);
  // One counted item is a direct child and the other sits a level deeper, so a count of 2 proves
  // that freeing goes down the whole branch. The branch also takes itself out of the root.
  delete sub;
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(Root->Count(), 0);
}

TEST_F(TTree, CheckingAGroupMemberUnchecksOnlyItsGroupSiblings) {
  auto* sub = new TTBSubmenuItem(nullptr);
  Root->Add(sub);
  std::vector<TTBItem*> items;
  // Three members of group 3, one of group 4 and one with 0, which means no group. All are checked
  // before they are added.
  for (int g : {3, 3, 3, 4, 0}) {
    auto* i = NewItem("x");
    i->SetGroupIndex(g);
    i->SetChecked(true);
    Root->Add(i);
    items.push_back(i);
  }
  auto* elsewhere = NewItem("y");
  elsewhere->SetGroupIndex(3);
  elsewhere->SetChecked(true);
  sub->Add(elsewhere);

  items[0]->SetChecked(false);
  // Item 1 is switched off first so that switching it on is a real change. That change turns off
  // item 2, the remaining checked sibling in group 3.
  items[1]->SetChecked(false);
  items[1]->SetChecked(true);
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_FALSE(items[2]->Checked());
  EXPECT_TRUE(items[3]->Checked());   // group 4
  EXPECT_TRUE(items[4]->Checked());   // no group
  EXPECT_TRUE(elsewhere->Checked());  // another parent

  // GroupIndex on an unchecked item leaves the siblings alone; on a checked
  // one it turns them off.
  items[3]->SetChecked(false);
  // Item 3 joins group 3 unchecked, so item 1 stays on. Item 4 is checked when it joins, so it
  // takes over and item 1 goes off.
  items[3]->SetGroupIndex(3);
  EXPECT_TRUE(items[1]->Checked());
  items[4]->SetGroupIndex(3);
  EXPECT_FALSE(items[1]->Checked());
}

TEST_F(TTree, OptionsAreFixedAndInherited) {
  auto* sub = new TTBSubmenuItem(nullptr);
  auto* leaf = NewItem("leaf");
  sub->Add(leaf);
  Root->Add(sub);

  // The size option has no meaning without the style option, so it is dropped when set alone and
  // kept when both are set together.
  leaf->SetOptions({tboToolbarSize});
  EXPECT_TRUE(leaf->Options().Empty());
  leaf->SetOptions({tboToolbarSize, tboToolbarStyle});
  EXPECT_EQ(leaf->Options(), (TTBItemOptions{tboToolbarSize, tboToolbarStyle}));

  Root->SetOptions({tboDefault, tboShowHint, tboSameWidth});
  // tboDefault is not inherited.
  EXPECT_EQ(sub->EffectiveOptions(), (TTBItemOptions{tboShowHint, tboSameWidth}));
  EXPECT_TRUE(leaf->EffectiveOptions().Contains(tboShowHint));

  // The mask takes an option out of what sub has in effect, and leaf inherits from that result
  // rather than from the root directly, so it loses the option too.
  sub->SetMaskOptions({tboSameWidth});
  EXPECT_EQ(sub->EffectiveOptions(), (TTBItemOptions{tboShowHint}));
  EXPECT_FALSE(leaf->EffectiveOptions().Contains(tboSameWidth));

  leaf->SetInheritOptions(false);
  // Without inheritance the item's own two options remain, and the hint option from the root is
  // gone.
  EXPECT_EQ(leaf->EffectiveOptions(), (TTBItemOptions{tboToolbarSize, tboToolbarStyle}));
}

TEST_F(TTree, OnlyOptionsThatChangeTheLookAskForARecalculation) {
  auto* sub = new TTBSubmenuItem(nullptr);
  auto* leaf = NewItem("leaf");
  sub->Add(leaf);
  Root->Add(sub);
  TRecorder subRec(sub);
  TRecorder rootRec(Root.get());

  // The effective options of both descendants change, yet nothing is sent, as showing hints does
  // not alter how an item is drawn or measured.
  Root->SetOptions({tboShowHint});
  EXPECT_TRUE(leaf->EffectiveOptions().Contains(tboShowHint));
  EXPECT_TRUE(subRec.Notes.empty());
  EXPECT_TRUE(rootRec.Notes.empty());

  // The image option does alter the layout, and each level reports to its own parent: the root
  // gets one note about sub, and sub one about leaf.
  Root->SetOptions({tboShowHint, tboImageAboveCaption});
  ASSERT_EQ(rootRec.Notes.size(), 1u);
  EXPECT_EQ(rootRec.Notes[0].Action, tbicInvalidateAndResize);
  EXPECT_EQ(rootRec.Notes[0].Item, sub);
  ASSERT_EQ(subRec.Notes.size(), 1u);
  EXPECT_EQ(subRec.Notes[0].Item, leaf);
}

TEST_F(TTree, PropertyChangesSendInvalidateOrRecalculate) {
  auto* i = NewItem("a");
  Root->Add(i);
  TRecorder rec(Root.get());
  struct TCase {
    const char* What;
    std::function<void()> Change;
    std::vector<TTBItemChangedAction> Expected;
  };
  // The cases run in order on one item, each starting from what the previous one left. Gaining or
  // losing an image changes the size, while going from image 3 to 5 needs a repaint alone. Setting
  // the present value again sends nothing. The radio change still notifies although the item is
  // hidden by then.
  std::vector<TCase> cases = {
      {"image 3", [&] { i->SetImageIndex(3); }, {tbicInvalidateAndResize}},
      {"image 3 -> 5", [&] { i->SetImageIndex(5); }, {tbicInvalidate}},
      {"image 5 -> 5", [&] { i->SetImageIndex(5); }, {}},
      {"image 5 -> -1", [&] { i->SetImageIndex(-1); }, {tbicInvalidateAndResize}},
      {"caption", [&] { i->SetCaption("b"); }, {tbicInvalidateAndResize}},
      {"same caption", [&] { i->SetCaption("b"); }, {}},
      {"checked", [&] { i->SetChecked(true); }, {tbicInvalidate}},
      {"enabled", [&] { i->SetEnabled(false); }, {tbicInvalidate}},
      {"visible", [&] { i->SetVisible(false); }, {tbicInvalidateAndResize}},
      {"radio", [&] { i->SetRadioItem(true); }, {tbicInvalidate}},
      {"hint", [&] { i->SetHint("h"); }, {}},
      {"name", [&] { i->SetName("ItemA"); }, {tbicNameChanged}},
  };
  for (auto& c : cases) {
    rec.Notes.clear();
    c.Change();
    EXPECT_EQ(rec.Actions(), c.Expected) << c.What;
    for (auto& n : rec.Notes) EXPECT_EQ(n.Item, i) << c.What;
  }
}

TEST_F(TTree, InsertIsBracketedByUpdateNotifications) {
  TRecorder rec(Root.get());
  auto* i = NewItem("a");
  Root->Add(i);
  // The begin and end notes let a view treat the insertion as one update, so they must come in a
  // pair around it.
  EXPECT_EQ(rec.Actions(),
            (std::vector<TTBItemChangedAction>{tbicSubitemsBeginUpdate, tbicInserted, tbicSubitemsEndUpdate}));
  EXPECT_EQ(rec.Notes[1].Index, 0);
  EXPECT_EQ(rec.Notes[1].Item, i);
  // The recorder is registered on the actual parent, so the note comes directly and not through a
  // group or link.
  EXPECT_FALSE(rec.Notes[1].Relayed);
}

TEST_F(TTree, AHandlerThatUnregistersItselfDoesNotHideTheNext) {
  int first = 0, second = 0, third = 0;
  // The variables' addresses serve as registration keys; their values are not used.
  int key1, key2, key3;
  Root->RegisterNotification(&key1, [&](auto...) {
    ++first;
    // Removes its own entry while the list is being walked. A plain walk by index would then step
    // over key2's handler, since it moves into the freed place.
    Root->UnregisterNotification(&key1);
  });
  Root->RegisterNotification(&key2, [&](auto...) { ++second; });
  Root->RegisterNotification(&key3, [&](auto...) { ++third; });
  Root->Notify(tbicInvalidate, -1, nullptr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(third, 1);
  Root->Notify(tbicInvalidate, -1, nullptr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);

  // Registered twice, unregistered once: still called.
  Root->RegisterNotification(&key2, [&](auto...) { ++second; });
  // Takes away one of the two registrations of key2. The next notification raises second from 2 to
  // 3; it would reach 4 if both were left and stay at 2 if both were gone.
  Root->UnregisterNotification(&key2);
  Root->Notify(tbicInvalidate, -1, nullptr);
  EXPECT_EQ(second, 3);
  Root->UnregisterNotification(&key2);
  Root->UnregisterNotification(&key3);
  Root->UnregisterNotification(&key3);  // not registered: nothing
  EXPECT_EQ(Root->NotificationCount(), 0);
}

TEST_F(TTree, EmbeddedGroupsAndLinkedItemsRelayToTheShowingView) {
  // A group item shown inline in Root; its children's changes reach Root's view.
  auto* group = new TTBCustomItem(nullptr);
  // Adds the flag to the present style, so the item's other style bits are kept.
  group->SetItemStyle(group->ItemStyle() | tbisEmbeddedGroup);
  Root->Add(group);
  TRecorder rootRec(Root.get());
  auto* inner = NewItem("inner");
  group->Add(inner);
  // The begin, inserted and end notes all reach the root. The sender stays the group, and the
  // relayed flag tells the view that the change happened below its own container.
  ASSERT_EQ(rootRec.Notes.size(), 3u);
  EXPECT_EQ(rootRec.Notes[1].Action, tbicInserted);
  EXPECT_EQ(rootRec.Notes[1].Sender, group);
  EXPECT_TRUE(rootRec.Notes[1].Relayed);

  // An item whose children another (embedded) item shows through LinkSubitems.
  auto* source = new TTBSubmenuItem(nullptr);
  auto* linker = new TTBCustomItem(nullptr);
  linker->SetItemStyle(linker->ItemStyle() | tbisEmbeddedGroup);
  Root->Add(linker);
  linker->SetLinkSubitems(source);
  rootRec.Notes.clear();
  // The new child belongs to source, which is not in the root's tree at all. The note travels over
  // the link and names linker as the sender, because that is the item the root knows.
  source->Add(NewItem("s"));
  ASSERT_EQ(rootRec.Notes.size(), 3u);
  EXPECT_EQ(rootRec.Notes[1].Sender, linker);
  EXPECT_TRUE(rootRec.Notes[1].Relayed);

  // Freeing the source unlinks the linker.
  TRecorder linkRec(linker);
  // The source was not given a parent, so the test frees it. The linker must clear its pointer and
  // report that its children have changed.
  delete source;
  EXPECT_EQ(linker->LinkSubitems(), nullptr);
  ASSERT_FALSE(linkRec.Notes.empty());
  EXPECT_EQ(linkRec.Notes.back().Action, tbicSubitemsChanged);
}

TEST_F(TTree, ACycleOfEmbeddedGroupsStopsRelaying) {
  auto* a = new TTBCustomItem(nullptr);
  auto* b = new TTBCustomItem(nullptr);
  a->SetItemStyle(a->ItemStyle() | tbisEmbeddedGroup);
  b->SetItemStyle(b->ItemStyle() | tbisEmbeddedGroup);
  Root->Add(a);
  a->Add(b);
  b->SetLinkSubitems(a);  // b shows a's children, and a holds b
  int count = 0;
  int key;
  a->RegisterNotification(&key, [&](auto...) { ++count; });
  // The relay goes from a to b over the link and from b back to its parent a. Without a stop it
  // would recurse until the stack ran out. The bounds ask for at least one direct call and for an
  // end, without fixing how many rounds run.
  a->Notify(tbicInvalidate, -1, nullptr);
  EXPECT_GT(count, 0);
  EXPECT_LT(count, 20);
  a->UnregisterNotification(&key);
}

TEST_F(TTree, LinkSubitemsToItselfIsNone) {
  auto* s = new TTBSubmenuItem(nullptr);
  Root->Add(s);
  // A self link is stored as none, so resolving the item yields the item itself instead of going
  // round in a loop.
  s->SetLinkSubitems(s);
  EXPECT_EQ(s->LinkSubitems(), nullptr);
  EXPECT_EQ(ResolveLinkedItem(s), s);
}

TEST_F(TTree, ImageListsReportSizeChanges) {
  TImageList small(nullptr), large(nullptr);
  large.SetWidth(24);
  large.SetHeight(24);
  auto* i = NewItem("a");
  Root->Add(i);
  TRecorder rec(Root.get());
  i->SetImages(&small);
  EXPECT_EQ(rec.Actions(), std::vector<TTBItemChangedAction>{tbicInvalidateAndResize});
  rec.Notes.clear();
  TBitmap bmp(16, 16);
  small.Add(&bmp, nullptr);  // content only
  EXPECT_EQ(rec.Actions(), std::vector<TTBItemChangedAction>{tbicInvalidate});
  rec.Notes.clear();
  // Width and height are set separately. The notes of the width change are thrown away so that the
  // check below sees those of the height alone.
  small.SetWidth(20);
  rec.Notes.clear();
  small.SetHeight(20);
  EXPECT_EQ(rec.Actions(), std::vector<TTBItemChangedAction>{tbicInvalidateAndResize});
  rec.Notes.clear();
  {
    TImageList same(nullptr);
    same.SetWidth(20);
    same.SetHeight(20);
    // The lists are both 20 by 20, so the item's size cannot change and a repaint is enough.
    i->SetImages(&same);  // same size: repaint only
    EXPECT_EQ(rec.Actions(), std::vector<TTBItemChangedAction>{tbicInvalidate});
  }
  EXPECT_EQ(i->Images(), nullptr);  // the list went away
}

TEST_F(TTree, ShortCutTextFromTheCaptionTabOrTheShortCut) {
  auto* i = NewItem("Open");
  EXPECT_EQ(i->GetShortCutText(), "");
  i->SetShortCut(ShortCut('O', {ssCtrl}));
  EXPECT_EQ(i->GetShortCutText(), "Ctrl+O");
  // Text after the tab replaces the text made from the shortcut, which itself is still Ctrl+O.
  i->SetCaption("Open\tCtrl+Shift+O");
  EXPECT_EQ(i->GetShortCutText(), "Ctrl+Shift+O");
  delete i;
}

TEST_F(TTree, StreamingParentsAndContainers) {
  auto* i = NewItem("a");
  i->SetParentComponent(Root.get());
  EXPECT_EQ(i->Parent(), Root.get());
  TComponent plain(nullptr);
  try {
    // The refused container still costs the item its old parent: it leaves the root before the
    // exception, as the null parent below shows, and has to be added again.
    i->SetParentComponent(&plain);
    FAIL();
  } catch (const ETBItemError& e) {
    EXPECT_STREQ(e.what(), "Toolbar item cannot be inserted into container of type TComponent");
  }
  EXPECT_EQ(i->Parent(), nullptr);
  Root->Add(i);
  std::vector<TComponent*> children;
  Root->GetChildren([&](TComponent* c) { children.push_back(c); }, nullptr);
  EXPECT_EQ(children, std::vector<TComponent*>{i});
}

}  // namespace
