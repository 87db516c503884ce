// The editor of the high-low series: the connecting, high and low pens, the
// two band patterns, colour each point, the series colour and transparency.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class THighLowSeries;

// Shown by the series editor for a THighLowSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class THighLowEditor : public TForm {
  ZV_CLASS(THighLowEditor)
public:
  explicit THighLowEditor(TComponent* AOwner);

protected:
  virtual void FormShow(TObject* Sender);
  virtual void BBrushClick(TObject* Sender);
  virtual void BLowBrushClick(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Lines", "High", "Low", "Pattern", "Color"; check box "Color
  // Each"; box "Transparency".
  TButtonPen* BPen;
  TButtonPen* BHighPen;
  TButtonPen* BLowPen;
  TButton* BBrush;
  TButton* BLowBrush;
  TCheckBox* CBColorEach;
  TButtonColor* BColor;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDTransp;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  THighLowSeries* Series = nullptr;
  bool FLoading = false;
};
