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
  // Event handlers, wired in the constructor: FormShow takes the edited object from Tag and fills the controls; the
  // others write a control's change to it.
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

// Makes TPoint3DSeriesEditor known by class name, so the editor can make it from a name; run by the editor's
// registration list, again harmlessly.
void RegisterPoint3DEditorClasses();
