// The hold of a loop that lets events through, told of each end by the free notifications.
#include "platform/ui/application/loophold.h"

#include <algorithm>
#include <vector>

#include "platform/ui/application/classes.h"

// Tracks whether the components a loop depends on outlive the handlers it lets run. Add subscribes
// the watch to each one's free notification, and Notification moves a freed pointer from Held to
// Gone. Both Kept forms answer from those two lists; pointers in Gone are compared by address and
// never dereferenced.
class TLoopHold::TWatch : public TComponent {
public:
  TWatch() : TComponent(nullptr) {}
  ~TWatch() override {
    // Freed components have already left Held, so no dangling pointer is touched here.
    for (TComponent* c : Held) RemoveFreeNotification(c);
  }
  std::vector<TComponent*> Held;
  std::vector<const TComponent*> Gone;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    const auto it = std::find(Held.begin(), Held.end(), AComponent);
    if (it == Held.end()) return;
    Held.erase(it);
    Gone.push_back(AComponent);
  }
};

TLoopHold::TLoopHold(std::initializer_list<TComponent*> Held) : FWatch(std::make_unique<TWatch>()) {
  for (TComponent* c : Held) Add(c);
}

const TLoopHold& TLoopHold::Nothing() {
  // Never deleted, so the reference stays valid even during static destruction.
  static const TLoopHold* nothing = new TLoopHold({});
  return *nothing;
}

TLoopHold::~TLoopHold() = default;

void TLoopHold::Add(TComponent* Held) {
  // Notification erases one entry per component, so a duplicate would leave a dangling pointer in
  // Held.
  if (!Held || std::find(FWatch->Held.begin(), FWatch->Held.end(), Held) != FWatch->Held.end()) return;
  FWatch->Held.push_back(Held);
  FWatch->FreeNotification(Held);
}

bool TLoopHold::Kept() const {
  if (!FWatch->Gone.empty()) return false;
  return std::none_of(FWatch->Held.begin(), FWatch->Held.end(),
                      [](const TComponent* c) { return c->ComponentState().Contains(csDestroying); });
}

bool TLoopHold::Kept(const TComponent* Held) const {
  if (std::find(FWatch->Gone.begin(), FWatch->Gone.end(), Held) != FWatch->Gone.end()) return false;
  const auto it = std::find(FWatch->Held.begin(), FWatch->Held.end(), Held);
  // A component that was never added, or nil, answers false.
  return it != FWatch->Held.end() && !(*it)->ComponentState().Contains(csDestroying);
}
