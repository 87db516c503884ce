// Tests of the incident-spectrum dialog: its plot, overflowing points, OK, Return and Esc.
#include <gtest/gtest.h>

#include <cmath>

#include "app/editors/sourcespectrum.h"
#include "modelchanged.h"
#include "modelpagetest.h"
#include "support/typedtext.h"

namespace {

using modelpagetest::ExpectGoldenText;

class SpectrumTest : public modelpagetest::ModelPageTest {
protected:
  TFormSpectrum& Open() {
    Before = Load("tof.inp");
    Form = std::make_unique<TFormSpectrum>(nullptr);
    Form->SetTag(1);
    Form->FormShow(Form.get());
    return *Form;
  }
  void Type(const std::array<const char*, 9>& values) {
    for (int i = 0; i < 9; ++i) Form->Edits[i]->SetText(values[i]);
    Form->PlotSpectrum();
  }
  void TearDown() override {
    Form.reset();
    ModelPageTest::TearDown();
  }
  std::unique_ptr<TFormSpectrum> Form;
  std::string Before;
};

TEST_F(SpectrumTest, ShowsTheCoefficientsAndPlotsAHundredPointsAboveTheStart) {
  TFormSpectrum& f = Open();
  THistogram& h = *Model->Histogram(THistogramNo(1));
  EXPECT_EQ(f.Edits[0]->Text(), typedtext::Shown("1.25"));
  EXPECT_EQ(f.Edits[2]->Text(), "2500");
  ASSERT_EQ(f.Series1->Count(), 100);
  EXPECT_NEAR(f.Series1->XValues()->GetValue(99), h.Stop.Value(), 1e-2);
  // All coefficients 0: a flat line at 0; a range from 0 has no point at 0.
  h.Start = THistogramX(0);
  h.Stop = THistogramX(2000);
  Type({"0", "0", "0", "0", "0", "0", "0", "0", "0"});
  ASSERT_EQ(f.Series1->Count(), 100);
  EXPECT_EQ(f.Series1->XValues()->GetValue(0), 20);
  EXPECT_EQ(f.Series1->YValues()->MinValue(), 0);
  EXPECT_EQ(f.Series1->YValues()->MaxValue(), 0);
  // a1 = 1 alone: 1 / lambda^5, lambda = t / 1000.
  Type({"0", "1", "0", "0", "0", "0", "0", "0", "0"});
  EXPECT_NEAR(f.Series1->YValues()->GetValue(0), 1 / std::pow(0.02, 5), 1e-3);
  EXPECT_NEAR(f.Series1->YValues()->GetValue(49), 1.0, 1e-9);
}

TEST_F(SpectrumTest, PointsThatOverflowAreLeftOut) {
  TFormSpectrum& f = Open();
  THistogram& h = *Model->Histogram(THistogramNo(1));
  h.Start = THistogramX(0);
  h.Stop = THistogramX(2000);
  // exp(1000 lambda^2) overflows beyond t = 842.
  Type({"0", "0", "0", "1", "-1000", "0", "0", "0", "0"});
  ASSERT_EQ(f.Series1->Count(), 42);
  for (int i = 0; i < f.Series1->Count(); ++i)
    EXPECT_TRUE(std::isfinite(f.Series1->YValues()->GetValue(TPointIndex::OfSeries(i))));
}

TEST_F(SpectrumTest, OkStoresTheCoefficientsAndRefusesOneThatDoesNotConvert) {
  TFormSpectrum& f = Open();
  f.Edits[4]->SetText("1.5e");
  {
    TDialogResponder answers;
    f.ButtonOKClick(&f);
    EXPECT_EQ(answers.Last().Text, "\"1.5e\" in a4 is not a number.");
  }
  EXPECT_EQ(f.ModalResult(), mrNone);
  EXPECT_EQ(Written(), Before);
  f.Edits[4]->SetText("2.25");
  f.ButtonOKClick(&f);
  EXPECT_EQ(f.ModalResult(), mrOk);
  EXPECT_FLOAT_EQ(Model->Histogram(THistogramNo(1))->IncidentSpectrum.Spectrum[5], 2.25f);
  EXPECT_TRUE(ModelChanged);
  ExpectGoldenText(Written(), "spectrum.inp");
}

// Return in a coefficient replots the curve from the texts typed and keeps
// the dialog open with the model untouched; so does leaving the edit. Esc is
// Cancel.
TEST_F(SpectrumTest, ReturnInACoefficientReplotsAndEscIsCancel) {
  TFormSpectrum& f = Open();
  THistogram& h = *Model->Histogram(THistogramNo(1));
  h.Start = THistogramX(0);
  h.Stop = THistogramX(2000);
  ModelChangedForTests = false;  // the model as the dialog finds it
  f.Show();
  struct Case {
    int Edit;
    const char* Text;
    double FirstY;  // at t = 20, lambda = 0.02
  } cases[] = {
      {0, "3", 3},                              // a0 alone
      {1, "1", 3 + 1 / std::pow(0.02, 5)},      // a1 / lambda^5 with a2 = 0
      {3, "2", 3 + 1 / std::pow(0.02, 5) + 2},  // a3 exp(-a4 lambda^2), a4 = 0
  };
  for (int i = 0; i < 9; ++i) f.Edits[i]->SetText("0");
  f.PlotSpectrum();
  const std::array<float, 10> before = h.IncidentSpectrum.Spectrum;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Edit);
    f.SetActiveControl(f.Edits[c.Edit]);
    f.Edits[c.Edit]->SetText(c.Text);
    guitest::Key(f.Edits[c.Edit], VK_RETURN, "\r");
    EXPECT_EQ(f.ModalResult(), mrNone);
    ASSERT_EQ(f.Series1->Count(), 100);
    EXPECT_NEAR(f.Series1->YValues()->GetValue(0), c.FirstY, 1e-3);
  }
  // Leaving an edit replots too.
  f.SetActiveControl(f.Edits[0]);
  f.Edits[0]->SetText("5");
  f.SetActiveControl(f.Edits[1]);
  EXPECT_NEAR(f.Series1->YValues()->GetValue(0), 5 + 1 / std::pow(0.02, 5) + 2, 1e-3);
  EXPECT_EQ(h.IncidentSpectrum.Spectrum, before);
  EXPECT_FALSE(ModelChanged);
  guitest::Key(f.Edits[1], VK_ESCAPE, "\x1b");
  EXPECT_EQ(f.ModalResult(), mrCancel);
}

}  // namespace
