// Data sources of a series and the binary point stream "Data".
#include <gtest/gtest.h>

#include <cstring>

#include "chart/core/file_text.h"
#include "chart/core/testseries.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"

namespace {

// A series is saved into a memory stream and the raw bytes are checked, then streams are loaded
// back and the points compared. The byte checks all rest on one layout: a flag byte, a four-byte
// count at offset 1, and the point records from offset 5. Streams that are damaged must raise an
// error before the series loses what it holds. The second half links series to other series or to
// source components, and follows the link from both ends while sources are added, refused,
// removed, opened, closed and freed.
std::vector<uint8_t> Saved(TChartSeries& s) {
  TMemoryStream m;
  s.SavePointData(&m);
  return std::vector<uint8_t>(m.Memory(), m.Memory() + m.Size());
}

// The bytes are copied out because offsets such as 5 and 13 are not aligned for a double. Nothing
// checks the range here, so the caller needs offset + 8 to lie within the vector.
double DoubleAt(const std::vector<uint8_t>& b, size_t offset) {
  double d;
  std::memcpy(&d, b.data() + offset, 8);
  return d;
}

TEST(PointStream, LayoutsByContent) {
  struct Case {
    const char* name;
    std::vector<double> xs;
    std::string label;
    TColor color;
    // The flag byte adds up what the records hold: 1 for explicit X values, 2 for colours, 4 for
    // labels.
    int flags;
    // Five header bytes plus the records. An implicit X costs 8 bytes a point (45 in all), an
    // explicit one 16 (85). Colours add 4 bytes a point (65), labels one length byte a point plus
    // the characters: 5 + 40 + 5 + 3 = 53.
    size_t size;
  };
  const Case cases[] = {
      {"implicit X", {0, 1, 2, 3, 4}, "", clDefault, 0, 5 + 5 * 8},
      {"explicit X", {0, 2, 4, 6, 8}, "", clDefault, 1, 5 + 5 * 16},
      {"a label", {0, 1, 2, 3, 4}, "Jan", clDefault, 4, 5 + 5 * 8 + 5 + 3},
      {"a colour", {0, 1, 2, 3, 4}, "", clRed, 2, 5 + 5 * 12},
  };
  for (const Case& c : cases) {
    TTestSeries s;
    // Only the first point gets the label or colour, yet the expected sizes count five length
    // bytes or five colours: one such point gives every point the field.
    for (size_t i = 0; i < c.xs.size(); ++i)
      s.AddXYPoint(c.xs[i], 10.0 * i, i == 0 ? c.label : "", i == 0 ? c.color : clDefault);
    const std::vector<uint8_t> b = Saved(s);
    ASSERT_EQ(b.size(), c.size) << c.name;
    EXPECT_EQ(b[0], c.flags) << c.name;
    int32_t n;
    std::memcpy(&n, b.data() + 1, 4);
    EXPECT_EQ(n, 5) << c.name;
  }
  // The label record: length byte, then the characters.
  TTestSeries s;
  // X is 0 for the single point, which counts as 0..n-1, so no X is written. The value then fills
  // bytes 5 to 12, the length byte is at 13 and the text starts at 14.
  s.AddXYPoint(0, 7, "Jan");
  const std::vector<uint8_t> b = Saved(s);
  ASSERT_EQ(b.size(), 5u + 8 + 1 + 3);
  EXPECT_EQ(DoubleAt(b, 5), 7.0);
  EXPECT_EQ(b[13], 3);
  EXPECT_EQ(std::string(b.begin() + 14, b.end()), "Jan");
}

TEST(PointStream, ReadsBackEqualAndReplacesPoints) {
  TTestSeries a;
  // X values of 0.5, 2.5 and 4.5 cannot be implied by the index, so this stream has to carry X,
  // labels and colours together.
  a.AddXYPoint(0.5, 1, "one", clRed);
  a.AddXYPoint(2.5, 2, "");
  a.AddXYPoint(4.5, 3, "three");
  TMemoryStream m;
  a.SavePointData(&m);
  TTestSeries b;
  // This point must be gone after the load; if loading appended, the count below would be 4.
  b.AddXYPoint(100, 100);
  int beforeAdds = 0;
  // Set after the point above was added, so the counter sees only the points that come from the
  // stream, one call for each.
  b.SetOnBeforeAdd([&](TChartSeries*) {
    ++beforeAdds;
    return true;
  });
  // Saving leaves the position behind the last byte written, so without the rewind the load would
  // find nothing to read.
  m.SetPosition(0);
  b.LoadPointData(&m);
  EXPECT_EQ(beforeAdds, 3);
  ASSERT_EQ(b.PointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.XValues()->GetValue(TPointIndex::OfSeries(i)), a.XValues()->GetValue(TPointIndex::OfSeries(i)));
    EXPECT_EQ(b.YValues()->GetValue(TPointIndex::OfSeries(i)), a.YValues()->GetValue(TPointIndex::OfSeries(i)));
    EXPECT_EQ(b.PointLabel(TPointIndex::OfSeries(i)), a.PointLabel(TPointIndex::OfSeries(i)));
    EXPECT_EQ(b.RawPointColor(i), a.RawPointColor(i));
  }
  // Loaded points count as the series' own, unlike those filled in from a data source.
  EXPECT_TRUE(b.ManualData());
}

TEST(PointStream, HorizontalSeriesKeepsXAsTheMainValue) {
  class THorizontal : public TTestSeries {
  public:
    THorizontal() {
      SetHorizontalOrientation();
      // With no order on X the points stay as added, 30 before 10, and the sort order moves to Y,
      // which here plays the part X has in an upright series.
      XValues()->SetOrder(loNone);
      YValues()->SetOrder(loAscending);
    }
  };
  THorizontal a;
  a.AddXYPoint(30, 0);
  a.AddXYPoint(10, 2);
  const std::vector<uint8_t> b = Saved(a);
  ASSERT_EQ(b[0], 1);                // Y (the other list) is not 0..n-1
  EXPECT_EQ(DoubleAt(b, 5), 0.0);    // other value
  EXPECT_EQ(DoubleAt(b, 13), 30.0);  // main value
  THorizontal c;
  TMemoryStream m;
  a.SavePointData(&m);
  m.SetPosition(0);
  c.LoadPointData(&m);
  ASSERT_EQ(c.PointCount(), 2);
  // Each value must return to its own list: the main value 10 to X and the other value 2 to Y, not
  // swapped by the order they have in the stream.
  EXPECT_EQ(c.XValues()->GetValue(1), 10.0);
  EXPECT_EQ(c.YValues()->GetValue(1), 2.0);
}

TEST(PointStream, LongLabelsAreCutToTheLengthByte) {
  TTestSeries a;
  // One length byte can count to 255 at most, so 45 of the 300 characters are dropped and the
  // stream ends at 5 + 8 + 1 + 255 = 269 bytes.
  a.AddXYPoint(0, 1, std::string(300, 'q'));
  const std::vector<uint8_t> b = Saved(a);
  EXPECT_EQ(b[13], 255);
  EXPECT_EQ(b.size(), 5u + 8 + 1 + 255);
  TTestSeries c;
  TMemoryStream m;
  a.SavePointData(&m);
  m.SetPosition(0);
  c.LoadPointData(&m);
  EXPECT_EQ(c.PointLabel(0), std::string(255, 'q'));
}

// A label in any alphabet: the stream keeps Windows-1252 bytes, a character
// the code page lacks as a reference that this library reads back whole and
// an older reader shows as text (once "2θ σ" was stored as "2? ?"); an "&"
// that would start a reference is one itself. What does not fit the length
// byte is cut after a whole character, and the save's report says so. Bytes
// of a stored file read as they always did.
TEST(PointStream, LabelsInAnyAlphabetComeBackWholeOrTheSaveSaysHow) {
  const std::string theta = "\u03B8";
  std::string thetas, thetaRefs;
  for (int i = 0; i < 60; ++i) thetas += theta;
  // Each reference takes 6 bytes, so 42 of them fill 252 of the 255 available. A 43rd would need
  // 258 and is left out whole rather than split.
  for (int i = 0; i < 42; ++i) thetaRefs += "&#952;";
  const struct {
    std::string Label;
    std::string Bytes;     // in the stream, as an older reader shows them
    std::string ReadBack;  // by this library
    bool Reported;
  } cases[] = {
      {"2\u03B8 \u03C3", "2&#952; &#963;", "2\u03B8 \u03C3", false},
      {"5 \u20AC & caf\u00E9", "5 \x80 & caf\xE9", "5 \u20AC & caf\u00E9", false},
      {"&#952; typed", "&#38;#952; typed", "&#952; typed", false},
      {"a & b &#", "a & b &#38;#", "a & b &#", false},
      {"\U0001F600", "&#128512;", "\U0001F600", false},
      {std::string(300, 'q'), std::string(255, 'q'), std::string(255, 'q'), true},
      {thetas, thetaRefs, thetas.substr(0, 42 * theta.size()), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label.substr(0, 20));
    TTestSeries a;
    a.AddXYPoint(0, 1, c.Label);
    // The report is not handed to the save, so it has to exist before Saved runs in order to
    // collect the changes.
    TFileTextReport report;
    const std::vector<uint8_t> b = Saved(a);
    // The length byte counts stored bytes, not characters of the label: the five characters of the
    // first case become 14 bytes once two of them are references.
    ASSERT_EQ(b.size(), 5u + 8 + 1 + b[13]);
    EXPECT_EQ(std::string(b.begin() + 14, b.end()), c.Bytes);
    TTestSeries read;
    TMemoryStream m;
    m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    m.SetPosition(0);
    read.LoadPointData(&m);
    EXPECT_EQ(read.PointLabel(0), c.ReadBack);
    // Only a cut label is reported. Writing a character as a reference loses nothing and therefore
    // leaves the report empty.
    ASSERT_EQ(report.Changes().size(), c.Reported ? 1u : 0u);
    if (c.Reported) {
      EXPECT_EQ(report.Changes()[0].Text, c.Label);
      // Written holds the shortened label as readable text, 42 letters in the last case, not the
      // 252 bytes of references.
      EXPECT_EQ(report.Changes()[0].Written, c.ReadBack);
    }
  }
  // Stored files: the bytes as they were written, references of characters
  // the code page has among them.
  const struct {
    // Text that merely resembles a reference stays as it is: a character the code page has, a
    // hexadecimal number, one without digits, or one beyond the Unicode range. "&#38;" also stays
    // here because a space follows it, while "&#38;#952;" above turns back into "&#952;".
    std::string Bytes, Label;
  } stored[] = {
      {"caf\xE9 \x80", "caf\u00E9 \u20AC"},
      {"&#169; &#38; &#x3B8; &#;", "&#169; &#38; &#x3B8; &#;"},
      {"&#99999999;", "&#99999999;"},
  };
  for (const auto& c : stored) {
    SCOPED_TRACE(c.Label);
    // A header for one labelled point without X, the eight bytes of its value, then the length
    // byte. The label bytes are appended below without passing through the save.
    std::vector<uint8_t> b = {0x04, 0x01, 0x00, 0x00, 0x00, 0,    0,
                              0,    0,    0,    0,    0xF0, 0x3F, static_cast<uint8_t>(c.Bytes.size())};
    b.insert(b.end(), c.Bytes.begin(), c.Bytes.end());
    TMemoryStream m;
    m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    m.SetPosition(0);
    TTestSeries read;
    read.LoadPointData(&m);
    EXPECT_EQ(read.PointLabel(0), c.Label);
  }
}

TEST(PointStream, DamagedStreamsAreRefusedAndPointsKept) {
  // Returns the stream rewound, so that a load begins at the flag byte.
  auto stream = [](std::vector<uint8_t> bytes) {
    auto m = std::make_unique<TMemoryStream>();
    m->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m->SetPosition(0);
    return m;
  };
  // The count has to be checked against the bytes that remain: 1000 points need at least 8000
  // bytes, and the second case supplies 8.
  const std::vector<std::vector<uint8_t>> damaged = {
      {0x00, 0x01},                                            // shorter than the header
      {0x00, 0xE8, 0x03, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},  // 1000 points, one value
      {0x00, 0xFF, 0xFF, 0xFF, 0xFF},                          // a negative count
      {0x40, 0x00, 0x00, 0x00, 0x00},                          // an unknown flag
      // one labelled point whose label runs past the end
      {0x04, 0x01, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 200, 'a', 'b'},
  };
  for (size_t k = 0; k < damaged.size(); ++k) {
    TTestSeries s;
    // The load must fail before it removes anything. A loader that cleared the series first would
    // throw as well, but lose this point and its label.
    s.AddXYPoint(1, 2, "kept");
    auto m = stream(damaged[k]);
    EXPECT_THROW(s.LoadPointData(m.get()), EReadError) << k;
    ASSERT_EQ(s.PointCount(), 1) << k;
    EXPECT_EQ(s.PointLabel(0), "kept") << k;
  }
}

TEST(PointStream, TravelsAsTheDataPropertyOfAStoredSeries) {
  // The reader creates the series from the class name in the stream, which works only once the
  // class is registered.
  RegisterTestChartClasses();
  TTestSeries a;
  a.SetName("S1");
  for (int i = 0; i < 5; ++i) a.AddXYPoint(i, i * 2.5);
  TMemoryStream m;
  WriteComponentToStream(m, &a);
  m.SetPosition(0);
  // No existing component is passed in, so the reader creates one and the test has to free it.
  std::unique_ptr<TComponent> c(ReadComponentFromStream(m, nullptr));
  auto* b = dynamic_cast<TTestSeries*>(c.get());
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->PointCount(), 5);
  EXPECT_EQ(b->YValues()->GetValue(4), 10.0);
  // Points that are not the series' own are not stored.
  TTestSeries d;
  d.AddXYPoint(1, 1);
  d.DontSaveData = true;
  EXPECT_EQ(ComponentToText(&d).find("Data"), std::string::npos);
  // DontSaveData is still true here, so this shows that ForceSaveData wins over it.
  d.ForceSaveData = true;
  EXPECT_NE(ComponentToText(&d).find("Data"), std::string::npos);
}

// ---- Sources ---------------------------------------------------------------------------

TEST(SeriesSources, SameSourceTwiceKeepsOneEntry) {
  TTestChart chart;
  auto* a = new TTestSeries(&chart);
  auto* b = new TTestSeries(&chart);
  a->SetParentChart(&chart);
  b->SetParentChart(&chart);
  b->SetDataSource(a);
  // The result -1 stands for a source already listed, and the link is counted once at both ends.
  EXPECT_EQ(b->DataSources()->AddSource(a), -1);
  EXPECT_EQ(b->DataSources()->Count(), 1);
  EXPECT_EQ(a->Dependents()->Count(), 1);
  EXPECT_FALSE(b->ManualData());
}

TEST(SeriesSources, CircularAndInvalidSourcesAreRefused) {
  TTestChart chart;
  auto* a = new TTestSeries(&chart);
  auto* b = new TTestSeries(&chart);
  auto* c = new TTestSeries(&chart);
  for (TTestSeries* s : {a, b, c}) s->SetParentChart(&chart);
  b->SetDataSource(a);
  c->SetDataSource(b);
  try {
    // With b fed by a and c fed by b, this would close the ring a, c, b, a. The check therefore
    // has to follow the chain, as c does not use a directly.
    a->SetDataSource(c);
    FAIL();
  } catch (const ChartException& e) {
    EXPECT_STREQ(e.what(), "Circular Series dependences are not allowed");
  }
  // The refused source must not stay behind in the list.
  EXPECT_EQ(a->DataSources()->Count(), 0);
  TComponent plain(nullptr);
  plain.SetName("Plain");
  try {
    a->SetDataSource(&plain);
    FAIL();
  } catch (const ChartException& e) {
    EXPECT_STREQ(e.what(), "No valid DataSource: Plain");
  }
  TTestSeries loose;
  try {
    // The same component is invalid here too, but the missing chart is reported first.
    loose.SetDataSource(&plain);
    FAIL();
  } catch (const ChartException& e) {
    EXPECT_STREQ(e.what(), "No ParentChart to validate DataSource");
  }
}

TEST(SeriesSources, RemovingTheSourceRefillsAndFreeingASourceUnlinks) {
  TTestChart chart;
  auto* a = new TTestSeries(&chart);
  auto* b = new TTestSeries(&chart);
  a->SetParentChart(&chart);
  b->SetParentChart(&chart);
  a->AddXYPoint(1, 1);
  b->SetDataSource(a);
  EXPECT_EQ(b->PointCount(), 1);
  b->SetDataSource(nullptr);
  EXPECT_EQ(b->DataSources()->Count(), 0);
  EXPECT_EQ(b->PointCount(), 0);  // not manual: the points go with the source
  EXPECT_EQ(a->Dependents()->Count(), 0);
  b->SetDataSource(a);
  // Freed while b still uses it, so a has to take itself out of b's list or b would keep a
  // dangling pointer.
  delete a;
  EXPECT_EQ(b->DataSources()->Count(), 0);
}

TEST(SeriesSources, OneSourceStreamsAsDataSourceTwoAsDataSources) {
  RegisterTestChartClasses();
  TComponent form(nullptr);
  auto* chart = new TTestChart(&form, 200, 150, false);
  chart->SetName("Chart1");
  auto* a = new TTestSeries(&form);
  auto* b = new TTestSeries(&form);
  auto* sum = new TTestSeries(&form);
  a->SetName("A");
  b->SetName("B");
  sum->SetName("Sum");
  for (TTestSeries* s : {a, b, sum}) s->SetParentChart(chart);
  sum->SetDataSource(a);
  std::string text = ComponentToText(sum);
  // The search is for the plural, which the singular "DataSource" does not match, so a single
  // source under that name passes.
  EXPECT_EQ(text.find("DataSources"), std::string::npos);
  sum->DataSources()->AddSource(b);
  text = ComponentToText(sum);
  EXPECT_NE(text.find("DataSources"), std::string::npos);
}

// A source component that fills its series with three points.
class TListSource : public TGrafSeriesSource {
public:
  using TGrafSeriesSource::TGrafSeriesSource;
  // The call is counted even when no series is linked. Old points are removed first, so a repeated
  // load does not pile them up.
  void Load() override {
    ++Loads;
    if (!Series()) return;
    Series()->RemoveAllPoints();
    for (int i = 0; i < 3; ++i) Series()->AddXYPoint(i, 10 * i);
  }
  int Loads = 0;
};

TEST(SeriesSources, SourceComponentsFillTheirSeriesWhileActive) {
  TTestChart chart;
  auto* s = new TTestSeries(&chart);
  s->SetParentChart(&chart);
  // Created without an owner, so the test deletes the source itself.
  auto* source = new TListSource(nullptr);
  source->SetSeries(s);
  EXPECT_EQ(s->DataSource(), source);
  EXPECT_EQ(source->Loads, 0);  // inactive at creation
  source->Open();
  EXPECT_EQ(source->Loads, 1);
  EXPECT_EQ(s->PointCount(), 3);
  EXPECT_FALSE(s->ManualData());
  EXPECT_TRUE(source->FeedsSeries(s));
  source->Close();
  EXPECT_EQ(s->PointCount(), 0);
  source->LoadMode = true;
  source->Open();
  source->Close();
  EXPECT_EQ(s->PointCount(), 3);  // load mode keeps the points
  delete source;
  EXPECT_EQ(s->DataSource(), nullptr);
  auto* again = new TListSource(nullptr);
  again->SetSeries(s);
  // The reverse order of the case above: the series goes first, and the source must drop its
  // pointer before it is deleted in turn.
  delete s;  // the source forgets the freed series
  EXPECT_EQ(again->Series(), nullptr);
  delete again;
}

}  // namespace
