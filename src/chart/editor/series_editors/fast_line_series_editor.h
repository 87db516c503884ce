// The fast line series editor: the pen dialog on the series' line pen, with
// the series' own drawing switches (all points, stairs, nulls).
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/series/line_series.h"
#include "platform/ui/controls/radio.h"

// Shown by the series editor for a TFastLineSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TFastLineSeriesEditor : public TPenDialog {
  ZV_CLASS(TFastLineSeriesEditor)
public:
  explicit TFastLineSeriesEditor(TComponent* AOwner);

protected:
  void FormShow(TObject* Sender) override;
  void BColorClick(TObject* Sender) override;
  virtual void CBDrawAllClick(TObject* Sender);
  virtual void CBStairsClick(TObject* Sender);
  virtual void CBInvStairsClick(TObject* Sender);
  virtual void CBNullsClick(TObject* Sender);

  // The form's controls, made in the constructor: check boxes "Draw All", "Stairs", "Inverted", "Ignore Nulls"; group
  // box "Line Mode".
  TCheckBox* CBDrawAll;
  TGroupBox* GBStair;
  TCheckBox* CBStairs;
  TCheckBox* CBInvStairs;
  TCheckBox* CBNulls;

  // The series edited, from Tag (nil before the form shows).
  TFastLineSeries* Series = nullptr;
};

void RegisterFastLineEditorClasses();
