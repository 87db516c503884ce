// The translator: names resolved before the check, then expressions, calls, member and element access as code.
#include "basic/translator.h"

#include "basic/errors.h"
#include "platform/rtl/positions.h"

// ---- Token lists --------------------------------------------------------------------

TSBTokenList CopyTokens(const TSBTokenList& list, int first, int last) {
  // Both ends are included, so first 2 and last 4 give three tokens. Callers count on the empty
  // result for a missing part: first > last is what an empty pair of brackets comes to, and
  // Expression turns an empty list into a syntax error.
  const int n = static_cast<int>(list.size());
  if (first < 0 || last >= n || first > last) return {};
  return TSBTokenList(list.begin() + first, list.begin() + last + 1);
}

void DeleteTokens(TSBTokenList& list, int at, int count) {
  const int n = static_cast<int>(list.size());
  if (at < 0 || at >= n || count <= 0) return;
  // A count that runs past the end is cut to it: at 3 with count 5 in a list of 6 deletes tokens 3
  // to 5.
  const int end = at + count > n ? n : at + count;
  list.erase(list.begin() + at, list.begin() + end);
}

void ReplaceTokens(TSBTokenList& list, int at, int count, const TSBOperand& operand) {
  DeleteTokens(list, at, count);
  // The token before the deleted range takes the operand: called with the
  // range after a left operand, "a + b" becomes one operand.
  if (at >= 1 && at <= static_cast<int>(list.size())) At(list, at - 1).SetFromRecord(operand);
}

int FirstOfKind(const TSBTokenList& list, uint8_t kind) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Kind == kind) return static_cast<int>(i);
  return -1;
}

int LastOfKind(const TSBTokenList& list, uint8_t kind) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (At(list, i).Kind == kind) return i;
  return -1;
}

bool IsDelimiter(const TSBLex& token, int sub) { return token.Kind == skDelimiter && token.Value == sub; }

int FindOperator(const TSBTokenList& list, int priorityClass) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TSBLex& t = list[i];
    bool match = false;
    switch (priorityClass) {
      // Four levels, each reduced left to right before the next: * and /, then
      // + and -, then the comparisons, then AND and OR, which share a level (the
      // language has no precedence between them).
      case 1: match = t.Kind == skArith && (t.Value == opMul || t.Value == opDiv); break;
      case 2: match = t.Kind == skArith && (t.Value == opAdd || t.Value == opSub); break;
      // The range test needs the comparison codes to lie next to each other, from opLess to
      // opNotEqual, with opAnd and opOr outside it, since those share the kind skCompare.
      case 3: match = t.Kind == skCompare && t.Value >= opLess && t.Value <= opNotEqual; break;
      case 4: match = t.Kind == skCompare && (t.Value == opAnd || t.Value == opOr); break;
      default: break;
    }
    if (match) return static_cast<int>(i);
  }
  return -1;
}

std::pair<int, int> MatchCallParen(const TSBTokenList& list, int callIndex) {
  const int n = static_cast<int>(list.size());
  const int open = callIndex + 1;
  if (open >= n || !IsDelimiter(At(list, open), dlOpen)) return {-1, -1};
  int depth = 0;
  for (int i = open; i < n; ++i) {
    // Square brackets are not counted. In "F(A(1),2)" the depth is 1 at token 1, 2 at token 3, 1
    // again at token 5 and 0 at token 8, so the pair is (1, 8).
    if (IsDelimiter(At(list, i), dlOpen)) ++depth;
    else if (IsDelimiter(At(list, i), dlClose) && --depth == 0) return {open, i};
  }
  // Brackets were checked for balance before translation; an open call
  // still closes at the end rather than running off the list.
  return {open, n - 1};
}

TSBBrackets FindInnermostBrackets(const TSBTokenList& list) {
  TSBBrackets b;
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    const TSBLex& t = At(list, i);
    if (t.Kind == skCall || t.Kind == skMethod) {
      const auto [open, close] = MatchCallParen(list, i);
      // The arguments are stepped over because Call translates them itself, one by one. In
      // "(A+F(B))*C" the scan notes token 0, jumps from F at 3 to its ")" at 6 and returns the
      // pair 0 and 7.
      if (open >= 0) i = close;
      continue;
    }
    if (IsDelimiter(t, dlOpen) || IsDelimiter(t, dlOpenBracket)) {
      // The first closing bracket and the last opening one before it enclose
      // the innermost group, translated first.
      b.Open = i;
    } else if (IsDelimiter(t, dlClose) || IsDelimiter(t, dlCloseBracket)) {
      b.Close = i;
      b.Shape = IsDelimiter(t, dlClose) ? 1 : 2;
      return b;
    }
  }
  return TSBBrackets{};
}

// ---- Translator ------------------------------------------------------------------------

TSBTranslator::TSBTranslator(TSBCodeList* main, TSBTypeList* types, TSBFuncList* functions)
    : Main(main), Current(main), Functions(functions), Types(types) {
  Main->Functions = functions;
}

void TSBTranslator::Reset() {
  Main->ClearCode();
  Main->ClearVariables();
  Current = Main;
  LineNo = 0;
  CurrentClass = nullptr;
}

void TSBTranslator::SetCompileError(TSBErrorRecord& error, int code, const std::string& name) {
  error.ErrorCode = code;
  error.ErrorName = CutText(name);
}

// The translating methods record an error here, and their callers ask Failed() before going on.
// FError points to the record handed to the public method that was entered last.
void TSBTranslator::Fail(int code, const std::string& name) {
  // The first error of a line is the one reported; later ones are its echoes.
  if (FError && FError->ErrorCode == 0) SetCompileError(*FError, code, name);
}

TSBOperand TSBTranslator::MakeOperand(uint8_t kind, int32_t value) {
  TSBOperand op;
  op.Kind = kind;
  op.Value = value;
  return op;
}

TSBOperand TSBTranslator::MakeCode(int line, const TSBOperand& op, const TSBOperand& a, const TSBOperand& b,
                                   const TSBOperand& dest) {
  TSBCode c;
  c.Line = line;
  c.Op.SetFromRecord(op);
  c.A.SetFromRecord(a);
  c.B.SetFromRecord(b);
  c.Dest.SetFromRecord(dest);
  return Current->AddCode(std::move(c));
}

TSBCode TSBTranslator::Emit(const TSBOperand& op, const TSBOperand& a, const TSBOperand& b, const TSBOperand& dest) {
  MakeCode(LineNo, op, a, b, dest);
  // A copy, because the entry itself sits in a list that keeps growing. Callers hold the copy
  // across statements, on the stacks of open blocks, and Patch uses its Index to find the real
  // entry.
  return Current->Codes.back().Clone();
}

void TSBTranslator::Patch(const TSBCode& jump, int32_t target) {
  // The target goes into the entry in Current, not into the copy passed in. The list must be the
  // same one that was current when the jump was emitted, or the index would point to another
  // entry.
  if (TSBCode* c = Current->CodeAt(jump.Index)) c->Op.Value = target;
}

TSBOperand TSBTranslator::NewRegister(char code, int32_t typeIndex) const {
  // The number -1 is a placeholder. Callers go on with the operand that MakeCode returns, whose
  // Value they use as the register's number, and not with this one.
  TSBOperand op = MakeOperand(skRegister, -1);
  op.TypeCode = code;
  op.TypeIndex = code == tcUser ? typeIndex : -1;
  return op;
}

TSBLex TSBTranslator::TokenOf(const TSBOperand& op, int32_t bound) const {
  TSBLex t;
  t.SetFromRecord(op);
  // A result dressed as a token can go back into the token list, where the next operator sees it
  // as an ordinary operand. Bound is 1 unless given, which makes Expression refuse an index on it.
  t.ElemSize = ElementSize(*Types, op.TypeCode, op.TypeIndex);
  t.Bound = bound;
  return t;
}

// ---- Names ---------------------------------------------------------------------------------

void TSBTranslator::ResolveNames(TSBTokenList& tokens, TSBErrorRecord& error) {
  FError = &error;
  if (tokens.empty()) return;
  switch (tokens[0].Kind) {
    case skEnd:
    case skGoto:
    case skTypeName:
    case skFunction:
    // Declarations, headers and jumps name things rather than use them: their
    // statement translators resolve the names themselves.
    case skClass: return;
    default: break;
  }
  // Type of the name last resolved, per bracket level.
  // A member after a dot belongs to the type of the name just before it, at
  // the same bracket level: "a(b.c).d" looks up d in a's type, c in b's.
  std::vector<std::pair<char, int32_t>> context{{tcNone, -1}};
  const int n = static_cast<int>(tokens.size());
  for (int i = 0; i < n && !Failed(); ++i) {
    TSBLex& t = At(tokens, i);
    if (IsDelimiter(t, dlOpen) || IsDelimiter(t, dlOpenBracket)) {
      context.push_back({tcNone, -1});
    } else if (IsDelimiter(t, dlClose) || IsDelimiter(t, dlCloseBracket)) {
      // The bottom level stays even if closers outnumber openers, which can happen because the
      // syntax check comes later. context.back() needs at least one entry.
      if (context.size() > 1) context.pop_back();
    } else if (IsDelimiter(t, dlDot)) {
      if (i + 1 >= n) {
        Fail(sbeUnknownMember);
        return;
      }
      // The member token is consumed here. Left to the next round, it would be taken for a plain
      // name and could be made a variable.
      TSBLex& m = At(tokens, ++i);
      const auto [code, index] = context.back();
      const TSBType* type = code == tcUser ? TypeAt(*Types, index) : nullptr;
      if (!type) {
        Fail(sbeUnknownMember, m.Text);
        return;
      }
      const int32_t fi = type->MethodFuncIndex(m.Text);
      const TSBFunc* f = TypeAt(*Functions, fi);
      if (f) {
        m.Kind = skMethod;
        m.Value = fi;
        const auto rt = TypeOfVarType(TypeAt(*Types, f->ResultTypeIndex));
        m.TypeCode = rt.first;
        m.TypeIndex = rt.second;
        m.ElemSize = ElementSize(*Types, rt.first, rt.second);
        m.Bound = 1;
        // The result type takes over the level, so in "a.b(1).c" the member c is looked up in the
        // type that b returns, once the brackets of b are closed.
        context.back() = rt;
        continue;
      }
      const int field = type->FieldIndex(m.Text);
      if (field < 0) {
        Fail(sbeUnknownMember, m.Text);
        return;
      }
      const TSBField& fd = At(type->Fields, field);
      const TSBType* ft = TypeAt(*Types, fd.TypeIndex);
      const auto ftc = TypeOfVarType(ft);
      m.Kind = skField;
      m.Value = field;
      m.TypeCode = ftc.first;
      m.TypeIndex = ftc.second;
      m.ElemSize = ft ? ft->Size : 0;
      m.FieldOffset = type->FieldOffset(m.Text);
      m.Bound = fd.Dimension;
      context.back() = ftc;
    } else if (t.Kind == skIdent) {
      const bool callFollows = i + 1 < n && IsDelimiter(At(tokens, i + 1), dlOpen);
      int32_t fi = -1;
      bool ownMethod = false;
      // Inside a function its own name without brackets is the result variable,
      // not a recursive call.
      if (!(t.Text == Current->Name && !callFollows)) {
        if (CurrentClass) {
          fi = CurrentClass->MethodFuncIndex(t.Text);
          ownMethod = TypeAt(*Functions, fi) != nullptr;
          if (!ownMethod) fi = -1;
        }
        if (fi < 0) fi = FindIndexByName(*Functions, t.Text);
      }
      if (fi >= 0) {
        const TSBFunc& f = *At(*Functions, fi);
        // The search by name also finds methods of other classes. Those need an object, so the
        // name is refused instead of being made a variable.
        if (!ownMethod && f.ClassIndex >= 0 && (!CurrentClass || f.ClassIndex != CurrentClass->Index)) {
          Fail(sbeUnknownMember, t.Text);
          return;
        }
        const auto rt = TypeOfVarType(TypeAt(*Types, f.ResultTypeIndex));
        t.Kind = skCall;
        t.Value = fi;
        t.TypeCode = rt.first;
        t.TypeIndex = rt.second;
        t.ElemSize = ElementSize(*Types, rt.first, rt.second);
        t.Bound = 1;
        context.back() = rt;
        continue;
      }
      int vi = FindIndexByName(Current->Variables, t.Text);
      // An undeclared name is a SINGLE variable, made at first use.
      if (vi < 0) vi = Current->AddVariable(t.Text, 1, false, btSingle);
      const TSBVar& v = *At(Current->Variables, vi);
      const auto vt = TypeOfVarType(v.VarType);
      t.Kind = skIdent;
      t.Value = vi;
      t.TypeCode = vt.first;
      t.TypeIndex = vt.second;
      t.ElemSize = v.VarType ? v.VarType->Size : 0;
      t.FieldOffset = 0;
      t.Bound = v.Dimension;
      context.back() = vt;
    } else if (t.Kind == skConst) {
      const TSBOperand c = Current->AddConstant(t.TypeCode, t.Number);
      if (t.TypeCode == tcString) At(Current->Constants, c.Value)->SetString(0, t.StrValue);
      t.SetFromRecord(c);
      t.TypeIndex = -1;
      t.ElemSize = TypeCodeSize(c.TypeCode);
      t.Bound = 1;
    }
  }
}

// ---- Expressions ------------------------------------------------------------------------------

TSBOperand TSBTranslator::TranslateExpression(const TSBTokenList& tokens, bool keep, TSBErrorRecord& error) {
  FError = &error;
  return Expression(tokens, keep);
}

// The list is a private copy that shrinks as code is made. Each round replaces the innermost
// bracket group by its result, so "(A+B)*C" becomes one register token times C. What is left, with
// no brackets but those of calls, goes to Flat.
TSBOperand TSBTranslator::Expression(TSBTokenList list, bool keep) {
  if (list.empty()) {
    Fail(sbeSyntax);
    return {};
  }
  while (!Failed()) {
    const TSBBrackets b = FindInnermostBrackets(list);
    if (b.Shape == 0) break;
    if (b.Open < 0 || b.Close <= b.Open) {
      Fail(sbeSyntax);
      return {};
    }
    TSBTokenList inner = CopyTokens(list, b.Open + 1, b.Close - 1);
    if (inner.empty()) {
      Fail(sbeSyntax);
      return {};
    }
    // keep is set because ElementAccess stores the Value of the index as a register number; with a
    // plain variable it would store the variable's number. It also means that a variable in round
    // brackets ends up as a register, which can no longer be assigned or passed by reference.
    const TSBOperand r = Flat(inner, true);
    if (Failed()) return {};
    if (b.Shape == 1) {
      At(list, b.Open) = TokenOf(r);
      DeleteTokens(list, b.Open + 1, b.Close - b.Open);
    } else {
      DeleteTokens(list, b.Open, b.Close - b.Open + 1);
      // After the deletion the array token is still at Open - 1. A field counts too: "a.b[1]" is
      // indexed before Flat joins b to a, and its token carries the index until Member reads it.
      if (b.Open == 0 || (!IsOperandKind(At(list, b.Open - 1).Kind) && At(list, b.Open - 1).Kind != skField)) {
        Fail(sbeNotArray, b.Open > 0 ? At(list, b.Open - 1).Text : std::string());
        return {};
      }
      TSBLex& array = At(list, b.Open - 1);
      if (array.Bound <= 1) {
        Fail(sbeNotArray, array.Text);
        return {};
      }
      ElementAccess(array, r);
    }
  }
  if (Failed()) return {};
  return Flat(list, keep);
}

void TSBTranslator::ElementAccess(TSBLex& array, const TSBOperand& index) {
  array.IndexReg = index.Value;
  const TSBOperand offset =
      MakeCode(LineNo, MakeOperand(skLoadNumber, 0), MakeOperand(skNone, 0), {}, NewRegister(tcInteger));
  // The operator operand carries three numbers in its fields: Value is the element size, OffsetReg
  // the offset of a field, 0 here because a plain array has none, and TypeIndex the number of
  // elements. Member fills the same fields for a member step.
  TSBOperand op = MakeOperand(skIndexStep, array.ElemSize);
  op.OffsetReg = 0;
  op.TypeIndex = array.Bound;
  TSBOperand dest = MakeOperand(skRegister, offset.Value);
  dest.TypeCode = tcInteger;
  MakeCode(LineNo, op, array.ToRecord(), index, dest);
  array.OffsetReg = offset.Value;
}

// The order of the passes is the order of precedence, and each pass leaves plain operand tokens
// for the next. NOT comes before the comparisons, so "NOT A < B" negates A and compares the result
// with B.
TSBOperand TSBTranslator::Flat(TSBTokenList& list, bool keep) {
  // Calls, left to right.
  for (int i = 0; i < static_cast<int>(list.size()) && !Failed(); ++i)
    if (At(list, i).Kind == skCall) Call(list, i, nullptr);
  // Members.
  for (int i = 0; i < static_cast<int>(list.size()) && !Failed(); ++i)
    while (!Failed() && i < static_cast<int>(list.size()) && IsDelimiter(At(list, i), dlDot)) Member(list, i);
  // NOT, innermost (rightmost) first so that NOT NOT x works.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0 && !Failed(); --i) {
    if (At(list, i).Kind != skNot) continue;
    if (i + 1 >= static_cast<int>(list.size()) || !IsOperandKind(At(list, i + 1).Kind) ||
        At(list, i + 1).TypeCode == tcString || At(list, i + 1).TypeCode == tcUser) {
      Fail(sbeIncompatible);
      break;
    }
    const TSBOperand d =
        MakeCode(LineNo, MakeOperand(skNot, 0), At(list, i + 1).ToRecord(), {}, NewRegister(tcInteger));
    At(list, i) = TokenOf(d);
    // The walk goes from right to left, so removing token i + 1 moves none of the tokens still to
    // be visited.
    DeleteTokens(list, i + 1, 1);
  }
  // Binary operators by priority; equal priorities group from the left.
  for (int cls = 1; cls <= 4 && !Failed(); ++cls)
    for (int i = FindOperator(list, cls); i >= 0 && !Failed(); i = FindOperator(list, cls)) Binary(list, i);
  // Assignments group from the right.
  for (int i = LastOfKind(list, skAssign); i >= 0 && !Failed(); i = LastOfKind(list, skAssign)) Assignment(list, i);
  if (Failed()) return {};
  if (list.size() != 1 || !IsOperandKind(list[0].Kind)) {
    Fail(sbeSyntax);
    return {};
  }
  // Without keep a variable stays skIdent, which INC, DEC and by-reference arguments rely on. With
  // keep a variable or constant is copied to a new register; a result that already is one is used
  // as it stands.
  TSBOperand result = list[0].ToRecord();
  if (keep && result.Kind != skRegister)
    result = MakeCode(LineNo, MakeOperand(skAssign, 0), result, {}, NewRegister(result.TypeCode, result.TypeIndex));
  return result;
}

void TSBTranslator::Binary(TSBTokenList& list, int at) {
  const int n = static_cast<int>(list.size());
  const TSBLex op = At(list, at);
  // A + or - with no operand before it is a sign: multiplying by 1 or -1
  // keeps the operand's type.
  const bool sign = op.Kind == skArith && (op.Value == opAdd || op.Value == opSub) &&
                    (at == 0 || !IsOperandKind(At(list, at - 1).Kind));
  // Signs are found along with the binary + and -, after * and /, so "-A*B" multiplies first and
  // then changes the sign of the product.
  if (sign) {
    if (at + 1 >= n || !IsOperandKind(At(list, at + 1).Kind) || !IsNumericCode(At(list, at + 1).TypeCode)) {
      Fail(sbeIncompatible);
      return;
    }
    const TSBLex& x = At(list, at + 1);
    TSBOperand one = Current->AddConstant(tcInteger, op.Value == opAdd ? 1 : -1);
    const TSBOperand d =
        MakeCode(LineNo, MakeOperand(skArith, opMul), one, x.ToRecord(), NewRegister(x.TypeCode, x.TypeIndex));
    At(list, at) = TokenOf(d);
    DeleteTokens(list, at + 1, 1);
    return;
  }
  if (at == 0 || at + 1 >= n || !IsOperandKind(At(list, at - 1).Kind) || !IsOperandKind(At(list, at + 1).Kind)) {
    Fail(sbeIncompatible);
    return;
  }
  const TSBLex& l = At(list, at - 1);
  const TSBLex& r = At(list, at + 1);
  if (!OperandsCompatible(op.Value, l.TypeCode, r.TypeCode)) {
    Fail(sbeIncompatible);
    return;
  }
  const char rc = ResultTypeCode(op.Value, l.TypeCode, r.TypeCode);
  const TSBOperand d = MakeCode(LineNo, MakeOperand(op.Kind, op.Value), l.ToRecord(), r.ToRecord(), NewRegister(rc));
  // The result replaces the left operand, then the operator and the right operand go. "A-B-C"
  // becomes one register minus C, with the operator again at 1.
  At(list, at - 1) = TokenOf(d);
  DeleteTokens(list, at, 2);
}

void TSBTranslator::Assignment(TSBTokenList& list, int at) {
  const int n = static_cast<int>(list.size());
  if (at == 0 || at + 1 >= n || !IsOperandKind(At(list, at - 1).Kind) || !IsOperandKind(At(list, at + 1).Kind)) {
    Fail(sbeIncompatible);
    return;
  }
  const TSBLex& l = At(list, at - 1);
  const TSBLex& r = At(list, at + 1);
  // Array elements and fields pass the skIdent test below: ElementAccess and Member leave the
  // variable's kind and number in the token and add an offset register. A register, such as a
  // call's result, does not pass.
  const bool bothStrings = l.TypeCode == tcString && r.TypeCode == tcString;
  const bool plain = l.TypeCode != tcString && r.TypeCode != tcString && l.TypeCode != tcUser && r.TypeCode != tcUser;
  // Numbers convert among themselves on assignment; strings and objects only
  // to their own type. Only a variable may be assigned.
  if (!(bothStrings || plain || l.TypeCode == r.TypeCode) || l.Kind != skIdent) {
    Fail(sbeIncompatible);
    return;
  }
  MakeCode(LineNo, MakeOperand(skAssign, 0), r.ToRecord(), {}, l.ToRecord());
  // The left token stays as the value of the assignment. With two assignments in a row, tokens 0
  // to 4, the one at 3 is made first, tokens 3 and 4 go, and the one at 1 then reads the variable
  // just set.
  DeleteTokens(list, at, 2);
}

// Member passes the object of a method, Flat passes null. Arguments are translated and pushed from
// left to right, the type and count checks follow, and the call entry comes last.
void TSBTranslator::Call(TSBTokenList& list, int at, const TSBOperand* object) {
  const int32_t fnIndex = At(list, at).Value;
  const TSBFunc* fn = TypeAt(*Functions, fnIndex);
  if (!fn) {
    Fail(sbeUnknownMember, At(list, at).Text);
    return;
  }
  const auto [open, close] = MatchCallParen(list, at);
  // What a call with the wrong number of arguments is told.
  const auto takes = [&](std::size_t given) {
    const int n = fn->ParamCount;
    return fn->Name + " takes " + (n == 0 ? std::string("no") : std::to_string(n)) +
           (n == 1 ? " parameter" : " parameters") + ", not " + std::to_string(given);
  };
  if (open < 0) {
    Fail(sbeParamCount, fn->Name + " is called with its parameters in parentheses");
    return;
  }
  std::vector<TSBOperand> args;
  if (close > open + 1) {
    if (fn->ParamCount == 0) {
      int given = 1;
      for (int i = open + 1, depth = 0; i < close; ++i) {
        if (IsDelimiter(At(list, i), dlOpen) || IsDelimiter(At(list, i), dlOpenBracket)) ++depth;
        else if (IsDelimiter(At(list, i), dlClose) || IsDelimiter(At(list, i), dlCloseBracket)) --depth;
        else if (depth == 0 && IsDelimiter(At(list, i), dlComma)) ++given;
      }
      Fail(sbeNoParameters, takes(static_cast<std::size_t>(given)));
      return;
    }
    // Split at the commas outside inner brackets.
    int start = open + 1, depth = 0;
    // The loop runs up to the ")" itself so that the last argument is closed there. For "F(A,B+1)"
    // the comma at 3 closes token 2, start becomes 4, and the ")" at 7 closes tokens 4 to 6.
    for (int i = open + 1; i <= close && !Failed(); ++i) {
      const TSBLex& t = At(list, i);
      if (i < close && (IsDelimiter(t, dlOpen) || IsDelimiter(t, dlOpenBracket))) ++depth;
      else if (i < close && (IsDelimiter(t, dlClose) || IsDelimiter(t, dlCloseBracket))) --depth;
      if (i == close || (depth == 0 && IsDelimiter(t, dlComma))) {
        // keep is off so that a variable stays a variable for the by-reference check below. A
        // missing argument, as in "F(1,,2)", is an empty list and so a syntax error.
        const TSBOperand a = Expression(CopyTokens(list, start, i - 1), false);
        if (Failed()) return;
        MakeCode(LineNo, MakeOperand(skPush, 0), a, {}, {});
        args.push_back(a);
        start = i + 1;
      }
    }
  }
  if (fn->CodeList) {
    const TSBCodeList& body = *fn->CodeList;
    // Variable 0 of a body is its result, so argument k belongs to variable k + 1. The second
    // condition stops at the end of the variables; a wrong count is reported after the loop.
    for (std::size_t k = 0; k < args.size() && k + 1 < body.Variables.size(); ++k) {
      const TSBVar& param = *body.Variables[k + 1];
      const auto [pc, pi] = TypeOfVarType(param.VarType);
      const TSBOperand& a = args[k];
      if (param.ByRef) {
        if (a.Kind != skIdent) return Fail(sbeUnknownMember);
        // A user type must be the parameter's own: the callee works on its storage.
        if (a.TypeCode != pc || (pc == tcUser && a.TypeIndex != pi)) return Fail(sbeByRefType);
      } else if (!OperandsCompatible(opAdd, a.TypeCode, pc) &&
                 !(pc == tcUser && a.TypeCode == tcUser && a.TypeIndex == pi)) {
        return Fail(sbeByValType);
      }
    }
  }
  if (static_cast<int>(args.size()) != fn->ParamCount) return Fail(sbeParamCount, takes(args.size()));
  TSBOperand a;
  if (object) {
    a = *object;
  } else if (fn->ClassIndex >= 0) {
    // A method called by its bare name from a method of its class works on the caller's own
    // object. FunctionHeader adds SELF to a method's body; without that variable the call fails.
    const int self = FindIndexByName(Current->Variables, "SELF");
    if (self < 0) return Fail(sbeParamCount);
    a = MakeOperand(skIdent, self);
    a.TypeCode = tcUser;
    a.TypeIndex = At(Current->Variables, self)->TypeIndex;
  }
  const auto rt = TypeOfVarType(TypeAt(*Types, fn->ResultTypeIndex));
  const TSBOperand d = MakeCode(LineNo, MakeOperand(skCall, fnIndex), a, {}, NewRegister(rt.first, rt.second));
  At(list, at) = TokenOf(d);
  DeleteTokens(list, at + 1, close - at);
}

void TSBTranslator::Member(TSBTokenList& list, int dot) {
  const int n = static_cast<int>(list.size());
  if (dot == 0 || dot + 1 >= n) return Fail(sbeUnknownMember);
  // Members are folded into the token before the dot. For "A.B.C" the first call turns the list
  // into "A.C" with the dot at the same position, which is why Flat repeats at one index until no
  // dot is there.
  TSBLex& base = At(list, dot - 1);
  if (!IsOperandKind(base.Kind) || base.TypeCode != tcUser) return Fail(sbeUnknownMember, At(list, dot + 1).Text);
  // A base that is an array element, or already had a field folded in, has an offset register, and
  // further steps go on in that one. Otherwise a new one starts at 0.
  if (base.OffsetReg < 0) {
    const TSBOperand o =
        MakeCode(LineNo, MakeOperand(skLoadNumber, 0), MakeOperand(skNone, 0), {}, NewRegister(tcInteger));
    base.OffsetReg = o.Value;
  }
  TSBOperand offsetReg = MakeOperand(skRegister, base.OffsetReg);
  offsetReg.TypeCode = tcInteger;
  const TSBLex m = At(list, dot + 1);
  if (m.Kind == skField) {
    TSBOperand op = MakeOperand(skIndexStep, m.ElemSize);
    op.OffsetReg = m.FieldOffset;
    op.TypeIndex = m.Bound;
    TSBOperand index = m.IndexReg >= 0 ? MakeOperand(skRegister, m.IndexReg) : MakeOperand(skNone, 0);
    if (m.IndexReg >= 0) index.TypeCode = tcInteger;
    MakeCode(LineNo, op, base.ToRecord(), index, offsetReg);
    // The token takes the type and size of the member but keeps the kind and number of the
    // variable, so that it can still be assigned to.
    base.TypeCode = m.TypeCode;
    base.TypeIndex = m.TypeIndex;
    base.ElemSize = m.ElemSize;
    base.Bound = m.Bound;
    base.Text = m.Text;
    DeleteTokens(list, dot, 2);
  } else if (m.Kind == skMethod) {
    const TSBOperand object = base.ToRecord();
    // As skMethod the token was passed over by the first loop of Flat, which has no object to
    // give. With the object at hand it becomes an ordinary call.
    At(list, dot + 1).Kind = skCall;
    Call(list, dot + 1, &object);
    if (Failed()) return;
    MakeCode(LineNo, MakeOperand(skLoadNumber, 0), MakeOperand(skNone, 0), {}, offsetReg);
    At(list, dot - 1) = At(list, dot + 1);
    DeleteTokens(list, dot, 2);
  } else {
    Fail(sbeUnknownMember, m.Text);
  }
}
