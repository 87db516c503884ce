// The combo box whose edit part takes typed characters after the key events, as the edits do.
#include "platform/ui/controls/combos.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/rtl/codepages.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/qt/qt_ui.h"

namespace {
// Gives the combo box an edit part that is driven by character messages instead of by the widget's
// own typing. WMChar runs the key events first, then FinishChar sends the result to the widget or
// inserts it. The selection methods work on the line edit inside the Qt combo box; before the
// widget exists, or when the box is a plain list, EditPartOf gives nil and they do nothing or
// return a default.
QComboBox* ComboOf(const TWinControl* c) {
  return c->Impl() ? qobject_cast<QComboBox*>(c->Impl()->Widget.data()) : nullptr;
}
QLineEdit* EditPartOf(const TWinControl* c) {
  QComboBox* w = ComboOf(c);
  return w ? w->lineEdit() : nullptr;
}
}  // namespace

ZV_CLASS_IMPL(TCustomComboBox, TComboBox)

void TCustomComboBox::DeclareProperties(TClassInfo& c) {
  c.Integer<TCustomComboBox>("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength, 0);
}

void TCustomComboBox::CreateWnd() {
  TComboBox::CreateWnd();
  // A limit set before the widget existed takes effect here; 32767 is the line edit's own default
  // and stands for no limit.
  if (QLineEdit* e = EditPartOf(this)) e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
  InstallWideCharInput(this);
}

void TCustomComboBox::SetMaxLength(int v) {
  FMaxLength = v;
  if (QLineEdit* e = EditPartOf(this)) e->setMaxLength(v > 0 ? v : 32767);
}

int TCustomComboBox::SelStart() const {
  QLineEdit* e = EditPartOf(this);
  if (!e) return 0;
  // With a selection the caret may be at either end, so the selection's start is reported.
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TCustomComboBox::SetSelStart(int v) {
  if (QLineEdit* e = EditPartOf(this)) e->setCursorPosition(v);
}

int TCustomComboBox::SelLength() const {
  QLineEdit* e = EditPartOf(this);
  return e ? static_cast<int>(e->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelLength(int Length) {
  QLineEdit* e = EditPartOf(this);
  if (!e) return;
  const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  // Moving the caret drops the selection but keeps its start.
  if (Length <= 0) e->setCursorPosition(start);
  else e->setSelection(start, Length);
}

int TCustomComboBox::CharFromPos(TPoint P) const {
  QLineEdit* e = EditPartOf(this);
  QComboBox* w = ComboOf(this);
  if (!e || !w) return -1;
  return e->cursorPositionAt(e->mapFrom(w, QPoint(P.X, P.Y)));
}

void TCustomComboBox::SelectAll() {
  if (QLineEdit* e = EditPartOf(this)) e->selectAll();
}

void TCustomComboBox::InsertChar(uint32_t Code) {
  HandleNeeded();
  QLineEdit* e = EditPartOf(this);
  if (!e) return;
  std::string s;
  AppendUtf8(s, Code);
  e->insert(ToQString(s));
}

void TCustomComboBox::SetSelText(const std::string& Text) {
  HandleNeeded();
  if (QLineEdit* e = EditPartOf(this)) e->insert(ToQString(Text));
}

void TCustomComboBox::WMChar(TMessage& M) {
  const uint32_t code = static_cast<uint32_t>(M.WParam);
  // Code 127 skips the key press events and goes straight to the default handling.
  if (code == 127) {
    DefaultHandler(M);
    return;
  }
  const uint32_t wide = code > 255 ? code : 0;
  // Key press events carry a single byte, so a wide character travels as 255. For the euro sign,
  // 8364, a handler that leaves 255 alone gets 8364 inserted below; one that changes it to 65 gets
  // an A.
  if (wide) M.WParam = 255;
  if (DoKeyPress(M)) return;
  uint32_t ch = static_cast<uint32_t>(M.WParam & 0xFF);
  if (wide && ch == 255) ch = wide;
  FinishChar(M, code, ch);
}

void TCustomComboBox::FinishChar(TMessage& M, uint32_t Typed, uint32_t Ch) {
  if (Ch < 32) {
    // A control character that differs from the typed one came from a handler, and the widget
    // could only act on the key really typed, so it is dropped.
    if (Ch == Typed) {
      M.WParam = Ch;
      DefaultHandler(M);
    }
    return;
  }
  if (!EditPartOf(this)) {
    // A list without an edit part: the widget searches its items.
    if (Ch == Typed) DefaultHandler(M);
    return;
  }
  InsertChar(Ch);
}
