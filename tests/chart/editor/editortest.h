// Shared set-up of the chart editor tests: the window system (offscreen) and
// the editor library's registrations, made once; small chart builders.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "chart/core/chart.h"
#include "chart/series/line_series.h"
#include "support/editorhost.h"

namespace editortest {

using editorhost::EnsureEditor;

// A line series of the chart with the Y values given (X 0, 1, 2 ...).
TLineSeries* AddLine(TChart& Chart, const std::string& Title, std::initializer_list<double> Y);

// No printer while it lives: pages take the screen's proportions, the same
// on every machine.
struct TNoPrinter {
  TNoPrinter();
  ~TNoPrinter();
};

// The chart the print preview tests show, with the printer set to portrait:
// "Previewed", 400 x 250, a line of five points, margins 10, 20, 30, 15 kept
// as they are (not proportional).
std::unique_ptr<TChart> PreviewedChart();

// The golden file's bytes (tests/chart/editor/golden/<name>).
std::string Golden(const std::string& Name);
// Compares bytes with the golden file; when ZELVORA_UPDATE_GOLDEN is set the
// golden file is written instead.
::testing::AssertionResult MatchesGolden(const std::string& Name, const std::string& Bytes);

}  // namespace editortest
