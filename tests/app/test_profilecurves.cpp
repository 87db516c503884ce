// The FWHM and mixing curves of the sample window against the engine's peaks, for every profile.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/editors/peakwidthwindow.h"
#include "app/editors/samplewindow.h"
#include "core/pattern.h"
#include "modelpagetest.h"

namespace {

class ProfileCurves : public modelpagetest::ModelPageTest {
protected:
  void TearDown() override {
    Form.reset();
    delete FormPeak.Made();
    ModelPageTest::TearDown();
  }
  std::unique_ptr<TFormSample> Form;
};

// Width terms that each count in the curve (no term cancels another, so the
// comparison measures the arithmetic, not a cancellation).
struct TTerms {
  const char *U, *V, *W, *Gam0, *Gam1, *Gam2;
};
TTerms TermsOf(const TProfileInfo& row) {
  // The window's time-of-flight term is Gam0 alone; the engine adds Gam1 d
  // and Gam2 d^2, left at 0 here.
  if (row.Width == TWidthModel::TimeOfFlight) return {"40", "30", "5", "3", "0", "0"};
  switch (row.Peak) {
    case TPeakKind::PseudoVoigt: return {"0.02", "-0.01", "0.01", "0.3", "0.004", "0.00001"};
    case TPeakKind::PearsonVII: return {"0.02", "-0.01", "0.01", "1.2", "0.01", "0.00001"};
    case TPeakKind::Voigt: return {"0.02", "-0.01", "0.01", "0.02", "0.05", "0"};
  }
  return {};
}

// The window plots in float and the engine computes in double from the same
// stored floats, the window's angle being the peak position rounded to float:
// the curves differ by the roundings of the window's float chain (about twenty
// operations, tangent, arctangent and the fifth root among them), which come
// to about one float epsilon (1.2e-7) of the value here. 8 epsilons (9.5e-7)
// leave room for another compiler's roundings; a wrong term, coefficient or
// width argument on either side is far larger.
constexpr double Bound = 8 * std::numeric_limits<float>::epsilon();

TEST_F(ProfileCurves, TheWindowsWidthAndMixingCurvesAreTheEnginesForEveryProfile) {
  for (const TProfileInfo& row : ProfileRows) {
    SCOPED_TRACE(row.Caption);
    const bool tof = row.Width == TWidthModel::TimeOfFlight;
    Load(tof ? "tof.inp" : "xray-cw.inp");
    THistogram& h = *Model->Histogram(THistogramNo(1));
    // The window knows no zero shift, displacement or second time-of-flight term.
    h.Zero = 0;
    h.HasDisplacement = 0;
    if (tof) h.Wavelength2 = 0;
    Model->FindSample(THistogramNo(1), TPhaseNo(1))->BroadeningModel = bmNone;
    FormPeak.StandIn(new TFormPeak(nullptr));
    Form = std::make_unique<TFormSample>(nullptr);
    Form->ShowFor(h);
    Form->ProfileComboBox->UserSelected(ProfileRow(row.Profile));
    const TTerms terms = TermsOf(row);
    Form->UEdit->SetText(terms.U);
    Form->VEdit->SetText(terms.V);
    Form->WEdit->SetText(terms.W);
    Form->L1Edit->SetText(terms.Gam0);
    Form->L2Edit->SetText(terms.Gam1);
    Form->L3Edit->SetText(terms.Gam2);
    ASSERT_TRUE(Form->SaveSample());
    ASSERT_EQ(h.Profile, row.Profile);

    TPattern pattern(*Model);
    THistogramData data;
    data.Calculation = true;
    for (int i = 0; i <= 1000; ++i) data.X.push_back(h.Start.Value() + (h.Stop.Value() - h.Start.Value()) * i / 1000.0);
    pattern.SetData(THistogramNo(1), std::move(data));
    ASSERT_EQ(pattern.Prepare(), zeNone);
    const TReflectionList& reflections = pattern.Views(THistogramNo(1))[0].Reflections;
    ASSERT_GE(reflections.size(), 3u);
    // The first, a middle and the last reflection.
    for (const std::size_t k : {std::size_t{0}, reflections.size() / 2, reflections.size() - 1}) {
      const std::vector<TPeak> peaks =
          pattern.Peaks(THistogramNo(1), pattern.Views(THistogramNo(1))[0], reflections[TReflectionIndex(k)]);
      ASSERT_FALSE(peaks.empty());
      const TPeak& peak = peaks[0];
      SCOPED_TRACE(peak.Position);
      // The window's curve starts at the histogram's start: put it on the peak.
      h.Start = THistogramX(static_cast<float>(peak.Position));
      h.Stop = THistogramX(h.Start.Value() + 1);
      Form->Button4Click(Form.get());
      ASSERT_GT(FormPeak->Series1->Count(), 0);
      const double fwhm = FormPeak->Series1->YValues()->GetValue(0);
      const double mixing = FormPeak->Series3->YValues()->GetValue(0);
      const double engineMixing = row.Peak == TPeakKind::PearsonVII ? peak.Shape.M : peak.Shape.Eta;
      EXPECT_NEAR(fwhm, peak.Shape.H, Bound * peak.Shape.H);
      EXPECT_NEAR(mixing, engineMixing, Bound * std::fabs(engineMixing));
    }
    Form.reset();
    delete FormPeak.Made();
  }
}

}  // namespace
