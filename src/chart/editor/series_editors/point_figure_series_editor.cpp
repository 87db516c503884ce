// The point-and-figure series editor's form: box size and reversal, with the up and down symbol tabs.
#include "chart/editor/series_editors/point_figure_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits the box size and reversal amount of a point-and-figure series, and offers its two symbols
// as pointer editor tabs. FormShow reads the series from Tag and fills both boxes under FLoading;
// the change handlers then write typed numbers straight to the series. The tabs are kept in FTabs,
// which FormDestroy empties.
ZV_CLASS_IMPL_NOPROPS(TPointFigureEditor, TForm)

TPointFigureEditor::TPointFigureEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(240);
  SetClientHeight(80);
  FTabs = new TEditorTabs(this);
  EBoxSize = Make<TEdit>(this, this, "EBoxSize", 120, 8, 80, 21);
  // Both starting texts are set before the OnChange handlers are assigned, so building the form
  // calls neither handler.
  EBoxSize->SetText("1");
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Box size:", EBoxSize);
  EReversal = Make<TEdit>(this, this, "EReversal", 120, 38, 80, 21);
  EReversal->SetText("3");
  Label2 = MakeLabel(this, this, "Label2", 8, 42, "&Reversal amount:", EReversal);
  EBoxSize->OnChange = [this](TObject* s) { EBoxSizeChange(s); };
  EReversal->OnChange = [this](TObject* s) { EReversalChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

TPointFigureEditor::~TPointFigureEditor() { FireOnDestroy(this); }

void TPointFigureEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TPointFigureEditor::FormShow(TObject*) {
  Series = dynamic_cast<TPointFigureSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  EBoxSize->ShowNumber(Series->BoxSize(), FloatToStr(Series->BoxSize()));
  EReversal->ShowNumber(Series->ReversalAmount(), FloatToStr(Series->ReversalAmount()));
  FLoading = false;
  if (Parent()) {
    // The Tag of each tab is the symbol itself, not the series, so the pointer editor hides its
    // Color Each box there. The nil tests keep a second show from adding the tabs twice.
    if (!FUpForm) FTabs->Keep(FUpForm, AddPointerEditorPage(Parent(), Series->UpSymbol(), "Up"));
    if (!FDownForm) FTabs->Keep(FDownForm, AddPointerEditorPage(Parent(), Series->DownSymbol(), "Down"));
  }
}

void TPointFigureEditor::EBoxSizeChange(TObject*) {
  // The present box size is handed in as the fallback for text that gives no number.
  if (!FLoading && Series && FormShowing(this)) Series->SetBoxSize(TypedNumberOr(EBoxSize, Series->BoxSize()));
}

void TPointFigureEditor::EReversalChange(TObject*) {
  if (!FLoading && Series && FormShowing(this))
    Series->SetReversalAmount(TypedNumberOr(EReversal, Series->ReversalAmount()));
}

void RegisterPointFigureEditorClasses() { RegisterClasses({&TPointFigureEditor::StaticClass()}); }
