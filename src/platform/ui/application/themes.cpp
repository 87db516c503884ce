// The visual-style entry points, drawing buttons, combo and spin buttons, headers and bars in the desktop style.
#include "platform/ui/application/themes.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cctype>

#include "platform/gfx/qt_private.h"

namespace {

// Draws the parts of five control classes with the QApplication's widget style.
// DesktopOpenThemeData turns a class list into a heap-allocated TTheme holding just the class; the
// caller passes that handle to the drawing and query functions until DesktopCloseThemeData deletes
// it. DesktopDrawThemeBackground checks the part, limits the state and works out the clip, then
// DrawPart fills in the Qt style option for the class. DesktopThemeFunction hands out the entry
// points by name. Without a QApplication there is no style, so opening gives null and drawing
// returns 1.
enum TThemeClass { tcButton, tcComboBox, tcSpin, tcHeader, tcProgress };

struct TTheme {
  TThemeClass Class;
};

// Parts are numbered from 1 to this count without gaps, which DesktopThemePartDefined relies on
// for its range check.
int PartCount(TThemeClass c) {
  switch (c) {
    case tcButton: return 3;
    case tcComboBox: return 1;
    case tcSpin: return 4;
    case tcHeader: return 1;
    case tcProgress: return 4;
  }
  return 0;
}

// Works on its own copy, lower-cased and trimmed of blanks, so " Button " matches "button". Writes
// out only when it returns true.
bool ClassOfName(std::string name, TThemeClass& out) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  if (name == "button") out = tcButton;
  else if (name == "combobox") out = tcComboBox;
  else if (name == "spin") out = tcSpin;
  else if (name == "header") out = tcHeader;
  else if (name == "progress") out = tcProgress;
  else return false;
  return true;
}

// Null also when the running application object is not a QApplication, since only that class has a
// widget style.
QStyle* DesktopStyle() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

// The common states: 1 normal, 2 hot, 3 pressed, 4 disabled.
void ApplyState(QStyleOption& opt, int sub) {
  opt.state = QStyle::State_None;
  opt.palette.setCurrentColorGroup(sub == 4 ? QPalette::Disabled : QPalette::Active);
  if (sub != 4) opt.state |= QStyle::State_Enabled;
  if (sub == 2) opt.state |= QStyle::State_MouseOver;
  if (sub == 3) opt.state |= QStyle::State_Sunken;
  else opt.state |= QStyle::State_Raised;
}

void DrawPart(QStyle* style, QPainter& p, TThemeClass cls, int part, int state, const QRect& r) {
  switch (cls) {
    case tcButton: {
      QStyleOptionButton opt;
      opt.rect = r;
      // The palette must be set before ApplyState, which selects the colour group in it; assigning
      // it afterwards would lose the disabled colours.
      opt.palette = QApplication::palette();
      if (part == 1) {
        // ApplyState knows only 1 to 4, so state 5 is drawn as normal with the default-button
        // feature added.
        ApplyState(opt, state == 5 ? 1 : state);
        if (state == 5) opt.features |= QStyleOptionButton::DefaultButton;
        style->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, nullptr);
      } else {
        // States come in groups of four: state 7 gives group (7 - 1) / 4 = 1, checked, and common
        // state (7 - 1) % 4 + 1 = 3, pressed.
        const int group = (state - 1) / 4;  // 0 unchecked, 1 checked, 2 mixed
        ApplyState(opt, (state - 1) % 4 + 1);
        opt.state &= ~QStyle::State_Raised;
        opt.state |= group == 1 ? QStyle::State_On : group == 2 ? QStyle::State_NoChange : QStyle::State_Off;
        style->drawPrimitive(part == 2 ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &opt, &p,
                             nullptr);
      }
      break;
    }
    case tcComboBox:
    case tcSpin: {
      QStyleOption opt;
      opt.rect = r;
      opt.palette = QApplication::palette();
      ApplyState(opt, state);
      style->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, nullptr);
      QStyle::PrimitiveElement arrow = QStyle::PE_IndicatorArrowDown;
      if (cls == tcSpin)
        arrow = part == 1   ? QStyle::PE_IndicatorArrowUp
                : part == 2 ? QStyle::PE_IndicatorArrowDown
                : part == 3 ? QStyle::PE_IndicatorArrowRight
                            : QStyle::PE_IndicatorArrowLeft;
      // The arrow keeps a quarter of the shorter side free all round, at least 2 pixels: a 16 by
      // 20 button gives 4, a 6 by 6 one gives 2.
      const int inset = std::max(2, std::min(r.width(), r.height()) / 4);
      QStyleOption a = opt;
      a.rect = r.adjusted(inset, inset, -inset, -inset);
      style->drawPrimitive(arrow, &a, &p, nullptr);
      break;
    }
    case tcHeader: {
      QStyleOptionHeader opt;
      opt.rect = r;
      opt.palette = QApplication::palette();
      ApplyState(opt, state);
      // The caller does not tell where in the header the item stands, so each is drawn as a middle
      // section.
      opt.position = QStyleOptionHeader::Middle;
      style->drawControl(QStyle::CE_HeaderSection, &opt, &p, nullptr);
      break;
    }
    case tcProgress: {
      QStyleOptionProgressBar opt;
      opt.rect = r;
      opt.palette = QApplication::palette();
      opt.state = QStyle::State_Enabled;
      // The even parts are the vertical ones; parts 1 and 2 are the groove, 3 and 4 the contents.
      if (part == 2 || part == 4) opt.state &= ~QStyle::State_Horizontal;
      else opt.state |= QStyle::State_Horizontal;
      // Progress equals the maximum, so the contents count as complete: the caller sets a chunk's
      // size by Rect, not by a value.
      opt.minimum = 0;
      opt.maximum = 1;
      opt.progress = 1;
      style->drawControl(part <= 2 ? QStyle::CE_ProgressBarGroove : QStyle::CE_ProgressBarContents, &opt, &p, nullptr);
      break;
    }
  }
}

}  // namespace

HTHEME DesktopOpenThemeData(HWND, const char16_t* ClassList) {
  if (!ClassList || !DesktopStyle()) return nullptr;
  // The first class of the list the style draws.
  std::string name;
  // The terminating zero ends a name just as ';' does, so the last class is tried too:
  // "foo;Button" fails on "foo", clears the name and opens "Button" at the zero.
  for (const char16_t* c = ClassList;; ++c) {
    if (*c == u';' || *c == 0) {
      TThemeClass cls;
      if (ClassOfName(name, cls)) return new TTheme{cls};
      name.clear();
      if (*c == 0) break;
    } else {
      // A character outside ASCII becomes '?', which no class name contains, so such a name cannot
      // match by accident.
      name += *c < 0x80 ? static_cast<char>(*c) : '?';
    }
  }
  return nullptr;
}

// A null handle is allowed, as deleting null does nothing. Any other must come from
// DesktopOpenThemeData and is not to be used afterwards.
int DesktopCloseThemeData(HTHEME Theme) {
  delete static_cast<TTheme*>(Theme);
  return 0;
}

bool DesktopThemePartDefined(HTHEME Theme, int PartId) {
  return Theme && PartId >= 1 && PartId <= PartCount(static_cast<TTheme*>(Theme)->Class);
}

int DesktopDrawThemeBackground(HTHEME Theme, TCanvas* DC, int PartId, int StateId, const TRect* Rect,
                               const TRect* ClipRect) {
  QStyle* style = DesktopStyle();
  if (!style || !DC || !Rect || !DesktopThemePartDefined(Theme, PartId)) return 1;
  const TThemeClass cls = static_cast<TTheme*>(Theme)->Class;
  // Push buttons have 5 states, radio buttons 8, check boxes 12 and everything else 4. A state out
  // of range is moved to the nearest end: 0 is drawn as 1, and 9 on a radio button as 8.
  const int maxState = cls == tcButton ? (PartId == 1 ? 5 : PartId == 2 ? 8 : 12) : 4;
  const int state = std::clamp(StateId, 1, maxState);
  TRect bounds = *Rect;
  if (ClipRect) {
    bounds.Left = std::max(bounds.Left, ClipRect->Left);
    bounds.Top = std::max(bounds.Top, ClipRect->Top);
    bounds.Right = std::min(bounds.Right, ClipRect->Right);
    bounds.Bottom = std::min(bounds.Bottom, ClipRect->Bottom);
  }
  // Nothing to paint counts as success, unlike the bad arguments above.
  if (bounds.IsEmpty() || Rect->IsEmpty()) return 0;
  // The part is laid out in the whole Rect, and only bounds shrinks with the clip. Using bounds
  // here would squeeze the whole part into the clipped piece.
  const QRect r(Rect->Left, Rect->Top, Rect->Width(), Rect->Height());
  GfxPaintWithQt(DC, bounds, [&](QPainter& p, double) { DrawPart(style, p, cls, PartId, state, r); });
  return 0;
}

int DesktopIsThemeActive() { return DesktopStyle() ? 1 : 0; }

int DesktopGetCurrentThemeName(char16_t* ThemeFileName, int MaxNameChars, char16_t* ColorBuff, int MaxColorChars,
                               char16_t* SizeBuff, int MaxSizeChars) {
  QStyle* style = DesktopStyle();
  if (!style) return 1;
  // Cuts the text to max - 1 characters and ends it with a zero: a buffer of 4 gets "Fus" from
  // "Fusion". A null buffer or a size of 0 is passed over, so a caller may ask for just some of
  // the names.
  auto put = [](char16_t* buf, int max, const std::u16string& s) {
    if (!buf || max <= 0) return;
    const size_t n = std::min(s.size(), static_cast<size_t>(max - 1));
    std::copy_n(s.begin(), n, buf);
    buf[n] = 0;
  };
  put(ThemeFileName, MaxNameChars, style->name().toStdU16String());
  put(ColorBuff, MaxColorChars, u"");
  put(SizeBuff, MaxSizeChars, u"");
  return 0;
}

// The pointer has lost its type, so the caller must cast it back to the exact signature of the
// function named.
void* DesktopThemeFunction(const std::string& Name) {
  if (Name == "OpenThemeData") return reinterpret_cast<void*>(&DesktopOpenThemeData);
  if (Name == "CloseThemeData") return reinterpret_cast<void*>(&DesktopCloseThemeData);
  if (Name == "DrawThemeBackground") return reinterpret_cast<void*>(&DesktopDrawThemeBackground);
  if (Name == "IsThemeActive") return reinterpret_cast<void*>(&DesktopIsThemeActive);
  if (Name == "GetCurrentThemeName") return reinterpret_cast<void*>(&DesktopGetCurrentThemeName);
  return nullptr;
}
