// An annotation showing the chart's current page and page count.
#pragma once

#include <string>

#include "chart/core/page_number_class.h"
#include "chart/series/tools.h"

// An annotation whose text is Format with the chart's page and page count put in.
class TPageNumTool : public TAnnotationTool {
  ZV_CLASS(TPageNumTool)
public:
  // The text a new tool shows.
  static constexpr const char* DefaultFormat = "Page %d of %d";

  explicit TPageNumTool(TComponent* AOwner = nullptr);
  // "Page Number".
  std::string ToolTypeName() const override;
  // Format with the current page and the page count (1 and 1 without a chart).
  std::string GetText() const override;

  // The annotation's text, holding the two numbers' places.
  const std::string& Format() const { return Text(); }
  void SetFormat(const std::string& Value) { SetText(Value); }
};

// Format with Page and Count as its two integer arguments ("%d", "%2d",
// "%1:d" ...). A format the platform's Format refuses (a "%s" or "%n" read
// from a chart file, a third "%d") keeps its text: only the first two "%d"
// become the numbers and "%%" a single "%".
std::string FormatPageNumber(const std::string& Format, int Page, int Count);
