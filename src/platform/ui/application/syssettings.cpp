// The fixed desktop settings menus follow, the monitors and work areas, and the sound and help hooks.
#include "platform/ui/application/syssettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <cstdlib>
#include <sys/stat.h>

#include "platform/rtl/dynlib.h"

namespace {

// Keeps the settings, the test monitors and the sound and help hooks in function-local statics,
// each built on first use, which the public functions read and replace. The settings start from
// Defaults, which asks Qt's style and effects only if a QApplication exists by then; a first use
// before that keeps the struct's own values until ResetSystemSettings. A sound request goes to the
// hook first; without one, the event name is mapped to a theme name, which is looked for on disk
// or handed to libcanberra.
TSystemSettings Defaults() {
  TSystemSettings s;
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    if (QStyle* st = app->style()) s.KeyboardCues = st->styleHint(QStyle::SH_UnderlineShortcut) != 0;
    // Real desktops animate menus; the offscreen platform shows them at once.
    bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    s.MenuAnimation = !offscreen && app->isEffectEnabled(Qt::UI_AnimateMenu);
    s.MenuFade = !offscreen && app->isEffectEnabled(Qt::UI_FadeMenu);
  }
  return s;
}

TSystemSettings& Current() {
  static TSystemSettings s = Defaults();
  return s;
}

std::vector<TMonitorInfo>& TestMonitors() {
  static std::vector<TMonitorInfo> m;
  return m;
}

TSoundHook& SoundHook() {
  static TSoundHook h;
  return h;
}

THelpHook& HelpHook() {
  static THelpHook h;
  return h;
}

// Adds width and height because QRect::right() and bottom() name the last pixel inside, while a
// TRect ends one past it: a screen 1024 wide at 0 gives Right 1024, not 1023.
TRect ToRect(const QRect& r) { return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

}  // namespace

TSystemSettings& SystemSettings() { return Current(); }

// Assigns into the same object, so references handed out by SystemSettings stay valid and see the
// defaults.
void ResetSystemSettings() { Current() = Defaults(); }

std::vector<TMonitorInfo> Monitors() {
  // Test monitors come back in the order they were installed; only real screens are sorted with
  // the primary first.
  if (!TestMonitors().empty()) return TestMonitors();
  std::vector<TMonitorInfo> r;
  if (QGuiApplication::instance()) {
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
      TMonitorInfo m{ToRect(s->geometry()), ToRect(s->availableGeometry()), s == primary};
      if (m.Primary) r.insert(r.begin(), m);
      else r.push_back(m);
    }
  }
  // Without a Qt application or a screen the caller still gets one primary monitor, so the result
  // is never empty.
  if (r.empty()) r.push_back({TRect(0, 0, 1024, 768), TRect(0, 0, 1024, 768), true});
  return r;
}

void SetTestMonitors(std::vector<TMonitorInfo> monitors) { TestMonitors() = std::move(monitors); }

std::string DesktopSoundName(const std::string& EventName) {
  if (EventName == "MenuPopup") return "menu-popup";
  if (EventName == "MenuCommand") return "menu-click";
  if (EventName == "Beep") return "bell";
  return "";
}

namespace {

std::vector<std::string> SoundBaseDirs() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  const char* user = std::getenv("HOME");
  // A variable that is set but empty counts as unset. The user's directory goes in ahead of the
  // shared ones, so it is searched first.
  if (home && *home) dirs.push_back(home);
  else if (user && *user) dirs.push_back(std::string(user) + "/.local/share");
  const char* data = std::getenv("XDG_DATA_DIRS");
  std::string list = data && *data ? data : "/usr/local/share:/usr/share";
  size_t start = 0;
  // Splits at the colons and skips empty pieces: "/a::/b" gives "/a" and "/b". After the last
  // piece end is list.size(), so start becomes one more than that and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) dirs.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

// libcanberra, looked up at run time: a desktop without it is silent.
struct TCanberra {
  using TCreate = int (*)(void**);
  using TPlay = int (*)(void*, uint32_t, ...);
  void* Context = nullptr;
  TPlay Play = nullptr;
  // Context is the one sign of success: it stays or becomes null when the library, either function
  // or the context itself is not to be had, so PlaySystemSound need not test Play.
  TCanberra() {
    HMODULE lib = LoadLibrary("libcanberra.so.0");
    if (!lib) return;
    auto create = reinterpret_cast<TCreate>(GetProcAddress(lib, "ca_context_create"));
    Play = reinterpret_cast<TPlay>(GetProcAddress(lib, "ca_context_play"));
    if (!create || !Play || create(&Context) != 0) Context = nullptr;
  }
};

}  // namespace

bool SystemSoundAssigned(const std::string& EventName) {
  if (SoundHook()) return true;
  const std::string name = DesktopSoundName(EventName);
  if (name.empty()) return false;
  for (const std::string& base : SoundBaseDirs())
    for (const char* ext : {".oga", ".ogg", ".wav"}) {
      struct stat st {};
      const std::string file = base + "/sounds/freedesktop/stereo/" + name + ext;
      if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
  return false;
}

void PlaySystemSound(const std::string& EventName) {
  if (SoundHook()) {
    SoundHook()(EventName);
    return;
  }
  const std::string name = DesktopSoundName(EventName);
  if (name.empty()) return;
  // Loaded at the first named sound that no hook takes, then kept; a failed load is not tried
  // again.
  static TCanberra canberra;
  if (!canberra.Context) return;
  // Asynchronous; whatever goes wrong stays silent.
  canberra.Play(canberra.Context, 0, "event.id", name.c_str(), "event.description", EventName.c_str(),
                static_cast<const char*>(nullptr));
}

// The old hook is moved out before the new one goes in, so a caller can put it back later.
TSoundHook SetSoundHook(TSoundHook hook) {
  TSoundHook old = std::move(SoundHook());
  SoundHook() = std::move(hook);
  return old;
}

void ShowHelpContext(int HelpContext, bool Popup) {
  if (HelpHook()) HelpHook()(HelpContext, Popup);
}

bool HelpInstalled() { return static_cast<bool>(HelpHook()); }

THelpHook SetHelpHook(THelpHook hook) {
  THelpHook old = std::move(HelpHook());
  HelpHook() = std::move(hook);
  return old;
}
