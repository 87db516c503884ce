// The general window: a confirmed edit written as the golden input file and
// the same edit cancelled leaving the file as it was, the boxes and lists
// shown from the model, change marking, and numbers that do not convert
// refused with their field named and nothing stored.
#include <memory>

#include "app/editors/generalwindow.h"
#include "modelchanged.h"
#include "modeleditortest.h"
#include "support/typedtext.h"

using namespace modeleditortest;
using namespace guitest;

namespace {

class GeneralWindowTest : public ModelEditorTest {
protected:
  void Open() {
    Form = std::make_unique<TGeneralForm>(nullptr);
    Form->Show();
  }
  void Press(TButton* b) { Click(b, 5, 5); }
  // The edit the user makes in both tests of the road.
  void Edit() {
    Form->TitleEdit->SetText("Edited in the general window");
    Click(Form->IOTCheckBox, 5, 5);
    Click(Form->MATCheckBox, 5, 5);
    Form->NCyclesSpinEdit->SetValue(10);
    Form->EPSEdit->SetText("0.05");
    Form->Rel1Edit->SetText("0.5");
    Form->RmaxEdit->SetText("3.2");
    Form->cbFourierfile->UserSelected(3);
    Form->cbStrategy->UserSelected(2);
    Form->edMarquardt->SetText("0.001");
  }
  std::unique_ptr<TGeneralForm> Form;
};

TEST_F(GeneralWindowTest, OkWritesTheEditAndCancelLeavesTheFileAsItWas) {
  Load("xray-cw.inp");
  const std::string before = Written();
  Open();
  Edit();
  Press(Form->Button2);
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Written(), before) << "Cancel stores nothing";
  EXPECT_FALSE(ModelChanged) << "and leaves nothing to save";

  Open();
  EXPECT_EQ(Form->TitleEdit->Text(), Model->Title) << "showing again refills from the model";
  Edit();
  Press(Form->Button1);
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Model->Cycles, 10);
  EXPECT_EQ(Model->Strategy, 2);
  ExpectMatchesInputGolden(Written(), "general_window.inp");
  EXPECT_EQ(Dialogs.Count(), 0u);
}

TEST_F(GeneralWindowTest, ShowsTheModelAndKeepsKindsInRange) {
  Load("xray-cw.inp");
  Model->IOT = 2;  // only 1 shows ticked
  Model->IPC = 1;
  Model->FourierFile = 9;
  Model->EPS = 0.1f;
  Model->AsymLimit = 20.0f;
  Model->Marquardt = 0.5f;
  ModelChangedForTests = false;  // the model as the window finds it
  Open();
  EXPECT_FALSE(Form->IOTCheckBox->Checked());
  EXPECT_TRUE(Form->IPCCheckBox->Checked());
  EXPECT_EQ(Form->cbFourierfile->ItemIndex(), -1);
  // As the desktop's user writes them: on a comma desktop "0,10".
  EXPECT_EQ(Form->EPSEdit->Text(), typedtext::Shown("0.10"));
  EXPECT_EQ(Form->AsymLimitEdit->Text(), typedtext::Shown("20.00"));
  EXPECT_EQ(Form->edMarquardt->Text(), typedtext::Shown("0.50000"));
  EXPECT_FALSE(ModelChanged) << "filling the controls changes nothing";
  // OK without a change keeps what the window cannot show as it is.
  Press(Form->Button1);
  EXPECT_EQ(Model->FourierFile, 9);
  EXPECT_EQ(Model->IOT, 2);
  EXPECT_FALSE(ModelChanged);
  // Changed by the user, the box and the list give what they show.
  Open();
  Click(Form->IOTCheckBox, 5, 5);
  Click(Form->IOTCheckBox, 5, 5);
  Press(Form->Button1);
  EXPECT_EQ(Model->IOT, 2) << "ticked and unticked again is no change";
  Open();
  Click(Form->IOTCheckBox, 5, 5);
  Form->cbFourierfile->UserSelected(2);
  Press(Form->Button1);
  EXPECT_EQ(Model->IOT, 1);
  EXPECT_EQ(Model->FourierFile, 2);
}

TEST_F(GeneralWindowTest, ChangesMarkOnlyALoadedModel) {
  Model = new TRietveld();
  Open();
  Click(Form->IPLCheckBox, 5, 5);
  Form->RminEdit->SetText("1.0");
  EXPECT_FALSE(Form->Edited()) << "no model loaded yet";
  EXPECT_FALSE(ModelChanged);
  Model->Loaded = true;
  TypeText(Form->TitleEdit, "Title only");
  EXPECT_TRUE(Form->Edited()) << "a typed title is a change like the others";
  Form->ShowModel();
  EXPECT_FALSE(Form->Edited());
  Form->cbReadFormat->UserSelected(4);
  EXPECT_TRUE(Form->Edited());
}

TEST_F(GeneralWindowTest, ANumberThatDoesNotConvertIsRefusedWithItsField) {
  Load("xray-cw.inp");
  const std::string before = Written();
  struct TCase {
    TEdit* TGeneralForm::*Edit;
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      {&TGeneralForm::RminEdit, "1.2a", "\"1.2a\" in Min \xC3\x85 is not a number."},
      {&TGeneralForm::EPSEdit, "", "Please enter a number for Termination."},
      {&TGeneralForm::Rel3Edit, "0,9,1", "\"0,9,1\" in abc,S,Z,P,Biso is not a number."},
      {&TGeneralForm::FFLimitEdit, "1e999",
       "\"1e999\" in F^2 Limit is too large: the field keeps numbers up to 3.402823E38 in size."},
      {&TGeneralForm::AsymLimitEdit, "20.5      xyz", "\"20.5      xyz\" in Asymmetry Limit is not a number."},
      {&TGeneralForm::edMarquardt, "x", "\"x\" in Marquart is not a number."},
  };
  for (const TCase& c : cases) {
    Open();
    Form->TitleEdit->SetText("Not stored");
    Form->NCyclesSpinEdit->SetValue(3);
    (Form.get()->*c.Edit)->SetText(c.Text);
    Dialogs.Clear();
    Press(Form->Button1);
    ASSERT_EQ(Dialogs.Count(), 1u) << c.Text;
    EXPECT_EQ(Dialogs.Last().Text, c.Message);
    EXPECT_TRUE(Form->Visible()) << "the window stays for a correction";
    EXPECT_EQ(Written(), before) << c.Text;
    Press(Form->Button2);
  }
}

// A typed number is its whole text, however long, never the first ten
// characters the input file's columns would hold: what follows them is
// refused, not dropped, and digits past the tenth count.
TEST_F(GeneralWindowTest, ATypedNumberIsReadWholeNotFromItsFirstTenCharacters) {
  Load("xray-cw.inp");
  const std::string before = Written();
  Open();
  Form->EPSEdit->SetText("0.05000000xyz");
  Press(Form->Button1);
  ASSERT_EQ(Dialogs.Count(), 1u);
  EXPECT_EQ(Dialogs.Last().Text, "\"0.05000000xyz\" in Termination is not a number.");
  EXPECT_EQ(Written(), before);
  Form->EPSEdit->SetText("0.05");
  Form->Rel2Edit->SetText(" 0.12345678901");
  Form->AsymLimitEdit->SetText("20.5000000001");
  Press(Form->Button1);
  // Its digits past the tenth count: more than the file's four columns keep.
  ASSERT_EQ(Dialogs.Count(), 2u);
  EXPECT_EQ(Dialogs.Last().Text,
            "\"0.12345678901\" in B11,B22...B23 has more digits than the input file keeps: it would be saved as "
            "0.12.");
  EXPECT_EQ(Written(), before);
  Form->Rel2Edit->SetText(" 0.1200000000000");
  Press(Form->Button1);
  EXPECT_EQ(Dialogs.Count(), 2u);
  EXPECT_FLOAT_EQ(Model->EPS, 0.05f);
  EXPECT_EQ(Model->Rel2, 0.12f);
  EXPECT_EQ(Model->AsymLimit, 20.5000000001f);
}

}  // namespace
