// Binding the visual-style library at run time and drawing themed parts when a style is active.
#include "grid/support/visual_styles.h"

#include "platform/rtl/dynlib.h"
#include "platform/ui/application/themes.h"

// Binds five theme functions at program start and draws through them when a style is active. The
// pointers and GLoaded change together: BindXPVS sets them all or leaves them all cleared, and
// DoneXPVS clears them at the end. The drawing and query functions test that state first and
// return false or an empty name when nothing is bound, so callers can fall back to the classic
// look.
TOpenThemeData OpenThemeData = nullptr;
TCloseThemeData CloseThemeData = nullptr;
TDrawThemeBackground DrawThemeBackground = nullptr;
TIsThemeActive IsThemeActive = nullptr;
TGetCurrentThemeName GetCurrentThemeName = nullptr;

namespace {

bool GLoaded = false;
// Held only when the bound functions come from the loaded library; with the desktop's functions it
// stays null and DoneXPVS has nothing to free.
HMODULE GModule = nullptr;

void ClearFunctions() {
  OpenThemeData = nullptr;
  CloseThemeData = nullptr;
  DrawThemeBackground = nullptr;
  IsThemeActive = nullptr;
  GetCurrentThemeName = nullptr;
  GLoaded = false;
}

// Only the functions the grid calls are bound; the other forty of the
// library are never used.
struct TInitXPVS {
  // The pointers and flags above have constant initial values, set before this constructor runs,
  // so they cannot overwrite what it binds.
  TInitXPVS() { InitXPVS(); }
  ~TInitXPVS() { DoneXPVS(); }
} GInit;

}  // namespace

bool XPVSLoaded() { return GLoaded; }

bool BindXPVS(const std::function<void*(const std::string& Name)>& Lookup) {
  // Clearing first means that a failed or empty lookup also ends an earlier binding.
  ClearFunctions();
  if (!Lookup) return false;
  // All five are looked up into locals before the first pointer is set, so a missing name cannot
  // leave a partial binding.
  void* open = Lookup("OpenThemeData");
  void* close = Lookup("CloseThemeData");
  void* draw = Lookup("DrawThemeBackground");
  void* active = Lookup("IsThemeActive");
  void* name = Lookup("GetCurrentThemeName");
  if (!open || !close || !draw || !active || !name) return false;
  OpenThemeData = reinterpret_cast<TOpenThemeData>(open);
  CloseThemeData = reinterpret_cast<TCloseThemeData>(close);
  DrawThemeBackground = reinterpret_cast<TDrawThemeBackground>(draw);
  IsThemeActive = reinterpret_cast<TIsThemeActive>(active);
  GetCurrentThemeName = reinterpret_cast<TGetCurrentThemeName>(name);
  GLoaded = true;
  return true;
}

void InitXPVS() {
  if (GLoaded) return;
  HMODULE m = LoadLibrary("UXTHEME.DLL");
  if (!m) {
    // The desktop's widget style draws the parts instead.
    BindXPVS(DesktopThemeFunction);
    return;
  }
  // The module must stay loaded as long as the pointers lead into it; when the binding fails none
  // do, and it is released at once.
  if (BindXPVS([m](const std::string& n) { return GetProcAddress(m, n); })) GModule = m;
  else FreeLibrary(m);
}

void DoneXPVS() {
  if (GModule) FreeLibrary(GModule);
  GModule = nullptr;
  ClearFunctions();
}

bool DrawThemePart(TCanvas* Canvas, HWND Window, const char16_t* ClassName, int PartId, int StateId,
                   const TRect& Rect) {
  if (!GLoaded || !OpenThemeData) return false;
  HTHEME theme = OpenThemeData(Window, ClassName);
  if (!theme) return false;
  // The theme functions return 0 for success. The handle is closed whether or not the part was
  // drawn.
  const bool drawn = DrawThemeBackground(theme, Canvas, PartId, StateId, &Rect, nullptr) == 0;
  CloseThemeData(theme);
  return drawn;
}

bool IsWinXPVersion(int Major, int Minor) { return Major > 5 || (Major == 5 && Minor > 0); }

bool IsWinXP() { return IsWinXPVersion(6, 0); }

bool ThemesActive() { return GLoaded && IsWinXP() && IsThemeActive && IsThemeActive() != 0; }

std::string CurrentThemeColorName() {
  if (!ThemesActive() || !GetCurrentThemeName) return {};
  char16_t file[260] = {}, color[260] = {}, size[260] = {};
  if (GetCurrentThemeName(file, 260, color, 260, size, 260) != 0) return {};
  std::u16string c(color);
  std::string out;
  // One '?' stands for each UTF-16 unit beyond ASCII, so a surrogate pair gives two.
  for (char16_t ch : c) out += ch < 0x80 ? static_cast<char>(ch) : '?';
  return out;
}
