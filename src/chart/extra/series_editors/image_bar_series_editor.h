// The editor of the image bar series: the picture with a browse/clear
// button and tiling; the bar editor (without its style) as a "Bar" tab.
#pragma once

#include "chart/editor/series_editors/bar_series_editor.h"
#include "platform/ui/controls/graphicctrls.h"

class TImageBarSeries;

// Shown by the series editor for a TImageBarSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TImageBarSeriesEditor : public TForm {
  ZV_CLASS(TImageBarSeriesEditor)
public:
  explicit TImageBarSeriesEditor(TComponent* AOwner);
  ~TImageBarSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TBarSeriesEditor* BarTab() const { return FBarForm; }

protected:
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void BBrowseClick(TObject* Sender);
  virtual void CBTiledClick(TObject* Sender);
  // Preview, button caption and tiling box after the picture changed.
  void RefreshImage();

  // The form's controls, made in the constructor: group box "Image"; button "Browse"; check box "Tiled".
  TGroupBox* GroupBox1;
  TImage* Image1;
  TButton* BBrowse;
  TCheckBox* CBTiled;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TImageBarSeries* Series = nullptr;
  TBarSeriesEditor* FBarForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};
