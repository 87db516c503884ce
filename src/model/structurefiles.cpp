// Loading a structure into a phase from an atom list, a CIF or an EXPO xyz file, all or nothing.
#include "model/structurefiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "model/crystal.h"
#include "model/datafiles.h"
#include "model/filereports.h"
#include "model/importlines.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {

bool StructurefilesIsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

// B = 8 pi^2 U.
constexpr double UisoToB = 8 * std::numbers::pi * std::numbers::pi;

// The file's text, or false after the message `invalid` + ": " + the reason
// (nothing at all for an empty name).
bool LoadStructureFile(const std::string& fileName, const char* invalid, std::string& text) {
  if (fileName.empty()) return false;
  std::string error;
  // A folder, a file without permission and the like: the load says which.
  if (!FileExists(fileName) && !DirectoryExists(fileName)) {
    ReportFile(fileName, std::string(invalid) + ": " + fileName + " cannot be opened: it does not exist.");
    return false;
  }
  if (!LoadImportFile(fileName, text, error)) {
    ReportFile(fileName, std::string(invalid) + ": " + error);
    return false;
  }
  if (LooksBinary(text)) {
    ReportFile(fileName, std::string(invalid) + ": " + fileName + " holds binary data.");
    return false;
  }
  return true;
}

// What a read did not take from its file, and where, said in one message
// when the read ends. A reader reads every line or leaves it out here with
// the reason; the lines after the place it stops are walked here too, so
// that no line holding text goes unsaid.
class TLeftOut {
public:
  // Line `line` was not read: `reason` says why ("the atom list ends at its
  // empty line 3").
  void Line(int line, const std::string& reason) {
    for (TGroup& g : FGroups)
      if (g.Reason == reason) {
        g.Lines.push_back(line);
        return;
      }
    FGroups.push_back({reason, {line}});
  }
  // Every line after the current one that holds text, for the reason.
  void Rest(TImportLines& lines, const std::string& reason) {
    while (lines.TryNext())
      if (!TrimText(lines.Line()).empty()) Line(lines.LineNumber(), reason);
  }
  // The current line and every line after it that holds text.
  void ThisAndRest(TImportLines& lines, const std::string& reason) {
    Line(lines.LineNumber(), reason);
    Rest(lines, reason);
  }
  // The atom of line `line` has only its label to tell its type, and the
  // label names no element: its type is the label as it stands.
  void TypeIsLabel(int line, const std::string& label) { FTypeIsLabel.emplace_back(line, label); }
  bool Empty() const { return FGroups.empty() && FTypeIsLabel.empty(); }
  // Says it, naming the file (nothing when nothing was left out).
  void Say(const std::string& fileName) const {
    if (Empty()) return;
    std::string text;
    for (const TGroup& g : FGroups) {
      const bool one = g.Lines.size() == 1;
      text += (text.empty() ? "" : " ") + std::string(one ? "Line " : "Lines ") + LineList(g.Lines) +
              (one ? " was" : " were") + " not read: " + g.Reason + ".";
    }
    if (!FTypeIsLabel.empty()) {
      std::vector<int> numbers;
      std::string labels;
      for (const auto& [line, label] : FTypeIsLabel) {
        numbers.push_back(line);
        if (numbers.size() <= MaxListed) labels += (labels.empty() ? "" : ", ") + MessageQuote(label);
      }
      if (numbers.size() > MaxListed) labels += " ...";
      const bool one = numbers.size() == 1;
      text += (text.empty() ? "" : " ") + std::string(one ? "The label of line " : "The labels of lines ") +
              LineList(numbers) + " (" + labels + ")" + (one ? " names" : " name") + " no element: the type of " +
              (one ? "its atom is that label" : "their atoms is the label") +
              "; set the type in the atoms' Type column before a run.";
    }
    ReportFile(fileName, text);
  }

private:
  // At most this many ranges or labels are listed.
  static constexpr std::size_t MaxListed = 8;
  // "3", "3 and 5", "4-6, 9 and 12-14", the lines in the order read.
  static std::string LineList(const std::vector<int>& lines) {
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < lines.size();) {
      std::size_t j = i;
      while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
      ranges.push_back(std::to_string(lines[i]) + (j > i ? "-" + std::to_string(lines[j]) : ""));
      i = j + 1;
    }
    const bool more = ranges.size() > MaxListed;
    if (more) ranges.resize(MaxListed);
    std::string text;
    for (std::size_t i = 0; i < ranges.size(); ++i)
      text += (i == 0 ? "" : i + 1 == ranges.size() && !more ? " and " : ", ") + ranges[i];
    return more ? text + " and more" : text;
  }

  struct TGroup {
    std::string Reason;
    std::vector<int> Lines;
  };
  std::vector<TGroup> FGroups;
  std::vector<std::pair<int, std::string>> FTypeIsLabel;
};

// A comment line of a structure file (its first character after blanks "#").
bool IsCommentLine(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == '#'; }

// The type of an atom that a file names only by its label: the element the
// label begins with ("PB1" lead, "O12" oxygen); false, with the label as the
// type, when it names none.
bool TypeFromLabel(TAtom& atom, const std::string& label) {
  const std::string element = ScatteringElement(label);
  atom.AtomType = ToAtomSymbol4(element.empty() ? label : element);
  return !element.empty();
}

// A new phase of the space group holding the atoms, each fully occupying its
// site: N = m / M.
TPhase PhaseOfAtoms(const std::string& spaceGroup, const std::vector<TAtom>& atoms) {
  TPhase phase;
  phase.SpaceGroup = spaceGroup;
  for (TAtom a : atoms) {
    a.N = FullOccupancy(spaceGroup, a.Position);
    phase.AddAtom(a);
  }
  return phase;
}

// ---------------------------------------------------------------------------
// CIF

// The values of a line: separated by white space; a value in single or double
// quotes is one value (the closing quote is one followed by white space or the
// end of the line); "#" at the start of a value begins a comment. At most
// `limit` values are taken.
std::vector<std::string> CifTokens(const std::string& line, std::size_t limit) {
  std::vector<std::string> tokens;
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n && tokens.size() < limit) {
    while (i < n && StructurefilesIsSpace(line[i])) ++i;
    if (i >= n || line[i] == '#') break;
    const char q = line[i];
    if (q == '\'' || q == '"') {
      std::size_t j = i + 1;
      while (j < n && !(line[j] == q && (j + 1 >= n || StructurefilesIsSpace(line[j + 1])))) ++j;
      tokens.push_back(line.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < n && !StructurefilesIsSpace(line[j])) ++j;
    tokens.push_back(line.substr(i, j - i));
    i = j;
  }
  return tokens;
}

bool BeginsNoCase(const std::string& s, const char* word) {
  const std::size_t n = std::char_traits<char>::length(word);
  return s.size() >= n && SameText(s.substr(0, n), word);
}

bool IsReservedWord(const std::string& s) {
  for (const char* w : {"data_", "loop_", "save_", "global_", "stop_"})
    if (BeginsNoCase(s, w)) return true;
  return false;
}

// The value of a single item written after its name: without its quotes, or,
// unquoted, without a trailing comment.
std::string ItemValue(const std::string& rest) {
  std::string v = TrimText(rest);
  if (v.empty()) return v;
  const char q = v[0];
  if (q == '\'' || q == '"') {
    for (std::size_t j = 1; j < v.size(); ++j)
      if (v[j] == q && (j + 1 >= v.size() || StructurefilesIsSpace(v[j + 1]))) return v.substr(1, j - 1);
    return v.substr(1);
  }
  for (std::size_t j = 1; j < v.size(); ++j)
    if (v[j] == '#' && StructurefilesIsSpace(v[j - 1])) return TrimText(v.substr(0, j));
  return v;
}

bool Unknown(const std::string& value) { return value == "?" || value == "."; }

// A number of the file, without its standard uncertainty ("5.4310(3)").
float CifReal(const std::string& value, const std::string& where) {
  std::string v = value;
  const std::size_t paren = v.find('(');
  if (paren != std::string::npos) v.erase(paren);
  if (TrimText(v).empty()) throw EConvertError(where + ": " + MessageQuote(value) + " is not a number");
  return ImportReal(v, where);
}

class TCifReader {
public:
  explicit TCifReader(const std::string& text) : L(text) {}
  void Run();

  std::optional<float> Cell[6];
  std::optional<int> Z;
  std::optional<std::string> SpaceGroupOld, SpaceGroupNew, Title, PhaseName;
  std::vector<TAtom> Atoms;
  // The label of each atom as the file writes it (empty without a label
  // column): the anisotropic rows name their atom by it.
  std::vector<std::string> Labels;
  // Per label, the anisotropic displacements U11, U22, U33, U12, U13, U23,
  // or their B form.
  struct TAnisotropic {
    bool IsB = false;
    std::array<double, 6> Values{};
  };
  std::map<std::string, TAnisotropic> Anisotropic;
  // The line of the first atom-site loop (0: none).
  int AtomLoopLine = 0;
  // The file may have been cut short: it ends inside a loop's header, or its
  // last line of data has no line end.
  bool CutShort = false;
  // What the read did not take.
  TLeftOut LeftOut;

private:
  // The next line (a line put back first); false at the end.
  bool NextLine() {
    if (FPutBack) {
      FPutBack = false;
      return true;
    }
    return L.TryNext();
  }
  std::string Where() const { return "line " + std::to_string(L.LineNumber()); }
  // Past a text field: from a line beginning with ";" to the next such line.
  // Returns the field's first non-empty text.
  std::string SkipTextField();
  void Item(const std::string& line);
  void Loop();
  // The rows of a loop, from the current line to a tag, loop_, data_ or the
  // end of the file: each split into its first `needed` values for `row`.
  // `what` names the loop in messages.
  template <class TRow>
  void Rows(std::size_t needed, const std::string& what, TRow&& row);
  // The rows of a loop the reader does not take, from the current line to a
  // tag, loop_, data_ or the end of the file. A loop written a row to a
  // line is held to it: a line of another number of values is no row of it
  // (rows of another loop put after it) and is left out.
  void OtherRows(int tags, int loopLine);

  TImportLines L;
  bool FPutBack = false;
};

std::string TCifReader::SkipTextField() {
  std::string first = TrimText(L.Line().substr(1));
  while (L.TryNext()) {
    if (!L.Line().empty() && L.Line()[0] == ';') return first;
    if (first.empty()) first = TrimText(L.Line());
  }
  throw EInOutError(Where() + ": the file ends inside a text field", 100);
}

void TCifReader::Run() {
  bool inBlock = false;
  while (NextLine()) {
    const std::string& raw = L.Line();
    if (!raw.empty() && raw[0] == ';') {
      SkipTextField();
      continue;
    }
    const std::string s = TrimText(raw);
    if (s.empty() || IsCommentLine(s)) continue;
    CutShort = L.Unterminated();
    if (BeginsNoCase(s, "data_")) {
      if (inBlock) {
        // A phase is read from one block; the others are said, not dropped.
        const std::string name =
            s.substr(0, static_cast<std::size_t>(std::find_if(s.begin(), s.end(), StructurefilesIsSpace) - s.begin()));
        LeftOut.ThisAndRest(L, "a phase is read from the first data block alone, and " +
                                   MessageQuote(Utf8Left(name, 40)) + " begins a second one at line " +
                                   std::to_string(L.LineNumber()));
        return;
      }
      inBlock = true;
    } else if (BeginsNoCase(s, "loop_")) {
      Loop();
    } else if (s[0] == '_') {
      Item(s);
    } else if (!IsReservedWord(s)) {
      // Values of no item and of no loop: rows put after a loop's end.
      LeftOut.Line(L.LineNumber(), "it holds values outside every loop, after no item name");
    }
  }
}

void TCifReader::Item(const std::string& line) {
  static const char* const cellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::size_t end = 0;
  while (end < line.size() && !StructurefilesIsSpace(line[end])) ++end;
  const std::string tag = line.substr(0, end);
  int cell = -1;
  for (int k = 0; k < 6; ++k)
    if (tag == cellTags[k]) cell = k;
  const bool wanted = cell >= 0 || tag == "_cell_formula_units_Z" || tag == "_symmetry_space_group_name_H-M" ||
                      tag == "_space_group_name_H-M_alt" || tag == "_chemical_formula_structural" ||
                      tag == "_pd_phase_name";

  // `written` is the value's text as it stands in the file, trimmed.
  std::string value, written;
  const std::string rest = line.substr(end);
  if (!TrimText(rest).empty()) {
    written = TrimText(rest);
    value = ItemValue(rest);
  } else {
    // The value may stand on the next line, or be a text field.
    for (;;) {
      if (!NextLine()) return;
      const std::string& raw = L.Line();
      if (!raw.empty() && raw[0] == ';') {
        value = written = SkipTextField();
        break;
      }
      const std::string s = TrimText(raw);
      if (s.empty() || IsCommentLine(s)) continue;
      if (s[0] == '_' || IsReservedWord(s)) {
        FPutBack = true;  // the item has no value
        return;
      }
      written = s;
      value = ItemValue(s);
      break;
    }
  }
  // An item not read has had its value passed, wherever it stood.
  if (!wanted) return;
  // A value that ends the file without a line end may have lost its end.
  if (L.Unterminated()) throw EInOutError(Where() + ": the file ends inside " + tag + " (no line end after it)", 100);
  if (Unknown(value)) return;
  const std::string where = Where() + ", " + tag;
  const std::string number = TrimText(value).substr(0, TrimText(value).find_first_of(" \t"));
  if (cell >= 0) {
    Cell[cell] = CifReal(number, where);
  } else if (tag == "_cell_formula_units_Z") {
    // Databases write Z as a real ("6.000"): a whole-valued one is that
    // number; anything else is no Z and leaves the phase's as it is.
    double z = 0;
    if (TryTextToDouble(number, z, false) && z == std::trunc(z) && std::fabs(z) <= 1e6) Z = static_cast<int>(z);
  } else if (tag == "_pd_phase_name") {
    PhaseName = value;
  } else if (tag == "_chemical_formula_structural") {
    // The title is the text as written, without the single quotes that
    // enclose it; anything else (double quotes, a comment) is part of it.
    const bool quoted = written.size() >= 2 && written.front() == '\'' && written.back() == '\'';
    Title = quoted ? written.substr(1, written.size() - 2) : written;
  } else {
    std::string sg = Utf8Left(TrimText(value), 20);
    (tag == "_symmetry_space_group_name_H-M" ? SpaceGroupOld : SpaceGroupNew) = sg;
  }
}

template <class TRow>
void TCifReader::Rows(std::size_t needed, const std::string& what, TRow&& row) {
  // The current line is the first row.
  do {
    const std::string& raw = L.Line();
    if (!raw.empty() && raw[0] == ';') throw EConvertError(Where() + ": a text field inside the " + what);
    const std::string s = TrimText(raw);
    if (s.empty() || IsCommentLine(s)) continue;
    if (s[0] == '_' || IsReservedWord(s)) {
      FPutBack = true;
      return;
    }
    // A row that ends the file without a line end may have lost the end of
    // its last value.
    if (L.Unterminated())
      throw EInOutError(Where() + ": the file ends inside this row of the " + what + " (no line end after it)", 100);
    const std::vector<std::string> values = CifTokens(s, needed);
    if (values.size() < needed)
      throw EInOutError(Where() + " holds " + std::to_string(values.size()) + " values where the " + what + " needs " +
                            std::to_string(needed),
                        106);
    row(values);
  } while (NextLine());
}

void TCifReader::OtherRows(int tags, int loopLine) {
  // The current line is the first row. A row of a loop of many tags may
  // go on over lines, and a text field is one value over lines: only a loop
  // whose first row is one line of as many values as tags is held to it.
  int perLine = -1;
  do {
    const std::string& raw = L.Line();
    if (!raw.empty() && raw[0] == ';') {
      SkipTextField();
      perLine = 0;
      continue;
    }
    const std::string s = TrimText(raw);
    if (s.empty() || IsCommentLine(s)) continue;
    if (s[0] == '_' || IsReservedWord(s)) {
      FPutBack = true;
      return;
    }
    CutShort = L.Unterminated();
    const std::size_t limit = static_cast<std::size_t>(tags) + 1;
    const int values = static_cast<int>(CifTokens(s, limit).size());
    if (perLine < 0) perLine = values == tags ? tags : 0;
    if (perLine > 0 && values != perLine)
      LeftOut.Line(L.LineNumber(), "it does not hold the " + std::to_string(tags) + (tags == 1 ? " value" : " values") +
                                       " of a row of the loop of line " + std::to_string(loopLine) + " it stands in");
  } while (NextLine());
}

void TCifReader::Loop() {
  constexpr int MaxMarked = 100;
  static const char* const anisoU[6] = {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                                        "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
  static const char* const anisoB[6] = {"_atom_site_aniso_B_11", "_atom_site_aniso_B_22", "_atom_site_aniso_B_33",
                                        "_atom_site_aniso_B_12", "_atom_site_aniso_B_13", "_atom_site_aniso_B_23"};
  int label = -1, type = -1, x = -1, y = -1, z = -1, occupancy = -1, uIso = -1, bIso = -1, anisoLabel = -1;
  int uColumns[6] = {-1, -1, -1, -1, -1, -1}, bColumns[6] = {-1, -1, -1, -1, -1, -1};
  int columns = 0;
  const int loopLine = L.LineNumber();
  auto markTag = [&](const std::string& tag) {
    if (columns < MaxMarked) {
      auto mark = [&](const char* name, int& column) {
        if (tag.rfind(name, 0) == 0) column = columns;
      };
      mark("_atom_site_label", label);
      mark("_atom_site_type_symbol", type);
      mark("_atom_site_fract_x", x);
      mark("_atom_site_fract_y", y);
      mark("_atom_site_fract_z", z);
      mark("_atom_site_occupancy", occupancy);
      if (tag == "_atom_site_U_iso_or_equiv") uIso = columns;
      if (tag == "_atom_site_B_iso_or_equiv") bIso = columns;
      if (tag == "_atom_site_aniso_label") anisoLabel = columns;
      for (int k = 0; k < 6; ++k) {
        if (tag == anisoU[k]) uColumns[k] = columns;
        if (tag == anisoB[k]) bColumns[k] = columns;
      }
    }
    ++columns;
  };
  // Tags may stand on the loop_ line itself.
  for (const std::string& tag : CifTokens(TrimText(L.Line()).substr(5), static_cast<std::size_t>(MaxMarked)))
    if (!tag.empty() && tag[0] == '_') markTag(tag);
  bool ended = false;  // the end of the file ends the reading
  for (;;) {
    if (!NextLine()) {
      ended = true;
      break;
    }
    const std::string s = TrimText(L.Line());
    if (s.empty() || IsCommentLine(s)) continue;
    if (s[0] != '_') break;
    markTag(s.substr(0, static_cast<size_t>(std::find_if(s.begin(), s.end(), StructurefilesIsSpace) - s.begin())));
  }
  // A loop has rows: one that ends the file in its header was cut.
  if (ended) CutShort = true;
  auto inFirstThree = [](int c) { return c >= 0 && c < 3; };
  const bool atomLoop =
      inFirstThree(label) || inFirstThree(type) || inFirstThree(x) || inFirstThree(y) || inFirstThree(z);
  const bool uAniso = std::any_of(std::begin(uColumns), std::end(uColumns), [](int c) { return c >= 0; });
  const bool bAniso = std::any_of(std::begin(bColumns), std::end(bColumns), [](int c) { return c >= 0; });
  if (!atomLoop && anisoLabel >= 0 && (uAniso || bAniso)) {
    if (ended) return;
    // The anisotropic displacements of atoms by their labels; U when the
    // loop has U columns, else B. A row with an unknown value is left out.
    const int* of = uAniso ? uColumns : bColumns;
    const std::size_t needed =
        static_cast<std::size_t>(std::max({anisoLabel, of[0], of[1], of[2], of[3], of[4], of[5]}) + 1);
    Rows(needed, "anisotropic displacement loop", [&](const std::vector<std::string>& row) {
      TAnisotropic a;
      a.IsB = !uAniso;
      for (int k = 0; k < 6; ++k) {
        if (of[k] < 0) continue;
        const std::string& v = At(row, of[k]);
        if (Unknown(v)) return;
        At(a.Values, k) = CifReal(v, Where() + ", value " + std::to_string(of[k] + 1));
      }
      Anisotropic[At(row, anisoLabel)] = a;
    });
    return;
  }
  if (!atomLoop) {
    if (!ended) OtherRows(columns, loopLine);
    return;
  }
  if ((x < 0 || y < 0 || z < 0) && ended)
    throw EInOutError("the file ends inside the header of the atom-site loop of line " + std::to_string(loopLine), 100);
  if (x < 0 || y < 0 || z < 0)
    throw EConvertError("the atom-site loop of line " + std::to_string(loopLine) + " has no fractional coordinates");
  if (AtomLoopLine == 0) AtomLoopLine = loopLine;
  if (ended) return;
  const std::size_t needed = static_cast<std::size_t>(std::max({label, type, x, y, z, occupancy, uIso, bIso}) + 1);
  Rows(needed, "atom-site loop", [&](const std::vector<std::string>& row) {
    TAtom atom;
    atom.Label = label >= 0 ? ToAtomSymbol4(At(row, label)) : ToAtomSymbol4("");
    // Without a type the label tells it ("Pb1" lead), where it names an element.
    if (type >= 0 && !Unknown(At(row, type))) atom.AtomType = ToAtomSymbol4(At(row, type));
    else if (label >= 0 && !TypeFromLabel(atom, At(row, label))) LeftOut.TypeIsLabel(L.LineNumber(), At(row, label));
    else if (label < 0) atom.AtomType = ToAtomSymbol4("");
    float* coordinates[3] = {&atom.Position[0], &atom.Position[1], &atom.Position[2]};
    const int columnOf[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
      const std::string& v = At(row, columnOf[k]);
      const std::string where = Where() + ", value " + std::to_string(columnOf[k] + 1);
      if (Unknown(v)) throw EConvertError(where + ": the coordinate is unknown");
      *coordinates[k] = CifReal(v, where);
    }
    // The site fraction for now (unknown: full); ReadCifFile turns it into N.
    atom.N = 1.0f;
    if (occupancy >= 0) {
      const std::string& v = At(row, occupancy);
      if (!Unknown(v)) atom.N = CifReal(v, Where() + ", value " + std::to_string(occupancy + 1));
    }
    // The isotropic displacement as B = 8 pi^2 U, or as the file's B.
    for (const int column : {uIso, bIso}) {
      if (column < 0 || Unknown(At(row, column))) continue;
      const float v = CifReal(At(row, column), Where() + ", value " + std::to_string(column + 1));
      atom.B = column == uIso ? SingleOf(v * UisoToB) : v;
      break;
    }
    Atoms.push_back(atom);
    Labels.push_back(label >= 0 ? At(row, label) : std::string());
  });
}

}  // namespace

std::optional<TPhase> ReadAtomFile(const std::string& fileName, const std::string& spaceGroup) {
  static const char* const invalid = "Invalid atom file";
  std::string text;
  if (!LoadStructureFile(fileName, invalid, text)) return std::nullopt;
  std::vector<TAtom> atoms;
  TImportLines lines(text);
  TLeftOut left;
  int end = 0;  // the empty line that ends the list
  try {
    while (lines.TryNext()) {
      const std::string s = TrimText(lines.Line());
      if (s.empty()) {
        end = lines.LineNumber();
        left.Rest(lines, "the atom list ends at its empty line " + std::to_string(end));
        break;
      }
      if (IsCommentLine(s)) continue;
      TImportFields f(lines.Line(), lines.LineNumber());
      f.Need(5);
      TAtom atom;
      atom.Label = ToAtomSymbol4(f[1]);
      atom.AtomType = ToAtomSymbol4(f[2]);
      atom.Position[0] = f.Real(3);
      atom.Position[1] = f.Real(4);
      atom.Position[2] = f.Real(5);
      atoms.push_back(atom);
    }
  } catch (const Exception& e) {
    ReportFile(fileName, std::string(invalid) + ": " + e.Message() + ".");
    return std::nullopt;
  }
  if (atoms.empty()) {
    ReportFile(fileName, std::string(invalid) + ": " + fileName + " holds no atom lines" +
                             (end > 0 && !left.Empty()
                                  ? " before its empty line " + std::to_string(end) + ", which ends the atom list"
                                  : "") +
                             ".");
    return std::nullopt;
  }
  left.Say(fileName);
  return PhaseOfAtoms(spaceGroup, atoms);
}

std::optional<TPhase> ReadCifFile(const std::string& fileName) {
  static const char* const invalid = "Invalid CIF file";
  std::string text;
  if (!LoadStructureFile(fileName, invalid, text)) return std::nullopt;
  TCifReader cif(text);
  try {
    cif.Run();
  } catch (const Exception& e) {
    ReportFile(fileName, std::string(invalid) + ": " + e.Message() + ".");
    return std::nullopt;
  }
  const std::optional<std::string>& spaceGroup = cif.SpaceGroupOld ? cif.SpaceGroupOld : cif.SpaceGroupNew;
  const bool any = cif.Z || spaceGroup || cif.Title || cif.PhaseName || !cif.Atoms.empty() ||
                   std::any_of(std::begin(cif.Cell), std::end(cif.Cell), [](const auto& v) { return v.has_value(); });
  if (!any) {
    ReportFile(fileName, std::string(invalid) + ": " + fileName + " holds no cell, space group or atom sites.");
    return std::nullopt;
  }
  // A cell and a space group without atom sites are a phase to start a fit
  // of the cell from; a file that lacks some of them, or may have been cut
  // short before its atom sites, is refused, naming what it lacks.
  const bool wholeCell =
      std::all_of(std::begin(cif.Cell), std::end(cif.Cell), [](const auto& v) { return v.has_value(); });
  const bool cellOnly = cif.Atoms.empty() && wholeCell && spaceGroup && !cif.AtomLoopLine && !cif.CutShort;
  if (cif.Atoms.empty() && !cellOnly) {
    static const char* const cellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                            "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    std::vector<std::string> lacks;
    for (int k = 0; k < 6; ++k)
      if (!cif.Cell[k]) lacks.push_back(cellTags[k]);
    if (!spaceGroup) lacks.push_back("a space group");
    lacks.push_back(cif.AtomLoopLine ? "rows in the atom-site loop of line " + std::to_string(cif.AtomLoopLine)
                                     : "an atom-site loop");
    std::string list;
    for (std::size_t i = 0; i < lacks.size(); ++i)
      list += (i == 0 ? "" : i + 1 == lacks.size() ? " and " : ", ") + lacks[i];
    ReportFile(fileName,
               std::string(invalid) + ": " + fileName + " holds no atom sites; it ends without " + list + ".");
    return std::nullopt;
  }
  TPhase phase;
  // The structural formula, else the phase's name.
  if (cif.Title) phase.Title = *cif.Title;
  else if (cif.PhaseName) phase.Title = *cif.PhaseName;
  if (spaceGroup) phase.SpaceGroup = *spaceGroup;
  for (int k = 0; k < 6; ++k)
    if (cif.Cell[k]) *phase.Value(Offset(ppA, k)) = *cif.Cell[k];
  if (cif.Z) phase.Z = *cif.Z;
  const std::array<double, 3> lengths = {phase.A, phase.B, phase.C};
  const std::array<TDegrees, 3> angles = {phase.Alpha, phase.Beta, phase.Gamma};
  for (std::size_t i = 0; i < cif.Atoms.size(); ++i) {
    TAtom a = cif.Atoms[i];
    // N = site fraction x m / M in the phase's (new) space group.
    a.N = SingleOf(double(a.N) * FullOccupancy(phase.SpaceGroup, a.Position));
    // The anisotropic displacements as the model's terms on the phase's cell
    // (none on a cell without volume).
    const auto aniso = cif.Labels[i].empty() ? cif.Anisotropic.end() : cif.Anisotropic.find(cif.Labels[i]);
    std::array<float, 6> terms{};
    if (aniso != cif.Anisotropic.end() &&
        AnisotropicTerms(aniso->second.Values, aniso->second.IsB, lengths, angles, terms))
      for (const auto t : ParamTypes(apB11, apB23)) *a.Value(t) = At(terms, t - apB11);
    phase.AddAtom(a);
  }
  cif.LeftOut.Say(fileName);
  if (cellOnly)
    ReportFile(fileName, fileName + " holds no atom sites: the phase takes its cell" + (cif.Z ? ", Z" : "") +
                             " and space group, and no atoms were read.");
  return phase;
}

std::optional<TPhase> ReadExpoXyzFile(const std::string& fileName, const std::string& spaceGroup) {
  static const char* const invalid = "Invalid EXPO xyz file";
  std::string text;
  if (!LoadStructureFile(fileName, invalid, text)) return std::nullopt;
  std::vector<TAtom> atoms;
  bool header = false;
  TImportLines lines(text);
  TLeftOut left;
  try {
    while (lines.TryNext()) {
      const std::string& s = lines.Line();
      if (!header) {
        header = s.find("type") != std::string::npos;
        continue;
      }
      if (TrimText(s).empty() || IsCommentLine(TrimText(s))) continue;
      TImportFields f(s, lines.LineNumber());
      f.Need(4);
      TAtom atom;
      atom.Label = ToAtomSymbol4(f[1]);
      // The label is all the file says of the atom: it names the type.
      if (!TypeFromLabel(atom, f[1])) left.TypeIsLabel(lines.LineNumber(), f[1]);
      atom.Position[0] = f.Real(2);
      atom.Position[1] = f.Real(3);
      atom.Position[2] = f.Real(4);
      atoms.push_back(atom);
    }
  } catch (const Exception& e) {
    ReportFile(fileName, std::string(invalid) + ": " + e.Message() + ".");
    return std::nullopt;
  }
  if (!header) {
    ReportFile(fileName, std::string(invalid) + ": " + fileName + " has no header line holding \"type\".");
    return std::nullopt;
  }
  if (atoms.empty()) {
    ReportFile(fileName, std::string(invalid) + ": no atom lines follow the header line of " + fileName + ".");
    return std::nullopt;
  }
  left.Say(fileName);
  return PhaseOfAtoms(spaceGroup, atoms);
}
