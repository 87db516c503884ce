// The legend: series or values with symbols and two text columns, laid out
// in one column or several, paged with the chart, with check boxes or radio
// buttons for series, and the row under a point.
#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/html_text.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/exchange/streaming.h"

const TEnumInfo& LegendAlignmentEnumInfo() { return EnumNamesOf<TLegendAlignment>(); }

const TEnumInfo& LegendStyleEnumInfo() { return EnumNamesOf<TLegendStyle>(); }

const TEnumInfo& CheckBoxesStyleEnumInfo() { return EnumNamesOf<TCheckBoxesStyle>(); }

const TEnumInfo& LegendSymbolPositionEnumInfo() { return EnumNamesOf<TLegendSymbolPosition>(); }

const TEnumInfo& LegendSymbolSizeEnumInfo() { return EnumNamesOf<TLegendSymbolSize>(); }

// ---- Gradient, symbol, items, title ------------------------------------------------------

ZV_CLASS_IMPL(TChartLegendGradient, TGrafGradient)

void TChartLegendGradient::DeclareProperties(TClassInfo& c) {
  using G = TChartLegendGradient;
  // The defaults given here repeat the values the constructor below sets, so a change to one needs
  // the same change to the other.
  c.Enum<G>("Direction", GradientDirectionEnumInfo(), &G::Direction, &G::SetDirection, gdRightLeft);
  c.Integer<G>("EndColor", &G::EndColor, &G::SetEndColor, clWhite).WithIdents(&ColorIdents());
  c.Integer<G>("StartColor", &G::StartColor, &G::SetStartColor, clSilver).WithIdents(&ColorIdents());
}

TChartLegendGradient::TChartLegendGradient(TNotifyEvent OnChange) : TGrafGradient(std::move(OnChange)) {
  SetDirection(gdRightLeft);
  SetEndColor(clWhite);
  SetStartColor(clSilver);
}

ZV_CLASS_IMPL(TLegendSymbol, TPersistent)

void TLegendSymbol::DeclareProperties(TClassInfo& c) {
  using S = TLegendSymbol;
  c.Boolean<S>("Continuous", &S::Continuous, &S::SetContinuous, false);
  c.Boolean<S>("DefaultPen", &S::DefaultPen, &S::SetDefaultPen, true);
  c.Object<S, TGrafGradient>("Gradient", &S::Gradient, [](S* s, TGrafGradient* g) { s->SetGradient(g); });
  c.Object<S, TChartPen>("Pen", &S::Pen, &S::SetPen);
  c.Enum<S>("Position", LegendSymbolPositionEnumInfo(), &S::Position, &S::SetPosition, spLeft);
  c.Boolean<S>("Squared", &S::Squared, &S::SetSquared, false);
  c.Boolean<S>("Visible", &S::Visible, &S::SetVisible, true);
  c.Integer<S>("Width", &S::Width, &S::SetWidth, 20);
  c.Enum<S>("WidthUnits", LegendSymbolSizeEnumInfo(), &S::WidthUnits, &S::SetWidthUnits, lcsPercent);
}

// The legend makes its symbol and passes itself in, so FLegend is a plain back pointer and is not
// deleted here. The pen and the gradient are owned, and both report their own changes through
// Changed.
TLegendSymbol::TLegendSymbol(TCustomChartLegend* Legend) : FLegend(Legend) {
  FPen = std::make_unique<TChartPen>([this](TObject*) { Changed(); });
  FGradient = std::make_unique<TGrafGradient>([this](TObject*) { Changed(); });
}

TLegendSymbol::~TLegendSymbol() = default;

// Repaints by invalidating the whole panel. Without a legend or a panel nothing happens, so
// properties can be set before the legend is on a chart.
void TLegendSymbol::Changed() {
  if (FLegend && FLegend->ParentPanel()) FLegend->ParentPanel()->Invalidate();
}

// Copies the fields directly instead of through the setters, so the plain values ask for no
// repaint here. FLegend, the ItemHeight callback and OnDraw are left alone: the symbol stays tied
// to its own legend. A source of another type goes to the base class.
void TLegendSymbol::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TLegendSymbol*>(Source)) {
    FContinuous = other->FContinuous;
    FDefaultPen = other->FDefaultPen;
    FGradient->Assign(other->FGradient.get());
    FPen->Assign(other->FPen.get());
    FPosition = other->FPosition;
    FSquared = other->FSquared;
    FVisible = other->FVisible;
    FWidth = other->FWidth;
    FWidthUnits = other->FWidthUnits;
    return;
  }
  TPersistent::Assign(Source);
}

// Each generated setter returns early on an equal value, so that setting a property to what it
// already holds causes no repaint.
#define ZV_SYMBOL_SETTER(Name, Type, Field) \
  void TLegendSymbol::Set##Name(Type Value) { \
    if (Field == Value) return; \
    Field = Value; \
    Changed(); \
  }
ZV_SYMBOL_SETTER(Continuous, bool, FContinuous)
ZV_SYMBOL_SETTER(DefaultPen, bool, FDefaultPen)
ZV_SYMBOL_SETTER(Position, TLegendSymbolPosition, FPosition)
ZV_SYMBOL_SETTER(Squared, bool, FSquared)
ZV_SYMBOL_SETTER(Visible, bool, FVisible)
ZV_SYMBOL_SETTER(Width, int, FWidth)
ZV_SYMBOL_SETTER(WidthUnits, TLegendSymbolSize, FWidthUnits)
#undef ZV_SYMBOL_SETTER

int TLegendSymbol::EffectiveWidth(int W) const {
  // A width of 0 is also what makes PaintLegend skip the series' symbol, since it draws one only
  // when the width is above 0.
  if (!FVisible) return 0;
  // A squared symbol is about as wide as a row is high, a few pixels less so
  // that it stays inside the symbol box drawn for the row.
  if (FSquared) return (ItemHeight ? ItemHeight() : 0) - 5;
  if (FWidthUnits == lcsPixels) return FWidth;
  // W is the text width the caller measured. With FWidth 20, a W of 150 gives a symbol 30 pixels
  // wide.
  return static_cast<int>(Round(W * FWidth * 0.01));
}

// Draws a series' point marker in the middle of the symbol box R. A pointer without a series, or a
// series without a panel, draws nothing, as the canvas is reached through them.
void DrawLegendPointer(TSeriesPointer* Pointer, TColor Color, const TRect& R, bool LineVisible) {
  TChartSeries* series = Pointer->Series();
  TCustomAxisPanel* panel = series ? series->ParentChart() : nullptr;
  if (!panel) return;
  TCanvas3D* canvas = panel->PanelCanvas();
  Pointer->SetupCanvas(canvas, Color);
  auto* chart = dynamic_cast<TCustomChart*>(panel);
  // The legend's own pen has to be applied after SetupCanvas, or the pointer's setup would replace
  // it. Its visibility then also decides whether the marker must leave room for a line, whatever
  // the caller passed.
  if (chart && !chart->Legend()->Symbol()->DefaultPen()) {
    TChartPen* pen = chart->Legend()->Symbol()->Pen();
    canvas->ApplyPen(pen);
    LineVisible = pen->Visible();
  }
  const int w = R.Right - R.Left, h = R.Bottom - R.Top;
  // The pointer never outgrows the symbol box: a third of it when a line runs
  // through (so the line still shows either side), else half.
  const int maxH = LineVisible ? w / 3 : w / 2 + 1, maxV = LineVisible ? h / 3 : h / 2 + 1;
  // In a box 30 by 15 the limits are 10 and 5 with a line, 16 and 8 without one. A pointer below
  // the limits keeps its own size.
  const int hs = std::min(Pointer->HorizSize(), maxH), vs = std::min(Pointer->VertSize(), maxV);
  Pointer->DrawShapeAt(canvas, false, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, hs, vs, Color, Pointer->Style());
}

// Paints a plain symbol box, which PaintLegend uses for a row of values that has no series to draw
// its own symbol. Color reaches only the gradient, as its end colour.
void TLegendSymbol::PaintSymbolBox(TColor Color, const TRect& R) {
  if (!FLegend || !FLegend->ParentPanel()) return;
  TCanvas3D* canvas = FLegend->ParentPanel()->PanelCanvas();
  canvas->ApplyPen(FPen.get());
  if (FGradient->Visible()) {
    FGradient->SetEndColor(Color);
    FGradient->DrawInRect(canvas, R);
    // The rectangle below draws the frame over the gradient, so the brush must be clear or it
    // would fill over what was just painted.
    canvas->CanvasBrush()->SetStyle(bsClear);
  } else {
    canvas->CanvasBrush()->SetStyle(bsSolid);
    canvas->CanvasBrush()->SetColor(clWhite);
  }
  if (FPen->Visible()) canvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
}

ZV_CLASS_IMPL(TLegendItem, TPersistent)

void TLegendItem::DeclareProperties(TClassInfo& c) {
  using I = TLegendItem;
  c.String<I>("Text", &I::Text, &I::SetText);
}

// Setting a text by hand turns the whole list to Custom: from then on PaintLegend takes
// first-column texts, positions and symbol boxes from the items instead of writing its own into
// them. The painter fills rows through StoreText, not through this setter.
void TLegendItem::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  if (FLegend) {
    FLegend->Items()->Custom = true;
    if (FLegend->ParentPanel()) FLegend->ParentPanel()->Invalidate();
  }
}

// Grows the list on demand: asking an empty list for index 5 makes six slots, of which only the
// last gets an item, the others staying empty until they are asked for. Items live on the heap, so
// a pointer returned here survives later growth, but not Clear. A negative index gives null.
TLegendItem* TLegendItems::ItemAt(int Index) {
  if (Index < 0) return nullptr;
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  auto& item = FItems[static_cast<size_t>(Index)];
  if (!item) item = std::make_unique<TLegendItem>(FLegend);
  return item.get();
}

// Destroys the items, so pointers obtained from ItemAt must not be kept across this call.
void TLegendItems::Clear() {
  FItems.clear();
  // The rows a paint made for itself change nothing the next paint draws
  // from; texts set by hand do.
  if (Custom && FLegend && FLegend->ParentPanel()) FLegend->ParentPanel()->Invalidate();
}

ZV_CLASS_IMPL(TLegendTitle, TGrafShape)

void TLegendTitle::DeclareProperties(TClassInfo& c) {
  using T = TLegendTitle;
  c.Object<T, TStringList>("Text", &T::Text, &T::SetText);
  c.Enum<T>("TextAlignment", AlignmentEnumInfo(), &T::TextAlignment, &T::SetTextAlignment, taLeftJustify);
  c.Enum<T>("TextFormat", TextFormatEnumInfo(), &T::TextFormat, &T::SetTextFormat, ttfNormal);
  c.Boolean<T>("Transparent", &T::Transparent, &T::SetTransparent, true);
}

// Transparency, bold style and shadow are set together with their matching defaults, so a new
// title starts out at its default look. Keep each pair equal when changing one.
TLegendTitle::TLegendTitle(TCustomGrafPanel* Panel) : TGrafShape(Panel) {
  SetShadowDefaults(Shadow());
  SetTransparentByDefault(true);
  SetTransparent(true);
  Font()->SetStyle({fsBold});
  Font()->DefaultStyle = {fsBold};
  FText = std::make_unique<TStringList>();
  // Editing the list in place, line by line, must repaint as well, not only replacing it through
  // SetText.
  FText->OnChange = [this](TObject*) { Repaint(); };
}

void TLegendTitle::SetShadowDefaults(TGrafShadow* AShadow) {
  if (!AShadow) return;
  AShadow->SetColor(clSilver);
  AShadow->SetUniformSize(2);
  AShadow->ColorDefault = clSilver;
  AShadow->SizeDefault = 2;
}

void TLegendTitle::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TLegendTitle*>(Source)) {
    FText->Assign(*other->FText);
    FTextAlignment = other->FTextAlignment;
  }
  TGrafShape::Assign(Source);
}

// Copies the lines, so the caller keeps its own list. Null empties the title, and PaintLegend then
// leaves it out.
void TLegendTitle::SetText(TStringList* Value) {
  if (Value) FText->Assign(*Value);
  else FText->Clear();
  Repaint();
}

void TLegendTitle::SetTextAlignment(TAlignment Value) {
  if (FTextAlignment == Value) return;
  FTextAlignment = Value;
  Repaint();
}

// The widest line plus one "W", which DrawText splits into half a "W" of margin on each side. With
// a widest line of 80 and a "W" of 10 the result is 90; an opaque title with a 1-pixel frame and a
// shadow of 2 takes 94.
int TLegendTitle::TotalWidth() {
  if (!ParentPanel()) return 0;
  TCanvas3D* canvas = ParentPanel()->PanelCanvas();
  canvas->ApplyFont(Font());
  int widest = 0;
  for (int i = 0; i < FText->Count(); ++i) widest = std::max(widest, canvas->TextWidth(FText->Strings(i)));
  int w = widest + canvas->TextWidth("W");
  if (!Transparent()) {
    if (Pen()->Visible()) w += 2 * Pen()->Width();
    if (Shadow()) w += Shadow()->HorizSize();
  }
  return w;
}

// Two lines of 14 pixels give 28, or 32 for an opaque title with a 1-pixel frame. The shadow's
// height is not included; callers add it. The title's font stays applied to the canvas, so the
// legend's font must be applied again before measuring rows.
int TLegendTitle::TotalHeight() {
  if (!ParentPanel()) return 0;
  TCanvas3D* canvas = ParentPanel()->PanelCanvas();
  canvas->ApplyFont(Font());
  int h = FText->Count() * canvas->TextHeight("W");
  if (!Transparent()) {
    h += 2;
    if (Pen()->Visible()) h += 2 * Pen()->Width();
  }
  return h;
}

void TLegendTitle::DrawText(const TRect& R) {
  if (!ParentPanel()) return;
  TCanvas3D* canvas = ParentPanel()->PanelCanvas();
  canvas->ApplyFont(Font());
  canvas->SetBackgroundMode(TRANSPARENT);
  canvas->SetTextAlignment(TA_LEFT | TA_TOP);
  const int h = canvas->TextHeight("W"), m = canvas->TextWidth("W");
  // HTML text goes out in one call, with the lines joined by line breaks, because a tag may span
  // lines. It starts at the left margin whatever FTextAlignment says.
  if (TextFormat() == ttfHtml) {
    std::string all;
    for (int i = 0; i < FText->Count(); ++i) all += (i ? "\r\n" : "") + FText->Strings(i);
    canvas->TextOutMaybeHtml(R.Left + m / 2, R.Top + 1, true, all);
    return;
  }
  for (int i = 0; i < FText->Count(); ++i) {
    const std::string line = FText->Strings(i);
    const int lw = canvas->TextWidth(line);
    int x = R.Left + m / 2;
    if (FTextAlignment == taRightJustify) x = R.Right - lw - m / 2;
    else if (FTextAlignment == taCenter) x = (R.Left + R.Right) / 2 - lw / 2;
    canvas->TextOut(x, R.Top + 1 + i * h, line);
  }
}

// ---- The legend -----------------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TCustomChartLegend, TGrafCustomShapePosition)

TCustomChartLegend::TCustomChartLegend(TCustomChart* Chart) : TGrafCustomShapePosition(Chart) {
  FSymbol = std::make_unique<TLegendSymbol>(this);
  // A squared symbol takes its width from the row height, which only the legend can work out, as
  // it depends on font, spacing and check boxes.
  FSymbol->ItemHeight = [this] { return ItemHeight(); };
  FDividingLines = std::make_unique<TChartHiddenPen>([this](TObject*) { Repaint(); });
  FTitle = std::make_unique<TLegendTitle>(Chart);
  FItems = std::make_unique<TLegendItems>(this);
}

// The items and the symbol point back to this legend, and the pen's callback uses it too, so they
// are released here while the rest of the legend is still whole.
TCustomChartLegend::~TCustomChartLegend() {
  FItems.reset();
  FTitle.reset();
  FSymbol.reset();
  FDividingLines.reset();
}

std::unique_ptr<TGrafGradient> TCustomChartLegend::CreateGradient() { return std::make_unique<TChartLegendGradient>(); }

// Null when there is no panel or when the panel is not a TCustomChart, so callers have to test it.
// BuildRowTexts and MeasureColumns do not, and rely on PaintLegend having done so.
TCustomChart* TCustomChartLegend::Chart() const { return dynamic_cast<TCustomChart*>(ParentPanel()); }

// Values are stored directly, without the setters and their side effects. The pinned series, the
// size hook, the items and the counts left by a paint are not copied here; the next PaintLegend
// works out the resolved style and the counts again.
void TCustomChartLegend::Assign(TPersistent* Source) {
  if (auto* o = dynamic_cast<TCustomChartLegend*>(Source)) {
    FAlignment = o->FAlignment;
    FCheckBoxes = o->FCheckBoxes;
    FCheckBoxesStyle = o->FCheckBoxesStyle;
    FCurrentPage = o->FCurrentPage;
    FDividingLines->Assign(o->FDividingLines.get());
    FFirstValue = o->FFirstValue;
    FFontSeriesColor = o->FFontSeriesColor;
    FHorizMargin = o->FHorizMargin;
    FInverted = o->FInverted;
    FLeftPercent = o->FLeftPercent;
    FLegendStyle = o->FLegendStyle;
    FMaxNumRows = o->FMaxNumRows;
    FPositionUnits = o->FPositionUnits;
    FResizeChart = o->FResizeChart;
    FSymbol->Assign(o->FSymbol.get());
    FTextStyle = o->FTextStyle;
    FTitle->Assign(o->FTitle.get());
    FTopPos = o->FTopPos;
    FTopPercent = o->FTopPercent;
    FVertMargin = o->FVertMargin;
    FVertSpacing = o->FVertSpacing;
    FCustomPosition = o->FCustomPosition;
    // The box matters only when it was placed by hand. Otherwise the next paint works it out,
    // starting from this legend's own chart.
    if (FCustomPosition) ShapeBox = o->ShapeBox;
  }
  TGrafCustomShapePosition::Assign(Source);
}

namespace {
// Shared body of the plain setters: an unchanged value does nothing, a new one is stored before
// the panel is invalidated, so the repaint sees it.
template <class T>
void StoreRepaint(TCustomChartLegend* Legend, T& Field, T Value) {
  if (Field == Value) return;
  Field = Value;
  if (Legend->ParentPanel()) Legend->ParentPanel()->Invalidate();
}
}  // namespace

void TCustomChartLegend::SetAlignment(TLegendAlignment Value) { StoreRepaint(this, FAlignment, Value); }
void TCustomChartLegend::SetCheckBoxes(bool Value) {
  if (FCheckBoxes == Value) return;
  FCheckBoxes = Value;
  Repaint();
}
void TCustomChartLegend::SetCurrentPage(bool Value) { StoreRepaint(this, FCurrentPage, Value); }
void TCustomChartLegend::SetFontSeriesColor(bool Value) { StoreRepaint(this, FFontSeriesColor, Value); }
void TCustomChartLegend::SetHorizMargin(int Value) { StoreRepaint(this, FHorizMargin, Value); }
void TCustomChartLegend::SetInverted(bool Value) { StoreRepaint(this, FInverted, Value); }
void TCustomChartLegend::SetLeftPercent(int Value) { StoreRepaint(this, FLeftPercent, Value); }
void TCustomChartLegend::SetMaxNumRows(int Value) { StoreRepaint(this, FMaxNumRows, Value); }
void TCustomChartLegend::SetPositionUnits(TGrafUnits Value) { StoreRepaint(this, FPositionUnits, Value); }
void TCustomChartLegend::SetResizeChart(bool Value) { StoreRepaint(this, FResizeChart, Value); }
void TCustomChartLegend::SetTextStyle(TLegendTextStyle Value) { StoreRepaint(this, FTextStyle, Value); }
void TCustomChartLegend::SetTopPos(int Value) { StoreRepaint(this, FTopPos, Value); }
void TCustomChartLegend::SetTopPercent(int Value) { StoreRepaint(this, FTopPercent, Value); }
void TCustomChartLegend::SetVertMargin(int Value) { StoreRepaint(this, FVertMargin, Value); }
void TCustomChartLegend::SetVertSpacing(int Value) { StoreRepaint(this, FVertSpacing, Value); }

void TCustomChartLegend::SetFirstValue(int Value) {
  // Thrown before anything is stored, so the old value stays. The painter adds rows to this value
  // and uses the result as row numbers, which must not go below 0.
  if (Value < 0) throw LegendException(GrafMsgFirstLegendValueMustBe0);
  StoreRepaint(this, FFirstValue, Value);
}

// There is no early return on an equal value, because lsAuto can resolve differently as series are
// switched on or off, and ResolvedStyle is refreshed here.
void TCustomChartLegend::SetLegendStyle(TLegendStyle Value) {
  FLegendStyle = Value;
  ResolvedStyle = ResolveLegendStyle();
  Repaint();
}

void TCustomChartLegend::SetCheckBoxesStyle(TCheckBoxesStyle Value) {
  if (FCheckBoxesStyle == Value) return;
  FCheckBoxesStyle = Value;
  // Radio buttons allow one active series, shown or not yet.
  if (Value == cbsRadio) KeepFirstActiveSeries();
  Repaint();
}

// Leaves only the first active series shown in legends active.
void TCustomChartLegend::KeepFirstActiveSeries() {
  TCustomChart* chart = Chart();
  if (!chart) return;
  bool first = true;
  // Works on a copy of the series list, so the loop does not depend on the chart's own list while
  // SetActive runs. With A, C and D active and listed, A stays on while C and D go off; series
  // kept out of legends are not touched.
  std::vector<TChartSeries*> items(chart->SeriesList()->begin(), chart->SeriesList()->end());
  for (TChartSeries* s : items) {
    if (!s->ShowInLegend() || !s->Active()) continue;
    if (first) first = false;
    else s->SetActive(false);
  }
}

// Pins the series whose values are listed. Null goes back to the automatic choice in LegendSeries.
void TCustomChartLegend::UseSeries(TChartSeries* Value) {
  FSeries = Value;
  Repaint();
}

// With check boxes the legend stays up even when no series is active, since its boxes are the way
// to switch one on again.
bool TCustomChartLegend::IsShown() const {
  TCustomChart* chart = Chart();
  return Visible() && (CheckBoxesShown() || (chart && chart->ActiveSeriesCount() > 0));
}

// lsAuto lists series when check boxes are on or more than one series is active, and otherwise the
// values of a single series. The answer depends on the chart's present state, so it is worked out
// on each call and not read from ResolvedStyle.
TLegendStyle TCustomChartLegend::ResolveLegendStyle() const {
  if (FLegendStyle != lsAuto) return FLegendStyle;
  TCustomChart* chart = Chart();
  return (FCheckBoxes || (chart && chart->ActiveSeriesCount() > 1)) ? lsSeries : lsValues;
}

// Rows of values stand for points and not for series, so they have nothing to tick.
bool TCustomChartLegend::CheckBoxesShown() const { return FCheckBoxes && ResolveLegendStyle() != lsValues; }

// A pinned series wins, then the first active one if it is shown in legends, then the next active
// one that is. The last resort may be a series kept out of legends, for which PaintLegend counts
// no rows, or null.
TChartSeries* TCustomChartLegend::LegendSeries() const {
  if (FSeries) return FSeries;
  TCustomChart* chart = Chart();
  if (!chart) return nullptr;
  TChartSeries* firstActive = chart->FirstActiveSeries();
  if (firstActive && firstActive->ShowInLegend()) return firstActive;
  for (TChartSeries* s : *chart->SeriesList())
    if (s->Active() && s->ShowInLegend()) return s;
  return firstActive;
}

std::string TCustomChartLegend::ValueText(TChartSeries* Series, int Index) {
  if (!Series || Index == -1) return "";
  std::string text = Series->ComposeLegendText(Index, FTextStyle);
  // A row is one line high, so line breaks inside a label become spaces.
  for (char& c : text)
    if (c == LineSeparator) c = ' ';
  return text;
}

std::string TCustomChartLegend::RowText(int Row) {
  TCustomChart* chart = Chart();
  if (!chart) return "";
  switch (ResolveLegendStyle()) {
    // Without check boxes only active series are numbered; with them, inactive ones have rows too.
    // PaintLegend and HandleRowClick use the same rule, so that a row number means the same series
    // to all of them.
    case lsSeries: return chart->LegendSeriesTitle(Row, !FCheckBoxes);
    case lsValues: return chart->ValueLegendText(LegendSeries(), Row);
    case lsLastValues: {
      TChartSeries* s = chart->LegendSeriesAt(Row, !FCheckBoxes);
      // The last entry is the count less one. An empty series gives -1, the index for which
      // ValueText returns no text.
      return s ? chart->ValueLegendText(s, s->LegendEntryCount() - 1) : "";
    }
    default: return "";
  }
}

int TCustomChartLegend::HookedSize(int Size) {
  if (SizeHook) SizeHook(this, Size);
  return Size;
}

// The height of one row with its spacing, and in a stacked legend the dividing line. A text height
// of 13 with check boxes becomes 17; a spacing of 2 and a line of 1 make it 20. The legend's font
// stays applied to the canvas. Without a chart the result is 0.
int TCustomChartLegend::ItemHeight() {
  TCustomChart* chart = Chart();
  if (!chart) return 0;
  TCanvas3D* canvas = chart->PanelCanvas();
  canvas->ApplyFont(Font());
  int h = canvas->TextHeight("W");
  // A row must fit the 13-pixel check box with its frame, whatever the font.
  if (CheckBoxesShown() && h <= 16) h = 17;
  h += FVertSpacing;
  if (StacksVertically() && FDividingLines->Visible()) h += FDividingLines->Width();
  return h;
}

// Reads ShapeBox.Top and TitleDrawn, so both must be set before the call. With the box at 10 and a
// title 18 high the rows begin at 30, or at 32 if the title is opaque with a shadow 2 high.
// Measuring the title also leaves its font on the canvas.
int TCustomChartLegend::FirstRowTop() {
  int top = ShapeBox.Top;
  if (TitleDrawn) {
    top += FTitle->TotalHeight() + 2;
    if (!FTitle->Transparent() && FTitle->Shadow()) top += std::abs(FTitle->Shadow()->VertSize());
  }
  return top;
}

// Makes one pair of column texts per row from First to Last, both included; Last below First
// leaves the list empty. FRowTextsFirst is kept so that PaintLegend can find a pair by row number.
void TCustomChartLegend::BuildRowTexts(int First, int Last) {
  TCustomChart* chart = Chart();
  FRowTexts.clear();
  FRowTextsFirst = First;
  for (int row = First; row <= Last; ++row) {
    const std::string text = chart->LegendRowText(this, row);
    // Only the first separator splits. A text without one goes wholly into the first column and
    // leaves the second empty.
    const size_t sep = text.find(LegendColumnSeparator);
    if (sep == std::string::npos) FRowTexts.push_back({text, ""});
    else FRowTexts.push_back({text.substr(0, sep), text.substr(sep + 1)});
  }
}

// Must follow BuildRowTexts, whose texts it measures. With AutoColumnWidths off, the widths
// already in ColumnWidths stand and only the total is worked out.
void TCustomChartLegend::MeasureColumns() {
  TCanvas3D* canvas = Chart()->PanelCanvas();
  canvas->ApplyFont(Font());
  if (AutoColumnWidths) {
    ColumnWidths[0] = ColumnWidths[1] = 0;
    for (size_t k = 0; k < FRowTexts.size(); ++k)
      for (int col = 0; col < 2; ++col) {
        std::string text = FRowTexts[k][static_cast<size_t>(col)];
        // Texts set by hand are drawn in place of the first column, so they are the ones to
        // measure.
        if (col == 0 && FItems->Custom && static_cast<int>(k) < FItems->Count())
          text = FItems->ItemAt(static_cast<int>(k))->Text();
        const int w = TextFormat() == ttfHtml ? HtmlSubsetExtentLenient(canvas, text).cx : canvas->TextWidth(text);
        ColumnWidths[col] = std::max(ColumnWidths[col], w);
      }
    // However long a text, the legend leaves the plot its room: each column
    // takes at most a quarter of the chart, and longer texts are cut with
    // "..." where they are drawn.
    for (int& width : ColumnWidths) width = std::min(width, Chart()->DrawBounds.Width() / 4);
  }
  const int space = canvas->TextWidth(" ");
  // Columns of 40 and 30 with a space 4 pixels wide give 77.
  FTextWidth = ColumnWidths[0] + ColumnWidths[1] + 2 * space - 1;
}

namespace {
// Tells which columns are set flush right so that their ends line up. ltsLeftValue does so for
// column 0 only, ltsRightValue for column 1 only, ltsXAndValue for both; styles not listed keep
// both columns flush left.
bool RightAlignedColumn(TLegendTextStyle Style, int Column) {
  if (Column == 0)
    return Style == ltsLeftValue || Style == ltsLeftPercent || Style == ltsXValue || Style == ltsValue ||
           Style == ltsPercent || Style == ltsXAndValue || Style == ltsXAndPercent;
  return Style == ltsRightValue || Style == ltsRightPercent || Style == ltsXAndValue || Style == ltsXAndPercent;
}
}  // namespace

// Works in a fixed order: style and row count, texts, column widths, box, then painting, and last
// the chart area left over for the plot. ShapeBox, Rows, Columns, LastRow and TotalRows stay
// behind for RowAtPoint, so hit tests answer for the latest paint.
void TCustomChartLegend::PaintLegend() {
  TCustomChart* chart = Chart();
  if (!chart) return;
  TCanvas3D* canvas = chart->PanelCanvas();
  ResolvedStyle = ResolveLegendStyle();
  const bool seriesStyle = ResolvedStyle != lsValues;
  const bool cb = CheckBoxesShown();
  int fw = Pen()->Visible() ? Pen()->Width() : 0;
  // A bevel takes the place of the frame in all later distances; the two widths are not added.
  if (Bevel() != bvNone) fw = BevelWidth();

  if (FCustomPosition && FPositionUnits == muPercent) {
    // Only the corner follows the percentages; the size is kept. On a chart 400 wide, FLeftPercent
    // 10 puts the left edge at 40.
    const int w = ShapeBox.Width(), h = ShapeBox.Height();
    ShapeBox.Left = static_cast<int>(Round(FLeftPercent * chart->Width() * 0.01));
    ShapeBox.Top = static_cast<int>(Round(FTopPercent * chart->Height() * 0.01));
    ShapeBox.Right = ShapeBox.Left + w;
    ShapeBox.Bottom = ShapeBox.Top + h;
  }
  const int perPage = chart->MaxPointsPerPage();
  // Page numbers start at 1: with 10 points a page, page 3 starts at value 20. Rows of series are
  // not paged with the points, so they start again at 0.
  if (ResolvedStyle == lsValues && FCurrentPage && perPage > 0) FFirstValue = (chart->Page() - 1) * perPage;
  else if (perPage > 0 && ResolvedStyle != lsValues) FFirstValue = 0;

  int total = 0;
  if (seriesStyle) {
    // Counts by the same rule RowText uses: inactive series have a row only when there are check
    // boxes.
    for (TChartSeries* s : *chart->SeriesList())
      if (s->ShowInLegend() && (FCheckBoxes || s->Active())) ++total;
  } else {
    TChartSeries* s = LegendSeries();
    total = s && s->ShowInLegend() ? s->LegendEntryCount() : 0;
  }
  // With 25 values, a first value of 20 leaves 5 rows. The lower limit covers a first value beyond
  // the end.
  total = std::max(0, total - FFirstValue);
  if (perPage > 0) total = std::min(total, perPage);
  TotalRows = total;

  chart->LegendColor = Color();
  canvas->ApplyFont(Font());
  const int itemH = ItemHeight();
  // Set before any call to FirstRowTop, which leaves room for the title only when this is true.
  TitleDrawn = FTitle->Visible() && FTitle->Text()->Count() > 0 && !FTitle->Text()->Text().empty();
  const int titleH = TitleDrawn ? FTitle->TotalHeight() : 0;
  const int titleW = TitleDrawn ? FTitle->TotalWidth() : 0;
  // Measuring the title applied its own font, and the space below must be measured in the
  // legend's.
  canvas->ApplyFont(Font());
  const int space = canvas->TextWidth(" ");
  // A copy, so all placement below starts from the area as it was before the legend took its room
  // from it.
  const TRect area = chart->ChartArea;
  int sw = 0;

  if (StacksVertically()) {
    if (!FCustomPosition) {
      // Measured along the whole chart, titles and margins included.
      const int h = ShapeBox.Height();
      ShapeBox.Top = chart->DrawBounds.Top + static_cast<int>(Round(FTopPos * chart->DrawBounds.Height() * 0.01));
      ShapeBox.Bottom = ShapeBox.Top + h;
    }
    const int firstTop = FirstRowTop();
    // Counts the whole rows between the first row and the bottom of the area. With the bottom at
    // 300, the first row at 40, a frame of 1 and rows of 17, 258 / 17 gives 15. Rows beyond that
    // are dropped. The divisor is at least 1, so a height of 0 cannot divide by zero.
    int rows = firstTop >= area.Bottom ? 0 : (area.Height() + area.Top - 2 * fw - firstTop) / std::max(itemH, 1);
    rows = std::max(0, std::min(rows, total));
    Columns = 1;
    Rows = rows;
    // LastRow is inclusive, so with no rows it is one less than FFirstValue, which ends the paint
    // further down.
    LastRow = FFirstValue + std::min(total, rows) - 1;
    BuildRowTexts(FFirstValue, LastRow);
    MeasureColumns();
  } else {
    // Across the chart the texts of all rows are measured first, because their widths decide how
    // many columns fit and so which rows are listed.
    LastRow = FFirstValue + total - 1;
    BuildRowTexts(FFirstValue, LastRow);
    MeasureColumns();
    sw = FSymbol->EffectiveWidth(FTextWidth);
    if (!FCustomPosition) {
      const int h = ShapeBox.Height();
      if (FAlignment == laBottom) {
        const int shadow = chart->Shadow() ? chart->Shadow()->VertSize() : 0;
        ShapeBox.Bottom = area.Bottom - HookedSize(shadow + fw + 1);
        ShapeBox.Top = ShapeBox.Bottom - h;
      } else {
        ShapeBox.Top = area.Top + fw + 1;
        ShapeBox.Bottom = ShapeBox.Top + h;
      }
    }
    // An item across the chart: symbol, text, 8 pixels of gaps, and 27 for a
    // check box (13-pixel box and its margins); 8 more for the frame.
    const int itemW = sw + FTextWidth + 8 + (cb ? 27 : 0);
    // With items 100 wide, an area of 450 and a frame of 1, (450 - 2 - 8) / 100 gives 4 columns,
    // and never more than there are rows to list.
    Columns = area.Right <= 8 || itemW <= 0 ? 0 : (area.Width() - 2 * fw - 8) / itemW;
    Columns = std::max(0, std::min(Columns, total));
    // Rounds up: 10 items in 4 columns need 3 rows. If FMaxNumRows is 2, only the first 8 are
    // listed.
    Rows = Columns > 0 ? std::min((total + Columns - 1) / Columns, FMaxNumRows) : 0;
    LastRow = FFirstValue + std::min(total, Columns * Rows) - 1;
    // Drops the texts of rows that found no place, keeping the list in step with LastRow.
    if (static_cast<int>(FRowTexts.size()) > LastRow - FFirstValue + 1)
      FRowTexts.resize(static_cast<size_t>(std::max(0, LastRow - FFirstValue + 1)));
  }
  // Nothing to list: leaves before painting, and the chart area keeps its full size.
  if (LastRow < FFirstValue) return;

  // Height.
  // The box's inner margin above and below the rows: a tenth of a row.
  const int m = static_cast<int>(Round(itemH * 0.1));
  // Five rows of 17 have a margin of 2 at each end, so the height is 85 + 2 + 4 = 91.
  int height = itemH * Rows + 2 + 2 * m;
  if (TitleDrawn) {
    height += titleH + 2;
    if (!FTitle->Transparent() && FTitle->Shadow()) height += std::abs(FTitle->Shadow()->VertSize());
  }
  // A legend at the bottom has its lower edge fixed and grows upwards; the others grow down from
  // their top.
  if (FAlignment == laBottom && !FCustomPosition) ShapeBox.Top = ShapeBox.Bottom - height;
  else ShapeBox.Bottom = ShapeBox.Top + height;

  // Placement.
  const int tw = FTextWidth;
  if (StacksVertically()) {
    // In a stacked legend the symbol's percentage width is of the text plus its
    // 10 pixels of gaps (6 before the symbol, 4 after it).
    sw = FSymbol->EffectiveWidth(tw + 10);
    // With a text width of 77 and a symbol width of 20 percent, the symbol takes 17 (20 percent of
    // 87) and the content 104, before the hook has its say.
    int w = HookedSize(tw + 10 + sw);
    if (TitleDrawn) w = std::max(w, titleW);
    if (FAlignment == laLeft || FCustomPosition) {
      if (!FCustomPosition) ShapeBox.Left = area.Left + fw + 1;
    } else {
      const int shadow = Shadow() ? Shadow()->HorizSize() : 0;
      const int right = area.Right - shadow - fw - 1;
      // The check box column is set aside here because the right edge is later counted from the
      // content, which starts 15 pixels in. Without it the box would run past the area.
      ShapeBox.Left = right - w - (cb ? 15 : 0);
    }
    // The check box sits 4 pixels in; the content moves right by its 15-pixel column.
    FCheckBoxX = ShapeBox.Left + 4;
    FContentLeft = cb ? ShapeBox.Left + 15 : ShapeBox.Left;
    ShapeBox.Right = FContentLeft + w;
  } else {
    // Width across: every column's symbol and text, 6 pixels between columns,
    // 16 for the gaps at the ends; a check box adds 13 a column and 8 once.
    int b = Columns * (tw + sw) + 6 * (Columns - 1) + 16;
    if (cb) b += 13 * Columns + 8;
    if (TitleDrawn) b = std::max(b, titleW);
    const int half = std::min(b, area.Width()) / 2;
    // FTopPos moves a legend across the chart sideways from the centre. With bounds 400 wide and a
    // half width of 100, a value of 10 shifts it 20 pixels to the right, and 0 centres it on the
    // chart area.
    if (!FCustomPosition)
      ShapeBox.Left = static_cast<int>(Round(FTopPos * (chart->DrawBounds.Width() - 2 * half) * 0.01)) +
                      chart->ChartAreaCenterX - half;
    ShapeBox.Right = ShapeBox.Left + 2 * half;
    FCheckBoxX = ShapeBox.Left + 4;
    FContentLeft = cb ? ShapeBox.Left + 15 : ShapeBox.Left;
  }
  SymbolWidth = sw;
  int symbolX, textX;
  // On the left the symbol comes first, with 4 pixels before the text. Otherwise the text leads
  // and the symbol follows directly, as the text width already includes the spaces after the
  // columns.
  if (FSymbol->Position() == spLeft) {
    symbolX = FContentLeft + 6;
    textX = FContentLeft + 6 + sw + 4;
  } else {
    textX = FContentLeft + 6;
    symbolX = FContentLeft + 6 + tw;
  }
  // Called once the horizontal row positions are settled, while FirstRowTop reads the box again
  // below. If a handler changes the box, its new top therefore moves the rows; single rows are
  // placed through OnGetLegendPos.
  if (chart->OnGetLegendRect) chart->OnGetLegendRect(chart, ShapeBox);

  PaintRotated(ShapeBox, 0, 0);
  if (TitleDrawn) {
    TRect tr = ShapeBox;
    InflateRect(tr, -2, -2);
    tr.Bottom = tr.Top + titleH;
    // Keeps the title's shadow inside the legend: a shadow to the right narrows the title on that
    // side, one to the left moves its left edge in, and one cast upwards moves the title down.
    if (TGrafShadow* s = FTitle->Shadow()) {
      if (s->HorizSize() < 1) tr.Left += std::abs(s->HorizSize());
      else tr.Right -= s->HorizSize();
      if (s->VertSize() < 0) OffsetRect(tr, 0, std::abs(s->VertSize()));
    }
    FTitle->ShapeBox = tr;
    FTitle->PaintRotated(tr, 0, 0);
    FTitle->DrawText(tr);
  }
  canvas->ApplyFont(Font());

  // Rows.
  if (!FItems->Custom) FItems->Clear();
  // Read again because the box now has its final top; for a legend across the chart it was not
  // known before.
  const int firstTop = FirstRowTop();
  const bool html = TextFormat() == ttfHtml;
  const int listed = LastRow - FFirstValue + 1;
  for (int k = 0; k < listed; ++k) {
    // k is the place on screen and row the number of the value or series. Inverted, rows 0 to 4
    // are drawn as 4, 3, 2, 1, 0.
    const int row = FInverted ? LastRow - k : FFirstValue + k;
    const int o = k;
    if (o >= total) continue;
    canvas->CanvasBrush()->SetColor(chart->LegendColor);
    canvas->CanvasBrush()->SetStyle(bsClear);
    // Hands the pen for symbols to the series' drawing code through the chart. Null stands for the
    // default pen, and the field is cleared again after the loop.
    chart->LegendPen = FSymbol->DefaultPen() ? nullptr : FSymbol->Pen();
    const int line = StacksVertically() ? o : o / std::max(Columns, 1);
    const int shift = StacksVertically() ? 0 : (o % std::max(Columns, 1)) * (tw + sw + 6 + (cb ? 15 : 0));
    // Half of the row spacing goes above the text, so that the text sits in the middle of its row.
    int y = firstTop + m + 1 + line * itemH + FVertSpacing / 2;
    int tx = textX + shift, sx = symbolX + shift;
    if (chart->OnGetLegendPos) chart->OnGetLegendPos(chart, row, tx, y, sx);
    TChartSeries* rowSeries = nullptr;
    // All rows of values share one series. Otherwise the row number is looked up with inactive
    // series included when there are check boxes, just as the rows were counted.
    if (ResolvedStyle == lsValues) rowSeries = LegendSeries();
    else if (cb) rowSeries = chart->LegendSeriesAt(row, false);
    else rowSeries = chart->ActiveLegendSeriesAt(row);
    canvas->ApplyFont(Font());
    // Must follow ApplyFont, which brings back the font's own colour after the previous row. A row
    // of values takes the colour of its point, the others that of the series.
    if (FFontSeriesColor && rowSeries) {
      const TColor c = ResolvedStyle == lsValues ? rowSeries->LegendSymbolColor(row) : rowSeries->SeriesColor();
      canvas->CanvasFont()->SetColor(c);
    }
    TLegendItem* item = FItems->ItemAt(o);
    const std::array<std::string, 2>& texts = FRowTexts[static_cast<size_t>(row - FRowTextsFirst)];
    int x = tx;
    const int ty = cb ? y + 1 : y;
    for (int col = 0; col < 2; ++col) {
      const bool right = ResolvedStyle != lsSeries && RightAlignedColumn(FTextStyle, col);
      std::string text = texts[static_cast<size_t>(col)];
      // Flush right text is anchored at the right edge of its column: a column at 50 that is 30
      // wide draws from 80 leftwards.
      int drawX = right ? x + ColumnWidths[col] : x;
      int drawY = ty;
      unsigned align = right ? TA_RIGHT : TA_LEFT;
      if (col == 0) {
        // Only the first column can be replaced by hand; the second still comes from the row
        // texts.
        if (FItems->Custom) {
          text = item->Text();
          drawX = item->Left;
          drawY = item->Top;
          align = item->Align;
        } else {
          // Records where the text went, so that the items describe the legend as painted. If they
          // later become Custom, the next paint starts from these places.
          item->Left = drawX;
          item->Top = drawY;
          item->StoreText(text);
          item->Align = align;
        }
      }
      if (!text.empty()) {
        // HTML is left whole, since cutting it could split a tag. Texts set by hand and column
        // widths set from outside are taken as they are.
        if (!html && !FItems->Custom && AutoColumnWidths)
          text =
              ElidedToWidth(text, ColumnWidths[col], [canvas](const std::string& t) { return canvas->TextWidth(t); });
        canvas->SetTextAlignment(align);
        canvas->TextOutMaybeHtml(drawX, drawY, html, text);
      }
      x += ColumnWidths[col] + space;
    }
    canvas->SetTextAlignment(TA_LEFT);
    TRect sr;
    if (FItems->Custom) {
      sr = item->SymbolRect;
    } else {
      const bool continuous = FSymbol->Continuous();
      sr.Left = sx;
      sr.Right = sx + sw;
      // Continuous symbols touch their neighbours, forming one colour bar; others
      // keep a gap of the row spacing and 3 pixels.
      sr.Top = (continuous && o > 0) ? y : y + 2;
      // With a row height of 20 and no spacing, an ordinary symbol runs from y + 2 to y + 18. A
      // continuous one runs to y + 21, past the top of the next row, so no gap shows; the last row
      // keeps its gap.
      sr.Bottom = (continuous && o < listed - 1) ? y + itemH + 1 : y + itemH + 1 - (FVertSpacing + 3);
      item->SymbolRect = sr;
    }
    if (ResolvedStyle == lsValues) {
      if (rowSeries) {
        // The row number is mapped to a point, so the symbol can be drawn for that point. Rows of
        // series pass -1 instead, as no single point is meant.
        if (sw > 0) rowSeries->PaintLegendItem(rowSeries->MapValueIndex(row), sr);
      } else {
        FSymbol->PaintSymbolBox(clWhite, sr);
      }
    } else {
      if (cb && rowSeries) {
        // Centred on the text: the check box's 11-pixel inside plus its frame.
        const int cy = y + (itemH - FVertSpacing - 11) / 2 - 1;
        DrawCheckBoxAt(FCheckBoxX + shift, cy, canvas->GetDrawingDC(), rowSeries->Active(), chart->LegendColor,
                       FCheckBoxesStyle == cbsCheck);
      }
      if (rowSeries && sw > 0) rowSeries->PaintLegendItem(-1, sr);
    }
    if (FSymbol->OnDraw) FSymbol->OnDraw(FSymbol.get(), rowSeries, row, sr);
    // The first item has nothing before it to be divided from. In a stacked legend the line runs
    // through the middle of the spacing above the row.
    if (o > 0 && FDividingLines->Visible()) {
      canvas->SetBackgroundMode(TRANSPARENT);
      canvas->ApplyPen(FDividingLines.get());
      if (StacksVertically()) {
        const int ly = y - FVertSpacing / 2;
        canvas->HorizontalLine(ShapeBox.Left, ShapeBox.Right, ly);
      } else {
        canvas->VerticalLine(ShapeBox.Left + shift + 2, ShapeBox.Top, ShapeBox.Bottom);
      }
    }
  }
  chart->LegendPen = nullptr;

  // The room.
  if (!chart->ChartAreaFixed && FResizeChart && !FCustomPosition) {
    // A reference, so the changes below reach the chart itself. The legend's side of the area is
    // cut first, then the margin is taken from that same side.
    TRect& r = chart->ChartArea;
    const int chartShadow = chart->Shadow() ? chart->Shadow()->VertSize() : 0;
    switch (FAlignment) {
      case laLeft: r.Left = ShapeBox.Right; break;
      case laRight: r.Right = ShapeBox.Left; break;
      case laTop: r.Top = ShapeBox.Bottom + chartShadow; break;
      case laBottom: r.Bottom = ShapeBox.Top; break;
    }
    if (StacksVertically()) {
      // Without a set margin the plot keeps 3% of the width (4% of the height for
      // a legend across) away from the legend.
      const int margin = FHorizMargin != 0 ? FHorizMargin : 3 * chart->ChartAreaWidth / 100;
      // With a chart area 500 wide the margin is 15; across, an area 300 high gives 12.
      if (FAlignment == laLeft) r.Left += margin;
      else r.Right -= margin;
    } else {
      const int margin = FVertMargin != 0 ? FVertMargin : 4 * chart->ChartAreaHeight / 100;
      if (FAlignment == laTop) r.Top += margin;
      else r.Bottom -= margin;
    }
    chart->NormalizeChartRect();
  }
}

// Returns the row number as PaintLegend counts it, FFirstValue included, or -1 when the point is
// on no row. It relies on the box, Rows and Columns of the latest paint.
int TCustomChartLegend::RowAtPoint(int X, int Y) {
  TRect r = ShapeBox;
  // Passing 0 asks the hook for what it adds on its own, and that part at the right takes no
  // clicks. Without a hook nothing is taken off.
  r.Right -= HookedSize(0);
  if (X < r.Left || X > r.Right || Y < r.Top || Y > r.Bottom) return -1;
  const int h = ItemHeight();
  const int firstTop = FirstRowTop();
  int hit = -1;
  for (int a = 0; a < Rows; ++a) {
    const int top = firstTop + a * h + 1;
    // Neighbouring rows share their border pixel, and leaving the loop at the first match gives it
    // to the upper one.
    if (Y >= top && Y <= top + h) {
      hit = FInverted ? Rows - a - 1 : a;
      break;
    }
  }
  if (hit < 0) return -1;
  if (StacksVertically()) return hit + FFirstValue;
  if (Columns <= 0) return -1;
  // Cuts the box into equal columns. There is no early exit below, so a pixel shared by two
  // columns goes to the right one.
  const int colW = ShapeBox.Width() / Columns;
  int column = -1;
  for (int c = 0; c < Columns; ++c) {
    const int left = ShapeBox.Left + c * colW + 1;
    if (X >= left && X <= left + colW) column = c;
  }
  if (column < 0) return -1;
  int index;
  if (!FInverted) {
    index = hit * Columns + column;
  } else {
    // Inverted, counting runs from the far end, and a last line that is not full shifts
    // everything. With 10 items in 4 columns the top left cell gives 2 * 4 + 4 - 0 - 1 = 11, less
    // the 2 empty cells, so 9, the last item.
    index = hit * Columns + Columns - column - 1;
    const int listed = LastRow - FFirstValue + 1;
    const int k = listed % Columns;
    if (k > 0) index -= Columns - k;
  }
  // Cells without an item in an unfinished line end up outside the range.
  if (index < 0 || index > TotalRows - 1) return -1;
  return index + FFirstValue;
}

// Returns true when the click belonged to a check box legend, so the caller can tell it was used.
// Row comes from RowAtPoint, and the coordinates play no part.
bool TCustomChartLegend::HandleRowClick(int, int, int Row) {
  if (!CheckBoxesShown() || Row == -1) return false;
  TCustomChart* chart = Chart();
  if (!chart) return false;
  if (FCheckBoxesStyle == cbsRadio) {
    // Walks the listed series until there is no more, switching on the clicked one and all others
    // off. Clicking the active one again leaves it on. Inactive series count in the numbering,
    // just as they do when painted.
    for (int i = 0;; ++i) {
      TChartSeries* s = chart->LegendSeriesAt(i, false);
      if (!s) break;
      s->SetActive(i == Row);
    }
  } else if (TChartSeries* s = chart->LegendSeriesAt(Row, false)) {
    s->SetActive(!s->Active());
  }
  return true;
}

ZV_CLASS_IMPL(TChartLegend, TCustomChartLegend)

void TChartLegend::DeclareProperties(TClassInfo& c) {
  using L = TChartLegend;
  c.Enum<L>("Alignment", LegendAlignmentEnumInfo(), &L::Alignment, &L::SetAlignment, laRight);
  c.Enum<L>("Bevel", BevelCutEnumInfo(), &L::Bevel, &L::SetBevel, bvNone);
  c.Integer<L>("BevelWidth", &L::BevelWidth, &L::SetBevelWidth, 2);
  c.Object<L, TChartBrush>("Brush", &L::Brush, &L::SetBrush);
  c.Boolean<L>("CheckBoxes", &L::CheckBoxes, &L::SetCheckBoxes, false);
  c.Enum<L>("CheckBoxesStyle", CheckBoxesStyleEnumInfo(), &L::CheckBoxesStyle, &L::SetCheckBoxesStyle, cbsCheck);
  c.Integer<L>("Color", &L::Color, &L::SetColor, clWhite).WithIdents(&ColorIdents());
  c.Integer<L>("ColorWidth", &L::ColorWidth, &L::SetColorWidth, 20);
  c.Boolean<L>("CurrentPage", &L::CurrentPage, &L::SetCurrentPage, true);
  c.Object<L, TChartPen>("DividingLines", &L::DividingLines, &L::SetDividingLines);
  c.Integer<L>("FirstValue", &L::FirstValue, &L::SetFirstValue, 0);
  c.Object<L, TGrafFont>("Font", &L::Font, &L::SetFont);
  c.Boolean<L>("FontSeriesColor", &L::FontSeriesColor, &L::SetFontSeriesColor, false);
  // The box's pen is published as "Frame", so streamed forms use that name and not Pen.
  c.Object<L, TChartPen>("Frame", &L::Pen, &L::SetPen);
  c.Object<L, TGrafGradient>("Gradient", &L::Gradient, [](L* l, TGrafGradient* g) {
     l->SetGradient(g);
   }).WithStored([](TObject* o) { return static_cast<L*>(o)->HasGradient(); });
  c.Integer<L>("HorizMargin", &L::HorizMargin, &L::SetHorizMargin, 0);
  c.Boolean<L>("Inverted", &L::Inverted, &L::SetInverted, false);
  c.Integer<L>("LeftPercent", &L::LeftPercent, &L::SetLeftPercent, 0);
  c.Enum<L>("LegendStyle", LegendStyleEnumInfo(), &L::LegendStyle, &L::SetLegendStyle, lsAuto);
  c.Integer<L>("MaxNumRows", &L::MaxNumRows, &L::SetMaxNumRows, 10);
  c.Enum<L>("PositionUnits", GrafUnitsEnumInfo(), &L::PositionUnits, &L::SetPositionUnits, muPixels);
  c.Boolean<L>("ResizeChart", &L::ResizeChart, &L::SetResizeChart, true);
  c.Object<L, TGrafShadow>("Shadow", &L::Shadow, &L::SetShadow);
  c.Enum<L>("ShapeStyle", ChartObjectShapeStyleEnumInfo(), &L::ShapeStyle, &L::SetShapeStyle, fosRectangle);
  c.Object<L, TLegendSymbol>("Symbol", &L::Symbol, &L::SetSymbol);
  c.Enum<L>("TextStyle", LegendTextStyleEnumInfo(), &L::TextStyle, &L::SetTextStyle, ltsLeftValue);
  c.Object<L, TLegendTitle>("Title", &L::Title, &L::SetTitle);
  c.Integer<L>("TopPos", &L::TopPos, &L::SetTopPos, 10);
  c.Integer<L>("TopPercent", &L::TopPercent, &L::SetTopPercent, 0);
  c.Integer<L>("Transparency", &L::Transparency, &L::SetTransparency, 0);
  c.Boolean<L>("Transparent", &L::Transparent, &L::SetTransparent, false);
  c.Integer<L>("VertMargin", &L::VertMargin, &L::SetVertMargin, 0);
  c.Integer<L>("VertSpacing", &L::VertSpacing, &L::SetVertSpacing, 0);
  // There is no fixed default here: whether the value is stored depends on the object's own
  // VisibleDefault.
  c.Boolean<L>("Visible", &L::Visible, &L::SetVisible, std::nullopt).WithStored([](TObject* o) {
    auto* l = static_cast<L*>(o);
    return l->Visible() != l->VisibleDefault;
  });
}
