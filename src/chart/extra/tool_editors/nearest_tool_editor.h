// The nearest-point tool's editor: series, the marker's pen, fill, size
// and shape, the line to the mouse, and full repaints.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/ranges.h"

class TNearestTool;

// The nearest-point tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TNearestToolEdit : public TSeriesToolEditor {
  ZV_CLASS(TNearestToolEdit)
public:
  explicit TNearestToolEdit(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TNearestTool* Nearest() const;

  // The form's controls, made in the constructor: buttons "Pen", "Brush", "Line"; box "Size"; list "Style"; check box
  // "Full Repaint".
  TButtonPen* BPen;
  TButton* Button1;
  TButtonPen* BLine;
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UDSize;
  TLabel* Label3;
  TComboFlat* CBStyle;
  TCheckBox* CBFull;

protected:
  void FormShow(TObject* Sender) override;

private:
  bool Writing() const { return Nearest() && !FLoading; }
  bool FLoading = true;
};
