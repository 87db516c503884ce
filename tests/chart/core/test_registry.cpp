// Registries of series, function and tool types, series utilities and
// colour palettes.
#include <gtest/gtest.h>

#include "chart/core/testseries.h"
#include "chart/core/texts.h"

namespace {

// Adds nothing to TTestSeries but a class identity of its own. The tests need that for a class
// that has not been registered, and as a target that differs from the class a series already has.
class TOtherSeries : public TTestSeries {
  ZV_CLASS(TOtherSeries)
public:
  explicit TOtherSeries(TComponent* AOwner = nullptr) : TTestSeries(AOwner) {}
};
ZV_CLASS_IMPL_NOPROPS(TOtherSeries, TTestSeries)

const std::string kTestDescription = "Test points";
// Registration takes the address of the text, and an entry's GalleryPage is read back through a
// pointer, so both texts live at namespace scope and outlast any single test.
const std::string kTestPage = "Tests";

// An entry is identified by its series class together with its function class. The count goes from
// before to +1, +3, back to +1 and back to before, which shows what each call adds or removes.
TEST(TypeRegistry, EntriesAreKeptOncePerClassPair) {
  // Other types may be registered already, so the counts below are relative to this one.
  const int before = SeriesTypeRegistry()->Count();
  RegisterSeriesType(&TTestSeries::StaticClass(), &kTestDescription, &kTestPage, 1);
  RegisterSeriesType(&TTestSeries::StaticClass(), &kTestDescription, &kTestPage, 1);
  EXPECT_EQ(SeriesTypeRegistry()->Count(), before + 1);
  // The same series class paired with a function is a new entry, and the function registered by
  // itself is another: two more, hence +3.
  AddSeriesTypeEntry(&TTestSeries::StaticClass(), &TTestSumFunction::StaticClass(), &kTestDescription, 1, &kTestPage);
  RegisterStandardFunctionType(&TTestSumFunction::StaticClass(), &kTestDescription);
  EXPECT_EQ(SeriesTypeRegistry()->Count(), before + 3);
  // Two entries now carry TTestSeries. The lookup by class must give the one without a function.
  TGrafSeriesType* entry = SeriesTypeRegistry()->EntryForClass(&TTestSeries::StaticClass());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->FunctionClass, nullptr);
  EXPECT_EQ(*entry->GalleryPage, "Tests");
  EXPECT_NE(GetClass("TTestSeries"), nullptr);  // registered for streaming
  TTestSeries s;
  EXPECT_EQ(SeriesTypeDescription(&s), "Test points");
  TOtherSeries o;
  // TOtherSeries has no entry at this point, so its description falls back to the class name, even
  // though its base class is registered.
  EXPECT_EQ(SeriesTypeDescription(&o), "TOtherSeries");
  // Removes both entries that hold the function, the paired one included, and leaves the plain
  // series entry.
  UnregisterFunctionTypes({&TTestSumFunction::StaticClass()});
  EXPECT_EQ(SeriesTypeRegistry()->Count(), before + 1);
  UnregisterSeriesTypes({&TTestSeries::StaticClass()});
  EXPECT_EQ(SeriesTypeRegistry()->Count(), before);
  RegisterStandardSeriesType(&TOtherSeries::StaticClass(), &kTestDescription);
  // Neither the page nor the count was passed in: the standard registration supplies
  // GrafMsgStandard and 2.
  EXPECT_EQ(*SeriesTypeRegistry()->EntryForClass(&TOtherSeries::StaticClass())->GalleryPage, GrafMsgStandard);
  EXPECT_EQ(SeriesTypeRegistry()->EntryForClass(&TOtherSeries::StaticClass())->GallerySeriesCount, 2);
  // Leaves the registry without this class for the tests that follow in the same process.
  UnregisterSeriesTypes({&TOtherSeries::StaticClass()});
}

TEST(TypeRegistry, ToolTypes) {
  const int before = ToolTypeRegistry()->Count();
  // The class is listed twice in one call and still counts once.
  RegisterToolTypes({&TRecordingTool::StaticClass(), &TRecordingTool::StaticClass()});
  EXPECT_EQ(ToolTypeRegistry()->Count(), before + 1);
  // Entries are numbered from 0, so the old count is the index of the one just appended.
  EXPECT_EQ(ToolTypeRegistry()->ToolClassAt(before), &TRecordingTool::StaticClass());
  UnregisterToolTypes({&TRecordingTool::StaticClass()});
  EXPECT_EQ(ToolTypeRegistry()->Count(), before);
}

TEST(SeriesUtilities, OwnersAndNames) {
  RegisterTestChartClasses();
  TComponent form(nullptr);
  // The form owns the chart and frees it, so there is no delete here.
  auto* chart = new TTestChart(&form, 300, 200, false);
  TChartSeries* a = CreateChartSeries(&form, chart, &TTestSeries::StaticClass());
  TChartSeries* b = CreateChartSeries(&form, chart, &TTestSeries::StaticClass());
  EXPECT_EQ(a->Owner(), &form);
  EXPECT_EQ(a->Name(), "Series1");
  EXPECT_EQ(b->Name(), "Series2");
  // Asks for the next free name without creating anything; Series1 and Series2 are taken.
  EXPECT_EQ(UniqueSeriesName(&form), "Series3");
  // Without an owner the chart itself becomes the owner, and that changes the outcome of the next
  // call, which passes the form again.
  TChartSeries* c = CreateChartSeries(nullptr, chart, &TTestSeries::StaticClass());
  EXPECT_EQ(c->Owner(), chart);
  TChartSeries* d = CreateChartSeries(&form, chart, &TTestSeries::StaticClass());
  EXPECT_EQ(d->Owner(), chart);  // once one is owned by the chart
  TChartSeries* e = CreateChartSeries(&form, chart, &TTestSeries::StaticClass(), &TTestSumFunction::StaticClass());
  ASSERT_NE(e->FunctionType(), nullptr);
  EXPECT_EQ(e->FunctionType()->Name(), "GrafFunction1");
  EXPECT_EQ(SeriesDisplayName(a), "Series1");
  // The separator between legend columns must not show in a display name; a space takes its place.
  a->SetTitle(std::string("left") + LegendColumnSeparator + "right");
  EXPECT_EQ(SeriesDisplayName(a), "left right");
  // A series without name or title is shown by its place in the chart: a to e fill indexes 0 to 4,
  // so this one, at index 5, is Series6.
  TTestSeries unnamed(nullptr);
  unnamed.SetParentChart(chart);
  EXPECT_EQ(SeriesDisplayName(&unnamed), "Series6");
  // The series lives on the stack and is not the chart's to free, so it is detached first.
  unnamed.SetParentChart(nullptr);
}

TEST(SeriesUtilities, CloneCopiesSettingsAndData) {
  TTestChart chart(nullptr, 300, 200, false);
  TChartSeries* a = CreateChartSeries(nullptr, &chart, &TTestSeries::StaticClass());
  a->SetTitle("Orig");
  a->AddXYPoint(1, 2, "x");
  TChartSeries* copy = CloneSeries(a);
  EXPECT_EQ(copy->ParentChart(), &chart);
  EXPECT_EQ(copy->ClassType(), a->ClassType());
  EXPECT_EQ(copy->Title(), "Orig");
  ASSERT_EQ(copy->PointCount(), 1);
  EXPECT_EQ(copy->PointLabel(0), "x");
  // The title is copied but the name is not, since two series of one chart need different names.
  EXPECT_NE(copy->Name(), a->Name());
}

TEST(SeriesUtilities, ChangeSeriesClassKeepsNamePlaceLinksAndTools) {
  TComponent form(nullptr);
  auto* chart = new TTestChart(&form, 300, 200, false);
  TChartSeries* first = CreateChartSeries(&form, chart, &TTestSeries::StaticClass());
  TChartSeries* changed = CreateChartSeries(&form, chart, &TTestSeries::StaticClass());
  TChartSeries* dependent = CreateChartSeries(&form, chart, &TTestSeries::StaticClass());
  changed->SetName("Obs");
  changed->AddXYPoint(1, 5);
  changed->AddXYPoint(2, 6);
  // The data link and the tool below are set up before the class changes, so that the change has
  // something to redirect.
  dependent->SetDataSource(changed);
  auto* tool = new TTestSeriesTool(&form);
  chart->Tools()->AddTool(tool);
  tool->SetSeries(changed);
  TChartSeries* s = changed;
  // The variable s is passed so that the call can update it: afterwards it holds the new object.
  // The test reads on through s and leaves the old pointer alone.
  TChartSeries* result = ChangeSeriesClass(s, &TOtherSeries::StaticClass());
  EXPECT_EQ(s, result);
  EXPECT_NE(dynamic_cast<TOtherSeries*>(s), nullptr);
  EXPECT_EQ(s->Name(), "Obs");
  EXPECT_EQ(chart->SeriesAt(0), first);
  EXPECT_EQ(chart->SeriesAt(1), s);
  EXPECT_EQ(chart->NumberOfSeries(), 3);
  EXPECT_EQ(dependent->DataSource(), s);
  EXPECT_EQ(s->Dependents()->Count(), 1);
  EXPECT_EQ(tool->Series(), s);
  EXPECT_EQ(s->PointCount(), 2);
  s->AddXYPoint(3, 7);
  EXPECT_EQ(dependent->PointCount(), 3);  // the link works
  // With the class unchanged, the series comes back as the same object.
  TChartSeries* same = ChangeSeriesClass(s, &TOtherSeries::StaticClass());
  EXPECT_EQ(same, s);
}

TEST(Palettes, NamedPalettesAndApplyingThem) {
  ASSERT_EQ(ColorPalettes()->Count(), 10);
  EXPECT_EQ(ColorPalettes()->Strings(0), "GrafChart");
  EXPECT_EQ(ColorPalettes()->Strings(9), "Win. XP");
  EXPECT_EQ(PaletteColors(1).size(), 22u);
  EXPECT_EQ(PaletteColors(8).size(), 25u);
  TTestChart chart(nullptr, 300, 200, false);
  TChartSeries* a = CreateChartSeries(nullptr, &chart, &TTestSeries::StaticClass());
  TChartSeries* b = CreateChartSeries(nullptr, &chart, &TTestSeries::StaticClass());
  // An own colour set before the palette is applied marks b as a series the palette must leave
  // alone.
  b->SetSeriesColor(clPurple);
  ApplyPaletteByIndex(&chart, 4);
  EXPECT_EQ(chart.ColorPalette(), PaletteColors(4));
  EXPECT_EQ(chart.ColorPaletteIndex(), 4);
  EXPECT_EQ(a->SeriesColor(), static_cast<TColor>(0xFF0000));  // recoloured
  EXPECT_EQ(b->SeriesColor(), clPurple);                       // its own colour stays
  // Index 0 and an index past the last palette, 9, both leave the chart without a palette of its
  // own. Palette 4 goes in first so that an empty result comes from the second call.
  for (int index : {0, 12}) {
    ApplyPaletteByIndex(&chart, 4);
    ApplyPaletteByIndex(&chart, index);
    EXPECT_TRUE(chart.ColorPalette().empty()) << index;
  }
  // The last argument is the highest index to copy, not a count: 1 takes red and green, and -1
  // takes nothing.
  CopyPaletteColors(&chart, {clRed, clGreen, clBlue}, 1);
  EXPECT_EQ(chart.ColorPalette(), (std::vector<TColor>{clRed, clGreen}));
  CopyPaletteColors(&chart, {clRed}, -1);
  EXPECT_TRUE(chart.ColorPalette().empty());
}

TEST(SeriesUtilities, SymbolOnAnyCanvas) {
  TTestSeries loose;
  loose.SetSeriesColor(clRed);
  TBitmap bitmap(40, 20);
  bitmap.Canvas()->Brush()->SetColor(clWhite);
  // The white ground makes the check below meaningful: red at (15, 10), inside the symbol's
  // rectangle, can then come only from the symbol.
  bitmap.Canvas()->FillRect(Rect(0, 0, 40, 20));
  DrawSeriesSymbolOn(&loose, bitmap.Canvas(), Rect(5, 5, 30, 15));
  EXPECT_EQ(loose.ParentChart(), nullptr);  // the temporary chart is gone
  EXPECT_EQ(ColorToRGB(bitmap.Canvas()->Pixels(15, 10)), ColorToRGB(clRed));
}

}  // namespace
