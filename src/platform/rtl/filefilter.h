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

#include <compare>
#include <string>
#include <utility>

// An entry of a filter, counted from 1 as the dialogs count them ("Text
// files" is entry 1 above). A 0-based row (a box's ItemIndex, a position in
// a list of formats) is one only through OfRow, a count from 1 only through
// OfNumber; a literal is an entry.
class TFilterEntry {
public:
  consteval TFilterEntry(int Number) : FNumber(Literal(Number)) {}
  static constexpr TFilterEntry OfRow(int Row) { return TFilterEntry(Row + 1, 0); }
  static constexpr TFilterEntry OfNumber(int Number) { return TFilterEntry(Number, 0); }
  // 1 for the first entry; an entry past the filter's names none.
  constexpr int Number() const { return FNumber; }
  constexpr int Row() const { return FNumber - 1; }
  friend constexpr bool operator==(TFilterEntry, TFilterEntry) = default;
  friend constexpr auto operator<=>(TFilterEntry, TFilterEntry) = default;

private:
  constexpr TFilterEntry(int Number, int) : FNumber(Number) {}
  static consteval int Literal(int Number) {
    if (Number < 1) throw "a filter's entries count from 1";
    return Number;
  }
  int FNumber;
};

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
