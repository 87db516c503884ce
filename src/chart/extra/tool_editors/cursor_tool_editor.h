// The cursor tool's editor: series, pen, which lines, snapping and mouse
// following, the series' Z and the click tolerance.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/ranges.h"

class TCursorTool;

// The cursor tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TCursorToolEditor : public TSeriesToolEditor {
  ZV_CLASS(TCursorToolEditor)
public:
  explicit TCursorToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TCursorTool* Cursor() const;

  // The form's controls, made in the constructor: button "Pen"; list "Style"; check boxes "Snap", "Follow mouse", "Use
  // Series Z"; box "Click tolerance".
  TButtonPen* BPen;
  TLabel* Label2;
  TComboFlat* CBStyle;
  TCheckBox* CBSnap;
  TCheckBox* CBFollow;
  TCheckBox* CBZ;
  TLabel* Label3;
  TEdit* EPixels;
  TUpDown* UDClick;
  TLabel* Label4;

protected:
  void FormShow(TObject* Sender) override;
  void CBSeriesChange(TObject* Sender) override;

private:
  // Snapping needs a series; the series' Z goes with snapping.
  void EnableSnap();
  bool Writing() const { return Cursor() && !FLoading; }
  bool FLoading = true;
};
