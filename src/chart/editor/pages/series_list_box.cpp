// The series list box: one owner-drawn row per series, switched, recoloured, reordered, renamed and cloned.
#include "chart/editor/pages/series_list_box.h"

#include <algorithm>
#include <vector>

#include "chart/core/editor_controls.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/published_controls.h"
#include "chart/editor/gallery/series_gallery.h"
#include "platform/dialogs.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/messages.h"

namespace {
// Lists a chart's series, or those of one group, as rows of icon, check box, colour and title, and
// turns clicks, keys and drags into changes of the series. A row's object pointer is its series.
// The box listens to the chart, and HandlePanelEvent reloads, patches or repaints rows as events
// come in. FillSeries rebuilds the rows and mirrors them into OtherItems when that is set.
// SectionLeft and PointInSection give drawing and mouse handling the same columns. Components
// being destroyed are left alone, which is what this test is for.
bool IsGoing(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }
}  // namespace

// False for a null series too, so callers need no test of their own.
bool UsesSeriesColor(TChartSeries* Series) { return Series && Series->SingleColor; }

ZV_CLASS_IMPL(TChartListBox, TCustomListBox)

void TChartListBox::DeclareProperties(TClassInfo& c) {
  using L = TChartListBox;
  c.Object<L, TCustomChart>("Chart", &L::Chart, &L::SetChart);
  c.Enum<L>("CheckStyle", CheckBoxesStyleEnumInfo(), &L::CheckStyle, &L::SetCheckStyle, cbsCheck);
  PublishMemberBoolean<L>(c, "AllowAddSeries", &L::AllowAddSeries, true);
  PublishMemberBoolean<L>(c, "AllowDeleteSeries", &L::AllowDeleteSeries, true);
  PublishMemberBoolean<L>(c, "AskDelete", &L::AskDelete, true);
  PublishMemberBoolean<L>(c, "EnableChangeColor", &L::EnableChangeColor, true);
  PublishMemberBoolean<L>(c, "EnableChangeType", &L::EnableChangeType, true);
  PublishMemberBoolean<L>(c, "EnableDragSeries", &L::EnableDragSeries, true);
  c.Boolean<L>("ShowSeriesIcon", &L::ShowSeriesIcon, &L::SetShowSeriesIcon, true);
  c.Boolean<L>("ShowActiveCheck", &L::ShowActiveCheck, &L::SetShowActiveCheck, true);
  c.Boolean<L>("ShowSeriesColor", &L::ShowSeriesColor, &L::SetShowSeriesColor, true);
  c.Boolean<L>("ShowSeriesTitle", &L::ShowSeriesTitle, &L::SetShowSeriesTitle, true);
  PublishMemberEvent<L>(c, "OnChangeActive", &L::OnChangeActive);
  PublishMemberEvent<L>(c, "OnChangeColor", &L::OnChangeColor);
  PublishMemberEvent<L>(c, "OnChangeOrder", &L::OnChangeOrder);
  PublishMemberEvent<L>(c, "OnDblClickSeries", &L::OnDblClickSeries);
  PublishMemberEvent<L>(c, "OnRemovedSeries", &L::OnRemovedSeries);
  PublishMemberEvent<L>(c, "OnOtherItemsChange", &L::OnOtherItemsChange);
  PublishMemberEvent<L>(c, "OnRefresh", &L::OnRefresh);
  PublishMenuAndDrag<L>(c);
}

TChartListBox::TChartListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  SetStyle(lbOwnerDrawFixed);
  SetItemHeight(24);
  // Sorting must stay off: rows stand in the chart's series order, and ExchangeItems swaps a row
  // pair and the series pair together.
  SetSorted(false);
  SetMultiSelect(true);
  OnDragOver = [this](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    // Accepts rows dragged from this very box, and those only while dragging is enabled.
    Accept = Source == this && EnableDragSeries;
  };
  OnClick = [this](TObject*) {
    if (OnRefresh) OnRefresh(this);
  };
}

TChartListBox::~TChartListBox() {
  if (FEditor) {
    delete FEditor;
    FEditor = nullptr;
  }
  // Takes the box off the chart's listeners, so the chart does not send events to a box that is
  // gone.
  SetChart(nullptr);
}

// ---- Sections ----------------------------------------------------------------------

bool TChartListBox::ShowsSection(TSection Section) const {
  switch (Section) {
    case lsIcon: return FShowIcon;
    case lsCheck: return FShowCheck;
    case lsColor: return FShowColor;
    case lsTitle: return FShowTitle;
  }
  return false;
}

// Adds up the widths of the shown sections that come before this one. Hidden sections take no
// room, so hiding the icon moves the later sections left by the icon's width. It relies on the
// section enum running from left to right.
int TChartListBox::SectionLeft(TSection Section) const {
  int left = 0;
  for (int s = lsIcon; s < Section; ++s)
    if (ShowsSection(static_cast<TSection>(s))) left += SectionWidths[s];
  return left;
}

// A hidden section is never hit. Both edges are excluded, so a click at X = 0 falls in no section
// at all.
bool TChartListBox::PointInSection(TSection Section, int X) const {
  if (!ShowsSection(Section)) return false;
  const int left = SectionLeft(Section);
  return X > left && X < left + SectionWidths[Section];
}

// ---- Binding and filling -----------------------------------------------------------

void TChartListBox::SetChart(TCustomChart* Value) {
  if (FChart == Value) return;
  // A chart already being destroyed is not touched, as it is taking its own lists apart.
  if (FChart && !IsGoing(FChart)) {
    FChart->RemoveListener(this);
    FChart->RemoveFreeNotification(this);
  }
  FChart = Value;
  // A group belongs to the chart it came from, so a new chart starts with all its series listed.
  FSeriesGroup = nullptr;
  if (!FChart) {
    ClearItems();
    return;
  }
  // Asks to be told when the chart is freed, so that Notification can drop the pointer.
  FChart->FreeNotification(this);
  FChart->Listeners()->AddListener(this);
  FillSeries(nullptr);
}

void TChartListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  // The chart is on its way out, so the pointers are cleared directly instead of through SetChart,
  // which would call back into it.
  if (Operation == opRemove && AComponent == FChart) {
    FChart = nullptr;
    FSeriesGroup = nullptr;
    ClearItems();
  }
}

void TChartListBox::ClearItems() {
  if (IsGoing(this)) return;
  Items()->Clear();
  if (OtherItems) OtherItems->Clear();
}

// Rebuilds the rows, then selects OldSeries again if it is still listed, or the first row if it is
// not. OldSeries is looked up by pointer and not dereferenced here, and may be null.
void TChartListBox::FillSeries(TCustomChartSeries* OldSeries) {
  ClearItems();
  if (FChart) {
    // A group, when set, narrows the list to its own series.
    TCustomSeriesList* list = FSeriesGroup ? FSeriesGroup->Series() : FChart->SeriesList();
    FillSeriesNameList(Items(), list, !FShowNames);
  }
  if (OtherItems) OtherItems->Assign(*Items());
  const int i = OldSeries ? Items()->IndexOfObject(OldSeries) : -1;
  if (i >= 0) SelectSeries(OldSeries);
  else if (Count() > 0) SelectIndex(0);
  // The events fire last, so their handlers see the filled list and its selection.
  if (OnOtherItemsChange) OnOtherItemsChange(this);
  if (OnRefresh) OnRefresh(this);
}

// SelectedSeries() is evaluated before FillSeries clears the rows, so the selection survives the
// reload.
void TChartListBox::RefreshList() { FillSeries(SelectedSeries()); }

void TChartListBox::SetSeriesGroup(TSeriesGroup* Value) {
  FSeriesGroup = Value;
  FillSeries(SelectedSeries());
}

// Names and titles are different row texts, so the rows have to be rebuilt and not just repainted.
void TChartListBox::SetShowSeriesNames(bool Value) {
  FShowNames = Value;
  FillSeries(SelectedSeries());
}

void TChartListBox::SetParent(TWinControl* AParent) {
  TCustomListBox::SetParent(AParent);
  if (AParent && Count() == 0) SetItemIndex(-1);
}

// ---- Selection ---------------------------------------------------------------------

TChartSeries* TChartListBox::SeriesAtIndex(int Index) const {
  // Out-of-range indexes give null, so callers can pass ItemIndex() or ItemAtPos() straight in,
  // even when that is -1.
  if (Index < 0 || Index >= Count()) return nullptr;
  return dynamic_cast<TChartSeries*>(FItems[static_cast<size_t>(Index)].Object);
}

TChartSeries* TChartListBox::SelectedSeries() const { return SeriesAtIndex(ItemIndex()); }

// In multi-select mode this adds to the selection. Callers that want a single row selected call
// ClearSelection first. A series that is not listed changes nothing.
void TChartListBox::SelectSeries(TCustomChartSeries* Series) {
  const int i = Items()->IndexOfObject(Series);
  if (i < 0) return;
  SetItemIndex(i);
  if (MultiSelect()) SetSelected(i, true);
}

void TChartListBox::SelectIndex(int Index) {
  if (MultiSelect()) {
    SetSelected(Index, true);
    SetItemIndex(Index);
  } else {
    SetItemIndex(Index);
  }
}

// Not a pure test: in multi-select mode with nothing selected, the current row is turned into the
// selection. DeleteSeries and ChangeTypeSelected count on this, as they afterwards walk the
// selected rows.
bool TChartListBox::HasSelection() {
  if (!MultiSelect()) return ItemIndex() != -1;
  if (SelCount() > 0) return true;
  if (ItemIndex() != -1) {
    SetSelected(ItemIndex(), true);
    return true;
  }
  return false;
}

void TChartListBox::SelectAll() {
  if (!MultiSelect()) return;
  TCustomListBox::SelectAll();
  ChartChanged();
}

// Tells the form designer, when one is linked, that the chart has been modified.
void TChartListBox::ChartChanged() {
  if (FChart && FChart->DesignerLink) FChart->DesignerLink->Modified();
}

// ---- Operations on series ----------------------------------------------------------

void TChartListBox::ExchangeItems(int A, int B) {
  // Equal or out-of-range rows are ignored, so a drop that hits no row does no harm.
  if (A == B || A < 0 || B < 0 || A >= Count() || B >= Count()) return;
  TChartSeries* a = SeriesAtIndex(A);
  TChartSeries* b = SeriesAtIndex(B);
  Items()->Exchange(A, B);
  // The mirror list may be shorter than this one, so its bounds are tested separately.
  if (OtherItems && A < OtherItems->Count() && B < OtherItems->Count()) OtherItems->Exchange(A, B);
  if (FChart && a && b) {
    FChart->ExchangeSeries(a, b);
    if (OnChangeOrder) OnChangeOrder(this, a, b);
  }
  // Focus is taken only on a visible form, since a hidden one cannot receive it.
  if (TCustomForm* form = ::GetParentForm(this); form && form->Visible() && CanFocus()) SetFocus();
  if (MultiSelect()) ClearSelection();
  // Row B now holds the series that was in row A, so the selection travels with it: MoveUp on row
  // 2 exchanges 2 and 1 and leaves row 1 selected.
  SelectIndex(B);
  if (OnRefresh) OnRefresh(this);
  ChartChanged();
}

void TChartListBox::MoveUp() {
  if (ItemIndex() > 0) ExchangeItems(ItemIndex(), ItemIndex() - 1);
}

void TChartListBox::MoveDown() {
  if (ItemIndex() >= 0 && ItemIndex() < Count() - 1) ExchangeItems(ItemIndex(), ItemIndex() + 1);
}

// Returns false when there is nothing to delete or the user declines the question, and true once
// the deletion has been carried out.
bool TChartListBox::DeleteSeries() {
  if (!HasSelection()) return false;
  TChartSeries* current = SelectedSeries();
  if (AskDelete) {
    // With several rows selected the question uses one common text; otherwise it shows the current
    // series' display name.
    const std::string name = (MultiSelect() && SelCount() > 1) ? std::string("(Selected Series)")
                             : current                         ? SeriesDisplayName(current)
                                                               : std::string();
    if (!AskDeleteConfirmation(name, this)) return false;
  }
  // The series are collected before any is deleted, because a deletion takes out its row and
  // shifts the ones below. With rows 1 and 2 selected, deleting row 1 first would move the other
  // series to row 1, and a loop going on to row 2 would miss it.
  std::vector<TChartSeries*> doomed;
  if (MultiSelect()) {
    for (int i = 0; i < Count(); ++i)
      if (Selected(i))
        if (TChartSeries* s = SeriesAtIndex(i)) doomed.push_back(s);
  } else if (current) {
    doomed.push_back(current);
  }
  // Each series leaves the list through the chart's removal event.
  for (TChartSeries* s : doomed) delete s;
  if (Count() > 0) {
    if (MultiSelect()) ClearSelection();
    SelectIndex(0);
  }
  if (OnRefresh) OnRefresh(this);
  ChartChanged();
  return true;
}

// Leaves the rows alone, counting on the chart's seAdd event to reload them with the new series.
// The leading :: is needed to reach the free function, which this method's name hides.
void TChartListBox::CloneSeries() {
  TChartSeries* s = SelectedSeries();
  if (!s) return;
  ::CloneSeries(s);
  ChartChanged();
}

// Returns null when no gallery is hooked in, no chart is set or the gallery gives no series.
TChartSeries* TChartListBox::AddSeries() {
  if (!NewSeriesGalleryHook || !FChart) return nullptr;
  TChartSeries* s = NewSeriesGalleryHook(Owner(), FChart, SelectedSeries());
  if (!s) return nullptr;
  // The chart's seAdd event may already have listed the new series, so the list is reloaded only
  // if its row is absent.
  if (Items()->IndexOfObject(s) < 0) RefreshList();
  if (MultiSelect()) ClearSelection();
  SelectSeries(s);
  if (OnRefresh) OnRefresh(this);
  ChartChanged();
  return s;
}

void TChartListBox::ChangeTypeSelected(TComponent* Owner) {
  if (!HasSelection() || !FChart || !ChangeSeriesTypeGalleryHook) return;
  // The chosen series are kept as pointers and not as rows, because the list is rebuilt before
  // they are selected again.
  std::vector<TChartSeries*> chosen;
  if (MultiSelect()) {
    for (int i = 0; i < Count(); ++i)
      if (Selected(i))
        if (TChartSeries* s = SeriesAtIndex(i)) chosen.push_back(s);
  } else if (TChartSeries* s = SelectedSeries()) {
    chosen.push_back(s);
  }
  if (chosen.empty()) return;
  // The gallery is given the first chosen series and returns the picked class. The loop starts at
  // 1 to bring the others to the same class; a null class leaves them as they are.
  TClass newClass = ChangeSeriesTypeGalleryHook(Owner, chosen[0]);
  if (newClass)
    for (size_t i = 1; i < chosen.size(); ++i) ChangeSeriesClass(chosen[i], newClass);
  RefreshList();
  // The reload has selected a row of its own, which is cleared here so that just the chosen series
  // end up selected.
  if (MultiSelect()) ClearSelection();
  for (TChartSeries* s : chosen) {
    const int i = Items()->IndexOfObject(s);
    if (i >= 0) SelectIndex(i);
  }
  if (OnRefresh) OnRefresh(this);
  ChartChanged();
}

// Edits the name or the title, whichever the list is showing. The result is true only when the
// shown text really differs afterwards, so cancelling, an empty entry or the same text gives
// false.
bool TChartListBox::RenameSeries() {
  const int index = ItemIndex();
  TChartSeries* s = SelectedSeries();
  if (!s) return false;
  const std::string shown = FShowNames ? s->Name() : SeriesDisplayName(s);
  std::string text = shown;
  bool changed = false;
  if (InputQuery("Change Series Title", "New Series Title:", text) && !text.empty()) {
    if (FShowNames) {
      s->SetName(text);
      // The row text is written here for a name; a changed title reaches its row through the
      // seChangeTitle event.
      Items()->Put(index, text);
      Repaint();
    } else if (text == s->Name()) {
      // A title equal to the series' name is stored as an empty title instead of a copy of the
      // name.
      s->SetTitle("");
    } else {
      s->SetTitle(text);
    }
    changed = (FShowNames ? s->Name() : SeriesDisplayName(s)) != shown;
  }
  // The row is tested again, since the list may have changed while the dialog was open or the text
  // was being set.
  if (index >= 0 && index < Count()) SelectIndex(index);
  return changed;
}

// ---- The in-place title editor -----------------------------------------------------

void TChartListBox::EditTitleInPlace() {
  if (!FShowTitle) return;
  TChartSeries* s = SelectedSeries();
  if (!s) return;
  // The editor is made on first use and kept hidden between edits. It is a child of the list, so
  // its bounds are in the list's own coordinates.
  if (!FEditor) {
    FEditor = new TEdit(this);
    FEditor->SetVisible(false);
    FEditor->SetParent(this);
    FEditor->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { EditorKeyDown(Key); };
    FEditor->OnKeyPress = [](TObject*, char& Key) {
      // Enter and Escape end the edit on key down; their characters must not
      // reach the text.
      if (Key == '\r' || Key == 27) Key = 0;
    };
  }
  const TRect r = ItemRect(ItemIndex());
  // Over the title's section, a fixed 216 pixels wide so a longer title can
  // be typed than the column shows.
  FEditor->SetBounds(SectionLeft(lsTitle) - 2, r.Top, 216, r.Bottom - r.Top + 1);
  FEditor->SetText(SeriesDisplayName(s));
  FEditor->SetVisible(true);
  if (FEditor->CanFocus()) FEditor->SetFocus();
}

// Enter, F2 and the up and down arrows keep the typed text, and Escape drops it; other keys go on
// to the editor as usual.
void TChartListBox::EditorKeyDown(uint16_t& Key) {
  switch (Key) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
    case VK_F2: CloseTitleEditor(true); break;
    case VK_ESCAPE: CloseTitleEditor(false); break;
    default: break;
  }
}

void TChartListBox::CloseTitleEditor(bool Apply) {
  // A missing or hidden editor means no edit is under way, so MouseDown can call this on every
  // press.
  if (!FEditor || !FEditor->Visible()) return;
  if (Apply)
    if (TChartSeries* s = SelectedSeries()) s->SetTitle(FEditor->Text());
  FEditor->SetVisible(false);
  if (CanFocus()) SetFocus();
  Invalidate();
}

// ---- Drawing -----------------------------------------------------------------------

void TChartListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) { DrawListItem(Index, Rect, State); }

void TChartListBox::DrawListItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas* canvas = Canvas();
  TChartSeries* s = SeriesAtIndex(Index);
  const bool focused = Focused();
  const bool current = Index == ItemIndex();
  // Without the focus the current row is still marked, so the user can see which series is being
  // worked on.
  const bool highlighted = State.Contains(odSelected) || (!focused && current);
  TColor back = Color();
  // A selected row is drawn in clHighlight while the box has the focus. Without it, the current
  // row turns clInactiveCaption and other selected rows keep clHighlight.
  if (highlighted) back = focused ? clHighlight : (current ? clInactiveCaption : clHighlight);
  else if (State.Contains(odFocused)) back = clInactiveCaption;
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(back);
  canvas->FillRect(Rect);
  // This is 0 when no section is shown before the title. The max below then yields an empty
  // rectangle instead of one that ends left of its start.
  const int titleLeft = SectionLeft(lsTitle);
  canvas->Brush()->SetColor(Color());
  // Only the title is highlighted; icon, colour and check box keep the
  // list's own background.
  canvas->FillRect(TRect{Rect.Left, Rect.Top, std::max(Rect.Left, titleLeft - 2), Rect.Bottom});
  // A row without a series gets its background and nothing more.
  if (!s) return;
  if (FShowIcon) DrawClassBitmap(canvas, s, SectionLeft(lsIcon), Rect.Top);
  // A series that is not of a single colour leaves its colour column blank, and double-clicking
  // there does not open the colour dialog either.
  if (FShowColor && UsesSeriesColor(s)) {
    const int left = SectionLeft(lsColor) - 2;
    // The colour column is 26 pixels, the symbol drawn 4 pixels inside it.
    TRect r{left, Rect.Top, left + 26, Rect.Bottom};
    // With the 24-pixel rows set in the constructor, the 26 by 24 cell shrinks to 18 by 16.
    InflateRect(r, -4, -4);
    DrawSeriesSymbolOn(s, canvas, r, FChart);
  }
  // Centres a 13-pixel box in the row: for 24 pixels, (24 - 13) / 2 gives 5 from the top.
  if (FShowCheck)
    DrawCheckBoxAt(SectionLeft(lsCheck) + 2, Rect.Top + ((Rect.Bottom - Rect.Top) - 13) / 2, canvas, s->Active(),
                   Color(), FCheckStyle == cbsCheck);
  if (FShowTitle) {
    // A clear brush keeps the text from painting its own background over the highlight.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(highlighted ? clHighlightText : Font()->Color());
    // Measured on a fixed letter and not on the title, so the texts sit at the same height in all
    // rows.
    const int h = canvas->TextHeight("W");
    canvas->TextOut(titleLeft + 1, Rect.Top + ((Rect.Bottom - Rect.Top) - h) / 2, Items()->Strings(Index));
  }
}

// ---- Check style and sections ------------------------------------------------------

void TChartListBox::SetCheckStyle(TCheckBoxesStyle Value) {
  if (FCheckStyle == Value) return;
  FCheckStyle = Value;
  // Radio style allows one active series at most, so the first active one in list order stays and
  // the later ones are switched off. If none is active, none is switched on.
  if (FCheckStyle == cbsRadio) {
    bool first = true;
    for (int i = 0; i < Count(); ++i) {
      TChartSeries* s = SeriesAtIndex(i);
      if (!s || !s->Active()) continue;
      if (first) first = false;
      else s->SetActive(false);
    }
  }
  Invalidate();
}

// The section switches just repaint: SectionLeft works out the columns anew at each draw and mouse
// test, so there are no stored positions to update.
void TChartListBox::SetShowSeriesIcon(bool Value) {
  FShowIcon = Value;
  Invalidate();
}
void TChartListBox::SetShowActiveCheck(bool Value) {
  FShowCheck = Value;
  Invalidate();
}
void TChartListBox::SetShowSeriesColor(bool Value) {
  FShowColor = Value;
  Invalidate();
}
void TChartListBox::SetShowSeriesTitle(bool Value) {
  FShowTitle = Value;
  Invalidate();
}

// ---- Mouse, keys and drag and drop --------------------------------------------------

void TChartListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Kept for DblClick, which is given no coordinates.
  FMousePos = Point(X, Y);
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  CloseTitleEditor(true);
  if (ItemIndex() == -1) return;
  // The row is taken from the mouse position, not from the current row, so a press below the last
  // row finds no series and toggles nothing.
  const int index = ItemAtPos(Point(X, Y), true);
  TChartSeries* s = SeriesAtIndex(index);
  if (s && PointInSection(lsCheck, X)) {
    // In radio style the others are switched off before this one is switched on. Clicking the
    // active series leaves it active, whereas a check box would be cleared.
    if (FCheckStyle == cbsRadio) {
      for (int i = 0; i < Count(); ++i)
        if (TChartSeries* other = SeriesAtIndex(i); other && other != s) other->SetActive(false);
      s->SetActive(true);
    } else {
      s->SetActive(!s->Active());
    }
    // A series with a parent chart is repainted through the seChangeActive event; one without has
    // no chart to send it.
    if (!s->ParentChart()) Invalidate();
    if (OnChangeActive) OnChangeActive(this, s);
  } else if (s && EnableDragSeries && PointInSection(lsTitle, X) && Button == mbLeft && !Shift.Contains(ssShift) &&
             !Shift.Contains(ssCtrl) && !FDblClicked) {
    // A drag starts from a plain left press on the title. Shift and Ctrl are left to multiple
    // selection, and FDblClicked keeps the second press of a double-click from starting one.
    BeginDrag(false);
  }
  FDblClicked = false;
  if (OnOtherItemsChange) OnOtherItemsChange(this);
}

void TChartListBox::DblClick() {
  FDblClicked = true;
  const int index = ItemAtPos(FMousePos, true);
  // Off the rows, or on a row that is not selected, just the inherited handling runs.
  if (index < 0 || !Selected(index)) {
    TCustomListBox::DblClick();
    return;
  }
  TChartSeries* s = SeriesAtIndex(index);
  if (!s) return;
  if (EnableChangeType && PointInSection(lsIcon, FMousePos.X)) {
    ChangeTypeSelected(Owner());
  } else if (EnableChangeColor && PointInSection(lsColor, FMousePos.X)) {
    if (UsesSeriesColor(s)) {
      TColor c = s->SeriesColor();
      const TColor old = c;
      // Cancelling the dialog or picking the same colour changes nothing and fires no event.
      if (EditColorValue(this, c) && c != old) {
        s->SetSeriesColor(c);
        // Per-point colouring is switched off so that the picked colour applies to the series as a
        // whole.
        s->SetColorEachPoint(false);
        if (OnChangeColor) OnChangeColor(this, s);
      }
    }
  } else if (PointInSection(lsTitle, FMousePos.X)) {
    if (OnDblClickSeries) OnDblClickSeries(this, index);
  }
  TCustomListBox::DblClick();
}

void TChartListBox::DragDrop(TObject* Source, int X, int Y) {
  TCustomListBox::DragDrop(Source, X, Y);
  if (Source != this) return;
  // A drop swaps the two rows and does not insert: dragging row 0 onto row 3 puts series 3 at the
  // top and leaves rows 1 and 2 in place.
  const int target = ItemAtPos(Point(X, Y), true);
  if (target >= 0 && target != ItemIndex()) ExchangeItems(ItemIndex(), target);
}

void TChartListBox::KeyUp(uint16_t& Key, TShiftState Shift) {
  TCustomListBox::KeyUp(Key, Shift);
  switch (Key) {
    // Insert and Delete each depend on their own Allow flag, and a deletion may still be declined
    // in the confirmation when AskDelete is set.
    case VK_INSERT:
      if (AllowAddSeries) AddSeries();
      break;
    case VK_DELETE:
      if (AllowDeleteSeries) DeleteSeries();
      break;
    case VK_F2:
      if (SelectedSeries()) EditTitleInPlace();
      break;
    default: break;
  }
}

void TChartListBox::WMNCHitTest(TMessage& M) {
  TCustomListBox::WMNCHitTest(M);
  // The message carries screen coordinates in two 16-bit halves. They are read as signed because a
  // monitor left of or above the main one has negative positions: 0xFFF6 means -10, not 65526.
  const TPoint screen = Point(static_cast<int16_t>(M.LParamLo()), static_cast<int16_t>(M.LParamHi()));
  // Windows sends the hit test before WM_SETCURSOR, which has no mouse position of its own, so
  // WMSetCursor uses the point kept here.
  FMousePos = ScreenToClient(screen);
}

void TChartListBox::WMSetCursor(TMessage& M) {
  // The hand shows over the icon and colour columns, where a double-click can open a dialog,
  // provided the matching Enable flag is set. It is not shown at design time.
  if (!ComponentState().Contains(csDesigning) && ItemAtPos(FMousePos, true) >= 0 &&
      ((EnableChangeType && PointInSection(lsIcon, FMousePos.X)) ||
       (EnableChangeColor && PointInSection(lsColor, FMousePos.X)))) {
    ::SetCursor(CursorHandle(crHandPoint));
    // A non-zero result tells Windows the cursor has been set, so default handling does not
    // replace it.
    M.Result = 1;
    return;
  }
  TCustomListBox::WMSetCursor(M);
}

// ---- Chart events ------------------------------------------------------------------

void TChartListBox::HandlePanelEvent(TGrafEvent* Event) {
  // Events can still arrive while the box is being destroyed, when its rows must not be touched.
  if (IsGoing(this)) return;
  if (dynamic_cast<TGrafView3DEvent*>(Event)) {
    Invalidate();
    return;
  }
  if (auto* gone = dynamic_cast<TGrafSeriesGroupRemoved*>(Event)) {
    // When the group being shown is removed, the list falls back to all the chart's series.
    if (gone->Group == FSeriesGroup) SetSeriesGroup(nullptr);
    return;
  }
  auto* e = dynamic_cast<TGrafSeriesEvent*>(Event);
  if (!e) return;
  switch (e->Event) {
    // Both change the order or number of rows, so the list is reloaded with the selected series
    // kept.
    case seAdd:
    case seSwap: RefreshList(); break;
    // Takes out the one row instead of reloading, so the other rows stay as they are.
    // OnRemovedSeries fires only if the series was listed, which it may not be while a group
    // narrows the list.
    case seRemove: {
      const int i = Items()->IndexOfObject(e->Series);
      if (i >= 0) {
        Items()->Delete(i);
        if (OtherItems && i < OtherItems->Count()) OtherItems->Delete(i);
        if (OnRemovedSeries) OnRemovedSeries(this, e->Series);
      }
      break;
    }
    // Replaces the row's text in place, with the name or the display name to match what the list
    // is showing.
    case seChangeTitle: {
      const int i = Items()->IndexOfObject(e->Series);
      if (i >= 0 && e->Series) Items()->Put(i, FShowNames ? e->Series->Name() : SeriesDisplayName(e->Series));
      break;
    }
    // Colour and active state are not stored in the rows but read from the series when drawn, so a
    // repaint is enough.
    case seChangeColor:
    case seChangeActive: Invalidate(); break;
    default: break;
  }
}

void RegisterSeriesListBoxClasses() { RegisterClasses({&TChartListBox::StaticClass()}); }
