// The placement rule of the program's windows (whole on a monitor, never below their smallest usable size,
// beside their opener the first time) and the position saver, which stores a window's place on close and
// brings it back on show.
#include "app/components/positionsaver.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/rtl/inifiles.h"
#include "platform/ui/application/syssettings.h"

namespace {

const TEnumInfo& PosSaverHKEYInfo() {
  static const TEnumInfo info{"TPosSaverHKEY",
                              {"_CLASSES_ROOT", "_CURRENT_USER", "_LOCAL_MACHINE", "_USERS", "_PERFORMANCE_DATA",
                               "_CURRENT_CONFIG", "_DYN_DATA"},
                              0};
  return info;
}

// The predefined handles, in the order of TPosSaverHKEY; the two the settings store names no constant for
// (performance and dynamic data) keep their numbers.
constexpr HKEY kRootHandles[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE, HKEY_USERS,
                                 0x80000004u,       HKEY_CURRENT_CONFIG, 0x80000006u};

const char* const kValueNames[] = {"Top", "Left", "Width", "Height"};

int Get(const TControl& c, int i) {
  switch (i) {
    case 0: return c.Top();
    case 1: return c.Left();
    case 2: return c.Width();
    default: return c.Height();
  }
}

// All monitors together (the primary screen when none are known).
TRect DesktopRect() {
  const std::vector<TMonitorInfo> monitors = Monitors();
  if (monitors.empty()) return Screen ? Rect(0, 0, Screen->Width(), Screen->Height()) : TRect();
  TRect r = monitors.front().BoundsRect;
  for (const TMonitorInfo& m : monitors) {
    r.Left = std::min(r.Left, m.BoundsRect.Left);
    r.Top = std::min(r.Top, m.BoundsRect.Top);
    r.Right = std::max(r.Right, m.BoundsRect.Right);
    r.Bottom = std::max(r.Bottom, m.BoundsRect.Bottom);
  }
  return r;
}

void Set(TControl& c, int i, int v) {
  // A stored place far off the monitors, or a size beyond them, is taken
  // back to within a screen of them: a damaged store must not make a window
  // of absurd size. (Showing then brings the title bar into sight.)
  const TRect d = DesktopRect();
  if (d.Width() > 0 && d.Height() > 0) {
    const int w = d.Width(), h = d.Height();
    switch (i) {
      case 0: v = std::clamp(v, d.Top - h, d.Bottom + h); break;
      case 1: v = std::clamp(v, d.Left - w, d.Right + w); break;
      case 2: v = std::clamp(v, 0, w); break;
      default: v = std::clamp(v, 0, h); break;
    }
  }
  switch (i) {
    case 0: c.SetTop(v); break;
    case 1: c.SetLeft(v); break;
    case 2: c.SetWidth(v); break;
    default: c.SetHeight(v); break;
  }
}

}  // namespace

namespace {

bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Within(const TRect& r, const TRect& area) {
  return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
}

int64_t OverlapArea(const TRect& a, const TRect& b) {
  const int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The work area of every monitor, the primary first.
std::vector<TRect> WorkAreas() {
  std::vector<TRect> areas;
  for (const TMonitorInfo& m : Monitors()) areas.push_back(m.WorkareaRect);
  if (areas.empty() && Screen) areas.push_back(Screen->WorkAreaRect());
  return areas;
}

// The work area that shows most of the rectangle, else the nearest one.
TRect NearestWorkArea(const TRect& r) {
  const std::vector<TRect> areas = WorkAreas();
  if (areas.empty()) return TRect();
  auto distance = [&](const TRect& a) {
    const int64_t dx = std::max({int64_t{0}, int64_t{a.Left} - r.Right, int64_t{r.Left} - a.Right});
    const int64_t dy = std::max({int64_t{0}, int64_t{a.Top} - r.Bottom, int64_t{r.Top} - a.Bottom});
    return dx * dx + dy * dy;
  };
  const TRect* best = &areas.front();
  for (const TRect& a : areas) {
    const int64_t o = OverlapArea(a, r), bestO = OverlapArea(*best, r);
    if (o > bestO || (bestO == 0 && o == 0 && distance(a) < distance(*best))) best = &a;
  }
  return *best;
}

bool Sizeable(const TCustomForm* f) { return f->BorderStyle() == bsSizeable || f->BorderStyle() == bsSizeToolWin; }

// A size kept within the window's limits; the least wins over the largest.
int Limited(int v, int least, int most) { return std::max(most > 0 ? std::min(v, most) : v, least); }

// What the rule knows of one window between its showings.
struct TPlacement {
  bool ShownBefore = false;
  bool Restored = false;  // a stored place was put back before the first showing
};

void FollowRule(TCustomForm* form, TPlaceStage stage, TPlacement& placement) {
  switch (stage) {
    case psRestored:
      if (!placement.ShownBefore) placement.Restored = true;
      return;
    case psShown: {
      const bool defaultPlace = form->Position() == poDefault || form->Position() == poDefaultPosOnly;
      if (!placement.ShownBefore && !placement.Restored && defaultPlace) PlaceBesideOpener(form);
      placement.ShownBefore = true;
      break;
    }
    case psFramed:
      // A maximised or minimised window is where the window system keeps it.
      if (form->WindowState() != wsNormal) return;
      break;
  }
  // (Shown maximised, its place when it is restored is kept on the screen.)
  const TRect place = PlaceOnScreen(form);
  if (place != Rect(form->Left(), form->Top(), form->Width(), form->Height()))
    form->SetBounds(place.Left, place.Top, place.Right, place.Bottom);
}

}  // namespace

TRect PlaceOnScreen(const TCustomForm* form) {
  int width = Limited(form->Width(), form->MinWidth(), form->MaxWidth());
  int height = Limited(form->Height(), form->MinHeight(), form->MaxHeight());
  const TRect m = form->FrameExtents();
  const int frameW = m.Left + m.Right, frameH = m.Top + m.Bottom;
  const TRect frame = Rect(form->Left(), form->Top(), form->Left() + width + frameW, form->Top() + height + frameH);
  const TRect area = NearestWorkArea(frame);
  if (area.Width() <= 0 || area.Height() <= 0) return Rect(form->Left(), form->Top(), width, height);
  // Larger than the monitor: smaller, as far as every control stays in reach.
  if (Sizeable(form)) {
    if (width + frameW > area.Width()) width = std::max(form->MinWidth(), area.Width() - frameW);
    if (height + frameH > area.Height()) height = std::max(form->MinHeight(), area.Height() - frameH);
  }
  // The whole frame on the monitor; when it is still larger, the title bar
  // and the window's left edge are what shows.
  auto into = [](int at, int size, int from, int to) {
    return size > to - from ? from : std::clamp(at, from, to - size);
  };
  return Rect(into(frame.Left, width + frameW, area.Left, area.Right),
              into(frame.Top, height + frameH, area.Top, area.Bottom), width, height);
}

void KeepOnScreen(TCustomForm* form) {
  if (!form || form->OnPlace) return;
  form->OnPlace = [placement = std::make_shared<TPlacement>()](TCustomForm* f, TPlaceStage stage) {
    FollowRule(f, stage, *placement);
  };
}

void PlaceBesideOpener(TCustomForm* form, TCustomForm* opener) {
  // While the window shows itself, the one that opened it is still the active one.
  if (!opener && Screen) opener = Screen->ActiveForm();
  if (!form || !opener || opener == form || !opener->Visible() || !Screen) return;
  const TRect by = opener->FrameRect();
  const TRect area = NearestWorkArea(by);
  if (area.Width() <= 0 || area.Height() <= 0) return;
  const TRect m = form->FrameExtents();
  const int w = form->Width() + m.Left + m.Right, h = form->Height() + m.Top + m.Bottom, gap = 8;
  const int step = std::max<int>(opener->FrameExtents().Top, kTitleBarHeight);

  // The other windows on the screen: a new one covers none of them when it can.
  std::vector<TRect> others;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f && f != form && f != opener && f->Visible() && !f->Parent()) others.push_back(f->FrameRect());
  }
  auto covers = [&](const TRect& r) {
    return std::any_of(others.begin(), others.end(), [&](const TRect& o) { return Meets(r, o); });
  };
  auto at = [&](int left, int top) { return Rect(left, top, left + w, top + h); };
  // Right of the opener, left of it, below it, above it; along the opener's
  // edge the place may slide to stay on the screen.
  auto side = [&](int i) {
    int left = 0, top = 0;
    switch (i) {
      case 0: left = by.Right + gap, top = by.Top; break;
      case 1: left = by.Left - gap - w, top = by.Top; break;
      case 2: left = by.Left, top = by.Bottom + gap; break;
      default: left = by.Left, top = by.Top - gap - h; break;
    }
    if (i < 2) top = std::max(area.Top, std::min(top, area.Bottom - h));
    else left = std::max(area.Left, std::min(left, area.Right - w));
    return at(left, top);
  };

  TRect place{};
  bool found = false;
  // A side where it is whole on the screen and covers no window; failing
  // that, one where it covers only windows other than the opener, moved a
  // title bar down and right from each window that is already there, so
  // that windows opened one after another stay apart.
  for (int pass = 0; pass < 2 && !found; ++pass)
    for (int i = 0; i < 4 && !found; ++i) {
      TRect r = side(i);
      if (!Within(r, area) || Meets(r, by)) continue;
      if (pass == 0 && covers(r)) continue;
      if (pass == 1) {
        for (size_t tries = 0; tries <= others.size(); ++tries) {
          const bool taken = std::any_of(others.begin(), others.end(), [&](const TRect& o) {
            return std::abs(o.Left - r.Left) < step && std::abs(o.Top - r.Top) < step;
          });
          const TRect next = at(r.Left + step, r.Top + step);
          if (!taken || !Within(next, area) || Meets(next, by)) break;
          r = next;
        }
      }
      place = r;
      found = true;
    }
  if (!found) {
    // Too large to sit whole beside the opener: on the screen where it
    // covers least of the opener (its buttons stay in reach somewhere).
    int64_t least = -1;
    for (int i = 0; i < 4; ++i) {
      TRect r = side(i);
      OffsetRect(r, std::clamp(r.Left, area.Left, std::max(area.Left, area.Right - w)) - r.Left,
                 std::clamp(r.Top, area.Top, std::max(area.Top, area.Bottom - h)) - r.Top);
      const int64_t covered = OverlapArea(r, by);
      if (least < 0 || covered < least) {
        least = covered;
        place = r;
      }
    }
  }
  form->SetBounds(place.Left, place.Top, form->Width(), form->Height());
}

ZV_CLASS_IMPL(TFormPosSaver, TComponent)

void TFormPosSaver::DeclareProperties(TClassInfo& c) {
  c.Boolean<TFormPosSaver>("UseRegistry", &TFormPosSaver::UseRegistry, &TFormPosSaver::SetUseRegistry, false);
  c.String<TFormPosSaver>("RegKey", &TFormPosSaver::RegKey, &TFormPosSaver::SetRegKey, std::string());
  c.Enum<TFormPosSaver>("RegRootKey", PosSaverHKEYInfo(), &TFormPosSaver::RegRootKey, &TFormPosSaver::SetRegRootKey,
                        _CLASSES_ROOT);
  c.String<TFormPosSaver>("IniName", &TFormPosSaver::IniName, &TFormPosSaver::SetIniName, std::string());
  c.String<TFormPosSaver>("IniSection", &TFormPosSaver::IniSection, &TFormPosSaver::SetIniSection, std::string());
}

TFormPosSaver::TFormPosSaver(TComponent* AOwner) : TComponent(AOwner) {
  TCustomForm* form = Form();
  if (form && !ComponentState().Contains(csDesigning)) {
    FOldShow = form->OnShow;
    FOldClose = form->OnClose;
    form->OnShow = [this](TObject* Sender) { FormShow(Sender); };
    form->OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    KeepOnScreen(form);
  }
}

TCustomForm* TFormPosSaver::Form() const { return dynamic_cast<TCustomForm*>(Owner()); }

void TFormPosSaver::SetRegRootKey(TPosSaverHKEY v) {
  FRegRootKey = v;
  FRootKey = kRootHandles[v];
}

void TFormPosSaver::FormShow(TObject* Sender) {
  // A place stored under a larger or another monitor layout is brought onto
  // a monitor by the placement rule, which the window asks after this.
  RestorePosition();
  try {
    if (FOldShow) FOldShow(Sender);
  } catch (...) {
  }
}

void TFormPosSaver::FormClose(TObject* Sender, TCloseAction& Action) {
  // An INI file that cannot be written is reported, but neither keeps the
  // window's own close handler from running nor the window from closing.
  try {
    SavePosition();
  } catch (const Exception& e) {
    if (Application) Application->ShowException(e);
  }
  try {
    if (FOldClose) FOldClose(Sender, Action);
  } catch (...) {
  }
}

std::string TFormPosSaver::EffectiveIniName() const {
  if (!FIniName.empty()) return FIniName;
  // The program's name up to its first dot; a dot in a folder name does not count.
  std::string exe = Application ? Application->ExeName() : std::string();
  const size_t slash = exe.find_last_of('/');
  const size_t dot = exe.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot != std::string::npos) exe.erase(dot);
  return exe + ".ini";
}

std::string TFormPosSaver::EffectiveIniSection() const {
  if (!FIniSection.empty()) return FIniSection;
  TCustomForm* form = Form();
  return form ? form->Name() : std::string();
}

void TFormPosSaver::RestorePosition() {
  TCustomForm* form = Form();
  if (!form) return;
  if (FUseRegistry) {
    TRegistry reg;
    reg.SetRootKey(FRootKey);
    if (reg.OpenKey(FRegKey, false)) {
      bool restored = false;
      for (int i = 0; i < 4; ++i) {
        try {
          Set(*form, i, reg.ReadInteger(kValueNames[i]));
          restored = true;
        } catch (const ERegistryException&) {
        }
      }
      reg.CloseKey();
      if (restored) form->Place(psRestored);
    }
    return;
  }
  TIniFile ini(EffectiveIniName());
  const std::string section = EffectiveIniSection();
  TStringList names;
  ini.ReadSection(section, names);
  if (names.Count() > 0) {
    for (int i = 0; i < 4; ++i) Set(*form, i, ini.ReadInteger(section, kValueNames[i], Get(*form, i)));
    try {
      if (form->Position() == poScreenCenter) form->SetPosition(poDesigned);
    } catch (...) {
    }
    form->Place(psRestored);
  }
}

void TFormPosSaver::SavePosition() {
  TCustomForm* form = Form();
  if (!form) return;
  if (FUseRegistry) {
    TRegistry reg;
    reg.SetRootKey(FRootKey);
    if (reg.OpenKey(FRegKey, true)) {
      for (int i = 0; i < 4; ++i) {
        try {
          reg.WriteInteger(kValueNames[i], Get(*form, i));
        } catch (const ERegistryException&) {
        }
      }
      reg.CloseKey();
    }
    return;
  }
  TIniFile ini(EffectiveIniName());
  const std::string section = EffectiveIniSection();
  for (int i = 0; i < 4; ++i) ini.WriteInteger(section, kValueNames[i], Get(*form, i));
}
