// The library's file dialog filters, from its texts and the picture formats.
#include "chart/editor/export_print/file_filters.h"

#include <memory>
#include <vector>

#include "chart/core/texts.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/strutils.h"

namespace {

// Empty parts are kept, so positions stay dependable: "a||b" gives "a", "" and "b", and an empty
// text gives one empty part.
std::vector<std::string> SplitBars(const std::string& S) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = S.find('|', start);
    parts.push_back(S.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

}  // namespace

TFileFilter TGrafFileFilters::Native() { return TFileFilter(GrafMsgNativeFilter); }

TFileFilter TGrafFileFilters::SavedChart() {
  return TFileFilter(GrafMsgExGrafChartProFiles + " " + NativeFilterFragment());
}

TFileFilter TGrafFileFilters::Data() {
  std::string filter = GrafMsgSpaceDelimitedTextFilesTxtTxt;
  // A single bar is put between the texts, so each must bring its own description and mask. Keep
  // the order in step with the export dialog's list of data formats.
  for (const std::string* f : {&GrafMsgTabDelimitedTextFilesTxtTxt, &GrafMsgCommaDelimitedTextFilesCsvCsv,
                               &GrafMsgColonDelimitedTextFilesTxtTxt, &GrafMsgCustomDelimitedTextFilesTxtTxt,
                               &GrafMsgXMLFilesXmlXml, &GrafMsgHTMLFilesHtmHtm, &GrafMsgMicrosoftExcelFilesXlsXls})
    filter += "|" + *f;
  return TFileFilter(filter);
}

TFileFilter TGrafFileFilters::Bitmaps() { return TFileFilter(GrafMsgBitmapsBmpBmp); }

TFileFilter TGrafFileFilters::Metafiles() { return TFileFilter(GrafMsgEnhancedMetafilesEmfEmfMetafilesWmfWmf); }

TFileFilter TGrafFileFilters::PicturesOfClass(const std::string& ClassName) {
  // The full filter lists "All" first, then one description and mask per
  // format; keep the formats whose graphic is of the class.
  const std::vector<std::string> parts = SplitBars(TPicture::GraphicFilter().Text());
  std::string out;
  // Starting at 2 skips the "All" pair in parts 0 and 1; the test on i + 1 ignores a last
  // description without a mask.
  for (size_t i = 2; i + 1 < parts.size(); i += 2) {
    const std::string& mask = parts[i + 1];
    if (mask.size() < 3 || mask.compare(0, 2, "*.") != 0) continue;
    // A graphic is made just to learn its class and freed at the end of the pass; for "*.bmp" the
    // extension asked for is "bmp".
    std::unique_ptr<TGraphic> g = TPicture::CreateGraphicForExtension(mask.substr(2));
    if (!g || !SameText(g->ClassName(), ClassName)) continue;
    if (!out.empty()) out += "|";
    out += parts[i] + "|" + mask;
  }
  // Without a match the filter is made from an empty text.
  return TFileFilter(out);
}
