// Program-wide state shared by the windows, the macro functions and the web
// update for the whole run: the one model and engine binding, file names,
// instrument presets, user-menu entries, plot and option settings. Plain
// globals, zero, empty or nothing at program start; the main window fills
// them from the stored settings. Objects are created and freed by their
// creators, never here. The crystallographic tables are the model's
// (model/crystal.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/rietclass.h"

class TRefine;
class TPlotData;
class TControl;
class TTransformation;
class TModelFileDone;

// An array of N entries numbered from 1, as the settings and menus number
// them: only its kind of number (TNumber, a TModelNumber) indexes it, so a
// 0-based row of a combo box or a list does not pick an entry. Such a row
// is made a number with OfIndex, a number the user or a file gave with
// NumberOf; a number past N raises std::out_of_range.
template <class TNumber, typename T, int N>
class TArray1 {
public:
  // The entry of number n; a number past N raises std::out_of_range.
  T& operator[](TNumber n) { return FItems.at(Index(n)); }
  const T& operator[](TNumber n) const { return FItems.at(Index(n)); }
  // Entries held.
  static constexpr int Size() { return N; }
  // The numbers 1 .. N, for a range-for.
  static constexpr TNumbersUpTo<TNumber> Numbers() { return NumbersUpTo<TNumber>(N); }
  // The entry's number of a number given as an int; nothing outside 1 .. N.
  static std::optional<TNumber> NumberOf(int n) { return n <= N ? TNumber::Of(n) : std::nullopt; }
  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  static std::size_t Index(TNumber n) {
    if (n.Value() > N)
      throw std::out_of_range("index " + std::to_string(n.Value()) + " outside 1.." + std::to_string(N));
    return static_cast<std::size_t>(n.Index());
  }
  std::array<T, static_cast<std::size_t>(N)> FItems{};
};

// The numbers of the instrument presets and of the user menu's entries.
// A literal is one (Instruments[1]); a counter or a combo box's row is not.
#define ZV_ENTRY_NUMBER(TNumber) \
  class TNumber : public TModelNumber<TNumber> { \
  public: \
    consteval TNumber(int n) : TModelNumber(TMade{}, Literal(n)) {} \
\
  private: \
    friend TModelNumber; \
    constexpr TNumber(TMade made, int n) : TModelNumber(made, n) {} \
  }
ZV_ENTRY_NUMBER(TInstrumentNo);
ZV_ENTRY_NUMBER(TUserMenuNo);
#undef ZV_ENTRY_NUMBER

// An instrument preset.
struct TInstrument {
  // The title the user gave it; empty while none was stored or typed: the
  // preset is then not set, and shows InstrumentTitle's "not set".
  std::string Title;
  // Wavelengths (Angstrom) and their intensity ratio, zero shift, polarisation,
  // widths U V W, Lorentzian gamma and the two asymmetry values.
  double Wave1 = 0, Wave2 = 0;
  double Ratio = 0;
  double Zero = 0;
  double Pol = 0;
  double U = 0, V = 0, W = 0;
  double gamma = 0;
  double Asym1 = 0, Asym2 = 0;
  // The peak profile, as a histogram's (the settings file stores its box
  // row, the number less one). A preset never set has the first one, which
  // the profile boxes show for it.
  TProfile Profile = profPseudoVoigtRiet;
  // The radiation's box row, and the range of 2theta with its step (degrees).
  int Radiation = 0;
  double Start = 0, Step = 0, Stop = 0;

  // Whether the preset holds values (it has a title).
  bool IsSet() const { return !Title.empty(); }
};

// An entry of the user menu built by the macro function that adds menu entries.
struct TUserMenuItem {
  // The menu it goes in, the entry's caption, and the macro file it runs.
  std::string MenuCaption;
  std::string ItemCaption;
  std::string MacroFile;
  // Values the main window keeps for the menu objects it creates.
  std::intptr_t MenuTag = 0;
  std::intptr_t ItemTag = 0;
  std::intptr_t Reserved = 0;
};

// Refinement-window and quick-start defaults.
struct TRunOptions {
  // The refinement window's boxes (plot, watch, update, stay on top) and the
  // quick start's (plot, watch, update), as the preferences set them.
  bool RDPlot = false;
  bool RDWatch = false;
  bool RDUpdate = false;
  bool RDOnTop = false;
  bool QSPlot = false;
  bool QSWatch = false;
  bool QSUpdate = false;
};

// What drives the model now (RunMode).
enum TRunMode : int { rmManualEdit = 0, rmMacro = 1, rmRefinementWindow = 2, rmIdle = 3 };

// Instrument presets, and user menu entries, at most.
constexpr int InstrumentCount = 20;
constexpr int MaxUserMenuItems = 100;

// The engine's binding (nil until made); read a run only through RunOfOpenModel.
extern TRefine* Refinement;
// The binding's run of the open model: nothing without a binding or a model,
// or when the binding's run was started on another model or on this one
// before it was read anew (by OPENRIETVELD, REFINEFILE, File > New or Close
// since): its values, fits and pattern are not this model's. The macro
// language's host functions read a run only through it (their units are
// compiled under app/text/hostunit.h, past which the binding's own name does
// not compile).
TRefine* RunOfOpenModel();
// The binding set up for the next start, made when `make` and there is none:
// the host functions' other way to the binding.
TRefine* BindingToSetUp(bool make);
// The open model (nil: none), the data file loaded for plotting, the pattern of
// the refinement run, and what drives the model now.
extern TRietveld* Model;
extern TPlotData* LoadedData;
extern TPlotData* RefinePlotData;
extern TRunMode RunMode;
// The control the edit commands act on. It forgets a control when that
// control is freed: the windows install the watch (this state, below them,
// knows nothing of controls), so a window freed while one of its controls was
// the last active one leaves no dangling pointer behind.
class TLastActiveControlRef {
public:
  // Remembers Control (nil: none) and tells the watch.
  TLastActiveControlRef& operator=(TControl* Control);
  // The control, nil once it was freed.
  operator TControl*() const { return FControl; }
  TControl* operator->() const { return FControl; }
  // Called by the watch when the control is freed.
  void Forget() { FControl = nullptr; }

private:
  TControl* FControl = nullptr;
};
// The control the edit commands act on.
extern TLastActiveControlRef LastActiveControl;
// Told of every change of LastActiveControl (old, new), while installed.
extern void (*LastActiveControlWatch)(TControl* Old, TControl* New);
// The three sizes the engine's start takes (IDSZ, IRS, NIPOI: preferences).
extern int IRS, IDSZ, NIPOI;
extern TArray1<TInstrumentNo, TInstrument, InstrumentCount> Instruments;
// The title preset n shows, and the settings store:
// its own, or "Instrument <n> not set" while it is not set.
std::string InstrumentTitle(TInstrumentNo n);
// The title a stored or typed text gives preset n: the text that tells it is
// not set gives none.
std::string PresetTitleOf(TInstrumentNo n, const std::string& text);
// Whether the model has changes its file does not hold, told by the model
// itself: the input file it would write now against the one it was last
// read from or written to (SetSaved, which ModelIsFile of
// app/common/mainlink.h calls when the model becomes its file). No edit has
// to say that it changed something, so none can forget to. False while no
// model is loaded; true for a loaded model that was never read or saved (a
// new one) or that cannot be written as it stands.
class TModelChangedFlag {
public:
  // Whether the model has changes its file does not hold (see above).
  operator bool() const;
  // A number that differs whenever the model's contents do: a window tells
  // by it that the model changed since it last looked, also after a save.
  uint64_t Changes() const;

private:
  // What the flag measures from is said only where the model becomes its
  // file or loses it (app/common/mainlink.h); no code says it changed.
  friend void ModelIsFile(TModelFileDone&& done);
  friend void ModelHasNoFile();
  // Tests stand in for an edit or a read without a window (tests/app/modelchanged.h).
  friend struct TModelChangedForTests;
  // The model's file holds Image (the model's FileImage when it was read
  // or written): the model counts as changed wherever it differs from it.
  void SetSaved(std::optional<std::string> Image);
  // The model has no file (a new one): it counts as changed until saved.
  void SetNoFile();
  // True stands for an edit (the model counts as changed until SetSaved,
  // whatever it holds), false for a read (SetSaved).
  TModelChangedFlag& operator=(bool changed);

  std::optional<std::string> FSaved;
  bool FHeld = false;
  uint64_t FHeldCount = 0;
};
// Whether the open model differs from its file.
extern TModelChangedFlag ModelChanged;
// The program's folder, the macro scripts' folder, the open input file and data
// file (empty: none), the folder the program started in, and the work files'
// folder the user set (empty: the process's own).
extern std::string ProgramFolder;
extern std::string ScriptFolder;
extern std::string InputFileName;
extern std::string DataFileName;
extern std::string StartUpDirectory;
extern std::string WorkFolder;
// The phase number last chosen in the phase database.
extern int SelectedDatabasePhase;
// The phase and atom database files.
extern std::string PhaseDatabase, AtomDatabase;
// Preferences: a run's files under a temporary name (not the model's); the data file
// beside the model goes with it; one step at a run's start; RefineOnEntry (kept in
// the settings, read by nothing); an editor's changes taken without asking.
extern bool TempRefine, AssignDatafile, StepOnStart, RefineOnEntry, AcceptChanges;
// How many recent files the File menu lists.
extern int NumberRecent;
// Background, data, calculated, difference, marker and main colour of the pattern plot.
extern std::array<int, 6> PlotColours;
// HKL scale, HKL height, difference scale and HKL separation of the pattern plot.
extern std::array<int, 4> PlotScales;
extern int ConfigStyle;
extern bool ViewD;
extern TRunOptions RunOptions;
extern int BackgroundAveraging;
extern int UpdateSite;
extern TArray1<TUserMenuNo, TUserMenuItem, MaxUserMenuItems> UserMenuItems;
extern int UserMenuCount;
extern std::string StartUpScript, LibraryScript;
extern TTransformation* Transformation;
// The result of the last macro function that a script reads back with
// GETERROR: its code, and why where the code's own text would not say it
// (the open model kept, no run to step).
class TScriptError {
public:
  // A code that says it all itself.
  TScriptError& operator=(int Code) { return Set(Code, {}); }
  TScriptError& Set(int Code, std::string Why) {
    FCode = Code;
    FWhy = std::move(Why);
    return *this;
  }
  // The code, as GETERROR gives it.
  operator int() const { return FCode; }
  // Empty when the code's text says why.
  const std::string& Why() const { return FWhy; }

private:
  int FCode = 0;
  std::string FWhy;
};
// The last macro function's result, for GETERROR.
extern TScriptError ScriptErrorCode;

// The folder of the update files on mirror i.
std::string UpdateMirrorPath(int i);
// The host of mirror i (0 .. 4; any other index: the maker's second server).
std::string UpdateMirrorHost(int i);
// The data file a model just read from inputFile goes with: the one beside
// it when AssignDatafile is set and one exists, else none (a run then takes
// the one beside it). A data file chosen before, for another model, is
// never kept for this one.
void DataFileFollowsModel(const std::string& inputFile, int format);
