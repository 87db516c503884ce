// The series as a container of points: adding, deleting, colours, labels,
// update suspension, the notifications to the chart and to dependent series,
// copying a series and sample data.
#include <cmath>
#include <typeinfo>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/exchange/streaming.h"

// Keeps a series' points in parallel value lists, with optional colours and labels, and tells the
// chart and the dependent series what changed. An index means the same point in each list, so
// adding, deleting and swapping must touch them all; colours and labels may be absent.
// SuspendUpdates and ResumeUpdates nest: while the count is above zero dependents hear nothing,
// and the last resume sends one refresh. During a suspension a window for direct adds may be open,
// described by FDirectCount and FDirectTop, and whatever breaks its conditions has to close it.
ZV_CLASS_IMPL(TChartSeries, TCustomChartSeries)

void TChartSeries::DeclareProperties(TClassInfo& c) {
  using S = TChartSeries;
  c.Boolean<S>("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint, false);
  c.String<S>("ColorSource", &S::ColorSource, &S::SetColorSource);
  c.Integer<S>("Cursor", &S::Cursor, &S::SetCursor, 0).WithIdents(&CursorIdents());
  c.Integer<S>("Depth", &S::Depth, &S::SetDepth, -1);
  c.Enum<S>("HorizAxis", HorizAxisEnumInfo(), &S::HorizAxis, &S::SetHorizAxis, aBottomAxis);
  c.Object<S, TSeriesMarks>("Marks", &S::Marks, &S::SetMarks);
  // Stored only with exactly one source, since a single reference cannot stand for none or
  // several.
  c.Object<S, TComponent>("DataSource", &S::DataSource, &S::SetDataSource).WithStored([](TObject* o) {
    return static_cast<S*>(o)->DataSources()->Count() == 1;
  });
  c.String<S>("PercentFormat", &S::PercentFormat, &S::SetPercentFormat).WithStored([](TObject* o) {
    return static_cast<S*>(o)->PercentFormat() != GrafMsgDefaultPercentFormat;
  });
  c.Integer<S>(
       "SeriesColor", [](S* s) { return static_cast<int>(s->StoredColor()); },
       [](S* s, int v) { s->SetSeriesColor(static_cast<TColor>(v)); })
      .WithIdents(&ColorIdents())
      .WithStored([](TObject* o) { return static_cast<S*>(o)->StoredColor() != clDefault; });
  c.String<S>("ValueFormat", &S::ValueFormat, &S::SetValueFormat).WithStored([](TObject* o) {
    return static_cast<S*>(o)->ValueFormat() != GrafMsgDefaultValueFormat;
  });
  c.Enum<S>("VertAxis", VertAxisEnumInfo(), &S::VertAxis, &S::SetVertAxis, aLeftAxis);
  c.String<S>("XLabelsSource", &S::XLabelsSource, &S::SetXLabelsSource);
  c.Method<S, TNotifyEvent>(
      "AfterDrawValues", [](S* s) { return s->AfterDrawValues; },
      [](S* s, const TNotifyEvent& e) { s->AfterDrawValues = e; });
  c.Method<S, TNotifyEvent>(
      "BeforeDrawValues", [](S* s) { return s->BeforeDrawValues; },
      [](S* s, const TNotifyEvent& e) { s->BeforeDrawValues = e; });
  c.Method<S, TSeriesOnAfterAdd>(
      "OnAfterAdd", [](S* s) { return s->OnAfterAdd; }, [](S* s, const TSeriesOnAfterAdd& e) { s->OnAfterAdd = e; });
  c.Method<S, TSeriesOnBeforeAdd>(
      "OnBeforeAdd", [](S* s) { return s->OnBeforeAdd(); },
      [](S* s, const TSeriesOnBeforeAdd& e) { s->SetOnBeforeAdd(e); });
  c.Method<S, TSeriesOnClear>(
      "OnClearValues", [](S* s) { return s->OnClearValues; },
      [](S* s, const TSeriesOnClear& e) { s->OnClearValues = e; });
  c.Method<S, TSeriesClick>(
      "OnClick", [](S* s) { return s->OnClick; }, [](S* s, const TSeriesClick& e) { s->OnClick = e; });
  c.Method<S, TSeriesClick>(
      "OnDblClick", [](S* s) { return s->OnDblClick; }, [](S* s, const TSeriesClick& e) { s->OnDblClick = e; });
  c.Method<S, TSeriesOnGetMarkText>(
      "OnGetMarkText", [](S* s) { return s->OnGetMarkText; },
      [](S* s, const TSeriesOnGetMarkText& e) { s->OnGetMarkText = e; });
  c.Method<S, TNotifyEvent>(
      "OnMouseEnter", [](S* s) { return s->OnMouseEnter; }, [](S* s, const TNotifyEvent& e) { s->OnMouseEnter = e; });
  c.Method<S, TNotifyEvent>(
      "OnMouseLeave", [](S* s) { return s->OnMouseLeave; }, [](S* s, const TNotifyEvent& e) { s->OnMouseLeave = e; });
  c.Object<S, TChartValueList>("XValues", &S::XValues, &S::SetXValues);
  c.Object<S, TChartValueList>("YValues", &S::YValues, &S::SetYValues);
}

TChartSeries::TChartSeries(TComponent* AOwner) : TCustomChartSeries(AOwner) {
  FValueLists = std::make_unique<TChartValueLists>();
  // The order matters: X is list 0 and Y is list 1. PlainLists tests for that, and the loops that
  // start at index 2 rely on it to reach just the extra lists.
  FXValues = new TChartValueList(this, "X");
  // An ascending X list means a point added out of order lands in the middle, not at the end.
  FXValues->SetOrder(loAscending);
  FYValues = new TChartValueList(this, "Y");
  FMainList = FYValues;
  FOtherList = FXValues;
  FVertical = true;
  FLabels = std::make_unique<TLabelsList>(this);
  FMarks = std::make_unique<TSeriesMarks>(this);
  FPercentFormat = GrafMsgDefaultPercentFormat;
  FValueFormat = GrafMsgDefaultValueFormat;
  FDataSources = std::make_unique<TDataSourcesList>(this);
  FDependents = std::make_unique<TCustomSeriesList>();
}

TChartSeries::~TChartSeries() {
  // From here on Notification leaves the members alone, as they are being taken apart.
  FDestroyingSeries = true;
  Destroying();
  if (FFunction) {
    TGrafFunction* f = FFunction;
    // The link is cut on both sides before the delete, so neither object can reach the other while
    // the function goes.
    FFunction = nullptr;
    f->FParent = nullptr;
    delete f;
  }
  UnlinkAllDependents();
  // A series source this series owns goes with it.
  std::vector<TComponent*> owned;
  // Owned sources are only collected here and deleted after FItems is emptied, so that no delete
  // can disturb the list being walked.
  for (int i = 0; i < FDataSources->Count(); ++i) {
    auto* src = dynamic_cast<TGrafSeriesSource*>(FDataSources->Items(i));
    if (!src) continue;
    if (src->FSeries == this) src->FSeries = nullptr;
    if (src->Owner() == this) owned.push_back(src);
  }
  FDataSources->FItems.clear();
  for (TComponent* c : owned) delete c;
  // Dependents forget this series as a source.
  std::vector<TChartSeries*> dependents(FDependents->begin(), FDependents->end());
  FDependents->Clear();
  for (TChartSeries* d : dependents) {
    auto& items = d->FDataSources->FItems;
    items.erase(std::remove(items.begin(), items.end(), static_cast<TComponent*>(this)), items.end());
  }
  // The dependents were dropped above, so this clearing does not reach them and they keep the
  // points they copied.
  RemoveAllPoints();
  // The chart may fill its next series into these arrays; a chart that goes
  // itself takes none.
  const TCustomAxisPanel* keeper =
      FParentChart && !FParentChart->ComponentState().Contains(csDestroying) ? FParentChart : nullptr;
  for (TChartValueList* l : *FValueLists) l->FreeValues(keeper);
  // SetParentChart still uses the marks, so it has to run before they are released.
  if (FParentChart) SetParentChart(nullptr);
  FMarks.reset();
  FLabels.reset();
  FColors.reset();
  FValueLists.reset();
  FDependents.reset();
  FDataSources.reset();
}

// ---- Adding points ------------------------------------------------------------------

int TChartSeries::InsertXYPoint(double X, double Y, const std::string& Label, TColor Color) {
  // The handler can refuse the point, and -1 is then returned with nothing stored. The X and Y
  // stored later are the arguments, so a handler that alters the pending X or Y does not change
  // the point.
  if (FOnBeforeAdd) {
    // The handler is shown the point in the pending values; they are left
    // as they were, as the short way leaves them.
    TChartValueList* const lists[] = {FXValues, FYValues};
    const double before[] = {FXValues->TempValue(), FYValues->TempValue()};
    FXValues->SetTempValue(X);
    FYValues->SetTempValue(Y);
    const bool add = FOnBeforeAdd(this);
    for (int i = 0; i < 2; ++i) lists[i]->SetTempValue(before[i]);
    if (!add) return -1;
  }
  int index;
  // Most points go to the end of the two lists: stored there directly.
  if (PlainLists() && FXValues->AppendInOrder(X)) {
    index = FXValues->Count() - 1;
    FYValues->AppendValue(Y);
  } else {
    // The X list chooses the place and the other lists follow: with X values 1, 3, 5, adding 4
    // gives index 2. Extra lists take their pending value, so a caller must set it beforehand.
    index = FXValues->StoreInOrder(X);
    for (TChartValueList* l : *FValueLists)
      if (l != FXValues) l->InsertValue(TPointIndex::OfSeries(index), l == FYValues ? Y : l->TempValue());
  }
  // Once there is a colour list each new point adds an entry, clDefault included, to keep colours
  // and points in step.
  if (FColors) {
    FColors->insert(
        FColors->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(index), FColors->size())),
        Color);
  } else if (Color != clDefault) {
    CreateColorList();
    // The list was made for the count that already includes this point.
    (*FColors)[static_cast<size_t>(index)] = Color;
  }
  // An empty label is stored only when labels already exist; a series that never had one keeps an
  // empty list.
  if (!Label.empty() || FLabels->Count() > 0) FLabels->InsertTextAt(index, Label);
  // Points entered by code (not from sources or a function) are the series' own.
  if (FDataSources->Count() == 0 && !FFunction) FManualData = true;
  // While suspended nobody is told. The window for direct adds is worked out afresh instead, since
  // the count and perhaps the capacity have changed.
  if (FUpdateCount == 0) PointAdded(this, index);
  else AllowDirectAdds();
  return index;
}

bool TChartSeries::PlainLists() const {
  // True only for exactly the X and Y lists with a Y list of the base class itself. A derived Y
  // list may store values in its own way, so it must not be bypassed.
  return FValueLists->Count() == 2 && FValueLists->ListAt(0) == FXValues && FValueLists->ListAt(1) == FYValues &&
         typeid(*FYValues) == typeid(TChartValueList);
}

void TChartSeries::AllowDirectAdds() {
  // Zero means closed, so each early return below leaves direct adds off. A handler, colours,
  // labels, extra lists or another order would need work that a direct store does not do.
  FDirectTop = 0;
  if (FUpdateCount == 0 || !FManualData || FOnBeforeAdd || FColors || !FLabels->Empty() || !PlainLists() ||
      FXValues->Order() != loAscending || FYValues->Order() != loNone)
    return;
  // The smaller capacity decides. With 5 points and capacities of 8 and 10, FDirectCount is 5 and
  // FDirectTop is 7, the last free slot. An empty series or full arrays leave the window closed.
  const int n = FXValues->Count();
  const int room = std::min(FXValues->Capacity(), FYValues->Capacity());
  if (n == 0 || FYValues->Count() != n || room <= n) return;
  FDirectCount = n;
  FDirectTop = static_cast<unsigned>(room - 1);
}

void TChartSeries::SetOnBeforeAdd(TSeriesOnBeforeAdd Value) {
  FOnBeforeAdd = std::move(Value);
  // A new handler must be asked about the next point, so an open window cannot stay.
  StopDirectAdds();
}

void TChartSeries::SetManualData(bool Value) {
  FManualData = Value;
  StopDirectAdds();
}

void TChartSeries::AddArray(const double* X, const double* Y, int Count) {
  if (Count <= 0) return;
  SuspendUpdates();
  // Resumes from its destructor, so the suspension ends on the normal way out and also when an add
  // throws.
  struct TResume {
    TChartSeries* S;
    ~TResume() { S->ResumeUpdates(); }
  } resume{this};
  // In bulk while the points go to the end of two plain lists exactly as
  // AddTempValue would put them; the rest one at a time.
  int done = 0;
  const bool plain = !FOnBeforeAdd && FValueLists->Count() == 2 && !FColors && FLabels->Count() == 0;
  if (plain) {
    // May take only the leading points that fit the order. If it takes 3 of 5, three Y values
    // follow and the loop below adds points 3 and 4.
    const int end = FXValues->AppendRunInOrder(X, Count);
    if (end > 0) {
      FYValues->AppendValues(Y, end);
      if (FDataSources->Count() == 0 && !FFunction) FManualData = true;
      done = end;
    }
  }
  for (int i = done; i < Count; ++i) AddXYPoint(X[i], Y[i]);
}

int TChartSeries::AddSingleValue(double Value, const std::string& Label, TColor Color) {
  // The next free index serves as the other coordinate: the first value gets 0, the second 1. In a
  // horizontal series Value is the X and the index the Y.
  const double n = PointCount();
  return FVertical ? AddXYPoint(n, Value, Label, Color) : AddXYPoint(Value, n, Label, Color);
}

// A blank point is an ordinary point with value 0 whose colour is clNone, so it takes up an index
// like any other.
int TChartSeries::AddBlankValue(const std::string& Label) { return AddSingleValue(0, Label, clNone); }

int TChartSeries::AddBlankXY(double X, double Y, const std::string& Label) { return AddXYPoint(X, Y, Label, clNone); }

int TChartSeries::AddCopiedValues(TChartSeries* Source, int Index) {
  double x = Source->FXValues->ValueAt(Index);
  double y = Source->FYValues->ValueAt(Index);
  // Between a vertical and a horizontal series the coordinates change places, so that values stay
  // values.
  if (Source->FVertical != FVertical) std::swap(x, y);
  // The X list chooses the index and each other list inserts at the same place. Extra lists that
  // the source lacks get 0.
  const int result = FXValues->AddValue(x);
  FYValues->InsertValue(TPointIndex::OfSeries(result), y);
  for (int i = 2; i < FValueLists->Count(); ++i) {
    const double v = i < Source->FValueLists->Count() ? Source->FValueLists->ListAt(i)->ValueAt(Index) : 0.0;
    FValueLists->ListAt(i)->InsertValue(TPointIndex::OfSeries(result), v);
  }
  return result;
}

void TChartSeries::AddCopiedPoint(TChartSeries* Source, int Index) {
  const int index = AddCopiedValues(Source, Index);
  if (Source->FColors && Index < static_cast<int>(Source->FColors->size())) {
    // The new point is already in the value lists, hence the minus one: with 5 points the colours
    // start at 4 and the insert below makes the fifth.
    if (!FColors) {
      // Created for the points before this one.
      FColors = std::make_unique<std::vector<TColor>>(static_cast<size_t>(PointCount() - 1), clDefault);
      StopDirectAdds();
    }
    FColors->insert(
        FColors->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(index), FColors->size())),
        (*Source->FColors)[static_cast<size_t>(Index)]);
  } else if (FColors) {
    // A source without a colour for this point still adds an entry, or later colours would slip by
    // one.
    FColors->insert(
        FColors->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(index), FColors->size())),
        clDefault);
  }
  if (Index < Source->FLabels->Count()) FLabels->InsertTextAt(index, Source->FLabels->LabelAt(Index));
  else if (FLabels->Count() > 0) FLabels->InsertTextAt(index, "");
  PointAdded(this, index);
}

void TChartSeries::PointAdded(TChartSeries* Sender, int Index) {
  // InsertXYPoint does not come here during a suspension, but AddCopiedPoint does, so copying a
  // series raises OnAfterAdd for each point while the dependents stay quiet.
  if (OnAfterAdd) OnAfterAdd(Sender, Index);
  NotifyDependentSeries(scAdded, Index);
  if (FActive) RequestRedraw();
}

void TChartSeries::NotifyDependentSeries(int Code, int Index) {
  // Events during a suspension are dropped, not queued; the refresh sent by the last ResumeUpdates
  // makes up for them.
  if (FUpdateCount > 0 || !FDependents) return;
  // A dependent may change the list while it recalculates.
  std::vector<TChartSeries*> dependents(FDependents->begin(), FDependents->end());
  for (TChartSeries* d : dependents) {
    // An earlier dependent may have caused this one to be unlinked, so it is looked up in the live
    // list before it is used.
    if (FDependents->IndexOf(d) < 0) continue;
    switch (Code) {
      case scCleared:
        if (d->FRecalcOptions.Contains(rOnClear)) d->RemoveAllPoints();
        break;
      case scAdded:
        // A dependent with a function cannot take over single points, since its values are
        // computed, so adds and deletes pass it by. A refresh rebuilds it whatever its
        // recalculation options say.
        if (d->FRecalcOptions.Contains(rOnInsert) && !d->FFunction) d->AddCopiedPoint(this, Index);
        break;
      case scDeleted:
        if (d->FRecalcOptions.Contains(rOnDelete) && !d->FFunction) d->SourcePointDeleted(this, Index);
        break;
      case scRefresh: d->CopyValuesFrom(this); break;
      case scModified:
        if (d->FRecalcOptions.Contains(rOnModify)) d->CopyValuesFrom(this);
        break;
      default: break;
    }
  }
}

// Called after the source has already lost the point. If both had 10 points the source now has 9,
// and a copy with 10 can drop the same index; other counts mean the two were out of step, so
// everything is copied again.
void TChartSeries::SourcePointDeleted(TChartSeries* Source, int Index) {
  // The copied points follow the source's order one to one; a range
  // deletion (index -1) is copied anew.
  if (Index >= 0 && Index < PointCount() && PointCount() == Source->PointCount() + 1) RemovePointAt(Index);
  else CopyValuesFrom(Source);
}

// ---- Removing points ------------------------------------------------------------------

void TChartSeries::RemovePointAt(int Index) {
  if (Index < 0 || Index >= PointCount())
    throw ChartException(Format(GrafMsgSeriesDeleteValueIndexDOutOfBounds0ToD, {Index, PointCount() - 1}));
  // The value lists all lose the same index. Colours, labels and mark data may be shorter than the
  // series, so each is tested before it is touched.
  for (TChartValueList* l : *FValueLists) l->DeleteValue(TPointIndex::OfSeries(Index));
  if (FColors && Index < static_cast<int>(FColors->size())) FColors->erase(FColors->begin() + Index);
  if (Index < FLabels->Count()) FLabels->RemoveTextAt(Index);
  if (Index < FMarks->Positions()->Count()) FMarks->Positions()->Delete(Index);
  if (Index < FMarks->Items()->Count()) FMarks->Items()->Delete(Index);
  // Sent once the lists have shrunk, because SourcePointDeleted compares the two counts.
  NotifyDependentSeries(scDeleted, Index);
  if (FActive) RequestRedraw();
}

void TChartSeries::RemovePointRange(TPointIndex First, int Number, bool Renumber) {
  const int Index = First.Index();
  if (Number <= 0) throw EAssertionFailed("Quantity of data points to delete must be greater than zero.");
  // The last index of the range must exist: with 10 points, starting at 7, a Number of 3 ends at 9
  // and passes, while 4 is refused.
  if (Index < 0 || Index + Number - 1 >= PointCount())
    throw EAssertionFailed("Quantity of data to delete must be less than Count.");
  for (TChartValueList* l : *FValueLists) l->DeleteRange(Index, Number);
  if (FColors && Index < static_cast<int>(FColors->size())) {
    // Colours may end before the range does, so the end is held to their size.
    const size_t last = std::min(FColors->size(), static_cast<size_t>(Index + Number));
    FColors->erase(FColors->begin() + Index, FColors->begin() + static_cast<long>(last));
    if (FColors->empty()) FColors.reset();
  }
  if (Index < FLabels->Count()) FLabels->DeleteRange(Index, Number);
  if (Index < FMarks->Positions()->Count()) FMarks->Positions()->DeleteRange(Index, Number);
  // The index -1 stands for a range and makes the dependents copy anew.
  NotifyDependentSeries(scDeleted, -1);
  if (FActive) RequestRedraw();
  if (Renumber) FOtherList->FillWithIndices();
}

void TChartSeries::EmptyAllLists() {
  for (TChartValueList* l : *FValueLists) l->ClearValues();
  FColors.reset();
  FLabels->Clear();
  FMarks->Clear();
}

void TChartSeries::RemoveAllPoints() {
  // -1 means that nothing is visible, which the paint code tests before it draws a series.
  FirstVisible = LastVisible = -1;
  EmptyAllLists();
  if (OnClearValues) OnClearValues(this);
  NotifyDependentSeries(scCleared, -1);
  if (FFunction) FFunction->SeriesCleared();
  // A chart that is being destroyed is not asked to draw again.
  if (FActive && FParentChart && !FParentChart->ComponentState().Contains(csDestroying)) RequestRedraw();
}

// ---- Values and colours ------------------------------------------------------------------

void TChartSeries::SetXValue(TPointIndex Point, double Value) {
  FXValues->StoreValue(Point, Value);
  RequestRedraw();
}

void TChartSeries::SetYValue(TPointIndex Point, double Value) {
  FYValues->StoreValue(Point, Value);
  RequestRedraw();
}

TChartValueList* TChartSeries::ValueListByName(const std::string& Name) {
  // Looks through the extra lists only. An unknown name gives the Y list and so does the name of
  // the X list, so the result is not null.
  for (int i = 2; i < FValueLists->Count(); ++i)
    if (SameIdent(FValueLists->ListAt(i)->Name(), Name)) return FValueLists->ListAt(i);
  return FYValues;
}

TColor TChartSeries::RawPointColor(int Index) const {
  // clDefault also answers for an index outside the colour list, so callers may ask about any
  // point.
  if (!FColors || Index < 0 || Index >= static_cast<int>(FColors->size())) return clDefault;
  return (*FColors)[static_cast<size_t>(Index)];
}

TColor TChartSeries::PointColorAt(int Index) {
  // The point's own colour wins. Otherwise the series colour applies, or with ColorEachPoint the
  // palette entry for the index, taken from the chart when there is one.
  const TColor c = RawPointColor(Index);
  if (c != clDefault) return c;
  if (!FColorEachPoint) return GetSeriesColor();
  return FParentChart ? FParentChart->PaletteColor(Index) : DefaultPaletteColor(Index);
}

void TChartSeries::CreateColorList() {
  // One entry for each point already stored, so a caller that has just added a point finds its
  // slot here. Direct adds would not extend the colours and must stop.
  FColors = std::make_unique<std::vector<TColor>>(static_cast<size_t>(PointCount()), clDefault);
  StopDirectAdds();
}

void TChartSeries::SetPointColorAt(int Index, TColor Value) {
  // Asking for the default colour when no point has its own changes nothing, so no list is made
  // for it.
  if (!FColors && Value == clDefault) return;
  if (!FColors) CreateColorList();
  // A short list grows with clDefault up to the index, which the caller must keep at zero or
  // above.
  if (Index >= static_cast<int>(FColors->size())) FColors->resize(static_cast<size_t>(Index) + 1, clDefault);
  (*FColors)[static_cast<size_t>(Index)] = Value;
  RequestRedraw();
}

// clDefault in FColor means that no colour was chosen and the automatic one applies.
TColor TChartSeries::GetSeriesColor() const { return FColor == clDefault ? FAutoColor : FColor; }

void TChartSeries::SetSeriesColor(TColor Value) {
  // Choosing the colour the series already has automatically leaves it automatic.
  if (FColor == clDefault && Value == FAutoColor) return;
  ChangeColor(FColor, Value);
  FAutoColor = FColor;
  BroadcastColorChange();
}

void TChartSeries::BroadcastColorChange() {
  if (FParentChart) FParentChart->AnnounceSeriesEvent(this, seChangeColor);
  RefreshDesigner();
}

void TChartSeries::SetColorEachPoint(bool Value) { ChangeBool(FColorEachPoint, Value); }

void TChartSeries::ReplaceValueList(TChartValueList* Own, TChartValueList* Value) {
  // Copies into the series' own list object, so pointers to that list stay valid and Value remains
  // with the caller.
  Own->Assign(Value);
  RequestRedraw();
}

void TChartSeries::SetMainAndOther(TChartValueList* Main, TChartValueList* Other, bool Vertical) {
  // Changes only which list counts as the values and which as the positions; both stay at their
  // place in FValueLists.
  FMainList = Main;
  FOtherList = Other;
  FVertical = Vertical;
}

void TChartSeries::SetHorizontalOrientation() { SetMainAndOther(FXValues, FYValues, false); }

// ---- Update suspension ----------------------------------------------------------------------

void TChartSeries::SuspendUpdates() {
  ++FUpdateCount;
  // Tried at each level, as a nested call may find conditions that did not hold at the outer one.
  AllowDirectAdds();
}

void TChartSeries::ResumeUpdates() {
  // A resume without a suspend is ignored, so the count cannot go below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) {
    // The window closes before anyone is told, so that listeners do not run while direct adds are
    // still possible.
    StopDirectAdds();
    NotifyDataChanged();
  }
}

void TChartSeries::NotifyDataChanged() {
  // Dependents are refreshed first, so when the chart hears of the change they already hold the
  // new values.
  NotifyDependentSeries(scRefresh, -1);
  if (FParentChart) FParentChart->AnnounceSeriesEvent(this, seDataChanged);
}

void TChartSeries::ExchangePointsAt(int A, int B) {
  for (TChartValueList* l : *FValueLists) l->Exchange(A, B);
  if (FColors) {
    const size_t n = FColors->size();
    // Both entries must exist for the swap: with 3 colours, exchanging 1 and 5 first grows the
    // list to 6.
    if (static_cast<size_t>(std::max(A, B)) >= n) FColors->resize(static_cast<size_t>(std::max(A, B)) + 1, clDefault);
    std::swap((*FColors)[static_cast<size_t>(A)], (*FColors)[static_cast<size_t>(B)]);
  }
  if (FLabels->Count() > 0) FLabels->Exchange(A, B);
}

void TChartSeries::ResortIfOrdered() {
  if (FMainList->Order() == loNone) return;
  FMainList->SortByOrder();
  // After the sort the positions are numbered anew, unless they come from a named source and carry
  // a meaning of their own.
  if (FOtherList->ValueSource().empty()) FOtherList->FillWithIndices();
  RequestRedraw();
}

// ---- Copying --------------------------------------------------------------------------------

void TChartSeries::CopyValuesFrom(TChartSeries* Source) {
  // Suspended throughout, so the dependents see one refresh at the end and not the clearing or the
  // single points.
  SuspendUpdates();
  try {
    RemoveAllPoints();
    if (FFunction) {
      if (Source) {
        // The date flags are set before the function computes, so it can already rely on them.
        FXValues->SetDateTime(Source->FXValues->DateTime());
        FYValues->SetDateTime(Source->FYValues->DateTime());
      }
      // Source may be null here and is passed on as such; without a function a null source leaves
      // the series empty.
      FFunction->ComputeFrom(Source);
    } else if (Source && CanSourceFor(Source)) {
      for (int i = 0; i < Source->PointCount(); ++i) AddCopiedPoint(Source, i);
    }
  } catch (...) {
    // Without this a failed copy would leave the count above zero and the dependents would hear
    // nothing more.
    ResumeUpdates();
    throw;
  }
  ResumeUpdates();
}

void TChartSeries::CopyFormatFrom(TChartSeries* Source) {
  if (!FDataSources->FItems.empty()) SetDataSource(nullptr);
  // Lists are matched by role: between a vertical and a horizontal series, X takes the settings of
  // Y and the reverse.
  if (Source->FVertical == FVertical) {
    FXValues->Assign(Source->FXValues);
    FYValues->Assign(Source->FYValues);
  } else {
    FXValues->Assign(Source->FYValues);
    FYValues->Assign(Source->FXValues);
  }
  FXLabelsSource = Source->FXLabelsSource;
  FColorSource = Source->FColorSource;
  const int n = std::min(FValueLists->Count(), Source->FValueLists->Count());
  // Extra lists are matched by index, as far as both series have them.
  for (int i = 2; i < n; ++i) FValueLists->ListAt(i)->Assign(Source->FValueLists->ListAt(i));
  FMarks->Assign(Source->FMarks.get());
  FColor = Source->FColor;
  SetAutomaticColor(Source->FAutoColor);
  FColorEachPoint = Source->FColorEachPoint;
  FValueFormat = Source->FValueFormat;
  FPercentFormat = Source->FPercentFormat;
  FHorizAxis = Source->FHorizAxis;
  FVertAxis = Source->FVertAxis;
  FCustomHorizAxis = Source->FCustomHorizAxis;
  FCustomVertAxis = Source->FCustomVertAxis;
  FRecalcOptions = Source->FRecalcOptions;
  FCursor = Source->FCursor;
  FDepth = Source->FDepth;
  // The axis fields above were written without their setters, so the axes in use have to be worked
  // out again.
  ResolveAxes();
}

void TChartSeries::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TChartSeries*>(Source);
  if (!source) {
    TCustomChartSeries::Assign(Source);
    return;
  }
  TCustomChartSeries::Assign(Source);
  CopyFormatFrom(source);
  // The function is cloned, not shared, and only when this series has none yet. Its settings are
  // copied before it is attached.
  if (source->FFunction && !FFunction && source->FFunction->ClassType()->CreateComponent) {
    auto* f = static_cast<TGrafFunction*>(source->FFunction->ClassType()->CreateComponent(Owner()));
    f->Assign(source->FFunction);
    f->AttachToSeries(this);
  }
  SetManualData(source->FManualData);
  // A series with its own points hands over the points themselves; one that is fed from sources
  // hands over the links to those sources.
  if (source->FDataSources->Count() == 0 || source->FManualData) {
    if (source->FManualData || !source->ComponentState().Contains(csDesigning)) {
      if (source->FColors) {
        FColors = std::make_unique<std::vector<TColor>>(*source->FColors);
        StopDirectAdds();
      } else {
        FColors.reset();
      }
      FLabels->Assign(*source->FLabels);
      CopyValuesFrom(source);
    }
  } else {
    FDataSources->Clear();
    for (int i = 0; i < source->FDataSources->Count(); ++i) {
      TComponent* c = source->FDataSources->Items(i);
      // The source may itself be fed by this series, which must not become its own source.
      if (c != this) AttachSource(c);
    }
  }
  RefreshFromSource();
}

// ---- Axes ------------------------------------------------------------------------------------

void TChartSeries::ResolveAxes() {
  if (!FParentChart) {
    FHorizAxisInUse = FVertAxisInUse = nullptr;
    return;
  }
  // Bottom and left are the starting choice, so a custom setting with no axis behind it falls back
  // to them.
  FHorizAxisInUse = FParentChart->BottomAxis();
  if (FHorizAxis == aTopAxis) FHorizAxisInUse = FParentChart->TopAxis();
  else if (FHorizAxis == aCustomHorizAxis && FCustomHorizAxis) FHorizAxisInUse = FCustomHorizAxis;
  FVertAxisInUse = FParentChart->LeftAxis();
  if (FVertAxis == aRightAxis) FVertAxisInUse = FParentChart->RightAxis();
  else if (FVertAxis == aCustomVertAxis && FCustomVertAxis) FVertAxisInUse = FCustomVertAxis;
}

void TChartSeries::SetHorizAxis(THorizAxis Value) {
  if (FHorizAxis == Value) return;
  FHorizAxis = Value;
  // Choosing a standard side drops the custom axis. While loading it is kept, since the axis and
  // the side are read one after the other.
  if (Value != aCustomHorizAxis && !ComponentState().Contains(csLoading)) FCustomHorizAxis = nullptr;
  ResolveAxes();
  RequestRedraw();
}

void TChartSeries::SetVertAxis(TVertAxis Value) {
  if (FVertAxis == Value) return;
  FVertAxis = Value;
  if (Value != aCustomVertAxis && !ComponentState().Contains(csLoading)) FCustomVertAxis = nullptr;
  ResolveAxes();
  RequestRedraw();
}

void TChartSeries::SetCustomHorizAxis(TChartAxis* Value) {
  FCustomHorizAxis = Value;
  // Null returns the series to the bottom axis, so the enum and the pointer always agree after
  // this call.
  FHorizAxis = Value ? aCustomHorizAxis : aBottomAxis;
  ResolveAxes();
  RequestRedraw();
}

void TChartSeries::SetCustomVertAxis(TChartAxis* Value) {
  FCustomVertAxis = Value;
  FVertAxis = Value ? aCustomVertAxis : aLeftAxis;
  ResolveAxes();
  RequestRedraw();
}

// ---- Chart membership --------------------------------------------------------------------

void TChartSeries::SetParentChart(TCustomAxisPanel* Value) {
  if (FParentChart == Value) return;
  // The old chart lets go while FParentChart still names it. The new one is stored before
  // registration, so code that runs from there finds the right chart.
  if (FParentChart) FParentChart->DetachSeries(this);
  FParentChart = Value;
  FMarks->SetParent(Value);
  if (Value) Value->RegisterSeries(this);
}

void TChartSeries::SeriesAdded() {
  // Only a series without a chosen colour asks the chart for a free one.
  if (FColor == clDefault && FParentChart) {
    SetAutomaticColor(FParentChart->NextFreeColor(true, this));
    BroadcastColorChange();
  }
  // The axes are resolved before the data is refreshed, so that code reading the new points finds
  // axes in place.
  ResolveAxes();
  RefreshFromSource();
}

void TChartSeries::SeriesRemoved() {
  // The cursor is put back only if the chart still shows the one this series set; a cursor that
  // came from elsewhere stays.
  if (FParentChart && FCursor != 0 && FParentChart->Cursor() == FCursor) FParentChart->SetCursor(ChartCursorBefore);
  UnlinkAllDependents();
  TCustomChartSeries::SeriesRemoved();
  FHorizAxisInUse = FVertAxisInUse = nullptr;
}

void TChartSeries::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCustomChartSeries::GetChildren(Proc, Root);
  if (FFunction) Proc(FFunction);
}

void TChartSeries::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomChartSeries::Notification(AComponent, Operation);
  // The function or source is going away by itself, so it is forgotten here and not deleted.
  if (Operation != opRemove || FDestroyingSeries) return;
  if (AComponent == FFunction) FFunction = nullptr;
  else if (FDataSources && FDataSources->IndexOf(AComponent) >= 0) {
    auto& items = FDataSources->FItems;
    items.erase(std::remove(items.begin(), items.end(), AComponent), items.end());
    DetachSource(AComponent);
  }
}

void TChartSeries::ForgetFunction(TGrafFunction* Function) {
  if (FFunction == Function) {
    FFunction = nullptr;
    Function->RemoveFreeNotification(this);
  }
}

// ---- Mouse ---------------------------------------------------------------------------------

void TChartSeries::MousePosToValues(double& X, double& Y) {
  TPoint p;
  if (FParentChart && GetCursorPos(p)) p = FParentChart->ScreenToClient(p);
  // Without an axis in use, as when the series is in no chart, the value is 0.
  X = FHorizAxisInUse ? FHorizAxisInUse->PixelToValue(p.X) : 0;
  Y = FVertAxisInUse ? FVertAxisInUse->PixelToValue(p.Y) : 0;
}

bool TChartSeries::TrackMouse(int X, int Y) {
  // The hit test is skipped when neither a cursor nor a handler depends on it, and the mouse then
  // counts as outside.
  if (FCursor == 0 && !OnMouseEnter && !OnMouseLeave) return false;
  if (IndexAtPoint(X, Y) < 0) {
    // MouseInside makes enter and leave fire once for each crossing, not on each move.
    if (MouseInside) {
      MouseInside = false;
      if (OnMouseLeave) OnMouseLeave(this);
    }
    return false;
  }
  if (FCursor != 0 && FParentChart) {
    // Remembers the cursor only if it is not already this series' own, or there would be nothing
    // to go back to.
    if (FParentChart->Cursor() != FCursor) ChartCursorBefore = FParentChart->Cursor();
    FParentChart->SetCursor(FCursor);
  }
  if (!MouseInside) {
    MouseInside = true;
    if (OnMouseEnter) OnMouseEnter(this);
  }
  return true;
}

// ---- Sample data ------------------------------------------------------------------------

int TChartSeries::RandomInteger(int Range) { return Random(Range); }

bool TChartSeries::SampleDataAllowed() const {
  return RandomSampleDataAtRunTime || ComponentState().Contains(csDesigning);
}

void TChartSeries::LoadDemoData(int NumValues) {
  if (NumValues < 0) throw ChartException(GrafMsgFillSampleValuesNumValuesMustBe0);
  // Zero asks for the default number of points.
  if (NumValues == 0) NumValues = SampleCount > 0 ? SampleCount : DefaultSampleCount();
  RemoveAllPoints();
  // Each call reseeds from the shared generator, so that two series filled
  // one after the other get different but repeatable sample data.
  RandSeed = static_cast<uint32_t>(Random(7774444));
  SuspendUpdates();
  try {
    GenerateRandomPoints(NumValues, false);
    // Sorted while still suspended, so that the dependents copy the points in their final order.
    ResortIfOrdered();
  } catch (...) {
    ResumeUpdates();
    throw;
  }
  ResumeUpdates();
  // Adding the points marked them as the series' own. Samples are not, so the mark is taken off
  // once they are all in.
  SetManualData(false);
}

void TChartSeries::PrepareSampleRange(int Count, double& MinX, double& StepX, double& MinY, double& SpanY,
                                      double& FirstY) {
  bool fromChart = false;
  double maxX = 0, maxY = 0;
  // The samples follow the chart's present ranges when any series in it, active or not, has
  // points; otherwise fixed ranges are used.
  if (FParentChart && FHorizAxisInUse && FVertAxisInUse) {
    for (TChartSeries* s : *FParentChart->SeriesList())
      if (s->PointCount() > 0) fromChart = true;
  }
  if (fromChart) {
    MinX = FParentChart->AxisValueExtreme(FHorizAxisInUse, true, true);
    maxX = FParentChart->AxisValueExtreme(FHorizAxisInUse, false, true);
    MinY = FParentChart->AxisValueExtreme(FVertAxisInUse, true, false);
    maxY = FParentChart->AxisValueExtreme(FVertAxisInUse, false, false);
    // A flat chart would give sample values with no spread; 1000 is the span
    // used when there is no chart data at all.
    if (maxY == MinY) maxY = MinY == 0 ? 1000 : 2 * MinY;
    // A single X position is widened too: at 0 with 10 points the range becomes 0 to 9, at 50 it
    // becomes 50 to 100.
    if (maxX == MinX) maxX = MinX == 0 ? Count - 1 : 2 * MinX;
    // The ranges were read by axis, but a horizontal series has its values along the horizontal
    // axis.
    if (!FVertical) {
      std::swap(MinX, MinY);
      std::swap(maxX, maxY);
    }
  } else {
    MinX = FXValues->DateTime() ? Date() : 0;
    // Ten points from 0 end at 9, which makes the step exactly 1. A date X starts from today.
    maxX = MinX + Count - 1;
    MinY = 0;
    maxY = 1000;
  }
  // One point has no step, and the test avoids dividing by zero.
  StepX = Count > 1 ? (maxX - MinX) / (Count - 1) : (maxX - MinX);
  SpanY = std::clamp(maxY - MinY, -2147483647.0, 2147483647.0);
  // Starts somewhere in the lower 99 hundredths of the span: a draw of 30 over 0 to 1000 gives
  // 300.
  FirstY = MinY + Random(100) * SpanY / 100;
}

void TChartSeries::GenerateRandomPoints(int Count, bool MainValuesOnly) {
  double x, stepX, minY, span, y;
  PrepareSampleRange(Count, x, stepX, minY, span, y);
  for (int i = 0; i < Count; ++i) {
    // A random walk: each value moves by up to an eighth of the span either
    // way; the absolute value keeps the samples positive.
    const double a = span / 4;
    // With a span of 1000, a is 250. From 500 a draw of 80 gives 500 + 200 - 125 = 575; from 50 a
    // draw of 0 gives -75, stored as 75.
    y = std::fabs(y + a * Random(100) / 100 - a / 2);
    if (MainValuesOnly) {
      // The position then comes from the point count, and x and its step are not used.
      AddSingleValue(y);
    } else {
      if (FVertical) AddXYPoint(x, y);
      else AddXYPoint(y, x);
      x += stepX;
    }
  }
}

// ---- Labels ----------------------------------------------------------------------------------

std::string TLabelsList::LabelAt(int Index) const {
  // Labels may be fewer than points, so a missing one reads as empty.
  if (Index < 0 || Index >= Count()) return "";
  return FItems[static_cast<size_t>(Index)];
}

void TLabelsList::SetLabelAt(int Index, const std::string& Text) {
  if (Index < 0) return;
  // Only a real text makes the list grow; clearing a label past the end has nothing to do.
  if (!Text.empty()) {
    if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
    FItems[static_cast<size_t>(Index)] = Text;
    Grown();
  } else if (Index < Count()) {
    FItems[static_cast<size_t>(Index)].clear();
  }
  if (FSeries) FSeries->RequestRedraw();
}

void TLabelsList::InsertTextAt(int Index, const std::string& Text) {
  if (Text.empty() && FItems.empty()) return;
  // The gap is filled with empty labels: with 2 labels, inserting at 5 first makes 5 entries and
  // the new one becomes the sixth.
  if (Index > Count()) FItems.resize(static_cast<size_t>(Index));
  FItems.insert(FItems.begin() + Index, Text);
  Grown();
}

void TLabelsList::RemoveTextAt(int Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TLabelsList::Assign(const TLabelsList& Other) {
  Clear();
  for (int i = 0; i < Other.Count(); ++i) FItems.push_back(Other.FItems[static_cast<size_t>(i)]);
  if (!FItems.empty()) Grown();
}

void TLabelsList::Exchange(int A, int B) {
  // Both places must exist, so a short list is filled up with empty labels first.
  const int n = std::max(A, B);
  if (n >= Count()) FItems.resize(static_cast<size_t>(n) + 1);
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
  Grown();
}

void TLabelsList::Grown() {
  // A direct add would not insert a label, so the first label ends direct adds for the series.
  if (FSeries) FSeries->StopDirectAdds();
}

void TLabelsList::DeleteRange(int Index, int Number) {
  if (Index >= Count()) return;
  // The range may run past the last label: with 4 labels, deleting 5 from index 2 removes just 2
  // and 3.
  const int last = std::min(Count(), Index + Number);
  FItems.erase(FItems.begin() + Index, FItems.begin() + last);
}

// ---- The plain series list -------------------------------------------------------------------

int TCustomSeriesList::IndexOf(const TChartSeries* Series) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Series) return static_cast<int>(i);
  return -1;
}

int TCustomSeriesList::Add(TChartSeries* Series) {
  FItems.push_back(Series);
  return Count() - 1;
}

void TCustomSeriesList::Insert(int Index, TChartSeries* Series) { FItems.insert(FItems.begin() + Index, Series); }

// Takes the pointer out of the list and leaves the series itself alive.
void TCustomSeriesList::Delete(int Index) { FItems.erase(FItems.begin() + Index); }

int TCustomSeriesList::Remove(TChartSeries* Series) {
  // Returns the place the series had, or -1 when it was not in the list.
  const int index = IndexOf(Series);
  if (index >= 0) Delete(index);
  return index;
}

void TCustomSeriesList::Exchange(int A, int B) {
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

bool TCustomSeriesList::AllSeriesActive() const {
  // An empty list counts as all active.
  for (TChartSeries* s : FItems)
    if (!s->Active()) return false;
  return true;
}

void TCustomSeriesList::SetAllSeriesActive(bool Value) {
  // Works on a copy, so a change to the list caused by SetActive cannot upset the loop.
  std::vector<TChartSeries*> items = FItems;
  for (TChartSeries* s : items) s->SetActive(Value);
}
