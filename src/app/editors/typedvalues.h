// What a user changed in a model window and has not confirmed, told from
// what the window shows of the model: each value by the object it names
// (a box or list of the page, a grid cell by its row's object and column),
// each grid's rows in the order the user left them. A page refilled from
// another model (the refined one of a run) gets these back, so that the
// user's changes, and only they, go over that model.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TControl;
class TWinControl;
class TPlusStringGrid;

// The values a window shows (see above), to compare with a refill and put back.
class TTypedValues {
public:
  // How a grid tells its rows apart. Key gives each row a key that stays
  // with the object the row shows while rows move, are added or removed (an
  // atom's number in the model the page was filled from, or a mark of a row
  // added since); Arrange lays the grid out as the rows of the keys given,
  // in their order, a key it lacks getting an empty row of its own. A grid
  // without these tells rows by their place, and Arrange sets its row count.
  struct TRowKeys {
    // The key of a row, and the grid laid out as the rows of keys.
    std::function<int(int Row)> Key;
    std::function<void(const std::vector<int>& Keys)> Arrange;
  };
  using TGridKeys = std::map<const TPlusStringGrid*, TRowKeys>;

  // The window's boxes, lists, check boxes and grid cells as they are now.
  static TTypedValues Of(TWinControl* Window, const TGridKeys& Keys = {});
  // What differs in this from Shown (the same window refilled from its model).
  TTypedValues Besides(const TTypedValues& Shown) const;
  // Puts the values back: each grid's rows first, then every value into the
  // control, or the cell of the row of its key, it came from.
  void Apply() const;
  bool Empty() const;
  // Whether a value of the control (a box, or any cell of a grid) is among these.
  bool Holds(const TControl* Control) const;

private:
  // One value as the window showed it.
  struct TValue {
    // The control (borrowed) and, in a grid, the cell.
    TControl* Control = nullptr;
    int Col = -1, Row = -1;  // a grid cell: Row is the row's key
    // Its text, list index and check state, as the control has them.
    std::string Text;
    int Index = 0;
    bool Checked = false;
    bool Typed = false;  // the text is the user's (typed, pasted, dropped), not the program's
    // The number the program showed with the text (a preset's, a copy's),
    // put back with it.
    std::optional<double> Number;
    // The same value, whoever wrote it (two numbers shown alike that differ
    // are two values).
    bool operator==(const TValue& o) const {
      return SamePlace(o) && Text == o.Text && Index == o.Index && Checked == o.Checked &&
             (!Number || !o.Number || *Number == *o.Number);
    }
    // The same control and cell.
    bool SamePlace(const TValue& o) const { return Control == o.Control && Col == o.Col && Row == o.Row; }
  };
  // One grid's rows as the user left them.
  struct TGridRows {
    // The grid (borrowed) and how it keys its rows.
    TPlusStringGrid* Grid = nullptr;
    TRowKeys Keys;
    std::vector<int> Rows;  // the keys of the rows, in order
    bool Changed = true;    // other rows, or in another order, than the model's
  };
  void Collect(TWinControl* Parent, const TGridKeys& Keys);
  static int KeyOf(const TGridRows& g, int Row);
  static int RowOf(const TGridRows& g, int Key);
  std::vector<TValue> FValues;
  std::vector<TGridRows> FRows;
};
