// The pie series editor: explosion, angle, dark border, multiple pies,
// 3D, patterns, border, shadow, mark positions and gradient ("Options");
// the grouping of small slices ("Group Slices"); colours ("Colors"); the
// circled options as a further "Circled" tab.
#pragma once

#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/series_editors/circled_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/pie_series.h"
#include "platform/ui/controls/pages.h"

// Shown by the series editor for a TPieSeries (its EditorFormClassName names this form); the series comes in Tag and is
// read when the form shows.
class TPieSeriesEditor : public TForm {
  ZV_CLASS(TPieSeriesEditor)
public:
  explicit TPieSeriesEditor(TComponent* AOwner);
  ~TPieSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TCircledSeriesEditor* CircledTab() const { return FCircledForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void SEExpBigChange(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void Edit2Change(TObject* Sender);
  virtual void CBMultipleChange(TObject* Sender);
  virtual void CBDark3dClick(TObject* Sender);
  virtual void CBPatternsClick(TObject* Sender);
  virtual void BShadowClick(TObject* Sender);
  virtual void CBMarksAutoPositionClick(TObject* Sender);
  virtual void CBOtherChange(TObject* Sender);
  virtual void EOtherValueChange(TObject* Sender);
  virtual void EOtherLabelChange(TObject* Sender);
  virtual void Button2Click(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  void EnableOther();

  // The form's controls, made in the constructor: on "Options", boxes "Explode biggest", "Total angle", "Dark Border";
  // list "Multiple Pies"; check boxes "Dark 3D", "Patterns", "Auto Mark Position"; buttons "Border", "Shadow", "3D
  // Gradient"; on "Group Slices", list "Style"; boxes "Value", "Label"; button "Legend"; on "Colors", check box "Color
  // Each slice"; button "Color".
  TPageControl* PageControl1;
  TTabSheet* TabOptions;
  TTabSheet* TabGroup;
  TTabSheet* TabColors;
  TLabel* Label1;
  TEdit* SEExpBig;
  TUpDown* UDExpBig;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UDAngleSize;
  TLabel* Label3;
  TEdit* Edit2;
  TUpDown* UpDown1;
  TLabel* Label4;
  TComboFlat* CBMultiple;
  TCheckBox* CBDark3d;
  TCheckBox* CBPatterns;
  TButtonPen* BPen;
  TButton* BShadow;
  TCheckBox* CBMarksAutoPosition;
  TButtonGradient* BGradient;
  TLabel* Label5;
  TComboFlat* CBOther;
  TLabel* Label6;
  TEdit* EOtherValue;
  TLabel* Label7;
  TEdit* EOtherLabel;
  TButton* Button2;
  TCheckBox* CBColorEach;
  TButtonColor* BColor;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TPieSeries* Series = nullptr;
  TCircledSeriesEditor* FCircledForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterPieSeriesEditorClasses();
