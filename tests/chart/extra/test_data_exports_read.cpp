// The series data exports read by other programs' readers (python3's csv,
// XML and HTML parsers, xlrd for the worksheet): every series of a chart
// brings its own columns (a gantt's start dates and a candle's dates though
// the first series has none), every row has a field under every header
// whether it has a label or a point there, and every number reads back as
// the value stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/file_text.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/extra/series/gantt_series.h"
#include "chart/series/financial.h"
#include "chart/series/line_series.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/combos.h"
#include "platform/ui/controls/editctrls.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/radio.h"
#include "platform/ui/controls/stdctrls.h"
#include "support/editorhost.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"
#include "support/testlocale.h"

namespace {

// What a reader sees in a cell: text, a number, a worksheet's date or time
// (its number format and value), or nothing.
struct TCell {
  enum TKind { ckEmpty, ckText, ckNumber, ckDate } Kind = ckEmpty;
  std::string Text;  // the format of a date
  double Number = 0;
};
TCell Text(const std::string& S) { return {TCell::ckText, S, 0}; }
TCell Number(double V) { return {TCell::ckNumber, "", V}; }
TCell Date(const std::string& Format, double V) { return {TCell::ckDate, Format, V}; }

std::string JsonText(const std::string& S) {
  std::string out = "\"";
  for (char ch : S) {
    if (ch == '"' || ch == '\\') out += std::string("\\") + ch;
    else if (static_cast<unsigned char>(ch) < 0x20) out += testlocale::CFormat("\\u%04x", static_cast<unsigned>(ch));
    else out += ch;
  }
  return out + "\"";
}
using TRow = std::vector<TCell>;

std::string Json(const std::vector<TRow>& Rows) {
  std::string out = "[";
  for (size_t r = 0; r < Rows.size(); ++r) {
    out += r ? ",\n[" : "[";
    for (size_t c = 0; c < Rows[r].size(); ++c) {
      const TCell& cell = Rows[r][c];
      if (c) out += ",";
      if (cell.Kind == TCell::ckEmpty) {
        out += "null";
      } else if (cell.Kind == TCell::ckNumber) {
        out += testlocale::CFormat("%.17g", cell.Number);
      } else if (cell.Kind == TCell::ckDate) {
        out += "[" + JsonText(cell.Text) + "," + testlocale::CFormat("%.17g", cell.Number) + "]";
      } else {
        out += JsonText(cell.Text);
      }
    }
    out += "]";
  }
  return out + "]\n";
}

// The reader's verdict: empty when the file reads as expected.
std::string ReadBack(const std::string& Kind, const std::string& Bytes, const std::vector<TRow>& Expected,
                     const std::string& Extra = "") {
  TTempDir dir;
  const std::string file = dir.Write("export", Bytes);
  const std::string want = dir.Write("expected.json", Json(Expected));
  const char* src = std::getenv("ZELVORA_SOURCE_DIR");
  // The system's python, which has the worksheet reader the build installs.
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string command = python + " '" + std::string(src ? src : ".") + "/tests/chart/extra/read_export.py' " +
                              Kind + " '" + file + "' '" + want + "' " + Extra + " 2>&1";
  std::string said;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    if (pclose(p) != 0 && said.empty()) said = "the reader failed";
  }
  return said.empty() || Kind == "xls" ? said : said + "--- file:\n" + Bytes;
}

// The reader's verdict on a list of jobs (read_export.py --jobs): a line
// "job N: ..." for each difference.
std::string ReadJobs(const std::string& JobsFile) {
  const char* src = std::getenv("ZELVORA_SOURCE_DIR");
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string command = python + " '" + std::string(src ? src : ".") +
                              "/tests/chart/extra/read_export.py' --jobs '" + JobsFile + "' 2>&1";
  std::string said;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    if (pclose(p) != 0 && said.empty()) said = "the reader failed";
  }
  return said;
}

std::string Exported(TSeriesData& Data) {
  TStringStream s;
  Data.SaveTextToStream(s);
  return s.DataString();
}

// A column as a reader finds it: its header and, per row, the value of one
// series' list (nothing past the series' points).
struct TColumn {
  std::string Header;
  TChartSeries* Series;
  TChartValueList* List;
};

class DataExportsRead : public ::testing::Test {
protected:
  void SetUp() override {
    editorhost::EnsureEditor();
    // Index positions, and a single (data read in single precision).
    alpha = new TLineSeries(&chart);
    alpha->SetParentChart(&chart);
    alpha->SetTitle("Alpha");
    for (double y : {1.5, static_cast<double>(10.02f), -3.0}) alpha->AddSingleValue(y);
    // Positions of its own, and a double no 15 digits hold.
    beta = new TLineSeries(&chart);
    beta->SetParentChart(&chart);
    beta->SetTitle("Beta");
    beta->AddXYPoint(0.5, 0.1 + 0.2);
    beta->AddXYPoint(2, 1e20);
    beta->AddXYPoint(7.25, -4.5e-7);
    // Tasks: start and end dates, rows 0 and 1, the first leading to the second.
    plan = new TGanttSeries(&chart);
    plan->SetParentChart(&chart);
    plan->SetTitle("Plan");
    plan->AddGanttTask(45000.25, 45003.5, 0);
    plan->AddGanttTask(45001, 45006.75, 1);
    plan->NextTask()->SetValue(0, 1);
    // Dated prices.
    price = new TCandleSeries(&chart);
    price->SetParentChart(&chart);
    price->SetTitle("Price");
    for (int i = 0; i < 4; ++i) price->AddOHLCPoint(45000 + i, 10 + i, 12.5 + i, 9.25 + i, 11 + i);
  }

  void Label(bool Labels) {
    if (!Labels) return;
    alpha->SetPointLabel(1, "mid");
    price->SetPointLabel(3, "last");
  }

  // The columns each series brings, in the order of the chart.
  std::vector<std::vector<TColumn>> Columns() const {
    return {
        {{"Alpha", alpha, alpha->YValues()}},
        {{"X", beta, beta->XValues()}, {"Beta", beta, beta->YValues()}},
        {{"Start", plan, plan->XValues()},
         {"Y", plan, plan->YValues()},
         {"End", plan, plan->EndValues()},
         {"NextTask", plan, plan->NextTask()}},
        {{"Date", price, price->XValues()},
         {"Close", price, price->YValues()},
         {"High", price, price->HighValues()},
         {"Low", price, price->LowValues()},
         {"Open", price, price->OpenValues()}},
    };
  }

  static bool HasLabels(TChartSeries* S) {
    for (int i = 0; i < S->Count(); ++i)
      if (!S->PointLabel(TPointIndex::OfSeries(i)).empty()) return true;
    return false;
  }

  // Text: one label column for the row (the first label any series has
  // there), the dates as the date texts.
  std::vector<TRow> TextTable(bool Labels) const {
    std::vector<TRow> rows(1);
    if (Labels) rows[0].push_back(Text("Text"));
    for (const auto& series : Columns())
      for (const TColumn& c : series) rows[0].push_back(Text(c.Header));
    for (int i = 0; i < 4; ++i) {
      TRow row;
      if (Labels) {
        std::string label;
        for (TChartSeries* s : {static_cast<TChartSeries*>(alpha), static_cast<TChartSeries*>(price)})
          if (label.empty() && i < s->Count()) label = s->PointLabel(TPointIndex::OfSeries(i));
        row.push_back(label.empty() ? TCell{} : Text(label));
      }
      for (const auto& series : Columns())
        for (const TColumn& c : series) {
          if (i >= c.Series->Count()) row.push_back({});
          else if (c.List->DateTime()) row.push_back(Text(DateTimeToStr(c.List->GetValue(TPointIndex::OfSeries(i)))));
          else row.push_back(Number(c.List->GetValue(TPointIndex::OfSeries(i))));
        }
      rows.push_back(row);
    }
    return rows;
  }

  // HTML and worksheet: a label column for each series that has labels;
  // nothing in a series' cells past its points. The worksheet names every
  // value column after its list, and shows a date-time as a date, a date
  // and time or (without a date) a time of day.
  std::vector<TRow> SheetTable(bool Worksheet) const {
    std::vector<TRow> rows(1);
    for (const auto& series : Columns()) {
      if (HasLabels(series[0].Series)) rows[0].push_back(Text("Text"));
      for (const TColumn& c : series) rows[0].push_back(Text(Worksheet ? c.List->Name() : c.Header));
    }
    for (int i = 0; i < 4; ++i) {
      TRow row;
      for (const auto& series : Columns()) {
        TChartSeries* s = series[0].Series;
        if (HasLabels(s))
          row.push_back(i < s->Count() && !s->PointLabel(TPointIndex::OfSeries(i)).empty()
                            ? Text(s->PointLabel(TPointIndex::OfSeries(i)))
                            : TCell{});
        for (const TColumn& c : series) {
          const double v = i < s->Count() ? c.List->GetValue(TPointIndex::OfSeries(i)) : 0;
          if (i >= s->Count()) row.push_back({});
          else if (Worksheet && c.List->DateTime()) row.push_back(Date(SheetDateFormat(v), v));
          else row.push_back(Number(v));
        }
      }
      rows.push_back(row);
    }
    return rows;
  }

  static std::string SheetDateFormat(double V) {
    if (V >= 0 && V < 1) return "hh:mm:ss";
    return V == std::floor(V) ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss";
  }

  // XML: a row per point, its series' title and attributes.
  std::vector<TRow> XmlTable() const {
    std::vector<TRow> rows;
    for (const auto& series : Columns()) {
      TChartSeries* s = series[0].Series;
      for (int i = 0; i < s->Count(); ++i) {
        TRow row{Text(s->Title())};
        if (HasLabels(s)) {
          row.push_back(Text("text"));
          row.push_back(Text(s->PointLabel(TPointIndex::OfSeries(i))));
        }
        for (const TColumn& c : series) {
          // A series of two lists names its value column after itself in
          // the tables, after its list in XML.
          row.push_back(Text(c.List->Name()));
          row.push_back(Number(c.List->GetValue(TPointIndex::OfSeries(i))));
        }
        rows.push_back(row);
      }
    }
    return rows;
  }

  TChart chart{nullptr};
  TLineSeries* alpha = nullptr;
  TLineSeries* beta = nullptr;
  TGanttSeries* plan = nullptr;
  TCandleSeries* price = nullptr;
};

TEST_F(DataExportsRead, EverySeriesGivesItsColumnsUnderTheirHeadersInEveryFormat) {
  for (bool labels : {false, true}) {
    SCOPED_TRACE(labels ? "labels on some rows" : "no labels");
    Label(labels);
    // The export dialog's choices: header and labels on.
    {
      SCOPED_TRACE("text, tab");
      TSeriesDataText text(&chart, nullptr);
      text.IncludeHeader = true;
      EXPECT_EQ(ReadBack("text", Exported(text), TextTable(labels), "tab"), "");
    }
    {
      SCOPED_TRACE("text, comma and quotes");
      TSeriesDataText text(&chart, nullptr);
      text.IncludeHeader = true;
      text.Delimiter = ',';
      text.Quotes = "\"";
      EXPECT_EQ(ReadBack("text", Exported(text), TextTable(labels), "comma quote"), "");
    }
    {
      SCOPED_TRACE("xml");
      TSeriesDataXML xml(&chart, nullptr);
      EXPECT_EQ(ReadBack("xml", Exported(xml), XmlTable()), "");
    }
    {
      SCOPED_TRACE("html");
      TSeriesDataHTML html(&chart, nullptr);
      html.IncludeHeader = true;
      EXPECT_EQ(ReadBack("html", Exported(html), SheetTable(false)), "");
    }
    {
      SCOPED_TRACE("worksheet");
      TSeriesDataXLS xls(&chart, nullptr);
      xls.IncludeHeader = true;
      EXPECT_EQ(ReadBack("xls", Exported(xls), SheetTable(true)), "");
    }
  }
}

// Every data format the export dialog offers, with and without labels and
// the index, read back by another program's reader: each series' Text column
// holds that series' own labels, empty where it has none or no point (the
// delimited text has one Text column for the line: the first label any series
// has there). The same after the chart editor's data grid was walked through
// its Text column with the cell editor and left as it was: a walk once gave
// the first series' labels to every series.
TEST(DataExportLabels, EachSeriesTextColumnHoldsItsOwnLabelsInEveryFormatTheDialogOffers) {
  editorhost::EnsureEditor();
  TForm form(nullptr);
  form.SetBounds(40, 40, 700, 400);
  auto* chart = new TChart(&form);
  chart->SetParent(&form);
  chart->SetBounds(0, 0, 10, 10);
  struct TSeriesCase {
    const char* Title;
    std::vector<double> Y;
    std::vector<std::string> Labels;
  };
  // Labels on the same rows differing, rows without, and 3, 5 and 2 points.
  const TSeriesCase given[] = {
      {"Alpha", {1.5, 2, 3}, {"a0", "", "a2"}},
      {"Beta", {10, 11, 12, 13, 14}, {"b0", "b1", "", "", "b4"}},
      {"Gamma", {20, 21}, {"", "g1"}},
  };
  // The delimited text's one label per line.
  const std::vector<std::string> lineLabels = {"a0", "b1", "a2", "", "b4"};
  for (const TSeriesCase& g : given) {
    auto* s = new TLineSeries(&form);
    s->SetParentChart(chart);
    s->SetTitle(g.Title);
    for (size_t i = 0; i < g.Y.size(); ++i) s->AddSingleValue(g.Y[i], g.Labels[i]);
  }
  const int lines = 5;
  auto* grid = new TChartGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 20, 680, 300);
  form.Show();
  grid->SetChart(chart);

  TGrafExportForm dialog(nullptr);
  dialog.SetTag(reinterpret_cast<intptr_t>(chart));
  dialog.Show();
  dialog.PageControl1->SetActivePage(dialog.TabData);
  // The formats the dialog offers, by the reader of each: the delimited text
  // with its tab and, quoted, with its comma.
  struct TFormat {
    const char* Item;
    const char* Reader;
    const char* Delimiter;  // the delimiter box's item; the reader's name of it
    const char* ReadAs;
    const char* Quotes;
  };
  const TFormat formats[] = {
      {"Text", "text", "Tab", "tab", ""}, {"Text", "text", "Comma", "comma quote", "\""},
      {"XML", "xml", "", "", ""},         {"HTML Table", "html", "", "", ""},
      {"Excel", "xls", "", "", ""},
  };
  std::vector<std::string> offered;
  for (int i = 0; i < dialog.RGText->Items()->Count(); ++i) offered.push_back(dialog.RGText->Items()->Strings(i));
  for (const std::string& item : offered) {
    bool read = false;
    for (const TFormat& f : formats) read |= item == f.Item;
    EXPECT_TRUE(read) << "no reader for the dialog's format " << item;
  }

  // What a reader finds, from the cases above.
  const auto expected = [&](const std::string& Reader, bool Labels, bool Index) {
    std::vector<TRow> rows;
    if (Reader == "xml") {
      for (const TSeriesCase& g : given)
        for (size_t i = 0; i < g.Y.size(); ++i) {
          TRow row{Text(g.Title)};
          if (Index) row.insert(row.end(), {Text("index"), Number(static_cast<double>(i))});
          if (Labels) row.insert(row.end(), {Text("text"), Text(g.Labels[i])});
          row.insert(row.end(), {Text("Y"), Number(g.Y[i])});
          rows.push_back(row);
        }
      return rows;
    }
    TRow header;
    if (Index) header.push_back(Text("Index"));
    if (Labels && Reader == "text") header.push_back(Text("Text"));
    for (const TSeriesCase& g : given) {
      if (Labels && Reader != "text") header.push_back(Text("Text"));
      header.push_back(Text(Reader == "xls" ? "Y" : g.Title));
    }
    rows.push_back(header);
    for (int i = 0; i < lines; ++i) {
      const auto label = [](const std::string& L) { return L.empty() ? TCell{} : Text(L); };
      TRow row;
      if (Index) row.push_back(Number(i));
      if (Labels && Reader == "text") row.push_back(label(lineLabels[static_cast<size_t>(i)]));
      for (const TSeriesCase& g : given) {
        const bool has = static_cast<size_t>(i) < g.Y.size();
        if (Labels && Reader != "text") row.push_back(has ? label(g.Labels[static_cast<size_t>(i)]) : TCell{});
        row.push_back(has ? Number(g.Y[static_cast<size_t>(i)]) : TCell{});
      }
      rows.push_back(row);
    }
    return rows;
  };

  for (bool walked : {false, true}) {
    if (walked) {
      // F2 and Enter on every Text cell, as the grid shows it.
      grid->SetFocus();
      for (int i = 0; i < lines; ++i) {
        grid->SetCol(1);
        ASSERT_EQ(grid->CellText(1, grid->FixedRows() - 1), "Text");
        grid->SetRow(grid->FixedRows() + i);
        guitest::Key(grid, VK_F2);
        ASSERT_TRUE(grid->EditorShown());
        guitest::Key(grid->InplaceEditor(), VK_RETURN, "\r");
      }
    }
    for (const TFormat& f : formats)
      for (bool labels : {true, false})
        for (bool index : {false, true}) {
          SCOPED_TRACE(std::string(f.Item) + " " + f.Delimiter + (labels ? ", labels" : ", no labels") +
                       (index ? ", index" : "") + (walked ? ", after the grid's Text column was walked" : ""));
          const auto at = std::find(offered.begin(), offered.end(), f.Item);
          ASSERT_NE(at, offered.end());
          dialog.RGText->SetItemIndex(static_cast<int>(at - offered.begin()));
          if (*f.Delimiter) dialog.CBDelim->SetItemIndex(dialog.CBDelim->Items()->IndexOf(f.Delimiter));
          dialog.EQuotes->SetText(f.Quotes);
          dialog.CBSeries->SetItemIndex(0);  // "(all)"
          dialog.CBLabels->SetChecked(labels);
          dialog.CBIndex->SetChecked(index);
          dialog.CBHeader->SetChecked(true);
          dialog.CBColors->SetChecked(false);
          std::unique_ptr<TGrafExportData> data = dialog.CreateDataExporter();
          ASSERT_NE(data, nullptr);
          TStringStream out;
          data->SaveTextToStream(out);
          EXPECT_EQ(ReadBack(f.Reader, out.DataString(), expected(f.Reader, labels, index), f.ReadAs), "");
        }
  }
}

// Whether the exported text of a value gives it back read as the user reads
// it: a single (data read in single precision) in single precision, any other
// value as a double.
bool ReadsBack(double Value) {
  const std::string text = ExportNumberText(Value);
  const float single = static_cast<float>(Value);
  if (static_cast<double>(single) == Value) {
    float back = 0;
    return std::from_chars(text.data(), text.data() + text.size(), back).ec == std::errc() && back == single;
  }
  double back = 0;
  return std::from_chars(text.data(), text.data() + text.size(), back).ec == std::errc() && back == Value;
}

// Numbers as the exports write them: the shortest text that reads back to
// the value, a value read in single precision as the single's shortest, a
// decimal point whatever the locale.
TEST(DataExportNumbers, TheShortestTextThatReadsBack) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {static_cast<double>(10.02f), "10.02"},
      {0.1 + 0.2, "0.30000000000000004"},
      {10.02, "10.02"},
      {-3, "-3"},
      {0, "0"},
      {100000, "100000"},
      {123456.789, "123456.789"},
      {1e20, "1e+20"},
      {-4.5e-7, "-4.5e-07"},
      {0.0001, "0.0001"},
      {45000.25, "45000.25"},
  };
  for (bool comma : {false, true}) {
    TScopedLocale locale(comma ? "de_DE.UTF-8" : "C");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Text);
      EXPECT_EQ(ExportNumberText(c.Value), c.Text);
      EXPECT_TRUE(ReadsBack(c.Value));
    }
    // Singles of every size and doubles of sixteen and seventeen digits.
    uint64_t state = 12345;
    auto next = [&state] { return state = state * 6364136223846793005u + 1442695040888963407u; };
    for (int i = 0; i < 2000; ++i) {
      float single = 0;
      const auto bits = static_cast<uint32_t>(next() >> 32);
      std::memcpy(&single, &bits, sizeof single);
      if (std::isfinite(single)) {
        EXPECT_TRUE(ReadsBack(single)) << single;
      }
      const double mantissa = static_cast<double>(next() >> 11) / 9007199254740992.0;
      const double value = std::ldexp(1 + mantissa, static_cast<int>(next() % 200) - 100);
      EXPECT_TRUE(ReadsBack(value)) << value;
    }
  }
}

// Every file the chart library writes a chart's labels into, read by its
// reader: the chart file in both forms by this library (and by an older one
// as Windows-1252 text), the data exports by python3's csv, XML and HTML
// parsers (the HTML in the character set it declares) and xlrd. A label
// comes back whole, or the save's report names it with what the file holds.
// Once "2θ σ" was "2? ?" without a word in the chart file and the worksheet.
TEST(LabelsInFiles, EveryWriterKeepsALabelWholeOrTheSaveSaysHow) {
  editorhost::EnsureEditor();
  const std::string theta = "\u03B8";
  std::string thetas, thetasKept, thetaRefsKept;
  for (int i = 0; i < 60; ++i) thetas += theta;
  for (int i = 0; i < 42; ++i) thetasKept += theta, thetaRefsKept += "&#952;";
  const std::string q300(300, 'q'), q255(255, 'q');
  const std::vector<std::string> labels = {"2\u03B8 \u03C3", "5 \u20AC & <b>", "&#952; typed", q300, thetas};
  // As the readers of the chart file and of the worksheet find them.
  const std::vector<std::string> inChartFile = {labels[0], labels[1], labels[2], q255, thetasKept};
  const std::vector<std::string> inSheet = {"2&#952; &#963;", labels[1], labels[2], q255, thetaRefsKept};

  TChart chart(nullptr);
  auto* series = new TLineSeries(&chart);
  series->SetParentChart(&chart);
  series->SetTitle("Labels");
  for (size_t i = 0; i < labels.size(); ++i) series->AddXYPoint(static_cast<double>(i), 10.0 + i, labels[i]);

  // The rows a reader of a table finds: a header, then label and value.
  const auto table = [&](const char* valueHeader, const std::vector<std::string>& found) {
    std::vector<TRow> rows{{Text("Text"), Text(valueHeader)}};
    for (size_t i = 0; i < found.size(); ++i) rows.push_back({Text(found[i]), Number(10.0 + i)});
    return rows;
  };
  std::vector<TRow> xmlRows;
  for (size_t i = 0; i < labels.size(); ++i)
    xmlRows.push_back({Text("Labels"), Text("text"), Text(labels[i]), Text("Y"), Number(10.0 + i)});
  const auto chartFile = [&](bool asText) {
    return [&, asText](const std::string& bytes) -> std::string {
      TChart read(nullptr);
      TStringStream in(bytes);
      ReadChartStream(&read, in);
      if (read.NumberOfSeries() != 1) return "no series read";
      std::string wrong;
      for (size_t i = 0; i < inChartFile.size(); ++i)
        if (read.SeriesAt(0)->PointLabel(TPointIndex::OfSeries(static_cast<int>(i))) != inChartFile[i])
          wrong += "label " + std::to_string(i) + ": " +
                   read.SeriesAt(0)->PointLabel(TPointIndex::OfSeries(static_cast<int>(i))) + "\n";
      // An older reader finds the character as its reference.
      if (!asText && bytes.find("2&#952; &#963;") == std::string::npos) wrong += "no reference in the file\n";
      return wrong;
    };
  };
  const auto exported = [](std::unique_ptr<TSeriesData> data) {
    return [d = std::shared_ptr<TSeriesData>(std::move(data))] {
      d->IncludeHeader = true;
      return Exported(*d);
    };
  };
  const struct {
    const char* Writer;
    std::function<std::string()> Save;
    std::function<std::string(const std::string&)> Read;  // empty when the reader finds what is expected
    std::vector<size_t> Reported;                         // the labels the save names
  } writers[] = {
      {"chart file",
       [&] {
         TStringStream s;
         WriteChartStream(&chart, s, true, false);
         return s.DataString();
       },
       chartFile(false),
       {3, 4}},
      {"chart file, text form",
       [&] {
         TStringStream s;
         WriteChartStream(&chart, s, true, true);
         return s.DataString();
       },
       chartFile(true),
       {3, 4}},
      {"delimited text",
       exported(std::make_unique<TSeriesDataText>(&chart, series)),
       [&](const std::string& b) { return ReadBack("text", b, table("Labels", labels), "tab"); },
       {}},
      {"XML",
       exported(std::make_unique<TSeriesDataXML>(&chart, series)),
       [&](const std::string& b) { return ReadBack("xml", b, xmlRows); },
       {}},
      {"HTML",
       exported(std::make_unique<TSeriesDataHTML>(&chart, series)),
       [&](const std::string& b) { return ReadBack("html", b, table("Labels", labels)); },
       {}},
      {"worksheet",
       exported(std::make_unique<TSeriesDataXLS>(&chart, series)),
       [&](const std::string& b) { return ReadBack("xls", b, table("Y", inSheet)); },
       {0, 3, 4}},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.Writer);
    TFileTextReport report;
    const std::string bytes = w.Save();
    EXPECT_EQ(w.Read(bytes), "");
    ASSERT_EQ(report.Changes().size(), w.Reported.size()) << report.Message();
    for (size_t k = 0; k < w.Reported.size(); ++k) EXPECT_EQ(report.Changes()[k].Text, labels[w.Reported[k]]);
    const std::string message = report.Message();
    if (w.Reported.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find("\"" + std::string(40, 'q') + "...\" keeps its first 255 of 300 characters."),
                std::string::npos)
          << message;
    }
    if (std::string(w.Writer) == "worksheet") {
      EXPECT_NE(message.find("\"2\u03B8 \u03C3\" is written \"2&#952; &#963;\"."), std::string::npos) << message;
    }
  }
}

// A task that starts at a time of day (no date) is a time in the text export,
// never a date of 1899, and every date-time cell of the worksheet has a date,
// time or date and time format, as a workbook reader finds it.
TEST(DataExportTimes, ATimeOfDayIsATimeInTheTextAndTheWorksheet) {
  editorhost::EnsureEditor();
  TChart chart(nullptr);
  auto* day = new TGanttSeries(&chart);
  day->SetParentChart(&chart);
  day->SetTitle("Day");
  day->AddGanttTask(0.375, 0.5, 0);
  day->AddGanttTask(45000.25, 45001, 1);
  const double next0 = day->NextTask()->GetValue(0), next1 = day->NextTask()->GetValue(1);
  TSeriesDataText text(&chart, day);
  text.IncludeHeader = true;
  EXPECT_EQ(ReadBack("text", Exported(text),
                     {{Text("Start"), Text("Y"), Text("End"), Text("NextTask")},
                      {Text("09:00:00"), Number(0), Text("12:00:00"), Number(next0)},
                      {Text("15/03/2023 06:00:00"), Number(1), Text("16/03/2023"), Number(next1)}},
                     "tab"),
            "");
  TSeriesDataXLS xls(&chart, day);
  xls.IncludeHeader = true;
  EXPECT_EQ(ReadBack("xls", Exported(xls),
                     {{Text("Start"), Text("Y"), Text("End"), Text("NextTask")},
                      {Date("hh:mm:ss", 0.375), Number(0), Date("hh:mm:ss", 0.5), Number(next0)},
                      {Date("dd/mm/yyyy hh:mm:ss", 45000.25), Number(1), Date("dd/mm/yyyy", 45001), Number(next1)}}),
            "");
}

// What a user saves from the export dialog, in every format and with every
// delimiter it offers, read by another program's reader at its defaults
// (python3's csv with the delimiter and quote the file uses, ElementTree,
// html.parser in the declared character set, xlrd with no encoding of ours):
// each case's table comes back as the chart holds it, or the save's report
// names the text the file could not keep. A row is one format and one case,
// each in a chart and a file of its own, so that a broken case breaks no
// other. A label holding the quote came back as `Ä é,q";x"`, one holding the
// delimiter split its line, xlrd refused a sheet holding "ä", a null point's
// values were written as if drawn, and then its place (its X, a horizontal
// series' Y) was left out too, so that nothing said where the gap is.
TEST(DataExportReaders, EveryFormatTheDialogOffersReadsBackAsTheChartHoldsIt) {
  editorhost::EnsureEditor();
  struct TPoint {
    double X, Y;
    std::string Label;
    TColor Color;  // clNone: a null point
    const char* ColorText;
  };
  struct TCase {
    const char* What;
    std::string Title;
    std::vector<TPoint> Points;
    bool Dates = false;        // X is a date-time list
    std::string InSheet = "";  // the first label as the worksheet's 8-bit text holds it, when not whole
    bool Horizontal = false;   // X holds the values, Y the places
  };
  const std::string quoted = "\xC3\x84 \xC3\xA9,\"q\";x'y";  // Ä é,"q";x'y
  const std::string delimited = "a b\tc,d;e.f";              // every delimiter the dialog offers
  const std::string broken = "one\ntwo\r\nthree";
  const std::string cp1252 = "\xC3\x84 \xC3\xA9 \xE2\x82\xAC \xC5\x93 \xC3\x9F";  // Ä é € œ ß
  const std::string beyond = "2\xCE\xB8 \xCF\x83";                                // 2θ σ
  const auto labelled = [](const char* What, const std::string& Label) {
    return TCase{What, Label, {{0.5, 2.5, Label, clRed, "#ff0000"}, {1.5, -3, "after", clBlue, "#0000ff"}}};
  };
  std::vector<TCase> cases = {
      labelled("a label with the quotes", quoted),
      labelled("a label with every delimiter", delimited),
      labelled("a label with line breaks", broken),
      labelled("Windows-1252 letters", cp1252),
      labelled("letters beyond Windows-1252", beyond),
      {"a null point",
       "Gap",
       {{0.5, 1.5, "a", clRed, "#ff0000"}, {1.5, 7, "gap", clNone, ""}, {2.5, -3, "c", clGreen, "#008000"}}},
      {"dates", "Dated", {{45000.25, 1, "d0", clRed, "#ff0000"}, {45001, 2, "d1", clBlue, "#0000ff"}}, true},
      {"a null point of a horizontal series",
       "Across",
       {{1.5, 0.5, "a", clRed, "#ff0000"}, {7, 1.5, "gap", clNone, ""}, {-3, 2.5, "c", clGreen, "#008000"}},
       false,
       "",
       true},
      {"a null point with a date",
       "Dated gap",
       {{45000.25, 1, "d0", clRed, "#ff0000"}, {45001, 2, "gap", clNone, ""}, {45002, 3, "d2", clBlue, "#0000ff"}},
       true},
  };
  cases[4].InSheet = "2&#952; &#963;";

  // The formats as the dialog offers them: every item of its format box, the
  // delimited text with every item of its delimiter box (the custom one a
  // point, which every number holds) and without quotes, with the double
  // and with the single quote.
  TChart shown(nullptr);
  new TLineSeries(&shown);
  TGrafExportForm offered(nullptr);
  offered.SetTag(reinterpret_cast<intptr_t>(&shown));
  offered.Show();
  struct TFormat {
    int Item, Delimiter;
    std::string Name, Reader, Quote;
    char DelimiterChar;
  };
  std::vector<TFormat> formats;
  for (int f = 0; f < offered.RGText->Items()->Count(); ++f) {
    const std::string item = offered.RGText->Items()->Strings(f);
    const std::string reader = item == "Text"         ? "text"
                               : item == "XML"        ? "xml"
                               : item == "HTML Table" ? "html"
                               : item == "Excel"      ? "xls"
                                                      : "";
    ASSERT_NE(reader, "") << "no reader for the dialog's format " << item;
    if (reader != "text") {
      formats.push_back({f, -1, item, reader, "", 0});
      continue;
    }
    const std::map<std::string, char> delimiters = {
        {"Space", ' '}, {"Tab", '\t'}, {"Comma", ','}, {"Colon", ';'}, {"Custom", '.'}};
    for (int d = 0; d < offered.CBDelim->Items()->Count(); ++d) {
      const std::string delimiter = offered.CBDelim->Items()->Strings(d);
      ASSERT_EQ(delimiters.count(delimiter), 1u) << "no case for the delimiter " << delimiter;
      for (const char* quote : {"", "\"", "'"})
        formats.push_back(
            {f, d, item + ", " + delimiter + ", quotes [" + quote + "]", reader, quote, delimiters.at(delimiter)});
    }
  }

  // What the reader of a format finds: Index, Text, Colors, X and Y; of a
  // null point nothing but its place.
  const auto expected = [](const TCase& C, const std::string& Reader) {
    std::vector<TRow> rows;
    const auto x = [&](const TPoint& P) {
      if (!C.Dates || Reader == "xml" || Reader == "html") return Number(P.X);
      if (Reader == "text") return Text(DateTimeToStr(P.X));
      return Date(P.X == std::floor(P.X) ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss", P.X);
    };
    const auto label = [&](size_t i) {
      return Text(Reader == "xls" && i == 0 && !C.InSheet.empty() ? C.InSheet : C.Points[i].Label);
    };
    if (Reader != "xml")
      rows.push_back({Text("Index"), Text("Text"), Text("Colors"), Text("X"), Text(Reader == "xls" ? "Y" : C.Title)});
    for (size_t i = 0; i < C.Points.size(); ++i) {
      const TPoint& p = C.Points[i];
      const bool null = p.Color == clNone;
      if (Reader == "xml") {
        TRow row{Text(C.Title), Text("index"), Number(static_cast<double>(i)), Text("text"), label(i)};
        if (!null) row.insert(row.end(), {Text("color"), Text(p.ColorText), Text("X"), x(p), Text("Y"), Number(p.Y)});
        else if (C.Horizontal) row.insert(row.end(), {Text("Y"), Number(p.Y)});
        else row.insert(row.end(), {Text("X"), x(p)});
        rows.push_back(row);
      } else if (null) {
        if (C.Horizontal) rows.push_back({Number(static_cast<double>(i)), label(i), {}, {}, Number(p.Y)});
        else rows.push_back({Number(static_cast<double>(i)), label(i), {}, x(p), {}});
      } else {
        rows.push_back({Number(static_cast<double>(i)), label(i), Text(p.ColorText), x(p), Number(p.Y)});
      }
    }
    return rows;
  };

  TTempDir dir;
  std::string jobs = "[";
  struct TRowOfTable {
    std::string What;
    std::string Report;  // what the save's report said, against what it should have
  };
  std::vector<TRowOfTable> table;
  for (const TCase& c : cases) {
    TChart chart(nullptr);
    auto* s = c.Horizontal ? new THorizLineSeries(&chart) : new TLineSeries(&chart);
    s->SetParentChart(&chart);
    s->SetTitle(c.Title);
    s->XValues()->SetDateTime(c.Dates);
    for (const TPoint& p : c.Points) {
      if (p.Color == clNone) s->AddBlankXY(p.X, p.Y, p.Label);
      else s->AddXYPoint(p.X, p.Y, p.Label, p.Color);
    }
    // The dialog as the chart editor shows it for the chart.
    TGrafExportForm dialog(nullptr);
    dialog.SetTag(reinterpret_cast<intptr_t>(&chart));
    dialog.Show();
    dialog.PageControl1->SetActivePage(dialog.TabData);
    for (const TFormat& f : formats) {
      dialog.RGText->SetItemIndex(f.Item);
      if (f.Delimiter >= 0) dialog.CBDelim->SetItemIndex(f.Delimiter);
      dialog.ECustom->SetText(".");
      dialog.EQuotes->SetText(f.Quote);
      dialog.CBSeries->SetItemIndex(0);  // "(all)"
      dialog.CBLabels->SetChecked(true);
      dialog.CBIndex->SetChecked(true);
      dialog.CBHeader->SetChecked(true);
      dialog.CBColors->SetChecked(true);
      const std::string n = std::to_string(table.size());
      const std::string file = dir.File("export" + n);
      TFileTextReport report;
      std::unique_ptr<TGrafExportData> data = dialog.CreateDataExporter();
      ASSERT_NE(data, nullptr);
      data->SaveTextToFile(file);
      // Only the worksheet's 8-bit text cannot hold every letter, and its
      // save names the label it could not.
      std::string said;
      for (const TChangedFileText& change : report.Changes()) said += "[" + change.Text + "]";
      const std::string want = f.Reader == "xls" && !c.InSheet.empty() ? "[" + c.Points[0].Label + "]" : "";
      table.push_back({f.Name + ": " + c.What, said == want ? "" : "the save reported " + said + ", not " + want});
      const std::string expectedFile = dir.Write("expected" + n + ".json", Json(expected(c, f.Reader)));
      jobs += std::string(table.size() > 1 ? ",\n" : "") + "{\"kind\":" + JsonText(f.Reader) +
              ",\"file\":" + JsonText(file) + ",\"expected\":" + JsonText(expectedFile) +
              ",\"delimiter\":" + JsonText(std::string(f.DelimiterChar ? 1 : 0, f.DelimiterChar)) +
              ",\"quote\":" + JsonText(f.Quote) + "}";
    }
  }
  jobs += "]\n";
  const std::string said = ReadJobs(dir.Write("jobs.json", jobs));
  int failed = 0;
  for (size_t n = 0; n < table.size(); ++n) {
    std::string wrong = table[n].Report;
    const std::string prefix = "job " + std::to_string(n) + ": ";
    for (size_t at = said.find(prefix); at != std::string::npos; at = said.find(prefix, at + 1))
      if (at == 0 || said[at - 1] == '\n')
        wrong += said.substr(at + prefix.size(), said.find('\n', at) - at - prefix.size()) + "\n";
    if (!wrong.empty()) ++failed;
    EXPECT_EQ(wrong, "") << table[n].What;
  }
  EXPECT_EQ(failed, 0) << "of " << table.size() << " rows";
  // Nothing but the rows' differences (a reader that broke says so).
  std::string other;
  for (size_t at = 0; at < said.size();) {
    const size_t end = std::min(said.find('\n', at), said.size());
    if (said.compare(at, 4, "job ") != 0) other += said.substr(at, end - at) + "\n";
    at = end + 1;
  }
  EXPECT_EQ(other, "");
}

}  // namespace
