// Keyboard shortcuts as 16-bit values, and their text forms.
#include "platform/ui/menus/shortcuts.h"

#include <cctype>

#include "platform/ui/application/messages.h"

namespace {

// Names a key for both directions: ShortCutToText prints the result and TextToShortCut searches
// it, so two keys must not share a name. Digits and letters have their ASCII codes as key codes,
// hence the plain cast. Numeric keypad names start with "Num " to keep them apart from the main
// keys.
std::string KeyName(uint16_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num " + std::to_string(key - VK_NUMPAD0);
  switch (key) {
    case VK_BACK: return "BkSp";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
    case VK_MULTIPLY: return "Num *";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_DIVIDE: return "Num /";
    case VK_OEM_PLUS: return "=";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_PERIOD: return ".";
    case VK_OEM_1: return ";";
    case VK_OEM_2: return "/";
    case VK_OEM_3: return "`";
    case VK_OEM_4: return "[";
    case VK_OEM_5: return "\\";
    case VK_OEM_6: return "]";
    case VK_OEM_7: return "'";
    default: return {};
  }
}

bool SameKeyName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for a negative char, which a byte above 0x7F can be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // Higher bits would collide with the modifiers: a key of 0x2000 would read back as Shift.
  if (Key & 0xFF00) return 0;
  TShortCut r = Key;
  if (Shift.Contains(ssShift)) r |= scShift;
  if (Shift.Contains(ssCtrl)) r |= scCtrl;
  if (Shift.Contains(ssAlt)) r |= scAlt;
  return r;
}

void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift) {
  Key = ShortCut & 0xFF;
  // Cleared first because Include only adds; whatever the caller had in Shift is lost.
  Shift = {};
  if (ShortCut & scShift) Shift.Include(ssShift);
  if (ShortCut & scCtrl) Shift.Include(ssCtrl);
  if (ShortCut & scAlt) Shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut ShortCut) {
  std::string name = KeyName(ShortCut & 0xFF);
  if (name.empty()) return {};
  // The order is fixed whatever order the text was typed in: 0x6053 gives "Shift+Ctrl+S".
  std::string prefix;
  if (ShortCut & scShift) prefix += "Shift+";
  if (ShortCut & scCtrl) prefix += "Ctrl+";
  if (ShortCut & scAlt) prefix += "Alt+";
  return prefix + name;
}

TShortCut TextToShortCut(const std::string& Text) {
  std::string rest = Text;
  TShortCut mods = 0;
  // Strips modifier words until a whole pass finds none, so they may come in any order. For
  // "ctrl+shift+s" the first pass takes "ctrl+", the second "shift+", the third nothing, leaving
  // "s" and the result 0x6053.
  for (;;) {
    bool found = false;
    for (auto [word, bit] :
         {std::pair<const char*, TShortCut>{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}}) {
      size_t n = std::char_traits<char>::length(word);
      // Strictly longer, so a bare "Ctrl+" stays whole, matches no key name and gives 0.
      if (rest.size() > n && SameKeyName(rest.substr(0, n), word)) {
        mods |= bit;
        rest.erase(0, n);
        found = true;
      }
    }
    if (!found) break;
  }
  if (rest.empty()) return 0;
  // Inverts KeyName by trying each code from 1 up; the first match wins.
  for (unsigned key = 1; key < 256; ++key) {
    std::string name = KeyName(static_cast<uint16_t>(key));
    if (!name.empty() && SameKeyName(name, rest)) return static_cast<TShortCut>(key | mods);
  }
  return 0;
}
