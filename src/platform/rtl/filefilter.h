// A file dialog's filter: "Name (*.a;*.b)|*.a;*.b|Other (*.c)|*.c".
//
// Only the tables that know the files make one, so a pattern written by hand
// beside a dialog does not compile: the text constructor is private and each
// table is a friend, named here by declaration alone so that this layer
// includes none of theirs. The tables: the drawing layer's picture formats
// (TPicture), the model's file kinds (TFileKindFilters, src/model/filekinds.cpp),
// the chart library's own files and export formats (TGrafFileFilters,
// src/chart/editor/export_print/file_filters.h), and a macro's filter
// argument, which is the user's own text (TMacroArgumentFilter,
// src/app/text/macrofunctions.cpp). A filter also says what a save gives a
// name typed without an extension where the entry chosen names no kind (any
// file): its maker's choice, else the filter's first kind's.
#pragma once

#include <string>
#include <utility>

class TFileFilter {
public:
  // No filter: the dialog lists every file.
  TFileFilter() = default;
  const std::string& Text() const { return FText; }
  bool Empty() const { return FText.empty(); }
  // The extension (without the dot) a save gives a name typed without one
  // where the entry chosen names none; empty: the filter's first kind's.
  const std::string& AnyFileExtension() const { return FAnyFileExtension; }
  // One filter's entries, then the other's.
  friend TFileFilter operator|(TFileFilter first, const TFileFilter& then) {
    first |= then;
    return first;
  }
  TFileFilter& operator|=(const TFileFilter& then) {
    if (!FText.empty() && !then.FText.empty()) FText += '|';
    FText += then.FText;
    if (FAnyFileExtension.empty()) FAnyFileExtension = then.FAnyFileExtension;
    return *this;
  }

private:
  explicit TFileFilter(std::string text, std::string anyFileExtension = std::string())
      : FText(std::move(text)), FAnyFileExtension(std::move(anyFileExtension)) {}
  std::string FText;
  std::string FAnyFileExtension;

  friend class TPicture;
  friend class TFileKindFilters;
  friend class TGrafFileFilters;
  friend class TMacroArgumentFilter;
};
