// The page-number tool: an annotation showing the current page and the page count.
#include "chart/extra/tools/page_number_tool.h"

#include "chart/core/texts.h"
#include "platform/rtl/format.h"

namespace {

// Stands in when the platform's Format refuses the text: the first two "%d"
// become the numbers, "%%" a single "%", anything else stays as it is.
std::string SubstitutePageNumbers(const std::string& Format, int Page, int Count) {
  std::string out;
  out.reserve(Format.size() + 8);
  int used = 0;
  for (size_t i = 0; i < Format.size(); ++i) {
    if (Format[i] == '%' && i + 1 < Format.size()) {
      const char next = Format[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next == 'd' && used < 2) {
        out += std::to_string(used == 0 ? Page : Count);
        ++used;
        ++i;
        continue;
      }
    }
    out += Format[i];
  }
  return out;
}

// A caption longer than this is a stray width in a stored format, not a page number.
constexpr size_t kLongestCaption = 4096;

}  // namespace

std::string FormatPageNumber(const std::string& Format, int Page, int Count) {
  try {
    std::string text = ::Format(Format, {Page, Count});
    if (text.size() <= kLongestCaption) return text;
  } catch (const EConvertError&) {
    // A format the platform refuses is shown with its numbers put in by hand.
  }
  return SubstitutePageNumbers(Format, Page, Count);
}

ZV_CLASS_IMPL(TPageNumTool, TAnnotationTool)

void TPageNumTool::DeclareProperties(TClassInfo& c) {
  using T = TPageNumTool;
  c.String<T>("Format", &T::Format, &T::SetFormat, std::string(DefaultFormat));
}

TPageNumTool::TPageNumTool(TComponent* AOwner) : TAnnotationTool(AOwner) { FText = DefaultFormat; }

std::string TPageNumTool::ToolTypeName() const { return GrafMsgExPageNumber; }

std::string TPageNumTool::GetText() const {
  const int page = FParentChart ? FParentChart->Page() : 1;
  const int count = FParentChart ? FParentChart->PageCount() : 1;
  return FormatPageNumber(Text(), page, count);
}
