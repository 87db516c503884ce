// The translator: the code entries of statements, and the code list's
// linking, registers, arguments and stream.
#include <gtest/gtest.h>

#include <charconv>

#include "basic/errors.h"
#include "basic/lexer.h"
#include "basic/operations.h"
#include "macrotest.h"
#include "platform/rtl/datetime.h"

namespace {

// Translates lines one statement each, without the end entry and linking.
void Translate(TSBasic& b, const std::vector<std::string>& lines) {
  // Both the checker and the translator are reset, so a test may call this twice and find its
  // entries and constants numbered from 0 again. A failing ASSERT leaves only this helper, not the
  // test that called it.
  TSBTranslator& t = b.Translator();
  b.Checker().Reset();
  t.Reset();
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    t.LineNo = i;
    TSBErrorRecord e;
    // The order matters: names are resolved in the tokens before the checker sees them, and only a
    // line the checker accepts is translated. Each stage reports through an error code, and 0
    // means success.
    TSBTokenList tokens = Tokenize(*t.Current, lines[i]);
    t.ResolveNames(tokens, e);
    ASSERT_EQ(e.ErrorCode, 0) << lines[i];
    ASSERT_EQ(b.Checker().CheckLine(i, tokens).ErrorCode, 0) << lines[i];
    t.TranslateStatement(tokens, e);
    ASSERT_EQ(e.ErrorCode, 0) << lines[i];
  }
}

// Writes an operand as a letter for its kind and its index, so V0 is the first variable and C2 the
// third constant. A plain number with no kind reads "#1"; when that number is 0 the operand is
// left empty.
std::string Operand(const TSBReg& r) {
  switch (r.Kind) {
    case skIdent: return "V" + std::to_string(r.Value);
    case skRegister: return "R" + std::to_string(r.Value);
    case skConst: return "C" + std::to_string(r.Value);
    case skNone: return r.Value ? "#" + std::to_string(r.Value) : "";
    default: return "?";
  }
}

// "line op[/value] A B Dest" per entry.
std::vector<std::string> Listing(const TSBCodeList& code) {
  // The value after the slash is written only for the kinds listed, where it is an operator or a
  // jump target. An empty operand still leaves its space, so an entry without operands ends in
  // three spaces, as in "2 45   ".
  std::vector<std::string> rows;
  for (const TSBCode& c : code.Codes) {
    std::string row = std::to_string(c.Line) + " " + std::to_string(c.Op.Kind);
    if (c.Op.Kind == skArith || c.Op.Kind == skCompare || c.Op.Kind == skFor || c.Op.Kind == skNext ||
        c.Op.Kind == skIf || c.Op.Kind == skJumpTrue || c.Op.Kind == skGoto)
      row += "/" + std::to_string(c.Op.Value);
    row += " " + Operand(c.A) + " " + Operand(c.B) + " " + Operand(c.Dest);
    rows.push_back(row);
  }
  return rows;
}

// Follows a loop through translation and then through linking, which removes one entry and must
// keep the jumps right.
TEST(Translator, ForLoopWorkedExample) {
  TSBasic b;
  Translate(b, {"FOR I = 1 TO 3", "X = X + I", "NEXT I"});
  // The start and limit are computed in R0 and R1 and then copied to C2 and C3, since the body's
  // own statement uses R0 again. Entry 6 tests the loop and leaves to entry 10; entry 9 steps the
  // counter and jumps back to entry 6.
  const std::vector<std::string> expected = {
      "0 30 C0  R0",      "0 30 C1  R1",      "0 30 R0  V0", "0 30 R0  C2",   "0 30 R1  C3", "0 66 #1  C4",
      "0 34/10 V0 C3 C4", "1 14/17 V1 V0 R0", "1 30 R0  V1", "2 36/6 V0  C4", "2 45   ",
  };
  EXPECT_EQ(Listing(b.Code()), expected);
  TSBCode end;
  // Translate adds no end entry, so the test appends one, which becomes the twelfth.
  end.Op.Kind = skQuite;
  end.Line = 3;
  b.Code().AddCode(end);
  b.Code().Link();
  // Linking drops the last entry of the loop, so 12 entries become 11 and the end entry moves from
  // index 11 to 10. The loop test aimed at 10 before and needs no change.
  ASSERT_EQ(b.Code().CodeCount(), 11);
  EXPECT_EQ(b.Code().Codes[10].Op.Kind, skQuite);
  EXPECT_EQ(b.Code().Codes[6].Op.Value, 10);  // the loop test still leaves to the end entry
  for (int i = 0; i < 11; ++i) EXPECT_EQ(b.Code().Codes[i].Index, i);
}

// The product is computed first, C1 * C2 into R0, and then C0 + R0 into R1. Constants are numbered
// in the order they are written, not in the order they are used.
TEST(Translator, ExpressionOrder) {
  TSBasic b;
  Translate(b, {"X = 2 + 3 * 4"});
  EXPECT_EQ(Listing(b.Code()), (std::vector<std::string>{"0 14/15 C1 C2 R0", "0 14/17 C0 R0 R1", "0 30 R1  V0"}));
  Translate(b, {"X = -Y"});
  // A sign is a multiplication by the constant -1.
  EXPECT_EQ(Listing(b.Code())[0], "0 14/15 C0 V1 R0");
  EXPECT_EQ(b.Code().Constants[0]->GetInt(0), -1);
}

// An IF with two ELSEIF parts makes three conditions, and each of the three branches before ELSE
// ends in a jump past END IF. The ELSE branch needs no jump because it already runs on into the
// next entry.
TEST(Translator, IfChainJumps) {
  TSBasic b;
  Translate(b,
            {"IF X == 1 THEN", "A = 1", "ELSEIF X == 2", "A = 2", "ELSEIF X == 3", "A = 3", "ELSE", "A = 4", "END IF"});
  TSBCode end;
  end.Op.Kind = skQuite;
  b.Code().AddCode(end);
  b.Code().Link();
  const std::vector<TSBCode>& c = b.Code().Codes;
  // The jump targets are collected only after linking, when their values are final entry indexes.
  std::vector<int> gotos, conds;
  for (const TSBCode& e : c) {
    if (e.Op.Kind == skGoto) gotos.push_back(e.Op.Value);
    if (e.Op.Kind == skIf) conds.push_back(e.Op.Value);
  }
  // These are ASSERTs because the third condition is indexed below, which would read past the
  // vector if there were fewer.
  ASSERT_EQ(gotos.size(), 3u);
  ASSERT_EQ(conds.size(), 3u);
  const int endIf = b.Code().CodeCount() - 1;  // the entry after END IF
  for (int g : gotos) EXPECT_EQ(g, endIf);
  // The last condition's false jump goes to the ELSE branch: A = 4.
  EXPECT_EQ(c[conds[2]].Op.Kind, skAssign);
  EXPECT_EQ(b.Code().Constants[c[conds[2]].A.Value]->GetInt(0), 4);
}

// A fresh interpreter allows 1000 elements, so 5000 is cut to 1000 without an error, and 0 is
// raised to 1. Fractions round half to even: 2.5 gives 2 and 3.5 gives 4.
TEST(Translator, DeclarationsAreCutToMaxDimension) {
  TSBasic b;
  Translate(b, {"INTEGER A[5000], B[0], C[2.5], D[3.5]"});
  const TSBVarList& v = b.Code().Variables;
  EXPECT_EQ(v[0]->Dimension, 1000);
  EXPECT_EQ(v[1]->Dimension, 1);
  EXPECT_EQ(v[2]->Dimension, 2);
  EXPECT_EQ(v[3]->Dimension, 4);
}

// Each dimension is within the raised limit; it is the product that is refused. A string takes 256
// bytes, so class A takes 2,560,000 bytes. A hundred of them as a field make 256,000,000 bytes,
// and a thousand as a variable make 2,560,000,000, which no longer fits a signed 32-bit size.
TEST(Translator, HugeTypesAreRefused) {
  TMacro m;
  m.Basic.SetMax_Dimension(100000);
  EXPECT_EQ(m.Compile("CLASS A\n STRING S[10000]\nEND CLASS\nCLASS B\n A X[100]\nEND CLASS"), sbeRange);
  EXPECT_EQ(m.Compile("CLASS A\n STRING S[10000]\nEND CLASS\nA X[1000]"), sbeRange);
}

// The definition outside the class does not repeat the parameter list; V comes from the
// declaration inside. SET(4) stores 4 in the object's N and returns 8, and reading X.N afterwards
// shows that the store reached the object.
TEST(Translator, MethodBodyDefinedOutsideTheClassRuns) {
  TMacro m;
  EXPECT_EQ(m.Run("CLASS C\n INTEGER N\n FUNCTION SET(V AS INTEGER) AS INTEGER\n END FUNCTION\nEND CLASS\n"
                  "FUNCTION C.SET AS INTEGER\n N = V\n SET = N * 2\nEND FUNCTION\nC X\nOUT(X.SET(4))\nOUT(X.N)"),
            "8|4");
}

// ---- Code list ---------------------------------------------------------------------------

TEST(CodeList, Names) {
  // The index is padded to three digits, but a longer one is written whole. A negative index gives
  // "nil" whatever the kind.
  EXPECT_EQ(TSBCodeList::MakeName(skRegister, 7), "R007");
  EXPECT_EQ(TSBCodeList::MakeName(skConst, 42), "C042");
  EXPECT_EQ(TSBCodeList::MakeName(skIdent, 1234), "V1234");
  EXPECT_EQ(TSBCodeList::MakeName(skConst, -1), "nil");
  TSBasic b;
  // Registers exist, with their names, before any code has been translated.
  EXPECT_EQ(b.Code().Registers[150]->Name, "R150");
}

// AddCode gives a register destination the next register only when it has
// none yet (-1). An index step writes the byte offset into the register its
// element access already holds (the array's or record's offset register);
// given the next register instead, the offset would land where nothing
// reads it and every element access would reach element 0.
TEST(CodeList, AnIndexStepAdvancesTheOffsetRegisterItsOperandHolds) {
  TSBasic b;
  TSBCodeList& code = b.Code();
  TSBCode fresh;
  fresh.Op.Kind = skLoadNumber;
  // An index of -1 asks AddCode to choose the register, so two such entries get 0 and 1.
  fresh.Dest = TSBReg(skRegister, -1, -1);
  EXPECT_EQ(code.AddCode(fresh).Value, 0);
  EXPECT_EQ(code.AddCode(fresh).Value, 1);
  TSBCode step;
  step.Op.Kind = skIndexStep;
  // This entry names register 0 itself. AddCode must return that one and leave its own count
  // alone, so the next fresh entry gets 2 and not 3.
  step.Dest = TSBReg(skRegister, 0, -1);
  EXPECT_EQ(code.AddCode(step).Value, 0) << "the offset register it names";
  EXPECT_EQ(code.AddCode(fresh).Value, 2) << "and no register was taken for it";

  // Programs whose results depend on the offsets landing in those registers.
  struct Case {
    const char* Program;
    const char* Out;
  };
  // Worked by hand: 10 + 20 * 30 = 610, 3 * 10 + 4 = 34, and 7 - 1 = 6. Each program writes at
  // least two different elements or fields and reads both back, so offsets that fell together
  // would change the sum.
  const Case cases[] = {
      {"INTEGER A[4]\nA[1] = 10\nA[2] = 20\nA[3] = 30\nOUT(A[1] + A[2] * A[3])", "610"},
      {"CLASS P\n INTEGER X\n INTEGER Y\nEND CLASS\nP Q\nQ.X = 3\nQ.Y = 4\nOUT(Q.X * 10 + Q.Y)", "34"},
      {"CLASS P\n INTEGER V[3]\nEND CLASS\nP Q\nQ.V[0] = 1\nQ.V[2] = 7\nOUT(Q.V[2] - Q.V[0])", "6"},
  };
  // (With every access at element 0 they would give 930, 44 and 0.)
  for (const Case& c : cases) {
    TMacro m;
    EXPECT_EQ(m.Run(c.Program), c.Out) << c.Program;
  }
}

// A target beyond the deleted entry moves down by one, and a target at it stays as it is. Entry 0
// keeps 2, which is now the former entry 3, while entry 1 goes from 4 to 3.
TEST(CodeList, DeleteCodeMovesJumpsAfterIt) {
  TSBasic b;
  TSBCodeList& code = b.Code();
  for (int i = 0; i < 5; ++i) {
    TSBCode c;
    c.Op.Kind = i == 2 ? skMark : skGoto;
    c.Op.Value = i == 0 ? 2 : i == 1 ? 4 : 0;
    code.AddCode(c);
  }
  code.DeleteCode(2);
  ASSERT_EQ(code.CodeCount(), 4);
  EXPECT_EQ(code.Codes[0].Op.Value, 2);  // aimed at the mark: now the entry after it
  EXPECT_EQ(code.Codes[1].Op.Value, 3);
}

// Params is a stack of pending arguments, and a call owns the last ArgCount of them. With four
// pending and a count of 2, argument 0 is Params[2]; the two below it do not belong to this call.
TEST(CodeList, ArgumentsOfTheCallBeingMade) {
  TSBasic b;
  TSBCodeList& code = b.Code();
  const int arr = code.AddVariable("A", 3, false, btInteger);
  for (int i = 0; i < 4; ++i) {
    TSBReg r(skIdent, arr, -1);
    r.TypeCode = tcInteger;
    r.Value = i == 2 ? arr : arr;
    code.AddParam(r);
  }
  // An otherwise unused type index marks the third entry, so that the lookup can be recognised.
  code.Params[2].TypeIndex = 77;
  code.ArgCount = 2;
  EXPECT_EQ(code.ParamReg(0)->TypeIndex, 77);  // the third pending argument
  EXPECT_EQ(code.ParamReg(2), nullptr);
  EXPECT_EQ(code.ParamTypeCode(5), tcNone);
  // Element 2 of an INTEGER array lies 2 * 4 = 8 bytes in. The array has three elements, so 3 and
  // -1 are outside it and give a null pointer.
  EXPECT_EQ(code.ParamElementAddress(0, 2), code.Variables[arr]->Data + 8);
  EXPECT_EQ(code.ParamElementAddress(0, 3), nullptr);
  EXPECT_EQ(code.ParamElementAddress(0, -1), nullptr);
}

TEST(CodeList, SaveAndLoadKeepEntriesConstantsAndVariables) {
  TMacro m;
  ASSERT_EQ(m.Compile("INTEGER A[4]\nSTRING S\nS = \"text\"\nA[3] = 12\nOUT(A[3])"), 0);
  // The program is run before it is saved, so the stream has to carry values and run counts that a
  // freshly compiled list would not have.
  ASSERT_EQ(m.Basic.Run(), 0);
  TSBCodeList& code = m.Basic.Code();
  TSBWriter w;
  code.SaveCode(w);
  // The copy shares the type and function lists with the original, and its name "X" must be
  // replaced by the one in the stream.
  TSBCodeList copy(&m.Basic.TypeList(), "X", &m.Basic.FunctionList());
  TSBReader r(w.Data());
  copy.LoadCode(r);
  // Nothing may be left over: loading has to consume exactly the bytes that saving wrote.
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_EQ(copy.Name, "MAIN");
  ASSERT_EQ(copy.CodeCount(), code.CodeCount());
  for (int i = 0; i < code.CodeCount(); ++i) {
    EXPECT_EQ(copy.Codes[i].Op.Kind, code.Codes[i].Op.Kind);
    EXPECT_EQ(copy.Codes[i].RunCount, code.Codes[i].RunCount);
    const TSBReg& a = copy.Codes[i].A;
    if (a.Kind == skIdent) {
      // An operand's target is a pointer, so it has to be set again on loading. It must point into
      // the copy's own variables; one that led to the original's would change the wrong list when
      // the copy runs.
      EXPECT_EQ(a.Target, copy.Variables[a.Value].get());
    } else if (a.Kind == skConst) {
      EXPECT_EQ(a.Target, copy.Constants[a.Value].get());
    }
  }
  EXPECT_EQ(copy.Variables[0]->GetInt(3), 12);
  EXPECT_EQ(LoadShortString(copy.Variables[1]->Data), "text");
  EXPECT_EQ(copy.Constants.size(), code.Constants.size());
}

TEST(CodeList, LoadRefusesStorageWithoutItsBytes) {
  // A code list holding one INTEGER array of a million elements.
  auto stream = [](bool byRef, bool withData) {
    // These writes follow the layout that LoadCode reads, field by field, so a change to the
    // stream format has to be made here too. The byte size must agree with the dimension:
    // 1,000,000 elements of 4 bytes are 4,000,000.
    TSBWriter w;
    w.WriteShortString("MAIN");
    w.WriteInt(0);  // constants
    w.WriteInt(1);  // variables
    w.WriteShortString("A");
    w.WriteInt(btInteger);
    w.WriteInt(1000000);
    w.WriteByte(byRef ? 1 : 0);
    w.WriteInt(4000000);
    w.WriteByte(withData ? 1 : 0);
    if (withData) w.WriteBytes(std::string(4000000, '\0').data(), 4000000);
    w.WriteInt(0);  // entries
    return w.Data();
  };
  TSBasic b;
  // A variable by reference has no storage of its own, so it loads without data. A variable that
  // claims 4,000,000 bytes of its own but brings none is refused.
  const struct {
    bool ByRef, WithData, Loads;
  } cases[] = {{false, true, true}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    TSBCodeList list(&b.TypeList(), "X", &b.FunctionList());
    const std::string bytes = stream(c.ByRef, c.WithData);
    TSBReader r(bytes);
    if (c.Loads) {
      EXPECT_NO_THROW(list.LoadCode(r)) << c.ByRef << c.WithData;
    } else {
      EXPECT_THROW(list.LoadCode(r), EReadError) << c.ByRef << c.WithData;
    }
  }
}

// ---- Operations on typed values --------------------------------------------------------

// Variables for the operands of one entry.
class TOperands {
public:
  // Keeps a reference to the interpreter's code list, so the interpreter must outlive this object.
  explicit TOperands(TSBasic& b) : FCode(b.Code()) {}
  // Every call adds a new variable, named after the current count so that names do not repeat. The
  // value goes in through SetDouble, which converts it to the variable's type.
  TSBReg Var(int typeIndex, double value) {
    const int v = FCode.AddVariable("V" + std::to_string(FCode.Variables.size()), 1, false, typeIndex);
    FCode.Variables[v]->SetDouble(0, value);
    return Reg(v);
  }
  TSBReg Text(const std::string& s) {
    TSBReg r = Var(btString, 0);
    FCode.Variables[r.Value]->SetString(0, s);
    return r;
  }
  // The double is written straight into the variable's bytes, which keeps the time of day that the
  // tests want to see ignored.
  TSBReg Date(double d) {
    TSBReg r = Var(btDate, 0);
    StoreDouble(FCode.Variables[r.Value]->Data, d);
    return r;
  }
  // Fills in the type code and the target by hand, because the operations are called here without
  // the translator or linking. The target is the variable object itself, which stays in place when
  // more variables are added.
  TSBReg Reg(int v) {
    TSBReg r(skIdent, v, -1);
    r.TypeCode = FCode.Variables[v]->VarType->TypeCode;
    r.Target = FCode.Variables[v].get();
    return r;
  }
  // The destination is register 0 each time, so one operation overwrites the result of the one
  // before.
  TSBReg Register(char code) {
    TSBReg r(skRegister, 0, -1);
    r.TypeCode = code;
    r.Target = FCode.Registers[0].get();
    return r;
  }
  TSBCode Entry(uint8_t kind, int op, const TSBReg& a, const TSBReg& b, const TSBReg& dest) {
    TSBCode c;
    c.Op.Kind = kind;
    c.Op.Value = op;
    c.A = a;
    c.B = b;
    c.Dest = dest;
    return c;
  }
  // The value returned refers to the bytes of register 0, so it has to be read before the next
  // operation runs.
  TSBValue Result() const { return VarValue(*FCode.Registers[0]); }

private:
  TSBCodeList& FCode;
};

TEST(Operations, Arithmetic) {
  TSBasic b;
  const TSBTypeList& types = b.TypeList();
  TOperands o(b);
  auto arith = [&](int op, const TSBReg& x, const TSBReg& y, char dest) {
    TSBCode c = o.Entry(skArith, op, x, y, o.Register(dest));
    // The operation must report success even for a zero divisor or an overflow; the checks below
    // fix what value comes out instead.
    EXPECT_EQ(ExecArithmetic(types, c), 0);
    return o.Result();
  };
  // Integer division cuts toward zero, so -7 / 2 is -3 and not -4. A zero divisor gives 0, for
  // integers and doubles alike.
  EXPECT_EQ(ValueAsInteger(arith(opDiv, o.Var(btInteger, 7), o.Var(btInteger, 2), tcInteger)), 3);
  EXPECT_EQ(ValueAsInteger(arith(opDiv, o.Var(btInteger, -7), o.Var(btInteger, 2), tcInteger)), -3);
  EXPECT_EQ(ValueAsInteger(arith(opDiv, o.Var(btInteger, 7), o.Var(btInteger, 0), tcInteger)), 0);
  EXPECT_EQ(ValueAsDouble(arith(opDiv, o.Var(btDouble, 7), o.Var(btInteger, 0), tcDouble)), 0.0);
  // The true quotient, 2147483648, is one more than an integer can hold, so the result stays at
  // the lowest integer. It is written as -2147483647 - 1 because the literal 2147483648 does not
  // fit an int.
  EXPECT_EQ(ValueAsInteger(arith(opDiv, o.Var(btInteger, -2147483648.0), o.Var(btInteger, -1), tcInteger)),
            -2147483647 - 1);
  // The product is 2 to the 32nd, whose low 32 bits are all 0.
  EXPECT_EQ(ValueAsInteger(arith(opMul, o.Var(btInteger, 65536), o.Var(btInteger, 65536), tcInteger)), 0);
  EXPECT_EQ(ValueAsDouble(arith(opAdd, o.Var(btInteger, 5), o.Var(btSingle, 2.5), tcSingle)), 7.5);
  // With an integer destination the result is 7, not the 8 that rounding the sum 7.5 half to even
  // would give.
  EXPECT_EQ(ValueAsInteger(arith(opAdd, o.Var(btInteger, 5), o.Var(btSingle, 2.5), tcInteger)), 7);
  EXPECT_EQ(ValueAsString(arith(opAdd, o.Text("ab"), o.Text("cd"), tcString)), "abcd");
  EXPECT_EQ(ValueAsString(arith(opAdd, o.Text(std::string(200, 'a')), o.Text(std::string(100, 'b')), tcString)).size(),
            255u);
  EXPECT_EQ(ValueAsString(arith(opSub, o.Text("ab"), o.Text("b"), tcString)), "");
  // The half day is dropped: noon on 1 March plus 3 is midnight on 4 March. One day back gives 29
  // February, as 2024 is a leap year.
  const double day = EncodeDate(2024, 3, 1) + 0.5;
  EXPECT_EQ(ValueAsDate(arith(opAdd, o.Date(day), o.Var(btInteger, 3), tcDate)), EncodeDate(2024, 3, 4));
  EXPECT_EQ(ValueAsDate(arith(opSub, o.Date(day), o.Var(btInteger, 1), tcDate)), EncodeDate(2024, 2, 29));
}

TEST(Operations, ComparisonAndLogic) {
  TSBasic b;
  const TSBTypeList& types = b.TypeList();
  TOperands o(b);
  auto cmp = [&](int op, const TSBReg& x, const TSBReg& y) {
    TSBCode c = o.Entry(skCompare, op, x, y, o.Register(tcInteger));
    EXPECT_EQ(ExecCompare(types, c), 0);
    return ValueAsInteger(o.Result());
  };
  EXPECT_EQ(cmp(opLess, o.Text("abc"), o.Text("abd")), 1);
  EXPECT_EQ(cmp(opLess, o.Text("ab"), o.Text("abc")), 1);
  // Comparison goes by byte value and not by alphabet: "B" is 66 and "a" is 97. For the same
  // reason "abc" and "ABC" are not equal.
  EXPECT_EQ(cmp(opLess, o.Text("B"), o.Text("a")), 1);
  EXPECT_EQ(cmp(opLess, o.Text("a"), o.Text("\xC3\xA4")), 1);  // bytes compare unsigned
  EXPECT_EQ(cmp(opEqual, o.Text("abc"), o.Text("ABC")), 0);
  EXPECT_EQ(cmp(opAnd, o.Text("a"), o.Text("b")), 0);
  // Text against a number gives 0 for every operator, even for equality of "1" and 1. The loop
  // needs the operator constants from opLess to opOr to be consecutive.
  for (int op = opLess; op <= opOr; ++op) EXPECT_EQ(cmp(op, o.Text("1"), o.Var(btInteger, 1)), 0) << op;
  EXPECT_EQ(cmp(opAnd, o.Var(btInteger, 2), o.Var(btInteger, 0)), 0);
  // AND multiplies, OR adds, but never to the opposite of the operands' truth.
  EXPECT_EQ(cmp(opOr, o.Var(btInteger, 1), o.Var(btInteger, 1)), 2);
  EXPECT_EQ(cmp(opAnd, o.Var(btInteger, 5), o.Var(btInteger, 3)), 15);
  EXPECT_EQ(cmp(opAnd, o.Date(EncodeDate(2024, 1, 1)), o.Var(btInteger, 0)), 0);
  EXPECT_EQ(cmp(opOr, o.Var(btInteger, -1), o.Var(btInteger, 1)), 1);
  EXPECT_EQ(cmp(opAnd, o.Var(btInteger, 65536), o.Var(btInteger, 65536)), 1);
  EXPECT_EQ(cmp(opAnd, o.Var(btDouble, 0.4), o.Var(btDouble, 1.0)), 0);
  EXPECT_EQ(cmp(opOr, o.Var(btDouble, 0.4), o.Var(btDouble, 0.6)), 1);
  // Dates compare by day, so two times on the same day are equal. A single against an integer
  // keeps its fraction, since 2.5 cut to 2 would not be greater than 2.
  EXPECT_EQ(cmp(opEqual, o.Date(EncodeDate(2024, 1, 1) + 0.1), o.Date(EncodeDate(2024, 1, 1) + 0.9)), 1);
  EXPECT_EQ(cmp(opGreater, o.Var(btSingle, 2.5), o.Var(btInteger, 2)), 1);
}

TEST(Operations, Assignment) {
  TSBasic b;
  TOperands o(b);
  auto assign = [&](const TSBReg& src, int destType) {
    // The destination starts at 0, or empty for text, so an assignment that stores nothing can be
    // told from one that converts.
    TSBReg dest = o.Var(destType, 0);
    TSBCode c = o.Entry(skAssign, 0, src, TSBReg(), dest);
    EXPECT_EQ(ExecAssign(b.TypeList(), c), 0);
    return VarValue(*dest.Target);
  };
  // Text and numbers are not converted into each other: "12" leaves the integer at 0, and 12
  // leaves the string empty. Numbers and dates do convert, through day numbers: 366.4 becomes day
  // 366, which is 1 January of year 2.
  EXPECT_EQ(ValueAsInteger(assign(o.Text("12"), btInteger)), 0);
  EXPECT_EQ(ValueAsString(assign(o.Var(btInteger, 12), btString)), "");
  EXPECT_EQ(ValueAsInteger(assign(o.Var(btDouble, 2.5), btInteger)), 2);
  EXPECT_EQ(ValueAsDate(assign(o.Var(btDouble, 366.4), btDate)), EncodeDate(2, 1, 1));
  EXPECT_EQ(ValueAsInteger(assign(o.Date(EncodeDate(1, 1, 1)), btInteger)), 1);
  EXPECT_EQ(ValueAsDouble(assign(o.Var(btSingle, 0.5), btDouble)), 0.5);
  EXPECT_EQ(ValueAsDate(assign(o.Text("x"), btDate)), 0.0);
}

// ---- Host interface ---------------------------------------------------------------------

TEST(HostInterface, ArgumentAccessors) {
  TMacro m;
  std::vector<std::string> seen;
  TSBHostFunctions::Add(
      m.Basic, "PROBE",
      [&seen](TSBCodeList& l, TSBResultCell& r) {
        // The accessors convert as assignments do: the SINGLE 2.5 reads as 2, and as text it is
        // empty. They are called while the macro runs, and the results are compared after it ends.
        seen.push_back(std::to_string(GetArgInt(l, 0)));
        seen.push_back(GetArgString(l, 0) + "|" + GetArgString(l, 1));
        seen.push_back(std::to_string(GetArgInt(l, 2, 1)));
        // A has three elements, 0 to 2, so element 3 has no address.
        seen.push_back(GetArgPtr(l, 2, 3) ? "ptr" : "nil");
        // Only arguments 0 to 5 were passed. Asking for a seventh is harmless and gives no type, 0
        // and an empty text.
        seen.push_back(GetArgType(l, 6) == tcNone && GetArgInt(l, 6) == 0 && GetArgString(l, 6).empty() ? "none" : "?");
        // B[2] was passed as an element, so positions count from there: 0 is B[2] = 5 and 1 is
        // B[3] = 6.
        seen.push_back(std::to_string(GetArgInt(l, 4)) + "," + std::to_string(GetArgInt(l, 4, 1)));
        StoreInt32(GetArgPtr(l, 5), 99);  // written into the caller's variable
        char text[32];
        // to_chars does not depend on the locale and writes no closing zero, so the string is
        // built from the end pointer it returns.
        const auto res = std::to_chars(text, text + sizeof text, GetArgSingle(l, 0), std::chars_format::fixed, 6);
        SetResultString(std::string(text, res.ptr), r);
      },
      tcString, 6);
  EXPECT_EQ(m.Run("INTEGER A[3], B[4], N\nSINGLE S\nS = 2.5\nA[1] = 8\nB[2] = 5\nB[3] = 6\n"
                  "OUT(PROBE(S, \"t\", A, 0, B[2], N))\nOUT(N)"),
            "2.500000|99");
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "|t", "8", "nil", "none", "5,6"}));
}

TEST(HostInterface, FirstFunctionOfANameWins) {
  TMacro m;
  TSBHostFunctions::Add(
      m.Basic, "TWICE", [](TSBCodeList& l, TSBResultCell& r) { SetResultInt(GetArgInt(l, 0) * 2, r); }, tcInteger, 1);
  TSBHostFunctions::Add(
      m.Basic, "TWICE", [](TSBCodeList&, TSBResultCell& r) { SetResultInt(-1, r); }, tcInteger, 1);
  // A built-in function counts as the first of its name, so this registration is accepted but not
  // called: ROUND(2.6) still gives 3.
  TSBHostFunctions::Add(
      m.Basic, "ROUND", [](TSBCodeList&, TSBResultCell& r) { SetResultInt(-1, r); }, tcInteger, 1);
  EXPECT_EQ(m.Run("OUT(TWICE(4))\nOUT(ROUND(2.6))"), "8|3");
}

// The type given at registration decides what the macro receives, not the setter the function
// used. HALF(5) sets 2.5, which arrives as the integer 2, and true arrives as 1.
TEST(HostInterface, ResultIsConvertedToTheRegisteredType) {
  TMacro m;
  TSBHostFunctions::Add(
      m.Basic, "HALF", [](TSBCodeList& l, TSBResultCell& r) { SetResultDouble(GetArgDouble(l, 0) / 2, r); }, tcInteger,
      1);
  TSBHostFunctions::Add(
      m.Basic, "YES", [](TSBCodeList&, TSBResultCell& r) { SetResultBool(true, r); }, tcInteger, 0);
  TSBHostFunctions::Add(
      m.Basic, "DAY", [](TSBCodeList&, TSBResultCell& r) { SetResultDate(EncodeDate(2020, 2, 2), r); }, tcDate, 0);
  EXPECT_EQ(m.Run("OUT(HALF(5))\nOUT(YES())\nOUT(DAY())"), "2|1|02/02/2020");
}

}  // namespace
