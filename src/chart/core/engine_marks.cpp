// Series marks: the labelled boxes next to points, their texts, places,
// stored positions, items, symbol and callout, overlap rule and hit test.
#include <cmath>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/html_text.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/exchange/streaming.h"

namespace {
// The result has at least one line: an empty text gives one empty line, so a height computed from
// the count is never zero lines. "A\r\nB" gives "A" and "B", and a break at the end adds an empty
// last line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == LineSeparator) {
      lines.push_back(cur);
      cur.clear();
      // Lines are split at the chart's line separator ('\r'); a '\n' from a
      // "\r\n" pair is dropped rather than shown as a box.
    } else if (c != '\n') {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}
}  // namespace

// ---- Positions ------------------------------------------------------------------------------

void TSeriesMarkPosition::CopyPositionFrom(const TSeriesMarkPosition& Other) {
  // Custom and ArrowFix are left out on purpose of the copy: StoreCustom and ApplyCustomPosition
  // set or test them separately, and rely on their surviving it.
  ArrowFrom = Other.ArrowFrom;
  ArrowTo = Other.ArrowTo;
  LeftTop = Other.LeftTop;
  Height = Other.Height;
  Width = Other.Width;
}

TSeriesMarkPosition* TSeriesMarksPositions::PositionAt(int Index) const {
  // Null stands both for an index outside the list and for an empty slot, so callers need a single
  // test.
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

// Positions are kept only for marks that have one (a null slot is a mark
// still placed automatically), so the list grows on demand.
TSeriesMarkPosition* TSeriesMarksPositions::EnsureAt(int Index) {
  // Index must not be negative. Asking for index 5 in an empty list makes six slots, of which only
  // the last gets a position. The slots hold pointers, so a position returned earlier stays valid
  // when the list grows.
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  auto& p = FItems[static_cast<size_t>(Index)];
  if (!p) p = std::make_unique<TSeriesMarkPosition>();
  return p.get();
}

void TSeriesMarksPositions::StoreCustom(int Index, const TSeriesMarkPosition& Position) {
  TSeriesMarkPosition* p = EnsureAt(Index);
  // The flag is what makes ApplyCustomPosition use this place instead of the one the series
  // computes.
  p->Custom = true;
  p->CopyPositionFrom(Position);
}

bool TSeriesMarksPositions::HasCustom() const {
  for (const auto& p : FItems)
    if (p && p->Custom) return true;
  return false;
}

void TSeriesMarksPositions::Delete(int Index) {
  // Later positions move down one slot, as the points after a deleted one do. An index past the
  // end is normal, because the list can be shorter than the series.
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TSeriesMarksPositions::DeleteRange(int Index, int Number) {
  if (Index >= Count()) return;
  // Cuts the range at the end of the list: with 5 slots, Index 3 and Number 10 give 5, so slots 3
  // and 4 go. Index and Number must not be negative.
  const int last = std::min(Count(), Index + Number);
  FItems.erase(FItems.begin() + Index, FItems.begin() + last);
}

// Swapping with a slot past the end first makes it (empty): the swapped
// point's position goes with it either way.
void TSeriesMarksPositions::Exchange(int A, int B) {
  const int n = std::max(A, B);
  if (n >= Count()) FItems.resize(static_cast<size_t>(n) + 1);
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

// ---- Items ------------------------------------------------------------------------------------

ZV_CLASS_IMPL(TMarksItem, TGrafCustomShape)

void TMarksItem::DeclareProperties(TClassInfo& c) {
  using I = TMarksItem;
  c.Enum<I>("Bevel", BevelCutEnumInfo(), &I::Bevel, &I::SetBevel, bvNone);
  c.Integer<I>("BevelWidth", &I::BevelWidth, &I::SetBevelWidth, 2);
  c.Integer<I>("Color", &I::Color, &I::SetColor, clInfoBk).WithIdents(&ColorIdents());
  c.Object<I, TGrafFont>("Font", &I::Font, &I::SetFont);
  c.Object<I, TGrafGradient>("Gradient", &I::Gradient, [](I* i, TGrafGradient* g) {
     i->SetGradient(g);
   }).WithStored([](TObject* o) { return static_cast<I*>(o)->HasGradient(); });
  c.Object<I, TGrafShadow>("Shadow", &I::Shadow, &I::SetShadow);
  c.Enum<I>("ShapeStyle", ChartObjectShapeStyleEnumInfo(), &I::ShapeStyle, &I::SetShapeStyle, fosRectangle);
  // HasText decides whether the lines are written, since Text() would create the list merely by
  // being asked.
  c.Object<I, TStringList>("Text", &I::Text, &I::SetText).WithStored([](TObject* o) {
    return static_cast<I*>(o)->HasText();
  });
  c.Integer<I>("Transparency", &I::Transparency, &I::SetTransparency, 0);
  c.Boolean<I>("Transparent", &I::Transparent, &I::SetTransparent, false);
}

// Must match the default declared for Color, or an untouched item would not read back as it was.
TMarksItem::TMarksItem(TCustomGrafPanel* Panel) : TGrafCustomShape(Panel) { SetColor(clInfoBk); }

TMarksItem::~TMarksItem() = default;

TStringList* TMarksItem::Text() {
  if (!FText) {
    FText = std::make_unique<TStringList>();
    // Editing the lines directly repaints the mark as well. Capturing this is sound because the
    // item owns the list.
    FText->OnChange = [this](TObject*) { Repaint(); };
  }
  return FText.get();
}

void TMarksItem::SetText(TStringList* Value) {
  // Copies the lines, so Value stays the caller's. Null empties a list that exists but does not
  // create one.
  if (Value) Text()->Assign(*Value);
  else if (FText) FText->Clear();
}

TMarksItem* TMarksItems::ItemAt(int Index) {
  if (Index < 0) return nullptr;
  // Even asking for an item makes the list longer, so code that only wants to look uses Peek.
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  auto& item = FItems[static_cast<size_t>(Index)];
  if (!item) {
    // An item is made on first use of its index; it takes the marks' own
    // shadow defaults so that an untouched item writes nothing.
    item = std::make_unique<TMarksItem>(FMarks ? FMarks->ParentPanel() : nullptr);
    if (item->Shadow()) {
      item->Shadow()->SetColor(clGray);
      item->Shadow()->SetUniformSize(1);
      item->Shadow()->ColorDefault = clGray;
      item->Shadow()->SizeDefault = 1;
    }
  }
  return item.get();
}

TMarksItem* TMarksItems::Peek(int Index) const {
  // Creates nothing: null means an index outside the list or a slot whose item was never asked
  // for.
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

void TMarksItems::Clear() {
  // ItemsLoaded keeps its value. TSeriesMarks empties the inner list directly instead of calling
  // this where no redraw is wanted at once.
  FItems.clear();
  if (FMarks && FMarks->ParentPanel()) FMarks->ParentPanel()->Invalidate();
}

void TMarksItems::Delete(int Index) {
  // Moves later items down so that they stay with their points; an index past the end has no item
  // to lose.
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TMarksItems::Exchange(int A, int B) {
  // The list first grows to reach the higher index, so an item can move to a point that had no
  // slot and leaves an empty slot behind. Neither index may be negative.
  const int n = std::max(A, B);
  if (n >= Count()) FItems.resize(static_cast<size_t>(n) + 1);
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

// ---- Symbol and gradient ------------------------------------------------------------------------

ZV_CLASS_IMPL(TSeriesMarksSymbol, TGrafCustomShape)

void TSeriesMarksSymbol::DeclareProperties(TClassInfo& c) {
  using S = TSeriesMarksSymbol;
  c.Boolean<S>("Visible", &S::Visible, &S::SetVisible, false);
  c.Boolean<S>("Transparent", &S::Transparent, &S::SetTransparent, false);
  c.Object<S, TGrafShadow>("Shadow", &S::Shadow, &S::SetShadow);
  c.Object<S, TChartPen>("Pen", &S::Pen, &S::SetPen);
}

TSeriesMarksSymbol::TSeriesMarksSymbol(TCustomGrafPanel* Panel) : TGrafCustomShape(Panel) {
  // Agrees with the declared default: a symbol shows only after Visible is set.
  FVisible = false;
  // Called again here because a virtual call made while the base is being constructed would run
  // the base's version, not this class's.
  SetShadowDefaults(Shadow());
}

void TSeriesMarksSymbol::SetShadowDefaults(TGrafShadow* AShadow) {
  // The base sets its defaults first; the size is then replaced, together with SizeDefault, so
  // that value and default stay equal.
  TGrafCustomShape::SetShadowDefaults(AShadow);
  if (!AShadow) return;
  AShadow->SetUniformSize(1);
  AShadow->SizeDefault = 1;
}

ZV_CLASS_IMPL(TSeriesMarksGradient, TGrafGradient)

void TSeriesMarksGradient::DeclareProperties(TClassInfo& c) {
  using G = TSeriesMarksGradient;
  c.Enum<G>("Direction", GradientDirectionEnumInfo(), &G::Direction, &G::SetDirection, gdRightLeft);
  c.Integer<G>("EndColor", &G::EndColor, &G::SetEndColor, clWhite).WithIdents(&ColorIdents());
  c.Integer<G>("StartColor", &G::StartColor, &G::SetStartColor, clSilver).WithIdents(&ColorIdents());
}

TSeriesMarksGradient::TSeriesMarksGradient(TNotifyEvent OnChange) : TGrafGradient(std::move(OnChange)) {
  // These three repeat the defaults declared above and must change together with them.
  SetDirection(gdRightLeft);
  SetEndColor(clWhite);
  SetStartColor(clSilver);
}

// ---- Marks ---------------------------------------------------------------------------------------

ZV_CLASS_IMPL(TSeriesMarks, TGrafCustomShape)

void TSeriesMarks::DeclareProperties(TClassInfo& c) {
  using M = TSeriesMarks;
  c.Integer<M>("Angle", &M::Angle, &M::SetAngle, 0);
  c.Object<M, TChartPen>(
       "Arrow", [](M* m) -> TChartPen* { return m->Arrow(); }, &M::SetArrow)
      .WithStored([](TObject* o) { return static_cast<M*>(o)->HasCallout(); });
  // ArrowLength reads older files; it lives on in Callout, which is what is
  // written.
  c.Integer<M>("ArrowLength", &M::ArrowLength, &M::SetArrowLength).WithStored([](TObject*) { return false; });
  c.Object<M, TMarksCallout>("Callout", &M::Callout, &M::SetCallout).WithStored([](TObject* o) {
    return static_cast<M*>(o)->HasCallout();
  });
  c.Integer<M>("BackColor", &M::BackColor, &M::SetBackColor, clInfoBk).WithIdents(&ColorIdents());
  c.Enum<M>("Bevel", BevelCutEnumInfo(), &M::Bevel, &M::SetBevel, bvNone);
  c.Integer<M>("BevelWidth", &M::BevelWidth, &M::SetBevelWidth, 2);
  c.Object<M, TChartBrush>("Brush", &M::Brush, &M::SetBrush);
  c.Boolean<M>("Clip", &M::Clip, &M::SetClip, false);
  c.Integer<M>("Color", &M::Color, &M::SetColor, clInfoBk).WithIdents(&ColorIdents());
  c.Integer<M>("DrawEvery", &M::DrawEvery, &M::SetDrawEvery, 1);
  c.Object<M, TGrafFont>("Font", &M::Font, &M::SetFont);
  c.Object<M, TChartPen>("Frame", &M::Pen, &M::SetPen);
  c.Object<M, TGrafGradient>("Gradient", &M::Gradient, [](M* m, TGrafGradient* g) {
     m->SetGradient(g);
   }).WithStored([](TObject* o) { return static_cast<M*>(o)->HasGradient(); });
  c.Boolean<M>("MultiLine", &M::MultiLine, &M::SetMultiLine, false);
  c.Object<M, TGrafShadow>("Shadow", &M::Shadow, &M::SetShadow);
  c.Enum<M>("ShapeStyle", ChartObjectShapeStyleEnumInfo(), &M::ShapeStyle, &M::SetShapeStyle, fosRectangle);
  c.Enum<M>("Style", SeriesMarksStyleEnumInfo(), &M::Style, &M::SetStyle, smsLabel);
  // Symbol() creates the symbol when asked, so HasSymbol has to decide whether there is one to
  // write.
  c.Object<M, TSeriesMarksSymbol>("Symbol", &M::Symbol, &M::SetSymbol).WithStored([](TObject* o) {
    return static_cast<M*>(o)->HasSymbol();
  });
  c.Integer<M>("Transparency", &M::Transparency, &M::SetTransparency, 0);
  // There is no fixed default here: the value is written when it differs from TransparentByDefault
  // at the time of saving.
  c.Boolean<M>("Transparent", &M::Transparent, &M::SetTransparent, std::nullopt).WithStored([](TObject* o) {
    auto* m = static_cast<M*>(o);
    return m->Transparent() != m->TransparentByDefault();
  });
  // Compared with VisibleDefault at the time of saving, so the value written depends on the
  // default these marks carry rather than on a constant.
  c.Boolean<M>("Visible", &M::Visible, &M::SetVisible, std::nullopt).WithStored([](TObject* o) {
    auto* m = static_cast<M*>(o);
    return m->Visible() != m->VisibleDefault;
  });
}

TSeriesMarks::TSeriesMarks(TChartSeries* Series)
    : TGrafCustomShape(Series ? Series->ParentChart() : nullptr), FSeries(Series) {
  FVisible = false;
  // Run from this constructor because the base's constructor cannot reach the override below.
  SetShadowDefaults(Shadow());
  SetColor(clInfoBk);
  SetBevelWidth(2);
  // Both containers exist from here on, which is why the other methods use them without a null
  // test. Their slots may still be empty.
  FItems = std::make_unique<TMarksItems>(this);
  FPositions = std::make_unique<TSeriesMarksPositions>();
}

TSeriesMarks::~TSeriesMarks() = default;

// Gives the marks a gradient with its own starting colours and direction in place of the base's.
std::unique_ptr<TGrafGradient> TSeriesMarks::CreateGradient() { return std::make_unique<TSeriesMarksGradient>(); }

void TSeriesMarks::SetShadowDefaults(TGrafShadow* AShadow) {
  // Does not call the base: colour and size are both set here, each with its matching default.
  if (!AShadow) return;
  AShadow->SetColor(clGray);
  AShadow->SetUniformSize(1);
  AShadow->ColorDefault = clGray;
  AShadow->SizeDefault = 1;
}

TCustomAxisPanel* TSeriesMarks::ParentChart() const {
  // The series' chart comes first. The panel serves marks without a series or with a series in no
  // chart; the result is null when that panel is not an axis panel, so callers test it.
  if (FSeries && FSeries->ParentChart()) return FSeries->ParentChart();
  return dynamic_cast<TCustomAxisPanel*>(ParentPanel());
}

void TSeriesMarks::SetParent(TCustomGrafPanel* Chart) {
  AttachToPanel(Chart);
  if (FCallout) FCallout->AttachToPanel(Chart);
  if (FSymbol) FSymbol->AttachToPanel(Chart);
  // Goes through the list directly, since ItemAt would create an item for each empty slot. Parts
  // made later take the panel when they are created.
  for (auto& item : FItems->FItems)
    if (item) item->AttachToPanel(Chart);
}

void TSeriesMarks::SetAngle(int Value) {
  // With a series the change goes through it; detached marks only store the value. DrawEvery,
  // MultiLine and Clip work the same way. The angle is kept as given and brought into 0..359 only
  // where marks are painted or hit tested.
  if (FSeries) FSeries->ChangeInteger(FAngle, Value);
  else FAngle = Value;
}

void TSeriesMarks::SetDrawEvery(int Value) {
  // Zero and negative values are stored too; drawing and hit test both read them as 1, every mark.
  if (FSeries) FSeries->ChangeInteger(FDrawEvery, Value);
  else FDrawEvery = Value;
}

void TSeriesMarks::SetMultiLine(bool Value) {
  if (FSeries) FSeries->ChangeBool(FMultiLine, Value);
  else FMultiLine = Value;
}

void TSeriesMarks::SetClip(bool Value) {
  if (FSeries) FSeries->ChangeBool(FClip, Value);
  else FClip = Value;
}

void TSeriesMarks::SetStyle(TSeriesMarksStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (FSeries) FSeries->RequestRedraw();
}

TMarksCallout* TSeriesMarks::Callout() {
  // The callout, symbol and items exist only once asked for: most series use
  // none of them, and an absent part is not written to the chart file.
  if (!FCallout) {
    // Creating the callout is a lasting change, as its presence decides whether it is written.
    // Code that only wants to know about it tests FCallout.
    FCallout = std::make_unique<TMarksCallout>(FSeries);
    FCallout->AttachToPanel(ParentPanel());
  }
  return FCallout.get();
}

void TSeriesMarks::SetCallout(TMarksCallout* Value) {
  if (!Value) {
    // Null removes the callout altogether. Another object is copied and stays the caller's, and
    // passing the marks' own callout does nothing.
    FCallout.reset();
    Repaint();
  } else if (Value != FCallout.get()) {
    Callout()->Assign(Value);
  }
}

TSeriesMarksSymbol* TSeriesMarks::Symbol() {
  // Creates on request just as Callout() does, so the drawing code asks HasSymbol or tests FSymbol
  // first.
  if (!FSymbol) FSymbol = std::make_unique<TSeriesMarksSymbol>(ParentPanel());
  return FSymbol.get();
}

void TSeriesMarks::SetSymbol(TSeriesMarksSymbol* Value) {
  if (!Value) {
    // Follows the rules of SetCallout: null removes the symbol, another object is copied, the own
    // one is left alone.
    FSymbol.reset();
    Repaint();
  } else if (Value != FSymbol.get()) {
    Symbol()->Assign(Value);
  }
}

void TSeriesMarks::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TSeriesMarks*>(Source)) {
    // Without this, assigning the marks to themselves would clear the items before they are
    // copied.
    if (other == this) return;
    FAngle = other->FAngle;
    // A part the source lacks is removed here rather than reset, so that it stays unwritten. The
    // symbol is treated alike.
    if (other->FCallout) Callout()->Assign(other->FCallout.get());
    else FCallout.reset();
    FClip = other->FClip;
    FDrawEvery = other->FDrawEvery;
    FStyle = other->FStyle;
    FMultiLine = other->FMultiLine;
    if (other->FSymbol) Symbol()->Assign(other->FSymbol.get());
    else FSymbol.reset();
    FItems->FItems.clear();
    // Peek leaves the source's empty slots empty, and only indexes that have an item get one here.
    // Stored positions are not copied, since they belong to the other series' points.
    for (int i = 0; i < other->FItems->Count(); ++i)
      if (TMarksItem* item = other->FItems->Peek(i)) FItems->ItemAt(i)->Assign(item);
  }
  // Runs for any source, so marks can also take the shared shape settings from a shape of another
  // type.
  TGrafCustomShape::Assign(Source);
}

TGrafCustomShape* TSeriesMarks::ItemOfPoint(int Index) {
  // Within the list the point has its own item, made now if its slot is empty. Points beyond the
  // list share the format of the marks themselves, so the result is not null.
  if (Index >= 0 && Index < FItems->Count()) return FItems->ItemAt(Index);
  return this;
}

void TSeriesMarks::Clear() {
  // Positions go in any case, those placed by the user included, because they are tied to point
  // indexes.
  FPositions->Clear();
  // Items read from a file belong to the points they were written for: a
  // refill of the series keeps them; items made at run time go with the points.
  if (!FItems->ItemsLoaded) FItems->FItems.clear();
}

void TSeriesMarks::ClearCustomPositions() {
  // Only the flag is cleared. The old coordinates stay in their slots until the next painting,
  // when ApplyCustomPosition writes the computed place over them.
  for (int i = 0; i < FPositions->Count(); ++i)
    if (TSeriesMarkPosition* p = FPositions->PositionAt(i)) p->Custom = false;
  if (FSeries) FSeries->RequestRedraw();
}

TPoint TSeriesMarks::FlattenPosition(TPoint ArrowTo, TPoint LeftTop) {
  TCustomAxisPanel* chart = ParentChart();
  // A canvas that turns text in 3D places the mark itself; a flat one gets
  // the mark moved by the amount the projection moves its point.
  if (!chart || !chart->View3D() || chart->PanelCanvas()->FullRotationSupported()) return LeftTop;
  // The mark moves by the same amount as its arrow end: if (100, 50) projects to (110, 45), the
  // corner moves 10 right and 5 up. The mark's size does not change.
  const TPoint p = chart->PanelCanvas()->ProjectXYZ(ArrowTo.X, ArrowTo.Y, ZPosition);
  return {LeftTop.X + p.X - ArrowTo.X, LeftTop.Y + p.Y - ArrowTo.Y};
}

int TSeriesMarks::WidestLineWidth(int Index) {
  TCustomAxisPanel* chart = ParentChart();
  if (!chart || !FSeries) return 0;
  int widest = 0;
  // Measured in the font the canvas has at that moment; none is applied here, so the caller must
  // have set it.
  for (const std::string& line : SplitLines(FSeries->BuildMarkText(Index)))
    widest = std::max(widest, chart->PanelCanvas()->TextWidth(line));
  return widest;
}

void TSeriesMarks::ApplyCustomPosition(int Index, TSeriesMarkPosition& Position) {
  TSeriesMarkPosition* stored = FPositions->EnsureAt(Index);
  // An automatic place is stored as well, since MarkAtPoint and AvoidOverlap read these positions
  // afterwards. It is stored before FlattenPosition moves it, and both of them apply that shift
  // themselves.
  if (!stored->Custom) {
    stored->CopyPositionFrom(Position);
    stored->ArrowFix = Position.ArrowFix;
    return;
  }
  // Kept aside because the copy on the next line overwrites ArrowFrom. ArrowFix is not part of
  // that copy, so the test after it sees the caller's setting.
  const TPoint ownFrom = Position.ArrowFrom;
  Position.CopyPositionFrom(*stored);
  // A mark the user placed keeps its stored place; with ArrowFix its arrow
  // still starts where the series computes it, at the point.
  if (Position.ArrowFix) Position.ArrowFrom = ownFrom;
}

void TSeriesMarks::ApplyCalloutLength(TSeriesMarkPosition& Position) {
  if (FCallout) FCallout->ExtendToCalloutLength(Position);
}

// The area a mark covers on screen, frame and shadow included, is what
// must not overlap.
TRect TSeriesMarks::OverlapRect(const TSeriesMarkPosition& P) {
  TRect r = P.ToRect();
  if (Pen()->Visible()) {
    r.Right += Pen()->Width();
    r.Bottom += Pen()->Width();
  }
  // The shadow widens the side it falls on: a horizontal size of 3 moves the right edge out by 3,
  // one of -3 moves the left edge out by 3.
  if (TGrafShadow* s = Shadow()) {
    if (s->HorizSize() > 0) r.Right += s->HorizSize();
    else r.Left += s->HorizSize();
    if (s->VertSize() > 0) r.Bottom += s->VertSize();
    else r.Top += s->VertSize();
  }
  // FlattenPosition adds the same shift to whatever corner it gets, so the rectangle can be moved
  // after frame and shadow have widened it.
  const TPoint lt = FlattenPosition(P.ArrowTo, r.TopLeft());
  OffsetRect(r, lt.X - r.Left, lt.Y - r.Top);
  return r;
}

void TSeriesMarks::AvoidOverlap(int First, int Current, TSeriesMarkPosition& Position) {
  const TRect r = OverlapRect(Position);
  for (int i = First; i < Current; ++i) {
    TSeriesMarkPosition* other = FPositions->PositionAt(i);
    // An earlier point without a stored position has no mark to collide with.
    if (!other) continue;
    const TRect s = OverlapRect(*other);
    TRect common;
    if (!IntersectRect(common, r, s)) continue;
    // A mark that overlaps an earlier one moves up (or down, when it starts
    // below it) by exactly the overlap, arrow end and all; only earlier marks
    // are tested, so the first mark never moves.
    const int d = s.Top > r.Top ? r.Bottom - s.Top : r.Top - s.Bottom;
    // Y grows downwards. With this mark at 10..30 and the earlier one at 20..40, d is 30 - 20 = 10
    // and the mark moves up by 10. With the earlier one at 5..15, d is 10 - 15 = -5 and it moves
    // down by 5. Equal tops also move it down. ArrowFrom stays at the point.
    Position.LeftTop.Y -= d;
    Position.ArrowTo.Y -= d;
  }
}

int TSeriesMarks::MarkAtPoint(int X, int Y) {
  const int every = std::max(1, FDrawEvery);
  // The angle the marks are drawn at: a negative one turns them the other way.
  const int angle = ((FAngle % 360) + 360) % 360;
  // Last first: a later mark is drawn over an earlier one and is the one seen.
  for (int i = FPositions->Count() - 1; i >= 0; --i) {
    // The same rule as in DrawVisibleMarks, so a position kept for a point whose mark is not drawn
    // cannot be hit.
    if (i % every != 0) continue;
    TSeriesMarkPosition* p = FPositions->PositionAt(i);
    if (!p) continue;
    // Stored places are not projected, so they need the same shift that painting applies, or the
    // hit area would lie beside the visible mark in 3D.
    const TPoint lt = FlattenPosition(p->ArrowTo, p->LeftTop);
    const TRect box = Bounds(lt.X, lt.Y, p->Width, p->Height);
    if (angle > 0) {
      const auto corners = RotatedCorners(box, angle);
      // 3 is the last index of the four corners.
      if (PointInsidePolygon(Point(X, Y), corners.data(), 3)) return i;
    } else if (X >= box.Left && X <= box.Right && Y >= box.Top && Y <= box.Bottom) {
      // All four edges count as part of the mark.
      return i;
    }
  }
  return -1;
}

void TSeriesMarks::PaintMarkAt(int Index, TColor Color, TSeriesMarkPosition& Position, const std::string& Text) {
  TCustomAxisPanel* chart = ParentChart();
  if (!chart) return;
  TCanvas3D* canvas = chart->PanelCanvas();
  // Has to come before Position is used: it replaces the computed place with the user's, or
  // records the computed one for later hit tests.
  ApplyCustomPosition(Index, Position);
  TGrafCustomShape* shape = ItemOfPoint(Index);
  // Tests FCallout directly, since Callout() would create one for each series painted. The arrow
  // is drawn before the box, which then covers the arrow's end where they meet.
  if (FCallout && (FCallout->Visible() || FCallout->Arrow()->Visible()))
    FCallout->PaintArrow(Color, Position.ArrowFrom, ZPosition, Position.ArrowTo);
  if (shape->Transparent()) {
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->SetBackgroundMode(TRANSPARENT);
  } else {
    canvas->ApplyBrush(shape->Brush(), shape->Color(), shape->Brush()->Color());
  }
  canvas->ApplyPen(shape->Pen());
  // Done after ApplyCustomPosition has stored the place, so the stored one remains unprojected and
  // is not shifted twice.
  Position.LeftTop = FlattenPosition(Position.ArrowTo, Position.LeftTop);
  TRect box = Bounds(Position.LeftTop.X, Position.LeftTop.Y, Position.Width, Position.Height);
  // Brings any angle into 0..359. In C++ -90 % 360 is -90, so adding 360 gives 270, and the second
  // remainder turns a sum of 360 or more back: 450 becomes 90.
  const int angle = ((FAngle % 360) + 360) % 360;
  shape->PaintRotated(box, angle, ZPosition + 1);
  // Height of one text line in the current font, which the caller must have applied. It sets both
  // the symbol's size and the line spacing.
  const int h = canvas->TextHeight("W");
  const bool withSymbol = FSymbol && FSymbol->IsPaintable();
  if (withSymbol) {
    // The symbol takes the point's colour and is made opaque on each painting, whatever was set on
    // it before.
    FSymbol->SetColor(Color);
    FSymbol->SetTransparent(false);
    // The symbol is a square of about one text line, inset from the mark's frame.
    FSymbol->ShapeBox = Rect(box.Left + 4, box.Top + 3, box.Left + h - 1, box.Top + h - 2);
    // With a line height of 13 and the box at (100, 50), the symbol spans 104..112 by 53..61, a
    // square of 8 pixels.
    FSymbol->PaintRotated(FSymbol->ShapeBox, angle, ZPosition + 1);
  }
  // The box is already filled, so the text is drawn with no background of its own. This undoes a
  // brush set for the shape or the symbol.
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->SetBackgroundMode(TRANSPARENT);
  canvas->SetTextAlignment(TA_CENTER | TA_TOP);
  box.Left += 2;
  // Makes room for the symbol: one 8 pixels wide moves the left side in by 12 more. The text's
  // centre, computed next, moves right by half of that.
  if (withSymbol) box.Left += (FSymbol->ShapeBox.Right - FSymbol->ShapeBox.Left) + 4;
  const int xc = (box.Left + box.Right) / 2;
  const int yc = (box.Top + box.Bottom) / 2;
  const bool full = canvas->FullRotationSupported();
  if (shape->TextFormat() == ttfHtml) {
    canvas->TextOutMaybeHtml(xc, box.Top, true, Text);
  } else {
    const std::vector<std::string> lines = SplitLines(Text);
    const int penOffset = shape->Pen()->Visible() ? shape->Pen()->Width() : 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      const int kh = static_cast<int>(k) * h;
      if (angle == 0) {
        // With a line height of 13 and a frame 1 wide, the first two lines start 1 and 14 pixels
        // below the top of the box.
        const int y = box.Top + kh + penOffset;
        // A canvas that rotates text gets the depth and places the text itself; the other one
        // draws at the place FlattenPosition has already shifted. Turned text below is split the
        // same way.
        if (full) canvas->TextOut3D(xc, y, ZPosition, lines[k]);
        else canvas->TextOut(xc, y, lines[k]);
      } else {
        const double a = angle * M_PI / 180;
        // How far the line lies from the centre before turning. For two lines of 13 in a box 26
        // high it is -13 and 0: at 90 degrees they stand side by side at xc - 12 and xc + 1, at
        // 180 degrees the first line is the lower one.
        const int e = kh + yc - box.Bottom;
        // Each line turns round the box's centre.
        const int x = xc + static_cast<int>(Round(std::sin(a) * e)) + (angle == 90 ? 1 : 0);
        const int y = yc + static_cast<int>(Round(std::cos(a) * e));
        if (full) canvas->RotateLabel3D(x, y, ZPosition, lines[k], angle);
        else canvas->RotateLabel(x, y, lines[k], angle);
      }
    }
  }
  // Puts back left and top alignment, so that texts drawn after the mark are not centred.
  canvas->SetTextAlignment(TA_LEFT | TA_TOP);
}

// ---- Item streaming ---------------------------------------------------------------------------

void TSeriesMarks::WriteItems(TStream* Stream) {
  // The count is written straight to the stream, followed by one property list for each slot. An
  // empty slot gives an empty list, so the items after it keep their indexes. ReadItems depends on
  // this order.
  Stream->WriteInteger(FItems->Count());
  TWriter writer(Stream);
  for (int i = 0; i < FItems->Count(); ++i) {
    writer.WriteListBegin();
    if (TMarksItem* item = FItems->Peek(i)) writer.WriteProperties(item);
    writer.WriteListEnd();
  }
}

void TSeriesMarks::ReadItems(TStream* Stream) {
  const int n = Stream->ReadInteger();
  // Refused before the present items are cleared.
  if (n < 0) throw EReadError("Invalid mark items");
  FItems->FItems.clear();
  // Tells Clear to keep these items when the series is refilled.
  FItems->ItemsLoaded = n > 0;
  // Made after the count has been read, just as WriteItems makes its writer after writing it.
  TReader reader(Stream);
  for (int i = 0; i < n; ++i) {
    reader.ReadListBegin();
    // An empty list stands for a slot without an item: the slot is made but stays null, so the
    // number of slots matches the count even when the last ones are empty.
    if (reader.EndOfList()) {
      reader.ReadListEnd();
      if (i >= FItems->Count()) FItems->FItems.resize(static_cast<size_t>(i) + 1);
      continue;
    }
    // The item starts with its defaults, and the stream then supplies the properties that differed
    // from them.
    TMarksItem* item = FItems->ItemAt(i);
    while (!reader.EndOfList()) reader.ReadProperty(item);
    reader.ReadListEnd();
  }
}

void TSeriesMarks::DefineProperties(TFiler* Filer) {
  TGrafCustomShape::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Items", [this](TStream* s) { ReadItems(s); }, [this](TStream* s) { WriteItems(s); }, FItems->Count() > 0);
}

// ---- Texts and drawing of a series' marks -------------------------------------------------------

std::string TChartSeries::PercentMarkText(int Index, bool WithTotal) {
  const double total = FMainList->TotalAbs();
  // A zero total gives 100 and avoids the division. The value's sign is dropped: -10 of a total of
  // 40 gives 25.
  const double percent = total == 0 ? 100.0 : std::fabs(MainValueAt(Index)) * 100 / total;
  const std::string p = FormatFloat(FPercentFormat, percent);
  if (!WithTotal) return p;
  const std::string t = FormatFloat(FValueFormat, total);
  // The message receives the percentage first and the total second. MultiLine picks the variant in
  // two lines.
  return Format(FMarks->MultiLine() ? GrafMsgValueOfTotalTwoLines : GrafMsgValueOfTotal, {p, t});
}

std::string TChartSeries::BuildMarkText(int Index) {
  std::string text;
  // Peek, because building a text must not create an item for each point.
  TMarksItem* item = FMarks->Items()->Peek(Index);
  if (item && item->HasText()) {
    // Lines are joined with "\r\n", which SplitLines turns back into the same lines. An item's own
    // text replaces the style completely.
    for (int i = 0; i < item->Text()->Count(); ++i) text += item->Text()->Strings(i) + "\r\n";
    // Drops the line break after the last line.
    if (text.size() >= 2) text.erase(text.size() - 2);
  } else {
    // The separator is a line break that SplitLines recognises, or a blank when the mark is to
    // stay on one line.
    const std::string sep = FMarks->MultiLine() ? std::string(1, LineSeparator) : std::string(" ");
    auto value = [&] { return FormatFloat(FValueFormat, MainValueAt(Index)); };
    auto labelOrValue = [&] {
      std::string l = PointLabelAt(Index);
      return l.empty() ? value() : l;
    };
    auto xText = [&] {
      const double x = FOtherList->ValueAt(Index);
      // The X value reads as it does on the axis in use; without an axis it falls back to the
      // value format.
      return FHorizAxisInUse ? FHorizAxisInUse->FormatLabelValue(x) : FormatFloat(FValueFormat, x);
    };
    switch (FMarks->Style()) {
      case smsValue: text = value(); break;
      case smsPercent: text = PercentMarkText(Index, false); break;
      case smsLabel: text = labelOrValue(); break;
      case smsLabelPercent: text = labelOrValue() + sep + PercentMarkText(Index, false); break;
      case smsLabelValue: text = labelOrValue() + sep + value(); break;
      case smsLegend:
        text = FParentChart ? FParentChart->ValueLegendText(this, Index) : "";
        if (!FMarks->MultiLine())
          for (char& c : text)
            if (c == LegendColumnSeparator) c = ' ';
        break;
      case smsPercentTotal: text = PercentMarkText(Index, true); break;
      case smsLabelPercentTotal: text = labelOrValue() + sep + PercentMarkText(Index, true); break;
      case smsXValue: text = xText(); break;
      case smsXY: text = xText() + sep + value(); break;
    }
  }
  // Comes last, after an item's own text as well as a style's. DrawVisibleMarks skips a mark whose
  // text is empty at the end.
  if (OnGetMarkText) OnGetMarkText(this, Index, text);
  return text;
}

void TChartSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // The point's colour is passed on for the callout's arrow and the symbol; the box uses its own
  // shape's colour.
  FMarks->PaintMarkAt(Index, PointColorAt(Index), Position, Text);
}

void TChartSeries::DrawVisibleMarks() {
  // A negative FirstVisible means there is no visible point to mark.
  if (!FParentChart || FirstVisible < 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TView3DOptions* view = FParentChart->View3DOptions();
  // Text is scaled here only in a 3D view on a canvas that does not turn text itself.
  const bool zoomText =
      FParentChart->View3D() && !canvas->FullRotationSupported() && view->ZoomText() && view->Zoom() != 100;
  const int every = std::max(1, FMarks->DrawEvery());
  TSeriesMarkPosition position;
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    // Counted from point 0, not from the first visible one, so scrolling does not change which
    // points are marked. With a step of 3 and points 4..10 visible, 6 and 9 get a mark.
    if (i % every != 0 || PointIsNullAt(i)) continue;
    TGrafCustomShape* item = FMarks->ItemOfPoint(i);
    if (!item->Visible()) continue;
    const std::string text = BuildMarkText(i);
    if (text.empty()) continue;
    // Set before any measuring, since sizes come from the canvas's font. Applying it for each
    // point also undoes the zoomed size of the point before, which would otherwise grow from mark
    // to mark.
    canvas->ApplyFont(item->Font());
    if (zoomText) {
      TFont* f = canvas->CanvasFont();
      // A size of 8 at 150 percent becomes 12. The lower limit keeps strong reductions from
      // rounding to 0.
      f->SetSize(std::max(1, static_cast<int>(Round(f->Size() * view->Zoom() / 100.0))));
    }
    int w = 0, h = 0;
    const int hw = canvas->TextHeight("W");
    if (item->TextFormat() == ttfHtml) {
      const TSize size = HtmlSubsetExtentLenient(canvas, text);
      w = size.cx;
      h = size.cy;
    } else {
      const std::vector<std::string> lines = SplitLines(text);
      for (const std::string& line : lines) w = std::max(w, canvas->TextWidth(line));
      h = static_cast<int>(lines.size()) * hw;
    }
    // Half a character of padding either side of the text.
    w += canvas->TextWidth("W");
    // Room for the symbol PaintMarkAt draws: for a line height of 13 the mark is 9 pixels wider,
    // the symbol itself being 8. HasSymbol comes first because Symbol() would create one.
    if (FMarks->HasSymbol() && FMarks->Symbol()->IsPaintable()) w += hw - 4;
    canvas->ApplyPen(item->Pen());
    // A frame takes its width on both sides, so a pen of 2 adds 4 each way. Without a frame one
    // pixel is added.
    if (item->Pen()->Visible()) {
      w += 2 * item->Pen()->Width();
      h += 2 * item->Pen()->Width();
    } else {
      ++w;
      ++h;
    }
    // One position object serves all points, so what the previous mark left in it has to be reset.
    position.ArrowFix = false;
    position.Custom = false;
    position.ArrowTo = position.ArrowFrom = Point(PointXPixelAt(i), PointYPixelAt(i));
    position.Width = w;
    position.Height = h;
    // Centres the mark above its point: for a point at (100, 80) and a mark of 40 by 16, the
    // corner is (80, 65) and the bottom edge 81. Both arrow ends start at the point, so there is
    // no arrow length yet.
    position.LeftTop = Point(position.ArrowTo.X - w / 2, position.ArrowTo.Y - h + 1);
    if (FMarks->HasSymbol()) {
      TSeriesMarksSymbol* symbol = FMarks->Symbol();
      // A first place for the symbol, based on the unprojected mark; PaintMarkAt sets the box
      // again from the final place before it paints the symbol.
      symbol->ShapeBox.Top = position.ArrowTo.Y - h + 3;
      symbol->ShapeBox.Left = position.LeftTop.X + 2;
      symbol->ShapeBox.Right = symbol->ShapeBox.Left + hw;
      symbol->ShapeBox.Bottom = symbol->ShapeBox.Top + hw;
    }
    DrawPointMark(i, text, position);
  }
}
