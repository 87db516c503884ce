// Integer lists with their change events, sort columns with the direction in
// bit 31, and the owned list of cell controls.
#include <gtest/gtest.h>

#include "grid/support/grid_objects.h"
#include "platform/rtl/exceptions.h"

namespace {

// Integer lists are changed through their different calls, and the tests count which of these fire
// OnChange and with which cell. The sort list adds a direction flag packed into the same integers,
// so lookups by column must ignore it. The control list is checked for order and bounds after a
// deletion. Indexes outside a list raise EListError.
TEST(IntList, ChangesFireTheEventWithTheListsCell) {
  TIntList list(2, 7);
  std::vector<std::tuple<TObject*, int, int>> events;
  list.OnChange = [&](TObject* s, int c, int r) { events.emplace_back(s, c, r); };
  list.SetCommaText("3,1,2");
  EXPECT_EQ(list.GetCommaText(), "3,1,2");
  // One event comes for each item read, not one for the whole text.
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], std::make_tuple(static_cast<TObject*>(&list), 2, 7));
  events.clear();
  list.InsertValue(0, 9);  // no event
  // This deletes by value, not by index: 9,3,1,2 becomes 9,3,2.
  list.DeleteValue(1);     // no event
  list.DeleteValue(42);    // absent: nothing
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(list.GetCommaText(), "9,3,2");
  list.SetItem(1, -4);
  list.AddValue(5);
  list.DeleteIndex(0);
  // Setting, adding and deleting by index each fire once, unlike the insert and delete by value
  // above.
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(list.GetCommaText(), "-4,2,5");
  EXPECT_TRUE(list.HasValue(-4));
  EXPECT_FALSE(list.HasValue(9));
  EXPECT_THROW(list.GetItem(3), EListError);
  EXPECT_THROW(list.SetItem(-1, 0), EListError);
}

TEST(IntList, BadCommaTextRaisesAfterTheGoodItems) {
  TIntList list(0, 0);
  int events = 0;
  list.OnChange = [&](TObject*, int, int) { ++events; };
  list.AddValue(8);
  EXPECT_THROW(list.SetCommaText("3,x"), EConvertError);
  EXPECT_EQ(list.GetCommaText(), "3");
  // One event is from AddValue and one from the 3; dropping the old 8 fires none. The old content
  // is lost even though the call fails.
  EXPECT_EQ(events, 2);
  list.SetCommaText("");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetCommaText(), "");
}

TEST(SortIndexList, DirectionLivesInBit31) {
  TSortIndexList list;
  int events = 0;
  list.OnChange = [&](TObject*, int c, int r) {
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
    ++events;
  };
  list.AddIndex(2, true);
  list.AddIndex(4, false);
  // A set bit 31 means descending, so column 4 is stored as 0x80000004. That is negative as an
  // int, hence the cast.
  EXPECT_EQ(static_cast<uint32_t>(list.GetItem(1)), 0x80000004u);
  EXPECT_EQ(list.FindIndex(4), 1);
  EXPECT_EQ(list.FindIndex(3), -1);
  EXPECT_EQ(list.GetSortColumn(1), 4);
  EXPECT_FALSE(list.Ascending(1));
  list.ToggleDirection(4);
  EXPECT_EQ(list.GetItem(1), 4);
  EXPECT_TRUE(list.Ascending(1));
  list.ToggleDirection(7);  // absent
  // Two additions and one toggle; toggling a column that is not in the list fires nothing.
  EXPECT_EQ(events, 3);
}

TEST(ControlList, OwnsItsEntries) {
  TControlList list;
  list.Add(1, 2, nullptr);
  list.Add(3, 4, nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetControl(1)->Col, 3);
  EXPECT_EQ(list.GetControl(1)->Row, 4);
  list.Delete(0);
  // The later entry moves down to index 0, so indexes held across a deletion go stale.
  EXPECT_EQ(list.GetControl(0)->Col, 3);
  EXPECT_THROW(list.GetControl(1), EListError);
}

}  // namespace
