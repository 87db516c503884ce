// The base of the editors of tools that act on one series: the "Series:"
// combo that lists the chart's series and assigns the chosen one to the
// tool.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/core/engine_axis_panel.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"

// Shown by the tools page for a TGrafCustomToolSeries (its EditorFormClassName names this form); the tool comes in Tag
// and is read when the form shows.
class TSeriesToolEditor : public TForm {
  ZV_CLASS(TSeriesToolEditor)
public:
  explicit TSeriesToolEditor(TComponent* AOwner);
  ~TSeriesToolEditor() override;

  // Adds the chart's series (display names, each with its object; the items
  // are not cleared first) and enables the combo when there is one, puts
  // "(none)" first and selects the series' item ("(none)" for nil; none
  // when the series is not listed).
  static void FillSeriesCombo(TComboBox* Combo, TChartSeries* Series, TCustomAxisPanel* Chart);

  // The tool edited, as its own type; nil before the form shows with one in Tag.
  TGrafCustomToolSeries* Tool() const { return FTool; }

protected:
  // Lets go of the tool when it is freed.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBSeriesChange(TObject* Sender);

  // The form's controls, made in the constructor: list "Series".
  TLabel* Label1;
  TComboFlat* CBSeries;

  // The tool edited; nil until the form shows with one in Tag.
  TGrafCustomToolSeries* FTool = nullptr;
};

void RegisterSeriesToolEditorClasses();
