// The lighting tool's editor: light point, style, factor and mouse following.
#pragma once

#include "chart/core/editor_controls.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

class TLightTool;

// The lighting tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TLightToolEditor : public TForm {
  ZV_CLASS(TLightToolEditor)
public:
  explicit TLightToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TLightTool* Tool() const { return FTool; }

  // The form's controls, made in the constructor: sliders "Left", "Top", "Factor"; list "Style"; check box "Follow
  // mouse".
  TLabel* Label1;
  TTrackBar* TBLeft;
  TLabel* Label2;
  TTrackBar* TBTop;
  TLabel* Label3;
  TComboFlat* CBStyle;
  TLabel* Label4;
  TTrackBar* TBFactor;
  TCheckBox* CheckBox2;

private:
  void FormShow();
  TLightTool* FTool = nullptr;
  bool FLoading = true;
};
