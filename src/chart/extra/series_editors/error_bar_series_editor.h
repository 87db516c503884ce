// The editor of the error and error bar series: whisker cap width and its
// units, whisker direction (error series only), colour each point and the
// whisker pen; an error bar series also gets the bar editor as a "Bar" tab.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/series_editors/bar_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "platform/ui/controls/radio.h"

class TCustomErrorSeries;

// Shown by the series editor for a TCustomErrorSeries (its EditorFormClassName names this form); the series comes in
// Tag and is read when the form shows.
class TErrorSeriesEditor : public TForm {
  ZV_CLASS(TErrorSeriesEditor)
public:
  explicit TErrorSeriesEditor(TComponent* AOwner);
  ~TErrorSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TBarSeriesEditor* BarTab() const { return FBarForm; }

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void SEBarwidthChange(TObject* Sender);
  virtual void RGWidthUnitClick(TObject* Sender);
  virtual void RGStyleClick(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void BPenClick(TObject* Sender);

  // The form's controls, made in the constructor: box "Error Width"; choices "Width Units", "Style"; check box "Color
  // Each"; button "Border".
  TLabel* Label1;
  TEdit* SEBarwidth;
  TUpDown* UDBarWidth;
  TRadioGroup* RGWidthUnit;
  TRadioGroup* RGStyle;
  TCheckBox* CBColorEach;
  TButtonPen* BPen;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TCustomErrorSeries* Series = nullptr;
  TBarSeriesEditor* FBarForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};
