// The alternate series gallery ("GrafChart Pro Gallery"): the series types
// by name in a list filtered by gallery page, with the sub-styles of the
// type picked in the list shown as miniatures.
#pragma once

#include <memory>

#include "chart/core/chart.h"
#include "chart/core/editor_controls.h"
#include "chart/editor/common/gallery_panel.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/splitter.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/lists.h"

// The alternate gallery's form; RunSeriesGallery shows it when the editor option asks for it.
class TGrafGalleryForm : public TForm {
  ZV_CLASS(TGrafGalleryForm)
public:
  explicit TGrafGalleryForm(TComponent* AOwner);
  ~TGrafGalleryForm() override;

  TChartGalleryPanel* GalleryPanel() const { return ChartGalleryPanel1; }
  // The chart whose series stand for the types listed.
  TChart* TypesChart() const { return FChart.get(); }
  void Set3D(bool Value);
  bool Is3D() const;

protected:
  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void FormDestroy(TObject* Sender);
  virtual void CBPageChange(TObject* Sender);
  virtual void ChartListBox1Click(TObject* Sender);
  virtual void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  virtual void CB3DClick(TObject* Sender);
  virtual void CBSmoothClick(TObject* Sender);
  void FillTypes();
  // The list box shows the types chart's series by itself (it is the
  // series list box).
  bool ListsTheChart() const;

  // The form's controls, made in the constructor: list "Gallery"; check boxes "3D", "Smooth".
  TPanel* Panel1;
  TLabel* Label1;
  TComboFlat* CBPage;
  TCheckBox* CB3D;
  TCheckBox* CBSmooth;
  // Lists the types chart's series by title, each with its type's icon: the
  // series list box (a plain list box should that class be missing).
  TCustomListBox* ChartListBox1;
  TSplitter* Splitter1;
  TChartGalleryPanel* ChartGalleryPanel1;
  TPanel* PanelBottom;
  TPanel* Panel3;
  TButton* BOK;
  TButton* BCancel;

  // The chart of one series per type listed (owned), and the class shown last.
  std::unique_ptr<TChart> FChart;
  TClass FLastClass = nullptr;
};

void RegisterAlternateGalleryClasses();
