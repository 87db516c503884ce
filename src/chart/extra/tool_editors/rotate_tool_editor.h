// The rotate tool's editor: inverted dragging, what a drag turns, which
// mouse button turns, and the outline's pen.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"

class TRotateTool;

// The rotate tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TRotateToolEditor : public TForm {
  ZV_CLASS(TRotateToolEditor)
public:
  explicit TRotateToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TRotateTool* Tool() const { return FTool; }

  // The form's controls, made in the constructor: check box "Inverted"; lists "Style", "Button"; button "Outline".
  TCheckBox* CBInverted;
  TLabel* Label1;
  TComboFlat* CBStyle;
  TLabel* Label2;
  TComboFlat* CBButton;
  TButtonPen* BOutline;

  // The combo lists Left, Middle, Right: not the buttons' own order.
  static TMouseButton ButtonOfItem(int Item);
  static int ItemOfButton(TMouseButton Button);

private:
  void FormShow();
  bool Writing() const { return FTool && !FLoading; }
  TRotateTool* FTool = nullptr;
  bool FLoading = true;
};
