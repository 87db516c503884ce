// Help offered only while a help viewer is installed.
#include <gtest/gtest.h>

#include "platform/ui/application/forms.h"
#include "platform/ui/application/syssettings.h"
#include "support/gui/guitest.h"

// Swaps the help hook out and in and checks that the form's shown border icons follow it at once,
// while the icons set on the form stay the same.
TEST(HelpShown, TheHelpIconWaitsForAHelpViewer) {
  guitest::EnsureGui();
  THelpHook saved = SetHelpHook(nullptr);
  TForm form(nullptr);
  form.SetBorderIcons({biSystemMenu, biHelp});
  EXPECT_FALSE(HelpInstalled());
  EXPECT_EQ(form.ShownBorderIcons(), TBorderIcons{biSystemMenu});
  int asked = -1;
  SetHelpHook([&](int context, bool) { asked = context; });
  EXPECT_TRUE(HelpInstalled());
  EXPECT_EQ(form.ShownBorderIcons(), (TBorderIcons{biSystemMenu, biHelp}));
  ShowHelpContext(592, false);
  EXPECT_EQ(asked, 592);
  // The lambda refers to the local asked, so it must not outlive this test.
  SetHelpHook(std::move(saved));
}
