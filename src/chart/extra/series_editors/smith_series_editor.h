// The Smith series editor: the reactance and resistance labels, pens and
// fonts, the outer circle, the line, colour each point and the imaginary
// symbol; the circled options as a further tab.
#pragma once

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/series_editors/circled_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/series/smith_series.h"

// Shown by the series editor for a TSmithSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TSmithSeriesEdit : public TForm {
  ZV_CLASS(TSmithSeriesEdit)
public:
  explicit TSmithSeriesEdit(TComponent* AOwner);
  ~TSmithSeriesEdit() override;

  // The editor on its further tab; nil before the form first shows a series.
  TCircledSeriesEditor* CircledTab() const { return FCircledForm; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void CBCClick(TObject* Sender);
  virtual void CBRClick(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void BCFontClick(TObject* Sender);
  virtual void BRFontClick(TObject* Sender);
  virtual void EImagChange(TObject* Sender);

  // The form's controls, made in the constructor: check boxes "C Labels", "R Labels", "Color Each"; buttons "C Pen", "R
  // Pen", "Circle", "Border", "Font"; box "Imag. Symbol".
  TCheckBox* CBC;
  TCheckBox* CBR;
  TButtonPen* BCPen;
  TButtonPen* BRPen;
  TButtonPen* BCircle;
  TButtonPen* BBorder;
  TCheckBox* CBColorEach;
  TButton* BCFont;
  TButton* BRFont;
  TLabel* Label1;
  TEdit* EImag;

  // The series edited, from Tag (nil before the form shows); the editor of its other parts, shown as further tabs; the
  // tabs (freed with the form); FLoading while the controls are filled (their handlers then write nothing).
  TSmithSeries* Series = nullptr;
  TCircledSeriesEditor* FCircledForm = nullptr;
  TEditorTabs* FTabs;
  bool FLoading = false;
};
