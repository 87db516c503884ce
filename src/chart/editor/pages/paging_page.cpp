// The chart editor's Paging page: points per page, last page scaling, page legend and page number.
#include "chart/editor/pages/paging_page.h"

#include "chart/core/page_number_class.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"

using namespace editorbuild;

// Edits a chart's paging settings in place: the edit and check box handlers write straight to the
// chart, and FormShow copies the chart's values into the controls. The chart is not stored here
// but read from the navigator through Chart(), so it can be null and the handlers test it.
// FFilling is up while FormShow sets the controls, so that the change events this may fire do not
// write back to the chart.
ZV_CLASS_IMPL_NOPROPS(TFormGrafPage, TForm)

// Builds the Paging page: points per page, the three paging switches and a
// navigator through the pages with the page count.
TFormGrafPage::TFormGrafPage(TComponent* AOwner, TCustomChart* Chart) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(180);
  SEPointsPerPage = Make<TEdit>(this, this, "SEPointsPerPage", 100, 8, 50, 21);
  UDPointsPerPage = Make<TUpDown>(this, this, "UDPointsPerPage", 150, 8, 15, 21);
  UDPointsPerPage->SetMin(0);
  UDPointsPerPage->SetMax(32000);
  UDPointsPerPage->SetThousands(false);
  UDPointsPerPage->SetAssociate(SEPointsPerPage);
  UDPointsPerPage->SetPosition(0);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "P&oints per Page:", SEPointsPerPage);
  CBScaleLast = Make<TCheckBox>(this, this, "CBScaleLast", 8, 38, 160, 17, "&Scale Last Page");
  CBPageLegend = Make<TCheckBox>(this, this, "CBPageLegend", 8, 58, 160, 17, "&Current page Legend");
  CBPageNum = Make<TCheckBox>(this, this, "CBPageNum", 8, 78, 160, 17, "Show &Page Number");
  ChartPageNavigator1 = Make<TChartPageNavigator>(this, this, "ChartPageNavigator1", 8, 104, 160, 25);
  // The navigator holds the chart for the whole page, and Chart() dereferences the navigator, so
  // Chart() must not be called before this point of the constructor.
  ChartPageNavigator1->SetChart(Chart);
  LabelPages = MakeLabel(this, this, "LabelPages", 8, 136, "");

  // The handlers are attached after the controls have their starting values, so building the page
  // does not run them.
  SEPointsPerPage->OnChange = [this](TObject* s) { SEPointsPerPageChange(s); };
  CBScaleLast->OnClick = [this](TObject* s) { CBScaleLastClick(s); };
  CBPageLegend->OnClick = [this](TObject* s) { CBPageLegendClick(s); };
  CBPageNum->OnClick = [this](TObject* s) { CBPageNumClick(s); };
  ChartPageNavigator1->OnButtonClicked = [this](TObject* s, int i) { ChartPageNavigator1ButtonClicked(s, i); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Matches descendants of the registered class too, and gives the first match in the order of the
// chart's tools.
TGrafCustomTool* TFormGrafPage::PageNumTool() const {
  if (!Chart() || !PageNumToolClass) return nullptr;
  for (TGrafCustomTool* t : *Chart()->Tools())
    if (t->ClassType()->InheritsFrom(PageNumToolClass)) return t;
  return nullptr;
}

// The page count follows from the points per page, so this runs after a change of that number as
// well as after a page turn.
void TFormGrafPage::RefreshPageLabel() {
  if (Chart()) LabelPages->SetCaption(Format(GrafMsgPageDOfD, {Chart()->Page(), Chart()->PageCount()}));
}

void TFormGrafPage::FormShow(TObject*) {
  TCustomChart* chart = Chart();
  if (!chart) return;
  FFilling = true;
  UDPointsPerPage->SetPosition(chart->MaxPointsPerPage());
  CBScaleLast->SetChecked(chart->ScaleLastPage());
  CBPageLegend->SetChecked(chart->Legend()->CurrentPage());
  RefreshPageLabel();
  CBPageNum->SetVisible(PageNumToolClass != nullptr);
  // Ticked when any page-number tool of the chart shows; the box then
  // works on the first one.
  bool shown = false;
  if (PageNumToolClass)
    for (TGrafCustomTool* t : *chart->Tools())
      if (t->ClassType()->InheritsFrom(PageNumToolClass) && t->Active()) shown = true;
  CBPageNum->SetChecked(shown);
  FFilling = false;
}

// The number is read from the up-down joined to the box, not parsed from the text.
void TFormGrafPage::SEPointsPerPageChange(TObject*) {
  if (FFilling || !Chart() || !FormShowing(this)) return;
  // An empty box switches paging off.
  Chart()->SetMaxPointsPerPage(SEPointsPerPage->Text().empty() ? 0 : UDPointsPerPage->Position());
  RefreshPageLabel();
}

void TFormGrafPage::CBScaleLastClick(TObject*) {
  if (!FFilling && Chart()) Chart()->SetScaleLastPage(CBScaleLast->Checked());
}

void TFormGrafPage::CBPageLegendClick(TObject*) {
  if (!FFilling && Chart()) Chart()->Legend()->SetCurrentPage(CBPageLegend->Checked());
}

// The tool is made the first time the box is clicked on a chart that has none. After that it stays
// in the chart, and clearing the box just makes it inactive.
void TFormGrafPage::CBPageNumClick(TObject*) {
  if (FFilling || !Chart() || !PageNumToolClass) return;
  TGrafCustomTool* tool = PageNumTool();
  if (!tool) {
    // The tool shares the chart's owner where there is one; otherwise the chart itself owns it.
    TComponent* owner = Chart()->Owner() ? Chart()->Owner() : Chart();
    tool = dynamic_cast<TGrafCustomTool*>(CreateComponentOfClass(PageNumToolClass, owner));
    if (!tool) return;
    // Component names must be unique within one owner, so the name is picked against the same
    // owner the tool was created with.
    tool->SetName(UniqueComponentName(owner, "ChartTool"));
    Chart()->Tools()->AddTool(tool);
  }
  tool->SetActive(CBPageNum->Checked());
}

void TFormGrafPage::ChartPageNavigator1ButtonClicked(TObject*, int) { RefreshPageLabel(); }

void RegisterPagingPageClasses() { RegisterClasses({&TFormGrafPage::StaticClass()}); }
