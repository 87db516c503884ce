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
  // Event handlers, wired in the constructor: FormShow takes the edited object from Tag and fills the controls; the
  // others write a control's change to it.
  void FormShow(TObject* Sender) override;
  void BColorClick(TObject* Sender) override;
  // Event handlers, wired in the constructor; each writes a control's change to the edited object.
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

// Makes TVolumeSeriesEditor known by class name, so the editor can make it from a name; run by the editor's
// registration list, again harmlessly.
void RegisterVolumeEditorClasses();
