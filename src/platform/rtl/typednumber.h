// The one reading of a number a user typed: into an edit box, a grid cell,
// a spin edit or an input box. The whole text is read (blanks around it
// aside): a sign, digits with a decimal separator, and an exponent. The
// desktop's decimal separator is one, and the point always is (numbers
// copied from files, and habit). It gives exactly that number, as the field
// keeps it, or says why it refuses the text; it never takes a part of the
// text, and never depends on the process locale. A text that reads two ways
// to the desktop's user is refused, never taken as either: "1,000" where the
// separator is the point (the comma groups thousands there: a thousand, or
// one), "1.000" where it is the comma; a point that cannot group thousands
// ("1.5", "0.25", "1.2345") is the decimal separator on every desktop. The
// fixed columns of the input files are read by the column readers of
// brkapart.h, never by this.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

// What the file a field is saved to keeps of its number: the text the file
// writes for a value (empty when it cannot write it there). A number typed
// for the field is refused when that text reads back as another number,
// unless it is the field's Current number as a window shows it (Current at
// the typed text's own decimals): a value the user left stands as it is.
struct TKeptNumber {
  // The text the file writes for a value; empty when it cannot write it there.
  std::function<std::string(double)> Text;
  std::string File;  // "the input file"
  // The number the field holds now (NaN: none).
  double Current = std::numeric_limits<double>::quiet_NaN();
};

// What a field keeps and which values it takes. A limit left infinite is no
// limit; MinExcluded makes Min itself refused ("above 0").
struct TNumberRule {
  // The kinds of number a field keeps.
  enum TKind { nkSingle, nkDouble, nkInteger };
  // What the field keeps: a single, a double, a 32-bit integer.
  TKind Kind = nkSingle;
  // Least and greatest value taken (infinite: none).
  double Min = -std::numeric_limits<double>::infinity();
  double Max = std::numeric_limits<double>::infinity();
  // Refuses Min itself.
  bool MinExcluded = false;
  // The file the field is saved to, when it keeps fewer digits than may be typed.
  std::shared_ptr<const TKeptNumber> Kept;

  // A single-precision number (the default), or a double.
  static TNumberRule Single() { return {}; }
  static TNumberRule Double() {
    TNumberRule r;
    r.Kind = nkDouble;
    return r;
  }
  // A whole number within the 32-bit range, or within Lo .. Hi.
  static TNumberRule Integer(double Lo = std::numeric_limits<int>::min(), double Hi = std::numeric_limits<int>::max()) {
    TNumberRule r;
    r.Kind = nkInteger;
    r.Min = Lo;
    r.Max = Hi;
    return r;
  }
  // Limits: Min or above, above Min, Max or below, and between both (inclusive).
  TNumberRule& AtLeast(double v) { return Min = v, MinExcluded = false, *this; }
  TNumberRule& Above(double v) { return Min = v, MinExcluded = true, *this; }
  TNumberRule& AtMost(double v) { return Max = v, *this; }
  TNumberRule& Within(double lo, double hi) { return Min = lo, MinExcluded = false, Max = hi, *this; }
  // Refuses what k's file would keep as another number (nothing when k has no Text).
  TNumberRule& KeptAs(TKeptNumber k) {
    if (k.Text) Kept = std::make_shared<const TKeptNumber>(std::move(k));
    return *this;
  }
};

// What ReadTypedNumber made of a text.
struct TTypedNumber {
  // Whether the text was taken.
  bool Ok = false;
  // The number, as the field keeps it (a single's value for nkSingle).
  double Value = 0;
  // Why the text was refused, said of it: "is not a number", "is too large
  // (the largest number this field keeps is 3.402823E+38)", "must be above 0" ...
  std::string Refusal;
  bool Empty = false;  // nothing but blanks was typed
};

// The number a window shows with a shorter text, as a field reads it back
// when the user left the text (TEdit::ShowNumber): a single stands for the
// shortest decimal that is it (3.8, not the double nearest the single), so
// that a single field reads it back bit for bit and a double one as the
// number its user sees.
struct TShownNumber {
  // A double, as it stands.
  TShownNumber(double v) : Value(v) {}
  // A single: the shortest decimal that is v.
  TShownNumber(float v);
  // An integer, exactly.
  TShownNumber(int v) : Value(v) {}
  // The number as the field reads it back.
  double Value;
};

// Whose the text is: typed by the user, or shown by the program (its own
// number, written with the point and never grouped, or a copy it made of a
// text typed elsewhere, read there). Only a typed text can read two ways to
// its user; a shown one is read with the same separators, never refused as
// grouped by thousands.
enum class TNumberText { Typed, Shown };

// Reads Text by Rule: Ok with the Value, or Refusal; Empty when only blanks were typed.
TTypedNumber ReadTypedNumber(std::string_view Text, const TNumberRule& Rule = {},
                             TNumberText Whose = TNumberText::Typed);

// A number the program wrote (the point, never grouped) as the desktop's user
// writes it: its point the desktop's decimal separator, so that what a box or
// a cell shows reads one way to its user and types back as the same number.
// The blanks around it stay; a text that is not one number is left as it is.
std::string DesktopNumberText(std::string_view Text);
// Every number of a line of text for the desktop's user (a status line:
// "Rwp = 11.4"), each word that is one number, as DesktopNumberText writes it.
std::string DesktopNumbersIn(std::string_view Text);
// The other way: a number a box or a cell shows, as the program writes its
// numbers for others (files, the clipboard): with the point.
std::string ProgramNumberText(std::string_view Text);
// The program's text of a number for the clipboard, which the user may paste
// on any desktop: the point, and where a point is followed by three digits
// (a thousand to the user of a comma desktop) a fourth, a 0, that groups none.
std::string CopiedNumberText(std::string_view Text);

// The decimal separator of the user's desktop: ',' where the numbers of the
// environment's locale (LC_ALL, LC_NUMERIC, LANG) have a comma, else '.'.
// SetDesktopDecimalSeparator fixes the answer (tests); 0 asks the locale again.
char DesktopDecimalSeparator();
void SetDesktopDecimalSeparator(char Separator);

// The message that refuses a typed number: the text (quoted, cut as every
// message cuts what a user typed) and the field it was typed into.
std::string RefusedNumberMessage(const std::string& Text, const std::string& Field, const TTypedNumber& Read);
