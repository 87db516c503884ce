// The phases window's atom grid columns: one table of the columns (header,
// width, the atom value shown or varied) that the grid, its spreadsheet
// read, the phase database commands and the tests read.
#pragma once

#include <optional>

#include "model/rietclass.h"
#include "platform/rtl/enumtable.h"

// A column of the atom grid: the row number, the site multiplicity, the
// label and type, then each atom value (apX .. apB23) followed by its vary box.
enum class TAtomColumn : int {
  Number,
  Mult,
  Name,
  Type,
  X,
  XVary,
  Y,
  YVary,
  Z,
  ZVary,
  B,
  BVary,
  N,
  NVary,
  B11,
  B11Vary,
  B22,
  B22Vary,
  B33,
  B33Vary,
  B12,
  B12Vary,
  B13,
  B13Vary,
  B23,
  B23Vary
};
// Columns of the atom grid.
constexpr int AtomColumnCount = EnumCount<TAtomColumn>;

// One column of the atom grid.
struct TAtomColumnInfo {
  // The column, its header text and its width in pixels.
  TAtomColumn Column;
  const char* Header;
  int Width;
  std::optional<TAtomParam> Value;  // the atom value shown, or whose vary box this is
  bool Vary;                        // a vary box
};

// In grid order: AtomColumns[c].Column is column c.
inline constexpr TAtomColumnInfo AtomColumns[] = {
    {TAtomColumn::Number, "#", 40, std::nullopt, false},
    {TAtomColumn::Mult, "Mult", 30, std::nullopt, false},
    {TAtomColumn::Name, "Name", 50, std::nullopt, false},
    {TAtomColumn::Type, "Type", 60, std::nullopt, false},
    {TAtomColumn::X, "x", 60, apX, false},
    {TAtomColumn::XVary, "", 20, apX, true},
    {TAtomColumn::Y, "y", 60, apY, false},
    {TAtomColumn::YVary, "", 20, apY, true},
    {TAtomColumn::Z, "z", 60, apZ, false},
    {TAtomColumn::ZVary, "", 20, apZ, true},
    {TAtomColumn::B, "B", 60, apB, false},
    {TAtomColumn::BVary, "", 20, apB, true},
    {TAtomColumn::N, "n", 60, apN, false},
    {TAtomColumn::NVary, "", 20, apN, true},
    {TAtomColumn::B11, "B11", 60, apB11, false},
    {TAtomColumn::B11Vary, "", 20, apB11, true},
    {TAtomColumn::B22, "B22", 60, apB22, false},
    {TAtomColumn::B22Vary, "", 20, apB22, true},
    {TAtomColumn::B33, "B33", 60, apB33, false},
    {TAtomColumn::B33Vary, "", 20, apB33, true},
    {TAtomColumn::B12, "B12", 60, apB12, false},
    {TAtomColumn::B12Vary, "", 20, apB12, true},
    {TAtomColumn::B13, "B13", 60, apB13, false},
    {TAtomColumn::B13Vary, "", 20, apB13, true},
    {TAtomColumn::B23, "B23", 60, apB23, false},
    {TAtomColumn::B23Vary, "", 20, apB23, true},
};

// The grid's column number of a column, and back (nullopt outside the grid).
constexpr int ColumnIndex(TAtomColumn c) { return static_cast<int>(c); }
constexpr std::optional<TAtomColumn> ColumnAt(int index) {
  if (index < 0 || index >= AtomColumnCount) return std::nullopt;
  return AtomColumns[index].Column;
}
// The row of column c.
constexpr const TAtomColumnInfo& ColumnInfo(TAtomColumn c) { return AtomColumns[ColumnIndex(c)]; }
// The columns before the label (# and Mult) stay in view as fixed columns.
constexpr int AtomFixedColumns = ColumnIndex(TAtomColumn::Name);

// The column showing atom value t, and the column of its vary box.
constexpr TAtomColumn ValueColumn(TAtomParam t) {
  for (const TAtomColumnInfo& c : AtomColumns)
    if (c.Value == t && !c.Vary) return c.Column;
  return TAtomColumn::Number;
}
// The column of t's vary box; Number when t has none.
constexpr TAtomColumn VaryColumn(TAtomParam t) {
  for (const TAtomColumnInfo& c : AtomColumns)
    if (c.Value == t && c.Vary) return c.Column;
  return TAtomColumn::Number;
}
// Whether a column shows an atom value (not its vary box).
constexpr bool IsValueColumn(TAtomColumn c) { return ColumnInfo(c).Value && !ColumnInfo(c).Vary; }

static_assert(FollowsEnum<TAtomColumn>(AtomColumns, &TAtomColumnInfo::Column), "a row for each column, in grid order");
static_assert(
    [] {
      for (const auto t : ParamTypes(apX, apB23))
        if (ColumnIndex(VaryColumn(t)) != ColumnIndex(ValueColumn(t)) + 1) return false;
      return true;
    }(),
    "each vary box beside its value");
