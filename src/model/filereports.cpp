// The one place the model's readers and writers show what they have to say.
#include "model/filereports.h"

#include "platform/dialogs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"

std::string FileReportText(const std::string& FileName, const std::string& Text) {
  const std::string name = ExtractFileName(FileName);
  if (name.empty() || Text.find(name) != std::string::npos) return Text;
  return name + ": " + Text;
}

void ReportFile(const std::string& FileName, const std::string& Text) { ShowMessage(FileReportText(FileName, Text)); }

void ReportModel(const std::string& Text) { ShowMessage(Text); }

std::string FailureReason(const std::exception& e) {
  // The library's own errors say where and what; a run-time library's text
  // ("vector::_M_range_check ...") would tell the user nothing.
  if (!dynamic_cast<const Exception*>(&e)) return {};
  std::string why = e.what();
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  return why;
}

std::string WithReason(const std::string& Text, const std::exception& e) {
  const std::string why = FailureReason(e);
  return why.empty() ? Text : Text + ": " + why;
}
