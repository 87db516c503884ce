// The "Stack" tab of bar series editors: origin, multiple-bar mode and
// stack group.
#pragma once

#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/bar_series.h"

// The "Stack" tab the bar series editor adds; the bar series comes in Tag and is read when the form shows.
class TStackBarSeriesEditor : public TForm {
  ZV_CLASS(TStackBarSeriesEditor)
public:
  explicit TStackBarSeriesEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBYOriginClick(TObject* Sender);
  virtual void EYOriginChange(TObject* Sender);
  virtual void RGMultiBarClick(TObject* Sender);
  virtual void EGroupChange(TObject* Sender);
  void EnableGroup();

  // The form's controls, made in the constructor: check box "Use Origin"; choice "Multiple Bar"; box "Stack Group".
  TCheckBox* CBYOrigin;
  TEdit* EYOrigin;
  TRadioGroup* RGMultiBar;
  TLabel* LGroup;
  TEdit* EGroup;
  TUpDown* UDGroup;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TCustomBarSeries* Series = nullptr;
  bool FLoading = false;
};

void RegisterStackBarEditorClasses();
