// Cell geometry, space-group operations and the reflections of a phase.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "core/indices.h"
#include "core/limits.h"
#include "model/crystal.h"
#include "model/geometry.h"

using TMiller = std::array<int, 3>;
// Indices as reals: a vector of reciprocal space (a position is TFractional).
using TVec3 = std::array<double, 3>;
using TMat3 = std::array<std::array<double, 3>, 3>;

// A unit cell: lengths in Angstrom, angles in degrees.
class TCell {
public:
  TCell() = default;
  // Lengths in Angstrom; the angles name their unit.
  TCell(double a, double b, double c, TDegrees alpha, TDegrees beta, TDegrees gamma);

  // False where the lengths and angles make no cell (a volume not above 0); the other
  // results are then meaningless. Volume in Angstrom^3.
  bool IsValid() const { return FValid; }
  double Volume() const { return FVolume; }
  // Direct metric tensor G (G[i][j] = a_i . a_j) and reciprocal metric G*.
  const TMat3& ReciprocalMetric() const { return FReciprocal; }
  // 1/d^2 = h G* h (1/Angstrom^2), and d (Angstrom).
  double InverseDSquared(const TMiller& h) const;
  double DSpacing(const TMiller& h) const;
  // Distance in Angstrom between two positions (no lattice translation).
  double Distance(const TFractional& x1, const TFractional& x2) const;
  // Length of a vector, in Angstrom.
  double Length(const TFractional& dx) const;
  // The Cartesian coordinates (a along x, b in the xy plane) of a position or vector.
  TCartesian Orthogonalise(const TFractional& x) const;
  // The lengths a, b, c (Angstrom) and the angles alpha, beta, gamma.
  double A() const { return FLengths[0]; }
  double B() const { return FLengths[1]; }
  double C() const { return FLengths[2]; }
  const std::array<double, 3>& Lengths() const { return FLengths; }
  const std::array<TDegrees, 3>& Angles() const { return FAngles; }

private:
  bool FValid = false;
  std::array<double, 3> FLengths{};
  std::array<TDegrees, 3> FAngles{};
  double FVolume = 0;
  TMat3 FMetric{}, FReciprocal{}, FOrtho{};
};

// One symmetry operation x' = R x + t (centring folded in).
struct TSymOp {
  std::array<std::array<int, 3>, 3> R{};
  // Rotation part R and translation t (fractions of the cell).
  TFractional T{};
  // h R (the row vector h times R): the index that pairs with x in h.(R x).
  TMiller ApplyToHkl(const TMiller& h) const;
  TFractional Apply(const TFractional& x) const;
};

// The symmetry of a phase, from its table symbol.
class TSpaceGroup {
public:
  // Interprets the symbol (table spelling, upper case, blank separated); a
  // cell with a = b = c and equal angles other than 90 degrees takes an R
  // group on rhombohedral axes. False when the symbol is not known.
  bool Assign(const std::string& symbol, const TCell& cell);
  bool IsValid() const { return !FOps.empty(); }
  const std::string& Name() const { return FName; }
  int Number() const { return FNumber; }
  // Every operation, centring included (the general multiplicity).
  const std::vector<TSymOp>& Operations() const { return FOps; }
  int Order() const { return static_cast<int>(FOps.size()); }
  bool IsCentrosymmetric() const { return FCentric; }
  // Cell lengths and angles (1 .. 6 for a, b, c, alpha, beta, gamma) that
  // the symmetry ties to an earlier one: the pairs (follower, leader).
  std::vector<std::pair<int, int>> CellTies() const;
  bool IsAbsent(const TMiller& h) const;
  // The distinct indices equivalent to h in the powder pattern (Friedel
  // pairs included); their number is the multiplicity.
  std::vector<TMiller> EquivalentIndices(const TMiller& h) const;
  int Multiplicity(const TMiller& h) const;
  // True when h is the largest of its equivalents (Friedel pairs included).
  bool IsRepresentative(const TMiller& h) const;
  // Operations that leave the position in place (up to a lattice translation;
  // the tolerance in fractions of the cell).
  int StabiliserOrder(const TFractional& x, double tolerance = 1e-3) const;
  int SiteMultiplicity(const TFractional& x) const;
  // The distinct images of a position in the cell, reduced to [0, 1).
  std::vector<TFractional> Orbit(const TFractional& x, double tolerance = 1e-3) const;

private:
  std::string FName;
  int FNumber = 0;
  TCrystalClass FClass = TCrystalClass::Triclinic;  // triclinic until assigned
  bool FCentric = false;
  std::vector<TSymOp> FOps;
  std::vector<std::array<std::array<int, 3>, 3>> FRotations;  // point group, without duplicates
  std::vector<std::array<int, 3>> FCentringHalf;              // centring translations x 24
  std::vector<std::pair<std::array<std::array<int, 3>, 3>, std::array<int, 3>>> FIntOps;  // R, t x 24
};

// One independent reflection of a phase in a histogram.
struct TReflection {
  // Miller indices of the reflection representing its equivalents, and how many equivalents there are.
  TMiller Hkl{};
  int Multiplicity = 0;
  double D = 0;            // d-spacing from the current cell
  std::complex<double> F;  // structure factor from the current atoms
  double F2 = 0;           // |F|^2 used for the intensity (extracted for Le Bail phases)
};
// A phase's reflections, reached by their places (TReflectionIndex).
using TReflectionList = TIndexed<TReflectionIndex, TReflection>;

// The independent reflections with dMin <= d <= dMax, not systematically
// absent, one of each set of equivalents; ordered by decreasing d. False
// (and an empty list) when there would be more than `limit` of them or the
// search would visit more than `walkLimit` indices: both are estimated from
// the cell before the search starts.
bool GenerateReflections(const TCell& cell, const TSpaceGroup& group, double dMin, double dMax, TReflectionList& list,
                         std::size_t limit = MaxReflectionsPerPhase, double walkLimit = MaxIndexWalk);
// The same without the refusal's flag (an empty list when refused).
TReflectionList GenerateReflections(const TCell& cell, const TSpaceGroup& group, double dMin, double dMax);
// About how many independent reflections lie in dMin <= d <= dMax.
double EstimatedReflections(const TCell& cell, const TSpaceGroup& group, double dMin, double dMax);
// How many (h, k, l) the search for d >= dMin visits.
double IndexWalk(const TCell& cell, double dMin);

// The indices as a real triple.
inline TVec3 ToVec(const TMiller& h) { return {double(h[0]), double(h[1]), double(h[2])}; }
