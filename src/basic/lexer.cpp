// The lexer: splits one macro source line into classified tokens and cuts off a leading label.
#include "basic/lexer.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/brkapart.h"
#include "platform/rtl/strutils.h"

namespace {

struct TKeyword {
  const char* Word;
  uint8_t Kind;
};

// QUITE (so spelt) is the macro language's statement that ends the
// program; the interpreter also ends every program with one.
const TKeyword Keywords[] = {
    {"IF", skIf},         {"THEN", skThen},     {"ELSE", skElse}, {"ELSEIF", skElseIf}, {"END", skEnd},
    {"FOR", skFor},       {"TO", skTo},         {"STEP", skStep}, {"NEXT", skNext},     {"INC", skInc},
    {"DEC", skDec},       {"QUITE", skQuite},   {"DO", skDo},     {"LOOP", skLoop},     {"WHILE", skWhile},
    {"UNTIL", skUntil},   {"SELECT", skSelect}, {"CASE", skCase}, {"GOTO", skGoto},     {"FUNCTION", skFunction},
    {"RETURN", skReturn}, {"EXIT", skExit},     {"AS", skAs},     {"BYVAL", skByVal},   {"BYREF", skByRef},
    {"CLASS", skClass},   {"NOT", skNot},
};

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Decimal digits, or hexadecimal digits after "$", within 32 bits.
bool ParseInteger(const std::string& s, int32_t& value) {
  if (s.empty()) return false;
  uint64_t v = 0;
  if (s[0] == '$') {
    if (s.size() == 1) return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else return false;
      v = v * 16 + static_cast<uint64_t>(d);
      if (v > 0xFFFFFFFFull) return false;
    }
    // The 32 bits as written: "$FFFFFFFF" is -1, where the decimal 4294967295 is refused.
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 2147483647ull) return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseReal(const std::string& s, double& value) {
  if (TryTextToDouble(s, value, false)) return true;
  // A real is stored as a single: ParseReal accepts any double text, the
  // conversion to single happens where the constant is made.
  return std::isinf(value);  // beyond the double range: an infinity
}

class TScanner {
public:
  TScanner(const TSBCodeList& list, TSBTokenList& tokens) : FList(list), FTokens(tokens) {}

  void Append(char c) {
    // A word (or quoted string) longer than a short string is cut, not refused.
    if (FWord.size() < ShortStringMax) FWord += c;
  }
  bool WordIsReal() const {
    double v;
    return !FWord.empty() && ParseReal(FWord, v);
  }
  void Emit(uint8_t kind, int32_t value) { FTokens.emplace_back(kind, value, -1); }

  void Finish() {
    const std::string word = TrimText(FWord);
    FWord.clear();
    if (word.empty()) return;
    const std::string upper = UpperCase(word);
    const std::string name = upper.substr(0, TokenNameMax);
    TSBLex t(skIdent, 0, -1);
    // DIM declares a SINGLE, the language's default number type.
    const int typeIndex = name == "DIM" ? btSingle : FindTypeIndex(*FList.Types, name);
    if (typeIndex >= 0) {
      t.Kind = skTypeName;
      t.Value = typeIndex;
      t.Text = name;
      FTokens.push_back(std::move(t));
      return;
    }
    for (const TKeyword& k : Keywords)
      if (upper == k.Word) {
        t.Kind = k.Kind;
        t.Text = name;
        FTokens.push_back(std::move(t));
        return;
      }
    if (upper == "AND" || upper == "OR") {
      t.Kind = skCompare;
      t.Value = upper == "AND" ? opAnd : opOr;
      FTokens.push_back(std::move(t));
      return;
    }
    int32_t n = 0;
    if (upper == "TRUE" || upper == "FALSE" || ParseInteger(word, n)) {
      t.Kind = skConst;
      t.TypeCode = tcInteger;
      t.Text = "C";
      // Kept exact: the constant is an INTEGER.
      t.Number = upper == "TRUE" ? 1 : upper == "FALSE" ? 0 : n;
      FTokens.push_back(std::move(t));
      return;
    }
    double x = 0;
    if (ParseReal(word, x)) {
      t.Kind = skConst;
      t.TypeCode = tcSingle;
      t.Text = "C";
      // Reals are SINGLE: rounded now, so that the constant compares equal to
      // the same number computed at run time.
      t.Number = AsSingle(x);
      FTokens.push_back(std::move(t));
      return;
    }
    if (word.size() >= 2 && IsQuote(word.front()) && word.back() == word.front()) {
      t.Kind = skConst;
      t.TypeCode = tcString;
      t.Text = "C";
      t.StrValue = word.substr(1, word.size() - 2);
      FTokens.push_back(std::move(t));
      return;
    }
    t.Text = name;
    FTokens.push_back(std::move(t));
  }

  std::string FWord;

private:
  const TSBCodeList& FList;
  TSBTokenList& FTokens;
};

}  // namespace

TSBTokenList Tokenize(const TSBCodeList& list, const std::string& line) {
  TSBTokenList tokens;
  TScanner s(list, tokens);
  bool inString = false;
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = line[i];
    // Either quote opens a string, and either closes it: the language does not
    // pair them.
    if (IsQuote(c)) {
      if (!inString) {
        s.Finish();
        s.Append(c);
      } else {
        s.Append(c);
        s.Finish();
      }
      inString = !inString;
      continue;
    }
    if (inString) {
      s.Append(c);
      continue;
    }
    const char next = i + 1 < n ? line[i + 1] : '\0';
    int pair = 0;
    if (c == '<' && next == '=') pair = opLessEq;
    else if (c == '=' && next == '=') pair = opEqual;
    else if (c == '>' && next == '=') pair = opGreaterEq;
    else if (c == '<' && next == '>') pair = opNotEqual;
    if (pair) {
      s.Finish();
      s.Emit(skCompare, pair);
      ++i;
      continue;
    }
    switch (c) {
      case '.':
        // After a number the dot is its decimal point ("1.5"); anywhere else it leads to a member ("P.X").
        if (s.WordIsReal()) {
          s.Append(c);
        } else {
          s.Finish();
          s.Emit(skDelimiter, dlDot);
        }
        break;
      case '+':
        s.Finish();
        s.Emit(skArith, opAdd);
        break;
      case '-':
        s.Finish();
        s.Emit(skArith, opSub);
        break;
      case '*':
        s.Finish();
        s.Emit(skArith, opMul);
        break;
      case '/':
        s.Finish();
        s.Emit(skArith, opDiv);
        break;
      case '(':
        s.Finish();
        s.Emit(skDelimiter, dlOpen);
        break;
      case ')':
        s.Finish();
        s.Emit(skDelimiter, dlClose);
        break;
      case '[':
        s.Finish();
        s.Emit(skDelimiter, dlOpenBracket);
        break;
      case ']':
        s.Finish();
        s.Emit(skDelimiter, dlCloseBracket);
        break;
      case ',':
        s.Finish();
        s.Emit(skDelimiter, dlComma);
        break;
      case '=':
        s.Finish();
        s.Emit(skAssign, 0);
        break;
      case '<':
        s.Finish();
        s.Emit(skCompare, opLess);
        break;
      case '>':
        s.Finish();
        s.Emit(skCompare, opGreater);
        break;
      case ' ': s.Finish(); break;
      default: s.Append(c); break;
    }
  }
  s.Finish();
  return tokens;
}

int FindLabelColon(const std::string& line) {
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (IsQuote(line[i])) inQuotes = !inQuotes;
    else if (line[i] == ':' && !inQuotes) return static_cast<int>(i) + 1;
  }
  return -1;
}

bool CutLabel(TSBCodeList& list, std::string& line, std::string* fault) {
  const int p = FindLabelColon(line);
  if (p < 0) return false;
  const std::string typed = TrimText(line.substr(0, static_cast<size_t>(p - 1)));
  const std::string label = UpperCase(typed);
  line = TrimText(line.substr(static_cast<size_t>(p)));
  if (label.empty()) return false;
  auto fails = [&](const std::string& why) {
    if (fault) *fault = "the label " + MessageQuote(typed, '\'') + " " + why;
    return true;
  };
  for (char c : label)
    // strchr finds the terminator too: the c == '\0' test keeps a NUL byte out.
    if (!std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~_", c) || c == '\0')
      return fails("holds a character other than letters, digits, ~ and _ (a colon outside quotes ends a label)");
  // Cut like the names after GOTO, so that a long label is still found.
  const std::string name = label.substr(0, TokenNameMax);
  if (list.Labels.Find(name) >= 0) return fails("is defined twice");
  list.Labels.Add(name, list.CodeCount());
  return false;
}
