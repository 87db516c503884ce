// Shapes: fill, frame, shadow, bevel, rotation and blending of a box.
#include <gtest/gtest.h>

#include "chart/core/shapes.h"
#include "chart/core/test_panel_support.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// Paints a box shape on a test panel whose recorder keeps each canvas call with its arguments, pen
// and brush, then checks those calls instead of looking at a picture. Paint empties the recorder
// first, so every count belongs to the latest painting and not to the setters called before it.
// The blending test also binds a surface, because it has to read a finished pixel. Other tests
// cover corner rotation, repaint requests, copying with Assign, and loading a shape from streamed
// text through a small component that owns one.
class Shapes : public ::testing::Test {
protected:
  void Paint(TGrafCustomShape& shape, const TRect& r, int angle = 0) {
    Panel.Rec->Clear();
    shape.PaintRotated(r, angle, 0);
  }
  TTestPanel Panel;
};

TEST_F(Shapes, Defaults) {
  TGrafShape shape(&Panel);
  EXPECT_EQ(shape.ParentPanel(), &Panel);
  EXPECT_TRUE(shape.Visible());
  EXPECT_EQ(shape.Bevel(), bvNone);
  EXPECT_EQ(shape.BevelWidth(), 2);
  EXPECT_EQ(shape.Color(), clWhite);
  EXPECT_EQ(shape.ShapeStyle(), fosRectangle);
  EXPECT_EQ(shape.TextFormat(), ttfNormal);
  ASSERT_NE(shape.Shadow(), nullptr);
  EXPECT_EQ(shape.Shadow()->Color(), clBlack);
  EXPECT_EQ(shape.Shadow()->HorizSize(), 3);
  EXPECT_EQ(shape.Shadow()->VertSize(), 3);
  EXPECT_EQ(shape.Shadow()->ColorDefault, clBlack);
  EXPECT_EQ(shape.Shadow()->SizeDefault, 3);
  // Gradient() can still be called on a shape that reports false here, as later tests do, so use
  // HasGradient to ask without touching the gradient.
  EXPECT_FALSE(shape.HasGradient());
  // Each simple property must either be left out of a stream or hold its declared default. A
  // constructor value that differs from the declared default would fail here, naming the property.
  for (const TPropInfo* p : shape.ClassType()->Properties()) {
    if (p->Kind == tkClass) continue;
    EXPECT_TRUE(!p->IsStored(&shape) || IsDefaultPropertyValue(&shape, *p)) << p->Name;
  }
}

TEST_F(Shapes, UprightRectangleWithShadowFillAndFrame) {
  TGrafShape shape(&Panel);
  // With smoothing off the shadow is made of two plain rectangles, which the exact list below can
  // name.
  shape.Shadow()->SetSmooth(false);
  shape.SetColor(clYellow);
  shape.Pen()->SetColor(clNavy);
  Paint(shape, Rect(10, 20, 60, 50));
  std::vector<std::string> calls;
  // rfind with position 0 tests for a prefix. Suspend and Resume entries are dropped so that only
  // the calls that matter for the drawing and their order are compared.
  for (const std::string& s : IntLog(*Panel.Rec))
    if (s.rfind("Suspend", 0) != 0 && s.rfind("Resume", 0) != 0) calls.push_back(s);
  // The shadow comes first so that the box covers it. Its offset of 3 gives the starts 10+3=13 and
  // 20+3=23; the strips begin at the box's own edges, 50 and 60, and end one past the shifted
  // edges, at 50+3+1=54 and 60+3+1=64.
  const std::vector<std::string> expected = {
      "Rectangle(13,50,63,54)",  // shadow below
      "Rectangle(60,23,64,54)",  // shadow to the right
      // the brush: Color fills, the brush colour is the background of patterns
      "SetBackgroundMode(2)",
      "SetBackgroundColor(536870912)",
      "ApplyPenWithColor(8388608,8388608)",
      "Rectangle(10,20,60,50)",
  };
  EXPECT_EQ(calls, expected) << Panel.Rec->Dump(0);
  // The last rectangle is the box itself, since both shadow strips are recorded before it.
  const auto frame = Panel.Rec->CallsOf("Rectangle", 0).back();
  EXPECT_EQ(frame.BrushColor, clYellow);
  EXPECT_EQ(frame.PenColor, clNavy);
}

TEST_F(Shapes, WhatIsNotDrawn) {
  struct Case {
    const char* name;
    std::function<void(TGrafShape&)> setup;
    int rectangles;  // drawing calls of rectangles at any depth
  };
  // A count of 3 is two shadow strips plus the box, and 1 is the box alone. The plain case proves
  // that the shadow is there when nothing suppresses it.
  const Case cases[] = {
      {"transparent: nothing, not even the shadow", [](TGrafShape& s) { s.SetTransparent(true); }, 0},
      {"clear brush: no shadow", [](TGrafShape& s) { s.Brush()->SetStyle(bsClear); }, 1},
      {"no shadow object", [](TGrafShape& s) { s.SetShadow(nullptr); }, 1},
      {"shadow of size 0", [](TGrafShape& s) { s.Shadow()->SetUniformSize(0); }, 1},
      {"plain", [](TGrafShape& s) { s.Shadow()->SetSmooth(false); }, 3},
  };
  for (const Case& c : cases) {
    // A new shape for each case keeps one setup from leaking into the next; the panel is shared,
    // but Paint clears its record.
    TGrafShape shape(&Panel);
    c.setup(shape);
    Paint(shape, Rect(10, 20, 60, 50));
    EXPECT_EQ(Panel.Rec->Count("Rectangle", 0), c.rectangles) << c.name << "\n" << Panel.Rec->Dump(0);
  }
}

TEST_F(Shapes, RoundedCornersFrameAndClipTheGradient) {
  TGrafShape shape(&Panel);
  shape.SetShadow(nullptr);
  shape.SetShapeStyle(fosRoundRectangle);
  Paint(shape, Rect(0, 0, 80, 40));
  ASSERT_EQ(Panel.Rec->Count("RoundRect", 0), 1);
  EXPECT_EQ(Panel.Rec->CallsOf("RoundRect", 0)[0].ToString(), "RoundRect(0,0,80,40,16,16)");
  shape.Gradient()->SetVisible(true);
  Paint(shape, Rect(0, 0, 80, 40));
  ASSERT_EQ(Panel.Rec->Count("ClipToRoundRect"), 1);
  // The clip takes one corner size, 16, where RoundRect takes it twice; they have to agree or the
  // gradient would spill past the outline.
  EXPECT_EQ(Panel.Rec->CallsOf("ClipToRoundRect")[0].ToString(), "ClipToRoundRect(0,0,80,40,16)");
  const auto outline = Panel.Rec->CallsOf("RoundRect", 0);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].BrushStyle, bsClear);  // after a gradient the outline only frames
}

TEST_F(Shapes, RotatedCorners) {
  struct Case {
    TRect r;
    int angle;
    std::array<TPoint, 4> corners;
  };
  // Corners run from the top left and keep that order while turning about the box's centre. For 90
  // degrees an offset (x, y) becomes (y, -x): in the last case the centre is (10,5), so corner
  // (0,0) has offset (-10,-5), which turns into (-5,10) and lands on (5,15).
  const Case cases[] = {
      {{-10, -5, 10, 5}, 0, {{{-10, -5}, {10, -5}, {10, 5}, {-10, 5}}}},
      {{-10, -5, 10, 5}, 90, {{{-5, 10}, {-5, -10}, {5, -10}, {5, 10}}}},
      {{-10, -5, 10, 5}, 180, {{{10, 5}, {-10, 5}, {-10, -5}, {10, -5}}}},
      {{0, 0, 20, 10}, 90, {{{5, 15}, {5, -5}, {15, -5}, {15, 15}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(TGrafCustomShape::RotatedCorners(c.r, c.angle), c.corners) << c.angle;
}

TEST_F(Shapes, RotatedShapesArePolygonsWithoutBevel) {
  TGrafShape shape(&Panel);
  shape.SetBevel(bvRaised);
  Paint(shape, Rect(-10, -5, 10, 5), 90);
  const auto polygons = Panel.Rec->CallsOf("Polygon", 0);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].Points, (std::vector<TPoint>{{-5, 10}, {-5, -10}, {5, -10}, {5, 10}}));
  EXPECT_EQ(Panel.Rec->Count("DrawFrame3D"), 0);
  EXPECT_EQ(Panel.Rec->Count("Rectangle", 0), 0);  // no regular shadow either
  // Painting the same shape upright brings the bevel back, which shows that the angle suppressed
  // it and that the setting was kept.
  Paint(shape, Rect(0, 0, 40, 20));
  EXPECT_EQ(Panel.Rec->Count("DrawFrame3D"), 1);
  // A gradient fills the rotated quadrilateral.
  shape.Gradient()->SetVisible(true);
  Paint(shape, Rect(-10, -5, 10, 5), 90);
  EXPECT_EQ(Panel.Rec->Count("ClipToPolygon"), 1);
}

TEST_F(Shapes, TransparencyBlendsTheShapeAndItsShadowEachWithItsOwnAmount) {
  TGrafShape shape(&Panel);
  shape.SetTransparency(40);
  shape.Shadow()->SetTransparency(70);
  shape.Shadow()->SetSmooth(false);
  shape.SetColor(clRed);
  // Without a pen no frame is blended in, so the pixel checked below depends on the fill alone.
  shape.Pen()->SetVisible(false);
  Panel.Rec->BindSurface();
  Paint(shape, Rect(20, 20, 80, 60));
  const auto begins = Panel.Rec->CallsOf("BeginBlending", 0);
  ASSERT_GE(begins.size(), 2u);
  // The fifth argument of BeginBlending is the transparency, and the shape's own blending starts
  // before that of its shadow.
  EXPECT_EQ(begins[0].Arg(4), 40);
  EXPECT_EQ(begins[1].Arg(4), 70);
  // The transparent shadow's outline lies at the shadow offset.
  const auto outlines = Panel.Rec->CallsOf("Rectangle", 0);
  ASSERT_FALSE(outlines.empty());
  bool offset = false;
  // The box (20,20,80,60) moved by the default shadow size of 3 gives (23,23,83,63). Any matching
  // call is enough, as other rectangles are recorded too.
  for (const TCanvasCall& c : outlines) offset |= c.ToString() == "Rectangle(23,23,83,63)";
  EXPECT_TRUE(offset) << Panel.Rec->Dump(0);
  // Inside the shape 40 % of the white background shows through the red.
  const TColor inside = Panel.Rec->SurfacePixel(50, 40);
  // White and red both have full red, so it stays 255. Green and blue come from the white alone:
  // 255 * 0.40 = 102, with 2 allowed for rounding.
  EXPECT_EQ(GetRValue(inside), 255);
  EXPECT_NEAR(GetGValue(inside), 102, 2);
  EXPECT_NEAR(GetBValue(inside), 102, 2);
}

TEST_F(Shapes, SettersRepaintOnlyOnChange) {
  TGrafShape shape(&Panel);
  struct Case {
    const char* name;
    std::function<void()> change;
    int repaints;
  };
  // The cases share one shape and depend on their order: a "same" case repeats the value set just
  // before it, and "no gradient" needs the gradient made visible above it. Bevel width 2 is the
  // default, so setting it changes nothing. Changes inside the pen, brush, font, shadow and
  // gradient must reach the panel as well.
  const Case cases[] = {
      {"colour", [&] { shape.SetColor(clRed); }, 1},
      {"same colour", [&] { shape.SetColor(clRed); }, 0},
      {"visible", [&] { shape.SetVisible(false); }, 1},
      {"same visible", [&] { shape.SwitchOff(); }, 0},
      {"bevel", [&] { shape.SetBevel(bvLowered); }, 1},
      {"bevel width", [&] { shape.SetBevelWidth(2); }, 0},
      {"style", [&] { shape.SetShapeStyle(fosRoundRectangle); }, 1},
      {"text format", [&] { shape.SetTextFormat(ttfHtml); }, 1},
      {"transparency", [&] { shape.SetTransparency(10); }, 1},
      {"transparent", [&] { shape.SetTransparent(true); }, 1},
      {"pen colour", [&] { shape.Pen()->SetColor(clRed); }, 1},
      {"brush style", [&] { shape.Brush()->SetStyle(bsCross); }, 1},
      {"font size", [&] { shape.Font()->SetSize(20); }, 1},
      {"shadow", [&] { shape.Shadow()->SetColor(clGray); }, 1},
      {"gradient", [&] { shape.Gradient()->SetVisible(true); }, 1},
      {"no gradient", [&] { shape.SetGradient(nullptr); }, 1},
      {"no shadow", [&] { shape.SetShadow(nullptr); }, 1},
  };
  for (const Case& c : cases) {
    Panel.Rec->Clear();
    c.change();
    EXPECT_EQ(Panel.Rec->Count("MarkDirty"), c.repaints) << c.name;
  }
  // Without a panel the values are just stored.
  TGrafShape loose;
  loose.SetColor(clGreen);
  loose.SetVisible(false);
  EXPECT_EQ(loose.Color(), clGreen);
  EXPECT_FALSE(loose.Visible());
}

TEST_F(Shapes, BoundsAndAssign) {
  TGrafShape shape(&Panel);
  shape.ShapeBox = Rect(10, 4, 10, 4);
  EXPECT_EQ(shape.BoundsWidth(), 1);
  EXPECT_EQ(shape.BoundsHeight(), 1);
  shape.SetBoundsWidth(30);
  shape.SetBoundsHeight(5);
  // ShapeBox includes its right and bottom edges, so a width of 30 from 10 ends at 10+30-1=39 and
  // a height of 5 from 4 ends at 4+5-1=8. That is also why the empty-looking box above measures 1
  // by 1.
  EXPECT_EQ(shape.ShapeBox, Rect(10, 4, 39, 8));

  TGrafCustomShapeBrushPen plain;
  plain.Brush()->SetColor(clLime);
  plain.Pen()->SetWidth(3);
  plain.SetVisible(false);
  shape.SetColor(clAqua);
  shape.Assign(&plain);
  EXPECT_EQ(shape.Brush()->Color(), clLime);
  EXPECT_EQ(shape.Pen()->Width(), 3);
  EXPECT_FALSE(shape.Visible());
  EXPECT_EQ(shape.Color(), clAqua);  // only brush, pen and visibility

  TGrafShape other;
  other.SetColor(clPurple);
  other.SetBevel(bvRaised);
  other.SetShadow(nullptr);
  other.Gradient()->SetStartColor(clRed);
  other.SetTextFormat(ttfHtml);
  other.SetTransparency(25);
  shape.Assign(&other);
  EXPECT_EQ(shape.Color(), clPurple);
  EXPECT_EQ(shape.Bevel(), bvRaised);
  EXPECT_EQ(shape.Shadow(), nullptr);
  ASSERT_TRUE(shape.HasGradient());
  EXPECT_EQ(shape.Gradient()->StartColor(), clRed);
  EXPECT_EQ(shape.TextFormat(), ttfHtml);
  EXPECT_EQ(shape.Transparency(), 25);
  // A default shape has a shadow but no gradient, the reverse of the target's state, so Assign
  // must both drop the gradient and bring back a shadow that was null.
  TGrafShape third;
  shape.Assign(&third);
  EXPECT_FALSE(shape.HasGradient());
  ASSERT_NE(shape.Shadow(), nullptr);
  EXPECT_EQ(shape.Shadow()->HorizSize(), 3);
}

// A component that publishes a shape, as titles and legends do.
class TShapeHolder : public TComponent {
  ZV_CLASS(TShapeHolder)
public:
  explicit TShapeHolder(TComponent* owner) : TComponent(owner) {}
  TGrafShape* Shape() { return &FShape; }
  // The value is copied into the member, so the holder keeps its own shape and does not take over
  // the caller's.
  void SetShape(TGrafShape* value) { FShape.Assign(value); }

private:
  TGrafShape FShape;
};
ZV_CLASS_IMPL(TShapeHolder, TComponent)
void TShapeHolder::DeclareProperties(TClassInfo& c) {
  // The published name gives the "Shape." prefix that the streamed lines below use to reach the
  // shape's properties.
  c.Object<TShapeHolder, TGrafShape>("Shape", &TShapeHolder::Shape, &TShapeHolder::SetShape);
}

// Streams from before the shadow became an object stored its colour (a
// colour name or a number) and one size for both directions.
TEST(ShapeStreaming, LegacyShadowPropertiesStillLoad) {
  struct Case {
    const char* lines;
    TColor color;
    int size;
  };
  // A property missing from the text leaves its default, size 3 or black. The number 65280 is 255
  // * 256, full green alone, hence clLime. A negative size is kept as it is.
  const Case cases[] = {
      {"  Shape.ShadowColor = clRed\n  Shape.ShadowSize = 5\n", clRed, 5},
      {"  Shape.ShadowColor = 65280\n", clLime, 3},
      {"  Shape.ShadowSize = -2\n", clBlack, -2},
  };
  for (const Case& c : cases) {
    TStringStream text(std::string("object Holder: TShapeHolder\n") + c.lines + "end\n");
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    // The conversion leaves the stream at its end, so it has to be rewound before the component
    // can be read from it.
    binary.Seek(0, soBeginning);
    TShapeHolder holder(nullptr);
    ReadComponentFromStream(binary, &holder);
    ASSERT_NE(holder.Shape()->Shadow(), nullptr) << c.lines;
    EXPECT_EQ(holder.Shape()->Shadow()->Color(), c.color) << c.lines;
    EXPECT_EQ(holder.Shape()->Shadow()->HorizSize(), c.size) << c.lines;
    EXPECT_EQ(holder.Shape()->Shadow()->VertSize(), c.size) << c.lines;
  }
}

}  // namespace
