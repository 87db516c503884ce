// The base data-source page: the Source combo, the Apply button and the apply question on close.
#include "chart/editor/pages/base_source_page.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Builds the top row of a data-source page and tracks unapplied changes in one piece of state,
// whether BApply is enabled. Choosing a source enables it, showing the page disables it, and the
// close query asks its question only while it is enabled. The button's click handler is left to
// derived pages.
ZV_CLASS_IMPL_NOPROPS(TBaseSourceEditor, TForm)

// Builds the top row every data-source page shares: the "Source:" combo and
// the Apply button.
TBaseSourceEditor::TBaseSourceEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(312);
  SetClientHeight(213);
  Pan = Make<TPanel>(this, this, "Pan", 0, 0, 312, 33);
  Pan->SetAlign(alTop);
  Pan->SetBevelOuter(bvNone);
  CBSources = Make<TComboFlat>(this, Pan, "CBSources", 72, 6, 145, 21);
  LLabel = MakeLabel(this, Pan, "LLabel", 8, 10, "&Source:", CBSources);
  BApply = Make<TButton>(this, Pan, "BApply", 228, 4, 75, 25, "&Apply");
  BApply->SetEnabled(false);
  CBSources->OnChange = [this](TObject* s) { CBSourcesChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  // Called from a constructor, this runs the version in this class even for a derived page, which
  // must call its own FormCreate itself.
  FormCreate(this);
}

void TBaseSourceEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TBaseSourceEditor::FormShow(TObject*) {
  TheSeries = reinterpret_cast<TChartSeries*>(Tag());
  BApply->SetEnabled(false);
}

void TBaseSourceEditor::CBSourcesChange(TObject*) { BApply->SetEnabled(true); }

void TBaseSourceEditor::FormCloseQuery(TObject*, bool& CanClose) {
  if (!BApply->Enabled()) return;
  switch (MessageDlg("Apply Changes ?", mtConfirmation, {mbYes, mbNo, mbCancel})) {
    case mrYes:
      BApply->Click();
      // A button still enabled after the click means the apply did not finish, so the page stays
      // open.
      CanClose = !BApply->Enabled();
      break;
    case mrNo: BApply->SetEnabled(false); break;
    default: CanClose = false; break;
  }
}

void RegisterSourceEditorClasses() { RegisterClasses({&TBaseSourceEditor::StaticClass()}); }
