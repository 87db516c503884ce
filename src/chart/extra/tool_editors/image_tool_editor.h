// The image tool's editor: the series the picture is drawn behind, and the
// picture itself (browse for one, clear it, save it).
#pragma once

#include "chart/editor/tool_editors/series_tool_editor.h"
#include "platform/ui/controls/graphicctrls.h"
#include "platform/ui/controls/radio.h"

class TChartImageTool;

// The image tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TChartImageToolEditor : public TSeriesToolEditor {
  ZV_CLASS(TChartImageToolEditor)
public:
  explicit TChartImageToolEditor(TComponent* AOwner);
  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TChartImageTool* ImageTool() const;

  // The form's controls, made in the constructor: group box "Image"; buttons "Image", "Save".
  TGroupBox* GroupBox2;
  TImage* Image1;
  TButton* Button1;
  TButton* BSave;

protected:
  void FormShow(TObject* Sender) override;

private:
  // "Clea&r" while the tool holds a picture, "B&rowse..." otherwise.
  void RefreshButtons();
};
