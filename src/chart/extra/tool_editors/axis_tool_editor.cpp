// The base editor of one-axis tools: the axis combo filled from the chart and the border pen.
#include "chart/extra/tool_editors/axis_tool_editor.h"

#include "chart/core/engine_axis_panel.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/pages/axis_page.h"

using namespace editorbuild;

// Forms the common part of the editors for tools tied to an axis. On show it takes the tool from
// Tag, fills the axis list and selects the tool's axis; a later choice in the list is turned back
// into an axis and set on the tool. FormShow and CBAxisChange must use the same numbering of axes.
ZV_CLASS_IMPL_NOPROPS(TAxisToolEditor, TForm)

TAxisToolEditor::TAxisToolEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(200);
  SetBorderIcons({biSystemMenu});
  PanelTop = Make<TPanel>(this, this, "PanelTop", 0, 0, 300, 37);
  PanelTop->SetAlign(alTop);
  PanelTop->SetBevelOuter(bvNone);
  CBAxis = Make<TComboFlat>(this, PanelTop, "CBAxis", 48, 8, 121, 21);
  CBAxis->SetStyle(csDropDownList);
  Label1 = MakeLabel(this, PanelTop, "Label1", 8, 12, "&Axis:", CBAxis);
  BPen = Make<TButtonPen>(this, PanelTop, "BPen", 184, 6, 89, 25, "&Border...");
  SetHelpTopics({{CBAxis, 1130}, {BPen, 514}});
  CBAxis->OnChange = [this](TObject* s) { CBAxisChange(s); };
  // The call is virtual, so a derived form's FormShow runs here.
  OnShow = [this](TObject* s) { FormShow(s); };
  // During construction this reaches this class's own FormCreate, even if a derived form overrides
  // it.
  FormCreate(this);
}

void TAxisToolEditor::FormCreate(TObject*) {
  SetBorderStyle(bsDialog);
  FDepthAxes = false;
}

void TAxisToolEditor::FormShow(TObject*) {
  // Tag must hold the address of a TObject; an object of another type gives nil and disables both
  // controls.
  FTool = dynamic_cast<TGrafCustomToolAxis*>(reinterpret_cast<TObject*>(Tag()));
  if (!FTool) {
    BPen->SetEnabled(false);
    CBAxis->SetEnabled(false);
    return;
  }
  TCustomAxisPanel* chart = FTool->ParentChart();
  FillAxisNames(chart, CBAxis->Items(), FDepthAxes);
  BPen->LinkPen(FTool->Pen());
  BPen->SetEnabled(true);
  CBAxis->SetEnabled(chart != nullptr);
  if (chart) {
    TChartAxis* axis = FTool->Axis();
    int index = -1;
    if (!axis) index = -1;
    else if (axis == chart->LeftAxis()) index = 0;
    else if (axis == chart->RightAxis()) index = 1;
    else if (axis == chart->TopAxis()) index = 2;
    else if (axis == chart->BottomAxis()) index = 3;
    else {
      const int pos = chart->AxesList()->IndexOf(axis);
      // List entries 0 to 3 are the fixed axes; without depth axes later entries lie two places
      // below their AxesList position, so position 6 becomes entry 4.
      if (pos >= 0) index = pos - (FDepthAxes ? 0 : 2);
    }
    CBAxis->SetItemIndex(index);
  }
  if (!IsPublishedProp(FTool, "Pen")) BPen->SetVisible(false);
}

void TAxisToolEditor::CBAxisChange(TObject*) {
  if (!FTool || !FTool->ParentChart()) return;
  TCustomAxisPanel* chart = FTool->ParentChart();
  const int i = CBAxis->ItemIndex();
  TChartAxis* axis = nullptr;
  switch (i) {
    case -1: break;
    case 0: axis = chart->LeftAxis(); break;
    case 1: axis = chart->RightAxis(); break;
    case 2: axis = chart->TopAxis(); break;
    case 3: axis = chart->BottomAxis(); break;
    default: {
      // Reverses the shift in FormShow: entry 4 gives position 6. A position past the end leaves
      // the axis nil.
      const int pos = i + (FDepthAxes ? 0 : 2);
      if (pos < chart->AxesList()->Count()) axis = chart->AxesList()->AxisAt(pos);
    }
  }
  FTool->SetAxis(axis);
}
