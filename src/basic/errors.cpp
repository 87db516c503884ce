// The texts of the macro language's compile and run-time error codes.
#include "basic/errors.h"

#include "basic/program_parts.h"
#include "basic/typed_values.h"
#include "platform/rtl/strutils.h"

namespace {

// What a statement check found, where its code tells more than "Invalid
// statement": the blocks left open at the end, the closers that close none.
const char* StatementFault(int code) {
  switch (code) {
    case 6: return "IF without THEN";
    case 7: return "THEN is not the last word of its line (there is no one-line IF)";
    case 10: return "ELSEIF where no IF is the innermost open block";
    case 13: return "ELSE where no IF is the innermost open block";
    case 15: return "END IF where no IF is the innermost open block";
    case 25: return "NEXT where no FOR is the innermost open block";
    case 50: return "LOOP where no DO is the innermost open block";
    case 106: return "CASE ELSE where no CASE is the innermost open block";
    case 108: return "CASE where no SELECT CASE is the innermost open block";
    case 111: return "END SELECT where no SELECT CASE is the innermost open block";
    case 142: return "IF without END IF";
    case 143: return "ELSEIF without END IF";
    case 144: return "ELSE without END IF";
    case 145: return "SELECT CASE without END SELECT";
    case 146:
    case 147: return "CASE without END SELECT";
    case 148: return "FOR without NEXT";
    case 149: return "DO without LOOP";
    default: return nullptr;
  }
}

}  // namespace

std::string ErrorText(int code, const std::string& name) {
  std::string text = code < 301 ? "Syntax error" : "Run-time error";
  // Ranges of codes share one text, followed by what went wrong where the
  // code tells it, or where the checker said it in the name (a character
  // outside the language, a label defined twice, sections out of order).
  const std::string said = name.empty() ? std::string() : ": " + name;
  if (code == 1) text = "Invalid symbol" + said;
  else if (code == sbeSection) text = "Invalid statement" + said;
  else if (code >= 2 && code <= 150)
    text = StatementFault(code) ? std::string("Invalid statement: ") + StatementFault(code) : "Invalid statement";
  else if (code == 201) text = "Incompatible types";
  else if (code == 202 || code == 302) text = "Invalid parameter" + (name.empty() ? "" : ": " + name);
  else if (code == 203 || code == 204 || code == 211) text = "Incompatible parameter type";
  // The name holds what the call needed, when the translator knows it.
  else if (code >= 205 && code <= 207) text = "Wrong number of parameters" + (name.empty() ? "" : ": " + name);
  else if (code >= 208 && code <= 210) text = MessageQuote(name, '\'') + " is not an array";
  else if (code == 212) text = "Duplicate name " + MessageQuote(name, '\'');
  else if (code >= 215 && code <= 217) text = "Unknown identifier " + MessageQuote(name, '\'');
  else if (code == 301 || (code >= 303 && code <= 305) || code == 307) text = "Range check error";
  else if (code == 306) text = "Invalid pointer";
  else if (code == 310) text = "Too many cycles";
  else if (code == sbeRecursionDepth) text = "Recursion too deep";
  else if (code == sbeStopped) text = "Stopped";
  else if (code == sbeOutOfMemory)
    text = "Out of macro memory: the values of one run may take " + std::to_string(MaxRunMemory >> 20) + " MB";
  else if (code == 320) text = "Invalid command";
  return CutText(text);
}

std::string ZeroPadded(int64_t n, int digits) {
  const bool negative = n < 0;
  // -(n + 1) + 1 negates INT64_MIN without overflow.
  std::string s = std::to_string(negative ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n));
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  return negative ? "-" + s : s;
}
