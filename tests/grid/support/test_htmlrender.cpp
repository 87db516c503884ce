// The mini-HTML renderer: layout measured with the fixed test fonts at 96
// pixels per inch (expected sizes from the same metrics), hit testing of
// anchors and embedded controls, and a few drawn pixels.
#include <gtest/gtest.h>

#include "grid/support/grid_objects.h"
#include "grid/support/html_picture.h"
#include "grid/support/mini_html.h"
#include "platform/ui/controls/imglist.h"
#include "support/gui/guitest.h"

namespace {

// Markup is measured, hit-tested or drawn on one 300 x 120 bitmap, and the results are compared
// with widths and heights taken from the same canvas font. Calc only measures, Check asks what
// lies under a point, and direct DrawHTML calls paint pixels that Columns and Inked then search
// for. Because bitmap and font are shared within a test, SetUp is called again wherever earlier
// ink or a changed font colour would spoil the next check. Text starts one pixel right of the
// rectangle's edge, which is why many expected positions begin with 1.
struct Html : ::testing::Test {
  TBitmap Bmp{300, 120, pf32bit};
  TCanvas* C = nullptr;
  void SetUp() override {
    guitest::EnsureGui();
    C = Bmp.Canvas();
    C->Brush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, 300, 120));
    C->Font()->SetName("Arial");
    C->Font()->SetSize(10);
    C->Font()->SetColor(clBlack);
  }
  int GH() { return C->TextHeight("gh"); }
  // Measures with the canvas font in the given style and then puts the font back, so that a bold
  // measurement does not leak into the next drawing. DT_NOPREFIX makes an ampersand count as a
  // character instead of an underline mark.
  int Width(const std::string& s, TFontStyles style = {}) {
    TFont saved;
    saved.Assign(C->Font());
    C->Font()->SetStyle(style);
    TRect r = Rect(0, 0, 0, 0);
    C->DrawText(s, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_BOTTOM);
    C->Font()->Assign(&saved);
    return r.Right - r.Left;
  }
  // The height of 1000 leaves room for the texts measured here, so line counts are not limited by
  // the rectangle. The options are a copy; the caller's own stay unchanged.
  THTMLDrawResult Calc(const std::string& text, int width = 280, THTMLDrawOptions o = {}) {
    o.CalcOnly = true;
    return DrawHTML(C, text, Rect(0, 0, width, 1000), o);
  }
  // The point is in canvas coordinates, which equal those of the rectangle because it starts at
  // (0, 0).
  THTMLDrawResult Check(const std::string& text, int x, int y, THTMLDrawOptions o = {}) {
    o.CheckOnly = true;
    o.X = x;
    o.Y = y;
    return DrawHTML(C, text, Rect(0, 0, 280, 120), o);
  }
  // Columns of row band [y0, y1) with a pixel of the colour.
  std::vector<int> Columns(int y0, int y1, TColor c) {
    // Each column is listed once, from left to right, so front() is the leftmost ink.
    std::vector<int> xs;
    for (int x = 0; x < 300; ++x)
      for (int y = y0; y < y1; ++y)
        if (C->Pixels(x, y) == c) {
          xs.push_back(x);
          break;
        }
    return xs;
  }
  // Both upper bounds are exclusive, and one pixel of exactly this colour is enough.
  bool Inked(int x0, int y0, int x1, int y1, TColor c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (C->Pixels(x, y) == c) return true;
    return false;
  }
};

TEST_F(Html, EmptyTextIsOneLineOfGh) {
  THTMLDrawResult r = Calc("");
  EXPECT_EQ(r.YSize, GH());
  EXPECT_EQ(r.XSize, 0);
  EXPECT_EQ(r.HyperLinks, 0);
  EXPECT_FALSE(r.Hit);
  THTMLDrawOptions o;
  r = DrawHTML(C, "", Rect(0, 0, 100, 50), o);
  EXPECT_FALSE(Inked(0, 0, 300, 120, clBlack));
}

TEST_F(Html, RunsAndStylesMeasure) {
  // Expected widths are summed run by run, since bold and normal text have to be measured
  // separately.
  struct {
    std::string text;
    int width;
  } cases[] = {
      {"plain", Width("plain")},
      {"<b>bold</b> plain", Width("bold", {fsBold}) + Width(" ") + Width("plain")},
      {"<B>bold</B> plain", Width("bold", {fsBold}) + Width(" ") + Width("plain")},
      {"a b ", Width("a ") + Width("b ") - Width(" ")},  // a trailing space does not count
      {"x<Z>hidden</Z>y", Width("x") + Width("y")},      // hidden text takes no width
      {"&amp;", Width("&")},
      {"&lt;B&gt;", Width("<") + Width("B>")},
  };
  for (const auto& c : cases) {
    THTMLDrawResult r = Calc(c.text);
    EXPECT_EQ(r.XSize, c.width) << c.text;
    EXPECT_EQ(r.YSize, GH()) << c.text;
  }
  // Hidden text takes no room in the layout but is still part of StripVal.
  EXPECT_EQ(Calc("x<Z>hidden</Z>y").StripVal, "xhiddeny");
  EXPECT_EQ(Calc("&amp;lt;B&amp;gt;").StripVal, "&lt;B&gt;");  // decoded once
  EXPECT_EQ(Calc("&lt;B&gt;").StripVal, "<B>");
  // A line break appears in StripVal as a single carriage return.
  EXPECT_EQ(Calc("a<BR>b").StripVal, "a\rb");
  EXPECT_EQ(Calc("a<BR>b").YSize, 2 * GH());
}

TEST_F(Html, FontSizesAndColours) {
  TFont f12;
  f12.Assign(C->Font());
  f12.SetSize(12);
  TFont saved;
  saved.Assign(C->Font());
  C->Font()->Assign(&f12);
  // Reference heights for 12 and 7 points, taken with the canvas font changed for a moment and
  // then restored.
  const int h12 = C->TextHeight("X");
  C->Font()->SetSize(7);
  const int h7 = C->TextHeight("X");
  C->Font()->Assign(&saved);
  // SIZE 3 is expected to measure as 12 points. The larger of the two heights counts, because a
  // line does not get lower than the base font's "gh" when its own text is smaller.
  EXPECT_EQ(Calc("<FONT SIZE=\"3\">X</FONT>").YSize, std::max(GH(), h12));
  EXPECT_EQ(Calc("<FONT SIZE=\"7\">X</FONT>").YSize, std::max(GH(), h7));
  struct {
    std::string tag;
    TColor colour;
  } colours[] = {
      {"<FONT COLOR='#FF0000'>", clRed}, {"<FONT COLOR=\"clNavy\">", clNavy}, {"<FONT COLOR=\"#0000ff\">", clBlue}};
  for (const auto& c : colours) {
    // Wipes the previous colour's text; otherwise its ink would still be on the bitmap.
    SetUp();
    THTMLDrawOptions o;
    DrawHTML(C, c.tag + "WWW</FONT>", Rect(0, 0, 200, 40), o);
    EXPECT_TRUE(Inked(0, 0, 60, 40, c.colour)) << c.tag;
  }
  SetUp();
  // With green as the canvas colour, black ink can only come from the unknown name and not from a
  // fallback to the current font.
  C->Font()->SetColor(clGreen);
  THTMLDrawOptions o;
  DrawHTML(C, "<FONT COLOR=\"clNoSuch\">WWW</FONT>", Rect(0, 0, 200, 40), o);
  EXPECT_TRUE(Inked(0, 0, 60, 40, clBlack));  // an unknown name is black
  EXPECT_FALSE(Inked(0, 0, 60, 40, clGreen));
  EXPECT_EQ(C->Font()->Color(), clGreen);  // the canvas is given back
}

TEST_F(Html, WordWrapBreaksAtRealSpacesOnly) {
  const int ab = Width("a b") + 1;
  // The rectangle is 4 pixels wider than "a b", too little for another word. The break falls
  // before "c", and the non-breaking space is measured like an ordinary one.
  EXPECT_EQ(Calc("a&nbsp;b c", ab + 3).YSize, 2 * GH());
  EXPECT_EQ(Calc("a&nbsp;b c", ab + 3).XSize, Width("a b"));
  // Runs of one word joined by tags are never broken.
  const int xyz = Width("x") + Width("y", {fsBold}) + Width("z");
  // The rectangle has half the needed width, yet the word stays on one line and XSize reports its
  // full width.
  EXPECT_EQ(Calc("x<B>y</B>z", xyz / 2).YSize, GH());
  EXPECT_EQ(Calc("x<B>y</B>z", xyz / 2).XSize, xyz);
  // A run fits while the line stays narrower than the rectangle, its
  // trailing space counted.
  EXPECT_EQ(Calc("one two three", Width("one two ") + 2).YSize, 2 * GH());
  // Two pixels less than in the line above and "two " no longer fits beside "one ", which gives
  // three lines instead of two.
  EXPECT_EQ(Calc("one two three", Width("one two ")).YSize, 3 * GH());
  // Without wrapping the run that overflows is kept and the rest dropped.
  THTMLDrawOptions o;
  o.WordWrap = false;
  THTMLDrawResult r = Calc("aaa <U>aaaa</U>ccc<BR>next", 2 * Width("aaa") + 1, o);
  EXPECT_EQ(r.StripVal, "aaa aaaa");
  // The text after the overflowing run is dropped together with its BR, so the height stays at one
  // line.
  EXPECT_EQ(r.YSize, GH());
}

TEST_F(Html, ListGivesFourLines) {
  const std::string list = "<UL><LI>a</LI><LI>b</LI></UL>";
  THTMLDrawResult r = Calc(list);
  EXPECT_EQ(r.YSize, 4 * GH());
  EXPECT_EQ(r.XSize, 12 + Width("a"));
  // Neither bullets nor the line changes between items enter StripVal, unlike an explicit BR.
  EXPECT_EQ(r.StripVal, "ab");
  THTMLDrawOptions o;
  DrawHTML(C, list, Rect(0, 0, 280, 120), o);
  // Line 2: the bullet at the left edge, the text 12 pixels in.
  const std::vector<int> cols = Columns(GH(), 2 * GH(), clBlack);
  ASSERT_FALSE(cols.empty());
  EXPECT_LT(cols.front(), 12);
  // 13 is the 12-pixel indent plus the one-pixel left margin. The next check allows 2 pixels of
  // overhang beyond the letter.
  EXPECT_TRUE(std::any_of(cols.begin(), cols.end(), [](int x) { return x >= 13; }));
  EXPECT_FALSE(std::any_of(cols.begin(), cols.end(), [&](int x) { return x >= 13 + Width("a") + 2; }));
  EXPECT_TRUE(Columns(0, GH(), clBlack).empty());  // the list tag's own line is empty
  // Nested: 12 pixels further in.
  EXPECT_EQ(Calc("<UL><UL><LI>a</LI></UL></UL>").XSize, 24 + Width("a"));
}

TEST_F(Html, AnchorsHitAndLinks) {
  const std::string two = "<A HREF=\"first\">one</A> <A HREF=\"second\" TITLE=\"T2\">two</A>";
  // A point about halfway through the second link's text.
  const int x2 = Width("one") + Width(" ") + Width("two") / 2;
  THTMLDrawResult r = Check(two, x2, GH() / 2);
  EXPECT_TRUE(r.Hit);
  // MouseLink counts from 1 and is -1 when nothing is hit, while the FocusLink and HoverLink
  // options count from 0.
  EXPECT_EQ(r.MouseLink, 2);
  EXPECT_EQ(r.AnchorVal, "second");
  EXPECT_EQ(r.AnchorTitle, "T2");
  EXPECT_EQ(r.HyperLinks, 2);
  EXPECT_EQ(r.HoverRect.Left, 1 + Width("one") + Width(" "));
  EXPECT_EQ(r.HoverRect.Right, 1 + Width("one") + Width(" ") + Width("two"));
  r = Check(two, Width("one") / 2, GH() / 2);
  EXPECT_EQ(r.MouseLink, 1);
  EXPECT_EQ(r.AnchorVal, "first");
  EXPECT_EQ(r.AnchorTitle, "");
  // Plain text below the anchor's line: no hit.
  r = Check("<A HREF=\"x\">link</A><BR>plain text", 5, GH() + GH() / 2);
  EXPECT_FALSE(r.Hit);
  EXPECT_EQ(r.MouseLink, -1);
  // CalcOnly never reports a hit.
  THTMLDrawOptions o;
  // The point lies on the first link, so only CalcOnly keeps the result from being a hit.
  o.X = 5;
  o.Y = 5;
  EXPECT_FALSE(DrawHTML(C, two, Rect(0, 0, 280, 100),
                        [&] {
                          o.CalcOnly = true;
                          return o;
                        }())
                   .Hit);
  // An HREF is decoded once.
  EXPECT_EQ(Check("<A HREF='a&amp;b'>x</A>", 3, 5).AnchorVal, "a&b");
}

TEST_F(Html, FocusAndHoverLooks) {
  THTMLDrawOptions o;
  o.FocusLink = 0;
  THTMLDrawResult r = DrawHTML(C, "<A HREF=\"x\">link</A>", Rect(0, 0, 200, 40), o);
  EXPECT_EQ(r.FocusAnchor, "x");
  EXPECT_TRUE(Inked(0, 0, 200, 40, clBlue));
  // The focus rectangle reaches one pixel left of the text.
  bool dotted = false;
  // Text starts at x = 1, so anything other than white in column 0 comes from the focus rectangle.
  for (int y = 0; y < GH(); ++y) dotted |= C->Pixels(0, y) != clWhite;
  EXPECT_TRUE(dotted);

  SetUp();
  THTMLDrawOptions h;
  h.HoverStyle = true;
  h.HoverLink = 0;
  h.URLColor = clRed;
  DrawHTML(C, "<A HREF=\"x\">link</A>", Rect(0, 0, 200, 40), h);
  EXPECT_TRUE(Inked(0, 0, 200, 40, clRed));
  // Without the hover look nothing is underlined: no red row as wide as the text.
  int widest = 0;
  for (int y = 0; y < 40; ++y) {
    int n = 0;
    // Counts the red pixels of each row. An underline would fill a row over nearly the whole text
    // width, whereas the letters alone leave gaps.
    for (int x = 0; x < 200; ++x) n += C->Pixels(x, y) == clRed;
    widest = std::max(widest, n);
  }
  EXPECT_LT(widest, Width("link") - 2);
}

TEST_F(Html, EmbeddedControls) {
  const std::string check = "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"20\">x";
  // A check box takes 16 pixels whatever its WIDTH says, here 20.
  EXPECT_EQ(Calc(check).XSize, 16 + Width("x"));
  EXPECT_EQ(Calc(check).YSize, std::max(GH(), 16));
  EXPECT_EQ(Calc("<CONTROL TYPE=\"EDIT\" ID=\"e\" WIDTH=\"50\">").XSize, 50);
  EXPECT_EQ(Calc("<CONTROL TYPE=\"EDIT\" ID=\"e\">x").XSize, Width("x"));  // no WIDTH: not shown
  EXPECT_EQ(Calc("<CONTROL TYPE=\"BUTTON\" ID=\"b\" WIDTH=\"40\">").YSize, std::max(GH(), 18));

  THTMLDrawOptions o;
  o.CheckOnly = true;
  o.CalcOnly = true;
  // Finds the control by its ID without a mouse point: type, value and rectangle are filled in
  // while Hit stays false.
  o.ControlID = "c1";
  THTMLDrawResult r = DrawHTML(C, "ab " + check, Rect(0, 0, 280, 100), o);
  EXPECT_FALSE(r.Hit);
  EXPECT_EQ(r.ControlType, "CHECK");
  EXPECT_EQ(r.ControlValue, "TRUE");
  EXPECT_EQ(r.ControlID, "c1");
  EXPECT_EQ(r.ControlRect.Right - r.ControlRect.Left, 16);
  EXPECT_EQ(r.ControlRect.Left, 1 + Width("ab "));

  r = Check("<CONTROL TYPE=\"EDIT\" ID=\"ed\" VALUE=\"v&amp;w\" WIDTH=\"60\">", 30, 5);
  EXPECT_TRUE(r.Hit);
  // A hit on a control puts the fixed word "ctrl" in AnchorVal; which control it was is told by
  // ControlID.
  EXPECT_EQ(r.AnchorVal, "ctrl");
  EXPECT_EQ(r.ControlID, "ed");
  EXPECT_EQ(r.ControlValue, "v&w");
  // An edit is 6 pixels higher than the text line, and its 60 pixels run from x = 1 to 61.
  EXPECT_EQ(r.ControlRect, Rect(1, 0, 61, GH() + 6));

  // A checked box is drawn with its mark.
  THTMLDrawOptions d;
  DrawHTML(C, check, Rect(0, 0, 200, 40), d);
  // The box occupies x 1 to 16. The search stops before 17, where the letter "x" begins, since its
  // ink could be mistaken for the mark.
  EXPECT_TRUE(Inked(3, 0, 17, GH() + 2, static_cast<TColor>(GetSysColor(COLOR_WINDOWTEXT))));
}

TEST_F(Html, ParagraphsAlignmentAndSubscripts) {
  const int w = 200;
  THTMLDrawOptions o;
  o.X = 0;
  // Centred lines, also after the paragraph ends.
  THTMLDrawResult r = DrawHTML(C, "<P ALIGN=\"CENTER\">ab</P>cd", Rect(0, 0, w, 100), o);
  (void)r;
  const std::vector<int> line2 = Columns(GH(), 2 * GH(), clBlack);
  ASSERT_FALSE(line2.empty());
  // The free room is halved after the left margin: if "cd" were 15 wide, 1 + (199 - 15) / 2 = 93.
  // The checks below allow some pixels because a letter's ink need not start exactly at its
  // measured edge.
  const int expectLeft = 1 + (w - 1 - Width("cd")) / 2;
  EXPECT_GE(line2.front(), expectLeft - 1);
  EXPECT_LE(line2.front(), expectLeft + 3);
  // Each kind of shifted text adds a quarter of the line height, rounded down. With a "gh" of 16,
  // a subscript gives 20 and both together give 24.
  EXPECT_EQ(Calc("a<SUB>2</SUB>").YSize, GH() + GH() / 4);
  EXPECT_EQ(Calc("a<SUP>2</SUP><SUB>3</SUB>").YSize, GH() + 2 * (GH() / 4));
  EXPECT_EQ(Calc("<IND x=\"40\">a").XSize, 40 + Width("a"));
}

TEST_F(Html, TallTextIsCutWhenDrawnNotWhenMeasured) {
  const std::string five = "1<BR>2<BR>3<BR>4<BR>5";
  EXPECT_EQ(Calc(five).YSize, 5 * GH());
  THTMLDrawOptions o;
  THTMLDrawResult r = DrawHTML(C, five, Rect(0, 0, 100, 2 * GH() + 2), o);
  // YSize counts only the lines drawn: after two lines just 2 pixels of the rectangle are left.
  EXPECT_EQ(r.YSize, 2 * GH());  // the third line would not fit its "gh"
  EXPECT_FALSE(Inked(0, 2 * GH(), 100, 120, clBlack));
}

TEST_F(Html, ImagesFromListsAndContainers) {
  TImageList images(nullptr);
  TBitmap strip(48, 16, pf32bit);
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(0, 0, 48, 16));
  images.Add(&strip, nullptr);
  // The 48-pixel strip is cut into three images of 16, numbered 0 to 2, which makes index 3 the
  // first one beyond the list.
  ASSERT_EQ(images.Count(), 3);
  THTMLDrawOptions o;
  o.Images = &images;
  EXPECT_EQ(Calc("<IMG SRC=\"IDX:3\">x", 280, o).XSize, Width("x"));  // beyond the list: no room
  EXPECT_EQ(Calc("<IMG SRC=\"IDX:1\">x", 280, o).XSize, 16 + Width("x"));
  EXPECT_EQ(Calc("<IMG SRC=\"IDX:1\">x", 280, o).YSize, std::max(GH(), 16));
  DrawHTML(C, "<IMG SRC=\"IDX:0\">", Rect(0, 0, 100, 40), o);
  EXPECT_EQ(C->Pixels(1, 0), clRed);
  // The image covers x 1 to 16, so 17 is the first column left white.
  EXPECT_EQ(C->Pixels(16, 0), clRed);
  EXPECT_EQ(C->Pixels(17, 0), clWhite);

  TPictureContainer box(nullptr);
  TPictureItem* item = box.Items()->Add();
  item->SetName("dot");
  TBitmap dot(5, 4);
  TMemoryStream m;
  dot.SaveToStream(m);
  // Writing leaves the stream at its end; rewind it so that the load starts at the first byte.
  m.SetPosition(0);
  item->Picture()->LoadFromStream(m);
  THTMLDrawOptions p;
  p.PictureContainer = &box;
  // Names are matched without regard to case, and without WIDTH the picture's own 5 pixels count.
  EXPECT_EQ(Calc("<IMG SRC=\"DOT\">", 280, p).XSize, 5);
  EXPECT_EQ(Calc("<IMG SRC=\"dot\" WIDTH=\"30\" HEIGHT=\"20\">", 280, p).XSize, 30);
  EXPECT_EQ(Calc("<IMG SRC=\"none\">", 280, p).XSize, 0);
  // These sources need neither an image list nor a container. The two prefixes differ in the size
  // of the icon, 16 or 32.
  EXPECT_EQ(Calc("<IMG SRC=\"ssys:report.pdf\">").XSize, 16);
  EXPECT_EQ(Calc("<IMG SRC=\"LSYS:report.pdf\">").XSize, 32);
  // An image inside an anchor hits.
  THTMLDrawResult r = DrawHTML(C, "<A HREF=\"pic\"><IMG SRC=\"dot\"></A>", Rect(0, 0, 100, 40), [&] {
    THTMLDrawOptions q = p;
    q.CheckOnly = true;
    // (3, 2) lies within the 5 x 4 picture, which starts at x = 1.
    q.X = 3;
    q.Y = 2;
    return q;
  }());
  EXPECT_TRUE(r.Hit);
  EXPECT_EQ(r.AnchorVal, "pic");
}

TEST_F(Html, MalformedMarkupNeverRaises) {
  for (const char* t : {"<", "a<", "<B", "x<FONT SIZE=", "<IMG SRC=\"", "</", "<>", "<CONTROL WIDTH=\"x\">",
                        "<UL><UL></UL></UL></UL>", "<P ALIGN=>", "&", "&amp", "<A HREF=\"x\">never closed"}) {
    // Measuring and drawing are tried separately for each text.
    EXPECT_NO_THROW(Calc(t)) << t;
    THTMLDrawOptions o;
    EXPECT_NO_THROW(DrawHTML(C, t, Rect(0, 0, 100, 40), o)) << t;
  }
  // A bracket that opens no complete tag at the end of the text adds no width.
  EXPECT_EQ(Calc("ab<").XSize, Width("ab"));
}

TEST_F(Html, PopupButtonDrawsAnHTMLCaption) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* p = new TPopupButton(&form);
  p->SetParent(&form);
  p->SetBounds(0, 0, 120, 30);
  p->SetCaption("<FONT COLOR=\"clRed\">WWW</FONT>");
  form.Show();
  bool red = false;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 30; ++y) red |= guitest::SurfacePixel(p, x, y) == clRed;
  EXPECT_TRUE(red);
}

}  // namespace
