// The editor of the line-point series: the pointer editor with a pen button
// for the drop lines.
#pragma once

#include "chart/editor/series_editors/pointer_editor.h"

// Shown by the series editor for a TMyPointSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TLinePointEditor : public TSeriesPointerEditor {
  ZV_CLASS(TLinePointEditor)
public:
  explicit TLinePointEditor(TComponent* AOwner);

protected:
  void FormShow(TObject* Sender) override;

  // The form's controls, made in the constructor: button "Lines".
  TButtonPen* BLines;
};
