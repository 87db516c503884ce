// The donut series editor's form: the hole size, with the pie editor as a further tab.
#include "chart/extra/series_editors/donut_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/donut_series.h"

using namespace editorbuild;

// Edits the hole size of a donut series in a small dialog and hosts the pie editor on a tab. The
// constructor makes the controls and hooks their events. Showing the form takes the series from
// Tag, makes the pie tab if there is none yet and loads the percentage; later edits go straight to
// the series.
ZV_CLASS_IMPL_NOPROPS(TDonutSeriesEditor, TForm)

TDonutSeriesEditor::TDonutSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(200);
  SetClientHeight(40);
  FTabs = new TEditorTabs(this);
  EDonut = Make<TEdit>(this, this, "EDonut", 72, 8, 33, 21);
  UDDonut = Make<TUpDown>(this, this, "UDDonut", 105, 8, 15, 21);
  UDDonut->SetMin(0);
  UDDonut->SetMax(100);
  UDDonut->SetIncrement(5);
  UDDonut->SetWrap(true);
  UDDonut->SetAssociate(EDonut);
  UDDonut->SetPosition(50);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Hole %: ", EDonut);

  EDonut->OnChange = [this](TObject* s) { EDonutChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  FormCreate(this);
}

// The destroy handler must run here, because it uses FTabs and this class's members are gone once
// the base destructor starts.
TDonutSeriesEditor::~TDonutSeriesEditor() { FireOnDestroy(this); }

void TDonutSeriesEditor::FormCreate(TObject*) { SetBorderStyle(bsDialog); }

void TDonutSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TDonutSeriesEditor::FormShow(TObject*) {
  Donut = dynamic_cast<TDonutSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Donut) return;
  if (!FPieForm)
    FTabs->Keep(FPieForm, dynamic_cast<TPieSeriesEditor*>(
                              CreateSeriesEditorTab(this, &TPieSeriesEditor::StaticClass(), 1, "Donut", Donut)));
  // Moving the up-down changes the text of its box, and without the flag EDonutChange could write
  // the value back during loading.
  FLoading = true;
  UDDonut->SetPosition(Donut->DonutPercent());
  FLoading = false;
}

void TDonutSeriesEditor::EDonutChange(TObject*) {
  if (!FLoading && Donut && FormShowing(this)) Donut->SetDonutPercent(UDDonut->Position());
}
