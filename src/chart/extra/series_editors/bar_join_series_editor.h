// The editor of the bar-join series: the bar series editor with a pen
// button for the join lines.
#pragma once

#include "chart/editor/series_editors/bar_series_editor.h"

// Shown by the series editor for a TBarJoinSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TBarJoinEditor : public TBarSeriesEditor {
  ZV_CLASS(TBarJoinEditor)
public:
  explicit TBarJoinEditor(TComponent* AOwner);

protected:
  void FormShow(TObject* Sender) override;

  // The form's controls, made in the constructor: button "Join".
  TButtonPen* BJoin;
};
