// The triangulated surface editor: pens, brush, fast brush, hidden
// triangles and transparency; the grid editor as a "Grid 3D" tab.
#pragma once

#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/series/triangle_surface_series.h"

// Shown by the series editor for a TCustomTriSurfaceSeries (its EditorFormClassName names this form); the series comes
// in Tag and is read when the form shows.
class TTriSurfaceSeriesEditor : public TForm {
  ZV_CLASS(TTriSurfaceSeriesEditor)
public:
  explicit TTriSurfaceSeriesEditor(TComponent* AOwner);
  ~TTriSurfaceSeriesEditor() override;

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void Button3Click(TObject* Sender);
  virtual void CBFastBrushClick(TObject* Sender);
  virtual void CBHideClick(TObject* Sender);
  virtual void ETranspChange(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Pen", "Outline", "Brush"; check boxes "Fast Brush", "Hide
  // Triangles"; box "Transparency".
  TButtonPen* Button2;
  TButtonPen* Button1;
  TButton* Button3;
  TCheckBox* CBFastBrush;
  TCheckBox* CBHide;
  TLabel* Label1;
  TEdit* ETransp;
  TUpDown* UDTransp;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TCustomTriSurfaceSeries* Series = nullptr;
  TGrid3DSeriesEditor* FGridForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterTriSurfaceEditorClasses();
