// Positions in a crystal and the angles of its cell, each a kind of its own.
// A fractional position (in fractions of the cell's edges) and a Cartesian
// one (Angstrom) hold the same three numbers but never pass for one
// another: only the cell turns one into the other (TCell::Orthogonalise).
// A cell angle is held in degrees, as the files and the user give it; its
// radians are asked for by name.
#pragma once

#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <type_traits>

// pi, and the radians in a degree.
constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180.0;

// Three coordinates of the kind `Kind` (the class deriving from it), held as
// T: sums and differences keep the kind, and no other kind converts to it.
// Each operation works coordinate by coordinate, as the plain triples did.
template <class Kind, class T = double>
class TCoordinates {
public:
  constexpr TCoordinates() = default;
  // The coordinates x, y, z (a default one is 0, 0, 0).
  constexpr explicit TCoordinates(T x, T y, T z) : FValues{x, y, z} {}

  // Coordinate i (0, 1, 2).
  constexpr T operator[](std::size_t i) const { return FValues[i]; }
  constexpr T& operator[](std::size_t i) { return FValues[i]; }

  friend constexpr Kind operator+(const Kind& u, const Kind& v) { return Kind(u[0] + v[0], u[1] + v[1], u[2] + v[2]); }
  friend constexpr Kind operator-(const Kind& u, const Kind& v) { return Kind(u[0] - v[0], u[1] - v[1], u[2] - v[2]); }

private:
  std::array<T, 3> FValues{};
};

// A position, or the vector between two, in fractions of the cell's edges.
class TFractional : public TCoordinates<TFractional> {
public:
  using TCoordinates::TCoordinates;
};

// A fractional position as the model keeps an atom's, three floats, so that
// its files, listings and the engine's numbers stay bit for bit as they
// were. It widens to TFractional without loss; the atom's parameter door
// (TAtom::Value) reaches each float as it does every other refinable value.
class TFractionalF : public TCoordinates<TFractionalF, float> {
public:
  using TCoordinates::TCoordinates;
  // Widens to doubles.
  constexpr operator TFractional() const { return TFractional((*this)[0], (*this)[1], (*this)[2]); }
};

// A position, or the vector between two, in Angstrom on the cell's
// Cartesian axes (a along x, b in the xy plane).
class TCartesian : public TCoordinates<TCartesian> {
public:
  using TCoordinates::TCoordinates;
};

// An angle in degrees held as a T: a double, a float as the model keeps it,
// or a number that carries the engine's derivatives. Made from a number, it
// says the number's unit (FromDegrees, FromRadians; a literal in degrees is
// one of its kinds, TDegrees(90)), so an arc sine's radians are not taken
// for degrees. Its sine, cosine and tangent take the angle itself (Sin, Cos,
// Tan), so a number in degrees never reaches a trig function that reckons
// in radians.
template <class T>
class TDegreesOf {
public:
  constexpr TDegreesOf() = default;
  // The angle of that many degrees (a default one is 0).
  static constexpr TDegreesOf FromDegrees(const T& degrees) { return TDegreesOf(degrees); }
  // The angle whose radians are given (an arc sine, say).
  static constexpr TDegreesOf FromRadians(const T& radians) { return TDegreesOf(radians / DegToRad); }

  // The angle in degrees, as held.
  constexpr T Degrees() const { return FDegrees; }
  // A float angle turns into double radians: the cell formulas reckon in double.
  constexpr auto Radians() const { return FDegrees * DegToRad; }

protected:
  // The angle of that many degrees, for the kinds' makers.
  constexpr explicit TDegreesOf(const T& degrees) : FDegrees(degrees) {}
  // The angle in degrees.
  T FDegrees{};
};

// The sine, cosine and tangent of an angle. The engine's derivative numbers
// have trig functions of their own, found beside their type.
template <class T>
auto Sin(const TDegreesOf<T>& a) {
  using std::sin;
  return sin(a.Radians());
}
// cos(a), a in degrees.
template <class T>
auto Cos(const TDegreesOf<T>& a) {
  using std::cos;
  return cos(a.Radians());
}
// tan(a), a in degrees.
template <class T>
auto Tan(const TDegreesOf<T>& a) {
  using std::tan;
  return tan(a.Radians());
}

// An angle in degrees; a literal is one (TDegrees(90)), any other number
// says its unit.
class TDegrees : public TDegreesOf<double> {
public:
  constexpr TDegrees() = default;
  // A literal angle in degrees (TDegrees(90)).
  consteval explicit TDegrees(double degrees) : TDegreesOf(degrees) {}
  // Any double angle is one.
  constexpr TDegrees(const TDegreesOf<double>& a) : TDegreesOf(a) {}
  // The angle of a number in degrees.
  static constexpr TDegrees FromDegrees(double degrees) { return TDegreesOf::FromDegrees(degrees); }
  // The angle whose radians are given (an arc cosine, say).
  static constexpr TDegrees FromRadians(double radians) { return TDegreesOf::FromRadians(radians); }
};

// A cell angle in degrees as the model keeps it, a float, so that its files,
// listings and the engine's numbers stay bit for bit as they were. It widens
// to TDegrees without loss; only the phase's parameter door (TPhase::Value)
// reaches the float itself, as it does every other refinable value.
class TDegreesF : public TDegreesOf<float> {
public:
  constexpr TDegreesF() = default;
  // A literal angle in degrees, and one made from a number in degrees.
  consteval explicit TDegreesF(float degrees) : TDegreesOf(degrees) {}
  static constexpr TDegreesF FromDegrees(float degrees) { return TDegreesF(TDegreesOf::FromDegrees(degrees)); }
  // Widens to a double angle.
  constexpr operator TDegrees() const { return TDegrees::FromDegrees(FDegrees); }

private:
  constexpr explicit TDegreesF(const TDegreesOf<float>& a) : TDegreesOf(a) {}
  friend class TPhase;
};

// The diffraction angle 2theta, in degrees, held as a T. It is no angle the
// trig functions take: it gives Bragg's angle theta (Theta) or names itself
// as the angle 2theta (Angle, cos 2theta of the polarisation), so that
// neither is taken for the other where they meet a sine or a cosine.
template <class T>
class TTwoThetaOf {
public:
  constexpr TTwoThetaOf() = default;
  // 2theta of a number in degrees.
  static constexpr TTwoThetaOf FromDegrees(const T& degrees) {
    return TTwoThetaOf(TDegreesOf<T>::FromDegrees(degrees));
  }
  // 2theta of a number in radians.
  static constexpr TTwoThetaOf FromRadians(const T& radians) {
    return TTwoThetaOf(TDegreesOf<T>::FromRadians(radians));
  }

  // 2theta in degrees, for the files and the sums.
  constexpr T Degrees() const { return FAngle.Degrees(); }
  // Bragg's angle: half of 2theta.
  constexpr TDegreesOf<T> Theta() const { return TDegreesOf<T>::FromDegrees(0.5 * FAngle.Degrees()); }
  // The angle 2theta itself.
  constexpr const TDegreesOf<T>& Angle() const { return FAngle; }

private:
  constexpr explicit TTwoThetaOf(const TDegreesOf<T>& angle) : FAngle(angle) {}
  TDegreesOf<T> FAngle;
};
// 2theta as the engine reckons it.
using TTwoTheta = TTwoThetaOf<double>;

// Bragg's angle theta of a peak, held in radians as the arc sine of
// Bragg's law gives it (so that the engine's sums stay bit for bit). It is
// half of 2theta, never 2theta itself: TwoTheta doubles it, and its sine,
// cosine and tangent take it whole.
template <class T>
class TBraggThetaOf {
public:
  constexpr TBraggThetaOf() = default;
  // theta of an arc sine (radians).
  static constexpr TBraggThetaOf FromRadians(const T& radians) { return TBraggThetaOf(radians); }
  constexpr const T& Radians() const { return FRadians; }
  constexpr TTwoThetaOf<T> TwoTheta() const { return TTwoThetaOf<T>::FromRadians(2.0 * FRadians); }

private:
  constexpr explicit TBraggThetaOf(const T& radians) : FRadians(radians) {}
  T FRadians{};
};
// sin(theta), cos(theta) and tan(theta).
template <class T>
auto Sin(const TBraggThetaOf<T>& theta) {
  using std::sin;
  return sin(theta.Radians());
}
template <class T>
auto Cos(const TBraggThetaOf<T>& theta) {
  using std::cos;
  return cos(theta.Radians());
}
template <class T>
auto Tan(const TBraggThetaOf<T>& theta) {
  using std::tan;
  return tan(theta.Radians());
}

// A lattice spacing d, in Angstrom, held as a T: not a wavelength, nor a
// place on a histogram's x, which Bragg's law and a job's own law make of it.
template <class T>
class TSpacingOf {
public:
  constexpr TSpacingOf() = default;
  constexpr explicit TSpacingOf(const T& angstrom) : FAngstrom(angstrom) {}
  constexpr const T& Angstrom() const { return FAngstrom; }

private:
  T FAngstrom{};
};
using TSpacing = TSpacingOf<double>;

// A wavelength, in Angstrom, held as a T: Bragg's law sets it beside a
// spacing, but it is neither a spacing nor an angle, so a number in degrees
// or a spacing's Angstrom do not take its place.
template <class T>
class TWavelengthOf {
public:
  constexpr TWavelengthOf() = default;
  constexpr explicit TWavelengthOf(const T& angstrom) : FAngstrom(angstrom) {}
  constexpr const T& Angstrom() const { return FAngstrom; }

private:
  T FAngstrom{};
};
using TWavelength = TWavelengthOf<double>;

// A place on a histogram's x axis, in the unit of the histogram's job:
// degrees 2theta at a constant wavelength, microseconds of flight (time of
// flight) or keV (energy dispersive). It is held as T (a float as the model
// keeps a range, a double in the engine's sums) and compares only with its
// own kind. It is not an angle in two jobs of three, so it reaches the trig
// functions only through TwoThetaOfConstantWavelength, whose name says which
// job the caller knows it has.
template <class T>
class THistogramXOf {
public:
  constexpr THistogramXOf() = default;
  // x in the job's unit.
  constexpr explicit THistogramXOf(const T& x) : FX(x) {}
  // A float place widens to a double one without loss.
  template <class U>
  requires(std::is_same_v<T, double>&& std::is_same_v<U, float>) constexpr THistogramXOf(const THistogramXOf<U>& x)
      : FX(x.Value()) {}

  // The number in the job's unit: for the files and the sums over the points.
  constexpr T Value() const { return FX; }
  // The place as 2theta, for a histogram whose job has a constant wavelength.
  constexpr TTwoThetaOf<T> TwoThetaOfConstantWavelength() const { return TTwoThetaOf<T>::FromDegrees(FX); }

  friend constexpr bool operator==(const THistogramXOf&, const THistogramXOf&) = default;
  friend constexpr auto operator<=>(const THistogramXOf&, const THistogramXOf&) = default;

private:
  T FX{};
};

// A place on x as the model keeps a histogram's range and excluded regions,
// a float, so that its files and the engine's numbers stay bit for bit as
// they were.
using THistogramX = THistogramXOf<float>;
