// The clock editor: the polar editor with the hand pens, the spokes' pen
// and Roman or decimal numerals; no increments, outline or closing.
#pragma once

#include "chart/extra/series/rose_clock_series.h"
#include "chart/extra/series_editors/polar_series_editor.h"

// Shown by the series editor for a TClockSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TClockEditor : public TPolarSeriesEditor {
  ZV_CLASS(TClockEditor)
public:
  explicit TClockEditor(TComponent* AOwner);

protected:
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void CBRomanClick(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Radius", "Hours", "Minutes", "Seconds"; check box "Roman".
  TButtonPen* BRadius;
  TButtonPen* BHour;
  TButtonPen* BMinute;
  TButtonPen* BSecond;
  TCheckBox* CBRoman;
};
