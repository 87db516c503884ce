// The refinement's group, derivative step and sign of each kind and type of value.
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

TEST(ParamConstants, EachKindsGroupStepAndSign) {
  const THistogramNo h(1);
  const TPhaseNo p(1);
  struct TCase {
    TParamAddress Address;
    double Value;
    bool TimeOfFlight;
    int Group;
    double Step;
    bool StaysPositive;  // in a histogram of that kind
  };
  const TCase cases[] = {
      {HistogramParam(h, hpZero), 0, false, 3, 1e-4, false},
      {HistogramParam(h, hpZero), 0, true, 3, 1e-2, false},    // microseconds
      {HistogramParam(h, hpZero), 50, false, 3, 5e-3, false},  // a part of a large value
      {HistogramParam(h, Offset(hpBackground0, 7)), 0, true, 3, 1e-3, false},
      {HistogramParam(h, hpScale), 0, false, 3, 1e-8, true},
      {HistogramParam(h, hpWavelength2), 0, false, 3, 1e-6, false},
      {PhaseParam(p, ppScale), 1e-7, false, 3, 1e-10, true},
      {PhaseParam(p, ppIsoThermal), 0, false, 3, 1e-3, false},
      {PhaseParam(p, ppC), 0, true, 3, 1e-5, true},
      {PhaseParam(p, ppGamma), 0, false, 3, 1e-3, false},
      {AtomParam(p, TAtomNo(1), apZ), 0, false, 1, 1e-4, false},
      {AtomParam(p, TAtomNo(1), apN), 0, false, 1, 1e-3, false},
      {AtomParam(p, TAtomNo(2), apB13), 0, true, 2, 1e-5, false},
      {SampleParam(h, p, spU), 0, false, 4, 1e-5, false},
      {SampleParam(h, p, spU), 0, true, 4, 1e-3, true},
      {SampleParam(h, p, spPO), 0, false, 3, 1e-5, true},
      {SampleParam(h, p, spTOFBeta2), 0, true, 4, 1e-3, false},
      {PhaseParam(p, ppA), 0, false, 3, 1e-5, true},
      {PhaseParam(p, ppAlpha), 0, false, 3, 1e-3, false},
      {SampleParam(h, p, spW), 0, false, 4, 1e-5, false},  // a Gaussian width may pass zero
      {SampleParam(h, p, spW), 0, true, 4, 1e-3, true},    // the square of one may not
      {SampleParam(h, p, spTOFAlpha1), 0, false, 4, 1e-5, true},
      {SampleParam(h, p, spTOFBeta1), 0, true, 4, 1e-3, true},
      {SampleParam(h, p, spTOFAlpha2), 0, true, 4, 1e-3, false},
      {SampleParam(h, p, spLorDis3), 0, false, 4, 1e-5, false},
      // A phase's cell length through a sample address: the sample's step,
      // and no bound.
      {*ParamAddressOfNumbers(1, 1, 0, 6), 0, false, 3, 1e-5, false},
      {*ParamAddressOfNumbers(1, 1, 0, 6), 0, true, 3, 1e-3, false},
      {ScatterParam(h, TEntryNo(1), scFDoublePrime), 0, false, 3, 1e-3, false},
  };
  for (const TCase& c : cases) {
    const TAddressNumbers at = c.Address.Numbers();
    SCOPED_TRACE(testing::Message() << at.H << " " << at.P << " " << at.A << " " << at.T);
    const TParamConstants* constants = ParamConstantsOf(c.Address);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->Group, c.Group);
    EXPECT_DOUBLE_EQ(constants->StepAt(c.Value, c.TimeOfFlight), c.Step);
    EXPECT_EQ(constants->MustStayPositive(c.TimeOfFlight), c.StaysPositive);
  }
}

TEST(ParamConstants, AnAddressOfNoValueHasNoRow) { EXPECT_EQ(ParamConstantsOf(TParamAddress()), nullptr); }
