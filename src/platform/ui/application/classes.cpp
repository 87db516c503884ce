// The window layer's object model: persistent objects, components, collections, published properties, classes.
#include "platform/ui/application/classes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Works byte by byte, so the result is exactly as long as the input. The cast to unsigned char is
// needed: toupper is undefined for a negative char other than EOF, which a byte above 0x7F would
// be where char is signed.
std::string Upper(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Upper never changes a length, so differing sizes already mean differing names and the two copies
// are not made.
bool ClassesSameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// Cuts spaces and every control byte (0x20 and below) from both ends. For an all-blank text the
// first loop runs b up to e, the second stops at once, and the result is empty.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

// ---------------------------------------------------------------------------
// Enumerations and properties

std::string TEnumInfo::NameOf(int64_t value) const {
  // Names holds the names of consecutive values from MinValue on: with MinValue 1, value 3 is
  // Names[2]. A value outside the list comes back as its decimal number instead of failing.
  const int64_t i = value - MinValue;
  if (i >= 0 && i < static_cast<int64_t>(Names.size())) return At(Names, i);
  return std::to_string(value);
}

// Matches names without regard to case, the first match winning. Numbers are not parsed, and on
// false the caller's value is left untouched.
bool TEnumInfo::ValueOf(const std::string& name, int64_t& value) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (ClassesSameName(Names[i], name)) {
      value = MinValue + static_cast<int64_t>(i);
      return true;
    }
  return false;
}

namespace {
// A bool has no enumerators to read its names from.
struct TBooleanNames {
  using Enum = bool;
  static constexpr const char* TypeName = "Boolean";
  // The order matters: the position is the value, so False must stay at 0 and True at 1.
  static constexpr const char* Names[] = {"False", "True"};
};
}  // namespace

const TEnumInfo& BooleanEnumInfo() { return EnumNamesListed<TBooleanNames>(); }

namespace zv_enumnames {
namespace {
// The list is built on the first call, so a maker can be listed while static objects are still
// being constructed, whatever order they start in.
std::vector<TNamesMaker>& Makers() {
  static std::vector<TNamesMaker> makers;
  return makers;
}
}  // namespace
void ListNamesMaker(TNamesMaker maker) { Makers().push_back(maker); }
const std::vector<TNamesMaker>& NamesMakers() { return Makers(); }
}  // namespace zv_enumnames

// Only stores the declare function. It runs at the first property lookup, through EnsureDeclared,
// so creating a class description stays cheap and free of order problems.
TClassInfo::TClassInfo(std::string name, TClass parent, TDeclare declare)
    : FName(std::move(name)), FParent(parent), FDeclare(declare) {}

// A class counts as inheriting from itself. Classes are compared by address, so this relies on one
// TClassInfo per class; for a null class the walk ends without a match and answers false.
bool TClassInfo::InheritsFrom(TClass other) const {
  for (TClass c = this; c; c = c->FParent)
    if (c == other) return true;
  return false;
}

void TClassInfo::EnsureDeclared() const {
  if (FDeclared) return;
  // Set before the declare function runs: a lookup made from inside it comes back here and must
  // return at once instead of declaring again.
  FDeclared = true;
  if (FDeclare) FDeclare(const_cast<TClassInfo&>(*this));
}

// The returned reference stays good while more properties are added: FProps holds pointers, so its
// growth moves the pointers and not the TPropInfo objects. That is what lets a declaration be
// refined after the call, as WithStored does for a component's Name.
TPropInfo& TClassInfo::Add(std::string name, TTypeKind kind) {
  FDeclared = true;  // declaring from inside DeclareProperties
  auto p = std::make_unique<TPropInfo>();
  p->Name = std::move(name);
  p->Kind = kind;
  // A redeclared name replaces the inherited entry in lookups (and keeps the
  // inherited position in the streaming order).
  FProps.push_back(std::move(p));
  // Makes the next FindProperty rebuild its index; otherwise a property added after a first lookup
  // would not be found.
  FIndexed = false;
  return *FProps.back();
}

// Takes the parent's resolved list first, then lays this class's own entries over it. With a
// parent declaring Name and Tag, and a class declaring Tag and Width, the result is Name, the
// class's Tag, Width. The pointers stay owned by the class descriptions.
std::vector<const TPropInfo*> TClassInfo::Properties() const {
  EnsureDeclared();
  std::vector<const TPropInfo*> result;
  if (FParent) result = FParent->Properties();
  for (const auto& p : FProps) {
    bool replaced = false;
    for (auto& r : result)
      if (ClassesSameName(r->Name, p->Name)) {
        r = p.get();
        replaced = true;
        break;
      }
    if (!replaced) result.push_back(p.get());
  }
  return result;
}

// The index is built from the full inherited list, where redeclared names are already resolved, so
// one map lookup covers all ancestors. Keys are upper-cased on both sides, which makes the search
// case-insensitive.
const TPropInfo* TClassInfo::FindProperty(const std::string& name) const {
  EnsureDeclared();
  if (!FIndexed) {
    FIndex.clear();
    for (const TPropInfo* p : Properties()) FIndex[Upper(p->Name)] = p;
    FIndexed = true;
  }
  auto it = FIndex.find(Upper(name));
  return it == FIndex.end() ? nullptr : it->second;
}

// Bit i stands for Names[i], whatever MinValue is. With the names A, B, C the bits 5 (binary 101)
// give "A,C", or "[A,C]" with brackets; no bits give an empty text or "[]".
std::string SetToString(const TEnumInfo& info, uint64_t bits, bool brackets) {
  std::string r;
  // A set is a 64-bit mask: members past 63 cannot be named.
  for (size_t i = 0; i < info.Names.size() && i < 64; ++i)
    if (bits & (uint64_t(1) << i)) {
      if (!r.empty()) r += ',';
      r += info.Names[i];
    }
  return brackets ? "[" + r + "]" : r;
}

// The reverse of SetToString. Brackets are optional, blanks around elements are dropped, empty
// elements are skipped, and an empty text is the empty set. An unknown name throws, so a partly
// read set is never returned.
uint64_t StringToSet(const TEnumInfo& info, const std::string& text) {
  std::string t = Trimmed(text);
  if (!t.empty() && t.front() == '[') {
    // Also refuses a lone "[", whose first and last character are the same one. The text is
    // therefore at least two long when the next line takes 2 from its size.
    if (t.back() != ']') throw EPropertyConvertError("Invalid property value");
    t = t.substr(1, t.size() - 2);
  }
  uint64_t bits = 0;
  size_t start = 0;
  // The comparison includes the end, so an empty text or a trailing comma gives one last empty
  // element, and the missing comma then ends the loop.
  while (start <= t.size()) {
    size_t comma = t.find(',', start);
    std::string name = Trimmed(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!name.empty()) {
      int64_t v;
      // A set holds 64 members at most: a later member has no bit to set.
      if (!info.ValueOf(name, v) || v - info.MinValue < 0 || v - info.MinValue >= 64)
        throw EPropertyConvertError("Invalid property element: " + name);
      // Bits count from MinValue: with MinValue 1, the value 3 sets bit 2. The range check above
      // keeps the shift below 64, beyond which it would be undefined.
      bits |= uint64_t(1) << (v - info.MinValue);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return bits;
}

namespace {
// Descriptions of classes outside the TPersistent tree (pens, fonts,
// pictures), keyed by their C++ type: they cannot name their own.
std::map<std::string, std::unique_ptr<TClassInfo>>& ForeignClassMap() {
  static std::map<std::string, std::unique_ptr<TClassInfo>> m;
  return m;
}

// A published picture streams its graphic as the binary property "Data".
void DefinePicture(TObject* instance, TFiler* filer) {
  // The hook takes a plain TObject, so an instance that is no picture is passed over and defines
  // nothing.
  auto* picture = dynamic_cast<TPicture*>(instance);
  if (!picture) return;
  filer->DefineBinaryProperty(
      "Data", [picture](TStream* s) { picture->ReadData(*s); }, [picture](TStream* s) { picture->WriteData(*s); },
      picture->HasData());
}

TClassInfo& PictureClassInfo() {
  // The lambda runs once, at the first call, so the hook is in place before anyone gets the
  // description.
  static TClassInfo& info = []() -> TClassInfo& {
    TClassInfo& c = RegisterForeignClass<TPicture>("TPicture", nullptr, nullptr);
    c.DefineProperties = &DefinePicture;
    return c;
  }();
  return info;
}

// A published graphic (a glyph, a picture of a collection item) streams its
// bytes as the binary property "Data".
void DefineGraphic(TObject* instance, TFiler* filer) {
  auto* graphic = dynamic_cast<TGraphic*>(instance);
  if (!graphic) return;
  filer->DefineBinaryProperty(
      "Data", [graphic](TStream* s) { graphic->ReadData(*s); }, [graphic](TStream* s) { graphic->WriteData(*s); },
      !graphic->Empty());
}

TClassInfo& GraphicClassInfo() {
  // Unlike the picture's description, this one is not asked for when ForeignClasses initialises;
  // it is made when GetClassInfo first falls back to it.
  static TClassInfo& info = []() -> TClassInfo& {
    TClassInfo& c = RegisterForeignClass<TGraphic>("TGraphic", nullptr, nullptr);
    c.DefineProperties = &DefineGraphic;
    return c;
  }();
  return info;
}

std::map<std::string, std::unique_ptr<TClassInfo>>& ForeignClasses() {
  // The standard descriptions are registered on first use, whatever order
  // the static objects of the program start in.
  static const bool standard = (RegisterStandardDescriptions(), PictureClassInfo(), true);
  (void)standard;
  return ForeignClassMap();
}
}  // namespace

// The first registration of a type wins: a later call for it returns the existing description and
// ignores its name, parent and declare arguments. The reference stays valid as the map grows,
// since each description is held by its own pointer.
TClassInfo& RegisterForeignClass(const std::type_info& type, const std::string& name, TClass parent,
                                 TClassInfo::TDeclare declare) {
  // Uses ForeignClassMap and not ForeignClasses. Descriptions are registered while ForeignClasses
  // initialises its static, and entering that initialisation a second time is undefined.
  auto& slot = ForeignClassMap()[type.name()];
  if (!slot) slot = std::make_unique<TClassInfo>(name, parent, declare);
  return *slot;
}

// Goes from the most exact answer to the vaguest: a persistent object names its own class, then
// the exact C++ type is looked up, then a described base, then the general picture or graphic. A
// null instance, or one that nothing describes, gives null.
const TClassInfo* GetClassInfo(const TObject* instance) {
  if (!instance) return nullptr;
  if (auto* p = dynamic_cast<const TPersistent*>(instance)) return p->ClassType();
  auto& m = ForeignClasses();
  auto it = m.find(typeid(*instance).name());
  if (it != m.end()) return it->second.get();
  // A class without a description of its own is streamed as its nearest
  // described base.
  if (const TClassInfo* base = DescribeByBase(instance)) return base;
  // Pictures of classes that describe nothing of their own.
  if (dynamic_cast<const TPicture*>(instance)) return &PictureClassInfo();
  if (dynamic_cast<const TGraphic*>(instance)) return &GraphicClassInfo();
  return nullptr;
}

// A persistent object answers through its virtual method. For others the class descriptions are
// climbed and only the nearest one with a hook is run, so a hook must itself define whatever its
// ancestors' hooks would.
void DefineObjectProperties(TObject* instance, TFiler* filer) {
  if (auto* p = dynamic_cast<TPersistent*>(instance)) {
    p->DefineProperties(filer);
    return;
  }
  for (const TClassInfo* c = GetClassInfo(instance); c; c = c->Parent())
    if (c->DefineProperties) {
      c->DefineProperties(instance, filer);
      return;
    }
}

// Null covers three cases alike: no instance, no class description and no such property.
const TPropInfo* GetPropInfo(const TObject* instance, const std::string& name) {
  const TClassInfo* info = GetClassInfo(instance);
  return info ? info->FindProperty(name) : nullptr;
}

namespace {
// The throwing form of GetPropInfo. The accessors below rely on it and use the result without a
// null check.
const TPropInfo& NeedProp(const TObject* instance, const std::string& name) {
  const TPropInfo* p = GetPropInfo(instance, name);
  if (!p) throw EPropertyError("Property " + name + " does not exist");
  return *p;
}
[[noreturn]] void ReadOnly(const std::string& name) { throw EPropertyError("Property " + name + " is read-only"); }
}  // namespace

bool IsPublishedProp(const TObject* instance, const std::string& name) {
  return GetPropInfo(instance, name) != nullptr;
}

TTypeKind PropType(const TObject* instance, const std::string& name) { return NeedProp(instance, name).Kind; }

// The type check asks for an ordinal getter and not for a kind, so integers, characters,
// enumerations and sets can all be read through here as plain numbers.
int64_t GetOrdProp(TObject* instance, const std::string& name) {
  const TPropInfo& p = NeedProp(instance, name);
  if (!p.GetOrd) throw EPropertyError("Invalid property type: " + name);
  return p.GetOrd(instance);
}

void SetOrdProp(TObject* instance, const std::string& name, int64_t value) {
  const TPropInfo& p = NeedProp(instance, name);
  // A missing getter means the property is of another type, while a getter without a setter means
  // it is read-only. The getter is tested first so that the error names the right cause.
  if (!p.GetOrd) throw EPropertyError("Invalid property type: " + name);
  if (!p.SetOrd) ReadOnly(name);
  p.SetOrd(instance, value);
}

// Every floating type passes through long double, the widest of them, so one getter signature
// serves all without losing digits.
long double GetFloatProp(TObject* instance, const std::string& name) {
  const TPropInfo& p = NeedProp(instance, name);
  if (!p.GetFloat) throw EPropertyError("Invalid property type: " + name);
  return p.GetFloat(instance);
}

void SetFloatProp(TObject* instance, const std::string& name, long double value) {
  const TPropInfo& p = NeedProp(instance, name);
  if (!p.GetFloat) throw EPropertyError("Invalid property type: " + name);
  if (!p.SetFloat) ReadOnly(name);
  p.SetFloat(instance, value);
}

std::string GetStrProp(TObject* instance, const std::string& name) {
  const TPropInfo& p = NeedProp(instance, name);
  if (!p.GetStr) throw EPropertyError("Invalid property type: " + name);
  return p.GetStr(instance);
}

void SetStrProp(TObject* instance, const std::string& name, const std::string& value) {
  const TPropInfo& p = NeedProp(instance, name);
  if (!p.GetStr) throw EPropertyError("Invalid property type: " + name);
  if (!p.SetStr) ReadOnly(name);
  p.SetStr(instance, value);
}

std::string GetEnumProp(TObject* instance, const std::string& name) {
  const TPropInfo& p = NeedProp(instance, name);
  // Tests the kind rather than the getter, because an integer property has an ordinal getter too
  // but need not have the names that p.Enum supplies.
  if (p.Kind != tkEnumeration) throw EPropertyError("Invalid property type: " + name);
  return p.Enum->NameOf(p.GetOrd(instance));
}

void SetEnumProp(TObject* instance, const std::string& name, const std::string& value) {
  const TPropInfo& p = NeedProp(instance, name);
  if (p.Kind != tkEnumeration) throw EPropertyError("Invalid property type: " + name);
  int64_t v;
  // The name is converted before the read-only check, so an unknown name on a read-only property
  // is reported as a conversion error. SetSetProp keeps the same order.
  if (!p.Enum->ValueOf(Trimmed(value), v)) throw EPropertyConvertError("Invalid property element: " + value);
  if (!p.SetOrd) ReadOnly(name);
  p.SetOrd(instance, v);
}

std::string GetSetProp(TObject* instance, const std::string& name, bool brackets) {
  const TPropInfo& p = NeedProp(instance, name);
  if (p.Kind != tkSet) throw EPropertyError("Invalid property type: " + name);
  // The ordinal is reread as unsigned so that a set using bit 63, negative as int64_t, is treated
  // as a plain mask.
  return SetToString(*p.Enum, static_cast<uint64_t>(p.GetOrd(instance)), brackets);
}

void SetSetProp(TObject* instance, const std::string& name, const std::string& value) {
  const TPropInfo& p = NeedProp(instance, name);
  if (p.Kind != tkSet) throw EPropertyError("Invalid property type: " + name);
  const uint64_t bits = StringToSet(*p.Enum, value);
  if (!p.SetOrd) ReadOnly(name);
  p.SetOrd(instance, static_cast<int64_t>(bits));
}

// Null is a valid answer: the property exists but holds no object.
TObject* GetObjectProp(TObject* instance, const std::string& name) {
  const TPropInfo& p = NeedProp(instance, name);
  if (p.Kind != tkClass) throw EPropertyError("Invalid property type: " + name);
  return p.GetObj(instance);
}

void SetObjectProp(TObject* instance, const std::string& name, TObject* value) {
  const TPropInfo& p = NeedProp(instance, name);
  if (p.Kind != tkClass) throw EPropertyError("Invalid property type: " + name);
  if (!p.SetObj) ReadOnly(name);
  p.SetObj(instance, value);
}

namespace {
// The fewest digits from 15 up that read back to the same value; to_chars and
// from_chars keep the point whatever the process locale.
std::string FloatText(long double v) {
  char buf[64];
  std::to_chars_result res{};
  // General format drops trailing zeros, so an extended 0.1 is finished on the first pass as
  // "0.1". 21 digits are enough to restore any value of the 80-bit extended format, which ends the
  // search there.
  for (int prec = 15; prec <= 21; ++prec) {
    res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, prec);
    long double back = 0;
    std::from_chars(buf, res.ptr, back);
    // A NaN equals nothing, itself included, so it runs through all passes and leaves with the
    // text of the last one.
    if (back == v) break;
  }
  return std::string(buf, res.ptr);
}

// The whole text as a number with a point, an optional sign and exponent, or
// INF/NAN; a value beyond the type's range is refused.
bool ReadFloatText(const std::string& t, long double& v) {
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars accepts no leading plus, so one is stepped over. It is left in place before a
  // minus, which keeps "+-1" refused, and when it stands alone.
  if (b < e && *b == '+' && b + 1 < e && b[1] != '-') ++b;
  const auto res = std::from_chars(b, e, v, std::chars_format::general);
  // All three tests are needed: the first refuses an empty text, the second a text that is no
  // number or is out of range, the third trailing characters, as in "1.5x".
  return b < e && res.ec == std::errc() && res.ptr == e;
}
}  // namespace

std::string GetPropValue(TObject* instance, const std::string& name) {
  const TPropInfo& p = NeedProp(instance, name);
  switch (p.Kind) {
    case tkInteger:
    case tkInt64: {
      const int64_t v = p.GetOrd(instance);
      std::string ident;
      // An identifier for the number is preferred, if the property has a table of them and the
      // table knows this value; otherwise the decimal number is the text.
      if (p.Idents && p.Idents->ToIdent && p.Idents->ToIdent(v, ident)) return ident;
      return std::to_string(v);
    }
    case tkChar: return std::string(1, static_cast<char>(p.GetOrd(instance)));
    case tkEnumeration: return p.Enum->NameOf(p.GetOrd(instance));
    // No brackets here; StringToSet reads the text back with or without them.
    case tkSet: return SetToString(*p.Enum, static_cast<uint64_t>(p.GetOrd(instance)), false);
    case tkFloat: return FloatText(p.GetFloat(instance));
    case tkString: return p.GetStr(instance);
    // An object is shown by name: a component by its own, which may be empty, any other object by
    // its class. An empty text also stands for no object.
    case tkClass: {
      TObject* o = p.GetObj(instance);
      if (!o) return "";
      if (auto* c = dynamic_cast<TComponent*>(o)) return c->Name();
      return o->ClassName();
    }
    default: throw EPropertyError("Invalid property type: " + name);
  }
}

void SetPropValue(TObject* instance, const std::string& name, const std::string& value) {
  const TPropInfo& p = NeedProp(instance, name);
  // Checked once for all kinds, ahead of any conversion, so a read-only property is reported as
  // such whatever the text is.
  if (!p.Writable()) ReadOnly(name);
  switch (p.Kind) {
    case tkInteger:
    case tkInt64: {
      int64_t v = 0;
      const std::string t = Trimmed(value);
      // Identifiers are tried before numbers, on the trimmed text.
      if (p.Idents && p.Idents->FromIdent && p.Idents->FromIdent(t, v)) {
        p.SetOrd(instance, v);
        return;
      }
      char* end = nullptr;
      // strtoll and strtoull set errno on overflow but never clear it, so an old error would
      // otherwise make a good number look bad.
      errno = 0;
      // A leading $ marks hex. It is read as unsigned so that all 64 bits can be given:
      // $FFFFFFFFFFFFFFFF becomes -1 in an Int64 property.
      if (!t.empty() && t[0] == '$') v = static_cast<int64_t>(std::strtoull(t.c_str() + 1, &end, 16));
      else v = std::strtoll(t.c_str(), &end, 10);
      if (t.empty() || *end != '\0' || errno)
        throw EPropertyConvertError(MessageQuote(value, '\'') + " is not a valid integer value");
      // A hex Integer may use all 32 bits ($FFFFFFFF for a colour or a mask);
      // a decimal one must fit the signed range.
      if (p.Kind == tkInteger && (v < INT32_MIN || v > INT32_MAX) && !(t[0] == '$' && v <= UINT32_MAX))
        throw EPropertyConvertError(MessageQuote(value, '\'') + " is not a valid integer value");
      // The cast folds the upper half of the 32-bit range into the negatives: $FFFFFFFF is read as
      // 4294967295 and stored as -1. The same number written in decimal was refused above.
      p.SetOrd(instance, p.Kind == tkInteger ? static_cast<int32_t>(v) : v);
      return;
    }
    case tkChar:
      // The text is not trimmed, since a blank is itself a valid character; exactly one byte is
      // required.
      if (value.size() != 1) throw EPropertyConvertError("Invalid property value");
      // By way of unsigned char a byte such as 0xE9 is stored as 233 and not as a negative number.
      p.SetOrd(instance, static_cast<unsigned char>(value[0]));
      return;
    case tkEnumeration: SetEnumProp(instance, name, value); return;
    case tkSet: SetSetProp(instance, name, value); return;
    case tkFloat: {
      const std::string t = Trimmed(value);
      long double v = 0;
      if (!ReadFloatText(t, v))
        throw EPropertyConvertError(MessageQuote(value, '\'') + " is not a valid floating point value");
      p.SetFloat(instance, v);
      return;
    }
    // Stored exactly as given, with leading and trailing blanks kept.
    case tkString: p.SetStr(instance, value); return;
    default: throw EPropertyError("Invalid property type: " + name);
  }
}

// Tells whether a property holds the value it would have if nothing were set. What counts as
// default without a declared one differs by kind: 0 for a float, an empty text for a string, no
// object for a class.
bool IsDefaultPropertyValue(TObject* instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    // An ordinal property without a declared default never counts as default, not even at 0.
    case tkInt64: return prop.Default != NoDefault && prop.GetOrd(instance) == prop.Default;
    case tkFloat: {
      // Compare in the property's own precision: a double default of 0.1 is not the extended 0.1.
      const long double v = prop.GetFloat(instance), d = prop.FloatDefault.value_or(0.0L);
      switch (prop.FloatType) {
        case ftSingle: return static_cast<float>(v) == static_cast<float>(d);
        case ftDouble:
        case ftDateTime: return static_cast<double>(v) == static_cast<double>(d);
        // Currency is compared in ten-thousandths, its own resolution: 1.00004 against 1 gives
        // 10000 on both sides after rounding, hence equal.
        case ftCurr:
          return std::llround(static_cast<double>(v) * 10000.0) == std::llround(static_cast<double>(d) * 10000.0);
        default: return v == d;
      }
    }
    case tkString: return prop.GetStr(instance) == prop.StrDefault.value_or(std::string());
    // An existing object never counts as default here; its own properties are not looked into.
    case tkClass: return prop.GetObj(instance) == nullptr;
    case tkMethod: return !prop.HasMethod || !prop.HasMethod(instance);
    default: return true;
  }
}

// ---------------------------------------------------------------------------
// TPersistent

TClassInfo& TPersistent::StaticClass() {
  // The root of the class tree, without parent or properties. RegisterClass recognises the end of
  // its climb by this address.
  static TClassInfo info("TPersistent", nullptr, nullptr);
  return info;
}

std::string TPersistent::ClassName() const { return ClassType()->Name(); }

// The target asks the source to do the copying. If the source does not override AssignTo, that
// comes back as AssignError on the target, so an unsupported pair ends in an exception. An
// override should handle the sources it knows and pass the rest on here, as TCollection::Assign
// does.
void TPersistent::Assign(TPersistent* Source) {
  if (Source) Source->AssignTo(this);
  else AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

// Called on the target, with the source as argument, so the message reads in the direction of the
// copy. A null source is named "nil".
void TPersistent::AssignError(TPersistent* Source) {
  const std::string sourceName = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

void TPersistent::DefineProperties(TFiler*) {}

// Puts the owner's path before the class name, climbing as far as the owners' own versions do. An
// owner with an empty path, such as an unnamed component, adds nothing, not even the dot.
std::string TPersistent::GetNamePath() const {
  std::string s = ClassName();
  if (TPersistent* owner = GetOwner()) {
    const std::string path = owner->GetNamePath();
    if (!path.empty()) s = path + "." + s;
  }
  return s;
}

// ---------------------------------------------------------------------------
// TComponent

ZV_CLASS_IMPL(TComponent, TPersistent)

void TComponent::DeclareProperties(TClassInfo& c) {
  c.String<TComponent>(
       "Name", [](TComponent* o) { return o->Name(); }, [](TComponent* o, const std::string& v) { o->SetName(v); })
      .WithStored([](TObject*) { return false; });  // the header of each object carries the name
  c.Integer<TComponent>(
      "Tag", [](TComponent* o) { return static_cast<int64_t>(o->Tag()); }, [](TComponent* o, int v) { o->SetTag(v); },
      0);
}

// With AllowDots, each dot must be followed by a letter or underscore: "A.B" passes, while "A..B",
// "A." and "A.1" fail. Digits are accepted anywhere but at the start of a part.
bool IsValidIdent(const std::string& Ident, bool AllowDots) {
  if (Ident.empty()) return false;
  auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  if (!alpha(Ident[0])) return false;
  for (size_t i = 1; i < Ident.size(); ++i) {
    const char c = Ident[i];
    if (c == '.' && AllowDots) {
      if (i + 1 >= Ident.size() || !alpha(Ident[i + 1])) return false;
      continue;
    }
    if (!alnum(c)) return false;
  }
  return true;
}

TComponent::TComponent(TComponent* AOwner) {
  // The owner is told at once, while only the TComponent part of the new object exists. A virtual
  // call made on it from the owner's handler reaches TComponent's version and not that of the
  // final class, and its name is still empty.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The order of the destructor matters. The whole owned tree is first marked as being destroyed,
  // so handlers run below can see it; then linked components are told, the owned ones deleted, and
  // the owner informed last.
  Destroying();
  // Tell every component that asked to be notified.
  while (!FFreeNotifies.empty()) {
    // The link is taken out on both sides before the handler runs, so neither list still names the
    // other during the call. The loop looks at the list afresh each time because a handler may
    // change it.
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& theirs = c->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  // FOwner is already null when the owner itself is doing the deleting, since DestroyComponents
  // unlinks each component first.
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return At(FComponents, index);
}

// -1 when there is no owner.
int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  const int cur = ComponentIndex();
  if (cur < 0) return;
  // The index is the final position, counted after the component has been taken out. In A B C D,
  // moving A to 2 leaves B C D and then B C A D. Values out of range go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, this);
}

// Searches the directly owned components only, not what those own. An empty name finds nothing, so
// unnamed components cannot be matched by accident.
TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (ClassesSameName(c->FName, AName)) return c;
  return nullptr;
}

// Both checks may throw and therefore come before the list is touched. The notification comes
// last, when the component is already listed, so it receives the news of its own insertion as
// well.
void TComponent::InsertComponent(TComponent* AComponent) {
  ValidateRename(AComponent, "", AComponent->FName);
  ValidateInsert(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Sent while the component is still listed and still has its owner, so handlers can look it up.
  // The component is only detached here, not deleted.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

// Insert and Remove only keep the list and the owner pointer in step; checks and notifications
// belong to InsertComponent and RemoveComponent.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  AComponent->FOwner = nullptr;
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // Unlinking before the delete clears FOwner, so the component's destructor does not call
    // RemoveComponent on an owner that is busy emptying its list. Components go in reverse order
    // of their place in the list.
    Remove(c);
    delete c;
  }
}

void TComponent::Destroying() {
  // Already marked means the components below were marked too, so the repeated calls made by each
  // destructor down the tree end here.
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
  // A change of case alone counts as the same name and passes. Empty names are not compared, so an
  // owner may hold several unnamed components.
  if (!AComponent || NewName.empty() || ClassesSameName(CurName, NewName)) return;
  TComponent* other = FindComponent(NewName);
  if (other && other != AComponent) throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::SetName(const std::string& NewName) {
  // Compared exactly, so that a change of case still goes through. The checks below all come
  // before ChangeName, and a refused name leaves the old one in place.
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(MessageQuote(NewName, '\'') + " is not a valid component name");
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  ChangeName(NewName);
}

void TComponent::SetSubComponent(bool value) {
  if (value) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

// With setChildren false only this component's flag changes.
void TComponent::SetDesigning(bool value, bool setChildren) {
  if (value) FComponentState.Include(csDesigning);
  else FComponentState.Exclude(csDesigning);
  if (setChildren)
    for (TComponent* c : FComponents) c->SetDesigning(value);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
    // The entry is made before the call back, which ends the mutual recursion: A lists B, B lists
    // A, and B's call on A finds the entry and only sets the flag. Both sides are needed so that
    // whichever dies first can take itself out of the other's list.
    FFreeNotifies.push_back(AComponent);
    AComponent->FreeNotification(this);
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  RemoveNotification(AComponent);
  if (AComponent) AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // A removed component is unlinked on both sides here, so an override that follows a component by
  // pointer should still call this version. Doing so also passes the news on to the owned
  // components.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Walk backwards; a handler may free components of this list.
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    // Taken when a handler freed several components at once. With five components, if the call at
    // 4 leaves only two, i is 3 on the next pass, is set to 2, and the loop's decrement continues
    // at 1, the last one left.
    if (i >= ComponentCount()) {
      i = ComponentCount();
      continue;
    }
    At(FComponents, i)->Notification(AComponent, Operation);
  }
}

TPersistent* TComponent::GetOwner() const { return FOwner; }

// Only the component's own name, without its owner's. An unnamed component therefore gives an
// empty path, which the callers building longer paths test for.
std::string TComponent::GetNamePath() const { return FName; }

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

// Ends the loading state; an override that does not call this leaves csLoading set.
void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

// An empty any means that the class offers no method of that name.
std::any TComponent::MethodAddress(const std::string&) const { return {}; }

void TComponent::DefineProperties(TFiler* Filer) { TPersistent::DefineProperties(Filer); }

// This setter and the four after it change one flag of this component only; unlike SetDesigning
// they have no way to go down to the owned components.
void TComponent::SetLoadingState(bool loading) {
  if (loading) FComponentState.Include(csLoading);
  else FComponentState.Exclude(csLoading);
}
void TComponent::SetReadingState(bool reading) {
  if (reading) FComponentState.Include(csReading);
  else FComponentState.Exclude(csReading);
}
void TComponent::SetWritingState(bool writing) {
  if (writing) FComponentState.Include(csWriting);
  else FComponentState.Exclude(csWriting);
}
void TComponent::SetAncestorState(bool ancestor) {
  if (ancestor) FComponentState.Include(csAncestor);
  else FComponentState.Exclude(csAncestor);
}
void TComponent::SetInlineState(bool inlined) {
  if (inlined) FComponentState.Include(csInline);
  else FComponentState.Exclude(csInline);
}

// ---------------------------------------------------------------------------
// Collections

ZV_CLASS_IMPL_NOPROPS(TCollectionItem, TPersistent)

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

// Leaving the collection is part of dying, so deleting an item is enough to take it off the list.
// The classes derived from this one are already destroyed by then, and a handler told of the
// removal must not count on them.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

// FCollection is not set here but by RemoveItem and InsertItem, which keep it in step with the
// list. The old collection is left first, so an item is never in two lists; in the new one it gets
// a new ID.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int cur = Index();
  // A negative position is ignored, and so is an item without a collection, whose index is -1.
  // Positions past the end mean the last place.
  if (cur < 0 || cur == Value || Value < 0) return;
  auto& items = FCollection->FItems;
  Value = std::min(Value, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + cur);
  items.insert(items.begin() + Value, this);
  // A move shifts the neighbours too, so the whole collection is reported as changed and not just
  // this item.
  Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

// The text is not kept at this level: only a change is reported. A class with a caption of its own
// overrides both this and DisplayName.
void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// Gives the collection's path with the position, for example "Grid1.Columns[2]". The position is
// the current one and changes when items move.
std::string TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
  // A null item tells Update that everything may have changed. During an update block nothing is
  // sent or remembered; EndUpdate reports the whole collection instead.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

ZV_CLASS_IMPL_NOPROPS(TCollection, TPersistent)

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {}

// Each delete shrinks FItems, because the item's destructor unlinks it through RemoveItem; that is
// what ends the loop.
TCollection::~TCollection() {
  FUpdateCount = 1;  // no updates while dying
  OnUpdate = nullptr;
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return At(FItems, Index);
}

TCollectionItem* TCollection::Add() {
  // The class description must carry a factory for its items; without one nothing can be created.
  if (!FItemClass || !FItemClass->CreateItem)
    throw EComponentError("Cannot create an item of class " + (FItemClass ? FItemClass->Name() : std::string("nil")));
  TCollectionItem* item = FItemClass->CreateItem(this);
  // Nothing is pushed onto the list here: an item constructed with a collection enters it from its
  // own constructor, through SetCollection and InsertItem.
  Added(item);
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  // The item is appended first and then moved, so a negative Index leaves it at the end, and two
  // updates are reported unless an update block is open.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* item = Items(Index);
  // Sent while the item is still whole. The destructor that follows sends cnExtracting as well, by
  // which time only the base part is left. An index out of range has already thrown in Items.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  // One update at the end replaces one for each item. These items are reported with cnExtracting
  // only, not with cnDeleting.
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    // Keeps the counter balanced; otherwise the collection would report no more updates after an
    // exception.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* i : FItems)
    if (i->FID == ID) return i;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// Blocks nest: with the count at 2 the first call brings it to 1 and stays silent, the second
// reaches 0 and reports. The report is made even if nothing changed in between.
void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem* Item) {
  if (OnUpdate) OnUpdate(this, Item);
}

// Only deletion is handled here; additions and extractions are passed in for overrides to act on.
void TCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  if (Action == cnDeleting) Deleting(Item);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // IDs only count up and are not handed out again after a removal, so an ID keeps pointing at the
  // same item however the items move. The link, ID and position are all set before Notify, so a
  // handler can use them.
  Item->FID = FNextID++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Sent while the item is still listed and knows its collection; the general change is reported
  // only after it is gone.
  Notify(Item, cnExtracting);
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TCollection*>(Source)) {
    BeginUpdate();
    try {
      Clear();
      // The items are rebuilt, not matched up: each source item gets a new one of this
      // collection's item class, with a new ID, filled by the item's own Assign. If one of them
      // throws, those already copied stay.
      for (TCollectionItem* item : src->FItems) Add()->Assign(item);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

std::string TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  const std::string path = owner->GetNamePath();
  if (path.empty()) return ClassName();
  // The property of the owner that holds this collection.
  for (const TPropInfo* p : owner->ClassType()->Properties())
    if (p->Kind == tkClass && p->GetObj(owner) == this) return path + "." + p->Name;
  return path + "." + ClassName();
}

ZV_CLASS_IMPL_NOPROPS(TOwnedCollection, TCollection)

// ---------------------------------------------------------------------------
// Class registry

namespace {

// A set of registered classes that is switched on and off together. GroupClasses decides which
// classes belong to it, Classes holds the names under which they can be found.
struct TClassGroup {
  std::vector<TClass> GroupClasses;
  std::vector<std::pair<std::string, TClass>> Classes;  // registered name (or alias), class
  bool Active = false;

  bool InGroup(TClass c) const {
    for (TClass g : GroupClasses)
      if (c->InheritsFrom(g)) return true;
    return false;
  }
  // How closely the group claims c: the depth of the nearest group class.
  int Claim(TClass c) const {
    // -1 stands for no claim, below any real depth.
    int best = -1;
    for (TClass g : GroupClasses) {
      if (!c->InheritsFrom(g)) continue;
      int depth = 0;
      // Counts the steps up to the root, so a more derived group class gives a higher number. For
      // a component, a group of TPersistent claims with 1 and a group of TComponent with 2, and
      // the latter gets it.
      for (TClass p = g; p; p = p->Parent()) ++depth;
      best = std::max(best, depth);
    }
    return best;
  }
  TClass Find(const std::string& name) const {
    for (auto& [n, c] : Classes)
      if (ClassesSameName(n, name)) return c;
    return nullptr;
  }
};

struct TRegistry {
  std::vector<std::unique_ptr<TClassGroup>> Groups;
  TClass ActiveClass = nullptr;
  // Starts with one active group for TPersistent. It claims every class of that tree with the
  // lowest depth, so such a class has a group even when no closer one exists.
  TRegistry() {
    auto g = std::make_unique<TClassGroup>();
    g->GroupClasses.push_back(&TPersistent::StaticClass());
    g->Active = true;
    Groups.push_back(std::move(g));
    ActiveClass = &TPersistent::StaticClass();
  }
  TClassGroup* GroupFor(TClass c) {
    TClassGroup* best = nullptr;
    int claim = -1;
    for (auto& g : Groups) {
      const int k = g->Claim(c);
      // Strictly greater, so of two equal claims the older group wins, and a claim of -1 never
      // replaces the null result.
      if (k > claim) {
        claim = k;
        best = g.get();
      }
    }
    return best;
  }
  // Searches inactive groups too, unlike GetClass, because a name must be unique over the whole
  // registry.
  TClass FindAny(const std::string& name) const {
    for (auto& g : Groups)
      if (TClass c = g->Find(name)) return c;
    return nullptr;
  }
};

TRegistry& Registry() {
  static TRegistry r;
  return r;
}

void RegisterUnder(TClass AClass, const std::string& name) {
  TRegistry& r = Registry();
  if (TClass existing = r.FindAny(name)) {
    // Registering the same class again under the same name does nothing; only a different class
    // with that name is an error.
    if (existing == AClass) return;
    throw EFilerError("A class named " + name + " already exists");
  }
  // Used without a null check: the class must descend from TPersistent, which the first group
  // claims.
  r.GroupFor(AClass)->Classes.emplace_back(name, AClass);
}

}  // namespace

void RegisterClass(TClass AClass) {
  if (!AClass) return;
  // The class library registers the ancestors too, up to TPersistent.
  for (TClass c = AClass; c && c != &TPersistent::StaticClass(); c = c->Parent()) {
    // A class found here was registered together with its ancestors, so the climb can stop.
    if (Registry().FindAny(c->Name()) == c) break;
    RegisterUnder(c, c->Name());
  }
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass c : Classes) RegisterClass(c);
}

// Adds one more name and nothing else: neither the class's own name nor its ancestors are
// registered by this.
void RegisterClassAlias(TClass AClass, const std::string& Alias) { RegisterUnder(AClass, Alias); }

void UnRegisterClass(TClass AClass) {
  for (auto& g : Registry().Groups) {
    auto& v = g->Classes;
    // Matches on the class and not on the name, so its aliases go as well. Its ancestors stay
    // registered.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& e) { return e.second == AClass; }), v.end());
  }
}

void UnRegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass c : Classes) UnRegisterClass(c);
}

// Only active groups are searched, in the order they were created, so a registered class can be
// absent here until its group is activated.
TClass GetClass(const std::string& ClassName) {
  for (auto& g : Registry().Groups)
    if (g->Active)
      if (TClass c = g->Find(ClassName)) return c;
  return nullptr;
}

TClass FindClass(const std::string& ClassName) {
  TClass c = GetClass(ClassName);
  if (!c) throw EClassNotFound("Class " + ClassName + " not found");
  return c;
}

void StartClassGroup(TClass AClass) {
  TRegistry& r = Registry();
  for (auto& g : r.Groups)
    for (TClass gc : g->GroupClasses)
      if (gc == AClass) return;  // already has a group
  auto group = std::make_unique<TClassGroup>();
  group->GroupClasses.push_back(AClass);
  // Classes already registered that the new group claims move into it.
  for (auto& g : r.Groups) {
    auto& v = g->Classes;
    for (auto it = v.begin(); it != v.end();) {
      // Only classes the new group claims more closely are moved; on an equal claim they stay
      // where they are. Erasing returns the next position, hence no increment in that branch.
      if (group->Claim(it->second) > g->Claim(it->second)) {
        group->Classes.push_back(*it);
        it = v.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The new group joins the current activation at once if the active class falls under it, as it
  // would if ActivateClassGroup ran now.
  group->Active = r.ActiveClass && group->InGroup(r.ActiveClass);
  r.Groups.push_back(std::move(group));
}

void GroupDescendentsWith(TClass AClass, TClass AClassGroup) {
  TRegistry& r = Registry();
  // The target is the group with the closest claim on AClassGroup. Adding AClass to its group
  // classes lets it claim classes registered later, while the loop below brings over those already
  // registered.
  TClassGroup* target = r.GroupFor(AClassGroup);
  if (!target) return;
  if (std::find(target->GroupClasses.begin(), target->GroupClasses.end(), AClass) == target->GroupClasses.end())
    target->GroupClasses.push_back(AClass);
  for (auto& g : r.Groups) {
    if (g.get() == target) continue;
    auto& v = g->Classes;
    for (auto it = v.begin(); it != v.end();) {
      // Descent from AClass alone decides here; how closely the old group claims the class is not
      // compared.
      if (it->second->InheritsFrom(AClass)) {
        target->Classes.push_back(*it);
        it = v.erase(it);
      } else {
        ++it;
      }
    }
  }
}

// Returns the class that was active before, so a caller can switch back. More than one group may
// become active: each one having AClass or an ancestor of it among its group classes, which
// includes the one for TPersistent.
TClass ActivateClassGroup(TClass AClass) {
  TRegistry& r = Registry();
  TClass previous = r.ActiveClass;
  if (r.ActiveClass == AClass) return previous;
  r.ActiveClass = AClass;
  for (auto& g : r.Groups) g->Active = g->InGroup(AClass);
  return previous;
}

TClass ClassGroupOf(TClass AClass) {
  TClassGroup* g = Registry().GroupFor(AClass);
  // The group is represented by the class it was started with, not by one added later through
  // GroupDescendentsWith.
  return g && !g->GroupClasses.empty() ? g->GroupClasses.front() : nullptr;
}

TComponent* CreateComponentOfClass(TClass AClass, TComponent* AOwner) {
  // A class description without a factory cannot be instantiated by name and is refused here along
  // with a null class.
  if (!AClass || !AClass->CreateComponent)
    throw EComponentError("Cannot create a component of class " + (AClass ? AClass->Name() : std::string("nil")));
  return AClass->CreateComponent(AOwner);
}
