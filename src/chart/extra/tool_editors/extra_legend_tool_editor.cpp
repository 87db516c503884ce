// The extra legend tool editor's form: the series, and a button opening the legend page on its legend.
#include "chart/extra/tool_editors/extra_legend_tool_editor.h"

#include <memory>

#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/pages/legend_page.h"
#include "chart/extra/tools/extra_legend_tool.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TExtraLegendEditor, TSeriesToolEditor)

TExtraLegendEditor::TExtraLegendEditor(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientHeight(80);
  Button1 = Make<TButton>(this, this, "Button1", 64, 40, 105, 25, "&Edit Legend...");
  SetHelpTopics({{Button1, 1845}});
  Button1->OnClick = [this](TObject*) {
    auto* tool = dynamic_cast<TExtraLegendTool*>(FTool);
    if (!tool) return;
    std::unique_ptr<TFormGrafLegend> page(TFormGrafLegend::CreateForLegend(this, tool->Legend()));
    SetupEditorDialog(page.get());
    page->ShowModal();
  };
}
