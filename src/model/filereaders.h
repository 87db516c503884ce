// Every reader of a file that the program opens into a model, a pattern or
// a phase, one entry each: what the tests walk with damaged files to see
// that each refusal names the file and says why (every message goes through
// ReportFile, filereports.h). The file_reports check fails when a reader
// declared in this library is missing here.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One reader of the list.
struct TModelFileReader {
  std::string Name;       // what the file is: "engine input file"
  std::string Extension;  // the extension such files have: ".inp"
  // Reads the file into a model, record or phase of its own, as the program
  // does; true when it was read.
  std::function<bool(const std::string& FileName)> Read;
};

// Every reader, in no particular order.
const std::vector<TModelFileReader>& ModelFileReaders();
