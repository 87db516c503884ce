// The engine unit: its globals, enumeration names and start-up.
#include "chart/core/canvas_routines.h"
#include "chart/core/engine_axis.h"
#include "chart/core/engine_function.h"
#include "chart/core/engine_lists.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/exchange/streaming.h"

// Sets the engine's shared defaults and counts its start-ups and shut-downs, so that the streaming
// classes are registered for the first chart and unregistered after the last. Start-up also
// describes the two axis pens, puts the chart classes in TControl's group and sets AxisPixelLimit.
// Each EngineUnitStartup needs a matching EngineUnitShutdown.
int ValueListGrowStep = 1000;
int AxisPixelLimit = 67108863;
bool RandomSampleDataAtRunTime = false;
bool CalloutArrowContrast = false;

namespace {
int EngineStartCount = 0;
}

const TEnumInfo& ChartListOrderEnumInfo() { return EnumNamesOf<TChartListOrder>(); }

const TEnumInfo& HorizAxisEnumInfo() { return EnumNamesOf<THorizAxis>(); }

const TEnumInfo& VertAxisEnumInfo() { return EnumNamesOf<TVertAxis>(); }

const TEnumInfo& LegendTextStyleEnumInfo() { return EnumNamesOf<TLegendTextStyle>(); }

const TEnumInfo& SeriesMarksStyleEnumInfo() { return EnumNamesOf<TSeriesMarksStyle>(); }

const TEnumInfo& SeriesPointerStyleEnumInfo() { return EnumNamesOf<TSeriesPointerStyle>(); }

const TEnumInfo& ArrowHeadStyleEnumInfo() { return EnumNamesOf<TArrowHeadStyle>(); }

const TEnumInfo& FunctionPeriodStyleEnumInfo() { return EnumNamesOf<TFunctionPeriodStyle>(); }

const TEnumInfo& FunctionPeriodAlignEnumInfo() { return EnumNamesOf<TFunctionPeriodAlign>(); }

const TEnumInfo& SeriesGroupActiveEnumInfo() { return EnumNamesOf<TSeriesGroupActive>(); }

const TEnumInfo& AxisLabelAlignEnumInfo() { return EnumNamesOf<TAxisLabelAlign>(); }

const TEnumInfo& AxisLabelStyleEnumInfo() { return EnumNamesOf<TAxisLabelStyle>(); }

const TEnumInfo& PenLineModeEnumInfo() { return EnumNamesOf<TPenLineMode>(); }

// A local static is built on first use, so other units may add classes during their own static
// initialisation, whatever the order.
std::vector<TClass>& SeriesSourceClassList() {
  static std::vector<TClass> list;
  return list;
}

void RegisterEngineAttributeClasses() {
  static const bool done = [] {
    RegisterGrafAttributeClasses();
    // These pens exist only so that GetClassInfo can be asked about them: the axis pen is
    // registered with TChartPen's info, the grid pen with TDottedGrayPen's.
    static const TChartPen pen;
    static const TDottedGrayPen dotted;
    RegisterForeignClass<TChartAxisPen>("TChartAxisPen", GetClassInfo(&pen), [](TClassInfo& c) {
      c.Enum<TChartAxisPen>("LineMode", PenLineModeEnumInfo(), &TChartAxisPen::LineMode, &TChartAxisPen::SetLineMode,
                            lmLine);
      c.Integer<TChartPen>("Width", &TChartPen::Width, &TChartPen::SetWidth, 2);
    });
    RegisterForeignClass<TAxisGridPen>("TAxisGridPen", GetClassInfo(&dotted), [](TClassInfo& c) {
      c.Float<TAxisGridPen>("ZPosition", ftDouble, &TAxisGridPen::ZPosition, &TAxisGridPen::SetZPosition)
          .WithStored([](TObject* o) {
            auto* p = static_cast<TAxisGridPen*>(o);
            // The default is a field of each pen, not a constant, so the comparison is made per
            // object.
            return p->ZPosition() != p->ZPositionDefault;
          });
    });
    return true;
  }();
  (void)done;
}

void EngineUnitStartup() {
  // Two charts raise the count to 2 and only the first passes; shutting down takes it to 1, then
  // 0, where the clean-up runs.
  if (EngineStartCount++ > 0) return;
  GrafCanvasUnitStartup();
  RegisterEngineAttributeClasses();
  // Elements, functions and series sources stream with forms like controls.
  StartClassGroup(&TControl::StaticClass());
  ActivateClassGroup(&TControl::StaticClass());
  GroupDescendentsWith(&TCustomChartElement::StaticClass(), &TControl::StaticClass());
  GroupDescendentsWith(&TGrafFunction::StaticClass(), &TControl::StaticClass());
  GroupDescendentsWith(&TGrafSeriesSource::StaticClass(), &TControl::StaticClass());
  // Replaces the initial value; without extended pens ClampAxisPixel turns a position of 40000
  // into 32767.
  AxisPixelLimit = UseExtendedPens ? 67108863 : 32767;
  RegisterClasses({&TChartAxisTitle::StaticClass(), &TChartAxis::StaticClass(), &TChartDepthAxis::StaticClass(),
                   &TSeriesMarks::StaticClass()});
}

void EngineUnitShutdown() {
  // The zero test comes first so that an unmatched call cannot push the count to -1, after which
  // two start-ups would run in full.
  if (EngineStartCount == 0 || --EngineStartCount > 0) return;
  SeriesSourceClassList().clear();
  UnRegisterClasses({&TChartAxisTitle::StaticClass(), &TChartAxis::StaticClass(), &TChartDepthAxis::StaticClass(),
                     &TSeriesMarks::StaticClass()});
}
