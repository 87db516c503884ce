// The OHLC compression editor's form: by date period, time period or point count, loaded and applied.
#include "chart/editor/function_editors/compress_function_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/mathutils.h"

using namespace editorbuild;

// Chooses how a TCompressFunction groups its points: by date period, by time period or by a fixed
// number of points. The first two share the function's Compress value, with the date entries
// numbered from 0 and the time entries following from 6. The number of points is kept in Period,
// and a nonzero one takes precedence on loading. The radio buttons, lists and number box therefore
// steer each other: choosing a date or time button clears the number, and using a list or clicking
// the box checks its button.
ZV_CLASS_IMPL_NOPROPS(TCompressFuncEditor, TBaseFunctionEditor)

TCompressFuncEditor::TCompressFuncEditor(TComponent* AOwner) : TBaseFunctionEditor(AOwner) {
  FLoading = true;
  RadioDate = Make<TRadioButton>(this, this, "RadioDate", 8, 10, 120, 17, "&Date period:");
  RadioDate->SetChecked(true);
  CBDatePeriod = Make<TComboFlat>(this, this, "CBDatePeriod", 140, 8, 140, 21);
  CBDatePeriod->SetStyle(csDropDownList);
  // The order is tied to TCompressionPeriod, because the index is cast straight to it: "Weekly" at
  // 1 is stored as 1. A new entry in between would change the meaning of those after it.
  for (const char* s : {"Daily (none)", "Weekly", "Monthly", "Bi-Monthly", "Quarterly", "Yearly"})
    CBDatePeriod->Items()->Add(s);
  RadioTime = Make<TRadioButton>(this, this, "RadioTime", 8, 40, 120, 17, "&Time period:");
  CBTimePeriod = Make<TComboFlat>(this, this, "CBTimePeriod", 140, 38, 140, 21);
  CBTimePeriod->SetStyle(csDropDownList);
  // These follow the six date entries, so index and value differ by 6: "Minute" at 2 is stored as
  // 8.
  for (const char* s : {"Second", "TenSecond", "Minute", "TwoMinutes", "FiveMinutes", "TenMinutes", "FifteenMinutes",
                        "TwentyMinutes", "HalfHour", "Hour", "TwoHours", "ThreeHour", "SixHour", "TwelveHour"})
    CBTimePeriod->Items()->Add(s);
  RadioPoints = Make<TRadioButton>(this, this, "RadioPoints", 8, 70, 130, 17, "&Number of points:");
  ENum = Make<TEdit>(this, this, "ENum", 140, 68, 60, 21);
  UpDown1 = Make<TUpDown>(this, this, "UpDown1", 200, 68, 15, 21);
  // Zero has to be allowed, as it is how a date or time period says that no number of points
  // applies.
  UpDown1->SetMin(0);
  UpDown1->SetMax(32767);
  UpDown1->SetThousands(false);
  UpDown1->SetAssociate(ENum);
  UpDown1->SetPosition(1);
  RadioDate->OnClick = [this](TObject* s) { RadioDateClick(s); };
  RadioTime->OnClick = [this](TObject* s) { RadioTimeClick(s); };
  RadioPoints->OnClick = [this](TObject* s) { RadioPointsClick(s); };
  CBDatePeriod->OnChange = [this](TObject* s) { CBDatePeriodChange(s); };
  CBTimePeriod->OnChange = [this](TObject* s) { CBTimePeriodChange(s); };
  ENum->OnClick = [this](TObject* s) { ENumClick(s); };
  ENum->OnChange = [this](TObject* s) { ENumChange(s); };
  FLoading = false;
}

void TCompressFuncEditor::LoadFunction() {
  TBaseFunctionEditor::LoadFunction();
  TCompressFunction* f = Function();
  if (!f) return;
  // Both lists get a selection first, so the one not in use, or both in the case of points, is not
  // left blank.
  CBDatePeriod->SetItemIndex(0);
  CBTimePeriod->SetItemIndex(0);
  if (Round(f->Period()) != 0) {
    UpDown1->SetPosition(static_cast<int>(Round(f->Period())));
    RadioPoints->SetChecked(true);
    return;
  }
  // A number of points would override the period when applied: a date or
  // time period shows none, as choosing one does.
  UpDown1->SetPosition(0);
  if (f->Compress() > ocYear) {
    // The reverse of the sum in ApplyChanges: a value of 8 selects entry 2, "Minute".
    CBTimePeriod->SetItemIndex(f->Compress() - 6);
    RadioTime->SetChecked(true);
  } else {
    CBDatePeriod->SetItemIndex(f->Compress());
    RadioDate->SetChecked(true);
  }
}

void TCompressFuncEditor::ApplyChanges() {
  TBaseFunctionEditor::ApplyChanges();
  TCompressFunction* f = Function();
  if (!f) return;
  // With RadioPoints checked the time list is read as well; what brings the form back to points on
  // the next load is the nonzero period stored below.
  const int compress = RadioDate->Checked() ? CBDatePeriod->ItemIndex() : CBTimePeriod->ItemIndex() + 6;
  // A date list with nothing selected gives -1, which is raised to 0, its first entry.
  f->SetCompress(static_cast<TCompressionPeriod>(std::max(0, compress)));
  f->SetPeriod(UpDown1->Position());
}

void TCompressFuncEditor::RadioDateClick(TObject*) {
  if (FLoading || !RadioDate->Checked()) return;
  // A number left here would be applied as Period, and the next load would show points instead of
  // the date period.
  UpDown1->SetPosition(0);
  if (CBDatePeriod->CanFocus()) CBDatePeriod->SetFocus();
  MarkChanged();
}

void TCompressFuncEditor::RadioTimeClick(TObject*) {
  if (FLoading || !RadioTime->Checked()) return;
  UpDown1->SetPosition(0);
  if (CBTimePeriod->CanFocus()) CBTimePeriod->SetFocus();
  MarkChanged();
}

void TCompressFuncEditor::RadioPointsClick(TObject*) {
  // Unlike the other two buttons, this one leaves the number alone, since it is the value being
  // chosen.
  if (FLoading || !RadioPoints->Checked()) return;
  if (ENum->CanFocus()) ENum->SetFocus();
  MarkChanged();
}

void TCompressFuncEditor::CBDatePeriodChange(TObject*) {
  if (FLoading) return;
  // ApplyChanges looks at the button to decide which list to read, so picking an entry must check
  // it too.
  RadioDate->SetChecked(true);
  MarkChanged();
}

void TCompressFuncEditor::CBTimePeriodChange(TObject*) {
  if (FLoading) return;
  RadioTime->SetChecked(true);
  MarkChanged();
}

void TCompressFuncEditor::ENumClick(TObject*) {
  if (FLoading) return;
  RadioPoints->SetChecked(true);
  MarkChanged();
}

void TCompressFuncEditor::ENumChange(TObject*) {
  // Does not check RadioPoints: the number also changes when a date or time button sets it to 0,
  // and that choice must stand.
  if (!FLoading) MarkChanged();
}

void RegisterCompressFuncEditorClasses() { RegisterClasses({&TCompressFuncEditor::StaticClass()}); }
