// The calendar series: layout, drawing, date picking, the month menu and
// the month buttons.
#include "chart/extra/series/calendar_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/buttons.h"
#include "platform/ui/menus/popupmenus.h"

namespace {

// Draws the month of one date as a grid of seven columns and picks a new date from mouse clicks, a
// month menu or two buttons. Every change of date ends in SetDate, which fires OnChange and asks
// for a redraw. AxisArea, ColumnX and RowY turn cell numbers into pixels for the drawing code.
// DrawVisiblePoints stores FirstColumn and FirstRow, and DateAtPoint relies on them to turn a
// pixel back into a date. Clicks arrive through HandlePanelEvent, because the series listens to
// its chart while attached.
int CalendarNearest(double v) { return ClampAxisPixel(v); }

}  // namespace

// ============================================================================
// Cells

ZV_CLASS_IMPL(TCalendarCell, TGrafShape)

void TCalendarCell::DeclareProperties(TClassInfo& c) {
  using S = TCalendarCell;
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  // The default colour differs from cell to cell, red for Sunday and blue for Today, so it is
  // compared with the object's own ColorDefault instead of a constant.
  c.Integer<S>("Color", &S::Color, &S::SetColor).WithIdents(&ColorIdents()).WithStored([](TObject* o) {
    auto* s = static_cast<S*>(o);
    return s->Color() != s->ColorDefault;
  });
  c.Object<S, TChartPen>("Pen", &S::Pen, &S::SetPen);
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
  c.Boolean<S>("Visible", &S::Visible, &S::SetVisible, true);
}

// A null series gives a cell without a panel. Cells made before the series has a chart are
// attached later by SetParentChart.
TCalendarCell::TCalendarCell(TCalendarSeries* Series)
    : TGrafShape(Series ? Series->ParentChart() : nullptr), FSeries(Series) {}

ZV_CLASS_IMPL(TCalendarCellUpper, TCalendarCell)

void TCalendarCellUpper::DeclareProperties(TClassInfo& c) {
  using S = TCalendarCellUpper;
  c.String<S>("Format", &S::Format, &S::SetFormat).WithStored([](TObject* o) {
    auto* s = static_cast<S*>(o);
    return s->Format() != s->FormatDefault;
  });
  c.Boolean<S>("UpperCase", &S::UpperCase, &S::SetUpperCase, false);
}

void TCalendarCellUpper::Assign(TPersistent* Source) {
  // Writes the fields directly, so copying the two settings does not cause a repaint for each.
  if (auto* s = dynamic_cast<TCalendarCellUpper*>(Source)) {
    FFormat = s->FFormat;
    FUpperCase = s->FUpperCase;
  }
  TCalendarCell::Assign(Source);
}

void TCalendarCellUpper::SetFormat(const std::string& Value) {
  if (FFormat == Value) return;
  FFormat = Value;
  Repaint();
}

void TCalendarCellUpper::SetUpperCase(bool Value) {
  if (FUpperCase == Value) return;
  FUpperCase = Value;
  Repaint();
}

// Formats first and changes case afterwards, so the format codes themselves stay as entered.
std::string TCalendarCellUpper::DateText(TDateTime Date) const {
  const std::string text = FormatDateTime(FFormat, Date);
  return FUpperCase ? AnsiUpperCase(text) : text;
}

// ============================================================================
// TCalendarSeries

ZV_CLASS_IMPL(TCalendarSeries, TChartSeries)

void TCalendarSeries::DeclareProperties(TClassInfo& c) {
  using S = TCalendarSeries;
  c.Float<S>("Date", ftDateTime, &S::Date, &S::SetDate);
  c.Object<S, TCalendarCell>("Days", &S::Days, &S::SetDays);
  c.Object<S, TCalendarCellUpper>("Months", &S::Months, &S::SetMonths);
  c.Boolean<S>("NextButtonVisible", &S::NextButtonVisible, &S::SetNextButtonVisible, true);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Boolean<S>("PreviousButtonVisible", &S::PreviousButtonVisible, &S::SetPreviousButtonVisible, true);
  c.Boolean<S>("ShowInLegend", &S::ShowInLegend, &S::SetShowInLegend, false);
  c.Object<S, TCalendarCell>("Sunday", &S::Sunday, &S::SetSunday);
  c.Object<S, TCalendarCell>("Today", &S::Today, &S::SetToday);
  c.Object<S, TCalendarCell>("Trailing", &S::Trailing, &S::SetTrailing);
  c.Object<S, TCalendarCellUpper>("WeekDays", &S::WeekDays, &S::SetWeekDays);
  c.Method<S, TCalendarChangeEvent>(
      "OnChange", [](S* s) { return s->OnChange; }, [](S* s, const TCalendarChangeEvent& e) { s->OnChange = e; });
}

// Creates all six cells here, because Rows, SetParentChart and the drawing code use them without a
// null test. Each default is set with its value, so a fresh calendar counts as unchanged.
TCalendarSeries::TCalendarSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  FDate = ::Date();
  FirstDayOfWeek = LocaleFirstDayOfWeek();
  FDays = std::make_unique<TCalendarCell>(this);
  FDays->StartTransparent();
  FMonths = std::make_unique<TCalendarCellUpper>(this);
  FMonths->StartTransparent();
  FMonths->FormatDefault = "mmmm, yyyy";
  FMonths->SetFormat("mmmm, yyyy");
  FSunday = std::make_unique<TCalendarCell>(this);
  FSunday->StartColored(clRed);
  FSunday->Font()->SetColor(clWhite);
  FSunday->Font()->DefaultColor = clWhite;
  FSunday->StartWithoutShadow();
  FToday = std::make_unique<TCalendarCell>(this);
  FToday->StartColored(clBlue);
  FToday->Font()->SetColor(clWhite);
  FToday->Font()->DefaultColor = clWhite;
  FToday->StartWithoutShadow();
  FTrailing = std::make_unique<TCalendarCell>(this);
  FTrailing->StartTransparent();
  FTrailing->Font()->SetColor(RGB(128, 128, 128));
  FTrailing->Font()->DefaultColor = FTrailing->Font()->Color();
  FWeekDays = std::make_unique<TCalendarCellUpper>(this);
  FWeekDays->Pen()->SetVisible(false);
  FWeekDays->Pen()->VisibleDefault = false;
  FWeekDays->FormatDefault = "ddd";
  FWeekDays->SetFormat("ddd");
  FShowInLegend = false;
  CalcVisibleRange = false;
  // The one null point that stands for the calendar; IndexAtPoint reports it as index 0.
  AddBlankValue();
}

TCalendarSeries::~TCalendarSeries() {
  // Comes before the series leaves its chart, since FreeButtons looks at FParentChart to learn
  // whether the chart is being destroyed.
  FreeButtons();
  // After this the chart can no longer send events to a series that is gone.
  if (FListenedChart) FListenedChart->RemoveListener(this);
  FListenedChart = nullptr;
  if (FMonthMenu) DestroyMenu(FMonthMenu);
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

// ---- Date --------------------------------------------------------------------------------------

void TCalendarSeries::SetDate(TDateTime Value) {
  if (Value == FDate) return;
  // The handler runs while FDate still holds the old date. The test is repeated afterwards because
  // the two may have become equal during the call, for example when the handler set that date
  // itself.
  if (OnChange) OnChange(this, Value);
  if (Value == FDate) return;
  FDate = Value;
  RequestRedraw();
}

// ---- Buttons and chart ---------------------------------------------------------------------------

TSpeedButton* TCalendarSeries::EnsureButton(std::unique_ptr<TSpeedButton>& Button, bool Next) {
  // Created on first use, so even reading NextButtonVisible or PreviousButtonVisible makes the
  // button.
  if (!Button) {
    Button = std::make_unique<TSpeedButton>(nullptr);
    Button->SetFlat(true);
    Button->SetCaption(Next ? ">" : "<");
    // The previous button covers x from 6 to 28 and the next one starts at 30, leaving a gap of
    // two pixels.
    Button->SetBounds(Next ? 30 : 6, 6, 22, 22);
    // The handler keeps a pointer to this series, so a button must not outlive it. IncMonth
    // shortens the day where needed: one month after 31 January is the last day of February.
    Button->OnClick = [this, Next](TObject*) { SetDate(IncMonth(FDate, Next ? 1 : -1)); };
    Button->SetVisible(FActive);
    if (FParentChart) Button->SetParent(FParentChart);
  }
  return Button.get();
}

TSpeedButton* TCalendarSeries::PreviousButton() { return EnsureButton(FPrevious, false); }
TSpeedButton* TCalendarSeries::NextButton() { return EnsureButton(FNext, true); }

bool TCalendarSeries::NextButtonVisible() { return NextButton()->Visible(); }
void TCalendarSeries::SetNextButtonVisible(bool Value) { NextButton()->SetVisible(Value); }
bool TCalendarSeries::PreviousButtonVisible() { return PreviousButton()->Visible(); }
void TCalendarSeries::SetPreviousButtonVisible(bool Value) { PreviousButton()->SetVisible(Value); }

// Leaves both pointers null, so EnsureButton builds new buttons when they are next asked for.
void TCalendarSeries::FreeButtons() {
  // A chart going away has freed its child controls already.
  const bool gone = FParentChart && FParentChart->ComponentState().Contains(csDestroying);
  for (auto* b : {&FPrevious, &FNext}) {
    if (gone && (*b) && (*b)->Parent() == FParentChart) (void)b->release();
    b->reset();
  }
}

void TCalendarSeries::SetActive(bool Value) {
  TChartSeries::SetActive(Value);
  // Tests the pointers instead of calling PreviousButton, which would create a button just to set
  // its visibility.
  if (FPrevious) FPrevious->SetVisible(Value);
  if (FNext) FNext->SetVisible(Value);
}

void TCalendarSeries::SetParentChart(TCustomAxisPanel* Value) {
  // Nothing of the calendar's own changes with the same chart, so buttons and listener stay as
  // they are.
  if (Value == FParentChart) {
    TChartSeries::SetParentChart(Value);
    return;
  }
  if (FListenedChart) FListenedChart->RemoveListener(this);
  FListenedChart = nullptr;
  // Remembered before the buttons are freed, so that new ones on the next chart look the same. A
  // button not yet made counts as visible.
  const bool previous = !FPrevious || FPrevious->Visible();
  const bool next = !FNext || FNext->Visible();
  // Has to happen while FParentChart is still the old chart, whose state FreeButtons checks.
  FreeButtons();
  TChartSeries::SetParentChart(Value);
  if (!ComponentState().Contains(csDestroying))
    for (TCalendarCell* c : {FDays.get(), static_cast<TCalendarCell*>(FMonths.get()), FSunday.get(), FToday.get(),
                             FTrailing.get(), static_cast<TCalendarCell*>(FWeekDays.get())})
      c->AttachToPanel(Value);
  // Without a chart the series ends up with no buttons and listening to nothing.
  if (!FParentChart) return;
  FParentChart->Listeners()->AddListener(this);
  // Kept apart from FParentChart, so the listener is removed from the very chart it was added to.
  FListenedChart = FParentChart;
  PreviousButton()->SetVisible(previous && FActive);
  NextButton()->SetVisible(next && FActive);
}

// ---- Layout ------------------------------------------------------------------------------------

int TCalendarSeries::Rows() const { return 8 - (FWeekDays->Visible() ? 0 : 1) - (FMonths->Visible() ? 0 : 1); }

// Gives the calendar's rectangle as start and length on both axes. A missing axis yields zeros,
// which DateAtPoint rejects before it divides.
void TCalendarSeries::AxisArea(int& HStart, int& HSize, int& VStart, int& VSize) const {
  HStart = FHorizAxisInUse ? FHorizAxisInUse->StartPixel : 0;
  HSize = FHorizAxisInUse ? FHorizAxisInUse->AxisLength : 0;
  VStart = FVertAxisInUse ? FVertAxisInUse->StartPixel : 0;
  VSize = FVertAxisInUse ? FVertAxisInUse->AxisLength : 0;
}

// Column counts grid lines from 0 to 7, and fractions fall between them: with hs = 20 and hz =
// 700, 3.5 gives 370. Working from the full width each time keeps rounding errors from adding up
// across columns.
int TCalendarSeries::ColumnX(double Column) {
  int hs, hz, vs, vz;
  AxisArea(hs, hz, vs, vz);
  return CalendarNearest(hz * Column / 7) + hs;
}

int TCalendarSeries::RowY(double Row) {
  int hs, hz, vs, vz;
  AxisArea(hs, hz, vs, vz);
  // Six week rows plus one for each visible header make up Rows(), so hiding a header makes the
  // remaining rows taller.
  return CalendarNearest(vz * Row / Rows()) + vs;
}

int TCalendarSeries::FirstColumnOf(TDateTime Date) const {
  int y, m, d;
  DecodeDate(Date, y, m, d);
  const int weekday = DayOfWeek(EncodeDate(y, m, 1));
  // Renumbers DayOfWeek, where Sunday is 1, to Monday = 1 up to Sunday = 7.
  const int p = weekday == 1 ? 7 : weekday - 1;
  // FirstDayOfWeek runs from 0 for Monday to 6 for Sunday; adding 6 keeps the remainder from going
  // negative. A month that starts on a Wednesday has p = 3, giving column 3 with Monday first and
  // column 4 with Sunday first.
  return ((p - FirstDayOfWeek + 6) % 7) + 1;
}

TRect TCalendarSeries::GridRect() {
  int hs, hz, vs, vz;
  AxisArea(hs, hz, vs, vz);
  TRect r = Rect(hs, vs, hs + hz, vs + vz);
  const int row = CalendarNearest(vz / 8.0);
  if (FWeekDays->Visible()) r.Top += row;
  if (FMonths->Visible()) r.Top += row;
  return r;
}

TRect TCalendarSeries::MonthsBox() {
  int hs, hz, vs, vz;
  AxisArea(hs, hz, vs, vz);
  // Reaches up to just above the line at RowY(1). HandlePanelEvent uses the same box to detect
  // clicks on the month.
  return Rect(hs, vs - 1, hs + hz, RowY(1) - 1);
}

// ---- Drawing -----------------------------------------------------------------------------------

void TCalendarSeries::DrawCellText(TCalendarCell* Cell, int X, int Y, const std::string& Text) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(Cell->Font());
  canvas->SetBackgroundMode(TRANSPARENT);
  canvas->SetTextAlignment(TA_CENTER);
  // Centres by the height of a fixed letter, so texts in one font share a line whatever characters
  // they contain.
  canvas->TextOut3D(X, Y - canvas->TextHeight("W") / 2, StartZ, Text);
}

// Column and Row count from 1. A hidden cell paints neither shape nor text, but the callers still
// move on to the next place.
void TCalendarSeries::DrawCell(TCalendarCell* Cell, int Column, int Row, const std::string& Text) {
  if (!Cell->Visible()) return;
  // The cell lies between the grid lines, its shadow inside it: the shape
  // ends one pixel short of its shadow's end, and one without a shadow fills
  // up to the next line (the right and bottom edges are not painted). A
  // shadow cast up or left takes no room on the right or below.
  const TGrafShadow* s = Cell->Shadow();
  const int right = s ? std::max(0, s->HorizSize()) : 0, down = s ? std::max(0, s->VertSize()) : 0;
  TRect r = Rect(ColumnX(Column - 1) + 1, RowY(Row - 1) + 1, ColumnX(Column) - 1, RowY(Row) - 1);
  // Between lines at 100 and 200 the right edge is 200 without a shadow, as 199 loses -1. A shadow
  // of 3 moves it to 197, so the shadow ends at 200.
  r.Right -= right - 1;
  r.Bottom -= down - 1;
  Cell->ShapeBox = r;
  Cell->PaintRotated(r, 0, StartZ);
  DrawCellText(Cell, ColumnX(Column - 0.5), RowY(Row - 0.5), Text);
}

void TCalendarSeries::DrawVisiblePoints() {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  int year, month, day;
  DecodeDate(FDate, year, month, day);
  const int rows = Rows();
  if (FWeekDays->Visible()) {
    const int row = FMonths->Visible() ? 2 : 1;
    // Any week with known weekdays would do for the names. 1 January 1899 was a Sunday, so with
    // FirstDayOfWeek = 0 column 1 uses day 2, a Monday; with 6 it uses day 8, a Sunday.
    for (int p = 1; p <= 7; ++p)
      DrawCell(FWeekDays.get(), p, row, FWeekDays->DateText(EncodeDate(1899, 1, p + FirstDayOfWeek + 1)));
  }
  if (FMonths->Visible()) {
    const TRect box = MonthsBox();
    FMonths->ShapeBox = box;
    FMonths->PaintRotated(box, 0, StartZ);
    DrawCellText(FMonths.get(), ColumnX(3.5), RowY(0.5), FMonths->DateText(FDate));
  }
  int p = FirstColumnOf(FDate);
  // The first week lies in row 3 below both headers, in row 2 below one and in row 1 without any.
  int q = 3 - (FWeekDays->Visible() ? 0 : 1) - (FMonths->Visible() ? 0 : 1);
  // Saved for DateAtPoint, so picking follows the layout that was drawn last.
  FirstColumn = p;
  FirstRow = q;
  const int prevYear = month == 1 ? year - 1 : year, prevMonth = month == 1 ? 12 : month - 1;
  const int prevDays = DaysInAMonth(prevYear, prevMonth);
  if (FTrailing->Visible())
    for (int c = 1; c < p; ++c) DrawCell(FTrailing.get(), c, q, IntToStr(prevDays - (p - 1) + c));
  const int days = DaysInAMonth(year, month);
  for (int d = 1; d <= days; ++d) {
    TCalendarCell* cell;
    // Today marks the chosen date FDate, not the system's date. It takes precedence over Sunday,
    // and when it is hidden the day is drawn as an ordinary one.
    if (d == day && FToday->Visible()) cell = FToday.get();
    else if (DayOfWeek(EncodeDate(year, month, d)) == 1) cell = FSunday.get();
    else cell = FDays.get();
    DrawCell(cell, p, q, IntToStr(d));
    if (++p > 7) {
      p = 1;
      ++q;
    }
  }
  // Continues from where the last day left p and q until the six week rows are full. A month of 31
  // days that starts in column 1 leaves 42 - 31 = 11 places.
  if (FTrailing->Visible()) {
    int next = 1;
    while (q <= rows) {
      DrawCell(FTrailing.get(), p, q, IntToStr(next++));
      if (++p > 7) {
        p = 1;
        ++q;
      }
    }
  }
  if (Pen()->Visible()) {
    canvas->ApplyPen(Pen());
    int hs, hz, vs, vz;
    AxisArea(hs, hz, vs, vz);
    // The lines start below the header rows, so months and weekday names have no grid.
    const int header = (FWeekDays->Visible() ? 1 : 0) + (FMonths->Visible() ? 1 : 0);
    const bool is3D = FParentChart->View3D();
    for (int c = 0; c <= 7; ++c) {
      const int x = ColumnX(c);
      if (is3D) canvas->VerticalLine3D(x, RowY(header), vs + vz, StartZ);
      else canvas->LineFromTo(x, RowY(header), x, vs + vz);
    }
    for (int r = header; r <= rows; ++r) {
      const int y = RowY(r);
      if (is3D) canvas->HorizontalLine3D(hs, hs + hz, y, StartZ);
      else canvas->LineFromTo(hs, y, hs + hz, y);
    }
  }
}

// ---- Mouse -------------------------------------------------------------------------------------

int TCalendarSeries::IndexAtPoint(int X, int Y) {
  if (!FActive || !FParentChart) return -1;
  const TRect r = GridRect();
  // Left and top edges count, right and bottom do not.
  return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom ? 0 : -1;
}

// Reverses the layout of DrawVisiblePoints. Result is written just before returning true, so after
// false the caller must not use it.
bool TCalendarSeries::DateAtPoint(int X, int Y, TDateTime& Result) {
  int hs, hz, vs, vz;
  AxisArea(hs, hz, vs, vz);
  if (hz <= 0 || vz <= 0) return false;
  const int column = static_cast<int>(std::trunc((X - hs) / (hz / 7.0))) + 1;
  const int row = static_cast<int>(std::trunc((Y - vs) / (static_cast<double>(vz) / Rows()))) + 1;
  if (column < 1 || column > 7 || row < FirstRow || row > Rows()) return false;
  int year, month, day;
  DecodeDate(FDate, year, month, day);
  const int days = DaysInAMonth(year, month);
  // Zero or less means the previous month, more than days the next. With day 1 in column 4, column
  // 2 of the first row gives -1, which becomes 29 when the previous month has 30 days.
  int d = column + 7 * (row - FirstRow) - FirstColumn + 1;
  if (d < 1) {
    // Days that are not drawn cannot be picked.
    if (!FTrailing->Visible()) return false;
    const int py = month == 1 ? year - 1 : year, pm = month == 1 ? 12 : month - 1;
    Result = EncodeDate(py, pm, d + DaysInAMonth(py, pm));
    return true;
  }
  if (d > days) {
    if (!FTrailing->Visible()) return false;
    const int ny = month == 12 ? year + 1 : year, nm = month == 12 ? 1 : month + 1;
    d -= days;
    if (d > DaysInAMonth(ny, nm)) return false;
    Result = EncodeDate(ny, nm, d);
    return true;
  }
  Result = EncodeDate(year, month, d);
  return true;
}

void TCalendarSeries::PopupMonthMenu(int ScreenX, int ScreenY) {
  // Built on the first call and kept until the destructor. The entries are numbered from 1,
  // because TrackPopupMenu returns 0 when nothing is chosen.
  if (!FMonthMenu) {
    FMonthMenu = CreatePopupMenu();
    for (unsigned i = 0; i < 12; ++i) AppendMenu(FMonthMenu, MF_STRING, i + 1, FormatSettings.LongMonthNames[i]);
  }
  const int chosen = TrackPopupMenu(FMonthMenu, TPM_RETURNCMD, ScreenX, ScreenY, 0);
  if (chosen < 1 || chosen > 12) return;
  int year, month, day;
  DecodeDate(FDate, year, month, day);
  // Limits the day to the new month's length, so 31 becomes 30 in a month of 30 days and
  // EncodeDate gets a valid date. The fraction added back is the time of day.
  SetDate(EncodeDate(year, chosen, std::min(day, DaysInAMonth(year, chosen))) + (FDate - std::floor(FDate)));
}

void TCalendarSeries::HandlePanelEvent(TGrafEvent* Event) {
  auto* mouse = dynamic_cast<TGrafMouseEvent*>(Event);
  // Reacts to a left press on an active, attached calendar; the cast drops events that do not come
  // from the mouse.
  if (!mouse || mouse->Kind != pmeDown || mouse->Button != mbLeft || !FActive || !FParentChart) return;
  const TRect box = MonthsBox();
  if (FMonths->Visible() && mouse->X >= box.Left && mouse->X < box.Right && mouse->Y >= box.Top &&
      mouse->Y < box.Bottom) {
    // The popup menu is placed in screen coordinates, while the mouse event has those of the
    // chart.
    const TPoint screen = FParentChart->ClientToScreen(Point(mouse->X, mouse->Y));
    PopupMonthMenu(screen.X, screen.Y);
    return;
  }
  if (IndexAtPoint(mouse->X, mouse->Y) < 0) return;
  TDateTime picked;
  if (DateAtPoint(mouse->X, mouse->Y, picked)) SetDate(picked);
}

// ---- Gallery -----------------------------------------------------------------------------------

// A calendar's data is its one null point.
void TCalendarSeries::GenerateRandomPoints(int, bool) {
  // Adds the point if it is missing, so repeated calls do not pile up points.
  if (PointCount() == 0) AddBlankValue();
}

void TCalendarSeries::SetupGalleryPreview(bool Enabled) {
  TChartSeries::SetupGalleryPreview(Enabled);
  Pen()->SetVisible(false);
  for (TCalendarCell* c : {FDays.get(), FSunday.get(), FToday.get()}) c->Font()->SetSize(6);
  FWeekDays->Font()->SetSize(5);
  FWeekDays->Shadow()->SetUniformSize(0);
  // Without the month row Rows() drops to 7, which leaves more height for the days in a small
  // picture.
  FMonths->SetVisible(false);
  FTrailing->SetVisible(false);
  // Creates the buttons if need be and hides them; SetParentChart then carries the hidden state
  // over to another chart.
  PreviousButton()->SetVisible(false);
  NextButton()->SetVisible(false);
}
