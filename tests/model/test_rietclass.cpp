// Tests of the model's records and of its refined parameters and constraints.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

#include "model/rietclass.h"
#include "support/dialogresponder.h"
#include "support/testremoval.h"

namespace {

// ---------------------------------------------------------------------------
// Records

TEST(ModelRecords, Defaults) {
  TPhase ph;
  EXPECT_EQ(ph.Title, "A new phase");
  EXPECT_EQ(ph.SpaceGroup, "P 1");
  EXPECT_FLOAT_EQ(ph.A, 3.8f);
  EXPECT_FLOAT_EQ(ph.C, 3.8f);
  EXPECT_FLOAT_EQ(ph.Gamma.Degrees(), 90.0f);
  EXPECT_FLOAT_EQ(ph.Scale, 0.01f);
  EXPECT_EQ(ph.Z, 1);
  EXPECT_EQ(ph.AtomCount(), 0);

  TSample s;
  EXPECT_EQ(s.BroadeningModel, 3);
  EXPECT_FLOAT_EQ(s.PO, 1.0f);
  EXPECT_FLOAT_EQ(s.POH, 0);
  EXPECT_FLOAT_EQ(s.POK, 0);
  EXPECT_FLOAT_EQ(s.POL, 1);
  EXPECT_FLOAT_EQ(s.U, 0.08f);
  EXPECT_FLOAT_EQ(s.V, -0.15f);

  THistogram h;
  EXPECT_EQ(h.Profile, profPseudoVoigtHoward);
  EXPECT_FLOAT_EQ(h.Wavelength1, 1.5414f);
  EXPECT_FLOAT_EQ(h.Wavelength2, 1.5414f);
  EXPECT_EQ(h.Background.SmoothCycles, 30);
  EXPECT_EQ(h.Background.Kind, 0);

  TAtom a;
  // Labels and atom types are padded with blanks to four characters, so a comparison with a bare
  // "O" would fail.
  EXPECT_EQ(a.Label, "O   ");
  EXPECT_EQ(a.AtomType, "O   ");
  EXPECT_FLOAT_EQ(a.B, 0.6f);
  EXPECT_FLOAT_EQ(*a.Value(apN), 1.0f);
  // apB23, the last atom value, has number 11, so 12 is the first number past the end. Value
  // answers it with a null pointer, which callers must check before they dereference.
  EXPECT_EQ(a.Value(static_cast<TAtomParam>(12)), nullptr);

  EXPECT_EQ(TScatterFactor().Symbol, "????");
  EXPECT_EQ(BackgroundKindName(-7), "Automatic smoothed");
  EXPECT_EQ(ProfileName(profJorgensenTOF), "Jorgensen       (TOF)");
  EXPECT_EQ(ProfileName(ProfileEnd), "");
  // A profile is a kind of number of its own: a plain number does not pass
  // for one, nor a profile for a plain number.
  static_assert(!std::is_convertible_v<int, TProfile> && !std::is_convertible_v<TProfile, int>);
}

// Pair indexes start at 0. The methods treat an index outside the list differently: SetPair
// ignores it, while GetX, GetY and Delete throw EListError. A caller that relies on the silent
// form must not switch to one of the others unguarded.
TEST(ModelRecords, PairListIndexes) {
  TPairList l;
  l.Add(3, 30);
  l.Add(1, 10);
  l.Add(2, 20);
  l.SetPair(5, 9, 9);  // outside: ignored
  l.SetPair(-1, 9, 9);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_THROW(l.GetX(3), EListError);
  EXPECT_THROW(l.GetY(-1), EListError);
  EXPECT_THROW(l.Delete(3, TTestRemoval::Consent()), EListError);
  // Sorting moves whole pairs: (3, 30), (1, 10), (2, 20) becomes (1, 10), (2, 20), (3, 30), so y
  // at index 2 is 30.
  l.SortByX();
  EXPECT_EQ(l.GetX(0), 1);
  EXPECT_EQ(l.GetY(2), 30);
  // DeleteEqual needs both halves to match. (2, 21) shares its x with a pair but not its y and
  // removes nothing; (2, 20) is removed, which moves the pair with x = 3 to index 1.
  l.DeleteEqual(2, 21, TTestRemoval::Consent());  // no exact match
  EXPECT_EQ(l.Count(), 3);
  l.DeleteEqual(2, 20, TTestRemoval::Consent());
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.GetX(1), 3);
}

TEST(ModelRecords, LimitsDropTheExcess) {
  TExcluded ex;
  // AddRegion puts the bounds in rising order, so (30, 20) is stored as 20 to 30. SetRegion below
  // stores the same two numbers as given, which leaves the order of the bounds to its caller.
  ex.AddRegion(THistogramX(30), THistogramX(20));
  EXPECT_EQ(ex.Regions.GetX(0), 20);
  EXPECT_EQ(ex.Regions.GetY(0), 30);
  ex.SetRegion(0, THistogramX(30), THistogramX(20));
  EXPECT_EQ(ex.Regions.GetX(0), 30);
  // One region exists already, so the limit of 50 is reached after 49 of these 60 additions; the
  // other 11 are dropped without an exception.
  for (int i = 0; i < 60; ++i) ex.AddRegion(THistogramX(i), THistogramX(i + 1));
  EXPECT_EQ(ex.Count(), 50);
  ex.Delete(1, TTestRemoval::Consent());
  EXPECT_EQ(ex.Count(), 49);
  EXPECT_EQ(ex.Regions.GetX(0), 0);

  zv_model::TBackGround bg;
  for (int i = 0; i < 55; ++i) bg.AddPoint(i, i);
  EXPECT_EQ(bg.PointCount(), 50);

  // A scattering factor takes 49 points, one fewer than the 50 of the background, so the two
  // limits cannot share one constant.
  TScatterFactor sf;
  for (int i = 0; i < 55; ++i) sf.AddPoint(i, i);
  EXPECT_EQ(sf.PointCount(), 49);
}

// Every way a number is made gives the number it names, or none below 1.
TEST(ModelRecords, NumbersAreMadeAsTheirMakersSay) {
  // Numbers count from 1, indexes from 0. Of takes a number and gives nothing below 1, while
  // OfIndex adds 1: index 0 is number 1 and index 6 is number 7. Mixing up the two makers shifts
  // an address by one object.
  const struct {
    const char* How;
    std::optional<TAtomNo> Made;
    std::optional<int> Expected;
  } cases[] = {
      {"Of(4)", TAtomNo::Of(4), 4},
      {"Of(1)", TAtomNo::Of(1), 1},
      {"Of(0)", TAtomNo::Of(0), std::nullopt},
      {"Of(-3)", TAtomNo::Of(-3), std::nullopt},
      {"OfIndex(0)", TAtomNo::OfIndex(0), 1},
      {"OfIndex(6)", TAtomNo::OfIndex(6), 7},
      {"Next of 2", TAtomNo(2).Next(), 3},
      {"Previous of 3", TAtomNo(3).Previous(), 2},
      {"Previous of 2", TAtomNo(2).Previous(), 1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.Made.has_value(), c.Expected.has_value()) << c.How;
    // Where neither side holds a value both fall back to 1 and compare equal; the assertion above
    // has already made sure that they are empty together.
    EXPECT_EQ(c.Made.value_or(TAtomNo(1)).Value(), c.Expected.value_or(1)) << c.How;
  }
  // A count of zero or less gives an empty walk, so loops over NumbersUpTo need no guard of their
  // own. A count of 3 gives 1, 2, 3.
  for (const int count : {-2, 0, 1, 3}) {
    std::vector<int> walked;
    for (const TPhaseNo p : NumbersUpTo<TPhaseNo>(count)) walked.push_back(p.Value());
    std::vector<int> expected;
    for (int n = 1; n <= count; ++n) expected.push_back(n);
    EXPECT_EQ(walked, expected) << count;
  }
  // A count a file gave as the largest int still ends one past it.
  const auto most = NumbersUpTo<TPhaseNo>(std::numeric_limits<int>::max());
  auto first = most.begin();
  EXPECT_EQ((*first).Value(), 1);
  // The end of this range would be the largest int plus 1, which an int cannot hold. The
  // comparison shows that the range is still not taken for an empty one.
  EXPECT_TRUE(first != most.end());
}

TEST(ModelRecords, ScatterListDeleteIgnoresMissingEntries) {
  TScatterList l;
  l.AddNew()->Symbol = "A   ";
  l.AddNew()->Symbol = "B   ";
  // Entry numbers start at 1, so with two entries 3 is the first missing one: Delete ignores it
  // and Entry returns null. Once entry 1 is deleted, the entry B moves up and answers to number 1.
  l.Delete(TEntryNo(3), TTestRemoval::Consent());
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Entry(TEntryNo(3)), nullptr);
  l.Delete(TEntryNo(1), TTestRemoval::Consent());
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.Entry(TEntryNo(1))->Symbol, "B   ");
}

TEST(ModelRecords, PhaseAssignReplacesTheAtoms) {
  TPhase src;
  src.Title = "Source";
  src.Z = 4;
  src.CalcMethod = 1;
  TAtom a;
  a.Label = "Fe1 ";
  a.Position[0] = 0.25f;
  src.AddAtom(a);

  TPhase dst;
  // The target starts with two atoms so that the count of 1 after Assign proves replacement; atoms
  // appended to the old ones would make 3.
  dst.AddAtom(TAtom());
  dst.AddAtom(TAtom());
  dst.Assign(src, TTestRemoval::Consent());
  EXPECT_EQ(dst.Title, "Source");
  EXPECT_EQ(dst.Z, 4);
  EXPECT_EQ(dst.CalcMethod, 1);
  ASSERT_EQ(dst.AtomCount(), 1);
  EXPECT_EQ(dst.Atom(TAtomNo(1))->Label, "Fe1 ");
  EXPECT_NE(dst.Atom(TAtomNo(1)), src.Atom(TAtomNo(1)));  // a copy, not shared
  // Assigning a phase to itself must keep its atom. Clearing the target's atoms before reading the
  // source would lose it here, since both are the same object.
  dst.Assign(dst, TTestRemoval::Consent());
  EXPECT_EQ(dst.AtomCount(), 1);
}

// A list of the model given as an rvalue (std::move, a holder moved) is
// copied, never emptied; Replace puts copies in, onto itself too, and the
// list replaced shares nothing with the one it was given.
TEST(ModelRecords, KeptListsLoseNothingToAMoveAndReplaceCopies) {
  TRietveld m;
  m.NewHistogram();
  m.NewPhase();
  m.NewPhase();
  m.Parameters.SetRefined(PhaseParam(TPhaseNo(1), ppA), true);
  m.Parameters.SetRefined(PhaseParam(TPhaseNo(2), ppA), true);
  m.Parameters.AddConstraint(TParameter(PhaseParam(TPhaseNo(1), ppA), 1), TParameter(PhaseParam(TPhaseNo(2), ppA), 1));
  // The image is taken before the moves and serves as the reference: any sample, phase, flag or
  // constraint lost by the model should show as a difference in the text written for the file.
  const std::optional<std::string> image = m.FileImage();
  ASSERT_TRUE(image);
  // std::move only offers an rvalue; what happens to the source is up to the constructor of the
  // list. Two samples are expected, one histogram times two phases, in the new list as well as in
  // the model.
  const TOwnedList<TSample> samples(std::move(m.Samples));
  const TParameterList parameters(std::move(m.Parameters));
  const auto phases(std::move(m.Phases));
  EXPECT_EQ(samples.size(), 2u);
  EXPECT_EQ(parameters.ConstraintCount(), 1);
  EXPECT_EQ(m.Samples.size(), 2u);
  EXPECT_EQ(m.PhaseCount(), 2);
  EXPECT_EQ(m.FileImage(), image) << "a move took the model's items";

  // The page holds one refined parameter and no constraint, so after Replace the model has exactly
  // that: its two refined cell values and their constraint are gone. Clearing the page afterwards
  // must not reach the model, which would happen if the items were shared.
  TParameterList page;
  page.SetRefined(HistogramParam(THistogramNo(1), hpZero), true);
  m.Parameters.Replace(page, TTestRemoval::Consent());
  page.Clear(TTestRemoval::Consent());
  EXPECT_EQ(m.RefinedCount(), 1);
  EXPECT_EQ(m.ConstraintCount(), 0);
  m.Parameters.Replace(m.Parameters, TTestRemoval::Consent());
  EXPECT_EQ(m.RefinedCount(), 1);
  m.Samples.Replace(m.Samples, TTestRemoval::Consent());
  EXPECT_EQ(m.Samples.size(), 2u);

  // The phases copied out earlier go back in as copies again. The differing pointers and the title
  // changed on one side only show that the model and the outside list own separate objects.
  m.Phases.Replace(phases, TTestRemoval::Consent());
  ASSERT_EQ(m.PhaseCount(), 2);
  EXPECT_NE(m.Phase(TPhaseNo(1)), phases[TPhaseNo(1)].get());
  m.Phase(TPhaseNo(1))->Title = "Changed";
  EXPECT_EQ(phases[TPhaseNo(1)]->Title, "A new phase");
}

// ---------------------------------------------------------------------------
// Parameters and constraints

TEST(Parameters, SetAddressDecodesCodeAndKind) {
  // A code packs a parameter number and a multiplier: the tens give the number, the remainder the
  // multiplier, and the sign belongs to the multiplier. So -31.5 is number 3 with -1.5, and -12 is
  // number 1 with -2. A code of 0 gives number 0 with multiplier 1, not 0.
  struct Case {
    int h, p, a, t;
    double code;
    int kind, number;
    float multiplier;
  } cases[] = {
      {1, 0, 0, 1, -31.5, pkHistogram, 3, -1.5f}, {0, 2, 3, 4, 0, pkAtom, 0, 1},     {1, 99, 0, 1, 0, pkSample, 0, 1},
      {1, 99, 2, 3, 21, pkScatter, 2, 1},         {0, 1, 0, 1, 20, pkPhase, 2, 1},   {2, 1, 0, 3, -12, pkSample, 1, -2},
      {0, 0, 0, 1, 0.5, pkInvalid, 0, 0.5f},      {0, 0, 1, 1, 11, pkInvalid, 1, 1}, {1, 0, 1, 1, 11, pkInvalid, 1, 1},
  };
  for (const auto& c : cases) {
    TParameter q;
    // Numbers that name no address give an empty optional, here replaced by a default address of
    // kind pkInvalid. The code is decoded all the same: 0.5 still gives number 0 and multiplier
    // 0.5.
    q.SetAddress(ParamAddressOfNumbers(c.h, c.p, c.a, c.t).value_or(TParamAddress()), c.code);
    EXPECT_EQ(q.Kind, c.kind) << c.code;
    EXPECT_EQ(q.Number, c.number) << c.code;
    EXPECT_FLOAT_EQ(q.Multiplier, c.multiplier) << c.code;
    EXPECT_FLOAT_EQ(q.LowLimit, -999.9f);
  }
  TParameter q;
  // A tenth of 1e30 does not fit the integer number, and the call throws instead of storing a
  // wrapped value.
  EXPECT_THROW(q.SetAddress(HistogramParam(THistogramNo(1), hpZero), 1e30), EOverflow);
}

TEST(Parameters, GetCodeOfRefinedParameter) {
  // The first code added for an address wins: 22 does not overwrite -31.5. A zero code adds no
  // entry, and GetCode answers 0 for an address without one, so 0 stands for not refined in both
  // directions.
  TParameterList l;
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), -31.5);
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), 22);        // already refined: ignored
  l.AddParameter(HistogramParam(THistogramNo(1), hpBackground0), 0);  // zero code: ignored
  EXPECT_EQ(l.ParameterCount(), 1);
  EXPECT_DOUBLE_EQ(l.GetCode(HistogramParam(THistogramNo(1), hpZero)), -31.5);
  EXPECT_EQ(l.GetCode(HistogramParam(THistogramNo(1), hpBackground0)), 0);
}

TEST(Parameters, ResolveCodesMakesConstraintsOfSharedNumbers) {
  // Codes 11 and 12 share number 1: the first one added becomes the leader and stays in Refined,
  // the second moves into a constraint with multiplier 2. 21 stands alone as number 2. 31 has
  // number 3, above the limit of 2, and is dropped like 1.5 with its number 0.
  TParameterList l;
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), 11);
  l.AddParameter(HistogramParam(THistogramNo(1), hpBackground0), 12);
  l.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 1)), 21);
  l.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 2)), 31);   // beyond the limit
  l.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 3)), 1.5);  // number 0: refines nothing
  l.ResolveCodes(2);
  ASSERT_EQ(l.ParameterCount(), 2);
  EXPECT_EQ(l.Refined[0]->Address.Type(), TParamType(hpZero));
  EXPECT_EQ(l.Refined[0]->Number, 1);
  EXPECT_EQ(l.Refined[1]->Address.Type(), TParamType(Offset(hpBackground0, 1)));
  EXPECT_EQ(l.Refined[1]->Number, 2);
  ASSERT_EQ(l.ConstraintCount(), 1);
  EXPECT_EQ(l.Constraints[0]->First.Address.Type(), TParamType(hpZero));
  EXPECT_EQ(l.Constraints[0]->Second.Address.Type(), TParamType(hpBackground0));
  EXPECT_FLOAT_EQ(l.Constraints[0]->Second.Multiplier, 2);
  // The code of a dependant is rebuilt from the number of its leader and its own multiplier: 10 *
  // 1 + 2 = 12.
  EXPECT_DOUBLE_EQ(l.GetCode(HistogramParam(THistogramNo(1), hpBackground0)), 12);
  EXPECT_EQ(l.GetCode(HistogramParam(THistogramNo(1), Offset(hpBackground0, 2))), 0);
}

// The Refined list holds free parameters and leaders, while a dependant lives only in its
// constraint. Switching on a dependant must therefore add nothing, or the same value would be
// refined once on its own and once through its leader.
TEST(Parameters, SetRefinedOnLeavesConstrainedAddressesAlone) {
  TParameterList l;
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), 11);
  l.AddParameter(HistogramParam(THistogramNo(1), hpBackground0), 12);
  l.ResolveCodes(5);
  l.SetRefined(HistogramParam(THistogramNo(1), hpBackground0), true);  // second member
  l.SetRefined(HistogramParam(THistogramNo(1), hpZero), true);         // already refined
  EXPECT_EQ(l.ParameterCount(), 1);
  l.SetRefined(HistogramParam(THistogramNo(2), hpZero), true);
  ASSERT_EQ(l.ParameterCount(), 2);
  // A newly refined parameter has number 0 until the list is renumbered, so its number must not be
  // used before that.
  EXPECT_EQ(l.Refined[1]->Number, 0);
  EXPECT_EQ(l.Refined[1]->Multiplier, 1);
}

TEST(Parameters, SwitchingOffAFirstMemberPromotesItsFirstDependant) {
  TParameterList l;
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), 11);
  l.AddParameter(HistogramParam(THistogramNo(1), hpBackground0), 12);
  l.AddParameter(HistogramParam(THistogramNo(1), Offset(hpBackground0, 1)), 13);
  l.ResolveCodes(5);
  ASSERT_EQ(l.ConstraintCount(), 2);
  // Zero leads two dependants here. Switching it off removes its entry and the constraint that
  // tied it to the first background term; that term takes over as leader, enters Refined and
  // becomes the first member of the remaining constraint.
  l.SetRefined(HistogramParam(THistogramNo(1), hpZero), false);
  ASSERT_EQ(l.ConstraintCount(), 1);
  EXPECT_EQ(l.Constraints[0]->First.Address.Type(), TParamType(hpBackground0));
  EXPECT_EQ(l.Constraints[0]->Second.Address.Type(), TParamType(Offset(hpBackground0, 1)));
  EXPECT_FLOAT_EQ(l.Constraints[0]->Second.Multiplier, 3);
  ASSERT_EQ(l.ParameterCount(), 1);
  EXPECT_EQ(l.Refined[0]->Address.Type(), TParamType(hpBackground0));
}

TEST(Parameters, SwitchingOffASecondMemberDropsItsConstraint) {
  TParameterList l;
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), 11);
  l.AddParameter(HistogramParam(THistogramNo(1), hpBackground0), 12);
  l.ResolveCodes(5);
  // Unlike a leader, a dependant that is switched off hands nothing on: its constraint goes, it is
  // no longer refined, and the leader keeps its own entry.
  l.SetRefined(HistogramParam(THistogramNo(1), hpBackground0), false);
  EXPECT_EQ(l.ConstraintCount(), 0);
  ASSERT_EQ(l.ParameterCount(), 1);
  EXPECT_EQ(l.Refined[0]->Address.Type(), TParamType(hpZero));
}

TEST(Parameters, DeleteConstraintLeavesBothMembersRefined) {
  TParameterList l;
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), 11);
  l.AddParameter(HistogramParam(THistogramNo(1), hpBackground0), 12);
  l.ResolveCodes(5);
  // Constraint indexes start at 0, so with one constraint 1 is already outside. Indexes beyond
  // either end are ignored.
  l.DeleteConstraint(1, TTestRemoval::Consent());  // beyond the last: ignored
  l.DeleteConstraint(-1, TTestRemoval::Consent());
  EXPECT_EQ(l.ConstraintCount(), 1);
  l.DeleteConstraint(0, TTestRemoval::Consent());
  EXPECT_EQ(l.ConstraintCount(), 0);
  // Removing the tie is not the same as switching a member off: the former dependant gets an entry
  // of its own in Refined, so both values go on being refined, now independently.
  EXPECT_GE(l.IndexOfAddress(HistogramParam(THistogramNo(1), hpZero)), 0);
  EXPECT_GE(l.IndexOfAddress(HistogramParam(THistogramNo(1), hpBackground0)), 0);
}

TParameter RietclassMember(TParamAddress address, float ratio = 1) {
  TParameter q(address, 1);
  q.Multiplier = ratio;
  return q;
}

TEST(Parameters, AddConstraintKeepsTheRatioExactly) {
  TParameterList l;
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 12.5f));
  ASSERT_EQ(l.ConstraintCount(), 1);
  EXPECT_FLOAT_EQ(l.Constraints[0]->Second.Multiplier, 12.5f);
  ASSERT_EQ(l.ParameterCount(), 1);  // the first member is refined
  EXPECT_EQ(l.Refined[0]->Address.Atom(), TAtomNo(1));
  // The same two atoms in reverse order count as the same pair. Accepting them would make atom 1
  // depend on atom 2, which already depends on atom 1.
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)));  // same pair: nothing
  EXPECT_EQ(l.ConstraintCount(), 1);
}

// A ratio a code cannot hold still gives a code that names the leader (the
// error of a constrained value is read through it): the code the file gets.
TEST(Parameters, GetCodeOfALargeRatioNamesTheLeader) {
  // With the leader at number 1 a code is 10 plus the ratio, so 9.5 gives 19.5. From 10 on the
  // ratio would spill into the number, so only its remainder by 10 is kept: 12.5 leaves 2.5 and
  // gives 12.5, and 123.25 leaves 3.25 and gives 13.25. A remainder of 0, as for 20, is replaced
  // by 1 and gives 11. A negative ratio turns the sign of the whole code.
  const struct {
    float Ratio;
    double Code;
  } cases[] = {{9.5f, 19.5}, {12.5f, 12.5}, {-12.5f, -12.5}, {20, 11}, {-30, -11}, {123.25f, 13.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ratio);
    TParameterList l;
    l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                    RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), c.Ratio));
    // The leader gets its number 1 here. Without this step it would still have number 0, and the
    // code of the dependant could not name it.
    l.Renumber();
    EXPECT_DOUBLE_EQ(l.GetCode(AtomParam(TPhaseNo(1), TAtomNo(2), apX)), c.Code);
    EXPECT_EQ(
        TParameter(AtomParam(TPhaseNo(1), TAtomNo(2), apX), l.GetCode(AtomParam(TPhaseNo(1), TAtomNo(2), apX))).Number,
        1);
  }
}

TEST(Parameters, AddConstraintUnrefinesTheNewSecondMember) {
  TParameterList l;
  // Both atoms are refined on their own first, so the constraint has to take the second one out of
  // Refined; one entry is left, that of the leader.
  l.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(1), apX), true);
  l.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(2), apX), true);
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), -1));
  EXPECT_EQ(l.ParameterCount(), 1);
  l.Renumber();
  // The sign covers the whole code: number 1 and multiplier -1 give -(10 + 1) = -11.
  EXPECT_DOUBLE_EQ(l.GetCode(AtomParam(TPhaseNo(1), TAtomNo(2), apX)), -11);
}

// A leader must not become a dependant of a free value, as its own dependant would then hang on a
// second level. The new constraint is stored the other way round with the inverse ratio: a1 = 4 a3
// becomes a3 = 0.25 a1.
TEST(Parameters, AddConstraintTurnsAroundWhenOnlyTheSecondIsTiedIn) {
  TParameterList l;
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 2));  // a2 = 2 a1
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(3), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 4));  // a1 = 4 a3, a1 leads already
  ASSERT_EQ(l.ConstraintCount(), 2);
  EXPECT_TRUE(l.Constraints[1]->First.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(1), apX)));
  EXPECT_TRUE(l.Constraints[1]->Second.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(3), apX)));
  EXPECT_FLOAT_EQ(l.Constraints[1]->Second.Multiplier, 0.25f);
}

// Constraints stay one level deep: a first member is never the second member of another
// constraint. A tie to a2, itself a dependant, is therefore made to its leader a1 and the ratios
// are multiplied, 2 * 3 = 6.
TEST(Parameters, AddConstraintChainsToTheLeaderOfASecondMember) {
  TParameterList l;
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 2));  // a2 = 2 a1
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(3), apX), 3));  // a3 = 3 a2 = 6 a1
  ASSERT_EQ(l.ConstraintCount(), 2);
  EXPECT_TRUE(l.Constraints[1]->First.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(1), apX)));
  EXPECT_FLOAT_EQ(l.Constraints[1]->Second.Multiplier, 6);
}

TEST(Parameters, AddConstraintBetweenTwoLeadersMergesTheirGroups) {
  TParameterList l;
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 2));  // a2 = 2 a1
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(3), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(4), apX), 5));  // a4 = 5 a3
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(3), apX), 3));  // a3 = 3 a1, so a4 = 15 a1
  ASSERT_EQ(l.ConstraintCount(), 3);
  // The group of a3 is moved under a1: its constraint keeps its place in the list but gets a1 as
  // first member and the ratio 5 * 3 = 15. The constraint that ties a3 itself comes last, and a3
  // leaves Refined, which explains the single entry checked below.
  for (const auto& c : l.Constraints) EXPECT_TRUE(c->First.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(1), apX)));
  EXPECT_FLOAT_EQ(l.Constraints[1]->Second.Multiplier, 15);
  EXPECT_TRUE(l.Constraints[2]->Second.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(3), apX)));
  EXPECT_FLOAT_EQ(l.Constraints[2]->Second.Multiplier, 3);
  ASSERT_EQ(l.ParameterCount(), 1);
  EXPECT_EQ(l.Refined[0]->Address.Atom(), TAtomNo(1));
}

// Atoms 1..4 of phase 1: moving atom 3 to the top and deleting atom 2 keeps
// each flag and constraint with its atom; a constraint led by the deleted atom
// passes to its dependant. Other phases and histogram-level addresses stay.
TEST(Parameters, RenumberAtomsFollowsMovedAndDeletedAtoms) {
  TParameterList l;
  l.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(1), apX), true);  // x of atom 1
  l.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(3), apB), true);  // B of atom 3
  l.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(2), apN), true);  // n of atom 2, deleted
  l.SetRefined(AtomParam(TPhaseNo(2), TAtomNo(2), apX), true);  // another phase
  l.SetRefined(PhaseParam(TPhaseNo(1), ppA), true);             // the cell of phase 1
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apY)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(4), apY), 2));  // y4 = 2 y2, y2 deleted
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apZ)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(3), apZ), -1));  // z3 = -z1
  // New order: atom 3, atom 1, atom 4 (atom 2 deleted).
  l.RenumberAtoms(TPhaseNo(1), {2, 0, 1, 3}, TTestRemoval::Consent());
  // In the list passed above, the element at index i is the new number of the old atom i + 1, and
  // 0 means deleted: {2, 0, 1, 3} sends atom 1 to 2, drops atom 2, and sends 3 to 1 and 4 to 3.
  // The checks use plain type numbers: 1 to 3 are x, y and z, 4 is B, 5 is n, and 6 with atom 0 is
  // the cell value a. The numbers must name a valid address, since the optional is dereferenced
  // unchecked.
  auto refined = [&](int p, int a, int t) { return l.IndexOfAddress(*ParamAddressOfNumbers(0, p, a, t)) >= 0; };
  EXPECT_TRUE(refined(1, 2, 1)) << "x of the old atom 1, now row 2";
  EXPECT_TRUE(refined(1, 1, 4)) << "B of the old atom 3, now row 1";
  EXPECT_FALSE(refined(1, 1, 5));
  EXPECT_FALSE(refined(1, 2, 5));
  EXPECT_FALSE(refined(1, 3, 5)) << "the deleted atom's n is not handed on";
  EXPECT_TRUE(refined(2, 2, 1));
  EXPECT_TRUE(refined(1, 0, 6));
  EXPECT_TRUE(refined(1, 3, 2)) << "the dependant of the deleted leader refines on its own";
  ASSERT_EQ(l.ConstraintCount(), 1);
  // Both members of the z constraint are renumbered, old atom 1 to 2 and old atom 3 to 1. The
  // leader stays the leader although its atom now comes second.
  EXPECT_TRUE(l.Constraints[0]->First.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(2), apZ)));
  EXPECT_TRUE(l.Constraints[0]->Second.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(1), apZ)));
  EXPECT_FLOAT_EQ(l.Constraints[0]->Second.Multiplier, -1);
  // Atoms past the list are deleted too.
  l.RenumberAtoms(TPhaseNo(1), {1}, TTestRemoval::Consent());
  // The list has one element, so row 1 stays while rows 2 and 3 go with their flags. The z of row
  // 1 was a dependant of row 2; it loses its leader and is refined on its own from here on.
  EXPECT_TRUE(refined(1, 1, 4));
  EXPECT_FALSE(refined(1, 2, 1));
  EXPECT_EQ(l.ConstraintCount(), 0);
  EXPECT_FALSE(refined(1, 3, 2));
  EXPECT_TRUE(refined(1, 1, 3)) << "z of the old atom 1 leads no more but stays refined";
}

TEST(Parameters, AddConstraintOfAParameterWithItselfChangesNothing) {
  // A free refined value, and a leader with a dependant: tying either to
  // itself must neither unrefine it nor touch the ratios of its dependants.
  TParameterList l;
  l.SetRefined(HistogramParam(THistogramNo(1), hpZero), true);
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 2));  // a2 = 2 a1
  l.AddConstraint(RietclassMember(HistogramParam(THistogramNo(1), hpZero)),
                  RietclassMember(HistogramParam(THistogramNo(1), hpZero), 3));
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 3));
  ASSERT_EQ(l.ConstraintCount(), 1);
  EXPECT_TRUE(l.Constraints[0]->Second.HasAddress(AtomParam(TPhaseNo(1), TAtomNo(2), apX)));
  EXPECT_FLOAT_EQ(l.Constraints[0]->Second.Multiplier, 2);
  // The two entries are the histogram zero and the leader a1; a2 is refined through its constraint
  // and has no entry.
  EXPECT_EQ(l.ParameterCount(), 2);
  EXPECT_GE(l.IndexOfAddress(HistogramParam(THistogramNo(1), hpZero)), 0);
  EXPECT_GE(l.IndexOfAddress(AtomParam(TPhaseNo(1), TAtomNo(1), apX)), 0);
}

// Type numbers start at 1. Background terms follow the zero, so term n has type n + 2 and term 23
// has type 25. Numbers without a name, such as phase type 3, give an empty string.
TEST(Parameters, Names) {
  EXPECT_EQ(HistogramParameterName(1), "Zero");
  EXPECT_EQ(HistogramParameterName(2), "Background 0");
  EXPECT_EQ(HistogramParameterName(25), "Background 23");
  EXPECT_EQ(HistogramParameterName(30), "");
  EXPECT_EQ(PhaseParameterName(9), "Alpha");
  EXPECT_EQ(PhaseParameterName(3), "");
  EXPECT_EQ(AtomParameterName(static_cast<TAtomParam>(11)), "B23");
  EXPECT_EQ(AtomParameterName(static_cast<TAtomParam>(0)), "");
  struct Case {
    int t;
    const char* name;
  } sample[] = {{3, "U"},
                {12, "Preffered Orientation"},
                {20, "Asymmetery 2"},
                {26, "Flat Plate Rough"},
                {27, "Oh No!"},
                {28, "Gaus Dis 1"},
                {33, "Lor Dis 3"},
                {6, ""},
                {34, ""}};
  for (const auto& c : sample) EXPECT_EQ(SampleParameterName(c.t), c.name) << c.t;
  // For a histogram ParameterTypeName uses a table that differs from HistogramParameterName: type
  // 16 is a wavelength here, while there it falls within the background terms at 2 to 25.
  // Combinations without a name give "undefined", not an empty string, so callers cannot test both
  // functions alike.
  EXPECT_EQ(ParameterTypeName(0, 1, 13), "R Absorption value");
  EXPECT_EQ(ParameterTypeName(0, 1, 33), "Lor Dis 3");
  EXPECT_EQ(ParameterTypeName(1, 0, 13), "Background 11");
  EXPECT_EQ(ParameterTypeName(1, 0, 16), "Wavelength 2 or DIFA");
  EXPECT_EQ(ParameterTypeName(1, 0, 17), "undefined");
  EXPECT_EQ(ParameterTypeName(1, 1, 1), "undefined");
}

// An offset stays inside its kind's types: the last background term, cell
// value, atom value and dislocation term are reached, one further is refused.
TEST(Parameters, OffsetsStayInTheirKind) {
  // Offsets may run in either direction. Adding 5 to the cell value a reaches gamma, and taking 5
  // away reaches the phase scale, the first type of its kind.
  EXPECT_EQ(Offset(hpBackground0, 23), hpBackground23);
  EXPECT_EQ(Offset(ppA, 5), ppGamma);
  EXPECT_EQ(Offset(apX, 10), apB23);
  EXPECT_EQ(Offset(spGausDis1, 5), spLorDis3);
  EXPECT_EQ(Offset(ppA, -5), ppScale);
  // Each entry steps one type beyond the first or last of its kind. The calls are wrapped in
  // functions so that the loop can expect the exception from each one separately.
  const std::function<void()> outside[] = {
      [] { Offset(hpAbsorption, 1); }, [] { Offset(hpZero, -1); }, [] { Offset(ppGamma, 1); },
      [] { Offset(ppScale, -1); },     [] { Offset(apB23, 1); },   [] { Offset(apX, -1); },
      [] { Offset(spLorDis3, 1); },    [] { Offset(spU, -1); },
  };
  for (const auto& f : outside) EXPECT_THROW(f(), ERangeError);
}

// Four numbers become an address by the same rule for every reader of them:
// the file's and the engine's order puts f' or f'' before the scattering
// entry, a macro's model values the entry first; numbers that name no kind
// give none.
TEST(Parameters, AddressesOfNumbers) {
  // Each row gives the expected address under both readings. They part where phase 99 marks a
  // scattering value: (1, 99, 1, 2) is f' of entry 2 in the file's order but f'' of entry 1 in a
  // macro's. With a = 0, 99 is taken as an ordinary phase number of a sample.
  struct Case {
    int h, p, a, t;
    std::optional<TParamAddress> file, macro;
  } cases[] = {
      {1, 0, 0, 1, HistogramParam(THistogramNo(1), hpZero), HistogramParam(THistogramNo(1), hpZero)},
      {0, 2, 0, 6, PhaseParam(TPhaseNo(2), ppA), PhaseParam(TPhaseNo(2), ppA)},
      {0, 2, 3, 4, AtomParam(TPhaseNo(2), TAtomNo(3), apB), AtomParam(TPhaseNo(2), TAtomNo(3), apB)},
      {1, 2, 0, 3, SampleParam(THistogramNo(1), TPhaseNo(2), spU), SampleParam(THistogramNo(1), TPhaseNo(2), spU)},
      {1, 99, 1, 2, ScatterParam(THistogramNo(1), TEntryNo(2), scFPrime),
       ScatterParam(THistogramNo(1), TEntryNo(1), scFDoublePrime)},
      {1, 99, 2, 1, ScatterParam(THistogramNo(1), TEntryNo(1), scFDoublePrime),
       ScatterParam(THistogramNo(1), TEntryNo(2), scFPrime)},
      {1, 99, 0, 3, SampleParam(THistogramNo(1), TPhaseNo(99), spU), SampleParam(THistogramNo(1), TPhaseNo(99), spU)},
      {0, 0, 0, 1, std::nullopt, std::nullopt},
      {1, 1, 1, 1, std::nullopt, std::nullopt},
      {0, 0, 1, 1, std::nullopt, std::nullopt},
      // Numbers that disagree with the kind they name: no entry 0, no
      // selector but f' and f'', nothing below 0, no type the kind lacks.
      {1, 99, 1, 0, std::nullopt, std::nullopt},
      {1, 99, 3, 1, std::nullopt, ScatterParam(THistogramNo(1), TEntryNo(3), scFPrime)},
      {1, 99, 1, 3, ScatterParam(THistogramNo(1), TEntryNo(3), scFPrime), std::nullopt},
      {-1, 0, 0, 1, std::nullopt, std::nullopt},
      {0, -2, 0, 1, std::nullopt, std::nullopt},
      {0, 2, -3, 1, std::nullopt, std::nullopt},
      {1, 0, 0, -1, std::nullopt, std::nullopt},
      {1, 0, 0, 0, std::nullopt, std::nullopt},
      {1, 0, 0, 31, std::nullopt, std::nullopt},
      {0, 2, 0, 3, std::nullopt, std::nullopt},
      {0, 2, 0, 12, std::nullopt, std::nullopt},
      {0, 2, 3, 12, std::nullopt, std::nullopt},
      {1, 2, 0, 34, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParamAddressOfNumbers(c.h, c.p, c.a, c.t), c.file) << c.h << ' ' << c.p << ' ' << c.a << ' ' << c.t;
    EXPECT_EQ(ValueAddressOfNumbers(c.h, c.p, c.a, c.t), c.macro) << c.h << ' ' << c.p << ' ' << c.a << ' ' << c.t;
  }
  // Renumbering keeps the kind.
  EXPECT_EQ(ScatterParam(THistogramNo(2), TEntryNo(3), scFPrime).WithScatterEntry(TEntryNo(2)),
            ScatterParam(THistogramNo(2), TEntryNo(2), scFPrime));
  // Each With call returns an address with one number replaced, so the calls can be chained and
  // the type spW survives both.
  EXPECT_EQ(SampleParam(THistogramNo(3), TPhaseNo(2), spW).WithHistogram(THistogramNo(2)).WithPhase(TPhaseNo(1)),
            SampleParam(THistogramNo(2), TPhaseNo(1), spW));
  EXPECT_EQ(AtomParam(TPhaseNo(1), TAtomNo(4), apN).WithAtom(TAtomNo(3)).Kind(), pkAtom);
  // Type 6 is a through the sample (2, 1).
  EXPECT_EQ(PhaseAddressOfSample(*ParamAddressOfNumbers(2, 1, 0, 6)), PhaseParam(TPhaseNo(1), ppA));
  // U belongs to the sample itself, so no phase address stands behind it. Type 6 above is a value
  // of the phase that is merely reached through a sample address.
  EXPECT_EQ(PhaseAddressOfSample(SampleParam(THistogramNo(2), TPhaseNo(1), spU)), std::nullopt);
}

TEST(Parameters, Descriptions) {
  // The responder has to exist before the first description is made, as it records the messages
  // that are shown meanwhile.
  TDialogResponder dialogs;
  struct Case {
    int h, p, a, t;
    const char* text;
  } cases[] = {
      {1, 0, 0, 1, "H  1: Zero"},    {0, 2, 0, 6, "P  2: a"},      {0, 2, 3, 4, "P  2: B"},
      {1, 2, 0, 3, "H  1: P  2: U"}, {12, 99, 1, 1, "H 12: f' :"}, {1, 99, 2, 1, "H  1: f'' :"},
  };
  // Numbers are right-aligned, so histograms 1 and 12 take the same width. The text after "f' :"
  // is empty because no model is at hand to supply the symbol of the entry; RefinedParameterName
  // of the model adds it.
  for (const auto& c : cases)
    EXPECT_EQ(ParameterDescription(TParameter(*ParamAddressOfNumbers(c.h, c.p, c.a, c.t), 0)), c.text);
  EXPECT_EQ(dialogs.Count(), 0u);
  // An address of no kind gives an empty description and one message, whose exact text is checked
  // next. The valid addresses above must not have raised any.
  EXPECT_EQ(ParameterDescription(TParameter()), "");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Serious Constriaint error"});
}

// ---------------------------------------------------------------------------
// Model root

// A model of nh histograms and np phases with their samples.
void RietclassBuild(TRietveld& m, int nh, int np) {
  // Creating a histogram adds a sample for each phase already present, and creating a phase adds
  // one for each histogram. The model therefore ends with nh * np samples, whichever loop comes
  // first.
  for (int h = 0; h < nh; ++h) m.NewHistogram();
  for (int p = 0; p < np; ++p) m.NewPhase();
}

TEST(ModelRoot, NewHistogramAndPhaseMakeEverySample) {
  TRietveld m;
  RietclassBuild(m, 3, 1);
  m.NewPhase();
  // Three histograms times two phases make 6 samples. The histogram added further down brings one
  // for each phase, which gives the 8 checked there.
  EXPECT_EQ(m.Samples.size(), 6u);
  for (const THistogramNo h : m.HistogramNumbers()) {
    ASSERT_NE(m.FindSample(h, TPhaseNo(2)), nullptr);
    EXPECT_EQ(m.FindSample(h, TPhaseNo(2))->Histogram, h);
  }
  m.NewHistogram();
  EXPECT_NE(m.FindSample(THistogramNo(4), TPhaseNo(1)), nullptr);
  EXPECT_NE(m.FindSample(THistogramNo(4), TPhaseNo(2)), nullptr);
  // Lookups of a missing sample report it in their return type: the index is -1 and the pointer is
  // null.
  EXPECT_EQ(m.IndexOfSample(THistogramNo(5), TPhaseNo(1)), -1);
  m.DeleteSample(THistogramNo(9), TPhaseNo(9), TTestRemoval::Consent());  // none: nothing happens
  EXPECT_EQ(m.Samples.size(), 8u);
  m.DeleteSample(THistogramNo(4), TPhaseNo(2), TTestRemoval::Consent());
  EXPECT_EQ(m.FindSample(THistogramNo(4), TPhaseNo(2)), nullptr);
}

TEST(ModelRoot, DeleteHistogramRenumbersSamplesParametersAndConstraints) {
  TRietveld m;
  RietclassBuild(m, 2, 1);
  // The value 0.5 marks the sample of histogram 2, so that the test can tell which of the two
  // samples is left after the deletion.
  m.FindSample(THistogramNo(2), TPhaseNo(1))->U = 0.5f;
  auto& pl = m.Parameters;
  pl.SetRefined(HistogramParam(THistogramNo(2), hpZero), true);
  pl.SetRefined(HistogramParam(THistogramNo(1), hpScale), true);
  pl.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
  pl.AddConstraint(RietclassMember(SampleParam(THistogramNo(2), TPhaseNo(1), spU)),
                   RietclassMember(SampleParam(THistogramNo(2), TPhaseNo(1), spV), 2));
  // Deleting histogram 1 takes along its sample and its scale flag. What belonged to histogram 2
  // moves to number 1, in the samples, in Refined and in both members of the constraint; the phase
  // scale names no histogram and stays as it is.
  m.DeleteHistogram(THistogramNo(1), TTestRemoval::Consent());
  EXPECT_EQ(m.HistogramCount(), 1);
  ASSERT_EQ(m.Samples.size(), 1u);
  EXPECT_EQ(m.Samples[0]->Histogram, THistogramNo(1));
  EXPECT_FLOAT_EQ(m.Samples[0]->U, 0.5f);
  EXPECT_GE(pl.IndexOfAddress(HistogramParam(THistogramNo(1), hpZero)), 0);
  EXPECT_EQ(pl.IndexOfAddress(HistogramParam(THistogramNo(1), hpScale)), -1);
  EXPECT_GE(pl.IndexOfAddress(PhaseParam(TPhaseNo(1), ppScale)), 0);
  ASSERT_EQ(pl.ConstraintCount(), 1);
  EXPECT_TRUE(pl.Constraints[0]->First.HasAddress(SampleParam(THistogramNo(1), TPhaseNo(1), spU)));
  EXPECT_TRUE(pl.Constraints[0]->Second.HasAddress(SampleParam(THistogramNo(1), TPhaseNo(1), spV)));
  m.DeleteHistogram(THistogramNo(5), TTestRemoval::Consent());  // none: nothing happens
  EXPECT_EQ(m.HistogramCount(), 1);
}

TEST(ModelRoot, DeletePhaseKeepsScatteringAddresses) {
  TRietveld m;
  RietclassBuild(m, 1, 2);
  m.Histogram(THistogramNo(1))->ScatterFactors.AddNew();
  auto& pl = m.Parameters;
  pl.SetRefined(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime), true);
  pl.SetRefined(AtomParam(TPhaseNo(2), TAtomNo(1), apZ), true);
  pl.SetRefined(PhaseParam(TPhaseNo(1), ppScale), true);
  // In a scattering address 99 is a marker, not a phase, so it must be neither lowered nor matched
  // when phases are deleted. The scale of phase 1 goes with its phase, and the atom value of phase
  // 2 moves to phase 1, which leaves two of the three entries.
  m.DeletePhase(TPhaseNo(1), TTestRemoval::Consent());
  EXPECT_EQ(m.PhaseCount(), 1);
  ASSERT_EQ(m.Samples.size(), 1u);
  EXPECT_EQ(m.Samples[0]->Phase, TPhaseNo(1));
  EXPECT_GE(pl.IndexOfAddress(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime)), 0);
  EXPECT_GE(pl.IndexOfAddress(AtomParam(TPhaseNo(1), TAtomNo(1), apZ)), 0);
  EXPECT_EQ(pl.ParameterCount(), 2);
}

TEST(ModelRoot, DeletingRenumbersConstraintMembersButNotScatteringMarkers) {
  TRietveld m;
  RietclassBuild(m, 2, 3);
  for (const THistogramNo h : m.HistogramNumbers()) m.Histogram(h)->ScatterFactors.AddNew();
  auto& pl = m.Parameters;
  pl.AddConstraint(RietclassMember(AtomParam(TPhaseNo(3), TAtomNo(1), apX)),
                   RietclassMember(SampleParam(THistogramNo(2), TPhaseNo(3), spU), 2));  // atom x leads sample U
  pl.AddConstraint(RietclassMember(ScatterParam(THistogramNo(2), TEntryNo(1), scFPrime)),
                   RietclassMember(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime)));  // f' of both histograms
  pl.AddConstraint(RietclassMember(PhaseParam(TPhaseNo(2), ppScale)),
                   RietclassMember(PhaseParam(TPhaseNo(1), ppScale)));  // goes with phase 2

  m.DeletePhase(TPhaseNo(2), TTestRemoval::Consent());
  ASSERT_EQ(pl.ConstraintCount(), 2);
  EXPECT_TRUE(pl.Constraints[0]->First.HasAddress(AtomParam(TPhaseNo(2), TAtomNo(1), apX)));
  EXPECT_TRUE(pl.Constraints[0]->Second.HasAddress(SampleParam(THistogramNo(2), TPhaseNo(2), spU)));
  EXPECT_TRUE(pl.Constraints[1]->First.HasAddress(ScatterParam(THistogramNo(2), TEntryNo(1), scFPrime)));
  EXPECT_TRUE(pl.Constraints[1]->Second.HasAddress(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime)));
  // The scale of phase 1 was only a dependant of the deleted scale of phase 2. Deleting a phase
  // drops such a dependant from refinement, whereas RenumberAtoms lets the dependant of a deleted
  // atom go on as a free parameter.
  EXPECT_FALSE(m.IsRefined(PhaseParam(TPhaseNo(1), ppScale)));
  EXPECT_GE(pl.IndexOfAddress(ScatterParam(THistogramNo(2), TEntryNo(1), scFPrime)), 0);

  // This deletes the dependant f' of histogram 1, so the second constraint goes while its leader
  // in histogram 2 survives. The remaining constraint mixes kinds: its atom member has no
  // histogram to renumber, its sample member moves from histogram 2 to 1.
  m.DeleteHistogram(THistogramNo(1), TTestRemoval::Consent());
  ASSERT_EQ(pl.ConstraintCount(), 1);
  EXPECT_TRUE(pl.Constraints[0]->First.HasAddress(AtomParam(TPhaseNo(2), TAtomNo(1), apX)));
  EXPECT_TRUE(pl.Constraints[0]->Second.HasAddress(SampleParam(THistogramNo(1), TPhaseNo(2), spU)));
  EXPECT_FLOAT_EQ(pl.Constraints[0]->Second.Multiplier, 2);
  // The f' of the former histogram 2 is refined on its own now, as histogram 1.
  EXPECT_GE(pl.IndexOfAddress(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime)), 0);
  EXPECT_EQ(pl.ParameterCount(), 2);
  EXPECT_EQ(m.RefinedParameterName(2), "H  1: f' :????");
}

TEST(ModelRoot, DeletingOneSideOfAConstraint) {
  // Phase scale leads, histogram zero follows.
  auto make = [](TRietveld& m) {
    RietclassBuild(m, 2, 2);
    m.Parameters.AddConstraint(RietclassMember(PhaseParam(TPhaseNo(2), ppScale)),
                               RietclassMember(HistogramParam(THistogramNo(2), hpZero), 0.5f));
  };
  {
    TRietveld m;
    make(m);
    // The leader goes with its phase and the constraint with it. The histogram that held the
    // dependant still exists, but its zero is not refined any more.
    m.DeletePhase(TPhaseNo(2), TTestRemoval::Consent());
    EXPECT_EQ(m.ConstraintCount(), 0);
    EXPECT_FALSE(m.IsRefined(HistogramParam(THistogramNo(2), hpZero)));  // it was only a second member
  }
  {
    TRietveld m;
    make(m);
    // Here the dependant is deleted. Its leader keeps the entry it got when the constraint was
    // made, so one refined parameter is left.
    m.DeleteHistogram(THistogramNo(2), TTestRemoval::Consent());
    EXPECT_EQ(m.ConstraintCount(), 0);
    EXPECT_TRUE(m.IsRefined(PhaseParam(TPhaseNo(2), ppScale)));  // refined on its own now
    EXPECT_EQ(m.RefinedCount(), 1);
  }
}

TEST(ModelRoot, ParameterValuesByAddress) {
  TRietveld m;
  RietclassBuild(m, 1, 1);
  m.Phase(TPhaseNo(1))->Scale = 0.25f;
  m.Phase(TPhaseNo(1))->AddAtom(TAtom());
  m.Histogram(THistogramNo(1))->ScatterFactors.AddNew();
  // Here stored tells whether the address reaches an existing value. The numbers written differ
  // between the stored rows, so a value that lands in the wrong place is noticed when it is read
  // back.
  struct Case {
    int h, p, a, t;
    float value;
    bool stored;
  } cases[] = {
      {1, 0, 0, 1, 0.01f, true},
      {1, 0, 0, 2, 5, true},
      {1, 0, 0, 25, 6, true},
      {1, 0, 0, 30, 7, true},
      {0, 1, 0, 2, 8, true},
      {0, 1, 0, 9, 81.5f, true},
      {0, 1, 0, 10, 97.25f, true},
      {0, 1, 0, 11, 89, true},
      {1, 1, 0, 3, 0.2f, true},
      {1, 1, 0, 30, 0.3f, true},
      {1, 1, 0, 33, 0.4f, true},
      {0, 1, 1, 5, 0.9f, true},
      {1, 99, 1, 2, 3.5f, true},
      // Addresses that name no value, or objects that do not exist.
      {0, 1, 0, 3, 1, false},
      {1, 1, 0, 27, 1, false},
      {1, 0, 0, 31, 1, false},
      {2, 0, 0, 1, 1, false},
      {0, 2, 0, 1, 1, false},
      {0, 1, 2, 1, 1, false},
      {1, 2, 0, 3, 1, false},
      {1, 99, 2, 1, 1, false},
      {0, 0, 0, 1, 1, false},
      {-1, 0, 0, 1, 1, false},
      {1, 1, 1, 1, 1, false},
  };
  // As a macro gives them: a scattering value as (h, 99, entry, f' or f'').
  for (const auto& c : cases) {
    // Rows whose numbers name no address stop here and count as 0. Rows such as (2, 0, 0, 1) do
    // give an address, but its object is missing: setting changes nothing and reading gives 0.
    // SetParameterValue returns 0 in both the stored and the ignored case, so its result does not
    // tell them apart.
    const std::optional<TParamAddress> at = ValueAddressOfNumbers(c.h, c.p, c.a, c.t);
    if (at) {
      EXPECT_EQ(m.SetParameterValue(*at, c.value), 0);
    }
    EXPECT_EQ(at ? m.GetParameterValue(*at) : 0.0f, c.stored ? c.value : 0.0f)
        << c.h << ' ' << c.p << ' ' << c.a << ' ' << c.t;
  }
  // Type 30 lands in element 1 although type 28 is the first Gaussian term: the types of that
  // array are not consecutive.
  EXPECT_FLOAT_EQ(m.FindSample(THistogramNo(1), TPhaseNo(1))->GausDis[1], 0.3f);
  EXPECT_EQ(m.Phase(TPhaseNo(1))->Alpha.Degrees(), 81.5f);
  EXPECT_EQ(m.Phase(TPhaseNo(1))->Beta.Degrees(), 97.25f);
  EXPECT_EQ(m.Phase(TPhaseNo(1))->Gamma.Degrees(), 89.0f);
  EXPECT_FLOAT_EQ(m.Histogram(THistogramNo(1))->Background.Coefficients[0], 5);
  EXPECT_FLOAT_EQ(m.Histogram(THistogramNo(1))->ScatterFactors.Entry(TEntryNo(1))->FDoublePrime, 3.5f);
  // A phase value through a sample address reads the phase and is not set.
  const TParamAddress scaleOfSample = *ParamAddressOfNumbers(1, 1, 0, 1);  // the phase's scale
  EXPECT_FLOAT_EQ(m.GetParameterValue(scaleOfSample), 0.25f);
  // Writing through the sample address is ignored, so the scale keeps the 0.25 set at the start.
  // To change it a caller needs the address of the phase.
  m.SetParameterValue(scaleOfSample, 9);
  EXPECT_FLOAT_EQ(m.Phase(TPhaseNo(1))->Scale, 0.25f);
  // A sample address without its sample.
  m.DeleteSample(THistogramNo(1), TPhaseNo(1), TTestRemoval::Consent());
  EXPECT_EQ(m.GetParameterValue(SampleParam(THistogramNo(1), TPhaseNo(1), spU)), 0);
  // With the sample deleted the address is still well formed; setting it has to cope with the
  // missing object, as reading it does.
  m.SetParameterValue(SampleParam(THistogramNo(1), TPhaseNo(1), spU), 1);
}

TEST(ModelRoot, ResetKeepsSomeControlValues) {
  TRietveld m;
  RietclassBuild(m, 1, 1);
  m.Title = "x";
  // Strategy, FourierFile, Marquardt and MaxCode outlive Reset, whereas Cycles, IPC and AsymLimit
  // return to their defaults. The latter three are set to other values first, so that the return
  // to 30, 1 and 20 is visible.
  m.Strategy = 2;
  m.FourierFile = 5;
  m.Marquardt = 1.5f;
  m.MaxCode = 7;
  m.Cycles = 3;
  m.IPC = 0;
  m.AsymLimit = 1;
  m.Parameters.SetRefined(HistogramParam(THistogramNo(1), hpZero), true);
  // Besides the control values Reset empties the lists, including Refined; an entry left there
  // would refer to a histogram that is gone.
  m.Reset();
  EXPECT_EQ(m.Title, "A New refinement");
  EXPECT_EQ(m.HistogramCount(), 0);
  EXPECT_EQ(m.PhaseCount(), 0);
  EXPECT_TRUE(m.Samples.empty());
  EXPECT_EQ(m.RefinedCount(), 0);
  EXPECT_EQ(m.Cycles, 30);
  EXPECT_EQ(m.IPC, 1);
  EXPECT_FLOAT_EQ(m.AsymLimit, 20);
  EXPECT_EQ(m.Strategy, 2);
  EXPECT_EQ(m.FourierFile, 5);
  EXPECT_FLOAT_EQ(m.Marquardt, 1.5f);
  EXPECT_EQ(m.MaxCode, 7);
}

TEST(ModelRoot, ParameterNamesAreDecorated) {
  TRietveld m;
  RietclassBuild(m, 1, 1);
  TAtom a;
  a.Label = "  O1";
  m.Phase(TPhaseNo(1))->AddAtom(a);
  m.Histogram(THistogramNo(1))->ScatterFactors.AddNew()->Symbol = "FE  ";
  m.Parameters.SetRefined(AtomParam(TPhaseNo(1), TAtomNo(1), apY), true);
  m.Parameters.SetRefined(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime), true);
  // The constraint makes the histogram zero the third refined parameter, being its leader. The
  // sample U gets no entry in that list, yet IsRefined reports it, because a dependant counts as
  // refined.
  m.Parameters.AddConstraint(RietclassMember(HistogramParam(THistogramNo(1), hpZero)),
                             RietclassMember(SampleParam(THistogramNo(1), TPhaseNo(1), spU)));
  // The model completes the plain description with what only it knows: the label of the atom,
  // blanks included, or the symbol of the scattering entry. Parameters, constraints and members
  // are numbered from 1, and a number past the last gives an empty name.
  EXPECT_EQ(m.RefinedParameterName(1), "P  1: y (  O1)");
  EXPECT_EQ(m.RefinedParameterName(2), "H  1: f' :FE  ");
  EXPECT_EQ(m.RefinedParameterName(3), "H  1: Zero");
  EXPECT_EQ(m.RefinedParameterName(4), "");
  EXPECT_EQ(m.ConstraintMemberName(1, 1), "H  1: Zero");
  EXPECT_EQ(m.ConstraintMemberName(1, 2), "H  1: P  1: U");
  EXPECT_EQ(m.ConstraintMemberName(2, 1), "");
  EXPECT_TRUE(m.IsRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spU)));
  EXPECT_FALSE(m.IsRefined(SampleParam(THistogramNo(1), TPhaseNo(1), spV)));
}

TEST(ModelRoot, InputLineHints) {
  EXPECT_EQ(InputLineHint(1), "Title");
  EXPECT_EQ(InputLineHint(2, 7), "nhist, nphase, ...");
  EXPECT_EQ(InputLineHint(5), "Ncycle,damping,thetas,...");
  EXPECT_EQ(InputLineHint(0), "");
  EXPECT_EQ(InputLineHint(6), "");
}

}  // namespace

namespace {

TEST(Parameters, ResolveCodesNextToExistingConstraints) {
  // The constraint made beforehand keeps index 0, and the one resolved from the codes is appended
  // at index 1. Codes 21 and -21.5 share number 2, so zero leads with multiplier 1 and the
  // background term follows with -1.5. The two entries counted at the end are the leaders.
  TParameterList l;
  l.AddConstraint(RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(1), apX)),
                  RietclassMember(AtomParam(TPhaseNo(1), TAtomNo(2), apX), 2));
  l.AddParameter(HistogramParam(THistogramNo(1), hpZero), 21);
  l.AddParameter(HistogramParam(THistogramNo(1), hpBackground0), -21.5);
  l.AddParameter(AtomParam(TPhaseNo(1), TAtomNo(1), apX), 31);  // already refined as a first member: ignored
  l.Refined[0]->Number = 3;                                     // the existing leader, numbered as a file would
  l.ResolveCodes(5);
  ASSERT_EQ(l.ConstraintCount(), 2);
  EXPECT_TRUE(l.Constraints[1]->First.HasAddress(HistogramParam(THistogramNo(1), hpZero)));
  EXPECT_TRUE(l.Constraints[1]->Second.HasAddress(HistogramParam(THistogramNo(1), hpBackground0)));
  EXPECT_FLOAT_EQ(l.Constraints[1]->Second.Multiplier, -1.5f);
  EXPECT_EQ(l.ParameterCount(), 2);
}

}  // namespace
