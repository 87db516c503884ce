// Kinds of number that must not pass for one another. The type_mixes check
// compiles this file twice: alone, Fits (each kind where it belongs) must
// compile; with MIXES, the compiler must refuse every Mix function, naming
// the two kinds its line ends with.
#include "app/editors/atomcolumns.h"
#include "app/main/mainwindow.h"
#include "app/refine/refinewindow.h"
#include "app/state/programstate.h"
#include "core/crystal.h"
#include "model/crystal.h"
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

void FitsGeometry(const TCell& cell, const TSpaceGroup& group, const TSymOp& op) {
  const TFractional x{0.1, 0.2, 0.3};
  [[maybe_unused]] const double d = cell.Distance(x, group.Orbit(x).front());
  [[maybe_unused]] const double l = cell.Length(op.Apply(x) - x + op.T);
  [[maybe_unused]] const TCartesian v = cell.Orthogonalise(x) - cell.Orthogonalise(op.Apply(x));
  [[maybe_unused]] const int m = group.SiteMultiplicity(x) + group.StabiliserOrder(x);
  [[maybe_unused]] const TCell right(5, 5, 5, TDegrees(90), TDegrees(90), TDegrees(90));
  [[maybe_unused]] const double radians = cell.Angles()[0].Radians() + TDegrees::FromRadians(1).Degrees();
  std::array<float, 6> terms{};
  AnisotropicTerms({}, false, {5, 5, 5}, {TDegrees(90), TDegrees(90), TDegrees(120)}, terms);
}

#ifdef MIXES
using TFloats6 = std::array<float, 6>;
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
void MixCartesianDistance(TCell c, TFractional x) { c.Distance(c.Orthogonalise(x), x); }       // TCartesian TFractional
void MixFractionalForCartesian(TFractional x) { [[maybe_unused]] const TCartesian v = x; }     // TFractional TCartesian
void MixCartesianPlusFractional(const TCell& c, TFractional x) { c.Orthogonalise(x) + x; }     // TCartesian TFractional
void MixCartesianForSite(const TSpaceGroup& g, TCartesian v) { g.SiteMultiplicity(v); }        // TCartesian TFractional
void MixCartesianForOperation(const TSymOp& op, TCartesian v) { op.Apply(v); }                 // TCartesian TFractional
void MixIndicesForFractional(const TCell& c, const TMiller& h) { c.Length(ToVec(h)); }         // TVec3 TFractional
void MixBracedNumbersForFractional(const TCell& c) { c.Length({0.5, 0, 0}); }                  // double TFractional
void MixTripleForCartesian() { [[maybe_unused]] const TCartesian v = TVec3{1, 2, 3}; }         // TVec3 TCartesian
void MixRadiansForDegrees() { TCell(5, 5, 5, 90 * DegToRad, 90 * DegToRad, 90 * DegToRad); }   // double TDegrees
void MixNumberForDegrees() { TCell(5, 5, 5, 90, 90, 120); }                                    // int TDegrees
void MixDegreesForNumber() { [[maybe_unused]] const double a = TDegrees(90); }                 // TDegrees double
void MixDegreesForLength(TDegrees r) { TCell(r, 5, 5, r, r, r); }                              // TDegrees double
void MixDegreesComparedWithNumber(const TCell& c) { [[maybe_unused]] bool b = c.Angles()[0] > 90; }  // TDegrees int
void MixDegreesIntoCosine(const TCell& c) { std::cos(c.Angles()[1]); }                               // TDegrees double
void MixNumbersForAngles(TFloats6& t) { AnisotropicTerms({}, 0, {}, std::array<double, 3>{}, t); }   // double TDegrees
#endif
