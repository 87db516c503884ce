// Chart pens, brushes, fonts, shadows and gradients as property holders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "chart/core/attributes.h"
#include "platform/ui/application/classes.h"

namespace {

// Counts the change notifications of the object under test. The handler captures this counter by
// address, so the counter must outlive that object and stay where it is; each test declares it
// first, so it is destroyed last.
struct TCounter {
  int Count = 0;
  TNotifyEvent Event() {
    return [this](TObject*) { ++Count; };
  }
};

TEST(ChartPen, DefaultsAndDerivedPens) {
  TChartPen pen;
  EXPECT_TRUE(pen.Visible());
  EXPECT_EQ(pen.EndStyle(), esRound);
  EXPECT_FALSE(pen.SmallDots());
  EXPECT_EQ(pen.SmallSpace(), 0);
  EXPECT_EQ(pen.Color(), clBlack);
  EXPECT_EQ(pen.Width(), 1);

  TCounter counter;
  TChartHiddenPen hidden(counter.Event());
  EXPECT_FALSE(hidden.Visible());
  // VisibleDefault is the value the stored-test of Visible compares with, so a hidden pen has to
  // carry false here as well as start out invisible.
  EXPECT_FALSE(hidden.VisibleDefault);
  EXPECT_EQ(counter.Count, 0);  // construction does not notify

  TDottedGrayPen dotted;
  EXPECT_EQ(dotted.Color(), clGray);
  EXPECT_EQ(dotted.Style(), psDot);
  EXPECT_EQ(TDarkGrayPen().Color(), clGray);
  EXPECT_EQ(TWhitePen().Color(), clWhite);
}

// Each case runs two actions on one shared pen. Same writes back what the getter returns and must
// stay silent; Changed moves the property off its current value and must notify exactly once. The
// cases touch different properties, so an earlier change can't turn a later one into a no-op.
TEST(ChartPen, SettersNotifyOnlyOnRealChanges) {
  TCounter counter;
  TChartPen pen(counter.Event());
  struct TCase {
    const char* Name;
    std::function<void()> Same, Changed;
  };
  const TCase cases[] = {
      {"EndStyle", [&] { pen.SetEndStyle(pen.EndStyle()); }, [&] { pen.SetEndStyle(esFlat); }},
      {"SmallDots", [&] { pen.SetSmallDots(pen.SmallDots()); }, [&] { pen.SetSmallDots(true); }},
      {"SmallSpace", [&] { pen.SetSmallSpace(pen.SmallSpace()); }, [&] { pen.SetSmallSpace(3); }},
      {"Visible", [&] { pen.SetVisible(pen.Visible()); }, [&] { pen.SwitchOff(); }},
      {"Color", [&] { pen.SetColor(pen.Color()); }, [&] { pen.SetColor(clRed); }},
  };
  for (const TCase& c : cases) {
    // Restarting from zero makes the expected counts per case instead of cumulative.
    counter.Count = 0;
    c.Same();
    EXPECT_EQ(counter.Count, 0) << c.Name;
    c.Changed();
    EXPECT_EQ(counter.Count, 1) << c.Name;
  }
}

TEST(ChartPen, AssignCopiesTheExtrasFromChartPensOnly) {
  TChartPen a, b;
  a.SetVisible(false);
  a.SetSmallDots(true);
  a.SetSmallSpace(4);
  a.SetEndStyle(esSquare);
  a.SetColor(clBlue);
  a.SetWidth(3);
  b.Assign(&a);
  EXPECT_FALSE(b.Visible());
  EXPECT_TRUE(b.SmallDots());
  EXPECT_EQ(b.SmallSpace(), 4);
  EXPECT_EQ(b.EndStyle(), esSquare);
  EXPECT_EQ(b.Color(), clBlue);
  EXPECT_EQ(b.Width(), 3);

  // Assigning a plain pen overwrites the colour it shares with a chart pen (blue becomes lime) but
  // leaves the extras as the previous Assign set them, so b stays hidden.
  TPen plain;
  plain.SetColor(clLime);
  b.Assign(&plain);
  EXPECT_EQ(b.Color(), clLime);
  EXPECT_FALSE(b.Visible());  // a plain pen has no visibility to copy
  TBrush brush;
  EXPECT_THROW(b.Assign(&brush), EConvertError);
}

TEST(ChartPen, StreamsOnlyWhatDiffersFromItsDefaults) {
  TChartHiddenPen pen;
  const TClassInfo* info = GetClassInfo(&pen);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Name(), "TChartHiddenPen");
  const TPropInfo* visible = GetPropInfo(&pen, "Visible");
  const TPropInfo* endStyle = GetPropInfo(&pen, "EndStyle");
  ASSERT_TRUE(visible && endStyle);
  EXPECT_TRUE(GetPropInfo(&pen, "Color"));  // the plain pen's properties are inherited
  // False equals this pen's VisibleDefault, so there is nothing to stream; true differs and is
  // stored.
  EXPECT_FALSE(visible->IsStored(&pen));
  pen.SetVisible(true);
  EXPECT_TRUE(visible->IsStored(&pen));
  EXPECT_FALSE(endStyle->IsStored(&pen));
  // Only the default moves here. The pen still has esRound, which now differs from esFlat, so
  // EndStyle becomes stored without its setter being called.
  pen.EndStyleDefault = esFlat;
  EXPECT_TRUE(endStyle->IsStored(&pen));
  SetEnumProp(&pen, "EndStyle", "esFlat");
  EXPECT_EQ(pen.EndStyle(), esFlat);

  TDottedGrayPen dotted;
  // Grey and dotted count as defaults for this class, although a plain chart pen starts out black.
  EXPECT_TRUE(IsDefaultPropertyValue(&dotted, *GetPropInfo(&dotted, "Color")));
  EXPECT_TRUE(IsDefaultPropertyValue(&dotted, *GetPropInfo(&dotted, "Style")));
}

TEST(ChartBrush, DefaultColourAndLazyPicture) {
  TCounter counter;
  TChartBrush brush(counter.Event());
  EXPECT_EQ(brush.Color(), clDefault);
  EXPECT_FALSE(brush.HasImage());
  // The first call to Image creates the picture, so HasImage has to be checked before it. Creation
  // alone doesn't notify.
  TPicture* pic = brush.Image();
  ASSERT_NE(pic, nullptr);
  EXPECT_TRUE(brush.HasImage());
  EXPECT_EQ(counter.Count, 0);
  TBitmap bmp(4, 4);
  pic->SetGraphic(&bmp);  // loading a picture notifies the owner
  EXPECT_EQ(counter.Count, 1);

  TChartBrush copy;
  copy.Assign(&brush);
  ASSERT_TRUE(copy.HasImage());
  EXPECT_EQ(copy.Image()->Width(), 4);
  // Passing null drops the picture and notifies once, taking the count from 1 to 2; Image then no
  // longer counts as stored.
  brush.SetImage(nullptr);
  EXPECT_FALSE(brush.HasImage());
  EXPECT_EQ(counter.Count, 2);
  EXPECT_FALSE(GetPropInfo(&brush, "Image")->IsStored(&brush));
}

TEST(GrafFont, DefaultsAndLazySubObjects) {
  TGrafFont font;
  EXPECT_EQ(font.Name(), "Arial");
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Color(), clBlack);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  EXPECT_FALSE(font.HasShadow());
  EXPECT_FALSE(font.HasOutLine());
  EXPECT_FALSE(font.HasGradient());
  // OutLine creates the pen on first access, so the three Has... checks must come before this
  // line.
  EXPECT_FALSE(font.OutLine()->Visible());  // the outline is a hidden pen
  for (const char* name : {"Color", "Height", "Name", "Style", "Shadow", "Gradient"})
    EXPECT_FALSE(GetPropInfo(&font, name)->IsStored(&font)) << name;
  for (const char* name : {"Charset", "InterCharSize"})
    EXPECT_TRUE(IsDefaultPropertyValue(&font, *GetPropInfo(&font, name))) << name;
  // Size is streamed through Height, so changing the size makes Height stored.
  font.SetSize(12);
  EXPECT_TRUE(GetPropInfo(&font, "Height")->IsStored(&font));
}

TEST(GrafFont, SubObjectChangesReachTheOwner) {
  TCounter counter;
  TGrafFont font(counter.Event());
  font.Shadow()->SetHorizSize(2);
  font.OutLine()->SetVisible(true);
  font.Gradient()->SetVisible(true);
  font.SetInterCharSize(1);
  font.SetInterCharSize(1);
  // One notification each for shadow, outline, gradient and the first SetInterCharSize. The
  // repeated value adds none, and neither does creating the sub-objects.
  EXPECT_EQ(counter.Count, 4);
}

TEST(GrafFont, AssignCopiesOrFreesTheSubObjects) {
  TGrafFont source, target;
  // The target starts with a shadow and a gradient and the source with only an outline, so a
  // single Assign has to both free and create sub-objects.
  target.Shadow()->SetHorizSize(5);
  target.Gradient()->SetVisible(true);
  source.OutLine()->SetColor(clRed);
  source.SetInterCharSize(3);
  source.SetColor(clNavy);
  target.Assign(&source);
  EXPECT_FALSE(target.HasShadow());  // the source has none: the target's is freed
  EXPECT_FALSE(target.HasGradient());
  ASSERT_TRUE(target.HasOutLine());
  EXPECT_EQ(target.OutLine()->Color(), clRed);
  EXPECT_EQ(target.InterCharSize(), 3);
  EXPECT_EQ(target.Color(), clNavy);

  source.Shadow()->SetVertSize(-2);
  target.Assign(&source);
  ASSERT_TRUE(target.HasShadow());
  EXPECT_EQ(target.Shadow()->VertSize(), -2);
}

TEST(GrafShadow, DefaultsAssignAndErrors) {
  TGrafShadow s;
  EXPECT_EQ(s.Color(), clSilver);
  EXPECT_EQ(s.HorizSize(), 0);
  EXPECT_EQ(s.VertSize(), 0);
  EXPECT_TRUE(s.Smooth());
  EXPECT_EQ(s.Transparency(), 0);
  s.SetHorizSize(-3);
  s.SetVertSize(2);
  // The comparison is signed: of -3 and 2 the larger is 2, not the size with the greater
  // magnitude.
  EXPECT_EQ(s.LargerSize(), 2);
  s.SetUniformSize(4);
  EXPECT_EQ(s.HorizSize(), 4);
  EXPECT_EQ(s.VertSize(), 4);

  TCounter counter;
  TGrafShadow t(counter.Event());
  s.SetColor(clRed);
  s.SetTransparency(30);
  s.SetSmooth(false);
  t.Assign(&s);
  EXPECT_EQ(t.Color(), clRed);
  EXPECT_EQ(t.Transparency(), 30);
  EXPECT_FALSE(t.Smooth());
  EXPECT_EQ(t.HorizSize(), 4);

  TCustomGrafGradient g;
  EXPECT_THROW(t.Assign(&g), EConvertError);
  EXPECT_THROW(g.Assign(&t), EConvertError);

  // The stored-tests compare with the per-instance defaults.
  TGrafShadow legend;
  // A size of 3 matches this instance's own default and isn't stored, although a new shadow starts
  // at 0.
  legend.SizeDefault = 3;
  legend.SetUniformSize(3);
  EXPECT_FALSE(GetPropInfo(&legend, "HorizSize")->IsStored(&legend));
  EXPECT_FALSE(GetPropInfo(&legend, "Color")->IsStored(&legend));
}

TEST(GrafGradient, MiddleColourSwitchesThreeColoursOnAndOff) {
  TCounter counter;
  TGrafGradient g(counter.Event());
  EXPECT_EQ(g.StartColor(), clWhite);
  EXPECT_EQ(g.EndColor(), clYellow);
  EXPECT_EQ(g.MidColor(), clNone);
  EXPECT_EQ(g.Balance(), 50);
  EXPECT_EQ(g.Direction(), gdTopBottom);
  EXPECT_FALSE(g.Visible());

  g.SetMidColor(clRed);
  EXPECT_TRUE(g.MiddleOn());
  EXPECT_EQ(g.MidColor(), clRed);
  g.SetMidColor(clNone);
  EXPECT_FALSE(g.MiddleOn());
  EXPECT_EQ(g.MidColor(), clNone);  // the old colour is still held but not read
  EXPECT_EQ(counter.Count, 2);
  g.SetMidColor(clNone);
  EXPECT_EQ(counter.Count, 2);
  // Turns the middle colour back on with the red kept from before, which counts as one more
  // change.
  g.UseMiddleColor();
  EXPECT_EQ(g.MidColor(), clRed);
  EXPECT_EQ(counter.Count, 3);

  TGrafFontGradient f;
  f.SetOutline(true);
  TGrafFontGradient copy;
  g.SetRadialX(4);
  g.SetDirection(gdRadial);
  // The source is a plain gradient, not a font gradient, and its radial offset, direction and
  // middle colour state still carry over.
  copy.Assign(&g);
  EXPECT_EQ(copy.RadialX(), 4);
  EXPECT_EQ(copy.Direction(), gdRadial);
  EXPECT_TRUE(copy.MiddleOn());
  copy.Assign(&f);
  EXPECT_TRUE(copy.Outline());
  // Assign leaves the handler alone: copy was built without one and still has none, even though g
  // was given one.
  EXPECT_FALSE(copy.OnChange);
}

TEST(GrafGradient, BalanceCurve) {
  // Balance 100: exponent 2.
  for (int i = 0; i <= 9; ++i) {
    // The blend share is (i + 1) / (count + 1) raised to the exponent. For i = 4 of 10 that is
    // (5/11)^2, about 0.207, giving red 41 of 200. The last step, (10/11)^2, gives 165, so the end
    // colour itself is not reached.
    const double s = std::pow((i + 1.0) / 11.0, 2.0);
    const int r = static_cast<int>(std::nearbyint(200 * s));
    EXPECT_EQ(BalanceCurve(clBlack, static_cast<TColor>(RGB(200, 0, 0)), i, 10, 100), static_cast<TColor>(RGB(r, 0, 0)))
        << i;
  }
  // Balance 0: exponent 0.5, the end colour dominates.
  EXPECT_EQ(BalanceCurve(clBlack, static_cast<TColor>(RGB(0, 100, 0)), 0, 3, 0), static_cast<TColor>(RGB(0, 50, 0)));
}

}  // namespace
