// The series band tool's editor: the two border series, fill, side,
// outline, gradient and transparency.
#pragma once

#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/ranges.h"

class TSeriesBandTool;

// The series band tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TSeriesBandToolEdit : public TSeriesToolEditor {
  ZV_CLASS(TSeriesBandToolEdit)
public:
  explicit TSeriesBandToolEdit(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TSeriesBandTool* Band() const;

  // The form's controls, made in the constructor: list "Series 2"; buttons "Brush", "Pen", "Gradient"; check box "Draw
  // Behind Series"; box "Transparency".
  TLabel* Label2;
  TComboFlat* CBSeries2;
  TButton* Button1;
  TCheckBox* CBDrawBehindSeries;
  TButtonPen* BPen;
  TButtonGradient* BGradient;
  TLabel* Label4;
  TEdit* ETransp;
  TUpDown* UDTransp;

protected:
  void FormShow(TObject* Sender) override;

private:
  bool FLoading = false;
};
