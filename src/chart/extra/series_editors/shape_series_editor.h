// The shape series' editor: style, colours, pen, pattern, gradient, text
// and its alignment ("Style"); the corners and their units ("Position");
// the text's font ("Text").
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/stdctrls.h"

class TChartShape;

// Shown by the series editor for a TChartShape (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TChartShapeEditor : public TForm {
  ZV_CLASS(TChartShapeEditor)
public:
  explicit TChartShapeEditor(TComponent* AOwner);

  // The font editor of its font tab; nil before the form first shows a series.
  TGrafFontEditor* FontEditor() const { return FFontEditor; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBStyleChange(TObject* Sender);
  virtual void BShapeBrushClick(TObject* Sender);
  virtual void CBTransClick(TObject* Sender);
  virtual void MemoTextChange(TObject* Sender);
  virtual void RGAlignClick(TObject* Sender);
  virtual void RGVertAlignClick(TObject* Sender);
  virtual void CBRoundClick(TObject* Sender);
  virtual void CornerChange(TObject* Sender);
  virtual void CBUnitsChange(TObject* Sender);

  // The form's controls, made in the constructor: on "Style", list "Rectangle"; buttons "Color", "Border", "Pattern",
  // "Gradient"; check boxes "Transparent", "Round Rectangle"; text box "Text"; choices "Horiz. Alignment", "Alignment";
  // on "Position", boxes "Left", "Top", "Right", "Bottom"; list "Pixels".
  TPageControl* PageControl1;
  TTabSheet* TabStyle;
  TTabSheet* TabPosition;
  TTabSheet* TabFont;
  TLabel* Label1;
  TComboFlat* CBStyle;
  TButtonColor* BShapeColor;
  TButtonPen* BShapePen;
  TButton* BShapeBrush;
  TCheckBox* CBTrans;
  TButtonGradient* BGradient;
  TLabel* Label2;
  TMemo* MemoText;
  TRadioGroup* RGAlign;
  TRadioGroup* RGVertAlign;
  TCheckBox* CBRound;
  TLabel* Label3;
  TEdit* SEX0;
  TLabel* Label4;
  TEdit* SEY0;
  TLabel* Label5;
  TEdit* SEX1;
  TLabel* Label6;
  TEdit* SEY1;
  TLabel* Label7;
  TComboFlat* CBUnits;

  // The series edited, from Tag (nil before the form shows); the font editor embedded in its font tab; FLoading while
  // the controls are filled (their handlers then write nothing).
  TChartShape* Shape = nullptr;
  TGrafFontEditor* FFontEditor = nullptr;
  bool FLoading = false;
};
