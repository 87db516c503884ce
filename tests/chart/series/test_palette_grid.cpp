// The palette series base (colour range, generated and custom palettes,
// legend rows, the "CustomPalette" stream) and the grid series base.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chart/core/chart.h"
#include "chart/series/contour_series.h"
#include "chart/series/point_3d_series.h"
#include "chart/series/surface_series.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// A plain grid series (the palette and grid bases have no drawing of their own).
TSurfaceSeries* NewSeries(std::initializer_list<double> ys) {
  // The series has no owner, so the caller must delete it; the tests put it in a unique_ptr.
  // Points get x = 0, 1, 2 and so on, all in row z = 1.
  auto* s = new TSurfaceSeries(nullptr);
  double x = 0;
  for (double y : ys) s->AddPoint3D(x++, y, 1);
  return s;
}

TEST(Palette, ColourRangeOverTheYValues) {
  std::unique_ptr<TSurfaceSeries> s(NewSeries({0, 10}));
  // ColorOfValue works from the range measured here, so this call has to follow the adding of
  // points and come before the first lookup.
  s->UpdateRangeScale();
  // Defaults: white at the lowest value, navy at the highest, the per-channel
  // midpoint (halves to even: 255 - 127.5 -> 127, 255 - 63.5 -> 191) between.
  EXPECT_EQ(s->ColorOfValue(0), 0xFFFFFF);
  // Colours are laid out as 0xBBGGRR, so navy, which is half blue, reads 0x800000, and the BF of
  // the midpoint is its blue channel.
  EXPECT_EQ(s->ColorOfValue(10), 0x800000);
  EXPECT_EQ(s->ColorOfValue(5), 0xBF7F7F);
  EXPECT_EQ(s->ColorOfValue(-1), 0xFFFFFF);  // below the range
  EXPECT_EQ(s->ColorOfValue(11), 0x800000);  // above it
  // A middle colour takes the place of the computed midpoint at once, without another
  // UpdateRangeScale.
  s->SetMidColor(0x00FF00);
  EXPECT_EQ(s->ColorOfValue(5), 0x00FF00);
  // Equal values: the end colour everywhere.
  std::unique_ptr<TSurfaceSeries> flat(NewSeries({3, 3}));
  // Here the range is 3 to 3, with no width to divide by.
  flat->UpdateRangeScale();
  EXPECT_EQ(flat->ColorOfValue(3), 0xFFFFFF);
}

TEST(Palette, EntriesStayAscending) {
  TSurfaceSeries s(nullptr);
  // The result is the index where the entry landed: 5 goes into an empty list at 0, 1 goes in
  // front of it at 0, and 3 goes between them at 1.
  EXPECT_EQ(s.AddPaletteEntry(clRed, 5), 0);
  EXPECT_EQ(s.AddPaletteEntry(clGreen, 1), 0);
  EXPECT_EQ(s.AddPaletteEntry(clBlue, 3), 1);
  const std::vector<TGrafPaletteEntry> expected = {{1, clGreen}, {3, clBlue}, {5, clRed}};
  EXPECT_EQ(s.Palette(), expected);
  // A value belongs to the first entry above it; above the last, the last.
  const std::pair<double, TColor> lookups[] = {{0, clGreen}, {1, clBlue}, {2.9, clBlue}, {3, clRed}, {99, clRed}};
  for (auto [v, c] : lookups) EXPECT_EQ(s.PaletteColorOf(v), c) << v;
}

TEST(Palette, GeneratedStyles) {
  std::unique_ptr<TSurfaceSeries> s(NewSeries({}));
  // Values 0 to 31 over 32 entries give a step of 31 / 31 = 1, which is why entry i is expected at
  // the value i.
  for (int y = 0; y < 32; ++y) s->AddPoint3D(y, y, 1);
  s->SetPaletteStyle(psGrayScale);
  s->BuildPalette(32);
  ASSERT_EQ(s->Palette().size(), 32u);
  for (int i = 0; i < 32; ++i) {
    // Entry 16 is 127.5 and rounds to the even 128; entry 31 is 247.03 and gives 247, so the scale
    // stops short of white.
    const int g = static_cast<int>(std::nearbyint(i * 255.0 / 32));
    EXPECT_EQ(s->Palette()[static_cast<size_t>(i)].UpToValue, i);
    EXPECT_EQ(s->Palette()[static_cast<size_t>(i)].Color, g * 0x010101) << i;
  }
  s->SetPaletteStyle(psRainbow);
  // One entry more than the 25 colours of the rainbow table, so that the last one has to start
  // again at the first colour.
  s->BuildPalette(26);
  EXPECT_EQ(s->Palette()[0].Color, 0x000099);
  EXPECT_EQ(s->Palette()[24].Color, 0xFF00CC);
  EXPECT_EQ(s->Palette()[25].Color, 0x000099);  // the table repeats
  s->SetPaletteStyle(psPale);
  s->BuildPalette(2);
  EXPECT_EQ(s->Palette()[0].Color, 127 + 127 * 256 + 254 * 65536);  // (sin 0 + 1), (sin 0 + 1), (cos 0 + 1) x 127
  // (sin(pi / 4) + 1) x 127 is 216.8 and is cut to 216, while sin(pi / 2) gives 254 and cos(pi /
  // 2) gives 127.
  EXPECT_EQ(s->Palette()[1].Color, 216 + 254 * 256 + 127 * 65536);  // angle pi / 2: sin(pi / 4) truncated
  // PaletteSteps of 0 or below: an empty palette, and colours fall back.
  s->SetPaletteSteps(-5);
  EXPECT_TRUE(s->Palette().empty());
}

TEST(Palette, CustomStyleKeepsColoursAndRespacesValues) {
  std::unique_ptr<TSurfaceSeries> s(NewSeries({0, 12}));
  s->SetPaletteStyle(psCustom);
  s->ClearPaletteEntries();
  s->AddPaletteEntry(clRed, 0);
  s->AddPaletteEntry(clGreen, 1);
  s->AddPaletteEntry(clBlue, 2);
  s->SetPaletteSteps(7);  // rebuilds: step (12 - 0) / 6
  ASSERT_EQ(s->Palette().size(), 7u);
  // The three entered colours are repeated in turn until all seven entries are filled. Their
  // entered values 0, 1, 2 are given up for 0, 2, 4 and so on up to 12.
  const TColor colours[] = {clRed, clGreen, clBlue, clRed, clGreen, clBlue, clRed};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(s->Palette()[i].Color, colours[i]) << i;
    EXPECT_EQ(s->Palette()[i].UpToValue, 2.0 * static_cast<double>(i)) << i;
  }
}

TEST(Palette, LegendRowsFromTheTopEntryDown) {
  struct Case {
    int entries, every, rows;
    std::vector<int> indices;
  };
  // The row count rounds up: 33 entries taken by twos need 17 rows, from index 32 down to 0, while
  // 32 entries need 16, from 31 down to 1.
  const Case cases[] = {{32, 2, 16, {31, 29, 27}}, {33, 2, 17, {32, 30, 28}}, {5, 1, 5, {4, 3, 2}}};
  for (const Case& c : cases) {
    std::unique_ptr<TSurfaceSeries> s(NewSeries({0, 1}));
    s->SetValueFormat("0");
    s->SetUsePalette(true);
    s->SetUseColorRange(false);
    s->ClearPaletteEntries();
    // Each entry has its index as value and as colour, so the index, the legend text and the
    // symbol colour of a row can all be compared with one number.
    for (int i = 0; i < c.entries; ++i) s->AddPaletteEntry(static_cast<TColor>(i), i);
    s->SetLegendEvery(c.every);
    ASSERT_EQ(s->LegendEntryCount(), c.rows) << c.entries;
    for (size_t r = 0; r < c.indices.size(); ++r) {
      EXPECT_EQ(s->LegendPaletteIndex(static_cast<int>(r)), c.indices[r]);
      EXPECT_EQ(s->ComposeLegendText(static_cast<int>(r), ltsPlain), std::to_string(c.indices[r]));
      EXPECT_EQ(s->LegendSymbolColor(static_cast<int>(r)), c.indices[r]);
    }
    // The last row holds what is left over when stepping down from the top: 31 % 2 = 1 for 32
    // entries, 32 % 2 = 0 for 33.
    EXPECT_EQ(s->LegendPaletteIndex(c.rows - 1), (c.entries - 1) % c.every);
    // One row past the end gives empty text and must not reach outside the palette.
    EXPECT_EQ(s->ComposeLegendText(c.rows, ltsPlain), "");
  }
}

TEST(Palette, PointColourFromRangePaletteOrOwnColour) {
  std::unique_ptr<TSurfaceSeries> s(NewSeries({0, 10}));
  s->AddXYPoint(2, 5, "", clNone);  // a null point keeps its colour
  s->UpdateRangeScale();
  EXPECT_EQ(s->PointColor(0), 0xFFFFFF);
  EXPECT_EQ(s->PointColor(2), clNone);
  // The handler has the last word on a point's colour: by the range, point 1 with its value of 10
  // would be navy.
  s->OnGetColor = [](TChartSeries*, int i, TColor& c) {
    if (i == 1) c = clLime;
  };
  EXPECT_EQ(s->PointColor(1), clLime);
}

// ---- The "CustomPalette" stream ---------------------------------------------------------------

std::vector<uint8_t> Bytes(TMemoryStream& m) {
  const auto* p = static_cast<const uint8_t*>(m.Memory());
  return std::vector<uint8_t>(p, p + m.Size());
}

TEST(Palette, CustomPaletteStreamRoundTripsBitForBit) {
  TSurfaceSeries a(nullptr);
  // The three values are hard to carry through text: a fraction without an exact form, a very
  // large number and the smallest positive double. The last is added out of order, so it is
  // written as the middle entry.
  a.AddPaletteEntry(0x123456, -1.0 / 3);
  a.AddPaletteEntry(static_cast<TColor>(0x7FFFFFFF), 1e300);
  a.AddPaletteEntry(0, 5e-324);
  TMemoryStream m;
  a.WriteCustomPalette(&m);
  // A count of 4 bytes, then 12 for each entry (8 for the value, 4 for the colour): 40 bytes for
  // three entries.
  EXPECT_EQ(m.Size(), 4 + 3 * 12);
  m.SetPosition(0);
  TSurfaceSeries b(nullptr);
  b.ReadCustomPalette(&m);
  ASSERT_EQ(b.Palette().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Compares the bytes, since == would also accept values with different bits, such as 0.0 and
    // -0.0.
    EXPECT_EQ(std::memcmp(&a.Palette()[i].UpToValue, &b.Palette()[i].UpToValue, sizeof(double)), 0);
    EXPECT_EQ(a.Palette()[i].Color, b.Palette()[i].Color);
  }
}

TEST(Palette, DamagedCustomPaletteIsRefusedAndLosesNothing) {
  TSurfaceSeries source(nullptr);
  source.AddPaletteEntry(clRed, 1);
  source.AddPaletteEntry(clBlue, 2);
  TMemoryStream good;
  source.WriteCustomPalette(&good);
  const std::vector<uint8_t> bytes = Bytes(good);

  // Makes a damaged copy: the first keep bytes of the good stream, with the count in its first
  // four bytes replaced by n. The whole stream is 4 + 2 x 12 = 28 bytes, so the first fixture has
  // 27 and still claims two entries.
  auto withCount = [&](int32_t n, size_t keep) {
    std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    if (b.size() >= 4) std::memcpy(b.data(), &n, 4);
    return b;
  };
  const std::vector<uint8_t> fixtures[] = {
      withCount(2, bytes.size() - 1),       // truncated in the last entry
      withCount(-1, bytes.size()),          // negative count
      withCount(0x7FFFFFFF, bytes.size()),  // a count far beyond the bytes
      withCount(3, bytes.size()),           // one entry more than there is
      std::vector<uint8_t>{1, 0},           // not even a count
  };
  for (const auto& f : fixtures) {
    TSurfaceSeries target(nullptr);
    // The target has an entry of its own, so a reader that cleared or filled the palette before it
    // found the damage would be caught below.
    target.AddPaletteEntry(clGreen, 7);
    TMemoryStream m;
    if (!f.empty()) m.WriteBuffer(f.data(), static_cast<int64_t>(f.size()));
    m.SetPosition(0);
    EXPECT_THROW(target.ReadCustomPalette(&m), EReadError);
    ASSERT_EQ(target.Palette().size(), 1u);
    EXPECT_EQ(target.Palette()[0], (TGrafPaletteEntry{7, clGreen}));
  }
}

TEST(Palette, StoredSeriesCarriesItsCustomPaletteAndPoints) {
  // Reading back creates the series from its class name, so the types have to be registered before
  // ReadComponentFromStream.
  RegisterGridSeriesTypes();
  RegisterClasses({&TSurfaceSeries::StaticClass()});
  TSurfaceSeries a(nullptr);
  a.SetName("Map");
  a.AddPoint3D(1, 2.5, 3);
  a.AddPoint3D(2, -1, 4);
  a.SetManualData(true);
  // The palette is stored only for the custom style; with the default style the text must not
  // mention it.
  EXPECT_EQ(ComponentToText(&a).find("CustomPalette"), std::string::npos);
  a.SetPaletteStyle(psCustom);
  a.AddPaletteEntry(0x0000FF, 0.125);
  a.AddPaletteEntry(0x00FF00, 1e10);
  EXPECT_NE(ComponentToText(&a).find("CustomPalette"), std::string::npos);
  TMemoryStream m;
  WriteComponentToStream(m, &a);
  m.SetPosition(0);
  // The reader returns a new component without an owner, so the pointer holds it here. The cast
  // below then checks that the right class was made.
  std::unique_ptr<TComponent> c(ReadComponentFromStream(m, nullptr));
  auto* b = dynamic_cast<TSurfaceSeries*>(c.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Palette(), a.Palette());
  ASSERT_EQ(b->PointCount(), 2);
  EXPECT_EQ(b->ZValue(1), 4);
  EXPECT_EQ(b->YValue(0), 2.5);
}

// ---- Grid index -------------------------------------------------------------------------------------

TEST(Grid, RegularGridTakesItsSizeFromThePoints) {
  TSurfaceSeries s(nullptr);
  // A wrong size on purpose: rebuilding the index must replace the 40 with the 3 columns found in
  // the points.
  s.SetNumXValues(40);
  // Points are added row by row, so z = 5 gets indices 0, 1, 2 and z = 6 gets 3 and 4. Grid
  // columns and rows count from 1: GridIndex(3, 2) is x = 3, z = 6, the point 4.
  for (double z : {5, 6})
    for (double x : {1, 2, 3})
      if (!(x == 2 && z == 6)) s.AddPoint3D(x, x * z, z);
  s.RebuildGridIndex();
  EXPECT_EQ(s.NumXValues(), 3);
  EXPECT_EQ(s.NumZValues(), 2);
  EXPECT_EQ(s.GridIndex(1, 1), 0);
  EXPECT_EQ(s.GridIndex(3, 1), 2);
  EXPECT_EQ(s.GridIndex(3, 2), 4);
  EXPECT_EQ(s.GridIndex(2, 2), -1);  // the missing pair
  EXPECT_EQ(s.GridIndex(0, 1), -1);
  s.DX = s.DZ = 1;
  EXPECT_TRUE(s.FetchCell(2, 1) == false);  // needs (2, 2)
}

TEST(Grid, IrregularGridSortsDistinctValues) {
  TSurfaceSeries s(nullptr);
  s.SetIrregularGrid(true);
  s.AddPoint3D(0.5, 1, 7);
  s.AddPoint3D(0.25, 2, 7);
  s.AddPoint3D(0.5, 3, 7);  // replaces the first at the same place
  s.RebuildGridIndex();
  EXPECT_EQ(s.NumXValues(), 2);
  EXPECT_EQ(s.NumZValues(), 1);
  // Columns follow the sorted values, not the order of adding: 0.25 is column 1 and holds point 1,
  // and 0.5 is column 2, where point 2 has taken the place of point 0.
  EXPECT_EQ(s.GridIndex(1, 1), 1);
  EXPECT_EQ(s.GridIndex(2, 1), 2);
  // More distinct values than any fixed table would hold.
  TSurfaceSeries wide(nullptr);
  wide.SetIrregularGrid(true);
  // The x values fall from 30000.5 to 1.5, so sorting has to turn them all round: point 0 ends in
  // the last column, and its z of 0 puts it in row 1.
  for (int i = 0; i < 30000; ++i) wide.AddPoint3D(30000 - i + 0.5, i, i % 2);
  wide.RebuildGridIndex();
  EXPECT_EQ(wide.NumXValues(), 30000);
  EXPECT_EQ(wide.NumZValues(), 2);
  EXPECT_EQ(wide.GridIndex(30000, 1), 0);
}

TEST(Grid, AStrayFarPointIsRefusedOnceNotAllocated) {
  TSurfaceSeries s(nullptr);
  int reports = 0;
  s.OnGridRefused = [&](TCustom3DGridSeries*, int64_t cells) {
    ++reports;
    EXPECT_GT(cells, TCustom3DGridSeries::MaxGridCells);
  };
  s.AddPoint3D(1, 1, 1);
  s.AddPoint3D(2, 1, 1);
  // A regular grid spans everything from the lowest to the highest value, so this one point would
  // ask for about 1e9 columns by 2 rows.
  s.AddPoint3D(1e9, 1, 2);
  s.RebuildGridIndex();
  // The second rebuild meets the same points and must stay quiet; the handler is expected to have
  // run once.
  s.RebuildGridIndex();
  EXPECT_TRUE(s.GridRefused());
  EXPECT_EQ(reports, 1);
  // While the grid is refused, even the points at ordinary places have no index.
  EXPECT_EQ(s.GridIndex(1, 1), -1);
  s.RemoveAllPoints();
  s.AddPoint3D(1, 1, 1);
  s.RebuildGridIndex();
  EXPECT_FALSE(s.GridRefused());
  EXPECT_EQ(s.GridIndex(1, 1), 0);
}

TEST(Grid, SizeChangesAndGeneratedValues) {
  TSurfaceSeries s(nullptr);
  s.AddPoint3D(1, 1, 1);
  s.SetNumXValues(10);  // unchanged: the points stay
  EXPECT_EQ(s.PointCount(), 1);
  s.SetNumXValues(4);  // changed: points removed, none made at run time
  EXPECT_EQ(s.PointCount(), 0);
  s.OnGetYValue = [](TChartSeries*, int x, int z) { return x * 10.0 + z; };
  // With a handler set, a change of size fills the grid: 4 columns by 3 rows make 12 points.
  s.SetNumZValues(3);
  ASSERT_EQ(s.PointCount(), 12);
  // Rows outer, columns inner.
  EXPECT_EQ(s.XValue(1), 2);
  EXPECT_EQ(s.ZValue(1), 1);
  // The last point is column 4 of row 3, and the handler makes 4 x 10 + 3 = 43 of it.
  EXPECT_EQ(s.YValue(11), 43);
  EXPECT_FALSE(s.Palette().empty());
}

}  // namespace

namespace {

TEST(Grid, ACopyFromAnotherGridTakesItsSizeAndIndex) {
  TChart chart(nullptr);
  auto* source = new TSurfaceSeries(&chart);
  auto* copy = new TContourSeries(&chart);
  source->SetParentChart(&chart);
  copy->SetParentChart(&chart);
  for (int z = 1; z <= 3; ++z)
    for (int x = 1; x <= 4; ++x) source->AddPoint3D(x, x * z, z);
  source->RebuildGridIndex();
  EXPECT_TRUE(copy->AcceptsSeriesAsSource(source));
  EXPECT_FALSE(copy->AcceptsSeriesAsSource(nullptr));
  // Setting the source copies the points at once and brings the index up to date; no rebuild is
  // called on the copy.
  copy->SetDataSource(source);
  ASSERT_EQ(copy->PointCount(), 12);
  EXPECT_EQ(copy->NumXValues(), 4);
  EXPECT_EQ(copy->NumZValues(), 3);
  // The place is (3 - 1) x 4 + (4 - 1) = 11, the last of the 12 points.
  EXPECT_EQ(copy->GridIndex(4, 3), 11);
  EXPECT_EQ(copy->ZValue(11), 3);
}

// A grid with no points counts one column and one row when its index is
// rebuilt (the extent of empty value lists, or the lists of distinct values
// that start with the smallest ones): an empty grid copied, regular or not,
// gives NumXValues and NumZValues 1.
TEST(Grid, AnEmptyGridCopiedCountsOneColumnAndOneRow) {
  for (bool irregular : {false, true}) {
    SCOPED_TRACE(irregular ? "irregular" : "regular");
    TChart chart(nullptr);
    auto* source = new TSurfaceSeries(&chart);
    auto* copy = new TContourSeries(&chart);
    source->SetParentChart(&chart);
    copy->SetParentChart(&chart);
    // Only the copy is switched; the source stays a regular grid in both rounds.
    copy->SetIrregularGrid(irregular);
    copy->SetDataSource(source);
    EXPECT_EQ(copy->PointCount(), 0);
    EXPECT_EQ(copy->NumXValues(), 1);
    EXPECT_EQ(copy->NumZValues(), 1);
    // The size of 1 by 1 does not mean that a point is there, so code that walks the grid must
    // still check for -1.
    EXPECT_EQ(copy->GridIndex(1, 1), -1);
  }
}

TEST(Gallery, SubStylesOfTheThreeDSeries) {
  auto names = [](TChartSeries* s) {
    std::vector<std::string> v;
    s->EnumGalleryStyles([&](const std::string& t) { v.push_back(t); });
    return v;
  };
  TSurfaceSeries surface(nullptr);
  TWaterFallSeries water(nullptr);
  TContourSeries contour(nullptr);
  TPoint3DSeries points(nullptr);
  TBubble3DSeries bubbles(nullptr);
  // The order matters as well as the names: the position in this list is the number that
  // ApplyGalleryStyle takes, so 2 is "Wireframe" and 4 is "Sides".
  EXPECT_EQ(names(&surface),
            (std::vector<std::string>{"Normal", "Color Range", "Wireframe", "Dot Frame", "Sides", "No Border"}));
  EXPECT_EQ(names(&water).back(), "No Lines");
  EXPECT_EQ(names(&contour), (std::vector<std::string>{"Normal", "Color Range", "Colors", "Positions"}));
  EXPECT_EQ(names(&points).size(), 15u);
  EXPECT_EQ(names(&bubbles).size(), 8u);  // no pointer shapes for bubbles

  surface.ApplyGalleryStyle(&surface, 2);
  EXPECT_TRUE(surface.WireFrame());
  surface.ApplyGalleryStyle(&surface, 4);
  EXPECT_EQ(surface.SideBrush()->Style(), bsSolid);
  // Switched off first, so that the check below shows that style 1 turns it on.
  surface.SetUseColorRange(false);
  surface.ApplyGalleryStyle(&surface, 1);
  EXPECT_TRUE(surface.UseColorRange());
  water.ApplyGalleryStyle(&water, 6);
  EXPECT_FALSE(water.WaterLines()->Visible());
  contour.ApplyGalleryStyle(&contour, 3);
  EXPECT_TRUE(contour.YPositionLevel());
  points.ApplyGalleryStyle(&points, 2);
  EXPECT_TRUE(points.BaseLine()->Visible());
  points.ApplyGalleryStyle(&points, 14);
  EXPECT_EQ(points.Pointer()->Style(), psDiamond);
}

}  // namespace
