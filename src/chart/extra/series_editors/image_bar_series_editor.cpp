// The image bar series editor's form: the picture with browse and clear, tiling, and the Bar tab.
#include "chart/extra/series_editors/image_bar_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/image_bar_series.h"

using namespace editorbuild;

// Edits the picture and tiling of an image bar series and adds the ordinary bar editor as a
// further tab. One button both loads and clears the picture, and RefreshImage sets its caption,
// the preview and the tiling box after each change. The bar tab is made when the form first shows
// a series, and the tabs are released through OnDestroy.
ZV_CLASS_IMPL_NOPROPS(TImageBarSeriesEditor, TForm)

namespace {
// A missing picture, a picture without a graphic and an empty graphic all count as no picture. The
// order matters, as each test uses the pointer checked before it.
bool HasPicture(TPicture* Picture) { return Picture && Picture->Graphic() && !Picture->Graphic()->Empty(); }
}  // namespace

TImageBarSeriesEditor::TImageBarSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(260);
  SetClientHeight(130);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsDialog);
  FTabs = new TEditorTabs(this);
  GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1", 8, 4, 120, 120, "Image:");
  Image1 = Make<TImage>(this, GroupBox1, "Image1", 8, 18, 104, 94);
  Image1->SetStretch(true);
  BBrowse = Make<TButton>(this, this, "BBrowse", 140, 20, 89, 25, "B&rowse...");
  CBTiled = Make<TCheckBox>(this, this, "CBTiled", 140, 56, 100, 17, "&Tiled");
  SetHelpTopics({{Image1, 1934}, {BBrowse, 1934}, {CBTiled, 1933}});
  BBrowse->OnClick = [this](TObject* s) { BBrowseClick(s); };
  CBTiled->OnClick = [this](TObject* s) { CBTiledClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// Raises OnDestroy here, while FTabs and the other members still exist, so that FormDestroy can
// use them.
TImageBarSeriesEditor::~TImageBarSeriesEditor() { FireOnDestroy(this); }

void TImageBarSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TImageBarSeriesEditor::RefreshImage() {
  const bool loaded = Series && HasPicture(Series->Image());
  // Done for an empty picture too, so the preview follows a clear as well as a load.
  if (Series) Image1->SetPicture(Series->Image());
  BBrowse->SetCaption(loaded ? "Clea&r" : "B&rowse...");
  CBTiled->SetEnabled(loaded);
}

void TImageBarSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TImageBarSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  CBTiled->SetChecked(Series->ImageTiled());
  RefreshImage();
  FLoading = false;
  // Later shows skip this block and refill only the form's own controls.
  if (!FBarForm) {
    FTabs->Keep(FBarForm, dynamic_cast<TBarSeriesEditor*>(
                              CreateSeriesEditorTab(Parent(), &TBarSeriesEditor::StaticClass(), 1, "Bar", Series)));
    // The picture is the bar's look: no bar style to choose.
    if (FBarForm)
      for (const char* name : {"LStyle", "CBBarStyle"})
        if (auto* c = dynamic_cast<TControl*>(FBarForm->FindComponent(name))) c->Hide();
  }
}

void TImageBarSeriesEditor::BBrowseClick(TObject*) {
  if (!Series) return;
  // A file that is no picture leaves the picture as it was.
  LoadOrClearPicture(this, Series->Image());
  // Runs whatever the outcome, since the picture may have been loaded, cleared or left alone.
  RefreshImage();
}

void TImageBarSeriesEditor::CBTiledClick(TObject*) {
  if (!FLoading && Series) Series->SetImageTiled(CBTiled->Checked());
}
