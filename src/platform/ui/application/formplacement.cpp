// The placement rule of every window: whole on a monitor, never below its smallest usable size, and where it covers
// least of the program's other windows the first time it shows at a default place.
#include "platform/ui/application/formplacement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "platform/ui/application/syssettings.h"

namespace {

int64_t OverlapArea(const TRect& a, const TRect& b) {
  const int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The gap between two rectangles, across and down; 0 where they meet.
int64_t Distance(const TRect& a, const TRect& b) {
  const int64_t dx = std::max({int64_t{0}, int64_t{a.Left} - b.Right, int64_t{b.Left} - a.Right});
  const int64_t dy = std::max({int64_t{0}, int64_t{a.Top} - b.Bottom, int64_t{b.Top} - a.Bottom});
  return dx + dy;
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
  const TRect* best = &areas.front();
  for (const TRect& a : areas) {
    const int64_t o = OverlapArea(a, r), bestO = OverlapArea(*best, r);
    if (o > bestO || (bestO == 0 && o == 0 && Distance(a, r) < Distance(*best, r))) best = &a;
  }
  return *best;
}

// Within a title bar of each other, two windows' corners are at one place.
constexpr int kTitleBar = 24;

bool Sizeable(const TCustomForm* f) { return f->BorderStyle() == bsSizeable || f->BorderStyle() == bsSizeToolWin; }

// A size kept within the window's limits; the least wins over the largest.
int Limited(int v, int least, int most) { return std::max(most > 0 ? std::min(v, most) : v, least); }

}  // namespace

TRect PlaceOnScreen(const TCustomForm* form) {
  const TSize least = form->SmallestUsableSize();
  int width = Limited(form->Width(), least.cx, form->MaxWidth());
  int height = Limited(form->Height(), least.cy, form->MaxHeight());
  const TRect m = form->FrameExtents();
  const int frameW = m.Left + m.Right, frameH = m.Top + m.Bottom;
  const TRect frame = Rect(form->Left(), form->Top(), form->Left() + width + frameW, form->Top() + height + frameH);
  const TRect area = NearestWorkArea(frame);
  if (area.Width() <= 0 || area.Height() <= 0) return Rect(form->Left(), form->Top(), width, height);
  // Larger than the monitor: smaller, as far as every control stays in reach.
  if (Sizeable(form)) {
    if (width + frameW > area.Width()) width = std::max(least.cx, area.Width() - frameW);
    if (height + frameH > area.Height()) height = std::max(least.cy, area.Height() - frameH);
  }
  // The whole frame on the monitor; when it is still larger, the title bar
  // and the window's left edge are what shows.
  auto into = [](int at, int size, int from, int to) {
    return size > to - from ? from : std::clamp(at, from, to - size);
  };
  return Rect(into(frame.Left, width + frameW, area.Left, area.Right),
              into(frame.Top, height + frameH, area.Top, area.Bottom), width, height);
}

TPoint LeastCoveringPlace(TSize Frame, const TRect& Near, const TWindowFrames& Others) {
  const bool near = Near.Right > Near.Left && Near.Bottom > Near.Top;
  const std::vector<TRect> areas = WorkAreas();
  const TRect area = near ? NearestWorkArea(Near) : areas.empty() ? TRect() : areas.front();
  const int w = Frame.cx, h = Frame.cy, gap = 8;
  // Whole on the work area where it fits; its top-left corner on it where not.
  auto x = [&](int left) { return std::max(area.Left, std::min(left, area.Right - w)); };
  auto y = [&](int top) { return std::max(area.Top, std::min(top, area.Bottom - h)); };
  // The places tried, the most wanted first: beside the opener (right, left,
  // below, above), then every place whose edges meet the edges of the work
  // area or of a window (the least covering place is one of them).
  std::vector<TPoint> tried;
  if (near)
    tried = {Point(x(Near.Right + gap), y(Near.Top)), Point(x(Near.Left - gap - w), y(Near.Top)),
             Point(x(Near.Left), y(Near.Bottom + gap)), Point(x(Near.Left), y(Near.Top - gap - h))};
  std::vector<int> xs{x(area.Left), x(area.Right - w)}, ys{y(area.Top), y(area.Bottom - h)};
  for (const std::vector<TRect>* frames : {&Others.Windows, &Others.ToolWindows})
    for (const TRect& o : *frames) {
      for (int v : {o.Right + gap, o.Left - gap - w, o.Left, o.Right - w}) xs.push_back(x(v));
      for (int v : {o.Bottom + gap, o.Top - gap - h, o.Top, o.Bottom - h}) ys.push_back(y(v));
    }
  for (int left : xs)
    for (int top : ys) tried.push_back(Point(left, top));
  auto covered = [](const TRect& r, const std::vector<TRect>& frames) {
    int64_t sum = 0;
    for (const TRect& o : frames) sum += OverlapArea(r, o);
    return sum;
  };
  // A tool window is small and wanted at hand: covered only where every
  // place covers one. Then the least covered, then nearest the opener, then
  // the first tried.
  TPoint best = tried.empty() ? Point(area.Left, area.Top) : tried.front();
  std::tuple<int64_t, int64_t, int64_t> bestScore{INT64_MAX, INT64_MAX, INT64_MAX};
  for (const TPoint& p : tried) {
    const TRect r = Rect(p.X, p.Y, p.X + w, p.Y + h);
    const std::tuple<int64_t, int64_t, int64_t> score{covered(r, Others.ToolWindows), covered(r, Others.Windows),
                                                      near ? Distance(r, Near) : 0};
    if (score < bestScore) {
      bestScore = score;
      best = p;
    }
  }
  return best;
}

TPoint QuestionPlace(TSize Frame, const TRect& Asker) {
  const bool asker = Asker.Right > Asker.Left && Asker.Bottom > Asker.Top;
  const std::vector<TRect> areas = WorkAreas();
  const TRect area = asker ? NearestWorkArea(Asker) : areas.empty() ? TRect() : areas.front();
  const TRect over = asker ? Asker : area;
  auto centred = [](int from, int to, int size, int least, int most) {
    return size > most - least ? least : std::clamp(from + (to - from - size) / 2, least, most - size);
  };
  return Point(centred(over.Left, over.Right, Frame.cx, area.Left, area.Right),
               centred(over.Top, over.Bottom, Frame.cy, area.Top, area.Bottom));
}

TWindowFrames ProgramWindowFrames(const TCustomForm* Except) {
  TWindowFrames frames;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    const TCustomForm* f = Screen->Forms(i);
    if (!f || f == Except || !f->Visible() || f->Parent()) continue;
    const bool tool = f->BorderStyle() == bsToolWindow || f->BorderStyle() == bsSizeToolWin;
    (tool ? frames.ToolWindows : frames.Windows).push_back(f->FrameRect());
  }
  return frames;
}

void PlaceWhereItCoversLeast(TCustomForm* form, TCustomForm* opener) {
  // While the window shows itself, the one that opened it is still the active one.
  if (!opener && Screen) opener = Screen->ActiveForm();
  if (!form) return;
  const bool near = opener && opener != form && opener->Visible();
  const TRect m = form->FrameExtents();
  const TPoint p = LeastCoveringPlace(TSize{form->Width() + m.Left + m.Right, form->Height() + m.Top + m.Bottom},
                                      near ? opener->FrameRect() : TRect(), ProgramWindowFrames(form));
  form->SetBounds(p.X, p.Y, form->Width(), form->Height());
}

TSize TCustomForm::SmallestUsableSize() const {
  const bool fitsItsContent = FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin || FBorderStyle == bsNone;
  return TSize{FMinWidth > 0 || fitsItsContent ? FMinWidth : FDesignedSize.cx,
               FMinHeight > 0 || fitsItsContent ? FMinHeight : FDesignedSize.cy};
}

void TCustomForm::FollowPlacementRule(TPlaceStage Stage) {
  switch (Stage) {
    case psRestored:
      // Before its first show the show places it; put back while shown, it
      // is placed now.
      if (!FPlacedBefore) {
        FPlaceRestored = true;
        return;
      }
      if (FWindowState != wsNormal) return;
      break;
    case psShown: {
      if (!FPlacedBefore && !FPlaceRestored) FDesignedSize = TSize{Width(), Height()};
      // The window system learns the smallest size before it takes the
      // window up: a manager may size a window as it maps it.
      ApplySizeLimits();
      const bool defaultPlace = FPosition == poDefault || FPosition == poDefaultPosOnly;
      // A place put back that another window of the program shows at now
      // (windows of one kind share what they store: the input's view and the
      // output's) would open it exactly over that window: where it covers
      // least instead.
      const TRect frame = FrameRect();
      const std::vector<TRect> others = ProgramWindowFrames(this).Windows;
      const bool overAnother = std::any_of(others.begin(), others.end(), [&](const TRect& o) {
        return std::abs(o.Left - frame.Left) < kTitleBar && std::abs(o.Top - frame.Top) < kTitleBar;
      });
      if (!FPlacedBefore && defaultPlace && (!FPlaceRestored || overAnother)) PlaceWhereItCoversLeast(this);
      FPlacedBefore = true;
      break;
    }
    case psFramed:
      // Framed, the window system has the window: it learns its smallest size
      // (asked again where it then made the window smaller than that).
      ApplySizeLimits();
      // A maximised or minimised window is where the window system keeps it.
      if (FWindowState != wsNormal) return;
      break;
  }
  // (Shown maximised, its place when it is restored is kept on the screen.)
  const TRect place = PlaceOnScreen(this);
  if (place != Rect(Left(), Top(), Width(), Height())) SetBounds(place.Left, place.Top, place.Right, place.Bottom);
}
