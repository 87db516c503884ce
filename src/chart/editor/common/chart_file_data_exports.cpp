// Series data exports: delimited text, XML, an HTML table and a worksheet stream.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <optional>

#include "chart/core/file_text.h"
#include "chart/core/texts.h"
#include "chart/editor/common/chart_file.h"
#include "platform/gfx/colors.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"

namespace {

const char* const kLineEnd = "\r\n";

// Text inside an attribute value or a cell: the characters markup gives a
// meaning to are written as references; line breaks and tabs survive an
// attribute as references, and the other control characters, which XML
// cannot hold at all, become blanks.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
    }
  }
  return out;
}

TChartValueList* ListOf(TChartSeries* s, int index) { return s->ValuesList()->ListAt(index); }
int ListCount(TChartSeries* s) { return s->ValuesList()->Count(); }

// A date-time value without a date (day 0) is a time of day, a task's start
// hour: its text has no date.
bool TimeOfDay(double Value) { return Value >= 0 && Value < 1; }

std::string DateTimeText(double Value) { return TimeOfDay(Value) ? TimeToStr(Value) : DateTimeToStr(Value); }

}  // namespace

std::string ColorToHexText(TColor Color) {
  const TColorRef rgb = ColorToRGB(Color);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(GetRValue(rgb)),
                static_cast<unsigned>(GetGValue(rgb)), static_cast<unsigned>(GetBValue(rgb)));
  return buf;
}

std::string ExportNumberText(double Value) {
  if (!std::isfinite(Value)) return FloatToStr(Value);
  // A single's shortest text reads back, as the single, to the value; the
  // double's would carry the single's rounding as digits (10.02 read in
  // single precision is the double 10.0200004577637).
  const float single = static_cast<float>(Value);
  const bool isSingle = static_cast<double>(single) == Value;
  // Fixed notation where the general format has it, else with an exponent.
  const double size = std::fabs(Value);
  const std::chars_format form =
      size == 0 || (size >= 1e-4 && size < 1e15) ? std::chars_format::fixed : std::chars_format::scientific;
  char buffer[400];
  const std::to_chars_result r = isSingle ? std::to_chars(buffer, buffer + sizeof buffer, single, form)
                                          : std::to_chars(buffer, buffer + sizeof buffer, Value, form);
  return std::string(buffer, r.ptr);
}

// ---- TSeriesData ----------------------------------------------------------------------------

ZV_CLASS_IMPL(TSeriesData, TGrafExportData)
void TSeriesData::DeclareProperties(TClassInfo& c) {
  c.Boolean<TSeriesData>(
      "IncludeHeader", [](TSeriesData* d) { return d->IncludeHeader; },
      [](TSeriesData* d, bool v) { d->IncludeHeader = v; }, false);
}

TSeriesData::TSeriesData(TCustomAxisPanel* Chart, TChartSeries* Series) : FChart(Chart), FSeries(Series) {
  if (!FChart && FSeries) FChart = FSeries->ParentChart();
}

std::vector<TChartSeries*> TSeriesData::ExportedSeries() const {
  if (FSeries) return {FSeries};
  std::vector<TChartSeries*> all;
  if (FChart) all.assign(FChart->SeriesList()->begin(), FChart->SeriesList()->end());
  return all;
}

std::string TSeriesData::PointLabelOf(TChartSeries* Series, int Index) {
  return Index >= 0 && Index < Series->PointCount() ? Series->PointLabel(TPointIndex::OfSeries(Index)) : std::string();
}

std::optional<double> TSeriesData::ValueOf(TChartSeries* Series, int List, int Index) {
  if (Index < 0 || Index >= Series->PointCount()) return std::nullopt;
  TChartValueList* list = ListOf(Series, List);
  if (Series->PointIsNull(TPointIndex::OfSeries(Index)) && list != Series->OtherList()) return std::nullopt;
  return list->GetValue(TPointIndex::OfSeries(Index));
}

std::optional<TColor> TSeriesData::ColorOf(TChartSeries* Series, int Index) {
  if (Index < 0 || Index >= Series->PointCount() || Series->PointIsNull(TPointIndex::OfSeries(Index)))
    return std::nullopt;
  return Series->PointColor(TPointIndex::OfSeries(Index));
}

namespace {

// The Contents bits of one series, from all its points: its list 0 when
// that holds its values (a horizontal series' main list) or positions other
// than the point indexes.
int ContentsOfSeries(TChartSeries* S) {
  int flags = SeriesDataContents(S, true) & (kSeriesDataX | kSeriesDataColors | kSeriesDataLabels);
  if (S->MainList() == S->XValues()) flags |= kSeriesDataX;
  return flags;
}

}  // namespace

void TSeriesData::GuessContents() {
  FContents = 0;
  for (TChartSeries* s : ExportedSeries()) FContents |= ContentsOfSeries(s);
}

void TSeriesData::PrepareContents() {
  GuessContents();
  int dropped = 0;
  if (!WithLabels) dropped |= kSeriesDataLabels;
  if (!WithColors) dropped |= kSeriesDataColors;
  FContents &= ~dropped;
  FColumns.clear();
  for (TChartSeries* s : ExportedSeries()) FColumns.push_back(ContentsOfSeries(s) & ~dropped);
}

int TSeriesData::LineCount() const {
  if (FSeries) return FSeries->PointCount();
  return FChart ? FChart->LargestPointCount() : 0;
}

std::string TSeriesData::PointLine(int) { return ""; }

std::string TSeriesData::BaseText() {
  std::string text;
  const int lines = LineCount();
  for (int i = 0; i < lines; ++i) {
    text += PointLine(i);
    text += kLineEnd;
  }
  return text;
}

std::string TSeriesData::ExportText() {
  PrepareContents();
  return BaseText();
}

// ---- Delimited text -------------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TSeriesDataText, TSeriesData)

TSeriesDataText::TSeriesDataText(TCustomAxisPanel* Chart, TChartSeries* Series) : TSeriesData(Chart, Series) {}

std::string TSeriesDataText::Written(const TField& Field) const {
  // The double quote is the one every reader takes without being told.
  const std::string quote = Quotes.empty() ? "\"" : Quotes;
  const bool enclosed = (Field.Quoted && !Quotes.empty()) || Field.Text.find(Delimiter) != std::string::npos ||
                        Field.Text.find_first_of("\r\n") != std::string::npos ||
                        Field.Text.find(quote) != std::string::npos;
  if (!enclosed) return Field.Text;
  std::string out = quote;
  for (size_t at = 0; at < Field.Text.size();) {
    if (Field.Text.compare(at, quote.size(), quote) == 0) {
      out += quote + quote;
      at += quote.size();
    } else {
      out += Field.Text[at++];
    }
  }
  return out + quote;
}

std::string TSeriesDataText::Joined(const std::vector<TField>& Fields) const {
  std::string line;
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (i > 0) line += Delimiter;
    line += Written(Fields[i]);
  }
  return line;
}

// One label column (the first label of the row any series has) and one
// colour column (the first series' colours) ahead of the series' values.
std::string TSeriesDataText::HeaderLine() {
  std::vector<TField> fields;
  const std::vector<TChartSeries*> series = ExportedSeries();
  const auto name = [&](const std::string& Name) { fields.push_back({Name, true}); };
  if (WithIndex) name(GrafMsgIndex);
  if (FContents & kSeriesDataLabels) name(GrafMsgText);
  if (ColumnsOf(0) & kSeriesDataColors) name(GrafMsgColors);
  for (size_t k = 0; k < series.size(); ++k) {
    TChartSeries* s = series[k];
    if (ColumnsOf(k) & kSeriesDataX) name(ListOf(s, 0)->Name());
    if (ListCount(s) == 2) {
      name(SeriesDisplayName(s));
    } else {
      for (int l = 1; l < ListCount(s); ++l) name(ListOf(s, l)->Name());
    }
  }
  return Joined(fields);
}

std::string TSeriesDataText::PointLine(int Index) {
  std::vector<TField> fields;
  const std::vector<TChartSeries*> series = ExportedSeries();
  if (WithIndex) fields.push_back({std::to_string(Index)});
  if (FContents & kSeriesDataLabels) {
    std::string label;
    for (size_t k = 0; k < series.size() && label.empty(); ++k) label = PointLabelOf(series[k], Index);
    fields.push_back({label, !label.empty()});
  }
  if (ColumnsOf(0) & kSeriesDataColors) {
    // Past the first series' points the colour of clDefault; a null point has none.
    TChartSeries* first = series.front();
    const std::optional<TColor> color = first->PointCount() > Index ? ColorOf(first, Index) : clDefault;
    fields.push_back({color ? ColorToHexText(*color) : ""});
  }
  auto value = [&](TChartSeries* s, int list) -> TField {
    const std::optional<double> v = ValueOf(s, list, Index);
    if (!v) return {};
    if (ListOf(s, list)->DateTime()) return {DateTimeText(*v), true};
    return {ExportNumberText(*v)};
  };
  for (size_t k = 0; k < series.size(); ++k) {
    if (ColumnsOf(k) & kSeriesDataX) fields.push_back(value(series[k], 0));
    for (int l = 1; l < ListCount(series[k]); ++l) fields.push_back(value(series[k], l));
  }
  return Joined(fields);
}

std::string TSeriesDataText::ExportText() {
  PrepareContents();
  std::string text;
  if (IncludeHeader) text += HeaderLine() + kLineEnd;
  text += BaseText();
  text += kLineEnd;
  return text;
}

// ---- XML ------------------------------------------------------------------------------------

ZV_CLASS_IMPL(TSeriesDataXML, TSeriesData)
void TSeriesDataXML::DeclareProperties(TClassInfo& c) {
  c.Boolean<TSeriesDataXML>(
      "IncludeHeader", [](TSeriesDataXML* d) { return d->IncludeHeader; },
      [](TSeriesDataXML* d, bool v) { d->IncludeHeader = v; }, true);
  c.String<TSeriesDataXML>(
       "Encoding", [](TSeriesDataXML* d) { return d->Encoding; },
       [](TSeriesDataXML* d, const std::string& v) { d->Encoding = v; })
      .WithStored([](TObject* o) { return static_cast<TSeriesDataXML*>(o)->Encoding != DefaultEncoding(); });
}

TSeriesDataXML::TSeriesDataXML(TCustomAxisPanel* Chart, TChartSeries* Series)
    : TSeriesData(Chart, Series), Encoding(DefaultEncoding()) {
  IncludeHeader = true;
}

std::string TSeriesDataXML::DefaultEncoding() {
  // The system's language: the first of the locale variables that is set.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return (v[0] == 'j' && v[1] == 'a') ? "shift_jis" : "ISO-8859-1";
  }
  return "ISO-8859-1";
}

std::string TSeriesDataXML::PointElement(TChartSeries* Series, int Index, int Columns) {
  std::string e = "<point ";
  auto attribute = [&](const std::string& name, const std::string& value, bool first = false) {
    if (!first) e += ' ';
    e += name + "=\"" + Escaped(value) + "\"";
  };
  // A value the point has not (a null point's, but for its place) is no attribute.
  auto value = [&](int list) {
    if (const std::optional<double> v = ValueOf(Series, list, Index))
      attribute(ListOf(Series, list)->Name(), ExportNumberText(*v));
  };
  if (WithIndex) attribute("index", std::to_string(Index), true);
  if (Columns & kSeriesDataLabels) attribute("text", PointLabelOf(Series, Index));
  if (Columns & kSeriesDataColors)
    if (const std::optional<TColor> color = ColorOf(Series, Index)) attribute("color", ColorToHexText(*color));
  if (Columns & kSeriesDataX) value(0);
  for (int l = 1; l < ListCount(Series); ++l) value(l);
  e += "/>";
  return e;
}

std::string TSeriesDataXML::PointLine(int Index) {
  TChartSeries* s = FSeries ? FSeries : (FChart && FChart->NumberOfSeries() > 0 ? FChart->SeriesAt(0) : nullptr);
  // The first exported series' point: the one, or the chart's first.
  return s && Index < s->PointCount() ? PointElement(s, Index, ColumnsOf(0)) : "";
}

std::string TSeriesDataXML::SeriesElement(TChartSeries* Series, int Columns) {
  std::string e = "<series title=\"" + Escaped(SeriesDisplayName(Series)) + "\" type=\"" +
                  Escaped(SeriesTypeDescription(Series)) + "\" color=\"" + ColorToHexText(Series->GetSeriesColor()) +
                  "\">" + kLineEnd;
  e += "<points count=\"" + std::to_string(Series->PointCount()) + "\">" + kLineEnd;
  for (int i = 0; i < Series->PointCount(); ++i) e += PointElement(Series, i, Columns) + kLineEnd;
  e += std::string("</points>") + kLineEnd + "</series>" + kLineEnd + kLineEnd;
  return e;
}

std::string TSeriesDataXML::ExportText() {
  PrepareContents();
  std::string text;
  if (IncludeHeader) {
    text += "<?xml version=\"1.0\"";
    if (!Encoding.empty()) text += " encoding=\"" + Escaped(Encoding) + "\"";
    text += std::string("?>") + kLineEnd;
  }
  const std::vector<TChartSeries*> series = ExportedSeries();
  if (FSeries) {
    text += SeriesElement(FSeries, ColumnsOf(0));
  } else {
    text += std::string("<chart>") + kLineEnd;
    for (size_t k = 0; k < series.size(); ++k) text += SeriesElement(series[k], ColumnsOf(k));
    text += "</chart>";
  }
  return text;
}

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The text in the named encoding; a character the encoding has no place for
// becomes a numeric character reference.
std::string EncodeXmlText(const std::string& utf8, const std::string& encoding) {
  const std::string enc = UpperAscii(encoding);
  if (enc.empty() || enc == "UTF-8" || enc == "UTF8") return utf8;
  auto reference = [](std::string& out, uint32_t cp) { out += "&#" + std::to_string(cp) + ";"; };
  std::string out;
  out.reserve(utf8.size());
  const std::vector<uint32_t> cps = Utf8CodePoints(utf8);
  if (enc == "ISO-8859-1" || enc == "LATIN1" || enc == "ISO_8859-1" || enc == "US-ASCII" || enc == "ASCII") {
    const uint32_t top = (enc == "US-ASCII" || enc == "ASCII") ? 0x7F : 0xFF;
    for (uint32_t cp : cps)
      if (cp <= top) out += static_cast<char>(cp);
      else reference(out, cp);
    return out;
  }
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // An encoding this system cannot write: plain ASCII is valid in every
    // encoding a declaration may name in practice, the rest is referenced.
    for (uint32_t cp : cps)
      if (cp <= 0x7F) out += static_cast<char>(cp);
      else reference(out, cp);
    return out;
  }
  for (uint32_t cp : cps) {
    if (cp <= 0x7F) {
      out += static_cast<char>(cp);
      continue;
    }
    std::string one;
    AppendUtf8(one, cp);
    char buf[16];
    char* in = one.data();
    size_t inLeft = one.size();
    char* o = buf;
    size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) reference(out, cp);
    else out.append(buf, static_cast<size_t>(o - buf));
  }
  iconv_close(cd);
  return out;
}

}  // namespace

void TSeriesDataXML::SaveTextToStream(TStream& Stream) {
  const std::string bytes = EncodeXmlText(ExportText(), Encoding);
  if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- HTML table -----------------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TSeriesDataHTML, TSeriesData)

TSeriesDataHTML::TSeriesDataHTML(TCustomAxisPanel* Chart, TChartSeries* Series) : TSeriesData(Chart, Series) {}

namespace {
std::string Cell(const std::string& text) { return "<td>" + Escaped(text) + "</td>"; }
}  // namespace

std::string TSeriesDataHTML::PointLine(int Index) {
  std::string line = "<tr>";
  if (WithIndex) line += Cell(std::to_string(Index));
  const std::vector<TChartSeries*> series = ExportedSeries();
  for (size_t k = 0; k < series.size(); ++k) {
    TChartSeries* s = series[k];
    const auto value = [&](int list) {
      const std::optional<double> v = ValueOf(s, list, Index);
      line += Cell(v ? ExportNumberText(*v) : "");
    };
    if (ColumnsOf(k) & kSeriesDataLabels) line += Cell(PointLabelOf(s, Index));
    if (ColumnsOf(k) & kSeriesDataColors) {
      const std::optional<TColor> color = ColorOf(s, Index);
      line += Cell(color ? ColorToHexText(*color) : "");
    }
    if (ColumnsOf(k) & kSeriesDataX) value(0);
    for (int l = 1; l < ListCount(s); ++l) value(l);
  }
  return line + "</tr>";
}

std::string TSeriesDataHTML::ExportText() {
  PrepareContents();
  std::string text = "<table border=\"1\">";
  text += kLineEnd;
  if (IncludeHeader) {
    text += "<tr>";
    if (WithIndex) text += Cell(GrafMsgIndex);
    const std::vector<TChartSeries*> series = ExportedSeries();
    for (size_t k = 0; k < series.size(); ++k) {
      TChartSeries* s = series[k];
      if (ColumnsOf(k) & kSeriesDataLabels) text += Cell(GrafMsgText);
      if (ColumnsOf(k) & kSeriesDataColors) text += Cell(GrafMsgColors);
      if (ColumnsOf(k) & kSeriesDataX) text += Cell(ListOf(s, 0)->Name());
      if (ListCount(s) == 2) {
        text += Cell(SeriesDisplayName(s));
      } else {
        for (int l = 1; l < ListCount(s); ++l) text += Cell(ListOf(s, l)->Name());
      }
    }
    text += std::string("</tr>") + kLineEnd;
  }
  text += BaseText();
  text += std::string(kLineEnd) + "</table>";
  return text;
}

void TSeriesDataHTML::SaveTextToStream(TStream& Stream) {
  const std::string bytes = "<meta charset=\"utf-8\">" + std::string(kLineEnd) + ExportText();
  Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- Worksheet stream -----------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TSeriesDataXLS, TSeriesData)

TSeriesDataXLS::TSeriesDataXLS(TCustomAxisPanel* Chart, TChartSeries* Series) : TSeriesData(Chart, Series) {}

std::string TSeriesDataXLS::PointLine(int) { return ""; }

namespace {

// Windows-1252, the code page of the chart library's files (file_text.h).
constexpr uint16_t kSheetCodePage = 1252;

class TSheetWriter {
public:
  explicit TSheetWriter(TStream& Stream) : S(Stream) {}

  void Record(uint16_t type, const std::vector<uint8_t>& data) {
    S.WriteWord(type);
    S.WriteWord(static_cast<uint16_t>(data.size()));
    if (!data.empty()) S.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  }
  // The second attribute byte holds the cell's number format (the FORMAT
  // records' order).
  void CellHead(uint16_t type, int row, int col, uint16_t valueSize, uint8_t format = 0) {
    S.WriteWord(type);
    S.WriteWord(static_cast<uint16_t>(7 + valueSize));
    S.WriteWord(static_cast<uint16_t>(row));
    S.WriteWord(static_cast<uint16_t>(col));
    const uint8_t attributes[3] = {0, format, 0};
    S.WriteBuffer(attributes, 3);
  }
  void Number(int row, int col, double value, uint8_t format = 0) {
    CellHead(3, row, col, 8, format);
    S.WriteDouble(value);
  }
  void Blank(int row, int col) { CellHead(1, row, col, 0); }
  // The sheet's labels are 8-bit text in the chart files' code page.
  void Label(int row, int col, const std::string& utf8) {
    const std::string text = FileTextBytes(utf8, {false, 255});
    CellHead(4, row, col, static_cast<uint16_t>(1 + text.size()));
    S.WriteByte(static_cast<uint8_t>(text.size()));
    if (!text.empty()) S.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }

private:
  TStream& S;
};

// The number formats of a sheet with date-time values, in the order of their
// FORMAT records: a cell names its format by its place here. Without them a
// reader shows a date as its day number (45001); a sheet without date-time
// values gets none.
enum : uint8_t { kGeneralFormat, kTimeFormat, kDateFormat, kDateTimeFormat };
const char* const kSheetFormats[] = {"General", "hh:mm:ss", "dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss"};

// A value of a date-time list shows as the text export writes it: a time of
// day, a date, or both.
uint8_t SheetFormat(TChartValueList* List, double Value) {
  if (!List->DateTime()) return kGeneralFormat;
  if (TimeOfDay(Value)) return kTimeFormat;
  return Value == std::floor(Value) ? kDateFormat : kDateTimeFormat;
}

bool HasDateTimes(const std::vector<TChartSeries*>& Series) {
  for (TChartSeries* s : Series)
    for (int l = 0; l < ListCount(s); ++l)
      if (ListOf(s, l)->DateTime()) return true;
  return false;
}

}  // namespace

void TSeriesDataXLS::SaveTextToStream(TStream& Stream) {
  PrepareContents();
  const std::vector<TChartSeries*> series = ExportedSeries();
  const int lines = LineCount();
  const int64_t rows = static_cast<int64_t>(lines) + (IncludeHeader ? 1 : 0);
  int64_t columns = WithIndex ? 1 : 0;
  for (size_t k = 0; k < series.size(); ++k) {
    for (int flag : {kSeriesDataLabels, kSeriesDataColors, kSeriesDataX})
      if (ColumnsOf(k) & flag) ++columns;
    columns += ListCount(series[k]) - 1;
  }
  if (rows > kWorksheetMaxRows)
    throw ChartException("Too many rows for a worksheet: " + std::to_string(rows) + " (at most " +
                         std::to_string(kWorksheetMaxRows) + ")");
  if (columns > 0xFFFF) throw ChartException("Too many columns for a worksheet: " + std::to_string(columns));

  // Built in memory first: a refused sheet leaves nothing in the stream.
  TMemoryStream sheet;
  TSheetWriter w(sheet);
  const uint8_t bof[12] = {0x09, 0x08, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
  sheet.WriteBuffer(bof, sizeof bof);
  // The code page of the labels' 8-bit text: without it a reader takes them
  // for ASCII, and refuses a sheet holding "ä".
  w.Record(0x0042, {static_cast<uint8_t>(kSheetCodePage & 0xFF), static_cast<uint8_t>(kSheetCodePage >> 8)});
  if (HasDateTimes(series))
    for (const char* format : kSheetFormats) {
      std::vector<uint8_t> data{static_cast<uint8_t>(std::strlen(format))};
      data.insert(data.end(), format, format + std::strlen(format));
      w.Record(0x001E, data);
    }
  w.Record(0x0200, {0, 0, static_cast<uint8_t>(rows & 0xFF), static_cast<uint8_t>(rows >> 8), 0, 0,
                    static_cast<uint8_t>(columns & 0xFF), static_cast<uint8_t>(columns >> 8), 0, 0});
  int row = 0;
  if (IncludeHeader) {
    int col = 0;
    if (WithIndex) w.Label(row, col++, GrafMsgIndex);
    for (size_t k = 0; k < series.size(); ++k) {
      TChartSeries* s = series[k];
      if (ColumnsOf(k) & kSeriesDataLabels) w.Label(row, col++, GrafMsgText);
      if (ColumnsOf(k) & kSeriesDataColors) w.Label(row, col++, GrafMsgColors);
      if (ColumnsOf(k) & kSeriesDataX) w.Label(row, col++, ListOf(s, 0)->Name());
      for (int l = 1; l < ListCount(s); ++l) w.Label(row, col++, ListOf(s, l)->Name());
    }
    ++row;
  }
  for (int i = 0; i < lines; ++i, ++row) {
    int col = 0;
    if (WithIndex) w.Number(row, col++, i);
    for (size_t k = 0; k < series.size(); ++k) {
      TChartSeries* s = series[k];
      const int columns = ColumnsOf(k);
      // A value the point has not (past the series' points, a null point's
      // but for its place) is a blank cell.
      auto value = [&](int l) {
        if (const std::optional<double> v = ValueOf(s, l, i)) w.Number(row, col++, *v, SheetFormat(ListOf(s, l), *v));
        else w.Blank(row, col++);
      };
      if (columns & kSeriesDataLabels) w.Label(row, col++, PointLabelOf(s, i));
      if (columns & kSeriesDataColors) {
        const std::optional<TColor> color = ColorOf(s, i);
        w.Label(row, col++, color ? ColorToHexText(*color) : "");
      }
      if (columns & kSeriesDataX) value(0);
      for (int l = 1; l < ListCount(s); ++l) value(l);
    }
  }
  const uint8_t eof[4] = {0x0A, 0x00, 0x00, 0x00};
  sheet.WriteBuffer(eof, sizeof eof);
  Stream.WriteBuffer(sheet.Memory(), sheet.Size());
}
