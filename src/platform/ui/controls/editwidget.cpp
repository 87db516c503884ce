// The edits' widget access: text, caret and selection on a line edit or a plain text widget, CR LF counted.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPalette>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

#include "platform/gfx/qt_private.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/qt/qt_edit.h"

// Gives the edits one set of text, caret and selection operations over either a QLineEdit or a
// TLinesEditWidget; with neither, reads return defaults and writes do nothing. On the control's
// side a line break counts as two characters (CR LF), while the plain text widget's document holds
// one, so the multi-line paths convert positions and text in both directions. Text and selection
// stay in the widget and are read afresh on each call. The plain text widget's length limit is
// applied both by the AllowInsert hook set here and by Insert.
TLinesEditWidget::TLinesEditWidget() {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setLineWrapMode(NoWrap);
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(0);
  // Pasted text keeps to the length limit as typed text does.
  AllowInsert = [this](const QMimeData* source) {
    if (MaxLength <= 0 || !source->hasText()) return true;
    // The insertion replaces the selection, so selected text does not count against the limit.
    // With a limit of 10, a text of 8 and 3 selected, kept is 5: a paste of 5 passes, one of 6 is
    // refused whole.
    const int kept = static_cast<int>(EditLength(TEditWidget::FromWidgetText(toPlainText()))) -
                     static_cast<int>(EditLength(TEditWidget::FromWidgetText(textCursor().selectedText())));
    return kept + static_cast<int>(EditLength(TEditWidget::FromWidgetText(source->text()))) <= MaxLength;
  };
}

// The line edit is tried first. A null control, one without an Impl or one with another kind of
// widget matches neither cast, which is why the methods below test the pointers.
TEditWidget::TEditWidget(const TWinControl* c) {
  QWidget* w = c && c->Impl() ? c->Impl()->Widget.data() : nullptr;
  FLine = qobject_cast<QLineEdit*>(w);
  if (!FLine) FLines = dynamic_cast<TLinesEditWidget*>(w);
}

std::string TEditWidget::FromWidgetText(const QString& q) {
  QString t = q;
  // selectedText() separates paragraphs with U+2029 where toPlainText() uses a newline. Both must
  // be newlines before the next step turns each into CR LF.
  t.replace(QChar(0x2029), QChar('\n'));
  t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return FromQString(t);
}

QString TEditWidget::ToWidgetText(const std::string& s) {
  QString q = ToQString(s);
  // A lone LF is left as it is; the widget takes it as a line break too, so it reads back as CR
  // LF.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

int TEditWidget::ToControlPos(int widgetPos) const {
  if (!FLines) return widgetPos;
  const QString t = FLines->toPlainText();
  const int end = std::clamp(widgetPos, 0, static_cast<int>(t.size()));
  // Adds one for each line break before the position: in "ab\ncd", widget position 3 becomes 4.
  return end + static_cast<int>(t.left(end).count(QChar('\n')));
}

// Walks the text, counting 2 for a line break. In "ab\ncd", control position 4 gives 3, while 3,
// between CR and LF, falls back to 2, before the break. Negative positions give 0 and those past
// the end give the text's size.
int TEditWidget::ToWidgetPos(int controlPos) const {
  if (!FLines) return controlPos;
  const QString t = FLines->toPlainText();
  int i = 0, at = 0;
  while (i < t.size()) {
    const int step = t[i] == QChar('\n') ? 2 : 1;
    if (at + step > controlPos) break;
    at += step;
    ++i;
  }
  return i;
}

std::string TEditWidget::Text() const {
  if (FLine) return FromQString(FLine->text());
  if (FLines) return FromWidgetText(FLines->toPlainText());
  return "";
}

void TEditWidget::SetText(const std::string& s) const {
  if (FLine) FLine->setText(ToQString(s));
  else if (FLines) {
    FLines->setPlainText(ToWidgetText(s));
    // The caret after the text, as a single-line edit leaves it.
    QTextCursor c = FLines->textCursor();
    c.movePosition(QTextCursor::End);
    FLines->setTextCursor(c);
  }
}

int TEditWidget::SelStart() const {
  // QLineEdit reports -1 as the selection start when nothing is selected, so the caret stands in
  // for it.
  if (FLine) return FLine->hasSelectedText() ? FLine->selectionStart() : FLine->cursorPosition();
  if (FLines) return ToControlPos(FLines->textCursor().selectionStart());
  return 0;
}

int TEditWidget::SelLength() const {
  if (FLine) return static_cast<int>(FLine->selectedText().size());
  if (FLines) {
    const QTextCursor c = FLines->textCursor();
    // Both ends are converted before subtracting, so that breaks inside the selection count twice:
    // all of "ab\ncd" gives 6, not 5.
    return ToControlPos(c.selectionEnd()) - ToControlPos(c.selectionStart());
  }
  return 0;
}

std::string TEditWidget::SelText() const {
  if (FLine) return FromQString(FLine->selectedText());
  if (FLines) return FromWidgetText(FLines->textCursor().selectedText());
  return "";
}

void TEditWidget::SetCaret(int pos) const {
  if (FLine) FLine->setCursorPosition(pos);
  else if (FLines) {
    // textCursor() returns a copy, so the move takes effect only once it is set back.
    QTextCursor c = FLines->textCursor();
    c.setPosition(ToWidgetPos(pos));
    FLines->setTextCursor(c);
  }
}

void TEditWidget::SetSelection(int start, int length) const {
  if (FLine) FLine->setSelection(start, length);
  else if (FLines) {
    QTextCursor c = FLines->textCursor();
    c.setPosition(ToWidgetPos(start));
    // The first setPosition drops the anchor at the start and this one moves just the caret, which
    // ends up after the selection. The end is converted from start + length because the length
    // counts CR LF too.
    c.setPosition(ToWidgetPos(start + length), QTextCursor::KeepAnchor);
    FLines->setTextCursor(c);
  }
}

void TEditWidget::Insert(const std::string& s) const {
  if (FLine) {
    // QLineEdit replaces its selection and applies its maximum length by itself.
    FLine->insert(ToQString(s));
    return;
  }
  if (!FLines) return;
  std::string put = s;
  if (FLines->MaxLength > 0) {
    // Unlike AllowInsert, this cuts text that is too long instead of refusing it. With a limit of
    // 10, a text of 9 and 2 selected, kept is 7 and the first 3 characters go in.
    const int kept = static_cast<int>(EditLength(Text())) - SelLength();
    const int room = std::max(0, FLines->MaxLength - kept);
    if (static_cast<int>(EditLength(put)) > room) {
      // Never half a character, nor half a line break.
      put = EditPrefix(put, static_cast<size_t>(room));
      if (!put.empty() && put.back() == '\r') put.pop_back();
    }
  }
  QTextCursor c = FLines->textCursor();
  c.insertText(ToWidgetText(put));
  FLines->setTextCursor(c);
}

void TEditWidget::SelectAll() const {
  if (FLine) FLine->selectAll();
  else if (FLines) FLines->selectAll();
}

void TEditWidget::SetMaxLength(int v) const {
  // QLineEdit always has a limit, and 32767 is its default; the plain text widget takes 0 as no
  // limit.
  if (FLine) FLine->setMaxLength(v > 0 ? v : 32767);
  else if (FLines) FLines->MaxLength = std::max(0, v);
}

void TEditWidget::SetReadOnly(bool v) const {
  QWidget* w = FLine ? static_cast<QWidget*>(FLine) : static_cast<QWidget*>(FLines);
  if (!w) return;
  if (FLine) FLine->setReadOnly(v);
  else FLines->setReadOnly(v);
  // A box that takes no typing looks it, as the window system's read-only
  // boxes do: the face colour behind its text, not the typing white.
  // (Disabled, it looks disabled as any box does.)
  QPalette p = w->palette();
  // Taken from the application, not from the widget, so that switching read-only off brings back
  // the ordinary background.
  const QPalette standard = QApplication::palette(w);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setBrush(
        group, QPalette::Base,
        v && group != QPalette::Disabled ? QBrush(GfxToQColor(clBtnFace)) : standard.brush(group, QPalette::Base));
  w->setPalette(p);
}

void TEditWidget::SetFrame(bool v) const {
  if (FLine) FLine->setFrame(v);
  else if (FLines) FLines->setFrameShape(v ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TEditWidget::SetAlignment(Qt::Alignment a) const {
  // The widget's setting covers both directions, so vertical centring has to be passed along each
  // time.
  if (FLine) FLine->setAlignment(a | Qt::AlignVCenter);
  else if (FLines) {
    // Changes a copy of the current option so that its other settings, such as the wrap mode,
    // survive.
    QTextOption o = FLines->document()->defaultTextOption();
    o.setAlignment(a);
    FLines->document()->setDefaultTextOption(o);
  }
}

void TEditWidget::SetTextMargins(int left, int top, int right, int bottom) const {
  if (FLine) FLine->setTextMargins(left, 0, right, 0);
  else if (FLines) FLines->SetViewportMargins(QMargins(left, top, right, bottom));
}

int TEditWidget::CharFromPos(QPoint p) const {
  if (FLine) return FLine->cursorPositionAt(p);
  // cursorForPosition() expects viewport coordinates. With a left margin of 4, x = 10 in the
  // widget is 6 in the viewport.
  if (FLines) return ToControlPos(FLines->cursorForPosition(p - FLines->viewport()->pos()).position());
  return -1;
}

int TEditWidget::LineFromChar(int pos) const {
  if (!FLines) return 0;
  QTextCursor c = FLines->textCursor();
  // A negative position asks for the caret's own line.
  if (pos >= 0) c.setPosition(ToWidgetPos(pos));
  const QTextBlock block = c.block();
  int line = 0;
  // Counts lines as displayed, from 0. If the first block wraps to 3 lines, a position on the
  // second line of the next block gives 3 + 1 = 4. A block that reports no lines counts as one,
  // here as in LineCount, so the two agree.
  for (QTextBlock b = FLines->document()->firstBlock(); b.isValid() && b != block; b = b.next())
    line += std::max(1, b.lineCount());
  const QTextLayout* layout = block.layout();
  if (layout && layout->lineCount() > 0) {
    const QTextLine l = layout->lineForTextPosition(c.positionInBlock());
    if (l.isValid()) line += l.lineNumber();
  }
  return line;
}

int TEditWidget::LineCount() const {
  if (!FLines) return 1;
  int n = 0;
  for (QTextBlock b = FLines->document()->firstBlock(); b.isValid(); b = b.next()) n += std::max(1, b.lineCount());
  return n;
}

void TEditWidget::Copy() const {
  if (FLine) FLine->copy();
  else if (FLines) FLines->copy();
}

void TEditWidget::Cut() const {
  if (FLine) FLine->cut();
  else if (FLines) FLines->cut();
}

void TEditWidget::Paste() const {
  // Goes through Insert so that a long clipboard text is cut to fit, where the widget's own paste
  // would be refused whole by AllowInsert.
  if (FLine) FLine->paste();
  else if (FLines) Insert(FromWidgetText(QApplication::clipboard()->text()));
}

void TEditWidget::Undo() const {
  if (FLine) FLine->undo();
  else if (FLines) FLines->undo();
}

void TEditWidget::DeleteSelection() const {
  if (FLine) {
    // Without a selection, del() would delete the character after the caret.
    if (FLine->hasSelectedText()) FLine->del();
  } else if (FLines) {
    QTextCursor c = FLines->textCursor();
    c.removeSelectedText();
    FLines->setTextCursor(c);
  }
}
