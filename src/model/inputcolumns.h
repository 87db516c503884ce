// What the engine input file keeps of each number it takes from a field of
// the model: its writer goes through the model as it would write it, without
// writing or changing anything, and tells for each field the text its column
// gives any value. A window reads a number typed for a field with that
// column (TNumberRule::KeptAs), so that a digit the file would drop is
// refused where it was typed, not lost at the next save.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "model/geometry.h"
#include "platform/rtl/typednumber.h"

class TRietveld;

// The columns of one model's input file, as described above.
class TInputFileColumns {
public:
  // Each field's column: the text the file would give a value there (empty
  // when the value does not fit), by the field's address, or by a list's
  // address and the column of its pairs (0 x, 1 y).
  using TColumns = std::map<std::pair<const void*, int>, std::function<std::string(double)>>;

  // The columns as the file of the model now would write them (a histogram's
  // kind, profile and sync mode decide some).
  explicit TInputFileColumns(TRietveld& Model);

  // What the file keeps of the number of a field, for the reading of a number
  // typed for it; nothing to check when the file takes no number from it.
  TKeptNumber Of(const float& Field) const { return Kept(&Field, -1, Field); }
  TKeptNumber Of(const double& Field) const { return Kept(&Field, -1, Field); }
  TKeptNumber Of(const THistogramX& Field) const { return Kept(&Field, -1, Field.Value()); }
  // The same for a pair of a list; Current is the pair's value as the model
  // holds it, NaN for a pair the model does not have yet.
  TKeptNumber OfList(const void* List, int Column, double Current) const { return Kept(List, Column, Current); }

private:
  TKeptNumber Kept(const void* Field, int Column, double Current) const;
  TColumns FColumns;
};
