// The windows' reading of typed numbers: every number through the one reading, the first refusal said.
#include "app/common/typednumbers.h"

#include "platform/dialogs.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/lists/grids.h"

// Reading and reporting are split: Read hands back a number at once, with 0 in place of a refused
// text, and Refuse keeps the message and place until Check shows them. A caller can so read
// several fields in a row and then call Check once. The numbers are fit for use only when Check
// gives true, since a 0 may stand for a refusal.
std::function<void(const TTypedNumbers::TRead&)> TTypedNumbers::Observer;

double TTypedNumbers::Read(const std::string& Text, const std::string& Field, TNumberPlace Place,
                           const TNumberRule& Rule) {
  const TTypedNumber read = ReadTypedNumber(Text, Rule);
  const std::string field = FieldName(Field);
  // Called before the outcome is acted on, so it also sees refusals that Refuse then drops.
  if (Observer) Observer({Place, field, Text, read});
  if (read.Ok) return read.Value;
  Refuse(RefusedNumberMessage(Text, field, read), Place);
  return 0;
}

float TTypedNumbers::Real(TEdit* Box, const std::string& Field, const TNumberRule& Rule) {
  return Real(Box->Text(), Field, {Box}, Rule);
}

double TTypedNumbers::Double(TEdit* Box, const std::string& Field, const TNumberRule& Rule) {
  return Read(Box->Text(), Field, {Box}, Rule);
}

int TTypedNumbers::Int(TEdit* Box, const std::string& Field, const TNumberRule& Rule) {
  return Int(Box->Text(), Field, {Box}, Rule);
}

void TTypedNumbers::Refuse(const std::string& Message, TNumberPlace Place) {
  // Message and place are set together, so the focus goes to the text the message names.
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
  if (auto* control = dynamic_cast<TWinControl*>(FPlace.Control); control && control->CanFocus()) control->SetFocus();
  return false;
}

// Turns a caption into plain words for a message: "&Width: " gives "Width", and "R && D:" gives "R
// & D".
std::string FieldName(const std::string& Caption) {
  std::string r;
  for (std::size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&') {
      if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
        r += '&';
        // Steps over the second '&', which would otherwise be read as a new marker.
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
