// The axis increment dialog's form, and the text that shows a numeric or date-time increment.
#include "chart/editor/attribute_editors/axis_increment_dialog.h"

#include <cmath>
#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

namespace {
// Lets the user choose an axis increment, as a plain number, a standard date-time step or a custom
// span of days and time, and turns increments into text. FormShow loads IsDateTime, ExactDateTime,
// StepIndex and Increment into the controls, so they must be set before the form is shown. The
// click handlers update ExactDateTime and StepIndex straight away, but Increment is written only
// by BOkClick after a successful read. Callers should therefore take the results only after mrOk.
// The free functions at the end give the same texts without showing the dialog.
const char* const kSteps[] = {"One Microsecond", "One Millisecond", "One Second", "Five Seconds", "Ten Seconds",
                              "Fifteen Seconds", "Thirty Seconds",  "One Minute", "Five Minutes", "Ten Minutes",
                              "Fifteen Minutes", "Thirty Minutes",  "One Hour",   "Two Hours",    "Six Hours",
                              "Twelve Hours",    "One Day",         "Two Days",   "Three Days",   "One Week",
                              "Half Month",      "One Month",       "Two Months", "Three Months", "Four Months",
                              "Six Months",      "One Year"};
static_assert(FollowsEnum<TDateTimeStep>(kSteps, dtNone), "a name for each standard step, in their order");
}  // namespace

std::string DateTimeIncrementText(double Increment) {
  // An increment of zero or less has no text of its own and is shown as one second.
  if (Increment <= 0) return FormatDateTime(FormatSettings.LongTimeFormat, DateTimeStep[dtOneSecond]);
  if (Increment >= 1) {
    // Whole days and the rest are written apart: 1.5 gives "1 12:00:00" with a 24-hour time
    // format, and 2 gives just "2". BOkClick reads this same layout back, so change both together.
    const double days = std::trunc(Increment);
    std::string text = FloatToStr(days);
    const double fraction = Increment - days;
    if (fraction > 0) text += " " + FormatDateTime(FormatSettings.LongTimeFormat, fraction);
    return text;
  }
  return FormatDateTime(FormatSettings.LongTimeFormat, Increment);
}

ZV_CLASS_IMPL_NOPROPS(TAxisIncrement, TForm)

TAxisIncrement::TAxisIncrement(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Axis Increment");
  SetClientWidth(327);
  SetClientHeight(114);
  SetPosition(poScreenCenter);
  RadioGroup1 = Make<TRadioGroup>(this, this, "RadioGroup1", 8, 4, 90, 64, "Increment:");
  RadioGroup1->Items()->Add("&Standard:");
  RadioGroup1->Items()->Add("&Custom:");
  CBSteps = Make<TComboFlat>(this, this, "CBSteps", 104, 18, 130, 21);
  CBSteps->SetDropDownCount(18);
  // The list has the order of TDateTimeStep, which lets ItemIndex serve directly as StepIndex and
  // as an index into DateTimeStep.
  for (const char* s : kSteps) CBSteps->Items()->Add(s);
  ECustom = Make<TEdit>(this, this, "ECustom", 170, 78, 90, 21);
  ECustom->SetShowHint(true);
  Label1 = MakeLabel(this, this, "Label1", 104, 82, "&Increment:", ECustom);
  CBExact = Make<TCheckBox>(this, this, "CBExact", 104, 46, 120, 17, "&Exact Date Time");
  BOk = Make<TButton>(this, this, "BOk", 244, 8, 75, 25, "OK");
  BOk->SetDefault(true);
  BCancel = MakeCancelButton(this, this, "BCancel", 244, 40);
  SetActiveControl(BOk);

  RadioGroup1->OnClick = [this](TObject* s) { RadioGroup1Click(s); };
  CBExact->OnClick = [this](TObject* s) { CBExactClick(s); };
  CBSteps->OnChange = [this](TObject* s) { CBStepsChange(s); };
  BOk->OnClick = [this](TObject* s) { BOkClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TAxisIncrement::FormCreate(TObject*) { SetBorderStyle(bsDialog); }

// An index outside the list, such as -1 or dtNone, gives an empty text.
std::string TAxisIncrement::StepText(int Index) const {
  return Index >= 0 && Index < CBSteps->Items()->Count() ? CBSteps->Items()->Strings(Index) : std::string();
}

void TAxisIncrement::FillCustom() { ECustom->SetText(DateTimeIncrementText(Increment)); }

void TAxisIncrement::FormShow(TObject*) {
  CBExact->SetVisible(IsDateTime);
  CBExact->SetEnabled(RadioGroup1->ItemIndex() == 0);
  CBExact->SetChecked(ExactDateTime);
  if (IsDateTime) {
    ECustom->SetHint("Enter [Number of Days] [hh:nn:ss]");
    FillCustom();
    // dtNone equals DateTimeStepCount and so fails this test; an increment without a standard step
    // opens as Custom.
    if (ExactDateTime && StepIndex >= 0 && StepIndex < DateTimeStepCount) {
      RadioGroup1->SetItemIndex(0);
      CBSteps->SetItemIndex(StepIndex);
      ECustom->SetText("");
      ECustom->SetEnabled(false);
      if (CBSteps->CanFocus()) CBSteps->SetFocus();
    } else {
      RadioGroup1->SetItemIndex(1);
      CBSteps->SetItemIndex(-1);
    }
  } else {
    CBSteps->Hide();
    RadioGroup1->Hide();
    RadioGroup1->SetItemIndex(1);
    ECustom->SetHint("");
    ECustom->ShowNumber(Increment, FloatToStr(Increment));
    // With the step controls hidden the edit box moves up beside the OK button, and the label
    // keeps the offset of 4 it has in the constructor (78 and 82).
    ECustom->SetTop(BOk->Top());
    Label1->SetTop(ECustom->Top() + 4);
    if (ECustom->CanFocus()) ECustom->SetFocus();
  }
}

void TAxisIncrement::RadioGroup1Click(TObject*) {
  if (RadioGroup1->ItemIndex() == 0) {
    ECustom->SetEnabled(false);
    CBExact->SetChecked(true);
    ExactDateTime = true;
    CBExact->SetEnabled(true);
    CBSteps->SetEnabled(true);
    // A missing step, -1 or dtNone, starts at the first entry so that the list has a selection.
    if (StepIndex < 0 || StepIndex >= DateTimeStepCount) StepIndex = 0;
    CBSteps->SetItemIndex(StepIndex);
    if (CBSteps->CanFocus()) CBSteps->SetFocus();
  } else {
    ECustom->SetEnabled(true);
    CBExact->SetChecked(false);
    ExactDateTime = false;
    CBExact->SetEnabled(false);
    CBSteps->SetEnabled(false);
    // Shows the stored Increment, not the step last picked in the list, since picking a step
    // changes only StepIndex.
    if (IsDateTime) FillCustom();
    if (ECustom->CanFocus()) ECustom->SetFocus();
  }
}

void TAxisIncrement::CBExactClick(TObject*) {
  ExactDateTime = CBExact->Checked();
  // Unchecking the box under Standard moves the dialog to Custom. If the uncheck came from
  // RadioGroup1Click, the group is already at 1 and nothing is left to do.
  if (!ExactDateTime && RadioGroup1->ItemIndex() != 1) {
    RadioGroup1->SetItemIndex(1);
    ECustom->SetEnabled(true);
    FillCustom();
    if (ECustom->CanFocus()) ECustom->SetFocus();
  }
}

void TAxisIncrement::CBStepsChange(TObject*) { StepIndex = CBSteps->ItemIndex(); }

void TAxisIncrement::BOkClick(TObject*) {
  // A number is read as every typed number is, refused by the box's name.
  TTypedNumbers read;
  const std::string text = Trim(ECustom->Text());
  // Works on a copy, so a refused entry leaves Increment as it was.
  double increment = Increment;
  try {
    if (!IsDateTime) {
      increment = read.Double(ECustom);
    } else if (RadioGroup1->ItemIndex() == 1) {
      // A blank separates days from time: "1 06:00:00" is 1 + 0.25 = 1.25. The time is parsed only
      // if the days were a valid number.
      const size_t blank = text.find(' ');
      if (blank != std::string::npos) {
        const double days = read.Read(text.substr(0, blank), FieldOf(ECustom), {ECustom}, TNumberRule::Double());
        if (read.Ok()) increment = days + StrToTime(Trim(text.substr(blank + 1)));
      } else {
        // Without a blank the text is tried as days first and then as a time: "2" is two days,
        // "06:00:00" is 0.25. This read bypasses the collector, so a time is not counted there as
        // a bad number.
        const TTypedNumber days = ReadTypedNumber(text, TNumberRule::Double(), WhoseText(ECustom, ECustom->Text()));
        increment = days.Ok ? days.Value : StrToTime(text);
      }
    } else {
      const int step = CBSteps->ItemIndex();
      // With nothing selected the previous increment is kept.
      if (step >= 0 && step < DateTimeStepCount) increment = DateTimeStep[static_cast<size_t>(step)];
    }
  } catch (const std::exception& e) {
    // Reached when a conversion throws, as StrToTime does on text that is no time. The modal
    // result is not set, so the dialog stays open for another try.
    ShowMessage(Format("Incorrect value. Reason: %s", {std::string(e.what())}));
    return;
  }
  // Refused numbers do not throw; they stop here, before anything is stored.
  if (!read.Check()) return;
  Increment = increment;
  SetModalResult(mrOk);
}

std::string StepName(int Index) {
  // The names are read from the form's own list, so a form is built, never shown, and destroyed on
  // return.
  TAxisIncrement names(nullptr);
  return names.StepText(Index);
}

std::string AxisIncrementText(TComponent* Owner, bool IsDateTime, bool ExactDateTime, double Increment,
                              const std::string& NumberFormat) {
  if (IsDateTime) {
    if (ExactDateTime) {
      // With ExactDateTime set, 0.25 gives "Six Hours"; 0.3 matches no step and falls through to
      // its time text, 07:12:00 in a 24-hour format.
      const int step = NearestDateTimeStepIndex(Increment);
      if (step != dtNone) {
        TAxisIncrement names(Owner);
        return names.StepText(step);
      }
    }
    return DateTimeIncrementText(Increment);
  }
  const std::string text = FormatFloat(NumberFormat, Increment);
  double back;
  // The formatted text is used only if it reads back as exactly the same number. With two decimals
  // 0.25 passes, but 0.125 would be rounded, so FloatToStr shows it in full.
  if (TryStrToFloat(text, back) && back == Increment) return text;
  return FloatToStr(Increment);
}

void RegisterAxisIncrementClasses() { RegisterClasses({&TAxisIncrement::StaticClass()}); }
