// The volume series editor: the pen dialog on the series' line pen, with
// colour each point and the origin.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/series/financial.h"

// Shown by the series editor for a TVolumeSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TVolumeSeriesEditor : public TPenDialog {
  ZV_CLASS(TVolumeSeriesEditor)
public:
  explicit TVolumeSeriesEditor(TComponent* AOwner);

protected:
  void FormShow(TObject* Sender) override;
  void BColorClick(TObject* Sender) override;
  virtual void CBColorEachClick(TObject* Sender);
  virtual void CBUseOriginClick(TObject* Sender);
  virtual void EOriginChange(TObject* Sender);

  // The form's controls, made in the constructor: check boxes "Color Each", "Use Origin"; box "Origin".
  TCheckBox* CBColorEach;
  TCheckBox* CBUseOrigin;
  TLabel* LOrigin;
  TEdit* EOrigin;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TVolumeSeries* Series = nullptr;
  bool FLoading = false;
};

void RegisterVolumeEditorClasses();
