// Reading the numbers a user typed into a window (a box, a spin edit, a grid
// cell, an input box's answer) through the one reading of typed numbers
// (platform/rtl/typednumber.h), with the field named as the window shows it.
// A window reads every number of a page before it stores any: the first
// text refused is named with its field in one message, and the page is
// stored whole or not at all. A box that takes its number as it is typed
// (an editor that changes its object at every key) reads it with
// TypedNumberOf, which raises the refusal named the same way.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/typednumber.h"

class TControl;
class TEdit;
class TSpinEdit;

// Where a typed number stands: a box, or the cell (Col, Row) of a grid.
struct TNumberPlace {
  // The box or grid (borrowed; nil: none), and the cell (-1: not a grid's).
  TControl* Control = nullptr;
  int Col = -1, Row = -1;
};

// Reads the numbers of one page of a window: every refusal is kept, the first
// is shown by Check, and the page is stored only when nothing was refused.
class TTypedNumbers {
public:
  // The text's number as the rule keeps it; 0, and the page refused, when
  // the rule refuses the text. Where the place still shows the program's
  // text for a number (TEdit::ShowNumber, TStringGrid::SetCellNumber), it
  // is that number, not the shorter text's. Field names the field in the message (a
  // label's caption will do: its colon and '&' marks are left out).
  double Read(const std::string& Text, const std::string& Field, TNumberPlace Place, const TNumberRule& Rule);
  float Real(const std::string& Text, const std::string& Field, TNumberPlace Place = {},
             const TNumberRule& Rule = TNumberRule::Single()) {
    return static_cast<float>(Read(Text, Field, Place, Rule));
  }
  // Read as a whole number within the rule (32-bit by default).
  int Int(const std::string& Text, const std::string& Field, TNumberPlace Place = {},
          const TNumberRule& Rule = TNumberRule::Integer()) {
    return static_cast<int>(Read(Text, Field, Place, Rule));
  }
  // A box's text, the field named by the box's label (FieldOf) or as given.
  float Real(TEdit* Box, const std::string& Field, const TNumberRule& Rule = TNumberRule::Single());
  float Real(TEdit* Box, const TNumberRule& Rule = TNumberRule::Single());
  double Double(TEdit* Box, const std::string& Field, const TNumberRule& Rule = TNumberRule::Double());
  double Double(TEdit* Box, const TNumberRule& Rule = TNumberRule::Double());
  int Int(TEdit* Box, const std::string& Field, const TNumberRule& Rule = TNumberRule::Integer());
  int Int(TEdit* Box, const TNumberRule& Rule = TNumberRule::Integer());
  // A spin edit's text as typed, within its limits.
  int Int(TSpinEdit* Box, const std::string& Field);
  int Int(TSpinEdit* Box);
  // A date and time, a date or a time of day, typed as the user's desktop
  // writes them; 0, and the page refused naming the field, when it is none.
  double DateTime(const std::string& Text, const std::string& Field, TNumberPlace Place);

  // Refuses the page for what its numbers say together (a start beyond its
  // stop, a value the refinement engine would refuse), with the message given.
  void Refuse(const std::string& Message, TNumberPlace Place = {});

  // Nothing refused so far.
  bool Ok() const { return FMessage.empty(); }
  // The message of the first refusal; empty when none.
  const std::string& Message() const { return FMessage; }
  // Shows the message of the first refusal and takes the focus to its box
  // or cell; true when nothing was refused.
  bool Check() const;

  // Every number read, with its place and what the reading made of it: the
  // windows' number entries as they read them (for the tests of every entry).
  struct TRead {
    // Where, the field's name, the text read, and what the reading made of it.
    TNumberPlace Place;
    std::string Field, Text;
    TTypedNumber Result;
  };
  // Told of every reading while set (tests); empty by default.
  static std::function<void(const TRead&)> Observer;

private:
  std::string FMessage;
  TNumberPlace FPlace;
};

// The number typed into a box that is read at every change: raises
// EConvertError with the message that names the field (the box's label) and
// quotes the text when the rule refuses it.
double TypedNumberOf(TEdit* Box, const TNumberRule& Rule = TNumberRule::Double());
// The same for a box no label names alone, with its field's name.
double TypedNumberOf(TEdit* Box, const std::string& Field, const TNumberRule& Rule = TNumberRule::Double());
// The number typed into such a box, or Else while its text does not read
// (half typed, or no number): the box leaves its object alone until a
// number stands there.
double TypedNumberOr(TEdit* Box, double Else, const TNumberRule& Rule = TNumberRule::Double());

// Whose a text read at a place is: the program's, when it is a box's text as
// the program last set it (the box shows its own number) or the text of a
// grid cell the user did not type (TStringGrid::CellTyped), else the user's.
TNumberText WhoseText(const TControl* Place, const std::string& Text);
TNumberText WhoseText(const TNumberPlace& Place, const std::string& Text);
// A box's number as the one reading reads its text (the box's own, or typed).
TTypedNumber BoxNumber(const TEdit* Box, const TNumberRule& Rule = TNumberRule::Double());

// A control's caption as a field name: without the colon and the '&' marks.
std::string FieldName(const std::string& Caption);
// The name of the field a box is, as its window shows it: the caption of the
// label that names it (whose FocusControl it is), else of the label just left
// of it on its line, else just above it; empty when it has none.
std::string FieldOf(const TControl* Box);
// The limits of a spin edit as a rule for the number typed into it.
TNumberRule SpinRule(const TSpinEdit* Box);
