// The 3D point series editor: depth, colour, line and base line pens; the
// pointer editor as a "Point" tab.
#pragma once

#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/point_3d_series.h"

// Shown by the series editor for a TPoint3DSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TPoint3DSeriesEditor : public TForm {
  ZV_CLASS(TPoint3DSeriesEditor)
public:
  explicit TPoint3DSeriesEditor(TComponent* AOwner);
  ~TPoint3DSeriesEditor() override;

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void SEPointDepthChange(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);

  // The form's controls, made in the constructor: box "Depth"; check box "Color Each"; buttons "Color", "Line", "Base
  // line".
  TLabel* Label1;
  TEdit* SEPointDepth;
  TUpDown* UDPointDepth;
  TGroupBox* GPLine;
  TCheckBox* CBColorEach;
  TButtonColor* BColor;
  TButtonPen* Button1;
  TButtonPen* BBasePen;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TPoint3DSeries* Series = nullptr;
  TSeriesPointerEditor* FPointerForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterPoint3DEditorClasses();
