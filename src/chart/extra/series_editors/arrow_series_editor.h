// The arrow series' editor: outline and fill of the arrows (the pointer's
// pen and brush), head width, height and size, and the colours.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TArrowSeries;

// Shown by the series editor for a TArrowSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TArrowSeriesEditor : public TForm {
  ZV_CLASS(TArrowSeriesEditor)
public:
  explicit TArrowSeriesEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void BBrushClick(TObject* Sender);
  virtual void SEArrowWidthChange(TObject* Sender);
  virtual void SEArrowHeightChange(TObject* Sender);
  virtual void SBPercentChange(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  void ShowPercent();

  // The form's controls, made in the constructor: buttons "Border", "Pattern", "Color"; boxes "Width", "Height"; scroll
  // bar "Size"; check box "Color Each".
  TButtonPen* BPen;
  TButton* BBrush;
  TLabel* Label1;
  TEdit* SEArrowWidth;
  TUpDown* UDArrowWidth;
  TLabel* Label2;
  TEdit* SEArrowHeight;
  TUpDown* UDArrowHeight;
  TLabel* Label3;
  TScrollBar* SBPercent;
  TLabel* LPercent;
  TGroupBox* GroupBox1;
  TCheckBox* CBColorEach;
  TButtonColor* BArrowColor;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TArrowSeries* Arrow = nullptr;
  bool FLoading = false;
};
