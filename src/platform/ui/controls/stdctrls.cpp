// The standard controls: push button, check box, edit, combo box and label.
#include "platform/ui/controls/stdctrls.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "platform/rtl/brkapart.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/qt/qt_edit.h"
#include "platform/ui/qt/qt_ui.h"

namespace {
// Wraps Qt widgets as the standard controls, plus a label that paints itself. The windowed
// controls keep their state in their own fields, so it can be set before a window exists;
// CreateWnd builds the widget from those fields, and setters pass later changes on when there is
// one. User actions come back through Qt signals, which check a shared alive flag and run inside
// GuardEvent. The edit and the combo box raise FSyncing while they write to their widget, so that
// the signals this causes are not taken for typing.
template <class W>
W* StdctrlsWidgetOf(const TWinControl* c) {
  return c->Impl() ? qobject_cast<W*>(c->Impl()->Widget.data()) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// TButton

ZV_CLASS_IMPL(TButton, TWinControl)

void TButton::DeclareProperties(TClassInfo& c) {
  c.Integer<TButton>("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0);
  c.Boolean<TButton>("Default", &TButton::Default, &TButton::SetDefault, false);
  c.Boolean<TButton>("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  // Default sizes in pixels of a control dropped on a form, before it is
  // given its own (75 x 25 for a button).
  FWidth = 75;
  FHeight = 25;
  FTabStop = true;
}

void TButton::CreateWnd() {
  auto* b = new QPushButton(ToQString(FText));
  b->setDefault(FDefault);
  b->setFocusPolicy(Qt::StrongFocus);
  AttachWidget(this, b);
  // The flag is shared by value, so the handler can still read it when the button is gone; the
  // button itself is used only while the flag is true.
  std::shared_ptr<bool> alive = Impl()->Alive;
  QObject::connect(b, &QPushButton::clicked, [this, alive] {
    if (*alive) GuardEvent(this, [this] { Click(); });
  });
}

void TButton::Click() {
  // The form gets its result before the inherited Click, so code run there sees it and can still
  // change it.
  if (FModalResult != mrNone)
    if (TCustomForm* f = GetParentForm()) f->SetModalResult(FModalResult);
  TWinControl::Click();
}

void TButton::SetDefault(bool v) {
  FDefault = v;
  if (auto* b = StdctrlsWidgetOf<QPushButton>(this)) b->setDefault(v);
}

void TButton::WMGetDlgCode(TMessage& M) {
  M.Result = DLGC_BUTTON | (FDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::CMTextChanged(TMessage& M) {
  if (auto* b = StdctrlsWidgetOf<QPushButton>(this)) b->setText(ToQString(FText));
  TWinControl::CMTextChanged(M);
}

// ---------------------------------------------------------------------------
// TCheckBox

ZV_CLASS_IMPL(TCheckBox, TWinControl)

void TCheckBox::DeclareProperties(TClassInfo& c) {
  c.Boolean<TCheckBox>("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false);
  c.Boolean<TCheckBox>("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  FWidth = 97;
  FHeight = 17;
  FTabStop = true;
}

struct TCheckBoxAccess {
  // Takes over a state the user gave the widget. An equal state is dropped, so Click runs once per
  // real change.
  static void FromWidget(TCheckBox* c, int qtState) {
    const TCheckBoxState s = qtState == Qt::Checked            ? cbChecked
                             : qtState == Qt::PartiallyChecked ? cbGrayed
                                                               : cbUnchecked;
    if (s == c->FState) return;
    c->FState = s;
    c->Click();
  }
};

void TCheckBox::CreateWnd() {
  auto* b = new QCheckBox(ToQString(FText));
  b->setTristate(FAllowGrayed);
  b->setCheckState(FState == cbChecked ? Qt::Checked : FState == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  AttachWidget(this, b);
  std::shared_ptr<bool> alive = Impl()->Alive;
  QObject::connect(b, &QCheckBox::stateChanged, [this, alive](int s) {
    if (*alive) GuardEvent(this, [this, s] { TCheckBoxAccess::FromWidget(this, s); });
  });
}

void TCheckBox::SetState(TCheckBoxState v) {
  if (v == FState) return;
  FState = v;
  if (auto* b = StdctrlsWidgetOf<QCheckBox>(this)) {
    // The widget's signal is held back, since Click is called below for a change made from code,
    // except while the control is loading.
    const QSignalBlocker block(b);
    b->setCheckState(v == cbChecked ? Qt::Checked : v == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  }
  if (!FComponentState.Contains(csLoading)) Click();
}

void TCheckBox::SetAllowGrayed(bool v) {
  FAllowGrayed = v;
  if (auto* b = StdctrlsWidgetOf<QCheckBox>(this)) b->setTristate(v);
}

void TCheckBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_BUTTON; }

void TCheckBox::CMTextChanged(TMessage& M) {
  if (auto* b = StdctrlsWidgetOf<QCheckBox>(this)) b->setText(ToQString(FText));
  TWinControl::CMTextChanged(M);
}

// ---------------------------------------------------------------------------
// TEdit

ZV_CLASS_IMPL(TEdit, TWinControl)

void TEdit::DeclareProperties(TClassInfo& c) {
  c.String<TEdit>(
      "Text", [](TEdit* o) { return o->Text(); }, &TEdit::SetText);
  c.Integer<TEdit>("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0);
  c.Boolean<TEdit>("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false);
  c.Char<TEdit>("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar, 0);
  c.Method<TEdit, TNotifyEvent>(
      "OnChange", [](TEdit* o) { return static_cast<bool>(o->OnChange); },
      [](TEdit* o, TNotifyEvent e) { o->OnChange = std::move(e); });
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  FControlStyle.Exclude(csSetCaption);
  FWidth = 121;
  FHeight = 21;
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
}

namespace {
// Goes through QString because the text is UTF-8, where letters outside ASCII take several bytes
// and cannot be converted byte by byte.
std::string ApplyCharCase(std::string t, TEditCharCase c) {
  if (c == ecUpperCase) return FromQString(ToQString(t).toUpper());
  if (c == ecLowerCase) return FromQString(ToQString(t).toLower());
  return t;
}
}  // namespace

struct TEditAccess {
  // Takes the widget's text into FText. With ecUpperCase and AB in the box, a c typed at the end
  // arrives as ABc, is put back as ABC with the caret where it was, and Change runs once.
  // FTextTyped then makes ShownNumber answer nothing.
  static void FromWidget(TEdit* e, const std::string& shown) {
    if (e->FSyncing) return;
    const std::string typed = e->TextOfShown(shown);
    const std::string t = ApplyCharCase(typed, e->FCharCase);
    if (t != typed) {
      // Typed in the other case: the box shows the converted text.
      if (const TEditWidget w{e}) {
        const int pos = w.SelStart();
        e->FSyncing = true;
        w.SetText(e->ShownText(t));
        w.SetCaret(pos);
        e->FSyncing = false;
      }
    }
    if (t == e->FText) return;
    e->FText = t;
    e->FModified = true;
    e->FTextTyped = true;
    e->Change();
  }
};

void TEdit::CreateWnd() {
  std::shared_ptr<bool> alive;
  // A password edit takes the one-line widget even when FMultiLine is set, as QPlainTextEdit has
  // no echo mode.
  if (FMultiLine && !FPasswordChar) {
    auto* w = new TLinesEditWidget;
    w->setLineWrapMode(FWrapLines ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    AttachWidget(this, w);
    // The mouse goes to the viewport.
    w->viewport()->setMouseTracking(true);
    w->viewport()->installEventFilter(Impl()->Bridge.get());
    alive = Impl()->Alive;
    QObject::connect(w, &QPlainTextEdit::textChanged, [this, alive, w] {
      if (*alive)
        GuardEvent(this, [this, w] { TEditAccess::FromWidget(this, TEditWidget::FromWidgetText(w->toPlainText())); });
    });
  } else {
    auto* w = new QLineEdit;
    if (FPasswordChar) w->setEchoMode(QLineEdit::Password);
    AttachWidget(this, w);
    alive = Impl()->Alive;
    QObject::connect(w, &QLineEdit::textChanged, [this, alive](const QString& t) {
      if (*alive) GuardEvent(this, [this, &t] { TEditAccess::FromWidget(this, FromQString(t)); });
    });
  }
  const TEditWidget w(this);
  // The signals are already connected, so without FSyncing this first text could come back as
  // typed.
  FSyncing = true;
  w.SetText(ShownText(FText));
  FSyncing = false;
  w.SetMaxLength(FMaxLength);
  w.SetReadOnly(FReadOnly);
  w.SetFrame(FBorderStyle != bsNone);
}

void TEdit::SetMultiLine(bool v) {
  if (v == FMultiLine) return;
  FMultiLine = v;
  // The two kinds of edit are different widget classes, so the window has to be built anew.
  RecreateEditWindow();
}

void TEdit::SetWrapLines(bool v) {
  if (v == FWrapLines) return;
  FWrapLines = v;
  if (const TEditWidget w{this}; w.Lines())
    w.Lines()->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Rebuilds the widget from the fields. Selection and focus live in the old widget, so they are
// read before DestroyHandle and given back afterwards; without a window there is nothing to do, as
// CreateWnd will read the fields later.
void TEdit::RecreateEditWindow() {
  if (!HandleAllocated()) return;
  const bool focused = Focused();
  const int start = SelStart(), length = SelLength();
  DestroyHandle();
  HandleNeeded();
  // The start goes first because SetSelStart resets the length to 0.
  SetSelStart(start);
  SetSelLength(length);
  if (focused && CanFocus()) SetFocus();
}

// Runs the text through ShownText and TextOfShown again. An existing box is rewritten in any case,
// but CM_TEXTCHANGED and Change follow only when the text itself came out different.
void TEdit::RefreshShownText() {
  const std::string t = TextOfShown(ShownText(FText));
  if (const TEditWidget w{this}) {
    FSyncing = true;
    w.SetText(ShownText(t));
    FSyncing = false;
  }
  if (t == FText) return;
  FText = t;
  Perform(CM_TEXTCHANGED, 0, 0);
  if (!FComponentState.Contains(csLoading)) Change();
}

int TEdit::LineFromChar(int Pos) const { return TEditWidget(this).LineFromChar(Pos); }

int TEdit::LineCount() const { return TEditWidget(this).LineCount(); }

void TEdit::SetCharCase(TEditCharCase v) {
  if (v == FCharCase) return;
  FCharCase = v;
  SetText(FText);
}

void TEdit::SetBorderStyle(TBorderStyle v) {
  FBorderStyle = v;
  TEditWidget(this).SetFrame(v != bsNone);
}

void TEdit::SetText(const std::string& v) { StoreText(v, std::nullopt); }

// The common way in for SetText and ShowNumber. The text is put in its case, cut to FMaxLength
// when that is above 0, then passed through ShownText and TextOfShown, so FText holds what the box
// can give back.
void TEdit::StoreText(const std::string& v, std::optional<double> Number) {
  FTextTyped = false;
  std::string t = ApplyCharCase(v, FCharCase);
  if (FMaxLength > 0) t = EditPrefix(t, static_cast<size_t>(FMaxLength));
  t = TextOfShown(ShownText(t));
  // Known before the change is told: a handler may copy the number on.
  FShownNumber = Number;
  FNumberText = t;
  // Leaving here for an equal text still keeps the new number, or drops the old one when SetText
  // brought none.
  if (t == FText) return;
  FText = t;
  if (const TEditWidget w{this}) {
    FSyncing = true;
    w.SetText(ShownText(t));
    FSyncing = false;
  }
  Perform(CM_TEXTCHANGED, 0, 0);
  if (!FComponentState.Contains(csLoading)) Change();
}

void TEdit::PutBackTyped(const std::string& v) {
  SetText(v);
  // Set after SetText, which clears the flag.
  FTextTyped = true;
}

bool TEdit::EditsTextWithKey(uint16_t Key, TShiftState Shift) const {
  return ClipboardKeyOf(Key, Shift) != TClipboardKey::None;
}

void TEdit::ShowNumber(TShownNumber Value, const std::string& Text) {
  // The number alone: a writer's padding to its width is nothing the box shows, nor its Copy gives.
  StoreText(DesktopNumberText(TrimView(Text)), Value.Value);
}

std::optional<double> TEdit::ShownNumber() const {
  // The number counts only while the text is the one stored with it: typing sets the flag, and
  // RefreshShownText may change FText without it.
  if (FTextTyped || FText != FNumberText) return std::nullopt;
  return FShownNumber;
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

void TEdit::SetMaxLength(int v) {
  FMaxLength = v;
  TEditWidget(this).SetMaxLength(v);
}

void TEdit::SetReadOnly(bool v) {
  FReadOnly = v;
  TEditWidget(this).SetReadOnly(v);
}

void TEdit::SetPasswordChar(char v) {
  if (v == FPasswordChar) return;
  // Compares whether the box had lines with whether it will have them. On a multi-line edit, going
  // from 0 to * swaps the widget, while going from * to # keeps it.
  const bool wasLines = FMultiLine && !FPasswordChar;
  FPasswordChar = v;
  // A password edit has one line.
  if (FMultiLine && wasLines != !v) {
    RecreateEditWindow();
    return;
  }
  if (auto* w = StdctrlsWidgetOf<QLineEdit>(this)) w->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal);
}

// While there is a widget it holds the selection; the fields serve before that.
int TEdit::SelStart() const {
  if (const TEditWidget w{this}) return w.SelStart();
  return FSelStart;
}

void TEdit::SetSelStart(int v) {
  FSelStart = v;
  FSelLength = 0;
  TEditWidget(this).SetCaret(v);
}

int TEdit::SelLength() const {
  if (const TEditWidget w{this}) return w.SelLength();
  return FSelLength;
}

void TEdit::SetSelLength(int v) {
  FSelLength = v;
  if (const TEditWidget w{this}) w.SetSelection(SelStart(), v);
}

std::string TEdit::SelText() const {
  if (const TEditWidget w{this}) return w.SelText();
  // Before the box has a window the selection is kept here.
  if (FSelStart >= 0 && FSelStart < static_cast<int>(FText.size()))
    return FText.substr(static_cast<size_t>(FSelStart), static_cast<size_t>(FSelLength));
  return "";
}

void TEdit::SetSelText(const std::string& v) {
  // Inserting is the widget's work, so one is made first. Its change signal then takes the new
  // text into FText and fires Change, as for typing.
  HandleNeeded();
  TEditWidget(this).Insert(v);
}

void TEdit::WMChar(TMessage& M) {
  // A key typed into the box types its character itself; a character sent
  // or posted as a message (a grid handing on the key that opened it) is
  // put in here, as the window system's edit box does.
  if (Impl() && Impl()->InEvent > 0) {
    TWinControl::WMChar(M);
    return;
  }
  if (DoKeyPress(M)) return;
  const uint32_t ch = static_cast<uint32_t>(M.WParam);
  // Control characters (Backspace, Tab, Enter, Delete) are keys handled on
  // key down, never text to insert.
  if (ch < 32 || ch == 127 || FReadOnly) return;
  std::string s;
  AppendUtf8(s, ch);
  SetSelText(s);
}

void TEdit::SelectAll() {
  FSelStart = 0;
  FSelLength = static_cast<int>(FText.size());
  TEditWidget(this).SelectAll();
}

// ---------------------------------------------------------------------------
// TComboBox

std::string TComboBoxStrings::Get(int index) const {
  CheckIndex(index);
  return At(FItems, index).first;
}

void TComboBoxStrings::Put(int index, const std::string& s) {
  CheckIndex(index);
  At(FItems, index).first = s;
  FCombo->ItemsChanged();
}

TObject* TComboBoxStrings::GetObject(int index) const {
  CheckIndex(index);
  return At(FItems, index).second;
}

void TComboBoxStrings::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  // The widget shows only the strings, so an object can change without refilling it.
  At(FItems, index).second = obj;
}

int TComboBoxStrings::Add(const std::string& s) {
  int index = Count();
  if (FCombo->Sorted()) {
    // The search stops at the first greater item: a new b in a, b, b, c gets index 3.
    index = 0;
    // A sorted combo puts a new item after its equals, so items added in order
    // keep that order.
    while (index < Count() && CompareStrings(At(FItems, index).first, s) <= 0) ++index;
  }
  FItems.insert(FItems.begin() + index, {s, nullptr});
  // The selected item stays selected when an item is put before it.
  if (FCombo->FItemIndex >= index) ++FCombo->FItemIndex;
  FCombo->ItemsChanged();
  return index;
}

void TComboBoxStrings::Insert(int index, const std::string& s) {
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  // A sorted combo ignores the asked index and uses the place Add would.
  if (FCombo->Sorted()) {
    index = 0;
    while (index < Count() && CompareStrings(At(FItems, index).first, s) <= 0) ++index;
  }
  FItems.insert(FItems.begin() + index, {s, nullptr});
  // An index of -1, nothing selected, is below every position and stays as it is.
  if (FCombo->FItemIndex >= index) ++FCombo->FItemIndex;
  FCombo->ItemsChanged();
}

void TComboBoxStrings::Delete(int index) {
  CheckIndex(index);
  // The entry's object is not freed here, nor in Clear.
  FItems.erase(FItems.begin() + index);
  // With item 3 selected, deleting 3 leaves none selected, deleting 1 makes it 2, and deleting 5
  // changes nothing.
  if (FCombo->FItemIndex == index) FCombo->FItemIndex = -1;
  else if (FCombo->FItemIndex > index) --FCombo->FItemIndex;
  FCombo->ItemsChanged();
}

void TComboBoxStrings::Clear() {
  FItems.clear();
  FCombo->FItemIndex = -1;
  FCombo->ItemsChanged();
}

ZV_CLASS_IMPL(TComboBox, TWinControl)

void TComboBox::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& styles = EnumNamesOf<TComboBoxStyle>();
  c.Enum<TComboBox>("Style", styles, &TComboBox::Style, &TComboBox::SetStyle, csDropDown);
  c.Integer<TComboBox>("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount, 8);
  c.Integer<TComboBox>("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight);
  c.Boolean<TComboBox>("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false);
  c.Object<TComboBox, TStrings>("Items", &TComboBox::Items, &TComboBox::SetItems);
  // SetItemIndex turns an index without an item into -1, so the items have to be in place before
  // this one is set.
  c.Integer<TComboBox>("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1);
  c.String<TComboBox>(
      "Text", [](TComboBox* o) { return o->Text(); }, &TComboBox::SetText);
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TComboBoxStrings>(this)) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  FControlStyle.Exclude(csSetCaption);
  FWidth = 145;
  FHeight = 21;
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
}

TComboBox::~TComboBox() {
  Destroying();
  // The window goes here, while FItems and the canvas still exist: the widget and its delegate
  // call back into this object.
  DestroyHandle();
}

struct TComboAccess {
  static void Activated(TComboBox* c, int index) { c->UserSelected(index); }
  static bool OwnerDrawn(const TComboBox* c) { return c->IsOwnerDrawn(); }
  // Draws one item (index -1: none) into the rectangle r of the painter's
  // widget, as the window system asks an owner-drawn combo box to: the
  // canvas gets the combo's font and colour (the highlight colours for a
  // selected item), the item draws itself, a focused one gets the focus
  // rectangle.
  static void PaintItem(TComboBox* c, QPainter& p, const QRect& r, int index, TOwnerDrawState state) {
    if (r.isEmpty()) return;
    // An item taller than a surface may be keeps the part a surface holds.
    QImage image = GfxNewImage(GfxHeldSurfaceSize(r.size()), QImage::Format_RGB32);
    image.fill(GfxToQColor(c->Color()));
    TCanvas* canvas = c->Canvas();
    GfxBindCanvasToImage(canvas, &image);
    // Shifts the origin so that drawing at the item's own coordinates lands at the top left of the
    // image: for r at (10, 40), point (10, 40) becomes (0, 0).
    canvas->SetWindowOrgEx(r.left(), r.top());
    const TRect rect = Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    canvas->SetFont(c->Font());
    canvas->Brush()->SetColor(c->Color());
    canvas->Brush()->SetStyle(bsSolid);
    if (index >= 0 && state.Contains(odSelected)) {
      canvas->Brush()->SetColor(clHighlight);
      canvas->Font()->SetColor(clHighlightText);
    }
    GuardEvent(c, [&] {
      // An index without an item, such as -1 for no selection, gets the plain background.
      if (index >= 0 && index < c->FItems->Count()) c->DrawItem(index, rect, state);
      else canvas->FillRect(rect);
      if (state.Contains(odFocused)) canvas->DrawFocusRect(rect);
    });
    // The canvas outlives this call and the image does not, so the two are parted before
    // returning.
    GfxUnbindCanvas(canvas);
    p.drawImage(r.topLeft(), image);
  }
  // FItemHeight is the height of fixed items and the starting value that MeasureItem may change
  // for variable ones; a negative answer counts as 0.
  static int ItemHeight(TComboBox* c, int index) {
    int h = c->FItemHeight;
    if (c->FStyle == csOwnerDrawVariable) GuardEvent(c, [&] { c->MeasureItem(index, h); });
    return std::max(h, 0);
  }
  // Follows typing in the edit part. FItemIndex becomes that of the item equal to the text, or -1
  // for none, and Change runs, not Select.
  static void EditChanged(TComboBox* c, const QString& t) {
    if (c->FSyncing) return;
    const std::string s = FromQString(t);
    if (s == c->FText) return;
    c->FText = s;
    c->FItemIndex = c->FItems->IndexOf(s);
    c->Change();
  }
};

namespace {

// The combo box's widget: an owner-drawn combo draws its closed box's item
// itself (the frame and button are the style's).
class TComboWidget : public QComboBox {
public:
  TComboWidget(TComboBox* owner, std::shared_ptr<bool> alive) : FOwner(owner), FAlive(std::move(alive)) {}
  // The list's showing and hiding, by the user or from code, reach the
  // control as the window system's notifications.
  void showPopup() override {
    // The copy outlives this widget: a handler may destroy the combo box while the list is
    // opening, and the flag is asked again before Qt shows it.
    std::shared_ptr<bool> alive = FAlive;
    // Told before the list opens, so a handler can still fill the items.
    if (*alive) GuardEvent(FOwner, [&] { FOwner->Perform(CN_COMMAND, MAKEWPARAM(0, CBN_DROPDOWN), 0); });
    if (*alive) QComboBox::showPopup();
  }
  void hidePopup() override {
    // Read before hiding, because only the closing of a list that was visible is told.
    const bool shown = view() && view()->isVisible();
    std::shared_ptr<bool> alive = FAlive;
    QComboBox::hidePopup();
    if (shown && *alive) GuardEvent(FOwner, [&] { FOwner->Perform(CN_COMMAND, MAKEWPARAM(0, CBN_CLOSEUP), 0); });
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    if (!*FAlive || !TComboAccess::OwnerDrawn(FOwner)) {
      QComboBox::paintEvent(event);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Without text and icon the style paints only the frame and the button; the item is painted
    // below by PaintItem.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    TOwnerDrawState state{odComboBoxEdit};
    if (hasFocus()) state = state + TOwnerDrawState{odSelected, odFocused};
    if (!isEnabled()) state = state + TOwnerDrawState{odDisabled, odGrayed};
    TComboAccess::PaintItem(FOwner, painter, field, currentIndex(), state);
  }

private:
  TComboBox* FOwner;
  std::shared_ptr<bool> FAlive;
};

// Draws and measures the items of an owner-drawn combo's list.
class TOwnerDrawDelegate : public QAbstractItemDelegate {
public:
  // As a child of the widget the delegate is freed with it and can be found again by ApplyStyle.
  TOwnerDrawDelegate(TComboBox* owner, std::shared_ptr<bool> alive, QObject* parent)
      : QAbstractItemDelegate(parent), FOwner(owner), FAlive(std::move(alive)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!*FAlive) return;
    TOwnerDrawState state;
    // The list's current item is the selected one, and has the focus.
    if (option.state & QStyle::State_Selected) state = TOwnerDrawState{odSelected, odFocused};
    if (!(option.state & QStyle::State_Enabled)) state = state + TOwnerDrawState{odDisabled, odGrayed};
    TComboAccess::PaintItem(FOwner, *painter, option.rect, index.row(), state);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!*FAlive) return QSize();
    return QSize(option.rect.width(), TComboAccess::ItemHeight(FOwner, index.row()));
  }

private:
  TComboBox* FOwner;
  std::shared_ptr<bool> FAlive;
};

}  // namespace

void TComboBox::CreateWnd() {
  auto* w = new TComboWidget(this, Impl()->Alive);
  w->setMaxVisibleItems(FDropDownCount);
  if (FBiDiMode == bdRightToLeft) w->setLayoutDirection(Qt::RightToLeft);
  AttachWidget(this, w);
  // The style comes first: ItemsChanged writes FText into the edit part only if the widget is
  // already editable.
  ApplyStyle();
  ItemsChanged();
  std::shared_ptr<bool> alive = Impl()->Alive;
  // Qt emits activated for the user's choice only, also when the same item is picked again, so
  // SetItemIndex does not end in Select.
  QObject::connect(w, &QComboBox::activated, [this, alive](int i) {
    if (*alive) GuardEvent(this, [this, i] { TComboAccess::Activated(this, i); });
  });
  QObject::connect(w, &QComboBox::editTextChanged, [this, alive](const QString& t) {
    if (*alive) GuardEvent(this, [this, &t] { TComboAccess::EditChanged(this, t); });
  });
}

// Rebuilds the widget's list from FItems and puts the selection and text back. FSyncing is needed
// because clearing and filling an editable box changes its edit text, which EditChanged would
// otherwise store over FText. Before there is a window nothing is done: CreateWnd fills the list
// once.
void TComboBox::ItemsChanged() {
  auto* w = StdctrlsWidgetOf<QComboBox>(this);
  if (!w) return;
  FSyncing = true;
  w->clear();
  for (auto& [s, o] : FItems->FItems) w->addItem(ToQString(s));
  w->setCurrentIndex(FItemIndex);
  if (w->isEditable()) w->setEditText(ToQString(FText));
  FSyncing = false;
}

void TComboBox::SetItemIndex(int v) {
  if (v < -1 || v >= FItems->Count()) v = -1;
  FItemIndex = v;
  // With no item a list style has no text, while an editable box keeps what was typed. No handler
  // is called for a change from code.
  FText = v >= 0 ? FItems->Strings(v) : (IsListStyle() ? std::string() : FText);
  if (auto* w = StdctrlsWidgetOf<QComboBox>(this)) {
    FSyncing = true;
    w->setCurrentIndex(v);
    if (w->isEditable()) w->setEditText(ToQString(FText));
    FSyncing = false;
  }
}

void TComboBox::SetText(const std::string& v) {
  if (IsListStyle()) {
    // A list style can only show its items, so a text that matches none clears the selection and
    // the text.
    SetItemIndex(FItems->IndexOf(v));
    return;
  }
  FText = v;
  FItemIndex = FItems->IndexOf(v);
  if (auto* w = StdctrlsWidgetOf<QComboBox>(this)) {
    FSyncing = true;
    // Setting the index writes the item's text, or none for -1, in the edit part, so the asked
    // text goes in after it.
    w->setCurrentIndex(FItemIndex);
    w->setEditText(ToQString(v));
    FSyncing = false;
  }
}

bool TComboBox::EditsTextWithKey(uint16_t Key, TShiftState Shift) const {
  return !IsListStyle() && ClipboardKeyOf(Key, Shift) != TClipboardKey::None;
}

void TComboBox::UserSelected(int index) {
  if (index < -1 || index >= FItems->Count()) return;
  FItemIndex = index;
  FText = index >= 0 ? FItems->Strings(index) : std::string();
  Select();
}

void TComboBox::Select() {
  // OnSelect stands in for OnChange when it is set; OnChange is only the fallback here.
  if (OnSelect) OnSelect(this);
  else Change();
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::SetStyle(TComboBoxStyle v) {
  if (FStyle == v) return;
  FStyle = v;
  ApplyStyle();
  if (auto* w = StdctrlsWidgetOf<QComboBox>(this)) {
    FSyncing = true;
    // A box made editable gets a new edit part, which has to be given FText.
    if (w->isEditable()) w->setEditText(ToQString(FText));
    FSyncing = false;
  }
}

// The delegate found among the widget's children tells whether owner drawing is set up, so
// repeated calls neither stack delegates nor lose the style's own one.
void TComboBox::ApplyStyle() {
  auto* w = StdctrlsWidgetOf<QComboBox>(this);
  if (!w) return;
  w->setEditable(FStyle == csDropDown || FStyle == csSimple);
  // The style's own delegate is kept aside while the items are owner-drawn
  // (the combo never owns its delegates).
  auto* own = w->findChild<TOwnerDrawDelegate*>(QString(), Qt::FindDirectChildrenOnly);
  if (IsOwnerDrawn()) {
    if (!own) {
      w->setProperty("zvStyleDelegate", QVariant::fromValue(static_cast<QObject*>(w->itemDelegate())));
      own = new TOwnerDrawDelegate(this, Impl()->Alive, w);
    }
    w->setItemDelegate(own);
    // Uniform sizes let the list ask for one height and use it for all rows, which would be wrong
    // where MeasureItem gives each its own.
    if (auto* list = qobject_cast<QListView*>(w->view())) list->setUniformItemSizes(FStyle == csOwnerDrawFixed);
  } else if (own) {
    auto* styleDelegate = qobject_cast<QAbstractItemDelegate*>(w->property("zvStyleDelegate").value<QObject*>());
    // Put back before own is deleted, so the list is not left pointing at a freed delegate.
    if (styleDelegate) w->setItemDelegate(styleDelegate);
    delete own;
    if (auto* list = qobject_cast<QListView*>(w->view())) list->setUniformItemSizes(false);
  }
  w->update();
}

void TComboBox::SetItemHeight(int v) {
  if (FItemHeight == v) return;
  FItemHeight = v;
  // The list keeps the heights it asked for, so it has to lay out again.
  if (auto* w = StdctrlsWidgetOf<QComboBox>(this); w && IsOwnerDrawn()) w->view()->doItemsLayout();
}

TCanvas* TComboBox::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return FCanvas.get();
}

void TComboBox::Invalidate() {
  TWinControl::Invalidate();
  // The drop-down list is a widget of its own, so its viewport gets its own update.
  if (auto* w = StdctrlsWidgetOf<QComboBox>(this); w && w->view()) w->view()->viewport()->update();
}

void TComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // A handler takes over the whole item, background included; the default fills with the brush
  // PaintItem chose.
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  TCanvas* canvas = Canvas();
  canvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count()) canvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
}

void TComboBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TComboBox::SetDropDownCount(int v) {
  FDropDownCount = v;
  if (auto* w = StdctrlsWidgetOf<QComboBox>(this)) w->setMaxVisibleItems(v);
}

void TComboBox::SetSorted(bool v) {
  if (FSorted == v) return;
  FSorted = v;
  if (v) {
    auto& items = FItems->FItems;
    // Stable, so equal items keep their order as they do in Add; each object moves with its
    // string.
    std::stable_sort(items.begin(), items.end(),
                     [this](const auto& a, const auto& b) { return FItems->CompareStrings(a.first, b.first) < 0; });
    // The selected item may have moved, so it is looked up again by its text.
    FItemIndex = FItems->IndexOf(FText);
    ItemsChanged();
  }
}

void TComboBox::SelectAll() {
  auto* w = StdctrlsWidgetOf<QComboBox>(this);
  if (w && w->lineEdit()) w->lineEdit()->selectAll();
}

bool TComboBox::DroppedDown() const {
  auto* w = StdctrlsWidgetOf<QComboBox>(this);
  return w && w->view() && w->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool v) {
  HandleNeeded();
  auto* w = StdctrlsWidgetOf<QComboBox>(this);
  if (!w) return;
  if (v) w->showPopup();
  else w->hidePopup();
}

void TComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TComboBox::SetBiDiMode(TBiDiMode v) {
  if (v == FBiDiMode) return;
  FBiDiMode = v;
  if (auto* w = StdctrlsWidgetOf<QComboBox>(this))
    w->setLayoutDirection(v == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  Invalidate();
}

void TComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      if (M.WParamHi() == CBN_DROPDOWN) DropDown();
      else if (M.WParamHi() == CBN_CLOSEUP) CloseUp();
      return;
    case CB_SETDROPPEDWIDTH:
      FDroppedWidth = static_cast<int>(M.WParam);
      if (auto* w = StdctrlsWidgetOf<QComboBox>(this)) w->view()->setMinimumWidth(FDroppedWidth);
      M.Result = FDroppedWidth;
      return;
    // The list is never reported narrower than the box: 100 asked on a width of 145 gives 145.
    case CB_GETDROPPEDWIDTH: M.Result = std::max(FDroppedWidth, FWidth); return;
    case CB_GETCOUNT: M.Result = FItems->Count(); return;
    case CB_GETCURSEL: M.Result = FItemIndex; return;
    case CB_SETCURSEL:
      // A WParam of -1 clears the selection; the result is the index that was really taken, so one
      // out of range answers -1.
      SetItemIndex(static_cast<int>(M.WParam));
      M.Result = FItemIndex;
      return;
    case CB_SHOWDROPDOWN: SetDroppedDown(M.WParam != 0); return;
    case CB_GETDROPPEDSTATE: M.Result = DroppedDown() ? 1 : 0; return;
    default: TWinControl::Dispatch(M); return;
  }
}

// ---------------------------------------------------------------------------
// TLabel

ZV_CLASS_IMPL(TLabel, TGraphicControl)

void TLabel::DeclareProperties(TClassInfo& c) {
  c.Enum<TLabel>("Alignment", AlignmentEnumInfo(), &TLabel::Alignment, &TLabel::SetAlignment, taLeftJustify);
  c.Boolean<TLabel>("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
  c.Boolean<TLabel>("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
  c.Boolean<TLabel>("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
  c.Boolean<TLabel>("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true);
}

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 17;
}

void TLabel::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    canvas->Brush()->SetColor(FColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
  }
  canvas->Brush()->SetStyle(bsClear);
  canvas->SetFont(FFont.get());
  unsigned flags = DT_EXPANDTABS;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  flags |= FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
  // The height is measured first, as the text is placed by moving the top edge: in a box 40 high,
  // a text of 16 starts at 24 for tlBottom and at 12 when centred.
  if (FLayout != tlTop) {
    TRect calc = r;
    canvas->DrawText(FText, calc, flags | DT_CALCRECT);
    const int h = calc.Height();
    if (FLayout == tlBottom) r.Top = r.Bottom - h;
    else r.Top = (r.Top + r.Bottom - h) / 2;
  }
  if (!FEnabled) canvas->Font()->SetColor(clGrayText);
  canvas->DrawText(FText, r, flags);
}

void TLabel::AdjustBounds() {
  if (!FAutoSize || FComponentState.Contains(csLoading)) return;
  // One picture to measure on for all labels: a caption that changes every
  // step of a long run would otherwise make and free one each time.
  static TBitmap* probe = new TBitmap(1, 1);
  TCanvas* c = probe->Canvas();
  c->SetFont(FFont.get());
  // Without wrapping, DT_CALCRECT widens the rectangle to the longest line, so it can start at 0;
  // wrapping needs the present width to break at.
  TRect r = Rect(0, 0, FWordWrap ? FWidth : 0, 0);
  unsigned flags = DT_EXPANDTABS | DT_CALCRECT;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  // An empty caption is measured as a space, so the label keeps the height of one line.
  c->DrawText(FText.empty() ? std::string(" ") : FText, r, flags);
  // A resized label keeps the edge its text is set against. With left 10, width 65 and a text 45
  // wide, right alignment gives left 30 (right edge still 75) and centring gives 20.
  int left = FLeft;
  if (FAlignment == taRightJustify && !FWordWrap) left = FLeft + FWidth - r.Width();
  else if (FAlignment == taCenter && !FWordWrap) left = FLeft + (FWidth - r.Width()) / 2;
  SetBounds(left, FTop, r.Width(), r.Height());
}

void TLabel::CMTextChanged(TMessage& M) {
  TGraphicControl::CMTextChanged(M);
  AdjustBounds();
}

void TLabel::CMFontChanged(TMessage& M) {
  TGraphicControl::CMFontChanged(M);
  AdjustBounds();
}

void TLabel::SetAlignment(TAlignment v) {
  if (FAlignment == v) return;
  FAlignment = v;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
  if (FLayout == v) return;
  FLayout = v;
  Invalidate();
}

void TLabel::SetAutoSize(bool v) {
  if (FAutoSize == v) return;
  FAutoSize = v;
  // Turning it off leaves the last size, as AdjustBounds then returns at once.
  AdjustBounds();
}

void TLabel::SetWordWrap(bool v) {
  if (FWordWrap == v) return;
  FWordWrap = v;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool v) {
  if (FTransparent == v) return;
  FTransparent = v;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
  if (FShowAccelChar == v) return;
  FShowAccelChar = v;
  // With the prefix off an ampersand is drawn like other characters, so the text's width can
  // change.
  AdjustBounds();
  Invalidate();
}
