// What the readers and writers of this library tell the user. Every message
// about a file goes through ReportFile, which names the file in it (its name
// in front, unless the text names it already), so that a refusal never
// leaves the user guessing which of the files it meant; notes about the
// model alone go through ReportModel. Nothing else in this library shows a
// message (the file_reports check holds it to that).
#pragma once

#include <exception>
#include <string>

// The text as shown: "name: text", or the text itself when it names the file
// (or no file name is given).
std::string FileReportText(const std::string& FileName, const std::string& Text);
// Shows FileReportText in a message box.
void ReportFile(const std::string& FileName, const std::string& Text);
// Shows a note about the model that concerns no file.
void ReportModel(const std::string& Text);

// Why a read failed, for the end of a message: the failure's own text for
// the errors the readers raise (they say where and what), empty for others.
std::string FailureReason(const std::exception& e);
// The reason appended to a message: ": reason", or nothing.
std::string WithReason(const std::string& Text, const std::exception& e);
