// The draw-line tool's editor: which mouse button draws, the lines' pen,
// whether drawing and selecting are allowed, and the click tolerance.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/ranges.h"

class TDrawLineTool;

// The draw-line tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TDrawLineEdit : public TSeriesToolEditor {
  ZV_CLASS(TDrawLineEdit)
public:
  explicit TDrawLineEdit(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TDrawLineTool* DrawLine() const;

  // The form's controls, made in the constructor: list "Mouse button"; button "Pen"; check boxes "Enable drawing",
  // "Enable Select", "Select new lines"; box "Click tolerance".
  TLabel* Label11;
  TComboFlat* CBButton;
  TButtonPen* BPen;
  TCheckBox* CBEnable;
  TCheckBox* CBSelect;
  TCheckBox* CBSelectNew;
  TLabel* Label2;
  TEdit* EPixels;
  TUpDown* UDClick;
  TLabel* Label3;

protected:
  void FormShow(TObject* Sender) override;

private:
  bool Writing() const { return DrawLine() && !FLoading; }
  bool FLoading = true;
};
