// Observed data files: where a model's data file is looked for, and small
// file tests. The readers themselves are members of TData (plotdata.h) and
// live in datafiles.cpp; the kinds of file are the table of filekinds.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/filekinds.h"
#include "model/modelnumbers.h"
#include "model/plotdata.h"

// The name is non-empty and names a file that can be opened for reading.
bool FileReadable(const std::string& fileName);

class TRietveld;
// The names a refinement run given this data name (a path with or without
// extension) looks for as the data file of histogram h, in order: the name
// itself for histogram 1 when it is a data file, then the name with each
// extension of the model's data format (.dat, .gs or .gsas, .xy, .cpi), in
// lower then upper case; histogram h > 1 of several measured ones has "_"
// and its number added to the name. None for an empty data name.
std::vector<std::string> DataFileNames(const TRietveld& model, const std::string& dataName, THistogramNo h);
// The first of those names that is a file; empty when none is.
std::string FindDataFile(const TRietveld& model, const std::string& dataName, THistogramNo h);
// The observed data file that belongs to an input file: its name with the
// extension for the data format (".GS" 3, ".XY" 4 and 5, ".CPI" 6, ".DAT"
// otherwise) when such a file exists, else empty text.
std::string DataFileForInput(const std::string& inputFile, int format);
bool ByteToBool(uint8_t b);
// The 4-character atom symbol form (see ToSymbol4): trimmed, cut or padded
// to 4 columns, upper case.
std::string ToAtomSymbol4(const std::string& text);
