// The chart file: a chart with its settings, series, functions and tools (and,
// on request, the series' points) in the component stream's binary form behind
// a four-byte header, or in its text form.
//
// Binary chart stream: the word 0x3060 and the word 343 (little-endian), then
// the component stream ("TPF0" and the chart); older files may carry every
// series' points after the component, each in the format of the series'
// "Data" property. The text form is the component stream's text form, with
// no header. A stream is told by its first four bytes: low word 0x3060 is
// binary, a first byte "O" or "o" is text, anything else is not a chart.
//
// The data exporters of the same unit write the points of one series, or of
// all series of a chart side by side, as delimited text, XML, an HTML table or
// a worksheet stream.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart/core/chart.h"
#include "chart/core/panel.h"
#include "platform/ui/exchange/streaming.h"

// Chart classes that older files name; they add nothing to TChart.
class TChartChart : public TChart {
  ZV_CLASS(TChartChart)
public:
  // As TChart.
  explicit TChartChart(TComponent* AOwner) : TChart(AOwner) {}
};

// A chart class older files name; adds nothing to TChart.
class TODBCChart : public TChart {
  ZV_CLASS(TODBCChart)
public:
  // As TChart.
  explicit TODBCChart(TComponent* AOwner) : TChart(AOwner) {}
};

// The first two words of a binary chart stream: its mark and the version it is written with.
constexpr uint16_t kChartStreamMagic = 0x3060;
constexpr uint16_t kChartStreamVersion = 343;

// Answers whether an error inside the component stream is handled (reading
// goes on past the offending property or component).
using TChartReadErrorProc = std::function<bool(const std::string& Message)>;

// The component reader of chart files. Without a callback every error inside
// the component stream counts as handled; stored event-handler names that the
// program does not have are ignored.
class TChartReader : public TReader {
public:
  // Reads Stream (borrowed) through a buffer of BufSize bytes.
  explicit TChartReader(TStream* Stream, int BufSize = 4096);
  std::string ClassName() const override { return "TChartReader"; }
  bool Error(const std::string& Message) override;
  TChartReadErrorProc OnChartError;
};

// Nothing readable, a binary chart stream, or one in text form.
enum TChartStreamKind { cskNone, cskBinary, cskText };
// What the stream holds from its position on (the position is kept).
TChartStreamKind ChartStreamKind(TStream& Stream);

// Writes the chart; the chart keeps its name and its series' data marks.
void WriteChartStream(TCustomAxisPanel* Chart, TStream& Stream, bool WithData = true, bool AsText = false);
// The same into a file (saved atomically); a name without extension gets ".grf".
void WriteChartFile(TCustomAxisPanel* Chart, const std::string& FileName, bool WithData = true, bool AsText = false);
// Reads a chart stream into the chart, whose series and tools are freed
// first; its series groups are replaced by those the file stores. Raises
// ChartException "Empty *.grf file", "Wrong *.grf file format" or "Invalid
// Chart in *.grf file", or the component reader's own error. The chart keeps
// its own name, and repaints automatically again afterwards whatever happened.
void ReadChartStream(TCustomAxisPanel* Chart, TStream& Stream, bool ReadTrailingData = false,
                     TChartReadErrorProc OnError = {});
void ReadChartStreamWithData(TCustomAxisPanel* Chart, TStream& Stream);

// Between the two forms: a stream already in the wanted form is copied whole.
void ConvertChartTextToBinary(TStream& Input, TStream& Output);
void ConvertChartBinaryToText(TStream& Input, TStream& Output);

// Runs a save of a chart file or a data export, then tells the user which
// texts the file did not keep as they are, and how (file_text.h).
void SaveTellingChangedTexts(const std::function<void()>& Save);

// The chart classes older files name, with the class registry.
void RegisterChartFileClasses();
void UnregisterChartFileClasses();

// ---------------------------------------------------------------------------
// Series data exports

// Bits of TSeriesData::Contents.
constexpr int kSeriesDataX = 1, kSeriesDataColors = 2, kSeriesDataLabels = 4;

// The worksheet stream holds at most this many rows.
constexpr int kWorksheetMaxRows = 65535;

// The base of the series data exports: the points of one series (or of all) as rows, with the
// switches below choosing the columns; the derived classes give the text's layout.
class TSeriesData : public TGrafExportData {
  ZV_CLASS(TSeriesData)
public:
  // Series nil exports every series of the chart, side by side.
  TSeriesData(TCustomAxisPanel* Chart = nullptr, TChartSeries* Series = nullptr);

  // The columns written besides the values: point colours, the point index, a header line, labels.
  bool WithColors = false;
  bool WithIndex = false;
  bool IncludeHeader = false;
  bool WithLabels = true;
  // The chart and series exported, and the Contents bits found by GuessContents.
  TCustomAxisPanel* Chart() const { return FChart; }
  TChartSeries* Series() const { return FSeries; }
  int Contents() const { return FContents; }

  std::string ExportText() override;
  // Contents: what any exported series has (X values of its own, point
  // colours, labels), from all of its points.
  virtual void GuessContents();
  virtual std::string PointLine(int Index);

protected:
  // Guesses the contents and each series' columns, and drops what the
  // switches leave out.
  void PrepareContents();
  // The Contents bits of the columns the exported series at Index (of
  // ExportedSeries) gives: each series its own, so that a series' X values
  // (a gantt's start dates, a candle's dates) are written whatever the
  // others hold.
  int ColumnsOf(size_t Index) const { return Index < FColumns.size() ? FColumns[Index] : 0; }
  // The point lines of the base text.
  int LineCount() const;
  std::string BaseText();
  // The series exported: the one, or every series of the chart.
  std::vector<TChartSeries*> ExportedSeries() const;
  // The label every export writes for a series' point: the series' own, empty
  // past its points or where it has none.
  static std::string PointLabelOf(TChartSeries* Series, int Index);
  // A point's value in a list, and its colour, as every export writes them:
  // none past the series' points. A null point, which the chart draws as a
  // gap, keeps only its place (X, or Y of a horizontal series): the file
  // says where the gap is, and holds no value or colour for it.
  static std::optional<double> ValueOf(TChartSeries* Series, int List, int Index);
  static std::optional<TColor> ColorOf(TChartSeries* Series, int Index);

  // The chart and series exported (borrowed; Series nil: all), and the Contents bits guessed.
  TCustomAxisPanel* FChart;
  TChartSeries* FSeries;
  int FContents = 0;

private:
  std::vector<int> FColumns;
};

// The data as delimited text: a header line when asked for, then one line a point.
class TSeriesDataText : public TSeriesData {
  ZV_CLASS(TSeriesDataText)
public:
  // Series nil exports every series; the field separator, and the quote around texts (empty: only a field that needs
  // it is quoted, in double quotes).
  TSeriesDataText(TCustomAxisPanel* Chart = nullptr, TChartSeries* Series = nullptr);
  char Delimiter = '\t';
  std::string Quotes;
  // Stays empty: numbers are written in the general format.
  std::string ValueFormat;

  std::string ExportText() override;
  std::string PointLine(int Index) override;

private:
  // A field of a line. Quoted: one the quotes always enclose (a label, a
  // name, a date). Any field that holds the delimiter, a line break or the
  // quote is enclosed too (in the double quote when Quotes is empty), the
  // quote inside it doubled, so that a reader finds it whole.
  struct TField {
    // The field's text as it stands in the chart.
    std::string Text;
    bool Quoted = false;
  };
  std::string Written(const TField& Field) const;
  // The fields joined by the delimiter: every line has a field for every
  // column, empty where it has no value, so that each value stands under
  // its header.
  std::string Joined(const std::vector<TField>& Fields) const;
  std::string HeaderLine();
};

// The data as XML, a series element per series and a point element per point.
class TSeriesDataXML : public TSeriesData {
  ZV_CLASS(TSeriesDataXML)
public:
  // Series nil exports every series.
  TSeriesDataXML(TCustomAxisPanel* Chart = nullptr, TChartSeries* Series = nullptr);
  // "ISO-8859-1" (or "shift_jis" for a Japanese system language); the text is
  // written in this encoding, characters outside it as character references.
  std::string Encoding;
  static std::string DefaultEncoding();

  std::string ExportText() override;
  void SaveTextToStream(TStream& Stream) override;
  std::string PointLine(int Index) override;

private:
  // Columns: the Contents bits of the series' columns (ColumnsOf).
  std::string SeriesElement(TChartSeries* Series, int Columns);
  std::string PointElement(TChartSeries* Series, int Index, int Columns);
};

// The data as an HTML table, a row per point.
class TSeriesDataHTML : public TSeriesData {
  ZV_CLASS(TSeriesDataHTML)
public:
  // Series nil exports every series.
  TSeriesDataHTML(TCustomAxisPanel* Chart = nullptr, TChartSeries* Series = nullptr);
  std::string ExportText() override;
  std::string PointLine(int Index) override;
  // The file declares its character set, UTF-8, ahead of the table.
  void SaveTextToStream(TStream& Stream) override;
};

// The worksheet stream (a BIFF2 sheet). Its text is the base text with empty
// point lines. More rows than the format holds raise ChartException.
class TSeriesDataXLS : public TSeriesData {
  ZV_CLASS(TSeriesDataXLS)
public:
  // Series nil exports every series.
  TSeriesDataXLS(TCustomAxisPanel* Chart = nullptr, TChartSeries* Series = nullptr);
  std::string PointLine(int Index) override;
  void SaveTextToStream(TStream& Stream) override;
};

// "#rrggbb" of a colour (system colours as RGB).
std::string ColorToHexText(TColor Color);
// A number as the exports write it: the shortest text that reads back to
// it, "." decimal whatever the locale; a value that is exactly a single
// (data read in single precision) as the shortest text of that single.
std::string ExportNumberText(double Value);
