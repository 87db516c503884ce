// Reviewed pictures of the polar grid, the Smith grid and a calendar month.
// ZELVORA_UPDATE_GOLDEN=1 writes the pictures instead of comparing (look at
// them before keeping them). Compared exactly: a missing label fails.
#include <gtest/gtest.h>

#include <memory>

#include "chart/core/chart.h"
#include "chart/core/golden.h"
#include "chart/extra/series/calendar_series.h"
#include "chart/extra/series/polar_series.h"
#include "chart/extra/series/smith_series.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/controls/buttons.h"

namespace {

const char* const kFolder = "tests/chart/extra/golden";

// The picture takes its size from the chart, so Prepare has to set the bounds first. The caller
// owns the returned bitmap.
std::unique_ptr<TBitmap> Draw(TChart& chart) {
  auto image = std::make_unique<TBitmap>(chart.Width(), chart.Height());
  chart.DrawOnCanvas(image->Canvas(), Rect(0, 0, chart.Width(), chart.Height()));
  return image;
}

// This fixes the size, background and 2D view and hides the legend, so a picture shows only what
// its test sets up. As the comparison is exact, changing anything here calls for new pictures.
void Prepare(TChart& chart, int Width, int Height) {
  chart.SetBounds(0, 0, Width, Height);
  chart.SetColor(clWhite);
  chart.SetView3D(false);
  chart.Legend()->SetVisible(false);
}

}  // namespace

TEST(ExtraGolden, PolarGridWithAngleLabelsAndRadiusScales) {
  TChart chart(nullptr);
  Prepare(chart, 360, 320);
  auto* polar = new TPolarSeries(&chart);
  polar->SetParentChart(&chart);
  polar->SetCircled(true);
  polar->SetCircleLabels(true);
  polar->SetSeriesColor(clRed);
  polar->SetAngleIncrement(30);
  // The range is fixed rather than taken from the points, so the rings stay put: steps of 25 up to
  // 100 divide the radius into four, and the angle increment of 30 divides the circle into twelve.
  chart.LeftAxis()->SetRange(0, 100);
  chart.LeftAxis()->SetIncrement(25);
  const double points[][2] = {{0, 80}, {60, 40}, {135, 95}, {200, 60}, {300, 30}};
  for (const auto& p : points) polar->AddXYPoint(p[0], p[1]);
  auto image = Draw(chart);
  ExpectMatchesGoldenIn(kFolder, *image, "polar_grid.png");
}

TEST(ExtraGolden, SmithGridWithLabelsAndImpedances) {
  TChart chart(nullptr);
  Prepare(chart, 360, 320);
  auto* smith = new TSmithSeries(&chart);
  smith->SetParentChart(&chart);
  smith->SetCircled(true);
  smith->SetSeriesColor(clBlue);
  // The second values are positive, zero and negative, so the points fall in the upper half, on
  // the horizontal line and in the lower half of the grid.
  const double points[][2] = {{0.2, 0.5}, {0.5, 1}, {1, 0}, {2, -1}, {5, 0.5}};
  for (const auto& p : points) smith->AddXYPoint(p[0], p[1]);
  auto image = Draw(chart);
  ExpectMatchesGoldenIn(kFolder, *image, "smith_grid.png");
}

TEST(ExtraGolden, CalendarMonthStartingOnSundayWithMondayFirst) {
  TChart chart(nullptr);
  Prepare(chart, 360, 300);
  chart.SetAxisVisible(false);
  auto* calendar = new TCalendarSeries(&chart);
  calendar->SetParentChart(&chart);
  calendar->FirstDayOfWeek = 0;
  // The first of September 2024 is a Sunday. With Monday first it stands in the last column after
  // six empty cells, so the 30 days reach cell 36 and need a sixth row, the most a month can take.
  calendar->SetDate(EncodeDate(2024, 9, 10));
  calendar->PreviousButton()->SetVisible(false);
  calendar->NextButton()->SetVisible(false);
  auto image = Draw(chart);
  ExpectMatchesGoldenIn(kFolder, *image, "calendar_month.png");
}
