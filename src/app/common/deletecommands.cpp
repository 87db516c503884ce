// The windows' deleting commands: what a door was used on is named in the one question, and only Yes removes it.
#include "app/common/deletecommands.h"

#include <utility>

#include "app/components/popupmenus.h"
#include "platform/dialogs.h"
#include "platform/ui/controls/stdctrls.h"
#include "toolbar/items.h"

// Each command joins two callbacks, one that finds what would go and one that removes it, with a
// question between them. Doors for menu items and buttons call Execute directly, while keys and
// armed clicks are only recorded for the window's own handlers. DeleteCommandsOf finds the
// commands again among a window's components.
ZV_CLASS_IMPL_NOPROPS(TDeleteCommand, TComponent)

bool AskBeforeDelete(const TDoomed& Doomed) {
  // Used word for word, but What must still be filled, since Execute stops on an empty What first.
  if (!Doomed.Question.empty()) return AskBeforeRemoval(Doomed.Question);
  const std::string after = Doomed.OnPage ? " The model loses it when the page is saved with OK." : "";
  const std::string asked =
      Doomed.Replacement.empty() ? "delete " + Doomed.What : "replace " + Doomed.What + " by " + Doomed.Replacement;
  return AskBeforeRemoval("Are you sure you want to " + asked + "?" + after);
}

TDeleteCommand::TDeleteCommand(TComponent* AOwner, TFind Doomed, TRemove Remove, std::function<bool()> Before)
    : TComponent(AOwner), FDoomed(std::move(Doomed)), FRemove(std::move(Remove)), FBefore(std::move(Before)) {}

bool TDeleteCommand::Execute() {
  // Runs before the target is looked up, so its effect stays even when nothing is found or the
  // answer is No.
  if (FBefore && !FBefore()) return false;
  const TDoomed doomed = Doomed();
  if (doomed.What.empty()) return false;
  if (!doomed.Blank && !AskBeforeDelete(doomed)) return false;
  if (FRemove) FRemove(TRemovalConsent::UserSaidYes());
  return true;
}

TTBItem* TDeleteCommand::AddItem(TTBPopupMenu* Menu, const std::string& Caption) {
  TTBItem* item = AddPopupItem(Menu, Caption, [this](TObject*) { Execute(); });
  FItems.push_back(item);
  return item;
}

void TDeleteCommand::AddButton(TButton* Button) {
  // Takes the place of any click handler the button had.
  Button->OnClick = [this](TObject*) { Execute(); };
  FButtons.push_back(Button);
}

void TDeleteCommand::AddKey(TWinControl* Control, uint16_t Key, TShiftState Shift) {
  FKeys.push_back({Control, Key, Shift});
}

void TDeleteCommand::AddArmedClick(TTBItem* Arming, TWinControl* Control) { FArmedClicks.push_back({Arming, Control}); }

std::vector<TDeleteCommand*> DeleteCommandsOf(const TComponent* Window) {
  std::vector<TDeleteCommand*> found;
  for (int i = 0; i < Window->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TDeleteCommand*>(Window->Components(i))) found.push_back(c);
  return found;
}
