// Which value changes made from code fire the control's events, as the
// class library fires them: the editor forms' loading flags rely on it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/ranges.h"
#include "platform/ui/controls/stdctrls.h"
#include "support/gui/guitest.h"

namespace {

// Hooks counting handlers to several controls on one form, then runs a table of setter calls
// against them. Each handler counts in a map under its event's name, and the map must equal the
// row's exactly, so an extra event fails a row just as a missing one does. The rows share the
// controls and run in order, each starting from the values left before it.
TEST(CodeChanges, FireTheEventsTheClassLibraryFires) {
  TForm form(nullptr);
  std::map<std::string, int> fired;
  // The name is captured by value because the handler outlives the string passed in; the map is
  // captured by reference so the handlers share it.
  auto count = [&](const std::string& name) { return [&fired, name](TObject*) { ++fired[name]; }; };

  auto* check = new TCheckBox(&form);
  check->SetParent(&form);
  check->OnClick = count("check OnClick");
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->OnChange = count("edit OnChange");
  auto* buddy = new TEdit(&form);
  buddy->SetParent(&form);
  auto* ud = new TUpDown(&form);
  ud->SetAssociate(buddy);
  buddy->OnChange = count("up-down's edit OnChange");
  // No row expects this key, so a click event raised by SetPosition would fail the up-down row.
  ud->OnClick = [&](TObject*, TUDBtnType) { ++fired["up-down OnClick"]; };
  ud->OnChanging = [&](TObject*, bool&) { ++fired["up-down OnChanging"]; };
  auto* track = new TTrackBar(&form);
  track->SetParent(&form);
  track->OnChange = count("track bar OnChange");
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  combo->Items()->Add("a");
  combo->Items()->Add("b");
  combo->OnChange = count("combo OnChange");
  combo->OnSelect = count("combo OnSelect");
  combo->OnClick = count("combo OnClick");
  auto* scroll = new TScrollBar(&form);
  scroll->SetParent(&form);
  scroll->OnChange = count("scroll bar OnChange");
  scroll->OnScroll = [&](TObject*, TScrollCode, int&) { ++fired["scroll bar OnScroll"]; };
  form.Show();

  struct Case {
    std::string what;
    std::function<void()> change;
    std::map<std::string, int> events;
  };
  // Order matters: an unchanged row repeats the value set just before it, and SetMax(30) finds a
  // position of 40 to pull down, hence its OnChange.
  const std::vector<Case> cases{
      {"check box Checked", [&] { check->SetChecked(true); }, {{"check OnClick", 1}}},
      {"check box Checked unchanged", [&] { check->SetChecked(true); }, {}},
      {"edit Text", [&] { edit->SetText("1.5"); }, {{"edit OnChange", 1}}},
      {"edit Text unchanged", [&] { edit->SetText("1.5"); }, {}},
      {"up-down Position", [&] { ud->SetPosition(5); }, {{"up-down's edit OnChange", 1}}},
      {"track bar Position", [&] { track->SetPosition(3); }, {{"track bar OnChange", 1}}},
      {"track bar Position unchanged", [&] { track->SetPosition(3); }, {}},
      {"combo ItemIndex", [&] { combo->SetItemIndex(1); }, {}},
      {"combo Text", [&] { combo->SetText("a"); }, {}},
      {"scroll bar Position", [&] { scroll->SetPosition(40); }, {{"scroll bar OnChange", 1}}},
      {"scroll bar range moving the position", [&] { scroll->SetMax(30); }, {{"scroll bar OnChange", 1}}},
  };
  for (const Case& c : cases) {
    fired.clear();
    c.change();
    // A key exists only once its handler has run, so a silent change leaves the map empty and
    // equal to {}.
    EXPECT_EQ(fired, c.events) << c.what;
  }
  EXPECT_EQ(buddy->Text(), "5");
  // Setting the text to "a" matched the first item and moved the index from 1 to 0.
  EXPECT_EQ(combo->ItemIndex(), 0);
}

}  // namespace
