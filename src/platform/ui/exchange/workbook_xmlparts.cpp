// The parts of an .xlsx book read by their tags, their offsets kept, and the texts a save writes into them.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/rtl/strutils.h"
#include "platform/ui/exchange/workbook_parts.h"

namespace workbook_parts {

// Works byte by byte, which is sound for UTF-8: the four characters are ASCII and don't occur
// inside longer sequences. The apostrophe is left alone, so attribute values need double quotes
// around them.
std::string XmlEscaped(const std::string& S) {
  std::string out;
  for (char c : S) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Whether the code points from At on are an escape "_xHHHH_" of the format.
bool EscapeAt(const std::vector<uint32_t>& C, size_t At) {
  // An escape takes seven code points; the length is tested first so that the indexing stays in
  // range.
  if (At + 7 > C.size() || C[At] != '_' || C[At + 1] != 'x' || C[At + 6] != '_') return false;
  // isxdigit is defined only for values of an unsigned char, so larger code points are ruled out
  // before the call.
  for (size_t k = At + 2; k < At + 6; ++k)
    if (C[k] > 0x7F || !std::isxdigit(static_cast<int>(C[k]))) return false;
  return true;
}

}  // namespace

// The counterpart of CellTextOfXml. The text "_x0041_" is written as "_x005F_x0041_"; reading
// turns the first seven characters back into an underscore and leaves "x0041_" as plain text.
std::string CellTextXml(const std::string& S, bool InAttribute) {
  std::string out;
  const std::vector<uint32_t> cps = Utf8CodePoints(S);
  for (size_t i = 0; i < cps.size(); ++i) {
    const uint32_t cp = cps[i];
    char buf[16];
    if (cp == '_' && EscapeAt(cps, i)) {
      // An underscore that would begin an escape is escaped itself, so that
      // the text reads back as it is written, not as the character it names.
      out += "_x005F_";
    } else if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0xFFFE || cp == 0xFFFF) {
      // XML can't hold most of these characters. A carriage return could be written raw, but a
      // parser would read it as a line feed, so it becomes "_x000D_".
      std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned>(cp));
      out += buf;
    } else if (cp == '\t' || cp == '\n') {
      // An attribute's value would have them read as blanks.
      out += !InAttribute ? std::string(1, static_cast<char>(cp)) : cp == '\t' ? "&#9;" : "&#10;";
    } else if (cp == '&' || cp == '<' || cp == '>' || cp == '"') {
      out += XmlEscaped(std::string(1, static_cast<char>(cp)));
    } else {
      // Surrogate code points aren't allowed in XML, so a stray one becomes the replacement
      // character.
      AppendUtf8(out, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
    }
  }
  return out;
}

// Decodes the "_xHHHH_" escapes of text whose XML entities are already resolved. Anything that
// only resembles an escape is kept.
std::string CellTextOfXml(const std::string& S) {
  if (S.find("_x") == std::string::npos) return S;
  auto unit = [&](size_t At, uint32_t& Unit) {
    if (At + 7 > S.size() || S[At] != '_' || S[At + 1] != 'x' || S[At + 6] != '_') return false;
    auto [p, ec] = std::from_chars(S.data() + At + 2, S.data() + At + 6, Unit, 16);
    // All four characters must be consumed: "_x00G1_" stops at the G and stays text.
    return ec == std::errc() && p == S.data() + At + 6;
  };
  std::string out;
  for (size_t i = 0; i < S.size();) {
    uint32_t u = 0, low = 0;
    if (!unit(i, u)) {
      // Moves on by one byte only, so an escape right behind is still found: "__x0041_" gives
      // "_A".
      out += S[i++];
      continue;
    }
    i += 7;
    // UTF-16: a character past the first 65,536 is two escapes.
    if (u >= 0xD800 && u <= 0xDBFF && unit(i, low) && low >= 0xDC00 && low <= 0xDFFF) {
      // "_xD83D__xDE00_" gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high half without its low
      // half goes to the branch below, and what follows it is read afresh.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      i += 7;
    } else {
      AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
  }
  return out;
}

// Counts UTF-16 units, not bytes or code points: the letter a followed by U+1F600 makes 3.
size_t CellTextLength(const std::string& S) {
  size_t units = 0;
  for (uint32_t cp : Utf8CodePoints(S)) units += cp >= 0x10000 ? 2 : 1;
  return units;
}

// Takes zero-based positions: row 6, column 1 is "B7".
std::string CellRefText(int Row, int Col) { return WorkbookColumnName(Col) + std::to_string(Row + 1); }

// The corners may come in any order: "C5:A2" gives the same box as "A2:C5". Box is left untouched
// when the reference can't be parsed.
bool ParseBox(const std::string& Ref, TCellBox& Box) {
  const size_t colon = Ref.find(':');
  int r1, c1, r2, c2;
  if (colon == std::string::npos) {
    if (!ParseCellRef(Ref, r1, c1)) return false;
    Box = {r1, c1, r1, c1};
    return true;
  }
  if (!ParseCellRef(Ref.substr(0, colon), r1, c1) || !ParseCellRef(Ref.substr(colon + 1), r2, c2)) return false;
  Box = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

// Shifts the relative references of a formula and copies the rest as written. One row down,
// "A1+$B$2*SUM(C1:C3)" becomes "A2+$B$2*SUM(C2:C4)". A reference pushed off the sheet becomes
// #REF!.
std::string MovedFormula(const std::string& F, int DRow, int DCol) {
  // Words are taken whole, so the A1 inside "A1_total" isn't mistaken for a cell and "1.5" isn't
  // split into two rows.
  auto wordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '.' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  // A word as a cell (both parts), a column or a row: its parts and whether each is fixed.
  struct TPart {
    bool HasCol = false, HasRow = false, FixedCol = false, FixedRow = false;
    long Col = 0, Row = 0;
  };
  // Col and Row count from 1: "$AB12" gives a fixed column 1 * 26 + 2 = 28 and row 12. The limits
  // on letters and digits keep the sums small; a longer word leaves characters over and fails.
  auto parse = [](const std::string& W, TPart& P) {
    size_t i = 0;
    P = TPart{};
    // A dollar sign belongs to the column only when a letter follows; in "$5" it is left for the
    // row.
    if (i < W.size() && W[i] == '$' && i + 1 < W.size() && std::isalpha(static_cast<unsigned char>(W[i + 1]))) {
      P.FixedCol = true;
      ++i;
    }
    size_t letters = 0;
    while (i < W.size() && std::isalpha(static_cast<unsigned char>(W[i])) && letters < 4) {
      P.Col = P.Col * 26 + (std::toupper(static_cast<unsigned char>(W[i])) - 'A' + 1);
      ++i, ++letters;
    }
    if (letters > 3 || (P.FixedCol && letters == 0)) return false;
    P.HasCol = letters > 0;
    if (i < W.size() && W[i] == '$') {
      P.FixedRow = true;
      ++i;
    }
    size_t digits = 0;
    while (i < W.size() && std::isdigit(static_cast<unsigned char>(W[i])) && digits < 8) {
      P.Row = P.Row * 10 + (W[i] - '0');
      ++i, ++digits;
    }
    P.HasRow = digits > 0;
    if (P.FixedRow && !P.HasRow) return false;
    return i == W.size() && (P.HasCol || P.HasRow) && P.Col <= kMaxCols && P.Row <= kMaxRows &&
           (!P.HasRow || P.Row >= 1);
  };
  // Changes P in place and tells whether it still lies on the sheet; fixed parts stay where they
  // are.
  auto moved = [&](TPart& P) {
    if (P.HasCol && !P.FixedCol) P.Col += DCol;
    if (P.HasRow && !P.FixedRow) P.Row += DRow;
    return (!P.HasCol || (P.Col >= 1 && P.Col <= kMaxCols)) && (!P.HasRow || (P.Row >= 1 && P.Row <= kMaxRows));
  };
  auto text = [](const TPart& P) {
    std::string s;
    if (P.HasCol) s += (P.FixedCol ? "$" : "") + WorkbookColumnName(static_cast<int>(P.Col - 1));
    if (P.HasRow) s += (P.FixedRow ? "$" : "") + std::to_string(P.Row);
    return s;
  };
  std::string out;
  const size_t n = F.size();
  size_t i = 0;
  auto word = [&](size_t At) {
    size_t j = At;
    while (j < n && wordChar(F[j])) ++j;
    return j;
  };
  while (i < n) {
    const char c = F[i];
    if (c == '"' || c == '\'') {
      // A string or a quoted sheet name, its quote doubled inside.
      size_t j = i + 1;
      while (j < n && !(F[j] == c && (j + 1 >= n || F[j + 1] != c))) j += F[j] == c ? 2u : 1u;
      // An unclosed quote runs to the end of the formula, hence the min. After a quoted sheet name
      // the "!" is copied next, and the reference behind it is moved as usual.
      out.append(F, i, std::min(n, j + 1) - i);
      i = j + 1;
      continue;
    }
    if (c == '[') {
      // Brackets can nest in table references, so the depth is counted; their contents are copied
      // whole, even where a column name looks like a cell.
      size_t j = i, depth = 0;
      for (; j < n; ++j) {
        if (F[j] == '[') ++depth;
        else if (F[j] == ']' && --depth == 0) break;
      }
      out.append(F, i, std::min(n, j + 1) - i);
      i = j + 1;
      continue;
    }
    if (!wordChar(c) || (i > 0 && wordChar(F[i - 1]))) {
      out += c;
      ++i;
      continue;
    }
    const size_t end = word(i);
    const std::string w = F.substr(i, end - i);
    TPart a;
    // A function's name or a sheet's is no reference.
    if ((end < n && (F[end] == '(' || F[end] == '!')) || !parse(w, a)) {
      out += w;
      i = end;
      continue;
    }
    // A range's two ends go together: a column or a row stands only in one.
    TPart b;
    size_t end2 = end;
    bool range = false;
    if (end < n && F[end] == ':' && end + 1 < n && wordChar(F[end + 1])) {
      end2 = word(end + 1);
      // Both ends must have the same form, as in "A:C", "2:5" or "A1:B2". Otherwise the first word
      // is judged alone and the second gets its own turn.
      range = parse(F.substr(end + 1, end2 - end - 1), b) && b.HasCol == a.HasCol && b.HasRow == a.HasRow;
    }
    // Alone, "12" is a number and "TAX" a name, although both parse as a row or a column.
    if (!range && !(a.HasCol && a.HasRow)) {
      out += w;
      i = end;
      continue;
    }
    if (range) {
      // One end off the sheet spoils the whole range: "B2:C3" moved up two rows puts B2 in row 0
      // and gives a single #REF!.
      const bool inside = moved(a) & moved(b);
      out += inside ? text(a) + ":" + text(b) : "#REF!";
      i = end2;
    } else {
      out += moved(a) ? text(a) : "#REF!";
      i = end;
    }
  }
  return out;
}

// Accepts only a whole decimal number from 1 to Max; an empty text, "+3", "7a" and an overflow all
// fail. Out is written only on success, so a caller's default survives.
bool CountingNumber(const std::string& V, int Max, int& Out) {
  int v = 0;
  auto [p, ec] = std::from_chars(V.data(), V.data() + V.size(), v);
  if (ec != std::errc() || p != V.data() + V.size() || v < 1 || v > Max) return false;
  Out = v;
  return true;
}

// Walks the tags once and records offsets into the part's text. The stack of open tags gives each
// tag its parent, so an element counts only in its expected place. Rows and columns are stored
// zero-based, in strictly rising order.
TSheetXml ReadSheetTags(const TXmlTags& Tags, const std::string& Quoted) {
  TSheetXml s;
  std::vector<std::string> open;
  // These point at the last element of their vectors and are taken after the push, which may move
  // the elements.
  TSheetRow* row = nullptr;
  TSheetCell* cell = nullptr;
  size_t pos = 0, formulaEnd = 0;
  int nextRow = 0, nextCol = 0;
  TXmlTag t;
  while (Tags.Next(pos, t)) {
    if (t.Kind == TXmlTag::xtClose) {
      // Compared by qualified name, so a closing tag must repeat the prefix of its opening one.
      if (open.empty() || open.back() != t.QName) Tags.Bad();
      open.pop_back();
      const std::string parent = open.empty() ? std::string() : open.back();
      if (t.Local == "sheetData" && !s.DataEnd && row == nullptr) s.DataEnd = t.Begin;
      if (t.Local == "row" && row && cell == nullptr) {
        row->CloseBegin = t.Begin;
        row->End = t.End;
        row = nullptr;
      } else if (t.Local == "c" && cell) {
        cell->End = t.End;
        cell = nullptr;
      } else if (t.Local == "f" && cell && cell->Formula >= 0 && !s.Formulas.back().End) {
        // formulaEnd is where the opening f tag ended, so this cuts out the raw content; its
        // entities still need resolving.
        s.Formulas.back().Text = TXmlTags::Unescape(Tags.X.substr(formulaEnd, t.Begin - formulaEnd));
        s.Formulas.back().End = t.End;
      }
      continue;
    }
    const std::string parent = open.empty() ? std::string() : open.back();
    // The stack holds qualified names, so the prefix is cut off to let "x:row" count as "row".
    const size_t colon = parent.find(':');
    const std::string parentLocal = colon == std::string::npos ? parent : parent.substr(colon + 1);
    if (parent.empty() && t.Local != "worksheet") Tags.Bad();
    if (parentLocal == "worksheet" && t.Local == "dimension") {
      s.Dimension = t;
    } else if (parentLocal == "cols" && t.Local == "col") {
      int first = 0, last = 0;
      // Only column ranges with a style other than "0" are kept; min="2" max="4" is stored as
      // columns 1 to 3. Ranges with unusable bounds are skipped.
      const std::string style = Tags.Value(t, "style");
      if (CountingNumber(Tags.Value(t, "min"), kMaxCols, first) &&
          CountingNumber(Tags.Value(t, "max"), kMaxCols, last) && !style.empty() && style != "0")
        s.ColStyles.push_back({first - 1, last - 1, Tags.Raw(*t.Find("style"))});
    } else if (parentLocal == "worksheet" && t.Local == "sheetData") {
      s.SheetData = t;
      // An empty sheetData tag has no closing tag to supply this offset, so the end of the tag
      // itself serves.
      if (t.Kind == TXmlTag::xtEmpty) s.DataEnd = t.End;
    } else if (parentLocal == "sheetData" && t.Local == "row") {
      TSheetRow r;
      r.Open = t;
      r.HasRef = t.Find("r") != nullptr;
      r.Row = nextRow;
      if (r.HasRef && !CountingNumber(Tags.Value(t, "r"), kMaxRows, r.Row))
        throw EWorkbookError("the sheet " + Quoted + " has a row numbered " + MessageQuote(Tags.Value(t, "r")));
      // The attribute counts from 1: r="5" is stored as 4, and a following row without a number
      // gets 5.
      if (r.HasRef) --r.Row;
      // Equal numbers are refused too, so no row appears twice.
      if (!s.Rows.empty() && r.Row <= s.Rows.back().Row)
        throw EWorkbookError("the sheet " + Quoted + " holds its rows out of order");
      if (r.Row >= kMaxRows) throw EWorkbookError("the sheet " + Quoted + " has rows beyond the last");
      nextRow = r.Row + 1;
      nextCol = 0;
      // Final for an empty tag; for an open one the closing tag replaces it.
      r.End = t.End;
      s.Rows.push_back(r);
      if (t.Kind == TXmlTag::xtOpen) row = &s.Rows.back();
    } else if (parentLocal == "row" && t.Local == "c" && row) {
      TSheetCell c;
      c.Begin = t.Begin;
      c.NameEnd = t.NameEnd;
      c.End = t.End;
      c.HasRef = t.Find("r") != nullptr;
      c.Col = nextCol;
      // The row in the cell's reference is parsed but not used: the cell belongs to the row
      // element around it.
      int r = 0;
      if (c.HasRef && !ParseCellRef(Tags.Value(t, "r"), r, c.Col))
        throw EWorkbookError("the sheet " + Quoted + " names a cell " + MessageQuote(Tags.Value(t, "r")));
      if (c.Col >= kMaxCols) throw EWorkbookError("the sheet " + Quoted + " has a row beyond the last column");
      if (!row->Cells.empty() && c.Col <= row->Cells.back().Col)
        throw EWorkbookError("the sheet " + Quoted + " holds the cells of row " + std::to_string(row->Row + 1) +
                             " out of order");
      nextCol = c.Col + 1;
      // The offsets span just the attribute's value, without its quotes or name.
      if (const TXmlAttr* style = t.Find("s")) {
        c.StyleBegin = style->ValueBegin;
        c.StyleEnd = style->ValueEnd;
      }
      row->Cells.push_back(c);
      if (t.Kind == TXmlTag::xtOpen) cell = &row->Cells.back();
    } else if (parentLocal == "c" && t.Local == "f" && cell) {
      TSheetFormula f;
      f.Type = Tags.Value(t, "t");
      f.Si = Tags.Value(t, "si");
      f.Ref = Tags.Value(t, "ref");
      f.Begin = t.Begin;
      // An empty f tag is complete here. For an open one End stays unset, which is how the closing
      // tag knows the text is still to be read.
      if (t.Kind == TXmlTag::xtEmpty) f.End = t.End;
      formulaEnd = t.End;
      // Kept as an index, since a pointer would go stale when Formulas grows.
      cell->Formula = static_cast<int>(s.Formulas.size());
      s.Formulas.push_back(f);
    }
    // Pushed only after the tag was handled, so that until here the top of the stack was its
    // parent. Empty tags have no closing tag and stay off the stack.
    if (t.Kind == TXmlTag::xtOpen) open.push_back(t.QName);
  }
  // Anything left open means the part ends too early.
  if (!open.empty()) Tags.Bad();
  if (!s.SheetData) throw EWorkbookError("the sheet " + Quoted + " has no cell table");
  return s;
}

}  // namespace workbook_parts
