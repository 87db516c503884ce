// The memo and the rich edit: loading, atomic saving, undo, selection, caret position and printing.
#include "platform/ui/controls/richedit.h"

#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "platform/gfx/printer.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/textfile.h"
#include "platform/ui/qt/qt_memo.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

// Any of CR LF, LF and CR ends a line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  // Tells whether the text ends inside an unfinished line. A break at the very end adds no empty
  // line, so "a\r\n" gives {"a"}, while "a\r\n\nb" gives {"a", "", "b"}.
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      pending = false;
      // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(cur);
  return lines;
}

// Puts a break after the last line too. LoadBytes and SaveToFile rely on this: they cut off
// exactly one break when the text they started from had no final one.
std::string Join(const std::vector<std::string>& lines, const std::string& lineBreak) {
  std::string s;
  for (const std::string& l : lines) {
    s += l;
    s += lineBreak;
  }
  return s;
}

std::string JoinCrLf(const std::vector<std::string>& lines) { return Join(lines, "\r\n"); }

// The first line break of the bytes; empty when there is none.
std::string FirstLineBreak(const std::string& bytes) {
  const size_t at = bytes.find_first_of("\r\n");
  if (at == std::string::npos) return {};
  if (bytes[at] == '\n') return "\n";
  // A CR as the very last byte has no next byte to look at and counts as a lone CR.
  return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

// Changes just the Inactive colour group, so the selection looks the same in both modes while the
// window is active.
void ApplySelectionShown(QWidget* w, bool hide) {
  QPalette p = w->palette();
  if (hide) {
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Window));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
  } else {
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  }
  w->setPalette(p);
}

}  // namespace

ZV_CLASS_IMPL_NOPROPS(TMemo, TCustomMemo)
ZV_CLASS_IMPL_NOPROPS(TRichEdit, TMemo)

bool IsCharAlphaNumericW(char16_t c) { return QChar(c).isLetterOrNumber(); }
char16_t CharLowerW(char16_t c) { return QChar(c).toLower().unicode(); }

TMemo::TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}

void TMemo::CreateWnd() {
  TCustomMemo::CreateWnd();
  // FHideSelection may have been set before there was a widget to colour, so it is applied again
  // once the widget exists.
  if (const TMemoWidget w{this}) ApplySelectionShown(w.Area(), FHideSelection);
}

void TMemo::SetText(const std::string& v) {
  // While the flag is up, a Change that the inherited SetText sets off does not count as an edit.
  // It must come down on the exception path as well, or later typing would no longer set
  // FModified.
  FSettingText = true;
  try {
    TCustomMemo::SetText(v);
  } catch (...) {
    FSettingText = false;
    throw;
  }
  FSettingText = false;
  FModified = false;
}

void TMemo::Change() {
  // Set before the inherited Change, so that code run from there already sees the text as
  // modified.
  if (!FSettingText) FModified = true;
  TCustomMemo::Change();
}

std::vector<std::string> TMemo::Lines() const { return SplitLines(Text()); }

void TMemo::AddLine(const std::string& line) { AddLines({line}); }

// Appends all lines with a single SetText. An unfinished last line is closed first: "a" plus {"b"}
// becomes "a\r\nb\r\n", and an empty text gets no leading break.
void TMemo::AddLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text = Text();
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  // SetText clears FModified, so the state from before the call is kept here and put back.
  const bool modified = FModified;
  SetText(text);
  FModified = modified;
}

namespace {

// Decodes the bytes and encodes them again: a malformed sequence does not come back as the same
// bytes. Pure ASCII passes, so it is treated as UTF-8.
bool IsUtf8(const std::string& bytes) {
  std::string again;
  for (uint32_t cp : Utf8CodePoints(bytes)) AppendUtf8(again, cp);
  return again == bytes;
}

}  // namespace

void TMemo::LoadFromFile(const std::string& fileName) {
  // The file is read in full before the memo is touched, so a failed read leaves the old text in
  // place.
  LoadBytes(ReadRegularFile(fileName, MaxTextFileSize, "a text to edit"));
}

void TMemo::LoadBytes(const std::string& raw) {
  // A file that is not UTF-8 is read as Windows-1252 and goes back so.
  const bool utf8 = IsUtf8(raw);
  const std::string bytes = utf8 ? raw : Cp1252ToUtf8(raw);
  // SaveToFile looks at this flag to encode the text back the way it was read.
  FCodePage1252 = !utf8;
  // The memo's text uses CR LF whatever the file used. Join ends the last line with a break as
  // well, which is why two characters may have to come off afterwards.
  std::string text = JoinCrLf(SplitLines(bytes));
  // A file without a final line break keeps it that way.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r' && text.size() >= 2) text.resize(text.size() - 2);
  SetText(text);
  // The first break stands for the whole file: "a\nb\r\n" is saved again as "a\nb\n".
  const std::string lineBreak = FirstLineBreak(bytes);
  if (!lineBreak.empty()) FLineBreak = lineBreak;
  // Without this, Undo could go back past the load to the text held before it.
  if (const TMemoWidget w{this}) w.Document()->clearUndoRedoStacks();
}

void TMemo::SaveToFile(const std::string& fileName) {
  std::string text = Join(SplitLines(Text()), FLineBreak);
  const std::string& t = Text();
  // Mirrors LoadBytes: a text without a final break is saved without one. "a\r\nb" with FLineBreak
  // "\n" is joined to "a\nb\n", and the last character is dropped.
  if (!t.empty() && t.back() != '\n' && t.back() != '\r' && !text.empty()) text.resize(text.size() - FLineBreak.size());
  if (FCodePage1252) {
    std::string encoded;
    // Encoding is finished before the file is written, so a character outside Windows-1252 raises
    // the error while the file on disk is still untouched.
    if (!Utf8ToCp1252(text, encoded))
      throw EInOutError("The text holds characters that " + fileName + " cannot hold (Windows-1252)", 0);
    text = std::move(encoded);
  }
  WriteFileText(fileName, text);
}

std::u16string TMemo::WideText() const {
  if (const TMemoWidget w{this}) {
    const QString q = w.ToPlainText();
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
  }
  QString q = ToQString(Text());
  // Makes a line break one unit, as it is in the widget's document, so that offsets into this text
  // agree with cursor positions.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

void TMemo::SetSel(int start, int length) {
  const_cast<TMemo*>(this)->HandleNeeded();
  const TMemoWidget w(this);
  if (!w) return;
  // For "abc" characterCount is 4, so n is 3, the position behind the last character. A start of 2
  // with a length of 10 then selects from 2 to 3.
  const int n = w.Document()->characterCount() - 1;  // without the document's final separator
  start = std::clamp(start, 0, std::max(n, 0));
  const int end = std::clamp(start + std::max(length, 0), start, std::max(n, 0));
  QTextCursor c = w.TextCursor();
  // The first call sets the anchor and the second moves the caret, which therefore ends up at the
  // end of the selection.
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  w.SetTextCursor(c);
}

void TMemo::SetSelLength(int v) { SetSel(SelStart(), v); }

std::string TMemo::SelText() const {
  if (const TMemoWidget w{this}) {
    QString s = w.TextCursor().selectedText();
    // Qt's selectedText marks a paragraph end with U+2029 and a soft line break with U+2028; both
    // become the CR LF used in Text.
    s.replace(QChar(0x2029), QStringLiteral("\r\n"));
    s.replace(QChar(0x2028), QStringLiteral("\r\n"));
    return FromQString(s);
  }
  return {};
}

void TMemo::SetHideSelection(bool v) {
  FHideSelection = v;
  if (const TMemoWidget w{this}) ApplySelectionShown(w.Area(), v);
}

TPoint TMemo::CaretPos() const {
  if (const TMemoWidget w{this}) {
    const QTextCursor c = w.TextCursor();
    // Both numbers count from 0. X is the offset in the paragraph and Y the paragraph's index, so
    // rows made by word wrap are not counted.
    return TPoint{c.positionInBlock(), c.blockNumber()};
  }
  return TPoint{0, 0};
}

void TMemo::ScrollCaret() {
  if (const TMemoWidget w{this}) w.EnsureCursorVisible();
}

bool TMemo::CanUndo() const {
  if (const TMemoWidget w{this}) return w.Document()->isUndoAvailable();
  return false;
}

// The editing commands are sent to the control as window messages, so a call from code takes the
// same route as the message itself.
void TMemo::Undo() { Perform(WM_UNDO, 0, 0); }
void TMemo::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TMemo::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TMemo::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }

// ---------------------------------------------------------------------------
// TRichEdit

namespace {

// The font name and size a format was given, kept beside Qt's own (which
// hold the mapped family and the pixel size).
constexpr int FontNameProperty = QTextFormat::UserProperty + 1;
// The two ids must differ from each other and from further user properties, since RunFormatOf
// tells by their presence what a format was given.
constexpr int HalfPointsProperty = QTextFormat::UserProperty + 2;

// In half points, so 1 to 1638 points.
constexpr int MinHalfPoints = 2, MaxHalfPoints = 3276;

int PixelsOfHalfPoints(int halfPoints) {
  // 144 is 72 points to the inch times two halves. At 96 pixels per inch, 24 half points (12
  // points) give 24 * 96 / 144 = 16 pixels.
  return static_cast<int>(std::lround(halfPoints * ScreenPixelsPerInch / 144.0));
}

Qt::Alignment QtAlignment(TAlignment a) {
  switch (a) {
    case taCenter: return Qt::AlignHCenter;
    case taRightJustify: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

// Tests single bits because the flags may also carry a vertical alignment. Justified text has no
// counterpart here and comes back as left.
TAlignment AlignmentOf(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return taCenter;
  if (a & (Qt::AlignRight | Qt::AlignTrailing)) return taRightJustify;
  return taLeftJustify;
}

void SetFontName(QTextCharFormat& q, const std::string& name) {
  TFont font;
  font.SetName(name);
  // Qt gets the family the name is mapped to, while the property keeps the name asked for, so that
  // reading the format back does not return the substitute.
  q.setFontFamilies(QStringList{GfxMakeQFont(font).family()});
  q.setProperty(FontNameProperty, ToQString(name));
}

void SetHalfPoints(QTextCharFormat& q, int halfPoints) {
  halfPoints = std::clamp(halfPoints, MinHalfPoints, MaxHalfPoints);
  q.setProperty(QTextFormat::FontPixelSize, PixelsOfHalfPoints(halfPoints));
  // Pixels alone would lose the size to rounding: at 96 pixels per inch 19 half points make 13
  // pixels, which convert back to 20.
  q.setProperty(HalfPointsProperty, halfPoints);
}

// Switching a style off writes an explicit value too. RunFormatOf needs it to tell "not bold" from
// "nothing said", where the control's font decides.
void SetStyle(QTextCharFormat& q, TFontStyle style, bool on) {
  switch (style) {
    case fsBold: q.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case fsItalic: q.setFontItalic(on); break;
    case fsUnderline: q.setFontUnderline(on); break;
    case fsStrikeOut: q.setFontStrikeOut(on); break;
  }
}

constexpr TFontStyle AllStyles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

// A run's format; what the run leaves open is the document's default.
QTextCharFormat CharFormatOf(const TRTFCharFormat& f, const std::string& defaultFont) {
  QTextCharFormat q;
  const std::string& name = f.FontName.empty() ? defaultFont : f.FontName;
  if (!name.empty()) SetFontName(q, name);
  if (f.HalfPoints > 0) SetHalfPoints(q, f.HalfPoints);
  for (TFontStyle s : AllStyles) SetStyle(q, s, f.Style.Contains(s));
  // A default colour sets no foreground, so the text goes on following the control's text colour.
  if (f.Color != clDefault) q.setForeground(GfxToQColor(f.Color));
  return q;
}

// A fragment's format with every field given: what the fragment leaves
// open is the control's font.
TRTFCharFormat RunFormatOf(const QTextCharFormat& q, const TFont& font) {
  TRTFCharFormat f;
  f.FontName = q.hasProperty(FontNameProperty) ? FromQString(q.stringProperty(FontNameProperty)) : font.Name();
  // The size comes from the best source there is: the exact half points, then the pixel size
  // converted back, then the control's font.
  if (q.hasProperty(HalfPointsProperty)) f.HalfPoints = q.intProperty(HalfPointsProperty);
  else if (q.hasProperty(QTextFormat::FontPixelSize))
    f.HalfPoints =
        static_cast<int>(std::lround(q.intProperty(QTextFormat::FontPixelSize) * 144.0 / ScreenPixelsPerInch));
  else f.HalfPoints = font.Size() * 2;
  f.HalfPoints = std::clamp(f.HalfPoints, MinHalfPoints, MaxHalfPoints);
  const TFontStyles own = font.Style();
  // A property present in the format wins even when it says off; the control's font is asked only
  // when the property is missing.
  auto style = [&](TFontStyle s, int property, bool given) {
    if (q.hasProperty(property) ? given : own.Contains(s)) f.Style.Include(s);
  };
  style(fsBold, QTextFormat::FontWeight, q.fontWeight() >= QFont::DemiBold);
  style(fsItalic, QTextFormat::FontItalic, q.fontItalic());
  style(fsUnderline, QTextFormat::TextUnderlineStyle, q.fontUnderline());
  style(fsStrikeOut, QTextFormat::FontStrikeOut, q.fontStrikeOut());
  // A fragment without a foreground of its own leaves Color at its initial value; SelAttributes
  // replaces clDefault by the font's colour.
  if (q.hasProperty(QTextFormat::ForegroundBrush)) f.Color = GfxFromQColor(q.foreground().color());
  return f;
}

// A copy of the document laid out at a width (in pixels), wrapped or not.
std::unique_ptr<QTextDocument> LaidOut(const QTextDocument* source, double width, bool wrap) {
  // Works on a clone because changing margin, wrapping or width on the source would lay out the
  // text on screen anew.
  std::unique_ptr<QTextDocument> d(source->clone());
  d->setUndoRedoEnabled(false);
  d->setDefaultFont(source->defaultFont());
  d->setDocumentMargin(0);
  QTextOption option = source->defaultTextOption();
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  d->setDefaultTextOption(option);
  // Qt takes a text width of -1 as no width at all, so a negative width is raised to 0.
  d->setTextWidth(std::max(0.0, width));
  return d;
}

}  // namespace

TRichEdit::TRichEdit(TComponent* AOwner) : TMemo(AOwner) {}

void TRichEdit::CreateWnd() {
  TMemo::CreateWnd();
  const TMemoWidget w(this);
  QTextEdit* rich = w.Rich();
  if (!rich) return;
  // The same zero margin as in LaidOut, so that measured and drawn copies match the text on
  // screen.
  rich->document()->setDocumentMargin(0);
  rich->setBackgroundRole(QPalette::Base);
  rich->setAutoFillBackground(true);
  ApplyColor();
  ApplyFormattingRect();
  // The lambdas hold the flag jointly with the control, so they can still read it when a signal
  // arrives late, before they touch any member.
  std::shared_ptr<bool> alive = Impl()->Alive;
  auto moved = [this, alive, rich] {
    if (!*alive) return;
    const QTextCursor c = rich->textCursor();
    // One move can raise both cursorPositionChanged and selectionChanged. Comparing with the last
    // anchor and position lets SelectionChange run once for it.
    if (c.anchor() == FSelAnchor && c.position() == FSelPosition) return;
    FSelAnchor = c.anchor();
    FSelPosition = c.position();
    GuardEvent(this, [this] { SelectionChange(); });
  };
  QObject::connect(rich, &QTextEdit::cursorPositionChanged, moved);
  QObject::connect(rich, &QTextEdit::selectionChanged, moved);
  QObject::connect(rich, &QTextEdit::textChanged, [this, alive] {
    // FLoading holds back the requests while a document is built piece by piece; SetDocument sends
    // one itself at the end.
    if (*alive && FRequestResize && !FLoading) GuardEvent(this, [this] { RequestSize(); });
  });
}

void TRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TRichEdit::CMColorChanged(TMessage& M) {
  ApplyColor();
  TMemo::CMColorChanged(M);
}

void TRichEdit::ApplyColor() {
  if (const TMemoWidget w{this}) {
    QPalette p = w.Area()->palette();
    p.setColor(QPalette::Base, GfxToQColor(Color()));
    w.Area()->setPalette(p);
  }
}

void TRichEdit::SetText(const std::string& v) {
  // Plain text in the control's font: the formats of the text before go.
  if (const TMemoWidget w{this}) {
    QTextDocument* d = w.Document();
    FLoading = true;
    // Turning undo off drops the history and keeps the format reset below out of it.
    d->setUndoRedoEnabled(false);
    QTextCursor c(d);
    c.select(QTextCursor::Document);
    // Characters, paragraphs and the paragraphs' own character format are reset separately; the
    // last one matters for empty paragraphs, which have no characters to carry a format.
    c.setCharFormat(QTextCharFormat());
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(QTextCharFormat());
    c.clearSelection();
    w.SetTextCursor(c);
    w.Rich()->setCurrentCharFormat(QTextCharFormat());
    d->setUndoRedoEnabled(true);
    FLoading = false;
  }
  // Comes last: it puts in the text and clears FModified, whatever the reset above did to it.
  TMemo::SetText(v);
}

TRTFDocument TRichEdit::Document() const {
  // Text and formats are read from the widget's document, so the widget has to exist first.
  const_cast<TRichEdit*>(this)->HandleNeeded();
  TRTFDocument doc;
  doc.DefaultFont = Font()->Name();
  const TMemoWidget w(this);
  if (!w) return doc;
  for (QTextBlock b = w.Document()->begin(); b.isValid(); b = b.next()) {
    TRTFParagraph p;
    p.Alignment = AlignmentOf(b.blockFormat().alignment());
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      QString t = f.text();
      // A soft break stays inside its paragraph as '\n', and SetDocument turns it back. Embedded
      // objects are dropped, since a run carries text.
      t.replace(QChar(QChar::LineSeparator), QChar('\n'));
      t.remove(QChar(QChar::ObjectReplacementCharacter));
      p.Add(FromQString(t), RunFormatOf(f.charFormat(), *Font()));
    }
    // Empty paragraphs are added as well, so blank lines survive the round trip.
    doc.Paragraphs.push_back(std::move(p));
  }
  return doc;
}

void TRichEdit::SetDocument(const TRTFDocument& Doc) {
  HandleNeeded();
  const TMemoWidget w(this);
  if (!w || !w.Rich()) return;
  QTextDocument* d = w.Document();
  FLoading = true;
  d->setUndoRedoEnabled(false);
  {
    QTextCursor c(d);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setBlockCharFormat(QTextCharFormat());
    c.setCharFormat(QTextCharFormat());
    for (size_t i = 0; i < Doc.Paragraphs.size(); ++i) {
      const TRTFParagraph& p = Doc.Paragraphs[i];
      // An emptied document still has one paragraph, which the first one uses; three paragraphs
      // need two insertBlock calls.
      if (i > 0) c.insertBlock(QTextBlockFormat(), QTextCharFormat());
      QTextBlockFormat bf;
      bf.setAlignment(QtAlignment(p.Alignment));
      c.setBlockFormat(bf);
      for (const TRTFRun& r : p.Runs) {
        QString t = ToQString(r.Text);
        t.remove(QChar('\r'));
        // insertText would start a new paragraph at '\n'; the line separator keeps the run in one.
        t.replace(QChar('\n'), QChar(QChar::LineSeparator));
        c.insertText(t, CharFormatOf(r.Format, Doc.DefaultFont));
      }
    }
    c.endEditBlock();
  }
  d->setUndoRedoEnabled(true);
  QTextCursor start(d);
  w.SetTextCursor(start);
  // Typing at the start goes on in the format found there rather than in the one current before
  // the load.
  w.Rich()->setCurrentCharFormat(start.charFormat());
  FLoading = false;
  // The insertions above may have marked the text as edited, so this has to follow them.
  SetModified(false);
  if (FRequestResize) RequestSize();
}

std::string TRichEdit::RTFText() const { return DocumentToRTF(Document()); }

void TRichEdit::SetRTFText(const std::string& v) {
  // Input that is not RTF is taken as plain text, with LoadBytes' handling of encoding and line
  // breaks.
  if (IsRTFDocument(v)) SetDocument(RTFToDocument(v));
  else LoadBytes(v);
}

void TRichEdit::LoadFromStream(TStream* S) {
  std::string bytes;
  char buffer[65536];
  // Reads from the stream's current position until Read returns 0 or less. Everything is collected
  // first because the choice between RTF and plain text needs the beginning and the parser the
  // whole.
  for (int64_t n; (n = S->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  if (!FPlainText && IsRTFDocument(bytes)) SetDocument(RTFToDocument(bytes));
  else LoadBytes(bytes);
}

void TRichEdit::SaveToStream(TStream* S) {
  // The output is complete before the first byte is written, so a failure while building it leaves
  // the stream as it was.
  const std::string bytes = FPlainText ? Text() : RTFText();
  S->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TTextAttributes TRichEdit::SelAttributes() const {
  const_cast<TRichEdit*>(this)->HandleNeeded();
  const TMemoWidget w(this);
  QTextCharFormat q;
  if (w && w.Rich()) {
    const QTextCursor c = w.TextCursor();
    if (c.hasSelection()) {
      // The format of the first selected character.
      QTextCursor first(w.Document());
      // A cursor's charFormat is that of the character before it, hence one position past the
      // start of the selection.
      first.setPosition(c.selectionStart() + 1);
      q = first.charFormat();
    } else {
      // Without a selection this is the format the next typed character will get.
      q = w.Rich()->currentCharFormat();
    }
  }
  const TRTFCharFormat f = RunFormatOf(q, *Font());
  // Size is in whole points, rounded up: 21 half points (10.5 points) are reported as 11.
  return TTextAttributes{f.FontName, (f.HalfPoints + 1) / 2, f.Style, f.Color == clDefault ? Font()->Color() : f.Color};
}

void TRichEdit::SetSelAttributes(const TTextAttributes& v) {
  // Only fields that differ from the current attributes are written. Changing just the colour of a
  // selection with mixed fonts keeps the fonts, and a 10.5 point run reported as 11 is not
  // resized.
  const TTextAttributes now = SelAttributes();
  const TMemoWidget w(this);
  if (!w || !w.Rich()) return;
  QTextCharFormat q;
  if (v.Name != now.Name) SetFontName(q, v.Name);
  if (v.Size != now.Size) SetHalfPoints(q, v.Size * 2);
  for (TFontStyle s : AllStyles)
    if (v.Style.Contains(s) != now.Style.Contains(s)) SetStyle(q, s, v.Style.Contains(s));
  if (v.Color != now.Color) q.setForeground(GfxToQColor(v.Color));
  // Nothing differs, so the document is left alone.
  if (q.properties().isEmpty()) return;
  QTextCursor c = w.TextCursor();
  if (c.hasSelection()) c.mergeCharFormat(q);
  else w.Rich()->mergeCurrentCharFormat(q);
}

void TRichEdit::SetFormattingRect(const TRect& R) {
  // Kept as distances from the client edges, so the rectangle follows the control. With a client
  // width of 200, a Right of 190 is stored as 10; at a width of 300 FormattingRect returns a Right
  // of 290.
  FMargins = TRect{std::max(0, R.Left), std::max(0, R.Top), std::max(0, ClientWidth() - R.Right),
                   std::max(0, ClientHeight() - R.Bottom)};
  FHasFormattingRect = true;
  ApplyFormattingRect();
}

TRect TRichEdit::FormattingRect() const {
  return TRect{FMargins.Left, FMargins.Top, ClientWidth() - FMargins.Right, ClientHeight() - FMargins.Bottom};
}

void TRichEdit::ApplyFormattingRect() {
  const TMemoWidget w(this);
  // Until SetFormattingRect has been called, the widget keeps its own margins.
  if (!w || !FHasFormattingRect) return;
  if (auto* rich = dynamic_cast<TRichTextWidget*>(w.Rich()))
    rich->SetViewportMargins(QMargins(FMargins.Left, FMargins.Top, FMargins.Right, FMargins.Bottom));
}

void TRichEdit::BoundsChanged(bool sizeChanged) {
  TMemo::BoundsChanged(sizeChanged);
  if (sizeChanged) ApplyFormattingRect();
}

void TRichEdit::RequestSize() {
  HandleNeeded();
  const TMemoWidget w(this);
  if (!w) return;
  // Measures a copy, so that the shown text is not laid out again. The callers test
  // FRequestResize; this method does not.
  const std::unique_ptr<QTextDocument> d = LaidOut(w.Document(), Width(), WordWrap());
  // Wrapped text keeps the control's width and asks for height alone; unwrapped text asks for the
  // width of its longest line. Fractions are rounded up so that no pixel is cut off.
  const int width = WordWrap() ? Width() : static_cast<int>(std::ceil(d->idealWidth()));
  const int height = static_cast<int>(std::ceil(d->size().height()));
  TReqResize request;
  request.nmhdr.hwndFrom = Handle();
  request.nmhdr.code = EN_REQUESTRESIZE;
  request.rc = Rect(0, 0, width, height);
  // Sent while a key or other message of the widget is handled (a request
  // after each change): its own default handling must not make that message
  // look unhandled, or the widget would act on the key a second time.
  const bool defaultCalled = Impl()->DefaultCalled;
  // The request lives on the stack, so a handler may use the pointer only during this call.
  Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
  Impl()->DefaultCalled = defaultCalled;
}

void TRichEdit::RenderTo(TCanvas* Canvas, const TRect& R) {
  if (!Canvas || R.IsEmpty()) return;
  HandleNeeded();
  const TMemoWidget w(this);
  if (!w) return;
  const QTextDocument* source = w.Document();
  const QColor text = GfxToQColor(Font()->Color());
  const bool wrap = WordWrap();
  GfxPaintWithQt(Canvas, R, [&](QPainter& p, double units) {
    // The layout works in unscaled units: for a rectangle 600 wide and a scale of 2, the text is
    // wrapped at 300 and drawn twice as large.
    const double width = R.Width() / units, height = R.Height() / units;
    const std::unique_ptr<QTextDocument> d = LaidOut(source, width, wrap);
    // Must come before the scaling, as R.Left and R.Top are already in canvas units and would
    // otherwise be multiplied too.
    p.translate(R.Left, R.Top);
    p.scale(units, units);
    QAbstractTextDocumentLayout::PaintContext context;
    // Colours the runs that have no foreground of their own.
    context.palette.setColor(QPalette::Text, text);
    context.clip = QRectF(0, 0, width, height);
    d->documentLayout()->draw(&p, context);
  });
}

void TRichEdit::Print(const std::string& title) {
  TPrinterText out;
  // Stored for now; Open puts it on the canvas once the document has begun.
  out.SetFont(Font());
  out.Open(title);
  try {
    // Prints the plain lines in the control's font; the formats of the runs are not carried over.
    for (const std::string& line : Lines()) out.WriteLn(line);
  } catch (...) {
    // Has to happen before out is destroyed: its destructor would end a job still in progress, and
    // so print the part written so far.
    if (Printer()->Printing()) Printer()->Abort();
    throw;
  }
  out.Close();
}

// Without a printer the global one is used. It is not owned and must outlive this object; the font
// is a private copy.
TPrinterText::TPrinterText(TPrinter* printer)
    : FPrinter(printer ? printer : Printer()), FFont(std::make_unique<TFont>()) {}

TPrinterText::~TPrinterText() {
  // Ends a job whose Close was not reached. Exceptions stop here, because one leaving a destructor
  // would end the program.
  if (FOpen && FPrinter->Printing()) {
    try {
      FPrinter->EndDoc();
    } catch (...) {
    }
  }
}

void TPrinterText::Open(const std::string& title) {
  FPrinter->SetTitle(title);
  FPrinter->BeginDoc();
  // Set after BeginDoc, so that a failed start leaves nothing for Close or the destructor to end.
  FOpen = true;
  FY = 0;
  FLines = 0;
  FPages = 1;
  FPrinter->Canvas()->SetFont(FFont.get());
}

void TPrinterText::SetFont(const TFont* font) {
  // Copies the font, so the caller's may change or go away. While printing, the new font applies
  // from the next line.
  FFont->Assign(font);
  if (FOpen) FPrinter->Canvas()->SetFont(FFont.get());
}

void TPrinterText::WriteLn(const std::string& line) {
  if (!FOpen) throw EPrinter("Printing not in progress");
  TCanvas* c = FPrinter->Canvas();
  // Measured on a fixed text, so lines have the same height whatever they hold, blank ones
  // included; at least 1, so that FY moves on.
  const int h = std::max(1, c->TextHeight("Wg"));
  // With a page height of 100 and lines of 30, lines go to 0, 30 and 60, and the fourth starts a
  // new page because 90 + 30 is above 100. The test for FY above 0 lets a line taller than the
  // page print at its top instead of leaving a blank page first.
  if (FY > 0 && FY + h > FPrinter->PageHeight()) {
    FPrinter->NewPage();
    c = FPrinter->Canvas();
    // The canvas is fetched again and given the font anew, so that the new page does not depend on
    // what NewPage leaves set.
    c->SetFont(FFont.get());
    FY = 0;
    ++FPages;
  }
  if (!line.empty()) c->TextOut(0, FY, line);
  FY += h;
  ++FLines;
}

void TPrinterText::Close() {
  if (!FOpen) return;
  // Cleared before EndDoc, so that the destructor does not try again if EndDoc throws.
  FOpen = false;
  FPrinter->EndDoc();
}
