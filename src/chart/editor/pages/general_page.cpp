// The chart editor's General page (zoom, scroll, margins, cursor) and the page navigator of a chart.
#include "chart/editor/pages/general_page.h"

#include <memory>

#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/common/published_controls.h"
#include "chart/editor/export_print/print_preview_dialog.h"
#include "platform/ui/dialogs/commondialogs.h"

using namespace editorbuild;

// ---- The page navigator ------------------------------------------------------------

ZV_CLASS_IMPL(TChartPageNavigator, TCustomGrafNavigator)

void TChartPageNavigator::DeclareProperties(TClassInfo& c) {
  // Setting the published Chart ends in SetPanel by way of SetChart, so a chart assigned as a
  // property meets the same cast as a panel bound in code.
  c.Object<TChartPageNavigator, TCustomChart>("Chart", &TChartPageNavigator::Chart, &TChartPageNavigator::SetChart);
  PublishMemberEvent<TChartPageNavigator>(c, "OnButtonClicked", &TChartPageNavigator::OnButtonClicked);
}

// The cast gives null for a panel that is not an axis panel, and the base class then receives that
// null. The methods below therefore test AxisPanel() before they use it.
void TChartPageNavigator::SetPanel(TCustomGrafPanel* Panel) {
  TCustomGrafNavigator::SetPanel(dynamic_cast<TCustomAxisPanel*>(Panel));
}

// Pages count from 1, and a move is made only if it leads to another page: on page 3 of 3, Next
// fails the test 3 < 3 and sets nothing, while Prior goes to 2. Without a chart the switch is
// skipped, but the buttons are still refreshed and the base class still gets the click.
void TChartPageNavigator::BtnClick(int Index) {
  if (TCustomAxisPanel* chart = AxisPanel()) {
    const int page = chart->Page();
    switch (Index) {
      case nbFirst:
        if (page > 1) chart->SetPage(1);
        break;
      case nbPrior:
        if (page > 1) chart->SetPage(page - 1);
        break;
      case nbNext:
        if (page < chart->PageCount()) chart->SetPage(page + 1);
        break;
      case nbLast:
        if (page < chart->PageCount()) chart->SetPage(chart->PageCount());
        break;
      default: break;
    }
  }
  // The refresh has to follow the move, because EnableButtons reads the page back from the chart.
  EnableButtons();
  TCustomGrafNavigator::BtnClick(Index);
}

// With no chart, the test of the pointer turns all four buttons off. On page 1 of 4, First and
// Prior are off and Next and Last are on; a single page leaves all four off.
void TChartPageNavigator::EnableButtons() {
  TCustomAxisPanel* chart = AxisPanel();
  const int page = chart ? chart->Page() : 1;
  const int count = chart ? chart->PageCount() : 1;
  Buttons(nbFirst)->SetEnabled(chart && page > 1);
  Buttons(nbPrior)->SetEnabled(chart && page > 1);
  Buttons(nbNext)->SetEnabled(chart && page < count);
  Buttons(nbLast)->SetEnabled(chart && page < count);
}

void TChartPageNavigator::ChartEvent(TGrafEvent* Event) {
  // A page change moves the position, and changed series data can alter the number of pages, so
  // both refresh the buttons. Other series events are passed over.
  if (dynamic_cast<TChartChangePage*>(Event)) {
    EnableButtons();
  } else if (auto* e = dynamic_cast<TGrafSeriesEvent*>(Event); e && e->Event == seDataChanged) {
    EnableButtons();
  }
}

int TChartPageNavigator::PageCount() {
  TCustomAxisPanel* chart = AxisPanel();
  return chart ? chart->PageCount() : 1;
}

void TChartPageNavigator::PrintPages() {
  TCustomAxisPanel* chart = AxisPanel();
  if (!chart) return;
  const int count = chart->PageCount();
  // A count of 0 comes here as well, so the dialog below never gets a range that ends before page
  // 1.
  if (count < 2) {
    chart->PrintPages(1, 1);
    return;
  }
  TPrintDialog dialog(this);
  // The allowed range and the preset range are both the whole chart: with 5 pages, accepting the
  // dialog untouched prints 1 to 5. Cancelling prints nothing.
  dialog.FromPage = dialog.MinPage = 1;
  dialog.ToPage = dialog.MaxPage = count;
  dialog.Options.Include(poPageNums);
  dialog.PrintRange = prPageNums;
  if (dialog.Execute()) chart->PrintPages(dialog.FromPage, dialog.ToPage);
}

// ---- The General page ----------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TFormGrafGeneral, TForm)

namespace {
// Places the up-down directly to the right of the edit, 38 being both the edit's width and the
// offset. The up-down comes back through the reference, since the handlers read the number from it
// and don't parse the edit's text.
TEdit* EdigeneMakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                       TUpDown*& UpDown, int Min, int Max, int Position, int Increment = 1) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 38, 21);
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 38, Top, 15, 21);
  // The limits go in before the position, so the start value is set against the final range.
  UpDown->SetMin(Min);
  UpDown->SetMax(Max);
  UpDown->SetIncrement(Increment);
  UpDown->SetAssociate(e);
  UpDown->SetPosition(Position);
  return e;
}
}  // namespace

// Builds the General page: the Zoom and Scroll tabs, the margins, the
// cursor and the print preview button.
TFormGrafGeneral::TFormGrafGeneral(TComponent* AOwner, TCustomChart* Chart) : TForm(AOwner), TheChart(Chart) {
  SetClientWidth(372);
  SetClientHeight(232);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 4, 4, 226, 224);
  PageControl1->SetHotTrack(true);
  TabZoom = new TTabSheet(this);
  TabZoom->SetName("TabZoom");
  TabZoom->SetCaption("Zoom");
  TabZoom->SetPageControl(PageControl1);
  TabScroll = new TTabSheet(this);
  TabScroll->SetName("TabScroll");
  TabScroll->SetCaption("Scroll");
  TabScroll->SetPageControl(PageControl1);

  CBAllowZoom = Make<TCheckBox>(this, TabZoom, "CBAllowZoom", 8, 8, 80, 17, "&Allow");
  CBAnimatedZoom = Make<TCheckBox>(this, TabZoom, "CBAnimatedZoom", 8, 30, 80, 17, "An&imated");
  SEAniZoomSteps =
      EdigeneMakeSpin(this, TabZoom, "SEAniZoomSteps", "UDAniZoomSteps", 140, 28, UDAniZoomSteps, 0, 100, 8);
  LSteps = MakeLabel(this, TabZoom, "LSteps", 96, 32, "&Steps:", SEAniZoomSteps);
  BZoomPen = Make<TButtonPen>(this, TabZoom, "BZoomPen", 8, 54, 80, 25, "P&en...");
  BZoomColor = Make<TButton>(this, TabZoom, "BZoomColor", 100, 54, 80, 25, "P&attern...");
  EMinPix = EdigeneMakeSpin(this, TabZoom, "EMinPix", "UDMinPix", 120, 86, UDMinPix, 0, 100, 16);
  Label1 = MakeLabel(this, TabZoom, "Label1", 8, 90, "&Minimum pixels:", EMinPix);
  CBDir = Make<TComboFlat>(this, TabZoom, "CBDir", 100, 112, 100, 21);
  // The item order is tied to TGrafZoomDirection: FormShow uses the direction as the index, and
  // CBDirChange casts the index back.
  for (const char* d : {"Horizontal", "Vertical", "Both"}) CBDir->Items()->Add(d);
  Label2 = MakeLabel(this, TabZoom, "Label2", 8, 116, "&Direction:", CBDir);
  CBZoomMouse = Make<TComboFlat>(this, TabZoom, "CBZoomMouse", 100, 138, 100, 21);
  for (const char* b : {"Left", "Right", "Middle"}) CBZoomMouse->Items()->Add(b);
  Label3 = MakeLabel(this, TabZoom, "Label3", 8, 142, "M&ouse Button:", CBZoomMouse);
  CBUpLeft = Make<TCheckBox>(this, TabZoom, "CBUpLeft", 8, 166, 180, 17, "Zoom on &Up Left drag");

  RGPanning = Make<TRadioGroup>(this, TabScroll, "RGPanning", 8, 8, 200, 100, "Allow Scroll:");
  // The item index stands for the TPanningMode value both when the page is filled and when a
  // choice is stored, so the items can't be reordered on their own.
  for (const char* p : {"&None", "&Horizontal", "&Vertical", "&Both"}) RGPanning->Items()->Add(p);
  CBScrollMouse = Make<TComboFlat>(this, TabScroll, "CBScrollMouse", 100, 118, 100, 21);
  for (const char* b : {"Left", "Right", "Middle"}) CBScrollMouse->Items()->Add(b);
  Label4 = MakeLabel(this, TabScroll, "Label4", 8, 122, "&Mouse Button:", CBScrollMouse);

  GBMargins = Make<TGroupBox>(this, this, "GBMargins", 236, 4, 132, 132, "Margins (%)");
  SETopMa = EdigeneMakeSpin(this, GBMargins, "SETopMa", "UDTopMa", 40, 4, UDTopMa, 0, 100, 3, 5);
  SELeftMa = EdigeneMakeSpin(this, GBMargins, "SELeftMa", "UDLeftMa", 4, 30, UDLeftMa, 0, 100, 3, 5);
  SERightMa = EdigeneMakeSpin(this, GBMargins, "SERightMa", "UDRightMa", 70, 30, UDRightMa, 0, 100, 3, 5);
  SEBotMa = EdigeneMakeSpin(this, GBMargins, "SEBotMa", "UDBotMa", 40, 56, UDBotMa, 0, 100, 3, 5);
  CBMarUnits = Make<TComboFlat>(this, GBMargins, "CBMarUnits", 44, 84, 80, 21);
  // Pixels has to stay at index 1, which is what CBMarUnitsChange tests for.
  CBMarUnits->Items()->Add("Percent");
  CBMarUnits->Items()->Add("Pixels");
  Label5 = MakeLabel(this, GBMargins, "Label5", 4, 88, "&Units:", CBMarUnits);
  CBCursor = Make<TComboFlat>(this, this, "CBCursor", 280, 146, 88, 21);
  // Sorting breaks any link between index and cursor, which is why CBCursorChange works from the
  // item's text.
  CBCursor->SetSorted(true);
  Label6 = MakeLabel(this, this, "Label6", 236, 150, "&Cursor:", CBCursor);
  BPrint = Make<TButton>(this, this, "BPrint", 236, 190, 120, 25, "Print &Preview...");

  // The handlers are attached after the controls have their start values, so building the form
  // can't write those values to the chart. The methods called are virtual, so a derived class can
  // override them without wiring anything again.
  CBAllowZoom->OnClick = [this](TObject* s) { CBAllowZoomClick(s); };
  CBAnimatedZoom->OnClick = [this](TObject* s) { CBAnimatedZoomClick(s); };
  SEAniZoomSteps->OnChange = [this](TObject* s) { SEAniZoomStepsChange(s); };
  EMinPix->OnChange = [this](TObject* s) { EMinPixChange(s); };
  CBDir->OnChange = [this](TObject* s) { CBDirChange(s); };
  CBZoomMouse->OnChange = [this](TObject* s) { CBZoomMouseChange(s); };
  CBUpLeft->OnClick = [this](TObject* s) { CBUpLeftClick(s); };
  BZoomColor->OnClick = [this](TObject* s) { BZoomColorClick(s); };
  RGPanning->OnClick = [this](TObject* s) { RGPanningClick(s); };
  CBScrollMouse->OnChange = [this](TObject* s) { CBScrollMouseChange(s); };
  CBMarUnits->OnChange = [this](TObject* s) { CBMarUnitsChange(s); };
  CBCursor->OnChange = [this](TObject* s) { CBCursorChange(s); };
  BPrint->OnClick = [this](TObject* s) { BPrintClick(s); };
  // The four margin edits share one handler. The number passed has to match the order of the array
  // in MarginChange.
  SELeftMa->OnChange = [this](TObject*) { MarginChange(0); };
  SETopMa->OnChange = [this](TObject*) { MarginChange(1); };
  SERightMa->OnChange = [this](TObject*) { MarginChange(2); };
  SEBotMa->OnChange = [this](TObject*) { MarginChange(3); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TFormGrafGeneral::FormCreate(TObject*) {
  SetAlign(alClient);
  PageControl1->SetActivePage(TabZoom);
}

// A margin can be negative only in pixels. The units are read from the chart and not from the
// list, and with no chart the percent range applies.
void TFormGrafGeneral::SetMarginRanges() {
  const bool pixels = TheChart && TheChart->MarginUnits() == muPixels;
  for (TUpDown* ud : {UDTopMa, UDLeftMa, UDBotMa, UDRightMa}) {
    ud->SetMin(pixels ? -2000 : 0);
    ud->SetMax(pixels ? 2000 : 100);
  }
}

// CBAllowZoom is not in the list, since it has to stay usable to switch zooming on again.
void TFormGrafGeneral::EnableZoom() {
  const bool on = TheChart && TheChart->Zoom()->Allow();
  for (TControl* c : std::initializer_list<TControl*>{CBAnimatedZoom, SEAniZoomSteps, UDAniZoomSteps, EMinPix, UDMinPix,
                                                      BZoomPen, BZoomColor, CBDir, CBZoomMouse, CBUpLeft})
    c->SetEnabled(on);
}

void TFormGrafGeneral::FormShow(TObject*) {
  if (!TheChart) return;
  RGPanning->SetItemIndex(TheChart->AllowPanning());
  CBMarUnits->SetItemIndex(TheChart->MarginUnits());
  // The ranges have to fit the chart's units before the positions are set: a margin of 150 pixels
  // lies outside the percent range of 0 to 100.
  SetMarginRanges();
  UDTopMa->SetPosition(TheChart->MarginTop());
  UDLeftMa->SetPosition(TheChart->MarginLeft());
  UDBotMa->SetPosition(TheChart->MarginBottom());
  UDRightMa->SetPosition(TheChart->MarginRight());
  TGrafZoom* zoom = TheChart->Zoom();
  CBAllowZoom->SetChecked(zoom->Allow());
  CBAnimatedZoom->SetChecked(zoom->Animated());
  UDAniZoomSteps->SetPosition(zoom->AnimatedSteps());
  UDMinPix->SetPosition(zoom->MinimumPixels());
  CBDir->SetItemIndex(zoom->Direction());
  CBZoomMouse->SetItemIndex(zoom->MouseButton());
  CBUpLeft->SetChecked(zoom->UpLeftZooms());
  EnableZoom();
  // The button is linked to the zoom's pen, so this page has no click handler for it.
  BZoomPen->LinkPen(zoom->Pen());
  CBScrollMouse->SetItemIndex(TheChart->ScrollMouseButton());
  CBScrollMouse->SetEnabled(TheChart->AllowPanning() != pmNone);
  FillCursorCombo(CBCursor, TheChart->Cursor());
}

void TFormGrafGeneral::CBAllowZoomClick(TObject*) {
  if (!TheChart) return;
  // EnableZoom reads Allow from the chart, so the new value has to be stored first.
  TheChart->Zoom()->SetAllow(CBAllowZoom->Checked());
  EnableZoom();
}

void TFormGrafGeneral::CBAnimatedZoomClick(TObject*) {
  if (TheChart) TheChart->Zoom()->SetAnimated(CBAnimatedZoom->Checked());
}

void TFormGrafGeneral::SEAniZoomStepsChange(TObject*) {
  // The FormShowing test keeps position changes made before the form is showing from being written
  // to the chart. EMinPixChange and MarginChange do the same.
  if (TheChart && FormShowing(this)) TheChart->Zoom()->SetAnimatedSteps(UDAniZoomSteps->Position());
}

void TFormGrafGeneral::EMinPixChange(TObject*) {
  if (TheChart && FormShowing(this)) TheChart->Zoom()->SetMinimumPixels(UDMinPix->Position());
}

void TFormGrafGeneral::CBDirChange(TObject*) {
  // With nothing selected the index is -1; max makes it 0, the first item, so the cast never gets
  // a negative value.
  if (TheChart) TheChart->Zoom()->SetDirection(static_cast<TGrafZoomDirection>(std::max(0, CBDir->ItemIndex())));
}

void TFormGrafGeneral::CBZoomMouseChange(TObject*) {
  if (TheChart) TheChart->Zoom()->SetMouseButton(static_cast<TMouseButton>(std::max(0, CBZoomMouse->ItemIndex())));
}

void TFormGrafGeneral::CBUpLeftClick(TObject*) {
  if (TheChart) TheChart->Zoom()->SetUpLeftZooms(CBUpLeft->Checked());
}

void TFormGrafGeneral::BZoomColorClick(TObject*) {
  if (TheChart) RunBrushDialog(this, TheChart->Zoom()->Brush());
}

void TFormGrafGeneral::RGPanningClick(TObject*) {
  // Here an empty selection is ignored, not turned into the first item.
  if (!TheChart || RGPanning->ItemIndex() < 0) return;
  TheChart->SetAllowPanning(static_cast<TPanningMode>(RGPanning->ItemIndex()));
  CBScrollMouse->SetEnabled(TheChart->AllowPanning() != pmNone);
}

void TFormGrafGeneral::CBScrollMouseChange(TObject*) {
  if (TheChart) TheChart->SetScrollMouseButton(static_cast<TMouseButton>(std::max(0, CBScrollMouse->ItemIndex())));
}

void TFormGrafGeneral::CBMarUnitsChange(TObject*) {
  if (!TheChart) return;
  TheChart->SetMarginUnits(CBMarUnits->ItemIndex() == 1 ? muPixels : muPercent);
  // This has to come after the units are stored, because the ranges are chosen from the chart's
  // own units.
  SetMarginRanges();
}

void TFormGrafGeneral::CBCursorChange(TObject*) {
  if (!TheChart || CBCursor->ItemIndex() < 0) return;
  const TCursor cursor = CursorFromName(TheChart->Cursor(), CBCursor->Items()->Strings(CBCursor->ItemIndex()));
  TheChart->SetCursor(cursor);
  // SavedCursor gets the same value, so the two agree after a choice made here.
  TheChart->SavedCursor = cursor;
}

void TFormGrafGeneral::MarginChange(int Side) {
  if (!TheChart || !FormShowing(this)) return;
  TUpDown* ud[4] = {UDLeftMa, UDTopMa, UDRightMa, UDBotMa};
  const int value = ud[Side]->Position();
  // In percent, two opposite margins must add up to less than 100. (Side + 2) % 4 finds the
  // opposite side: 0 gives 2 and 3 gives 1. With a right margin of 40, a left margin of 59 is
  // stored, but 60 is refused and the up-down goes back to the chart's value. Pixel margins skip
  // this check.
  if (TheChart->MarginUnits() == muPercent && value + TheChart->GetMarginSide((Side + 2) % 4) >= 100) {
    ud[Side]->SetPosition(TheChart->GetMarginSide(Side));
    return;
  }
  TheChart->SetMarginSide(Side, value);
}

void TFormGrafGeneral::BPrintClick(TObject*) {
  if (TheChart) ShowChartPrintPreview(this, TheChart);
}

void ShowChartPrintPreview(TComponent* Owner, TCustomGrafPanel* Panel) {
  // The destructor does the repaint, so it happens on the early returns and on an exception too.
  // As the first local it is destroyed last, after the preview form has been freed.
  struct TRepaint {
    TCustomGrafPanel* Panel;
    ~TRepaint() {
      if (Panel) Panel->Repaint();
    }
  } repaint{Panel};
  // The preview form is looked up by its registered name; if that class isn't registered, no
  // preview opens.
  TClass previewClass = GetClass("TChartPreview");
  if (!previewClass) return;
  // The unique_ptr frees the form when the function ends, even though it was created with an
  // owner, and also when the cast to a form fails.
  std::unique_ptr<TComponent> created(CreateComponentOfClass(previewClass, Owner));
  auto* preview = dynamic_cast<TCustomForm*>(created.get());
  if (!preview) return;
  if (auto* chartPreview = dynamic_cast<TChartPreview*>(preview))
    chartPreview->PageNavigatorClass = &TChartPageNavigator::StaticClass();
  // The panel's address travels in the form's Tag as an integer. Both this and the navigator class
  // have to be set before ShowModal, which returns only when the preview closes.
  preview->SetTag(reinterpret_cast<intptr_t>(Panel));
  preview->ShowModal();
}

// Registration makes the classes available for lookup by name, as GetClass does above for the
// preview.
void RegisterGeneralPageClasses() {
  RegisterClasses({&TChartPageNavigator::StaticClass(), &TFormGrafGeneral::StaticClass()});
}
