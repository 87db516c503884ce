// The recent-file list and its placeholder items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"
#include "toolbar/recent_files.h"
#include "toolbar/views.h"

namespace {

// Exercises the recent-file list by comparing two things that must stay in step: the stored names
// in Items() and the menu items in Container(), whose captions are built from those names. The
// fixture gives each of its tests a new list, turns AddFullPath off so that names stay exactly as
// typed, and counts OnChange calls. Tests fill the list through AddFile, newest on top, then
// change a setting or click an item and look at both sides. Later ones show the list through a
// placeholder in a toolbar view, pass it through the form's text format, and subclass it.
struct TMRU : ::testing::Test {
  std::unique_ptr<TTBMRUList> List = std::make_unique<TTBMRUList>(nullptr);
  int Changes = 0;
  void SetUp() override {
    List->SetAddFullPath(false);
    List->OnChange = [this](TObject*) { ++Changes; };
  }
  std::vector<std::string> Names() {
    std::vector<std::string> r;
    for (int i = 0; i < List->Items()->Count(); ++i) r.push_back(List->Items()->Get(i));
    return r;
  }
  std::string Caption(int i) { return List->Container()->Items(i)->Caption(); }
};

TEST_F(TMRU, AFifthNameDropsTheOldest) {
  for (const char* n : {"/d/a.inp", "/d/b.inp", "/d/c.inp", "/d/d.inp"}) List->AddFile(n);
  // The four additions above have already raised the count, so it restarts here to measure the
  // fifth one alone.
  Changes = 0;
  List->AddFile("/d/e.inp");
  EXPECT_EQ(Names(), (std::vector<std::string>{"/d/e.inp", "/d/d.inp", "/d/c.inp", "/d/b.inp"}));
  EXPECT_EQ(List->Container()->Count(), 4);
  EXPECT_EQ(Changes, 2);  // the drop and the insertion
  // Known again: moved to the top, the list does not grow.
  List->AddFile("/d/c.inp");
  EXPECT_EQ(Names(), (std::vector<std::string>{"/d/c.inp", "/d/e.inp", "/d/d.inp", "/d/b.inp"}));
  // Lowering MaxItems drops the oldest at once.
  List->SetMaxItems(2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"/d/c.inp", "/d/e.inp"}));
}

TEST_F(TMRU, NegativeMaxItemsIsClampedAndZeroEmpties) {
  List->AddFile("/d/a.inp");
  // The limit is stored as 0, not -3, and the entry already present goes at once, from the names
  // and from the menu items.
  List->SetMaxItems(-3);
  EXPECT_EQ(List->MaxItems(), 0);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(List->Container()->Count(), 0);
}

TEST_F(TMRU, NamesDifferingOnlyInCaseAreTwoFiles) {
  List->AddFile("/data/Run1.inp");
  List->AddFile("/data/run1.inp");
  EXPECT_EQ(Names(), (std::vector<std::string>{"/data/run1.inp", "/data/Run1.inp"}));
}

TEST_F(TMRU, CaptionsCountOneToNineThenLettersThenNothing) {
  List->SetMaxItems(40);
  List->SetHidePathExtension(false);
  // Added from f40 down to f1 because each new name goes on top: index i ends up holding f(i+1),
  // so index 0 is f1.
  for (int i = 40; i >= 1; --i) List->AddFile("f" + std::to_string(i));
  EXPECT_EQ(Caption(0), "&1 f1");
  EXPECT_EQ(Caption(8), "&9 f9");
  // Index 9 is the tenth entry, where the digits run out. The 26 letters cover indexes 9 to 34, so
  // index 35 is the first without a prefix.
  EXPECT_EQ(Caption(9), "&A f10");
  EXPECT_EQ(Caption(34), "&Z f35");
  EXPECT_EQ(Caption(35), "f36");
  EXPECT_EQ(Caption(39), "f40");
}

TEST_F(TMRU, TitlesHideFolderAndExtensionAndShowAmpersandsLiterally) {
  List->AddFile("/data/R&D/Run & test.inp");
  // A single "&" in a caption marks the accelerator, as in "&1", so one that belongs to the file
  // name is doubled.
  EXPECT_EQ(Caption(0), "&1 Run && test");
  // The entry is not added again: changing the setting must rebuild the captions of existing
  // items.
  List->SetHidePathExtension(false);
  EXPECT_EQ(Caption(0), "&1 /data/R&&D/Run && test.inp");
}

TEST_F(TMRU, ClickingAnEntryMovesItToTheTopBeforeOnClick) {
  for (const char* n : {"/d/a", "/d/b", "/d/c"}) List->AddFile(n);
  std::vector<std::string> seen;
  List->OnClick = [&](TObject* s, const std::string& name) {
    EXPECT_EQ(s, List.get());
    seen.push_back(name);
    // Checked inside the handler, since a check after Click() could not tell whether the move came
    // before or after OnClick.
    EXPECT_EQ(List->Items()->Get(0), "/d/a");  // already on top
  };
  List->Container()->Items(2)->Click();  // the third entry
  EXPECT_EQ(seen, std::vector<std::string>{"/d/a"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"/d/a", "/d/c", "/d/b"}));
}

TEST_F(TMRU, PlaceholdersShowTheEntriesInlineAndForgetAFreedList) {
  TTBRootItem root(nullptr);
  auto* open = new TTBItem(nullptr);
  open->SetCaption("Open");
  root.Add(open);
  auto* placeholder = new TTBMRUListItem(nullptr);
  placeholder->SetMRUList(List.get());
  root.Add(placeholder);
  TTBView view(nullptr, nullptr, &root, nullptr, false, false, false);
  // The view already exists when the names arrive, so it has to pick up entries added to a linked
  // list later.
  List->AddFile("/d/a.inp");
  List->AddFile("/d/b.inp");
  view.UpdatePositions();
  // Open, the placeholder (hidden) and two entries.
  ASSERT_EQ(view.ViewerCount(), 4);
  EXPECT_FALSE(view.Viewers(1)->Show);
  EXPECT_EQ(view.Viewers(2)->Item->Caption(), "&1 b");
  EXPECT_TRUE(view.Viewers(3)->Show);
  // The list goes while the placeholder and the view still live. The link must become null and the
  // two entry viewers must disappear, which leaves Open and the placeholder: 4 - 2 = 2.
  List.reset();
  EXPECT_EQ(placeholder->MRUList(), nullptr);
  EXPECT_EQ(placeholder->LinkSubitems(), nullptr);
  EXPECT_EQ(view.ViewerCount(), 2);
}

TEST_F(TMRU, AddFullPathExpandsRelativeNames) {
  List->SetAddFullPath(true);
  List->AddFile("rel.inp");
  ASSERT_EQ(List->Items()->Count(), 1);
  // Only the leading slash is compared, because the rest of the path depends on the directory the
  // test runs in.
  EXPECT_EQ(List->Items()->Get(0).front(), '/');
}

}  // namespace

namespace {

TEST(TMRUPublished, TheListPublishesItsSevenPropertiesAndKeepsItsNames) {
  const TClassInfo& info = TTBMRUList::StaticClass();
  for (const char* p : {"AddFullPath", "HidePathExtension", "Items", "MaxItems", "OnChange", "OnClick", "Prefix"})
    EXPECT_NE(info.FindProperty(p), nullptr) << p;

  RegisterClasses({&TForm::StaticClass(), &TTBMRUList::StaticClass()});
  TForm form(nullptr);
  form.SetName("Form1");
  auto* list = new TTBMRUList(&form);
  list->SetName("MRUList1");
  list->SetAddFullPath(false);
  list->AddFile("/d/b.inp");
  list->AddFile("/d/a & b.inp");
  const std::string text = ComponentToText(&form);
  // The names are written newest first and with a plain "&"; the doubling belongs to the captions
  // only.
  EXPECT_NE(text.find("Items.Strings = (\n      '/d/a & b.inp'\n      '/d/b.inp')"), std::string::npos) << text;
  EXPECT_NE(text.find("Prefix = 'MRU'"), std::string::npos) << text;  // stored even at its default
  EXPECT_EQ(text.find("MaxItems"), std::string::npos) << text;

  TForm copy(nullptr);
  TextToComponent(text, &copy);
  auto* list2 = dynamic_cast<TTBMRUList*>(copy.FindComponent("MRUList1"));
  ASSERT_NE(list2, nullptr);
  ASSERT_EQ(list2->Items()->Count(), 2);
  EXPECT_EQ(list2->Items()->Get(0), "/d/a & b.inp");
  ASSERT_EQ(list2->Container()->Count(), 2);
  EXPECT_EQ(list2->Container()->Items(0)->Caption(), "&1 a && b");

  // Assigning Items copies the names: only the first MaxItems stay.
  TStringList names;
  for (const char* n : {"/1", "/2", "/3", "/4", "/5", "/6"}) names.Add(n);
  // Unlike repeated AddFile calls, which would leave /6 on top, assignment keeps the given order,
  // so the limit of four cuts off /5 and /6.
  list->SetItems(&names);
  ASSERT_EQ(list->Items()->Count(), 4);
  EXPECT_EQ(list->Items()->Get(0), "/1");
  EXPECT_EQ(list->Items()->Get(3), "/4");
  EXPECT_EQ(list->Container()->Count(), 4);
}

// A descendant chooses the class of the menu items through ItemClass; the
// list makes every item of it, and clicking one still moves its name up.
TEST_F(TMRU, ADescendantChoosesTheClassOfItsMenuItems) {
  struct TButtonList : TTBMRUList {
    using TTBMRUList::TTBMRUList;
    TClass ItemClass() const override { return &TTBItem::StaticClass(); }
  };
  TButtonList list(nullptr);
  list.SetAddFullPath(false);
  std::string clicked;
  list.OnClick = [&](TObject*, const std::string& name) { clicked = name; };
  for (const char* n : {"/d/a.inp", "/d/b.inp"}) list.AddFile(n);
  ASSERT_EQ(list.Container()->Count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(list.Container()->Items(i)->ClassName(), "TTBItem");
  // "/d/b.inp" was added last and sits at index 0, so index 1 is "/d/a.inp".
  list.Container()->Items(1)->Click();
  EXPECT_EQ(clicked, "/d/a.inp");
  EXPECT_EQ(list.Items()->Get(0), "/d/a.inp");
  EXPECT_EQ(TTBMRUList(nullptr).ItemClass(), &TTBCustomItem::StaticClass());
}

}  // namespace
