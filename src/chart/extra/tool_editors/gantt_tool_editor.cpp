// The gantt tool editor's form: the gantt series, resize tolerance, allowed actions and cursors.
#include "chart/extra/tool_editors/gantt_tool_editor.h"

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/tools/gantt_tool.h"

using namespace editorbuild;

// Lets the user tie a gantt tool to a gantt series and set its resize tolerance, its allowed
// actions and the cursor for each. The constructor builds the controls and hooks their handlers;
// FormShow then copies the tool's settings into them. After that each handler writes its one
// setting straight to the tool, with no apply step. FLoading starts true and holds back those
// writes until the first FormShow ends.
ZV_CLASS_IMPL_NOPROPS(TGanttToolEditor, TSeriesToolEditor)

TGanttToolEditor::TGanttToolEditor(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientWidth(300);
  SetClientHeight(180);
  Edit1 = Make<TEdit>(this, this, "Edit1", 160, 36, 33, 21);
  Edit1->SetText("5");
  UpDown1 = Make<TUpDown>(this, this, "UpDown1", 193, 36, 15, 21);
  UpDown1->SetMin(0);
  UpDown1->SetMax(100);
  UpDown1->SetPosition(5);
  UpDown1->SetAssociate(Edit1);
  Label2 = MakeLabel(this, this, "Label2", 8, 40, "&Resize pixels tolerance:", Edit1);
  CBAllowDrag = Make<TCheckBox>(this, this, "CBAllowDrag", 8, 68, 120, 17, "Allow &Drag");
  CBAllowResize = Make<TCheckBox>(this, this, "CBAllowResize", 8, 96, 120, 17, "Allow &Resize");
  CBCursorDrag = Make<TComboFlat>(this, this, "CBCursorDrag", 184, 64, 105, 21);
  CBCursorDrag->SetStyle(csDropDownList);
  CBCursorDrag->SetSorted(true);
  Label3 = MakeLabel(this, this, "Label3", 136, 68, "&Cursor:", CBCursorDrag);
  CBCursorResize = Make<TComboFlat>(this, this, "CBCursorResize", 184, 92, 105, 21);
  CBCursorResize->SetStyle(csDropDownList);
  CBCursorResize->SetSorted(true);
  Label4 = MakeLabel(this, this, "Label4", 136, 96, "C&ursor:", CBCursorResize);
  SetHelpTopics({{Edit1, 1836},
                 {UpDown1, 1836},
                 {CBAllowDrag, 1837},
                 {CBAllowResize, 1839},
                 {CBCursorDrag, 1838},
                 {CBCursorResize, 1840}});

  Edit1->OnChange = [this](TObject*) {
    // The value comes from the up-down, whose range is 0 to 100, rather than from parsing the
    // box's text.
    if (Gantt() && !FLoading) Gantt()->SetMinPixels(UpDown1->Position());
  };
  CBAllowDrag->OnClick = [this](TObject*) {
    if (Gantt() && !FLoading) Gantt()->SetAllowDrag(CBAllowDrag->Checked());
  };
  CBAllowResize->OnClick = [this](TObject*) {
    if (Gantt() && !FLoading) Gantt()->SetAllowResize(CBAllowResize->Checked());
  };
  CBCursorDrag->OnChange = [this](TObject*) {
    // The list is sorted by name, so an item's index says nothing about its cursor; the choice is
    // turned back into a cursor by its text.
    if (Gantt() && !FLoading) Gantt()->SetCursorDrag(CursorFromName(Gantt()->CursorDrag(), CBCursorDrag->Text()));
  };
  CBCursorResize->OnChange = [this](TObject*) {
    if (Gantt() && !FLoading) Gantt()->SetCursorResize(CursorFromName(Gantt()->CursorResize(), CBCursorResize->Text()));
  };
}

TGanttTool* TGanttToolEditor::Gantt() const { return dynamic_cast<TGanttTool*>(FTool); }

void TGanttToolEditor::FormShow(TObject* Sender) {
  TSeriesToolEditor::FormShow(Sender);
  // Only gantt series (and "(none)") are offered.
  for (int i = CBSeries->Items()->Count() - 1; i >= 0; --i) {
    // The loop runs backwards so that Delete shifts only entries already checked. With "(none)", a
    // line series and a gantt series, index 2 is kept, index 1 is deleted and index 0 stays
    // because it carries no object.
    TObject* o = CBSeries->Items()->Objects(i);
    if (o && !dynamic_cast<TGanttSeries*>(o)) CBSeries->Items()->Delete(i);
  }
  if (TGanttTool* g = Gantt()) {
    // Looked up after the deletions, since they move the series to new indexes; a tool without a
    // series selects entry 0.
    CBSeries->SetItemIndex(g->Series() ? CBSeries->Items()->IndexOfObject(g->Series()) : 0);
    UpDown1->SetPosition(g->MinPixels());
    CBAllowDrag->SetChecked(g->AllowDrag());
    CBAllowResize->SetChecked(g->AllowResize());
    FillCursorCombo(CBCursorDrag, g->CursorDrag());
    FillCursorCombo(CBCursorResize, g->CursorResize());
  }
  FLoading = false;
}
