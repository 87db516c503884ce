// The bubble series' editor: the pointer editor with the bubbles'
// transparency; a bubble is always drawn, so its "Visible" box is hidden.
#pragma once

#include "chart/editor/series_editors/pointer_editor.h"

// Shown by the series editor for a TBubbleSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TBubbleSeriesEditor : public TSeriesPointerEditor {
  ZV_CLASS(TBubbleSeriesEditor)
public:
  explicit TBubbleSeriesEditor(TComponent* AOwner);

protected:
  void FormShow(TObject* Sender) override;
  virtual void Edit1Change(TObject* Sender);

  // The form's controls, made in the constructor: box "Transparency".
  TLabel* Label4;
  TEdit* Edit1;
  TUpDown* UDTransp;
};
