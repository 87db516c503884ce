// The bar-join series editor: the bar series editor with a pen button for the join lines.
#include "chart/extra/series_editors/bar_join_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/line_point_series.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TBarJoinEditor, TBarSeriesEditor)

TBarJoinEditor::TBarJoinEditor(TComponent* AOwner) : TBarSeriesEditor(AOwner) {
  BJoin = Make<TButtonPen>(this, TabSheet1, "BJoin", 180, 118, 90, 25, "&Join...");
  SetHelpTopics({{BJoin, 1255}});
}

void TBarJoinEditor::FormShow(TObject* Sender) {
  TBarSeriesEditor::FormShow(Sender);
  auto* series = dynamic_cast<TBarJoinSeries*>(reinterpret_cast<TObject*>(Tag()));
  BJoin->LinkPen(series ? series->JoinPen() : nullptr);
}
