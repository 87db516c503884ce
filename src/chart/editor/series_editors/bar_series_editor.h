// The bar series editor: style, border, pattern, colour, gradient, tick
// lines, bevel and 3D sides on "Format", widths, offset, depth and margins
// on "Size"; the stacking options as a further "Stack" tab.
#pragma once

#include "chart/editor/series_editors/bar_stack_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/bar_series.h"
#include "platform/ui/controls/pages.h"

// Shown by the series editor for a TCustomBarSeries (its EditorFormClassName names this form); the series comes in Tag
// and is read when the form shows.
class TBarSeriesEditor : public TForm {
  ZV_CLASS(TBarSeriesEditor)
public:
  explicit TBarSeriesEditor(TComponent* AOwner);
  ~TBarSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TStackBarSeriesEditor* StackTab() const { return FStackForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void CBBarStyleChange(TObject* Sender);
  virtual void BBarBrushClick(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void BGradientClick(TObject* Sender);
  virtual void EBevelChange(TObject* Sender);
  virtual void CBDarkBarClick(TObject* Sender);
  virtual void SEBarwidthChange(TObject* Sender);
  virtual void SEBarOffsetChange(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void CBBarSideMarginsClick(TObject* Sender);
  virtual void CBMarksAutoPositionClick(TObject* Sender);
  void ApplyStyleRules();

  // The form's controls, made in the constructor: on "Format", list "Style"; buttons "Border", "Pattern", "Color",
  // "Gradient", "Tick lines"; check boxes "Color Each", "Dark Bar 3D Sides"; box "Bevel size"; on "Size", boxes "% Bar
  // Width", "% Bar Offset", "% Bar Depth"; check boxes "Bar Side Margins", "Auto Mark Position".
  TPageControl* PageControl1;
  TTabSheet* TabSheet1;
  TTabSheet* TabSheet2;
  TLabel* LStyle;
  TComboFlat* CBBarStyle;
  TButtonPen* BBarPen;
  TButton* BBarBrush;
  TCheckBox* CBColorEach;
  TButtonColor* BBarColor;
  TButton* BGradient;
  TButtonPen* BTickLines;
  TLabel* LBevel;
  TEdit* EBevel;
  TUpDown* UDBevel;
  TCheckBox* CBDarkBar;
  TLabel* Label1;
  TEdit* SEBarwidth;
  TUpDown* UDBarWidth;
  TLabel* Label2;
  TEdit* SEBarOffset;
  TUpDown* UDBarOffset;
  TLabel* Label3;
  TEdit* Edit1;
  TUpDown* UDDepth;
  TCheckBox* CBBarSideMargins;
  TCheckBox* CBMarksAutoPosition;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TCustomBarSeries* Series = nullptr;
  TStackBarSeriesEditor* FStackForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

void RegisterBarSeriesEditorClasses();
