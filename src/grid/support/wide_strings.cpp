// The list of wide strings: text, comparison, search and streaming built on a descendant's storage.
#include "grid/support/wide_strings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <vector>

#include "platform/rtl/codepages.h"
#include "platform/ui/controls/textcase.h"
#include "platform/ui/exchange/streaming.h"

// ---------------------------------------------------------------------------
// The 8-bit view

int TAnsiStringsForWideStrings::Count() const { return FWideStrings->GetCount(); }

// The view keeps no strings of its own: reads convert the wide item to UTF-8, and changes go
// straight to the wide list, so the two cannot drift apart.
std::string TAnsiStringsForWideStrings::Get(int index) const { return Utf16ToUtf8(FWideStrings->Get(index)); }

void TAnsiStringsForWideStrings::Insert(int index, const std::string& s) {
  FWideStrings->Insert(index, Utf8ToUtf16(s));
}

void TAnsiStringsForWideStrings::Delete(int index) { FWideStrings->Delete(index); }

void TAnsiStringsForWideStrings::Clear() { FWideStrings->Clear(); }

// ---------------------------------------------------------------------------
// TWideStrings

ZV_CLASS_IMPL(TWideStrings, TPersistent)

void TWideStrings::DeclareProperties(TClassInfo& c) {
  // The list stores itself as "WideStrings"; the 8-bit view holds the same
  // strings and is not stored a second time.
  c.Object<TWideStrings, TStrings>(
       "AnsiStrings", [](TWideStrings* o) { return o->AnsiStrings(); },
       [](TWideStrings* o, TStrings* v) {
         if (v) o->SetAnsiStrings(*v);
       })
      .WithStored([](TObject*) { return false; });
}

namespace {
// Runs f between BeginUpdate and EndUpdate, also when f raises.
template <class L, class F>
void InUpdate(L& list, F&& f) {
  list.BeginUpdate();
  try {
    f();
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}
}  // namespace

// The view is bound to this list for life, and the list's language, used by IndexOf, starts as the
// user's locale.
TWideStrings::TWideStrings()
    : FAnsiStrings(std::make_unique<TAnsiStringsForWideStrings>(this)), FLanguage(GetUserDefaultLCID()) {}

TWideStrings::~TWideStrings() = default;

// Storage without objects can leave this and PutObject alone: reads give null and writes are
// dropped.
TObject* TWideStrings::GetObject(int) const { return nullptr; }

void TWideStrings::PutObject(int, TObject*) {}

// The last item gets a line break too: "a" and "b" give "a\r\nb\r\n", which SetTextStr reads back
// as two items. An item that itself contains a break comes back as several.
std::u16string TWideStrings::GetTextStr() const {
  std::u16string r;
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    r += Get(i);
    r += u"\r\n";
  }
  return r;
}

// Replaces by deleting and inserting again, so the object has to be fetched before Delete drops
// it.
void TWideStrings::Put(int Index, const std::u16string& S) {
  TObject* o = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, o);
}

// Splits at line breaks, and a zero character ends the text. A break at the very end adds no empty
// item, while one in the middle does: "a\r\n\r\nb" gives "a", "" and "b", and "a\r\n" gives just
// "a".
void TWideStrings::SetTextStr(const std::u16string& Value) {
  InUpdate(*this, [&] {
    Clear();
    auto isBreak = [](char16_t c) {
      return c == 0 || c == 10 || c == 11 || c == 12 || c == 13 || c == 0x2028 || c == 0x2029;
    };
    const size_t n = Value.size();
    size_t p = 0;
    while (p < n && Value[p] != 0) {
      size_t start = p;
      while (p < n && !isBreak(Value[p])) ++p;
      Add(Value.substr(start, p - start));
      if (p >= n || Value[p] == 0) break;
      // Only 13 followed by 10 counts as one break; in the reverse order they are two, with an
      // empty item between them.
      if (Value[p] == 13 && p + 1 < n && Value[p + 1] == 10) p += 2;
      else ++p;
    }
  });
}

int TWideStrings::Add(const std::u16string& S) {
  const int i = GetCount();
  Insert(i, S);
  return i;
}

int TWideStrings::AddObject(const std::u16string& S, TObject* AObject) {
  // The object goes to the index Add returns, as an override may put the string somewhere other
  // than the end.
  const int i = Add(S);
  PutObject(i, AObject);
  return i;
}

void TWideStrings::AddAnsiStrings(const TStrings& Strings) {
  InUpdate(*this, [&] {
    for (int i = 0; i < Strings.Count(); ++i) AddObject(Utf8ToUtf16(Strings.Get(i)), Strings.GetObject(i));
  });
}

void TWideStrings::AddStrings(const TWideStrings& Strings) {
  InUpdate(*this, [&] {
    // The count is taken before the loop, so adding a list to itself doubles it and stops.
    const int n = Strings.GetCount();
    for (int i = 0; i < n; ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  });
}

void TWideStrings::Exchange(int Index1, int Index2) {
  InUpdate(*this, [&] {
    // The first string and object are saved because the first Put overwrites them: A, B becomes B,
    // B and then B, A. Put keeps the object already at its position, hence the separate PutObject
    // calls.
    const std::u16string s1 = Get(Index1);
    TObject* o1 = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s1);
    PutObject(Index2, o1);
  });
}

// The caller owns the returned copy and releases it with WideStrDispose.
char16_t* TWideStrings::GetText() const { return WideStrNew(GetTextStr()); }

// Returns the first match under the list's language, or -1. With a collation, case is ignored but
// accents count.
int TWideStrings::IndexOf(const std::u16string& S) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (CompareTextWideLocale(FLanguage, Get(i), S) == 0) return i;
  return -1;
}

// NewIndex is the position after the item has been taken out: moving 0 to 2 in A, B, C, D leaves
// B, C, D and then gives B, C, A, D.
void TWideStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  InUpdate(*this, [&] {
    const std::u16string s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  });
}

void TWideStrings::SetText(const char16_t* Text) {
  SetTextStr(Text ? std::u16string(Text, WideStrLen(Text)) : std::u16string());
}

void TWideStrings::InsertObject(int Index, const std::u16string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

// Updates nest, and only the outermost pair reaches SetUpdateState: Assign calling AddStrings
// switches it on once and off once. The count rises after the call, so it stays 0 if
// SetUpdateState raises.
void TWideStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TWideStrings::EndUpdate() {
  // A surplus EndUpdate is ignored, which keeps the count from going negative and spoiling the
  // next pair.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

// Compares the strings exactly, case included, unlike IndexOf; the objects are not compared.
bool TWideStrings::Equals(const TWideStrings& Strings) const {
  const int n = GetCount();
  if (n != Strings.GetCount()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != Strings.Get(i)) return false;
  return true;
}

void TWideStrings::Assign(TPersistent* Source) {
  if (auto* w = dynamic_cast<TWideStrings*>(Source)) {
    // Clear would empty the source before it is copied if a list were assigned to itself.
    if (w == this) return;
    InUpdate(*this, [&] {
      Clear();
      AddStrings(*w);
    });
    return;
  }
  TPersistent::Assign(Source);
}

void TWideStrings::Assign(const TStrings& Source) {
  // The list's own 8-bit view reads from this list, so Clear would empty the source as well.
  if (&Source == FAnsiStrings.get()) return;
  InUpdate(*this, [&] {
    Clear();
    for (int i = 0; i < Source.Count(); ++i) AddObject(Utf8ToUtf16(Source.Get(i)), Source.GetObject(i));
  });
}

void TWideStrings::AssignTo(TStrings& Dest) const {
  if (&Dest == FAnsiStrings.get()) return;
  Dest.BeginUpdate();
  try {
    Dest.Clear();
    const int n = GetCount();
    for (int i = 0; i < n; ++i) Dest.AddObject(Utf16ToUtf8(Get(i)), GetObject(i));
  } catch (...) {
    Dest.EndUpdate();
    throw;
  }
  Dest.EndUpdate();
}

void TWideStrings::AssignTo(TPersistent* Dest) {
  if (auto* w = dynamic_cast<TWideStrings*>(Dest)) {
    InUpdate(*w, [&] {
      w->Clear();
      w->AddStrings(*this);
    });
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TWideStrings::DefineProperties(TFiler* Filer) {
  bool hasData;
  if (TPersistent* ancestor = Filer->Ancestor()) {
    auto* a = dynamic_cast<TWideStrings*>(ancestor);
    // Against an ancestor the list is stored when it differs, so one emptied after inheriting
    // strings is still written; without an ancestor an empty list is not.
    hasData = !a || !Equals(*a);
  } else {
    hasData = GetCount() > 0;
  }
  Filer->DefineProperty(
      "WideStrings",
      [this](TReader* r) {
        // The whole list is read before anything changes: a damaged or cut
        // stream leaves the list as it was.
        r->ReadListBegin();
        std::vector<std::u16string> items;
        while (!r->EndOfList()) items.push_back(Utf8ToUtf16(r->ReadString()));
        r->ReadListEnd();
        InUpdate(*this, [&] {
          Clear();
          for (auto& s : items) Add(s);
        });
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        const int n = GetCount();
        for (int i = 0; i < n; ++i) w->WriteWideString(Utf16ToUtf8(Get(i)));
        w->WriteListEnd();
      },
      hasData);
}

// ---------------------------------------------------------------------------
// Locale and zero-terminated text

namespace {

// The locale whose collation the user chose, as the environment names it,
// without its code set ("de_DE.UTF-8" is de_DE).
std::string UserCollationLocale() {
  // The first variable that is set and not empty wins, so LC_ALL overrides LC_COLLATE, and LANG
  // comes last.
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      const std::string s = v;
      return s.substr(0, s.find_first_of(".@"));
    }
  }
  return "C";
}

struct TCollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// The collation of a locale identifier ignoring case (accents count), made
// once per locale; none when the locale has none.
const UCollator* CollatorOf(uint32_t Locale) {
  static std::mutex lock;
  static std::map<uint32_t, std::unique_ptr<UCollator, TCollatorCloser>> made;
  // The lock covers the lookup and the making of an entry. Entries are never removed, so the
  // returned pointer stays valid after the lock is released.
  const std::lock_guard<std::mutex> guard(lock);
  auto it = made.find(Locale);
  if (it == made.end()) {
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode error = U_ZERO_ERROR;
    uloc_getLocaleForLCID(Locale, name, sizeof name, &error);
    UCollator* c = nullptr;
    if (U_SUCCESS(error)) {
      c = ucol_open(name, &error);
      if (U_FAILURE(error) && c) {
        ucol_close(c);
        c = nullptr;
      }
    }
    // At secondary strength "a" equals "A" but differs from "á"; the default strength would tell
    // case apart too.
    if (c) ucol_setStrength(c, UCOL_SECONDARY);
    // A failure is stored as null, so a locale without a collation is tried once and then goes to
    // the fallback in CompareTextWideLocale each time.
    it = made.emplace(Locale, std::unique_ptr<UCollator, TCollatorCloser>(c)).first;
  }
  return it->second.get();
}

// ICU takes 32-bit lengths, so a longer string is compared only up to that limit.
int32_t IcuLength(const std::u16string& S) {
  return static_cast<int32_t>(std::min<size_t>(S.size(), static_cast<size_t>(INT32_MAX)));
}

}  // namespace

uint32_t GetUserDefaultLCID() {
  // The environment does not change while the program runs.
  static const uint32_t lcid = uloc_getLCID(UserCollationLocale().c_str());
  return lcid;
}

unsigned LocaleCodePage(uint32_t) { return 1252; }

int CompareTextWideLocale(uint32_t Locale, const std::u16string& S1, const std::u16string& S2) {
  if (const UCollator* c = CollatorOf(Locale)) {
    const UCollationResult r = ucol_strcoll(c, S1.data(), IcuLength(S1), S2.data(), IcuLength(S2));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }
  // A locale without a collation: lower-cased code units.
  const std::u16string a = Utf8ToUtf16(LocaleLowerCase(Utf16ToUtf8(S1)));
  const std::u16string b = Utf8ToUtf16(LocaleLowerCase(Utf16ToUtf8(S2)));
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

size_t WideStrLen(const char16_t* Str) {
  size_t n = 0;
  if (Str)
    while (Str[n]) ++n;
  return n;
}

// Count is in characters, not bytes, and must include the terminator if that is to be copied. The
// two ranges may overlap.
char16_t* WideStrMove(char16_t* Dest, const char16_t* Source, size_t Count) {
  if (Count > 0) std::memmove(Dest, Source, Count * sizeof(char16_t));
  return Dest;
}

// N counts the terminator: N = 3 takes 10 bytes, 4 for the size and 6 for the text. The block is
// zeroed, so the text starts out empty. The returned pointer lies 4 bytes into the block and must
// be released through WideStrDispose.
char16_t* WideStrAlloc(size_t N) {
  // The byte size is kept in the 4 bytes before the text.
  const size_t bytes = N * 2 + 4;
  auto* block = static_cast<uint8_t*>(::operator new(bytes));
  std::memset(block, 0, bytes);
  const uint32_t size = static_cast<uint32_t>(bytes);
  std::memcpy(block, &size, 4);
  return reinterpret_cast<char16_t*>(block + 4);
}

// Null gives null, but an empty string gives a block holding just the terminator.
char16_t* WideStrNew(const char16_t* Str) {
  if (!Str) return nullptr;
  const size_t n = WideStrLen(Str);
  char16_t* r = WideStrAlloc(n + 1);
  WideStrMove(r, Str, n + 1);
  return r;
}

// The copy ends at the first zero character, even if the string goes on after it.
char16_t* WideStrNew(const std::u16string& Str) { return WideStrNew(Str.c_str()); }

void WideStrDispose(char16_t* Str) {
  // Steps back over the size field to the address that operator new returned.
  if (Str) ::operator delete(reinterpret_cast<uint8_t*>(Str) - 4);
}
