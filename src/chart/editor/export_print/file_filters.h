// The file dialogs' filters of the library's own files and export formats,
// made from its texts (a translation reaches the dialogs): the library's one
// maker of filters, a friend of the filter type.
#pragma once

#include <string>

#include "platform/rtl/filefilter.h"

// Every filter is made here, so that no caller builds one from text of its own.
class TGrafFileFilters {
public:
  // The chart files: "GrafChart files (*.grf)|*.grf".
  static TFileFilter Native();
  // The chart files under the save-chart dialog's name.
  static TFileFilter SavedChart();
  // The data export's formats in the export dialog's order: the delimited
  // texts (space, tab, comma, colon, custom), then XML, HTML and Excel.
  static TFileFilter Data();
  // The picture export formats' entries.
  static TFileFilter Bitmaps();
  static TFileFilter Metafiles();
  // The picture formats whose graphic is of the class, without the "All"
  // entry: the formats a graphic of that class is saved as.
  static TFileFilter PicturesOfClass(const std::string& ClassName);
};
