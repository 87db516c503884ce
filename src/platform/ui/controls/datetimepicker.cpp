// The date and time picker: fields by display format, stepped, typed digit by digit, or picked from a calendar.
#include "platform/ui/controls/datetimepicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

// The widget has no dates before year 100; the rtl none after 9999.
constexpr int kMinYear = 100, kMaxYear = 9999;

// ---------------------------------------------------------------------------
// Values

struct TParts {
  // The zero defaults are no valid date, so a TParts is filled by Split before its fields are
  // changed and joined again.
  int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

TParts Split(TDateTime v) {
  TParts p;
  DecodeDate(v, p.Year, p.Month, p.Day);
  DecodeTime(v, p.Hour, p.Min, p.Sec, p.MSec);
  return p;
}

// Before the origin the time counts forward from the (negative) day.
TDateTime Compose(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

// The way back from Split. The day must exist in its month, so code that changes Year or Month
// trims Day first. Compose settles the sign: day -2 at 06:00 is -2 - 0.25 = -2.25, not -1.75.
TDateTime DatetimepickerJoin(const TParts& p) {
  return Compose(EncodeDate(p.Year, p.Month, p.Day), EncodeTime(p.Hour, p.Min, p.Sec, p.MSec));
}

// The parts as the rtl reads them (to the millisecond), exact again.
TDateTime DatePart(TDateTime v) {
  const TParts p = Split(v);
  return EncodeDate(p.Year, p.Month, p.Day);
}
TDateTime TimePart(TDateTime v) {
  const TParts p = Split(v);
  return EncodeTime(p.Hour, p.Min, p.Sec, p.MSec);
}

TDateTime Clamped(TDateTime v) {
  // Comparisons with NaN are false, so without this test a NaN would pass both bounds below and be
  // stored.
  if (std::isnan(v)) throw EConvertError("Invalid date and time value");
  static const TDateTime lo = EncodeDate(kMinYear, 1, 1);
  static const TDateTime hi = Compose(EncodeDate(kMaxYear, 12, 31), EncodeTime(23, 59, 59, 999));
  // The day as the rtl reads it (the time rounded to milliseconds).
  const double day = std::trunc(std::nearbyint(std::clamp(v, -1e7, 1e7) * MSecsPerDay) / MSecsPerDay);
  // Days are compared, not raw values. The first day at 06:00 is lo - 0.25, numerically below lo,
  // yet it truncates to lo and is kept.
  if (day < lo) return lo;
  // The rounding matters here: a value less than half a millisecond before the end of the last day
  // counts as the next day and becomes hi, so decoding it cannot run into year 10000.
  if (day > std::trunc(hi)) return hi;
  return v;
}

QDateTime ToQt(TDateTime v) {
  const TParts p = Split(v);
  return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Min, p.Sec, p.MSec), Qt::UTC);
}

// The remainder takes the sign of v in C++, hence the second step: Wrapped(-1, 12) is (-1 + 12) %
// 12 = 11. The result lies in 0 to size - 1.
int Wrapped(int v, int size) { return ((v % size) + size) % size; }

// The two-digit year in the hundred years StrToDate reads it in.
int FullYear(int twoDigits) {
  int y, m, d;
  DecodeDate(Now(), y, m, d);
  // The window starts fifty years back. In 2030 the base is 1980: 75 first gives 1975, which is
  // below the base and becomes 2075, while 85 gives 1985 and stays.
  const int base = y - 50;
  int full = base - base % 100 + twoDigits;
  if (full < base) full += 100;
  return std::clamp(full, kMinYear, kMaxYear);
}

// ---------------------------------------------------------------------------
// The rtl's date-time pattern as the widget's display format

enum TFieldKind { fkDay, fkDayName, fkMonth, fkYear, fkHour, fkMinute, fkSecond, fkMSec, fkAmPm };

struct TField {
  TFieldKind Kind;
  // How many digits typing takes before the field is complete; 0 marks a field that takes no
  // digits, such as a day name or AM/PM.
  int Digits;
  bool Hour12 = false;
};

struct TDisplayFormat {
  QString Qt;
  // The widget's current section index is used directly as an index into this list, so both must
  // have the same length and order.
  std::vector<TField> Fields;  // in the order of the widget's sections
};

// The widget's display format for a pattern: a section for each field,
// every text quoted.
TDisplayFormat Translate(const std::string& fmt) {
  TDisplayFormat out;
  // Adds the section and its field together, which keeps Qt and Fields in step; text is added to
  // Qt alone.
  auto section = [&out](const char* qt, TField field) {
    out.Qt += QLatin1String(qt);
    out.Fields.push_back(field);
  };
  // An empty pattern is read as "c", so it still yields a format.
  for (const TDateTimeFormatPart& part : SplitDateTimeFormat(fmt.empty() ? std::string("c") : fmt, FormatSettings)) {
    const int c = part.Count;
    switch (part.Item) {
      case dfText: {
        QString text = ToQString(part.Text);
        // Inside a quoted text Qt reads two quotes as one, so o'clock goes out as 'o''clock'. A
        // single quote would end the text early and let the rest be read as sections.
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        out.Qt += QLatin1Char('\'') + text + QLatin1Char('\'');
        break;
      }
      case dfYear: section(c <= 2 ? "yy" : "yyyy", {fkYear, c <= 2 ? 2 : 4}); break;
      // Months shown by name still take two digits, so typing 1 and 2 in an MMMM field selects
      // December.
      case dfMonth: section(c == 1 ? "M" : c == 2 ? "MM" : c == 3 ? "MMM" : "MMMM", {fkMonth, 2}); break;
      case dfDay: section(c == 1 ? "d" : "dd", {fkDay, 2}); break;
      case dfDayName: section(c == 3 ? "ddd" : "dddd", {fkDayName, 0}); break;
      case dfHour:
        // A lower-case h follows the AM/PM section in Qt, while H is always 0 to 23. Hour12 is
        // kept with the field so that typing applies the same reading.
        section(part.Hour12 ? (c == 1 ? "h" : "hh") : (c == 1 ? "H" : "HH"), {fkHour, 2, part.Hour12});
        break;
      case dfMinute: section(c == 1 ? "m" : "mm", {fkMinute, 2}); break;
      case dfSecond: section(c == 1 ? "s" : "ss", {fkSecond, 2}); break;
      case dfMSec: section("zzz", {fkMSec, 3}); break;
      // Lower-case ap needs a text that starts with a and is not four characters long; every other
      // text gives AP.
      case dfAmPm:
        // Written in lower case: am/pm; otherwise AM/PM.
        section(part.Text.size() != 4 && part.Text[0] == 'a' ? "ap" : "AP", {fkAmPm, 0});
        break;
    }
  }
  return out;
}

// What the window shows: it cannot show a format without fields, so the
// kind's default (or a fixed one) stands in.
TDisplayFormat Shown(const TDateTimePicker* p) {
  const bool date = p->Kind() == dtkDate;
  TDisplayFormat f = Translate(p->EffectiveFormat());
  // A pattern of quoted text alone has no fields. The kind's setting is tried next, and the fixed
  // pattern after it, in case that setting has none either.
  if (f.Fields.empty()) f = Translate(date ? FormatSettings.ShortDateFormat : FormatSettings.LongTimeFormat);
  if (f.Fields.empty()) f = Translate(date ? "yyyy/mm/dd" : "hh:nn:ss");
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------
// The window-system side

// The picker's private members, for the widget and the calendar.
struct TDateTimePickerAccess {
  static void Step(TDateTimePicker* p, int steps) { p->StepField(steps); }
  static void ArrowPressed(TDateTimePicker* p) {
    if (p->FDropped) p->CloseUp();
    else p->DropDown();
  }
  // The value is passed on unchanged, so OnChange fires for the check mark alone.
  static void CheckClicked(TDateTimePicker* p, bool on) { p->UserChange(p->FDateTime, on); }
  static bool Locked(const TDateTimePicker* p) { return p->FieldsLocked(); }
  static void Repaired(TDateTimePicker* p) { p->UpdateWindow(); }
  static void BeforePaint(TDateTimePicker* p);
  static void PopupHidden(TDateTimePicker* p) {
    // CloseUp and TakeDay clear FDropped before they hide the window, so the Hide event they cause
    // ends here and OnCloseUp is not called twice.
    if (!p->FDropped) return;
    p->FDropped = false;
    if (p->OnCloseUp) p->OnCloseUp(p);
  }
  static void DayClicked(TDateTimePicker* p, QDate d) { p->TakeDay(d.year(), d.month(), d.day()); }
};

namespace {

// The edit of the picker: shows the fields; the picker keeps the value and
// does the stepping, so the widget's own editing is switched off.
class TPickerEdit : public QDateTimeEdit {
public:
  // The widget shares the alive flag because Qt may still send it events when the picker is gone.
  TPickerEdit(TDateTimePicker* picker, std::shared_ptr<bool> alive) : FPicker(picker), FAlive(std::move(alive)) {
    setTimeSpec(Qt::UTC);  // no daylight-saving gaps
    setLocale(QLocale::c());
    SetFullRange();
    lineEdit()->setReadOnly(true);
    // Remembered now because ShowCheck overwrites this palette entry while the fields are locked
    // and needs the first colour to restore it.
    FNormalText = lineEdit()->palette().color(QPalette::Text);
    Check = new QCheckBox(this);
    // A click on the box must not take the keyboard focus away from the fields.
    Check->setFocusPolicy(Qt::NoFocus);
    Check->hide();
  }

  QCheckBox* Check;
  // BeforePaint compares with this rather than with displayFormat(): if Qt refused a format, the
  // two would differ for good and each paint would set the window up again.
  QString Applied;  // the display format last given, taken or not

  void ShowCheck(bool show, bool checked, bool locked) {
    {
      const QSignalBlocker block(Check);
      Check->setChecked(checked);
    }
    Check->setVisible(show);
    // The fields move right by the width of the box plus 2 pixels, or back to the edge when the
    // box is hidden.
    lineEdit()->setTextMargins(show ? Check->sizeHint().width() + 2 : 0, 0, 0, 0);
    QPalette pal = lineEdit()->palette();
    pal.setColor(QPalette::Text, locked ? pal.color(QPalette::Disabled, QPalette::Text) : FNormalText);
    lineEdit()->setPalette(pal);
    PlaceCheck();
  }

  // The same limits as in Clamped, so that the widget can show any value the picker holds.
  void SetFullRange() {
    setDateTimeRange(QDateTime(QDate(kMinYear, 1, 1), QTime(0, 0), Qt::UTC),
                     QDateTime(QDate(kMaxYear, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
  }

  // With a calendar pop-up the widget draws itself as an editable combo box, so the arrow is found
  // by asking the style about the same kind of control.
  QRect ArrowRect() const {
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
  }

  // The spin buttons and the mouse wheel end up here. The widget's own stepping is replaced, so
  // the value changes in the picker first and comes back through UpdateWindow.
  void stepBy(int steps) override {
    if (*FAlive) GuardEvent(FPicker, [&] { TDateTimePickerAccess::Step(FPicker, steps); });
  }

protected:
  // Both directions stay enabled even at the ends of the range, because most fields wrap round
  // instead of stopping.
  StepEnabled stepEnabled() const override {
    return *FAlive && !TDateTimePickerAccess::Locked(FPicker) ? StepUpEnabled | StepDownEnabled : StepNone;
  }
  // Tab leaves the picker instead of walking its fields.
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
  // The arrow opens the picker's calendar; the widget's own never shows.
  void mousePressEvent(QMouseEvent* e) override {
    if (calendarPopup() && e->button() == Qt::LeftButton && ArrowRect().contains(e->position().toPoint())) {
      e->accept();
      if (*FAlive) GuardEvent(FPicker, [this] { TDateTimePickerAccess::ArrowPressed(FPicker); });
      return;
    }
    // Goes past QDateTimeEdit on purpose: its handler would open the widget's own calendar.
    QAbstractSpinBox::mousePressEvent(e);
  }
  void paintEvent(QPaintEvent* e) override {
    // Done before the base class paints, so that a format changed in the meantime already shows in
    // this paint.
    if (*FAlive) GuardEvent(FPicker, [this] { TDateTimePickerAccess::BeforePaint(FPicker); });
    QDateTimeEdit::paintEvent(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QDateTimeEdit::resizeEvent(e);
    PlaceCheck();
  }

private:
  void PlaceCheck() {
    const QSize s = Check->sizeHint();
    Check->setGeometry(3, (height() - s.height()) / 2, s.width(), s.height());
    // The line edit covers the same area and would otherwise hide the box.
    Check->raise();
  }

  // Not owned, and used only after *FAlive has been tested.
  TDateTimePicker* FPicker;
  std::shared_ptr<bool> FAlive;
  QColor FNormalText;
};

// Null while the picker has no window, or when its widget is of another class; callers must test
// for it.
TPickerEdit* EditOf(const TWinControl* c) {
  return c->Impl() ? dynamic_cast<TPickerEdit*>(c->Impl()->Widget.data()) : nullptr;
}

// Sends the keys typed in the calendar through the picker's message path,
// as if typed there, and reports the calendar closing by itself.
class TPopupFilter : public QObject {
public:
  TPopupFilter(TDateTimePicker* picker, QObject* parent) : QObject(parent), Picker(picker) {}
  // Set to null when the pop-up is destroyed, which can happen before Qt has finished with the
  // calendar and this filter.
  TDateTimePicker* Picker;
  int InEvent = 0;  // a handler may free the picker, and with it the calendar

  // Runs f for the picker, counted as inside the calendar's events.
  template <class F>
  void Call(F f) {
    ++InEvent;
    GuardEvent(Picker, f);
    // Still valid if f freed the picker: with InEvent above zero the pop-up's destructor leaves
    // the window, which owns this filter, to deleteLater.
    --InEvent;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // With the picker gone, keys are swallowed so the dying calendar does not act on them; other
    // events take their course.
    if (!Picker) return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        TWinControlImpl* impl = Picker->Impl();
        QWidget* target = impl->Focus ? impl->Focus : impl->Widget.data();
        if (target) Call([target, event] { QApplication::sendEvent(target, event); });
        // The calendar never handles a key itself. The key reaches WMKeyDown, which sends it to
        // CalendarKey while FDropped is set.
        return true;
      }
      case QEvent::Hide:
        // The filter also sits on the calendar and its views; only hiding the window itself, the
        // filter's parent, means that the calendar has closed.
        if (watched == parent()) Call([this] { TDateTimePickerAccess::PopupHidden(Picker); });
        return false;
      default: return false;
    }
  }
};

// Keeps the picker's window from hearing of the focus a pop-up (its calendar,
// a menu) takes for a moment: the class library sees no focus change there.
class TPopupFocusFilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
      // Calling event() directly skips the other filters on the widget. Returning true then stops
      // the normal delivery, which would handle the event a second time.
      static_cast<QObject*>(watched)->event(event);  // the widget's own handling, past the bridge
      return true;
    }
    return false;
  }
};

}  // namespace

// Defined in this file alone, so its file-local members are safe; GCC 12
// takes a unit of a batched build for a header and would warn of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
struct TDateTimePickerPopup {
  // These pointers turn null if Qt deletes the window first; DropDown then builds a new one.
  QPointer<QWidget> Window;
  QPointer<QCalendarWidget> Calendar;
  QPointer<TPopupFilter> Filter;

  ~TDateTimePickerPopup() {
    const bool inEvent = Filter && Filter->InEvent > 0;
    // Cleared before the window is hidden or deleted, so the Hide event that follows does not call
    // into a picker being destroyed.
    if (Filter) Filter->Picker = nullptr;
    if (!Window) return;
    if (inEvent) {
      // Freed from inside the calendar's own event: Qt still needs it.
      Window->hide();
      Window->deleteLater();
    } else {
      delete Window.data();
    }
  }
};
#pragma GCC diagnostic pop

// Painting is where a change of FormatSettings is noticed, as no setter runs for it. Once Applied
// matches again, later paints do nothing here.
void TDateTimePickerAccess::BeforePaint(TDateTimePicker* p) {
  // The layer's formats may have changed since the window was set up.
  if (TPickerEdit* w = EditOf(p); w && w->Applied != Shown(p).Qt) {
    p->UpdateWindow();
    p->SyncText();
  }
}

// ---------------------------------------------------------------------------
// TDateTimePicker

ZV_CLASS_IMPL(TDateTimePicker, TWinControl)

void TDateTimePicker::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& kinds = EnumNamesOf<TDateTimeKind>();
  const TEnumInfo& modes = EnumNamesOf<TDTDateMode>();
  c.Enum<TDateTimePicker>("Kind", kinds, &TDateTimePicker::Kind, &TDateTimePicker::SetKind, dtkDate);
  c.Enum<TDateTimePicker>("DateMode", modes, &TDateTimePicker::DateMode, &TDateTimePicker::SetDateMode, dmComboBox);
  // Date and Time are two views of one stored value. Each setter keeps the other part, so they can
  // be set in either order.
  c.Float<TDateTimePicker>("Date", ftDateTime, &TDateTimePicker::Date, &TDateTimePicker::SetDate);
  c.Float<TDateTimePicker>("Time", ftDateTime, &TDateTimePicker::Time, &TDateTimePicker::SetTime);
  c.Boolean<TDateTimePicker>("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox, false);
  c.Boolean<TDateTimePicker>("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked, true);
  c.String<TDateTimePicker>(
      "Format", [](TDateTimePicker* o) { return o->Format(); }, &TDateTimePicker::SetFormat, std::string());
  // The reading side of the event entries only tells whether a handler is set; it does not hand
  // the handler out.
  c.Method<TDateTimePicker, TNotifyEvent>(
      "OnChange", [](TDateTimePicker* o) { return static_cast<bool>(o->OnChange); },
      [](TDateTimePicker* o, TNotifyEvent e) { o->OnChange = std::move(e); });
  c.Method<TDateTimePicker, TNotifyEvent>(
      "OnDropDown", [](TDateTimePicker* o) { return static_cast<bool>(o->OnDropDown); },
      [](TDateTimePicker* o, TNotifyEvent e) { o->OnDropDown = std::move(e); });
  c.Method<TDateTimePicker, TNotifyEvent>(
      "OnCloseUp", [](TDateTimePicker* o) { return static_cast<bool>(o->OnCloseUp); },
      [](TDateTimePicker* o, TNotifyEvent e) { o->OnCloseUp = std::move(e); });
}

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  // The caption is the shown value, never stored.
  FControlStyle = {csClickEvents, csDoubleClicks};
  FWidth = 186;
  FHeight = 21;
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  FDateTime = Clamped(Now());
  // Gives SyncText a starting point, so the first comparison does not report a change that never
  // happened.
  FText = Text();
}

TDateTimePicker::~TDateTimePicker() {
  Destroying();
  // The calendar goes first, while the picker is still whole; its destructor cuts the filter's
  // link back to the picker.
  FPopup.reset();
  DestroyHandle();
}

void TDateTimePicker::CreateWnd() {
  auto* w = new TPickerEdit(this, Impl()->Alive);
  AttachWidget(this, w);
  // Qt asks the filter installed last first, so this one, added after AttachWidget, can hold back
  // pop-up focus events before a filter installed there sees them.
  w->installEventFilter(new TPopupFocusFilter(w));
  std::shared_ptr<bool> alive = Impl()->Alive;
  // The widget never changes the value by itself; should it, the picker's
  // value is put back.
  QObject::connect(w, &QDateTimeEdit::dateTimeChanged, [this, alive] {
    // Ends in UpdateWindow, which blocks the widget's signals while it works, so putting the value
    // back does not trigger this again.
    if (*alive) GuardEvent(this, [this] { TDateTimePickerAccess::Repaired(this); });
  });
  // The clicked signal comes from the user only; setChecked in ShowCheck does not send it, so
  // SetChecked causes no OnChange by this way.
  QObject::connect(w->Check, &QCheckBox::clicked, [this, alive](bool on) {
    if (*alive) GuardEvent(this, [this, on] { TDateTimePickerAccess::CheckClicked(this, on); });
  });
  UpdateWindow();
}

std::string TDateTimePicker::EffectiveFormat() const {
  if (!FFormat.empty()) return FFormat;
  return FKind == dtkDate ? FormatSettings.ShortDateFormat : FormatSettings.LongTimeFormat;
}

std::string TDateTimePicker::Text() const { return FormatDateTime(EffectiveFormat(), FDateTime); }

std::string TDateTimePicker::WindowText() const {
  TPickerEdit* w = EditOf(this);
  return w ? FromQString(w->text()) : std::string();
}

void TDateTimePicker::SyncText() {
  const std::string t = Text();
  if (t == FText) return;
  // Stored before the message goes out, so a handler that leads back here finds the texts equal
  // and the call ends.
  FText = t;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TDateTimePicker::SetText(const std::string& v) {
  // Only the part that belongs to the kind is replaced: text for a date keeps the time of day, and
  // text for a time keeps the date.
  if (FKind == dtkDate) SetDate(StrToDate(v));
  else SetTime(StrToTime(v));
}

// Brings the widget in line with the picker's state and never the other way round. Setters call it
// after storing the new state; without a window it does nothing, and CreateWnd catches up later.
void TDateTimePicker::UpdateWindow() {
  TPickerEdit* w = EditOf(this);
  if (!w) return;
  const QSignalBlocker block(w);
  // Setting the format or the value can move the caret, so the current field is noted here and put
  // back below.
  const int field = w->currentSectionIndex();
  w->setCalendarPopup(FKind == dtkDate && FDateMode == dmComboBox);
  const QString format = Shown(this).Qt;
  if (w->Applied != format) {
    w->Applied = format;
    w->setDisplayFormat(format);
    w->SetFullRange();  // a format without a date pins the widget's dates to the day shown
  }
  w->setDateTime(ToQt(FDateTime));
  // The new format may have fewer fields than the old one. The test for zero is needed because
  // std::clamp must not get an upper bound below its lower one.
  if (w->sectionCount() > 0) w->setCurrentSectionIndex(std::clamp(field, 0, w->sectionCount() - 1));
  w->ShowCheck(FShowCheckbox, FChecked, FieldsLocked());
}

void TDateTimePicker::SetKind(TDateTimeKind v) {
  if (v == FKind) return;
  // A time has no calendar, so an open one is closed, with its OnCloseUp, before the kind changes.
  if (v != dtkDate) CloseUp();
  FKind = v;
  // Digits typed for a field of the old format must not be continued in the new one.
  FTyped.clear();
  UpdateWindow();
  SyncText();
}

void TDateTimePicker::SetDateMode(TDTDateMode v) {
  if (v == FDateMode) return;
  if (v != dmComboBox) CloseUp();
  FDateMode = v;
  UpdateWindow();
}

// Clamped runs first, so a NaN raises before any state has changed. OnChange is not fired here;
// that is left to UserChange.
void TDateTimePicker::SetDateTime(TDateTime v) {
  FDateTime = Clamped(v);
  FTyped.clear();
  UpdateWindow();
  SyncText();
}

TDateTime TDateTimePicker::Date() const { return DatePart(FDateTime); }

// Takes only the day of v. Compose is needed because the sign of the time part depends on the day:
// moving 3.25 to day -2 gives -2.25, still 06:00.
void TDateTimePicker::SetDate(TDateTime v) { SetDateTime(Compose(DatePart(Clamped(v)), TimePart(FDateTime))); }

TDateTime TDateTimePicker::Time() const { return TimePart(FDateTime); }

void TDateTimePicker::SetTime(TDateTime v) { SetDateTime(Compose(DatePart(FDateTime), TimePart(Clamped(v)))); }

void TDateTimePicker::SetShowCheckbox(bool v) {
  if (v == FShowCheckbox) return;
  FShowCheckbox = v;
  UpdateWindow();
}

void TDateTimePicker::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  UpdateWindow();
}

void TDateTimePicker::SetFormat(const std::string& v) {
  if (v == FFormat) return;
  FFormat = v;
  FTyped.clear();
  UpdateWindow();
  SyncText();
}

void TDateTimePicker::Change() {
  if (OnChange) OnChange(this);
}

void TDateTimePicker::UserChange(TDateTime Value, bool CheckedAfter) {
  Value = Clamped(Value);
  // Compared before the fields are overwritten. The comparison uses the clamped value, so a step
  // against the limit of the range is no change.
  const bool changed = Value != FDateTime || CheckedAfter != FChecked;
  FDateTime = Value;
  FChecked = CheckedAfter;
  UpdateWindow();
  SyncText();
  // Reported after the window and the text are up to date, so a handler sees all three in
  // agreement.
  if (changed) Change();
}

// ---- fields

namespace {

// The field under the caret; nil when the format shows none.
const TField* CurrentField(const TWinControl* picker, const TDisplayFormat& f, int* index = nullptr) {
  TPickerEdit* w = EditOf(picker);
  if (!w || f.Fields.empty()) return nullptr;
  const int i = std::clamp(w->currentSectionIndex(), 0, static_cast<int>(f.Fields.size()) - 1);
  if (index) *index = i;
  // Points into f.Fields, so the caller must keep its TDisplayFormat alive while using the field;
  // passing a temporary would leave it dangling.
  return &At(f.Fields, i);
}

// Sets one field; false when the value does not fit it.
bool SetField(TParts& p, const TField& field, int v) {
  switch (field.Kind) {
    case fkDay:
      // Checked against the current month and year: 31 is refused in April. A refused value leaves
      // p untouched in every branch.
      if (v < 1 || v > DaysInAMonth(p.Year, p.Month)) return false;
      p.Day = v;
      return true;
    case fkMonth:
      if (v < 1 || v > 12) return false;
      p.Month = v;
      // Month and year leave the switch instead of returning, to reach the day adjustment at the
      // end.
      break;
    case fkYear:
      if (field.Digits == 2) v = FullYear(v);
      if (v < kMinYear || v > kMaxYear) return false;
      p.Year = v;
      break;
    case fkHour:
      if (field.Hour12) {
        if (v < 1 || v > 12) return false;
        // The half of the day is kept. Typing 12 gives 0 at 09:00 but 12 at 15:00, and typing 3 at
        // 15:00 stays 15.
        v = v % 12 + (p.Hour >= 12 ? 12 : 0);
      }
      if (v > 23) return false;
      p.Hour = v;
      return true;
    case fkMinute:
    case fkSecond:
      if (v > 59) return false;
      (field.Kind == fkMinute ? p.Min : p.Sec) = v;
      return true;
    case fkMSec:
      if (v > 999) return false;
      p.MSec = v;
      return true;
    default: return false;
  }
  // A shorter month pulls the day back: 31 January with month 4 becomes 30 April, and 29 February
  // in a common year becomes the 28th.
  p.Day = std::min(p.Day, DaysInAMonth(p.Year, p.Month));
  return true;
}

// The largest value a field takes (for knowing when typing in it is done).
int FieldMax(const TParts& p, const TField& field) {
  switch (field.Kind) {
    case fkDay: return DaysInAMonth(p.Year, p.Month);
    case fkMonth: return 12;
    case fkYear: return field.Digits == 2 ? 99 : kMaxYear;
    case fkHour: return field.Hour12 ? 12 : 23;
    case fkMinute:
    case fkSecond: return 59;
    case fkMSec: return 999;
    default: return 0;
  }
}

}  // namespace

void TDateTimePicker::StepField(int Steps) {
  // The current field is known only to the widget, so the window must exist first.
  HandleNeeded();
  const TDisplayFormat f = Shown(this);
  const TField* field = CurrentField(this, f);
  if (!field || FieldsLocked() || Steps == 0) return;
  FTyped.clear();
  TParts p = Split(FDateTime);
  switch (field->Kind) {
    case fkDay:
    // The day wraps within its month and leaves month and year alone: one step up from 31 January
    // is Wrapped(31, 31) + 1 = 1 January. The day name steps the same day.
    case fkDayName: p.Day = Wrapped(p.Day - 1 + Steps, DaysInAMonth(p.Year, p.Month)) + 1; break;
    case fkMonth:
      p.Month = Wrapped(p.Month - 1 + Steps, 12) + 1;
      p.Day = std::min(p.Day, DaysInAMonth(p.Year, p.Month));
      break;
    case fkYear:
      // Years stop at the limits instead of wrapping.
      p.Year = std::clamp(p.Year + Steps, kMinYear, kMaxYear);
      p.Day = std::min(p.Day, DaysInAMonth(p.Year, p.Month));
      break;
    // Counted over 24 hours even in a 12-hour format, so stepping past 11 also switches AM and PM.
    case fkHour: p.Hour = Wrapped(p.Hour + Steps, 24); break;
    case fkMinute: p.Min = Wrapped(p.Min + Steps, 60); break;
    case fkSecond: p.Sec = Wrapped(p.Sec + Steps, 60); break;
    case fkMSec: p.MSec = Wrapped(p.MSec + Steps, 1000); break;
    case fkAmPm:
      // An even number of steps ends in the same half of the day.
      if (Steps % 2 != 0) p.Hour = (p.Hour + 12) % 24;
      break;
  }
  UserChange(DatetimepickerJoin(p), FChecked);
}

void TDateTimePicker::MoveField(int Index) {
  HandleNeeded();
  FTyped.clear();
  TPickerEdit* w = EditOf(this);
  if (!w || w->sectionCount() == 0) return;
  // Moving stops at the first and last field, so callers may pass an index one too low or too
  // high.
  w->setCurrentSectionIndex(std::clamp(Index, 0, w->sectionCount() - 1));
  w->setSelectedSection(w->currentSection());
}

void TDateTimePicker::TypeDigit(int Digit) {
  HandleNeeded();
  const TDisplayFormat f = Shown(this);
  int index = 0;
  const TField* field = CurrentField(this, f, &index);
  if (!field || FieldsLocked() || field->Digits == 0) return;
  if (index != FTypedField) FTyped.clear();  // the caret went elsewhere
  FTypedField = index;
  TParts p = Split(FDateTime);
  const int max = FieldMax(p, *field);
  // A digit that cannot follow the ones typed starts the field again.
  std::string typed = FTyped + static_cast<char>('0' + Digit);
  // In a month of 31 days, 3 followed by 5 makes 35, which is too large, so the field starts again
  // with 5.
  if (std::stoi(typed) > max && field->Digits != 4) typed = std::string(1, static_cast<char>('0' + Digit));
  const int v = std::stoi(typed);
  // The field is also complete when no further digit could fit. For a day, 4 is complete at once
  // because 40 > 31, while 3 waits because 30 is not.
  const bool full = static_cast<int>(typed.size()) >= field->Digits || v * 10 > max;
  // Years are taken once all their digits are there.
  if (field->Kind != fkYear || full) SetField(p, *field, v);
  UserChange(DatetimepickerJoin(p), FChecked);
  // MoveField also clears FTyped, so the next field starts empty. On the last field the caret
  // stays where it is.
  if (full) MoveField(index + 1);
  else FTyped = typed;
}

void TDateTimePicker::TypeLetter(char Ch) {
  HandleNeeded();
  const TDisplayFormat f = Shown(this);
  int index = 0;
  const TField* field = CurrentField(this, f, &index);
  if (!field) return;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
  if (field->Kind == fkAmPm && (up == 'A' || up == 'P')) {
    if (FieldsLocked()) return;
    TParts p = Split(FDateTime);
    // Only the half of the day changes: P turns 09 into 21, and A turns 12 into 0.
    p.Hour = p.Hour % 12 + (up == 'P' ? 12 : 0);
    UserChange(DatetimepickerJoin(p), FChecked);
  } else if (!(up >= 'A' && up <= 'Z')) {
    MoveField(index + 1);  // a separator ends the field
  }
}

// ---- the calendar

bool TDateTimePicker::CanDropDown() const {
  return FKind == dtkDate && FDateMode == dmComboBox && Showing() && Enabled();
}

void TDateTimePicker::DropDown() {
  if (FDropped || !CanDropDown()) return;
  HandleNeeded();
  TPickerEdit* w = EditOf(this);
  if (!w) return;
  // Built on first use and kept for later openings; CloseUp only hides it.
  if (!FPopup) FPopup = std::make_unique<TDateTimePickerPopup>();
  if (!FPopup->Window) {
    auto* win = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    // A click outside closes the calendar without reaching the window under it.
    win->setAttribute(Qt::WA_NoMouseReplay);
    auto* layout = new QVBoxLayout(win);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cal = new QCalendarWidget(win);
    cal->setLocale(QLocale::c());
    cal->setDateRange(QDate(kMinYear, 1, 1), QDate(kMaxYear, 12, 31));
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(cal);
    auto* filter = new TPopupFilter(this, win);
    win->installEventFilter(filter);
    cal->installEventFilter(filter);
    // The keyboard focus inside a QCalendarWidget lies on its inner view, so keys would be missed
    // with the filter on the calendar alone.
    for (QAbstractItemView* view : cal->findChildren<QAbstractItemView*>()) view->installEventFilter(filter);
    // The filter is the context of the connection and a child of the window, so the connection
    // ends with them. Going through Call lets an OnChange handler free the picker during the
    // click.
    QObject::connect(cal, &QCalendarWidget::clicked, filter, [filter](QDate d) {
      if (filter->Picker) filter->Call([filter, d] { TDateTimePickerAccess::DayClicked(filter->Picker, d); });
    });
    FPopup->Window = win;
    FPopup->Calendar = cal;
    FPopup->Filter = filter;
  }
  FPopup->Calendar->setSelectedDate(ToQt(FDateTime).date());
  if (OnDropDown) OnDropDown(this);
  // The OnDropDown handler may have opened the calendar itself, or hidden, disabled or
  // reconfigured the picker, so the conditions are tested again.
  if (FDropped || !CanDropDown() || !FPopup || !FPopup->Window) return;
  QWidget* win = FPopup->Window;
  // The size is needed now, before the window is shown, to work out its position.
  win->adjustSize();
  // Below the picker, or above it when the screen ends first.
  QPoint at = w->mapToGlobal(QPoint(0, w->height()));
  if (const QScreen* screen = w->screen()) {
    const QRect avail = screen->availableGeometry();
    // Moves above only if there is room there. With the picker's lower edge at 1000, its height
    // 21, a calendar of 200 and a screen from 0 to 1079, 1200 is too low and the calendar goes to
    // 779.
    if (at.y() + win->height() > avail.bottom() && at.y() - w->height() - win->height() >= avail.top())
      at.setY(at.y() - w->height() - win->height());
    // The inner max keeps the upper bound from falling below the lower one when the calendar is
    // wider than the screen.
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - win->width())));
  }
  win->move(at);
  // Set before show, so that keys and a Hide event arriving from then on are treated as those of
  // an open calendar.
  FDropped = true;
  win->show();
  // This is the reason TPopupFocusFilter looks for; an ordinary focus loss would reach WMKillFocus
  // and close the calendar again.
  FPopup->Calendar->setFocus(Qt::PopupFocusReason);
}

// Closes without taking the day selected in the calendar; only TakeDay changes the value.
void TDateTimePicker::CloseUp() {
  if (!FDropped) return;
  FDropped = false;
  if (FPopup && FPopup->Window) FPopup->Window->hide();
  if (OnCloseUp) OnCloseUp(this);
}

void TDateTimePicker::TakeDay(int Year, int Month, int Day) {
  if (!FDropped) return;
  FDropped = false;
  if (FPopup && FPopup->Window) FPopup->Window->hide();
  // The time of day is kept; only the three date parts are replaced.
  TParts p = Split(FDateTime);
  p.Year = Year;
  p.Month = Month;
  p.Day = Day;
  // Picking a day also ticks the check mark, so OnChange fires even for the same day if the mark
  // was off. It comes before OnCloseUp.
  UserChange(DatetimepickerJoin(p), true);
  if (OnCloseUp) OnCloseUp(this);
}

bool TDateTimePicker::CalendarKey(uint16_t Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  if (Key == VK_ESCAPE || (Key == VK_F4 && !alt) || (alt && (Key == VK_UP || Key == VK_DOWN))) {
    CloseUp();
    return true;
  }
  QCalendarWidget* cal = FPopup ? FPopup->Calendar.data() : nullptr;
  if (!cal) return false;
  const QDate d = cal->selectedDate();
  QDate to;
  switch (Key) {
    case VK_RETURN: TakeDay(d.year(), d.month(), d.day()); return true;
    case VK_LEFT: to = d.addDays(-1); break;
    case VK_RIGHT: to = d.addDays(1); break;
    case VK_UP: to = d.addDays(-7); break;
    case VK_DOWN: to = d.addDays(7); break;
    // Qt shortens the day where needed: a month back from 31 March is the last day of February.
    case VK_PRIOR: to = Shift.Contains(ssCtrl) ? d.addYears(-1) : d.addMonths(-1); break;
    case VK_NEXT: to = Shift.Contains(ssCtrl) ? d.addYears(1) : d.addMonths(1); break;
    case VK_HOME: to = QDate(d.year(), d.month(), 1); break;
    case VK_END: to = QDate(d.year(), d.month(), d.daysInMonth()); break;
    default: return false;
  }
  // Moves only the selection in the calendar. The picker's value stays until Return or a click, so
  // Escape leaves it as it was.
  if (to.isValid()) cal->setSelectedDate(to);
  return true;
}

// ---- messages

bool TDateTimePicker::PickerKey(uint16_t Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  TPickerEdit* w = EditOf(this);
  switch (Key) {
    case VK_F4:
    case VK_UP:
    case VK_DOWN:
      // F4 alone, or Alt with an arrow, opens the calendar. The key counts as handled even if
      // DropDown refuses, so Alt+Down never steps a field.
      if (Key == VK_F4 ? !alt : alt) {
        DropDown();
        return true;
      }
      // Alt+F4 is left to the default handling.
      if (Key == VK_F4) return false;
      StepField(Key == VK_UP ? 1 : -1);
      return true;
    case VK_LEFT:
    case VK_RIGHT: MoveField(w ? w->currentSectionIndex() + (Key == VK_LEFT ? -1 : 1) : 0); return true;
    case VK_HOME:
    case VK_END: MoveField(Key == VK_HOME || !w ? 0 : w->sectionCount() - 1); return true;
    // Nothing to page through; the window would step by ten.
    case VK_PRIOR:
    case VK_NEXT:
    case VK_BACK:
    // Counts as handled, so the widget does not act on it; the value stays and only the digits
    // typed so far are forgotten.
    case VK_DELETE: FTyped.clear(); return true;
    default: return false;
  }
}

void TDateTimePicker::WMKeyDown(TMessage& M) {
  // The key handlers come first and may use up the key.
  if (DoKeyDown(M)) return;
  const auto key = static_cast<uint16_t>(M.WParam);
  TShiftState shift = KeyDataToShiftState(M.LParam);
  if (M.Msg == WM_SYSKEYDOWN) shift.Include(ssAlt);
  if (FDropped ? CalendarKey(key, shift) : PickerKey(key, shift)) return;
  // Reached with the calendar open too, since CalendarKey does not take Tab; it must be closed
  // before the focus moves on.
  if (key == VK_TAB) CloseUp();
  DefaultHandler(M);
}

void TDateTimePicker::WMChar(TMessage& M) {
  if (DoKeyPress(M)) return;
  const auto ch = static_cast<unsigned>(M.WParam & 0xFF);
  // Control characters go to the default handling. Of the rest, a space switches the check mark
  // only when the box is shown; otherwise TypeLetter takes it as a separator.
  if (ch < 32 || ch >= 127) DefaultHandler(M);
  else if (FDropped) return;  // the calendar takes no characters
  else if (ch >= '0' && ch <= '9') TypeDigit(static_cast<int>(ch - '0'));
  else if (ch == ' ' && FShowCheckbox) UserChange(FDateTime, !FChecked);
  else TypeLetter(static_cast<char>(ch));
}

void TDateTimePicker::WMKillFocus(TMessage& M) {
  FTyped.clear();
  CloseUp();
  TWinControl::WMKillFocus(M);
}

// The focus may move on by code while the calendar holds the keyboard.
void TDateTimePicker::CMExit(TMessage& M) {
  CloseUp();
  TWinControl::CMExit(M);
}

// Asks for arrows and characters, so that a dialog does not use the arrows to change controls. Tab
// is not asked for and still leaves the picker.
void TDateTimePicker::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// FNCCanvas is set only while PaintOverlay runs. Asking for an update during that call would lead
// to another paint, and so on without end.
void TDateTimePicker::WMNCPaint(TMessage& M) {
  // From code: the frame is painted again, and with it this message.
  if (!FNCCanvas && HandleAllocated()) Impl()->Widget->update();
  DefaultHandler(M);
}

void TDateTimePicker::CMEnabledChanged(TMessage& M) {
  if (!Enabled()) CloseUp();
  TWinControl::CMEnabledChanged(M);
}

void TDateTimePicker::CMVisibleChanged(TMessage& M) {
  if (!Visible()) CloseUp();
  TWinControl::CMVisibleChanged(M);
}

void TDateTimePicker::PaintOverlay(TCanvas* Canvas) {
  // The destructor clears the slot even if a handler throws, so a later WM_NCPAINT does not find a
  // canvas that is no longer valid.
  struct TRestore {
    TCanvas*& Slot;
    ~TRestore() { Slot = nullptr; }
  } restore{FNCCanvas};
  FNCCanvas = Canvas;
  Perform(WM_NCPAINT, 1, 0);
}

void TDateTimePicker::Dispatch(TMessage& M) {
  if (M.Msg == WM_NCPAINT) {
    WMNCPaint(M);
    return;
  }
  TWinControl::Dispatch(M);
}
