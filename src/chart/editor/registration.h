// The start-up registrations of the chart editor library, made from one
// explicit table (never from static initialisation): the series library's
// types, which chart files and galleries need by name, then each editor
// unit's form classes (found by name, without regard to case, through the
// class registry) and its other registrations. Where one unit's registrations
// must follow another's, its row names that unit in After (the metafile
// export format's row before the bitmap one's, which keeps the picture
// formats in that order in the export dialog); the compiler refuses a table
// whose rows break what they name.
//
// The program's main block and the tests call RegisterChartEditorUnits once;
// a second call does nothing. UnregisterChartEditorUnits undoes, in reverse
// order, what the units undo at shutdown.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A row of the table: the unit's name, its registration and its undoing.
struct TEditorUnit {
  // Name is the unit's own name, as After names it.
  const char* Name;
  void (*Register)();
  void (*Unregister)();         // nil: stays registered for the whole run
  const char* After = nullptr;  // the unit registered first, when the order shows; nil: any place
};

// Runs every row's Register once, in order; the second runs Unregister in reverse order.
void RegisterChartEditorUnits();
void UnregisterChartEditorUnits();

// A unit of the series library, the first row of the editor's table: its
// types' start-up and their removal at exit (nil: kept for the whole run).
struct TSeriesLibraryUnit {
  // The unit's name, its types' start-up and their removal.
  const char* Name;
  void (*Register)();
  void (*Unregister)();
};
// The series library's units in registration order.
std::span<const TSeriesLibraryUnit> SeriesLibraryUnits();

// The rows in registration order.
std::span<const TEditorUnit> ChartEditorUnits();
// The units' names in registration order (for tests and diagnostics).
std::vector<std::string> ChartEditorUnitNames();

// The first row that repeats an earlier name or names in After a unit that
// is not above it (itself, a later one, none); -1 when every row keeps its
// place.
constexpr int FirstUnitOutOfOrder(std::span<const TEditorUnit> units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    bool after = units[i].After == nullptr;
    for (std::size_t j = 0; j < i; ++j) {
      if (std::string_view(units[j].Name) == units[i].Name) return static_cast<int>(i);
      if (units[i].After && std::string_view(units[j].Name) == units[i].After) after = true;
    }
    if (!after) return static_cast<int>(i);
  }
  return -1;
}
