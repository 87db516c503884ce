// Crystallographic tables and the coordinate transformation: the 230
// space-group symbols with their crystal classes, the scattering-factor
// symbols offered for atom types, what the space-group library says about a
// symbol, and the affine transformation of the transformation window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/geometry.h"

class TStringList;

// Crystal classes of the space-group table and of SpaceGroupInfo.
enum class TCrystalClass : uint8_t {
  Triclinic,
  Monoclinic,
  Orthorhombic,
  Tetragonal,
  TrigonalRh,
  TrigonalHex,
  Hexagonal,
  Cubic,
  Unknown
};

// What a crystal class says of the cell, one row per class and Unknown
// last: the cell values (0 .. 5 for a, b, c, alpha, beta, gamma) that follow
// an earlier one, and the angles held at a value.
struct TCrystalClassInfo {
  // The class this row is of.
  TCrystalClass Class;
  const char* Name;  // as the phase window names it
  // The space-group library's symmetry codes of the class, first to last.
  int FirstCode, LastCode;
  std::vector<std::pair<int, int>> Ties;  // (follower, leader)
  // The cell values (1 .. 5) a refined a leads in the constraints the phase
  // window adds when the cell is saved.
  std::vector<int> RefinedWithA;
  // alpha, beta, gamma: the text each is held at; null where it is free or tied.
  std::array<const char*, 3> Angles;
  // Monoclinic: the angle of the unique axis (the library's axis code: 1
  // alpha, 2 beta, 3 gamma) is free of Angles, and without an axis code
  // none is held.
  bool UniqueAxis;
};
// The row of a class; the Unknown row for any other value.
const TCrystalClassInfo& CrystalClassRow(TCrystalClass crystalClass);
const std::vector<TCrystalClassInfo>& CrystalClassRows();

// Entries of the built-in space-group and scattering-symbol tables.
constexpr int SpaceGroupCount = 230;
constexpr int ScatterSymbolCount = 206;

// A space group as the built-in table lists it.
struct TSpaceGroupRecord {
  std::string Symbol;  // upper case, blanks between the axes ("P 21/C")
  // The class of the group.
  TCrystalClass CrystalClass = TCrystalClass::Unknown;
};

// Record n (1 .. 230) of the built-in table; raises ERangeError for other n.
const TSpaceGroupRecord& SpaceGroupRecord(int n);

// The program-wide tables the windows offer: the space-group symbols and the
// scattering-factor symbols for atom types. Empty and nothing at program
// start; the list is made by FillScatterSymbolList and freed by the main
// window.
extern std::vector<std::string> SpaceGroupTable;
extern TStringList* ScatterSymbols;

// Writes the 230 symbols, in table order, into SpaceGroupTable.
void FillSpaceGroupTable();
// Clears ScatterSymbols (making it when there is none), adds the 206 built-in
// symbols and sorts the list.
void FillScatterSymbolList();

class THistogram;

// The element an atom type names by its leading letters, two before one
// ("FE+3" Fe, "CVAL" C, "SIV" Si, "O2-" O, "NO" nobelium); empty when they
// name no element.
std::string ScatteringElement(const std::string& Type);
// Whether the histogram has a scattering factor for an atom type: an entry of
// its own scattering table with that symbol, or the element's tabulated X-ray
// form factor (for X-ray histograms) or neutron scattering length (for the
// neutron kinds). The refinement engine refuses an atom without one.
bool HasScatteringFactor(const std::string& Type, const THistogram& Histogram);
// Why histogram h has no scattering factor for the type, and what to do,
// to follow the name of the atom it concerns: ""XX" names no element, and
// histogram 1 (X-ray CW) has no scattering factor of that name: ...".
std::string NoScatteringFactorText(const std::string& Type, const THistogram& Histogram, int h);

// What SpaceGroupInfo answers.
struct TSpaceGroupInfo {
  // The group's class (Unknown for a symbol the table lacks).
  TCrystalClass CrystalClass = TCrystalClass::Unknown;
  int32_t AxisCode = 0;  // monoclinic groups: the free cell angle, 1 alpha, 2 beta, 3 gamma
};

// What the space-group library says about a symbol (any case, surrounding
// blanks ignored, cut to the library's 20-character field as the engine input
// file cuts it). A symbol it rejects gives class 8 and axis code 0. Without
// the library a symbol of the table gives the table's class (axis code 0),
// any other class 8.
TSpaceGroupInfo SpaceGroupInfo(const std::string& symbol);
// Multiplicity of the general position; 0 on error.
int GeneralMultiplicity(const std::string& symbol);
// Multiplicity of the site; 0 on error.
int SiteMultiplicity(const std::string& symbol, TFractionalF site);
// Empty when the space-group library is loaded (it is loaded here when it
// was not yet); otherwise why it cannot be had, naming it, for the user.
std::string SpaceGroupLibraryProblem();
// The library asked from now on, loaded anew on next use (tests name one
// that is not there).
void UseSpaceGroupLibrary(const std::string& name);
// The occupancy N of an atom fully occupying the site: m / M, the
// site's multiplicity over the general one (TAtom.N's convention); 1 when the
// library does not know the symbol.
float FullOccupancy(const std::string& symbol, TFractionalF site);

// The volume of the cell a, b, c (Angstrom), alpha, beta, gamma in cubic
// Angstrom; 0 for a cell without volume (or none that is finite).
double CellVolume(const std::array<double, 3>& lengths, const std::array<TDegrees, 3>& angles);

// Displacement values of the files (U11, U22, U33, U12, U13, U23 in square
// Angstrom; with `isB`, the B form, 8 pi^2 U) as the model's anisotropic terms
// B11 .. B23, the coefficients of exp(-(B11 h^2 + ... + 2 B12 h k + ...)) the
// engine takes: B_ij = 2 pi^2 a*_i a*_j U_ij on the cell a, b, c (Angstrom),
// alpha, beta, gamma. False, `terms` unchanged, for a cell without volume.
bool AnisotropicTerms(const std::array<double, 6>& values, bool isB, const std::array<double, 3>& lengths,
                      const std::array<TDegrees, 3>& angles, std::array<float, 6>& terms);

// x'i = M[i][1]·x + M[i][2]·y + M[i][3]·z + M[i][4], i = 1..3 (the last column
// is the shift). All zero until SetIdentity.
class TTransformation {
public:
  // Makes M the identity without a shift; the determinant of M's 3 x 3 rotation part.
  void SetIdentity();
  float Determinant() const;
  // Row i (1..3) applied to (x, y, z); raises ERangeError for other i.
  float TransformCoordinate(int i, float x, float y, float z) const;
  void Assign(const TTransformation& other);
  // Element (i, j), i = 1..3, j = 1..4; raises ERangeError outside.
  float& Value(int i, int j);
  float Value(int i, int j) const;

private:
  std::array<std::array<float, 4>, 3> M{};  // M[i - 1][j - 1] is element (i, j)
};
