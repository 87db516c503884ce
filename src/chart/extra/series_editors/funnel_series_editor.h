// The funnel series' editor: separator lines, outline, pattern, the three
// colours of the segments and the difference limit between the two lower.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TFunnelSeries;

// Shown by the series editor for a TFunnelSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TFunnelSeriesEditor : public TForm {
  ZV_CLASS(TFunnelSeriesEditor)
public:
  explicit TFunnelSeriesEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);

  // The form's controls, made in the constructor: buttons "Lines", "Border", "Pattern", "Above", "Within", "Below"; box
  // "Dif. Limit".
  TButtonPen* ButtonPen1;
  TButtonPen* ButtonPen2;
  TButton* Button1;
  TButtonColor* AboveColor;
  TButtonColor* WithinColor;
  TButtonColor* BelowColor;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* DifLimit;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TFunnelSeries* Funnel = nullptr;
  bool FLoading = false;
};
