// The refinement model's records: histograms, phases, atoms, samples, parameter lists and constraints.
#include "model/rietclass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>

#include "model/filereports.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/positions.h"

// ---------------------------------------------------------------------------
// Model records

static void CheckPairIndex(const TPairList& list, int i) {
  // The valid range is 0 to Count() - 1, and an empty list has no valid index. GetX, GetY and
  // Delete go through this check and throw, so a wrong index there cannot pass for a real value.
  if (i < 0 || i >= list.Count()) throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

// Changes a pair that is already there. An index outside the list is ignored without a throw,
// unlike in the getters, and the list does not grow to reach it.
void TPairList::SetPair(int i, float x, float y) {
  if (i < 0 || i >= Count()) return;
  At(Items, i) = {x, y};
}

float TPairList::GetX(int i) const {
  CheckPairIndex(*this, i);
  return At(Items, i).X;
}

float TPairList::GetY(int i) const {
  CheckPairIndex(*this, i);
  return At(Items, i).Y;
}

void TPairList::Delete(int i, const TRemovalConsent& Asked) {
  CheckPairIndex(*this, i);
  Items.Erase(static_cast<std::size_t>(i), Asked);
}

// Removes the first pair whose two numbers both match exactly, with no tolerance. Later duplicates
// stay, and a pair that is not found leaves the list as it was.
void TPairList::DeleteEqual(float x, float y, const TRemovalConsent& Asked) {
  auto it = std::find_if(Items.begin(), Items.end(), [&](const TPair& p) { return p.X == x && p.Y == y; });
  if (it != Items.end()) Items.Erase(static_cast<std::size_t>(it - Items.begin()), Asked);
}

// Y takes no part, so pairs with the same X count as equal and SortByX leaves them in the order
// they had.
int ComparePairX(const TPair& a, const TPair& b) {
  if (a.X < b.X) return -1;
  if (a.X > b.X) return 1;
  return 0;
}

void TPairList::SortByX() {
  // Stable, so that sorting twice (as writing twice does) changes nothing.
  Items.StableSort([](const TPair& a, const TPair& b) { return ComparePairX(a, b) < 0; });
}

void TAtom::Assign(const TAtom& other) { *this = other; }

// The pointer goes to the atom's own field, so writing through it changes the atom, and it is good
// only while the atom lives. A type with no field here gives null, which callers have to test.
float* TAtom::Value(TAtomParam t) {
  switch (t) {
    case apX: return &Position[0];
    case apY: return &Position[1];
    case apZ: return &Position[2];
    case apB: return &B;
    case apN: return &N;
    case apB11: return &B11;
    case apB22: return &B22;
    case apB33: return &B33;
    case apB12: return &B12;
    case apB13: return &B13;
    case apB23: return &B23;
    default: return nullptr;
  }
}

// The cast is harmless because the other overload only takes an address and writes nothing, and
// the result is const again.
const float* TAtom::Value(TAtomParam t) const { return const_cast<TAtom*>(this)->Value(t); }

// Once the table holds MaxScatterTablePoints points, further ones are dropped and the caller is
// not told.
void TScatterFactor::AddPoint(float x, float y) {
  if (Table.Count() < MaxScatterTablePoints) Table.Add(x, y);
}

// The list keeps ownership. It holds pointers to the factors, not the factors themselves, so the
// returned pointer stays good when more are added, until the entry is deleted.
TScatterFactor* TScatterList::AddNew() {
  Items.push_back(std::make_unique<TScatterFactor>());
  return Items.back().get();
}

// Entries are numbered from 1 and stored from 0, so both ends are tested before the lookup. A
// number outside the list gives null.
TScatterFactor* TScatterList::Entry(TEntryNo n) const {
  if (n.Value() < 1 || n.Index() >= Count()) return nullptr;
  return Items[n].get();
}

// An entry number outside the list is ignored. Entries after the deleted one move down, so numbers
// held elsewhere for them then name their neighbour.
void TScatterList::Delete(TEntryNo n, const TRemovalConsent& Asked) {
  if (n.Value() < 1 || n.Index() >= Count()) return;
  Items.Erase(n, Asked);
}

std::string BackgroundKindName(int kind) {
  switch (kind) {
    case 0: return "Polynomial 5th order";
    case -1: return "Amorphous (Sinc)";
    case -2: return "Cheby I";
    case -3: return "Shifted Cheby I";
    case -4: return "Cheby II";
    case -5: return "Shifted Cheby II";
    case -6: return "Damped Amorphous (Sinc)";
    case -7: return "Automatic smoothed";
    case 1: return "Data File";
    case 2: return "User Input Points";
    default: return {};
  }
}

// Points past MaxBackgroundPoints are dropped without a report.
void zv_model::TBackGround::AddPoint(float x, float y) {
  if (Points.Count() < MaxBackgroundPoints) Points.Add(x, y);
}

void zv_model::TBackGround::SortPoints() {
  if (Points.Count() > 0) Points.SortByX();
}

// The bounds may come in either order and are stored low first: 40 and 20 become the region 20 to
// 40. When the list is full the region is not added.
void TExcluded::AddRegion(THistogramX a, THistogramX b) {
  if (Regions.Count() >= MaxExcludedRegions) return;
  Regions.Add(std::min(a, b).Value(), std::max(a, b).Value());
}

// Both ends belong to the region, so 20 and 40 are covered by 20 to 40. The bounds are put in
// order again here, so a pair stored high first still covers the same range.
bool TExcluded::Covers(THistogramXOf<double> x) const {
  for (const TPair& r : Regions.Items)
    if (x.Value() >= std::min(r.X, r.Y) && x.Value() <= std::max(r.X, r.Y)) return true;
  return false;
}

bool THistogram::IsCalculation() const { return IsCalculationJob(Job); }

float* THistogram::Value(THistogramParam t) {
  // The background types have consecutive numbers, so the distance from hpBackground0 is the index
  // of the coefficient. A type added between them would shift the coefficients after it.
  if (t >= hpBackground0 && t <= hpBackground23) return &At(Background.Coefficients, t - hpBackground0);
  switch (t) {
    case hpZero: return &Zero;
    case hpScale: return &Scale;
    case hpWavelength1: return &Wavelength1;
    case hpWavelength2: return &Wavelength2;
    case hpDisplacement: return &Displacement;
    case hpAbsorption: return &Absorption;
    default: return nullptr;
  }
}

float* TSample::Value(TSampleParam t) {
  switch (t) {
    case spU: return &U;
    case spV: return &V;
    case spW: return &W;
    case spPO: return &PO;
    case spAbsorptionR: return &AbsorptionR;
    case spAsym1: return &Asym1;
    case spGam0: return &Gam0;
    case spGam1: return &Gam1;
    case spGam2: return &Gam2;
    case spExtinction: return &Extinction;
    case spUaniso: return &Uaniso;
    case spAsym2: return &Asym2;
    case spTOFAlpha1: return &TOFAlpha1;
    case spTOFAlpha2: return &TOFAlpha2;
    case spTOFBeta1: return &TOFBeta1;
    case spTOFBeta2: return &TOFBeta2;
    case spPore: return &Pore;
    case spRough: return &Rough;
    // The names count from 1 and the arrays from 0, and the two arrays take turns: spGausDis2 is
    // GausDis[1] and spLorDis2 is LorDis[1].
    case spGausDis1: return &GausDis[0];
    case spLorDis1: return &LorDis[0];
    case spGausDis2: return &GausDis[1];
    case spLorDis2: return &LorDis[1];
    case spGausDis3: return &GausDis[2];
    case spLorDis3: return &LorDis[2];
    default: return nullptr;
  }
}

// The phase takes ownership, and the returned pointer is only borrowed. The new atom goes last, so
// the numbers of the earlier atoms do not change.
TAtom* TPhase::AddAtom(std::unique_ptr<TAtom> atom) {
  Atoms.push_back(std::move(atom));
  return Atoms.back().get();
}

// From names atoms by their present numbers. They are all looked up before anything moves, so one
// that names no atom returns false with the order unchanged. Parameters refer to atoms by number
// and are not touched here; TParameterList::MoveAtoms changes those references.
bool TPhase::ArrangeAtoms(const std::vector<int>& From) {
  std::vector<TAtomNo> from;
  for (const int a : From) {
    const std::optional<TAtomNo> n = TAtomNo::Of(a);
    if (!n || !Atom(*n)) return false;
    from.push_back(*n);
  }
  return Atoms.Arrange(from);
}

TAtom* TPhase::Atom(TAtomNo n) const {
  if (n.Value() < 1 || n.Index() >= AtomCount()) return nullptr;
  return Atoms[n].get();
}

// The warrant is for the atoms this phase loses when the other's take their place. A phase
// assigned to itself returns before that, so its own atoms are not replaced.
void TPhase::Assign(const TPhase& other, const TRemovalConsent& Asked) {
  if (&other == this) return;
  Title = other.Title;
  SpaceGroup = other.SpaceGroup;
  A = other.A;
  B = other.B;
  C = other.C;
  Alpha = other.Alpha;
  Beta = other.Beta;
  Gamma = other.Gamma;
  Scale = other.Scale;
  IsoThermal = other.IsoThermal;
  Z = other.Z;
  CalcMethod = other.CalcMethod;
  // Replace, not append: assigning a phase onto one with atoms must not
  // leave duplicates.
  Atoms.Replace(other.Atoms, Asked);
}

float* TPhase::Value(TPhaseParam t) {
  switch (t) {
    case ppScale: return &Scale;
    case ppIsoThermal: return &IsoThermal;
    case ppA: return &A;
    case ppB: return &B;
    case ppC: return &C;
    // The angle is a type of its own, and the pointer goes to its number of degrees, so what is
    // read or written through it is in degrees.
    case ppAlpha: return &Alpha.FDegrees;
    case ppBeta: return &Beta.FDegrees;
    case ppGamma: return &Gamma.FDegrees;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Parameters and constraints

namespace {

// Whether t is one of the kind's types (the numbers between its first and
// last; a sample address also reads the phase's types).
bool IsTypeOfKind(int kind, int t) {
  switch (kind) {
    case pkHistogram: return t >= TParamRange<THistogramParam>::First && t <= TParamRange<THistogramParam>::Last;
    case pkPhase: return IsPhaseParamType(t);
    case pkAtom:
      return t >= static_cast<int>(TParamRange<TAtomParam>::First) &&
             t <= static_cast<int>(TParamRange<TAtomParam>::Last);
    case pkSample:
      return IsPhaseParamType(t) || (t >= TParamRange<TSampleParam>::First && t <= TParamRange<TSampleParam>::Last);
    default: return false;
  }
}

}  // namespace

// Turns four raw numbers into an address only if they name a possible value. Negative numbers are
// refused before the address is built; then the kind that follows from the numbers decides which
// types are allowed. Whether the histogram, phase or atom exists is not asked here; ValuePtr finds
// that out. For a scattering value, a tells which of the two parts is meant and t is the entry,
// counted from 1.
std::optional<TParamAddress> ParamAddressOfNumbers(int h, int p, int a, int t) {
  if (h < 0 || p < 0 || a < 0 || t < 0) return std::nullopt;
  const TParamAddress address(h, p, a, t);
  const int kind = address.Kind();
  if (kind == pkInvalid) return std::nullopt;
  if (kind == pkScatter) {
    if (t < 1 || (a != scFPrime && a != scFDoublePrime)) return std::nullopt;
  } else if (!IsTypeOfKind(kind, t)) {
    return std::nullopt;
  }
  return address;
}

// For a scattering value the last two numbers trade places: entry 3 arrives as a = 3 and is passed
// on as t = 3, while the part arrives as t and is passed on as a. Other addresses go through in
// the order given.
std::optional<TParamAddress> ValueAddressOfNumbers(int h, int p, int a, int t) {
  // The one place where the macro's order of a scattering value's numbers
  // meets the file's.
  if (h != 0 && p == ScatterPhase && a != 0) return t != 0 ? ParamAddressOfNumbers(h, p, t, a) : std::nullopt;
  return ParamAddressOfNumbers(h, p, a, t);
}

std::size_t TParamAddressHash::operator()(const TParamAddress& k) const noexcept {
  std::uint64_t v = 0;
  const TAddressNumbers n = k.Numbers();
  // Multiplying before each number is mixed in makes the order count, so the same numbers in other
  // places give another hash as a rule. The cast to 32 bits keeps a negative number from filling
  // the upper half with sign bits.
  for (int x : {n.H, n.P, n.A, n.T}) v = v * 1000003u ^ static_cast<std::uint32_t>(x);
  // The upper bits are folded into the lower ones, since a table may choose its bucket by the low
  // bits alone.
  return static_cast<std::size_t>(v ^ (v >> 29));
}

// A sample address may carry a type that belongs to the phase. For such an address this gives the
// phase's own address of the value; for a sample's own type, or an address of another kind, it
// gives nothing. ValuePtr uses it to tell the two cases apart.
std::optional<TParamAddress> PhaseAddressOfSample(TParamAddress address) {
  if (address.Kind() != pkSample) return std::nullopt;
  const TParamType type = address.Type();
  const TPhaseParam* t = std::get_if<TPhaseParam>(&type);
  if (t == nullptr) return std::nullopt;
  return PhaseParam(*address.Phase(), *t);
}

// Splits a refinement code into a parameter number, its tens, and a multiplier, the rest, which
// carries the sign. Code 31.5 gives number 3 and multiplier 1.5; -31.5 gives number 3 and
// multiplier -1.5. MakeCode puts the two together again.
void TParameter::SetAddress(TParamAddress address, double code) {
  // Tested before the code is narrowed to float, where a value too large would have no proper
  // result.
  if (!FitsSingle(code)) throw EOverflow("Floating point overflow");
  float c = std::fabs(static_cast<float>(code));
  float tens = std::trunc(c / 10.0f);
  // The limit is 2 to the power 31, the first value an int cannot hold. Converting such a float to
  // int is undefined, so it has to be refused before the cast.
  if (tens >= 2147483648.0f) throw EOverflow("Floating point overflow");
  int number = static_cast<int>(tens);
  float m = c - 10.0f * static_cast<float>(number);
  if (m < 0) {  // a quotient rounded up to the next integer
    --number;
    m += 10.0f;
  }
  // A rest of zero stands for a multiplier of 1, so codes 30 and 31 mean the same. Code 0 gives
  // number 0 and multiplier 1, which is how SetRefined adds a value that has no number yet.
  if (m == 0) m = 1;
  if (code < 0) m = -m;

  Address = address;
  Number = number;
  Multiplier = m;
  // Both limits are set anew on every call, so limits that are to last must be set after
  // SetAddress.
  LowLimit = -999.9f;
  HighLimit = -999.9f;

  // Kind is a copy of what the address says. Code that assigns Address directly, as renumbering
  // does, may change only the numbers within the same kind, or the two would disagree.
  Kind = address.Kind();
}

// A code has room for a multiplier below 10 only, since its tens hold the number. Larger ones keep
// what is left after whole tens: 23.5 becomes 3.5, -12 becomes -2, and 20, which leaves nothing,
// becomes 1.
double CodeMultiplier(double multiplier) {
  const double m = std::fabs(multiplier);
  if (m < 10) return multiplier;
  double reduced = m - 10 * std::trunc(m / 10);
  if (reduced == 0) reduced = 1;
  return multiplier < 0 ? -reduced : reduced;
}

// The multiplier's sign goes to the whole code: number 3 with multiplier -1.5 makes -31.5, not
// 28.5. SetAddress reads it back the same way.
double MakeCode(int number, double multiplier) {
  const double m = CodeMultiplier(multiplier);
  return RealSign(m) * (std::fabs(m) + 10.0 * number);
}

void TParameterList::Clear(const TRemovalConsent& Asked) {
  Refined.Clear(Asked);
  Constraints.Clear(Asked);
}

// Takes the other list only if it still has every constraint held here, so no tie is lost. A
// constraint counts as the same when both addresses match in the same places; the ratios are not
// compared. On false this list is unchanged.
bool TParameterList::ReplaceKeepingConstraints(const TParameterList& other) {
  for (const auto& c : Constraints)
    if (std::none_of(other.Constraints.begin(), other.Constraints.end(), [&](const std::unique_ptr<TConstraint>& d) {
          return d->First.Address == c->First.Address && d->Second.Address == c->Second.Address;
        }))
      return false;
  Replace(other, TRemovalConsent::ListOwnRule());
  return true;
}

void TParameterList::Replace(const TParameterList& other, const TRemovalConsent& Asked) {
  if (&other == this) return;
  Refined.Replace(other.Refined, Asked);
  Constraints.Replace(other.Constraints, Asked);
}

// Searches from the end, while IndexOfAddress searches from the start. They differ only when an
// address is in the list twice: this one finds the last, the other the first.
int TParameterList::IndexOfParameter(const TParameter& p) const {
  for (int i = ParameterCount() - 1; i >= 0; --i)
    if (At(Refined, i)->SameAddress(p)) return i;
  return -1;
}

int TParameterList::IndexOfAddress(TParamAddress address) const {
  for (int i = 0; i < ParameterCount(); ++i)
    if (At(Refined, i)->HasAddress(address)) return i;
  return -1;
}

// Adds without looking for the address in the list, so callers that must not make a duplicate test
// for it first.
void TParameterList::AppendParameter(TParamAddress address, double code) {
  Refined.push_back(std::make_unique<TParameter>(address, code));
}

// Code 0 means the value is not refined, so nothing is added. An address already in the list keeps
// the code it has.
void TParameterList::AddParameter(TParamAddress address, double code) {
  if (code == 0 || IndexOfAddress(address) >= 0) return;
  AppendParameter(address, code);
}

// One value may lead several constraints; this gives the first of them in list order. SetRefined
// relies on that when it looks only at later ones.
int TParameterList::FindConstraintByFirst(TParamAddress address) const {
  for (int i = 0; i < ConstraintCount(); ++i)
    if (At(Constraints, i)->First.HasAddress(address)) return i;
  return -1;
}

// AddConstraintImpl turns away a value that is already a second member, so a value follows one
// leader and the first match is enough.
int TParameterList::FindConstraintBySecond(TParamAddress address) const {
  for (int i = 0; i < ConstraintCount(); ++i)
    if (At(Constraints, i)->Second.HasAddress(address)) return i;
  return -1;
}

// The order of the two does not matter: a constraint of B on A is found for A and B as well as for
// B and A.
int TParameterList::FindConstraint(const TParameter& p1, const TParameter& p2) const {
  for (int i = ConstraintCount() - 1; i >= 0; --i) {
    const TConstraint& c = *At(Constraints, i);
    if ((c.First.SameAddress(p1) && c.Second.SameAddress(p2)) || (c.First.SameAddress(p2) && c.Second.SameAddress(p1)))
      return i;
  }
  return -1;
}

bool TParameterList::IsInConstraint(TParamAddress address) const {
  return FindConstraintByFirst(address) >= 0 || FindConstraintBySecond(address) >= 0;
}

// Takes out every entry with this address, and leaves the constraints alone. A caller that drops a
// leader has to deal with its dependants first, as SetRefined does.
void TParameterList::RemoveRefined(TParamAddress address) {
  Refined.EraseIf([&](const std::unique_ptr<TParameter>& q) { return q->HasAddress(address); },
                  TRemovalConsent::ListOwnRule());
}

// The warrant is there to make the caller have one. The work is in EraseConstraint, which the list
// also calls under its own rule.
void TParameterList::DeleteConstraint(int i, const TRemovalConsent&) { EraseConstraint(i); }

// Untying two values leaves both refined on their own: a member not in the list is added with code
// 1, which is number 0 and multiplier 1. This comes before the erase because the members are read
// from the constraint that is about to go.
void TParameterList::EraseConstraint(int i) {
  if (i < 0 || i >= ConstraintCount()) return;
  const TConstraint& c = *At(Constraints, i);
  for (const TParameter* m : {&c.First, &c.Second})
    if (IndexOfParameter(*m) < 0) AppendParameter(m->Address, 1);
  Constraints.Erase(static_cast<std::size_t>(i), TRemovalConsent::ListOwnRule());
}

// Turning a value on adds it only if it is neither refined nor in a constraint, so a tied value is
// not refined a second time. Turning it off unties it from its leader, hands its dependants to one
// of them, and then removes it.
void TParameterList::SetRefined(TParamAddress address, bool on) {
  if (on) {
    if (IndexOfAddress(address) < 0 && !IsInConstraint(address)) AppendParameter(address, 0);
    return;
  }
  // Constraints that tie this address to another one go; the other member stays refined.
  for (int i = ConstraintCount() - 1; i >= 0; --i)
    if (At(Constraints, i)->Second.HasAddress(address)) EraseConstraint(i);
  // The first dependant of this address takes its place as first member of the others.
  int k = FindConstraintByFirst(address);
  // Say A leads B, C and D, in that order. Turning A off makes B refined, ties C and D to B, and
  // drops the constraint of B on A, so the others are still refined.
  if (k >= 0) {
    TParameter promoted = At(Constraints, k)->Second;
    if (IndexOfParameter(promoted) < 0) AppendParameter(promoted.Address, 1);
    // Starts after k because the search gave the first constraint led by this address; none before
    // it needs a change.
    for (int i = k + 1; i < ConstraintCount(); ++i) {
      TParameter& first = At(Constraints, i)->First;
      if (first.HasAddress(address)) first.SetAddress(promoted.Address, 1);
    }
    Constraints.Erase(static_cast<std::size_t>(k), TRemovalConsent::ListOwnRule());
  }
  // Must come last: EraseConstraint above refines both members of what it unties, and so may have
  // put this address back in the list.
  RemoveRefined(address);
}

// The second value gives up its own entry and from then on follows the first, with its multiplier
// as the ratio.
void TParameterList::AddConstraint(const TParameter& p1, const TParameter& p2) { AddConstraintImpl(p1, p2, true); }

// Both parameters are taken by value because they are changed and swapped below, and because a
// caller may pass entries of the very list this changes. The result keeps ties one level deep: a
// leader is not itself a dependant, so the number of a tied value is found in one step by GetCode.
void TParameterList::AddConstraintImpl(TParameter p1, TParameter p2, bool unrefineSecond) {
  // A value tied to itself would lose its own refinement (and, as a leader,
  // rescale its dependants); there is nothing to tie.
  if (p1.SameAddress(p2) || FindConstraint(p1, p2) >= 0) return;
  auto isFirst = [&](const TParameter& q) { return FindConstraintByFirst(q.Address) >= 0; };
  auto isSecond = [&](const TParameter& q) { return FindConstraintBySecond(q.Address) >= 0; };
  bool p1First = isFirst(p1), p1Second = isSecond(p1);
  bool p2First = isFirst(p2), p2Second = isSecond(p2);
  // The shift of p2 is r times the shift of p1. The multiplier p1 came with does not enter into
  // it.
  double r = p2.Multiplier;

  if (!p1First && !p1Second && (p2First || p2Second)) {
    // p2 is already tied in: make p1 depend on p2 instead.
    p1.Multiplier = r == 0 ? 1.0f : static_cast<float>(1.0 / r);
    p2.Multiplier = 1;
    std::swap(p1, p2);
    // The flags describe the values as they were before the swap, so they are looked up again.
    p1First = isFirst(p1);
    p1Second = isSecond(p1);
    p2First = isFirst(p2);
    p2Second = isSecond(p2);
    // Turning a tie round inverts its ratio: if p2 was to move twice as far as p1, the old p1 now
    // moves 0.5 times as far as the old p2.
    r = p2.Multiplier;
  }

  if (p1First && p2First) {
    // Both lead constraints of their own: p2's dependants move onto p1 (their
    // shifts are ratio × r times p1's), and p2 itself is tied to p1 below.
    for (auto& c : Constraints) {
      if (c->First.SameAddress(p2)) {
        c->First.SetAddress(p1.Address, 1);
        // If p2 led Y with ratio 3 and p2 is to follow p1 with r = 2, then Y follows p1 with ratio
        // 6.
        c->Second.Multiplier = static_cast<float>(c->Second.Multiplier * r);
      }
    }
    // Its dependants are gone, so p2 leads nothing now. With the flag still set the next test
    // would return before p2 itself is tied.
    p2First = false;
  }

  // A value that is still tied elsewhere is not tied a second time. The call then ends without
  // adding a constraint, and the caller is not told.
  if (p2First || p2Second) return;

  TParameter first = p1;
  double ratio = r;
  // If p1 already follows a leader, p2 is tied to that leader and the ratios multiply: p1 at 3
  // times the leader and p2 at 2 times p1 puts p2 at 6 times the leader.
  int chained = FindConstraintBySecond(p1.Address);
  if (chained < 0) {
    // A leader has to be in the refined list, because its place there gives the number that its
    // dependants share.
    if (IndexOfParameter(p1) < 0) AppendParameter(p1.Address, 1);
  } else {
    const TConstraint& c = *At(Constraints, chained);
    first = c.First;
    ratio = r * c.Second.Multiplier;
  }
  auto k = std::make_unique<TConstraint>();
  k->First.SetAddress(first.Address, 1);
  // The ratio is set on the field below and not passed as a code: SetAddress would read a ratio of
  // 12 as number 1 with multiplier 2.
  k->Second.SetAddress(p2.Address, 1);
  // The ratio is kept exactly; the file writer reports one it cannot hold.
  k->Second.Multiplier = ratio == 0 ? 1.0f : static_cast<float>(ratio);
  Constraints.push_back(std::move(k));
  // A constrained value is not refined on its own as well.
  if (unrefineSecond) RemoveRefined(p2.Address);
}

// A refined value gives its own number and multiplier. A dependant gives its leader's number with
// its own ratio: a leader numbered 4 and a ratio of 0.5 make 40.5. A value that is neither gives
// 0. The numbers are those last set, so an entry added since Renumber may still have number 0.
double TParameterList::GetCode(TParamAddress address) const {
  int i = IndexOfAddress(address);
  if (i >= 0) {
    const TParameter& q = *At(Refined, i);
    return MakeCode(q.Number, q.Multiplier);
  }
  int c = FindConstraintBySecond(address);
  if (c >= 0) {
    const TConstraint& k = *At(Constraints, c);
    int f = IndexOfParameter(k.First);
    int n = f >= 0 ? At(Refined, f)->Number : 0;
    return MakeCode(n, k.Second.Multiplier);
  }
  return 0;
}

// Numbers run from 1 in list order, as 0 stands for no number. Constraints need none, since
// GetCode takes the leader's.
void TParameterList::Renumber() {
  for (std::size_t i = 0; i < Refined.size(); ++i) Refined[i]->Number = static_cast<int>(i + 1);
}

// Element i is the new number of atom i + 1, and the numbers must be 1 to n, each once. Sorting
// shows this at a glance: {2, 3, 1} passes, while {1, 1, 3} and {0, 1, 2} are refused with nothing
// changed. No atom is lost this way, so no warrant is asked.
bool TParameterList::MoveAtoms(TPhaseNo p, const std::vector<int>& NewNumbers) {
  std::vector<int> sorted = NewNumbers;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != static_cast<int>(i + 1)) return false;
  MoveAtomReferences(p, NewNumbers);
  return true;
}

// Here a new number of 0 marks a deleted atom. Its refinements and ties are taken out first, then
// the references to the remaining atoms get their new numbers.
void TParameterList::RenumberAtoms(TPhaseNo p, const std::vector<int>& NewNumbers, const TRemovalConsent&) {
  auto isAtomOf = [p](const TParameter& q) { return q.Kind == pkAtom && q.Address.Phase() == p; };
  // An atom past the end of the list counts as deleted too. The optional is read without a test,
  // so isAtomOf has to be asked first.
  auto newNumber = [&](std::optional<TAtomNo> a) {
    return a->Index() < static_cast<int>(NewNumbers.size()) ? At(NewNumbers, a->Index()) : 0;
  };
  // The deleted atoms' references first, while every address still has its old number.
  std::vector<TParamAddress> gone;
  auto collect = [&](const TParameter& q) {
    // The addresses are copied out instead of being dealt with here, because SetRefined changes
    // both lists that these loops walk.
    if (isAtomOf(q) && newNumber(q.Address.Atom()) == 0) gone.push_back(q.Address);
  };
  for (const auto& q : Refined) collect(*q);
  for (const auto& c : Constraints) {
    collect(c->First);
    collect(c->Second);
  }
  // SetRefined is used, not a plain erase, so that values tied to a deleted atom are still
  // refined. An address collected twice does no harm, as the second call finds nothing to remove.
  for (const TParamAddress& address : gone) SetRefined(address, false);
  MoveAtomReferences(p, NewNumbers);
}

// Only Address changes; number, multiplier and limits stay with the parameter. Each reference is
// moved once from its old number, so atoms 1 and 2 can trade places with {2, 1} without one
// overwriting the other.
void TParameterList::MoveAtomReferences(TPhaseNo p, const std::vector<int>& NewNumbers) {
  auto move = [&](TParameter& q) {
    if (q.Kind != pkAtom || q.Address.Phase() != p) return;
    const int i = q.Address.Atom()->Index();
    // A deleted atom's reference went before; one past the list stays as it is.
    if (i >= static_cast<int>(NewNumbers.size())) return;
    if (const auto a = TAtomNo::Of(At(NewNumbers, i))) q.Address = q.Address.WithAtom(*a);
  };
  for (auto& q : Refined) move(*q);
  for (auto& c : Constraints) {
    move(c->First);
    move(c->Second);
  }
}

// Turns shared code numbers into constraints. Codes 11, 21 and 12 have the numbers 1, 2 and 1: the
// first two stay refined and the third follows the first with ratio 2. Entries numbered above
// limit are dropped. Those left keep the numbers they came with until Renumber is called.
void TParameterList::ResolveCodes(int limit) {
  Refined.EraseIf([&](const std::unique_ptr<TParameter>& q) { return q->Number > limit; },
                  TRemovalConsent::ListOwnRule());
  // Positions sharing each non-zero number, in list order; the first of each
  // group stays refined and the others are constrained to it.
  std::map<int, std::vector<TParameter*>> groups;
  // These pointers go to the parameters themselves, which the list owns one by one. They hold
  // until the entries are erased, so nothing may be erased between here and the last line.
  for (auto& q : Refined)
    if (q->Number != 0) groups[q->Number].push_back(q.get());
  // Leaders are gathered in list order, not in the number order of the map, so the constraints
  // come out in the order of the list.
  std::vector<TParameter*> leaders;
  for (auto& q : Refined)
    if (q->Number != 0 && groups[q->Number].front() == q.get()) leaders.push_back(q.get());
  // Without earlier constraints every member is new to the list and no leader
  // is a second member, so each follower is tied straight to its leader (as
  // AddConstraint would tie it) without searching the lists.
  const bool fresh = Constraints.empty();
  for (TParameter* leader : leaders) {
    auto& group = groups[leader->Number];
    for (std::size_t j = 1; j < group.size(); ++j) {
      const TParameter& q = *group[j];
      if (fresh) {
        auto k = std::make_unique<TConstraint>();
        k->First.SetAddress(leader->Address, 1);
        k->Second.SetAddress(q.Address, 1);
        k->Second.Multiplier = q.Multiplier == 0 ? 1.0f : q.Multiplier;
        Constraints.push_back(std::move(k));
      } else {
        // The false keeps the follower in the refined list for now. Removing it here would destroy
        // a parameter that group still points to.
        AddConstraintImpl(*leader, q, false);
      }
      // Marks the follower for the erase below, now that its constraint holds its address and
      // ratio.
      group[j]->Number = 0;
    }
  }
  // This also takes entries that had number 0 from the start, as no number means no refined
  // parameter here.
  Refined.EraseIf([](const std::unique_ptr<TParameter>& q) { return q->Number == 0; }, TRemovalConsent::ListOwnRule());
}

std::string HistogramParameterName(int type) {
  // Background names count from 0, so hpBackground0 is "Background 0".
  if (type >= hpBackground0 && type <= hpBackground23) return "Background " + std::to_string(type - hpBackground0);
  switch (type) {
    case hpZero: return "Zero";
    case hpScale: return "Histogram Scale";
    case hpWavelength1: return "Wavelength 1/DifC";
    case hpWavelength2: return "DifA";
    case hpDisplacement: return "Sample Displacement";
    default: return {};
  }
}

std::string PhaseParameterName(int type) {
  switch (type) {
    case ppScale: return "Phase Scale";
    case ppIsoThermal: return "Isotropic Thermal";
    case ppA: return "a";
    case ppB: return "b";
    case ppC: return "c";
    case ppAlpha: return "Alpha";
    case ppBeta: return "Beta";
    case ppGamma: return "Gamma";
    default: return {};
  }
}

std::string SampleParameterName(int type) {
  static const char* const names[] = {nullptr,
                                      nullptr,
                                      nullptr,
                                      "U",
                                      "V",
                                      "W",
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      "Preffered Orientation",
                                      "R value/Flat Plate P0",
                                      "Asymmetery 1",
                                      "Gam-0",
                                      "Gam-1",
                                      "Gam-2",
                                      "Extinction",
                                      "Uaniso",
                                      "Asymmetery 2",
                                      "TOF Alpha-1",
                                      "TOF Alpha-2",
                                      "TOF Beta-1",
                                      "TOF Beta-2",
                                      "Flat Plate Pore",
                                      "Flat Plate Rough",
                                      "Oh No!",
                                      "Gaus Dis 1",
                                      "Lor Dis 1",
                                      "Gaus Dis 2",
                                      "Lor Dis 2",
                                      "Gaus Dis 3",
                                      "Lor Dis 3"};
  static_assert(FollowsEnumNumbers<TSampleParam>(names), "a row at each sample value's number");
  // The empty rows are at numbers that belong to the phase's types, or to none, since the two
  // kinds share one numbering. They give an empty name, as does a number outside the table.
  if (type < 0 || type >= static_cast<int>(std::size(names)) || !names[type]) return {};
  return names[type];
}

std::string AtomParameterName(TAtomParam type) {
  static constexpr const char* names[] = {"x", "y", "z", "B", "n", "B11", "B22", "B33", "B12", "B13", "B23"};
  static_assert(FollowsEnum<TAtomParam>(names), "a name for each atom value, in their order");
  // The type may come from a cast of a raw number, as in ParameterDescription, so it is tested
  // before it becomes an index.
  if (type < apX || type > apB23) return {};
  return names[type - apX];
}

// Pads to three places so that names line up in a list: 7 becomes two spaces and a 7. A longer
// number is written in full, and the buffer has room for any 32-bit int.
static std::string Num3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", n);
  return buf;
}

// Writes where the value belongs and then its name: the zero of histogram 1 is "H  1: Zero".
// Labels and symbols need the model and are added by TRietveld::DecoratedName.
std::string ParameterDescription(const TParameter& q) {
  const TAddressNumbers w = q.Address.Numbers();
  switch (q.Kind) {
    case pkHistogram: return "H" + Num3(w.H) + ": " + HistogramParameterName(w.T);
    case pkPhase: return "P" + Num3(w.P) + ": " + PhaseParameterName(w.T);
    case pkAtom: return "P" + Num3(w.P) + ": " + AtomParameterName(static_cast<TAtomParam>(w.T));
    case pkSample: return "H" + Num3(w.H) + ": P" + Num3(w.P) + ": " + SampleParameterName(w.T);
    case pkScatter:
      if (w.A == scFPrime) return "H" + Num3(w.H) + ": f' :";
      if (w.A == scFDoublePrime) return "H" + Num3(w.H) + ": f'' :";
      return "Error in Scatter constraint";
    default: ReportModel("Serious Constriaint error"); return {};
  }
}

// Which of the two numbers is 0 decides the table: no histogram means a phase or sample type, no
// phase means a histogram type. With both set, both 0, or a type outside the table the answer is
// "undefined".
std::string ParameterTypeName(int histogram, int phase, int type) {
  if (histogram == 0 && phase > 0) {
    static const char* const names[] = {"Phase Scale",
                                        "Isotropic Thermal",
                                        "U",
                                        "V",
                                        "W",
                                        "a",
                                        "b",
                                        "c",
                                        "alpha",
                                        "beta",
                                        "gamma",
                                        "Preferred orientation",
                                        "R Absorption value",
                                        "Asymetry 1",
                                        "Gam-0",
                                        "Gam-1",
                                        "Gam-2",
                                        "Extinction",
                                        "Uaniso",
                                        "Asymmetry 2",
                                        "TOF alpha-1",
                                        "TOF alpha-2",
                                        "TOF beta-1",
                                        "TOF beta-2",
                                        "Flat plate Pore",
                                        "Flat plate Rough",
                                        "Oh No!",
                                        "Gaus Dis 1",
                                        "Lor Dis 1",
                                        "Gaus Dis 2",
                                        "Lor Dis 2",
                                        "Gaus Dis 3",
                                        "Lor Dis 3"};
    // The phase's values and its samples' share one numbering from 1.
    static_assert(FollowsEnumNumbers<TSampleParam>(names, 1) &&
                      static_cast<int>(EnumValues<TPhaseParam>.back()) < static_cast<int>(spLorDis3),
                  "a row at each phase and sample value's number");
    // Types count from 1 and rows from 0, so type 3 is the third row, "U".
    if (type >= 1 && type <= static_cast<int>(std::size(names))) return names[type - 1];
  } else if (phase == 0 && histogram > 0) {
    // Type 2 is the first background term, so type 5 is "Background 3".
    if (type >= 2 && type <= 13) return "Background " + std::to_string(type - 2);
    switch (type) {
      case 1: return "Zero";
      case 14: return "Histogram Scale";
      case 15: return "Wavelength 1 or DIFC";
      case 16: return "Wavelength 2 or DIFA";
      default: break;
    }
  }
  return "undefined";
}

// ---------------------------------------------------------------------------
// Model root

uint64_t TRietveld::NextSerial() {
  // One counter serves every model in the program, so no two calls give the same serial. The first
  // one given is 1, which leaves 0 free.
  static uint64_t last = 0;
  return ++last;
}

void TRietveld::Reset() {
  // The object stays the same when its content is replaced, so the pointer tells a holder nothing.
  // Comparing a kept serial with this one does.
  FSerial = NextSerial();
  // A model replaced whole is no removal of the user's: File > New and Open
  // ask about its unsaved work first, and the new Serial tells holders.
  const TRemovalConsent& replaced = TRemovalConsent::ModelReplacedWhole();
  // One warrant serves all four lists; the reference above keeps it alive to the end of the
  // function.
  Histograms.Clear(replaced);
  Phases.Clear(replaced);
  Samples.Clear(replaced);
  Parameters.Clear(replaced);
  Title = "A New refinement";
  Cycles = 30;
  EPS = 0.1f;
  Rel1 = Rel2 = Rel3 = Rel4 = 0.9f;
  IPC = MAT = ControlFlag5 = 1;
  PlotFile = 2;
  Rmin = Rmax = F2Limit = 0;
  AsymLimit = 20.0f;
}

// Searches from the end, so if a histogram and phase had two samples the one added last would be
// found.
int TRietveld::IndexOfSample(THistogramNo h, TPhaseNo p) const {
  for (int i = static_cast<int>(Samples.size()) - 1; i >= 0; --i) {
    const TSample& s = *At(Samples, i);
    if (s.Histogram == h && s.Phase == p) return i;
  }
  return -1;
}

// Null means the pair has no sample. The model owns what is returned.
TSample* TRietveld::FindSample(THistogramNo h, TPhaseNo p) const {
  int i = IndexOfSample(h, p);
  return i < 0 ? nullptr : At(Samples, i).get();
}

THistogram* TRietveld::Histogram(THistogramNo n) const {
  if (n.Value() < 1 || n.Index() >= HistogramCount()) return nullptr;
  return Histograms[n].get();
}

TPhase* TRietveld::Phase(TPhaseNo n) const {
  if (n.Value() < 1 || n.Index() >= PhaseCount()) return nullptr;
  return Phases[n].get();
}

// Adds the histogram alone. NewHistogram is the one that also makes its samples.
THistogram* TRietveld::AddHistogram(std::unique_ptr<THistogram> histogram) {
  Histograms.push_back(std::move(histogram));
  return Histograms.back().get();
}

TPhase* TRietveld::AddPhase(std::unique_ptr<TPhase> phase) {
  Phases.push_back(std::move(phase));
  return Phases.back().get();
}

TSample* TRietveld::AddSample(std::unique_ptr<TSample> sample) {
  Samples.push_back(std::move(sample));
  return Samples.back().get();
}

// There is to be a sample for every histogram and phase, so a new histogram gets one for each
// phase the model has. It must be in the list first, because LastHistogram gives the number
// written into those samples.
THistogram* TRietveld::NewHistogram() {
  THistogram* h = AddHistogram(std::make_unique<THistogram>());
  for (const TPhaseNo p : PhaseNumbers()) NewSample(LastHistogram(), p);
  return h;
}

// The same for a phase: in a model with three histograms, a new phase brings three samples.
// Without histograms it brings none.
TPhase* TRietveld::NewPhase() {
  TPhase* ph = AddPhase(std::make_unique<TPhase>());
  for (const THistogramNo h : HistogramNumbers()) NewSample(h, LastPhase());
  return ph;
}

// Does not look whether the pair has a sample already; the callers here pass a histogram or phase
// that is new.
TSample* TRietveld::NewSample(THistogramNo h, TPhaseNo p) {
  auto s = std::make_unique<TSample>();
  s->Histogram = h;
  s->Phase = p;
  return AddSample(std::move(s));
}

void TRietveld::DeleteSample(THistogramNo h, TPhaseNo p, const TRemovalConsent& Asked) {
  int i = IndexOfSample(h, p);
  if (i >= 0) Samples.Erase(static_cast<std::size_t>(i), Asked);
}

// Samples and parameters name a histogram by its number, so they all have to follow when one goes.
// In each list, what belongs to n is taken out before the rest is lowered; otherwise old number n
// + 1, lowered to n, would be deleted as well.
void TRietveld::DeleteHistogram(THistogramNo n, const TRemovalConsent& Asked) {
  if (n.Value() < 1 || n.Index() >= HistogramCount()) return;
  // The numbers after n move down by one.
  auto lowered = [&](THistogramNo h) { return h > n ? h.Previous() : h; };
  Samples.EraseIf([&](const std::unique_ptr<TSample>& s) { return s->Histogram == n; }, Asked);
  for (auto& s : Samples) s->Histogram = lowered(s->Histogram);
  auto& cons = Parameters.Constraints;
  // Goes backwards, so that an erase moves only constraints already looked at.
  for (int i = Parameters.ConstraintCount() - 1; i >= 0; --i) {
    const TConstraint& c = *At(cons, i);
    // DeleteConstraint puts both members in the refined list. The one in histogram n is removed by
    // the erase of refined values below, so this loop must run before it, and a member from
    // another histogram is still refined.
    if (c.First.Address.Histogram() == n || c.Second.Address.Histogram() == n) Parameters.DeleteConstraint(i, Asked);
  }
  auto lower = [&](TParameter& q) {
    // Phase and atom addresses carry no histogram, so they are left as they are.
    if (const std::optional<THistogramNo> h = q.Address.Histogram()) q.Address = q.Address.WithHistogram(lowered(*h));
  };
  for (auto& c : cons)
    for (TParameter* m : {&c->First, &c->Second}) lower(*m);
  Parameters.Refined.EraseIf([&](const std::unique_ptr<TParameter>& q) { return q->Address.Histogram() == n; }, Asked);
  for (auto& q : Parameters.Refined) lower(*q);
  Histograms.Erase(n, Asked);
}

// Follows the order of DeleteHistogram: take out what belongs to n, then lower the rest. Numbers
// outside the model are ignored.
void TRietveld::DeletePhase(TPhaseNo n, const TRemovalConsent& Asked) {
  if (n.Value() < 1 || n.Index() >= PhaseCount()) return;
  // The numbers after n move down by one.
  auto lowered = [&](TPhaseNo p) { return p > n ? p.Previous() : p; };
  // A scattering address has no phase (its phase field is a marker).
  auto ofPhase = [&](const TParameter& q) { return q.Address.Phase() == n; };
  auto lower = [&](TParameter& q) {
    if (const std::optional<TPhaseNo> p = q.Address.Phase()) q.Address = q.Address.WithPhase(lowered(*p));
  };
  Samples.EraseIf([&](const std::unique_ptr<TSample>& s) { return s->Phase == n; }, Asked);
  for (auto& s : Samples) s->Phase = lowered(s->Phase);
  Parameters.Refined.EraseIf([&](const std::unique_ptr<TParameter>& q) { return ofPhase(*q); }, Asked);
  for (auto& q : Parameters.Refined) lower(*q);
  // The whole constraint goes if either member is in the phase. Unlike DeleteConstraint, this does
  // not add the other member to the refined list.
  Parameters.Constraints.EraseIf(
      [&](const std::unique_ptr<TConstraint>& c) { return ofPhase(c->First) || ofPhase(c->Second); }, Asked);
  for (auto& c : Parameters.Constraints) {
    lower(c->First);
    lower(c->Second);
  }
  Phases.Erase(n, Asked);
}

// An atom or phase that does not exist leaves the model as it was. Otherwise the parameters are
// settled first and the atom goes after them.
void TRietveld::DeleteAtom(TPhaseNo p, TAtomNo a, const TRemovalConsent& Asked) {
  TPhase* phase = Phase(p);
  if (!phase || !phase->Atom(a)) return;
  std::vector<int> numbers(static_cast<std::size_t>(phase->AtomCount()));
  // Builds the new number of every atom, with 0 for the deleted one: taking atom 2 from four gives
  // {1, 0, 2, 3}.
  for (int i = 1; i <= phase->AtomCount(); ++i) At(numbers, i - 1) = i < a.Value() ? i : i == a.Value() ? 0 : i - 1;
  Parameters.RenumberAtoms(p, numbers, Asked);
  phase->Atoms.Erase(a, Asked);
}

// Finds the field an address stands for, or null if any record on the way is missing. The kind
// picks the branch, and the type read in it must be of that kind. The pointer goes into a record
// the model owns, so it must not be kept past a delete or Reset.
float* TRietveld::ValuePtr(TParamAddress address, TValueAccess access) const {
  const TParamType type = address.Type();
  switch (address.Kind()) {
    case pkHistogram: {
      THistogram* hist = Histogram(*address.Histogram());
      return hist ? hist->Value(std::get<THistogramParam>(type)) : nullptr;
    }
    case pkPhase: {
      TPhase* ph = Phase(*address.Phase());
      return ph ? ph->Value(std::get<TPhaseParam>(type)) : nullptr;
    }
    case pkAtom: {
      TPhase* ph = Phase(*address.Phase());
      TAtom* atom = ph ? ph->Atom(*address.Atom()) : nullptr;
      return atom ? atom->Value(std::get<TAtomParam>(type)) : nullptr;
    }
    case pkSample: {
      const THistogramNo h = *address.Histogram();
      const TPhaseNo p = *address.Phase();
      if (!Histogram(h)) return nullptr;
      // A phase value named through a sample may be read but not written, since the phase's value
      // is shared by all its histograms. The call goes one level deep only, as the new address is
      // of the phase kind.
      if (const std::optional<TParamAddress> phase = PhaseAddressOfSample(address))
        return access == TValueAccess::Read ? ValuePtr(*phase, access) : nullptr;
      TSample* s = Phase(p) ? FindSample(h, p) : nullptr;
      return s ? s->Value(std::get<TSampleParam>(type)) : nullptr;
    }
    case pkScatter: {
      THistogram* hist = Histogram(*address.Histogram());
      TScatterFactor* e = hist ? hist->ScatterFactors.Entry(*address.ScatterEntry()) : nullptr;
      if (!e) return nullptr;
      if (type == TParamType(scFPrime)) return &e->FPrime;
      if (type == TParamType(scFDoublePrime)) return &e->FDoublePrime;
      return nullptr;
    }
    default: return nullptr;
  }
}

// A value that cannot be found reads as 0, the same as one that is 0. Where the difference
// matters, ValuePtr tells it.
float TRietveld::GetParameterValue(TParamAddress address) const {
  const float* v = ValuePtr(address, TValueAccess::Read);
  return v ? *v : 0.0f;
}

// Returns 0 whether or not a value was written; an address that cannot be found or written changes
// nothing.
int TRietveld::SetParameterValue(TParamAddress address, float value) {
  if (float* v = ValuePtr(address, TValueAccess::Write)) *v = value;
  return 0;
}

// A dependant counts as refined although it has no entry of its own, because it moves with its
// leader.
bool TRietveld::IsRefined(TParamAddress address) const {
  return Parameters.IndexOfAddress(address) >= 0 || Parameters.FindConstraintBySecond(address) >= 0;
}

// Adds what only the model knows: an atom's label in brackets, as in "P  1: x (O1)", or the symbol
// of a scattering entry. If the record is not there, the plain description is returned.
std::string TRietveld::DecoratedName(const TParameter& q) const {
  std::string name = ParameterDescription(q);
  if (q.Kind == pkAtom) {
    TPhase* ph = Phase(*q.Address.Phase());
    if (TAtom* atom = ph ? ph->Atom(*q.Address.Atom()) : nullptr) name += " (" + atom->Label + ")";
  } else if (q.Kind == pkScatter) {
    THistogram* hist = Histogram(*q.Address.Histogram());
    if (TScatterFactor* e = hist ? hist->ScatterFactors.Entry(*q.Address.ScatterEntry()) : nullptr) name += e->Symbol;
  }
  return name;
}

// Numbers from 1, as the list is shown, so 1 is the first entry. Anything outside gives an empty
// name.
std::string TRietveld::RefinedParameterName(int n) const {
  if (n < 1 || n > RefinedCount()) return {};
  return DecoratedName(*At(Parameters.Refined, n - 1));
}

// Member 1 is the leader and member 2 the value that follows it. Any other m, or an n outside the
// list, gives an empty name.
std::string TRietveld::ConstraintMemberName(int n, int m) const {
  if (n < 1 || n > ConstraintCount()) return {};
  const TConstraint& c = *At(Parameters.Constraints, n - 1);
  if (m == 1) return DecoratedName(c.First);
  if (m == 2) return DecoratedName(c.Second);
  return {};
}

// Also true for a model without histograms, so a caller that needs one has to ask for the count as
// well.
bool TRietveld::AllCalculation() const {
  return std::all_of(Histograms.begin(), Histograms.end(), [](const auto& h) { return h->IsCalculation(); });
}

std::string InputLineHint(int group, int) {
  switch (group) {
    case 1: return "Title";
    case 2: return "nhist, nphase, ...";
    case 3: return "Control Options,...";
    case 4: return "Wavelengths,ratio,...";
    case 5: return "Ncycle,damping,thetas,...";
    default: return {};
  }
}
