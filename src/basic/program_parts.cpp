// The parts of a compiled macro program (types, variables, functions, code) and their binary stream form.
#include "basic/program_parts.h"

#include <algorithm>

#include "basic/code_list.h"
#include "basic/errors.h"
#include "platform/rtl/positions.h"

// ---- Stream ---------------------------------------------------------------------

void TSBWriter::WriteInt(int32_t v) {
  // Shifted as unsigned and written low byte first, whatever the machine's own order: 258 becomes
  // the bytes 2, 1, 0, 0.
  const uint32_t u = static_cast<uint32_t>(v);
  const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                         static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
  FData.append(bytes, 4);
}

// The eight bytes go out as they lie in memory, so unlike WriteInt the order is the machine's.
void TSBWriter::WriteDouble(double v) { WriteBytes(&v, 8); }

void TSBWriter::WriteShortString(std::string_view s) {
  // Longer text is cut without notice, because the length goes into one byte ahead of the
  // characters.
  const std::size_t n = std::min<std::size_t>(s.size(), ShortStringMax);
  WriteByte(static_cast<uint8_t>(n));
  FData.append(s.data(), n);
}

void TSBWriter::WriteBytes(const void* data, std::size_t count) { FData.append(static_cast<const char*>(data), count); }

// Does not return, so the checks that call it need no exit of their own.
void TSBReader::Fail(const std::string& what) { throw EReadError("Compiled code is damaged: " + what); }

uint8_t TSBReader::ReadByte() {
  if (Remaining() < 1) Fail("unexpected end");
  return FData[FPos++];
}

int32_t TSBReader::ReadInt() {
  // The length is checked before anything is read, so a failed read leaves the position where it
  // was.
  if (Remaining() < 4) Fail("unexpected end");
  // Each byte is widened to unsigned first; a top byte of 128 or more shifted by 24 as int would
  // reach the sign bit.
  const uint32_t u = static_cast<uint32_t>(FData[FPos]) | (static_cast<uint32_t>(FData[FPos + 1]) << 8) |
                     (static_cast<uint32_t>(FData[FPos + 2]) << 16) | (static_cast<uint32_t>(FData[FPos + 3]) << 24);
  FPos += 4;
  return static_cast<int32_t>(u);
}

double TSBReader::ReadDouble() {
  double v;
  ReadBytes(&v, 8);
  return v;
}

std::string TSBReader::ReadShortString(int maxLength) {
  const uint8_t n = ReadByte();
  // The caller's limit is tested before the characters are taken, so an overlong name is refused,
  // not cut as the writer would do.
  if (n > maxLength) Fail("name too long");
  if (Remaining() < n) Fail("unexpected end");
  std::string s(reinterpret_cast<const char*>(FData + FPos), n);
  FPos += n;
  return s;
}

void TSBReader::ReadBytes(void* data, std::size_t count) {
  if (Remaining() < count) Fail("unexpected end");
  // With a count of 0 either pointer may be null, which memcpy does not allow.
  if (count) std::memcpy(data, FData + FPos, count);
  FPos += count;
}

void TSBReader::Skip(std::size_t count) {
  if (Remaining() < count) Fail("unexpected end");
  FPos += count;
}

int32_t TSBReader::ReadCount(std::size_t minRecordSize) {
  const int32_t n = ReadInt();
  if (n < 0) Fail("negative count");
  // Stops a damaged count before the caller allocates for it. With 26 bytes left and records of at
  // least 13, a count of 2 passes and 3 fails. Dividing avoids the overflow a product could have;
  // a record size of 0 turns the check off.
  if (minRecordSize && static_cast<std::size_t>(n) > Remaining() / minRecordSize) Fail("count beyond the stream");
  return n;
}

// ---- TSBField -----------------------------------------------------------------------

TSBField::TSBField(std::string_view name, int32_t dimension, const TSBType* type)
    : Name(CutName(name)), TypeIndex(type ? type->Index : 0), Dimension(dimension) {}

// The order has to match ReadFrom, as the stream carries no tags. An empty name makes the smallest
// record: 1 length byte and three 4-byte integers, 13 in all.
void TSBField::WriteTo(TSBWriter& w) const {
  w.WriteShortString(Name);
  w.WriteInt(Dimension);
  w.WriteInt(TypeIndex);
  w.WriteInt(FuncIndex);
}

void TSBField::ReadFrom(TSBReader& r) {
  Name = r.ReadShortString(NameMax);
  Dimension = r.ReadInt();
  TypeIndex = r.ReadInt();
  FuncIndex = r.ReadInt();
}

// ---- TSBType ------------------------------------------------------------------------

TSBType::TSBType(std::string_view name, const TSBType* base, TSBFuncList* functions, TSBTypeList* types, char typeCode)
    : Name(CutName(name)), TypeCode(typeCode), Size(TypeCodeSize(typeCode)), Types(types), Functions(functions) {
  // The base's members are copied, not referenced, so they keep their offsets at the front and new
  // fields follow. Members added to the base later do not show up here.
  if (base) {
    Size = base->Size;
    BaseIndex = base->Index;
    Fields = base->Fields;
    Methods = base->Methods;
  }
}

// The Types and Functions pointers are left alone: the copy goes on resolving indexes in its own
// lists.
void TSBType::Assign(const TSBType& other) {
  Name = other.Name;
  Index = other.Index;
  BaseIndex = other.BaseIndex;
  TypeCode = other.TypeCode;
  Size = other.Size;
  Fields = other.Fields;
  Methods = other.Methods;
}

void TSBType::ClearMembers() {
  // Size is not reset here; a caller that rebuilds the fields with AddField has to set it, or the
  // new sizes add to the old.
  Fields.clear();
  Methods.clear();
}

void TSBType::AddField(const TSBField& field) {
  Fields.push_back(field);
  // A field whose type cannot be found is added without any size, and FieldOffset likewise skips
  // it, so the two agree.
  const TSBType* t = Types ? TypeAt(*Types, field.TypeIndex) : nullptr;
  if (t) Size += t->Size * field.Dimension;
}

int TSBType::FieldIndex(const std::string& name) const {
  // Searched from the end, so a field added by a derived type hides one of the same name copied
  // from its base.
  for (int i = static_cast<int>(Fields.size()) - 1; i >= 0; --i)
    if (At(Fields, i).Name == name) return i;
  return -1;
}

const TSBField* TSBType::FieldByName(const std::string& name) const {
  const int i = FieldIndex(name);
  return i < 0 ? nullptr : &At(Fields, i);
}

TSBType* TSBType::FieldType(const std::string& name) const {
  const TSBField* f = FieldByName(name);
  return f && Types ? TypeAt(*Types, f->TypeIndex) : nullptr;
}

int32_t TSBType::FieldOffset(const std::string& name) const {
  const int i = FieldIndex(name);
  // An unknown name gives 0, the same as the first field, so use FieldIndex to tell them apart.
  if (i < 0) return 0;
  int64_t offset = 0;
  for (int j = 0; j < i; ++j) {
    const TSBType* t = Types ? TypeAt(*Types, At(Fields, j).TypeIndex) : nullptr;
    // Sums the whole arrays before the field: after one 4-byte integer and an array of three
    // 8-byte doubles, the next field starts at 4 + 3 * 8 = 28.
    if (t) offset += static_cast<int64_t>(t->Size) * At(Fields, j).Dimension;
  }
  return static_cast<int32_t>(offset);
}

int32_t TSBType::MethodFuncIndex(const std::string& name) const {
  // Newest first as in FieldIndex, so a method redefined in a derived type wins over the inherited
  // one.
  for (int i = static_cast<int>(Methods.size()) - 1; i >= 0; --i)
    if (At(Methods, i).Name == name) return At(Methods, i).FuncIndex;
  return -1;
}

void TSBType::WriteTo(TSBWriter& w) const {
  w.WriteShortString(Name);
  w.WriteByte(static_cast<uint8_t>(TypeCode));
  w.WriteInt(Size);
  w.WriteInt(Index);
  w.WriteInt(BaseIndex);
  w.WriteInt(static_cast<int32_t>(Fields.size()));
  for (const TSBField& f : Fields) f.WriteTo(w);
  w.WriteInt(static_cast<int32_t>(Methods.size()));
  for (const TSBField& m : Methods) m.WriteTo(w);
}

void TSBType::ReadFrom(TSBReader& r) {
  // Loading into a type already in use would otherwise leave its old members in place if a read
  // fails further on.
  ClearMembers();
  Name = r.ReadShortString(NameMax);
  TypeCode = static_cast<char>(r.ReadByte());
  Size = r.ReadInt();
  Index = r.ReadInt();
  BaseIndex = r.ReadInt();
  // The least bytes a saved field takes, for the count check in ReadCount.
  constexpr std::size_t fieldRecord = 13;
  // ReadCount has matched the number against the bytes left, so the resize cannot be driven far
  // beyond what the stream could hold.
  const int32_t fields = r.ReadCount(fieldRecord);
  Fields.resize(static_cast<size_t>(fields));
  for (TSBField& f : Fields) f.ReadFrom(r);
  const int32_t methods = r.ReadCount(fieldRecord);
  Methods.resize(static_cast<size_t>(methods));
  for (TSBField& m : Methods) m.ReadFrom(r);
}

// ---- TSBReg ---------------------------------------------------------------------------

void TSBReg::WriteTo(TSBWriter& w) const {
  w.WriteByte(Kind);
  w.WriteInt(Value);
  w.WriteInt(IndexReg);
  w.WriteInt(OffsetReg);
  w.WriteByte(static_cast<uint8_t>(TypeCode));
  w.WriteInt(TypeIndex);
}

void TSBReg::ReadFrom(TSBReader& r) {
  Kind = r.ReadByte();
  Value = r.ReadInt();
  IndexReg = r.ReadInt();
  OffsetReg = r.ReadInt();
  TypeCode = static_cast<char>(r.ReadByte());
  TypeIndex = r.ReadInt();
  // Links are memory addresses and are not saved. They have to be set again before the entry runs;
  // until then an operand access ends in sbeInvalidPointer.
  Target = IndexVar = OffsetVar = nullptr;
}

// ---- Memory budget ------------------------------------------------------------------

namespace {
// One per thread, so runs on different threads charge their own budgets.
thread_local TSBMemoryBudget* CurrentBudget = nullptr;
}

void TSBMemoryBudget::Charge(int64_t bytes) {
  // Compared with what is left instead of adding first, so a huge request cannot overflow the sum.
  // A refused charge changes nothing. The shift by 20 turns bytes into MB: 67108864 shows as 64.
  if (bytes > FLimit - FUsed)
    throw ESBRunError(sbeOutOfMemory,
                      "Out of macro memory: the values of one run may take " + std::to_string(FLimit >> 20) + " MB");
  FUsed += bytes;
}

TSBMemoryBudget* TSBMemoryBudget::Current() { return CurrentBudget; }

// Remembers the budget in force so that scopes can nest. They must end in reverse order, on the
// thread that opened them, for the right one to come back.
TSBMemoryScope::TSBMemoryScope(TSBMemoryBudget& budget) : FPrevious(CurrentBudget) { CurrentBudget = &budget; }

TSBMemoryScope::~TSBMemoryScope() { CurrentBudget = FPrevious; }

// ---- TSBVar ---------------------------------------------------------------------------

void TSBVar::Allocate(int64_t size, bool zeroed) {
  // Outside any TSBMemoryScope there is no budget, and the storage is not counted.
  TSBMemoryBudget* budget = TSBMemoryBudget::Current();
  // Charged before the heap is asked, so a request over the limit never gets there.
  if (budget) budget->Charge(size);
  try {
    Data = zeroed ? new uint8_t[static_cast<std::size_t>(size)]() : new uint8_t[static_cast<std::size_t>(size)];
  } catch (const std::bad_alloc&) {
    // The charge is given back because no storage came of it; FreeData would not do so, as FOwned
    // is not set yet.
    if (budget) budget->Release(size);
    throw ESBRunError(sbeOutOfMemory, "Out of macro memory: the system has no more");
  }
  // The charged budget is kept, since another may be current when the storage is freed. It must
  // outlive the variable.
  FBudget = budget;
  FOwned = true;
  FCapacity = static_cast<int32_t>(size);
}

TSBVar::TSBVar(TSBTypeList* types, TSBType* type, int32_t dimension, bool byRef) : ByRef(byRef), Types(types) {
  SetType(type, dimension < 1 ? 1 : dimension);
}

TSBVar::~TSBVar() { FreeData(); }

void TSBVar::ZeroData() {
  if (Data && Size > 0) std::memset(Data, 0, static_cast<size_t>(Size));
}

void TSBVar::FreeData() {
  // Only owned storage is deleted and credited, by FCapacity and not Size, which may have shrunk
  // since. Size is left for the caller to set.
  if (FOwned) {
    delete[] Data;
    if (FBudget) FBudget->Release(FCapacity);
  }
  Data = nullptr;
  FOwned = false;
  FCapacity = 0;
  FBudget = nullptr;
}

void TSBVar::SetType(TSBType* type, int32_t dimension) {
  if (dimension < 1) dimension = 1;
  // Multiplied in 64 bits, so that the limit is tested on the true size and the later cast to 32
  // bits loses nothing.
  const int64_t size = static_cast<int64_t>(type ? type->Size : 0) * dimension;
  if (size > MaxStorageSize) {
    FreeData();
    Size = 0;
    throw EOutOfMemory("Variable too large");
  }
  // Storage of its own that is large enough is kept: registers change their
  // type from one entry to the next.
  if (!(FOwned && !ByRef && size > 0 && size <= FCapacity)) {
    // The variable is emptied before allocating, so if Allocate throws it holds no storage and a
    // Size of 0. By-reference variables stop here, without data until they are linked to some.
    FreeData();
    Size = 0;
    if (!ByRef && size > 0) Allocate(size, false);
  }
  VarType = type;
  Dimension = dimension;
  TypeIndex = type ? type->Index : 0;
  Size = static_cast<int32_t>(size);
  // Clears kept storage as well as new, which is why Allocate is told not to zero. Data that was
  // borrowed or by reference has been let go by now and is not touched.
  ZeroData();
}

void TSBVar::CopyFrom(const TSBVar& src) {
  SetType(src.VarType, src.Dimension);
  // A by-reference variable shares the source's bytes, so the source must live as long as it is
  // used. Otherwise the bytes are copied, up to the smaller size, over storage SetType has just
  // zeroed.
  if (ByRef || Size <= 0) {
    Data = src.Data;
    FOwned = false;
  } else if (src.Data) {
    std::memcpy(Data, src.Data, static_cast<std::size_t>(std::min(Size, src.Size)));
  }
  CopySource = const_cast<TSBVar*>(&src);
}

void TSBVar::Assign(const TSBVar& src) {
  FreeData();
  Name = src.Name;
  // Set before CopyFrom, which decides by it whether to share or to copy.
  ByRef = src.ByRef;
  CopyFrom(src);
}

void TSBVar::Borrow(uint8_t* data, int32_t size) {
  // Own storage is released first; the new data stays the lender's, since FOwned is now false, and
  // must remain valid while it is used here.
  FreeData();
  Data = data;
  Size = size;
}

uint8_t* TSBVar::ElementAddress(int32_t i) const {
  if (!Data) return nullptr;
  const int32_t elem = VarType ? VarType->Size : 0;
  // An index outside the array falls back to element 0 and reports nothing. With five 4-byte
  // elements, index 4 is at byte 16, while 5 and -1 both give the start.
  if (i > 0 && i < Dimension && static_cast<int64_t>(i + 1) * elem <= Size)
    return Data + static_cast<int64_t>(i) * elem;
  return Data;
}

TSBValue TSBVar::Element(int32_t i) const {
  const char code = VarType ? VarType->TypeCode : tcNone;
  return TSBValue{ElementAddress(i), code, TypeIndex, VarType ? VarType->Size : 0};
}

int32_t TSBVar::GetInt(int32_t i) const { return ValueAsInteger(Element(i)); }
void TSBVar::SetInt(int32_t i, int32_t n) { SetValueFromInteger(Element(i), n); }
void TSBVar::SetDouble(int32_t i, double x) { SetValueFromDouble(Element(i), x); }
void TSBVar::SetString(int32_t i, std::string_view s) { SetValueFromString(Element(i), s); }

void TSBVar::WriteTo(TSBWriter& w) const {
  w.WriteShortString(Name);
  w.WriteInt(TypeIndex);
  w.WriteInt(Dimension);
  w.WriteByte(ByRef ? 1 : 0);
  w.WriteInt(Size);
  // The flag byte tells the reader whether bytes follow, as a by-reference variable may have none.
  if (Data && Size > 0) {
    w.WriteByte(1);
    w.WriteBytes(Data, static_cast<std::size_t>(Size));
  } else {
    w.WriteByte(0);
  }
}

void TSBVar::ReadFrom(TSBReader& r) {
  FreeData();
  Name = r.ReadShortString(NameMax);
  const int32_t typeIndex = r.ReadInt();
  // The type list has to be loaded before the variables, because the index is resolved at once.
  TSBType* type = Types ? TypeAt(*Types, typeIndex) : nullptr;
  if (!type) TSBReader::Fail("variable of an unknown type");
  const int32_t dimension = r.ReadInt();
  if (dimension < 1 || (r.MaxDimension > 0 && dimension > r.MaxDimension)) TSBReader::Fail("bad dimension");
  const uint8_t byRef = r.ReadByte();
  if (byRef > 1) TSBReader::Fail("bad flag");
  const int32_t size = r.ReadInt();
  // The saved size is redundant and serves as a check: a 4-byte type with dimension 3 must say 12.
  // The product is 64-bit, so a large dimension cannot wrap into a match.
  if (static_cast<int64_t>(type->Size) * dimension != size || size > MaxStorageSize)
    TSBReader::Fail("variable size does not match its type");
  ByRef = byRef != 0;
  const uint8_t flag = r.ReadByte();
  // Storage of its own is always written with its bytes; checked before it is
  // allocated, so that a short stream cannot ask for more memory than it holds.
  if (flag > 1 || (!ByRef && size > 0 && flag == 0)) TSBReader::Fail("bad flag");
  if (flag == 1 && r.Remaining() < static_cast<std::size_t>(size)) TSBReader::Fail("unexpected end");
  // ByRef is already set, so SetType allocates only for a variable with storage of its own.
  SetType(type, dimension);
  if (flag == 1) {
    // A by-reference variable has no storage to fill, yet its saved bytes must be passed over or
    // the next record would be read from the wrong place.
    if (Data) r.ReadBytes(Data, static_cast<std::size_t>(Size));
    else r.Skip(static_cast<std::size_t>(size));
  }
  CopySource = nullptr;
}

// ---- TSBCode ----------------------------------------------------------------------------

void TSBCode::Assign(const TSBCode& other) {
  // RunCount is not taken over; the receiver keeps its own.
  Index = other.Index;
  Line = other.Line;
  Op.Kind = other.Op.Kind;
  Op.Value = other.Op.Value;
  Op.IndexReg = other.Op.IndexReg;
  A.SetFromRecord(other.A.ToRecord());
  B.SetFromRecord(other.B.ToRecord());
  Dest.SetFromRecord(other.Dest.ToRecord());
}

void TSBCode::WriteTo(TSBWriter& w) const {
  w.WriteInt(Index);
  w.WriteInt(Line);
  w.WriteInt(RunCount);
  Op.WriteTo(w);
  A.WriteTo(w);
  B.WriteTo(w);
  Dest.WriteTo(w);
}

void TSBCode::ReadFrom(TSBReader& r) {
  Index = r.ReadInt();
  Line = r.ReadInt();
  RunCount = r.ReadInt();
  Op.ReadFrom(r);
  A.ReadFrom(r);
  B.ReadFrom(r);
  Dest.ReadFrom(r);
}

// ---- TSBStack ------------------------------------------------------------------------------

std::optional<TSBCode> TSBStack::Pop(bool remove) {
  if (Items.empty()) return std::nullopt;
  // The caller gets a clone, so it stays valid after the entry is removed. With remove false this
  // only looks at the top; an empty stack gives nullopt.
  TSBCode top = Items.back().Clone();
  if (remove) Items.pop_back();
  return top;
}

// ---- TSBFunc ---------------------------------------------------------------------------------

TSBFunc::TSBFunc(TSBTypeList* types, int kind, const TSBType* classType)
    : ClassIndex(classType ? classType->Index : -1), FuncKind(kind), Types(types) {}

TSBFunc::~TSBFunc() = default;

void TSBFunc::Assign(const TSBFunc& other) {
  Name = other.Name;
  ParamCount = other.ParamCount;
  ResultCode = other.ResultCode;
  ResultTypeIndex = other.ResultTypeIndex;
  ClassIndex = other.ClassIndex;
  FuncKind = other.FuncKind;
  // The native procedures are copied here but are not part of the stream, so after ReadFrom they
  // are still what they were before.
  FloatProc = other.FloatProc;
  HostProc = other.HostProc;
}

void TSBFunc::WriteTo(TSBWriter& w) const {
  w.WriteShortString(Name);
  w.WriteInt(ParamCount);
  w.WriteByte(static_cast<uint8_t>(ResultCode));
  w.WriteInt(ResultTypeIndex);
  w.WriteInt(ClassIndex);
  w.WriteInt(FuncKind);
}

void TSBFunc::ReadFrom(TSBReader& r) {
  // Function names may fill a whole short string, unlike type, field and variable names, which are
  // limited to NameMax.
  Name = r.ReadShortString(ShortStringMax);
  ParamCount = r.ReadInt();
  ResultCode = static_cast<char>(r.ReadByte());
  ResultTypeIndex = r.ReadInt();
  ClassIndex = r.ReadInt();
  FuncKind = r.ReadInt();
}

// ---- TSBLabel ----------------------------------------------------------------------------------

int TSBLabel::Add(const std::string& name, int32_t codeIndex) {
  Items.push_back(TEntry{CutName(name), codeIndex});
  const int at = static_cast<int>(Items.size()) - 1;
  // Indexed by the name as cut and stored. Adding a name again points the index at the new entry,
  // while the old one stays in Items so that earlier positions remain valid.
  FIndex[Items.back().Name] = at;
  return at;
}

int TSBLabel::Find(const std::string& name, TEntry* entry) const {
  const auto it = FIndex.find(name);
  if (it == FIndex.end()) return -1;
  // The entry is written only on success; when the name is not found the caller's record is
  // unchanged and -1 is returned.
  if (entry) *entry = At(Items, it->second);
  return it->second;
}
