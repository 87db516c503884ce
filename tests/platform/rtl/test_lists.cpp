// Tests of the pointer list, the owning object list and class names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"

namespace {

// Checks a list of raw pointers and a list that can own its objects, covering order, bounds,
// notifications and freeing. Ownership is measured by a shared counter that test objects raise
// when built and lower when destroyed, so a test compares it after each removal. Tests that use
// the counter set it to 0 first. Notifications are written to a log by a derived list, and a
// helper compares the full text of list errors.
int gListsAlive = 0;

class TListsCounted : public TObject {
public:
  explicit TListsCounted(int id = 0) : Id(id) { ++gListsAlive; }
  ~TListsCounted() override { --gListsAlive; }
  int Id;
};

// Records every notification as "<action><value>".
class TRecordingList : public TList {
public:
  // Clearing must happen here: once the base destructor runs, virtual calls no longer reach this
  // class's Notify. Log is still alive at this point, as members are destroyed after the
  // destructor's body.
  ~TRecordingList() override { Clear(); }
  std::vector<std::string> Log;

protected:
  // The action's numeric value picks the mark: 0 for added, 1 for extracted, 2 for deleted. Items
  // must point to int and must not be null, because the value is read through the pointer.
  void Notify(void* item, TListNotification action) override {
    static const char* names[] = {"+", "x", "-"};
    Log.push_back(names[action] + std::to_string(*static_cast<int*>(item)));
  }
};

// Fails when nothing is thrown or when the message differs in any character. An exception of
// another type is not caught here and passes on to the test.
void ExpectListError(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no EListError, expected " << message;
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace

TEST(TList, BasicOperationsKeepOrder) {
  int v[5] = {0, 1, 2, 3, 4};
  TList list;
  EXPECT_EQ(list.Add(&v[0]), 0);
  EXPECT_EQ(list.Add(&v[1]), 1);
  list.Insert(0, &v[2]);  // 2 0 1
  // An index equal to the count is allowed for Insert and appends.
  list.Insert(3, &v[3]);  // 2 0 1 3
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.First(), &v[2]);
  EXPECT_EQ(list.Last(), &v[3]);
  EXPECT_EQ(list.IndexOf(&v[1]), 2);
  EXPECT_EQ(list.IndexOf(&v[4]), -1);

  list.Exchange(0, 3);  // 3 0 1 2
  // The target index applies after the item is taken out: 3 0 1 2 becomes 0 1 2, then 3 goes in at
  // index 2, giving 0 1 3 2.
  list.Move(0, 2);      // 0 1 3 2
  std::vector<void*> expected{&v[0], &v[1], &v[3], &v[2]};
  EXPECT_EQ(list.List(), expected);

  // Remove answers with the index the item had, or -1 when it is not in the list.
  EXPECT_EQ(list.Remove(&v[1]), 1);  // 0 3 2
  EXPECT_EQ(list.Remove(&v[1]), -1);
  list.Delete(0);  // 3 2
  EXPECT_EQ(list[0], &v[3]);
  EXPECT_EQ(list.Extract(&v[2]), &v[2]);
  EXPECT_EQ(list.Extract(&v[2]), nullptr);
  EXPECT_EQ(list.Count(), 1);
}

TEST(TList, CountCapacityAndPack) {
  int a = 1, b = 2;
  TList list;
  list.SetCount(3);  // three nils
  list.SetItems(1, &a);
  list.Add(&b);
  list.Add(nullptr);
  EXPECT_EQ(list.Count(), 5);
  // Before packing the list is nil, a, nil, b, nil; only the nils go, and a stays ahead of b.
  list.Pack();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], &a);
  EXPECT_EQ(list[1], &b);
  list.SetCapacity(100);
  EXPECT_GE(list.Capacity(), 100);
  // Two items are held, so a capacity of 1 would cut one off and is refused.
  ExpectListError([&] { list.SetCapacity(1); }, "List capacity out of bounds (1)");
  ExpectListError([&] { list.SetCount(-1); }, "List count out of bounds (-1)");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TList, BadIndexesRaiseWithTheIndex) {
  int a = 1;
  TList list;
  list.Add(&a);
  list.Add(&a);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  // All calls act on the one list of two items. Index 2 is already out of range for Items and
  // Delete, while Insert first fails at 3.
  const std::vector<Case> cases = {
      {"Items(-1)", [&] { list.Items(-1); }, "List index out of bounds (-1)"},
      {"Items(Count)", [&] { list.Items(2); }, "List index out of bounds (2)"},
      {"SetItems", [&] { list.SetItems(5, &a); }, "List index out of bounds (5)"},
      {"Insert past end", [&] { list.Insert(3, &a); }, "List index out of bounds (3)"},
      {"Delete", [&] { list.Delete(2); }, "List index out of bounds (2)"},
      {"Exchange", [&] { list.Exchange(0, 7); }, "List index out of bounds (7)"},
      {"Move", [&] { list.Move(-3, 0); }, "List index out of bounds (-3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectListError(c.call, c.message);
  }
  // A refused call must leave the list as it was, even Insert and Move.
  EXPECT_EQ(list.Count(), 2);
  TList empty;
  ExpectListError([&] { empty.First(); }, "List index out of bounds (0)");
  // Last asks for index Count - 1, which is -1 on an empty list, and the message shows that
  // number.
  ExpectListError([&] { empty.Last(); }, "List index out of bounds (-1)");
}

TEST(TList, NotifiesAdditionsAndRemovalsButNotNil) {
  int v[4] = {0, 1, 2, 3};
  TRecordingList list;
  list.Add(&v[0]);
  list.Add(nullptr);
  list.Insert(0, &v[1]);
  list.SetItems(1, &v[2]);  // replaces 0
  list.Extract(&v[1]);
  list.Delete(list.IndexOf(nullptr));
  list.Add(&v[3]);
  list.Clear();  // removes from the end
  // Replacing an item reports the old one before the new one, hence "-0" then "+2". Extract gives
  // "x1" instead of a deletion. Adding and deleting the nil leave no entry.
  std::vector<std::string> expected{"+0", "+1", "-0", "+2", "x1", "+3", "-3", "-2"};
  EXPECT_EQ(list.Log, expected);
}

TEST(TList, SortsWithTheComparison) {
  std::vector<int> values{5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0};
  TList list;
  for (int& v : values) list.Add(&v);
  list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
  // The value 3 occurs twice, so neighbours may be equal and the check is "not greater".
  for (int i = 0; i + 1 < list.Count(); ++i) EXPECT_LE(*static_cast<int*>(list[i]), *static_cast<int*>(list[i + 1]));
  EXPECT_EQ(list.Count(), 11);

  // An inconsistent comparison may give any order but must stay in bounds.
  list.Sort([](void*, void*) { return -1; });
  list.Sort([](void*, void*) { return 1; });
  EXPECT_EQ(list.Count(), 11);
}

TEST(TObjectList, FreesOwnedObjectsOnEveryKindOfRemoval) {
  gListsAlive = 0;
  {
    TObjectList list;
    auto* kept = new TListsCounted(1);
    list.Add(new TListsCounted(0));
    list.Add(kept);
    list.Add(new TListsCounted(2));
    list.Add(new TListsCounted(3));
    list.Add(new TListsCounted(4));
    EXPECT_EQ(gListsAlive, 5);

    list.Delete(0);
    EXPECT_EQ(gListsAlive, 4);
    // The list now holds 1, 2, 3, 4, so index 1 is object 2; it is freed and its former index is
    // returned.
    EXPECT_EQ(list.Remove(list[1]), 1);
    EXPECT_EQ(gListsAlive, 3);
    // The new object is built before the old one is freed, so the counter goes from 3 to 4 and
    // back to 3.
    list.SetItems(1, new TListsCounted(5));  // frees the replaced one
    EXPECT_EQ(gListsAlive, 3);

    // Extract hands the object over without freeing it, so the counter moves only at the explicit
    // delete below.
    EXPECT_EQ(list.Extract(kept), kept);  // the caller owns it now
    EXPECT_EQ(gListsAlive, 3);
    delete kept;
    EXPECT_EQ(gListsAlive, 2);

    list.Clear();
    EXPECT_EQ(gListsAlive, 0);
    list.Add(new TListsCounted(6));
    list.Add(new TListsCounted(7));
  }
  EXPECT_EQ(gListsAlive, 0);  // the destructor frees what is left
}

TEST(TObjectList, WithoutOwnershipLeavesObjectsAlone) {
  gListsAlive = 0;
  TListsCounted a(1), b(2);
  {
    // The objects are locals, so a list that freed them would delete memory that never came from
    // new. Delete, Clear and the destructor are each tried.
    TObjectList list(false);
    EXPECT_FALSE(list.OwnsObjects());
    list.Add(&a);
    list.Add(&b);
    list.Delete(0);
    list.Clear();
    list.Add(&a);
  }
  EXPECT_EQ(gListsAlive, 2);
}

TEST(TObject, ClassNamesAreVirtual) {
  TObjectList list;
  // The call goes through a base pointer, so the derived name can only come from a virtual method.
  TObject* o = &list;
  EXPECT_EQ(o->ClassName(), "TObjectList");
  EXPECT_EQ(TObject().ClassName(), "TObject");
}
