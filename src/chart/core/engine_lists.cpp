// Small containers: the chart's series list with its groups, series display
// names, custom axis labels with their common format, and the grid pen.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/exchange/streaming.h"

// ---- The chart's series list -------------------------------------------------------------

TChartSeriesList::TChartSeriesList(TCustomAxisPanel* Owner) : TCustomSeriesList(Owner) {
  // The groups get the chart as their owner because both TSeriesGroup's constructor and
  // TSeriesGroups::TakeStored reach the chart through the collection's GetOwner.
  FGroups = std::make_unique<TSeriesGroups>(Owner);
}

// Destroys the groups first, while the series list itself is still whole: a group's destructor can
// call the chart's listeners.
TChartSeriesList::~TChartSeriesList() { FGroups.reset(); }

void TChartSeriesList::EmptyEverySeries() {
  // Walks a copy, so the loop stays valid if clearing a series makes something add to or remove
  // from the list.
  std::vector<TChartSeries*> items = FItems;
  for (TChartSeries* s : items) s->RemoveAllPoints();
}

TSeriesGroup* TChartSeriesList::AddGroup(const std::string& Name) {
  // The cast holds because TSeriesGroups gives TSeriesGroup as the item class to its base. Names
  // are not compared, so two groups may share one.
  auto* group = static_cast<TSeriesGroup*>(FGroups->Add());
  group->SetName(Name);
  return group;
}

bool TSeriesEnumerator::MoveNext() {
  // The index starts at -1, so the first call steps to 0. With three series the calls give 0, 1, 2
  // and then false, with the index left on 2; an empty list gives false at once. Current is valid
  // only after a call that returned true.
  if (FIndex < FList->Count() - 1) {
    ++FIndex;
    return true;
  }
  return false;
}

// ---- Groups ----------------------------------------------------------------------------------

ZV_CLASS_IMPL(TSeriesGroup, TCollectionItem)

void TSeriesGroup::DeclareProperties(TClassInfo& c) {
  using G = TSeriesGroup;
  c.String<G>("Name", &G::Name, &G::SetName);
  // The default gaYes is also what a group without members reports.
  c.Enum<G>("Active", SeriesGroupActiveEnumInfo(), &G::GetActive, &G::SetActive, gaYes);
}

TSeriesGroup::TSeriesGroup(TCollection* Collection) : TCollectionItem(Collection) {
  // The chart stays null without a collection, or when the collection's owner is not a chart, as
  // with groups read from a stream without owner. Such a group sends no notice when it goes.
  TCustomAxisPanel* chart = Collection ? dynamic_cast<TCustomAxisPanel*>(Collection->GetOwner()) : nullptr;
  FSeries = std::make_unique<TCustomSeriesList>(chart);
  FChart = chart;
}

TSeriesGroup::~TSeriesGroup() {
  // Nobody is told when there is no chart, when the chart is itself being destroyed, or when it
  // has no listeners.
  if (!FChart || FChart->ComponentState().Contains(csDestroying) || !FChart->Listeners()) return;
  TGrafSeriesGroupRemoved event;
  // The group's name and members still exist during the call, since members are destroyed after
  // this body. A listener must not keep the pointer beyond it.
  event.Group = this;
  FChart->NotifyListeners(&event);
}

void TSeriesGroup::DefineProperties(TFiler* Filer) {
  TCollectionItem::DefineProperties(Filer);
  // Unnamed series cannot be referred to.
  const bool named = std::any_of(FSeries->begin(), FSeries->end(), [](TChartSeries* s) { return !s->Name().empty(); });
  Filer->DefineProperty(
      "Series",
      [this](TReader* r) {
        std::vector<std::string> names;
        r->ReadListBegin();
        while (!r->EndOfList()) {
          // Only identifiers are accepted as references; another kind of value raises before the
          // stored names are touched.
          if (r->NextValue() != vaIdent) throw EReadError("Invalid property value");
          names.push_back(r->ReadIdent());
        }
        r->ReadListEnd();
        // Taken over only once the whole list has been read. The group's actual members do not
        // change here; TakeStored looks the names up later.
        FStoredSeries = std::move(names);
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        // Members without a name are left out, so a group that mixes named and unnamed series is
        // written with the named ones only.
        for (TChartSeries* s : *FSeries)
          if (!s->Name().empty()) w->WriteIdent(w->ComponentRefName(s));
        w->WriteListEnd();
      },
      named);
}

void TSeriesGroup::SetSeries(TCustomSeriesList* Value) {
  // The old members go in any case, so a null Value just empties the group.
  FSeries->Clear();
  if (Value)
    for (TChartSeries* s : *Value) FSeries->Add(s);
}

TSeriesGroupActive TSeriesGroup::GetActive() const {
  int active = 0;
  for (TChartSeries* s : *FSeries)
    if (s->Active()) ++active;
  // Tested before the zero case, so an empty group (0 == 0) counts as gaYes. With three members, 3
  // active give gaYes, 0 give gaNo, and 1 or 2 give gaSome.
  if (active == FSeries->Count()) return gaYes;
  return active == 0 ? gaNo : gaSome;
}

void TSeriesGroup::SetActive(TSeriesGroupActive Value) {
  // gaSome does not say which members to switch, so it is ignored. A group that is partly active
  // takes both gaYes and gaNo, as its state differs from either.
  if (Value == gaSome || Value == GetActive()) return;
  FSeries->SetAllSeriesActive(Value == gaYes);
}

ZV_CLASS_IMPL_NOPROPS(TSeriesGroups, TOwnedCollection)

TSeriesGroups::TSeriesGroups(TPersistent* Owner) : TOwnedCollection(Owner, &TSeriesGroup::StaticClass()) {}

int TSeriesGroups::GroupIndexOf(const TChartSeries* Series) const {
  for (int i = 0; i < Count(); ++i)
    if (GroupAt(i)->Series()->IndexOf(Series) >= 0) return i;
  return -1;
}

void TSeriesGroups::RemoveSeries(const TChartSeries* Series) {
  for (int i = 0; i < Count(); ++i) {
    TCustomSeriesList* members = GroupAt(i)->Series();
    // Searches again after each removal, so a series entered more than once in a group goes
    // completely. A group left without members stays in the collection.
    for (int k = members->IndexOf(Series); k >= 0; k = members->IndexOf(Series)) members->Delete(k);
  }
}

namespace {

// The chart's series by the references they are stored under ("Name" or
// "Owner.Name", in capitals); the first series of the list wins a name.
std::unordered_map<std::string, TChartSeries*> StoredSeriesNames(const TCustomAxisPanel* Chart) {
  std::unordered_map<std::string, TChartSeries*> names;
  if (!Chart) return names;
  for (TChartSeries* s : *Chart->SeriesList()) {
    if (s->Name().empty()) continue;
    const std::string name = UpperCase(s->Name());
    // emplace leaves an existing entry alone, which is how the first series keeps a name. A series
    // "Line" owned by "Main" is found as "LINE" and as "MAIN.LINE".
    names.emplace(name, s);
    if (s->Owner() && !s->Owner()->Name().empty()) names.emplace(UpperCase(s->Owner()->Name()) + "." + name, s);
  }
  return names;
}

}  // namespace

void TSeriesGroups::TakeStored(TSeriesGroups& Stored, TReader& Reader) {
  // Without a chart as owner the map is empty, and each stored reference then counts as unknown.
  const auto names = StoredSeriesNames(dynamic_cast<TCustomAxisPanel*>(GetOwner()));
  // Every reference is settled before anything changes.
  std::vector<std::vector<TChartSeries*>> members(static_cast<size_t>(Stored.Count()));
  for (int i = 0; i < Stored.Count(); ++i) {
    const TSeriesGroup* group = Stored.GroupAt(i);
    std::vector<TChartSeries*>& found = members[static_cast<size_t>(i)];
    // Made anew for each group: a series may belong to several groups but only once to each. It
    // holds series, not texts, so "Line" and "Main.Line" for the same series count as a repeat.
    std::unordered_set<TChartSeries*> taken;
    for (const std::string& ref : group->FStoredSeries) {
      const auto it = names.find(UpperCase(ref));
      std::string problem;
      if (it == names.end()) problem = "Series group '" + group->Name() + "' refers to unknown series '" + ref + "'";
      else if (!taken.insert(it->second).second)
        problem = "Series group '" + group->Name() + "' lists series '" + ref + "' twice";
      // When the reader's hook handles a problem, just that reference is dropped; the group keeps
      // its others.
      if (problem.empty()) found.push_back(it->second);
      else if (!Reader.Error(problem)) throw EReadError(problem);
    }
  }
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < Stored.Count(); ++i) {
      // New groups are added here rather than moved over, so that each is built with this
      // collection and finds its chart. members[i] belongs to stored group i, so both must be
      // walked in the same order.
      auto* group = static_cast<TSeriesGroup*>(Add());
      group->SetName(Stored.GroupAt(i)->Name());
      for (TChartSeries* s : members[static_cast<size_t>(i)]) group->Series()->Add(s);
    }
  } catch (...) {
    // EndUpdate has to match BeginUpdate on the failing path too, or the collection would stay in
    // its updating state.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- Names ----------------------------------------------------------------------------------

std::string SeriesDisplayName(TChartSeries* Series) {
  std::string result = Series->Title();
  for (char& c : result)
    if (c == LegendColumnSeparator) c = ' ';
  if (result.empty()) result = Series->Name();
  // Last resort: the series' place in the chart counted from 1, so index 2 gives the number 3. The
  // result changes when the series are reordered, and stays empty for a series without title, name
  // and chart.
  if (result.empty() && Series->ParentChart())
    result = GrafMsgSeries + std::to_string(Series->ParentChart()->SeriesList()->IndexOf(Series) + 1);
  return result;
}

void FillSeriesNameList(TStrings* List, TCustomSeriesList* Series, bool Titles) {
  List->BeginUpdate();
  try {
    for (TChartSeries* s : *Series) {
      // At design time a series is listed even with ShowInEditor off, unless it is Internal;
      // otherwise ShowInEditor decides alone.
      const bool designedPublic = s->ComponentState().Contains(csDesigning) && !s->Internal;
      if (designedPublic || s->ShowInEditor()) List->AddObject(Titles ? SeriesDisplayName(s) : s->Name(), s);
    }
  } catch (...) {
    List->EndUpdate();
    throw;
  }
  List->EndUpdate();
}

void DrawClassBitmap(TCanvas* Canvas, const TObject* Object, int X, int Y) {
  TBitmap bitmap;
  if (LoadClassBitmap(Object, &bitmap)) Canvas->Draw(X, Y, &bitmap);
}

// ---- Axis items -----------------------------------------------------------------------------

ZV_CLASS_IMPL(TAxisItem, TGrafCustomShape)

void TAxisItem::DeclareProperties(TClassInfo& c) {
  using I = TAxisItem;
  c.Enum<I>("Bevel", BevelCutEnumInfo(), &I::Bevel, &I::SetBevel, bvNone);
  c.Integer<I>("BevelWidth", &I::BevelWidth, &I::SetBevelWidth, 2);
  c.Integer<I>("Color", &I::Color, &I::SetColor, clWhite).WithIdents(&ColorIdents());
  c.Object<I, TGrafFont>("Font", &I::Font, &I::SetFont);
  c.Object<I, TGrafGradient>("Gradient", &I::Gradient, [](I* i, TGrafGradient* g) {
     i->SetGradient(g);
   }).WithStored([](TObject* o) { return static_cast<I*>(o)->HasGradient(); });
  c.Object<I, TGrafShadow>("Shadow", &I::Shadow, &I::SetShadow);
  c.Enum<I>("ShapeStyle", ChartObjectShapeStyleEnumInfo(), &I::ShapeStyle, &I::SetShapeStyle, fosRectangle);
  c.String<I>("Text", &I::Text, &I::SetText);
  c.Integer<I>("Transparency", &I::Transparency, &I::SetTransparency, 0);
  c.Boolean<I>("Transparent", &I::Transparent, &I::SetTransparent, true);
  c.Float<I>("Value", ftDouble, &I::Value, &I::SetValue);
}

TAxisItem::TAxisItem(TCustomGrafPanel* Panel) : TGrafCustomShape(Panel) {
  // Must agree with the default of true declared for Transparent above.
  SetTransparentByDefault(true);
  SetTransparent(true);
}

void TAxisItem::SetValue(double Value) {
  if (FValue == Value) return;
  FValue = Value;
  Repaint();
}

void TAxisItem::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Repaint();
}

TAxisItems::TAxisItems(TChartAxis* Axis) : FAxis(Axis) {
  FFormat = std::make_unique<TGrafShape>(Axis ? Axis->ParentChart() : nullptr);
  FFormat->SetTransparent(true);
}

// Items go while the rest of this object still stands, as each points back to it through Owner.
TAxisItems::~TAxisItems() { FItems.clear(); }

TAxisItem* TAxisItems::Add(double Value, const std::string& Text) {
  auto item = std::make_unique<TAxisItem>(FAxis ? FAxis->ParentChart() : nullptr);
  item->Owner = this;
  item->SetValue(Value);
  item->SetText(Text);
  // The list holds pointers, so the returned item stays valid while more are added, until the
  // items are cleared or copied over.
  FItems.push_back(std::move(item));
  if (FAxis && FAxis->ParentChart()) FAxis->ParentChart()->Invalidate();
  return FItems.back().get();
}

void TAxisItems::CopyItemsFrom(const TAxisItems* Other) {
  // Copying a list onto itself would clear the items before reading them. A null source changes
  // nothing.
  if (!Other || Other == this) return;
  FFormat->Assign(Other->FFormat.get());
  FItems.clear();
  // Only value and text are carried over; an item's own colours, font or frame are not.
  for (const auto& item : Other->FItems) Add(item->Value(), item->Text());
}

void TAxisItems::Clear() {
  FItems.clear();
  if (FAxis && FAxis->ParentChart()) FAxis->ParentChart()->Invalidate();
}

// ---- Grid pen ---------------------------------------------------------------------------------

TAxisGridPen::TAxisGridPen(TNotifyEvent OnChange) : TDottedGrayPen(std::move(OnChange)) {
  RegisterEngineAttributeClasses();
}

void TAxisGridPen::Assign(const TGraphicsObject* Source) {
  if (auto* other = dynamic_cast<const TAxisGridPen*>(Source)) {
    // Set directly, so OnChange is not called for each field, and before the base's Assign, so
    // both are in place when that runs. Another kind of pen leaves them unchanged.
    FBetweenTicks = other->FBetweenTicks;
    FZPosition = other->FZPosition;
  }
  TDottedGrayPen::Assign(Source);
}

void TAxisGridPen::SetBetweenTicks(bool Value) {
  if (FBetweenTicks == Value) return;
  FBetweenTicks = Value;
  if (OnChange) OnChange(this);
}

void TAxisGridPen::SetZPosition(double Value) {
  if (FZPosition == Value) return;
  FZPosition = Value;
  if (OnChange) OnChange(this);
}
