// The code list of one compiled program or function: its code, variables, constants and compile-time stacks.
#include "basic/code_list.h"

#include <algorithm>
#include <cstdio>

#include "platform/rtl/positions.h"

namespace {

// Builds, links, saves and reloads the entries of one compiled macro program. While compiling, the
// Add methods append code, constants and variables and hand back numbers or operands that name
// storage by kind and index. Link then turns label references into entry positions, drops the
// marks, and caches in each operand pointers to the variables it names. LoadCode gets to the same
// linked state from a stream: it checks every entry against the lists just read, then runs
// LinkOperands. The cached pointers refer to objects the lists own, so clearing variables or
// constants makes them stale until the operands are linked again.
TSBType* SingleType(TSBTypeList* types) { return types ? TypeAt(*types, btSingle) : nullptr; }

// The kinds whose Op.Value is a position in Codes. RemoveMarks and DeleteCode shift only these, so
// a new jump instruction has to be added here or its targets go stale. A skGotoRef does not
// belong: its value is an index into GotoRefs until ResolveGotos has run.
bool IsJumpKind(uint8_t kind) {
  return kind == skFor || kind == skNext || kind == skIf || kind == skJumpTrue || kind == skElse || kind == skGoto;
}

}  // namespace

// The register objects are made once and only re-typed later, so pointers to them stay good for
// the life of the list. The type and function lists are kept as plain pointers and must outlive
// it.
TSBCodeList::TSBCodeList(TSBTypeList* types, const std::string& name, TSBFuncList* functions)
    : Name(CutText(name)), Functions(functions), Types(types) {
  TSBType* single = SingleType(types);
  Registers.reserve(RegisterCount);
  for (int i = 0; i < RegisterCount; ++i) {
    auto r = std::make_unique<TSBVar>(types, single, 1, false);
    r->Name = MakeName(skRegister, i);
    Registers.push_back(std::move(r));
  }
  ArgSlots.reserve(ArgSlotCount);
  for (int i = 0; i < ArgSlotCount; ++i) ArgSlots.push_back(std::make_unique<TSBVar>(types, single, 1, false));
}

TSBCodeList::~TSBCodeList() = default;

void TSBCodeList::ClearVariables() { Variables.clear(); }

void TSBCodeList::ClearStatementStacks() {
  ForStack.clear();
  CaseStack.clear();
  IfStack.clear();
  LoopStack.Clear();
  JumpStack.Clear();
}

// Variables are left alone, which is why LoadCode also calls ClearVariables. Registers are
// re-typed in place rather than replaced, because a run may have given them other types.
void TSBCodeList::ClearCode() {
  Codes.clear();
  Constants.clear();
  Params.clear();
  TSBType* single = SingleType(Types);
  for (auto& r : Registers) r->SetType(single, 1);
  RegisterHighWater = 0;
  NextRegister = 0;
  RegistersInUse = 0;
  Error.ErrorCode = 0;
  Error.ErrorLine = 0;
  Error.ErrorIP = 0;
  ClearStatementStacks();
}

// Variables, constants and registers keep their contents and types here; only the bookkeeping of
// the previous run is reset.
void TSBCodeList::ResetRun() {
  Params.clear();
  for (TSBCode& c : Codes) c.RunCount = 0;
  NextRegister = 0;
  RegisterHighWater = 0;
  Error.ErrorCode = 0;
  Error.ErrorIP = 0;
  Error.ErrorLine = 0;
}

TSBOperand TSBCodeList::AddCode(TSBCode code) {
  // A register destination numbered -1 asks for a new register; one with a
  // number keeps it: an index step advances the offset register its element
  // access already holds, and a new register there would leave the offset
  // where no operand reads it (every access would reach element 0).
  if (code.Dest.Kind == skRegister && code.Dest.Value < 0) {
    code.Dest.Value = NextRegister;
    // The result of a comparison is an INTEGER whatever type code the caller put in the
    // destination.
    if (code.Op.Kind == skCompare) code.Dest.TypeCode = tcInteger;
    ++NextRegister;
    // The number is not held below RegisterCount: a very long statement can be given R151 or
    // higher, for which OperandVar finds no variable.
    if (NextRegister >= RegisterHighWater) RegisterHighWater = NextRegister + 1;
  }
  const TSBOperand result = code.Dest.ToRecord();
  // The next statement starts again at R000, so no register value may be expected to survive a
  // mark. RegisterHighWater is kept.
  if (code.Op.Kind == skMark) NextRegister = 0;
  code.Index = static_cast<int32_t>(Codes.size());
  Codes.push_back(std::move(code));
  return result;
}

// The pointer is good only until Codes next grows or shrinks.
TSBCode* TSBCodeList::CodeAt(int i) {
  if (i < 0 || i >= static_cast<int>(Codes.size())) return nullptr;
  return &At(Codes, i);
}

// Equal values are not shared: each call adds a constant, and the third one made is named C002. An
// unlisted type code falls through to SINGLE.
TSBOperand TSBCodeList::AddConstant(char typeCode, double value) {
  int typeIndex = btSingle;
  switch (typeCode) {
    case tcInteger: typeIndex = btInteger; break;
    case tcDouble: typeIndex = btDouble; break;
    case tcString: typeIndex = btString; break;
    case tcDate: typeIndex = btDate; break;
    default: break;
  }
  TSBType* type = TypeAt(*Types, typeIndex);
  auto c = std::make_unique<TSBVar>(Types, type, 1, false);
  const int n = static_cast<int>(Constants.size());
  c->Name = MakeName(skConst, n);
  c->SetDouble(0, value);
  Constants.push_back(std::move(c));
  TSBOperand op;
  op.Kind = skConst;
  op.Value = n;
  op.TypeCode = type ? type->TypeCode : tcSingle;
  op.TypeIndex = 0;
  return op;
}

// The result is the number a skIdent operand carries in Value. A type index that finds no type
// falls back to SINGLE, and with the default limit a dimension of 5000 is cut to 1000. Whether the
// name is already taken is not checked here; FindVariable tells.
int TSBCodeList::AddVariable(const std::string& name, int32_t dimension, bool byRef, int32_t typeIndex) {
  TSBType* type = TypeAt(*Types, typeIndex);
  if (!type) type = SingleType(Types);
  if (dimension > MaxDimension) dimension = MaxDimension;
  auto v = std::make_unique<TSBVar>(Types, type, dimension, byRef);
  v->Name = CutName(name);
  Variables.push_back(std::move(v));
  return static_cast<int>(Variables.size()) - 1;
}

int TSBCodeList::AddParam(const TSBReg& reg) {
  Params.push_back(reg);
  return static_cast<int>(Params.size()) - 1;
}

// Nil means either that nothing was open or that the record was just removed, so a caller that
// needs to know must look before removing. The pointer goes into the vector and does not survive
// the next PushFor. TopCase and TopIf work the same way on their own stacks.
TSBForStat* TSBCodeList::TopFor(bool remove) {
  if (ForStack.empty()) return nullptr;
  if (remove) {
    ForStack.pop_back();
    return nullptr;
  }
  return &ForStack.back();
}

TSBCaseStat* TSBCodeList::TopCase(bool remove) {
  if (CaseStack.empty()) return nullptr;
  if (remove) {
    CaseStack.pop_back();
    return nullptr;
  }
  return &CaseStack.back();
}

TSBIFStat* TSBCodeList::TopIf(bool remove) {
  if (IfStack.empty()) return nullptr;
  if (remove) {
    IfStack.pop_back();
    return nullptr;
  }
  return &IfStack.back();
}

TSBVarList* TSBCodeList::ListOfKind(uint8_t kind) {
  switch (kind) {
    case skIdent: return &Variables;
    case skRegister: return &Registers;
    case skConst: return &Constants;
    default: return nullptr;
  }
}

// Functions are searched in the interpreter's shared list, the other kinds in this list's own
// storage.
int TSBCodeList::FindInKind(uint8_t kind, const std::string& name) const {
  switch (kind) {
    case skIdent: return FindIndexByName(Variables, name);
    case skRegister: return FindIndexByName(Registers, name);
    case skConst: return FindIndexByName(Constants, name);
    case skCall: return Functions ? FindIndexByName(*Functions, name) : -1;
    default: return -1;
  }
}

TSBVar* TSBCodeList::FindVariable(const std::string& name) const {
  const int i = FindIndexByName(Variables, name);
  return i < 0 ? nullptr : At(Variables, i).get();
}

// Three digits are a minimum, not a limit: variable 7 is V007 and variable 1000 is V1000. A kind
// without a prefix gives the bare number.
std::string TSBCodeList::MakeName(int kind, int n) {
  if (n < 0) return "nil";
  const char* prefix = kind == skIdent      ? "V"
                       : kind == skRegister ? "R"
                       : kind == skConst    ? "C"
                       : kind == skParam    ? "P"
                                            : "";
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", n);
  return std::string(prefix) + digits;
}

// The function's index is its place in the shared list, so the order of registration matters to
// code that calls by index. The result type is given as tcUser plus an index into the type list,
// the same form RegisterHostFunction uses.
void TSBCodeList::RegisterFloatFunction(const std::string& name, TSBFloatProc proc, int paramCount) {
  auto f = std::make_unique<TSBFunc>(Types, fkFloat, nullptr);
  f->Name = CutText(name);
  f->FloatProc = proc;
  f->ParamCount = paramCount;
  f->ResultCode = tcUser;
  f->ResultTypeIndex = btSingle;
  Functions->push_back(std::move(f));
}

void TSBCodeList::RegisterHostFunction(const std::string& name, TSBHostProc proc, char resultCode, int paramCount) {
  // tcUser is refused up front, since a result code alone cannot say which user type is meant.
  // Both checks come before anything is added, so a refused function leaves the list and its
  // indexes unchanged.
  const TSBType* type = resultCode == tcUser ? nullptr : BaseTypeFor(*Types, resultCode, -1);
  if (!type) throw EInvalidOperation("Function " + name + ": result type code must be one of '0' to '4'");
  if (paramCount < 0) throw EInvalidOperation("Function " + name + ": negative argument count");
  auto f = std::make_unique<TSBFunc>(Types, fkHost, nullptr);
  f->Name = CutText(name);
  f->HostProc = std::move(proc);
  f->ParamCount = paramCount;
  f->ResultCode = tcUser;
  f->ResultTypeIndex = type->Index;
  Functions->push_back(std::move(f));
}

// Nil stands for a kind without storage as well as for a number outside its list; callers have to
// test for it.
TSBVar* TSBCodeList::OperandVar(const TSBOperand& reg) const {
  const TSBVarList* list = nullptr;
  switch (reg.Kind) {
    case skIdent: list = &Variables; break;
    case skRegister: list = &Registers; break;
    case skConst: list = &Constants; break;
    default: return nullptr;
  }
  if (reg.Value < 0 || reg.Value >= static_cast<int32_t>(list->size())) return nullptr;
  return At(*list, reg.Value).get();
}

int32_t TSBCodeList::RegisterInt(int n) const {
  if (n < 0 || n >= RegisterCount) return 0;
  return At(Registers, n)->GetInt(0);
}

const TSBReg* TSBCodeList::ParamReg(int i) const {
  // Arguments of calls still being prepared lie below those of the current one, so the current
  // call owns the last ArgCount entries. With 5 pending and ArgCount 2, argument 0 is entry 3 and
  // argument 1 is entry 4. An i of ArgCount or more lands past the end, and too few pending
  // arguments make k negative; both give nil.
  const int k = i + static_cast<int>(Params.size()) - ArgCount;
  if (i < 0 || k < 0 || k >= static_cast<int>(Params.size())) return nullptr;
  return &At(Params, k);
}

char TSBCodeList::ParamTypeCode(int i) const {
  const TSBReg* p = ParamReg(i);
  return p ? p->TypeCode : tcNone;
}

uint8_t* TSBCodeList::ParamElementAddress(int i, int e) const {
  const TSBReg* p = ParamReg(i);
  if (!p) return nullptr;
  const TSBVar* v = OperandVar(*p);
  if (!v || !v->Data) return nullptr;
  const int64_t elem = ElementSize(*Types, p->TypeCode, p->TypeIndex);
  if (elem <= 0) return nullptr;  // the loader refuses such operands; code built otherwise may not
  // The offset register holds bytes, not an element number, and e counts on from there. The
  // product is taken in 64 bits so that a large e cannot wrap around and pass the range check.
  const int64_t offset = (p->OffsetReg >= 0 ? RegisterInt(p->OffsetReg) : 0) + static_cast<int64_t>(e) * elem;
  // The whole element must fit, not just its first byte. With 4-byte elements, 20 bytes of storage
  // and an offset of 8, e = 2 gives 16 and is accepted, while e = 3 gives 20 and is refused.
  if (offset < 0 || offset > v->Size - elem) return nullptr;
  return v->Data + offset;
}

// ---- Linking -----------------------------------------------------------------------

void TSBCodeList::Link() {
  ClearStatementStacks();
  // Gotos must be resolved before the marks go: labels hold positions that still count the marks,
  // and RemoveMarks can shift a goto only once it is a skGoto with a real target.
  ResolveGotos();
  RemoveMarks();
  LinkOperands();
}

void TSBCodeList::ResolveGotos() {
  for (TSBCode& c : Codes) {
    if (c.Op.Kind != skGotoRef) continue;
    // Stays -1 when the label was never defined; CheckEntry accepts that value for a skGoto.
    int32_t target = -1;
    if (c.Op.Value >= 0 && c.Op.Value < static_cast<int32_t>(GotoRefs.Items.size())) {
      TSBLabel::TEntry label;
      if (Labels.Find(At(GotoRefs.Items, c.Op.Value).Name, &label) >= 0) target = label.CodeIndex;
    }
    c.Op.Kind = skGoto;
    c.Op.Value = target;
  }
  // The recorded positions are of no use after this, as RemoveMarks is about to move the entries.
  Labels.Clear();
  GotoRefs.Clear();
}

void TSBCodeList::RemoveMarks() {
  const int n = static_cast<int>(Codes.size());
  // before[t]: marks removed at positions below t. A jump to a removed mark
  // lands on the entry that follows it.
  std::vector<int32_t> before(static_cast<size_t>(n + 1), 0);
  // Entry 0 is kept even when it is a mark. With marks at 2 and 4 among six entries the table is 0
  // 0 0 1 1 2 2: a jump to 5 becomes 3, and a jump to the mark at 4 also becomes 3, the entry that
  // followed it. The extra last element serves jumps to one past the end.
  for (int i = 0; i < n; ++i) At(before, i + 1) = At(before, i) + (i >= 1 && At(Codes, i).Op.Kind == skMark ? 1 : 0);
  if (At(before, n) == 0) {
    for (int i = 0; i < n; ++i) At(Codes, i).Index = i;
    return;
  }
  // Compacted in place: a long program needs no second copy of its code.
  int out = 0;
  for (int i = 0; i < n; ++i) {
    TSBCode& c = At(Codes, i);
    if (i >= 1 && c.Op.Kind == skMark) continue;
    // Targets of -1 and 0 need no shift, and -1 would index outside the table.
    if (IsJumpKind(c.Op.Kind) && c.Op.Value > 0) c.Op.Value -= At(before, std::min(c.Op.Value, n));
    // out never runs ahead of i, so the move overwrites only entries already dealt with. The test
    // avoids moving an entry onto itself.
    if (out != i) At(Codes, out) = std::move(c);
    ++out;
  }
  Codes.resize(static_cast<size_t>(out));
  // Index must equal the position, or CheckEntry refuses the code when it is loaded again.
  for (int i = 0; i < static_cast<int>(Codes.size()); ++i) At(Codes, i).Index = i;
}

// A jump past i moves down by one, while a jump to i itself keeps its number and so lands on the
// entry that followed. Index fields are not renumbered here; RemoveMarks does that for the whole
// list, even when it finds no marks.
void TSBCodeList::DeleteCode(int i) {
  if (i < 0 || i >= static_cast<int>(Codes.size())) return;
  for (TSBCode& c : Codes)
    if (IsJumpKind(c.Op.Kind) && c.Op.Value > i) --c.Op.Value;
  Codes.erase(Codes.begin() + i);
}

void TSBCodeList::LinkOperands() {
  int32_t used = 0;
  auto noteRegister = [&](int32_t r) {
    // Turns a register number into a count: R004 makes it at least 5. Numbers outside the register
    // list are ignored, as they have no storage to save.
    if (r >= 0 && r < RegisterCount) used = std::max(used, r + 1);
  };
  auto link = [&](TSBReg& reg) {
    // Registers are noted before the early return below, so index and offset registers count even
    // for operands that have no storage of their own.
    if (reg.Kind == skRegister) noteRegister(reg.Value);
    noteRegister(reg.IndexReg);
    noteRegister(reg.OffsetReg);
    if (reg.Kind != skIdent && reg.Kind != skRegister && reg.Kind != skConst) {
      // Clears what an earlier link may have left, so that no old pointer stays in an operand
      // without storage.
      reg.Target = reg.IndexVar = reg.OffsetVar = nullptr;
      reg.ElemSize = 0;
      return;
    }
    reg.Target = OperandVar(reg);
    reg.ElemSize = ElementSize(*Types, reg.TypeCode, reg.TypeIndex);
    reg.IndexVar = reg.IndexReg >= 0 && reg.IndexReg < RegisterCount ? At(Registers, reg.IndexReg).get() : nullptr;
    reg.OffsetVar = reg.OffsetReg >= 0 && reg.OffsetReg < RegisterCount ? At(Registers, reg.OffsetReg).get() : nullptr;
  };
  for (TSBCode& c : Codes) {
    link(c.A);
    link(c.B);
    link(c.Dest);
  }
  RegistersInUse = used;
}

// ---- Stream ---------------------------------------------------------------------------

void TSBCodeList::SaveCode(TSBWriter& w) const {
  // This order is the stream layout and LoadCode must read it the same way. Registers are not
  // written, and the entries' links are rebuilt on loading.
  w.WriteShortString(Name);
  w.WriteInt(static_cast<int32_t>(Constants.size()));
  for (const auto& c : Constants) c->WriteTo(w);
  w.WriteInt(static_cast<int32_t>(Variables.size()));
  for (const auto& v : Variables) v->WriteTo(w);
  w.WriteInt(static_cast<int32_t>(Codes.size()));
  for (const TSBCode& c : Codes) c.WriteTo(w);
}

namespace {

// The least bytes a saved variable and a saved code entry take: a count in
// a damaged file is refused when the rest of the file could not hold that
// many, before anything is allocated.
constexpr std::size_t VarRecordMin = 15;  // empty name, no data
// Must not be more than an entry really takes in the stream, or sound files would be refused; it
// has to follow any change to the entry's layout.
constexpr std::size_t CodeRecordSize = 84;

void CheckOperand(const TSBCodeList& list, const TSBReg& reg) {
  const auto inRange = [](int32_t v, std::size_t n) { return v >= 0 && static_cast<std::size_t>(v) < n; };
  switch (reg.Kind) {
    case skNone:
    case skField: break;  // the immediate of a load, or an index step's unused field operand
    case skIdent:
      if (!inRange(reg.Value, list.Variables.size())) TSBReader::Fail("variable out of range");
      break;
    case skRegister:
      // A statement may number registers past the last one: such an
      // operand has no variable, and its instruction stops the run with
      // "Invalid pointer" as it did before the code was saved.
      if (reg.Value < 0) TSBReader::Fail("register out of range");
      break;
    case skConst:
      if (!inRange(reg.Value, list.Constants.size())) TSBReader::Fail("constant out of range");
      break;
    default: TSBReader::Fail("unknown operand kind");
  }
  // -1 means no such register. There is no upper limit here because LinkOperands gives a nil
  // pointer for numbers past the last register.
  const auto regOk = [](int32_t r) { return r >= -1; };
  if (!regOk(reg.IndexReg) || !regOk(reg.OffsetReg)) TSBReader::Fail("register out of range");
  if (reg.TypeCode != tcNone && !IsValidTypeCode(reg.TypeCode)) TSBReader::Fail("unknown type code");
  // The type index is checked only for tcUser, the one code that depends on it.
  if (reg.TypeCode == tcUser && !inRange(reg.TypeIndex, list.Types->size())) TSBReader::Fail("unknown type");
  // Storage is walked element by element (host function arguments): an
  // element of no size would never leave it. An object of a class without
  // fields has no storage and may be named so; registers get their storage
  // at run time, where the walk stops at such an element.
  if (reg.Kind == skIdent || reg.Kind == skConst) {
    const TSBVar* var = list.OperandVar(reg);
    if (var && var->Size > 0 && ElementSize(*list.Types, reg.TypeCode, reg.TypeIndex) <= 0)
      TSBReader::Fail("operand of no size");
  }
}

// Needs the constants, variables and the full number of entries in place, since operand numbers
// and jump targets are measured against them.
void CheckEntry(const TSBCodeList& list, const TSBCode& c, int position) {
  const int32_t count = static_cast<int32_t>(list.Codes.size());
  if (c.Index != position) TSBReader::Fail("entries out of order");
  const int32_t v = c.Op.Value;
  switch (c.Op.Kind) {
    case skArith:
      // Relies on the arithmetic operators being numbered without a gap from opMul to opSub; the
      // comparison check below does the same from opLess to opOr.
      if (v < opMul || v > opSub) TSBReader::Fail("unknown operator");
      break;
    case skCompare:
      if (v < opLess || v > opOr) TSBReader::Fail("unknown operator");
      break;
    case skFor:
    case skNext:
    case skIf:
    case skJumpTrue:
      // A target equal to count is allowed: it is the position just past the last entry.
      if (v < 0 || v > count) TSBReader::Fail("jump target out of range");
      break;
    case skElse:
    case skGoto:
      // Unlike the conditional jumps above, these may also hold -1, the value ResolveGotos leaves
      // for an unknown label.
      if (v < -1 || v > count) TSBReader::Fail("jump target out of range");
      break;
    case skIndexStep:
      if (v < 0 || c.Op.OffsetReg < 0 || c.Op.TypeIndex < 0) TSBReader::Fail("bad index step");
      break;
    case skInc:
    case skDec:
    case skAssign:
    case skCall:  // the function index is checked once every function is known
    case skMark:
    case skQuite:
    case skSelect:
    case skLoadNumber:
    case skPush:
    case skReturn:
    case skExit:
    case skNot: break;
    // This also refuses a skGotoRef, so code has to be linked before it is saved if it contains
    // gotos.
    default: TSBReader::Fail("unknown instruction");
  }
  CheckOperand(list, c.A);
  CheckOperand(list, c.B);
  CheckOperand(list, c.Dest);
}

}  // namespace

// The old contents are dropped before anything is read, and a failure part way leaves whatever was
// read so far in the list. The type list must be complete beforehand, because operands are checked
// against it.
void TSBCodeList::LoadCode(TSBReader& r) {
  ClearVariables();
  ClearCode();
  Name = r.ReadShortString(ShortStringMax);
  TSBType* single = SingleType(Types);
  const int32_t constants = r.ReadCount(VarRecordMin);
  for (int32_t i = 0; i < constants; ++i) {
    auto c = std::make_unique<TSBVar>(Types, single, 1, false);
    c->ReadFrom(r);
    Constants.push_back(std::move(c));
  }
  const int32_t variables = r.ReadCount(VarRecordMin);
  for (int32_t i = 0; i < variables; ++i) {
    auto v = std::make_unique<TSBVar>(Types, single, 1, false);
    v->ReadFrom(r);
    Variables.push_back(std::move(v));
  }
  const int32_t entries = r.ReadCount(CodeRecordSize);
  Codes.resize(static_cast<size_t>(entries));
  for (TSBCode& c : Codes) c.ReadFrom(r);
  // Checking comes before linking, so LinkOperands works only on operands whose kinds, types and
  // numbers have been accepted.
  for (int32_t i = 0; i < entries; ++i) CheckEntry(*this, At(Codes, i), i);
  // Link itself is not needed here: label references cannot get past CheckEntry, and only the
  // pointers and RegistersInUse have to be worked out again.
  LinkOperands();
}
