// The colour line tool's editor: the line's pen, its value or the axis
// position it keeps, and how it may be dragged and drawn.
#pragma once

#include "chart/extra/tool_editors/axis_tool_editor.h"
#include "platform/ui/controls/pages.h"

class TColorLineTool;

// The colour line tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TColorLineToolEditor : public TAxisToolEditor {
  ZV_CLASS(TColorLineToolEditor)
public:
  explicit TColorLineToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TColorLineTool* Line() const;

  // The form's controls, made in the constructor: on "Value", box "Value"; list "Style"; on "Options", check boxes
  // "Allow Drag", "Drag Repaint", "No Limit Drag", "Draw Behind", "Draw 3D".
  TPageControl* PageControl1;
  TTabSheet* TabValue;
  TLabel* Label2;
  TEdit* EValue;
  TLabel* Label3;
  TComboFlat* CBStyle;
  TTabSheet* TabOptions;
  TCheckBox* CBAllowDrag;
  TCheckBox* CBDragRepaint;
  TCheckBox* CBNoLimitDrag;
  TCheckBox* CBDrawBehind;
  TCheckBox* CBDraw3D;

protected:
  void FormShow(TObject* Sender) override;

private:
  bool Writing() const { return Line() && !FLoading; }
  bool FLoading = true;
};
