// The axis arrow tool's editor: fill, length, which ends carry arrows, how
// far a click scrolls, and the head's size and width.
#pragma once

#include "chart/extra/tool_editors/axis_tool_editor.h"
#include "platform/ui/controls/ranges.h"

class TAxisArrowTool;

// The axis arrow tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TAxisArrowToolEditor : public TAxisToolEditor {
  ZV_CLASS(TAxisArrowToolEditor)
public:
  explicit TAxisArrowToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TAxisArrowTool* Arrow() const;

  // The form's controls, made in the constructor: button "Pattern"; boxes "Length", "Scroll", "Size", "Width"; list
  // "Position"; check box "Inverted Scroll".
  TButton* Button1;
  TLabel* LL;
  TEdit* ELength;
  TUpDown* UDLength;
  TLabel* Label2;
  TComboFlat* CBPos;
  TLabel* Label3;
  TEdit* Edit1;
  TUpDown* UDScroll;
  TLabel* Label4;
  TCheckBox* CBInv;
  TLabel* Label5;
  TEdit* ESize;
  TUpDown* UDSize;
  TLabel* Label6;
  TLabel* Label7;
  TEdit* EWidth;
  TUpDown* UDWidth;

protected:
  void FormShow(TObject* Sender) override;

private:
  bool Writing() const;
  bool FLoading = true;
};
