// The widget of an edit, for the .cpp files of ui only: a QLineEdit, or for
// a multi-line edit a plain text widget without scroll bars. TEditWidget
// does what the edits need on whichever the control has; its text and
// positions are the control's, lines ending in CR LF (two positions), as in
// the window system's multi-line edit.
#pragma once

#include <QLineEdit>

#include <string>

#include "platform/ui/qt/qt_memo.h"

// A multi-line edit's widget: its viewport can be narrowed to the
// formatting rectangle, and it holds at most MaxLength positions.
class TLinesEditWidget : public TPlainMemoWidget {
public:
  // Without scroll bars.
  TLinesEditWidget();
  // Places the viewport inside the frame, margins in pixels.
  void SetViewportMargins(const QMargins& m) { setViewportMargins(m); }
  // The most positions it holds; 0: no limit.
  int MaxLength = 0;
};

// One face for an edit's single-line or multi-line widget.
class TEditWidget {
public:
  // Finds c's widget (borrowed); none before the handle is made.
  explicit TEditWidget(const TWinControl* c);
  // Whether the control has its widget; the calls below want it.
  explicit operator bool() const { return FLine || FLines; }
  // The single-line widget, or the multi-line one (nil for the other kind).
  QLineEdit* Line() const { return FLine; }
  TLinesEditWidget* Lines() const { return FLines; }

  // The whole text as the control has it (CR LF line ends), and replacing it.
  std::string Text() const;
  void SetText(const std::string& s) const;
  // The caret, or the start of the selection when there is one.
  int SelStart() const;
  int SelLength() const;
  std::string SelText() const;
  void SetCaret(int pos) const;
  void SetSelection(int start, int length) const;
  // Replaces the selection (a multi-line edit keeps to its MaxLength).
  void Insert(const std::string& s) const;
  void SelectAll() const;
  void SetMaxLength(int v) const;
  void SetReadOnly(bool v) const;
  void SetFrame(bool v) const;
  void SetAlignment(Qt::Alignment a) const;
  // The text area inside the widget, narrowed from each side.
  void SetTextMargins(int left, int top, int right, int bottom) const;
  int CharFromPos(QPoint p) const;
  // The line a position lies on, wrapped lines counted (-1: the caret's),
  // and the number of lines.
  int LineFromChar(int pos) const;
  int LineCount() const;
  void Copy() const;
  void Cut() const;
  void Paste() const;
  void Undo() const;
  void DeleteSelection() const;

  // The control's text and positions from the widget's and back.
  static std::string FromWidgetText(const QString& q);
  static QString ToWidgetText(const std::string& s);

private:
  int ToControlPos(int widgetPos) const;
  int ToWidgetPos(int controlPos) const;
  QLineEdit* FLine = nullptr;
  TLinesEditWidget* FLines = nullptr;
};
