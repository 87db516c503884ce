// The windows' reading of typed numbers: every number through the one reading, the first refusal said, the field
// named by its label.
#include "platform/ui/controls/typednumbers.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/dialogs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/pages.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/grids.h"

std::function<void(const TTypedNumbers::TRead&)> TTypedNumbers::Observer;

TNumberText WhoseText(const TControl* Place, const std::string& Text) {
  return WhoseText(TNumberPlace{const_cast<TControl*>(Place)}, Text);
}

TNumberText WhoseText(const TNumberPlace& Place, const std::string& Text) {
  // A box's text as the program last set it is the program's, and so is a
  // grid cell's text the user did not type.
  if (auto* box = dynamic_cast<const TEdit*>(Place.Control); box && !box->TextTyped() && box->Text() == Text)
    return TNumberText::Shown;
  if (auto* grid = dynamic_cast<const TStringGrid*>(Place.Control);
      grid && Place.Col >= 0 && Place.Row >= 0 && !grid->CellTyped(Place.Col, Place.Row))
    return TNumberText::Shown;
  return TNumberText::Typed;
}

namespace {

// The number the program showed at a place, while the place still shows it
// as the program's with this text.
std::optional<double> ShownNumberAt(const TNumberPlace& Place, const std::string& Text) {
  if (WhoseText(Place, Text) != TNumberText::Shown) return std::nullopt;
  if (auto* box = dynamic_cast<const TEdit*>(Place.Control)) return box->ShownNumber();
  if (auto* grid = dynamic_cast<const TStringGrid*>(Place.Control); grid && Place.Col >= 0 && Place.Row >= 0)
    return grid->CellNumber(Place.Col, Place.Row);
  return std::nullopt;
}

// Every number read at a place: its text, or, while the place still shows
// the program's text for a number, that number with every digit the text
// leaves out, judged by the field's limits. What the field's file keeps of
// it is not asked: the user typed none of its digits.
TTypedNumber ReadAt(const std::string& Text, const TNumberRule& Rule, const TNumberPlace& Place) {
  if (const std::optional<double> shown = ShownNumberAt(Place, Text)) {
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *shown);
    TNumberRule rule = Rule;
    rule.Kept.reset();
    if (error == std::errc())
      return ReadTypedNumber(std::string_view(digits, static_cast<std::size_t>(end - digits)), rule,
                             TNumberText::Shown);
  }
  return ReadTypedNumber(Text, Rule, WhoseText(Place, Text));
}

}  // namespace

TTypedNumber BoxNumber(const TEdit* Box, const TNumberRule& Rule) {
  return ReadAt(Box->Text(), Rule, {const_cast<TEdit*>(Box)});
}

double TTypedNumbers::Read(const std::string& Text, const std::string& Field, TNumberPlace Place,
                           const TNumberRule& Rule) {
  const TTypedNumber read = ReadAt(Text, Rule, Place);
  const std::string field = FieldName(Field);
  if (Observer) Observer({Place, field, Text, read});
  if (read.Ok) return read.Value;
  Refuse(RefusedNumberMessage(Text, field, read), Place);
  return 0;
}

float TTypedNumbers::Real(TEdit* Box, const std::string& Field, const TNumberRule& Rule) {
  return Real(Box->Text(), Field, {Box}, Rule);
}

float TTypedNumbers::Real(TEdit* Box, const TNumberRule& Rule) { return Real(Box, FieldOf(Box), Rule); }

double TTypedNumbers::Double(TEdit* Box, const std::string& Field, const TNumberRule& Rule) {
  return Read(Box->Text(), Field, {Box}, Rule);
}

double TTypedNumbers::Double(TEdit* Box, const TNumberRule& Rule) { return Double(Box, FieldOf(Box), Rule); }

int TTypedNumbers::Int(TEdit* Box, const std::string& Field, const TNumberRule& Rule) {
  return Int(Box->Text(), Field, {Box}, Rule);
}

int TTypedNumbers::Int(TEdit* Box, const TNumberRule& Rule) { return Int(Box, FieldOf(Box), Rule); }

int TTypedNumbers::Int(TSpinEdit* Box, const std::string& Field) {
  return Int(Box->Text(), Field, {Box}, SpinRule(Box));
}

int TTypedNumbers::Int(TSpinEdit* Box) { return Int(Box, FieldOf(Box)); }

double TTypedNumbers::DateTime(const std::string& Text, const std::string& Field, TNumberPlace Place) {
  const std::string field = FieldName(Field), text = Trim(Text);
  TTypedNumber read;
  TDateTime value = 0;
  read.Ok = !text.empty() && TryStrToDateTime(text, value);
  read.Empty = text.empty();
  read.Value = read.Ok ? value : 0;
  if (!read.Ok) {
    // The form it takes, shown as this desktop writes it: the last day of a
    // year, whose day cannot be taken for a month.
    const TDateTime time = EncodeTime(14, 30, 0, 0);
    read.Refusal =
        "is not a date or a time, such as " + DateTimeToStr(EncodeDate(2026, 12, 31) + time) + " or " + TimeToStr(time);
  }
  if (Observer) Observer({Place, field, Text, read});
  if (read.Ok) return read.Value;
  Refuse(read.Empty ? "Please enter a date or a time for " + field + "."
                    : MessageQuote(text) + " in " + field + " " + read.Refusal + ".",
         Place);
  return 0;
}

void TTypedNumbers::Refuse(const std::string& Message, TNumberPlace Place) {
  if (!FMessage.empty()) return;
  FMessage = Message;
  FPlace = Place;
}

bool TTypedNumbers::Check() const {
  if (Ok()) return true;
  ShowMessage(FMessage);
  // The user goes on where the refused text stands.
  if (auto* grid = dynamic_cast<TCustomGrid*>(FPlace.Control);
      grid && FPlace.Col >= grid->FixedCols() && FPlace.Row >= grid->FixedRows() && FPlace.Col < grid->ColCount() &&
      FPlace.Row < grid->RowCount()) {
    grid->SetRow(FPlace.Row);
    grid->SetCol(FPlace.Col);
  }
  // A box on a page not shown: its page comes to the front.
  for (TControl* c = FPlace.Control; c; c = c->Parent())
    if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet && sheet->PageControl())
      sheet->PageControl()->SetActivePage(sheet);
  if (auto* control = dynamic_cast<TWinControl*>(FPlace.Control); control && control->CanFocus()) control->SetFocus();
  return false;
}

double TypedNumberOf(TEdit* Box, const TNumberRule& Rule) { return TypedNumberOf(Box, FieldOf(Box), Rule); }

double TypedNumberOf(TEdit* Box, const std::string& Field, const TNumberRule& Rule) {
  TTypedNumbers read;
  const double v = read.Read(Box->Text(), Field, {Box}, Rule);
  if (!read.Ok()) throw EConvertError(read.Message());
  return v;
}

double TypedNumberOr(TEdit* Box, double Else, const TNumberRule& Rule) {
  const TTypedNumber read = BoxNumber(Box, Rule);
  return read.Ok ? read.Value : Else;
}

std::string FieldName(const std::string& Caption) {
  std::string r;
  for (std::size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += Caption[i];
  }
  while (!r.empty() && (r.back() == ':' || r.back() == ' ')) r.pop_back();
  while (!r.empty() && r.front() == ' ') r.erase(r.begin());
  return r;
}

namespace {

const TLabel* NamingLabel(const TComponent* Owner, const TControl* Box) {
  if (!Owner) return nullptr;
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    const TComponent* c = Owner->Components(i);
    if (auto* label = dynamic_cast<const TLabel*>(c); label && label->FocusControl() == Box) return label;
    // Pages and frames own their own controls.
    if (c->ComponentCount() > 0)
      if (const TLabel* inner = NamingLabel(c, Box)) return inner;
  }
  return nullptr;
}

}  // namespace

std::string FieldOf(const TControl* Box) {
  if (!Box) return {};
  const TLabel* label = NamingLabel(Box->Owner(), Box);
  if (!label) label = NamingLabel(Box->GetParentForm(), Box);
  TWinControl* parent = Box->Parent();
  if (!label && parent) {
    // The label just left of the box on its line, else the one just above it.
    const TRect b = Box->BoundsRect();
    const TLabel* above = nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* l = dynamic_cast<const TLabel*>(parent->Controls(i));
      if (!l || !l->Visible() || FieldName(l->Caption()).empty()) continue;
      const TRect r = l->BoundsRect();
      if (r.Top < b.Bottom && b.Top < r.Bottom && r.Left < b.Left) {
        if (!label || r.Right > label->BoundsRect().Right) label = l;
      } else if (r.Bottom <= b.Top + 2 && r.Left < b.Right && b.Left < r.Right) {
        if (!above || r.Bottom > above->BoundsRect().Bottom) above = l;
      }
    }
    if (!label) label = above;
  }
  return label ? FieldName(label->Caption()) : std::string();
}

TNumberRule SpinRule(const TSpinEdit* Box) {
  if (Box->MinValue() == 0 && Box->MaxValue() == 0) return TNumberRule::Integer();
  return TNumberRule::Integer(Box->MinValue(), std::max(Box->MinValue(), Box->MaxValue()));
}
