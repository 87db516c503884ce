// The host form and fixtures the chart editor tests embed their editor forms in.
#include "support/editorhost.h"

#include "chart/editor/pages/series_list_box.h"
#include "chart/editor/registration.h"
#include "platform/rtl/typednumber.h"
#include "support/gui/guitest.h"

namespace editorhost {

// Builds the editor tests' surroundings in layers: the window system and registrations first, then
// fixed number formats, then a shown form with a chart and a sheet. Series, tools, editor forms
// and the series page are created with Host as their owner, so their pointers are good only while
// Host lives. Editors opened by class name go through EmbedEditorOfClass, while OpenPage wires up
// a whole series page and keeps it in Page for Tabs and TabForm.
void EnsureEditor() {
  guitest::EnsureGui();
  RegisterChartEditorUnits();
}

// Calls the exit handler directly, so focus does not move; without a handler only the text
// changes.
void TypeAndLeave(TEdit* Edit, const std::string& Text) {
  Edit->SetText(Text);
  if (Edit->OnExit) Edit->OnExit(Edit);
}

// Chart and Sheet are outputs owned by the returned form; the caller must not delete them.
std::unique_ptr<TForm> MakeHost(const THostLayout& Layout, TChart*& Chart, TPanel*& Sheet) {
  auto host = std::make_unique<TForm>(nullptr);
  host->SetBounds(Layout.Form.Left, Layout.Form.Top, Layout.Form.Width, Layout.Form.Height);
  Chart = new TChart(host.get());
  if (!Layout.ChartName.empty()) Chart->SetName(Layout.ChartName);
  Chart->SetParent(host.get());
  Chart->SetBounds(Layout.Chart.Left, Layout.Chart.Top, Layout.Chart.Width, Layout.Chart.Height);
  // Only switches 3D off; true leaves the chart's own setting.
  if (!Layout.View3D) Chart->SetView3D(false);
  Sheet = new TPanel(host.get());
  Sheet->SetParent(host.get());
  Sheet->SetBounds(Layout.Sheet.Left, Layout.Sheet.Top, Layout.Sheet.Width, Layout.Sheet.Height);
  host->Show();
  return host;
}

TCustomForm* EmbedEditorOfClass(const std::string& ClassName, TObject* Element, TComponent* Owner, TWinControl* Sheet) {
  TClass cls = GetClass(ClassName);
  if (!cls) return nullptr;
  auto* form = dynamic_cast<TCustomForm*>(CreateComponentOfClass(cls, Owner));
  // A registered class that is not a form also yields nullptr.
  if (!form) return nullptr;
  form->SetAlign(alClient);
  EmbedEditorForm(form, Sheet, Element);
  return form;
}

void TEditorTest::SetUp() {
  EnsureEditor();
  RegisterTypes();
  // Saved before the reset, so TearDown can put the program-wide settings back.
  FSaved = FormatSettings;
  FormatSettings = TFormatSettings{};
  // A desktop whose decimal separator is the point, whatever the test's locale.
  SetDesktopDecimalSeparator('.');
}

void TEditorTest::TearDown() {
  FormatSettings = FSaved;
  SetDesktopDecimalSeparator(0);
}

void TEditorHostTest::SetUp() {
  // The base runs first: the form needs the window system and should be built under the fixed
  // formats.
  TEditorTest::SetUp();
  Host = MakeHost(FLayout, Chart, Sheet);
}

void TEditorHostTest::TearDown() {
  // Mirrors SetUp: the form goes while the fixed formats still hold.
  Host.reset();
  TEditorTest::TearDown();
}

TChartSeries* TEditorHostTest::AddOfClass(TClass Class, const std::string& Name) {
  auto* s = dynamic_cast<TChartSeries*>(CreateComponentOfClass(Class, Host.get()));
  EXPECT_NE(s, nullptr) << Class->Name();
  // EXPECT_NE does not end the function, so null needs its own exit.
  if (!s) return nullptr;
  s->SetName(Name);
  s->SetParentChart(Chart);
  return s;
}

TGrafCustomTool* TEditorHostTest::AddTool(TClass Class) {
  auto* t = dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(Class, Host.get()));
  EXPECT_NE(t, nullptr) << Class->Name();
  if (t) Chart->Tools()->AddTool(t);
  return t;
}

TCustomForm* TEditorHostTest::Open(TCustomChartElement* Element) {
  const std::string name = Element->EditorFormClassName();
  // An unregistered name is recorded as a failure, but the call below still runs and returns
  // nullptr.
  EXPECT_NE(GetClass(name), nullptr) << name;
  return Open(name, Element);
}

TCustomForm* TEditorHostTest::OpenPage(TChartSeries* Series) {
  // Page holds one page at a time; overwriting it would lose track of the earlier one.
  ClosePage();
  Page = new TFormGrafSeries(Host.get());
  // Owned by Page but parented to the host, so it shows outside the sheet. With the default layout
  // the chart ends at y = 200 and the list starts at 210.
  auto* list = new TChartListBox(Page);
  list->SetParent(Host.get());
  list->SetBounds(0, 210, 200, 150);
  list->OtherItems = Page->CBSeries->Items();
  Page->SeriesListBox = list;
  list->SetChart(Chart);
  EmbedFormInSheet(Page, Sheet);
  // Set before SelectCurrentSeries, which takes no argument.
  Page->CurrentSeries = Series;
  Page->SelectCurrentSeries();
  return Page->SeriesEditorForm();
}

void TEditorHostTest::ClosePage() {
  // Deleting null does nothing, so closing twice or before any OpenPage is harmless.
  delete Page;
  Page = nullptr;
}

std::vector<std::string> TEditorHostTest::Tabs() const {
  std::vector<std::string> captions;
  // Needs an open Page. Hidden tabs are skipped, so positions can shift: with the second of three
  // tabs hidden, the third's caption lands at index 1.
  for (int i = 0; i < Page->PageSeries->PageCount(); ++i)
    if (Page->PageSeries->Pages(i)->TabVisible()) captions.push_back(Page->PageSeries->Pages(i)->Caption());
  return captions;
}

}  // namespace editorhost
