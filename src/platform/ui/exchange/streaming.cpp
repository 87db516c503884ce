// Component streaming: the binary "TPF0" form, the text form, and conversion between the two.
#include "platform/ui/exchange/streaming.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/stringlist.h"

namespace {

// Compares names without regard to case, byte by byte. The casts matter: toupper is undefined for
// a negative char.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The four bytes that open every binary component stream ("TPF0", format 0).
const char kSignature[4] = {'T', 'P', 'F', '0'};

// Examples: 0.5 gives "0.5", 2 gives "2" and then "2.0", 1e20 gives "1e+20" and then "1E+20".
// Infinity and NaN are handled first because neither a point nor an exponent applies to them. If
// no precision reads back equal, the text with 21 digits stays.
std::string ShortFloatText(long double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  // The fewest digits from 15 up that read back to the same value, written by
  // to_chars so that the point never depends on the process locale.
  char buf[64];
  std::to_chars_result res{};
  // 15 digits round-trip any double; up to 21 cover the 80-bit extended type.
  for (int prec = 15; prec <= 21; ++prec) {
    res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, prec);
    long double back = 0;
    std::from_chars(buf, res.ptr, back);
    if (back == v) break;
  }
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  // A float in the text form always shows a point or an exponent.
  if (s.find_first_of(".E") == std::string::npos) s += ".0";
  return s;
}

// Far deeper than any real stream nests lists, collections and components; a
// damaged one is refused before the recursion runs out of stack.
constexpr int kMaxNesting = 256;
const char* const kTooDeep = "Invalid stream format: nested too deeply";

// One level of nesting for the scope.
class TDepth {
public:
  // Counts up on entry and down on every way out, exceptions included, so the shared counter is
  // right again after an error that the caller handles.
  explicit TDepth(int& depth) : FDepth(depth) { ++FDepth; }
  ~TDepth() { --FDepth; }
  TDepth(const TDepth&) = delete;
  TDepth& operator=(const TDepth&) = delete;
  bool TooDeep() const { return FDepth > kMaxNesting; }

private:
  int& FDepth;
};

int64_t Remaining(TStream* s) { return s->Size() - s->Position(); }

// A read-only stream over bytes kept elsewhere, which must outlive it.
class TBytesView : public TStream {
public:
  TBytesView(const uint8_t* data, int64_t size) : FData(data), FSize(size) {}
  std::string ClassName() const override { return "TBytesView"; }
  // Gives what is left when less than count remains, and 0 at or past the end, as a stream read
  // may; it does not throw.
  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0 || FPosition >= FSize) return 0;
    const int64_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FData + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    int64_t target;
    // The sum is checked for overflow because the offset may come from damaged data. A position
    // past the end is allowed, and Read then returns 0.
    if (__builtin_add_overflow(base, offset, &target) || target < 0) throw EStreamError("Stream seek error");
    FPosition = target;
    return FPosition;
  }
  int64_t Size() override { return FSize; }

private:
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPosition = 0;
};

// Whether a stored value fits the type it is read into; a finite value
// beyond the type's range is damage (converting it is undefined).
bool FitsFloat(long double v, TFloatType type) {
  // Infinity and NaN exist in each floating type, so they pass.
  if (!std::isfinite(v)) return true;
  switch (type) {
    case ftSingle: return std::fabs(v) <= FLT_MAX;
    case ftExtended: return true;
    // Comp is a 64-bit integer stored as a float: its range is that of int64.
    case ftComp: return std::fabs(v) < 9223372036854775807.0L;
    default: return std::fabs(v) <= DBL_MAX;
  }
}

// Used before each narrowing cast on the reading side, where an out-of-range value has to become
// an error instead of undefined behaviour.
long double CheckedFloat(long double v, TFloatType type) {
  if (!FitsFloat(v, type)) throw EReadError("Invalid property value");
  return v;
}

// Tells the reader when a component it loaded is freed.
class TReaderWatch : public TComponent {
public:
  // Created without an owner; the reader keeps it in FWatch and receives the calls through the
  // callback.
  explicit TReaderWatch(std::function<void(TComponent*)> gone) : TComponent(nullptr), FGone(std::move(gone)) {}

protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c && FGone) FGone(c);
  }

private:
  std::function<void(TComponent*)> FGone;
};

}  // namespace

// ---------------------------------------------------------------------------
// TWriter

TWriter::TWriter(TStream* Stream, int) : TFiler(Stream) {}
TWriter::~TWriter() = default;

void TWriter::WriteValue(TValueType Value) { FStream->WriteByte(Value); }

// The limit counts bytes, not characters. The reader takes exactly the number of bytes given by
// the length byte, so the cut has to be made before the size is written.
void TWriter::WriteStr(const std::string& Value) {
  // Names are short strings: one length byte, so at most 255 bytes.
  std::string s = Value.size() > 255 ? Value.substr(0, 255) : Value;
  FStream->WriteByte(static_cast<uint8_t>(s.size()));
  FStream->WriteString(s);
}

// Without flags no byte is written, and ReadPrefix then finds the class name's length byte and
// steps back. The position follows as an ordinary tagged integer, and only when its flag is set.
void TWriter::WritePrefix(int Flags, int ChildPos) {
  if (Flags == 0) return;
  // The prefix byte is told from a value type by its high nibble: no value
  // type reaches 0xF0.
  FStream->WriteByte(static_cast<uint8_t>(0xF0 | (Flags & 0x0F)));
  if (Flags & ffChildPos) WriteInteger(ChildPos);
}

void TWriter::WriteSignature() { FStream->WriteBuffer(kSignature, 4); }

// With the type byte, 127 takes two bytes, 128 takes three, 32768 takes five and anything beyond
// 32 bits takes nine.
void TWriter::WriteInteger(int64_t Value) {
  // The smallest of the four integer encodings that holds the value; readers
  // accept any of them.
  if (Value >= -128 && Value <= 127) {
    WriteValue(vaInt8);
    FStream->WriteByte(static_cast<uint8_t>(static_cast<int8_t>(Value)));
  } else if (Value >= -32768 && Value <= 32767) {
    WriteValue(vaInt16);
    FStream->WriteSmallInt(static_cast<int16_t>(Value));
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    FStream->WriteInteger(static_cast<int32_t>(Value));
  } else {
    WriteValue(vaInt64);
    FStream->WriteInt64(Value);
  }
}

void TWriter::WriteFloat(long double Value) {
  WriteValue(vaExtended);
  FStream->WriteExtended(Value);
}

void TWriter::WriteSingle(float Value) {
  WriteValue(vaSingle);
  FStream->WriteSingle(Value);
}

void TWriter::WriteCurrency(double Value) {
  WriteValue(vaCurrency);
  // Currency is kept in ten-thousandths, so 1.2345 is stored as 12345. It is rounded because the
  // product may come out just below the whole number, which a plain cast would cut to the next
  // lower unit.
  FStream->WriteInt64(static_cast<int64_t>(std::llround(Value * 10000.0)));
}

void TWriter::WriteDate(double Value) {
  WriteValue(vaDate);
  FStream->WriteDouble(Value);
}

void TWriter::WriteString(const std::string& Value) {
  std::string bytes;
  if (!Utf8ToCp1252(Value, bytes)) {
    WriteWideString(Value);
    return;
  }
  // Text that fits the single-byte code page is stored in it (short or long
  // form); anything else goes as UTF-16.
  if (bytes.size() <= 255) {
    WriteValue(vaString);
    FStream->WriteByte(static_cast<uint8_t>(bytes.size()));
  } else {
    WriteValue(vaLString);
    FStream->WriteInteger(static_cast<int32_t>(bytes.size()));
  }
  FStream->WriteString(bytes);
}

// The count is in UTF-16 units, not bytes or characters: a character outside the basic plane
// counts as two, and the text takes twice the count in bytes.
void TWriter::WriteWideString(const std::string& Value) {
  const std::u16string w = Utf8ToUtf16(Value);
  WriteValue(vaWString);
  FStream->WriteInteger(static_cast<int32_t>(w.size()));
  for (char16_t c : w) FStream->WriteWord(static_cast<uint16_t>(c));
}

void TWriter::WriteUTF8Str(const std::string& Value) {
  WriteValue(vaUTF8String);
  FStream->WriteInteger(static_cast<int32_t>(Value.size()));
  FStream->WriteString(Value);
}

// These four words have value types of their own and are stored as that single byte, whatever
// their case. ReadIdent turns the bytes back into the words.
void TWriter::WriteIdent(const std::string& Ident) {
  if (SameName(Ident, "False")) WriteValue(vaFalse);
  else if (SameName(Ident, "True")) WriteValue(vaTrue);
  else if (SameName(Ident, "nil")) WriteValue(vaNil);
  else if (SameName(Ident, "Null")) WriteValue(vaNull);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

// The members are written by name, not as a mask, so a stream stays readable when the order of the
// enumeration changes. An empty name ends the set.
void TWriter::WriteSet(const TEnumInfo& Info, uint64_t Bits) {
  WriteValue(vaSet);
  // A set is a 64-bit mask: members past 63 cannot be stored.
  for (size_t i = 0; i < Info.Names.size() && i < 64; ++i)
    if (Bits & (uint64_t(1) << i)) WriteStr(Info.Names[i]);
  WriteStr("");
}

void TWriter::WriteBinary(const std::vector<uint8_t>& Data) {
  WriteValue(vaBinary);
  FStream->WriteInteger(static_cast<int32_t>(Data.size()));
  if (!Data.empty()) FStream->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
}

// FPropPath holds the dotted way to the sub-object being written, so "Size" under "Font." is
// stored as "Font.Size", which TReader::ReadProperty takes apart again.
void TWriter::WritePropName(const std::string& Name) { WriteStr(FPropPath + Name); }

// The writer uses the writing half of the pair and leaves the reading half unnamed; TReader does
// the reverse. Nothing is stored, not even the name, when there is no data.
void TWriter::DefineProperty(const std::string& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteValue(vaBinary);
  // The data goes straight into the stream behind a count filled in after
  // it: a large property (a series of a million points) is not held twice.
  const int64_t countAt = FStream->Position();
  FStream->WriteInteger(0);
  WriteData(FStream);
  const int64_t end = FStream->Position();
  // The count field itself takes four bytes and is not part of the data: with countAt at 100 and
  // the end at 1104, the size is 1000.
  const int64_t size = end - countAt - 4;
  // Tested before the count is filled in, as the field holds 32 bits and a larger size would wrap.
  if (size > INT32_MAX) throw EWriteError("Stream write error");
  FStream->SetPosition(countAt);
  FStream->WriteInteger(static_cast<int32_t>(size));
  // Back to the end, or the next property would overwrite the data just written. The stream must
  // therefore allow seeking.
  FStream->SetPosition(end);
}

void TWriter::WriteRootComponent(TComponent* Root) {
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
  // Lets a component be written directly, without WriteRootComponent; it then serves as its own
  // root, and no signature is written.
  if (!FRoot) FRoot = Component;
  if (!FLookupRoot) FLookupRoot = FRoot;
  Component->SetWritingState(true);
  try {
    // The writing state is taken back on both ways out, so a failed write does not leave the
    // component marked.
    Component->WriteState(this);
  } catch (...) {
    Component->SetWritingState(false);
    throw;
  }
  Component->SetWritingState(false);
}

// The layout is prefix, class name, name, properties, end mark, children, end mark.
// TReader::ReadComponent with ReadData, SkipComponent and the tree classes below rely on the same
// order, so a change here has to be made in all of them.
void TWriter::WriteData(TComponent* Instance) {
  int flags = 0;
  if (Instance->ComponentState().Contains(csInline)) flags |= ffInline;
  WritePrefix(flags, 0);
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  const std::string savedPath = FPropPath;
  // Names in a component's own list start at that component. A path left from the caller would be
  // put before each of them.
  FPropPath.clear();
  WriteProperties(Instance);
  WriteListEnd();
  FPropPath = savedPath;
  if (!FIgnoreChildren) Instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
  // Closes the child list, and is written even when children are ignored, since readers expect
  // both end marks.
  WriteListEnd();
}

void TWriter::WriteProperties(TObject* Instance) { WriteObjectProperties(Instance, FPropPath); }

// Writes the published properties that count as stored and then the defined ones, all under
// Prefix. WriteProperty calls back here for sub-objects, so the previous path is saved and
// restored around each level.
void TWriter::WriteObjectProperties(TObject* Instance, const std::string& Prefix) {
  const std::string saved = FPropPath;
  FPropPath = Prefix;
  if (const TClassInfo* info = GetClassInfo(Instance))
    for (const TPropInfo* p : info->Properties())
      if (p->IsStored(Instance)) WriteProperty(Instance, *p);
  DefineObjectProperties(Instance, this);
  FPropPath = saved;
}

// Gives the name that DoFixups can resolve. An unnamed root is called "Owner"; a component owned
// by another named one gets both names, such as "Data1.Table1"; any other goes by its own name.
std::string TWriter::ComponentRefName(TComponent* c) const {
  if (c == FLookupRoot) return c->Name().empty() ? "Owner" : c->Name();
  if (c->Owner() && c->Owner() != FLookupRoot && !c->Owner()->Name().empty())
    return c->Owner()->Name() + "." + c->Name();
  return c->Name();
}

// A property is left out when it has no getter, cannot be written back or has its default value.
// These tests come before WritePropName, because a name without a value after it would put readers
// out of step.
void TWriter::WriteProperty(TObject* Instance, const TPropInfo& Prop) {
  switch (Prop.Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkEnumeration:
    case tkSet: {
      if (!Prop.GetOrd || IsDefaultPropertyValue(Instance, Prop)) return;
      if (!Prop.Writable()) return;
      const int64_t v = Prop.GetOrd(Instance);
      WritePropName(Prop.Name);
      if (Prop.Kind == tkChar) {
        WriteChar(static_cast<char>(v));
      } else if (Prop.Kind == tkEnumeration) {
        if (Prop.IsBoolean()) WriteBoolean(v != 0);
        else WriteIdent(Prop.Enum->NameOf(v));
      } else if (Prop.Kind == tkSet) {
        WriteSet(*Prop.Enum, static_cast<uint64_t>(v));
      } else {
        std::string ident;
        // An integer with a table of names is written as a name when the table knows the value,
        // and as a number otherwise; ReadPropValue accepts both.
        if (Prop.Idents && Prop.Idents->ToIdent && Prop.Idents->ToIdent(v, ident)) WriteIdent(ident);
        else WriteInteger(v);
      }
      return;
    }
    case tkFloat: {
      if (!Prop.GetFloat || !Prop.Writable() || IsDefaultPropertyValue(Instance, Prop)) return;
      const long double v = Prop.GetFloat(Instance);
      WritePropName(Prop.Name);
      switch (Prop.FloatType) {
        case ftSingle: WriteSingle(static_cast<float>(v)); break;
        case ftCurr: WriteCurrency(static_cast<double>(v)); break;
        case ftDateTime: WriteDate(static_cast<double>(v)); break;
        default: WriteFloat(v); break;
      }
      return;
    }
    case tkString: {
      if (!Prop.GetStr || !Prop.Writable() || IsDefaultPropertyValue(Instance, Prop)) return;
      WritePropName(Prop.Name);
      WriteString(Prop.GetStr(Instance));
      return;
    }
    case tkMethod: {
      // A handler is stored by name, and the name comes from OnGetMethodName. Without that
      // callback, or with an empty answer, the property is omitted.
      if (!Prop.HasMethod || !Prop.HasMethod(Instance) || !OnGetMethodName) return;
      const std::string name = OnGetMethodName(Instance, Prop);
      if (name.empty()) return;
      WritePropName(Prop.Name);
      WriteIdent(name);
      return;
    }
    case tkClass: {
      if (!Prop.GetObj) return;
      TObject* obj = Prop.GetObj(Instance);
      if (!obj) return;
      if (auto* comp = dynamic_cast<TComponent*>(obj)) {
        // A sub-component owned by Instance is part of it, so its properties are written in place
        // under a dotted path. Any other component is only referred to, and that takes a setter
        // and a name.
        const bool sub = comp->ComponentStyle().Contains(csSubComponent) && comp->Owner() == Instance;
        if (sub) {
          WriteObjectProperties(comp, FPropPath + Prop.Name + ".");
        } else if (Prop.SetObj && !comp->Name().empty()) {
          WritePropName(Prop.Name);
          WriteIdent(ComponentRefName(comp));
        }
        return;
      }
      if (auto* coll = dynamic_cast<TCollection*>(obj)) {
        // An empty collection is normally left out. When the property has a Stored rule of its
        // own, the empty list is written, and reading it clears the collection.
        if (coll->Count() == 0 && (Prop.Stored == nullptr)) return;
        WritePropName(Prop.Name);
        WriteCollection(coll);
        return;
      }
      // Any other object with class information is written in place, as "Font.Size" and the like;
      // an object without it is skipped.
      if (GetClassInfo(obj)) WriteObjectProperties(obj, FPropPath + Prop.Name + ".");
      return;
    }
    default: return;
  }
}

// Each item is a list of properties whose names start at the item, hence the cleared path. A null
// collection gives an empty one, and items are written without the index that readers accept.
void TWriter::WriteCollection(TCollection* Value) {
  WriteValue(vaCollection);
  const std::string saved = FPropPath;
  FPropPath.clear();
  if (Value)
    for (int i = 0; i < Value->Count(); ++i) {
      WriteListBegin();
      WriteProperties(Value->Items(i));
      WriteListEnd();
    }
  FPropPath = saved;
  WriteListEnd();
}

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(TStream* Stream, int) : TFiler(Stream), FPictureBudget(std::make_unique<TPictureBudget>()) {}
TReader::~TReader() { UnwatchAll(); }

// One watch serves all components and is made on first use. It reports a component's end to
// Forgotten.
void TReader::Watch(TComponent* c) {
  if (!FWatch) FWatch = std::make_unique<TReaderWatch>([this](TComponent* gone) { Forgotten(gone); });
  c->FreeNotification(FWatch.get());
}

// Entries are set to null, not erased: DoFixups and FinishLoading walk these lists by index while
// setters and Loaded may free components, and an erase would shift the entries still to come.
void TReader::Forgotten(TComponent* c) {
  std::replace(FLoaded.begin(), FLoaded.end(), c, static_cast<TComponent*>(nullptr));
  std::replace(FReading.begin(), FReading.end(), c, static_cast<TComponent*>(nullptr));
  for (TFixup& f : FFixups)
    if (f.Instance == c) f.Instance = nullptr;
}

// Goes through FLoaded to find what is being watched, so it has to run before that list is
// cleared.
void TReader::UnwatchAll() {
  if (!FWatch) return;
  for (TComponent* c : FLoaded)
    if (c) c->RemoveFreeNotification(FWatch.get());
}

uint8_t TReader::ReadByte() { return FStream->ReadByte(); }
void TReader::ReadBytes(void* buf, int64_t n) { FStream->ReadBuffer(buf, n); }

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadByte()); }

// Looks at the next type byte without consuming it. The stream therefore has to support seeking
// back by one.
TValueType TReader::NextValue() {
  const TValueType v = ReadValue();
  FStream->Seek(-1, soCurrent);
  return v;
}

// In a list of properties or components the byte looked at is not a value type but the length byte
// of a name or a prefix byte; the end mark is told apart by its value.
bool TReader::EndOfList() { return NextValue() == vaNull; }

// On a mismatch the value found is skipped whole before the exception, so the stream stands at the
// next value, not in the middle of this one. ReadBoolean, ReadInt64, ReadFloat, ReadString and
// ReadIdent do the same.
void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) {
    FStream->Seek(-1, soCurrent);
    SkipValue();
    throw EReadError("Invalid property value");
  }
}

void TReader::ReadListBegin() { CheckValue(vaList); }
void TReader::ReadListEnd() { CheckValue(vaNull); }

std::string TReader::ReadStr() {
  const uint8_t n = ReadByte();
  return FStream->ReadString(n);
}

void TReader::ReadPrefix(int& Flags, int& ChildPos) {
  Flags = 0;
  ChildPos = 0;
  const uint8_t b = ReadByte();
  if ((b & 0xF0) == 0xF0) {
    Flags = b & 0x0F;
    if (Flags & ffChildPos) ChildPos = ReadInteger();
  } else {
    // No prefix: the byte belonged to the next value.
    FStream->Seek(-1, soCurrent);
  }
}

void TReader::ReadSignature() {
  char sig[4];
  if (FStream->Read(sig, 4) != 4 || std::memcmp(sig, kSignature, 4) != 0) throw EReadError("Invalid stream format");
}

bool TReader::ReadBoolean() {
  const TValueType v = ReadValue();
  if (v == vaTrue) return true;
  if (v == vaFalse) return false;
  FStream->Seek(-1, soCurrent);
  SkipValue();
  throw EReadError("Invalid property value");
}

char TReader::ReadChar() {
  const std::string s = ReadString();
  if (s.size() != 1) {
    if (!s.empty()) return s[0];
    throw EReadError("Invalid property value");
  }
  return s[0];
}

// Reads any of the integer encodings and refuses what does not fit 32 bits, rather than cutting
// it.
int TReader::ReadInteger() {
  const int64_t v = ReadInt64();
  if (v < INT32_MIN || v > INT32_MAX) throw EReadError("Invalid property value");
  return static_cast<int>(v);
}

int64_t TReader::ReadInt64() {
  switch (ReadValue()) {
    // The cast to int8_t brings the sign back: a byte of 0xFF is -1, not 255.
    case vaInt8: return static_cast<int8_t>(ReadByte());
    case vaInt16: return FStream->ReadSmallInt();
    case vaInt32: return FStream->ReadInteger();
    case vaInt64: return FStream->ReadInt64();
    default:
      FStream->Seek(-1, soCurrent);
      SkipValue();
      throw EReadError("Invalid property value");
  }
}

// Accepts the other numeric encodings too, so a float property can be read from a stream that
// holds a whole number.
long double TReader::ReadFloat() {
  switch (ReadValue()) {
    case vaExtended: return FStream->ReadExtended();
    case vaSingle: return FStream->ReadSingle();
    case vaDate: return FStream->ReadDouble();
    // Currency is stored in ten-thousandths: 12345 gives 1.2345.
    case vaCurrency: return static_cast<long double>(FStream->ReadInt64()) / 10000.0L;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    // The type byte is given back first, because ReadInt64 reads it again to learn the width.
    case vaInt64: FStream->Seek(-1, soCurrent); return static_cast<long double>(ReadInt64());
    default:
      FStream->Seek(-1, soCurrent);
      SkipValue();
      throw EReadError("Invalid property value");
  }
}

// These four accept whatever ReadFloat does and check the range of their own type before the cast.
float TReader::ReadSingle() { return static_cast<float>(CheckedFloat(ReadFloat(), ftSingle)); }
double TReader::ReadDouble() { return static_cast<double>(CheckedFloat(ReadFloat(), ftDouble)); }
double TReader::ReadCurrency() { return static_cast<double>(CheckedFloat(ReadFloat(), ftCurr)); }
double TReader::ReadDate() { return static_cast<double>(CheckedFloat(ReadFloat(), ftDateTime)); }

// Each of the stored forms comes out as UTF-8: the two single-byte forms are converted from code
// page 1252, the wide form from UTF-16, and the UTF-8 form is taken as it is.
std::string TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: {
      const uint8_t n = ReadByte();
      return Cp1252ToUtf8(FStream->ReadString(n));
    }
    case vaLString: {
      const int32_t n = FStream->ReadInteger();
      // The count is signed in the stream; a negative one can come only from damage and must not
      // reach ReadString.
      if (n < 0) throw EReadError("Invalid property value");
      return Cp1252ToUtf8(FStream->ReadString(n));
    }
    case vaWString: {
      const int32_t n = FStream->ReadInteger();
      if (n < 0) throw EReadError("Invalid property value");
      // A damaged count must not reserve more than the stream holds.
      if (2 * int64_t(n) > Remaining(FStream)) throw EReadError("Stream read error");
      std::u16string w;
      w.reserve(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) w += static_cast<char16_t>(FStream->ReadWord());
      return Utf16ToUtf8(w);
    }
    case vaUTF8String: {
      const int32_t n = FStream->ReadInteger();
      if (n < 0) throw EReadError("Invalid property value");
      return FStream->ReadString(n);
    }
    default:
      FStream->Seek(-1, soCurrent);
      SkipValue();
      throw EReadError("Invalid property value");
  }
}

std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default:
      FStream->Seek(-1, soCurrent);
      SkipValue();
      throw EReadError("Invalid property value");
  }
}

// Bit numbers count from the enumeration's lowest value: with MinValue 1, a member of value 3 sets
// bit 2.
uint64_t TReader::ReadSet(const TEnumInfo& Info) {
  CheckValue(vaSet);
  uint64_t bits = 0;
  std::string bad;
  for (;;) {
    const std::string name = ReadStr();
    if (name.empty()) break;
    int64_t v;
    const bool known = Info.ValueOf(name, v) && v - Info.MinValue >= 0 && v - Info.MinValue < 64;
    if (known) bits |= uint64_t(1) << (v - Info.MinValue);
    else if (bad.empty()) bad = name;
  }
  if (!bad.empty()) throw EReadError("Invalid property value");
  return bits;
}

void TReader::SkipSetBody() {
  while (!ReadStr().empty()) {
  }
}

// A property is a name followed by one value, so skipping needs no knowledge of the property
// itself.
void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

// Moves past one value of any type using nothing but its encoding. ReadProperty depends on this to
// recover after an error, so a value type added to the writer needs its size here as well.
void TReader::SkipValue() {
  const TValueType v = ReadValue();
  TDepth depth(FNesting);
  if (depth.TooDeep()) throw EReadError(kTooDeep);
  switch (v) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue();
      // The loop stops in front of the end mark; this consumes it.
      ReadListEnd();
      return;
    case vaInt8: FStream->Seek(1, soCurrent); return;
    case vaInt16: FStream->Seek(2, soCurrent); return;
    case vaInt32:
    case vaSingle: FStream->Seek(4, soCurrent); return;
    case vaInt64:
    case vaCurrency:
    case vaDate: FStream->Seek(8, soCurrent); return;
    // An extended float takes ten bytes in the stream, whatever size long double has in memory.
    case vaExtended: FStream->Seek(10, soCurrent); return;
    case vaString:
    // Both forms are one length byte and that many bytes, so ReadStr covers them.
    case vaIdent: ReadStr(); return;
    case vaBinary:
    case vaLString:
    case vaUTF8String: {
      const int32_t n = FStream->ReadInteger();
      // The count is checked before seeking, since a negative one would move backwards and a large
      // one past the end. Position is 64 bits wide, so the sum does not overflow.
      if (n < 0 || FStream->Position() + n > FStream->Size()) throw EReadError("Stream read error");
      FStream->Seek(n, soCurrent);
      return;
    }
    case vaWString: {
      const int32_t n = FStream->ReadInteger();
      // The count is in two-byte units and is widened before doubling; a 32-bit product could
      // overflow for a damaged count.
      if (n < 0 || FStream->Position() + 2 * int64_t(n) > FStream->Size()) throw EReadError("Stream read error");
      FStream->Seek(2 * int64_t(n), soCurrent);
      return;
    }
    case vaSet: SkipSetBody(); return;
    case vaCollection:
      while (!EndOfList()) {
        const TValueType n = NextValue();
        // A collection item may open with its index.
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) SkipValue();
        ReadListBegin();
        while (!EndOfList()) SkipProperty();
        ReadListEnd();
      }
      ReadListEnd();
      return;
    default: throw EReadError("Invalid stream format");
  }
}

// SkipHeader is false when the caller has already read the prefix and both names, as ReadComponent
// has. The children are skipped with their headers.
void TReader::SkipComponent(bool SkipHeader) {
  TDepth depth(FNesting);
  if (depth.TooDeep()) throw EReadError(kTooDeep);
  if (SkipHeader) {
    int flags, pos;
    ReadPrefix(flags, pos);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) SkipProperty();
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

// The answer tells the caller whether to go on. Without an OnError handler it is false, so each
// error ends the load.
bool TReader::Error(const std::string& Message) {
  bool handled = false;
  if (OnError) OnError(this, Message, handled);
  return handled;
}

// DefineObjectProperties calls this for each property the object defines, and only the one named
// in FPropName reads from the stream. Once it is found the later calls do nothing.
void TReader::DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc, bool) {
  if (FDefinedFound || !ReadData || !SameName(Name, FPropName)) return;
  ReadData(this);
  FDefinedFound = true;  // marks the property as found
}

void TReader::DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc, bool) {
  if (FDefinedFound || !ReadData || !SameName(Name, FPropName)) return;
  CheckValue(vaBinary);
  const int32_t n = FStream->ReadInteger();
  // The count is checked against what the stream still holds before any memory is set aside for
  // it.
  if (n < 0) throw EReadError("Invalid property value");
  if (n > Remaining(FStream)) throw EReadError("Stream read error");
  FDefinedFound = true;
  // Bytes already in memory are read where they are: a large property (a
  // series of a million points) is not copied first.
  if (auto* memory = dynamic_cast<TMemoryStream*>(FStream)) {
    const int64_t at = FStream->Position();
    // The view points into the stream's own memory, so it is valid only during the ReadData call
    // and the callback must not keep it.
    TBytesView view(memory->Memory() + at, n);
    // Moved past the data before the callback runs, so the reader is in step however many of the n
    // bytes the callback takes.
    FStream->SetPosition(at + n);
    ReadData(&view);
    return;
  }
  // Any other stream is read into a copy. That also confines the callback to its n bytes, as the
  // view does in the case above.
  TMemoryStream data;
  if (n > 0) {
    data.SetSize(n);
    ReadBytes(data.Memory(), n);
  }
  data.SetPosition(0);
  ReadData(&data);
}

// The registered classes are asked first and the event only when they do not know the name. The
// result is not null, as failure throws.
TClass TReader::FindComponentClass(const std::string& ClassName) {
  TClass c = GetClass(ClassName);
  if (!c && OnFindComponentClass) OnFindComponentClass(this, ClassName, c);
  if (!c) throw EClassNotFound("Class " + ClassName + " not found");
  return c;
}

void TReader::ReadProperty(TObject* Instance) {
  const std::string fullName = ReadStr();
  // Remembered so that a failure at any point, even halfway through a nested value, can return
  // here and skip the value as a whole.
  const int64_t valueStart = FStream->Position();
  try {
    // Walk the dotted path through sub-objects.
    TObject* target = Instance;
    std::string rest = fullName;
    for (;;) {
      // For "Font.Size" the first round takes "Font" as head, moves target to that object and
      // leaves "Size" in rest, which holds no dot and ends the loop.
      const size_t dot = rest.find('.');
      if (dot == std::string::npos) break;
      const std::string head = rest.substr(0, dot);
      rest = rest.substr(dot + 1);
      const TPropInfo* p = GetPropInfo(target, head);
      // Each step has to be a class property whose object exists and has class information;
      // otherwise the path leads nowhere and the property is reported as missing.
      TObject* obj = (p && p->Kind == tkClass && p->GetObj) ? p->GetObj(target) : nullptr;
      if (!obj || !GetClassInfo(obj)) throw EReadError("Property " + fullName + " does not exist");
      target = obj;
    }
    // Defined properties first, then the published ones.
    FPropName = rest;
    FDefinedFound = false;
    // The object announces its defined properties through the DefineProperty methods above, and
    // the one matching FPropName reads the value on the way. FDefinedFound tells afterwards
    // whether one did.
    DefineObjectProperties(target, this);
    const bool defined = FDefinedFound;
    FDefinedFound = false;
    FPropName.clear();
    if (defined) return;
    const TPropInfo* p = GetPropInfo(target, rest);
    if (!p) throw EReadError("Property " + fullName + " does not exist");
    ReadPropValue(target, *p);
  } catch (const Exception& e) {
    // The search state is cleared here too, since the exception may have come from inside a
    // defined property.
    FDefinedFound = false;
    FPropName.clear();
    // A property that cannot be set is skipped whole, so that the reader stays
    // in step with the stream; OnError may then let the load go on.
    FStream->SetPosition(valueStart);
    SkipValue();
    if (!Error(e.Message())) throw;
  }
}

// Reads the value in the form the kind of property calls for and passes it to the setter. Errors
// are thrown without tidying the stream, because ReadProperty goes back to the start of the value
// and skips it.
void TReader::ReadPropValue(TObject* Instance, const TPropInfo& Prop) {
  switch (Prop.Kind) {
    case tkInteger:
    case tkInt64: {
      int64_t v;
      const TValueType t = NextValue();
      // An identifier stands for a named constant and can be read only when the property has a
      // table that knows it.
      if (t == vaIdent) {
        const std::string ident = ReadIdent();
        if (!Prop.Idents || !Prop.Idents->FromIdent || !Prop.Idents->FromIdent(ident, v))
          throw EReadError("Invalid property value");
      } else {
        v = ReadInt64();
      }
      // 32-bit properties accept unsigned values too (colours and masks are
      // written as such) and keep their bit pattern.
      if (Prop.Kind == tkInteger && (v < INT32_MIN || v > UINT32_MAX)) throw EReadError("Invalid property value");
      if (!Prop.SetOrd) throw EReadError("Property " + Prop.Name + " is read-only");
      // For 32-bit properties 4294967295 becomes the pattern 0xFFFFFFFF and so -1, the same as a
      // stored -1.
      Prop.SetOrd(Instance, Prop.Kind == tkInteger ? static_cast<int32_t>(static_cast<uint32_t>(v)) : v);
      return;
    }
    case tkChar: {
      const char c = ReadChar();
      if (!Prop.SetOrd) throw EReadError("Property " + Prop.Name + " is read-only");
      // Through unsigned char, so that characters above 127 arrive as 128 to 255 and not as
      // negative numbers.
      Prop.SetOrd(Instance, static_cast<unsigned char>(c));
      return;
    }
    case tkEnumeration: {
      int64_t v;
      const std::string ident = ReadIdent();
      if (!Prop.Enum->ValueOf(ident, v)) throw EReadError("Invalid property value");
      if (!Prop.SetOrd) throw EReadError("Property " + Prop.Name + " is read-only");
      Prop.SetOrd(Instance, v);
      return;
    }
    case tkSet: {
      const uint64_t bits = ReadSet(*Prop.Enum);
      if (!Prop.SetOrd) throw EReadError("Property " + Prop.Name + " is read-only");
      Prop.SetOrd(Instance, static_cast<int64_t>(bits));
      return;
    }
    case tkFloat: {
      const long double v = CheckedFloat(ReadFloat(), Prop.FloatType);
      if (!Prop.SetFloat) throw EReadError("Property " + Prop.Name + " is read-only");
      Prop.SetFloat(Instance, v);
      return;
    }
    case tkString: {
      const std::string s = ReadString();
      if (!Prop.SetStr) throw EReadError("Property " + Prop.Name + " is read-only");
      Prop.SetStr(Instance, s);
      return;
    }
    case tkMethod: {
      const std::string name = ReadIdent();
      // An event handler written as nil clears the handler.
      if (name == "nil" || name == "Null") {
        if (Prop.SetMethod) Prop.SetMethod(Instance, std::any());
        return;
      }
      // The root is asked first. OnFindMethod then sees the result and may change both the address
      // and the error flag, so it can supply a handler, refuse one or let a missing one pass.
      std::any address = FRoot ? FRoot->MethodAddress(name) : std::any();
      bool error = !address.has_value();
      if (OnFindMethod) OnFindMethod(this, name, address, error);
      if (error) throw EReadError("Method '" + name + "' not found");
      if (address.has_value() && Prop.SetMethod) Prop.SetMethod(Instance, address);
      return;
    }
    case tkClass: {
      // The type of the stored value decides what follows: a collection is read into the object
      // already there, nil clears the property, and an identifier refers to a component.
      TObject* obj = Prop.GetObj ? Prop.GetObj(Instance) : nullptr;
      const TValueType t = NextValue();
      if (t == vaCollection) {
        auto* coll = dynamic_cast<TCollection*>(obj);
        if (!coll) throw EReadError("Invalid property value");
        ReadCollection(coll);
        return;
      }
      if (t == vaNil) {
        ReadValue();
        if (Prop.SetObj) Prop.SetObj(Instance, nullptr);
        return;
      }
      if (t == vaIdent) {
        // The entry made below also records the collection items being read at this moment, by
        // which ReadCollection can tell whether a reference belongs to an item it is about to
        // free.
        const std::string name = ReadIdent();
        if (!Prop.SetObj) throw EReadError("Property " + Prop.Name + " is read-only");
        // A reference to another component by name: resolved once the whole
        // stream is read, as the component may come later in it.
        FFixups.push_back({Instance, &Prop, name, FItems});
        return;
      }
      throw EReadError("Invalid property value");
    }
    default: throw EReadError("Invalid property value");
  }
}

// Fills a collection that already exists, replacing its contents. TReader recurses through
// ReadProperty for collections inside items, so the nesting is counted here.
void TReader::ReadCollection(TCollection* Collection) {
  TDepth depth(FNesting);
  if (depth.TooDeep()) throw EReadError(kTooDeep);
  CheckValue(vaCollection);
  // Items read before (the property stored twice) go with Clear below, and
  // with them the references read for them.
  std::vector<TObject*> old;
  for (int i = 0; i < Collection->Count(); ++i) old.push_back(Collection->Items(i));
  if (!old.empty())
    FFixups.erase(std::remove_if(FFixups.begin(), FFixups.end(),
                                 [&old](const TFixup& f) {
                                   // The whole chain of enclosing items is compared, because
                                   // freeing an outer item also ends the items of collections
                                   // within it.
                                   for (TObject* item : f.Items)
                                     if (std::find(old.begin(), old.end(), item) != old.end()) return true;
                                   return false;
                                 }),
                  FFixups.end());
  // An exception may leave items on the stack at this level or deeper; cutting back to this size
  // removes them all.
  const size_t itemLevel = FItems.size();
  Collection->BeginUpdate();
  try {
    Collection->Clear();
    while (!EndOfList()) {
      const TValueType n = NextValue();
      if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();  // item order of inherited streams
      TCollectionItem* item = Collection->Add();
      // On the stack while its properties are read, so that references found in them are recorded
      // with this item.
      FItems.push_back(item);
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
      FItems.pop_back();
    }
    ReadListEnd();
  } catch (...) {
    FItems.resize(itemLevel);
    // EndUpdate has to match BeginUpdate on the failing path too, or the collection would stay in
    // its updating state.
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

// Takes over after the header, which ReadComponent or ReadRootComponent has read: first the
// properties up to their end mark, then the children.
void TReader::ReadData(TComponent* Instance) {
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  ReadChildren(Instance);
}

// While the children are read, FParent and FOwner are those that Instance names for them, with the
// root as owner when it names none. Both are put back even after an exception, since the caller
// goes on to read siblings.
void TReader::ReadChildren(TComponent* Instance) {
  TComponent* oldParent = FParent;
  TComponent* oldOwner = FOwner;
  FParent = Instance->GetChildParent();
  FOwner = Instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    FParent = oldParent;
    FOwner = oldOwner;
    throw;
  }
  FParent = oldParent;
  FOwner = oldOwner;
}

// Reads one component with its whole subtree. The component is the one passed in, or an inherited
// one found by name in the owner, or a new one. Null means that it was skipped after an error the
// handler accepted.
TComponent* TReader::ReadComponent(TComponent* Component) {
  TDepth depth(FNesting);
  if (depth.TooDeep()) throw EReadError(kTooDeep);
  int flags, pos;
  ReadPrefix(flags, pos);
  const std::string className = ReadStr();
  const std::string name = ReadStr();
  TComponent* result = Component;
  bool created = false;
  if (!result && (flags & ffInherited) && FOwner) {
    result = FOwner->FindComponent(name);
    // One being read, or one above the parent, would become its own parent.
    bool cycle = result && std::find(FReading.begin(), FReading.end(), result) != FReading.end();
    int steps = 0;
    // The step bound guards against a parent chain that loops in a damaged
    // object tree.
    for (TComponent* p = FParent; result && p && !cycle && ++steps < 100000; p = p->GetParentComponent())
      cycle = p == result;
    if (cycle) {
      if (!Error("Invalid stream format: " + name + " would contain itself")) throw EReadError("Invalid stream format");
      // The header is already consumed, so only the properties and children are skipped, which
      // leaves the stream at the next sibling.
      SkipComponent(false);
      return nullptr;
    }
  }
  // Also reached by an inherited component that the owner does not have; it is then created like
  // any other.
  if (!result) {
    TClass cls = nullptr;
    try {
      cls = FindComponentClass(className);
      if (!cls->CreateComponent) throw EReadError("Class " + className + " is not a component class");
    } catch (const Exception& e) {
      if (!Error(e.Message())) throw;
      SkipComponent(false);
      return nullptr;
    }
    result = CreateComponentOfClass(cls, FOwner);
    // Remembered because only a component made here may be deleted when reading fails; one passed
    // in or found belongs to someone else.
    created = true;
  }
  try {
    result->SetLoadingState(true);
    // An inherited component was found by this very name and keeps it.
    if (!(flags & ffInherited) && !name.empty()) {
      try {
        result->SetName(name);
      } catch (const EComponentError& e) {
        if (!Error(e.Message())) throw;
        // Keep reading under a free name; one that is no name stays unnamed.
        for (int i = 1; IsValidIdent(name); ++i) {
          // With "Button1" taken this tries "Button1_1", then "Button1_2", until the owner knows
          // no such component.
          const std::string alt = name + "_" + std::to_string(i);
          if (!result->Owner() || !result->Owner()->FindComponent(alt)) {
            result->SetName(alt);
            break;
          }
        }
      }
    }
    // A component can come up more than once in a load; a single entry means a single Loaded call
    // and a single watch.
    if (std::find(FLoaded.begin(), FLoaded.end(), result) == FLoaded.end()) {
      FLoaded.push_back(result);
      Watch(result);
    }
    result->SetReadingState(true);
    // An existing component that already has the right parent is not attached again.
    if (created || result->GetParentComponent() != FParent) result->SetParentComponent(FParent);
    // Comes after the parent is set, since the order is one among that parent's children.
    if ((flags & ffChildPos) && FParent) FParent->SetChildOrder(result, pos);
    FReading.push_back(result);
    result->ReadState(this);
    FReading.pop_back();
  } catch (...) {
    // Removed by value and not popped: the exception may have come before the push, when the last
    // entry belongs to the enclosing component.
    FReading.erase(std::remove(FReading.begin(), FReading.end(), result), FReading.end());
    // Freeing it takes its entries out of the lists (and a control's child controls with it).
    if (created) delete result;
    throw;
  }
  return result;
}

// Runs after the whole stream is read, when each name that can be found exists. Plain names are
// looked up in the root; in a dotted name the first part gives the owner and the rest the
// component in it.
void TReader::DoFixups() {
  // By index: an instance turns nil when a setter frees its component.
  for (size_t i = 0; i < FFixups.size(); ++i) {
    const TFixup f = FFixups[i];
    if (!f.Instance) continue;
    TComponent* target = nullptr;
    const size_t dot = f.Name.find('.');
    if (dot == std::string::npos) {
      // "Owner" is what ComponentRefName writes for a root without a name, so it has to lead back
      // to the root.
      if (FRoot && (SameName(f.Name, FRoot->Name()) || SameName(f.Name, "Owner"))) target = FRoot;
      else if (FRoot) target = FRoot->FindComponent(f.Name);
    } else if (FRoot) {
      const std::string owner = f.Name.substr(0, dot), rest = f.Name.substr(dot + 1);
      TComponent* o = SameName(owner, FRoot->Name()) ? FRoot : FRoot->FindComponent(owner);
      // An owner that is not within the root may stand beside it, so the root's own owner is
      // searched next.
      if (!o && FRoot->Owner()) o = FRoot->Owner()->FindComponent(owner);
      if (o) target = o->FindComponent(rest);
    }
    if (!target) continue;  // an unresolved reference stays unset; the load goes on
    try {
      f.Prop->SetObj(f.Instance, target);
    } catch (const Exception& e) {
      if (!Error(e.Message())) throw;
    }
  }
  FFixups.clear();
}

void TReader::FinishLoading() {
  // By index: an entry turns nil when Loaded frees its component.
  for (size_t i = 0; i < FLoaded.size(); ++i)
    // Every component leaves the reading state before any Loaded runs: a
    // Loaded handler may touch its siblings and must find them complete.
    if (FLoaded[i]) FLoaded[i]->SetReadingState(false);
  for (size_t i = 0; i < FLoaded.size(); ++i)
    if (FLoaded[i]) FLoaded[i]->Loaded();
  // The watch is taken off before FLoaded is cleared, as it finds the components through that
  // list.
  UnwatchAll();
  FLoaded.clear();
}

// The order is: signature and header, find or create the root, read its state with all children,
// set the references, then call Loaded. On failure the states are taken back, and a root created
// here is deleted while one passed in survives.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  int flags, pos;
  ReadPrefix(flags, pos);
  const std::string className = ReadStr();
  const std::string name = ReadStr();
  bool created = false;
  if (!Root) {
    TClass cls = FindComponentClass(className);
    Root = CreateComponentOfClass(cls, nullptr);
    created = true;
  }
  try {
    // A root in the designer keeps the name it has there, and an equal name is not set again.
    if (!Root->ComponentState().Contains(csDesigning) && !name.empty() && name != Root->Name()) {
      try {
        Root->SetName(name);
      } catch (const EComponentError&) {
        // A sibling has that name: the root keeps its own.
      }
    }
    // The root stands as lookup scope, owner and parent for the components at the top level;
    // ReadChildren changes the last two further down.
    FRoot = Root;
    FLookupRoot = Root;
    FOwner = Root;
    FParent = Root;
    Root->SetLoadingState(true);
    Root->SetReadingState(true);
    FLoaded.push_back(Root);
    Watch(Root);
    FReading.push_back(Root);
    Root->ReadState(this);
    FReading.pop_back();
    // References are set before FinishLoading, so that Loaded handlers already find them in place.
    DoFixups();
    FinishLoading();
  } catch (...) {
    // Null entries are components freed in the meantime. The rest leave both states, as they may
    // live on in a root that the caller owns.
    for (TComponent* c : FLoaded) {
      if (!c) continue;
      c->SetReadingState(false);
      c->SetLoadingState(false);
    }
    UnwatchAll();
    FLoaded.clear();
    FFixups.clear();
    FReading.clear();
    FItems.clear();
    // Last, because the loop above and UnwatchAll still touch the components that go with the
    // root.
    if (created) delete Root;
    throw;
  }
  return Root;
}

// ---------------------------------------------------------------------------
// Convenience

TComponent* ReadComponentFromStream(TStream& Stream, TComponent* Instance) {
  TReader reader(&Stream);
  return reader.ReadRootComponent(Instance);
}

void WriteComponentToStream(TStream& Stream, TComponent* Instance) {
  TWriter writer(&Stream);
  writer.WriteRootComponent(Instance);
}

// Goes through the binary form, so there is a single routine that decides what is stored. The
// position is set back to 0 because the conversion reads from where the stream stands.
std::string ComponentToText(TComponent* Instance) {
  TMemoryStream bin;
  WriteComponentToStream(bin, Instance);
  bin.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(bin, text);
  return text.DataString();
}

// The reverse way: the text becomes a binary stream, which is rewound and loaded like any other.
// An error in the text is thrown before Instance is touched.
TComponent* TextToComponent(const std::string& Text, TComponent* Instance) {
  TStringStream text(Text);
  TMemoryStream bin;
  ObjectTextToBinary(text, bin);
  bin.SetPosition(0);
  return ReadComponentFromStream(bin, Instance);
}

// ---------------------------------------------------------------------------
// The value tree shared by the two conversions

namespace {

// Declared ahead because the node types contain each other: an item has named nodes, and a node
// has items. The vectors make this possible, as they can name a type that is not complete yet.
struct TNode;
struct TNamedNode;

// HasOrder keeps an item without an index apart from one with index 0, so a conversion does not
// add or lose one.
struct TItemNode {
  bool HasOrder = false;
  int64_t Order = 0;
  std::vector<TNamedNode> Props;
};

// Type decides which of the other members counts; the rest keep their initial values. For the
// types that are a value in themselves, such as true or nil, Type is all there is.
struct TNode {
  TValueType Type = vaNull;
  int64_t Int = 0;          // integers; currency in ten-thousandths
  long double Float = 0;    // extended, single, date
  std::string Str;          // strings (UTF-8), idents, binary bytes
  std::vector<TNode> List;  // vaList
  std::vector<std::string> Set;
  std::vector<TItemNode> Items;  // vaCollection
};

struct TNamedNode {
  std::string Name;
  TNode Value;
};

// Flags holds the low four bits of the prefix byte. Pos has meaning only when they include
// ffChildPos.
struct TObjNode {
  int Flags = 0;
  int64_t Pos = 0;
  std::string ClassName, Name;
  std::vector<TNamedNode> Props;
  std::vector<TObjNode> Children;
};

// -- binary -> tree

class TBinParser {
public:
  // The TReader serves here for its decoding alone. No component is created and no class looked
  // up, so streams of unknown classes can be converted.
  explicit TBinParser(TStream& s) : R(&s) {}

  // Expects the stream just after the signature, or at a child. It reads the layout of
  // TWriter::WriteData: prefix, class, name, properties, end mark, children, end mark.
  TObjNode Object() {
    TDepth depth(Depth);
    if (depth.TooDeep()) throw EReadError(kTooDeep);
    TObjNode o;
    int flags, pos;
    R.ReadPrefix(flags, pos);
    o.Flags = flags;
    o.Pos = pos;
    o.ClassName = R.ReadStr();
    o.Name = R.ReadStr();
    while (!R.EndOfList()) o.Props.push_back(Prop());
    R.ReadListEnd();
    while (!R.EndOfList()) o.Children.push_back(Object());
    R.ReadListEnd();
    return o;
  }

private:
  TNamedNode Prop() {
    TNamedNode p;
    p.Name = R.ReadStr();
    p.Value = Value();
    return p;
  }

  TNode Value() {
    // Objects and values share one counter, so a mixture of both kinds of nesting is limited as
    // well.
    TDepth depth(Depth);
    if (depth.TooDeep()) throw EReadError(kTooDeep);
    TNode n;
    TStream* s = R.Stream();
    // Only peeked at. ReadInt64 and ReadString want the type byte still in the stream, while the
    // branches that decode by hand consume it with ReadValue first.
    n.Type = R.NextValue();
    switch (n.Type) {
      case vaList:
        R.ReadValue();
        while (!R.EndOfList()) n.List.push_back(Value());
        R.ReadListEnd();
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64: n.Int = R.ReadInt64(); break;
      case vaExtended:
      case vaSingle:
      case vaDate:
        R.ReadValue();
        n.Float = n.Type == vaExtended ? s->ReadExtended()
                  : n.Type == vaSingle ? static_cast<long double>(s->ReadSingle())
                                       : static_cast<long double>(s->ReadDouble());
        break;
      case vaCurrency:
        R.ReadValue();
        // Kept as the stored integer, so a conversion to text and back goes through no rounding.
        n.Int = s->ReadInt64();
        break;
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: n.Str = R.ReadString(); break;
      case vaIdent:
        R.ReadValue();
        n.Str = R.ReadStr();
        break;
      case vaNull:
      case vaFalse:
      case vaTrue:
      case vaNil: R.ReadValue(); break;
      case vaBinary: {
        R.ReadValue();
        const int32_t len = s->ReadInteger();
        // A damaged length is refused before that many bytes are asked for.
        if (len < 0 || s->Position() + len > s->Size()) throw EReadError("Stream read error");
        n.Str = s->ReadString(len);
        break;
      }
      case vaSet:
        R.ReadValue();
        for (;;) {
          std::string e = R.ReadStr();
          if (e.empty()) break;
          n.Set.push_back(e);
        }
        break;
      case vaCollection:
        R.ReadValue();
        while (!R.EndOfList()) {
          TItemNode item;
          const TValueType t = R.NextValue();
          // The index is optional, and a list start has a different type byte, so one look ahead
          // tells them apart.
          if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
            item.HasOrder = true;
            item.Order = R.ReadInt64();
          }
          R.ReadListBegin();
          while (!R.EndOfList()) item.Props.push_back(Prop());
          R.ReadListEnd();
          n.Items.push_back(std::move(item));
        }
        R.ReadListEnd();
        break;
      default: throw EReadError("Invalid stream format");
    }
    return n;
  }

  TReader R;
  int Depth = 0;
};

// -- tree -> binary

class TBinWriter {
public:
  explicit TBinWriter(TStream& s) : W(&s) {}

  // Mirrors TBinParser::Object step for step. The signature is not written here, since children
  // come through this method too.
  void Object(const TObjNode& o) {
    W.WritePrefix(o.Flags, static_cast<int>(o.Pos));
    W.WriteStr(o.ClassName);
    W.WriteStr(o.Name);
    for (const auto& p : o.Props) Prop(p);
    W.WriteListEnd();
    for (const auto& c : o.Children) Object(c);
    W.WriteListEnd();
  }
  TWriter W;

private:
  void Prop(const TNamedNode& p) {
    // The tree holds complete dotted names, so they are written as they are, without the path that
    // WritePropName adds.
    W.WriteStr(p.Name);
    Value(p.Value);
  }
  void Value(const TNode& n) {
    TStream* s = W.Stream();
    switch (n.Type) {
      case vaList:
        W.WriteListBegin();
        for (const auto& v : n.List) Value(v);
        W.WriteListEnd();
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      // The width is chosen anew from the value, so a 5 read as a 32-bit integer is written as an
      // 8-bit one; readers take either.
      case vaInt64: W.WriteInteger(n.Int); break;
      case vaExtended: W.WriteFloat(n.Float); break;
      case vaSingle: W.WriteSingle(static_cast<float>(n.Float)); break;
      case vaDate: W.WriteDate(static_cast<double>(n.Float)); break;
      case vaCurrency:
        W.WriteValue(vaCurrency);
        // The raw ten-thousandths are written, as WriteCurrency would multiply once more.
        s->WriteInt64(n.Int);
        break;
      case vaString:
      // Short, long or wide is decided again from the text itself, and the type in the node does
      // not bind it.
      case vaLString: W.WriteString(n.Str); break;
      case vaWString: W.WriteWideString(n.Str); break;
      case vaUTF8String: W.WriteUTF8Str(n.Str); break;
      case vaIdent: W.WriteIdent(n.Str); break;
      case vaNull:
      case vaFalse:
      case vaTrue:
      case vaNil: W.WriteValue(n.Type); break;
      case vaBinary:
        W.WriteValue(vaBinary);
        s->WriteInteger(static_cast<int32_t>(n.Str.size()));
        s->WriteString(n.Str);
        break;
      case vaSet:
        W.WriteValue(vaSet);
        // An empty name closes the set, which is how ReadSet and SkipSetBody find its end.
        for (const auto& e : n.Set) W.WriteStr(e);
        W.WriteStr("");
        break;
      case vaCollection:
        W.WriteValue(vaCollection);
        for (const auto& item : n.Items) {
          if (item.HasOrder) W.WriteInteger(item.Order);
          W.WriteListBegin();
          for (const auto& p : item.Props) Prop(p);
          W.WriteListEnd();
        }
        W.WriteListEnd();
        break;
    }
  }
};

// -- tree -> text

class TTextWriter {
public:
  std::string Out;

  // Writes for example "object Button1: TButton [2]", then the properties and children two columns
  // further in, and "end" in the column of the first word. Without a name the class stands alone,
  // which the parser recognises by the missing colon.
  void Object(const TObjNode& o, int indent) {
    Pad(indent);
    Out += (o.Flags & ffInherited) ? "inherited " : (o.Flags & ffInline) ? "inline " : "object ";
    if (!o.Name.empty()) Out += o.Name + ": ";
    Out += o.ClassName;
    if (o.Flags & ffChildPos) Out += " [" + std::to_string(o.Pos) + "]";
    Out += "\n";
    for (const auto& p : o.Props) {
      Pad(indent + 2);
      Out += p.Name + " = ";
      Value(p.Value, indent + 2);
      Out += "\n";
    }
    for (const auto& c : o.Children) Object(c, indent + 2);
    Pad(indent);
    Out += "end\n";
  }

private:
  void Pad(int n) { Out.append(static_cast<size_t>(n), ' '); }

  // Text and codes alternate without a separator: a, line feed, b becomes 'a'#10'b'. The quote is
  // opened and closed as the kind of character changes, and a quote inside the text is doubled.
  void String(const std::string& s, int indent) {
    const std::vector<uint32_t> cps = Utf8CodePoints(s);
    if (cps.empty()) {
      Out += "''";
      return;
    }
    bool quoted = false;
    // Counts characters of the value, not of the output, so a piece full of #codes makes a longer
    // line.
    int lineLen = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
      // Long strings are broken into 64-character pieces joined by '+', the way
      // the text form writes them, so that reading them back joins them again.
      if (lineLen >= 64 && i < cps.size()) {
        if (quoted) Out += '\'';
        quoted = false;
        Out += " +\n";
        Pad(indent + 2);
        lineLen = 0;
      }
      const uint32_t cp = cps[i];
      // Printable ASCII goes inside quotes; every other character as #code.
      if (cp >= 32 && cp < 127) {
        if (!quoted) {
          Out += '\'';
          quoted = true;
        }
        if (cp == '\'') Out += "''";
        else Out += static_cast<char>(cp);
      } else {
        if (quoted) Out += '\'';
        quoted = false;
        Out += "#" + std::to_string(cp);
      }
      ++lineLen;
    }
    if (quoted) Out += '\'';
  }

  void Value(const TNode& n, int indent) {
    switch (n.Type) {
      case vaList:
        Out += "(";
        for (const auto& v : n.List) {
          Out += "\n";
          Pad(indent + 2);
          Value(v, indent + 2);
        }
        Out += ")";
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64: Out += std::to_string(n.Int); break;
      case vaExtended: Out += ShortFloatText(n.Float); break;
      // The suffixes s, d and c keep the type in the text; a float without one is an extended.
      // Without them a single would come back from the text as an extended.
      case vaSingle: Out += ShortFloatText(static_cast<float>(n.Float)) + "s"; break;
      case vaDate: Out += ShortFloatText(static_cast<double>(n.Float)) + "d"; break;
      case vaCurrency: {
        // Dividing rounds towards zero, so -5000 gives a whole part of 0 and loses its sign; the
        // format adds the minus for that case and prints "-0.5000c". 12345 becomes "1.2345c", with
        // the fraction always four digits wide.
        const int64_t whole = n.Int / 10000, frac = std::llabs(n.Int % 10000);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s%lld.%04lld", (n.Int < 0 && whole == 0) ? "-" : "",
                      static_cast<long long>(whole), static_cast<long long>(frac));
        Out += buf;
        Out += "c";
        break;
      }
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String: String(n.Str, indent); break;
      case vaIdent: Out += n.Str; break;
      case vaNull: Out += "Null"; break;
      case vaFalse: Out += "False"; break;
      case vaTrue: Out += "True"; break;
      case vaNil: Out += "nil"; break;
      case vaBinary: {
        static const char* hex = "0123456789ABCDEF";
        Out += "{";
        for (size_t i = 0; i < n.Str.size(); ++i) {
          // Binary data as hex, 32 bytes a line.
          if (i % 32 == 0) {
            Out += "\n";
            Pad(indent + 2);
          }
          // Unsigned, so that the shift gives 0 to 15 for bytes of 128 and up.
          const unsigned char b = static_cast<unsigned char>(n.Str[i]);
          Out += hex[b >> 4];
          Out += hex[b & 15];
        }
        Out += "}";
        break;
      }
      case vaSet:
        Out += "[";
        for (size_t i = 0; i < n.Set.size(); ++i) {
          if (i) Out += ", ";
          Out += n.Set[i];
        }
        Out += "]";
        break;
      case vaCollection:
        Out += "<";
        for (const auto& item : n.Items) {
          Out += "\n";
          Pad(indent + 2);
          Out += "item";
          if (item.HasOrder) Out += " [" + std::to_string(item.Order) + "]";
          Out += "\n";
          for (const auto& p : item.Props) {
            Pad(indent + 4);
            Out += p.Name + " = ";
            Value(p.Value, indent + 4);
            Out += "\n";
          }
          Pad(indent + 2);
          Out += "end";
        }
        Out += ">";
        break;
    }
  }
};

// -- text -> tree

class TTextParser {
public:
  // A recursive parser over the whole text: P is the place of the next character, each method
  // starts at P and leaves it after what it has read, and errors end the parse through Fail.
  explicit TTextParser(std::string text) : S(std::move(text)) {}

  TObjNode Object() {
    TDepth depth(Depth);
    if (depth.TooDeep()) Fail("Objects nested too deeply");
    TObjNode o;
    const std::string kw = Ident();
    if (SameName(kw, "inherited")) o.Flags |= ffInherited;
    else if (SameName(kw, "inline")) o.Flags |= ffInline;
    else if (!SameName(kw, "object")) Fail("'object' expected");
    // The first word may be the name or the class; only a colon after it decides, as in "Button1:
    // TButton" against "TButton".
    std::string first = Ident();
    SkipBlanks();
    if (Peek() == ':') {
      ++P;
      o.Name = first;
      o.ClassName = Ident();
    } else {
      o.ClassName = first;
    }
    SkipBlanks();
    if (Peek() == '[') {
      ++P;
      o.Flags |= ffChildPos;
      o.Pos = Integer();
      // Checked here because the binary writer narrows the position to int.
      if (o.Pos < INT32_MIN || o.Pos > INT32_MAX) Fail("Integer out of range");
      Expect(']');
    }
    for (;;) {
      SkipBlanks();
      if (P >= S.size()) Fail("'end' expected");
      // The word has to be read to know what it starts. For a child object P goes back, as Object
      // reads the keyword itself; in this place the keywords cannot be property names.
      const size_t save = P;
      const std::string word = Ident();
      if (SameName(word, "end")) break;
      if (SameName(word, "object") || SameName(word, "inherited") || SameName(word, "inline")) {
        P = save;
        o.Children.push_back(Object());
        continue;
      }
      TNamedNode p;
      p.Name = word;
      Expect('=');
      p.Value = Value();
      o.Props.push_back(std::move(p));
    }
    return o;
  }

private:
  [[noreturn]] void Fail(const std::string& what) {
    // The line is counted from the start of the text only when an error occurs, which saves the
    // parser from keeping track of it.
    int line = 1;
    for (size_t i = 0; i < P && i < S.size(); ++i)
      if (S[i] == '\n') ++line;
    throw EParserError(what + " on line " + std::to_string(line));
  }
  // Gives '\0' at the end, which is no digit, letter or mark the grammar knows, so loops over Peek
  // stop there without a bounds test.
  char Peek() const { return P < S.size() ? S[P] : '\0'; }
  void SkipBlanks() {
    while (P < S.size() && static_cast<unsigned char>(S[P]) <= ' ') ++P;
  }
  void Expect(char c) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++P;
  }
  // The dot belongs to identifiers, so a path such as "Font.Size" or a reference such as
  // "Data1.Table1" is read as one word.
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
  std::string Ident() {
    SkipBlanks();
    const size_t b = P;
    if (!(std::isalpha(static_cast<unsigned char>(Peek())) || Peek() == '_')) Fail("Identifier expected");
    while (P < S.size() && IdentChar(S[P])) ++P;
    return S.substr(b, P - b);
  }
  int64_t Integer() {
    SkipBlanks();
    const size_t b = P;
    if (Peek() == '-' || Peek() == '+') ++P;
    const size_t digits = P;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) ++P;
    if (digits == P) Fail("Integer expected");
    // strtoll reports overflow through errno and does not clear it on success, so an old value
    // would look like an error.
    errno = 0;
    const int64_t v = std::strtoll(S.substr(b, P - b).c_str(), nullptr, 10);
    if (errno) Fail("Integer out of range");
    return v;
  }

  std::string StringPart() {
    // 'abc''d'#13#10'x' ... up to a character that continues neither.
    std::string r;
    for (;;) {
      if (Peek() == '\'') {
        ++P;
        for (;;) {
          // A quoted part has to end on its own line; longer strings are continued with '+'
          // outside the quotes.
          if (P >= S.size() || S[P] == '\n') Fail("Unterminated string");
          if (S[P] == '\'') {
            // Two quotes in a row are one quote of the text: 'it''s' gives it's.
            if (P + 1 < S.size() && S[P + 1] == '\'') {
              r += '\'';
              P += 2;
              continue;
            }
            ++P;
            break;
          }
          r += S[P++];
        }
      } else if (Peek() == '#') {
        ++P;
        // Codes are decimal or, after '$', hexadecimal: #65 and #$41 are both A.
        const bool hex = Peek() == '$';
        if (hex) ++P;
        const size_t b = P;
        while (hex ? std::isxdigit(static_cast<unsigned char>(Peek()))
                   : std::isdigit(static_cast<unsigned char>(Peek())))
          ++P;
        if (P == b) Fail("Character code expected");
        // Leading zeros aside, no code point needs more than seven digits.
        size_t first = b;
        while (first + 1 < P && S[first] == '0') ++first;
        const unsigned long long cp =
            P - first > 7 ? ~0ull : std::strtoull(S.substr(first, P - first).c_str(), nullptr, hex ? 16 : 10);
        // A code with too many digits was turned into the largest number above, so it fails here
        // too, without overflowing the conversion.
        if (cp > 0x10FFFF) Fail("Invalid character code");
        // The code is a Unicode code point and goes into the string as UTF-8, one to four bytes.
        AppendUtf8(r, static_cast<uint32_t>(cp));
      } else {
        break;
      }
    }
    return r;
  }

  TNode Value() {
    SkipBlanks();
    TNode n;
    const char c = Peek();
    if (c == '\'' || c == '#') {
      std::string s = StringPart();
      for (;;) {
        // Blanks are passed to look for a '+'. When there is none, P returns to the end of the
        // string, so what follows is read by the caller as usual.
        const size_t save = P;
        SkipBlanks();
        if (Peek() == '+') {
          ++P;
          SkipBlanks();
          if (Peek() == '\'' || Peek() == '#') {
            s += StringPart();
            continue;
          }
          Fail("String expected");
        }
        P = save;
        break;
      }
      std::string bytes;
      // The same choice as in TWriter::WriteString: up to 255 bytes in the code page make a short
      // string, more a long one, and text outside the code page a wide one. The text itself stays
      // UTF-8.
      n.Type = Utf8ToCp1252(s, bytes) ? (bytes.size() <= 255 ? vaString : vaLString) : vaWString;
      n.Str = s;
      return n;
    }
    if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) return Number();
    // Counted from here on, as strings and numbers above do not contain other values.
    TDepth depth(Depth);
    if (depth.TooDeep()) Fail("Values nested too deeply");
    if (c == '(') {
      ++P;
      n.Type = vaList;
      for (;;) {
        SkipBlanks();
        if (Peek() == ')') {
          ++P;
          break;
        }
        // At the end of the text Peek gives '\0', so the missing bracket is reported here by name.
        if (P >= S.size()) Fail("')' expected");
        n.List.push_back(Value());
      }
      return n;
    }
    if (c == '[') {
      ++P;
      n.Type = vaSet;
      SkipBlanks();
      // The empty set is handled apart because the loop below begins by demanding a member.
      if (Peek() == ']') {
        ++P;
        return n;
      }
      for (;;) {
        n.Set.push_back(Ident());
        SkipBlanks();
        if (Peek() == ',') {
          ++P;
          continue;
        }
        Expect(']');
        break;
      }
      return n;
    }
    if (c == '{') {
      ++P;
      n.Type = vaBinary;
      // Holds the first digit of a pair, or -1 when none is waiting. For "4F" it is 4, then the
      // byte 4 * 16 + 15 = 79 is added. Blanks may stand anywhere, so pairs can run across lines.
      int half = -1;
      for (;;) {
        SkipBlanks();
        const char h = Peek();
        if (h == '}') {
          ++P;
          break;
        }
        if (!std::isxdigit(static_cast<unsigned char>(h))) Fail("Hexadecimal digit expected");
        ++P;
        const int v = std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::toupper(h) - 'A' + 10);
        if (half < 0) half = v;
        else {
          n.Str += static_cast<char>(half * 16 + v);
          half = -1;
        }
      }
      // A digit without a partner is an error, since half a byte cannot be stored.
      if (half >= 0) Fail("Odd number of hexadecimal digits");
      return n;
    }
    if (c == '<') {
      ++P;
      n.Type = vaCollection;
      for (;;) {
        SkipBlanks();
        if (Peek() == '>') {
          ++P;
          break;
        }
        TItemNode item;
        // The index is accepted before the word "item" as well as after it; TTextWriter puts it
        // after.
        if (Peek() == '[') {
          ++P;
          item.HasOrder = true;
          item.Order = Integer();
          Expect(']');
        }
        if (!SameName(Ident(), "item")) Fail("'item' expected");
        SkipBlanks();
        if (Peek() == '[') {
          ++P;
          item.HasOrder = true;
          item.Order = Integer();
          Expect(']');
        }
        // An item is a list of properties up to "end". A nested collection in one of the values
        // consumes its own "end" inside Value.
        for (;;) {
          const std::string word = Ident();
          if (SameName(word, "end")) break;
          TNamedNode p;
          p.Name = word;
          Expect('=');
          p.Value = Value();
          item.Props.push_back(std::move(p));
        }
        n.Items.push_back(std::move(item));
      }
      return n;
    }
    // What is left is a word: one of the four with a type of their own, or an identifier such as a
    // constant, a method or a component reference.
    const std::string id = Ident();
    if (SameName(id, "False")) n.Type = vaFalse;
    else if (SameName(id, "True")) n.Type = vaTrue;
    else if (SameName(id, "nil")) n.Type = vaNil;
    else if (SameName(id, "Null")) n.Type = vaNull;
    else {
      n.Type = vaIdent;
      n.Str = id;
    }
    return n;
  }

  TNode Number() {
    TNode n;
    const size_t b = P;
    if (Peek() == '-' || Peek() == '+') ++P;
    if (Peek() == '$') {
      ++P;
      const size_t h = P;
      while (std::isxdigit(static_cast<unsigned char>(Peek()))) ++P;
      if (h == P) Fail("Number expected");
      size_t first = h;
      while (first + 1 < P && S[first] == '0') ++first;
      // Leading zeros are not counted here, and sixteen digits fill 64 bits.
      if (P - first > 16) Fail("Integer out of range");
      const uint64_t u = std::strtoull(S.substr(first, P - first).c_str(), nullptr, 16);
      // Up to eight hex digits are a 32-bit pattern ($FFFFFFFF is -1), as the
      // text form writes negative Integers; longer ones are 64-bit.
      int64_t v = (P - h) <= 8 ? static_cast<int32_t>(static_cast<uint32_t>(u)) : static_cast<int64_t>(u);
      // The width was judged with the leading zeros, so $FFFFFFFF is -1 while $0FFFFFFFF, with
      // nine digits, is 4294967295. A minus sign is applied to that result.
      if (S[b] == '-') {
        // The lowest 64-bit value has no positive counterpart, and negating it would overflow.
        if (v == INT64_MIN) Fail("Integer out of range");
        v = -v;
      }
      // The type only marks an integer here; TBinWriter picks the width from the value.
      n.Type = vaInt32;
      n.Int = v;
      return n;
    }
    bool isFloat = false;
    while (P < S.size()) {
      const char c = S[P];
      if (std::isdigit(static_cast<unsigned char>(c))) ++P;
      else if (c == '.') {
        isFloat = true;
        ++P;
      } else if ((c == 'E' || c == 'e') && P + 1 < S.size() &&
                 (std::isdigit(static_cast<unsigned char>(S[P + 1])) || S[P + 1] == '-' || S[P + 1] == '+')) {
        isFloat = true;
        // Passes the letter and the sign or digit after it together. An 'e' followed by anything
        // else is not an exponent and ends the number.
        P += 2;
      } else break;
    }
    std::string text = S.substr(b, P - b);
    if (text.empty() || text == "-" || text == "+") {
      // INF / NAN
      const size_t save = P;
      if (std::isalpha(static_cast<unsigned char>(Peek()))) {
        const std::string w = Ident();
        if (SameName(w, "INF") || SameName(w, "NAN")) {
          n.Type = vaExtended;
          n.Float = SameName(w, "NAN") ? NAN : (text == "-" ? -INFINITY : INFINITY);
          return n;
        }
      }
      P = save;
      Fail("Number expected");
    }
    const char suffix = static_cast<char>(std::tolower(static_cast<unsigned char>(Peek())));
    if (suffix == 's' || suffix == 'c' || suffix == 'd') {
      ++P;
      // A suffix makes the number a float even without a point: "5s" is a single, "5" an integer.
      isFloat = true;
    }
    if (!isFloat) {
      errno = 0;
      n.Int = std::strtoll(text.c_str(), nullptr, 10);
      if (errno) Fail("Integer out of range");
      n.Type = vaInt64;
      return n;
    }
    const long double v = TextFloat(text);
    if (suffix == 's') n.Type = vaSingle;
    else if (suffix == 'd') n.Type = vaDate;
    else if (suffix == 'c') {
      n.Type = vaCurrency;
      // Currency is a 64-bit integer of ten-thousandths.
      if (std::fabs(v * 10000.0L) >= 9223372036854775807.0L) Fail("Number out of range");
      // Rounded, since the decimal fraction may not be exact in binary: "1.2345c" has to give
      // 12345.
      n.Int = static_cast<int64_t>(std::llroundl(v * 10000.0L));
      return n;
    } else n.Type = vaExtended;
    // The range is checked for the type the suffix chose, because TBinWriter casts without a test:
    // 1e39 is fine as an extended but fails as a single.
    if (!FitsFloat(v, n.Type == vaSingle ? ftSingle : n.Type == vaDate ? ftDateTime : ftExtended))
      Fail("Number out of range");
    n.Float = v;
    return n;
  }

  // The number at the start of `text` (digits, point, exponent; never the
  // process locale's comma). Too large fails; too small reads as zero.
  long double TextFloat(const std::string& text) {
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars accepts a minus sign but not a plus.
    if (*b == '+') ++b;
    long double v = 0;
    const auto res = std::from_chars(b, e, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
      const size_t x = text.find_first_of("Ee");
      // from_chars reports too large and too small with the same code, so the sign of the exponent
      // decides: "1e5000" fails, "1e-5000" becomes zero.
      if (x == std::string::npos || x + 1 >= text.size() || text[x + 1] != '-') Fail("Number out of range");
      return text[0] == '-' ? -0.0L : 0.0L;
    }
    if (res.ec != std::errc()) Fail("Number expected");
    return v;
  }

  std::string S;
  size_t P = 0;
  int Depth = 0;
};

}  // namespace

// Reads one root component from the current position of Input. The signature is taken by a reader
// of its own; the parser then goes on from the same place, as readers take bytes straight from the
// stream and hold none back.
void ObjectBinaryToText(TStream& Input, TStream& Output) {
  TReader sig(&Input);
  sig.ReadSignature();
  TBinParser parser(Input);
  const TObjNode root = parser.Object();
  TTextWriter w;
  w.Object(root, 0);
  Output.WriteString(w.Out);
}

void ObjectTextToBinary(TStream& Input, TStream& Output) {
  std::string text;
  // Everything from the current position to the end is taken, so a caller that has just written
  // the text has to rewind first.
  const int64_t n = Input.Size() - Input.Position();
  if (n > 0) text = Input.ReadString(n);
  // A UTF-8 byte-order mark is not part of the text.
  // A UTF-8 byte order mark, as some editors write it.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  TTextParser parser(text);
  // The whole tree is built before anything is written, so a syntax error leaves Output untouched.
  const TObjNode root = parser.Object();
  TBinWriter w(Output);
  w.W.WriteSignature();
  w.Object(root);
}
