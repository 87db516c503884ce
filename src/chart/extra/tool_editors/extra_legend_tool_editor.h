// The extra legend tool's editor: the series whose values it lists, and a
// button opening the legend page on the tool's own legend.
#pragma once

#include "chart/editor/tool_editors/series_tool_editor.h"

// The extra legend tool's form on the tools page; the tool comes in Tag and is read when the form shows.
class TExtraLegendEditor : public TSeriesToolEditor {
  ZV_CLASS(TExtraLegendEditor)
public:
  explicit TExtraLegendEditor(TComponent* AOwner);

  // The form's controls, made in the constructor: button "Edit Legend".
  TButton* Button1;
};
