// The grid's buttons (groups, check style, the drop-down part, faces by
// state, colour sets, glyph shadow and disabled glyph), the arrow marker,
// the pop-up button and file pictures.
#include <gtest/gtest.h>

#include <functional>

#include "grid/support/grid_objects.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/exchange/streaming.h"
#include "platform/ui/menus/actions.h"
#include "platform/ui/menus/menus.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using namespace guitest;

namespace {

// Each test gets a fresh 300 by 200 form. The buttons, menus and actions made with new take that
// form as their owner, so deleting it in TearDown frees them; a test deletes one itself only to
// see how the button reacts. Mouse input and pixel probes need a visible form, so tests call Show
// first, once the buttons are placed.
struct Buttons : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override {
    EnsureGui();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
  }
  void TearDown() override {
    delete Form;
    // Handles what is still queued after the form is gone, so that no leftover event runs into the
    // next test.
    ProcessEvents();
  }
  // The tests count on top 10 and height 23. With the default width of 40, buttons placed at 10,
  // 60, 110 and 160 do not overlap, so a click reaches only the one meant.
  TPlusGridButton* Make(int left, int width = 40) {
    auto* b = new TPlusGridButton(Form);
    b->SetParent(Form);
    b->SetBounds(left, 10, width, 23);
    return b;
  }
};

// Replaces Popup, so no real menu opens and the test can go on at once. It keeps the number of
// calls and the last position asked for.
class TRecordingMenu : public TPopupMenu {
public:
  using TPopupMenu::TPopupMenu;
  void Popup(int X, int Y) override {
    ++Shown;
    At = {X, Y};
  }
  int Shown = 0;
  TPoint At;
};

TEST_F(Buttons, GroupPressReleasesTheOther) {
  auto* a = Make(10);
  auto* b = Make(60);
  auto* other = Make(110);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  other->SetGroupIndex(2);
  // Down before any click, so the later check on it shows that a press releases buttons of its own
  // group only.
  other->SetDown(true);
  Form->Show();
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Click(a, 5, 5);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), bsExclusive);
  Click(b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), bsUp);
  EXPECT_TRUE(other->Down());  // another group
  EXPECT_EQ(clicks, 1);
  // Without AllowAllUp the down button cannot be released by clicking it.
  Click(b, 5, 5);
  EXPECT_TRUE(b->Down());
  // The click is reported even though the button stayed down.
  EXPECT_EQ(clicks, 2);
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());  // the group follows
  Click(b, 5, 5);
  EXPECT_FALSE(b->Down());
  // A plain button without group cannot be down.
  auto* plain = Make(160);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
}

TEST_F(Buttons, AButtonFollowsItsActionAndClicksRunIt) {
  auto* find = new TAction(Form);
  find->SetCaption("Find");
  find->SetHint("Find next");
  find->SetGroupIndex(3);
  find->SetChecked(true);
  int executed = 0;
  find->SetOnExecute([&](TObject*) { ++executed; });
  auto* a = Make(10);
  auto* b = Make(60);
  b->SetGroupIndex(3);
  b->SetAllowAllUp(true);
  Form->Show();

  // Linking takes the action's caption, hint, group and checked state.
  a->SetAction(find);
  EXPECT_EQ(a->Action(), find);
  EXPECT_EQ(a->Caption(), "Find");
  EXPECT_EQ(a->Hint(), "Find next");
  EXPECT_EQ(a->GroupIndex(), 3);
  EXPECT_TRUE(a->Down());
  a->SetAllowAllUp(true);  // so that Checked can also let it up

  // The action's later changes reach the button.
  struct Change {
    const char* what;
    std::function<void()> act;
    std::function<bool()> holds;
  };
  // The rows run in order and build on each other: "enabled" undoes "disabled", and "checked"
  // needs "unchecked" before it to be a real change. They leave the button enabled, as the clicks
  // below need, and in group 4.
  const Change changes[] = {
      {"caption", [&] { find->SetCaption("Search"); }, [&] { return a->Caption() == "Search"; }},
      {"disabled", [&] { find->SetEnabled(false); }, [&] { return !a->Enabled(); }},
      {"enabled", [&] { find->SetEnabled(true); }, [&] { return a->Enabled(); }},
      {"unchecked", [&] { find->SetChecked(false); }, [&] { return !a->Down(); }},
      {"checked", [&] { find->SetChecked(true); }, [&] { return a->Down(); }},
      {"group", [&] { find->SetGroupIndex(4); }, [&] { return a->GroupIndex() == 4; }},
  };
  for (const Change& c : changes) {
    c.act();
    EXPECT_TRUE(c.holds()) << c.what;
  }

  // Without an OnClick of its own a click runs the action; with one, only that.
  Click(a, 5, 5);
  EXPECT_EQ(executed, 1);
  int own = 0;
  a->OnClick = [&](TObject*) { ++own; };
  Click(a, 5, 5);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(own, 1);

  // A button of the group pressed down releases the linked one and unchecks its action.
  a->OnClick = nullptr;
  // The table left the action in group 4; b is in group 3, so both must share a group again before
  // b can release a.
  find->SetGroupIndex(3);
  // The clicks above may have let the button up, so it is put down again through its action.
  find->SetChecked(true);
  ASSERT_TRUE(a->Down());
  b->SetDown(true);
  EXPECT_FALSE(a->Down());
  EXPECT_FALSE(find->Checked());

  // A freed action leaves the button alone.
  delete find;
  EXPECT_EQ(a->Action(), nullptr);
  // With neither an action nor an OnClick left, the click has nothing to run and must simply pass
  // without a crash.
  Click(a, 5, 5);
}

TEST_F(Buttons, DropDownPartFiresOnDropDownNotOnClick) {
  auto* b = Make(10, 50);
  b->SetDropDownButton(true);
  auto* menu = new TRecordingMenu(Form);
  b->SetDropDownMenu(menu);
  Form->Show();
  int clicks = 0, drops = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  b->OnDropDown = [&](TObject*) { ++drops; };
  Click(b, 45, 10);  // the 12 rightmost pixels
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(menu->Shown, 1);
  // The menu opens at the button's lower left corner: x 0, y 23, the height given by Make.
  EXPECT_EQ(menu->At, b->ClientToScreen({0, 23}));
  // The button is 50 wide, so the part covers x 38 to 49 and 37 is the last column that still
  // counts as the button itself.
  Click(b, 37, 10);  // just left of the part
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(clicks, 1);
  delete menu;  // removing the menu clears the reference
  EXPECT_EQ(b->DropDownMenu(), nullptr);
  Click(b, 45, 10);
  // The event does not depend on a menu: the part still fires it when there is nothing to pop up.
  EXPECT_EQ(drops, 2);
}

TEST_F(Buttons, CheckStyleTogglesAtEveryRelease) {
  auto* b = Make(10);
  b->SetStyle(tasCheck);
  Form->Show();
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Click(b, 5, 5);
  EXPECT_TRUE(b->Down());
  MouseDown(b, mbLeft, 5, 5);
  MouseUp(b, mbLeft, 250, 150);  // released outside: toggles, no click
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 1);
  b->SetDown(true);  // a check button stores Down without a group
  EXPECT_TRUE(b->Down());
}

TEST_F(Buttons, MarginBelowMinusOneIsIgnored) {
  auto* b = Make(10);
  b->SetMargin(3);
  // A refused value is dropped, not raised to -1, so the 3 stays.
  b->SetMargin(-2);
  EXPECT_EQ(b->Margin(), 3);
  b->SetMargin(-1);
  EXPECT_EQ(b->Margin(), -1);
}

TEST_F(Buttons, FacesByState) {
  auto* b = Make(10);
  b->SetColor(clAqua);
  b->SetColorHot(clYellow);
  b->SetColorDown(clFuchsia);
  Form->Show();
  EXPECT_EQ(SurfacePixel(b, 20, 12), clAqua);
  MouseEnter(b);
  MouseMove(b, 20, 12);
  EXPECT_TRUE(b->Hot());
  EXPECT_EQ(SurfacePixel(b, 20, 12), clYellow);
  MouseDown(b, mbLeft, 20, 12);
  // The mouse is still over the button here, so the down colour wins over the hot one.
  EXPECT_EQ(SurfacePixel(b, 20, 12), clFuchsia);
  MouseUp(b, mbLeft, 20, 12);
  MouseLeave(b);
  EXPECT_FALSE(b->Hot());
  b->SetColorTo(clBlue);  // a 16-step gradient from the top
  // Rows 1 and 21 lie one row inside the 23-row button, clear of its outermost rows.
  const TColor top = SurfacePixel(b, 20, 1), bottom = SurfacePixel(b, 20, 21);
  EXPECT_EQ(top, clAqua);
  EXPECT_NE(bottom, clAqua);
}

TEST_F(Buttons, ColorSets) {
  EXPECT_EQ(TPlusGridButton::ColorSetForScheme("NormalColor"), 2);
  EXPECT_EQ(TPlusGridButton::ColorSetForScheme("HomeStead"), 3);
  EXPECT_EQ(TPlusGridButton::ColorSetForScheme("Metallic"), 4);
  EXPECT_EQ(TPlusGridButton::ColorSetForScheme(""), 1);
  auto* b = Make(10);
  b->SetRounded(true);
  // Flat, Rounded and the border colour start out opposite to what the set gives, so the checks
  // show that applying it overwrites them.
  b->SetFlat(false);
  b->SetBorderColor(clRed);
  b->SetAutoThemeAdapt(true);  // no visual style here: set 1
  EXPECT_EQ(b->Color(), clBtnFace);
  EXPECT_EQ(b->ColorHot(), 0xEED2C1);
  EXPECT_EQ(b->BorderDownColor(), 0xC56A31);
  EXPECT_EQ(b->BorderHotColor(), 0xC56A31);
  EXPECT_EQ(b->BorderColor(), clNone);
  EXPECT_FALSE(b->Rounded());
  EXPECT_TRUE(b->Flat());
  // A set can also be applied by number, and it replaces the values the previous one left.
  b->ApplyColorSet(4);
  EXPECT_EQ(b->Color(), 0xECE2E1);
  EXPECT_EQ(b->ColorTo(), 0xB39698);
  EXPECT_EQ(b->ColorCheckedTo(), 0x55ADFF);
  EXPECT_EQ(b->BorderHotColor(), 0);
}

TEST_F(Buttons, GlyphShadowAndDisabledGlyph) {
  auto* b = Make(10);
  TBitmap g(4, 4, pf32bit);
  g.Canvas()->Brush()->SetColor(clTeal);
  g.Canvas()->FillRect(Rect(0, 0, 4, 4));
  g.Canvas()->SetPixels(1, 1, clRed);
  b->SetGlyph(&g);
  ASSERT_FALSE(b->GlyphShadow()->Empty());
  // Only the pixel that differs from the teal ground turns gray; the ground keeps its colour.
  EXPECT_EQ(b->GlyphShadow()->Canvas()->Pixels(1, 1), clGray);
  EXPECT_EQ(b->GlyphShadow()->Canvas()->Pixels(2, 2), clTeal);
  ASSERT_FALSE(b->GlyphDisabled()->Empty());
  // The channels are averaged, halved and raised by 96, in whole numbers. Red: 255 / 3 = 85, 85 /
  // 2 = 42, 42 + 96 = 138. Teal: 256 / 3 = 85 as well, so it also gives 138.
  const int red = 255 / 3 / 2 + 96, teal = (128 + 128) / 3 / 2 + 96;
  EXPECT_EQ(b->GlyphDisabled()->Canvas()->Pixels(1, 1), static_cast<TColor>(RGB(red, red, red)));
  EXPECT_EQ(b->GlyphDisabled()->Canvas()->Pixels(0, 0), static_cast<TColor>(RGB(teal, teal, teal)));
  // A given disabled glyph is kept when the glyph changes.
  TBitmap d(2, 2, pf32bit);
  b->SetGlyphDisabled(&d);
  b->SetGlyph(&g);
  // The width tells the two apart: 2 is the given bitmap, 4 would be one derived from the glyph.
  EXPECT_EQ(b->GlyphDisabled()->Width(), 2);
}

TEST_F(Buttons, GlyphsAndTheDropDownPartAreKeptWithTheForm) {
  // The reader creates components from the class names in the text, so the classes have to be
  // registered first.
  RegisterClasses({&TForm::StaticClass(), &TPlusGridButton::StaticClass(), &TPopupMenu::StaticClass()});
  Form->SetName("FormButtons");
  auto* b = Make(10);
  b->SetName("Button1");
  TBitmap g(5, 3, pf32bit);
  g.Canvas()->Brush()->SetColor(clTeal);
  g.Canvas()->FillRect(Rect(0, 0, 5, 3));
  b->SetGlyph(&g);
  b->SetGlyphHot(&g);
  b->SetDropDownButton(true);
  auto* menu = new TPopupMenu(Form);
  // The menu needs a name, since the button's reference to it is stored as text and looked up
  // again on reading.
  menu->SetName("Menu1");
  b->SetDropDownMenu(menu);
  const std::string text = ComponentToText(Form);
  TForm copy(nullptr);
  TextToComponent(text, &copy);
  auto* b2 = dynamic_cast<TPlusGridButton*>(copy.FindComponent("Button1"));
  ASSERT_NE(b2, nullptr) << text;
  EXPECT_EQ(b2->Glyph()->Width(), 5) << text;
  // The last pixel of the 5 by 3 glyph, so the picture has to come back whole and not just its
  // size.
  EXPECT_EQ(b2->Glyph()->Canvas()->Pixels(4, 2), clTeal);
  EXPECT_EQ(b2->GlyphHot()->Height(), 3);
  EXPECT_TRUE(b2->GlyphDown()->Empty());
  // The reference must lead to the copy's own menu, not to the one on the original form.
  EXPECT_EQ(b2->DropDownMenu(), copy.FindComponent("Menu1"));
  EXPECT_NE(TPlusGridButton::StaticClass().FindProperty("OnDropDown"), nullptr);
}

TEST_F(Buttons, ArrowWindowShapes) {
  for (int dir = 0; dir < 4; ++dir) EXPECT_EQ(TArrowWindow::ArrowPoints(dir).size(), 7u);
  EXPECT_EQ(TArrowWindow::ArrowPoints(0)[0], (TPoint{5, 0}));
  EXPECT_EQ(TArrowWindow::ArrowPoints(3)[3], (TPoint{8, 7}));
  auto* arrow = new TArrowWindow(Form, 1);
  EXPECT_FALSE(arrow->Visible());
  EXPECT_EQ(arrow->Color(), clLime);
  EXPECT_EQ(arrow->Parent(), Form);
  // The form is never shown in this test, so the arrow's window has to be created explicitly
  // before its shape can be read.
  arrow->HandleNeeded();
  TRegion shape;
  ASSERT_TRUE(WindowShape(arrow, shape));
  EXPECT_TRUE(shape.Contains(5, 6));   // the shaft of the down arrow
  EXPECT_FALSE(shape.Contains(0, 0));  // outside the arrow
}

TEST_F(Buttons, PopupButtonGradientAndCaption) {
  auto* p = new TPopupButton(Form);
  p->SetParent(Form);
  p->SetBounds(0, 0, 80, 30);
  EXPECT_EQ(p->Color(), clBtnFace);
  EXPECT_EQ(p->GradFrom(), clNone);
  p->SetGradFrom(clRed);
  p->SetGradTo(clBlue);
  p->SetCaption("Go");
  Form->Show();
  // 64 steps over 30 rows: the top is red but for the second step's tint.
  const TColor top = SurfacePixel(p, 5, 0), bottom = SurfacePixel(p, 5, 29);
  // With 64 steps on 30 rows, about two steps share a row. The second step adds 255 / 64, about 4,
  // of blue to the top row, well under 0x10; the last step mirrors this at the bottom with about 4
  // of red left.
  EXPECT_GE(GetRValue(top), 0xF0);
  EXPECT_LE(GetBValue(top), 0x10);
  EXPECT_LE(GetRValue(bottom), 0x10);
  EXPECT_GE(GetBValue(bottom), 0xF0);
}

TEST(FilePicture, SizeFromTheFileAndAssign) {
  EnsureGui();
  TTempDir dir;
  // Unequal sides, so that a swapped width and height would show.
  TBitmap b(7, 5);
  const std::string name = dir.File("p.bmp");
  b.SaveToFile(name);
  TFilePicture p;
  p.SetFilename(name);
  EXPECT_EQ(p.Width(), 7);
  EXPECT_EQ(p.Height(), 5);
  TFilePicture q;
  q.Assign(&p);
  EXPECT_EQ(q.Filename(), name);
  EXPECT_EQ(q.Height(), 5);
  TBitmap target(20, 20);
  // The drawn pixels are not probed; the call only has to succeed with a size other than the
  // picture's own.
  p.Draw(target.Canvas(), Rect(0, 0, 20, 20));
  TFilePicture none;
  none.Draw(target.Canvas(), Rect(0, 0, 20, 20));  // no name: nothing
  // A missing file is reported by the setter itself, not later when drawing.
  EXPECT_ANY_THROW(none.SetFilename(dir.File("missing.bmp")));
}

}  // namespace
