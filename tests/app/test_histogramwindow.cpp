// Tests of the histograms window: background terms and points, kinds, digits shown, and saving a page.
#include <gtest/gtest.h>

#include "app/editors/gridcells.h"
#include "app/editors/histogramwindow.h"
#include "modelchanged.h"
#include "modelpagetest.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/typednumber.h"
#include "support/typedtext.h"
#include "toolbar/items.h"

namespace {

using modelpagetest::ExpectGoldenText;
using typedtext::Shown;

class HistogramWindowTest : public modelpagetest::ModelPageTest {
protected:
  void SetUp() override {
    ModelPageTest::SetUp();
    Instruments[2].Title = "Neutron bank";
    Instruments[2].Radiation = 2;
    Instruments[2].Start = 1000;
    Instruments[2].Step = 5;
    Instruments[2].Stop = 20000;
    Instruments[2].Wave1 = 7476.2;
    Instruments[2].Wave2 = -1.5;
  }
  void TearDown() override {
    Form.reset();
    Instruments[2] = {};
    ModelPageTest::TearDown();
  }
  THistogramForm& Open(const std::string& example) {
    Before = Load(example);
    Form = std::make_unique<THistogramForm>(nullptr);
    Form->Show();
    return *Form;
  }
  void ClickTab(int index) {
    const TRect r = Form->TabControl1->TabRect(index);
    guitest::Click(Form->TabControl1, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  std::string Cell(TPlusStringGrid* g, int c, int r) { return GridCell(g, c, r); }

  std::unique_ptr<THistogramForm> Form;
  std::string Before;
};

TEST_F(HistogramWindowTest, PolynomialTermsPutBMinus1FirstAndSaveItAsTheLastCoefficient) {
  THistogramForm& f = Open("xray-cw.inp");
  EXPECT_EQ(f.BackgroundComboBox->ItemIndex(), 0);
  f.cbBackTerms->SetItemIndex(1);
  f.cbBackTermsChange(&f);
  ASSERT_EQ(GridRowCount(f.BackGrid), 13);
  EXPECT_EQ(Cell(f.BackGrid, 0, 1), "B-1");
  for (int r = 2; r <= 12; ++r) EXPECT_EQ(Cell(f.BackGrid, 0, r), "B" + std::to_string(r - 2));
  // The rows added show the model's coefficients.
  EXPECT_EQ(Cell(f.BackGrid, 1, 12), "0");
  TypeIntoGridCell(f.BackGrid, 1, 1, "7.5");
  SetGridCheck(f.BackGrid, 2, 1, true);
  TypeIntoGridCell(f.BackGrid, 1, 2, "120");
  EXPECT_TRUE(f.Dirty());
  f.ButtonOKClick(&f);
  EXPECT_FALSE(f.Visible());
  THistogram* h = Model->Histogram(THistogramNo(1));
  EXPECT_EQ(Model->BackTerms, 1);
  EXPECT_FLOAT_EQ(h->Background.Coefficients[11], 7.5f);  // coefficient 12
  EXPECT_FLOAT_EQ(h->Background.Coefficients[0], 120);    // row 2 is B0, coefficient 1
  EXPECT_TRUE(Model->IsRefined(HistogramParam(THistogramNo(1), Offset(hpBackground0, 11))));
  EXPECT_TRUE(ModelChanged);
  ExpectGoldenText(Written(), "histogram_terms.inp");
}

TEST_F(HistogramWindowTest, BackgroundsWithoutCoefficientsSwitchOffTheirRefinement) {
  for (int item : {7, 8, 9}) {
    THistogramForm& f = Open("xray-cw.inp");
    ASSERT_TRUE(Model->IsRefined(HistogramParam(THistogramNo(1), hpBackground0)));
    f.BackgroundComboBox->UserSelected(item);
    ASSERT_TRUE(f.SaveHistogram());
    EXPECT_EQ(Model->Histogram(THistogramNo(1))->Background.Kind, THistogramForm::BackgroundCode(item));
    for (const auto t : ParamTypes(hpBackground0, hpBackground23))
      EXPECT_FALSE(Model->IsRefined(HistogramParam(THistogramNo(1), t))) << "item " << item << " type " << t;
  }
}

// Choosing user points for a histogram without points gives it the two end
// points at once; the background kind and typed points wait for the save.
TEST_F(HistogramWindowTest, UserPointsGiveAHistogramWithoutPointsTheEndPointsAtOnce) {
  THistogramForm& f = Open("xray-cw.inp");
  THistogram* h = Model->Histogram(THistogramNo(1));
  ModelChangedForTests = false;
  f.BackgroundComboBox->UserSelected(8);
  EXPECT_TRUE(GridControl(f.IntBackGrid)->Visible());
  EXPECT_FALSE(GridControl(f.BackGrid)->Visible());
  EXPECT_EQ(Cell(f.IntBackGrid, 1, 0), "x value");
  EXPECT_EQ(TrimText(Cell(f.IntBackGrid, 1, 1)), Shown("10.00000"));
  EXPECT_EQ(TrimText(Cell(f.IntBackGrid, 1, 2)), Shown("90.00000"));
  ASSERT_EQ(h->Background.PointCount(), 2);
  EXPECT_FLOAT_EQ(h->Background.Points.GetX(0), h->Start.Value());
  EXPECT_FLOAT_EQ(h->Background.Points.GetX(1), h->Stop.Value());
  EXPECT_EQ(h->Background.Kind, bkPolynomial);
  // The file holds points only with their kind, which waits for the save.
  EXPECT_FALSE(ModelChanged);
  // Cancel leaves the kind as it was.
  f.ButtonCancelClick(&f);
  EXPECT_EQ(h->Background.Kind, bkPolynomial);
  // Saved, with a third point typed.
  f.Show();
  f.BackgroundComboBox->UserSelected(8);
  TypeIntoGridCell(f.IntBackGrid, 1, 3, "50");
  TypeIntoGridCell(f.IntBackGrid, 2, 3, "12.5");
  f.ButtonOKClick(&f);
  ASSERT_EQ(h->Background.PointCount(), 3);
  EXPECT_FLOAT_EQ(h->Background.Points.GetY(2), 12.5f);
  EXPECT_TRUE(ModelChanged);
  ExpectGoldenText(Written(), "histogram_points.inp");
}

TEST_F(HistogramWindowTest, KindsRelabelTheInstrumentRowsAndHistogramOneHasAFixedScale) {
  THistogramForm& f = Open("xray-cw.inp");
  EXPECT_EQ(f.HistogramSCaleEdit->Text(), Shown("1.0"));
  EXPECT_FALSE(f.HistogramSCaleEdit->Enabled());
  EXPECT_FALSE(f.HistogramScaleCheckBox->Enabled());
  EXPECT_EQ(f.LabelWave1->Caption(), "Wavelength 1:");
  EXPECT_FALSE(f.ButtonSpec->Enabled());
  EXPECT_TRUE(f.PolEdit->Visible());
  f.cbType->UserSelected(2);  // Neutron TOF
  EXPECT_EQ(f.LabelWave1->Caption(), "Difc:");
  EXPECT_EQ(f.LabelWave2->Caption(), "Difa:");
  EXPECT_TRUE(f.CheckBoxWave2->Visible());
  EXPECT_FALSE(f.RatioEdit->Visible());
  EXPECT_TRUE(f.ButtonSpec->Enabled());
  EXPECT_FALSE(f.PolEdit->Visible());
  EXPECT_TRUE(f.Dirty());
  f.cbType->UserSelected(3);  // energy dispersive
  EXPECT_EQ(f.LabelWave1->Caption(), "Det. Angle:");
  EXPECT_FALSE(f.Wave2Edit->Visible());
  EXPECT_FALSE(f.ButtonSpec->Enabled());
  // The ratio of two wavelengths: the constant-wavelength kinds only.
  EXPECT_FALSE(f.RatioEdit->Visible());
  f.cbType->UserSelected(1);  // Neutron CW
  EXPECT_TRUE(f.RatioEdit->Visible());
  EXPECT_FALSE(f.PolEdit->Visible());
}

// The peak base width and the weighting show three significant digits and
// an exponent of as few digits as it needs.
TEST_F(HistogramWindowTest, PeakWidthAndWeightingShowThreeDigits) {
  THistogramForm& f = Open("xray-cw.inp");
  struct TCase {
    float Width, Weighting;
    const char *WidthText, *WeightingText;
  };
  const TCase cases[] = {{8, 1, "8", "1"},
                         {12.345f, 1.23456f, "12.3", "1.23"},
                         {2500, 0.00001f, "2.5E3", "1E-5"},
                         {0.5f, 1234567, "0.5", "1.23E6"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.WidthText);
    Model->Histogram(THistogramNo(1))->BaseWidth = c.Width;
    Model->Histogram(THistogramNo(1))->Weighting = c.Weighting;
    f.UpdateHistogram();
    EXPECT_EQ(f.BWEdit->Text(), Shown(c.WidthText));
    EXPECT_EQ(f.EditWEIDS->Text(), Shown(c.WeightingText));
  }
}

// The coefficient grid shows general format, precision 7, with six exponent
// digits asked for (the format writes four at most), on every way it is
// filled: the page shown, another background chosen (precision 5), and rows
// that come with more terms. What it shows saves back to the same value.
TEST_F(HistogramWindowTest, TheCoefficientGridShowsGeneralFormatWithSixExponentDigits) {
  THistogramForm& f = Open("xray-cw.inp");
  THistogram* h = Model->Histogram(THistogramNo(1));
  struct TCase {
    float Value;
    const char *Shown, *ShownAtPrecision5;
  };
  const TCase cases[] = {{100, "100", "100"},
                         {0, "0", "0"},
                         {1.5e-5f, "1.5E-0005", "1.5E-0005"},
                         {-2.5e-10f, "-2.5E-0010", "-2.5E-0010"},
                         {12345678, "1.234568E0007", "1.2346E0007"},
                         {0.123456789f, "0.1234568", "0.12346"},
                         {-98765.4321f, "-98765.43", "-98765"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shown);
    h->Background.Kind = bkPolynomial;
    Model->BackTerms = 0;
    h->Background.Coefficients.fill(c.Value);
    // The page shown: row 2 holds coefficient 1 (B0).
    f.UpdateHistogram();
    EXPECT_EQ(Cell(f.BackGrid, 1, 2), Shown(c.Shown));
    ASSERT_TRUE(f.SaveHistogram());
    EXPECT_FLOAT_EQ(h->Background.Coefficients[0], c.Value) << "saved back";
    // More terms: the rows added show the model's coefficients.
    f.cbBackTerms->SetItemIndex(1);
    f.cbBackTermsChange(&f);
    EXPECT_EQ(Cell(f.BackGrid, 1, 8), Shown(c.Shown));
    // Another background chosen.
    f.BackgroundComboBox->UserSelected(1);
    EXPECT_EQ(Cell(f.BackGrid, 1, 1), Shown(c.ShownAtPrecision5));
    f.ButtonCancelClick(&f);
    f.Show();
  }
}

TEST_F(HistogramWindowTest, AConfirmedPageChangeSavesAndNoOrCancelLeaveTheModelAsItWas) {
  THistogramForm& f = Open("xray-cw.inp");
  Model->NewHistogram();
  f.UpdateForm();
  Before = Written();
  struct Case {
    int answer;
    bool moves, saved;
  };
  for (const Case c : {Case{mrNo, true, false}, Case{mrCancel, false, false}, Case{mrYes, true, true}}) {
    f.UpdateForm();
    f.ZeroEdit->SetText("0.125");
    f.CheckBoxZero->SetChecked(true);
    TDialogResponder answers;
    answers.Answer(c.answer);
    ClickTab(1);
    EXPECT_EQ(answers.Last().Text, "Keep Changes?");
    EXPECT_EQ(f.Shown(), c.moves ? 2 : 1) << c.answer;
    if (!c.saved) {
      EXPECT_EQ(Written(), Before) << c.answer;
    }
  }
  EXPECT_FLOAT_EQ(Model->Histogram(THistogramNo(1))->Zero, 0.125f);
  EXPECT_TRUE(Model->IsRefined(HistogramParam(THistogramNo(1), hpZero)));
  ExpectGoldenText(Written(), "histogram_zero.inp");
}

TEST_F(HistogramWindowTest, AValueThatDoesNotConvertIsRefusedNamingItsFieldAndNothingIsSaved) {
  THistogramForm& f = Open("xray-cw.inp");
  f.ThetaMaxEdit->SetText("85");
  f.ZeroEdit->SetText("8.48a");
  TDialogResponder answers;
  f.ButtonOKClick(&f);
  EXPECT_TRUE(f.Visible());
  ASSERT_EQ(answers.Count(), 1u);
  EXPECT_EQ(answers.Last().Text, "\"8.48a\" in Zero is not a number.");
  EXPECT_EQ(Written(), Before);
  // A cell likewise, and an empty edit.
  f.ZeroEdit->SetText("0");
  TypeIntoGridCell(f.ExcludedGrid, 1, 1, "12..5");
  TypeIntoGridCell(f.ExcludedGrid, 2, 1, "20");
  EXPECT_FALSE(f.SaveHistogram());
  EXPECT_EQ(answers.Last().Text, "\"12..5\" in Excluded region 1 Start is not a number.");
  TypeIntoGridCell(f.ExcludedGrid, 1, 1, "12.5");
  f.BWEdit->SetText("");
  EXPECT_FALSE(f.SaveHistogram());
  EXPECT_EQ(answers.Last().Text, "Please enter a number for Peak Width.");
  EXPECT_EQ(Written(), Before);
}

// A range whose Min lies above its Max is refused at OK, where it was taken
// without a word; the page keeps what was typed.
TEST_F(HistogramWindowTest, ARangeWhoseMinLiesAboveItsMaxIsRefused) {
  THistogramForm& f = Open("xray-cw.inp");
  f.ThetaMinEdit->SetText("90");
  f.ThetaMaxEdit->SetText(std::string("1") + DesktopDecimalSeparator() + "5e1");
  TDialogResponder answers;
  f.ButtonOKClick(&f);
  EXPECT_TRUE(f.Visible());
  ASSERT_EQ(answers.Count(), 1u);
  EXPECT_EQ(answers.Last().Text, "Min (90) lies above Max (15) in histogram 1: the range runs from Min up to Max.");
  EXPECT_EQ(f.ThetaMinEdit->Text(), "90");
  EXPECT_EQ(Written(), Before);
  f.ThetaMaxEdit->SetText("150");
  f.ButtonOKClick(&f);
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Start.Value(), 90);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Stop.Value(), 150);
}

// A time-of-flight histogram made X-ray keeps no neutron scattering length as
// a form factor (the input file could not hold it, and Start said only that
// its coefficient 3 was 0): OK asks to delete them; No saves nothing.
TEST_F(HistogramWindowTest, AHistogramThatChangesRadiationAsksToDeleteItsScatteringFactors) {
  THistogramForm& f = Open("tof.inp");
  ASSERT_EQ(Model->Histogram(THistogramNo(1))->ScatterFactors.Count(), 1);
  Model->Parameters.SetRefined(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime), true);
  Before = Written();
  f.cbType->UserSelected(0);
  f.Wave1Edit->SetText("1.5406");
  const std::string asked =
      "Histogram 1 holds scattering factors made for Neutron TOF (SR); as X-ray CW it cannot use them. Delete them, so "
      "that the element tables give its scattering factors? (Form Factors can add others afterwards.)";
  TDialogResponder answers;
  answers.Answer(mrNo);
  f.ButtonOKClick(&f);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{asked});
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(Written(), Before);
  answers.Answer(mrYes);
  f.ButtonOKClick(&f);
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->Job, jobXrayData);
  EXPECT_EQ(Model->Histogram(THistogramNo(1))->ScatterFactors.Count(), 0);
  EXPECT_FALSE(Model->IsRefined(ScatterParam(THistogramNo(1), TEntryNo(1), scFPrime)));
  EXPECT_NO_THROW(Written()) << "the model can be written again";
}

TEST_F(HistogramWindowTest, ExcludedRowsAreStoredOrderedAndEqualLimitsSkipped) {
  THistogramForm& f = Open("xray-cw.inp");
  TypeIntoGridCell(f.ExcludedGrid, 1, 1, "30");
  TypeIntoGridCell(f.ExcludedGrid, 2, 1, "25");
  TypeIntoGridCell(f.ExcludedGrid, 1, 2, "40");
  TypeIntoGridCell(f.ExcludedGrid, 2, 2, "40");
  TypeIntoGridCell(f.ExcludedGrid, 1, 4, "60");
  TypeIntoGridCell(f.ExcludedGrid, 2, 4, "62");
  ASSERT_TRUE(f.SaveHistogram());
  const TExcluded& e = Model->Histogram(THistogramNo(1))->Excluded;
  ASSERT_EQ(e.Count(), 2);
  EXPECT_FLOAT_EQ(e.Regions.GetX(0), 25);
  EXPECT_FLOAT_EQ(e.Regions.GetY(0), 30);
  EXPECT_FLOAT_EQ(e.Regions.GetX(1), 60);
}

TEST_F(HistogramWindowTest, PresetsCopyPasteNewAndDeleteFromThePopupMenu) {
  THistogramForm& f = Open("xray-cw.inp");
  ASSERT_EQ(f.UseInstrument1->Count(), InstrumentCount);
  EXPECT_EQ(f.UseInstrument1->Items(1)->Caption(), "Neutron bank");
  f.UseInstrument1->Items(1)->Click();
  EXPECT_EQ(f.cbType->ItemIndex(), 2);
  EXPECT_EQ(f.ThetaMaxEdit->Text(), "20000");
  EXPECT_EQ(f.Wave1Edit->Text(), Shown("7476.2"));
  // Copy carries no step and no vary state to another histogram.
  f.ThetaStepEdit->SetText("0.5");
  f.CheckBoxZero->SetChecked(true);
  f.Copy1->Click();
  f.NewHistogram1->Click();
  EXPECT_EQ(Model->HistogramCount(), 2);
  ASSERT_EQ(f.TabControl1->Tabs()->Count(), 2);
  EXPECT_EQ(f.TabControl1->Tabs()->Get(1), "Histogram2");
  {
    TDialogResponder answers;
    answers.Answer(mrNo);
    ClickTab(1);
  }
  ASSERT_EQ(f.Shown(), 2);
  const std::string step = f.ThetaStepEdit->Text();
  f.Paste1->Click();
  EXPECT_EQ(f.ThetaMaxEdit->Text(), "20000");
  EXPECT_EQ(f.LabelWave1->Caption(), "Wavelength 1:");  // labels follow at the next refresh
  EXPECT_EQ(f.ThetaStepEdit->Text(), step);
  EXPECT_FALSE(f.CheckBoxZero->Checked());
  ASSERT_TRUE(f.SaveHistogram());
  EXPECT_EQ(Model->Histogram(THistogramNo(2))->Job, jobTOFData);
  f.PopupMenu1Popup(&f);
  EXPECT_TRUE(f.DeleteHistogram1->Enabled());
  {
    // Yes to "Are you sure you want to delete histogram 2 ...?" lets it go.
    TDialogResponder answers;
    answers.Answer(mrYes);
    f.DeleteHistogram1->Click();
  }
  EXPECT_EQ(Model->HistogramCount(), 1);
  EXPECT_EQ(f.TabControl1->Tabs()->Count(), 1);
  f.PopupMenu1Popup(&f);
  EXPECT_FALSE(f.DeleteHistogram1->Enabled());
}

// The energy-dispersive page hides its second wavelength, but what a preset
// or a pasted page puts there is stored at OK like every other number.
TEST_F(HistogramWindowTest, TheEnergyDispersivePageStoresTheSecondWavelengthItHolds) {
  Instruments[3].Title = "ED bank";
  Instruments[3].Radiation = 3;
  Instruments[3].Start = 5;
  Instruments[3].Step = 0.01;
  Instruments[3].Stop = 50;
  Instruments[3].Wave1 = 10;
  Instruments[3].Wave2 = 0.25;
  struct Case {
    const char* Name;
    int Histogram;  // the page left at OK
    std::function<void(THistogramForm&)> Fill;
  };
  const Case cases[] = {
      {"a preset", 1, [](THistogramForm& f) { f.UseInstrument1->Items(2)->Click(); }},
      {"a pasted page", 2,
       [this](THistogramForm& f) {
         f.UseInstrument1->Items(2)->Click();
         f.Copy1->Click();
         f.NewHistogram1->Click();
         TDialogResponder answers;
         answers.Answer(mrNo);
         ClickTab(1);
         ASSERT_EQ(f.Shown(), 2);
         f.Paste1->Click();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THistogramForm& f = Open("xray-cw.inp");
    c.Fill(f);
    ASSERT_EQ(f.cbType->ItemIndex(), 3);
    TDialogResponder answers;
    answers.Answer(mrYes);  // the X-ray scattering factors may go
    f.ButtonOKClick(&f);
    const THistogram* h = Model->Histogram(THistogramNo::Of(c.Histogram));
    ASSERT_TRUE(h);
    EXPECT_TRUE(IsEnergyDispersiveJob(h->Job));
    EXPECT_FLOAT_EQ(h->Wavelength1, 10.0f);
    EXPECT_FLOAT_EQ(h->Wavelength2, 0.25f);
  }
  Instruments[3] = {};
}

}  // namespace
