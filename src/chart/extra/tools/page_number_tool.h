// An annotation showing the chart's current page and page count.
#pragma once

#include <string>

#include "chart/core/page_number_class.h"
#include "chart/series/tools.h"

class TPageNumTool : public TAnnotationTool {
  ZV_CLASS(TPageNumTool)
public:
  static constexpr const char* DefaultFormat = "Page %d of %d";

  explicit TPageNumTool(TComponent* AOwner = nullptr);
  std::string ToolTypeName() const override;
  std::string GetText() const override;

  const std::string& Format() const { return Text(); }
  void SetFormat(const std::string& Value) { SetText(Value); }
};

// Format with Page and Count as its two integer arguments ("%d", "%2d",
// "%1:d" ...). A format the platform's Format refuses (a "%s" or "%n" read
// from a chart file, a third "%d") keeps its text: only the first two "%d"
// become the numbers and "%%" a single "%".
std::string FormatPageNumber(const std::string& Format, int Page, int Count);
