// The tower series editor: border, pattern, 3D look, origin, style, depth,
// width and transparency; the grid editor as a "Grid 3D" tab.
#pragma once

#include "chart/editor/series_editors/grid_3d_series_editor.h"
#include "chart/series/vector_tower_series.h"

// Shown by the series editor for a TTowerSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TTowerSeriesEditor : public TForm {
  ZV_CLASS(TTowerSeriesEditor)
public:
  explicit TTowerSeriesEditor(TComponent* AOwner);
  ~TTowerSeriesEditor() override;

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void CBDark3DClick(TObject* Sender);
  virtual void CBOriginClick(TObject* Sender);
  virtual void EOriginChange(TObject* Sender);
  virtual void CBStyleChange(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void Edit2Change(TObject* Sender);
  virtual void Edit3Change(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Border", "Pattern"; check boxes "Dark 3D", "Use Origin";
  // group boxes "Origin", "Percent"; list "Style"; boxes "Depth", "Width", "Transparency".
  TButtonPen* ButtonPen1;
  TButton* Button1;
  TCheckBox* CBDark3D;
  TGroupBox* GroupBox1;
  TCheckBox* CBOrigin;
  TEdit* EOrigin;
  TLabel* Label1;
  TComboFlat* CBStyle;
  TGroupBox* GroupBox2;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UDDepth;
  TLabel* Label3;
  TEdit* Edit2;
  TUpDown* UDWidth;
  TLabel* Label4;
  TEdit* Edit3;
  TUpDown* UDTransp;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TTowerSeries* Series = nullptr;
  TGrid3DSeriesEditor* FGridForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterTowerEditorClasses();
