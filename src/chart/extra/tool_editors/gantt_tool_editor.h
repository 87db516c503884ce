// The gantt tool's editor: the gantt series (others are not offered), the
// resize tolerance, what may be done and the two cursors.
#pragma once

#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/ranges.h"

class TGanttTool;

// The gantt tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TGanttToolEditor : public TSeriesToolEditor {
  ZV_CLASS(TGanttToolEditor)
public:
  explicit TGanttToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TGanttTool* Gantt() const;

  // The form's controls, made in the constructor: box "Resize pixels tolerance"; check boxes "Allow Drag", "Allow
  // Resize"; list "Cursor".
  TLabel* Label2;
  TEdit* Edit1;
  TUpDown* UpDown1;
  TCheckBox* CBAllowDrag;
  TCheckBox* CBAllowResize;
  TLabel* Label3;
  TComboFlat* CBCursorDrag;
  TLabel* Label4;
  TComboFlat* CBCursorResize;

protected:
  void FormShow(TObject* Sender) override;

private:
  bool FLoading = true;
};
