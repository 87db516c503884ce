// A program that only starts and ends: the chart library's texts, filled by
// its start-up, must be empty once its own end has run, with no call of
// their release here. Exits 0 when they are, 1 when some text was left, 2
// when the start-up did not fill them (nothing to check then).
//
// The check runs in the destructor of an object made before every other
// static object of the program (init_priority), so it runs after every
// other one's end. The texts are never destroyed, so reading them then is
// reading what the program's end left of them.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "chart/core/canvas_routines.h"
#include "chart/core/texts.h"

namespace {

int Filled() {
  int n = 0;
#define ZV_COUNT_FILLED(Name, Literal) n += Name.size() > 0;
  ZV_GRAF_BASE_TEXTS(ZV_COUNT_FILLED)
  ZV_GRAF_EXTRA_TEXTS(ZV_COUNT_FILLED)
#undef ZV_COUNT_FILLED
  return n + (NativeExtension.size() > 0) + (GrafMsgNativeFilter.size() > 0);
}

struct TEndCheck {
  ~TEndCheck() {
    const int left = Filled();
    if (left > 0) std::fprintf(stderr, "%d library texts were left filled at the program's end\n", left);
    else std::fprintf(stderr, "every library text was emptied by the program's end\n");
    std::fflush(stderr);
    _exit(left > 0 ? 1 : 0);
  }
};

__attribute__((init_priority(101))) TEndCheck GEndCheck;

}  // namespace

int main() {
  // The canvas unit's start-up fills the base texts; the series library's, the extended ones.
  (void)&GrafCanvasUnitStartup;
  if (GrafMsgLegend.empty() || GrafMsgExPolar.empty() || NativeExtension.empty()) {
    std::fprintf(stderr, "the start-up left the texts empty\n");
    _exit(2);
  }
  return 0;
}
