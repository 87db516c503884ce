// The brush dialog: styles, patterns and textures become the brush's style
// or image, the colour button follows the style, pictures load from files,
// and Cancel restores the brush.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "dialogtest.h"
#include "platform/gfx/metafile.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using dialogtest::Find;

namespace {

class BrushDialogTest : public dialogtest::EditorDialogTest {
protected:
  // Runs the dialog on the brush; Action works on the shown dialog and
  // answers its modal result.
  bool Run(std::function<int(TCustomForm*)> Action) {
    guitest::TModalResponder modal;
    modal.Do(std::move(Action));
    const bool ok = RunBrushDialog(nullptr, &Brush);
    EXPECT_EQ(modal.Count(), 1);
    return ok;
  }
  // What a click on the item does: it becomes current, then the list's click.
  static void Pick(TCustomForm* f, int Index) {
    auto* list = Find<TListBox>(f, "LStyle");
    list->SetItemIndex(Index);
    list->OnClick(list);
  }
  static bool SamePixels(TBitmap& a, TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Canvas()->Pixels(x, y) != b.Canvas()->Pixels(x, y)) return false;
    return true;
  }
  TChartBrush Brush;
};

TEST_F(BrushDialogTest, PatternsAndTexturesBecomeTheImage) {
  Run([&](TCustomForm* f) {
    EXPECT_EQ(Find<TListBox>(f, "LStyle")->Items()->Count(), 27);
    Pick(f, 10);  // "Fill 40%"
    EXPECT_EQ(Find<TListBox>(f, "LStyle")->Items()->Strings(10), "Fill 40%");
    TGraphic* image = Brush.Image()->Graphic();
    auto* bitmap = dynamic_cast<TBitmap*>(image);
    EXPECT_NE(bitmap, nullptr);
    if (bitmap) {
      TBitmap third;
      LoadBrushPatternBitmap(2, &third);
      EXPECT_EQ(third.Width(), 16);
      EXPECT_EQ(bitmap->PixelFormat(), pf1bit);
      EXPECT_EQ(bitmap->TransparentMode(), tmFixed);
      EXPECT_EQ(bitmap->TransparentColor(), clWhite);
      EXPECT_TRUE(SamePixels(*bitmap, third));
      TBitmap first;
      LoadBrushPatternBitmap(0, &first);
      EXPECT_FALSE(SamePixels(*bitmap, first));
    }
    EXPECT_EQ(Find<TButton>(f, "Button1")->Caption(), "Clea&r");
    Pick(f, 26);  // "Snow"
    EXPECT_EQ(Brush.Image()->Width(), 32);
    EXPECT_EQ(Brush.Image()->Height(), 32);
    Pick(f, 20);  // "Metal"
    EXPECT_EQ(Brush.Image()->Width(), 16);
    Pick(f, 4);  // "Diagonal": a style, no image
    EXPECT_EQ(Brush.Style(), bsFDiagonal);
    EXPECT_FALSE(Brush.HasImage() && Brush.Image()->Graphic());
    EXPECT_EQ(Find<TButton>(f, "Button1")->Caption(), "B&rowse...");
    return mrOk;
  });
}

TEST_F(BrushDialogTest, NoneDisablesTheColourButton) {
  Run([&](TCustomForm* f) {
    auto* color = Find<TButtonColor>(f, "BColor");
    EXPECT_TRUE(color->Enabled());
    Pick(f, 1);  // "None"
    EXPECT_EQ(Brush.Style(), bsClear);
    EXPECT_FALSE(color->Enabled());
    Pick(f, 0);  // "Solid"
    EXPECT_TRUE(color->Enabled());
    return mrOk;
  });
}

// Where an item's text stands: its box of ink in the list matches the same
// text written at the expected corner with the list's font.
TEST_F(BrushDialogTest, ItemTextStandsBesideTheSwatchAtItsTop) {
  // An image selects no item, so every row has the list's own background.
  TBitmap image;
  image.SetSize(4, 4);
  Brush.Image()->SetGraphic(&image);
  auto inkBox = [](TBitmap& b, int Left, int Top, int Right, int Bottom, TColor Paper) {
    TRect box{Right, Bottom - Top, Left, 0};  // rows counted from Top
    for (int y = Top; y < Bottom; ++y)
      for (int x = Left; x < Right; ++x)
        if (b.Canvas()->Pixels(x, y) != Paper) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y - Top);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y - Top + 1);
        }
    return box;
  };
  Run([&](TCustomForm* f) {
    auto* list = Find<TListBox>(f, "LStyle");
    EXPECT_EQ(list->ItemIndex(), -1);
    guitest::ProcessEvents();
    TBitmap shown;
    EXPECT_TRUE(guitest::ControlPicture(list, shown));
    // The picture holds the list's frame too: the first row's black "Solid"
    // swatch, 2 pixels in from the row's corner, tells where the rows start.
    // (The swatch's top row is a black run 14 pixels long; the frame's
    // lines are longer or shorter.)
    int originX = -1, originY = -1;
    auto black = [&](int x, int y) { return shown.Canvas()->Pixels(x, y) == clBlack; };
    for (int y = 0; y < 12 && originX < 0; ++y)
      for (int x = 0; x < 12; ++x) {
        if (!black(x, y) || (x > 0 && black(x - 1, y))) continue;
        int run = 0;
        while (black(x + run, y)) ++run;
        if (run == 14) {
          originX = x - 2;
          originY = y - 2;
          break;
        }
      }
    EXPECT_GE(originX, 0);
    EXPECT_GE(originY, 0);
    if (originX < 0 || originY < 0) return mrOk;
    const struct {
      int Index;
      int TextLeft, TextTop;  // within the item
    } cases[] = {{0, 22, 2}, {1, 20, 0}, {2, 22, 2}, {6, 22, 2}};
    for (const auto& c : cases) {
      SCOPED_TRACE(list->Items()->Strings(c.Index));
      const int top = originY + c.Index * 16;
      EXPECT_LE(top + 16, shown.Height());
      if (top + 16 > shown.Height()) continue;
      // The row's own colour: the commonest in the text's part of it.
      std::map<TColor, int> counts;
      for (int y = top; y < top + 16; ++y)
        for (int x = originX + 19; x < originX + 110; ++x) ++counts[shown.Canvas()->Pixels(x, y)];
      TColor paper = clNone;
      for (const auto& [color, n] : counts)
        if (paper == clNone || n > counts[paper]) paper = color;
      TBitmap expected;
      expected.SetSize(shown.Width(), 16);
      expected.Canvas()->Brush()->SetColor(paper);
      expected.Canvas()->FillRect(Rect(0, 0, shown.Width(), 16));
      expected.Canvas()->Font()->Assign(list->Font());
      expected.Canvas()->Brush()->SetStyle(bsClear);
      expected.Canvas()->TextOut(c.TextLeft, c.TextTop, list->Items()->Strings(c.Index));
      // The text's part of the row: right of the swatch.
      // Left of the list's scroll bar: the texts are short.
      const TRect want = inkBox(expected, 19, 0, 110, 16, paper);
      const TRect got = inkBox(shown, originX + 19, top, originX + 110, top + 16, paper);
      EXPECT_EQ(got.Left - originX, want.Left);
      EXPECT_EQ(got.Top, want.Top);
      EXPECT_EQ(got.Bottom, want.Bottom);
    }
    return mrOk;
  });
}

TEST_F(BrushDialogTest, CancelRestoresStyleColourAndImage) {
  Brush.SetStyle(bsCross);
  Brush.SetColor(clBlue);
  guitest::TCommonDialogResponder colours;
  colours.Do([](TCommonDialog* d) {
    static_cast<TColorDialog*>(d)->Color = clLime;
    return true;
  });
  const bool ok = Run([&](TCustomForm* f) {
    EXPECT_EQ(Find<TListBox>(f, "LStyle")->ItemIndex(), bsCross);
    Find<TButtonColor>(f, "BColor")->Click();
    Pick(f, 23);  // "Clouds"
    Pick(f, 2);   // "Horizontal"
    Pick(f, 15);  // "Horiz. small"
    EXPECT_EQ(Brush.Color(), clLime);
    Find<TButton>(f, "Button3")->Click();
    return f->ModalResult();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Brush.Style(), bsCross);
  EXPECT_EQ(Brush.Color(), clBlue);
  EXPECT_FALSE(Brush.HasImage() && Brush.Image()->Graphic());
}

TEST_F(BrushDialogTest, ImageButtonClearsOrLoadsAPictureAsABitmap) {
  TBitmap pattern;
  LoadBrushPatternBitmap(5, &pattern);
  Brush.Image()->SetGraphic(&pattern);
  TTempDir dir;
  const std::string file = dir.File("picture.png");
  {
    TBitmap b(7, 5);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 7, 5));
    TPngImage png;
    png.Assign(&b);
    png.SaveToFile(file);
  }
  guitest::TCommonDialogResponder files;
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  Run([&](TCustomForm* f) {
    auto* button = Find<TButton>(f, "Button1");
    EXPECT_EQ(Find<TListBox>(f, "LStyle")->ItemIndex(), -1);  // an image: no item
    EXPECT_EQ(button->Caption(), "Clea&r");
    button->Click();
    EXPECT_FALSE(Brush.HasImage() && Brush.Image()->Graphic());
    EXPECT_EQ(button->Caption(), "B&rowse...");
    button->Click();  // browses: the PNG file, kept as a bitmap
    auto* bitmap = dynamic_cast<TBitmap*>(Brush.Image()->Graphic());
    EXPECT_NE(bitmap, nullptr);
    EXPECT_EQ(Brush.Image()->Width(), 7);
    EXPECT_EQ(Brush.Image()->Height(), 5);
    EXPECT_EQ(button->Caption(), "Clea&r");
    return mrOk;
  });
  EXPECT_EQ(files.Count(), 1);
}

// A metafile (here an EMF file) is kept as a bitmap of the metafile's size
// with the drawing on it.
TEST_F(BrushDialogTest, AMetafileLoadsAsABitmapOfItsSize) {
  TTempDir dir;
  const std::string file = dir.File("picture.emf");
  {
    TMetafile metafile;
    metafile.SetWidth(40);
    metafile.SetHeight(30);
    {
      TMetafileCanvas canvas(&metafile);
      canvas.Brush()->SetColor(clBlue);
      canvas.FillRect(Rect(0, 0, 40, 30));
      canvas.Brush()->SetColor(clRed);
      canvas.FillRect(Rect(20, 10, 40, 30));
    }
    metafile.SaveToFile(file);
  }
  guitest::TCommonDialogResponder files;
  files.Do([&](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->FileName = file;
    return true;
  });
  Run([&](TCustomForm* f) {
    Find<TButton>(f, "Button1")->Click();
    auto* bitmap = dynamic_cast<TBitmap*>(Brush.Image()->Graphic());
    EXPECT_NE(bitmap, nullptr) << "kept as a bitmap, not as the metafile";
    if (bitmap) {
      EXPECT_EQ(bitmap->Width(), 40);
      EXPECT_EQ(bitmap->Height(), 30);
      EXPECT_EQ(bitmap->Canvas()->Pixels(5, 5), clBlue);
      EXPECT_EQ(bitmap->Canvas()->Pixels(30, 20), clRed);
    }
    EXPECT_EQ(Find<TButton>(f, "Button1")->Caption(), "Clea&r");
    return mrOk;
  });
  EXPECT_EQ(files.Count(), 1);
}

TEST_F(BrushDialogTest, FontDialogCopiesOnlyOnOk) {
  TFont font;
  font.SetName("Arial");
  guitest::TCommonDialogResponder fonts;
  fonts.Do([](TCommonDialog* d) {
    static_cast<TFontDialog*>(d)->Font()->SetName("Courier New");
    return false;
  });
  fonts.Do([](TCommonDialog* d) {
    static_cast<TFontDialog*>(d)->Font()->SetName("Courier New");
    return true;
  });
  EXPECT_FALSE(RunFontDialog(nullptr, &font));
  EXPECT_EQ(font.Name(), "Arial");
  EXPECT_TRUE(RunFontDialog(nullptr, &font));
  EXPECT_EQ(font.Name(), "Courier New");
}

}  // namespace
