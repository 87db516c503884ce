// The preferences dialog, the about box and the link label.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/components/linklabel.h"
#include "app/main/aboutbox.h"
#include "app/main/preferences.h"
#include "app/main/updatewindow.h"
#include "mainwindowtest.h"
#include "model/profiles.h"
#include "platform/rtl/casterror.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/shell.h"
#include "platform/ui/application/sound.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"
#include "platform/ui/dialogs/commondialogs.h"
#include "platform/ui/exchange/clipboard.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/programsettings.h"
#include "support/tempdir.h"
#include "support/typedtext.h"

using namespace mainwindowtest;

namespace {

// Every value below the key, in the order first written, keys sorted.
void DumpKey(TRegistry& reg, const std::string& path, std::string& out) {
  if (!reg.OpenKey("\\" + path, false)) return;
  out += "[" + path + "]\n";
  for (const std::string& v : reg.GetValueNames())
    out += v + "=" +
           (reg.GetDataType(v) == rdInteger ? "int:" + std::to_string(reg.ReadInteger(v)) : reg.ReadString(v)) + "\n";
  for (const std::string& k : reg.GetKeyNames()) DumpKey(reg, path + "\\" + k, out);
}

std::string Dump() {
  TRegistry::FlushAll();
  TRegistry reg;
  reg.Admit(TProgramSettingsForTests::Pass());
  std::string out;
  DumpKey(reg, std::string(zv_program_key::Key), out);
  return out;
}

class PreferencesTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::EnsureGui();
    ClearSettings();
    ResetProgramState();
    IRS = 4000;
    IDSZ = 10000;
    NIPOI = 1500;
    NumberRecent = 5;
    BackgroundAveraging = 3;
    TempRefine = true;
    StepOnStart = false;
    RefineOnEntry = false;
    AcceptChanges = false;
    ConfigStyle = 0;
    UpdateSite = 0;
    PhaseDatabase = "/data/phases.db";
    AtomDatabase = "/data/atoms.db";
    for (TInstrument& preset : Instruments) preset = TInstrument{};
    Instruments[1] = BuiltInInstrument();
    Dialog = std::make_unique<TOptionsDlg>(nullptr);
  }
  void TearDown() override {
    Dialog.reset();
    ResetProgramState();
    ClearSettings();
  }
  // Shows the dialog modally; the action answers it.
  int Run(std::function<int(TCustomForm*)> action) {
    guitest::TModalResponder modal;
    modal.Do(std::move(action));
    return Dialog->ShowModal();
  }
  TTempDir Dir;
  std::unique_ptr<TOptionsDlg> Dialog;
};

// The mirror list is the update window's, label for label, and a mirror
// chosen shows its host and folder.
TEST_F(PreferencesTest, TheMirrorsAreTheUpdateWindowsLabelForLabel) {
  TFormUpdate update(nullptr);
  TComboBox* mine = Dialog->cbUpdateSite;
  ASSERT_EQ(mine->Items()->Count(), update.cbSites->Items()->Count());
  EXPECT_EQ(mine->Items()->Strings(mine->Items()->Count() - 1), "Not Available");
  for (int i = 0; i < mine->Items()->Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mine->Items()->Strings(i), update.cbSites->Items()->Strings(i));
    mine->UserSelected(i);
    EXPECT_EQ(Dialog->edFTPSite->Text(), UpdateMirrorHost(i));
    EXPECT_EQ(Dialog->edFTPDir->Text(), UpdateMirrorPath(i));
  }
}

TEST_F(PreferencesTest, OkWritesItsKeysInOrder) {
  Run([this](TCustomForm*) {
    Dialog->SpinEditIRS->StepUp();
    Dialog->cbRDOnTop->SetChecked(true);
    Dialog->cbQSWatch->SetChecked(true);
    Dialog->edStartUpdir->SetText("/");
    Dialog->cbUpdateSite->UserSelected(2);
    Dialog->Editphase->SetText("  /db/phases.db ");
    Dialog->OKBtn->Click();
    return mrOk;
  });
  EXPECT_EQ(IRS, 4100);
  EXPECT_TRUE(RunOptions.RDOnTop);
  EXPECT_EQ(PhaseDatabase, "/db/phases.db");
  EXPECT_EQ(UpdateSite, 2);
  const std::string expected =
      TTempDir::Read(std::string(std::getenv("ZELVORA_SOURCE_DIR") ? std::getenv("ZELVORA_SOURCE_DIR") : ".") +
                     "/tests/app/golden/preferences_ok.txt");
  EXPECT_EQ(Dump(), expected);
}

// Every value the dialog writes at OK goes through the main window's table:
// each set before the dialog shows, written at OK, is what the next start
// reads. The store must hold exactly the values of the cases (and the
// databases, which the table leaves to the start), so a value the dialog
// writes without a case here fails.
TEST_F(PreferencesTest, EveryValueWrittenAtOkIsWhatTheNextStartReads) {
  const std::string folder = Dir.File("start");
  ASSERT_TRUE(ForceDirectories(folder));
  const std::string startUp = Dir.Write("start.rib", "' start\n"), library = Dir.Write("lib.rib", "' library\n");
  const std::string configuration = "Configuration", macros = "Configuration\\VoraZadar";
  const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
  // (section, name as the dialog writes it, set, the value now as text, the text set)
  const struct {
    std::string Section, Ident;
    std::function<void()> Set;
    std::function<std::string()> Now;
    std::string Text;
  } cases[] = {
      {configuration, "IRS", [] { IRS = 5200; }, [] { return std::to_string(IRS); }, "5200"},
      {configuration, "IDSZ", [] { IDSZ = 12300; }, [] { return std::to_string(IDSZ); }, "12300"},
      {configuration, "NIPOI", [] { NIPOI = 2050; }, [] { return std::to_string(NIPOI); }, "2050"},
      {configuration, "NumberRecent", [] { NumberRecent = 7; }, [] { return std::to_string(NumberRecent); }, "7"},
      {configuration, "BackgroundAveraging", [] { BackgroundAveraging = 6; },
       [] { return std::to_string(BackgroundAveraging); }, "6"},
      {configuration, "TempRefine", [] { TempRefine = false; }, [&] { return flag(TempRefine); }, "0"},
      {configuration, "StepOnStart", [] { StepOnStart = true; }, [&] { return flag(StepOnStart); }, "1"},
      {configuration, "RefineonEntry", [] { RefineOnEntry = true; }, [&] { return flag(RefineOnEntry); }, "1"},
      {configuration, "RDPlot", [] { RunOptions.RDPlot = true; }, [&] { return flag(RunOptions.RDPlot); }, "1"},
      {configuration, "RDWatch", [] { RunOptions.RDWatch = true; }, [&] { return flag(RunOptions.RDWatch); }, "1"},
      {configuration, "RDUpdate", [] { RunOptions.RDUpdate = true; }, [&] { return flag(RunOptions.RDUpdate); }, "1"},
      {configuration, "RDOntop", [] { RunOptions.RDOnTop = true; }, [&] { return flag(RunOptions.RDOnTop); }, "1"},
      {configuration, "QSPlot", [] { RunOptions.QSPlot = true; }, [&] { return flag(RunOptions.QSPlot); }, "1"},
      {configuration, "QSWatch", [] { RunOptions.QSWatch = true; }, [&] { return flag(RunOptions.QSWatch); }, "1"},
      {configuration, "QSUpdate", [] { RunOptions.QSUpdate = true; }, [&] { return flag(RunOptions.QSUpdate); }, "1"},
      {configuration, "AcceptChanges", [] { AcceptChanges = true; }, [&] { return flag(AcceptChanges); }, "1"},
      {configuration, "StartUpDirectgory", [&] { StartUpDirectory = folder; }, [] { return StartUpDirectory; }, folder},
      {configuration, "Style", [] { ConfigStyle = 2; }, [] { return std::to_string(ConfigStyle); }, "2"},
      {"Update", "UpdateSite", [] {}, [] { return std::to_string(UpdateSite); }, "3"},
      {macros, "StartUpScript", [&] { StartUpScript = startUp; }, [] { return StartUpScript; }, startUp},
      {macros, "LibraryScript", [&] { LibraryScript = library; }, [] { return LibraryScript; }, library},
  };
  for (const auto& c : cases) c.Set();
  Run([this](TCustomForm*) {
    Dialog->cbUpdateSite->UserSelected(3);
    Dialog->OKBtn->Click();
    return mrOk;
  });
  // What the store holds now, by section and name.
  std::map<std::pair<std::string, std::string>, std::string> stored;
  {
    const std::string root = "[Software\\Zelvora";
    std::istringstream dump(Dump());
    std::string section, line;
    while (std::getline(dump, line)) {
      if (line.rfind(root, 0) == 0) {
        section = line.size() > root.size() + 1 ? line.substr(root.size() + 1, line.size() - root.size() - 2) : "";
      } else if (section != "Database") {
        const std::size_t equals = line.find('=');
        stored[{section, line.substr(0, equals)}] = line.substr(equals + 1);
      }
    }
  }
  EXPECT_EQ(stored.size(), std::size(cases)) << Dump();
  ResetProgramState();
  ReadConfiguration();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Section + "\\" + c.Ident);
    const auto it = stored.find({c.Section, c.Ident});
    EXPECT_EQ(it != stored.end() ? it->second : "(not written)", c.Text);
    EXPECT_EQ(c.Now(), c.Text);
  }
}

// A start-up folder that is not there is refused at OK, naming it: the
// dialog stays open with what was typed and nothing is stored; an empty box
// (no start-up folder) and a folder that exists are taken.
TEST_F(PreferencesTest, AStartUpFolderThatIsNotThereIsRefusedAtOk) {
  const std::string folder = Dir.File("models");
  ASSERT_TRUE(ForceDirectories(folder));
  const std::string file = Dir.Write("models.txt", "not a folder");
  const struct {
    std::string Typed;
    bool Taken;
  } cases[] = {
      {"", true}, {folder, true}, {"  " + folder + " ", true}, {Dir.File("missing"), false}, {file, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    ClearSettings();
    StartUpDirectory = "/before";
    TDialogResponder answers;
    int modalAfterOk = -1;
    Run([&](TCustomForm* f) {
      Dialog->edStartUpdir->SetText(c.Typed);
      guitest::Click(Dialog->OKBtn, 5, 5);
      modalAfterOk = f->ModalResult();
      EXPECT_EQ(Dialog->edStartUpdir->Text(), c.Typed);
      return c.Taken ? mrOk : mrCancel;
    });
    if (c.Taken) {
      EXPECT_EQ(answers.Count(), 0u);
      EXPECT_EQ(StartUpDirectory, Trim(c.Typed));
    } else {
      EXPECT_EQ(modalAfterOk, mrNone) << "the dialog stays open";
      ASSERT_EQ(answers.Count(), 1u);
      EXPECT_NE(answers.Last().Text.find("There is no folder " + c.Typed), std::string::npos) << answers.Last().Text;
      EXPECT_EQ(StartUpDirectory, "/before");
      EXPECT_EQ(Dump(), "");
    }
  }
}

TEST_F(PreferencesTest, CancelWritesNothingButKeepsAveragingAndTheTemporaryFolderBox) {
  Run([this](TCustomForm*) {
    Dialog->BackAveSE->SetValue(7);
    Dialog->TempRefineCheckBox->SetChecked(false);
    Dialog->SpinEditIRS->StepUp();
    Dialog->CancelBtn->Click();
    return mrCancel;
  });
  EXPECT_EQ(BackgroundAveraging, 7);
  EXPECT_FALSE(TempRefine);
  EXPECT_EQ(IRS, 4000);
  EXPECT_EQ(Dump(), "");
}

TEST_F(PreferencesTest, AnEditedPresetIsTheOneInMemoryForTheWizard) {
  Run([this](TCustomForm*) {
    EXPECT_EQ(Dialog->edTitle->Text(), "Cu Ka X-ray machine");
    EXPECT_EQ(Dialog->edStop->Text(), "80");
    EXPECT_FALSE(Dialog->edASym2->Enabled());
    Dialog->seInstrumentNumber->SetValue(3);
    Dialog->edTitle->SetText("Mo tube");
    Dialog->edWave1->SetText(typedtext::Typed("0,7107"));  // the desktop's separator
    Dialog->cbProfile->UserSelected(5);
    EXPECT_TRUE(Dialog->edASym2->Enabled());
    Dialog->edASym2->SetText("0.125");
    // A text that is no number is refused by name, where it was once stored as 0.
    Dialog->edStep->SetText("abc");
    {
      TDialogResponder answers;
      Dialog->OKBtn->Click();
      EXPECT_EQ(answers.Texts(), std::vector<std::string>{"\"abc\" in Step of instrument 3 is not a number."});
      EXPECT_EQ(Dialog->ModalResult(), mrNone);
    }
    Dialog->edStep->SetText(typedtext::Typed("0,02"));
    Dialog->OKBtn->Click();
    return mrOk;
  });
  EXPECT_EQ(Instruments[3].Title, "Mo tube");
  EXPECT_NEAR(Instruments[3].Wave1, 0.7107, 1e-6);
  EXPECT_EQ(Instruments[3].Profile, profPseudoVoigtFCJ);
  EXPECT_NEAR(Instruments[3].Asym2, 0.125, 1e-7);  // kept as entered
  EXPECT_NEAR(Instruments[3].Step, 0.02, 1e-7);
  EXPECT_EQ(Instruments[1].Title, "Cu Ka X-ray machine");
  // The next showing starts at the preset shown last.
  Run([this](TCustomForm*) {
    EXPECT_EQ(Dialog->edTitle->Text(), "Mo tube");
    return mrCancel;
  });
}

// A number beyond single range in any field of the preset: OK reports it,
// keeps the dialog open and changes nothing (not the preset's other fields,
// not the other settings); switching to another preset reports it too and
// keeps the preset and its number shown, so no later store puts these texts
// into another preset.
// The instrument page spells the profiles its own shorter way.
TEST_F(PreferencesTest, TheProfileBoxListsTheProfilesInNumberOrder) {
  Run([this](TCustomForm*) {
    // The texts the box shows, each with its profile: a new row brings its own.
    const struct {
      TProfile Profile;
      const char* Caption;
    } captions[] = {{profPseudoVoigtRiet, "Pseudo-Voigt(Riet asym)"},
                    {profPearsonIVRiet, "Pearson IV    (Riet asym)"},
                    {profVoigtRiet, "Voigt (Riet asym)"},
                    {profPseudoVoigtHoward, "Pseudo-Voigt (How. Asym)"},
                    {profVoigtHoward, "Voigt (How. Asym)"},
                    {profPseudoVoigtFCJ, "Pseudo-Voigt (FCJ Asym)"},
                    {profJorgensenTOF, "Jorgensen (TOF)"}};
    EXPECT_EQ(Dialog->cbProfile->Items()->Count(), static_cast<int>(ProfileRows.size()));
    for (std::size_t i = 0; i < ProfileRows.size(); ++i) {
      const char* caption = nullptr;
      for (const auto& c : captions)
        if (c.Profile == ProfileRows[i].Profile) caption = c.Caption;
      if (caption == nullptr) {
        ADD_FAILURE() << "profile " << ProfileNumber(ProfileRows[i].Profile) << " has no caption here";
        continue;
      }
      EXPECT_EQ(Dialog->cbProfile->Items()->Get(static_cast<int>(i)), caption);
    }
    return mrCancel;
  });
}

TEST_F(PreferencesTest, AFieldBeyondRangeStoresNothingOfThePreset) {
  struct TCase {
    TEdit* TOptionsDlg::*Field;
    const char* Text;
  };
  const TCase Cases[] = {
      {&TOptionsDlg::edWave1, "1e39"}, {&TOptionsDlg::edWave2, "-1e39"},  {&TOptionsDlg::edRatio, "1e300"},
      {&TOptionsDlg::edPol, "4e38"},   {&TOptionsDlg::edZero, "1e39"},    {&TOptionsDlg::edU, "1e39"},
      {&TOptionsDlg::edV, "1e39"},     {&TOptionsDlg::edW, "1e39"},       {&TOptionsDlg::edGamma, "1e39"},
      {&TOptionsDlg::edASym1, "1e39"}, {&TOptionsDlg::edASym2, "1e39"},   {&TOptionsDlg::edStart, "1e39"},
      {&TOptionsDlg::edStep, "1e39"},  {&TOptionsDlg::edStop, "-3.5e38"},
  };
  auto fields = [](const TInstrument& in) {
    return std::vector<double>{in.Wave1, in.Wave2, in.Ratio, in.Pol,   in.Zero,  in.U,    in.V,
                               in.W,     in.gamma, in.Asym1, in.Asym2, in.Start, in.Step, in.Stop};
  };
  const TInstrument before = Instruments[1];
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    TDialogResponder answers;
    int modalAfterOk = -1;
    Run([&](TCustomForm* f) {
      Dialog->edTitle->SetText("changed");
      for (TEdit* e : {Dialog->edWave1, Dialog->edStop, Dialog->edASym2}) e->SetText("2.5");
      (Dialog.get()->*C.Field)->SetText(C.Text);
      Dialog->Editatom->SetText("/other/atoms.db");
      guitest::Click(Dialog->OKBtn, 5, 5);
      modalAfterOk = f->ModalResult();
      // Another preset cannot be chosen either while this one holds the text.
      guitest::Key(Dialog->seInstrumentNumber, VK_UP);
      EXPECT_EQ(Dialog->seInstrumentNumber->Value(), 1);
      EXPECT_EQ(Dialog->InstrumentShown(), 1);
      EXPECT_EQ(Dialog->edTitle->Text(), "changed");
      return mrCancel;
    });
    EXPECT_EQ(modalAfterOk, mrNone) << "the dialog stays open";
    EXPECT_EQ(answers.Count(), 2u);
    EXPECT_TRUE(answers.Saw("\"" + std::string(C.Text) + "\" in "));
    EXPECT_TRUE(answers.Saw(" of instrument 1 is too large: the field keeps numbers up to 3.402823E38 in size."));
    EXPECT_EQ(Instruments[1].Title, before.Title);
    EXPECT_EQ(fields(Instruments[1]), fields(before));
    EXPECT_EQ(fields(Instruments[2]), fields(TInstrument{}));
    EXPECT_EQ(AtomDatabase, "/data/atoms.db");
    EXPECT_EQ(Dump(), "");
  }
}

TEST_F(PreferencesTest, SwitchingMacroEntriesOffersToSaveAnEdit) {
  const std::string startup = Dir.Write("start.rib", "WRITE(1)\n");
  StartUpScript = startup;
  LibraryScript = Dir.File("missing.rib");
  struct TCase {
    int Answer;
    int EntryAfter;
    std::string FileAfter;
  };
  const TCase cases[] = {{mrCancel, 0, "WRITE(1)\n"}, {mrNo, 1, "WRITE(1)\n"}, {mrYes, 1, "WRITE(2)"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    Dir.Write("start.rib", "WRITE(1)\n");
    Run([&](TCustomForm*) {
      EXPECT_EQ(Dialog->MemoScript->Lines(), std::vector<std::string>{"WRITE(1)"});
      Dialog->MemoScript->SetText("WRITE(2)");
      Dialog->MemoScript->SetModified(true);
      TDialogResponder dialogs;
      dialogs.Answer(c.Answer);
      Dialog->cbMacro->UserSelected(1);
      EXPECT_TRUE(dialogs.Saw("You should save your work."));
      EXPECT_EQ(Dialog->MacroShown(), c.EntryAfter);
      EXPECT_EQ(Dialog->cbMacro->ItemIndex(), c.EntryAfter);
      if (c.EntryAfter == 1) {
        EXPECT_EQ(Dialog->MemoScript->Text(), "// Enter any library VoraZadar code here");
        EXPECT_EQ(Dialog->edMacroFile->Text(), Dir.File("missing.rib"));
      } else {
        EXPECT_EQ(Dialog->MemoScript->Text(), "WRITE(2)");
      }
      return mrCancel;
    });
    EXPECT_EQ(TTempDir::Read(startup), c.FileAfter);
  }
}

// Code typed for a macro is never dropped at OK without a word: OK asks
// first, with Cancel (and Escape) keeping the dialog open with the code;
// Yes saves it (to a file asked for when none is named, which then is the
// start-up macro); No lets it go.
TEST_F(PreferencesTest, OkAsksAboutMacroCodeNobodySaved) {
  const std::string named = Dir.File("start.rib"), chosen = Dir.File("chosen.rib");
  struct TCase {
    const char* What;
    bool Named;
    std::function<int(const TDialogRequest&)> Answer;
    bool Picks;  // the save dialog picks chosen.rib
    bool Closes;
    std::string Script;  // StartUpScript after
    std::string Saved;   // what the file of the script holds after
  };
  auto answer = [](int a) { return [a](const TDialogRequest&) { return a; }; };
  auto escape = [](const TDialogRequest& r) { return EscapeAnswer(r.Buttons); };
  const TCase cases[] = {
      {"none named, Cancel", false, answer(mrCancel), false, false, "", ""},
      {"none named, Escape", false, escape, false, false, "", ""},
      {"none named, No", false, answer(mrNo), false, true, "", ""},
      {"none named, Yes, a file chosen", false, answer(mrYes), true, true, chosen, "WRITE(9)"},
      {"none named, Yes, the save dialog cancelled", false, answer(mrYes), false, false, "", ""},
      {"named, Yes", true, answer(mrYes), false, true, named, "WRITE(9)"},
      {"named, No", true, answer(mrNo), false, true, named, "WRITE(1)\n"},
      {"named, Escape", true, escape, false, false, named, "WRITE(1)\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Dir.Write("start.rib", "WRITE(1)\n");
    DeleteFile(chosen);
    StartUpScript = c.Named ? named : std::string();
    TDialogResponder dialogs;
    dialogs.OnRequest = [&](const TDialogRequest& r) { return TDialogAnswer{c.Answer(r), "", true}; };
    guitest::TCommonDialogResponder files;
    if (c.Picks)
      files.Do([&](TCommonDialog* d) {
        dynamic_cast<TSaveDialog*>(d)->FileName = chosen;
        return true;
      });
    int modalAfterOk = -1;
    std::string memo;
    Run([&](TCustomForm* f) {
      Dialog->MemoScript->SetText("WRITE(9)");
      Dialog->MemoScript->SetModified(true);
      guitest::Click(Dialog->OKBtn, 5, 5);
      modalAfterOk = f->ModalResult();
      memo = Dialog->MemoScript->Text();
      return c.Closes ? mrOk : mrCancel;
    });
    ASSERT_EQ(dialogs.Count(), 1u) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.Last().Text, "You should save your work. Save the changes to the macro?");
    EXPECT_TRUE(dialogs.Last().Buttons.Contains(mbCancel));
    EXPECT_EQ(modalAfterOk, c.Closes ? mrOk : mrNone);
    if (!c.Closes) {
      EXPECT_EQ(memo, "WRITE(9)") << "the dialog keeps the code";
    }
    EXPECT_EQ(StartUpScript, c.Script);
    const std::string file = c.Named ? named : chosen;
    EXPECT_EQ(FileExists(file) ? TTempDir::Read(file) : std::string(), c.Saved);
  }
}

TEST_F(PreferencesTest, TestCompilesTheMemoAndReportsInThePanel) {
  Run([this](TCustomForm*) {
    Dialog->MemoScript->SetText("A = 1\nB = A + 2");
    Dialog->btTest->Click();
    EXPECT_EQ(Dialog->Panel3->Text(), "No problems.");
    Dialog->MemoScript->SetText("A = (1");
    Dialog->btTest->Click();
    EXPECT_EQ(Dialog->Panel3->Text().rfind("Error: ", 0), 0u) << Dialog->Panel3->Text();
    return mrCancel;
  });
  // The memory limits are stepped, never typed.
  for (TSpinEdit* s : {Dialog->SpinEditIDSZ, Dialog->SpinEditIRS, Dialog->SpinEditNIPOI})
    EXPECT_FALSE(s->EditorEnabled());
  EXPECT_EQ(Dialog->SpinEditNIPOI->Increment(), 50);
}

// The memory limits take no typing: a digit, a Backspace, or a paste by
// Ctrl+V or Shift+Insert into any of the three spin edits changes neither
// its text nor its value, and beeps; the arrows step it by its increment,
// and OK stores what they made.
TEST_F(PreferencesTest, TheMemoryLimitsAreSteppedNeverTyped) {
  Clipboard()->SetAsText("777");
  struct TKeys {
    const char* Name;
    std::function<void(TSpinEdit*)> Give;
  };
  const TKeys keys[] = {
      {"a digit", [](TSpinEdit* s) { guitest::TypeText(s, "9"); }},
      {"Backspace", [](TSpinEdit* s) { guitest::Key(s, VK_BACK, "\b"); }},
      {"Ctrl+V", [](TSpinEdit* s) { guitest::Key(s, 'V', "\x16", TShiftState{ssCtrl}); }},
      {"Shift+Insert", [](TSpinEdit* s) { guitest::Key(s, VK_INSERT, "", TShiftState{ssShift}); }},
  };
  struct TLimit {
    const char* Name;
    TSpinEdit* Spin;
    int* Variable;
    int Stepped;
  };
  const TLimit limits[] = {{"data points", Dialog->SpinEditIDSZ, &IDSZ, 10100},
                           {"reflections per pattern", Dialog->SpinEditIRS, &IRS, 4100},
                           {"reflections per point", Dialog->SpinEditNIPOI, &NIPOI, 1550}};
  int beeps = 0;
  const TMessageBeepHook before = SetMessageBeepHook([&](unsigned) { ++beeps; });
  Run([&](TCustomForm*) {
    Dialog->PageControl1->SetActivePage(Dialog->TabMemory);
    for (const TLimit& l : limits) {
      SCOPED_TRACE(l.Name);
      l.Spin->SetFocus();
      guitest::ProcessEvents();
      const std::string text = l.Spin->Text();
      const int value = l.Spin->Value();
      for (const TKeys& k : keys) {
        SCOPED_TRACE(k.Name);
        beeps = 0;
        k.Give(l.Spin);
        guitest::ProcessEvents();
        EXPECT_EQ(l.Spin->Text(), text);
        EXPECT_EQ(l.Spin->Value(), value);
        EXPECT_GE(beeps, 1);
      }
      guitest::Key(l.Spin, VK_UP);
      guitest::ProcessEvents();
      EXPECT_EQ(l.Spin->Value(), l.Stepped);
    }
    guitest::Click(Dialog->OKBtn, 5, 5);
    return Dialog->ModalResult() == mrOk ? mrOk : mrCancel;
  });
  SetMessageBeepHook(before);
  for (const TLimit& l : limits) EXPECT_EQ(*l.Variable, l.Stepped) << l.Name;
}

// ---- About box and link label ------------------------------------------------

TEST(AboutBox, ShowsVersionSystemAndMemoryLoad) {
  guitest::EnsureGui();
  auto box = std::make_unique<TAboutBox>(nullptr);
  EXPECT_EQ(box->Text(), "About Zelvora");
  box->Show();
  // The program runs on Linux and says so, never "for Windows".
  EXPECT_EQ(box->ProductName->Text(), "Zelvora for Linux");
  EXPECT_EQ(box->Version->Text(), "Version 2.1");
  // None of the three families the box names: this system is an unknown one.
  EXPECT_EQ(box->Label4->Text(), "Unknown system");
  const std::string load = box->Label5->Text();
  ASSERT_GE(load.size(), 2u);
  EXPECT_EQ(load.back(), '%');
  const int percent = std::stoi(load);
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
}

// The program's mark is drawn where the icon stands: its white ground
// and the navy pattern, not the panel's silver.
TEST(AboutBox, ShowsTheProgramIcon) {
  guitest::EnsureGui();
  auto box = std::make_unique<TAboutBox>(nullptr);
  box->Show();
  EXPECT_EQ(guitest::SurfacePixel(box->ProgramIcon, 2, 2), clWhite);
  bool navy = false;
  for (int y = 0; y < 48 && !navy; ++y)
    for (int x = 0; x < 48 && !navy; ++x) navy = guitest::SurfacePixel(box->ProgramIcon, x, y) == clNavy;
  EXPECT_TRUE(navy);
}

TEST(AboutBox, NamesTheSystemByThePlatformIdOfTheQuery) {
  guitest::EnsureGui();
  auto box = std::make_unique<TAboutBox>(nullptr);
  struct Case {
    bool Answers;
    unsigned PlatformId;
    const char* System;  // what the query names the system
    const char* Shown;
  };
  // A failed query names no system, whatever it left in the record; a
  // family other than the three (this system's) is an unknown system, by
  // whatever name the query gives it.
  const Case cases[] = {{true, 0, "", "Windows 3.1"},
                        {true, 1, "", "Windows 95/98"},
                        {true, 2, "", "Windows NT"},
                        {true, VER_PLATFORM_POSIX, "Linux x86_64", "Unknown system"},
                        {true, VER_PLATFORM_POSIX, "", "Unknown system"},
                        {true, 7, "Linux x86_64", "Unknown system"},
                        {false, 2, "", "Unknown system"},
                        {false, VER_PLATFORM_POSIX, "Linux x86_64", "Unknown system"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    box->VersionQuery = [c](TOSVersionInfo& os) {
      os.PlatformId = c.PlatformId;
      os.CSDVersion = c.System;
      return c.Answers;
    };
    box->Show();
    EXPECT_EQ(box->Label4->Text(), c.Shown);
    box->Hide();
  }
}

TEST(LinkLabel, OpensOnlyWebAndMailTargetsAfterTheWarning) {
  guitest::EnsureGui();
  TForm form(nullptr);
  form.Show();
  std::vector<std::string> opened;
  TShellOpenHandler previous =
      SetShellOpenHandler([&](const std::string&, const std::string& target, const std::string&) {
        opened.push_back(target);
        return true;
      });
  struct TCase {
    tLinkType Type;
    std::string Link;
    bool Alert;
    int Answer;
    std::string Opened;  // empty: nothing opened
  };
  const TCase cases[] = {
      {ltNone, "https://zelvora.example.org/a", false, 0, "https://zelvora.example.org/a"},
      {lthttp, "zelvora.example.org", true, mrOk, "http://zelvora.example.org"},
      {ltmailto, "me@example.org", true, mrOk, "mailto:me@example.org"},
      {lthttps, "zelvora.example.org", true, mrCancel, ""},
      {ltfile, "/bin/sh", false, 0, ""},
      {lttelnet, "host", true, mrOk, ""},
      {ltNone, "/usr/bin/xterm", false, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Link);
    opened.clear();
    auto* link = new TLinkLabel(&form);
    link->SetBounds(10, 10, 200, 20);
    link->SetLinkType(c.Type);
    link->SetHyperLink(c.Link);
    link->SetAlert(c.Alert);
    EXPECT_EQ(link->Text(), c.Link);
    TDialogResponder dialogs;
    if (c.Answer) dialogs.Answer(c.Answer);
    guitest::Click(link, 5, 5);
    EXPECT_EQ(opened.empty() ? std::string() : opened.front(), c.Opened);
    delete link;
  }
  SetShellOpenHandler(previous);

  auto* captioned = new TLinkLabel(&form);
  captioned->SetText("Our site");
  captioned->SetHyperLink("zelvora.example.org");
  EXPECT_EQ(captioned->Text(), "Our site");
  EXPECT_TRUE(captioned->Font()->Style().Contains(fsUnderline));
  EXPECT_EQ(captioned->Font()->Color(), clBlue);
  TComponent notAForm(nullptr);
  EXPECT_THROW(TLinkLabel{&notAForm}, EInvalidCast);
}

}  // namespace
