// The volume pipe series' editor: outline and slice lines, pattern, how
// much the pipe narrows, and the slices' gradient.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TVolumePipeSeries;

// Shown by the series editor for a TVolumePipeSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TVolumePipeSeriesEditor : public TForm {
  ZV_CLASS(TVolumePipeSeriesEditor)
public:
  explicit TVolumePipeSeriesEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void CheckBox1Click(TObject* Sender);
  virtual void Edit2Change(TObject* Sender);
  virtual void CheckGradientClick(TObject* Sender);
  virtual void CBDirectionChange(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Border", "Lines", "Pattern"; check boxes "Brush Back Clear",
  // "Gradient"; box "Cone percent"; list "Gradient Direction".
  TButtonPen* ButtonPen1;
  TButtonPen* ButtonPen2;
  TButton* Button1;
  TCheckBox* CheckBox1;
  TLabel* Label1;
  TEdit* Edit2;
  TUpDown* UpDown1;
  TCheckBox* CheckGradient;
  TLabel* Label2;
  TComboFlat* CBDirection;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TVolumePipeSeries* Pipe = nullptr;
  bool FLoading = false;
};
