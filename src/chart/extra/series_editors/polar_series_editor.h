// The editor form of the polar, radar and polar bar series: pens, pattern,
// colour, increments, transparency ("Options") and the angle labels
// ("Labels"); the circled options and the pointer as further tabs. The base
// of the wind-rose and clock editors.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/series_editors/circled_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/series/polar_series.h"
#include "platform/ui/controls/pages.h"

// Shown by the series editor for a TCustomPolarSeries (its EditorFormClassName names this form); the series comes in
// Tag and is read when the form shows.
class TPolarSeriesEditor : public TForm {
  ZV_CLASS(TPolarSeriesEditor)
public:
  explicit TPolarSeriesEditor(TComponent* AOwner);
  ~TPolarSeriesEditor() override;

  // The editor on its further tab; nil before the form first shows a series.
  TCircledSeriesEditor* CircledTab() const { return FCircledForm; }
  // The editor on its further tab; nil before the form first shows a series.
  TSeriesPointerEditor* PointerTab() const { return FPointerForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  // Shows the angle-increment controls only where the angles are the
  // points' own (polar and polar bar); a radar's follow from its points.
  virtual void UpdateAngleControls();
  virtual void BBrushClick(TObject* Sender);
  virtual void SEAngleIncChange(TObject* Sender);
  virtual void SERadiusIncChange(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void CBCloseClick(TObject* Sender);
  virtual void Edit1Change(TObject* Sender);
  virtual void CBAngleLabelsClick(TObject* Sender);
  virtual void CBLabelsRotClick(TObject* Sender);
  virtual void CBClockWiseClick(TObject* Sender);
  virtual void CBInsideClick(TObject* Sender);
  virtual void BFontClick(TObject* Sender);
  virtual void EMarginChange(TObject* Sender);
  void EnableLabelControls();

  // The form's controls, made in the constructor: on "Options", buttons "Pen", "Pattern", "Color", "Circle"; boxes
  // "Angle Increment", "Radius Increment", "Transparency"; check boxes "Color Each", "Close Circle"; on "Labels", check
  // boxes "Visible", "Rotated", "ClockWise", "Inside"; button "Font"; box "Margin %".
  TPageControl* PageControl1;
  TTabSheet* TabOptions;
  TTabSheet* TabLabels;
  TButtonPen* BPen;
  TButton* BBrush;
  TButtonColor* BColor;
  TButtonPen* BPiePen;
  TLabel* LAngleInc;
  TEdit* SEAngleInc;
  TUpDown* UDAngleInc;
  TLabel* Label8;
  TEdit* SERadiusInc;
  TUpDown* UDRadiusInc;
  TLabel* Label1;
  TEdit* Edit1;
  TUpDown* UDTransp;
  TCheckBox* CBColorEach;
  TCheckBox* CBClose;
  TCheckBox* CBAngleLabels;
  TCheckBox* CBLabelsRot;
  TCheckBox* CBClockWise;
  TCheckBox* CBInside;
  TButton* BFont;
  TLabel* Label2;
  TEdit* EMargin;
  TUpDown* UDMargin;

  // The series edited, from Tag (nil before the form shows); the editors of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TCustomPolarSeries* Series = nullptr;
  TCircledSeriesEditor* FCircledForm = nullptr;
  TSeriesPointerEditor* FPointerForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};

// An up-down at the right of its edit, showing and stepping its number.
TUpDown* MakeEditUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit, int Min, int Max,
                        int Step = 1);
// A page of the form's page control.
TTabSheet* MakeEditorSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption);
// The chart font editor on the font as a modal window with dialog border;
// its changes apply at once, as they do where it is embedded.
void RunGrafFontEditor(TComponent* Owner, TGrafFont* Font);
