// The refinement model: histograms, phases with their atoms, the samples of
// each (histogram, phase) pair, the refined parameters and constraints, and
// the model root that reads and writes the engine input file.
//
// Histograms, phases, atoms, samples and scattering entries are numbered from
// 1 in every interface and file. Reals are single precision. Limits (50
// background points, 50 excluded regions, 49 scattering-table points, 3
// dislocation rows) are kept by ignoring the excess.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "model/geometry.h"
#include "model/keptlist.h"
#include "model/modelnumbers.h"
#include "model/profiles.h"
#include "model/removal.h"
#include "platform/rtl/exceptions.h"

// A value of the model that the input file cannot hold; the message names
// the field and the value.
ZV_DECLARE_EXCEPTION(EInputFileWrite, Exception)

// ---------------------------------------------------------------------------
// Model records

// A point of a background curve (x, intensity), an excluded region (low x,
// high x) or a scattering table (sin(theta)/lambda in 1/Angstrom, f).
struct TPair {
  // x and y as the list's kind reads them (see above).
  float X = 0;
  float Y = 0;
};

// Pairs of reals: background points, excluded regions, scattering tables.
// Indexes are 0-based; an index outside the list raises EListError.
class TPairList {
public:
  // Appends (x, y) at the end; no limit here (AddPoint and AddRegion of the owners keep theirs).
  void Add(float x, float y) { Items.push_back({x, y}); }
  // Overwrites pair i; ignored when i is outside the list.
  void SetPair(int i, float x, float y);
  float GetX(int i) const;
  float GetY(int i) const;
  int Count() const { return static_cast<int>(Items.size()); }
  // The removals take the warrant that someone asked (removal.h).
  void Delete(int i, const TRemovalConsent& Asked);
  // Removes the first pair equal to (x, y) exactly; nothing when none.
  void DeleteEqual(float x, float y, const TRemovalConsent& Asked);
  void Clear(const TRemovalConsent& Asked) { Items.Clear(Asked); }
  // Ascending x; the order of equal x is not defined.
  void SortByX();

  // The pairs in the order added (SortByX orders them).
  TKeptList<TPair> Items;
};

// Sort order of SortByX: -1, 0 or 1 as a.X is below, equal to or above b.X.
int ComparePairX(const TPair& a, const TPair& b);

// ---------------------------------------------------------------------------
// Parameter types: the t of a refinement address (h, p, a, t), one type per
// kind of value, so that one kind's name is not taken for another's; the
// numbers are those of the input file and the engine. An object's Value and
// the makers of a TParamAddress take their own kind's type.

// Histogram values (h, 0, 0, t); background coefficient i is hpBackground0 + i.
enum THistogramParam : int {
  hpZero = 1,
  hpBackground0 = 2,
  hpBackground23 = 25,
  hpScale = 26,
  hpWavelength1 = 27,
  hpWavelength2 = 28,
  hpDisplacement = 29,
  hpAbsorption = 30
};
// Phase values (0, p, 0, t); a sample address (h, p, 0, t) of one reads the phase's value.
enum TPhaseParam : int {
  ppScale = 1,
  ppIsoThermal = 2,
  ppA = 6,
  ppB = 7,
  ppC = 8,
  ppAlpha = 9,
  ppBeta = 10,
  ppGamma = 11
};
// Atom values (0, p, a, t): the positions, B and N, then the anisotropic
// terms. Scoped, so that an atom value is not taken for a grid column or a
// count; its names are the kind's own (apX) all the same.
enum class TAtomParam : int {
  apX = 1,
  apY = 2,
  apZ = 3,
  apB = 4,
  apN = 5,
  apB11 = 6,
  apB22 = 7,
  apB33 = 8,
  apB12 = 9,
  apB13 = 10,
  apB23 = 11
};
using enum TAtomParam;
// How many places after b the type a is (t - apX: a coordinate's index).
constexpr int operator-(TAtomParam a, TAtomParam b) { return static_cast<int>(a) - static_cast<int>(b); }
// Sample values (h, p, 0, t); dislocation row r (0-based) is spGausDis1 + 2r and spLorDis1 + 2r.
enum TSampleParam : int {
  spU = 3,
  spV = 4,
  spW = 5,
  spPO = 12,
  spAbsorptionR = 13,
  spAsym1 = 14,
  spGam0 = 15,
  spGam1 = 16,
  spGam2 = 17,
  spExtinction = 18,
  spUaniso = 19,
  spAsym2 = 20,
  spTOFAlpha1 = 21,
  spTOFAlpha2 = 22,
  spTOFBeta1 = 23,
  spTOFBeta2 = 24,
  spPore = 25,
  spRough = 26,
  spGausDis1 = 28,
  spLorDis1 = 29,
  spGausDis2 = 30,
  spLorDis2 = 31,
  spGausDis3 = 32,
  spLorDis3 = 33
};
// True for the phase types, which a sample address reads from the phase.
constexpr bool IsPhaseParamType(int t) { return t == ppScale || t == ppIsoThermal || (t >= ppA && t <= ppGamma); }

// The types First .. Last of one kind in number order, for a range-for
// (numbers between two names included: background coefficients, and the
// types a kind has no value for, whose Value is nullptr).
template <class TParam>
class TParamTypes {
public:
  // The range-for's iterator.
  class iterator {
  public:
    // Gives each number in turn as the kind's type.
    explicit constexpr iterator(int v) : FValue(v) {}
    constexpr TParam operator*() const { return static_cast<TParam>(FValue); }
    // Iteration over the type numbers.
    constexpr iterator& operator++() {
      ++FValue;
      return *this;
    }
    // Ends the range-for at end().
    constexpr bool operator!=(const iterator& other) const { return FValue != other.FValue; }

  private:
    int FValue;
  };
  // first .. last, both included (empty when last is below first).
  constexpr TParamTypes(TParam first, TParam last) : FFirst(first), FLast(last) {}
  constexpr iterator begin() const { return iterator(static_cast<int>(FFirst)); }
  constexpr iterator end() const {
    return iterator(FLast < FFirst ? static_cast<int>(FFirst) : static_cast<int>(FLast) + 1);
  }

private:
  TParam FFirst, FLast;
};
// The types first .. last, for a range-for.
template <class TParam>
constexpr TParamTypes<TParam> ParamTypes(TParam first, TParam last) {
  return TParamTypes<TParam>(first, last);
}
// The first and last type of each kind.
template <class TParam>
struct TParamRange;
template <>
struct TParamRange<THistogramParam> {
  // The kind's types run from hpZero to hpAbsorption.
  static constexpr THistogramParam First = hpZero, Last = hpAbsorption;
};
template <>
struct TParamRange<TPhaseParam> {
  // The kind's types run from ppScale to ppGamma.
  static constexpr TPhaseParam First = ppScale, Last = ppGamma;
};
template <>
struct TParamRange<TAtomParam> {
  // The kind's types run from apX to apB23.
  static constexpr TAtomParam First = apX, Last = apB23;
};
template <>
struct TParamRange<TSampleParam> {
  // The kind's types run from spU to spLorDis3.
  static constexpr TSampleParam First = spU, Last = spLorDis3;
};
// The type `offset` places after `first`, of the same kind (the i-th
// background coefficient, cell value or dislocation term). Raises
// ERangeError for a number outside the kind's types.
template <class TParam>
TParam Offset(TParam first, int offset) {
  const int t = static_cast<int>(first) + offset;
  if (t < static_cast<int>(TParamRange<TParam>::First) || t > static_cast<int>(TParamRange<TParam>::Last))
    throw ERangeError("Parameter type " + std::to_string(t) + " is outside its kind");
  return static_cast<TParam>(t);
}

// One atom of a phase. The eleven reals are the parameter types apX to apB23.
class TAtom {
public:
  // Copies every field of other.
  void Assign(const TAtom& other);
  // The real of parameter type t (apX .. apB23); nullptr for other t.
  float* Value(TAtomParam t);
  const float* Value(TAtomParam t) const;

  std::string Label = "O   ";     // the atom's name, 4 columns in the file
  std::string AtomType = "O   ";  // its scattering-factor symbol (crystal.h), 4 columns
  TFractionalF Position;          // fractional coordinates x, y, z
  float B = 0.6f;                 // isotropic displacement B = 8 pi^2 <u^2>, Angstrom^2
  // Occupancy: the fraction of the site occupied times m / M, m the site's
  // multiplicity and M the general multiplicity of the space group, so the
  // cell holds N x M such atoms. A fully occupied general position has 1; a
  // full 4-fold site of P n m a (M = 8) has 0.5 (as "Set atom occupancy to
  // full" in the phase window sets it).
  float N = 1.0f;
  // Anisotropic displacement as the dimensionless beta_ij of
  // exp(-(b11 h^2 + b22 k^2 + b33 l^2 + 2 b12 hk + 2 b13 hl + 2 b23 kl)),
  // on top of B; all 0 for an isotropic atom.
  float B11 = 0, B22 = 0, B33 = 0, B12 = 0, B13 = 0, B23 = 0;
};

// What the input file's fixed layout can hold; the excess is dropped on adding.
constexpr int MaxScatterTablePoints = 49;
constexpr int MaxBackgroundPoints = 50;
constexpr int MaxExcludedRegions = 50;
constexpr int MaxDislocationRows = 3;

// One user scattering entry of a histogram: nine coefficients or a table.
class TScatterFactor {
public:
  // Appends a table point while 48 or fewer are held.
  void AddPoint(float x, float y);
  int PointCount() const { return Table.Count(); }
  void ClearPoints(const TRemovalConsent& Asked) { Table.Clear(Asked); }

  int TableKind = 0;                    // 0 coefficients, 1 table of points
  std::string Symbol = "????";          // the symbol the atoms' AtomType names it by
  float FPrime = 0;                     // f' (neutrons: the scattering length b)
  float FDoublePrime = 0;               // f''
  std::array<float, 9> Coefficients{};  // coefficient i is Coefficients[i - 1]
  TPairList Table;                      // TableKind 1: f against sin(theta)/lambda, ascending
};

// The user scattering entries of a histogram, owned by it.
class TScatterList {
public:
  // Appends an empty entry and gives it (owned by the list).
  TScatterFactor* AddNew();
  int Count() const { return static_cast<int>(Items.size()); }
  TNumbersUpTo<TEntryNo> Numbers() const { return NumbersUpTo<TEntryNo>(Count()); }
  // Entry n, nullptr when there is none.
  TScatterFactor* Entry(TEntryNo n) const;
  // The same for a number a user or a file gave (TEntryNo::Of): nullptr for none.
  TScatterFactor* Entry(std::optional<TEntryNo> n) const { return n ? Entry(*n) : nullptr; }
  // Frees entry n; ignored when n is past Count.
  void Delete(TEntryNo n, const TRemovalConsent& Asked);
  void Clear(const TRemovalConsent& Asked) { Items.Clear(Asked); }

  TNumberedList<TEntryNo, TOwnedList<TScatterFactor>> Items;
};

// Background models (TBackGround::Kind).
constexpr int bkPolynomial = 0, bkAmorphous = -1, bkChebyI = -2, bkShiftedChebyI = -3, bkChebyII = -4,
              bkShiftedChebyII = -5, bkDampedAmorphous = -6, bkAutoSmoothed = -7, bkDataFile = 1, bkUserPoints = 2;
// The display name of a background kind; empty for an unknown kind.
std::string BackgroundKindName(int kind);

// In a namespace of its own: the string grid's published background class
// has the same name.
namespace zv_model {
// A histogram's background: its kind, coefficients or points, and the series' origin.
class TBackGround {
public:
  // Appends a point while fewer than 50 are held.
  void AddPoint(float x, float y);
  int PointCount() const { return Points.Count(); }
  void ClearPoints(const TRemovalConsent& Asked) { Points.Clear(Asked); }
  void SortPoints();

  int Kind = bkPolynomial;               // bk... above
  std::array<float, 24> Coefficients{};  // Coefficients[i] is parameter type hpBackground0 + i ("Background i")
  TPairList Points;                      // bkUserPoints: (x, intensity), interpolated linearly
  // The series' origin: their argument is x / Offset - 1 (x in the
  // histogram's unit); 0 maps the range onto -1 .. 1 instead.
  float Offset = 0;
  // bkAutoSmoothed: passes of the smoothing, and the half-width in points it
  // averages over.
  int SmoothCycles = 30;
  int SmoothSteps = 30;
};
}  // namespace zv_model

// Ranges of x (the histogram's unit) left out of the refinement.
class TExcluded {
public:
  // Appends (min(a, b), max(a, b)); ignored when 50 regions are held.
  void AddRegion(THistogramX a, THistogramX b);
  // Overwrites region i (0-based) as given; ignored when i is outside the list.
  void SetRegion(int i, THistogramX low, THistogramX high) { Regions.SetPair(i, low.Value(), high.Value()); }
  // Whether x lies in a region, its ends included, whichever way round they are held.
  bool Covers(THistogramXOf<double> x) const;
  // Removes region n (1-based).
  void Delete(int n, const TRemovalConsent& Asked) { Regions.Delete(n - 1, Asked); }
  int Count() const { return Regions.Count(); }
  void Clear(const TRemovalConsent& Asked) { Regions.Clear(Asked); }

  // The regions as (low, high) pairs, in the order added.
  TPairList Regions;
};

// Incident spectrum of a time-of-flight histogram: Spectrum[i - 1] is value i.
struct TIncidentSpec {
  // The ten values, in the file's order.
  std::array<float, 10> Spectrum{};
};

// Lives as long as the object that holds it: a reference kept elsewhere
// (a plot's histogram) watches it and reads as gone once the holder is
// freed. A copy is a new life, not the same one.
class TLifetime {
public:
  // Each object, a copy too, has a life of its own; assigning keeps the target's.
  TLifetime() : FLife(std::make_shared<char>()) {}
  TLifetime(const TLifetime&) : TLifetime() {}
  TLifetime& operator=(const TLifetime&) { return *this; }
  // A watch that expires once the holder is freed.
  std::weak_ptr<const void> Watch() const { return FLife; }

private:
  std::shared_ptr<char> FLife;
};

// What a histogram kind is, for a kind chosen but not yet stored (a
// histogram asks the same of its Job).
constexpr bool IsXrayCWJob(THistogramJob job) { return job == jobXrayData || job == jobXrayCalc; }
constexpr bool IsTimeOfFlightJob(THistogramJob job) { return job == jobTOFData || job == jobTOFCalc; }
constexpr bool IsEnergyDispersiveJob(THistogramJob job) { return job == jobEDData || job == jobEDCalc; }
// X-ray or neutron at a constant wavelength: x is 2theta.
constexpr bool IsConstantWavelengthJob(THistogramJob job) {
  return IsXrayCWJob(job) || job == jobNeutronData || job == jobNeutronCalc;
}
// True for the kinds that calculate a pattern without data.
constexpr bool IsCalculationJob(THistogramJob job) {
  return job == jobXrayCalc || job == jobNeutronCalc || job == jobTOFCalc || job == jobEDCalc;
}

// One pattern, measured or calculated: its kind, instrument values and
// range, background, excluded regions and scattering entries (all owned).
class THistogram {
public:
  // Watched by the references other objects keep to the histogram.
  TLifetime Lifetime;

  // True for the jobs that calculate a pattern without data (2, 3, 5, 7).
  bool IsCalculation() const;
  bool IsTimeOfFlight() const { return IsTimeOfFlightJob(Job); }
  bool IsXrayCW() const { return IsXrayCWJob(Job); }
  // The real of histogram parameter type t (hpZero .. hpAbsorption); nullptr for other t.
  float* Value(THistogramParam t);

  // What the histogram is: data or a calculation, and of which radiation (jobXrayData ...).
  THistogramJob Job = jobXrayData;
  int AuxOption = 0;  // kept from the file and written back; nothing reads it
  // The peak shape function.
  TProfile Profile = profPseudoVoigtHoward;
  int AbsorptionModel = 0;  // 0 cylindrical, 1 flat plate
  int Illumination = 0;     // 1: intensities corrected for an automatic divergence slit (X-rays)
  int HasDisplacement = 0;  // 1: Displacement is applied (and may be refined)
  float Absorption = 0;     // cylinder: mu R, dimensionless
  // The histogram's scale factor.
  float Scale = 1.0f;
  // The range of x and its step: degrees 2theta, microseconds (time of
  // flight) or keV (energy dispersive).
  THistogramX Start{5.0f};
  THistogramX Stop{100.0f};
  float Step = 0.01f;
  float Zero = 0;          // added to every peak position, in the unit of x
  float Displacement = 0;  // sample displacement: Displacement x cos(theta) added to 2theta
  // Wavelengths in Angstrom; time of flight: DIFC and DIFA of
  // t = DIFC d + DIFA d^2 + Zero; energy dispersive: Wavelength1 is the
  // detector's 2theta in degrees.
  float Wavelength1 = 1.5414f;
  float Wavelength2 = 1.5414f;
  float Ratio = 0;         // intensity of Wavelength2 relative to Wavelength1; 0: one wavelength
  float BaseWidth = 7.0f;  // how far a peak reaches each way, in full widths at half maximum
  float Weighting = 1.0f;  // this histogram's weight in the sum of squares; 0 or less counts as 1
  float Polarisation = 0;  // X-rays: cos^2 2theta of the monochromator, in 1 + P cos^2 2theta
  TIncidentSpec IncidentSpectrum;
  TExcluded Excluded;
  zv_model::TBackGround Background;
  TScatterList ScatterFactors;
};

// Values of one (histogram, phase) pair.
class TSample {
public:
  // The real of sample parameter type t (spU .. spLorDis3); nullptr otherwise.
  float* Value(TSampleParam t);

  THistogramNo Histogram{1};  // the pair
  // The phase.
  TPhaseNo Phase{1};
  // Gaussian width: G^2 = U tan^2(theta) + V tan(theta) + W in degrees^2 of
  // 2theta, or the time-of-flight form (profiles.h, TWidthModel).
  float U = 0.08f, V = -0.15f, W = 0.15f;
  float Uaniso = 0;  // anisotropic broadening along (UH, UK, UL)
  // The Lorentzian term, Gam0 + Gam1 t + Gam2 t^2 for most profiles
  // (profiles.h, LorentzianTermOf).
  float Gam0 = 0.01f, Gam1 = 0, Gam2 = 0;
  // Time of flight: rise alpha = Alpha1 + Alpha2 / d, decay beta = Beta1 + Beta2 / d^4.
  float TOFAlpha1 = 0, TOFAlpha2 = 0, TOFBeta1 = 0, TOFBeta2 = 0;
  float AbsorptionR = 0;
  float Pore = 0, Rough = 0;  // flat plate: Suortti's surface roughness terms
  float Asym1 = 0.01f, Asym2 = 0;
  float Extinction = 0;  // Sabine's extinction value, Angstrom^2
  // Preferred orientation: the March-Dollase value (1 for none) along the
  // reciprocal direction (POH, POK, POL).
  float PO = 1.0f;
  float POH = 0, POK = 0, POL = 1;
  float UH = 0, UK = 0, UL = 1;  // the direction of Uaniso
  int BroadeningModel = 3;       // bm... below
  int DislocationCount = 0;      // rows in use, 0 .. 3
  // Row r (0-based) of each: the first, second and third (h, k, l) triple.
  std::array<std::array<int, 3>, 3> DislocationHKL1{}, DislocationHKL2{}, DislocationHKL3{};
  std::array<float, 3> DislocationValue1{}, DislocationValue2{};
  std::array<float, 3> GausDis{}, LorDis{};  // types spGausDis1, 2, 3 and spLorDis1, 2, 3
};

// Anisotropic broadening models (TSample::BroadeningModel).
constexpr int bmNone = 0, bmCos2Phi = 1, bmTensor = 2, bmDeltaA = 3, bmDislocation = 4;

// A crystal phase: space group, cell, scale and its atoms (owned).
class TPhase {
public:
  // Watched by the windows that keep a page of the phase open.
  TLifetime Lifetime;

  // Appends; the phase takes ownership.
  TAtom* AddAtom(std::unique_ptr<TAtom> atom);
  TAtom* AddAtom(const TAtom& atom) { return AddAtom(std::make_unique<TAtom>(atom)); }
  int AtomCount() const { return static_cast<int>(Atoms.size()); }
  TNumbersUpTo<TAtomNo> AtomNumbers() const { return NumbersUpTo<TAtomNo>(AtomCount()); }
  // Atom n, nullptr when there is none.
  TAtom* Atom(TAtomNo n) const;
  void ClearAtoms(const TRemovalConsent& Asked) { Atoms.Clear(Asked); }
  // The atoms reordered: atom i + 1 becomes the one that was atom From[i]
  // (1-based, each once). False, with nothing changed, for a list that
  // would drop or repeat one.
  bool ArrangeAtoms(const std::vector<int>& From);
  // Copies title, space group, cell, scale, isotropic value, Z, CalcMethod
  // and replaces the atom list with copies of the other phase's atoms.
  void Assign(const TPhase& other, const TRemovalConsent& Asked);
  // The real of phase parameter type t (IsPhaseParamType); nullptr otherwise.
  // The parameter code reaches the cell angles' floats here and nowhere else.
  float* Value(TPhaseParam t);

  // The phase's title (one line in the file).
  std::string Title = "A new phase";
  std::string SpaceGroup = "P 1";                     // at most 20 characters in the file
  float A = 3.8f, B = 3.8f, C = 3.8f;                 // cell edges, Angstrom
  TDegreesF Alpha{90.0f}, Beta{90.0f}, Gamma{90.0f};  // cell angles
  // The phase's scale factor.
  float Scale = 0.01f;
  float IsoThermal = 0;                             // overall B added to every atom's, Angstrom^2
  int Z = 1;                                        // formula units per cell
  TNumberedList<TAtomNo, TOwnedList<TAtom>> Atoms;  // owned
  int CalcMethod = 0;                               // 0 normal, 1 Le Bail (no atoms in the file)
};

// ---------------------------------------------------------------------------
// Parameters and constraints

// Parameter kinds (TParameter::Kind, TParamAddress::Kind).
constexpr int pkHistogram = 0, pkPhase = 1, pkAtom = 2, pkSample = 3, pkScatter = 4, pkInvalid = 5;
// The phase number that marks a scattering parameter.
constexpr int ScatterPhase = 99;
// The two values of a user scattering entry.
enum TScatterValue : int { scFPrime = 1, scFDoublePrime = 2 };

// The kind's own type of an address (TParamAddress::Type): a sample address
// of a phase type reads the phase's value and answers the TPhaseParam; an
// address that names no value answers std::monostate.
using TParamType = std::variant<std::monostate, THistogramParam, TPhaseParam, TAtomParam, TSampleParam, TScatterValue>;

// The four numbers of an address as the input file and the engine's entry
// points write them.
struct TAddressNumbers {
  // histogram, phase, atom, type.
  int H = 0, P = 0, A = 0, T = 0;
};

// Where one refinable value of the model lives, as the four numbers
// (histogram, phase, atom, type) of the input file and the engine. Made by
// the makers below, each of which takes its own kind's numbers and type, or
// from a file's or a caller's four numbers by ParamAddressOfNumbers. A
// scattering value is (h, ScatterPhase, f' or f'', entry).
class TParamAddress {
public:
  // Names no value.
  constexpr TParamAddress() = default;

  // The numbers the kind of value has; nothing where it has none (a phase
  // value has no histogram, a scattering value no phase).
  constexpr std::optional<THistogramNo> Histogram() const {
    const int k = Kind();
    if (k == pkHistogram || k == pkSample || k == pkScatter) return THistogramNo::Of(FHistogram);
    return std::nullopt;
  }
  // The phase of a phase, atom or sample value.
  constexpr std::optional<TPhaseNo> Phase() const {
    const int k = Kind();
    if (k == pkPhase || k == pkAtom || k == pkSample) return TPhaseNo::Of(FPhase);
    return std::nullopt;
  }
  // The atom of an atom value; nothing for any other kind.
  constexpr std::optional<TAtomNo> Atom() const {
    if (Kind() == pkAtom) return TAtomNo::Of(FAtom);
    return std::nullopt;
  }
  // The user scattering entry of a scattering value; nothing for any other kind.
  constexpr std::optional<TEntryNo> ScatterEntry() const {
    if (Kind() == pkScatter) return TEntryNo::Of(FType);
    return std::nullopt;
  }
  // The kind's own type (see TParamType).
  constexpr TParamType Type() const {
    switch (Kind()) {
      case pkHistogram: return static_cast<THistogramParam>(FType);
      case pkPhase: return static_cast<TPhaseParam>(FType);
      case pkAtom: return static_cast<TAtomParam>(FType);
      case pkSample:
        if (IsPhaseParamType(FType)) return static_cast<TPhaseParam>(FType);
        return static_cast<TSampleParam>(FType);
      case pkScatter: return static_cast<TScatterValue>(FAtom);
      default: return std::monostate();
    }
  }
  // The file's and the engine's four numbers, 0 where the kind has none.
  constexpr TAddressNumbers Numbers() const { return {FHistogram, FPhase, FAtom, FType}; }
  // pkHistogram .. pkScatter by which numbers are 0 (and the scattering
  // marker); pkInvalid when they name no kind.
  constexpr int Kind() const {
    if (FHistogram != 0 && FPhase == 0 && FAtom == 0) return pkHistogram;
    if (FHistogram != 0 && FPhase == ScatterPhase && FAtom != 0) return pkScatter;
    if (FAtom != 0 && FHistogram == 0 && FPhase != 0) return pkAtom;
    if (FPhase != 0 && FHistogram != 0 && FAtom == 0) return pkSample;
    if (FPhase != 0 && FHistogram == 0 && FAtom == 0) return pkPhase;
    return pkInvalid;
  }
  // The same value after its histogram, phase, atom or scattering entry was
  // renumbered.
  constexpr TParamAddress WithHistogram(THistogramNo h) const { return {h.Value(), FPhase, FAtom, FType}; }
  constexpr TParamAddress WithPhase(TPhaseNo p) const { return {FHistogram, p.Value(), FAtom, FType}; }
  constexpr TParamAddress WithAtom(TAtomNo a) const { return {FHistogram, FPhase, a.Value(), FType}; }
  constexpr TParamAddress WithScatterEntry(TEntryNo entry) const { return {FHistogram, FPhase, FAtom, entry.Value()}; }

  constexpr auto operator<=>(const TParamAddress&) const = default;

private:
  constexpr TParamAddress(int h, int p, int a, int t) : FHistogram(h), FPhase(p), FAtom(a), FType(t) {}
  friend constexpr TParamAddress HistogramParam(THistogramNo h, THistogramParam t);
  friend constexpr TParamAddress PhaseParam(TPhaseNo p, TPhaseParam t);
  friend constexpr TParamAddress AtomParam(TPhaseNo p, TAtomNo a, TAtomParam t);
  friend constexpr TParamAddress SampleParam(THistogramNo h, TPhaseNo p, TSampleParam t);
  friend constexpr TParamAddress ScatterParam(THistogramNo h, TEntryNo entry, TScatterValue value);
  friend std::optional<TParamAddress> ParamAddressOfNumbers(int h, int p, int a, int t);

  int FHistogram = 0, FPhase = 0, FAtom = 0, FType = 0;
};

// For unordered containers of addresses.
struct TParamAddressHash {
  // Mixes the four numbers.
  std::size_t operator()(const TParamAddress& address) const noexcept;
};

// Histogram h's value t (h, 0, 0, t).
constexpr TParamAddress HistogramParam(THistogramNo h, THistogramParam t) { return {h.Value(), 0, 0, t}; }
// Phase p's value t (0, p, 0, t).
constexpr TParamAddress PhaseParam(TPhaseNo p, TPhaseParam t) { return {0, p.Value(), 0, t}; }
// Value t of atom a of phase p (0, p, a, t).
constexpr TParamAddress AtomParam(TPhaseNo p, TAtomNo a, TAtomParam t) {
  return {0, p.Value(), a.Value(), static_cast<int>(t)};
}
// Value t of the sample of histogram h and phase p (h, p, 0, t).
constexpr TParamAddress SampleParam(THistogramNo h, TPhaseNo p, TSampleParam t) { return {h.Value(), p.Value(), 0, t}; }
// f' or f'' of scattering entry `entry` of histogram h (h, ScatterPhase, value, entry).
constexpr TParamAddress ScatterParam(THistogramNo h, TEntryNo entry, TScatterValue value) {
  return {h.Value(), ScatterPhase, value, entry.Value()};
}
// The address of four numbers as the input file's codes and the engine's
// entry points give them, scattering values as (h, ScatterPhase, f' or f'',
// entry); nothing when they name no kind of value or disagree with the kind
// they name: a number below 0, a scattering entry below 1 or a selector
// other than f' and f'', a type number outside the kind's types. Whether the
// value exists is the model's to say (TRietveld::ValuePtr).
std::optional<TParamAddress> ParamAddressOfNumbers(int h, int p, int a, int t);
// The same for four numbers a macro gives the model's values with, whose
// scattering values are (h, ScatterPhase, entry, f' or f'').
std::optional<TParamAddress> ValueAddressOfNumbers(int h, int p, int a, int t);
// Code that knows the kind of its value uses the kind's maker: a named type
// through the number door would lose its kind.
template <class TParam>
requires std::is_enum_v<TParam> std::optional<TParamAddress> ParamAddressOfNumbers(int h, int p, int a, TParam t)
= delete;
template <class TParam>
requires std::is_enum_v<TParam> std::optional<TParamAddress> ValueAddressOfNumbers(int h, int p, int a, TParam t)
= delete;
// The phase's own address of a phase type given through a sample address
// (which reads the phase's value); nothing for any other address.
std::optional<TParamAddress> PhaseAddressOfSample(TParamAddress address);

// The address of one refinable value and its refinement code
// ±(10 × Number + Multiplier).
class TParameter {
public:
  TParameter() = default;
  // The address with its refinement code (see SetAddress).
  TParameter(TParamAddress address, double code) { SetAddress(address, code); }
  // Stores the address, decodes the code, derives Kind. Raises EOverflow for
  // a code whose number exceeds the integer range.
  void SetAddress(TParamAddress address, double code);
  bool SameAddress(const TParameter& other) const { return Address == other.Address; }
  bool HasAddress(TParamAddress address) const { return Address == address; }

  int Kind = pkInvalid;  // pk... above, from the address
  // The value refined.
  TParamAddress Address;
  int Number = 0;                                 // the refined variable's number, 1-based (the tens of the code)
  float Multiplier = 1;                           // in a constraint's second member: the ratio
  float LowLimit = -999.9f, HighLimit = -999.9f;  // not used; -999.9 each
};

// Second = Second.Multiplier × First (in shifts); First carries multiplier 1.
class TConstraint {
public:
  // The value that leads, and the value tied to it.
  TParameter First;
  TParameter Second;
};

// The refined values and the constraints between them; owns both.
class TParameterList {
public:
  // Removes every refined value and constraint.
  void Clear(const TRemovalConsent& Asked);
  // The refined values and constraints replaced by copies of another list's:
  // the list has no assignment.
  void Replace(const TParameterList& other, const TRemovalConsent& Asked);
  // The same by another list that holds every constraint of this one (by
  // its two members): refined values come and go as ticking them does, and
  // no constraint is lost. False, with nothing changed, for a list that
  // lacks one.
  bool ReplaceKeepingConstraints(const TParameterList& other);
  // Position of the refined parameter with p's address (the last if several), -1 when absent.
  int IndexOfParameter(const TParameter& p) const;
  // Position of the first refined parameter with the address, -1 when absent.
  int IndexOfAddress(TParamAddress address) const;
  // Appends the address with the code when the code is not 0 and the address is not refined.
  void AddParameter(TParamAddress address, double code);
  // On: refined, unless it is already or is constrained (number 0 until
  // Renumber). Off: no longer refined; constraints tying it to a leader go,
  // and its first dependant takes its place as leader of the others.
  void SetRefined(TParamAddress address, bool on);
  // Position of the first constraint with the address as that member, -1 when none.
  int FindConstraintByFirst(TParamAddress address) const;
  int FindConstraintBySecond(TParamAddress address) const;
  // Position of the last constraint between p1 and p2 in either order, -1 when none.
  int FindConstraint(const TParameter& p1, const TParameter& p2) const;
  // Constrains p2 to p1 with ratio p2.Multiplier; nothing when p1 and p2
  // have the same address.
  void AddConstraint(const TParameter& p1, const TParameter& p2);
  // Frees constraint i (0-based) leaving both members refined; ignored when i is outside the list.
  void DeleteConstraint(int i, const TRemovalConsent& Asked);
  // The address's code (MakeCode) as refined or constrained; 0 when it is neither.
  double GetCode(TParamAddress address) const;
  // Numbers the refined values 1, 2, ... in list order.
  void Renumber();
  // Follows a reordering of the atoms of phase p: atom a becomes atom
  // NewNumbers[a - 1]; 0 there, or an atom past the list's end, was deleted,
  // and its refinements and constraints go as switching them off takes them
  // (a dependant of a deleted leader is promoted in its place).
  void RenumberAtoms(TPhaseNo p, const std::vector<int>& NewNumbers, const TRemovalConsent& Asked);
  // The same for a reordering that deletes nothing: NewNumbers names each
  // atom's new number, each once. False, with nothing changed, for a list
  // that would delete one.
  bool MoveAtoms(TPhaseNo p, const std::vector<int>& NewNumbers);
  // Turns codes read from a file into the refinement set.
  void ResolveCodes(int limit);
  int ParameterCount() const { return static_cast<int>(Refined.size()); }
  int ConstraintCount() const { return static_cast<int>(Constraints.size()); }

  TOwnedList<TParameter> Refined;  // owned, in the order added
  // The constraints between refined values, owned, in the order added.
  TOwnedList<TConstraint> Constraints;

private:
  // The references to the atoms of phase p that NewNumbers numbers anew.
  void MoveAtomReferences(TPhaseNo p, const std::vector<int>& NewNumbers);
  friend class TInputFileReader;
  bool IsInConstraint(TParamAddress address) const;
  void RemoveRefined(TParamAddress address);
  // DeleteConstraint's work, for a refinement switched off too.
  void EraseConstraint(int i);
  void AddConstraintImpl(TParameter p1, TParameter p2, bool unrefineSecond);
  // Appends without the duplicate check (the reader checks with an index).
  void AppendParameter(TParamAddress address, double code);
};

// The multiplier a code can hold: below 10 in magnitude, so that the tens
// name the parameter. A larger ratio keeps its units and below (1 for a
// whole multiple of 10) with its sign; the file writer reports the change.
double CodeMultiplier(double multiplier);
// The code of a refined parameter or constraint member:
// sign(m) × (|m| + 10 n), m reduced by CodeMultiplier.
double MakeCode(int number, double multiplier);

// The name of a parameter type of each kind ("Zero", "a", "U", "x");
// empty text for a type the kind does not have.
std::string HistogramParameterName(int type);
std::string PhaseParameterName(int type);
std::string SampleParameterName(int type);
std::string AtomParameterName(TAtomParam type);
// 'H  1: Zero', 'P  2: x', 'H  1: P  2: U', ...; the invalid kind shows
// "Serious Constriaint error" and gives empty text.
std::string ParameterDescription(const TParameter& parameter);
// The parameter window's naming; "undefined" for anything not listed.
std::string ParameterTypeName(int histogram, int phase, int type);

// ---------------------------------------------------------------------------
// Model root

// Whether a value is looked up to be read or to be written.
enum class TValueAccess { Read, Write };

// The model root: owns its histograms, phases, samples and parameters,
// reads and writes the engine input file.
class TRietveld {
public:
  TRietveld() = default;
  TRietveld& operator=(const TRietveld&) = delete;

  // No histogram, phase, sample or parameter left, the main general
  // settings back at their defaults, and a new Serial.
  void Reset();
  // The 0-based position of sample (h, p) in Samples, -1 when there is none.
  int IndexOfSample(THistogramNo h, TPhaseNo p) const;
  // The sample of histogram h and phase p, nullptr when there is none.
  TSample* FindSample(THistogramNo h, TPhaseNo p) const;
  // Histogram / phase n, nullptr when there is none.
  THistogram* Histogram(THistogramNo n) const;
  TPhase* Phase(TPhaseNo n) const;
  // The same for numbers a user or a file gave (THistogramNo::Of and the
  // like): nullptr for none.
  THistogram* Histogram(std::optional<THistogramNo> n) const { return n ? Histogram(*n) : nullptr; }
  TPhase* Phase(std::optional<TPhaseNo> n) const { return n ? Phase(*n) : nullptr; }
  TSample* FindSample(std::optional<THistogramNo> h, std::optional<TPhaseNo> p) const {
    return h && p ? FindSample(*h, *p) : nullptr;
  }
  // Every histogram's / phase's number, for a range-for.
  TNumbersUpTo<THistogramNo> HistogramNumbers() const { return NumbersUpTo<THistogramNo>(HistogramCount()); }
  TNumbersUpTo<TPhaseNo> PhaseNumbers() const { return NumbersUpTo<TPhaseNo>(PhaseCount()); }
  // The last histogram's / phase's number (there is one: the one just added, say).
  THistogramNo LastHistogram() const { return THistogramNo::OfIndex(HistogramCount() - 1); }
  TPhaseNo LastPhase() const { return TPhaseNo::OfIndex(PhaseCount() - 1); }
  int HistogramCount() const { return static_cast<int>(Histograms.size()); }
  int PhaseCount() const { return static_cast<int>(Phases.size()); }
  int ConstraintCount() const { return Parameters.ConstraintCount(); }
  int RefinedCount() const { return Parameters.ParameterCount(); }
  // Append; the model takes ownership; no samples are made.
  THistogram* AddHistogram(std::unique_ptr<THistogram> histogram);
  TPhase* AddPhase(std::unique_ptr<TPhase> phase);
  TSample* AddSample(std::unique_ptr<TSample> sample);
  // Append a default histogram / phase with a default sample for every pair.
  THistogram* NewHistogram();
  TPhase* NewPhase();
  TSample* NewSample(THistogramNo h, TPhaseNo p);
  // Frees the sample (h, p); nothing when there is none.
  void DeleteSample(THistogramNo h, TPhaseNo p, const TRemovalConsent& Asked);
  // Remove histogram / phase n with its samples, parameters and constraints,
  // renumbering the rest; nothing when n does not exist.
  void DeleteHistogram(THistogramNo n, const TRemovalConsent& Asked);
  void DeletePhase(TPhaseNo n, const TRemovalConsent& Asked);
  // Atom a of phase p goes, its refinements and constraints with it; the
  // atoms after it move up a number.
  void DeleteAtom(TPhaseNo p, TAtomNo a, const TRemovalConsent& Asked);
  // The value at an address; 0 for an address that names no value or an
  // object that does not exist.
  float GetParameterValue(TParamAddress address) const;
  // Stores the value where the address names one (else nothing); gives 0.
  int SetParameterValue(TParamAddress address, float value);
  bool IsRefined(TParamAddress address) const;
  // The addressed real, or nullptr when the address names no value or its
  // object does not exist. Reading a phase type through a sample address
  // gives the phase's value (when the histogram exists); writing it gives
  // nullptr.
  float* ValuePtr(TParamAddress address, TValueAccess access) const;
  // Display names of refined parameter n and of member m (1, 2) of constraint n (1-based).
  std::string RefinedParameterName(int n) const;
  std::string ConstraintMemberName(int n, int m) const;
  // Lines at the end of the input file that its reader passes over; the
  // first count is always written as 0.
  int GetSkipLines1() const { return 0; }
  int GetSkipLines2() const { return SkipLines2; }
  // True when every histogram only calculates (jobs 2, 3, 5, 7).
  bool AllCalculation() const;

  // Replaces the model by the file's contents. Nothing is raised: a file
  // that is missing, cannot be read or is damaged is reported by message
  // and leaves Loaded false. Returns Loaded.
  bool ReadInputFile(const std::string& fileName);
  // Writes the model through the atomic save. Nothing is raised: a value
  // that cannot be written without corrupting the file, or a file that
  // cannot be written, is reported by message and gives false (the file on
  // disk is then as it was).
  bool WriteInputFile(const std::string& fileName);
  // The input file text WriteInputFile would write, with the same changes to
  // the model (renumbered parameters, sorted points and regions, padded
  // symbols, Le Bail sample values, missing samples made); notes about values
  // the file holds differently are shown. Raises EInputFileWrite when a value
  // cannot be written.
  std::string InputFileText();
  // The text InputFileText would give, made from a copy: the model is left
  // as it is and no note is shown. Nothing when a value cannot be written.
  // Two models write the same file exactly when their images are equal.
  std::optional<std::string> FileImage() const;
  // A model of its own with the same contents (and a serial of its own).
  std::unique_ptr<TRietveld> Copy() const;

  // The model's title line (the file's first line).
  std::string Title = "A New refinement";
  int Cycles = 30;  // refinement cycles of a run
  int MaxCode = 0;  // the number of refined variables the file declares, the limit of its codes
  // A run has converged when no shift is more than EPS standard errors.
  float EPS = 0.1f;
  // Damping of the shifts of four groups: x, y, z, B, n; the B_ij; cell,
  // scale, Z, P and Biso; U, V, W, Lorentzian and asymmetry.
  float Rel1 = 0.9f, Rel2 = 0.9f, Rel3 = 0.9f, Rel4 = 0.9f;
  // The general window's output switches, 0 or 1: observed and calculated
  // intensities, line-printer plot, integrated intensities, correlation
  // matrix, a fifth always 1, reflection list, input step intensities,
  // merged reflection list, symmetry operators.
  int IOT = 0, IPL = 0, IPC = 1, MAT = 1, ControlFlag5 = 1, LST1 = 0, LST2 = 0, LST3 = 0, IPL1 = 0;
  int PlotFile = 2;     // the index in "Plot File options:" (0 no file)
  int FourierFile = 0;  // the index in "Fourier File options:" (0 no file), 0 .. 6
  // The index in "Read data using format:": 0 .. 2 fixed-column .dat
  // layouts, 3 GSAS, 4 x y weight, 5 x y, 6 CPI (filekinds.h maps them).
  int ReadFormat = 0;
  // Switches of 0 or 1: synchrotron data, separate data files, summation in
  // preferred orientation (IPREF), recycling Le Bail intensities, U instead
  // of B in the listing (PrintU).
  int Sync = 0;
  int SeparateData = 0;
  int RecycleLeBail = 0;
  int BackTerms = 0;  // 6 × (BackTerms + 1) background coefficients in use
  int IPREF = 0;
  int PrintU = 0;
  int Strategy = 0;          // 0 Newton-Raphson, 1 Marquardt with Marquardt's factor, 2 Marquardt adapting it
  float Rmin = 0, Rmax = 0;  // bond distances listed, Angstrom
  float Marquardt = 0;
  float AsymLimit = 20.0f;  // peaks below this 2theta (degrees) are made asymmetric
  float F2Limit = 0;
  // Owned; the samples in no particular order (FindSample).
  TNumberedList<THistogramNo, TOwnedList<THistogram>> Histograms;
  TNumberedList<TPhaseNo, TOwnedList<TPhase>> Phases;
  TOwnedList<TSample> Samples;
  TParameterList Parameters;
  bool Loaded = false;  // the last read gave a whole model
  // Where a reader is, shown in its error messages: the number of the line
  // group, plus 0.01 for each line taken inside a group (2.01 is the second
  // histogram line). A single-precision real, so the message shows the same
  // digits the files' users know from before.
  float LineCounter = 0;
  int SkipLines1 = 0, SkipLines2 = 0;  // see GetSkipLines1

  // A number no other model had, drawn anew whenever the contents are
  // replaced whole (Reset: a file read, an import, a new model): who holds on
  // to the model across a dialog or an engine run tells by it that this is
  // still the model it began with.
  uint64_t Serial() const { return FSerial; }

private:
  friend class TInputFileReader;
  // For Copy only: the program has one model, and copies of it are scratch.
  TRietveld(const TRietveld&) = default;
  static uint64_t NextSerial();
  uint64_t FSerial = NextSerial();
  std::string DecoratedName(const TParameter& parameter) const;
};

// The text editor's hint for the first line groups of the input file.
std::string InputLineHint(int group, int unused = 0);
