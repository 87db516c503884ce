// The contour series editor: number of levels and whether they are
// computed, each level's value, colour and pen, the vertical position of
// the lines and their smoothing; the grid editor as a "Grid 3D" tab.
#pragma once

#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/series/contour_series.h"
#include "platform/ui/controls/graphicctrls.h"

// Shown by the series editor for a TContourSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TContourSeriesEditor : public TForm {
  ZV_CLASS(TContourSeriesEditor)
public:
  explicit TContourSeriesEditor(TComponent* AOwner);
  ~TContourSeriesEditor() override;

  // Shows the level the level up-down names.
  void ShowLevel();

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void SENumChange(TObject* Sender);
  virtual void SEYPosChange(TObject* Sender);
  virtual void CBYPosLevelClick(TObject* Sender);
  virtual void CBAutoLevelsClick(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void ELevelChange(TObject* Sender);
  virtual void SHColorMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void EValueChange(TObject* Sender);
  virtual void bLevelPenClick(TObject* Sender);
  virtual void cbDefaultPenClick(TObject* Sender);
  virtual void CBSmoothClick(TObject* Sender);
  virtual void CBInterpolateClick(TObject* Sender);
  TContourLevel* CurrentLevel() const;
  void EnableNumber();
  void ShowAutomatic();

  // The form's controls, made in the constructor: button "Pen"; check boxes "Levels position", "Automatic", "Color
  // Each", "Default", "Smooth", "Interpolate"; boxes "Vertical Position", "Number", "Level"; group box "Levels".
  TButtonPen* Button2;
  TCheckBox* CBYPosLevel;
  TLabel* Label1;
  TEdit* SEYPos;
  TUpDown* UDYPos;
  TGroupBox* GroupBox1;
  TCheckBox* CBAutoLevels;
  TLabel* Label2;
  TEdit* SENum;
  TUpDown* UDNum;
  TCheckBox* CBColorEach;
  TLabel* Label3;
  TEdit* ELevel;
  TUpDown* UDLevel;
  TShape* SHColor;
  TEdit* EValue;
  TButtonPen* bLevelPen;
  TCheckBox* cbDefaultPen;
  TCheckBox* CBSmooth;
  TCheckBox* CBInterpolate;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TContourSeries* Series = nullptr;
  TGrid3DSeriesEditor* FGridForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterContourEditorClasses();
