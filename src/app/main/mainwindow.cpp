// The main window: reads and writes the program's settings and opens every other window from its menus.
#include "app/main/mainwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <variant>

#include "app/analysis/rdfwindow.h"
#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/filecopier.h"
#include "app/components/helpnotice.h"
#include "app/components/launcher.h"
#include "app/components/menubuilder.h"
#include "app/components/positionsaver.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/newinputwizard.h"
#include "app/editors/parameterswindow.h"
#include "app/editors/peakwidthwindow.h"
#include "app/editors/periodictable.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/xyztransform.h"
#include "app/main/aboutbox.h"
#include "app/main/mainplatform.h"
#include "app/main/preferences.h"
#include "app/refine/patternplot.h"
#include "app/refine/refinewindow.h"
#include "app/refine/scalesdialog.h"
#include "app/refine/watchwindow.h"
#include "app/state/programstate.h"
#include "app/text/macroplot.h"
#include "app/text/macrowindow.h"
#include "app/text/texteditor.h"
#include "chart/editor/registration.h"
#include "model/crystal.h"
#include "model/datafiles.h"
#include "model/plotdata.h"
#include "model/rietclass.h"
#include "platform/dialogs.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/queuedcall.h"
#include "platform/ui/controls/extctrls.h"
#include "refinement/refine.h"
#include "toolbar/dock.h"
#include "toolbar/items.h"
#include "toolbar/layout_store.h"
#include "toolbar/popup_menu.h"
#include "toolbar/recent_files.h"
#include "toolbar/toolbar.h"
#include "webupdate/program_settings.h"

TFormZelvora* FormZelvora = nullptr;

namespace {

const char* const kToolbarsKey = "Software\\Zelvora\\Toolbars";
const char* const kFormKey = "Software\\Zelvora\\Configuration\\ZelvoraForm";

std::vector<std::string>& Arguments() {
  static std::vector<std::string> args;
  return args;
}

// Settings texts keep a point whatever the desktop's locale.
TFormatSettings PointSettings() {
  TFormatSettings s = FormatSettings;
  s.DecimalSeparator = '.';
  return s;
}

std::string MainRealText(double v) { return FloatToStrF(v, ffGeneral, 7, 0, PointSettings()); }

// A damaged setting must not stop the program from starting: it reads as 0.
double ReadReal(TRegIniFile& ini, const std::string& section, const std::string& key, double def) {
  float value = 0;
  TryTextToReal(ini.ReadString(section, key, MainRealText(def)), value);
  return value;
}

}  // namespace

void SetProgramArguments(const std::vector<std::string>& args) { Arguments() = args; }
const std::vector<std::string>& ProgramArguments() { return Arguments(); }

std::string DefaultDatabaseFolder() {
  // The user's data folder: the program's own folder is not the user's to write.
  std::string data = zv_mainplatform::Environment("XDG_DATA_HOME");
  if (data.empty() || data.front() != '/') data = zv_mainplatform::HomeFolderPath() + ".local/share";
  return IncludeTrailingPathDelimiter(data) + "Zelvora/";
}

TInstrument DefaultInstrument() {
  TInstrument i;
  i.Wave1 = 1.54051;
  i.Wave2 = 1.54433;
  i.U = 0.01;
  i.V = -0.005;
  i.W = 0.02;
  i.gamma = 0.1;
  i.Asym1 = 0.02;
  i.Asym2 = 0.0;
  i.Profile = profPseudoVoigtHoward;
  i.Zero = 0.0;
  i.Ratio = 0.5;
  i.Pol = 0.0;
  i.Start = 10.0;
  i.Step = 0.01;
  i.Stop = 100.0;
  i.Radiation = 0;
  return i;
}

TInstrument BuiltInInstrument() {
  TInstrument i = DefaultInstrument();
  i.Title = "Cu Ka X-ray machine";
  // It differs from a preset the store holds nothing of in its shape term,
  // its polarisation and the end of its range.
  i.gamma = 0.2;
  i.Pol = 1.0;
  i.Stop = 80.0;
  return i;
}

namespace {

// The values of the settings store the main window reads at its start and
// writes at its close, one row each, in the order of the close: where each
// lives, what it is read into and what it reads as when the store holds none.
// A yes/no is written 1 or 0, a real with a point whatever the desktop's
// locale (read as a float, 0 when damaged).
struct TBoolSetting {
  bool* Value;
  bool Default;
};
struct TIntSetting {
  int* Value;
  int Default;
};
struct TTextSetting {
  std::string* Value;
};
struct TRealSetting {
  double* Value;
  double Default;
};
// A preset's profile, stored as its box row (the number less one): a number
// no profile has comes back as it was stored.
struct TProfileSetting {
  TProfile* Value;
  TProfile Default;
};
// A preset's title: stored as it shows, read as the preset's own (none for
// the text that tells it is not set).
struct TTitleSetting {
  TInstrumentNo Number;
};
// Written as it stands, read into nothing.
struct TFixedSetting {
  const char* Text;
};
struct TSettingRow {
  std::string Section, Ident;
  std::variant<TBoolSetting, TIntSetting, TTextSetting, TRealSetting, TProfileSetting, TTitleSetting, TFixedSetting>
      Place;
  // What the running program took from the value at its start, brought up
  // to the value when it is stored anew (the preferences' OK): a setting is
  // in force once stored.
  std::function<void()> Taken = {};
};

// The File menu lists as many recent files as the setting says.
void TakeNumberRecent() {
  if (FormZelvora) FormZelvora->TBMRUList1->SetMaxItems(std::clamp(NumberRecent, 0, kTBMRUAcceleratedItems));
}

template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

std::vector<TSettingRow> SettingRows(bool& hints) {
  const std::string configuration = "Configuration", colours = "Configuration\\Colours",
                    scales = "Configuration\\Scales", script = zv_settings::MacroSection;
  std::vector<TSettingRow> rows{
      {configuration, "Hints", TBoolSetting{&hints, true}},
      {configuration, "IRS", TIntSetting{&IRS, 4000}},
      {configuration, "IDSZ", TIntSetting{&IDSZ, 10000}},
      {configuration, "NIPOI", TIntSetting{&NIPOI, 1500}},
      {configuration, "NumberRecent", TIntSetting{&NumberRecent, 5}, TakeNumberRecent},
      {configuration, "BackgroundAveraging", TIntSetting{&BackgroundAveraging, 3}},
      // PlotColours in their order, as $00BBGGRR numbers: 255 red, 65280 green, 16777215 white.
      {colours, "Background_Colour", TIntSetting{&PlotColours[0], 255}},
      {colours, "Data_Colour", TIntSetting{&PlotColours[1], 0}},
      {colours, "Calc_Colour", TIntSetting{&PlotColours[2], 255}},
      {colours, "Diff_Colour", TIntSetting{&PlotColours[3], 65280}},
      {colours, "Markers_Colour", TIntSetting{&PlotColours[4], 65280}},
      {colours, "Main_Colour", TIntSetting{&PlotColours[5], 16777215}},
      {scales, "HKLScale", TIntSetting{&PlotScales[0], 100}},
      {scales, "HKLSep", TIntSetting{&PlotScales[3], 100}},
      {scales, "HKLheight", TIntSetting{&PlotScales[1], 5}},
      {scales, "DifferenceScale", TIntSetting{&PlotScales[2], 100}},
      {"History", "Count", TFixedSetting{"0"}},
      {"Update", "UpdateSite", TIntSetting{&UpdateSite, 0}},
      {configuration, "TempRefine", TBoolSetting{&TempRefine, true}},
      {configuration, "AssignDatafile", TBoolSetting{&AssignDatafile, false}},
      {configuration, "StepOnStart", TBoolSetting{&StepOnStart, false}},
      // The store's names ignore case: the "RefineOnEntry" of the stores written before.
      {configuration, "RefineonEntry", TBoolSetting{&RefineOnEntry, false}},
      {configuration, "RDPlot", TBoolSetting{&RunOptions.RDPlot, false}},
      {configuration, "RDWatch", TBoolSetting{&RunOptions.RDWatch, false}},
      {configuration, "RDUpdate", TBoolSetting{&RunOptions.RDUpdate, false}},
      {configuration, "RDOnTop", TBoolSetting{&RunOptions.RDOnTop, false}},
      {configuration, "QSPlot", TBoolSetting{&RunOptions.QSPlot, false}},
      {configuration, "QSWatch", TBoolSetting{&RunOptions.QSWatch, false}},
      {configuration, "QSUpdate", TBoolSetting{&RunOptions.QSUpdate, false}},
      {configuration, "AcceptChanges", TBoolSetting{&AcceptChanges, false}},
      {configuration, "View_d", TBoolSetting{&ViewD, false}},
      {configuration, "Style", TIntSetting{&ConfigStyle, 0}},
      // The key keeps the spelling that the settings already stored hold.
      {configuration, "StartUpDirectgory", TTextSetting{&StartUpDirectory}},
      {script, zv_settings::StartUpScript, TTextSetting{&StartUpScript}},
      {script, zv_settings::LibraryScript, TTextSetting{&LibraryScript}},
  };
  const TInstrument d = DefaultInstrument();
  for (const TInstrumentNo n : Instruments.Numbers()) {
    const std::string k = std::to_string(n.Value());
    TInstrument& in = Instruments[n];
    const auto real = [&](const char* name, double TInstrument::*value) {
      rows.push_back({"Instruments", name + k, TRealSetting{&(in.*value), d.*value}});
    };
    rows.push_back({"Instruments", "Instrument_Title" + k, TTitleSetting{n}});
    real("Wave1", &TInstrument::Wave1);
    real("Wave2", &TInstrument::Wave2);
    real("U", &TInstrument::U);
    real("V", &TInstrument::V);
    real("W", &TInstrument::W);
    real("gamma", &TInstrument::gamma);
    real("Asym1", &TInstrument::Asym1);
    real("Asym2", &TInstrument::Asym2);
    rows.push_back({"Instruments", "Profile" + k, TProfileSetting{&in.Profile, d.Profile}});
    real("Zero", &TInstrument::Zero);
    real("Ratio", &TInstrument::Ratio);
    real("Pol", &TInstrument::Pol);
    real("Start", &TInstrument::Start);
    real("Step", &TInstrument::Step);
    real("Stop", &TInstrument::Stop);
    rows.push_back({"Instruments", "Radiation" + k, TIntSetting{&in.Radiation, d.Radiation}});
  }
  return rows;
}

void ReadSetting(TRegIniFile& ini, const TSettingRow& row) {
  std::visit(TOverloaded{
                 [&](const TBoolSetting& v) { *v.Value = ini.ReadBool(row.Section, row.Ident, v.Default); },
                 [&](const TIntSetting& v) { *v.Value = ini.ReadInteger(row.Section, row.Ident, v.Default); },
                 [&](const TTextSetting& v) { *v.Value = ini.ReadString(row.Section, row.Ident, ""); },
                 [&](const TRealSetting& v) { *v.Value = ReadReal(ini, row.Section, row.Ident, v.Default); },
                 [&](const TProfileSetting& v) {
                   *v.Value = ProfileOfRow(ini.ReadInteger(row.Section, row.Ident, ProfileNumber(v.Default) - 1));
                 },
                 [&](const TTitleSetting& v) {
                   Instruments[v.Number].Title = PresetTitleOf(v.Number, ini.ReadString(row.Section, row.Ident, ""));
                 },
                 [](const TFixedSetting&) {},
             },
             row.Place);
}

// What a value holds as text; kNoText when it is missing or not text.
const std::string kNoText("\x01");
std::string StoredText(TRegIniFile& ini, const std::string& section, const std::string& ident) {
  try {
    return ini.ReadString(section, ident, kNoText);
  } catch (const Exception&) {
    return kNoText;
  }
}

// A setting from the text the store holds for it (StoredText), as the
// reads of texts and reals take it; whole numbers, and any setting the
// store holds no text for, are read by the store's own typed reads. The
// text is kept for the close as well.
void ReadSetting(TRegIniFile& ini, const TSettingRow& row, const std::string& stored) {
  if (stored == kNoText) {
    ReadSetting(ini, row);
    return;
  }
  std::visit(TOverloaded{
                 [&](const TBoolSetting&) { ReadSetting(ini, row); },
                 [&](const TIntSetting&) { ReadSetting(ini, row); },
                 [&](const TTextSetting& v) { *v.Value = stored; },
                 [&](const TRealSetting& v) {
                   float value = 0;
                   TryTextToReal(stored, value);
                   *v.Value = value;
                 },
                 [&](const TProfileSetting&) { ReadSetting(ini, row); },
                 [&](const TTitleSetting& v) { Instruments[v.Number].Title = PresetTitleOf(v.Number, stored); },
                 [](const TFixedSetting&) {},
             },
             row.Place);
}

// The text a value is written with (the settings store keeps numbers
// written through the INI interface as text).
std::string SettingText(const TSettingRow& row) {
  return std::visit(TOverloaded{
                        [](const TBoolSetting& v) { return std::string(*v.Value ? "1" : "0"); },
                        [](const TIntSetting& v) { return std::to_string(*v.Value); },
                        [](const TTextSetting& v) { return *v.Value; },
                        [](const TRealSetting& v) { return MainRealText(*v.Value); },
                        [](const TProfileSetting& v) { return std::to_string(ProfileNumber(*v.Value) - 1); },
                        [](const TTitleSetting& v) { return InstrumentTitle(v.Number); },
                        [](const TFixedSetting& v) { return std::string(v.Text); },
                    },
                    row.Place);
}

// Every value WriteConfiguration writes, as the texts it writes them with.
std::vector<TSettingValue> SettingValues(const TMainSettings& s) {
  bool hints = s.Hints;
  std::vector<TSettingValue> values;
  for (const TSettingRow& row : SettingRows(hints)) values.push_back({row.Section, row.Ident, SettingText(row)});
  return values;
}

// The recent files as stored now: F0 .. F(NumberRecent-1), trimmed, empty
// ones skipped, most recent first.
std::vector<std::string> StoredRecentFiles(TRegIniFile& ini) {
  std::vector<std::string> files;
  for (int i = 0; i < NumberRecent; ++i) {
    const std::string f = Trim(ini.ReadString("RecentFiles", "F" + std::to_string(i), ""));
    if (!f.empty()) files.push_back(f);
  }
  return files;
}

}  // namespace

TMainSettings ReadConfiguration() {
  TMainSettings s;
  TRegistryBatch batch;
  TMainSettingsStore store;
  TRegIniFile& ini = store.Ini();
  if (ini.ReadInteger("Configuration", "Version", -1) == -1) ini.WriteInteger("Configuration", "Version", 1);
  // The texts as stored, each key read once: a start reads every key of
  // every instrument, and each read walks the store.
  const std::vector<TSettingRow> rows = SettingRows(s.Hints);
  std::vector<std::string> stored;
  stored.reserve(rows.size());
  for (const TSettingRow& row : rows) {
    stored.push_back(StoredText(ini, row.Section, row.Ident));
    ReadSetting(ini, row, stored.back());
  }
  // A damaged count must not make the start read millions of keys.
  NumberRecent = std::clamp(NumberRecent, 0, kTBMRUAcceleratedItems);
  PhaseDatabase = ini.ReadString("Database", "Phases", "");
  if (PhaseDatabase.empty()) {
    PhaseDatabase = DefaultDatabaseFolder() + "phases.db";
    ini.WriteString("Database", "Phases", PhaseDatabase);
  }
  AtomDatabase = ini.ReadString("Database", "Atoms", "");
  if (AtomDatabase.empty()) {
    AtomDatabase = DefaultDatabaseFolder() + "atoms.db";
    ini.WriteString("Database", "Atoms", AtomDatabase);
  }
  // A first start stores no instruments: slot 1 then holds a working Cu Ka instrument, so a new model can be made.
  if (!Instruments[1].IsSet()) Instruments[1] = BuiltInInstrument();

  s.RecentFiles = StoredRecentFiles(ini);
  // The texts as stored (as this run would write them where the store has
  // none), for the close to tell what this run changed.
  s.Values = SettingValues(s);
  for (std::size_t i = 0; i < s.Values.size() && i < stored.size(); ++i)
    if (stored[i] != kNoText) s.Values[i].Text = std::move(stored[i]);
  return s;
}

TMainSettingsStore::TMainSettingsStore() : FIni(std::make_unique<TRegIniFile>(zv_settings::TRoot::Pass())) {}

TMainSettingsStore::~TMainSettingsStore() = default;

void TMainSettingsStore::Write(const std::vector<TSettingKey>& keys) {
  bool hints = true;
  const std::vector<TSettingRow> rows = SettingRows(hints);
  for (const TSettingKey& key : keys) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TSettingRow& r) {
      return SameText(r.Section, key.Section) && SameText(r.Ident, key.Ident);
    });
    if (row == rows.end() || std::holds_alternative<TFixedSetting>(row->Place))
      throw std::logic_error("no value of the settings table is named " + key.Section + "\\" + key.Ident);
    FIni->WriteString(key.Section, key.Ident, SettingText(*row));
    if (row->Taken) row->Taken();
  }
}

void TMainSettingsStore::WriteDatabases(const std::string& phases, const std::string& atoms) {
  FIni->WriteString("Database", "Phases", phases);
  FIni->WriteString("Database", "Atoms", atoms);
}

std::vector<std::string> MergeRecentFiles(const std::vector<std::string>& now, const std::vector<std::string>& atStart,
                                          const std::vector<std::string>& stored, int count,
                                          const std::vector<std::string>& dropped) {
  // The files used in this run went to the top of the list: they are the
  // entries before the rest of the list that is still the list read at start.
  std::size_t fresh = 0;
  for (; fresh < now.size(); ++fresh) {
    std::vector<std::string> rest;
    for (const std::string& f : atStart)
      if (std::find(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(fresh), f) ==
          now.begin() + static_cast<std::ptrdiff_t>(fresh))
        rest.push_back(f);
    const std::size_t tail = now.size() - fresh;
    if (rest.size() >= tail && std::equal(now.begin() + static_cast<std::ptrdiff_t>(fresh), now.end(), rest.begin()))
      break;
  }
  std::vector<std::string> merged(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(fresh));
  for (const std::string& f : stored)
    if (std::find(merged.begin(), merged.end(), f) == merged.end() &&
        std::find(dropped.begin(), dropped.end(), f) == dropped.end())
      merged.push_back(f);
  if (count >= 0 && merged.size() > static_cast<std::size_t>(count)) merged.resize(static_cast<std::size_t>(count));
  return merged;
}

void WriteConfiguration(const TMainSettings& s, const TMainSettings* asRead) {
  TRegistryBatch batch;
  TMainSettingsStore store;
  TRegIniFile& ini = store.Ini();
  // Only what this run changed, and what the store lacks, is written: a
  // second instance that closed meanwhile keeps the values it wrote.
  std::map<std::pair<std::string, std::string>, std::string> before;
  if (asRead)
    for (const TSettingValue& v : asRead->Values) before[{v.Section, v.Ident}] = v.Text;
  for (const TSettingValue& v : SettingValues(s)) {
    const auto it = before.find({v.Section, v.Ident});
    if (it != before.end() && it->second == v.Text && StoredText(ini, v.Section, v.Ident) != kNoText) continue;
    ini.WriteString(v.Section, v.Ident, v.Text);
  }
  std::vector<std::string> files = s.RecentFiles;
  if (asRead) {
    if (files == asRead->RecentFiles) return;
    // Merged into the list as another instance may have left it.
    files = MergeRecentFiles(files, asRead->RecentFiles, StoredRecentFiles(ini), NumberRecent, s.DroppedRecentFiles);
  }
  for (size_t i = 0; i < files.size(); ++i) ini.WriteString("RecentFiles", "F" + std::to_string(i), Trim(files[i]));
}

// ---- The window ------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TFormZelvora, TForm)

TAction* TFormZelvora::MakeAction(const std::string& name, const std::string& caption, const std::string& hint,
                                  void (TFormZelvora::*handler)(TObject*)) {
  auto* a = new TAction(this);
  a->SetName(name);
  a->SetCaption(caption);
  a->SetHint(hint);
  if (handler) a->SetOnExecute([this, handler](TObject* s) { (this->*handler)(s); });
  return a;
}

// Builds the main window: the actions of every command, the recent-files
// list, the launchers and file copier, the file and print dialogs, the menu
// bar and toolbars (BuildMenus), and the saver of its place.
TFormZelvora::TFormZelvora(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormZelvora");
  // Every save offered without a folder opens beside the model (or the data
  // file shown), not in the folder the program was started in.
  FOtherSaveFolder = SetSaveFolder([] {
    const std::string& work = !InputFileName.empty() ? InputFileName : DataFileName;
    return work.empty() ? std::string() : ExtractFileDir(ExpandFileName(work));
  });
  SetText("Zelvora");
  // Its controls and toolbar buttons show their hints while the program shows hints.
  SetShowHint(true);
  SetBounds(312, 108, 806, 320);
  SetClientWidth(798);
  SetClientHeight(289);
  SetMinWidth(125);
  SetMinHeight(31);
  SetKeyPreview(true);
  SetBorderIcons({biSystemMenu, biMinimize, biMaximize, biHelp});

  TBMRUList1 = new TTBMRUList(this);
  TBMRUList1->SetName("TBMRUList1");
  TBMRUList1->SetPrefix("MRU");
  TBMRUList1->SetHidePathExtension(false);
  TBMRUList1->OnClick = [this](TObject* s, const std::string& f) { TBMRUList1Click(s, f); };

  ExFileNoWait = new TExFile(this);
  ExFileNoWait->SetWaitUntilDone(false);
  ExFileWait = new TExFile(this);
  ExFileWait->SetWaitUntilDone(true);
  FileCopy1 = new TFileCopy(this);
  OpenDialog1 = new TOpenDialog(this);
  SaveDialog1 = new TSaveDialog(this);
  PrintDialog1 = new TPrintDialog(this);
  PrinterSetupDialog1 = new TPrinterSetupDialog(this);

  actNew = MakeAction("actNew", "&New", "New input file", &TFormZelvora::actNewExecute);
  actopen = MakeAction("actopen", "&Open", "Open a file", &TFormZelvora::actopenExecute);
  actSave = MakeAction("actSave", "&Save", "Save the input file", &TFormZelvora::actSaveExecute);
  actSaveAS =
      MakeAction("actSaveAS", "Save &As", "Save the input file under a new name", &TFormZelvora::actSaveASExecute);
  actClose = MakeAction("actClose", "Close", "Close the input file", &TFormZelvora::actCloseExecute);
  actImportGSAS = MakeAction("actImportGSAS", "GSAS exp file", "Import a GSAS experiment file",
                             &TFormZelvora::actImportGSASExecute);
  actImportDWBS =
      MakeAction("actImportDWBS", "DWBS input file", "Import a DWBS input file", &TFormZelvora::actImportDWBSExecute);
  actImportFULL = MakeAction("actImportFULL", "Fullprof input file", "Import a Fullprof input file",
                             &TFormZelvora::actImportFULLExecute);
  actImportShelx =
      MakeAction("actImportShelx", "Shelxs file", "Import a Shelxs file", &TFormZelvora::actImportShelxExecute);
  actExportShelx =
      MakeAction("actExportShelx", "Shelx file", "Export a Shelx file", &TFormZelvora::actExportShelxExecute);
  actExportSir =
      MakeAction("actExportSir", "SIRPOW97 file", "Export a SIRPOW97 file", &TFormZelvora::actExportSirExecute);
  actPreferences = MakeAction("actPreferences", "P&references", "Preferences", &TFormZelvora::actPreferencesExecute);
  actPrint = MakeAction("actPrint", "&Print", "Print", &TFormZelvora::actPrintExecute);
  actPrintPreview =
      MakeAction("actPrintPreview", "Print Pre&view", "Print preview", &TFormZelvora::actPrintPreviewExecute);
  actPageSetup = MakeAction("actPageSetup", "Page Set&up", "Page setup", &TFormZelvora::actPageSetupExecute);
  actExit = MakeAction("actExit", "E&xit", "Exit", &TFormZelvora::actExitExecute);
  EditUndo1 = MakeAction("EditUndo1", "&Undo", "Undo", &TFormZelvora::EditUndo1Execute);
  EditUndo1->SetShortCut(ShortCut(VK_BACK, {ssAlt}));
  EditRedo1 = MakeAction("EditRedo1", "&Redo", "Redo", nullptr);
  EditRedo1->SetOnExecute([](TObject*) {});
  EditRedo1->SetShortCut(ShortCut(VK_BACK, {ssAlt}));
  EditCut1 = MakeAction("EditCut1", "Cu&t", "Cut", &TFormZelvora::EditCut1Execute);
  EditCut1->SetShortCut(ShortCut('X', {ssCtrl}));
  EditCopy1 = MakeAction("EditCopy1", "&Copy", "Copy", &TFormZelvora::EditCopy1Execute);
  EditCopy1->SetShortCut(ShortCut('C', {ssCtrl}));
  EditPaste1 = MakeAction("EditPaste1", "&Paste", "Paste", &TFormZelvora::EditPaste1Execute);
  EditPaste1->SetShortCut(ShortCut('V', {ssCtrl}));
  actGeneral = MakeAction("actGeneral", "&General", "General settings", nullptr);
  actGeneral->SetOnExecute([](TObject*) {
    if (GeneralForm) GeneralForm->Show();
  });
  actGeneral->SetShortCut(ShortCut(VK_F5, {}));
  actPhases = MakeAction("actPhases", "&Phases", "Phases", &TFormZelvora::actPhasesExecute);
  actPhases->SetShortCut(ShortCut(VK_F6, {}));
  actHistograms = MakeAction("actHistograms", "&Histograms", "Histograms", &TFormZelvora::actHistogramsExecute);
  actHistograms->SetShortCut(ShortCut(VK_F7, {}));
  actSample = MakeAction("actSample", "&Sample", "Sample", &TFormZelvora::actSampleExecute);
  actSample->SetShortCut(ShortCut(VK_F8, {}));
  actConstraints = MakeAction("actConstraints", "&Constraints", "Constraints", nullptr);
  actConstraints->SetOnExecute([](TObject*) {
    if (ConstraintForm) ConstraintForm->Show();
  });
  actConstraints->SetShortCut(ShortCut(VK_F9, {}));
  actparameters = MakeAction("actparameters", "&Parameters", "Parameters", nullptr);
  actparameters->SetOnExecute([](TObject*) {
    if (FormParameters) FormParameters->Show();
  });
  actRefine = MakeAction("actRefine", "&Refine", "Refine", &TFormZelvora::actRefineExecute);
  actRefine->SetShortCut(ShortCut(VK_F10, {}));
  actManualEdit =
      MakeAction("actManualEdit", "Manual &Edit", "Manual edit and refine", &TFormZelvora::actManualEditExecute);
  actManualEdit->SetShortCut(ShortCut(VK_F11, {}));
  actBasic = MakeAction("actBasic", "Rietveld &Basic", "Reruzare Rurid", &TFormZelvora::actBasicExecute);
  actBasic->SetShortCut(ShortCut(VK_F12, {}));
  actQuickStart = MakeAction("actQuickStart", "Quick Start", "Quick Start", &TFormZelvora::actQuickStartExecute);
  actViewInput = MakeAction("actViewInput", "View Input", "View Input", &TFormZelvora::actViewInputExecute);
  actViewOutput = MakeAction("actViewOutput", "View Output", "View Output", &TFormZelvora::actViewOutputExecute);
  actViewBVS = MakeAction("actViewBVS", "View BV/Summary", "View BV/Summary", &TFormZelvora::actViewBVSExecute);
  actViewDist = MakeAction("actViewDist", "View Dist/Angles", "View Dist/Angles", &TFormZelvora::actViewDistExecute);
  actViewFourier = MakeAction("actViewFourier", "Plot Fourier", "Plot Fourier", &TFormZelvora::actViewFourierExecute);
  actViewRDF = MakeAction("actViewRDF", "Plot RDF", "Plot RDF", &TFormZelvora::actViewRDFExecute);
  HelpContents1 = MakeAction("HelpContents1", "Help Topics", "Help Topics", nullptr);
  // No help is installed with the program: the command stays off the menus,
  // and F1, pressed in any window that has no Help of its own, says so for
  // the window it was pressed in.
  HelpContents1->SetOnExecute([this](TObject*) {
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    ShowNoHelp(active ? active : this);
  });
  HelpContents1->SetShortCut(ShortCut(VK_F1, {}));
  HelpContents1->SetVisible(false);
  actShowHints = MakeAction("actShowHints", "&Show Hints", "Show Hints", &TFormZelvora::actShowHintsExecute);
  actUpdate = MakeAction("actUpdate", "&Update Zelvora", "Update Zelvora", &TFormZelvora::actUpdateExecute);
  actAbout = MakeAction("actAbout", "&About", "About", &TFormZelvora::actAboutExecute);
  actScript = MakeAction("actScript", "", "Run a Vorazadar macro", &TFormZelvora::actScriptExecute);

  BuildMenus();

  FScript = std::make_unique<TMainScript>();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Made after the window's own show and close handlers, which it chains.
  FormPosSaverZelvora = new TFormPosSaver(this);
  FormPosSaverZelvora->SetUseRegistry(true);
  FormPosSaverZelvora->SetRegRootKey(_CURRENT_USER);
  FormPosSaverZelvora->SetRegKey(kFormKey);
}

TFormZelvora::~TFormZelvora() {
  if (OnDestroy) {
    TNotifyEvent d = OnDestroy;
    OnDestroy = nullptr;
    d(this);
  }
  MainWindowLink() = TMainWindowLink{};
  SetSaveFolder(std::move(FOtherSaveFolder));
  if (FormZelvora == this) FormZelvora = nullptr;
  FClosing.reset();
}

void TFormZelvora::BuildMenus() {
  TBDockZelvora = NewDock(this, this, "TBDockZelvora");
  TBDockZelvora->OnResize = [this](TObject* s) { TBDockZelvoraResize(s); };
  const TMenuBuilder menus(this);

  TBToolbarMenu = NewToolbar(this, "TBToolbarMenu", "Menu toolbar", TBDockZelvora, 0);
  TBToolbarMenu->SetMenuBar(true);
  TBToolbarMenu->SetCloseButton(false);
  // The menu bar stays in the window: dragged, it only moves within the dock.
  TBToolbarMenu->SetDockMode(dmCannotFloat);
  TBToolbarMain = NewToolbar(this, "TBToolbarMain", "Main toolbar", TBDockZelvora, 1);
  // A row of its own: without pictures the captions need the width.
  TBToolbarRietveld = NewToolbar(this, "TBToolbarRietveld", "Rietveld toolbar", TBDockZelvora, 2);
  // Built in code: items keep their order when a bar is too short.
  for (TTBToolbar* bar : {TBToolbarMenu, TBToolbarMain, TBToolbarRietveld})
    bar->SetChevronPriorityForNewItems(tbcpLowest);

  auto mru = [this] {
    auto* m = new TTBMRUListItem(this);
    m->SetMRUList(TBMRUList1);
    return m;
  };
  TTBSubmenuItem* file = menus.Submenu("&File");
  TTBSubmenuItem* imp = menus.Submenu("Import");
  AddItems(imp, {menus.Item(actImportGSAS), menus.Item(actImportDWBS), menus.Item(actImportFULL)});
  TTBSubmenuItem* exp = menus.Submenu("Export");
  AddItems(exp, {menus.Item(actExportShelx), menus.Item(actExportSir)});
  AddItems(file, {menus.Item(actNew), menus.Item(actopen), menus.Item(actSave), menus.Item(actSaveAS),
                  menus.Item(actClose), menus.Separator(), imp, exp, menus.Item(actPreferences), menus.Separator(),
                  menus.Item(actPrint), menus.Item(actPrintPreview), menus.Item(actPageSetup), menus.Separator(), mru(),
                  menus.Separator(), menus.Item(actExit)});
  TTBSubmenuItem* edit = menus.Submenu("&Edit");
  AddItems(edit, {menus.Item(EditUndo1), menus.Item(EditRedo1), menus.Separator(), menus.Item(EditCut1),
                  menus.Item(EditCopy1), menus.Item(EditPaste1)});
  TTBSubmenuItem* model = menus.Submenu("&Model");
  AddItems(model, {menus.Item(actGeneral), menus.Item(actPhases), menus.Item(actHistograms), menus.Item(actSample),
                   menus.Separator(), menus.Item(actparameters), menus.Item(actConstraints)});
  TTBSubmenuItem* riet = menus.Submenu("&Rietveld");
  AddItems(riet, {menus.Item(actRefine), menus.Item(actManualEdit), menus.Item(actBasic)});
  TTBSubmenuItem* info = menus.Submenu("&Information");
  AddItems(info, {menus.Item(actViewInput), menus.Item(actViewOutput), menus.Item(actViewBVS), menus.Item(actViewDist),
                  menus.Separator(), menus.Item(actViewFourier), menus.Item(actViewRDF)});
  FHelpMenu = menus.Submenu("&Help");
  AddItems(FHelpMenu, {menus.Item(HelpContents1), menus.Item(actShowHints), menus.Separator(), menus.Item(actUpdate),
                       menus.Item(actAbout)});
  AddItems(TBToolbarMenu->Items(), {file, edit, model, riet, info, FHelpMenu});

  auto* open = new TTBSubmenuItem(this);
  open->SetAction(actopen);
  open->SetDropdownCombo(true);
  open->Add(mru());
  AddItems(TBToolbarMain->Items(),
           {menus.Item(actNew), open, menus.Item(actSave), menus.Item(actClose), menus.Item(actExit), menus.Separator(),
            menus.Item(actPrint), menus.Item(actPrintPreview), menus.Separator(), menus.Item(EditCut1),
            menus.Item(EditCopy1), menus.Item(EditPaste1), menus.Item(EditUndo1), menus.Item(EditRedo1),
            menus.Separator(), menus.Item(HelpContents1)});
  AddItems(TBToolbarRietveld->Items(),
           {menus.Item(actGeneral), menus.Item(actHistograms), menus.Item(actPhases), menus.Item(actSample),
            menus.Item(actConstraints), menus.Item(actparameters), menus.Separator(), menus.Item(actRefine),
            menus.Item(actManualEdit), menus.Item(actBasic), menus.Separator(), menus.Item(actQuickStart)});

  TBPopupMenu1 = new TTBPopupMenu(this);
  TBMaintoolbar = new TTBItem(this);
  TBMaintoolbar->SetCaption("Main toolbar");
  TBMaintoolbar->SetOnClick([this](TObject*) { TBToolbarMain->SetVisible(!TBToolbarMain->Visible()); });
  TBRietveldtoolbar = new TTBItem(this);
  TBRietveldtoolbar->SetCaption("Rietveld toolbar");
  TBRietveldtoolbar->SetOnClick([this](TObject*) { TBToolbarRietveld->SetVisible(!TBToolbarRietveld->Visible()); });
  AddItems(TBPopupMenu1->Items(), {TBMaintoolbar, TBRietveldtoolbar});
  TBPopupMenu1->OnPopup = [this](TObject* s) { TBPopupMenu1Popup(s); };
  TBDockZelvora->SetPopupMenu(TBPopupMenu1);
}

void TFormZelvora::TBPopupMenu1Popup(TObject*) {
  TBMaintoolbar->SetChecked(TBToolbarMain->Visible());
  TBRietveldtoolbar->SetChecked(TBToolbarRietveld->Visible());
}

void TFormZelvora::TBDockZelvoraResize(TObject*) {
  // A window's height is its client area's here: the caption and the frame
  // are the window manager's, round it. The window holds the dock and no
  // more, with no empty band below the toolbars.
  const int h = TBDockZelvora->Height();
  // Least and largest height alike, so the window shows exactly its toolbars
  // and caption and cannot be dragged taller or shorter. The largest first:
  // the least wins over it while the two differ.
  SetMaxHeight(h);
  SetMinHeight(h);
  if (Height() != h) SetHeight(h);
}

void TFormZelvora::FormCreate(TObject*) {
  FormZelvora = this;
  // The layout and the settings are read with one look at the store's file.
  TRegistryBatch batch;
  ScaleToScreen();
  if (!ScatterSymbols) ScatterSymbols = new TStringList();
  FormatSettings.DecimalSeparator = '.';
  try {
    LoadToolbarPositionsFromRegistry(this, HKEY_CURRENT_USER, kToolbarsKey);
  } catch (const Exception&) {
    // A store value of the wrong kind ends the restore; the windows keep
    // their designed places and the error is shown.
    if (Application) Application->HandleException(this);
  }
  RunMode = rmIdle;
  Model = new TRietveld();
  Model->Loaded = false;

  const std::string problem = zv_mainplatform::SettingsProblem();
  if (!problem.empty()) ShowMessage(problem);
  TMainSettings settings;
  try {
    settings = ReadConfiguration();
    FSettingsAsRead = std::make_unique<TMainSettings>(settings);
  } catch (const Exception& e) {
    // The defaults stand; the program runs on.
    if (problem.empty()) ShowMessage("The settings could not be read: " + e.Message());
  }
  TakeNumberRecent();
  for (auto it = settings.RecentFiles.rbegin(); it != settings.RecentFiles.rend(); ++it) TBMRUList1->AddFile(*it);
  actShowHints->SetChecked(settings.Hints);
  if (Application) Application->SetShowHint(settings.Hints);
  FillSpaceGroupTable();
  if (const std::string missing = SpaceGroupLibraryProblem(); !missing.empty()) ShowMessage(missing);
  FFirstActivation = false;
  if (!Transformation) Transformation = new TTransformation();
  Transformation->SetIdentity();
  UserMenuCount = 0;
  // Work files never go to the current folder.
  WorkFolder = zv_mainplatform::WorkFolderPath();

  TMainWindowLink& link = MainWindowLink();
  link.UpdateForm = [this] { UpdateForm(); };
  link.AddRecentFile = [this](const std::string& f) { AddRecentFile(f); };
  link.RecentFiles = [this] { return RecentFiles(); };
  link.ModelGoing = [this](bool keepPlots) { ReleaseModelWindows(keepPlots); };
  link.QuerySaveModel = [this] { return QuerySaveModel(); };
  link.SettleModelWindows = [this] { return SettleModelWindows(); };
  link.HoldModelWindows = [this] { return HoldModelWindows(); };
  link.PutHeldModelWindows = [this] { return PutHeldModelWindows(); };
  link.WindowHidden = [this](TCustomForm* w) { WindowHidden(w); };
  // The refinement window's Open drop-down opens as the File menu's list does.
  link.OpenRecentFile = [this](const std::string& f) { TBMRUList1Click(this, f); };
  // The close asked for during a script or a refinement follows its end.
  link.BusyEnded = [] {
    QueueCall([] {
      if (FormZelvora) FormZelvora->Close();
    });
  };
  SetUpViews();
}

void TFormZelvora::WindowHidden(TCustomForm* w) {
  // Only the window that took the mode gives it back: a text view closed
  // beside the manual editor or the refinement window leaves it theirs.
  const bool took = (w == ManualEditWindow && RunMode == rmManualEdit) ||
                    (w == FormMacro.Made() && RunMode == rmMacro) ||
                    (w == RefineForm.Made() && RunMode == rmRefinementWindow);
  if (took) RunMode = rmIdle;
  UpdateForm();
}

void TFormZelvora::ReleaseModelWindows(bool keepPlots) {
  // Hidden, not closed: a close would save the page into the model that goes.
  // The refinement's plot and watch may stay when the refinement window
  // re-reads its own model: it binds them to the new one itself.
  TCustomForm* windows[] = {HistogramForm.Made(),  FormSample.Made(),     PhaseForm.Made(), GeneralForm.Made(),
                            ConstraintForm.Made(), FormParameters.Made(), FormPeak.Made(),  FormRDF.Made(),
                            RefinePlotWindow,      FormWatch.Made()};
  for (TCustomForm* w : windows)
    if (w && w->Visible() && !(keepPlots && (w == RefinePlotWindow || w == FormWatch.Made()))) w->Hide();
  // Nor does the refinement window go on with a run of it, or show one.
  if (TRefineForm* r = RefineForm.Made(); r && !keepPlots) r->ModelGoing();
}

bool TFormZelvora::ProcessPending(const TLoopHold& Held) { return !Application || Application->ProcessMessages(Held); }

void TFormZelvora::FormShow(TObject*) {
  if (FShown) return;
  FShown = true;
  const std::vector<std::string>& args = ProgramArguments();
  const TLoopHold held{this};
  // The file named on the command line opens before the start-up script runs, and the windows it shows settle
  // first: events handled in one pass post more of their own, hence the repeated passes.
  if (args.size() == 1) {
    ProcessFile(args[0]);
    if (!ProcessPending(held)) return;
    if (GetFileKind(args[0]) == fkInput && Model && Model->Loaded && !ProcessPending(held)) return;
  }
  ProgramFolder = zv_mainplatform::ProgramFolderPath();
  ScriptFolder = ProgramFolder + "scripts";
  FScript->SetUpScript(FHooks);
  if (!ProcessPending(held) || !ProcessPending(held)) return;
  FScript->RunScript(StartUpScript);
  CloseMacroTextFile();
  (void)ProcessPending(held);  // the last thing done: nothing of the window follows
}

void TFormZelvora::FormActivate(TObject*) {
  UpdateForm();
  if (ProgramArguments().size() == 1 && !FFirstActivation) {
    // Set first: an activation that comes while messages are processed
    // must not start the same work again on top of this one.
    FFirstActivation = true;
    FFirstWork = true;
    const TLoopHold held{this};
    if (!ProcessPending(held)) return;
    actQuickStart->Execute();
    if (!ProcessPending(held)) return;
    FFirstWork = false;
  }
  // Unattended runs (scripts, tests) end the program once the file is
  // refined: not from an activation during the refinement, whose close would
  // cut it short.
  if (!FQuitQueued && !FFirstWork && !zv_mainplatform::Environment("ZELVORA_QUIT_AFTER_START").empty()) {
    FQuitQueued = true;
    QueueCall([this] { QuitWhenIdle(); });
  }
}

void TFormZelvora::QuitWhenIdle() {
  if (!FFirstWork && !ProgramBusy()) {
    Close();
    return;
  }
  // Work that processes messages runs yet: the close would ask it to end.
  if (!FQuitTimer) {
    FQuitTimer = new TTimer(this);
    FQuitTimer->SetInterval(50);
    FQuitTimer->SetOnTimer([this](TObject*) {
      if (FFirstWork || ProgramBusy()) return;
      FQuitTimer->SetEnabled(false);
      Close();
    });
  }
  FQuitTimer->SetEnabled(true);
}

void TFormZelvora::FormCloseQuery(TObject*, bool& CanClose) {
  // A script, a refinement or a plot still holds what the close frees: it
  // is asked to end, and the close comes again after it.
  if (ProgramBusy()) {
    RequestBusyEnd();
    CanClose = false;
    return;
  }
  CanClose = QueryUnsavedText() && QuerySaveModel();
  // What the close writes (the window's place first) goes to the store at
  // once, at the window's end.
  if (CanClose && !FClosing) FClosing = std::make_unique<TRegistryBatch>();
}

bool TFormZelvora::QueryUnsavedText() {
  const std::pair<TCustomForm*, const TMemo*> windows[] = {
      {ManualEditWindow, ManualEditWindow ? ManualEditWindow->RichEdit1 : nullptr},
      {InputViewWindow, InputViewWindow ? InputViewWindow->RichEdit1 : nullptr},
      {OutputViewWindow, OutputViewWindow ? OutputViewWindow->RichEdit1 : nullptr},
      {ResultViewWindow, ResultViewWindow ? ResultViewWindow->RichEdit1 : nullptr},
      {FormMacro.Made(), FormMacro.Made() ? FormMacro->MemoSource : nullptr}};
  for (const auto& [window, text] : windows) {
    // A window closed before has asked already.
    if (!window || !window->Visible() || !text->Modified()) continue;
    // The window the question is about is the one in front.
    window->BringToFront();
    if (!window->CloseQuery()) return false;
  }
  return true;
}

void TFormZelvora::FormClose(TObject*, TCloseAction&) {
  if (!FClosing) FClosing = std::make_unique<TRegistryBatch>();
  TMainSettings s;
  s.Hints = actShowHints->Checked();
  s.RecentFiles = RecentFiles();
  s.DroppedRecentFiles = FDroppedRecent;

  delete ScatterSymbols;
  ScatterSymbols = nullptr;
  delete RefinePlotWindow;
  RefinePlotWindow = nullptr;
  delete RefinePlotData;
  RefinePlotData = nullptr;
  if (Refinement) {
    // Finishing a started run while it goes shows no message box.
    Refinement->Messages = false;
    delete Refinement;
    Refinement = nullptr;
  }
  delete Model;
  Model = nullptr;
  delete DataPlotWindow;
  DataPlotWindow = nullptr;
  delete LoadedData;
  LoadedData = nullptr;
  for (TEditForm** w : {&ManualEditWindow, &ResultViewWindow, &InputViewWindow, &OutputViewWindow}) {
    delete *w;
    *w = nullptr;
  }
  delete FormGraph.Made();
  delete Transformation;
  Transformation = nullptr;
  ClearUserMenu();
  try {
    WriteConfiguration(s, FSettingsAsRead.get());
  } catch (const Exception& e) {
    ShowMessage("The settings could not be saved: " + e.Message());
  }
}

void TFormZelvora::FormDestroy(TObject*) {
  try {
    SaveToolbarPositionsToRegistry(this, HKEY_CURRENT_USER, kToolbarsKey);
  } catch (const Exception&) {
    // The layout is a convenience; a store that refuses it was reported at start.
  }
}

std::vector<std::string> TFormZelvora::RecentFiles() const {
  std::vector<std::string> r;
  TStrings* items = TBMRUList1->Items();
  for (int i = 0; i < items->Count(); ++i) r.push_back(items->Get(i));
  return r;
}

void TFormZelvora::AddRecentFile(const std::string& fileName) { TBMRUList1->AddFile(fileName); }

void TFormZelvora::DropRecentFile(const std::string& fileName) {
  TStrings* items = TBMRUList1->Items();
  for (int i = items->Count() - 1; i >= 0; --i)
    if (items->Get(i) == fileName) items->Delete(i);
  FDroppedRecent.push_back(fileName);
}

void TFormZelvora::actShowHintsExecute(TObject*) {
  actShowHints->SetChecked(!actShowHints->Checked());
  if (Application) Application->SetShowHint(actShowHints->Checked());
}

// ---- The main block --------------------------------------------------------

void CreateStartUpWindows() {
  // Each is made on its first need, after the main window shows; the macro
  // window takes the main window's links as it is made.
  FormMacro.SetOnMade([](TFormMacro&) {
    if (FormZelvora) FormZelvora->LinkMacroWindow();
  });
  TStartUpWindows::Open();
}

namespace {

// What ends the start: said in a message box (on standard error when
// unattended), and the program ends with status 1 instead of aborting.
int StartFailed(const std::string& why) {
  HoldNotices(false);  // no main loop to show them
  try {
    MessageDlg("Zelvora cannot start: " + why, mtError, {mbOK});
  } catch (...) {
    std::fprintf(stderr, "Zelvora cannot start: %s\n", why.c_str());
  }
  return 1;
}

// The windows of the start-up list and the main window go, as at the end of a run.
void DestroyWindows() {
  // None is made any more as the others go.
  TStartUpWindows::Close();
  delete FormZelvora;
  FormZelvora = nullptr;
  Application->DestroyComponents();
}

}  // namespace

int RunZelvora(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  SetProgramArguments(args);
  Application->Initialize();
  if (!zv_mainplatform::Environment("ZELVORA_QUIT_AFTER_START").empty()) {
    // Unattended: messages go to standard error and no dialog waits for a person.
    SetDialogHandler({});
    SetCommonDialogHandler({});
  }
  Application->SetTitle("Zelvora");
  // What the start's saves tell the user in passing (settings saved without
  // their lock) waits for the main loop, which shows it.
  HoldNotices(true);
  // Work files (the model handed to the engine, the editor's files) need a
  // private folder: the program does not start without one. When the usual
  // one is refused, a fresh one of its own serves.
  try {
    WorkFolder = zv_mainplatform::WorkFolderPath();
  } catch (const std::exception& e) {
    return StartFailed(e.what());
  }
  // The chart library's types, editor forms and export formats, in their order.
  RegisterChartEditorUnits();
  // The windows, in their start-up order. What they cannot do without is
  // reported by themselves; anything else that ends their making ends the
  // start with its reason, never in an abort.
  try {
    Application->CreateForm(FormZelvora);
    CreateStartUpWindows();
  } catch (const std::exception& e) {
    const std::string why = e.what();
    try {
      DestroyWindows();
    } catch (...) {
    }
    UnregisterChartEditorUnits();
    return StartFailed(why);
  }
  Application->Run();
  {
    // Everything the close writes reaches the store in one save.
    TRegistryBatch closing;
    // The toolbar layout is saved as the main window goes. The other
    // start-up windows go with the application, before the process ends, so
    // their toolbars leave the window hooks as they came.
    DestroyWindows();
  }
  UnregisterChartEditorUnits();
  TRegistry::FlushAll();
  return 0;
}
