// What every function of the model that removes a thing the user made takes:
// the warrant that someone asked. No code makes one but its named doors,
// so that a removal written as a plain menu item, which asks nothing, does
// not compile. A warrant lives for the one call it is given to: it cannot
// be copied, so a Yes once given is not kept for a later removal.
#pragma once

class TRemovalConsent {
public:
  TRemovalConsent(const TRemovalConsent&) = delete;
  TRemovalConsent& operator=(const TRemovalConsent&) = delete;
  ~TRemovalConsent() = default;

private:
  TRemovalConsent() = default;

  // The user said Yes to the question before a delete: the delete command
  // (app/common/deletecommands.h) alone asks it and gives this.
  static TRemovalConsent UserSaidYes() { return {}; }
  friend class TDeleteCommand;

  // A model window writes its page back: the removals in what it writes
  // are those its delete commands took off the page, each kept, with the
  // Yes it was given, by the page's list (app/common/pagelist.h) until the
  // page is written or shown anew. The list alone spends them.
  static TRemovalConsent KeptOnPage() { return {}; }
  template <class TKey>
  friend class TPageList;
  // A phase's atoms replaced by what a file or the phase database gave, the
  // file or entry chosen in its dialog.
  static TRemovalConsent ReplacedByChoice() { return {}; }
  // The phases window's Cancel: the phases, samples and parameters the
  // model held when the window opened come back whole, and what was added
  // since goes with the user's Cancel.
  static TRemovalConsent ChangesCancelled() { return {}; }
  friend class TPhaseForm;

  // The model replaced whole (Reset: File > New and Open after the
  // unsaved-work question, a file read or imported into the model, which
  // draws a new serial): no thing of the old model is removed from one the
  // user goes on with.
  static TRemovalConsent ModelReplacedWhole() { return {}; }
  friend class TRietveld;
  // The parameter list's own rules: a value no longer refined takes the
  // constraints that tie it with it, and codes a file gave past its limit
  // are not taken (unticking a refinement box removes no model data).
  static TRemovalConsent ListOwnRule() { return {}; }
  friend class TParameterList;

  // The tests, setting a model up or trying a removal itself
  // (tests/support/testremoval.h).
  static TRemovalConsent ForTests() { return {}; }
  friend struct TTestRemoval;
};
