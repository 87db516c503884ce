// The web update's own dialogs: the what's-new text, the licence agreement
// and the HTML message, each shown modally and freed; and the window shown
// while a helper program runs.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/stringlist.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/graphicctrls.h"

class TTimer;

// The what's-new dialog; its modal result (mrOk or mrCancel).
int ShowWhatsNewDialog(const std::string& Caption, const std::string& OkText, const std::string& CancelText,
                       const TStrings& Text);
// The licence dialog; true when the user chose to accept and pressed OK.
bool ShowLicenceDialog(const std::string& Caption, const std::string& OkText, const std::string& AcceptText,
                       const std::string& NotAcceptText, const TStrings& Text);
// Lines of text in a dialog that scrolls, with an OK button.
void ShowLinesDialog(const std::string& Caption, const TStrings& Text);
// A page of HTML in a dialog with a text browser.
void ShowHTMLDialog(const std::string& Html);

// The copy-files animation: a page that flies from one folder to another,
// a step every tick of its timer while it plays.
class TCopyFilesAnimation : public TPaintBox {
  ZV_CLASS(TCopyFilesAnimation)
public:
  static constexpr int Frames = 12;
  explicit TCopyFilesAnimation(TComponent* AOwner);
  void Play();
  bool Playing() const;
  int Frame() const { return FFrame; }
  // The next frame (what the timer does).
  void Step();

private:
  void Draw();
  TTimer* FTimer;
  int FFrame = 0;
};

// The window shown while a helper program runs: 300 by 170, centred, a
// dialog's border without border icons, caption Caption; the copy-files
// animation at 10, 10 and Message 8 pixels below it. Shown, painted and
// playing when it is given back.
std::unique_ptr<TForm> ShowRunWindow(const std::string& Caption, const std::string& Message);
