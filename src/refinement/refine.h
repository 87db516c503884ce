// The binding of the refinement engine library ("zudezez.dll"): loading and
// unloading it, writing the model to the work input file and starting the
// engine on it, running cycles one at a time, finishing or abandoning a run,
// and fetching results. Every engine error code becomes a message.
//
// Run state (State()): see rsNew .. rsInEngineCall.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/rietclass.h"
#include "platform/rtl/dynlib.h"

class TPlotData;

// Run states: new, idle (finished, abandoned or failed), started, a cycle
// done, converged, inside an engine call.
enum TRunState : int { rsNew = 0, rsIdle = 1, rsStarted = 2, rsCycleDone = 3, rsConverged = 4, rsInEngineCall = 5 };

// Local error codes, beside the engine's own.
constexpr int reUnstable = 200;     // an exception in an engine call, or a non-finite result
constexpr int reNameTooLong = 504;  // a file name that does not fit the engine's buffers
constexpr int reNotLoaded = 901;    // the engine is not loaded

// The text of an error code as the macro functions report it.
std::string EngineErrorText(int code);
// The text ShowError starts its message for a code with.
std::string ShownErrorText(int code);
// The codes the binding has a text of its own for (the rest are "Error: " and the code).
std::vector<int> EngineErrorCodes();

// The engine's limits on the model's values (engine/zudezez/README.md), which
// errors 49 and 56 enforce: the binding names the value that broke one.
namespace EngineValueLimits {
constexpr double MinCellLength = 0.1, MaxCellLength = 1000;  // Angstrom
constexpr double MinCellAngle = 5, MaxCellAngle = 175;       // degrees
constexpr double MinCellShape = 0.01;                        // V / (a b c)
constexpr double MaxDisplacement = 1000;                     // B, Bij and the overall B, in size
constexpr double MaxCoordinate = 1000;                       // fractional coordinates, in size
constexpr double MaxBaseWidth = 100;                         // a peak's reach, in FWHMs
constexpr double MaxPointsPerHistogram = 1000000;            // of a calculated range, or a data file
}  // namespace EngineValueLimits

// V / (a b c) of a cell with these angles: how far from flat it is.
double CellShape(TDegrees Alpha, TDegrees Beta, TDegrees Gamma);

// What else the engine refuses in a sample's values (errors 53 and 54), said
// of the field: empty when it takes them. A preferred orientation other than
// 1 needs a value above 0 and a direction, and so does a refined one (at 1
// the engine takes it, and its first cycle fails as unstable); the
// Finger-Cox-Jephcoat asymmetry takes no negative S/L or D/L.
std::string PreferredOrientationRefusal(float Value, float H, float K, float L, bool Refined);
std::string AsymmetryRefusal(TProfile Profile, float SL, float DL);
// What the engine refuses in a background of Terms coefficients (errors 60
// and 61): an amorphous term with an amplitude but no distance R, two user
// points at one x. Said of the coefficient or points ("B1 (an amplitude ..."),
// empty when it takes it.
std::string BackgroundRefusal(const zv_model::TBackGround& Background, int Terms);

class TRefine;
// The file of the kind Extension (".out") that the last run of ModelFile
// left, to show as that model's: this session's run of it (Binding's, when
// it was of that file), else the newest one an earlier run left, in the
// per-user run folder (the note written there at its start names the model)
// or beside the model file. Empty when there is none.
std::string RunFileOf(const TRefine* Binding, const std::string& ModelFile, const std::string& Extension);

// The program's binding of the engine: one run at a time, started on Model,
// stepped a cycle per call and finished or abandoned. Every failure is said
// (when Messages is on), kept in LastError and unloads the engine.
class TRefine {
public:
  // Nothing is loaded until the first start.
  TRefine();
  virtual ~TRefine();
  TRefine(const TRefine&) = delete;
  TRefine& operator=(const TRefine&) = delete;

  // Whether the engine library is loaded (a failure unloads it).
  bool IsLoaded() const { return FLoaded; }
  // The loaded library (nullptr when none); the Fourier window looks up its
  // map entry in it.
  HMODULE Module() const { return FModule; }
  TRunState State() const { return FState; }
  int CycleCount() const { return FCycleCount; }
  // A run the engine still holds open after at least one cycle: its refined
  // values are in the engine alone until it is finished. A failed start or
  // cycle closed the run, so it holds none.
  bool HoldsRefinedValues() const {
    return FLoaded && FCycleCount > 0 && (FState == rsCycleDone || FState == rsConverged);
  }
  // The engine library's file as loaded, or as it is looked for: what a
  // message names (LibraryName keeps the name the settings give).
  std::string EngineFileName() const;
  // Whether the engine's run was started on this model as it stands now,
  // not on another or on this one before it was read anew: only then are
  // the engine's values the model's.
  bool RunIsOf(const TRietveld* model) const;
  // The run's updated model was read back into its model: the run goes on
  // being that model's.
  void UpdatedModelRead();
  // Whether the last run was finished with its updated model written (the
  // file BaseName + ".upd"); a start, or a run closed otherwise, clears it,
  // so that an updated model an earlier run left is never taken for this
  // run's.
  bool UpdateWritten() const { return FUpdateWritten; }
  int Converged() const { return FConverged; }

  // Loads the library LibraryName names, once; a library that cannot be
  // loaded, or lacks an entry, is said and leaves nothing loaded.
  void LoadEngine();
  // Frees the engine's memory and the library; said when nothing was loaded.
  void UnloadEngine();
  // Writes Model to the work input file and starts the engine on it, with
  // DataFileName and BaseName (made when empty): rsStarted, or rsIdle with
  // the error said and in LastError. The engine is loaded anew for it.
  void StartRefinement();
  // One least-squares cycle of the started run: rsCycleDone, rsConverged when
  // the engine says so, or rsIdle with the error said.
  void RunCycle();
  // Ends the run; with `update` the engine writes the updated model
  // (BaseName + ".upd", UpdateWritten). rsIdle afterwards.
  void FinishRefinement(bool update);
  // Abandons the run without writing anything: rsIdle.
  void QuickClose();
  // Says the message of an engine or local error code (none for 0), keeps it
  // in LastError, and unloads the engine after a failure.
  void ShowError(int code);

  // Progress of the running cycle in percent, 0 when not loaded.
  int GetProgress();
  // Agreement factors of histogram h; 0 when not loaded.
  float GetRp(int h);
  float GetRwp(int h);
  float GetChi2(int h);
  // The three at once (0 when not loaded): those the check at the end of the
  // start or the last cycle read, while the engine has changed nothing since;
  // else from one engine call.
  void GetAgreement(int h, float& rp, float& rwp, float& chi2);
  // The value the engine gives for the address, whatever its status; 0 when
  // not loaded.
  float GetParameterValue(TParamAddress address);
  // The standard error; 0 when not loaded or when the engine reports a
  // status other than 0.
  float GetParameterError(TParamAddress address);
  // The engine's status; reNotLoaded when it cannot be asked.
  int SetParameterValue(TParamAddress address, float value);
  // Fills the plot with the engine's pattern of histogram h.
  void GetPlot(TPlotData& plot, int h);
  // Radial distribution curve `kind` (1 PDF, 2 G, 3 D, 4 T, 5 N) of a phase
  // (1-based number): values[i] = the curve at R = 0.01 i for i = 1 .. 1000;
  // values[0] is left alone. Returns the engine's status; reNotLoaded when
  // not loaded, 499 when the array is too short.
  int GetRDF(std::span<float> values, int phase, int kind);

  TRietveld* Model = nullptr;  // set by the caller, not owned
  // The data name a start gives the engine (a path with or without
  // extension): each histogram's data file is found from it (DataFileNames).
  std::string DataFileName;
  // What the user can do about a data file the run cannot open: said after
  // that error, which names the file (the window that starts the run sets
  // it for its own start).
  std::string DataFileAdvice;
  // False while DataFileName is a stand-in for a data file the user did not
  // choose (the refinement window's "temp.dat"): an error opening it then
  // says that none was chosen, and never names the stand-in.
  bool DataFileChosen = true;
  // Work file names without extension; when empty at the first start,
  // "testclass" in the per-user run folder (which outlives the program).
  std::string BaseName;
  // The model file the run was started on, which the run's files (BaseName
  // and an extension) belong to; set by whoever starts the run.
  std::string RunInputFile;
  int LastError = 0;
  // Show messages; when false, all but the old-version warning are suppressed.
  bool Messages = true;
  // Engine memory limits, passed at start.
  int IRS = 1500;
  int IDSZ = 8000;
  int NIPOI = 0;
  // The library loaded by LoadEngine; tests point it at purpose-built ones.
  std::string LibraryName = "zudezez.dll";
  // The reason the run's listing (BaseName + ".out") gives for the failure
  // of cycle `cycle` ("Cycle 2 failed (error 200): <reason>"); empty when it
  // gives none or cannot be read.
  std::string ListedFailure(int cycle) const;

private:
  struct TEntries;
  // Sets the entries of the table from the library; false when a mandatory
  // one is missing.
  bool BindEntries();
  void ClearEntries();
  int32_t HistogramCount() const;
  // Error 200 when an agreement factor or refined value is not finite.
  int CheckResults();
  void Info(int h, float& rp, float& rwp, float& chi2);
  // The engine's value and error at an address; returns the engine's status.
  int32_t EngineValue(TParamAddress address, float& value, float& esd);
  void Say(const std::string& text) const;
  // The text of error 6: the data file the run looked for, why it is none,
  // and DataFileAdvice.
  std::string DataFileErrorText() const;
  // The text of errors 21 to 23: the data file the run could not read, why,
  // and DataFileAdvice.
  std::string DataReadErrorText(int code) const;
  // The text of error 45: the histogram whose kind, profile or instrument
  // constant the engine cannot work with, and why.
  std::string JobTypeErrorText() const;
  // The text of errors 49 and 56: the value out of its range, its limit, and
  // whether the input file held it or the run brought it there (read from
  // the engine, so before the run is closed).
  std::string RangeErrorText(int code, bool InCycle);
  // Why the last engine call failed, worked out before the run was closed; ShowError says it.
  std::string FErrorDetail;
  // What an engine error concerns, said after its text: the file, histogram,
  // phase, atom, sample or parameter the model shows the engine refused, or
  // the engine itself and the call (engineerrors.cpp). Every code has one.
  std::string ErrorObject(int code) const;
  // The message ShowError shows for a code.
  std::string ErrorMessage(int code, const std::string& detail) const;
  // The engine call that gave the last error.
  enum class TEngineCall { Start, Cycle, Finish, QuickClose };
  TEngineCall FCall = TEngineCall::Start;
  // The work input file of the last start.
  std::string FInputFile;
  // What the check of the last results found not to be a number, or what
  // the engine's listing says made the last cycle unstable.
  std::string FUnstable;
  // The addresses given values from outside the run since it started.
  std::set<TParamAddress> FSetDuringRun;

  struct TAgreement {
    float Rp, Rwp, Chi2;
  };
  // Per histogram, what the last check read; emptied by every call that may
  // change the engine's results.
  std::vector<TAgreement> FChecked;

  HMODULE FModule = nullptr;
  int32_t FCycleCount = 0;
  TRunState FState = rsNew;
  int32_t FConverged = 0;
  bool FLoaded = false;
  // The model the run started on and its serial then.
  const TRietveld* FRunModel = nullptr;
  uint64_t FRunSerial = 0;
  bool FUpdateWritten = false;
  std::unique_ptr<TEntries> FEntries;
};
