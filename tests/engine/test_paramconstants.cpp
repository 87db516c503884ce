// The refinement's group and derivative step of each kind and type of value.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "enginetest.h"

namespace {

// Corundum's model with a scattering entry: a histogram, a phase with
// atoms, their sample and an entry, so that every kind of address names a
// value.
void ReadModelOfEveryKind(TRietveld& model) {
  ASSERT_TRUE(ReadModel(model, ExampleFile("corundum.inp")));
  ASSERT_NE(model.Histogram(THistogramNo(1)), nullptr);
  model.Histogram(THistogramNo(1))->ScatterFactors.AddNew()->Symbol = "AL";
}

}  // namespace

// Every four numbers that name a value of the model, of whatever kind and
// type, find their row.
TEST(ParamConstants, EveryValueOfTheModelHasItsRow) {
  TRietveld model;
  ReadModelOfEveryKind(model);
  // Past the last type of every kind, and past the scattering selectors.
  const int past =
      std::max({int(TParamRange<THistogramParam>::Last), int(TParamRange<TPhaseParam>::Last),
                int(TParamRange<TAtomParam>::Last), int(TParamRange<TSampleParam>::Last), int(scFDoublePrime)}) +
      2;
  std::array<int, pkInvalid> values{};
  for (const int h : {0, 1})
    for (const int p : {0, 1, ScatterPhase})
      for (int a = 0; a < past; ++a)
        for (int t = 0; t < past; ++t) {
          const std::optional<TParamAddress> address = ParamAddressOfNumbers(h, p, a, t);
          if (!address || model.ValuePtr(*address, TValueAccess::Read) == nullptr) continue;
          ++values[static_cast<std::size_t>(address->Kind())];
          EXPECT_NE(ParamConstantsOf(*address), nullptr) << h << " " << p << " " << a << " " << t;
        }
  for (int kind = 0; kind < pkInvalid; ++kind) EXPECT_GT(values[static_cast<std::size_t>(kind)], 0) << kind;
}

TEST(ParamConstants, EachKindsGroupAndStep) {
  const THistogramNo h(1);
  const TPhaseNo p(1);
  struct TCase {
    TParamAddress Address;
    double Value;
    bool TimeOfFlight;
    int Group;
    double Step;
  };
  const TCase cases[] = {
      {HistogramParam(h, hpZero), 0, false, 3, 1e-4},
      {HistogramParam(h, hpZero), 0, true, 3, 1e-2},    // microseconds
      {HistogramParam(h, hpZero), 50, false, 3, 5e-3},  // a part of a large value
      {HistogramParam(h, Offset(hpBackground0, 7)), 0, true, 3, 1e-3},
      {HistogramParam(h, hpScale), 0, false, 3, 1e-8},
      {HistogramParam(h, hpWavelength2), 0, false, 3, 1e-6},
      {PhaseParam(p, ppScale), 1e-7, false, 3, 1e-10},
      {PhaseParam(p, ppIsoThermal), 0, false, 3, 1e-3},
      {PhaseParam(p, ppC), 0, true, 3, 1e-5},
      {PhaseParam(p, ppGamma), 0, false, 3, 1e-3},
      {AtomParam(p, TAtomNo(1), apZ), 0, false, 1, 1e-4},
      {AtomParam(p, TAtomNo(1), apN), 0, false, 1, 1e-3},
      {AtomParam(p, TAtomNo(2), apB13), 0, true, 2, 1e-5},
      {SampleParam(h, p, spU), 0, false, 4, 1e-5},
      {SampleParam(h, p, spU), 0, true, 4, 1e-3},
      {SampleParam(h, p, spPO), 0, false, 3, 1e-5},
      {SampleParam(h, p, spTOFBeta2), 0, true, 4, 1e-3},
      {SampleParam(h, p, spLorDis3), 0, false, 4, 1e-5},
      // A phase's cell length through a sample address: the sample's step.
      {*ParamAddressOfNumbers(1, 1, 0, 6), 0, false, 3, 1e-5},
      {*ParamAddressOfNumbers(1, 1, 0, 6), 0, true, 3, 1e-3},
      {ScatterParam(h, TEntryNo(1), scFDoublePrime), 0, false, 3, 1e-3},
  };
  for (const TCase& c : cases) {
    const TAddressNumbers at = c.Address.Numbers();
    SCOPED_TRACE(testing::Message() << at.H << " " << at.P << " " << at.A << " " << at.T);
    const TParamConstants* constants = ParamConstantsOf(c.Address);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->Group, c.Group);
    EXPECT_DOUBLE_EQ(constants->StepAt(c.Value, c.TimeOfFlight), c.Step);
  }
}

TEST(ParamConstants, AnAddressOfNoValueHasNoRow) { EXPECT_EQ(ParamConstantsOf(TParamAddress()), nullptr); }
