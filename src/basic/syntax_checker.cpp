// The syntax checker: checks each macro line's characters and statement form, and the blocks left open.
#include "basic/syntax_checker.h"

#include <cstring>

#include "basic/errors.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/strutils.h"

namespace {

// Value is read only together with Kind, since a delimiter's Value is one of the dl codes and an
// operator's one of the op codes; Value alone would not identify a token.
bool IsDelim(const TSBLex& t, int sub) { return t.Kind == skDelimiter && t.Value == sub; }
// A sign is kept apart from the operand starts below, so each caller decides whether a leading +
// or - may stand at its place. CheckExpression takes one at the front, after an opening bracket, a
// comma or an assignment, but not after another operator: 2 * -3 is refused, 2 * (-3) passes.
bool IsSign(const TSBLex& t) { return t.Kind == skArith && (t.Value == opAdd || t.Value == opSub); }
bool IsOperandStart(const TSBLex& t) {
  return t.Kind == skIdent || t.Kind == skConst || t.Kind == skCall || t.Kind == skNot || IsDelim(t, dlOpen);
}

// Section events: the columns of SectionTable (evNone changes no section).
enum TSectionEvent : int { evEnd, evDeclaration, evFunction, evClass, evOther, evNone };

// New section by (section, event); -1 is an error.
// The states say where in a program a statement may stand: 0 the start,
// 1-2 a class header and its fields, 4-6 a method (4 its header, 5 its
// declarations, 6 its statements), 7 after a method's END, 3 after the
// class's END, 8-10 a function likewise, 11 after its END, 12 the main
// declarations, 13 the main statements. So classes come first, then
// declarations and functions, the main program last; inside a routine
// declarations precede statements. Columns are the events above.
constexpr int SectionTable[14][5] = {
    {-1, 12, 8, 1, 13},   {-1, 2, -1, -1, -1}, {3, 2, 4, -1, -1},   {-1, 12, 8, 1, 13},   {7, 5, 4, -1, 6},
    {7, 5, -1, -1, 6},    {7, -1, -1, -1, 6},  {3, -1, 4, -1, -1},  {11, 9, -1, -1, 10},  {11, 9, -1, -1, 10},
    {11, -1, -1, -1, 10}, {-1, 12, 8, 1, 13},  {-1, 12, 8, -1, 13}, {13, -1, -1, -1, 13},
};
// No statement leads back to the start, so a 0 is a cell left out of a short row.
static_assert(
    FollowsEnum<TSectionEvent>(SectionTable[0], evNone) &&
        [] {
          for (const auto& row : SectionTable)
            for (const int next : row)
              if (next == 0) return false;
          return true;
        }(),
    "a cell for each event in each section");

// A character as a message shows it: itself in quotes, or its code when it
// shows nothing (a control character).
std::string ShownCharacter(const std::string& c) {
  // The cast gives a code from 0 to 255 even where char is signed. The size test keeps a complete
  // multi-byte character out of this branch, so it is shown in quotes as the author typed it.
  const auto first = static_cast<uint8_t>(c[0]);
  if (c.size() == 1 && (first < ' ' || first >= 127)) return "of code " + std::to_string(first);
  return "\"" + c + "\"";
}

// What is out of order when a statement's event has no place in the
// section the program stands in (the table above).
std::string SectionFault(int section, int event) {
  // CheckStatement asks for a text only when the table cell is -1, so each case below needs to
  // tell apart just the sections with -1 in that event's column. A new -1 cell in the table may
  // need a new text here.
  const bool statements = section == 6 || section == 10 || section == 13;
  const bool inMethod = section >= 4 && section <= 6, inFunction = section >= 8 && section <= 10;
  switch (event) {
    case evDeclaration:
      if (statements) return "a declaration after a statement (declarations come first)";
      // Section 7 is the one left here: a method has ended and the class is still open, where the
      // table takes only another method or the END.
      return "a declaration between a class's methods (its fields come before them)";
    case evFunction:
      if (section == 13) return "a FUNCTION after the main program's first statement (functions come before it)";
      if (section == 1) return "a method before the class's first field";
      return std::string("a FUNCTION inside a ") + (inMethod ? "method" : "function") + " (END FUNCTION ends it first)";
    case evClass:
      if (section == 12) return "a CLASS after a declaration (classes come first)";
      if (section == 13) return "a CLASS after the main program's first statement (classes come first)";
      return inFunction ? "a CLASS inside a function" : "a CLASS inside a class (END CLASS ends it first)";
    case evEnd:
      if (section == 1) return "an END in a class that has no field yet";
      return "an END where no FUNCTION or CLASS is open";
    // Reached for evOther in sections 1, 2 and 7, the three places inside a class but outside a
    // method.
    default: return "a statement in a class outside its methods (a class holds fields and methods)";
  }
}

// Index of the first token of that kind from `from` on; -1 when none.
int FindKind(const TSBTokenList& t, uint8_t kind, std::size_t from = 0) {
  for (std::size_t i = from; i < t.size(); ++i)
    if (t[i].Kind == kind) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Section, the open blocks and the error all carry over from line to line, so a second program
// checked with the same object needs this call first; otherwise it would start in the section
// where the last one stopped.
void TSBError::Reset() {
  Section = 0;
  ParenStack.clear();
  BlockStack.clear();
  Line = 0;
  ErrorCode = 0;
  ErrorLine = 0;
  ErrorName.clear();
}

// There is no test for an earlier error here. CheckCharacters and CheckLine also return the stored
// record whatever the current line gave, so after a failure a correct line still returns the old
// error until Reset clears it.
void TSBError::SetError(int code, int line, const std::string& name) {
  ErrorCode = code;
  ErrorLine = line;
  ErrorName = name;
}

// Works on the raw line and touches neither Section nor the block stack. It stops at the first
// foreign character; the quotes are judged only when the whole line has passed.
TSBErrorRecord TSBError::CheckCharacters(int lineNo, const std::string& upperLine) {
  // The line is upper-cased first, so lower-case letters pass as their
  // capitals; quotes must pair up on the line, since strings cannot span lines.
  static const char allowed[] = "'#\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~_ +-*/\\=<>()[],.!?:&^%$@|;{}\t";
  Line = lineNo;
  int doubles = 0, singles = 0;
  for (const std::string& c : Utf8Characters(upperLine)) {
    // The test for a zero byte is needed because strchr also finds the terminator of its string,
    // so a zero would pass as allowed. The size test comes first since only the first byte of a
    // character is looked up.
    if (c.size() > 1 || c[0] == '\0' || !std::strchr(allowed, c[0])) {
      SetError(sbeInvalidSymbol, Line,
               "the character " + ShownCharacter(c) +
                   " is outside the language (only ASCII may stand in a program, also in a string)");
      return ErrorRecord();
    }
    if (c[0] == '"') ++doubles;
    if (c[0] == '\'') ++singles;
  }
  // Only the parity counts: three double quotes on a line fail, four pass. When both kinds are
  // odd, the double quote is the one reported.
  if (doubles % 2) SetError(sbeInvalidSymbol, Line, "a \" without its pair (a string ends on its line)");
  else if (singles % 2) SetError(sbeInvalidSymbol, Line, "a ' without its pair (a string ends on its line)");
  return ErrorRecord();
}

// Brackets are matched before the statement's form is looked at, so a line with a bracket error
// changes neither the section nor the open blocks. The kinds are rewritten in a copy, which leaves
// the caller's tokens as they were.
TSBErrorRecord TSBError::CheckLine(int lineNo, const TSBTokenList& tokens) {
  Line = lineNo;
  if (tokens.empty()) return ErrorRecord();
  // Members were resolved by the translator: fields check as names, methods as calls.
  TSBTokenList t = tokens;
  for (TSBLex& x : t) {
    if (x.Kind == skField) x.Kind = skIdent;
    else if (x.Kind == skMethod) x.Kind = skCall;
  }
  ParenStack.clear();
  bool balanced = true;
  for (const TSBLex& x : t) {
    if (IsDelim(x, dlOpen) || IsDelim(x, dlOpenBracket)) {
      ParenStack.push_back(x.Value);
    } else if (IsDelim(x, dlClose) || IsDelim(x, dlCloseBracket)) {
      // Each closing bracket must meet its own opener on top of the stack. In a(b[1)] the ) finds
      // [ on top and fails, though the counts of both kinds agree.
      const int want = IsDelim(x, dlClose) ? dlOpen : dlOpenBracket;
      if (ParenStack.empty() || ParenStack.back() != want) {
        balanced = false;
        break;
      }
      ParenStack.pop_back();
    }
  }
  if (!balanced || !ParenStack.empty()) {
    ParenStack.clear();
    SetError(sbeBracket, Line, std::string());
    return ErrorRecord();
  }
  CheckStatement(t);
  return ErrorRecord();
}

// Returns 0 for an empty stack; no bl constant is 0, so a caller's comparison fails just as it
// does for a wrong block. The block is removed even if the caller then rejects it.
int TSBError::PopBlock() {
  if (BlockStack.empty()) return 0;
  const int b = BlockStack.back();
  BlockStack.pop_back();
  return b;
}

int TSBError::CheckExpression(const TSBTokenList& tokens) const {
  return CheckExpression(tokens.data(), tokens.size());
}

// Takes a slice, so that statements can check their parts in place. Each token is judged with the
// one after it, while two counters follow the nesting. An assignment counts as an operator, which
// lets a whole line such as x = 1 be checked here too.
int TSBError::CheckExpression(const TSBLex* t, std::size_t n) const {
  if (n == 0) return sbeExpression;
  for (std::size_t i = 0; i < n; ++i) {
    switch (t[i].Kind) {
      case skInc:
      case skDec:
      case skFor:
      case skTo:
      case skStep:
      case skNext:
      case skDo:
      case skLoop:
      case skWhile:
      case skUntil:
      case skSelect:
      case skCase:
      case skIf:
      case skElseIf:
      case skElse:
      case skEnd: return sbeExpression;
      default: break;
    }
  }
  if (!IsOperandStart(t[0]) && !IsSign(t[0])) return sbeExpression;
  // A single token must be a name or a constant; a call needs at least its two parentheses.
  if (n == 1 && t[0].Kind != skIdent && t[0].Kind != skConst) return sbeExpression;
  // In F(a, (b)) the count goes 1 at the first parenthesis, 2 at the inner one, back to 1, then 0,
  // which removes the entry. A comma is accepted only at 1, so F((a, b)) is refused. In F(G(x), y)
  // closing G uncovers F's count of 1 again, and the comma after it passes.
  std::vector<int> calls;  // per open call: brackets open inside its argument list
  int depth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TSBLex& cur = t[i];
    if (cur.Kind == skCall) {
      calls.push_back(0);
    } else if (IsDelim(cur, dlOpen)) {
      if (!calls.empty()) ++calls.back();
    } else if (IsDelim(cur, dlClose)) {
      if (!calls.empty() && --calls.back() == 0) calls.pop_back();
    }
    if (IsDelim(cur, dlOpen) || IsDelim(cur, dlOpenBracket)) ++depth;
    if (IsDelim(cur, dlClose) || IsDelim(cur, dlCloseBracket)) --depth;
    // The line as a whole is balanced by now, but a slice of it may hold only one half of a pair,
    // so the depth is followed again here and must also end at 0.
    if (depth < 0) return sbeExpression;
    if (i + 1 >= n) break;
    const bool insideCall = !calls.empty() && calls.back() == 1;
    const TSBLex& nx = t[i + 1];
    const bool follower =
        nx.Kind == skArith || nx.Kind == skCompare || nx.Kind == skAssign || IsDelim(nx, dlClose) ||
        IsDelim(nx, dlCloseBracket) || (IsDelim(nx, dlComma) && insideCall) ||
        (IsDelim(nx, dlDot) && (cur.Kind == skIdent || IsDelim(cur, dlClose) || IsDelim(cur, dlCloseBracket)));
    bool ok = true;
    // The opening parenthesis after a call may not be the last token. F() passes because the rule
    // for an opening parenthesis takes a closing one directly after it inside a call; empty
    // parentheses elsewhere fail.
    if (cur.Kind == skCall) ok = IsDelim(nx, dlOpen) && i + 1 != n - 1;
    else if (cur.Kind == skAssign || IsDelim(cur, dlComma) || IsDelim(cur, dlOpenBracket))
      ok = IsOperandStart(nx) || IsSign(nx);
    else if (cur.Kind == skIdent) ok = follower || IsDelim(nx, dlOpenBracket);
    else if (cur.Kind == skConst || IsDelim(cur, dlClose) || IsDelim(cur, dlCloseBracket)) ok = follower;
    else if (cur.Kind == skNot) ok = IsOperandStart(nx);
    else if (IsDelim(cur, dlOpen)) ok = IsOperandStart(nx) || IsSign(nx) || (insideCall && IsDelim(nx, dlClose));
    else if (cur.Kind == skArith || cur.Kind == skCompare) ok = IsOperandStart(nx);
    if (!ok) return sbeExpression;
  }
  // The loop judges pairs only, so the last token is tested here: a + ends in an operator and
  // fails.
  const TSBLex& last = t[n - 1];
  if (last.Kind != skIdent && last.Kind != skConst && !IsDelim(last, dlClose) && !IsDelim(last, dlCloseBracket))
    return sbeExpression;
  if (depth != 0) return sbeExpression;
  return 0;
}

int TSBError::CheckFunctionHeader(const TSBTokenList& t) const {
  const std::size_t n = t.size();
  bool method;
  if (n > 1 && t[1].Kind == skIdent) method = false;
  else if (n > 1 && t[1].Kind == skTypeName) method = true;
  else return 121;
  // b is the length of the shortest header: FUNCTION name AS type has 4 tokens, and a method's
  // type and dot add 2. With parameters, the opening parenthesis therefore stands at b - 2, where
  // AS stands without them.
  const std::size_t b = method ? 6 : 4;
  if (n < b) return 122;
  if (method && (!IsDelim(t[2], dlDot) || t[3].Kind != skIdent)) return 122;
  if (t[n - 2].Kind != skAs || t[n - 1].Kind != skTypeName) return 123;
  if (n == b) return 0;
  if (!IsDelim(t[b - 2], dlOpen) || !IsDelim(t[n - 3], dlClose) || n - 3 <= b - 2) return 124;
  // For FUNCTION F(a) AS INTEGER, n is 7 and b is 4, so first and last are both 3, the token a.
  // With empty parentheses last falls below first and gives 125: a function without parameters is
  // written without parentheses.
  const std::size_t first = b - 1, last = n - 4;  // inside the parentheses
  if (first > last) return 125;
  auto nameStart = [](const TSBLex& x) { return x.Kind == skIdent || x.Kind == skByVal || x.Kind == skByRef; };
  if (!nameStart(t[first])) return 125;
  // The token before decides what may follow, so a name can go straight to a comma and its type
  // may be left out, as in BYVAL a AS INTEGER, b. What the list may end with is tested after the
  // loop.
  for (std::size_t i = first + 1; i <= last; ++i) {
    const TSBLex& prev = t[i - 1];
    const TSBLex& cur = t[i];
    if (IsDelim(prev, dlComma)) {
      if (!nameStart(cur)) return 130;
    } else if (prev.Kind == skIdent) {
      if (!IsDelim(cur, dlComma) && cur.Kind != skAs) return 129;
    } else if (prev.Kind == skTypeName) {
      if (!IsDelim(cur, dlComma)) return 126;
    } else if (prev.Kind == skAs) {
      if (cur.Kind != skTypeName) return 127;
    } else if (prev.Kind == skByVal || prev.Kind == skByRef) {
      if (cur.Kind != skIdent) return 128;
    }
  }
  if (t[last].Kind != skIdent && t[last].Kind != skTypeName) return 131;
  return 0;
}

int TSBError::CheckCase(const TSBTokenList& t) {
  const std::size_t n = t.size();
  if (n == 1) return 105;
  // The previous CASE, or the SELECT itself, is taken off and blCase put back at the end, so a
  // SELECT keeps one entry on the stack however many cases it has. After CASE ELSE the top is
  // blCaseElse, and a further CASE gives 108.
  const int b = PopBlock();
  if (b != blSelect && b != blCase) return 108;
  if (IsDelim(t[n - 1], dlComma)) return 110;
  std::size_t start = 1;
  // i runs up to n so that the end of the line closes the last item like a comma. In CASE 1, 5 TO
  // 9 the items are token 1 and tokens 3 to 5; the second has its TO at 4, and the expressions on
  // both sides are checked separately.
  for (std::size_t i = 1; i <= n; ++i) {
    if (i < n && !IsDelim(t[i], dlComma)) continue;
    const std::size_t count = i - start;
    if (count == 0) return 102;
    int tos = 0;
    std::size_t at = 0;
    for (std::size_t j = start; j < i; ++j)
      if (t[j].Kind == skTo) ++tos, at = j;
    if (tos >= 2) return 103;
    if (tos == 1) {
      if (at == start || at == i - 1) return 104;
      if (CheckExpression(&t[start], at - start) || CheckExpression(&t[at + 1], i - at - 1)) return sbeExpression;
    } else if (CheckExpression(&t[start], count)) {
      return sbeExpression;
    }
    start = i + 1;
  }
  BlockStack.push_back(blCase);
  return 0;
}

int TSBError::CheckDeclaration(const TSBTokenList& t) const {
  const std::size_t n = t.size();
  std::size_t start = 1;
  // Items are told apart by their length: in INTEGER a, b[10] the first has 1 token, the second 4.
  // The size must be one constant, so b[n] gives 46 and b[n + 1], being longer, gives 45, as does
  // an empty item between two commas.
  for (std::size_t i = 1; i <= n; ++i) {
    if (i < n && !IsDelim(t[i], dlComma)) continue;
    const std::size_t count = i - start;
    if (count == 0 && i == n) break;  // a type name alone, or a trailing ","
    if (count == 1) {
      if (t[start].Kind != skIdent) return 44;
    } else if (count == 4) {
      if (t[start].Kind != skIdent || !IsDelim(t[start + 1], dlOpenBracket) || t[start + 2].Kind != skConst ||
          !IsDelim(t[start + 3], dlCloseBracket))
        return 46;
    } else {
      return 45;
    }
    start = i + 1;
  }
  return 0;
}

// The section is settled first, then the form. A statement out of its place returns at once, and
// its blocks are not touched; one in its place moves the section even if its form then proves
// wrong.
void TSBError::CheckStatement(const TSBTokenList& t) {
  const std::size_t n = t.size();
  const uint8_t k1 = t[0].Kind;
  const uint8_t k2 = n > 1 ? t[1].Kind : skNone;
  int event = evOther;
  // END IF and END SELECT close blocks, not sections.
  if (k1 == skEnd) event = (k2 == skIf || k2 == skSelect) ? evNone : evEnd;
  else if (k1 == skTypeName) event = evDeclaration;
  else if (k1 == skFunction) event = evFunction;
  else if (k1 == skClass) event = evClass;
  if (event != evNone) {
    // Section is a public member, so its range is tested before it indexes the table; a value
    // outside it counts as an error cell.
    const int next = Section >= 0 && Section < 14 ? SectionTable[Section][event] : -1;
    if (next < 0) {
      SetError(sbeSection, Line, SectionFault(Section, event));
      return;
    }
    Section = next;
  }
  int code = 0;
  auto expr = [&](std::size_t from, std::size_t to) {  // tokens from .. to-1
    // The test comes before the subtraction because the positions are unsigned: an empty or
    // reversed range would otherwise wrap to a huge count.
    return to <= from ? sbeExpression : CheckExpression(&t[from], to - from);
  };
  switch (k1) {
    // The numbers below are the language's error codes, one for each way a
    // statement can be malformed; all of 2..150 read "Invalid statement" but
    // the code tells the author which form went wrong.
    case skIdent: code = CheckExpression(t) ? 37 : 0; break;
    case skCall: code = CheckExpression(t) ? 42 : 0; break;
    case skInc:
    case skDec:
      // INC x has 2 tokens and INC a[i] has 5, with the index from token 3 up to the closing
      // bracket at n - 1. Four tokens mean an empty index.
      if (n < 2 || t[1].Kind != skIdent) code = 28;
      else if (n > 2 && (!IsDelim(t[2], dlOpenBracket) || !IsDelim(t[n - 1], dlCloseBracket))) code = 29;
      else if (n == 3) code = 29;
      else if (n == 4) code = 30;
      else if (n > 4 && expr(3, n - 1)) code = 31;
      break;
    case skIf: {
      // THEN must end the line, so only the block form of IF exists, closed later by END IF.
      const int then = FindKind(t, skThen);
      if (then < 0) code = 6;
      else if (then != static_cast<int>(n) - 1) code = 7;
      else if (then == 1) code = 8;
      else if (expr(1, static_cast<std::size_t>(then))) code = 9;
      else BlockStack.push_back(blIf);
      break;
    }
    case skElseIf: {
      // ELSEIF replaces the IF or ELSEIF before it, so one END IF closes the whole chain. After an
      // ELSE the top is blElse, which is refused here. The condition runs to the end of the line
      // without a THEN, which would fail as part of the expression.
      const int b = PopBlock();
      if (b != blIf && b != blElseIf) code = 10;
      else if (expr(1, n)) code = 11;
      else BlockStack.push_back(blElseIf);
      break;
    }
    case skElse: {
      const int b = PopBlock();
      if (b != blIf && b != blElseIf) code = 13;
      else if (n > 1) code = 14;
      else BlockStack.push_back(blElse);
      break;
    }
    case skEnd:
      if (n != 2) {
        code = 140;
      } else if (k2 == skIf) {
        const int b = PopBlock();
        if (b != blIf && b != blElse && b != blElseIf) code = 15;
      } else if (k2 == skSelect) {
        const int b = PopBlock();
        // blSelect is accepted too, so a SELECT without a single CASE may be closed.
        if (b != blSelect && b != blCase && b != blCaseElse) code = 111;
      } else if (k2 == skFunction) {
        // No block may still be open when a routine ends, whatever its kind.
        if (!BlockStack.empty()) {
          PopBlock();
          code = 137;
        }
      } else if (k2 != skClass) {
        code = 140;
      }
      break;
    case skFor: {
      const int to = FindKind(t, skTo);
      if (n < 2 || t[1].Kind != skIdent) code = 17;
      else if (n < 3 || t[2].Kind != skAssign) code = 18;
      else if (to < 0) code = 19;
      else if (to == static_cast<int>(n) - 1) code = 20;
      else {
        // In FOR i = 1 TO 9 STEP 2, TO is token 4 and STEP token 6, so the three expressions are
        // tokens 3, 5 and 7. STEP is looked for only after TO; one placed earlier falls into the
        // start value and fails there with 22.
        const int step = FindKind(t, skStep, static_cast<std::size_t>(to));
        const std::size_t endLast = step < 0 ? n : static_cast<std::size_t>(step);
        if (to <= 3 || endLast <= static_cast<std::size_t>(to) + 1) code = 21;
        else if (expr(3, static_cast<std::size_t>(to))) code = 22;
        else if (expr(static_cast<std::size_t>(to + 1), endLast)) code = 23;
        else if (step >= 0 && static_cast<std::size_t>(step) + 1 < n && expr(static_cast<std::size_t>(step + 1), n))
          code = 24;
        else BlockStack.push_back(blFor);
      }
      break;
    }
    case skNext:
      // The block is taken off before the form is read, so a NEXT without its FOR gives 25
      // whatever follows it. A bare NEXT gives 26: the variable has to be written.
      if (PopBlock() != blFor) code = 25;
      else if (n != 2) code = 26;
      else if (t[1].Kind != skIdent) code = 27;
      break;
    case skDo:
      // A bare DO is valid. With more on the line, WHILE or UNTIL and a condition are both needed,
      // so exactly two tokens can never be complete. LOOP follows the same rule.
      if (n == 2) code = 47;
      else if (n > 2 && t[1].Kind != skWhile && t[1].Kind != skUntil) code = 48;
      else if (n > 2 && expr(2, n)) code = 49;
      else BlockStack.push_back(blDo);
      break;
    case skLoop:
      if (PopBlock() != blDo) code = 50;
      else if (n == 2 || (n > 2 && ((t[1].Kind != skWhile && t[1].Kind != skUntil) || expr(2, n)))) code = 51;
      break;
    case skSelect:
      if (n < 3 || t[1].Kind != skCase) code = 100;
      else if (expr(2, n)) code = 101;
      else BlockStack.push_back(blSelect);
      break;
    case skCase:
      if (n >= 2 && t[1].Kind == skElse) {
        // Only blCase is accepted, so at least one ordinary CASE must come before CASE ELSE.
        if (PopBlock() != blCase) code = 106;
        else if (n > 2) code = 107;
        else BlockStack.push_back(blCaseElse);
      } else {
        code = CheckCase(t);
      }
      break;
    case skGoto: break;
    case skTypeName: code = CheckDeclaration(t); break;
    case skFunction: code = CheckFunctionHeader(t); break;
    case skReturn:
      // A bare RETURN is valid; only a value that is given gets checked.
      if (n > 1 && expr(1, n)) code = 133;
      break;
    case skExit:
      if (n != 2 || k2 != skFunction) code = 135;
      break;
    case skClass: {
      const auto isName = [](const TSBLex& x) { return x.Kind == skIdent || x.Kind == skTypeName; };
      const bool plain = n == 2 && isName(t[1]);
      // CLASS B(A) has 5 tokens. The base must already come as a type name, while the class's own
      // name may be either kind.
      const bool derived =
          n == 5 && isName(t[1]) && IsDelim(t[2], dlOpen) && t[3].Kind == skTypeName && IsDelim(t[4], dlClose);
      if (!plain && !derived) code = 140;
      break;
    }
    default: code = sbeStatement; break;
  }
  // A name directly before "(" is called, though it names no function: the
  // fault is the name, not the statement's form.
  if (code && k1 != skFunction && k1 != skClass && k1 != skTypeName)
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (t[i].Kind == skIdent && IsDelim(t[i + 1], dlOpen)) {
        // In x = FOO(1) with FOO unknown, FOO comes as a plain name; the parenthesis after it
        // fails the expression with 37, and that code is replaced by the unknown name FOO.
        SetError(sbeUnknownName, Line, t[i].Text);
        return;
      }
  if (code) SetError(code, Line, std::string());
}

// To be called after the last CheckLine. It leaves an earlier error in place and reports only the
// innermost open block: a FOR with an IF inside, both open, gives 142 for the IF.
TSBErrorRecord TSBError::CheckProgramEnd() {
  if (ErrorCode == 0 && !BlockStack.empty()) {
    int code = 0;
    switch (BlockStack.back()) {
      case blFor: code = 148; break;
      case blIf: code = 142; break;
      case blElseIf: code = 143; break;
      case blElse: code = 144; break;
      case blSelect: code = 145; break;
      case blCase: code = 146; break;
      case blCaseElse: code = 147; break;
      case blDo: code = 149; break;
      default: code = sbeStatement; break;
    }
    // The stack holds kinds without lines, so the line given is the last one checked, not the one
    // that opened the block.
    SetError(code, Line, std::string());
  }
  return ErrorRecord();
}

std::string TSBError::ErrorMessage() const {
  if (ErrorCode <= 0) return std::string();
  // The record counts lines from 0 and the message from 1: ErrorLine 11 is shown as 0012. Widening
  // before the addition keeps the largest int from overflowing.
  return CutText(ErrorText(ErrorCode, ErrorName) + ". Line:" + ZeroPadded(static_cast<int64_t>(ErrorLine) + 1, 4));
}
