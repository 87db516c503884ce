// Where a series' points come from: other series (its data sources, maybe
// through a function), series-source components, or a stream. The binary
// point stream "Data" is a file format (stored charts carry it).
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/file_text.h"
#include "chart/core/texts.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/ui/exchange/streaming.h"

// ---- The data-source list -------------------------------------------------------------

TDataSourcesList::~TDataSourcesList() { FItems.clear(); }

int TDataSourcesList::IndexOf(const TComponent* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Item) return static_cast<int>(i);
  return -1;
}

// Goes through ReplaceSources, so the acceptance and circularity checks apply: a refused source
// throws ChartException, and a null or already listed one returns -1 and changes nothing.
int TDataSourcesList::AddSource(TComponent* Source) { return FSeries->ReplaceSources(Source, false); }

int TDataSourcesList::Append(TComponent* Source) {
  FItems.push_back(Source);
  return Count() - 1;
}

void TDataSourcesList::ReplaceItem(TComponent* Old, TComponent* New) {
  const bool hasNew = IndexOf(New) >= 0;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i] != Old) continue;
    // With New already listed, Old's entry is dropped instead of overwritten, so no source appears
    // twice: replacing A by B in [A, B] leaves [B], in [A, C] it gives [B, C].
    if (hasNew) {
      FItems.erase(FItems.begin() + static_cast<long>(i));
    } else {
      FItems[i] = New;
    }
    return;
  }
}

// Callers take the entry out of FItems first, so DetachSource no longer finds it and only does the
// rest: telling the chart, unlinking the dependent, refreshing. A series being destroyed is left
// alone.
void TDataSourcesList::Removed(TComponent* Item) {
  if (FSeries && !FSeries->FDestroyingSeries) FSeries->DetachSource(Item);
}

// Index is not checked and must be in range. The pointer is kept before the erase because Removed
// still needs it.
void TDataSourcesList::Delete(int Index) {
  TComponent* item = FItems[static_cast<size_t>(Index)];
  FItems.erase(FItems.begin() + Index);
  Removed(item);
}

// The series is unlinked from its sources while the list still names them. The loop then tests the
// list afresh on each pass, because DetachSource calls into the chart, which may take out entries
// itself.
void TDataSourcesList::Clear() {
  FSeries->UnlinkAllDependents();
  while (!FItems.empty()) {
    TComponent* item = FItems.back();
    FItems.pop_back();
    Removed(item);
  }
  if (!FSeries->ManualData()) FSeries->RemoveAllPoints();
}

// ---- Series sources --------------------------------------------------------------------------

ZV_CLASS_IMPL(TGrafSeriesSource, TComponent)

void TGrafSeriesSource::DeclareProperties(TClassInfo& c) {
  using S = TGrafSeriesSource;
  c.Boolean<S>("Active", &S::Active, &S::SetActive, false);
  c.Object<S, TChartSeries>("Series", &S::Series, &S::SetSeries);
}

TGrafSeriesSource::TGrafSeriesSource(TComponent* AOwner) : TComponent(AOwner) { EngineUnitStartup(); }

TGrafSeriesSource::~TGrafSeriesSource() {
  Destroying();
  if (FActive) Close();
  if (FSeries) {
    TChartSeries* s = FSeries;
    // Cleared before the list is touched, so nothing called from Delete can reach the series
    // through this source any more.
    FSeries = nullptr;
    s->RemoveFreeNotification(this);
    if (s->DataSource() == this) {
      auto* list = s->DataSources();
      for (int i = list->Count() - 1; i >= 0; --i)
        if (list->Items(i) == this) list->Delete(i);
    }
  }
}

// While streaming, or without a series, just the flag changes, and Loaded does the loading later.
// Switching off empties the series unless either side is being destroyed or LoadMode is set.
void TGrafSeriesSource::SetActive(bool Value) {
  if (FActive == Value) return;
  if (FSeries) {
    if (Value) {
      if (!ComponentState().Contains(csLoading)) {
        // Set before Load, so code run by Load sees the source as active and a nested
        // SetActive(true) returns at once instead of loading again.
        FActive = true;
        Load();
        return;
      }
    } else if (!ComponentState().Contains(csDestroying) && !FSeries->ComponentState().Contains(csDestroying) &&
               !LoadMode) {
      FSeries->RemoveAllPoints();
    }
  }
  FActive = Value;
}

// Compares the exact class names, so a source of a derived class does not count as this kind. A
// null series or one without a source gives false.
bool TGrafSeriesSource::FeedsSeries(TChartSeries* Series) {
  TComponent* first = Series ? Series->DataSource() : nullptr;
  return first && first->ClassName() == ClassName();
}

// Leaving the flag alone while loading matters to SetSeries, which calls this: an Active value
// streamed before the Series property survives until Loaded uses it.
void TGrafSeriesSource::Close() {
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) SetActive(false);
}

void TGrafSeriesSource::Open() { SetActive(true); }

void TGrafSeriesSource::SetSeries(TChartSeries* Value) {
  if (FSeries == Value) return;
  // Must run while FSeries is still the old series, since switching off is what removes that
  // series' points. Outside loading the source stays off afterwards, and the caller has to open it
  // again.
  Close();
  TChartSeries* old = FSeries;
  if (old) old->RemoveFreeNotification(this);
  // Set before SetDataSource, so that AttachSource finds the source already belonging to Value and
  // skips its hand-over from another series.
  FSeries = Value;
  if (Value) {
    Value->FreeNotification(this);
    if (Value->DataSource() != this) Value->SetDataSource(this);
  } else if (old && old->DataSource() == this) {
    old->SetDataSource(nullptr);
  }
}

void TGrafSeriesSource::ReloadIfActive() {
  if (FActive && !ComponentState().Contains(csLoading)) Load();
}

void TGrafSeriesSource::Loaded() {
  // The inherited call comes first, as ReloadIfActive does nothing while csLoading is set.
  TComponent::Loaded();
  ReloadIfActive();
}

void TGrafSeriesSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The series is going away, so just the pointer is dropped; neither its points nor its source
  // list are touched.
  if (Operation == opRemove && AComponent == FSeries) {
    FSeries = nullptr;
  }
}

// ---- Sources of a series ------------------------------------------------------------------

void TChartSeries::SetDataSource(TComponent* Value) {
  if (Value) {
    ReplaceSources(Value, true);
  } else if (TComponent* first = QueryDataSource()) {
    // DetachSource empties the whole list when the entry at index 0 leaves, so a null value drops
    // the later sources along with the first.
    DetachSource(first);
  }
}

// All checks come before the first change, so an exception leaves the present sources and points
// as they were. A null source or one already listed returns -1, even with Replace.
int TChartSeries::ReplaceSources(TComponent* Source, bool Replace) {
  if (!Source) return -1;
  // The chart decides what it accepts. Without a chart just another series can pass, and only if
  // this series' function takes it, so a source component needs the series to be in a chart first.
  if (FParentChart) {
    if (!FParentChart->AcceptsDataSource(this, Source)) {
      const std::string name = Source->Name().empty() ? Source->ClassName() : Source->Name();
      throw ChartException(Format(GrafMsgNoValidDataSourceS, {name}));
    }
  } else if (!AcceptsAsSource(Source)) {
    throw ChartException(GrafMsgNoParentChartToValidateDataSource);
  }
  if (FDataSources->IndexOf(Source) >= 0) return -1;
  if (auto* series = dynamic_cast<TChartSeries*>(Source)) GuardCircularSource(series);
  // While loading, the sources present are kept even with Replace, and the new one is added beside
  // them.
  if (Replace && !ComponentState().Contains(csLoading) && FDataSources->Count() > 0) FDataSources->Clear();
  const int result = AttachSource(Source);
  RefreshFromSource();
  return result;
}

// Links without checks or a refresh, which callers do themselves. A source series gets this one as
// a dependent; another component is asked for a free notification, and a series source is also
// taken over from the series it filled before.
int TChartSeries::AttachSource(TComponent* Source) {
  if (!Source) return -1;
  const int result = FDataSources->Append(Source);
  // From here on the points come from the source, so they stop counting as the series' own data,
  // which also decides whether DefineProperties stores them.
  SetManualData(false);
  if (auto* series = dynamic_cast<TChartSeries*>(Source)) {
    series->AddDependent(this);
  } else {
    Source->FreeNotification(this);
    if (auto* src = dynamic_cast<TGrafSeriesSource*>(Source); src && src->Series() != this) {
      // Remembered before Close, which switches the source off and, with FSeries still the old
      // series, empties that one.
      const bool wasActive = src->Active();
      src->Close();
      TChartSeries* old = src->Series();
      if (old) {
        // A source owned by its old series changes owner too; otherwise it would be destroyed
        // together with a series it no longer fills.
        if (src->Owner() == old) {
          old->RemoveComponent(src);
          InsertComponent(src);
        }
        old->RemoveFreeNotification(src);
        // Erased directly instead of through Delete, so DetachSource does not run for the old
        // series and it is not refreshed here.
        auto& items = old->FDataSources->FItems;
        items.erase(std::remove(items.begin(), items.end(), static_cast<TComponent*>(src)), items.end());
      }
      src->FSeries = this;
      FreeNotification(src);
      // Reopened only after FSeries points here, so that Load fills this series and not the old
      // one.
      if (wasActive) src->Open();
    }
  }
  return result;
}

void TChartSeries::DetachSource(TComponent* Source) {
  if (FDestroyingSeries || ComponentState().Contains(csDestroying)) return;
  // On a direct call the chart hears of the removal while the source is still listed. Its reaction
  // may change the list, so the index is looked up only afterwards.
  if (FParentChart && Source) FParentChart->DataSourceRemoved(this, Source);
  if (auto* series = dynamic_cast<TChartSeries*>(Source)) series->RemoveDependent(this);
  // The chart may have removed it meanwhile (a series source letting go).
  const int index = FDataSources->IndexOf(Source);
  // The first source takes the others with it, a later one leaves alone: from [A, B, C], detaching
  // B leaves [A, C], detaching A leaves nothing. A is erased before Clear so that Clear does not
  // detach it a second time. Index -1 means the entry was already taken out, as Delete and Clear
  // do.
  if (index == 0) {
    FDataSources->FItems.erase(FDataSources->FItems.begin());
    FDataSources->Clear();
  } else if (index > 0) {
    FDataSources->FItems.erase(FDataSources->FItems.begin() + index);
  }
  RefreshFromSource();
}

bool TChartSeries::AcceptsAsSource(TComponent* Source) {
  auto* series = dynamic_cast<TChartSeries*>(Source);
  return series && series != this && AcceptsSeriesAsSource(series);
}

bool TChartSeries::AcceptsSeriesAsSource(TChartSeries* Series) {
  return !FFunction || FFunction->AcceptsSource(Series);
}

void TChartSeries::GuardCircularSource(TChartSeries* Source) {
  if (FParentChart) FParentChart->RejectCircularSource(this, Source);
  else if (Source == this) throw ChartException(GrafMsgCircularSeriesDependencesAreNotAllowed);
}

// Works in the opposite direction to its name: it takes this series out of the dependents of each
// of its source series. The series that depend on this one stay linked.
void TChartSeries::UnlinkAllDependents() {
  if (!FDataSources) return;
  for (TComponent* c : FDataSources->FItems)
    if (auto* series = dynamic_cast<TChartSeries*>(c)) series->RemoveDependent(this);
}

void TChartSeries::AddDependent(TChartSeries* Series) {
  // A series is listed once at most, so a single RemoveDependent undoes the link however often it
  // was added.
  if (FDependents->IndexOf(Series) < 0) FDependents->Add(Series);
}

void TChartSeries::RemoveDependent(TChartSeries* Series) {
  if (FDependents) FDependents->Remove(Series);
}

void TChartSeries::RefreshFromSource() {
  // Does nothing while FUpdateCount is not zero or without a chart, as it is the chart that
  // refills the points.
  if (FUpdateCount == 0 && FParentChart) FParentChart->RefreshSeriesData(this);
}

// The series owns its function and deletes the one it replaces. Assigning null keeps ManualData as
// it is, but still refreshes.
void TChartSeries::AssignFunction(TGrafFunction* Function) {
  if (Function == FFunction) return;
  if (FFunction) {
    TGrafFunction* old = FFunction;
    // Both links are cut before the delete, so the function's destructor cannot reach this series,
    // nor the series a half-destroyed function.
    FFunction = nullptr;
    old->FParent = nullptr;
    delete old;
  }
  FFunction = Function;
  if (Function) {
    Function->FParent = this;
    SetManualData(false);
    Function->FreeNotification(this);
  }
  RefreshFromSource();
}

void TChartSeries::SetColorSource(const std::string& Value) {
  if (FColorSource == Value) return;
  FColorSource = Value;
  RefreshFromSource();
}

void TChartSeries::SetXLabelsSource(const std::string& Value) {
  if (FXLabelsSource == Value) return;
  FXLabelsSource = Value;
  RefreshFromSource();
}

// ---- Content tests -------------------------------------------------------------------------

bool HasExplicitXValues(TChartSeries* Series, bool EveryPoint) {
  if (!Series->XValuesMeaningful || Series->PointCount() == 0) return false;
  TChartValueList* other = Series->OtherList();
  const int n = Series->PointCount();
  // Points without X values of their own sit at 0 to n - 1, so the two ends are a cheap first
  // test. With three points at 0, 5, 2 the ends pass, and the loop finds the 5 at index 1.
  if (other->FirstValue() != 0 || other->LastValue() != n - 1) return true;
  // Without EveryPoint the search stops at index 10000, so a difference further on goes unnoticed.
  // Saving passes true for this reason.
  const int last = EveryPoint ? n - 1 : std::min(n - 1, 10000);
  for (int i = 0; i <= last; ++i)
    if (other->GetValue(TPointIndex::OfSeries(i)) != i) return true;
  return false;
}

// A point set to exactly the series' colour does not count as having its own. If no other point
// differs, the colours are left out of the stream and such points come back as clDefault.
bool HasOwnPointColors(TChartSeries* Series, bool EveryPoint) {
  const int n = Series->PointCount();
  const int last = EveryPoint ? n - 1 : std::min(n - 1, 10000);
  const TColor own = Series->SeriesColor();
  for (int i = 0; i <= last; ++i) {
    const TColor c = Series->RawPointColor(i);
    if (c != clDefault && c != own) return true;
  }
  return false;
}

bool HasPointLabels(TChartSeries* Series, bool EveryPoint) {
  if (Series->Labels()->Count() == 0) return false;
  const int n = Series->PointCount();
  const int last = EveryPoint ? n - 1 : std::min(n - 1, 100);
  for (int i = 0; i <= last; ++i)
    if (!Series->PointLabel(TPointIndex::OfSeries(i)).empty()) return true;
  return false;
}

// The result is the first byte of the point stream, so the bit values are part of the file format:
// 1 for X values, 2 for colours, 4 for labels, 8 for mark positions. X values plus labels give 5.
int SeriesDataContents(TChartSeries* Series, bool EveryPoint) {
  int flags = 0;
  if (HasExplicitXValues(Series, EveryPoint)) flags |= 1;
  if (HasOwnPointColors(Series, EveryPoint)) flags |= 2;
  if (HasPointLabels(Series, EveryPoint)) flags |= 4;
  if (Series->Marks()->Positions()->HasCustom()) flags |= 8;
  return flags;
}

// ---- The point stream -----------------------------------------------------------------------

namespace {

// Eight integers of 4 bytes and two booleans of 1 byte, as WriteMarkPosition writes them: 32 + 2.
// It has to change with that function, or the size check in LoadPointData goes wrong.
constexpr int kMarkPositionBytes = 34;

// A point's label in the stream: a length byte and the label's bytes.
constexpr TFileTextRoom kLabelRoom{true, 255};

// The order of the fields is the file layout, and ReadMarkPosition must read them in the same
// order.
void WriteMarkPosition(TStream* s, const TSeriesMarkPosition& p) {
  s->WriteInteger(p.ArrowFrom.X);
  s->WriteInteger(p.ArrowFrom.Y);
  s->WriteBoolean(p.ArrowFix);
  s->WriteInteger(p.ArrowTo.X);
  s->WriteInteger(p.ArrowTo.Y);
  s->WriteBoolean(p.Custom);
  s->WriteInteger(p.Height);
  s->WriteInteger(p.LeftTop.X);
  s->WriteInteger(p.LeftTop.Y);
  s->WriteInteger(p.Width);
}

std::unique_ptr<TSeriesMarkPosition> ReadMarkPosition(TStream* s) {
  auto p = std::make_unique<TSeriesMarkPosition>();
  p->ArrowFrom.X = s->ReadInteger();
  p->ArrowFrom.Y = s->ReadInteger();
  p->ArrowFix = s->ReadBoolean();
  p->ArrowTo.X = s->ReadInteger();
  p->ArrowTo.Y = s->ReadInteger();
  p->Custom = s->ReadBoolean();
  p->Height = s->ReadInteger();
  p->LeftTop.X = s->ReadInteger();
  p->LeftTop.Y = s->ReadInteger();
  p->Width = s->ReadInteger();
  return p;
}

[[noreturn]] void DamagedStream() { throw EReadError("Invalid series point data: the stream is damaged"); }

}  // namespace

namespace {

// The point data gathered in blocks: a stream write per value costs more
// than the value for series of a million points.
class TPointDataOut {
public:
  // The 512 bytes are for the point that carries the buffer past kBlock before MaybeFlush sees it.
  // A point takes up to 8 + 8 + 4 + 1 + 255 = 276 bytes plus 8 per extra list, so up to 29 extra
  // lists fit without a reallocation.
  explicit TPointDataOut(TStream* Stream) : FStream(Stream) { FBuffer.reserve(kBlock + 512); }
  template <class T>
  void Put(T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // little-endian machines only, as the layout is
    FBuffer.insert(FBuffer.end(), bytes, bytes + sizeof(T));
  }
  void PutBytes(const std::string& text) { FBuffer.insert(FBuffer.end(), text.begin(), text.end()); }
  void MaybeFlush() {
    if (FBuffer.size() >= kBlock) Flush();
  }
  void Flush() {
    if (!FBuffer.empty()) FStream->WriteBuffer(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
    FBuffer.clear();
  }

private:
  static constexpr size_t kBlock = 64 * 1024;
  TStream* FStream;
  std::vector<uint8_t> FBuffer;
};

static_assert(std::endian::native == std::endian::little, "the point data is little-endian");

}  // namespace

// Writes a flags byte, a 4-byte count, then for each point the X value, main value, colour, label,
// extra lists and mark position, leaving out whatever the flags lack. Three points with X values
// only, in a series without extra lists, take 5 + 3 * 16 = 53 bytes.
void TChartSeries::SavePointData(TStream* Stream) {
  const int flags = SeriesDataContents(this, true);
  const int n = PointCount();
  TPointDataOut out(Stream);
  out.Put<uint8_t>(static_cast<uint8_t>(flags));
  out.Put<int32_t>(n);
  for (int k = 0; k < n; ++k) {
    if (flags & 1) out.Put<double>(FOtherList->ValueAt(k));
    out.Put<double>(FMainList->ValueAt(k));
    if (flags & 2) out.Put<int32_t>(static_cast<int32_t>(RawPointColor(k)));
    if (flags & 4) {
      // The limit of 255 bytes in kLabelRoom is the largest length the single byte written next
      // can hold.
      const std::string text = FileTextBytes(PointLabelAt(k), kLabelRoom);
      out.Put<uint8_t>(static_cast<uint8_t>(text.size()));
      out.PutBytes(text);
    }
    for (int i = 2; i < FValueLists->Count(); ++i) out.Put<double>(FValueLists->ListAt(i)->ValueAt(k));
    if (flags & 8) {
      // WriteMarkPosition writes straight to the stream, so the buffered values have to go out
      // first or the mark would land in front of its own point.
      out.Flush();
      // A position is written for every point, custom or not, because the loader reads one per
      // point once the flag is set.
      WriteMarkPosition(Stream, *FMarks->Positions()->EnsureAt(k));
    }
    out.MaybeFlush();
  }
  out.Flush();
}

void TChartSeries::LoadPointData(TStream* Stream) {
  // Validate the whole stream before the series loses its points.
  const int64_t start = Stream->Position();
  const int64_t size = Stream->Size() - start;
  // The header alone takes 5 bytes, one for the flags and four for the count.
  if (size < 5) DamagedStream();
  const int flags = Stream->ReadByte();
  const int32_t n = Stream->ReadInteger();
  // An unknown flag would mean fields of unknown size in each point, so the stream is refused, not
  // guessed at.
  if ((flags & ~0x0F) != 0 || n < 0) DamagedStream();
  const int extra = FValueLists->Count() - 2;
  // The bytes of one point without its label's text. Flags 7 and one extra list give 8 + 8 + 4 + 1
  // + 8 = 29. The number of extra lists is not stored but taken from this series, so it must match
  // that of the series that was saved.
  const int64_t fixed = 8 + ((flags & 1) ? 8 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 1 : 0) +
                        8 * static_cast<int64_t>(extra) + ((flags & 8) ? kMarkPositionBytes : 0);
  // Computed in 64 bits, so a huge count cannot overflow, and done before ReserveValues, so the
  // count never reserves more than the stream could fill. Bytes left over after the points are
  // allowed.
  if (static_cast<int64_t>(n) * fixed > size - 5) DamagedStream();
  // Labels are the one part of varying length, so with them each point is walked: with 29 fixed
  // bytes and a 10-byte label, the next point starts 39 bytes on. The first test in the loop makes
  // sure the length byte itself lies within the data.
  if (flags & 4) {
    int64_t pos = start + 5;
    const int64_t end = start + size;
    const int64_t labelOffset = 8 + ((flags & 1) ? 8 : 0) + ((flags & 2) ? 4 : 0);
    for (int32_t k = 0; k < n; ++k) {
      if (pos + fixed > end) DamagedStream();
      Stream->SetPosition(pos + labelOffset);
      const int len = Stream->ReadByte();
      pos += fixed + len;
      if (pos > end) DamagedStream();
    }
  }
  Stream->SetPosition(start + 5);

  RemoveAllPoints();
  for (TChartValueList* l : *FValueLists) l->ReserveValues(n);
  SuspendUpdates();
  // The previous value is kept and put back at the end, so a load inside another read does not end
  // the outer one's state.
  const bool reading = FReadingPoints;
  FReadingPoints = true;
  // Each point goes back where it was written, not to its place in its
  // lists' order: a point typed out of that order (in the data grid) stays
  // in its row, and a link to a point by its index (a gantt task's next)
  // still names that point.
  std::vector<TChartListOrder> orders;
  for (TChartValueList* l : *FValueLists) {
    orders.push_back(l->Order());
    l->SetOrder(loNone);
  }
  // Runs on success and on failure alike; without it an exception would leave the lists unordered
  // and the updates suspended.
  auto end = [&] {
    for (size_t i = 0; i < orders.size(); ++i) FValueLists->ListAt(static_cast<int>(i))->SetOrder(orders[i]);
    FReadingPoints = reading;
    ResumeUpdates();
  };
  try {
    for (int32_t k = 0; k < n; ++k) {
      // Without stored X values a point gets its index, the very default HasExplicitXValues tests
      // for when saving.
      const double other = (flags & 1) ? Stream->ReadDouble() : static_cast<double>(k);
      const double main = Stream->ReadDouble();
      const TColor color = (flags & 2) ? static_cast<TColor>(Stream->ReadInteger()) : clDefault;
      std::string label;
      if (flags & 4) {
        const int len = Stream->ReadByte();
        label = FileTextOfBytes(Stream->ReadString(len));
      }
      // The two values go back to the lists they were written from, whichever
      // those are (a map's main list is its Z).
      double x = 0, y = 0;
      auto put = [&](TChartValueList* List, double Value) {
        if (List == FXValues) x = Value;
        else if (List == FYValues) y = Value;
        else List->SetTempValue(Value);
      };
      put(FOtherList, other);
      put(FMainList, main);
      // The extra values have to be in place before AddXYPoint, which is passed just x and y.
      for (int i = 2; i < FValueLists->Count(); ++i) FValueLists->ListAt(i)->SetTempValue(Stream->ReadDouble());
      AddXYPoint(x, y, label, color);
      // Appended right after its point, in stream order, so that mark positions and points keep
      // the same index.
      if (flags & 8) FMarks->Positions()->Append(ReadMarkPosition(Stream));
    }
  } catch (...) {
    end();
    throw;
  }
  end();
  // Reached only after a complete read. The points now count as the series' own, so they are
  // stored again and survive a Clear of the source list.
  SetManualData(true);
}

// ---- Streaming --------------------------------------------------------------------------------

void TChartSeries::WriteDataSources(TWriter* Writer) {
  Writer->WriteListBegin();
  for (TComponent* c : FDataSources->FItems) Writer->WriteString(c->Name());
  Writer->WriteListEnd();
}

void TChartSeries::ReadDataSources(TReader* Reader) {
  // Just the names are kept here, as the components they stand for may not have been read yet;
  // Loaded looks them up.
  FPendingSourceNames = std::make_unique<std::vector<std::string>>();
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) FPendingSourceNames->push_back(Reader->ReadString());
  Reader->ReadListEnd();
}

void TChartSeries::DefineProperties(TFiler* Filer) {
  TCustomChartSeries::DefineProperties(Filer);
  Filer->DefineProperty(
      "DataSources", [this](TReader* r) { ReadDataSources(r); }, [this](TWriter* w) { WriteDataSources(w); },
      FDataSources->Count() > 1);
  // An axis outside the chart's custom collection gives -1, and then the property is not written.
  auto customIndex = [this](TChartAxis* axis) {
    if (!axis || !FParentChart) return -1;
    return axis->Collection() == FParentChart->CustomAxes() ? axis->Index() : -1;
  };
  // An index that fits no custom axis gives null instead of an error, so the series ends up
  // without a custom axis.
  auto customAt = [this](int index) -> TChartAxis* {
    if (!FParentChart || index < 0 || index >= FParentChart->CustomAxes()->Count()) return nullptr;
    return FParentChart->CustomAxes()->AxisAt(index);
  };
  Filer->DefineProperty(
      "CustomHorizAxis", [this, customAt](TReader* r) { SetCustomHorizAxis(customAt(r->ReadInteger())); },
      [this, customIndex](TWriter* w) { w->WriteInteger(customIndex(FCustomHorizAxis)); },
      customIndex(FCustomHorizAxis) >= 0);
  Filer->DefineProperty(
      "CustomVertAxis", [this, customAt](TReader* r) { SetCustomVertAxis(customAt(r->ReadInteger())); },
      [this, customIndex](TWriter* w) { w->WriteInteger(customIndex(FCustomVertAxis)); },
      customIndex(FCustomVertAxis) >= 0);
  // Points that come from a source or function are not stored unless ForceSaveData is set.
  // DontSaveData keeps back manual points, but does not override ForceSaveData.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { LoadPointData(s); }, [this](TStream* s) { SavePointData(s); },
      ForceSaveData || (FManualData && !DontSaveData));
}

void TChartSeries::Loaded() {
  TCustomChartSeries::Loaded();
  if (FPendingSourceNames) {
    // The stored list replaces whatever sources streaming has attached so far. Points read from
    // the stream stay, as LoadPointData has marked them manual.
    FDataSources->Clear();
    TComponent* owner = Owner();
    for (const std::string& name : *FPendingSourceNames) {
      TComponent* c = owner ? owner->FindComponent(name) : nullptr;
      // Names the owner does not know are skipped without an error. AttachSource is used directly,
      // so the stored sources are neither checked again nor refreshed one by one; the single
      // refresh below serves them all.
      if (c && c != this) AttachSource(c);
    }
    FPendingSourceNames.reset();
  }
  RefreshFromSource();
}
