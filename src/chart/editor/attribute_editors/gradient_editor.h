// The gradient editor: seventeen named presets with a preview, buttons for
// the start, middle and end colours, balance and radial offsets, and a
// gallery of the ten directions. It runs as a modal dialog, or embedded as a
// page of another editor, and edits its gradient in place. Also the gradient
// button that editor pages put next to a gradient.
#pragma once

#include <memory>

#include "chart/core/attributes.h"
#include "chart/core/editor_controls.h"
#include "chart/core/panel.h"
#include "chart/editor/common/gallery_panel.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/lists/lists.h"

// A panel that draws nothing but its own background: its gradient.
class TPreviewGradient : public TCustomGrafPanelExtended {
  ZV_CLASS(TPreviewGradient)
public:
  // No gradient shown until the editor binds one.
  explicit TPreviewGradient(TComponent* AOwner);
  void DrawChartContents(const TRect& Bounds) override;
};

// A colour button of a gradient colour (whatever the gradient's class
// publishes).
class TGradientColorButton : public TButtonColor {
  ZV_CLASS(TGradientColorButton)
public:
  // OnSetColor receives the colour the user chose.
  explicit TGradientColorButton(TComponent* AOwner) : TButtonColor(AOwner) {}
  std::function<void(TColor)> OnSetColor;
  void Click() override;
};

// A ready-made gradient the editor's gallery offers.
struct TGradientPreset {
  // Its name in the list, colours, balance (percent) and direction.
  const char* Name;
  TColor Start;
  TColor Middle;  // clNone: no middle colour
  TColor End;
  int Balance;
  TGradientDirection Direction;
};
// The presets by number (the list shows them sorted by name).
const TGradientPreset& GradientPreset(int Number);
constexpr int GradientPresetCount = 17;

// The gradient editor, edited in place with Cancel restoring the gradient; made as a dialog by
// CreateGradientEditor and RunGradientEditor below, or embedded in a host page.
class TGrafGradientEditor : public TForm {
  ZV_CLASS(TGrafGradientEditor)
public:
  // A dialog with OK and Cancel, bound to no gradient (Tag at showing, or BindGradient).
  explicit TGrafGradientEditor(TComponent* AOwner);
  // Embedded in a host page: no OK and Cancel panel, the form shorter by the
  // height of the OK button.
  TGrafGradientEditor(TComponent* AOwner, TCustomGrafGradient* Gradient);
  ~TGrafGradientEditor() override;

  // ---- New virtual operations, in slot order ----
  virtual void LoadControls();
  virtual void RefreshPreview();
  // Points the editor at another gradient (nil binds nothing).
  virtual void BindGradient(TCustomGrafGradient* Gradient);

  // The gradient edited in place (Tag when nil at showing).
  TCustomGrafGradient* TheGradient = nullptr;
  // The gradient's end colour belongs to its owner (a bar or pipe series).
  bool OwnerColorMode() const { return FOwnerColor; }
  void SetOwnerColorMode(bool Value);
  bool Modified() const { return FModified; }
  TPreviewGradient* Preview() const { return FPreview; }
  TChartGalleryPanel* DirectionGallery() const { return Directions; }

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void CBVisibleClick(TObject* Sender);
  virtual void CBDirectionChange(TObject* Sender);
  virtual void DirectionsChangeChart(TObject* Sender);
  virtual void BStartClick(TObject* Sender);
  virtual void BMidClick(TObject* Sender);
  virtual void BEndClick(TObject* Sender);
  virtual void CBMidClick(TObject* Sender);
  virtual void BSwapClick(TObject* Sender);
  virtual void SBBalanceChange(TObject* Sender);
  virtual void TrackBar1Change(TObject* Sender);
  virtual void TrackBar2Change(TObject* Sender);
  virtual void GalleryClick(TObject* Sender);
  virtual void BCancelClick(TObject* Sender);

  // Makes the controls; enables the colour buttons and direction miniatures that apply.
  void BuildControls();
  void EnableColors();
  void EnableDirections();
  // The back walls of the direction miniatures take the gradient's colours.
  void RecolorDirections();

  // The form's controls, made in the constructor: on the form, check box "Visible"; list "Direction"; on "Colors",
  // buttons "Start", "Middle", "End", "Swap"; check box "No Middle"; on "Options", sliders "Balance", "Horiz", "Vert";
  // group box "Radial offset".
  TPanel* Panel2;
  TCheckBox* CBVisible;
  TLabel* Label1;
  TComboFlat* CBDirection;
  TPageControl* PageControl1;
  TTabSheet* TabSheet3;
  TListBox* Gallery;
  TPanel* Panel3;  // spacers around the preset list and the preview
  TPanel* Panel4;
  TPanel* Panel5;
  TPanel* Panel6;
  TPanel* Panel7;
  TTabSheet* TabSheet1;
  TGradientColorButton* BStart;
  TGradientColorButton* BMid;
  TGradientColorButton* BEnd;
  TCheckBox* CBMid;
  TButton* BSwap;
  TTabSheet* TabSheet2;
  TLabel* Label4;
  TScrollBar* SBBalance;
  TLabel* LabelBalance;
  TGroupBox* GroupBox2;
  TLabel* Label2;
  TTrackBar* TrackBar1;
  TLabel* LRadialX;
  TLabel* Label3;
  TTrackBar* TrackBar2;
  TLabel* LRadialY;
  TTabSheet* TabSheet4;
  TChartGalleryPanel* Directions;
  TPanel* Panel1;
  TButton* BOk;
  TButton* BCancel;

  // The preview panel, a copy of the gradient for Cancel, and the editor's state flags.
  TPreviewGradient* FPreview = nullptr;
  std::unique_ptr<TGrafGradient> FBackup;
  bool FModified = false;
  bool FLoading = false;
  bool FOwnerColor = false;

  friend TGrafGradientEditor* CreateGradientEditor(TComponent*, TCustomGrafGradient*, bool, bool);
};

// A gradient editor dialog owned by the control's form (the end-colour and
// swap buttons hidden in owner-colour mode, the "Visible" box on request).
TGrafGradientEditor* CreateGradientEditor(TComponent* Owner, TCustomGrafGradient* Gradient, bool OwnerColor,
                                          bool HideVisible);
// Runs it modally and frees it; true on OK.
bool RunGradientEditor(TComponent* Owner, TCustomGrafGradient* Gradient, bool OwnerColor, bool HideVisible);

// A button showing a gradient's colours that opens the gradient editor on the linked gradient
// (kept open across clicks while it lives); without a gradient it acts as a plain button.
class TButtonGradient : public TGrafButton {
  ZV_CLASS(TButtonGradient)
public:
  // Linked to no gradient: acts as a plain button until LinkGradient.
  explicit TButtonGradient(TComponent* AOwner) : TGrafButton(AOwner) {}

  // The gradient the button shows and edits (nil: none).
  void LinkGradient(TCustomGrafGradient* Gradient);
  TCustomGrafGradient* LinkedGradient() const { return dynamic_cast<TCustomGrafGradient*>(FLinkedObject); }
  // The editor runs in owner-colour mode.
  bool HideEndColor = false;
  TGrafGradientEditor* Editor() const { return FEditor; }

  void Click() override;
  void DrawSwatch(TGrafCanvas3D* Canvas) override;

private:
  TGrafGradientEditor* FEditor = nullptr;
  TNotifyEvent FOldDestroy;
};

void RegisterGradientEditorClasses();
