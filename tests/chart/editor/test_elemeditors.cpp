// The editor forms of the series, functions and tools: every registered
// series and function type names an editor form that is registered and opens
// on an element of the type (tool types are checked with the further tools,
// whose library registers every tool editor), and changes made through the
// editors reach the element and survive a chart-file round trip.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "chart/core/chart.h"
#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/bar_series.h"
#include "chart/series/color_grid_series.h"
#include "chart/series/contour_series.h"
#include "chart/series/data_table_tool.h"
#include "chart/series/financial.h"
#include "chart/series/line_series.h"
#include "chart/series/map_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/statistical_functions.h"
#include "chart/series/surface_series.h"
#include "chart/series/tools.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/lists/lists.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"

using editorhost::Find;

namespace {

// The base fixture supplies Host, Chart and Open, which both tests below rely on. NewChart builds
// a second chart with the same name on a form the caller provides, so a file can be read back
// without touching the edited chart.
class ElementEditorTest : public editorhost::TEditorHostTest {
protected:
  ElementEditorTest() : TEditorHostTest({.ChartName = "Chart1"}) {}
  // A chart as the host's, on another form.
  TChart* NewChart(TForm* Owner) {
    auto* chart = new TChart(Owner);
    chart->SetName("Chart1");
    chart->SetParent(Owner);
    chart->SetBounds(0, 0, 280, 200);
    return chart;
  }
};

TEST_F(ElementEditorTest, EveryRegisteredTypeNamesAnEditorThatOpensOnIt) {
  struct Element {
    std::string Type;
    std::string EditorName;
    TObject* Object;
  };
  // Elements are collected first and opened in a second loop, so each editor opens while the chart
  // already holds every series created here.
  std::vector<Element> elements;
  // Numbers the series across both branches, giving S1, S2 and so on, so no two on the host form
  // share a name.
  int series = 0;
  TGrafSeriesTypes* types = SeriesTypeRegistry();
  for (int i = 0; i < types->Count(); ++i) {
    const TGrafSeriesType* t = types->TypeAt(i);
    // A registry entry can carry a series class, a function class or both. With both, the function
    // is set on the new series and two elements are recorded, so the element count can exceed the
    // number of series.
    if (t->SeriesClass) {
      auto* s = dynamic_cast<TChartSeries*>(CreateComponentOfClass(t->SeriesClass, Host.get()));
      ASSERT_NE(s, nullptr) << t->SeriesClass->Name();
      s->SetName("S" + std::to_string(++series));
      s->SetParentChart(Chart);
      elements.push_back({t->SeriesClass->Name(), s->EditorFormClassName(), s});
      if (t->FunctionClass) {
        TGrafFunction* f = CreateSeriesFunction(s, t->FunctionClass);
        ASSERT_NE(f, nullptr) << t->FunctionClass->Name();
        elements.push_back({t->FunctionClass->Name(), f->EditorFormClassName(), f});
      }
    } else if (t->FunctionClass) {
      // An entry with only a function class still needs a series to carry the function, so a plain
      // line series is made for it. That series is not recorded as an element itself.
      auto* s = new TLineSeries(Host.get());
      s->SetName("S" + std::to_string(++series));
      s->SetParentChart(Chart);
      TGrafFunction* f = CreateSeriesFunction(s, t->FunctionClass);
      ASSERT_NE(f, nullptr) << t->FunctionClass->Name();
      elements.push_back({t->FunctionClass->Name(), f->EditorFormClassName(), f});
    }
  }
  // Tools are checked where every tool editor is registered, the further
  // tools' library (tests/chart/extra, EveryRegisteredToolOpensItsEditor).
  ASSERT_GT(elements.size(), 40u);

  int opened = 0;
  for (const Element& e : elements) {
    SCOPED_TRACE(e.Type + " -> \"" + e.EditorName + "\"");
    // An element with an empty editor name is passed over and not counted in opened. The count
    // after the loop, which must exceed 30, keeps the test from passing when many are passed over.
    if (e.EditorName.empty()) continue;
    TClass cls = GetClass(e.EditorName);
    // A missing class is reported and the loop goes on, so one run lists every unregistered editor
    // name.
    EXPECT_NE(cls, nullptr);
    if (!cls) continue;
    // Class lookup has to ignore case: the lower-case name must give the very same class pointer.
    EXPECT_EQ(GetClass(LowerCase(e.EditorName)), cls);
    EXPECT_TRUE(cls->InheritsFrom(&TCustomForm::StaticClass()));
    TCustomForm* form = nullptr;
    // If Open throws, form keeps its null value. The throw is recorded here, and the assertion
    // after it then ends the test, so the null is not dereferenced.
    EXPECT_NO_THROW(form = Open(e.EditorName, e.Object));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // Each editor is deleted before the next one opens, so the forms of this loop do not pile up
    // over the shared chart.
    delete form;
    ++opened;
  }
  EXPECT_GT(opened, 30);
}

// One change through an editor, the property it must reach, and how the
// chart read back from a file shows it.
struct TRoundTrip {
  // Also becomes the test's name, with each character other than a letter or digit turned into an
  // underscore. Names must stay distinct after that, because GoogleTest rejects duplicates.
  const char* Name;
  // Builds the element on the host form and chart. The object returned is the one handed to Open,
  // Edit and the first Check, so a function or tool row returns that object and not its series.
  std::function<TObject*(TForm* Owner, TChart* Chart)> Make;
  // Passed to Open as it stands, not taken from the element's EditorFormClassName.
  const char* Editor;
  // An ASSERT that fails in here leaves only this function; the test body goes on to Check.
  std::function<void(TCustomForm* Form, TObject* Element)> Edit;
  // Runs three times: on the edited element, then on its copies from the binary and the text file.
  // It must therefore depend only on the object it is given.
  std::function<void(TObject* Element)> Check;
  // The element in the chart read back; nil: the series "Edited", else the
  // first tool.
  std::function<TObject*(TChart* Read)> Back = nullptr;
};

TChartSeries* SeriesNamed(TChart* Chart, const std::string& Name) {
  for (int i = 0; i < Chart->NumberOfSeries(); ++i)
    if (Chart->SeriesAt(i)->Name() == Name) return Chart->SeriesAt(i);
  return nullptr;
}

// The embedded form of that class on the editor (a font or symbol editor).
template <class T>
T* EmbeddedOn(TComponent* Editor, TWinControl* Sheet) {
  // Looks through the components the editor owns and takes the first of class T whose parent is
  // the given sheet, so forms of one class on different sheets are told apart. Returns null if
  // there is none.
  for (int i = 0; i < Editor->ComponentCount(); ++i)
    if (auto* f = dynamic_cast<T*>(Editor->Components(i)); f && f->Parent() == Sheet) return f;
  return nullptr;
}

// Runs the form's close query without closing it. canClose starts as false, so the expectation
// holds only if the handler itself allows the close.
void Apply(TCustomForm* Form) {
  bool canClose = false;
  Form->OnCloseQuery(Form, canClose);
  EXPECT_TRUE(canClose);
}

// The name "Edited" is what the read-back looks for when a chart has no tool. Each row calls this
// once, which keeps the name unique on its chart.
template <class T>
T* AddSeries(TForm* Owner, TChart* Chart) {
  auto* s = new T(Owner);
  s->SetName("Edited");
  s->SetParentChart(Chart);
  return s;
}

// Choose values that differ from the element's defaults when adding a row: with a default value
// Check would pass even if the editor did nothing.
const TRoundTrip kRoundTrips[] = {
    {"line pen", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TFastLineSeries>(o, c); },
     "TFastLineSeriesEditor",
     [](TCustomForm* f, TObject*) {
       // Nothing confirms the form before Check runs, so the editor has to pass each change on as
       // soon as the control changes.
       Find<TEdit>(f, "SEWidth")->SetText("3");
       Find<TCheckBox>(f, "CBStairs")->SetChecked(true);
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TFastLineSeries*>(e);
       EXPECT_EQ(s->LinePen()->Width(), 3);
       EXPECT_TRUE(s->Stairs());
     }},
    {"pointer style and size", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TPointSeries>(o, c); },
     "TSeriesPointerEditor",
     [](TCustomForm* f, TObject*) {
       // UserSelected takes an entry's index, so passing the enum value requires the combo to list
       // the styles in the enum's order.
       Find<TComboBox>(f, "CBStyle")->UserSelected(psDiamond);
       Find<TEdit>(f, "SEPointHorizSize")->SetText("7");
       Find<TEdit>(f, "SEPointVertSize")->SetText("9");
     },
     [](TObject* e) {
       TSeriesPointer* p = dynamic_cast<TPointSeries*>(e)->Pointer();
       EXPECT_EQ(p->Style(), psDiamond);
       EXPECT_EQ(p->HorizSize(), 7);
       EXPECT_EQ(p->VertSize(), 9);
     }},
    {"line stairs and stack", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TLineSeries>(o, c); },
     "TCustomSeriesEditor",
     [](TCustomForm* f, TObject*) {
       Find<TCheckBox>(f, "CBStairs")->SetChecked(true);
       Find<TComboBox>(f, "CBStack")->UserSelected(cssStack);
       Find<TEdit>(f, "EHeight")->SetText("12");
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TLineSeries*>(e);
       EXPECT_TRUE(s->Stairs());
       EXPECT_EQ(s->Stacked(), cssStack);
       EXPECT_EQ(s->LineHeight(), 12);
     }},
    {"area origin", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TAreaSeries>(o, c); }, "TAreaSeriesEditor",
     [](TCustomForm* f, TObject*) {
       Find<TCheckBox>(f, "CBUseOrigin")->SetChecked(true);
       Find<TEdit>(f, "EOrigin")->SetText("-40");
       Find<TRadioGroup>(f, "RGMultiArea")->SetItemIndex(maStacked);
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TAreaSeries*>(e);
       EXPECT_TRUE(s->UseYOrigin());
       EXPECT_EQ(s->YOrigin(), -40);
       EXPECT_EQ(s->MultiArea(), maStacked);
     }},
    {"bar style", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TBarSeries>(o, c); }, "TBarSeriesEditor",
     [](TCustomForm* f, TObject*) {
       Find<TComboBox>(f, "CBBarStyle")->UserSelected(bsCilinder);
       Find<TEdit>(f, "SEBarwidth")->SetText("45");
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TBarSeries*>(e);
       EXPECT_EQ(s->BarStyle(), bsCilinder);
       EXPECT_EQ(s->BarWidthPercent(), 45);
     }},
    {"pie explode and other slice", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TPieSeries>(o, c); },
     "TPieSeriesEditor",
     [](TCustomForm* f, TObject*) {
       Find<TEdit>(f, "SEExpBig")->SetText("30");
       Find<TComboBox>(f, "CBOther")->UserSelected(poBelowValue);
       Find<TEdit>(f, "EOtherValue")->SetText("2.5");
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TPieSeries*>(e);
       EXPECT_EQ(s->ExplodeBiggest(), 30);
       EXPECT_EQ(s->OtherSlice()->Style(), poBelowValue);
       // 2.5 has an exact binary form, as do the other fractions used in these rows, so plain
       // equality is enough even after the text file.
       EXPECT_EQ(s->OtherSlice()->Value(), 2.5);
     }},
    {"surface palette", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TSurfaceSeries>(o, c); },
     "TGrid3DSeriesEditor",
     [](TCustomForm* f, TObject*) {
       auto* pages = Find<TPageControl>(f, "PageControl1");
       pages->SetActivePage(Find<TTabSheet>(f, "TabPalette"));
       // The page's change handler is called by hand once the page is set, as a click on the tab
       // would do, and before the palette controls are used. The guard covers a page control with
       // no handler.
       if (pages->OnChange) pages->OnChange(pages);
       Find<TEdit>(f, "SEPalette")->SetText("14");
       Find<TComboBox>(f, "CBPalStyle")->UserSelected(psRainbow);
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TSurfaceSeries*>(e);
       // Edit touches neither of these flags directly; they are checked so that the steps and
       // style are known to take effect as a palette and not a colour range.
       EXPECT_TRUE(s->UsePalette());
       EXPECT_FALSE(s->UseColorRange());
       EXPECT_EQ(s->PaletteSteps(), 14);
       EXPECT_EQ(s->PaletteStyle(), psRainbow);
     }},
    {"contour levels",
     [](TForm* o, TChart* c) -> TObject* {
       auto* s = AddSeries<TContourSeries>(o, c);
       // Automatic levels are switched off first, so the chart works with the three levels added
       // here: 1, 2 and 3.
       s->SetAutomaticLevels(false);
       for (double v : {1.0, 2.0, 3.0}) s->Levels()->AddLevel(clDefault, v);
       return s;
     },
     "TContourSeriesEditor",
     [](TCustomForm* f, TObject*) {
       // The level is chosen before its value is typed. Index 1 is the second level, so its 2.0
       // becomes 12.5 while level 2 must keep 3.0; the levels stay in place even though 12.5 is
       // now above the next one.
       Find<TEdit>(f, "ELevel")->SetText("1");
       Find<TEdit>(f, "EValue")->SetText("12.5");
       Find<TCheckBox>(f, "cbDefaultPen")->SetChecked(false);
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TContourSeries*>(e);
       ASSERT_EQ(s->Levels()->Count(), 3);
       EXPECT_FALSE(s->AutomaticLevels());
       EXPECT_EQ(s->Levels()->GetLevel(1)->UpToValue(), 12.5);
       EXPECT_EQ(s->Levels()->GetLevel(2)->UpToValue(), 3.0);
     }},
    {"function period and weighting",
     [](TForm* o, TChart* c) -> TObject* {
       auto* s = AddSeries<TLineSeries>(o, c);
       return CreateSeriesFunction(s, &TMovingAverageFunction::StaticClass());
     },
     "TMovAveFuncEditor",
     [](TCustomForm* f, TObject*) {
       Find<TEdit>(f, "Edit1")->SetText("7");
       Find<TComboBox>(f, "CBStyle")->UserSelected(2);
       // This row alone goes through the close query, so the period and weighting are checked
       // after the editor has been asked to close.
       Apply(f);
     },
     [](TObject* e) {
       auto* m = dynamic_cast<TMovingAverageFunction*>(e);
       ASSERT_NE(m, nullptr);
       EXPECT_EQ(m->Period(), 7);
       EXPECT_TRUE(m->WeightedIndex());
       EXPECT_FALSE(m->Weighted());
     },
     [](TChart* read) -> TObject* { return SeriesNamed(read, "Edited")->FunctionType(); }},
    {"candle colours and style", [](TForm* o, TChart* c) -> TObject* { return AddSeries<TCandleSeries>(o, c); },
     "TCandleEditor",
     [](TCustomForm* f, TObject*) {
       // The two answers are used in the order they are queued: navy for the first button clicked,
       // maroon for the second. Swapping the clicks would swap the colours. The responder must
       // live until both clicks are done.
       guitest::TCommonDialogResponder colours;
       colours.Do([](TCommonDialog* d) {
         static_cast<TColorDialog*>(d)->Color = clNavy;
         return true;
       });
       colours.Do([](TCommonDialog* d) {
         static_cast<TColorDialog*>(d)->Color = clMaroon;
         return true;
       });
       Find<TButtonColor>(f, "BUpColor")->Click();
       Find<TButtonColor>(f, "BDownColor")->Click();
       Find<TRadioGroup>(f, "RGStyle")->SetItemIndex(csOpenClose);
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TCandleSeries*>(e);
       EXPECT_EQ(s->UpCloseColor(), clNavy);
       EXPECT_EQ(s->DownCloseColor(), clMaroon);
       EXPECT_EQ(s->CandleStyle(), csOpenClose);
     }},
    {"drag point tool series and style",
     [](TForm* o, TChart* c) -> TObject* {
       AddSeries<TLineSeries>(o, c)->SetTitle("Target");
       auto* t = new TDragPointTool(o);
       t->SetName("DragTool");
       // With a tool on the chart, the default read-back returns the first tool, not the series
       // "Edited", so this row needs no Back.
       c->Tools()->AddTool(t);
       return t;
     },
     "TDragPointToolEdit",
     [](TCustomForm* f, TObject*) {
       auto* combo = Find<TComboBox>(f, "CBSeries");
       // Entry 0 is selected while the tool has no series yet; entry 1 has to be the line series,
       // which Check recognises by name.
       ASSERT_EQ(combo->Items()->Count(), 2);
       EXPECT_EQ(combo->ItemIndex(), 0);
       combo->UserSelected(1);
       Find<TRadioGroup>(f, "RGStyle")->SetItemIndex(1);
     },
     [](TObject* e) {
       auto* t = dynamic_cast<TDragPointTool*>(e);
       // In the chart read back, the tool's link to its series must have been restored too, not
       // just the tool's own values.
       ASSERT_NE(t->Series(), nullptr);
       EXPECT_EQ(t->Series()->Name(), "Edited");
       EXPECT_EQ(t->DragStyle(), dsY);
     }},
    {"data table font and position",
     [](TForm* o, TChart* c) -> TObject* {
       AddSeries<TLineSeries>(o, c);
       auto* t = new TDataTableTool(o);
       t->SetName("Table");
       c->Tools()->AddTool(t);
       return t;
     },
     "TDataTableEditor",
     [](TCustomForm* f, TObject*) {
       auto* font = EmbeddedOn<TGrafFontEditor>(f, Find<TTabSheet>(f, "TabText"));
       ASSERT_NE(font, nullptr);
       // Edit2 is sought on the embedded font editor, but Edit1 below on the table editor itself.
       // With names this general, the form searched decides which control is changed.
       Find<TEdit>(font, "Edit2")->SetText("3");
       Find<TCheckBox>(f, "CBAutoPos")->SetChecked(false);
       Find<TEdit>(f, "Edit1")->SetText("25");
       Find<TCheckBox>(f, "CBInverted")->SetChecked(true);
     },
     [](TObject* e) {
       auto* t = dynamic_cast<TDataTableTool*>(e);
       EXPECT_EQ(t->Font()->InterCharSize(), 3);
       EXPECT_FALSE(t->AutoPosition());
       EXPECT_EQ(t->Left(), 25);
       EXPECT_TRUE(t->Inverted());
     }},
    {"map shape value and text",
     [](TForm* o, TChart* c) -> TObject* {
       auto* s = AddSeries<TMapSeries>(o, c);
       for (int i = 0; i < 2; ++i) {
         TGrafPolygon* p = s->Shapes()->AddPolygon();
         p->Points()->AddXYPoint(0, 0);
         // The two shapes are triangles over the same base with peaks at 1 and 2.
         p->Points()->AddXYPoint(1, i + 1);
         p->Points()->AddXYPoint(2, 0);
       }
       return s;
     },
     "TMapSeriesEditor",
     [](TCustomForm* f, TObject*) {
       auto* list = Find<TCustomListBox>(f, "ChartListBox1");
       list->SetItemIndex(1);
       // Setting the index is followed by the click handler, called by hand, so that the edits
       // below go to the second shape, the one Check reads.
       list->OnClick(list);
       Find<TEdit>(f, "EditZ")->SetText("42.5");
       Find<TEdit>(f, "EText")->SetText("Naxos");
       Find<TCheckBox>(f, "CBClosed")->SetChecked(false);
     },
     [](TObject* e) {
       auto* s = dynamic_cast<TMapSeries*>(e);
       ASSERT_EQ(s->Shapes()->Count(), 2);
       EXPECT_EQ(s->Shapes()->Polygon(1)->Z(), 42.5);
       EXPECT_EQ(s->Shapes()->Polygon(1)->Text(), "Naxos");
       EXPECT_FALSE(s->Shapes()->Polygon(1)->Closed());
       // Opening the outline must leave the three points as they were, with none added or dropped.
       EXPECT_EQ(s->Shapes()->Polygon(1)->Points()->PointCount(), 3);
     }},
};

class RoundTripTest : public ElementEditorTest, public ::testing::WithParamInterface<TRoundTrip> {};

TEST_P(RoundTripTest, ChangeReachesTheElementAndSurvivesTheChartFile) {
  const TRoundTrip& row = GetParam();
  TObject* element = row.Make(Host.get(), Chart);
  TCustomForm* form = Open(row.Editor, element);
  ASSERT_NE(form, nullptr);
  row.Edit(form, element);
  // Checking the live element first separates a change the editor never made from one the file
  // lost.
  row.Check(element);

  // Both forms are written from the same edited chart while the editor is still open.
  for (bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "text" : "binary");
    TStringStream s;
    WriteChartStream(Chart, s, true, asText);
    // A new form and chart for each pass, released at its end, so the text pass cannot succeed on
    // values left by the binary one.
    TForm owner(nullptr);
    TChart* read = NewChart(&owner);
    // A second stream over the written data starts reading at its beginning.
    TStringStream in(s.DataString());
    ReadChartStream(read, in);
    TObject* back = row.Back                     ? row.Back(read)
                    : read->Tools()->Count() > 0 ? static_cast<TObject*>(read->Tools()->ToolAt(0))
                                                 : static_cast<TObject*>(SeriesNamed(read, "Edited"));
    // The checks use the result of their casts mostly without a null test, so a missing element
    // has to stop the test here.
    ASSERT_NE(back, nullptr);
    row.Check(back);
  }
}

INSTANTIATE_TEST_SUITE_P(Editors, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<TRoundTrip>& info) {
                           std::string n;
                           // GoogleTest names may not hold blanks, so "line pen" becomes
                           // "line_pen". The cast is needed because std::isalnum is undefined for
                           // negative char values.
                           for (const char* c = info.param.Name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

}  // namespace
