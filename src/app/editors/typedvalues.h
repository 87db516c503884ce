// The values a user typed into a model window, told from what the window
// shows of the model: what a page refilled from another model (the refined
// one of a run) gets back, so that only the typed values replace the model's.
#pragma once

#include <string>
#include <vector>

class TControl;
class TWinControl;

class TTypedValues {
public:
  // The window's boxes, lists, check boxes and grid cells as they are now.
  static TTypedValues Of(TWinControl* Window);
  // What differs in this from Shown (the same window refilled from its model).
  TTypedValues Besides(const TTypedValues& Shown) const;
  // Puts the values back into their controls.
  void Apply() const;
  bool Empty() const { return FValues.empty(); }

private:
  struct TValue {
    TControl* Control = nullptr;
    int Col = -1, Row = -1;  // a grid cell
    std::string Text;
    int Index = 0;
    bool Checked = false;
    bool operator==(const TValue&) const = default;
    bool SamePlace(const TValue& o) const { return Control == o.Control && Col == o.Col && Row == o.Row; }
  };
  void Collect(TWinControl* Parent);
  std::vector<TValue> FValues;
};
