// The editor of the box plot series: position on the category axis,
// whisker length and the median and whisker pens; the box and the two
// outlier symbols as pointer editor tabs.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/series_editors/pointer_editor.h"

class TCustomBoxSeries;

// Shown by the series editor for a TCustomBoxSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TBoxSeriesEditor : public TForm {
  ZV_CLASS(TBoxSeriesEditor)
public:
  explicit TBoxSeriesEditor(TComponent* AOwner);
  ~TBoxSeriesEditor() override;

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void EPosChange(TObject* Sender);
  virtual void ELengthChange(TObject* Sender);

  // The form's controls, made in the constructor: boxes "Position", "Length"; buttons "Median", "Whisker".
  TLabel* Label1;
  TEdit* EPos;
  TLabel* Label2;
  TEdit* ELength;
  TButtonPen* BMedian;
  TButtonPen* BWhisker;

  // The series edited, from Tag (nil before the form shows); the editors of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TCustomBoxSeries* Series = nullptr;
  TSeriesPointerEditor* FBoxForm = nullptr;
  TSeriesPointerEditor* FExtrForm = nullptr;
  TSeriesPointerEditor* FMildForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};
