// Commands that take something out of the model, or off a page that shows
// it (an atom row, a constraint row, a phase page cleared). Each is a
// TDeleteCommand, a component of the window it belongs to, with the doors
// that reach it (menu items, buttons, keys): it finds what the door was
// used on, names it in the one question asked before work is lost, and
// acts only after a Yes. The windows' deleting commands are thus found
// among their components, every door with them. The model's removals take
// the warrant (TRemovalConsent) that only a command gives, after the Yes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/removal.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/controls/uitypes.h"

class TTBPopupMenu;
class TTBCustomItem;
class TTBItem;
class TButton;
class TWinControl;

// What a command would take: worded for the question ("atom 2 (Ti1)"),
// nothing when What is empty (the command then does nothing).
struct TDoomed {
  // The words for the question.
  std::string What;
  // Taken off a page: the model loses it when the page is saved.
  bool OnPage = false;
  // It holds nothing the user typed or the model had (an empty row): it
  // goes without a question.
  bool Blank = false;
  // What takes its place (a paste over a row, worded "the pasted atom
  // (Ti1)"); empty when it only goes.
  std::string Replacement{};
  // The whole question, when the command words it itself (the scattering
  // factors a histogram's new kind of radiation cannot use).
  std::string Question{};
};

// The question before a delete: "Are you sure you want to delete <What>?"
// (or "... replace <What> by <Replacement>?"), with Yes and No. Yes alone
// deletes; No, the default, Escape and the close box keep it. OnPage adds that
// the model loses it when the page is saved. True for Yes.
bool AskBeforeDelete(const TDoomed& Doomed);

// A command that removes data: asks about TDoomed first, then removes. Its doors
// (menu items, buttons, keys, armed clicks) are owned by their windows; the owner owns it.
class TDeleteCommand : public TComponent {
  ZV_CLASS(TDeleteCommand)
public:
  using TFind = std::function<TDoomed()>;
  // Removes, with the warrant of the user's Yes for the model's removals.
  using TRemove = std::function<void(const TRemovalConsent& Asked)>;
  // Before, when given, runs first (a Cut copies): false stops the command.
  TDeleteCommand(TComponent* AOwner, TFind Doomed, TRemove Remove, std::function<bool()> Before = {});

  // Asks about what would go and removes it after Yes; true when removed.
  bool Execute();
  // What a door would take now (nothing asked).
  TDoomed Doomed() const { return FDoomed ? FDoomed() : TDoomed(); }

  // A menu item whose click executes the command.
  TTBItem* AddItem(TTBPopupMenu* Menu, const std::string& Caption);
  // A button whose click executes it.
  void AddButton(TButton* Button);
  // A key on a control, whose key handler executes the command.
  void AddKey(TWinControl* Control, uint16_t Key, TShiftState Shift = {});
  // A left click on a control while the menu item Arming is ticked: the
  // window's mouse handler executes the command on what the click is on.
  void AddArmedClick(TTBItem* Arming, TWinControl* Control);

  // A key door.
  struct TKey {
    // The control (borrowed), the key and its modifiers.
    TWinControl* Control;
    uint16_t Key;
    TShiftState Shift;
  };
  // An armed click door.
  struct TArmedClick {
    // The item that arms the mode and the control clicked (borrowed).
    TTBItem* Arming;
    TWinControl* Control;
  };
  const std::vector<TTBCustomItem*>& Items() const { return FItems; }
  const std::vector<TButton*>& Buttons() const { return FButtons; }
  const std::vector<TKey>& Keys() const { return FKeys; }
  const std::vector<TArmedClick>& ArmedClicks() const { return FArmedClicks; }

private:
  TFind FDoomed;
  TRemove FRemove;
  std::function<bool()> FBefore;
  std::vector<TTBCustomItem*> FItems;
  std::vector<TButton*> FButtons;
  std::vector<TKey> FKeys;
  std::vector<TArmedClick> FArmedClicks;
};

// The deleting commands of a window (its components).
std::vector<TDeleteCommand*> DeleteCommandsOf(const TComponent* Window);
