// Windows laid out for 96 pixels per inch grow with the screen's pixels per
// inch: on a 144 screen each is one and a half times as large, its controls
// and fonts with it; at 96 nothing changes.
#include <functional>
#include <memory>

#include "app/editors/generalwindow.h"
#include "app/editors/xyztransform.h"
#include "app/refine/patternplot.h"
#include "app/refine/watchwindow.h"
#include "app/text/macroplot.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "modeleditortest.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/forms.h"

using namespace modeleditortest;

namespace {

class ScreenScaleTest : public ModelEditorTest {
protected:
  void TearDown() override {
    SetScreenPixelsPerInch(0);
    ModelEditorTest::TearDown();
  }
};

struct TShape {
  int ClientWidth, ClientHeight;
  TRect Button;
  int FontSize;
};

TEST_F(ScreenScaleTest, WindowsScaleByTheScreensPixelsPerInchOver96) {
  Load("xray-cw.inp");
  EXPECT_EQ(Screen->PixelsPerInch(), 96);  // the offscreen platform's screen
  struct TCase {
    const char* Name;
    std::function<TShape(int ppi)> Make;
  };
  auto shapeOf = [](TForm& f, TButton* b) {
    return TShape{f.ClientWidth(), f.ClientHeight(), b->BoundsRect(), b->Font()->Size()};
  };
  const TCase cases[] = {
      {"transformation",
       [&](int ppi) {
         SetScreenPixelsPerInch(ppi);
         TFormTrans f(nullptr);
         return shapeOf(f, f.btOK);
       }},
      {"general",
       [&](int ppi) {
         SetScreenPixelsPerInch(ppi);
         TGeneralForm f(nullptr);
         return shapeOf(f, f.Button1);
       }},
  };
  for (const TCase& c : cases) {
    const TShape at96 = c.Make(96), at144 = c.Make(144);
    EXPECT_EQ(at144.ClientWidth, at96.ClientWidth * 3 / 2) << c.Name;
    EXPECT_EQ(at144.ClientHeight, at96.ClientHeight * 3 / 2) << c.Name;
    EXPECT_EQ(at144.Button.Left, MulDiv(at96.Button.Left, 3, 2)) << c.Name;
    EXPECT_EQ(at144.Button.Top, MulDiv(at96.Button.Top, 3, 2)) << c.Name;
    EXPECT_EQ(at144.Button.Width(), MulDiv(at96.Button.Width(), 3, 2)) << c.Name;
    EXPECT_EQ(at144.FontSize, MulDiv(at96.FontSize, 3, 2)) << c.Name;
  }
}

// The windows that keep a place of their own and the macro plot grow too:
// their client area and font, and a control laid out inside where it has
// a size of its own.
TEST_F(ScreenScaleTest, PlacedWindowsScaleLikeTheOthers) {
  struct TSize {
    int ClientWidth, ClientHeight, FontSize, ControlHeight;
  };
  auto sizeOf = [](TForm& f, TControl* c) {
    return TSize{f.ClientWidth(), f.ClientHeight(), f.Font()->Size(), c ? c->Height() : 0};
  };
  struct TCase {
    const char* Name;
    std::function<TSize(int ppi)> Make;
  };
  const TCase cases[] = {
      {"watch",
       [&](int ppi) {
         SetScreenPixelsPerInch(ppi);
         TFormWatch f(nullptr);
         f.Show();
         return sizeOf(f, nullptr);
       }},
      {"pattern plot",
       [&](int ppi) {
         SetScreenPixelsPerInch(ppi);
         TPlotForm f(nullptr);
         return sizeOf(f, nullptr);
       }},
      {"macro",
       [&](int ppi) {
         SetScreenPixelsPerInch(ppi);
         TFormMacro f(nullptr);
         return sizeOf(f, f.MemoSource);
       }},
      {"text editor",
       [&](int ppi) {
         SetScreenPixelsPerInch(ppi);
         TEditForm f(nullptr);
         return sizeOf(f, f.StatusBar1);
       }},
      {"macro plot",
       [&](int ppi) {
         SetScreenPixelsPerInch(ppi);
         TFormGraph f(nullptr);
         return sizeOf(f, nullptr);
       }},
  };
  for (const TCase& c : cases) {
    const TSize at96 = c.Make(96), at144 = c.Make(144);
    // Sizes made of several scaled parts may round a pixel or two apart.
    EXPECT_NEAR(at144.ClientWidth, at96.ClientWidth * 3 / 2, 2) << c.Name;
    EXPECT_NEAR(at144.ClientHeight, at96.ClientHeight * 3 / 2, 2) << c.Name;
    EXPECT_EQ(at144.FontSize, MulDiv(at96.FontSize, 3, 2)) << c.Name;
    EXPECT_EQ(at144.ControlHeight, MulDiv(at96.ControlHeight, 3, 2)) << c.Name;
  }
}

}  // namespace
