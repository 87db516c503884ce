// What the model editor pages share: leaving a page with edits and the
// shortest text of a single. (Their typed numbers are read with
// platform/ui/controls/typednumbers.h.)
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "model/rietclass.h"
#include "platform/ui/controls/pages.h"

// "Keep Changes?" (Yes, No or Cancel), asked about a page's edits.
int AskKeepChanges();

// Leaving an editor page (another tab, or closing the window) while it has
// edits: without Ask (a tab change with the AcceptChanges option on) the
// page is saved at once; otherwise "Keep Changes?" is asked. Yes saves, No
// drops the edits through Discard, Cancel stays. True when the page may be
// left (false also when Save refuses a value).
bool LeaveEditedPage(bool Dirty, bool Ask, const std::function<bool()>& Save, const std::function<void()>& Discard);

// The model object a tabbed window's page was filled from (a phase, a
// histogram), told by its life rather than by its number: a command on
// another object (a delete, an insert) moves the numbers, not the page.
class TPageObject {
public:
  void Fill(const TLifetime& Object) { FWatch = Object.Watch(); }
  // Its number in Objects (1-based, in the list's order); 0 when it went.
  template <class TList>
  int NumberIn(const TList& Objects) const {
    int n = 0;
    for (const auto& o : Objects) {
      ++n;
      const std::weak_ptr<const void> w = o->Lifetime.Watch();
      if (!w.owner_before(FWatch) && !FWatch.owner_before(w)) return n;
    }
    return 0;
  }

private:
  std::weak_ptr<const void> FWatch;
};

// The one way a tabbed model window comes back from a command that changed
// the list its tabs show (another object deleted or added): the tabs are
// made anew, Caption followed by the number, and the tab of the page's own
// object is chosen, the page left as the user left it, typed and not saved
// alike. Only when the page's object went is the page filled anew, by
// Refill, for the object now at its place. True when the page was kept.
template <class TList>
bool FollowPage(TTabControl* Tabs, const std::string& Caption, const TList& Objects, const TPageObject& Page,
                const std::function<void()>& Refill) {
  const int was = Tabs->TabIndex();
  Tabs->Tabs()->Clear();
  const int count = static_cast<int>(Objects.size());
  for (int i = 1; i <= count; ++i) Tabs->Tabs()->Add(Caption + std::to_string(i));
  if (count == 0) return false;
  const int own = Page.NumberIn(Objects);
  Tabs->SetTabIndex(own > 0 ? own - 1 : std::clamp(was, 0, count - 1));
  if (own == 0) Refill();
  return own > 0;
}

// The shortest text that reads back as the same single.
std::string ShortestFloat(float Value);
