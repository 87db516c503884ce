// The calendar series editor's form: grid lines, what shows, and a shape editor per kind of cell.
#include "chart/extra/series_editors/calendar_series_editor.h"

#include <string>

#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/calendar_series.h"

using namespace editorbuild;

// Edits a calendar series through an options page and six cell pages. The constructor makes the
// pages empty; FormShow takes the series from Tag, puts a shape editor on each cell page and fills
// the check boxes. Each check box handler then writes one setting straight to the series, unless
// FLoading is set or there is no series. The cell pages, their editors and the shapes are matched
// purely by index, 0 to 5.
ZV_CLASS_IMPL_NOPROPS(TCalendarSeriesEditor, TForm)

namespace {
// The order must match the cells array in FormShow and the index taken by CellEditor; moving a
// caption alone would put it over another cell's editor.
const char* const kCellSheets[6] = {"Days", "Weekdays", "Today", "Sunday", "Trailing", "Months"};
}  // namespace

TCalendarSeriesEditor::TCalendarSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(260);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 300, 260);
  PageControl1->SetAlign(alClient);
  PageControl1->SetHotTrack(true);
  TabOptions = new TTabSheet(this);
  TabOptions->SetName("TabSheet1");
  TabOptions->SetCaption("Options");
  TabOptions->SetPageControl(PageControl1);
  // Names run two ahead of the index, as "TabSheet1" is the options page: i = 0 makes TabSheet2
  // with PageControl2 under "Days", and i = 5 makes TabSheet7 with PageControl7 under "Months".
  for (int i = 0; i < 6; ++i) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName("TabSheet" + std::to_string(i + 2));
    sheet->SetCaption(kCellSheets[i]);
    sheet->SetPageControl(PageControl1);
    const std::string name = "PageControl" + std::to_string(i + 2);
    // This inner page control is the host that FormShow later hands to EmbedShapeEditor.
    FCellPages[i] = Make<TPageControl>(this, sheet, name.c_str(), 0, 0, 290, 230);
    FCellPages[i]->SetAlign(alClient);
    FCellPages[i]->SetHotTrack(true);
  }
  ButtonPen1 = Make<TButtonPen>(this, TabOptions, "ButtonPen1", 8, 8, 89, 25, "&Lines...");
  CBWeekDays = Make<TCheckBox>(this, TabOptions, "CBWeekDays", 8, 44, 130, 17, "Show &Weekdays");
  CBWeekUpper = Make<TCheckBox>(this, TabOptions, "CBWeekUpper", 150, 44, 120, 17, "&Uppercase");
  CBTrailing = Make<TCheckBox>(this, TabOptions, "CBTrailing", 8, 68, 130, 17, "&Trailing days");
  CBToday = Make<TCheckBox>(this, TabOptions, "CBToday", 8, 92, 130, 17, "Show T&oday");
  CBMonths = Make<TCheckBox>(this, TabOptions, "CBMonths", 8, 116, 130, 17, "Show &Months");
  CBMonthUpper = Make<TCheckBox>(this, TabOptions, "CBMonthUpper", 150, 116, 120, 17, "U&ppercase");
  CBPrevious = Make<TCheckBox>(this, TabOptions, "CBPrevious", 8, 148, 180, 17, "Show Pr&evious Button");
  CBNext = Make<TCheckBox>(this, TabOptions, "CBNext", 8, 172, 180, 17, "Show Ne&xt Button");
  SetHelpTopics({{ButtonPen1, 376},
                 {CBWeekDays, 1917},
                 {CBWeekUpper, 1921},
                 {CBTrailing, 1918},
                 {CBToday, 1919},
                 {CBMonths, 1920},
                 {CBMonthUpper, 1921},
                 {CBPrevious, 1922},
                 {CBNext, 1923}});

  CBWeekDays->OnClick = [this](TObject* s) { CBWeekDaysClick(s); };
  CBWeekUpper->OnClick = [this](TObject* s) { CBWeekUpperClick(s); };
  CBTrailing->OnClick = [this](TObject* s) { CBTrailingClick(s); };
  CBToday->OnClick = [this](TObject* s) { CBTodayClick(s); };
  CBMonths->OnClick = [this](TObject* s) { CBMonthsClick(s); };
  CBMonthUpper->OnClick = [this](TObject* s) { CBMonthUpperClick(s); };
  CBPrevious->OnClick = [this](TObject* s) { CBPreviousClick(s); };
  CBNext->OnClick = [this](TObject* s) { CBNextClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  SetAlign(alClient);
}

void TCalendarSeriesEditor::FormShow(TObject*) {
  // A zero Tag or an object of another class leaves Series nil; the form then stays unfilled and
  // the handlers do nothing.
  Series = dynamic_cast<TCalendarSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  // Setting a check box can raise its OnClick, which would write to the series while the other
  // boxes still hold old values.
  FLoading = true;
  // Same order as kCellSheets: Today is index 2, so it lands on the third cell page.
  TGrafCustomShape* const cells[6] = {Series->Days(),   Series->WeekDays(), Series->Today(),
                                      Series->Sunday(), Series->Trailing(), Series->Months()};
  for (int i = 0; i < 6; ++i) {
    // The first showing creates the editor; later ones bind the existing editor to the current
    // series' shape, so a page never gets a second editor.
    if (!FCellEditors[i]) FCellEditors[i] = EmbedShapeEditor(FCellPages[i], cells[i]);
    else FCellEditors[i]->BindShape(cells[i]);
  }
  ButtonPen1->LinkPen(Series->Pen());
  // These boxes read the same shape objects that the cell editors above are bound to.
  CBWeekDays->SetChecked(Series->WeekDays()->Visible());
  CBWeekUpper->SetChecked(Series->WeekDays()->UpperCase());
  CBTrailing->SetChecked(Series->Trailing()->Visible());
  CBToday->SetChecked(Series->Today()->Visible());
  CBMonths->SetChecked(Series->Months()->Visible());
  CBMonthUpper->SetChecked(Series->Months()->UpperCase());
  CBPrevious->SetChecked(Series->PreviousButtonVisible());
  CBNext->SetChecked(Series->NextButtonVisible());
  // Each showing with a series starts on the options page, whichever page was open before.
  PageControl1->SetActivePage(TabOptions);
  FLoading = false;
}

void TCalendarSeriesEditor::CBWeekDaysClick(TObject*) {
  // Visibility belongs to the weekday cells' shape, not to the series itself; the trailing days,
  // today and months boxes work the same way.
  if (!FLoading && Series) Series->WeekDays()->SetVisible(CBWeekDays->Checked());
}

void TCalendarSeriesEditor::CBWeekUpperClick(TObject*) {
  if (!FLoading && Series) Series->WeekDays()->SetUpperCase(CBWeekUpper->Checked());
}

void TCalendarSeriesEditor::CBTrailingClick(TObject*) {
  if (!FLoading && Series) Series->Trailing()->SetVisible(CBTrailing->Checked());
}

void TCalendarSeriesEditor::CBTodayClick(TObject*) {
  if (!FLoading && Series) Series->Today()->SetVisible(CBToday->Checked());
}

void TCalendarSeriesEditor::CBMonthsClick(TObject*) {
  if (!FLoading && Series) Series->Months()->SetVisible(CBMonths->Checked());
}

void TCalendarSeriesEditor::CBMonthUpperClick(TObject*) {
  if (!FLoading && Series) Series->Months()->SetUpperCase(CBMonthUpper->Checked());
}

void TCalendarSeriesEditor::CBPreviousClick(TObject*) {
  // Unlike the cells, the two buttons have their visibility on the series itself.
  if (!FLoading && Series) Series->SetPreviousButtonVisible(CBPrevious->Checked());
}

void TCalendarSeriesEditor::CBNextClick(TObject*) {
  if (!FLoading && Series) Series->SetNextButtonVisible(CBNext->Checked());
}
