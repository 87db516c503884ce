// Kinds of number that must not pass for one another. The type_mixes check
// compiles this file twice: alone, Fits (each kind where it belongs) must
// compile; with MIXES, the compiler must refuse every Mix function, naming
// the two kinds its line ends with.
#include "app/editors/atomcolumns.h"
#include "app/main/mainwindow.h"
#include "app/refine/refinewindow.h"
#include "app/state/programstate.h"
#include "model/filekinds.h"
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
  data.ReadDataFile("a.dat", 1, GetFileKind("a.dat"));
  [[maybe_unused]] const bool input = GetFileKind("a.inp") == fkInput;
}

void FitsAddresses(TRietveld& model, TRefine& refine) {
  model.Parameters.SetRefined(HistogramParam(1, Offset(hpBackground0, 2)), true);
  model.Parameters.SetRefined(PhaseParam(1, Offset(ppA, 2)), true);
  model.Parameters.SetRefined(AtomParam(1, 2, apX), true);
  model.Parameters.SetRefined(SampleParam(1, 1, Offset(spGausDis1, 1)), true);
  model.Parameters.SetRefined(ScatterParam(1, 1, scFDoublePrime), true);
  [[maybe_unused]] const bool refined = model.IsRefined(PhaseParam(1, ppScale));
  [[maybe_unused]] const float value = refine.GetParameterValue(AtomParam(1, 1, apB));
  [[maybe_unused]] const TParameter member(SampleParam(1, 1, spU), 1);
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
void MixAtomTypeForPhaseAddress(TRietveld& m) { m.IsRefined(PhaseParam(1, apX)); }        // TAtomParam TPhaseParam
void MixHistogramTypeForAtomAddress() { AtomParam(1, 1, hpZero); }                        // THistogramParam TAtomParam
void MixPhaseTypeForSampleAddress(TRietveld& m) { m.IsRefined(SampleParam(1, 1, ppA)); }  // TPhaseParam TSampleParam
void MixSampleTypeForHistogramAddress() { HistogramParam(1, spU); }                      // TSampleParam THistogramParam
void MixAtomTypeForScatterValue(TRietveld& m) { m.IsRefined(ScatterParam(1, 1, apX)); }  // TAtomParam TScatterValue
void MixTypeForAddress(TParameterList& l) { l.SetRefined(ppA, true); }                   // TPhaseParam TParamAddress
void MixNumberForAddress(TRietveld& m) { m.IsRefined(6); }                               // int TParamAddress
void MixBracedNumbersForAddress(TParameterList& l) { l.IndexOfAddress({0, 1, 0, 6}); }   // TParamAddress int
void MixOffsetLeavesKind() { [[maybe_unused]] const TPhaseParam t = Offset(apX, 2); }    // TAtomParam TPhaseParam
void MixOffsetForNumber() { [[maybe_unused]] const TSampleParam t = Offset(3, 1); }      // int TSampleParam
void MixFileKindComparedWithNumber() { [[maybe_unused]] bool b = GetFileKind("a") == 0; }      // TFileKind int
void MixNumberForFileKind(TPlotData& data) { data.ReadDataFile("a.dat", 1, 4); }               // int TFileKind
void MixFileKindForNumber() { [[maybe_unused]] const int kind = GetFileKind("a.dat"); }        // TFileKind int
void MixFileKindForPlotStatus(TPlotData& data) { data.ReadDataFile("a.dat", 1, psObserved); }  // TPlotStatus TFileKind
#endif
