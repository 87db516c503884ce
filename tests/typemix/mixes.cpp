// Kinds of number that must not pass for one another. The type_mixes check
// compiles this file twice: alone, Fits (each kind where it belongs) must
// compile; with MIXES, the compiler must refuse every Mix function, naming
// the two kinds its line ends with.
#include "app/common/deletecommands.h"
#include "app/common/mainlink.h"
#include "app/common/pagelist.h"
#include "app/components/atomcolumns.h"
#include "app/components/popupmenus.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/samplewindow.h"
#include "app/main/mainwindow.h"
#include "app/refine/refinewindow.h"
#include "app/state/programstate.h"
#include "app/text/macrofunctions.h"
#include "basic/host_interface.h"
#include "chart/core/engine_function.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/chart_grid.h"
#include "chart/editor/export_print/file_filters.h"
#include "core/crystal.h"
#include "core/fourier.h"
#include "core/limits.h"
#include "core/pattern.h"
#include "core/peaks.h"
#include "core/profile.h"
#include "core/refinement.h"
#include "core/synthesis.h"
#include "core/workload.h"
#include "grid/editordoor.h"
#include "grid/plusgrid.h"
#include "grid/plusgrid_files.h"
#include "grid/plusgrid_filter.h"
#include "grid/plusgrid_graphics.h"
#include "grid/plusgrid_panning.h"
#include "grid/plusgrid_scrolling.h"
#include "grid/plusgrid_sort.h"
#include "model/crystal.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/profiles.h"
#include "model/rietclass.h"
#include "model/structurefiles.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/metakinds.h"
#include "platform/rtl/enumtable.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "refinement/refine.h"
#include "webupdate/net_update.h"
#include "webupdate/program_settings.h"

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
  [[maybe_unused]] const bool cubic = CrystalClassRow(TCrystalClass::Cubic).UniqueAxis;
  [[maybe_unused]] const int site = SiteMultiplicity("P 1", TFractionalF(0.1f, 0.2f, 0.3f));
}

void FitsStartUpWindow() {
  [[maybe_unused]] TFormSample* made = FormSample.Made();
  [[maybe_unused]] TCustomForm* window = FormSample.Get();
  FormSample.StandIn(new TFormSample(nullptr));
}

void FitsPresetProfile(TInstrument& preset, THistogram& histogram) {
  preset.Profile = profVoigtRiet;
  histogram.Profile = preset.Profile;
}

void FitsAddresses(TRietveld& model, TRefine& refine) {
  const THistogramNo h(1);
  const TPhaseNo p(1);
  model.Parameters.SetRefined(HistogramParam(h, Offset(hpBackground0, 2)), true);
  model.Parameters.SetRefined(PhaseParam(p, Offset(ppA, 2)), true);
  model.Parameters.SetRefined(AtomParam(p, TAtomNo(2), apX), true);
  model.Parameters.SetRefined(SampleParam(h, p, Offset(spGausDis1, 1)), true);
  model.Parameters.SetRefined(ScatterParam(h, TEntryNo(1), scFDoublePrime), true);
  [[maybe_unused]] const bool refined = model.IsRefined(PhaseParam(p, ppScale));
  [[maybe_unused]] const float value = refine.GetParameterValue(AtomParam(p, TAtomNo(1), apB));
  [[maybe_unused]] const TParameter member(SampleParam(h, p, spU), 1);
}

void FitsPositions(TRietveld& model, TPattern& pattern, TParamAddress address, TSample& sample) {
  const THistogramNo h(1);
  const TPhaseNo p(2);
  [[maybe_unused]] TSample* found = model.FindSample(h, p);
  [[maybe_unused]] THistogram* histogram = model.Histogram(h);
  [[maybe_unused]] TAtom* atom = model.Phase(p)->Atom(TAtomNo(3));
  [[maybe_unused]] TScatterFactor* entry = histogram->ScatterFactors.Entry(TEntryNo(1));
  [[maybe_unused]] const std::optional<THistogramNo> read = THistogramNo::Of(0);
  [[maybe_unused]] const bool same = address.Histogram() == h && address.Phase() == p && sample.Histogram == h;
  [[maybe_unused]] const bool scale = PhaseParam(p, ppScale).Type() == TParamType(ppScale);
  [[maybe_unused]] const std::optional<TParamAddress> door = ParamAddressOfNumbers(0, 2, 0, 1);
  [[maybe_unused]] const bool analytic = pattern.HasAnalyticDerivative(address);
  [[maybe_unused]] const int input = zv_pattern::PeakInputOf(address);
  [[maybe_unused]] const TDerivativeTerm term{address, 1.0};
  [[maybe_unused]] const TMember moved(address, 1.0, nullptr);
  for (const TPhaseNo each : model.PhaseNumbers()) model.FindSample(h, each);
  [[maybe_unused]] const TPhase* listed = model.Phases[p].get();
  [[maybe_unused]] const TAtom* first = model.Histograms[h] ? listed->Atoms[TAtomNo(1)].get() : nullptr;
  [[maybe_unused]] const bool none = !histogram->ScatterFactors.Items[TEntryNo(1)];
  TNumbered<THistogramNo, int> counts{0};
  counts[h] = 1;
}

void FitsPatternHistograms(TPattern& pattern, TRietveld& model, TVariable& variable) {
  for (const THistogramNo h : pattern.HistogramNumbers()) {
    for (TPhaseView& view : pattern.Views(h))
      for (const TReflection& r : view.Reflections) pattern.Peaks(h, view, r);
    pattern.Calculate(h);
    [[maybe_unused]] const double sum = pattern.WeightedSum(h) + pattern.Agreement(h, 3).Rwp + pattern.LeastWidth(h);
    [[maybe_unused]] const bool inside =
        InMeasuredRange(pattern, h, THistogramXOf<double>(pattern.Data(h).X.front())) &&
        InMeasuredRange(pattern, h, PositionOfSpacing(*model.Histogram(h), TSpacing(2.0), TWavelength(1.54)));
    [[maybe_unused]] const double work = ProfileWork(pattern, nullptr, h) + ProfileWork(pattern);
    variable.Histograms.push_back(h);
  }
  pattern.Calculate();
  pattern.UpdateWeights();
  std::vector<double> x, y;
  CalculatedPattern(model, THistogramNo(1), x, y);
  [[maybe_unused]] const THistogramNo kept = TPattern::TPeakTerms().Histogram;
  std::vector<float> map;
  float low = 0, high = 0;
  for (const TPhaseNo p : model.PhaseNumbers()) {
    ComputeMap(pattern, THistogramNo(1), p, 3, mkFourierCalc, map, low, high);
    ComputeRdf(pattern, p, 1, 10.0, 100, map.data());
  }
}

void FitsGeometry(const TCell& cell, const TSpaceGroup& group, const TSymOp& op) {
  const TFractional x{0.1, 0.2, 0.3};
  [[maybe_unused]] const double d = cell.Distance(x, group.Orbit(x).front());
  [[maybe_unused]] const double l = cell.Length(op.Apply(x) - x + op.T);
  [[maybe_unused]] const TCartesian v = cell.Orthogonalise(x) - cell.Orthogonalise(op.Apply(x));
  [[maybe_unused]] const int m = group.SiteMultiplicity(x) + group.StabiliserOrder(x);
  TAtom atom;
  atom.Position = TFractionalF(0.1f, 0.2f, 0.3f);
  [[maybe_unused]] const TCartesian at = cell.Orthogonalise(atom.Position);
  [[maybe_unused]] const double from = cell.Distance(atom.Position, x) + group.SiteMultiplicity(atom.Position);
  [[maybe_unused]] const TCell right(5, 5, 5, TDegrees(90), TDegrees(90), TDegrees(90));
  [[maybe_unused]] const double radians = cell.Angles()[0].Radians() + TDegrees::FromRadians(1).Degrees();
  std::array<float, 6> terms{};
  AnisotropicTerms({}, false, {5, 5, 5}, {TDegrees(90), TDegrees(90), TDegrees(120)}, terms);
}

void FitsCellAngles(TPhase& phase, const zv_pattern::TViewValues<double>& values) {
  phase.Alpha = TDegreesF(90.0f);
  phase.Gamma = phase.Beta;
  [[maybe_unused]] const TCell cell(phase.A, phase.B, phase.C, phase.Alpha, phase.Beta, phase.Gamma);
  [[maybe_unused]] const double shape = CellShape(phase.Alpha, phase.Beta, TDegrees(120));
  [[maybe_unused]] const double radians = phase.Alpha.Radians() + phase.Beta.Degrees();
  [[maybe_unused]] float* parameter = phase.Value(ppAlpha);
  [[maybe_unused]] const double cosine = std::cos(zv_pattern::CellAnglesOf(values)[2].Radians());
}

void FitsTwoTheta(const TCell& cell, TPeakShape& shape, zv_pattern::TAnglesOf<double>& angles) {
  [[maybe_unused]] const double trig =
      Cos(cell.Angles()[0]) + Sin(TTwoTheta::FromDegrees(40).Theta()) + Tan(angles.TwoTheta.Angle());
  angles.TwoTheta = angles.Theta.TwoTheta();
  [[maybe_unused]] const double tangent = Tan(angles.Theta) + Cos(angles.Theta) + Sin(angles.Theta);
  HowardAsymmetry(shape, 0.05, TTwoTheta::FromDegrees(40));
  FcjAsymmetry(shape, 0.02, 0.02, angles.TwoTheta);
  [[maybe_unused]] const TCell cell2(5, 5, 5, TDegrees::FromRadians(std::acos(0.5)), TDegrees::FromDegrees(trig),
                                     TDegrees(90));
}

void FitsPeakShape(const zv_pattern::TPeakContext& context, zv_pattern::TPeakOf<double>& peak) {
  zv_pattern::ShapeOf(context, zv_pattern::TGaussianVarianceOf<double>(0.01),
                      zv_pattern::TLorentzianTermOf<double>(0.5), THistogramXOf<double>(30.0), peak);
  [[maybe_unused]] const double shape = peak.H() + peak.Mix();
  [[maybe_unused]] const zv_pattern::TPeakOf<double> copy = peak;
}

void FitsEngineIndices(const TPhaseView& view, const zv_pattern::TPeakContext& c,
                       const zv_pattern::TViewValues<double>& v, THistogramData::TReflectionProfile& profile) {
  zv_pattern::TPeakOf<double> peaks[2];
  for (const TReflectionIndex index : view.ReflectionIndices())
    zv_pattern::PeaksOf(c, v, view.Reflection(index), index, 0.0, -1, peaks);
  profile.First = TPatternPointIndex(0);
  zv_pattern::TAnglesOf<double> angles;
  [[maybe_unused]] const bool reached = zv_pattern::AnglesOf(c, TSpacing(2.0), zv_pattern::WavelengthOf(v, 1), angles);
  [[maybe_unused]] const std::size_t points = (profile.First + profile.Count) - profile.First;
}

void FitsGridRows(TChartGrid& grid, TChartSeries& series, TChartValueList& list) {
  const TGridRow row = grid.Row();
  grid.SetRow(grid.FixedRows() + 1);
  [[maybe_unused]] const std::string text = grid.CellText(1, row) + grid.CellText(1, 2) + grid.GetEditText(1, row);
  [[maybe_unused]] const int rows = grid.RowCount() - grid.FixedRows();
  [[maybe_unused]] const TGridCell cell = grid.MouseCoord(0, 0);
  const TPointIndex point = TPointIndex::OfSeries(series.Count() - 1);
  series.SetPointColor(point, clRed);
  [[maybe_unused]] const double value = list.GetValue(point) + list.GetValue(0);
  [[maybe_unused]] const bool shown = point.Within(series.Count()) && !series.PointIsNull(1);
  list.SetValue(point, 1.0);
  list.StoreValue(point, 1.0);
  series.RemovePointRange(point, 1);
  [[maybe_unused]] const double read =
      series.XValue(point) + series.YValue(1) + series.MainValue(point) + series.StartValue(0);
  series.SetXValue(point, 1.0);
  series.SetYValue(0, 1.0);
  [[maybe_unused]] const int pixels = series.PointXPixel(point) + series.PointYPixel(0);
  list.InsertValue(point, 1.0);
  list.DeleteValue(0);
  series.ExchangePoints(point, 0);
  grid.OnSetEditText = [](TObject*, int, TGridRow, const std::string&) {};
}

void FitsGridCells(TPlusStringGrid& grid) {
  const TCellAt at = CellOfGrid(grid.Col(), grid.Row());
  grid.SetCellFloat(at, 1.5);
  grid.SetWideCell({1, 2}, u"x");
  [[maybe_unused]] const double sum = grid.GetCellFloat(at) + grid.GetCellFloatAll({at.Col, TRealRow::OfGrid(3)});
  [[maybe_unused]] const bool clicked = grid.ClickCellLink(at, 3, 4) || grid.OleDragStart({1, 2});
  grid.ShowCellBalloon(at);
  grid.HideRow(grid.RealRowIndex(at.Row));
  grid.UnHideRow(TRealRow::OfGrid(3));
  [[maybe_unused]] const TGridRow shown = grid.DisplRowIndex(TRealRow::OfGrid(3));
  grid.Sorting().SplitColumnCells(at.Col);
}

void FitsHistogramX(THistogram& histogram) {
  histogram.Start = THistogramX(10.0f);
  histogram.Stop = histogram.Start;
  [[maybe_unused]] const bool ranged = histogram.Start < histogram.Stop;
  const THistogramXOf<double> wide = histogram.Stop;
  [[maybe_unused]] const double sine = Sin(wide.TwoThetaOfConstantWavelength().Theta());
  [[maybe_unused]] const std::size_t points = CalculationPoints(histogram.Start, histogram.Step, histogram.Stop);
  [[maybe_unused]] const float number = histogram.Start.Value();
  histogram.Excluded.AddRegion(histogram.Start, THistogramX(20.0f));
  histogram.Excluded.SetRegion(0, histogram.Start, histogram.Stop);
  [[maybe_unused]] const bool excluded = histogram.Excluded.Covers(wide);
}

void FitsFilterEntries(TSaveDialog& save, TComboBox& box) {
  save.FilterIndex = 2;
  save.FilterIndex = TFilterEntry::OfRow(box.ItemIndex());
  [[maybe_unused]] const int row = save.FilterIndex.Row() + save.FilterIndex.Number();
  [[maybe_unused]] const std::string ext = FilterExtension("Text|*.txt", TFilterEntry::OfRow(0));
}

void FitsNumberedListSteps(TRietveld& model) {
  for (auto each = model.Histograms.begin(); each != model.Histograms.end(); ++each) (*each)->Zero = 0;
  [[maybe_unused]] const auto found = std::find(model.Phases.begin(), model.Phases.end(), nullptr);
}

void FitsFileFilters(TOpenDialog& dialog, TSaveDialog& save) {
  dialog.Filter = KindFilter(fkInput) | OpenFilter() | DataFilter();
  dialog.Filter |= DialogFilter(dfAnyFile, "All files") | ExtensionFilter("Current file type", ".txt");
  save.Filter = TGrafFileFilters::Native() | TPicture::GraphicFilter();
  save.Filter = {};
  [[maybe_unused]] const bool none = save.Filter.Empty() && dialog.Filter.Text().find("*.inp") != std::string::npos;
  [[maybe_unused]] const std::string ext = save.DefaultExt();
}

void FitsModelFile(TRietveld& scratch) {
  ModelIsFile(ReadModelSafely("a.inp"));
  ModelIsFile(WriteModelFile("b.inp"));
  if (TModelFileDone read = ReadModelWith(FileKindRow(fkFullprof).ReadModel, "c.pcr")) ModelIsFile(std::move(read));
  TModelFileDone kept;
  kept = WriteModelFile("e.inp");
  ModelIsFile(std::move(kept));
  [[maybe_unused]] const bool written = scratch.WriteInputFile("d.inp");
}

void FitsNumberedEntries(TRietveld& model, TComboBox& box, const TFormNewInput& wizard) {
  [[maybe_unused]] const TInstrument& chosen = Instruments[TInstrumentNo::OfIndex(box.ItemIndex())];
  [[maybe_unused]] const TInstrument& first = Instruments[1];
  for (const TInstrumentNo n : Instruments.Numbers()) Instruments[n].Title.clear();
  [[maybe_unused]] const std::optional<TUserMenuNo> entry = UserMenuItems.NumberOf(3);
  [[maybe_unused]] const int atoms = wizard.PhaseAtoms(TPhaseNo(1)) + wizard.HistogramType(THistogramNo(1));
  for (const std::unique_ptr<THistogram>& h : model.Histograms) h->Zero = 0;
  [[maybe_unused]] const bool none = model.Histograms.empty() || model.Histograms.size() > 2;
}

void FitsSettingsAndRuns(TMainSettingsStore& store, TSBCodeList&, TSBasic& basic) {
  store.Write({{"Configuration", "IRS"}, {zv_settings::MacroSection, zv_settings::StartUpScript}});
  store.WriteDatabases("phases.db", "atoms.db");
  [[maybe_unused]] const std::string read = zv_settings::TRoot::Read("Configuration", "IRS", "");
  TRegistry others;  // the subkeys others keep below the key, and keys beside it
  others.OpenKey("\\Software\\Zelvora\\Configuration\\EditForm", true);
  others.OpenKey("Software\\Zelvora\\Toolbars", true);
  others.OpenKey("Software\\ZelvoraTest", true);
  if (TRefine* run = RunOfOpenModel()) run->GetChi2(1);
  BindingToSetUp(true)->DataFileName = "a";
  TSBHostFunctions::Add(basic, "RUN", TSBHostProc(), '0', 0);
}

// A metafile record's kind is a row of both its ends: the writer that keeps
// the call and the player that makes it again.
struct TRecordKindRow {
  static void Write();
  static void Play();
};
struct TRecordKindWithoutPlayer {
  static void Write();
};
struct TRecordKindWithoutWriter {
  static void Play();
};
static_assert(CMetaKindRow<TRecordKindRow>);

// A table of rows keyed by an enum's values in order: `count` rows, the
// first two swapped where asked. The real tables (the dialog files', the
// file kinds', the profiles') follow their enums.
template <class Row, class E>
constexpr auto KeyedRows(E Row::*key, std::size_t count, bool swapped = false) {
  std::array<Row, 32> rows{};
  for (std::size_t i = 0; i < count; ++i)
    rows[i].*key = i < EnumValues<E>.size() ? EnumValues<E>[i] : static_cast<E>(EnumValues<E>.size() + i);
  if (swapped) std::swap(rows[0].*key, rows[1].*key);
  return rows;
}
template <std::size_t N, class Row>
constexpr std::array<Row, N> First(const std::array<Row, 32>& rows) {
  std::array<Row, N> first{};
  for (std::size_t i = 0; i < N; ++i) first[i] = rows[i];
  return first;
}
constexpr auto DialogRows = First<EnumCount<TDialogFile>>(KeyedRows(&TDialogFileInfo::File, EnumCount<TDialogFile>));
static_assert(FollowsEnum<TDialogFile>(DialogRows, &TDialogFileInfo::File));
static_assert(FollowsEnum<TFileKind>(First<EnumCount<TFileKind>>(KeyedRows(&TFileKindInfo::Kind, EnumCount<TFileKind>)),
                                     &TFileKindInfo::Kind));
constexpr unsigned PenStyles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
static_assert(FollowsEnum<TPenStyle>(PenStyles));
constexpr const char* SampleNames[spLorDis3 + 1] = {};
static_assert(FollowsEnumNumbers<TSampleParam>(SampleNames));

// The model's removals under the warrant of the delete command's Yes.
void FitsRemovalAsked(TComponent* window, TRietveld& model) {
  new TDeleteCommand(
      window, [] { return TDoomed{"phase 2"}; },
      [&model](const TRemovalConsent& Asked) {
        model.DeletePhase(TPhaseNo(2), Asked);
        model.Phases.Erase(TPhaseNo(1), Asked);
        model.Phase(TPhaseNo(1))->ClearAtoms(Asked);
        model.Parameters.DeleteConstraint(0, Asked);
      });
}

// The font pitch's stored names, from its enumerators and as a list of its own.
struct TPitchNamesListed {
  using Enum = TFontPitch;
  static constexpr const char* TypeName = "TFontPitch";
  static constexpr const char* Names[] = {"fpDefault", "fpVariable", "fpFixed"};
};
void FitsStoredNames() {
  EnumNamesOf<TFontPitch>();
  EnumNamesListed<TPitchNamesListed>();
}
// A list of stored names a value short.
struct TPitchNamesListedShort {
  using Enum = TFontPitch;
  static constexpr const char* TypeName = "TFontPitch";
  static constexpr const char* Names[] = {"fpDefault", "fpVariable"};
};

#ifdef MIXES
using TFloats6 = std::array<float, 6>;
// One line each, ending with the two kinds.
// clang-format off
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
void MixBoxRowForPresetProfile(TInstrument& preset) { preset.Profile = 3; }                             // int TProfile
void MixPresetProfileForBoxRow(TInstrument& preset) { [[maybe_unused]] const int row = preset.Profile; }  // TProfile int
void MixAtomTypeForPhaseAddress(TRietveld& m, TPhaseNo p) { m.IsRefined(PhaseParam(p, apX)); }  // TAtomParam TPhaseParam
void MixHistogramTypeForAtomAddress(TPhaseNo p, TAtomNo a) { AtomParam(p, a, hpZero); }  // THistogramParam TAtomParam
void MixPhaseTypeForSampleAddress(TRietveld& m, THistogramNo h, TPhaseNo p) { m.IsRefined(SampleParam(h, p, ppA)); }  // TPhaseParam TSampleParam
void MixSampleTypeForHistogramAddress(THistogramNo h) { HistogramParam(h, spU); }  // TSampleParam THistogramParam
void MixAtomTypeForScatterValue(TRietveld& m, THistogramNo h, TEntryNo e) { m.IsRefined(ScatterParam(h, e, apX)); }  // TAtomParam TScatterValue
void MixTypeForAddress(TParameterList& l) { l.SetRefined(ppA, true); }                     // TPhaseParam TParamAddress
void MixNumberForAddress(TRietveld& m) { m.IsRefined(6); }                                 // int TParamAddress
void MixBracedNumbersForAddress(TParameterList& l) { l.IndexOfAddress({0, 1, 0, 6}); }     // TParamAddress int
void MixOffsetLeavesKind() { [[maybe_unused]] const TPhaseParam t = Offset(apX, 2); }      // TAtomParam TPhaseParam
void MixOffsetForNumber() { [[maybe_unused]] const TSampleParam t = Offset(3, 1); }        // int TSampleParam
void MixFileKindComparedWithNumber() { [[maybe_unused]] bool b = GetFileKind("a") == 0; }  // TFileKind int
void MixNumberForFileKind(TPlotData& data) { data.ReadDataFile("a.dat", 1, 4); }           // int TFileKind
void MixFileKindForNumber() { [[maybe_unused]] const int kind = GetFileKind("a.dat"); }    // TFileKind int
void MixFileKindForPlotStatus(TPlotData& data) { data.ReadDataFile("a.dat", 1, psObserved); }  // TPlotStatus TFileKind
void MixSampleNumbersSwapped(THistogramNo h, TPhaseNo p) { SampleParam(p, h, spU); }           // TPhaseNo THistogramNo
void MixAtomNumbersSwapped(TPhaseNo p, TAtomNo a) { AtomParam(a, p, apX); }                    // TAtomNo TPhaseNo
void MixScatterNumbersSwapped(THistogramNo h, TEntryNo e) { ScatterParam(e, h, scFPrime); }    // TEntryNo THistogramNo
void MixPhaseNumberForHistogramAddress(TPhaseNo p) { HistogramParam(p, hpZero); }              // TPhaseNo THistogramNo
void MixHistogramNumberForPhaseAddress(THistogramNo h) { PhaseParam(h, ppA); }                 // THistogramNo TPhaseNo
void MixNumberForAtomOfAddress(TPhaseNo p) { AtomParam(p, 1, apX); }                           // int TAtomNo
void MixSampleFoundSwapped(TRietveld& m, THistogramNo h, TPhaseNo p) { m.FindSample(p, h); }   // TPhaseNo THistogramNo
void MixNumberForHistogram(TRietveld& m) { m.Histogram(0); }                                   // int THistogramNo
void MixHistogramForPhase(TRietveld& m, THistogramNo h) { m.Phase(h); }                        // THistogramNo TPhaseNo
void MixEntryForAtom(TPhase& phase, TEntryNo e) { phase.Atom(e); }                             // TEntryNo TAtomNo
void MixAtomForEntry(THistogram& histogram, TAtomNo a) { histogram.ScatterFactors.Entry(a); }  // TAtomNo TEntryNo
void MixPhaseForHistogramDeleted(TRietveld& m, TPhaseNo p) { m.DeleteHistogram(p); }           // TPhaseNo THistogramNo
void MixSampleMadeSwapped(TRietveld& m, THistogramNo h, TPhaseNo p) { m.NewSample(p, h); }     // TPhaseNo THistogramNo
void MixNumberMadeHistogram() { [[maybe_unused]] const THistogramNo h = 1; }                   // int THistogramNo
void MixHistogramMadePhase(THistogramNo h) { [[maybe_unused]] const TPhaseNo p = h; }          // THistogramNo TPhaseNo
void MixHistogramForNumber(THistogramNo h) { [[maybe_unused]] const int n = h; }               // THistogramNo int
void MixPhaseCounterForHistogram(TRietveld& m) { for (const TPhaseNo p : m.PhaseNumbers()) m.Histogram(p); }  // TPhaseNo THistogramNo
void MixHistogramCounterForEntry(TRietveld& m, THistogram& x) { for (const THistogramNo h : m.HistogramNumbers()) x.ScatterFactors.Entry(h); }  // THistogramNo TEntryNo
void MixAtomCounterForPhase(TRietveld& m, TPhase& x) { for (const TAtomNo a : x.AtomNumbers()) m.Phase(a); }  // TAtomNo TPhaseNo
void MixListIndexMadeAtomAsPhase(TRietveld& m) { m.Phase(TAtomNo::OfIndex(0)); }  // TAtomNo TPhaseNo
void MixPhaseIndexingHistograms(TRietveld& m, TPhaseNo p) { m.Histograms[p]; }                // TPhaseNo THistogramNo
void MixCounterIndexingPhases(TRietveld& m) { for (int i = 0; i < m.PhaseCount(); ++i) m.Phases[i]; }  // int TPhaseNo
void MixHistogramIndexingAtoms(TPhase& phase, THistogramNo h) { phase.Atoms[h]; }              // THistogramNo TAtomNo
void MixAtomIndexingEntries(THistogram& histogram, TAtomNo a) { histogram.ScatterFactors.Items[a]; }  // TAtomNo TEntryNo
void MixPhaseIndexingHistogramCounts(TNumbered<THistogramNo, int>& c, TPhaseNo p) { c[p] = 1; }  // TPhaseNo THistogramNo
void MixUnsignedIndexingHistograms(TRietveld& m, std::size_t i) { m.Histograms[i]; }           // size_t THistogramNo
// A counter is not wrapped as a model number: only a literal is (the compiler says the counter is no constant).
void MixCounterMadeHistogram(TRietveld& m, int counter) { m.Histogram(THistogramNo(counter)); }  // counter constant
void MixIndexMadePhase(TRietveld& m) { for (int index = 0; index < m.PhaseCount(); ++index) m.Phase(TPhaseNo(index)); }  // index constant
void MixSumMadeAtom(TPhase& phase, TAtomNo known) { phase.Atom(TAtomNo{known.Value() + 1}); }  // known constant
void MixSamplePairSwapped(TSample& s) { s.Histogram = s.Phase; }                               // TPhaseNo THistogramNo
void MixAddressHistogramForNumber(TParamAddress w) { [[maybe_unused]] const int n = w.Histogram(); }  // THistogramNo int
void MixAddressAtomForPhase(TParamAddress w, TPhaseNo p) { [[maybe_unused]] bool b = w.Atom() == p; }  // TAtomNo TPhaseNo
void MixRenumberedWithPhase(TParamAddress w, TPhaseNo p) { w.WithAtom(p); }                     // TPhaseNo TAtomNo
void MixAtomTypeThroughNumberDoor(TPhaseNo p) { ParamAddressOfNumbers(0, p.Value(), 0, apX); }  // TAtomParam int
void MixAtomTypeThroughValueDoor() { ValueAddressOfNumbers(0, 1, 1, apX); }                     // TAtomParam int
void MixTypedNumberThroughDoor(THistogramNo h) { ParamAddressOfNumbers(h, 1, 0, 3); }           // THistogramNo int
void MixPhaseTypeComparedWithAtomType(TPhaseNo p) { [[maybe_unused]] bool b = PhaseParam(p, ppScale).Type() == apX; }  // TParamType TAtomParam
void MixTypeForNumber(TParamAddress w) { [[maybe_unused]] const int t = w.Type(); }  // TParamType int
void MixTypeForPhaseTypeTest(TParamAddress w) { IsPhaseParamType(w.Type()); }        // TParamType int
void MixNumbersForAnalyticDerivative(TPattern& pattern) { pattern.HasAnalyticDerivative(1, 0, 0, 26); }  // int TParamAddress
void MixNumbersForPeakInput() { zv_pattern::PeakInputOf(1, 0, 0, 1); }                       // int TParamAddress
void MixNumbersForDerivativeTerm() { [[maybe_unused]] const TDerivativeTerm term{1, 1.0}; }  // int TParamAddress
void MixNumbersForMember() { [[maybe_unused]] const int h = TMember().H; }                   // TMember H
void MixNumberForPatternHistogram(TPattern& pattern) { pattern.Data(1); }                     // int THistogramNo
void MixPhaseForPatternHistogram(TPattern& pattern, TPhaseNo p) { pattern.Views(p); }          // TPhaseNo THistogramNo
void MixCounterForPatternHistogram(TPattern& t) { for (int h = 0; h < t.HistogramCount(); ++h) t.Data(h); }  // int THistogramNo
void MixAllAsZeroForPatternHistogram(TPattern& pattern) { pattern.Calculate(0); }              // int THistogramNo
void MixPhaseForWeightedSum(const TPattern& pattern, TPhaseNo p) { pattern.WeightedSum(p); }   // TPhaseNo THistogramNo
void MixNumberForWeights(TPattern& pattern) { pattern.UpdateWeights(1); }                      // int THistogramNo
void MixPhaseForAgreement(const TPattern& pattern, TPhaseNo p) { pattern.Agreement(p, 0); }    // TPhaseNo THistogramNo
void MixPhaseForPatternPeaks(const TPattern& t, TPhaseNo p, const TPhaseView& v) { t.Peaks(p, v, v.Reflections[TReflectionIndex(0)]); }  // TPhaseNo THistogramNo
void MixNumberForStructureFactors(TPattern& pattern, TPhaseView& view) { pattern.UpdateStructureFactors(1, view); }  // int THistogramNo
void MixPhaseForMeasuredRange(const TPattern& pattern, TPhaseNo p) { InMeasuredRange(pattern, p, 1.0); }  // TPhaseNo THistogramNo
void MixPhaseForMapHistogram(TPattern& t, TPhaseNo p, std::vector<float>& m, float& f) { ComputeMap(t, p, p, 3, 0, m, f, f); }  // TPhaseNo THistogramNo
void MixNumberForMapPhase(TPattern& t, std::vector<float>& m, float& f) { ComputeMap(t, THistogramNo(1), 1, 3, 0, m, f, f); }  // int TPhaseNo
void MixHistogramForRdfPhase(const TPattern& t, THistogramNo h, float* v) { ComputeRdf(t, h, 1, 10.0, 100, v); }  // THistogramNo TPhaseNo
void MixNumberForProfileWork(const TPattern& pattern) { ProfileWork(pattern, nullptr, 1); }    // int THistogramNo
void MixNumberForCalculatedPattern(TRietveld& m, std::vector<double>& x) { CalculatedPattern(m, 1, x, x); }  // int THistogramNo
void MixNumberForAffectedHistogram(TVariable& variable) { variable.Histograms.push_back(1); }  // int THistogramNo
void MixPeakTermsHistogramForNumber(const TPattern::TPeakTerms& t) { [[maybe_unused]] const int h = t.Histogram; }  // THistogramNo int
void MixCartesianDistance(TCell c, TFractional x) { c.Distance(c.Orthogonalise(x), x); }       // TCartesian TFractional
void MixFractionalForCartesian(TFractional x) { [[maybe_unused]] const TCartesian v = x; }     // TFractional TCartesian
void MixCartesianPlusFractional(const TCell& c, TFractional x) { c.Orthogonalise(x) + x; }     // TCartesian TFractional
void MixCartesianForSite(const TSpaceGroup& g, TCartesian v) { g.SiteMultiplicity(v); }        // TCartesian TFractional
void MixCartesianForOperation(const TSymOp& op, TCartesian v) { op.Apply(v); }                 // TCartesian TFractional
void MixIndicesForFractional(const TCell& c, const TMiller& h) { c.Length(ToVec(h)); }         // TVec3 TFractional
void MixBracedNumbersForFractional(const TCell& c) { c.Length({0.5, 0, 0}); }                  // double TFractional
void MixAtomPositionForCartesian(const TAtom& atom) { [[maybe_unused]] const TCartesian v = atom.Position; }  // TFractionalF TCartesian
void MixCartesianIntoAtomPosition(TAtom& atom, const TCell& c) { atom.Position = c.Orthogonalise(atom.Position); }  // TCartesian TFractionalF
void MixAtomPositionBesideCartesian(const TCell& c, const TAtom& a) { c.Distance(c.Orthogonalise(a.Position), a.Position); }  // TCartesian TFractional
void MixNumbersForAtomPosition(TAtom& atom) { atom.Position = {0.1f, 0.2f, 0.3f}; }  // float TFractionalF
void MixNumbersForModelSite() { SiteMultiplicity("P 1", 0.1f, 0.2f, 0.3f); }                 // float TFractionalF
void MixCartesianForModelSite(TCartesian v) { SiteMultiplicity("P 1", v); }                   // TCartesian TFractionalF
void MixModelChangedSaid() { ModelChanged = true; }                                          // TModelChangedFlag operator
void MixModelMarkedSaved() { ModelChanged.SetSaved(); }                                       // TModelChangedFlag SetSaved
void MixAtomTypeForNumber() { [[maybe_unused]] const int t = apX; }                         // TAtomParam int
void MixNumberForAtomType(TAtom& atom) { atom.Value(1); }                                     // int TAtomParam
void MixNumberForCrystalClass() { CrystalClassRow(3); }                                       // int TCrystalClass
void MixCrystalClassForNumber(const TSpaceGroupInfo& i) { [[maybe_unused]] const int c = i.CrystalClass; }  // TCrystalClass int
void MixTripleForCartesian() { [[maybe_unused]] const TCartesian v = TVec3{1, 2, 3}; }         // TVec3 TCartesian
void MixRadiansForDegrees() { TCell(5, 5, 5, 90 * DegToRad, 90 * DegToRad, 90 * DegToRad); }   // double TDegrees
void MixNumberForDegrees() { TCell(5, 5, 5, 90, 90, 120); }                                    // int TDegrees
void MixDegreesForNumber() { [[maybe_unused]] const double a = TDegrees(90); }                 // TDegrees double
void MixDegreesForLength(TDegrees r) { TCell(r, 5, 5, r, r, r); }                              // TDegrees double
void MixDegreesComparedWithNumber(const TCell& c) { [[maybe_unused]] bool b = c.Angles()[0] > 90; }  // TDegrees int
void MixDegreesIntoCosine(const TCell& c) { std::cos(c.Angles()[1]); }                               // TDegrees double
void MixNumbersForAngles(TFloats6& t) { AnisotropicTerms({}, 0, {}, std::array<double, 3>{}, t); }   // double TDegrees
void MixRadiansForCellAngle(TPhase& phase) { phase.Alpha = 1.5708f; }                               // float TDegreesF
void MixNumbersForCellShape() { CellShape(60.0, 60.0, 120.0); }                                      // double TDegrees
void MixBareAnglesForCell(const TPhase& p) { TCell(p.A, p.B, p.C, p.Alpha.Degrees(), p.Beta.Degrees(), p.Gamma.Degrees()); }  // float TDegrees
void MixCellAngleForNumber(const TPhase& phase) { [[maybe_unused]] const float a = phase.Alpha; }     // TDegreesF float
void MixCellAngleStorage(TPhase& phase) { [[maybe_unused]] float* v = &phase.Gamma; }                // TDegreesF float
void MixDoubleDegreesIntoCellAngle(TPhase& phase) { phase.Beta = TDegrees(90); }                      // TDegrees TDegreesF
void MixCellAngleIntoCosine(const TPhase& phase) { std::cos(phase.Gamma); }                            // TDegreesF double
void MixDegreeNumberForCosine(const TCell& c) { Cos(c.Angles()[0].Degrees()); }                      // double TDegreesOf
void MixRadiansForTwoTheta(TPeakShape& shape) { HowardAsymmetry(shape, 0.05, 2 * std::asin(0.2)); }  // double TTwoTheta
void MixRadiansIntoPeakTwoTheta(zv_pattern::TAnglesOf<double>& a) { a.TwoTheta = 2 * a.Theta; }       // TBraggThetaOf int
void MixEngineAngleByHand(const zv_pattern::TViewValues<double>& v) { zv_pattern::CellAnglesOf(v)[0] * DegToRad; }  // TDegreesOf double
// An angle made from a number says its unit (a literal is in degrees); theta and 2theta meet the trig functions apart.
void MixArcSineMadeDegrees(double s) { TCell(5, 5, 5, TDegrees(std::asin(s)), TDegrees(90), TDegrees(90)); }  // asin constant
void MixNumberMadeDegrees(double x) { TCell(5, 5, 5, TDegrees(x), TDegrees(90), TDegrees(90)); }            // x constant
void MixNumberMadeCellAngle(TPhase& phase, float x) { phase.Alpha = TDegreesF(x); }                          // x constant
void MixTwoThetaIntoSine(const THistogram& h) { Sin(THistogramXOf<double>(h.Start).TwoThetaOfConstantWavelength()); }  // TTwoThetaOf TDegreesOf
void MixTwoThetaIntoCosine(TTwoTheta t) { Cos(t); }                                                           // TTwoThetaOf TDegreesOf
void MixThetaForTwoTheta(TPeakShape& s) { HowardAsymmetry(s, 0.05, TTwoTheta::FromDegrees(40).Theta()); }    // TDegreesOf TTwoTheta
void MixTwoThetaForCellAngle(TTwoTheta t) { TCell(5, 5, 5, t, t, t); }                                        // TTwoTheta TDegrees
void MixNumberMadeTwoTheta(double x) { [[maybe_unused]] const TTwoTheta t(x); }                              // TTwoThetaOf double
void MixAngleMadeTwoTheta(TDegrees a) { [[maybe_unused]] const TTwoTheta t(a); }                             // TTwoThetaOf private
// The terms a peak's shape is made of, and its place, are kinds that do not swap.
void MixWidthTermsSwapped(const zv_pattern::TPeakContext& c, zv_pattern::TPeakOf<double>& p, zv_pattern::TGaussianVarianceOf<double> g, zv_pattern::TLorentzianTermOf<double> l) { zv_pattern::ShapeOf(c, l, g, THistogramXOf<double>(30.0), p); }  // TLorentzianTermOf TGaussianVarianceOf
void MixBareNumbersForShape(const zv_pattern::TPeakContext& c, zv_pattern::TPeakOf<double>& p) { zv_pattern::ShapeOf(c, 0.01, 0.5, 30.0, p); }  // double TGaussianVarianceOf
void MixBarePositionForShape(const zv_pattern::TPeakContext& c, zv_pattern::TPeakOf<double>& p, zv_pattern::TGaussianVarianceOf<double> g, zv_pattern::TLorentzianTermOf<double> l) { zv_pattern::ShapeOf(c, g, l, p.Position, p); }  // double THistogramXOf
// A peak's width and mixing are made by ShapeOf alone, which holds them at their bounds.
void MixPeakWidthSetOutsideShapeOf(zv_pattern::TPeakOf<double>& peak) { peak.H = 0.1; }       // TPeakOf H
void MixPeakMixingSetOutsideShapeOf(zv_pattern::TPeakOf<double>& peak) { peak.FMix = 1.2; }   // TPeakOf FMix
void MixPeakWidthWrittenThroughItsReading(zv_pattern::TPeakOf<double>& peak) { peak.H() *= 2; }  // TPeakOf H
// A place among the points is not one among the reflections, nor the reverse.
void MixPointForReflection(const TPhaseView& v, const THistogramData::TReflectionProfile& p) { v.Reflection(p.First); }  // TPatternPointIndex TReflectionIndex
void MixReflectionForPoint(THistogramData::TReflectionProfile& p, const TPhaseView& v) { p.First = v.IndexOf(v.Reflections[TReflectionIndex(0)]); }  // TReflectionIndex TPatternPointIndex
void MixPlacesOfKindsCompared(const TPhaseView& v, const THistogramData::TReflectionProfile& p) { [[maybe_unused]] bool b = p.First < v.IndexOf(v.Reflections[TReflectionIndex(0)]); }  // TPatternPointIndex TReflectionIndex
void MixCounterForReflection(const zv_pattern::TPeakContext& c, const zv_pattern::TViewValues<double>& v, const TReflection& r, zv_pattern::TPeakOf<double>* out) { for (std::size_t k = 0; k < 2; ++k) zv_pattern::PeaksOf(c, v, r, k, 0.0, -1, out); }  // long TReflectionIndex
void MixBarePlaceForReflection(const TPhaseView& v, std::size_t place) { v.Reflections[place]; }  // TReflectionIndex size_t
void MixReflectionsAsVector(TPhaseView& v) { [[maybe_unused]] std::vector<TReflection>& r = v.Reflections; }  // vector TIndexed
void MixRowForPoint(TChartSeries& s, TGridRow row) { s.PointIsNull(row); }                      // TGridRow TPointIndex
void MixCurrentRowForPoint(TChartGrid& g, TChartSeries& s) { s.SetPointColor(g.Row() - 2, clRed); }  // TGridRow TPointIndex
void MixLastRowForPoint(TChartGrid& g, TChartSeries& s) { s.PointLabel(g.RowCount() - 1); }      // TGridRow TPointIndex
void MixClickedRowForPoint(TChartGrid& g, TChartSeries& s) { s.RemovePoint(g.MouseCoord(0, 0).Row); }  // TGridRow TPointIndex
void MixRowForValueIndex(TChartGrid& g, TChartValueList& l) { l.GetValue(g.Row()); }             // TGridRow TPointIndex
void MixRowForNumber(TChartGrid& g) { [[maybe_unused]] const int row = g.Row(); }                // TGridRow int
void MixPointForRow(TChartGrid& g, TPointIndex p) { g.SetRow(p); }                               // TPointIndex TGridRow
void MixCounterMadeRow(TChartGrid& g, int counter) { g.CellText(1, counter); }                    // counter constant
// A column and the two kinds of row are instances of one index kind, and still no one of them passes for another.
void MixClickedColumnAsNumber(TChartGrid& g) { g.SetCol(g.MouseCoord(0, 0).Col); }                     // TGridCol int
void MixClickedColumnMadeRow(TChartGrid& g) { g.SetRow(TGridRow::OfGrid(g.MouseCoord(0, 0).Col)); }     // TGridCol int
void MixClickedColumnForRow(TChartGrid& g) { g.SetRow(g.MouseCoord(0, 0).Col); }                        // TGridCol TGridRow
void MixRealRowForLayerRow(TChartGrid& g) { g.SetRow(TRealRow::OfGrid(1)); }                             // TRealRow TGridRow
void MixColumnsCountedAsRows(TChartGrid& g) { [[maybe_unused]] const int n = g.MouseCoord(0, 0).Col - g.Row(); }  // TGridCol TGridRow
void MixLayerCellForRealCell(TChartGrid& c, TPlusStringGrid& g) { g.GetCellFloatAll(c.MouseCoord(0, 0)); }  // TGridCell TRealCellAt
void MixBareCell(TPlusStringGrid& g) { g.GetCellInt(g.Col(), g.Row()); }                                  // TCellAt int
void MixCellRowForColumn(TPlusStringGrid& g) { g.SetCellInt(TCellAt{TGridRow::OfGrid(g.Row()), TGridCol::OfGrid(g.Col())}, 1); }  // TGridRow TGridCol
void MixCounterMadeColumn(TPlusStringGrid& g, int counter) { g.GetWideCell(TCellAt{counter, 1}); }        // counter constant
void MixShownRowForRealRow(TPlusStringGrid& g) { g.GetCellFloatAll(TRealCellAt{1, TGridRow::OfGrid(g.Row())}); }  // TGridRow TRealRow
void MixRealRowForShownRow(TPlusStringGrid& g) { g.SetCellFloat(TCellAt{1, TRealRow::OfGrid(g.Row())}, 1.0); }  // TRealRow TGridRow
void MixBareCellColour(TPlusStringGrid& g) { g.SetCellColor(g.Col(), g.Row(), clRed); }                   // TCellAt int
void MixBareCellReadOnly(TPlusStringGrid& g) { g.IsCellReadOnly(g.Col(), g.Row()); }                      // TCellAt int
void MixBareCellControl(TPlusStringGrid& g) { g.GetCellControl(g.Col(), g.Row()); }                       // TCellAt int
void MixRealRowForShownCellText(TPlusStringGrid& g) { g.GetCellPlainText(TCellAt{1, TRealRow::OfGrid(2)}); }  // TRealRow TGridRow
void MixShownRowForHiddenText(TPlusStringGrid& g) { g.GetAllCellText(TRealCellAt{1, TGridRow::OfGrid(g.Row())}); }  // TGridRow TRealRow
// The string grid's hooks and cell calls take a cell, as the windows call and override them.
void MixSwappedPairIntoEditHook(TPlusStringGrid& g) { g.CanEditCell(g.Row(), g.Col()); }                  // TCellAt int
void MixBarePairIntoCheckBox(TPlusStringGrid& g, int c, int r) { g.AddCellCheckBox(c, r, true, false); }   // TCellAt int
void MixBarePairIntoColourHook(TPlusStringGrid& g, TBrush* b, TFont* f) { g.DoGetCellColor(g.Col(), g.Row(), {}, b, f); }  // TCellAt int
void MixBarePairOverridesHook() { struct G : TPlusStringGrid { using TPlusStringGrid::TPlusStringGrid; bool CanEditCell(int, int, bool) override { return true; } }; }  // CanEditCell override
void MixBareCornersIntoClearRect(TPlusStringGrid& g) { g.ClearRect(g.Col(), g.Row(), g.Col(), g.Row()); }  // TCellAt int
void MixSortRowsForColumn(TPlusStringGrid& g, TCellAt a, TCellAt b) { g.Sorting().CompareRows(a.Row, b.Row, a.Col); }  // TGridRow TGridCol
void MixRealRowIntoCheckState(TPlusStringGrid& g, bool& b) { g.GetCellCheckState(TCellAt{1, TRealRow::OfGrid(g.Row())}, b); }  // TRealRow TGridRow
void MixRealCellIntoGraphic(TPlusStringGrid& g) { g.CreateCellGraphic(TRealCellAt{1, TRealRow::OfGrid(2)}); }  // TRealCellAt TCellAt
void MixLayerRowForRealRow(TChartGrid& c, TPlusStringGrid& g) { g.GetAllCellText(TRealCellAt{1, c.MouseCoord(0, 0).Row}); }  // TGridRow TRealRow
// The grid layer's hooks take a cell, in every grid: a pair of numbers, swapped or not, reaches none
// of them, nor does an override written with one.
void MixBarePairIntoEditText(TStringGrid& g) { g.SetEditText(g.Col(), g.Row(), "1"); }                   // TGridCell int
void MixSwappedPairIntoEditMask(TDrawGrid& g) { g.GetEditMask(g.Row(), g.Col()); }                        // TGridCell int
void MixSwappedCellIntoEditText(TStringGrid& g, TGridCell At) { g.GetEditText(TGridCell{At.Row, At.Col}); }  // TGridRow TGridCol
void MixBarePairOverridesDrawHook() { struct G : TStringGrid { using TStringGrid::TStringGrid; void DrawCell(int, int, TRect, TGridDrawState) override {} }; }  // DrawCell override
void MixBarePairOverridesSelectHook() { struct G : TDrawGrid { using TDrawGrid::TDrawGrid; bool SelectCell(int, int) override { return true; } }; }  // SelectCell override
void MixBarePairOverridesNumberHook() { struct G : TStringGrid { using TStringGrid::TStringGrid; void StoreCellNumber(int, int, TShownNumber, const std::string&) override {} }; }  // StoreCellNumber override
void MixSwappedPairIntoFixedHook(TPlusStringGrid& g) { g.IsFixedCell(g.Row(), g.Col()); }                 // TGridCell int
void MixBarePairIntoRepaint(TBaseGrid& g) { g.RepaintCell(g.Col(), g.Row()); }                            // TGridCell int
void MixBarePairIntoMerge(TBaseGrid& g) { g.MergeCells(g.Col(), g.Row(), 2, 2); }                         // TGridCell int
void MixBarePairIntoSplit(TBaseGrid& g) { g.SplitCells(g.Col(), g.Row()); }                               // TGridCell int
void MixBarePairIntoDisplText(TBaseGrid& g, std::string& s) { g.GetDisplText(g.Col(), g.Row(), s); }     // TGridCell int
void MixBarePairIntoTextHook(TBaseGrid& g, TCanvas* c) { g.DrawCellText(c, g.Col(), g.Row(), {}, {}); }  // TGridCell int
void MixBarePairOverridesFormatHook() { struct G : TBaseGrid { using TBaseGrid::TBaseGrid; void GetCellDefaults(int, int, TCellGradientDirection&, bool&, TVAlignment&, TAlignment&, TColor&, TFont*, TBrush*) override {} }; }  // GetCellDefaults override
void MixBarePairIntoUndo(TPlusGridUndoRedo& u, TPlusStringGrid& g) { u.AddChange(g.Col(), g.Row(), "", "1"); }  // TGridCell int
void MixSwappedPairIntoChecker(TPlusStringGridCheck& k, TPlusStringGrid& g) { k.Correct(g.Row(), g.Col(), "1"); }  // TGridCell int
void MixBarePairOverridesChecker() { struct K : TPlusStringGridCheck { using TPlusStringGridCheck::TPlusStringGridCheck; std::string MarkError(int, int, const std::string& v) override { return v; } }; }  // MarkError override
// A node is named by its real row: a shown row, or a bare number, names none.
void MixShownRowExpandsNode(TPlusStringGrid& g) { g.ExpandNode(TGridRow::OfGrid(g.Row())); }              // TGridRow TRealRow
void MixBareRowContractsNode(TPlusStringGrid& g) { g.ContractNode(g.Row()); }                             // Row constexpr
void MixShownRowRemovesNode(TPlusStringGrid& g, TCellAt At) { g.RemoveNode(At.Row); }                     // TGridRow TRealRow
void MixBareRowDeletesChildRow(TPlusStringGrid& g) { g.DeleteChildRow(g.RealRowIndex(g.Row())); }          // Row constexpr
// Rows are hidden and mapped by their kinds: a shown row, or a bare number, hides none.
void MixShownRowHidden(TPlusStringGrid& g, TCellAt At) { g.HideRow(At.Row); }                          // TGridRow TRealRow
void MixBareRowHidden(TPlusStringGrid& g) { g.HideRow(g.Row()); }                                       // Row constexpr
void MixShownRowShownAgain(TPlusStringGrid& g, TCellAt At) { g.UnHideRow(At.Row); }                     // TGridRow TRealRow
void MixRealRowMappedAsShown(TPlusStringGrid& g, TRealRow r) { g.RealRowIndex(r); }                    // TRealRow TGridRow
void MixBareRowMappedToReal(TPlusStringGrid& g) { g.RealRowIndex(g.Row()); }                            // Row constexpr
void MixRealIndexAsNumber(TPlusStringGrid& g, TCellAt At) { [[maybe_unused]] const int r = g.RealRowIndex(At.Row); }  // TRealRow int
void MixShownRowMappedAsReal(TPlusStringGrid& g, TCellAt At) { g.DisplRowIndex(At.Row); }               // TGridRow TRealRow
void MixShownIndexAsRealRow(TPlusStringGrid& g, TRealRow r) { g.HideRow(g.DisplRowIndex(r)); }          // TGridRow TRealRow
// The edit cycle's steps are the in-place editors' alone; the files part's keyed steps its own.
void MixEditCycleFromOutside(TPlusStringGrid& g) { TGridEditorDoor::SelectCell(g, {1, 1}); }           // SelectCell private
void MixLeavingByKeyFromOutside(TPlusStringGrid& g) { TGridEditorDoor::SetLeavingByKey(g, true); }        // SetLeavingByKey private
// The validation's state is its own: a window neither fakes a pending edit,
// lifts the guard nor moves an edit's start; the editors do through the door.
void MixValidationStepFromOutside(TPlusStringGrid& g) { g.MoveCurrentCell(TGridValidation::TKey(), {1, 2}); }  // TKey protected
void MixValidatePendingFromOutside(TPlusStringGrid& g) { g.SetValidatePending(false); }                        // SetValidatePending protected
void MixValidationGuardFromOutside(TPlusStringGrid& g) { g.SetValidating(true); }                              // SetValidating protected
void MixEditStartFromOutside(TPlusStringGrid& g) { g.SetEditStartText("x"); }                                  // SetEditStartText protected
void MixRefusedValueForgottenFromOutside(TPlusStringGrid& g) { g.ForgetRefusedValue(); }                      // ForgetRefusedValue protected
void MixValidationDoorFromOutside(TPlusStringGrid& g) { TGridEditorDoor::SetValidatePending(g, false); }      // SetValidatePending private
// The edit cycle's state is the editing part's: a window neither marks an
// escaped text, silences the editor's changes, closes a pop-up edit nor hooks
// a control; the editors do through the door, the grid through its steps.
void MixEditStepFromOutside(TPlusStringGrid& g) { g.SelectCurrentCell({}); }                                   // TKey private
void MixValidationKeyForEditStep(TPlusStringGrid& g) { g.RestartEditFrom(TGridValidation::TKey(), "x"); }     // TGridValidation TGridEditing
void MixEditShowStepsFromOutside(TPlusStringGrid& g) { g.CanEditShowSteps(true); }                            // CanEditShowSteps protected
void MixEditingRestoredFromOutside(TPlusStringGrid& g) { g.SetEditingRestored(true); }                         // SetEditingRestored protected
void MixEscapedMarkFromOutside(TPlusStringGrid& g) { g.KeepEscapedMark("x", {}); }                             // KeepEscapedMark protected
void MixEditChangeSilencedFromOutside(TPlusStringGrid& g) { g.SetSuppressEditChange(true); }                   // SetSuppressEditChange protected
void MixPopupClosedFromOutside(TPlusStringGrid& g) { g.SetPopupClosed(true); }                                 // SetPopupClosed protected
void MixLinkControlHookedFromOutside(TPlusStringGrid& g, TWinControl* c) { g.HookEditLinkControl(c); }         // HookEditLinkControl protected
void MixLinkProcFromOutside(TPlusStringGrid& g, TMessage& m) { g.EditLinkWindowProc(m); }                      // EditLinkWindowProc private
void MixLinkControlUnhookedFromOutside(TPlusStringGrid& g, TWinControl* c) { g.UnhookEditLinkControl(c); }     // UnhookEditLinkControl protected
void MixEditDoorFromOutside(TPlusStringGrid& g) { TGridEditorDoor::NotePopupClosed(g); }                       // NotePopupClosed private
void MixFilesStepFromOutside(TPlusStringGrid& g) { g.NoteRowCountSet({}); }                               // TGridFilesKey private
void MixDragStepFromOutside(TPlusStringGrid& g) { g.PressPoint({}); }                                     // TKey private
void MixDragKeyForFilesStep(TPlusStringGrid& g) { g.NoteRowCountSet(TGridDragDrop::TKey()); }              // TGridDragDrop TGridFilesKey
void MixHintCellForgotFromOutside(TPlusStringGrid& g) { g.ForgetHintCell(); }                             // ForgetHintCell protected
// The parts' cells are cell addresses too.
void MixBareLinkCell(TPlusStringGrid& g) { g.ClickCellLink(g.Col(), g.Row(), 3, 4); }                     // TCellAt int
void MixBareBalloonCell(TPlusStringGrid& g) { g.ShowCellBalloon(g.Col(), g.Row()); }                      // TCellAt int
void MixBareDragCell(TPlusStringGrid& g) { g.OleDragStart(g.Col(), g.Row()); }                            // TCellAt int
void MixBarePasteCell(TPlusStringGrid& g) { g.PasteText(g.Col(), g.Row(), "a"); }                         // TCellAt int
void MixClipboardStepFromOutside(TPlusStringGrid& g) { g.RowMarked({}, 1); }                              // TKey private
void MixKeysStepFromOutside(TPlusStringGrid& g, uint16_t& k) { g.BaseKeyDown({}, k, {}); }                // TKey private
void MixScrollKeyForKeysStep(TPlusStringGrid& g) { g.FocusCellByKey(TGridScrollingKey(), 1, 1, true); }  // TGridScrollingKey TGridKeys
void MixKeyStepsFromOutside(TPlusStringGrid& g, uint16_t& k) { g.KeyDownSteps(k, {}); }                    // KeyDownSteps protected
void MixGotoForgottenFromOutside(TPlusStringGrid& g) { g.ForgetGotoText(); }                              // ForgetGotoText protected
void MixPanStartedFromOutside(TPlusStringGrid& g) { g.Panning().StartPanning({1, 2}); }                // StartPanning private
// A part the grid holds takes the grid's messages, and is made, by the grid's own pass alone.
void MixPanMessageFromOutside(TPlusStringGrid& g, TMessage& m) { g.Panning().TakeMessage({}, m); }    // TGridOwnerPass private
void MixPanPartMadeOutside(TPlusStringGrid& g) { TGridPanning p(TGridOwnerPass(), g); }                // TGridOwnerPass private
// The mouse part's presses and its state are its own; its keyed steps open to its key alone.
void MixMouseStepFromOutside(TPlusStringGrid& g) { g.LayerMouseDown({}, mbLeft, {}, 1, 2); }             // TKey private
void MixKeysKeyForMouseStep(TPlusStringGrid& g) { g.SetGridState(TGridKeys::TKey(), gsNormal); }        // TGridKeys TGridMouse
void MixPressFromOutside(TPlusStringGrid& g) { g.CellMouseDown(mbLeft, {}, 1, 2); }                      // CellMouseDown protected
void MixPressStateFromOutside(TPlusStringGrid& g) { g.DragTookRelease(); }                               // DragTookRelease protected
void MixDisjunctPressFromOutside(TPlusStringGrid& g) { g.TGridMouse::DisjunctCellSelectStep({1, 2}, {}); }  // DisjunctCellSelectStep protected
void MixEditingRestoredByMouseFromOutside(TPlusStringGrid& g) { g.SetEditingRestoredByMouse({}, true); }               // TKey private
void MixPointerStepFromOutside(TPlusStringGrid& g) { g.EndLayerMove({}); }                              // TKey private
void MixMouseKeyForPointerStep(TPlusStringGrid& g) { g.MoveIndex(TGridMouse::TKey()); }                  // TGridMouse TGridPointer
void MixPointerLeftFromOutside(TPlusStringGrid& g) { g.MouseLeaveSteps(); }                              // MouseLeaveSteps protected
void MixLineMoveEndedFromOutside(TPlusStringGrid& g) { g.EndEnhMove(true, 1, 2); }                        // EndEnhMove protected
void MixCounterMadeFilterRow(TPlusStringGrid& g, int counter) { g.Filtering().MatchFilter(counter); }     // counter constant
// The nodes part keeps its marks to itself: the grid's painting and mouse
// code read a node's glyph, no one outside moves column 0's marks.
void MixNodeGlyphFromOutside(TPlusStringGrid& g) { g.NodeGraphic(1)->CellBoolean = true; }              // NodeGraphic protected
void MixNodeMarksTakenFromOutside(TPlusStringGrid& g) { g.TakeRowMarks(); }                             // TGridNodes private
void MixGroupColumnMovedFromOutside(TPlusStringGrid& g) { g.GroupRemoveCol(0); }                        // TGridNodes private
// The sorting part moves rows through its own steps: no one outside trades a
// row's marks, forgets the reported row or runs a sort's frame.
void MixSortRowMarksFromOutside(TPlusStringGrid& g) { g.SwapRowModified({}, 1, 2); }                      // TGridSortingKey private
void MixKeysKeyForSortStep(TPlusStringGrid& g) { g.ForgetReportedRow(TGridKeys::TKey()); }               // TGridKeys TGridSortingKey
void MixSortFrameFromOutside(TPlusStringGrid& g) { g.Sorting().SortFrame(0); }                           // TGridSorting private
void MixSortColumnFollowedFromOutside(TPlusStringGrid& g) { g.Sorting().FollowColumnMove({}, 0, 1); }    // TGridOwnerPass private
void MixRowSplitAsColumn(TPlusStringGrid& g, TCellAt At) { g.Sorting().SplitColumnCells(At.Row); }      // TGridRow TGridCol
void MixBareColumnSplit(TPlusStringGrid& g) { g.Sorting().SplitColumnCells(g.Col()); }                  // Col constexpr
void MixRowMergedAsColumn(TPlusStringGrid& g, TCellAt At) { g.Sorting().MergeColumnCells(At.Row, true); }  // TGridRow TGridCol
// The cell graphics part draws the shown text through its own key alone.
void MixShownTextStepFromOutside(TPlusStringGrid& g, TCellTextKind& k) { g.ShownCellText({}, {1, 1}, k); }   // TGridGraphicsKey private
void MixSortKeyForGraphicsStep(TPlusStringGrid& g, TCellTextKind& k) { g.ShownCellText(TGridSortingKey(), {1, 1}, k); }  // TGridSortingKey TGridGraphicsKey
void MixGraphicDrawnFromOutside(TPlusStringGrid& g) { g.Graphics().DrawGraphicComment({}); }             // TGridGraphics private
void MixCounterMadePoint(TChartSeries& s, int counter) { s.PointIsNull(TPointIndex(counter)); }   // counter constant
// A series' points are reached from outside it by their index kind alone.
void MixCounterForPointColor(TChartSeries& s, int counter) { s.PointColor(counter); }            // counter constant
void MixCounterRemovesPoint(TChartSeries& s, int counter) { s.RemovePoint(counter); }           // counter constant
void MixCounterForPointLabel(TChartSeries& s, int counter) { s.SetPointLabel(counter, "a"); }    // counter constant
void MixCounterForListValue(TChartValueList& l, int counter) { l.SetValue(counter, 1.0); }      // counter constant
void MixBarePositionReachedOutside(TChartSeries& s) { s.PointColorAt(0); }                      // PointColorAt protected
void MixRowIntoValueSetter(TChartGrid& g, TChartValueList& l) { l.SetValueAt(g.Row().Index(), 1.0); }  // TChartValueList SetValueAt
void MixRowIntoStoredValue(TChartGrid& g, TChartValueList& l) { l.StoreValue(g.Row().Index(), 1.0); }  // Row constexpr
void MixCounterIntoStoredValue(TChartValueList& l, int counter) { l.StoreValue(counter, 1.0); }          // counter constant
void MixRowIntoRemovedRange(TChartGrid& g, TChartSeries& s) { s.RemovePointRange(g.Row().Index(), 1); }  // Row constexpr
void MixCounterIntoRemovedRange(TChartSeries& s, int counter) { s.RemovePointRange(counter, 1); }         // counter constant
// A series' values and its lists' are read from outside by a point alone: the bare positions are its kernels'.
void MixRowIntoValueRead(TChartGrid& g, TChartValueList& l) { l.ValueAt(g.Row().Index()); }               // ValueAt private
void MixRowIntoSeriesX(TChartGrid& g, TChartSeries& s) { s.XValueAt(g.Row().Index()); }                   // XValueAt protected
void MixRowIntoSeriesY(TChartGrid& g, TChartSeries& s) { s.YValueAt(g.Row().Index()); }                   // YValueAt protected
void MixRowIntoMainValue(TChartGrid& g, TChartSeries& s) { s.MainValueAt(g.Row().Index()); }              // MainValueAt protected
void MixRowIntoStartValue(TChartGrid& g, TChartSeries& s) { s.StartValueAt(g.Row().Index()); }            // StartValueAt protected
void MixRowIntoSeriesKernel(TChartGrid& g, TChartSeries& s) { TChartSeries::ValueAt(s.YValues(), g.Row().Index()); }  // ValueAt protected
void MixRowIntoFunctionKernel(TChartGrid& g, TChartSeries& s) { TGrafFunction::ValueAt(s.XValues(), g.Row().Index()); }  // ValueAt protected
void MixRowForSeriesX(TChartGrid& g, TChartSeries& s) { s.XValue(g.Row()); }                               // TGridRow TPointIndex
void MixRowIntoSeriesYSetter(TChartGrid& g, TChartSeries& s) { s.SetYValue(g.Row().Index(), 1.0); }      // Row constexpr
void MixCounterForSeriesMain(TChartSeries& s, int counter) { s.MainValue(counter); }                      // counter constant
// A point's pixel, a list's value put in or taken out, and two points swapped: by the point's index kind alone.
void MixCounterForPointPixel(TChartSeries& s, int counter) { s.PointXPixel(counter); }                    // counter constant
void MixBarePixelReachedOutside(TChartSeries& s) { s.PointXPixelAt(0); }                                  // PointXPixelAt protected
void MixCounterInsertsValue(TChartValueList& l, int counter) { l.InsertValue(counter, 1.0); }             // counter constant
void MixCountersExchangePoints(TChartSeries& s, int counter) { s.ExchangePoints(counter, 0); }           // counter constant
void MixBareExchangeReachedOutside(TChartSeries& s) { s.ExchangePointsAt(0, 1); }                        // ExchangePointsAt protected
void MixCellAsNumbers(TChartGrid& g, int& c, int& r) { g.MouseToCell(0, 0, c, r); }              // MouseToCell private
void MixEditHookByCell(TChartGrid& g, TCustomGrid& plain) { g.GetEditText(CellOfGrid(1, plain.Row())); }  // GetEditText private
void MixNumberRowInEditEvent(TChartGrid& g) { g.OnSetEditText = [](TObject*, int, int, const std::string&) {}; }  // TSetEditEvent int
// A place on a histogram's x is in its job's unit: an angle only through TwoThetaOfConstantWavelength.
void MixRadiansIntoHistogramLimit(THistogram& h) { h.Start = 2 * std::asin(0.2); }                  // double THistogramX
void MixHistogramLimitIntoStdCosine(const THistogram& h) { std::cos(h.Stop); }                        // THistogramX double
void MixHistogramLimitMadeDegrees(const THistogram& h) { Sin(TDegrees(h.Start).Half()); }              // THistogramX TDegrees
void MixHistogramLimitPlusNumber(const THistogram& h) { h.Stop + 0.5; }                                   // THistogramX double
void MixHistogramLimitForNumber(const THistogram& h) { [[maybe_unused]] const float x = h.Start; }      // THistogramX float
void MixHistogramLimitComparedWithNumber(const THistogram& h) { [[maybe_unused]] bool b = h.Stop > 90; }  // THistogramX int
void MixRadiansIntoExcludedRegion(THistogram& h) { h.Excluded.AddRegion(2 * std::asin(0.2), 1.0f); }  // double THistogramX
void MixNumberReadAsExcludedRegion(THistogram& h, float a) { h.Excluded.SetRegion(0, a, a); }              // float THistogramX
void MixNumbersForCalculationRange() { CalculationPoints(5.0, 0.01, 90.0); }                             // double THistogramXOf
void MixNumberForDataFileStart(const std::vector<double>& c) { WriteDatFile("a.dat", "a", 10.0, 0.01, c); }  // double THistogramXOf
// A file dialog's filter is made only by the tables that know the files; the file-kinds
// table's maker and the macro's are classes of one file each, named nowhere else.
void MixLiteralForFilter(TOpenDialog* dialog) { dialog->Filter = "Input files|*.inp"; }              // char TFileFilter
void MixTextForFilter(TOpenDialog* dialog, const std::string& text) { dialog->Filter = text; }       // string TFileFilter
void MixLiteralMadeFilter(TOpenDialog* dialog) { dialog->Filter = TFileFilter("Input files|*.inp"); }  // TFileFilter private
void MixBracedLiteralForFilter(TOpenDialog* dialog) { dialog->Filter = {"Input files|*.inp"}; }      // TFileFilter explicit
void MixLiteralJoinedToFilter(TOpenDialog* dialog) { dialog->Filter = KindFilter(fkInput) | "All|*.*"; }  // TFileFilter char
void MixLiteralAddedToFilter(TOpenDialog* dialog) { dialog->Filter = DialogFilter(dfAnyFile) + "|Input|*.inp"; }  // TFileFilter char
void MixTableMakerOutsideTable(TOpenDialog* dialog) { dialog->Filter = TFileKindFilters::Of("Input|*.inp"); }  // TFileKindFilters declared
void MixMacroMakerOutsideMacros(TOpenDialog* dialog) { dialog->Filter = TMacroArgumentFilter::Of("Input|*.inp"); }  // TMacroArgumentFilter declared
// A save dialog's default extension is its filter's chosen kind's, never set apart from it.
void MixExtensionApartFromFilter(TSaveDialog* dialog) { dialog->DefaultExt = "txt"; }  // DefaultExt TOpenDialog
// The model is marked as its file only with what a read or a write of it gave.
void MixNameMarksModelAsFile() { ModelIsFile("a.inp"); }                                        // char TModelFileDone
void MixFlagMarksModelAsFile(bool written) { ModelIsFile(written); }                            // bool TModelFileDone
void MixFlagMadeFileDone(bool written) { ModelIsFile(TModelFileDone(written, "a.inp", true)); }  // TModelFileDone private
// A read or a write marks the model as the file it read or wrote, and only the program's model.
void MixScratchWriteMarksModel(TRietveld& scratch) { ModelIsFile(scratch.WriteInputFile("b.inp")); }  // bool TModelFileDone
void MixScratchModelWrittenAsModel(TRietveld& scratch) { ModelIsFile(WriteModelFile(scratch, "b.inp")); }  // TRietveld WriteModelFile
void MixScratchModelReadAsModel(TRietveld& scratch) { ModelIsFile(ReadModelWith(FileKindRow(fkFullprof).ReadModel, scratch, "c.pcr")); }  // TRietveld ReadModelWith
void MixReadNamedAnotherFile() { ModelIsFile(ReadModelSafely("a.inp"), "b.inp"); }              // TModelFileDone ModelIsFile
// What a read or a write gave marks the model once, moved to ModelIsFile: it is neither copied nor given again.
void MixFileDoneCopied(const TModelFileDone& done) { [[maybe_unused]] const TModelFileDone kept = done; }  // TModelFileDone deleted
void MixFileDoneGivenAgain(TModelFileDone& done) { ModelIsFile(done); }                                  // TModelFileDone rvalue
// A filter's entries count from 1: a box's 0-based row is one only through OfRow.
void MixComboRowForFilterEntry(TSaveDialog& d, TComboBox& box) { d.FilterIndex = box.ItemIndex(); }  // ItemIndex constexpr
void MixComboRowForExtension(TComboBox& box) { FilterExtension("Text|*.txt", box.ItemIndex()); }      // ItemIndex constexpr
void MixFilterEntryForNumber(const TSaveDialog& d) { [[maybe_unused]] const int n = d.FilterIndex; }  // TFilterEntry int
// A numbered list's items are reached by number, or a step at a time: no bare number through its iterator.
void MixCounterThroughBegin(TRietveld& m, int counter) { m.Histograms.begin()[counter]; }       // TSteppingIterator int
void MixCounterAddedToBegin(TRietveld& m, int counter) { *(m.Phases.begin() + counter); }         // TSteppingIterator int
// Bragg's theta, a spacing and a place on x are kinds of their own.
void MixThetaForTwoThetaInEngine(TPeakShape& s, const zv_pattern::TAnglesOf<double>& a) { HowardAsymmetry(s, 0.05, a.Theta); }  // TBraggThetaOf TTwoThetaOf
void MixThetaIntoStdTangent(const zv_pattern::TAnglesOf<double>& a) { std::tan(a.Theta); }        // TBraggThetaOf double
void MixThetaForNumber(const zv_pattern::TAnglesOf<double>& a) { [[maybe_unused]] const double t = a.Theta; }  // TBraggThetaOf double
void MixWavelengthForSpacing(const THistogram& h, TSpacing d) { PositionOfSpacing(h, 1.54, d); }   // double TSpacingOf
void MixNumberForSpacing(const THistogram& h) { PositionOfSpacing(h, 2.0, 1.54); }                 // double TSpacingOf
void MixSpacingForPlace(const TPattern& t, THistogramNo h, TSpacing d) { InMeasuredRange(t, h, d); }  // TSpacingOf THistogramXOf
void MixNumberForPlace(const TPattern& t, THistogramNo h) { InMeasuredRange(t, h, 30.0); }          // double THistogramXOf
void MixPlaceForNumber(const THistogram& h, TSpacing d) { [[maybe_unused]] const double x = PositionOfSpacing(h, d, TWavelength(1.54)); }  // THistogramXOf double
// A wavelength is a kind of its own: a number, an angle's degrees or a spacing's Angstrom take not its place.
void MixNumberForWavelength(const THistogram& h, TSpacing d) { PositionOfSpacing(h, d, 1.54); }              // double TWavelengthOf
void MixSpacingForWavelength(const THistogram& h, TSpacing d) { PositionOfSpacing(h, d, d.Angstrom()); }      // double TWavelengthOf
void MixDegreesForWavelength(const THistogram& h, TSpacing d) { PositionOfSpacing(h, d, TTwoTheta::FromDegrees(40).Degrees()); }  // double TWavelengthOf
void MixThetaForLambda(const zv_pattern::TPeakContext& c, zv_pattern::TAnglesOf<double>& a) { zv_pattern::AnglesOf(c, TSpacing(2.0), a.Theta.Radians(), a); }  // TWavelengthOf double
void MixSpacingForLambda(const zv_pattern::TPeakContext& c, zv_pattern::TAnglesOf<double>& a, TSpacing d) { zv_pattern::AnglesOf(c, d, d.Angstrom(), a); }  // TWavelengthOf double
// A list numbered from 1 is reached by its numbers alone, not as the vector it keeps.
void MixPositionIndexingHistograms(TRietveld& m) { m.Histograms.at(0); }                         // at TNumberedList
void MixPositionIndexingPhaseData(TRietveld& m) { m.Phases.data()[0]; }                          // data TNumberedList
void MixNumberedListAsVector(TRietveld& m) { [[maybe_unused]] std::vector<std::unique_ptr<TPhase>>& v = m.Phases; }  // vector TNumberedList
void MixPositionErasedFromPhases(TRietveld& m) { m.Phases.erase(m.Phases.begin()); }            // erase TNumberedList
// An array of presets or menu entries numbered from 1 takes its own numbers, not a box's 0-based row.
void MixComboRowForPreset(TComboBox& box) { Instruments[box.ItemIndex()]; }                      // ItemIndex constexpr
void MixCounterForPreset(int counter) { Instruments[counter]; }                                  // counter constant
void MixMenuEntryForPreset(TUserMenuNo n) { Instruments[n]; }                                    // TUserMenuNo TInstrumentNo
void MixHistogramForWizardPhase(const TFormNewInput& w, THistogramNo h) { w.PhaseAtoms(h); }    // THistogramNo TPhaseNo
// The program's settings store is written only through the settings table, a value of it only through its row:
// its key is reached by no literal (a path made at run time is refused as the store resolves it) and with no pass
// but the table's.
void MixSettingsKeyOpenedByHand() { TRegIniFile ini(zv_settings::TRoot::Pass()); }                            // Pass private
void MixSettingsKeyPassMadeByHand() { [[maybe_unused]] TProgramKeyPass pass; }                                 // TProgramKeyPass private
void MixSettingsKeyByItsText() { TRegIniFile ini("Software\\Zelvora"); }                                       // TRegKeyPath Zelvora
void MixSettingsTableKeyOpenedByItsText(TRegistry& r) { r.OpenKey("\\Software\\Zelvora\\Configuration", true); }  // TRegKeyPath Zelvora
void MixSettingsKeyBehindAnIniFile() { TRegistryIniFile ini("Software\\Zelvora\\Configuration\\Scales"); }        // TRegKeyPath Zelvora
void MixTableValueWrittenByHand(TMainSettingsStore& s) { s.Ini().WriteBool("Configuration", "RDOnTop", true); }  // Ini private
// A host function is registered only through basic/host_interface.h, given to no target of the program but the one
// whose units are compiled under app/text/hostunit.h (include_layers shows the header refused elsewhere).
void MixHostFunctionRegisteredAnywhere(TSBasic& b) { b.AddFunction("RUN", TSBHostProc(), '0', 0); }  // AddFunction private
// A unit of host functions reaches the engine binding only through RunOfOpenModel or BindingToSetUp.
#include "app/text/hostunit.h"
void MixHostFunctionReadsTheBinding(TSBCodeList&) { Refinement->GetChi2(1); }       // poisoned Refinement
void MixHostFunctionStartsTheBinding(TSBCodeList&) { ::Refinement->RunCycle(); }   // poisoned Refinement
// A kind of record without its player, or without its writer, is no row the replay takes.
template <CMetaKindRow Row> void ReplayRow(Row);
void MixRecordKindWithoutPlayer() { ReplayRow(TRecordKindWithoutPlayer{}); }  // TRecordKindWithoutPlayer Play
void MixRecordKindWithoutWriter() { ReplayRow(TRecordKindWithoutWriter{}); }  // TRecordKindWithoutWriter Write
// A table indexed by an enum has a row for each value, in the enum's order: a value added without its row is refused.
void MixDialogFileWithoutItsRow() { static_assert(FollowsEnum<TDialogFile>(First<EnumCount<TDialogFile> - 1>(KeyedRows(&TDialogFileInfo::File, 12)), &TDialogFileInfo::File), "a row for each TDialogFile"); }  // TDialogFile row
void MixDialogFileRowsSwapped() { static_assert(FollowsEnum<TDialogFile>(First<EnumCount<TDialogFile>>(KeyedRows(&TDialogFileInfo::File, EnumCount<TDialogFile>, true)), &TDialogFileInfo::File), "TDialogFile in order"); }  // TDialogFile order
void MixDialogFileRowTooMany() { static_assert(FollowsEnum<TDialogFile>(First<EnumCount<TDialogFile> + 1>(KeyedRows(&TDialogFileInfo::File, 14)), &TDialogFileInfo::File), "a row for each TDialogFile"); }  // TDialogFile row
void MixFileKindWithoutItsRow() { static_assert(FollowsEnum<TFileKind>(First<EnumCount<TFileKind> - 1>(KeyedRows(&TFileKindInfo::Kind, 9)), &TFileKindInfo::Kind), "a row for each TFileKind"); }  // TFileKind row
void MixProfileWithoutItsRow() { static_assert(FollowsEnum<TProfile>(First<6>(KeyedRows(&TProfileInfo::Profile, 6)), &TProfileInfo::Profile), "a row for each TProfile"); }  // TProfile row
void MixPenStyleWithoutItsValue() { constexpr unsigned styles[] = {0, 1, 2, 3, 4, 5, 6, 7}; static_assert(FollowsEnum<TPenStyle>(styles), "a value for each TPenStyle"); }  // TPenStyle value
void MixStepTableWithItsEnd() { constexpr double days[EnumCount<TDateTimeStep>] = {}; static_assert(FollowsEnum<TDateTimeStep>(days, dtNone), "a value for each TDateTimeStep"); }  // TDateTimeStep value
void MixSampleNameWithoutItsRow() { constexpr const char* names[spLorDis3] = {}; static_assert(FollowsEnumNumbers<TSampleParam>(names), "a row at each TSampleParam number"); }  // TSampleParam number
void MixTableOfAnEnumWithoutItsType() { constexpr int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; static_assert(FollowsEnum<TTypeKind>(kinds)); }  // TTypeKind CFixedEnum
// The names a form stores for an enum's values are its enumerators', made by the compiler; a list stated
// where they differ has a name for each value.
void MixStoredNamesWrittenByHand() { [[maybe_unused]] const TEnumInfo pitches("TFontPitch", {"fpDefault", "fpVariable"}); }  // TEnumInfo private
void MixStoredNamesOfAnEnumWithoutItsType() { EnumNamesOf<TTypeKind>(); }  // TTypeKind CStoredEnum
void MixStoredNamesOfAnEnumWithGaps() { EnumNamesOf<TSampleParam>(); }  // TSampleParam CStoredEnum
void MixStoredNamesListedShort() { EnumNamesListed<TPitchNamesListedShort>(); }  // TPitchNamesListedShort CNameForEachValue
// A window of the start-up list is made by its maker alone and leaves it only as it goes.
void MixWindowSetByHand() { FormSample = new TFormSample(nullptr); }  // TStartUpWindow TFormSample
void MixWindowClearedByHand() { FormSample = nullptr; }               // TStartUpWindow nullptr_t
void MixWindowForgottenByHand(TFormSample* f) { FormSample.Forget(f); }  // Forget private
void MixWindowMadeByHand() { FormSample.Make(); }                        // Make private
void MixWindowTakenBare() { [[maybe_unused]] TCustomForm* w = FormSample; }  // TStartUpWindow TCustomForm
void MixWindowAskedAsPointer() { [[maybe_unused]] bool same = FormSample == nullptr; }  // TStartUpWindow nullptr_t
// A removal from the model, as a plain menu item that asks nothing would
// write it: each takes the warrant of a Yes (TRemovalConsent), which only its
// named doors make, and which cannot be kept from one Yes for another removal.
void MixPlainMenuItemDeletesPhase(TTBPopupMenu* menu) { AddPopupItem(menu, "Delete", [](TObject*) { Model->DeletePhase(TPhaseNo(2)); }); }  // TPhaseNo TRemovalConsent
void MixHistogramDeletedUnasked(TRietveld& m) { m.DeleteHistogram(THistogramNo(2)); }             // THistogramNo TRemovalConsent
void MixSampleDeletedUnasked(TRietveld& m) { m.DeleteSample(THistogramNo(1), TPhaseNo(1)); }      // TPhaseNo TRemovalConsent
void MixPhaseErasedUnasked(TRietveld& m) { m.Phases.Erase(TPhaseNo(1)); }                         // TPhaseNo TRemovalConsent
void MixHistogramsClearedUnasked(TRietveld& m) { m.Histograms.clear(); }                          // TNumberedList clear
void MixLastAtomDroppedUnasked(TPhase& phase) { phase.Atoms.pop_back(); }                         // TNumberedList pop_back
void MixAtomsClearedUnasked(TPhase& phase) { phase.ClearAtoms(); }                                // TPhase TRemovalConsent
void MixConstraintDeletedUnasked(TRietveld& m) { m.Parameters.DeleteConstraint(0); }              // TParameterList TRemovalConsent
void MixParametersClearedUnasked(TRietveld& m) { m.Parameters.Clear(); }                          // TParameterList TRemovalConsent
void MixAtomsRenumberedUnasked(TRietveld& m) { m.Parameters.RenumberAtoms(TPhaseNo(1), {1}); }    // TParameterList TRemovalConsent
void MixScatterEntryDeletedUnasked(THistogram& h) { h.ScatterFactors.Delete(TEntryNo(1)); }       // TEntryNo TRemovalConsent
void MixScatterEntriesClearedUnasked(THistogram& h) { h.ScatterFactors.Clear(); }                 // TScatterList TRemovalConsent
void MixScatterTableClearedUnasked(TScatterFactor& e) { e.ClearPoints(); }                        // TScatterFactor TRemovalConsent
void MixBackgroundClearedUnasked(THistogram& h) { h.Background.ClearPoints(); }                   // TBackGround TRemovalConsent
void MixRegionDeletedUnasked(THistogram& h) { h.Excluded.Delete(1); }                             // TExcluded TRemovalConsent
void MixRegionsClearedUnasked(THistogram& h) { h.Excluded.Clear(); }                              // TExcluded TRemovalConsent
void MixPointDeletedUnasked(THistogram& h) { h.Background.Points.Delete(0); }                     // TPairList TRemovalConsent
void MixPointDeletedByValueUnasked(THistogram& h) { h.Background.Points.DeleteEqual(10, 100); }   // TPairList TRemovalConsent
void MixPointsClearedUnasked(THistogram& h) { h.Background.Points.Clear(); }                      // TPairList TRemovalConsent
void MixConsentMadeByHand() { [[maybe_unused]] const TRemovalConsent made; }                      // TRemovalConsent private
void MixConsentTakenFromItsDoor() { TRemovalConsent::UserSaidYes(); }                              // TRemovalConsent UserSaidYes
void MixConsentKeptForLater(const TRemovalConsent& Asked) { static const TRemovalConsent kept = Asked; }  // TRemovalConsent deleted
// The model's lists themselves (TKeptList): an item leaves only by a
// removal that takes the warrant, the list is replaced whole only by its
// Replace, which takes it too, and the pointer of an owned item is handed
// out constant; nor does the object that holds a list assign.
void MixSampleErasedFromItsList(TRietveld& m) { m.Samples.erase(m.Samples.begin()); }          // TKeptList erase
void MixSamplesClearedByTheList(TRietveld& m) { m.Samples.clear(); }                           // TKeptList clear
void MixLastSampleDropped(TRietveld& m) { m.Samples.pop_back(); }                              // TKeptList pop_back
void MixSamplesResizedDown(TRietveld& m) { m.Samples.resize(1); }                              // TKeptList resize
void MixSamplesAssigned(TRietveld& m, const TRietveld& opened) { m.Samples = opened.Samples; }  // TKeptList deleted
void MixSamplesSwapped(TRietveld& m, TRietveld& other) { std::swap(m.Samples, other.Samples); }  // swap TKeptList
void MixSamplesSwappedByTheList(TRietveld& m, TRietveld& other) { m.Samples.swap(other.Samples); }  // TKeptList swap
void MixSamplesMovedOut(TRietveld& m) { std::vector<std::unique_ptr<TSample>> taken = std::move(m.Samples); }  // TKeptList vector
void MixSamplesErasedIfUnasked(TRietveld& m) { m.Samples.EraseIf([](const auto&) { return true; }); }  // EraseIf TRemovalConsent
void MixSamplesReplacedUnasked(TRietveld& m, const TRietveld& opened) { m.Samples.Replace(opened.Samples); }  // Replace TRemovalConsent
void MixSampleResetInItsList(TRietveld& m) { m.Samples[0].reset(); }                           // unique_ptr reset
void MixSampleReleasedInItsList(TRietveld& m) { m.Samples.front().release(); }                 // unique_ptr release
void MixSampleReplacedInItsList(TRietveld& m) { m.Samples.back() = std::make_unique<TSample>(); }  // unique_ptr operator
void MixSampleResetInAWalk(TRietveld& m) { for (auto& s : m.Samples) s.reset(); }              // unique_ptr reset
void MixRefinedErased(TParameterList& l) { l.Refined.erase(l.Refined.begin()); }              // TKeptList erase
void MixRefinedCleared(TParameterList& l) { l.Refined.clear(); }                               // TKeptList clear
void MixRefinedErasedIf(TParameterList& l) { std::erase_if(l.Refined, [](const auto&) { return true; }); }  // erase_if TKeptList
void MixLastRefinedDropped(TParameterList& l) { l.Refined.pop_back(); }                        // TKeptList pop_back
void MixRefinedResizedDown(TParameterList& l) { l.Refined.resize(0); }                         // TKeptList resize
void MixRefinedReset(TParameterList& l) { l.Refined[0] = nullptr; }                            // unique_ptr operator
void MixConstraintErased(TParameterList& l) { l.Constraints.erase(l.Constraints.begin()); }    // TKeptList erase
void MixConstraintsCleared(TParameterList& l) { l.Constraints.clear(); }                       // TKeptList clear
void MixLastConstraintDropped(TParameterList& l) { l.Constraints.pop_back(); }                 // TKeptList pop_back
void MixConstraintsResizedDown(TParameterList& l) { l.Constraints.resize(0); }                 // TKeptList resize
void MixConstraintsAssigned(TParameterList& l, const TParameterList& page) { l.Constraints = page.Constraints; }  // TKeptList deleted
void MixConstraintsSwapped(TParameterList& l, TParameterList& page) { std::swap(l.Constraints, page.Constraints); }  // swap TKeptList
void MixConstraintReset(TParameterList& l) { l.Constraints.front().reset(); }                  // unique_ptr reset
void MixConstraintsPageWrittenUnasked(TRietveld& m, const TParameterList& page) { m.Parameters = page; }  // TParameterList deleted
void MixConstraintsPageReplacedUnasked(TRietveld& m, const TParameterList& page) { m.Parameters.Replace(page); }  // Replace TRemovalConsent
void MixParametersSwapped(TRietveld& m, TParameterList& page) { std::swap(m.Parameters, page); }  // swap TParameterList
void MixPointErasedFromItsList(THistogram& h) { h.Background.Points.Items.erase(h.Background.Points.Items.begin()); }  // TKeptList erase
void MixPointsClearedByTheList(THistogram& h) { h.Background.Points.Items.clear(); }           // TKeptList clear
void MixLastPointDropped(THistogram& h) { h.Background.Points.Items.pop_back(); }              // TKeptList pop_back
void MixPointsResizedDown(THistogram& h) { h.Background.Points.Items.resize(0); }              // TKeptList resize
void MixPointsAssigned(THistogram& h) { h.Background.Points.Items = {}; }                      // TKeptList operator
void MixRegionsAssigned(THistogram& h, const THistogram& other) { h.Excluded.Regions = other.Excluded.Regions; }  // TPairList deleted
void MixRegionsSwapped(THistogram& h, THistogram& other) { std::swap(h.Excluded.Regions.Items, other.Excluded.Regions.Items); }  // swap TKeptList
void MixScatterTableAssigned(TScatterFactor& e, const TScatterFactor& other) { e.Table = other.Table; }  // TPairList deleted
void MixPhasesAssigned(TRietveld& m, const TRietveld& opened) { m.Phases = opened.Phases; }    // TNumberedList deleted
void MixPhasesCancelledUnasked(TRietveld& m, const TRietveld& opened) { m.Phases.Replace(opened.Phases); }  // Replace TRemovalConsent
void MixHistogramsSwapped(TRietveld& m, TRietveld& other) { std::swap(m.Histograms, other.Histograms); }  // swap TNumberedList
void MixAtomsAssigned(TPhase& phase, const TPhase& other) { phase.Atoms = other.Atoms; }      // TNumberedList deleted
void MixAtomResetInItsList(TPhase& phase) { phase.Atoms[TAtomNo(1)].reset(); }                 // unique_ptr reset
void MixScatterEntriesAssigned(THistogram& h, const THistogram& other) { h.ScatterFactors.Items = other.ScatterFactors.Items; }  // TNumberedList deleted
void MixPhaseAssigned(TRietveld& m, const TPhase& other) { *m.Phase(TPhaseNo(1)) = other; }   // TPhase deleted
void MixPhaseAssignedUnasked(TRietveld& m, const TPhase& other) { m.Phase(TPhaseNo(1))->Assign(other); }  // Assign TRemovalConsent
void MixHistogramAssigned(TRietveld& m, const THistogram& other) { *m.Histogram(THistogramNo(1)) = other; }  // THistogram deleted
void MixBackgroundAssigned(THistogram& h) { h.Background = zv_model::TBackGround(); }         // TBackGround deleted
void MixExcludedAssigned(THistogram& h) { h.Excluded = TExcluded(); }                          // TExcluded deleted
void MixScatterListAssigned(THistogram& h) { h.ScatterFactors = TScatterList(); }             // TScatterList deleted
void MixConsentOfTheCancel() { TRemovalConsent::ChangesCancelled(); }                          // TRemovalConsent ChangesCancelled
void MixConsentOfTheModelsReset() { TRemovalConsent::ModelReplacedWhole(); }                   // TRemovalConsent ModelReplacedWhole
void MixConsentOfTheListsRule() { TRemovalConsent::ListOwnRule(); }                            // TRemovalConsent ListOwnRule
// A model window's page is written back by difference: no warrant is made
// for the write itself, an element leaves the page's list only with the
// warrant its delete command gave, and only the list spends what it kept.
void MixPageWrittenBackWhole(TPhase& phase) { phase.ClearAtoms(TRemovalConsent::PageWrittenBack()); }  // TRemovalConsent PageWrittenBack
void MixPageKeptWarrantTaken() { TRemovalConsent::KeptOnPage(); }                              // TRemovalConsent KeptOnPage
void MixDeleteAllAtomsAskingNothing(TPageList<int>& atoms) { for (const int a : atoms.Shown()) atoms.Remove(a); }  // TPageList Remove
void MixPageListCopiedWithItsWarrants(const TPageList<int>& atoms) { TPageList<int> kept = atoms; }  // TPageList deleted
void MixAtomDeletedUnasked(TRietveld& m) { m.DeleteAtom(TPhaseNo(1), TAtomNo(1)); }            // TAtomNo TRemovalConsent
// A structure file's reader makes the phase it reads and takes no phase: a
// model's phase handed to it, to have its atoms replaced without a question,
// is refused; what was read goes into a model's phase only with the warrant.
void MixModelPhaseGivenToTheAtomReader(TRietveld& m) { (void)ReadAtomFile("a.txt", *m.Phase(TPhaseNo(1))); }  // ReadAtomFile TPhase
void MixModelPhaseGivenToTheExpoReader(TRietveld& m) { (void)ReadExpoXyzFile("a.xyz", *m.Phase(TPhaseNo(1))); }  // ReadExpoXyzFile TPhase
void MixModelPhaseGivenToTheCifReader(TRietveld& m) { (void)ReadCifFile("a.cif", *m.Phase(TPhaseNo(1))); }  // ReadCifFile TPhase
void MixReadAtomsPutIntoAPhaseUnasked(TPhase& phase) { phase.Atoms.Replace(ReadAtomFile("a.txt", phase.SpaceGroup)->Atoms); }  // Replace TRemovalConsent
// clang-format on
#endif
