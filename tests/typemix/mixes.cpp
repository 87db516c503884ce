// Kinds of number that must not pass for one another. The type_mixes check
// compiles this file twice: alone, Fits (each kind where it belongs) must
// compile; with MIXES, the compiler must refuse every Mix function.
#include "app/editors/atomcolumns.h"
#include "app/main/mainwindow.h"
#include "app/refine/refinewindow.h"
#include "app/state/programstate.h"
#include "model/plotdata.h"
#include "model/profiles.h"
#include "model/rietclass.h"
#include "platform/gfx/graphics.h"
#include "refinement/refine.h"
#include "webupdate/net_update.h"

void Fits(TPlotData& data, TAtom& atom, THistogram& histogram, TPhase& phase, TSample& sample, TRefineForm& form) {
  data.SetStatus(psEngine);
  atom.Value(apX);
  histogram.Value(hpZero);
  phase.Value(ppA);
  sample.Value(spU);
  [[maybe_unused]] const TRunState state = rsIdle;
  [[maybe_unused]] const TUpdateStatus status = usNotFound;
  [[maybe_unused]] const bool failed = IsUpdateFailure(usNotFound);
  [[maybe_unused]] const TAtomColumn column = ValueColumn(apB);
  form.UpdateStatus(TRunButtons::Ready);
  EnabledMainCommands(true, rmIdle, rsIdle);
  histogram.Profile = profPseudoVoigtFCJ;
  [[maybe_unused]] const std::string name = ProfileName(profVoigtRiet);
}

#ifdef MIXES
void MixPenStyleForPlotStatus(TPlotData& data) { data.SetStatus(psSolid); }
void MixHistogramTypeForAtomType(TAtom& atom) { atom.Value(hpZero); }
void MixAtomTypeForHistogramType(THistogram& histogram) { histogram.Value(apX); }
void MixSampleTypeForPhaseType(TPhase& phase) { phase.Value(spU); }
void MixPhaseTypeForSampleType(TSample& sample) { sample.Value(ppA); }
void MixSampleTypeForAtomColumn() { ValueColumn(spU); }
void MixRunModeForRunState() { [[maybe_unused]] const TRunState state = rmIdle; }
void MixRunStateAndModeSwapped() { EnabledMainCommands(true, rsIdle, rmIdle); }
void MixRunStateForUpdateStatus() { IsUpdateFailure(rsIdle); }
void MixPlotStatusForUpdateStatus() { [[maybe_unused]] const TUpdateStatus status = psObserved; }
void MixAtomColumnForButtonState(TRefineForm& form) { form.UpdateStatus(TAtomColumn::Name); }
void MixNumberForButtonState(TRefineForm& form) { form.UpdateStatus(0); }
void MixNumberForAtomColumn() { ColumnInfo(4); }
void MixNumberForProfile(THistogram& histogram) { histogram.Profile = 3; }
void MixRunStateForProfile() { ProfileName(rsIdle); }
void MixProfileForNumber(THistogram& histogram) { [[maybe_unused]] const int n = histogram.Profile; }
#endif
