// The drag-marks tool editor's form: the series, and a button that puts dragged marks back.
#include "chart/extra/tool_editors/drag_marks_tool_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Lets the user choose the series of a drag-marks tool and clear custom mark positions. The button
// acts on the tool's series, or on every series of its chart when it has none.
ZV_CLASS_IMPL_NOPROPS(TDragMarksToolEditor, TSeriesToolEditor)

TDragMarksToolEditor::TDragMarksToolEditor(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientHeight(80);
  Button1 = Make<TButton>(this, this, "Button1", 64, 40, 113, 25, "&Reset positions");
  SetHelpTopics({{CBSeries, 1235}, {Button1, 1085}});
  Button1->OnClick = [this](TObject*) {
    if (!FTool) return;
    if (TChartSeries* s = FTool->Series()) {
      s->Marks()->ClearCustomPositions();
    } else if (TCustomAxisPanel* chart = FTool->ParentChart()) {
      for (TChartSeries* each : *chart->SeriesList()) each->Marks()->ClearCustomPositions();
    }
  };
}

void TDragMarksToolEditor::FormShow(TObject* Sender) {
  TSeriesToolEditor::FormShow(Sender);
  // Entry 0 is replaced, not inserted, so other indexes stay valid. No selection, -1, becomes 0,
  // "(all)"; 2 stays 2.
  const int index = CBSeries->ItemIndex();
  if (CBSeries->Items()->Count() > 0) CBSeries->Items()->Put(0, "(all)");
  CBSeries->SetItemIndex(index < 0 ? 0 : index);
}
