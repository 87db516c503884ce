// The edit, memo, mask edit and in-place edit that insert typed characters themselves after the key events.
#include "platform/ui/controls/editctrls.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/qt_private.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/positions.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/application/taborder.h"
#include "platform/ui/exchange/clipboard.h"
#include "platform/ui/qt/qt_edit.h"
#include "platform/ui/qt/qt_memo.h"
#include "platform/ui/qt/qt_ui.h"

namespace {

// Sends the characters the bridge leaves to the widget (beyond ASCII, and
// an input method's result) through WM_CHAR. Installed after the bridge, so
// it sees the events first.
class TWideCharFilter : public QObject {
public:
  TWideCharFilter(TWinControl* control, std::shared_ptr<bool> alive, QObject* parent)
      : QObject(parent), FControl(control), FAlive(std::move(alive)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // The filter is owned by the widget, not by the control, so the shared flag is read before
    // FControl is touched.
    if (!*FAlive) return false;
    if (event->type() == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Counting code points rather than UTF-16 units lets a character stored as a surrogate pair
      // still count as one.
      const QList<uint> cps = ke->text().toUcs4();
      // An Alt chord is left to the bridge, which types nothing for it.
      if (cps.size() != 1 || cps[0] < 0x80 || IsAltChord(ke)) return false;
      const uint16_t vk = QtKeyToVK(ke->key());
      const TShiftState shift = QtModifiersToShift(ke->modifiers(), Qt::NoButton);
      // The shift state travels in the upper 32 bits, above a repeat count of 1 in the lower half.
      const LPARAM keyData = static_cast<LPARAM>((static_cast<uint64_t>(shift.Bits()) << 32) | 1);
      // A local copy of the flag, because a key handler may destroy the control and with it the
      // widget that owns this filter; the member could then no longer be read.
      std::shared_ptr<bool> alive = FAlive;
      GuardEvent(FControl, [&] {
        // A character without a virtual key sends WM_CHAR alone.
        if (vk != 0) FControl->Perform(WM_KEYDOWN, vk, keyData);
        if (*alive) FControl->Perform(WM_CHAR, cps[0], keyData);
      });
      // Using up the event keeps the widget from inserting the character a second time.
      return true;
    }
    if (event->type() == QEvent::InputMethod) {
      auto* ie = static_cast<QInputMethodEvent*>(event);
      // While the user is still composing there is nothing to commit, and the event goes on to the
      // widget.
      if (ie->commitString().isEmpty()) return false;
      std::shared_ptr<bool> alive = FAlive;
      const QList<uint> cps = ie->commitString().toUcs4();
      GuardEvent(FControl, [&] {
        // One WM_CHAR goes out for each code point, and the flag is read before each, since the
        // handler of one character may destroy the control before the next.
        for (uint cp : cps) {
          if (!*alive) return;
          FControl->Perform(WM_CHAR, cp, 0);
        }
      });
      return true;
    }
    return false;
  }

private:
  TWinControl* FControl;
  std::shared_ptr<bool> FAlive;
};

Qt::Alignment AlignmentFlag(TAlignment a) {
  return a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
}

}  // namespace

// Call this once the window exists; before that it does nothing.
void InstallWideCharInput(TWinControl* Control) {
  TWinControlImpl* impl = Control->Impl();
  if (!impl || !impl->Widget) return;
  // Key events arrive at the widget that holds the focus, which may be an inner one, so the filter
  // goes there.
  QWidget* w = impl->Focus ? impl->Focus : impl->Widget.data();
  w->installEventFilter(new TWideCharFilter(Control, impl->Alive, w));
}

// ---------------------------------------------------------------------------
// TCustomEdit

ZV_CLASS_IMPL(TCustomEdit, TEdit)

void TCustomEdit::DeclareProperties(TClassInfo& c) {
  c.Boolean<TCustomEdit>("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true);
  c.Boolean<TCustomEdit>("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize, true);
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TEdit(AOwner) {}

// The inherited method builds the widget; after that the frame, alignment, rectangle and colours
// kept in the fields are put on it, so those properties can be set before there is a window.
void TCustomEdit::CreateWnd() {
  TEdit::CreateWnd();
  const TEditWidget e(this);
  QWidget* w = e.Line() ? static_cast<QWidget*>(e.Line()) : e.Lines();
  if (!w) return;
  w->installEventFilter(new TWideCharFilter(this, Impl()->Alive, w));
  // Text reaches the edit by typing and the clipboard messages only (no
  // dropped text), so that a descendant can refuse it.
  w->setAcceptDrops(false);
  // In a scrolling widget the viewport is what receives the drops, so it has to refuse them as
  // well.
  if (e.Lines()) e.Lines()->viewport()->setAcceptDrops(false);
  e.SetFrame(FBorderStyle != bsNone);
  e.SetAlignment(AlignmentFlag(FAlignment));
  ApplyRect();
  ApplyLook();
}

// Switching it on fits the height at once; switching it off leaves the height as it is.
void TCustomEdit::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  FAutoSize = v;
  if (v) AdjustHeight();
}

void TCustomEdit::CMFontChanged(TMessage& M) {
  TEdit::CMFontChanged(M);
  if (FAutoSize) AdjustHeight();
}

void TCustomEdit::AdjustHeight() {
  // A line of the font, with room for the frame when there is one.
  const QFontMetrics m(GfxMakeQFont(*Font()));
  // A font 15 pixels high gives a height of 23 with a frame and 17 without.
  SetHeight(m.height() + (FBorderStyle == bsNone ? 2 : 8));
}

void TCustomEdit::SetHideSelection(bool v) {
  if (v == FHideSelection) return;
  FHideSelection = v;
  ApplyLook();
}

void TCustomEdit::SetBiDiMode(TBiDiMode v) {
  // Cleared before the comparison, so that setting even the value already in force makes it the
  // control's own.
  FParentBiDiMode = false;
  if (v == FBiDiMode) return;
  FBiDiMode = v;
  ApplyLook();
}

void TCustomEdit::ApplyLook() {
  const TEditWidget e(this);
  QWidget* w = e.Line() ? static_cast<QWidget*>(e.Line()) : e.Lines();
  if (!w) return;
  w->setLayoutDirection(FBiDiMode == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  // Unfocused, the selection keeps its colours or shows none.
  QPalette p = w->palette();
  // The visible colours come from the style's palette because the widget's own inactive entries
  // may still hold the hiding colours of an earlier call.
  const QPalette active = w->style()->standardPalette();
  // Hiding means painting the selection in the background colour with the normal text colour. Both
  // roles have to change together, or the selected text could become unreadable on its new
  // background.
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             FHideSelection ? p.color(QPalette::Inactive, QPalette::Base)
                            : active.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             FHideSelection ? p.color(QPalette::Inactive, QPalette::Text)
                            : active.color(QPalette::Active, QPalette::HighlightedText));
  w->setPalette(p);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
  TEditWidget(this).SetFrame(v != bsNone);
}

void TCustomEdit::SetAlignment(TAlignment v) {
  if (v == FAlignment) return;
  FAlignment = v;
  TEditWidget(this).SetAlignment(AlignmentFlag(v));
}

// The rectangle is kept even without a window; CreateWnd applies it later.
void TCustomEdit::SetRect(const TRect& r) {
  FRect = r;
  ApplyRect();
}

// Turns the rectangle into margins. With a client width of 200, Left 10, Top 2 and Right 190, a
// multi-line edit gets margins of 10, 2 and 10 (left, top, right), a single-line edit 9, 0 and 10.
void TCustomEdit::ApplyRect() {
  const TEditWidget w(this);
  if (!w || FRect.IsEmpty()) return;
  // The widget keeps its own frame and padding; the rectangle narrows the
  // text area from the sides (and, with several lines, from the top).
  const int right = std::max(0, ClientWidth() - FRect.Right);
  if (w.Lines()) w.SetTextMargins(std::max(0, FRect.Left), std::max(0, FRect.Top), right, 0);
  else w.SetTextMargins(std::max(0, FRect.Left - 1), 0, right, 0);
}

void TCustomEdit::BoundsChanged(bool sizeChanged) {
  TEdit::BoundsChanged(sizeChanged);
  // The right margin is measured from the client width, so a new size makes the old margin wrong.
  if (sizeChanged) ApplyRect();
}

// Runs the key press event first and then acts on the character it leaves: clipboard command, line
// break, control character or text to insert. The comparisons of ch with code tell a character as
// typed from one that a handler put in its place.
void TCustomEdit::WMChar(TMessage& M) {
  const uint32_t code = static_cast<uint32_t>(M.WParam);
  if (code == 127) {  // the Delete key types nothing
    DefaultHandler(M);
    return;
  }
  const uint32_t wide = code > 255 ? code : 0;
  // The event carries a single byte, so a larger code is shown to it as 255. For code 8364, a
  // handler that leaves 255 alone gets 8364 inserted below; one that sets 'e' gets 'e'.
  if (wide) M.WParam = 255;
  if (DoKeyPress(M)) return;
  uint32_t ch = static_cast<uint32_t>(M.WParam & 0xFF);
  if (wide && ch == 255) ch = wide;
  // 3, 22 and 24 are what Ctrl+C, Ctrl+V and Ctrl+X type. They are sent on as messages so that a
  // descendant's Dispatch can handle them in its own way, as the mask edit does.
  if (ch == code && (ch == 3 || ch == 22 || ch == 24)) {
    Perform(ch == 3 ? WM_COPY : ch == 22 ? WM_PASTE : WM_CUT, 0, 0);
    return;
  }
  if ((ch == 13 || ch == 10) && TEditWidget(this).Lines()) {
    // Enter (and Ctrl+Enter) breaks the line of a multi-line edit.
    if (!ReadOnly()) SetSelText("\r\n");
    // Returns for a read-only edit too, so that the widget does not get the Enter either.
    return;
  }
  if (ch < 32) {
    // A control character goes to the widget as typed; one that a key event
    // made out of a printable character is dropped.
    if (ch == code) DefaultHandler(M);
    return;
  }
  InsertChar(ch);
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: {
      // These messages act on the widget's text and selection, so the window is created if it is
      // not there yet.
      HandleNeeded();
      const TEditWidget w(this);
      if (!w) return;
      // Copy is tested before ReadOnly because it must work in a read-only edit; the commands
      // after it change the text and are refused there.
      if (M.Msg == WM_COPY) w.Copy();
      else if (ReadOnly()) return;
      else if (M.Msg == WM_CUT) w.Cut();
      else if (M.Msg == WM_PASTE) w.Paste();
      else if (M.Msg == WM_CLEAR) w.DeleteSelection();
      else w.Undo();
      return;
    }
    case WM_MBUTTONUP:
      // No pasting of the selection with the middle button.
      TEdit::Dispatch(M);
      // Impl is tested again because a handler run by the inherited Dispatch may have taken the
      // window away.
      if (Impl()) Impl()->DefaultCalled = false;
      return;
    default: TEdit::Dispatch(M);
  }
}

void TCustomEdit::WMKeyDown(TMessage& M) {
  if (DoKeyDown(M)) return;
  if (M.WParam == VK_TAB && TEditWidget(this) && Impl()->InEvent == 0) {
    // Not typed: the window system will not move the focus itself.
    if (TWinControl* next = NextTabStop(this, !KeyDataToShiftState(M.LParam).Contains(ssShift))) next->SetFocus();
    return;
  }
  DefaultHandler(M);
}

int TCustomEdit::CharFromPos(TPoint P) const { return TEditWidget(this).CharFromPos(QPoint(P.X, P.Y)); }

// Code is a Unicode code point and replaces the selection as UTF-8; 233, for example, goes in as
// the two bytes C3 A9.
void TCustomEdit::InsertChar(uint32_t Code) {
  if (ReadOnly()) return;
  std::string s;
  AppendUtf8(s, Code);
  SetSelText(s);
}

// ---------------------------------------------------------------------------
// Mask edits

ZV_CLASS_IMPL(TCustomMaskEdit, TCustomEdit)

void TCustomMaskEdit::DeclareProperties(TClassInfo& c) {
  c.String<TCustomMaskEdit>(
      "EditMask", [](TCustomMaskEdit* o) { return o->EditMask(); }, &TCustomMaskEdit::SetEditMask);
}

namespace {
// Tells whether a position of the given mask character accepts c. Capital and small letters of the
// mask are treated alike here.
bool SlotTakes(char kind, char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // Only printable ASCII gets through, so each character put into a position is exactly one byte
  // and the byte index stays the position's index.
  if (u < 32 || u > 126) return false;
  switch (kind) {
    case 'L':
    case 'l': return std::isalpha(u) != 0;
    case 'A':
    case 'a': return std::isalnum(u) != 0;
    case '0':
    case '9': return std::isdigit(u) != 0;
    case '#': return std::isdigit(u) != 0 || c == '+' || c == '-';
    default: return true;  // C c
  }
}
}  // namespace

// Compiles the mask into FSlots, one entry for each position shown. An entry with a Kind is open
// to typing; one with Kind 0 shows its fixed Literal. The other methods of the mask work from this
// list, not from the mask string.
void TCustomMaskEdit::SetEditMask(const std::string& v) {
  FEditMask = v;
  FSlots.clear();
  // Back to the default first, or the blank of the previous mask would stay when the new one names
  // none.
  FBlank = '_';
  // The positions end at the first ';' not taken literally.
  size_t end = 0;
  for (; end < v.size() && v[end] != ';'; ++end)
    if (v[end] == '\\') ++end;
  // A backslash at the very end makes the loop step past the string: a mask of '0' and '\' has
  // size 2 but leaves end at 3.
  end = std::min(end, v.size());
  if (end < v.size()) {
    // In "!99/99;1;*" the positions end at index 6, the second semicolon is at 8 and the blank
    // becomes '*'. The part between the semicolons is not used.
    const size_t second = v.find(';', end + 1);
    if (second != std::string::npos && second + 1 < v.size()) FBlank = v[second + 1];
  }
  // 1 makes the following positions upper case, -1 lower case, 0 leaves them as typed. The value
  // is stored with each open position, so a later change affects only those after it.
  int textCase = 0;
  for (size_t i = 0; i < end; ++i) {
    const char c = v[i];
    switch (c) {
      case '!': break;
      case '>':
        if (i + 1 < end && v[i + 1] == '<') {
          textCase = 0;
          ++i;
        } else textCase = 1;
        break;
      case '<': textCase = -1; break;
      case '\\':
        // The escaped character becomes a literal even if it would otherwise mean something in a
        // mask; a backslash with nothing after it adds no position.
        if (i + 1 < end) FSlots.push_back({0, v[++i], 0});
        break;
      case 'L':
      case 'l':
      case 'A':
      case 'a':
      case 'C':
      case 'c':
      case '0':
      case '9':
      case '#': FSlots.push_back({c, 0, textCase}); break;
      // The separators are copied when the mask is set; a later change of FormatSettings shows
      // only after the mask is set again.
      case ':': FSlots.push_back({0, FormatSettings.TimeSeparator, 0}); break;
      case '/': FSlots.push_back({0, FormatSettings.DateSeparator, 0}); break;
      case '_': FSlots.push_back({0, ' ', 0}); break;
      default: FSlots.push_back({0, c, 0});
    }
  }
  RefreshShownText();
}

// Lays a text over the mask. A text exactly as long as the mask is matched index by index; any
// other length is filled in from the left. For "99/99", "1 /23" shows as "1_/23" and "1234" as
// "12/34".
std::string TCustomMaskEdit::ShownText(const std::string& Text) const {
  if (FSlots.empty()) return Text;
  std::string shown(FSlots.size(), FBlank);
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (!FSlots[i].Kind) shown[i] = FSlots[i].Literal;
  if (Text.size() == FSlots.size()) {
    // Position by position, as the edit's own text is.
    for (size_t i = 0; i < FSlots.size(); ++i)
      if (FSlots[i].Kind && SlotTakes(FSlots[i].Kind, Text[i])) shown[i] = Text[i];
    return shown;
  }
  // Otherwise the characters fill the positions in turn; literals the text
  // holds in their place are passed over.
  size_t slot = 0;
  for (char c : Text) {
    while (slot < FSlots.size() && !FSlots[slot].Kind && FSlots[slot].Literal != c) ++slot;
    // What is left over once the positions have run out is dropped.
    if (slot >= FSlots.size()) break;
    // The text brought the literal itself: "12/3" uses its '/' up here and shows "12/3_".
    if (!FSlots[slot].Kind) {
      ++slot;
      continue;
    }
    // A space leaves its position blank but moves on. A character the position refuses is dropped
    // without moving on, so "1x2" shows "12/__".
    if (c == ' ' || SlotTakes(FSlots[slot].Kind, c)) {
      if (c != ' ') shown[slot] = c;
      ++slot;
    }
  }
  return shown;
}

// The way back from what is shown to the text. The result is as long as the mask, with its
// literals in place and a space where a character does not fit: "1_/23" gives "1 /23". The letter
// case of the mask is applied here, so ">LL" turns "ab" into "AB".
std::string TCustomMaskEdit::TextOfShown(const std::string& Shown) const {
  if (FSlots.empty()) return Shown;
  std::string text = Shown.substr(0, FSlots.size());
  // A shown text that is too short is padded, so that each index of FSlots is also valid in text.
  text.resize(FSlots.size(), ' ');
  for (size_t i = 0; i < FSlots.size(); ++i) {
    const TSlot& s = FSlots[i];
    if (!s.Kind) text[i] = s.Literal;
    else if (!SlotTakes(s.Kind, text[i])) text[i] = ' ';
    else if (s.Case)
      text[i] = static_cast<char>(s.Case > 0 ? std::toupper(static_cast<unsigned char>(text[i]))
                                             : std::tolower(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// Puts Ch into the first open position at or after the caret and moves the caret to the next open
// one. With "99/99" and the caret at 1, a '5' goes to position 1 and the caret jumps over the '/'
// to 3.
bool TCustomMaskEdit::PutChar(char Ch) {
  const int n = static_cast<int>(FSlots.size());
  int at = SelStart();
  while (at < n && !At(FSlots, at).Kind) ++at;
  // False means that nothing was changed: either no open position is left or this one refuses the
  // character.
  if (at >= n || !SlotTakes(At(FSlots, at).Kind, Ch)) return false;
  std::string text = Text();
  At(text, at) = Ch;
  SetText(text);
  int next = at + 1;
  while (next < n && !At(FSlots, next).Kind) ++next;
  // Placed after SetText, because the caret counts in the newly shown text.
  SetSelStart(std::min(next, n));
  return true;
}

// Blanks the open positions from First up to but not including Last. Literals stay and nothing
// moves left, so the text keeps its length. The caret ends at First, which the callers that type
// or paste afterwards rely on.
void TCustomMaskEdit::EmptySlots(int First, int Last) {
  std::string text = Text();
  for (int i = std::max(0, First); i < Last && i < static_cast<int>(FSlots.size()); ++i)
    if (At(FSlots, i).Kind) At(text, i) = ' ';
  SetText(text);
  SetSelStart(First);
}

void TCustomMaskEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // Key is looked at only after the inherited handler, which may have changed or cleared it.
  if (Key != VK_DELETE || !IsMasked() || ReadOnly()) return;
  const int start = SelStart(), length = SelLength();
  // Without a selection the position at the caret is emptied; if that is a literal, the text stays
  // the same.
  EmptySlots(start, start + std::max(1, length));
  // Cleared so that the widget does not delete as well and pull the following characters out of
  // their positions.
  Key = 0;
}

void TCustomMaskEdit::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  // Control characters other than Backspace leave this method unchanged, so that WMChar can still
  // turn them into clipboard commands.
  if (!IsMasked() || Key == 0 || ReadOnly()) return;
  const unsigned char u = static_cast<unsigned char>(Key);
  if (u == 8) {
    const int start = SelStart(), length = SelLength();
    if (length > 0) EmptySlots(start, start + length);
    else {
      // Backspace passes over literals: in "99/99" with the caret at 3 it skips the '/' at 2 and
      // empties position 1.
      int at = start - 1;
      while (at >= 0 && !At(FSlots, at).Kind) --at;
      if (at >= 0) EmptySlots(at, at + 1);
    }
    Key = 0;
  } else if (u >= 32) {
    // The selection is emptied before the character is tried, so it is gone even if the character
    // is then refused with a beep.
    if (SelLength() > 0) {
      const int start = SelStart();
      EmptySlots(start, start + SelLength());
    }
    if (!PutChar(Key)) MessageBeep(0);
    // With Key cleared, WMChar finds nothing left to insert; otherwise the character would go in
    // twice.
    Key = 0;
  }
}

void TCustomMaskEdit::Dispatch(TMessage& M) {
  // With a mask, paste, cut and clear must go position by position; the widget's own commands
  // would shift characters across the literals.
  if (!IsMasked() || (M.Msg != WM_PASTE && M.Msg != WM_CUT && M.Msg != WM_CLEAR)) {
    TCustomEdit::Dispatch(M);
    return;
  }
  if (ReadOnly()) return;
  if (M.Msg == WM_PASTE) {
    PasteText(Clipboard()->HasFormat(CF_TEXT) ? Clipboard()->AsText() : std::string());
    return;
  }
  const int start = SelStart(), length = SelLength();
  // The copy is taken first, since emptying the positions also loses the selection.
  if (M.Msg == WM_CUT) Clipboard()->SetAsText(SelText());
  if (length > 0) EmptySlots(start, start + length);
}

void TCustomMaskEdit::PasteText(const std::string& Text) {
  if (ReadOnly()) return;
  if (!IsMasked()) {
    SetSelText(Text);
    return;
  }
  const int start = SelStart(), length = SelLength();
  if (length > 0) EmptySlots(start, start + length);
  // Each PutChar goes on from where the last left the caret. The first character refused ends the
  // paste, and those before it stay.
  for (char c : Text)
    if (!PutChar(c)) break;
}

ZV_CLASS_IMPL_NOPROPS(TMaskEdit, TCustomMaskEdit)

// ---------------------------------------------------------------------------
// TCustomMemo

namespace {
void ApplyScrollBars(QAbstractScrollArea* w, TScrollStyle v) {
  // Each bar is either always there or never; none appears only when the text needs it.
  w->setHorizontalScrollBarPolicy(v == ssHorizontal || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  w->setVerticalScrollBarPolicy(v == ssVertical || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
void ApplyBorder(QAbstractScrollArea* w, TBorderStyle v) {
  w->setFrameShape(v == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}
}  // namespace

ZV_CLASS_IMPL(TCustomMemo, TWinControl)

void TCustomMemo::DeclareProperties(TClassInfo& c) {
  c.Boolean<TCustomMemo>("ReadOnly", &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly, false);
  c.Boolean<TCustomMemo>("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true);
  c.Boolean<TCustomMemo>("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs, false);
  c.Boolean<TCustomMemo>("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true);
  const TEnumInfo& scrollBars = EnumNamesOf<TScrollStyle>();
  c.Enum<TCustomMemo>("ScrollBars", scrollBars, &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ssNone);
}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TWinControl(AOwner) {
  // The defaults go straight into the fields, as there is no window to bring in line yet.
  FControlStyle = {csClickEvents, csDoubleClicks};
  FWidth = 185;
  FHeight = 89;
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
}

TCustomMemo::~TCustomMemo() {
  // The window is destroyed here, while the object is still a TCustomMemo; in the base destructor
  // virtual calls would no longer reach this class.
  Destroying();
  DestroyHandle();
}

struct TMemoAccess {
  static void FromWidget(TCustomMemo* m, const QString& text) {
    // SetText announces its change itself, so the signal raised by its own write to the widget is
    // ignored.
    if (m->FSyncing) return;
    const std::string t = TEditWidget::FromWidgetText(text);
    if (t == m->FText) return;
    // Stored before Change, so that an OnChange handler already reads the new text.
    m->FText = t;
    m->Change();
  }
};

void TCustomMemo::SetHideSelection(bool v) {
  if (v == FHideSelection) return;
  FHideSelection = v;
  ApplyLook();
}

void TCustomMemo::SetBiDiMode(TBiDiMode v) {
  FParentBiDiMode = false;
  if (v == FBiDiMode) return;
  FBiDiMode = v;
  ApplyLook();
}

void TCustomMemo::ApplyLook() {
  const TMemoWidget w(this);
  if (!w) return;
  QAbstractScrollArea* area = w.Area();
  area->setLayoutDirection(FBiDiMode == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  // Unfocused, the selection keeps its colours or shows none.
  QPalette p = area->palette();
  const QPalette active = area->style()->standardPalette();
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             FHideSelection ? p.color(QPalette::Inactive, QPalette::Base)
                            : active.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             FHideSelection ? p.color(QPalette::Inactive, QPalette::Text)
                            : active.color(QPalette::Active, QPalette::HighlightedText));
  area->setPalette(p);
}

void TCustomMemo::CreateWnd() {
  QAbstractScrollArea* area;
  std::shared_ptr<bool> guard = Impl()->Alive;
  // The widget keeps this callback, so it checks the flag first; once the control is gone it lets
  // the text through rather than use a dead object.
  auto allow = [this, guard](const QMimeData* m) { return !*guard || AllowPaste(m); };
  if (RichWidget()) {
    auto* r = new TRichTextWidget();
    r->setAcceptRichText(false);
    r->AllowInsert = allow;
    area = r;
  } else {
    auto* p = new TPlainMemoWidget();
    p->AllowInsert = allow;
    area = p;
  }
  AttachWidget(this, area);
  // The mouse goes to the viewport, not to the scroll area that has the focus.
  area->viewport()->setMouseTracking(true);
  area->viewport()->installEventFilter(Impl()->Bridge.get());
  const TMemoWidget w(this);
  // The text goes in before textChanged is connected below, so filling a new window does not fire
  // OnChange.
  w.SetPlainText(TEditWidget::ToWidgetText(FText));
  w.SetReadOnly(FReadOnly);
  w.SetWordWrap(FWordWrap);
  w.SetTabChangesFocus(!FWantTabs);
  ApplyScrollBars(area, FScrollBars);
  ApplyBorder(area, FBorderStyle);
  ApplyLook();
  area->installEventFilter(new TWideCharFilter(this, Impl()->Alive, area));
  area->setAcceptDrops(false);
  std::shared_ptr<bool> alive = Impl()->Alive;
  // The two kinds of widget each have their own textChanged signal, so the generic lambda takes
  // the type from the widget it is given.
  w.Apply([this, alive](auto* e) {
    QObject::connect(e, &std::remove_pointer_t<decltype(e)>::textChanged, [this, alive, e] {
      if (*alive) GuardEvent(this, [this, e] { TMemoAccess::FromWidget(this, e->toPlainText()); });
    });
  });
}

// Decides on a paste as a whole: it goes in complete or not at all. A limit of 0 or less means no
// limit.
bool TCustomMemo::AllowPaste(const QMimeData* m) {
  if (FMaxLength <= 0 || !m || !m->hasText()) return true;
  const TMemoWidget w(this);
  if (!w) return true;
  const QTextCursor c = w.TextCursor();
  // The document counts its closing paragraph mark, hence the -1, and the selection will be
  // replaced. With 8 characters, 3 of them selected, and a limit of 10, 5 are kept: a paste of 5
  // fits, one of 6 is refused.
  const int64_t kept = w.Document()->characterCount() - 1 - (c.selectionEnd() - c.selectionStart());
  const int64_t offered = m->text().size();
  if (kept + offered <= FMaxLength) return true;
  if (OnPasteRefused) GuardEvent(this, [&] { OnPasteRefused(this, offered); });
  return false;
}

// Unlike typing, this path writes FText first and then the widget. Setting the text from code also
// fires OnChange, except while the component is loading or when the text is the same.
void TCustomMemo::SetText(const std::string& v) {
  if (v == FText) return;
  FText = v;
  if (const TMemoWidget w{this}) {
    FSyncing = true;
    w.SetPlainText(TEditWidget::ToWidgetText(v));
    FSyncing = false;
  }
  Perform(CM_TEXTCHANGED, 0, 0);
  if (!FComponentState.Contains(csLoading)) Change();
}

void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

// Like the setters that follow, it keeps the value and passes it on only if there is a window;
// CreateWnd applies it otherwise.
void TCustomMemo::SetReadOnly(bool v) {
  FReadOnly = v;
  if (const TMemoWidget w{this}) w.SetReadOnly(v);
}

void TCustomMemo::SetWordWrap(bool v) {
  FWordWrap = v;
  if (const TMemoWidget w{this}) w.SetWordWrap(v);
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  FScrollBars = v;
  if (const TMemoWidget w{this}) ApplyScrollBars(w.Area(), v);
}

void TCustomMemo::SetBorderStyle(TBorderStyle v) {
  FBorderStyle = v;
  if (const TMemoWidget w{this}) ApplyBorder(w.Area(), v);
}

void TCustomMemo::SetWantTabs(bool v) {
  FWantTabs = v;
  if (const TMemoWidget w{this}) w.SetTabChangesFocus(!v);
}

int TCustomMemo::SelStart() const {
  // This is the lower end of the selection, whichever way it was made.
  if (const TMemoWidget w{this}) return w.TextCursor().selectionStart();
  return 0;
}

void TCustomMemo::SetSelStart(int v) {
  if (const TMemoWidget w{this}) {
    QTextCursor c = w.TextCursor();
    // Moving the cursor this way also drops the selection.
    c.setPosition(v);
    w.SetTextCursor(c);
  }
}

int TCustomMemo::SelLength() const {
  if (const TMemoWidget w{this}) {
    const QTextCursor c = w.TextCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

void TCustomMemo::SelectAll() {
  if (const TMemoWidget w{this}) w.Apply([](auto* e) { e->selectAll(); });
}

void TCustomMemo::SetSelText(const std::string& v) {
  // The text is inserted through the widget, whose textChanged signal then updates FText and calls
  // Change; hence a window is needed. ReadOnly is not tested here, so callers do that first.
  HandleNeeded();
  if (const TMemoWidget w{this}) w.InsertPlainText(TEditWidget::ToWidgetText(v));
}

void TCustomMemo::InsertChar(uint32_t Code) {
  if (FReadOnly) return;
  std::string s;
  AppendUtf8(s, Code);
  SetSelText(s);
}

bool TCustomMemo::EditsTextWithKey(uint16_t Key, TShiftState Shift) const {
  return ClipboardKeyOf(Key, Shift) != TClipboardKey::None;
}

void TCustomMemo::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_WANTSPECIALKEY:
      // Return breaks the line instead of pressing the dialog's default
      // button; Tab types a tab instead of moving the focus.
      M.Result = (M.WParam == VK_RETURN && FWantReturns) || (M.WParam == VK_TAB && FWantTabs) ? 1 : 0;
      return;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_UNDO: {
      HandleNeeded();
      const TMemoWidget w(this);
      if (!w) return;
      if (M.Msg == WM_COPY) w.Copy();
      else if (FReadOnly) return;
      else if (M.Msg == WM_CUT) w.Cut();
      else if (M.Msg == WM_PASTE) {
        // Only text is pasted: the text widgets fail on a clipboard that
        // holds no format at all (an emptied one, or one no program owns).
        if (Clipboard()->HasFormat(CF_TEXT)) w.Paste();
      } else w.Undo();
      return;
    }
    case WM_MBUTTONUP:
      TWinControl::Dispatch(M);
      if (Impl()) Impl()->DefaultCalled = false;
      return;
    default: TWinControl::Dispatch(M);
  }
}

// Follows the same steps as TCustomEdit::WMChar, including the 255 that stands in for larger
// codes, but Enter and Tab depend on WantReturns and WantTabs.
void TCustomMemo::WMChar(TMessage& M) {
  const uint32_t code = static_cast<uint32_t>(M.WParam);
  if (code == 127) {
    DefaultHandler(M);
    return;
  }
  const uint32_t wide = code > 255 ? code : 0;
  if (wide) M.WParam = 255;
  if (DoKeyPress(M)) return;
  uint32_t ch = static_cast<uint32_t>(M.WParam & 0xFF);
  if (wide && ch == 255) ch = wide;
  if (ch == code && (ch == 3 || ch == 22 || ch == 24)) {
    Perform(ch == 3 ? WM_COPY : ch == 22 ? WM_PASTE : WM_CUT, 0, 0);
    return;
  }
  if (ch == 13) {
    if (FWantReturns && !FReadOnly) SetSelText("\r\n");
    // Without WantReturns the Enter ends here and is not passed to the widget.
    return;
  }
  if (ch == 9) {
    if (!FWantTabs) DefaultHandler(M);  // the widget moves the focus
    else if (!FReadOnly) SetSelText("\t");
    return;
  }
  if (ch < 32) {
    if (ch == code) DefaultHandler(M);
    return;
  }
  InsertChar(ch);
}

// ---------------------------------------------------------------------------
// TInplaceEdit

ZV_CLASS_IMPL_NOPROPS(TInplaceEdit, TCustomMaskEdit)

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner), FGrid(dynamic_cast<TCustomGrid*>(AOwner)) {
  SetAutoSize(false);  // the cell gives the size
  SetBorderStyle(bsNone);
  SetVisible(false);
  SetAutoSelect(false);
  SetMultiLine(true);
  if (FGrid) SetParent(FGrid);
}

// Loads the grid's current cell. The mask is set before the text, because the text is laid out
// over the mask's positions; at the end all is selected, so that typing replaces the cell's
// content.
void TInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  SetEditMask(FGrid->GetEditMask(CellOfGrid(FGrid->Col(), FGrid->Row())));
  // A negative limit from the grid is taken as 0.
  SetMaxLength(std::max(0, FGrid->GetEditLimit()));
  SetText(FGrid->GetEditText(CellOfGrid(FGrid->Col(), FGrid->Row())));
  SelectAll();
}

void TInplaceEdit::Move(const TRect& R) {
  // Right and Bottom lie just outside the cell: 10 to 74 gives a width of 64.
  SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  SetVisible(true);
}

void TInplaceEdit::Hide() { SetVisible(false); }

void TInplaceEdit::WMGetDlgCode(TMessage& M) {
  TCustomMaskEdit::WMGetDlgCode(M);
  if (!FGrid || !Visible()) return;
  // Claims all keys while the editor is up, so that they reach KeyDown, which hands the grid its
  // share.
  M.Result |= DLGC_WANTALLKEYS;
  // Tab moves between the cells where the grid tabs; elsewhere it is the
  // window's, which moves the focus on and so ends the edit.
  if (FGrid->Options().Contains(goTabs)) M.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::WMContextMenu(TMessage& M) {
  // A menu asked for from the keyboard belongs to the grid; one asked for with the mouse stays
  // with the editor.
  if (FGrid && M.LParam == KeyboardMenuRequest) {
    M.Result = FGrid->Perform(WM_CONTEXTMENU, M.WParam, M.LParam);
    return;
  }
  TCustomMaskEdit::WMContextMenu(M);
}

void TInplaceEdit::Dispatch(TMessage& M) {
  if (M.Msg != WM_PASTE || !FGrid) {
    TCustomMaskEdit::Dispatch(M);
    return;
  }
  // The grid chooses the text to paste instead of the clipboard being read here; if it gives none,
  // nothing changes.
  if (const std::optional<std::string> cell = FGrid->PastedCellText()) PasteText(*cell);
}

void TInplaceEdit::SendToParent(uint16_t& Key, TShiftState Shift) {
  if (FGrid) FGrid->KeyDown(Key, Shift);
  // Cleared whatever the grid did with the key, so that the editor does not act on it as well.
  Key = 0;
}

void TInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // The inherited handler may have used the key already, as it does with Delete under a mask.
  if (Key == 0 || !FGrid) return;
  // Every paste key pastes as Edit > Paste does, not as the widget would.
  if (IsPasteKey(Key, Shift)) {
    Perform(WM_PASTE, 0, 0);
    Key = 0;
    return;
  }
  const int len = static_cast<int>(Text().size());
  const bool none = SelLength() == 0;
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool always = FGrid->Options().Contains(goAlwaysShowEditor);
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: SendToParent(Key, Shift); break;
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) SendToParent(Key, Shift);
      break;
    // Moving along the row from inside the text only while the editor
    // stays up on every cell.
    case VK_LEFT:
    case VK_HOME:
      // Without Ctrl the key leaves the cell only when the caret is at the very start and nothing
      // is selected; otherwise it moves within the text.
      if (always && (ctrl || (none && SelStart() == 0))) SendToParent(Key, Shift);
      break;
    case VK_RIGHT:
    case VK_END:
      if (always && (ctrl || (none && SelStart() == len))) SendToParent(Key, Shift);
      break;
    default: break;
  }
}

void TInplaceEdit::KeyPress(char& Key) {
  if (FGrid && (Key == '\r' || Key == '\t' || Key == 27)) {
    FGrid->KeyPress(Key);
    // Enter, Tab and Escape are the grid's. Clearing Key matters most for Enter, since this is a
    // multi-line edit and WMChar would otherwise break the line.
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}
