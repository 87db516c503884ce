// The candle series editor: style, width, open and close ticks, 3D look,
// border and high-low pens ("Options"); colour style, up and down colours
// and gradients ("Colors").
#pragma once

#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/series/financial.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"

// Shown by the series editor for a TCandleSeries (its EditorFormClassName names this form); the series comes in Tag and
// is read when the form shows.
class TCandleEditor : public TForm {
  ZV_CLASS(TCandleEditor)
public:
  explicit TCandleEditor(TComponent* AOwner);

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void RGStyleClick(TObject* Sender);
  virtual void SEWidthChange(TObject* Sender);
  virtual void CBShowOpenClick(TObject* Sender);
  virtual void CBShowCloseClick(TObject* Sender);
  virtual void CBDraw3DClick(TObject* Sender);
  virtual void CBDark3DClick(TObject* Sender);
  virtual void CBColorStyleChange(TObject* Sender);
  void ApplyStyleRules();

  // The form's controls, made in the constructor: on "Options", choice "Style"; box "Candle Width"; check boxes "Show
  // Open", "Show Close", "Draw 3D", "Dark 3D"; buttons "Border", "High-Low"; on "Colors", list "Color style"; buttons
  // "Up Close", "Down Close", "Gradient".
  TPageControl* PageControl1;
  TTabSheet* TabOptions;
  TTabSheet* TabColors;
  TRadioGroup* RGStyle;
  TLabel* Label1;
  TEdit* SEWidth;
  TUpDown* UDWidth;
  TCheckBox* CBShowOpen;
  TCheckBox* CBShowClose;
  TCheckBox* CBDraw3D;
  TCheckBox* CBDark3D;
  TButtonPen* Button1;
  TButtonPen* BHighLow;
  TLabel* Label2;
  TComboFlat* CBColorStyle;
  TButtonColor* BUpColor;
  TButtonColor* BDownColor;
  TButtonGradient* BUpGradient;
  TButtonGradient* BDownGradient;

  // The series edited, from Tag (nil before the form shows); FLoading while the controls are filled (their handlers
  // then write nothing).
  TCandleSeries* Series = nullptr;
  bool FLoading = false;
};

void RegisterCandleEditorClasses();
