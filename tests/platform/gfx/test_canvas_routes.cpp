// Every drawing call of the canvas goes the same three ways: onto a bitmap
// between OnChanging and OnChange, into a metafile's recording (whose replay
// draws the same pixels), or, for the calls a path takes, into the open path
// without drawing. The table holds every call that goes through the canvas's
// one dispatch (scripts/canvas-routes.py checks that it does) but those that
// take Qt's types, which only the layer itself calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gfx_test_util.h"
#include "platform/gfx/metafile.h"
#include "platform/gfx/pixelstores.h"

namespace {

constexpr int W = 60, H = 40;

struct TCall {
  const char* Name;
  std::function<void(TCanvas*)> Make;
  bool Figure;   // a path takes it, and it draws nothing then
  bool Records;  // a metafile keeps it
  bool Inks;     // it leaves pixels on a white bitmap
};

TBitmap& Picture() {
  static TBitmap* b = [] {
    auto* p = new TBitmap(8, 6);
    p->Canvas()->Brush()->SetColor(clRed);
    p->Canvas()->FillRect({0, 0, 8, 6});
    return p;
  }();
  return *b;
}

// A metafile that holds a picture.
TMetafile& PictureFile() {
  static TMetafile* mf = [] {
    auto* m = new TMetafile;
    m->SetWidth(W);
    m->SetHeight(H);
    TMetafileCanvas mc(m);
    mc.Draw(5, 5, &Picture());
    return m;
  }();
  return *mf;
}

const std::vector<TCall>& Calls() {
  static const std::vector<TCall> calls = {
      {"MoveTo", [](TCanvas* c) { c->MoveTo(10, 10); }, true, false, false},
      {"LineTo", [](TCanvas* c) { c->LineTo(50, 30); }, true, true, true},
      {"Rectangle", [](TCanvas* c) { c->Rectangle(5, 5, 40, 30); }, true, true, true},
      {"Ellipse", [](TCanvas* c) { c->Ellipse(5, 5, 40, 30); }, true, true, true},
      {"RoundRect", [](TCanvas* c) { c->RoundRect(5, 5, 40, 30, 8, 8); }, true, true, true},
      {"Arc", [](TCanvas* c) { c->Arc(5, 5, 40, 30, 40, 5, 5, 30); }, true, true, true},
      {"Chord", [](TCanvas* c) { c->Chord(5, 5, 40, 30, 40, 5, 5, 30); }, true, true, true},
      {"Pie", [](TCanvas* c) { c->Pie(5, 5, 40, 30, 40, 5, 5, 30); }, true, true, true},
      {"ArcTo", [](TCanvas* c) { c->ArcTo(5, 5, 40, 30, 40, 5, 5, 30); }, true, true, true},
      {"AngleArc", [](TCanvas* c) { c->AngleArc(30, 20, 12, 10, 200); }, true, true, true},
      {"Polyline",
       [](TCanvas* c) {
         c->Polyline({{2, 2}, {50, 10}, {20, 35}});
       },
       true, true, true},
      {"PolylineTo",
       [](TCanvas* c) {
         const TPoint p[] = {{50, 10}, {20, 35}};
         c->PolylineTo(p, 2);
       },
       true, true, true},
      {"Polygon",
       [](TCanvas* c) {
         c->Polygon({{2, 2}, {50, 10}, {20, 35}});
       },
       true, true, true},
      {"PolyPolygon",
       [](TCanvas* c) {
         const TPoint p[] = {{2, 2}, {20, 2}, {2, 20}, {30, 30}, {50, 30}, {50, 10}};
         const int n[] = {3, 3};
         c->PolyPolygon(p, n, 2);
       },
       true, true, true},
      {"PolyBezier",
       [](TCanvas* c) {
         c->PolyBezier({{2, 30}, {10, 2}, {40, 2}, {55, 30}});
       },
       true, true, true},
      {"PolyBezierTo",
       [](TCanvas* c) {
         const TPoint p[] = {{10, 2}, {40, 2}, {55, 30}};
         c->PolyBezierTo(p, 3);
       },
       true, true, true},
      {"ExtTextOut", [](TCanvas* c) { c->ExtTextOut(4, 4, 0, nullptr, "Wig"); }, true, true, true},
      {"FillRect",
       [](TCanvas* c) {
         c->FillRect({5, 5, 40, 30});
       },
       false, true, true},
      {"FrameRect",
       [](TCanvas* c) {
         c->FrameRect({5, 5, 40, 30});
       },
       false, true, true},
      {"DrawFocusRect",
       [](TCanvas* c) {
         c->DrawFocusRect({5, 5, 40, 30});
       },
       false, true, true},
      {"WritePixel", [](TCanvas* c) { c->WritePixel(7, 7, clBlue); }, false, true, true},
      {"FloodFill", [](TCanvas* c) { c->FloodFill(7, 7, clWhite, true); }, false, false, true},
      {"GradientFill",
       [](TCanvas* c) {
         TTriVertex v[2] = {{5, 5, 0xff00, 0, 0, 0}, {40, 30, 0, 0, 0xff00, 0}};
         TGradientRect r{0, 1};
         c->GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_H);
       },
       false, true, true},
      {"StretchBlt", [](TCanvas* c) { c->StretchBlt(5, 5, 30, 20, Picture().Canvas(), 0, 0, 8, 6, SRCCOPY); }, false,
       true, true},
      {"AlphaBlend",
       [](TCanvas* c) {
         c->AlphaBlend(5, 5, 30, 20, Picture().Canvas(), 0, 0, 8, 6, {AC_SRC_OVER, 0, 128, 0});
       },
       false, true, true},
      {"Draw", [](TCanvas* c) { c->Draw(5, 5, &Picture()); }, false, true, true},
      {"GfxReplay", [](TCanvas* c) { c->Draw(0, 0, &PictureFile()); }, false, true, true},
      {"StrokePath",
       [](TCanvas* c) {
         c->BeginPath();
         c->Rectangle(5, 5, 40, 30);
         c->EndPath();
         c->StrokePath();
       },
       false, true, true},
      {"GfxHandOverPixels",
       [](TCanvas* c) {
         TBitmap other(W, H);
         other.Canvas()->Brush()->SetColor(clGreen);
         other.Canvas()->FillRect({0, 0, W, H});
         GfxHandOverPixels(c, other.Canvas());
       },
       false, false, true},
  };
  return calls;
}

// Counts a canvas's change events while it lives; the canvas gets its
// handlers back when it ends, so a later change counts into nothing gone.
struct TEvents {
  int Changing = 0, Changed = 0;
  explicit TEvents(TCanvas* c)
      : Canvas(c),
        OldChanging(std::exchange(c->OnChanging, [this](TObject*) { ++Changing; })),
        OldChange(std::exchange(c->OnChange, [this](TObject*) { ++Changed; })) {}
  ~TEvents() {
    Canvas->OnChanging = OldChanging;
    Canvas->OnChange = OldChange;
  }
  TEvents(const TEvents&) = delete;
  TEvents& operator=(const TEvents&) = delete;
  TCanvas* Canvas;
  TNotifyEvent OldChanging, OldChange;
};

// The pen a little wide and a brush, so that outlines and fills both show.
void Prepare(TCanvas* c) {
  c->Pen()->SetColor(clNavy);
  c->Pen()->SetWidth(2);
  c->Brush()->SetColor(clYellow);
  c->Font()->SetName("Arial");
  c->Font()->SetSize(10);
  c->MoveTo(3, 3);
}

TEST(GfxCanvasRoutes, EveryCallDrawsRecordsOrJoinsThePathAlike) {
  for (const TCall& call : Calls()) {
    SCOPED_TRACE(call.Name);
    // Onto a bitmap: drawn between OnChanging and OnChange.
    TSurface direct(W, H);
    Prepare(direct.C);
    {
      TEvents events(direct.C);
      call.Make(direct.C);
      EXPECT_EQ(events.Changing, events.Changed);
      EXPECT_EQ(events.Changed > 0, call.Inks);
    }
    EXPECT_EQ(direct.Inked(0, 0, W, H) > 0, call.Inks);

    // Into a metafile: recorded without events, and replayed as drawn.
    TMetafile mf;
    mf.SetWidth(W);
    mf.SetHeight(H);
    {
      TMetafileCanvas mc(&mf);
      Prepare(&mc);
      TEvents events(&mc);
      call.Make(&mc);
      EXPECT_EQ(events.Changed, 0);
    }
    EXPECT_EQ(mf.RecordCount() > 0, call.Records);
    if (call.Records) {
      TSurface replay(W, H);
      replay.C->Draw(0, 0, &mf);
      int diff = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) diff += direct(x, y) != replay(x, y);
      EXPECT_EQ(diff, 0);
    }

    // While a path is open: a figure draws nothing and joins the path, which
    // then draws; any other call draws as it does outside a path.
    TSurface path(W, H);
    Prepare(path.C);
    path.C->BeginPath();
    {
      TEvents events(path.C);
      call.Make(path.C);
      EXPECT_EQ(events.Changed > 0, call.Inks && !call.Figure);
    }
    EXPECT_EQ(path.Inked(0, 0, W, H) > 0, call.Inks && !call.Figure);
    path.C->EndPath();
    if (call.Figure && call.Inks) {
      path.C->StrokePath();
      EXPECT_GT(path.Inked(0, 0, W, H), 0) << "the figure is not in the path";
    }
  }
}

}  // namespace
