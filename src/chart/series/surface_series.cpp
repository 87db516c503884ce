// The 3D series base, the palette series base and the grid series base.
#include "chart/series/surface_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/exchange/streaming.h"

// Implements three layers of chart series: points with a Z value on the depth axis, colouring of
// points by value through a colour range or a stepped palette, and a grid index that finds the
// point at a given column and row. PrepareChartDraw ties them together: it builds a missing
// palette, refreshes the range scale and then rebuilds the grid index from the current points.
// Point colours and the legend read the palette and the scale, while cell lookup reads the index,
// where -1 marks an empty place. A grid of more than MaxGridCells places gets no index.
const TEnumInfo& GrafPaletteStyleEnumInfo() { return EnumNamesOf<TGrafPaletteStyle>(); }

namespace {

// Colour channels of a colour value, stored blue-green-red from the high
// byte down (red lowest).
int Red(TColor c) { return static_cast<int>(c & 0xFF); }
int Green(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }
// The masks keep an oversized channel from spilling into its neighbour. Red 0x36, green 0x50 and
// blue 0xCB give 0xCB5036.
TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// Halves to even, as the drawing's other roundings.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The rainbow palette, dark red through yellow and green to magenta
// (values blue-green-red), repeated when a palette has more steps.
const TColor kRainbow[25] = {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF, 0x00CBFF, 0x00F7FF,
                             0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063, 0x38B342, 0x42A622, 0x4B9A02, 0x6A870C,
                             0x8A751A, 0xAA6328, 0xCB5036, 0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC};

// A palette of more entries is not built (a stray PaletteSteps from a file
// must not allocate without bound).
constexpr int kMaxPaletteSteps = 1 << 20;

}  // namespace

// ============================================================================
// TCustom3DSeries

ZV_CLASS_IMPL(TCustom3DSeries, TChartSeries)

void TCustom3DSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustom3DSeries;
  c.Integer<S>("TimesZOrder", &S::TimesZOrder, &S::SetTimesZOrder, 3);
  c.Object<S, TChartValueList>("ZValues", &S::ZValues, &S::SetZValues);
}

TCustom3DSeries::TCustom3DSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  OwnDepth = true;
  CalcVisibleRange = false;
  FZValues = new TChartValueList(this, "Z");
  // X stays in the order of adding, since points of different rows may repeat the same X.
  FXValues->SetOrder(loNone);
}

// AddXYPoint has no Z parameter, so Z is handed over as the temporary value of the Z list and must
// be set before the call.
int TCustom3DSeries::AddLabeledPoint3D(double X, double Y, double Z, const std::string& Label, TColor Color) {
  FZValues->SetTempValue(Z);
  return AddXYPoint(X, Y, Label, Color);
}

bool TCustom3DSeries::CanCopyPointsFrom(TChartSeries* Source) { return dynamic_cast<TCustom3DSeries*>(Source); }

// Without a chart there is no depth axis to ask, and the result is 0.
int TCustom3DSeries::ZPixel(int Index) {
  if (!FParentChart) return 0;
  return FParentChart->DepthAxis()->ValueToPixel(ValueAt(FZValues, Index));
}

// An inverted axis and a view from behind cancel each other out: inverted with rotation 180 gives
// false. Rotations of exactly 90 and 270 do not count as behind.
bool TCustom3DSeries::DepthDrawsForward() {
  if (!FParentChart) return false;
  bool forward = FParentChart->DepthAxis()->Inverted();
  const int rotation = FParentChart->View3DOptions()->Rotation();
  // Seen from behind the depth axis runs the other way round: rows are drawn
  // back to front either way.
  if (rotation > 90 && rotation < 270) forward = !forward;
  return forward;
}

void TCustom3DSeries::AssignZOrder() {
  TChartSeries::AssignZOrder();
  // This has to follow the base call so that the chart's depth count ends up as TimesZOrder.
  if (FParentChart) FParentChart->MaxZOrder = FTimesZOrder;
}

void TCustom3DSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // The depth of the mark must be set before the base class draws it.
  FMarks->ZPosition = ZPixel(Index);
  TChartSeries::DrawPointMark(Index, Text, Position);
}

void TCustom3DSeries::AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) {
  TChartSeries::AdjustLegendCanvas(Row, BackColor, BrushStyle);
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  // A continuous legend symbol is drawn without an outline, so the pen is cleared after the base
  // class has set up the canvas.
  if (chart && chart->Legend()->Symbol()->Continuous()) chart->PanelCanvas()->CanvasPen()->SetStyle(psClear);
}

// The depth axis is served by the Z list. IsOnAxis has to agree with this, so the two methods make
// the same test.
TChartValueList* TCustom3DSeries::ValuesForAxis(TChartAxis* Axis) {
  if (Axis && Axis->IsDepthAxis()) return FZValues;
  return TChartSeries::ValuesForAxis(Axis);
}

bool TCustom3DSeries::IsOnAxis(TChartAxis* Axis) {
  if (Axis && Axis->IsDepthAxis()) return true;
  return TChartSeries::IsOnAxis(Axis);
}

void TCustom3DSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustom3DSeries*>(Source)) {
    FZValues->Assign(s->FZValues);
    FTimesZOrder = s->FTimesZOrder;
  }
  TChartSeries::Assign(Source);
}

// ============================================================================
// TCustom3DPaletteSeries

ZV_CLASS_IMPL(TCustom3DPaletteSeries, TCustom3DSeries)

void TCustom3DPaletteSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustom3DPaletteSeries;
  c.Integer<S>("StartColor", &S::StartColor, &S::SetStartColor, 0x800000);
  c.Integer<S>("MidColor", &S::MidColor, &S::SetMidColor, clNone);
  c.Integer<S>("EndColor", &S::EndColor, &S::SetEndColor, 0xFFFFFF);
  c.Boolean<S>("UseColorRange", &S::UseColorRange, &S::SetUseColorRange, true);
  c.Boolean<S>("UsePalette", &S::UsePalette, &S::SetUsePalette, false);
  c.Integer<S>("PaletteSteps", &S::PaletteSteps, &S::SetPaletteSteps, 32);
  c.Enum<S>("PaletteStyle", GrafPaletteStyleEnumInfo(), &S::PaletteStyle, &S::SetPaletteStyle, psPale);
  c.Float<S>("PaletteMin", ftDouble, &S::PaletteMin, &S::SetPaletteMin, 0.0L);
  // A step of 0 means that BuildPalette derives the spacing from the range of the data.
  c.Float<S>("PaletteStep", ftDouble, &S::PaletteStep, &S::SetPaletteStep, 0.0L);
  c.Boolean<S>("UsePaletteMin", &S::UsePaletteMin, &S::SetUsePaletteMin, false);
  c.Integer<S>("LegendEvery", &S::LegendEvery, &S::SetLegendEvery, 1);
  c.Method<S, TChartSurfaceGetColor>(
      "OnGetColor", [](S* s) { return s->OnGetColor; },
      [](S* s, const TChartSurfaceGetColor& e) { s->OnGetColor = e; });
}

TCustom3DPaletteSeries::TCustom3DPaletteSeries(TComponent* AOwner) : TCustom3DSeries(AOwner) {}

TCustom3DPaletteSeries::~TCustom3DPaletteSeries() { FPalette.clear(); }

void TCustom3DPaletteSeries::SetStartColor(TColor Value) {
  ChangeColor(FStartColor, Value);
  UpdateRangeScale();
}
void TCustom3DPaletteSeries::SetMidColor(TColor Value) {
  ChangeColor(FMidColor, Value);
  UpdateRangeScale();
}
void TCustom3DPaletteSeries::SetEndColor(TColor Value) {
  ChangeColor(FEndColor, Value);
  UpdateRangeScale();
}

void TCustom3DPaletteSeries::SetUseColorRange(bool Value) {
  ChangeBool(FUseColorRange, Value);
  // PointColorAt tests FColorEachPoint before the range and the palette, so leaving it on would
  // hide the colour range.
  if (Value) FColorEachPoint = false;
}

// Besides switching off colour-each-point, this builds a palette if there are points but no
// entries yet. The colour range takes precedence in ColorOfValue, so the palette colours the
// points only while UseColorRange is off.
void TCustom3DPaletteSeries::SetUsePalette(bool Value) {
  ChangeBool(FUsePalette, Value);
  if (Value) {
    FColorEachPoint = false;
    EnsurePalette();
  }
}

// The raw number is kept in the field; BuildPalette limits it when it builds. Passing 0 there
// means "use FPaletteSteps".
void TCustom3DPaletteSeries::SetPaletteSteps(int Value) {
  FPaletteSteps = Value;
  BuildPalette(0);
}

void TCustom3DPaletteSeries::SetPaletteStyle(TGrafPaletteStyle Value) {
  if (FPaletteStyle == Value) return;
  FPaletteStyle = Value;
  // Entries of the old style are dropped, and EnsurePalette builds new ones before the next
  // drawing. A switch to the custom style keeps the present entries as its starting point.
  if (Value != psCustom) ClearPaletteEntries();
  RequestRedraw();
}

void TCustom3DPaletteSeries::SetPaletteMin(double Value) {
  FPaletteMin = Value;
  BuildPalette(0);
}
void TCustom3DPaletteSeries::SetPaletteStep(double Value) {
  FPaletteStep = Value;
  BuildPalette(0);
}
void TCustom3DPaletteSeries::SetUsePaletteMin(bool Value) {
  FUsePaletteMin = Value;
  BuildPalette(0);
}

// Keeps the entries in ascending order of their bound, as PaletteColorOf takes the first bound
// above a value. An entry with a bound equal to an existing one goes after it. Returns the
// position of the new entry.
int TCustom3DPaletteSeries::AddPaletteEntry(TColor Color, double Value) {
  for (size_t p = 0; p < FPalette.size(); ++p)
    if (FPalette[p].UpToValue > Value) {
      FPalette.insert(FPalette.begin() + static_cast<std::ptrdiff_t>(p), {Value, Color});
      return static_cast<int>(p);
    }
  FPalette.push_back({Value, Color});
  return static_cast<int>(FPalette.size()) - 1;
}

// Rebuilds the entries from the value range, the step settings and the style. A Steps of 0 takes
// FPaletteSteps; a negative count ends as an empty palette.
void TCustom3DPaletteSeries::BuildPalette(int Steps) {
  int n = Steps != 0 ? Steps : FPaletteSteps;
  n = std::clamp(n, 0, kMaxPaletteSteps);
  const double lo = FMainList->MinValue(), hi = FMainList->MaxValue();
  // Dividing by one less than the count puts the last bound on the maximum: 5 steps over 0 to 100
  // give 0, 25, 50, 75 and 100. The lower limit of 1 avoids a division by zero for a single step.
  const double step = FPaletteStep != 0 ? FPaletteStep : (hi - lo) / std::max(1, n - 1);
  // A fixed minimum shifts the bounds but leaves the step as computed above.
  const double base = FUsePaletteMin ? FPaletteMin : lo;
  if (FPaletteStyle == psCustom) {
    // The old count must be read before the resize. Growing from 3 entries to 5 gives entry 3 the
    // colour of entry 0 and entry 4 that of entry 1.
    const size_t old = FPalette.size();
    FPalette.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < FPalette.size(); ++i) {
      FPalette[i].UpToValue = base + static_cast<double>(i) * step;
      // A custom palette keeps its colours when its steps change; new steps
      // repeat the existing colours in turn.
      if (i >= old) FPalette[i].Color = old == 0 ? 0 : FPalette[i % old].Color;
    }
  } else {
    FPalette.clear();
    FPalette.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      TColor c = 0;
      switch (FPaletteStyle) {
        case psRainbow: c = kRainbow[i % 25]; break;
        // Equal red, green and blue make a grey. Step 16 of 32 is 127.5, rounded to 128, which
        // gives 0x808080.
        case psGrayScale: c = static_cast<TColor>((RoundEven(i * 255.0 / n) % 256) * 0x010101); break;
        case psInvGray:
          c = static_cast<TColor>((((255 - RoundEven(i * 255.0 / n)) % 256 + 256) % 256) * 0x010101);
          break;
        default: {
          // Pale and strong palettes: three sine waves out of phase give smooth
          // hues; the strong one runs through a whole period, the pale one half.
          const double span = FPaletteStyle == psStrong ? 2 * M_PI : M_PI;
          // Adding 1 and multiplying by 127 maps a sine to 0 through 254. For the pale style, step
          // 16 of 32 has an angle of half pi and gives red 216, green 254, blue 127.
          const double a = i * span / n;
          c = RGBColor(static_cast<int>((std::sin(a / 2) + 1) * 127), static_cast<int>((std::sin(a) + 1) * 127),
                       static_cast<int>((std::cos(a) + 1) * 127));
          break;
        }
      }
      // Going through the sorted insert keeps the bounds ascending even when PaletteStep is
      // negative.
      AddPaletteEntry(c, base + i * step);
    }
  }
  RequestRedraw();
}

// An existing palette is left alone, and an empty series gets none, as it has no value range to
// spread the steps over.
void TCustom3DPaletteSeries::EnsurePalette() {
  if (PointCount() > 0 && FPalette.empty()) BuildPalette(0);
}

// Stores the reciprocal of the value range for ColorOfValue. When the values are equal the scale
// is 0, which ColorOfValue treats as a special case instead of dividing by zero.
void TCustom3DPaletteSeries::UpdateRangeScale() {
  const double d = FMainList->MaxValue() - FMainList->MinValue();
  FRangeScale = d == 0 ? 0 : 1 / d;
}

// F runs from 0, the end colour, to 1, the start colour, and each channel is interpolated
// separately. With start 0x800000, end 0xFFFFFF and no middle colour, 0.5 gives red and green 127
// and blue 191, that is 0xBF7F7F.
TColor TCustom3DPaletteSeries::RangeColorAt(double F) {
  auto channel = [&](int (*part)(TColor)) {
    const int s = part(FStartColor), e = part(FEndColor);
    if (FMidColor == clNone) return e + RoundEven(F * (s - e));
    const int m = part(FMidColor);
    // With a middle colour the range is two ramps: end to middle for the lower
    // half of F, middle to start for the upper.
    if (F < 0.5) return e + RoundEven(2 * F * (m - e));
    return m + RoundEven((F - 0.5) * 2 * (s - m));
  };
  return RGBColor(channel(Red), channel(Green), channel(Blue));
}

// The comparison is strict, so a value equal to a bound takes the next entry. Values at or above
// the last bound take the last colour.
TColor TCustom3DPaletteSeries::PaletteColorOf(double Value) {
  if (FPalette.empty()) return SeriesColor();
  for (const TGrafPaletteEntry& e : FPalette)
    if (e.UpToValue > Value) return e.Color;
  return FPalette.back().Color;
}

// The range is tried first, then the palette, then the series colour. Low values lie near the end
// colour and high ones near the start colour; values outside the data range take the nearer of the
// two.
TColor TCustom3DPaletteSeries::ColorOfValue(double Value) {
  if (FUseColorRange) {
    if (FRangeScale == 0) return FEndColor;
    const double t = Value - FMainList->MinValue();
    if (t < 0) return FEndColor;
    if (Value > FMainList->MaxValue()) return FStartColor;
    // The limit of 1 absorbs rounding, as the product with the stored reciprocal may slightly
    // exceed it at the maximum.
    return RangeColorAt(std::min(1.0, t * FRangeScale));
  }
  if (FUsePalette && !FPalette.empty()) return PaletteColorOf(Value);
  return SeriesColor();
}

// A colour set on the point itself wins over colouring by value. OnGetColor runs last, on
// whichever colour was chosen.
TColor TCustom3DPaletteSeries::PointColorAt(int Index) {
  TColor c = RawPointColor(Index);
  if (c == clDefault) {
    if (FColorEachPoint || (!FUseColorRange && !FUsePalette)) c = TCustom3DSeries::PointColorAt(Index);
    else c = ColorOfValue(ValueAt(FMainList, Index));
  }
  if (OnGetColor) OnGetColor(this, Index, c);
  return c;
}

void TCustom3DPaletteSeries::PrepareChartDraw() {
  TCustom3DSeries::PrepareChartDraw();
  // Not limited to UsePalette, because the legend lists palette entries in colour range mode too.
  // The scale is refreshed afterwards since the values may have changed since the last drawing.
  EnsurePalette();
  UpdateRangeScale();
}

void TCustom3DPaletteSeries::RemoveAllPoints() {
  TCustom3DSeries::RemoveAllPoints();
  // The bounds were spread over the old values. EnsurePalette builds only when the palette is
  // empty, so the entries are dropped here to be rebuilt for the new points.
  if (FUsePalette) ClearPaletteEntries();
}

// ---- Legend -------------------------------------------------------------------------------------

namespace {
// The legend's count, texts and colours share this test, so they switch together between palette
// rows and the base class's rows.
bool ShowsPalette(TCustom3DPaletteSeries* s) { return s->PointCount() > 0 && (s->UseColorRange() || s->UsePalette()); }
}  // namespace

int TCustom3DPaletteSeries::LegendEntryCount() {
  if (!ShowsPalette(this)) return TCustom3DSeries::LegendEntryCount();
  const int n = static_cast<int>(FPalette.size());
  if (FLegendEvery <= 1) return n;
  // Rounds up so that a last, partial group still has a row: 32 entries with LegendEvery 5 give 7
  // rows.
  return (n + FLegendEvery - 1) / FLegendEvery;
}

// The legend starts with the highest entry. With 32 entries and LegendEvery 5, row 0 is entry 31
// and row 6 is entry 1. The result can be negative for a row too far down, so callers check it.
int TCustom3DPaletteSeries::LegendPaletteIndex(int Row) const {
  return static_cast<int>(FPalette.size()) - Row * std::max(1, FLegendEvery) - 1;
}

std::string TCustom3DPaletteSeries::ComposeLegendText(int Index, TLegendTextStyle Style) {
  if (!ShowsPalette(this)) return TCustom3DSeries::ComposeLegendText(Index, Style);
  const int p = LegendPaletteIndex(Index);
  if (Index < 0 || Index >= LegendEntryCount() || p < 0) return "";
  return FormatFloat(FValueFormat, FPalette[static_cast<size_t>(p)].UpToValue);
}

TColor TCustom3DPaletteSeries::LegendSymbolColor(int Row) {
  const int p = LegendPaletteIndex(Row);
  if (ShowsPalette(this) && Row >= 0 && p >= 0 && p < static_cast<int>(FPalette.size())) {
    // In range mode the entry supplies just the value; its colour comes from the range, so the
    // legend matches the points.
    if (FUseColorRange) return ColorOfValue(FPalette[static_cast<size_t>(p)].UpToValue);
    return FPalette[static_cast<size_t>(p)].Color;
  }
  return TCustom3DSeries::LegendSymbolColor(Row);
}

void TCustom3DPaletteSeries::PaintLegendSymbol(int Row, const TRect& R) {
  // Row -1 stands for the whole symbol area, painted as one gradient instead of separate rows.
  if (Row == -1 && FUseColorRange && FParentChart) {
    TCanvas3D* canvas = FParentChart->PanelCanvas();
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->RectangleOfRect(R);
    TGrafGradient gradient;
    gradient.SetStartColor(FEndColor);
    gradient.SetMidColor(FMidColor);
    gradient.SetEndColor(FStartColor);
    // The gradient is inset by one pixel so that it does not cover the rectangle's outline.
    gradient.DrawInRect(canvas, Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), 0);
    return;
  }
  TCustom3DSeries::PaintLegendSymbol(Row, R);
}

// ---- Gallery ------------------------------------------------------------------------------------

void TCustom3DPaletteSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DSeries::EnumGalleryStyles(Proc);
  // ApplyGalleryStyle recognises this style by index 1, so its place in the list matters.
  Proc(GrafMsgExColorRange);
}

void TCustom3DPaletteSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TCustom3DPaletteSeries*>(Series);
  if (s && Index == 1) {
    s->SetUseColorRange(true);
    s->SetUsePalette(false);
  } else {
    TCustom3DSeries::ApplyGalleryStyle(Series, Index);
  }
}

void TCustom3DPaletteSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DSeries::SetupGalleryPreview(Enabled);
  // The range would hide the palette, so it is switched off first. Setting the rainbow style last
  // drops entries built with another style.
  SetUseColorRange(false);
  Pen()->SetColor(Enabled ? clBlack : static_cast<TColor>(0x808080));
  SetUsePalette(Enabled);
  SetPaletteStyle(psRainbow);
}

void TCustom3DPaletteSeries::ApplyGallery3D(bool Value) {
  if (!FParentChart) return;
  // Both variants need the 3D view; Value selects only the angles and the perspective.
  FParentChart->SetView3D(true);
  TView3DOptions* v = FParentChart->View3DOptions();
  v->SetZoom(60);
  v->SetVertOffset(-2);
  v->SetRotation(Value ? 335 : 0);
  v->SetElevation(Value ? 340 : 270);
  v->SetPerspective(Value ? 160 : 0);
}

// ---- Copying and streaming ----------------------------------------------------------------------

void TCustom3DPaletteSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustom3DPaletteSeries*>(Source)) {
    // The fields are copied directly, not through the setters, which would rebuild the palette or
    // change colour-each-point along the way. The range scale is not copied, as PrepareChartDraw
    // recomputes it.
    FUsePalette = s->FUsePalette;
    FUseColorRange = s->FUseColorRange;
    FStartColor = s->FStartColor;
    FEndColor = s->FEndColor;
    FMidColor = s->FMidColor;
    FLegendEvery = s->FLegendEvery;
    FPaletteSteps = s->FPaletteSteps;
    FPalette = s->FPalette;
    FUsePaletteMin = s->FUsePaletteMin;
    FPaletteStep = s->FPaletteStep;
    FPaletteMin = s->FPaletteMin;
    FPaletteStyle = s->FPaletteStyle;
    FRedFactor = s->FRedFactor;
    FGreenFactor = s->FGreenFactor;
    FBlueFactor = s->FBlueFactor;
  }
  TCustom3DSeries::Assign(Source);
}

void TCustom3DPaletteSeries::DefineProperties(TFiler* Filer) {
  TCustom3DSeries::DefineProperties(Filer);
  // The entries are stored for the custom style, whose colours cannot be recomputed from the style
  // settings.
  Filer->DefineBinaryProperty(
      "CustomPalette", [this](TStream* s) { ReadCustomPalette(s); }, [this](TStream* s) { WriteCustomPalette(s); },
      FPaletteStyle == psCustom);
}

// The layout is a count followed by a bound and a colour per entry, so 3 entries take 4 + 36 = 40
// bytes. ReadCustomPalette must be kept in step with it.
void TCustom3DPaletteSeries::WriteCustomPalette(TStream* Stream) {
  Stream->WriteInteger(static_cast<int32_t>(FPalette.size()));
  for (const TGrafPaletteEntry& e : FPalette) {
    Stream->WriteDouble(e.UpToValue);
    Stream->WriteInteger(static_cast<int32_t>(e.Color));
  }
}

void TCustom3DPaletteSeries::ReadCustomPalette(TStream* Stream) {
  // Measured before the count is read, hence the 4 bytes subtracted in the check below.
  const int64_t left = Stream->Size() - Stream->Position();
  if (left < 4) throw EReadError("Invalid custom palette: the stream is damaged");
  const int32_t n = Stream->ReadInteger();
  // Each entry is 12 bytes (a double and an int32): a count the stream cannot
  // hold is damage, refused before any allocation.
  if (n < 0 || static_cast<int64_t>(n) * 12 > left - 4)
    throw EReadError("Invalid custom palette: the stream is damaged");
  // Reading into a local list keeps the present palette intact if the stream fails midway.
  std::vector<TGrafPaletteEntry> entries(static_cast<size_t>(n));
  for (TGrafPaletteEntry& e : entries) {
    e.UpToValue = Stream->ReadDouble();
    e.Color = static_cast<TColor>(static_cast<uint32_t>(Stream->ReadInteger()));
  }
  FPalette = std::move(entries);
}

// ============================================================================
// TCustom3DGridSeries

ZV_CLASS_IMPL(TCustom3DGridSeries, TCustom3DPaletteSeries)

void TCustom3DGridSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustom3DGridSeries;
  c.Integer<S>("NumXValues", &S::NumXValues, &S::SetNumXValues, 10);
  c.Integer<S>("NumZValues", &S::NumZValues, &S::SetNumZValues, 10);
  c.Boolean<S>("IrregularGrid", &S::IrregularGrid, &S::SetIrregularGrid, false);
  c.Method<S, TChartSurfaceGetY>(
      "OnGetYValue", [](S* s) { return s->OnGetYValue; }, [](S* s, const TChartSurfaceGetY& e) { s->OnGetYValue = e; });
}

TCustom3DGridSeries::TCustom3DGridSeries(TComponent* AOwner) : TCustom3DPaletteSeries(AOwner) {
  TCustom3DGridSeries::RemoveAllPoints();
}

// A new count discards the points and has the values created again. Setting the same count returns
// early and keeps them.
void TCustom3DGridSeries::SetNumXValues(int Value) {
  if (FNumXValues == Value) return;
  FNumXValues = Value;
  RemoveAllPoints();
  RecreateValues();
}

void TCustom3DGridSeries::SetNumZValues(int Value) {
  if (FNumZValues == Value) return;
  FNumZValues = Value;
  RemoveAllPoints();
  RecreateValues();
}

// Drops the index and reports the refused size. The flag limits the report to one until
// InitGridIndex accepts a grid again, as the index may be rebuilt at each drawing.
void TCustom3DGridSeries::RefuseGrid(int64_t Cells) {
  FGridIndex.clear();
  FGridIndex.shrink_to_fit();
  FIndexNX = FIndexNZ = -1;
  if (!FGridRefused && OnGridRefused) OnGridRefused(this, Cells);
  FGridRefused = true;
}

void TCustom3DGridSeries::InitGridIndex(int NX, int NZ) {
  // Columns and rows count from 1, so one extra of each is allocated: 10 by 10 takes 11 * 11 = 121
  // places. The 64-bit product cannot overflow before it is compared with the limit.
  const int64_t cells = (static_cast<int64_t>(std::max(NX, 0)) + 1) * (static_cast<int64_t>(std::max(NZ, 0)) + 1);
  if (cells > MaxGridCells) {
    RefuseGrid(cells);
    return;
  }
  FGridRefused = false;
  FIndexNX = std::max(NX, 0);
  FIndexNZ = std::max(NZ, 0);
  FGridIndex.assign(static_cast<size_t>(cells), -1);
}

// Resets the index and enters the points from First on. A regular grid derives the column and row
// from the rounded coordinates, an irregular one from the rank among the distinct values. If two
// points fall on the same place, the later one is kept.
void TCustom3DGridSeries::FillGridIndex(int First) {
  const int n = PointCount();
  int nx, nz;
  auto store = [this](int column, int row, int index) {
    if (column < 1 || row < 1 || column > FIndexNX || row > FIndexNZ) return;
    // Places are stored row by row: with 10 columns, column 3 of row 2 is at 2 * 11 + 3 = 25.
    FGridIndex[static_cast<size_t>(row) * static_cast<size_t>(FIndexNX + 1) + static_cast<size_t>(column)] = index;
  };
  if (!FIrregularGrid) {
    // X and Z are integer grid coordinates; the extent is checked in reals
    // so that a stray far point cannot overflow the count.
    const double x0 = std::nearbyint(FXValues->MinValue()), z0 = std::nearbyint(FZValues->MinValue());
    // X from 3 to 12 spans 10 columns, and a point at X 5 lands in column 3.
    const double spanX = std::nearbyint(FXValues->MaxValue()) - x0 + 1;
    const double spanZ = std::nearbyint(FZValues->MaxValue()) - z0 + 1;
    if (n == 0) {
      // No points: the extent of the empty lists (minimum and maximum 0),
      // one column by one row.
      nx = nz = 1;
    } else if (!(spanX >= 1 && spanZ >= 1) || (spanX + 1) * (spanZ + 1) > static_cast<double>(MaxGridCells)) {
      // The cap keeps the conversion of a huge extent within 64 bits.
      RefuseGrid(static_cast<int64_t>(std::min((spanX + 1) * (spanZ + 1), 9e18)));
      return;
    } else {
      nx = static_cast<int>(spanX);
      nz = static_cast<int>(spanZ);
    }
    InitGridIndex(nx, nz);
    if (FGridRefused) return;
    for (int i = First; i < n; ++i)
      store(static_cast<int>(std::nearbyint(ValueAt(FXValues, i)) - x0) + 1,
            static_cast<int>(std::nearbyint(ValueAt(FZValues, i)) - z0) + 1, i);
  } else {
    // Distinct values in growable lists.
    std::vector<double> xs, zs;
    xs.reserve(static_cast<size_t>(n));
    zs.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      xs.push_back(ValueAt(FXValues, i));
      zs.push_back(ValueAt(FZValues, i));
    }
    std::sort(xs.begin(), xs.end());
    // X values 0, 2.5, 2.5 and 10 reduce to 0, 2.5 and 10, so 2.5 is column 2. The list must be
    // sorted first, both for removing duplicates and for the binary search below.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
    // The lists start with the smallest values, so even no points count one
    // column and one row.
    nx = std::max(1, static_cast<int>(xs.size()));
    nz = std::max(1, static_cast<int>(zs.size()));
    InitGridIndex(nx, nz);
    if (FGridRefused) return;
    auto position = [](const std::vector<double>& v, double value) {
      return static_cast<int>(std::lower_bound(v.begin(), v.end(), value) - v.begin());
    };
    for (int i = First; i < n; ++i)
      store(position(xs, ValueAt(FXValues, i)) + 1, position(zs, ValueAt(FZValues, i)) + 1, i);
  }
  // The counts now follow the actual points and replace the numbers set before. A refused grid
  // returns earlier and leaves them unchanged.
  FNumXValues = nx;
  FNumZValues = nz;
}

// Collects the four corner points going round the cell, starting at X, Z and stepping by DX and
// DZ. A missing corner stops the search with false, and then C0 to C3 may be only partly updated
// and must not be used.
bool TCustom3DGridSeries::FetchCell(int X, int Z) {
  C0 = GridIndex(X, Z);
  if (C0 < 0) return false;
  C1 = GridIndex(X + DX, Z);
  if (C1 < 0) return false;
  C2 = GridIndex(X + DX, Z + DZ);
  if (C2 < 0) return false;
  C3 = GridIndex(X, Z + DZ);
  return C3 >= 0;
}

bool TCustom3DGridSeries::CanCreateValues() const {
  return static_cast<bool>(OnGetYValue) || ComponentState().Contains(csDesigning) || SampleMode;
}

// A handler takes precedence over the sample surface. The sample divides by the grid size, so the
// shape stays the same at different counts: the last column has the angle 5 whatever the number of
// columns.
double TCustom3DGridSeries::GridYValue(int X, int Z) {
  if (OnGetYValue) return OnGetYValue(this, X, Z);
  if (ComponentState().Contains(csDesigning) || SampleMode) {
    const double cx = std::cos(X / (0.2 * FNumXValues)), cz = std::cos(Z / (0.2 * FNumZValues));
    return 0.5 * cx * cx + cz * cz - std::cos(Z / (0.5 * FNumZValues));
  }
  return 0;
}

void TCustom3DGridSeries::CreateGridValues(int NX, int NZ) {
  if (!CanCreateValues()) return;
  // The counts must be set before the points are removed, because RemoveAllPoints sizes the index
  // with them and the sample formula divides by them.
  FNumXValues = NX;
  FNumZValues = NZ;
  {
    const TValueListGrowStepFor step(std::min<int64_t>(static_cast<int64_t>(NX) * NZ, MaxGridCells));
    RemoveAllPoints();
    SuspendUpdates();
    try {
      // Points are added row by row, so with 10 columns the point at x 3, z 2 has index 12.
      for (int z = 1; z <= NZ; ++z)
        for (int x = 1; x <= NX; ++x) AddPoint3D(x, GridYValue(x, z), z);
    } catch (...) {
      ResumeUpdates();
      throw;
    }
    ResumeUpdates();
  }
  // The bounds have to be spread again over the new values.
  BuildPalette(0);
}

// Count is the size of one side, so 10 makes 100 points. SampleMode lets the creation pass without
// a handler, and the previous mode is restored even if an exception is thrown.
void TCustom3DGridSeries::GenerateRandomPoints(int Count, bool) {
  if (Count <= 0) return;
  const bool old = SampleMode;
  SampleMode = true;
  try {
    CreateGridValues(Count, Count);
  } catch (...) {
    SampleMode = old;
    throw;
  }
  SampleMode = old;
}

void TCustom3DGridSeries::RemoveAllPoints() {
  TCustom3DPaletteSeries::RemoveAllPoints();
  FXValues->SetOrder(loNone);
  // After clearing, the index has the size of the current counts with its places empty.
  InitGridIndex(FNumXValues, FNumZValues);
}

void TCustom3DGridSeries::PrepareChartDraw() {
  TCustom3DPaletteSeries::PrepareChartDraw();
  // An empty series keeps the index and the counts it has; rebuilding would reduce the counts to 1
  // by 1.
  if (PointCount() > 0) RebuildGridIndex();
}

void TCustom3DGridSeries::CopyValuesFrom(TChartSeries* Source) {
  if (auto* g = dynamic_cast<TCustom3DGridSeries*>(Source)) {
    FNumXValues = g->FNumXValues;
    FNumZValues = g->FNumZValues;
  }
  TCustom3DPaletteSeries::CopyValuesFrom(Source);
  // The index refers to points by number, so it has to be rebuilt after the base class has
  // replaced them.
  RebuildGridIndex();
  RequestRedraw();
}

bool TCustom3DGridSeries::AcceptsSeriesAsSource(TChartSeries* Series) {
  return dynamic_cast<TCustom3DGridSeries*>(Series) != nullptr;
}

void TCustom3DGridSeries::Assign(TPersistent* Source) {
  // The grid settings are taken over before the base classes copy their part; a source that is not
  // a grid leaves them as they are.
  if (auto* g = dynamic_cast<TCustom3DGridSeries*>(Source)) {
    FNumXValues = g->FNumXValues;
    FNumZValues = g->FNumZValues;
    FIrregularGrid = g->FIrregularGrid;
  }
  TCustom3DPaletteSeries::Assign(Source);
}
