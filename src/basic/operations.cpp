// The executor's arithmetic, comparison, logic and assignment instructions on checked typed storage.
#include "basic/operations.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "basic/errors.h"

namespace {

// The element size of an operand: kept by the link, else looked up.
inline int64_t ElemOf(const TSBTypeList& types, const TSBReg& reg) {
  // A size kept by the link saves a lookup; zero or less means none was kept, so the type list is
  // asked.
  return reg.ElemSize > 0 ? reg.ElemSize : ElementSize(types, reg.TypeCode, reg.TypeIndex);
}

// Element 0 of a register or variable as an integer; offset registers are
// integers, read without the general conversion.
inline int64_t IntOfVar(const TSBVar* v) {
  // Storage and type are tested first because a variable may have neither yet; whatever is not a
  // plain integer takes GetInt and its conversion.
  if (v->Data && v->VarType && v->VarType->TypeCode == tcInteger) return LoadInt32(v->Data);
  return v->GetInt(0);
}

// Address of the operand inside var; error code on failure.
inline int AddressIn(const TSBTypeList& types, const TSBReg& reg, const TSBVar* var, uint8_t*& address) {
  // Cleared first, so that each failing path leaves the caller with a null address.
  address = nullptr;
  if (!var || !var->Data) return sbeInvalidPointer;
  int64_t offset = 0;
  if (reg.OffsetReg >= 0) {
    // An offset register that is named but not linked is an error. Treating it as offset 0 would
    // quietly reach the first element instead.
    if (!reg.OffsetVar) return sbeInvalidPointer;
    offset = IntOfVar(reg.OffsetVar);
  }
  // The sum below is done in 64 bits, so a large offset cannot wrap past the test. With 12 bytes
  // of storage and 4-byte elements, offset 8 passes (8 + 4 = 12) and offset 9 gives sbeIndexRange.
  const int64_t elem = ElemOf(types, reg);
  if (offset < 0 || offset + elem > var->Size) return sbeIndexRange;
  address = var->Data + offset;
  return 0;
}

// The value at p of an operand of that type code as a double or an integer
// (ValueAsDouble, ValueAsInteger), the common codes without a call.
inline double DoubleAt(char code, uint8_t* p) {
  switch (code) {
    case tcDouble: return LoadDouble(p);
    case tcInteger: return LoadInt32(p);
    case tcSingle: return LoadSingle(p);
    default: return ValueAsDouble(TSBValue{p, code, -1, 0});
  }
}

// The value is built with type index -1 and element size 0, so this helper suits basic type codes,
// which need neither, and not user types.
inline int32_t IntAt(char code, uint8_t* p) {
  if (code == tcInteger) return LoadInt32(p);
  return ValueAsInteger(TSBValue{p, code, -1, 0});
}

// Narrows a 64-bit day number to 32 bits. Out of range it throws instead of returning a code, so
// the executor's caller has to expect both ways of failing.
int32_t DayNumberOf(int64_t n) {
  if (n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min())
    throw ESBRunError(sbeRange, "Date out of range");
  return static_cast<int32_t>(n);
}

bool IsIntegerLike(char code) { return code == tcInteger || code == tcDate; }

}  // namespace

int OperandAddress(const TSBTypeList& types, const TSBReg& reg, uint8_t*& address) {
  return AddressIn(types, reg, reg.Target, address);
}

namespace {

inline int Address(const TSBTypeList& types, const TSBReg& reg, uint8_t*& address) {
  return AddressIn(types, reg, reg.Target, address);
}

}  // namespace

// The error code is dropped; AddressIn has already set the address to null on failure, so null is
// the one sign of it.
uint8_t* OperandAddressIn(const TSBTypeList& types, const TSBReg& reg, const TSBVar* var) {
  uint8_t* address = nullptr;
  AddressIn(types, reg, var, address);
  return address;
}

// The value is filled in even on failure, then with a null address, so test the returned code
// before using it.
int OperandValue(const TSBTypeList& types, const TSBReg& reg, TSBValue& value) {
  uint8_t* address = nullptr;
  const int error = OperandAddress(types, reg, address);
  value = MakeValue(types, address, reg.TypeCode, reg.TypeIndex);
  return error;
}

TSBValue OperandValueIn(const TSBTypeList& types, const TSBReg& reg, const TSBVar* var) {
  return MakeValue(types, OperandAddressIn(types, reg, var), reg.TypeCode, reg.TypeIndex);
}

TSBValue VarValue(const TSBVar& var) { return var.Element(0); }

namespace {

inline void AdaptRegister(const TSBTypeList& types, const TSBReg& reg) {
  // Only registers change type; a named variable keeps its own, and the result is converted to
  // that.
  if (reg.Kind != skRegister || !reg.Target) return;
  TSBVar* var = reg.Target;
  const char have = var->VarType ? var->VarType->TypeCode : tcNone;
  // User types share one type code, so their index has to match as well. Returning here also keeps
  // the register's present value, which SetType would zero.
  if (have == reg.TypeCode && (have != tcUser || var->TypeIndex == reg.TypeIndex) && var->Dimension == 1) return;
  TSBType* type = BaseTypeFor(types, reg.TypeCode, reg.TypeIndex);
  if (type) var->SetType(type, 1);
}

}  // namespace

void AdaptRegisterType(const TSBTypeList& types, const TSBReg& reg) { AdaptRegister(types, reg); }

int ExecArithmetic(const TSBTypeList& types, TSBCode& code) {
  // Retyping can free the register's storage, so it comes before any address is taken; a pointer
  // fetched earlier could be left dangling.
  AdaptRegister(types, code.Dest);
  uint8_t *pa, *pb, *pd;
  if (int e = Address(types, code.A, pa)) return e;
  if (int e = Address(types, code.B, pb)) return e;
  if (int e = Address(types, code.Dest, pd)) return e;
  const int op = code.Op.Value;
  switch (code.Dest.TypeCode) {
    case tcSingle:
    case tcDouble: {
      // The destination's type picks the arithmetic, not the operands: two integers 7 and 2
      // divided into a double give 3.5, into an integer 3.
      const double x = DoubleAt(code.A.TypeCode, pa), y = DoubleAt(code.B.TypeCode, pb);
      double r = 0;
      switch (op) {
        case opMul: r = x * y; break;
        case opDiv: r = y == 0 ? 0.0 : x / y; break;
        case opAdd: r = x + y; break;
        case opSub: r = x - y; break;
        default: return 0;
      }
      if (code.Dest.TypeCode == tcSingle) StoreSingle(pd, AsSingle(r));
      else StoreDouble(pd, r);
      break;
    }
    case tcString: {
      const bool strings = code.A.TypeCode == tcString && code.B.TypeCode == tcString;
      // The two length bytes are added as int, so 200 + 100 is tested as 300 and not as a wrapped
      // 44.
      if (op == opAdd && strings && pa[0] + pb[0] <= ShortStringMax) {
        // Joined in a buffer of its own: the destination may be either operand.
        uint8_t joined[ShortStringMax + 1];
        joined[0] = static_cast<uint8_t>(pa[0] + pb[0]);
        std::memcpy(joined + 1, pa + 1, pa[0]);
        std::memcpy(joined + 1 + pa[0], pb + 1, pb[0]);
        std::memcpy(pd, joined, static_cast<std::size_t>(joined[0]) + 1);
        break;
      }
      const TSBValue a = MakeValue(types, pa, code.A.TypeCode, code.A.TypeIndex);
      const TSBValue b = MakeValue(types, pb, code.B.TypeCode, code.A.TypeIndex);
      std::string r;
      // With another operator than opAdd, r stays empty and that empty text is stored.
      if (op == opAdd) r = ValueAsString(a) + ValueAsString(b);
      StoreShortString(pd, CutText(r));
      break;
    }
    case tcInteger: {
      // Both operands become integers before the operation, so the fraction of a real operand has
      // no part in the result.
      const int32_t x = IntAt(code.A.TypeCode, pa), y = IntAt(code.B.TypeCode, pb);
      int32_t r = 0;
      switch (op) {
        case opMul: r = WrapMul(x, y); break;
        case opDiv:
          // Division by zero yields 0 here, as in the real branch. -1 has its own case because
          // dividing the most negative integer by it overflows in C++.
          if (y == 0) r = 0;
          else if (y == -1) r = WrapSub(0, x);  // also for the most negative value, which wraps to itself
          else r = x / y;
          break;
        case opAdd: r = WrapAdd(x, y); break;
        case opSub: r = WrapSub(x, y); break;
        default: return 0;
      }
      StoreInt32(pd, r);
      break;
    }
    case tcDate: {
      // Held in 64 bits so that the sum of two 32-bit values is exact when DayNumberOf tests it:
      // 2147483647 + 1 arrives as 2147483648 and throws rather than wrapping. Operators other than
      // add and subtract store nothing.
      const int64_t x = IntAt(code.A.TypeCode, pa), y = IntAt(code.B.TypeCode, pb);
      if (op == opAdd) StoreDouble(pd, DayNumberToDate(DayNumberOf(x + y)));
      else if (op == opSub) StoreDouble(pd, DayNumberToDate(DayNumberOf(x - y)));
      break;
    }
    default: break;
  }
  return 0;
}

int ExecCompare(const TSBTypeList& types, TSBCode& code) {
  // A comparison gives an integer, so the register is made one whatever type code the operand
  // carries. As in ExecArithmetic, this precedes the address lookups because it may replace
  // storage.
  if (code.Dest.Kind == skRegister && code.Dest.Target) {
    TSBVar* var = code.Dest.Target;
    if (!var->VarType || var->VarType->TypeCode != tcInteger || var->Dimension != 1)
      var->SetType(TypeAt(types, btInteger), 1);
  }
  uint8_t *pa, *pb, *pd;
  if (int e = Address(types, code.A, pa)) return e;
  if (int e = Address(types, code.B, pb)) return e;
  if (int e = Address(types, code.Dest, pd)) return e;
  const TSBValue a{pa, code.A.TypeCode, code.A.TypeIndex, 0};
  const TSBValue b{pb, code.B.TypeCode, code.A.TypeIndex, 0};
  const int op = code.Op.Value;
  int32_t r = 0;
  auto compare = [op](auto x, auto y) -> int32_t {
    switch (op) {
      case opLess: return x < y;
      case opLessEq: return x <= y;
      case opEqual: return x == y;
      case opGreaterEq: return x >= y;
      case opGreater: return x > y;
      case opNotEqual: return x != y;
      default: return 0;
    }
  };
  // AND is the product and OR the sum of the operands; where that would tell
  // the opposite of the operands' truth (-1 OR 1, a product that wraps to 0,
  // reals that round otherwise than their product) it is that truth, 1 or 0.
  auto logic = [op](int32_t value, bool x, bool y) -> int32_t {
    // The arithmetic result is kept when its truth is right: 2 AND 3 gives 6, 2 OR 3 gives 5.
    // Otherwise truth replaces it: 65536 AND 65536 wraps to 0 and becomes 1; 0.4 OR 0.4 sums to
    // 0.8, rounds to 1, and becomes 0 since both operands round to 0.
    const bool truth = op == opAnd ? x && y : x || y;
    return (value != 0) == truth ? value : truth;
  };
  // Dates join integers here, so two dates are compared as 32-bit integers and not as the doubles
  // they are stored in.
  if (IsIntegerLike(a.TypeCode) && IsIntegerLike(b.TypeCode)) {
    const int32_t x = IntAt(a.TypeCode, pa), y = IntAt(b.TypeCode, pb);
    if (op == opAnd) r = logic(WrapMul(x, y), x != 0, y != 0);
    else if (op == opOr) r = logic(WrapAdd(x, y), x != 0, y != 0);
    else r = compare(x, y);
  } else if (a.TypeCode == tcString || b.TypeCode == tcString) {
    // A string against a number, or AND/OR with a string, leaves r at 0; even opNotEqual is then
    // false.
    if (a.TypeCode == tcString && b.TypeCode == tcString && op != opAnd && op != opOr) {
      // Byte order: std::string_view compares characters as unsigned.
      const std::string_view sa(reinterpret_cast<const char*>(pa) + 1, pa[0]);
      const std::string_view sb(reinterpret_cast<const char*>(pb) + 1, pb[0]);
      // The sign of c stands for the order, so the shared lambda can test it against 0. "AB"
      // against "ABC" gives a negative c, hence opLess is 1.
      const int c = sa.compare(sb);
      r = compare(c, 0);
    }
  } else {
    const double x = DoubleAt(a.TypeCode, pa), y = DoubleAt(b.TypeCode, pb);
    // A real is true when it rounds to a non-zero integer, as IF tests it.
    if (op == opAnd) r = logic(NearestInt(x * y), NearestInt(x) != 0, NearestInt(y) != 0);
    else if (op == opOr) r = logic(NearestInt(x + y), NearestInt(x) != 0, NearestInt(y) != 0);
    else r = compare(x, y);
  }
  if (code.Dest.TypeCode == tcInteger) StoreInt32(pd, r);
  else SetValueFromInteger(MakeValue(types, pd, code.Dest.TypeCode, code.A.TypeIndex), r);
  return 0;
}

int ExecAssign(const TSBTypeList& types, TSBCode& code) {
  AdaptRegister(types, code.Dest);
  uint8_t *pa, *pd;
  if (int e = Address(types, code.A, pa)) return e;
  if (int e = Address(types, code.Dest, pd)) return e;
  // The same type: the stored form is the converted one.
  if (code.A.TypeCode == code.Dest.TypeCode) {
    // memmove, since source and destination may be the same storage. For a string only the length
    // byte and the characters in use are copied; bytes behind them keep their old content.
    switch (code.A.TypeCode) {
      case tcDouble: std::memmove(pd, pa, 8); return 0;
      case tcInteger: std::memmove(pd, pa, 4); return 0;
      case tcString: std::memmove(pd, pa, static_cast<std::size_t>(pa[0]) + 1); return 0;
      default: break;
    }
  }
  AssignValue(MakeValue(types, pa, code.A.TypeCode, code.A.TypeIndex),
              MakeValue(types, pd, code.Dest.TypeCode, code.Dest.TypeIndex));
  return 0;
}

void AssignValue(const TSBValue& src, const TSBValue& dest) {
  if (!dest.Data || !src.Data) return;
  if (dest.TypeCode == tcUser) {
    if (src.TypeCode == tcUser) {
      // The smaller size bounds both sides: a 12-byte record assigned to an 8-byte one copies 8
      // bytes, and the other way round the last 4 bytes of the destination stay as they were.
      const int32_t n = std::min(src.ElemSize, dest.ElemSize);
      if (n > 0) std::memmove(dest.Data, src.Data, static_cast<std::size_t>(n));
    }
    return;
  }
  // Relies on the convertible type codes lying between tcSingle and tcDate. A source outside that
  // range, such as a user type, leaves a basic destination unchanged.
  if (src.TypeCode < tcSingle || src.TypeCode > tcDate) return;
  switch (dest.TypeCode) {
    case tcSingle:
    case tcDouble: SetValueFromDouble(dest, ValueAsDouble(src)); break;
    case tcInteger: SetValueFromInteger(dest, ValueAsInteger(src)); break;
    case tcString: SetValueFromString(dest, ValueAsString(src)); break;
    case tcDate: StoreDouble(dest.Data, ValueAsDate(src)); break;
    default: break;
  }
}
