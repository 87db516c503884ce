// Kinds of number that must not pass for one another. The type_mixes check
// compiles this file twice: alone, Fits (each kind where it belongs) must
// compile; with MIXES, the compiler must refuse every Mix function, naming
// the two kinds its line ends with.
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
  histogram.Job = JobFromNumber(JobNumber(jobTOFData));
  [[maybe_unused]] const bool fits = ProfileFitsJob(profJorgensenTOF, histogram.Job);
  [[maybe_unused]] const std::string name = ProfileName(profVoigtRiet);
}

#ifdef MIXES
void MixPenStyleForPlotStatus(TPlotData& data) { data.SetStatus(psSolid); }              // TPenStyle TPlotStatus
void MixHistogramTypeForAtomType(TAtom& atom) { atom.Value(hpZero); }                    // THistogramParam TAtomParam
void MixAtomTypeForHistogramType(THistogram& histogram) { histogram.Value(apX); }        // TAtomParam THistogramParam
void MixSampleTypeForPhaseType(TPhase& phase) { phase.Value(spU); }                      // TSampleParam TPhaseParam
void MixPhaseTypeForSampleType(TSample& sample) { sample.Value(ppA); }                   // TPhaseParam TSampleParam
void MixSampleTypeForAtomColumn() { ValueColumn(spU); }                                  // TSampleParam TAtomParam
void MixRunModeForRunState() { [[maybe_unused]] const TRunState state = rmIdle; }        // TRunMode TRunState
void MixRunStateAndModeSwapped() { EnabledMainCommands(true, rsIdle, rmIdle); }          // TRunState TRunMode
void MixRunStateForUpdateStatus() { IsUpdateFailure(rsIdle); }                           // TRunState TUpdateStatus
void MixPlotStatusForUpdateStatus(TUpdateStatus& status) { status = psObserved; }        // TPlotStatus TUpdateStatus
void MixAtomColumnForButtonState(TRefineForm& f) { f.UpdateStatus(TAtomColumn::Name); }  // TAtomColumn TRunButtons
void MixNumberForButtonState(TRefineForm& form) { form.UpdateStatus(0); }                // int TRunButtons
void MixNumberForAtomColumn() { ColumnInfo(4); }                                         // int TAtomColumn
void MixNumberForProfile(THistogram& histogram) { histogram.Profile = 3; }               // int TProfile
void MixBackgroundKindForJob(THistogram& histogram) { histogram.Job = bkChebyI; }        // int THistogramJob
void MixProfileForJob(THistogram& histogram) { histogram.Job = profVoigtRiet; }          // TProfile THistogramJob
void MixNumberForJob(THistogram& histogram) { histogram.Job = 4; }                       // int THistogramJob
void MixJobForProfile(THistogram& histogram) { histogram.Profile = jobTOFData; }         // THistogramJob TProfile
void MixJobForNumber(THistogram& histogram) { [[maybe_unused]] const int n = histogram.Job; }  // THistogramJob int
void MixJobAndProfileSwapped() { ProfileFitsJob(jobTOFData, profJorgensenTOF); }               // THistogramJob TProfile
void MixRunStateForProfile() { ProfileName(rsIdle); }                                          // TRunState TProfile
void MixProfileForNumber(THistogram& histogram) { [[maybe_unused]] const int n = histogram.Profile; }  // TProfile int
#endif
