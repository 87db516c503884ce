// The chart panel: chart rectangle, change operations, listeners, frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/core/test_panel_support.h"
#include "chart/core/utilities.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/exchange/streaming.h"

namespace {

TEST(ChartPanel, DefaultsAfterConstruction) {
  TTestPanel panel;
  EXPECT_EQ(panel.Width(), 400);
  EXPECT_EQ(panel.Height(), 250);
  EXPECT_FALSE(panel.Border()->Visible());
  EXPECT_EQ(panel.Border()->EndStyle(), esFlat);
  EXPECT_EQ(panel.MarginLeft(), 3);
  EXPECT_EQ(panel.MarginTop(), 4);
  EXPECT_EQ(panel.MarginRight(), 3);
  EXPECT_EQ(panel.MarginBottom(), 4);
  EXPECT_EQ(panel.MarginUnits(), muPercent);
  EXPECT_TRUE(panel.View3D());
  EXPECT_TRUE(panel.PrintProportional());
  EXPECT_EQ(panel.PrintMargins, (TRect{15, 15, 15, 15}));
  EXPECT_EQ(panel.BevelOuter(), bvRaised);
  EXPECT_EQ(panel.BevelWidth(), 1);
  EXPECT_EQ(panel.Color(), clBtnFace);
  EXPECT_FALSE(panel.ControlStyle().Contains(csSetCaption));
  // A plain TCustomGrafPanel, not the test subclass, shows what the class itself sets up for
  // buffering and canvas.
  TCustomGrafPanel plain(nullptr);
  EXPECT_TRUE(plain.BufferedDisplay());
  EXPECT_EQ(plain.PanelCanvas()->ClassName(), "TGrafCanvas3D");
}

// Each side of the rectangle is the margin plus the frame. Percent margins are taken from the full
// 400 by 250 panel, so 3 and 4 percent give 12 and 10 pixels, and the 1 pixel bevel then makes the
// default left 13 and top 11.
TEST(ChartPanel, ChartRectangleFromMarginsAndFrame) {
  struct Case {
    const char* name;
    std::function<void(TTestPanel&)> setup;
    TRect area;
  };
  const Case cases[] = {
      {"defaults: 12,10 px margins and a 1 px raised bevel", [](TTestPanel&) {}, {13, 11, 387, 239}},
      {"no bevel", [](TTestPanel& p) { p.SetBevelOuter(bvNone); }, {12, 10, 388, 240}},
      {"both bevels 2 px and a border width of 3",
       [](TTestPanel& p) {
         // The frame adds up to 2 + 3 + 2 = 7 pixels, so left is 12 + 7 = 19 and right is 400 - 19
         // = 381.
         p.SetBevelInner(bvLowered);
         p.SetBevelWidth(2);
         p.SetBorderWidth(3);
       },
       {19, 17, 381, 233}},
      {"visible border pen of width 2",
       [](TTestPanel& p) {
         // The pen's 2 pixels come on top of the 1 pixel bevel: left is 12 + 2 + 1 = 15.
         p.Border()->SetVisible(true);
         p.Border()->SetWidth(2);
       },
       {15, 13, 385, 237}},
      {"pixel margins",
       [](TTestPanel& p) {
         // Changing the units does not convert the stored numbers. The untouched margins of 4 at
         // the top and 3 at the right now count as pixels, giving top 4 + 1 = 5 and right 400 - 3
         // - 1 = 396.
         p.SetMarginUnits(muPixels);
         p.SetMarginLeft(20);
         p.SetMarginBottom(0);
       },
       {21, 5, 396, 249}},
      {"collapsed: one pixel wide",
       [](TTestPanel& p) {
         // 60 percent is 240 pixels on each side, so left is 241 and right would be 159. A right
         // edge that falls short of the left is moved to left + 1, here 242.
         p.SetMarginLeft(60);
         p.SetMarginRight(60);
       },
       {241, 11, 242, 239}},
      {"left equals right: as wide as the control",
       [](TTestPanel& p) {
         // Left is 200 and right is 400 - 200 = 200. Equal edges are not treated like crossed
         // ones: the control's width is added, so right becomes 200 + 400 = 600 and the area
         // reaches beyond the panel.
         p.SetMarginUnits(muPixels);
         p.SetMarginLeft(200);
         p.SetMarginRight(200);
         p.SetBevelOuter(bvNone);
       },
       {200, 4, 600, 246}},
  };
  for (const Case& c : cases) {
    TTestPanel panel;
    c.setup(panel);
    panel.Pass();
    EXPECT_EQ(panel.ChartArea, c.area) << c.name;
    EXPECT_EQ(panel.ChartAreaWidth, c.area.Width()) << c.name;
    EXPECT_EQ(panel.ChartAreaHeight, c.area.Height()) << c.name;
    EXPECT_EQ(panel.ChartAreaCenterX, (c.area.Left + c.area.Right) / 2) << c.name;
    // Margins, bevels and border shrink only ChartArea; the contents bounds remain the whole
    // panel.
    EXPECT_EQ(panel.ContentsBounds, Rect(0, 0, 400, 250)) << c.name;
  }
  // A fixed chart rectangle is kept, only its size and centre follow.
  TTestPanel panel;
  panel.ChartArea = Rect(5, 6, 105, 56);
  // With the flag set a pass leaves the rectangle alone and ignores the margins, but still derives
  // the other fields: width 105 - 5 = 100 and vertical centre (6 + 56) / 2 = 31.
  panel.ChartAreaFixed = true;
  panel.Pass();
  EXPECT_EQ(panel.ChartArea, Rect(5, 6, 105, 56));
  EXPECT_EQ(panel.ChartAreaWidth, 100);
  EXPECT_EQ(panel.ChartAreaCenterY, 31);
}

TEST(ChartPanel, ChangeOperationsRepaintOnlyOnARealChange) {
  TTestPanel panel;
  std::string text = "a";
  double value = 1.5;
  // NaN compares unequal to everything, itself included, so a plain inequality test would see a
  // change each time. ChangeDouble therefore does nothing if either the new or the stored value is
  // NaN.
  double nan = std::numeric_limits<double>::quiet_NaN();
  TColor color = clRed;
  bool flag = true;
  int number = 4;
  struct Case {
    const char* name;
    std::function<void()> change;
    int repaints;
  };
  // The cases share the variables and the panel and run in list order, so a later one may build on
  // an earlier one: the second shadow size counts as the same only because the case before it
  // stored 4.
  const Case cases[] = {
      {"same string", [&] { panel.ChangeString(text, "a"); }, 0},
      {"new string", [&] { panel.ChangeString(text, "A"); }, 1},
      {"same double", [&] { panel.ChangeDouble(value, 1.5); }, 0},
      {"new double", [&] { panel.ChangeDouble(value, 2.5); }, 1},
      {"NaN is not stored", [&] { panel.ChangeDouble(value, nan); }, 0},
      {"NaN stays", [&] { panel.ChangeDouble(nan, 3.0); }, 0},
      {"same colour", [&] { panel.ChangeColor(color, clRed); }, 0},
      {"new colour", [&] { panel.ChangeColor(color, clBlue); }, 1},
      {"same Boolean", [&] { panel.ChangeBoolean(flag, true); }, 0},
      {"new Boolean", [&] { panel.ChangeBoolean(flag, false); }, 1},
      {"same integer", [&] { panel.ChangeInteger(number, 4); }, 0},
      {"new integer", [&] { panel.ChangeInteger(number, 5); }, 1},
      {"same margin", [&] { panel.SetMarginTop(4); }, 0},
      {"new margin", [&] { panel.SetMarginTop(8); }, 1},
      {"same margin units", [&] { panel.SetMarginUnits(muPercent); }, 0},
      {"new margin units", [&] { panel.SetMarginUnits(muPixels); }, 1},
      {"same View3D", [&] { panel.SetView3D(true); }, 0},
      {"new View3D", [&] { panel.SetView3D(false); }, 1},
      {"shadow size", [&] { panel.Shadow()->SetHorizSize(4); }, 1},
      {"same shadow size", [&] { panel.Shadow()->SetHorizSize(4); }, 0},
      {"border pen", [&] { panel.Border()->SetVisible(true); }, 1},
  };
  for (const Case& c : cases) {
    // A repaint request shows up as a MarkDirty call. Clearing first ties the count to this one
    // change.
    panel.Rec->Clear();
    c.change();
    EXPECT_EQ(panel.Rec->Count("MarkDirty"), c.repaints) << c.name;
  }
  // The string comparison respects case, so going from "a" to "A" was a real change and was
  // stored.
  EXPECT_EQ(text, "A");
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(color, clBlue);
  EXPECT_FALSE(flag);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(panel.MarginTop(), 8);

  // Bulk changes without repaints.
  panel.RepaintOnChange = false;
  panel.Rec->Clear();
  // With RepaintOnChange off the setters still store their values and only the MarkDirty call is
  // left out.
  panel.SetMarginLeft(9);
  panel.ChangeColor(color, clGreen);
  EXPECT_EQ(panel.Rec->Count("MarkDirty"), 0);
  EXPECT_EQ(panel.MarginLeft(), 9);
  EXPECT_EQ(color, clGreen);
}

TEST(ChartPanel, View3DChangeSendsOneEventToEachListener) {
  TTestPanel panel;
  TTestListener a, b;
  panel.Listeners()->AddListener(&a);
  panel.Listeners()->AddListener(&b);
  panel.SetView3D(true);
  // Setting the value that is already there sends no event at all.
  EXPECT_EQ(a.Count + b.Count, 0);
  panel.SetView3D(false);
  EXPECT_EQ(a.View3DEvents, 1);
  EXPECT_EQ(b.View3DEvents, 1);
  EXPECT_EQ(a.Last, b.Last);
  panel.SetView3D(true);
  EXPECT_EQ(a.View3DEvents, 2);
}

TEST(ChartPanel, ListenersAreListedOnceAndMayLeaveWhileHearing) {
  TTestPanel panel;
  TTestListener a, b, c;
  TGrafEventListeners* list = panel.Listeners();
  EXPECT_EQ(list->AddListener(&a), 0);
  EXPECT_EQ(list->AddListener(&b), 1);
  // Adding a listener twice returns its existing index, 0, and leaves the count at two, so it will
  // not hear an event twice.
  EXPECT_EQ(list->AddListener(&a), 0);
  EXPECT_EQ(list->Count(), 2);
  // Removing a listener that is not in the list is harmless and reported as -1.
  EXPECT_EQ(list->RemoveListener(&c), -1);
  list->AddListener(&c);
  // b removes itself and c while it handles an event: c hears nothing.
  b.OnEvent = [&](TGrafEvent*) {
    // Both removals happen while NotifyListeners is still going through the list, which shrinks
    // from three entries to one. The loop must therefore not rely on a count or a copy taken
    // before it started.
    panel.RemoveListener(&b);
    panel.RemoveListener(&c);
  };
  TGrafEvent event;
  // The caller gets its own event back, with Sender filled in by the panel.
  EXPECT_EQ(panel.NotifyListeners(&event), &event);
  EXPECT_EQ(event.Sender, &panel);
  EXPECT_EQ(a.Count, 1);
  EXPECT_EQ(b.Count, 1);
  EXPECT_EQ(c.Count, 0);
  EXPECT_EQ(list->Count(), 1);
}

TEST(ChartPanel, MouseEventsReachListenersUntilCancelled) {
  TTestPanel panel;
  TTestListener first, second;
  panel.Listeners()->AddListener(&first);
  panel.Listeners()->AddListener(&second);
  first.OnEvent = [&](TGrafEvent* e) {
    // The cast holds because this test triggers nothing but mouse events. Only presses are
    // cancelled.
    if (static_cast<TGrafMouseEvent*>(e)->Kind == pmeDown) panel.MouseCancelled = true;
  };
  panel.MouseDown(mbRight, {ssShift}, 7, 8);
  // Listeners hear the press in the order they were added, and the flag is checked between them:
  // the first sets it, so the second is never called.
  EXPECT_EQ(first.MouseEvents, 1);
  EXPECT_EQ(second.MouseEvents, 0);
  // The next press starts uncancelled; moves report the left button.
  first.OnEvent = nullptr;
  panel.MouseDown(mbLeft, {}, 1, 2);
  EXPECT_EQ(second.MouseEvents, 1);
  // Both variables start with values other than the ones expected next, so the checks also fail if
  // the listener is not called.
  TGrafMouseEventKind kind = pmeDown;
  TMouseButton button = mbRight;
  second.OnEvent = [&](TGrafEvent* e) {
    kind = static_cast<TGrafMouseEvent*>(e)->Kind;
    button = static_cast<TGrafMouseEvent*>(e)->Button;
  };
  // A move has no button argument of its own; the event says mbLeft even though the shift state
  // holds ssRight.
  panel.MouseMove({ssRight}, 3, 4);
  EXPECT_EQ(kind, pmeMove);
  EXPECT_EQ(button, mbLeft);
  panel.MouseUp(mbRight, {}, 3, 4);
  EXPECT_EQ(kind, pmeUp);
  EXPECT_EQ(button, mbRight);
  // In design mode moves are not broadcast.
  const int before = second.MouseEvents;
  panel.SetDesigning(true);
  panel.MouseMove({}, 5, 5);
  EXPECT_EQ(second.MouseEvents, before);
}

TEST(ChartPanel, CancelledDoubleClickEndsSilently) {
  TTestPanel panel;
  int clicks = 0;
  panel.OnDblClick = [&](TObject*) { ++clicks; };
  // A handler that leaves MouseCancelled alone lets the double click return normally.
  EXPECT_NO_THROW(panel.DblClick());
  panel.OnDblClick = [&](TObject*) { panel.MouseCancelled = true; };
  // EAbort is the exception that application message loops of this kind swallow without showing an
  // error, so a cancelled double click stops quietly. The count stays at 1 because the new handler
  // replaced the counting one.
  EXPECT_THROW(panel.DblClick(), EAbort);
  EXPECT_EQ(clicks, 1);
}

TEST(ChartPanel, HatchInEqualColoursStaysVisible) {
  TTestPanel panel;
  TChartBrush brush;
  brush.SetStyle(bsDiagCross);
  struct Case {
    TColor fore, back, drawn;
  };
  // A hatch in the colour of its background would vanish. When the two colours match, the lines
  // turn black, or white if the shared colour is black itself; differing colours are used as
  // given.
  const Case cases[] = {
      {clWhite, clWhite, clBlack},
      {clBlack, clBlack, clWhite},
      {clRed, clRed, clBlack},
      {clRed, clWhite, clRed},
  };
  for (const Case& c : cases) {
    panel.ApplyBrushColors(c.fore, &brush, c.back);
    EXPECT_EQ(panel.PanelCanvas()->CanvasBrush()->Color(), c.drawn);
  }
  // A solid brush has no lines to lose, so equal colours are left as they are.
  brush.SetStyle(bsSolid);
  panel.ApplyBrushColors(clWhite, &brush, clWhite);
  EXPECT_EQ(panel.PanelCanvas()->CanvasBrush()->Color(), clWhite);
}

TEST(ChartPanel, FrameIsBorderThenBevels) {
  struct Case {
    const char* name;
    std::function<void(TTestPanel&)> setup;
    std::vector<std::string> log;
  };
  // Each expected log starts with SuspendRotation and ends with ResumeRotation, so a change to the
  // painting has to keep the two paired around the whole frame.
  const Case cases[] = {
      {"raised outer bevel",
       [](TTestPanel&) {},
       {"SuspendRotation()", "DrawFrame3D(0,0,400,250,-16777196,-16777200,1)", "ResumeRotation()"}},
      {"one-pixel border, then the bevel inside it",
       [](TTestPanel& p) { p.Border()->SetVisible(true); },
       {"SuspendRotation()", "ApplyPenWithColor(0,0)", "Rectangle(0,0,400,250)",
        "DrawFrame3D(1,1,399,249,-16777196,-16777200,1)", "ResumeRotation()"}},
      {"three-pixel border is inset by half its width",
       [](TTestPanel& p) {
         // The pen is centred on the outline, so the rectangle moves in by 3 / 2 = 1 pixel in
         // integer division. A one-pixel pen gives 1 / 2 = 0 and stays on the panel's edge.
         p.Border()->SetVisible(true);
         p.Border()->SetWidth(3);
         p.SetBevelOuter(bvNone);
       },
       {"SuspendRotation()", "ApplyPenWithColor(0,0)", "Rectangle(1,1,399,249)", "ResumeRotation()"}},
      {"rounded border and lowered bevels with a border width",
       [](TTestPanel& p) {
         // With a rounded border the outer bevel gets no DrawFrame3D call of its own. The frame of
         // width 2 is the border width, starting at 1, and the inner bevel follows at 1 + 2 = 3.
         p.Border()->SetVisible(true);
         p.SetBorderRound(10);
         p.SetBevelOuter(bvLowered);
         p.SetBorderWidth(2);
         p.SetBevelInner(bvSpace);
       },
       {"SuspendRotation()", "ApplyPenWithColor(0,0)", "RoundRect(0,0,399,249,10,10)", "RoundRect(0,0,399,249,10,10)",
        "DrawFrame3D(1,1,398,248,-16777201,-16777201,2)", "DrawFrame3D(3,3,396,246,-16777196,-16777196,1)",
        "ResumeRotation()"}},
  };
  for (const Case& c : cases) {
    TTestPanel panel;
    c.setup(panel);
    // Changing the border and bevels in the setup may record calls as well, so the log starts
    // empty right before painting.
    panel.Rec->Clear();
    panel.PaintBorderAndBevels(Rect(0, 0, 400, 250));
    EXPECT_EQ(IntLog(*panel.Rec), c.log) << c.name << "\n" << panel.Rec->Dump(0);
  }
  // Nothing of the bevels on paper.
  TTestPanel panel;
  panel.IsPrinting = true;
  panel.Rec->Clear();
  panel.PaintBorderAndBevels(Rect(0, 0, 400, 250));
  // The panel still has its default raised bevel, which draws a frame on screen, so only
  // IsPrinting explains the zero.
  EXPECT_EQ(panel.Rec->Count("DrawFrame3D"), 0);
}

TEST(ChartPanel, ReplacingTheCanvasKeepsItsSettings) {
  TTestPanel panel;
  panel.SetMonochrome(true);
  panel.ReplaceCanvas(nullptr);  // ignored
  EXPECT_TRUE(panel.Monochrome());
  // The panel takes ownership of the new canvas. Monochrome was set before the swap, so it has to
  // be carried over to survive.
  panel.ReplaceCanvas(std::make_unique<TGrafCanvas3D>());
  EXPECT_EQ(panel.PanelCanvas()->ClassName(), "TGrafCanvas3D");
  EXPECT_TRUE(panel.Monochrome());
  // Repainting on change must be on again after the swap, even if it is held off while the
  // settings are copied.
  EXPECT_TRUE(panel.RepaintOnChange);
}

TEST(ChartPanel, PaintsItsWindowOnceAndThenFromTheBuffer) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 400);
  // The form is the owner, so the panel is not deleted here.
  auto* panel = new TTestPanel(&form, false);
  panel->SetParent(&form);
  // The contents only fill the background, which leaves the bevel and a plain face colour as the
  // pixels to check.
  panel->Contents = [panel](const TRect& b) { panel->PaintBackground(b); };
  form.Show();
  panel->Repaint();
  EXPECT_EQ(panel->Passes, 1);
  TCanvas* window = panel->ControlCanvas();
  // Both sides go through ColorToRGB because the expected values are system colours, while a pixel
  // read from the window may come back as plain RGB.
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(window->Pixels(200, 125))), static_cast<TColor>(ColorToRGB(clBtnFace)));
  // A raised bevel is light at the left edge and dark at the right, where x is 399 on a panel 400
  // pixels wide.
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(window->Pixels(0, 100))), static_cast<TColor>(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(static_cast<TColor>(ColorToRGB(window->Pixels(399, 100))), static_cast<TColor>(ColorToRGB(clBtnShadow)));
  // The window paints again from the buffer without a new pass ...
  panel->Perform(WM_PAINT, 0, 0);
  EXPECT_EQ(panel->Passes, 1);
  // ... until a change marks the buffer stale.
  panel->SetMarginLeft(10);
  panel->Repaint();
  EXPECT_EQ(panel->Passes, 2);
  // Nothing is painted while the panel prints.
  panel->IsPrinting = true;
  // The buffer is made stale on purpose: without that, the unchanged pass count could simply mean
  // that the buffer was reused.
  panel->Invalidate();
  panel->Perform(WM_PAINT, 0, 0);
  EXPECT_EQ(panel->Passes, 2);
  panel->IsPrinting = false;
}

TEST(ChartPanel, WindowMessages) {
  TTestPanel panel;
  // Asking for the arrow keys keeps a dialog from using them to move the focus. The mask ignores
  // other flags that the answer may contain.
  EXPECT_EQ(panel.Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
  // A nonzero answer tells Windows that the background is already erased, which avoids flicker
  // before the panel paints itself.
  EXPECT_EQ(panel.Perform(WM_ERASEBKGND, 0, 0), 1);
  // Leaving the panel with the mouse puts back the saved cursor and ends a pan in progress, so the
  // two are given different cursors and panning is started first.
  panel.SavedCursor = crCross;
  panel.SetCursor(crHandPoint);
  panel.PanningState.StartAt(3, 4);
  panel.Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(panel.Cursor(), crCross);
  EXPECT_FALSE(panel.PanningState.Active);
}

TEST(ChartPanel, AssignCopiesTheSettings) {
  TTestPanel a, b;
  a.Border()->SetVisible(true);
  a.SetBorderRound(4);
  a.SetMarginLeft(7);
  a.SetMarginUnits(muPixels);
  a.PrintMargins = Rect(1, 2, 3, 4);
  a.SetPrintResolution(-20);
  a.SetPrintProportional(false);
  a.Shadow()->SetUniformSize(5);
  a.View3DOptions()->SetZoom(150);
  a.SetColor(clAqua);
  TTestListener listener;
  // The listener is attached to the target before Assign, so it would hear an event if View3D were
  // copied through its setter.
  b.Listeners()->AddListener(&listener);
  a.SetView3D(false);
  b.Assign(&a);
  EXPECT_TRUE(b.Border()->Visible());
  EXPECT_EQ(b.BorderRound(), 4);
  EXPECT_EQ(b.MarginLeft(), 7);
  EXPECT_EQ(b.MarginUnits(), muPixels);
  EXPECT_EQ(b.PrintMargins, Rect(1, 2, 3, 4));
  EXPECT_EQ(b.PrintResolution(), -20);
  EXPECT_FALSE(b.PrintProportional());
  // SetUniformSize sets both shadow sizes at once; the vertical one stands for the pair here.
  EXPECT_EQ(b.Shadow()->VertSize(), 5);
  EXPECT_EQ(b.View3DOptions()->Zoom(), 150);
  EXPECT_EQ(b.Color(), clAqua);
  EXPECT_FALSE(b.View3D());
  EXPECT_EQ(listener.View3DEvents, 0);  // stored directly
}

TEST(ChartPanel, PrintMarginsAreStreamedOnlyWhenNotStandard) {
  auto write = [](TTestPanel& p) {
    TMemoryStream binary;
    WriteComponentToStream(binary, &p);
    // Writing leaves the stream at its end, so it has to be rewound before the conversion to text
    // can read anything.
    binary.Seek(0, soBeginning);
    TStringStream text;
    ObjectBinaryToText(binary, text);
    return text.DataString();
  };
  TTestPanel panel;
  panel.SetName("Panel1");
  // Margins of 15 on all four sides are the standard and are left out of the stream.
  EXPECT_EQ(write(panel).find("PrintMargins"), std::string::npos);
  panel.PrintMargins = Rect(10, 20, 10, 20);
  const std::string text = write(panel);
  EXPECT_NE(text.find("PrintMargins"), std::string::npos) << text;
  // Read back into another panel.
  TMemoryStream binary;
  WriteComponentToStream(binary, &panel);
  binary.Seek(0, soBeginning);
  TTestPanel other;
  ReadComponentFromStream(binary, &other);
  // The new panel started with margins of 15, so these values can only come from the stream.
  EXPECT_EQ(other.PrintMargins, Rect(10, 20, 10, 20));
}

// A descendant that publishes the panel's properties, as the chart control does.
class TPublishedPanel : public TCustomGrafPanelExtended {
  ZV_CLASS(TPublishedPanel)
public:
  explicit TPublishedPanel(TComponent* owner) : TCustomGrafPanelExtended(owner) {}
};
ZV_CLASS_IMPL(TPublishedPanel, TCustomGrafPanelExtended)
void TPublishedPanel::DeclareProperties(TClassInfo& c) {
  // Each helper registers the properties of one base class. Dropping a call would take that
  // class's properties out of the streams tested below.
  TCustomGrafPanel::PublishPanelProperties(c);
  TCustomGrafPanelExtended::PublishExtendedProperties(c);
}

TEST(ChartPanel, PublishedPropertiesStreamOnlyWhenChanged) {
  auto text = [](TComponent* c) {
    TMemoryStream binary;
    WriteComponentToStream(binary, c);
    binary.Seek(0, soBeginning);
    TStringStream out;
    ObjectBinaryToText(binary, out);
    return out.DataString();
  };
  TPublishedPanel panel(nullptr);
  panel.SetName("Chart1");
  const std::string plain = text(&panel);
  // The names are searched as plain substrings, which makes the check wider than it looks:
  // "View3D" would also match any View3DOptions entry, and "Zoom.Pen" any property of that pen.
  for (const char* name : {"MarginLeft", "MarginUnits", "View3D", "BufferedDisplay", "Monochrome", "AllowPanning",
                           "PrintProportional", "BackImageMode", "BorderRound", "Zoom.Pen", "Zoom.Brush"})
    EXPECT_EQ(plain.find(name), std::string::npos) << name << "\n" << plain;
  panel.SetMarginLeft(7);
  panel.SetMarginUnits(muPixels);
  panel.SetView3D(false);
  panel.SetAllowPanning(pmVertical);
  panel.Zoom()->SetMinimumPixels(30);
  panel.View3DOptions()->SetZoom(140);
  // The zoom pen and brush keep their own defaults (white; white and clear).
  panel.Zoom()->Pen()->SetVisible(false);
  panel.Zoom()->Brush()->SetStyle(bsSolid);
  const std::string changed = text(&panel);
  // Changing one property of the pen or brush must not bring its colour along, since white is
  // compared with the zoom's own default and not with that of an ordinary pen.
  EXPECT_EQ(changed.find("Zoom.Pen.Color"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("Zoom.Brush.Color"), std::string::npos) << changed;
  for (const char* line : {"MarginLeft = 7", "MarginUnits = muPixels", "View3D = False", "AllowPanning = pmVertical",
                           "Zoom.MinimumPixels = 30", "View3DOptions.Zoom = 140", "Zoom.Pen.Visible = False",
                           "Zoom.Brush.Style = bsSolid"})
    EXPECT_NE(changed.find(line), std::string::npos) << line << "\n" << changed;
  TMemoryStream binary;
  WriteComponentToStream(binary, &panel);
  binary.Seek(0, soBeginning);
  // A fresh panel holds the defaults, so each changed value below has to arrive through the
  // stream.
  TPublishedPanel other(nullptr);
  ReadComponentFromStream(binary, &other);
  EXPECT_EQ(other.MarginLeft(), 7);
  EXPECT_EQ(other.MarginUnits(), muPixels);
  EXPECT_FALSE(other.View3D());
  EXPECT_EQ(other.AllowPanning(), pmVertical);
  EXPECT_EQ(other.Zoom()->MinimumPixels(), 30);
  EXPECT_EQ(other.View3DOptions()->Zoom(), 140);
  EXPECT_FALSE(other.Zoom()->Pen()->Visible());
  EXPECT_EQ(other.Zoom()->Brush()->Style(), bsSolid);
  // The colour was not in the stream, so this is the default of the new panel's zoom pen,
  // untouched by loading.
  EXPECT_EQ(other.Zoom()->Pen()->Color(), clWhite);
}

// Streams from before the border became a pen and the zoom settings moved
// into Zoom still load.
TEST(ChartPanel, LegacyBorderAndZoomPropertiesStillLoad) {
  struct Case {
    const char* lines;
    bool border, allow, animated;
    int steps;
  };
  // The second case names only the border style, so its other expected values, true, false and 8,
  // are the zoom defaults that loading must leave alone.
  const Case cases[] = {
      {"  BorderStyle = bsSingle\n  AllowZoom = False\n  AnimatedZoom = True\n  AnimatedZoomSteps = 3\n", true, false,
       true, 3},
      {"  BorderStyle = bsNone\n", false, true, false, 8},
  };
  for (const Case& c : cases) {
    // The lines are wrapped into a complete object in text form and converted to binary, because
    // the component reader takes the binary form.
    TStringStream text(std::string("object Chart1: TPublishedPanel\n") + c.lines + "end\n");
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.Seek(0, soBeginning);
    TPublishedPanel panel(nullptr);
    // The border starts in the opposite state, so the check fails if BorderStyle is skipped, for
    // bsNone as well as for bsSingle.
    panel.Border()->SetVisible(!c.border);
    ReadComponentFromStream(binary, &panel);
    EXPECT_EQ(panel.Border()->Visible(), c.border) << c.lines;
    EXPECT_EQ(panel.Zoom()->Allow(), c.allow) << c.lines;
    EXPECT_EQ(panel.Zoom()->Animated(), c.animated) << c.lines;
    EXPECT_EQ(panel.Zoom()->AnimatedSteps(), c.steps) << c.lines;
  }
}

}  // namespace
