// The wide string list: line splitting, texts, the locale comparison,
// moving and exchanging, conversion from and to 8-bit lists, the stored form
// (a damaged stream leaves the list as it was) and the zero-terminated
// wide-text blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "grid/support/wide_strings.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// The simplest storage a descendant can give.
class TTestWideList : public TWideStrings {
public:
  // The checked access throws for a bad index. A negative one turns into a huge size_t and throws
  // as well.
  std::u16string Get(int i) const override { return FItems.at(static_cast<size_t>(i)).first; }
  int GetCount() const override { return static_cast<int>(FItems.size()); }
  void Clear() override { FItems.clear(); }
  void Delete(int i) override { FItems.erase(FItems.begin() + i); }
  // A new line starts without an object, so an operation built on Delete and Insert has to put the
  // object back itself. The index is not checked here; it may equal the count, which appends.
  void Insert(int i, const std::u16string& s) override { FItems.insert(FItems.begin() + i, {s, nullptr}); }
  TObject* GetObject(int i) const override { return FItems.at(static_cast<size_t>(i)).second; }
  void PutObject(int i, TObject* o) override { FItems.at(static_cast<size_t>(i)).second = o; }
  // Counts the two directions apart, so a test can tell one update around a whole operation from
  // one for each line.
  void SetUpdateState(bool updating) override { updating ? ++Begins : ++Ends; }
  std::vector<std::u16string> Lines() const {
    std::vector<std::u16string> r;
    for (auto& [s, o] : FItems) r.push_back(s);
    return r;
  }
  int Begins = 0, Ends = 0;

private:
  // The objects are not owned: Clear and Delete drop the pointer and leave the object alive.
  std::vector<std::pair<std::u16string, TObject*>> FItems;
};

using Lines = std::vector<std::u16string>;

// CR LF counts as one terminator, so CR CR LF makes two lines, the first ended by the lone CR. A
// terminator at the end opens no further line: "x\r\n" is one line, "\n" one empty line. A zero
// character ends the text, which is why the last case gives its length of 5 explicitly.
TEST(WideStrings, SetTextStrCutsAtEveryLineTerminator) {
  const struct {
    std::u16string text;
    Lines lines;
  } cases[] = {
      {u"a\r\nb\n\nc", {u"a", u"b", u"", u"c"}},
      {u"", {}},
      {u"x\r\n", {u"x"}},
      {u"\n", {u""}},
      {u"\r\r\n", {u"", u""}},
      {u"a\rb\x000B"
       u"c\x000C"
       u"d\x2028"
       u"e\x2029"
       u"f",
       {u"a", u"b", u"c", u"d", u"e", u"f"}},
      {u"\n\r", {u"", u""}},  // LF CR is two terminators
      {std::u16string(u"ab\0cd", 5), {u"ab"}},
  };
  for (const auto& c : cases) {
    TTestWideList list;
    // A line that must be gone afterwards, even for the empty text: the setter replaces and does
    // not append.
    list.Add(u"old");
    list.SetTextStr(c.text);
    EXPECT_EQ(list.Lines(), c.lines) << list.Lines().size();
    // One begin and one end however many lines were cut; the Add above contributes none.
    EXPECT_EQ(list.Begins, 1);
    EXPECT_EQ(list.Ends, 1);
  }
}

TEST(WideStrings, TextEndsEveryLineWithCrLf) {
  TTestWideList list;
  EXPECT_EQ(list.GetTextStr(), u"");
  list.Add(u"");
  // One empty line gives a line end while an empty list gives nothing, so the two stay distinct
  // when the text is read back.
  EXPECT_EQ(list.GetTextStr(), u"\r\n");
  list.Add(u"\x0395");
  EXPECT_EQ(list.GetTextStr(), u"\r\n\x0395\r\n");
  // The block belongs to the caller and has to go back through WideStrDispose, which knows how
  // such blocks are laid out.
  char16_t* block = list.GetText();
  EXPECT_EQ(std::u16string(block), u"\r\n\x0395\r\n");
  TTestWideList copy;
  copy.SetText(block);
  EXPECT_EQ(copy.Lines(), (Lines{u"", u"\x0395"}));
  WideStrDispose(block);
}

TEST(WideStrings, IndexOfIgnoresCaseBeyondAscii) {
  TTestWideList list;
  EXPECT_EQ(list.IndexOf(u"a"), -1);
  list.Add(u"Apple");
  list.Add(u"\x0395\x03BB\x03BB\x03AC\x03B4\x03B1");  // Ελλάδα
  EXPECT_EQ(list.IndexOf(u"APPLE"), 0);
  EXPECT_EQ(list.IndexOf(u"\x03B5\x03BB\x03BB\x03AC\x03B4\x03B1"), 1);  // ελλάδα
  EXPECT_EQ(list.IndexOf(u"Appl"), -1);
  // By code 'a' (0x61) comes after 'B' (0x42), so a negative result shows that letters are
  // compared and not their numbers.
  EXPECT_LT(CompareTextWideLocale(list.Language(), u"a", u"B"), 0);
}

// The comparison follows the collation of the list's language, without
// regard to case: an umlaut sorts by its letter in German and after z in
// Swedish, a letter written with a combining accent equals the one written
// whole, and a list made under a German environment compares the German way.
TEST(WideStrings, TheLocaleComparisonFollowsTheLanguagesCollation) {
  constexpr uint32_t kGerman = 0x0407, kSwedish = 0x041D;
  struct Case {
    uint32_t Language;
    const char16_t *A, *B;
    int Sign;
  };
  // Case and the way an accent is composed do not count, but the accent itself does: the last pair
  // puts the plain e first.
  const Case cases[] = {
      {kGerman, u"\u00C4pfel", u"birne", -1},
      {kSwedish, u"\u00E4pple", u"zebra", 1},
      {kGerman, u"\u00E9t\u00E9", u"E\u0301TE\u0301", 0},
      {kGerman, u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1", u"\u03B5\u03BB\u03BB\u03AC\u03B4\u03B1", 0},
      {kGerman, u"e", u"\u00E9", -1},
  };
  for (const Case& c : cases) {
    const int r = CompareTextWideLocale(c.Language, c.A, c.B);
    // The comparison promises a sign and no particular size, so the result is reduced to -1, 0 or
    // 1 before it is checked.
    EXPECT_EQ((r > 0) - (r < 0), c.Sign) << std::hex << c.Language << " " << Utf16ToUtf8(c.A) << " : "
                                         << Utf16ToUtf8(c.B);
  }
  TTestWideList list;
  list.SetLanguage(kGerman);
  list.Add(u"caf\u00E9");
  // Four units against five, as the capital E carries its accent separately. The match is found
  // only because IndexOf compares by the list's language.
  EXPECT_EQ(list.IndexOf(u"CAFE\u0301"), 0);
  const char* env = std::getenv("LC_ALL");
  // A test for the beginning of the value, so "de_DE.UTF-8" counts as well. Under other
  // environments this part checks nothing.
  if (env && std::string(env).rfind("de_DE", 0) == 0) {
    EXPECT_EQ(TTestWideList().Language(), kGerman);
  }
}

TEST(WideStrings, MoveExchangeAndPutKeepObjects) {
  TTestWideList list;
  TObject o1, o2, o3;
  list.AddObject(u"one", &o1);
  list.AddObject(u"two", &o2);
  list.AddObject(u"three", &o3);
  // Moving or exchanging a line with itself is allowed and must change nothing.
  list.Move(1, 1);
  list.Exchange(2, 2);
  EXPECT_EQ(list.Lines(), (Lines{u"one", u"two", u"three"}));
  // The target index counts after the line has been taken out: "one" leaves two, three and goes in
  // at 2, the end.
  list.Move(0, 2);
  EXPECT_EQ(list.Lines(), (Lines{u"two", u"three", u"one"}));
  EXPECT_EQ(list.Objects(2), &o1);
  list.Exchange(0, 1);
  EXPECT_EQ(list.Lines(), (Lines{u"three", u"two", u"one"}));
  EXPECT_EQ(list.Objects(0), &o3);
  EXPECT_EQ(list.Objects(1), &o2);
  list.Put(1, u"zwei");
  EXPECT_EQ(list.Strings(1), u"zwei");
  EXPECT_EQ(list.Objects(1), &o2);
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(WideStrings, EightBitListsCarryObjectsExceptThroughTheView) {
  TStringList ansi;
  TObject o;
  ansi.AddObject("caf\xC3\xA9", &o);  // café
  ansi.Add("x");
  TTestWideList list;
  list.Assign(ansi);
  EXPECT_EQ(list.Lines(), (Lines{u"caf\x00E9", u"x"}));
  EXPECT_EQ(list.Objects(0), &o);

  TTestWideList viewed;
  viewed.SetAnsiStrings(ansi);
  EXPECT_EQ(viewed.Lines(), (Lines{u"caf\x00E9", u"x"}));
  // The view carries texts only. Assign, above, takes the object along with its line.
  EXPECT_EQ(viewed.Objects(0), nullptr);
  EXPECT_EQ(viewed.AnsiStrings()->Strings(0), "caf\xC3\xA9");
  EXPECT_EQ(viewed.AnsiStrings()->Count(), 2);
  // The view is published: assigning through the property is the same.
  TTestWideList published;
  ASSERT_TRUE(IsPublishedProp(&published, "AnsiStrings"));
  EXPECT_EQ(GetObjectProp(&published, "AnsiStrings"), published.AnsiStrings());
  // Setting the property copies the lines into the list's own view, so the test's list stays
  // separate.
  SetObjectProp(&published, "AnsiStrings", &ansi);
  EXPECT_EQ(published.Lines(), (Lines{u"caf\x00E9", u"x"}));
  EXPECT_EQ(published.Objects(0), nullptr);

  TStringList back;
  back.Add("gone");
  list.AssignTo(back);
  // The 8-bit list ends its lines with a bare LF where the wide list writes CR LF.
  EXPECT_EQ(back.Text(), "caf\xC3\xA9\nx\n");
  EXPECT_EQ(back.Objects(0), &o);

  TTestWideList copy;
  copy.Assign(&list);
  EXPECT_TRUE(copy.Equals(list));
  EXPECT_EQ(copy.Objects(0), &o);
  copy.Put(1, u"X");
  EXPECT_FALSE(copy.Equals(list));  // unit by unit, not by the locale

  TComponent other(nullptr);
  // A source of an unrelated class is refused before anything is cleared, so both lines are still
  // there.
  EXPECT_THROW(copy.Assign(&other), EConvertError);
  EXPECT_EQ(copy.Count(), 2);
}

TEST(WideStrings, ZeroTerminatedBlocks) {
  char16_t* b = WideStrAlloc(3);
  uint32_t size = 0;
  std::memcpy(&size, reinterpret_cast<uint8_t*>(b) - 4, 4);
  // The size stands in the four bytes before the text and counts them too: 3 units of 2 bytes plus
  // 4 make 10.
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(WideStrLen(b), 0u);
  WideStrDispose(b);
  EXPECT_EQ(WideStrNew(static_cast<const char16_t*>(nullptr)), nullptr);
  char16_t* s = WideStrNew(u"abcdef");
  // The count is in units, not bytes. Copying forwards from the start would read units already
  // overwritten and give "aaaaef"; the right result keeps a, b, c one place further on.
  WideStrMove(s + 1, s, 3);  // overlapping, upwards
  EXPECT_EQ(std::u16string(s), u"aabcef");
  // The other direction: b, c, e, f go to the front. Copying from the end would give "efefef"
  // here.
  WideStrMove(s, s + 2, 4);  // overlapping, downwards
  EXPECT_EQ(std::u16string(s), u"bcefef");
  WideStrDispose(s);
}

// A component that stores a wide list, for the stored form.
class TWideHolder : public TComponent {
  ZV_CLASS(TWideHolder)
public:
  explicit TWideHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TTestWideList* Items() { return &FItems; }
  // Copies the lines and keeps the holder's own list, so the caller's list remains the caller's.
  void SetItems(TWideStrings* v) { FItems.Assign(v); }

private:
  TTestWideList FItems;
};

ZV_CLASS_IMPL(TWideHolder, TComponent)
void TWideHolder::DeclareProperties(TClassInfo& c) {
  c.Object<TWideHolder, TWideStrings>(
      "Items", [](TWideHolder* o) -> TWideStrings* { return o->Items(); }, &TWideHolder::SetItems);
}

TEST(WideStrings, StoredFormRoundTripsAndACutStreamChangesNothing) {
  TWideHolder source(nullptr);
  source.Items()->Add(u"\x0395\x03BB\x03BB\x03AC\x03B4\x03B1");
  source.Items()->Add(u"");
  source.Items()->Add(u"\x4E2D\x6587");
  TMemoryStream stream;
  WriteComponentToStream(stream, &source);
  const std::string text = ComponentToText(&source);
  EXPECT_NE(text.find("Items.WideStrings"), std::string::npos) << text;
  EXPECT_EQ(text.find("AnsiStrings"), std::string::npos) << "the strings are stored once: " << text;

  TWideHolder target(nullptr);
  target.Items()->Add(u"kept");
  // Writing left the position at the end; the reader starts from wherever the stream stands.
  stream.SetPosition(0);
  ReadComponentFromStream(stream, &target);
  EXPECT_TRUE(target.Items()->Equals(*source.Items()));

  // Every cut inside the list's items.
  const std::vector<uint8_t> bytes(static_cast<const uint8_t*>(stream.Memory()),
                                   static_cast<const uint8_t*>(stream.Memory()) + stream.Size());
  const std::string name = "WideStrings";
  // Finds the list by its stored property name, so the cuts start there and not in the component's
  // header. If the name is missing the search yields the size, which the assertion below catches.
  const size_t listStart =
      static_cast<size_t>(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) - bytes.begin());
  ASSERT_LT(listStart, bytes.size());
  // The longest piece still lacks the last three bytes. Adding 2 on the left avoids subtracting
  // from an unsigned size.
  for (size_t cut = listStart; cut + 2 < bytes.size(); ++cut) {
    TMemoryStream part;
    part.WriteBuffer(bytes.data(), static_cast<int64_t>(cut));
    part.SetPosition(0);
    TWideHolder damaged(nullptr);
    damaged.Items()->Add(u"kept");
    EXPECT_THROW(ReadComponentFromStream(part, &damaged), Exception) << cut;
    // The error alone is not enough: the old line must survive, so the new ones may replace it
    // only after all have been read.
    EXPECT_EQ(damaged.Items()->Lines(), (Lines{u"kept"})) << cut;
  }

  // An empty list is not stored.
  TWideHolder empty(nullptr);
  EXPECT_EQ(ComponentToText(&empty).find("WideStrings"), std::string::npos);
}

}  // namespace
