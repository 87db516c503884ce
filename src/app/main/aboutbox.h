// The about box: product name and version, the machine's memory load and
// system, literature references, and links to the web site and the contact
// address.
#pragma once

#include <functional>
#include <string>

#include "app/common/startupwindow.h"
#include "app/components/linklabel.h"
#include "platform/rtl/sysinfo.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/extctrls.h"
#include "platform/ui/controls/graphicctrls.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/stdctrls.h"

// The system's name in the about box for the answer of the version query
// (Answered false: the query failed): the Windows families by their names,
// this system by the name the query gives it.
std::string SystemName(bool Answered, const TOSVersionInfo& Os);

// The window described at the top of this file; its one instance is AboutBox.
class TAboutBox : public TForm {
  ZV_CLASS(TAboutBox)
public:
  explicit TAboutBox(TComponent* AOwner);
  ~TAboutBox() override;

  void FormShow(TObject* Sender);

  TPanel* Panel1;
  TImage* ProgramIcon;
  TLabel* ProductName;
  TLabel* Version;
  TLabel* Comments;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label6;
  TLabel* Label7;
  TLinkLabel* LinkLabel1;
  TLinkLabel* LinkLabel2;
  TMemo* Memo1;
  TButton* OKButton;
  // The operating-system version query the box asks when it shows.
  std::function<bool(TOSVersionInfo&)> VersionQuery = GetVersionEx;

private:
  void DrawIcon();
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TAboutBox> AboutBox;
