// The colour grid series editor: grid lines, centring, smoothing, frame,
// grid steps and loading a picture into the grid; the grid editor as a
// "Grid 3D" tab.
#pragma once

#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/series/color_grid_series.h"

// Shown by the series editor for a TColorGridSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TColorGridEditor : public TForm {
  ZV_CLASS(TColorGridEditor)
public:
  explicit TColorGridEditor(TComponent* AOwner);
  ~TColorGridEditor() override;

  // The biggest picture the grid takes: the grid size editor's range.
  static constexpr int MaxPictureSide = 1000;
  // Loads the picture file into the series (what "Load..." does after
  // asking for the file); a picture wider or taller than MaxPictureSide is
  // refused with a message and the series stays as it was.
  void LoadPictureFile(const std::string& FileName);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void CBCenteredClick(TObject* Sender);
  virtual void CBSmoothClick(TObject* Sender);
  virtual void Edit2Change(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void Button2Click(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Grid", "Frame", "Load"; check boxes "Centered", "Smooth";
  // group box "Grid Every"; boxes "X", "Z".
  TButtonPen* BGrid;
  TCheckBox* CBCentered;
  TCheckBox* CBSmooth;
  TButtonPen* ButtonPen1;
  TGroupBox* GroupBox1;
  TLabel* Label1;
  TEdit* Edit2;
  TUpDown* UDX;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UDZ;
  TButton* Button2;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TColorGridSeries* Series = nullptr;
  TGrid3DSeriesEditor* FGridForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterColorGridEditorClasses();
