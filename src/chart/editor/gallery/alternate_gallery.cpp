// The alternate series gallery's form: series types listed by page, their sub-styles as miniatures.
#include "chart/editor/gallery/alternate_gallery.h"

#include <algorithm>
#include <vector>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

namespace {
// Lists the registered series types of one gallery page and shows the sub-styles of the selected
// type as miniatures. FillTypes makes one real series per type in the private chart FChart, and
// the list box refers to those series. A selection goes to ChartListBox1Click, which reads the
// class of the series and has the gallery panel build one chart per style. The constructor calls
// FormCreate itself once the controls exist, and the list is filled when the form is shown. The
// list box must let go of FChart before that chart is freed.
const char* const kAllPages = "(all)";

// Each line break character is replaced by one space, so a "\r\n" pair becomes two spaces and the
// length stays the same.
std::string GalleryalternateOneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TGrafGalleryForm, TForm)

TGrafGalleryForm::TGrafGalleryForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("GrafChart Pro Gallery");
  SetClientWidth(470);
  SetClientHeight(287);
  // Lets the form see keys before the focused control does, so FormKeyDown can pass them to the
  // miniatures while the list has the focus.
  SetKeyPreview(true);
  Panel1 = Make<TPanel>(this, this, "Panel1", 0, 0, 470, 33);
  Panel1->SetAlign(alTop);
  Panel1->SetBevelOuter(bvNone);
  CBPage = Make<TComboFlat>(this, Panel1, "CBPage", 56, 6, 140, 21);
  Label1 = MakeLabel(this, Panel1, "Label1", 8, 10, "&Gallery:", CBPage);
  CB3D = Make<TCheckBox>(this, Panel1, "CB3D", 210, 8, 50, 17, "&3D");
  CB3D->SetChecked(true);
  CBSmooth = Make<TCheckBox>(this, Panel1, "CBSmooth", 270, 8, 80, 17, "&Smooth");
  CBSmooth->SetChecked(true);
  PanelBottom = Make<TPanel>(this, this, "PanelBottom", 0, 252, 470, 35);
  PanelBottom->SetAlign(alBottom);
  PanelBottom->SetBevelOuter(bvNone);
  Panel3 = Make<TPanel>(this, PanelBottom, "Panel3", 300, 0, 170, 35);
  Panel3->SetAlign(alRight);
  Panel3->SetBevelOuter(bvNone);
  BOK = MakeOkButton(this, Panel3, "BOK", 6, 5);
  BCancel = MakeCancelButton(this, Panel3, "BCancel", 88, 5);
  // The series list box belongs to the pages, which build on the galleries:
  // it is made by its registered class name and set through its published
  // properties, as a window description would set it.
  TClass listClass = GetClass("TChartListBox");
  TComponent* made = listClass ? CreateComponentOfClass(listClass, this) : nullptr;
  // The cast gives null both when the class is not registered and when it is not a list box; in
  // the second case the component made is deleted before a plain TListBox takes its place.
  ChartListBox1 = dynamic_cast<TCustomListBox*>(made);
  if (!ChartListBox1) {
    delete made;
    ChartListBox1 = new TListBox(this);
  }
  ChartListBox1->SetName("ChartListBox1");
  ChartListBox1->SetBounds(0, 33, 150, 219);
  ChartListBox1->SetParent(this);
  ChartListBox1->SetAlign(alLeft);
  ChartListBox1->SetItemHeight(24);
  ChartListBox1->SetMultiSelect(false);
  // A list to pick from: the type icons and titles only.
  for (const char* name : {"AllowAddSeries", "AllowDeleteSeries", "EnableDragSeries", "EnableChangeType",
                           "ShowActiveCheck", "ShowSeriesColor"})
    if (IsPublishedProp(ChartListBox1, name)) SetPropValue(ChartListBox1, name, "False");
  // Aligned before it is placed: placed first, a splitter is a bar across the top, as wide as its
  // parent, and would keep that width.
  Splitter1 = Make<TSplitter>(this, nullptr, "Splitter1", 150, 33, 3, 219);
  Splitter1->SetAlign(alLeft);
  Splitter1->SetParent(this);
  ChartGalleryPanel1 = Make<TChartGalleryPanel>(this, this, "ChartGalleryPanel1", 153, 33, 317, 219);
  ChartGalleryPanel1->SetAlign(alClient);
  // Choosing a miniature closes the dialog just as OK does.
  ChartGalleryPanel1->OnSelectedChart = [this](TObject*) { SetModalResult(mrOk); };

  CBPage->OnChange = [this](TObject* s) { CBPageChange(s); };
  ChartListBox1->OnClick = [this](TObject* s) { ChartListBox1Click(s); };
  CB3D->OnClick = [this](TObject* s) { CB3DClick(s); };
  CBSmooth->OnClick = [this](TObject* s) { CBSmoothClick(s); };
  OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Runs last because it uses the list box, the page list and the check boxes. Being called from
  // the constructor, it reaches this class's version even if a derived class overrides it.
  FormCreate(this);
}

// Fires the event here, while the controls and FChart still exist for FormDestroy to use.
TGrafGalleryForm::~TGrafGalleryForm() { FireOnDestroy(this); }

void TGrafGalleryForm::FormCreate(TObject*) {
  FChart = std::make_unique<TChart>(nullptr);
  ChartListBox1->SetSorted(true);
  if (ListsTheChart()) SetObjectProp(ChartListBox1, "Chart", FChart.get());
  std::vector<std::string> pages;
  TGrafSeriesTypes* types = SeriesTypeRegistry();
  for (int i = 0; i < types->Count(); ++i) {
    const TGrafSeriesType* t = types->TypeAt(i);
    // Function types and types without a page add nothing to the page list.
    if (t->FunctionClass || !t->GalleryPage) continue;
    if (std::find(pages.begin(), pages.end(), *t->GalleryPage) == pages.end()) pages.push_back(*t->GalleryPage);
  }
  std::sort(pages.begin(), pages.end());
  // Added after the sort, so that it stays at the top whatever the page names are.
  CBPage->Items()->Add(kAllPages);
  for (const std::string& p : pages) CBPage->Items()->Add(p);
  CBPage->SetItemIndex(CBPage->Items()->IndexOf(GrafMsgStandard));
  CBSmooth->SetChecked(ReadEditorOptionBool("SmoothGallery", false));
}

void TGrafGalleryForm::FormDestroy(TObject*) {
  ChartGalleryPanel1->SubPanel = nullptr;
  // The list box has to drop the chart before the next line frees it, or it would be left with a
  // dangling pointer.
  if (ListsTheChart()) SetObjectProp(ChartListBox1, "Chart", nullptr);
  FChart.reset();
}

bool TGrafGalleryForm::ListsTheChart() const { return IsPublishedProp(ChartListBox1, "Chart"); }

void TGrafGalleryForm::Set3D(bool Value) { CB3D->SetChecked(Value); }
bool TGrafGalleryForm::Is3D() const { return CB3D->Checked(); }

// Rebuilds the list for the selected page. A plain list box is emptied first, since its entries
// point at the series about to be deleted. The loop that deletes series 0 ends only because a
// deleted series leaves the chart.
void TGrafGalleryForm::FillTypes() {
  const bool listsTheChart = ListsTheChart();
  if (!listsTheChart) ChartListBox1->Items()->Clear();
  while (FChart->NumberOfSeries() > 0) delete FChart->SeriesAt(0);
  // Forgetting the last class makes ChartListBox1Click rebuild the miniatures even when the new
  // selection has the same class as before.
  FLastClass = nullptr;
  const int page = CBPage->ItemIndex();
  const std::string pageText = page >= 0 ? CBPage->Items()->Strings(page) : std::string();
  TGrafSeriesTypes* types = SeriesTypeRegistry();
  for (int i = 0; i < types->Count(); ++i) {
    const TGrafSeriesType* t = types->TypeAt(i);
    if (t->FunctionClass || !t->SeriesClass) continue;
    // A type without a gallery page can therefore appear only under kAllPages.
    if (pageText != kAllPages && (!t->GalleryPage || *t->GalleryPage != pageText)) continue;
    // FChart owns the series, so those still there when the form closes are freed with it.
    auto* series = dynamic_cast<TChartSeries*>(CreateComponentOfClass(t->SeriesClass, FChart.get()));
    if (!series) continue;
    // Titled before it joins the chart: the sorted list takes it in by title.
    series->SetTitle(GalleryalternateOneLine(t->Description ? *t->Description : t->SeriesClass->Name()));
    series->SetParentChart(FChart.get());
    if (!listsTheChart) ChartListBox1->Items()->AddObject(series->Title(), series);
  }
  if (ChartListBox1->Count() > 0 && ChartListBox1->ItemIndex() < 0) ChartListBox1->SetItemIndex(0);
  // Called directly so that the miniatures follow the refilled list without waiting for a click.
  ChartListBox1Click(ChartListBox1);
}

void TGrafGalleryForm::FormShow(TObject*) { FillTypes(); }

void TGrafGalleryForm::CBPageChange(TObject*) { FillTypes(); }

void TGrafGalleryForm::ChartListBox1Click(TObject*) {
  const int i = ChartListBox1->ItemIndex();
  auto* series = i >= 0 ? dynamic_cast<TChartSeries*>(ChartListBox1->Items()->Objects(i)) : nullptr;
  // Clicking the type already shown keeps its miniatures and the choice made among them.
  if (!series || series->ClassType() == FLastClass) return;
  FLastClass = series->ClassType();
  TChartGalleryPanel* panel = ChartGalleryPanel1;
  panel->SetNumRows(3);
  panel->SetDisplaySub(false);
  TGrafSeriesType type;
  type.SeriesClass = FLastClass;
  type.GallerySeriesCount = 1;
  // A throwaway series without owner or chart, needed only to enumerate the styles of its class.
  std::unique_ptr<TComponent> probe(CreateComponentOfClass(FLastClass, nullptr));
  panel->SubPanel = panel;
  panel->SubType = &type;
  panel->SubSeries = dynamic_cast<TChartSeries*>(probe.get());
  panel->ClearCharts();
  if (panel->SubSeries)
    panel->SubSeries->EnumGalleryStyles([panel](const std::string& style) { panel->AddSubStyleChart(style); });
  // These pointers refer to the local type and probe, which are gone when this method returns, so
  // they are cleared once the charts are built.
  panel->SubPanel = nullptr;
  panel->SubType = nullptr;
  panel->SubSeries = nullptr;
  panel->UpdateSelection();
}

void TGrafGalleryForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  ChartGalleryPanel1->KeyDown(Key, Shift);
}

void TGrafGalleryForm::CB3DClick(TObject*) { ChartGalleryPanel1->SetView3D(CB3D->Checked()); }

// Affects this dialog only; unlike TGrafGallery::CBSmoothClick, it does not write the editor
// option.
void TGrafGalleryForm::CBSmoothClick(TObject*) { ChartGalleryPanel1->SetSmooth(CBSmooth->Checked()); }

void RegisterAlternateGalleryClasses() { RegisterClasses({&TGrafGalleryForm::StaticClass()}); }
