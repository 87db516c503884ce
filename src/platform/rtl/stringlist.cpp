// String lists: the shared TStrings behaviour and the sorted, name-value and delimited TStringList.
#include "platform/rtl/stringlist.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/streams.h"

namespace {

// ASCII-only folding: comparisons must not depend on the process locale.
unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Folds both strings to lower case byte by byte; the first difference decides, and if there is
// none the shorter string comes first, so "ab" < "ABC". Folding down puts '_' (95) before 'A',
// which counts as 97.
int CompareAsciiNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = Lower(static_cast<unsigned char>(a[i])) - Lower(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Exact byte order, brought down to -1, 0 or 1. Case counts here: "B" (66) comes before "a" (97).
int StringlistCompareBytes(const std::string& a, const std::string& b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The unsigned cast matters: where char is signed, the bytes of a multi-byte UTF-8 character would
// be negative and count as blanks.
bool StringlistIsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Doubles each inner quote, which SetDelimitedText undoes: a"b becomes "a""b".
std::string QuoteWith(const std::string& s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    r += c;
    if (c == quote) r += quote;
  }
  r += quote;
  return r;
}

}  // namespace

// --- TStrings

void TStrings::Error(const char* message, int data) {
  throw EListError(std::string(message) + " (" + std::to_string(data) + ")");
}

// Asks the descendant's Count(), so it fits whatever storage is behind the list. On an empty list
// every index raises.
void TStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds", index);
}

// The object is fetched before Delete, because afterwards the index no longer leads to it.
// BeginUpdate joins the delete and the insert into one reported change. It stands before the try
// because a call that throws there has not raised the count.
void TStrings::Put(int index, const std::string& s) {
  TObject* obj = GetObject(index);
  BeginUpdate();
  try {
    Delete(index);
    InsertObject(index, s, obj);
  } catch (...) {
    // Without this the count would stay above zero and a TStringList would never fire its events
    // again.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

// String and object of the first position are saved up front, since the first Put and PutObject
// overwrite them.
void TStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  BeginUpdate();
  try {
    std::string s1 = Get(index1);
    TObject* o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::CompareStrings(const std::string& s1, const std::string& s2) const { return CompareAsciiNoCase(s1, s2); }

// The index is taken before the insert, while Count() is still the position just past the end.
int TStrings::Add(const std::string& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

// The object goes to the index that Add returns, which need not be the last one in a descendant
// that chooses the place itself.
int TStrings::AddObject(const std::string& s, TObject* obj) {
  int index = Add(s);
  PutObject(index, obj);
  return index;
}

void TStrings::InsertObject(int index, const std::string& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

void TStrings::AddStrings(const TStrings& strings) {
  // Copy first: strings may be this very list.
  std::vector<std::pair<std::string, TObject*>> items;
  for (int i = 0; i < strings.Count(); ++i) items.emplace_back(strings.Get(i), strings.GetObject(i));
  BeginUpdate();
  try {
    // Goes through the virtual AddObject, so a sorted TStringList still puts each string in its
    // place and applies its Duplicates setting.
    for (auto& item : items) AddObject(item.first, item.second);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
  // Clear would empty the source too if a list were assigned to itself.
  if (&source == this) return;
  BeginUpdate();
  try {
    Clear();
    // The text settings travel with the strings. Sorted, Duplicates, CaseSensitive and OwnsObjects
    // of a TStringList are not touched and stay those of the target.
    FDelimiter = source.FDelimiter;
    FQuoteChar = source.FQuoteChar;
    FNameValueSeparator = source.FNameValueSeparator;
    FStrictDelimiter = source.FStrictDelimiter;
    FLineBreak = source.FLineBreak;
    AddStrings(source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Uses != rather than CompareStrings, so case counts even in a list that ignores it. Objects and
// settings are not compared.
bool TStrings::Equals(const TStrings& strings) const {
  if (Count() != strings.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != strings.Get(i)) return false;
  return true;
}

// newIndex is the position after the removal: moving 0 to 2 in A, B, C first leaves B, C and then
// gives B, C, A.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  BeginUpdate();
  try {
    std::string s = Get(curIndex);
    TObject* obj = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, obj);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Equality is decided by the virtual CompareStrings, so a descendant's case rule applies. The
// first match wins.
int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

// Strings without a separator are skipped, not treated as names. Names compare through
// CompareStrings, so "Key=1" is found as "KEY" unless the list is case-sensitive.
int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string s = Get(i);
    size_t p = s.find(FNameValueSeparator);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

std::string TStrings::Names(int index) const {
  std::string s = Get(index);
  size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

// An empty result does not tell a missing name from a pair such as "a="; IndexOfName does.
std::string TStrings::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

// A replaced pair takes the name as passed: setting "KEY" to "2" over "key=1" stores "KEY=2". An
// empty value for an absent name does nothing.
void TStrings::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    std::string item = name + FNameValueSeparator + value;
    if (i < 0) Add(item);
    else Put(i, item);
  } else if (i >= 0) {
    Delete(i);
  }
}

// Splits at the first separator, so the value may hold more of them: "a=b=c" gives "b=c".
std::string TStrings::ValueFromIndex(int index) const {
  std::string s = Get(index);
  size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, const std::string& value) {
  if (value.empty()) {
    Delete(index);
    return;
  }
  Put(index, Names(index) + FNameValueSeparator + value);
}

// The break after the last string matters for reading back: one empty string gives a lone line
// break, an empty list gives an empty text.
std::string TStrings::Text() const {
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    r += Get(i);
    r += FLineBreak;
  }
  return r;
}

void TStrings::SetText(const std::string& text) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0, n = text.size();
    // Each turn takes one line and its break. "a\r\n\r\nb" gives "a", "" and "b". A text that ends
    // in a break leaves start == n, so the loop stops without adding an empty string.
    while (start < n) {
      size_t p = start;
      while (p < n && text[p] != '\r' && text[p] != '\n') ++p;
      Add(text.substr(start, p - start));
      if (p < n && text[p] == '\r') {
        ++p;
        // CR LF must go as a pair, or the LF would add an empty string after every line.
        if (p < n && text[p] == '\n') ++p;
      } else if (p < n) {
        ++p;
      }
      start = p;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// With the default settings the strings a, b c and d"e come out as a,"b c","d""e".
std::string TStrings::DelimitedText() const {
  int n = Count();
  // One empty string must not come out as an empty text, which reads back as
  // no strings at all.
  if (n == 1 && Get(0).empty()) return std::string(2, FQuoteChar);
  std::string r;
  for (int i = 0; i < n; ++i) {
    std::string s = Get(i);
    bool quote = false;
    for (char c : s) {
      // Quoted only when it must be: a string holding the quote, the delimiter,
      // a NUL or (unless delimiters are strict) a blank would not read back as
      // one string otherwise.
      if (c == FQuoteChar || c == FDelimiter || c == '\0' || (!FStrictDelimiter && StringlistIsBlank(c))) {
        quote = true;
        break;
      }
    }
    if (i > 0) r += FDelimiter;
    r += quote ? QuoteWith(s, FQuoteChar) : s;
  }
  return r;
}

// The inverse of DelimitedText under the same settings. With the defaults, a, "b c" ,d gives the
// strings a, b c and d, and blanks alone separate too: "a b" gives two strings.
void TStrings::SetDelimitedText(const std::string& text) {
  const size_t n = text.size();
  auto skipBlanks = [&](size_t& p) {
    if (!FStrictDelimiter)
      while (p < n && StringlistIsBlank(text[p])) ++p;
  };
  BeginUpdate();
  try {
    Clear();
    size_t p = 0;
    skipBlanks(p);
    // At the top of each turn p stands on the first byte of a string or on a delimiter, never on a
    // blank unless delimiters are strict. Every turn uses up at least one byte, so the loop ends.
    while (p < n) {
      std::string s;
      if (text[p] == FQuoteChar) {
        // Quoted: a doubled quote stands for one; a missing closing quote
        // takes the rest of the text.
        ++p;
        while (p < n) {
          if (text[p] == FQuoteChar) {
            // Looks one byte ahead: two quotes in a row are content, a single one closes the
            // string.
            if (p + 1 < n && text[p + 1] == FQuoteChar) {
              s += FQuoteChar;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += text[p++];
        }
      } else {
        size_t start = p;
        while (p < n && text[p] != FDelimiter && (FStrictDelimiter || !StringlistIsBlank(text[p]))) ++p;
        s = text.substr(start, p - start);
      }
      Add(s);
      // Blanks before a delimiter go first, so that "a ,b" gives two strings and not an empty one
      // between them.
      skipBlanks(p);
      if (p < n && text[p] == FDelimiter) {
        ++p;
        if (p == n) Add(std::string());  // a trailing delimiter ends with an empty string
        skipBlanks(p);
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::CommaText() const {
  // Temporarily switching the settings would need a mutable object; a copy of
  // the strings under the comma settings is simpler.
  TStringList tmp;
  tmp.SetDelimiter(',');
  tmp.SetQuoteChar('"');
  tmp.SetStrictDelimiter(false);
  for (int i = 0; i < Count(); ++i) tmp.Add(Get(i));
  return tmp.DelimitedText();
}

// SetDelimitedText reads the settings from the fields, so they are switched for the call and put
// back on both the normal and the throwing path.
void TStrings::SetCommaText(const std::string& text) {
  char delimiter = FDelimiter, quote = FQuoteChar;
  bool strict = FStrictDelimiter;
  FDelimiter = ',';
  FQuoteChar = '"';
  FStrictDelimiter = false;
  try {
    SetDelimitedText(text);
  } catch (...) {
    FDelimiter = delimiter;
    FQuoteChar = quote;
    FStrictDelimiter = strict;
    throw;
  }
  FDelimiter = delimiter;
  FQuoteChar = quote;
  FStrictDelimiter = strict;
}

void TStrings::LoadFromStream(TStream& stream) {
  int64_t size = stream.Size() - stream.Position();
  std::string text = stream.ReadString(size);
  // A UTF-8 byte order mark, as some editors write it, is no part of the
  // first string.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const { stream.WriteString(Text()); }

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  TMemoryStream data;
  SaveToStream(data);
  // Built in memory and written in one go, so that a failure leaves the old
  // file whole.
  data.SaveToFile(fileName);
}

// SetUpdateState(true) runs while the count is still 0, because Changing fires OnChanging only
// then. Raising the count first would swallow the event.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

// The mirror of BeginUpdate: the count drops to 0 first, so that Changed may fire OnChange.
void TStrings::EndUpdate() {
  // A surplus call is ignored. A negative count would make the next BeginUpdate miss the step from
  // 0 and keep events silent.
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> v;
  v.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) v.push_back(Get(i));
  return v;
}

void TStrings::SetUpdateState(bool) {}

// --- TStringList

TStringList::~TStringList() {
  // The handlers go before the owned objects, so that an object's destructor that reaches this
  // list cannot set them off.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects)
    for (auto& item : FList) delete item.FObject;
}

// Silent inside an update; the outermost EndUpdate calls it again through SetUpdateState once the
// count is 0.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// Does not ask whether anything changed: a BeginUpdate and EndUpdate pair with nothing between
// still fires both events.
void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return At(FList, index).FString;
}

void TStringList::Put(int index, const std::string& s) {
  // A string replaced in place could break the order that the binary search in Find relies on.
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  CheckIndex(index);
  Changing();
  At(FList, index).FString = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return At(FList, index).FObject;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  TObject*& slot = At(FList, index).FObject;
  // Storing the pointer that is already there must not delete it, or the slot would keep a dead
  // object.
  if (FOwnsObjects && slot != obj) delete slot;
  slot = obj;
  Changed();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* obj) {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  // Count() itself is allowed here and appends, which is why CheckIndex does not serve.
  if (index < 0 || index > Count()) Error("List index out of bounds", index);
  InsertItem(index, s, obj);
}

// Checks nothing: the callers must pass an index from 0 to Count() and, in a sorted list, the one
// that keeps the order.
void TStringList::InsertItem(int index, const std::string& s, TObject* obj) {
  Changing();
  FList.insert(FList.begin() + index, TStringItem{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* obj = At(FList, index).FObject;
  FList.erase(FList.begin() + index);
  // The object is deleted after its entry is gone, so its destructor does not find itself in the
  // list.
  if (FOwnsObjects) delete obj;
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (FList.empty()) return;
  Changing();
  std::vector<TStringItem> old;
  // The entries are swapped out first, so the list is already empty when the destructors of owned
  // objects run.
  old.swap(FList);
  if (FOwnsObjects)
    for (auto& item : old) delete item.FObject;
  Changed();
}

// Swaps whole entries. The inherited version goes through PutObject, which would delete a
// displaced object when the list owns its objects.
void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  ExchangeItems(index1, index2);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  // Checked before anything moves: the item must not be lost half way.
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Changing();
  // The entry is taken out and put back with its object. The inherited Move calls Delete, which
  // would free an owned object.
  TStringItem item = std::move(At(FList, curIndex));
  FList.erase(FList.begin() + curIndex);
  FList.insert(FList.begin() + newIndex, std::move(item));
  Changed();
}

void TStringList::ExchangeItems(int index1, int index2) { std::swap(At(FList, index1), At(FList, index2)); }

// The one ordering shared by Find, Sort and the inherited searches; whatever changes its outcome
// must also re-sort a sorted list.
int TStringList::CompareStrings(const std::string& s1, const std::string& s2) const {
  return FCaseSensitive ? StringlistCompareBytes(s1, s2) : CompareAsciiNoCase(s1, s2);
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, TObject* obj) {
  int index;
  if (!FSorted) {
    index = Count();
  } else if (Find(s, index)) {
    switch (FDuplicates) {
      // The object passed in is neither stored nor deleted here.
      case dupIgnore: return index;
      case dupError: throw EListError("String list does not allow duplicates");
      case dupAccept: break;
    }
  }
  // Calls InsertItem directly, since InsertObject refuses a sorted list. The index from Find keeps
  // the order, whether or not an equal string was found.
  InsertItem(index, s, obj);
  return index;
}

int TStringList::IndexOf(const std::string& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

// The list must be in CompareStrings order. An equal string does not stop the search, which goes
// on to the left: for "d" in b, d, d, f it tries index 1, then 0, and ends with index 1. For the
// absent "c" it also ends at 1, the place to insert.
bool TStringList::Find(const std::string& s, int& index) const {
  int l = 0, h = Count() - 1;
  bool found = false;
  while (l <= h) {
    int i = (l + h) / 2;
    int c = CompareStrings(At(FList, i).FString, s);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) found = true;
    }
  }
  index = l;
  return found;
}

void TStringList::Sort() {
  if (FList.size() < 2) return;
  Changing();
  // Stable, so strings that compare equal, such as "a" and "A" without case, keep their order.
  std::stable_sort(FList.begin(), FList.end(), [this](const TStringItem& a, const TStringItem& b) {
    return CompareStrings(a.FString, b.FString) < 0;
  });
  Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  if (FList.size() < 2) return;
  Changing();
  // compare takes positions in the list, not strings, so the sort has to work in place on FList
  // with every entry readable at each call. Unlike Sort, it does not keep the order of equal
  // strings.
  QuickSort(0, Count() - 1, compare);
  Changed();
}

void TStringList::QuickSort(int l, int r, const TStringListSortCompare& compare) {
  // Scans are bounded so that an inconsistent comparison cannot run off the list.
  while (l < r) {
    // p is the pivot's position, not its value. For C, A, B the pivot is A at 1; C and A are
    // swapped and p becomes 0, still pointing at A.
    int i = l, j = r, p = (l + r) / 2;
    while (i <= j) {
      while (i < r && compare(this, i, p) < 0) ++i;
      while (j > l && compare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) {
          ExchangeItems(i, j);
          // The pivot travels with the swap.
          if (p == i) p = j;
          else if (p == j) p = i;
        }
        ++i;
        --j;
      }
    }
    // Recurses into the shorter part and loops over the longer one, which keeps the recursion
    // depth near log2 of the count.
    if (j - l < r - i) {
      if (l < j) QuickSort(l, j, compare);
      l = i;
    } else {
      if (i < r) QuickSort(i, r, compare);
      r = j;
    }
  }
}

void TStringList::SetSorted(bool v) {
  if (FSorted == v) return;
  // Sorts before the flag is set, because Find trusts the order as soon as FSorted is true.
  // Switching off leaves the strings as they stand.
  if (v) Sort();
  FSorted = v;
}

void TStringList::SetCaseSensitive(bool v) {
  if (FCaseSensitive == v) return;
  FCaseSensitive = v;
  // The old order may be wrong under the new comparison: a, B is in order without case, but with
  // case B comes first.
  if (FSorted) Sort();
}
