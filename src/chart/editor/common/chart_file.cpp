// The chart file: writing, reading into an existing chart, and conversion
// between the binary and text forms.
#include "chart/editor/common/chart_file.h"

#include <memory>
#include <vector>

#include "chart/core/file_text.h"
#include "chart/core/texts.h"
#include "platform/dialogs.h"
#include "platform/rtl/fileutils.h"

// Saves a chart as a component stream and loads it back into an existing chart. A write puts the
// four-byte header and then the component into the target; for text it goes through a binary copy
// in memory that is then converted. A read works the other way: it tells the form, turns text into
// binary, skips the header, walks the stored component as a trial, and only then frees the chart's
// series and tools and reads for real. Small scope objects put the name and data marks back when a
// write ends, even by an exception.
ZV_CLASS_IMPL_NOPROPS(TChartChart, TChart)
ZV_CLASS_IMPL_NOPROPS(TODBCChart, TChart)

void RegisterChartFileClasses() { RegisterClasses({&TChartChart::StaticClass(), &TODBCChart::StaticClass()}); }

// Once these are gone, GetClass in StoresWholeChart no longer finds either name, and a file naming
// one is refused as an invalid chart.
void UnregisterChartFileClasses() { UnRegisterClasses({&TChartChart::StaticClass(), &TODBCChart::StaticClass()}); }

// ---- TChartReader ------------------------------------------------------------------------

TChartReader::TChartReader(TStream* Stream, int BufSize) : TReader(Stream, BufSize) {
  // Handlers named in the file that this program does not have are ignored.
  OnFindMethod = [](TReader*, const std::string&, std::any&, bool& Error) { Error = false; };
}

bool TChartReader::Error(const std::string& Message) { return OnChartError ? OnChartError(Message) : true; }

// ---- Recognising a stream ----------------------------------------------------------------

TChartStreamKind ChartStreamKind(TStream& Stream) {
  const int64_t start = Stream.Position();
  uint8_t head[4] = {0, 0, 0, 0};
  const int64_t got = Stream.Read(head, 4);
  Stream.SetPosition(start);
  // The low byte comes first: bytes 0x60, 0x30 give 0x60 | 0x3000 = 0x3060. Two bytes are enough
  // to count as binary, so whoever skips the four-byte header must check the length first.
  if (got >= 2 && (head[0] | head[1] << 8) == kChartStreamMagic) return cskBinary;
  if (got >= 1 && (head[0] == 'O' || head[0] == 'o')) return cskText;
  return cskNone;
}

namespace {

void CheckChartStream(TStream& Stream) {
  if (Stream.Size() - Stream.Position() <= 0) throw ChartException(GrafMsgEmptyNativeFile);
  if (ChartStreamKind(Stream) == cskNone) throw ChartException(GrafMsgWrongNativeFormat);
}

void WriteHeader(TStream& Stream) {
  Stream.WriteWord(kChartStreamMagic);
  Stream.WriteWord(kChartStreamVersion);
}

// Sets the series' data marks for one write and clears both afterwards.
class TDataMarks {
public:
  // WithData sets ForceSaveData and clears DontSaveData; without it the two are the other way
  // round, so exactly one is set during the write.
  TDataMarks(TCustomAxisPanel* Chart, bool WithData) {
    if (!Chart) return;
    for (TChartSeries* s : *Chart->SeriesList()) {
      s->ForceSaveData = WithData;
      s->DontSaveData = !WithData;
      FSeries.push_back(s);
    }
  }
  ~TDataMarks() {
    for (TChartSeries* s : FSeries) s->ForceSaveData = s->DontSaveData = false;
  }

private:
  std::vector<TChartSeries*> FSeries;
};

// The stored chart carries no component name; the chart gets its own back.
class TNameless {
public:
  explicit TNameless(TComponent* Component) : FComponent(Component) {
    // At design time the name stays in place and is written; FActive remains false, so the
    // destructor changes nothing.
    if (FComponent->ComponentState().Contains(csDesigning)) return;
    FName = FComponent->Name();
    FActive = true;
    FComponent->SetName("");
  }
  ~TNameless() {
    if (FActive) FComponent->SetName(FName);
  }

private:
  TComponent* FComponent;
  std::string FName;
  bool FActive = false;
};

// Walks over one stored component and its children without making anything:
// a stream that fails here would fail part way through reading, after the
// chart had already lost its series.
void SkipStoredComponent(TReader& Reader, int Depth) {
  // Bounds the recursion: the root is depth 0, so children down to depth 256 are accepted and one
  // level more raises.
  if (Depth > 256) throw EReadError("Invalid stream format");
  int flags = 0, pos = 0;
  Reader.ReadPrefix(flags, pos);
  Reader.ReadStr();
  Reader.ReadStr();
  // A component is its prefix, two strings, a list of name and value pairs, then a list of child
  // components. Each list has its own end mark, which must be consumed before going on.
  while (!Reader.EndOfList()) {
    Reader.ReadStr();
    Reader.SkipValue();
  }
  Reader.ReadListEnd();
  while (!Reader.EndOfList()) SkipStoredComponent(Reader, Depth + 1);
  Reader.ReadListEnd();
}

// Whether the stream holds one whole component, and whether it is a chart.
// The position is kept.
bool StoresWholeChart(TStream& Stream) {
  const int64_t start = Stream.Position();
  try {
    TReader peek(&Stream);
    peek.ReadSignature();
    int flags = 0, pos = 0;
    peek.ReadPrefix(flags, pos);
    const TClass cls = GetClass(peek.ReadStr());
    // An unknown or non-chart class answers false, which the caller turns into its own message; a
    // damaged stream instead leaves through the catch with the reader's error.
    if (!cls || !cls->InheritsFrom(&TCustomAxisPanel::StaticClass())) {
      Stream.SetPosition(start);
      return false;
    }
    Stream.SetPosition(start + 4);
    SkipStoredComponent(peek, 0);
  } catch (...) {
    Stream.SetPosition(start);
    throw;
  }
  Stream.SetPosition(start);
  return true;
}

}  // namespace

// ---- Writing ---------------------------------------------------------------------------------

void WriteChartStream(TCustomAxisPanel* Chart, TStream& Stream, bool WithData, bool AsText) {
  if (!Chart) throw ChartException(GrafMsgInvalidNativeFile);
  std::unique_ptr<TMemoryStream> binary;
  if (AsText) binary = std::make_unique<TMemoryStream>();
  TStream& out = AsText ? *binary : Stream;
  WriteHeader(out);
  {
    // The order matters: locals are destroyed in reverse, so the writer ends before the marks are
    // cleared and the name returns.
    TNameless nameless(Chart);
    TDataMarks marks(Chart, WithData);
    TWriter writer(&out, 4096);
    writer.SetRoot(Chart->Owner() ? Chart->Owner() : Chart);
    writer.WriteSignature();
    writer.WriteComponent(Chart);
  }
  if (AsText) {
    // Back to the start, header included, because the conversion checks the header and skips it
    // itself.
    binary->SetPosition(0);
    ConvertChartBinaryToText(*binary, Stream);
  }
}

void WriteChartFile(TCustomAxisPanel* Chart, const std::string& FileName, bool WithData, bool AsText) {
  std::string name = FileName;
  if (ExtractFileExt(name).empty()) name += "." + NativeExtension;
  // The whole chart is built in memory first, so a failed write never reaches the file.
  TMemoryStream stream;
  WriteChartStream(Chart, stream, WithData, AsText);
  stream.SaveToFile(name);
}

// ---- Reading ---------------------------------------------------------------------------------

void ReadChartStream(TCustomAxisPanel* Chart, TStream& Stream, bool ReadTrailingData, TChartReadErrorProc OnError) {
  if (!Chart) throw ChartException(GrafMsgInvalidNativeFile);
  CheckChartStream(Stream);
  // Held off while series are freed and read. Both ways out set it to true and invalidate the
  // chart; the checks above raise before it is touched.
  Chart->RepaintOnChange = false;
  try {
    std::unique_ptr<TMemoryStream> converted;
    TStream* source = &Stream;
    if (ChartStreamKind(Stream) == cskText) {
      converted = std::make_unique<TMemoryStream>();
      ConvertChartTextToBinary(Stream, *converted);
      converted->SetPosition(0);
      source = converted.get();
    }
    // The kind check passes a binary stream of only two or three bytes, which has no complete
    // header to skip.
    if (source->Size() - source->Position() < 4) throw ChartException(GrafMsgWrongNativeFormat);
    // Steps over both header words; the version is not compared, so any version number is
    // accepted.
    source->Seek(4, soCurrent);
    // A damaged or foreign stream is refused before the chart loses anything.
    if (!StoresWholeChart(*source)) throw ChartException(GrafMsgInvalidNativeFile);
    while (Chart->NumberOfSeries() > 0) delete Chart->SeriesAt(Chart->NumberOfSeries() - 1);
    Chart->Tools()->Clear();

    // Taken before reading, since the stream may set another name. A chart that had no name keeps
    // whatever the stream gave it.
    const std::string ownName = Chart->Name();
    {
      // The reader's scope closes before any trailing points are loaded, because those are read
      // from the source directly.
      TChartReader reader(source, 4096);
      reader.OnChartError = OnError;
      reader.ReadRootComponent(Chart);
    }
    if (!ownName.empty() && Chart->Name() != ownName) Chart->SetName(ownName);

    // Older files carry the points after the component.
    if (ReadTrailingData && source->Position() < source->Size())
      for (int i = 0; i < Chart->NumberOfSeries() && source->Position() < source->Size(); ++i)
        Chart->SeriesAt(i)->LoadPointData(source);
  } catch (...) {
    Chart->RepaintOnChange = true;
    Chart->Invalidate();
    throw;
  }
  Chart->RepaintOnChange = true;
  Chart->Invalidate();
}

// Passes no error callback, so every error the reader reports inside the component counts as
// handled.
void ReadChartStreamWithData(TCustomAxisPanel* Chart, TStream& Stream) { ReadChartStream(Chart, Stream, true); }

// ---- Conversion ------------------------------------------------------------------------------

void ConvertChartTextToBinary(TStream& Input, TStream& Output) {
  CheckChartStream(Input);
  if (ChartStreamKind(Input) == cskBinary) {
    // Copies from the current position, header included. Output is left at its end, so a caller
    // that reads it back must rewind first, as ReadChartStream does.
    Output.CopyFrom(Input, Input.Size() - Input.Position());
    return;
  }
  WriteHeader(Output);
  ObjectTextToBinary(Input, Output);
}

void ConvertChartBinaryToText(TStream& Input, TStream& Output) {
  CheckChartStream(Input);
  if (ChartStreamKind(Input) == cskText) {
    Output.CopyFrom(Input, Input.Size() - Input.Position());
    return;
  }
  if (Input.Size() - Input.Position() < 4) throw ChartException(GrafMsgWrongNativeFormat);
  Input.Seek(4, soCurrent);
  ObjectBinaryToText(Input, Output);
}

void SaveTellingChangedTexts(const std::function<void()>& Save) {
  // Save is not handed the report, so it must exist before Save runs. If Save raises, no message
  // is shown.
  TFileTextReport report;
  Save();
  if (!report.Changes().empty()) ShowMessage(report.Message());
}
