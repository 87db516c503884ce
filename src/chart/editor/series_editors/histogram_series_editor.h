// The histogram series editor: colour, lines, border, pattern and
// transparency.
#pragma once

#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/histogram_series.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"

// Shown by the series editor for a THistogramSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class THistogramSeriesEditor : public TForm {
  ZV_CLASS(THistogramSeriesEditor)
public:
  explicit THistogramSeriesEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);

  // The form's controls, made in the constructor: group box "Color"; check box "Color Each"; buttons "Color", "Lines",
  // "Border", "Pattern"; box "Transparency".
  TGroupBox* GroupBox1;
  TCheckBox* CBColorEach;
  TButtonColor* BAreaColor;
  TButtonPen* BAreaLinesPen;
  TButtonPen* BAreaLinePen;
  TButton* Button1;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDTransp;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  THistogramSeries* Series = nullptr;
  bool FLoading = false;
};

void RegisterHistogramEditorClasses();
