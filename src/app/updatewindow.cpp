/*
 * Lets the user pick a mirror from a list and run the program's update from it. The constructor
 * builds the controls and hands the update component callbacks into this window; a click on the
 * button then fills in the connection settings for the chosen mirror and starts the run. Status
 * and progress come back through those callbacks into the labels, while the component asks through
 * another one whether to stop. The chosen index lives in the global UpdateSite, so it outlasts the
 * window, and the button's caption decides what a click does.
 */
#include "app/updatewindow.h"

#include "model/global.h"

ZV_CLASS_IMPL_NOPROPS(TFormUpdate, TForm)

namespace {

// The order matters: a label's position is the index stored in UpdateSite and passed to MirrorHost
// and MirrorPath.
const char* const MirrorLabels[] = {"Zelvora FTP site",        "Crystallography web site (UK)",
                                    "Crystallography FTP site (UK)", "Crystallography mirror (Australia)",
                                    "Crystallography mirror (Canada)", "Not Available"};

TLabel* AddLabel(TFormUpdate* form, const char* name, const std::string& caption, int left, int top) {
  auto* l = new TLabel(form);
  l->SetName(name);
  l->SetParent(form);
  l->SetCaption(caption);
  l->SetLeft(left);
  l->SetTop(top);
  return l;
}

}  // namespace

TFormUpdate::TFormUpdate(TComponent* AOwner)
    : TForm(AOwner), MirrorHost(UpdateMirrorHost), MirrorPath(UpdateMirrorPath) {
  SetName("FormUpdate");
  SetCaption("Zelvora Update");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(414);
  SetClientHeight(88);
  Label2 = AddLabel(this, "Label2", "Site:", 16, 12);
  cbSites = new TComboBox(this);
  cbSites->SetName("cbSites");
  cbSites->SetParent(this);
  cbSites->SetStyle(csDropDownList);
  cbSites->SetBounds(60, 8, 213, 21);
  for (const char* label : MirrorLabels) cbSites->Items()->Add(label);
  cbSites->OnChange = [this](TObject* s) { cbSitesChange(s); };
  btUpdate = new TButton(this);
  btUpdate->SetName("btUpdate");
  btUpdate->SetParent(this);
  btUpdate->SetCaption("Update");
  btUpdate->SetBounds(292, 8, 75, 25);
  btUpdate->OnClick = [this](TObject* s) { btUpdateClick(s); };
  Label1 = AddLabel(this, "Label1", "Status:", 16, 40);
  lbUpdateStatus = AddLabel(this, "lbUpdateStatus", "", 60, 40);
  lbfiles = AddLabel(this, "lbfiles", "", 59, 60);

  NetUpdate1 = new TNetUpdate(this);
  NetUpdate1->SetName("NetUpdate1");
  NetUpdate1->Agent = "TNetUpdate";
  NetUpdate1->FTPPassive = true;
  NetUpdate1->SetLogFileName("WUPDATE.LOG");
  NetUpdate1->LastURLEntry()->Save = true;
  NetUpdate1->LastURLEntry()->Key = "LastUpdateDate";
  NetUpdate1->LastURLEntry()->Section = "\\Software\\Zelvora\\Update";
  NetUpdate1->LastURLEntry()->RegRoot = lurLOCALUSER;
  NetUpdate1->Port = 0;
  NetUpdate1->Signature = "NetUpdate";
  // The control file is a scratch file of this process: it goes to the
  // process's own folder (an empty name), not to whatever folder the program
  // runs in.
  NetUpdate1->TempDirectory.clear();
  NetUpdate1->UpdateType = ftpUpdate;
  NetUpdate1->UpdateConnect = wucConnectPrompt;
  NetUpdate1->UpdateUpdate = wuuPromptOnce;
  NetUpdate1->VersionCheck = vcUpdateOnly;
  NetUpdate1->Authenticate = waNever;
  NetUpdate1->OnStatus = [this](TObject* s, const std::string& text, int status, int error) {
    NetUpdate1Status(s, text, status, error);
  };
  NetUpdate1->OnFileProgress = [this](TObject* s, const std::string& name, int pos, int size) {
    NetUpdate1FileProgress(s, name, pos, size);
  };
  // Only ever raises cancel, so a true value already there is kept.
  NetUpdate1->OnProgressCancel = [this](TObject*, bool& cancel) {
    if (StopAsked()) cancel = true;
  };
  OnCloseQuery = [this](TObject*, bool&) {
    if (NetUpdate1->Running()) FStopAsked = true;
  };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Must come last: it scales the finished layout and selects an entry in the filled list.
  FormCreate(this);
}

void TFormUpdate::FormCreate(TObject*) {
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
  // The last label, index 5, is not accepted as a start value: 5 or -1 both select entry 2.
  cbSites->SetItemIndex(UpdateSite >= 0 && UpdateSite <= 4 ? UpdateSite : 2);
}

void TFormUpdate::FormShow(TObject*) {
  // An earlier run leaves "OK" behind, which would make the first click close the window.
  btUpdate->SetCaption("Update");
  cbSites->SetItemIndex(UpdateSite);
}

void TFormUpdate::cbSitesChange(TObject*) {
  // Picking another site arms the button again, so a second mirror can be tried without reopening
  // the window.
  btUpdate->SetCaption("Update");
  UpdateSite = cbSites->ItemIndex();
}

void TFormUpdate::btUpdateClick(TObject*) {
  if (btUpdate->Caption() != "Update") {
    if (NetUpdate1->Running()) FStopAsked = true;
    Screen->SetCursor(crDefault);
    Close();
    return;
  }
  // A stop left from the previous run would cancel this one at its first query.
  FStopAsked = false;
  FLastError.clear();
  btUpdate->SetCaption("OK");
  UpdateSite = cbSites->ItemIndex();
  Screen->SetCursor(crHourGlass);
  lbfiles->SetCaption("");
  const std::string host = MirrorHost(UpdateSite);
  NetUpdate1->Host = host;
  // The test is a case-sensitive prefix; an empty host also takes the HTTP branch. HTTP needs one
  // full URL, joined without adding separators, so MirrorPath must supply them. FTP takes host,
  // folder and file name separately.
  if (host.compare(0, 3, "ftp") != 0) {
    NetUpdate1->UpdateType = httpUpdate;
    NetUpdate1->FTPPassive = false;
    NetUpdate1->URL = host + MirrorPath(UpdateSite) + "update.inf";
  } else {
    NetUpdate1->UpdateType = ftpUpdate;
    NetUpdate1->FTPPassive = true;
    NetUpdate1->Host = host;
    NetUpdate1->URL = "update.inf";
    NetUpdate1->FTPDirectory = MirrorPath(UpdateSite);
    NetUpdate1->Proxy.clear();
    NetUpdate1->Port = 0;
  }
  NetUpdate1->UserID.clear();
  NetUpdate1->Password.clear();
  NetUpdate1->RunUpdate();
  Screen->SetCursor(crDefault);
  // A site picked during the run may have put "Update" back.
  btUpdate->SetCaption("OK");
}

bool TFormUpdate::StopAsked() const {
  // The modal result counts only while the window is shown modally.
  return FStopAsked || (FormState().Contains(fsModal) && ModalResult() != mrNone) || Application->Terminated();
}

void TFormUpdate::NetUpdate1Status(TObject*, const std::string& StatusStr, int StatusCode, int) {
  lbUpdateStatus->SetCaption(StatusStr);
  // The closing statuses that follow would hide why the run failed.
  if (StatusCode == 1) {
    FLastError = StatusStr;
    lbfiles->SetCaption(StatusStr);
  }
  // With a kept error "X" the label reads "No update file available. X".
  if (StatusStr == "Update control file not found")
    lbfiles->SetCaption("No update file available." + (FLastError.empty() ? std::string() : " " + FLastError));
  // Matches only the beginning, so text after it is shown too.
  if (StatusStr.rfind("Update control file is not valid", 0) == 0) lbfiles->SetCaption(StatusStr);
  if (StatusCode == 4) lbfiles->SetCaption("This is the current version of Zelvora.");
}

void TFormUpdate::NetUpdate1FileProgress(TObject*, const std::string& FileName, int Pos, int) {
  // Shows the position reached so far; the total is ignored.
  lbfiles->SetCaption("Downloading " + FileName + "  Size: " + std::to_string(Pos));
}
