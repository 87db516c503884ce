// The pyramid series' editor: outline, pattern, colours and the width of
// the base.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TPyramidSeries;

// Shown by the series editor for a TPyramidSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TPyramidSeriesEditor : public TForm {
  ZV_CLASS(TPyramidSeriesEditor)
public:
  explicit TPyramidSeriesEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  void EnableColor();

  // The form's controls, made in the constructor: buttons "Border", "Pattern", "Color"; check box "Color Each"; box
  // "Size %".
  TButtonPen* BPen;
  TButton* Button1;
  TCheckBox* CBColorEach;
  TButtonColor* BColor;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDSize;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TPyramidSeries* Pyramid = nullptr;
  bool FLoading = false;
};
