// The vector series editor: start and end pens of the arrows and their
// size; the grid editor as a "Grid 3D" tab.
#pragma once

#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/series/vector_tower_series.h"

// Shown by the series editor for a TVector3DSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TVectorSeriesEditor : public TForm {
  ZV_CLASS(TVectorSeriesEditor)
public:
  explicit TVectorSeriesEditor(TComponent* AOwner);
  ~TVectorSeriesEditor() override;

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void Edit2Change(TObject* Sender);
  virtual void CBStartClick(TObject* Sender);
  virtual void CBEndClick(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Start", "End"; boxes "Arrow Width", "Arrow Height"; check
  // box "Default color".
  TButtonPen* BStart;
  TButtonPen* BEnd;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDWidth;
  TLabel* Label2;
  TEdit* Edit2;
  TUpDown* UDHeight;
  TCheckBox* CBStart;
  TCheckBox* CBEnd;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TVector3DSeries* Series = nullptr;
  TGrid3DSeriesEditor* FGridForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterVectorEditorClasses();
