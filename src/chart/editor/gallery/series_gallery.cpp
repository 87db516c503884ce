// The series gallery's form, and creating a series or changing a series' type from the user's choice.
#include "chart/editor/gallery/series_gallery.h"

#include <memory>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/gallery/alternate_gallery.h"

using namespace editorbuild;

// Lets the user pick a series or function type from a gallery and creates or replaces a series
// accordingly. RunSeriesGallery shows one of two dialogs, chosen by an editor option, and
// ReadChoice turns the selected miniature into classes, a 3D flag and a sub-style index.
// CreateSeriesFromGallery builds the series from that, and ChangeSeriesTypeFromGallery goes on to
// put it in place of an existing one. In TGrafGallery, the upper tabs determine the page tabs, and
// these determine the charts shown. The two hooks give other code access once
// RegisterGalleryDialogClasses has run.
TNewSeriesGalleryHook NewSeriesGalleryHook;
TChangeSeriesTypeGalleryHook ChangeSeriesTypeGalleryHook;

namespace {
const char* const kSeriesTab = "Series";
const char* const kFunctionsTab = "Functions";
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TGrafGallery, TForm)

TGrafGallery::TGrafGallery(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("GrafChart Gallery");
  SetClientWidth(417);
  SetClientHeight(355);
  SetPosition(poScreenCenter);
  P1 = Make<TPanel>(this, this, "P1", 0, 320, 417, 35);
  P1->SetAlign(alBottom);
  P1->SetBevelOuter(bvNone);
  CB3D = Make<TCheckBox>(this, P1, "CB3D", 8, 9, 50, 17, "&3D");
  CB3D->SetChecked(true);
  CBSmooth = Make<TCheckBox>(this, P1, "CBSmooth", 64, 9, 80, 17, "&Smooth");
  BOk = MakeOkButton(this, P1, "BOk", 254, 5);
  BCancel = MakeCancelButton(this, P1, "BCancel", 334, 5);
  TabTypes = Make<TTabControl>(this, this, "TabTypes", 0, 0, 417, 320);
  TabTypes->SetAlign(alClient);
  TabTypes->SetHotTrack(true);
  TabTypes->Tabs()->Add(kSeriesTab);
  TabTypes->Tabs()->Add(kFunctionsTab);
  TabPages = Make<TTabControl>(this, TabTypes, "TabPages", 0, 0, 400, 280);
  TabPages->SetAlign(alClient);
  TabPages->SetHotTrack(true);
  ChartGalleryPanel1 = Make<TChartGalleryPanel>(this, TabPages, "ChartGalleryPanel1", 0, 0, 390, 250);
  ChartGalleryPanel1->SetAlign(alClient);
  ChartGalleryPanel1->SetBevelOuter(bvNone);
  ChartGalleryPanel1->SetTabStop(true);
  // Choosing a chart in the panel ends the dialog with the same result as the OK button.
  ChartGalleryPanel1->OnSelectedChart = [this](TObject*) { SetModalResult(mrOk); };
  SetActiveControl(BOk);

  TabTypes->OnChange = [this](TObject* s) { TabTypesChange(s); };
  TabPages->OnChange = [this](TObject* s) { TabPagesChange(s); };
  CB3D->OnClick = [this](TObject* s) { CB3DClick(s); };
  CBSmooth->OnClick = [this](TObject* s) { CBSmoothClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TGrafGallery::RemoveFunctionsTab() {
  // Looked up by its text, so a second call finds -1 and deletes nothing.
  const int i = TabTypes->Tabs()->IndexOf(kFunctionsTab);
  if (i >= 0) TabTypes->Tabs()->Delete(i);
  ChartGalleryPanel1->FunctionsMode = false;
}

void TGrafGallery::Set3D(bool Value) { CB3D->SetChecked(Value); }
bool TGrafGallery::Is3D() const { return CB3D->Checked(); }

void TGrafGallery::FormShow(TObject*) {
  CBSmooth->SetChecked(ChartGalleryPanel1->Smooth());
  TabTypes->SetTabIndex(0);
  // Called directly to fill the pages and charts for the first time; the constructor leaves both
  // empty. The control hook comes after it and so sees a complete form.
  TabTypesChange(TabTypes);
  InvokeControlHook(this);
}

void TGrafGallery::TabTypesChange(TObject*) {
  TStrings* pages = TabPages->Tabs();
  pages->Clear();
  const int typeTab = TabTypes->TabIndex();
  // Compares the tab's text and not its index, since RemoveFunctionsTab may have taken the tab
  // away.
  const bool functions = typeTab >= 0 && TabTypes->Tabs()->Strings(typeTab) == kFunctionsTab;
  TGrafSeriesTypes* types = SeriesTypeRegistry();
  for (int i = 0; i < types->Count(); ++i) {
    const TGrafSeriesType* t = types->TypeAt(i);
    // Types with no charts for the gallery are left out here, so a page holding nothing else gets
    // no tab.
    if (t->GallerySeriesCount <= 0 || !t->GalleryPage) continue;
    // Keeps function types on the functions tab and plain series types on the other.
    if ((t->FunctionClass != nullptr) != functions) continue;
    if (pages->IndexOf(*t->GalleryPage) < 0) pages->Add(*t->GalleryPage);
  }
  const int standard = pages->IndexOf(GrafMsgStandard);
  // Moves the standard page to the front by swapping. With it at index 2, the page that was first
  // ends up at 2; at 0 it is already in place, and -1 means there is none.
  if (standard > 0) pages->Exchange(0, standard);
  // An index of -1 tells TabPagesChange that there is no page, and it then clears the charts.
  TabPages->SetTabIndex(pages->Count() > 0 ? 0 : -1);
  TabPagesChange(TabPages);
}

void TGrafGallery::TabPagesChange(TObject*) {
  const int typeTab = TabTypes->TabIndex();
  ChartGalleryPanel1->FunctionsMode = typeTab >= 0 && TabTypes->Tabs()->Strings(typeTab) == kFunctionsTab;
  ChartGalleryPanel1->SetView3D(CB3D->Checked());
  const int page = TabPages->TabIndex();
  if (page < 0) ChartGalleryPanel1->ClearCharts();
  else ChartGalleryPanel1->CreateGalleryPage(TabPages->Tabs()->Strings(page));
}

void TGrafGallery::CB3DClick(TObject*) { ChartGalleryPanel1->SetView3D(CB3D->Checked()); }

void TGrafGallery::CBSmoothClick(TObject*) {
  ChartGalleryPanel1->SetSmooth(CBSmooth->Checked());
  // Stored at once, not on OK, so the setting outlasts a cancelled dialog. TGrafGalleryForm reads
  // the same option when it is created.
  WriteEditorOptionBool("SmoothGallery", CBSmooth->Checked());
}

// ---- Entry points --------------------------------------------------------------

namespace {

// The chosen type after OK; the sub-style only when one other than the base
// style was picked.
bool ReadChoice(TChartGalleryPanel* Panel, bool Checked3D, TClass& SeriesClass, bool& Is3D, TClass& FunctionClass,
                int& SubIndex) {
  int tag = 0;
  // On failure, SubIndex and Is3D keep the values the caller gave them.
  if (!Panel->GetSelectedType(SeriesClass, FunctionClass, tag)) return false;
  // A tag of 3 becomes sub-style 3, while 0, the base style, becomes -1, which callers take as no
  // sub-style to apply.
  SubIndex = tag > 0 ? tag : -1;
  // Both must agree: a chart displayed flat gives false even with the 3D box checked.
  Is3D = Checked3D && Panel->SelectedChart->View3D();
  return true;
}

}  // namespace

bool RunSeriesGallery(TComponent* Owner, TChartSeries* Series, bool FunctionsAllowed, TClass& SeriesClass, bool& Is3D,
                      TClass& FunctionClass, bool OnlyCompatible, int& SubIndex) {
  SubIndex = -1;
  // Mode 0, also the default, shows TGrafGallery; any other value shows TGrafGalleryForm.
  if (ReadEditorOptionInt("GalleryMode", 0) == 0) {
    std::unique_ptr<TGrafGallery> dialog(new TGrafGallery(Owner));
    dialog->SetPosition(Owner ? poOwnerFormCenter : poScreenCenter);
    dialog->Set3D(Is3D);
    dialog->GalleryPanel()->ReferenceSeries = Series;
    if (!FunctionsAllowed) dialog->RemoveFunctionsTab();
    // This and the settings above must be made before ShowModal, because showing the form is what
    // builds the pages.
    dialog->GalleryPanel()->OnlyCompatible = OnlyCompatible;
    if (dialog->ShowModal() != mrOk) return false;
    return ReadChoice(dialog->GalleryPanel(), dialog->Is3D(), SeriesClass, Is3D, FunctionClass, SubIndex);
  }
  std::unique_ptr<TGrafGalleryForm> dialog(new TGrafGalleryForm(Owner));
  dialog->Set3D(Is3D);
  if (dialog->ShowModal() != mrOk) return false;
  return ReadChoice(dialog->GalleryPanel(), dialog->Is3D(), SeriesClass, Is3D, FunctionClass, SubIndex);
}

TChartSeries* CreateSeriesFromGallery(TComponent* Owner, TChartSeries* Series, TCustomAxisPanel* Chart, bool Creating,
                                      bool OnlyCompatible, int& SubIndex) {
  SubIndex = -1;
  if (!Chart) return nullptr;
  // Passed by reference: it sets the dialog's 3D box at first and holds the user's choice after
  // OK.
  bool is3D = Chart->View3D();
  TClass seriesClass = nullptr, functionClass = nullptr;
  // Creating doubles as the permission for functions, so changing the type of an existing series
  // offers no functions tab.
  if (!RunSeriesGallery(Owner, Series, Creating, seriesClass, is3D, functionClass, OnlyCompatible, SubIndex))
    return nullptr;
  // Applied before the test below, so the user can switch the chart's 3D view while keeping the
  // same series type.
  Chart->SetView3D(is3D);
  // The same type without a sub-style needs no replacement, and null tells the caller to keep the
  // series it has.
  if (!Creating && Series && seriesClass == Series->ClassType() && SubIndex == -1) return nullptr;
  // A new series gets the owner of the series it was based on, or else that of the chart.
  TComponent* owner = Series ? Series->Owner() : Chart->Owner();
  TChartSeries* created = CreateChartSeries(owner, Chart, seriesClass, functionClass);
  if (created && SubIndex != -1) created->ApplyGalleryStyle(created, SubIndex);
  return created;
}

// Returns the class of the series in force afterwards, which is the old class if the dialog was
// cancelled. Series is a reference, so after a change the caller's pointer refers to the new
// series.
TClass ChangeSeriesTypeFromGallery(TComponent* Owner, TChartSeries*& Series) {
  if (!Series) return nullptr;
  int sub = -1;
  TChartSeries* created = CreateSeriesFromGallery(Owner, Series, Series->ParentChart(), false, true, sub);
  if (created) {
    TransferSeries(Series, created);
    Series = created;
    // The style was already applied on creation; it is applied again so that it comes after
    // whatever TransferSeries did to the new series.
    if (sub != -1) created->ApplyGalleryStyle(created, sub);
  }
  return Series->ClassType();
}

void RegisterGalleryDialogClasses() {
  RegisterClasses({&TGrafGallery::StaticClass()});
  NewSeriesGalleryHook = [](TComponent* Owner, TCustomAxisPanel* Chart, TChartSeries* Series) -> TChartSeries* {
    if (!Chart) return nullptr;
    // The index is not passed on, because CreateSeriesFromGallery has already applied the
    // sub-style.
    int sub = -1;
    return CreateSeriesFromGallery(Owner, Series, Chart, true, false, sub);
  };
  ChangeSeriesTypeGalleryHook = [](TComponent* Owner, TChartSeries*& Series) {
    return ChangeSeriesTypeFromGallery(Owner, Series);
  };
}

// Clears the two hooks only; the form class stays registered.
void UnregisterGalleryDialogClasses() {
  NewSeriesGalleryHook = nullptr;
  ChangeSeriesTypeGalleryHook = nullptr;
}
