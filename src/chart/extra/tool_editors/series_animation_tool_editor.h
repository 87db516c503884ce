// The series animation tool's editor: steps, where the values start, how
// often to draw, looping, and a button that runs or stops the animation.
#pragma once

#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/ranges.h"

class TSeriesAnimationTool;

// The series animation tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TSeriesAnimToolEditor : public TSeriesToolEditor {
  ZV_CLASS(TSeriesAnimToolEditor)
public:
  explicit TSeriesAnimToolEditor(TComponent* AOwner);
  ~TSeriesAnimToolEditor() override;
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TSeriesAnimationTool* Anim() const;

  // The form's controls, made in the constructor: slider "Steps"; check box "Start at Min. value"; boxes "Start Value",
  // "Draw every"; list "Loop"; button "Execute !".
  TLabel* Label2;
  TScrollBar* SBSteps;
  TLabel* Label3;
  TCheckBox* CBStartMin;
  TLabel* Label4;
  TEdit* EStart;
  TLabel* Label5;
  TEdit* Edit1;
  TUpDown* UpDown1;
  TLabel* Label6;
  TComboFlat* ComboFlat1;
  TButton* Button1;

protected:
  void FormShow(TObject* Sender) override;
  void CBSeriesChange(TObject* Sender) override;
  // Runs the animation, or stops the one running.
  void Button1Click(TObject* Sender);

private:
  bool Writing() const { return Anim() && !FLoading; }
  bool FLoading = true;
};
