// The selector tool's editor: handle outline and colour, handle size,
// dragging and chart resizing.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TSelectorTool;

// The selector tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TSelectorToolEditor : public TForm {
  ZV_CLASS(TSelectorToolEditor)
public:
  explicit TSelectorToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TSelectorTool* Tool() const { return FTool; }

  // The form's controls, made in the constructor: buttons "Handles", "Color"; box "Size"; check boxes "Allow Drag",
  // "Allow Resize Chart".
  TButtonPen* ButtonPen1;
  TButtonColor* ButtonColor1;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDSize;
  TCheckBox* CBAllowDrag;
  TCheckBox* CBResizeChart;

private:
  void FormShow();
  TSelectorTool* FTool = nullptr;
  bool FLoading = false;
};
