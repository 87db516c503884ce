// The base of the series editor's data-source pages: a "Source:" combo and
// an "Apply" button, and the "Apply Changes ?" question when the page closes
// with changes not applied.
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/core/engine_series.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"

// The data-source page base (see the top of this file); the series page makes a derived form by name.
class TBaseSourceEditor : public TForm {
  ZV_CLASS(TBaseSourceEditor)
public:
  explicit TBaseSourceEditor(TComponent* AOwner);

  // The series whose source the page edits, from Tag.
  TChartSeries* TheSeries = nullptr;
  TButton* ApplyButton() const { return BApply; }

protected:
  // Event handlers, wired in the constructor: FormShow takes the series from Tag into TheSeries; a change enables
  // Apply; FormCloseQuery asks "Apply Changes ?" when changes were not applied.
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBSourcesChange(TObject* Sender);
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);

  // The form's controls, made in the constructor: list "Source"; button "Apply".
  TPanel* Pan;
  TLabel* LLabel;
  TComboFlat* CBSources;
  TButton* BApply;
};

void RegisterSourceEditorClasses();
