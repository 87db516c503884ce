// The editor forms of the bubble, arrow, gantt, shape, funnel, pyramid,
// donut and volume pipe series, found by the class name each series answers
// and embedded as the series page embeds them, with the series in Tag: the
// controls reach the right properties, showing a form stores nothing, and
// the enabling and showing rules hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/pages/series_page.h"
#include "chart/editor/series_editors/contour_series_editor.h"
#include "chart/editor/series_editors/map_series_editor.h"
#include "chart/editor/series_editors/pie_series_editor.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/registration.h"
#include "chart/extra/series/arrow_series.h"
#include "chart/extra/series/bezier_series.h"
#include "chart/extra/series/bubble_series.h"
#include "chart/extra/series/donut_series.h"
#include "chart/extra/series/funnel_series.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/extra/series/pyramid_series.h"
#include "chart/extra/series/shape_series.h"
#include "chart/extra/series/volume_pipe_series.h"
#include "chart/extra/series_editors/donut_series_editor.h"
#include "chart/extra/series_editors/gantt_series_editor.h"
#include "chart/extra/series_editors/shape_series_editor.h"
#include "chart/series/contour_series.h"
#include "chart/series/map_series.h"
#include "chart/series/pie_series.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/richedit.h"
#include "support/dialogresponder.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"

using editorhost::Find;

namespace {

// What the user does in a box: empties it, then types key by key.
void Type(TEdit* Edit, const std::string& Text) {
  // Emptying is itself a change of the text. For "35" the box passes through "", "3" and "35", and
  // a box that reads its text at each change sees all three, so whatever is typed must also have
  // harmless beginnings.
  Edit->SetText("");
  guitest::TypeText(Edit, Text);
}

// Base for the tests below: a host with a flat chart, on which each test adds series and opens
// their editors. Register, add, open is the order needed, because the editor is looked up by the
// class name the series gives.
class SeriesEditorTest : public editorhost::TEditorHostTest {
protected:
  // The chart is flat because the shape editor offers the round rectangle only without 3D; tests
  // that need 3D switch it on themselves.
  SeriesEditorTest() : TEditorHostTest({.ChartName = "Chart1", .View3D = false}) {}
  void RegisterTypes() override { RegisterExtraSeriesTypes(); }

  // Series named S1, S2 ... in the order they are added.
  TChartSeries* Add(TClass Class) { return AddOfClass(Class, "S" + std::to_string(++FCount)); }
  template <class T>
  T* Add() {
    // The cast is unchecked but holds, because the series was made from the class record of T
    // itself.
    return static_cast<T*>(Add(&T::StaticClass()));
  }

private:
  // Counts up before use, so the first series is S1. Deleting a series does not lower it, so names
  // do not repeat within a test; each test gets a fresh fixture and starts again at S1.
  int FCount = 0;
};

// ---- Which part each button edits ---------------------------------------------------

TEST_F(SeriesEditorTest, EachButtonEditsItsOwnPart) {
  using Part = std::function<TObject*(TChartSeries*)>;
  // The cast to TCustomSeries is unchecked, so this getter may only stand in rows whose class
  // derives from it. The same care applies to the casts written inside the table.
  auto pointerPen = [](TChartSeries* s) -> TObject* { return static_cast<TCustomSeries*>(s)->Pointer()->Pen(); };
  auto pointerBrush = [](TChartSeries* s) -> TObject* { return static_cast<TCustomSeries*>(s)->Pointer()->Brush(); };
  auto pen = [](TChartSeries* s) -> TObject* { return s->Pen(); };
  auto brush = [](TChartSeries* s) -> TObject* { return s->Brush(); };
  // Colour buttons link to the series itself and name the property to edit, so the series is the
  // expected part and the name is compared separately.
  auto series = [](TChartSeries* s) -> TObject* { return s; };
  // One button of one editor: the control's name and a getter for the object it must edit.
  // Property is read for colour buttons only and is null in the other rows.
  struct Case {
    TClass Series;
    const char* Control;
    Part Edited;
    const char* Property;  // of a colour button
  };
  // The same control name can mean different parts on different forms: ButtonPen1 edits the lines
  // pen of a funnel but the series pen of a volume pipe, and ButtonPen2 is the other way round. A
  // row is therefore only right for its own class.
  const Case cases[] = {
      {&TArrowSeries::StaticClass(), "BPen", pointerPen, nullptr},
      {&TArrowSeries::StaticClass(), "BBrush", pointerBrush, nullptr},
      {&TArrowSeries::StaticClass(), "BArrowColor", series, "SeriesColor"},
      {&TGanttSeries::StaticClass(), "BConnLines",
       [](TChartSeries* s) -> TObject* { return static_cast<TGanttSeries*>(s)->ConnectingPen(); }, nullptr},
      {&TGanttSeries::StaticClass(), "BColor", series, "SeriesColor"},
      {&TChartShape::StaticClass(), "BShapePen", pen, nullptr},
      {&TChartShape::StaticClass(), "BShapeBrush", brush, nullptr},
      {&TChartShape::StaticClass(), "BShapeColor", series, "SeriesColor"},
      {&TChartShape::StaticClass(), "BGradient",
       [](TChartSeries* s) -> TObject* { return static_cast<TChartShape*>(s)->Gradient(); }, nullptr},
      {&TFunnelSeries::StaticClass(), "ButtonPen1",
       [](TChartSeries* s) -> TObject* { return static_cast<TFunnelSeries*>(s)->LinesPen(); }, nullptr},
      {&TFunnelSeries::StaticClass(), "ButtonPen2", pen, nullptr},
      {&TFunnelSeries::StaticClass(), "Button1", brush, nullptr},
      {&TFunnelSeries::StaticClass(), "AboveColor", series, "AboveColor"},
      {&TFunnelSeries::StaticClass(), "WithinColor", series, "WithinColor"},
      {&TFunnelSeries::StaticClass(), "BelowColor", series, "BelowColor"},
      {&TPyramidSeries::StaticClass(), "BPen", pen, nullptr},
      {&TPyramidSeries::StaticClass(), "Button1", brush, nullptr},
      {&TPyramidSeries::StaticClass(), "BColor", series, "SeriesColor"},
      {&TVolumePipeSeries::StaticClass(), "ButtonPen1", pen, nullptr},
      {&TVolumePipeSeries::StaticClass(), "ButtonPen2",
       [](TChartSeries* s) -> TObject* { return static_cast<TVolumePipeSeries*>(s)->LinesPen(); }, nullptr},
      {&TVolumePipeSeries::StaticClass(), "Button1", brush, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Series->Name()) + "." + c.Control);
    TChartSeries* s = Add(c.Series);
    TCustomForm* f = Open(s);
    ASSERT_NE(f, nullptr);
    // Fetched from the live series after the form is open, then compared by address: the button
    // must work on this very object, not on an equal copy.
    TObject* part = c.Edited(s);
    auto* control = Find<TControl>(f, c.Control);
    ASSERT_NE(control, nullptr);
    // The linked button types are tried first and the plain TButton last, so that a linked button
    // which is also a TButton is not taken for a pattern button.
    if (auto* b = dynamic_cast<TButtonPen*>(control)) {
      EXPECT_EQ(b->LinkedPen(), part);
    } else if (auto* b = dynamic_cast<TButtonColor*>(control)) {
      EXPECT_EQ(b->LinkedObject(), part);
      // Checked before the name is read from it; a button linked to the right series but to no
      // property stops the test here.
      ASSERT_NE(b->LinkedProperty(), nullptr);
      EXPECT_EQ(b->LinkedProperty()->Name, c.Property);
    } else if (auto* b = dynamic_cast<TButtonGradient*>(control)) {
      EXPECT_EQ(b->LinkedGradient(), part);
    } else if (auto* b = dynamic_cast<TButton*>(control)) {
      // A pattern button: the brush dialog opens on the brush.
      TObject* edited = nullptr;
      // The responder has to be in place before the click: a modal dialog holds Click until it is
      // closed, so nothing after the click could answer it.
      guitest::TModalResponder modal;
      modal.Do([&](TCustomForm* dialog) {
        // If some other dialog opens, edited stays null and the comparison below fails.
        if (auto* d = dynamic_cast<TBrushDialog*>(dialog)) edited = d->TheBrush;
        return mrCancel;
      });
      b->Click();
      // Exactly one dialog. With none, the callback would never have run.
      EXPECT_EQ(modal.Count(), 1);
      EXPECT_EQ(edited, part);
    } else {
      // Records the failure without leaving the loop, so the form and series are still deleted and
      // the remaining rows run.
      ADD_FAILURE() << "not a button";
    }
    // The form goes first, because it works on the series it was opened for.
    delete f;
    delete s;
  }
}

// ---- What the controls change ------------------------------------------------------

TEST_F(SeriesEditorTest, ControlsChangeTheirProperties) {
  using Act = std::function<void(TCustomForm*)>;
  using Get = std::function<double(TChartSeries*)>;
  // One control action and its effect. Values are read as double so that one table serves numbers,
  // booleans (0 or 1) and enumerations (their index).
  struct Case {
    TClass Series;
    const char* What;
    Act Do;
    Get Read;
    double Expected;
  };
  // These helpers do nothing to a form yet: each returns an action that the loop runs once the
  // form is open. They capture by value, because the helper's own parameters are gone by then.
  auto edit = [](const char* Name, const char* Text) -> Act {
    return [=](TCustomForm* f) { Type(Find<TEdit>(f, Name), Text); };
  };
  // Typed over the box's whole text (a box read strictly at every change
  // would refuse the empty text on the way).
  auto replace = [](const char* Name, const char* Text) -> Act {
    // Sets the text in one change, so the box never holds the empty text or a half-typed number.
    return [=](TCustomForm* f) { Find<TEdit>(f, Name)->SetText(Text); };
  };
  auto check = [](const char* Name, bool On) -> Act {
    return [=](TCustomForm* f) { Find<TCheckBox>(f, Name)->SetChecked(On); };
  };
  auto choose = [](const char* Name, int Item) -> Act {
    return [=](TCustomForm* f) { Find<TComboBox>(f, Name)->UserSelected(Item); };
  };
  auto radio = [](const char* Name, int Item) -> Act {
    return [=](TCustomForm* f) { Find<TRadioGroup>(f, Name)->SetItemIndex(Item); };
  };
  // Short casts for the getters in the table, which copy them by value. They are unchecked, so
  // each belongs only in rows of its own class.
  auto arrow = [](TChartSeries* s) { return static_cast<TArrowSeries*>(s); };
  auto gantt = [](TChartSeries* s) { return static_cast<TGanttSeries*>(s); };
  auto shape = [](TChartSeries* s) { return static_cast<TChartShape*>(s); };
  auto pipe = [](TChartSeries* s) { return static_cast<TVolumePipeSeries*>(s); };
  const TClass bubbleC = &TBubbleSeries::StaticClass(), arrowC = &TArrowSeries::StaticClass(),
               ganttC = &TGanttSeries::StaticClass(), shapeC = &TChartShape::StaticClass(),
               funnelC = &TFunnelSeries::StaticClass(), pyramidC = &TPyramidSeries::StaticClass(),
               donutC = &TDonutSeries::StaticClass(), pipeC = &TVolumePipeSeries::StaticClass();
  // Each row must move its property away from the starting value. That is why the gantt and
  // pyramid rows untick "colour each" while the arrow row ticks it: the first two start with it
  // on. The "text lines" row folds two checks into one boolean, so its expected value is 1.
  const Case cases[] = {
      {bubbleC, "transparency", edit("Edit1", "35"),
       [](TChartSeries* s) { return static_cast<TCustomSeries*>(s)->Transparency(); }, 35},
      {bubbleC, "pointer style (inherited)", choose("CBStyle", psDiamond),
       [](TChartSeries* s) { return static_cast<TCustomSeries*>(s)->Pointer()->Style(); }, psDiamond},
      {arrowC, "width", edit("SEArrowWidth", "17"), [=](TChartSeries* s) { return arrow(s)->ArrowWidth(); }, 17},
      {arrowC, "height", edit("SEArrowHeight", "9"), [=](TChartSeries* s) { return arrow(s)->ArrowHeight(); }, 9},
      {arrowC, "head size", [](TCustomForm* f) { Find<TScrollBar>(f, "SBPercent")->UserScroll(scTrack, 70); },
       [=](TChartSeries* s) { return arrow(s)->ArrowPercent(); }, 70},
      {arrowC, "colour each", check("CBColorEach", true), [](TChartSeries* s) { return s->ColorEachPoint(); }, 1},
      {ganttC, "bar height", edit("SEPointVertSize", "12"),
       [=](TChartSeries* s) { return gantt(s)->Pointer()->VertSize(); }, 12},
      {ganttC, "colour each", check("CBColorEach", false), [](TChartSeries* s) { return s->ColorEachPoint(); }, 0},
      {ganttC, "transparency", edit("Edit1", "40"), [=](TChartSeries* s) { return gantt(s)->Transparency(); }, 40},
      {shapeC, "style", choose("CBStyle", chasStar), [=](TChartSeries* s) { return shape(s)->Style(); }, chasStar},
      {shapeC, "transparent", check("CBTrans", true), [=](TChartSeries* s) { return shape(s)->Transparent(); }, 1},
      {shapeC, "left alignment", radio("RGAlign", 0), [=](TChartSeries* s) { return shape(s)->Alignment(); },
       taLeftJustify},
      {shapeC, "right alignment", radio("RGAlign", 2), [=](TChartSeries* s) { return shape(s)->Alignment(); },
       taRightJustify},
      {shapeC, "vertical alignment", radio("RGVertAlign", 2), [=](TChartSeries* s) { return shape(s)->VertAlign(); },
       vaBottom},
      {shapeC, "round rectangle", check("CBRound", true), [=](TChartSeries* s) { return shape(s)->RoundRectangle(); },
       1},
      {shapeC, "left", edit("SEX0", "12.5"), [=](TChartSeries* s) { return shape(s)->X0(); }, 12.5},
      {shapeC, "top", edit("SEY0", "7"), [=](TChartSeries* s) { return shape(s)->Y0(); }, 7},
      {shapeC, "right", edit("SEX1", "250"), [=](TChartSeries* s) { return shape(s)->X1(); }, 250},
      {shapeC, "bottom", edit("SEY1", "-3"), [=](TChartSeries* s) { return shape(s)->Y1(); }, -3},
      {shapeC, "units", choose("CBUnits", xysAxisOrigin), [=](TChartSeries* s) { return shape(s)->XYStyle(); },
       xysAxisOrigin},
      {shapeC, "text lines", [](TCustomForm* f) { Find<TMemo>(f, "MemoText")->SetText("first\r\nsecond"); },
       [=](TChartSeries* s) { return shape(s)->Text()->Count() == 2 && shape(s)->Text()->Strings(1) == "second"; }, 1},
      {funnelC, "difference limit", edit("Edit1", "45"),
       [](TChartSeries* s) { return static_cast<TFunnelSeries*>(s)->DifferenceLimit(); }, 45},
      {pyramidC, "size", edit("Edit1", "80"),
       [](TChartSeries* s) { return static_cast<TPyramidSeries*>(s)->SizePercent(); }, 80},
      {pyramidC, "colour each", check("CBColorEach", false), [](TChartSeries* s) { return s->ColorEachPoint(); }, 0},
      {donutC, "hole", edit("EDonut", "70"),
       [](TChartSeries* s) { return static_cast<TDonutSeries*>(s)->DonutPercent(); }, 70},
      {pipeC, "cone", replace("Edit2", "45"), [=](TChartSeries* s) { return pipe(s)->ConePercent(); }, 45},
      {pipeC, "gradient off", check("CheckGradient", false),
       [=](TChartSeries* s) { return pipe(s)->Gradient()->Visible(); }, 0},
      {pipeC, "direction \"Left Right\"", choose("CBDirection", 1),
       [=](TChartSeries* s) { return pipe(s)->Gradient()->Direction(); }, gdRightLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Series->Name()) + ": " + c.What);
    TChartSeries* s = Add(c.Series);
    TCustomForm* f = Open(s);
    ASSERT_NE(f, nullptr);
    const double before = c.Read(s);
    // Without this a control connected to nothing would pass whenever the expected value happened
    // to be the starting one.
    ASSERT_NE(before, c.Expected) << "the case changes nothing";
    c.Do(f);
    // An exact comparison is fine for these doubles: 12.5, 250 and -3 have exact binary forms, and
    // the other values are small whole numbers.
    EXPECT_EQ(c.Read(s), c.Expected);
    delete f;
    delete s;
  }
}

// ---- Showing a form ----------------------------------------------------------------

TEST_F(SeriesEditorTest, ShowingLoadsTheValuesAndStoresNothing) {
  // For each editor the pattern is the same: set unusual values on the series, open the form,
  // compare the controls, then read the series again to see that filling the controls wrote
  // nothing back.
  auto* funnel = Add<TFunnelSeries>();
  TCustomForm* f = nullptr;
  // Shown rounded (a half to the even neighbour), kept exact; a limit far
  // beyond the up-down's 1..50 shows as its end.
  for (auto [limit, shown] : {std::pair{30.4, 30}, {12.5, 12}, {13.5, 14}, {1e12, 50}}) {
    funnel->SetDifferenceLimit(limit);
    f = Open(funnel);
    EXPECT_EQ(Find<TUpDown>(f, "DifLimit")->Position(), shown) << limit;
    // The up-down shows 30 while the series keeps 30.4. Loading a control can fire its change
    // event, and a form that let this through would store the rounded 30, or 50 in place of 1e12.
    EXPECT_EQ(funnel->DifferenceLimit(), limit);
    delete f;
  }
  // Unlike 1e12 this is an everyday value just over the end of the range, and it must survive the
  // opening in the same way.
  funnel->SetDifferenceLimit(75);  // beyond the up-down's range
  f = Open(funnel);
  EXPECT_EQ(funnel->DifferenceLimit(), 75);
  delete f;

  auto* arrow = Add<TArrowSeries>();
  arrow->SetArrowWidth(22);
  arrow->SetArrowHeight(11);
  arrow->SetArrowPercent(35);
  f = Open(arrow);
  EXPECT_EQ(Find<TUpDown>(f, "UDArrowWidth")->Position(), 22);
  EXPECT_EQ(Find<TUpDown>(f, "UDArrowHeight")->Position(), 11);
  EXPECT_EQ(Find<TScrollBar>(f, "SBPercent")->Position(), 35);
  // The caption is derived from the scroll bar: 35 on opening, then 80 after the scroll below, so
  // it has to be refreshed both on loading and on each movement.
  EXPECT_EQ(Find<TLabel>(f, "LPercent")->Caption(), "35%");
  Find<TScrollBar>(f, "SBPercent")->UserScroll(scTrack, 80);
  EXPECT_EQ(Find<TLabel>(f, "LPercent")->Caption(), "80%");
  delete f;

  auto* pipe = Add<TVolumePipeSeries>();
  // A percent above 100 is shown as it is and kept; the box must not cut it down while loading.
  pipe->SetConePercent(150);
  pipe->Gradient()->SetDirection(gdLeftRight);
  f = Open(pipe);
  EXPECT_EQ(Find<TEdit>(f, "Edit2")->Text(), "150");
  EXPECT_EQ(pipe->ConePercent(), 150);
  EXPECT_EQ(Find<TComboBox>(f, "CBDirection")->ItemIndex(), 1);  // anything but top-bottom
  // Choosing item 1 stores gdRightLeft, as the table of the previous test shows. If opening the
  // form ran that same path, this gdLeftRight would be turned round, so loading must not count as
  // a choice.
  EXPECT_EQ(pipe->Gradient()->Direction(), gdLeftRight);
  EXPECT_TRUE(Find<TCheckBox>(f, "CheckGradient")->Checked());
  delete f;

  auto* gantt = Add<TGanttSeries>();
  gantt->Pointer()->SetVertSize(9);
  gantt->SetTransparency(25);
  f = Open(gantt);
  EXPECT_EQ(Find<TUpDown>(f, "UDPointVertSize")->Position(), 9);
  EXPECT_EQ(Find<TUpDown>(f, "UpDown1")->Position(), 25);
  // The test never sets this flag on the gantt: the tick shows its starting value.
  EXPECT_TRUE(Find<TCheckBox>(f, "CBColorEach")->Checked());
  delete f;

  auto* pyramid = Add<TPyramidSeries>();
  pyramid->SetSizePercent(65);
  f = Open(pyramid);
  EXPECT_EQ(Find<TUpDown>(f, "UDSize")->Position(), 65);
  delete f;

  auto* shape = Add<TChartShape>();
  shape->SetX0(-2.5);
  // A large value must appear in plain digits, "1000000", and not with an exponent.
  shape->SetY1(1e6);
  shape->Text()->Add("one");
  shape->Text()->Add("two");
  shape->SetAlignment(taRightJustify);
  shape->SetVertAlign(vaTop);
  shape->SetXYStyle(xysPixels);
  shape->Font()->SetColor(clRed);
  f = Open(shape);
  EXPECT_EQ(Find<TEdit>(f, "SEX0")->Text(), "-2.5");
  // Y0 was never set, so the box shows the starting 0 and is not left empty.
  EXPECT_EQ(Find<TEdit>(f, "SEY0")->Text(), "0");
  EXPECT_EQ(Find<TEdit>(f, "SEY1")->Text(), "1000000");
  EXPECT_EQ(Find<TMemo>(f, "MemoText")->Lines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Find<TMemo>(f, "MemoText")->Font()->Color(), clRed);
  EXPECT_EQ(Find<TRadioGroup>(f, "RGAlign")->ItemIndex(), 2);
  EXPECT_EQ(Find<TRadioGroup>(f, "RGVertAlign")->ItemIndex(), 0);
  EXPECT_EQ(Find<TComboBox>(f, "CBUnits")->ItemIndex(), 0);
  EXPECT_EQ(Find<TComboBox>(f, "CBStyle")->ItemIndex(), chasCircle);
  // Filling the memo must not feed its lines back into the shape; if they were appended again,
  // there would be more than two.
  EXPECT_EQ(shape->Text()->Count(), 2);
  EXPECT_EQ(shape->Alignment(), taRightJustify);
  delete f;
}

// Checks that the bubble's form is a pointer editor by type, works on the bubble's own pointer,
// and adds a label and up-down for transparency.
TEST_F(SeriesEditorTest, BubbleEditorIsThePointerEditorWithTransparency) {
  auto* bubble = Add<TBubbleSeries>();
  bubble->SetTransparency(45);
  TCustomForm* f = Open(bubble);
  // The unchecked cast on the next line relies on this.
  ASSERT_NE(dynamic_cast<TSeriesPointerEditor*>(f), nullptr);
  EXPECT_EQ(static_cast<TSeriesPointerEditor*>(f)->Pointer(), bubble->Pointer());
  EXPECT_FALSE(Find<TControl>(f, "CBDrawPoint")->Visible());  // a bubble is always drawn
  auto* label = Find<TLabel>(f, "Label4");
  EXPECT_EQ(label->Caption(), "&Transparency:");
  EXPECT_EQ(label->Parent(), Find<TControl>(f, "GPPoint"));
  EXPECT_EQ(Find<TUpDown>(f, "UDTransp")->Position(), 45);
  EXPECT_EQ(bubble->Transparency(), 45);
  auto* ud = Find<TUpDown>(f, "UDTransp");
  // From 45 one press must give 50 on the series itself, not only in the control.
  ud->Press(btNext);
  EXPECT_EQ(bubble->Transparency(), 50);  // steps of 5
  // The bubble's size follows its radius: the size boxes are not offered.
  EXPECT_FALSE(Find<TControl>(f, "SEPointHorizSize")->Visible());
}

// The colour button and "colour each" exclude each other: a single colour has no effect while each
// point has its own. The rule is tried when the form opens and again when the box is ticked.
TEST_F(SeriesEditorTest, ColourButtonsFollowColorEach) {
  struct Case {
    TClass Series;
    const char* Button;
  };
  for (const Case& c : {Case{&TArrowSeries::StaticClass(), "BArrowColor"}, Case{&TGanttSeries::StaticClass(), "BColor"},
                        Case{&TPyramidSeries::StaticClass(), "BColor"}}) {
    SCOPED_TRACE(c.Series->Name());
    TChartSeries* s = Add(c.Series);
    for (bool each : {true, false}) {
      // Set before the form opens, so that the first checks see what loading does and the later
      // ones what the tick does.
      s->SetColorEachPoint(each);
      TCustomForm* f = Open(s);
      EXPECT_EQ(Find<TCheckBox>(f, "CBColorEach")->Checked(), each);
      EXPECT_EQ(Find<TControl>(f, c.Button)->Enabled(), !each) << "shown with " << each;
      Find<TCheckBox>(f, "CBColorEach")->SetChecked(!each);
      EXPECT_EQ(s->ColorEachPoint(), !each);
      // After the flip the flag is !each, so the button must be enabled exactly when each is true.
      // Opened with true it starts disabled, and unticking enables it; opened with false it goes
      // the other way.
      EXPECT_EQ(Find<TControl>(f, c.Button)->Enabled(), each) << "ticked to " << !each;
      delete f;
    }
  }
  // An arrow coloured per point has no pointer colour of its own.
  auto* arrow = Add<TArrowSeries>();
  arrow->Pointer()->SetBrushColor(clRed);
  TCustomForm* f = Open(arrow);
  // Opening the form must leave the red alone; only the tick below resets it to clDefault.
  EXPECT_EQ(arrow->Pointer()->BrushColor(), clRed);
  Find<TCheckBox>(f, "CBColorEach")->SetChecked(true);
  EXPECT_EQ(arrow->Pointer()->BrushColor(), clDefault);
}

// Both conditions are needed, a rectangle and a flat chart. The table tries them on opening, the
// part after it on a change of style in the open form.
TEST_F(SeriesEditorTest, ShapeRoundRectangleOnlyForAFlatRectangle) {
  struct Case {
    TChartShapeStyle Style;
    bool View3D;
    bool Enabled;
  };
  auto* shape = Add<TChartShape>();
  // The first two rows differ only in 3D and the others only in style from the first, so each
  // failure points to one condition. A cube is refused even on a flat chart.
  for (const Case& c : {Case{chasRectangle, false, true}, Case{chasRectangle, true, false},
                        Case{chasCircle, false, false}, Case{chasCube, false, false}}) {
    SCOPED_TRACE(std::to_string(c.Style) + (c.View3D ? " 3D" : " 2D"));
    shape->SetStyle(c.Style);
    // Set before Open, because the enabling is worked out for the chart as it is when the form
    // appears.
    Chart->SetView3D(c.View3D);
    TCustomForm* f = Open(shape);
    EXPECT_EQ(Find<TControl>(f, "CBRound")->Enabled(), c.Enabled);
    delete f;
  }
  // States the flat chart again so that the part below does not depend on how the table's last row
  // left it.
  Chart->SetView3D(false);
  shape->SetStyle(chasCircle);
  TCustomForm* f = Open(shape);
  auto* style = Find<TComboBox>(f, "CBStyle");
  // The box must follow at once, without reopening the form.
  style->UserSelected(chasRectangle);
  EXPECT_TRUE(Find<TControl>(f, "CBRound")->Enabled());
  style->UserSelected(chasDiamond);
  EXPECT_FALSE(Find<TControl>(f, "CBRound")->Enabled());
}

TEST_F(SeriesEditorTest, ShapeCornerTextsThatAreNoNumberChangeNothing) {
  auto* shape = Add<TChartShape>();
  // A value other than 0, so that a refused text which wrote 0 would be noticed.
  shape->SetX0(5);
  TCustomForm* f = Open(shape);
  auto* left = Find<TEdit>(f, "SEX0");
  // Stands ready to catch message boxes before any key is typed; the count at the end must still
  // be 0.
  TDialogResponder dialogs;
  // Typed key by key: every text on the way is tried.
  struct Case {
    const char* Typed;
    double X0;
  };
  // The rows build on each other, so their order matters. "-" is refused and leaves 5. "12x"
  // passes through 1 and 12 and then keeps 12 when the x is refused, and the blank in the last row
  // leaves that same 12.
  for (const Case& c :
       {Case{"", 5}, Case{"-", 5}, Case{"abc", 5}, Case{"-1.5", -1.5}, Case{"12x", 12}, Case{" ", 12}}) {
    SCOPED_TRACE(c.Typed);
    Type(left, c.Typed);
    EXPECT_EQ(shape->X0(), c.X0);
  }
  // These boxes refuse a bad text silently, in contrast to the strict number boxes tested further
  // down, which raise an error.
  EXPECT_EQ(dialogs.Count(), 0u);

  // The corners of a shape that does not hold its two points are not shown.
  auto* odd = Add<TChartShape>();
  // A shape starts with two points, its corners. One more makes three, and then the boxes stay
  // empty.
  odd->AddXYPoint(50, 50);
  TCustomForm* g = Open(odd);
  EXPECT_EQ(Find<TEdit>(g, "SEX0")->Text(), "");
  // Opening the form must not put the points in order either: all three are still there.
  EXPECT_EQ(odd->Count(), 3);
}

// The font editor sits inside the "TabFont" sheet and works on the shape's own font object, not on
// a copy, so a change there reaches the shape without any further step.
TEST_F(SeriesEditorTest, ShapeTextTabEditsTheShapeFont) {
  auto* shape = Add<TChartShape>();
  auto* f = dynamic_cast<TChartShapeEditor*>(Open(shape));
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->FontEditor(), nullptr);
  EXPECT_EQ(f->FontEditor()->Font(), shape->Font());
  EXPECT_EQ(f->FontEditor()->Parent(), Find<TTabSheet>(f, "TabFont"));
  EXPECT_EQ(Find<TTabSheet>(f, "TabFont")->Caption(), "Text");
  // The search starts at the embedded font editor, not at the whole form, so that the box found is
  // the one belonging to the font editor.
  Find<TEdit>(f->FontEditor(), "Edit2")->SetText("3");
  EXPECT_EQ(shape->Font()->InterCharSize(), 3);
}

TEST_F(SeriesEditorTest, DonutHoleWrapsAndThePieEditorIsATab) {
  auto* donut = Add<TDonutSeries>();
  // 95 is one step of 5 below the end: the first press gives 100, the second wraps round to 0
  // instead of stopping at 100.
  donut->SetDonutPercent(95);
  auto* f = dynamic_cast<TDonutSeriesEditor*>(Open(donut));
  ASSERT_NE(f, nullptr);
  auto* ud = Find<TUpDown>(f, "UDDonut");
  EXPECT_EQ(ud->Position(), 95);
  ud->Press(btNext);
  EXPECT_EQ(donut->DonutPercent(), 100);
  ud->Press(btNext);
  EXPECT_EQ(donut->DonutPercent(), 0);
  // Outside a series page the pie editor is made for the donut, not shown.
  TPieSeriesEditor* pie = f->PieTab();
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(pie->Caption(), "Donut");
  // An editor gets its series through Tag, which holds the pointer as a number; here it must be
  // the donut, so that the pie editor changes the donut itself.
  EXPECT_EQ(reinterpret_cast<TObject*>(pie->Tag()), donut);
  // Showing again runs the form's show handling a second time. The same pointer afterwards proves
  // that the tab is reused and not built anew.
  f->Hide();
  f->Show();
  EXPECT_EQ(f->PieTab(), pie);  // made once
  delete f;
}

// The gantt form makes a second form, a pointer editor, for the gantt's pointer. It keeps the bar
// height box to itself, so the tab must not offer sizes again.
TEST_F(SeriesEditorTest, GanttPointerTabWithoutSizes) {
  auto* gantt = Add<TGanttSeries>();
  auto* f = dynamic_cast<TGanttSeriesEditor*>(Open(gantt));
  ASSERT_NE(f, nullptr);
  TSeriesPointerEditor* tab = f->PointerTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->Caption(), "Gantt");
  tab->Show();
  EXPECT_EQ(tab->Pointer(), gantt->Pointer());
  // All four are checked, the boxes and their up-downs, because hiding a box does not by itself
  // hide the separate control beside it.
  for (const char* name : {"SEPointHorizSize", "UDPointHorizSize", "SEPointVertSize", "UDPointVertSize"})
    EXPECT_FALSE(Find<TControl>(tab, name)->Visible()) << name;
  f->Hide();
  f->Show();
  EXPECT_EQ(f->PointerTab(), tab);
  delete f;
}

TEST_F(SeriesEditorTest, ConePercentStepsByFive) {
  auto* pipe = Add<TVolumePipeSeries>();
  pipe->SetConePercent(40);
  TCustomForm* f = Open(pipe);
  // The up-down must take over what is typed in the box: from 0 one press gives 5. Had it kept the
  // 40 it was opened with, the result would be 45.
  Find<TEdit>(f, "Edit2")->SetText("0");
  // The up-down steps by 5.
  Find<TUpDown>(f, "UpDown1")->Press(btNext);
  EXPECT_EQ(pipe->ConePercent(), 5);
}

// The number boxes of the series editors (the pie's other-slice value, a map
// shape's Z, a contour level, the volume pipe's cone percent) are read
// strictly at every change, not first when the box is left: a text that is
// no number raises the conversion error at once and changes nothing.
TEST_F(SeriesEditorTest, TypedNumbersRaiseTheConversionErrorAsSoonAsTheyAreTyped) {
  // Four editors are open at once, each on a value of 4, so that one loop can check them all
  // against the same starting number.
  auto* pie = Add<TPieSeries>();
  pie->OtherSlice()->SetValue(4);
  auto* pieForm = Open<TPieSeriesEditor>(pie);
  Find<TComboBox>(pieForm, "CBOther")->UserSelected(poBelowValue);
  auto* map = Add<TMapSeries>();
  map->Shapes()->AddPolygon()->SetZ(4);
  auto* mapForm = Open<TMapSeriesEditor>(map);
  auto* contour = Add<TContourSeries>();
  // With automatic levels off, level 0 is the one added by hand on the next line, with the value
  // 4.
  contour->SetAutomaticLevels(false);
  contour->Levels()->AddLevel(clRed, 4);
  auto* contourForm = Open<TContourSeriesEditor>(contour);
  auto* pipe = Add<TVolumePipeSeries>();
  pipe->SetConePercent(4);
  TCustomForm* pipeForm = Open(pipe);

  // One number box and the property behind it. Value is a function so that it reads the live
  // object at each check; it captures the series by reference, and those outlive the table.
  struct Case {
    const char* Name;
    TEdit* Edit;
    std::function<double()> Value;
    bool EmptyRaises;    // the pie leaves an empty box alone
    const char* Number;  // a text the box reads, and its value
    double Read;
  };
  const Case cases[] = {
      {"pie other slice", Find<TEdit>(pieForm, "EOtherValue"), [&] { return pie->OtherSlice()->Value(); }, false,
       "-2.5", -2.5},
      {"map shape Z", Find<TEdit>(mapForm, "EditZ"), [&] { return map->Shapes()->Polygon(0)->Z(); }, true, "-2.5",
       -2.5},
      {"contour level", Find<TEdit>(contourForm, "EValue"), [&] { return contour->Levels()->GetLevel(0)->UpToValue(); },
       true, "-2.5", -2.5},
      // An integer: a fraction is no number here.
      {"volume pipe cone percent", Find<TEdit>(pipeForm, "Edit2"), [&] { return pipe->ConePercent(); }, true, "55", 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(c.Value(), 4);
    // None of these is a number to the box, and "4,5" shows that a comma is not taken as the
    // decimal point. The last text depends on the row: the volume pipe, recognised by its Read of
    // 55, gets a fraction because it takes whole numbers only. Another row reading 55 would get
    // the fraction too.
    for (const char* text : {"-", "1.2.3", "4,5", c.Read == 55 ? "2.5" : "x"}) {
      SCOPED_TRACE(text);
      // SetText is called straight from the test, so the error comes through to it. It must leave
      // the property untouched, which the next line checks.
      EXPECT_THROW(c.Edit->SetText(text), EConvertError);
      EXPECT_EQ(c.Value(), 4);
    }
    // The volume pipe, map and contour boxes raise for the empty text as well, while the pie
    // accepts it without an error. In both cases the value stays 4.
    if (c.EmptyRaises) EXPECT_THROW(c.Edit->SetText(""), EConvertError);
    else EXPECT_NO_THROW(c.Edit->SetText(""));
    EXPECT_EQ(c.Value(), 4);
    EXPECT_NO_THROW(c.Edit->SetText(c.Number));
    EXPECT_EQ(c.Value(), c.Read);
    // Typed, the error reaches the user as a message at the key press; the
    // value stays, and leaving the box reports nothing more.
    TDialogResponder dialogs;
    c.Edit->SetFocus();
    // The key is added to the number already in the box, giving "-2.5x" or "55x". The message must
    // quote that whole text, not just the key.
    guitest::TypeText(c.Edit, "x");
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_TRUE(dialogs.Saw("\"" + std::string(c.Number) + "x\" in ")) << dialogs.Last().Text;
    // Leaving the box is imitated by calling its exit handler, if it has one. The count must stay
    // at 1: the same bad text is not reported twice.
    if (c.Edit->OnExit) c.Edit->OnExit(c.Edit);
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(c.Value(), c.Read);
  }
}

TEST_F(SeriesEditorTest, PipeBrushBackClear) {
  auto* pipe = Add<TVolumePipeSeries>();
  // A colour other than clNone, so that opening the form with the box unticked can be seen to
  // leave it alone.
  pipe->Brush()->SetColor(clYellow);
  TCustomForm* f = Open(pipe);
  auto* clear = Find<TCheckBox>(f, "CheckBox1");
  EXPECT_EQ(pipe->Brush()->Color(), clYellow);
  clear->SetChecked(true);
  EXPECT_EQ(pipe->Brush()->Color(), clNone);
  // Puts a colour back by hand, to tell "unticking does nothing" from "unticking leaves clNone".
  pipe->Brush()->SetColor(clBlue);
  clear->SetChecked(false);  // unticking changes nothing
  EXPECT_EQ(pipe->Brush()->Color(), clBlue);
  // With the box ticked, the pattern dialog's colour gives way to none.
  clear->SetChecked(true);
  // Stands in for a colour picked in the pattern dialog: the dialog is only answered with OK, and
  // the form must clear the colour once it has closed, because the box is still ticked.
  pipe->Brush()->SetColor(clBlue);
  guitest::TModalResponder modal;
  modal.Answer(mrOk);
  Find<TButton>(f, "Button1")->Click();
  EXPECT_EQ(modal.Count(), 1);
  EXPECT_EQ(pipe->Brush()->Color(), clNone);
}

}  // namespace

namespace {

// The editors as the series page hosts them: the series' own in "Format",
// and the tabs they add beside the page's.
class HostedSeriesEditorTest : public SeriesEditorTest {};

TEST_F(HostedSeriesEditorTest, EveryEditorSitsInFormatWithItsTabs) {
  // Extra names the tabs that the editor must add beside the page's own. An empty list checks
  // nothing about tabs; it does not claim that there are none.
  struct Case {
    TClass Series;
    const char* Editor;
    std::vector<std::string> Extra;
  };
  // The editor's class name does not always follow the series' name: the bezier series uses the
  // general TCustomSeriesEditor and adds a "Point" tab. The donut adds two tabs.
  const Case cases[] = {
      {&TBubbleSeries::StaticClass(), "TBubbleSeriesEditor", {}},
      {&TArrowSeries::StaticClass(), "TArrowSeriesEditor", {}},
      {&TGanttSeries::StaticClass(), "TGanttSeriesEditor", {"Gantt"}},
      {&TChartShape::StaticClass(), "TChartShapeEditor", {}},
      {&TFunnelSeries::StaticClass(), "TFunnelSeriesEditor", {}},
      {&TPyramidSeries::StaticClass(), "TPyramidSeriesEditor", {}},
      {&TDonutSeries::StaticClass(), "TDonutSeriesEditor", {"Donut", "Circled"}},
      {&TVolumePipeSeries::StaticClass(), "TVolumePipeSeriesEditor", {}},
      {&TBezierSeries::StaticClass(), "TCustomSeriesEditor", {"Point"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Series->Name());
    TChartSeries* s = Add(c.Series);
    OpenPage(s);
    // Has to end the test if it is null, since the class name is read from it next.
    ASSERT_NE(Page->SeriesEditorForm(), nullptr);
    EXPECT_EQ(Page->SeriesEditorForm()->ClassName(), c.Editor);
    EXPECT_TRUE(Page->TheTabSheet->TabVisible());
    const std::vector<std::string> before = Tabs();
    // A count of exactly 1, so that a missing tab and a doubled one both fail.
    for (const std::string& extra : c.Extra) EXPECT_EQ(std::count(before.begin(), before.end(), extra), 1) << extra;
    // Showing the page again adds no second tab.
    Page->Hide();
    Page->Show();
    // Compares the full list, so a changed order fails as well as an added or lost tab.
    EXPECT_EQ(Tabs(), before);
    // The page is closed before the series goes, since it still shows that series and its editor.
    ClosePage();
    delete s;
  }
}

// Follows the donut's added tab through its life: it edits the donut while that is the page's
// series and disappears when another is chosen.
TEST_F(HostedSeriesEditorTest, DonutTabEditsTheDonutAsAPie) {
  auto* donut = Add<TDonutSeries>();
  OpenPage(donut);
  auto* pie = TabForm<TPieSeriesEditor>("Donut");
  ASSERT_NE(pie, nullptr);
  // Typed key by key, so the donut passes through the value of "2" before it reaches 20.
  Type(Find<TEdit>(pie, "SEExpBig"), "20");
  EXPECT_EQ(donut->ExplodeBiggest(), 20);
  // Choosing another series drops the tab with its form.
  auto* other = Add<TPyramidSeries>();
  // Assigning the series comes first; the page takes it over in SelectCurrentSeries. The tab's
  // form goes with its tab, so pie must not be used after that call.
  Page->CurrentSeries = other;
  Page->SelectCurrentSeries();
  const std::vector<std::string> tabs = Tabs();
  EXPECT_EQ(std::find(tabs.begin(), tabs.end(), "Donut"), tabs.end());
  EXPECT_EQ(Page->SeriesEditorForm()->ClassName(), "TPyramidSeriesEditor");
}

}  // namespace
