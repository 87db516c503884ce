// The base editor of one-series tools: the Series combo filled from the chart and assigned to the tool.
#include "chart/editor/tool_editors/series_tool_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TSeriesToolEditor, TForm)

TSeriesToolEditor::TSeriesToolEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(233);
  SetClientHeight(172);
  SetBorderIcons({biSystemMenu});
  CBSeries = Make<TComboFlat>(this, this, "CBSeries", 64, 8, 145, 21);
  CBSeries->SetStyle(csDropDownList);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Series:", CBSeries);
  Label1->SetAlignment(taRightJustify);
  CBSeries->OnChange = [this](TObject* s) { CBSeriesChange(s); };
  // The handler calls the virtual FormShow, so a derived editor's override runs when the form
  // shows.
  OnShow = [this](TObject* s) { FormShow(s); };
  // During construction this reaches this class's FormCreate, even when a derived editor overrides
  // it.
  FormCreate(this);
}

TSeriesToolEditor::~TSeriesToolEditor() {
  // Without this the tool would keep a pointer to a form that no longer exists.
  if (FTool) FTool->RemoveFreeNotification(this);
}

void TSeriesToolEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FTool) FTool = nullptr;
}

void TSeriesToolEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TSeriesToolEditor::FillSeriesCombo(TComboBox* Combo, TChartSeries* Series, TCustomAxisPanel* Chart) {
  if (Chart) {
    FillSeriesNameList(Combo->Items(), Chart->SeriesList(), true);
    Combo->SetEnabled(Chart->SeriesList()->Count() > 0);
  }
  // Inserted after the fill so that it stands at index 0, the index selected below for a nil
  // series.
  Combo->Items()->InsertObject(0, "(none)", nullptr);
  Combo->SetItemIndex(Series ? Combo->Items()->IndexOfObject(Series) : 0);
}

void TSeriesToolEditor::FormShow(TObject*) {
  // The form can show again with another tool, so the old one is released before FTool is
  // overwritten.
  if (FTool) FTool->RemoveFreeNotification(this);
  // Tag carries the pointer as an integer and must hold a TObject address. An object of another
  // type leaves FTool nil, and the combo is then not filled.
  FTool = dynamic_cast<TGrafCustomToolSeries*>(reinterpret_cast<TObject*>(Tag()));
  // The tool may be freed while its editor shows: it is let go of then.
  if (FTool) FTool->FreeNotification(this);
  if (FTool) FillSeriesCombo(CBSeries, FTool->Series(), FTool->ParentChart());
}

void TSeriesToolEditor::CBSeriesChange(TObject*) {
  if (!FTool) return;
  const int i = CBSeries->ItemIndex();
  // No selection and "(none)", whose object is nil, both clear the tool's series.
  FTool->SetSeries(i < 0 ? nullptr : dynamic_cast<TChartSeries*>(CBSeries->Items()->Objects(i)));
}

void RegisterSeriesToolEditorClasses() { RegisterClasses({&TSeriesToolEditor::StaticClass()}); }
