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
  // Event handlers, wired in the constructor: FormShow takes the edited object from Tag and fills the controls; the
  // others write a control's change to it.
  void FormShow(TObject* Sender) override;
  void BColorClick(TObject* Sender) override;
  // Event handlers, wired in the constructor; each writes a control's change to the edited object.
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

// Makes TFastLineSeriesEditor known by class name, so the editor can make it from a name; run by the editor's
// registration list, again harmlessly.
void RegisterFastLineEditorClasses();
