// Every Help button of the model editors, their dialogs and the preferences:
// no help file is installed, and each window says so in the same words.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis/fourierwindow.h"
#include "app/editors/constraintswindow.h"
#include "app/editors/generalwindow.h"
#include "app/editors/histogramwindow.h"
#include "app/editors/phasedatabase.h"
#include "app/editors/phaseswindow.h"
#include "app/editors/samplewindow.h"
#include "app/editors/scatteringwindow.h"
#include "app/editors/sourcespectrum.h"
#include "app/main/preferences.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/menus/shortcuts.h"
#include "programtest.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"

namespace {

struct HelpCase {
  const char* Window;
  std::function<std::unique_ptr<TForm>(TButton*&)> Make;
};

template <class F, class B>
std::function<std::unique_ptr<TForm>(TButton*&)> Maker(B F::*button) {
  return [button](TButton*& help) {
    auto form = std::make_unique<F>(nullptr);
    help = form.get()->*button;
    return std::unique_ptr<TForm>(std::move(form));
  };
}

TEST(HelpButtons, EachSaysNoHelpIsInstalledInTheSameWords) {
  guitest::EnsureGui();
  const HelpCase cases[] = {
      {"Phases", Maker(&TPhaseForm::ButtonHelp)},
      {"Histograms", Maker(&THistogramForm::ButtonHelp)},
      {"Sample", Maker(&TFormSample::Button3)},
      {"General", Maker(&TGeneralForm::Button3)},
      {"Constraints", Maker(&TConstraintForm::ButtonHelp)},
      {"Incident Spectrum", Maker(&TFormSpectrum::ButtonHelp)},
      {"Scattering Factors", Maker(&TFormScatter::ButtonHelp)},
      {"Phase Database", Maker(&TPhDataForm::ButtonHelp)},
      {"Preferences", Maker(&TOptionsDlg::HelpBtn)},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.Window);
    TButton* help = nullptr;
    std::unique_ptr<TForm> form = c.Make(help);
    ASSERT_NE(help, nullptr);
    form->Show();
    TDialogResponder dialogs;
    guitest::Click(help, 5, 5);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().Text, std::string("No help is installed for the ") + c.Window + " window.");
    form->Hide();
  }
}

// The Fourier map window's Help command (menu and F1) answers the same way.
TEST(HelpButtons, TheFourierWindowsHelpCommandSaysSoToo) {
  guitest::EnsureGui();
  TFormPlotFourier form(nullptr);
  EXPECT_TRUE(form.Help1->Enabled());
  EXPECT_EQ(form.Help1->ShortCut(), ShortCut(VK_F1, {}));
  TDialogResponder dialogs;
  form.Help1->Click();
  ASSERT_EQ(dialogs.Count(), 1u);
  EXPECT_EQ(dialogs.Last().Text, "No help is installed for the Fourier window.");
}

// F1, pressed in a window of the program that has no Help of its own (the
// main window and every window of its start-up list), does what a Help
// command does: it says, for that window, that no help is installed.
class HelpKeyTest : public mainwindowtest::StartedProgramTest {};

TEST_F(HelpKeyTest, FOnePressedInAnyWindowSaysNoHelpIsInstalledForIt) {
  Start();
  TStartUpWindows::MakeAll();
  std::vector<TCustomForm*> windows;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Owner() == Application || Screen->Forms(i) == Form.get()) windows.push_back(Screen->Forms(i));
  ASSERT_GE(windows.size(), 19u);
  for (TCustomForm* w : windows) {
    SCOPED_TRACE(w->ClassName());
    const bool wasShown = w->Visible();
    w->Show();
    guitest::ProcessEvents();
    ASSERT_EQ(Screen->ActiveForm(), w);
    TWinControl* target = w->ActiveControl() ? w->ActiveControl() : w;
    TDialogResponder dialogs;
    guitest::Key(target, VK_F1);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().Text, "No help is installed for the " + w->Caption() + " window.");
    if (!wasShown) w->Hide();
  }
}

}  // namespace
