// 3D view options and the device canvas's projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/core/canvas.h"
#include "chart/core/recordingcanvas.h"
#include "platform/ui/controls/controls.h"

namespace {

// A control that counts its invalidations.
class TCountingControl : public TControl {
public:
  TCountingControl() : TControl(nullptr) {}
  // Replaces the repaint by a count, so a test can tell how often the options asked for one.
  void Invalidate() override { ++Invalidations; }
  int Invalidations = 0;
};

TEST(View3DOptions, DefaultsAndStreamedDefaults) {
  TView3DOptions o(nullptr);
  EXPECT_EQ(o.Elevation(), 345);
  EXPECT_EQ(o.Rotation(), 345);
  EXPECT_EQ(o.FontZoom(), 100);
  EXPECT_EQ(o.HorizOffset(), 0);
  EXPECT_TRUE(o.Orthogonal());
  EXPECT_EQ(o.OrthoAngle(), 45);
  EXPECT_EQ(o.Perspective(), 15);
  EXPECT_EQ(o.Tilt(), 0);
  EXPECT_EQ(o.VertOffset(), 0);
  EXPECT_EQ(o.Zoom(), 100);
  EXPECT_TRUE(o.ZoomText());
  // The defaults declared for streaming have to agree with the constructor. If they did not, a
  // value left out as default when writing would come back as something else.
  for (const TPropInfo* p : o.ClassType()->Properties()) EXPECT_TRUE(IsDefaultPropertyValue(&o, *p)) << p->Name;
}

TEST(View3DOptions, SettersInvalidateOnlyOnRealChanges) {
  TCountingControl panel;
  TView3DOptions o(&panel);
  struct TCase {
    const char* Name;
    // Same writes back the value just read, Changed writes a different one.
    std::function<void()> Same, Changed;
  };
  // One options object serves all cases and is not reset, so each Changed value has to differ from
  // the default that is still in place when its case runs.
  const TCase cases[] = {
      {"FontZoom", [&] { o.SetFontZoom(o.FontZoom()); }, [&] { o.SetFontZoom(120); }},
      {"Perspective", [&] { o.SetPerspective(o.Perspective()); }, [&] { o.SetPerspective(30); }},
      {"Tilt", [&] { o.SetTilt(o.Tilt()); }, [&] { o.SetTilt(10); }},
      {"OrthoAngle", [&] { o.SetOrthoAngle(o.OrthoAngle()); }, [&] { o.SetOrthoAngle(60); }},
      {"Orthogonal", [&] { o.SetOrthogonal(o.Orthogonal()); }, [&] { o.SetOrthogonal(false); }},
      {"ZoomText", [&] { o.SetZoomText(o.ZoomText()); }, [&] { o.SetZoomText(false); }},
      {"Elevation", [&] { o.SetElevation(o.Elevation()); }, [&] { o.SetElevation(300); }},
      {"RotationFloat", [&] { o.SetRotationFloat(o.RotationFloat()); }, [&] { o.SetRotationFloat(12.5); }},
      {"HorizOffset", [&] { o.SetHorizOffset(o.HorizOffset()); }, [&] { o.SetHorizOffset(7); }},
      {"VertOffset", [&] { o.SetVertOffset(o.VertOffset()); }, [&] { o.SetVertOffset(-7); }},
      {"Zoom", [&] { o.SetZoom(o.Zoom()); }, [&] { o.SetZoom(150); }},
  };
  for (const TCase& c : cases) {
    // Drops what the previous case counted, so the two checks see 0 and then 1.
    panel.Invalidations = 0;
    c.Same();
    EXPECT_EQ(panel.Invalidations, 0) << c.Name;
    c.Changed();
    EXPECT_EQ(panel.Invalidations, 1) << c.Name;
  }
}

TEST(View3DOptions, EventsAndFloatAngles) {
  TView3DOptions o(nullptr);
  std::vector<std::pair<int, int>> zooms;  // (new value, value still stored)
  // Reading Zoom() inside the handler shows that the event comes before the new value is stored,
  // hence the pair (150, 100).
  o.ZoomChangeEvent = [&](int z) { zooms.push_back({z, o.Zoom()}); };
  std::vector<bool> offsets;
  o.OffsetChangeEvent = [&](bool h) { offsets.push_back(h); };
  o.SetZoom(150);
  o.SetZoom(150);
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_EQ(zooms[0], std::make_pair(150, 100));
  EXPECT_EQ(o.Zoom(), 150);
  o.SetHorizOffset(3);
  o.SetVertOffset(4);
  o.SetVertOffset(4);
  // True stands for the horizontal offset and false for the vertical one; the repeated vertical
  // value adds no third entry.
  EXPECT_EQ(offsets, (std::vector<bool>{true, false}));

  // The exact angle is kept and only the whole-number getter rounds it.
  o.SetElevationFloat(345.4);
  EXPECT_EQ(o.Elevation(), 345);
  EXPECT_DOUBLE_EQ(o.ElevationFloat(), 345.4);
  o.SetRotationFloat(12.5);  // halves go to the even neighbour
  EXPECT_EQ(o.Rotation(), 12);
}

TEST(View3DOptions, AssignCopiesOptionsButNotEventsOrPanel) {
  TCountingControl panel;
  // Only the target has a panel, so a parent wrongly copied from the source would show up as null.
  TView3DOptions a(nullptr), b(&panel);
  a.SetRotationFloat(10.25);
  a.SetElevation(20);
  a.SetZoom(80);
  a.SetOrthogonal(false);
  a.SetPerspective(0);
  a.SetTilt(5);
  a.SetZoomText(false);
  int events = 0;
  a.ZoomChangeEvent = [&](int) { ++events; };
  b.Assign(&a);
  EXPECT_DOUBLE_EQ(b.RotationFloat(), 10.25);
  EXPECT_EQ(b.Elevation(), 20);
  EXPECT_EQ(b.Zoom(), 80);
  EXPECT_FALSE(b.Orthogonal());
  EXPECT_EQ(b.Perspective(), 0);
  EXPECT_EQ(b.Tilt(), 5);
  EXPECT_FALSE(b.ZoomText());
  EXPECT_FALSE(b.ZoomChangeEvent);
  EXPECT_EQ(b.Parent(), &panel);
  // Seven options changed, yet Assign itself asks for no repaint.
  EXPECT_EQ(panel.Invalidations, 0);
}

TEST(View3DOptions, OrthoRatio) {
  TView3DOptions o(nullptr);
  // The ratio is the tangent of the angle, and the default of 45 degrees gives 1. Above 90 the
  // angle is taken from 180, so 150 counts as 30. Outside the orthogonal view the ratio is 1
  // whatever the angle.
  EXPECT_NEAR(o.OrthoRatio(), 1.0, 1e-12);
  o.SetOrthoAngle(30);
  EXPECT_NEAR(o.OrthoRatio(), std::tan(M_PI / 6), 1e-12);
  o.SetOrthoAngle(150);  // mirrored to 30
  EXPECT_NEAR(o.OrthoRatio(), std::tan(M_PI / 6), 1e-12);
  o.SetOrthogonal(false);
  EXPECT_EQ(o.OrthoRatio(), 1.0);
}

// ---- Projection ----

class ProjectionTest : public ::testing::Test {
protected:
  // Chart rectangle (0, 0, 200, 100) and depth 40: centre (100, 50, 20).
  void Start(bool is3D = true) { Canvas.StartPass(&Options, is3D, Rect(0, 0, 200, 100), 40); }
  // The tests set these before calling Start, which hands them to the canvas for the pass. Loops
  // reuse the same object, so each case has to set every option it varies.
  TView3DOptions Options{nullptr};
  TRecordingCanvas Canvas;
};

TEST_F(ProjectionTest, OrthogonalDefaultMovesDepthRightAndUp) {
  Start();
  // At 45 degrees each unit of depth moves a point one pixel right and one up, so (10, 20, 5)
  // lands on (15, 15). Depths outside the chart's 0 to 40, such as 100 and -12, follow the same
  // rule.
  const TPoint3D points[] = {{0, 0, 0}, {10, 20, 5}, {150, 80, 40}, {-30, 7, 100}, {100, 50, -12}};
  for (const TPoint3D& p : points) {
    TPoint s = Canvas.ProjectXYZ(p.X, p.Y, p.Z);
    EXPECT_EQ(s, Point(p.X + p.Z, p.Y - p.Z)) << p.X << "," << p.Y << "," << p.Z;
    int x = s.X, y = s.Y;
    // Changes x and y in place and needs the depth the point was projected with, since a screen
    // point alone does not fix it.
    Canvas.UnprojectPoint(x, y, p.Z);
    EXPECT_EQ(Point(x, y), Point(p.X, p.Y));
  }
}

TEST_F(ProjectionTest, OrthogonalAnglesZoomAndOffsets) {
  struct TCase {
    int Angle, Zoom, HOffset, VOffset;
    // Factors for the sideways and upward movement per unit of depth; a negative X sends the depth
    // to the left.
    double ObliqueX, ObliqueY;
    TPoint3D In;
    TPoint Out;
  };
  // With zoom 200, x is 100 + 2 * (110 - 100) = 120 and y is 50 + 2 * (60 - 50) = 70. The offsets
  // are added after the scaling, which is why zoom 0 still gives 100 + 4 and 50 + 6.
  const TCase cases[] = {
      // 90 degrees: cos < 0.01, so the depth goes straight up (no infinite tangent).
      {90, 100, 0, 0, 1, 1, {10, 10, 5}, {15, 5}},
      // 135: mirrored to 45 with the depth going left.
      {135, 100, 0, 0, -1, 1, {10, 10, 5}, {5, 5}},
      // Zoom 200 scales around the centre (100, 50); offsets shift the image.
      {45, 200, 0, 0, 1, 1, {110, 60, 0}, {120, 70}},
      {45, 100, 7, -3, 1, 1, {10, 10, 0}, {17, 7}},
      // Zoom 0: every point collapses onto the (offset) centre.
      {45, 0, 4, 6, 1, 1, {10, 10, 30}, {104, 56}},
  };
  for (const TCase& c : cases) {
    Options.SetOrthoAngle(c.Angle);
    Options.SetZoom(c.Zoom);
    Options.SetHorizOffset(c.HOffset);
    Options.SetVertOffset(c.VOffset);
    Start();
    EXPECT_EQ(Canvas.ObliqueX(), c.ObliqueX) << c.Angle;
    EXPECT_NEAR(Canvas.ObliqueY(), c.ObliqueY, 1e-9) << c.Angle;
    EXPECT_EQ(Canvas.ProjectXYZ(c.In.X, c.In.Y, c.In.Z), c.Out) << c.Angle << " zoom " << c.Zoom;
  }
  // With zoom 0 the inverse does nothing.
  int x = 104, y = 56;
  // A scale of zero has no inverse, so the coordinates come back as they were passed in.
  Canvas.UnprojectPoint(x, y, 30);
  EXPECT_EQ(Point(x, y), Point(104, 56));
}

TEST_F(ProjectionTest, FlatPassIsIdentity) {
  // A zoom that would show at once if a flat pass looked at the options; the depth of 50 is
  // ignored too.
  Options.SetZoom(300);
  Start(false);
  EXPECT_EQ(Canvas.ProjectXYZ(13, 17, 50), Point(13, 17));
  int x = 13, y = 17;
  Canvas.UnprojectPoint(x, y, 50);
  EXPECT_EQ(Point(x, y), Point(13, 17));
}

TEST_F(ProjectionTest, RotatedWithoutAnglesIsScaledFlatImage) {
  // Turning this off selects the rotated projection; with all angles and the perspective at zero
  // only the zoom is left. For (140, 70) that is 100 + 0.5 * 40 = 120 and 50 + 0.5 * 20 = 60.
  Options.SetOrthogonal(false);
  Options.SetRotation(0);
  Options.SetElevation(0);
  Options.SetPerspective(0);
  Options.SetZoom(50);
  Start();
  EXPECT_FALSE(Canvas.PerspectiveOn());
  // u = x', v = y', scaled by 0.5 around (100, 50) whatever the depth.
  EXPECT_EQ(Canvas.ProjectXYZ(140, 70, 0), Point(120, 60));
  EXPECT_EQ(Canvas.ProjectXYZ(140, 70, 33), Point(120, 60));
  EXPECT_EQ(Canvas.ProjectXYZ(60, 20, 5), Point(80, 35));
}

// Unprojection is the exact inverse of rotation, elevation and tilt.
TEST_F(ProjectionTest, RotatedProjectionFollowsFormulaAndUnprojects) {
  struct TCase {
    double Rotation, Elevation;
    int Tilt;
  };
  const TCase cases[] = {{345, 345, 0}, {30, 10, 0}, {300, 350, 0}, {20, 15, 10}, {340, 20, -25}};
  for (const TCase& c : cases) {
    Options.SetOrthogonal(false);
    Options.SetPerspective(0);
    Options.SetRotationFloat(c.Rotation);
    Options.SetElevationFloat(c.Elevation);
    Options.SetTilt(c.Tilt);
    Start();
    // The canvas turns against the sign of the options, so both angles are negated; the tilt below
    // is not.
    const double r = -c.Rotation * M_PI / 180, e = -c.Elevation * M_PI / 180;
    const TPoint3D points[] = {{10, 20, 0}, {150, 80, 40}, {100, 50, 20}, {60, 90, 5}};
    for (const TPoint3D& p : points) {
      const double xp = p.X - 100, yp = p.Y - 50, zp = p.Z - 20;
      // The depth after the rotation, which the elevation then mixes into the vertical position.
      // The rotation therefore has to be worked out before the elevation.
      const double t1 = zp * std::cos(r) - xp * std::sin(r);
      const double u = xp * std::cos(r) + zp * std::sin(r);
      const double v = yp * std::cos(e) - std::sin(e) * t1;
      const double t = c.Tilt * M_PI / 180;
      // Shrunk to keep the turned box in its room (see TurnedViewsKeepTheirBoxInItsRoom).
      const double f = Canvas.FitScale();
      // The tilt turns the finished picture in the plane of the screen, and the fit scale comes
      // last. The zoom does not appear because it stays at 100.
      const double sx = (std::cos(t) * u - std::sin(t) * v) * f, sy = (std::cos(t) * v + std::sin(t) * u) * f;
      TPoint s = Canvas.ProjectXYZ(p.X, p.Y, p.Z);
      EXPECT_EQ(s, Point(static_cast<int>(std::nearbyint(sx + 100)), static_cast<int>(std::nearbyint(sy + 50))))
          << c.Rotation << "/" << c.Elevation << "/" << c.Tilt;
      int x = s.X, y = s.Y;
      Canvas.UnprojectPoint(x, y, p.Z);
      // Unprojecting starts from whole pixels, and a turned view enlarges that rounding: at
      // rotation 300 the width is halved, so half a pixel on screen is already a whole unit in the
      // chart.
      EXPECT_NEAR(x, p.X, 2) << c.Rotation << "/" << c.Elevation;
      EXPECT_NEAR(y, p.Y, 2) << c.Rotation << "/" << c.Elevation;
    }
  }
}

// A turned view keeps the chart's box (the rectangle by the depth) within the
// rectangle the layout gave it (zoomed with a zoom above 100 %): whatever the
// rotation, elevation, tilt and perspective, no corner reaches past it, and
// the box is shrunk no further than it must be (at 100 % and above a corner
// touches the room). Once a turned chart ran off its panel, its labels cut
// at the bottom.
TEST_F(ProjectionTest, TurnedViewsKeepTheirBoxInItsRoom) {
  // The list includes boxes seen edge-on (90 and 270 degrees), an unturned one that fills the room
  // as it is, and zooms on both sides of 100.
  const struct {
    double Rotation, Elevation;
    int Tilt, Perspective, Zoom;
  } cases[] = {{345, 345, 0, 15, 100}, {300, 300, 0, 40, 100},  {209, 314, 0, 15, 100}, {90, 0, 0, 0, 100},
               {0, 270, 0, 0, 100},    {30, 10, 20, 0, 100},    {345, 345, 0, 15, 60},  {0, 0, 0, 0, 100},
               {330, 330, 0, 20, 70},  {315, 330, -10, 80, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Rotation) + "/" + std::to_string(c.Elevation) + " tilt " + std::to_string(c.Tilt) +
                 " perspective " + std::to_string(c.Perspective) + " zoom " + std::to_string(c.Zoom));
    Options.SetOrthogonal(false);
    Options.SetRotationFloat(c.Rotation);
    Options.SetElevationFloat(c.Elevation);
    Options.SetTilt(c.Tilt);
    Options.SetPerspective(c.Perspective);
    Options.SetZoom(c.Zoom);
    Start();
    // The room: the rectangle (0, 0, 200, 100), zoomed about its centre (100, 50) above 100 %.
    const double z = std::max(1.0, c.Zoom / 100.0);
    // Distances from the centre in the order left, top, right, bottom, the same order as in reach.
    const double room[4] = {100 * z, 50 * z, 100 * z, 50 * z};
    double reach[4] = {0, 0, 0, 0};
    // Visits the eight corners of the box and keeps the furthest distance on each side.
    for (int x : {0, 200})
      for (int y : {0, 100})
        for (int d : {0, 40}) {
          const TPoint p = Canvas.ProjectXYZ(x, y, d);
          reach[0] = std::max(reach[0], 100.0 - p.X);
          reach[1] = std::max(reach[1], 50.0 - p.Y);
          reach[2] = std::max(reach[2], p.X - 100.0);
          reach[3] = std::max(reach[3], p.Y - 50.0);
        }
    double closest = 1e9;
    for (int side = 0; side < 4; ++side) {
      // One pixel of slack covers the rounding of projected points.
      EXPECT_LE(reach[side], room[side] + 1) << "side " << side;
      closest = std::min(closest, room[side] - reach[side]);
    }
    // Below 100 the box is meant to be smaller than its room, so no corner has to come near a
    // side.
    if (c.Zoom >= 100) {
      EXPECT_LE(closest, 2) << "shrunk further than the room asks";
    }
  }
}

TEST_F(ProjectionTest, PerspectiveShrinksFarPoints) {
  Options.SetOrthogonal(false);
  Options.SetRotation(0);
  Options.SetElevation(0);
  Options.SetPerspective(50);
  Start();
  ASSERT_TRUE(Canvas.PerspectiveOn());
  // The formula gives 1/600 for a perspective of 50 in a chart 200 wide.
  EXPECT_DOUBLE_EQ(Canvas.PerspectiveScale(), 50 * 1.0 / 150 / 200);
  // Both points lie 80 to the right of the centre and differ only in depth. The far one must move
  // towards the centre without crossing it, so the checks compare positions and do not depend on
  // the fit scale.
  TPoint near = Canvas.ProjectXYZ(180, 50, 0), far = Canvas.ProjectXYZ(180, 50, 40);
  EXPECT_GT(near.X, far.X);
  EXPECT_GT(far.X, 100);
}

TEST_F(ProjectionTest, SetupProjectionCentresAndShift) {
  // Set before StartPass, which works out the centres.
  Canvas.CenterShift() = {2.5, -1.5, 3.5};
  Options.SetHorizOffset(10);
  Options.SetVertOffset(20);
  Canvas.StartPass(&Options, true, Rect(11, 21, 100, 60), 9);
  // (11 + 100) div 2 = 55, +2 (2.5 to even); (21 + 60) div 2 = 40, -2; 9 * 0.5 + 3.5 = 8.
  EXPECT_EQ(Canvas.CenterX(), 57);
  EXPECT_EQ(Canvas.CenterY(), 38);
  EXPECT_EQ(Canvas.CenterZ(), 8);
  // The screen centre is the chart centre plus the offsets: 57 + 10 = 67 and 38 + 20 = 58.
  EXPECT_EQ(Canvas.ScreenCenterX(), 67);
  EXPECT_EQ(Canvas.ScreenCenterY(), 58);
}

TEST_F(ProjectionTest, SuspendRotationNests) {
  Start();
  ASSERT_EQ(Canvas.ProjectXYZ(10, 10, 5), Point(15, 5));
  // While suspended, points keep their x and y and the depth is ignored. Suspends are counted, so
  // two of them need two resumes before (10, 10, 5) gives (15, 5) again.
  Canvas.SuspendRotation();
  Canvas.SuspendRotation();
  EXPECT_EQ(Canvas.ProjectXYZ(10, 10, 5), Point(10, 10));
  Canvas.ResumeRotation();
  EXPECT_EQ(Canvas.ProjectXYZ(10, 10, 5), Point(10, 10));
  Canvas.ResumeRotation();
  EXPECT_EQ(Canvas.ProjectXYZ(10, 10, 5), Point(15, 5));
  // An unbalanced resume does not switch rotation off again.
  Canvas.ResumeRotation();
  EXPECT_EQ(Canvas.ProjectXYZ(10, 10, 5), Point(15, 5));
}

TEST_F(ProjectionTest, ProjectedRectangleForms) {
  Start();
  const TRect r = Rect(10, 20, 30, 40);
  // Depth 5 shifts the whole rectangle 5 right and 5 up.
  EXPECT_EQ(Canvas.ProjectRectAtDepth(r, 5), Rect(15, 15, 35, 35));
  // The corners run clockwise from the top left, so they can be drawn as an outline in this order.
  TFourPoints q = Canvas.ProjectRectToQuad(r, 5);
  EXPECT_EQ(q[0], Point(15, 15));
  EXPECT_EQ(q[1], Point(35, 15));
  EXPECT_EQ(q[2], Point(35, 35));
  EXPECT_EQ(q[3], Point(15, 35));
  // The bounds reach one pixel further than the corners, to 36, because a rectangle's right and
  // bottom edges are exclusive and the corner pixels at 35 have to be inside.
  EXPECT_EQ(Canvas.ProjectedRectBounds(r, 5), Rect(15, 15, 36, 36));
}

}  // namespace
