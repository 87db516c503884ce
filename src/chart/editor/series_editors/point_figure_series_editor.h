// The point-and-figure series editor: box size and reversal amount; the
// up and down symbols as pointer editor tabs.
#pragma once

#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/financial.h"

// Shown by the series editor for a TPointFigureSeries (its EditorFormClassName names this form); the series comes in
// Tag and is read when the form shows.
class TPointFigureEditor : public TForm {
  ZV_CLASS(TPointFigureEditor)
public:
  explicit TPointFigureEditor(TComponent* AOwner);
  ~TPointFigureEditor() override;

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void EBoxSizeChange(TObject* Sender);
  virtual void EReversalChange(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Box size", "Reversal amount".
  TLabel* Label1;
  TEdit* EBoxSize;
  TLabel* Label2;
  TEdit* EReversal;

  // The series edited, from Tag (nil before the form shows); the editors of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TPointFigureSeries* Series = nullptr;
  TSeriesPointerEditor* FUpForm = nullptr;
  TSeriesPointerEditor* FDownForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterPointFigureEditorClasses();
