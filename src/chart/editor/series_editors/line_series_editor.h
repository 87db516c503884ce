// The editor of line (and other custom) series: colour, border, colour
// each point or line, stacking, stairs, 3D look, pattern, outline and
// shadow, with the pointer editor as a further "Point" tab.
#pragma once

#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/line_series.h"

// Shown by the series editor for a TCustomSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TCustomSeriesEditor : public TForm {
  ZV_CLASS(TCustomSeriesEditor)
public:
  explicit TCustomSeriesEditor(TComponent* AOwner);
  ~TCustomSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TSeriesPointerEditor* PointerTab() const { return FPointerForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void BLineColorClick(TObject* Sender);
  virtual void BLineBorderClick(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void CheckBox1Click(TObject* Sender);
  virtual void CBStackChange(TObject* Sender);
  virtual void CBClickClick(TObject* Sender);
  virtual void CBStairsClick(TObject* Sender);
  virtual void CBInvStairsClick(TObject* Sender);
  virtual void CBDark3DClick(TObject* Sender);
  virtual void EHeightChange(TObject* Sender);
  virtual void BBrushClick(TObject* Sender);
  virtual void Button1Click(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Color", "Border", "Pattern", "Outline", "Shadow"; check
  // boxes "Color Each", "Color Each line", "Clickable", "Stairs", "Inverted", "Dark 3D"; list "Stack"; group box "Line
  // Mode"; box "Height 3D".
  TButtonColor* BLineColor;
  TButtonPen* BLineBorder;
  TCheckBox* CBColorEach;
  TCheckBox* CheckBox1;
  TLabel* LStack;
  TComboFlat* CBStack;
  TCheckBox* CBClick;
  TGroupBox* GBStair;
  TCheckBox* CBStairs;
  TCheckBox* CBInvStairs;
  TCheckBox* CBDark3D;
  TLabel* LHeight;
  TEdit* EHeight;
  TUpDown* UDHeight;
  TButton* BBrush;
  TButtonPen* BOutline;
  TButton* Button1;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TCustomSeries* Series = nullptr;
  TSeriesPointerEditor* FPointerForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterCustomSeriesEditorClasses();
