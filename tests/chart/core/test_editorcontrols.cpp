// Editor controls: the colour button and its dialog, the flat combo box.
#include <gtest/gtest.h>

#include "chart/core/editor_controls.h"
#include "chart/core/recordingcanvas.h"
#include "chart/core/shapes.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/dialogs/commondialogs.h"

namespace {

// Answers colour dialogs while it lives.
class TColorAnswer {
public:
  // Installs the handler and keeps the one it replaces in FPrevious. The lambda captures this, so
  // the object must stay where it was built until the destructor takes the handler out again.
  // Count is declared before FPrevious and is therefore already zero when the handler goes in.
  explicit TColorAnswer(std::function<bool(TColorDialog*)> answer)
      : FPrevious(SetCommonDialogHandler([this, answer](TCommonDialog* d) {
          ++Count;
          auto* c = dynamic_cast<TColorDialog*>(d);
          // A dialog that is not a colour dialog is answered with false, the same as a cancel.
          return c && answer(c);
        })) {}
  // Putting the previous handler back lets scopes nest, provided they end in the reverse order of
  // their creation. The tests use braces to end one answer before the next begins.
  ~TColorAnswer() { SetCommonDialogHandler(FPrevious); }
  int Count = 0;

private:
  TCommonDialogHandler FPrevious;
};

TEST(ColorDialog, KeepsCustomColoursAndReportsOnlyRealChanges) {
  // CustomColorList is global and outlives a dialog, so the test starts from no list and frees it
  // again at the end.
  FreeCustomColorList();
  TColor color = clRed;
  {
    TColorAnswer cancel([](TColorDialog*) { return false; });
    EXPECT_FALSE(EditColorValue(nullptr, color));
  }
  EXPECT_EQ(color, clRed);
  ASSERT_TRUE(CustomColorList);  // created by the first dialog
  {
    // Accepts the dialog with its colour untouched. The false result below then means that nothing
    // changed, not that the user cancelled.
    TColorAnswer same([](TColorDialog* d) { return d->Color == clRed; });
    EXPECT_FALSE(EditColorValue(nullptr, color));
  }
  {
    TColorAnswer pick([](TColorDialog* d) {
      d->Color = clTeal;
      d->CustomColors()->Clear();
      d->CustomColors()->Add("ColorA=808000");
      return true;
    });
    EXPECT_TRUE(EditColorValue(nullptr, color));
  }
  EXPECT_EQ(color, clTeal);
  // The entry added inside the dialog was copied back to the global list when the dialog was
  // accepted.
  EXPECT_EQ(CustomColorList->Count(), 1);
  std::string started;
  {
    // Notes the first custom colour the dialog opens with and then cancels. This shows that the
    // list kept from the previous dialog is handed to the next one.
    TColorAnswer look([&](TColorDialog* d) {
      started = d->CustomColors()->Count() ? d->CustomColors()->Get(0) : "";
      return false;
    });
    // A cancelled dialog gives back the colour it was started with.
    EXPECT_EQ(RunColorDialog(nullptr, clBlue), clBlue);
  }
  EXPECT_EQ(started, "ColorA=808000");
  FreeCustomColorList();
}

TEST(ColorButton, EditsTheLinkedPropertyOrItsFallback) {
  TGrafShape shape;
  TButtonColor button(nullptr);
  int clicks = 0;
  button.OnClick = [&](TObject*) { ++clicks; };
  button.LinkProperty(&shape, "Color");
  ASSERT_NE(button.LinkedProperty(), nullptr);
  EXPECT_EQ(button.GetLinkedColor(), clWhite);
  {
    TColorAnswer cancel([](TColorDialog*) { return false; });
    button.Click();
  }
  // A cancelled dialog does not fire OnClick. The accepted one below writes the property first and
  // then counts one click, so a handler can rely on a click meaning an edit.
  EXPECT_EQ(clicks, 0);
  {
    TColorAnswer pick([](TColorDialog* d) {
      EXPECT_EQ(d->Color, clWhite);
      d->Color = clNavy;
      return true;
    });
    button.Click();
  }
  EXPECT_EQ(shape.Color(), clNavy);
  EXPECT_EQ(clicks, 1);
  // Without a linked property the fallback colour is edited; a query wins over both.
  TButtonColor loose(nullptr);
  loose.FallbackColor = clLime;
  EXPECT_EQ(loose.GetLinkedColor(), clLime);
  // With no property linked, setting the colour lands in FallbackColor.
  loose.SetLinkedColor(clMaroon);
  EXPECT_EQ(loose.FallbackColor, clMaroon);
  loose.OnGetColor = [] { return clYellow; };
  EXPECT_EQ(loose.GetLinkedColor(), clYellow);
  // System colours are shown as RGB.
  shape.SetColor(clBtnFace);
  EXPECT_EQ(button.GetLinkedColor(), static_cast<TColor>(ColorToRGB(clBtnFace)));
}

TEST(ColorButton, SwatchAtTheRightEnd) {
  TButtonColor button(nullptr);
  EXPECT_EQ(button.Width(), 75);
  EXPECT_EQ(button.Height(), 25);
  // On the default 75 by 25 button the swatch is 13 wide and 12 high, and ends 6 pixels short of
  // the right and bottom edges.
  EXPECT_EQ(button.SwatchRect(), Rect(56, 7, 69, 19));
  TRecordingCanvas canvas(100, 40);
  struct Case {
    TColor color;
    bool enabled;
    int rectangles;
    TPenStyle pen;
  };
  // A disabled button keeps its fill but loses the outline, hence psClear with one rectangle.
  const Case cases[] = {
      {clRed, true, 1, psSolid}, {clRed, false, 1, psClear}, {clNone, true, 0, psSolid},  // no colour: nothing is drawn
  };
  for (const Case& c : cases) {
    button.FallbackColor = c.color;
    button.SetEnabled(c.enabled);
    // The reset stops the pen and brush of the previous case from carrying over, and Clear drops
    // its recorded calls so that the count is for this case alone.
    canvas.ResetState();
    canvas.Clear();
    button.DrawSwatch(&canvas);
    const auto rects = canvas.CallsOf("Rectangle", 0);
    ASSERT_EQ(static_cast<int>(rects.size()), c.rectangles);
    // The clNone case records no rectangle, so rects[0] below would be out of range.
    if (rects.empty()) continue;
    EXPECT_EQ(rects[0].ToString(), "Rectangle(56,7,69,19)");
    EXPECT_EQ(rects[0].BrushColor, clRed);
    EXPECT_EQ(rects[0].PenStyle, c.pen);
  }
}

TEST(FlatCombo, DefaultsDropDownWidthAndMouseState) {
  TComboFlat combo(nullptr);
  EXPECT_EQ(combo.Height(), 21);
  EXPECT_EQ(combo.ItemHeight(), 13);
  EXPECT_EQ(combo.Style(), csDropDownList);
  EXPECT_EQ(combo.ItemIndex(), -1);
  const TPropInfo* width = GetPropInfo(&combo, "DropDownWidth");
  ASSERT_NE(width, nullptr);
  // Until it is set, the drop-down width follows the width of the control and is not stored; an
  // explicit value is.
  EXPECT_EQ(combo.DropDownWidth(), combo.Width());
  EXPECT_FALSE(width->IsStored(&combo));
  combo.SetDropDownWidth(combo.Width() + 80);
  EXPECT_EQ(combo.DropDownWidth(), combo.Width() + 80);
  EXPECT_TRUE(width->IsStored(&combo));

  EXPECT_FALSE(combo.Inside());
  combo.Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(combo.Inside());
  TBitmap face(combo.Width(), combo.Height());
  face.Canvas()->Pen()->SetColor(clBlack);
  combo.PaintFlatFrame(face.Canvas());  // no flat frame while the mouse is over it
  // A new bitmap is white, so a white corner means that nothing was painted. After the mouse
  // leaves, the same corner takes the button face colour.
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(face.Canvas()->Pixels(0, 0))), clWhite);
  combo.Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(combo.Inside());
  combo.PaintFlatFrame(face.Canvas());
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(face.Canvas()->Pixels(0, 0))), static_cast<TColor>(ColorToRGB(clBtnFace)));
}

}  // namespace

namespace {

// The flat frame's arrow button: a window-coloured outline as wide as a
// caption button, from one pixel inside the inner frame, with the line at
// two pixels from the right.
TEST(FlatCombo, ArrowButtonIsACaptionButtonWide) {
  TComboFlat combo(nullptr);
  combo.SetWidth(140);
  const int w = combo.Width(), h = combo.Height();
  TBitmap face(w, h);
  face.Canvas()->Brush()->SetColor(clBlack);
  // The black fill marks untouched pixels, so black in the cases below means that the frame did
  // not paint there.
  face.Canvas()->FillRect(Rect(0, 0, w, h));
  combo.PaintFlatFrame(face.Canvas());
  auto at = [&](int x, int y) { return static_cast<TColor>(ColorToRGB(face.Canvas()->Pixels(x, y))); };
  const TColor window = static_cast<TColor>(ColorToRGB(clWindow));
  // The outline's right line is at w - 3, and left is that position less the caption button width.
  // With a caption button of 18, for example, a width of 140 gives 139 - 18 - 2 = 119, and 137 -
  // 119 = 18.
  const int left = (w - 1) - GetSystemMetrics(SM_CXSIZE) - 2, y = h / 2;
  struct Case {
    int X;
    TColor Color;
  };
  // Walks along the middle row. Black next to both lines shows that they are one pixel thick and
  // that the inside of the button is not filled.
  const Case cases[] = {{left - 1, clBlack}, {left, window}, {left + 1, clBlack}, {w - 4, clBlack}, {w - 3, window}};
  for (const Case& c : cases) EXPECT_EQ(at(c.X, y), c.Color) << "x " << c.X;
  EXPECT_EQ(at(left + 5, 2), window);                                      // the top of the button
  EXPECT_EQ(at(left + 5, 1), static_cast<TColor>(ColorToRGB(clBtnFace)));  // the inner frame
}

}  // namespace
