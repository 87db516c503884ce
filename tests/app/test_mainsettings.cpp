// The main window's settings: what a first start writes, how presets and
// recent files are read, and the whole store after a close against a
// reviewed dump.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main/mainplatform.h"
#include "mainwindowtest.h"
#include "platform/rtl/fileutils.h"
#include "support/dialogresponder.h"
#include "support/programsettings.h"
#include "support/tempdir.h"
#include "toolbar/recent_files.h"

using namespace mainwindowtest;

extern char** environ;

namespace {

// The program itself, started headless on a file in this test's settings
// store (a second instance); its exit status.
int RunSecondInstance(const std::string& file) {
  const std::string program = zv_mainplatform::ProgramFolderPath() + "zelvora";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("ZELVORA_QUIT_AFTER_START=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Counts the saves of the settings store (each replaces the file by a rename).
class TStoreSaves {
public:
  TStoreSaves() : FName(ExtractFileName(TRegistry::StoreFileName(HKEY_CURRENT_USER))) {
    FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(FFd, ExtractFileDir(TRegistry::StoreFileName(HKEY_CURRENT_USER)).c_str(), IN_MOVED_TO);
  }
  ~TStoreSaves() { ::close(FFd); }
  int Count() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(FFd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && FName == e->name) ++FCount;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return FCount;
  }

private:
  std::string FName;
  int FFd = -1;
  int FCount = 0;
};

// Every key and value below the root, keys in the store's (sorted) order,
// values in the order first written.
void MainsettingsDumpKey(TRegistry& reg, const std::string& path, std::string& out) {
  if (!reg.OpenKey("\\" + path, false)) return;
  out += "[" + path + "]\n";
  const std::vector<std::string> values = reg.GetValueNames();
  for (const std::string& v : values) {
    if (reg.GetDataType(v) == rdInteger) out += v + "=int:" + std::to_string(reg.ReadInteger(v)) + "\n";
    else out += v + "=" + reg.ReadString(v) + "\n";
  }
  const std::vector<std::string> keys = reg.GetKeyNames();
  for (const std::string& k : keys) MainsettingsDumpKey(reg, path + "\\" + k, out);
}

std::string MainsettingsDump(const std::string& path) {
  TRegistry reg;
  reg.Admit(TProgramSettingsForTests::Pass());
  std::string out;
  MainsettingsDumpKey(reg, path, out);
  // The database paths name the user's data folder, which differs per user.
  const std::string data = DefaultDatabaseFolder();
  for (size_t at = out.find(data); at != std::string::npos; at = out.find(data, at))
    out.replace(at, data.size(), "<data>/");
  const std::string folder = zv_mainplatform::ProgramFolderPath();
  for (size_t at = out.find(folder); at != std::string::npos; at = out.find(folder, at))
    out.replace(at, folder.size(), "<program>/");
  return out;
}

std::string Stored(const std::string& section, const std::string& key) {
  TRegIniFile ini(TProgramSettingsForTests::Pass());
  return ini.ReadString(section, key, "<missing>");
}

class MainSettingsTest : public MainWindowTest {};

TEST_F(MainSettingsTest, FirstStartWithAnEmptyStore) {
  Create();
  // Written at creation, before any close.
  EXPECT_EQ(Stored("Configuration", "Version"), "1");
  EXPECT_EQ(Stored("Database", "Phases"), DefaultDatabaseFolder() + "phases.db");
  EXPECT_EQ(Stored("Database", "Atoms"), DefaultDatabaseFolder() + "atoms.db");

  const TInstrument& first = Instruments[1];
  EXPECT_EQ(first.Title, "Cu Ka X-ray machine");
  EXPECT_DOUBLE_EQ(first.Stop, 80.0);
  EXPECT_DOUBLE_EQ(first.Pol, 1.0);
  EXPECT_DOUBLE_EQ(first.gamma, 0.2);
  for (const TInstrumentNo n : Instruments.Numbers()) {
    if (n == TInstrumentNo(1)) continue;
    EXPECT_FALSE(Instruments[n].IsSet()) << n.Value();
    EXPECT_EQ(InstrumentTitle(n), "Instrument " + std::to_string(n.Value()) + " not set");
    EXPECT_DOUBLE_EQ(Instruments[n].Stop, 100.0) << n;
    EXPECT_DOUBLE_EQ(Instruments[n].Pol, 0.0) << n;
    EXPECT_NEAR(Instruments[n].Wave1, 1.54051, 1e-6) << n;
  }
  EXPECT_TRUE(Form->RecentFiles().empty());
  EXPECT_TRUE(Form->actShowHints->Checked());
  EXPECT_EQ(IRS, 4000);
  EXPECT_EQ(IDSZ, 10000);
  EXPECT_EQ(NIPOI, 1500);
  EXPECT_EQ(NumberRecent, 5);
  EXPECT_EQ(RunMode, rmIdle);
  ASSERT_NE(Model, nullptr);
  EXPECT_FALSE(Model->Loaded);
  EXPECT_EQ(PlotColours[5], 16777215);
  EXPECT_EQ(PlotScales[1], 5);
  // Work files go to the private work folder, never to the current one.
  EXPECT_FALSE(WorkFolder.empty());
  EXPECT_EQ(WorkFolder.back(), '/');

  Close();
  const std::string expected = TTempDir::Read(Examples() + "../tests/app/golden/main_settings.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(MainsettingsDump("Software\\Zelvora"), expected);
}

TEST_F(MainSettingsTest, StoredPresetsAreReadAndAPresetOneWithoutTitleIsReplacedWhole) {
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    // Values but no title: replaced by the built-in preset.
    ini.WriteString("Instruments", "Wave11", "2.5");
    ini.WriteString("Instruments", "Stop1", "55");
    ini.WriteInteger("Instruments", "Radiation1", 2);
    // A titled preset with a comma decimal and an unreadable number.
    ini.WriteString("Instruments", "Instrument_Title2", "D1B");
    ini.WriteString("Instruments", "Wave12", "2,52");
    ini.WriteString("Instruments", "Zero2", "abc");
    ini.WriteInteger("Instruments", "Profile2", 5);
  }
  Create();
  const TInstrument builtIn = BuiltInInstrument();
  const TInstrument& first = Instruments[1];
  EXPECT_EQ(first.Title, builtIn.Title);
  EXPECT_DOUBLE_EQ(first.Wave1, builtIn.Wave1);
  EXPECT_DOUBLE_EQ(first.Stop, 80.0);
  EXPECT_EQ(first.Radiation, 0);
  const TInstrument& second = Instruments[2];
  EXPECT_EQ(second.Title, "D1B");
  EXPECT_NEAR(second.Wave1, 2.52, 1e-6);
  EXPECT_DOUBLE_EQ(second.Zero, 0.0);
  EXPECT_EQ(second.Profile, profPseudoVoigtFCJ);
  Close();
  // Written back with a point whatever the desktop's locale, 7 digits.
  EXPECT_EQ(Stored("Instruments", "Wave12"), "2.52");
  EXPECT_EQ(Stored("Instruments", "Wave11"), "1.54051");
  EXPECT_EQ(Stored("Instruments", "Stop1"), "80");
  EXPECT_EQ(Stored("Instruments", "V1"), "-0.005");
}

// A preset holds its profile as a histogram does, whatever the store keeps
// (the row of the profile boxes, the number less one): every profile comes
// back as itself and is written back as it was stored, a number no profile
// has too, and a preset the store has no profile for takes the store's
// default row, 3.
TEST_F(MainSettingsTest, APresetHoldsItsProfileAndTheStoreItsBoxRow) {
  struct TRow {
    TInstrumentNo Preset;
    int Stored;  // -1: none
    TProfile Profile;
  };
  std::vector<TRow> rows;
  int n = 2;
  for (const TProfileInfo& info : ProfileRows)
    rows.push_back({TInstrumentNo::OfIndex(n++), ProfileNumber(info.Profile) - 1, info.Profile});
  rows.push_back({TInstrumentNo::OfIndex(n++), ProfileNumber(ProfileEnd) - 1, ProfileEnd});
  rows.push_back({TInstrumentNo::OfIndex(n++), -1, profPseudoVoigtHoward});
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    for (const TRow& r : rows) {
      const std::string k = std::to_string(r.Preset.Value());
      ini.WriteString("Instruments", "Instrument_Title" + k, "Preset " + k);
      if (r.Stored >= 0) ini.WriteInteger("Instruments", "Profile" + k, r.Stored);
    }
  }
  Create();
  for (const TRow& r : rows)
    EXPECT_EQ(ProfileNumber(Instruments[r.Preset].Profile), ProfileNumber(r.Profile)) << "preset " << r.Preset.Value();
  Close();
  for (const TRow& r : rows)
    EXPECT_EQ(Stored("Instruments", "Profile" + std::to_string(r.Preset.Value())),
              std::to_string(r.Stored >= 0 ? r.Stored : 3))
        << "preset " << r.Preset.Value();
}

TEST_F(MainSettingsTest, OnlyNumberRecentFilesAreReadAndTheOthersStay) {
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    ini.WriteInteger("Configuration", "NumberRecent", 3);
    ini.WriteString("RecentFiles", "F0", "  /data/a.inp ");
    ini.WriteString("RecentFiles", "F1", "");
    ini.WriteString("RecentFiles", "F2", "/data/c.inp");
    ini.WriteString("RecentFiles", "F3", "/data/d.inp");
    ini.WriteString("RecentFiles", "F4", "/data/e.inp");
  }
  Create();
  EXPECT_EQ(Form->RecentFiles(), (std::vector<std::string>{"/data/a.inp", "/data/c.inp"}));
  EXPECT_EQ(Form->TBMRUList1->MaxItems(), 3);
  Form->AddRecentFile("/data/n.inp");
  Close();
  EXPECT_EQ(Stored("RecentFiles", "F0"), "/data/n.inp");
  EXPECT_EQ(Stored("RecentFiles", "F1"), "/data/a.inp");
  EXPECT_EQ(Stored("RecentFiles", "F2"), "/data/c.inp");
  EXPECT_EQ(Stored("RecentFiles", "F3"), "/data/d.inp");
  EXPECT_EQ(Stored("RecentFiles", "F4"), "/data/e.inp");
}

// A damaged count asks for no more than the list can tell apart, so a start
// never reads millions of keys; the first case is one an unbounded count
// would still read quickly.
TEST_F(MainSettingsTest, ARecentFileCountBeyondTheListIsBounded) {
  const struct {
    int Stored, Count;
  } cases[] = {{1000, kTBMRUAcceleratedItems}, {-4, 0}, {2147483647, kTBMRUAcceleratedItems}, {7, 7}};
  for (const auto& c : cases) {
    {
      TRegIniFile ini(TProgramSettingsForTests::Pass());
      ini.WriteInteger("Configuration", "NumberRecent", c.Stored);
      for (int i = 0; i < 40; ++i)
        ini.WriteString("RecentFiles", "F" + std::to_string(i), "/data/" + std::to_string(i));
    }
    Create();
    ASSERT_EQ(NumberRecent, c.Count) << c.Stored;
    EXPECT_EQ(Form->TBMRUList1->MaxItems(), c.Count);
    EXPECT_EQ(Form->RecentFiles().size(), static_cast<size_t>(c.Count));
    Close();
    Form.reset();
    Closed = false;
    ClearSettings();
    ResetProgramState();
  }
}

TEST(MainSettings, RecentFilesOfThisRunGoOnTopOfTheStoredList) {
  using L = std::vector<std::string>;
  const struct {
    L Now, AtStart, Stored, Merged;
  } cases[] = {
      // Nothing opened here: the stored list as it is.
      {{"a", "b"}, {"a", "b"}, {"y", "a", "b"}, {"y", "a", "b"}},
      // x opened here, y by another instance meanwhile: both kept.
      {{"x", "a", "b", "c", "d"}, {"a", "b", "c", "d", "e"}, {"y", "a", "b", "c", "d"}, {"x", "y", "a", "b", "c"}},
      // An older file opened again comes to the top once.
      {{"c", "a", "b"}, {"a", "b", "c"}, {"a", "b", "c"}, {"c", "a", "b"}},
      // A list that is no longer the one read: all of it counts as this run's.
      {{"p", "q"}, {"a", "b"}, {"b"}, {"p", "q", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MergeRecentFiles(c.Now, c.AtStart, c.Stored, 5), c.Merged) << c.Now[0];
}

TEST_F(MainSettingsTest, TwoInstancesKeepEachOthersSettingsAndRecentFiles) {
  TTempDir dir;
  for (const char* name : {"xray-cw.inp", "xray-cw.dat"})
    ASSERT_TRUE(CopyFile(Examples() + name, dir.File(name), false)) << name;
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    ini.WriteString("RecentFiles", "F0", "/data/old.inp");
  }
  TRegistry::FlushAll();
  Create();
  // Meanwhile a second instance opens another file and closes, and a
  // setting is changed by another program.
  ASSERT_EQ(RunSecondInstance(dir.File("xray-cw.inp")), 0);
  {
    TRegistryBatch outside;  // a fresh look at the file
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    ASSERT_EQ(ini.ReadString("RecentFiles", "F0", ""), dir.File("xray-cw.inp"));
  }
  const std::string store = TRegistry::StoreFileName(HKEY_CURRENT_USER);
  std::string text = TTempDir::Read(store);
  const std::string irs = "\"IRS\"=str:\"4000\"";
  ASSERT_NE(text.find(irs), std::string::npos);
  text.replace(text.find(irs), irs.size(), "\"IRS\"=str:\"7777\"");
  WriteFileAtomic(store, text);

  Form->AddRecentFile("/data/mine.inp");
  Close();
  Form.reset();
  TRegistry::FlushAll();
  EXPECT_EQ(Stored("Configuration", "IRS"), "7777");
  EXPECT_EQ(Stored("RecentFiles", "F0"), "/data/mine.inp");
  EXPECT_EQ(Stored("RecentFiles", "F1"), dir.File("xray-cw.inp"));
  EXPECT_EQ(Stored("RecentFiles", "F2"), "/data/old.inp");
}

TEST_F(MainSettingsTest, StartAndCloseSaveTheStoreOnceEach) {
  TStoreSaves saves;
  Create();
  EXPECT_EQ(saves.Count(), 1);  // a first start writes the version and database paths
  Form->Show();
  Form->SetBounds(40, 50, 700, Form->Height());
  Form->AddRecentFile("/data/one.inp");
  Form->Close();
  Closed = true;
  Form.reset();
  EXPECT_EQ(saves.Count(), 2);
  // A start on a store that holds everything writes nothing.
  ResetProgramState();
  Closed = false;
  Create();
  EXPECT_EQ(saves.Count(), 2);
}

TEST_F(MainSettingsTest, OptionsRoundTripAndRefineOnEntryIsReadUnderEitherSpelling) {
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    ini.WriteBool("Configuration", "RefineOnEntry", true);
    ini.WriteBool("Configuration", "Hints", false);
    ini.WriteBool("Configuration", "QSPlot", true);
    ini.WriteInteger("Configuration", "IRS", 9000);
    ini.WriteString("Configuration\\VoraZadar", "StartUpScript", "");
    ini.WriteInteger("Update", "UpdateSite", 4);
  }
  Create();
  EXPECT_TRUE(RefineOnEntry);
  EXPECT_FALSE(Form->actShowHints->Checked());
  EXPECT_TRUE(RunOptions.QSPlot);
  EXPECT_EQ(IRS, 9000);
  EXPECT_EQ(UpdateSite, 4);
  Form->actShowHints->Execute();
  Close();
  EXPECT_EQ(Stored("Configuration", "RefineonEntry"), "1");
  EXPECT_EQ(Stored("Configuration", "Hints"), "1");
  EXPECT_EQ(Stored("Configuration", "IRS"), "9000");
  EXPECT_EQ(Stored("Update", "UpdateSite"), "4");
}

// The start reads each key's text once and takes every kind of setting
// from it as the typed reads do: a text that is no number gives the
// default, a value of the store's integer kind (another writer's) is read
// as that; the close writes the text of each value as read where the store
// held another text or another kind.
TEST_F(MainSettingsTest, EachKindIsReadFromTheTextOrTheKindTheStoreHolds) {
  struct TCase {
    const char* Section;
    const char* Ident;
    const char* Text;  // stored as text; nullptr: Number stored as an integer
    int Number;
    std::function<std::string()> Now;
    const char* Read;
    const char* Closed;  // what the store holds after the close
  };
  const auto real = [](double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 4).ptr;
    return std::string(text, end);
  };
  const TCase cases[] = {
      {"Configuration", "IRS", nullptr, 4321, [] { return std::to_string(IRS); }, "4321", "4321"},
      {"Configuration", "IDSZ", "twelve", 0, [] { return std::to_string(IDSZ); }, "10000", "10000"},
      {"Configuration", "NIPOI", " 77", 0, [] { return std::to_string(NIPOI); }, "77", "77"},
      {"Configuration", "TempRefine", nullptr, 0, [] { return std::to_string(TempRefine); }, "0", "0"},
      {"Configuration", "StepOnStart", "2", 0, [] { return std::to_string(StepOnStart); }, "1", "1"},
      {"Configuration", "AcceptChanges", "yes", 0, [] { return std::to_string(AcceptChanges); }, "0", "0"},
      {"Instruments", "U2", "0.125", 0, [&] { return real(Instruments[2].U); }, "0.1250", "0.125"},
      {"Instruments", "W2", "wide", 0, [&] { return real(Instruments[2].W); }, "0.0000", "0"},
      {"Instruments", "Profile2", nullptr, 2, [] { return std::to_string(ProfileNumber(Instruments[2].Profile)); }, "3",
       "2"},
      {"Instruments", "Profile3", "1", 0, [] { return std::to_string(ProfileNumber(Instruments[3].Profile)); }, "2",
       "1"},
      {"Instruments", "Instrument_Title2", "Lab diffractometer", 0, [] { return InstrumentTitle(TInstrumentNo(2)); },
       "Lab diffractometer", "Lab diffractometer"},
      {"Configuration", "StartUpDirectgory", "/data/runs", 0, [] { return StartUpDirectory; }, "/data/runs",
       "/data/runs"},
  };
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    TRegistry reg;
    reg.Admit(TProgramSettingsForTests::Pass());
    for (const TCase& c : cases) {
      if (c.Text) {
        ini.WriteString(c.Section, c.Ident, c.Text);
      } else {
        ASSERT_TRUE(reg.OpenKey(std::string("\\Software\\Zelvora\\") + c.Section, true));
        reg.WriteInteger(c.Ident, c.Number);
      }
    }
  }
  Create();
  for (const TCase& c : cases) EXPECT_EQ(c.Now(), c.Read) << c.Section << "\\" << c.Ident;
  Close();
  for (const TCase& c : cases) EXPECT_EQ(Stored(c.Section, c.Ident), c.Closed) << c.Section << "\\" << c.Ident;
}

// Every value the main window stores comes back as it was: a store holding
// a value unlike the one a first start writes, for every key, is read at
// the start and written back whole at the close into an emptied store. A
// key read into another value, or not read at all, comes back changed.
TEST_F(MainSettingsTest, EveryStoredValueComesBackThroughAStartAndAClose) {
  const std::vector<TSettingValue> keys = ReadConfiguration().Values;
  ClearSettings();
  ResetProgramState();
  ASSERT_GE(keys.size(), 35u + 17u * InstrumentCount);
  // A yes/no (or a number first 0 or 1) turned over, another number moved
  // by a step of its own, a real given a fraction of its own, a text a name of its own.
  std::vector<std::string> planted;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& first = keys[i].Text;
    const bool number = !first.empty() && first.find_first_not_of("-0123456789") == std::string::npos;
    const bool real = !number && !first.empty() && first.find_first_not_of("-0123456789.") == std::string::npos;
    if (first == "0" || first == "1") planted.push_back(first == "0" ? "1" : "0");
    else if (number) planted.push_back(std::to_string(std::stoi(first) + 1 + static_cast<int>(i)));
    else if (real) planted.push_back(std::to_string(i) + ".25");
    else planted.push_back("text " + std::to_string(i));
  }
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    for (std::size_t i = 0; i < keys.size(); ++i) ini.WriteString(keys[i].Section, keys[i].Ident, planted[i]);
  }
  Create();
  ClearSettings();
  Close();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The history count is no setting: it is written 0, whatever the store held.
    const bool history = keys[i].Section == "History" && keys[i].Ident == "Count";
    EXPECT_EQ(Stored(keys[i].Section, keys[i].Ident), history ? "0" : planted[i])
        << keys[i].Section << "\\" << keys[i].Ident;
  }
}

// The window's own close and show handlers must not replace the position
// saver's: the place is written at close and found again at the next start.
// The menu bar left floating is stored as the layout store writes it; the
// next start brings it back floating at that width (it once recursed until
// the stack ran out, at every start).
TEST_F(MainSettingsTest, AMenuBarLeftFloatingComesBackFloating) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Zelvora\\Toolbars\\TBToolbarMenu", true));
    reg.WriteString("Rev", "2000");
    reg.WriteString("DockedTo", "+");
    reg.WriteString("FloatLeft", "30");
    reg.WriteString("FloatTop", "40");
    reg.WriteString("FloatRightX", "140");
    reg.CloseKey();
  }
  Create();
  Form->Show();
  ASSERT_TRUE(Form->TBToolbarMenu->Floating());
  EXPECT_EQ(Form->TBToolbarMenu->FloatingWidth(), 140);
  EXPECT_EQ(Form->TBToolbarMenu->LastDock(), Form->TBDockZelvora);
}

TEST_F(MainSettingsTest, TheWindowsPlaceIsKeptAcrossARestart) {
  Create();
  Form->Show();
  Form->SetBounds(40, 50, 700, Form->Height());
  Form->Close();
  Closed = true;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Zelvora\\Configuration\\ZelvoraForm", false));
  EXPECT_EQ(reg.ReadInteger("Left"), 40);
  EXPECT_EQ(reg.ReadInteger("Top"), 50);
  EXPECT_EQ(reg.ReadInteger("Width"), 700);
  reg.CloseKey();

  Form.reset();
  ResetProgramState();
  Closed = false;
  Create();
  Form->Show();
  EXPECT_EQ(Form->Left(), 40);
  EXPECT_EQ(Form->Top(), 50);
  EXPECT_EQ(Form->Width(), 700);
}

// A preset is set by a title stored or typed for it, never by what its title
// reads as: the windows show "not set" from that, and the store keeps it.
TEST_F(MainSettingsTest, APresetIsSetByATitleOfItsOwn) {
  struct Case {
    TInstrumentNo Preset;
    const char* Stored;  // nullptr: no title stored
    bool Set;
    std::string Shown;
  };
  const Case cases[] = {
      {3, nullptr, false, "Instrument 3 not set"},
      {4, "", false, "Instrument 4 not set"},
      // As a close writes a preset that is not set.
      {5, "Instrument 5 not set", false, "Instrument 5 not set"},
      {6, "Instrument 7 not set", true, "Instrument 7 not set"},
      {7, "Mo tube", true, "Mo tube"},
  };
  {
    TRegIniFile ini(TProgramSettingsForTests::Pass());
    // Preset 1 as a close wrote it while it was not set: the built-in one replaces it.
    ini.WriteString("Instruments", "Instrument_Title1", "Instrument 1 not set");
    ini.WriteString("Instruments", "Stop1", "55");
    for (const Case& c : cases)
      if (c.Stored) ini.WriteString("Instruments", "Instrument_Title" + std::to_string(c.Preset.Value()), c.Stored);
  }
  Create();
  EXPECT_EQ(InstrumentTitle(1), "Cu Ka X-ray machine");
  EXPECT_DOUBLE_EQ(Instruments[1].Stop, 80.0);
  // Typed in the preferences: a cleared title and the not-set text leave a preset that is not set.
  Instruments[8].Title = PresetTitleOf(8, "");
  Instruments[9].Title = PresetTitleOf(9, "Instrument 9 not set");
  Instruments[10].Title = PresetTitleOf(10, "Cu tube");
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({8, "", false, "Instrument 8 not set"});
  all.push_back({9, "", false, "Instrument 9 not set"});
  all.push_back({10, "", true, "Cu tube"});
  for (const Case& c : all) {
    SCOPED_TRACE(c.Preset.Value());
    EXPECT_EQ(Instruments[c.Preset].IsSet(), c.Set);
    EXPECT_EQ(InstrumentTitle(c.Preset), c.Shown);
  }
  Close();
  for (const Case& c : all)
    EXPECT_EQ(Stored("Instruments", "Instrument_Title" + std::to_string(c.Preset.Value())), c.Shown);
}

TEST_F(MainSettingsTest, AnUnwritableSettingsFolderIsReportedOnceAndTheProgramRuns) {
  TTempDir dir;
  // A file where the folder would have to be made.
  const std::string blocker = dir.Write("blocker", "x");
  const std::string old = zv_mainplatform::Environment("ZELVORA_CONFIG_HOME");
  ::setenv("ZELVORA_CONFIG_HOME", (blocker + "/config").c_str(), 1);
  TDialogResponder dialogs;
  Create();
  if (old.empty()) ::unsetenv("ZELVORA_CONFIG_HOME");
  else ::setenv("ZELVORA_CONFIG_HOME", old.c_str(), 1);
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_NE(dialogs.Last().Text.find("cannot be written"), std::string::npos) << dialogs.Last().Text;
  EXPECT_EQ(Instruments[1].Title, "Cu Ka X-ray machine");
  EXPECT_EQ(RunMode, rmIdle);
}

}  // namespace
