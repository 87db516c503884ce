// The binding of the refinement engine: loads it, starts runs and cycles, and turns its errors into messages.
#include "refinement/refine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "model/datafiles.h"
#include "model/filekinds.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/dialogscope.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/sysinfo.h"
#include "platform/rtl/textfile.h"
#include "zudezez_api.h"

namespace {

// The name of a run's files when the starter names none: the input file the
// engine reads (in the work folder) and its listing and results (in the run
// folder). Users' scripts look for these files, so the name stays.
constexpr const char* kDefaultRunName = "testclass";

// The two texts of a code: what ShowError shows and what EngineErrorText
// gives; nullptr means "Error: " followed by the code.
struct TErrorText {
  int Code;
  // nullptr for codes 499 to 504, so ShownErrorText(499) gives "Error: 499" while
  // EngineErrorText(499) gives "Error in function arguments".
  const char* Shown;
  // nullptr where only the shown text exists: EngineErrorText(24) gives "Error: 24", although
  // ShownErrorText(24) names the missing background file.
  const char* Told;
};

// Keep the codes unique, because FindErrorText stops at the first match. The order matters only to
// EngineErrorCodes, which returns the codes as they stand here.
constexpr TErrorText ErrorTexts[] = {
    {1, "Error opening input file", "Error opening input file"},
    {2, "Error opening output file", "Error opening output file"},
    {3, "Error opening temporary files", "Error opening temporary files"},
    {4, "Error opening bond file", "Error opening bond file"},
    {5, "Error closing files", "Error closing files"},
    {6, "Error opening data file", "Error opening data file"},
    {10, "Trying to get a histogram greater than dimensioned", "Trying to get a histogram greater than dimensioned"},
    {21, "Error reading data file: data lines", "Error reading data file"},
    {22, "Error reading data file: first line", "Error reading data file"},
    {23, "Error reading data file: shouldn' happen", "Error reading data file"},
    {24, "Error:  No background file.", nullptr},
    {31, "End of input file", "End of input file"},
    {32, "Error reading file 4", "Error reading file 4"},
    {33, "Error reading file 2", "Error reading file 2"},
    {34, "Error reading input file", "Error reading input file"},
    {35, "More histograms than allowed.", "More histograms than allowed."},
    {41, "Error: Too many excluded regions", nullptr},
    {43, "Error: Too many scattering entries", nullptr},
    {44, "Error: More variables than allowed", nullptr},
    {45, "Error: Illegal jobtype", nullptr},
    {46, "Error: Excessive peak overlap", nullptr},
    // The engine's limits (engine/zudezez/README.md).
    {47, "Error: More reflections than allowed (200000 per phase)",
     "Error: More reflections than allowed (200000 per phase)"},
    {48, "Error: More points than allowed (1000000 per histogram)",
     "Error: More points than allowed (1000000 per histogram)"},
    {49, "Error: Cell lengths or angles out of range", "Error: Cell lengths or angles out of range"},
    {50, "Error: Scattering coeff. not found", nullptr},
    {51, "Error in space group", nullptr},
    {52, "Error: No reflections found", nullptr},
    {53, "Error: Preferred orientation usage invalid", nullptr},
    {54, "Error: Asymmetry usage invalid", nullptr},
    // Said with the value, its limit and where it came from (RangeErrorText).
    {56, "Error: Value out of range", "Error: Value out of range"},
    {60, "Error: Q.R=0 in amorp. back. calc.", nullptr},
    {61, "Error: 1/0 in interpolated background", nullptr},
    {70, "No LeBail file for reading", "No LeBail file for reading"},
    {71, "Error reading LeBail file", "Error reading LeBail file"},
    {80, "Not enough points to allocate the full peak width.", "Not enough points to allocate the full peak width."},
    {100, "Memory allocation error - free memory.", nullptr},
    {101, "Memory deallocation problem.", nullptr},
    {200, "Unstable Refinement - change value/number of parameters",
     "Unstable Refinement - change value/number of parameters"},
    {499, nullptr, "Error in function arguments"},
    {500, nullptr, "Error copying files"},
    {501, nullptr, "Error renaming files"},
    {502, nullptr, "Error deleting files"},
    {503, nullptr, "Error moving files"},
    {504, nullptr, "Invalid filename"},
    {900, "Internal DLL problem.", "Internal DLL problem."},
    {901, "Not continuing with computations.", "DLL problem, not continuing with computations."},
};

// Scans the table and returns a pointer into it, which stays valid for the life of the program, or
// nullptr for a code the table lacks. Callers must also test the text they want, since either one
// may be nullptr in an entry that was found.
const TErrorText* FindErrorText(int code) {
  for (const TErrorText& e : ErrorTexts)
    if (e.Code == code) return &e;
  return nullptr;
}

std::string DefaultErrorText(int code) { return "Error: " + std::to_string(code); }

}  // namespace

// Falls back to the bare code in two cases: the table lacks the code, or its entry has no Shown
// text. ShownErrorText(0) therefore gives "Error: 0"; only EngineErrorText treats 0 as success.
std::string ShownErrorText(int code) {
  const TErrorText* e = FindErrorText(code);
  return e != nullptr && e->Shown != nullptr ? e->Shown : DefaultErrorText(code);
}

std::vector<int> EngineErrorCodes() {
  std::vector<int> codes;
  for (const TErrorText& e : ErrorTexts) codes.push_back(e.Code);
  return codes;
}

namespace {

// A file name in an engine buffer: the name, a NUL, blanks to the end.
struct TNameBuffer {
  char Text[ZD_NAME_BUFFER];
  // The name must satisfy FitsBuffer, or the copy and the NUL would run past the end of Text.
  // StartRefinement checks the four names before it builds its buffers.
  explicit TNameBuffer(const std::string& name) {
    // The blanks go in first, then the name and its NUL over them: "ab" becomes 'a', 'b', NUL, and
    // blanks in the rest.
    std::memset(Text, ' ', sizeof Text);
    std::memcpy(Text, name.data(), name.size());
    Text[name.size()] = '\0';
  }
};

// Strictly less, so that one character is left for the NUL that TNameBuffer writes after the name.
bool FitsBuffer(const std::string& name) { return name.size() < ZD_NAME_BUFFER; }

// The cell parameters of a phase (0, p, 0, ppA .. ppGamma) have their
// standard errors by address; everything else by refinement number.
bool IsCellParameter(TParamAddress address) {
  // Kept in a local because std::get_if returns a pointer into the object it is given.
  const TParamType type = address.Type();
  const TPhaseParam* t = address.Kind() == pkPhase ? std::get_if<TPhaseParam>(&type) : nullptr;
  // The range test relies on ppA to ppGamma standing together in the enumeration, with no other
  // parameter between them.
  return t != nullptr && *t >= ppA && *t <= ppGamma;
}

// Message of a failed LoadLibrary; empty for codes that get none.
std::string LoadFailureText(unsigned code) {
  // These numbers are Windows system error codes, as LoadEngine gets them from GetLastError.
  switch (code) {
    case 3: return "DLL Error - Path not found";
    case 8:
    case 14: return "DLL Error - Out of Memory";
    case 32: return "DLL Error - Sharing problem";
    case 1114: return "DLL Error - DLL Initialization failed.";
    case 1154: return "DLL Error - DLL damaged or invalid.";
    case 1157: return "DLL Error - DLL not found";
    // LoadEngine shows nothing for an empty text. The failure still comes out, because FLoaded
    // stays false and StartRefinement then reports reNotLoaded.
    default: return "";
  }
}

// Free memory below this many MiB draws a warning before loading.
constexpr uint64_t LowMemoryMiB = 10;

}  // namespace

// The volume of a cell divided by a b c, worked out from the angles alone. Three right angles give
// 1; 90, 90 and 120 degrees give sqrt(1 - 0.25), about 0.866. The flatter the cell, the closer the
// result is to 0.
double CellShape(TDegrees Alpha, TDegrees Beta, TDegrees Gamma) {
  const double ca = Cos(Alpha), cb = Cos(Beta), cg = Cos(Gamma);
  const double s2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // Angles that cannot close a cell make s2 negative, and rounding can do so for a flat one. These
  // give 0 instead of the root of a negative number, and so does an angle that is not a number.
  return s2 > 0 ? std::sqrt(s2) : 0.0;
}

// Returns the reason for refusing the values, or an empty string when they are acceptable.
// AsymmetryRefusal and BackgroundRefusal answer in the same way.
std::string PreferredOrientationRefusal(float Value, float H, float K, float L, bool Refined) {
  // A value of exactly 1 that is not refined passes without a direction. Once it is refined it can
  // leave 1, so the direction is then checked below.
  if (Value == 1.0f && !Refined) return {};
  // Written as a negated comparison so that a value that is not a number is refused along with 0
  // and the negative ones.
  if (!(Value > 0)) return "the preferred orientation " + FloatToStrF(Value, ffGeneral, 7, 0) + " must be above 0";
  if (H == 0 && K == 0 && L == 0)
    return std::string(Refined ? "a refined" : "the") +
           " preferred orientation needs a direction: its h, k and l are all 0";
  return {};
}

std::string AsymmetryRefusal(TProfile Profile, float SL, float DL) {
  const TProfileInfo* profile = FindProfile(Profile);
  // S/L and D/L are judged only for a profile with the Finger-Cox-Jephcoat asymmetry; an unknown
  // profile or another asymmetry passes with whatever the two hold.
  if (!profile || profile->Asymmetry != TAsymmetry::FingerCoxJephcoat) return {};
  if (SL < 0) return "the asymmetry S/L " + FloatToStrF(SL, ffGeneral, 7, 0) + " must not be negative";
  if (DL < 0) return "the asymmetry D/L " + FloatToStrF(DL, ffGeneral, 7, 0) + " must not be negative";
  return {};
}

std::string BackgroundRefusal(const zv_model::TBackGround& Background, int Terms) {
  const auto number = [](double v) { return FloatToStrF(v, ffGeneral, 7, 0); };
  // Amplitude, distance (and damping) in turn after B0.
  const int width = Background.Kind == bkAmorphous ? 2 : Background.Kind == bkDampedAmorphous ? 3 : 0;
  // Terms is cut to the number of coefficients that exist, and a negative one to 0, so the loop
  // cannot read beyond the array.
  const int n = std::clamp(Terms, 0, static_cast<int>(Background.Coefficients.size()));
  // Takes whole groups only. With width 2 and 6 terms it checks B1 with B2 and B3 with B4, and
  // stops at k = 5 because B5 has no partner within the terms. A width of 0, for the other kinds,
  // skips the loop.
  for (int k = 1; width > 0 && k + width - 1 < n; k += width) {
    const float amplitude = At(Background.Coefficients, k);
    const float distance = At(Background.Coefficients, k + 1);
    // A group with amplitude 0 may have any distance, so unused groups left at 0 are not refused.
    if (amplitude != 0 && distance == 0)
      return "B" + std::to_string(k) + " (an amplitude, " + number(amplitude) + ") has no distance: B" +
             std::to_string(k + 1) + " is 0";
  }
  if (Background.Kind == bkUserPoints) {
    // The input file keeps them in the order of x: two at one x leave a step of nothing between them.
    const auto& p = Background.Points.Items;
    // Compares each point with the ones after it, not just with its neighbour, because the list
    // here need not be in the order of x. The numbers in the message count from 1.
    for (std::size_t i = 0; i < p.size(); ++i)
      for (std::size_t j = i + 1; j < p.size(); ++j)
        if (!(p[i].X != p[j].X))
          return "points " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " both lie at x " +
                 number(p[i].X) + ": no two points may share an x";
  }
  return {};
}

std::string EngineErrorText(int code) {
  // Zero has no entry in the table and would otherwise come out as "Error: 0".
  if (code == 0) return "No error.";
  const TErrorText* e = FindErrorText(code);
  return e != nullptr && e->Told != nullptr ? e->Told : DefaultErrorText(code);
}

// The entry points in binding order.
struct TRefine::TEntries {
  // All pointers are null until BindEntries fills them, and ClearEntries makes them null again.
  // FLoaded is what tells the other methods that the mandatory ones may be called.
  TZdStartProg StartProg = nullptr;
  TZdCloseProg CloseProg = nullptr;
  TZdIteration Iteration = nullptr;
  TZdGetInfo GetInfo = nullptr;
  TZdGetStatus GetStatus = nullptr;
  TZdPutInfo PutInfo = nullptr;
  TZdGetPlot GetPlot = nullptr;
  TZdGetRdf GetRdf = nullptr;
  TZdGetPlotInfo GetPlotInfo = nullptr;
  TZdQuickClose QuickClose = nullptr;
  TZdCloseMem CloseMem = nullptr;
  TZdGetPar GetPar = nullptr;
  TZdGetPar2 GetPar2 = nullptr;
  // Optional, as SetPar is: the library is accepted without them, so both must be tested for null
  // before a call.
  TZdGetVerDll GetVerDll = nullptr;
  TZdSetPar SetPar = nullptr;
};

// The table itself exists for as long as the object does, so FEntries is dereferenced without a
// test; only the pointers in it come and go.
TRefine::TRefine() : FEntries(std::make_unique<TEntries>()) {}

TRefine::~TRefine() {
  // Nothing may leave a destructor; a failure here has been reported already.
  try {
    // A run still open is closed without an update before the library goes. If that fails,
    // ShowError has unloaded the engine already, which is why FLoaded is tested again before
    // UnloadEngine.
    if (FState != rsIdle && FLoaded) FinishRefinement(false);
    if (FLoaded) UnloadEngine();
  } catch (...) {
  }
}

// Shows the text unless Messages is off. ShowError turns Messages off for a moment to keep
// UnloadEngine quiet.
void TRefine::Say(const std::string& text) const {
  if (Messages) ShowMessage(text);
}

int32_t TRefine::HistogramCount() const { return Model != nullptr ? Model->HistogramCount() : 0; }

void TRefine::ClearEntries() { *FEntries = TEntries{}; }

// Looks up the entry points and returns false if a mandatory one is missing. It leaves the library
// loaded and the table partly filled in that case; LoadEngine cleans up both.
bool TRefine::BindEntries() {
  bool failed = false;  // a mandatory entry is missing
  auto bind = [&](auto& entry, const char* name, const char* failure, bool mandatory) {
    using TEntry = std::remove_reference_t<decltype(entry)>;
    // After a missing mandatory entry the later ones are not looked up: they become null and their
    // failure texts are shown as well.
    entry = failed ? nullptr : reinterpret_cast<TEntry>(GetProcAddress(FModule, name));
    if (entry == nullptr) {
      Say(failure);
      if (mandatory) failed = true;
    }
  };
  TEntries& e = *FEntries;
  // The names carry the decoration of 32-bit stdcall: an underscore in front and the size of the
  // arguments in bytes behind. StartProg takes nine arguments of 4 bytes each, hence @36. A
  // changed argument list therefore needs a changed name too.
  bind(e.StartProg, "_startprog@36", "StartProg failed", true);
  bind(e.CloseProg, "_closeprog@12", "Close prog failed", true);
  bind(e.Iteration, "_iteration@16", "iteration failed", true);
  bind(e.GetInfo, "_getinfo@32", "getinfo failed", true);
  bind(e.GetStatus, "_getstatus@4", "getstatus failed", true);
  bind(e.PutInfo, "_putinfo@12", "putinfo failed", true);
  bind(e.GetPlot, "_getplot@32", "getplot failed", true);
  bind(e.GetRdf, "_getrdf@20", "getrdf failed", true);
  bind(e.GetPlotInfo, "_getplotinfo@20", "getplot failed", true);
  bind(e.QuickClose, "_quickclose@0", "quickclose failed", true);
  bind(e.CloseMem, "_closemem@4", "closemem failed", true);
  bind(e.GetPar, "_getpar@28", "getpar failed", true);
  bind(e.GetPar2, "_getpar2@16", "getpar2 failed", true);
  bind(e.GetVerDll, "_getverdll@4", "GetVersion failed", false);
  bind(e.SetPar, "_setpar@24", "setpar failed", false);
  return !failed;
}

// Returns no result: callers must test FLoaded afterwards. Calling it with the engine already
// loaded does nothing.
void TRefine::LoadEngine() {
  if (FLoaded) return;
  TMemoryStatus memory = GlobalMemoryStatus();
  // A total of 0 is taken as no information, and then no warning is shown. The warning does not
  // stop the loading.
  if (memory.TotalPhys > 0 && memory.AvailPhys / (1024 * 1024) < LowMemoryMiB)
    Say("Low Memory: Close other programs, but will continuing anyway.");

  FModule = LoadLibrary(LibraryName);
  if (FModule == nullptr) {
    std::string text = LoadFailureText(GetLastError());
    if (!text.empty()) Say(text);
    return;
  }
  FLoaded = true;
  if (!BindEntries()) {
    // Nothing can be called in a library that lacks a mandatory entry.
    FLoaded = false;
    // The pointers are cleared along with the library, since they would point into code that is no
    // longer mapped.
    ClearEntries();
    FreeLibrary(FModule);
    FModule = nullptr;
    return;
  }
  // Stays at -1 when the library has no GetVerDll, so that an engine that cannot tell its version
  // counts as old.
  float version = -1;
  if (FEntries->GetVerDll != nullptr) FEntries->GetVerDll(&version);
  // The negated comparison also catches a version that is not a number. This goes through
  // ShowMessage, not Say, so it appears even with Messages off. The engine stays loaded and
  // usable.
  if (!(version >= ZD_MIN_VERSION)) ShowMessage("You are using an old dll.");
}

// Lets the engine release its memory, frees the library and resets what depended on it. The order
// matters: the first two steps below need the library still mapped.
void TRefine::UnloadEngine() {
  if (!FLoaded) {
    Say("Closed DLL but it wasn't not open");
    return;
  }
  int32_t status = 0;
  FEntries->CloseMem(&status);
  // Fetched before FreeLibrary, because the path of the module can be asked for only while its
  // handle is valid.
  const std::string file = EngineFileName();
  bool freed = FreeLibrary(FModule);
  if (!freed || status != 0) Say("Memory failure in " + file);
  FModule = nullptr;
  ClearEntries();
  FLoaded = false;
  // The stored agreement factors belong to the engine that has just gone.
  FChecked.clear();
}

std::string TRefine::EngineFileName() const {
  // The path of the loaded module is preferred; without one, the name the library would be loaded
  // by is used.
  const std::string loaded = FLoaded ? GetModuleFileName(FModule) : std::string();
  return ExtractFileName(loaded.empty() ? LibraryFileName(LibraryName) : loaded);
}

namespace {

// The note beside the run folder's files that names the model file they are
// of: those files keep one name whatever model ran, and outlive the program.
std::string RunFolderNote() { return RunFolder() + kDefaultRunName + ".model"; }

// Writes the note for the model file whose run writes into the run folder
// now (ModelFile, or none for a model without a file).
void NoteRunFolderModel(const std::string& ModelFile) {
  const std::string note = RunFolderNote();
  try {
    // A model without a file leaves an empty note. RunFileOf takes an empty note as naming no
    // model, so the files in the run folder are not credited to an earlier one.
    WriteFileAtomic(note, ModelFile.empty() ? std::string() : ExpandFileName(ModelFile) + "\n");
  } catch (const EInOutError&) {
    // A note that cannot be written must not name the model of the files before.
    DeleteFile(note);
  }
}

}  // namespace

// Starts a run: resets the results of the last one, settles and checks the file names, writes the
// input file, loads the engine anew and calls StartProg. Success ends in rsStarted. A failure in
// the engine or in loading it goes through ShowError, which sets LastError, and ends in rsIdle.
void TRefine::StartRefinement() {
  // The reset comes before the early returns, so that a start that gets no further does not show
  // the results of the run before.
  LastError = 0;
  FChecked.clear();
  FUpdateWritten = false;
  FSetDuringRun.clear();
  const std::string folder = zv_sysinfo::WorkFolder();
  FCycleCount = 0;
  FConverged = 0;
  if (Model == nullptr) {
    Say("Input not set for refinement.");
    return;
  }
  const std::string inputFile = KindFileName(folder + kDefaultRunName, fkInput);
  FCall = TEngineCall::Start;
  FInputFile = inputFile;
  // The run's own files (the listing above all) outlive the program: they go
  // to the per-user run folder, not the process's work folder.
  const bool inRunFolder = BaseName.empty();
  const std::string baseName = inRunFolder ? RunFolder() + kDefaultRunName : BaseName;
  const std::string outputFile = baseName + ".out";
  // as_const gives the four pointers one common type, which the braced list needs: the other three
  // names are const and the member is not.
  for (const std::string* name : {&inputFile, &std::as_const(DataFileName), &outputFile, &baseName})
    if (!FitsBuffer(*name)) {
      Say("File name too long for the refinement engine (at most " + std::to_string(ZD_NAME_BUFFER - 1) +
          " characters): " + *name);
      // Set directly and not through ShowError: FState has not changed yet, and an engine that is
      // loaded stays loaded.
      LastError = reNameTooLong;
      return;
    }
  FState = rsInEngineCall;
  // Stored because ListedFailure and RunFileOf later build the names of the run's files from it.
  BaseName = baseName;
  // Pointer and serial are kept together for RunIsOf, which needs both to recognise the model.
  FRunModel = Model;
  FRunSerial = Model->Serial();
  if (inRunFolder) NoteRunFolderModel(RunInputFile);

  // The engine must never start on a stale or half-written input file.
  bool written = false;
  try {
    // A failed write comes back either as false or as EInOutError, which leaves written at false.
    // Both lead to the return below, before the engine is touched.
    written = Model->WriteInputFile(inputFile);
  } catch (const EInOutError& e) {
    Say(e.Message());
  }
  if (!written) {
    LastError = 3;
    FState = rsIdle;
    return;
  }

  // The lengths were checked above, as TNameBuffer requires. The buffers are locals of this method
  // and so outlive the call to StartProg.
  TNameBuffer inputBuffer(inputFile), dataBuffer(DataFileName), outputBuffer(outputFile), baseBuffer(baseName);
  // An engine left from an earlier run is released first, since LoadEngine returns at once when
  // FLoaded is set.
  if (FLoaded) UnloadEngine();
  LoadEngine();

  int32_t error = 0;
  if (FLoaded) {
    THourGlass hourGlass;
    int32_t count = HistogramCount();
    // The entry takes its arguments by address, so the constants are copied into variables.
    int32_t idsz = IDSZ, irs = IRS, nipoi = NIPOI;
    try {
      FEntries->StartProg(&count, &idsz, &irs, &nipoi, inputBuffer.Text, dataBuffer.Text, outputBuffer.Text,
                          baseBuffer.Text, &error);
    } catch (const EMathError&) {
      error = reUnstable;
    }
    // An engine that reports no error can still have produced values that are not numbers;
    // CheckResults turns those into reUnstable.
    if (error == 0) error = CheckResults();
  } else {
    error = reNotLoaded;
  }
  if (error == 0) {
    FState = rsStarted;
  } else {
    // The detail must be in place before ShowError, which puts it into the message and clears it.
    if (error == 45) FErrorDetail = JobTypeErrorText();
    // false, because the values to name are those of the input file just written, not ones changed
    // by a cycle.
    if (error == 49 || error == 56) FErrorDetail = RangeErrorText(error, false);
    // Must come before ShowError, which unloads the engine and clears its entry points. RunCycle
    // and FinishRefinement keep the same order.
    if (error != reNotLoaded && FLoaded) FEntries->QuickClose();
    ShowError(error);
    FState = rsIdle;
  }
}

// Finds a file that a run of the model left, or returns an empty string. Extension includes its
// dot and is appended as it stands. A run made through Binding comes first; otherwise the files
// beside the model and in the run folder compete by age.
std::string RunFileOf(const TRefine* Binding, const std::string& ModelFile, const std::string& Extension) {
  if (ModelFile.empty()) return {};
  // This session's run of the model file: its files, wherever they went.
  if (Binding && !Binding->RunInputFile.empty() && SameFileName(Binding->RunInputFile, ModelFile) &&
      FileReadable(Binding->BaseName + Extension))
    return Binding->BaseName + Extension;
  // Else the newest a run of the file left: in the run folder, which the
  // note says, or beside the file.
  std::vector<std::string> found;
  // The extension of the model file is removed first: "a.b" with ".out" gives "a.out".
  const std::string beside = ChangeFileExt(ModelFile, "") + Extension;
  if (FileReadable(beside)) found.push_back(beside);
  try {
    // Trimming removes the line end that NoteRunFolderModel writes after the name.
    const std::string noted = TrimText(ReadRegularFile(RunFolderNote(), 64 * 1024, "a note of the run folder"));
    const std::string inFolder = RunFolder() + kDefaultRunName + Extension;
    if (!noted.empty() && SameFileName(noted, ExpandFileName(ModelFile)) && FileReadable(inFolder))
      found.push_back(inFolder);
  } catch (const Exception&) {
    // No note, or no run folder to hold one: no run there is known to be the model's.
  }
  if (found.empty()) return {};
  // max_element returns the first of equals, so on equal ages the file beside the model wins.
  return *std::max_element(found.begin(), found.end(),
                           [](const std::string& a, const std::string& b) { return FileAge(a) < FileAge(b); });
}

bool TRefine::RunIsOf(const TRietveld* model) const {
  // The address alone would not do: a new model can be created where a deleted one lay, and its
  // serial tells the two apart.
  return model && model == FRunModel && model->Serial() == FRunSerial;
}

void TRefine::UpdatedModelRead() {
  // Makes the current model count as the one of the run, so that RunIsOf accepts it. Without a
  // model the serial becomes 0 and RunIsOf refuses whatever it is given.
  FRunModel = Model;
  FRunSerial = Model ? Model->Serial() : 0;
}

// Runs one cycle and leaves the state at rsCycleDone, rsConverged or, after an error, rsIdle. An
// error also unloads the engine through ShowError, so going on then takes a new StartRefinement.
void TRefine::RunCycle() {
  THourGlass hourGlass;
  int32_t error = 0;
  FCall = TEngineCall::Cycle;
  if (!FLoaded) {
    error = reNotLoaded;
  } else {
    // Counted before the call, because the number is passed to the engine and later used to find
    // this cycle in the listing.
    ++FCycleCount;
    FState = rsInEngineCall;
    // After convergence the engine is not called again: further calls only raise the count and end
    // in rsConverged.
    if (FConverged == 0) {
      // The iteration changes the values, so the factors stored before it no longer hold;
      // CheckResults stores the new ones.
      FChecked.clear();
      try {
        int32_t count = HistogramCount();
        FEntries->Iteration(&count, &FCycleCount, &FConverged, &error);
      } catch (...) {
        error = reUnstable;
      }
      if (error == 0) error = CheckResults();
    }
  }
  if (error == 0) {
    FState = rsCycleDone;
  } else {
    // Must run while the engine is still loaded: with true it asks the engine for the current
    // values, which are out of reach after ShowError.
    if (error == 49 || error == 56) FErrorDetail = RangeErrorText(error, true);
    // The engine names in its listing what made the cycle unstable.
    if (error == reUnstable && FUnstable.empty()) FUnstable = ListedFailure(FCycleCount);
    if (error != reNotLoaded && FLoaded) FEntries->QuickClose();
    ShowError(error);
    FState = rsIdle;
  }
  // Comes last, so that convergence replaces the rsCycleDone set above.
  if (FConverged == 1) FState = rsConverged;
}

// Closes the run; update is handed to the engine as a flag of 1 or 0. The state ends at rsIdle
// whatever happens, and after success the library stays loaded until UnloadEngine or the next
// start.
void TRefine::FinishRefinement(bool update) {
  THourGlass hourGlass;
  int32_t error = 0;
  FCall = TEngineCall::Finish;
  FChecked.clear();
  if (FLoaded) {
    FState = rsInEngineCall;
    int32_t count = HistogramCount();
    int32_t flag = update ? 1 : 0;
    try {
      FEntries->CloseProg(&count, &flag, &error);
    } catch (const EMathError&) {
      error = reUnstable;
    }
  } else {
    error = reNotLoaded;
  }
  if (error != 0) {
    if (error != reNotLoaded && FLoaded) FEntries->QuickClose();
    ShowError(error);
  }
  // True only if an update was asked for and the engine closed without error, so a failed close
  // does not pass for a written update.
  FUpdateWritten = update && error == 0;
  FState = rsIdle;
}

// Ends the run without an update and without checking results. The library stays loaded unless the
// call fails, in which case ShowError unloads it.
void TRefine::QuickClose() {
  THourGlass hourGlass;
  FCall = TEngineCall::QuickClose;
  FChecked.clear();
  FUpdateWritten = false;
  if (FLoaded) {
    FState = rsInEngineCall;
    try {
      FEntries->QuickClose();
    } catch (const EMathError&) {
      ShowError(reUnstable);
    }
  }
  FState = rsIdle;
}

// Builds the message for code 6 by looking for the first histogram whose data file cannot be
// found, for example "Error opening data file: si.dat does not exist." If none is found wanting,
// ErrorObject supplies the object of the message.
std::string TRefine::DataFileErrorText() const {
  std::string why;
  for (const THistogramNo h : Model ? Model->HistogramNumbers() : NumbersUpTo<THistogramNo>(0)) {
    if (!why.empty()) break;
    // A calculated histogram is passed over, and so is one whose file is found: neither can
    // explain the error.
    if (Model->Histogram(h)->IsCalculation() || !FindDataFile(*Model, DataFileName, h).empty()) continue;
    if (!DataFileChosen) {
      why = "no data file was chosen for this model";
      continue;
    }
    const std::vector<std::string> names = DataFileNames(*Model, DataFileName, h);
    if (names.empty()) {
      why = "no data file was named for the run";
      continue;
    }
    // The name as the user would write it; its other spellings were looked for too.
    const std::string& name = names[0];
    why = name + (DirectoryExists(name) ? " is a folder" : " does not exist");
    // The histogram is named only when there are several and the file alone would not say whose
    // data is missing.
    if (Model->HistogramCount() > 1) why += " (the data of histogram " + std::to_string(h.Value()) + ")";
  }
  std::string text = ShownErrorText(6) + ": " + (why.empty() ? ErrorObject(6) : why) + ".";
  if (!DataFileAdvice.empty()) text += " " + DataFileAdvice;
  return text;
}

// Explains a read error by reading the data files again with the program's own reader and
// describing the first one that gives no usable pattern. The model is left as it is: the points go
// into a local TData.
std::string TRefine::DataReadErrorText(int code) const {
  std::string text = ShownErrorText(code);
  for (const THistogramNo h : Model ? Model->HistogramNumbers() : NumbersUpTo<THistogramNo>(0)) {
    if (Model->Histogram(h)->IsCalculation()) continue;
    const std::string name = FindDataFile(*Model, DataFileName, h);
    if (name.empty()) continue;
    // Read again as the engine read it, to say what stood in the way.
    const TFileKind kind = GetFileKind(name);
    std::vector<std::string> said;
    TData data;
    {
      // While the scope lives, the reader's dialogs are collected in said and get their default
      // answers, so nothing appears on the screen. The block ends the scope right after the read.
      TDialogScope scope([&](const TDialogRequest& r) {
        said.push_back(r.Text);
        return DefaultAnswer(r);
      });
      data.ReadDataFile(name, h.Value(), kind);
    }
    // Two points are the least that counts as a readable pattern; such a file is not the one to
    // report.
    if (data.Status() == psObserved && data.PointCount() >= 2) continue;
    std::string why;
    std::error_code error;
    if (std::filesystem::file_size(name, error) == 0 && !error) why = "is empty";
    else if (code == 22 && kind == fkStandardData) why = "does not begin with the start, step and stop of a pattern";
    else if (code == 22 && kind == fkGSASRaw) why = "has no BANK line as its second line";
    else if (!said.empty()) {
      // The reader's message names the file, which this one has named already.
      std::string reason = said.front();
      const std::string named = ExtractFileName(name) + ": ";
      // Erases the name only where it stands at the very start: "si.dat: bad line" becomes "bad
      // line".
      if (reason.rfind(named, 0) == 0) reason.erase(0, named.size());
      why = "cannot be read: " + reason;
    } else why = "holds fewer than two data points";
    text += ": " + name + " " + why;
    if (Model->HistogramCount() > 1) text += " (the data of histogram " + std::to_string(h.Value()) + ")";
    // A reason taken from the reader may end in a full stop already.
    if (text.back() != '.') text += ".";
    break;
  }
  // Every file read as the engine reads it: the message names them all.
  if (text == ShownErrorText(code)) text += ": " + ErrorObject(code) + ".";
  if (!DataFileAdvice.empty()) text += " " + DataFileAdvice;
  return text;
}

// Names the first histogram that can explain code 45, checking in turn for an unknown kind, a
// profile that does not fit the kind, and a Difc or wavelength that is not above 0. The result is
// empty if none of these applies.
std::string TRefine::JobTypeErrorText() const {
  std::string why;
  for (const THistogramNo h : Model ? Model->HistogramNumbers() : NumbersUpTo<THistogramNo>(0)) {
    if (!why.empty()) break;
    const THistogram& hist = *Model->Histogram(h);
    const std::string kind = HistogramKindName(hist.Job);
    // An empty kind name marks a number that belongs to no kind, so the number itself is shown.
    if (kind.empty()) {
      why = "Histogram " + std::to_string(h.Value()) + " has the kind number " + std::to_string(JobNumber(hist.Job)) +
            ", which no histogram kind has.";
    } else if (why = ProfileMisfit(hist.Profile, hist.Job, h.Value()); !why.empty()) {
      why += " Choose one for " + kind + " histograms in the Sample window.";
    } else if (hist.IsTimeOfFlight() && !(hist.Wavelength1 > 0)) {
      // For time-of-flight histograms Wavelength1 holds Difc, which is why the same field gets two
      // different messages.
      why = "Histogram " + std::to_string(h.Value()) + " (" + kind + ") has Difc " +
            FloatToStrF(hist.Wavelength1, ffGeneral, 7, 0) + ": it must be above 0.";
    } else if (!IsEnergyDispersiveJob(hist.Job) && !hist.IsTimeOfFlight() && !(hist.Wavelength1 > 0)) {
      why = "Histogram " + std::to_string(h.Value()) + " (" + kind + ") has the wavelength " +
            FloatToStrF(hist.Wavelength1, ffGeneral, 7, 0) + ": it must be above 0.";
    }
  }
  return why.empty() ? std::string() : ShownErrorText(45) + ". " + why;
}

// Repeats the engine's range checks to name the value behind code 49 (cell) or 56 (the rest).
// InCycle selects the source: the engine's current values during a cycle, the model's at the
// start. It must be called before the engine is unloaded, and returns an empty string when it
// finds nothing to name.
std::string TRefine::RangeErrorText(int code, bool InCycle) {
  namespace L = EngineValueLimits;
  if (Model == nullptr) return {};
  TRietveld& m = *Model;
  // A value as the engine holds it now: in a cycle, what the run made of it.
  auto now = [&](TParamAddress address, float held) {
    // Falls back to the value the model holds when the engine does not give one for the address.
    if (!InCycle || !FLoaded) return held;
    float value = 0, esd = 0;
    return EngineValue(address, value, esd) == 0 ? value : held;
  };
  auto number = [](double v) { return FloatToStrF(v, ffGeneral, 7, 0); };
  std::string what;  // "B of atom 3 (O3) in phase 1 is 1178.8, more than 1000 in size"
  float held = 0;    // the value the input file holds
  bool set = false;  // given its value from outside the run
  auto refuse = [&](const std::string& name, double value, float file, const std::string& limit,
                    std::optional<TParamAddress> address = std::nullopt, int digits = 7) {
    // Only the first refusal counts; later calls do nothing. The checks below can therefore run on
    // without testing each time whether something was found.
    if (!what.empty()) return;
    // A value that is not finite gets its own wording and the limit is dropped, so checks for
    // finiteness pass an empty limit.
    what = name + (std::isfinite(value) ? " is " + FloatToStrF(value, ffGeneral, digits, 0) + ", " + limit
                                        : " is not a number");
    held = file;
    // Values without an address, such as the peak base width, cannot have been set through
    // SetParameterValue and leave this false.
    set = address && FSetDuringRun.contains(*address);
  };
  // In the order the engine checks them, so that the one named is the one it refused.
  for (const THistogramNo h : m.HistogramNumbers()) {
    // Histograms and samples matter only for code 56; for code 49 the search goes straight to the
    // cells of the phases.
    if (!what.empty() || code != 56) break;
    THistogram& hist = *m.Histogram(h);
    const std::string of = " of histogram " + std::to_string(h.Value());
    for (const auto t : ParamTypes(hpZero, hpAbsorption))
      if (float* v = hist.Value(t); v && !std::isfinite(now(HistogramParam(h, t), *v)))
        refuse(HistogramParameterName(t) + of, now(HistogramParam(h, t), *v), *v, {}, HistogramParam(h, t));
    // The negated comparison refuses a width that is not a number as well as one above the limit.
    // The limits below are written in the same way.
    if (!(hist.BaseWidth <= L::MaxBaseWidth))
      refuse("the peak base width" + of, hist.BaseWidth, hist.BaseWidth,
             "more than " + number(L::MaxBaseWidth) + " FWHMs");
    for (float v : {hist.Start.Value(), hist.Stop.Value(), hist.Step})
      if (!std::isfinite(v)) refuse("the range" + of, v, v, {});
  }
  for (const auto& s : m.Samples) {
    if (what.empty() && code == 56)
      for (const auto t : ParamTypes(spU, spLorDis3))
        if (float* v = s->Value(t); v && !std::isfinite(now(SampleParam(s->Histogram, s->Phase, t), *v)))
          refuse(SampleParameterName(t) + " of histogram " + std::to_string(s->Histogram.Value()) + ", phase " +
                     std::to_string(s->Phase.Value()),
                 now(SampleParam(s->Histogram, s->Phase, t), *v), *v, {}, SampleParam(s->Histogram, s->Phase, t));
  }
  for (const TPhaseNo p : m.PhaseNumbers()) {
    if (!what.empty()) break;
    TPhase& phase = *m.Phase(p);
    const std::string of = " of phase " + std::to_string(p.Value());
    // Indexed by the distance from ppA: 0 to 2 are the lengths and 3 to 5 the angles, which are
    // used for the shape below.
    double cell[ppGamma - ppA + 1];  // a .. gamma
    for (const auto t : ParamTypes(ppA, ppGamma)) cell[t - ppA] = now(PhaseParam(p, t), *phase.Value(t));
    if (code == 49) {
      for (const auto t : ParamTypes(ppA, ppGamma)) {
        const bool length = t <= ppC;
        const double lo = length ? L::MinCellLength : L::MinCellAngle, hi = length ? L::MaxCellLength : L::MaxCellAngle;
        const double v = cell[t - ppA];
        if (!(v >= lo && v <= hi))
          refuse(PhaseParameterName(t) + of, v, *phase.Value(t),
                 "outside " + number(lo) + " .. " + number(hi) + (length ? " Angstrom" : " degrees"), PhaseParam(p, t));
      }
      if (!what.empty()) break;
      // V / (a b c) from the angles: a cell this flat makes every lattice search explode.
      const double shape =
          CellShape(TDegrees::FromDegrees(cell[3]), TDegrees::FromDegrees(cell[4]), TDegrees::FromDegrees(cell[5]));
      // The shape has no parameter address of its own, so none is passed; the value for the input
      // file is worked out from the model's angles. Two digits are enough for it.
      if (!(shape >= L::MinCellShape))
        refuse("the cell" + of + " (its volume over a b c)", shape,
               static_cast<float>(CellShape(phase.Alpha, phase.Beta, phase.Gamma)),
               "less than " + number(L::MinCellShape) + ": its angles leave it almost no volume", std::nullopt, 2);
      // Code 49 concerns the cell alone, so the checks of the overall B and the atoms are left
      // out.
      continue;
    }
    // Here the cell values need only be finite: their limits belong to code 49.
    for (const auto t : {ppScale, ppIsoThermal, ppA, ppB, ppC, ppAlpha, ppBeta, ppGamma})
      if (const float v = now(PhaseParam(p, t), *phase.Value(t)); !std::isfinite(v))
        refuse(PhaseParameterName(t) + of, v, *phase.Value(t), {}, PhaseParam(p, t));
    const float overall = now(PhaseParam(p, ppIsoThermal), phase.IsoThermal);
    if (!(std::fabs(overall) <= L::MaxDisplacement))
      refuse("the overall B" + of, overall, phase.IsoThermal, "more than " + number(L::MaxDisplacement) + " in size",
             PhaseParam(p, ppIsoThermal));
    for (const TAtomNo a : phase.AtomNumbers()) {
      if (!what.empty()) break;
      TAtom& atom = *phase.Atom(a);
      const std::string ofAtom =
          " of atom " + std::to_string(a.Value()) + " (" + Trim(atom.Label) + ") in phase " + std::to_string(p.Value());
      auto value = [&](TAtomParam t) { return now(AtomParam(p, a, t), *atom.Value(t)); };
      // Finiteness is checked for all the atom's values before any limit, so a B that is not a
      // number is named ahead of a coordinate that is too large.
      for (const auto t : ParamTypes(apX, apB23))
        if (!std::isfinite(value(t)))
          refuse(AtomParameterName(t) + ofAtom, value(t), *atom.Value(t), {}, AtomParam(p, a, t));
      for (const auto t : ParamTypes(apX, apZ))
        if (!(std::fabs(value(t)) <= L::MaxCoordinate))
          refuse(AtomParameterName(t) + ofAtom, value(t), *atom.Value(t),
                 "more than " + number(L::MaxCoordinate) + " in size", AtomParam(p, a, t));
      for (const auto t : {apB, apB11, apB22, apB33, apB12, apB13, apB23})
        if (!(std::fabs(value(t)) <= L::MaxDisplacement))
          refuse(AtomParameterName(t) + ofAtom, value(t), *atom.Value(t),
                 "more than " + number(L::MaxDisplacement) + " in size", AtomParam(p, a, t));
    }
  }
  // Nothing found to name: the message names what the error concerns as every other does.
  if (what.empty()) return {};
  std::string text = ShownErrorText(code);
  if (!InCycle) return text + " in input file: " + what + ".";
  // The check at the start of a cycle refuses what the cycle before it produced: with FCycleCount
  // at 4 the text says "after cycle 3", with 1 it says "before cycle 1".
  const int driven = FCycleCount - 1;  // the cycle whose shifts the check refused
  text += driven >= 1 ? " after cycle " + std::to_string(driven) : " before cycle " + std::to_string(FCycleCount);
  return text + ": " + what + "; " + (set ? "it was set during the run" : "the refinement drove it there") +
         " (the input file holds " + number(held) + ").";
}

// Shows the message, records the code in LastError and, for a code other than 0, unloads the
// engine. Callers must finish whatever needs the engine beforehand; the getters return 0
// afterwards.
void TRefine::ShowError(int code) {
  std::string detail;
  // The swap empties the member, so the detail of this error cannot turn up in the message of a
  // later one.
  detail.swap(FErrorDetail);
  if (code != 0) Say(ErrorMessage(code, detail));
  LastError = code;
  if (code != 0 && FLoaded) {
    const bool saved = Messages;
    // Keeps UnloadEngine from adding messages of its own to the error just shown. The old setting
    // is restored on both ways out.
    Messages = false;
    try {
      UnloadEngine();
    } catch (...) {
      Messages = saved;
      throw;
    }
    Messages = saved;
  }
}

// Asks the engine for the factors of histogram h, counted from 1. The engine must be loaded: the
// entry is called without a test.
void TRefine::Info(int h, float& rp, float& rwp, float& chi2) {
  // The entry also fills three arrays that are not wanted here; one block of three equal parts
  // gives it room to write.
  std::vector<float> arrays(3 * ZD_INFO_ARRAY, 0.0f);
  int32_t histogram = h;
  float fifth = 0;
  rp = rwp = chi2 = 0;
  FEntries->GetInfo(&histogram, &rp, &rwp, &chi2, &fifth, arrays.data(), arrays.data() + ZD_INFO_ARRAY,
                    arrays.data() + 2 * ZD_INFO_ARRAY);
}

// Looks for results that are not numbers after a start or a cycle and returns 0 or reUnstable. On
// the way it stores the factors that GetAgreement hands out, and on failure it leaves the reason
// in FUnstable.
int TRefine::CheckResults() {
  FChecked.clear();
  FUnstable.clear();
  for (int h = 1; h <= HistogramCount(); ++h) {
    float rp, rwp, chi2;
    Info(h, rp, rwp, chi2);
    if (!std::isfinite(rp) || !std::isfinite(rwp) || !std::isfinite(chi2)) {
      // Drops the factors of the histograms before this one, so that FChecked is never left half
      // filled.
      FChecked.clear();
      FUnstable = "the agreement factors of histogram " + std::to_string(h) + " are not numbers";
      return reUnstable;
    }
    FChecked.push_back({rp, rwp, chi2});
  }
  if (Model == nullptr) return 0;
  // Parameters that share a number are asked for once: numbers 3, -3 and 0 leave just 3 in the
  // set.
  std::set<int32_t> numbers;
  for (const auto& p : Model->Parameters.Refined)
    if (p->Number != 0) numbers.insert(std::abs(p->Number));
  for (int32_t number : numbers) {
    float value = 0, esd = 0;
    // Preset to failure, so a call that leaves the status alone is not taken as success. A number
    // the engine gives no value for is passed over below.
    int32_t status = 1;
    FEntries->GetPar2(&number, &value, &esd, &status);
    if (status == 0 && !std::isfinite(value)) {
      // Looks for the first refined parameter with this number, to give its name; the bare number
      // serves if none turns up.
      for (int n = 1; n <= Model->RefinedCount() && FUnstable.empty(); ++n)
        if (std::abs(At(Model->Parameters.Refined, n - 1)->Number) == number)
          FUnstable = Model->RefinedParameterName(n) + " is not a number";
      if (FUnstable.empty()) FUnstable = "refined value " + std::to_string(number) + " is not a number";
      return reUnstable;
    }
  }
  return 0;
}

// Takes the reason for a failed cycle from the engine's listing. The line "Cycle 3 failed (error
// 200): Scale is negative." gives "Scale is negative". The result is empty if the listing cannot
// be read or has no such line.
std::string TRefine::ListedFailure(int cycle) const {
  std::string listing;
  try {
    listing = ReadRegularFile(BaseName + ".out", MaxTextFileSize, "a refinement listing");
  } catch (const Exception&) {
    return {};
  }
  const std::string head = "\nCycle " + std::to_string(cycle) + " failed (error ";
  // Searches from the end, so the last entry for this cycle number counts.
  const std::size_t at = listing.rfind(head);
  if (at == std::string::npos) return {};
  // The match begins at the line break before "Cycle", so the search for the end of the line
  // starts one character later.
  const std::size_t from = listing.find("): ", at + head.size()), end = listing.find('\n', at + 1);
  // A "): " beyond the end of the line belongs to other text. In a last line without a line break,
  // end is npos, the largest value, and the reason runs to the end of the file.
  if (from == std::string::npos || from > end) return {};
  std::string reason = listing.substr(from + 3, end == std::string::npos ? std::string::npos : end - from - 3);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
  return reason;
}

// Gives the engine's progress as a whole number, 0 without an engine, and 50 when the call fails
// or its answer is not a number.
int TRefine::GetProgress() {
  if (!FLoaded) return 0;
  float percent = 0;
  try {
    FEntries->GetStatus(&percent);
  } catch (const EMathError&) {
    return 50;
  }
  if (!std::isfinite(percent)) return 50;
  // Clamped before the cast, because converting a float that does not fit into an int is
  // undefined. The result is not limited to 0 to 100.
  return static_cast<int>(std::clamp(percent, -1e9f, 1e9f));
}

void TRefine::GetAgreement(int h, float& rp, float& rwp, float& chi2) {
  rp = rwp = chi2 = 0;
  if (!FLoaded) return;
  // The engine works the factors out afresh on every call.
  if (h >= 1 && h <= static_cast<int>(FChecked.size())) {
    const TAgreement& a = At(FChecked, h - 1);
    rp = a.Rp;
    rwp = a.Rwp;
    chi2 = a.Chi2;
    return;
  }
  Info(h, rp, rwp, chi2);
}

// Asks the engine afresh and does not use the stored factors, as GetRwp and GetChi2 do too. A
// caller that wants all three gets them from GetAgreement in one go.
float TRefine::GetRp(int h) {
  if (!FLoaded) return 0;
  float rp, rwp, chi2;
  Info(h, rp, rwp, chi2);
  return rp;
}

float TRefine::GetRwp(int h) {
  if (!FLoaded) return 0;
  float rp, rwp, chi2;
  Info(h, rp, rwp, chi2);
  return rwp;
}

float TRefine::GetChi2(int h) {
  if (!FLoaded) return 0;
  float rp, rwp, chi2;
  Info(h, rp, rwp, chi2);
  return chi2;
}

// Reads value and standard error by address and returns the engine's status, 0 for success. The
// engine must be loaded; callers check that first.
int32_t TRefine::EngineValue(TParamAddress address, float& value, float& esd) {
  // The engine's entry takes the address as the file's four numbers.
  const TAddressNumbers n = address.Numbers();
  int32_t h = n.H, p = n.P, a = n.A, t = n.T, status = 1;
  FEntries->GetPar(&h, &p, &a, &t, &value, &esd, &status);
  return status;
}

float TRefine::GetParameterValue(TParamAddress address) {
  if (!FLoaded) return 0;
  float value = 0, esd = 0;
  // The status is not looked at: if the engine writes nothing for the address, the result is the 0
  // set above.
  EngineValue(address, value, esd);
  return value;
}

float TRefine::GetParameterError(TParamAddress address) {
  if (!FLoaded) return 0;
  float value = 0, esd = 0;
  int32_t status = 1;
  if (IsCellParameter(address)) {
    status = EngineValue(address, value, esd);
  } else {
    if (Model == nullptr) return 0;
    double code = Model->Parameters.GetCode(address);
    // The refinement number is the code divided by 10 with the fraction cut off: 31 gives 3, and
    // -31 gives -3.
    int32_t number = static_cast<int32_t>(std::trunc(code / 10));
    FEntries->GetPar2(&number, &value, &esd, &status);
  }
  // An error the engine could not supply comes back as 0, the same as when no engine is loaded.
  return status == 0 ? esd : 0;
}

int TRefine::SetParameterValue(TParamAddress address, float value) {
  // SetPar is optional, so a loaded engine without it is answered with the same code as no engine.
  if (!FLoaded || FEntries->SetPar == nullptr) return reNotLoaded;
  FChecked.clear();  // the engine calculates the pattern again
  const TAddressNumbers n = address.Numbers();
  int32_t h = n.H, p = n.P, a = n.A, t = n.T, status = 0;
  FEntries->SetPar(&h, &p, &a, &t, &value, &status);
  // Only values the engine accepted are remembered. RangeErrorText uses them to say whether a
  // refused value was set during the run or driven there by the refinement.
  if (status == 0) FSetDuringRun.insert(address);
  return status;
}

// Fills plot from the engine in two steps: GetPlotInfo gives the sizes, then GetPlot writes into
// arrays allocated to match. Without an engine or enough memory the plot is left with no points
// and no markers.
void TRefine::GetPlot(TPlotData& plot, int h) {
  plot.SetStatus(psEngine);
  plot.SetHistogram(h);
  plot.SetTitle(Model != nullptr ? Model->Title : std::string());
  if (!FLoaded) {
    plot.SetPointCount(0);
    plot.SetMarkerCount(0);
    return;
  }
  int32_t histogram = h, points = 0, markers = 0;
  float start = 0, step = 0;
  FEntries->GetPlotInfo(&histogram, &points, &markers, &start, &step);
  plot.AllocatePlot(points, markers);
  if (!plot.IsAllocated()) {
    plot.SetPointCount(0);
    plot.SetMarkerCount(0);
    plot.SetTitle("Low Memory - unable to plot data");
    return;
  }
  plot.SetPointCount(points);
  plot.SetStart(start);
  plot.SetStep(step);
  // Worked out from the step for now: 101 points from 10 in steps of 0.1 give 20. The last line
  // replaces it with the x of the last point.
  plot.SetStop(start + static_cast<float>(points - 1) * step);
  plot.SetMarkerCount(markers);
  int32_t idle = FState == rsIdle ? 1 : 0;
  int32_t unused = 0;
  // An empty marker array still gets a valid address.
  int32_t noCode = 0;
  float noPosition = 0;
  int32_t* codes = markers > 0 ? plot.MarkerCodes().data() : &noCode;
  float* positions = markers > 0 ? plot.MarkerPositions().data() : &noPosition;
  FEntries->GetPlot(&histogram, &idle, &unused, plot.X().data(), plot.Y().data(), plot.Calculated().data(), codes,
                    positions);
  plot.SetStop(At(plot.X(), points - 1));
}

int TRefine::GetRDF(std::span<float> values, int phase, int kind) {
  if (!FLoaded) return reNotLoaded;
  // One more than the number of points, because the engine writes from index 1 and values[0] stays
  // as the caller left it. A span that is too short returns 499, which EngineErrorText words as an
  // error in the arguments.
  if (values.size() < 1 + ZD_RDF_POINTS) return 499;
  // The range is fixed here, so callers cannot choose it; it is a variable because the entry takes
  // it by address.
  float range = 10.0f;
  int32_t aphase = phase, akind = kind, status = 0;
  FEntries->GetRdf(values.data() + 1, &range, &aphase, &akind, &status);
  return status;
}
