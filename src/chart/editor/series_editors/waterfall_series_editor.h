// The waterfall series editor: the surface editor with the waterfall's own
// lines pen.
#pragma once

#include "chart/editor/series_editors/surface_series_editor.h"

// Shown by the series editor for a TWaterFallSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TWaterFallEditor : public TSurfaceSeriesEditor {
  ZV_CLASS(TWaterFallEditor)
public:
  explicit TWaterFallEditor(TComponent* AOwner);

protected:
  // Event handlers, wired in the constructor: FormShow fills the controls; the others act on a control's change.
  void FormShow(TObject* Sender) override;

  // The form's controls, made in the constructor: button "Lines".
  TButtonPen* BLines;
};

// Makes TWaterFallEditor known by class name, so the editor can make it from a name; run by the editor's registration
// list, again harmlessly.
void RegisterWaterFallEditorClasses();
