// The chart editor tests' shared set-up, chart builders, printer switch and golden pictures.
#include "chart/editor/editortest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gfx/printer.h"

namespace editortest {

// The chart is both owner and parent of the series, so callers use the returned pointer and do not
// delete it. An empty list gives a series without points, to be filled afterwards.
TLineSeries* AddLine(TChart& Chart, const std::string& Title, std::initializer_list<double> Y) {
  auto* s = new TLineSeries(&Chart);
  s->SetParentChart(&Chart);
  s->SetTitle(Title);
  for (double y : Y) s->AddSingleValue(y);
  return s;
}

TNoPrinter::TNoPrinter() { TPrinter::SetForceNoPrinter(true); }
// Sets the switch to false rather than back to its earlier value, so the lifetimes of two of these
// must not overlap.
TNoPrinter::~TNoPrinter() { TPrinter::SetForceNoPrinter(false); }

std::unique_ptr<TChart> PreviewedChart() {
  Printer()->SetOrientation(poPortrait);
  auto chart = std::make_unique<TChart>(nullptr);
  chart->SetName("Previewed");
  chart->SetBounds(0, 0, 400, 250);
  AddLine(*chart, "Line", {1, 4, 2, 5, 3});
  chart->SetPrintProportional(false);
  chart->PrintMargins = Rect(10, 20, 30, 15);
  return chart;
}

namespace {
std::string GoldenPath(const std::string& Name) {
  // Without the variable the path starts at ".", so the tests must then run from the top of the
  // source tree.
  const char* src = std::getenv("ZELVORA_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/chart/editor/golden/" + Name;
}
}  // namespace

std::string Golden(const std::string& Name) {
  std::ifstream in(GoldenPath(Name), std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened gives an empty string, which MatchesGolden reports as a golden of
  // 0 bytes.
  s << in.rdbuf();
  return s.str();
}

::testing::AssertionResult MatchesGolden(const std::string& Name, const std::string& Bytes) {
  // Being set is enough, whatever the value; nothing is compared in this mode.
  if (std::getenv("ZELVORA_UPDATE_GOLDEN")) {
    std::ofstream(GoldenPath(Name), std::ios::binary) << Bytes;
    return ::testing::AssertionSuccess();
  }
  const std::string want = Golden(Name);
  if (want == Bytes) return ::testing::AssertionSuccess();
  // Stops at the shorter length when one text begins the other: "abc" against "abcd" gives 3.
  size_t at = 0;
  while (at < want.size() && at < Bytes.size() && want[at] == Bytes[at]) ++at;
  return ::testing::AssertionFailure() << Name << ": " << Bytes.size() << " bytes, golden " << want.size()
                                       << ", first difference at byte " << at << "\n--- got:\n"
                                       << Bytes << "\n--- golden:\n"
                                       << want;
}

}  // namespace editortest
