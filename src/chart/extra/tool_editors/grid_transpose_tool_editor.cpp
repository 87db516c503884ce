// The grid transpose tool editor's form: the 3D grid series and a Transpose now button.
#include "chart/extra/tool_editors/grid_transpose_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/tools/grid_transpose_tool.h"
#include "chart/series/surface_series.h"

using namespace editorbuild;

// Picks the 3D grid series a transpose tool works on and runs the transpose on demand. FormShow
// takes the tool from Tag and lists the matching series of its chart, each stored as the object of
// its entry. Choosing an entry sets the tool's series at once and enables the button, which then
// calls Transpose.
ZV_CLASS_IMPL_NOPROPS(TGridTransposeToolEdit, TForm)

TGridTransposeToolEdit::TGridTransposeToolEdit(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(260);
  SetClientHeight(90);
  CBSeries = Make<TComboFlat>(this, this, "CBSeries", 104, 8, 145, 21);
  CBSeries->SetStyle(csDropDownList);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Grid 3D Series:", CBSeries);
  BTranspose = Make<TButton>(this, this, "BTranspose", 104, 40, 105, 25, "&Transpose now");
  BTranspose->SetEnabled(false);
  SetHelpTopics({{CBSeries, 1868}, {BTranspose, 1869}});
  CBSeries->OnChange = [this](TObject*) {
    const int i = CBSeries->ItemIndex();
    if (!FTool || i < 0) return;
    FTool->SetSeries(dynamic_cast<TCustom3DGridSeries*>(CBSeries->Items()->Objects(i)));
    BTranspose->SetEnabled(true);
  };
  BTranspose->OnClick = [this](TObject*) {
    if (FTool) FTool->Transpose();
  };
  OnShow = [this](TObject*) { FormShow(); };
}

void TGridTransposeToolEdit::FormShow() {
  FTool = dynamic_cast<TGridTransposeTool*>(reinterpret_cast<TObject*>(Tag()));
  if (!FTool || !FTool->ParentChart()) return;
  // Emptied first, or showing the form again would list each series twice.
  CBSeries->Items()->Clear();
  for (TChartSeries* s : *FTool->ParentChart()->SeriesList())
    if (dynamic_cast<TCustom3DGridSeries*>(s))
      CBSeries->Items()->AddObject(s->Title().empty() ? s->Name() : s->Title(), s);
  // A tool whose series is null or not in the list gets index -1, so nothing is selected and the
  // button below stays disabled.
  CBSeries->SetItemIndex(CBSeries->Items()->IndexOfObject(FTool->Series()));
  BTranspose->SetEnabled(CBSeries->ItemIndex() >= 0);
}
