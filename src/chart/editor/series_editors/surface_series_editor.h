// The surface series editor: drawing mode, smooth palette, pens, brushes,
// transparency and fast brush; the grid editor as a "Grid 3D" tab, loaded
// again on later shows.
#pragma once

#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/series/surface_series.h"

// Shown by the series editor for a TSurfaceSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TSurfaceSeriesEditor : public TForm {
  ZV_CLASS(TSurfaceSeriesEditor)
public:
  explicit TSurfaceSeriesEditor(TComponent* AOwner);
  ~TSurfaceSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TGrid3DSeriesEditor* GridTab() const { return FGridForm; }

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void RadioGroup1Click(TObject* Sender);
  virtual void CBSmoothClick(TObject* Sender);
  virtual void Button3Click(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void CBFastBrushClick(TObject* Sender);

  // The form's controls, made in the constructor: choice "Drawing Mode"; check boxes "Smooth palette", "Fast Brush";
  // buttons "Pen", "Side Lines", "Brush", "Side Brush"; box "Transparency".
  TRadioGroup* RadioGroup1;
  TCheckBox* CBSmooth;
  TButtonPen* Button2;
  TButtonPen* BSideLines;
  TButton* Button3;
  TButton* Button1;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDTransp;
  TCheckBox* CBFastBrush;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TSurfaceSeries* Series = nullptr;
  TGrid3DSeriesEditor* FGridForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterSurfaceEditorClasses();
