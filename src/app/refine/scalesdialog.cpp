// The plot scales dialog: four edits for where the pattern plot puts markers and difference line, stored on OK.
#include "app/refine/scalesdialog.h"

#include "app/common/formbuilders.h"
#include "app/state/programstate.h"
#include "platform/rtl/positions.h"
#include "platform/ui/controls/typednumbers.h"

TStartUpWindow<TFormSetScales> FormSetScales;

ZV_CLASS_IMPL_NOPROPS(TFormSetScales, TForm)

// Builds the scales dialog: one spin edit per marker and difference-plot
// position, OK and Cancel.
TFormSetScales::TFormSetScales(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormSetScales");
  SetCaption("Scales");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);
  SetBorderStyle(bsDialog);
  SetClientWidth(302);
  SetClientHeight(176);
  // A row per value: its label and its spin edit.
  const struct {
    TSpinEdit** Edit;
    const char* Caption;
    int MinValue, MaxValue;
  } rows[] = {{&sehklmarkerspos, "HKL Marker Relative Position", -10000, 10000},
              {&sehklmarkerheight, "HKL Marker Height", 0, 10},
              {&sedifferencepos, "Plot Difference Relative Position:", -10000, 10000},
              {&seHKLseparation, "HKL Marker separation:", -10000, 10000}};
  for (int row = 0; row < 4; ++row) {
    NewSizedLabel(this, this, rows[row].Caption, 12, 14 + row * 32, 190, 16);
    *rows[row].Edit = NewSpinEdit(this, this, "", 210, 10 + row * 32, 80, 22, rows[row].MinValue, rows[row].MaxValue);
  }
  btOK = NewButton(this, this, "OK", 130, 140);
  btOK->SetModalResult(mrOk);
  btOK->SetDefault(true);
  btOK->OnClick = [this](TObject* s) { btOKClick(s); };
  btCancel = NewButton(this, this, "Cancel", 215, 140);
  btCancel->SetModalResult(mrCancel);
  btCancel->SetCancel(true);
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormSetScales::FormShow(TObject*) {
  sehklmarkerspos->SetValue(PlotScales[0]);
  sehklmarkerheight->SetValue(PlotScales[1]);
  sedifferencepos->SetValue(PlotScales[2]);
  seHKLseparation->SetValue(PlotScales[3]);
}

void TFormSetScales::btOKClick(TObject*) {
  // Read whole before any is stored; a refused one keeps the dialog open.
  TTypedNumbers read;
  const int scales[] = {read.Int(sehklmarkerspos), read.Int(sehklmarkerheight), read.Int(sedifferencepos),
                        read.Int(seHKLseparation)};
  if (!read.Check()) {
    SetModalResult(mrNone);
    return;
  }
  for (int i = 0; i < 4; ++i) At(PlotScales, i) = scales[i];
}

TFormSetScales::~TFormSetScales() { FormSetScales.Forget(this); }
