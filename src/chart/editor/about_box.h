// The chart library's about box: its pictures, name and version over a
// background gradient whose two colours pulse slowly between light and dark.
#pragma once

#include <string>

#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/graphicctrls.h"
#include "platform/ui/controls/stdctrls.h"

// The about box's form; ShowGrafAboutBox below makes and shows one.
class TGrafAboutForm : public TForm {
  ZV_CLASS(TGrafAboutForm)
public:
  explicit TGrafAboutForm(TComponent* AOwner);

  // The form's controls, made in the constructor: the pictures, the version and copyright labels, the "Close"
  // button, and the timer that pulses the colours.
  TBevel* Bevel1;
  TImage* Image1;
  TImage* Image2;
  TLabel* LabelVersion;
  TLabel* LabelCopy;
  TLabel* Label1;
  TButton* BClose;
  TTimer* Timer1;

  // Event handlers, wired in the constructor: the background gradient is painted, and pulses with the timer.
  void FormCreate(TObject* Sender);
  void FormPaint(TObject* Sender);
  // Every 100 ms: the first colour darkens and the second brightens by the
  // step in each of red, green and blue (kept within 0..255); when either
  // has become black the step turns round.
  void Timer1Timer(TObject* Sender);

  TColor Color1() const { return FColor1; }
  TColor Color2() const { return FColor2; }
  int Step() const { return FStep; }

private:
  TColor FColor1 = 0xE0E0E0;
  TColor FColor2 = clGray;
  int FStep = 4;
};

// Shows the about box modally; empty texts keep the form's own caption and version.
void ShowGrafAboutBox(const std::string& ACaption = "", const std::string& AVersion = "");

// Makes TGrafAboutForm known by class name; run by the editor's registration list.
void RegisterGrafAboutUnit();
