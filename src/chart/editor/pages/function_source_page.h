// The data-source page of a series: the function that calculates it (or
// "Copy" for none), its source series (one, with the value list to take, or
// several) and an "Options" page hosting the function's own editor. It
// listens to the chart's series events to keep the candidates current.
#pragma once

#include "chart/editor/pages/base_function_editor.h"
#include "chart/editor/pages/base_source_page.h"
#include "chart/editor/pages/select_list.h"
#include "platform/ui/controls/pages.h"

// The function data-source page (see the top of this file); the series comes in Tag.
class TGrafFuncEditor : public TBaseSourceEditor, public IPanelEventListener {
  ZV_CLASS(TGrafFuncEditor)
public:
  // The series comes in Tag when the page shows.
  explicit TGrafFuncEditor(TComponent* AOwner);
  ~TGrafFuncEditor() override;

  // The page's parts: the list of several sources, the function's options form (nil when it has none), the
  // tabs, and the timers that bring the "Options" and source tabs to the front after a choice.
  TSelectListForm* SelectList() const { return FSelectList; }
  TForm* OptionsEditor() const { return FOptions; }
  TPageControl* Pages() const { return PageControl1; }
  TTimer* OptionsTimer() const { return Timer1; }
  TTimer* SourceTimer() const { return Timer2; }

  void HandlePanelEvent(TGrafEvent* Event) override;

protected:
  friend TClass SelectedFunctionClass(TGrafFuncEditor* Page);
  virtual void FormCreate(TObject* Sender) override;
  virtual void FormShow(TObject* Sender) override;
  // Event handlers, wired in the constructor: a change enables Apply; BApplyClick stores the choices (the function's
  // options editor first, which may refuse) into the series.
  virtual void FormDestroy(TObject* Sender);
  virtual void CBSourcesChange(TObject* Sender) override;
  virtual void CBSingleChange(TObject* Sender);
  virtual void BNoneClick(TObject* Sender);
  virtual void CBValuesChange(TObject* Sender);
  virtual void BApplyClick(TObject* Sender);
  void FillSources();
  // The page shows one source with its value list (the function takes one).
  bool SingleSourceMode() const { return PanSingle->Visible(); }
  // Attaches a function of the chosen class when the series has another.
  void ApplyFunctionChoice(TClass FunctionClass);
  void RecreateOptionsEditor(const std::string& ClassName);
  TChartSeries* ChosenSingle() const;

  // The form's controls, made in the constructor: on "Source Series", lists "Series", "Values"; button "None".
  TPageControl* PageControl1;
  TTabSheet* TabSource;
  TPanel* PanSingle;
  TLabel* Label1;
  TComboFlat* CBSingle;
  TLabel* LValues;
  TComboFlat* CBValues;
  TButton* BNone;
  TTabSheet* TabOptions;
  TTimer* Timer1;
  TTimer* Timer2;

  // The embedded source list and options form (owned by the page), the chart listened to, and
  // FLoading while the controls are filled.
  TSelectListForm* FSelectList = nullptr;
  TForm* FOptions = nullptr;
  TCustomAxisPanel* FListenedChart = nullptr;
  bool FLoading = false;
};

// The function class chosen on the page; nil for none or "Copy".
TClass SelectedFunctionClass(TGrafFuncEditor* Page);

void RegisterFunctionPageClasses();
