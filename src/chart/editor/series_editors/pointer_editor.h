// The series pointer editor: visibility, 3D look, style, sizes, pattern,
// border and gradient of the point marker of a series (or of any pointer),
// as the "Pointer" page of a series editor or as a small modal window.
// Also the one place where element editors add a further tab to the series
// editor page that hosts them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/editor_controls.h"
#include "chart/core/engine_series.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"

// The pointer editor: the form the series editor shows for a TPointSeries (its EditorFormClassName names this form),
// the "Point" tab of other series' editors, and the modal window of RunPointerEditor. Tag holds the series or the
// pointer itself, read when the form shows.
class TSeriesPointerEditor : public TForm {
  ZV_CLASS(TSeriesPointerEditor)
public:
  explicit TSeriesPointerEditor(TComponent* AOwner);

  void HideSizeControls();
  // The pointer edited since the last show (nil before).
  TSeriesPointer* Pointer() const { return FPointer; }

protected:
  friend bool RunPointerEditor(TComponent* Owner, TSeriesPointer* Pointer);

  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBDrawPointClick(TObject* Sender);
  virtual void CB3dPointClick(TObject* Sender);
  virtual void CBPoDarkClick(TObject* Sender);
  virtual void CBInflateClick(TObject* Sender);
  virtual void SEPointHorizSizeChange(TObject* Sender);
  virtual void SEPointVertSizeChange(TObject* Sender);
  virtual void CBStyleChange(TObject* Sender);
  virtual void BPointFillColorClick(TObject* Sender);
  virtual void BPoinPenColClick(TObject* Sender);
  virtual void CBDefBrushColorClick(TObject* Sender);
  virtual void CBColorEachClick(TObject* Sender);
  virtual void BGradientClick(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void CBStyleDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);

  // Sets the pointer's visibility and enables the controls that then apply; the 3D box only on a 3D
  // chart for the styles that draw in 3D; the "Default" box from the pointer's colours.
  void ApplyVisibility(bool Visible);
  void Apply3DRule();
  void ApplyDefaultColorRule();
  // The series Tag names (nil when Tag is a pointer or empty).
  TChartSeries* TaggedSeries() const;

  // The form's controls, made in the constructor: check boxes "Visible", "3D", "Dark 3D", "Inflate Margins", "Default",
  // "Color Each"; boxes "Width", "Height"; list "Style"; buttons "Pattern", "Border", "Gradient", "Close".
  TGroupBox* GPPoint;
  TCheckBox* CBDrawPoint;
  TCheckBox* CB3dPoint;
  TCheckBox* CBPoDark;
  TCheckBox* CBInflate;
  TLabel* Label1;
  TEdit* SEPointHorizSize;
  TUpDown* UDPointHorizSize;
  TLabel* Label2;
  TEdit* SEPointVertSize;
  TUpDown* UDPointVertSize;
  TLabel* Label3;
  TComboFlat* CBStyle;
  TGroupBox* GroupBox1;
  TButton* BPointFillColor;
  TCheckBox* CBDefBrushColor;
  TButtonPen* BPoinPenCol;
  TCheckBox* CBColorEach;
  TButton* BGradient;
  TPanel* PanelBottom;
  TButton* Button1;

  // The pointer edited (nil before the form shows), and FLoading while the controls are filled.
  TSeriesPointer* FPointer = nullptr;
  bool FLoading = false;
};

// The pointer editor as a modal window ("Pointer") on the pointer. Its
// edits go to the pointer at once and stay however the window is closed.
bool RunPointerEditor(TComponent* Owner, TSeriesPointer* Pointer);

// The pointer of a series that has one (line family, 3D points), else nil.
TSeriesPointer* SeriesPointerOf(TObject* Series);

// A further tab of the series editor page hosting Parent, holding a new form
// of the class with Tag = Element (series or pointer); for an editor that
// no series page hosts, a form owned by Parent, unshown. The host page's
// CreateSeriesEditorPage does the work.
TCustomForm* CreateSeriesEditorTab(TWinControl* Parent, TClass FormClass, int TabIndex, const std::string& Caption,
                                   TObject* Element);

// The tab forms an editor added: a reference goes nil when its form is
// freed by someone else (the host page dropping its tabs); FreeAll (and the
// destructor) frees those that remain.
class TEditorTabs : public TComponent {
public:
  // Owned by the editor form whose tabs it keeps.
  explicit TEditorTabs(TComponent* AOwner) : TComponent(AOwner) {}
  ~TEditorTabs() override;
  std::string ClassName() const override { return "TEditorTabs"; }

  // Sets Slot to Form and clears it when Form is freed elsewhere; returns Form.
  template <class T>
  T* Keep(T*& Slot, T* Form) {
    Slot = Form;
    if (Form) Add(Form, [&Slot] { Slot = nullptr; });
    return Form;
  }
  // Frees the tab forms still alive.
  void FreeAll();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void Add(TComponent* Form, std::function<void()> Forget);
  std::vector<std::pair<TComponent*, std::function<void()>>> FItems;
};

// The pointer editor as a tab of the series editor page (Tag = Element: the
// series, or a pointer of it).
TSeriesPointerEditor* AddPointerEditorPage(TWinControl* Parent, TObject* Element, const std::string& Caption);

// Links a colour button to the series' "SeriesColor", showing the colour
// the series is drawn in (its palette colour while it has none of its own).
void LinkSeriesColorButton(TButtonColor* Button, TChartSeries* Series);

void RegisterPointerEditorClasses();
