// The editor forms of the chart core's axis tools, series tools and
// annotation tools, and of the extra legend: found by the class name the
// tool answers and embedded as the tools page embeds them, with the tool in
// Tag. A change in a control reaches the tool; controls are enabled as the
// tool's state allows; every registered tool type opens its editor.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "chart/core/chart.h"
#include "chart/core/editor_controls.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/export_print/file_filters.h"
#include "chart/editor/gallery/tools_gallery.h"
#include "chart/editor/pages/legend_page.h"
#include "chart/extra/registration.h"
#include "chart/extra/tool_editors/image_tool_editor.h"
#include "chart/extra/tools/extra_legend_tool.h"
#include "chart/extra/tools/gantt_tool.h"
#include "chart/extra/tools/grid_transpose_tool.h"
#include "chart/extra/tools/legend_scroll_bar_tool.h"
#include "chart/extra/tools/lighting_tool.h"
#include "chart/extra/tools/page_number_tool.h"
#include "chart/extra/tools/pie_tool.h"
#include "chart/extra/tools/selector_tool.h"
#include "chart/extra/tools/series_band_tool.h"
#include "chart/series/data_table_tool.h"
#include "chart/series/line_series.h"
#include "chart/series/surface_nearest_tool.h"
#include "chart/series/tools.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/graphicctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/richedit.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

using editorhost::Find;

namespace {

// Host, Chart, AddTool and Open come from the base fixture. A form returned by Open belongs to the
// test that asked for it, which deletes it before it opens another or ends.
class AxisSeriesEditorTest : public editorhost::TEditorHostTest {
protected:
  AxisSeriesEditorTest()
      : TEditorHostTest({.Form = {20, 20, 900, 520}, .Sheet = {300, 0, 560, 360}, .ChartName = "Chart1"}) {}
  // The tool types have to be registered for AddTool to be given their classes and for the last
  // test to find them in ToolTypeRegistry().
  void RegisterTypes() override { RegisterExtraToolTypes(); }

  // The line is owned by Host and joins Chart at once, so the returned pointer is only borrowed.
  // Its five points are (0,0), (1,2), (2,4), (3,6) and (4,8).
  TLineSeries* AddLine(const std::string& Title) {
    auto* s = new TLineSeries(Host.get());
    s->SetParentChart(Chart);
    s->SetTitle(Title);
    for (int i = 0; i < 5; ++i) s->AddXYPoint(i, i * 2.0);
    return s;
  }
};

// One tool, the changes made through its editor, and what they must do.
struct TEditCase {
  // Shown through SCOPED_TRACE, so a failed check in the shared loop says which case it came from.
  const char* Name;
  TClass Class;
  // Works through the form's controls alone and gets no tool, so whatever Check finds on the tool
  // must have come through the editor.
  std::function<void(TCustomForm* Form, TChart* Chart)> Edit;
  // Runs while the form is still open but does not receive it. A check on a control therefore has
  // to sit in Edit.
  std::function<void(TGrafCustomTool* Tool, TChart* Chart)> Check;
};

// Uses EXPECT_NE because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns a pointer.
template <class T>
T* AxisserieseditorsAs(TGrafCustomTool* Tool) {
  auto* t = dynamic_cast<T*>(Tool);
  EXPECT_NE(t, nullptr);
  return t;
}

// Index is the position in the combo's list, from 0. UserSelected stands for a choice made by the
// user, so the editor reacts to it and passes the change on to the tool.
void Pick(TCustomForm* F, const char* Combo, int Index) { Find<TComboBox>(F, Combo)->UserSelected(Index); }
// The text is replaced in one go, not key by key, so "1.5" does not pass through "1" and "1." on
// its way.
void AxisserieseditorsType(TCustomForm* F, const char* Edit, const std::string& Text) {
  Find<TEdit>(F, Edit)->SetText(Text);
}
void Tick(TCustomForm* F, const char* Box, bool On) { Find<TCheckBox>(F, Box)->SetChecked(On); }

// The cases share one chart, and the tools of earlier cases are not removed between them. The
// numbers given to Pick are list positions, which need not equal the values of the enum behind the
// combo.
const TEditCase kEditCases[] = {
    {"axis scroll: the axis", &TAxisScrollTool::StaticClass(), [](TCustomForm* f, TChart*) { Pick(f, "CBAxis", 3); },
     [](TGrafCustomTool* t, TChart* c) {
       // The axis combo lists left, right, top and bottom at 0 to 3, with the custom axes from 4
       // on. Entry 3 is thus the bottom axis.
       EXPECT_EQ(AxisserieseditorsAs<TAxisScrollTool>(t)->Axis(), c->BottomAxis());
     }},
    {"grid band: second band's transparency", &TGridBandTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       Pick(f, "CBAxis", 1);
       auto* tabs = Find<TTabControl>(f, "TabControl1");
       tabs->SetTabIndex(1);
       // OnChange is called by hand so that the editor turns to the second band whether or not
       // SetTabIndex raises the event. Edit1 serves both bands, so this has to come before the
       // typing.
       tabs->OnChange(tabs);
       AxisserieseditorsType(f, "Edit1", "40");
     },
     [](TGrafCustomTool* t, TChart* c) {
       auto* g = AxisserieseditorsAs<TGridBandTool>(t);
       EXPECT_EQ(g->Axis(), c->RightAxis());
       EXPECT_EQ(g->Band2()->Transparency(), 40);
       // Shows that the 40 went to the band of the chosen tab alone. An edit that still pointed at
       // the first tab would put it here.
       EXPECT_EQ(g->Band1()->Transparency(), 0);
     }},
    {"axis arrow: every box", &TAxisArrowTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       AxisserieseditorsType(f, "ELength", "30");
       Pick(f, "CBPos", 0);
       AxisserieseditorsType(f, "Edit1", "25");
       Tick(f, "CBInv", true);
       AxisserieseditorsType(f, "ESize", "70");
       AxisserieseditorsType(f, "EWidth", "12");
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* a = AxisserieseditorsAs<TAxisArrowTool>(t);
       EXPECT_EQ(a->Length(), 30);
       EXPECT_EQ(a->Position(), aaStart);
       EXPECT_EQ(a->ScrollPercent(), 25);
       EXPECT_TRUE(a->ScrollInverted());
       EXPECT_EQ(a->SizePercent(), 70);
       EXPECT_EQ(a->HeadWidth(), 12);
     }},
    {"colour band: values, drag, order, cursor", &TColorBandTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       AxisserieseditorsType(f, "EStart", "1.5");
       AxisserieseditorsType(f, "EEnd", "4");
       AxisserieseditorsType(f, "EEnd", "4x");  // not a number: the value stays
       Tick(f, "CBStart", false);
       Tick(f, "CBEnd", true);
       AxisserieseditorsType(f, "ETrans", "30");
       Tick(f, "CBDrawBehind", false);
       Tick(f, "CBBeforeAxes", true);
       auto* cursor = Find<TComboBox>(f, "CBCursor");
       // The entry is looked up by its text, so the case does not depend on where the list places
       // that cursor.
       cursor->UserSelected(cursor->Items()->IndexOf("Cross"));
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* b = AxisserieseditorsAs<TColorBandTool>(t);
       EXPECT_EQ(b->StartValue(), 1.5);
       EXPECT_EQ(b->EndValue(), 4);
       EXPECT_FALSE(b->ResizeStart());
       EXPECT_TRUE(b->ResizeEnd());
       EXPECT_EQ(b->Transparency(), 30);
       EXPECT_FALSE(b->DrawBehind());
       EXPECT_TRUE(b->DrawBehindAxes());
       EXPECT_EQ(b->Cursor(), crCross);
     }},
    {"colour line: value, style and options", &TColorLineTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       AxisserieseditorsType(f, "EValue", "2.5");
       // Text that is no number must leave 2.5 in place. An editor that fell back to 0 for bad
       // input would fail the check on Value().
       AxisserieseditorsType(f, "EValue", "abc");
       Tick(f, "CBAllowDrag", false);
       Tick(f, "CBDragRepaint", true);
       Tick(f, "CBNoLimitDrag", true);
       Tick(f, "CBDrawBehind", true);
       Tick(f, "CBDraw3D", false);
       Pick(f, "CBStyle", 3);
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* l = AxisserieseditorsAs<TColorLineTool>(t);
       EXPECT_EQ(l->Value(), 2.5);
       EXPECT_FALSE(l->AllowDrag());
       EXPECT_TRUE(l->DragRepaint());
       EXPECT_TRUE(l->NoLimitDrag());
       EXPECT_TRUE(l->DrawBehind());
       EXPECT_FALSE(l->Draw3D());
       EXPECT_EQ(l->Style(), clMinimum);
     }},
    {"cursor: series, style, snapping, tolerance", &TCursorTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       // Entry 0 stands for no series, so entry 1 is SeriesAt(0). It is picked first because
       // CBSnap and CBZ are disabled while the cursor has no series.
       Pick(f, "CBSeries", 1);
       Pick(f, "CBStyle", 1);
       Tick(f, "CBSnap", true);
       Tick(f, "CBFollow", true);
       Tick(f, "CBZ", true);
       AxisserieseditorsType(f, "EPixels", "9");
     },
     [](TGrafCustomTool* t, TChart* c) {
       auto* k = AxisserieseditorsAs<TCursorTool>(t);
       EXPECT_EQ(k->Series(), c->SeriesAt(0));
       EXPECT_EQ(k->Style(), cssVertical);
       EXPECT_TRUE(k->Snap());
       EXPECT_TRUE(k->FollowMouse());
       EXPECT_TRUE(k->UseSeriesZ());
       EXPECT_EQ(k->ClickTolerance(), 9);
     }},
    {"nearest point: size, style, repaint", &TNearestTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       AxisserieseditorsType(f, "Edit1", "33");
       Pick(f, "CBStyle", 2);
       Tick(f, "CBFull", false);
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* n = AxisserieseditorsAs<TNearestTool>(t);
       EXPECT_EQ(n->Size(), 33);
       EXPECT_EQ(n->Style(), hsRectangle);
       EXPECT_FALSE(n->FullRepaint());
     }},
    {"marks tip: style and mouse action", &TMarksTipTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       Pick(f, "CBMarkStyle", 9);
       Find<TRadioGroup>(f, "RGMouseAction")->SetItemIndex(1);
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* m = AxisserieseditorsAs<TMarksTipTool>(t);
       EXPECT_EQ(m->Style(), smsXY);
       EXPECT_EQ(m->MouseAction(), mtmClick);
     }},
    {"draw line: button, permissions, tolerance", &TDrawLineTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       // In this combo the middle button is entry 2, while in the rotate tool's combo it is entry
       // 1. The two lists cannot share one index.
       Pick(f, "CBButton", 2);
       Tick(f, "CBEnable", false);
       Tick(f, "CBSelect", false);
       Tick(f, "CBSelectNew", false);
       AxisserieseditorsType(f, "EPixels", "6");
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* d = AxisserieseditorsAs<TDrawLineTool>(t);
       EXPECT_EQ(d->Button(), mbMiddle);
       EXPECT_FALSE(d->EnableDraw());
       EXPECT_FALSE(d->EnableSelect());
       EXPECT_FALSE(d->SelectNewLines());
       EXPECT_EQ(d->ClickTolerance(), 6);
     }},
    {"rotate: \"Middle\" is the middle button", &TRotateTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       Tick(f, "CBInverted", true);
       Pick(f, "CBStyle", 2);
       Pick(f, "CBButton", 1);
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* r = AxisserieseditorsAs<TRotateTool>(t);
       EXPECT_TRUE(r->Inverted());
       EXPECT_EQ(r->Style(), rsElevation);
       EXPECT_EQ(r->Button(), mbMiddle);
       // The combo index was 1 but the enum value is 2, so the editor has to map the entry to a
       // button. A plain cast of the index would choose another one.
       EXPECT_EQ(static_cast<int>(r->Button()), 2);
     }},
    {"series animation: steps, start, loop", &TSeriesAnimationTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       Find<TScrollBar>(f, "SBSteps")->SetPosition(50);
       // Unticked before the start value is typed, since EStart is disabled while the animation
       // starts at the minimum.
       Tick(f, "CBStartMin", false);
       AxisserieseditorsType(f, "EStart", "3.5");
       AxisserieseditorsType(f, "EStart", "3.5q");
       AxisserieseditorsType(f, "Edit1", "4");
       Pick(f, "ComboFlat1", 2);
       // The label repeats the scroll bar's position. It is read here because Check has no access
       // to the form.
       EXPECT_EQ(Find<TLabel>(f, "Label3")->Caption(), "50");
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* a = AxisserieseditorsAs<TSeriesAnimationTool>(t);
       EXPECT_EQ(a->Steps(), 50);
       EXPECT_FALSE(a->StartAtMin());
       EXPECT_EQ(a->StartValue(), 3.5);
       EXPECT_EQ(a->DrawEvery(), 4);
       EXPECT_EQ(a->Loop(), salCircular);
     }},
    {"annotation: text, alignment, callout", &TAnnotationTool::StaticClass(),
     [](TCustomForm* f, TChart*) {
       Find<TMemo>(f, "MemoText")->SetText("first\r\nsecond");
       Pick(f, "CBTextAlign", 1);
       AxisserieseditorsType(f, "EX", "40");
       AxisserieseditorsType(f, "EY", "7");
       AxisserieseditorsType(f, "EX", "4O");  // a letter O: the X position stays
       AxisserieseditorsType(f, "EArrowDist", "12");
       Pick(f, "CBHead", 2);
       AxisserieseditorsType(f, "Edit1", "5");
     },
     [](TGrafCustomTool* t, TChart*) {
       auto* a = AxisserieseditorsAs<TAnnotationTool>(t);
       // The memo separates lines with CR LF, while the tool keeps a single CR, so the editor has
       // to convert the text on its way in.
       EXPECT_EQ(a->Text(), "first\rsecond");
       EXPECT_EQ(a->TextAlignment(), taCenter);
       // Had the editor taken the leading digit of "4O", this would be 4. It stays at 40, from the
       // last valid text.
       EXPECT_EQ(a->Callout()->XPosition(), 40);
       EXPECT_EQ(a->Callout()->YPosition(), 7);
       EXPECT_EQ(a->Callout()->Distance(), 12);
       EXPECT_EQ(a->Callout()->ArrowHead(), ahSolid);
       EXPECT_EQ(a->Callout()->ArrowHeadSize(), 5);
     }},
    {"page number through the annotation editor", &TPageNumTool::StaticClass(),
     [](TCustomForm* f, TChart*) { Pick(f, "CBPos", 3); },
     [](TGrafCustomTool* t, TChart*) {
       // The page number tool opens the annotation editor and passes the cast to TAnnotationTool,
       // so its position is read through that class.
       EXPECT_EQ(AxisserieseditorsAs<TAnnotationTool>(t)->Position(), ppRightBottom);
     }},
    {"extra legend: the series", &TExtraLegendTool::StaticClass(),
     [](TCustomForm* f, TChart*) { Pick(f, "CBSeries", 1); },
     [](TGrafCustomTool* t, TChart* c) {
       EXPECT_EQ(AxisserieseditorsAs<TExtraLegendTool>(t)->Series(), c->SeriesAt(0));
     }},
};

// The line is added first so that entry 1 of the series combos exists for the cases that pick it.
// A failed ASSERT ends the whole table, while a failed EXPECT lets the later cases run.
TEST_F(AxisSeriesEditorTest, AChangeThroughEachEditorReachesTheTool) {
  AddLine("Line");
  for (const TEditCase& c : kEditCases) {
    SCOPED_TRACE(c.Name);
    TGrafCustomTool* tool = AddTool(c.Class);
    ASSERT_NE(tool, nullptr);
    TCustomForm* f = Open(tool);
    ASSERT_NE(f, nullptr);
    c.Edit(f, Chart);
    c.Check(tool, Chart);
    delete f;
  }
}

// Filling the controls on opening could set off the same change handlers as typing does. The tools
// are given distinct values beforehand, and the test checks that the controls show them and that
// values read again on the tool are unchanged.
TEST_F(AxisSeriesEditorTest, EditorsLoadWithoutWritingBack) {
  AddLine("Line");
  auto* band = AddTool<TColorBandTool>();
  band->SetAxis(Chart->LeftAxis());
  band->SetStartValue(0.25);
  band->SetEndValue(3);
  band->SetTransparency(20);
  auto* line = AddTool<TColorLineTool>();
  line->SetAxis(Chart->TopAxis());
  line->SetValue(7.5);
  auto* arrow = AddTool<TAxisArrowTool>();
  arrow->SetAxis(Chart->BottomAxis());
  arrow->SetLength(33);
  auto* note = AddTool<TAnnotationTool>();
  note->SetText("a\rb");
  note->SetTextAlignment(taRightJustify);

  TCustomForm* f = Open(band);
  EXPECT_EQ(Find<TComboBox>(f, "CBAxis")->ItemIndex(), 0);
  EXPECT_EQ(Find<TEdit>(f, "EStart")->Text(), "0.25");
  EXPECT_EQ(Find<TEdit>(f, "ETrans")->Text(), "20");
  // The button must hold the tool's own pen, compared by address, so that a change made through it
  // lands on the tool and not on a copy.
  EXPECT_EQ(Find<TButtonPen>(f, "BStart")->LinkedPen(), band->StartLinePen());
  EXPECT_EQ(band->StartValue(), 0.25);
  EXPECT_EQ(band->Transparency(), 20);
  delete f;
  f = Open(line);
  EXPECT_EQ(Find<TComboBox>(f, "CBAxis")->ItemIndex(), 2);
  EXPECT_EQ(Find<TEdit>(f, "EValue")->Text(), "7.5");
  EXPECT_EQ(line->Value(), 7.5);
  delete f;
  f = Open(arrow);
  EXPECT_EQ(Find<TComboBox>(f, "CBAxis")->ItemIndex(), 3);
  EXPECT_EQ(Find<TEdit>(f, "ELength")->Text(), "33");
  // The position was not set above, so this is the value a new arrow tool starts with. The combo
  // lists the positions in the order of the enum.
  EXPECT_EQ(Find<TComboBox>(f, "CBPos")->ItemIndex(), static_cast<int>(aaBoth));
  delete f;
  f = Open(note);
  // The alignment combo has centre at 1, as the table case for the annotation picks it, and right
  // at 2.
  EXPECT_EQ(Find<TComboBox>(f, "CBTextAlign")->ItemIndex(), 2);
  EXPECT_EQ(note->Text(), "a\rb");
  auto* pages = Find<TPageControl>(f, "PageControl1");
  ASSERT_GT(pages->PageCount(), 4);  // the box's own pages follow "Callout"
  EXPECT_EQ(pages->Pages(3)->Caption(), "Callout");
  EXPECT_EQ(pages->ActivePage()->Caption(), "Options");
  delete f;
}

TEST_F(AxisSeriesEditorTest, AxisComboOffersTheCustomAxesAndCanClearTheAxis) {
  auto* a1 = new TChartAxis(Chart->CustomAxes());
  auto* a2 = new TChartAxis(Chart->CustomAxes());
  // The list holds six axes of the chart itself followed by the two custom ones, at 6 and 7. The
  // combo offers four of those six, so custom axes start at entry 4 there: entry 4 is list index
  // 6, and entry 5 is index 7.
  ASSERT_EQ(Chart->AxesList()->Count(), 8);
  ASSERT_EQ(Chart->AxesList()->AxisAt(6), a1);
  auto* tool = AddTool<TColorLineTool>();
  TCustomForm* f = Open(tool);
  auto* combo = Find<TComboBox>(f, "CBAxis");
  ASSERT_EQ(combo->Items()->Count(), 6);
  // Custom axes are numbered from 0 in the captions, so the second one, a2, reads "Custom 1".
  EXPECT_EQ(combo->Items()->Strings(5), "Custom 1");
  combo->UserSelected(4);
  EXPECT_EQ(tool->Axis(), a1);
  combo->UserSelected(5);
  EXPECT_EQ(tool->Axis(), a2);
  delete f;
  // A second form has to work out its selection from the tool. The combo is looked up again
  // because the old one went with the deleted form.
  f = Open(tool);
  combo = Find<TComboBox>(f, "CBAxis");
  EXPECT_EQ(combo->ItemIndex(), 5);  // loaded back from the axis list
  // An index of -1 means no entry is chosen, and the tool must then drop its axis and not keep the
  // last one.
  combo->UserSelected(-1);
  EXPECT_EQ(tool->Axis(), nullptr);
  delete f;
}

TEST_F(AxisSeriesEditorTest, ControlsAreEnabledAsTheToolAllows) {
  // The border button shows only for tools that publish a pen.
  TCustomForm* f = Open(AddTool<TAxisScrollTool>());
  EXPECT_FALSE(Find<TButtonPen>(f, "BPen")->Visible());
  delete f;
  auto* arrow = AddTool<TAxisArrowTool>();
  f = Open(arrow);
  EXPECT_TRUE(Find<TButtonPen>(f, "BPen")->Visible());
  EXPECT_EQ(Find<TButtonPen>(f, "BPen")->LinkedPen(), arrow->Pen());
  delete f;
  f = Open(AddTool<TGridBandTool>());
  EXPECT_FALSE(Find<TButtonPen>(f, "BPen")->Visible());
  delete f;

  // A colour line kept at the axis centre has no value of its own to type.
  auto* line = AddTool<TColorLineTool>();
  // Set before the editor opens, so the first check covers the state worked out on loading. The
  // choice in the combo further down covers the update while the form is open.
  line->SetStyle(clCenter);
  f = Open(line);
  auto* value = Find<TEdit>(f, "EValue");
  EXPECT_FALSE(value->Enabled());
  Find<TComboBox>(f, "CBStyle")->UserSelected(0);
  EXPECT_TRUE(value->Enabled());
  EXPECT_EQ(line->Style(), clCustom);
  delete f;

  // The cursor snaps (and uses the series' Z) only with a series.
  TLineSeries* s = AddLine("Line");
  auto* cursor = AddTool<TCursorTool>();
  f = Open(cursor);
  auto* snap = Find<TCheckBox>(f, "CBSnap");
  auto* z = Find<TCheckBox>(f, "CBZ");
  // The chart already has a series here, but the cursor has not been given one. What counts is the
  // tool's own link.
  EXPECT_FALSE(snap->Enabled());
  EXPECT_FALSE(z->Enabled());
  Find<TComboBox>(f, "CBSeries")->UserSelected(1);
  EXPECT_TRUE(snap->Enabled());
  EXPECT_TRUE(z->Enabled());
  Find<TComboBox>(f, "CBSeries")->UserSelected(0);
  EXPECT_FALSE(z->Enabled());
  delete f;

  // The animation runs only with a series; its start value only when it
  // does not start at the minimum.
  auto* anim = AddTool<TSeriesAnimationTool>();
  f = Open(anim);
  auto* run = Find<TButton>(f, "Button1");
  EXPECT_FALSE(run->Enabled());
  // Disabled for another reason than the button: a new animation starts at the minimum. Choosing a
  // series is enough for the button, while this box waits for CBStartMin to be unticked.
  EXPECT_FALSE(Find<TEdit>(f, "EStart")->Enabled());
  Find<TComboBox>(f, "CBSeries")->UserSelected(1);
  EXPECT_EQ(anim->Series(), s);
  EXPECT_TRUE(run->Enabled());
  Find<TCheckBox>(f, "CBStartMin")->SetChecked(false);
  EXPECT_TRUE(Find<TEdit>(f, "EStart")->Enabled());
  delete f;
}

// The steps build on each other within one open form: the custom position must be on before left
// and top are typed, and the values typed in pixels are what the switch to percent then limits.
TEST_F(AxisSeriesEditorTest, AnnotationPositionAndSizeControlsFollowTheShape) {
  auto* note = AddTool<TAnnotationTool>();
  TCustomForm* f = Open(note);
  auto* custom = Find<TCheckBox>(f, "CBCustPos");
  auto* left = Find<TEdit>(f, "ECustLeft");
  auto* top = Find<TEdit>(f, "ECustTop");
  auto* units = Find<TComboBox>(f, "CBUnits");
  EXPECT_FALSE(left->Enabled());
  EXPECT_FALSE(units->Enabled());
  custom->SetChecked(true);
  EXPECT_TRUE(note->Shape()->CustomPosition());
  EXPECT_TRUE(left->Enabled());
  EXPECT_TRUE(top->Enabled());
  left->SetText("250");
  top->SetText("30");
  EXPECT_EQ(note->Left(), 250);
  EXPECT_EQ(note->Top(), 30);
  // Percent: the left box is lowered to 100, and the tool follows.
  units->UserSelected(0);
  EXPECT_EQ(note->PositionUnits(), muPercent);
  EXPECT_EQ(left->Text(), "100");
  EXPECT_EQ(note->Left(), 100);
  // Already within 100, so the switch to percent leaves it alone, while the left value went from
  // 250 to 100.
  EXPECT_EQ(note->Top(), 30);
  units->UserSelected(1);
  EXPECT_EQ(note->PositionUnits(), muPixels);
  // A corner after a custom position ends the custom position.
  Find<TComboBox>(f, "CBPos")->UserSelected(2);
  EXPECT_EQ(note->Position(), ppRightTop);
  EXPECT_FALSE(note->Shape()->CustomPosition());
  EXPECT_FALSE(custom->Checked());
  EXPECT_FALSE(left->Enabled());
  EXPECT_FALSE(top->Enabled());

  // Size: typed only when not automatic.
  auto* automatic = Find<TCheckBox>(f, "CBAutoSize");
  auto* width = Find<TEdit>(f, "ECustWidth");
  EXPECT_TRUE(automatic->Checked());
  EXPECT_FALSE(width->Enabled());
  // Automatic sizing is turned off first, since the width box accepts typing only after that.
  automatic->SetChecked(false);
  EXPECT_FALSE(note->AutoSize());
  EXPECT_TRUE(width->Enabled());
  width->SetText("120");
  Find<TEdit>(f, "ECustHeight")->SetText("45");
  EXPECT_EQ(note->Width(), 120);
  EXPECT_EQ(note->Height(), 45);
  delete f;
}

TEST_F(AxisSeriesEditorTest, ResetPositionsWithAllResetsTheMarksOfEverySeries) {
  TLineSeries* a = AddLine("A");
  TLineSeries* b = AddLine("B");
  auto* tool = AddTool<TDragMarksTool>();
  // Gives the second point's mark (index 1) in both series a custom position, creating the entry
  // if needed. One such mark is enough for HasCustom() to answer true.
  auto moveMarks = [&] {
    for (TChartSeries* s : {static_cast<TChartSeries*>(a), static_cast<TChartSeries*>(b)})
      s->Marks()->Positions()->EnsureAt(1)->Custom = true;
  };
  moveMarks();
  TCustomForm* f = Open(tool);
  auto* combo = Find<TComboBox>(f, "CBSeries");
  EXPECT_EQ(combo->Items()->Strings(0), "(all)");
  EXPECT_EQ(combo->ItemIndex(), 0);
  Find<TButton>(f, "Button1")->Click();
  EXPECT_FALSE(a->Marks()->Positions()->HasCustom());
  EXPECT_FALSE(b->Marks()->Positions()->HasCustom());
  // With a series chosen only that series' marks go back.
  moveMarks();
  // The entries are "(all)", A and B, so entry 2 is B. The marks were moved again just before,
  // because the first reset had cleared both series.
  combo->UserSelected(2);
  EXPECT_EQ(tool->Series(), b);
  Find<TButton>(f, "Button1")->Click();
  EXPECT_TRUE(a->Marks()->Positions()->HasCustom());
  EXPECT_FALSE(b->Marks()->Positions()->HasCustom());
  delete f;
}

TEST_F(AxisSeriesEditorTest, MarksTipEditorListsTheMarkStylesAndSetsTheDelay) {
  // The hint pause belongs to the application and outlives this test, so it is kept here and put
  // back at the end.
  const int pause = Application->HintPause();
  auto* tip = AddTool<TMarksTipTool>();
  TCustomForm* f = Open(tip);
  auto* styles = Find<TComboBox>(f, "CBMarkStyle");
  ASSERT_EQ(styles->Items()->Count(), 10);
  EXPECT_EQ(styles->Items()->Strings(3), "Label and Percent");
  // The cast works because the combo lists the styles in enum order. smsLabel is the style a new
  // tip starts with.
  EXPECT_EQ(styles->ItemIndex(), static_cast<int>(smsLabel));
  EXPECT_EQ(Find<TComboBox>(f, "CBSeries")->Items()->Strings(0), "(all)");
  Find<TEdit>(f, "EDelay")->SetText("750");
  EXPECT_EQ(tip->MouseDelay(), 750);
  delete f;
  Application->SetHintPause(pause);
}

TEST_F(AxisSeriesEditorTest, ImageEditorBrowsesClearsAndSavesThePicture) {
  TTempDir temp;
  const std::string dir = temp.Path();
  {
    // The bitmap lives in its own block and is gone once the file is written. The width of 6 is
    // what later shows that this picture was loaded, displayed and saved.
    TBitmap bmp(6, 4);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(TRect{0, 0, 6, 4});
    bmp.SaveToFile(dir + "/picture.bmp");
  }
  auto* tool = AddTool<TChartImageTool>();
  TCustomForm* f = Open(tool);
  auto* button = Find<TButton>(f, "Button1");
  auto* save = Find<TButton>(f, "BSave");
  EXPECT_EQ(button->Caption(), "B&rowse...");
  EXPECT_FALSE(save->Enabled());
  {
    // The responder answers dialogs while it is in scope, and returning true accepts the dialog.
    // Without one, the click would leave a dialog waiting for a user.
    guitest::TCommonDialogResponder answer;
    answer.Do([&](TCommonDialog* d) {
      static_cast<TOpenDialog*>(d)->FileName = dir + "/picture.bmp";
      return true;
    });
    button->Click();
    EXPECT_EQ(answer.Count(), 1);
  }
  ASSERT_NE(tool->Picture()->Graphic(), nullptr);
  EXPECT_EQ(tool->Picture()->Width(), 6);
  // One button does both jobs: it browses while there is no picture and clears once there is one.
  // The caption tells which action the next click takes.
  EXPECT_EQ(button->Caption(), "Clea&r");
  EXPECT_TRUE(save->Enabled());
  EXPECT_EQ(Find<TImage>(f, "Image1")->Picture()->Width(), 6);
  {
    // The save dialog offers only the formats that write this graphic.
    guitest::TCommonDialogResponder answer;
    // Filled inside the callback and checked after the click, as the dialog's filter is read while
    // the dialog is up.
    std::string filter;
    answer.Do([&](TCommonDialog* d) {
      auto* s = static_cast<TSaveDialog*>(d);
      filter = s->Filter.Text();
      s->FileName = dir + "/saved.bmp";
      return true;
    });
    save->Click();
    EXPECT_NE(filter.find("*.bmp"), std::string::npos);
    EXPECT_EQ(filter.find("*.png"), std::string::npos);
    EXPECT_EQ(filter.find("*.jpg"), std::string::npos);
  }
  TPicture back;
  back.LoadFromFile(dir + "/saved.bmp");
  EXPECT_EQ(back.Width(), 6);
  button->Click();  // "Clear"
  // Either form of "no picture" is accepted: no graphic at all, or a graphic that is empty.
  EXPECT_TRUE(tool->Picture()->Graphic() == nullptr || tool->Picture()->Graphic()->Empty());
  EXPECT_EQ(button->Caption(), "B&rowse...");
  EXPECT_FALSE(save->Enabled());
  delete f;
  // The same rule from the other side, asked without a dialog: the filter for a PNG graphic must
  // not offer bitmaps.
  EXPECT_EQ(TGrafFileFilters::PicturesOfClass("TPngImage").Text().find("*.bmp"), std::string::npos);
}

// The editor's button stops the run it started; and the editor closes
// while a run goes on, the close ending the run rather than waiting for it.
TEST_F(AxisSeriesEditorTest, AnimationEditorStopsARunAndClosingItEndsTheRun) {
  TLineSeries* s = AddLine("Line");
  auto* anim = AddTool<TSeriesAnimationTool>();
  anim->SetSeries(s);
  anim->SetSteps(20);
  TCustomForm* f = Open(anim);
  auto* run = Find<TButton>(f, "Button1");
  ASSERT_TRUE(run->Enabled());
  // Stop comes first and closing second, both on the same form. The second pass also shows that a
  // run can be started again after one was stopped.
  for (const bool byClose : {false, true}) {
    SCOPED_TRACE(byClose ? "the editor closed" : "Stop");
    f->Show();
    anim->SetLoop(salCircular);  // a run nothing ends would go on
    int frames = 0;
    std::string captionDuringRun;
    // The run calls this hook while run->Click() below is still on the stack, so it can act as a
    // user would in the middle of the animation. It works on the local variables by reference.
    TSeriesAnimationTool::ProcessMessagesHook = [&] {
      // Acts on the third call alone, when the run is clearly under way. Other calls just count,
      // which shows how long the run went on afterwards.
      if (++frames != 3) return;
      captionDuringRun = run->Caption();
      if (byClose) {
        // The editor must not refuse to close because a run is going on.
        EXPECT_TRUE(f->CloseQuery());
        f->Close();
      } else {
        run->Click();  // "Stop"
      }
    };
    run->Click();
    // Cleared before the locals it refers to go out of scope, and so that no later run calls it.
    TSeriesAnimationTool::ProcessMessagesHook = nullptr;
    EXPECT_EQ(captionDuringRun, "Stop");
    // The stop comes at frame 3, and the limit leaves a few frames for the run to wind down. A
    // circular run that ignored the stop would go past it.
    EXPECT_LT(frames, 10);  // stopped, not run on
    EXPECT_FALSE(anim->IsAnimating());
    EXPECT_EQ(run->Caption(), "&Execute !");
    // Stop leaves the editor on screen, while closing hides it. The form object still exists after
    // Close, so it can be shown again or deleted below.
    EXPECT_EQ(f->Visible(), !byClose);
  }
  delete f;
}

TEST_F(AxisSeriesEditorTest, ExtraLegendEditorOpensTheLegendPageOnTheToolsLegend) {
  AddLine("Line");
  auto* tool = AddTool<TExtraLegendTool>();
  TCustomForm* f = Open(tool);
  TCustomChartLegend* edited = nullptr;
  guitest::TModalResponder answer;
  answer.Do([&](TCustomForm* dialog) {
    // Another kind of dialog would leave edited null, and the comparison with the tool's legend
    // below would fail.
    if (auto* page = dynamic_cast<TFormGrafLegend*>(dialog)) edited = page->EditedLegend;
    return mrOk;
  });
  Find<TButton>(f, "Button1")->Click();
  EXPECT_EQ(answer.Count(), 1);
  // Compared by address: the page must edit the tool's own legend and not the chart's main one.
  EXPECT_EQ(edited, tool->Legend());
  delete f;
}

// Every tool type of the library, those of the chart core included: its
// editor form, named ignoring case, is registered and opens on it.
TEST_F(AxisSeriesEditorTest, EveryRegisteredToolOpensItsEditor) {
  AddLine("Line");
  TGrafToolTypes* types = ToolTypeRegistry();
  // Guards against a loop that passes because the registry is empty or nearly so.
  ASSERT_GT(types->Count(), 25);
  for (int i = 0; i < types->Count(); ++i) {
    TClass cls = types->ToolClassAt(i);
    SCOPED_TRACE(cls->Name());
    TGrafCustomTool* tool = AddTool(cls);
    ASSERT_NE(tool, nullptr);
    const std::string name = tool->EditorFormClassName();
    // An empty name means the tool has no editor form, so there is nothing to open.
    if (name.empty()) continue;
    // The name is put in lower case on purpose: the lookup has to find the form class whatever the
    // case of the name.
    TClass form = GetClass(LowerCase(name));
    ASSERT_NE(form, nullptr) << name;
    EXPECT_TRUE(form->InheritsFrom(&TCustomForm::StaticClass()));
    TCustomForm* f = nullptr;
    // An exception is reported as a failure and leaves f null, so the ASSERT that follows ends the
    // test before the form is used.
    EXPECT_NO_THROW(f = Open(tool));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    delete f;
  }
}

}  // namespace
