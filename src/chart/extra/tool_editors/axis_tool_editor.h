// The editor of tools bound to one axis: the axis chosen among the chart's
// axes, and the tool's border pen. The grid band, axis arrow, colour band
// and colour line editors add their controls below it.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/stdctrls.h"

class TGrafCustomToolAxis;

// The base form of the axis tools' editors; the tool comes in Tag and is read when the form shows.
class TAxisToolEditor : public TForm {
  ZV_CLASS(TAxisToolEditor)
public:
  explicit TAxisToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TGrafCustomToolAxis* Tool() const { return FTool; }

  // The form's controls, made in the constructor: list "Axis"; button "Border".
  TPanel* PanelTop;
  TLabel* Label1;
  TComboFlat* CBAxis;
  TButtonPen* BPen;

protected:
  // Wired in the constructor: reads the tool on show, sets its axis from the combo.
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBAxisChange(TObject* Sender);

  // The tool edited; nil until the form shows with one in Tag.
  TGrafCustomToolAxis* FTool = nullptr;
  // Offers the depth axes too; never turned on by this editor.
  bool FDepthAxes = false;
};
