// The one path between the model windows and the model: what the windows hold unconfirmed is asked about, held
// by the objects it names and put into the model each command leaves.
#include <algorithm>
#include <functional>
#include <vector>

#include "app/common/mainlink.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/pagefields.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/main/mainwindow.h"
#include "app/state/programstate.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"

namespace {

// A window that edits the model, as the path sees it.
struct TModelWindow {
  TCustomForm* Form = nullptr;
  // Asks "Keep Changes?"; the general window has no question and keeps its edits.
  bool Asks = true;
  std::function<bool()> Dirty;
  // Every value of the page reads (a message names the first that does not).
  std::function<bool()> Check;
  // What the user changed, by the objects the values name.
  std::function<TTypedValues()> Unconfirmed;
  // The page shows the model with the changes over it; then it is stored.
  std::function<void(const TTypedValues&)> Put;
  std::function<bool()> Save;
  // The page shows the model, its changes dropped.
  std::function<void()> ShowModel;
};

// A window with a page of its own, told from the model it shows.
template <class W>
TModelWindow PageWindow(W* f, bool Asks, bool (W::*Dirty)() const, bool (W::*Save)()) {
  return {f,
          Asks,
          [f, Dirty] { return (f->*Dirty)(); },
          [f] { return f->CheckPage(); },
          [f] { return f->Unconfirmed(); },
          [f](const TTypedValues& c) { f->PutUnconfirmed(c); },
          [f, Save] { return (f->*Save)(); },
          [f] { f->ShowModel(); }};
}

// In the order their changes go into the model: the constraints window
// rebuilds the whole refinement set from its lists, so it goes first and the
// vary boxes of the other pages go over it.
std::vector<TModelWindow> ModelWindows() {
  std::vector<TModelWindow> w;
  // A window not made yet holds no page: it reads the model as it shows.
  if (TConstraintForm* f = ConstraintForm.Made()) {
    // Its rows name parameters, which a run leaves as they were: the window
    // is stored as it is.
    w.push_back({f, true, [f] { return f->Dirty(); }, [f] { return f->CheckPage(); }, [] { return TTypedValues(); },
                 [](const TTypedValues&) {}, [f] { return f->SaveConstraints(); }, [f] { f->ShowModel(); }});
  }
  if (TPhaseForm* f = PhaseForm.Made()) w.push_back(PageWindow(f, true, &TPhaseForm::Dirty, &TPhaseForm::SaveChanges));
  if (THistogramForm* f = HistogramForm.Made())
    w.push_back(PageWindow(f, true, &THistogramForm::Dirty, &THistogramForm::SaveHistogram));
  if (TFormSample* f = FormSample.Made())
    w.push_back(PageWindow(f, true, &TFormSample::Dirty, &TFormSample::SaveSample));
  // No question of its own: it keeps its edits.
  if (TGeneralForm* f = GeneralForm.Made())
    w.push_back(PageWindow(f, false, &TGeneralForm::Edited, &TGeneralForm::StoreEdits));
  return w;
}

// The order the windows ask in.
std::vector<TCustomForm*> QuestionOrder() {
  return {PhaseForm.Made(), HistogramForm.Made(), FormSample.Made(), ConstraintForm.Made(), GeneralForm.Made()};
}

}  // namespace

bool TFormZelvora::HoldsChanges() const {
  return std::any_of(FHeld.begin(), FHeld.end(), [](const THeldWindow& h) { return h.Keep; });
}

bool TFormZelvora::HoldModelWindows(bool CheckNow) {
  FHeld.clear();
  if (!Model) return true;
  const std::vector<TModelWindow> windows = ModelWindows();
  std::vector<THeldWindow> held;
  for (TCustomForm* form : QuestionOrder()) {
    auto w = std::find_if(windows.begin(), windows.end(), [&](const TModelWindow& m) { return m.Form == form; });
    if (w == windows.end() || !form->Visible() || !w->Dirty()) continue;
    bool keep = true;
    if (w->Asks) {
      // The window the question is about is the one in front.
      form->BringToFront();
      const int answer = AskKeepChanges();
      if (answer == mrCancel) return false;
      keep = answer == mrYes;
    }
    // A value kept that does not read stops the command before anything changed.
    if (keep && CheckNow && !w->Check()) return false;
    held.push_back({form, keep, keep ? w->Unconfirmed() : TTypedValues()});
  }
  FHeld = std::move(held);
  return true;
}

bool TFormZelvora::PutHeldModelWindows(const std::string& Undone) {
  std::vector<THeldWindow> held = std::move(FHeld);
  FHeld.clear();
  if (held.empty() || !Model) return true;
  // While a run of the model is open nothing goes into it (the message says
  // so): the command stops, and the windows keep what they hold.
  const bool keeps = std::any_of(held.begin(), held.end(), [](const THeldWindow& h) { return h.Keep; });
  if (keeps && RefuseModelEditDuringRun(Undone)) return false;
  const std::vector<TModelWindow> windows = ModelWindows();
  auto heldOf = [&](const TModelWindow& w) {
    return std::find_if(held.begin(), held.end(), [&](const THeldWindow& x) { return x.Window == w.Form; });
  };
  // Every value kept is read, on a page showing the model with the changes
  // over it, before any page is stored.
  for (const TModelWindow& w : windows)
    if (auto h = heldOf(w); h != held.end() && h->Keep) {
      w.Put(h->Changes);
      if (!w.Check()) return false;
    }
  bool stored = true;
  for (const TModelWindow& w : windows) {
    auto h = heldOf(w);
    if (h == held.end()) continue;
    if (!h->Keep) {
      w.ShowModel();
      continue;
    }
    // Shown again over what the pages stored before it changed.
    w.Put(h->Changes);
    stored = w.Save() && stored;
  }
  return stored;
}
