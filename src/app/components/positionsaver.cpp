// The window position saver: stores a window's place on close and brings it back on show, kept on a screen.
#include "app/components/positionsaver.h"

#include <algorithm>
#include <cstdlib>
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

// Frame sizes of a window the window system has not framed yet: those of
// the opener once it is framed, else a usual title bar and border.
void FrameSizes(const TCustomForm* opener, int& frameW, int& frameH, int& title) {
  const TRect by = opener->FrameRect();
  frameW = by.Width() - opener->Width();
  frameH = by.Height() - opener->Height();
  if (frameH <= 0) {
    frameW = 0;
    frameH = 0;
    title = kTitleBarHeight;
    return;
  }
  // The frame's height is the title bar and the bottom border; a side border (half the frame's width) is taken
  // for the bottom one.
  title = std::max(frameH - frameW / 2, 1);
}

}  // namespace

namespace {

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
  if (areas.empty()) return r;
  auto overlap = [&](const TRect& a) {
    const int64_t w = std::min(a.Right, r.Right) - std::max(a.Left, r.Left);
    const int64_t h = std::min(a.Bottom, r.Bottom) - std::max(a.Top, r.Top);
    return w > 0 && h > 0 ? w * h : 0;
  };
  auto distance = [&](const TRect& a) {
    const int64_t dx = std::max({int64_t{0}, int64_t{a.Left} - r.Right, int64_t{r.Left} - a.Right});
    const int64_t dy = std::max({int64_t{0}, int64_t{a.Top} - r.Bottom, int64_t{r.Top} - a.Bottom});
    return dx * dx + dy * dy;
  };
  const TRect* best = &areas.front();
  for (const TRect& a : areas)
    if (overlap(a) > overlap(*best) || (overlap(*best) == 0 && overlap(a) == 0 && distance(a) < distance(*best)))
      best = &a;
  return *best;
}

}  // namespace

bool TitleBarOnScreen(const TRect& frame, int title) {
  const std::vector<TRect> areas = WorkAreas();
  if (areas.empty()) return true;
  // Enough of it to take hold of with the mouse: its whole height and a
  // good piece of its width, on one monitor or another.
  const int grip = std::min(kTitleBarGrip, std::max(frame.Width(), 1));
  return std::any_of(areas.begin(), areas.end(), [&](const TRect& area) {
    return frame.Top >= area.Top && frame.Top + title <= area.Bottom &&
           std::min(frame.Right, area.Right) - std::max(frame.Left, area.Left) >= grip;
  });
}

TRect ExpectedFrame(const TCustomForm* form) {
  const TRect frame = form->FrameRect();
  // Framed (or framed as another window is, or a window without a frame).
  if (frame.Height() != form->Height() || frame.Width() != form->Width() || form->BorderStyle() == bsNone) return frame;
  // Not framed yet: the frame another of our windows has, else a usual title bar and a one-pixel border.
  int frameW = 2, frameH = kTitleBarHeight + 1;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    const TCustomForm* other = Screen->Forms(i);
    if (!other || other == form || !other->Visible() || other->Parent()) continue;
    const TRect by = other->FrameRect();
    if (by.Height() <= other->Height()) continue;
    frameW = by.Width() - other->Width();
    frameH = by.Height() - other->Height();
    break;
  }
  return Rect(frame.Left, frame.Top, frame.Right + frameW, frame.Bottom + frameH);
}

void PullOntoScreen(TCustomForm* form) {
  if (!form) return;
  // The frame is what must be on the screen: the form's own bounds leave out
  // its title bar and borders, and a window brought back by them ends a
  // title bar's height below the screen.
  const TRect frame = ExpectedFrame(form);
  if (TitleBarOnScreen(frame, kTitleBarHeight)) return;
  TRect r = frame;
  const TRect area = NearestWorkArea(r);
  // Whole into the nearest work area; when it is larger, its top-left corner
  // (the title bar) is what shows.
  if (r.Right > area.Right) OffsetRect(r, area.Right - r.Right, 0);
  if (r.Bottom > area.Bottom) OffsetRect(r, 0, area.Bottom - r.Bottom);
  if (r.Left < area.Left) OffsetRect(r, area.Left - r.Left, 0);
  if (r.Top < area.Top) OffsetRect(r, 0, area.Top - r.Top);
  form->SetBounds(form->Left() + r.Left - frame.Left, form->Top() + r.Top - frame.Top, form->Width(), form->Height());
}

void PlaceBesideOpener(TCustomForm* form, TCustomForm* opener) {
  // While the window shows itself, the one that opened it is still the active one.
  if (!opener && Screen) opener = Screen->ActiveForm();
  if (!form || !opener || opener == form || !opener->Visible() || !Screen) return;
  const TRect area = Screen->WorkAreaRect();
  const TRect by = opener->FrameRect();
  int frameW = 0, frameH = 0, title = kTitleBarHeight;
  FrameSizes(opener, frameW, frameH, title);
  const int w = form->Width() + frameW, h = form->Height() + frameH, gap = 8;
  const int step = std::max(title, kTitleBarHeight);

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
    // Too large to sit whole beside the opener: below it when its title bar
    // fits there (the rest may run off the screen), else right of it, else
    // at the top left of the screen.
    place = side(2);
    if (!TitleBarOnScreen(place, title)) {
      place = at(std::min(by.Right + gap, area.Right - kTitleBarGrip),
                 std::max(area.Top, std::min(by.Top, area.Bottom - h)));
      if (!TitleBarOnScreen(place, title) || Meets(place, by)) place = at(area.Left, area.Top);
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
  }
}

TCustomForm* TFormPosSaver::Form() const { return dynamic_cast<TCustomForm*>(Owner()); }

void TFormPosSaver::SetRegRootKey(TPosSaverHKEY v) {
  FRegRootKey = v;
  FRootKey = kRootHandles[v];
}

void TFormPosSaver::FormShow(TObject* Sender) {
  RestorePosition();
  try {
    if (FOldShow) FOldShow(Sender);
  } catch (...) {
  }
  // A place stored under a larger or another monitor layout would leave the
  // window where the mouse cannot take hold of it: its title bar is brought
  // back onto the nearest monitor.
  PullOntoScreen(Form());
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
      for (int i = 0; i < 4; ++i) {
        try {
          Set(*form, i, reg.ReadInteger(kValueNames[i]));
        } catch (const ERegistryException&) {
        }
      }
      reg.CloseKey();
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
