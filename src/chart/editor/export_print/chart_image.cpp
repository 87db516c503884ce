// The chart image that makes chart files open as pictures, and the save-chart dialog.
#include "chart/editor/export_print/chart_image.h"

#include "chart/core/texts.h"
#include "chart/editor/common/chart_file.h"
#include "chart/editor/export_print/export_formats.h"
#include "chart/editor/export_print/file_filters.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/dialogs/commondialogs.h"

// ---- TChartImage ------------------------------------------------------------------------

TChartImage::~TChartImage() {
  // A chart given through SetChart is left to whoever made it. FOwnsChart starts true beside a
  // null FChart, so an image that never made a chart deletes nothing here.
  if (FOwnsChart) delete FChart;
}

TChart* TChartImage::Chart() const {
  // Width and Height come through here too, so merely asking an untouched image for its size makes
  // a chart, and Empty is false from then on.
  if (!FChart) {
    FChart = new TChart(nullptr);
    FChart->SetBufferedDisplay(false);
    FOwnsChart = true;
  }
  return FChart;
}

void TChartImage::SetChart(TChart* Value) {
  // Giving back the chart already held must stop here: if the image owns it, the next line would
  // delete it and then keep the dead pointer.
  if (Value == FChart) return;
  if (FOwnsChart) delete FChart;
  FChart = Value;
  FOwnsChart = false;
  Changed();
}

void TChartImage::SetTransparent(bool) { Chart()->SetColor(clNone); }

void TChartImage::Assign(const TGraphic* source) {
  if (auto* image = dynamic_cast<const TChartImage*>(source)) {
    if (image->FChart) Chart()->Assign(image->FChart);
    return;
  }
  AssignError(source);
}

void TChartImage::Draw(TCanvas* canvas, const TRect& rect) {
  canvas->Brush()->SetColor(clWhite);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
  Chart()->DrawOnCanvas(canvas, rect);
}

void TChartImage::LoadFromStream(TStream& stream) {
  TChart* chart = Chart();
  ReadChartStreamWithData(chart, stream);
  // Set again after reading, because the stream can bring in a stored setting that differs from
  // the one Chart made.
  chart->SetBufferedDisplay(false);
  Changed();
}

// The two flags ask for the series data and for the binary form rather than the text one.
void TChartImage::SaveToStream(TStream& stream) const { WriteChartStream(Chart(), stream, true, false); }

void TChartImage::SaveToFile(const std::string& fileName) const { WriteChartFile(Chart(), fileName, true, false); }

// ---- The save-chart dialog --------------------------------------------------------------

void SaveChartDialog(TCustomChart* Chart, std::string& FileName) {
  FileName.clear();
  if (!Chart) return;
  TSaveDialog dialog(nullptr);
  dialog.Filter = TGrafFileFilters::SavedChart();
  dialog.Options = {ofHideReadOnly};
  TStringList formats(true);  // owns the format objects
  // The picture entries are added behind the chart file's own entry set above, which is why entry
  // 1 means the chart file below.
  FillPictureFormats(&dialog, Chart, &formats);
  if (!dialog.Execute()) return;
  if (dialog.FilterIndex == 1) {
    SaveTellingChangedTexts([&] { WriteChartFile(Chart, dialog.FileName, true, false); });
  } else {
    for (int i = 0; i < formats.Count(); ++i) {
      auto* format = static_cast<TGrafExportFormat*>(formats.Objects(i));
      // The format is asked whether the chosen entry is one of its own, so its place in the list
      // need not match the filter number.
      if (format->OwnsFilterIndex(dialog.FilterIndex)) {
        SavePictureFile(format, dialog.FileName);
        break;
      }
    }
  }
  FileName = dialog.FileName;
}

// ---- Start-up -------------------------------------------------------------------------------

namespace {
// The chart is the image's published property; the image itself streams as
// the graphic's "Data" like any picture.
void DescribeChartImage() {
  static const bool described = [] {
    TBitmap graphic;
    RegisterForeignClass<TChartImage>("TChartImage", GetClassInfo(&graphic), [](TClassInfo& c) {
      c.Object<TChartImage, TChart>("Chart", &TChartImage::Chart, &TChartImage::SetChart);
    });
    return true;
  }();
  (void)described;
}
}  // namespace

namespace {
// The extension the format went in under: the texts may be gone (or
// changed) when it is taken out again.
std::string RegisteredChartExtension;
}  // namespace

void RegisterChartImageClasses() {
  DescribeChartImage();
  RegisteredChartExtension = NativeExtension;
  TPicture::RegisterFileFormat(RegisteredChartExtension, "GrafChart", [] { return std::make_unique<TChartImage>(); });
}

void UnregisterChartImageClasses() {
  // An empty extension means nothing is registered, so a second call, or one without a
  // registration before it, does nothing.
  if (!RegisteredChartExtension.empty()) TPicture::UnregisterFileFormat(RegisteredChartExtension);
  RegisteredChartExtension.clear();
}
