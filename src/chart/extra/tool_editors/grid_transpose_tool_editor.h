// The grid transpose tool's editor: the 3D grid series and "Transpose now".
#pragma once

#include "chart/core/editor_controls.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"

class TGridTransposeTool;

// The grid transpose tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TGridTransposeToolEdit : public TForm {
  ZV_CLASS(TGridTransposeToolEdit)
public:
  explicit TGridTransposeToolEdit(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TGridTransposeTool* Tool() const { return FTool; }

  // The form's controls, made in the constructor: list "Grid 3D Series"; button "Transpose now".
  TLabel* Label1;
  TComboFlat* CBSeries;
  TButton* BTranspose;

private:
  void FormShow();
  TGridTransposeTool* FTool = nullptr;
};
