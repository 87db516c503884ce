// The program-wide state: the definitions of the globals every window shares, and the update mirrors' hosts.
#include "app/state/programstate.h"

#include <functional>

#include "model/datafiles.h"
#include "refinement/refine.h"

TRefine* Refinement = nullptr;
TRietveld* Model = nullptr;

// Tests the binding before asking it whose run it holds, so a caller gets null both when no engine
// was ever made and when its run belongs to another model.
TRefine* RunOfOpenModel() { return Refinement && Refinement->RunIsOf(Model) ? Refinement : nullptr; }

// With make false this only looks and may return null. With make true the first call creates the
// one binding and later calls return the same object.
TRefine* BindingToSetUp(bool make) {
  if (!Refinement && make) Refinement = new TRefine();
  return Refinement;
}

TPlotData* LoadedData = nullptr;
TPlotData* RefinePlotData = nullptr;
TRunMode RunMode = rmManualEdit;
TLastActiveControlRef LastActiveControl;
// Installed by the main window's unit at start-up, perhaps before this unit's.
using TLastActiveControlWatch = void (*)(TControl* Old, TControl* New);
// Constant initialisation puts the null in place before any dynamic initialiser runs, so this
// unit's own start-up cannot wipe out a watch installed earlier.
constinit TLastActiveControlWatch LastActiveControlWatch = nullptr;

// Setting the same control again returns early, so the watch hears of real changes only. FControl
// is stored before the call, so a watch that reads LastActiveControl already finds the new
// control.
TLastActiveControlRef& TLastActiveControlRef::operator=(TControl* Control) {
  if (Control == FControl) return *this;
  TControl* old = FControl;
  FControl = Control;
  if (LastActiveControlWatch) LastActiveControlWatch(old, Control);
  return *this;
}
int IRS = 0, IDSZ = 0, NIPOI = 0;
TArray1<TInstrumentNo, TInstrument, InstrumentCount> Instruments;
TModelChangedFlag ModelChanged;

namespace {
// The single source of this wording: PresetTitleOf recognises the text by exact comparison with
// what InstrumentTitle shows.
std::string NotSetTitle(TInstrumentNo n) { return "Instrument " + std::to_string(n.Value()) + " not set"; }
}  // namespace

std::string InstrumentTitle(TInstrumentNo n) {
  const TInstrument& preset = Instruments[n];
  return preset.IsSet() ? preset.Title : NotSetTitle(n);
}

// For preset 3, "Instrument 3 not set" gives an empty title, so the preset stays unset; the same
// text given for preset 4 is kept as a real title.
std::string PresetTitleOf(TInstrumentNo n, const std::string& text) {
  return text == NotSetTitle(n) ? std::string() : text;
}

namespace {
bool ModelIsLoaded() { return Model && Model->Loaded; }
}  // namespace

TModelChangedFlag::operator bool() const {
  if (!ModelIsLoaded()) return false;
  // A held change or an absent saved image answers at once, without building the file image.
  if (FHeld || !FSaved) return true;
  const std::optional<std::string> now = Model->FileImage();
  return !now || *now != *FSaved;
}

// Ends any hold. Without an image, a loaded model goes on counting as changed.
void TModelChangedFlag::SetSaved(std::optional<std::string> Image) {
  FHeld = false;
  FSaved = ModelIsLoaded() ? std::move(Image) : std::nullopt;
}

void TModelChangedFlag::SetNoFile() {
  FHeld = false;
  FSaved.reset();
}

// FHeldCount never goes back, so a held edit alters the number even where the contents stay equal,
// and saving leaves it as it was. The multiplier is odd, so different counts give different terms.
uint64_t TModelChangedFlag::Changes() const {
  const std::optional<std::string> now = ModelIsLoaded() ? Model->FileImage() : std::nullopt;
  const uint64_t contents = now ? std::hash<std::string>()(*now) : 0;
  return contents ^ (FHeldCount * 0x9E3779B97F4A7C15ull);
}

TModelChangedFlag& TModelChangedFlag::operator=(bool changed) {
  if (!changed) {
    SetSaved(ModelIsLoaded() ? Model->FileImage() : std::nullopt);
    return *this;
  }
  FHeld = true;
  ++FHeldCount;
  return *this;
}
std::string ProgramFolder;
std::string ScriptFolder;
std::string InputFileName;
std::string DataFileName;
std::string StartUpDirectory;
std::string WorkFolder;
int SelectedDatabasePhase = 0;
std::string PhaseDatabase, AtomDatabase;
bool TempRefine = false, AssignDatafile = false, StepOnStart = false, RefineOnEntry = false, AcceptChanges = false;
int NumberRecent = 0;
std::array<int, 6> PlotColours{};
std::array<int, 4> PlotScales{};
int ConfigStyle = 0;
bool ViewD = false;
TRunOptions RunOptions;
int BackgroundAveraging = 0;
int UpdateSite = 0;
TArray1<TUserMenuNo, TUserMenuItem, MaxUserMenuItems> UserMenuItems;
int UserMenuCount = 0;
std::string StartUpScript, LibraryScript;
TTransformation* Transformation = nullptr;
TScriptError ScriptErrorCode;

namespace {
const char* const UpdateFolder = "/pub/physics/neutron/rietveld/Zelvora_KORV95/updates/";
}

// The index must be the one given to UpdateMirrorHost, since path and host are paired by it.
// Mirrors 1 and 4 share a path but not a host.
std::string UpdateMirrorPath(int i) {
  switch (i) {
    case 0: return UpdateFolder;
    case 1:
    case 4: return std::string("/mirrors/crystallography/ftp-mirror/velmo") + UpdateFolder;
    case 2: return std::string("/pub/software/ftp-mirror/velmo") + UpdateFolder;
    case 3: return std::string("/pub/xtallography/ftp-mirror/velmo") + UpdateFolder;
    default: return std::string("/var/spool/ftp") + UpdateFolder;
  }
}

std::string UpdateMirrorHost(int i) {
  switch (i) {
    case 0: return "ftp.zelvora.example";
    case 1: return "www.zelvora-mirror.example";
    case 2: return "ftp.xtal-archive-a.example";
    case 3: return "ftp.xtal-archive-b.example";
    case 4: return "ftp.xtal-archive-c.example";
    default: return "ftp2.zelvora.example";
  }
}

// Overwrites DataFileName in either case, so the previous model's data file does not linger when
// AssignDatafile is off.
void DataFileFollowsModel(const std::string& inputFile, int format) {
  DataFileName = AssignDatafile ? DataFileForInput(inputFile, format) : std::string();
}
