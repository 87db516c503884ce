// The compression editor of OHLC data: by a date period, a time period or
// a number of points.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"

// The options of a TCompressFunction, shown in the function source page (its EditorFormClassName names
// this form, on its "Options" tab); the series' function comes in Tag, nil while the series has none.
class TCompressFuncEditor : public TBaseFunctionEditor {
  ZV_CLASS(TCompressFuncEditor)
public:
  explicit TCompressFuncEditor(TComponent* AOwner);

  void ApplyChanges() override;
  void LoadFunction() override;

protected:
  virtual void RadioDateClick(TObject* Sender);
  virtual void RadioTimeClick(TObject* Sender);
  virtual void RadioPointsClick(TObject* Sender);
  virtual void CBDatePeriodChange(TObject* Sender);
  virtual void CBTimePeriodChange(TObject* Sender);
  virtual void ENumClick(TObject* Sender);
  virtual void ENumChange(TObject* Sender);

  // The form's controls, made in the constructor: radio buttons "Date period", "Time period", "Number of points".
  TRadioButton* RadioDate;
  TComboFlat* CBDatePeriod;
  TRadioButton* RadioTime;
  TComboFlat* CBTimePeriod;
  TRadioButton* RadioPoints;
  TEdit* ENum;
  TUpDown* UpDown1;

  // TheFunction as its own type; nil before the page made one.
  TCompressFunction* Function() const { return dynamic_cast<TCompressFunction*>(TheFunction); }
};

void RegisterCompressFuncEditorClasses();
