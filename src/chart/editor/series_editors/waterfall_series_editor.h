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
  void FormShow(TObject* Sender) override;

  // The form's controls, made in the constructor: button "Lines".
  TButtonPen* BLines;
};

void RegisterWaterFallEditorClasses();
