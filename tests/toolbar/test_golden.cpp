// Reviewed pictures: a popup menu with an open submenu, and a toolbar.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/ui/application/syssettings.h"
#include "toolbar/popup_menu.h"
#include "toolbar/popup_window.h"
#include "toolbar_golden.h"

namespace {

// Four 16 x 16 images: coloured squares with a dark outline.
std::unique_ptr<TImageList> MakeImages() {
  auto list = std::make_unique<TImageList>(nullptr);
  // The images lie side by side in one strip, so its width is 4 * 16 = 64 and image i starts at x
  // = i * 16.
  TBitmap strip(64, 16, pf32bit);
  TCanvas* c = strip.Canvas();
  // Whatever the squares leave uncovered keeps this colour, and AddMasked is given the same colour
  // as its mask, so the two have to change together.
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect(0, 0, 64, 16));
  const TColor colors[] = {clRed, clGreen, clBlue, clYellow};
  for (int i = 0; i < 4; ++i) {
    c->Brush()->SetColor(colors[i]);
    c->Pen()->SetColor(clBlack);
    // For i = 2 the cell spans x 32 to 48 and the square 34 to 46, which leaves two pixels of mask
    // colour on either side.
    c->Rectangle(i * 16 + 2, 2, i * 16 + 14, 14);
  }
  list->AddMasked(&strip, clFuchsia);
  return list;
}

struct TGolden : ::testing::Test {
  void SetUp() override {
    ResetSystemSettings();
    UpdateToolbarMenuFont();
    // One fixed monitor keeps the place where a popup lands independent of the machine that runs
    // the test.
    SetTestMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 600), true}});
  }
  void TearDown() override { SetTestMonitors({}); }
};

TEST_F(TGolden, MenuWithSubmenu) {
  auto images = MakeImages();
  TTBPopupMenu menu(nullptr);
  // The menu gets a plain pointer, so the list is declared before it and is destroyed after it.
  menu.SetImages(images.get());
  auto add = [](TTBCustomItem* parent, TTBCustomItem* item, const std::string& caption) {
    item->SetCaption(caption);
    parent->Add(item);
    return item;
  };
  TTBCustomItem* root = menu.Items();
  add(root, new TTBItem(nullptr), "&Open...")->SetImageIndex(0);
  add(root, new TTBItem(nullptr), "&Save")->SetShortCut(ShortCut('S', {ssCtrl}));
  root->Add(new TTBSeparatorItem(nullptr));
  auto* recent = add(root, new TTBSubmenuItem(nullptr), "&Recent files");
  add(recent, new TTBItem(nullptr), "&1 alumina.inp");
  add(recent, new TTBItem(nullptr), "&2 quartz.inp")->SetImageIndex(2);
  // A doubled ampersand stands for a literal one, so this caption reads "3 R&D.inp" with the 3 as
  // its access key.
  add(recent, new TTBItem(nullptr), "&3 R&&D.inp");
  add(root, new TTBItem(nullptr), "Show &grid")->SetChecked(true);
  auto* radio = add(root, new TTBItem(nullptr), "&Points");
  radio->SetRadioItem(true);
  radio->SetChecked(true);
  // Here the shortcut text comes after a tab in the caption, whereas Save gets its shortcut
  // through SetShortCut.
  add(root, new TTBItem(nullptr), "&Print\tCtrl+P")->SetEnabled(false);
  add(root, new TTBItem(nullptr), "E&xit")->SetOptions({tboDefault});

  std::unique_ptr<TTBPopupWindow> w(root->CreatePopup(nullptr, nullptr, false, false, false, TPoint(20, 20), 0));
  TTBView* v = w->View();
  // The separator counts as a viewer too: Open is 0, Save 1, the separator 2 and Recent files 3.
  v->SetSelected(v->Viewers(3));
  // Both assertions end the test on failure, because the lines below dereference sub.
  ASSERT_TRUE(v->OpenChildPopup(true));
  TTBPopupWindow* sub = v->OpenViewerWindow();
  ASSERT_NE(sub, nullptr);
  // The two threes cancel out: with the popup at 20 and the item's right edge at 150, the submenu
  // has to start at 170.
  EXPECT_EQ(sub->Left(), w->Left() + 3 + v->Viewers(3)->BoundsRect.Right - 3);

  int right = std::max(w->Left() + w->Width(), sub->Left() + sub->Width());
  int bottom = std::max(w->Top() + w->Height(), sub->Top() + sub->Height());
  // The picture's origin is the first popup's corner, with 4 spare pixels at the right and bottom.
  // With w at 20 and the rightmost edge at 290, the width is 290 - 20 + 4 = 274.
  TBitmap picture(right - w->Left() + 4, bottom - w->Top() + 4, pf32bit);
  picture.Canvas()->Brush()->SetColor(clWhite);
  picture.Canvas()->FillRect(TRect(0, 0, picture.Width(), picture.Height()));
  // The submenu is drawn last, so it covers the parent wherever the two overlap.
  for (TTBPopupWindow* p : {w.get(), sub}) {
    TBitmap one(p->Width(), p->Height(), pf32bit);
    p->PaintTo(one.Canvas());
    picture.Canvas()->Draw(p->Left() - w->Left(), p->Top() - w->Top(), &one);
  }
  ExpectSameAsToolbarGolden(picture, "menu_with_submenu.png");
}

TEST_F(TGolden, Toolbar) {
  auto images = MakeImages();
  TTBRootItem root(nullptr);
  auto add = [&](TTBCustomItem* item, int image, const std::string& caption = "") {
    item->SetImages(images.get());
    item->SetImageIndex(image);
    item->SetCaption(caption);
    root.Add(item);
    return item;
  };
  add(new TTBItem(nullptr), 0, "New");
  add(new TTBItem(nullptr), 1, "Open");
  root.Add(new TTBSeparatorItem(nullptr));
  add(new TTBItem(nullptr), 2, "Grid")->SetChecked(true);
  add(new TTBItem(nullptr), 3, "Print")->SetEnabled(false);
  root.Add(new TTBSeparatorItem(nullptr));
  // Index -1 names no image, so this button has only its caption to show.
  auto* text = add(new TTBItem(nullptr), -1, "&Refine");
  (void)text;
  auto* drop = add(new TTBSubmenuItem(nullptr), 1, "Views");
  drop->SetOptions({tboDropdownArrow});
  auto* both = add(new TTBItem(nullptr), 0, "Step");
  both->SetDisplayMode(nbdmImageAndText);

  TTBView view(nullptr, nullptr, &root, nullptr, true, false, true);
  // The size returned here sets the size of the bitmap, so the layout has to come before the
  // drawing.
  TPoint size = view.UpdatePositions();
  view.SetSelected(view.Viewers(1));  // the hot button
  TBitmap picture(size.X, size.Y, pf32bit);
  picture.Canvas()->Brush()->SetColor(clBtnFace);
  picture.Canvas()->FillRect(TRect(0, 0, size.X, size.Y));
  view.SetBackgroundColor(clBtnFace);
  view.DrawSubitems(picture.Canvas());
  ExpectSameAsToolbarGolden(picture, "toolbar.png");
}

TEST_F(TGolden, VerticalToolbarTurnsItsCaptions) {
  auto images = MakeImages();
  TTBRootItem root(nullptr);
  auto* a = new TTBItem(nullptr);
  a->SetImages(images.get());
  a->SetImageIndex(0);
  root.Add(a);
  auto* b = new TTBItem(nullptr);
  b->SetCaption("&Refine");
  root.Add(b);
  auto* c = new TTBItem(nullptr);
  c->SetCaption("Upright");
  c->SetOptions({tboNoRotation});
  root.Add(c);
  TTBView view(nullptr, nullptr, &root, nullptr, true, false, true);
  // The orientation is set before UpdatePositions so that the measured sizes are those of the
  // vertical layout.
  view.SetOrientation(tbvoVertical);
  TPoint size = view.UpdatePositions();
  // A turned caption is as wide as a line of text and as tall as the text is long.
  EXPECT_GT(view.Viewers(1)->BoundsRect.Height(), view.Viewers(1)->BoundsRect.Width());
  TBitmap picture(size.X, size.Y, pf32bit);
  picture.Canvas()->Brush()->SetColor(clBtnFace);
  picture.Canvas()->FillRect(TRect(0, 0, size.X, size.Y));
  view.SetBackgroundColor(clBtnFace);
  view.DrawSubitems(picture.Canvas());
  ExpectSameAsToolbarGolden(picture, "toolbar_vertical.png");
}

}  // namespace
