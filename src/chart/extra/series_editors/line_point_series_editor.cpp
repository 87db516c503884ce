// The line-point series editor: the pointer editor with a pen button for the drop lines.
#include "chart/extra/series_editors/line_point_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/line_point_series.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TLinePointEditor, TSeriesPointerEditor)

TLinePointEditor::TLinePointEditor(TComponent* AOwner) : TSeriesPointerEditor(AOwner) {
  BLines = Make<TButtonPen>(this, GPPoint, "BLines", 196, 160, 85, 25, "&Lines...");
  SetHelpTopics({{BLines, 275}});
}

void TLinePointEditor::FormShow(TObject* Sender) {
  TSeriesPointerEditor::FormShow(Sender);
  auto* series = dynamic_cast<TMyPointSeries*>(TaggedSeries());
  BLines->LinkPen(series ? series->LinesPen() : nullptr);
}
