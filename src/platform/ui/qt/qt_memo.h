// The text widgets of memos, for the .cpp files of ui only (never include
// this from a public header): a memo shows a QPlainTextEdit, the rich edit a
// QTextEdit (which lays out paragraph alignment); TMemoWidget does what both
// can do on whichever the control has.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <type_traits>

#include "platform/ui/qt/qt_ui.h"

// The rich edit's widget: its viewport can be placed inside the frame (the
// formatting rectangle).
class TRichTextWidget : public QTextEdit {
public:
  // Places the viewport inside the frame, margins in pixels.
  void SetViewportMargins(const QMargins& m) { setViewportMargins(m); }
  // Asked before every insertion from a paste or drop; false refuses it.
  std::function<bool(const QMimeData*)> AllowInsert;

protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (AllowInsert && !AllowInsert(source)) return;
    QTextEdit::insertFromMimeData(source);
  }
};

// A memo's widget. Every paste (keys, menu, middle button) comes through
// insertFromMimeData: the control may refuse it there.
class TPlainMemoWidget : public QPlainTextEdit {
public:
  // Asked before every insertion from a paste or drop; false refuses it.
  std::function<bool(const QMimeData*)> AllowInsert;

protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (AllowInsert && !AllowInsert(source)) return;
    QPlainTextEdit::insertFromMimeData(source);
  }
};

// One face for a memo's QPlainTextEdit and a rich edit's QTextEdit.
class TMemoWidget {
public:
  // Finds c's widget (borrowed); none before the handle is made.
  explicit TMemoWidget(const TWinControl* c) {
    QWidget* w = c->Impl() ? c->Impl()->Widget.data() : nullptr;
    FPlain = qobject_cast<QPlainTextEdit*>(w);
    if (!FPlain) FRich = qobject_cast<QTextEdit*>(w);
  }
  // Whether the control has its widget; the calls below want it.
  explicit operator bool() const { return FPlain || FRich; }
  // The rich edit's widget (nil for a plain memo), and the scroll area of either.
  QTextEdit* Rich() const { return FRich; }
  QAbstractScrollArea* Area() const { return FPlain ? static_cast<QAbstractScrollArea*>(FPlain) : FRich; }

  // f(widget) with the widget's own type.
  template <class F>
  decltype(auto) Apply(F&& f) const {
    if (FPlain) return f(FPlain);
    return f(FRich);
  }

  // The text document (owned by the widget).
  QTextDocument* Document() const {
    return Apply([](auto* w) { return w->document(); });
  }
  // The caret and selection, as a copy.
  QTextCursor TextCursor() const {
    return Apply([](auto* w) { return w->textCursor(); });
  }
  // Moves the caret and selection.
  void SetTextCursor(const QTextCursor& c) const {
    Apply([&](auto* w) { w->setTextCursor(c); });
  }
  // The text without formatting, lines joined by '
  // '.
  QString ToPlainText() const {
    return Apply([](auto* w) { return w->toPlainText(); });
  }
  // Replaces the whole text; clears the undo history.
  void SetPlainText(const QString& s) const {
    Apply([&](auto* w) { w->setPlainText(s); });
  }
  // Inserts at the caret, replacing the selection, as typing would (one undo step).
  void InsertPlainText(const QString& s) const {
    Apply([&](auto* w) { w->insertPlainText(s); });
  }
  // Read only: the text can be selected and copied, not changed.
  void SetReadOnly(bool v) const {
    Apply([&](auto* w) { w->setReadOnly(v); });
  }
  // Wraps lines at the widget's width, or not at all.
  void SetWordWrap(bool v) const {
    Apply([&](auto* w) {
      using W = std::remove_pointer_t<decltype(w)>;
      w->setLineWrapMode(v ? W::WidgetWidth : W::NoWrap);
    });
  }
  // Whether Tab moves the focus on instead of typing a tab.
  void SetTabChangesFocus(bool v) const {
    Apply([&](auto* w) { w->setTabChangesFocus(v); });
  }
  // Scrolls the caret into view.
  void EnsureCursorVisible() const {
    Apply([](auto* w) { w->ensureCursorVisible(); });
  }
  // Copies the selection to the clipboard.
  void Copy() const {
    Apply([](auto* w) { w->copy(); });
  }
  // Cuts the selection to the clipboard.
  void Cut() const {
    Apply([](auto* w) { w->cut(); });
  }
  // Pastes from the clipboard through insertFromMimeData (AllowInsert may refuse it).
  void Paste() const {
    Apply([](auto* w) { w->paste(); });
  }
  // Undoes the last edit, as Ctrl+Z does.
  void Undo() const {
    Apply([](auto* w) { w->undo(); });
  }

private:
  QPlainTextEdit* FPlain = nullptr;
  QTextEdit* FRich = nullptr;
};
