// The new-input wizard: asks for the histograms and phases of a fresh model and builds that model on OK.
#include "app/editors/newinputwizard.h"

#include <algorithm>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/state/programstate.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

TStartUpWindow<TFormNewInput> FormNewInput;

ZV_CLASS_IMPL_NOPROPS(TFormNewInput, TForm)

namespace {

// The histogram kind of a data file or a calculation on a radiation (0 X-ray,
// 1 neutron, 2 time of flight, 3 energy dispersive).
THistogramJob JobOf(int type, int radiation) {
  static const THistogramJob data[4] = {jobXrayData, jobNeutronData, jobTOFData, jobEDData};
  static const THistogramJob calc[4] = {jobXrayCalc, jobNeutronCalc, jobTOFCalc, jobEDCalc};
  if (radiation < 0 || radiation > 3) return jobXrayCalc;
  return type == 1 ? data[radiation] : calc[radiation];
}

}  // namespace

// Builds the new-input dialog as a sentence to fill in: how many histograms,
// the kind and instrument of each, a Set button copying one to the rest, and
// OK and Cancel.
TFormNewInput::TFormNewInput(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormNewInput");
  SetCaption("New Input");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetBorderStyle(bsDialog);
  SetClientWidth(560);
  SetClientHeight(206);

  NewRowLabel(this, this, "The input file should contain", 12, 12);
  seNumberHistograms = NewSpinEdit(this, this, "", 200, 12, 50, 22, 1, MaxHistograms);
  NewRowLabel(this, this, "histograms", 258, 12);
  NewRowLabel(this, this, "Histogram", 12, 44);
  seHistogramNumber = NewSpinEdit(this, this, "", 80, 44, 50, 22, 1, 1);
  // The histograms are counted by stepping, the phases may be typed too.
  for (TSpinEdit* e : {seNumberHistograms, seHistogramNumber}) e->SetEditorEnabled(false);
  NewRowLabel(this, this, "is a", 136, 44);
  cbHistogramtype = NewList(this, this, "", 166, 44, 100, {"calculation", "data file"});
  NewRowLabel(this, this, "using the following setup", 274, 44);
  cbInstruments = NewList(this, this, "", 80, 72, 260, {});
  NewRowLabel(this, this, "Make the rest of the histograms the same:", 12, 104);
  Button1 = NewButton(this, this, "Set", 280, 102, 60, 23);

  NewRowLabel(this, this, "There are", 12, 140);
  seNumberPhases = NewSpinEdit(this, this, "", 80, 140, 50, 22, 1, MaxPhases);
  NewRowLabel(this, this, "phases", 136, 140);
  NewRowLabel(this, this, "Phase", 12, 172);
  sePhaseNumber = NewSpinEdit(this, this, "", 80, 172, 50, 22, 1, 1);
  NewRowLabel(this, this, "is", 136, 172);
  cbStructure = NewList(this, this, "", 152, 172, 110, {"a structure", "an extraction"});
  NewRowLabel(this, this, "with", 270, 172);
  seAtoms = NewSpinEdit(this, this, "", 302, 172, 50, 22, 0, 500);
  NewRowLabel(this, this, "atoms", 358, 172);

  ButtonOK = NewButton(this, this, "OK", 476, 12);
  ButtonOK->SetDefault(true);
  Button2 = NewButton(this, this, "Cancel", 476, 44);
  Button2->SetCancel(true);
  Button2->SetModalResult(mrCancel);

  seNumberHistograms->OnChange = [this](TObject* s) { seNumberHistogramsChange(s); };
  seHistogramNumber->OnChange = [this](TObject* s) { seHistogramNumberChange(s); };
  seNumberPhases->OnChange = [this](TObject* s) { seNumberPhasesChange(s); };
  sePhaseNumber->OnChange = [this](TObject* s) { sePhaseNumberChange(s); };
  cbStructure->OnChange = [this](TObject* s) { cbStructureChange(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  ButtonOK->OnClick = [this](TObject* s) { ButtonOKClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

TFormNewInput::~TFormNewInput() { FormNewInput.Forget(this); }

void TFormNewInput::FormShow(TObject*) {
  FUpdating = true;
  seNumberHistograms->SetMaxValue(MaxHistograms);
  seNumberHistograms->SetValue(1);
  seNumberPhases->SetMaxValue(MaxPhases);
  seNumberPhases->SetValue(1);
  seHistogramNumber->SetMaxValue(1);
  seHistogramNumber->SetValue(1);
  sePhaseNumber->SetMaxValue(1);
  sePhaseNumber->SetValue(1);
  FCurrentHistogram = THistogramNo(1);
  FCurrentPhase = TPhaseNo(1);
  std::fill(FHistType.begin(), FHistType.end(), 1);
  std::fill(FHistInstrument.begin(), FHistInstrument.end(), 0);
  std::fill(FPhaseAtoms.begin(), FPhaseAtoms.end(), 1);
  cbHistogramtype->SetItemIndex(1);
  cbStructure->SetItemIndex(0);
  seAtoms->SetEnabled(true);
  seAtoms->SetValue(1);
  cbInstruments->Items()->Clear();
  for (const TInstrumentNo n : Instruments.Numbers()) cbInstruments->Items()->Add(InstrumentTitle(n));
  cbInstruments->SetItemIndex(0);
  FUpdating = false;
}

void TFormNewInput::StoreHistogram() {
  FHistType[FCurrentHistogram] = std::max(0, cbHistogramtype->ItemIndex());
  FHistInstrument[FCurrentHistogram] = std::max(0, cbInstruments->ItemIndex());
}

void TFormNewInput::StorePhase() { FPhaseAtoms[FCurrentPhase] = cbStructure->ItemIndex() == 1 ? 0 : seAtoms->Value(); }

void TFormNewInput::seHistogramNumberChange(TObject*) {
  if (FUpdating) return;
  StoreHistogram();
  const int n = std::clamp(seHistogramNumber->Value(), 1, seNumberHistograms->Value());
  FUpdating = true;
  seHistogramNumber->SetValue(n);
  FUpdating = false;
  const THistogramNo h = THistogramNo::OfIndex(n - 1);
  cbHistogramtype->SetItemIndex(FHistType[h]);
  cbInstruments->SetItemIndex(FHistInstrument[h]);
  FCurrentHistogram = h;
}

void TFormNewInput::seNumberHistogramsChange(TObject*) {
  if (FUpdating) return;
  const int count = std::clamp(seNumberHistograms->Value(), 1, MaxHistograms);
  seHistogramNumber->SetMaxValue(count);
  // Lowering the shown number goes through its own handler, which stores
  // the choices shown first.
  if (seHistogramNumber->Value() > count || FCurrentHistogram.Value() > count) {
    seHistogramNumber->SetValue(count);
    seHistogramNumberChange(seHistogramNumber);
  }
}

void TFormNewInput::ShowPhase(TPhaseNo n) {
  const int atoms = FPhaseAtoms[n];
  if (atoms <= 0) {
    cbStructure->SetItemIndex(1);
    seAtoms->SetValue(0);
    seAtoms->SetEnabled(false);
  } else {
    cbStructure->SetItemIndex(0);
    seAtoms->SetValue(atoms);
    seAtoms->SetEnabled(true);
  }
}

void TFormNewInput::sePhaseNumberChange(TObject*) {
  if (FUpdating) return;
  StorePhase();
  const int n = std::clamp(sePhaseNumber->Value(), 1, seNumberPhases->Value());
  FUpdating = true;
  sePhaseNumber->SetValue(n);
  FUpdating = false;
  const TPhaseNo p = TPhaseNo::OfIndex(n - 1);
  ShowPhase(p);
  FCurrentPhase = p;
}

void TFormNewInput::seNumberPhasesChange(TObject*) {
  if (FUpdating) return;
  const int count = std::clamp(seNumberPhases->Value(), 1, MaxPhases);
  sePhaseNumber->SetMaxValue(count);
  if (sePhaseNumber->Value() > count || FCurrentPhase.Value() > count) {
    sePhaseNumber->SetValue(count);
    sePhaseNumberChange(sePhaseNumber);
  }
}

void TFormNewInput::cbStructureChange(TObject*) {
  int& atoms = FPhaseAtoms[FCurrentPhase];
  if (cbStructure->ItemIndex() == 1) {
    if (atoms > 0) atoms = 0;
    seAtoms->SetValue(atoms);
    seAtoms->SetEnabled(false);
  } else {
    seAtoms->SetEnabled(true);
    if (atoms <= 0) atoms = 1;
    seAtoms->SetValue(atoms);
  }
}

void TFormNewInput::Button1Click(TObject*) {
  const int type = std::max(0, cbHistogramtype->ItemIndex());
  const int instrument = std::max(0, cbInstruments->ItemIndex());
  for (const THistogramNo h : NumbersUpTo<THistogramNo>(seNumberHistograms->Value())) {
    if (h.Value() < seHistogramNumber->Value()) continue;
    FHistType[h] = type;
    FHistInstrument[h] = instrument;
  }
}

void TFormNewInput::ButtonOKClick(TObject*) {
  // The numbers typed, whole or refused by name (the boxes stand in a
  // sentence: no label names one alone).
  TTypedNumbers read;
  read.Int(seNumberPhases, "the number of phases");
  read.Int(sePhaseNumber, "the phase number");
  if (seAtoms->Enabled()) read.Int(seAtoms, "the number of atoms");
  if (!read.Check()) return;
  // An instrument whose profile does not fit the kind of histogram asked of
  // it makes no model: the wizard stays, with the model as it was.
  StoreHistogram();
  for (const THistogramNo i : NumbersUpTo<THistogramNo>(seNumberHistograms->Value())) {
    const TInstrumentNo n = TInstrumentNo::OfIndex(HistogramInstrument(i));
    const TInstrument& preset = Instruments[n];
    const THistogramJob job = JobOf(HistogramType(i), preset.Radiation);
    if (const std::string misfit = ProfileMisfit(preset.Profile, job, i.Value()); !misfit.empty()) {
      ShowMessage(misfit + " It is the profile of the instrument " + MessageQuote(InstrumentTitle(n)) +
                  ": choose another instrument, or another profile for it in the Preferences.");
      return;
    }
  }
  // The model is reset in place: the windows that show it let go first.
  MainModelGoing();
  if (Model) Model->Reset();
  else Model = new TRietveld();
  StoreHistogram();
  StorePhase();
  TRietveld& m = *Model;
  const int histograms = seNumberHistograms->Value(), phases = seNumberPhases->Value();
  for (int i = 0; i < histograms; ++i) m.NewHistogram();
  for (int i = 0; i < phases; ++i) m.NewPhase();
  m.Loaded = true;
  for (const THistogramNo i : m.HistogramNumbers()) {
    const TInstrument& preset = Instruments[TInstrumentNo::OfIndex(HistogramInstrument(i))];
    THistogram& h = *m.Histogram(i);
    h.Job = JobOf(HistogramType(i), preset.Radiation);
    h.Profile = preset.Profile;
    h.Zero = static_cast<float>(preset.Zero);
    h.Wavelength1 = static_cast<float>(preset.Wave1);
    h.Wavelength2 = static_cast<float>(preset.Wave2);
    h.Ratio = static_cast<float>(preset.Ratio);
    h.Polarisation = static_cast<float>(preset.Pol);
    h.Start = THistogramX(static_cast<float>(preset.Start));
    h.Stop = THistogramX(static_cast<float>(preset.Stop));
    h.Step = static_cast<float>(preset.Step);
    for (const TPhaseNo p : m.PhaseNumbers()) {
      TSample* s = m.FindSample(i, p);
      if (!s) continue;
      s->U = static_cast<float>(preset.U);
      s->V = static_cast<float>(preset.V);
      s->W = static_cast<float>(preset.W);
      s->Gam0 = static_cast<float>(preset.gamma);
      s->Asym1 = static_cast<float>(preset.Asym1);
      s->Asym2 = static_cast<float>(preset.Asym2);
    }
  }
  for (const TPhaseNo p : m.PhaseNumbers()) {
    TPhase& phase = *m.Phase(p);
    const int atoms = PhaseAtoms(p);
    if (atoms <= 0) {
      phase.CalcMethod = 1;
    } else {
      for (int a = 0; a < atoms; ++a) phase.AddAtom(TAtom());
      phase.CalcMethod = 0;
    }
  }
  // The new model has no file yet: a later Save asks for one rather than
  // writing it over the model that was open before.
  ModelHasNoFile();
  SetModalResult(mrOk);
}
