// The chart editor's "Panel" page ("Panel Editor"): the chart panel's
// background colour and picture, borders and bevels, gradient and shadow.
#pragma once

#include "chart/core/panel.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/attribute_editors/shadow_editor.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"

// The "Panel" page's form (see the top of this file); the chart editor makes it with the panel.
class TFormGrafPanel : public TForm {
  ZV_CLASS(TFormGrafPanel)
public:
  explicit TFormGrafPanel(TComponent* AOwner) : TFormGrafPanel(AOwner, nullptr) {}
  TFormGrafPanel(TComponent* AOwner, TCustomGrafPanelExtended* Panel);

  // The panel edited, given to the constructor; the embedded gradient editor.
  TCustomGrafPanelExtended* EditedChart = nullptr;
  TGrafGradientEditor* GradientEditor = nullptr;

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void BPanelColorClick(TObject* Sender);
  virtual void CBColorDefClick(TObject* Sender);
  virtual void RGBitmapClick(TObject* Sender);
  virtual void BBrowseImageClick(TObject* Sender);
  virtual void CBImageInsideClick(TObject* Sender);
  virtual void CBTranspClick(TObject* Sender);
  virtual void ELeftChange(TObject* Sender);
  virtual void ETopChange(TObject* Sender);
  virtual void SEPanelBorChange(TObject* Sender);
  virtual void SEPanelWiChange(TObject* Sender);
  virtual void ERoundChange(TObject* Sender);
  virtual void CBInnerChange(TObject* Sender);
  virtual void CBOuterChange(TObject* Sender);
  void EnableImageControls();
  void RefreshColorDefault();
  bool Quiet() const { return FLoading || !EditedChart; }
  bool HasPicture() const { return EditedChart && EditedChart->BackImageAssigned(); }

  // The form's controls, made in the constructor: on "Background", button "Color"; check boxes "Default", "Inside",
  // "Transparent"; group box "Back Image"; choice "Style"; on "Borders", button "Border".
  TPageControl* PageControl1;
  TTabSheet* TabBack;
  TTabSheet* TabBorders;
  TTabSheet* TabGradient;
  TTabSheet* TabShadow;
  TButtonColor* BPanelColor;
  TCheckBox* CBColorDef;
  TGroupBox* GroupBox1;
  TRadioGroup* RGBitmap;
  TButton* BBrowseImage;
  TCheckBox* CBImageInside;
  TCheckBox* CBTransp;
  TEdit* ELeft;
  TUpDown* UDLeft;
  TEdit* ETop;
  TUpDown* UDTop;
  TEdit* SEPanelBor;
  TUpDown* UDPanelBor;
  TEdit* SEPanelWi;
  TUpDown* UDPanelWi;
  TEdit* ERound;
  TUpDown* UDRound;
  TComboFlat* CBInner;
  TComboFlat* CBOuter;
  TButtonPen* BBorder;
  TGrafShadowEditor* FShadowEditor = nullptr;
  bool FLoading = true;
  bool FColorGuard = false;
};

void RegisterPanelPageClasses();
