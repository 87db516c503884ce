// The pie tool editor's form: the pie series, the style and the focus outline.
#include "chart/extra/tool_editors/pie_tool_editor.h"

#include "chart/core/texts.h"
#include "chart/editor/common/form_builders.h"
#include "chart/extra/tools/pie_tool.h"
#include "chart/series/pie_series.h"

using namespace editorbuild;

// Edits a pie tool's series, style and outline pen. FormShow takes the tool from Tag and loads the
// controls; the handlers then write each choice back at once. Until a tool is found FTool is null
// and the handlers do nothing, and FLoading mutes them while the controls are being filled.
ZV_CLASS_IMPL_NOPROPS(TPieToolEditor, TForm)

TPieToolEditor::TPieToolEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(260);
  SetClientHeight(140);
  CBPieSeries = Make<TComboBox>(this, this, "CBPieSeries", 80, 8, 150, 21);
  CBPieSeries->SetStyle(csDropDownList);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Pie Series:", CBPieSeries);
  RGStyle = Make<TRadioGroup>(this, this, "RGStyle", 8, 40, 180, 45);
  RGStyle->SetCaption("&Style:");
  RGStyle->SetColumns(2);
  for (const char* s : {"Focus", "Explode"}) RGStyle->Items()->Add(s);
  BPen = Make<TButtonPen>(this, this, "BPen", 8, 96, 89, 25, "&Border...");
  SetHelpTopics({{CBPieSeries, 1121}, {RGStyle, 1877}, {BPen, 376}});
  CBPieSeries->OnChange = [this](TObject*) {
    const int i = CBPieSeries->ItemIndex();
    // Each entry carries its series as the attached object, so the choice doesn't depend on titles
    // being unique. An index of -1, no selection, leaves the tool's series alone.
    if (FTool && !FLoading && i >= 0) FTool->SetSeries(dynamic_cast<TChartSeries*>(CBPieSeries->Items()->Objects(i)));
  };
  RGStyle->OnClick = [this](TObject*) {
    if (FTool && !FLoading) FTool->SetStyle(RGStyle->ItemIndex() == 1 ? ptExplode : ptFocus);
  };
  OnShow = [this](TObject*) { FormShow(); };
}

void TPieToolEditor::FormShow() {
  // Tag holds the tool's address as a number. Zero or an object of another class gives null, and
  // the controls then stay as they were.
  FTool = dynamic_cast<TPieTool*>(reinterpret_cast<TObject*>(Tag()));
  if (!FTool) return;
  FLoading = true;
  // The form can be shown more than once, so the old entries go first; otherwise each show would
  // add the series again.
  CBPieSeries->Items()->Clear();
  if (TCustomAxisPanel* chart = FTool->ParentChart())
    for (TChartSeries* s : *chart->SeriesList())
      if (dynamic_cast<TPieSeries*>(s)) CBPieSeries->Items()->AddObject(s->Title().empty() ? s->Name() : s->Title(), s);
  CBPieSeries->SetEnabled(CBPieSeries->Items()->Count() > 0);
  // When the tool has no series, or one that isn't in the list, the index is -1 and nothing is
  // selected.
  CBPieSeries->SetItemIndex(CBPieSeries->Items()->IndexOfObject(FTool->Series()));
  RGStyle->SetItemIndex(FTool->Style() == ptExplode ? 1 : 0);
  BPen->LinkPen(FTool->Pen());
  Label1->SetCaption(GrafMsgGalleryPie);
  FLoading = false;
}
