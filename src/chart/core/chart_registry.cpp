// The registries of series, function and tool types, the series utilities
// (create, clone, change class, draw a symbol anywhere) and the named colour
// palettes, with the chart unit's start-up.
#include "chart/core/chart.h"
#include "chart/core/series_link.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/mathutils.h"

namespace {
// Empty from the program's load on, so that a type may be registered from
// any unit at any time; each is made by its first use.
constinit std::unique_ptr<TGrafSeriesTypes> GSeriesTypes;
constinit std::unique_ptr<TGrafToolTypes> GToolTypes;
constinit std::unique_ptr<TColorPalettes> GPalettes;
// Starts minus shutdowns. The step from 0 to 1 sets the unit up and the step back to 0 frees the
// registries and palettes; calls in between just count.
int ChartUnitCount = 0;

// A palette's place in this table is its index, so the rows must stay in the order of the names
// that ChartUnitStartup adds. Row 0, "GrafChart", has no colours here.
const std::vector<std::vector<TColor>>& PaletteTable() {
  static const std::vector<std::vector<TColor>> table = {
      {},
      {0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC, 0x800000, 0xFF00FF, 0x00FFFF,
       0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000, 0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x00FFFF, 0xFFCC99, 0xCC99FF},
      {0xA1A55D, 0x3153C4, 0x0996E7, 0x4AE8F6, 0xA7A2B1, 0x84A7C9, 0x51798C, 0xB7CDD8, 0x536508, 0x7BD8F7, 0x846401},
      {0xFFFFCC, 0xCCFFFF, 0xFFCCCC, 0xCCCC00, 0xCCCCCC, 0x999900, 0x999999, 0xCCCCFF, 0x66CCFF, 0xFFCCCC, 0x9999FF,
       0x99FFFF, 0xFFCC99, 0xCCFFCC},
      {0xFF0000, 0x0000FF, 0x00FF00, 0x00CCFF, 0x404040, 0x00FFFF, 0xC000FF, 0xFFFFFF},
      {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
       0x008080},
      {0x00A5FF, 0xCE0000, 0x00CE00, 0x40FFFF, 0xFFFF40, 0xFF40FF, 0x0040FF, 0xA58080, 0x408080},
      {0x6699FF, 0x6666FF, 0xFFCC99, 0x669966, 0x99CCCC, 0xCC6699, 0x6666CC, 0x99CCFF, 0xFF6699, 0xCCCCCC, 0xCCFF66,
       0xFF9966, 0x996699, 0xFFCCCC},
      {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF, 0x00CBFF, 0x00F7FF,
       0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063, 0x38B342, 0x42A622, 0x4B9A02, 0x6A870C,
       0x8A751A, 0xAA6328, 0xCB5036, 0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC},
      {0xFE9B82, 0x24D1FC, 0x0DBC7C, 0x2F85FD, 0xFCFEFD, 0x214EE2, 0xD63829, 0x0094B7, 0x00865A, 0x0046D2, 0xFAE5D3,
       0xD8D8D8, 0x7B715F},
  };
  return table;
}
}  // namespace

void ChartUnitStartup() {
  if (ChartUnitCount++ > 0) return;
  EngineUnitStartup();
  Randomize();
  // Types may have been registered before this point, so an existing registry is kept; a fresh one
  // would drop their entries. The palette list is filled only here, so it is made anew.
  if (!GSeriesTypes) GSeriesTypes = std::make_unique<TGrafSeriesTypes>();
  if (!GToolTypes) GToolTypes = std::make_unique<TGrafToolTypes>();
  GPalettes = std::make_unique<TColorPalettes>();
  for (const char* name :
       {"GrafChart", "Excel", "Victorian", "Pastels", "Solid", "Classic", "Web", "Modern", "Rainbow", "Win. XP"})
    GPalettes->Add(name);
}

void ChartUnitShutdown() {
  // Two starts need two shutdowns: the first takes the count from 2 to 1 and returns. A shutdown
  // without a start returns before the decrement, which keeps the count from going below zero.
  if (ChartUnitCount == 0 || --ChartUnitCount > 0) return;
  GPalettes.reset();
  GSeriesTypes.reset();
  GToolTypes.reset();
}

// ---- Series and function types ------------------------------------------------------------------

TGrafSeriesType* TGrafSeriesTypes::EntryForClass(TClass SeriesClass) const {
  // Rows that carry a function class are passed over, so the caller gets the plain series entry,
  // or null when there is none.
  for (const auto& e : FItems)
    if (e->SeriesClass == SeriesClass && !e->FunctionClass) return e.get();
  return nullptr;
}

void TGrafSeriesTypes::RemoveIf(const std::function<bool(const TGrafSeriesType&)>& Predicate) {
  // The entries to keep close up in their old order and erase destroys the rest, so a pointer got
  // earlier from EntryForClass to a removed entry is dead afterwards.
  FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [&](const auto& e) { return Predicate(*e); }),
               FItems.end());
}

TGrafSeriesTypes* SeriesTypeRegistry() {
  // After ChartUnitShutdown this makes a new, empty registry instead of returning null.
  if (!GSeriesTypes) GSeriesTypes = std::make_unique<TGrafSeriesTypes>();
  return GSeriesTypes.get();
}

void AddSeriesTypeEntry(TClass SeriesClass, TClass FunctionClass, const std::string* Description,
                        int GallerySeriesCount, const std::string* GalleryPage) {
  // Either class may be null, as the function class is for a plain series. The classes are
  // registered even when the entry turns out to be there already.
  if (SeriesClass) RegisterClass(SeriesClass);
  if (FunctionClass) RegisterClass(FunctionClass);
  TGrafSeriesTypes* registry = SeriesTypeRegistry();
  for (int i = 0; i < registry->Count(); ++i) {
    const TGrafSeriesType* e = registry->TypeAt(i);
    // The pair of classes is the key: registering the same pair again changes nothing, so the
    // first description, page and count stay.
    if (e->SeriesClass == SeriesClass && e->FunctionClass == FunctionClass) return;
  }
  auto entry = std::make_unique<TGrafSeriesType>();
  entry->SeriesClass = SeriesClass;
  entry->FunctionClass = FunctionClass;
  // Just the pointers are kept, not the text. Both strings must outlive the entry, and a later
  // change to the description shows at the next call of SeriesTypeDescription.
  entry->Description = Description;
  entry->GalleryPage = GalleryPage;
  entry->GallerySeriesCount = GallerySeriesCount;
  registry->Add(std::move(entry));
}

void RegisterSeriesType(TClass SeriesClass, const std::string* Description, const std::string* GalleryPage,
                        int GallerySeriesCount) {
  AddSeriesTypeEntry(SeriesClass, nullptr, Description, GallerySeriesCount, GalleryPage);
}

void RegisterStandardSeriesType(TClass SeriesClass, const std::string* Description) {
  RegisterSeriesType(SeriesClass, Description, &GrafMsgStandard, 2);
}

void RegisterFunctionType(TClass FunctionClass, const std::string* Description, const std::string* GalleryPage,
                          int GallerySeriesCount) {
  AddSeriesTypeEntry(nullptr, FunctionClass, Description, GallerySeriesCount, GalleryPage);
}

void RegisterStandardFunctionType(TClass FunctionClass, const std::string* Description) {
  RegisterFunctionType(FunctionClass, Description, &GrafMsgStandard, 2);
}

void UnregisterSeriesTypes(std::initializer_list<TClass> SeriesClasses) {
  for (TClass c : SeriesClasses)
    SeriesTypeRegistry()->RemoveIf([c](const TGrafSeriesType& e) { return e.SeriesClass == c; });
}

void UnregisterFunctionTypes(std::initializer_list<TClass> FunctionClasses) {
  for (TClass c : FunctionClasses)
    SeriesTypeRegistry()->RemoveIf([c](const TGrafSeriesType& e) { return e.FunctionClass == c; });
}

std::string SeriesTypeDescription(const TChartSeries* Series) {
  if (!Series) return "";
  // A class with no entry of its own, or an entry without a description, falls back on the class
  // name.
  if (TGrafSeriesType* e = SeriesTypeRegistry()->EntryForClass(Series->ClassType()); e && e->Description)
    return *e->Description;
  return Series->ClassName();
}

// ---- Tool types ------------------------------------------------------------------------------------

int TGrafToolTypes::IndexOf(TClass ToolClass) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == ToolClass) return static_cast<int>(i);
  return -1;
}

void TGrafToolTypes::Remove(TClass ToolClass) {
  const int i = IndexOf(ToolClass);
  // The later tools move down one place, so an index got from IndexOf before this call may no
  // longer fit. An unknown class is ignored.
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

TGrafToolTypes* ToolTypeRegistry() {
  if (!GToolTypes) GToolTypes = std::make_unique<TGrafToolTypes>();
  return GToolTypes.get();
}

void RegisterToolTypes(std::initializer_list<TClass> ToolClasses) {
  for (TClass c : ToolClasses) {
    // A class already listed is skipped, which keeps one place per class however often it is
    // registered.
    if (ToolTypeRegistry()->IndexOf(c) >= 0) continue;
    RegisterClass(c);
    ToolTypeRegistry()->Add(c);
  }
}

void UnregisterToolTypes(std::initializer_list<TClass> ToolClasses) {
  for (TClass c : ToolClasses) ToolTypeRegistry()->Remove(c);
}

// ---- Series utilities ---------------------------------------------------------------------------------

std::string UniqueSeriesName(const TComponent* Owner) { return UniqueComponentName(Owner, "Series"); }

TChartSeries* CreateChartSeries(TComponent* Owner, TCustomAxisPanel* Chart, TClass SeriesClass, TClass FunctionClass) {
  // The chart wins over the given owner as soon as one of its series is owned by the chart itself,
  // so that a new series lives and dies with its neighbours. Otherwise the given owner is used,
  // and the chart if none was given.
  TComponent* owner = Owner ? Owner : Chart;
  if (Chart)
    for (TChartSeries* s : *Chart->SeriesList())
      if (s->Owner() == Chart) owner = Chart;
  auto* series = dynamic_cast<TChartSeries*>(CreateComponentOfClass(SeriesClass, owner));
  if (!series) throw ChartException("Not a series class: " + (SeriesClass ? SeriesClass->Name() : std::string("nil")));
  // The name is made unique among the owner's components, so the owner must be settled first. The
  // series is named before it joins the chart.
  series->SetName(UniqueSeriesName(owner));
  if (Chart) series->SetParentChart(Chart);
  if (FunctionClass) CreateSeriesFunction(series, FunctionClass);
  return series;
}

TGrafFunction* CreateSeriesFunction(TChartSeries* Series, TClass FunctionClass) {
  // The function shares the series' owner, and its name is made unique there.
  auto* function = dynamic_cast<TGrafFunction*>(CreateComponentOfClass(FunctionClass, Series->Owner()));
  if (!function) throw ChartException("Not a function class: " + FunctionClass->Name());
  function->AttachToSeries(Series);
  function->SetName(UniqueComponentName(Series->Owner(), "GrafFunction"));
  return function;
}

TChartSeries* CloneSeriesOwned(TChartSeries* Series, TComponent* Owner, TCustomAxisPanel* Chart) {
  // The copy gets a new function object of the same class rather than sharing the original's.
  // Owner and chart fall back on those of the source when null.
  TClass functionClass = Series->FunctionType() ? Series->FunctionType()->ClassType() : nullptr;
  TChartSeries* copy = CreateChartSeries(Owner ? Owner : Series->Owner(), Chart ? Chart : Series->ParentChart(),
                                         Series->ClassType(), functionClass);
  copy->Assign(Series);
  return copy;
}

TChartSeries* CloneSeries(TChartSeries* Series) { return CloneSeriesOwned(Series, nullptr, nullptr); }

TChartSeries* CloneSeriesInto(TChartSeries* Series, TCustomAxisPanel* Chart) {
  return CloneSeriesOwned(Series, nullptr, Chart);
}

// The caller's variable is taken by reference because TransferSeries deletes the old series; it is
// pointed at the new one afterwards. Other plain pointers to the old series must not be used
// again. Null or an unchanged class does nothing.
TChartSeries* ChangeSeriesClass(TChartSeries*& Series, TClass NewClass) {
  if (!Series || Series->ClassType() == NewClass) return Series;
  TChartSeries* created = CreateChartSeries(Series->Owner(), Series->ParentChart(), NewClass, nullptr);
  TransferSeries(Series, created);
  Series = created;
  return created;
}

void TransferSeries(TChartSeries* Old, TChartSeries* New) {
  // Without the test for the same series, the delete below would destroy the very object that is
  // to be kept.
  if (!Old || !New || Old == New) return;
  New->Assign(Old);
  New->AfterDrawValues = Old->AfterDrawValues;
  New->BeforeDrawValues = Old->BeforeDrawValues;
  New->OnAfterAdd = Old->OnAfterAdd;
  New->SetOnBeforeAdd(Old->OnBeforeAdd());
  New->OnClearValues = Old->OnClearValues;
  New->OnClick = Old->OnClick;
  New->OnDblClick = Old->OnDblClick;
  New->OnGetMarkText = Old->OnGetMarkText;
  // Copied now because the old series is gone by the time the new one takes the name. Setting it
  // earlier would give two components the same name.
  const std::string name = Old->Name();
  // Series fed by the old one are fed by the new one, in the same place.
  std::vector<TChartSeries*> dependents(Old->Dependents()->begin(), Old->Dependents()->end());
  // The loop runs over a copy, since RemoveDependent changes the old series' own list.
  for (TChartSeries* d : dependents) {
    d->DataSources()->ReplaceItem(Old, New);
    Old->RemoveDependent(d);
    New->AddDependent(d);
  }
  if (TCustomAxisPanel* chart = Old->ParentChart()) {
    // Tools and the chart's list are turned over to the new series while both still exist.
    for (TGrafCustomTool* t : *chart->Tools())
      if (auto* st = dynamic_cast<TGrafCustomToolSeries*>(t); st && st->Series() == Old) st->SetSeries(New);
    chart->ExchangeSeries(Old, New);
  }
  {
    // Whoever holds the old series through a link now holds the new one.
    const TSeriesReplacement replacing(Old, New);
    // The delete has to stay inside this block: the replacement is in force only as long as its
    // guard lives.
    delete Old;
  }
  New->SetName(name);
  if (TCustomAxisPanel* chart = New->ParentChart()) chart->AnnounceSeriesEvent(New, seChangeTitle);
  New->RefreshFromSource();
  if (New->ManualData()) New->NotifyDataChanged();
}

void DrawSeriesSymbolOn(TChartSeries* Series, TCanvas* Canvas, const TRect& R, TCustomChart* Chart) {
  if (!Series || !Canvas) return;
  std::unique_ptr<TChart> temporary;
  TCustomAxisPanel* attachedTo = nullptr;
  // A symbol needs a chart for its legend settings and canvas. A series without one borrows the
  // given chart or a throwaway, and attachedTo notes the loan so that a series with its own chart
  // is never detached.
  if (!Series->ParentChart()) {
    TCustomChart* chart = Chart;
    if (!chart) {
      temporary = std::make_unique<TChart>(nullptr);
      chart = temporary.get();
    }
    Series->SetParentChart(chart);
    attachedTo = chart;
  }
  auto* chart = dynamic_cast<TCustomChart*>(Series->ParentChart());
  auto detach = [&] {
    if (attachedTo) Series->SetParentChart(nullptr);
  };
  try {
    if (chart) {
      Canvas->Brush()->SetStyle(bsSolid);
      Canvas->Brush()->SetColor(chart->Legend()->Color());
      chart->LegendPen = chart->Legend()->Symbol()->DefaultPen() ? nullptr : chart->Legend()->Symbol()->Pen();
      TCanvas3D* canvas = chart->PanelCanvas();
      // Only a GDI canvas can be bound to the caller's for a moment; on others no symbol is drawn.
      // The previous binding is put back on both the normal and the throwing path.
      if (!canvas->RendersWithoutGdi()) {
        TCanvas* previous = canvas->BoundCanvas();
        canvas->AttachCanvas(Canvas);
        try {
          Series->PaintLegendItem(-1, R);
        } catch (...) {
          canvas->AttachCanvas(previous);
          throw;
        }
        canvas->AttachCanvas(previous);
      }
      chart->LegendPen = nullptr;
    }
  } catch (...) {
    detach();
    throw;
  }
  // Runs before the throwaway chart is destroyed at the end of the function, so the series is not
  // left pointing at it.
  detach();
}

// ---- Palettes ------------------------------------------------------------------------------------

TColorPalettes* ColorPalettes() {
  // Asking for the palettes before the start runs it, which also raises ChartUnitCount by one.
  if (!GPalettes) ChartUnitStartup();
  return GPalettes.get();
}

std::vector<TColor> PaletteColors(int Index) {
  const auto& table = PaletteTable();
  // Index 0 and indexes outside the table give an empty list; with ten rows, 1 to 9 give colours.
  if (Index < 1 || Index >= static_cast<int>(table.size())) return {};
  return table[static_cast<size_t>(Index)];
}

void ApplyPaletteByIndex(TCustomAxisPanel* Chart, int Index) {
  if (!Chart) return;
  Chart->ColorPalette() = PaletteColors(Index);
  // The new colours must be in place first, as the automatic series take theirs from the chart's
  // palette.
  Chart->RecolorAutoSeries();
  if (auto* chart = dynamic_cast<TCustomChart*>(Chart)) chart->SetColorPaletteIndex(Index);
  Chart->Invalidate();
}

void CopyPaletteColors(TCustomAxisPanel* Chart, const std::vector<TColor>& Colors, int HighestIndex) {
  if (!Chart) return;
  std::vector<TColor>& palette = Chart->ColorPalette();
  palette.clear();
  // HighestIndex is included: 3 copies four colours if there are that many, and -1 copies none.
  // Colors must not be the chart's own palette, which has just been cleared.
  for (int i = 0; i <= HighestIndex && i < static_cast<int>(Colors.size()); ++i)
    palette.push_back(Colors[static_cast<size_t>(i)]);
  Chart->RecolorAutoSeries();
}
