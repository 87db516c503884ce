// The wind rose editor: the polar editor with mirrored compass labels in
// place of clockwise ones; the angle increment stays editable.
#pragma once

#include "chart/extra/series/rose_clock_series.h"
#include "chart/extra/series_editors/polar_series_editor.h"

// Shown by the series editor for a TWindRoseSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TWindRoseEditor : public TPolarSeriesEditor {
  ZV_CLASS(TWindRoseEditor)
public:
  explicit TWindRoseEditor(TComponent* AOwner);

protected:
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void UpdateAngleControls() override {}
  virtual void CBMirrorClick(TObject* Sender);

  // The form's controls, made in the constructor: check box "Mirrored".
  TCheckBox* CBMirror;
};
