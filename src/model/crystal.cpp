// Space-group and scattering-factor tables, site multiplicities and the coordinate transformation.
#include "model/crystal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string_view>

#include "model/profiles.h"
#include "model/rietclass.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "spacegroup_api.h"

namespace {

// The table, one line per crystal class, symbols separated by commas.
struct TClassRow {
  TCrystalClass CrystalClass;
  // The text between two commas is taken as it stands, so a blank beside a comma would become part
  // of the symbol.
  std::string_view Symbols;
};

// The six cubic groups 215-220 are spelt without their inversion bar
// ("P 4 3 M"), as the model files carry them; the space-group library reads
// them as the barred groups.
constexpr TClassRow ClassRows[] = {
    {TCrystalClass::Triclinic, "P 1,P -1"},
    {TCrystalClass::Monoclinic, "P 2,P 21,C 2,P M,P C,C M,C C,P 2/M,P 21/M,C 2/M,P 2/C,P 21/C,C 2/C"},
    {TCrystalClass::Orthorhombic,
     "P 2 2 2,P 2 2 21,P 21 21 2,P 21 21 21,C 2 2 21,C 2 2 2,F 2 2 2,I 2 2 2,I 21 21 21,P M M 2,P M C 21,"
     "P C C 2,P M A 2,P C A 21,P N C 2,P M N 21,P B A 2,P N A 21,P N N 2,C M M 2,C M C 21,C C C 2,A M M 2,"
     "A B M 2,A M A 2,A B A 2,F M M 2,F D D 2,I M M 2,I B A 2,I M A 2,P M M M,P N N N,P C C M,P B A N,P M M A,"
     "P N N A,P M N A,P C C A,P B A M,P C C N,P B C M,P N N M,P M M N,P B C N,P B C A,P N M A,C M C M,C M C A,"
     "C M M M,C C C M,C M M A,C C C A,F M M M,F D D D,I M M M,I B A M,I B C A,I M M A"},
    {TCrystalClass::Tetragonal,
     "P 4,P 41,P 42,P 43,I 4,I 41,P -4,I -4,P 4/M,P 42/M,P 4/N,P 42/N,I 4/M,I 41/A,P 4 2 2,P 4 21 2,P 41 2 2,"
     "P 41 21 2,P 42 2 2,P 42 21 2,P 43 2 2,P 43 21 2,I 4 2 2,I 41 2 2,P 4 M M,P 4 B M,P 42 C M,P 42 N M,"
     "P 4 C C,P 4 N C,P 42 M C,P 42 B C,I 4 M M,I 4 C M,I 41 M D,I 41 C D,P -4 2 M,P -4 2 C,P -4 21 M,"
     "P -4 21 C,P -4 M 2,P -4 C 2,P -4 B 2,P -4 N 2,I -4 M 2,I -4 C 2,I -4 2 M,I -4 2 D,P 4/M M M,P 4/M C C,"
     "P 4/N B M,P 4/N N C,P 4/M B M,P 4/M N C,P 4/N M M,P 4/N C C,P 42/M M C,P 42/M C M,P 42/N B C,P 42/N N M,"
     "P 42/M B C,P 42/M N M,P 42/N M C,P 42/N C M,I 4/M M M,I 4/M C M,I 41/A M D,I 41/A C D"},
    {TCrystalClass::TrigonalHex,
     "P 3,P 31,P 32,R 3,P -3,R -3,P 3 1 2,P 3 2 1,P 31 1 2,P 31 2 1,P 32 1 2,P 32 2 1,R 3 2,P 3 M 1,P 3 1 M,"
     "P 3 C 1,P 3 1 C,R 3 M,R 3 C,P -3 1 M,P -3 1 C,P -3 M 1,P -3 C 1,R -3 M,R -3 C"},
    {TCrystalClass::Hexagonal,
     "P 6,P 61,P 65,P 62,P 64,P 63,P -6,P 6/M,P 63/M,P 6 2 2,P 61 2 2,P 65 2 2,P 62 2 2,P 64 2 2,P 63 2 2,"
     "P 6 M M,P 6 C C,P 63 C M,P 63 M C,P -6 M 2,P -6 C 2,P -6 2 M,P -6 2 C,P 6/M M M,P 6/M C C,P 63/M C M,"
     "P 63/M M C"},
    {TCrystalClass::Cubic,
     "P 2 3,F 2 3,I 2 3,P 21 3,I 21 3,P M 3,P N 3,F M 3,F D 3,I M 3,P A 3,I A 3,P 4 3 2,P 42 3 2,F 4 3 2,"
     "F 41 3 2,I 4 3 2,P 43 3 2,P 41 3 2,I 41 3 2,P 4 3 M,F 4 3 M,I 4 3 M,P 4 3 N,F 4 3 C,I 4 3 D,"
     "P M 3 M,P N 3 N,P M 3 N,P N 3 M,F M 3 M,F M 3 C,F D 3 M,F D 3 C,I M 3 M,I A 3 D"},
};

// Built on the first call and shared from then on, so references into it hold for the rest of the
// run. If the count check throws, the static stays unset and the next call builds it again.
const std::array<TSpaceGroupRecord, SpaceGroupCount>& Records() {
  static const std::array<TSpaceGroupRecord, SpaceGroupCount> records = [] {
    std::array<TSpaceGroupRecord, SpaceGroupCount> r{};
    std::size_t n = 0;
    for (const TClassRow& row : ClassRows) {
      std::string_view rest = row.Symbols;
      while (!rest.empty()) {
        // For "P 1,P -1" the first comma is at 3: the symbol is "P 1" and the rest "P -1". The
        // second pass finds no comma, takes all that is left and empties the rest, which ends the
        // loop.
        std::size_t comma = rest.find(',');
        std::string_view symbol = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // Surplus symbols are counted but not stored, so the array is not overrun and the error
        // below can give the real number.
        if (n < r.size()) r[n] = {std::string(symbol), row.CrystalClass};
        ++n;
      }
    }
    // Catches a table that is too short as well as one too long; a short one would otherwise leave
    // empty records at the end.
    if (n != r.size()) throw ERangeError("space-group table holds " + std::to_string(n) + " symbols");
    return r;
  }();
  return records;
}

// No text may be longer than four characters, because FillScatterSymbolList brings each to exactly
// four and would cut the excess.
const char* const ScatterSymbolTexts[] = {
    "H",    "H-1",  "D",    "HE",   "LI",   "LI+1", "BE",   "BE+2", "B",    "C",    "CVAL", "N",    "O",    "O-1",
    "O-2",  "F",    "F-1",  "NE",   "NA",   "NA+1", "MG",   "MG+2", "AL",   "AL+3", "SI",   "SIV",  "SI+4", "P",
    "S",    "CL",   "CL-1", "AR",   "K",    "K+1",  "CA",   "CA+2", "SC",   "SC+3", "TI",   "TI+2", "TI+3", "TI+4",
    "V",    "V+2",  "V+3",  "V+5",  "CR",   "CR+2", "CR+3", "MN",   "MN+2", "MN+3", "MN+4", "FE",   "FE+2", "FE+3",
    "CO",   "CO+2", "CO+3", "NI",   "NI+2", "NI+3", "CU",   "CU+1", "CU+2", "ZN",   "ZN+2", "GA",   "GA+3", "GE",
    "GE+4", "AS",   "SE",   "BR",   "BR-1", "KR",   "RB",   "RB+1", "SR",   "SR+2", "Y",    "Y+3",  "ZR",   "ZR+4",
    "NB",   "NB+3", "NB+5", "MO",   "MO+3", "MO+5", "MO+6", "TC",   "RU",   "RU+3", "RU+4", "RH",   "RH+3", "RH+4",
    "PD",   "PD+2", "PD+4", "AG",   "AG+1", "AG+2", "CD",   "CD+2", "IN",   "IN+3", "SN",   "SN+2", "SN+4", "SB",
    "SB+3", "SB+5", "TE",   "I",    "I-1",  "XE",   "CS",   "CS+1", "BA",   "BA+2", "LA",   "LA+3", "CE",   "CE+3",
    "CE+4", "PR",   "PR+3", "PR+4", "ND",   "ND+3", "EU+2", "EU+3", "EU",   "GD+3", "GD",   "TB+3", "TB",   "DY+3",
    "DY",   "HO+3", "HO",   "ER",   "ER+3", "TM",   "TM+3", "YB",   "YB+2", "YB+3", "LU",   "LU+3", "HF",   "HF+4",
    "TA",   "TA+5", "W",    "W+6",  "RE",   "OS",   "OS+4", "IR",   "IR+3", "IR+4", "PT",   "PT+2", "PT+4", "AU",
    "AU+1", "AU+3", "HG",   "HG+1", "HG+2", "TL",   "TL+1", "TL+3", "PB",   "PB+2", "PB+4", "BI",   "BI+3", "BI+5",
    "TH",   "TH+4", "U",    "U+3",  "U+4",  "U+6",  "NP",   "NP+3", "NP+4", "NP+6", "PU",   "PU+3", "PU+4", "PU+6",
    "PM",   "SM",   "AM",   "CM",   "RA",   "RA+2", "AC+2", "AC",   "CF",   "BK"};
static_assert(std::size(ScatterSymbolTexts) == ScatterSymbolCount);

// The library, loaded on first use and kept for the rest of the run (or
// until another is named); the entry is nullptr when the library or its
// entry cannot be had, and the problem then says why.
struct TSpaceGroupLibrary {
  // Guards the fields below. Load does not take it, so whoever calls Load must hold it already.
  std::mutex Lock;
  std::string Name = "spacegroup.dll";
  // Set by the first attempt whether or not it succeeds, so a failed load is not repeated on each
  // question; UseSpaceGroupLibrary resets it.
  bool Tried = false;
  HMODULE Module = nullptr;
  // Points into Module and is valid only while that stays loaded; after Load the two are either
  // both set or both null.
  TSgSpaceGp Entry = nullptr;
  std::string Problem;

  // The file a message names: the one looked for, not the settings' Windows name.
  std::string FileName() const { return ExtractFileName(LibraryFileName(Name)); }

  // Leaves its outcome in Module, Entry and Problem. Problem is written only on failure, so it has
  // to be empty beforehand for success to read as no problem.
  void Load() {
    Tried = true;
    const std::string without =
        " Until it is installed beside the program, crystal classes come from the program's own table of 230 "
        "symbols, multiplicities show 0 and symbols outside the table are not checked.";
    Module = LoadLibrary(Name);
    if (Module == nullptr) {
      std::string why = LastLoaderMessage();
      if (why.empty()) why = "not found";
      Problem = "The space-group library " + FileName() + " could not be loaded (" + why + ")." + without;
      return;
    }
    // The name carries the 32-bit stdcall decoration: 16 is the size of the arguments in bytes,
    // four pointers of four bytes each. An entry with other arguments would have another name.
    Entry = reinterpret_cast<TSgSpaceGp>(GetProcAddress(Module, "_spacegp@16"));
    if (Entry == nullptr) {
      // A module without the entry is of no use, so it is released at once and the state becomes
      // the same as for a library that did not load.
      FreeLibrary(Module);
      Module = nullptr;
      Problem =
          "The space-group library " + FileName() + " could not be loaded (it has no entry _spacegp@16)." + without;
    }
  }
};

// Constructed on the first call, so it is ready even for a caller that runs while other globals
// are still being initialised.
TSpaceGroupLibrary& Library() {
  static TSpaceGroupLibrary library;
  return library;
}

TSgSpaceGp SpaceGroupEntry() {
  TSpaceGroupLibrary& library = Library();
  // Held through the load as well, so two threads asking for the first time cannot both load the
  // library; the second waits and finds Tried set.
  std::lock_guard<std::mutex> hold(library.Lock);
  if (!library.Tried) library.Load();
  return library.Entry;
}

struct TSpaceGroupAnswer {
  std::array<int32_t, SG_RESULT_COUNT> Result{};
  // Starts as true, so an answer returned before the library was asked reads as a failure, with
  // all of Result zero.
  bool Failed = true;
};

// Asks the library about the symbol at a position.
TSpaceGroupAnswer AskLibrary(const std::string& symbol, float x, float y, float z) {
  TSpaceGroupAnswer answer;
  // Cut to the field as the engine input file cuts it, so that the library
  // judges the group the engine will refine.
  const std::string text = Utf8Left(UpperCase(Trim(symbol)), SG_SYMBOL_FIELD);
  // This may load the library. Without an entry the caller gets the untouched answer, which counts
  // as failed.
  TSgSpaceGp entry = SpaceGroupEntry();
  if (entry == nullptr) return answer;
  char field[SG_SYMBOL_FIELD];
  // The field has a fixed width, and what the symbol does not fill is left as blanks.
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, text.data(), text.size());
  // A symbol shorter than the field gets a terminator: "P 1" becomes P, blank, 1, zero, then
  // blanks. One that fills the field has no room for it and goes without, so the field must not be
  // read as an ordinary C string.
  if (text.size() < SG_SYMBOL_FIELD) field[text.size()] = '\0';
  float position[3] = {x, y, z};
  // Preset to an error, so an entry that returns without writing it counts as failed.
  int32_t error = 1;
  entry(field, position, answer.Result.data(), &error);
  answer.Failed = error != 0;
  return answer;
}

// A point on no symmetry element.
// A point on no symmetry element of any space group: asked about it, the library answers for the general position.
constexpr float TestX = 1.0f / 108, TestY = 2.0f / 108, TestZ = 3.0f / 108;

// Finds the row whose code range holds the code: 5 lies in 4..5 and gives Tetragonal. The Unknown
// row runs from 0 to -1, an empty range no code can match, so code 0 falls through to the end.
TCrystalClass ClassOfSymmetryCode(int code) {
  for (const TCrystalClassInfo& row : CrystalClassRows())
    if (code >= row.FirstCode && code <= row.LastCode) return row.Class;
  return TCrystalClass::Unknown;
}

}  // namespace

// The code ranges must not overlap, because ClassOfSymmetryCode takes the first that fits, and the
// Unknown row must stay last, because CrystalClassRow falls back on the last one.
const std::vector<TCrystalClassInfo>& CrystalClassRows() {
  // Leaving none without values makes its three pointers null, which marks the angles as not held.
  const std::array<const char*, 3> right{"90.0", "90.0", "90.0"}, hexagonal{"90.0", "90.0", "120.0"}, none{};
  // clang-format off
  static const std::vector<TCrystalClassInfo> rows{
      {TCrystalClass::Triclinic,    "Triclinic",     1,  1,  {},                               {},     none,      false},
      {TCrystalClass::Monoclinic,   "Monoclinic",    2,  2,  {},                               {},     right,     true},
      {TCrystalClass::Orthorhombic, "Orthorhombic",  3,  3,  {},                               {},     right,     false},
      {TCrystalClass::Tetragonal,   "Tetragonal",    4,  5,  {{1, 0}},                         {1},    right,     false},
      {TCrystalClass::TrigonalRh,   "Trigonal[Rh]",  6,  7,  {{1, 0}, {2, 0}, {4, 3}, {5, 3}}, {1, 2}, none,      false},
      {TCrystalClass::TrigonalHex,  "Trigonal[Hex]", 8,  10, {{1, 0}},                         {1, 5}, hexagonal, false},
      {TCrystalClass::Hexagonal,    "Hexagonal",     11, 12, {{1, 0}},                         {1, 5}, hexagonal, false},
      {TCrystalClass::Cubic,        "Cubic",         13, 14, {{1, 0}, {2, 0}},                 {1, 2}, right,     false},
      {TCrystalClass::Unknown,      "Unknown SG",    0,  -1, {},                               {},     none,      false},
  };
  // clang-format on
  return rows;
}

const TCrystalClassInfo& CrystalClassRow(TCrystalClass crystalClass) {
  for (const TCrystalClassInfo& row : CrystalClassRows())
    if (row.Class == crystalClass) return row;
  // Reached for a value outside the enumeration; for every named class the loop has already found
  // its row.
  return CrystalClassRows().back();
}

// The number is the position in ClassRows counted from 1 across the classes: 1 and 2 are the
// triclinic symbols, and 3 is "P 2", the first monoclinic one. Reordering the symbols would
// renumber the groups.
const TSpaceGroupRecord& SpaceGroupRecord(int n) {
  if (n < 1 || n > SpaceGroupCount) throw ERangeError("space-group number " + std::to_string(n) + " outside 1..230");
  return At(Records(), n - 1);
}

std::vector<std::string> SpaceGroupTable;
TStringList* ScatterSymbols = nullptr;

void FillSpaceGroupTable() {
  // Emptied first, so a repeated call refills the table instead of doubling it.
  SpaceGroupTable.clear();
  SpaceGroupTable.reserve(SpaceGroupCount);
  for (const TSpaceGroupRecord& record : Records()) SpaceGroupTable.push_back(record.Symbol);
}

void FillScatterSymbolList() {
  // An existing list is reused, so pointers to it that windows already hold stay good when the
  // table is filled again.
  if (ScatterSymbols == nullptr) ScatterSymbols = new TStringList;
  ScatterSymbols->BeginUpdate();
  ScatterSymbols->Clear();
  for (const char* symbol : ScatterSymbolTexts) {
    std::string padded = symbol;
    // Every entry becomes four characters wide, "H" turning into "H" and three blanks. Code that
    // compares an entry with a typed symbol has to disregard the blanks, as UpperTrimmed does.
    padded.resize(4, ' ');
    ScatterSymbols->Add(padded);
  }
  // From here on an entry's index no longer matches its place in ScatterSymbolTexts.
  ScatterSymbols->Sort();
  ScatterSymbols->EndUpdate();
}

namespace {

// The elements by atomic number from 1, then deuterium: whether the tables
// hold an X-ray form factor (hydrogen to californium) and a neutron
// scattering length. The elements without either are here too, so that
// their symbols are never read as a one-letter element ("NO" is nobelium).
struct TScatteringElement {
  // Spelt with a capital and then a small letter; the search compares exactly, so a differently
  // spelt row would not be found.
  const char* Symbol;
  bool XRay, Neutron;
};
constexpr TScatteringElement ScatteringElements[] = {
    {"H", true, true},    {"He", true, true},   {"Li", true, true},   {"Be", true, true},   {"B", true, true},
    {"C", true, true},    {"N", true, true},    {"O", true, true},    {"F", true, true},    {"Ne", true, true},
    {"Na", true, true},   {"Mg", true, true},   {"Al", true, true},   {"Si", true, true},   {"P", true, true},
    {"S", true, true},    {"Cl", true, true},   {"Ar", true, true},   {"K", true, true},    {"Ca", true, true},
    {"Sc", true, true},   {"Ti", true, true},   {"V", true, true},    {"Cr", true, true},   {"Mn", true, true},
    {"Fe", true, true},   {"Co", true, true},   {"Ni", true, true},   {"Cu", true, true},   {"Zn", true, true},
    {"Ga", true, true},   {"Ge", true, true},   {"As", true, true},   {"Se", true, true},   {"Br", true, true},
    {"Kr", true, true},   {"Rb", true, true},   {"Sr", true, true},   {"Y", true, true},    {"Zr", true, true},
    {"Nb", true, true},   {"Mo", true, true},   {"Tc", true, true},   {"Ru", true, true},   {"Rh", true, true},
    {"Pd", true, true},   {"Ag", true, true},   {"Cd", true, true},   {"In", true, true},   {"Sn", true, true},
    {"Sb", true, true},   {"Te", true, true},   {"I", true, true},    {"Xe", true, true},   {"Cs", true, true},
    {"Ba", true, true},   {"La", true, true},   {"Ce", true, true},   {"Pr", true, true},   {"Nd", true, true},
    {"Pm", true, true},   {"Sm", true, true},   {"Eu", true, true},   {"Gd", true, true},   {"Tb", true, true},
    {"Dy", true, true},   {"Ho", true, true},   {"Er", true, true},   {"Tm", true, true},   {"Yb", true, true},
    {"Lu", true, true},   {"Hf", true, true},   {"Ta", true, true},   {"W", true, true},    {"Re", true, true},
    {"Os", true, true},   {"Ir", true, true},   {"Pt", true, true},   {"Au", true, true},   {"Hg", true, true},
    {"Tl", true, true},   {"Pb", true, true},   {"Bi", true, true},   {"Po", true, false},  {"At", true, false},
    {"Rn", true, false},  {"Fr", true, false},  {"Ra", true, true},   {"Ac", true, false},  {"Th", true, true},
    {"Pa", true, true},   {"U", true, true},    {"Np", true, true},   {"Pu", true, false},  {"Am", true, true},
    {"Cm", true, true},   {"Bk", true, false},  {"Cf", true, false},  {"Es", false, false}, {"Fm", false, false},
    {"Md", false, false}, {"No", false, false}, {"Lr", false, false}, {"Rf", false, false}, {"Db", false, false},
    {"Sg", false, false}, {"Bh", false, false}, {"Hs", false, false}, {"Mt", false, false}, {"Ds", false, false},
    {"Rg", false, false}, {"Cn", false, false}, {"Nh", false, false}, {"Fl", false, false}, {"Mc", false, false},
    {"Lv", false, false}, {"Ts", false, false}, {"Og", false, false}, {"D", true, true}};

// The comparison minds case, so callers must pass "Fe", not "FE". The result points into the
// constant table and is null for an unknown symbol.
const TScatteringElement* FindScatteringElement(const std::string& symbol) {
  for (const TScatteringElement& e : ScatteringElements)
    if (symbol == e.Symbol) return &e;
  return nullptr;
}

// Removes all white space, inside the text as well as at its ends: " fe +3" gives "FE+3". The
// casts to unsigned char are needed because the character functions are undefined for negative
// values.
std::string UpperTrimmed(const std::string& s) {
  std::string r;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

// Collects the leading letters and tries the first two, then the first alone. "CVAL" tries "Cv",
// which is no element, and settles on "C"; "SIV" finds "Si" at once; "XX" fails both ways and
// gives an empty string.
std::string ScatteringElement(const std::string& Type) {
  std::string letters;
  for (char c : Type) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      // Blanks before the first letter are skipped, while a blank after it ends the symbol.
      if (letters.empty()) continue;
      break;
    }
    // A digit or sign ends the letters, so "O2-" leaves "O" and "+3" leaves nothing.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    letters += c;
  }
  if (letters.empty()) return {};
  std::string one(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letters[0]))));
  if (letters.size() > 1) {
    const std::string two = one + static_cast<char>(std::tolower(static_cast<unsigned char>(letters[1])));
    if (FindScatteringElement(two)) return two;
  }
  return FindScatteringElement(one) ? one : std::string();
}

// The histogram's own entries are matched on the whole symbol, charge included, without regard to
// case and blanks. The built-in tables are then asked for the element alone, so there any charge
// is accepted: "FE+9" passes as Fe.
bool HasScatteringFactor(const std::string& Type, const THistogram& Histogram) {
  const std::string key = UpperTrimmed(Type);
  // Without this a blank type would match an entry whose symbol is blank.
  if (key.empty()) return false;
  // Searched before the element tables, so an entry named "ES" or even "XX" serves a type those
  // tables could not.
  for (const auto& entry : Histogram.ScatterFactors.Items)
    if (UpperTrimmed(entry->Symbol) == key) return true;
  const TScatteringElement* element = FindScatteringElement(ScatteringElement(Type));
  if (!element) return false;
  // Constant-wavelength and time-of-flight neutron kinds are listed here; every other Job is
  // treated as X-ray, so a new neutron kind has to be added. "PO" shows the difference: it has an
  // X-ray factor but no neutron one.
  const bool neutron = Histogram.Job == jobNeutronData || Histogram.Job == jobNeutronCalc ||
                       Histogram.Job == jobTOFData || Histogram.Job == jobTOFCalc;
  return neutron ? element->Neutron : element->XRay;
}

// Takes for granted that HasScatteringFactor has answered false; it does not check again, and h
// serves only for the wording.
std::string NoScatteringFactorText(const std::string& Type, const THistogram& Histogram, int h) {
  const std::string type = TrimText(Type);
  const std::string quoted = MessageQuote(type);
  const std::string histogram = "histogram " + std::to_string(h) + " (" + HistogramKindName(Histogram.Job) + ")";
  const std::string remedy = "choose a type the list offers, or give histogram " + std::to_string(h) +
                             " a scattering factor named " + quoted + " (Histograms window, Form Factors).";
  // Separates a known element the tables have no value for, such as "ES", from a type that names
  // no element at all, such as "XX".
  if (const std::string element = ScatteringElement(type); !element.empty())
    return quoted + " is " + element + ", whose scattering factor for " + histogram +
           " the tables do not hold: " + remedy;
  return quoted + " names no element, and " + histogram + " has no scattering factor of that name: " + remedy;
}

TSpaceGroupInfo SpaceGroupInfo(const std::string& symbol) {
  TSpaceGroupInfo info;
  // Asking for the entry also loads the library if that has not been tried.
  if (SpaceGroupEntry() == nullptr) {
    // Without the library the table still knows its own symbols' classes,
    // its cubic groups written with their bar too ("F m -3 m").
    TBrkApart split;
    // Upper case, and later the joining with single blanks, bring the input to the table's
    // spelling, since the comparison below is exact.
    split.BreakApart(UpperCase(symbol));
    // Only the third field is changed. "f m -3 m" splits into F, M, -3, M and becomes "F M 3 M", a
    // cubic symbol, while the trigonal "P -3 M 1" has its -3 in the second field and keeps it.
    std::vector<std::string> parts = split.Fields();
    // The table spells the cubic groups' -3 as 3 ("P M 3 M"), as the model files carry them.
    if (parts.size() >= 3 && parts[2] == "-3") parts[2] = "3";
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
    for (const TSpaceGroupRecord& record : Records())
      if (record.Symbol == text) info.CrystalClass = record.CrystalClass;
    return info;
  }
  TSpaceGroupAnswer answer = AskLibrary(symbol, TestX, TestY, TestZ);
  // A failed answer is given a code beyond the last range, which ends at 14, and so comes out as
  // Unknown.
  info.CrystalClass = ClassOfSymmetryCode(answer.Failed ? 99 : answer.Result[SG_SYMMETRY_CODE]);
  info.AxisCode = answer.Result[SG_AXIS_CODE];
  return info;
}

int GeneralMultiplicity(const std::string& symbol) {
  TSpaceGroupAnswer answer = AskLibrary(symbol, TestX, TestY, TestZ);
  // Zero stands for a rejected symbol and for an absent library alike; FullOccupancy relies on it
  // to recognise both.
  return answer.Failed ? 0 : answer.Result[SG_GENERAL_MULT];
}

int SiteMultiplicity(const std::string& symbol, TFractionalF site) {
  TSpaceGroupAnswer answer = AskLibrary(symbol, site[0], site[1], site[2]);
  return answer.Failed ? 0 : answer.Result[SG_SITE_MULT];
}

// Asks the library twice, once for the general position and once for the site. With multiplicities
// 4 and 2 the result is 0.5; an atom on the general position gets 1.
float FullOccupancy(const std::string& symbol, TFractionalF position) {
  const int general = GeneralMultiplicity(symbol);
  const int site = SiteMultiplicity(symbol, position);
  // Keeps a failed answer from becoming a division by zero or an occupancy of 0.
  if (general <= 0 || site <= 0) return 1.0f;
  return static_cast<float>(double(site) / general);
}

std::string SpaceGroupLibraryProblem() {
  // Called for the loading it may do. It must come before the lock below, because it takes the
  // same mutex, which is not recursive, and would otherwise block forever.
  SpaceGroupEntry();
  TSpaceGroupLibrary& library = Library();
  std::lock_guard<std::mutex> hold(library.Lock);
  return library.Problem;
}

// Loads nothing itself: a wrong name shows only at the next question or through
// SpaceGroupLibraryProblem.
void UseSpaceGroupLibrary(const std::string& name) {
  TSpaceGroupLibrary& library = Library();
  std::lock_guard<std::mutex> hold(library.Lock);
  if (library.Module != nullptr) FreeLibrary(library.Module);
  library.Name = name;
  // Lets the next call of SpaceGroupEntry load again; without it the null entry would be taken for
  // a failed attempt.
  library.Tried = false;
  library.Module = nullptr;
  library.Entry = nullptr;
  // Load does not clear the text on success, so an old message would otherwise outlive the library
  // it was about.
  library.Problem.clear();
}

// The product of the lengths times a factor for the angles. For lengths 3, 3, 5 and angles 90, 90,
// 120 the root is 1 - 0.25 = 0.75, and the volume 45 x 0.866, about 38.97.
double CellVolume(const std::array<double, 3>& lengths, const std::array<TDegrees, 3>& angles) {
  const double ca = Cos(angles[0]), cb = Cos(angles[1]), cg = Cos(angles[2]);
  const double root = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // Angles that cannot form a cell make the root negative: 30, 30, 90 gives 1 - 0.75 - 0.75 =
  // -0.5. Raising it to 0 yields a zero volume instead of the square root of a negative number.
  const double volume = lengths[0] * lengths[1] * lengths[2] * std::sqrt(std::max(root, 0.0));
  // Negative, infinite and not-a-number results all become exactly 0, so callers can test for 0
  // alone.
  return volume > 0 && std::isfinite(volume) ? volume : 0.0;
}

// Scales each value by two reciprocal lengths and a constant. On a cubic cell of 10 each
// reciprocal length is 0.1, so U11 = 0.01 gives 19.739 x 0.1 x 0.1 x 0.01, about 0.000197 x 10 =
// 0.00197.
bool AnisotropicTerms(const std::array<double, 6>& values, bool isB, const std::array<double, 3>& lengths,
                      const std::array<TDegrees, 3>& angles, std::array<float, 6>& terms) {
  const double volume = CellVolume(lengths, angles);
  // This must precede the reciprocal lengths, which divide by the volume.
  if (volume == 0) return false;
  // The reciprocal lengths a*, b*, c*.
  const double star[3] = {lengths[1] * lengths[2] * Sin(angles[0]) / volume,
                          lengths[0] * lengths[2] * Sin(angles[1]) / volume,
                          lengths[0] * lengths[1] * Sin(angles[2]) / volume};
  // The axis pairs in the order of the values, 11, 22, 33, 12, 13, 23: the fifth value, k = 4,
  // takes axes 0 and 2.
  static constexpr int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
  // As B is 8 pi^2 U, the factor 2 pi^2 for U becomes a quarter for B.
  const double factor = isB ? 0.25 : 2 * std::numbers::pi * std::numbers::pi;
  // Collected apart from the caller's array, so that a later term that fails leaves no
  // half-written result.
  std::array<float, 6> out{};
  for (int k = 0; k < 6; ++k) {
    const double t = factor * star[I[k]] * star[J[k]] * At(values, k);
    // A term that single precision cannot take makes the whole conversion fail, just as a cell
    // without volume does.
    if (!FitsSingle(t)) return false;
    At(out, k) = static_cast<float>(t);
  }
  terms = out;
  return true;
}

// ---------------------------------------------------------------------------

void TTransformation::SetIdentity() {
  // The fourth column, j = 3, can never equal a row index, so the shift becomes zero along with
  // the off-diagonal elements.
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 4; ++j) M[i][j] = i == j ? 1.0f : 0.0f;
}

// Expanded along the first row; the shift column plays no part. It is 1 after SetIdentity and 0
// for a newly made transformation.
float TTransformation::Determinant() const {
  return M[0][0] * (M[1][1] * M[2][2] - M[2][1] * M[1][2]) - M[0][1] * (M[1][0] * M[2][2] - M[2][0] * M[1][2]) +
         M[0][2] * (M[1][0] * M[2][1] - M[2][0] * M[1][1]);
}

// The range check is the one in Value. With the row 1, 0, 0, 0.5 and x = 0.25 the result is 0.75.
float TTransformation::TransformCoordinate(int i, float x, float y, float z) const {
  return Value(i, 1) * x + Value(i, 2) * y + Value(i, 3) * z + Value(i, 4);
}

void TTransformation::Assign(const TTransformation& other) { M = other.M; }

// Returns a reference into M, so an assignment to it changes the transformation. Indexes count
// from 1: (1, 4), the shift of x, is M[0][3].
float& TTransformation::Value(int i, int j) {
  if (i < 1 || i > 3 || j < 1 || j > 4)
    throw ERangeError("transformation element (" + std::to_string(i) + ", " + std::to_string(j) + ") does not exist");
  return At(At(M, i - 1), j - 1);
}

// Casting const away is harmless here, since the other overload does not modify M and the element
// is returned by value.
float TTransformation::Value(int i, int j) const { return const_cast<TTransformation*>(this)->Value(i, j); }
