// Colour values: the fixed system colours, conversion to RGB, and colours to and from their names.
#include "platform/gfx/colors.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

namespace {

// Fixed values of the system colours (a light desktop scheme), as RGB.
constexpr TColorRef kSysColors[31] = {RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
                                      RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
                                      RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
                                      RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255), RGB(240, 240, 240),
                                      RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
                                      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
                                      RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
                                      RGB(215, 228, 242), RGB(51, 153, 255),  RGB(240, 240, 240)};

struct TColorName {
  TColor Color;
  const char* Name;
};

// The order matters where two names share a value, since ColorToIdent stops at the first match:
// clSilver stands before clLtGray and clGray before clDkGray, so $C0C0C0 is written as "clSilver"
// and $808080 as "clGray". The later names of such pairs are still understood when read by
// IdentToColor.
constexpr TColorName kNames[] = {{clBlack, "clBlack"},
                                 {clMaroon, "clMaroon"},
                                 {clGreen, "clGreen"},
                                 {clOlive, "clOlive"},
                                 {clNavy, "clNavy"},
                                 {clPurple, "clPurple"},
                                 {clTeal, "clTeal"},
                                 {clGray, "clGray"},
                                 {clSilver, "clSilver"},
                                 {clRed, "clRed"},
                                 {clLime, "clLime"},
                                 {clYellow, "clYellow"},
                                 {clBlue, "clBlue"},
                                 {clFuchsia, "clFuchsia"},
                                 {clAqua, "clAqua"},
                                 {clWhite, "clWhite"},
                                 {clMoneyGreen, "clMoneyGreen"},
                                 {clSkyBlue, "clSkyBlue"},
                                 {clCream, "clCream"},
                                 {clMedGray, "clMedGray"},
                                 {clLtGray, "clLtGray"},
                                 {clDkGray, "clDkGray"},
                                 {clActiveBorder, "clActiveBorder"},
                                 {clActiveCaption, "clActiveCaption"},
                                 {clAppWorkSpace, "clAppWorkSpace"},
                                 {clBackground, "clBackground"},
                                 {clBtnFace, "clBtnFace"},
                                 {clBtnHighlight, "clBtnHighlight"},
                                 {clBtnShadow, "clBtnShadow"},
                                 {clBtnText, "clBtnText"},
                                 {clCaptionText, "clCaptionText"},
                                 {clDefault, "clDefault"},
                                 {clGradientActiveCaption, "clGradientActiveCaption"},
                                 {clGradientInactiveCaption, "clGradientInactiveCaption"},
                                 {clGrayText, "clGrayText"},
                                 {clHighlight, "clHighlight"},
                                 {clHighlightText, "clHighlightText"},
                                 {clHotLight, "clHotLight"},
                                 {clInactiveBorder, "clInactiveBorder"},
                                 {clInactiveCaption, "clInactiveCaption"},
                                 {clInactiveCaptionText, "clInactiveCaptionText"},
                                 {clInfoBk, "clInfoBk"},
                                 {clInfoText, "clInfoText"},
                                 {clMenu, "clMenu"},
                                 {clMenuBar, "clMenuBar"},
                                 {clMenuHighlight, "clMenuHighlight"},
                                 {clMenuText, "clMenuText"},
                                 {clNone, "clNone"},
                                 {clScrollBar, "clScrollBar"},
                                 {cl3DDkShadow, "cl3DDkShadow"},
                                 {cl3DLight, "cl3DLight"},
                                 {clWindow, "clWindow"},
                                 {clWindowFrame, "clWindowFrame"},
                                 {clWindowText, "clWindowText"}};

// Compares byte by byte, folding case, and stops at the end of the shorter text. The casts to
// unsigned char are needed because tolower is undefined for negative char values, which bytes
// above 127 can be.
bool SameTextAscii(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  // Both texts must end together; otherwise a mere beginning such as "clBlu" would pass for
  // "clBlue".
  return i == a.size() && b[i] == 0;
}

}  // namespace

TColorRef GetSysColor(int index) {
  // ColorToRGB passes in a whole low byte, 0 to 255, so this check keeps indexes above 30 from
  // reading past the table.
  if (index < 0 || index > 30) return 0;
  return kSysColors[index];
}

TColorRef ColorToRGB(TColor color) {
  // The sign bit marks a system colour, and the bits between it and the low byte are ignored.
  // clBtnFace is $FF00000F: negative, low byte 15, so it gives entry 15, RGB(240, 240, 240).
  if (color < 0) return GetSysColor(color & 0xFF);
  return static_cast<TColorRef>(color) & 0xFFFFFF;
}

// Matches the full 32-bit value, so a system colour is never named after a plain colour with the
// same RGB. On false, ident is left as it was.
bool ColorToIdent(TColor color, std::string& ident) {
  for (const auto& n : kNames)
    if (n.Color == color) {
      ident = n.Name;
      return true;
    }
  return false;
}

// The whole text must be the name, with no spaces around it. On false, color is left unset, so
// callers must test the result before using it.
bool IdentToColor(const std::string& ident, TColor& color) {
  for (const auto& n : kNames)
    if (SameTextAscii(ident, n.Name)) {
      color = n.Color;
      return true;
    }
  return false;
}

std::string ColorToString(TColor color) {
  std::string s;
  if (ColorToIdent(color, s)) return s;
  char buf[16];
  // The cast prints negative values as their bit pattern, so any unnamed colour gives eight digits
  // that StringToColor reads back to the same value: 0x123456 becomes "$00123456". With the sign
  // and the closing zero that takes 10 of the 16 bytes.
  std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(color));
  return buf;
}

TColor StringToColor(const std::string& text) {
  TColor c;
  if (IdentToColor(text, c)) return c;
  // Numbers are parsed from a trimmed copy; text itself stays whole for the error messages.
  std::string t = text;
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(t.begin());
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  bool neg = false;
  size_t i = 0;
  // The sign comes before any base prefix, so "-$10" gives -16.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  // The base is set explicitly, so a leading zero does not mean octal: "010" is ten.
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches empty text, a lone sign and a bare "$" or "0x". Without it strtoull would get an empty
  // string, return 0 and stop at the end, and the text would pass as black.
  if (i >= t.size()) throw EConvertError(MessageQuote(text, '\'') + " is not a valid integer value");
  char* end = nullptr;
  unsigned long long v = std::strtoull(t.c_str() + i, &end, base);
  // Leftover characters, as in "12a", leave end short of the closing zero. A number too large for
  // strtoull comes back as its maximum, which the range check also rejects.
  if (end == nullptr || *end != 0 || v > 0xFFFFFFFFull)
    throw EConvertError(MessageQuote(text, '\'') + " is not a valid integer value");
  // Values up to $FFFFFFFF are accepted so that system colours can be given as unsigned numbers:
  // 4278190095 is $FF00000F, clBtnFace.
  uint32_t u = static_cast<uint32_t>(v);
  // Negated as unsigned, where wrapping is well defined: "-1" becomes $FFFFFFFF and is returned as
  // -1.
  if (neg) u = 0u - u;
  return static_cast<TColor>(u);
}
