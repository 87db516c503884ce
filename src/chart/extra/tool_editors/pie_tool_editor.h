// The pie tool's editor: the pie series, the style and the focus outline.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/stdctrls.h"

class TPieTool;

// The pie tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TPieToolEditor : public TForm {
  ZV_CLASS(TPieToolEditor)
public:
  explicit TPieToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TPieTool* Tool() const { return FTool; }

  // The form's controls, made in the constructor: list "Pie Series"; choice "Style"; button "Border".
  TLabel* Label1;
  TComboBox* CBPieSeries;
  TRadioGroup* RGStyle;
  TButtonPen* BPen;

private:
  void FormShow();
  TPieTool* FTool = nullptr;
  bool FLoading = false;
};
